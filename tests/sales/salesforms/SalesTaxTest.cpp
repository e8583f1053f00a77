// The sales-tax lines: building them from a tax item or group, their amounts (each member rounded on its
// own), moving them between the cache and the lines, and the checks of the tax item.

#include "../SalesFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "sales/salesforms/SalesTax.h"

using namespace salestest;

namespace {

// The fixture gives each test a small catalogue of tax items and two tax groups in the fake
// company, then exercises the sales-tax code on the lines of one open edit. Tax lines can live in
// two places, the ordinary lines after targs[0] or the separate taxTargs cache counted by
// numTaxTargs, and the helpers look at one each: cached() reads the cache, while layout() and
// shape() write and read the ordinary lines as a short string.
class SalesTaxTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // Rates are in hundredths of a percent, so 400 is 4 %. The agency is 50 plus the item
        // number, 60 for item 10, which lets a test recognise the agency from the item.
        for (auto [recNum, rate] : {std::pair{10, 400}, {11, 200}, {12, 25}, {13, 250}, {14, 250}}) {
            fake.addItem(int16_t(recNum), kItemTypeSalesTax, percent(rate)).taxAgency = int16_t(50 + recNum);
        }
        // Group 20 adds up to 4 + 2 + 0.25 = 6.25 %, and group 21 holds two equal rates of 2.5 %,
        // chosen so that rounding each one differs from rounding their sum.
        fake.addGroup(20, kItemTypeSalesTaxGroup, {10, 11, 12});
        fake.addGroup(21, kItemTypeSalesTaxGroup, {13, 14});
        fake.addItem(1, kItemTypeService, money(10000));
        trans().nameTaxable = true;
    }
    // The cached lines' amounts in cents.
    std::vector<int64_t> cached() {
        std::vector<int64_t> out;
        for (int16_t i = 0; i < trans().numTaxTargs; ++i) {
            out.push_back(cents((*trans().taxTargs)[size_t(i)].amount));
        }
        return out;
    }
    // Lines 1..n: 'i' an item line, 't' a tax line, '.' a blank line.
    void layout(const std::string& lines) {
        trans().SetTotTargets(int16_t(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            // targs[0] is the header, so character i describes line i + 1.
            Target& t = trans().targs[i + 1];
            t = Target();
            if (lines[i] == 'i') {
                t.item = 1;
                t.amount = money(-10000);
            } else if (lines[i] == 't') {
                t.item = 10;
                t.isTransTax = true;
                // The amount carries the zero-based position, -401 for the second character, so a
                // tax line that comes back in the wrong place is noticed.
                t.amount = money(-400 - int64_t(i));
            }
        }
    }
    std::string shape() {
        std::string out;
        for (int16_t i = 1; i <= trans().lastTarg; ++i) {
            const Target& t = trans().targs[size_t(i)];
            // The tax mark is tested before blankness, so a marked line reads as 't' whatever else
            // it holds.
            out += t.isTransTax ? 't' : TargIsBlank(trans(), i) ? '.' : 'i';
        }
        return out;
    }
};

