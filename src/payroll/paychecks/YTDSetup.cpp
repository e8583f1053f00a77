/*
 * Turns an employee's year-to-date payroll totals, held as wage rows and other item rows, into one
 * beginning-balance transaction, and reads such a transaction back into rows. Recording checks the
 * date and employee, figures wage bases, builds the lines from calculated items, validates them,
 * and only then opens a store transaction to save. Loading reverses this, dropping signs that are
 * worked out again when the rows are stored. A separate summary counts recorded adjustments per
 * employee by month, quarter and side of the as-of date; it must be created before it is loaded,
 * because only employees already in its rows are counted. The period helpers supply the dates and
 * columns that go with the chosen period.
 */
#include "payroll/paychecks/YTDSetup.h"

#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/CalcPayItem.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/paychecks/PayEmployees.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransValidate.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnIncompleteDate = 47;
constexpr int16_t kWarnPositiveSource = 32;
constexpr int16_t kEquityKind = 1;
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

// An empty balance counts as zero and is caught first, so BalCompare is reached only with a
// balance that holds something.
bool isZero(const BalType& b) {
    return b.IsEmpty() || BalCompare(b, zero()) == 0;
}

// The calculated item of one row: its payroll item, amount in the stored sign, hours and rate.
CCalcPayItem calcItemOf(const YTDAdjustmentRow& row, bool wage) {
    CCalcPayItem item;
    item.SetCurItem(row.payItem);
    // Wages are stored as a plain positive amount, while the other items take their sign from
    // YTDStoredAmount.
    item.amount = wage ? row.amount.Abs() : YTDStoredAmount(row.payItem, row.amount);
    item.quantity = row.hours.IsEmpty() ? zero() : row.hours;
    item.rate = item.amount;
    // The division needs hours other than zero. An hourly wage of 1200 for 40 hours gets a rate of
    // 30; without hours, or for a salary, the rate stays the whole amount.
    if (wage && item.Get() == kPayKindHourly && !isZero(row.hours)) {
        item.rate = BalDivide(item.amount, row.hours);
    }
    // A base already in the row wins. Failing that, a wage serves as its own base and the other
    // items start from zero, which YTDUpdateWageBases can then replace.
    item.wageBase = !row.wageBase.IsEmpty() ? row.wageBase : wage ? item.amount.Abs() : zero();
    // Only a non-wage row with a base of its own, neither automatic nor zero, is marked as not to
    // be calculated.
    item.SetDoNotCalculate(!wage && !row.figuresWageBase());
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
    // A rewritten adjustment keeps its document number.
    const Target kept = t.targs[0];
    t.targs[0] = Target();
    t.targs[0].document = kept.document;
    t.targs[0].documentNum = kept.documentNum;
    t.targs[0].amount = zero();
    t.targs[0].hasPayItem = true;
    t.targs[0].toPrint = false;
    int16_t lastLine = 0;
    const bool noAccounts = a.accountsAffected == kYTDNoAccounts;
    for (const auto* rows : {&a.wages, &a.others}) {
        for (const YTDAdjustmentRow& row : *rows) {
            // Rows without an item are skipped without a message, so a caller that wants to catch
            // an amount typed on such a row has to test it with YTDRowMayBeLeft first.
            if (row.payItem == 0) {
                continue;
            }
            CCalcPayItem item = calcItemOf(row, rows == &a.wages);
            item.AddTargetsForPayItem(edit, lastLine, a.clas, noAccounts);
        }
    }
    Target& source = t.targs[0];
    source.accnt = sourceAccount(c, a);
    source.name = a.employee;
    // The source amount was zero before the rows were added, so its sign here is their doing. Zero
    // or negative passes. On refusal the buffer is left half built, without date or line marks,
    // and must not be recorded.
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
    // Only wage rows are looked at, and an item that is sick pay is not tested for vacation, so no
    // hours count twice. Rows of 8 sick hours and of 16 and 4 vacation hours give 8 and 20.
    for (const YTDAdjustmentRow& row : a.wages) {
        if (row.hours.IsEmpty()) {
            continue;
        }
        if (PayItemIsSick(nullptr, row.payItem)) {
            sick = BalAdd(sick, row.hours);
        } else if (PayItemIsVacation(nullptr, row.payItem)) {
            vacation = BalAdd(vacation, row.hours);
        }
    }
    return {sick, vacation};
}

