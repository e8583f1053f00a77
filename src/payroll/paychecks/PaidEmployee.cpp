/*
 * Works out one employee's paycheck in memory, as four lists of calculated payroll items: salary,
 * hourly, custom and tax. Preparing fills the lists from the employee's record and from either the
 * last paycheck or the timesheets of the period, then gives the entries their year-to-date
 * figures. Calculating runs four passes in a fixed order (wages, items on the gross, taxes, items
 * on the net), which share the running wages, gross pay and net pay. A later pass reads totals and
 * amounts that an earlier one left, so the passes cannot be reordered or run alone. Choosing
 * another employee drops the figures, and the next calculation prepares again.
 */
#include "payroll/paychecks/PaidEmployee.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListCrit.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/tax/PayMath.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/Prefs.h"
#include "timejobs/time/TActList.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

// Counts stored in the employee's record are clamped to these sizes before its arrays are walked,
// so a count out of range cannot lead past the end.
constexpr int kCustomSlots = 10;
constexpr int kHourlySlots = 8;
constexpr int16_t kSpecialSalary = 7;
constexpr int32_t kWarnNoTimesheetHours = 53;
// Bits of the record's `taxes` word. With one of these set, hours accrue on every check; without
// it, just on the first check of a new year.
constexpr uint32_t kSickEveryCheck = 1u << 8;
constexpr uint32_t kVacEveryCheck = 1u << 9;
// With one of these set, the hours accrued so far go back to zero on the first check of a new
// year.
constexpr uint32_t kSickRestarts = 1u << 6;
constexpr uint32_t kVacRestarts = 1u << 7;

// Zero hours are a real quantity, unlike the empty one below, which means that no hours were
// given. Sums of past hours start out empty so that the two can be told apart.
BalType zeroHours() {
    return QntyCreate(kBalPositive, 0, 0, false);
}

BalType emptyQty() {
    return QuantityType();
}

BalType emptyMoney() {
    BalType b;
    b.SetEmptyDollar();
    return b;
}

// Adds hours to a running sum that may still be empty.
void addHours(BalType& sum, BalType hours) {
    // An empty quantity leaves the sum untouched, so a sum stays empty when none of its lines had
    // hours, and becomes a number with the first that did.
    if (hours.IsEmpty()) {
        return;
    }
    if (sum.IsEmpty()) {
        sum = zeroHours();
    }
    sum = BalAdd(sum, hours);
}

bool isNonZero(BalType b) {
    return !b.IsEmpty() && !IsZero(b);
}

// The kinds kept in the custom list: the run from commission to company contribution, and kind 11
// besides.
bool customKind(int16_t kind) {
    return (kind >= kPayKindCommission && kind <= kPayKindCoContrib) || kind == 11;
}

const Prefs* prefs() {
    return PrefGetPref();
}

} // namespace

CPaidEmployee::CPaidEmployee(store::TFCoreDataAccess* connection) : CPayrollEmployee(connection) {
    clearPaycheck();
}

void CPaidEmployee::clearPaycheck() {
    // `prepared` goes back to false along with the lists, so the next calculation fills them
    // again. The salary is made empty rather than zero because GetDiskSalary takes an empty value
    // as not yet worked out.
    salaryItems.Clear();
    hourlyItems.Clear();
    customItems.Clear();
    taxItems.Clear();
    payClass = 0;
    salaryPerPeriod = emptyMoney();
    grossWages = PayZero();
    grossPay = PayZero();
    netPay = PayZero();
    showErrors = false;
    prepared = false;
    sickAccruedThisCheck = zeroHours();
    vacAccruedThisCheck = zeroHours();
    sickUsedThisCheck = zeroHours();
    vacUsedThisCheck = zeroHours();
    warnSick = false;
    warnVac = false;
    yearReset = false;
    failedTax = 0;
    lastYTD.clear();
}

bool CPaidEmployee::SetCurEmp(int16_t employee) {
    // Choosing the same employee again keeps the prepared lists and their amounts. Employee 0 does
    // not take this way out, so it clears the paycheck each time.
    if (employee != 0 && employee == CurEmp()) {
        return true;
    }
    CPayrollEmployee::SetCurEmp(employee);
    clearPaycheck();
    return true;
}

bool CPaidEmployee::ClearCurEmp(int16_t employee) {
    // A request for some other employee changes nothing and gives false, so the figures of the
    // current one survive it.
    if (employee != CurEmp()) {
        return false;
    }
    clearPaycheck();
    return true;
}

bool CPaidEmployee::classOnHours() const {
    const Prefs* p = prefs();
    return p && p->useClasses() && p->classOnHours();
}

bool CPaidEmployee::newYear() {
    const DateType last = LastCheckDate();
    // Compares years alone: a last check of December 29 and a period ending January 5 make a new
    // year. A month of 0 means there was no last check, and then nothing is reset.
    return last.GetMonth() != 0 && last.GetYear() < periodEnd.GetYear();
}

// ---- Preparing ------------------------------------------------------------------------------------------

