#pragma once

// The edit list: one master list of the open company held in memory, addressed by record number. It keeps
// one element per record number, the sorted indexes (1..3), the display index (4), one descriptor per view,
// the used and free record numbers with the delete count of every number, and small caches. Each kind
// answers the numbered list procedure through which the generic engine asks for everything kind-specific.

#include "lists/engine/EdListOrder.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "records/RecordBase.h"
#include "users/RecNumIndexSet.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class EdListType;
class ElfListInternal;
class EdListPurge;
class DateType;

// Orders two entries of a list by record number: negative, zero or positive.
using EdListCompareFn = int (*)(const EdListType& list, int16_t a, int16_t b);

// Index numbers.
inline constexpr int kEdListMainIndex = 1;
inline constexpr int kEdListDisplayIndex = 4;
inline constexpr int kEdListIndexCount = 6; // 0 and 5 stay empty

// Location codes of the engine's internal errors.
inline constexpr int16_t kEdListErrZeroListID = 315;
inline constexpr int16_t kEdListErrNoCompare = 67;
inline constexpr int16_t kEdListErrRecNumRange = 316;

// What changed, for the filtered lists that follow a list.
enum class EdListElfChange { Insert, Change, Remove };

class EdListType {
public:
    EdListType(const QString& entityName, int16_t listId, int16_t viewCount, int16_t editSize,
               int16_t nameLength, int16_t fullNameLength, EdListCompareFn compare1,
               EdListCompareFn compare2 = nullptr, EdListCompareFn compare3 = nullptr);
    EdListType(const EdListType&) = delete;
    EdListType& operator=(const EdListType&) = delete;
    virtual ~EdListType();

    // ---- The kind's operations ----