// Whether the employee has lines with payroll items in the date's year other than year-to-date
// adjustments: their own earlier adjustments are no paychecks.
bool hasPayrollLinesBesideAdjustments(store::TFCoreDataAccess& c, int16_t employee, DateType date) {
    store::Context* context = c.managedObjectContext();
    if (!context) {
        // Without a context the answer is yes, as it is for a failed fetch below, so that doubt
        // leads to the question being asked and not to a silent recording.
        return true;
    }
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::format(QStringLiteral("nameMO.recNum == %d && (payItem > 0 || hasPayItem != NO) && "
                                                "isBeginBal == NO && date >= %@ && date <= %@"),
                                 {qint64(employee), DateToStore(startOfYear(date)),
                                  DateToStore(DateType(31, 12, date.GetYear()))}));
    // One matching line settles the question, so no more are fetched.
    request.limit = 1;
    store::Error error;
    const auto lines = context->fetch(request, &error);
    return error.isSet() || !lines.empty();
}

} // namespace

// ---- Periods --------------------------------------------------------------------------------------------

DateType YTDPeriodDate(int16_t period, bool forward, DateType d, DateType asOf) {
    // Both directions stay within the as-of year up to the as-of date: forward steps stop at asOf
    // and backward steps at 1 January. An annual period has no steps between, so it jumps straight
    // to one of these ends. An unknown period returns d as it came, without these limits.
    const DateType start = startOfYear(asOf);
    switch (period) {
    case kYTDAnnual:
        return forward ? asOf : start;
    case kYTDQuarterly:
        // The step functions change d in place, here a copy belonging to this call; their results
        // are not used.
        forward ? SameDayNextQuarter(d) : SameDayLastQtr(d);
        break;
    case kYTDMonthly:
        forward ? SameDayNextMonth(d) : SameDayLastMonth(d);
        break;
    default:
        return d;
    }
    // If a forward step reaches 30 June and asOf is 15 May, the result is 15 May.
    return forward ? std::min(d, asOf) : std::max(d, start);
}

DateType YTDFirstAdjustmentDate(int16_t period, DateType asOf) {
    // Starting from 31 December of the year before makes one forward step land in the first period
    // of the as-of year, cut back to asOf if that comes sooner.
    return YTDPeriodDate(period, true, endOfYearBefore(asOf), asOf);
}