void CPaidEmployee::PrepareToCalculate() {
    EnsureMemMatchesDisk();
    showErrors = true;
    TFPEmpType& r = Record();
    const bool fresh = newYear();
    // The year's reset is kept in memory: the paycheck of the new year writes it with its own figures.
    yearReset = fresh;
    if (fresh) {
        r.sickUsed = zeroHours();
        r.vacationUsed = zeroHours();
    }
    // The check's own accrual is kept apart from the record's balance, so a restart does not wipe
    // it out: with 40 hours accrued, a rate of 4 and a restart, the balance becomes 0 and this
    // check still brings 4.
    if (fresh || (r.taxes & kSickEveryCheck) != 0) {
        sickAccruedThisCheck = r.sickHrsRate;
    }
    if (fresh && (r.taxes & kSickRestarts) != 0) {
        r.sickAccrued = zeroHours();
    }
    if (fresh || (r.taxes & kVacEveryCheck) != 0) {
        vacAccruedThisCheck = r.vacationHrsRate;
    }
    if (fresh && (r.taxes & kVacRestarts) != 0) {
        r.vacationAccrued = zeroHours();
    }
    // Null can mean that there is no last paycheck or that the recorded one failed to read; the
    // master number below tells which, and the search is repeated just for the second.
    std::unique_ptr<TransType> last = ReadLastCheck();
    if (!last && LastCheckMaster() > 0) {
        // A last paycheck that cannot be read counts as none.
        DebugPrint(
            QStringLiteral("payroll: the last paycheck %1 of employee %2 cannot be read; searched again")
                .arg(LastCheckMaster())
                .arg(CurEmp()));
        ResetLastCheck(0, true);
        last = ReadLastCheck();
    }
    // The period has to be settled before the lists are filled, since the timesheet search takes
    // its first and last day from it.
    CalcPayPeriodBegin(periodEnd, periodBegin, periodEnd);
    // Timesheets replace both the salary and the hourly set-up, so hours of the last paycheck are
    // not carried over for these employees.
    if (EmpUsesTimeCards()) {
        setupTimeCardItems();
    } else {
        setupSalary(last.get());
        setupHourly(last.get());
    }
    setupCustom(last.get());
    setupTax();
    // Comes after the lists are filled, because it walks their entries to give each its
    // year-to-date figures.
    SetupLastYTD();
    prepared = true;
}

void CPaidEmployee::SetPeriodHours(const BalType& hours) {
    if (!prepared) {
        PrepareToCalculate();
    }
    // The first hourly entry takes what the others leave of the period's total: of 80 hours with 8
    // on a second entry, it gets 72. Without hourly entries the first salary entry takes the whole
    // total.
    if (hourlyItems.Num() > 0) {
        BalType others = zeroHours();
        for (int16_t k = 1; k < hourlyItems.Num(); ++k) {
            if (!hourlyItems.Nth(k)->quantity.IsEmpty()) {
                others = BalAdd(others, hourlyItems.Nth(k)->quantity);
            }
        }
        hourlyItems.Nth(0)->quantity = BalSubtract(hours, others);
    } else if (salaryItems.Num() > 0) {
        salaryItems.Nth(0)->quantity = hours;
    }
}

// Worked out once and then kept in `salaryPerPeriod` until the paycheck is cleared. Having no
// salary gives zero, which is not empty and so is kept as well.
BalType CPaidEmployee::GetDiskSalary() {
    if (!salaryPerPeriod.IsEmpty()) {
        return salaryPerPeriod;
    }
    const TFPEmpType& r = Record();
    int64_t periods = PayPeriod();
    // A pay period value of 365 divides by 260 instead: a salary of 52,000.00 gives 200.00 a
    // check. With 26 periods the same salary gives 2,000.00.
    if (periods == 365) {
        periods = 260;
    }
    if (periods <= 0 || r.salary.IsEmpty()) {
        salaryPerPeriod = PayZero();
    } else if (periods == 1) {
        salaryPerPeriod = PayMoneyProduct(r.salary, QntyCreate(kBalPositive, 1, 0, false));
    } else {
        salaryPerPeriod = PayMoneyDivide(r.salary, periods);
    }
    return salaryPerPeriod;
}

// Item -1 stands for every item and occurrence 0 for every line of the item. For an item with
// lines of 8, 4 and 2 hours, occurrence 2 gives 4, or 6 with `andLater`. Without a paycheck, or
// without a matching line that has a quantity, the result is empty.
BalType CPaidEmployee::LastQnty(int16_t item, int16_t occurrence, bool andLater, const TransType* paycheck) {
    BalType sum = emptyQty();
    if (!paycheck) {
        return sum;
    }
    int16_t counted = 0;
    for (int16_t k = 1; k <= paycheck->lastTarg; ++k) {
        const Target& line = paycheck->targs[size_t(k)];
        if (line.minorPayItem || (item != -1 && line.payItem != item) || line.payItem == 0) {
            continue;
        }
        // Lines are counted after the item test, so the occurrence numbers the lines of this item
        // and not those of the paycheck.
        ++counted;
        if (occurrence != 0 && counted != occurrence && !(andLater && counted > occurrence)) {
            continue;
        }
        const int16_t kind = CPayItem::Get(line.payItem);
        if (kind >= kPayKindCommission && kind <= kPayKindCoContrib) {
            // Quantities of custom items are given just when their item was asked for by number; a
            // total over all items must hold hours of work alone.
            if (item != -1) {
                addHours(sum, line.quantity);
            }
        } else if (kind == kPayKindSalary || kind == kPayKindHourly) {
            if (item != -1 || HourlyHasRate(line.payItem)) {
                addHours(sum, line.quantity);
            }
        }
    }
    return sum;
}

