/*
 * Writes, deletes and adds list entries and keeps the lists in memory in step with what was saved.
 * For the two legacy lists the write or delete here also moves index positions and can post the
 * notice. For other lists the write goes to the store through a connection, and
 * EdListFollowStoreSave brings indexes, record numbers and notices up to date once the save is
 * published. A change reads the entry's old parent, child count and values before the new record
 * replaces them. The last part turns typed text, edit forms and imports into new entries and
 * answers with their record numbers.
 */
#include "lists/engine/EdListWrite.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "records/AccountRecords.h"

#include <algorithm>

namespace {

// The name type of an employee in the names list.
constexpr int16_t kEmployeeNameType = 2;

// Empty until EdListSetInlineaddHandler fills it, so callers test it before the call.
EdListInlineaddFn& inlineaddHandler() {
    static EdListInlineaddFn handler;
    return handler;
}

// Takes 32 bits so that the range is tested before a number is narrowed to int16_t: 32768 would
// turn into -32768. Accepted are 1 to 32767 without 32001, the root's number.
bool validRecNum(int32_t recNum) {
    return recNum > 0 && recNum <= kEdListMaxRecNum && recNum != kEdListRootRecNum;
}

// The views are cut to 8 bits here, and the record is held by a shared pointer that passes into
// the notice.
NoticeValue changeRecord(uint8_t kind, int16_t oldView, int16_t newView, int32_t reserved, int16_t oldParent,
                         int16_t newParent) {
    auto change = std::make_shared<EdListChangeNotify>();
    change->kind = kind;
    change->oldView = uint8_t(oldView);
    change->newView = uint8_t(newView);
    change->reserved = reserved;
    change->oldParent = oldParent;
    change->newParent = newParent;
    return NoticeValue::holding(std::move(change));
}

// An empty source is sent as an empty NoticeValue rather than as an empty text. The second value
// packs number and list: record 5 of list 3 gives (5 << 16) | 3 = 327683.
void postListNotice(bool now, QStringView name, QStringView source, int16_t recNum, int16_t listId,
                    NoticeValue change) {
    NotifyAll(now, name, source.isEmpty() ? NoticeValue() : NoticeValue(source),
              EdListNoticeValue(recNum, listId), std::move(change));
}

// Call it after the indexes have changed, since it copies them into view 0 and then into each
// further view of the list.
void refreshViews(EdListType* list) {
    list->InvalidateTotCache();
    CopyIndex(list, 0);
    for (int16_t v = 1; v < list->viewCount; ++v) {
        CopyIndex(list, v);
    }
}

// Asks by record number, which the 1 in the second parameter goes with; EdListFollowStoreSave asks
// the same message with a record pointer and 0.
int16_t viewOf(EdListType* list, int16_t recNum) {
    return int16_t(list->proc(0, kEdProcGetItemView, recNum, 1, 0));
}

void warnNoRecNum() {
    TFWarnMsg(kEdListWarnNoRecNum);
}

// Writes the flag on one entry, then calls itself for each child, so a whole subtree changes with
// its top entry. Depth counts from 0 at the entry the caller named.
void setActiveTree(EdListConnection* c, EdListType* list, int16_t recNum, bool active, int depth) {
    auto copy = list->CopyElement(recNum, c);
    copy->SetIsHidden(!active);
    if (EdListIsLegacyID(list->listId)) {
        EdListSimpleWriteLegacy(list, recNum, *copy);
    } else {
        EdListSimpleWrite(c, list, recNum, *copy);
    }
    // A multi-user connection, or a list whose first view has no sub-entries, changes this one
    // entry only: neither children nor parents are touched.
    if ((c && c->isMultiUser()) || !VIEW_HAS_SUBS(list, 0)) {
        return;
    }
    // Depths 0 to 4 cover the five possible levels, so an entry at depth 4 does not look for
    // children. The limit also bounds the recursion.
    if (depth < kMaxSubLevel) {
        const int32_t highest = EdListIsLegacyID(list->listId) ? list->fileCount : list->HighestUsedRecNum();
        // The counter has 32 bits because an int16_t could not pass 32767 to end the loop.
        // Children are found by testing every number up to the highest one, once for each entry
        // visited.
        for (int32_t r = 1; r <= highest && r <= kEdListMaxRecNum; ++r) {
            const int16_t rec = int16_t(r);
            if (rec != recNum && !list->GetElement(rec, c)->GetDeleted() &&
                EdListGetParent(c, list, rec) == recNum) {
                setActiveTree(c, list, rec, active, depth + 1);
            }
        }
    }
    // Only the entry the caller named walks upwards; for its descendants the parent was made
    // active just before. Making an entry inactive leaves its parents alone.
    if (active && depth == 0) {
        // The chain of parents above an entry made active becomes active too.
        int16_t parent = EdListGetParent(c, list, recNum);
        for (int step = 0; step < kMaxSubLevel && parent > 0 && parent != kEdListRootRecNum; ++step) {
            // The first active parent ends the walk, and whatever lies above it stays as it is.
            if (!list->GetElement(parent, c)->GetIsHidden()) {
                break;
            }
            auto p = list->CopyElement(parent, c);
            p->SetIsHidden(false);
            if (EdListIsLegacyID(list->listId)) {
                EdListSimpleWriteLegacy(list, parent, *p);
            } else {
                EdListSimpleWrite(c, list, parent, *p);
            }
            parent = EdListGetParent(c, list, parent);
        }
    }
}

} // namespace

