// An estimate's lines without a window: cost, markup and line total, typed totals, groups, the grid's
// checks and the estimate's own check before recording.

#include "SalesFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "printing/checks/PrintModule.h"
#include "records/CustomStyle.h"
#include "sales/styles/StylePrint.h"
#include "timejobs/estimates/EstimateCalc.h"
#include "timejobs/estimates/EstimateGrid.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "timejobs/estimates/EstimateRules.h"
#include "timejobs/estimates/EstimateStyle.h"
#include "transactions/engine/OtherViews.h"
#include "transactions/engine/TransView.h"

#include <map>
#include <string>

using namespace salestest;

namespace {

// The item number of the line that closes a group, cast to the type of a line's item so the two
// compare equal.
constexpr int16_t kEnd = int16_t(kBuiltInGroupItemRecNum);

// Reports the markup column as hidden. The estimate functions treat a null view as one with the
// column shown, so only the hidden case needs an object.
struct HiddenMarkup : EstimateGridView {
    bool markupShown() const override { return false; }
};

// Sets up the items the estimate tests draw on. Amounts are in hundredths, so money(10000) is
// 100.00 and percent(1000) is 10 %. Target 0 carries the estimate's total and the lines start at
// 1; sales are credits, so their quantities and amounts are negative.
class EstimateCalcTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        edit->view = 24;
        fake.addItem(1, kItemTypeService, money(10000), QStringLiteral("Design"));
        Item& part = fake.addItem(2, kItemTypeInventory, money(1500), QStringLiteral("Tile"));
        // A cost of 10.00 under a price of 15.00 gives the part a markup of 50 %, which the test
        // of new items relies on.
        part.unitCost = RecordAmounts::make(money(1000));
        fake.addItem(3, kItemTypeDiscount, percent(1000));
        fake.addItem(9, kItemTypePayment, money(0));
        fake.addItem(10, kItemTypeSalesTax, percent(800)).taxAgency = 50;
        Item& kit = fake.addGroup(7, kItemTypeGroup, {1, 2});
        // One kit holds two of item 1 and three of item 2; different counts show that each member
        // is scaled by its own.
        kit.groupQty[0] = whole(2);
        kit.groupQty[1] = whole(3);
        fake.addGroup(8, kItemTypeGroup, {});
        // Contains the payment item 9, which makes the whole group unfit for an estimate.
        fake.addGroup(6, kItemTypeGroup, {1, 9});
        trans().SetTotTargets(1);
    }
    // Lines are found by position, so look a line up again after a call that adds or removes
    // lines.
    Target& at(int16_t i) { return trans().targs[size_t(i)]; }
    std::vector<int16_t> items() {
        std::vector<int16_t> out;
        // Skips target 0, which is the total and not a line, but includes the end markers of
        // groups.
        for (int16_t i = 1; i <= trans().lastTarg; ++i)
            out.push_back(at(i).item);
        return out;
    }
};

