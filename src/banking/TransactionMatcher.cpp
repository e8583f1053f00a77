/*
 * Pairs downloaded transactions with those already in the register. reloadSearchList first
 * collects the identities that the register already carries for this bank and account type, then
 * reads the account's lines as candidates, indexes them by amount and date, and loads the payee
 * names. fullMatch then takes one row at a time: a forced match, a known FITID, or the nearest
 * acceptable candidate in date. Each match it finds is noted in the two already-matched sets, so a
 * register transaction is not given out twice and the order of the rows affects the result. The
 * bank, account number, type and cut-off date have to be set before the reload.
 */
#include "banking/TransactionMatcher.h"

#include "core/base/DebugLog.h"
#include "entries/NameKinds.h"
#include "records/AccountRecords.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/TFCoreDataAccessHelper.h"

#include <algorithm>

namespace banking {

namespace {

// Digits, a few signs and the plain space. Letters and signs such as "-", "&" and "*" are not in
// the set and stop the trimming.
bool trimmed(QChar c) {
    static const QString kTrimSet = QStringLiteral("0123456789!@#$%^()/\\,. ");
    return kTrimSet.contains(c);
}

// Equal amounts share a key whatever their form (12.5 and 12.50).
QString amountKey(const store::Decimal& amount) {
    // NaN has no normal form and gets the null string as its key.
    return amount.isNaN() ? QString() : amount.normalized().toString();
}

QDateTime dayOf(double storeSeconds) {
    return store::dates::fromStoreSeconds(storeSeconds);
}

// Candidate lines as they come from the store, before the ones kept are chosen.
struct FetchedLine {
    uint32_t recNum = 0;
    uint32_t master = 0;
    uint32_t nextTarg = 0;
    uint32_t afterFirst = 0; // the first line's nextTarg
    bool isSource = false;
    // Lacks isSource and afterFirst, which is why they are kept beside it until the lines have
    // been sorted and chosen.
    DLTTransaction candidate;
};

} // namespace

// Cuts at both ends and leaves the middle alone: "#42 ACME 7 STORE 0199" becomes "ACME 7 STORE". A
// text made up of such characters only, like "12345", becomes empty.
QString TrimPayeeText(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The type must be in upper case: it is compared as it stands here, in the predicates and with the
// upper-cased type of the accounts. For a credit card, accepts() then asks for neither check
// number nor payee.
void TransactionMatcher::setBankAcctType(const QString& type) {
    m_accountType = type;
    m_ignoreCheckNumber = type == QLatin1String("CREDITCARD");
}

// Takes a copy of the candidates and rebuilds the index at once, because the index holds positions
// in this very list. The already-matched sets are left as they are.
void TransactionMatcher::setSearchList(const std::vector<DLTTransaction>& candidates) {
    m_searchList = std::make_shared<const std::vector<DLTTransaction>>(candidates);
    indexCandidates();
}

// Candidates without a valid date are left out, so the search by date cannot reach them; those
// that scan the list itself, such as targForFITID, still do.
void TransactionMatcher::indexCandidates() {
    m_byAmount.clear();
    const std::vector<DLTTransaction>& list = *m_searchList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].datePosted.isValid())
            m_byAmount[amountKey(list[i].amount)].push_back({list[i].datePosted.toMSecsSinceEpoch(), i});
    // fullMatch does a binary search on these times and needs them ascending. The place settles
    // equal times, so the order is the same on each run.
    for (std::vector<Dated>& dated : m_byAmount)
        std::sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
            return a.msecs != b.msecs ? a.msecs < b.msecs : a.place < b.place;
        });
}

// Answers the lowest record number among the accounts that are set up for downloading and have
// this institution, number and type, or -1. The type is compared in the loop because it comes from
// the account's getter.
int32_t TransactionMatcher::getMatchingTFAccountNumber(store::TFCoreDataAccess& connection) const {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return -1;
    store::FetchRequest request(
        cAccountsTableID,
        store::Predicate::format(
            QStringLiteral(
                "tfdeleted != YES AND fiDownloadMethod != 0 AND fiBID == %@ AND fiAccountNumber == %@"),
            {m_bankID, m_bankAccountNum}));
    request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
    store::Error error;
    for (const store::ObjectPtr& object : context->fetch(request, &error)) {
        Accnt account;
        Entity2Object(*object, account);
        if (account.GetfiAccountType().toUpper() == m_accountType)
            return account.recNum;
    }
    return -1;
}

