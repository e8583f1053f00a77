/*
 * Fills a transaction list's criteria from a report's settings, and rewrites the report's own edit
 * criteria to follow its 1099 flags. SetCritDates picks the range by role: the comparison roles go
 * through comparisonDates, which shifts the report's dates and closes a single open end from the
 * books, while the other roles are worked out in place. SetSortBy lets the row axis's own sort
 * procedure decide before falling back on a fixed table, and SetTCritForAllAxis lets the axis
 * trees add their part. The dialog entries forward to one shared hooks record and do nothing until
 * its filters function is set.
 */
#include "reports/engine/ReportCriteria.h"

#include "core/base/ErrorHandler.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCrit.h"

#include <memory>

namespace {

bool isNull(DateType d) {
    return d == NullDate();
}

// The year kind of BeginningOfYear for a report's calendar type.
int yearKind(int16_t calendarType) {
    // Types 0 and 3 map to themselves and any other value, such as 2, to 1: the same three-way
    // split comparisonDates makes for the year to date.
    return calendarType == 0 ? 0 : (calendarType == 3 ? 3 : 1);
}

// Shifts the report's range first, then applies prior balances, then closes a single open end, and
// only then stores the result. If both ends are open, neither closing branch runs and both stay
// null.
bool comparisonDates(ReportDefType* report, int16_t mode, TCritType* c) {
    DateType low = report->dateCrit.from, high = report->dateCrit.to;
    // Only the start moves for the year to date: with calendar type 0, a report from 1 April to 30
    // June gives 1 January to 30 June.
    if (mode == kCritDatesYearToDate) {
        if (report->calendarType == 0)
            FirstDateOfCalYear(low);
        else if (report->calendarType == 3)
            FirstDateOfIncomeTaxYear(low);
        else
            FirstDateOfFisYear(low);
    } else if (mode == kCritDatesPrevYear) {
        SameDayLastYear(low);
        SameDayLastYear(high);
    } else {
        // An open end stays open: the books fill it below.
        const bool openLow = isNull(low), openHigh = isNull(high);
        RptPrevPeriod(report, &low, &high);
        if (openLow)
            low = NullDate();
        if (openHigh)
            high = NullDate();
    }
    // Comes after the shift, so the previous period is still measured from the report's real
    // start.
    if (report->needsPriorBalances == 1)
        low = LowDate();
    const PeriodAxisTxDates& books = PeriodAxisDatesFor(report);
    if (isNull(low) && !isNull(high)) {
        if (!books.earliest || !books.earliest(low))
            low = GetSystemDate();
        // The fallback to today can land past the other end. With an end of 31 March, no book date
        // and today 10 May, the start is pulled back to 31 March, leaving one day instead of an
        // inverted range.
        if (low > high)
            low = high;
    } else if (isNull(high) && !isNull(low)) {
        if (!books.latest || !books.latest(high))
            high = GetSystemDate();
        if (high < low)
            high = low;
    }
    // The range goes on one pair of dates only. With due dates the transaction dates are cleared;
    // otherwise the due dates already in the criteria are left as they were.
    if (report->filterByDueDate) {
        c->dueFrom = low;
        c->dueTo = high;
        c->dateFrom = c->dateTo = NullDate();
    } else {
        c->dateFrom = low;
        c->dateTo = high;
    }
    return true;
}

} // namespace