// An empty handler turns adding from typed text off: both callers then answer -1.
void EdListSetInlineaddHandler(EdListInlineaddFn handler) {
    inlineaddHandler() = std::move(handler);
}

// ---- Writing --------------------------------------------------------------------------------------------

int32_t EdListWriteElement(EdListConnection* c, EdListType* list, int16_t view, int32_t recNum,
                           const EdListItemHdrType& record) {
    if (!list) {
        return 0;
    }
    if (EdListIsLegacyID(list->listId)) {
        return EdListWriteElementViewChangedLegacy(list, view, view, recNum, record);
    }
    // The same view is passed as new and old, so the write counts as a change within one view.
    return EdListWriteElementViewChanged(c, list, view, view, recNum, record);
}

// Returns the record number written, or 0 when the list, the connection, a copy or a usable number
// is lacking. The list in memory is not reindexed here.
int32_t EdListSimpleWrite(EdListConnection* c, EdListType* list, int32_t recNum,
                          const EdListItemHdrType& record) {
    if (!list || !c) {
        return 0;
    }
    // The caller's record is const, while the number, the delete count and the deleted flag have
    // to be set on what is written.
    auto copy = list->NewRecordCopy(record);
    if (!copy) {
        return 0;
    }
    // Zero or a negative number asks for a new entry, whose number comes from the connection.
    if (recNum <= 0) {
        int32_t n = 0;
        uint8_t delCount = 0;
        if (!c->getRecNum(*list, &n, &delCount)) {
            return 0;
        }
        if (!validRecNum(n)) {
            // A reference holds 16 bits: a number beyond that is refused, never cut.
            return 0;
        }
        recNum = n;
        // The delete count belongs to the number and not to the record passed in, so a copied
        // record must not bring along the count of its source. An existing number keeps the count
        // its record carries.
        copy->SetDelCount(delCount);
        copy->SetDeleted(false);
    } else if (!validRecNum(recNum)) {
        return 0;
    }
    copy->recNum = recNum;
    return list->WriteElement(c, int16_t(recNum), *copy);
}

// Writes through EdListSimpleWrite and then passes on the change of level. A result below 1 means
// that nothing after the write was done and that the user was warned.
int32_t EdListWriteElementViewChanged(EdListConnection* c, EdListType* list, int16_t newView, int16_t oldView,
                                      int32_t recNum, const EdListItemHdrType& record, intptr_t extra) {
    if (!list) {
        return 0;
    }
    // Both levels are taken before the write, because afterwards the element may already show the
    // new one. A new entry has no old level and uses the new one for both: a record at level 2
    // gives 2 and 2, so no move is seen.
    const uint8_t newLevel = record.GetSublevel();
    const uint8_t oldLevel = recNum > 0 && recNum <= kEdListMaxRecNum
                                 ? list->GetElement(int16_t(recNum), c)->GetSublevel()
                                 : newLevel;
    const int32_t written = EdListSimpleWrite(c, list, recNum, record);
    if (written < 1) {
        warnNoRecNum();
        return written;
    }
    const int16_t rec = int16_t(written);
    // The connection travels in the third parameter, so that the kind can write its extra data on
    // the same connection as the record.
    if (extra) {
        list->proc(newView, kEdProcWriteExtra, rec, extra, reinterpret_cast<intptr_t>(c));
    }
    EdListUpdateSubLevels(c, list, newView, oldLevel, newLevel, rec);
    // EdListTryAddingItemBase, EdListSetUpItemBase and EdListImportNewItem read the new entry's
    // number from this field, so it is set only after a successful write.
    if (EdListView* v = list->View(newView)) {
        v->lastSavedRecNum = rec;
    }
    return rec;
}

// Caps the file count at which EdListGetEmptyRecordLegacy still creates numbers. Both limits lie
// below 32001, so a number created there cannot collide with the root's.
int16_t EdListLegacyLimit(const EdListType* list) {
    switch (list->listId) {
    case kNamesListID:
    case kItemsListID:
    case kEmployeesListID:
    case kMemTransListID:
    case kMemRptsListID:
        return 14500;
    default:
        return 10000;
    }
}

