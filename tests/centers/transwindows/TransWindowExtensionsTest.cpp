// What the transaction windows derive from the store: the overdue days of a line as of today, a purchase
// order's days late, the amounts and names a row shows, its search text, a name's recent transactions
// and unbilled amount; the list of a kind's saved transactions and the template menu's order.

#include "../../transactions/TxnFixture.h"

#include "centers/transwindows/TransListSource.h"
#include "centers/transwindows/TransWindowExtensions.h"
#include "core/base/DateType.h"
#include "core/values/DateExt.h"
#include "store/StoreValues.h"

#include <QDateTime>

namespace {

using namespace centers;

// Takes the amount as text, so 0.10 reaches the Decimal exactly and is not rounded through a
// double.
store::Decimal dec(const char* text) {
    return store::Decimal::fromString(QString::fromLatin1(text));
}

// Records made by the helpers go into the company's context and stay unsaved until a test calls
// save(); the list test depends on that difference.
class TransExtensionsTest : public txntest::CompanyTest {
protected:
    void SetUp() override {
        // The base goes first because ctx() dereferences the doc it sets up. The date below gives
        // day, month and years since 1900, so 126 is 2026.
        CompanyTest::SetUp();
        // A fixed today: 6/15/2026, whatever the process's zone.
        SetTodayOverride(DateType(15, 6, 126));
        // Read after the override, so that offsets from this value and the code's own idea of
        // today agree. Read earlier, it would hold the real date and every day count below would
        // drift.
        today = DateExt::systemDate();
    }
    void TearDown() override {
        // The override is not part of the fixture object, so it has to be lifted here or the tests
        // that run next would still see June 2026.
        SetTodayOverride(std::nullopt);
        CompanyTest::TearDown();
    }
    store::Context& ctx() { return *doc->managedObjectContext(); }
    // Builds an unsaved source line of the given view, with no payee, document or account; a test
    // adds what it needs. A negative daysFromToday dates it in the past. The creation time grows
    // with recNum: the first line is number 101, created 101 seconds after today's start value, so
    // a line made later also counts as created later.
    store::ObjectPtr line(int view, const char* amount, int daysFromToday = 0) {
        store::ObjectPtr t = ctx().insert(QStringLiteral("targs"));
        t->setValue(u"recNum", ++nextRec);
        t->setValue(u"view", view);
        t->setValue(u"isSource", true);
        t->setValue(u"amount", QVariant::fromValue(dec(amount)));
        t->setValue(u"date", today.addDays(daysFromToday));
        t->setValue(u"creationDate", today.addSecs(nextRec));
        return t;
    }
    // Looks up an existing name and does not create one, so recNum must belong to a name the
    // company already has. The callers use the result without a null check.
    store::ObjectPtr name(int recNum) {
        return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), recNum, ctx());
    }

    QDateTime today;
    int nextRec = 100;
};

