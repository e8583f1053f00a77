/*
 * Stores downloaded bank statements in the open company file through one store connection that the
 * session keeps for its whole life. storeStatement is the main path: it filters the statement by
 * account, opens a store transaction, replaces the account's statement record, looks up each
 * line's identity and inserts the unknown lines, then commits or gives the whole statement up. The
 * text, date and amount helpers at the top turn absent or unreadable input into values the records
 * can hold. The other methods use the same connection to read and pair accounts and to keep
 * institution records, online settings and the client id, while password calls go to the keychain
 * handed in by setKeychain.
 */
#include "banking/TFDownloadSession.h"

#include "app/document/TFCompanyFileDoc.h"
#include "banking/AccountPairing.h"
#include "banking/FIAccountSettingsStore.h"
#include "banking/OFXInvestment.h"
#include "core/base/Keychain.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "records/AccountRecords.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "store/Store.h"
#include "users/MultiUser.h"

#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <array>

#include <sqlite3.h>

namespace {

using store::Predicate;

// A null QString becomes an empty one, so that predicates built from it compare with an empty text
// and not with a null value.
QVariant text(const QString& value) {
    return QVariant(value.isNull() ? QStringLiteral("") : value);
}

// The three values that name an account's statement record.
Predicate statementOf(const QString& bid, const QString& number, const QString& type) {
    return Predicate::format(QStringLiteral("fiBID == %@ AND fiAccountNumber == %@ AND accountType == %@"),
                             {text(bid), text(number), text(type)});
}

// Text that cannot be read as an amount gives a default BalType instead of an error, so one bad
// balance does not stop the statement. The status is needed for the call only and is not looked
// at.
BalType money(const QString& amount) {
    const std::optional<TFDecimal64> value = OFXTransaction::amountFromText(amount);
    if (!value)
        return BalType();
    TFDecimal64::Status status;
    return Double2Bal(value->GetDoubleValue(status), kBalDollar, false);
}

// Midnight UTC, so that the stored day does not depend on the time zone of the computer. An
// invalid date stays an invalid QDateTime, which updateStatementInDB tests for before it compares
// ledger dates.
QDateTime dayStart(const QDate& day) {
    return day.isValid() ? QDateTime(day, QTime(0, 0), QTimeZone::utc()) : QDateTime();
}

} // namespace

// ---- The connection ----

DLTConnection::DLTConnection(std::unique_ptr<store::Context> context)
    : TFCoreDataAccessHelper(std::move(context), true, true) {
    // The save options are put in place by the constructor, before anyone can save on this
    // connection; clientContext() hands out a pointer to this same map.
    m_clientContext.insert(QStringLiteral("tfMultiUser"), QVariantMap{{kShouldMergeChangesKey, true}});
    managedObjectContext()->setRetainsRegisteredObjects(true);
}

// Without a context no connection object is made, so a null result here is what makes
// downloadSessionWithBID answer null too.
std::shared_ptr<DLTConnection> DLTConnection::newDLTConnection() {
    std::unique_ptr<store::Context> context = newCoreDataManagedObjectContext();
    return context ? std::make_shared<DLTConnection>(std::move(context)) : nullptr;
}

// ---- The session ----

std::unique_ptr<TFDownloadSession> TFDownloadSession::downloadSessionWithBID(const QString& bid,
                                                                             const QString& customerID) {
    std::shared_ptr<DLTConnection> connection = DLTConnection::newDLTConnection();
    return connection ? std::make_unique<TFDownloadSession>(std::move(connection), bid, customerID) : nullptr;
}

// Takes a ready connection and shares its ownership. It is used without a null test by the other
// methods, so the caller must pass a real one, as downloadSessionWithBID does.
TFDownloadSession::TFDownloadSession(std::shared_ptr<store::TFCoreDataAccessHelper> connection, QString bid,
                                     QString customerID)
    : m_connection(std::move(connection)), m_bid(std::move(bid)), m_customerID(std::move(customerID)) {}

// Keeps the reason for lastFailure() and returns the -1 of storeStatement, so that a failing path
// can do both in one return.
int TFDownloadSession::fail(const QString& reason) {
    m_failure = reason;
    return -1;
}