// Finds a number for a new legacy entry without raising the live count; the caller does that.
// Index positions 1 to count hold live entries, and those from count + 1 to fileCount hold free
// numbers. With count 3 and fileCount 5, the number at position 4 is reused before a sixth is
// made.
int16_t EdListGetEmptyRecordLegacy(EdListType* list) {
    if (!list) {
        return 0;
    }
    if (list->count < list->fileCount) {
        if (list->IndexKept(kEdListMainIndex)) {
            const auto& idx = list->Index(kEdListMainIndex);
            // Positions start at 1, so the first free one is count + 1, and it must lie inside the
            // index.
            if (size_t(list->count) + 1 < idx.size()) {
                return idx[size_t(list->count) + 1];
            }
        }
        return int16_t(list->count + 1);
    }
    if (list->fileCount >= EdListLegacyLimit(list)) {
        return 0;
    }
    const int16_t n = int16_t(list->fileCount + 1);
    // The element is made before fileCount moves, so a failure leaves the count and the indexes as
    // they were.
    if (!list->EdListNewItem(n)) {
        return 0;
    }
    list->fileCount = n;
    // The new number stands at the position equal to itself, at the end of each kept index, until
    // the caller moves it into the live part.
    for (int i = 1; i <= kEdListDisplayIndex; ++i) {
        if (list->IndexKept(i)) {
            list->Index(i)[size_t(n)] = n;
        }
    }
    list->GetElement(n)->SetDelCount(0);
    return n;
}

// Writes a legacy record and fills the list's element from it, but neither sorts it into place nor
// posts a notice; EdListWriteElementViewChangedLegacy does both. Returns the number, or 0 on
// failure.
int32_t EdListSimpleWriteLegacy(EdListType* list, int32_t recNum, const EdListItemHdrType& record) {
    if (!list) {
        return 0;
    }
    auto copy = list->NewRecordCopy(record);
    if (!copy) {
        return 0;
    }
    if (recNum <= 0) {
        const int16_t n = EdListGetEmptyRecordLegacy(list);
        if (n <= 0) {
            return 0;
        }
        recNum = n;
        // The count is raised first, so that its new value is the target position: with count 3,
        // the entry moves to position 4 and becomes the last live one.
        list->count = int16_t(list->count + 1);
        EdListItemMoveInAllIndexes(list, n, list->count);
        list->GetElement(n)->SetCreatedThisSession(true);
    } else if (!validRecNum(recNum)) {
        return 0;
    }
    const int16_t rec = int16_t(recNum);
    // The number keeps its delete count, so that references made before a reuse stay recognisably stale.
    copy->SetDelCount(list->GetElement(rec)->GetDelCount());
    copy->recNum = rec;
    // The flag is read here and set again after FillListRecord, so that refilling the element from
    // the copy cannot lose it.
    const bool created = list->GetElement(rec)->GetCreatedThisSession();
    if (list->WriteElement(nullptr, rec, *copy) < 1) {
        return 0;
    }
    copy->SetDeleted(false);
    list->FillListRecord(rec, *copy, nullptr);
    list->GetElement(rec)->SetCreatedThisSession(created);
    return rec;
}

// Saves a legacy entry and does at once what the store hooks do for other lists: place it, refresh
// the views and tell the listeners. A failed write warns and leaves the ordering alone.
int32_t EdListWriteElementViewChangedLegacy(EdListType* list, int16_t newView, int16_t oldView,
                                            int32_t recNum, const EdListItemHdrType& record, intptr_t extra) {
    if (!list) {
        return 0;
    }
    const bool isNew = recNum <= 0;
    int16_t oldParent = 0;
    int16_t childCount = -1;
    std::unique_ptr<EdListItemHdrType> old;
    // The old parent, child count and values describe where the entry stood and can no longer be
    // read once the record is written. A new entry keeps parent 0, child count -1 and no old
    // record.
    if (!isNew && validRecNum(recNum)) {
        const int16_t pos = EdListItemToIndex(list, int16_t(recNum), kEdListMainIndex);
        childCount = pos > 0 ? EdListGetChildCount(nullptr, list, pos, true) : int16_t(-1);
        oldParent = EdListGetParent(nullptr, list, int16_t(recNum));
        old = list->CopyElement(int16_t(recNum));
    }
    const int32_t written = EdListSimpleWriteLegacy(list, recNum, record);
    if (written < 1) {
        warnNoRecNum();
        return written;
    }
    const int16_t rec = int16_t(written);
    if (extra) {
        list->proc(newView, kEdProcWriteExtra, rec, extra, 0);
    }
    // The main index is updated before the other indexes and before the views are copied from
    // them.
    EdListUpdateMainIndex(nullptr, list, newView, oldView, rec, oldParent, childCount, isNew, true);
    if (isNew) {
        EdListInsertInOtherIndexes(list, rec, newView > 0 ? 1 : 0);
    } else {
        // With an unchanged view the one entry is named; a change of view passes 0 instead. The
        // old values go along in both cases.
        list->ResortMyIndexes(newView == oldView ? rec : int16_t(0), old.get());
    }
    refreshViews(list);
    list->UpdateElfLists(isNew ? EdListElfChange::Insert : EdListElfChange::Change, rec, old.get(),
                         list->GetElement(rec));
    // Posted after indexes and views are up to date, so that a listener reading the list finds the
    // entry in its new place.
    postListNotice(
        true, NOTIFY_EDLISTCHANGED, kNotificationSourceLocal, rec, list->listId,
        changeRecord(isNew ? 1 : 0, oldView, newView, -1, oldParent, EdListGetParent(nullptr, list, rec)));
    // A new entry adds just its own full path. A change can rename or move an entry that has
    // others below it, so the paths are marked stale as a whole.
    if (isNew)
        EdListFullPathAdded(list, rec);
    else
        list->fullPathStale = true;
    if (EdListView* v = list->View(newView)) {
        v->lastSavedRecNum = rec;
    }
    return rec;
}

