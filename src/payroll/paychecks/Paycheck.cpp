// The paycheck transaction of a calculated paycheck, and a stored paycheck read back into its items.

#include "payroll/paychecks/PaidEmployee.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/tax/PayMath.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/Prefs.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kPaycheckView = 20;
constexpr int32_t kRefusedGroup = 9960;
constexpr int32_t kConfirmGroup = 10210;
constexpr int32_t kQuestionGroup = 10220;
constexpr int16_t kWarnTaxNotFigured = 225;
// Bits of the employee record's taxes field. When the bit is set, the hours accrue on each
// paycheck that pays something; when it is clear, available() grants them on the first paycheck of
// a new year.
constexpr uint32_t kSickEveryCheck = 1u << 8;
constexpr uint32_t kVacEveryCheck = 1u << 9;

QString withName(int32_t group, int32_t index, const QString& name) {
    QString text = GetIndNSString(int16_t(group), uint16_t(index));
    text.replace(QLatin1String("%1"), name);
    return text;
}

BalType zeroHours() {
    return QntyCreate(kBalPositive, 0, 0, false);
}

bool isNonZero(BalType b) {
    return !b.IsEmpty() && !IsZero(b);
}

BalType hoursOf(BalType b) {
    return b.IsEmpty() ? zeroHours() : b;
}

constexpr int16_t kRefusedNoAccount = 13;
constexpr int16_t kRefusedHalfAccounts = 14;

// A paycheck is refused, the item named, when an item with an amount has no account to record it on
// (its line would silently leave the paycheck), or when the company's part of an item lacks one of its
// expense and liability accounts (its amount would be added to the employee's check).
bool refusedWithoutAccount(CPaidEmployee& paid) {
    // The lambda can't end ForEach, so it returns at once after lacking is set. The message
    // therefore names the first item found, in the order salary, hourly, custom, tax.
    const CCalcPayItem* lacking = nullptr;
    int16_t text = 0;
    for (CCalcList* list : {&paid.salaryItems, &paid.hourlyItems, &paid.customItems, &paid.taxItems}) {
        list->ForEach([&](CCalcPayItem& item) {
            if (lacking || item.CurItem() == 0 || !isNonZero(item.amount)) {
                return;
            }
            const bool expense = item.GetExpenseAccnt() != 0, liability = item.GetLiabilityAccnt() != 0;
            // An employee's item passes with either account. A company item needs both: a
            // liability account without an expense account, or the reverse, gives
            // kRefusedHalfAccounts.
            if (!expense && !liability) {
                text = kRefusedNoAccount;
            } else if (!item.IsEmployeeItem() && expense != liability) {
                text = kRefusedHalfAccounts;
            } else {
                return;
            }
            lacking = &item;
        });
    }
    if (lacking) {
        WarnMsg(withName(kRefusedGroup, text, paid.GetNameStr())
                    .replace(QLatin1String("%2"), lacking->GetName()));
    }
    return lacking != nullptr;
}

// The employee record's write and the recording commit together or not at all.
class PaycheckStoreTransaction {
public:
    explicit PaycheckStoreTransaction(store::TFCoreDataAccess& connection) : connection_(connection) {
        store::BeginTransaction(connection_);
    }
    // Leaving the scope without commit() or leaveOpen() ends the store transaction with false, so
    // an early return in CreatePaycheck needs no cleanup of its own.
    ~PaycheckStoreTransaction() {
        if (open_) {
            TransEndStoreTransaction(connection_, false);
        }
    }
    PaycheckStoreTransaction(const PaycheckStoreTransaction&) = delete;
    PaycheckStoreTransaction& operator=(const PaycheckStoreTransaction&) = delete;
    // open_ is cleared before the result is known, so the destructor doesn't end the transaction a
    // second time when the commit fails.
    bool commit() {
        open_ = false;
        return TransEndStoreTransaction(connection_, true);
    }
    // The caller records the transaction and ends the store transaction itself.
    void leaveOpen() { open_ = false; }

private:
    store::TFCoreDataAccess& connection_;
    bool open_ = true;
};

} // namespace

// ---- Sick and vacation hours --------------------------------------------------------------------------

