/*
 * Holds one employee's payroll record and list entry in memory and reads, changes and writes them
 * for the payroll code. Choosing an employee only marks the copy as unread; the first accessor
 * loads it through EnsureMemMatchesDisk, and later ones share that copy until it is reset. Changes
 * to item rows and hours are made in this copy and then stored with WritePayrollRecord.
 * EmpNotifyTransChanged uses the same class to keep the last paycheck and the sick and vacation
 * hours in step as paychecks are added, changed, voided or deleted.
 */
#include "payroll/paychecks/PayrollEmployee.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/EmpPaychecks.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/PayItemMerge.h"
#include "payroll/items/PayItemYTD.h"
#include "prefs/Prefs.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

constexpr int16_t kPayPeriodNames = 10120;
constexpr int kCustomSlots = 10;
constexpr int kHourlySlots = 8;
constexpr int16_t kPaycheckView = 20;
constexpr int16_t kYTDAdjustmentView = 22;
constexpr uint32_t kTaxFWH = 1u << 0;
constexpr uint32_t kTaxSSEC = 1u << 1;
constexpr uint32_t kTaxMCARE = 1u << 2;
constexpr uint32_t kTaxFUTA = 1u << 3;
constexpr int kTimesheetShift = 4;
constexpr int kNotifyAdd = 13;
constexpr int kNotifyChange = 15;
constexpr int kNotifyDelete = 27;

BalType zeroMoney() {
    return BalCreate(kBalPositive, 0, 0);
}

// Turns the stored index 0 to 3 into 512, 256, 128 or 64; an index outside that range gives 512,
// the same as 0.
int32_t filingCode(int16_t index) {
    static constexpr std::array<int32_t, 4> codes = {512, 256, 128, 64};
    return index >= 0 && index < 4 ? codes[size_t(index)] : codes[0];
}

// The record's text fields are fixed byte arrays that may be full to the last byte with no
// terminator, so the length is bounded by size.
QString text(const char* bytes, size_t size) {
    return QString::fromLatin1(bytes, qsizetype(strnlen(bytes, size)));
}

const Target* sourceLine(const TransType* t) {
    return t && t->lastTarg >= 0 ? &t->targs[0] : nullptr;
}

bool isVoid(const TransType* t) {
    const Target* source = sourceLine(t);
    return source && SourceTargIsVoid(*source);
}

// The record's item rows of a kind that keeps them there (hourly, or commission to company contribution);
// no entries for the other kinds.
struct ItemSlots {
    // entries and count point into the record itself, so AddDiskItem and DeleteDiskItem edit it in
    // place.
    TFEmpPayItem* entries = nullptr;
    int16_t* count = nullptr;
    int size = 0;
};

ItemSlots itemSlots(TFPEmpType& r, int16_t kind) {
    if (kind == kPayKindHourly) {
        return {r.hourlyPayItems, &r.numHourlyPayItems, kHourlySlots};
    }
    if (kind >= kPayKindCommission && kind <= kPayKindCoContrib) {
        return {r.customPayItems, &r.numCustomPayItems, kCustomSlots};
    }
    return {};
}

void logStoreError(const store::Error& e, int line) {
    if (e.isSet()) {
        DebugPrint(QStringLiteral("%1:%2: %3").arg(QLatin1String(__FILE__)).arg(line).arg(e.description()));
    }
}

} // namespace

// connection may be null: the record then reads as kEmpDataMissing and WritePayrollRecord returns
// false.
CPayrollEmployee::CPayrollEmployee(store::TFCoreDataAccess* connection) : connection_(connection) {
    resetRecords();
}

// cur_ is left alone, so the next accessor reads the same employee again. A lastCheckMaster of -1
// marks a blank record, unlike the 0 that ResetLastCheck sets when it finds no paycheck.
void CPayrollEmployee::resetRecords() {
    spare_ = TFPEmpType();
    record_ = TFPEmpType();
    record_.lastCheckMaster = -1;
    spareName_ = Name();
    name_ = Name();
    loaded_ = false;
}

