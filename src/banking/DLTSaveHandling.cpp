/*
 * Keeps the downloaded rows, their renaming rules and their matches in step with each save of the
 * store. Before a save it notes committed values that are gone afterwards; after the save it packs
 * these and the changed ids into a Save and queues that on the run loop. There the rules are dealt
 * with first, for any save, and then, for saves that shouldProcessContext accepts, names, matches
 * and accounts. Matching that cannot run yet is remembered in m_matchingPending and carried over
 * to a later save.
 */
#include "banking/DLTSaveHandling.h"

#include "banking/PayeeAlias.h"
#include "banking/TFDownloadSession.h"
#include "core/base/DebugLog.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "records/RecordEntity.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/MultiUser.h"

#include <QPointer>

namespace banking {

namespace {

const QString kNames = QStringLiteral("names");
const QString kMasters = QStringLiteral("masters");
const QString kTargs = QStringLiteral("targs");
const QString kAccounts = QStringLiteral("accounts");
const QString kPayeeAlias = QStringLiteral("payeeAlias");

// Read afresh at each use, so a changed setting takes effect with the next save.
bool showMatched() {
    return UserDefaults::standardUserDefaults()
        .objectForKey(QStringLiteral("showMatchedInDLTWindow"))
        .toBool();
}

// A key exists in the result only if at least one object of that entity was saved, which lets the
// handlers use contains() to ask whether anything of that kind changed. Entries without an object
// are dropped, as their entity can't be told.
void sortByEntity(const QList<store::SavedObject>& objects, QHash<QString, QList<store::ObjectId>>& out) {
    for (const store::SavedObject& saved : objects)
        if (saved.object)
            out[saved.object->entityName()].push_back(saved.id);
}

// Objects in a save notice belong to the context that saved them, so they are fetched again by id
// in the connection at hand. A temporary id can't be looked up there and gives nullptr.
store::ObjectPtr fetched(const store::ObjectId& id, store::TFCoreDataAccess& connection) {
    return id.isNull() || id.isTemporary() ? nullptr : connection.managedObjectContext()->existingObject(id);
}

} // namespace

DLTSaveHandler::DLTSaveHandler(DLTWindowHost& host) : m_host(host) {}

DLTSaveHandler::~DLTSaveHandler() {
    stop();
}

void DLTSaveHandler::start() {
    // A second start() does nothing; otherwise each save would be handled twice.
    if (m_didSave)
        return;
    store::ContextSaveHub& hub = store::ContextSaveHub::instance();
    m_willSave = connect(&hub, &store::ContextSaveHub::willSave, this,
                         [this](store::Context* context) { handleContextWillSave(context); });
    m_didSave = connect(&hub, &store::ContextSaveHub::didSave, this,
                        [this](const store::SaveNotice& notice) { handleContextDidSave(notice); });
}

void DLTSaveHandler::stop() {
    disconnect(m_willSave);
    disconnect(m_didSave);
    // An empty m_didSave marks the handler as stopped. It lets start() connect again, and work
    // still queued on the run loop sees it and does nothing.
    m_willSave = {};
    m_didSave = {};
}

// Decides whether a save gets the full pass. Saves that carry the remote commit key are left out,
// and so are those made on a DLTConnection: the pass saves through such a connection itself and
// would otherwise set itself off again.
bool DLTSaveHandler::shouldProcessContext(const store::Context* context) const {
    if (!context || !m_host.hasDocument() || !store::TFCoreDataAccessHelper::isTFContext(context))
        return false;
    const QVariantMap multiUser =
        const_cast<store::Context*>(context)->userInfo().value(QStringLiteral("tfMultiUser")).toMap();
    if (multiUser.contains(kRemoteCommitVersionAckKey))
        return false;
    const store::TFCoreDataAccess* connection = store::TFCoreDataAccessHelper::connectionForContext(context);
    return connection && !dynamic_cast<const DLTConnection*>(connection);
}

void DLTSaveHandler::handleContextWillSave(store::Context* context) {
    if (!shouldProcessContext(context))
        return;
    // The notes describe one save, so whatever an earlier save left is cleared before new ones are
    // taken.
    m_committedCleared.clear();
    m_deletedHeaders.clear();
    m_deletedNames.clear();
    for (const store::ObjectPtr& object : context->updatedObjects())
        if (object->entityName() == kTargs) {
            // The value before the save has to be read now, because once the save is done the
            // committed value is the new one. followChangedTransactions compares the two.
            const QVariant cleared =
                object->committedValues({QStringLiteral("cleared")}).value(QStringLiteral("cleared"));
            if (cleared.isValid())
                m_committedCleared.insert(object->objectId(), cleared);
        }
    for (const store::ObjectPtr& object : context->deletedObjects()) {
        if (object->entityName() == kMasters) {
            // A deleted header can't be fetched after the save, so its number is kept here for
            // unmatching the rows that used it.
            const QVariant recNum =
                object->committedValues({QStringLiteral("recNum")}).value(QStringLiteral("recNum"));
            if (recNum.isValid())
                m_deletedHeaders.insert(object->objectId(), recNum.toUInt());
        } else if (object->entityName() == kNames) {
            // Taken off the rows after the save, on a connection of online banking's own.
            m_deletedNames
                << object->committedValues({QStringLiteral("name")}).value(QStringLiteral("name")).toString();
        }
    }
}

void DLTSaveHandler::handleContextDidSave(const store::SaveNotice& notice) {
    Save save;
    sortByEntity(notice.inserted, save.inserted);
    sortByEntity(notice.updated, save.updated);
    sortByEntity(notice.deleted, save.deleted);
    // A save that fails this test still goes on to checkContextSaveForAliases, with its ids but
    // without the notes from before the save.
    save.processed = shouldProcessContext(notice.context);
    if (save.processed) {
        save.savingConnection = store::TFCoreDataAccessHelper::connectionForContext(notice.context);
        // The notes are copied, because another save may replace the members before the queued
        // work runs.
        save.cleared = m_committedCleared;
        for (const store::SavedObject& deleted : notice.deleted)
            if (m_deletedHeaders.contains(deleted.id))
                save.headers.insert(deleted.id, m_deletedHeaders.value(deleted.id));
        save.deletedNames = m_deletedNames;
        m_deletedNames.clear();
    }
    // The handler may be destroyed before the run loop gets to the block, so the block holds a
    // guarded pointer and not this.
    QPointer<DLTSaveHandler> self(this);
    RunLoop::performInDefaultMode([self, save] {
        if (!self || !self->m_didSave)
            return;
        self->checkContextSaveForAliases(save);
        // The pointer is tested again because the rule handling calls into the host and the model,
        // after which the handler need not exist any more.
        if (save.processed && self)
            self->doHandleContextDidSave(save);
    });
}

// Matched rows are skipped; the others are run through the full set of rules, oldest first.
void DLTSaveHandler::reloadRules(store::TFCoreDataAccess& connection) {
    m_host.model().loadAliasesList(connection);
    m_host.model().assignPayeeAliases(connection, true);
}

// Runs for every queued save, also those of online banking's own connections, so a rule added or
// changed there reaches the rows as well.
void DLTSaveHandler::checkContextSaveForAliases(const Save& save) {
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return;
    DLTModel& model = m_host.model();
    if (save.inserted.contains(kNames))
        m_host.reloadNameList();
    if (save.deleted.contains(kPayeeAlias)) {
        // The deleted rule has to leave the rows before the reload, since assignPayeeAliases
        // doesn't clear a row that no rule matches. The reload then offers the freed rows to the
        // rules that remain.
        for (const store::ObjectId& rule : save.deleted.value(kPayeeAlias))
            model.removeAliasFromTransactions(rule, *connection);
        reloadRules(*connection);
    }
    if (save.updated.contains(kPayeeAlias)) {
        // Rows that no longer fit the edited rule are released first; the reload then also finds
        // rows the rule has newly come to match.
        for (const store::ObjectId& rule : save.updated.value(kPayeeAlias))
            model.updateTransactionsUsingAlias(rule, *connection);
        reloadRules(*connection);
    }
    if (save.inserted.contains(kAccounts))
        m_host.reloadAccountList();
    if (save.inserted.contains(kPayeeAlias) || save.inserted.contains(kNames))
        reloadRules(*connection);
    // Accounts are filled in from existing transaction lines, so new lines may supply one for a
    // row that had none.
    if (save.inserted.contains(kTargs))
        model.typefillAccounts(*connection);
    if (!showMatched())
        model.removeMatchedTransactions();
}

// Finishes adding a downloaded row to the register: the row is matched to the new transaction and
// its payee is tied to the name used there. Without a fetched header or a row being added it
// returns false with nothing changed, and the caller goes on to ordinary matching.
bool DLTSaveHandler::completeRegisterEntry(const Save& save, store::TFCoreDataAccess& connection) {
    DLTTransaction* row = m_host.rowBeingAdded();
    store::ObjectPtr header;
    for (const store::ObjectId& id : save.inserted.value(kMasters))
        if ((header = fetched(id, connection)))
            break;
    if (!header || !row)
        return false;
    DLTModel& model = m_host.model();
    const store::ObjectPtr line = header->toOne(u"firstTargMO");
    // Copied by value, so the rule below gets the payee as it stood before the selection is
    // matched.
    const QString downloadedPayee = row->name;
    model.setSelectionMatchingMaster(header->value(u"recNum").toUInt(),
                                     line ? line->value(u"recNum").toUInt() : 0u, connection);
    const store::ObjectPtr name = line ? line->toOne(u"nameMO") : nullptr;
    if (const store::ObjectPtr rule = model.aliasOfSelectedTransaction(connection)) {
        // An existing rule learns from the entry: it takes over this payee and the name used, or
        // no name if the line has none. A never-rename rule is left as it is.
        if (!rule->value(u"neverRename").toBool()) {
            rule->setValue(u"inputName", downloadedPayee);
            rule->setToOne(u"result", name);
            store::Error error;
            if (!store::tfSave(*connection.managedObjectContext(), &error))
                DebugPrint(QStringLiteral("Save error = %1\n").arg(error.description()));
        }
    } else if (name) {
        // This must come before finishRegisterEntry, because addPayeeAlias asks the host for the
        // row being added.
        addPayeeAlias(downloadedPayee, name->objectId());
    }
    m_host.finishRegisterEntry();
    m_host.updateButtonActiveStates();
    if (showMatched())
        model.moveSelection();
    else
        model.removeMatchedTransactions();
    return true;
}

void DLTSaveHandler::followChangedTransactions(const Save& save, store::TFCoreDataAccess& connection,
                                               bool& matcherMade) {
    DLTModel& model = m_host.model();
    QList<store::ObjectPtr> headers;
    QSet<store::ObjectId> seen;
    // A header can turn up by itself and again through each of its changed lines; seen makes sure
    // it is handled once.
    auto take = [&](const store::ObjectPtr& header) {
        if (header && !seen.contains(header->objectId())) {
            seen.insert(header->objectId());
            headers.push_back(header);
        }
    };
    for (const store::ObjectId& id : save.updated.value(kMasters))
        take(fetched(id, connection));
    for (const store::ObjectId& id : save.updated.value(kTargs))
        if (const store::ObjectPtr line = fetched(id, connection))
            take(line->toOne(u"masterMO"));
    for (const store::ObjectPtr& header : headers) {
        const uint32_t master = header->value(u"recNum").toUInt();
        const store::ObjectPtr line = header->toOne(u"firstTargMO");
        const int current = line ? line->value(u"cleared").toInt() : 0;
        // The value from before the save is used if the first line was itself changed, otherwise
        // the current one. A line going from 1 to 0 has judged 1 and current 0, and its row is
        // unmatched. An untouched line has both equal, so it can't meet that condition. A judged
        // value of 2 forces the match, whatever the current value is.
        const int judged = line && save.cleared.contains(line->objectId())
                               ? save.cleared.value(line->objectId()).toInt()
                               : current;
        bool changed = false;
        if (judged == 1 && current == 0)
            changed = model.unmatchAnyUsingMaster(master, true, connection);
        else if (judged == 2)
            changed = model.forcematchAnyUsingMaster(master, connection);
        if (m_host.getCurrentAccountNum() > 0) {
            model.createMatcher(connection);
            matcherMade = true;
            // The window state is set to matching just for this update and then put back to what
            // it was, which need not be the normal state.
            const int earlier = m_host.currentDLTWindowState();
            m_host.setCurrentDLTWindowState(kDLTWindowStateMatching);
            // The call stands before the ||, so it is made even if the row was already changed
            // above.
            changed = model.updateOneTrans(master, m_host.getCurrentAccountNum(), connection) || changed;
            m_host.setCurrentDLTWindowState(earlier);
        }
        // A changed transaction that touched no row may now fit a different one, so a full
        // matching is asked for.
        if (!changed)
            m_matchingPending = true;
    }
}

void DLTSaveHandler::doHandleContextDidSave(const Save& save) {
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return;
    DLTModel& model = m_host.model();
    // Everything below is one transaction on this connection. Each way out from here has to call
    // commit, as the early return after a register entry does.
    store::BeginTransaction(*connection);
    auto commit = [&] {
        const store::Error error = store::EndTransaction(*connection, true);
        if (error.isSet())
            DebugPrint(QStringLiteral("got error = %1\n").arg(error.description()));
    };
    if (!save.deletedNames.isEmpty() || save.deleted.contains(kNames)) {
        m_host.reloadNameList();
        // The rows are cleared by name before removeDeadAliases takes away the rules, which can be
        // recognised by their missing result.
        for (const QString& name : save.deletedNames)
            model.removeNameFromTransactions(name, *connection);
        // The rules of a deleted name lost their result with it.
        model.removeDeadAliases(*connection);
    }
    if (save.inserted.contains(kNames) && model.autoMagicallyCreateAliases(*connection) > 0) {
        model.assignPayeeAliases(*connection, true);
        model.typefillAccounts(*connection);
        m_host.showPayeeAlertLater();
    }
    const bool headersInserted = save.inserted.contains(kMasters);
    const bool byAddConnection = m_host.addConnection() && save.savingConnection == m_host.addConnection();
    // completeRegisterEntry runs before m_matchingPending is looked at, so the entry is finished
    // in either case. The early return is taken only if no matching is owed; otherwise the full
    // pass below follows.
    if (byAddConnection && headersInserted && completeRegisterEntry(save, *connection) &&
        !m_matchingPending) {
        commit();
        m_host.updateButtonActiveStates();
        return;
    }
    // A new transaction could match any downloaded row, so all of them have to be looked at.
    if (headersInserted)
        m_matchingPending = true;
    bool matcherMade = false;
    followChangedTransactions(save, *connection, matcherMade);
    for (const uint32_t master : save.headers)
        model.unmatchAnyUsingMaster(master, false, *connection);
    for (const store::ObjectId& account : save.deleted.value(kAccounts))
        model.clearTransactionsUsingAccount(account);
    // If the window is in another state the flag stays set, and a later save that finds the state
    // normal does the matching.
    if (m_matchingPending && m_host.currentDLTWindowState() == kDLTWindowStateNormal) {
        // A matcher already made by followChangedTransactions is used again.
        if (!matcherMade)
            model.createMatcher(*connection);
        m_host.setCurrentDLTWindowState(kDLTWindowStateMatching);
        model.assignMatchValuesToTransactionsUsingConnection(*connection);
        m_host.setCurrentDLTWindowState(kDLTWindowStateNormal);
        m_matchingPending = false;
    }
    model.deleteMatcher();
    if (!showMatched())
        model.removeMatchedTransactions();
    commit();
    m_host.updateButtonActiveStates();
}

// Makes a rule that turns the payee into the given name, unless one with exactly this payee
// exists; that one is left unchanged. An empty payee, a null id or a name that can't be found ends
// it without a rule.
void DLTSaveHandler::addPayeeAlias(const QString& input, const store::ObjectId& output) {
    if (input.isEmpty() || output.isNull())
        return;
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return;
    store::Context& context = *connection->managedObjectContext();
    store::FetchRequest existing(cPayeeAliasTableID,
                                 store::Predicate::format(QStringLiteral("inputName == %@ "), {input}));
    existing.limit = 1;
    if (!context.fetch(existing).empty())
        return;
    const store::ObjectPtr name = context.existingObject(output);
    if (!name)
        return;
    store::ObjectPtr rule = context.insert(cPayeeAliasTableID);
    rule->setValue(u"neverRename", false);
    rule->setValue(u"matchPattern", 2);
    rule->setValue(u"inputName", input);
    rule->setToOne(u"result", name);
    store::Error error;
    if (!store::tfSave(context, &error)) {
        DebugPrint(QStringLiteral("Save error = %1\n").arg(error.description()));
        return;
    }
    // The row is touched only after the rule was saved, so a failed save leaves it as it was.
    if (DLTTransaction* row = m_host.rowBeingAdded()) {
        row->payeeAliasID = rule->objectId();
        row->payeeAliasName = name->value(u"pathName").toString();
        if (row->payeeAliasName.isEmpty())
            row->payeeAliasName = name->value(u"name").toString();
        m_host.model().tableModel().announce(row);
        // The rule id has to be on the row by now, because the account is looked up through it.
        m_host.model().typeFillOneTransaction(*row, *connection);
    }
    m_host.showPayeeAlertLater();
}

} // namespace banking
