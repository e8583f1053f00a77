/*
 * Keeps the indexes of a list, arrays that map positions to record numbers, in order and answers
 * questions about them. Positions count from 1: the live entries take 1 to the list's count,
 * deleted records follow up to fileCount, and index position 0 is not an entry. The main index is
 * sorted by compare function 1 or, when a view has sub-levels, holds a tree in which an entry is
 * followed by its descendants; the display index is filled from it by CopyIndex. Code that moves
 * entries or changes the count has to drop the cached view boundaries through InvalidateTotCache.
 * Record 0 is the scratch record that carries the search key, so a search must set and clear it
 * around its compares.
 */
#include "lists/engine/EdListIndex.h"

#include "core/base/AppServices.h"
#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"

#include <algorithm>
#include <unordered_map>

namespace {

uint8_t subLevelOf(EdListType* list, int16_t recNum) {
    return list->GetElement(recNum)->GetSublevel();
}

// Answers 0 for a position outside the index. As 0 is also the number of the scratch record,
// callers that may pass such a position test for rec > 0 before they read the entry.
int16_t recAt(const EdListType* list, int index, int16_t position) {
    const auto& idx = list->Index(index);
    return position >= 0 && size_t(position) < idx.size() ? idx[size_t(position)] : int16_t(0);
}

// Asks every view, unlike VIEW_HAS_SUBS, which asks one. A single view with sub-levels is enough
// to make the whole main index a tree that must not be sorted flat.
bool anyViewHasSubs(const EdListType* list) {
    for (const auto& v : list->views) {
        if (v && v->hasSubs) {
            return true;
        }
    }
    return false;
}

// Sorts positions first..last of an index by the compare function. A stable merge sort also stays within
// bounds when a kind's order is not a strict one.
void sortPositions(EdListType* list, EdListOrder& idx, EdListCompareFn compare, size_t first, size_t last) {
    // `last` is exclusive. A range that reaches past the index is skipped whole rather than
    // clipped, so callers clip it or enlarge the index first.
    if (!compare || first >= last || last > idx.size()) {
        return;
    }
    std::vector<int16_t> recs = idx.slice(first, last);
    std::stable_sort(recs.begin(), recs.end(),
                     [list, compare](int16_t a, int16_t b) { return compare(*list, a, b) < 0; });
    idx.overwrite(first, recs);
}

// Places one live entry of a sorted index again by binary search; false when the entry is not among
// the live positions (the caller sorts the whole index then).
bool repositionSorted(EdListType* list, int index, int16_t recNum) {
    // Expects the other live entries to be in order already; only the one entry may be out of
    // place. That makes a binary search and a single move enough.
    auto& idx = list->Index(index);
    const EdListCompareFn compare = list->compare[size_t(index - 1)];
    // Position 0 holds no entry, so an index of size 10 has room for 9 live positions. An empty
    // index gives 0 here instead of wrapping below zero.
    const size_t live = std::min(size_t(std::max<int16_t>(list->count, 0)), idx.size() ? idx.size() - 1 : 0);
    if (!compare || recNum <= 0 || list->GetElement(recNum)->GetDeleted()) {
        return false;
    }
    // The search range ends before live + 1, and that same value is the answer for "not found". A
    // record among the deleted positions therefore counts as not found.
    const size_t at = idx.find(recNum, 1, live + 1);
    if (at == live + 1) {
        return false;
    }
    // The first of the other live entries that sorts after the entry, the entry itself left out.
    const auto other = [&idx, at](size_t p) { return p < at ? idx[p] : idx[p + 1]; };
    // Example: positions 1 to 5 hold A, X, C, E, G and X now sorts as F. The search sees A, C, E,
    // G: mid 3 is E, so lo becomes 4; mid 4 is G, so hi becomes 4. Moving position 2 to 4 gives A,
    // C, E, F, G.
    size_t lo = 1;
    size_t hi = live; // one live position less while the entry is out
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        // With a strict comparison the entry lands after the others that compare equal to it.
        if (compare(*list, recNum, other(mid)) < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    // `lo` was counted with the entry taken out, so it is the position the entry has after the
    // move and needs no correction for moving up or down.
    idx.move(at, lo);
    return true;
}

// The live entries of a tree list in sorted tree order: siblings by compare function 1, each followed by
// its descendants. Entries whose parent is not a live entry (or that sit in a parent loop) are put at the
// top level and written so.
std::vector<int16_t> sortedTreeOrder(EdListConnection* connection, EdListType* list,
                                     const std::vector<int16_t>& live) {
    // Sorting all live entries once is enough: roots and children are later picked in this order,
    // so each group of siblings comes out sorted without a sort of its own.
    std::vector<int16_t> sorted = live;
    const EdListCompareFn compare = list->compare[0];
    if (compare) {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [list, compare](int16_t a, int16_t b) { return compare(*list, a, b) < 0; });
    }
    // Indexed by record number, with room for the unused number 0. The loop enlarges it should a
    // live record number lie beyond the elements now held.
    std::vector<char> isLive(size_t(list->GetElementsSize()) + 1, 0);
    for (int16_t r : live) {
        if (size_t(r) >= isLive.size()) {
            isLive.resize(size_t(r) + 1, 0);
        }
        isLive[size_t(r)] = 1;
    }
    const auto liveRec = [&isLive](int16_t r) {
        return r > 0 && size_t(r) < isLive.size() && isLive[size_t(r)];
    };

    // Parent and level are changed together, because the position code reads the tree from the
    // levels and the name code from the parents. Without a connection the repair stays in memory.
    const auto repair = [&](int16_t r) {
        list->proc(0, kEdProcSetParent, r, 0, reinterpret_cast<intptr_t>(connection));
        list->GetElement(r)->SetSublevel(0);
        if (connection) {
            list->SetDirtyBit(connection, r);
        }
    };
    // Each round that finds entries only reachable through a parent loop puts the first of them at the
    // top level and starts again, so that it takes its sorted place among the top-level entries.
    for (;;) {
        // Built anew in each round, since a repair in the round before has changed a parent.
        std::unordered_map<int16_t, std::vector<int16_t>> children;
        std::vector<int16_t> roots;
        for (int16_t r : sorted) {
            const int16_t parent = EdListGetParent(connection, list, r);
            if (parent == 0 || parent == kEdListRootRecNum) {
                roots.push_back(r);
            } else if (liveRec(parent) && parent != r) {
                // An entry that names itself as parent fails this test and is repaired at once;
                // longer loops pass it and are found by the unvisited check below.
                children[parent].push_back(r);
            } else {
                repair(r);
                roots.push_back(r);
            }
        }
        std::vector<int16_t> order;
        order.reserve(sorted.size());
        std::vector<char> visited(isLive.size(), 0);
        for (int16_t root : roots) {
            // Depth-first walk with its own stack instead of recursion. A pair holds a record and
            // the number of its children already handled, so the walk resumes at the next child
            // when it returns to that record.
            std::vector<std::pair<int16_t, size_t>> stack{{root, 0}};
            visited[size_t(root)] = 1;
            order.push_back(root);
            while (!stack.empty()) {
                // `node` and `next` refer into the stack's top element. The push_back below may
                // move the elements, so neither may be used after it; the child is copied and the
                // counter advanced before.
                auto& [node, next] = stack.back();
                const auto it = children.find(node);
                if (it == children.end() || next >= it->second.size()) {
                    stack.pop_back();
                    continue;
                }
                const int16_t child = it->second[next++];
                if (!visited[size_t(child)]) {
                    visited[size_t(child)] = 1;
                    order.push_back(child);
                    stack.push_back({child, 0});
                }
            }
        }
        // Two entries that are each other's parent are both missing from the roots and stay
        // unvisited. The first in sorted order becomes a top-level entry, and in the next round
        // the other is reached as its child.
        const auto unvisited =
            std::find_if(sorted.begin(), sorted.end(), [&visited](int16_t r) { return !visited[size_t(r)]; });
        if (unvisited == sorted.end()) {
            // Reached only when all entries are visited, so the answer has as many elements as
            // `live`. The main index rebuild relies on this when it appends the deleted records.
            return order;
        }
        repair(*unvisited);
    }
}

} // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const QString& EdListMaxName() {
    static const QString maxName(255, QChar(0xFAD7));
    return maxName;
}

