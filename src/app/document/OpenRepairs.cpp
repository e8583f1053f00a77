#include "app/document/OpenRepairs.h"

#include "app/document/FormwrightServer.h"
#include "core/base/DebugLog.h"
#include "prefs/PrefUserDefaults.h"
#include "records/OtherEntities.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Every object of an entity the model has; an entity the model lacks has none.
bool fetchAll(store::Context& context, const QString& entity, std::vector<store::ObjectPtr>* out,
              store::Error* error) {
    out->clear();
    if (!context.model().entity(entity))
        return true;
    store::Error e;
    *out = context.fetch(store::FetchRequest(entity), &e);
    if (e.isSet()) {
        store::setError(error, e);
        return false;
    }
    return true;
}

bool passesCheckDigit(const QString& digits) {
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digits[i].digitValue();
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// Every card number in the text (13 to 19 digits, single spaces or dashes between them allowed, with a
// valid check digit) keeps only its last four digits; the others become "x". A record number never has
// that many digits, so no number the program reads here is touched.
QString maskCardNumbers(const QString& text) {
    static const QRegularExpression run(QStringLiteral("\\d(?:[ -]?\\d){12,18}"));
    QString out = text;
    auto it = run.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString digits = m.captured();
        digits.remove(QRegularExpression(QStringLiteral("[ -]")));
        if (!passesCheckDigit(digits))
            continue;
        int keep = 4;
        for (qsizetype i = m.capturedEnd() - 1; i >= m.capturedStart(); --i) {
            if (!out[i].isDigit())
                continue;
            if (keep > 0)
                --keep;
            else
                out[i] = u'x';
        }
    }
    return out;
}

// The charged transaction's record number as plain decimal text; none when the text is no number.
std::optional<QString> canonicalRecNum(const QString& text) {
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d{1,10}$"));
    const QString trimmed = text.trimmed();
    if (!digitsOnly.match(trimmed).hasMatch())
        return std::nullopt;
    const qint64 n = trimmed.toLongLong();
    if (n <= 0 || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return QString::number(n);
}

} // namespace

bool MASManager::fixUpTFCCTransInfoData(store::Context& context, store::Error* error) {
    std::vector<store::ObjectPtr> found;
    if (!fetchAll(context, QStringLiteral("TFCCTransInfo"), &found, error))
        return false;
    for (const store::ObjectPtr& charge : found) {
        const QVariant amount = charge->value(u"chargeAmount");
        if (amount.isValid() && !amount.isNull()) {
            const double value = amount.toDouble();
            const double cents = std::round(value * 100.0) / 100.0;
            if (std::isfinite(value) && cents != value)
                charge->setValue(u"chargeAmount", cents);
        }
        const QString request = charge->value(u"requestData").toString();
        if (request.isEmpty())
            continue;
        const std::optional<QString> number = canonicalRecNum(request);
        const QString repaired = number ? *number : maskCardNumbers(request);
        if (repaired != request)
            charge->setValue(u"requestData", repaired);
    }
    if (!fetchAll(context, QStringLiteral("TFCCInfo"), &found, error))
        return false;
    for (const store::ObjectPtr& card : found) {
        QString digits = card->value(u"lastFour").toString();
        digits.remove(QRegularExpression(QStringLiteral("\\D")));
        if (digits.size() <= 4)
            continue;
        // More than four digits is a full number that an older writer kept: its type is taken while
        // it is at hand, and only its last four digits stay.
        if (card->value(u"cardType").toString().isEmpty())
            card->setValue(u"cardType", QString::number(OtherEntities::TypeOfCreditCard(digits)));
        card->setValue(u"lastFour", digits.right(4));
    }
    return true;
}

