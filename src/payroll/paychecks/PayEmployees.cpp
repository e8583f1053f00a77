/*
 * Keeps the rows of a payroll run in step with the employee list, the pay period and the time
 * activities, and records paychecks for the marked rows. PayEmployeeInitList settles the period
 * end and the check date, has SetPayPeriodRange fit the time list to them, and only then builds
 * rows, because their hours are asked for with that list. Refills, refreshes and time notices
 * later work on the same rows, and numChecked must agree with their marks throughout.
 * PayEmployeeCreateChecks takes the rows through payRow into a PaycheckGroup, and a recorded row
 * gives up its mark only once its group is committed.
 */
#include "payroll/paychecks/PayEmployees.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/paychecks/PayrollTaxes.h"
#include "prefs/Prefs.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

constexpr int16_t kEmployeesView = 3;
constexpr int16_t kProgressTitles = 10130;
constexpr int16_t kCreateTitle = 1;
constexpr int16_t kRefreshTitle = 2;
constexpr int16_t kPayrollWarnings = 10200;
constexpr int16_t kWarnNoHours = 128;
constexpr int16_t kWarnRecordFailed = 174;
constexpr int16_t kWarnings = 2000;
constexpr int16_t kWarnNoMemory = 46;
constexpr int kClosingDateAction = 6;
constexpr int16_t kPaycheckView = 20;

// The replacement lives in a function static, so it holds for the whole process. While it is empty
// it tests as false and endGroup goes to TransEndStoreTransaction; once set, it receives the ends
// without commit too.
PayGroupEnd& groupEnd() {
    static PayGroupEnd end;
    return end;
}

bool endGroup(store::TFCoreDataAccess& c, bool commit) {
    if (const PayGroupEnd& end = groupEnd()) {
        return end(c, commit);
    }
    return TransEndStoreTransaction(c, commit);
}

QString withName(int16_t group, int16_t index, const QString& name) {
    return GetIndNSString(group, uint16_t(index)).replace(QLatin1String("%1"), name);
}

// Judged by the month alone: month 0 means no date, whatever the day and year hold.
bool isEmpty(DateType d) {
    return d.GetMonth() == 0;
}

bool hasHours(BalType b) {
    return !b.IsEmpty() && !IsZero(b);
}

// Empty hours leave the sum as it is, and an empty sum starts from a zero quantity. An empty sum
// plus 8 gives 8, and taking 3 away then leaves 5.
void addTo(BalType& sum, BalType hours, bool add) {
    if (hours.IsEmpty()) {
        return;
    }
    if (sum.IsEmpty()) {
        sum = QntyCreate(kBalPositive, 0, 0, false);
    }
    sum = add ? BalAdd(sum, hours) : BalSubtract(sum, hours);
}

// Employees whose release date is empty or not before the date, in list order.
std::vector<int16_t> employedOn(CPayrollEmployee& payroll, DateType date) {
    std::vector<int16_t> out;
    for (int16_t employee : PayrollEmployees()) {
        payroll.SetCurEmp(employee);
        const DateType released = payroll.ReleaseDate();
        // The release day itself still counts: for a period ending on the 15th, an employee
        // released on the 15th is listed and one released on the 14th is not.
        if (isEmpty(released) || !(released < date)) {
            out.push_back(employee);
        }
    }
    return out;
}

// Reads only: the rate, the hours and the last paycheck (a new year's reset waits for its paycheck).
PayEmployeeTable buildRow(PayEmployee& s, CPaidEmployee& paid, int16_t employee) {
    // The calls below take no employee, so they depend on the one set here; the period end has to
    // be set before the hours are asked for.
    paid.SetCurEmp(employee);
    paid.SetEndDate(s.payPeriodEndDate);
    paid.GetDiskSalary();
    PayEmployeeTable row;
    row.emp = employee;
    row.rate = paid.SalaryOrHourlyRate();
    // Without timecards the hours are those of the last paycheck.
    const std::unique_ptr<TransType> last = paid.EmpUsesTimeCards() ? nullptr : paid.ReadLastCheck();
    row.lastHours = paid.LastHours(last.get(), s.timeList.get());
    row.lastDate = paid.LastCheckDate();
    row.lastCheck = paid.LastCheckMaster();
    row.isTimeCard = paid.EmpUsesTimeCards();
    row.payPeriod = paid.PayPeriodString();
    return row;
}

