#pragma once

// The objects one OFX document becomes: the document (sign-on status, institution, statements, accounts,
// securities, profile, branding, challenges), bank and card statements with their lines, the accounts of
// an account-information reply and the named balances of investment statements. Every value arrives as
// text; dates and amounts are kept as read and converted by the date pass. The reader runs three passes
// over a document (placeholders, dates and amounts, validation); a failed check throws InvalidOFX.

#include "banking/XKMObject.h"
#include "core/values/Decimal64.h"

#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class FIProfile;
class BrandData;
class OFXRoot;
class OFXSecurity;
class OFXInvStatement;

// OFX content that fails a check; the reason is the text callers and the log see.
class InvalidOFX : public std::runtime_error {
public:
    explicit InvalidOFX(const QString& reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

namespace OFXText {
// The text's leading integer, as the old string-to-int read it: blanks, a sign, digits; 0 when none, the
// largest or smallest int past them.
int intValue(const QString& text);
// A status code is present and not 0.
inline bool isError(const QString& code) {
    return !code.isNull() && intValue(code) != 0;
}
// The length with each placeholder word counted as the character it stands for.
qsizetype length(const QString& text);
} // namespace OFXText

// One statement line.
class OFXTransaction : public KeyedObject<OFXTransaction> {
public:
    static QString name() { return QStringLiteral("OFXTransaction"); }
    static QString label() { return QStringLiteral("OFXTransaction"); }
    static const std::vector<KeyField<OFXTransaction>>& keyTable();

    QString statusCode, severity, statusMessage;
    QString type;
    QString datePostedString;
    QDate datePosted;
    QString dateUserString;
    QDate dateUser;
    QString amountString;
    // Set by the date pass when amountString is a number.
    std::optional<TFDecimal64> amount;
    QString fitid, checkNum, reference, name_, memo, bankID, balance;
    // The download session that stored the line (kept by storage).
    std::shared_ptr<void> downloadSession;

    int statusResult() const { return OFXText::intValue(statusCode); }
    void removeFakeXMLEntities();
    void fixDates();
    void postImportValidate() const;
    // The amount when its whole part is below 0 (payment) or above 0 (deposit).
    std::optional<TFDecimal64> payment() const;
    std::optional<TFDecimal64> deposit() const;

    // "[+-]?digits" with an optional "." or "," and digits; none for anything else.
    static std::optional<TFDecimal64> amountFromText(const QString& text);
};
using OFXTransactionPtr = std::shared_ptr<OFXTransaction>;

// The fields bank, card and investment statements share.
class OFXStatementBase : public XKMObject {
public:
    QString statusCode, severity, statusMessage;
    QString bankID, acctID, acctTypeField;
    QString ledgerBalance, ledgerDateString;
    QDate ledgerDate;
    QString statementEndDateString;
    std::vector<OFXTransactionPtr> transactions;
    QString currency, transactionUniqueID;

    // The account type as read, or the class's default when none was read.
    virtual QString acctType() const = 0;
    virtual QString defaultAcctType() const = 0;
    // A statement answers its own code when not 0, else the first non-zero code of its lines.
    int statusResult() const;
    virtual void fixDates() = 0;
    virtual void postImportValidate() = 0;
    void removeFakeXMLEntities();
};
using OFXStatementBasePtr = std::shared_ptr<OFXStatementBase>;

// The keys of the statement base in their order, then its lines, into a statement kind's table; the
// investment statement has no statement end date.
template <class T>
void addStatementKeys(std::vector<KeyField<T>>& keys, bool withStatementEnd = true) {
    using B = OFXStatementBase;
    for (auto [key, member] : std::initializer_list<std::pair<const char*, QString B::*>>{
             {"statusCode", &B::statusCode},
             {"severity", &B::severity},
             {"statusMessage", &B::statusMessage},
             {"bankID", &B::bankID},
             {"acctID", &B::acctID},
             {"acctType", &B::acctTypeField},
             {"ledgerBalance", &B::ledgerBalance},
             {"ledgerDateString", &B::ledgerDateString},
             {"statementEndDateString", &B::statementEndDateString},
             {"currency", &B::currency},
             {"transactionUniqueID", &B::transactionUniqueID}})
        if (withStatementEnd || member != &B::statementEndDateString)
            keys.push_back(TextKey<T>(key, static_cast<QString T::*>(member)));
    keys.push_back(ListKey<T, OFXTransaction>(
        "transactions", static_cast<std::vector<OFXTransactionPtr> T::*>(&B::transactions)));
}

// One bank or credit-card statement.
class OFXStatement : public KeyedObject<OFXStatement, OFXStatementBase> {
public:
    static QString name() { return QStringLiteral("OFXStatement"); }
    static QString label() { return QStringLiteral("OFXStatement"); }
    static const std::vector<KeyField<OFXStatement>>& keyTable();

    QString acctType() const override { return acctTypeField.isNull() ? defaultAcctType() : acctTypeField; }
    QString defaultAcctType() const override { return QStringLiteral("CREDITCARD"); }
    void fixDates() override;
    void postImportValidate() override;
};
using OFXStatementPtr = std::shared_ptr<OFXStatement>;

// One account of an account-information reply.
class OFXAccounts : public KeyedObject<OFXAccounts> {
public:
    static QString name() { return QStringLiteral("OFXAccounts"); }
    static QString label() { return QStringLiteral("OFXAccounts"); }
    static const std::vector<KeyField<OFXAccounts>>& keyTable();

    QString bankID, bankAccountID, ccAccountID, bpAccountID, invAccountID, acctType, status, supportXDL,
        xferSrc, xferDest, description_;

    bool isBankAccount() const { return !bankAccountID.isEmpty(); }
    bool isCreditCardAccount() const { return !ccAccountID.isEmpty(); }
    bool isBillPayAccount() const { return !bpAccountID.isEmpty(); }
    bool isInvestmentAccount() const { return isInvestmentAccount(acctType); }
    static bool isInvestmentAccount(const QString& type);
    QString getAcctType() const;
    bool isInSameGroup(const QString& type) const;
    QString accountNumber() const;
};
using OFXAccountsPtr = std::shared_ptr<OFXAccounts>;

// One named balance of an investment statement.
class OFXBalance : public KeyedObject<OFXBalance> {
public:
    static QString name() { return QStringLiteral("OFXBalance"); }
    static QString label() { return QStringLiteral("OFXBalance"); }
    static const std::vector<KeyField<OFXBalance>>& keyTable();

    QString balanceName, balanceDescription, balanceType, value, dateAsOfString, currencyRate, currencySymbol;
    QDate dateAsOf;
    void fixDates();
    void setRestoredName(const QString& text);
    void setRestoredDescription(const QString& text);
};
using OFXBalancePtr = std::shared_ptr<OFXBalance>;

// A multi-factor challenge of the sign-on reply.
class MFAChallenge : public KeyedObject<MFAChallenge> {
public:
    static QString name() { return QStringLiteral("MFAChallenge"); }
    static QString label() { return QStringLiteral("MFAChallenge"); }
    static const std::vector<KeyField<MFAChallenge>>& keyTable();
    QString challengeID, prompt, answer;
};

// What stores a document's statements: the download session.
class OFXStatementStore {
public:
    virtual ~OFXStatementStore() = default;
    virtual void preProcessStatements(const std::vector<OFXStatementBasePtr>& statements, const QString& bid,
                                      const QString& org, const QString& customerID,
                                      bool isDirectConnect) = 0;
    // Each answers the number of lines stored, or -1 when the store failed and nothing of the statement
    // was stored.
    virtual int storeStatement(const OFXStatement& statement, const OFXRoot& root) = 0;
    virtual int storeInvStatement(const OFXInvStatement& statement, const OFXRoot& root) = 0;
    virtual void updateFinancialInstitutionInDB(const QString& bid, const QString& fiName) = 0;
    virtual void postProcessStatements(const std::vector<OFXStatementBasePtr>& statements, const QString& bid,
                                       bool isDirectConnect) = 0;
    // The company account downloads of this institution, type and number go to; empty when none.
    virtual QString tfAccountName(const QString& bid, const QString& type, const QString& accountNumber) = 0;
};

// The document.
class OFXRoot : public KeyedObject<OFXRoot> {
public:
    static QString name() { return QStringLiteral("OFXRoot"); }
    static QString label() { return QStringLiteral("OFXRoot"); }
    static const std::vector<KeyField<OFXRoot>>& keyTable();

    QString statusCode, severity, statusMessage;
    QString org, fid, bid, userID, accessKey;
    // The status of a password-change reply.
    QString pinChangeStatusCode, pinChangeSeverity, pinChangeMessage;
    std::vector<OFXStatementPtr> statements;
    std::vector<OFXStatementPtr> ccStatements;
    std::vector<std::shared_ptr<OFXInvStatement>> invStatements;
    std::vector<std::shared_ptr<OFXSecurity>> securities;
    std::vector<OFXAccountsPtr> accounts;
    std::vector<std::shared_ptr<BrandData>> brands;
    std::vector<std::shared_ptr<MFAChallenge>> challenges;
    std::shared_ptr<FIProfile> FIProfileData;
    bool directConnect = false;
    // Set once an investment statement is read.
    bool investmentOFX = false;

    int statementCount() const { return int(statements.size()); }
    int accountCount() const { return int(accounts.size()); }
    int ccStatementCount() const { return int(ccStatements.size()); }
    int brandCount() const { return int(brands.size()); }
    int challengeCount() const { return int(challenges.size()); }
    int numberOfStatements() const { return statementCount(); }
    int totalNumberOfTransactions() const;
    int numberOfTransactionsInStatementIndex(int index) const;
    static int numberOfTransactionsInStatement(const OFXStatementBase& statement) {
        return int(statement.transactions.size());
    }
    int statusResult() const;
    QString statementEndDateString() const;

    // A calendar day (UTC) from the first 8 characters of an OFX date-time; a null date for a shorter
    // text; throws InvalidOFX "Bad date" for 8 characters that are no valid day.
    static QDate ofxDateTypeToCalendarDate(const QString& text);
    // The header tests of the conversion, on a given text.
    static bool isXMLOFX(const QString& text);
    static long long OFXVersion(const QString& text);

    // The passes, in the reader's order.
    void combineCCandBankingArrays();
    void removeFakeXMLEntities();
    void fixDates();
    void postImportValidate();

    // Every statement, then every investment statement.
    std::vector<OFXStatementBasePtr> allStatements() const;
    // The number of lines stored; -1 when a statement could not be stored (the session says why).
    int storeStatementUsingOnlineSessionObject(OFXStatementStore& session) const;

private:
    void bubbleUpErrors(const OFXStatementBase& statement);
};
using OFXRootPtr = std::shared_ptr<OFXRoot>;

// Registers the document's classes with the mapping library (once).
void OFXRegisterModelClasses();