namespace {

constexpr char kSyncMarks[] = "TFHEADERSYNC";
constexpr const char* kSyncTriggers[] = {"TFHEADERSYNC_HEADER_INS_3", "TFHEADERSYNC_HEADER_UPD_3",
                                         "TFHEADERSYNC_LINE_INS_3", "TFHEADERSYNC_LINE_UPD_3"};
// The triggers of the forms before, which marked every pair written, in step or not: a file that kept
// all of one form has every pair out of step marked.
constexpr const char* kEarlierSyncForms[][4] = {
    {"TFHEADERSYNC_HEADER_INS", "TFHEADERSYNC_HEADER_UPD_2", "TFHEADERSYNC_LINE_INS",
     "TFHEADERSYNC_LINE_UPD_2"},
    {"TFHEADERSYNC_HEADER_INS", "TFHEADERSYNC_HEADER_UPD", "TFHEADERSYNC_LINE_INS", "TFHEADERSYNC_LINE_UPD"},
};

// The columns the check compares, of headers and of source lines.
constexpr const char* kHeaderSyncColumns[] = {"Z_PK",          "ZFIRSTTARGMO", "ZDATE",
                                              "ZCREATIONDATE", "ZTIMESTAMP",   "ZTOPRINT",
                                              "ZTOEMAIL",      "ZISACTIVE",    "ZLASTEDITBYMO"};
constexpr const char* kLineSyncColumns[] = {"Z_PK",     "ZISSOURCE", "ZDATE",     "ZCREATIONDATE",
                                            "ZTOPRINT", "ZTOEMAIL",  "ZISACTIVE", "ZLASTEDITBYMO"};

QByteArray pairOutOfStep();

// A write marks the pair it leaves out of step (the header `h` and its source line `l`): a pair the
// program writes in step is left for no check to read. Every write that can put a pair out of step runs
// one of the triggers, so every pair out of step is marked.
QByteArray markHeader() {
    return QByteArray(" BEGIN INSERT OR IGNORE INTO ") + kSyncMarks +
           " (PK) SELECT h.Z_PK FROM ZMASTERS AS h JOIN ZTARGS AS l ON l.Z_PK = h.ZFIRSTTARGMO AND "
           "l.ZISSOURCE = 1 WHERE h.Z_PK = NEW.Z_PK AND (" +
           pairOutOfStep() + "); END;";
}
QByteArray markHeaders() {
    return QByteArray(" BEGIN INSERT OR IGNORE INTO ") + kSyncMarks +
           " (PK) SELECT h.Z_PK FROM ZTARGS AS l JOIN ZMASTERS AS h ON h.ZFIRSTTARGMO = l.Z_PK WHERE l.Z_PK "
           "= NEW.Z_PK AND l.ZISSOURCE = 1 AND (" +
           pairOutOfStep() + "); END;";
}

// An update trigger that runs only when the update writes one of `columns` and changes one of them. The
// store writes only the columns a save changed, so most saves pass it by without running it.
template <size_t N>
QByteArray updateTrigger(const char* name, const char* table, const char* when,
                         const char* const (&columns)[N], const QByteArray& body) {
    QByteArray of, changed;
    for (const char* c : columns) {
        of += QByteArray(of.isEmpty() ? "" : ", ") + c;
        changed += QByteArray(changed.isEmpty() ? "" : " OR ") + "OLD." + c + " IS NOT NEW." + c;
    }
    return QByteArray("CREATE TRIGGER ") + name + " AFTER UPDATE OF " + of + " ON " + table + " WHEN " +
           when + " AND (" + changed + ")" + body;
}

// The triggers: a header is checked when it comes with a first line or changes one of the attributes
// the check compares; a source line, when it comes or changes one of them, for the headers it is the
// first line of.
QByteArray syncTriggersSql() {
    QByteArray sql = QByteArray("CREATE TRIGGER ") + kSyncTriggers[0] +
                     " AFTER INSERT ON ZMASTERS WHEN NEW.ZFIRSTTARGMO IS NOT NULL" + markHeader();
    sql += QByteArray("CREATE TRIGGER ") + kSyncTriggers[2] +
           " AFTER INSERT ON ZTARGS WHEN NEW.ZISSOURCE = 1" + markHeaders();
    sql += updateTrigger(kSyncTriggers[1], "ZMASTERS", "NEW.ZFIRSTTARGMO IS NOT NULL", kHeaderSyncColumns,
                         markHeader());
    return sql +
           updateTrigger(kSyncTriggers[3], "ZTARGS", "NEW.ZISSOURCE = 1", kLineSyncColumns, markHeaders());
}

// The newest cash sale's and finance charge's source lines, by creation date and record number. Their
// conditions are written with IS, which the store's own statements never compare with a bound value, so
// that they never make the planner re-prepare those statements for each binding.
const char* const kNewestIndexes =
    "CREATE INDEX IF NOT EXISTS TFNEWEST_CASHSALE_INDEX ON ZTARGS (ZCREATIONDATE, ZRECNUM) WHERE "
    "ZISSOURCE IS 1 AND ZVIEW IS 5;"
    "CREATE INDEX IF NOT EXISTS TFNEWEST_FINCHRG_INDEX ON ZTARGS (ZCREATIONDATE, ZRECNUM) WHERE "
    "ZISSOURCE IS 1 AND ZISFINCHRG IS 1;";

bool hasHeadersAndLines(store::Store& store) {
    return store.model().entity(QStringLiteral("masters")) && store.model().entity(QStringLiteral("targs"));
}

// The marks' table and the triggers of its name the file has; none when they could not be read.
struct SyncParts {
    bool table = false;
    QSet<QByteArray> triggers;

