/*
 * Links accounts of the open company to bank accounts, and supports creating an account during
 * banking signup. The lookups load the undeleted accounts in list order and filter them in memory;
 * writeAssociation changes one loaded record and writes it back in a transaction. The signup part
 * keeps the wanted account type and the editor callback in function-level statics, so they must be
 * set before createNewTFAccount is called.
 */
#include "banking/AccountPairing.h"

#include "app/document/TFCompanyFileDoc.h"

#include "banking/FidirModel.h"
#include "banking/OFXModel.h"
#include "banking/TFDownloadSession.h"
#include "core/base/Keychain.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/StoreRecordKinds.h"
#include "store/Context.h"

#include <algorithm>

namespace banking {

namespace {

// "CREDIT" and "CreditCard" count as the same type in any letter case. The whole text is compared,
// so "CREDITLINE" is not included.
bool isCredit(const QString& type) {
    return type.compare(QLatin1String("CREDIT"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("CreditCard"), Qt::CaseInsensitive) == 0;
}

QString& wantedType() {
    static QString type;
    return type;
}

} // namespace

std::vector<Accnt> AccountPairing::accountsInListOrder(store::TFCoreDataAccess& connection) {
    std::vector<Accnt> out;
    const auto objects = connection.managedObjectContext()->fetch(
        store::FetchRequest(cAccountsTableID, store::Predicate::format(QStringLiteral("tfdeleted == NO"))));
    out.reserve(objects.size());
    for (const store::ObjectPtr& object : objects) {
        out.emplace_back();
        Entity2Object(*object, out.back());
    }
    // Positions of the list's main order; an account the list does not know yet goes last, by number.
    const EdListType* list = gpAccntList();
    // Sorts by list position, then record number. If record 9 is at position 2 and records 4 and 7
    // have none, the keys are (2,9), (32767,4) and (32767,7), giving 9, 4, 7. Without a list, the
    // order is by record number alone.
    auto position = [list](const Accnt& a) {
        const int16_t p = list ? EdListItemToIndex(list, int16_t(a.recNum), 0) : int16_t(0);
        return std::pair<int, int>(p > 0 ? p : INT16_MAX, int(a.recNum));
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const Accnt& a, const Accnt& b) { return position(a) < position(b); });
    return out;
}

// False also covers the case where no connection could be made, so it does not prove that the
// account is free.
bool AccountPairing::isAccountAssociated(const QString& number, const QString& bid, const QString& type) {
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return false;
    return holdsAssociation(accountsInListOrder(*connection), number, bid, type);
}

bool AccountPairing::holdsAssociation(const std::vector<Accnt>& accounts, const QString& number,
                                      const QString& bid, const QString& type) {
    // The given bid goes through a number and back to text, while the stored fiBID is compared as
    // it is and must already be in that plain decimal form.
    const QString normalised = QString::number(OFXText::intValue(bid));
    for (const Accnt& account : accounts) {
        // A download method of 0 marks an account as not associated, whatever its other bank
        // fields hold.
        if (account.fiDownloadMethod == 0 || account.fiAccountNumber != number || account.fiBID != normalised)
            continue;
        const QString own = account.GetfiAccountType();
        // Either spelling of the credit type matches the other; other types must be equal apart
        // from letter case.
        if (isCredit(type) ? isCredit(own) : own.compare(type, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool AccountPairing::associateAccountByName(const QString& name, const QString& number, const QString& type,
                                            const QString& bid, int32_t method, int32_t settingsRecNum) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    AccntsEdList* list = gpAccntList();
    const auto connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!doc || !list || !connection || name.isEmpty())
        return false;
    // The accounts are read through the same edit connection that later writes the changed record.
    return writeAssociation(accountsInListOrder(*connection), *doc, connection, name, number, type, bid, method,
                            settingsRecNum);
}

// Takes the accounts by value, so the edits below touch its own copies and reach the store only
// through the write.
bool AccountPairing::writeAssociation(std::vector<Accnt> accounts, TFCompanyFileDoc& doc,
                                      std::shared_ptr<store::TFCoreDataAccessHelper> connection,
                                      const QString& name, const QString& number, const QString& type,
                                      const QString& bid, int32_t method, int32_t settingsRecNum) {
    AccntsEdList* list = gpAccntList();
    const auto found =
        std::find_if(accounts.begin(), accounts.end(), [&](const Accnt& a) { return a.name == name; });
    if (!list || found == accounts.end())
        return false;
    Accnt& account = *found;
    account.fiBID = bid;
    account.fiAccountType = type;
    account.fiAccountNumber = number;
    account.fiDownloadMethod = method;
    account.fiSettingsRecNum = settingsRecNum;
    // The connection is moved into the edit object, so it must not be used directly after this.
    EdListCompanyConnection edit(doc, std::move(connection));
    edit.beginTransaction();
    const bool written = EdListSimpleWrite(&edit, list, int16_t(account.recNum), account) > 0;
    // endTransaction runs even after a failed write and is told the outcome; success needs both
    // the write and the ending to succeed.
    return edit.endTransaction(written) && written;
}

QStringList AccountPairing::tfUnassociatedAccountsArray(int16_t accountType) {
    QStringList out;
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return out;
    // Unnamed accounts are left out, as associateAccountByName finds its account by name and
    // refuses an empty one. A missing connection gives an empty list.
    for (const Accnt& account : accountsInListOrder(*connection))
        if (account.fiDownloadMethod == 0 && account.type == accountType && !account.name.isEmpty())
            out << account.name;
    return out;
}

// Unrecognised types fall through to a bank account: "CREDITLINE" gives kAccntOtherCurrentLiab,
// but "SAVINGS" gives kAccntBank.
int16_t AccountPairing::expectedAccountType(const QString& statementType) {
    if (statementType.compare(QLatin1String("CREDIT"), Qt::CaseInsensitive) == 0 ||
        statementType.compare(QLatin1String("Creditcard"), Qt::CaseInsensitive) == 0)
        return kAccntCreditCard;
    if (statementType.compare(QLatin1String("CREDITLINE"), Qt::CaseInsensitive) == 0)
        return kAccntOtherCurrentLiab;
    return kAccntBank;
}

QString BankingSignupServices::passwordKey(const QString& bankName, const QString& bid) {
    // This text is the service name passwords are stored under, so changing its wording would
    // leave saved ones unfound. Both values are filled in by one arg call, so a percent sign in a
    // bank name is harmless.
    return QStringLiteral("BankingAccountPasswordFor %1 BID %2").arg(bankName, bid);
}

int32_t BankingSignupServices::savePasswordInKeychain(const QString& password, const QString& bid,
                                                      const QString& user, SecretStore* keychain) {
    // The bank name is looked up from the bid, so the key depends on the directory's current name
    // for that bank.
    const QString service = passwordKey(FidirModel::sharedInstance().nameForBankNum(bid), bid);
    return KeychainController::changeExistingPassword(keychain, service, user, password);
}

// The type stays set until the next call; creating an account does not clear it.
void BankingSignupServices::setAccountTypeToCreate(const QString& type) {
    wantedType() = type;
}

QString BankingSignupServices::accountTypeToCreate() {
    return wantedType();
}

// Returns the record number of the first account of the matching kind in list order, or 0 when
// there is none or no connection. Besides the statement types it accepts wordings such as "Line of
// Credit".
int16_t BankingSignupServices::acctRecNumForString(const QString& type) {
    auto is = [&](const char* text) { return type.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    int16_t kind = kAccntBank;
    if (is("CREDIT") || is("Creditcard") || is("Credit card"))
        kind = kAccntCreditCard;
    else if (is("CREDITLINE") || is("Line of Credit"))
        kind = kAccntOtherCurrentLiab;
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return 0;
    for (const Accnt& account : AccountPairing::accountsInListOrder(*connection))
        if (account.type == kind)
            return int16_t(account.recNum);
    return 0;
}

// Returned by reference so that the editor can be installed by assignment; until then
// createNewTFAccount opens nothing.
std::function<void(int16_t, TFWindowRef)>& BankingSignupServices::newAccountEditor() {
    static std::function<void(int16_t, TFWindowRef)> editor;
    return editor;
}

void BankingSignupServices::createNewTFAccount(TFWindowRef parent) {
    const QString type = accountTypeToCreate();
    // Without a wanted type the lookup is skipped and 6 is passed on. With one, the pattern can be
    // 0, which the editor must be able to take.
    const int16_t pattern = type.isEmpty() ? int16_t(6) : acctRecNumForString(type);
    if (newAccountEditor())
        newAccountEditor()(pattern, parent);
}

} // namespace banking
