/*
 * Keeps the "formTemplate" rows of a company through a store connection of its own, and maps form
 * kinds to the numbers of built-in templates. Creating, deleting and listing rows all go through
 * cdConnection(), which builds the connection on first use, and each gives up early when the
 * document has no store. The number lookup is static and touches no rows; its legacy branch reads
 * the preferences instead.
 */
#include "app/FormwrightServer.h"

#include "app/TFCompanyFileDoc.h"
#include "core/DebugLog.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

namespace {

const QString kFormTemplateEntity = QStringLiteral("formTemplate");

} // namespace

TFFormwrightServer::TFFormwrightServer(TFCompanyFileDoc& doc) : m_doc(doc) {}

TFFormwrightServer::~TFFormwrightServer() = default;

// The connection is built once and reused until close(). Without a store nothing is kept, so a
// later call tries again. The caller gets a borrowed pointer, which close() leaves dangling.
store::TFCoreDataAccessHelper* TFFormwrightServer::cdConnection() {
    if (!m_connection && m_doc.store()) {
        auto context = std::make_unique<store::Context>(m_doc.store());
        // Set before the move below, after which `context` is empty.
        context->setMergePolicy(store::MergePolicy::Overwrite);
        m_connection = std::make_shared<store::TFCoreDataAccessHelper>(std::move(context), true, true);
    }
    return m_connection.get();
}

bool TFFormwrightServer::deleteForm(uint32_t recNum, int, uint32_t) {
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c) {
        return false;
    }
    return !DBDeleteRecords(*c, kFormTemplateEntity,
                            store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(recNum)}))
                .isSet();
}

bool TFFormwrightServer::createForm(uint32_t recNum, const QString& templateType,
                                    const QString& templateName) {
    store::TFCoreDataAccessHelper* c = cdConnection();
    // Numbers above INT32_MAX are refused, since getFormsOfType() reads them back with toInt().
    if (!c || recNum > uint32_t(INT32_MAX)) {
        return false;
    }
    bool kindOk = false;
    // The kind arrives as text and is stored as a number: "5" becomes 5, while empty or
    // non-numeric text fails before a row is inserted.
    const int kind = templateType.toInt(&kindOk);
    if (!kindOk) {
        return false;
    }
    store::ObjectPtr row = c->managedObjectContext()->insert(kFormTemplateEntity);
    if (!row) {
        return false;
    }
    row->setValue(u"recNum", qint64(recNum));
    row->setValue(u"templateType", kind);
    row->setValue(u"templateName", templateName);
    return !store::CommitPendingChanges(*c).isSet();
}

QList<QVariantMap> TFFormwrightServer::getFormsOfType(const QString& formType) {
    QList<QVariantMap> out;
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c) {
        return out;
    }
    store::FetchRequest request(kFormTemplateEntity);
    // With an empty type no predicate is set, so templates of every kind are fetched.
    if (!formType.isEmpty()) {
        request.predicate =
            store::Predicate::format(QStringLiteral("templateType == %d"), {qint64(formType.toInt())});
    }
    for (const store::ObjectPtr& row : c->managedObjectContext()->fetch(request)) {
        out.append({{QStringLiteral("TemplateName"), row->value(u"templateName").toString()},
                    {QStringLiteral("TemplateRecordNumber"), row->value(u"recNum").toInt()}});
    }
    return out;
}

namespace {

// The older built-in templates by form style (0 professional, 1 service, 2 product, 3 custom).
int32_t legacyTemplate(int formType) {
    const Prefs* p = PrefGetPref();
    // Style 2 also stands in when there are no preferences, giving invoice 1, receipt 6 and credit
    // memo 10.
    int style = 2;
    if (p) {
        style = formType == 1 ? p->invType() : formType == 3 ? p->csType() : formType == 4 ? p->cmType() : 2;
    }
    static constexpr int32_t invoice[] = {2, 3, 1, 4}, receipt[] = {7, 8, 6, 9}, credit[] = {11, 12, 10, 13};
    // Guards the array indexes below: a sales receipt (3) with style 1 gives receipt[1], which is
    // 8, and style 4 gives -1.
    const bool styled = style >= 0 && style <= 3;
    switch (formType) {
    case 1:
        return styled ? invoice[style] : -1;
    case 2:
        return 5;
    case 3:
        return styled ? receipt[style] : -1;
    case 4:
        return styled ? credit[style] : -1;
    case 5:
        return 15;
    case 6:
        return 14;
    default:
        return -1;
    }
}

} // namespace

int32_t TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(int formType, bool findLegacyTemplate) {
    // The two lookups differ for an unknown kind: the legacy one returns -1, the one below 0.
    if (findLegacyTemplate) {
        return legacyTemplate(formType);
    }
    switch (formType) {
    case 1:
        return 20; // "Standard Product Invoice"
    case 2:
        return 51; // "Standard Estimate"
    case 3:
        return 36; // "Standard Product Sales Receipt"
    case 4:
        return 30; // "Standard Product Credit Memo"
    case 5:
        return 47; // "Standard Purchase Order"
    case 6:
        return 42; // "Standard Statement"
    default:
        return 0;
    }
}

void TFFormwrightServer::close() {
    m_connection.reset();
}