    // The list procedure; an unhandled message answers 0.
    virtual intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) = 0;
    // Copies the record into the element as the connection sees it and writes it to the store.
    // Answers the record number, or 0 or less on failure.
    virtual int32_t WriteElement(EdListConnection* connection, int16_t recNum,
                                 const EdListItemHdrType& record);
    virtual bool ElementIsBeingEdited(int16_t view, int16_t recNum);
    // Fills the elements from the stored entries.
    virtual void LoadFromDatabase(const std::vector<EdListStoredRecord>& objects,
                                  EdListConnection* connection);
    virtual void FillListRecord(int16_t recNum, const EdListItemHdrType& record,
                                EdListConnection* connection);
    virtual void FillListRecordPart2(int16_t recNum, const EdListItemHdrType& record,
                                     EdListConnection* connection) {}
    virtual bool MTransMasterUsesItem(EdListConnection*, int16_t) { return false; }
    virtual bool MTransTargUsesItem(EdListConnection*, int16_t) { return false; }
    virtual void MTransUpdateItemInMasters(EdListConnection*, int16_t, int16_t) {}
    virtual void MTransUpdateItemInTargs(EdListConnection*, int16_t, int16_t) {}
    // A merge of `from` into `into` has ended, committed or not (a kind gives back what it changed outside
    // the store).
    virtual void MergeEnded(int16_t from, int16_t into, bool committed) {}

    // The element of the record number (see EdListTemplate). Every record number has one: a number not
    // in use answers a deleted default element.
    virtual EdListItemHdrType* GetElement(int16_t recNum, EdListConnection* connection = nullptr) = 0;
    virtual void SetElement(int16_t recNum, std::unique_ptr<EdListItemHdrType> record) = 0;
    virtual int32_t GetElementsSize() const = 0;
    virtual std::unique_ptr<EdListItemHdrType> NewDefaultElement() const = 0;
    // Grows the kept indexes so that position recNum exists.
    virtual bool EdListNewItem(int16_t recNum);
    virtual void EdListFree();
    virtual std::unique_ptr<EdListItemHdrType> CopyElement(int16_t recNum,
                                                           EdListConnection* connection = nullptr);
    virtual void SetItemActive(EdListConnection* connection, int16_t recNum, bool active);
    virtual void ClearElement(int16_t recNum) = 0;
    virtual void DeleteEditItem(EdListViewEditBase* edit) { delete edit; }
    virtual EdListViewEditBase* MakeNewEditItem(const EdListViewEditBase* from) = 0;
    virtual bool ItemsAreEqual(const EdListViewEditBase* a, const EdListViewEditBase* b) const = 0;
    virtual void AssignElement(int16_t to, int16_t from) = 0;
    virtual int16_t TryAddingItem(int16_t view, int16_t flag, const QString& text, QObject* window);
    virtual int16_t SetUpItem(const QString& text, QObject* window, int16_t view, int32_t value);
    virtual void ResortMyIndexes(int16_t recNum, const EdListItemHdrType* oldRecord);

    // The own name of a record of this kind (empty for a record of another kind or a kind without names).
    virtual QString RecordName(const EdListItemHdrType& record) const { return QString(); }
    // The custom fields of the names list's kinds (field 0..6, kind 0 other, 1 customer, 2 vendor,
    // 3 employee): the slot 0..14 of the record's custom-field texts (negative: the field is not used),
    // its label and whether it is hidden. Other lists use none.
    virtual int16_t GetCustomFieldTrueIndex(int16_t field, int16_t kind) const { return -1; }
    virtual QString GetCustomFieldTitle(int16_t field, int16_t kind) const { return QString(); }
    virtual bool GetCustomFieldHidden(int16_t field, int16_t kind) const { return true; }
    // Purging (EdListMerge.cpp): the used bit map of a purged list, deleting its unused entries (children
    // before their parents; false when a delete failed), and dropping the bit map.
    virtual bool InitializePurge(EdListConnection* connection, std::vector<EdListPurge>& purges);
    virtual bool Purge(EdListConnection* connection, std::vector<EdListPurge>& purges, const DateType& date);
    virtual void TerminatePurge(std::vector<EdListPurge>& purges);

    // A copy of a record of this kind (none when the record is of another kind), and assignment between
    // two records of this kind (false for another kind). The store uses them to keep its own copies.
    virtual std::unique_ptr<EdListItemHdrType> NewRecordCopy(const EdListItemHdrType& record) const = 0;
    virtual bool AssignRecord(EdListItemHdrType& to, const EdListItemHdrType& from) const = 0;

    // The filtered lists that follow this list hear of every change (kept by the filtered-list code).
    virtual void UpdateElfLists(EdListElfChange change, int16_t recNum, const EdListItemHdrType* oldRecord,
                                const EdListItemHdrType* newRecord);

    // ---- Element access without growth (compare functions) ----

    // The element if one exists, else nullptr.
    const EdListItemHdrType* PeekElement(int16_t recNum) const {
        return recNum >= 0 && size_t(recNum) < elements_.size() ? elements_[size_t(recNum)].get() : nullptr;
    }

    // ---- Record numbers and delete counts ----

    int32_t GetFreeRecNum();
    void RemoveFreeRecNum(int32_t recNum) { freeRecNums.remove(recNum); }
    void SetDelCountForRecNum(int32_t recNum, uint8_t count) { delCounts[recNum] = count; }
    uint8_t GetDelCountForRecNum(int32_t recNum) const;

    // The highest record number in use (0 when none).
    int32_t HighestUsedRecNum() const { return usedRecNums.last(); }

    const std::shared_ptr<EdListItemOwner>& GetSelf(int16_t recNum) const;
    void SetFileCountLegacy(int16_t n) { fileCount = n; }
    void SetTotUsed(int16_t n) {
        count = n;
        InvalidateTotCache();
    }
    virtual void ResetConnection() {}
    // Writes the element again as the connection sees it (the lists written without the store: at once).
    void SetDirtyBit(EdListConnection* connection, int16_t recNum);

    // Clears the counts cache and the view-boundary caches.
    void InvalidateTotCache();
    // Position of the record number in index 1 (free and deleted positions included); 0 when absent.
    int16_t MainIndexPosition(int16_t recNum) const;

    EdListOrder& Index(int i) { return indexes[size_t(i)]; }
    const EdListOrder& Index(int i) const { return indexes[size_t(i)]; }
    // Index 4 is always kept; 1..3 when their compare function exists.
    bool IndexKept(int i) const {
        return i == kEdListDisplayIndex || (i >= 1 && i <= 3 && compare[size_t(i - 1)]);
    }
    EdListView* View(int16_t view) const;

    // Lists by entity name; filled by the constructors, emptied by EdListFree.
    static std::map<QString, EdListType*>& entityName2EdList();
    static EdListType* ListForEntity(const QString& entity);

    // ---- State (used by the engine's functions throughout) ----

    RecNumIndexSet freeRecNums;
    RecNumIndexSet usedRecNums;
    std::map<int32_t, uint8_t> delCounts;
    bool fullPathStale = true;
    QString entityName;
    int16_t listId;
    int16_t viewCount;
    int16_t editSize;
    int16_t nameLength;
    int16_t fullNameLength;
    std::array<EdListCompareFn, 4> compare{};
    std::array<EdListOrder, kEdListIndexCount> indexes;
    int16_t count = 0;
    int16_t fileCount = 0;
    bool loaded = false;
    bool sortingDisabled = false;
    bool resortPending = false;
    std::vector<std::unique_ptr<EdListView>> views;
    // Per view - 1: position + 1 of the view's boundaries in index 1; 0 = not known.
    std::vector<int16_t> firstInViewCache;
    std::vector<int16_t> lastInViewCache;
    bool updatingFromStore = false;
    // The list's window shows every entry at the top level, by its full name.
    bool flatDisplay = false;
    EdListConnection* connection = nullptr;
    QHash<QString, int16_t> fullPathCache;
    // Counts by view of the two counting modes (all entries; active ones): -1 = not known.
    std::array<std::vector<int16_t>, 2> totCounts;
    // The filtered lists that follow this list, by their key (not owned: each lives while it has clients).
    std::map<int32_t, ElfListInternal*> elfLists;

