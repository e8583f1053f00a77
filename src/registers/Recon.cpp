#include "registers/Recon.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Undo.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "store/Store.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransIO.h"
#include "users/MultiUser.h"
#include "users/UsersMgr.h"

namespace {

ReconHost* gHost = nullptr;

// Account types of the groups the reconciliation asks about.
constexpr int16_t kGroupReconcilable = 17;  // 0 to 9
constexpr int16_t kGroupCreditBalance = 20; // 5 to 14

const Accnt* accountOf(int16_t accnt) {
    EdListType* list = accnt > 0 ? EdListTypeToList(kAccntsListID) : nullptr;
    const auto* a = list ? dynamic_cast<const Accnt*>(list->GetElement(accnt)) : nullptr;
    return a && !a->GetDeleted() ? a : nullptr;
}

BalType zero() {
    return DollarType(0, 0, true);
}

void redraw(ReconData& data, int16_t object) {
    if (gHost)
        gHost->redraw(data, object);
}

void recomputeDifference(ReconData& data) {
    data.difference = data.endBal.IsEmpty() ? zero() - data.cleared : data.endBal - data.cleared;
}

// Bits of the account a criteria line names, on lines of type 0 only.
TCritType listCrit(int16_t accnt) {
    TCritType crit;
    crit.accntCrit.crit = accnt;
    crit.plainLinesOnly = true;
    crit.sortBy = 0;
    return crit;
}

// A zero amount sits in both lists; only the payments list counts it.
void countLine(ReconData& data, ReconSide side, const Target& line, bool add, bool redrawing) {
    if (side == ReconSide::Debits && !IsGTZero(line.amount))
        return;
    if (line.cleared != kReconMarked)
        return;
    ReconUpdateTotals(data, line.amount, add, redrawing);
    std::map<uint32_t, int32_t>& days = data.markedDays[size_t(side)];
    if (add) {
        ++days[line.date.Get()];
    } else if (auto it = days.find(line.date.Get()); it != days.end() && --it->second <= 0) {
        days.erase(it);
    }
}

void updateCloseDate(ReconData& data, const Target& line) {
    if (line.cleared != kReconNotCleared && line.date.Get() > data.lastClrdDate.Get())
        data.lastClrdDate = line.date;
}

// The window's list notices: the totals follow the marks the lines carry.
int32_t listNotice(ReconData& data, ReconSide side, int16_t message, TxUpdate* notice) {
    switch (message) {
    case kTxListMsgInit:
        data.markedDays[size_t(side)].clear();
        if (side == ReconSide::Credits) {
            data.creditCnt = 0;
            data.credits = zero();
        } else {
            data.debitCnt = 0;
            data.debits = zero();
        }
        recomputeDifference(data);
        break;
    case kTxListMsgTargRead:
        if (notice && notice->newTarg) {
            countLine(data, side, *notice->newTarg, true, false);
            updateCloseDate(data, *notice->newTarg);
        }
        break;
    case kTxListMsgAdd:
        if (notice && notice->newTarg) {
            countLine(data, side, *notice->newTarg, true, !data.inMarkAll);
            updateCloseDate(data, *notice->newTarg);
        }
        break;
    case kTxListMsgRemove:
        if (notice && notice->oldTarg)
            countLine(data, side, *notice->oldTarg, false, !data.inMarkAll);
        break;
    case kTxListMsgUpdate:
        if (notice && notice->oldTarg)
            countLine(data, side, *notice->oldTarg, false, !data.inMarkAll);
        if (notice && notice->newTarg) {
            countLine(data, side, *notice->newTarg, true, !data.inMarkAll);
            updateCloseDate(data, *notice->newTarg);
        }
        break;
    case kTxListMsgRegen:
        // The list asks to be filled again.
        if (!data.finishing)
            ReconRefreshList(data, side);
        break;
    default:
        break;
    }
    // The window's list shows the added, removed or changed row.
    if ((message == kTxListMsgAdd || message == kTxListMsgRemove || message == kTxListMsgUpdate) &&
        !data.inMarkAll && !data.finishing)
        redraw(data, side == ReconSide::Credits ? kReconCreditListObj : kReconDebitListObj);
    return 1;
}

int32_t openBalNotice(ReconData& data, int16_t message, TxUpdate* notice) {
    const Target* oldLine = notice ? notice->oldTarg : nullptr;
    const Target* newLine = notice ? notice->newTarg : nullptr;
    switch (message) {
    case kTxListMsgTargRead:
        if (newLine)
            data.openBal = data.openBal + newLine->amount;
        return 1;
    case kTxListMsgAdd:
        if (newLine)
            data.openBal = data.openBal + newLine->amount;
        break;
    case kTxListMsgRemove:
        if (oldLine)
            data.openBal = data.openBal - oldLine->amount;
        break;
    case kTxListMsgUpdate:
        if (oldLine && oldLine->cleared == kReconReconciled)
            data.openBal = data.openBal - oldLine->amount;
        if (newLine && newLine->cleared == kReconReconciled)
            data.openBal = data.openBal + newLine->amount;
        break;
    case kTxListMsgRegen:
        if (!data.finishing)
            ReconInitTxLists(data, true);
        return 1;
    default:
        return 1;
    }
    ReconUpdateClrdBal(data);
    redraw(data, kReconOpenBalObj);
    return 1;
}

// The proposed date of a charge or interest: a month after the last one, but not after today.
DateType proposedDate(const QDateTime& last) {
    const DateType today = GetSystemDate();
    if (!last.isValid())
        return today;
    DateType d(last);
    if (d.Get() == 0)
        return today;
    SameDayNextMonth(d);
    return d.Get() > today.Get() ? today : d;
}

// Asks the connection to merge a multi-user conflict instead of refusing.
void askMerge(store::TFCoreDataAccess& connection) {
    if (QVariantMap* context = connection.clientContext()) {
        QVariantMap multiUser = context->value(QStringLiteral("tfMultiUser")).toMap();
        multiUser.insert(kShouldMergeChangesKey, true);
        context->insert(QStringLiteral("tfMultiUser"), multiUser);
    }
}

// Sets the state on the lines that are not reconciled; false when none took it.
bool setStates(const QHash<uint32_t, store::ObjectPtr>& objects, const std::vector<uint32_t>& lines,
               uint8_t state) {
    bool any = false;
    // By index: no look-up by name per line.
    const int cleared = objects.isEmpty() ? -1 : objects.cbegin().value()->entity().propertyIndex(u"cleared");
    for (uint32_t recNum : lines) {
        const store::ObjectPtr line = objects.value(recNum);
        if (!line || line->value(cleared).toInt() == kReconReconciled)
            continue;
        line->setValue(cleared, int(state));
        any = true;
    }
    return any;
}

// A mark's own store transaction on a connection that merges a multi-user conflict instead of refusing.
bool storeStatesFresh(const std::vector<uint32_t>& lines, uint8_t state) {
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection)
        return false;
    askMerge(*connection);
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    const bool any = setStates(ReconFetchLines(*connection, lines), lines, state);
    const store::Error error = store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, any);
    return any && !error.isSet();
}

