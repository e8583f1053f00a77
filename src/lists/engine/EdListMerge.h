#pragma once

// List-wide services: merging one entry into another, purging the entries nothing uses (condense), the
// per-view counts with their cache, the ending balance of an entry with its sub-entries and the
// description text of an entry.

#include "core/base/AlertService.h"
#include "core/base/BitSet.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "lists/engine/EdList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The purge state of one list id: the used entries while a purge runs.
class EdListPurge {
public:
    TFBitMap* usedBitmap() const { return usedBitmap_.get(); }
    void setUsedBitmap(std::unique_ptr<TFBitMap> map) { usedBitmap_ = std::move(map); }
    bool purgeList() const { return purgeList_; }
    void setPurgeList(bool on) { purgeList_ = on; }
    int32_t miscLong() const { return miscLong_; }
    void setMiscLong(int32_t value) { miscLong_ = value; }

private:
    std::unique_ptr<TFBitMap> usedBitmap_;
    bool purgeList_ = false;
    int32_t miscLong_ = 0;
};

// The purge states of a condense run, indexed by list id.
inline constexpr int kEdListPurgeSlots = 32;
std::vector<EdListPurge> EdListMakePurges();

// Location code of a kind's failed merge step.
inline constexpr int16_t kEdListErrMergeFailed = 115;
// Warning (group 2000) for merging an entry with sub-entries.
inline constexpr int16_t kEdListWarnMergeHasSubs = 53;
// Strings of the merge question (group 4900).
inline constexpr int16_t kEdListMergeQuestionGroup = 4900;
inline constexpr int16_t kEdListMergeQuestionText = 31;

// Merges entry `from` into `into` in one store transaction: the kind repoints everything that uses `from`,
// the time data follows, then `from` is deleted. Any failed step leaves the file as it was; true when the
// merge was committed. `question` is the string of group 4900 that explains the merge (0 asks nothing).
bool EdListDoMerge(EdListConnection* connection, EdListType* list, int16_t view, int16_t from, int16_t into,
                   int16_t question, TFWindowRef window);

// Purges every list marked in `purges` in one store transaction; nothing is committed unless every step
// succeeded. True when committed.
bool EdListPurgeLists(EdListConnection* connection, std::vector<EdListPurge>& purges, const DateType& date);

// Marks an entry used (the base of list message 63): its bit and, for a list with sub-levels, the bits of
// its ancestors up to one already marked. Answers 1.
intptr_t EdListMarkUsedBase(EdListType* list, int16_t recNum, std::vector<EdListPurge>& purges);
// Whether the purge of the list's id keeps a bit map (the list is purged) and the entry's bit is set.
bool EdListIsMarkedUsed(const EdListType* list, int16_t recNum, const std::vector<EdListPurge>& purges);

// Counting modes of EdListGetTot.
enum EdListTotMode : int16_t {
    kEdListTotAsShown = 0, // active entries when the view hides inactive ones, else all
    kEdListTotActive = 1,
    kEdListTotAll = 2,
};
int16_t EdListGetTot(EdListType* list, int16_t view, int16_t mode = kEdListTotAsShown);

// The answers most kinds give alike to the list messages of their first view, its filter choices and the
// marks on a record handed over (p1, p2 as the list procedure receives them).
struct EdListViewIds {
    int16_t windowId = 0, formId = 0, popupListId = 0, critResId = 0;
    bool hasSubs = false, allowsSetUp = false;
};
// kEdProcInitViews: the first view's windows and forms; nothing without a view.
void EdListSetViewIds(EdListView* view, const EdListViewIds& ids);
// kEdProcCritChoiceCount of the two filter choices: the separator counts only while the list holds entries.
intptr_t EdListTwoChoiceCount(EdListType* list, int16_t view);
// kEdProcCritChoiceName of the two filter choices: strings name0 and name1 of the group, then a separator.
void EdListTwoChoiceName(intptr_t choice, intptr_t text, int16_t group, uint16_t name0, uint16_t name1);
// kEdProcMarkUsed through EdListMarkUsedBase (p2 holds the purges).
intptr_t EdListMarkUsedMsg(EdListType* list, intptr_t p1, intptr_t p2);
// kEdProcSetRecordDeleted on the record p1.
void EdListSetDeletedMsg(intptr_t p1, intptr_t p2);
// What a list without its own bookkeeping answers to kEdProcMarkUsed, kEdProcShowListWindow (its window
// opens; 1) and kEdProcSetRecordDeleted; 0 to any other message.
intptr_t EdListPlainProc(EdListType* list, int16_t message, intptr_t p1, intptr_t p2);

// The balance of an entry plus all of its sub-entries (list message 37).
void EdListGetEndingBal(BalType& balance, EdListType* list, int16_t positionOrRecNum, bool isPosition);

// 0: the full name; 1: the description, or the full name without one; 2: the full name and " (description)"
// when there is one; other kinds: empty.
QString EdListGetNSDescription(EdListType* list, int16_t recNum, int16_t kind);
