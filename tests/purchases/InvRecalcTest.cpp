// The sales-form line calculator: subtotals and groups, percentage lines, discounts and the taxable total.

#include "purchases/InvRecalc.h"
#include "records/RecNumLookup.h"
#include "transactions/engine/TransServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items 100 + type are of that type.
class ItemTypes : public TransEngineServices {
public:
    int16_t itemType(int16_t item) const override {
        return item >= 100 && item <= 112 ? int16_t(item - 100) : TransEngineServices::itemType(item);
    }
};

constexpr int16_t kService = 100;
constexpr int16_t kAssembly = 102;
constexpr int16_t kSubtotal = 106;
constexpr int16_t kGroup = 107;
constexpr int16_t kDiscount = 108;
constexpr int16_t kPayment = 109;
constexpr int16_t kTax = 110;
constexpr int16_t kGroupEnd = int16_t(kBuiltInGroupItemRecNum);

BalType money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}
BalType percent(int whole) {
    return QntyCreate(whole < 0 ? kBalNegative : kBalPositive, uint32_t(whole < 0 ? -whole : whole), 0, true);
}
int64_t cents(BalType b) {
    const int64_t c = int64_t(b.AsPennies());
    return b.IsNegative() ? -c : c;
}

struct Line {
    int16_t item;
    int64_t cents = 0;
    bool taxable = false;
    int rate = 0; // a percentage when nonzero
};

class InvRecalcTest : public ::testing::Test {
protected:
    void SetUp() override { SetTransServices(&types); }
    void TearDown() override { SetTransServices(nullptr); }

    // Runs one pass over the lines (line 0 is the source line) and answers the lines' amounts.
    std::vector<int64_t> run(const std::vector<Line>& lines, bool customerTaxable = true,
                             bool invert = false) {
        trans = TransType();
        trans.SetTotTargets(int16_t(lines.size()));
        trans.nameTaxable = customerTaxable; // the form's Tax box
        for (size_t i = 0; i < lines.size(); ++i) {
            Target& t = trans.targs[i + 1];
            t.item = lines[i].item;
            t.amount = money(lines[i].cents);
            t.isTaxable = lines[i].taxable;
            t.unitPrice = lines[i].rate ? percent(lines[i].rate) : money(lines[i].cents);
        }
        calc = std::make_unique<InvRecalcType>(invert);
        std::vector<int64_t> out;
        for (size_t i = 1; i <= lines.size(); ++i) {
            calc->AddTarg(trans, uint32_t(i));
            out.push_back(cents(trans.targs[i].amount));
        }
        return out;
    }
    int64_t total(int16_t kind) const { return cents(calc->formTotals[size_t(kind)]); }

    ItemTypes types;
    TransType trans;
    std::unique_ptr<InvRecalcType> calc;
};

TEST_F(InvRecalcTest, SubtotalsAndGroupsShowTheSumsOfTheirScopes) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::vector<int64_t> amounts;
    };
    const Case cases[] = {
        {"A, B, subtotal, C, subtotal",
         {{kService, 1000}, {kService, 2000}, {kSubtotal}, {kService, 500}, {kSubtotal}},
         {1000, 2000, 3000, 500, 500}},
        {"A, subtotal, B, subtotal, subtotal: the last since the start",
         {{kService, 1000}, {kSubtotal}, {kService, 2000}, {kSubtotal}, {kSubtotal}},
         {1000, 1000, 2000, 2000, 3000}},
        {"a group's end shows its lines, payments and discounts included, and a discount after it is based "
         "on it",
         {{kService, 700},
          {kGroup},
          {kService, 1000},
          {kPayment, -200},
          {kGroupEnd},
          {kDiscount, 0, false, -10}},
         {700, 0, 1000, -200, 800, -80}},
        {"subtotal, -10 % and -5 % both of the subtotal, then a subtotal of all three",
         {{kService, 10000}, {kSubtotal}, {kDiscount, 0, false, -10}, {kDiscount, 0, false, -5}, {kSubtotal}},
         {10000, 10000, -1000, -500, 8500}},
        {"assembly lines add to nothing but end a run of discounts and become the base",
         {{kService, 1000}, {kDiscount, 0, false, -10}, {kAssembly, 400}, {kDiscount, 0, false, -50}},
         {1000, -100, 400, -200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.lines), c.amounts);
    }
    run(cases[0].lines);
    EXPECT_EQ(total(IR_AMOUNT), 3500); // subtotals are not totalled
}

TEST_F(InvRecalcTest, TaxableTotalsDiscountsAndPercentageLines) {
    // A taxable flat discount is spread over the taxable part of what it discounts: scale(-10, 100, 200).
    run({{kService, 10000, true}, {kService, 10000, false}, {kDiscount, -1000, true}});
    EXPECT_EQ(total(IR_TAXABLE), 9500);
    EXPECT_EQ(cents(calc->salesTotal), 19000);
    run({{kService, 10000, true}, {kService, 10000, false}, {kDiscount, -1000, false}});
    EXPECT_EQ(total(IR_TAXABLE), 10000);

    // A taxable percentage discount right after a taxable line is based on it and lowers the taxable total.
    EXPECT_EQ(run({{kService, 5000, true}, {kDiscount, 0, true, -10}}), (std::vector<int64_t>{5000, -500}));
    EXPECT_EQ(total(IR_TAXABLE), 4500);

    // A percentage tax item: of the taxable base for a taxable customer, zero otherwise or right after a
    // discount.
    EXPECT_EQ(run({{kService, 5000, true}, {kSubtotal}, {kTax, 0, false, 8}}).back(), 400);
    EXPECT_EQ(run({{kService, 5000, true}, {kSubtotal}, {kTax, 0, false, 8}}, false).back(), 0);
    EXPECT_EQ(run({{kService, 5000, true}, {kDiscount, -100, false}, {kTax, 0, false, 8}}).back(), 0);

    // A percentage payment comes out negative when inverting, whatever the base's sign.
    EXPECT_EQ(run({{kService, -5000}, {kPayment, 0, false, 10}}, true, true).back(), -500);
    EXPECT_EQ(run({{kService, 5000}, {kPayment, 0, false, 10}}, true, true).back(), -500);
    EXPECT_EQ(run({{kService, 5000}, {kPayment, 0, false, 10}}, true, false).back(), 500);
}

TEST_F(InvRecalcTest, LinesWithoutAnItemAndReceivableQuantities) {
    // No item and no amount: nothing changes, not even the base of the next percentage line.
    run({{kService, 1000}, {0, 0}, {kDiscount, 0, false, -10}});
    EXPECT_EQ(cents(trans.targs[3].amount), -100);
    trans.targs[2].item = 0;
    EXPECT_FALSE(calc->AddTarg(trans, 2));

    // No item with an amount is a sale line that adds no quantity; an empty quantity on a receivable
    // line counts as one.
    run({{0, 2500, true}, {kService, 1000}});
    EXPECT_EQ(total(IR_TAXABLE), 2500);
    uint32_t whole = 0, fraction = 0;
    calc->receivableQty.GetQty(&whole, &fraction);
    EXPECT_EQ(whole, 1u); // the service's empty quantity, nothing for the line without an item

    // The calculator reports a changed amount.
    TransType t;
    t.SetTotTargets(2);
    t.targs[1].item = kService;
    t.targs[1].amount = money(1000);
    t.targs[1].unitPrice = money(1000);
    t.targs[2].item = kSubtotal;
    InvRecalcType once(false);
    EXPECT_FALSE(once.AddTarg(t, 1));
    EXPECT_TRUE(once.AddTarg(t, 2));
}

} // namespace
