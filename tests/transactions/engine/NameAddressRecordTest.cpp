/*
 * Records invoices through RecordTrans and checks what becomes of the addresses typed on them:
 * they land in the name's row, cut and split into parts, and the kept form comes back to the
 * invoice's header. The fixture makes services current that pass storeNameAddresses on to
 * CompanyListServices, and an ObjectsMgr that holds an entry for customer 1 but none for name 2.
 * Stored values are read over a new connection, so uncommitted changes do not show. One test lets
 * the file refuse the name's update and expects nothing at all to be stored.
 */
#include "../RecordingFixture.h"

#include "objects/EdListItem.h"
#include "objects/ObjectsMgr.h"
#include "objects/TFName.h"
#include "records/RecordEntity.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransRecord.h"

using namespace txntest;

namespace {

// Recording's neighbours as the program has them for names' addresses: through the names' entries.
class EntryAddressServices : public RecordingServices {
public:
    bool storeNameAddresses(store::TFCoreDataAccess& connection, int16_t name, std::array<QString, 5>& billTo,
                            std::array<QString, 5>& shipTo) override {
        return CompanyListServices().storeNameAddresses(connection, name, billTo, shipTo);
    }
};

class NameAddressRecordTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        objects::ObjectsRegisterNameAddressHook();
        // Taken after the base SetUp, so that whatever it put into rec is also what these services
        // answer with.
        entries.specialAccounts = rec.specialAccounts;
        entries.addresses = rec.addresses;
        SetTransServices(&entries);
        // The manager holds the customer's entry as it was at open.
        mgr.noSyncAddObject(objects::EdListItem::initWithEdListWithItemID(objects::ProxyClass::Customer,
                                                                          EdListTypeToList(kNamesListID), 1),
                            QStringLiteral("local"));
    }
    void TearDown() override {
        // The store is set outside the fixture object and would outlive it, so it is emptied
        // before the base fixture closes down.
        SetNameAddressStore({});
        RecordingTest::TearDown();
    }
    store::ObjectPtr storedName(int recNum) {
        // The connection is kept in a member because the returned object lives in its context. The
        // next call replaces the connection, so finish with one object before asking for another.
        fresh = freshConnection();
        return store::TFCoreDataAccessHelper::moForTableID(cNamesTableID, recNum,
                                                           *fresh->managedObjectContext());
    }
    std::unique_ptr<TEditType> invoice(int16_t name, const std::array<QString, 5>& billTo,
                                       const std::array<QString, 5>& shipTo) {
        auto e = buffer(4, {{2, 4000, name}, {3, -4000, name}});
        e->newT->addr = billTo;
        e->newT->shipTo = shipTo;
        // Marked as changed and already kept, so that recording has no question to ask.
        e->nameInfo[3] = {true, true};
        return e;
    }

    EntryAddressServices entries;
    objects::ObjectsMgr mgr{[](const QString&, const objects::EdListItemPtr&, const QString&) {}};
    // Declared after mgr and therefore destroyed before it, so the current manager does not
    // dangle.
    objects::ScopedCurrentObjectsMgr current{&mgr};
    std::shared_ptr<store::TFCoreDataAccessHelper> fresh;
};

} // namespace

TEST_F(NameAddressRecordTest, AnInvoicesAddressesAreStoredWithTheNameAndReadBackInItsForm) {
    // A first invoice moves the customer's balance; the entry the manager holds still has the old one.
    ASSERT_GT(RecordTrans(*edit, *invoice(1, {}, {}), false), 0);

    // 46 characters of one byte each; the first 41 end with "West".
    const QString longStreet = QStringLiteral("1234 Very Long Street Name Boulevard West Side");
    auto e = invoice(1, {"N1", longStreet, "Springfield, IL 62704", "(555) 123-4567", ""},
                     {"N1", "Dock 4", "Austin, TX 78701", "", ""});
    ASSERT_GT(RecordTrans(*edit, *e, false), 0);
    // The header holds the lines as the name keeps them: at most 41 bytes a line.
    EXPECT_EQ(e->newT->addr[1], longStreet.left(41));
    EXPECT_EQ(e->newT->shipTo[1], QStringLiteral("Dock 4"));

    store::ObjectPtr n = storedName(1);
    ASSERT_TRUE(n);
    // The last digit of a split key is the address: 0 for bill-to, 1 for ship-to. "Springfield, IL
    // 62704" gives city0, region0 and postalCode0.
    const struct {
        const char* key;
        QString value;
    } expected[] = {
        {"addr1", longStreet.left(41)},
        {"street10", longStreet.left(41)}, // the name line is left out of the streets
        {"city0", "Springfield"},
        {"region0", "IL"},
        {"postalCode0", "62704"},
        {"shipTo1", "Dock 4"},
        {"street11", "Dock 4"},
        {"city1", "Austin"},
        {"region1", "TX"},
        {"postalCode1", "78701"},
    };
    for (const auto& x : expected)
        EXPECT_EQ(n->value(QString::fromLatin1(x.key)).toString(), x.value) << x.key;
    // Both invoices count in the balance: the addresses were stored over the connection's own record.
    EXPECT_EQ(storedBalance(cNamesTableID, 1), Money(8000));

    // A name without an entry keeps the lines as typed.
    auto other = invoice(2, {"N2", "  7 Pine Rd", "", "", ""}, {});
    ASSERT_GT(RecordTrans(*edit, *other, false), 0);
    EXPECT_EQ(other->newT->addr[1], QStringLiteral("  7 Pine Rd"));
    EXPECT_EQ(storedName(2)->value(u"city0").toString(), QString());
}

TEST_F(NameAddressRecordTest, ANameThatCannotBeWrittenStoresNothing) {
    store::Error error;
    // The trigger aborts every update of a names row, and that row takes both the address and the
    // balance.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE UPDATE ON ZNAMES "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error))
        << error.description().toStdString();
    const int64_t headers = count(QStringLiteral("masters"));
    const int64_t lines = count(QStringLiteral("targs"));
    auto e = invoice(1, {"N1", "100 Main St", "Springfield, IL 62704", "", ""}, {});
    EXPECT_EQ(RecordTrans(*edit, *e, false), -1);
    EXPECT_EQ(count(QStringLiteral("masters")), headers);
    EXPECT_EQ(count(QStringLiteral("targs")), lines);
    EXPECT_EQ(storedName(1)->value(u"city0").toString(), QString());
    EXPECT_EQ(storedBalance(cNamesTableID, 1), BalType());
    EXPECT_EQ(nameBal(1), BalType());

    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    // The same buffer is recorded again, so the failure must have left it usable.
    ASSERT_GT(RecordTrans(*edit, *e, false), 0);
    EXPECT_EQ(storedName(1)->value(u"city0").toString(), QStringLiteral("Springfield"));
}