// Day counts are taken against the fixed today. A due date of 6/5/2026 gives 10, while a bill due
// on 6/15 itself is not yet overdue and has no aging at all.
TEST_F(TransExtensionsTest, AgingCountsWholeDaysPastTheDueDate) {
    struct Case {
        const char* what;
        std::optional<int> dueInDays; // none: no due date
        bool paid;
        // An empty value means the line is not overdue, which differs from being overdue by 0
        // days.
        std::optional<int> aging;
    } cases[] = {
        {"due yesterday", -1, false, 1},       {"due ten days ago", -10, false, 10},
        {"due today", 0, false, std::nullopt}, {"due tomorrow", 1, false, std::nullopt},
        {"paid", -5, true, std::nullopt},      {"no due date", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        store::ObjectPtr t = line(4, "10.00");
        // A line with no due date carries the distant past and not a null. Counted like any other
        // date it would be overdue by centuries, so it has to be recognised before the
        // subtraction.
        t->setValue(u"dueDate", c.dueInDays ? today.addDays(*c.dueInDays) : store::dates::distantPast());
        t->setValue(u"paid", c.paid);
        EXPECT_EQ(TransAging(*t), c.aging) << c.what;
        // toInt() turns an absent key into 0, so this accepts both a row without an aging and a
        // row with 0.
        EXPECT_EQ(TransRowInfo(TransKind::Invoice, *t, false).value(RowKey::aging).toInt(),
                  c.aging.value_or(0))
            << c.what;
    }
}

TEST_F(TransExtensionsTest, APurchaseOrderIsLateFromItsHeadersShipDateUntilReceived) {
    store::ObjectPtr header = ctx().insert(QStringLiteral("masters"));
    header->setValue(u"recNum", 7);
    header->setValue(u"shipDate", today.addDays(-3));
    store::ObjectPtr t = line(17, "50.00");
    t->setToOne(u"masterMO", header);
    // The line's own due date lies five days ahead and would give no lateness. The 3 can therefore
    // come only from the header's ship date, 6/12 against 6/15.
    t->setValue(u"dueDate", today.addDays(5));
    EXPECT_EQ(PODaysLate(*t), 3);
    // Receipt ends the lateness although the ship date is still in the past.
    t->setValue(u"received", true);
    EXPECT_EQ(PODaysLate(*t), std::nullopt);
}

TEST_F(TransExtensionsTest, RowsShowTheirKindsAmountNameAndSearchText) {
    store::ObjectPtr bill = line(9, "-100.00");
    bill->setValue(u"document", QStringLiteral("B-7"));
    const QVariantMap billRow = TransRowInfo(TransKind::Bill, *bill, false);
    // The stored bill amount is negative; the row shows it without the sign.
    EXPECT_EQ(billRow.value(RowKey::amount).value<store::Decimal>(), dec("100"));
    EXPECT_EQ(billRow.value(RowKey::customerName).toString(), QStringLiteral("No Name"));
    const QStringList fields = TransSearchText(TransKind::Bill, *bill, false).split(kSearchFieldSeparator);
    // Stops the test here if the count is wrong, since the lines below index up to fields[3].
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[1], QStringLiteral("100"));
    EXPECT_EQ(fields[2], QStringLiteral("B-7"));
    EXPECT_FALSE(fields[3].isEmpty());

    // An unpaid sales receipt whose open balance is zero shows its whole amount.
    store::ObjectPtr receipt = line(5, "-42.50");
    receipt->setValue(u"openBalance", QVariant::fromValue(dec("0")));
    EXPECT_EQ(SalesReceiptOpenBalance(*receipt), dec("42.5"));
    // Nothing but the paid flag changes, so it alone decides whether a zero open balance means
    // nothing is owed or the balance was not filled in.
    receipt->setValue(u"paid", true);
    EXPECT_EQ(SalesReceiptOpenBalance(*receipt), dec("0"));

    // A check without a payee has no name; with one, its path.
    store::ObjectPtr check = line(3, "-12.00");
    // Unlike the bill above, whose row says "No Name", a check's row leaves the key out
    // altogether, hence contains() and not a comparison with an empty text.
    EXPECT_FALSE(TransRowInfo(TransKind::Check, *check, false).contains(RowKey::name));
    name(1)->setValue(u"name", QStringLiteral("Harbor Supply"));
    check->setToOne(u"nameMO", name(1));
    EXPECT_EQ(TransRowInfo(TransKind::Check, *check, false).value(RowKey::name).toString(),
              QStringLiteral("Harbor Supply"));
    // A line without a document gives an empty third field; NaN reads "NaN".
    EXPECT_EQ(TransSearchText(TransKind::Check, *check, false).split(kSearchFieldSeparator)[2], QString());
    EXPECT_EQ(PlainNumberString(store::Decimal::nan()), QStringLiteral("NaN"));
    // Trailing zeros go and no thousands separator is added, which keeps the number searchable as
    // plain digits.
    EXPECT_EQ(PlainNumberString(dec("1234.50")), QStringLiteral("1234.5"));
}

