/*
 * Turns the charge lines of a prepared transaction into separate statement charges, each validated
 * and recorded as a two-line transaction of its own. The lines pass in order through a calculator
 * working on a copy, and those accepted by WantToRecordTarget go to recordOne, which reuses a
 * single edit buffer. The first failure ends the run. CheckForOldTransDate applies the same line
 * test without recording anything, so a caller can ask beforehand.
 */
#include "purchases/ReimbCharges.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "prefs/Prefs.h"
#include "purchases/InvRecalc.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"

namespace {

constexpr int16_t kStatementChargeView = 25;
constexpr int16_t kItemNoItem = 3;

bool skippedType(int16_t type) {
    return type == 6 || type == 7 || type == 11 || type == 12;
}

bool hasDate(DateType d) {
    return !d.IsZero() && LegalDate(d, false);
}

// One statement charge made from line j of the prepared transaction.
bool recordOne(TFConnection& connection, TEditType& edit, const TransType& trans, int16_t j) {
    edit.view = kStatementChargeView;
    edit.oldView = kStatementChargeView;
    if (!FillTEditBuffer(connection, 0, edit, 0, false) || !edit.newT->SetTotTargets(1)) {
        return false;
    }
    const Target& from = trans.targs[size_t(j)];
    TransType& t = *edit.newT;
    Target& line = t.targs[1];
    line.accnt = from.accnt;
    line.amount = from.amount;
    line.unitPrice = from.unitPrice;
    line.quantity = from.quantity;
    line.item = from.item;
    line.serviceDate = from.serviceDate;
    line.name = from.name;
    line.isReimb = from.isReimb;
    line.isTaxable = from.isTaxable;
    line.memo = from.memo;
    // A missing or illegal service date falls back to today's date, so the charge still gets a
    // usable one.
    t.date = hasDate(from.serviceDate) ? from.serviceDate : GetSystemDate();
    Target& source = t.targs[0];
    source.accnt = trans.targs[0].accnt;
    source.name = trans.targs[0].name;
    source.clas = from.clas;
    source.memo = from.memo;
    // The source line takes the opposite sign so that the two lines balance: a charge of 50.00
    // puts -50.00 on the receivables account.
    source.amount = BalNegate(from.amount);
    t.numAccntTargs = 1;
    // Recording is tried only after validation has passed; a negative record number means failure.
    return ValidateTrans(connection, edit, true) && RecordTrans(connection, edit, false) >= 0;
}

} // namespace

bool WantToRecordTarget(const TransType& trans, int16_t j) {
    if (j <= 0 || j > trans.lastTarg) {
        return false;
    }
    const Target& line = trans.targs[size_t(j)];
    // A line without item or account is still kept when it has an amount. Its type is then
    // kItemNoItem, which is not among the skipped ones.
    if (line.item == 0 && line.accnt == 0 && (line.amount.IsEmpty() || IsZero(line.amount))) {
        return false;
    }
    const int16_t type = line.item == 0 ? kItemNoItem : TransServices().itemType(line.item);
    return !skippedType(type);
}

bool RecordTransactionsForTargets(TFConnection& connection, const TransType* prepared, bool* recordedAny) {
    if (!prepared) {
        return false;
    }
    // The calculator rewrites subtotal, percentage and discount lines, so it works on a copy.
    TransType trans(*prepared);
    std::unique_ptr<TEditType> edit = NewTEditType();
    InvRecalcType calc(false);
    WorkingScope progress(true, trans.lastTarg, 0,
                          AppServices::localizedString(QStringLiteral("WS_REIMBREGRECORD")));
    int recorded = 0;
    for (int16_t j = 1; j <= trans.lastTarg; ++j) {
        // The calculator must see lines that are not recorded too, since a later percentage or
        // discount may depend on a subtotal among them.
        calc.AddTarg(trans, uint32_t(j));
        if (WantToRecordTarget(trans, j)) {
            if (!recordOne(connection, *edit, trans, j)) {
                return false;
            }
            ++recorded;
        }
        Percent(1);
    }
    if (recordedAny) {
        *recordedAny = recorded != 0;
    }
    return true;
}

bool CheckForOldTransDate(const TransType& trans) {
    const DateType last = PrefGetPref()->lastStmtDate();
    for (int16_t j = 1; j <= trans.lastTarg; ++j) {
        const DateType d = trans.targs[size_t(j)].serviceDate;
        // A service date equal to the last statement date counts as old. Lines without a usable
        // service date are passed over.
        if (WantToRecordTarget(trans, j) && hasDate(d) && d <= last) {
            return true;
        }
    }
    return false;
}
