// Reconcile Now: everything the finish writes is in one store transaction on the reconciliation's
// connection, so a cancelled adjustment or a failed commit leaves the store as it was; after a failed
// commit the reconciliation's own values are put back too and its lists read again.

#include "registers/Recon.h"
#include "registers/ReconReport.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kMemoList = 5000;
constexpr int16_t kCheckView = 3;
constexpr int16_t kDepositView = 2;
constexpr int16_t kBillView = 9;
constexpr uint8_t kAdjustmentSpecial = 1;

// The values of the reconciliation the finish changes in memory.
struct Snapshot {
    BalType sCharge, prevSCharge, interest, prevInterest;
    int16_t reconAccnt = 0;
};

Snapshot take(const ReconData& d) {
    return {d.sCharge, d.prevSCharge, d.interest, d.prevInterest, PrefGetPref()->reconAccnt()};
}

void restore(ReconData& d, const Snapshot& s) {
    d.sCharge = s.sCharge;
    d.prevSCharge = s.prevSCharge;
    d.interest = s.interest;
    d.prevInterest = s.prevInterest;
    PrefGetPref()->setReconAccnt(s.reconAccnt);
}

BalType zero() {
    return DollarType(0, 0, true);
}

bool abandon(ReconData& data) {
    store::TFCoreDataAccessHelper::endTransactionWithConnection(*data.connection, false);
    TransDropListCopies(*data.connection);
    return false;
}

// The objects of the lines: those the connection holds loaded, the others fetched in a few requests.
QHash<uint32_t, store::ObjectPtr> lineObjects(store::TFCoreDataAccess& connection,
                                              const std::vector<uint32_t>& recNums) {
    if (!connection.managedObjectContext() || ReconFinishReadsWhole())
        return ReconFetchLines(connection, recNums);
    return ReconHeldLines(connection, recNums);
}

// Rows in state 1 of both lists become reconciled; rows in state 0 stay as they are. Every line is
// found before the first changes: a fetch weighs each changed object against its predicate, so
// fetching between changes would grow with the square of the lines. The progress window takes one step
// a row.
void clearTranses(ReconData& data) {
    std::vector<uint32_t> recNums;
    for (TxList* list : {data.creditList.get(), data.debitList.get()})
        for (uint32_t i = 0; list && i < list->count; ++i)
            recNums.push_back(list->item(i).recNum());
    DoWorking(qint64(recNums.size()), 1, AppServices::localizedString(QStringLiteral("WS_CLEARTRANS")));
    const QHash<uint32_t, store::ObjectPtr> objects = lineObjects(*data.connection, recNums);
    const int cleared = objects.isEmpty() ? -1 : objects.cbegin().value()->entity().propertyIndex(u"cleared");
    for (uint32_t recNum : recNums) {
        const store::ObjectPtr line = objects.value(recNum);
        if (line && line->value(cleared).toInt() == kReconMarked)
            line->setValue(cleared, int(kReconReconciled));
        Percent(1);
    }
    EndWorking();
}

// The payment of a credit-balance account's amount owed, on a connection of its own; the user completes
// and records it in its own window.
void offerPayment(ReconData& data) {
    ReconHost* host = GetReconHost();
    if (!host || !data.isCCAccnt || !data.endBal.IsNegative() || !data.ccData)
        return;
    ReconPayCCData pay;
    pay.connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!pay.connection)
        return;
    pay.amount = -data.endBal;
    const ReconCCInfo cc = *data.ccData;
    // -1: no remembered account (or its type cannot be read).
    const int pmtType = cc.pmtAccnt != 0 ? TransAccntType(*pay.connection, cc.pmtAccnt).value_or(-1) : -1;
    pay.paymentType = pmtType > 0 ? 1 : 0;
    if (!host->askPayCard(data, pay))
        return;
    std::shared_ptr<TEditType> edit = NewTEditType();
    if (!edit)
        return;
    edit->view = pay.paymentType == 1 ? kBillView : kCheckView;
    if (!FillTEditBuffer(*pay.connection, 0, *edit, 0, false) || !edit->newT || !edit->newT->SetTotTargets(1))
        return;
    Target& source = edit->newT->targs[0];
    if (cc.pmtAccnt != 0) {
        const bool bank = pmtType == 0;
        if ((edit->view == kCheckView) == bank)
            source.accnt = cc.pmtAccnt;
        source.name = cc.payee;
        source.memo = cc.memo;
    }
    source.amount = data.endBal;
    Target& other = edit->newT->targs[1];
    other.accnt = data.accnt;
    other.amount = -data.endBal;
    const int16_t accnt = data.accnt;
    edit->afterRecord = [accnt](store::TFCoreDataAccess& connection, TEditType& recorded) {
        if (!recorded.newT || recorded.newT->targs.empty())
            return;
        if (Accnt* a = TransAccnt(connection, accnt)) {
            const Target& paid = recorded.newT->targs[0];
            a->ccPmtAccnt = paid.accnt;
            a->ccPayee = paid.name;
            a->ccMemo = paid.memo;
            TransAccntDirty(connection, accnt);
        }
    };
    host->presentPayment(edit, pay.connection);
}

