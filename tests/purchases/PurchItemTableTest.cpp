// The item table on a form of stand-in editors: purchase values, group blocks, the figures that follow a
// typed quantity, cost or amount, the billable mark, the preferred vendor, and the cells' formats.

#include "FormTestSupport.h"

#include "controls/FOList.h"
#include "controls/FOTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchItemTable.h"
#include "records/AccountRecords.h"
#include "records/RecNumLookup.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Amounts in this file are given in cents: 2500 is 25.00 and -150 is a negative 1.50. The part
// before the point has to fit in 32 bits.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}
// The last argument is the percent mark, which is off here and on in the next helper.
BalType whole(int64_t n) {
    return QntyCreate(n < 0 ? kBalNegative : kBalPositive, uint32_t(n < 0 ? -n : n), 0, false);
}
BalType percent(int n) {
    return QntyCreate(kBalPositive, uint32_t(n), 0, true);
}
// The inverse of money(): the pennies are taken as a magnitude and the sign is put back, so
// results can be compared as plain signed numbers.
int64_t cents(BalType b) {
    const int64_t c = int64_t(b.AsPennies());
    return b.IsNegative() ? -c : c;
}

// Items by record number (the built-in end item 32001 included), names and account types.
class Lists : public PurchListReader, public TransEngineServices {
public:
    // The pointer leads into the map. Adding other items does not move the existing entries, so it
    // stays valid while a test goes on filling the list.
    const Item* item(int16_t recNum) const override {
        auto it = items.find(recNum);
        return it == items.end() ? nullptr : &it->second;
    }
    const Name* name(int16_t recNum) const override {
        auto it = names.find(recNum);
        return it == names.end() ? nullptr : &it->second;
    }
    // A number that is not in the map is left to the base class.
    int16_t itemType(int16_t recNum) const override {
        const Item* i = item(recNum);
        return i ? i->type : TransEngineServices::itemType(recNum);
    }
    // Account 40 reports type 10 and all others report type 12, so an item bought to a different
    // kind of account is made by posting it to 40.
    std::optional<int16_t> accountType(int16_t accnt) const override {
        return accnt == 40 ? std::optional<int16_t>(10) : std::optional<int16_t>(12);
    }
    // Adding a number again overwrites the fields set here and keeps the rest, such as the group
    // flag and the members. The three accounts differ so that a test can tell which one a line
    // took.
    Item& add(int16_t recNum, int16_t type, BalType price, BalType cost = money(0)) {
        Item& i = items[recNum];
        i.recNum = recNum;
        i.type = type;
        i.name = QStringLiteral("Item %1").arg(recNum);
        i.desc = QStringLiteral("Sold %1").arg(recNum);
        i.purchaseDesc = QStringLiteral("Bought %1").arg(recNum);
        i.salesPrice = RecordAmounts::make(price);
        i.unitCost = RecordAmounts::make(cost);
        i.postAccnt = 50;
        i.invAccnt = 60;
        i.cogsAccnt = 70;
        return i;
    }
    // Members are pairs of item number and quantity. A quantity of 0 leaves the member's quantity
    // empty instead of storing a zero, which is the case the group tests count as one.
    Item& group(int16_t recNum, std::vector<std::pair<int16_t, int>> members) {
        Item& g = add(recNum, kItemTypeGroup, money(0));
        g.isGroup = true;
        g.desc = QStringLiteral("Kit %1").arg(recNum);
        g.subCount = int16_t(members.size());
        for (size_t k = 0; k < members.size(); ++k) {
            g.subItems[k] = members[k].first;
            g.groupQty[k] = members[k].second ? whole(members[k].second) : QuantityType();
        }
        return g;
    }
    std::map<int16_t, Item> items;
    std::map<int16_t, Name> names;
};

// Lets the table be laid out without a real control: it ignores what it is told and always reports
// a width of 15.
class FakeBar : public ListScrollBar {
public:
    void setRange(int32_t, int32_t, int32_t) override {}
    void setPosition(int32_t) override {}
    QRectF frame() const override { return {0, 0, 15, 0}; }
    void setFrame(const QRectF&) override {}
    void setVisible(bool) override {}
    double scrollerWidth() const override { return 15; }
    void close() override {}
};