// Cost is quantity times rate, and the total adds the markup: 2 at 100.00 cost 200.00, and 15 %
// makes 230.00. A markup given as an amount is added once per line, not per unit, hence 215.00. An
// empty quantity counts as one.
TEST_F(EstimateCalcTest, CostMarkupAndTotalFollowTheRateAndQuantity) {
    struct Case {
        const char* what;
        int16_t item;
        BalType quantity;
        BalType rate;
        BalType markup;
        int64_t cost;
        int64_t total;
    };
    const Case cases[] = {
        {"2 at 100.00 marked up 15 %", 1, whole(-2), money(10000), percent(1500), -20000, -23000},
        {"2 at 100.00 marked up 15.00", 1, whole(-2), money(10000), money(1500), -20000, -21500},
        {"no quantity at 40.00 marked up 10 %", 1, QuantityType(), money(4000), percent(1000), -4000, -4400},
        {"no markup", 1, whole(-3), money(1000), DollarType(), -3000, -3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target& t = at(1);
        t.item = c.item;
        t.quantity = c.quantity;
        t.unitPrice = c.rate;
        t.markup = c.markup;
        EstimateUpdateCalcFields(*edit, 1);
        EXPECT_EQ(cents(t.nomTotal), c.cost);
        EXPECT_EQ(cents(t.amount), c.total);
        // Whatever the figures, the line must come out marked as an estimate that does not post.
        EXPECT_TRUE(t.noPost && t.isEstimate);
    }
    // The grid shows the credits negated.
    EXPECT_EQ(EstimateCellFormat(*edit, 1, EstimateColumn::kCost), 4);
    EXPECT_EQ(EstimateCellFormat(*edit, 1, EstimateColumn::kTotal), 4);
}

TEST_F(EstimateCalcTest, ADiscountBelowALineTakesItsPercentageAsACredit) {
    trans().SetTotTargets(2);
    at(1).item = 1;
    at(1).quantity = whole(-2);
    at(1).unitPrice = money(10000);
    at(1).markup = percent(1500);
    // The line above has to be calculated first, because the discount takes its percentage from
    // that line's marked-up total: 10 % of 230.00 is 23.00, positive because it works against the
    // sale.
    EstimateUpdateCalcFields(*edit, 1);
    at(2).item = 3;
    at(2).unitPrice = percent(1000);
    EstimateUpdateCalcFields(*edit, 2);
    EXPECT_EQ(cents(at(2).nomTotal), 2300);
    EXPECT_EQ(cents(at(2).amount), 2300);
    EXPECT_TRUE(at(2).unitPrice.IsNegative());
    // With sales tax off, the total is just the two lines: 230.00 less 23.00 is 207.00.
    PrefGetPref()->setSalesTaxEnabled(false);
    RecalcEstimate(*edit);
    EXPECT_EQ(cents(at(0).amount), 20700);
}

// Each case types a total of 300.00. Over a cost of 200.00 a percentage becomes 50 % and an amount
// becomes 100.00. Over a cost of zero no percentage can reach the total, so the markup turns into
// an amount of 300.00. With the markup hidden the rate absorbs the difference: 300.00 / 2 is
// 150.00.
TEST_F(EstimateCalcTest, ATypedTotalSetsTheMarkupOrTheRate) {
    struct Case {
        const char* what;
        BalType quantity;
        BalType rate;
        BalType markup;
        bool hidden;
        BalType markupAfter;
        BalType rateAfter;
    };
    const Case cases[] = {
        {"over cost -200.00 with a percentage", whole(-2), money(10000), percent(1000), false, percent(5000),
         money(10000)},
        {"over cost 0.00 with a percentage", whole(-2), money(0), percent(1000), false, money(30000),
         money(0)},
        {"with an amount markup", whole(-2), money(10000), money(500), false, money(10000), money(10000)},
        {"markup hidden: the rate follows", whole(-2), money(10000), DollarType(), true, DollarType(),
         money(15000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target& t = at(1);
        t.item = 1;
        t.quantity = c.quantity;
        t.unitPrice = c.rate;
        t.markup = c.markup;
        HiddenMarkup hidden;
        EstimateGridView* view = c.hidden ? &hidden : nullptr;
        // Gives the line its cost for the present case before the total is typed over it; the line
        // is reused and still holds the figures of the case before.
        EstimateUpdateCalcFields(*edit, 1, view);
        EstimateTotalTyped(*edit, 1, money(-30000), view);
        EXPECT_EQ(BalCompare(t.markup, c.markupAfter), 0) << Bal2Double(t.markup);
        // The kind is checked beside the value, since a percentage may have to turn into an
        // amount.
        EXPECT_EQ(t.markup.IsPercent(), c.markupAfter.IsPercent());
        EXPECT_EQ(BalCompare(t.unitPrice, c.rateAfter), 0) << Bal2Double(t.unitPrice);
        EXPECT_EQ(cents(t.amount), -30000);
    }
}

TEST_F(EstimateCalcTest, AnItemBringsItsPricesAndAStockItemItsMarkup) {
    // With the markup shown, a stock item brings its cost as the rate and the gap to its price as
    // a percentage: (15.00 - 10.00) / 10.00 is 50 %.
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 1, 2));
    EXPECT_EQ(cents(at(1).unitPrice), 1000);
    EXPECT_TRUE(at(1).markup.IsPercent());
    EXPECT_EQ(BalCompare(at(1).markup, percent(5000)), 0) << Bal2Double(at(1).markup);
    HiddenMarkup hidden;
    // With the column hidden nobody could see that percentage, so the sales price itself becomes
    // the rate and the markup stays empty.
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 1, 2, &hidden));
    EXPECT_EQ(cents(at(1).unitPrice), 1500);
    EXPECT_TRUE(at(1).markup.IsEmpty());
}

