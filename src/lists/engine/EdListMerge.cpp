/*
 * Merges one list entry into another, purges the entries that nothing marked as used, and works
 * out counts, balances and description texts. A merge and a purge each run in one transaction of
 * an EdListConnection, ended with commit only when their steps succeeded. Work specific to a list
 * goes through its proc messages, and the meaning of the answer depends on the message. A purge
 * has a fixed order: bit maps for the lists, marking of uses, deletion of unmarked entries,
 * release of the maps. The EdListPurge slots, indexed by list id, carry the state between these
 * phases, while counts are cached in the list itself.
 */
#include "lists/engine/EdListMerge.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/Progress.h"
#include "core/base/Undo.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

// Gives nullptr for a list id without a slot. InitializePurge takes that as a failure, Purge as
// nothing to do.
EdListPurge* purgeOf(const EdListType* list, std::vector<EdListPurge>& purges) {
    if (!list || list->listId < 0 || size_t(list->listId) >= purges.size()) {
        return nullptr;
    }
    return &purges[size_t(list->listId)];
}

// The accounts merge warning; true when the user chose to merge.
bool confirmAccountsMerge(TFWindowRef window) {
    AlertRequest request;
    request.kind = 0;
    request.style = AlertRequest::Style::Critical;
    request.message = AppServices::localizedString(QStringLiteral("mergeAccountsAlertTitle"));
    request.informativeText = AppServices::localizedString(
        QStringLiteral("Merging accounts will affect transactions from closed periods and could also affect "
                       "previous financial reports."));
    request.hasInformativeText = true;
    request.buttons = {AppServices::localizedString(QStringLiteral("Cancel")),
                       AppServices::localizedString(QStringLiteral("mergeAccountsAlertButtonTitle"))};
    // Buttons are numbered from 1 in the order given, so both the default and the escape button
    // are Cancel, and only an explicit choice of button 2 merges.
    request.defaultButton = 1;
    request.escapeButton = 1;
    // Without a window that can take a sheet the warning is still shown, application-modal.
    request.sheetParent = window && TFAlertPresenter().canBeSheeted(window) ? window : nullptr;
    return TFAlertPresenter().present(request).button == 2;
}

// The merge inside its store transaction; false at the first step that failed.
bool mergeSteps(EdListConnection* c, EdListType* list, int16_t view, int16_t from, int16_t into,
                TFWindowRef window) {
    // For this message 0 means failure. The error carries the list id in its upper 16 bits, so
    // list id 3 is reported as 0x00030000.
    if (list->proc(view, kEdProcMerge, from, into, reinterpret_cast<intptr_t>(c)) == 0) {
        TF_ERROR(kEdListErrMergeFailed, int32_t(uint32_t(uint16_t(list->listId)) << 16), 1);
        return false;
    }
    // The view stops naming the entry as its edited record before that entry is deleted.
    EdListView* v = list->View(view);
    if (v && v->editRecNum == from) {
        v->editRecNum = -1;
    }
    // The time data service is optional: without one the step counts as done, but a service that
    // answers false stops the merge.
    const auto& timeMerge = EdListServices().timeItemMerge;
    if (timeMerge && !timeMerge(c, list->listId, from, into)) {
        return false;
    }
    // Sent before the deletion, while the entry is still there, and with the connection, so that
    // receivers can work inside the same open transaction.
    NotifyAll(true, NOTIFY_EDLISTMAYMERGE, NoticeValue(), EdListNoticeValue(from, list->listId),
              int32_t(into), NoticeValue::pointer(c));
    // The deletion reports failure in two ways, by its result and through this flag; either one
    // must keep the merge from being committed.
    bool deleteFailed = false;
    if (!EdListDoDelete(list, view, from, false, false, window, c, &deleteFailed) || deleteFailed) {
        return false;
    }
    UndoFreeDataForWindow(v ? v->listWindow : nullptr);
    return true;
}

} // namespace

std::vector<EdListPurge> EdListMakePurges() {
    return std::vector<EdListPurge>(kEdListPurgeSlots);
}

// ---- Merging --------------------------------------------------------------------------------------------

