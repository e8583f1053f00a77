/*
 * Runs a list window's commands on the list engine and the store. The list is looked up by its id
 * at each call, so no list pointer is kept between commands. Undelete, activation, move and
 * re-sort each take a new edit connection and put their changes inside a ListTransactionGuard,
 * while delete leaves its transaction to EdListDoDelete. Move and re-sort copy the main index,
 * change it in memory and commit; after a good commit they save the user's display order and post
 * the re-sorted notice, after a failed one they put the copy back. A delete hands out its undo
 * record, which undoDelete later replays.
 */
#include "centers/sources/ListWindowEngine.h"

#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "entries/EdListEditForm.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"

#include <algorithm>

namespace centers {

QString ListCommitErrorText() {
    return AppServices::localizedString(QStringLiteral("listCommitFailed"));
}

// Begins the transaction at once, so the guard must be created before the first change on the
// connection. Neither pointer is owned and both may be null; without a connection, commit has
// nothing to end and reports success.
ListTransactionGuard::ListTransactionGuard(EdListConnection* connection, EdListType* list)
    : m_connection(connection), m_list(list) {
    if (m_connection)
        m_connection->beginTransaction();
}

ListTransactionGuard::~ListTransactionGuard() {
    abandon();
}

bool ListTransactionGuard::commit(bool keepPositions) {
    if (!m_open)
        return false;
    // Cleared before the transaction ends, so that the destructor's abandon finds nothing left to
    // do. A second commit, or a commit after abandon, returns false without touching the store.
    m_open = false;
    // The flag has to be up while endTransaction runs, since that is when it keeps the user's
    // positions, and it comes down again whether or not the commit succeeds.
    if (m_list && keepPositions)
        m_list->updatingFromStore = true;
    const bool ok = m_connection ? m_connection->endTransaction(true) : true;
    if (m_list)
        m_list->updatingFromStore = false;
    return ok;
}

// Does nothing once the transaction has ended, so an explicit call followed by the destructor ends
// it a single time.
void ListTransactionGuard::abandon() {
    if (!m_open)
        return;
    m_open = false;
    if (m_connection)
        m_connection->endTransaction(false);
    if (m_list)
        m_list->updatingFromStore = false;
}

namespace {

std::unique_ptr<EdListConnection> newConnection() {
    EdListDocumentStore* store = EdListCurrentStore();
    return store ? store->newEditConnection() : nullptr;
}

// The user's display order of the entity, kept by the open company's object manager.
objects::DisplayOrderMap* displayOrderFor(EdListType* list) {
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    return mgr && list ? mgr->GetDisplayOrderMapForEdlistEntity(list->entityName) : nullptr;
}

// Saves the entity's order for the current user, in or out of factory order; a standard order first
// sorts the whole map.
void saveOrder(EdListType* list, objects::DisplayOrderMap& map, bool factory) {
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    objects::ObjectsMgrDocument* doc = mgr ? mgr->document() : nullptr;
    const store::EntityDesc* entity = doc ? doc->mainContext().model().entity(list->entityName) : nullptr;
    // An entity can be found only through a document, so passing this check also proves that doc
    // is not null for the lines below.
    if (!entity)
        return;
    objects::DisplayOrderSettings& settings = doc->displayOrderSettings();
    if (factory)
        objects::DisplayOrder::sortDisplayOrderMap(map, std::nullopt, *entity, settings);
    objects::DisplayOrder::setInFactorySortOrderMode(factory, *entity, settings);
    objects::DisplayOrder::saveDisplayOrderMap(map, *entity, settings);
}

// Puts a saved main index back after a failed commit. The cached totals and full paths were
// derived from the order that is being dropped, so they are invalidated with it and the index is
// copied again.
void restoreMainIndex(EdListType* list, const std::vector<int16_t>& saved) {
    list->Index(kEdListMainIndex) = saved;
    list->InvalidateTotCache();
    list->fullPathStale = true;
    CopyIndex(list, 0);
}

void postResorted(int16_t listId) {
    NotifyAll(false, NOTIFY_EDLISTRESORTED, NoticeValue(), NoticeValue(int32_t(listId)));
}

} // namespace

EdListType* EdListWindowEngine::list() const {
    return EdListTypeToList(m_listId);
}

int32_t EdListWindowEngine::displayIndex(qint16 itemID) const {
    EdListType* l = list();
    return l ? int32_t(EdListItemToIndex(l, itemID, kEdListMainIndex)) : 0;
}

int EdListWindowEngine::descendantCount(qint16 itemID) const {
    EdListType* l = list();
    // An id of 0 or less, or a negative count from the engine, becomes 0 here, so callers can do
    // arithmetic with the result.
    return l && itemID > 0 ? std::max(0, int(EdListGetChildCount(nullptr, l, itemID, false))) : 0;
}

// Relies on an entry's descendants following it directly in the main index. An entry at position 5
// on sub-level 1 with three descendants on levels 2, 3 and 2 scans positions 6 to 8, finds 3 as
// the deepest level and returns 3 - 1 = 2.
int EdListWindowEngine::levelsBelow(qint16 itemID) const {
    EdListType* l = list();
    if (!l || itemID <= 0)
        return 0;
    const int16_t position = EdListItemToIndex(l, itemID, kEdListMainIndex);
    const int16_t children = EdListGetChildCount(nullptr, l, itemID, false);
    if (position <= 0 || children <= 0)
        return 0;
    // The entry's block holds every entry below it, inactive ones too.
    const int own = EdListGetSubLevel(nullptr, l, itemID);
    int deepest = own;
    // The second bound stops the scan at the end of the list, even when the child count reaches
    // beyond it.
    for (int16_t p = int16_t(position + 1); p <= position + children && p <= l->count; ++p)
        deepest =
            std::max(deepest, int(EdListGetSubLevel(nullptr, l, EdListIndexToItem(l, p, kEdListMainIndex))));
    return deepest - own;
}

int EdListWindowEngine::subLevel(qint16 itemID) const {
    EdListType* l = list();
    return l ? int(EdListGetSubLevel(nullptr, l, itemID)) : 0;
}

// The list's edit window, which fills the view's edit buffer before the kind makes its form over it.
void EdListWindowEngine::newEntry(int16_t view, QObject* window) {
    if (EdListType* l = list())
        EdListDoEdit(l, view, 0, 0, nullptr, window, false);
}

void EdListWindowEngine::editEntry(qint16 itemID, QObject* window) {
    if (EdListType* l = list(); l && itemID > 0)
        EdListDoEdit(l, 0, itemID, 0, nullptr, window, false);
}

ListWindowEngine::DeleteResult EdListWindowEngine::deleteEntry(qint16 itemID, QObject* window) {
    DeleteResult result;
    EdListType* l = list();
    if (!l)
        return result;
    bool commitFailed = false;
    // The engine returns false both for a delete that was not made and for a commit that failed;
    // commitFailed tells the two apart, and only the second carries an error text.
    if (!EdListDoDelete(l, 0, itemID, true, true, window, nullptr, &commitFailed)) {
        result.outcome = commitFailed ? DeleteResult::Failed : DeleteResult::Refused;
        if (commitFailed)
            result.error = ListCommitErrorText();
        return result;
    }
    result.outcome = DeleteResult::Deleted;
    // The record must be copied before UndoInit resets the global one that pending points to. A
    // delete that left no undo procedure still counts as Deleted, with a null record.
    if (UndoInfo* pending = UndoPeek(); pending && pending->undoProc)
        result.record = std::make_shared<DeleteUndoRecord>(*pending);
    // The window holds the record now; the program's one-level undo no longer offers it.
    UndoInit();
    return result;
}

ListWindowEngine::UndeleteResult EdListWindowEngine::undoDelete(const UndoHolderPtr& holder) {
    UndeleteResult result;
    EdListType* l = list();
    std::unique_ptr<EdListConnection> c = newConnection();
    if (!holder || !holder->record.undoProc || !l || !c)
        return result;
    UndoInfo& record = holder->record;
    {
        ListTransactionGuard guard(c.get(), l);
        // The procedure receives the edit connection as an integer argument, so what it re-creates
        // belongs to the guard's transaction and is committed or dropped with it.
        record.undoProc(&record, kUndoPerform, 0, 0, reinterpret_cast<intptr_t>(c.get()));
        result.committed = guard.commit(false);
    }
    if (!result.committed) {
        UndoInit();
        result.error = ListCommitErrorText();
        return result;
    }
    const int16_t view = int16_t(record.param3);
    const EdListView* v = l->View(view);
    // The re-created entry may have a new record number, so the view's last saved one is preferred
    // and the number in the record is the fallback. If that element is still marked deleted, the
    // result is 0, for not known.
    result.itemID = v && v->lastSavedRecNum > 0 ? v->lastSavedRecNum : qint16(record.param2);
    if (l->GetElement(result.itemID)->GetDeleted())
        result.itemID = 0;
    return result;
}

QString EdListWindowEngine::setActive(const std::vector<qint16>& itemIDs, bool active) {
    EdListType* l = list();
    std::unique_ptr<EdListConnection> c = newConnection();
    if (!l || !c)
        return ListCommitErrorText();
    // One guard spans the whole loop: an exception on the third of five entries ends the
    // transaction without commit, so the first two are not stored either.
    ListTransactionGuard guard(c.get(), l);
    for (qint16 id : itemIDs)
        l->SetItemActive(c.get(), id, active);
    return guard.commit(false) ? QString() : ListCommitErrorText();
}

ListWindowEngine::MoveResult EdListWindowEngine::moveEntry(const Move& move, const MoveValidator& validate) {
    MoveResult result;
    EdListType* l = list();
    std::unique_ptr<EdListConnection> c = newConnection();
    if (!l || !c)
        return result;
    ListTransactionGuard guard(c.get(), l);
    // The validator works on the same connection as the move, so its changes and the move share
    // one commit. The outcome stays Refused when it returns false, even if committing its own work
    // fails; only the error text shows that.
    if (validate && !validate(c.get())) {
        // What the validator did (a merge the user accepted) is committed; the move is not made.
        if (!guard.commit(false))
            result.error = ListCommitErrorText();
        return result;
    }
    // The move changes the list's index in memory before the commit: a failed commit puts it back.
    const std::vector<int16_t> saved = l->Index(kEdListMainIndex);
    EdListChangeItemPosition(c.get(), l, 0, move.from, move.to, move.subLevelCount, true);
    if (!guard.commit(true)) {
        restoreMainIndex(l, saved);
        result.outcome = MoveResult::CommitFailed;
        result.error = ListCommitErrorText();
        return result;
    }
    result.outcome = MoveResult::Moved;
    // The user's order follows the move, out of factory order.
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    // Reached only after the commit, so a failed move never alters the saved display order.
    if (objects::DisplayOrderMap* map = displayOrderFor(l); map && mgr && mgr->document()) {
        store::Context& main = mgr->document()->mainContext();
        auto objectOf = [&](qint16 id) -> store::ObjectPtr {
            // A parent id of 0 gives a null object, which is how a move from or to the top level
            // is passed on.
            if (id <= 0)
                return nullptr;
            const auto cls = objects::ObjectsMgr::objectClassForEdlistType(m_listId);
            const objects::EdListItemPtr e = cls ? mgr->lookupObjectOfClass(*cls, id) : nullptr;
            return e ? main.existingObject(e->managedObjectID()) : nullptr;
        };
        // When the moved entry has no object in the main context, the display order is left
        // unsaved, but the notice below is still posted.
        if (store::ObjectPtr object = objectOf(move.itemID)) {
            objects::DisplayOrder::moveEdListObject(object, objectOf(move.oldParent), move.oldChildIndex,
                                                    objectOf(move.newParent), move.newChildIndex, *map);
            saveOrder(l, *map, false);
        }
    }
    postResorted(m_listId);
    return result;
}

ListWindowEngine::ResortResult EdListWindowEngine::resort(QObject* window) {
    ResortResult result;
    EdListType* l = list();
    std::unique_ptr<EdListConnection> c = newConnection();
    if (!l || !c)
        return result;
    // Copied before the re-sort, which changes the index in memory ahead of the commit;
    // restoreMainIndex needs the earlier order if that commit fails.
    const std::vector<int16_t> saved = l->Index(kEdListMainIndex);
    ListTransactionGuard guard(c.get(), l);
    if (!EdListUserResort(c.get(), l, 0, true, window)) {
        // Cancelled at the question: nothing is committed and the user's order stays.
        guard.abandon();
        return result;
    }
    if (!guard.commit(true)) {
        restoreMainIndex(l, saved);
        result.outcome = ResortResult::CommitFailed;
        result.error = ListCommitErrorText();
        return result;
    }
    result.outcome = ResortResult::Resorted;
    if (objects::DisplayOrderMap* map = displayOrderFor(l))
        saveOrder(l, *map, true);
    postResorted(m_listId);
    return result;
}

} // namespace centers