// ---- Positions and views --------------------------------------------------------------------------------

int16_t EdListFindItemInIndex(const EdListType* list, int16_t recNum, int index) {
    // The answer 0 stands for "not found" as well as for a bad list or index number; it cannot be
    // mistaken for an entry because positions start at 1.
    if (!list || index < 0 || index >= kEdListIndexCount) {
        return 0;
    }
    if (index == kEdListMainIndex) {
        return list->MainIndexPosition(recNum);
    }
    const EdListOrder& idx = list->Index(index);
    // The search starts at 1 to leave out position 0, and an answer equal to the size means the
    // record was not found.
    const size_t p = idx.find(recNum, 1);
    return p < idx.size() ? int16_t(p) : int16_t(0);
}

namespace {
// Answers how many positions lie before the boundary, not a position. For a view at positions 5 to
// 9 the first boundary is 4 and the last is 9, so last - first is the size and first + row is a
// position. No boundary found gives -1.
int16_t viewBoundary(EdListType* list, int16_t view, bool last) {
    if (!list || view <= 0) {
        return 0;
    }
    auto& cache = last ? list->lastInViewCache : list->firstInViewCache;
    // The cache holds the answer plus one, so that 0 can mean "not known yet" and a boundary of 0
    // can still be cached as 1.
    if (size_t(view) <= cache.size() && cache[size_t(view - 1)] > 0) {
        return int16_t(cache[size_t(view - 1)] - 1);
    }
    const QString empty = QStringLiteral("");
    // The key for the view is set through the list's proc, with the view counted from 0 there.
    // `empty` is passed by address and has to live until the key is cleared.
    list->proc(view, kEdProcSetKeyName, 1, last ? intptr_t(-1) : reinterpret_cast<intptr_t>(&empty),
               view - 1);
    const auto& idx = list->Index(kEdListMainIndex);
    const int32_t n = std::min<int32_t>(list->count, int32_t(idx.size()) - 1);
    // Searches the live positions for the scratch record, number 0. The hit counts from the start
    // position 1, so a hit of 4 is position 5. An empty list skips the search and counts as no
    // hit.
    const int32_t hit = n > 0 ? DoBSearch(*list, 0, idx, 1, n, list->compare[0], kSearchNearest, 1) : -1;
    // Cleared before the hit is looked at, so the key is gone on the failing path too.
    list->proc(0, kEdProcClearKeyName, 0, 0, 0);
    if (hit < 0) {
        // A failure is not cached, so the next call searches again.
        return -1;
    }
    const int16_t q = int16_t(1 + hit);
    if (cache.size() < size_t(view)) {
        cache.resize(size_t(view), 0);
    }
    cache[size_t(view - 1)] = q;
    return int16_t(q - 1);
}
} // namespace

int16_t EdListFirstInView(EdListType* list, int16_t view) {
    return viewBoundary(list, view, false);
}

int16_t EdListLastInView(EdListType* list, int16_t view) {
    return viewBoundary(list, view, true);
}

// View 0 stands for the whole list. Hidden entries are counted as well, and a boundary that cannot
// be found makes the view empty.
int16_t EdListViewSize(EdListType* list, int16_t view) {
    if (!list) {
        return 0;
    }
    if (view <= 0) {
        return list->count;
    }
    const int16_t first = EdListFirstInView(list, view);
    const int16_t last = EdListLastInView(list, view);
    return first < 0 || last < 0 ? int16_t(0) : int16_t(std::max(last - first, 0));
}

namespace {
// Positions first + 1 .. end of the view (end = the count when the view's last is not known).
void viewRange(EdListType* list, int16_t view, int16_t* first, int16_t* end) {
    *first = view > 0 ? std::max<int16_t>(EdListFirstInView(list, view), 0) : 0;
    const int16_t last = view > 0 ? EdListLastInView(list, view) : 0;
    *end = last > 0 ? last : list->count;
}
} // namespace

int16_t EdListViewToIndex(EdListType* list, int16_t n, int16_t view, bool activeOnly) {
    if (!list || n == 0) {
        return 0;
    }
    int16_t first = 0;
    int16_t end = 0;
    viewRange(list, view, &first, &end);
    // Without a filter the row is simply added: in a view whose first boundary is 4, row 3 is
    // position 7. Nothing is checked against the end of the view or list, so callers must test the
    // answer.
    if (!activeOnly || !EdListHasFilteredPopupView(list, view)) {
        return int16_t(first + n);
    }
    int16_t seen = 0;
    for (int16_t p = int16_t(first + 1); p <= end; ++p) {
        const int16_t rec = recAt(list, kEdListDisplayIndex, p);
        // The row counter advances only for visible entries, as the tests before it cut the
        // condition short. With first boundary 4 and position 6 hidden, row 2 is position 7.
        if (rec > 0 && !list->GetElement(rec)->GetIsHidden() && ++seen == n) {
            return p;
        }
    }
    return 0;
}

int16_t EdListIndexToView(EdListType* list, int16_t position, int16_t view) {
    if (!list || position == 0) {
        return 0;
    }
    const int16_t first = EdListFirstInView(list, view);
    // The reverse of the unfiltered case of EdListViewToIndex: position 7 after a first boundary
    // of 4 is row 3. Hidden entries are not taken out.
    return first <= 0 ? position : int16_t(position - first);
}

// Unlike EdListViewToIndex, this takes an offset from 0, and answers a record number. It is -1
// outside the list, but an offset past the end of the view reads on into the next entries.
int16_t EdListDisplayOffsetToIndex(EdListType* list, int16_t view, int16_t offset) {
    if (!list) {
        return -1;
    }
    const int16_t first = view > 0 ? std::max<int16_t>(EdListFirstInView(list, view), 0) : 0;
    // Computed in 32 bits so that a large offset cannot wrap into the valid range before the
    // check.
    const int32_t p = first + 1 + offset;
    if (p < 1 || p > list->count) {
        return -1;
    }
    return recAt(list, kEdListDisplayIndex, int16_t(p));
}

int16_t EdListIndexToDisplayOffset(EdListType* list, int16_t view, int16_t recNum) {
    if (!list) {
        return 0;
    }
    int16_t first = 0;
    int16_t end = 0;
    viewRange(list, view, &first, &end);
    for (int16_t p = int16_t(first + 1); p <= end; ++p) {
        if (recAt(list, kEdListDisplayIndex, p) == recNum) {
            return int16_t(p - first - 1);
        }
    }
    // An entry that is not found gets the offset just past the last row, which is the view's size.
    // Callers cannot take the answer as proof that the entry is there.
    return int16_t(std::max(end - first, 0));
}