std::vector<int> YTDVisibleColumns(int16_t period, DateType asOf) {
    int m = asOf.GetMonth();
    // On the first of a month the period that has just ended is the last one shown: 1 April gives
    // month 3, so months 1 to 3 or only the first quarter. January is left alone, as month 0 would
    // show no period.
    if (asOf.GetDay() == 1 && m != 1) {
        --m;
    }
    std::vector<int> out{0};
    switch (period) {
    case kYTDAnnual:
        out.push_back(17);
        break;
    case kYTDQuarterly:
        // Quarters take columns 13 to 16. For 15 May, m is 5 and (5 - 1) / 3 + 1 is 2, so the
        // columns are 0, 13 and 14.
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
    // The column numbers are those of YTDVisibleColumns: 1 to 12 are months, 13 to 16 quarters and
    // 17 the year up to the as-of date. Column 18 holds the count after that date, and other
    // columns, 0 among them, give 0.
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
    // A line of an unlisted employee or without a proper month changes nothing, the totals
    // included, so the totals stay equal to the sums over the rows.
    if (row == rows.end() || date.GetMonth() < 1 || date.GetMonth() > 12) {
        return;
    }
    const int month = date.GetMonth();
    row->months[size_t(month - 1)] = int16_t(row->months[size_t(month - 1)] + delta);
    // Months 4 to 6 give index 1, the second quarter. The month, quarter, as-of and total counts
    // must all move by the same delta to keep agreeing.
    row->quarters[size_t((month - 1) / 3)] = int16_t(row->quarters[size_t((month - 1) / 3)] + delta);
    // A line dated on the as-of date itself counts as up to it, not after it.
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
    // The three conditions together pick the source line, which buildAdjustment marks with
    // hasPayItem but gives no payItem, so an adjustment with ten items is still counted once.
    cursor.predicates << store::Predicate::format(QStringLiteral("isBeginBal != NO"))
                      << store::Predicate::format(QStringLiteral("hasPayItem != NO"))
                      << store::Predicate::format(QStringLiteral("payItem == 0"));
    std::vector<uint32_t> lines;
    while (cursor.Step() == 0) {
        lines.push_back(cursor.GetRecNum());
    }
    const DateType end = DateType(31, 12, asOf.GetYear());
    // Counts are added to what the summary already holds and are not cleared here, so load belongs
    // on a freshly created summary. If a line cannot be read, the result is false and the counts
    // so far are incomplete.
    for (uint32_t recNum : lines) {
        Target line;
        if (!TargetForRecNum(c, recNum, line, true)) {
            return false;
        }
        // Inside this method startOfYear is the summary's field, set by YTDSummaryCreate, and not
        // the function of that name. Lines of the same year after asOf are let through, as
        // countLine keeps them apart.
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
    // Without preferences the period keeps its initial value. A stored period above kYTDMonthly is
    // brought down to it.
    if (const Prefs* prefs = PrefGetPref()) {
        s.period = int16_t(std::min<int>(prefs->beginBalPeriod(), kYTDMonthly));
    }
    for (const int16_t employee : PayrollEmployees()) {
        s.rows.push_back({employee});
    }
    return s;
}

QString YTDCellText(int16_t count) {
    // No adjustments give an empty cell, one gives a check mark, and more give the number, such as
    // 3.
    if (count == 0) {
        return QString();
    }
    return count == 1 ? QStringLiteral("\u2713") : QString::number(count);
}

// ---- Rows and recording ---------------------------------------------------------------------------------

BalType YTDStoredAmount(int16_t payItem, const BalType& typed) {
    const CPayItem item(payItem);
    // The typed sign is dropped, and the item alone decides: 150 and -150 are both stored as -150
    // when the item has no expense account, and as 150 when it has one.
    BalType out = typed.Abs();
    if (item.GetExpenseAccnt() == 0) {
        out.Negate();
    }
    return out;
}

uint32_t GetBeginBalTx(store::TFCoreDataAccess& c, int16_t employee, DateType from, bool forward,
                       bool strict) {
    store::Context* context = c.managedObjectContext();
    if (!context || employee <= 0) {
        return 0;
    }
    // A strict search leaves out the starting date itself, which lets a caller move on from an
    // adjustment without finding that day's again.
    const QString compare = forward ? (strict ? QStringLiteral(">") : QStringLiteral(">="))
                                    : (strict ? QStringLiteral("<") : QStringLiteral("<="));
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::format(
            QStringLiteral(
                "nameMO.recNum == %d && hasPayItem != NO && isBeginBal != NO && view == %d && date ") +
                compare + QStringLiteral(" %@"),
            {qint64(employee), qint64(kYTDAdjustmentView), DateToStore(from)}));
    // The sort runs in the direction of the search, so the first line is the one nearest to the
    // starting date, and the limit of one is enough. Record numbers settle equal dates.
    request.sort = {{QStringLiteral("date"), forward, QString()},
                    {QStringLiteral("recNum"), forward, QString()}};
    request.limit = 1;
    store::Error error;
    const auto lines = context->fetch(request, &error);
    if (error.isSet() || lines.empty() || !lines.front()) {
        return 0;
    }
    // The line found may be any line of the adjustment, so the transaction's number is taken from
    // its master. Zero stands for nothing found as well as for a failed fetch.
    const store::ObjectPtr master = lines.front()->toOne(u"masterMO");
    return master ? uint32_t(master->value(u"recNum").toUInt()) : 0;
}

bool YTDLoadAdjustment(store::TFCoreDataAccess& c, uint32_t master, YTDAdjustment& out) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit || master == 0 || !FillTEditBuffer(c, master, *edit, 1, false) || !edit->newT ||
        edit->newT->lastTarg < 0 || edit->view != kYTDAdjustmentView) {
        return false;
    }
    const TransType& t = *edit->newT;
    const Target& source = t.targs[0];
    YTDAdjustment a;
    a.master = master;
    a.employee = source.name;
    a.date = t.date;
    // The class is read from the last line because buildAdjustment hands it to the item lines and
    // not to the source. With only a source line there is none.
    a.clas = t.lastTarg > 0 ? t.targs[size_t(t.lastTarg)].clas : int16_t(0);
    if (source.accnt == 0) {
        a.accountsAffected = kYTDNoAccounts;
    } else if (source.accnt == int16_t(FindSpecialAccnt(c, kEquityKind, false))) {
        a.accountsAffected = kYTDEquityAccount;
    } else {
        a.accountsAffected = kYTDChosenAccount;
        a.account = source.accnt;
    }
    // One row an item: the line of its expense, or its only line; the liability half of a company-paid
    // item is its minor line.
    for (int16_t k = 1; k <= t.lastTarg; ++k) {
        const Target& line = t.targs[size_t(k)];
        if (line.minorPayItem || line.payItem == 0) {
            continue;
        }
        const CPayItem item(line.payItem);
        const int16_t kind = item.Get();
        YTDAdjustmentRow row{line.payItem, line.amount.Abs(), {}, {}};
        const bool wage = kind == kPayKindSalary || kind == kPayKindHourly;
        if (wage) {
            row.hours = isZero(line.quantity) ? BalType() : line.quantity;
        } else {
            row.wageBase = line.wageBase;
            // A line marked as overridden keeps its stored base; otherwise the base is figured
            // again at the next update.
            row.autoWageBase = !line.overridden;
        }
        (wage ? a.wages : a.others).push_back(row);
    }
    // The caller's adjustment is replaced only here, so a failed load leaves it untouched.
    out = std::move(a);
    return true;
}

