/*
 * Keeps the process-wide list of preference groups and runs the bulk default, read and write
 * passes over it. A read asks the current connection for a group's bytes, falls back to the
 * group's default record, hands the result to the group's reader, and afterwards lays the company
 * settings and the entity over the object. A write goes the other way: the program group first,
 * then the company part inside one transaction. PrefsInit has to run before the passes, because
 * they work on the live object it creates.
 */
#include "prefs/PrefGroups.h"

#include "core/values/StoredAmount.h"
#include "prefs/PrefUserDefaults.h"
#include "prefs/Prefs.h"
#include "prefs/ProgPrefs.h"

namespace {
// The function-local static is built at first use, so a registration made during static
// initialization still finds a list. Groups are appended and never removed, which keeps an index
// handed out by PrefRegisterDiskGroup valid.
std::vector<DiskPrefsList>& registry() {
    static std::vector<DiskPrefsList> groups;
    return groups;
}

bool& builtInsRegistered() {
    static bool done = false;
    return done;
}

std::function<PrefsCompanyConnection*()>& connectionProvider() {
    static std::function<PrefsCompanyConnection*()> provider;
    return provider;
}

bool selects(int mode, int16_t kind) {
    switch (mode) {
    case kPrefReadAll:
        return true;
    case kPrefReadCompany:
        return kind == kPrefGroupCompany;
    case kPrefReadProgram:
        return kind == kPrefGroupProgram;
    default:
        return false;
    }
}

Prefs& live() {
    return *PrefGetPref();
}

// A missing key and unreadable text are told apart: a missing key gives none, so the caller's
// value_or default applies, while text that is no 32-bit number gives 0. " 12 " reads as 12, "abc"
// as 0.
std::optional<int32_t> readLong(PrefsCompanyConnection& c, const char* key) {
    const auto text = c.readSetting(QString::fromLatin1(key));
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int32_t v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int32_t>(v) : std::optional<int32_t>(0);
}

// Builds on readLong, so "2" is true, "abc" is false, and a missing key still gives none.
std::optional<bool> readBool(PrefsCompanyConnection& c, const char* key) {
    const auto v = readLong(c, key);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

bool writeLong(PrefsCompanyConnection& c, const char* key, int32_t v) {
    return c.writeSetting(QString::fromLatin1(key), QString::number(v));
}

bool writeBool(PrefsCompanyConnection& c, const char* key, bool v) {
    return c.writeSetting(QString::fromLatin1(key), v ? QStringLiteral("1") : QStringLiteral("0"));
}

// The statement preferences and the automatic-import switch, as entity attributes.
struct EntityField {
    const char* attribute;
    std::function<QVariant(const Prefs&)> get;
    std::function<void(Prefs&, const QVariant&)> set;
};

template <class Get, class Set>
EntityField boolField(const char* name, Get get, Set set) {
    return {name, [get](const Prefs& p) { return QVariant(int((p.*get)() ? 1 : 0)); },
            [set](Prefs& p, const QVariant& v) { (p.*set)(v.toBool()); }};
}

// The attribute is carried as an int and cut to 16 bits on the way back, so 70000 would arrive as
// 4464.
template <class Get, class Set>
EntityField shortField(const char* name, Get get, Set set) {
    return {name, [get](const Prefs& p) { return QVariant(int((p.*get)())); },
            [set](Prefs& p, const QVariant& v) { (p.*set)(int16_t(v.toInt())); }};
}

const std::vector<EntityField>& entityFields() {
    static const std::vector<EntityField> fields = {
        shortField("stmtBalForwardOrOpenTxn", &Prefs::stmtBalForwardOrOpenTxn,
                   &Prefs::setStmtBalForwardOrOpenTxn),
        boolField("stmtIncludeTxnPastDue", &Prefs::stmtIncludeTxnPastDue, &Prefs::setStmtIncludeTxnPastDue),
        shortField("stmtDaysPastDue", &Prefs::stmtDaysPastDue, &Prefs::setStmtDaysPastDue),
        boolField("stmtShowInvoiceDetail", &Prefs::stmtShowInvoiceDetail, &Prefs::setStmtShowInvoiceDetail),
        boolField("stmtPrintInOrderByZip", &Prefs::stmtPrintInOrderByZip, &Prefs::setStmtPrintInOrderByZip),
        boolField("stmtPrintDueDate", &Prefs::stmtPrintDueDate, &Prefs::setStmtPrintDueDate),
        boolField("stmtSuppressBalLessThan", &Prefs::stmtSuppressBalLessThan,
                  &Prefs::setStmtSuppressBalLessThan),
        {"stmtBalLessThan",
         [](const Prefs& p) {
             const TFBalType amount = p.stmtBalLessThan();
             return QVariant(tfBalTypeToCDString(&amount));
         },
         [](Prefs& p, const QVariant& v) { p.setStmtBalLessThan(cdStringToTFBalType(v.toString())); }},
        boolField("stmtSuppressNoAcctActivity", &Prefs::stmtSuppressNoAcctActivity,
                  &Prefs::setStmtSuppressNoAcctActivity),
        boolField("stmtSuppressInactiveCusts", &Prefs::stmtSuppressInactiveCusts,
                  &Prefs::setStmtSuppressInactiveCusts),
        {"stmtEmailTextContent", [](const Prefs& p) { return QVariant(p.stmtEmailTextContent()); },
         [](Prefs& p, const QVariant& v) {
             p.setStmtEmailTextContent(v.isNull() ? QString() : v.toString());
         }},
        boolField("autoImport", &Prefs::autoImportFolderOn, &Prefs::setAutoImportFolderOn),
    };
    return fields;
}

struct PasswordField {
    const char* key;
    QString (Prefs::*get)() const;
    void (Prefs::*set)(QString);
};
constexpr PasswordField kPasswordFields[] = {
    {kOwnerPswdKey, &Prefs::ownerPswd, &Prefs::setOwnerPswd},
    {kDataEntryPswdKey, &Prefs::dataEntryPswd, &Prefs::setDataEntryPswd},
    {kDatePswdKey, &Prefs::datePswd, &Prefs::setDatePswd},
    {kPayRollPswdKey, &Prefs::payRollPswd, &Prefs::setPayRollPswd},
};

DiskPrefsList programGroup() {
    DiskPrefsList g;
    g.kind = kPrefGroupProgram;
    g.recNum = 0;
    g.readProc = [](Prefs& p, const BLOB*) { ProgPref2Mem(p); };
    g.writeProc = [](PrefsCompanyConnection*, const Prefs& p) {
        ProgPref2Disk(p);
        return BLOB();
    };
    return g;
}
} // namespace

void PrefsSetConnectionProvider(std::function<PrefsCompanyConnection*()> provider) {
    connectionProvider() = std::move(provider);
}

PrefsCompanyConnection* PrefsCurrentConnection() {
    return connectionProvider() ? connectionProvider()() : nullptr;
}

bool PrefRegisterDiskGroup(DiskPrefsList group, DiskPrefClientInfo* info) {
    registry().push_back(std::move(group));
    // The index is the position just filled: the first group gets 0. Duplicates are not looked
    // for, so callers register a group once.
    if (info)
        info->count = int16_t(registry().size() - 1);
    return true;
}

std::size_t PrefRegisteredGroupCount() {
    return registry().size();
}

bool PrefsInit() {
    if (!builtInsRegistered()) {
        for (DiskPrefsList& g : PrefCompanyRecordGroups())
            PrefRegisterDiskGroup(std::move(g), nullptr);
        PrefRegisterDiskGroup(programGroup(), nullptr);
        builtInsRegistered() = true;
    }
    // The object must exist before the defaults run, because the default procedures of records 4
    // and 9 use it themselves. Running PrefsInit again keeps the object but puts its fields back
    // to their defaults.
    if (!PrefSharedPref())
        PrefSetPref(std::make_shared<Prefs>());
    PrefsDefaultAll();
    PrefsReadAll(kPrefReadProgram);
    return PrefSharedPref() != nullptr;
}

std::optional<BLOB> DefaultOnePref(int mode, int index) {
    if (index < 0 || std::size_t(index) >= registry().size())
        return std::nullopt;
    const DiskPrefsList& g = registry()[std::size_t(index)];
    std::optional<BLOB> record = g.defaultProc ? g.defaultProc() : std::nullopt;
    if (selects(mode, g.kind) && g.readProc) {
        // For the program group, which has no default record, this switch is all that sets
        // applying defaults apart from an ordinary read. It is turned off right after the reader
        // so that later reads are ordinary ones.
        SetDefaultProgPrefs(true);
        g.readProc(live(), record ? &*record : nullptr);
        SetDefaultProgPrefs(false);
    }
    // The record is returned even when the mode did not select the group; PrefsReadAll relies on
    // that to fill unselected company groups.
    return record;
}

void PrefsDefaultAll() {
    for (std::size_t i = 0; i < registry().size(); ++i)
        DefaultOnePref(kPrefReadAll, int(i));
}

namespace {
void readEntityFields(PrefsCompanyConnection& connection, Prefs& p) {
    connection.ensurePreferences();
    for (const EntityField& f : entityFields()) {
        // An attribute the file never stored reads as no, zero or empty, never as the last company's value.
        f.set(p, connection.preferencesValue(QString::fromLatin1(f.attribute)));
    }
}
} // namespace

void PrefsReadUserValues() {
    if (PrefsCompanyConnection* connection = PrefsCurrentConnection())
        readEntityFields(*connection, live());
}

void PrefsReadAll(int mode) {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    const bool company = mode == kPrefReadAll || mode == kPrefReadCompany;
    // A group registered while reading is read from the next bulk read on.
    const std::size_t count = registry().size();
    for (std::size_t i = 0; i < count; ++i) {
        const DiskPrefsList& g = registry()[i];
        std::optional<BLOB> record;
        if (g.kind == kPrefGroupCompany && company) {
            if (connection)
                record = connection->readBlob(g.recNum);
            // An empty row counts as no row. DefaultOnePref already applies the default here,
            // because the mode selects the group; the reader below then applies the same record
            // once more.
            if (!record || record->length() == 0)
                record = DefaultOnePref(mode, int(i));
        } else if (g.kind != kPrefGroupProgram || (mode != kPrefReadAll && mode != kPrefReadProgram)) {
            // DefaultOnePref just supplies the record of an unselected company group; the reader
            // below applies it. In mode 2, for example, record 3 gets its default record, while
            // the program group skips this branch and is read with null.
            record = DefaultOnePref(mode, int(i));
        }
        if (g.readProc)
            g.readProc(live(), record ? &*record : nullptr);
    }
    if (!company || !connection)
        return;

    Prefs& p = live();
    // The fallback 1 is for a missing key; unreadable text has already become 0 in readLong.
    // Without a connection these fields keep their values, as the pass has returned above.
    p.setPayrollSetting(readLong(*connection, kPayrollChoiceKey).value_or(1));
    readEntityFields(*connection, p);
    p.setAutoCalculatePayments(readBool(*connection, kAutoCalculatePaymentsKey).value_or(true));
    p.setAutoIncrGenJrlEntry(readBool(*connection, kAutoIncrGenJrlKey).value_or(false));
    // A stored verifier wins over what an older file's record held.
    for (const PasswordField& f : kPasswordFields) {
        if (const auto verifier = connection->readSetting(QString::fromLatin1(f.key)))
            (p.*f.set)(*verifier);
    }
}

namespace {
// The company groups, settings and entity of `p`, on an open transaction of the connection.
bool writeCompany(PrefsCompanyConnection& connection, const Prefs& p) {
    // Results are gathered with &=, which does not short-circuit, so a failed write does not stop
    // the later ones; the false is carried to the end of the transaction.
    bool written = true;
    for (const DiskPrefsList& g : registry()) {
        if (g.kind == kPrefGroupCompany && g.writeProc)
            written &= connection.writeBlob(g.recNum, g.writeProc(&connection, p));
    }
    written &= writeLong(connection, kPayrollChoiceKey, p.payrollSetting());
    connection.ensurePreferences();
    for (const EntityField& f : entityFields())
        connection.setPreferencesValue(QString::fromLatin1(f.attribute), f.get(p));
    written &= writeBool(connection, kAutoCalculatePaymentsKey, p.autoCalculatePayments());
    written &= writeBool(connection, kAutoIncrGenJrlKey, p.autoIncrGenJrlEntry());
    for (const PasswordField& f : kPasswordFields)
        written &= connection.writeSetting(QString::fromLatin1(f.key), (p.*f.get)());
    return written;
}
} // namespace

bool PrefsWriteAll(int mode) {
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    const bool company = mode == kPrefReadAll || mode == kPrefReadCompany;
    // Without an open company there is nothing to write the company groups to.
    const bool companyOpen = company && connection;
    const Prefs& p = live();
    // The program group is written outside the transaction and its result is not looked at, so it
    // stays written even when the company part below is not committed.
    for (const DiskPrefsList& g : registry()) {
        if (g.kind == kPrefGroupProgram && selects(mode, g.kind) && g.writeProc)
            g.writeProc(connection, p);
    }
    if (!companyOpen)
        return true;
    // From here endTransaction must run whatever the writes answer, or the level stays open; it
    // therefore stands on the left of && in the return.
    connection->beginTransaction();
    const bool written = writeCompany(*connection, p);
    // One write that failed: nothing of the groups is committed.
    return connection->endTransaction(written) && written;
}

// The connection comes from the caller and not from the provider, so the target need not be the
// current company's store. The program group is left alone.
bool PrefsWriteCompanyTo(PrefsCompanyConnection& connection, const Prefs& prefs) {
    connection.beginTransaction();
    const bool written = writeCompany(connection, prefs);
    return connection.endTransaction(written) && written;
}

void TEJInitPrefs() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // With just the built-in groups listed, this one gets index 4, behind records 3, 4 and 7 and
    // the program group. Its fields are not filled here; the next bulk default or read does that.
    PrefRegisterDiskGroup(PrefTimeTrackingGroup(), nullptr);
}