protected:
    // Elements by record number; element 0 is the scratch element of searches and sorts.
    std::vector<std::unique_ptr<EdListItemHdrType>> elements_;
};

// The list of one record kind and edit-buffer kind.
template <class Rec, class Edit>
class EdListTemplate : public EdListType {
public:
    using Record = Rec;
    using EditBuffer = Edit;

    template <class... A>
    explicit EdListTemplate(A&&... args) : EdListType(std::forward<A>(args)...) {
        elements_.push_back(std::make_unique<Rec>());
    }

    Rec* GetElement(int16_t recNum, EdListConnection* connection = nullptr) override {
        if (connection && connection->keepsElementCache()) {
            if (auto* cached = connection->cachedElement(listId, recNum)) {
                return static_cast<Rec*>(cached);
            }
            auto fresh = std::make_unique<Rec>();
            if (!connection->readRecord(*this, recNum, *fresh)) {
                fresh->SetDeleted(true);
                fresh->recNum = recNum;
            }
            return static_cast<Rec*>(connection->setCachedElement(listId, recNum, std::move(fresh)));
        }
        if (recNum < 0) {
            // Nothing stands at a negative number: answer a deleted element that is not kept in the list.
            outOfRange_ = std::make_unique<Rec>();
            outOfRange_->SetDeleted(true);
            return outOfRange_.get();
        }
        if (elements_.size() <= size_t(recNum)) {
            elements_.resize(size_t(recNum) + 1);
        }
        auto& slot = elements_[size_t(recNum)];
        if (!slot) {
            auto fresh = std::make_unique<Rec>();
            if (recNum != 0) {
                fresh->SetDeleted(true);
                fresh->recNum = recNum;
            }
            slot = std::move(fresh);
        }
        return static_cast<Rec*>(slot.get());
    }
    void SetElement(int16_t recNum, std::unique_ptr<EdListItemHdrType> record) override {
        if (recNum < 0) {
            return;
        }
        if (elements_.size() <= size_t(recNum)) {
            elements_.resize(size_t(recNum) + 1);
        }
        elements_[size_t(recNum)] = std::move(record);
        InvalidateTotCache();
    }
    int32_t GetElementsSize() const override { return int32_t(elements_.size()); }
    std::unique_ptr<EdListItemHdrType> NewDefaultElement() const override { return std::make_unique<Rec>(); }
    void EdListFree() override {
        elements_.clear();
        EdListType::EdListFree();
    }
    std::unique_ptr<EdListItemHdrType> CopyElement(int16_t recNum, EdListConnection* c = nullptr) override {
        return std::make_unique<Rec>(*GetElement(recNum, c));
    }
    void ClearElement(int16_t recNum) override {
        *GetElement(recNum) = Rec();
        InvalidateTotCache();
    }
    EdListViewEditBase* MakeNewEditItem(const EdListViewEditBase* from) override {
        if (const auto* edit = dynamic_cast<const Edit*>(from)) {
            return new Edit(*edit);
        }
        return new Edit();
    }
    bool ItemsAreEqual(const EdListViewEditBase* a, const EdListViewEditBase* b) const override {
        if (a == b) {
            return true;
        }
        const auto* ea = dynamic_cast<const Edit*>(a);
        const auto* eb = dynamic_cast<const Edit*>(b);
        if (!ea || !eb) {
            return false;
        }
        return *ea == *eb;
    }
    void AssignElement(int16_t to, int16_t from) override {
        if (to == from) {
            return;
        }
        Rec copy = *GetElement(from);
        *GetElement(to) = copy;
        InvalidateTotCache();
    }
    std::unique_ptr<EdListItemHdrType> NewRecordCopy(const EdListItemHdrType& record) const override {
        if (const auto* r = dynamic_cast<const Rec*>(&record)) {
            return std::make_unique<Rec>(*r);
        }
        return nullptr;
    }
    bool AssignRecord(EdListItemHdrType& to, const EdListItemHdrType& from) const override {
        auto* t = dynamic_cast<Rec*>(&to);
        const auto* f = dynamic_cast<const Rec*>(&from);
        if (!t || !f) {
            return false;
        }
        *t = *f;
        return true;
    }

private:
    std::unique_ptr<Rec> outOfRange_;
};

