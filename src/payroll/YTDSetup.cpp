/*
 * Sets up year-to-date adjustments: it steps through the period dates, counts existing adjustments
 * per employee for a grid, and records new ones. Recording checks permission, date and employee,
 * builds a transaction with a source line at index 0 and the item lines after it, validates it,
 * and saves it together with the sick and vacation hours in one store transaction. The flags set
 * on the source line are the ones the summary later searches for, so the two sides must change
 * together.
 */
#include "payroll/YTDSetup.h"

#include "core/AlertService.h"
#include "core/AppServices.h"
#include "core/Messages.h"
#include "lists/EdListDocument.h"
#include "lists/EdListIndex.h"
#include "lists/EdListMerge.h"
#include "lists/EdListName.h"
#include "payroll/CalcPayItem.h"
#include "payroll/PaidEmployee.h"
#include "payroll/PayItem.h"
#include "payroll/PayItemList.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "transactions/ListServices.h"
#include "transactions/TransEdit.h"
#include "transactions/TransIO.h"
#include "transactions/TransLists.h"
#include "transactions/TransRecord.h"
#include "transactions/TransValidate.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnIncompleteDate = 47;
constexpr int16_t kWarnPositiveSource = 32;
constexpr int16_t kEquityKind = 1;
constexpr int16_t kEmployeesView = 3;
constexpr int16_t kClosedPeriodAction = 6;
constexpr int16_t kClearedBeginBal = 2;

DateType startOfYear(DateType d) {
    return DateType(1, 1, d.GetYear());
}

DateType endOfYearBefore(DateType d) {
    return DateType(31, 12, d.GetYear() - 1);
}

BalType zero() {
    return BalCreate(kBalPositive, 0, 0);
}

// An empty amount counts as zero too, so callers need not test for both.
bool isZero(const BalType& b) {
    return b.IsEmpty() || BalCompare(b, zero()) == 0;
}

// The calculated item of one row: its payroll item, amount in the stored sign, hours and rate.
CCalcPayItem calcItemOf(const YTDAdjustmentRow& row, bool wage) {
    CCalcPayItem item;
    item.SetCurItem(row.payItem);
    // A wage is stored positive whatever sign was typed; the sign of other items depends on their
    // expense account.
    item.amount = wage ? row.amount.Abs() : YTDStoredAmount(row.payItem, row.amount);
    item.quantity = row.hours.IsEmpty() ? zero() : row.hours;
    item.rate = item.amount;
    // Hourly pay gets its rate back from the total: 1,000.00 over 40 hours gives 25.00. Without
    // hours the rate stays the whole amount, which also avoids dividing by zero.
    if (wage && item.Get() == kPayKindHourly && !isZero(row.hours)) {
        item.rate = BalDivide(item.amount, row.hours);
    }
    // A row with no wage base of its own takes its amount, without sign, as the base.
    item.wageBase = row.wageBase.IsEmpty() ? item.amount.Abs() : row.wageBase;
    return item;
}

int16_t sourceAccount(store::TFCoreDataAccess& c, const YTDAdjustment& a) {
    switch (a.accountsAffected) {
    case kYTDNoAccounts:
        return 0;
    case kYTDEquityAccount:
        return int16_t(FindSpecialAccnt(c, kEquityKind, false));
    default:
        return a.account;
    }
}