BalType CPaidEmployee::available(bool sick) {
    // The result is the accrued balance plus this check's accrual minus the hours used on it, and
    // can be negative. The record isn't changed; the accrual and the used hours stay in the
    // ThisCheck fields, which CreatePaycheck and SetupFromTrans read afterwards.
    TFPEmpType& r = Record();
    BalType used = zeroHours();
    bool accrue = isNonZero(salaryPerPeriod);
    auto isKind = [sick](int16_t item) {
        return sick ? PayItemIsSick(nullptr, item) : PayItemIsVacation(nullptr, item);
    };
    salaryItems.ForEach([&](CCalcPayItem& item) {
        if (isKind(item.CurItem())) {
            used = BalAdd(used, hoursOf(item.quantity));
        }
    });
    hourlyItems.ForEach([&](CCalcPayItem& item) {
        if (!isNonZero(item.quantity)) {
            return;
        }
        if (isNonZero(item.rate)) {
            accrue = true;
        }
        if (isKind(item.CurItem())) {
            used = BalAdd(used, item.quantity);
        }
    });
    BalType& accruedThisCheck = sick ? sickAccruedThisCheck : vacAccruedThisCheck;
    const uint32_t everyCheck = sick ? kSickEveryCheck : kVacEveryCheck;
    // With the bit clear, the accrual is given when the last check falls in an earlier year than
    // this period's end. A non-zero accruedThisCheck, left by an earlier call or set by
    // SetupFromTrans, also keeps it, so recalculating or editing that first paycheck doesn't lose
    // the hours.
    if ((r.taxes & everyCheck) == 0) {
        const DateType last = LastCheckDate();
        const bool fresh = last.GetMonth() != 0 && last.GetYear() < periodEnd.GetYear();
        accrue = accrue && (fresh || isNonZero(accruedThisCheck));
    }
    const BalType recordAccrued = hoursOf(sick ? r.sickAccrued : r.vacationAccrued);
    const BalType rate = hoursOf(sick ? r.sickHrsRate : r.vacationHrsRate);
    const BalType limit = hoursOf(sick ? r.sickLimit : r.vacationLimit);
    BalType avail = recordAccrued;
    if (accrue) {
        accruedThisCheck = rate;
        avail = BalAdd(avail, rate);
        // The limit applies to what is left after use, and zero means no limit. With 38 accrued, a
        // rate of 4, 1 used and a limit of 40, 41 would be left: avail becomes 41, the accrual 3,
        // and 40 is returned.
        if (!IsZero(limit) && BalCompare(BalSubtract(avail, used), limit) > 0) {
            avail = BalAdd(limit, used);
            accruedThisCheck = BalSubtract(avail, recordAccrued);
            // A balance already above the limit isn't cut down. With 50 accrued, none used and a
            // limit of 40, the accrual would come out as -10, so it is set to zero and the 50
            // stays.
            if (accruedThisCheck.IsNegative() && !IsZero(accruedThisCheck)) {
                accruedThisCheck = zeroHours();
                avail = recordAccrued;
            }
        }
    } else {
        accruedThisCheck = QuantityType();
    }
    bool& warn = sick ? warnSick : warnVac;
    if (BalCompare(used, avail) > 0 && warn) {
        WarnMsg(withName(kPayrollWarnings, sick ? 55 : 56, GetNameStr()));
        warn = false;
    }
    (sick ? sickUsedThisCheck : vacUsedThisCheck) = used;
    return BalSubtract(avail, used);
}

BalType CPaidEmployee::SickAvailable() {
    return available(true);
}

BalType CPaidEmployee::VacAvailable() {
    return available(false);
}

// ---- Making the paycheck ------------------------------------------------------------------------------

