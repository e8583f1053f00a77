// Due and discount dates from standard and date-driven terms, month ends included, and a bill's dates
// following its transaction date.

#include "transactions/engine/DueDates.h"
#include "lists/kinds/EdListTerms.h"
#include "records/ListRecords.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

namespace {

// Years since 1900.
DateType d(int month, int day, int year) {
    // The arguments change places: d takes the month first, DateType the day, so d(1, 15, 2024)
    // becomes DateType(15, 1, 124).
    return DateType(day, month, year - 1900);
}

Term standard(int16_t dueDays, int16_t discPerc = 0, int16_t discDays = 0) {
    Term t;
    t.termsType = kTermsStandard;
    t.dueDays = dueDays;
    t.discPerc = discPerc;
    t.discDays = discDays;
    return t;
}

// Due on day `dueDay` of the month; paid within `minDays` of it moves on a month.
Term dateDriven(int16_t dueDay, int16_t minDays, int16_t discPerc = 0, int16_t discDay = 0) {
    Term t;
    t.termsType = kTermsDateDriven;
    // In these terms dueDays and discDays hold a day of the month; in standard terms the same
    // fields hold a count of days.
    t.dueDays = dueDay;
    t.minDays = minDays;
    t.discPerc = discPerc;
    t.discDays = discDay;
    return t;
}

class BillDelay : public TransEngineServices {
public:
    // Ten days shift each expected due date below visibly away from the transaction date.
    int16_t billDueDateDelay() const override { return 10; }
};

} // namespace

// Standard terms add days: 15 January plus 30 is 14 February. Date-driven terms take the due day
// in the date's own month, cut to the month's length, and move on one month if fewer than minDays
// remain. From 12 March to the 15th is 3 days, less than 5, so 15 April; from the 10th it is
// exactly 5 and stays. The cut comes before the move: 26 February 2023 with day 31 gives the 28th,
// then 28 March, not the 31st.
TEST(DueDates, TheDueDateOfStandardAndDateDrivenTerms) {
    struct Case {
        const char* what;
        Term term;
        DateType date;
        DateType due;
    } cases[] = {
        {"net 30 across a month", standard(30), d(1, 15, 2024), d(2, 14, 2024)},
        {"net 0 is the date itself", standard(0), d(3, 31, 2023), d(3, 31, 2023)},
        {"net 10 across a year", standard(10), d(12, 25, 2023), d(1, 4, 2024)},
        {"the 15th, early enough", dateDriven(15, 5), d(3, 2, 2023), d(3, 15, 2023)},
        {"the 15th, too close: next month", dateDriven(15, 5), d(3, 12, 2023), d(4, 15, 2023)},
        {"exactly the minimum days before stays", dateDriven(15, 5), d(3, 10, 2023), d(3, 15, 2023)},
        {"the 31st of February is its last day", dateDriven(31, 0), d(2, 10, 2023), d(2, 28, 2023)},
        {"a leap February", dateDriven(31, 0), d(2, 10, 2024), d(2, 29, 2024)},
        {"moving on keeps the day the month end gave", dateDriven(31, 5), d(2, 26, 2023), d(3, 28, 2023)},
        {"into April the 31st is the 30th", dateDriven(31, 5), d(3, 28, 2023), d(4, 30, 2023)},
        {"past December into January", dateDriven(10, 10), d(12, 5, 2023), d(1, 10, 2024)},
    };
    for (const Case& c : cases) {
        DateType due;
        CalculateDueDate(c.term, &due, c.date);
        EXPECT_EQ(due, c.due) << c.what;
    }
    // Other kinds of terms leave the due date alone.
    Term other = standard(30);
    // Type 7 is neither standard nor date-driven. The output then keeps its earlier value, so a
    // caller must not read it as a computed date.
    other.termsType = 7;
    DateType due = d(5, 5, 2023);
    CalculateDueDate(other, &due, d(1, 1, 2023));
    EXPECT_EQ(due, d(5, 5, 2023));
}