// The view-22 transaction of the adjustment; false when it cannot be made (its warning shown).
bool buildAdjustment(store::TFCoreDataAccess& c, const YTDAdjustment& a, TEditType& edit) {
    edit.view = edit.oldView = kYTDAdjustmentView;
    TransType& t = *edit.newT;
    t.SetTotTargets(0);
    // Index 0 is the source line. It starts at zero with hasPayItem set and no payroll item, which
    // is how YTDSummary::load recognizes one line per adjustment.
    t.targs[0] = Target();
    t.targs[0].amount = zero();
    t.targs[0].hasPayItem = true;
    t.targs[0].toPrint = false;
    int16_t lastLine = 0;
    const bool noAccounts = a.accountsAffected == kYTDNoAccounts;
    for (const auto* rows : {&a.wages, &a.others}) {
        for (const YTDAdjustmentRow& row : *rows) {
            if (row.payItem == 0) {
                continue;
            }
            // Comparing the addresses tells which of the two lists the row came from, and so
            // whether it is treated as a wage.
            CCalcPayItem item = calcItemOf(row, rows == &a.wages);
            item.AddTargetsForPayItem(edit, lastLine, a.clas, noAccounts);
        }
    }
    Target& source = t.targs[0];
    source.accnt = sourceAccount(c, a);
    source.name = a.employee;
    // The amount is tested after the rows have been added, since it was zero before them. A
    // positive source stops the adjustment here, before anything is stored.
    if (source.amount.IsPositive() && !isZero(source.amount)) {
        WarnMsg(kWarnings, kWarnPositiveSource);
        return false;
    }
    t.date = a.date;
    t.payPeriodEnd = a.date;
    t.numAccntTargs = uint16_t(t.lastTarg);
    for (int16_t k = 0; k <= t.lastTarg; ++k) {
        // Every line names the employee: the summary and the searches find an employee's lines by it.
        t.targs[size_t(k)].name = a.employee;
        t.targs[size_t(k)].isBeginBal = true;
        t.targs[size_t(k)].cleared = kClearedBeginBal;
    }
    return true;
}

// The sick and vacation hours of the wage rows.
std::pair<BalType, BalType> sickAndVacationHours(const YTDAdjustment& a) {
    BalType sick = zero();
    BalType vacation = zero();
    for (const YTDAdjustmentRow& row : a.wages) {
        if (row.hours.IsEmpty()) {
            continue;
        }
        // Sick is tested first and vacation only if that fails, so a row's hours are never added
        // to both.
        if (PayItemIsSick(nullptr, row.payItem)) {
            sick = BalAdd(sick, row.hours);
        } else if (PayItemIsVacation(nullptr, row.payItem)) {
            vacation = BalAdd(vacation, row.hours);
        }
    }
    return {sick, vacation};
}

} // namespace

// ---- Periods --------------------------------------------------------------------------------------------

DateType YTDPeriodDate(int16_t period, bool forward, DateType d, DateType asOf) {
    // Stepping stays between January 1 of the as-of year and the as-of date. With an as-of date of
    // May 15, a monthly step forward from April 30 gives May 30 and is cut to May 15; a step back
    // from January 20 gives December 20 and is raised to January 1. An unknown period returns the
    // date as it came, uncut.
    const DateType start = startOfYear(asOf);
    switch (period) {
    case kYTDAnnual:
        return forward ? asOf : start;
    case kYTDQuarterly:
        forward ? SameDayNextQuarter(d) : SameDayLastQtr(d);
        break;
    case kYTDMonthly:
        forward ? SameDayNextMonth(d) : SameDayLastMonth(d);
        break;
    default:
        return d;
    }
    return forward ? std::min(d, asOf) : std::max(d, start);
}

DateType YTDFirstAdjustmentDate(int16_t period, DateType asOf) {
    // Stepping from December 31 of the year before lands on the first period's end: January 31 for
    // monthly and March 31 for quarterly, or the as-of date if that is earlier. Annual goes
    // straight to the as-of date.
    return YTDPeriodDate(period, true, endOfYearBefore(asOf), asOf);
}

std::vector<int> YTDVisibleColumns(int16_t period, DateType asOf) {
    int m = asOf.GetMonth();
    // An as-of date on the first of a month does not open that month's column: April 1 counts as
    // month 3 and shows one quarter. January 1 stays month 1, so at least one period is shown.
    if (asOf.GetDay() == 1 && m != 1) {
        --m;
    }
    // Column 0 is always present. The others follow the numbering of YTDSummaryRow::count: 1 to 12
    // for months, 13 to 16 for quarters and 17 for the count up to the as-of date. May, for
    // example, gives (5 - 1) / 3 + 1 = 2 quarters, columns 13 and 14.
    std::vector<int> out{0};
    switch (period) {
    case kYTDAnnual:
        out.push_back(17);
        break;
    case kYTDQuarterly:
        for (int q = 1; q <= (m - 1) / 3 + 1; ++q) {
            out.push_back(12 + q);
        }
        break;
    default:
        for (int k = 1; k <= m; ++k) {
            out.push_back(k);
        }
        break;
    }
    return out;
}