namespace {

// The hours of the paycheck's lines of the kind whose item is a sick (or vacation) item.
BalType hoursOf(const TransType* paycheck, int16_t kind, bool sick, bool vacation) {
    BalType sum = QuantityType();
    if (!paycheck) {
        return sum;
    }
    for (int16_t k = 1; k <= paycheck->lastTarg; ++k) {
        const Target& line = paycheck->targs[size_t(k)];
        if (line.payItem == 0 || CPayItem::Get(line.payItem) != kind) {
            continue;
        }
        // With both flags off no line matches and the sum stays empty.
        if ((sick && PayItemIsSick(nullptr, line.payItem)) ||
            (vacation && PayItemIsVacation(nullptr, line.payItem))) {
            addHours(sum, line.quantity);
        }
    }
    return sum;
}

// Which occurrence of its item entry k is, and whether a later entry has the same item.
template <class E>
std::pair<int16_t, bool> occurrenceOf(const E* entries, int count, int k) {
    // For the items A, B, A, entry 0 gives 1 and true, entry 2 gives 2 and false.
    int16_t n = 0;
    for (int j = 0; j <= k; ++j) {
        n = int16_t(n + (entries[j].payItem == entries[k].payItem ? 1 : 0));
    }
    bool later = false;
    for (int j = k + 1; j < count; ++j) {
        later = later || entries[j].payItem == entries[k].payItem;
    }
    return {n, later};
}

// Works the item out for the employee and, unless it is a company contribution, adds it to the net pay;
// false when it could not be worked out.
bool calcIntoNetPay(CPaidEmployee& employee, CCalcPayItem& item, bool& warn) {
    const bool figured = item.Calculate(employee.itemConnection(), employee, warn);
    if (item.Get() != kPayKindCoContrib) {
        // The amount is added with its own sign, so a deduction has to carry a negative amount to
        // lower the net pay. It is added even when the item could not be worked out; the result
        // tells the caller.
        employee.netPay = BalAdd(employee.netPay, item.amount);
    }
    return figured;
}

} // namespace

void CPaidEmployee::setupSalary(const TransType* last) {
    // This call also fills `salaryPerPeriod`, which is read directly below. An employee without a
    // salary gets no salary entry.
    if (!isNonZero(GetDiskSalary())) {
        return;
    }
    const int16_t salary = FindSpecialPayItem(kSpecialSalary);
    CCalcPayItem* item = salaryItems.Add();
    item->SetCurItem(salary);
    item->amount = salaryPerPeriod;
    item->lineClass = classOnHours() ? payClass : int16_t(0);
    item->quantity = LastQnty(salary, 0, false, last);
    if (last) {
        // Sick and vacation hours of the last check are put back on the one salary entry: 72 hours
        // of salary and 8 of vacation start the new check at 80.
        addHours(item->quantity, hoursOf(last, kPayKindSalary, true, true));
    }
}

void CPaidEmployee::setupHourly(const TransType* last) {
    const TFPEmpType& r = Record();
    const int n = std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots);
    bool sickEntry = false;
    bool vacEntry = false;
    for (int k = 0; k < n; ++k) {
        const TFEmpPayItem& e = r.hourlyPayItems[k];
        sickEntry = sickEntry || PayItemIsSick(nullptr, e.payItem);
        vacEntry = vacEntry || PayItemIsVacation(nullptr, e.payItem);
        const auto [occurrence, later] = occurrenceOf(r.hourlyPayItems, n, k);
        CCalcPayItem* item = hourlyItems.Add();
        item->SetCurItem(e.payItem, 3);
        item->rate = e.amount;
        item->lineClass = classOnHours() ? payClass : int16_t(0);
        // Each entry takes the hours of its own occurrence, and the last entry of an item also
        // takes the lines beyond it, so hours of an item repeated more often on the last check are
        // not lost.
        item->quantity = LastQnty(e.payItem, occurrence, !later, last);
    }
    // Sick or vacation hours for which the record has no entry go to the first hourly entry. If
    // the last check had 8 vacation hours and no entry is a vacation item, the first entry starts
    // with 8 more.
    if (last && hourlyItems.Num() > 0 && !(sickEntry && vacEntry)) {
        addHours(hourlyItems.Nth(0)->quantity, hoursOf(last, kPayKindHourly, !sickEntry, !vacEntry));
    }
}

void CPaidEmployee::setupCustom(const TransType* last) {
    const TFPEmpType& r = Record();
    const int n = std::clamp<int>(r.numCustomPayItems, 0, kCustomSlots);
    const bool sticky = prefs() && prefs()->stickyQnty();
    for (int k = 0; k < n; ++k) {
        const TFEmpPayItem& e = r.customPayItems[k];
        CCalcPayItem* item = customItems.Add();
        item->SetCurItem(e.payItem, 3);
        item->rate = e.amount;
        item->limit = e.limit;
        // Quantities carry over from the last check just under the preference for it, matched
        // occurrence by occurrence; otherwise they start empty.
        item->quantity = sticky ? LastQnty(e.payItem, occurrenceOf(r.customPayItems, n, k).first, false, last)
                                : emptyQty();
    }
}

void CPaidEmployee::setupTax() {
    const TFPEmpType& r = Record();
    auto add = [this](int16_t payItem) -> CCalcPayItem* {
        // A tax whose payroll item was not found is left out of the list, and callers get null to
        // skip setting its rates.
        if (payItem == 0) {
            return nullptr;
        }
        CCalcPayItem* item = taxItems.Add();
        item->SetCurItem(payItem);
        item->amount = PayZero();
        return item;
    };
    // For taxes whose rate and limit come from the payroll item itself; the local taxes below take
    // theirs from the employee's record instead.
    auto addWithItemRates = [&](int16_t payItem) {
        if (CCalcPayItem* item = add(payItem)) {
            item->rate = item->GetAmount(itemConnection());
            item->limit = item->GetLimit(itemConnection());
        }
    };
    // An extra federal amount brings in the item even for an employee who is not subject to the
    // tax.
    if (SubjectToFWH() || isNonZero(r.fedExtra)) {
        add(FindSpecialPayItem(5));
    }
    if (SubjectToSSEC()) {
        add(FindSpecialPayItem(2));
        add(FindSpecialPayItem(4));
    }
    if (SubjectToMCARE()) {
        add(FindSpecialPayItem(1));
        add(FindSpecialPayItem(3));
    }
    if (SubjectToFUTA()) {
        add(FindSpecialPayItem(6));
    }
    int16_t state = 0;
    if (SubjectToStateTax(state)) {
        add(PayItemSWH());
    }
    if (SubjectToSDI(state)) {
        addWithItemRates(FindStatePayItemForTaxes(kPayKindSDI, state, 1));
        addWithItemRates(FindStatePayItemForTaxes(kPayKindSDI, state, 2));
    }
    if (SubjectToSUI(state)) {
        addWithItemRates(FindStatePayItemForTaxes(kPayKindSUI, state, 1));
        addWithItemRates(FindStatePayItemForTaxes(kPayKindSUI, state, 2));
    }
    for (int k = 0; k < 2; ++k) {
        const bool subject = k == 0 ? SubjectToLWH1() : SubjectToLWH2();
        if (!subject) {
            continue;
        }
        const TFEmpPayLocalItem& local = r.localTaxPayItems[k];
        if (CCalcPayItem* item = add(FindLocalityPayItem(local.locality))) {
            item->rate = local.amount;
            item->limit = local.limit;
        }
    }
}