int16_t EdListOffsetItem(EdListType* list, int16_t view, int16_t position, int16_t offset, bool stopAtEnd) {
    if (!list || offset == 0) {
        return position;
    }
    int16_t lo = 1;
    int16_t hi = list->count;
    if (view > 0) {
        lo = int16_t(std::max<int16_t>(EdListFirstInView(list, view), 0) + 1);
        hi = EdListLastInView(list, view);
    }
    // `stopAtEnd` matters only when the start is already at the edge. From one entry before the
    // edge, an offset of 3 moves to the edge and answers that position in either case.
    if ((position == lo && offset < 0) || (position == hi && offset > 0)) {
        return stopAtEnd ? int16_t(0) : position;
    }
    const QString empty = QStringLiteral("");
    // From here to the clearing of the key there must be no return; that is why the loop below
    // leaves with break.
    list->proc(view, kEdProcSetKeyName, 1, reinterpret_cast<intptr_t>(&empty), view > 0 ? view - 1 : 0);
    const int step = offset > 0 ? 1 : -1;
    int remaining = offset > 0 ? offset : -offset;
    int16_t answer = position;
    int16_t p = position;
    while (remaining > 0) {
        const int next = p + step;
        if (next < 1 || next > list->count) {
            break;
        }
        p = int16_t(next);
        const int16_t rec = recAt(list, kEdListMainIndex, p);
        // Compares the candidate with the view key in the scratch record by prefix. Entries that
        // do not match are stepped over without using up the offset.
        if (view > 0 && DoSearchCompare(*list, 0, rec, list->compare[0], kSearchPrefix, 1) != 0) {
            continue; // an entry of another view
        }
        // `p` may run on to the end of the list looking for more entries, while `answer` stays at
        // the last one that matched.
        answer = p;
        --remaining;
    }
    list->proc(0, kEdProcClearKeyName, 0, 0, 0);
    return answer;
}

bool EdListItemInView(EdListType* list, int16_t view, int16_t recNum, uint8_t delCount) {
    if (!list) {
        return true;
    }
    const int16_t p = EdListItemToIndex(list, recNum, kEdListMainIndex);
    if (p <= 0) {
        return false;
    }
    // The first boundary lies before the view and the last one inside it, hence <= on one side and
    // > on the other: with boundaries 4 and 9, positions 5 to 9 pass.
    if (view > 0 && (p <= EdListFirstInView(list, view) || p > EdListLastInView(list, view))) {
        return false;
    }
    // An entry in the right place still fails when its delete count differs from the one the
    // caller passes.
    return delCount == list->GetElement(recNum)->GetDelCount();
}

bool VIEW_HAS_SUBS(const EdListType* list, int16_t view) {
    if (!list) {
        return false;
    }
    // A view number outside the list's views is answered for view 0 rather than with false.
    if (view < 0 || view >= list->viewCount) {
        view = 0;
    }
    return size_t(view) < list->views.size() && list->views[size_t(view)] &&
           list->views[size_t(view)]->hasSubs;
}

bool EdListHasFilteredPopupView(const EdListType* list, int16_t view) {
    const EdListView* v = list ? list->View(view) : nullptr;
    return v && v->hidesInactive;
}

int16_t EdListFindItemInFilteredIndex(EdListType* list, int16_t recNum, int index, bool activeOnly) {
    if (!list || index < 0 || index >= kEdListIndexCount) {
        return 0;
    }
    // Rows are counted from the start of the list, not from the start of a view.
    int16_t row = 0;
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = recAt(list, index, p);
        if (activeOnly && (rec <= 0 || list->GetElement(rec)->GetIsHidden())) {
            // The wanted entry itself is hidden, so it has no row and the rest need not be read.
            if (rec == recNum) {
                return 0;
            }
            continue;
        }
        ++row;
        if (rec == recNum) {
            return row;
        }
    }
    return 0;
}

bool EdListIsIndexActive(EdListType* list, int16_t position, int index) {
    const int16_t rec = EdListIndexToItem(list, position, index);
    return rec > 0 && !list->GetElement(rec)->GetIsHidden();
}

bool EdListIsItemActive(EdListConnection* connection, EdListType* list, int16_t recNum) {
    if (!list || recNum <= 0) {
        return false;
    }
    const EdListItemHdrType* e = list->GetElement(recNum, connection);
    return !e->GetDeleted() && !e->GetIsHidden();
}

// Three texts by `longName`: 1 gives the name with its parents, 0 the entry's own name, and other
// values the drop string of the list's proc.
QString EdListIndexToNSString(EdListType* list, int16_t view, int16_t row, int16_t longName,
                              bool activeOnly) {
    if (!list) {
        return QString();
    }
    const int16_t p = EdListViewToIndex(list, row, view, activeOnly);
    // The position has to be checked here because EdListViewToIndex does not limit an unfiltered
    // row. A row past the list gives an empty text.
    const int16_t rec = p > 0 && p <= list->count ? recAt(list, kEdListDisplayIndex, p) : int16_t(0);
    if (rec <= 0) {
        return QString();
    }
    if (longName == 1) {
        return EdListItemToNSString(list, rec);
    }
    if (longName == 0) {
        return EdListOwnName(list, rec, 1, view);
    }
    QString text;
    list->proc(view, kEdProcGetDropString, rec, reinterpret_cast<intptr_t>(&text), 0);
    return text;
}

QString EdListIndexToDropString(EdListType* list, int16_t view, intptr_t value, int16_t row) {
    if (!list) {
        return QString();
    }
    // Hidden entries count as rows here, so the row must come from an unfiltered display.
    const int16_t p = EdListViewToIndex(list, row, view, false);
    const int16_t rec = p > 0 && p <= list->count ? recAt(list, kEdListDisplayIndex, p) : int16_t(0);
    QString text;
    if (rec > 0) {
        list->proc(view, kEdProcGetDropString, rec, reinterpret_cast<intptr_t>(&text), value);
    }
    return text;
}

// ---- Sorting control ------------------------------------------------------------------------------------

void EdListDisableSort(EdListType* list) {
    if (list) {
        // A flag and not a counter: one EdListEnableSort ends the pause however often it was
        // started.
        list->sortingDisabled = true;
    }
}

void EdListEnableSort(EdListType* list) {
    if (!list) {
        return;
    }
    // Must come before the resort, because the resort functions only note a pending sort while the
    // flag is set.
    list->sortingDisabled = false;
    if (list->resortPending) {
        list->resortPending = false;
        // Record 0 means all: which entries changed during the pause was not kept, so nothing can
        // be skipped.
        list->ResortMyIndexes(0, nullptr);
    }
}

void EdListResortIndexes(EdListType* list, int16_t recNum, const EdListItemHdrType* oldRecord) {
    if (list) {
        list->ResortMyIndexes(recNum, oldRecord);
    }
}

