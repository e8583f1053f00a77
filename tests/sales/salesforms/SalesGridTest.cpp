// The line grid's calculations without a window: rows, typed amounts, groups, deleting, stock and the
// whole transaction's recalculation.

#include "../SalesFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesTax.h"

using namespace salestest;

namespace {

// Drives the sales grid's calculation functions on a transaction in memory and checks the rows,
// the header and the alerts they leave behind. A test writes rows into trans(), calls a function
// on the edit buffer and reads trans().targs back. Row 0 is the header, whose amount is the total,
// and rows 1 to lastTarg are the lines. Sales on an invoice have negative quantities and amounts,
// while the total is positive. The validators return true to refuse; adding, deleting and the
// stock check return false when they do not go through.
constexpr int16_t kEnd = int16_t(kBuiltInGroupItemRecNum);

// A window that only counts what it was asked.
struct CountingGrid : InvoiceGridView {
    void linesChanged() override { ++moves; }
    int moves = 0;
};

class SalesGridTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // money() takes cents, so the service costs 25.00 and the part 10.00. The expected amounts
        // of the group tests are worked out from these two prices.
        fake.addItem(1, kItemTypeService, money(2500)).taxable = true;
        Item& part = fake.addItem(2, kItemTypeInventory, money(1000), QStringLiteral("Widget"));
        // Five on hand is the limit the stock test works at: selling five passes, selling six
        // warns.
        part.qtyOnHand = whole(5);
        fake.addItem(3, kItemTypeDiscount, money(1000));
        fake.addItem(9, kItemTypePayment, money(0)).postAccnt = 31;
        // percent(400) is 4 %; the total test expects 4.00 of tax on a taxable 100.00.
        fake.addItem(10, kItemTypeSalesTax, percent(400)).taxAgency = 50;
        // The service stands in the kit twice, once with a quantity of one and once with an empty
        // quantity. Both come out at 25.00, because an empty quantity counts as one unit.
        Item& kit = fake.addGroup(7, kItemTypeGroup, {1, 2, 1});
        kit.groupQty[0] = whole(1);
        kit.groupQty[1] = whole(2);
        kit.groupQty[2] = QuantityType();
        kit.desc = QStringLiteral("Kit");
        // A group without members still makes two lines when it is entered, the group and its
        // closing line.
        fake.addGroup(8, kItemTypeGroup, {});
        trans().SetTotTargets(1);
        trans().nameTaxable = true;
    }
    // Starts at 1 because row 0 is the header. A group's closing line shows up as kEnd.
    std::vector<int16_t> items() {
        std::vector<int16_t> out;
        for (int16_t i = 1; i <= trans().lastTarg; ++i) {
            out.push_back(trans().targs[size_t(i)].item);
        }
        return out;
    }
    // The amounts keep their stored signs, so a sale of 25.00 on an invoice reads as -2500.
    std::vector<int64_t> amounts() {
        std::vector<int64_t> out;
        for (int16_t i = 1; i <= trans().lastTarg; ++i) {
            out.push_back(cents(trans().targs[size_t(i)].amount));
        }
        return out;
    }
    CountingGrid grid;
};