// No list set means that every statement is wanted, while a list that is set but empty refuses
// them all. The type is compared without regard to case, the account number exactly.
bool TFDownloadSession::wanted(const OFXStatement& statement) const {
    if (!m_validImportedAccounts)
        return true;
    for (const QVariantMap& account : *m_validImportedAccounts)
        if (account.value(QStringLiteral("kAccountTypeKey"))
                    .toString()
                    .compare(statement.acctType(), Qt::CaseInsensitive) == 0 &&
            account.value(QStringLiteral("kAccountFINumberKey")).toString() == statement.acctID)
            return true;
    return false;
}

namespace {

// The store's three places for a downloaded identity, each one prepared statement for the whole statement's
// lines: the downloaded transactions, and the register's first and second identities. They read the saved
// file, as a fetch without the pending changes does (the statement's own inserts are the caller's to test).
class FITIDLookups {
public:
    // Prepares the three queries from the model's own table and column names. If an entity, a
    // column or a prepared statement is lacking, the constructor returns early and m_ready stays
    // false; known() then answers none, because a partial set of queries could call a known line
    // new.
    explicit FITIDLookups(store::Context& context) {
        const store::Model& model = context.model();
        // The order of the keys is a contract with known(): FITID, type, number, institution,
        // bound as parameters 1 to 4. The last row asks for the second identity that a register
        // transaction can carry.
        const std::pair<const QString*, std::array<const char*, 4>> places[] = {
            {&cOlbTransactionsTableID, {"fiTID", "fiAccountType", "fiAccountNumber", "fiBID"}},
            {&cMastersTableID, {"fiTID", "fiAccountType", "fiAccountNumber", "fiBID"}},
            {&cMastersTableID, {"fiTID2", "fiAccountType2", "fiAccountNumber2", "fiBID2"}}};
        for (const auto& [entity, keys] : places) {
            const store::EntityDesc* e = model.entity(*entity);
            // The entity may be in the model and yet not be held by this store, and then there is
            // no table to ask.
            if (!e || !context.store().holdsEntity(e->index))
                return;
            QByteArray sql = "SELECT 1 FROM " + e->table + " WHERE ";
            for (size_t i = 0; i < keys.size(); ++i) {
                const store::PropertyDesc* p = e->property(QString::fromLatin1(keys[i]));
                if (!p || p->column.isEmpty())
                    return;
                // Parameters count from 1: the first key gives "column = ?1", the second " AND
                // column = ?2", and so on up to ?4. Only names from the model enter the SQL text;
                // the downloaded values are bound later.
                sql += (i ? " AND " : "") + p->column + " = ?" + QByteArray::number(int(i) + 1);
            }
            store::Store::Stmt statement = context.store().prepare(sql + " LIMIT 1", nullptr);
            if (!statement)
                return;
            m_statements.push_back(std::move(statement));
        }
        // Set last, after all three statements were prepared.
        m_ready = true;
    }

    // Whether a place holds the identity; none when the store could not be asked.
    std::optional<bool> known(const std::array<QString, 4>& identity) {
        if (!m_ready)
            return std::nullopt;
        // The places are asked in turn and the first hit ends the search, so a line already among
        // the downloaded transactions costs one query and a new line costs three.
        for (const store::Store::Stmt& statement : m_statements) {
            sqlite3_stmt* s = statement.get();
            for (int i = 0; i < 4; ++i) {
                // Absent texts compare as empty ones, as the fetch's values did.
                const QString& t = identity[size_t(i)];
                // The length is in bytes, two for each UTF-16 unit: a FITID of 5 units binds 10
                // bytes. SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not
                // depend on the caller's string staying alive.
                sqlite3_bind_text16(s, i + 1, t.isNull() ? static_cast<const void*>(u"") : t.constData(),
                                    int(t.size() * 2), SQLITE_TRANSIENT);
            }
            const int rc = sqlite3_step(s);
            // Reset before the result is judged, so that on every path the statement is ready for
            // the next line and leaves no read open. The result code was saved first and is not
            // changed by this.
            sqlite3_reset(s);
            if (rc == SQLITE_ROW)
                return true;
            if (rc != SQLITE_DONE)
                return std::nullopt;
        }
        return false;
    }

private:
    std::vector<store::Store::Stmt> m_statements;
    bool m_ready = false;
};

} // namespace