bool EdListDoMerge(EdListConnection* c, EdListType* list, int16_t view, int16_t from, int16_t into,
                   int16_t question, TFWindowRef window) {
    if (!list || (from == 0 && into == 0) || from <= 0 || into <= 0 || from == into) {
        return false;
    }
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(list->listId)) {
        return false;
    }
    if (view < 0 || view >= list->viewCount) {
        view = 0;
    }
    // Deleting an entry with sub-entries would leave them without their parent, so such a merge is
    // refused with a warning.
    if (EdListGetChildCount(c, list, from, false) > 0) {
        TFWarnMsg(kEdListWarnMergeHasSubs, window);
        return false;
    }
    // The list can answer 1 to refuse without a further message here, or 2 to skip the merge
    // question; after any other answer the question is asked if the caller gave one.
    const intptr_t check = list->proc(view, kEdProcMergeCheck, from, into, 0);
    if (check == 1) {
        return false;
    }
    // From here on the kind hears how the merge ended, declined or not.
    auto declined = [&] {
        list->MergeEnded(from, into, false);
        return false;
    };
    if (check != 2 && question != 0 &&
        !YesNoMsg(QString(), GetIndNSString(kEdListMergeQuestionGroup, kEdListMergeQuestionText),
                  GetIndNSString(kEdListMergeQuestionGroup, uint16_t(question)), true, window)) {
        return declined();
    }
    // Accounts get this second warning even when the question above was skipped.
    if (list->listId == kAccntsListID && !confirmAccountsMerge(window)) {
        return declined();
    }
    // Owns a connection made here until the function returns; c only points to it. A connection
    // passed in stays the caller's.
    std::unique_ptr<EdListConnection> own;
    if (!c) {
        EdListDocumentStore* store = EdListCurrentStore();
        own = store ? store->newEditConnection() : nullptr;
        c = own.get();
        if (!c) {
            return declined();
        }
    }
    c->beginTransaction();
    const bool merged = mergeSteps(c, list, view, from, into, window);
    // A failed step ends the transaction without commit: nothing of the merge reaches the file.
    const bool committed = c->endTransaction(merged);
    // The list hears of success only after the commit went through, not merely after the steps
    // did.
    list->MergeEnded(from, into, merged && committed);
    if (merged && committed) {
        if (const auto& announce = EdListServices().announce) {
            announce();
        }
    }
    return merged && committed;
}

// ---- Purging --------------------------------------------------------------------------------------------

bool EdListType::InitializePurge(EdListConnection*, std::vector<EdListPurge>& purges) {
    EdListPurge* purge = purgeOf(this, purges);
    if (!purge) {
        return false;
    }
    // Drops a map left from an earlier run. A list that is not purged keeps none, so marks on its
    // entries have no effect.
    purge->setUsedBitmap(nullptr);
    if (!purge->purgeList()) {
        return true;
    }
    // Bits are indexed by record number, so the map needs one more than the highest: 40 gives bits
    // 0 to 40. An empty list still gets one bit.
    purge->setUsedBitmap(std::make_unique<TFBitMap>(std::max<int32_t>(HighestUsedRecNum() + 1, 1)));
    return true;
}

// Deletes the unmarked entries of a list whose purge is switched on. InitializePurge and the
// marking must come first, because without a bit map no entry counts as used.
bool EdListType::Purge(EdListConnection* c, std::vector<EdListPurge>& purges, const DateType&) {
    EdListPurge* purge = purgeOf(this, purges);
    if (!purge || !purge->purgeList()) {
        return true;
    }
    const TFBitMap* used = purge->usedBitmap();
    const int32_t highest = std::min<int32_t>(HighestUsedRecNum(), kEdListMaxRecNum);
    const bool tree = VIEW_HAS_SUBS(this, 0);
    // Children go before their parents: the deepest level first.
    for (int level = tree ? kMaxSubLevel : 0; level >= 0; --level) {
        for (int32_t r = 1; r <= highest; ++r) {
            const int16_t rec = int16_t(r);
            // Counted before any entry is skipped, to match the steps that EdListPurgeLists
            // announces for each level and record number.
            Percent(1);
            if (rec == kEdListRootRecNum) {
                continue;
            }
            const EdListItemHdrType* e = GetElement(rec);
            if (e->GetDeleted() || EdListItemToIndex(this, rec, kEdListMainIndex) <= 0) {
                continue;
            }
            if (tree && e->GetSublevel() != level) {
                continue;
            }
            // Marking an entry also marks its ancestors, so a parent found unmarked here has no
            // marked sub-entry below it.
            if (used && used->GetBit(r)) {
                continue;
            }
            // Entries deleted so far are not restored here; the caller must end its transaction
            // without commit.
            if (!EdListDeleteElement(c, this, 0, rec)) {
                return false;
            }
        }
    }
    return true;
}

void EdListType::TerminatePurge(std::vector<EdListPurge>& purges) {
    if (EdListPurge* purge = purgeOf(this, purges)) {
        purge->setUsedBitmap(nullptr);
    }
}