bool YTDAdjustmentRow::figuresWageBase() const {
    // A base of zero counts as not given, so it is figured even when autoWageBase is off.
    return autoWageBase || isZero(wageBase);
}

void YTDUpdateWageBases(store::TFCoreDataAccess& c, YTDAdjustment& a) {
    CPaidEmployee employee(&c);
    employee.SetCurEmp(a.employee);
    employee.checkDate = a.date;
    employee.SetEndDate(a.date);
    // Wages go in before any base is figured, since the taxable income of the other rows rests on
    // them.
    for (const YTDAdjustmentRow& row : a.wages) {
        if (CCalcPayItem* item = row.payItem ? employee.AddCalcItem(row.payItem) : nullptr) {
            *item = calcItemOf(row, true);
        }
    }
    std::vector<CCalcPayItem*> others;
    for (const YTDAdjustmentRow& row : a.others) {
        CCalcPayItem* item = row.payItem ? employee.AddCalcItem(row.payItem) : nullptr;
        if (item) {
            *item = calcItemOf(row, false);
        }
        // A null is kept for a row without an item, so that others[k] still belongs to a.others[k]
        // in the last loop. The pointers are used after further AddCalcItem calls, so the
        // employee's items must keep their addresses.
        others.push_back(item);
    }
    // What the year has had so far, a recorded adjustment being rewritten left out: a tax's wage base stops
    // at its yearly limit.
    if (a.master != 0) {
        if (std::unique_ptr<TransType> recorded = NewTransType();
            recorded && ReadTrans(c, a.master, *recorded, false) == 1) {
            employee.FillYTDList(*recorded);
        }
    }
    // This comes after FillYTDList, so the recorded transaction has been handed over before the
    // last totals are set up.
    employee.SetupLastYTD();
    employee.ReAddWageBase();
    for (size_t k = 0; k < a.others.size(); ++k) {
        YTDAdjustmentRow& row = a.others[k];
        CCalcPayItem* item = others[k];
        if (!item || !row.figuresWageBase()) {
            continue;
        }
        // Needed for a row that came here only because its base was zero: once a figure is filled
        // in, the next update would otherwise take it for a typed base and stop refreshing it.
        row.autoWageBase = true;
        const int16_t effect = item->TaxEffect();
        // Emptied first so that a base still empty after SetWageBase shows that none was found,
        // and not an old value.
        item->wageBase = BalType();
        item->SetWageBase(employee.itemConnection(), employee);
        BalType base = item->wageBase;
        if (base.IsEmpty()) {
            // Without the tax table the taxable income stands.
            base = effect != 0 ? employee.IncomeSubjectToTax(effect) : zero();
        }
        // A negative base is raised to zero.
        if (base.IsNegative() && !isZero(base)) {
            base = zero();
        }
        row.wageBase = base;
    }
}