// Answers the number of lines inserted, 0 for a statement that is not wanted and -1 on failure.
// Once BeginTransaction has run, each way out must pass through EndTransaction, with false to give
// the changes up and true to commit them.
int TFDownloadSession::storeStatement(const OFXStatement& statement, const OFXRoot& root) {
    m_failure.clear();
    if (!wanted(statement))
        return 0;
    store::TFCoreDataAccessHelper& connection = *m_connection;
    store::Context& context = *connection.managedObjectContext();
    BeginTransaction(connection);
    // The statement record comes first but is not committed on its own: it shares the fate of the
    // lines below.
    if (!updateStatementInDB(statement, root)) {
        EndTransaction(connection, false);
        return fail(
            QStringLiteral("The statement record of account %1 could not be written.").arg(statement.acctID));
    }
    const QString type = statement.acctType();
    int stored = 0;
    // The lines inserted so far in this store transaction: the only changes the store has not seen yet.
    QSet<QString> inserted;
    // Held in an optional so that its prepared statements can be let go before EndTransaction, and
    // not just when the function returns.
    std::optional<FITIDLookups> lookups(std::in_place, context);
    for (const OFXTransactionPtr& line : statement.transactions) {
        // The look-ups read the saved file and would miss a line inserted a moment ago. With the
        // FITIDs A, B, A the third line is skipped here and the answer is 2.
        if (inserted.contains(line->fitid))
            continue;
        // A store that cannot say whether the line is known stores nothing of the statement.
        const std::optional<bool> known = lookups->known({line->fitid, type, statement.acctID, root.bid});
        if (!known) {
            // The look-ups are released on this path too, before the transaction is ended.
            lookups.reset();
            EndTransaction(connection, false);
            return fail(QStringLiteral("The downloaded transactions could not be read."));
        }
        if (*known)
            continue;
        OLBTransaction record;
        record.fiBID = root.bid.isNull() ? QStringLiteral("0") : root.bid;
        record.fiTID = line->fitid;
        record.fiAccountType = type;
        record.fiAccountNumber = statement.acctID;
        record.type = line->type;
        record.datePosted = dayStart(line->datePosted);
        record.checkNum = line->checkNum.isNull() ? EmptyText() : line->checkNum;
        record.payee = line->name_.isNull() ? EmptyText() : line->name_;
        record.memo = line->memo.isNull() ? EmptyText() : line->memo;
        TFDecimal64::Status status;
        // The line's amount is already a decimal and may be absent; its balance is still text and
        // therefore goes through money(). Either one becomes a default BalType when there is no
        // value.
        record.amount =
            line->amount ? Double2Bal(line->amount->GetDoubleValue(status), kBalDollar, false) : BalType();
        record.balance = money(line->balance);
        const store::ObjectPtr object = context.insert(cOlbTransactionsTableID);
        Object2Entity(record, *object);
        // Must follow each insert, since this set is what stops a repeated FITID later in the same
        // statement.
        inserted.insert(line->fitid);
        ++stored;
    }
    // No statement of the look-ups is held while the save writes.
    lookups.reset();
    // The commit may fail even though every insert went well, so the count is given out only after
    // this error has been tested.
    const store::Error error = EndTransaction(connection, true);
    if (error.isSet())
        return fail(QStringLiteral("The statement of account %1 could not be saved.").arg(statement.acctID));
    // Lines already known are not counted. A statement downloaded a second time can therefore
    // answer 0 and still have had its statement record replaced.
    return stored;
}