// A group becomes its own line, one line per member and an end marker, four lines for the kit.
// Asked about a line inside it, EstimateAlreadyInGroup answers with the group's item number.
TEST_F(EstimateCalcTest, AGroupExpandsAndScalesItsMembers) {
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 1, 7));
    EXPECT_EQ(items(), (std::vector<int16_t>{7, 1, 2, kEnd}));
    EXPECT_EQ(BalCompare(at(2).quantity, whole(-2)), 0);
    EXPECT_EQ(BalCompare(at(3).quantity, whole(-3)), 0);
    EXPECT_EQ(EstimateNumItemLines(trans(), 1), 4);
    EXPECT_EQ(EstimateAlreadyInGroup(trans(), 3), 7);
    // The old quantity must still be on the group line when the change is announced, because
    // members scale by new over old: from 1 to 4 takes 2 to 8 and 3 to 12.
    at(1).quantity = whole(-1);
    EstimateQuantityChanged(*edit, 1, whole(-4));
    EXPECT_EQ(BalCompare(at(2).quantity, whole(-8)), 0) << Bal2Double(at(2).quantity);
    EXPECT_EQ(BalCompare(at(3).quantity, whole(-12)), 0) << Bal2Double(at(3).quantity);
    EXPECT_EQ(cents(at(2).amount), -80000);
}

TEST_F(EstimateCalcTest, ReplacingAnEmptyGroupRemovesOnlyItsEndMarker) {
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 1, 8));
    // Makes room for a second empty group directly below the first one's end marker, so removing a
    // line too many would damage it.
    trans().SetTotTargets(3);
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 3, 8));
    EXPECT_EQ(items(), (std::vector<int16_t>{8, kEnd, 8, kEnd}));
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 1, 1));
    EXPECT_EQ(items(), (std::vector<int16_t>{1, 8, kEnd}));
}

TEST_F(EstimateCalcTest, DeletingAnEndMarkerDeletesItsWholeGroup) {
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 1, 7));
    trans().SetTotTargets(5);
    at(5).item = 1;
    ASSERT_TRUE(EstimateDeleteLines(*edit, 4, 1));
    EXPECT_EQ(items(), (std::vector<int16_t>{1}));
}

