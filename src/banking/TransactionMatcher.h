#pragma once

// Which register transaction of a company account a downloaded transaction already is. One matcher
// serves one downloaded account (institution, OFX account number and type): it gathers the candidate
// lines of the company account set up for that download, remembers which register transactions and
// FITIDs are taken, and answers row by row whether a download matches and which line it matches.

#include "banking/DLTTransaction.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

namespace banking {

struct MatchablePayee {
    QString payeeName;
    int16_t matchItemID = 0;
};

// The payee text without digits, the punctuation !@#$%^()/\,. and spaces at its ends.
QString TrimPayeeText(const QString& text);

class TransactionMatcher {
public:
    void setBankID(const QString& bid) { m_bankID = bid; }
    void setBankAcctNum(const QString& number) { m_bankAccountNum = number; }
    // Card accounts match on amount and date alone.
    void setBankAcctType(const QString& type);
    void setEarliestSearch(const QDateTime& date) { m_searchCutOffDate = date; }
    void setSearchList(const std::vector<DLTTransaction>& candidates);
    void setAlreadyMatchedTrans(const QSet<uint32_t>& taken) { m_alreadyMatchedTrans = taken; }
    void setAlreadyMatchedTXIDs(const QSet<QString>& taken) { m_alreadyMatchedTXIDs = taken; }

    const QString& bankID() const { return m_bankID; }
    const QString& bankAccountNum() const { return m_bankAccountNum; }
    const QString& getAccountType() const { return m_accountType; }
    const std::vector<DLTTransaction>& currentSearchList() const { return *m_searchList; }
    const std::vector<MatchablePayee>& currentPayeeList() const { return m_payeeList; }
    const QDateTime& searchCutOffDate() const { return m_searchCutOffDate; }
    const QSet<uint32_t>& alreadyMatchedTrans() const { return m_alreadyMatchedTrans; }
    const QSet<QString>& alreadyMatchedTXIDs() const { return m_alreadyMatchedTXIDs; }
    bool ignoreCheckNumber() const { return m_ignoreCheckNumber; }

    // Candidates and taken sets afresh from the store (its saved state); false when it could not be read
    // (then there are none).
    bool reloadSearchList(store::TFCoreDataAccess& connection);
    void reloadPayeeList();

    // True when the row matches: its currentTarg then names the line, and masterRecNum the transaction.
    bool fullMatch(DLTTransaction& row);
    // After its register transaction changed: whether a candidate still has the row's transaction,
    // amount and check number.
    bool stillMatches(const DLTTransaction& row) const;
    uint32_t targForFITID(const QString& fitid) const;
    void addMatchedObject(const DLTTransaction& row);
    static bool checkNumsMatch(const QString& first, const QString& second);
    bool partialMatch(const DLTTransaction&) const { return false; }

    // The record number of the company account set up for this download, or -1.
    int32_t getMatchingTFAccountNumber(store::TFCoreDataAccess& connection) const;

private:
    bool accepts(const DLTTransaction& row, const DLTTransaction& candidate,
                 const QString& trimmedName) const;
    void indexCandidates();

    // Shared by copies of the matcher: nothing changes a list once it is loaded.
    std::shared_ptr<const std::vector<DLTTransaction>> m_searchList =
        std::make_shared<const std::vector<DLTTransaction>>();
    std::vector<MatchablePayee> m_payeeList;
    QDateTime m_searchCutOffDate;
    QString m_bankID;
    QString m_bankAccountNum;
    QString m_accountType;
    QSet<uint32_t> m_alreadyMatchedTrans;
    QSet<QString> m_alreadyMatchedTXIDs;
    bool m_ignoreCheckNumber = false;
    // Candidates by amount, as their posting times (ms since the epoch) and places in the search list,
    // in that order: a match needs equal amounts and dates less than 30 days apart. Candidates without a
    // date are left out, as they never match.
    struct Dated {
        qint64 msecs;
        size_t place;
    };
    QHash<QString, std::vector<Dated>> m_byAmount;
};

} // namespace banking