// Builds the rows of the listed employees; `keep` gives an old row to copy for an employee, or nothing.
// The rows of the employees listed, each kept from `keep` or built; none when the row array cannot be
// allocated (warned once the progress window has ended).
std::optional<std::vector<PayEmployeeTable>>
buildRows(PayEmployee& s, const std::function<const PayEmployeeTable*(int16_t)>& keep) {
    CPaidEmployee paid(s.connection.get());
    const std::vector<int16_t> listed = employedOn(paid, s.payPeriodEndDate);
    // Starts as an empty vector, not as no value: an empty result means nobody is listed, while no
    // value means only that the array could not be allocated.
    std::optional<std::vector<PayEmployeeTable>> rows(std::in_place);
    {
        WorkingScope progress(true, qint64(listed.size()), 0,
                              TFWorking::titleWithResGroup(kProgressTitles, kRefreshTitle));
        try {
            // Room for all the rows is taken here, inside the try, so the push_back calls below do
            // not have to grow the array.
            rows->reserve(listed.size());
        } catch (const std::bad_alloc&) {
            rows.reset();
        }
        for (size_t k = 0; rows && k < listed.size(); ++k) {
            const PayEmployeeTable* old = keep ? keep(listed[k]) : nullptr;
            // A kept row is copied whole, with its mark and typed hours, and nothing is read again
            // for it.
            rows->push_back(old ? *old : buildRow(s, paid, listed[k]));
            Percent(1);
        }
    }
    if (!rows) {
        WarnMsg(kWarnings, kWarnNoMemory);
    }
    return rows;
}

// Hours typed for an employee stay with the employee's new row until a paycheck is made.
void keepTypedHours(const std::vector<PayEmployeeTable>& old, std::vector<PayEmployeeTable>& rows) {
    for (const PayEmployeeTable& typed : old) {
        if (!typed.hoursTyped) {
            continue;
        }
        // An employee without a new row loses the typed hours. The flag must travel with the
        // hours, as payRow hands them to the calculation only when it is set.
        for (PayEmployeeTable& row : rows) {
            if (row.emp == typed.emp) {
                row.lastHours = typed.lastHours;
                row.hoursTyped = true;
            }
        }
    }
}

// Keeps numEmps equal to the number of rows, which PayEmployeeMarkAll relies on. It leaves
// numChecked alone, so a caller has to settle that count first; the redraw comes last and sees the
// new rows.
void setRows(PayEmployee& s, std::vector<PayEmployeeTable> rows) {
    s.rows = std::move(rows);
    s.numEmps = int16_t(s.rows.size());
    if (s.redraw) {
        s.redraw();
    }
}

// Whether the activity counts for the employee's hours of the period.
bool activityCounts(PayEmployee& s, CPaidEmployee& paid, int16_t employee, const FTimeActivityFType& a) {
    if (a.employee != employee) {
        return false;
    }
    // The time list spans the periods of all listed employees, so an activity in it can lie
    // outside this employee's own period. His period is therefore worked out and set before the
    // activity is judged.
    paid.SetCurEmp(employee);
    DateType begin, end;
    paid.CalcPayPeriodBegin(s.payPeriodEndDate, begin, end);
    paid.SetBeginDate(begin);
    paid.SetEndDate(end);
    return paid.ActivityCountsForHours(a);
}

// What a recorded paycheck holds ready for its row until the commit. The row is an index into
// PayEmployee::rows, so the rows must not be replaced or reordered while a group is pending.
struct GroupedPaycheck {
    size_t row = 0;
    int32_t paycheck = 0;
    BalType hours;
    DateType periodEnd;
};