TEST_F(EstimateCalcTest, TheGridRefusesWhatAnEstimateCannotHold) {
    struct Case {
        const char* what;
        int16_t item;    // the proposed item (column 0) or the line's item
        int16_t column;  // 0 item, 9 quantity, 11 rate
        BalType value;   // quantity or rate
        BalType markup;  // of the line
        bool hidden;     // markup column hidden
        int32_t warning; // 1501/n, 0 accepted
    };
    // An entered quantity of zero is not the same as an empty one: it is refused under a markup
    // given as an amount, unless the markup column is hidden. A percentage as the rate is refused
    // for stock but accepted for a service.
    const Case cases[] = {
        {"a group with a payment member", 6, 0, BalType(), DollarType(), false, 17},
        {"a payment item", 9, 0, BalType(), DollarType(), false, 16},
        {"a sales-tax item without the footer's", 10, 0, BalType(), DollarType(), false, 22},
        {"a service", 1, 0, BalType(), DollarType(), false, 0},
        {"a percentage on an inventory part", 2, 11, percent(1000), DollarType(), false, 13},
        {"a percentage on a service", 1, 11, percent(1000), DollarType(), false, 0},
        {"quantity 0 under an amount markup", 1, 9, qty(0), money(500), false, 54},
        {"the same with the markup hidden", 1, 9, qty(0), money(500), true, 0},
        {"a quantity too large", 1, 9, whole(-1000000), DollarType(), false, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        Target& t = at(1);
        // Starts each case from a blank line, so no item or quantity of the case before can affect
        // the check.
        t = Target();
        t.unitPrice = money(10000);
        t.markup = c.markup;
        bool refused = false;
        // A proposed item is checked before it is on the line; for a rate or a quantity the line
        // must already hold its item, as the checks depend on the item's type.
        if (c.column == 0) {
            refused = EstimateValidateItem(*edit, 1, c.item, true, false);
        } else {
            t.item = c.item;
            refused = c.column == 11 ? EstimateValidateRate(*edit, 1, c.value, true)
                                     : EstimateValidateQuantity(*edit, 1, c.value, false, !c.hidden);
        }
        // The checks return true when they refuse, the opposite of ValidateEstimate.
        EXPECT_EQ(refused, c.warning != 0);
        EXPECT_EQ(shownTexts(),
                  c.warning ? QStringList{GetIndNSString(1501, uint16_t(c.warning))} : QStringList());
    }
}

TEST_F(EstimateCalcTest, GroupsDoNotNestNorGrowPastTheLimit) {
    ASSERT_TRUE(EstimateNewItem(nullptr, *edit, 1, 7));
    EXPECT_TRUE(EstimateValidateItem(*edit, 2, 8, true, false));
    EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(1501, 12)});
    alerts.shown.clear();
    at(1).quantity = whole(-1);
    // The members are checked along with the group: two of item 1 per kit would make 1200000, and
    // the message names that member, Design.
    EXPECT_TRUE(EstimateValidateQuantity(*edit, 1, whole(-600000), true, true));
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].contains(QStringLiteral("Design"))) << shownTexts()[0].toStdString();
}

// A group line takes a quantity, but neither a rate nor a total of its own. A line whose rate is a
// percentage has no quantity or cost to edit, though its markup stays open.
TEST_F(EstimateCalcTest, ARowsEditableCellsFollowItsKind) {
    at(1).item = 7;
    auto on = EstimateSetupRow(trans(), 1);
    EXPECT_TRUE(on[EstimateColumn::kQuantity]);
    EXPECT_FALSE(on[EstimateColumn::kRate]);
    EXPECT_FALSE(on[EstimateColumn::kTotal]);
    at(1).item = 1;
    at(1).unitPrice = percent(1000);
    on = EstimateSetupRow(trans(), 1);
    EXPECT_FALSE(on[EstimateColumn::kQuantity]);
    EXPECT_FALSE(on[EstimateColumn::kCost]);
    EXPECT_TRUE(on[EstimateColumn::kMarkup]);
    at(1).item = 7;
    EXPECT_EQ(EstimateCellFormat(*edit, 1, EstimateColumn::kTotal), -1);
}

TEST_F(EstimateCalcTest, ReturnMovesDownUnlessItActsAsTab) {
    PrefGetPref()->setCrIsTab(false);
    // Key code 13 is Return and becomes the down arrow's code; when Return acts as Tab it passes
    // through unchanged.
    EXPECT_EQ(EstimateMapKey(13), 0xF701);
    PrefGetPref()->setCrIsTab(true);
    EXPECT_EQ(EstimateMapKey(13), 13);
}

// Builds an estimate that passes: a customer, a total of 100.00, one service line that balances
// it, and a sales-tax line of zero at the end. Each case then breaks what it tests.
class EstimateRulesTest : public EstimateCalcTest {
protected:
    void SetUp() override {
        EstimateCalcTest::SetUp();
        at(0).name = 4;
        at(0).amount = money(10000);
        at(1).item = 1;
        at(1).amount = money(-10000);
        trans().SetTotTargets(2);
        at(2).item = 10;
        at(2).amount = money(0);
        at(2).isTransTax = true;
    }
    bool valid(bool warn) {
        alerts.shown.clear();
        const int16_t lines = trans().lastTarg;
        const bool ok = ValidateEstimate(*edit, warn);
        // Checking must not change the number of lines, whether the estimate is accepted or
        // refused.
        EXPECT_EQ(trans().lastTarg, lines);
        return ok;
    }
};

