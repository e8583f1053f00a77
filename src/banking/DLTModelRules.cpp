// The renaming rules applied to the downloaded-transaction rows, the rules made by themselves and the
// default ones, and the accounts filled in from a name's last use.

#include "banking/DLTModel.h"
#include "banking/DLTModelChange.h"
#include "banking/PayeeAlias.h"
#include "banking/TFDownloadSession.h"
#include "core/base/DebugLog.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "platform/PropertyList.h"
#include "prefs/Prefs.h"
#include "records/ListEntities.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"

#include <QHash>

#include <algorithm>

namespace banking {

namespace {

inline const QString kDefaultRulesAddedKey = QStringLiteral("cDidAddDefaultRenamingRules");

// A row can keep the id of a rule that has since been deleted, so an id is resolved through here
// before its object is used. A null id, an id the context doesn't know and an object marked
// deleted all come out as nullptr, and callers need just one test.
store::ObjectPtr live(store::Context& context, const store::ObjectId& id) {
    if (id.isNull())
        return nullptr;
    store::ObjectPtr o = context.existingObject(id);
    return o && !o->isDeleted() ? o : nullptr;
}

// Every rule, the oldest first.
std::vector<store::ObjectPtr> allRules(store::Context& context, store::Error* error) {
    std::vector<store::ObjectPtr> rules = context.fetch(store::FetchRequest(cPayeeAliasTableID), error);
    // Saved rules go by rising pk and unsaved ones, whose pk is negative, follow by falling pk.
    // Keys 7, -2, 3, -1 come out as 3, 7, -1, -2. The order matters because assignPayeeAliases
    // takes the first rule that matches.
    std::stable_sort(rules.begin(), rules.end(), [](const store::ObjectPtr& a, const store::ObjectPtr& b) {
        const qint64 x = a->objectId().pk, y = b->objectId().pk;
        // Rules not saved yet are the newest.
        return (x < 0) != (y < 0) ? x > 0 : (x < 0 ? x > y : x < y);
    });
    return rules;
}

// The first name whose name is LIKE the text: its * and ? are wildcards, letter case does not count.
store::ObjectPtr nameLike(store::Context& context, const QString& text, store::Error* error) {
    // The text is the pattern and the stored name is what gets tested, so a payee "SHOP*12" finds
    // a name "Shop 12". A null text is passed as an empty string. Callers check the error as well
    // as the result, because nullptr alone also means that no name fits.
    store::FetchRequest request(
        QStringLiteral("names"),
        store::Predicate::format(QStringLiteral("tfdeleted != YES AND name LIKE[c] %@"),
                                 {text.isNull() ? QStringLiteral("") : text}));
    request.limit = 1;
    const auto found = context.fetch(request, error);
    return found.empty() ? nullptr : found.front();
}

// Gives the path name for a list entity, the plain name value for another kind of object, and a
// null string when there is no entry.
QString fullName(const store::ObjectPtr& entry) {
    const auto* e = dynamic_cast<const ListEntities::ListEntityMO*>(entry.get());
    return e ? e->pathName() : (entry ? entry->value(u"name").toString() : QString());
}

// Account numbers appear only if the preference is on and this account has a number of its own;
// otherwise the text is the same as fullName gives.
QString accountDisplayName(const store::ObjectPtr& account) {
    const Prefs* prefs = PrefGetPref();
    const auto* a = dynamic_cast<const ListEntities::AccntMO*>(account.get());
    if (a && prefs && prefs->useANumbers() && !account->value(u"number").toString().isEmpty())
        return a->pathNameWithAccountNumbers(true);
    return fullName(account);
}

// A stored setting's truth: a leading Y or T (any case) or a number other than 0.
bool truthOf(const QString& value) {
    // "yes", " true", "1" and "-0.5" count as true; "no", "0", blank text and words that are not
    // numbers count as false.
    const QString text = value.trimmed();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0).toUpper();
    if (c == u'Y' || c == u'T')
        return true;
    bool number = false;
    const double n = text.toDouble(&number);
    return number && n != 0;
}

// The message has to contain %1, which receives the error text. A failure is logged and returned,
// so callers that go on regardless do so knowingly with the change unsaved.
bool save(store::Context& context, const char* what) {
    store::Error error;
    if (store::tfSave(context, &error))
        return true;
    DebugPrint(QString::fromLatin1(what).arg(error.description()) + u'\n');
    return false;
}

} // namespace