// ---- The summary ----------------------------------------------------------------------------------------

int16_t YTDSummaryRow::count(int column) const {
    // Columns outside 1 to 18, column 0 among them, count as 0.
    if (column >= 1 && column <= 12) {
        return months[size_t(column - 1)];
    }
    if (column >= 13 && column <= 16) {
        return quarters[size_t(column - 13)];
    }
    return column == 17 ? upToAsOf : column == 18 ? afterAsOf : int16_t(0);
}

void YTDSummary::countLine(int16_t employee, DateType date, int delta) {
    auto row = std::find_if(rows.begin(), rows.end(),
                            [employee](const YTDSummaryRow& r) { return r.employee == employee; });
    // An employee without a row is left out of the totals as well, so the totals match the rows.
    // The month test keeps the array indexes below in range.
    if (row == rows.end() || date.GetMonth() < 1 || date.GetMonth() > 12) {
        return;
    }
    const int month = date.GetMonth();
    // One line raises its month and its quarter together: May goes to months[4] and quarters[1]. A
    // negative delta takes a line out again.
    row->months[size_t(month - 1)] = int16_t(row->months[size_t(month - 1)] + delta);
    row->quarters[size_t((month - 1) / 3)] = int16_t(row->quarters[size_t((month - 1) / 3)] + delta);
    // The as-of day itself still belongs to the count up to that date.
    const bool after = date > asOf;
    (after ? row->afterAsOf : row->upToAsOf) = int16_t((after ? row->afterAsOf : row->upToAsOf) + delta);
    total = int16_t(total + delta);
    if (after) {
        afterTotal = int16_t(afterTotal + delta);
    }
}

bool YTDSummary::load(store::TFCoreDataAccess& c) {
    // One count an adjustment: its source line (the line without a payroll item of its own).
    DatabaseDBKeyWithRecNum cursor(c, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("isBeginBal != NO"))
                      << store::Predicate::format(QStringLiteral("hasPayItem != NO"))
                      << store::Predicate::format(QStringLiteral("payItem == 0"));
    std::vector<uint32_t> lines;
    while (cursor.Step() == 0) {
        lines.push_back(cursor.GetRecNum());
    }
    const DateType end = DateType(31, 12, asOf.GetYear());
    // Counts are added to those already held, so load expects a newly created summary. If a line
    // cannot be read it returns false, with the earlier lines already counted.
    for (uint32_t recNum : lines) {
        Target line;
        if (!TargetForRecNum(c, recNum, line, true)) {
            return false;
        }
        // Dates after the as-of date but within its year are let through; countLine keeps them
        // apart in afterAsOf.
        if (line.date >= startOfYear && line.date <= end) {
            countLine(line.name, line.date, 1);
        }
    }
    return true;
}

YTDSummary YTDSummaryCreate(DateType asOf) {
    YTDSummary s;
    s.asOf = asOf;
    s.startOfYear = startOfYear(asOf);
    if (const Prefs* prefs = PrefGetPref()) {
        // A stored period above kYTDMonthly is cut to it. Without preferences the summary keeps
        // its default period.
        s.period = int16_t(std::min<int>(prefs->beginBalPeriod(), kYTDMonthly));
    }
    EdListType* names = EdListTypeToList(kNamesListID);
    // Walking the positions of the main index gives the rows in that index's order. Deleted names,
    // other name types and employees outside the view get no row, and their lines are then ignored
    // by countLine.
    for (int16_t p = 1; names && p <= names->count; ++p) {
        const int16_t employee = EdListIndexToItem(names, p, kEdListMainIndex);
        const auto* n = employee > 0 ? dynamic_cast<const Name*>(names->GetElement(employee)) : nullptr;
        if (n && !n->deleted && n->type == kNameEmployee &&
            EdListItemInView(names, kEmployeesView, employee, n->GetDelCount())) {
            s.rows.push_back({employee});
        }
    }
    return s;
}