TEST_F(EstimateRulesTest, AnEstimateNeedsACustomerAPositiveTotalAndItsTaxLine) {
    using Change = std::function<void(TransType&, TEditType&)>;
    struct Case {
        const char* what;
        Change change;
        bool warn;
        int32_t warning; // 1501/n, 0 valid, negative: refused without a word
    };
    const auto onlyTax = [](TransType& t, TEditType&) {
        // Moves the tax line over the service before cutting the rest, so the tax line is the only
        // one left.
        t.targs[1] = t.targs[2];
        t.SetTotTargets(1);
    };
    // Where two rules are broken, the missing customer is reported before the negative total.
    // Refusal 11, only a tax line, shows its message even when warnings are off, while a missing
    // customer is then refused in silence.
    const Case cases[] = {
        {"as it stands", [](TransType&, TEditType&) {}, true, 0},
        {"no customer:job, negative too",
         [](TransType& t, TEditType&) {
             t.targs[0].name = 0;
             t.targs[0].amount = money(-100);
         },
         true, 9},
        {"a negative total", [](TransType& t, TEditType&) { t.targs[0].amount = money(-100); }, true, 10},
        {"no tax line", [](TransType& t, TEditType&) { t.SetTotTargets(1); }, true, 25},
        {"no tax line, old style",
         [](TransType& t, TEditType&) {
             t.SetTotTargets(1);
             // An estimate in the old tax style may do without the tax line that is otherwise
             // required.
             t.isOldTaxTrans = true;
         },
         true, 0},
        {"only the tax line", onlyTax, true, 11},
        {"only the tax line, silent", onlyTax, false, 11},
        {"the tax line behind a separator",
         [](TransType& t, TEditType& e) {
             // A blank line does not count as an item, so a separator above the tax line still
             // leaves an estimate with nothing on it.
             t.targs[1] = Target();
             e.oldT = std::make_shared<TransType>(t);
         },
         false, 11},
        {"silent refusals show nothing", [](TransType& t, TEditType&) { t.targs[0].name = 0; }, false, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the valid estimate again for each case; otherwise the changes of earlier cases
        // would add up.
        SetUp();
        c.change(trans(), *edit);
        EXPECT_EQ(valid(c.warn), c.warning == 0);
        EXPECT_EQ(shownTexts(),
                  c.warning > 0 ? QStringList{GetIndNSString(1501, uint16_t(c.warning))} : QStringList());
    }
}

TEST_F(EstimateRulesTest, TheAccountRequirementStopsOnlyWhenTheCompanyAsksForIt) {
    AddOnMain();
    TransView* view = TransViewGet(24);
    ASSERT_TRUE(view);
    at(0).accnt = 40;
    trans().SetTotTargets(3);
    at(3) = at(2);
    at(2) = Target();
    at(2).amount = money(500);
    at(2).memo = QStringLiteral("No account");
    PrefGetPref()->setRequireAccnts(false);
    alerts.shown.clear();
    EXPECT_TRUE(view->PreValidateTrans(edit.get(), true));
    PrefGetPref()->setRequireAccnts(true);
    // Without warnings the refusal is just as firm but shows nothing; the next call, with
    // warnings, brings the message.
    EXPECT_FALSE(view->PreValidateTrans(edit.get(), false));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_FALSE(view->PreValidateTrans(edit.get(), true));
    EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, 31)});
    // A line without an amount needs no account, so this change alone lets the estimate through.
    at(2).amount = money(0);
    EXPECT_TRUE(view->PreValidateTrans(edit.get(), true));
}

} // namespace