void CPaidEmployee::setupTimeCardItems() {
    // Called for its effect on `salaryPerPeriod`, which the end of this method tests and uses.
    GetDiskSalary();
    const TFPEmpType& r = Record();
    const int n = std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots);
    const int16_t defaultHourly = ActivityPayItem(0);
    TActCriteria criteria;
    criteria.startDate = periodBegin;
    criteria.endDate = periodEnd;
    const int16_t employee = CurEmp();
    TActList list(Connection());
    const bool made = list.Create(
        criteria,
        [](TActList&, TActListMessage, const TActListUpdateEntry*, const TActListUpdateEntry*) { return 0; },
        [employee](TActList&, const FTimeActivityFType& a, intptr_t) { return a.employee == employee; },
        kTActListQuiet, kTActSortDates, TActRecordSize(), 0, 0);
    // The first rate other than zero met so far. An item missing from the employee's hourly
    // entries is paid at it, so the order of the activities, sorted by date, matters.
    BalType runningRate = PayZero();
    bool anyHours = false;
    bool salaryFromTime = false;
    for (int32_t i = 0; made && i < list.count(); ++i) {
        const FTimeActivityFType& a = list.GetEntry(i).activity;
        // Time entered without a payroll item counts as the employee's first regular hourly item;
        // without one either, the activity is skipped below.
        const int16_t payItem = a.pItem != 0 ? a.pItem : defaultHourly;
        if (payItem == 0 || a.duration.IsEmpty() || IsZero(a.duration)) {
            continue;
        }
        anyHours = true;
        const int16_t kind = CPayItem::Get(payItem);
        CCalcList& target = kind == kPayKindSalary ? salaryItems : hourlyItems;
        CCalcPayItem* found = nullptr;
        target.ForEach([&](CCalcPayItem& c) {
            // Activities share an entry when item, class, line item and job all agree. Days of 8
            // and 6 hours on one job become 14 hours; the same days on two jobs make two entries.
            if (!found && c.CurItem() == payItem && c.lineClass == a.proj && c.lineItem == a.item &&
                c.lineName == a.job) {
                found = &c;
            }
        });
        if (kind == kPayKindSalary) {
            salaryFromTime = true;
            if (!found) {
                found = salaryItems.Add();
                found->SetCurItem(payItem);
                // Stays zero for now: calcWageBase shares the salary out over the entries once
                // their hours are known.
                found->amount = PayZero();
            }
        } else if (found) {
            if (IsZero(runningRate)) {
                runningRate = found->rate;
            }
        } else {
            found = hourlyItems.Add();
            const TFEmpPayItem* entry =
                std::find_if(r.hourlyPayItems, r.hourlyPayItems + n,
                             [payItem](const TFEmpPayItem& e) { return e.payItem == payItem; });
            if (entry != r.hourlyPayItems + n) {
                found->SetCurItem(payItem, 3);
                found->rate = entry->amount;
                if (IsZero(runningRate)) {
                    runningRate = entry->amount;
                }
            } else {
                found->SetCurItem(payItem, 1);
                found->rate = runningRate;
            }
        }
        found->lineName = a.job;
        found->lineClass = a.proj;
        found->lineItem = a.item;
        addHours(found->quantity, a.duration);
    }
    // A warning alone: preparing goes on, so a salaried employee without timesheet hours still
    // gets the salary entry below.
    if (!made || !anyHours) {
        QString text = GetIndNSString(kPayrollWarnings, kWarnNoTimesheetHours);
        text.replace(QLatin1String("%1"), GetNameStr());
        WarnMsg(text);
    }
    // With no salary time on the timesheets the whole salary goes on a single entry. Otherwise the
    // entries made above carry it, and another one here would take a share of it.
    if (isNonZero(salaryPerPeriod) && !salaryFromTime) {
        CCalcPayItem* item = salaryItems.Add();
        item->SetCurItem(FindSpecialPayItem(kSpecialSalary));
        item->amount = salaryPerPeriod;
    }
}

// ---- Year to date -----------------------------------------------------------------------------------

void CPaidEmployee::SetupPayItemYTD(CCalcPayItem& item, const PayItemYTDList* ytd) {
    item.ytdAmount = PayZero();
    item.ytdWageBase = PayZero();
    const auto last = std::find_if(lastYTD.begin(), lastYTD.end(),
                                   [&](const PayItemYTD& e) { return e.payItem == item.CurItem(); });
    // Figures held in `lastYTD` go before those of the list passed in. An item found in neither
    // keeps the zeros set above.
    if (last != lastYTD.end()) {
        item.ytdAmount = last->amount;
        item.ytdWageBase = last->wageBase;
        return;
    }
    if (!ytd) {
        return;
    }
    for (const PayItemYTD& e : ytd->items) {
        if (e.payItem == item.CurItem() && item.CurItem() != 0) {
            item.ytdAmount = e.amount;
            item.ytdWageBase = e.wageBase;
            return;
        }
    }
}

