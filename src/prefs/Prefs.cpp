/*
 * Holds the company preferences, copies them, tells observers of changes and offers the values by
 * key name. The field list TF_PREFS_FIELDS drives both the copying and the key table, while
 * members outside it are handled by hand in each place. A change given to didChange reaches the
 * observers under its own key and then under the keys derived from it. PrefGetPref answers the
 * installed object or else a static default one. The contact sync switch has no field here: it
 * lives in the user defaults, one entry per company.
 */
#include "prefs/Prefs.h"

#include "core/base/UserDefaults.h"

#include <QVariantMap>

#include <atomic>
#include <cstring>

bool StateInfoType::operator==(const StateInfoType& o) const {
    // The whole stateID buffer is compared, so bytes behind the end of a shorter text count too.
    return state == o.state && std::memcmp(stateID, o.stateID, sizeof stateID) == 0;
}

namespace {
std::shared_ptr<Prefs>& installedPrefs() {
    // A function-local static is built at first use, so code that runs during static
    // initialisation can reach it too.
    static std::shared_ptr<Prefs> prefs;
    return prefs;
}

Prefs& defaultPrefs() {
    static Prefs prefs;
    return prefs;
}

std::function<Prefs::CompanyIdentity()>& identityProvider() {
    static std::function<Prefs::CompanyIdentity()> provider;
    return provider;
}

const QString kContactSyncPrefs = QStringLiteral("contactSyncPrefs");

// Conversions between field values and the values of key-value access.
template <class T>
QVariant toVariant(const T& v) {
    // bool has to be caught before the integral branch, since it counts as an integral type and
    // would come out as a number. The other integers all become qint64, so readers meet one number
    // type whatever the field's width.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString> || std::is_same_v<T, QUrl>)
        return QVariant(v);
    else if constexpr (std::is_integral_v<T>)
        return QVariant(qint64(v));
    else
        return QVariant::fromValue(v);
}

// Answers false and leaves *out untouched when the value does not fit the type. The bool, text and
// URL branches accept whatever the variant converts to and always answer true.
template <class T>
bool fromVariant(const QVariant& v, T* out) {
    if constexpr (std::is_same_v<T, bool>) {
        *out = v.toBool();
        return true;
    } else if constexpr (std::is_same_v<T, QString>) {
        *out = v.toString();
        return true;
    } else if constexpr (std::is_same_v<T, QUrl>) {
        *out = v.toUrl();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        // A text such as "12" is accepted as 12; "abc" is refused, so the field keeps its value.
        if (!ok)
            return false;
        *out = T(n);
        return true;
    } else {
        // Without this test value() would quietly give a default-constructed T, and a wrong type
        // would wipe the field.
        if (!v.canConvert<T>())
            return false;
        *out = v.value<T>();
        return true;
    }
}

struct KeyAccess {
    std::function<QVariant(const Prefs&)> get;
    std::function<bool(Prefs&, const QVariant&)> set;
};

const QHash<QString, KeyAccess>& keyTable() {
    static const QHash<QString, KeyAccess> table = [] {
        QHash<QString, KeyAccess> t;
// Makes one table row from a field: (bool, syncOn, SyncOn) gives the key "syncOn", read through
// syncOn() and written through setSyncOn(). Writing by key therefore has the same effects as
// calling the setter, and a value that cannot be converted never reaches it.
#define TF_PREFS_KEY(Type, name, Name)                                                                       \
    t.insert(QStringLiteral(#name), KeyAccess{[](const Prefs& p) { return toVariant<Type>(p.name()); },      \
                                              [](Prefs& p, const QVariant& v) {                              \
                                                  Type x{};                                                  \
                                                  if (!fromVariant<Type>(v, &x))                             \
                                                      return false;                                          \
                                                  p.set##Name(std::move(x));                                 \
                                                  return true;                                               \
                                              }});
        // The rows after the field list are added by name because they are not plain fields;
        // syncOn, for one, is computed from the user defaults.
        TF_PREFS_FIELDS(TF_PREFS_KEY)
        TF_PREFS_KEY(bool, custTracking, CustTracking)
        TF_PREFS_KEY(bool, isCustJobTrackingActive, IsCustJobTrackingActive)
        TF_PREFS_KEY(bool, autoImportFolderOn, AutoImportFolderOn)
        TF_PREFS_KEY(bool, autoIncrGenJrlEntry, AutoIncrGenJrlEntry)
        TF_PREFS_KEY(bool, syncOn, SyncOn)
#undef TF_PREFS_KEY
        const auto readOnly = [](std::function<QVariant(const Prefs&)> get) {
            // Computed values refuse every write, so setValue answers false for them just as it
            // does for an unknown key.
            return KeyAccess{std::move(get), [](Prefs&, const QVariant&) { return false; }};
        };
        t.insert(QStringLiteral("hasItemProfitability"),
                 readOnly([](const Prefs& p) { return QVariant(p.hasItemProfitability()); }));
        t.insert(QStringLiteral("isNotCanada"),
                 readOnly([](const Prefs& p) { return QVariant(p.isNotCanada()); }));
        t.insert(QStringLiteral("canadianGSTEnabled"),
                 readOnly([](const Prefs& p) { return QVariant(p.canadianGSTEnabled()); }));
        return t;
    }();
    return table;
}
} // namespace

