#pragma once

// One downloaded transaction as a row of the downloaded-transactions window, read from its stored
// download with its renaming rule, its company account and its match; or one register line as a match
// candidate, so that the matcher compares like with like. A row matched to a register transaction
// writes that into the transaction: the downloaded identity on the header, the cleared state of its
// line.

#include "store/Object.h"
#include "store/StoreValues.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace store {
class Context;
class TFCoreDataAccess;
} // namespace store

namespace banking {

// The register transaction id that marks a match the user added to the books.
inline const QString kMatchedAndRemoved = QStringLiteral("MATCHEDANDREMOVED");

enum DLTMatchStatus : int32_t {
    kDLTMatched = 10,
    kDLTPartial = 20,
    kDLTPayeeMatch = 25,
    kDLTNotMatched = 30,
    kDLTBeingAdded = 40,
};

class DLTTransaction {
public:
    DLTTransaction() = default;
    // A row from a stored download (entity "olbTransactions") read on the connection; a rule, account or
    // register transaction that is gone gives a row without it and a log line.
    static DLTTransaction fromOLBMO(const store::ObjectPtr& download, store::TFCoreDataAccess& connection);

    QString type;
    QString datePostedString;
    QDateTime datePosted;
    store::Decimal amount = store::Decimal::fromInt(0); // negative: money out of the account
    store::Decimal balance = store::Decimal::fromInt(0);
    QString fitid;
    QString fiAccountNum;
    QString fiAccountType;
    QString name;
    QString memo;
    QString bankID;
    int32_t matchStatus = kDLTNotMatched;
    uint32_t badMatchRecordNum = 0;
    store::ObjectId payeeAliasID;
    store::ObjectId accountID;
    QString payeeAliasName; // null: no rule
    QString accountName;
    QString manualPayeeName;
    uint32_t masterRecNum = 0;
    uint32_t nextTarg = 0;
    uint32_t currentTarg = 0;
    uint32_t forcedMatchRecNum = 0;

    const QString& getCheckNumber() const { return m_checkNumber; }
    // Letters off both ends, then the leading zeros: CHK00123 is 123, 000 is "", 12A34 stays.
    void setCheckNumber(const std::optional<QString>& number);

    bool isMatched() const;
    // "matching", "partial", "PayeeMatch", "NoMatch" or "RegisterTransactionActive".
    QString matchImageName() const;
    // Minus the amount when it is below zero; none otherwise.
    std::optional<store::Decimal> getPayment() const;
    // The amount when it is above zero; none otherwise.
    std::optional<store::Decimal> getDeposit() const;
    // Posted less than 30 days apart, either way round.
    bool postedWithinThirtyDaysOf(const DLTTransaction& other) const;
    QString description() const;

    // The row's stored download: the first with its institution, account number, type and FITID.
    store::ObjectPtr olbTransForDLTTrans(store::Context& context) const;
    // Writes (set) or clears the match in the register transaction `masterRecNum`; clearing with forceOff
    // also keeps the transaction from being offered again. False when the register was left as it was:
    // the transaction or its line cannot be read, clearing found no identity of the row, or setting found
    // both identities in use by other downloads (overwriting one would let its FITID be stored again).
    bool setMasterRecordMatchFlags(bool set, bool forceOff, store::TFCoreDataAccess& connection) const;

private:
    QString m_checkNumber;
};

} // namespace banking