// Choosing the employee already held keeps the loaded copy, with any changes not yet written.
// ChangeCurEmp is the one that forces a new read.
bool CPayrollEmployee::SetCurEmp(int16_t employee) {
    if (cur_ == 0 || employee != cur_) {
        resetRecords();
        cur_ = employee;
    }
    return true;
}

// Drops the copy even for the same employee, which is how CreatePaycheck gets rid of balances that
// were never committed.
bool CPayrollEmployee::ChangeCurEmp(int16_t employee) {
    resetRecords();
    cur_ = employee;
    return true;
}

// Reads at most once until the next reset. The result is 0 when there is nothing to do, and
// otherwise the code from TFPReadEmpData, or kEmpDataMissing without a connection.
int CPayrollEmployee::EnsureMemMatchesDisk() {
    if (cur_ == 0 || loaded_) {
        return 0;
    }
    resetRecords();
    if (EdListType* names = EdListTypeToList(kNamesListID)) {
        if (const auto* n = dynamic_cast<const Name*>(names->GetElement(cur_))) {
            name_ = *n;
        }
    }
    const int read = connection_ ? TFPReadEmpData(*connection_, record_, cur_) : kEmpDataMissing;
    // Set whatever the read returned, so the accessors work on what record_ then holds instead of
    // going to the store again on each call.
    loaded_ = true;
    return read;
}

bool CPayrollEmployee::WritePayrollRecord() {
    // Loading first keeps a blank record from overwriting the stored one when nothing has been
    // read yet.
    EnsureMemMatchesDisk();
    return connection_ && cur_ > 0 && TFPWriteEmpData(*connection_, &record_, cur_);
}

// The reference is to the member itself: changes through it stay in memory until
// WritePayrollRecord, and a change of employee replaces the contents under a reference still held.
TFPEmpType& CPayrollEmployee::Record() {
    EnsureMemMatchesDisk();
    return record_;
}

const Name& CPayrollEmployee::NameRecord() {
    EnsureMemMatchesDisk();
    return name_;
}

// ---- Accessors ----------------------------------------------------------------------------------------