// The same on the reconciliation's own connection, whose context holds the listed lines: they are not
// fetched again, nor read again into it after the save. Nothing when the connection is busy (changes of
// its own, a store transaction open, a client context that holds something, saves turned off), when no
// line took the state or when the save failed; the connection is then as it was, and the caller stores
// through a fresh connection.
std::optional<bool> storeStatesOwn(ReconData& data, const std::vector<uint32_t>& lines, uint8_t state) {
    store::TFCoreDataAccessHelper* connection = data.connection.get();
    store::Context* context = connection ? connection->managedObjectContext() : nullptr;
    QVariantMap* asked = connection ? connection->clientContext() : nullptr;
    // A commit empties the connection's client context: one that holds something is busy too.
    if (!context || !asked || !asked->isEmpty() || context->hasChanges() ||
        connection->transactionNestingLevel() != 0 || connection->dontSave())
        return std::nullopt;
    askMerge(*connection);
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    const bool any = setStates(ReconHeldLines(*connection, lines), lines, state);
    const store::Error error = store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, any);
    if (any && !error.isSet())
        return true;
    asked->clear();
    if (context->hasChanges())
        context->rollback();
    return std::nullopt;
}

bool gMarksOnOwnConnection = true;

bool storeStates(ReconData& data, const std::vector<uint32_t>& lines, uint8_t state) {
    if (gMarksOnOwnConnection)
        if (const std::optional<bool> stored = storeStatesOwn(data, lines, state))
            return *stored;
    return storeStatesFresh(lines, state);
}

} // namespace