void CPaidEmployee::ResetYTD(CCalcList& list, const PayItemYTDList* ytd, bool tax) {
    // All entries are set from the stored figures before the others' amounts are added, so a
    // repeated call does not pile them up. Two entries of one item with 60.00 and 40.00 and
    // 1,000.00 to date end at 1,040.00 and 1,060.00.
    list.ForEach([&](CCalcPayItem& item) { SetupPayItemYTD(item, ytd); });
    if (tax) {
        return;
    }
    // Repeated items count each other against their limits.
    list.ForEach([&](CCalcPayItem& item) {
        list.ForEach([&](CCalcPayItem& other) {
            if (&other != &item && other.CurItem() == item.CurItem() && !other.amount.IsEmpty()) {
                item.ytdAmount = BalAdd(item.ytdAmount,
                                        PayMoneyProduct(other.amount, QntyCreate(kBalPositive, 1, 0, false)));
            }
        });
    });
}

void CPaidEmployee::SetupLastYTD() {
    store::TFCoreDataAccess* c = Connection();
    std::optional<PayItemYTDList> ytd;
    if (c) {
        ytd = GetYTDList(*c, CurEmp(), checkDate, true);
    }
    // Without a connection the list is null, and entries for which `lastYTD` has nothing get
    // zeros.
    const PayItemYTDList* list = ytd ? &*ytd : nullptr;
    ResetYTD(salaryItems, list, false);
    ResetYTD(hourlyItems, list, false);
    ResetYTD(customItems, list, false);
    ResetYTD(taxItems, list, true);
}

// ---- The passes -----------------------------------------------------------------------------------------

bool CPaidEmployee::CalculatePaycheck() {
    if (!prepared) {
        PrepareToCalculate();
    }
    std::optional<PayItemYTDList> ytd;
    if (store::TFCoreDataAccess* c = Connection()) {
        ytd = GetYTDList(*c, CurEmp(), checkDate, true);
    }
    // Refreshed before the passes, so the limits of repeated custom items see each other's latest
    // amounts.
    if (ytd) {
        ResetYTD(customItems, &*ytd, false);
    }
    bool ok = calcWageBase();
    // The call stands before `&& ok` on purpose: turned round, a failure in one pass would skip
    // those after it and leave the totals incomplete.
    ok = calcGrossPayItems() && ok;
    ok = calcTaxPayItems() && ok;
    ok = calcNetPayItems() && ok;
    // Done again with the new amounts, so that repeated items show year-to-date figures that fit
    // this calculation.
    if (ytd) {
        ResetYTD(salaryItems, &*ytd, false);
        ResetYTD(hourlyItems, &*ytd, false);
        ResetYTD(customItems, &*ytd, false);
    }
    return ok;
}

bool CPaidEmployee::calcWageBase() {
    grossWages = PayZero();
    bool ok = true;
    const int16_t salaries = salaryItems.Num();
    if (salaries == 1) {
        salaryItems.Nth(0)->amount = salaryPerPeriod;
        grossWages = salaryPerPeriod;
    } else if (salaries > 1) {
        BalType hours = zeroHours();
        salaryItems.ForEach([&](CCalcPayItem& item) { addHours(hours, item.quantity); });
        BalType sum = PayZero();
        salaryItems.ForEach([&](CCalcPayItem& item) {
            // The salary is shared by hours: 2,000.00 over entries of 60 and 20 hours gives
            // 1,500.00 and 500.00. With no hours at all it is split evenly, which also avoids
            // dividing by zero.
            item.amount = IsZero(hours) ? PayMoneyDivide(salaryPerPeriod, salaries)
                                        : PayMoneyScale(salaryPerPeriod, item.quantity, hours);
            sum = BalAdd(sum, item.amount);
        });
        // The first line takes the rounding, so the lines add up to the salary.
        CCalcPayItem* first = salaryItems.Nth(0);
        // With 1,000.00 over three even entries of 333.33, the sum is 999.99 and the first entry
        // becomes 333.34.
        first->amount = BalAdd(first->amount, BalSubtract(salaryPerPeriod, sum));
        grossWages = salaryPerPeriod;
    }
    bool warn = showErrors;
    hourlyItems.ForEach([&](CCalcPayItem& item) {
        // The warning flag goes to each calculation by reference and back into `showErrors`
        // afterwards, so that a calculation that turns it off silences the later ones, in the
        // following passes too.
        if (item.CurItem() != 0) {
            ok = item.Calculate(itemConnection(), *this, warn) && ok;
            grossWages = BalAdd(grossWages, item.amount);
        }
    });
    customItems.ForEach([&](CCalcPayItem& item) {
        if (item.CurItem() != 0 && item.Get() == kPayKindCommission) {
            ok = item.Calculate(itemConnection(), *this, warn) && ok;
            grossWages = BalAdd(grossWages, item.amount);
        }
    });
    showErrors = warn;
    // Starts the net pay afresh for each calculation. The later passes just add to it, so running
    // one of them without this pass would count its items twice.
    netPay = grossWages;
    return ok;
}