int16_t CPayrollEmployee::PayPeriod() {
    return Record().payPeriod;
}
int16_t CPayrollEmployee::Clas() {
    return Record().clas;
}
DateType CPayrollEmployee::ReleaseDate() {
    return cur_ == 0 ? DateType() : Record().releaseDate;
}
int32_t CPayrollEmployee::LastCheckMaster() {
    return Record().lastCheckMaster;
}
DateType CPayrollEmployee::LastCheckDate() {
    return Record().lastCheckDate;
}
int32_t CPayrollEmployee::FederalFilingStatus() {
    return filingCode(Record().fedFilingStatus);
}
int32_t CPayrollEmployee::StateFilingStatus() {
    return filingCode(Record().stateFilingStatus);
}
int16_t CPayrollEmployee::FederalAllowances() {
    return Record().fedAllowances;
}
int16_t CPayrollEmployee::StateAllowances() {
    return Record().stateAllowances;
}
BalType CPayrollEmployee::FederalExtraAmt() {
    return Record().fedExtra;
}
BalType CPayrollEmployee::StateExtraAmt() {
    return Record().stateExtra;
}
QString CPayrollEmployee::StateMisc() {
    return text(Record().stateMisc, sizeof(record_.stateMisc));
}
bool CPayrollEmployee::SubjectToFWH() {
    return (Record().taxes & kTaxFWH) != 0;
}
bool CPayrollEmployee::SubjectToSSEC() {
    return (Record().taxes & kTaxSSEC) != 0;
}
bool CPayrollEmployee::SubjectToMCARE() {
    return (Record().taxes & kTaxMCARE) != 0;
}
bool CPayrollEmployee::SubjectToFUTA() {
    return (Record().taxes & kTaxFUTA) != 0;
}
bool CPayrollEmployee::SubjectToStateTax(int16_t& state) {
    state = Record().stateSWH;
    return state != 0;
}
bool CPayrollEmployee::SubjectToSDI(int16_t& state) {
    state = Record().stateSDI;
    return state != 0;
}
bool CPayrollEmployee::SubjectToSUI(int16_t& state) {
    state = Record().stateSUI;
    return state != 0;
}
int16_t CPayrollEmployee::PayItemSWH() {
    const TFPEmpType& r = Record();
    // A record saved before its lived state had an item of the company takes the state's item now.
    return r.payItemSWH != 0 || r.stateSWH <= 0 ? r.payItemSWH
                                                : FindStatePayItem(kPayKindStateTax, r.stateSWH, 3);
}
int16_t CPayrollEmployee::LWH1Locality() {
    return Record().localTaxPayItems[0].locality;
}
int16_t CPayrollEmployee::LWH2Locality() {
    return Record().localTaxPayItems[1].locality;
}
// Localities 0 and 1 mean no local tax. The cast makes a negative locality large, so -1 becomes
// 65535 and counts as subject.
bool CPayrollEmployee::SubjectToLWH1() {
    return uint16_t(LWH1Locality()) > 1;
}
bool CPayrollEmployee::SubjectToLWH2() {
    return uint16_t(LWH2Locality()) > 1;
}
QString CPayrollEmployee::GetLocality1Name() {
    return text(Record().localTaxPayItems[0].w2LocName, sizeof(record_.localTaxPayItems[0].w2LocName));
}
QString CPayrollEmployee::GetLocality2Name() {
    return text(Record().localTaxPayItems[1].w2LocName, sizeof(record_.localTaxPayItems[1].w2LocName));
}
QString CPayrollEmployee::GetNameStr() {
    EnsureMemMatchesDisk();
    return cur_ == 0 ? QString() : name_.name;
}
QString CPayrollEmployee::GetSSNStr() {
    EnsureMemMatchesDisk();
    return cur_ == 0 ? QString() : name_.taxID;
}
// The setting takes two bits of taxes, and only the value 1 means time cards; 2 and 3 give false.
bool CPayrollEmployee::EmpUsesTimeCards() {
    return ((Record().taxes >> kTimesheetShift) & 3) == 1;
}
// Gives a pay item number, not a yes or no; a zero salary gives 0.
int16_t CPayrollEmployee::EmpIsSalaried() {
    return IsZero(Record().salary) ? int16_t(0) : FindSpecialPayItem(7);
}

// ---- Pay periods ----------------------------------------------------------------------------------------

void CPayrollEmployee::CalcPayPeriodEnd(DateType start, DateType& begin, DateType& end) {
    // PayPeriod holds the number of pay periods in a year. The yearly, quarterly and monthly cases
    // go to the same day of the next period and back one day, so March 15 gives April 14 for a
    // monthly employee.
    begin = start;
    switch (PayPeriod()) {
    case 1:
        end = start;
        SameDayNextYear(end);
        DecDate(end);
        break;
    case 4:
        end = start;
        SameDayNextQuarter(end);
        DecDate(end);
        break;
    case 12: {
        // The same day of the next month (its last day when shorter), one day back.
        int month = start.GetMonth() + 1;
        int year = start.GetYear();
        if (month > 12) {
            month = 1;
            ++year;
        }
        // The day is cut to the next month's length before stepping back: January 31, 2023 becomes
        // February 28, then February 27.
        end = DateAdd(DateType(std::min<int>(start.GetDay(), DaysInMonth(month, year)), month, year), -1);
        break;
    }
    case 24:
        // begin can move here: a start of June 10 gives June 1 to 15, and June 20 gives June 16 to
        // 30.
        if (start.GetDay() <= 15) {
            begin = DateType(1, start.GetMonth(), start.GetYear());
            end = DateType(15, start.GetMonth(), start.GetYear());
        } else {
            begin = DateType(16, start.GetMonth(), start.GetYear());
            end = DateType(DaysInMonth(start.GetMonth(), start.GetYear()), start.GetMonth(), start.GetYear());
        }
        break;
    case 26:
        end = DateAdd(start, 13);
        break;
    case 52:
        end = DateAdd(start, 6);
        break;
    // end isn't touched for daily pay, so the caller has to set it beforehand.
    case 365:
        break;
    default:
        end = start;
        break;
    }
}

