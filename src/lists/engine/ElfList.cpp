/*
 * Keeps filtered arrays of fixed-size items drawn from a master list, normally in sorted order,
 * and shares one array among clients that ask for the same view, filter, filter data, comparison
 * and item size. The first such client creates, registers and fills the array; later ones attach
 * to it, and the last to leave takes it off the master list. Changes to an entry come in through
 * UpdateElfLists, which has each registered array compare the old and new record, move its items
 * and then notify its clients. The master list and the arrays hold plain pointers to each other
 * and to clients, so unregistering and detaching must happen before destruction.
 */
#include "lists/engine/ElfList.h"

#include "core/base/ErrorHandler.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"

#include <algorithm>
#include <cstring>

namespace {

// Counted in items, not bytes: with 6-byte items the buffer starts at 150 bytes and each growth
// adds another 150.
constexpr int32_t kElfGrowth = 25;

// Counted up before use, so the first id is 1 and -1 stays free to mark a list that is not
// registered.
int32_t& elfListCounter() {
    static int32_t n = 0;
    return n;
}

int32_t& clientCounter() {
    static int32_t n = 0;
    return n;
}

// Every item starts with its record number. It is copied out bytewise because an item of odd size
// can leave the next one misaligned for an int16_t.
int16_t recNumOf(const uint8_t* item) {
    int16_t r = 0;
    std::memcpy(&r, item, sizeof r);
    return r;
}

int16_t viewOfRecord(EdListType* list, const EdListItemHdrType* record) {
    return record ? int16_t(list->proc(0, kEdProcGetItemView, reinterpret_cast<intptr_t>(record), 0, 0)) : 0;
}

} // namespace

// ---- The shared state -----------------------------------------------------------------------------------

ElfListInternal::ElfListInternal(EdListType* list, int16_t view_, ElfFilterProc filter, int32_t filterData,
                                 ElfCompareProc compare_, int16_t itemSize_)
    : pEdList(list), view(view_), filterProc(filter), compare(compare_), itemSize(itemSize_),
      lFilterData(filterData) {
    items_.resize(size_t(kElfGrowth) * size_t(itemSize));
}

ElfListInternal::~ElfListInternal() {
    unregister();
}

// The map entry is a plain pointer that keeps nothing alive; unregister has to remove it before
// this object goes.
void ElfListInternal::registerWithList() {
    elfListListItemID = ++elfListCounter();
    pEdList->elfLists[elfListListItemID] = this;
}

// Can be called repeatedly: SetElfList calls it when the last client leaves and the destructor
// calls it again, by which time the id is -1 and nothing happens.
void ElfListInternal::unregister() {
    if (elfListListItemID != -1 && pEdList) {
        const auto it = pEdList->elfLists.find(elfListListItemID);
        if (it != pEdList->elfLists.end() && it->second == this) {
            pEdList->elfLists.erase(it);
        }
    }
    elfListListItemID = -1;
}

uint8_t* ElfListInternal::LockElfListItems() {
    ++itemLockCount;
    return items_.data();
}

// A surplus unlock is ignored, so the count does not drop below zero.
void ElfListInternal::UnlockElfListItems() {
    if (itemLockCount > 0) {
        --itemLockCount;
    }
}

// The filter gets the address of the caller's record pointer and may fill it in. fill makes use of
// that by passing a null pointer; update treats a changed pointer as an error.
bool ElfListInternal::member(int16_t recNum, const EdListItemHdrType** record) {
    return filterProc(this, kElfFilterMember, recNum, reinterpret_cast<intptr_t>(record)) != 0;
}

// Bytes the filter leaves alone stay zero, so items made from the same record compare alike as
// long as the filter fills them alike.
std::vector<uint8_t> ElfListInternal::makeItem(int16_t recNum, const EdListItemHdrType* record) {
    std::vector<uint8_t> item(size_t(itemSize), 0);
    std::memcpy(item.data(), &recNum, sizeof recNum);
    filterProc(this, kElfFilterFill, reinterpret_cast<intptr_t>(item.data()),
               reinterpret_cast<intptr_t>(record));
    // The record number stays what it is, whatever the procedure wrote.
    std::memcpy(item.data(), &recNum, sizeof recNum);
    return item;
}