    bool hasAll(const char* const (&names)[4]) const {
        return std::all_of(std::begin(names), std::end(names),
                           [&](const char* n) { return triggers.contains(QByteArray(n)); });
    }
    // The marks hold every pair out of step.
    bool current() const { return table && hasAll(kSyncTriggers); }
    bool onlyCurrent() const { return current() && triggers.size() == int(std::size(kSyncTriggers)); }
    bool earlier() const {
        return table && std::any_of(std::begin(kEarlierSyncForms), std::end(kEarlierSyncForms),
                                    [&](const auto& form) { return hasAll(form); });
    }
};

SyncParts syncMarkParts(store::Store& store) {
    store::Error error;
    store::Store::Stmt s = store.prepare("SELECT type, name FROM sqlite_master WHERE (type = 'table' AND "
                                         "name = ?1) OR (type = 'trigger' AND tbl_name IN ('ZMASTERS', "
                                         "'ZTARGS') AND substr(name, 1, length(?1) + 1) = ?1 || '_')",
                                         &error);
    if (!s)
        return {};
    sqlite3_bind_text(s.get(), 1, kSyncMarks, -1, SQLITE_STATIC);
    SyncParts parts;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
        if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)), "table") == 0)
            parts.table = true;
        else
            parts.triggers.insert(name);
    }
    return parts;
}

} // namespace

bool EnsureHeaderSyncMarks(store::Store& store) {
    if (!store.isOpen() || store.isReadOnly() || !hasHeadersAndLines(store))
        return false;
    QByteArray sql = "SAVEPOINT tf_header_sync;";
    sql += kNewestIndexes;
    const SyncParts parts = syncMarkParts(store);
    if (!parts.onlyCurrent()) {
        for (const QByteArray& t : parts.triggers)
            sql += "DROP TRIGGER " + t + ";";
        sql += QByteArray("CREATE TABLE IF NOT EXISTS ") + kSyncMarks + " (PK INTEGER PRIMARY KEY);";
        sql += syncTriggersSql();
        // Whatever was written while no complete form of the triggers was there may be out of step: every
        // header is marked. The forms before marked more than this one, so their marks stand.
        if (!parts.current() && !parts.earlier())
            sql += QByteArray("INSERT OR IGNORE INTO ") + kSyncMarks +
                   " (PK) SELECT Z_PK FROM ZMASTERS WHERE ZFIRSTTARGMO IS NOT NULL;";
    }
    sql += "RELEASE tf_header_sync;";
    store::Error error;
    if (!store.exec(sql, &error)) {
        store::Error ignored;
        store.exec("ROLLBACK TO tf_header_sync; RELEASE tf_header_sync;", &ignored);
        ConsoleLog(QStringLiteral("The marks of headers to check could not be made: ") + error.description());
        return false;
    }
    return true;
}

std::optional<std::vector<qint64>> HeaderSyncMarks(store::Store& store) {
    if (!store.isOpen() || !hasHeadersAndLines(store) || !syncMarkParts(store).current())
        return std::nullopt;
    store::Error error;
    store::Store::Stmt s = store.prepare(QByteArray("SELECT PK FROM ") + kSyncMarks + " ORDER BY PK", &error);
    if (!s)
        return std::nullopt;
    std::vector<qint64> marks;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        marks.push_back(sqlite3_column_int64(s.get(), 0));
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return marks;
}

