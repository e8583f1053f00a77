#pragma once

// Sorting and searching: the compare functions of the list kinds, the binary search that finds the first
// matching entry of an index, exact, prefix and nearest lookups of typed names (also names of sub-entries
// written Parent:Child), duplicate checks and keyboard type-select.
//
// Names compare with the program's localised case-insensitive comparison, for sorting and for exact and
// nearest searches alike. A prefix search must find every name the sort placed after the typed text, so
// outside the C locale it compares at the collation's base-letter strength (accents and case ignored):
// the names a typed text begins then stand together in the sorted index.

#include "lists/engine/EdList.h"

#include <QString>

#include <cstdint>

// The mode and flavor of the search under way (0 otherwise). Searches run on the main thread and do not
// nest.
int16_t GetSearchMode();
int16_t GetSearchFlavor();

// Compares two names in a search mode (a the key or left entry, b the right entry): negative, 0, positive.
// Prefix mode answers 0 when a begins b.
int EdListNameCompare(const QString& a, const QString& b, int mode);

// Binary search over `count` record numbers ordered by `compare`: the first entry equal to the key (with
// the flavor's tie-break), or nullptr; in nearest mode the insertion position (possibly base + count).
const int16_t* DoBSearch(const EdListType& list, int16_t key, const int16_t* base, int32_t count,
                         EdListCompareFn compare, int16_t mode, int16_t flavor);
// The same over positions first..first + count - 1 of an index; the offset from `first`, or -1.
int32_t DoBSearch(const EdListType& list, int16_t key, const EdListOrder& order, size_t first, int32_t count,
                  EdListCompareFn compare, int16_t mode, int16_t flavor);
// One comparison with the mode and flavor set.
int DoSearchCompare(const EdListType& list, int16_t a, int16_t b, EdListCompareFn compare, int16_t mode,
                    int16_t flavor);

// ---- Type comparisons and settings the compare functions read ----

// Whether two types of a kind match (then they sort together); set by the kinds that define matching.
struct EdListTypeMatchers {
    bool (*accounts)(int16_t y, int16_t x) = nullptr;
    bool (*names)(int16_t y, int16_t x) = nullptr;
    bool (*items)(int16_t y, int16_t x) = nullptr;
};
EdListTypeMatchers& EdListTypeMatch();

// The account display preferences the account compare functions and full names follow.
struct EdListAccountDisplay {
    bool useANumbers = false;
    bool showLowestSub = false;

    bool operator==(const EdListAccountDisplay&) const = default;
};
const EdListAccountDisplay& EdListAccountSettings();
// Takes the preferences' values, at open and on every change of them. When the account numbers are
// turned on or off, the open company's account list is sorted again (its main index keeps the user's
// own order where the list is shown in it); a change of either value re-forms the accounts' full names.
void EdListSetAccountSettings(const EdListAccountDisplay& settings);

int AccntTypeCompare(int16_t a, int16_t b);
int NameTypeCompare(int16_t a, int16_t b);
int ItemTypeCompare(int16_t a, int16_t b);

// ---- Compare functions of the kinds ----

int ShipCompare(const EdListType& list, int16_t a, int16_t b);
int TermCompare(const EdListType& list, int16_t a, int16_t b);
int MemoCompare(const EdListType& list, int16_t a, int16_t b);
int PayMethCompare(const EdListType& list, int16_t a, int16_t b);
int CustomStyleCompare(const EdListType& list, int16_t a, int16_t b);
int MemRptCompare(const EdListType& list, int16_t a, int16_t b);
int MTransCompare(const EdListType& list, int16_t a, int16_t b);
int MTransViewCompare(const EdListType& list, int16_t a, int16_t b);
int ProjCompare(const EdListType& list, int16_t a, int16_t b);
int ProjViewCompare(const EdListType& list, int16_t a, int16_t b);
int CTypeCompare(const EdListType& list, int16_t a, int16_t b);
int CTypeViewCompare(const EdListType& list, int16_t a, int16_t b);
int VTypeCompare(const EdListType& list, int16_t a, int16_t b);
int VTypeViewCompare(const EdListType& list, int16_t a, int16_t b);
int JobTypeCompare(const EdListType& list, int16_t a, int16_t b);
int PayItemNameCompare(const EdListType& list, int16_t a, int16_t b);
int VehicleCompare(const EdListType& list, int16_t a, int16_t b);
int EmpCompare(const EdListType& list, int16_t a, int16_t b);
int ToDoCompare(const EdListType& list, int16_t a, int16_t b);
int AViewCompare(const EdListType& list, int16_t a, int16_t b);
int ANameCompare(const EdListType& list, int16_t a, int16_t b);
int ANumCompare(const EdListType& list, int16_t a, int16_t b);
int NameCompare(const EdListType& list, int16_t a, int16_t b);
int NameNameCompare(const EdListType& list, int16_t a, int16_t b);
int ItemCompare(const EdListType& list, int16_t a, int16_t b);
int ItemNameCompare(const EdListType& list, int16_t a, int16_t b);

// ---- Searches ----

// Position in the index (2 or 3, or 1 without sub-levels) of the first entry matching text; -1 when none.
int16_t EdListSearchIndexed(EdListType* list, int16_t view, int index, const QString& text, int16_t mode);
// Position of the first match trying index 1 (over the view), 2 and 3; the index that matched goes to
// usedIndex; 0 when none.
int16_t EdListSearch(EdListType* list, const QString& text, int16_t mode, int* usedIndex, int16_t view);
// Index-1 position of the entry with this own name under this parent; -1 when none.
int16_t EdListFindStringWithParent(EdListType* list, int16_t view, const QString& name, int16_t parent,
                                   int16_t mode);
// Record number for a typed text in a list with sub-levels (Parent:Child); -1 when none. matchLength gets
// how many characters of the completed full name the text covers.
int16_t EdListFindItemInSubList(EdListType* list, int16_t view, const QString& text, int16_t offset,
                                int16_t mode, int16_t* matchLength, bool stopAtEnd);
int16_t EdListFindItemInStdList(EdListType* list, int16_t view, const QString& text, int16_t offset,
                                int16_t mode, bool stopAtEnd, int16_t* matchLength);
// Type-ahead completion in prefix mode.
int16_t EdListTypefillStringToItem(EdListType* list, int16_t view, const QString& text, int16_t offset,
                                   int16_t* matchLength);
// Record number of a typed name; -1 for an empty text, no list or no match.
int16_t EdListStringToItem(EdListType* list, int16_t view, const QString& text, int16_t mode);
int16_t EdListStringToIndex(EdListType* list, int16_t view, const QString& text, int16_t mode, int index);
// Another entry with this exact name (under this parent in a list with sub-levels); -1 when none or it is
// `except`.
int16_t EdListFindDuplicate(EdListType* list, int16_t view, const QString& name, int16_t parent,
                            int16_t except);
// Whether the entry at main-index position `from`, dragged to position `to` at sub-level `toSubLevel`,
// would have a same-named sibling there (false for positions outside the list).
bool EdListDuplicateAtDropPlace(EdListType* list, int16_t view, int16_t from, int16_t to, int16_t toSubLevel);
// Keyboard type-select: the 1-based row whose name starts with the keys typed so far (keys within 70
// ticks of each other add up); 0 when none; -1 for a key that is not printable or an empty list.
int16_t EdListSearchKey(EdListType* list, int16_t view, char character, uint32_t time);
// Forgets the typed keys (tests).
void EdListSearchKeyReset();
