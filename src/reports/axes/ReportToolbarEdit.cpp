/*
 * Moves layout settings from a report into the edit records and back. The transaction path
 * compares field by field and answers whether anything differed, while the summary path assigns
 * and answers nothing. Column visibility takes no part in the records: it lives in the dictionary
 * entries themselves, so SaveTxDictVisBits has to run before they are changed for TxDictVisChanged
 * and RestoreTxDictVisBits to have a state to compare with or return to.
 */
#include "reports/axes/ReportToolbarEdit.h"

#include "controls/FOPick.h"
#include "controls/LegacyToolbar.h"
#include "reports/axes/TaxAxes.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportUtil.h"

namespace {

// The open-balance column of the standard transaction dictionary.
constexpr size_t kOpenBalanceEntry = 54;

// Compares in the type of the report's field, so a narrow value of the edit and a wider field
// holding the same number count as equal. The flag is raised but not lowered, which lets one flag
// run through a whole series of calls.
template <class T, class U>
void copyIfChanged(T& into, const U& from, bool& changed) {
    if (into != T(from)) {
        into = T(from);
        changed = true;
    }
}

// Macro, then the two dates; the range's calendar type stays the report's.
void copyRange(DateCritType& into, const DateCritType& from, bool& changed) {
    copyIfChanged(into.code, from.code, changed);
    if (DateCompare(into.from, from.from) != 0) {
        into.from = from.from;
        changed = true;
    }
    if (DateCompare(into.to, from.to) != 0) {
        into.to = from.to;
        changed = true;
    }
}

// For these classes TxDictVisChanged does not take entry 54 for the open-balance column.
bool isInventoryClass(uint8_t c) {
    return c == 6 || c == 7 || c == 8;
}

// Dates 0-8, accounts 9-12, names 13-18, items 20-21; the rest form no family.
int family(uint16_t kind) {
    // A negative kind arrives here as a large unsigned number, for example -1 as 65535, and so
    // ends at 0, as 19 does.
    if (kind <= 8)
        return 1;
    if (kind <= 12)
        return 2;
    if (kind >= 13 && kind <= 18)
        return 3;
    if (kind == 20 || kind == 21)
        return 4;
    return 0;
}

} // namespace

void ReportToTxLayoutEdit(ReportDefType* report, TxLayoutEdit* edit) {
    edit->dateCrit = report->dateCrit;
    edit->modDateCrit = report->modDateCrit;
    edit->sortBy = int8_t(report->specifics.tx.sortBy);
    edit->totalBy = int8_t(report->rowAxis);
    edit->include = int8_t(report->rowInclude);
    edit->basis = int8_t(report->basis);
    edit->calcOpenBal = report->calcOpenBal;
    edit->showDeleted = report->showDeleted;
    edit->showDetail = report->showDetail;
    // For other reports the edit's days past due keep the value they had.
    if (report->reportDefType == kCollectionsReportID)
        edit->daysPastDue = report->specifics.collect.daysPastDue;
}

bool SetupTxDictionaryMap(ReportDefType* report, TxLayoutEdit* edit) {
    // Emptied first, so a report without a dictionary leaves no rows of an earlier one. With four
    // entries of which entry 1 is unavailable the map becomes 0, 2, 3: list row 1 then stands for
    // entry 2.
    edit->map.clear();
    edit->mapCount = 0;
    if (!report->transDict)
        return false;
    const auto& entries = report->transDict->entries;
    edit->map.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].unavailable)
            edit->map.push_back(int16_t(i));
    edit->mapCount = int16_t(edit->map.size());
    return true;
}

bool TxLayoutEditToReport(ReportDefType* report, TxLayoutEdit* edit) {
    bool changed = false;
    copyRange(report->dateCrit, edit->dateCrit, changed);
    copyRange(report->modDateCrit, edit->modDateCrit, changed);
    copyIfChanged(report->rowAxis, edit->totalBy, changed);
    copyIfChanged(report->rowInclude, edit->include, changed);
    copyIfChanged(report->specifics.tx.sortBy, edit->sortBy, changed);
    if (report->reportDefType == kCollectionsReportID)
        copyIfChanged(report->specifics.collect.daysPastDue, edit->daysPastDue, changed);
    copyIfChanged(report->calcOpenBal, edit->calcOpenBal, changed);
    copyIfChanged(report->showDeleted, edit->showDeleted, changed);
    // While the report is in the modify dialog the answer is true even when no field differs.
    changed |= report->inModifyDialog;
    copyIfChanged(report->basis, edit->basis, changed);
    copyIfChanged(report->showDetail, edit->showDetail, changed);
    return changed;
}

void SaveTxDictVisBits(ReportDefType* report) {
    if (report->transDict)
        for (TransDictEntry& e : report->transDict->entries)
            e.savedVisible = e.visible;
}

void RestoreTxDictVisBits(ReportDefType* report) {
    if (report->transDict)
        for (TransDictEntry& e : report->transDict->entries)
            e.visible = e.savedVisible;
}

int16_t TxDictVisChanged(ReportDefType* report) {
    if (!report->transDict)
        return 0;
    const auto& entries = report->transDict->entries;
    // This test comes before the general one, which would answer 1 for the same entry. Showing the
    // column counts only while its balances have not been calculated; hiding it is a matter of
    // layout. The size test keeps a shorter dictionary from being read past its end.
    if (!isInventoryClass(report->reportClass) && entries.size() > kOpenBalanceEntry) {
        const TransDictEntry& open = entries[kOpenBalanceEntry];
        if (open.visible && !open.savedVisible && !report->specifics.tx.openBalColCalcd)
            return 2;
    }
    for (const TransDictEntry& e : entries)
        if (e.visible != e.savedVisible)
            return 1;
    return 0;
}