// Marks an entry as changed by writing its own copy back with no edits. A list outside the legacy
// two needs a connection for this; without one nothing happens.
void EdListType::SetDirtyBit(EdListConnection* c, int16_t recNum) {
    if (EdListIsLegacyID(listId)) {
        auto copy = CopyElement(recNum);
        EdListSimpleWriteLegacy(this, recNum, *copy);
    } else if (c) {
        auto copy = CopyElement(recNum, c);
        EdListSimpleWrite(c, this, recNum, *copy);
    }
}

// Starts the tree walk at depth 0, the one depth from which parents are made active too.
void EdListSetItemActiveBase(EdListConnection* c, EdListType* list, int16_t recNum, bool active) {
    if (list && recNum > 0) {
        setActiveTree(c, list, recNum, active, 0);
    }
}

// ---- Deleting -------------------------------------------------------------------------------------------

bool EdListDeleteElement(EdListConnection* c, EdListType* list, int16_t view, int16_t recNum) {
    if (!list || recNum <= 0) {
        return false;
    }
    if (EdListIsLegacyID(list->listId)) {
        EdListDeleteElementLegacy(list, view, recNum, true);
        return true;
    }
    if (!c) {
        return false;
    }
    // What the kind removes with the entry (an employee's payroll data) goes in the same store
    // transaction: both or neither reach the file.
    c->beginTransaction();
    // The kind answers 0 when its part is done; any other answer keeps the record from being
    // deleted and ends the transaction without commit.
    const bool prepared = list->proc(view, kEdProcWillDelete, recNum, reinterpret_cast<intptr_t>(c), 0) == 0;
    const bool deleted = prepared && c->deleteRecord(*list, recNum);
    // The end is called whatever happened before, so the begin is always matched. The list in
    // memory still holds the entry here; ObjMgrUpdateEdListAfterDelete removes it when the save is
    // followed.
    const bool committed = c->endTransaction(deleted);
    return deleted && committed;
}

// Replaces the stored record by a blank one marked deleted and frees its number for reuse. An
// entry without a position in the main index is left alone.
void EdListDeleteElementLegacy(EdListType* list, int16_t view, int16_t recNum, bool notify) {
    if (!list || recNum <= 0 || EdListItemToIndex(list, recNum, kEdListMainIndex) <= 0) {
        return;
    }
    // Asked while the entry still has its values; the notice at the end needs the view after they
    // are gone.
    const int16_t entryView = viewOf(list, recNum);
    list->proc(view, kEdProcDidDelete, recNum, 0, 0);
    auto blank = list->NewDefaultElement();
    list->proc(view, kEdProcSetRecordDeleted, reinterpret_cast<intptr_t>(blank.get()), 1, 0);
    blank->SetDeleted(true);
    EdListItemHdrType* element = list->GetElement(recNum);
    // Runs before the element is marked deleted, so that the entry is removed by its live values.
    list->UpdateElfLists(EdListElfChange::Remove, recNum, element, nullptr);
    // The count has 8 bits, so 255 is followed by 0.
    const uint8_t delCount = uint8_t(element->GetDelCount() + 1);
    blank->SetDelCount(delCount);
    blank->recNum = recNum;
    element->SetDeleted(true);
    list->WriteElement(nullptr, recNum, *blank);
    // The element is fetched again, as the write of the blank record may have replaced it.
    list->GetElement(recNum)->SetDeleted(true);
    list->SetDelCountForRecNum(recNum, delCount);
    // The entry moves to the last live position before the count drops, which puts it first among
    // the free ones. With count 5 it goes to position 5, count becomes 4, and the next new entry
    // takes position 5.
    EdListItemMoveInAllIndexes(list, recNum, list->count);
    list->count = int16_t(list->count - 1);
    list->InvalidateTotCache();
    // Without notify, marking the full paths stale and telling the listeners is left to the
    // caller.
    if (notify) {
        list->fullPathStale = true;
        postListNotice(true, NOTIFY_EDLISTDELETE, kNotificationSourceLocal, recNum, list->listId,
                       changeRecord(0, entryView, 0, -1, 0, 0));
    }
}