Prefs::Prefs() {
    // Month fields start at January so that date code never meets a month 0.
    fiscalBegin_ = 1;
    taxBegin_ = 1;
    companyAddr_.reserve(kAddrLineCount);
}

Prefs::Prefs(const Prefs& other) {
    copyValues(other);
}

Prefs& Prefs::operator=(const Prefs& other) {
    if (this != &other)
        copyValues(other);
    return *this;
}

Prefs::~Prefs() = default;

// Assigns the members directly, so no observer hears of it; copyFrom is the notifying way. The
// observers are left out on purpose of the copy: each object keeps its own. A new member outside
// TF_PREFS_FIELDS needs a line here.
void Prefs::copyValues(const Prefs& other) {
#define TF_PREFS_COPY(Type, name, Name) name##_ = other.name##_;
    TF_PREFS_FIELDS(TF_PREFS_COPY)
#undef TF_PREFS_COPY
    autoImportFolderOn_ = other.autoImportFolderOn_;
    autoIncrGenJrlEntry_ = other.autoIncrGenJrlEntry_;
    defaultRptFormat_ = other.defaultRptFormat_;
    empTemplate_ = other.empTemplate_;
    companyAddr_ = other.companyAddr_;
    jobStatusStrings_ = other.jobStatusStrings_;
    payrollAccnts_ = other.payrollAccnts_;
    stateInfo_ = other.stateInfo_;
    ytdRefs_ = other.ytdRefs_;
    w2Refs_ = other.w2Refs_;
    menuGroupPrefs_ = other.menuGroupPrefs_;
    // Only the pointer is copied, so both objects then share one bit map and a change to it shows
    // in both.
    oneTimeMsgMap_ = other.oneTimeMsgMap_;
}

void Prefs::copyFrom(const Prefs& other) {
    if (this == &other)
        return;
// Going through the setters lets the observers of this object hear of the new values. They are
// called while the copy is still under way, so an observer may see later fields with their old
// values.
#define TF_PREFS_COPY_NOTIFYING(Type, name, Name) set##Name(other.name());
    TF_PREFS_FIELDS(TF_PREFS_COPY_NOTIFYING)
#undef TF_PREFS_COPY_NOTIFYING
    setIsCustJobTrackingActive(other.isCustJobTrackingActive());
    defaultRptFormat_ = other.defaultRptFormat_;
    empTemplate_ = other.empTemplate_;
    for (int line = 0; line < kAddrLineCount; ++line)
        setAddrLine(line, other.addrLine(line));
    // These members are assigned without a notice, unlike the address lines above and the job
    // status texts below.
    payrollAccnts_ = other.payrollAccnts_;
    stateInfo_ = other.stateInfo_;
    ytdRefs_ = other.ytdRefs_;
    w2Refs_ = other.w2Refs_;
    menuGroupPrefs_ = other.menuGroupPrefs_;
    for (int i = 0; i < kJobStatusCount; ++i)
        setJobStatusString(i, other.jobStatusString(i));
    setHOneTimeMsgMap(other.oneTimeMsgMap_);
}