// An empty quantity acts as one unit in the form's own direction, minus one on an invoice and plus
// one on a credit memo. A discount typed as 10.00 turns its rate to -10.00, so the invoice row
// gets -1 x -10.00 = 10.00, which lowers the sale, and the credit memo row gets -10.00. Four
// services on an invoice are -4 x 25.00 = -100.00.
TEST_F(SalesGridTest, ARowsAmountAndSignsFollowItsItemAndTheForm) {
    struct Case {
        const char* what;
        int16_t view;
        int16_t item;
        BalType quantity;
        BalType rate;
        int64_t rateAfter; // cents
        int64_t amount;
    };
    const Case cases[] = {
        {"a discount typed 10.00", 4, 3, QuantityType(), money(1000), -1000, 1000},
        {"a discount on a credit memo", 6, 3, QuantityType(), money(1000), -1000, -1000},
        {"four of a service", 4, 1, whole(-4), money(2500), 2500, -10000},
        {"four on a credit memo", 6, 1, whole(4), money(2500), 2500, 10000},
        {"a payment of 50.00", 4, 9, QuantityType(), money(5000), -5000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit->view = c.view;
        Target& t = trans().targs[1];
        t.item = c.item;
        t.quantity = c.quantity;
        t.unitPrice = c.rate;
        InvoiceUpdateCalcFields(nullptr, *edit, 1, InvoiceColumn::kRate);
        EXPECT_EQ(cents(t.unitPrice), c.rateAfter);
        EXPECT_EQ(cents(t.amount), c.amount);
    }
}

// The typed amount stays and another figure gives way. With -4 units, -10.00 makes a rate of 2.50,
// written qty(250000) because qty() counts hundred-thousandths. Zero differs from empty: a
// quantity of zero is solved for, -10.00 / 5.00 = -2, while an empty one stays empty and the rate
// takes the full 10.00.
TEST_F(SalesGridTest, ATypedAmountSetsTheRateOrTheQuantity) {
    struct Case {
        const char* what;
        BalType quantity;
        BalType rate;
        BalType rateAfter;
        BalType quantityAfter;
    };
    const Case cases[] = {
        {"quantity 4: rate = amount / 4", whole(-4), money(100), qty(250000), whole(-4)},
        {"no quantity: rate = amount", QuantityType(), money(100), money(1000), QuantityType()},
        {"quantity 0: quantity = amount / rate", qty(0), money(500), money(500), whole(-2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target& t = trans().targs[1];
        t.item = 1;
        t.quantity = c.quantity;
        t.unitPrice = c.rate;
        // The amount has the sign of an invoice line, so dividing it by a negative quantity yields
        // a positive rate.
        t.amount = money(-1000);
        InvoiceUpdateAmountField(*edit, 1);
        EXPECT_EQ(BalCompare(t.unitPrice, c.rateAfter), 0) << Bal2Double(t.unitPrice);
        EXPECT_EQ(BalCompare(t.quantity, c.quantityAfter), 0) << Bal2Double(t.quantity);
        EXPECT_EQ(cents(t.amount), -1000);
    }
}

// The largest amount accepted is 99,999,999.99; one cent more is refused. The limit holds for the
// product too: 4,000,000 units at the row's 25.00 make exactly 100,000,000.00. A percentage may be
// the rate of a service on an invoice, but not of an inventory part, and not on a purchase order.
TEST_F(SalesGridTest, RatesAndAmountsThatCannotStandAreRefused) {
    struct Case {
        const char* what;
        int16_t view;
        int16_t item;
        int16_t field;
        BalType value;
        int32_t warning; // 0: accepted
    };
    const Case cases[] = {
        {"a percentage on an inventory part", 4, 2, InvoiceColumn::kRate, percent(1000), 396},
        {"a percentage on a purchase order", 17, 1, InvoiceColumn::kRate, percent(1000), 390},
        {"a percentage on a service", 4, 1, InvoiceColumn::kRate, percent(1000), 0},
        {"an amount of 100,000,000.00", 4, 1, InvoiceColumn::kRate, money(10000000000), 139},
        {"99,999,999.99", 4, 1, InvoiceColumn::kRate, money(9999999999), 0},
        {"a quantity that makes it too large", 4, 1, InvoiceColumn::kQuantity, whole(-4000000), 139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        edit->view = c.view;
        trans().targs[1].item = c.item;
        trans().targs[1].quantity = QuantityType();
        // The quantity case needs this rate to multiply with. The row is reset for each case, so
        // no figure is carried over from the one before.
        trans().targs[1].unitPrice = money(2500);
        // The || skips the amount check once the price is refused, so a bad rate is not judged a
        // second time as an amount.
        const bool refused = InvoiceValidatePrice(*edit, 1, c.value, true) ||
                             InvoiceValidateAmount(*edit, 1, c.field, c.value, true);
        EXPECT_EQ(refused, c.warning != 0);
        EXPECT_EQ(shownTexts(),
                  c.warning ? QStringList{GetIndNSString(2000, uint16_t(c.warning))} : QStringList());
    }
}

// Entering a group expands it in place: the group line at 0.00, a line per member and a closing
// line with their sum, 25.00 + 2 x 10.00 + 25.00 = 70.00. The header total is 70.00 as well, so
// the closing line, which repeats what its members already hold, must not be added again.
TEST_F(SalesGridTest, AGroupBringsItsMembersAndAClosingLineThatPrintsAlone) {
    ASSERT_TRUE(InvoiceAddItem(nullptr, *edit, 1, 7, &grid));
    EXPECT_EQ(items(), (std::vector<int16_t>{7, 1, 2, 1, kEnd}));
    EXPECT_EQ(amounts(), (std::vector<int64_t>{0, -2500, -2000, -2500, -7000}));
    for (int16_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(trans().targs[size_t(i)].dontPrintTarg, i != 5) << i;
    }
    EXPECT_EQ(trans().targs[5].memo, QStringLiteral("Kit"));
    RecalcInvoice(*edit);
    EXPECT_EQ(cents(trans().targs[0].amount), 7000);

    // From one kit to three: every member triples, the empty quantity as one unit.
    EXPECT_FALSE(InvoiceValidateGroupQty(*edit, 1, whole(-3), true));
    // Three kits make -75.00, -60.00 and -75.00, and the closing line -210.00. The header is read
    // after another RecalcInvoice, which brings the total up to 210.00.
    InvoiceUpdateGroupCalcFields(nullptr, *edit, 1, whole(-3));
    RecalcInvoice(*edit);
    EXPECT_EQ(amounts(), (std::vector<int64_t>{0, -7500, -6000, -7500, -21000}));
    // Row 4 is the member whose group quantity was empty; it now has a real quantity of -3.
    EXPECT_EQ(BalCompare(trans().targs[4].quantity, whole(-3)), 0);
    EXPECT_EQ(cents(trans().targs[0].amount), 21000);

    // Zero kits are refused. The list holds this one warning, so the change to three kits raised
    // none.
    EXPECT_TRUE(InvoiceValidateGroupQty(*edit, 1, qty(0), true));
    EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, 667)});
}

// A group's lines go together, whichever end is deleted. From the closing line the five lines
// vanish without a question; from the group line the user is asked first, and answer 2 keeps the
// block while answer 1 removes it.
TEST_F(SalesGridTest, AGroupBlockGoesWholeAndAnEmptyGroupLeavesItsClosingLineAlone) {
    line(1, 1, money(-100));
    trans().SetTotTargets(2);
    ASSERT_TRUE(InvoiceAddItem(nullptr, *edit, 2, 7, &grid));
    ASSERT_EQ(trans().lastTarg, 6);

    EXPECT_TRUE(InvoiceDeleteLines(*edit, 6, 1, &grid));
    EXPECT_EQ(items(), (std::vector<int16_t>{1}));

    // The deletion left one line, so a second row has to be made before a group can be entered
    // there again.
    trans().SetTotTargets(2);
    ASSERT_TRUE(InvoiceAddItem(nullptr, *edit, 2, 7, &grid));
    alerts.answer(2);
    EXPECT_FALSE(InvoiceDeleteLines(*edit, 2, 1, &grid));
    // One alert in the whole test so far, which shows that the deletion from the closing line
    // asked nothing.
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(textOf(alerts.shown[0]), GetIndNSString(4700, 38));
    EXPECT_EQ(trans().lastTarg, 6);
    alerts.answer(1);
    EXPECT_TRUE(InvoiceDeleteLines(*edit, 2, 1, &grid));
    EXPECT_EQ(items(), (std::vector<int16_t>{1}));

    trans().SetTotTargets(2);
    ASSERT_TRUE(InvoiceAddItem(nullptr, *edit, 2, 8, &grid));
    EXPECT_EQ(items(), (std::vector<int16_t>{1, 8, kEnd}));
    EXPECT_FALSE(InvoiceNewItem(nullptr, *edit, 2, 1, nullptr)) << "without a window the group stays";
    EXPECT_TRUE(InvoiceNewItem(nullptr, *edit, 2, 1, &grid));
    EXPECT_EQ(items(), (std::vector<int16_t>{1, 1}));
}

// Selling six of five warns and returns false. Repeating it still returns false but stays quiet,
// and going down to five returns true and arms the warning again.
TEST_F(SalesGridTest, StockBelowZeroWarnsOncePerLineUntilTheQuantityIsLowered) {
    line(1, 2, money(-6000));
    // Takes the quantity as an invoice stores it, negative for a sale.
    auto check = [&](int64_t wholeUnits) {
        return InvoiceCheckInventory(nullptr, *edit, 1, whole(wholeUnits));
    };
    const QString warning =
        StringExt::stringFromParamString(GetIndNSString(2000, 318), {QStringLiteral("Widget")});
    EXPECT_FALSE(check(-6));
    EXPECT_FALSE(check(-6));
    EXPECT_EQ(shownTexts(), QStringList{warning});
    EXPECT_TRUE(check(-5));
    EXPECT_FALSE(check(-6));
    EXPECT_EQ(shownTexts(), (QStringList{warning, warning}));

    // The stored invoice's own quantity is given back; another line of the item is taken away.
    *edit->oldT = trans();
    edit->oldT->targs[1].quantity = whole(-4);
    line(2, 2, money(-1000));
    trans().targs[2].quantity = whole(-3);
    // 5 on hand + 4 given back - 3 on the other line = 6. Selling six then leaves exactly zero,
    // which passes.
    EXPECT_EQ(BalCompare(CurrentQtyOnHand(*edit, 1), whole(6)), 0);
    EXPECT_TRUE(InvoiceCheckInventory(nullptr, *edit, 1, whole(-6)));
}

// Just the line marked taxable is taxed: 4 % of 100.00 is 4.00, kept with the lines' negative sign
// as -400. The total is 100.00 + 50.00 + 4.00 = 154.00.
TEST_F(SalesGridTest, TheTotalTakesTheTaxOfTheTaxableLines) {
    line(1, 1, money(-10000));
    trans().targs[1].isTaxable = true;
    line(2, 3, money(-5000));
    ASSERT_EQ(SetTransTaxItem(nullptr, *edit, 10, false), 1);
    RecalcInvoice(*edit);
    EXPECT_EQ(cents(trans().taxTotal), -400);
    EXPECT_EQ(cents(trans().targs[0].amount), 15400);
    EXPECT_EQ(cents(SalesState(*edit).openBalance), 15400);
    // Payments applied to the invoice come off its balance due, not its total.
    SalesState(*edit).appliedAmount = money(4000);
    RecalcInvoice(*edit);
    EXPECT_EQ(cents(trans().targs[0].amount), 15400);
    EXPECT_EQ(cents(SalesState(*edit).openBalance), 11400);
    SalesState(*edit).appliedAmount = money(15400);
    RecalcInvoice(*edit);
    EXPECT_EQ(cents(SalesState(*edit).openBalance), 0) << "paid in full";
}

// A group is judged by its members too: group 11 fails on a sales receipt because of the payment
// in it. A tax item on a line is refused with 352 while the transaction has no tax item and with
// 351 when it is the transaction's own.
TEST_F(SalesGridTest, ItemsThatDoNotFitTheLineAreRefused) {
    fake.addGroup(11, kItemTypeGroup, {1, 9});
    fake.addItem(12, kItemTypeService, percent(500));
    struct Case {
        const char* what;
        int16_t view;
        int16_t item;
        int16_t taxItem;
        int32_t warning;
    };
    const Case cases[] = {
        {"a payment on a sales receipt", 5, 9, 0, 38},
        {"a group with a payment on a sales receipt", 5, 11, 0, 196},
        {"a tax item without the transaction's", 4, 10, 0, 352},
        {"the transaction's own tax on a line", 4, 10, 10, 351},
        {"a percentage item on a purchase order", 17, 12, 0, 390},
        {"a service", 4, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        edit->view = c.view;
        trans().taxItem = c.taxItem;
        EXPECT_EQ(InvoiceValidateItem(*edit, 1, c.item, true, false), c.warning != 0);
        EXPECT_EQ(shownTexts(),
                  c.warning ? QStringList{GetIndNSString(2000, uint16_t(c.warning))} : QStringList());
    }
}

// An estimate line of 10 at 100.00, of which earlier invoices billed 2 for 200.00.
struct FakeEstimate : SalesEstimateReader {
    // The figures are quantity, rate and amount, signed like an invoice line, and are the same
    // whichever line is asked about.
    bool linkedEstimateData(const Target&, EstimateFigures& out) const override {
        out = {whole(-10), money(10000), money(-100000)};
        return true;
    }
    bool linkedPriorInvoiceData(const Target&, EstimateFigures& out) const override {
        out = {whole(-2), money(10000), money(-20000)};
        return true;
    }
    // Answers from the flag alone, whatever record and time it is given, so the test can switch
    // the estimate to changed halfway.
    bool estimateChangedSince(int16_t, int32_t) const override { return changed; }
    bool changed = false;
};

// Percentages are shares of the estimate's 1,000.00: the 200.00 billed before is 20 %, this row's
// 300.00 is 30 %, together 50 %. The row can then be driven from either side, by its amount or by
// its percentage.
TEST_F(SalesGridTest, AProgressInvoiceShowsWhatWasBilledBeforeNowAndInAllAndWarnsPastTheEstimate) {
    FakeEstimate estimate;
    // The later calls find the reader through this global pointer, so it goes back to null at the
    // end, before the local object is gone.
    SetSalesEstimates(&estimate);
    PrefGetPref()->setIsProgressInvoiceActive(true);
    trans().targs[0].name = 1;
    line(1, 1, money(-30000), money(10000));
    trans().targs[1].quantity = whole(-3);
    trans().targs[1].itemFromEst = true;
    // Inside the lambda the parameter hides the helper function whole(); it is a number of full
    // percent points.
    auto pct = [](int whole) { return QntyCreate(kBalPositive, uint32_t(whole), 0, true); };

    InvoiceProgress p = InvoiceReadProgress(*edit, 1);
    EXPECT_EQ(cents(p.estAmount), 100000);
    EXPECT_EQ(cents(p.prevBilledAmount), 20000);
    EXPECT_EQ(BalCompare(p.prevPercent, pct(20)), 0) << Bal2Double(p.prevPercent);
    EXPECT_EQ(BalCompare(p.curPercent, pct(30)), 0) << Bal2Double(p.curPercent);
    EXPECT_EQ(BalCompare(p.totalPercent, pct(50)), 0) << Bal2Double(p.totalPercent);

    // 900.00 now on top of 200.00 before is 1,100.00, or 110 % of the estimate, which brings
    // warning 942. The call updates p in place.
    trans().targs[1].amount = money(-90000);
    InvoiceProgressAfterAmount(*edit, 1, p, true);
    EXPECT_EQ(BalCompare(p.totalPercent, pct(110)), 0) << Bal2Double(p.totalPercent);
    EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, 942)});

    // 25 % of the estimate is 250.00 and 2.5 of its 10 units, hence qty(-250000). With the 20 %
    // billed before, the total is 45 %.
    p.curPercent = pct(25);
    InvoiceUpdatePercentFields(*edit, 1, p, false);
    EXPECT_EQ(cents(trans().targs[1].amount), -25000);
    EXPECT_EQ(BalCompare(trans().targs[1].quantity, qty(-250000)), 0)
        << Bal2Double(trans().targs[1].quantity);
    EXPECT_EQ(BalCompare(p.totalPercent, pct(45)), 0);

    // A changed estimate warns of that instead.
    estimate.changed = true;
    trans().progInvEstModTime = 5;
    alerts.shown.clear();
    // The row stands at 45 %, within the estimate, so this alert comes from the changed estimate.
    InvoiceProgressAfterAmount(*edit, 1, p, true);
    EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, 949)});
    SetSalesEstimates(nullptr);
}

} // namespace
