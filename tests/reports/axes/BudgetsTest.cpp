/*
 * Checks how monthly budgets are stored, looked up and spread over date ranges. The tests write
 * budgets through put() and read them back by key, by fiscal year or through range(). The first
 * two repeat their lookups with the budget cache filled, so that the store and the cache must give
 * the same answers. The account-type lookup and the cache outlast a single test, which is why the
 * fixture restores the one and clears the other.
 */
#include "reports/axes/Budgets.h"
#include "../../transactions/TxnFixture.h"
#include "../ReportFakes.h"

#include <gtest/gtest.h>

namespace {

using txntest::Money;

DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}

// Expense account 7 and bank account 8.
class BudgetsTest : public txntest::CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        savedTypes = BudgetAccountTypes();
        // Account 8 gets type 0 and any other account type 12, which decides whether a period is
        // prorated or takes one month's figure.
        BudgetAccountTypes() = [](int16_t a) -> int16_t { return a == 8 ? 0 : 12; };
    }
    void TearDown() override {
        BudgetAccountTypes() = savedTypes;
        ClearBudgetCache();
        CompanyTest::TearDown();
    }
    // The year is kept as an offset from 1900, so 2011 becomes 111. The months start out cleared,
    // so a key that is put without months is an empty budget.
    BudAmountsType40 key(int16_t year, int16_t account, int16_t name = 0, int16_t clas = 0) {
        BudAmountsType40 r;
        r.year = int16_t(year - 1900);
        r.account = account;
        r.nameRID = name;
        r.classRID = clas;
        Clear12BudgetBals(&r);
        return r;
    }
    // Months are given from 1 to 12 and stored from index 0. The assertion leaves only this helper
    // when it fails; the calling test runs on.
    void put(BudAmountsType40 r, std::initializer_list<std::pair<int, int64_t>> months) {
        for (auto [m, cents] : months)
            r.monthAmounts[m - 1] = Money(cents);
        ASSERT_TRUE(PutBudget(doc->connection(), &r));
    }
    // Asks for all periods in one call, because the rounding of one period can depend on those
    // before it.
    std::vector<BalType> range(int16_t account, std::vector<std::pair<DateType, DateType>> periods,
                               bool* found = nullptr) {
        BudDateRange r = BudAllocDateRange(int16_t(periods.size()));
        r.account = account;
        for (size_t i = 0; i < periods.size(); ++i) {
            r.periods[i].start = periods[i].first;
            r.periods[i].end = periods[i].second;
        }
        const bool f = BudGetDateRange(&r, nullptr);
        if (found)
            *found = f;
        std::vector<BalType> out;
        for (const BudPeriod& p : r.periods)
            out.push_back(p.amount);
        return out;
    }
    std::function<int16_t(int16_t)> savedTypes;
};

// Expected figures by python3 fractions: round(f * month, 2), then the cents of the whole span.
TEST_F(BudgetsTest, PeriodsCountMonthsByTheirDays) {
    put(key(2011, 7), {{1, 10000}, {2, 5000}, {3, 20000}, {4, 10000}});
    put(key(2011, 8), {{2, 4000}, {3, 7000}});
    // The first pass reads without a filled cache, the second with one. Clearing at the end of the
    // pass keeps the cache from reaching later lookups.
    for (bool cached : {false, true}) {
        if (cached)
            FillBudgetCache();
        bool found = false;
        // Ten days of April's 100.00 are 33.33; the third period takes the remaining 33.34 so that
        // the three add up to the month.
        EXPECT_EQ(range(7,
                        {{D(2011, 4, 1), D(2011, 4, 10)},
                         {D(2011, 4, 11), D(2011, 4, 20)},
                         {D(2011, 4, 21), D(2011, 4, 30)}},
                        &found),
                  (std::vector<BalType>{Money(3333), Money(3333), Money(3334)}));
        EXPECT_TRUE(found);
        // The 1st to the 15th counts as half a month, not as 15/31, which would give 96.77 of the
        // 200.00.
        EXPECT_EQ(range(7, {{D(2011, 3, 1), D(2011, 3, 15)}, {D(2011, 3, 16), D(2011, 3, 31)}}),
                  (std::vector<BalType>{Money(10000), Money(10000)}));
        // 16/31 of January (51.61) and half of February (25.00).
        EXPECT_EQ(range(7, {{D(2011, 1, 16), D(2011, 2, 15)}}), (std::vector<BalType>{Money(7661)}));
        // A balance-sheet account takes the month of each period's end.
        EXPECT_EQ(range(8, {{D(2011, 1, 16), D(2011, 2, 15)}, {D(2011, 2, 16), D(2011, 3, 15)}}),
                  (std::vector<BalType>{Money(4000), Money(7000)}));
        // No budget in any year: empty and not found.
        const std::vector<BalType> none = range(9, {{D(2011, 1, 1), D(2011, 1, 31)}}, &found);
        // The April call left found true, so this also shows that the lookup writes false.
        EXPECT_FALSE(found);
        EXPECT_TRUE(none[0].IsEmpty());
        ClearBudgetCache();
    }
}

