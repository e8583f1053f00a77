/*
 * Implements the parts of a list that do not depend on its record kind: lookup by entity name,
 * writing and loading elements, dropping stale counts, and translating between record numbers and
 * index positions. A write through a connection goes to the store, and the list's own element is
 * filled in separately; without a connection the element changes at once. Kind-specific questions
 * go through the numbered list procedure, with pointers passed as integers. Work handed to a
 * connection waits for the outermost commit, and a small save object swaps one view's edit state
 * out and back.
 */
#include "lists/engine/EdList.h"

#include "core/base/ErrorHandler.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListWrite.h"
#include "lists/engine/ElfList.h"

#include <algorithm>

// ---- Connections ----------------------------------------------------------------------------------------

EdListConnection::~EdListConnection() = default;
EdListDocumentStore::~EdListDocumentStore() = default;

// Pairs a free number with the delete count kept for it, so a reused number carries its count
// along. On false neither output has been touched.
bool EdListConnection::getRecNum(EdListType& list, int32_t* recNum, uint8_t* delCount) {
    const int32_t n = list.GetFreeRecNum();
    if (n <= 0) {
        return false;
    }
    *recNum = n;
    *delCount = list.GetDelCountForRecNum(n);
    return true;
}

void EdListConnection::afterCommit(std::function<void()> work) {
    if (!work) {
        return;
    }
    // With nothing open there is no commit to wait for, so the work runs at once; otherwise it is
    // queued in call order.
    if (openLevel() <= 0) {
        work();
        return;
    }
    afterCommit_.push_back(std::move(work));
}

void EdListConnection::outermostEnded(bool committed) {
    std::vector<std::function<void()>> work;
    // The queue is emptied before any work runs: work that calls afterCommit again then adds to a
    // fresh queue, not to the vector being walked. After a rollback the swapped-out work is
    // dropped unrun.
    work.swap(afterCommit_);
    if (committed) {
        for (const auto& w : work) {
            w();
        }
    }
}

EdListItemHdrType* EdListConnection::cachedElement(int16_t listId, int16_t recNum) const {
    const auto it = cache_.find(cacheKey(listId, recNum));
    return it == cache_.end() ? nullptr : it->second.get();
}

// The cache owns the element and the answered pointer is borrowed. Setting the same list and
// number again destroys the earlier element, so pointers to it must not be kept across this call.
EdListItemHdrType* EdListConnection::setCachedElement(int16_t listId, int16_t recNum,
                                                      std::unique_ptr<EdListItemHdrType> element) {
    auto& slot = cache_[cacheKey(listId, recNum)];
    slot = std::move(element);
    return slot.get();
}

namespace {
EdListDocumentStore* gCurrentStore = nullptr;
}

EdListDocumentStore* EdListCurrentStore() {
    return gCurrentStore;
}

void EdListSetCurrentStore(EdListDocumentStore* store) {
    gCurrentStore = store;
}

// ---- The list object ------------------------------------------------------------------------------------

std::map<QString, EdListType*>& EdListType::entityName2EdList() {
    static std::map<QString, EdListType*> map;
    return map;
}

EdListType* EdListType::ListForEntity(const QString& entity) {
    const auto& map = entityName2EdList();
    const auto it = map.find(entity);
    return it == map.end() ? nullptr : it->second;
}

EdListType::EdListType(const QString& entity, int16_t id, int16_t views_, int16_t editSize_,
                       int16_t nameLength_, int16_t fullNameLength_, EdListCompareFn compare1,
                       EdListCompareFn compare2, EdListCompareFn compare3)
    : entityName(entity), listId(id), viewCount(views_), editSize(editSize_), nameLength(nameLength_),
      fullNameLength(fullNameLength_) {
    compare = {compare1, compare2, compare3, nullptr};
    if (listId == 0) {
        TF_ERROR(kEdListErrZeroListID, 0, 1);
    }
    // A later list with the same entity name takes over the entry, which is why the destructor
    // checks whose entry it is before erasing.
    entityName2EdList()[entityName] = this;
}

EdListType::~EdListType() {
    // Filtered lists that outlive their list follow it no more.
    for (auto& [key, elf] : elfLists) {
        if (elf) {
            elf->pEdList = nullptr;
            elf->elfListListItemID = -1;
        }
    }
    auto& map = entityName2EdList();
    const auto it = map.find(entityName);
    // Erase only an entry that still points here; a newer list registered under the same name must
    // stay findable.
    if (it != map.end() && it->second == this) {
        map.erase(it);
    }
}

