#pragma once

// List criteria: which entries of a list a report, filter or setting covers (all, a fixed choice of the
// list, one entry with or without its sub-entries, or several chosen entries), their stored form, the
// conversions between chosen entries and bit maps, combining and comparing them, and the criteria lists
// (from 'ECRT' resources) that pop-ups and combo boxes show.

#include "core/base/AlertService.h"
#include "core/base/BitSet.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCritResult.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct EdListSelItemType {
    int16_t item = 0;     // record number
    uint8_t useCount = 0; // low 8 bits of the entry's delete count when chosen
    uint8_t unused = 0;
    bool operator==(const EdListSelItemType&) const = default;
};

struct EdListSelType {
    bool exclude = false; // the items are the entries left out
    std::vector<EdListSelItemType> items;
    bool operator==(const EdListSelType&) const = default;
};

// Criterion kinds below the list's fixed count.
inline constexpr int16_t kEdListCritAll = 0;
inline constexpr int16_t kEdListCritSeveral = 1;

struct EdListCritType {
    int16_t crit = kEdListCritAll;
    std::shared_ptr<EdListSelType> selection;
    std::shared_ptr<TFBitMap> bitMap; // filled by the users of the criterion; not stored
    uint8_t types = 0;
    uint8_t exclusive = 0;
    uint8_t blankOnly = 0;
    uint8_t nonBlank = 0;
    uint8_t extra = 0; // not stored

    EdListCritType() = default;
    EdListCritType(const EdListCritType& other) { *this = other; }
    // Copies the selection and the bit map (not shared).
    EdListCritType& operator=(const EdListCritType& other);
};
bool EdListCritCopy(EdListCritType& to, const EdListCritType& from);

// The criteria of list message kEdProcCritAnd: p1 the result, p2 and p3 the two to combine; all null when
// one of them is missing.
struct EdListCritAndArgsType {
    EdListCritType* result = nullptr;
    const EdListCritType* first = nullptr;
    const EdListCritType* second = nullptr;
};
EdListCritAndArgsType EdListCritAndArgs(intptr_t p1, intptr_t p2, intptr_t p3);
// The two combine into c (its kind and its selection): answers 0, as kEdProcCritAnd does then.
intptr_t EdListCritTake(EdListCritType& result, const EdListCritType& c);
void EdListCritInit(EdListCritType& crit);

// ---- The stored form ----

inline constexpr int32_t kEdListCritHeaderSize = 50;
inline constexpr int32_t kEdListCritItemSize = 4;
// The stored record stays below 32,767 bytes.
inline constexpr int32_t kEdListCritMaxItems = 8179;

// The stored form in the byte order given (kByteOrderLittle or kByteOrderBig). More items than it holds
// are stored in the exclude form when that fits; otherwise nothing is written and *error says why.
std::optional<std::vector<uint8_t>> EdListCritWrite(EdListType* list, const EdListCritType& crit,
                                                    int32_t byteOrder, QString* error = nullptr);
// Reads a stored criterion; none for a damaged record (the caller keeps its default). A one-entry kind
// whose entry is gone or reused reads as kind 0.
std::optional<EdListCritType> EdListCritRead(EdListType* list, const uint8_t* bytes, size_t size,
                                             int32_t byteOrder);

// ---- Bit maps (one bit per record number 0..highest) ----

TFBitMap EdListNewBitMap(const EdListType* list);
void EdListSelHandleToBitString(EdListType* list, int16_t view, const EdListSelType& selection,
                                TFBitMap& bits);
EdListSelType BitStringToEdListSel(EdListType* list, const EdListSelType& old, const TFBitMap& bits);
bool EdListSetCritBitsForSingle(EdListType* list, TFBitMap& bits, int16_t recNum, bool evenWithoutSubs,
                                bool exclusive);
std::optional<TFBitMap> EdListSingleToBitString(EdListType* list, int16_t recNum);
// Flips the bits of record numbers 1..highest.
void EdListInvertBits(const EdListType* list, TFBitMap& bits);
void EdListCritToBitMap(EdListType* list, int16_t view, TFBitMap& bits, const EdListCritType& crit);
bool EdListCritAnd(EdListType* list, int16_t view, EdListCritType& result, const EdListCritType& a,
                   const EdListCritType& b);
bool EdListCritAndBits(EdListType* list, int16_t view, EdListCritType& result, const EdListCritType& a,
                       const EdListCritType& b);
bool EdListCritEqual(EdListType* list, const EdListCritType& a, const EdListCritType& b);
int16_t EdListCritFixedCount(EdListType* list, int16_t view);
int32_t EdListCritHowMany(EdListType* list, int16_t view, bool withEntries);
QString EdListCritGetNSString(EdListType* list, int16_t view, int16_t kind);