void YTDInitialRows(store::TFCoreDataAccess& c, YTDAdjustment& a) {
    // The rows are cleared before the employee is looked up, so an employee that cannot be set
    // leaves both lists empty.
    a.wages.clear();
    a.others.clear();
    CPaidEmployee employee(&c);
    if (!employee.SetCurEmp(a.employee)) {
        return;
    }
    employee.ProcessDiskItems(
        [&a](store::TFCoreDataAccess*, CCalcPayItem& item, void*) {
            const int16_t kind = item.Get();
            auto& rows = kind == kPayKindSalary || kind == kPayKindHourly ? a.wages : a.others;
            const bool listed = std::any_of(rows.begin(), rows.end(), [&item](const YTDAdjustmentRow& r) {
                return r.payItem == item.CurItem();
            });
            // An item that turns up more than once gets a single row, with amount, hours and base
            // left empty.
            if (!listed) {
                rows.push_back({item.CurItem(), {}, {}, {}});
            }
            return true;
        },
        nullptr);
}

bool YTDRowMayBeLeft(const YTDAdjustmentRow& row) {
    // A row without an item may stay only while its amount and hours are zero, because
    // buildAdjustment skips it and typed figures would be lost.
    return row.payItem != 0 || (isZero(row.amount) && isZero(row.hours));
}

int32_t RecordYTDAdjustment(store::TFCoreDataAccess& c, const YTDAdjustment& a,
                            const std::function<bool()>& confirmPaychecks) {
    const QDate day = DateToQDate(a.date);
    // Each check up to the building of the buffer returns 0 before anything is stored.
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
    // The first test alone could be met by earlier adjustments, so the second looks for other
    // payroll lines. The user is asked only if both hold, and without a confirmPaychecks function
    // recording goes on unasked.
    if (employee.HasPayChecksThisYear(a.date) && hasPayrollLinesBesideAdjustments(c, a.employee, a.date) &&
        confirmPaychecks && !confirmPaychecks()) {
        return 0;
    }
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit) {
        return 0;
    }
    // The caller's adjustment is const, so the bases are figured in a copy, and the lines are
    // built from that copy.
    YTDAdjustment figured = a;
    YTDUpdateWageBases(c, figured);
    if (a.master != 0) {
        // A recorded adjustment is emptied and made again from the rows.
        if (!FillTEditBuffer(c, a.master, *edit, 1, false) || !edit->newT ||
            edit->view != kYTDAdjustmentView || !buildAdjustment(c, figured, *edit)) {
            return 0;
        }
        edit->changed = true;
    } else {
        // A new adjustment: its source line may post nowhere, so the buffer is made here.
        edit->view = edit->oldView = kYTDAdjustmentView;
        edit->recMode = 0;
        edit->newT = NewTransType();
        if (!edit->newT || !buildAdjustment(c, figured, *edit)) {
            return 0;
        }
        // The old side is copied after building, so a new adjustment starts with both sides equal.
        edit->oldT = std::make_shared<TransType>(*edit->newT);
    }
    if (!ValidateTrans(c, *edit, true)) {
        return 0;
    }
    // Opened only after validation, so none of the earlier returns can leave a store transaction
    // open.
    if (!store::BeginTransaction(c)) {
        return 0;
    }
    const auto [sick, vacation] = sickAndVacationHours(a);
    // The hours used and the transaction are saved together: if the hours cannot be adjusted,
    // RecordTrans is not called. With no sick or vacation hours the adjustment is passed over.
    bool ok = isZero(sick) && isZero(vacation) ? true : employee.AdjustSickVacUsed(sick, vacation);
    const int32_t recorded = ok ? RecordTrans(c, *edit, false) : 0;
    ok = recorded > 0;
    // TransEndStoreTransaction stands first so that it runs even when ok is false; with the
    // operands swapped, a failure would leave the transaction open. The record number is returned
    // only if both the recording and the ending succeed.
    return TransEndStoreTransaction(c, ok) && ok ? recorded : 0;
}

void EditBeginBals() {
    // Shows a note and returns; no adjustment is opened or changed.
    TFStandardNoteAlert alert(
        AppServices::localizedString(QStringLiteral("You cannot edit YTD Adjustments.")),
        AppServices::localizedString(
            QStringLiteral("Editing YTD Adjustments is not supported in this version of Tallyfold.")));
    alert.SetOKButtonString(AppServices::localizedString(QStringLiteral("OK")));
    alert.DoDialog();
}