// The open group of a run: begun at its first paycheck, committed at its tenth and at the end.
class PaycheckGroup {
public:
    explicit PaycheckGroup(PayEmployee& s) : s_(s) {}
    // A group still open when the run leaves its block is ended without commit, and its rows keep
    // their marks.
    ~PaycheckGroup() {
        if (open_) {
            endGroup(*s_.connection, false);
        }
    }
    PaycheckGroup(const PaycheckGroup&) = delete;
    PaycheckGroup& operator=(const PaycheckGroup&) = delete;

    // Called before each paycheck is recorded; only the first call of a group opens a transaction.
    void begin() {
        if (!open_) {
            store::BeginTransaction(*s_.connection);
            open_ = true;
        }
    }
    void add(const GroupedPaycheck& p) { pending_.push_back(p); }
    // The employee of the group's last paycheck; 0 for an empty group.
    int16_t lastEmployee() const { return pending_.empty() ? int16_t(0) : s_.rows[pending_.back().row].emp; }
    bool full() const { return pending_.size() >= size_t(kPaychecksPerGroup); }
    // Ends the group; with commit its rows take their paychecks once the commit succeeded.
    bool end(bool commit) {
        // Nothing open counts as success: after 20 paychecks the second full group has just been
        // committed, and the final end has nothing left to do.
        if (!open_) {
            return true;
        }
        // Cleared before the transaction is ended, so that neither the destructor nor a second
        // call ends it again, even when the commit fails.
        open_ = false;
        // An end without commit yields false even if it went well, so the rows are not updated and
        // nothing is counted. With 23 paychecks the count goes 10, 20, 23; should the second
        // commit fail, it stays at 10.
        const bool ok = endGroup(*s_.connection, commit) && commit;
        if (ok) {
            for (const GroupedPaycheck& p : pending_) {
                PayEmployeeTakePaycheck(s_, s_.rows[p.row], p.paycheck, p.hours, p.periodEnd);
                Percent(1);
            }
            recorded_ += int(pending_.size());
        }
        pending_.clear();
        return ok;
    }
    int recorded() const { return recorded_; }

private:
    PayEmployee& s_;
    std::vector<GroupedPaycheck> pending_;
    bool open_ = false;
    int recorded_ = 0;
};

// Whether the run may start: the closing date, the year's payroll figures and the tax table.
bool runMayStart(PayEmployee& s) {
    if (!s.closingDateOk) {
        const QDate date = DateToQDate(s.checkDate);
        if (!PasswordTransAvailable(kClosingDateAction, 0, date, date)) {
            return false;
        }
        // Remembered for later runs with this check date; PayEmployeeProposeCheckDate clears it
        // when it moves the date.
        s.closingDateOk = true;
    }
    if (YTDRecordId(s.checkDate, true) == 0) {
        WarnNoYTDYearSlot();
        return false;
    }
    return IsValidTaxTable(s.checkDate);
}

// One marked row: 1 recorded into the group, 0 passed over, -1 the recording failed.
int payRow(PayEmployee& s, CPaidEmployee& paid, PaycheckGroup& group, size_t index) {
    PayEmployeeTable& row = s.rows[index];
    if (!row.isChecked || !paid.SetCurEmp(row.emp)) {
        return 0;
    }
    paid.SetEndDate(s.payPeriodEndDate);
    // Typed hours have to be in place before CalculatePaycheck runs.
    if (row.hoursTyped) {
        paid.SetPeriodHours(row.lastHours);
    }
    // An employee paid from timecards without hours is named in a warning and passed over. The run
    // goes on, and the row keeps its mark.
    if (row.isTimeCard && !hasHours(row.lastHours)) {
        WarnMsg(withName(kPayrollWarnings, kWarnNoHours, paid.GetNameStr()));
        return 0;
    }
    if (!paid.CalculatePaycheck()) {
        return 0;
    }
    // The transaction is opened only after the calculation succeeded, so a row passed over above
    // does not start a group.
    group.begin();
    std::unique_ptr<TEditType> edit = NewTEditType();
    edit->connection = s.connection;
    bool goOn = true;
    const int32_t recorded = paid.CreatePaycheck(*edit, false, &goOn);
    // A negative result stops the run, zero means that nothing was recorded for this row, and a
    // positive one is kept as the paycheck's record number.
    if (recorded < 0) {
        return -1;
    }
    if (recorded == 0) {
        return 0;
    }
    // The hours are taken from the paycheck just recorded, but the row itself stays unchanged
    // until the group is committed.
    group.add({index, recorded, paid.LastHours(edit->newT.get(), s.timeList.get()), s.payPeriodEndDate});
    return 1;
}

} // namespace