int32_t EdListType::WriteElement(EdListConnection* c, int16_t recNum, const EdListItemHdrType& record) {
    // The list's own element changes only when the store reports the save (or at once for the lists
    // written without the store); a connection with its own copies sees the new values now.
    if (!c || c->keepsElementCache()) {
        EdListItemHdrType* element = GetElement(recNum, c);
        if (!AssignRecord(*element, record)) {
            return 0;
        }
        // The assignment has just overwritten the number with the one in the source record, so it
        // is set afterwards.
        element->recNum = recNum;
    }
    if (c) {
        // The caller's record is const and may carry another number, so a copy is stamped with
        // recNum and handed to the store. A record of another kind gives no copy and the write
        // answers 0.
        auto copy = NewRecordCopy(record);
        if (!copy) {
            return 0;
        }
        copy->recNum = recNum;
        if (!c->writeRecord(*this, recNum, *copy)) {
            return 0;
        }
    }
    return recNum;
}

bool EdListType::ElementIsBeingEdited(int16_t view, int16_t recNum) {
    const EdListView* v = View(view);
    return v && recNum == v->editRecNum;
}

void EdListType::LoadFromDatabase(const std::vector<EdListStoredRecord>& objects, EdListConnection* c) {
    for (const EdListStoredRecord& object : objects) {
        if (object.record) {
            EdListInitItemRecord(this, object, c);
        }
    }
}

void EdListType::FillListRecord(int16_t recNum, const EdListItemHdrType& record, EdListConnection* c) {
    // No connection is passed, so this changes the list's own element and not a connection's
    // cached copy.
    EdListItemHdrType* element = GetElement(recNum);
    if (AssignRecord(*element, record)) {
        element->recNum = recNum;
    }
    // Cleared before the kind's second part runs, so that part cannot read counts taken from the
    // old record.
    InvalidateTotCache();
    FillListRecordPart2(recNum, record, c);
}

bool EdListType::EdListNewItem(int16_t recNum) {
    if (recNum < 0) {
        return false;
    }
    // Positions equal record numbers in size only: for recNum 12 an index of 10 grows to 13 slots,
    // the new ones holding 0. Indexes without a compare function are skipped, and none ever
    // shrinks here.
    for (int i = 1; i <= kEdListDisplayIndex; ++i) {
        if (IndexKept(i) && indexes[size_t(i)].size() <= size_t(recNum)) {
            indexes[size_t(i)].resize(size_t(recNum) + 1, 0);
        }
    }
    InvalidateTotCache();
    return true;
}

void EdListType::EdListFree() {
    for (auto& index : indexes) {
        index.clear();
    }
    views.clear();
    count = 0;
    fileCount = 0;
    loaded = false;
    sortingDisabled = false;
    resortPending = false;
    fullPathCache.clear();
    fullPathStale = true;
    InvalidateTotCache();
    entityName2EdList().clear();
}

std::unique_ptr<EdListItemHdrType> EdListType::CopyElement(int16_t recNum, EdListConnection* c) {
    return NewRecordCopy(*GetElement(recNum, c));
}

void EdListType::SetItemActive(EdListConnection* c, int16_t recNum, bool active) {
    EdListSetItemActiveBase(c, this, recNum, active);
}

int16_t EdListType::TryAddingItem(int16_t view, int16_t flag, const QString& text, QObject* window) {
    return EdListTryAddingItemBase(this, view, flag, text, window);
}

int16_t EdListType::SetUpItem(const QString& text, QObject* window, int16_t view, int32_t value) {
    return EdListSetUpItemBase(this, text, window, view, value);
}

void EdListType::ResortMyIndexes(int16_t recNum, const EdListItemHdrType* oldRecord) {
    EdListResortMyIndexesBase(this, recNum, oldRecord);
}

int32_t EdListType::GetFreeRecNum() {
    return freeRecNums.takeFirst();
}

uint8_t EdListType::GetDelCountForRecNum(int32_t recNum) const {
    const auto it = delCounts.find(recNum);
    return it == delCounts.end() ? 0 : it->second;
}

const std::shared_ptr<EdListItemOwner>& EdListType::GetSelf(int16_t recNum) const {
    // The function answers a reference, so the empty case needs an object that outlives the call.
    // PeekElement is used because it does not create a missing element.
    static const std::shared_ptr<EdListItemOwner> none;
    const EdListItemHdrType* e = PeekElement(recNum);
    return e ? e->GetSelf() : none;
}

int16_t EdListType::MainIndexPosition(int16_t recNum) const {
    const EdListOrder& idx = indexes[size_t(kEdListMainIndex)];
    // Position 0 is never a real place, since the search starts at 1; that leaves 0 free to mean
    // absent.
    if (recNum < 0 || idx.size() < 2) {
        return 0;
    }
    const size_t p = idx.find(recNum, 1);
    return p < idx.size() ? int16_t(p) : int16_t(0);
}

