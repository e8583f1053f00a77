// The save and delete rules of the list entities, as a table of cases with the code each one gives.

#include "RecordStoreFixture.h"

#include "core/base/UserDefaults.h"
#include "records/ListEntities.h"
#include "store/StoreEnvironment.h"
#include "users/UsersMgr.h"

#include <QRegularExpression>

#include <functional>

using namespace recordtest;
using store::ObjectPtr;

namespace {

// Answers true for one default only, the switch that turns validation on, so commits in this suite
// run the entity rules. Any other boolean default reads as false.
class ValidatingEnvironment : public store::StoreEnvironment {
public:
    store::TFCoreDataAccess* documentConnection() override { return nullptr; }
    bool userDefaultBool(const QString& key) override {
        return key == store::kShouldDoCoreDataValidationDefault;
    }
};

const QString kRecNum = QStringLiteral("recNum");

// One row of the table. `setup` gets the connection and puts the starting records in place;
// `change` gets the context and leaves edits pending. The commit that is judged comes after
// `change`, in the test body, so `change` must not commit.
struct RuleCase {
    const char* what;
    std::function<void(store::TFCoreDataAccess&)> setup;
    std::function<void(store::Context&)> change;
    int code; // 0: the save succeeds
};

} // namespace

class EntityRules : public RecordStoreTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    void SetUp() override {
        RecordStoreTest::SetUp();
        ListEntities::RegisterListEntityClasses();
        store::setStoreEnvironment(&env);
        conn = connection(); // objects of the list classes from here on
    }
    void TearDown() override {
        // The environment is registered by address and `env` is a member of this fixture, so the
        // pointer has to be cleared before the fixture is destroyed.
        store::setStoreEnvironment(nullptr);
        RecordStoreTest::TearDown();
    }
    ValidatingEnvironment env;
};