// ---- Criteria lists ----

struct CritName {
    QString name;
    int16_t critId = 0;
};

// Kinds of load.
inline constexpr int16_t kEdListCritLoadDefault = 21;
inline constexpr int16_t kEdListCritLoadNoNames = 77;

class EdListResCritType : public EdListCritResult {
public:
    // Loads the criteria list of a resource; false (nothing loaded) for a missing or damaged one.
    bool loadCritResource(int16_t resourceId, int16_t resType);
    bool loadDefaultCritResource(int16_t listId, int16_t view);
    // The same from resource bytes.
    bool critUnpackResource(const uint8_t* bytes, size_t size, int16_t resType);

    void addCritName(const QString& name, int16_t critId) { critNames_.push_back({name, critId}); }
    const CritName* getCritName(int32_t index) const;
    void addView(int16_t view) { views_.push_back(view); }
    int16_t getView(int32_t index) const;
    const std::vector<CritName>& critNameObjects() const { return critNames_; }
    bool hasSubs() const;
    int32_t maxChars() const;
    QString getString(int32_t item) const;

    int16_t edListType() const { return listId_; }
    int16_t numberOfCrits() const { return int16_t(critNames_.size()); }
    int16_t numberOfOldCrits() const { return numberOfOldCrits_; }
    int16_t numberOfViews() const { return int16_t(views_.size()); }

    int32_t howMany(bool withEntries, bool doFiltered) const;
    // Row -> record number and view (0 when the row is a named choice or beyond the entries).
    int16_t recNum(int32_t row, int16_t* view, bool doFiltered) const;
    int32_t indexToItem(int32_t row, bool doFiltered) const;
    int32_t itemToIndex(int32_t item, bool doFiltered) const;
    int16_t itemToRecNum(int32_t item) const;
    int32_t recNumToItem(int16_t recNum) const;
    QString indexString(int32_t row, int16_t longName, bool doFiltered) const;
    QString indexDropString(int32_t row, bool doFiltered) const;
    int16_t subLevel(int32_t row, bool doFiltered) const;
    bool critResItemInCrit(int16_t recNum, int16_t* view) const;
    int32_t IdToOffset(int16_t critId) const;
    int32_t offsetToId(int32_t offset) const;
    // The item a typed text names: the first view whose list search finds it, else the named choice the
    // text begins (offset 0); -1 for an empty text or none.
    int32_t stringToItem(const QString& text, int16_t matchType) const;
    // Named choices: with offset 0 the shortest one the text begins (ignoring case), or -1; otherwise from
    // the choice equal to the text, the first one `offset` steps on that is not the separator "-" (just
    // past the last choice: the first entry, as an item; before the first: 0).
    int32_t findCritResString(const QString& text, int32_t offset) const;

    // The record number of every entry row in row order (the rows after the named choices; filtered:
    // active entries only), found in one walk of each view.
    std::vector<int16_t> entryRecNums(bool doFiltered) const;
    // The selection a bit map of this criteria list's entries stands for: entries outside the criteria
    // list are never chosen, whatever their bits say.
    EdListSelType bitStringResToEdListSel(const EdListSelType& old, const TFBitMap& bits) const;
    // The chooser of a criteria field: for kind 1 the several-entries window over this criteria list with
    // the list's plural name in its texts; any other kind answers the selection unchanged. *changed tells
    // whether the user's choice changed it.
    EdListSelType critResChosen(int16_t kind, TFWindowRef parent, const EdListSelType& selection,
                                bool* changed, bool doFiltered) const;

    // EdListCritResult.
    EdListType* critList() const override { return list_; }
    const std::vector<int16_t>& critViews() const override { return views_; }
    int32_t critRowCount(bool withEntries, bool doFiltered) const override {
        return howMany(withEntries, doFiltered);
    }
    int32_t critRowToItem(int32_t row, bool doFiltered) const override {
        return indexToItem(row, doFiltered);
    }
    int16_t critItemToRecNum(int32_t item) const override { return itemToRecNum(item); }
    QString critRowText(int32_t row, int16_t longName, bool doFiltered) const override {
        return indexString(row, longName, doFiltered);
    }

private:
    int16_t viewEntries(int16_t view, bool doFiltered) const;

    int16_t listId_ = 0;
    EdListType* list_ = nullptr;
    int16_t numberOfOldCrits_ = 0;
    int16_t resType_ = 0;
    std::vector<int16_t> views_;
    std::vector<CritName> critNames_;
};

// Shows the pop-up of the criteria list's list in its only view (view 0 when it has several); the
// employees' criteria show the names list's employee view.
intptr_t EdListCritResPopup(const EdListResCritType& crit, int32_t current);

// Location code of the criteria's internal errors.
inline constexpr int16_t kEdListErrCrit = 315;
