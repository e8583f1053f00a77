/*
 * Gathers the figures of a technical support display as text and announces them when they change,
 * and carries out the contacts sync reset. One pass of setup() fills a fresh set of values, first
 * the program-wide ones and then those of the open company, and hands it to setValues(), which
 * decides whether listeners hear of it. The served file's address and the sync reset go through
 * replaceable functions held in static storage, so whatever is installed there applies to the
 * whole process.
 */
#include "app/document/TechSupportModel.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/BitWords.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/TextSubst.h"
#include "core/values/DateText.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/StoreValues.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransQueries.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

constexpr int16_t kAuditTrailTexts = 11050;

// Empty until setServedFileAddress() installs a function, so callers must test it before calling
// it.
TechSupportModel::ServedFileAddress& servedFileAddress() {
    static TechSupportModel::ServedFileAddress address;
    return address;
}

// The object manager's own reset unless a test installs another.
ContactsSyncReset& contactsSyncReset() {
    static ContactsSyncReset reset;
    return reset;
}

// False when the document has no object manager yet, as it is made only during the system's
// initialisation.
bool resetWithObjectsMgr(TFCompanyFileDoc& doc) {
    if (!doc.mainObjectsMgr())
        return false;
    doc.mainObjectsMgr()->resetSync();
    return true;
}

QString number(int64_t n) {
    return QString::number(n);
}

QString auditTrailText(const Prefs& prefs) {
    QString text = GetIndNSString(kAuditTrailTexts, prefs.auditEnabled() ? 1 : 2);
    if (prefs.auditTimeStamp() != 0)
        text += QLatin1Char(' ') + DateAndTimeToString(uint32_t(prefs.auditTimeStamp()));
    return text;
}

// One line per release the file was opened with, the latest first: the version, the last-used date (or
// " NO DATE") and the explanation when there is one. A failed fetch gives no lines.
QStringList versionLines(store::Context& context) {
    store::FetchRequest request(cFileHistoryTableID);
    request.sort = {store::SortDescriptor{QStringLiteral("lastDateUsed"), false, QString()}};
    store::Error error;
    const auto entries = context.fetch(request, &error);
    QStringList lines;
    if (error.isSet())
        return lines;
    lines.reserve(qsizetype(entries.size()));
    for (const auto& entry : entries) {
        QString line = entry->value(u"version").toString();
        const QDateTime used = entry->value(u"lastDateUsed").toDateTime();
        // The conversion to local time comes before the date is taken, since the day can differ:
        // 23:30 UTC is already the next day in a zone two hours ahead.
        line += used.isValid() && !store::dates::isDistantPast(used)
                    ? QLatin1Char(' ') + DateToNSString(used.toLocalTime().date())
                    : QStringLiteral(" NO DATE");
        const QString explanation = entry->value(u"explanation").toString();
        if (!explanation.isEmpty())
            line += QStringLiteral(" (%1)").arg(explanation);
        lines << line;
    }
    return lines;
}

} // namespace

TechSupportModel::TechSupportModel() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The callbacks capture this object's bare pointer, so each token is kept for the destructor
    // to remove; a notice arriving later would otherwise reach a destroyed model.
    m_tokens.push_back(
        center.addObserver(NOTIFY_OPENSYSTEM, [this](const TFNotice&) { companyFileOpened(); }));
    m_tokens.push_back(
        center.addObserver(NOTIFY_CLOSESYSTEM, [this](const TFNotice&) { companyFileClosed(); }));
    setup(SystemIsOpen() && TFCompanyFileDoc::currentCompanyDoc());
}

TechSupportModel::~TechSupportModel() {
    for (NotificationCenter::Token token : m_tokens)
        NotificationCenter::defaultCenter().removeObserver(token);
}

void TechSupportModel::setValues(TechSupportValues values) {
    // Equal values end here, so a repeated setup() emits changed() only when some text really
    // differs.
    if (values == m_values)
        return;
    m_values = std::move(values);
    Q_EMIT changed();
}

void TechSupportModel::setServedFileAddress(ServedFileAddress address) {
    servedFileAddress() = std::move(address);
}

void TechSupportModel::setup(bool companyOpen) {
    // Starting from an empty set keeps texts of a previously open company from lingering after it
    // closes.
    TechSupportValues v;
    const Prefs& prefs = *TFCompanyFileDoc::prefs();
    v.product = ComposeProductNameString(QStringLiteral("%1 %2 for Linux, R%5"));
    v.timesUsed = number(prefs.timesProgUsed());
    v.auditTrail = auditTrailText(prefs);
    char code[256] = {};
    v.configurationCode = QString::fromLatin1(GetConfigCode(code));

    // The document is looked up again even when the caller says a company is open; without one,
    // only the program-wide values and the placeholder name are set.
    TFCompanyFileDoc* doc = companyOpen ? TFCompanyFileDoc::currentCompanyDoc() : nullptr;
    if (!doc) {
        v.companyName = AppServices::localizedString(QStringLiteral("No Company File Open"));
        setValues(std::move(v));
        return;
    }
    // The company preference, else the file's name.
    v.companyName = doc->displayName();
    if (const auto& address = servedFileAddress()) {
        const QString remote = address(*doc);
        if (!remote.isEmpty())
            v.remoteURL = remote;
    }
    // The local path is given only when no remote address was found, so the two never appear
    // together.
    if (!v.remoteURL)
        v.fileLocation = doc->fileURL().normalized(QString::NormalizationForm_D);
    // Whole kilobytes, rounded down: 1536 bytes give 1, and a file under 1024 bytes or a missing
    // one gives 0.
    v.fileSize = number(QFileInfo(doc->fileURL()).size() / 1024);
    v.totalTransactions = number(GetTotalTransactions());
    v.totalTargets = number(GetTotalTargets());
    v.totalLinks = number(GetTotalLinks() / 2);
    store::Context* context = doc->managedObjectContext();
    // Without a context the count reads -1, which keeps it distinct from a dictionary that has no
    // entries.
    v.dictionaryEntries =
        number(context ? context->count(store::FetchRequest(cAuditDictItemsTableID)) : int64_t(-1));
    v.versionsUsed = context ? versionLines(*context) : QStringList();
    v.companyUUID = doc->companyUUID();
    setValues(std::move(v));
}

void SetContactsSyncReset(ContactsSyncReset reset) {
    contactsSyncReset() = std::move(reset);
}

bool ResetContactsSync() {
    TFCompanyFileDoc* doc = SystemIsOpen() ? TFCompanyFileDoc::currentCompanyDoc() : nullptr;
    if (!doc)
        return false;
    // An installed reset replaces the object manager's entirely, and its own result is returned
    // with no fallback when it answers false.
    return contactsSyncReset() ? contactsSyncReset()(*doc) : resetWithObjectsMgr(*doc);
}