// Tests act on the table as a user would: a value is validated, written into the open row and then
// announced as changed. The table's body procedure hands those messages to PurchTblItemProcSwitch
// with this fixture's form and edit, and the results are read from the transaction's lines.
class ItemTableTest : public FormFixture {
protected:
    // The lists, the scroll bar factory and the font metrics are set for the whole program, not
    // for this object, so the destructor has to take each of them back.
    ItemTableTest() {
        SetTransServices(&lists);
        SetPurchLists(&lists);
        previousBars = SetFOListScrollBarFactory(
            [](FormObj&, std::function<ListObj*()>, uint32_t) { return std::make_unique<FakeBar>(); });
        // Fixed metrics keep the layout independent of the fonts on the machine.
        PeloraTable::setMetricsForTesting(TableFontMetrics{16, 12, 2, 5});
        // A group's closing line refers to this item, and its account 80 is what the group test
        // expects on that line.
        lists.add(int16_t(kBuiltInGroupItemRecNum), kItemTypeEndOfGroup, money(0)).postAccnt = 80;
        lists.add(1, kItemTypeService, money(2500));
        lists.add(2, kItemTypeInventory, money(900), money(400));
        lists.add(3, kItemTypeNonInventory, money(150));
        lists.add(4, kItemTypeDiscount, money(-100));
        lists.add(5, kItemTypeService, percent(10));
        lists.add(6, kItemTypeService, money(300)).postAccnt = 40; // bought to an income account
        edit = NewTEditType();
        edit->view = 9;
        TransType& t = *edit->newT;
        t.SetTotTargets(1); // a bill with one blank item line
        t.targs[0].accnt = 20;
        t.numItemTargs = 1;
        t.numAccntTargs = 0;
        form.setTabTitle = [this](int16_t tab, const QString& title) { titles[tab] = title; };
    }
    ~ItemTableTest() override {
        // The table goes first, while the lists, the metrics and the edit its procedure works with
        // are still in place.
        if (object)
            object->close();
        object.reset();
        PeloraTable::setMetricsForTesting(std::nullopt);
        SetFOListScrollBarFactory(previousBars);
        SetPurchLists(nullptr);
        SetTransServices(nullptr);
    }

    // Has to run before open(), choose() or type(), because the table pointer is null until then.
    // It is kept out of the constructor so that a test can first change the view or the credit
    // state.
    PeloraTable* make() {
        FormObjInit init;
        init.id = 344;
        init.window = &window;
        init.rect = QRectF(10, 10, 0, 150);
        init.refCon = fm.get();
        init.proc = MyFormObjProc;
        FOTableArgs args;
        args.columnResID = kItemTableResID;
        args.rowPrototype = std::make_unique<TableRow<TEditTable>>();
        // The edit is looked up at each call, so a view changed after the table was made still
        // takes effect.
        args.bodyProc = [this](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
            return PurchTblItemProcSwitch(t, m, p, q, form, *edit);
        };
        object = FOTable::make(init, std::move(args));
        AddFormObject(fm.get(), object);
        object->show();
        table = object->peloraTable();
        return table;
    }
    TransType& trans() { return *edit->newT; }
    // Returns the buffer of the row being edited, not the transaction's line. Moving to another
    // row stores the buffer, so the pointer should be fetched again after each change of row.
    TEditTable* open(int32_t row) {
        EXPECT_TRUE(table->selectRow(row, false, -1));
        return table->hElementData->ref().as<TEditTable>();
    }
    // The show flag sits above the low 16 bits and the column in them: column 3 with show on is
    // 65536 + 3 = 65539. The value travels as the address of the parameter, which lives just for
    // this call. The answer is 0 when accepted and 1 when refused.
    FormWord validate(int16_t column, FormFieldValue value, bool show = true) {
        return table->tell(TableMsg::kValidateChoice, TablePart::kBody,
                           FormWord(show ? 1 : 0) * 65536 + column, reinterpret_cast<FormWord>(&value));
    }
    // Chooses the item on the open row as the cell editor would: validated, written, then changed.
    bool choose(int32_t row, int16_t item) {
        TEditTable* r = open(row);
        if (validate(ItemColumn::kItem, int32_t(item)) != 0)
            return false;
        // Reached after acceptance alone, so a refused item leaves the row's item as it was.
        r->item = item;
        table->tell(TableMsg::kValueChanged, TablePart::kBody, row, ItemColumn::kItem);
        return true;
    }
    // A column that is neither quantity nor cost is taken as the amount and written to the debit.
    // A failed ASSERT here leaves this helper but not the test that called it.
    void type(int32_t row, int16_t column, BalType value) {
        TEditTable* r = open(row);
        ASSERT_EQ(validate(column, value), 0);
        (column == ItemColumn::kQuantity ? r->qnty
         : column == ItemColumn::kCost   ? r->unitPrice
                                         : r->debit) = value;
        table->tell(TableMsg::kValueChanged, TablePart::kBody, row, column);
    }
    // Takes the informative text where there is one and the message otherwise, in the order shown,
    // so back() is the latest alert.
    QStringList shownTexts() const {
        QStringList texts;
        for (const AlertRequest& r : alerts.shown)
            texts << (r.informativeText.isEmpty() ? r.message : r.informativeText);
        return texts;
    }