std::unique_ptr<PayEmployee> PayEmployeeNew() {
    auto s = std::make_unique<PayEmployee>();
    s->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (const Prefs* p = PrefGetPref()) {
        s->printChecks = p->payCheckToPrint();
        s->review = p->reviewPaychecks();
    }
    // The payroll account of the preferences, else the first bank account.
    if (s->connection) {
        s->accnt = GetNewSourceAccnt(*s->connection, kPaycheckView);
    }
    s->checkDate = GetSystemDate();
    s->payPeriodEndDate = GetSystemDate();
    // Equal dates mean that the user has typed none, so a later proposal may still move the check
    // date.
    s->proposedCheckDate = s->checkDate;
    return s;
}

bool PayEmployeeProposeCheckDate(PayEmployee& s) {
    // A check date that differs from the last proposal was typed and is left alone. Otherwise the
    // later of the two dates wins: on the 10th, a period ending on the 15th proposes the 15th, and
    // one ending on the 5th proposes the 10th.
    if (s.checkDate != s.proposedCheckDate) {
        return false;
    }
    const DateType proposed = std::max(GetSystemDate(), s.payPeriodEndDate);
    const bool changed = proposed != s.checkDate;
    s.checkDate = s.proposedCheckDate = proposed;
    // The closing date was passed for the old date only.
    if (changed) {
        s.closingDateOk = false;
    }
    return changed;
}

bool PayEmployeeTypeHours(PayEmployee& s, size_t row, const BalType& hours) {
    if (row >= s.rows.size() || hours.IsEmpty() || hours.IsNegative()) {
        return false;
    }
    PayEmployeeTable& r = s.rows[row];
    // Entering the value already shown is accepted without setting hoursTyped, so just passing
    // through the cell does not turn hours that came from elsewhere into typed ones. Zero is a
    // valid entry.
    if (!r.lastHours.IsEmpty() && BalCompare(r.lastHours, hours) == 0) {
        return true;
    }
    r.lastHours = hours;
    r.hoursTyped = true;
    return true;
}

std::vector<int16_t> PayEmployeeReleasedUnpaid(PayEmployee& s) {
    CPayrollEmployee payroll(s.connection.get());
    std::vector<int16_t> out;
    for (int16_t employee : PayrollEmployees()) {
        payroll.SetCurEmp(employee);
        const DateType released = payroll.ReleaseDate();
        if (isEmpty(released) || !(released < s.payPeriodEndDate)) {
            continue;
        }
        const DateType paid = payroll.LastCheckDate();
        // Released on the 12th and last paid through the 5th, the employee is reported; paid
        // through the 12th or later, he is not.
        if (isEmpty(paid) || paid < released) {
            out.push_back(employee);
        }
    }
    return out;
}

std::vector<PayPeriodOverlap> PayEmployeeOverlappingPeriods(PayEmployee& s) {
    std::vector<PayPeriodOverlap> out;
    CPayrollEmployee payroll(s.connection.get());
    for (const PayEmployeeTable& row : s.rows) {
        if (!row.isChecked || !payroll.SetCurEmp(row.emp)) {
            continue;
        }
        const DateType paidThrough = payroll.LastCheckDate();
        if (isEmpty(paidThrough)) {
            continue;
        }
        PayPeriodOverlap o{row.emp, {}, {}, paidThrough};
        payroll.CalcPayPeriodBegin(s.payPeriodEndDate, o.begin, o.end);
        // The first day of the period already counts as overlap: for a period from the 1st to the
        // 15th, a last paycheck through the 1st is reported, one through the day before is not.
        if (!(paidThrough < o.begin)) {
            out.push_back(o);
        }
    }
    return out;
}