// ---- Following the store --------------------------------------------------------------------------------

void ObjMgrUpdateEdListAfterInsert(EdListType* list, int16_t recNum, const EdListItemHdrType& record,
                                   bool userOrder, QStringView source) {
    if (!list || !validRecNum(recNum)) {
        return;
    }
    const int16_t livePos = EdListItemToIndex(list, recNum, kEdListMainIndex);
    if (livePos > 0 && !list->GetElement(recNum)->GetDeleted()) {
        // Already in the list: the store reports it again, so it is a change.
        const int16_t v = viewOf(list, recNum);
        ObjMgrUpdateEdListAfterMutate(list, recNum, v, v, record, userOrder, source);
        return;
    }
    // A number beyond fileCount also fills the gap before it. With fileCount 10 and record 13,
    // positions 11 to 13 receive 11 to 13; record 13 then moves into the live part, while 11 and
    // 12 stay behind as free numbers.
    if (recNum > list->fileCount) {
        list->EdListNewItem(recNum);
        for (int i = 1; i <= kEdListDisplayIndex; ++i) {
            if (list->IndexKept(i)) {
                auto& idx = list->Index(i);
                for (int16_t p = int16_t(list->fileCount + 1); p <= recNum; ++p) {
                    idx[size_t(p)] = p;
                }
            }
        }
        list->fileCount = recNum;
    }
    list->count = int16_t(list->count + 1);
    EdListItemMoveInAllIndexes(list, recNum, list->count);
    // The element is filled before the kind is asked for its view and before it is sorted, since
    // both depend on the entry's values.
    list->FillListRecord(recNum, record, nullptr);
    list->GetElement(recNum)->SetDeleted(false);
    list->GetElement(recNum)->SetCreatedThisSession(true);
    list->proc(0, kEdProcListChanged, recNum, 0, 0);
    const int16_t view = viewOf(list, recNum);
    // During an update from the store the entry stays at the last live position: sorting, view
    // copies and dependent lists are skipped, and the full paths are marked stale further down
    // instead of extended.
    if (!list->updatingFromStore) {
        EdListUpdateMainIndex(nullptr, list, view, 0, recNum, 0, -1, true, userOrder);
        EdListInsertInOtherIndexes(list, recNum, view > 0 ? 1 : 0);
        refreshViews(list);
        list->UpdateElfLists(EdListElfChange::Insert, recNum, nullptr, list->GetElement(recNum));
    }
    list->InvalidateTotCache();
    if (list->listId == kAccntsListID) {
        NotifyAll(true, NOTIFY_NEWACCOUNTCREATED, NoticeValue(source), int32_t(recNum));
    }
    postListNotice(true, NOTIFY_EDLISTCHANGED, source, recNum, list->listId,
                   changeRecord(1, view, view, -1, 0, EdListGetParent(nullptr, list, recNum)));
    if (list->updatingFromStore)
        list->fullPathStale = true;
    else
        EdListFullPathAdded(list, recNum);
}

