#pragma once

// Company accounts paired with online accounts, without an open window: whether a statement's account is
// paired already, the pairing written into an account record, the accounts still free for a type, the
// type wanted for the next new account and its editor, and the keychain service of an institution's
// sign-on passwords. Passwords go to the keychain only: never to a file or a log line.

#include "core/base/AlertService.h"
#include "records/AccountRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class SecretStore;

class TFCompanyFileDoc;

namespace store {
class TFCoreDataAccess;
class TFCoreDataAccessHelper;
} // namespace store

namespace banking {

class AccountPairing {
public:
    // Whether an account set up for downloads (method not 0) has the number, the institution (compared as
    // a number: "007" is "7") and a fitting online type (any credit type for a credit input).
    static bool isAccountAssociated(const QString& number, const QString& bid, const QString& type);
    // The first account of that name, in the accounts list's order, takes the pairing, written through
    // the accounts list in one store transaction; false when no account has the name or the write failed.
    static bool associateAccountByName(const QString& name, const QString& number, const QString& type,
                                       const QString& bid, int32_t method, int32_t settingsRecNum);
    // Names, in the accounts list's order, of the accounts of that type not set up for downloads (hidden
    // ones included).
    static QStringList tfUnassociatedAccountsArray(int16_t accountType);
    // The company account type a statement's account type asks for: 6 for cards, 7 for credit lines,
    // else 0 (bank).
    static int16_t expectedAccountType(const QString& statementType);
    // The company's accounts that are not deleted, in the accounts list's order.
    static std::vector<Accnt> accountsInListOrder(store::TFCoreDataAccess& connection);
    // isAccountAssociated over the accounts given.
    static bool holdsAssociation(const std::vector<Accnt>& accounts, const QString& number, const QString& bid,
                                 const QString& type);
    // associateAccountByName with the accounts given, written on the edit connection of the company.
    static bool writeAssociation(std::vector<Accnt> accounts, TFCompanyFileDoc& doc,
                                 std::shared_ptr<store::TFCoreDataAccessHelper> connection, const QString& name,
                                 const QString& number, const QString& type, const QString& bid, int32_t method,
                                 int32_t settingsRecNum);
};

class BankingSignupServices {
public:
    // "BankingAccountPasswordFor <institution name> BID <bid>".
    static QString passwordKey(const QString& bankName, const QString& bid);
    // Keeps the password under the institution's service name with the sign-on id as account (replaced,
    // or added when missing); the keychain's status.
    static int32_t savePasswordInKeychain(const QString& password, const QString& bid, const QString& user,
                                          SecretStore* keychain = nullptr);
    // The type wanted for the next new company account, for the whole program.
    static void setAccountTypeToCreate(const QString& type);
    static QString accountTypeToCreate();
    // The first account, in the accounts list's order, of the company type that the text names; 0 for none.
    static int16_t acctRecNumForString(const QString& type);
    // The accounts list's editor for a new account pre-filled from the pattern account of the wanted type
    // (account 6 without one). The interface installs the editor.
    static void createNewTFAccount(TFWindowRef parent = nullptr);
    static std::function<void(int16_t patternRecNum, TFWindowRef parent)>& newAccountEditor();
};

} // namespace banking