QString ReconHost::requestLock(const QString& name) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->requestFeatureLockName(name) : QString();
}

void ReconHost::returnLock(const QString& lock) {
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
        doc->returnFeatureLock(lock);
}

bool ReconHost::mayReconcile(int16_t accnt) {
    return UsersMgr::sharedInstance().userHasAccess({AccessSubject::Kind::Account, accnt});
}

ReconHost* SetReconHost(ReconHost* host) {
    ReconHost* previous = gHost;
    gHost = host;
    return previous;
}

ReconHost* GetReconHost() {
    return gHost;
}

ReconData::ReconData() {
    // Saves of other connections reach this connection's objects, so that what the lists and the finish
    // read of a line is what was last stored.
    saveMerge_ = QObject::connect(
        &store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave,
        [this](const store::SaveNotice& notice) {
            store::Context* mine = connection ? connection->managedObjectContext() : nullptr;
            if (mine && notice.context != mine && &mine->store() == notice.store)
                store::updateManagedObjectContextFromContextDidSaveNotification(*mine, notice);
        });
}

ReconData::~ReconData() {
    QObject::disconnect(saveMerge_);
    openBalList.reset();
    creditList.reset();
    debitList.reset();
    if (!lock.isEmpty() && gHost)
        gHost->returnLock(lock);
}

bool ReconAccntCanRecon(int16_t accnt) {
    const Accnt* a = accountOf(accnt);
    if (!a)
        return false;
    if (!DoAccntTypesMatch(a->type, kGroupReconcilable) || a->type == 1 || a->type == 5)
        return false;
    switch (a->special) {
    case 4:
    case 5:
    case 8:
    case 9:
    case 14:
        return false;
    default:
        return true;
    }
}

QString ReconLockName(int16_t accnt) {
    const Accnt* a = accountOf(accnt);
    return QStringLiteral("Reconcile for the %1 account").arg(a ? a->name : QString());
}

int16_t ReconCheckOtherAccnt(int16_t accnt) {
    if (accnt == 0)
        return 0;
    const Accnt* a = accountOf(accnt);
    if (!a || a->type == 1 || a->type == 5 || a->special == 5 || a->special == 9 || a->special == 14)
        return kReconWarnBadOtherAccnt;
    return 0;
}

std::unique_ptr<ReconData> ReconNew(int16_t accnt) {
    auto data = std::make_unique<ReconData>();
    data->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!data->connection)
        return nullptr;
    if (accnt != 0) {
        data->accnt = accnt;
        ReconSetAccntInfo(*data);
        data->wasCCAccnt = data->isCCAccnt;
        ReconInitTxLists(*data, true);
    }
    return data;
}

bool Reconcile(int16_t accnt) {
    if (!gHost)
        return false;
    if (gHost->bringWindowForward())
        return true;
    if (accnt != 0 && (!ReconAccntCanRecon(accnt) || !gHost->mayReconcile(accnt)))
        accnt = 0;
    if (accnt == 0) {
        accnt = PrefGetPref()->reconAccnt();
        if (accnt != 0 && (!ReconAccntCanRecon(accnt) || !gHost->mayReconcile(accnt)))
            accnt = 0;
    }
    QString lock;
    if (accnt != 0) {
        lock = gHost->requestLock(ReconLockName(accnt));
        if (lock.isEmpty())
            return false;
    }
    std::unique_ptr<ReconData> data;
    try {
        data = ReconNew(accnt);
    } catch (...) {
        gHost->returnLock(lock);
        throw;
    }
    if (!data) {
        gHost->returnLock(lock);
        return false;
    }
    data->lock = lock;
    return gHost->openWindow(std::move(data));
}