namespace {

// A stored date that is one: the distant past stands for none.
QByteArray hasDate(const QByteArray& column) {
    return "(" + column + " IS NOT NULL AND " + column + " <> -63114076800.0)";
}
QByteArray isSet(const QByteArray& column) {
    return "(coalesce(" + column + ", 0) <> 0)";
}
QByteArray hasRef(const QByteArray& column) {
    return "(coalesce(" + column + ", 0) > 0)";
}
// The header's time stamp (seconds from 1970) as a stored date (seconds from 2001); null without one.
const QByteArray kStampDate =
    "(CASE WHEN coalesce(h.ZTIMESTAMP, 0) <> 0 THEN h.ZTIMESTAMP - 978307200.0 END)";

// One update of the pairs' headers (`ZMASTERS AS h`, the line `l`) or lines (`ZTARGS AS l`, the header
// `h`): the columns `set` where `when` holds. Each column is written only by the update that may change
// it, so that an index over a column nobody changes is left alone. A line that is the first line of more
// than one header takes its values from the last of them. `marked` limits it to the marked headers.
QByteArray pairUpdateSql(bool headers, const QByteArray& set, const QByteArray& when,
                         const QByteArray& marked) {
    const QByteArray own = headers ? "h" : "l";
    QByteArray sql = headers ? "UPDATE ZMASTERS AS h SET " : "UPDATE ZTARGS AS l SET ";
    sql += "Z_OPT = coalesce(" + own + ".Z_OPT, 0) + 1, " + set;
    sql += headers ? " FROM ZTARGS AS l" : " FROM ZMASTERS AS h";
    sql += " WHERE l.Z_PK = h.ZFIRSTTARGMO AND l.ZISSOURCE = 1" + QByteArray(marked).replace("%1", "h");
    if (!headers)
        sql +=
            " AND NOT EXISTS (SELECT 1 FROM ZMASTERS AS o WHERE o.ZFIRSTTARGMO = l.Z_PK AND o.Z_PK > h.Z_PK" +
            QByteArray(marked).replace("%1", "o") + ")";
    return sql + " AND (" + when + ") RETURNING Z_PK, ZLASTEDITBYMO";
}

// One update of the pairs: of the headers or of the lines, the columns it sets and when it sets them.
struct PairChange {
    bool headers;
    QByteArray set;
    QByteArray when;
};

// The updates, in their order: the headers first, then the lines from the headers as they are then.
// Reading the pair as the earlier updates left it gives what reading it as it was would give: a header
// takes only what it lacks, and the line then finds it equal.
std::vector<PairChange> pairChanges() {
    // The line's creation date, else the header's time stamp; for the line, the header's, else its stamp.
    const QByteArray lineCreated =
        "(CASE WHEN " + hasDate("l.ZCREATIONDATE") + " THEN l.ZCREATIONDATE ELSE " + kStampDate + " END)";
    const QByteArray headerCreated =
        "(CASE WHEN " + hasDate("h.ZCREATIONDATE") + " THEN h.ZCREATIONDATE ELSE " + kStampDate + " END)";
    // The header: the line's date and creation date when it has none, the line's marks.
    const QByteArray takesDate = "(NOT " + hasDate("h.ZDATE") + " AND " + hasDate("l.ZDATE") + ")";
    const QByteArray takesCreated =
        "(NOT " + hasDate("h.ZCREATIONDATE") + " AND " + lineCreated + " IS NOT NULL)";
    QByteArray set = "ZDATE = CASE WHEN " + takesDate +
                     " THEN l.ZDATE ELSE h.ZDATE END, ZCREATIONDATE = CASE WHEN " + takesCreated + " THEN " +
                     lineCreated + " ELSE h.ZCREATIONDATE END";
    QByteArray when = takesDate + " OR " + takesCreated;
    for (const char* mark : {"ZTOPRINT", "ZTOEMAIL", "ZISACTIVE"}) {
        const QByteArray line = isSet(QByteArray("l.") + mark), header = isSet(QByteArray("h.") + mark);
        set += QByteArray(", ") + mark + " = CASE WHEN " + header + " <> " + line + " THEN " + line +
               " ELSE h." + mark + " END";
        when += " OR " + header + " <> " + line;
    }
    return {
        {true, set, when},
        {true, "ZLASTEDITBYMO = l.ZLASTEDITBYMO",
         hasRef("l.ZLASTEDITBYMO") + " AND NOT " + hasRef("h.ZLASTEDITBYMO")},
        // The line: the header's date, and its creation date and editor when it has none.
        {false, "ZDATE = h.ZDATE",
         hasDate("h.ZDATE") + " AND NOT (" + hasDate("l.ZDATE") + " AND l.ZDATE = h.ZDATE)"},
        {false, "ZCREATIONDATE = " + headerCreated,
         "NOT " + hasDate("l.ZCREATIONDATE") + " AND " + headerCreated + " IS NOT NULL"},
        {false, "ZLASTEDITBYMO = h.ZLASTEDITBYMO",
         hasRef("h.ZLASTEDITBYMO") + " AND NOT " + hasRef("l.ZLASTEDITBYMO")},
    };
}

std::vector<QByteArray> pairUpdates(const QByteArray& marked) {
    std::vector<QByteArray> out;
    for (const PairChange& c : pairChanges())
        out.push_back(pairUpdateSql(c.headers, c.set, c.when, marked));
    return out;
}

// Whether any of the updates would change the pair `h`, `l`.
QByteArray pairOutOfStep() {
    QByteArray any;
    for (const PairChange& c : pairChanges())
        any += (any.isEmpty() ? "(" : " OR (") + c.when + ")";
    return any;
}

// Runs an update and keeps the keys and editors of the rows it changed.
bool runSync(store::Store& store, const QByteArray& sql, std::vector<HeaderSyncChanges::Row>* rows,
             store::Error* error) {
    store::Store::Stmt s = store.prepare(sql, error);
    if (!s)
        return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        rows->push_back({sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1)});
    if (rc == SQLITE_DONE)
        return true;
    store::setError(error, store.sqliteError(rc, QStringLiteral("bringing headers and lines into step")));
    return false;
}

} // namespace