// Takes a saved change into the list. The steps run in a fixed order: remember the old state, fill
// the element, sort, then compare old and new to decide which special notices go out.
void ObjMgrUpdateEdListAfterMutate(EdListType* list, int16_t recNum, int16_t oldView, int16_t newView,
                                   const EdListItemHdrType& record, bool userOrder, QStringView source) {
    if (!list || !validRecNum(recNum)) {
        return;
    }
    const int16_t pos = EdListItemToIndex(list, recNum, kEdListMainIndex);
    if (pos <= 0) {
        // Not in the list yet (its insert was not seen): it arrives now.
        ObjMgrUpdateEdListAfterInsert(list, recNum, record, userOrder, source);
        return;
    }
    const int16_t childCount = EdListGetChildCount(nullptr, list, pos, true);
    const int16_t oldParent = EdListGetParent(nullptr, list, recNum);
    // The copy is the only source of the old values once FillListRecord has run; the sort and the
    // comparisons below rely on it.
    auto old = list->CopyElement(recNum);
    const bool wasHidden = old->GetIsHidden();

    list->FillListRecord(recNum, record, nullptr);
    list->GetElement(recNum)->SetDeleted(false);
    list->InvalidateTotCache();
    list->proc(newView, kEdProcListChanged, recNum, 0, 0);
    if (!list->updatingFromStore) {
        EdListUpdateMainIndex(nullptr, list, newView, oldView, recNum, oldParent, childCount, false,
                              userOrder);
        list->ResortMyIndexes(newView == oldView ? recNum : int16_t(0), old.get());
        for (int16_t v = 1; v < list->viewCount; ++v) {
            CopyIndex(list, v);
        }
        list->UpdateElfLists(EdListElfChange::Change, recNum, old.get(), list->GetElement(recNum));
    }
    const EdListItemHdrType* now = list->GetElement(recNum);
    // A change of the hidden flag gets a notice of its own, ahead of the general one.
    if (wasHidden != now->GetIsHidden()) {
        list->fullPathStale = true;
        NotifyAll(true, NOTIFY_EDLISTACTIVECHANGED, NoticeValue(source),
                  EdListNoticeValue(recNum, list->listId));
    }
    // The cast gives null for kinds other than accounts, which skips the block.
    if (const auto* oldAccnt = dynamic_cast<const Accnt*>(old.get())) {
        const auto* newAccnt = dynamic_cast<const Accnt*>(now);
        // Two unset balances count as the same, and two set ones are compared by value. Set
        // against unset is a change.
        const bool balSame =
            oldAccnt->endingBal == newAccnt->endingBal ||
            (oldAccnt->endingBal && newAccnt->endingBal && *oldAccnt->endingBal == *newAccnt->endingBal);
        if (!balSame) {
            NotifyAll(true, NOTIFY_ACCNTBALCHANGED, NoticeValue(source), int32_t(recNum));
        }
        // The last value carries the old account in the high 16 bits and the new one in the low:
        // from 7 to 9 gives (7 << 16) | 9 = 458761.
        if (oldAccnt->reimbAccnt != newAccnt->reimbAccnt) {
            NotifyAll(
                true, NOTIFY_REIMBACCNTCHANGED, NoticeValue(source), int32_t(recNum),
                int32_t((uint32_t(uint16_t(oldAccnt->reimbAccnt)) << 16) | uint16_t(newAccnt->reimbAccnt)));
        }
    }
    postListNotice(true, NOTIFY_EDLISTCHANGED, source, recNum, list->listId,
                   changeRecord(0, oldView, newView, -1, oldParent, EdListGetParent(nullptr, list, recNum)));
    list->fullPathStale = true;
    if (const auto* oldItem = dynamic_cast<const Item*>(old.get())) {
        const auto* newItem = dynamic_cast<const Item*>(now);
        // The high half of the value tells which account changed, 2 for invAccnt and 1 for
        // postAccnt. For record 5 that gives 131077 and 65541, so one save can send both.
        if (oldItem->invAccnt != newItem->invAccnt) {
            NotifyAll(true, NOTIFY_ITEMACCNTCHANGED, NoticeValue(source), (2 << 16) + recNum,
                      int32_t(newItem->invAccnt));
        }
        if (oldItem->postAccnt != newItem->postAccnt) {
            NotifyAll(true, NOTIFY_ITEMACCNTCHANGED, NoticeValue(source), (1 << 16) + recNum,
                      int32_t(newItem->postAccnt));
        }
        // A changed invAccnt sends this notice besides its own; a changed cogsAccnt sends only
        // this one.
        if (oldItem->invAccnt != newItem->invAccnt || oldItem->cogsAccnt != newItem->cogsAccnt) {
            NotifyAll(true, NOTIFY_EDLISTCHANGEWASMAJOR, NoticeValue(source),
                      EdListNoticeValue(recNum, list->listId));
        }
    }
}

// The view comes from the caller, who must find it out while the element still exists.
void ObjMgrUpdateEdListAfterDelete(EdListType* list, int16_t recNum, int16_t view, QStringView source) {
    if (!list || !validRecNum(recNum)) {
        return;
    }
    list->proc(view, kEdProcDidDelete, recNum, 0, 0);
    // Only an entry that has a position lowers the count, so a delete for a number the list does
    // not hold leaves the count right.
    if (EdListItemToIndex(list, recNum, kEdListMainIndex) > 0) {
        list->UpdateElfLists(EdListElfChange::Remove, recNum, list->GetElement(recNum), nullptr);
        EdListItemMoveInAllIndexes(list, recNum, list->count);
        list->count = int16_t(list->count - 1);
    }
    list->InvalidateTotCache();
    // The element goes last, after the kind and the dependent lists have used its values.
    list->SetElement(recNum, nullptr);
    list->fullPathStale = true;
    postListNotice(false, NOTIFY_EDLISTDELETE, source, recNum, list->listId,
                   changeRecord(0, view, 0, 0, 0, 0));
}