int32_t CPaidEmployee::CreatePaycheck(TEditType& edit, bool doNotRecord, bool* goOn) {
    // Returns 0 when the paycheck is refused, -1 when recording or committing fails, 1 when it is
    // prepared but left for the caller to record, and otherwise the number from RecordTrans. goOn
    // is set to false only when the user answers no to the question about an earlier date.
    store::TFCoreDataAccess* connection = Connection();
    if (!connection || !edit.newT) {
        return 0;
    }
    if (failedTax != 0) {
        // A paycheck without one of its taxes would be wrong: it waits for the table or the settings.
        QString text = GetIndNSString(kPayrollWarnings, kWarnTaxNotFigured);
        text.replace(QLatin1String("%1"), GetNameStr())
            .replace(QLatin1String("%2"), CPayItem(failedTax).GetName())
            .replace(QLatin1String("%3"), DateToNSString(checkDate));
        WarnMsg(text);
        return 0;
    }
    // Both calls come before the record is changed, since they compute from its balances. They
    // also fill the accrued and used hours that go into the transaction and the record further
    // down.
    const BalType sickAvail = SickAvailable();
    const BalType vacAvail = VacAvailable();
    const bool editing = edit.recMode == 1 && edit.newT->readRecNum != 0;
    const DateType lastDate = LastCheckDate();
    if (editing) {
        if (lastDate.GetMonth() != 0 && periodEnd < lastDate && !ConfirmMsg(kConfirmGroup, 2, 3)) {
            return 0;
        }
    } else {
        std::unique_ptr<TransType> last = ReadLastCheck();
        // An equal date also asks: a last period end of June 15 and a new period ending June 15
        // bring up the question.
        const bool notAfter =
            (lastDate.GetMonth() != 0 && !(lastDate < periodEnd)) || (last && !(last->date < checkDate));
        if (notAfter && !YesNoMsg(GetIndNSString(kQuestionGroup, 21),
                                  withName(kQuestionGroup, 20, GetNameStr()), QString(), true)) {
            if (goOn) {
                *goOn = false;
            }
            return 0;
        }
    }
    if (refusedWithoutAccount(*this)) {
        return 0;
    }
    const QDate date = DateToQDate(checkDate);
    if (!PasswordTransAvailable(6, 0, date, date)) {
        return 0;
    }
    QString document;
    bool printMark = toPrint;
    int16_t lineClass = payClass;
    if (editing) {
        // The number and print mark are copied out before the lines are reset, because asRead may
        // refer to newT itself. An edited paycheck thus keeps both, whatever toPrint says now.
        const Target& asRead =
            edit.oldT && edit.oldT->lastTarg >= 0 ? edit.oldT->targs[0] : edit.newT->targs[0];
        document = asRead.document;
        printMark = asRead.toPrint;
        edit.newT->SetTotTargets(0);
        edit.newT->targs[0].amount = PayZero();
    } else {
        edit.view = kPaycheckView;
        if (!FillTEditBuffer(*connection, 0, edit, 0, false)) {
            return 0;
        }
        edit.newT->SetTotTargets(0);
        edit.newT->targs[0] = Target();
        edit.newT->targs[0].amount = PayZero();
        document = toPrint ? QString() : GetNextDoc(*connection, bankAccnt, true);
        const Prefs* p = PrefGetPref();
        lineClass = p && p->useClasses() && !p->classOnHours() ? payClass : int16_t(0);
    }
    TransType& t = *edit.newT;
    t.targs[0].hasPayItem = true;
    int16_t lastLine = 0;
    bool allZero = true;
    auto add = [&](CCalcPayItem& item, bool counts) {
        item.AddTargetsForPayItem(edit, lastLine, lineClass, false);
        if (counts && !IsZero(item.amount)) {
            allZero = false;
        }
    };
    // Salary and hourly items go first because UndoSickVac stops at the first line whose kind lies
    // above kPayKindHourly; sick or vacation hours after such a line would not be given back.
    salaryItems.ForEach([&](CCalcPayItem& item) { add(item, true); });
    hourlyItems.ForEach([&](CCalcPayItem& item) {
        if (item.CurItem() != 0) {
            add(item, true);
        }
    });
    for (bool gross : {true, false}) {
        customItems.ForEach([&](CCalcPayItem& item) {
            if (item.CurItem() != 0 && item.Get() != kPayKindCoContrib &&
                item.IsGross(itemConnection()) == gross) {
                add(item, true);
            }
        });
    }
    taxItems.ForEach([&](CCalcPayItem& item) { add(item, false); });
    customItems.ForEach([&](CCalcPayItem& item) {
        if (item.CurItem() != 0 && item.Get() == kPayKindCoContrib) {
            add(item, false);
        }
    });
    Target& bank = t.targs[0];
    if (allZero && IsZero(bank.amount)) {
        WarnMsg(withName(kRefusedGroup, 8, GetNameStr()));
        return 0;
    }
    // The bank line holds net pay with its sign turned: a net of 500 is -500 here. A positive
    // amount would be a negative net and is refused; zero passes when some counted item has an
    // amount.
    if (bank.amount.IsPositive() && !IsZero(bank.amount)) {
        WarnMsg(withName(kRefusedGroup, 7, GetNameStr()));
        return 0;
    }
    if (!editing) {
        edit.recMode = 0;
    }
    edit.view = kPaycheckView;
    t.date = checkDate;
    t.payPeriodEnd = periodEnd;
    t.payPeriodBegin = periodBegin;
    // The accruals are stored with the paycheck so that voiding, deleting or editing it later can
    // take back exactly what it granted.
    t.sickAccrued = sickAccruedThisCheck;
    t.vacAccrued = vacAccruedThisCheck;
    t.addr = NameRecord().addr;
    bank.accnt = bankAccnt;
    bank.name = CurEmp();
    bank.toPrint = printMark;
    // A new paycheck's number goes to the account only when the paycheck is recorded.
    bank.document = document;
    t.numAccntTargs = uint16_t(t.lastTarg);
    if (!ValidateTrans(*connection, edit, true)) {
        return 0;
    }
    PaycheckStoreTransaction transaction(*connection);
    TFPEmpType& r = Record();
    if (yearReset || BalCompare(sickAvail, hoursOf(r.sickAccrued)) != 0 ||
        BalCompare(vacAvail, hoursOf(r.vacationAccrued)) != 0) {
        r.sickAccrued = sickAvail;
        r.vacationAccrued = vacAvail;
        r.sickUsed = BalAdd(hoursOf(r.sickUsed), sickUsedThisCheck);
        r.vacationUsed = BalAdd(hoursOf(r.vacationUsed), vacUsedThisCheck);
        if (!WritePayrollRecord()) {
            return 0;
        }
    }
    // A write of the record above is still pending in the open store transaction, which the caller
    // must end after recording edit.
    if (doNotRecord) {
        transaction.leaveOpen();
        return 1;
    }
    const int32_t recorded = RecordTrans(*connection, edit, false);
    if (recorded <= 0 || !transaction.commit()) {
        // Nothing of it reached the file: the record is read again at the next use. A run of paychecks
        // stops here, unlike at a refusal.
        ChangeCurEmp(CurEmp());
        return -1;
    }
    return recorded;
}