namespace {

// Expects exactly one record written, keyed on recNum. A failed ASSERT returns from this helper
// only; the calling setup carries on, which is why the test body asks HasFatalFailure afterwards.
void write(store::TFCoreDataAccess& c, const QString& entity, const DBRecordInfo& r) {
    ASSERT_EQ(1, DBWriteRecord(c, entity, uint32_t(r.recNum), r, kRecNum)) << entity.toStdString();
}
// The level follows from the parent: parent 0 gives a top-level account at level 0, any other
// parent gives level 1. Deeper trees can't be built with this helper.
Accnt acct(int32_t n, const char* name, const char* number = "", int16_t parent = 0) {
    Accnt a;
    a.recNum = n;
    a.name = QString::fromUtf8(name);
    a.number = QString::fromUtf8(number);
    a.parent = parent;
    a.subLevel = parent ? 1 : 0;
    return a;
}
Item item(int32_t n, const char* name, int16_t type = 1) {
    Item i;
    i.recNum = n;
    i.name = QString::fromUtf8(name);
    i.type = type;
    return i;
}
// In the cases below type 0 is a customer, 1 a vendor and 2 an employee. Several delete rules
// depend on it.
Name person(int32_t n, const char* name, int16_t type, const char* initials = "") {
    Name p(type);
    p.recNum = n;
    p.name = QString::fromUtf8(name);
    p.initials = QString::fromUtf8(initials);
    return p;
}
// Returns null when no record has the number, and the first match otherwise. `del` and the rename
// cases use the result unchecked, so their setup must have written that record.
ObjectPtr one(store::Context& c, const QString& entity, int32_t n) {
    auto found =
        c.fetch(store::FetchRequest(entity, store::Predicate::format(QStringLiteral("recNum == %d"), {n})));
    return found.empty() ? nullptr : found.front();
}
// Leaves a new object pending in the context without saving it. Vehicles keep their name under a
// different property, so the key is chosen by entity.
ObjectPtr add(store::Context& c, const QString& entity, int32_t n, const QString& name) {
    ObjectPtr o = c.insert(entity);
    o->setValue(u"recNum", n);
    o->setValue(entity == cVehiclesTableID ? u"vehicleName" : u"name", name);
    return o;
}
// Builds the change step of a delete case. The entity and number are captured by value because the
// lambda is kept in the table long after this call has returned.
auto del(const QString& entity, int32_t n) {
    return [entity, n](store::Context& c) { c.deleteObject(one(c, entity, n)); };
}
auto nothing = [](store::TFCoreDataAccess&) {};
// The shared starting point: two top-level siblings, 1 "Bank" with number 100 and 2 "Savings" with
// number 200.
auto twoAccounts = [](store::TFCoreDataAccess& c) {
    write(c, cAccountsTableID, acct(1, "Bank", "100"));
    write(c, cAccountsTableID, acct(2, "Savings", "200"));
};

// Codes used by the rows: 2 name taken, 3 initials taken, 4 entry has sub-entries, 5 entry still
// referenced, 7 parent missing, 13 account number taken. Many refusals are paired with a near miss
// that must save, so a rule that is too broad fails as well as one that is too narrow.
const RuleCase kCases[] = {
    // ---- names ----
    {"a sibling's name, any case", twoAccounts,
     [](auto& c) { add(c, cAccountsTableID, 3, QStringLiteral("bank")); }, 2},
    {"the same name under another parent",
     [](auto& c) {
         twoAccounts(c);
         write(c, cAccountsTableID, acct(3, "Fees", "", 1));
     },
     [](auto& c) {
         // Account 3 "Fees" sits under parent 1 and this one goes under parent 2. Names need to be
         // unique among siblings only, so the save succeeds.
         ObjectPtr o = add(c, cAccountsTableID, 4, QStringLiteral("Fees"));
         o->setValue(u"parentMO", QVariant::fromValue(one(c, cAccountsTableID, 2)));
         o->setValue(u"subLevel", 1);
     },
     0},
    {"two new entries of one save with one name", nothing,
     [](auto& c) {
         // Neither entry is stored when the save begins, so the rule has to compare the pending
         // objects with each other and not just with saved records.
         add(c, cAccountsTableID, 5, QStringLiteral("Cash"));
         add(c, cAccountsTableID, 6, QStringLiteral("CASH"));
     },
     2},
    {"a typed star is no wildcard",
     [](auto& c) {
         // Read as a pattern, "East*" would match the stored "East side" and give 2. The expected
         // 0 holds only if the typed name is compared literally.
         write(c, cClassesTableID, [] {
             Proj p;
             p.recNum = 1;
             p.name = QStringLiteral("East side");
             return p;
         }());
     },
     [](auto& c) { add(c, cClassesTableID, 2, QStringLiteral("East*")); }, 0},
    {"a typed question mark is no wildcard",
     [](auto& c) {
         // The same for a single character: as a pattern "a?c" would match "abc".
         write(c, cMemosTableID, [] {
             Memo m;
             m.recNum = 1;
             m.name = QStringLiteral("abc");
             return m;
         }());
     },
     [](auto& c) { add(c, cMemosTableID, 2, QStringLiteral("a?c")); }, 0},
    {"a rename onto a sibling's name", twoAccounts,
     [](auto& c) { one(c, cAccountsTableID, 2)->setValue(u"name", QStringLiteral("BANK")); }, 2},
    {"a rename and a move in one save test only the parent",
     [](auto& c) {
         twoAccounts(c);
         write(c, cAccountsTableID, acct(3, "Fees", "", 1));
         write(c, cAccountsTableID, acct(4, "Other", "", 2));
     },
     [](auto& c) {
         // Account 4 moves from parent 2 to parent 1, where account 3 is already called "Fees".
         // Because the parent changes in the same save, the name is not tested and two siblings
         // end up with one name. Testing both would turn this 0 into 2.
         ObjectPtr o = one(c, cAccountsTableID, 4);
         o->setValue(u"name", QStringLiteral("Fees"));
         o->setValue(u"parentMO", QVariant::fromValue(one(c, cAccountsTableID, 1)));
     },
     0},
    {"a sub-entry whose parent is gone", nothing,
     [](auto& c) { add(c, cAccountsTableID, 7, QStringLiteral("Orphan"))->setValue(u"subLevel", 2); }, 7},
    // ---- account numbers ----
    {"another account's number on insert", twoAccounts,
     [](auto& c) {
         add(c, cAccountsTableID, 3, QStringLiteral("New"))->setValue(u"number", QStringLiteral("100"));
     },
     13},
    {"a number with a star matches only itself", twoAccounts,
     [](auto& c) {
         // As a pattern "1*" would match account 1's number "100" and give 13.
         add(c, cAccountsTableID, 3, QStringLiteral("New"))->setValue(u"number", QStringLiteral("1*"));
     },
     0},
    {"two new accounts of one save with one number", nothing,
     [](auto& c) {
         add(c, cAccountsTableID, 3, QStringLiteral("A"))->setValue(u"number", QStringLiteral("300"));
         add(c, cAccountsTableID, 4, QStringLiteral("B"))->setValue(u"number", QStringLiteral("300"));
     },
     13},
    {"a number taken over by an update", twoAccounts,
     [](auto& c) { one(c, cAccountsTableID, 2)->setValue(u"number", QStringLiteral("100")); }, 0},
    // ---- deleting accounts ----
    {"an account with a sub-account",
     [](auto& c) {
         twoAccounts(c);
         write(c, cAccountsTableID, acct(3, "Fees", "", 1));
     },
     del(cAccountsTableID, 1), 4},
    {"an account a line posts to",
     [](auto& c) {
         twoAccounts(c);
         Target t;
         t.recNum = 9;
         // The line refers to the account by plain record number, and that is enough to block the
         // delete.
         t.siblingAccnt = 1;
         write(c, cTargsTableID, t);
     },
     del(cAccountsTableID, 1), 5},
    {"an account an item uses",
     [](auto& c) {
         twoAccounts(c);
         Item i = item(3, "Widget");
         i.cogsAccnt = 2;
         write(c, cItemsTableID, i);
     },
     del(cAccountsTableID, 2), 5},
    {"an account another one reimburses to",
     [](auto& c) {
         twoAccounts(c);
         Accnt a = acct(3, "Travel");
         // A reference from one account to another that is not a parent link, so the code is 5 and
         // not the 4 of a sub-account.
         a.reimbAccnt = 1;
         write(c, cAccountsTableID, a);
     },
     del(cAccountsTableID, 1), 5},
    {"an account named by a download",
     [](auto& c) {
         Accnt a = acct(1, "Bank");
         // Downloads are tied to an account by bank number and type, not by recNum. "CHECKING" and
         // "checking" must match, so case is ignored for the type, and the star in "55*" must
         // match itself.
         a.fiAccountNumber = QStringLiteral("55*");
         a.fiAccountType = QStringLiteral("CHECKING");
         write(c, cAccountsTableID, a);
         OLBTransaction t;
         t.fiAccountNumber = QStringLiteral("55*");
         t.fiAccountType = QStringLiteral("checking");
         // The false predicate matches no stored row, so the transaction is written as a new one.
         ASSERT_EQ(1, DBWriteRecord(c, cOlbTransactionsTableID, t, store::Predicate::falsePredicate()));
     },
     del(cAccountsTableID, 1), 5},
    {"a download for another account number",
     [](auto& c) {
         Accnt a = acct(1, "Bank");
         // The counterpart of the case above: as a pattern "55*" would match "559" and block the
         // delete. Compared literally they differ, so the account can go.
         a.fiAccountNumber = QStringLiteral("55*");
         write(c, cAccountsTableID, a);
         OLBTransaction t;
         t.fiAccountNumber = QStringLiteral("559");
         ASSERT_EQ(1, DBWriteRecord(c, cOlbTransactionsTableID, t, store::Predicate::falsePredicate()));
     },
     del(cAccountsTableID, 1), 0},
    {"an account a payroll item uses",
     [](auto& c) {
         twoAccounts(c);
         PayItemType p;
         p.recNum = 1;
         p.name = QStringLiteral("Wage");
         p.liabilityAccount = 2;
         write(c, cPayItemsTableID, p);
     },
     del(cAccountsTableID, 2), 5},
    {"an unused account", twoAccounts, del(cAccountsTableID, 2), 0},
    // ---- items ----
    {"an item in a group's twentieth slot",
     [](auto& c) {
         write(c, cItemsTableID, item(1, "Part"));
         Item g = item(2, "Kit", 7);
         // Slots count from zero, so index 19 is the twentieth. A search that stops earlier would
         // let the part be deleted while the kit still holds it.
         g.subItems[19] = 1;
         write(c, cItemsTableID, g);
     },
     del(cItemsTableID, 1), 5},
    {"a sales-tax item a customer names",
     [](auto& c) {
         // A customer's taxItem counts as a use only when the item is a sales-tax item, type 10.
         // The next case keeps the same number but makes the item type 1, and the delete succeeds.
         write(c, cItemsTableID, item(1, "State tax", 10));
         Name n = person(1, "Ada", 0);
         n.taxItem = 1;
         write(c, cNamesTableID, n);
     },
     del(cItemsTableID, 1), 5},
    {"another item a customer's tax item number names",
     [](auto& c) {
         write(c, cItemsTableID, item(1, "Labour", 1));
         Name n = person(1, "Ada", 0);
         n.taxItem = 1;
         write(c, cNamesTableID, n);
     },
     del(cItemsTableID, 1), 0},
    // ---- names ----
    {"a vendor that is a tax agency",
     [](auto& c) {
         // An item's taxAgency protects a name only if that name is a vendor. With type 0 and the
         // same number 4, as in the next case, the delete succeeds.
         write(c, cNamesTableID, person(4, "Revenue", 1));
         Item i = item(1, "State tax", 10);
         i.taxAgency = 4;
         write(c, cItemsTableID, i);
     },
     del(cNamesTableID, 4), 5},
    {"a customer with the tax agency's number",
     [](auto& c) {
         write(c, cNamesTableID, person(4, "Ada", 0));
         Item i = item(1, "State tax", 10);
         i.taxAgency = 4;
         write(c, cItemsTableID, i);
     },
     del(cNamesTableID, 4), 0},
    {"an employee's initials", [](auto& c) { write(c, cNamesTableID, person(1, "Ann Lee", 2, "AL")); },
     [](auto& c) {
         // The names differ, so the name rule passes and the initials decide. "al" collides with
         // "AL" because case is ignored.
         ObjectPtr o = add(c, cNamesTableID, 2, QStringLiteral("Al Li"));
         o->setValue(u"type", 2);
         o->setValue(u"initials", QStringLiteral("al"));
     },
     3},
    // ---- other lists ----
    {"a customer type with a sub-type",
     [](auto& c) {
         NType t;
         t.recNum = 1;
         t.name = QStringLiteral("Retail");
         write(c, cCustomerTypesTableID, t);
         NType s = t;
         s.recNum = 2;
         s.name = QStringLiteral("Online");
         s.parent = 1;
         s.subLevel = 1;
         write(c, cCustomerTypesTableID, s);
     },
     del(cCustomerTypesTableID, 1), 4},
    {"a vendor type a vendor uses",
     [](auto& c) {
         NType t;
         t.recNum = 1;
         t.name = QStringLiteral("Supplies");
         write(c, cVendorTypesTableID, t);
         Name v = person(3, "Paper Co", 1);
         v.nameType = 1;
         write(c, cNamesTableID, v);
     },
     del(cVendorTypesTableID, 1), 5},
    {"a class an employee uses",
     [](auto& c) {
         Proj p;
         p.recNum = 4;
         p.name = QStringLiteral("West");
         write(c, cClassesTableID, p);
         // The employee is inserted as an object and not through `write`, so setup commits it
         // here. Otherwise the insert would still be pending when the class is deleted, and both
         // would fall into the judged save.
         ObjectPtr e = c.managedObjectContext()->insert(cEmployeesTableID);
         e->setValue(u"recNum", 1);
         e->setValue(u"clas", 4);
         ASSERT_FALSE(CommitPendingChanges(c).isSet());
     },
     del(cClassesTableID, 4), 5},
    {"terms a customer uses",
     [](auto& c) {
         Term t;
         t.recNum = 2;
         t.name = QStringLiteral("Net 30");
         write(c, cPaymentTermsTableID, t);
         Name n = person(1, "Ada", 0);
         n.terms = 2;
         write(c, cNamesTableID, n);
     },
     del(cPaymentTermsTableID, 2), 5},
    {"a vehicle's name, case counting",
     [](auto& c) {
         // Vehicle names are compared with case, unlike account names: "Van" against "Van" gives
         // 2, while "van" in the next case saves.
         Vehicle v;
         v.recNum = 1;
         v.vehicleName = QStringLiteral("Van");
         write(c, cVehiclesTableID, v);
     },
     [](auto& c) { add(c, cVehiclesTableID, 2, QStringLiteral("Van")); }, 2},
    {"a vehicle's name in other case",
     [](auto& c) {
         Vehicle v;
         v.recNum = 1;
         v.vehicleName = QStringLiteral("Van");
         write(c, cVehiclesTableID, v);
     },
     [](auto& c) { add(c, cVehiclesTableID, 2, QStringLiteral("van")); }, 0},
};

} // namespace