// Changes the row in memory and tells the table, but stores nothing: callers follow it with
// writeBack. The downloaded payee in name stays, so another rule can still be matched to the row
// later.
void DLTModel::loseRuleAndAccount(DLTTransaction& row) {
    row.payeeAliasID = store::ObjectId();
    row.payeeAliasName = QStringLiteral("");
    row.accountName = QStringLiteral("");
    row.accountID = store::ObjectId();
    m_table.announce(&row);
}

// Gives each displayed row the oldest rule that matches its payee. A row that no rule matches
// keeps what it had, so taking a rule away is left to removeAliasFromTransactions and
// updateTransactionsUsingAlias. With skipMatched, rows already matched to a transaction are passed
// over.
void DLTModel::assignPayeeAliases(store::TFCoreDataAccess& connection, bool skipMatched) {
    store::Context& context = *connection.managedObjectContext();
    store::Error error;
    // The rules are read before the Change is opened, so a failed fetch returns with no row
    // touched and no transaction begun.
    const std::vector<store::ObjectPtr> rules = allRules(context, &error);
    if (error.isSet())
        return;
    Change change(*this, connection);
    bool assigned = false;
    for (const DLTRow& row : displayListArray()) {
        if (skipMatched && row->isMatched())
            continue;
        // Rules are tested against the upper-case payee; updateTransactionsUsingAlias does the
        // same, and both must agree or a row could gain a rule in one and lose it in the other.
        const QString payee = row->name.toUpper();
        for (const store::ObjectPtr& rule : rules) {
            const PayeeAlias alias(rule);
            if (!alias.matches(payee))
                continue;
            // Three outcomes follow. A never-rename rule shows the row's manualPayeeName, a rule
            // with a result shows that name's full name, and a rule without a result leaves the
            // row with no rule at all.
            row->payeeAliasID = rule->objectId();
            if (alias.neverRename()) {
                row->payeeAliasName = row->manualPayeeName;
            } else if (const store::ObjectPtr name = alias.result()) {
                row->payeeAliasName = fullName(name);
            } else {
                row->payeeAliasID = store::ObjectId();
                row->payeeAliasName = QStringLiteral("");
            }
            m_table.announce(row.get());
            writeBack(*row, connection);
            assigned = assigned || !row->payeeAliasID.isNull();
            // The search ends at the first match even if that rule had no result, so a newer rule
            // is not tried in its place. If rules with pk 3 and 7 both match, 3 decides.
            break;
        }
    }
    if (assigned)
        typefillAccounts(connection);
    // The commit has to be asked for, since a Change that goes out of scope without end() rolls
    // back. typefillAccounts has run its own Change inside this one: that one restores rows to
    // their state after the rules were assigned, this one to their state before.
    change.end(true);
    rearrange();
}

// Makes a rule for each row without one whose payee fits a stored name. It leaves the rows alone
// and returns the number of rules saved; doHandleContextDidSave uses a count above 0 as its cue to
// call assignPayeeAliases.
int DLTModel::autoMagicallyCreateAliases(store::TFCoreDataAccess& connection) {
    store::Context& context = *connection.managedObjectContext();
    int made = 0;
    for (const DLTRow& row : displayListArray()) {
        if (!row->payeeAliasID.isNull())
            continue;
        store::Error error;
        const store::ObjectPtr name = nameLike(context, row->name, &error);
        if (error.isSet() || !name)
            continue;
        // A payee that already has a rule is skipped, whatever its letter case. As each new rule
        // is saved within the loop, a second row with the same payee finds the first row's rule
        // here and adds none.
        store::FetchRequest existing(
            cPayeeAliasTableID,
            store::Predicate::format(QStringLiteral("inputName LIKE[c] %@"), {row->name}));
        existing.limit = 1;
        const auto found = context.fetch(existing, &error);
        if (error.isSet() || !found.empty())
            continue;
        store::ObjectPtr rule = context.insert(cPayeeAliasTableID);
        rule->setValue(u"matchPattern", int(kMatchContains));
        rule->setValue(u"inputName", row->name);
        rule->setToOne(u"result", name);
        rule->setValue(u"neverRename", false);
        if (save(context, "Renaming rule could not be saved, error = %1"))
            ++made;
    }
    return made;
}