namespace {

// Sorts indexes 1-3 again after an entry changed (all of them for recNum 0), over positions 1 up to
// `end` (exclusive); an index whose sort key of the entry did not change is left as it is.
void resortIndexes(EdListType* list, int16_t recNum, const EdListItemHdrType* oldRecord, size_t end) {
    for (int i = 1; i <= 3; ++i) {
        auto& idx = list->Index(i);
        const EdListCompareFn compare = list->compare[size_t(i - 1)];
        // A main index in tree order is left out, since a flat sort would tear descendants from
        // their parents.
        if (idx.empty() || !compare || (i == kEdListMainIndex && VIEW_HAS_SUBS(list, 0))) {
            continue;
        }
        if (recNum > 0 && oldRecord) {
            // An unchanged sort key leaves the index as it is.
            EdListItemHdrType* scratch = list->GetElement(0);
            // The old record is put into the scratch record so that the ordinary compare can set
            // it against the entry as it is now. The scratch contents are saved first and put
            // back, as a caller may have a key there.
            auto saved = list->NewRecordCopy(*scratch);
            bool same = false;
            if (saved && list->AssignRecord(*scratch, *oldRecord)) {
                // Equal under this index's compare function means that the change did not touch
                // what the index sorts by. If the copy fails, `same` stays false and the entry is
                // placed again.
                same = DoSearchCompare(*list, 0, recNum, compare, kSearchExact, 0) == 0;
                list->AssignRecord(*scratch, *saved);
            }
            if (same) {
                continue;
            }
            // Moving the one entry saves the full sort. It refuses a deleted entry, which then
            // falls through to the sort of the whole range.
            if (repositionSorted(list, i, recNum)) {
                continue;
            }
        }
        sortPositions(list, idx, compare, 1, std::min(end, idx.size()));
    }
}

} // namespace

void EdListResortMyIndexesBase(EdListType* list, int16_t recNum, const EdListItemHdrType* oldRecord) {
    if (list->sortingDisabled) {
        list->resortPending = true;
        return;
    }
    // Sorts up to fileCount, deleted records included, so an entry just deleted or brought back
    // can cross the border between live and deleted positions.
    resortIndexes(list, recNum, oldRecord, size_t(std::max<int16_t>(list->fileCount, 0)) + 1);
    // The display index is a copy and does not follow the main index by itself.
    CopyIndex(list, 0);
    list->InvalidateTotCache();
}

void EdListResortLiveIndexes(EdListType* list, int16_t recNum, const EdListItemHdrType* oldRecord) {
    if (list->sortingDisabled) {
        list->resortPending = true;
        return;
    }
    // Sorts the live positions alone and leaves the display index as it is, unlike
    // EdListResortMyIndexesBase.
    resortIndexes(list, recNum, oldRecord, size_t(std::max<int16_t>(list->count, 0)) + 1);
    list->InvalidateTotCache();
}

// Takes an index that has a compare function of its own, since index - 1 selects it. It sorts even
// while sorting is disabled.
void EdListSortIndex(EdListType* list, int index) {
    auto& idx = list->Index(index);
    sortPositions(list, idx, list->compare[size_t(index - 1)], 1,
                  std::min(size_t(list->fileCount) + 1, idx.size()));
}

void CopyIndex(EdListType* list, int16_t view) {
    if (!list) {
        return;
    }
    const auto& main = list->Index(kEdListMainIndex);
    auto& display = list->Index(kEdListDisplayIndex);
    // The display index only grows. If it is longer than the main index, the positions beyond are
    // left untouched.
    if (display.size() < main.size()) {
        display.resize(main.size(), 0);
    }
    size_t first = 0;
    size_t end = std::min(display.size(), main.size()); // exclusive
    if (view > 0) {
        // Copies the view's positions alone, so the display order of other views is kept.
        // Boundaries 4 and 9 copy positions 5 to 9, with `end` at 10. An unknown last boundary
        // copies up to the count.
        const int16_t f = std::max<int16_t>(EdListFirstInView(list, view), 0);
        const int16_t last = EdListLastInView(list, view);
        first = size_t(f) + 1;
        end = std::min(end, size_t(last > 0 ? last : list->count) + 1);
    }
    display.copyRange(main, first, end);
}

void EdListResetDisplayIndex(EdListType* list, int16_t view) {
    CopyIndex(list, view);
}

void EdListResortList(EdListType* list, int16_t view) {
    CopyIndex(list, view);
}

namespace {
// Index 1 from scratch: live entries in order, then the others; answers the number of live entries.
int16_t rebuildMainIndex(EdListConnection* connection, EdListType* list) {
    // Works on a copy and stores it at the end, so the list keeps its former index while parents
    // are read and repaired.
    std::vector<int16_t> idx = list->Index(kEdListMainIndex);
    if (idx.size() < size_t(list->fileCount) + 1) {
        idx.resize(size_t(list->fileCount) + 1, 0);
    }
    std::vector<int16_t> live;
    std::vector<int16_t> rest;
    for (int16_t r = 1; r <= list->fileCount; ++r) {
        (list->GetElement(r)->GetDeleted() ? rest : live).push_back(r);
    }
    if (!anyViewHasSubs(list)) {
        // Starting from record number order makes equal entries come out by record number,
        // whatever the index held before.
        for (int16_t r = 1; r <= list->fileCount; ++r) {
            idx[size_t(r)] = r;
        }
        const EdListCompareFn compare = list->compare[0];
        if (compare) {
            // Deleted records are sorted along with the live ones. The count answered below marks
            // the live positions only if the compare function puts deleted records last.
            std::stable_sort(idx.begin() + 1, idx.begin() + list->fileCount + 1,
                             [list, compare](int16_t a, int16_t b) { return compare(*list, a, b) < 0; });
        }
    } else {
        const std::vector<int16_t> order = sortedTreeOrder(connection, list, live);
        std::copy(order.begin(), order.end(), idx.begin() + 1);
        // Deleted records follow the tree in record number order, with no regard to their former
        // parents.
        std::copy(rest.begin(), rest.end(), idx.begin() + 1 + qsizetype(order.size()));
    }
    list->Index(kEdListMainIndex) = idx;
    return int16_t(live.size());
}
} // namespace

void EdListBuildMainIndex(EdListConnection* connection, EdListType* list) {
    // The count is replaced along with the index, so both describe the same set of live entries.
    list->count = rebuildMainIndex(connection, list);
    list->InvalidateTotCache();
}

void EdListResortMainIndex(EdListConnection* connection, EdListType* list) {
    if (!list) {
        return;
    }
    DoWorking(list->fileCount, 0, AppServices::localizedString(QStringLiteral("WS_RESORT")));
    // Rebuilding a tree can mark repaired entries as changed through the connection; the
    // transaction keeps those writes together.
    if (connection) {
        connection->beginTransaction();
    }
    EdListBuildMainIndex(connection, list);
    Percent(list->fileCount);
    if (connection) {
        connection->endTransaction(true);
    }
    EndWorking();
}