void ReconSetAccntInfo(ReconData& data) {
    const Accnt* a = accountOf(data.accnt);
    if (!a)
        return;
    data.isCCAccnt = DoAccntTypesMatch(a->type, kGroupCreditBalance);
    if (data.isCCAccnt != data.wasCCAccnt && !data.endBal.IsEmpty())
        data.endBal = -data.endBal;
    if (data.isCCAccnt)
        data.interest = zero();
    data.scDate = proposedDate(a->serviceChargeDate);
    if (a->serviceChargeAccnt != 0)
        data.scAccnt = a->serviceChargeAccnt;
    data.intDate = proposedDate(a->interestDate);
    if (a->interestAccnt != 0)
        data.intAccnt = a->interestAccnt;
    if (data.isCCAccnt) {
        ReconCCInfo cc;
        cc.accnt = data.accnt;
        cc.pmtAccnt = a->ccPmtAccnt;
        cc.payee = a->ccPayee;
        QByteArray memo = a->ccMemo.toUtf8();
        if (memo.size() > 99) {
            // Cut on a character boundary.
            memo.truncate(99);
            while (!memo.isEmpty() && QString::fromUtf8(memo).toUtf8() != memo)
                memo.chop(1);
        }
        cc.memo = QString::fromUtf8(memo);
        data.ccData = cc;
    } else {
        data.ccData.reset();
    }
}

void ReconFreshStart(ReconData& data) {
    const int16_t accnt = data.accnt;
    data.creditList.reset();
    data.debitList.reset();
    data.openBalList.reset();
    data.accnt = 0;
    data.isCCAccnt = data.wasCCAccnt = false;
    data.clrdOpenBal = data.openBal = zero();
    data.endBal = DollarType();
    data.lastClrdDate = DateType();
    data.sCharge = data.prevSCharge = data.interest = data.prevInterest = zero();
    data.scDate = data.intDate = DateType();
    data.scAccnt = data.intAccnt = 0;
    data.creditCnt = data.debitCnt = 0;
    data.credits = data.debits = data.cleared = data.difference = zero();
    data.creditSel = data.debitSel = -1;
    data.activeList = 0;
    data.ccData.reset();
    data.inMarkAll = false;
    data.finishing = false;
    if (accnt != 0) {
        data.accnt = accnt;
        ReconSetAccntInfo(data);
        data.wasCCAccnt = data.isCCAccnt;
    }
    ReconInitTxLists(data, false);
}

void ReconInitTxLists(ReconData& data, bool redrawing) {
    data.openBal = zero();
    data.openBalList.reset();
    if (data.accnt == 0 || !data.connection) {
        // No account: empty lists and nothing counted.
        data.creditList.reset();
        data.debitList.reset();
        data.cleared = data.clrdOpenBal = zero();
        data.creditCnt = data.debitCnt = 0;
        data.credits = data.debits = zero();
        data.markedDays[0].clear();
        data.markedDays[1].clear();
        data.prevSCharge = data.prevInterest = zero();
        recomputeDifference(data);
        if (redrawing && gHost)
            gHost->listsReloaded(data);
        return;
    }
    TCritType crit = listCrit(data.accnt);
    crit.clearedFilter = 2;
    ReconData* self = &data;
    data.openBalList = CreateTxList(*data.connection, crit,
                                    [self](TxList&, int16_t message, TxUpdate* notice, int32_t) {
                                        return openBalNotice(*self, message, notice);
                                    },
                                    {}, {}, &data, 0, kTxListNoStorage, data.formWin, {});
    if (!data.openBalList)
        return;
    data.cleared = data.openBal;
    data.clrdOpenBal = data.openBal;
    recomputeDifference(data);
    data.lastClrdDate = DateType();
    data.activeList = 0;
    data.creditCnt = 0;
    data.debitCnt = 0;
    data.credits = zero();
    data.debits = zero();
    data.markedDays[0].clear();
    data.markedDays[1].clear();
    data.prevSCharge = zero();
    data.prevInterest = zero();
    ReconRefreshList(data, ReconSide::Debits);
    ReconRefreshList(data, ReconSide::Credits);
    if (redrawing && gHost)
        gHost->listsReloaded(data);
}

