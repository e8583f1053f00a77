/*
 * Builds a downloaded-transaction row from its stored object and carries its match back into the
 * register. fromOLBMO copies the stored fields and resolves the renaming rule, account and
 * register transaction, coping with references that no longer lead anywhere.
 * setMasterRecordMatchFlags then relies on the row's masterRecNum, currentTarg and fitid to put
 * the download's identity on the register transaction or take it off, before it adjusts the
 * cleared mark of the line concerned. The other queries work from the row's own fields, except the
 * one that fetches its stored object again.
 */
#include "banking/DLTTransaction.h"

#include "banking/PayeeAlias.h"
#include "core/base/DebugLog.h"
#include "prefs/Prefs.h"
#include "records/FieldTable.h"
#include "records/ListEntities.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/SettingsRecords.h"
#include "records/TransactionRecords.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"

namespace banking {

namespace {

store::Decimal decimalOf(const BalType& amount) {
    return RecordEntity::StoreDecimalOf(amount);
}

// The account still in the store, or none.
store::ObjectPtr liveObject(store::Context& context, const store::ObjectId& id) {
    if (id.isNull())
        return nullptr;
    store::ObjectPtr o = context.existingObject(id);
    return o && !o->isDeleted() ? o : nullptr;
}

// Zero means no register transaction. Empty text is the ordinary unmatched case and stays silent;
// other unusable text is logged. The upper bound protects the cast: 4294967296 would otherwise
// become 0.
uint32_t recordNumberOf(const QString& transNum, const QString& fitid) {
    if (transNum.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong n = transNum.toLongLong(&ok);
    if (!ok || n <= 0 || n > 0xFFFFFFFFLL) {
        DebugPrint(QStringLiteral("Downloaded transaction %1 names no register transaction (\"%2\").\n")
                       .arg(fitid, transNum));
        return 0;
    }
    return uint32_t(n);
}

} // namespace

// Strips letters from both ends, then leading zeros, so "CHK00123A" becomes "123" while "ATM" and
// "000" become empty. Letters go first because they can hide the zeros. Characters further in are
// kept, and no value at all leaves the earlier number standing.
void DLTTransaction::setCheckNumber(const std::optional<QString>& number) {
    if (!number)
        return;
    const QString& text = *number;
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).isLetter())
        ++begin;
    while (end > begin && text.at(end - 1).isLetter())
        --end;
    while (begin < end && text.at(begin) == u'0')
        ++begin;
    m_checkNumber = text.mid(begin, end - begin);
}

DLTTransaction DLTTransaction::fromOLBMO(const store::ObjectPtr& download,
                                         store::TFCoreDataAccess& connection) {
    DLTTransaction row;
    OLBTransaction stored;
    Entity2Object(*download, stored);
    store::Context& context = *connection.managedObjectContext();
    row.type = stored.type;
    row.datePosted = stored.datePosted;
    row.setCheckNumber(stored.checkNum);
    row.amount = decimalOf(stored.amount);
    row.balance = decimalOf(stored.balance);
    row.manualPayeeName = stored.originalPayee;
    row.bankID = stored.fiBID;
    row.fitid = stored.fiTID;
    row.name = stored.payee;

    // A rule that is gone leaves its id on the row with a blank name. A never-rename rule shows
    // the downloaded payee, so manualPayeeName has to be filled before this point.
    row.payeeAliasID = stored.payeeAlias;
    if (!row.payeeAliasID.isNull()) {
        row.payeeAliasName = QStringLiteral("");
        if (store::ObjectPtr rule = liveObject(context, row.payeeAliasID)) {
            const PayeeAlias alias(rule);
            row.payeeAliasName = alias.neverRename() ? row.manualPayeeName : alias.payeeName();
        }
    }
    if (!stored.account.isNull()) {
        const store::ObjectPtr account = liveObject(context, stored.account);
        // The cast gives null both for a missing account and for an object of another kind, so
        // both take the branch below.
        const auto* entry = dynamic_cast<const ListEntities::AccntMO*>(account.get());
        if (entry) {
            row.accountID = stored.account;
            const Prefs* prefs = PrefGetPref();
            row.accountName = entry->pathNameWithAccountNumbers(prefs && prefs->useANumbers());
        } else {
            row.accountName = QStringLiteral("");
            // Reading a row can therefore modify the store: the dead reference is removed from the
            // download itself.
            download->setToOne(u"account", nullptr);
            DebugPrint(QStringLiteral("Trying to access an invalid account\n"));
        }
    }
    row.memo = stored.memo;
    row.matchStatus = stored.matchStatus;
    row.fiAccountNum = stored.fiAccountNumber;
    row.badMatchRecordNum = uint32_t(stored.badMatchRecNum);
    row.masterRecNum = row.forcedMatchRecNum = recordNumberOf(stored.transNum, stored.fiTID);
    row.nextTarg = 0;
    row.fiAccountType = stored.fiAccountType;
    if (row.masterRecNum != 0) {
        store::ObjectPtr master = MasterMOForRecNum(connection, row.masterRecNum);
        store::ObjectPtr first = master ? master->toOne(u"firstTargMO") : nullptr;
        if (first)
            row.currentTarg = uint32_t(first->value(u"recNum").toLongLong());
        else
            DebugPrint(
                QStringLiteral("Register transaction %1 of downloaded transaction %2 cannot be read.\n")
                    .arg(row.masterRecNum)
                    .arg(row.fitid));
    }
    return row;
}