bool EdListUserResort(EdListConnection* connection, EdListType* list, int16_t view, bool ask,
                      QObject* window) {
    if (!list) {
        return false;
    }
    if (ask) {
        TFStandardCautionAlert alert(GetIndNSString(12100, 2), QString(), GetIndNSString(12100, 1));
        alert.SetCancelButtonString(GetIndNSString(1500, 4));
        alert.SetSheetParent(window);
        // Any answer but 1 leaves the list untouched.
        if (alert.DoDialog() != 1) {
            return false;
        }
    }
    if (list->listId == kNamesListID && view > 0) {
        // In this list one view can be sorted while the others keep their order. The whole index
        // is sorted and the positions outside the view are then put back from this copy.
        const std::vector<int16_t> saved = list->Index(kEdListMainIndex);
        EdListResortMainIndex(connection, list);
        const int16_t first = std::max<int16_t>(EdListFirstInView(list, view), 0);
        const int16_t last = EdListLastInView(list, view);
        auto& idx = list->Index(kEdListMainIndex);
        for (size_t p = 0; p < idx.size() && p < saved.size(); ++p) {
            // With boundaries 4 and 9 and a count of 20, positions 0 to 4 and 10 to 20 are
            // restored and 5 to 9 stay sorted. This keeps every entry once only while the view
            // holds the same entries at the same positions before and after the sort.
            if (int(p) <= first || (int(p) > last && int(p) <= list->count)) {
                idx[p] = saved[p];
            }
        }
        list->InvalidateTotCache();
        CopyIndex(list, view);
    } else {
        EdListResortMainIndex(connection, list);
        CopyIndex(list, 0);
    }
    return true;
}

// Moves the block of `size` positions to directly behind position `after` and answers its new
// start; `after` 0 is the front. Only the main index changes. Arguments out of range also answer
// `from`, the same as a block that need not move.
int16_t EdListReorderIndex(EdListType* list, int16_t from, int16_t size, int16_t after) {
    if (!list) {
        return from;
    }
    auto& idx = list->Index(kEdListMainIndex);
    const int end = from + size; // exclusive
    if (from < 1 || size < 1 || size_t(end) > idx.size() || after < 0 || size_t(after) >= idx.size()) {
        return from;
    }
    list->InvalidateTotCache();
    if (after >= end) {
        // Moving down: with A B C D E, from 2, size 2 and after 5, the result is A D E B C and the
        // answer 4. `after` is counted before the move, hence the size is subtracted.
        idx.rotate(size_t(from), size_t(end), size_t(after) + 1);
        return int16_t(after - size + 1);
    }
    if (after < from - 1) {
        // Moving up: with A B C D E, from 4, size 2 and after 1, the result is A D E B C and the
        // answer 2.
        idx.rotate(size_t(after) + 1, size_t(from), size_t(end));
        return int16_t(after + 1);
    }
    // `after` is just before the block or inside it, so the block already is where it should be.
    return from;
}

void EdListMoveSimple(EdListType* list, int16_t from, int16_t after, int16_t childCount) {
    if (!list || from == after || from == after + 1) {
        return;
    }
    if (childCount < 0) {
        // A negative count asks for the descendants to be counted, so that they move along with
        // the entry.
        childCount = EdListGetChildCount(nullptr, list, from, true);
    }
    EdListReorderIndex(list, from, int16_t(childCount + 1), after);
}

void EdListItemMoveInAllIndexes(EdListType* list, int16_t recNum, int16_t position) {
    if (!list || position < 1) {
        return;
    }
    // Moves the single entry, without descendants, to the same position number in every index
    // kept, whatever the sort order. An index too short for the position is skipped.
    for (int i = 1; i <= kEdListDisplayIndex; ++i) {
        auto& idx = list->Index(i);
        if (!list->IndexKept(i) || size_t(position) >= idx.size()) {
            continue;
        }
        const size_t at = idx.find(recNum, 1);
        if (at < idx.size()) {
            idx.move(at, size_t(position));
        }
    }
    list->InvalidateTotCache();
}

void EdListInsertInOtherIndexes(EdListType* list, int16_t recNum, int16_t flavor) {
    if (!list) {
        return;
    }
    const int16_t n = list->count;
    for (int i = 2; i <= 3; ++i) {
        auto& idx = list->Index(i);
        const EdListCompareFn compare = list->compare[size_t(i - 1)];
        if (!compare || n < 1 || size_t(n) >= idx.size()) {
            continue;
        }
        EdListItemHdrType* scratch = list->GetElement(0);
        // The entry is copied into the scratch record as the search key, and the scratch record is
        // emptied afterwards rather than restored.
        list->AssignRecord(*scratch, *list->GetElement(recNum));
        // Searches positions 1 to n - 1, which expects the new entry at n, the last live position,
        // behind entries that are already sorted. Without a hit it stays at or goes to n.
        const int32_t hit = DoBSearch(*list, 0, idx, 1, n - 1, compare, kSearchNearest, flavor);
        list->ClearElement(0);
        const int16_t position = hit >= 0 ? int16_t(1 + hit) : n;
        const size_t at = idx.find(recNum, 1, size_t(n) + 1);
        if (at < size_t(n) + 1) {
            idx.move(at, size_t(position));
        }
    }
    // Done for the new entry's place in the main index, which this function itself does not
    // change.
    CopyIndex(list, 0);
    list->InvalidateTotCache();
}