// ---- Reading a paycheck back ----------------------------------------------------------------------------

int CPaidEmployee::FillYTDList(const TransType& paycheck) {
    // Works back to the year-to-date figures before this paycheck by taking its own lines off
    // again, and keeps them in lastYTD. Returns 0 without a connection or a year-to-date list.
    store::TFCoreDataAccess* connection = Connection();
    const std::optional<PayItemYTDList> ytd =
        connection ? GetYTDList(*connection, CurEmp(), paycheck.date) : std::nullopt;
    if (!ytd) {
        return 0;
    }
    for (int16_t k = 1; k <= paycheck.lastTarg; ++k) {
        const Target& line = paycheck.targs[size_t(k)];
        if (line.minorPayItem || line.payItem == 0) {
            continue;
        }
        auto entry = std::find_if(lastYTD.begin(), lastYTD.end(),
                                  [&](const PayItemYTD& e) { return e.payItem == line.payItem; });
        // An item can stand on several lines. With lines of 300 and 200 and 1500 as the first
        // line's yearToDate, the entry starts at 1200 and drops to 1000 here.
        if (entry != lastYTD.end()) {
            entry->amount = BalSubtract(entry->amount, line.amount);
            continue;
        }
        // A full list takes no new items, but the loop goes on because later lines can still
        // reduce entries already in it.
        if (int(lastYTD.size()) >= kLastYTDEntries) {
            continue;
        }
        PayItemYTD e;
        e.payItem = line.payItem;
        e.amount = BalSubtract(line.yearToDate, line.amount);
        e.wageBase = PayZero();
        for (const PayItemYTD& stored : ytd->items) {
            if (stored.payItem == line.payItem) {
                e.wageBase = BalSubtract(stored.wageBase, line.wageBase);
                break;
            }
        }
        lastYTD.push_back(e);
    }
    return 1;
}