// Finds the first item not less than the key, so a new item goes in front of its equals. With
// items A, C, C and key C: mid 1 is not less, hi becomes 1; mid 0 is less, lo becomes 1; the
// answer is 1. The items must already be in order.
int32_t ElfListInternal::insertionPosition(const uint8_t* key) const {
    int32_t lo = 0;
    int32_t hi = used;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (compare(items_.data() + size_t(mid) * size_t(itemSize), key) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// The key only narrows the search; the record number decides, since different entries may compare
// equal. Answers -1 when the entry is not there.
int32_t ElfListInternal::findPosition(const uint8_t* key, int16_t recNum) const {
    // Equal items stand together: the entry is among those from the first equal one on.
    for (int32_t p = insertionPosition(key); p < used; ++p) {
        const uint8_t* at = items_.data() + size_t(p) * size_t(itemSize);
        if (recNumOf(at) == recNum) {
            return p;
        }
        if (compare(at, key) != 0) {
            break;
        }
    }
    // Not where the order puts it (the list was appended unsorted): look through all.
    for (int32_t p = 0; p < used; ++p) {
        if (recNumOf(items_.data() + size_t(p) * size_t(itemSize)) == recNum) {
            return p;
        }
    }
    return -1;
}

void ElfListInternal::notify(int16_t message, const ElfChange& change) {
    // A client may leave while it is told: walk a copy of the ids.
    std::vector<int32_t> ids;
    ids.reserve(pElfListList.size());
    for (const auto& [id, client] : pElfListList) {
        ids.push_back(id);
    }
    for (int32_t id : ids) {
        // Looked up again by id, because a client told earlier in this round may have detached
        // this one. Clients that join during the round are not told.
        const auto it = pElfListList.find(id);
        if (it != pElfListList.end() && it->second && it->second->GetProc()) {
            it->second->GetProc()(it->second, message, change);
        }
    }
}

// The new item must not point into the buffer itself, since growing may move it; for the same
// reason the target address is taken only after the resize.
bool ElfListInternal::insertItem(int32_t position, const uint8_t* newItem, const ElfChange& change) {
    if (position < 0 || position > used) {
        return false;
    }
    if (used >= alloc()) {
        items_.resize(items_.size() + size_t(kElfGrowth) * size_t(itemSize));
    }
    LockElfListItems();
    uint8_t* at = item(position);
    std::memmove(at + itemSize, at, size_t(used - position) * size_t(itemSize));
    std::memcpy(at, newItem, size_t(itemSize));
    UnlockElfListItems();
    // Raised before the clients are told, so one that asks for the count or the item from its
    // callback sees the finished state.
    ++used;
    ElfChange added = change;
    added.newPosition = position;
    notify(kElfAdded, added);
    return true;
}

// Walks the main index over the view's range, or from the start when the view is 0 or less. With
// first 10 and 3 entries it visits positions 11, 12 and 13. All items are made before any is
// inserted, so the sort can work on indexes into them.
bool ElfListInternal::fill() {
    const int16_t first = view > 0 ? std::max<int16_t>(EdListFirstInView(pEdList, view), 0) : int16_t(0);
    const int16_t n = EdListGetTot(pEdList, view, kEdListTotAll);
    struct Member {
        int16_t rec;
        const EdListItemHdrType* record;
    };
    std::vector<Member> members;
    std::vector<uint8_t> made;
    for (int16_t p = int16_t(first + 1); p <= first + n && p <= pEdList->count; ++p) {
        const int16_t rec = EdListIndexToItem(pEdList, p, kEdListMainIndex);
        if (rec <= 0) {
            continue;
        }
        const EdListItemHdrType* record = nullptr;
        if (!member(rec, &record)) {
            continue;
        }
        if (!record) {
            record = pEdList->GetElement(rec);
        }
        const std::vector<uint8_t> item = makeItem(rec, record);
        made.insert(made.end(), item.begin(), item.end());
        members.push_back({rec, record});
    }
    const size_t size = size_t(itemSize);
    const auto at = [&](size_t i) { return made.data() + i * size; };
    // Sorted once, in the order inserting one by one gives: each before the equal ones made earlier.
    std::vector<size_t> order(members.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    if (dontAutoSortCount == 0) {
        const auto before = [&](size_t a, size_t b) {
            const int c = compare(at(a), at(b));
            // Among equals the one made later comes first. Items B, A, B made as 0, 1, 2 are
            // ordered 1, 2, 0, just as single insertions would leave them.
            return c != 0 ? c < 0 : a > b;
        };
        if (!std::is_sorted(order.begin(), order.end(), before)) {
            std::stable_sort(order.begin(), order.end(), before);
        }
    } else {
        // With sorting held off, the members are appended in index order and counted as not yet
        // sorted.
        autoSortDirtyCount += int32_t(members.size());
    }
    const size_t wanted = (size_t(used) + members.size()) * size;
    // Room for all members is made at once, so insertItem need not grow the buffer step by step.
    if (items_.size() < wanted) {
        items_.resize(wanted);
    }
    // Into an empty list the sorted members go in one after another.
    const bool intoExisting = dontAutoSortCount == 0 && used > 0;
    for (size_t i : order) {
        const int32_t position = intoExisting ? insertionPosition(at(i)) : used;
        if (!insertItem(position, at(i),
                        ElfChange{members[i].rec, -1, position, nullptr, members[i].record})) {
            TF_ERROR(kElfErrInconsistent, members[i].rec, 0);
            return false;
        }
    }
    return true;
}

// Works out whether the entry belonged before and belongs now, and from that moves, removes or
// inserts its item; if neither holds, nothing happens. A null new record counts as no longer
// belonging. The old record must still carry its previous content, because the old position is
// searched with an item built from it.
void ElfListInternal::update(EdListElfChange change, int16_t recNum, const EdListItemHdrType* oldRecord,
                             const EdListItemHdrType* newRecord) {
    const bool insert = change == EdListElfChange::Insert;
    if ((!oldRecord && !newRecord) || (!insert && !oldRecord)) {
        TF_ERROR(kElfErrInconsistent, recNum, 0);
        return;
    }
    if (elfListListItemID == -1) {
        return;
    }
    const EdListItemHdrType* oldSeen = oldRecord;
    const EdListItemHdrType* newSeen = newRecord;
    // The view is checked before the filter is asked, so the filter sees only records of this
    // view; a view of 0 or less takes records of all views.
    bool was = !insert && !(view > 0 && viewOfRecord(pEdList, oldRecord) != view) && member(recNum, &oldSeen);
    int32_t oldPosition = -1;
    if (was) {
        oldPosition = findPosition(makeItem(recNum, oldRecord).data(), recNum);
        if (oldPosition < 0) {
            TF_ERROR(kElfErrInconsistent, recNum, 0);
            return;
        }
    }
    const bool is =
        newRecord && !(view > 0 && viewOfRecord(pEdList, newRecord) != view) && member(recNum, &newSeen);
    if (oldSeen != oldRecord || newSeen != newRecord) {
        TF_ERROR(kElfErrInconsistent, recNum, 0);
        return;
    }
    std::vector<uint8_t> newItem;
    int32_t newPosition = -1;
    if (is) {
        newItem = makeItem(recNum, newRecord);
        // Searched while the old item is still in place, so the result counts that item too; the
        // move below allows for this.
        newPosition = insertionPosition(newItem.data());
    }
    if (was && is) {
        if (oldPosition < used && newPosition <= used) {
            LockElfListItems();
            if (newPosition < oldPosition) {
                std::memmove(item(newPosition + 1), item(newPosition),
                             size_t(oldPosition - newPosition) * size_t(itemSize));
            } else if (oldPosition < newPosition) {
                // Moving down the list: in a b c d e, b changes to sort between d and e, giving
                // old position 1 and new position 4. The two items c and d shift up one place, and
                // the new position drops to 3 because b's old slot is gone: a c d b e.
                std::memmove(item(oldPosition), item(oldPosition + 1),
                             size_t(newPosition - oldPosition - 1) * size_t(itemSize));
                --newPosition;
            }
            std::memcpy(item(newPosition), newItem.data(), size_t(itemSize));
            UnlockElfListItems();
            notify(kElfChanged, ElfChange{recNum, oldPosition, newPosition, oldRecord, newRecord});
        }
    } else if (was) {
        if (oldPosition < used) {
            const int16_t removed = recNumOf(item(oldPosition));
            LockElfListItems();
            std::memmove(item(oldPosition), item(oldPosition + 1),
                         size_t(used - oldPosition - 1) * size_t(itemSize));
            UnlockElfListItems();
            --used;
            notify(kElfRemoved, ElfChange{removed, oldPosition, -1, oldRecord, nullptr});
        }
    } else if (is) {
        if (!insertItem(newPosition, newItem.data(),
                        ElfChange{recNum, -1, newPosition, oldRecord, newRecord})) {
            TF_ERROR(kElfErrInconsistent, recNum, 0);
        }
    }
}

void EdListType::UpdateElfLists(EdListElfChange change, int16_t recNum, const EdListItemHdrType* oldRecord,
                                const EdListItemHdrType* newRecord) {
    if (elfLists.empty()) {
        return;
    }
    // A client told of a change may end its filtered list: walk a copy of the keys.
    std::vector<int32_t> keys;
    keys.reserve(elfLists.size());
    for (const auto& [key, elf] : elfLists) {
        keys.push_back(key);
    }
    for (int32_t key : keys) {
        const auto it = elfLists.find(key);
        if (it != elfLists.end() && it->second) {
            // Holds the array until update returns; otherwise a client that detaches as the last
            // one during its callback would destroy it in the middle of the work.
            std::shared_ptr<ElfListInternal> keep = it->second->shared_from_this();
            keep->update(change, recNum, oldRecord, newRecord);
        }
    }
}

// ---- Clients --------------------------------------------------------------------------------------------

ElfList::ElfList(EdListType* list, int16_t view, ElfFilterProc filter, int32_t filterData,
                 ElfCompareProc compare, int16_t itemSize, ElfClientProc clientProc, void* refCon)
    : proc_(clientProc), refCon_(refCon) {
    // An item needs at least the two bytes of its record number. A client refused here has no
    // array, and the access functions below answer 0 or null for it.
    if (!list || !filter || !compare || itemSize <= 1) {
        return;
    }
    for (const auto& [key, elf] : list->elfLists) {
        if (elf && elf->view == view && elf->filterProc == filter && elf->lFilterData == filterData &&
            elf->compare == compare && elf->itemSize == itemSize) {
            // A client that joins an existing array gets no added messages for the items already
            // in it and has to read them itself.
            SetElfList(elf->shared_from_this());
            return;
        }
    }
    auto fresh = std::make_shared<ElfListInternal>(list, view, filter, filterData, compare, itemSize);
    // Attached before filling, so the client procedure is called with an added message for each
    // item while this constructor is still running.
    SetElfList(fresh);
    fresh->registerWithList();
    if (!fresh->fill()) {
        SetElfList(nullptr);
    }
}

ElfList::~ElfList() {
    SetElfList(nullptr);
}

// Leaves the old array before joining the new one; null only leaves. The last client unregisters
// the array explicitly, since a running update may still hold it and the master list must no
// longer find it.
void ElfList::SetElfList(std::shared_ptr<ElfListInternal> internal) {
    if (internal_) {
        internal_->pElfListList.erase(id_);
        id_ = -1;
        if (internal_->pElfListList.empty()) {
            internal_->unregister();
        }
    }
    internal_ = std::move(internal);
    if (internal_) {
        id_ = ++clientCounter();
        internal_->pElfListList[id_] = this;
    }
}

int32_t ElfListGetCount(const ElfList* client) {
    return client && client->GetElfList() ? client->GetElfList()->used : 0;
}

// Positions count from 0. The lock is taken only when an item is returned, so a null answer must
// not be followed by an unlock. The pointer leads into the shared buffer, so writing through it
// changes what the other clients read.
uint8_t* ElfListItemNum2Item(const ElfList* client, int32_t position, bool lock) {
    ElfListInternal* elf = client ? client->GetElfList() : nullptr;
    if (!elf || position < 0 || position >= elf->used) {
        return nullptr;
    }
    if (lock) {
        elf->LockElfListItems();
    }
    return elf->item(position);
}

int16_t ElfListGetRecNum(const ElfList* client, int32_t position) {
    const uint8_t* item = ElfListItemNum2Item(client, position, false);
    return item ? recNumOf(item) : int16_t(0);
}

int16_t ElfListGetItemRef(const ElfList* client, int32_t position) {
    return ElfListGetRecNum(client, position);
}

int32_t ElfListGetFilterData(const ElfList* client) {
    return client && client->GetElfList() ? client->GetElfList()->lFilterData : 0;
}

// Accepts every entry and writes nothing on fill, so an item made with it is the record number
// followed by zeros.
intptr_t EdListPopupFilterElfProc(ElfListInternal*, int16_t message, intptr_t, intptr_t) {
    switch (message) {
    case kElfFilterMember:
        return 1;
    case kElfFilterFill:
        return 0;
    default:
        TF_ERROR(kElfErrPopupFilter, message, 1);
        return 0;
    }
}