QString YTDCellText(int16_t count) {
    if (count == 0) {
        return QString();
    }
    return count == 1 ? QStringLiteral("\u2713") : QString::number(count);
}

// ---- Rows and recording ---------------------------------------------------------------------------------

BalType YTDStoredAmount(int16_t payItem, const BalType& typed) {
    const CPayItem item(payItem);
    // The typed sign is dropped and the item decides: 50 or -50 is stored as 50 when the item has
    // an expense account, and as -50 when it has none.
    BalType out = typed.Abs();
    if (item.GetExpenseAccnt() == 0) {
        out.Negate();
    }
    return out;
}

bool YTDRowMayBeLeft(const YTDAdjustmentRow& row) {
    // buildAdjustment skips rows without a payroll item, so an amount or hours entered on such a
    // row would be lost. The wage base is not looked at.
    return row.payItem != 0 || (isZero(row.amount) && isZero(row.hours));
}

int32_t RecordYTDAdjustment(store::TFCoreDataAccess& c, const YTDAdjustment& a,
                            const std::function<bool()>& confirmPaychecks) {
    // The result is the positive number from RecordTrans, or 0 when the adjustment was refused or
    // failed. The checks that need no store transaction come first, so refusing there leaves
    // nothing to undo.
    const QDate day = DateToQDate(a.date);
    if (!PasswordTransAvailable(kClosedPeriodAction, 0, day, day)) {
        return 0;
    }
    if (!LegalDate(a.date, false)) {
        WarnMsg(kWarnings, kWarnIncompleteDate);
        return 0;
    }
    CPaidEmployee employee(&c);
    if (!employee.SetCurEmp(a.employee)) {
        return 0;
    }
    // The question is asked only when there are paychecks this year; with an empty callback
    // recording goes on without asking.
    if (employee.HasPayChecksThisYear(a.date) && confirmPaychecks && !confirmPaychecks()) {
        return 0;
    }
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit) {
        return 0;
    }
    // A new adjustment: its source line may post nowhere, so the buffer is made here.
    edit->view = edit->oldView = kYTDAdjustmentView;
    edit->recMode = 0;
    edit->newT = NewTransType();
    if (!edit->newT || !buildAdjustment(c, a, *edit)) {
        return 0;
    }
    edit->oldT = std::make_shared<TransType>(*edit->newT);
    if (!ValidateTrans(c, *edit, true)) {
        return 0;
    }
    if (!store::BeginTransaction(c)) {
        return 0;
    }
    const auto [sick, vacation] = sickAndVacationHours(a);
    // The hours are adjusted inside the same store transaction as the lines. If that fails,
    // RecordTrans is not called and the failure is passed to the end of the transaction.
    bool ok = isZero(sick) && isZero(vacation) ? true : employee.AdjustSickVacUsed(sick, vacation);
    const int32_t recorded = ok ? RecordTrans(c, *edit, false) : 0;
    ok = recorded > 0;
    // The call must stay on the left of the &&, so that the open transaction is ended after a
    // failure too.
    return TransEndStoreTransaction(c, ok) && ok ? recorded : 0;
}

// Shows a notice and changes no data.
void EditBeginBals() {
    TFStandardNoteAlert alert(
        AppServices::localizedString(QStringLiteral("You cannot edit YTD Adjustments.")),
        AppServices::localizedString(
            QStringLiteral("Editing YTD Adjustments is not supported in this version of Tallyfold.")));
    alert.SetOKButtonString(AppServices::localizedString(QStringLiteral("OK")));
    alert.DoDialog();
}