// The label is number, space, em dash, space, name. Without a number, or with numbers switched
// off, the dash goes too and the bare name remains.
TEST_F(TransExtensionsTest, JournalAccountsShowTheirNumberOnlyWithAccountNumbersOn) {
    store::ObjectPtr cash = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 1, ctx());
    cash->setValue(u"name", QStringLiteral("Cash"));
    cash->setValue(u"number", QStringLiteral("1000"));
    const QString dash = QString(QChar(0x2014));
    EXPECT_EQ(GenJrlNumberName(*cash, true), QStringLiteral("1000 ") + dash + QStringLiteral(" Cash"));
    EXPECT_EQ(GenJrlNumberName(*cash, false), QStringLiteral("Cash"));
    cash->setValue(u"number", QString());
    EXPECT_EQ(GenJrlNumberName(*cash, true), QStringLiteral("Cash"));
    cash->setValue(u"number", QStringLiteral("1000"));
    store::ObjectPtr entry = line(8, "25.00");
    entry->setToOne(u"accntMO", cash);
    // The label "1000 — Cash" comes apart at its dash, so one account fills the first two search
    // fields and each keeps the space that stood beside the dash.
    const QStringList fields = TransSearchText(TransKind::GenJrl, *entry, true).split(kSearchFieldSeparator);
    EXPECT_EQ(fields.mid(0, 2), (QStringList{QStringLiteral("1000 "), QStringLiteral(" Cash")}));
}

// Each name gets six lines, dated today back to five days ago, and today's is the non-posting one.
// The result holds at most five, newest first.
TEST_F(TransExtensionsTest, RecentTransactionsSkipNonPostingLinesOnlyForNonCustomers) {
    name(1)->setValue(u"type", 1); // a vendor
    name(2)->setValue(u"type", 0); // a customer
    for (int who : {1, 2})
        for (int i = 0; i < 6; ++i) {
            store::ObjectPtr t = line(3, "1.00", -i);
            t->setToOne(u"nameMO", name(who));
            t->setValue(u"noPost", i == 0);
        }
    ASSERT_TRUE(ctx().save());
    const auto vendors = NameRecentTransactions(name(1));
    const auto customers = NameRecentTransactions(name(2));
    // Five remain for the vendor only if the non-posting line is dropped before the limit applies;
    // cutting six to five first would leave four.
    ASSERT_EQ(vendors.size(), 5u);
    ASSERT_EQ(customers.size(), 5u);
    EXPECT_TRUE(
        std::none_of(vendors.begin(), vendors.end(), [](auto& t) { return t->value(u"noPost").toBool(); }));
    // The customer's newest line is the non-posting one, so it leads the list and the oldest of
    // the six falls off.
    EXPECT_TRUE(customers.front()->value(u"noPost").toBool());
}

TEST_F(TransExtensionsTest, UnbilledAmountAddsExpensesAndTimeInDecimal) {
    store::ObjectPtr customer = name(2);
    customer->setValue(u"type", 0);
    store::ObjectPtr expense = ctx().insert(QStringLiteral("accounts"));
    expense->setValue(u"recNum", 20);
    expense->setValue(u"type", 12);
    // Three expenses of 0.10 sum to exactly 0.30; a reimbursed one and one with an item do not count.
    for (const char* amount : {"0.10", "0.10", "0.10"}) {
        store::ObjectPtr t = line(3, amount);
        t->setValue(u"isSource", false);
        t->setToOne(u"accntMO", expense);
        t->setToOne(u"nameMO", customer);
    }
    store::ObjectPtr reimbursed = line(3, "5.00");
    reimbursed->setToOne(u"accntMO", expense);
    reimbursed->setToOne(u"nameMO", customer);
    reimbursed->setValue(u"isReimb", 1);
    // 1.5 hours of a 40.00 service: 60.00.
    store::ObjectPtr item = ctx().insert(QStringLiteral("items"));
    item->setValue(u"recNum", 3);
    // The price is text with a trailing space and must still be read as 40.00.
    item->setValue(u"salesPrice", QStringLiteral("40.00 "));
    store::ObjectPtr activity = ctx().insert(QStringLiteral("activities"));
    activity->setValue(u"recNum", 1);
    // Time is tied to its customer and its item by record number, 2 and 3, while the expense lines
    // above use object relations.
    activity->setValue(u"job", 2);
    activity->setValue(u"bits", 2);
    activity->setValue(u"item", 3);
    activity->setValue(u"duration", QVariant::fromValue(dec("1.5")));
    ASSERT_TRUE(ctx().save());
    // 0.30 of expenses plus 1.5 x 40.00 of time is 60.30, printed without the trailing zero.
    // Binary doubles would add 0.10 three times to 0.30000000000000004.
    EXPECT_EQ(NameUnbilledAmount(customer).ToString(), QStringLiteral("60.3"));
    EXPECT_TRUE(NameHasBillableRecords(customer));
    EXPECT_FALSE(NameHasBillableRecords(name(1)));
}