bool SyncHeadersAndSourceLines(store::Store& store, HeaderSyncChanges* changed, store::Error* error,
                               bool everyPair, const std::function<bool()>& commit) {
    HeaderSyncChanges found;
    if (!store.isOpen() || !hasHeadersAndLines(store)) {
        if (changed)
            *changed = found;
        return true;
    }
    const bool keepsMarks = syncMarkParts(store).current();
    // %1: the header's alias.
    const QByteArray marked = keepsMarks && !everyPair
                                  ? QByteArray(" AND %1.Z_PK IN (SELECT PK FROM ") + kSyncMarks + ")"
                                  : QByteArray();
    if (!store.exec("SAVEPOINT tf_header_sync_run;", error))
        return false;
    bool ok = true;
    const std::vector<QByteArray> updates = pairUpdates(marked);
    for (size_t i = 0; ok && i < updates.size(); ++i)
        ok = runSync(store, updates[i], i < 2 ? &found.headers : &found.lines, error);
    // Every pair read is in step now, and the marks the updates made are of those pairs.
    if (ok && keepsMarks)
        ok = store.exec(QByteArray("DELETE FROM ") + kSyncMarks + ";", error);
    if (ok && commit && !commit())
        ok = false;
    for (std::vector<HeaderSyncChanges::Row>* rows : {&found.headers, &found.lines}) {
        // A row two updates wrote is told once, with its editor as the last one left it.
        std::stable_sort(rows->begin(), rows->end(),
                         [](const auto& a, const auto& b) { return a.key < b.key; });
        std::vector<HeaderSyncChanges::Row> once;
        for (auto it = rows->begin(); it != rows->end(); ++it)
            if (std::next(it) == rows->end() || std::next(it)->key != it->key)
                once.push_back(*it);
        *rows = std::move(once);
    }
    store::Error ended;
    if (ok && store.exec("RELEASE tf_header_sync_run;", &ended)) {
        if (changed)
            *changed = std::move(found);
        return true;
    }
    if (ended.isSet())
        store::setError(error, ended);
    store::Error ignored;
    store.exec("ROLLBACK TO tf_header_sync_run; RELEASE tf_header_sync_run;", &ignored);
    return false;
}

