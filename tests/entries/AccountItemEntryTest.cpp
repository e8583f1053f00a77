// The account and item entries over an in-memory company: makers, names with and without account
// numbers, type names, balances summed over sub-accounts, prices, quantities and the posting account.

#include "AccountFixture.h"

#include "core/values/AmountText.h"
#include "entries/TFItem.h"

namespace {

using namespace entrytest;
using entries::TFItem;

// Reads seeded accounts and items through TFAccount and TFItem handles and compares names, amounts
// and relations with fixed expectations. OpenWith comes first in each test: it seeds the lists,
// whose record numbers count from 1 in the order given, and loads an entry per account into the
// manager. Account handles share those manager entries, while item handles are made from a record
// number when needed. A change made through a handle goes to the entry's own copy and not to the
// list element.
TEST_F(EntryCompany, ItemMakersTakeTheEmptyIdAndRecordNumbers) {
    OpenWith({{kAccntIncome, "4000", "Sales"}},
             {ItemOf(0, "Consulting"), ItemOf(1, "Widget"), ItemOf(0, "Design"), ItemOf(0, "Travel"),
              ItemOf(3, "Paper")});

    const TFItem empty = TFItem::initWithItemID(entries::kTFItemEmptyID);
    EXPECT_EQ(empty.itemID(), 0);
    EXPECT_EQ(empty.itemPtr(), nullptr);
    EXPECT_EQ(empty.name(), QString(""));
    EXPECT_EQ(empty.getItemDescription(), QString(""));
    EXPECT_EQ(empty.itemType(), 0);
    EXPECT_FALSE(empty.qntyOnHand());

    const TFItem fifth = TFItem::tfItemWithID(5);
    EXPECT_EQ(fifth.itemID(), 5);
    ASSERT_NE(fifth.itemPtr(), nullptr);
    EXPECT_EQ(fifth.name(), QStringLiteral("Paper"));
    EXPECT_EQ(fifth.itemTypeName(), QStringLiteral("Non-inventory Part"));
    // The entry reads its own copy: the list's element is not the one it holds.
    EXPECT_NE(static_cast<const EdListItemHdrType*>(fifth.itemPtr()), gpItemList()->GetElement(5));

    const TFItem none = TFItem::tfItemWithNoData();
    EXPECT_EQ(none.itemPtr(), nullptr);
    TFItem copy = none;
    // Setting a name on a handle without data has no effect and must not fail; the name still
    // reads as empty.
    copy.setName(QStringLiteral("ignored"));
    EXPECT_EQ(copy.name(), QString(""));
}

TEST_F(EntryCompany, ItemPricesAndQuantities) {
    Item part = ItemOf(1, "Widget", "7.50");
    part.qtyOnHand = NSString2Qnty(QStringLiteral("12.5"), false);
    part.reorderPoint = NSString2Qnty(QStringLiteral("0"), false);
    Item emptyReorder = ItemOf(1, "Gadget");
    // An empty quantity is distinct from a zero one: it reads back as -1 below, while the reorder
    // point 0 of the first part reads as 0.
    emptyReorder.reorderPoint = QuantityType();
    Item reorder = ItemOf(1, "Gizmo");
    reorder.reorderPoint = NSString2Qnty(QStringLiteral("4"), false);
    OpenWith({{kAccntIncome, "4000", "Sales"}},
             {ItemOf(0, "Consulting", "7.5%"), part, emptyReorder, reorder, ItemOf(12, "Odd")});

    const TFItem percent = TFItem::initWithItemID(1);
    const TFItem dollars = TFItem::initWithItemID(2);
    EXPECT_TRUE(percent.salesPrice()->isPercent());
    // The price text 7.5% and the amount 7.50 both compare as 7.5, so the percent sign plays no
    // part in the comparable number.
    EXPECT_DOUBLE_EQ(percent.comparableSalesPriceAsNumber(), 7.5);
    EXPECT_DOUBLE_EQ(dollars.comparableSalesPriceAsNumber(), 7.5);
    EXPECT_EQ(dollars.displayableSalesPrice(),
              Money2NSString(dollars.salesPrice()->bal(), kAmtMinTwoDecimals));

    struct Row {
        const char* what;
        qint16 item;
        // No value means that the item has no such quantity, which differs from 0: the parts
        // seeded without a quantity on hand read 0, while the service reads nothing.
        std::optional<DecimalNumber> onHand, reorderPoint;
    };
    const Row rows[] = {
        {"a service has neither", 1, std::nullopt, std::nullopt},
        {"an inventory part with a quantity and a zero reorder point", 2, Dec("12.5"), Dec("0")},
        {"an empty reorder point reads -1", 3, Dec("0"), Dec("-1")},
        {"a reorder point", 4, Dec("0"), Dec("4")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TFItem item = TFItem::initWithItemID(r.item);
        EXPECT_EQ(item.qntyOnHand(), r.onHand);
        EXPECT_EQ(item.inventoryReorderPoint(), r.reorderPoint);
    }
    // Item type 12 has no name here, and the answer is a null string, which is stricter than an
    // empty one.
    EXPECT_TRUE(TFItem::initWithItemID(5).itemTypeName().isNull());
}

TEST_F(EntryCompany, PostingAccountFollowsItsRecordNumber) {
    std::vector<Acct> chart;
    // Account 14 is the one of another type, so the type name in the description shows whether 12
    // or 14 was followed.
    for (int n = 1; n <= 14; ++n)
        chart.push_back({int16_t(n == 14 ? kAccntOtherIncome : kAccntIncome), QString::number(4000 + n),
                         QStringLiteral("Income %1").arg(n)});
    OpenWith(chart, {ItemOf(0, "Consulting", "10.00", 12)});

    TFItem item = TFItem::initWithItemID(1);
    const TFAccount first = item.postAccount();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.itemID(), 12);
    // The handle must hold the manager's own entry, not a second one for the same record.
    EXPECT_EQ(first.entry(), mgr.lookupObjectOfClass(ProxyClass::TFAccount, 12));
    EXPECT_EQ(item.postAccount().entry(), first.entry());
    // The description gives the account's type, Income, and not its name, which is Income 12.
    EXPECT_EQ(item.description(), QStringLiteral("itemType = Service, postAccount = Income"));

    // The number is changed in the record itself, without a setter, after account 12 has been
    // asked for. postAccount must go by the present number on the next call, or it would still
    // answer 12.
    dynamic_cast<Item*>(item.entry()->getEdListItemPtr())->postAccnt = 14;
    EXPECT_EQ(item.postAccount().itemID(), 14);
    EXPECT_EQ(item.valueForKey(QStringLiteral("postAccount")).value<objects::EdListItemPtr>(),
              mgr.lookupObjectOfClass(ProxyClass::TFAccount, 14));
    EXPECT_EQ(item.description(), QStringLiteral("itemType = Service, postAccount = Other Income"));

    // The kept account stays readable after the manager lets its entry go.
    const TFAccount kept = item.postAccount();
    mgr.removeObject(kept.entry(), QStringLiteral("local"));
    EXPECT_EQ(kept.name(), QStringLiteral("Income 14"));
    // Through this dependency observers of postAccount can hear about a change of postAccountID.
    EXPECT_TRUE(TFItem::keyPathsForValuesAffectingValueForKey(QStringLiteral("postAccount"))
                    .contains(QStringLiteral("postAccountID")));
}

TEST_F(EntryCompany, NumbersAndPaths) {
    // The fourth value is the parent's record number and the fifth the level: Checking lies under
    // 1 and Petty under 2.
    OpenWith({{kAccntBank, "100", "Assets"},
              {kAccntBank, "1000", "Checking", 1, 1},
              {kAccntBank, "", "Petty", 2, 2},
              {kAccntBank, "", "Loose"}});

    struct Row {
        const char* what;
        bool useNumbers;
        qint16 account;
        const char* numberAndName;
        // The path joins the numberAndName of each level with colons, from the top down, so an
        // account without a number adds just its name after its numbered parents.
        const char* path;
    };
    const Row rows[] = {
        {"numbers in use", true, 2, "1000 \u2014 Checking", "100 \u2014 Assets:1000 \u2014 Checking"},
        {"an empty number shows the name", true, 3, "Petty", "100 \u2014 Assets:1000 \u2014 Checking:Petty"},
        {"numbers off", false, 2, "Checking", "Assets:Checking"},
        {"numbers off, three levels", false, 3, "Petty", "Assets:Checking:Petty"},
        {"a top account", true, 4, "Loose", "Loose"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The settings are not part of an account but shared, so each row sets them before it
        // reads a name.
        EdListSetAccountSettings({r.useNumbers, false});
        const TFAccount a = account(r.account);
        EXPECT_EQ(a.numberAndName(), QString::fromUtf8(r.numberAndName));
        EXPECT_EQ(a.pathNumberAndName(), QString::fromUtf8(r.path));
        EXPECT_EQ(a.valueForKey(QStringLiteral("pathNumberAndName")).toString(), QString::fromUtf8(r.path));
    }
}

TEST_F(EntryCompany, HandlesOfTheManagersEntries) {
    OpenWith({{kAccntBank, "1000", "Checking"}});
    const objects::EdListItemPtr kept = mgr.lookupObjectOfClass(ProxyClass::TFAccount, 1);
    EXPECT_EQ(TFAccount::forEntry(*kept).entry(), kept);
    // Same class and same record number, but a separate object: forEntry goes by identity and
    // gives a null handle for it.
    const auto other = EdListItem::initWithEdListWithItemID(ProxyClass::TFAccount, Accounts(), 1);
    EXPECT_TRUE(TFAccount::forEntry(*other).isNull()) << "not the manager's";
    const auto customer = EdListItem::initWithAnItemID(ProxyClass::Customer, 1);
    EXPECT_TRUE(TFAccount::forEntry(*customer).isNull());
    EXPECT_TRUE(TFAccount::withItemID(2).isNull());
    EXPECT_EQ(TFAccount::init().itemID(), 0);
    EXPECT_EQ(TFAccount::init().accountItemPtr(), nullptr);
}

TEST_F(EntryCompany, TypeNamesAndOnlineState) {
    OpenWith({{kAccntFixedAsset, "", "Truck", 0, 0, "0.00", 1},
              {kAccntBank, "", "Checking", 0, 0, "0.00", 2},
              {kAccntBank, "", "Savings", 0, 0, "0.00", 3},
              {kAccntNonPosting, "", "Orders"}});
    EXPECT_EQ(account(1).accountTypeName(), QStringLiteral("Fixed Asset"));
    EXPECT_EQ(account(4).accountTypeName(), QStringLiteral("Non-Posting"));
    EXPECT_EQ(TFAccount::accountTypeNameOf(16), QStringLiteral("Unknown"));
    // Download methods 1 and 2 count as online, 3 and the default 0 do not. Being a bank account
    // is not required: the fixed asset is online as well.
    EXPECT_TRUE(account(1).online());
    EXPECT_TRUE(account(2).online());
    EXPECT_FALSE(account(3).online());
    EXPECT_FALSE(account(4).online());
}

TEST_F(EntryCompany, NodeBalancesAndWhatIsShown) {
    OpenWith({{kAccntOtherCurrentLiab, "", "Payroll Liabilities", 0, 0, "100.00"},
              {kAccntOtherCurrentLiab, "", "Federal", 1, 1, "50.00"},
              {kAccntOtherCurrentLiab, "", "State", 1, 1, "25.00"},
              {kAccntExpense, "", "Rent", 0, 0, "300.00"},
              {kAccntBank, "", "Checking", 0, 0, "-12.34"},
              {kAccntEquity, "", "Retained Earnings", 0, 0, "80.00", 0, kAccntSpecialRetainedEarnings}});

    struct Row {
        const char* what;
        qint16 account;
        // node is the account's own balance plus those of its sub-accounts, 100 + 50 + 25 = 175 in
        // the first row. shown has the sign turned for a liability, and is not a number where no
        // balance is displayed.
        DecimalNumber node, shown;
    };
    const Row rows[] = {
        {"a liability with two sub-accounts", 1, Dec("175"), Dec("-175")},
        {"a sub-account alone", 2, Dec("50"), Dec("-50")},
        {"an expense shows nothing", 4, Dec("300"), DecimalNumber::NotANumber()},
        {"a bank account keeps its sign", 5, Dec("-12.34"), Dec("-12.34")},
        {"retained earnings show nothing", 6, Dec("80"), DecimalNumber::NotANumber()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TFAccount a = account(r.account);
        EXPECT_EQ(a.endingNodeBalance(), r.node) << a.endingNodeBalance().ToString().toStdString();
        // Two rows compare NotANumber with itself, so this needs a DecimalNumber equality that
        // holds for that value, unlike the one of double.
        EXPECT_EQ(a.displayableEndingNodeBalance(), r.shown)
            << a.displayableEndingNodeBalance().ToString().toStdString();
    }
    EXPECT_TRUE(TFAccount::keyPathsForValuesAffectingValueForKey(QStringLiteral("endingNodeBalance"))
                    .contains(QStringLiteral("descendants")));
}

TEST_F(EntryCompany, SettersAndActivityTellObservers) {
    OpenWith({{kAccntBank, "1000", "Checking"}});
    TFAccount a = account(1);
    QStringList told;
    auto watch = a.entry()->observe(
        QString(), [&](objects::Observable&, const QString& key, objects::ChangePhase phase) {
            // Records a change once, after it is made; other phases are ignored.
            if (phase == objects::ChangePhase::Did)
                told << key;
        });
    a.setName(QStringLiteral("Operating"));
    a.setNumber(QStringLiteral("1001"));
    a.setIsActive(false);
    EXPECT_EQ(a.name(), QStringLiteral("Operating"));
    EXPECT_EQ(a.number(), QStringLiteral("1001"));
    EXPECT_FALSE(a.getIsActive());
    // Three setters give four messages: setting the activity reports name as well, after isActive.
    EXPECT_EQ(told, (QStringList{"name", "number", "isActive", "name"}));
    // The list keeps its element until the entry is saved.
    EXPECT_EQ(gpAccntList()->Account(1)->name, QStringLiteral("Checking"));
}

} // namespace
