#pragma once
// What a test company document gives the object manager and the store-save bridge: its main context,
// unpublished edit connections, and display-order settings that keep nothing. Shared by the tests and
// the benchmarks that record through the bridge as the program does.

#include "app/document/TFCompanyFileDoc.h"
#include "objects/DisplayOrder.h"
#include "objects/ObjectsMgrDocument.h"
#include "store/TFCoreDataAccessHelper.h"

namespace testsupport {

class NoDisplayOrder : public objects::DisplayOrderSettings {
public:
    QString applicationIdentifier() const override { return QStringLiteral("test"); }
    QVariant value(const QString&, const QString&) const override { return {}; }
    void setValue(const QString&, const QString&, const QVariant&) override {}
    bool flush(const QString&) override { return true; }
    QString currentUserUUID() const override { return {}; }
    bool useAccountNumbers() const override { return false; }
};

class BridgeDocument : public objects::ObjectsMgrDocument {
public:
    explicit BridgeDocument(TFCompanyFileDoc& doc) : m_doc(doc) {}
    store::Context& mainContext() override { return *m_doc.managedObjectContext(); }
    bool isMultiUser() const override { return false; }
    std::shared_ptr<store::TFCoreDataAccessHelper> newUnpublishedConnection() override {
        return store::TFCoreDataAccessHelper::newEditConnectionShouldPublish(false);
    }
    objects::DisplayOrderSettings& displayOrderSettings() override { return m_order; }

private:
    TFCompanyFileDoc& m_doc;
    NoDisplayOrder m_order;
};

} // namespace testsupport