// The purges need a slot for each list of the table, since the list id is the index.
bool EdListPurgeLists(EdListConnection* c, std::vector<EdListPurge>& purges, const DateType& date) {
    EdListTable* table = EdListDocumentTable();
    if (!c || !table || purges.size() < size_t(kEdListTableSize)) {
        return false;
    }
    std::vector<EdListType*> lists;
    for (const auto& slot : table->slots) {
        if (slot) {
            lists.push_back(slot.get());
        }
    }
    c->beginTransaction();
    bool ok = true;
    // All maps must exist before any marking starts, because one list can mark entries of another
    // and EdListMarkUsedBase ignores a mark for a list without a map.
    for (EdListType* list : lists) {
        if (!list->InitializePurge(c, purges)) {
            ok = false;
            break;
        }
    }
    ok = ok && EdListRunPurgeMarkers(c, purges);
    for (EdListType* list : lists) {
        if (!ok) {
            break;
        }
        // Here 0 means success, unlike the answer to kEdProcMerge.
        ok = list->proc(0, kEdProcMarkUses, reinterpret_cast<intptr_t>(&purges),
                        reinterpret_cast<intptr_t>(&date), reinterpret_cast<intptr_t>(c)) == 0;
    }
    // The window counts ten steps a list and one for every record number each level looks at.
    int64_t steps = 0;
    for (EdListType* list : lists) {
        steps += 10;
        // A flat list with highest record number 200 adds 210 steps when it is purged and 10 when
        // it is not.
        if (const EdListPurge* purge = purgeOf(list, purges); purge && purge->purgeList()) {
            const int64_t levels = VIEW_HAS_SUBS(list, 0) ? kMaxSubLevel + 1 : 1;
            steps += levels * std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
        }
    }
    DoWorking(std::max<int64_t>(steps, 1), kWorkingOrdinary,
              AppServices::localizedString(QStringLiteral("WS_PURGE")));
    // Deletion starts only after every list has marked its uses; an earlier start could remove an
    // entry that a later list still needs.
    for (EdListType* list : lists) {
        if (!ok) {
            break;
        }
        ok = list->Purge(c, purges, date);
        Percent(10);
    }
    EndWorking();
    // Runs after a failure too, also for lists whose map was never made, so no map outlives the
    // purge.
    for (EdListType* list : lists) {
        list->TerminatePurge(purges);
    }
    // A purge that stopped part way commits nothing.
    const bool committed = c->endTransaction(ok);
    return ok && committed;
}

intptr_t EdListMarkUsedBase(EdListType* list, int16_t recNum, std::vector<EdListPurge>& purges) {
    EdListPurge* purge = purgeOf(list, purges);
    TFBitMap* used = purge ? purge->usedBitmap() : nullptr;
    if (!used || recNum <= 0) {
        return 1;
    }
    const bool tree = VIEW_HAS_SUBS(list, 0);
    // If 12 lies under 7 and 7 under 3, marking 12 sets all three bits. Marking 15 under 7 later
    // sets 15 and stops at 7, whose ancestors are already marked. The step limit bounds the climb,
    // and the root entry is never marked.
    for (int step = 0; step <= kMaxSubLevel + 1 && recNum > 0 && recNum != kEdListRootRecNum; ++step) {
        if (recNum >= used->size() || used->GetBit(recNum)) {
            break;
        }
        used->SetBit(recNum);
        if (!tree) {
            break;
        }
        recNum = EdListGetParent(nullptr, list, recNum);
    }
    return 1;
}

bool EdListIsMarkedUsed(const EdListType* list, int16_t recNum, const std::vector<EdListPurge>& purges) {
    if (!list || list->listId < 0 || size_t(list->listId) >= purges.size()) {
        return false;
    }
    const TFBitMap* used = purges[size_t(list->listId)].usedBitmap();
    return used && used->GetBit(recNum);
}

// ---- Counts ---------------------------------------------------------------------------------------------

void EdListSetViewIds(EdListView* view, const EdListViewIds& ids) {
    if (!view) {
        return;
    }
    view->windowId = ids.windowId;
    view->formId = ids.formId;
    view->popupListId = ids.popupListId;
    view->critResId = ids.critResId;
    view->hasSubs = ids.hasSubs;
    view->allowsSetUp = ids.allowsSetUp;
}

// Counts all entries, so the separator also appears when the view hides every one as inactive.
intptr_t EdListTwoChoiceCount(EdListType* list, int16_t view) {
    return EdListGetTot(list, view, kEdListTotAll) > 0 ? 3 : 2;
}

void EdListTwoChoiceName(intptr_t choice, intptr_t text, int16_t group, uint16_t name0, uint16_t name1) {
    // The text argument is the address of a QString carried as an integer; a null address is
    // ignored.
    auto* out = reinterpret_cast<QString*>(text);
    if (!out) {
        return;
    }
    if (choice == 0 || choice == 1) {
        *out = GetIndNSString(group, choice == 0 ? name0 : name1);
    } else if (choice == 2) {
        *out = QStringLiteral("-");
    } else {
        out->clear();
    }
}

intptr_t EdListMarkUsedMsg(EdListType* list, intptr_t p1, intptr_t p2) {
    if (auto* purges = reinterpret_cast<std::vector<EdListPurge>*>(p2)) {
        return EdListMarkUsedBase(list, int16_t(p1), *purges);
    }
    return 1;
}