    Lists lists;
    std::unique_ptr<TEditType> edit;
    PurchTblForm form;
    std::map<int16_t, QString> titles;
    std::shared_ptr<FOTable> object;
    PeloraTable* table = nullptr;
    FOListScrollBarFactory previousBars;
};

} // namespace

TEST_F(ItemTableTest, AnItemTakesItsPurchaseValuesAndTheAmountFollowsQuantityAndCost) {
    make();
    ASSERT_EQ(table->columns(), 9);
    // Item 2 sells at 9.00 and costs 4.00, so an amount of 4.00 shows that the cost was used and
    // not the price.
    ASSERT_TRUE(choose(0, 2));
    const Target& line = trans().targs[1];
    EXPECT_EQ(line.accnt, 60) << "an inventory part goes to its asset account";
    EXPECT_EQ(cents(line.unitPrice), 400) << "at its purchase cost";
    EXPECT_EQ(line.memo, QStringLiteral("Bought 2"));
    EXPECT_EQ(cents(line.amount), 400) << "an empty quantity counts as one";

    type(0, ItemColumn::kQuantity, whole(3));
    // 3 x 4.00 = 12.00, which the tab's title must follow.
    EXPECT_EQ(cents(trans().targs[1].amount), 1200);
    EXPECT_EQ(titles[340], QStringLiteral("12.00"));
    type(0, ItemColumn::kAmount, money(1500));
    // 15.00 / 3 = 5.00; the quantity stays and the cost gives way.
    EXPECT_EQ(cents(trans().targs[1].unitPrice), 500) << "amount divided by the quantity";

    // Without a quantity the typed amount is the unit price.
    trans().SetTotTargets(2);
    // The item count is raised together with the last line, so that the new line belongs to the
    // item table as row 1.
    trans().numItemTargs = 2;
    // This service has no purchase cost of its own. Its line takes the posting account and the
    // sales description, where the inventory part took the asset account and the purchase
    // description.
    ASSERT_TRUE(choose(1, 1));
    EXPECT_EQ(trans().targs[2].accnt, 50);
    EXPECT_EQ(trans().targs[2].memo, QStringLiteral("Sold 1"));
    type(1, ItemColumn::kAmount, money(3000));
    EXPECT_TRUE(trans().targs[2].quantity.IsEmpty());
    EXPECT_EQ(cents(trans().targs[2].unitPrice), 3000);
    // 15.00 from the first line and 30.00 from the second.
    EXPECT_EQ(cents(edit->itemTotal), 4500);

    // A cost that makes the amount too large is refused.
    open(1);
    // The cost is 100,000,000.00 on a line without a quantity. It is validated directly because
    // type() expects acceptance.
    EXPECT_EQ(validate(ItemColumn::kCost, money(10000000000LL)), 1);
    EXPECT_EQ(shownTexts().back(), GetIndNSString(2000, 139));
}

TEST_F(ItemTableTest, ItemsThatCannotBeBoughtAreRefused) {
    make();
    // One discount among the members is enough to refuse the whole group, although item 1 could be
    // bought alone.
    Item& withDiscount = lists.group(30, {{1, 1}, {4, 1}});
    (void)withDiscount;
    struct Case {
        const char* what;
        int16_t item;
        int16_t warning;
    } cases[] = {
        {"a discount", 4, 363},
        {"a percentage service", 5, 390},
        {"a group holding a discount", 30, 364},
    };
    for (const Case& c : cases) {
        // Cleared before each attempt, since the whole list of alerts is compared and not just the
        // last one.
        alerts.shown.clear();
        open(0);
        EXPECT_EQ(validate(ItemColumn::kItem, int32_t(c.item)), 1) << c.what;
        EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, uint16_t(c.warning))}) << c.what;
        alerts.shown.clear();
        EXPECT_EQ(validate(ItemColumn::kItem, int32_t(c.item), false), 1) << c.what;
        EXPECT_TRUE(alerts.shown.isEmpty()) << c.what << ": refused without a word when not shown";
    }
}