namespace {
// The sibling of the entry at `position` among the children of `parent` (level `level`): the entry itself
// or its ancestor at that level; 0 when the position lies outside the parent's block, -1 when the tree
// does not hold together there (levels and parents disagree).
int16_t siblingAt(EdListConnection* connection, EdListType* list, int16_t position, int16_t parent,
                  int level) {
    int16_t r = recAt(list, kEdListMainIndex, position);
    if (r <= 0) {
        return -1;
    }
    int l = subLevelOf(list, r);
    // An entry above the wanted level cannot belong to the parent's block, so the position lies
    // past its end.
    if (l < level) {
        return 0;
    }
    // Climbs one level per step: from level 3 to level 1 takes two parents. The levels must fall
    // by exactly one each time, otherwise the tree is reported as inconsistent.
    for (int step = 0; l > level; ++step) {
        if (step > kMaxSubLevel) {
            return -1;
        }
        r = EdListGetParent(connection, list, r);
        if (r <= 0 || r == kEdListRootRecNum) {
            return -1;
        }
        const int up = subLevelOf(list, r);
        if (up != l - 1) {
            return -1;
        }
        l = up;
    }
    // At the top level there is no parent to check.
    if (level == 0) {
        return r;
    }
    // The right level alone is not enough; the entry may be the child of another parent further
    // on.
    return EdListGetParent(connection, list, r) == parent ? r : int16_t(0);
}

// Binary search for the place of a sorted entry among positions start..limit - 1: the first sibling that
// does not sort before the entry, or the end of the parent's block. Over those positions "the sibling
// sorts before the entry" is true, then false (siblings are sorted, each followed by its descendants,
// and the parent's block ends there). False when the tree does not hold together on the way.
bool findSortedPlace(EdListConnection* connection, EdListType* list, int16_t recNum, int16_t parent,
                     int level, int16_t start, int16_t limit, int16_t& insertAt) {
    const EdListCompareFn compare = list->compare[0];
    // Example: the parent is at 2, its child B at 3 with a descendant at 4, its child D at 5, and
    // the block ends before 6. Placing C with limit 7: mid 5 is D, so hi is 5; mid 4 leads to B,
    // so lo is 5, and C goes before D.
    int lo = start;
    int hi = limit;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int16_t sibling = siblingAt(connection, list, int16_t(mid), parent, level);
        if (sibling < 0) {
            return false;
        }
        // A position past the parent's block (sibling 0) counts as "not before" and pulls the
        // search back. Equal siblings do so too, so the entry goes before them.
        const bool before =
            sibling > 0 && compare && DoSearchCompare(*list, sibling, recNum, compare, kSearchExact, 0) < 0;
        if (before) {
            // Past the sibling's whole block.
            const int16_t at = list->MainIndexPosition(sibling);
            // The sibling was reached from a descendant at mid, so it must stand at mid or
            // earlier. Otherwise parents and positions disagree.
            if (at <= 0 || at > mid) {
                return false;
            }
            // Rules out mid alone. Further descendants of the same sibling give the same answer,
            // so later rounds pass them.
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // The place found starts a sibling or ends the block.
    if (lo < limit) {
        // Landing inside a sibling's block would separate it from its descendants, so this is
        // refused and the caller falls back to the scan.
        const int16_t sibling = siblingAt(connection, list, int16_t(lo), parent, level);
        if (sibling < 0 || (sibling > 0 && recAt(list, kEdListMainIndex, int16_t(lo)) != sibling)) {
            return false;
        }
    }
    insertAt = int16_t(lo);
    return true;
}

// The same place found by walking the parent's block, for a tree whose levels and parents disagree.
int16_t scanSortedPlace(EdListType* list, int16_t recNum, int level, int16_t start, int16_t limit) {
    const auto& idx = list->Index(kEdListMainIndex);
    std::vector<int16_t> siblings;
    int16_t scan = start;
    // Goes by levels alone and does not ask for parents. It notes the positions at the wanted
    // level, passes deeper ones, and ends at the first entry above that level, which leaves `scan`
    // at the end of the block.
    while (scan < limit) {
        const int l = subLevelOf(list, idx[size_t(scan)]);
        if (l < level) {
            break;
        }
        if (l == level) {
            siblings.push_back(scan);
        }
        ++scan;
    }
    const EdListCompareFn compare = list->compare[0];
    const auto firstNotBefore =
        std::partition_point(siblings.begin(), siblings.end(), [list, compare, &idx, recNum](int16_t p) {
            return compare && DoSearchCompare(*list, idx[size_t(p)], recNum, compare, kSearchExact, 0) < 0;
        });
    // Answers the first sibling not sorted before the entry, or the end of the block when there is
    // none or all sort before it.
    return firstNotBefore != siblings.end() ? *firstNotBefore : scan;
}
} // namespace

// Call this after the entry's parent and name have been set: the new place is worked out from the
// record as it stands. The block of the entry and its descendants moves as one.
void EdListUpdateMainIndex(EdListConnection* connection, EdListType* list, int16_t view, int16_t oldView,
                           int16_t recNum, int16_t oldParent, int16_t childCount, bool isNew,
                           bool userOrder) {
    if (!list || recNum <= 0) {
        return;
    }
    list->InvalidateTotCache();
    if (!anyViewHasSubs(list)) {
        // The rest of the index is sorted: placing the one entry gives what a full sort would.
        if (!repositionSorted(list, kEdListMainIndex, recNum)) {
            auto& idx = list->Index(kEdListMainIndex);
            if (idx.size() < size_t(list->fileCount) + 1) {
                idx.resize(size_t(list->fileCount) + 1, 0);
            }
            for (int16_t p = 0; p <= list->fileCount; ++p) {
                idx[size_t(p)] = p;
            }
            sortPositions(list, idx, list->compare[0], 1, size_t(list->fileCount) + 1);
        }
        list->InvalidateTotCache();
        return;
    }

    const int16_t pos = EdListItemToIndex(list, recNum, kEdListMainIndex);
    if (pos <= 0) {
        return;
    }
    // A negative count means the caller does not know the number of descendants.
    if (childCount < 0) {
        childCount = EdListGetChildCount(connection, list, pos, true);
    }
    int16_t parent = EdListGetParent(connection, list, recNum);
    int16_t parentPos = 0;
    if (parent != 0 && parent != kEdListRootRecNum) {
        // The range check comes first, so that a damaged parent number is treated as "not in the
        // list" and not looked up.
        parentPos = parent > 0 && size_t(parent) < list->Index(kEdListMainIndex).size()
                        ? EdListItemToIndex(list, parent, kEdListMainIndex)
                        : int16_t(0);
        // EdListIsChild also finds the entry itself, so an entry that is its own parent is caught
        // here too.
        if (parentPos <= 0 || EdListIsChild(list, pos, parent, true)) {
            // A parent outside the list (or inside the entry's own block) cannot hold the entry: it goes to
            // the top level and is written so.
            list->proc(0, kEdProcSetParent, recNum, 0, reinterpret_cast<intptr_t>(connection));
            list->GetElement(recNum)->SetSublevel(0);
            if (connection) {
                list->SetDirtyBit(connection, recNum);
            }
            parent = 0;
            parentPos = 0;
        }
    } else {
        parent = 0;
    }

    const int16_t size = int16_t(childCount + 1);
    if (userOrder) {
        const int16_t newView = int16_t(list->proc(view, kEdProcGetItemView, recNum, 1, 0));
        // Negative old values mean "unknown" and are taken as unchanged.
        if (oldView < 0) {
            oldView = newView;
        }
        if (oldParent < 0) {
            oldParent = parent;
        }
        // In an order made by the user an entry keeps its place unless it is new or has changed
        // its view or parent.
        if (!isNew && oldView == newView && oldParent == parent) {
            return;
        }
        if (parent != 0) {
            if (pos != parentPos + 1) {
                // The block becomes the first child, directly behind its parent.
                EdListReorderIndex(list, pos, size, parentPos);
            }
        } else {
            // The block is parked at the end and the count lowered, so that the search for the
            // view's start does not meet it. With 20 entries and a block of 3 it sits at 18 to 20
            // while the count is 17.
            const int16_t blockStart = EdListReorderIndex(list, pos, size, list->count);
            list->count = int16_t(list->count - size);
            // Boundaries depend on the count, so the cache is dropped both after lowering it and
            // after restoring it.
            list->InvalidateTotCache();
            const int16_t first = newView > 0 ? std::max<int16_t>(EdListFirstInView(list, newView), 0) : 0;
            list->count = int16_t(list->count + size);
            list->InvalidateTotCache();
            // Goes before the view's first entry; if no boundary was found, to the front of the
            // list.
            EdListReorderIndex(list, blockStart, size, first);
        }
        list->InvalidateTotCache();
        return;
    }

    // Sorted placement: the block goes to the end of the live positions, then before the first sibling
    // that does not sort before the entry (or at the end of the parent's block).
    const int16_t limit = EdListReorderIndex(list, pos, size, list->count);
    if (parent != 0) {
        // Read again because parking the block moves the parent up by `size` when the block stood
        // before it.
        parentPos = EdListItemToIndex(list, parent, kEdListMainIndex);
    }
    const int16_t start = parent != 0 ? int16_t(parentPos + 1) : int16_t(1);
    const int targetLevel = parent != 0 ? subLevelOf(list, parent) + 1 : 0;
    int16_t insertAt = 0;
    if (!findSortedPlace(connection, list, recNum, parent, targetLevel, start, limit, insertAt)) {
        insertAt = scanSortedPlace(list, recNum, targetLevel, start, limit);
    }
    // The move takes the position to go behind, hence the - 1. With limit 18, size 3 and insertAt
    // 5 the block ends up at 5 to 7; insertAt equal to limit leaves it where it is.
    EdListReorderIndex(list, limit, size, int16_t(insertAt - 1));
    list->InvalidateTotCache();
}

// Moves an entry with its descendants and gives it a new level and parent. Answers 0 for positions
// outside the list, otherwise the new position, or the row among the visible entries when the view
// hides inactive ones.
int16_t EdListChangeItemPosition(EdListConnection* connection, EdListType* list, int16_t view, int16_t from,
                                 int16_t to, int16_t level, bool write) {
    if (!list || from < 1 || from > list->count || to < 1 || to > list->count) {
        return 0;
    }
    const int16_t rec = recAt(list, kEdListMainIndex, from);
    const int oldLevel = subLevelOf(list, rec);
    const int16_t childCount = EdListGetChildCount(connection, list, from, true);
    if (to > from && to <= from + childCount) {
        return from; // into its own block
    }
    // The block ends up right after `after`.
    int16_t after = to > from ? to : int16_t(to - 1);
    // EdListFindParent looks at the positions before its target. Passing to + 1 when moving down
    // lets the entry at `to` itself become the parent.
    const int16_t parentTarget = to > from ? int16_t(to + 1) : to;
    int16_t newParent = level > 0 ? EdListFindParent(list, from, parentTarget, level, true) : int16_t(0);
    // The level follows from the parent found, not from the request: asking for level 3 below a
    // level 0 entry gives level 1.
    int newLevel = newParent ? subLevelOf(list, newParent) + 1 : 0;

    // An entry deeper than the new level must not end up inside the moved block: the block then goes
    // before that entry's ancestor at the new level.
    const int16_t followPos = to == from ? int16_t(from + childCount + 1) : int16_t(after + 1);
    if (followPos >= 1 && followPos <= list->count &&
        !(followPos >= from && followPos <= from + childCount)) {
        int16_t follower = recAt(list, kEdListMainIndex, followPos);
        if (subLevelOf(list, follower) > newLevel) {
            for (int step = 0; step <= kMaxSubLevel && follower > 0; ++step) {
                if (subLevelOf(list, follower) == newLevel) {
                    break;
                }
                follower = EdListGetParent(connection, list, follower);
            }
            if (follower > 0) {
                const int16_t ancestorPos = EdListItemToIndex(list, follower, kEdListMainIndex);
                // Example: a top-level block is dropped behind position 5, while position 6 is a
                // level 1 child of the entry at 4. The climb ends at 4, so `after` becomes 3 and
                // the family at 4 stays whole.
                after = int16_t(ancestorPos - 1);
            }
        }
    }

    const int delta = newLevel - oldLevel;
    // Has to run before the move, while the block still occupies these positions. All levels shift
    // by the same amount, which keeps the shape of the block.
    for (int16_t p = from; p <= from + childCount; ++p) {
        const int16_t r = recAt(list, kEdListMainIndex, p);
        if (delta != 0) {
            EdListSetDeltaSubLevel(connection, list, r, delta);
            if (write && connection) {
                list->SetDirtyBit(connection, r);
            }
        }
    }
    list->proc(view, kEdProcSetParent, rec, newParent, reinterpret_cast<intptr_t>(connection));

    int16_t newPos = from;
    // A target just before or inside the block leaves the position alone; level and parent may
    // still have changed.
    if (after != from && after != from - 1 && !(after >= from && after <= from + childCount)) {
        newPos = EdListReorderIndex(list, from, int16_t(childCount + 1), after);
        CopyIndex(list, view);
    }
    if (write) {
        // A visible entry put under a hidden parent is made inactive as well.
        if (newParent > 0 && list->GetElement(newParent)->GetIsHidden() &&
            !list->GetElement(rec)->GetIsHidden()) {
            list->SetItemActive(connection, rec, false);
        }
        if (connection) {
            list->SetDirtyBit(connection, rec);
        }
    }
    list->InvalidateTotCache();
    if (EdListHasFilteredPopupView(list, view)) {
        return EdListFindItemInFilteredIndex(list, rec, kEdListDisplayIndex, true);
    }
    return newPos;
}

// ---- Sub-levels -----------------------------------------------------------------------------------------

uint8_t EdListGetSubLevel(EdListConnection* connection, EdListType* list, int16_t recNum) {
    return list ? list->GetElement(recNum, connection)->GetSublevel() : 0;
}

void EdListSetSubLevel(EdListConnection* connection, EdListType* list, int16_t recNum, uint8_t level) {
    if (list) {
        list->GetElement(recNum, connection)->SetSublevel(level);
    }
}

void EdListSetDeltaSubLevel(EdListConnection* connection, EdListType* list, int16_t recNum, int delta) {
    if (list) {
        EdListItemHdrType* e = list->GetElement(recNum, connection);
        // The sum is cut to one byte, which makes negative deltas work: 3 and -2 give 1. The limit
        // on depth is not checked here; EdListSubLevelTooDeep answers that beforehand.
        e->SetSublevel(uint8_t((e->GetSublevel() + delta) & 0xFF));
    }
}

// Counts all descendants, not just direct children, by running on until a level is no deeper than
// the entry's own. With levels 0 1 2 1 0, the entry at position 1 has 3. This needs a main index
// in tree order.
int16_t EdListGetChildCount(EdListConnection* connection, EdListType* list, int16_t positionOrRecNum,
                            bool isPosition) {
    if (!list) {
        return 0;
    }
    const int16_t pos =
        isPosition ? positionOrRecNum : EdListItemToIndex(list, positionOrRecNum, kEdListMainIndex);
    if (pos <= 0 || pos > list->count) {
        return 0;
    }
    const auto& idx = list->Index(kEdListMainIndex);
    const int level = subLevelOf(list, idx[size_t(pos)]);
    int16_t n = 0;
    for (int q = pos + 1; q <= list->count && size_t(q) < idx.size(); ++q) {
        if (subLevelOf(list, idx[size_t(q)]) <= level) {
            break;
        }
        ++n;
    }
    return n;
}

bool EdListIsChild(EdListType* list, int16_t positionOrRecNum, int16_t recNum2, bool isPosition) {
    if (!list) {
        return false;
    }
    const int16_t pos =
        isPosition ? positionOrRecNum : EdListItemToIndex(list, positionOrRecNum, kEdListMainIndex);
    if (pos <= 0) {
        return false;
    }
    const int16_t n = EdListGetChildCount(nullptr, list, pos, true);
    // Starts at the entry itself, so an entry counts as its own child. EdListUpdateMainIndex
    // depends on that.
    for (int16_t q = pos; q <= pos + n; ++q) {
        if (recAt(list, kEdListMainIndex, q) == recNum2) {
            return true;
        }
    }
    return false;
}

// Finds the parent by levels and positions, not from the stored parent: the nearest earlier entry
// with a lower level. With levels 0 1 2 1, the entry at 4 gets the record at 1. Answers a record
// number, or 0 for the top level.
int16_t EdListFindParent(EdListType* list, int16_t positionOrRecNum, int16_t target, int16_t level,
                         bool isPosition) {
    if (!list || level == 0) {
        return 0;
    }
    const int16_t pos =
        isPosition ? positionOrRecNum : EdListItemToIndex(list, positionOrRecNum, kEdListMainIndex);
    if (pos <= 0) {
        return 0;
    }
    // A negative level stands for the entry's present level.
    if (level < 0) {
        level = subLevelOf(list, recAt(list, kEdListMainIndex, pos));
    }
    // `target` asks for the parent the entry would have at another position; -1 means where it is
    // now.
    const int16_t startAt = target == -1 || target == pos ? pos : target;
    for (int q = startAt - 1; q >= 1; --q) {
        const int16_t r = recAt(list, kEdListMainIndex, int16_t(q));
        if (subLevelOf(list, r) < level) {
            return r;
        }
    }
    return 0;
}

bool EdListSubLevelTooDeep(EdListType* list, int16_t position, int16_t level) {
    // Position 0 stands for an entry that has no place yet and so no descendants; its level alone
    // counts.
    if (position == 0 || !list) {
        return level > kMaxSubLevel;
    }
    const int16_t rec = recAt(list, kEdListMainIndex, position);
    const int own = subLevelOf(list, rec);
    int deepest = own;
    const int16_t n = EdListGetChildCount(nullptr, list, position, true);
    for (int16_t q = int16_t(position + 1); q <= position + n; ++q) {
        deepest = std::max<int>(deepest, subLevelOf(list, recAt(list, kEdListMainIndex, q)));
    }
    // The deepest descendant decides. An entry at level 1 with a descendant at level 3 reaches
    // level 4 when moved to level 2.
    return level + deepest - own > kMaxSubLevel;
}

// Shifts the descendants by the same amount as the entry. The entry's own level is left to the
// caller.
void EdListUpdateSubLevels(EdListConnection* connection, EdListType* list, int16_t view, uint8_t oldLevel,
                           uint8_t newLevel, int16_t recNum) {
    if (!list || oldLevel == newLevel || !VIEW_HAS_SUBS(list, view)) {
        return;
    }
    const int delta = int(newLevel) - int(oldLevel);
    const int16_t pos = EdListItemToIndex(list, recNum, kEdListMainIndex);
    if (pos <= 0) {
        return;
    }
    const int16_t n = EdListGetChildCount(nullptr, list, pos, true);
    // The record numbers are gathered first, so the index is not read again while records are
    // being written.
    std::vector<int16_t> descendants;
    for (int16_t q = int16_t(pos + 1); q <= pos + n; ++q) {
        descendants.push_back(recAt(list, kEdListMainIndex, q));
    }
    for (int16_t d : descendants) {
        if (!connection) {
            EdListSetDeltaSubLevel(nullptr, list, d, delta);
            continue;
        }
        // Written through the connection only: the list's own entries follow when the store reports the
        // save, so a write that is rolled back leaves them as the file holds them.
        auto copy = list->CopyElement(d, connection);
        copy->SetSublevel(uint8_t((copy->GetSublevel() + delta) & 0xFF));
        // Where the connection keeps elements of its own, its element is updated too, so that
        // later reads through the connection agree with what is written.
        if (connection->keepsElementCache()) {
            list->AssignRecord(*list->GetElement(d, connection), *copy);
        }
        connection->writeRecord(*list, d, *copy);
    }
}

int16_t EdListSubToMainIndex(EdListType* list, int index, int16_t position) {
    if (!list || index < 1 || index > 3 || !list->compare[size_t(index - 1)]) {
        // The error value carries the list's id in the upper 16 bits and the index number in the
        // lower ones.
        TF_ERROR(kEdListErrNoCompare, list ? (int32_t(list->listId) << 16) | index : index, 1);
        return 0;
    }
    const int16_t rec = recAt(list, index, position);
    // Without a compare function the main index is in record number order, so the record number
    // serves as the position.
    if (!list->compare[0]) {
        return rec;
    }
    return EdListItemToIndex(list, rec, kEdListMainIndex);
}

// ---- Full names -----------------------------------------------------------------------------------------

QString EdListItemToNSString(EdListType* list, int16_t recNum) {
    if (!list || recNum < 0) {
        return QStringLiteral("");
    }
    QString name = EdListOwnName(list, recNum, 1, 0);
    // With account numbers in use and the lowest sub-account display on, accounts go by their own
    // name and the parents are left out.
    const bool lowestOnly = list->listId == kAccntsListID && EdListAccountSettings().useANumbers &&
                            EdListAccountSettings().showLowestSub;
    if (recNum == kEdListRootRecNum || !VIEW_HAS_SUBS(list, 0) || lowestOnly) {
        return name;
    }
    int16_t parent = list->GetElement(recNum)->GetParent();
    // The step limit ends the walk even if the parents form a loop.
    for (int step = 0; step < kMaxSubLevel && parent != 0 && parent != kEdListRootRecNum && parent > 0;
         ++step) {
        // Built from the inside out: C, then B:C, then A:B:C. Both parts go into one arg call, so
        // a %1 or %2 within a name is not taken for a place marker.
        name = QStringLiteral("%1:%2").arg(EdListOwnName(list, parent, 1, 0), name);
        parent = list->GetElement(parent)->GetParent();
    }
    return name;
}

int EdListCompare(EdListType* list, int16_t recNum1, int16_t recNum2) {
    if (recNum1 == recNum2) {
        return 0;
    }
    return NSStringCompare(EdListItemToNSString(list, recNum1), EdListItemToNSString(list, recNum2), 0);
}

// Cuts at the last colon: A:B:C gives A:B, and a name without a colon gives an empty string.
QString GetParentName(const QString& fullName) {
    const qsizetype colon = fullName.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? QStringLiteral("") : fullName.left(colon);
}

// The counterpart of GetParentName: A:B:C gives C, and a name without a colon comes back whole.
QString EdListGetUnqualifiedName(const QString& name) {
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

void EdListRefreshFullPathCache(EdListType* list) {
    if (!list) {
        return;
    }
    list->fullPathCache.clear();
    list->fullPathCache.reserve(1000);
    // Without sub-levels the cache stays empty, and EdListFullPath2ItemID finds names by its
    // ordinary search.
    if (VIEW_HAS_SUBS(list, 0)) {
        for (int16_t p = 1; p <= list->count; ++p) {
            const int16_t rec = recAt(list, kEdListMainIndex, p);
            if (rec > 0) {
                list->fullPathCache.insert(EdListItemToNSString(list, rec), rec);
            }
        }
    }
    // Cleared for an empty cache as well, otherwise every lookup would start a refresh.
    list->fullPathStale = false;
}

void EdListFullPathAdded(EdListType* list, int16_t recNum) {
    // A stale cache is rebuilt whole at the next lookup, so adding to it would be wasted.
    if (!list || list->fullPathStale || !VIEW_HAS_SUBS(list, 0))
        return;
    // A new entry moves no other entry's path; a path held twice is left to a full refresh.
    const QString path = EdListItemToNSString(list, recNum);
    if (list->fullPathCache.contains(path))
        list->fullPathStale = true;
    else
        list->fullPathCache.insert(path, recNum);
}

int16_t EdListFullPath2ItemID(EdListType* list, const QString& fullName, int16_t view) {
    if (!list) {
        return -1;
    }
    if (list->fullPathStale) {
        EdListRefreshFullPathCache(list);
    }
    const auto it = list->fullPathCache.constFind(fullName);
    if (it != list->fullPathCache.constEnd()) {
        // A hit in the cache is answered without regard to `view`; the view matters only for the
        // search below.
        return it.value();
    }
    // Reached for lists without sub-levels and for paths that are not cached.
    return EdListStringToItem(list, view, fullName, kSearchExact);
}