void EdListSetDeletedMsg(intptr_t p1, intptr_t p2) {
    if (auto* record = reinterpret_cast<EdListItemHdrType*>(p1)) {
        record->SetDeleted(p2 != 0);
    }
}

// The default 0 reads as success for kEdProcMarkUses but as failure for kEdProcMerge, so a list
// whose entries can be merged must answer that message itself.
intptr_t EdListPlainProc(EdListType* list, int16_t message, intptr_t p1, intptr_t p2) {
    switch (message) {
    case kEdProcMarkUsed:
        return EdListMarkUsedMsg(list, p1, p2);
    case kEdProcShowListWindow:
        EdListOpenListWindow(list->listId);
        return 1;
    case kEdProcSetRecordDeleted:
        EdListSetDeletedMsg(p1, p2);
        return 0;
    default:
        return 0;
    }
}

int16_t EdListGetTot(EdListType* list, int16_t view, int16_t mode) {
    if (!list) {
        return 0;
    }
    if (view < 0 || view >= list->viewCount) {
        view = 0;
    }
    bool activeOnly = mode == kEdListTotActive;
    if (mode == kEdListTotAsShown) {
        const EdListView* v = list->View(view);
        activeOnly = v && v->hidesInactive;
    }
    // One cache holds all entries, the other the active ones, each indexed by view with a negative
    // value for not counted yet. A stored count is returned without recounting, so code that
    // changes entries or their active state has to reset it.
    auto& cache = list->totCounts[activeOnly ? 1 : 0];
    if (size_t(view) < cache.size() && cache[size_t(view)] >= 0) {
        return cache[size_t(view)];
    }
    int16_t n = EdListViewSize(list, view);
    if (activeOnly && n > 0) {
        // Positions start at 1 and first is the one before the view's range: with first 5 and n 3
        // the loop looks at 6, 7 and 8.
        const int16_t first = view > 0 ? std::max<int16_t>(EdListFirstInView(list, view), 0) : int16_t(0);
        int16_t active = 0;
        for (int16_t p = int16_t(first + 1); p <= first + n && p <= list->count; ++p) {
            if (EdListIsIndexActive(list, p, kEdListMainIndex)) {
                ++active;
            }
        }
        n = active;
    }
    // Views skipped by the growth get -1 and stay uncounted: asking for view 2 on an empty cache
    // leaves -1, -1 and the new count.
    if (cache.size() <= size_t(view)) {
        cache.resize(size_t(view) + 1, -1);
    }
    cache[size_t(view)] = n;
    return n;
}

// Relies on the main index placing sub-entries directly after their parent. From the first of
// entries with levels 1, 2, 2, 1 it adds the next two and stops at the fourth. An unknown entry
// gives a zero balance.
void EdListGetEndingBal(BalType& balance, EdListType* list, int16_t positionOrRecNum, bool isPosition) {
    balance = BalType();
    if (!list) {
        return;
    }
    const int16_t position =
        isPosition ? positionOrRecNum : EdListItemToIndex(list, positionOrRecNum, kEdListMainIndex);
    const int16_t rec = EdListIndexToItem(list, position, kEdListMainIndex);
    if (position <= 0 || rec <= 0) {
        return;
    }
    list->proc(0, kEdProcGetBalance, rec, reinterpret_cast<intptr_t>(&balance), 0);
    const uint8_t level = list->GetElement(rec)->GetSublevel();
    for (int16_t p = int16_t(position + 1); p <= list->count; ++p) {
        const int16_t sub = EdListIndexToItem(list, p, kEdListMainIndex);
        if (sub <= 0 || list->GetElement(sub)->GetSublevel() <= level) {
            break;
        }
        // Starts afresh for each sub-entry, so a list that leaves it untouched adds nothing
        // instead of repeating the previous amount.
        BalType part;
        list->proc(0, kEdProcGetBalance, sub, reinterpret_cast<intptr_t>(&part), 0);
        balance = BalAdd(balance, part);
    }
}

QString EdListGetNSDescription(EdListType* list, int16_t recNum, int16_t kind) {
    if (!list || kind < 0 || kind > 2) {
        return QString();
    }
    const QString fullName = EdListItemToNSString(list, recNum);
    if (kind == 0) {
        return fullName;
    }
    QString description;
    // A list that does not answer leaves the description empty, and the full name is used alone.
    list->proc(0, kEdProcGetDescription, recNum, reinterpret_cast<intptr_t>(&description), 0);
    if (kind == 1) {
        return description.isEmpty() ? fullName : description;
    }
    // Only the literal goes through arg, so a percent sign in the full name is kept as it is.
    return description.isEmpty() ? fullName : fullName + QStringLiteral(" (%1)").arg(description);
}