void ReconRefreshList(ReconData& data, ReconSide side) {
    if (data.accnt == 0 || !data.connection)
        return;
    std::unique_ptr<TxList>& held = side == ReconSide::Credits ? data.creditList : data.debitList;
    const bool positive = !data.connection || GetDefaultSign(*data.connection, data.accnt) > 0;
    // The marks the old list counted leave the totals with it; the charge and interest stay in the
    // cleared balance and are counted again on their side below.
    const BalType interestHere = (side == ReconSide::Debits) == positive ? data.prevInterest : zero();
    if (side == ReconSide::Credits)
        data.cleared = data.cleared - (data.credits - data.prevSCharge - interestHere);
    else
        data.cleared = data.cleared - (data.debits - interestHere);
    held.reset();
    TCritType crit = listCrit(data.accnt);
    crit.clearedFilter = 1;
    crit.amount = zero();
    if (side == ReconSide::Debits) {
        // At least zero: a zero amount is listed on both sides.
        crit.amountRule = 2;
        crit.sortBy = 1;
    } else {
        crit.amountRule = 4;
        const Accnt* a = accountOf(data.accnt);
        crit.sortBy = a && a->type == 0 ? 4 : 1;
    }
    ReconData* self = &data;
    held = CreateTxList(*data.connection, crit,
                        [self, side](TxList&, int16_t message, TxUpdate* notice, int32_t) {
                            return listNotice(*self, side, message, notice);
                        },
                        {}, {}, &data, 32, 0, data.formWin, {});
    int32_t& count = side == ReconSide::Credits ? data.creditCnt : data.debitCnt;
    BalType& total = side == ReconSide::Credits ? data.credits : data.debits;
    if (side == ReconSide::Credits && !IsZero(data.prevSCharge)) {
        ++count;
        total = total + data.prevSCharge;
    }
    if (!IsZero(interestHere)) {
        ++count;
        total = total + interestHere;
    }
    int32_t& selection = side == ReconSide::Credits ? data.creditSel : data.debitSel;
    if (held && held->count > 0 && selection == -1)
        selection = 0;
    if (BalCompare(data.sCharge, data.prevSCharge) != 0)
        ReconUpdateSCharge(data);
    if (BalCompare(data.interest, data.prevInterest) != 0)
        ReconUpdateInterest(data);
    ReconUpdateClrdBal(data);
    if (data.activeList == 0)
        data.activeList = side == ReconSide::Credits ? kReconCreditListObj : kReconDebitListObj;
}

bool ReconChangeAccnt(ReconData& data, int16_t accnt, bool warn) {
    int16_t warning = 0;
    const Accnt* a = accountOf(accnt);
    if (accnt == 0)
        warning = kReconWarnNoAccnt;
    else if (!ReconAccntCanRecon(accnt) || (gHost && !gHost->mayReconcile(accnt)))
        warning = kReconWarnBadAccnt;
    if (warning != 0) {
        if (warn && gHost)
            gHost->warn(warning, kReconAccntObj);
        return false;
    }
    if (accnt == data.accnt)
        return true;
    (void)a;
    if (gHost) {
        const QString lock = gHost->requestLock(ReconLockName(accnt));
        if (lock.isEmpty())
            return false;
        if (!data.lock.isEmpty())
            gHost->returnLock(data.lock);
        data.lock = lock;
    }
    data.accnt = accnt;
    ReconSetAccntInfo(data);
    ReconInitTxLists(data, true);
    data.wasCCAccnt = data.isCCAccnt;
    return true;
}

// ---- Totals

void ReconUpdateTotals(ReconData& data, BalType amount, bool add, bool redrawing) {
    const bool deposit = IsGTZero(amount);
    const BalType signedAmount = add ? amount : -amount;
    const int step = add ? 1 : -1;
    data.cleared = data.cleared + signedAmount;
    if (deposit) {
        data.debitCnt += step;
        data.debits = data.debits + signedAmount;
    } else {
        data.creditCnt += step;
        data.credits = data.credits + signedAmount;
    }
    recomputeDifference(data);
    if (redrawing) {
        redraw(data, kReconClearedObj);
        redraw(data, kReconDifferenceObj);
        redraw(data, deposit ? kReconDebitCntObj : kReconCreditCntObj);
        redraw(data, deposit ? kReconDebitsObj : kReconCreditsObj);
    }
}

void ReconUpdateClrdBal(ReconData& data) {
    data.cleared = data.cleared - data.clrdOpenBal + data.openBal;
    data.clrdOpenBal = data.openBal;
    recomputeDifference(data);
    redraw(data, kReconClearedObj);
    redraw(data, kReconDifferenceObj);
}

void ReconUpdateSCharge(ReconData& data) {
    const BalType change = data.sCharge - data.prevSCharge;
    if (IsZero(data.prevSCharge) && !IsZero(data.sCharge))
        ++data.creditCnt;
    else if (!IsZero(data.prevSCharge) && IsZero(data.sCharge))
        --data.creditCnt;
    data.credits = data.credits + change;
    data.cleared = data.cleared + change;
    redraw(data, kReconCreditCntObj);
    redraw(data, kReconCreditsObj);
    redraw(data, kReconClearedObj);
    recomputeDifference(data);
    redraw(data, kReconDifferenceObj);
    data.prevSCharge = data.sCharge;
}