// Leaves one fresh statement record for the account, or the stored ones when they are newer. It
// neither opens nor commits a transaction, so it has to run inside the caller's. False means that
// the stored records could not be read; keeping a newer record counts as success, and the caller
// goes on to store the lines.
bool TFDownloadSession::updateStatementInDB(const OFXStatement& statement, const OFXRoot& root) {
    store::Context& context = *m_connection->managedObjectContext();
    const QString type = statement.acctType();
    const Predicate same = statementOf(root.bid, statement.acctID, type);
    store::Error error;
    const auto existing = context.fetch(store::FetchRequest(cOlbStatementsTableID, same), &error);
    if (error.isSet())
        return false;
    const QDateTime ledgerDate = dayStart(statement.ledgerDate);
    for (const store::ObjectPtr& object : existing) {
        OLBStatement stored;
        // With a stored ledger date of 31 March, a statement of 28 February leaves the record as
        // it is, while another one of 31 March replaces it. If either date is invalid there is
        // nothing to compare and the record is replaced.
        Entity2Object(*object, stored);
        // An older statement never replaces a newer one.
        if (stored.ledgerDate.isValid() && ledgerDate.isValid() && stored.ledgerDate > ledgerDate)
            return true;
    }
    // A second loop, because the first has to see all the records before any is deleted: one newer
    // record among several keeps them all.
    for (const store::ObjectPtr& object : existing)
        context.deleteObject(object);
    OLBStatement record;
    const std::optional<TFDecimal64> ledger = OFXTransaction::amountFromText(statement.ledgerBalance);
    TFDecimal64::Status status;
    // A ledger balance that cannot be read is handed on as none, which keeps it apart from a real
    // balance of zero.
    record.SetLedgerBalance(ledger ? std::optional<double>(ledger->GetDoubleValue(status)) : std::nullopt);
    record.fiBID = root.bid.isNull() ? QStringLiteral("0") : root.bid;
    record.fiAccountNumber = statement.acctID;
    record.accountType = type;
    record.ledgerDate = ledgerDate;
    record.fiFID = root.fid.isNull() ? EmptyText() : root.fid;
    record.fiName = root.org.isNull() ? EmptyText() : root.org;
    Object2Entity(record, *context.insert(cOlbStatementsTableID));
    return true;
}

// Adds the institution when it is not there yet. Any count but 0 ends the call, so a name already
// stored under this id is not overwritten by the downloaded one.
void TFDownloadSession::updateFinancialInstitutionInDB(const QString& bid, const QString& fiName) {
    const Predicate same = Predicate::format(QStringLiteral("fiBID == %@"), {text(bid)});
    if (CountRecords(*m_connection, cFinancialInstitutionsTableID, same) != 0)
        return;
    FinancialInstitution record;
    record.fiBID = bid.isNull() ? QStringLiteral("0") : bid;
    record.fiName = fiName.isNull() ? EmptyText() : fiName;
    DBWriteRecord(*m_connection, cFinancialInstitutionsTableID, record, same);
}

// Reads the accounts afresh on each call, without the deleted ones and by rising record number.
// The order matters to callers that take the first account that fits.
std::vector<Accnt> TFDownloadSession::accounts() {
    store::Context& context = *m_connection->managedObjectContext();
    store::FetchRequest request(cAccountsTableID, Predicate::format(QStringLiteral("tfdeleted == NO")));
    request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
    std::vector<Accnt> out;
    for (const store::ObjectPtr& object : context.fetch(request)) {
        // The record is added empty and then filled in place, which spares a copy of it.
        out.emplace_back();
        Entity2Object(*object, out.back());
    }
    return out;
}

// The type comes from the getter and not from a field, unlike the number, the institution and the
// method beside it.
std::vector<QVariantMap> TFDownloadSession::listOfAccounts() {
    std::vector<QVariantMap> out;
    for (const Accnt& account : accounts())
        out.push_back({{QStringLiteral("FIAccountNumber"), account.fiAccountNumber},
                       {QStringLiteral("FIAccountType"), account.GetfiAccountType()},
                       {QStringLiteral("FIBID"), account.fiBID},
                       {QStringLiteral("ClientAccountType"), int(account.type)},
                       {QStringLiteral("ClientAccountName"), account.name},
                       {QStringLiteral("FIDownloadMethod"), account.fiDownloadMethod}});
    return out;
}