// The list, its index and both sets are emptied first, so an early return leaves no candidates of
// an earlier account behind. False means that the store could not be read.
bool TransactionMatcher::reloadSearchList(store::TFCoreDataAccess& connection) {
    m_searchList = std::make_shared<const std::vector<DLTTransaction>>();
    m_byAmount.clear();
    m_alreadyMatchedTrans.clear();
    m_alreadyMatchedTXIDs.clear();
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return false;
    // Without a valid cut-off date a hugely negative number serves as the bound, so both fetches
    // can keep one form of predicate.
    const double cutOff =
        m_searchCutOffDate.isValid() ? store::dates::toStoreSeconds(m_searchCutOffDate) : -1e18;

    // The register transactions whose identity belongs to this download are taken; those the user
    // added as matches leave the candidates.
    QSet<uint32_t> added;
    store::FetchRequest taken(
        cMastersTableID,
        store::Predicate::format(
            QStringLiteral("date >= %@ AND doNotMatch != YES AND doNotMatch2 != YES AND "
                           "((fiBID == %@ AND fiAccountType == %@) OR (fiBID2 == %@ AND "
                           "fiAccountType2 == %@))"),
            {store::dates::fromStoreSeconds(cutOff), m_bankID, m_accountType, m_bankID, m_accountType}));
    // The order fixes the column numbers used below: 0 is recNum, 1 fiTID, 2 fiBID, 3
    // fiAccountType and 4 fiTID2.
    taken.propertiesToFetch = {QStringLiteral("recNum"), QStringLiteral("fiTID"), QStringLiteral("fiBID"),
                               QStringLiteral("fiAccountType"), QStringLiteral("fiTID2")};
    taken.includesPendingChanges = false;
    store::Error error;
    const bool readTaken = store::fetchRows(
        *context, taken,
        [&](const store::FetchedRow& row) {
            const uint32_t recNum = uint32_t(row.integer(0));
            // The predicate lets a row in for either of its identities. If the first is not of
            // this bank and type, the second must be, and the FITID is then read from column 4
            // instead of column 1.
            const bool first = row.text(2) == m_bankID && row.text(3) == m_accountType;
            const QString tid = row.text(first ? 1 : 4);
            m_alreadyMatchedTrans.insert(recNum);
            m_alreadyMatchedTXIDs.insert(tid);
            if (tid == kMatchedAndRemoved)
                added.insert(recNum);
        },
        &error);
    const int32_t account = getMatchingTFAccountNumber(connection);
    // Having no matching account is not an error: the answer is true with an empty candidate list,
    // and the identities collected above still let known FITIDs be recognised.
    if (!readTaken || account < 0) {
        if (!readTaken)
            DebugPrint(
                QStringLiteral("The register could not be read for matching: %1\n").arg(error.description()));
        return readTaken;
    }

    store::FetchRequest lines(
        cTargsTableID,
        store::Predicate::format(QStringLiteral("accntMO.recNum == %d AND masterMO.date >= %@ AND "
                                                "masterMO.doNotMatch != YES AND masterMO.doNotMatch2 != YES"),
                                 {qint64(account), store::dates::fromStoreSeconds(cutOff)}));
    // Again the order is the column number, from 0 for recNum to 11 for the nextTarg of the
    // transaction's first line.
    lines.propertiesToFetch = {QStringLiteral("recNum"),
                               QStringLiteral("masterMO.recNum"),
                               QStringLiteral("isSource"),
                               QStringLiteral("nextTarg"),
                               QStringLiteral("date"),
                               QStringLiteral("amount"),
                               QStringLiteral("document"),
                               QStringLiteral("memo"),
                               QStringLiteral("nameMO.name"),
                               QStringLiteral("masterMO.fiTID"),
                               QStringLiteral("masterMO.fiTID2"),
                               QStringLiteral("masterMO.firstTargMO.nextTarg")};
    lines.includesPendingChanges = false;
    std::vector<FetchedLine> fetched;
    const bool readLines = store::fetchRows(
        *context, lines,
        [&](const store::FetchedRow& row) {
            FetchedLine l;
            l.recNum = uint32_t(row.integer(0));
            l.master = uint32_t(row.integer(1));
            // Leaves this one row out; the fetch goes on with the next.
            if (added.contains(l.master))
                return;
            l.isSource = row.integer(2) != 0;
            l.nextTarg = uint32_t(row.integer(3));
            l.afterFirst = uint32_t(row.integer(11));
            DLTTransaction& c = l.candidate;
            c.datePosted = dayOf(row.real(4));
            c.amount = row.decimal(5);
            c.setCheckNumber(row.text(6));
            c.memo = row.text(7);
            c.name = row.isNull(8) ? QStringLiteral("") : row.text(8);
            // The source line goes with the transaction's first identity, any other line with the
            // second. In a transfer each side thus shows the FITID of its own account.
            c.fitid = row.text(l.isSource ? 9 : 10);
            c.matchStatus = kDLTNotMatched;
            c.masterRecNum = l.master;
            c.currentTarg = l.recNum;
            c.nextTarg = l.nextTarg;
            fetched.push_back(std::move(l));
        },
        &error);
    if (!readLines) {
        DebugPrint(QStringLiteral("The register lines could not be read for matching: %1\n")
                       .arg(error.description()));
        return false;
    }
    // By transaction, its source line first, then by line.
    std::stable_sort(fetched.begin(), fetched.end(), [](const FetchedLine& a, const FetchedLine& b) {
        if (a.master != b.master)
            return a.master < b.master;
        if (a.isSource != b.isSource)
            return a.isSource;
        return a.recNum < b.recNum;
    });
    auto list = std::make_shared<std::vector<DLTTransaction>>();
    list->reserve(fetched.size());
    for (FetchedLine& l : fetched)
        // The source line, or the line right after the first one (the receiving side of a transfer).
        if (l.isSource || (l.afterFirst != 0 && l.afterFirst == l.recNum))
            list->push_back(std::move(l.candidate));
    // The list has to be in place before indexCandidates runs, since that reads m_searchList.
    m_searchList = std::move(list);
    indexCandidates();
    reloadPayeeList();
    return true;
}

