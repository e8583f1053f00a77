#pragma once

// The company-file side of one online-banking exchange: it stores downloaded bank and card statements as
// a statement record per account and a downloaded-transaction record per line, never storing a FITID that
// the file already knows (among downloaded transactions, deleted and accepted ones too, and the register's
// two downloaded identities), keeps the institution record, the accounts' online settings and the shared
// client id, and passes password operations to the keychain. All of it through the session's own
// connection; a statement is stored whole in one store transaction or not at all.

#include "banking/OFXModel.h"
#include "records/AccountRecords.h"
#include "records/StoreRecordKinds.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class SecretStore;

// The store connection of online banking: it publishes its saves, and takes in changes saved elsewhere.
class DLTConnection : public store::TFCoreDataAccessHelper {
public:
    explicit DLTConnection(std::unique_ptr<store::Context> context);
    // A connection on the open company file; none when no company is open.
    static std::shared_ptr<DLTConnection> newDLTConnection();
    QVariantMap* clientContext() override { return &m_clientContext; }

private:
    QVariantMap m_clientContext;
};

class TFDownloadSession : public OFXStatementStore {
public:
    // On the open company file's new connection; none when no company is open.
    static std::unique_ptr<TFDownloadSession> downloadSessionWithBID(const QString& bid,
                                                                     const QString& customerID);
    TFDownloadSession(std::shared_ptr<store::TFCoreDataAccessHelper> connection, QString bid,
                      QString customerID);

    store::TFCoreDataAccessHelper& connection() const { return *m_connection; }
    const QString& onlineBankingBID() const { return m_bid; }
    const QString& onlineBankingCustomerID() const { return m_customerID; }
    // When set, only statements of these accounts ("kAccountTypeKey", "kAccountFINumberKey") are stored.
    void setValidImportedAccounts(std::optional<std::vector<QVariantMap>> accounts) {
        m_validImportedAccounts = std::move(accounts);
    }
    // Why the last statement could not be stored.
    const QString& lastFailure() const { return m_failure; }

    // ---- Storage (the OFX document calls these) ----
    void preProcessStatements(const std::vector<OFXStatementBasePtr>&, const QString&, const QString&,
                              const QString&, bool) override {}
    // The number of lines stored; -1 when the store failed, and then nothing of the statement is stored.
    int storeStatement(const OFXStatement& statement, const OFXRoot& root) override;
    int storeInvStatement(const OFXInvStatement&, const OFXRoot&) override { return 0; }
    void updateFinancialInstitutionInDB(const QString& bid, const QString& fiName) override;
    void postProcessStatements(const std::vector<OFXStatementBasePtr>&, const QString&, bool) override {}
    QString tfAccountName(const QString& bid, const QString& type, const QString& accountNumber) override;

    // ---- The company's accounts (by record number, hidden ones included) ----
    // One dictionary per account: "FIAccountNumber", "FIAccountType", "FIBID", "ClientAccountType",
    // "ClientAccountName", "FIDownloadMethod".
    std::vector<QVariantMap> listOfAccounts();
    // The first account of that exact name takes the institution, type, number, method and settings
    // record number, written through the accounts list in one store transaction; false when no account
    // has the name or the write failed. ORG, currency, customer id and routing number are not stored.
    bool associateAccountByName(const QString& name, const QString& number, const QString& type,
                                const QString& bid, const QString& org, int32_t method,
                                int32_t settingsRecNum, const QString& currency, const QString& customerID,
                                const QString& routingNumber);
    // Whether an account set up for downloads has this number, institution (as a number) and type.
    bool isAccountAssociatedByAccountNumber(const QString& number, const QString& type, const QString& bid);
    // The dictionaries whose "accountType" is of banking, credit cards or investments.
    static std::vector<QVariantMap> filterAccountsArrayForBanking(const std::vector<QVariantMap>& accounts);
    static std::vector<QVariantMap>
    filterAccountsArrayForCreditCard(const std::vector<QVariantMap>& accounts);
    static std::vector<QVariantMap>
    filterAccountsArrayForInvestments(const std::vector<QVariantMap>& accounts);

    // ---- Settings ----
    // Stores the settings under the record of that account (a new record number when it has none);
    // answers the record number, or none when the store failed.
    std::optional<int32_t> storeAccountSettings(const QString& accountNum, const QString& accountType,
                                                const QString& bid, FIAccountSettings settings);
    QString clientUID();
    bool storeClientUID(const QString& clientUID);

    // ---- Passwords, passed to the keychain unchanged ----
    int32_t addPasswordToUserDefaultKeychainServiceName(const QString& service, const QString& account,
                                                        const QString& password);
    int32_t changePasswordInUserDefaultKeychainServiceName(const QString& service, const QString& account,
                                                           const QString& password);
    int32_t deletePasswordInUserDefaultKeychainServiceName(const QString& service, const QString& account);
    void setKeychain(SecretStore* keychain) { m_keychain = keychain; }

    static QString BIDTagUsedForBrandingRequest() { return QStringLiteral("NRVN.PRESENCEID"); }
    static QString getNewUUID();

private:
    bool wanted(const OFXStatement& statement) const;
    bool updateStatementInDB(const OFXStatement& statement, const OFXRoot& root);
    int fail(const QString& reason);
    std::vector<Accnt> accounts();

    std::shared_ptr<store::TFCoreDataAccessHelper> m_connection;
    QString m_bid;
    QString m_customerID;
    std::optional<std::vector<QVariantMap>> m_validImportedAccounts;
    QString m_failure;
    SecretStore* m_keychain = nullptr;
};