// Finds the first account, by record number, that is set up for downloading and has this
// institution, number and a fitting kind. A download method of 0 rules an account out. The answer
// is a null string when none fits.
QString TFDownloadSession::tfAccountName(const QString& bid, const QString& type,
                                         const QString& accountNumber) {
    for (const QVariantMap& account : listOfAccounts()) {
        if (account.value(QStringLiteral("FIDownloadMethod")).toInt() == 0 ||
            account.value(QStringLiteral("FIBID")).toString() != bid ||
            account.value(QStringLiteral("FIAccountNumber")).toString() != accountNumber)
            continue;
        // The statement's type must agree with the account's own kind: CREDITCARD with 6,
        // CREDITLINE with 7, CHECKING with 0. A CREDITCARD statement whose number belongs to an
        // account of kind 0 is passed over and the search goes on.
        const int kind = account.value(QStringLiteral("ClientAccountType")).toInt();
        // Savings and money-market statements find no account, as the association has always done.
        if ((type.compare(QLatin1String("CREDITCARD"), Qt::CaseInsensitive) == 0 && kind == 6) ||
            (type.compare(QLatin1String("CREDITLINE"), Qt::CaseInsensitive) == 0 && kind == 7) ||
            (type.compare(QLatin1String("CHECKING"), Qt::CaseInsensitive) == 0 && kind == 0))
            return account.value(QStringLiteral("ClientAccountName")).toString();
    }
    return QString();
}

// The unnamed parameters are accepted for the sake of the signature and ignored. The accounts are
// read again for the call, so the name is looked up in their present state.
bool TFDownloadSession::associateAccountByName(const QString& name, const QString& number,
                                               const QString& type, const QString& bid, const QString&,
                                               int32_t method, int32_t settingsRecNum, const QString&,
                                               const QString&, const QString&) {
    // Without an open company and its accounts list nothing is written and the answer is false.
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    AccntsEdList* list = gpAccntList();
    if (!doc || !list)
        return false;
    // On the session's own connection, so that the list follows the commit as it follows any save.
    return banking::AccountPairing::writeAssociation(accounts(), *doc, m_connection, name, number, type, bid, method,
                                            settingsRecNum);
}

// Works on freshly read accounts, so an association committed just before is taken into account.
bool TFDownloadSession::isAccountAssociatedByAccountNumber(const QString& number, const QString& type,
                                                           const QString& bid) {
    return banking::AccountPairing::holdsAssociation(accounts(), number, bid, type);
}

namespace {

// Keeps the order of the input and compares with regard to case. A dictionary without
// "accountType" is dropped; note that listOfAccounts names its key "FIAccountType", so its
// dictionaries do not fit here.
std::vector<QVariantMap> keepTypes(const std::vector<QVariantMap>& accounts, const QStringList& types) {
    std::vector<QVariantMap> out;
    for (const QVariantMap& account : accounts)
        if (types.contains(account.value(QStringLiteral("accountType")).toString()))
            out.push_back(account);
    return out;
}

} // namespace

std::vector<QVariantMap>
TFDownloadSession::filterAccountsArrayForBanking(const std::vector<QVariantMap>& accounts) {
    // A credit line counts as banking here, not as a credit card.
    return keepTypes(accounts, {QStringLiteral("CHECKING"), QStringLiteral("SAVINGS"),
                                QStringLiteral("CREDITLINE"), QStringLiteral("MONEYMRKT")});
}

std::vector<QVariantMap>
TFDownloadSession::filterAccountsArrayForCreditCard(const std::vector<QVariantMap>& accounts) {
    return keepTypes(accounts, {QStringLiteral("CREDITCARD")});
}

std::vector<QVariantMap>
TFDownloadSession::filterAccountsArrayForInvestments(const std::vector<QVariantMap>& accounts) {
    return keepTypes(accounts, {QStringLiteral("401K"), QStringLiteral("IRA"), QStringLiteral("NORMAL"),
                                QStringLiteral("OTHER")});
}

// ---- Settings ----

