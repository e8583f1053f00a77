/*
 * Sets a sales-tax line's due date from the transaction's date and the tax period in the
 * preferences, which are read afresh on each call.
 */
#include "transactions/TransLineCalc.h"

#include "core/DateRanges.h"
#include "prefs/Prefs.h"
#include "transactions/TransType.h"

namespace {

enum : uint8_t { kTaxPeriodAnnual = 0, kTaxPeriodQuarterly = 1, kTaxPeriodMonthly = 2 };

} // namespace

void TEditTaxDueDate(Target& line, const TransType& trans) {
    const DateType date = trans.date;
    if (date.IsZero()) {
        return; // no date to count from: the line keeps what it has
    }
    switch (PrefGetPref()->taxCollected()) {
    case kTaxPeriodMonthly:
        // DateType takes day, month, year, so the month's length serves as the day: 10 April 2023
        // becomes 30 April 2023.
        line.dueDate =
            DateType(DaysInMonth(date.GetMonth(), date.GetYear()), date.GetMonth(), date.GetYear());
        break;
    case kTaxPeriodQuarterly:
        line.dueDate = QuarterToDate(DateToQuarter(date), true);
        break;
    case kTaxPeriodAnnual:
        line.dueDate = DateType(31, 12, date.GetYear());
        break;
    default:
        break;
    }
}