TEST_F(ItemTableTest, AGroupBringsItsMembersAndAnEndLineAndScalesWithItsQuantity) {
    make();
    // Two of item 1 at 25.00 and an empty quantity of item 3 at 1.50.
    lists.group(31, {{1, 2}, {3, 0}});
    ASSERT_TRUE(choose(0, 31));
    ASSERT_EQ(trans().lastTarg, 4);
    EXPECT_EQ(trans().numItemTargs, 4);
    EXPECT_EQ(trans().targs[2].item, 1);
    EXPECT_EQ(cents(trans().targs[2].amount), 5000) << "2 x 25.00";
    EXPECT_EQ(trans().targs[3].item, 3);
    EXPECT_EQ(cents(trans().targs[3].amount), 150) << "an empty member quantity counts as one";
    const Target& end = trans().targs[4];
    EXPECT_EQ(end.item, int16_t(kBuiltInGroupItemRecNum));
    EXPECT_EQ(end.accnt, 80);
    // 50.00 + 1.50 = 51.50, the sum of the members.
    EXPECT_EQ(cents(end.amount), 5150);
    EXPECT_EQ(end.memo, QStringLiteral("Kit 31"));
    EXPECT_EQ(cents(edit->itemTotal), 5150) << "the end line does not count twice";

    // Quantity 2, then 3: every member times 3/2.
    type(0, ItemColumn::kQuantity, whole(2));
    // The group's empty quantity counts as one, so typing 2 doubles the members to 4 and 2. Typing
    // 3 then scales by 3/2, to 6 and 3.
    type(0, ItemColumn::kQuantity, whole(3));
    EXPECT_EQ(BalCompare(trans().targs[2].quantity, whole(6)), 0);
    EXPECT_EQ(BalCompare(trans().targs[3].quantity, whole(3)), 0);
    EXPECT_EQ(cents(trans().targs[2].amount), 15000);
    open(0);
    // Members scaled to zero could not be brought back by any later factor, so a zero quantity is
    // refused.
    EXPECT_EQ(validate(ItemColumn::kQuantity, whole(0)), 1);
    EXPECT_EQ(shownTexts().back(), GetIndNSString(2000, 667));

    // A group inside a group is refused.
    open(1);
    // Row 1 is the first member's line, which lies inside the block of group 31.
    EXPECT_EQ(validate(ItemColumn::kItem, int32_t(31)), 1);
    EXPECT_EQ(shownTexts().back(), GetIndNSString(2000, 188));

    // Another item on the group line asks first; No keeps the group.
    open(0);
    // Answer 2 is No and refuses the new item; answer 1 is Yes and lets it replace the group.
    alerts.answer(2);
    EXPECT_EQ(validate(ItemColumn::kItem, int32_t(1)), 1);
    alerts.answer(1);
    ASSERT_TRUE(choose(0, 1));
    EXPECT_EQ(trans().lastTarg, 1) << "the members and the end line went with the group";
    EXPECT_EQ(trans().targs[1].item, 1);
}

TEST_F(ItemTableTest, OnACreditMembersComeNegatedAndAPercentageMemberKeepsTheGroupAlone) {
    // The credit state and the view are both set before the table is made and the group chosen,
    // because the members' signs depend on them.
    PurchState(*edit).credit = true;
    edit->view = 12;
    make();
    lists.group(32, {{1, 2}, {3, 0}});
    ASSERT_TRUE(choose(0, 32));
    EXPECT_EQ(BalCompare(trans().targs[2].quantity, whole(-2)), 0);
    // -2 x 25.00 = -50.00: the quantity carries the sign and the price stays positive.
    EXPECT_EQ(cents(trans().targs[2].amount), -5000);
    EXPECT_EQ(cents(trans().targs[3].amount), -150) << "an empty quantity counts as -1";
    // On a credit both formats are 4 higher than the 2048 and 0 that a service line has on a bill.
    EXPECT_EQ(PurchTblGetTableFormat(*edit, trans().targs[2], ItemColumn::kQuantity), 2052);
    EXPECT_EQ(PurchTblGetTableFormat(*edit, trans().targs[2], ItemColumn::kAmount), 4);

    PurchState(*edit).credit = false;
    edit->view = 9;
    trans().SetTotTargets(1);
    // Back to a bill with one blank item line, so that nothing of group 32 reaches the second
    // half.
    trans().targs[1] = Target();
    trans().numItemTargs = 1;
    lists.group(33, {{1, 1}, {5, 1}});
    alerts.shown.clear();
    // Unlike a group holding a discount, this one is accepted: the warning is shown, yet the group
    // line stays, without its members.
    ASSERT_TRUE(choose(0, 33));
    EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, 393)});
    EXPECT_EQ(trans().lastTarg, 1) << "no members and no end line";
    EXPECT_EQ(trans().targs[1].item, 33);
    EXPECT_TRUE(trans().targs[1].amount.IsEmpty()) << "and no amount";
}