std::optional<int32_t> TFDownloadSession::storeAccountSettings(const QString& accountNum,
                                                               const QString& accountType, const QString& bid,
                                                               FIAccountSettings settings) {
    // Number, institution and type together name the settings record. When one exists its record
    // number is used again, otherwise the next free one is taken.
    store::Context& context = *m_connection->managedObjectContext();
    store::FetchRequest request(
        cFiAccountSettingsTableID,
        Predicate::format(QStringLiteral("bankAccountNum == %@ AND bankBID == %@ AND accountType == %@"),
                          {text(accountNum), text(bid), text(accountType)}));
    request.limit = 1;
    store::Error error;
    const auto found = context.fetch(request, &error);
    // A failed fetch must not pass for "no record yet", or the account would be given a second
    // settings record.
    if (error.isSet())
        return std::nullopt;
    std::optional<int32_t> recNum;
    if (!found.empty())
        recNum = found.front()->value(QStringLiteral("recNum")).toInt();
    else
        recNum = banking::NextAvailFIAccountRecNum(*m_connection);
    if (!recNum)
        return std::nullopt;
    // The settings were passed by value, so this sets the number on the method's own copy, and
    // whatever number the caller had put there is replaced.
    settings.recNum = *recNum;
    // Exactly one record written counts as success; any other result is answered as none.
    if (DBWriteRecordObject(*m_connection, cFiAccountSettingsTableID, uint32_t(*recNum), settings,
                            QStringLiteral("recNum")) != 1)
        return std::nullopt;
    return recNum;
}

// The client id is shared by the whole file but lies in the settings records: the one with the
// lowest record number that has a non-empty id supplies it. A null string means that none has been
// stored.
QString TFDownloadSession::clientUID() {
    store::Context& context = *m_connection->managedObjectContext();
    store::FetchRequest request(
        cFiAccountSettingsTableID,
        Predicate::format(QStringLiteral("clientUID != nil AND clientUID != %@"), {QStringLiteral("")}));
    request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
    request.limit = 1;
    const auto found = context.fetch(request);
    return found.empty() ? QString() : found.front()->value(QStringLiteral("clientUID")).toString();
}

// Writes the id to the settings record with the lowest number, whichever account that belongs to.
// With the records 3 and 7 it goes to 3, and clientUID(), which searches in the same order, finds
// it there first.
bool TFDownloadSession::storeClientUID(const QString& clientUID) {
    store::Context& context = *m_connection->managedObjectContext();
    store::FetchRequest request(cFiAccountSettingsTableID);
    request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
    store::Error error;
    const auto all = context.fetch(request, &error);
    if (error.isSet())
        return false;
    if (!all.empty()) {
        all.front()->setValue(QStringLiteral("clientUID"), clientUID);
    } else {
        // With no settings record at all, one is made to carry the id; just its record number and
        // the id are set.
        const std::optional<int32_t> recNum = banking::NextAvailFIAccountRecNum(*m_connection);
        if (!recNum)
            return false;
        const store::ObjectPtr object = context.insert(cFiAccountSettingsTableID);
        object->setValue(QStringLiteral("recNum"), *recNum);
        object->setValue(QStringLiteral("clientUID"), clientUID);
    }
    // The value was set on the context only; the result of this commit decides the answer.
    return !CommitPendingChanges(*m_connection).isSet();
}

// ---- Passwords ----

int32_t TFDownloadSession::addPasswordToUserDefaultKeychainServiceName(const QString& service,
                                                                       const QString& account,
                                                                       const QString& password) {
    // The three password calls hand on the controller's result code as it comes. m_keychain is
    // null until setKeychain has been called.
    return KeychainController::addPasswordToKeyChain(m_keychain, service, account, password);
}

int32_t TFDownloadSession::changePasswordInUserDefaultKeychainServiceName(const QString& service,
                                                                          const QString& account,
                                                                          const QString& password) {
    return KeychainController::changeExistingPassword(m_keychain, service, account, password);
}

int32_t TFDownloadSession::deletePasswordInUserDefaultKeychainServiceName(const QString& service,
                                                                          const QString& account) {
    return KeychainController::deleteExistingPassword(m_keychain, service, account);
}

// The result has 36 characters, in upper case, with hyphens and without braces.
QString TFDownloadSession::getNewUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