// On 10.10 a rate of 2.5 % gives 0.2525, rounded to 0.25, and two members make 0.50, where 5 % at
// once would be 0.505. The group's own line holds the sum of the rounded members.
TEST_F(SalesTaxTest, EachLinesTaxIsRoundedOnItsOwnAndTheGroupAddsThem) {
    struct Case {
        const char* what;
        int16_t taxItem;
        int64_t taxable;
        bool customerTaxable;
        std::vector<int64_t> lines; // the first line, then the members
    };
    const Case cases[] = {
        {"three members on an invoice's 100.00", 20, -10000, true, {-625, -400, -200, -25}},
        {"2.5 % twice on 10.10 is 0.50, not 5 % of it", 21, -1010, true, {-50, -25, -25}},
        {"a credit memo's total keeps its sign", 10, 10000, true, {400}},
        {"a customer who pays no tax", 20, -10000, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trans().nameTaxable = c.customerTaxable;
        ASSERT_EQ(SetTransTaxItem(nullptr, *edit, c.taxItem, false), 1);
        EXPECT_EQ(cents(CalcTaxAmounts(trans(), money(c.taxable))), c.lines[0]);
        EXPECT_EQ(cached(), c.lines);
        // For a customer who pays no tax the lines stay in the cache with zero amounts, and the
        // first one is marked not to print.
        EXPECT_EQ((*trans().taxTargs)[0].dontPrintTarg, !c.customerTaxable);
    }
}

TEST_F(SalesTaxTest, AGroupsLinesPostToTheTaxAccountUnderEachAgencyAndTheCaptionSumsTheRates) {
    // The class is set on the header before the tax item is chosen, because the member lines are
    // expected to take it from there.
    trans().targs[0].clas = 9;
    ASSERT_EQ(SetTransTaxItem(nullptr, *edit, 20, true), 1);
    ASSERT_EQ(trans().numTaxTargs, 4);
    const TaxTargBlock& lines = *trans().taxTargs;
    EXPECT_EQ(lines[0].item, 20);
    EXPECT_EQ(lines[0].accnt, 0);
    EXPECT_EQ(lines[0].name, 0);
    EXPECT_EQ(lines[0].memo, QStringLiteral("About Item 20"));
    for (int16_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[size_t(i)].item, fake.items[20].subItems[size_t(i - 1)]);
        EXPECT_EQ(lines[size_t(i)].accnt, 30);
        EXPECT_EQ(lines[size_t(i)].name, 50 + lines[size_t(i)].item);
        EXPECT_EQ(lines[size_t(i)].clas, 9);
        EXPECT_TRUE(lines[size_t(i)].isTransTax && lines[size_t(i)].dontPrintTarg && lines[size_t(i)].noPost);
        EXPECT_TRUE(lines[size_t(i)].quantity.IsEmpty());
    }
    EXPECT_EQ(TaxPercentCaption(trans()), QStringLiteral("6.25%"));

    // Item 0 is a valid choice that empties the cache and still returns 1. View 17, a purchase
    // order, returns 0 and gets no tax lines even for a real tax item.
    EXPECT_EQ(SetTransTaxItem(nullptr, *edit, 0, false), 1);
    EXPECT_EQ(trans().numTaxTargs, 0);
    EXPECT_EQ(trans().taxItem, 0);
    edit->view = 17;
    EXPECT_EQ(SetTransTaxItem(nullptr, *edit, 10, false), 0);
    EXPECT_EQ(trans().numTaxTargs, 0);
}