void Prefs::setAutoImportFolderOn(bool v) {
    // The value is stored before the notice, so an observer that reads it back gets the new one.
    // The notice also goes out when the value has not changed.
    autoImportFolderOn_ = v;
    didChange(u"autoImportFolderOn");
}

void Prefs::setAutoIncrGenJrlEntry(bool v) {
    autoIncrGenJrlEntry_ = v;
    didChange(u"autoIncrGenJrlEntry");
}

void Prefs::setAddrLine(int line, const QString& text) {
    companyAddr_.insert(line, text);
    didChange(u"companyAddr");
}

QString Prefs::jobStatusString(int index) const {
    return index >= 0 && index < kJobStatusCount ? jobStatusStrings_[size_t(index)] : QString();
}

void Prefs::setJobStatusString(int index, const QString& text) {
    // An index out of range is dropped without a notice, and jobStatusString answers a null text
    // for it.
    if (index < 0 || index >= kJobStatusCount)
        return;
    jobStatusStrings_[size_t(index)] = text;
    didChange(u"jobStatusString");
}

void Prefs::setPrWage(int index, int16_t account) {
    if (index >= 0 && index < kPayrollWageAccounts)
        payrollAccnts_[size_t(index)] = account;
}

// The array holds three runs one behind the other: the wage entries from slot 0, the prWH entries
// from kPayrollAccntsPerKind and the prTax entries from twice that. The base picks the run, and
// the index is checked against the run's length so that it cannot slip into the next one.
int16_t Prefs::payrollAccnt(int base, int index) const {
    return index >= 0 && index < kPayrollAccntsPerKind ? payrollAccnts_[size_t(base + index)] : int16_t(0);
}

void Prefs::setPrWH(int index, int16_t account) {
    if (index >= 0 && index < kPayrollAccntsPerKind)
        payrollAccnts_[size_t(kPayrollAccntsPerKind + index)] = account;
}

// Entry 2 lands in slot 2 * kPayrollAccntsPerKind + 2. Like the other payroll setters, this one
// raises no notice.
void Prefs::setPrTax(int index, int16_t account) {
    if (index >= 0 && index < kPayrollAccntsPerKind)
        payrollAccnts_[size_t(2 * kPayrollAccntsPerKind + index)] = account;
}

void Prefs::setHOneTimeMsgMap(std::shared_ptr<TFBitMap> map) {
    oneTimeMsgMap_ = std::move(map);
    didChange(u"hOneTimeMsgMap");
}

void Prefs::setCompanyIdentityProvider(std::function<CompanyIdentity()> provider) {
    identityProvider() = std::move(provider);
}

namespace {
// Off until setContactsSyncAvailable turns it on, so syncOn reads false before then. Being atomic,
// it can be read and set from different threads without a lock.
std::atomic<bool> gContactsSyncAvailable{false};
} // namespace

void Prefs::setContactsSyncAvailable(bool available) {
    gContactsSyncAvailable = available;
}

bool Prefs::contactsSyncAvailable() {
    return gContactsSyncAvailable;
}

Prefs::CompanyIdentity Prefs::companyIdentity() {
    // Calling an empty std::function would throw. The empty identity given instead has no UUID,
    // which makes syncOn read false.
    return identityProvider() ? identityProvider()() : CompanyIdentity{};
}

bool Prefs::syncOn() const {
    // Without an engine the switch reads off, as for a shared file: nothing is ever queued.
    if (!gContactsSyncAvailable)
        return false;
    const CompanyIdentity company = companyIdentity();
    if (company.companyUUID.isEmpty() || company.multiUser)
        return false;
    const QVariant stored = UserDefaults::standardUserDefaults().objectForKey(kContactSyncPrefs);
    if (!stored.isValid())
        return false;
    // The stored value maps company UUIDs to switches, and a company without an entry reads as
    // off.
    return stored.toMap().value(company.companyUUID, false).toBool();
}

void Prefs::setSyncOn(bool on) {
    const CompanyIdentity company = identityProvider() ? identityProvider()() : CompanyIdentity{};
    // The choice is stored even when no engine is present or the file is shared, two cases in
    // which syncOn reads false. Turned on for a shared file, the switch still reads off, and reads
    // on once the company is no longer multi-user and an engine is present.
    if (!company.companyUUID.isEmpty()) {
        auto& defaults = UserDefaults::standardUserDefaults();
        QVariantMap entries = defaults.objectForKey(kContactSyncPrefs).toMap();
        entries.insert(company.companyUUID, on);
        defaults.setObject(kContactSyncPrefs, entries);
    }
    // Sent even when there was no company to store the choice for.
    didChange(u"syncOn");
}

