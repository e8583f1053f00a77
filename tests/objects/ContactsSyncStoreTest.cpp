// The program's synchronisation host on a real company file: anchors and old settings as company
// settings on the manager's own connection, names stored without being published.

#include "../support/BridgeDocument.h"
#include "../transactions/TxnFixture.h"

#include "objects/ContactsSync.h"
#include "objects/ObjectsMgr.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

using namespace objects;
using namespace txntest;

namespace {

// Runs a manager on a bridge over the test company's document, with callbacks that do nothing.
class ContactsSyncStoreTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        document = std::make_unique<testsupport::BridgeDocument>(*doc);
        mgr = std::make_unique<ObjectsMgr>(
            *document, [](const QString&, const EdListItemPtr&, const QString&) {}, [](bool) {});
    }
    // The manager holds a reference to the bridge document, so it has to go first.
    void TearDown() override {
        mgr.reset();
        document.reset();
        CompanyTest::TearDown();
    }
    QString storedSetting(const QString& key) {
        // Reads on a connection of its own, so that a value counts once it is in the file and not
        // while another connection merely holds it.
        auto c = freshConnection();
        return DBReadString(*c, cCompanySettingsTableID, key);
    }

    std::unique_ptr<testsupport::BridgeDocument> document;
    std::unique_ptr<ObjectsMgr> mgr;
};

} // namespace

TEST_F(ContactsSyncStoreTest, AnchorsAndOldSettingsAreCompanySettings) {
    ContactsSyncClient& sync = *mgr->contactsSync();
    const QString contact = ContactsSyncClient::kContactEntity;
    EXPECT_TRUE(sync.lastAnchorForEntityName(contact).isNull());
    const QString next = sync.nextAnchorForEntityName(contact);
    // An anchor is 36 characters long, the length of a UUID written without braces. It is stored
    // under the entity's name as soon as it is made, and from then on it is the last anchor.
    EXPECT_EQ(next.size(), 36);
    EXPECT_EQ(storedSetting(contact), next);
    EXPECT_EQ(sync.lastAnchorForEntityName(contact), next);

    auto c = freshConnection();
    ASSERT_EQ(DBWriteString(*c, cCompanySettingsTableID, "cContactSyncUniqueID", "old.client"), 1);
    sync.cleanUpOldSyncSettings();
    EXPECT_EQ(storedSetting("cContactSyncUniqueID"), "");
}

TEST_F(ContactsSyncStoreTest, ANameIsStoredWithItsSyncFields) {
    store::Context& main = *doc->managedObjectContext();
    store::ObjectPtr stored = main.insert(QStringLiteral("names"));
    stored->setValue(u"recNum", 7);
    stored->setValue(u"name", QStringLiteral("Acme"));
    // The row is saved without sync fields. They exist just in the entry's record below, so
    // finding them afterwards shows that writeName stored them.
    ASSERT_TRUE(main.save());
    auto entry = std::make_shared<EdListItem>(
        ProxyClass::Vendor, 7, stored->objectId(),
        EdListItemRecord{0, {{"name", "Acme"}, {"shouldSync", true}, {"nameUUID", "N-1"}}});
    ASSERT_TRUE(mgr->contactsSync()->writeName(entry, false));

    // A new context on the same store reads the stored values and not the objects the main context
    // already holds.
    store::Context fresh(doc->store());
    store::ObjectPtr read = fresh.existingObject(stored->objectId());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value(u"nameUUID").toString(), "N-1");
    EXPECT_TRUE(read->value(u"shouldSync").toBool());
    EXPECT_EQ(read->value(u"name").toString(), "Acme");
}