// Views 3 and 20 both belong to the check kind, while today's invoice must stay out.
TEST_F(TransExtensionsTest, TheListHoldsSavedLinesOfTheKindNewestFirst) {
    const TransKindInfo& checks = TransKindInfoFor(TransKind::Check);
    EXPECT_TRUE(FetchTransList(ctx(), checks).isEmpty());
    store::ObjectPtr older = line(3, "-1.00", -2);
    store::ObjectPtr newer = line(20, "-2.00", 0);
    line(4, "3.00", 0); // an invoice
    ASSERT_TRUE(ctx().save());
    // Dated tomorrow, this line would head the list if pending inserts were included.
    store::ObjectPtr unsaved = line(3, "-4.00", 1);
    EXPECT_EQ(FetchTransList(ctx(), checks), (QList<store::ObjectId>{newer->objectId(), older->objectId()}));
    // Deleted before the next save, which would otherwise store it and bring a third check into
    // the searches below.
    ctx().deleteObject(unsaved);
    newer->setValue(u"document", QStringLiteral("1042"));
    ASSERT_TRUE(ctx().save());
    // Part of a document number is enough: "104" finds 1042.
    EXPECT_EQ(FetchTransList(ctx(), checks, QStringLiteral("104")),
              QList<store::ObjectId>{newer->objectId()});
    // Neither check has a payee, yet both are found, so the search text holds the "No Name"
    // placeholder that a check's row omits. Case does not matter.
    EXPECT_EQ(FetchTransList(ctx(), checks, QStringLiteral("no name")).size(), 2);
}

TEST_F(TransExtensionsTest, TheCreateRowIsNewAndBlank) {
    const QVariantMap& row = TransCreateRowInfo();
    EXPECT_TRUE(row.value(RowKey::isNew).toBool());
    // The keys must be absent, not merely present with empty values.
    for (const QString& key : {RowKey::amount, RowKey::date, RowKey::document, RowKey::customerName})
        EXPECT_FALSE(row.contains(key)) << key.toStdString();
}

// Ids 1001 and 1002 count as the user's templates, 1 and 2 as the built-in ones.
TEST(TransTemplates, UserTemplatesComeFirstWithASeparatorOnlyBetweenTwoGroups) {
    const auto names = [](const std::vector<TemplateEntry>& entries) {
        QStringList out;
        for (const TemplateEntry& e : entries)
            out << e.name;
        return out;
    };
    EXPECT_EQ(names(ArrangeTemplates({{2, QStringLiteral("Service")}, {1, QStringLiteral("Product")}})),
              (QStringList{QStringLiteral("Product"), QStringLiteral("Service")}));
    EXPECT_EQ(names(ArrangeTemplates({{1001, QStringLiteral("Mine")}})), QStringList{QStringLiteral("Mine")});
    const auto both = ArrangeTemplates({{2, QStringLiteral("Service")},
                                        {1002, QStringLiteral("Zeta")},
                                        {1001, QStringLiteral("alpha")},
                                        {1, QStringLiteral("Product")}});
    EXPECT_EQ(names(both), (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("-"),
                                        QStringLiteral("Product"), QStringLiteral("Service")}));
    // The separator is an entry of its own, named "-", at index 2 after the two user templates.
    // Code that maps a menu position to a template has to allow for it.
    EXPECT_TRUE(both[2].isSeparator());
}

} // namespace