bool CPaidEmployee::calcGrossPayItems() {
    grossPay = grossWages;
    bool ok = true;
    bool warn = showErrors;
    customItems.ForEach([&](CCalcPayItem& item) {
        const int16_t kind = item.Get();
        // Commissions are already in the wages, and local taxes on the gross wait for the tax
        // pass.
        if (item.CurItem() == 0 || kind == kPayKindCommission || item.IsLocalTax() ||
            !item.IsGross(itemConnection())) {
            return;
        }
        ok = item.Calculate(itemConnection(), *this, warn) && ok;
        // Additions raise gross and net pay; a deduction changes the net pay alone; a company
        // contribution is worked out but enters neither.
        if (kind == kPayKindAddition) {
            grossPay = BalAdd(grossPay, item.amount);
        }
        if (kind != kPayKindCoContrib) {
            netPay = BalAdd(netPay, item.amount);
        }
    });
    showErrors = warn;
    return ok;
}

bool CPaidEmployee::calcTaxPayItems() {
    bool ok = true;
    bool warn = showErrors;
    failedTax = 0;
    taxItems.ForEach([&](CCalcPayItem& item) {
        const bool figured = item.Calculate(itemConnection(), *this, warn);
        // Keeps the first tax that failed; later failures show up in the result alone.
        if (!figured && failedTax == 0) {
            failedTax = item.CurItem();
        }
        ok = figured && ok;
        // Taxes the company pays stay in the list but do not touch the employee's net pay.
        if (item.IsEmployeeItem()) {
            netPay = BalAdd(netPay, item.amount);
        }
    });
    customItems.ForEach([&](CCalcPayItem& item) {
        if (item.CurItem() == 0 || !item.IsLocalTax() || !item.IsGross(itemConnection())) {
            return;
        }
        ok = calcIntoNetPay(*this, item, warn) && ok;
    });
    showErrors = warn;
    return ok;
}

bool CPaidEmployee::calcNetPayItems() {
    bool ok = true;
    bool warn = showErrors;
    customItems.ForEach([&](CCalcPayItem& item) {
        // Each item here is added to the net pay before the next is worked out, so the order of
        // the custom list can change the amounts of items based on the net.
        if (item.CurItem() == 0 || item.IsGross(itemConnection())) {
            return;
        }
        ok = calcIntoNetPay(*this, item, warn) && ok;
    });
    showErrors = warn;
    return ok;
}

BalType CPaidEmployee::IncomeSubjectToTax(int16_t effect) {
    BalType income = grossWages;
    customItems.ForEach([&](CCalcPayItem& item) {
        const int16_t kind = item.Get();
        if (item.CurItem() == 0 || item.amount.IsEmpty()) {
            return;
        }
        // Wages of 2,000.00 with an addition of 100.00 and a deduction of -150.00, both affecting
        // the tax, give 1,950.00. Company contributions and local taxes do not count.
        const bool counts = kind == kPayKindAddition || (kind == kPayKindDeduction && !item.IsLocalTax());
        if (counts && item.AffectsTax(itemConnection(), effect)) {
            income = BalAdd(income, item.amount);
        }
    });
    return income;
}

// Adds up the amounts as they stand without working any item out again, so an amount that was set
// directly is kept. Gross and net pay are left as they were.
void CPaidEmployee::ReAddWageBase() {
    grossWages = PayZero();
    salaryItems.ForEach([&](CCalcPayItem& item) { grossWages = BalAdd(grossWages, item.amount); });
    hourlyItems.ForEach([&](CCalcPayItem& item) {
        if (item.CurItem() != 0) {
            grossWages = BalAdd(grossWages, item.amount);
        }
    });
    customItems.ForEach([&](CCalcPayItem& item) {
        if (item.CurItem() != 0 && item.Get() == kPayKindCommission) {
            grossWages = BalAdd(grossWages, item.amount);
        }
    });
}

// ---- Items ----------------------------------------------------------------------------------------------

CCalcPayItem* CPaidEmployee::AddCalcItem(int16_t item) {
    const int16_t kind = CPayItem::Get(item);
    if (kind == kPayKindSalary) {
        return salaryItems.Add();
    }
    if (kind == kPayKindHourly || kind == 12) {
        return hourlyItems.Add();
    }
    if (customKind(kind)) {
        return customItems.Add();
    }
    if (kind >= kPayKindFederal && kind <= kPayKindLocal) {
        return taxItems.Add();
    }
    return nullptr;
}

void CPaidEmployee::DeleteCalcItem(CCalcPayItem* item, bool alsoFromRecord) {
    if (!item) {
        return;
    }
    // Both are read before the entry is deleted, since it may not be used afterwards.
    const int16_t kind = item->Get();
    const int16_t payItem = item->CurItem();
    CCalcList& list = kind >= kPayKindCommission && kind <= kPayKindCoContrib ? customItems
                      : kind == kPayKindHourly                                ? hourlyItems
                      : kind == kPayKindSalary                                ? salaryItems
                                                                              : taxItems;
    list.DelItem(item);
    if (alsoFromRecord && kind >= kPayKindHourly && kind <= kPayKindCoContrib) {
        DeleteDiskItem(kind, payItem);
    }
}