void CPayrollEmployee::CalcPayPeriodBegin(DateType endDate, DateType& begin, DateType& end) {
    end = endDate;
    // Stepping back from the day after the end keeps whole months whole: June 30 becomes July 1,
    // and one month back is June 1.
    const DateType next = DateAdd(endDate, 1);
    switch (PayPeriod()) {
    case 1:
        begin = next;
        SameDayLastYear(begin);
        break;
    case 4:
        begin = next;
        SameDayLastQtr(begin);
        break;
    case 12:
        begin = next;
        SameDayLastMonth(begin);
        break;
    case 24:
        if (endDate.GetDay() >= 16) {
            end = DateType(DaysInMonth(endDate.GetMonth(), endDate.GetYear()), endDate.GetMonth(),
                           endDate.GetYear());
            begin = DateType(16, endDate.GetMonth(), endDate.GetYear());
        } else {
            end = DateType(15, endDate.GetMonth(), endDate.GetYear());
            begin = DateType(1, endDate.GetMonth(), endDate.GetYear());
        }
        break;
    case 26:
        begin = DateAdd(endDate, -13);
        break;
    case 52:
        begin = DateAdd(endDate, -6);
        break;
    case 365:
        // Daily pay covers the time since the last check. If that check's date and the new end are
        // both June 10, begin would be June 11 and is pulled back to June 10.
        if (LastCheckDate().GetMonth() != 0) {
            begin = DateAdd(LastCheckDate(), 1);
            if (end < begin) {
                begin = end;
            }
        } else {
            begin = end;
        }
        break;
    default:
        begin = end;
        break;
    }
}

DateType CPayrollEmployee::NextCheckDate() {
    DateType begin;
    // This preset is the answer for daily pay, where CalcPayPeriodEnd leaves end as it was.
    DateType end = HighDate();
    if (LastCheckDate().GetMonth() != 0) {
        CalcPayPeriodEnd(DateAdd(LastCheckDate(), 1), begin, end);
        return end;
    }
    return GetSystemDate();
}

QString CPayrollEmployee::PayPeriodString() {
    int index = 0;
    switch (PayPeriod()) {
    case 365:
        index = 1;
        break;
    case 52:
        index = 2;
        break;
    case 26:
        index = 3;
        break;
    case 24:
        index = 4;
        break;
    case 12:
        index = 5;
        break;
    case 4:
        index = 6;
        break;
    case 1:
        index = 7;
        break;
    default:
        break;
    }
    return GetIndNSString(kPayPeriodNames, uint16_t(index));
}

bool CPayrollEmployee::HourlyHasRate(int16_t item) {
    const TFPEmpType& r = Record();
    if (CPayItem::Get(item) == kPayKindSalary) {
        return !IsZero(r.salary);
    }
    // Sick and vacation items needn't have a rate of their own: any hourly item of the employee
    // with a rate is enough for them. Other items need a non-zero rate on their own row.
    bool anyRate = false;
    for (int k = 0; k < std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots); ++k) {
        if (!IsZero(r.hourlyPayItems[k].amount)) {
            anyRate = true;
            if (r.hourlyPayItems[k].payItem == item) {
                return true;
            }
        }
    }
    return anyRate && (PayItemIsSick(nullptr, item) || PayItemIsVacation(nullptr, item));
}