bool SyncHeadersOnItsOwn(const std::shared_ptr<store::Store>& store, store::TFCoreDataAccess* open) {
    if (!store)
        return false;
    HeaderSyncChanges changed;
    store::Error error;
    const bool committed = SyncHeadersAndSourceLines(*store, &changed, &error, false, [] {
        return !OpenRepairCommitCheck() || OpenRepairCommitCheck()(kHeaderSyncRepairName);
    });
    if (!committed) {
        ConsoleLog(QStringLiteral("The repair of %1 was not saved%2")
                       .arg(kHeaderSyncRepairName, error.isSet() ? QStringLiteral(": ") + error.description()
                                                                 : QStringLiteral(".")));
        return false;
    }
    if (changed.headers.empty() && changed.lines.empty())
        return true;
    // Announced as the unannounced save of a connection of its own: the open's connection and the
    // document's context reload what they hold of those rows, so that neither reads nor writes older values.
    const store::Model& model = store->model();
    const store::EntityDesc* users = model.entity(QStringLiteral("tfUser"));
    store::SaveNotice notice;
    const auto add = [&](const QString& entityName, const std::vector<HeaderSyncChanges::Row>& rows,
                         const QStringList& keys) {
        const store::EntityDesc* entity = model.entity(entityName);
        const int editor = entity ? entity->propertyIndex(u"lastEditByMO") : -1;
        for (const HeaderSyncChanges::Row& row : rows) {
            store::SavedObject saved;
            saved.id = store::ObjectId{entity->number, row.key};
            saved.changedKeys = keys;
            if (users && editor >= 0 && row.editor > 0)
                saved.touchedTargets.push_back({editor, store::ObjectId{users->number, row.editor}});
            notice.updated.push_back(std::move(saved));
        }
    };
    const QString date = QStringLiteral("date"), created = QStringLiteral("creationDate"),
                  editor = QStringLiteral("lastEditByMO");
    add(QStringLiteral("masters"), changed.headers,
        {date, created, QStringLiteral("toPrint"), QStringLiteral("toEmail"), QStringLiteral("isActive"),
         editor});
    add(QStringLiteral("targs"), changed.lines, {date, created, editor});
    auto context = std::make_unique<store::Context>(store);
    store::Context* mine = context.get();
    store::TFCoreDataAccessHelper own(std::move(context), true, false);
    store::Context* into = open ? open->managedObjectContext() : nullptr;
    QObject::connect(mine, &store::Context::didSave, mine, [into](const store::SaveNotice& n) {
        if (into)
            into->mergeChangesFromSave(n);
    });
    // Told as a save of that connection tells it, to its own observers and to every context's.
    notice.context = mine;
    notice.store = store.get();
    notice.changesAfter = store->changeCount();
    Q_EMIT mine->didSave(notice);
    Q_EMIT store::ContextSaveHub::instance().didSave(notice);
    return true;
}

void RegisterBuiltInTemplateDefaults(bool findLegacy) {
    RegisterDefaultTemplates(
        [](int16_t formType, bool legacy) {
            return TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(formType, legacy);
        },
        findLegacy);
}

std::function<bool(const QString& name)>& OpenRepairCommitCheck() {
    static std::function<bool(const QString&)> check;
    return check;
}

bool RunRepairOnItsOwn(const std::shared_ptr<store::Store>& store, store::TFCoreDataAccess* open,
                       const QString& name, const QString& settingKey,
                       const std::function<bool(store::TFCoreDataAccessHelper&, store::Error*)>& repair) {
    if (!store)
        return false;
    auto context = std::make_unique<store::Context>(store);
    context->setMergePolicy(store::MergePolicy::Overwrite);
    store::Context* mine = context.get();
    store::TFCoreDataAccessHelper c(std::move(context), true, false);
    store::Context* into = open ? open->managedObjectContext() : nullptr;
    QObject::connect(mine, &store::Context::didSave, mine, [into](const store::SaveNotice& notice) {
        if (into)
            into->mergeChangesFromSave(notice);
    });

    store::BeginTransaction(c);
    store::Error error;
    bool ok = false;
    try {
        ok = repair(c, &error);
    } catch (const std::exception&) {
        // The text of an exception may quote the data: only the repair's name is logged.
        ok = false;
    }
    if (ok && !settingKey.isEmpty())
        ok = DBWriteBOOL(c, cCompanySettingsTableID, settingKey, true) != 0;
    if (ok && OpenRepairCommitCheck())
        ok = OpenRepairCommitCheck()(name);
    const store::Error ended = store::EndTransaction(c, ok);
    if (ok && !ended.isSet())
        return true;
    ConsoleLog(QStringLiteral("The repair of %1 was not saved%2")
                   .arg(name, error.isSet()         ? QStringLiteral(": ") + error.description()
                              : ended.isSet() && ok ? QStringLiteral(": ") + ended.description()
                                                    : QStringLiteral(".")));
    return false;
}