TEST_F(SalesTaxTest, TaxLinesLeaveAndReturnKeepingSeparatorsBlankLinesAndTheirLimit) {
    struct Case {
        const char* what;
        std::string stored;
        std::string whileOpen;
        int16_t cached;
    };
    const Case cases[] = {
        {"a separator before the tax lines", "ii.t", "ii.", 1},
        {"trailing blank lines after them", "it..", "i..", 1},
        {"a blank line inside the block", "itt.t", "i", 4},
        {"no tax lines", "ii.", "ii.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh edit, so neither cached lines nor their recorded place
        // carry over from the case before.
        edit = NewTEditType();
        edit->view = 4;
        layout(c.stored);
        *edit->oldT = trans();
        const TransType stored = trans();
        // The return value is the place the lines were in before the call, which lets a caller put
        // them back afterwards.
        EXPECT_EQ(PrepareTaxTargs(edit.get(), kTaxLinesInCache), kTaxLinesInLines);
        EXPECT_EQ(shape(), c.whileOpen);
        EXPECT_EQ(trans().numTaxTargs, c.cached);
        {
            // The scope object returns the lines to the form only for its lifetime; leaving the
            // block moves them to the cache again, as the next check of the shape shows.
            StPrepareTaxTargs scope(edit.get(), kTaxLinesInLines);
            EXPECT_EQ(shape(), c.stored);
        }
        EXPECT_EQ(shape(), c.whileOpen);
        PrepareTaxTargs(edit.get(), kTaxLinesInLines);
        EXPECT_EQ(shape(), c.stored);
        for (int16_t i = 1; i <= stored.lastTarg; ++i) {
            EXPECT_EQ(cents(trans().targs[size_t(i)].amount), cents(stored.targs[size_t(i)].amount)) << i;
        }
    }
}

// There are 24 lines and three remain, so the last 21 go to the cache. The first cached amount is
// that of position 3, which shows the tax lines nearest the item are the ones left behind.
TEST_F(SalesTaxTest, MoreTaxLinesThanTheCacheHoldsStayOrdinaryLines) {
    layout("i" + std::string(23, 't'));
    EXPECT_EQ(InvoiceExtractTaxTargs(trans()), kMaxTaxTargs);
    EXPECT_EQ(trans().numTaxTargs, kMaxTaxTargs);
    EXPECT_EQ(trans().lastTarg, 3);
    EXPECT_EQ(shape(), "itt");
    EXPECT_EQ(cents((*trans().taxTargs)[0].amount), -400 - 3);
}

TEST_F(SalesTaxTest, FirstTaxLineSkipsBlankLinesAndStopsAtOtherLines) {
    for (auto [lines, first] : {std::pair{"itit", 4}, {"i.t.t.", 3}, {"ii", -1}, {"tt", 1}}) {
        SCOPED_TRACE(lines);
        layout(lines);
        EXPECT_EQ(FindFirstTaxTarg(trans()), first);
    }
}

TEST_F(SalesTaxTest, ATaxItemThatALineAlreadyChargesIsRefused) {
    struct Case {
        const char* what;
        int16_t onLine;
        int16_t chosen;
        bool refused;
        int32_t warning;
    };
    const Case cases[] = {
        {"a group holding the line's tax", 11, 20, true, 389},
        {"the same tax item", 10, 10, true, 389},
        {"a line of a group that holds the chosen tax", 20, 12, true, 389},
        {"another tax", 11, 21, false, 0},
        {"no tax item only warns", 1, 0, false, 339},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Alerts pile up across cases, so they are cleared before the one under test.
        alerts.shown.clear();
        line(1, c.onLine, money(-100));
        EXPECT_EQ(ValidateTaxItem(trans(), c.chosen, true), c.refused);
        const QStringList expected =
            c.warning ? QStringList{GetIndNSString(2000, int16_t(c.warning))} : QStringList();
        EXPECT_EQ(shownTexts(), expected);
    }
}

TEST_F(SalesTaxTest, AClosingLineShowsTheTaxMarkOnlyWhenTheGroupHidesItsTaxableMembers) {
    // The preference stays on throughout, so only the group's printSubs and the members' tax marks
    // decide the result.
    PrefGetPref()->setPrintTaxIndicator(true);
    Item& group = fake.addGroup(40, kItemTypeGroup, {1, 1});
    trans().nameIsTaxable = true;
    line(1, 40, DollarType());
    line(2, 1, money(-100));
    line(3, 1, money(-100));
    line(4, int16_t(kBuiltInGroupItemRecNum), money(-200));
    trans().targs[2].isTaxable = trans().targs[3].isTaxable = true;
    for (bool printSubs : {false, true}) {
        group.printSubs = printSubs;
        EXPECT_EQ(InvoiceShowTaxIndicator(*edit, 4, int16_t(kBuiltInGroupItemRecNum)), !printSubs);
    }
    group.printSubs = false;
    trans().targs[3].isTaxable = false;
    EXPECT_FALSE(InvoiceShowTaxIndicator(*edit, 4, int16_t(kBuiltInGroupItemRecNum)));
}

} // namespace