namespace {

// The rate on an invoice includes the markup: 230.00 / 2 is 115.00. An empty quantity takes the
// whole total as its rate, and an entered zero gives zero instead of a division. Without a markup
// the line's own rate stands, whatever the total says.
TEST_F(EstimateCalcTest, AnInvoiceShowsTheMarkedUpRate) {
    struct Case {
        const char* what;
        BalType quantity;
        BalType markup;
        int64_t rate;
    };
    const Case cases[] = {
        {"no markup: the rate", whole(-2), DollarType(), 10000},
        {"no quantity: the total", QuantityType(), percent(1500), 11500},
        {"quantity 0: nothing", qty(0), percent(1500), 0},
        {"total / quantity", whole(-2), percent(1500), 11500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target t;
        t.item = 1;
        t.unitPrice = money(10000);
        t.quantity = c.quantity;
        t.markup = c.markup;
        // Set by hand, not calculated: in the case without a markup it would give 115.00, so the
        // expected 100.00 shows that the total was not used.
        t.amount = c.quantity.IsEmpty() ? money(-11500) : money(-23000);
        EXPECT_EQ(cents(GetRateAdjustForMarkup(t)), c.rate);
    }
    // Services and groups link with type 18, a discount and a sales-tax item with 19.
    EXPECT_EQ(EstimateLinkTypeForItem(1), 18);
    EXPECT_EQ(EstimateLinkTypeForItem(7), 18) << "a group";
    EXPECT_EQ(EstimateLinkTypeForItem(3), 19) << "a discount";
    EXPECT_EQ(EstimateLinkTypeForItem(10), 19) << "a sales-tax item";
}

class EstimateStyleTest : public EstimateCalcTest {
protected:
    void SetUp() override {
        EstimateCalcTest::SetUp();
        style.m_GetDefaults();
    }
    // The value printed under the line's code of the field.
    StyleDataItem printed(const Target& t, int field) {
        StyleDataBuffer out;
        style.BuildFormDataToPrint(*edit, &t, int16_t(2 * field), out, 1);
        // A field that yields no data comes back as an empty item, so a caller can read its value
        // without checking first.
        return out.empty() ? StyleDataItem() : out.front();
    }
    EstimateStyle style;
};

// By default both columns are for the user's eyes: visible while editing, absent from what the
// customer receives.
TEST_F(EstimateStyleTest, ANewStyleShowsMarkupAndItemTotalOnScreenOnly) {
    for (int f : {EstimateStyleField::kMarkup, EstimateStyleField::kItemTotal}) {
        EXPECT_EQ(style.field(f).screen, 1) << f;
        EXPECT_EQ(style.field(f).print, 0) << f;
    }
    EXPECT_EQ(style.field(StyleField::kShipTo).screen, 0);
    EXPECT_EQ(style.field(StyleField::kShipTo).print, 0);
    EXPECT_EQ(style.field(StyleField::kTitle).title, GetIndNSString(150, 1));
}

// The customize dialog as the style's rules see it.
class FakeStyleDialog : public StyleEditDialog {
public:
    // Keeps the last state set for each object and counts refreshes, so the test can tell a box
    // that was set from one that was never touched.
    void enable(int16_t object, bool on) override { enabled[object] = on; }
    void highlight(int16_t, bool) override {}
    void refresh(int16_t object) override { ++refreshed[object]; }
    void setText(int16_t, const QString&) override {}
    std::map<int16_t, bool> enabled;
    std::map<int16_t, int> refreshed;
};

// The item total follows the markup on the dialog's copy, for screen and for print; its own boxes, the
// item's and the total's screen boxes and field 11's are never usable.
TEST_F(EstimateStyleTest, TheItemTotalFollowsTheMarkupInTheCustomizeDialog) {
    constexpr int16_t kCostScreenBox = 12478, kCostPrintBox = 12479, kCostOnObject = 12481,
                      kCostPrintObject = 12482;
    struct Case {
        int16_t markupScreen, markupPrint;
        int16_t costScreen, costPrint;
        bool onObject, printObject;
    };
    // The first object is enabled when the total shows on screen or in print, the second only when
    // it prints; the last row, print without screen, tells the two apart.
    const Case cases[] = {
        {0, 0, 0, 0, false, false},
        {1, 1, 1, 1, true, true},
        {1, 0, 1, 0, true, false},
        {0, 1, 0, 1, true, true},
    };
    for (const Case& c : cases) {
        FakeStyleDialog dialog;
        StyleEdit copy = style.mEdit;
        // Switched on so that the check further down proves the rules switch it off again.
        copy.fields[size_t(StyleField::kProject)].screen = 1;
        copy.fields[size_t(EstimateStyleField::kMarkup)].screen = c.markupScreen;
        copy.fields[size_t(EstimateStyleField::kMarkup)].print = c.markupPrint;
        style.m_SynchronizeCheckBoxes(&dialog, copy, EstimateStyleField::kMarkup);
        const StyleFieldRecord& cost = copy.fields[size_t(EstimateStyleField::kItemTotal)];
        const std::string at = std::to_string(c.markupScreen) + "/" + std::to_string(c.markupPrint);
        EXPECT_EQ(cost.screen, c.costScreen) << at;
        EXPECT_EQ(cost.print, c.costPrint) << at;
        // A box is redrawn only when its value changes. The copy starts with screen 1 and print 0,
        // so each refresh is expected only where the result differs from that.
        EXPECT_EQ(dialog.refreshed[kCostScreenBox], c.costScreen != 1 ? 1 : 0) << at;
        EXPECT_EQ(dialog.refreshed[kCostPrintBox], c.costPrint != 0 ? 1 : 0) << at;
        if (c.costPrint != 0) {
            EXPECT_GT(Bal2Double(cost.width), 0) << at << ": a printed column gets its width";
        }
        EXPECT_EQ(dialog.enabled[kCostOnObject], c.onObject) << at;
        EXPECT_EQ(dialog.enabled[kCostPrintObject], c.printObject) << at;
        // at() fails for an object never touched, so the box must have been disabled explicitly;
        // the brackets used above would read a missing entry as false.
        EXPECT_FALSE(dialog.enabled.at(kCostScreenBox)) << at;
        EXPECT_FALSE(dialog.enabled.at(kCostPrintBox)) << at;
        EXPECT_EQ(copy.fields[size_t(StyleField::kProject)].screen, 0) << at;
        EXPECT_EQ(copy.fields[size_t(StyleField::kItem)].screen, 1) << at;
        // The dialog works on its copy: the style's own fields wait for OK.
        EXPECT_EQ(style.field(EstimateStyleField::kItemTotal).screen, 1) << at;
    }
    // The totals block carries its two other fields with it.
    FakeStyleDialog dialog;
    StyleEdit copy = style.mEdit;
    // Opposite values for screen and print show that each is carried over separately.
    copy.fields[size_t(StyleField::kTotal)].screen = 0;
    copy.fields[size_t(StyleField::kTotal)].print = 1;
    style.m_SynchronizeCheckBoxes(&dialog, copy, StyleField::kTotal);
    for (int f : {47, 48}) {
        EXPECT_EQ(copy.fields[size_t(f)].screen, 0) << f;
        EXPECT_EQ(copy.fields[size_t(f)].print, 1) << f;
    }
}

// While the markup stays off the paper, the rate has to contain it or the line would not add up:
// 230.00 / 2 prints as 115.00. Once the markup column prints, the rate goes back to its own
// 100.00.
TEST_F(EstimateStyleTest, TheRatePrintsAsTheCustomerPaysItWhileTheMarkupDoesNot) {
    Target t;
    t.item = 1;
    t.quantity = whole(-2);
    t.unitPrice = money(10000);
    t.markup = percent(1500);
    t.nomTotal = money(-20000);
    t.amount = money(-23000);
    const auto amountOf = [](const StyleDataItem& d) {
        // A field holding something other than an amount gives a default value instead of an
        // exception.
        const PR_VAL* v = std::get_if<PR_VAL>(&d.value);
        return v ? *v : PR_VAL();
    };
    EXPECT_EQ(amountOf(printed(t, StyleField::kRate)), PeloraBalToPrintBal(money(11500), false));
    style.field(EstimateStyleField::kMarkup).print = 1;
    EXPECT_EQ(amountOf(printed(t, StyleField::kRate)), PeloraBalToPrintBal(money(10000), false));
    // A sales-tax line prints no item total and no markup.
    t.item = 10;
    EXPECT_TRUE(amountOf(printed(t, EstimateStyleField::kItemTotal)).empty);
    EXPECT_TRUE(amountOf(printed(t, EstimateStyleField::kMarkup)).empty);
    // The rate's label: the plain rate title while the markup does not print and the title is the
    // estimate's own; a title of the user's stays.
    style.field(EstimateStyleField::kMarkup).print = 0;
    const PrctLine label{64, 0, 0, 60, 14, 1};
    EXPECT_EQ(style.GetLabelString(label, StyleField::kRate),
              style.m_GetBaseDefaultString(StyleField::kRate));
    // Replaces the estimate's own title, after which the label must no longer switch to the plain
    // one.
    style.field(StyleField::kRate).title = QStringLiteral("Price");
    EXPECT_EQ(style.GetLabelString(label, StyleField::kRate), QStringLiteral("Price"));
}

// On paper the customer message and the estimate total sit in the footer under the table: the message's
// label and text drop below the table and take the footer line's height; the total's figure starts 50
// points into its box, one point lower and shorter.
TEST_F(EstimateStyleTest, TheMessageAndTheTotalPrintInTheFooter) {
    // Layout units per point; the page below is 540 by 720 points with margins of 36.
    constexpr int32_t kPt = 500;
    PR_PAGEMETRIC page;
    page.wh1 = {540 * kPt, 720 * kPt};
    page.lmtm = {36 * kPt, 36 * kPt};
    const StyleFormLayout l = StyleBuildLayout(style, page);
    std::map<int16_t, D_RECT> at;
    for (const StylePrintField& f : l.fields)
        at[f.field] = f.rect;
    // Checked first, because the brackets below would quietly create a rectangle for a field the
    // layout left out.
    ASSERT_TRUE(at.count(74) && at.count(75) && at.count(80) && at.count(81));
    const int32_t footerLine = style.mFooterExtra * kPt;
    EXPECT_GT(footerLine, 0);
    // At least 4 points below the table's bottom edge.
    EXPECT_GE(at[74].y, (style.mTableBottom + 4) * kPt) << "the message's label is under the table";
    EXPECT_EQ(at[75].y - at[74].y, 14 * kPt) << "the layout's own distance stays";
    EXPECT_EQ(at[74].h, footerLine);
    EXPECT_EQ(at[75].h, footerLine);
    EXPECT_EQ(at[81].x - at[80].x, 50 * kPt);
    EXPECT_EQ(at[81].w, at[80].w - 50 * kPt);
    EXPECT_EQ(at[81].y - at[80].y, 1 * kPt);
    EXPECT_EQ(at[81].h, at[80].h - 1 * kPt);
}

TEST_F(EstimateStyleTest, StoredEstimateColumnsRoundTripAndBadOnesFallBack) {
    style.field(EstimateStyleField::kMarkup).print = 1;
    style.field(EstimateStyleField::kMarkup).order = 5;
    style.field(EstimateStyleField::kMarkup).title = QStringLiteral("Margin");
    CustomStyle record;
    style.m_StyleToCustomStyle(record, QStringLiteral("Mine"));
    // Bit 7 of the second print word is where the record keeps the markup's print box.
    EXPECT_TRUE(record.printBits2 & (1u << 7));
    EXPECT_EQ(record.estMarkupOrder, 5);
    // A second style with the defaults, so the title and order found in it can only have come from
    // the record.
    EstimateStyle back;
    back.m_GetDefaults();
    back.m_CustomStyleToStyle(record);
    EXPECT_EQ(back.field(EstimateStyleField::kMarkup).title, QStringLiteral("Margin"));
    EXPECT_EQ(back.field(EstimateStyleField::kMarkup).order, 5);
    // Values out of range are replaced, not clamped to the nearest limit: order 99 becomes 0 and a
    // width of 500 becomes 10.
    record.estMarkupOrder = 99;
    record.estMarkupWidth = RecordAmounts::make(whole(500));
    back.m_CustomStyleToStyle(record);
    EXPECT_EQ(back.field(EstimateStyleField::kMarkup).order, 0);
    EXPECT_EQ(Bal2Double(back.field(EstimateStyleField::kMarkup).width), 10.0);
}

} // namespace