// Adds the default rules once per store, using a connection of its own. Without a connection it
// returns before anything is marked, so a later call can try again.
void DLTModel::checkForDefaultRules() {
    const std::shared_ptr<DLTConnection> connection = DLTConnection::newDLTConnection();
    if (!connection)
        return;
    store::Context& context = *connection->managedObjectContext();
    const auto settings = context.fetch(
        store::FetchRequest(QStringLiteral("companySettings"),
                            store::Predicate::format(QStringLiteral("key == %@"), {kDefaultRulesAddedKey})));
    // If the key is stored more than once, the last setting fetched decides.
    const bool added = !settings.empty() && truthOf(settings.back()->value(u"value").toString());
    if (!added) {
        QString why;
        const QVariantMap payees =
            ReadPropertyListFile(QStringLiteral(":/bundle/defaultPayees.plist"), &why).toMap();
        if (!why.isEmpty())
            DebugPrint(QStringLiteral("The default renaming rules could not be read: %1\n").arg(why));
        // Iterating a QVariantMap yields its values, so the payee texts come from the values of
        // the property list and its keys play no part.
        for (const QVariant& payee : payees) {
            store::ObjectPtr rule = context.insert(cPayeeAliasTableID);
            rule->setValue(u"matchPattern", int(kMatchContains));
            rule->setValue(u"inputName", payee.toString());
            // Default rules have no result. Being never-rename rules, they make assignPayeeAliases
            // show the row's own manualPayeeName, and removeDeadAliases spares them for the same
            // reason.
            rule->setValue(u"neverRename", true);
        }
        // The marker is inserted in the same context as the rules and goes out in the same save
        // below, so the two are stored together.
        store::ObjectPtr setting = context.insert(QStringLiteral("companySettings"));
        setting->setValue(u"key", kDefaultRulesAddedKey);
        setting->setValue(u"value", QStringLiteral("1"));
    }
    save(context, "Save error = %1");
}

// Reuses the contains-rule that already exists for this payee and points it at the new name, so a
// second edit doesn't pile up rules. The result becomes null if the name's id no longer leads to a
// live object. The rule is returned even if the save failed.
store::ObjectPtr DLTModel::createNewAlias(const store::ObjectId& name, const DLTTransaction& row,
                                          store::TFCoreDataAccess& connection) {
    store::Context& context = *connection.managedObjectContext();
    store::ObjectPtr rule = PayeeAlias::existingAlias(context, row.name, kMatchContains);
    if (!rule)
        rule = context.insert(cPayeeAliasTableID);
    rule->setValue(u"inputName", row.name);
    rule->setValue(u"matchPattern", int(kMatchContains));
    rule->setToOne(u"result", live(context, name));
    save(context, "Renaming rule could not be saved, error = %1");
    return rule;
}