// The element of a list of kind Rec when it exists, for the compare functions (no growth): a missing one
// reads as a deleted default record.
template <class Rec>
const Rec& EdListElementOf(const EdListType& list, int16_t recNum) {
    if (const auto* e = list.PeekElement(recNum)) {
        return static_cast<const Rec&>(*e);
    }
    static const Rec missing = [] {
        Rec r;
        r.SetDeleted(true);
        return r;
    }();
    return missing;
}

// ---- Element access (a view out of range means view 0) ---------------------------------------------------

int16_t EdListHowManyViews(const EdListType* list);
int16_t EdListListGetIDFromList(const EdListType* list);
bool EdListValidItem(EdListType* list, int16_t recNum);
bool EdListIsDeleted(EdListConnection* connection, EdListType* list, int16_t recNum,
                     const EdListItemHdrType* record = nullptr);
uint8_t EdListGetDelCount(EdListConnection* connection, EdListType* list, int16_t recNum);
void EdListMarkElementDeleted(EdListType* list, int16_t recNum);
QString EdListGetNSString(EdListType* list, int16_t recNum);
int16_t EdListItemToIndex(const EdListType* list, int16_t recNum, int index);
int16_t EdListIndexToItem(const EdListType* list, int16_t position, int index);
int16_t EdListGetParent(EdListConnection* connection, EdListType* list, int16_t recNum);
bool EdListItemIsChild(EdListType* list, int16_t view, int16_t parent, int16_t recNum);
int16_t EdListGetParentRoot(EdListType* list, int16_t view, int16_t recNum);
bool EdListCanItemHaveSubs(EdListType* list, int16_t view, int16_t recNum);
intptr_t EdListPrepareForInlineadd(EdListType* list, int16_t view, intptr_t value);
// The resource id of the bold (1016) or plain (1015) check-mark icon.
int16_t GetEdListCheckIcon(bool bold);

// Record numbers and delete counts by entity name (no list for the entity: none free, count 0).
int32_t EdListGetFreeRecNum(const QString& entity);
void EdListRemoveFreeRecNum(const QString& entity, int32_t recNum);
void EdListSetDeleteCountForRecNum(const QString& entity, int32_t recNum, uint8_t count);
uint8_t EdListGetDelCountForRecNum(int32_t recNum, const QString& entity);

// The name of entry recNum in its own list procedure terms (message 7).
QString EdListOwnName(EdListType* list, int16_t recNum, intptr_t flag = 1, int16_t view = 0);

// ---- Saving and restoring one view's edit state ----------------------------------------------------------

class CEdListSave {
public:
    CEdListSave(EdListType* list, int16_t view);
    ~CEdListSave();
    CEdListSave(const CEdListSave&) = delete;
    CEdListSave& operator=(const CEdListSave&) = delete;

    // Sets the view's edit state aside and answers the fresh edit buffer; nullptr when none could be made.
    EdListViewEditBase* Save();
    void Restore();
    int16_t view() const { return view_; }

private:
    EdListType* list_;
    int16_t view_;
    EdListViewEditBase* freshEdit_;
    EdListViewEditBase* freshEditAsRead_;
    bool savedInlineaddActive_ = false;
    EdListViewEditBase* savedEditItem_ = nullptr;
    EdListViewEditBase* savedEditItemAsRead_ = nullptr;
    int16_t savedLastSavedRecNum_ = 0;
    int16_t savedEditRecNum_ = 0;
    QObject* savedEditWindow_ = nullptr;
};