bool SetCritDates(ReportDefType* report, int16_t mode, TCritType* c) {
    if (!report || !c)
        return false;
    // Relies on the three comparison roles having consecutive values, 1 to 3.
    if (mode >= kCritDatesPrevPeriod && mode <= kCritDatesYearToDate)
        return comparisonDates(report, mode, c);
    const bool begBal = mode == kCritDatesBegBal || mode == kCritDatesInvBegBal;
    // A beginning balance over due dates would be the empty range before the start: there is none.
    if (begBal && report->filterByDueDate)
        return false;
    const bool byDue = report->filterByDueDate;
    // With due dates, this only ever receives NullDate or LowDate, because the beginning-balance
    // roles have already returned. Writing dateFrom as well therefore never narrows the
    // transaction dates.
    const auto setLow = [&](DateType d) {
        c->dateFrom = d;
        if (byDue)
            c->dueFrom = d;
    };
    const auto setHigh = [&](DateType d) {
        if (byDue) {
            c->dueTo = d;
            c->dateTo = NullDate();
        } else {
            c->dateTo = d;
        }
    };
    const auto lowFromReport = [&] {
        if (byDue) {
            c->dueFrom = report->dateCrit.from;
            c->dateFrom = NullDate();
        } else {
            c->dateFrom = report->dateCrit.from;
        }
    };
    // A null start set here is normally turned into LowDate further down, once the end is known.
    // The year start is that of the report's end date, not of its start.
    if (mode != kCritDatesTxLines && report->needsPriorBalances == 1) {
        setLow(mode == kCritDatesBegBal && report->begBalFromYearStart
                   ? BeginningOfYear(report->dateCrit.to, yearKind(report->calendarType))
                   : NullDate());
    } else if (mode == kCritDatesTxLines) {
        if (report->balanceReport && report->allHistory)
            setLow(LowDate());
        else
            lowFromReport();
    } else {
        lowFromReport();
        if (begBal)
            c->dateFrom = LowDate();
    }
    // A beginning balance stops the day before the report starts: a report from 1 April gets an
    // end of 31 March.
    if (begBal) {
        DateType before = report->dateCrit.from;
        DecDate(before);
        setHigh(before);
    } else {
        setHigh(report->dateCrit.to);
    }
    // A range with one open end gets the extreme date there; a range open at both ends stays null.
    if (isNull(c->dateFrom) && !isNull(c->dateTo))
        c->dateFrom = LowDate();
    else if (isNull(c->dateTo) && !isNull(c->dateFrom))
        c->dateTo = HighDate();
    // The range can be empty when it begins at the year start: a calendar-year report from 1
    // January would run from 1 January to 31 December of the year before, so the answer is false.
    // The dates have been written to the criteria even then.
    if (begBal)
        return c->dateFrom <= c->dateTo && report->balanceReport && !report->allHistory;
    // The answer is false, yet the criteria are filled: everything due up to the report's end,
    // with no lower limit.
    if (mode == kCritDatesDueOnly) {
        c->dueFrom = NullDate();
        c->dueTo = report->dateCrit.to;
        return false;
    }
    return true;
}

namespace {

// The list order of a row axis kind; -1 for a kind without one.
int16_t sortForAxis(const ReportDefType* report, int16_t kind) {
    switch (kind) {
    case 0:
        switch (report->specifics.tx.sortBy) {
        case 1:
            return 12;
        case 2:
            return 13;
        case 3:
            return 4;
        case 4:
            return 23;
        case 5:
            return 5;
        case 6:
            return 25;
        default:
            return 1;
        }
    case 9:
    case 10:
    case 11:
    case 12:
    case 57:
    case 69:
    case 73:
        return 2;
    case 13:
    case 15:
    case 17:
    case 18:
    case 74:
        return 3;
    case 14:
    case 16:
        return 8;
    case 19:
        return 7;
    case 20:
        return 21;
    case 21:
    case 56:
        return 6;
    case 22:
        return 19;
    case 35:
    case 37:
        return report->ageFromTxDate ? 25 : 5;
    case 39:
        return 18;
    case 42:
        return 14;
    case 43:
    case 44:
        return 9;
    case 47:
    case 70:
        return 4;
    case 48:
    case 52:
        return 11;
    case 50:
        return 15;
    case 51:
        return 16;
    case 61:
    case 62:
    case 66:
    case 68:
        return 20;
    case 71:
        return 22;
    case 88:
        return 27;
    default:
        // Date axes up to kind 8 that are not listed above share code 1; anything else has no
        // order and gives -1.
        return AxisIsDateFunc(kind) && kind <= 8 ? 1 : -1;
    }
}

} // namespace