// Handles an edit of the account or name cell. True means just one thing, that a new renaming rule
// was made; a successful account edit and a change to an existing rule return false like a refused
// edit.
bool DLTModel::replaceObjectAtIndex(int index, const QString& column, const QString& text,
                                    store::TFCoreDataAccess& connection) {
    const DLTRow row = rowPtr(getTransactionFromSortedIndex(index));
    if (!row)
        return false;
    store::Context& context = *connection.managedObjectContext();
    if (column == QLatin1String("account")) {
        const int16_t found = gpAccntList() ? EdListStringToItem(gpAccntList(), 0, text, 0) : -1;
        // Text that is not in the account list is refused and the row stays as it was. Empty text
        // passes, and clears the account.
        if (found <= 0 && !text.isEmpty())
            return false;
        const store::ObjectPtr account =
            found > 0 ? store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, found, context)
                      : nullptr;
        row->accountID = account ? account->objectId() : store::ObjectId();
        row->accountName = text;
        m_table.announce(row.get());
        writeBack(*row, connection);
        // A chosen account spreads to the other unmatched rows under the same rule. Clearing an
        // account affects this row alone.
        if (account)
            assignAccount(row->accountID, text, row->payeeAliasID, connection);
        save(context, "Error saving new account in Banking, error = %1");
        return false;
    }
    if (column != QLatin1String("name"))
        return false;
    const int16_t found = gpNameList() ? EdListStringToItem(gpNameList(), 0, text, 0) : -1;
    const store::ObjectPtr name =
        found > 0 ? store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), found, context)
                  : nullptr;
    if (!name)
        return false;
    bool madeRule = false;
    // With a live rule the edit changes the rule's result, which then holds for later downloads
    // too. A row whose rule has been deleted is treated like one that had none and gets a new
    // rule.
    if (store::ObjectPtr rule = live(context, row->payeeAliasID)) {
        rule->setToOne(u"result", name);
        save(context, "Renaming rule could not be saved, error = %1");
    } else {
        row->payeeAliasID = createNewAlias(name->objectId(), *row, connection)->objectId();
        madeRule = true;
    }
    row->payeeAliasName = text;
    m_table.announce(row.get());
    // The rule must point at the new name by now, because the account is looked up through the
    // rule's result and not through the text just typed.
    typeFillOneTransaction(*row, connection);
    // typeFillOneTransaction writes the row back only when it finds an account, so the new name
    // and rule are written here for the other cases.
    writeBack(*row, connection);
    save(context, "Error saving new account in Banking, error = %1");
    return madeRule;
}

// Looks for a transaction line that joins the name and the downloaded account, and returns the
// account on its other side. A missing name or account, no such line, or a line that leads back to
// the same account gives nullptr.
store::ObjectPtr DLTModel::lastAccountUsedByName(const store::ObjectPtr& name,
                                                 const store::ObjectPtr& account,
                                                 store::TFCoreDataAccess& connection) {
    if (!name || !account)
        return nullptr;
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::format(QStringLiteral("nameMO == %@ AND accntMO == %@"),
                                 {QVariant::fromValue(name), QVariant::fromValue(account)}));
    request.limit = 1;
    const auto found = connection.managedObjectContext()->fetch(request);
    if (found.empty())
        return nullptr;
    const store::ObjectPtr& line = found.front();
    // For a source line the other side is the sibling's account. Any other line yields its own
    // account, which the query fixed as the downloaded one, so the test below turns it into
    // nullptr.
    const store::ObjectPtr used =
        line->value(u"isSource").toBool() ? line->toOne(u"siblingAccntMO") : line->toOne(u"accntMO");
    // The downloaded account itself is no account to give its own rows.
    return used == account ? nullptr : used;
}

// Copies the account from the register transaction the row is matched to; a masterRecNum of 0
// means there is none. The row is changed in memory and announced, but not written back here.
void DLTModel::takeMatchedAccount(DLTTransaction& row, store::TFCoreDataAccess& connection) {
    const store::ObjectPtr master =
        row.masterRecNum != 0 ? MasterMOForRecNum(connection, row.masterRecNum) : nullptr;
    if (!master)
        return;
    for (const store::ObjectPtr& line : master->toMany(u"targets")) {
        const store::ObjectPtr account = line ? line->toOne(u"accntMO") : nullptr;
        if (!account)
            continue;
        // The line in the downloaded account has to be skipped, or the row would be given its own
        // account. If the company account number is not known yet, the source line is taken to be
        // that line.
        const bool own = m_companyAccount > 0 ? account->value(u"recNum").toInt() == m_companyAccount
                                              : line->value(u"isSource").toBool();
        if (own)
            continue;
        if (row.accountID != account->objectId()) {
            row.accountID = account->objectId();
            row.accountName = accountDisplayName(account);
            m_table.announce(&row);
        }
        // The first line in another account decides, so a transaction split over several accounts
        // gives the row the first of them.
        return;
    }
}