void EdListFollowStoreSave(const EdListSaveNotice& notice) {
    const auto listFor = [](const EdListSavedObject& saved) -> EdListType* {
        EdListType* list = EdListType::ListForEntity(saved.entity);
        // Lists that are not loaded are passed over, as are the legacy ones, whose writes have
        // already updated them.
        if (!list || !list->loaded || EdListIsLegacyID(list->listId)) {
            return nullptr;
        }
        if (!validRecNum(saved.recNum)) {
            TF_ERROR_TEXT(kEdListErrRecNumRange, saved.recNum, 1,
                          QStringLiteral("A record number of %1 is beyond what a list reference holds.")
                              .arg(saved.entity));
            return nullptr;
        }
        return list;
    };
    // Display-order maps are not kept yet: every list is in factory sort order.
    const bool userOrder = false;

    std::vector<const EdListSavedObject*> inserted;
    for (const auto& saved : notice.inserted) {
        // An insert without a record has nothing to fill the entry from and is skipped, before the
        // sort reads its level.
        if (saved.record) {
            inserted.push_back(&saved);
        }
    }
    // Parents before their children, so that each child finds its parent placed.
    std::stable_sort(inserted.begin(), inserted.end(),
                     [](const EdListSavedObject* a, const EdListSavedObject* b) {
                         // Only the level is compared, and the stable sort keeps equal levels in
                         // notice order: levels 2, 0, 1, 0 become 0, 0, 1, 2.
                         return a->record->GetSublevel() < b->record->GetSublevel();
                     });
    for (const EdListSavedObject* saved : inserted) {
        EdListType* list = listFor(*saved);
        if (!list) {
            continue;
        }
        // The number leaves the free set and enters the used set before the list is updated, so
        // code run by the notices already finds it taken.
        list->usedRecNums.add(saved->recNum);
        list->freeRecNums.remove(saved->recNum);
        list->delCounts[saved->recNum] = saved->record->GetDelCount();
        ObjMgrUpdateEdListAfterInsert(list, int16_t(saved->recNum), *saved->record, userOrder, notice.source);
    }
    for (const auto& saved : notice.updated) {
        EdListType* list = saved.record ? listFor(saved) : nullptr;
        if (!list) {
            continue;
        }
        const int16_t rec = int16_t(saved.recNum);
        // The old view is asked by number from the list's element and the new one from the saved
        // record. Both are needed before the update, which overwrites the element.
        const int16_t oldView = viewOf(list, rec);
        const int16_t newView =
            int16_t(list->proc(0, kEdProcGetItemView, reinterpret_cast<intptr_t>(saved.record.get()), 0, 0));
        ObjMgrUpdateEdListAfterMutate(list, rec, oldView, newView, *saved.record, userOrder, notice.source);
    }
    for (const auto& saved : notice.deleted) {
        // A delete may come without a record, so entity and number alone must be enough here.
        EdListType* list = listFor(saved);
        if (!list) {
            continue;
        }
        const int16_t rec = int16_t(saved.recNum);
        const int16_t view = viewOf(list, rec);
        list->freeRecNums.add(saved.recNum);
        list->usedRecNums.remove(saved.recNum);
        // Raising the count lets a later entry with the same number be told from this one; after
        // 255 it starts again at 0.
        list->delCounts[saved.recNum] = uint8_t(list->GetDelCountForRecNum(saved.recNum) + 1);
        ObjMgrUpdateEdListAfterDelete(list, rec, view, notice.source);
    }
}

// ---- Adding from typed text -----------------------------------------------------------------------------

namespace {

// The typed text's parent (the levels before its last colon) and its own name; false after a warning when
// the parent is missing or cannot have sub-entries.
bool splitTypedName(EdListType* list, int16_t view, const QString& text, QObject* window, QString* name,
                    int16_t* parent);

} // namespace

int16_t EdListAddTypedName(EdListType* list, int16_t view, int16_t nameType, QObject* window, int16_t kind,
                           const QString& name, int16_t flags) {
    if (!list || name.isEmpty()) {
        return -1;
    }
    const EdListInlineaddFn& add = inlineaddHandler();
    // Tested before the text is split, so no warning about a parent appears when nothing could be
    // added.
    if (!add) {
        return -1;
    }
    QString own;
    int16_t parent = 0;
    if (!splitTypedName(list, view, name, window, &own, &parent)) {
        return -1;
    }
    const int16_t added = add(list, view, own, parent, window, nameType);
    // A handler answer of 0 or less becomes -1, the one failure value of this function.
    return added > 0 ? added : int16_t(-1);
}