void EdListType::InvalidateTotCache() {
    // The two kinds of cache mark unknown differently: a count of 0 is a valid answer, so counts
    // use -1, while boundaries are stored as position + 1 and can use 0.
    for (auto& counts : totCounts) {
        std::fill(counts.begin(), counts.end(), int16_t(-1));
    }
    std::fill(firstInViewCache.begin(), firstInViewCache.end(), 0);
    std::fill(lastInViewCache.begin(), lastInViewCache.end(), 0);
}

// An out-of-range view falls back to view 0; nullptr comes back only when the list has no views,
// so callers must still test for it.
EdListView* EdListType::View(int16_t view) const {
    if (view < 0 || view >= int16_t(views.size())) {
        view = 0;
    }
    return views.empty() ? nullptr : views[size_t(view)].get();
}

// ---- Element access -------------------------------------------------------------------------------------

int16_t EdListHowManyViews(const EdListType* list) {
    return list ? list->viewCount : 0;
}

int16_t EdListListGetIDFromList(const EdListType* list) {
    return list ? list->listId : 0;
}

bool EdListValidItem(EdListType* list, int16_t recNum) {
    // The range is tested before GetElement, which would otherwise grow the list to make a deleted
    // element for an unused number.
    return list && recNum > 0 && recNum <= list->HighestUsedRecNum() &&
           !list->GetElement(recNum)->GetDeleted();
}

bool EdListIsDeleted(EdListConnection* c, EdListType* list, int16_t recNum, const EdListItemHdrType* record) {
    // The record counts only when there is no list; with a list, its element decides, and a number
    // of 0 or less is reported as not deleted.
    if (list) {
        return recNum > 0 && list->GetElement(recNum, c)->GetDeleted();
    }
    return record && record->GetDeleted();
}

uint8_t EdListGetDelCount(EdListConnection* c, EdListType* list, int16_t recNum) {
    // A reused number keeps its delete count: the bound is the highest number in use, not the live count.
    if (!list || recNum <= 0 || recNum > list->HighestUsedRecNum()) {
        return 0;
    }
    return list->GetElement(recNum, c)->GetDelCount();
}

void EdListMarkElementDeleted(EdListType* list, int16_t recNum) {
    if (list) {
        // Only the flag in the list's own element changes: the indexes keep their entry and
        // nothing is written to the store.
        list->GetElement(recNum)->SetDeleted(true);
        list->InvalidateTotCache();
    }
}

QString EdListOwnName(EdListType* list, int16_t recNum, intptr_t flag, int16_t view) {
    QString name;
    if (list) {
        // The procedure gets the address of the local string and fills it in; a kind that does not
        // handle the message leaves it empty.
        list->proc(view, kEdProcGetName, recNum, reinterpret_cast<intptr_t>(&name), flag);
    }
    return name;
}

QString EdListGetNSString(EdListType* list, int16_t recNum) {
    return EdListOwnName(list, recNum, 1, 0);
}

int16_t EdListItemToIndex(const EdListType* list, int16_t recNum, int index) {
    if (!list || index < 0 || index >= kEdListIndexCount) {
        return 0;
    }
    if (index == kEdListMainIndex) {
        const int16_t p = list->MainIndexPosition(recNum);
        // The main index also holds free and deleted entries past count; a position found there is
        // reported as absent.
        return p <= list->count ? p : int16_t(0);
    }
    const EdListOrder& idx = list->Index(index);
    // One past the last live position, limited by the index size: with count 3 and 10 slots it is
    // 4, so only positions 1 to 3 are searched. A negative count is taken as 0.
    const size_t last = std::min(size_t(std::max<int16_t>(list->count, 0)) + 1, idx.size());
    const size_t p = idx.find(recNum, 1, last);
    return p < last ? int16_t(p) : int16_t(0);
}

int16_t EdListIndexToItem(const EdListType* list, int16_t position, int index) {
    // Positions run from 1 to count. The size test is separate because an index that is not kept
    // can be shorter than count. Failure is -1 here, but 0 in EdListItemToIndex.
    if (!list || position <= 0 || position > list->count || index < 0 || index >= kEdListIndexCount ||
        size_t(position) >= list->Index(index).size()) {
        return -1;
    }
    return list->Index(index)[size_t(position)];
}

int16_t EdListGetParent(EdListConnection* c, EdListType* list, int16_t recNum) {
    if (!list || !VIEW_HAS_SUBS(list, 0)) {
        return 0;
    }
    // The connection travels as the second parameter, so the kind can look the parent up as that
    // connection sees it.
    return int16_t(list->proc(0, kEdProcGetParent, recNum, reinterpret_cast<intptr_t>(c), 0));
}