// A row being added to the register does not count as matched, although it has an image of its
// own.
bool DLTTransaction::isMatched() const {
    return matchStatus == kDLTMatched || matchStatus == kDLTPartial || matchStatus == kDLTPayeeMatch;
}

QString DLTTransaction::matchImageName() const {
    switch (matchStatus) {
    case kDLTMatched:
        return QStringLiteral("matching");
    case kDLTPartial:
        return QStringLiteral("partial");
    case kDLTPayeeMatch:
        return QStringLiteral("PayeeMatch");
    case kDLTBeingAdded:
        return QStringLiteral("RegisterTransactionActive");
    default:
        return QStringLiteral("NoMatch");
    }
}

// Gives the amount without its sign: -12.50 is a payment of 12.50. Zero is neither payment nor
// deposit, and NaN is ruled out before it is compared.
std::optional<store::Decimal> DLTTransaction::getPayment() const {
    if (amount.isNaN() || !(amount < store::Decimal::fromInt(0)))
        return std::nullopt;
    return amount.negated();
}

std::optional<store::Decimal> DLTTransaction::getDeposit() const {
    if (amount.isNaN() || !(store::Decimal::fromInt(0) < amount))
        return std::nullopt;
    return amount;
}

// The limit is 30 × 86400 seconds, in either direction; exactly thirty days apart is already too
// far.
bool DLTTransaction::postedWithinThirtyDaysOf(const DLTTransaction& other) const {
    if (!datePosted.isValid() || !other.datePosted.isValid())
        return false;
    return std::abs(datePosted.secsTo(other.datePosted)) < 2592000;
}

// All values go into a single arg call, so a "%1" inside a name or memo is not taken for a
// placeholder.
QString DLTTransaction::description() const {
    return QStringLiteral("type: %1\ndatePosted: %2\ncheckNumber: %3\namount: %4\nfitid: %5\nname: %6\nmemo: "
                          "%7\nbalance: %8\n")
        .arg(type, datePosted.toString(Qt::ISODate), m_checkNumber, amount.toString(), fitid, name, memo,
             balance.toString());
}

store::ObjectPtr DLTTransaction::olbTransForDLTTrans(store::Context& context) const {
    store::FetchRequest request(
        cOlbTransactionsTableID,
        store::Predicate::format(
            QStringLiteral("fiBID == %@ AND fiAccountNumber == %@ AND fiAccountType == %@ AND fiTID == %@"),
            {bankID, fiAccountNum, fiAccountType, fitid}));
    request.limit = 1;
    const auto found = context.fetch(request);
    return found.empty() ? nullptr : found.front();
}