void ReconUpdateInterest(ReconData& data) {
    const bool positive = data.connection ? GetDefaultSign(*data.connection, data.accnt) > 0 : true;
    int32_t& count = positive ? data.debitCnt : data.creditCnt;
    if (IsZero(data.prevInterest) && !IsZero(data.interest))
        ++count;
    else if (!IsZero(data.prevInterest) && IsZero(data.interest))
        --count;
    const BalType change = data.interest - data.prevInterest;
    if (positive) {
        data.debits = data.debits + change;
        data.cleared = data.cleared + change;
        redraw(data, kReconDebitCntObj);
        redraw(data, kReconDebitsObj);
    } else {
        data.credits = data.credits + change;
        data.cleared = data.cleared - change;
        redraw(data, kReconCreditCntObj);
        redraw(data, kReconCreditsObj);
    }
    redraw(data, kReconClearedObj);
    recomputeDifference(data);
    redraw(data, kReconDifferenceObj);
    data.prevInterest = data.interest;
}

void ReconSetEndBal(ReconData& data, BalType endBal) {
    data.endBal = endBal;
    redraw(data, kReconEndBalShownObj);
    recomputeDifference(data);
    redraw(data, kReconDifferenceObj);
}

// ---- Marks

bool ReconRowMarked(const ReconData& data, ReconSide side, int32_t row) {
    TxList* list = data.list(side);
    if (!list || row < 0 || uint32_t(row) >= list->count)
        return false;
    Target line;
    return TxListTargRead(list, uint32_t(row), line) && line.cleared == kReconMarked;
}

bool ReconMarkTrans(ReconData& data, ReconSide side, int32_t row, bool on) {
    TxList* list = data.list(side);
    if (!list || row < 0 || uint32_t(row) >= list->count)
        return false;
    const uint32_t recNum = list->item(uint32_t(row)).recNum();
    if (recNum == 0)
        return false;
    return storeStates(data, {recNum}, on ? kReconMarked : kReconNotCleared);
}

bool ReconToggleAll(ReconData& data, bool on) {
    std::vector<uint32_t> lines;
    for (ReconSide side : {ReconSide::Credits, ReconSide::Debits})
        if (TxList* list = data.list(side))
            for (uint32_t i = 0; i < list->count; ++i)
                if (const uint32_t recNum = list->item(i).recNum())
                    lines.push_back(recNum);
    if (lines.empty())
        return true;
    data.inMarkAll = true;
    const bool stored = storeStates(data, lines, on ? kReconMarked : kReconNotCleared);
    data.inMarkAll = false;
    for (int16_t object :
         {kReconCreditListObj, kReconDebitListObj, kReconOpenBalObj, kReconDebitCntObj, kReconDebitsObj,
          kReconCreditCntObj, kReconCreditsObj, kReconClearedObj, kReconEndBalShownObj, kReconDifferenceObj})
        redraw(data, object);
    return stored;
}

bool& ReconMarksOnOwnConnection() {
    return gMarksOnOwnConnection;
}

QHash<uint32_t, store::ObjectPtr> ReconFetchLines(store::TFCoreDataAccess& connection,
                                                  const std::vector<uint32_t>& recNums) {
    QHash<uint32_t, store::ObjectPtr> out;
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return out;
    constexpr size_t kChunk = 500;
    for (size_t at = 0; at < recNums.size(); at += kChunk) {
        QVariantList chunk;
        for (size_t i = at; i < std::min(recNums.size(), at + kChunk); ++i)
            chunk << qint64(recNums[i]);
        store::FetchRequest request(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("recNum IN %@"), {QVariant(chunk)}));
        for (const store::ObjectPtr& object : context->fetch(request))
            if (object && !object->isDeleted())
                out.insert(uint32_t(object->value(u"recNum").toLongLong()), object);
    }
    return out;
}