bool EdListItemIsChild(EdListType* list, int16_t view, int16_t parent, int16_t recNum) {
    if (!list || parent == 0 || recNum == 0) {
        return false;
    }
    // Valid trees are at most five levels deep; the bound keeps a looping parent chain from hanging.
    for (int step = 0; step <= kMaxSubLevel + 1 && recNum > 0; ++step) {
        // Tested before climbing, so an entry counts as its own child. With 12 under 8 under 3,
        // asking for parent 3 climbs 12, 8, 3 and answers true.
        if (recNum == parent) {
            return true;
        }
        recNum = EdListGetParent(nullptr, list, recNum);
    }
    return false;
}

int16_t EdListGetParentRoot(EdListType* list, int16_t view, int16_t recNum) {
    for (int step = 0; step <= kMaxSubLevel + 1; ++step) {
        const int16_t parent = EdListGetParent(nullptr, list, recNum);
        // Stops below the root entry, so the answer is the topmost real entry: for 12 under 8
        // under 3 it is 3, and an entry without a parent answers itself.
        if (parent <= 0 || parent == kEdListRootRecNum) {
            break;
        }
        recNum = parent;
    }
    return recNum;
}

bool EdListCanItemHaveSubs(EdListType* list, int16_t view, int16_t recNum) {
    return list && list->proc(view, kEdProcCanHaveSubs, recNum, 0, 0) != 0;
}

intptr_t EdListPrepareForInlineadd(EdListType* list, int16_t view, intptr_t value) {
    return list ? list->proc(view, kEdProcPrepareInlineadd, value, 0, 0) : 0;
}

int16_t GetEdListCheckIcon(bool bold) {
    return bold ? 1016 : 1015;
}

int32_t EdListGetFreeRecNum(const QString& entity) {
    EdListType* list = EdListType::ListForEntity(entity);
    return list ? list->GetFreeRecNum() : 0;
}

void EdListRemoveFreeRecNum(const QString& entity, int32_t recNum) {
    if (EdListType* list = EdListType::ListForEntity(entity)) {
        list->RemoveFreeRecNum(recNum);
    }
}

void EdListSetDeleteCountForRecNum(const QString& entity, int32_t recNum, uint8_t count) {
    if (EdListType* list = EdListType::ListForEntity(entity)) {
        list->SetDelCountForRecNum(recNum, count);
    }
}

uint8_t EdListGetDelCountForRecNum(int32_t recNum, const QString& entity) {
    EdListType* list = EdListType::ListForEntity(entity);
    // Reads the list's table of counts by number and touches no element, unlike EdListGetDelCount,
    // which asks the element itself.
    return list ? list->GetDelCountForRecNum(recNum) : 0;
}

// ---- CEdListSave ----------------------------------------------------------------------------------------

CEdListSave::CEdListSave(EdListType* list, int16_t view)
    : list_(list), view_(list && view >= 0 && view < list->viewCount ? view : 0),
      freshEdit_(list ? list->MakeNewEditItem(nullptr) : nullptr),
      freshEditAsRead_(list ? list->MakeNewEditItem(nullptr) : nullptr) {}

// Both fresh buffers belong to this object. Restore must run before it is destroyed, or the view
// would keep pointing at deleted buffers.
CEdListSave::~CEdListSave() {
    if (list_) {
        list_->DeleteEditItem(freshEdit_);
        list_->DeleteEditItem(freshEditAsRead_);
    }
}

EdListViewEditBase* CEdListSave::Save() {
    EdListView* v = list_ ? list_->View(view_) : nullptr;
    // Everything needed is checked before the view is touched, so nullptr means its state is
    // unchanged and nothing was saved.
    if (!freshEdit_ || !freshEditAsRead_ || !v) {
        return nullptr;
    }
    savedInlineaddActive_ = v->inlineaddActive;
    savedEditItem_ = v->editItem;
    savedEditItemAsRead_ = v->editItemAsRead;
    savedLastSavedRecNum_ = v->lastSavedRecNum;
    savedEditRecNum_ = v->editRecNum;
    savedEditWindow_ = v->editWindow;
    v->inlineaddActive = true;
    v->editItem = freshEdit_;
    v->editItemAsRead = freshEditAsRead_;
    v->lastSavedRecNum = 0;
    // With no record number set, ElementIsBeingEdited no longer reports the outer entry. The edit
    // window is saved as well but stays in place.
    v->editRecNum = 0;
    return freshEdit_;
}

void CEdListSave::Restore() {
    EdListView* v = list_ ? list_->View(view_) : nullptr;
    if (!v) {
        return;
    }
    // Puts back what Save stored, so it belongs only after a Save that answered a buffer. Edits in
    // the fresh buffers are not carried over.
    v->editWindow = savedEditWindow_;
    v->editItem = savedEditItem_;
    v->editItemAsRead = savedEditItemAsRead_;
    v->editRecNum = savedEditRecNum_;
    v->lastSavedRecNum = savedLastSavedRecNum_;
    v->inlineaddActive = savedInlineaddActive_;
}