void CPaidEmployee::InitCalcItem(CCalcPayItem& item) {
    const TFPEmpType& r = Record();
    const int16_t kind = item.Get();
    const int16_t payItem = item.CurItem();
    if (kind == kPayKindSalary) {
        // The full salary is given just while the salary list is empty; otherwise calcWageBase
        // decides the shares.
        item.amount = salaryItems.Num() > 0 ? PayZero() : GetDiskSalary();
        return;
    }
    if (kind == kPayKindHourly) {
        const int n = std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots);
        CCalcPayItem* same = nullptr;
        CCalcPayItem* other = nullptr;
        hourlyItems.ForEach([&](CCalcPayItem& c) {
            // The entry being set up may already be in the list, and must not be taken as a source
            // for its own rate.
            if (&c == &item) {
                return;
            }
            if (!same && c.CurItem() == payItem) {
                same = &c;
            } else if (!other && c.CurItem() != payItem) {
                other = &c;
            }
        });
        const TFEmpPayItem* entry = std::find_if(r.hourlyPayItems, r.hourlyPayItems + n,
                                                 [&](const TFEmpPayItem& e) { return e.payItem == payItem; });
        const bool sickOrVac = PayItemIsSick(nullptr, payItem) || PayItemIsVacation(nullptr, payItem);
        const TFEmpPayItem* otherEntry =
            std::find_if(r.hourlyPayItems, r.hourlyPayItems + n,
                         [&](const TFEmpPayItem& e) { return e.payItem != payItem; });
        // The rate is looked for first on another entry of the same item, then in the record. Sick
        // and vacation items may then borrow from a different item: vacation added beside regular
        // time at 20.00 is paid 20.00. Anything else gets zero.
        if (same) {
            item.rate = same->rate;
        } else if (entry != r.hourlyPayItems + n) {
            item.rate = entry->amount;
        } else if (sickOrVac && other) {
            item.rate = other->rate;
        } else if (sickOrVac && otherEntry != r.hourlyPayItems + n) {
            item.rate = otherEntry->amount;
        } else {
            item.rate = PayZero();
        }
        return;
    }
    if (customKind(kind)) {
        const int n = std::clamp<int>(r.numCustomPayItems, 0, kCustomSlots);
        const TFEmpPayItem* entry = std::find_if(r.customPayItems, r.customPayItems + n,
                                                 [&](const TFEmpPayItem& e) { return e.payItem == payItem; });
        // The employee's own rate and limit go before the defaults of the payroll item. If the
        // item cannot be read, the entry keeps what it had.
        if (entry != r.customPayItems + n) {
            item.rate = entry->amount;
            item.limit = entry->limit;
        } else {
            PayItemType record;
            if (TFPReadPayItem(itemConnection(), payItem, record)) {
                item.rate = record.defaultAmount;
                item.limit = record.payLimit;
            }
        }
    }
}

void CPaidEmployee::SetCustomLimit(CCalcPayItem& item) {
    const TFPEmpType& r = Record();
    const int n = std::clamp<int>(r.numCustomPayItems, 0, kCustomSlots);
    const TFEmpPayItem* entry =
        std::find_if(r.customPayItems, r.customPayItems + n,
                     [&](const TFEmpPayItem& e) { return e.payItem == item.CurItem(); });
    // Leaves the rate alone, unlike InitCalcItem, and uses the item's limit when the employee has
    // no entry for it.
    item.limit = entry != r.customPayItems + n ? entry->limit : item.GetLimit(itemConnection());
}

void CPaidEmployee::UpdateTimeCard() {
    if (!EmpUsesTimeCards()) {
        return;
    }
    // The entries are made anew, so pointers to the old ones are no longer good and the
    // year-to-date figures have to be set again below. Custom and tax entries stay, and the
    // amounts wait for the next calculation.
    salaryItems.Clear();
    hourlyItems.Clear();
    setupTimeCardItems();
    std::optional<PayItemYTDList> ytd;
    if (store::TFCoreDataAccess* c = Connection()) {
        ytd = GetYTDList(*c, CurEmp(), checkDate, true);
    }
    ResetYTD(salaryItems, ytd ? &*ytd : nullptr, false);
    ResetYTD(hourlyItems, ytd ? &*ytd : nullptr, false);
}

std::unique_ptr<TransType> CPaidEmployee::ReadLastCheck() {
    store::TFCoreDataAccess* c = Connection();
    const int32_t master = LastCheckMaster();
    if (!c || master <= 0) {
        return nullptr;
    }
    auto paycheck = std::make_unique<TransType>();
    // A paycheck that fails to read, or reads without any line, is given as null, so callers need
    // no further test before walking the lines.
    if (ReadTrans(*c, uint32_t(master), *paycheck, false) != 1 || paycheck->lastTarg < 0) {
        return nullptr;
    }
    return paycheck;
}

int16_t CPaidEmployee::ActivityPayItem(int16_t pItem) {
    if (pItem != 0) {
        return pItem;
    }
    const TFPEmpType& r = Record();
    const int n = std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots);
    for (int k = 0; k < n; ++k) {
        if (CPayItem::Get(r.hourlyPayItems[k].payItem) == kPayKindHourly) {
            return r.hourlyPayItems[k].payItem;
        }
    }
    return 0;
}

bool CPaidEmployee::ActivityCountsForHours(const FTimeActivityFType& activity) {
    const int16_t payItem = ActivityPayItem(activity.pItem);
    // Tests against the period members, so these must be up to date; LastHours works them out
    // before its first call.
    return activity.employee == CurEmp() && payItem != 0 && HourlyHasRate(payItem) &&
           DateInRange(activity.date, periodBegin, periodEnd);
}

BalType CPaidEmployee::LastHours(const TransType* paycheck, TActList* activities) {
    DateType end;
    // Sets the period's first day for the date test below. The end goes to a local, so `periodEnd`
    // stays as it was.
    CalcPayPeriodBegin(periodEnd, periodBegin, end);
    if (!activities || !EmpUsesTimeCards()) {
        return LastQnty(-1, 0, false, paycheck);
    }
    BalType sum = QuantityType();
    for (int32_t i = 0; i < activities->count(); ++i) {
        const FTimeActivityFType& a = activities->GetEntry(i).activity;
        if (ActivityCountsForHours(a)) {
            addHours(sum, a.duration);
        }
    }
    return sum;
}