// Names of three characters or fewer after trimming are left out: "A&B 12" shrinks to "A&B" and is
// dropped, "ACME 12" gives "ACME" and stays.
void TransactionMatcher::reloadPayeeList() {
    m_payeeList.clear();
    for (const entries::TFPayee::OrderedPayee& payee : entries::TFPayee::orderedPayees()) {
        const QString name = TrimPayeeText(payee.name);
        if (name.size() > 3)
            m_payeeList.push_back({name, payee.itemID});
    }
}

// Two absent numbers agree, but a number on one side only is a mismatch.
bool TransactionMatcher::checkNumsMatch(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return true;
    return first == second;
}

// Decides whether one candidate may be the row's transaction. Amount, a transaction not yet taken
// and the 30 days apply to every row; k is also refused when the row names it as its bad match.
bool TransactionMatcher::accepts(const DLTTransaction& row, const DLTTransaction& c,
                                 const QString& trimmedName) const {
    const uint32_t k = c.masterRecNum;
    if (!(c.amount == row.amount) || k == row.badMatchRecordNum || m_alreadyMatchedTrans.contains(k) ||
        !c.postedWithinThirtyDaysOf(row))
        return false;
    // A deposit needs nothing more; a payment agrees in its check number or its payee.
    if (row.getDeposit() || m_ignoreCheckNumber)
        return true;
    // With no check number on either side the payee is not asked for.
    if (row.getCheckNumber().isEmpty() && c.getCheckNumber().isEmpty())
        return true;
    if (row.getCheckNumber() == c.getCheckNumber())
        return true;
    // Reached when the check numbers differ or one is absent; a name this short would be contained
    // in too many others to prove anything.
    if (trimmedName.size() <= 3)
        return false;
    // Either name may contain the other, with regard to case: "ACME STORE #042" is trimmed to
    // "ACME STORE" and agrees with "ACME". An empty name is refused, since every text contains it.
    const QString other = TrimPayeeText(c.name);
    return !other.isEmpty() && (trimmedName.contains(other) || other.contains(trimmedName));
}