void rememberAccount(ReconData& data) {
    Accnt* a = TransAccnt(*data.connection, data.accnt);
    if (!a)
        return;
    a->serviceChargeDate = data.scDate.Get() != 0 ? data.scDate.ToNormalizedNSDate() : QDateTime();
    a->serviceChargeAccnt = data.scAccnt;
    a->interestDate = data.intDate.Get() != 0 ? data.intDate.ToNormalizedNSDate() : QDateTime();
    a->interestAccnt = data.intAccnt;
    TransAccntDirty(*data.connection, data.accnt);
}

// Records one of the finish's two-line transactions and offers its lines to the lists; false when it
// could not be recorded.
bool recordSimple(ReconData& data, int16_t view, DateType date, int16_t other, BalType amount,
                  uint16_t memo) {
    const int32_t master = CreateSimpleTrans(*data.connection, view, date, data.accnt, other, amount, 0,
                                             GetIndNSString(kMemoList, memo), kReconMarked, 0);
    if (master <= 0)
        return false;
    ReconOfferTrans(data, master);
    return true;
}

} // namespace

void ReconOfferTrans(ReconData& data, int32_t masterRecNum) {
    Master header;
    if (masterRecNum <= 0 || !MasterForRecNum(*data.connection, uint32_t(masterRecNum), header, true))
        return;
    uint32_t recNum = uint32_t(header.firstTarg);
    for (int guard = 0; recNum != 0 && guard < 10000; ++guard) {
        Target line;
        if (!TargetForRecNum(*data.connection, recNum, line, true))
            break;
        const uint32_t next = uint32_t(line.nextTarg);
        if (line.accnt == data.accnt && line.vTargKind == 0) {
            TargOwnRecNum(line) = int32_t(recNum);
            if (!IsGTZero(line.amount) && data.creditList)
                data.creditList->AddTargToTxList(line, recNum);
            if (!line.amount.IsNegative() && data.debitList)
                data.debitList->AddTargToTxList(line, recNum);
        }
        recNum = next;
    }
}

int ReconFinish(ReconData& data) {
    ReconHost* host = GetReconHost();
    if (!data.connection || data.accnt == 0 || !host)
        return 3;
    const Snapshot before = take(data);
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*data.connection);

    bool recorded = true;
    if (!IsZero(data.difference)) {
        ReconAdjData adj;
        adj.amount = data.difference;
        adj.adjDate = !IsZero(data.sCharge)               ? data.scDate
                      : data.lastClrdDate.GetMonth() != 0 ? data.lastClrdDate
                                                          : GetSystemDate();
        if (!host->askAdjustment(data, adj)) {
            abandon(data);
            return 3;
        }
        const int32_t special = FindSpecialAccnt(*data.connection, kAdjustmentSpecial, false);
        recorded =
            special > 0 && recordSimple(data, kCheckView, adj.adjDate, int16_t(special), adj.amount, 3);
    }
    if (recorded && !IsZero(data.sCharge)) {
        const BalType charge = data.sCharge;
        data.sCharge = zero();
        ReconUpdateSCharge(data);
        recorded = recordSimple(data, kCheckView, data.scDate, data.scAccnt, charge, 1);
    }
    // A credit-balance account records no interest.
    if (recorded && !IsZero(data.interest) && !data.isCCAccnt) {
        const BalType earned = data.interest;
        data.interest = zero();
        ReconUpdateInterest(data);
        recorded = recordSimple(data, kDepositView, data.intDate, data.intAccnt, earned, 2);
    }
    if (!recorded) {
        abandon(data);
        restore(data, before);
        ReconInitTxLists(data, true);
        return 3;
    }
    clearTranses(data);
    offerPayment(data);
    rememberAccount(data);
    PrefGetPref()->setReconAccnt(0);

    // The commit's notices leave the lists alone: the report reads the rows this finish reconciled.
    data.finishing = true;
    TxList* lists[] = {data.openBalList.get(), data.creditList.get(), data.debitList.get()};
    for (TxList* list : lists)
        TxListLock(list);
    const bool committed = TransEndStoreTransaction(*data.connection, true);
    for (TxList* list : lists)
        TxListUnlock(list);
    data.finishing = false;
    if (!committed) {
        restore(data, before);
        ReconInitTxLists(data, true);
        return 3;
    }
    ReconReport(data);
    return 0;
}