void SetSortBy(ReportDefType* report, TCritType* c) {
    if (!report || !c)
        return;
    // An axis with its own sort procedure takes over completely, so neither sortBy nor sortParam
    // is set here.
    if (const AxisFuncType* axis = RptAxisListGetCopy(report->rowAxis); axis && axis->sort) {
        axis->sort(report, c);
        return;
    }
    const uint8_t cls = report->reportClass;
    if (cls != 0 && cls != 5 && cls != 8 && cls != 9 && cls != 10 && cls != 13) {
        c->sortBy = 0;
        return;
    }
    int16_t code = sortForAxis(report, report->rowAxis);
    // The test must precede the cast to uint8_t, which would turn -1 into 255. After the error is
    // reported, the list goes on with code 0.
    if (code < 0) {
        TF_ERROR(kNoSortForAxis, report->rowAxis, 1);
        code = 0;
    }
    c->sortBy = uint8_t(code);
    c->sortParam = uint8_t(report->specifics.tx.sortBy & 0xFF);
}

void SetTCritForAllAxis(ReportDefType* report, TCritType* c) {
    if (!report || !c)
        return;
    for (NodeTreeType* tree : {report->rowTree.get(), report->colTree.get(), report->subColTree.get()})
        if (tree)
            SetTCritForAxis(tree, c);
    // Asked last because the answer depends on the criteria as the axes leave them. The flag is
    // only ever switched on here, never off.
    if (TCritDupSourceNameRequired(*c))
        c->dupSourceName = true;
}

// ---- The 1099 options ----

namespace {

// The account and name criteria codes of the 1099 options.
constexpr int16_t kMapped1099Accounts = 39;
constexpr int16_t kVendorNames = 4;

} // namespace

// The two halves are independent, and each replaces its criteria wholesale, so earlier account or
// name choices are lost.
void SynchReportCriteriaTo1099Options(ReportDefType* report, bool setAccounts, bool setVendors) {
    if (!report || !report->critEdit)
        return;
    TCritEditType& crit = *report->critEdit;
    if (setAccounts) {
        crit.category1099 = report->only1099Accounts ? kNo1099Test : kAny1099Category;
        crit.accntCrit = EdListCritType();
        crit.accntCrit.crit = report->only1099Accounts ? kMapped1099Accounts : kEdListCritAll;
    }
    if (!setVendors)
        return;
    // The nonBlank setting is the one part of the name criteria that survives the reset.
    const bool nonBlank = crit.nameCrit.nonBlank;
    crit.nameCrit = EdListCritType();
    crit.nameCrit.nonBlank = nonBlank;
    if (!report->only1099Vendors) {
        crit.nameCrit.crit = kVendorNames;
        return;
    }
    crit.nameCrit.crit = kEdListCritSeveral;
    // A fresh selection is made, so another holder of the old one sees no change. If no vendor
    // qualifies it stays empty, still under the "several" code rather than "all".
    crit.nameCrit.selection = std::make_shared<EdListSelType>();
    NamesEdList* names = gpNameList();
    const int32_t count = SortedIndexSize(kNamesListID);
    // Index positions run from 1 to count, and the vendors are stored in that sorted order. An
    // entry that is missing or is not a Name fails the cast and is skipped.
    for (int32_t p = 1; p <= count && names; ++p) {
        const int16_t rec = SortedIndexEntry(kNamesListID, p);
        const auto* n = dynamic_cast<const Name*>(names->GetElement(rec));
        if (n && n->type == kNameVendor && n->is1099Vendor)
            crit.nameCrit.selection->items.push_back({rec, 0, 0});
    }
}

// ---- The report filters window ----

ListReportDialogs& ListReportDialogHooks() {
    static ListReportDialogs dialogs;
    return dialogs;
}

void RptCritDialog(ReportDefType* report) {
    // The hook gets either a report or free-standing criteria, never both. It is tested first
    // because calling an empty std::function throws.
    if (report && ListReportDialogHooks().filters)
        ListReportDialogHooks().filters(report, nullptr, 0);
}

void RptCritNotReportDialog(TCritEditType* edit, void*) {
    if (edit && ListReportDialogHooks().filters)
        ListReportDialogHooks().filters(nullptr, edit, 0);
}