// The due date is an input here, so it has to be calculated first. Standard terms count from the
// transaction date: 15 January plus 10 is 25 January. Date-driven terms take the discount day in
// the due month, or in the month before if it is later than the due day: day 20 against 15 March
// gives 20 February.
TEST(DueDates, TheDiscountDate) {
    struct Case {
        const char* what;
        Term term;
        DateType date, due, discount;
    } cases[] = {
        {"2% 10 net 30", standard(30, 2, 10), d(1, 15, 2024), d(2, 14, 2024), d(1, 25, 2024)},
        {"days without a percentage still count", standard(30, 0, 10), d(1, 15, 2024), d(2, 14, 2024),
         d(1, 25, 2024)},
        {"no percentage and no days: none", standard(30), d(1, 15, 2024), d(2, 14, 2024), DateType()},
        {"date-driven without a percentage: none", dateDriven(15, 5, 0, 10), d(3, 2, 2023), d(3, 15, 2023),
         DateType()},
        {"the 10th before a due 15th", dateDriven(15, 5, 1, 10), d(3, 2, 2023), d(3, 15, 2023),
         d(3, 10, 2023)},
        {"the 20th after a due 15th: a month back", dateDriven(15, 5, 1, 20), d(3, 2, 2023), d(3, 15, 2023),
         d(2, 20, 2023)},
        {"the 31st in a February due month", dateDriven(28, 0, 1, 31), d(2, 1, 2023), d(2, 28, 2023),
         d(1, 31, 2023)},
    };
    for (const Case& c : cases) {
        // No case expects 7 July, so an empty result proves that the function clears the date
        // instead of leaving it alone.
        DateType discount = d(7, 7, 2023);
        CalculateDiscountDate(c.term, &discount, c.date, c.due);
        EXPECT_EQ(discount, c.discount) << c.what;
    }
}

TEST(DueDates, ABillWithoutTermsFollowsItsDateByTheBillDelay) {
    BillDelay services;
    // The services are registered by address and this object is local, so the registration has to
    // be undone before the test returns.
    SetTransServices(&services);
    auto edit = NewTEditType();
    edit->view = 9;
    edit->newT->date = d(6, 25, 2023);
    edit->newT->discountDate = d(6, 30, 2023);
    // No terms are set on this bill, so the due date is its date plus the services' delay: 25 June
    // plus 10 days is 5 July.
    CalcBillTxDates(*edit, kBillTransDateField);
    EXPECT_EQ(edit->newT->targs[0].dueDate, d(7, 5, 2023));
    EXPECT_EQ(edit->newT->discountDate, d(6, 30, 2023)) << "without terms the discount date is kept";
    // The same by the date selector; the discount date alone changes nothing without terms.
    edit->newT->date = d(7, 1, 2023);
    CalcBillTxDates(*edit, TxDateField::Both);
    EXPECT_EQ(edit->newT->targs[0].dueDate, d(7, 11, 2023));
    CalcBillTxDates(*edit, TxDateField::Discount);
    EXPECT_EQ(edit->newT->targs[0].dueDate, d(7, 11, 2023));
    EXPECT_EQ(edit->newT->discountDate, d(6, 30, 2023));
    // A due date typed by hand is left as it is; another field changes nothing.
    edit->newT->targs[0].dueDate = d(8, 1, 2023);
    // The date is still 1 July, so a recalculation would give 11 July; 1 August tells the two
    // apart.
    CalcBillTxDates(*edit, kBillDueDateField);
    CalcBillTxDates(*edit, 4);
    EXPECT_EQ(edit->newT->targs[0].dueDate, d(8, 1, 2023));
    SetTransServices(nullptr);
}

// The worked examples of the terms: standard, date-driven with minimum days, the clamped day carrying on,
// and date-driven discounts before and after the due day.
TEST(DueDates, TheTermsExamples) {
    DateType due;
    CalculateDueDate(standard(30), &due, d(1, 15, 2011));
    EXPECT_EQ(due, d(2, 14, 2011));
    DateType discount;
    // The due date calculated just above is passed on, the same order a caller has to follow.
    CalculateDiscountDate(standard(30, 2, 10), &discount, d(1, 15, 2011), due);
    EXPECT_EQ(discount, d(1, 25, 2011));
    struct Case {
        Term term;
        DateType date, due;
    } cases[] = {
        {dateDriven(10, 5), d(1, 3, 2011), d(1, 10, 2011)},
        {dateDriven(10, 5), d(1, 8, 2011), d(2, 10, 2011)},
        {dateDriven(31, 0), d(2, 5, 2011), d(2, 28, 2011)},
        {dateDriven(31, 30), d(2, 5, 2011), d(3, 28, 2011)},
    };
    // The last case needs both rules: 5 February to the cut day 28 is 23 days, less than 30, so
    // the date moves to 28 March.
    for (const Case& c : cases) {
        DateType got;
        CalculateDueDate(c.term, &got, c.date);
        EXPECT_EQ(got, c.due) << c.date.Get();
    }
    // Day 5 lies before the due 10 February and stays in that month. Day 15 lies after it and
    // falls back to 15 January, which is earlier than the transaction's own 20 January: the result
    // is not held to the transaction date.
    CalculateDiscountDate(dateDriven(10, 0, 2, 5), &discount, d(1, 20, 2011), d(2, 10, 2011));
    EXPECT_EQ(discount, d(2, 5, 2011));
    CalculateDiscountDate(dateDriven(10, 0, 2, 15), &discount, d(1, 20, 2011), d(2, 10, 2011));
    EXPECT_EQ(discount, d(1, 15, 2011));
}