bool TransactionMatcher::fullMatch(DLTTransaction& row) {
    const QString n0 = TrimPayeeText(row.name);
    // A forced match stands as it is; the row is not changed.
    if (row.forcedMatchRecNum != 0)
        return true;
    if (m_alreadyMatchedTXIDs.contains(row.fitid)) {
        // A known FITID is enough, whatever the amount and date. The line is 0 when no candidate
        // carries the FITID, and masterRecNum then keeps its value.
        row.currentTarg = targForFITID(row.fitid);
        // The transaction that carries the FITID is the row's, so that unmatching, adding and deleting
        // the row reach it.
        for (const DLTTransaction& c : *m_searchList)
            if (c.fitid == row.fitid) {
                row.masterRecNum = c.masterRecNum;
                break;
            }
        return true;
    }
    // The accepted candidate nearest in date wins; at equal distances the first in the search list.
    const auto found = m_byAmount.constFind(amountKey(row.amount));
    // No candidate of this amount, or no date to measure from, ends the search.
    if (found == m_byAmount.cend() || !row.datePosted.isValid())
        return false;
    // Only the candidates posted less than 30 days from the row can be accepted: those of its window.
    constexpr qint64 kWindowMs = 2592000LL * 1000;
    const qint64 posted = row.datePosted.toMSecsSinceEpoch();
    const std::vector<Dated>& dated = *found;
    // Both ends are exclusive. For a row posted on day 40, a candidate of day 10 is exactly 30
    // days away and is skipped, while one of day 11 is looked at.
    auto at = std::upper_bound(dated.begin(), dated.end(), posted - kWindowMs,
                               [](qint64 ms, const Dated& d) { return ms < d.msecs; });
    const DLTTransaction* best = nullptr;
    qint64 bestDistance = 0;
    size_t bestPlace = 0;
    for (; at != dated.end() && at->msecs < posted + kWindowMs; ++at) {
        // In whole seconds, as the dates' own difference counts them.
        const qint64 distance = std::abs((posted - at->msecs) / 1000);
        // Tested before accepts(), which has to trim and compare names. With places 7 and 4 both
        // two days away, 7 is met first as the earlier date, but 4 replaces it if accepted.
        if (best && (distance > bestDistance || (distance == bestDistance && at->place > bestPlace)))
            continue;
        const DLTTransaction& c = (*m_searchList)[at->place];
        if (accepts(row, c, n0)) {
            best = &c;
            bestDistance = distance;
            bestPlace = at->place;
        }
    }
    if (!best)
        return false;
    row.masterRecNum = best->masterRecNum;
    row.currentTarg = best->currentTarg;
    // Claims the transaction, so that a later row of the same amount has to find another one.
    m_alreadyMatchedTrans.insert(best->masterRecNum);
    m_alreadyMatchedTXIDs.insert(row.fitid);
    return true;
}

// Checks a match made earlier against the present candidates: same transaction, amount and check
// number. Date and payee are not compared.
bool TransactionMatcher::stillMatches(const DLTTransaction& row) const {
    return std::any_of(m_searchList->begin(), m_searchList->end(), [&](const DLTTransaction& c) {
        return c.masterRecNum == row.masterRecNum && c.amount == row.amount &&
               checkNumsMatch(c.getCheckNumber(), row.getCheckNumber());
    });
}

// The line of the first candidate with this FITID, or 0 when there is none.
uint32_t TransactionMatcher::targForFITID(const QString& fitid) const {
    for (const DLTTransaction& c : *m_searchList)
        if (c.fitid == fitid)
            return c.currentTarg;
    return 0;
}

// Marks the row's transaction as taken if it is among the candidates; otherwise nothing changes.
// The row's FITID is not added to the known ones.
void TransactionMatcher::addMatchedObject(const DLTTransaction& row) {
    for (const DLTTransaction& c : *m_searchList)
        if (c.masterRecNum == row.masterRecNum)
            m_alreadyMatchedTrans.insert(c.masterRecNum);
}

} // namespace banking