QUrl Prefs::autoBackupURL() const {
    // The URL is worked out from the stored path at each call, and the setter converts back, so
    // the path stays the only copy.
    return NSURLFromDDF(autoBackupPath_);
}

void Prefs::setAutoBackupURL(const QUrl& url) {
    setAutoBackupPath(DDFFromNSURL(url));
}

QVariant Prefs::value(QStringView key) const {
    const auto& table = keyTable();
    const auto it = table.constFind(key.toString());
    // An unknown key answers an invalid variant, not an error.
    return it == table.constEnd() ? QVariant() : it->get(*this);
}

bool Prefs::setValue(QStringView key, const QVariant& value) {
    const auto& table = keyTable();
    const auto it = table.constFind(key.toString());
    // False covers an unknown key, a computed one and a value that does not convert; in each case
    // the object is unchanged.
    return it != table.constEnd() && it->set(*this, value);
}

const QStringList& Prefs::keys() {
    static const QStringList all = [] {
        QStringList k = keyTable().keys();
        // A hash gives its keys in no dependable order, so they are sorted once for a stable list.
        k.sort();
        return k;
    }();
    return all;
}

// The same dependencies as the derived table in didChange, read the other way round; a new
// computed key must be entered in both or its observers will miss changes.
QStringList Prefs::keyPathsForValuesAffectingValueForKey(QStringView key) {
    if (key == u"isNotCanada")
        return {QStringLiteral("country")};
    if (key == u"canadianGSTEnabled")
        return {QStringLiteral("country"), QStringLiteral("salesTaxEnabled")};
    if (key == u"hasItemProfitability")
        return {QStringLiteral("isTimeTrackingActive"), QStringLiteral("isEstimatingActive")};
    return {};
}

int Prefs::addObserver(Observer observer) {
    // The counter only goes up, so a removed token is not handed out again and a late second
    // removal does nothing.
    const int token = nextObserverToken_++;
    observers_.push_back({token, std::move(observer)});
    return token;
}

void Prefs::removeObserver(int token) {
    std::erase_if(observers_, [token](const ObserverEntry& e) { return e.token == token; });
}

void Prefs::didChange(QStringView key) {
    if (observers_.empty())
        return;
    // Keys whose value follows from the changed one.
    static const std::pair<QStringView, QStringView> derived[] = {
        {u"country", u"isNotCanada"},
        {u"country", u"canadianGSTEnabled"},
        {u"salesTaxEnabled", u"canadianGSTEnabled"},
        {u"isTimeTrackingActive", u"hasItemProfitability"},
        {u"isEstimatingActive", u"hasItemProfitability"},
    };
    // An observer may remove itself (or others) while hearing the notice.
    const std::vector<ObserverEntry> current = observers_;
    // Because the loop runs over the copy, an observer removed during a notice still hears the
    // rest of it, and one added waits for the next change.
    for (const auto& e : current)
        e.observer(*this, key);
    // A change of country thus reaches each observer three times: as country, as isNotCanada and
    // as canadianGSTEnabled.
    for (const auto& [source, target] : derived) {
        if (source != key)
            continue;
        for (const auto& e : current)
            e.observer(*this, target);
    }
}

Prefs* PrefGetPref() {
    auto& prefs = installedPrefs();
    // Never null. The plain pointer does not keep an installed object alive, so code that holds on
    // to it across a change of object should take PrefSharedPref.
    return prefs ? prefs.get() : &defaultPrefs();
}

void PrefSetPref(std::shared_ptr<Prefs> prefs) {
    installedPrefs() = std::move(prefs);
    // Resets the default object by value, so edits made to it earlier do not come back. It stays
    // at the same address, and the assignment leaves its observers registered.
    if (!installedPrefs())
        defaultPrefs() = Prefs();
}

// Null while nothing is installed; the default object is never given out here.
std::shared_ptr<Prefs> PrefSharedPref() {
    return installedPrefs();
}

bool crIsTab() {
    return PrefGetPref()->crIsTab();
}