void ReportToSmryEdit(SmryLayoutEdit* edit, ReportDefType* report) {
    const CompareCol& c = report->compareCols;
    edit->dateCrit = report->dateCrit;
    edit->colHead = int8_t(report->colAxis);
    edit->rowHead = int8_t(report->rowAxis);
    // Without quantity the choice is 0 whatever excludeAmount holds; with it, excludeAmount gives
    // 1 and otherwise 2.
    edit->qtyAmount = !c.qty ? 0 : c.excludeAmount ? 1 : 2;
    edit->hours = c.hours;
    edit->rate = c.rate;
    edit->prevPeriod = c.prevPeriod;
    edit->ppDiff = c.ppDiff;
    edit->ppPct = c.ppPct;
    edit->prevYear = c.prevYear;
    edit->pyDiff = c.pyDiff;
    edit->pyPct = c.pyPct;
    edit->ytd = c.ytd;
    edit->ytdPct = c.ytdPct;
    edit->pctIncome = c.pctIncome;
    edit->pctExpense = c.pctExpense;
    edit->pctRow = c.pctRow;
    edit->pctCol = c.pctCol;
    edit->budget = c.budget;
    edit->budDiff = c.budDiff;
    edit->budPct = c.budPct;
    edit->includeActuals = !c.excludeCurPeriod;
    edit->colInclude = int8_t(report->colInclude);
    edit->rowInclude = int8_t(report->rowInclude);
    edit->basis = int8_t(report->basis);
    edit->calendarType = report->calendarType;
    edit->budgetOnly = report->withBudgetsOnly;
    edit->only1099Vendors = report->only1099Vendors;
    edit->only1099Accounts = report->only1099Accounts;
    edit->ignore1099Thresholds = report->ignore1099Thresholds;
    edit->validateAxes = false;
}

void SmryEditToReport(ReportDefType* report, SmryLayoutEdit* edit) {
    CompareCol& c = report->compareCols;
    report->dateCrit = edit->dateCrit;
    report->colAxis = edit->colHead;
    report->rowAxis = edit->rowHead;
    // The filter bar's dates pop-up names the periods of the new calendar type.
    if (edit->calendarType != report->calendarType && report->toolbar)
        if (auto* dates = dynamic_cast<FOPick*>(ToolbarGetObj(report->toolbar.get(), 1));
            dates && dates->pickList()) {
            // Done while the report still holds the old calendar type: once that is overwritten
            // further down, the two no longer differ and the pop-up would keep the old names.
            SetCalendarTypeString(dates->pickList().get(), edit->calendarType);
            dates->setPickList(dates->pickList());
            ToolbarRefreshObj(report->toolbar.get(), 1);
        }
    c.qty = edit->qtyAmount == 1 || edit->qtyAmount == 2;
    c.excludeAmount = edit->qtyAmount == 1;
    c.hours = edit->hours;
    c.rate = edit->rate;
    // Period comparisons need a dated range to compare with.
    if (edit->dateCrit.code != 0 && edit->dateCrit.from.GetMonth() != 0) {
        c.prevPeriod = edit->prevPeriod;
    } else {
        // Clearing the edit, not just the report, is what switches the other comparisons off: the
        // lines below read prevYear and ytd from the edit, and their differences and percentages
        // depend on them.
        edit->prevPeriod = edit->prevYear = edit->ytd = false;
        c.prevPeriod = false;
    }
    // A difference or percentage needs both its comparison and the actual figures. With prevPeriod
    // and ppDiff set but the actuals off, the report keeps prevPeriod while ppDiff becomes false.
    const bool actuals = edit->includeActuals;
    c.ppDiff = edit->prevPeriod && actuals && edit->ppDiff;
    c.ppPct = edit->prevPeriod && actuals && edit->ppPct;
    c.prevYear = edit->prevYear;
    c.pyDiff = edit->prevYear && actuals && edit->pyDiff;
    c.pyPct = edit->prevYear && actuals && edit->pyPct;
    c.ytd = edit->ytd;
    c.ytdPct = edit->ytd && actuals && edit->ytdPct;
    c.pctIncome = edit->pctIncome;
    c.pctExpense = edit->pctExpense;
    c.pctRow = edit->pctRow;
    c.pctCol = edit->pctCol;
    c.budget = edit->budget;
    c.budDiff = edit->budget && actuals && edit->budDiff;
    c.budPct = edit->budget && actuals && edit->budPct;
    c.excludeCurPeriod = !actuals;
    report->colInclude = edit->colInclude;
    report->rowInclude = edit->rowInclude;
    report->basis = edit->basis;
    report->calendarType = edit->calendarType;
    report->withBudgetsOnly = edit->budgetOnly;
    // A changed 1099 choice brings the report's criteria in line with it: vendors first, then accounts.
    if (edit->only1099Vendors != report->only1099Vendors) {
        // Stored before the call, which is handed the report and not the edit.
        report->only1099Vendors = edit->only1099Vendors;
        SynchReportCriteriaTo1099Options(report, false, true);
    }
    if (edit->only1099Accounts != report->only1099Accounts) {
        report->only1099Accounts = edit->only1099Accounts;
        SynchReportCriteriaTo1099Options(report, true, false);
    }
    report->ignore1099Thresholds = edit->ignore1099Thresholds;
}

bool ValidateRowCol(int16_t rowKind, int16_t colKind) {
    const auto row = uint16_t(rowKind), col = uint16_t(colKind);
    // A kind does not combine with itself, even one without a family. Row 3 with column 10 gives
    // families 1 and 2 and passes; row 9 with column 12 gives 2 twice and fails; row 19 with
    // column 25 passes, since 19 belongs to none.
    if (row == col)
        return false;
    const int f = family(row);
    return f == 0 || f != family(col);
}