BalType CPaidEmployee::SalaryOrHourlyRate() {
    // Reads the kept salary without working it out: unless GetDiskSalary has run since the
    // paycheck was cleared, a salaried employee falls through to the hourly rates.
    if (isNonZero(salaryPerPeriod)) {
        return salaryPerPeriod;
    }
    const TFPEmpType& r = Record();
    for (int k = 0; k < std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots); ++k) {
        if (r.hourlyPayItems[k].payItem != 0 && isNonZero(r.hourlyPayItems[k].amount)) {
            return r.hourlyPayItems[k].amount;
        }
    }
    return emptyMoney();
}

// ---- Lists for display ----------------------------------------------------------------------------------

namespace {

// Fixes the order salary, hourly, custom, tax. Counting and fetching by number both go through it,
// which keeps their numbering the same.
template <class F>
void forEachEmp(const CPaidEmployee& e, F&& each) {
    e.salaryItems.ForEach([&](CCalcPayItem& c) {
        if (c.CurItem() != 0) {
            each(c);
        }
    });
    e.hourlyItems.ForEach([&](CCalcPayItem& c) {
        if (c.CurItem() != 0) {
            each(c);
        }
    });
    e.customItems.ForEach([&](CCalcPayItem& c) {
        if (c.CurItem() != 0 && c.IsEmployeeItem()) {
            each(c);
        }
    });
    e.taxItems.ForEach([&](CCalcPayItem& c) {
        if (c.IsEmployeeItem()) {
            each(c);
        }
    });
}

// The company's side of the same lists; salary and hourly entries belong to the employee and are
// not looked at.
template <class F>
void forEachCo(const CPaidEmployee& e, F&& each) {
    e.customItems.ForEach([&](CCalcPayItem& c) {
        if (c.CurItem() != 0 && !c.IsEmployeeItem()) {
            each(c);
        }
    });
    e.taxItems.ForEach([&](CCalcPayItem& c) {
        if (!c.IsEmployeeItem()) {
            each(c);
        }
    });
}

} // namespace

int16_t CPaidEmployee::GetNumEmpItems() const {
    int16_t n = 0;
    forEachEmp(*this, [&](CCalcPayItem&) { ++n; });
    return n;
}

CCalcPayItem* CPaidEmployee::GetEmpItem(int16_t n) const {
    CCalcPayItem* found = nullptr;
    int16_t k = 0;
    forEachEmp(*this, [&](CCalcPayItem& c) {
        // Numbers start at 0, and one past the end gives null. The result is the list's own entry,
        // not a copy, so changes to it reach the paycheck.
        if (k++ == n) {
            found = &c;
        }
    });
    return found;
}

int16_t CPaidEmployee::GetNumCoItems() const {
    int16_t n = 0;
    forEachCo(*this, [&](CCalcPayItem&) { ++n; });
    return n;
}

CCalcPayItem* CPaidEmployee::GetCoItem(int16_t n) const {
    CCalcPayItem* found = nullptr;
    int16_t k = 0;
    forEachCo(*this, [&](CCalcPayItem& c) {
        if (k++ == n) {
            found = &c;
        }
    });
    return found;
}

bool CPaidEmployee::ProcessDiskItems(const ItemCallback& callback, void* data) {
    if (CurEmp() == 0 || !callback) {
        return false;
    }
    const TFPEmpType& r = Record();
    bool result = true;
    CCalcPayItem item;
    auto give = [&](int16_t payItem, int16_t index, BalType amount, BalType limit) {
        // Once the callback has answered false, the remaining calls do nothing and false is the
        // final result. Items numbered 0 are passed over without ending the walk.
        if (!result || payItem == 0) {
            return;
        }
        // One item object serves every call and is reset each time, so a callback must copy what
        // it wants to keep.
        item = CCalcPayItem();
        item.SetCurItem(payItem, index);
        item.SetRate(amount);
        item.limit = limit;
        result = callback(Connection(), item, data);
    };
    if (isNonZero(r.salary)) {
        // The salary is given per pay period, not as the record's whole amount.
        give(FindSpecialPayItem(kSpecialSalary), 0, GetDiskSalary(), PayZero());
    }
    for (int k = 0; k < std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots); ++k) {
        give(r.hourlyPayItems[k].payItem, 3, r.hourlyPayItems[k].amount, r.hourlyPayItems[k].limit);
    }
    for (int k = 0; k < std::clamp<int>(r.numCustomPayItems, 0, kCustomSlots); ++k) {
        give(r.customPayItems[k].payItem, 3, r.customPayItems[k].amount, r.customPayItems[k].limit);
    }
    const BalType zero = PayZero();
    if (SubjectToFWH()) {
        give(FindSpecialPayItem(5), 0, zero, zero);
    }
    if (SubjectToSSEC()) {
        give(FindSpecialPayItem(2), 0, zero, zero);
        give(FindSpecialPayItem(4), 0, zero, zero);
    }
    if (SubjectToMCARE()) {
        give(FindSpecialPayItem(1), 0, zero, zero);
        give(FindSpecialPayItem(3), 0, zero, zero);
    }
    if (SubjectToFUTA()) {
        give(FindSpecialPayItem(6), 0, zero, zero);
    }
    give(r.payItemSWH, 0, zero, zero);
    // The item in the record serves just as a yes or no here; the items given are looked up by the
    // state.
    if (r.payItemSDI != 0) {
        give(FindStatePayItem(kPayKindSDI, r.stateSDI, 1), 0, zero, zero);
        give(FindStatePayItem(kPayKindSDI, r.stateSDI, 2), 0, zero, zero);
    }
    if (r.payItemSUI != 0) {
        give(FindStatePayItem(kPayKindSUI, r.stateSUI, 1), 0, zero, zero);
        give(FindStatePayItem(kPayKindSUI, r.stateSUI, 2), 0, zero, zero);
    }
    for (const TFEmpPayLocalItem& local : r.localTaxPayItems) {
        give(local.payItem, 0, local.amount, local.limit);
    }
    return result;
}