// True means the identity was set or removed, or was already there; an unreadable line is logged
// and still gives true. forceOff matters only when the match is being removed.
bool DLTTransaction::setMasterRecordMatchFlags(bool set, bool forceOff,
                                               store::TFCoreDataAccess& connection) const {
    Master master;
    // An empty fitid has to be refused here: it would equal the empty fiTID of an unmatched
    // transaction and pass for identity 1.
    if (masterRecNum == 0 || fitid.isEmpty() || !MasterForRecNum(connection, masterRecNum, master, true))
        return false;
    // When the identity is already present and set is true, the master is not written again, but
    // the line's cleared mark is still brought up to date.
    int identity = master.fiTID == fitid ? 1 : master.fiTID2 == fitid ? 2 : 0;
    bool changed = false;
    if (set && identity == 0) {
        // The identity of the line matched: the first line's is the first, the next line's the second
        // (the receiving side of a transfer), so that the cleared mark goes to the download's own line.
        int slot = 0;
        // With firstTarg 40 and that line's nextTarg 41, a currentTarg of 40 selects slot 1 and 41
        // selects slot 2. Other values leave slot 0.
        if (currentTarg != 0 && currentTarg == uint32_t(master.firstTarg)) {
            slot = 1;
        } else if (Target first; currentTarg != 0 && master.firstTarg != 0 &&
                                 TargetForRecNum(connection, uint32_t(master.firstTarg), first, true) &&
                                 uint32_t(first.nextTarg) == currentTarg) {
            slot = 2;
        }
        // Only a row whose line was not recognised may take whichever slot is free. A recognised
        // line with an occupied slot is refused instead of using the other one, which would tie
        // the download to the wrong line.
        if (slot == 0)
            slot = master.fiTID.isEmpty() ? 1 : master.fiTID2.isEmpty() ? 2 : 0;
        else if (!(slot == 1 ? master.fiTID : master.fiTID2).isEmpty())
            slot = 0;
        if (slot == 0) {
            DebugPrint(
                QStringLiteral("Register transaction %1 already carries another downloaded transaction; "
                               "%2 is not matched to it.\n")
                    .arg(masterRecNum)
                    .arg(fitid));
            return false;
        }
        // The line lookup further down depends on this value as well.
        identity = slot;
        (slot == 1 ? master.fiTID : master.fiTID2) = fitid;
        (slot == 1 ? master.fiBID : master.fiBID2) = bankID;
        (slot == 1 ? master.fiAccountNumber : master.fiAccountNumber2) = fiAccountNum;
        (slot == 1 ? master.fiAccountType : master.fiAccountType2) = fiAccountType;
        changed = true;
    } else if (!set) {
        // Another download's identity is left alone.
        if (identity == 0)
            return false;
        // The institution and type stay, so the transaction stays taken for this download's account.
        (identity == 1 ? master.fiTID : master.fiTID2) = QStringLiteral("");
        (identity == 1 ? master.fiAccountNumber : master.fiAccountNumber2) = QStringLiteral("");
        if (forceOff)
            (identity == 1 ? master.doNotMatch : master.doNotMatch2) = true;
        changed = true;
    }
    // The master goes first, so a failed write leaves the line's cleared mark as it was.
    if (changed && !MasterWrite(connection, masterRecNum, master))
        return false;
    // The identity's line: the first for the first identity, the one after it for the second.
    uint32_t line = uint32_t(master.firstTarg);
    Target target;
    // The first line is read merely to follow its nextTarg; the next read replaces it in target. A
    // transaction without a second line ends with 0 and is logged.
    if (identity == 2)
        line = line != 0 && TargetForRecNum(connection, line, target, true) ? uint32_t(target.nextTarg) : 0;
    if (line == 0 || !TargetForRecNum(connection, line, target, true)) {
        DebugPrint(QStringLiteral("The line of register transaction %1 cannot be read.\n").arg(masterRecNum));
        return true;
    }
    // Matching sets 1 and removing sets 0; a line already in that state is not written.
    const uint8_t state = set ? 1 : 0;
    // A reconciled line stays reconciled.
    if (target.cleared != 2 && target.cleared != state) {
        target.cleared = state;
        TargWrite(connection, line, target);
    }
    return true;
}

} // namespace banking