TEST_F(BudgetsTest, KeysStayApartAndEmptyBudgetsGo) {
    put(key(2011, 7), {{1, 100}});
    put(key(2011, 7, 0, 3), {{1, 200}});
    put(key(2011, 7, 5, 0), {{1, 300}});
    BudAmountsType40 both = key(2011, 7, 5, 3);
    both.monthAmounts[0] = Money(400);
    // A budget may carry a name or a class, but one with both is refused, and the lookups below
    // must not find it.
    EXPECT_FALSE(PutBudget(doc->connection(), &both));
    // An update replaces the key's own budget only.
    put(key(2011, 7, 0, 3), {{1, 250}});
    for (bool cached : {false, true}) {
        if (cached)
            FillBudgetCache();
        for (auto [name, clas, cents] : {std::tuple{0, 0, 100}, {0, 3, 250}, {5, 0, 300}}) {
            BudAmountsType40 r = key(2011, 7, int16_t(name), int16_t(clas));
            EXPECT_TRUE(ReadBudget(&r)) << name << "/" << clas;
            EXPECT_EQ(r.monthAmounts[0], Money(cents)) << name << "/" << clas;
        }
        BudAmountsType40 r = key(2011, 7, 5, 3);
        EXPECT_FALSE(ReadBudget(&r));
        ClearBudgetCache();
    }
    BudAmountsType40 empty = key(2011, 7, 0, 3);
    // Storing a budget with no amounts succeeds and removes its key, while the plain budget of the
    // same account stays.
    EXPECT_TRUE(PutBudget(doc->connection(), &empty));
    BudAmountsType40 r = key(2011, 7, 0, 3);
    EXPECT_FALSE(ReadBudget(&r));
    r = key(2011, 7);
    EXPECT_TRUE(ReadBudget(&r));
}

TEST_F(BudgetsTest, FiscalYearSpansTwoCalendarYears) {
    FiscalBegin fiscal(7);
    put(key(2011, 7), {{1, 111}, {7, 1}});
    put(key(2012, 7), {{12, 222}});
    BudAmountsType40 f = key(2011, 7);
    // With the year beginning in July, slot 0 goes to July 2011 (index 6), slot 5 to December
    // (index 11) and slot 6 to January 2012 (index 0). The months outside the fiscal year, 1.11
    // and 2.22, must survive, while July's old 0.01 is replaced.
    for (int slot = 0; slot < 12; ++slot)
        f.monthAmounts[slot] = Money(1000 + slot);
    ASSERT_TRUE(PutFiscalBudget(doc->connection(), &f));
    BudAmountsType40 y2011 = key(2011, 7), y2012 = key(2012, 7);
    ASSERT_TRUE(ReadBudget(&y2011));
    ASSERT_TRUE(ReadBudget(&y2012));
    EXPECT_EQ(y2011.monthAmounts[0], Money(111));
    EXPECT_EQ(y2011.monthAmounts[6], Money(1000));
    EXPECT_EQ(y2011.monthAmounts[11], Money(1005));
    EXPECT_EQ(y2012.monthAmounts[0], Money(1006));
    EXPECT_EQ(y2012.monthAmounts[5], Money(1011));
    EXPECT_EQ(y2012.monthAmounts[11], Money(222));
    BudAmountsType40 back = key(2011, 7);
    GetFiscalBudget(&back);
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ(back.monthAmounts[slot], Money(1000 + slot)) << slot;
}

} // namespace