QHash<uint32_t, store::ObjectPtr> ReconHeldLines(store::TFCoreDataAccess& connection,
                                                 const std::vector<uint32_t>& recNums) {
    QHash<uint32_t, store::ObjectPtr> out;
    store::Context* context = connection.managedObjectContext();
    const store::EntityDesc* lines = context ? context->model().entity(QStringLiteral("targs")) : nullptr;
    if (!lines)
        return out;
    const int recNumProp = lines->propertyIndex(u"recNum");
    const store::RecNumMappings& numbers = context->store().recNumMappings();
    std::vector<uint32_t> missing;
    out.reserve(qsizetype(recNums.size()));
    for (uint32_t recNum : recNums) {
        const store::ObjectId id = numbers.get(lines->name, recNum);
        store::ObjectPtr o = id.isNull() ? nullptr : context->registeredObject(id);
        int64_t own = 0;
        if (o && o->isValid() && !o->isFault() && !o->isDeleted() && o->intValue(recNumProp, &own) &&
            own == int64_t(recNum))
            out.insert(recNum, std::move(o));
        else
            missing.push_back(recNum);
    }
    if (!missing.empty())
        out.insert(ReconFetchLines(connection, missing));
    return out;
}

DateType ReconStatementDate(const ReconData& data) {
    uint32_t latest = 0;
    for (const std::map<uint32_t, int32_t>& days : data.markedDays)
        if (!days.empty())
            latest = std::max(latest, days.rbegin()->first);
    if (latest == 0)
        return GetSystemDate();
    DateType date;
    date.Set(latest);
    return date;
}

void ReconLeave(ReconData& data) {
    PrefGetPref()->setReconAccnt(data.accnt);
}

int16_t ReconValidate(const ReconData& data, int16_t* object) {
    auto fail = [object](int16_t warning, int16_t on) {
        if (object)
            *object = on;
        return warning;
    };
    if (data.accnt == 0)
        return fail(kReconWarnNoAccnt, kReconAccntObj);
    if (PrefGetPref()->requireAccnts() &&
        ((!IsZero(data.sCharge) && data.scAccnt == 0) || (!IsZero(data.interest) && data.intAccnt == 0)))
        return fail(kReconWarnNeedAccnts, kReconAccntObj);
    if (data.endBal.IsEmpty())
        return fail(kReconWarnNoEndBal, kReconEndBalObj);
    return 0;
}

QString ReconTitle(const ReconData& data) {
    const QString title = GetIndNSString(kReconLabelList, data.isCCAccnt ? 31 : 30);
    EdListType* accounts = data.accnt > 0 ? EdListTypeToList(kAccntsListID) : nullptr;
    return accounts ? QStringLiteral("%1 - %2").arg(title, EdListGetNSString(accounts, data.accnt)) : title;
}

bool Recon::validateUserInterfaceItem(int16_t accnt, TFValidatedItem& item) {
    if (item.tag() != kReconcileCommand)
        return false;
    if (item.canTakeTitle()) {
        const Accnt* a = accountOf(accnt);
        item.setTitle(
            MenuItemNSStringWithIndex(kReconMenuTexts, a && a->type == 6 ? 120 : 119, kReconcileTitleText));
    }
    return true;
}

bool ReconForm::validateUserInterfaceItem(const ReconData& data, int32_t tag, bool modalUp) {
    return tag == kReconOpenRegisterCommand && !modalUp && data.accnt != 0;
}

void ReconAccntNotice(ReconData& data, int16_t notice, int32_t listWord, const EdListChangeNotify* change) {
    const int16_t listID = int16_t(listWord & 0xffff);
    const int16_t recNum = int16_t(uint32_t(listWord) >> 16);
    if (listID != kAccntsListID || data.accnt == 0)
        return;
    if (notice == kReconNoticeListChanged) {
        if (recNum == data.accnt && gHost)
            gHost->retitle(data);
        if (change && (change->oldParent == data.accnt || change->newParent == data.accnt))
            ReconInitTxLists(data, true);
    } else if (notice == kReconNoticeListDeleted && recNum == data.accnt) {
        data.accnt = 0;
        if (gHost)
            gHost->retitle(data);
        redraw(data, kReconAccntObj);
        ReconInitTxLists(data, true);
    }
}

ReconListShares ReconShareHeight(int dh, int depositsHeight, int paymentsHeight) {
    const int sum = depositsHeight + paymentsHeight;
    if (sum <= 0)
        return {};
    return {depositsHeight * dh / sum, paymentsHeight * dh / sum};
}