DateType PayTaxTableReminderDate(const QString& legalName, const QString& companyName, int year) {
    const QString name = legalName.isEmpty() ? companyName : legalName;
    const QByteArray upper = name.toUpper().toUtf8();
    // Compared as a signed byte: a letter outside ASCII counts as lower than "F".
    const auto first = upper.isEmpty() ? int8_t(0) : int8_t(upper.at(0));
    // The tests run upward, so G to M gives 31 October, N to S 7 November and later letters 14
    // November. A name starting with a digit, or no name at all, falls under this first test.
    if (first <= int8_t('F')) {
        return DateType(17, 10, year);
    }
    if (first <= int8_t('M')) {
        return DateType(31, 10, year);
    }
    if (first <= int8_t('S')) {
        return DateType(7, 11, year);
    }
    return DateType(14, 11, year);
}

std::vector<int16_t> PayrollEmployees() {
    std::vector<int16_t> out;
    EdListType* names = EdListTypeToList(kNamesListID);
    for (int16_t p = 1; names && p <= names->count; ++p) {
        const int16_t employee = EdListIndexToItem(names, p, kEdListMainIndex);
        // A position without a record, or with one that is not a Name, ends as null here and is
        // skipped.
        const auto* n = employee > 0 ? dynamic_cast<const Name*>(names->GetElement(employee)) : nullptr;
        if (n && !n->deleted && n->type == kNameEmployee &&
            EdListItemInView(names, kEmployeesView, employee, n->GetDelCount())) {
            out.push_back(employee);
        }
    }
    return out;
}

void SetPayPeriodRange(PayEmployee& s) {
    // The bounds start the wrong way round so that the first employee sets both. Periods of the
    // 2nd to the 15th and the 9th to the 15th together give the 2nd to the 15th.
    s.timeRangeBegin = MaxDate();
    s.timeRangeEnd = DateType();
    CPayrollEmployee payroll(s.connection.get());
    for (int16_t employee : employedOn(payroll, s.payPeriodEndDate)) {
        payroll.SetCurEmp(employee);
        DateType begin, end;
        payroll.CalcPayPeriodBegin(s.payPeriodEndDate, begin, end);
        s.timeRangeBegin = std::min(s.timeRangeBegin, begin);
        s.timeRangeEnd = std::max(s.timeRangeEnd, end);
    }
    TActCriteria criteria;
    criteria.startDate = s.timeRangeBegin;
    criteria.endDate = s.timeRangeEnd;
    // Activities without a payroll item count too: a timesheet names none.
    if (s.timeList) {
        s.timeList->RefreshWithNewCriteria(criteria);
        return;
    }
    s.timeList = TActListNew(s.connection.get());
    // The callback holds this plain pointer, so the PayEmployee must stay at its address for as
    // long as its time list lives.
    PayEmployee* owner = &s;
    s.timeList->Create(
        criteria,
        [owner](TActList&, TActListMessage m, const TActListUpdateEntry* added,
                const TActListUpdateEntry* removed) {
            PayEmpTimeNotify(*owner, m, added, removed);
            return 0;
        },
        kTActListQuiet, 0, 0, reinterpret_cast<intptr_t>(owner));
}

