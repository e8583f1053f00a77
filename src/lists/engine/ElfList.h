#pragma once

// Filtered lists: live, sorted sub-lists of one list chosen by a filter procedure. Every insert, change and
// delete of an entry updates them (EdListType::UpdateElfLists) and tells their clients what moved.
// Identical filtered lists (same list, view, filter, filter data and order) are shared by their clients;
// a filtered list stays registered with its list until its last client goes. Positions are 0-based places
// in the item array. Main thread only.

#include "lists/engine/EdList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ElfList;
class ElfListInternal;

// Messages of a filter procedure.
enum ElfFilterMessage : int16_t {
    kElfFilterFill = 0,   // a: the item (its record number set), b: the record (const EdListItemHdrType*)
    kElfFilterMember = 1, // a: the record number, b: a const EdListItemHdrType** (empty during the fill,
                          // when the procedure may supply the record; it must not change a given one)
};
using ElfFilterProc = intptr_t (*)(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);
// Order of two items (each starts with its 16-bit record number).
using ElfCompareProc = int (*)(const uint8_t* a, const uint8_t* b);

// What a client hears: 0 added at newPosition, 1 moved from oldPosition to newPosition, 2 removed from
// oldPosition.
enum ElfClientMessage : int16_t { kElfAdded = 0, kElfChanged = 1, kElfRemoved = 2 };
struct ElfChange {
    int16_t recNum = 0;
    int32_t oldPosition = -1;
    int32_t newPosition = -1;
    const EdListItemHdrType* oldRecord = nullptr;
    const EdListItemHdrType* newRecord = nullptr;
};
using ElfClientProc = void (*)(ElfList* client, int16_t message, const ElfChange& change);

// Location codes of the filtered lists' internal errors.
inline constexpr int16_t kElfErrInconsistent = 315;
inline constexpr int16_t kElfErrPopupFilter = 60;

// The shared state of one filtered list.
class ElfListInternal : public std::enable_shared_from_this<ElfListInternal> {
public:
    ElfListInternal(EdListType* list, int16_t view, ElfFilterProc filter, int32_t filterData,
                    ElfCompareProc compare, int16_t itemSize);
    ~ElfListInternal();
    ElfListInternal(const ElfListInternal&) = delete;
    ElfListInternal& operator=(const ElfListInternal&) = delete;

    EdListType* pEdList;
    int16_t view;
    ElfFilterProc filterProc;
    ElfCompareProc compare;
    int16_t itemSize;
    int32_t used = 0;
    int16_t dontAutoSortCount = 0;
    int16_t autoSortDirtyCount = 0;
    int16_t itemLockCount = 0;
    int16_t numberOfHidden = 0;
    int32_t elfListListItemID = -1;
    // The clients by id; not owned: each client leaves in its destructor.
    std::map<int32_t, ElfList*> pElfListList;
    int32_t lFilterData;
    bool inShowAllMode = false;
    bool isHiding = false;
    bool noDisplay = false;
    bool listIsSorted = true;

    int32_t alloc() const { return int32_t(items_.size() / size_t(itemSize)); }
    uint8_t* item(int32_t position) { return items_.data() + size_t(position) * size_t(itemSize); }
    // Follows one change of the list.
    void update(EdListElfChange change, int16_t recNum, const EdListItemHdrType* oldRecord,
                const EdListItemHdrType* newRecord);
    // Fills the items from the list (at creation); false when the fill failed.
    bool fill();
    void registerWithList();
    void unregister();
    uint8_t* LockElfListItems();
    void UnlockElfListItems();

private:
    friend class ElfList;
    bool member(int16_t recNum, const EdListItemHdrType** record);
    std::vector<uint8_t> makeItem(int16_t recNum, const EdListItemHdrType* record);
    int32_t insertionPosition(const uint8_t* key) const;
    int32_t findPosition(const uint8_t* key, int16_t recNum) const;
    bool insertItem(int32_t position, const uint8_t* item, const ElfChange& change);
    void notify(int16_t message, const ElfChange& change);

    std::vector<uint8_t> items_;
};

// One client of a filtered list. Clients embed it and are told of every change through their procedure,
// the initial members already while the constructor runs: the procedure reaches its owner through the
// reference value, never by casting the client.
class ElfList {
public:
    // Nothing is created (the client stays empty) without a list, filter or order, or for items of one
    // byte or less.
    ElfList(EdListType* list, int16_t view, ElfFilterProc filter, int32_t filterData, ElfCompareProc compare,
            int16_t itemSize, ElfClientProc clientProc, void* refCon = nullptr);
    virtual ~ElfList();
    ElfList(const ElfList&) = delete;
    ElfList& operator=(const ElfList&) = delete;

    ElfListInternal* GetElfList() const { return internal_.get(); }
    void SetElfList(std::shared_ptr<ElfListInternal> internal);
    ElfClientProc GetProc() const { return proc_; }
    int32_t GetItemId() const { return id_; }
    void SetItemId(int32_t id) { id_ = id; }
    void* GetRefCon() const { return refCon_; }

private:
    ElfClientProc proc_;
    void* refCon_;
    std::shared_ptr<ElfListInternal> internal_;
    int32_t id_ = -1;
};

int32_t ElfListGetCount(const ElfList* client);
// The record number at a position; 0 outside the items.
int16_t ElfListGetRecNum(const ElfList* client, int32_t position);
int16_t ElfListGetItemRef(const ElfList* client, int32_t position);
// The item at a position, nullptr past the end; with lock the item array's lock count is raised.
uint8_t* ElfListItemNum2Item(const ElfList* client, int32_t position, bool lock);
int32_t ElfListGetFilterData(const ElfList* client);

// The filter of pop-up filtered lists: every entry belongs.
intptr_t EdListPopupFilterElfProc(ElfListInternal* elf, int16_t message, intptr_t a, intptr_t b);