// ---- Standing items -------------------------------------------------------------------------------------

int CPayrollEmployee::GetDiskItemCount(int16_t item) {
    // Counts rows of the item, so an hourly item entered twice gives 2. Salary has no row and
    // gives 1 or 0 by its amount, and kinds the record keeps no rows for give 0.
    const TFPEmpType& r = Record();
    const int16_t kind = CPayItem::Get(item);
    auto count = [item](const TFEmpPayItem* entries, int n) {
        return int(
            std::count_if(entries, entries + n, [item](const TFEmpPayItem& e) { return e.payItem == item; }));
    };
    if (kind == kPayKindSalary) {
        return r.salary.IsEmpty() || IsZero(r.salary) ? 0 : 1;
    }
    if (kind == kPayKindHourly) {
        return count(r.hourlyPayItems, std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots));
    }
    if (kind >= kPayKindCommission && kind <= kPayKindCoContrib) {
        return count(r.customPayItems, std::clamp<int>(r.numCustomPayItems, 0, kCustomSlots));
    }
    return 0;
}

bool CPayrollEmployee::MaxDiskItems(int16_t kind) {
    const TFPEmpType& r = Record();
    if (kind == kPayKindHourly) {
        return r.numHourlyPayItems >= kHourlySlots;
    }
    if (kind >= kPayKindCommission && kind <= kPayKindCoContrib) {
        return r.numCustomPayItems >= kCustomSlots;
    }
    return false;
}

bool CPayrollEmployee::AddDiskItem(int16_t kind, int16_t item, BalType rate, BalType limit) {
    const ItemSlots slots = itemSlots(Record(), kind);
    // The new row goes at the index equal to the count, so a full array or a negative count is
    // refused before anything is stored. An item already present is added a second time.
    if (!slots.entries || *slots.count < 0 || *slots.count >= slots.size) {
        return false;
    }
    slots.entries[*slots.count] = {item, rate, limit};
    ++*slots.count;
    return WritePayrollRecord();
}

bool CPayrollEmployee::DeleteDiskItem(int16_t kind, int16_t item) {
    const auto [entries, count, slots] = itemSlots(Record(), kind);
    if (!entries) {
        return false;
    }
    const int n = std::clamp<int>(*count, 0, slots);
    TFEmpPayItem* found =
        std::find_if(entries, entries + n, [item](const TFEmpPayItem& e) { return e.payItem == item; });
    if (found == entries + n) {
        return false;
    }
    // The rows after the deleted one move up by one and the freed last row is blanked: A, B, C
    // without B becomes A, C and a zero row, with a count of 2.
    std::move(found + 1, entries + n, found);
    entries[n - 1] = {0, zeroMoney(), zeroMoney()};
    *count = int16_t(n - 1);
    return WritePayrollRecord();
}

bool CPayrollEmployee::SaveCalcIntoDiskItem(int16_t kind, int16_t item, BalType rate) {
    // For an hourly item each row that has it gets the new rate; for the custom kinds the first
    // one does. The limit is left alone, and without a match nothing is written.
    TFPEmpType& r = Record();
    bool matched = false;
    if (kind >= kPayKindCommission && kind <= kPayKindCoContrib) {
        const int n = std::clamp<int>(r.numCustomPayItems, 0, kCustomSlots);
        TFEmpPayItem* found = std::find_if(r.customPayItems, r.customPayItems + n,
                                           [item](const TFEmpPayItem& e) { return e.payItem == item; });
        if (found != r.customPayItems + n) {
            found->amount = rate;
            matched = true;
        }
    } else if (kind == kPayKindHourly) {
        for (int k = 0; k < std::clamp<int>(r.numHourlyPayItems, 0, kHourlySlots); ++k) {
            if (r.hourlyPayItems[k].payItem == item) {
                r.hourlyPayItems[k].amount = rate;
                matched = true;
            }
        }
    }
    return matched && WritePayrollRecord();
}