// Fills in the account last found for the row's name. It needs a live rule and a known
// m_companyAccount: if that is 0, account stays null, lastAccountUsedByName returns nullptr and
// the row keeps its account.
void DLTModel::typeFillOneTransaction(DLTTransaction& row, store::TFCoreDataAccess& connection) {
    store::Context& context = *connection.managedObjectContext();
    const store::ObjectPtr account =
        m_companyAccount > 0
            ? store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, m_companyAccount, context)
            : nullptr;
    const store::ObjectPtr rule = live(context, row.payeeAliasID);
    if (!rule)
        return;
    const PayeeAlias alias(rule);
    store::ObjectPtr name = alias.result();
    // A never-rename rule can cover many payees and has no single name to offer, so the name is
    // looked up from this row's manualPayeeName instead.
    if (alias.neverRename()) {
        store::Error error;
        name = nameLike(context, row.manualPayeeName, &error);
        if (error.isSet() || !name)
            return;
    }
    const store::ObjectPtr used = lastAccountUsedByName(name, account, connection);
    if (!used)
        return;
    row.accountID = used->objectId();
    row.accountName = accountDisplayName(used);
    m_table.announce(&row);
    writeBack(row, connection);
}

void DLTModel::typefillAccounts(store::TFCoreDataAccess& connection) {
    // The number is asked from the matcher once and then kept. Without it typeFillOneTransaction
    // finds no account for any row.
    if (m_companyAccount <= 0 && m_matcher)
        m_companyAccount = m_matcher->getMatchingTFAccountNumber(connection);
    Change change(*this, connection);
    for (const DLTRow& row : displayListArray())
        if (row->accountID.isNull() && !row->payeeAliasID.isNull())
            typeFillOneTransaction(*row, connection);
    change.end(true);
    rearrange();
}

// Gives the account to each unmatched displayed row under the rule. Rows under a never-rename rule
// keep their different payees, so one row's account is not passed on to the rest.
void DLTModel::assignAccount(const store::ObjectId& account, const QString& accountName,
                             const store::ObjectId& rule, store::TFCoreDataAccess& connection) {
    if (rule.isNull())
        return;
    store::Context& context = *connection.managedObjectContext();
    const store::ObjectPtr ruleObject = live(context, rule);
    if (ruleObject && PayeeAlias(ruleObject).neverRename())
        return;
    for (const DLTRow& row : displayListArray()) {
        if (row->isMatched() || row->payeeAliasID != rule)
            continue;
        row->accountID = account;
        row->accountName = accountName;
        m_table.announce(row.get());
        writeBack(*row, connection);
    }
    rearrange();
    save(context, "Error saving new account in Banking, error = %1");
}

// Brings the rows of an edited rule into line with it. The shown name is not renewed here:
// DLTSaveHandler calls reloadRules afterwards, and assignPayeeAliases sets it.
void DLTModel::updateTransactionsUsingAlias(const store::ObjectId& rule,
                                            store::TFCoreDataAccess& connection) {
    store::Context& context = *connection.managedObjectContext();
    const store::ObjectPtr ruleObject = live(context, rule);
    if (!ruleObject)
        return;
    const PayeeAlias alias(ruleObject);
    Change change(*this, connection);
    for (const DLTRow& row : displayListArray()) {
        if (row->isMatched() || row->payeeAliasID != rule)
            continue;
        // A row the rule no longer matches gives up rule and account, and so does each row once
        // the rule is set to never rename. With its rule id gone, the row is open to any other
        // rule in the next assignment.
        if (!alias.matches(row->name.toUpper()) || alias.neverRename()) {
            loseRuleAndAccount(*row);
            writeBack(*row, connection);
        } else {
            // The old account belonged to the rule's former result, so its id is dropped before a
            // new one is looked up.
            row->accountID = store::ObjectId();
            typeFillOneTransaction(*row, connection);
        }
    }
    change.end(true);
    rearrange();
}

// Works from the id alone, because the rule itself is already deleted when DLTSaveHandler calls
// this. Matched rows keep their values.
void DLTModel::removeAliasFromTransactions(const store::ObjectId& rule, store::TFCoreDataAccess& connection) {
    Change change(*this, connection);
    for (const DLTRow& row : displayListArray())
        if (!row->isMatched() && row->payeeAliasID == rule) {
            loseRuleAndAccount(*row);
            writeBack(*row, connection);
        }
    change.end(true);
    rearrange();
}

