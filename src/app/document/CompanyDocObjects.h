#pragma once
// The company document as the object manager sees it.

#include "objects/DisplayOrderPrefs.h"
#include "objects/ObjectsMgrDocument.h"

#include <memory>

class TFCompanyFileDoc;

namespace objects {

class CompanyDocObjects : public ObjectsMgrDocument {
public:
    // The display order lives in the user's settings folder.
    explicit CompanyDocObjects(TFCompanyFileDoc& doc);
    // The display order lives in the given folder (tests).
    CompanyDocObjects(TFCompanyFileDoc& doc, const QString& settingsFolder);

    store::Context& mainContext() override;
    bool isMultiUser() const override;
    std::shared_ptr<store::TFCoreDataAccessHelper> newUnpublishedConnection() override;
    DisplayOrderSettings& displayOrderSettings() override { return *m_order; }
    // The document's own notices carry the document.
    const void* noticeSender() const override { return &m_doc; }
    // Kept as a company setting per entity: "recNum:count" pairs separated by spaces.
    bool setDeleteCounts(store::Context& context, const QString& entityName,
                         const std::map<int32_t, uint8_t>& counts) override;
    TransactionTargetManager* targetManager() override;
    bool hasCalendarEntry(int kind, qint64 transNum) override;
    void deleteCalendarEntry(int kind, qint64 transNum) override;

private:
    TFCompanyFileDoc& m_doc;
    std::unique_ptr<DisplayOrderPrefs> m_order;
};

// Makes the open company's object manager (with its bridge following the company store) and gives
// it to the document. settingsFolder empty: the user's settings folder keeps the list orders.
void MakeMainObjectsMgr(TFCompanyFileDoc& doc, const QString& settingsFolder = {});

} // namespace objects