bool CPaidEmployee::SetupFromTrans(TEditType& edit, const ItemCallback& callback, void* data) {
    // Sets the balances and used hours of the record in memory back to where they stood without
    // this paycheck, so that CreatePaycheck can apply the edited one on top. Nothing is written
    // here.
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return false;
    }
    const TransType& t = *edit.newT;
    const Target& bank = t.targs[0];
    SetCurEmp(bank.name);
    ClearCurEmp(bank.name);
    EnsureMemMatchesDisk();
    bankAccnt = bank.accnt;
    checkDate = t.date;
    periodEnd = t.payPeriodEnd;
    periodBegin = t.payPeriodBegin;
    // A paycheck stored without a period start gets one worked out from its period end. The end
    // that CalcPayPeriodBegin also yields is dropped, so the stored one stays.
    if (periodBegin.GetMonth() == 0) {
        DateType end;
        CalcPayPeriodBegin(periodEnd, periodBegin, end);
    }
    netPay = BalNegate(bank.amount);
    const Prefs* p = PrefGetPref();
    const bool onHours = p && p->useClasses() && p->classOnHours();
    // With classes on the hours, a paycheck has no class of its own, so 0 is used and a line's
    // class is kept on its item below. Otherwise the last line supplies it.
    payClass = onHours && edit.view == kPaycheckView ? int16_t(0) : t.targs[size_t(t.lastTarg)].clas;
    salaryPerPeriod = PayZero();
    const TFPEmpType& r = Record();
    auto standing = [&r](int16_t item) {
        // The counts come from the stored record and are clamped to the array sizes, so a count
        // out of range can't lead past the arrays.
        const int h = std::clamp<int>(r.numHourlyPayItems, 0, 8);
        const int c = std::clamp<int>(r.numCustomPayItems, 0, 10);
        return std::any_of(r.hourlyPayItems, r.hourlyPayItems + h,
                           [item](const TFEmpPayItem& e) { return e.payItem == item; }) ||
               std::any_of(r.customPayItems, r.customPayItems + c,
                           [item](const TFEmpPayItem& e) { return e.payItem == item; });
    };
    BalType sickHours = zeroHours();
    BalType vacHours = zeroHours();
    for (int16_t k = 1; k <= t.lastTarg; ++k) {
        const Target& line = t.targs[size_t(k)];
        if (line.minorPayItem) {
            continue;
        }
        CCalcPayItem* item = AddCalcItem(line.payItem);
        if (!item) {
            continue;
        }
        item->ClearCurItem();
        item->SetupCalcItemFromTarg(t, k);
        if (standing(line.payItem)) {
            item->diskIndex = 3;
        }
        const int16_t kind = item->Get();
        if (kind == kPayKindSalary || kind == kPayKindHourly) {
            if (kind == kPayKindSalary) {
                salaryPerPeriod = BalAdd(salaryPerPeriod, item->amount);
            }
            if (line.clas != payClass) {
                item->lineClass = line.clas;
            }
            item->quantity = Bal2Qnty(hoursOf(item->quantity));
            if (PayItemIsSick(nullptr, line.payItem)) {
                sickHours = BalAdd(sickHours, item->quantity);
            } else if (PayItemIsVacation(nullptr, line.payItem)) {
                vacHours = BalAdd(vacHours, item->quantity);
            }
        } else if (kind >= kPayKindAddition && kind <= kPayKindCoContrib) {
            SetCustomLimit(*item);
        } else if (kind == kPayKindSDI || kind == kPayKindSUI) {
            item->limit = item->GetLimit(itemConnection());
        }
        if (callback) {
            callback(Connection(), *item, data);
        }
    }
    FillYTDList(t);
    SetupLastYTD();
    // These must be set before SickAvailable and VacAvailable run, which take a non-zero value as
    // a reason to accrue again.
    sickAccruedThisCheck = hoursOf(t.sickAccrued);
    vacAccruedThisCheck = hoursOf(t.vacAccrued);
    TFPEmpType& record = Record();
    // If a paycheck used 8 hours, accrued 4 and left 34 on the record, 34 + (8 - 4) gives back 38.
    // In other views the accrued balance stays as it is, matching UndoSickVac without accrual.
    if (edit.view == kPaycheckView) {
        // The balances as they stood before this paycheck (not written).
        record.sickAccrued =
            BalAdd(hoursOf(record.sickAccrued), BalSubtract(sickHours, sickAccruedThisCheck));
        record.vacationAccrued =
            BalAdd(hoursOf(record.vacationAccrued), BalSubtract(vacHours, vacAccruedThisCheck));
    }
    // Called for the used hours they leave in sickUsedThisCheck and vacUsedThisCheck, which the
    // next two subtractions need; the results aren't used.
    SickAvailable();
    VacAvailable();
    record.sickUsed = BalSubtract(hoursOf(record.sickUsed), sickUsedThisCheck);
    record.vacationUsed = BalSubtract(hoursOf(record.vacationUsed), vacUsedThisCheck);
    prepared = true;
    showErrors = true;
    return true;
}