// ---- Sick and vacation hours ----------------------------------------------------------------------------

bool CPayrollEmployee::UndoSickVac(const TransType& paycheck, bool withAccrual) {
    TFPEmpType& r = Record();
    BalType sick = QntyCreate(kBalPositive, 0, 0, false);
    BalType vacation = sick;
    for (int16_t k = 1; k <= paycheck.lastTarg; ++k) {
        const Target& line = paycheck.targs[size_t(k)];
        // Relies on the salary and hourly lines standing first, the order in which CreatePaycheck
        // adds them.
        if (CPayItem::Get(line.payItem) > kPayKindHourly) {
            break;
        }
        if (PayItemIsSick(nullptr, line.payItem)) {
            sick = BalAdd(sick, line.quantity);
        } else if (PayItemIsVacation(nullptr, line.payItem)) {
            vacation = BalAdd(vacation, line.quantity);
        }
    }
    r.sickUsed = BalSubtract(r.sickUsed, sick);
    r.vacationUsed = BalSubtract(r.vacationUsed, vacation);
    // The balance gets the used hours back and loses what the check granted: with none used and 4
    // accrued, 42 + (0 - 4) gives 38. A year-to-date adjustment is undone without this step, so
    // only the used totals change.
    if (withAccrual) {
        r.sickAccrued = BalAdd(r.sickAccrued, BalSubtract(sick, paycheck.sickAccrued));
        r.vacationAccrued = BalAdd(r.vacationAccrued, BalSubtract(vacation, paycheck.vacAccrued));
    }
    return WritePayrollRecord();
}

bool CPayrollEmployee::AdjustSickVacUsed(BalType sick, BalType vacation) {
    TFPEmpType& r = Record();
    // Takes the difference to add, so a negative value lowers the used hours. The accrued balances
    // aren't changed.
    r.sickUsed = BalAdd(r.sickUsed, sick);
    r.vacationUsed = BalAdd(r.vacationUsed, vacation);
    return WritePayrollRecord();
}

bool CPayrollEmployee::ResetLastCheck(uint32_t excludedLine, bool write) {
    TFPEmpType& r = Record();
    // Cleared first, so an employee with no paycheck left ends with an empty date and master 0.
    r.lastCheckDate = DateType();
    r.lastCheckMaster = 0;
    store::Context* context = connection_ ? connection_->managedObjectContext() : nullptr;
    if (context && cur_ > 0) {
        // excludedLine keeps out the source line of a paycheck being deleted, which the search
        // could otherwise pick again. After a change EmpNotifyTransChanged passes 0, since the
        // changed paycheck may still be the latest.
        store::FetchRequest request(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("nameMO.recNum == %d && isSource == YES && view == %d && "
                                                    "isBeginBal == NO && recNum != %d"),
                                     {int(cur_), int(kPaycheckView), qint64(excludedLine)}));
        // Newest check date first, and the higher record number first for equal dates, so the loop
        // can stop at the first paycheck that isn't void.
        request.sort = {{QStringLiteral("date"), false, QString()},
                        {QStringLiteral("recNum"), false, QString()}};
        store::Error error;
        const auto lines = context->fetch(request, &error);
        logStoreError(error, __LINE__);
        for (const store::ObjectPtr& line : lines) {
            if (!line || SourceTargIsVoid(line)) {
                continue;
            }
            const store::ObjectPtr master = line->toOne(u"masterMO");
            if (!master) {
                continue;
            }
            r.lastCheckMaster = master->value(u"recNum").toInt();
            r.lastCheckDate = DateFromStore(master->value(u"payPeriodEnd"));
            // A paycheck without a period end falls back to its check date, the same rule
            // EmpNotifyTransChanged uses, so the dates they compare are of one sort.
            if (r.lastCheckDate.GetMonth() == 0) {
                r.lastCheckDate = DateFromStore(line->value(u"date"));
            }
            break;
        }
    }
    // With write false the new values are only in memory, and the caller has to write the record.
    return !write || WritePayrollRecord();
}