namespace {

bool splitTypedName(EdListType* list, int16_t view, const QString& text, QObject* window, QString* name,
                    int16_t* parent) {
    *parent = 0;
    *name = text;
    // The last colon separates the entry from its parents: "Repairs:Roof:Gutter" gives the parent
    // text "Repairs:Roof" and the name "Gutter". Text without a colon stays whole and keeps parent
    // 0.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        return true;
    }
    const QString parentText = text.left(colon);
    *name = text.mid(colon + 1);
    QString listName;
    // The list's name is fetched up front because both warnings below include it.
    list->proc(view, kEdProcGetListName, reinterpret_cast<intptr_t>(&listName), 0, 0);
    *parent = EdListStringToItem(list, view, parentText, kSearchExact);
    if (*parent <= 0) {
        TFWarnMsg(parentText + GetIndNSString(2000, kEdListWarnParentMissing1) + listName +
                      GetIndNSString(2000, kEdListWarnParentMissing2),
                  window);
        return false;
    }
    if (!EdListCanItemHaveSubs(list, view, *parent)) {
        TFWarnMsg(GetIndNSString(2000, kEdListWarnNoSubs1) + listName +
                      GetIndNSString(2000, kEdListWarnNoSubs2),
                  window);
        return false;
    }
    return true;
}

} // namespace

int16_t EdListTryAddingItemBase(EdListType* list, int16_t view, int16_t flag, const QString& text,
                                QObject* window) {
    if (!list || text.isEmpty()) {
        return -1;
    }
    int16_t parent = 0;
    QString name;
    if (!splitTypedName(list, view, text, window, &name, &parent)) {
        return -1;
    }
    const EdListInlineaddFn& add = inlineaddHandler();
    if (!add) {
        return -1;
    }
    QObject* mainWindow = TFAlertPresenter().mainWindow();
    if (list->listId == kEmployeesListID) {
        EdListType* names = EdListTypeToList(kNamesListID);
        // An employee is added through the names list, so the number the handler returns belongs
        // to that list and is used only to detect failure. The employee's own number is read from
        // the employees view.
        if (!names || add(names, view, name, 1, mainWindow, kEmployeeNameType) <= 0) {
            return -1;
        }
        const EdListView* v = list->View(view);
        return v && v->lastSavedRecNum > 0 ? v->lastSavedRecNum : int16_t(-1);
    }
    const int16_t added = add(list, view, name, parent, mainWindow, 0);
    return added > 0 ? added : int16_t(-1);
}

// Opens the edit form for a new entry with the typed text as its name, and answers the saved
// number or -1. The view's edit state is set aside for that time and brought back at the end.
int16_t EdListSetUpItemBase(EdListType* list, const QString& text, QObject* window, int16_t view,
                            int32_t value) {
    if (!list) {
        return -1;
    }
    CEdListSave save(list, view);
    EdListViewEditBase* edit = save.Save();
    if (!edit) {
        return -1;
    }
    EdListView* v = list->View(save.view());
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> connection = store ? store->newEditConnection() : nullptr;
    // The list only borrows the connection, which this function owns; the pointer is cleared again
    // before the connection is destroyed on return. Without an open store it is null.
    list->connection = connection.get();
    int16_t answer = -1;
    // The view asked for names the kind of the new entry also where the list keeps it in another view.
    if (list->proc(view, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(edit),
                   reinterpret_cast<intptr_t>(&text), 0) == 0) {
        v->editItemFilled = true;
        list->proc(save.view(), kEdProcOpenEditForm, 0, reinterpret_cast<intptr_t>(window), 1);
        // Read before Restore, which brings back the earlier edit state.
        answer = v->lastSavedRecNum > 0 ? v->lastSavedRecNum : int16_t(-1);
    }
    list->connection = nullptr;
    // The buffer is released also when the kind refused the name and no form was opened.
    list->proc(save.view(), kEdProcReleaseEditData, reinterpret_cast<intptr_t>(edit), 0, 0);
    save.Restore();
    return answer;
}

// Runs an importer against a list with the edit state set aside. Failure is answered with 0 here,
// not with -1 as in the functions above.
int16_t EdListImportNewItem(EdListConnection* connection, EdListType* list, int16_t view, int32_t value,
                            EdListImporter& importer) {
    if (!list) {
        return 0;
    }
    CEdListSave save(list, view);
    if (!save.Save()) {
        return 0;
    }
    // The importer receives a pointer to this local. The guard is declared after it and so is
    // destroyed first, which clears the pointer while the local still exists.
    const EdListImportInfo info{list, save.view(), value};
    // The importer forgets the list and the edit state comes back also when the import throws.
    struct Restore {
        CEdListSave& save;
        EdListImporter& importer;
        ~Restore() {
            importer.SetEdListInfo(nullptr);
            save.Restore();
        }
    } restore{save, importer};
    importer.SetEdListInfo(&info);
    const bool imported = importer.Import(connection);
    // The return value is worked out before the guard's destructor runs, so the number is read
    // from the import's state and not from the restored one.
    const EdListView* v = list->View(save.view());
    // A failed import may have written the entry before it gave up: its number is no saved entry.
    return imported && v && v->lastSavedRecNum > 0 ? v->lastSavedRecNum : int16_t(0);
}