// Compares text, since the name object no longer exists after its deletion. The rule id stays on
// the row; doHandleContextDidSave calls removeDeadAliases next to deal with the rules left without
// a result.
void DLTModel::removeNameFromTransactions(const QString& name, store::TFCoreDataAccess& connection) {
    Change change(*this, connection);
    for (const DLTRow& row : displayListArray())
        if (!row->isMatched() && row->payeeAliasName.compare(name, Qt::CaseInsensitive) == 0) {
            row->payeeAliasName = QStringLiteral("");
            row->accountName = QStringLiteral("");
            row->accountID = store::ObjectId();
            m_table.announce(row.get());
            writeBack(*row, connection);
        }
    change.end(true);
    rearrange();
}

void DLTModel::removeAliasesUsingName(const store::ObjectPtr& name, store::TFCoreDataAccess& connection) {
    if (!name)
        return;
    store::Context& context = *connection.managedObjectContext();
    store::FetchRequest request(cPayeeAliasTableID, store::Predicate::format(QStringLiteral("result == %@"),
                                                                             {QVariant::fromValue(name)}));
    request.limit = 1;
    const auto found = context.fetch(request);
    if (found.empty())
        return;
    context.deleteObject(found.front());
    save(context, "Save error = %1");
}

// A rule is dead if it should rename but has no result, or its result has an empty name.
// Never-rename rules need no result and stay.
void DLTModel::removeDeadAliases(store::TFCoreDataAccess& connection) {
    store::Context& context = *connection.managedObjectContext();
    store::Error error;
    for (const store::ObjectPtr& rule : allRules(context, &error)) {
        const PayeeAlias alias(rule);
        if (alias.neverRename() || (alias.result() && !alias.payeeName().isEmpty()))
            continue;
        const auto users = context.fetch(store::FetchRequest(
            cOlbTransactionsTableID,
            store::Predicate::format(QStringLiteral("payeeAlias == %@"), {QVariant::fromValue(rule)})));
        // The stored downloads let go of the rule and of the account before the rule is deleted,
        // so none is left pointing at it.
        for (const store::ObjectPtr& download : users) {
            download->setToOne(u"payeeAlias", nullptr);
            download->setToOne(u"account", nullptr);
        }
        context.deleteObject(rule);
    }
    save(context, "Save error = %1");
}

void DLTModel::loadAliasesList(store::TFCoreDataAccess& connection) {
    store::Error error;
    std::vector<store::ObjectPtr> rules = allRules(*connection.managedObjectContext(), &error);
    // The list is replaced only after a successful fetch, so a store error leaves the previous
    // rules in place.
    if (!error.isSet())
        m_aliases = std::move(rules);
}

// Tests the id alone. It can be true while aliasOfSelectedTransaction returns nullptr, namely when
// the rule has been deleted but the row still holds its id.
bool DLTModel::selectedTransactionHasAlias() const {
    const DLTTransaction* row = getCurrentlySelectedTransaction();
    return row && !row->payeeAliasID.isNull();
}

store::ObjectPtr DLTModel::aliasOfSelectedTransaction(store::TFCoreDataAccess& connection) const {
    const DLTTransaction* row = getCurrentlySelectedTransaction();
    return row ? live(*connection.managedObjectContext(), row->payeeAliasID) : nullptr;
}

bool DLTModel::selectedTransactionNeverRenames(store::TFCoreDataAccess& connection) const {
    const store::ObjectPtr rule = aliasOfSelectedTransaction(connection);
    // No selection and no live rule also count as never renaming, so callers need no separate test
    // for them.
    return !rule || PayeeAlias(rule).neverRename();
}

void DLTModel::setSelectedNeverRenames(store::TFCoreDataAccess& connection) {
    if (const store::ObjectPtr rule = aliasOfSelectedTransaction(connection)) {
        rule->setValue(u"neverRename", true);
        save(*connection.managedObjectContext(), "Save error = %1");
    }
}

} // namespace banking
