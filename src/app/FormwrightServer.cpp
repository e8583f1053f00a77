#include "app/FormwrightServer.h"

#include "app/TFCompanyFileDoc.h"
#include "core/DebugLog.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

namespace {

const QString kFormTemplateEntity = QStringLiteral("formTemplate");

} // namespace

TFFormwrightServer::TFFormwrightServer(TFCompanyFileDoc& doc) : m_doc(doc) {}

TFFormwrightServer::~TFFormwrightServer() = default;

store::TFCoreDataAccessHelper* TFFormwrightServer::cdConnection() {
    if (!m_connection && m_doc.store()) {
        auto context = std::make_unique<store::Context>(m_doc.store());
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
    if (!c || recNum > uint32_t(INT32_MAX)) {
        return false;
    }
    bool kindOk = false;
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

int32_t TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(int formType, bool) {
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