TEST_P(EntityRules, SaveGivesTheCaseCode) {
    const RuleCase& rc = GetParam();
    rc.setup(*conn);
    // Stops here if a write in setup failed; otherwise the case would be judged against incomplete
    // records.
    ASSERT_FALSE(HasFatalFailure());
    rc.change(ctx());
    const store::Error e = CommitPendingChanges(*conn);
    if (rc.code == 0) {
        EXPECT_FALSE(e.isSet()) << e.description().toStdString();
    } else if (e.code == store::codes::ValidationMultiple) {
        // Both entries of the save refused: each detail carries the rule's code.
        const QVariantList details = e.userInfo.value(store::kDetailedErrorsKey).toList();
        // With an empty list the loop below would check nothing and the case would pass.
        ASSERT_FALSE(details.isEmpty());
        for (const QVariant& d : details) {
            EXPECT_EQ(d.value<store::Error>().domain, store::kMultiUserErrorDomain);
            EXPECT_EQ(d.value<store::Error>().code, rc.code);
        }
    } else {
        EXPECT_EQ(e.domain, store::kMultiUserErrorDomain);
        EXPECT_EQ(e.code, rc.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EntityRules, ::testing::ValuesIn(kCases), [](const auto& info) {
    // Test names may hold only letters, digits and underscores, so "a sibling's name, any case"
    // becomes "a_sibling_s_name__any_case". Descriptions must still differ after this replacement,
    // since names within the suite have to be unique.
    QString n = QString::fromUtf8(info.param.what);
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return n.toStdString();
});

// Opens its connection after registering the list classes, as EntityRules does, but installs no
// store environment.
class EntityDisplay : public RecordStoreTest {
protected:
    void SetUp() override {
        RecordStoreTest::SetUp();
        ListEntities::RegisterListEntityClasses();
        conn = connection();
    }
};

TEST_F(EntityDisplay, FullNamesBalancesAndIdentifiers) {
    Accnt income = acct(1, "Income", "4000");
    income.type = 10;
    income.endingBal = RecordAmounts::make(BalCreate(kBalNegative, 100, 0));
    Accnt sales = acct(2, "Sales", "4100", 1);
    sales.type = 10;
    sales.endingBal = RecordAmounts::make(BalCreate(kBalNegative, 50, 0));
    Accnt loan = acct(3, "Loan", "2000");
    loan.type = 7;
    loan.endingBal = RecordAmounts::make(BalCreate(kBalNegative, 30, 0));
    for (const Accnt& a : {income, sales, loan})
        write(*conn, cAccountsTableID, a);
    // These pointers keep the objects alive. The raw pointers taken from them below are used until
    // late in the test, so the array must stay in scope.
    const ObjectPtr held[] = {one(ctx(), cAccountsTableID, 1), one(ctx(), cAccountsTableID, 2),
                              one(ctx(), cAccountsTableID, 3)};
    auto* top = dynamic_cast<ListEntities::AccntMO*>(held[0].get());
    auto* sub = dynamic_cast<ListEntities::AccntMO*>(held[1].get());
    auto* liability = dynamic_cast<ListEntities::AccntMO*>(held[2].get());
    // A cast gives null both when the record was not found and when the object is not of the
    // registered class, so this one check covers both.
    ASSERT_TRUE(top && sub && liability);
    EXPECT_EQ(sub->pathName(), QStringLiteral("Income:Sales"));
    EXPECT_EQ(sub->pathNameWithAccountNumbers(true), QStringLiteral("4000 \u2014 Income:4100 \u2014 Sales"));
    EXPECT_EQ(top->descendants().size(), 1u);
    // The node balance adds the sub-accounts: -100.00 for Income and -50.00 for Sales make
    // -150.00, written as -15000 with two decimal places.
    EXPECT_EQ(top->endingNodeBal(), store::Decimal(-15000, 2));
    EXPECT_EQ(top->displayableEndingNodeBalance(), store::Decimal(-150, 0)); // type 10: as stored
    // For type 7 the sign is turned for display, so the stored -30 shows as 30.
    EXPECT_EQ(liability->displayableEndingNodeBalance(), store::Decimal(30, 0));

    write(*conn, cNamesTableID, [] {
        Name n = person(5, "Lee", 2, "L");
        n.last = QStringLiteral("Lee");
        return n;
    }());
    const ObjectPtr nameObject = one(ctx(), cNamesTableID, 5);
    auto* name = dynamic_cast<ListEntities::NameMO*>(nameObject.get());
    ASSERT_TRUE(name);
    // Only the last name is set. The separating space is kept even when the first name is empty.
    EXPECT_EQ(name->fullName(), QStringLiteral(" Lee"));
    const QString id = name->masID();
    EXPECT_FALSE(id.isEmpty());
    // The identifier must not change between calls, and after the commit a second connection has
    // to read the same value from the store.
    EXPECT_EQ(name->masID(), id);
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
    auto fresh = connection();
    EXPECT_EQ(one(*fresh->managedObjectContext(), cNamesTableID, 5)->value(u"masID").toString(), id);

    // One-line display is the current user's own choice.
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    auto ada = std::make_shared<TFUserMO>();
    ada->userUUID = QStringLiteral("A-1");
    // The current user is process-wide state, so it is put back below. Only EXPECT checks stand in
    // between, so a failed check can't skip the restore.
    auto saved = UsersMgr::sharedInstance().currentUser();
    UsersMgr::sharedInstance().setCurrentUser(ada);
    EXPECT_FALSE(sub->isOneLine());
    sub->setIsOneLine(true);
    EXPECT_TRUE(sub->isOneLine());
    EXPECT_FALSE(top->isOneLine());
    UsersMgr::sharedInstance().setCurrentUser(nullptr);
    // With no current user the choice saved for the first user does not apply, and the value falls
    // back to false.
    EXPECT_FALSE(sub->isOneLine());
    UsersMgr::sharedInstance().setCurrentUser(saved);

    write(*conn, cItemsTableID, item(32001, "group", 3));
    const ObjectPtr groupObject = one(ctx(), cItemsTableID, 32001);
    auto* group = dynamic_cast<ListEntities::ItemMO*>(groupObject.get());
    ASSERT_TRUE(group);
    // The record was written with type 3, so `type()` does not simply return the stored field.
    EXPECT_EQ(group->type(), 12);
}