bool CPayrollEmployee::HasPayChecksThisYear(DateType date) {
    return connection_ && TFPHasPayChecksThisYear(*connection_, cur_, date);
}

bool CPayrollEmployee::HasPayChecksAnyYear() {
    return connection_ && TFPHasPayChecksAnyYear(*connection_, cur_);
}

bool CPayrollEmployee::PayItemInUse(int16_t item, int16_t kind, int16_t state) {
    return PayRecordUsesPayItem(Record(), item, kind, state);
}

bool CPayrollEmployee::MergePayItem(int16_t kept, int16_t merged, int16_t kind, BalType amount,
                                    BalType limit) {
    PayItemType keptItem;
    keptItem.payItemType = kind;
    keptItem.defaultAmount = amount;
    keptItem.payLimit = limit;
    return connection_ && PayItemMergeIntoEmployee(*connection_, cur_, Record(), kept, merged, keptItem);
}

// ---- Following the paychecks ----------------------------------------------------------------------------

void EmpNotifyTransChanged(store::TFCoreDataAccess& connection, int message, uint32_t transaction,
                           const TEditType* edit, const TransType* deleted) {
    // Works on its own copy of the employee, so another CPayrollEmployee that already loaded the
    // record shows these changes only after it reads again.
    CPayrollEmployee employee(&connection);
    if (message == kNotifyAdd || message == kNotifyChange) {
        const TransType* now = edit ? edit->newT.get() : nullptr;
        const TransType* asRead = edit && message == kNotifyChange ? edit->oldT.get() : nullptr;
        const Target* source = sourceLine(now);
        if (!source || (source->view != kPaycheckView && source->view != kYTDAdjustmentView)) {
            return;
        }
        employee.SetCurEmp(source->name);
        // The hours come back once: on the change to void, never on later edits of a void paycheck.
        if (asRead && !isVoid(asRead) && isVoid(now)) {
            employee.UndoSickVac(*asRead, source->view == kPaycheckView);
        }
        if (source->view != kPaycheckView) {
            return;
        }
        const DateType periodEnd = now->payPeriodEnd.GetMonth() != 0 ? now->payPeriodEnd : now->date;
        // The last check may lose its place when it is voided or its period end moves back, say
        // from June 30 to June 15, since another paycheck may now be later. The whole search is
        // then done again.
        if (message == kNotifyChange && uint32_t(employee.LastCheckMaster()) == transaction &&
            (isVoid(now) || periodEnd < employee.LastCheckDate())) {
            employee.ResetLastCheck(0, true);
            return;
        }
        if (isVoid(now)) {
            return;
        }
        const DateType last = employee.LastCheckDate();
        // With equal period ends the higher transaction number wins: for June 30, transaction 120
        // replaces 115, and a later edit of 115 changes nothing.
        if (last < periodEnd || (periodEnd == last && employee.LastCheckMaster() < int32_t(transaction))) {
            employee.Record().lastCheckMaster = int32_t(transaction);
            employee.Record().lastCheckDate = periodEnd;
            employee.WritePayrollRecord();
        }
        return;
    }
    if (message != kNotifyDelete || !deleted) {
        return;
    }
    const Target* source = sourceLine(deleted);
    if (!source) {
        return;
    }
    employee.SetCurEmp(source->name);
    if (source->view == kYTDAdjustmentView) {
        employee.UndoSickVac(*deleted, false);
    } else if (source->view == kPaycheckView) {
        if (uint32_t(employee.LastCheckMaster()) == transaction) {
            employee.ResetLastCheck(uint32_t(source->thisTarg), true);
        }
        // A voided paycheck gave its hours back when it was voided.
        if (!isVoid(deleted)) {
            employee.UndoSickVac(*deleted, true);
        }
    }
}