void PayEmployeeInitList(PayEmployee& s) {
    const DateType today = GetSystemDate();
    DateType earliest = MaxDate();
    CPayrollEmployee payroll(s.connection.get());
    for (int16_t employee : employedOn(payroll, today)) {
        payroll.SetCurEmp(employee);
        earliest = std::min(earliest, payroll.NextCheckDate());
    }
    s.payPeriodEndDate = earliest == MaxDate() ? today : earliest;
    // Makes the present check date count as proposed, so that starting the list anew replaces even
    // a typed date.
    s.proposedCheckDate = s.checkDate;
    PayEmployeeProposeCheckDate(s);
    SetPayPeriodRange(s);
    s.numChecked = 0;
    s.payAllShowing = true;
    s.rows.clear();
    std::optional<std::vector<PayEmployeeTable>> rows = buildRows(s, nullptr);
    setRows(s, rows ? std::move(*rows) : std::vector<PayEmployeeTable>());
}

void PayEmployeeRefillList(PayEmployee& s) {
    // The lookup hands out pointers into this copy, which stays unchanged while the new rows are
    // built.
    const std::vector<PayEmployeeTable> old = s.rows;
    std::optional<std::vector<PayEmployeeTable>> rows =
        buildRows(s, [&old](int16_t employee) -> const PayEmployeeTable* {
            const auto it = std::find_if(old.begin(), old.end(),
                                         [employee](const PayEmployeeTable& r) { return r.emp == employee; });
            return it == old.end() ? nullptr : &*it;
        });
    if (!rows) {
        return;
    }
    // Counted afresh, because a marked employee may have dropped out of the list.
    s.numChecked = int16_t(std::count_if(rows->begin(), rows->end(), [](auto& r) { return r.isChecked; }));
    setRows(s, std::move(*rows));
}

void PayEmployeeRefreshList(PayEmployee& s) {
    std::vector<std::pair<int16_t, bool>> saved;
    if (s.numChecked > 0) {
        for (const PayEmployeeTable& r : s.rows) {
            saved.emplace_back(r.emp, r.isChecked);
        }
    }
    std::optional<std::vector<PayEmployeeTable>> built = buildRows(s, nullptr);
    if (!built) {
        return;
    }
    std::vector<PayEmployeeTable>& rows = *built;
    if (saved.empty()) {
        s.numChecked = 0;
    }
    // Each saved mark goes to its employee's row, looked for from its old place forward, then backward.
    int restored = 0;
    // Ends early once as many marks are restored as numChecked still expects; unmarked rows need
    // no work, since new rows start unmarked.
    for (size_t k = 0; k < saved.size() && restored < s.numChecked; ++k) {
        const auto [employee, marked] = saved[k];
        PayEmployeeTable* found = nullptr;
        for (size_t j = k; j < rows.size() && !found; ++j) {
            found = rows[j].emp == employee ? &rows[j] : nullptr;
        }
        // The start is capped for a list that became shorter: with the old place 5 and 3 new rows,
        // the forward search finds nothing to visit and this one tries 2, 1 and 0.
        for (size_t j = std::min(k, rows.size()); j-- > 0 && !found;) {
            found = rows[j].emp == employee ? &rows[j] : nullptr;
        }
        if (found) {
            found->isChecked = marked;
            restored += marked ? 1 : 0;
        } else if (marked) {
            // The marked employee has no row any more, so the count drops, and with it the number
            // of marks the loop waits for.
            --s.numChecked;
        }
    }
    keepTypedHours(s.rows, rows);
    setRows(s, std::move(rows));
}

void PayEmpTimeNotify(PayEmployee& s, TActListMessage message, const TActListUpdateEntry* added,
                      const TActListUpdateEntry* removed) {
    if (message == kTActMsgFound) {
        return;
    }
    CPaidEmployee paid(s.connection.get());
    auto change = [&](const TActListUpdateEntry* e, bool add, bool firstOnly) {
        if (!e) {
            return;
        }
        for (PayEmployeeTable& row : s.rows) {
            if (row.emp == e->activity.employee && activityCounts(s, paid, row.emp, e->activity)) {
                addTo(row.lastHours, e->activity.duration, add);
                if (firstOnly) {
                    return;
                }
            }
        }
    };
    if (message == kTActMsgAdded) {
        change(added, true, true);
    } else if (message == kTActMsgRemoved) {
        change(removed ? removed : added, false, true);
    } else if (message == kTActMsgReplaced) {
        // The old and the new activity are judged separately, so one moved to another employee or
        // out of the period changes the right rows. From 40 hours, replacing 3 by 5 gives 37 and
        // then 42.
        change(removed, false, false);
        change(added, true, false);
    }
    if (s.redraw) {
        s.redraw();
    }
}