TEST_F(ItemTableTest, TheBillableMarkAndThePreferredVendor) {
    make();
    // The view is changed to a check after the table exists, which works because the procedure
    // reads the edit at each message.
    edit->view = 3;
    Name& vendor = lists.names[7];
    vendor.type = 1;
    vendor.name = QStringLiteral("Acme Supply");
    vendor.addr = {QStringLiteral("Acme Supply"), QStringLiteral("12 Long Road"), QString(), QString(),
                   QString()};
    // The vendor is tied to the item, so choosing item 3 is what brings in the payee and the
    // address.
    lists.items[3].prefVendor = 7;
    int payeeShown = 0;
    form.payeeChanged = [&] { ++payeeShown; };
    ASSERT_TRUE(choose(0, 3));
    EXPECT_EQ(trans().targs[0].name, 7) << "a check without a payee takes the preferred vendor";
    EXPECT_EQ(trans().addr[1], QStringLiteral("12 Long Road"));
    // The form is told once, however many fields of the payee were filled in.
    EXPECT_EQ(payeeShown, 1);

    // The function works on the row alone, so a loose row is enough and the table is not involved.
    TEditTable row;
    row.billable = 2;
    PurchasesTableBillableChanged(row);
    EXPECT_EQ(row.billable, 2) << "a billed line is left alone";
    // Clearing the mark needs no answer. Setting it again asks, and the answer decides: 1 leaves
    // it at 0 and 2 turns it to 1.
    row.billable = 1;
    PurchasesTableBillableChanged(row);
    EXPECT_EQ(row.billable, 0);
    alerts.answer(1); // Yes: keep it not billable
    PurchasesTableBillableChanged(row);
    EXPECT_EQ(row.billable, 0);
    alerts.answer(2);
    PurchasesTableBillableChanged(row);
    EXPECT_EQ(row.billable, 1);
}

// The formats are worked out from the edit and a line alone, so no table is made.
TEST_F(ItemTableTest, CellFormatsFollowTheItemType) {
    struct Case {
        int16_t type;
        int32_t item, quantity, cost, amount;
    } cases[] = {
        {kItemTypeService, 0, 2048, 1024, 0}, {kItemTypeSubtotal, 0, -1, -1, 0},
        {kItemTypeGroup, 0, 2048, -1, -1},    {kItemTypeDiscount, 0, -1, 1024, 0},
        {kItemTypeEndOfGroup, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        // Item 90 is given a new type on each pass while the line keeps the same number, so the
        // formats must come from looking up the item. An end-of-group line is likewise known by
        // its type, not by the built-in record number.
        lists.add(90, c.type, money(100));
        Target line;
        line.item = 90;
        EXPECT_EQ(PurchTblGetTableFormat(*edit, line, ItemColumn::kItem), c.item) << c.type;
        EXPECT_EQ(PurchTblGetTableFormat(*edit, line, ItemColumn::kQuantity), c.quantity) << c.type;
        EXPECT_EQ(PurchTblGetTableFormat(*edit, line, ItemColumn::kCost), c.cost) << c.type;
        EXPECT_EQ(PurchTblGetTableFormat(*edit, line, ItemColumn::kAmount), c.amount) << c.type;
    }
}

// An item row carries its line's receiving quantities (what the order asks, what was received of it) and
// hands them back when the row is stored.
TEST_F(ItemTableTest, ARowCarriesItsLinesReceivingQuantities) {
    make();
    // The second line gives the test a row to move to, which is what makes the first one be
    // stored.
    trans().SetTotTargets(2);
    trans().numItemTargs = 2;
    Target& line = trans().targs[1];
    // Set on the line directly and not through choose(), so just the figures given here are in
    // play.
    line.item = 2;
    line.workBal2 = whole(5);
    line.workBal3 = whole(2);
    TEditTable* row = open(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->expectedQty, whole(5));
    EXPECT_EQ(row->receivedQty, whole(2));
    // Changes the row's buffer; the line itself is expected to follow when the row is stored.
    row->receivedQty = whole(3);
    open(1); // leaving the row stores it
    EXPECT_EQ(trans().targs[1].workBal3, whole(3));
    // The quantity that was not edited must survive the storing as well.
    EXPECT_EQ(trans().targs[1].workBal2, whole(5));
}