void PayEmployeeMarkAll(PayEmployee& s) {
    for (PayEmployeeTable& r : s.rows) {
        r.isChecked = s.payAllShowing;
    }
    s.numChecked = s.payAllShowing ? s.numEmps : int16_t(0);
    s.payAllShowing = !s.payAllShowing;
    if (s.redraw) {
        s.redraw();
    }
}

void PayEmployeeSetMark(PayEmployee& s, size_t row, bool marked) {
    // A mark that does not change must not reach the count below, or numChecked would drift from
    // the rows.
    if (row >= s.rows.size() || s.rows[row].isChecked == marked) {
        return;
    }
    s.rows[row].isChecked = marked;
    s.numChecked = int16_t(s.numChecked + (marked ? 1 : -1));
    if (s.numChecked == 0 && !s.payAllShowing) {
        s.payAllShowing = true;
    }
}

void PayEmployeeTakePaycheck(PayEmployee& s, PayEmployeeTable& row, int32_t paycheck, BalType hours,
                             DateType periodEnd) {
    if (row.isChecked) {
        row.isChecked = false;
        --s.numChecked;
    }
    row.hoursTyped = false;
    // A paycheck for an earlier period only unmarks the row: with the last one through the 31st,
    // one through the 15th does not replace its figures. An equal date does.
    if (!(periodEnd < row.lastDate)) {
        row.lastCheck = paycheck;
        row.lastHours = hours;
        row.lastDate = periodEnd;
    }
}

PayRunResult PayEmployeeCreateChecks(PayEmployee& s) {
    PayRunResult result;
    if (!s.connection || !runMayStart(s)) {
        return result;
    }
    s.busy = true;
    DoWorking(s.numChecked, kWorkingOrdinary | kWorkingCanAbort,
              TFWorking::titleWithResGroup(kProgressTitles, kCreateTitle));
    CPaidEmployee paid(s.connection.get());
    paid.bankAccnt = s.accnt;
    paid.checkDate = s.checkDate;
    paid.toPrint = s.printChecks;
    {
        // The bank account's check numbers are read once for the run, not searched for each paycheck.
        DupDocScope numbers;
        PaycheckGroup group(s);
        for (size_t k = 0; k < s.rows.size() && !UserAborted(); ++k) {
            const int16_t employee = s.rows[k].emp;
            const int outcome = payRow(s, paid, group, k);
            // A failed commit of a full group names the employee whose paycheck filled it.
            const bool groupFailed = outcome > 0 && group.full() && !group.end(true);
            if (outcome < 0 || groupFailed) {
                // After a failed recording this drops the group's earlier paychecks too, up to
                // nine, and their rows stay marked. After a failed commit the group is already
                // closed and the call does nothing.
                group.end(false);
                result.failed = true;
                result.failedEmployee = employee;
                break;
            }
        }
        // After an abort too: what the open group recorded is kept.
        const int16_t last = group.lastEmployee();
        // The employee was read beforehand because ending the group empties its list.
        if (!result.failed && !group.end(true)) {
            result.failed = true;
            result.failedEmployee = last;
        }
        result.recorded = group.recorded();
    }
    EndWorking();
    s.busy = false;
    if (result.failed) {
        paid.SetCurEmp(result.failedEmployee);
        WarnMsg(withName(kPayrollWarnings, kWarnRecordFailed, paid.GetNameStr()));
    }
    if (s.redraw) {
        s.redraw();
    }
    return result;
}

// Passing an empty function brings TransEndStoreTransaction back.
void SetPayGroupEndForTests(PayGroupEnd end) {
    groupEnd() = std::move(end);
}
