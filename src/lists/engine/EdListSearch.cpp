/*
 * Orders the records of a list and finds them by text. The compare functions take two record
 * numbers; a binary search runs them over an index with the search text placed in a scratch
 * element as the key, and the string functions turn the position found into a main-index position
 * and then a record number. Mode and flavor reach the compare functions through two file-wide
 * variables, which the search sets before comparing and puts back to 0 afterwards. Views with
 * sub-levels are searched one name component at a time, other views by the whole text. Type-ahead
 * keeps its own typed keys and walks the display order instead.
 */
#include "lists/engine/EdListSearch.h"

#include "core/base/CString.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListLoadObserver.h"
#include "records/AccountRecords.h"
#include "records/CustomStyle.h"
#include "records/ListRecords.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <memory>

namespace {

int16_t gSearchMode = 0;
int16_t gSearchFlavor = 0;

int sign(int v) {
    return (v > 0) - (v < 0);
}

// A base-letter collator for the current locale, kept while the locale stays the same.
class PrefixCollator {
public:
    // Answers null when no collator can be opened. The name is stored before opening, so a locale
    // that failed is not tried again until the locale changes.
    UCollator* forLocale(const QString& name) {
        if (name != name_) {
            close();
            name_ = name;
            UErrorCode status = U_ZERO_ERROR;
            collator_ = ucol_open(name.toUtf8().constData(), &status);
            if (U_FAILURE(status)) {
                close();
            } else {
                // Primary strength compares base letters only, so case and, in most languages,
                // accents make no difference: "resume" finds "Résumé".
                ucol_setStrength(collator_, UCOL_PRIMARY);
            }
        }
        return collator_;
    }
    ~PrefixCollator() { close(); }

private:
    void close() {
        if (collator_) {
            ucol_close(collator_);
        }
        collator_ = nullptr;
    }
    QString name_;
    UCollator* collator_ = nullptr;
};

// The first argument is the typed text and the second the entry's name, so the arguments cannot be
// exchanged. A null text sorts before one that is not null, and two null texts are equal.
int prefixCompare(const QString& a, const QString& b) {
    const QLocale locale;
    if (locale.language() == QLocale::C) {
        return NSStringCompare(a, b, kNSStringComparePrefix);
    }
    if (a.isNull()) {
        return b.isNull() ? 0 : -1;
    }
    if (b.isNull()) {
        return 1;
    }
    static PrefixCollator collator;
    UCollator* c = collator.forLocale(locale.name());
    if (!c) {
        return NSStringCompare(a, b, kNSStringComparePrefix);
    }
    // Only the name is cut, to the length of the typed text: "che" is compared with the "Che" of
    // "Checking" and is equal. Typed text longer than the name is compared whole and so does not
    // match a mere beginning of itself.
    const qsizetype n = std::min(a.size(), b.size());
    const auto* ua = reinterpret_cast<const UChar*>(a.utf16());
    const auto* ub = reinterpret_cast<const UChar*>(b.utf16());
    switch (ucol_strcoll(c, ua, int32_t(a.size()), ub, int32_t(n))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

// Deleted entries sort after live ones (two of a kind are equal under this rule).
int deletedRule(const EdListItemHdrType& a, const EdListItemHdrType& b) {
    const bool da = a.GetDeleted();
    const bool db = b.GetDeleted();
    return da == db ? 0 : (da ? 1 : -1);
}

// The employees' and to-dos' rule: a deleted left entry sorts after, even against a deleted one.
int deletedLeftRule(const EdListItemHdrType& a, const EdListItemHdrType& b) {
    if (a.GetDeleted()) {
        return 1;
    }
    return b.GetDeleted() ? -1 : 0;
}

// The order of a list sorted by name alone. The name field is a template argument, so each
// instance is a plain function with the signature of a compare function. The mode comes from the
// running search and is 0 outside one.
template <class Rec, QString Rec::*Field>
int nameOrder(const EdListType& list, int16_t a, int16_t b) {
    const Rec& ra = EdListElementOf<Rec>(list, a);
    const Rec& rb = EdListElementOf<Rec>(list, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    return EdListNameCompare(ra.*Field, rb.*Field, gSearchMode);
}

// The type comparison shared by accounts, names and items; see the bounds at the callers.
template <class Group>
int typeCompare(int16_t a, int16_t b, int swapMinB, int swapMaxA, int groupMinX, int groupMaxY, Group group,
                bool (*matches)(int16_t, int16_t)) {
    // When a is an ordinary type and b a group code, the two change places, so that the group
    // function sees the code as x and the type as y. The result is negated at the end to fit the
    // caller's order again.
    const bool swap = b >= swapMinB && a <= swapMaxA;
    const int16_t x = swap ? b : a;
    const int16_t y = swap ? a : b;
    int r;
    // A registered matcher decides first, and a match makes the types equal whatever their
    // numbers. Without one, the built-in rules below apply.
    if (matches && matches(y, x)) {
        r = 0;
    } else if (x >= groupMinX && y <= groupMaxY) {
        r = group(x, y);
    } else {
        // Two ordinary types, or two codes, fall through to here and order by number: account
        // types 3 and 7 give -1.
        r = sign(x - y);
    }
    return swap ? -r : r;
}

} // namespace

// Mode and flavor mean something only while a compare function runs under a search or
// DoSearchCompare; at other times both are 0.
int16_t GetSearchMode() {
    return gSearchMode;
}

int16_t GetSearchFlavor() {
    return gSearchFlavor;
}

// In prefix mode the first argument must be the search text, since the second is the one that gets
// cut. Every other mode goes straight to NSStringCompare.
int EdListNameCompare(const QString& a, const QString& b, int mode) {
    if (mode == kSearchPrefix) {
        return prefixCompare(a, b);
    }
    return NSStringCompare(a, b, mode);
}

namespace {
// The binary search over `count` entries read by at(i); answers the offset of the entry found (count for
// the end in nearest mode), or -1.
template <class At>
int32_t bsearchEntries(const EdListType& list, int16_t key, At at, int32_t count, EdListCompareFn compare,
                       int16_t mode, int16_t flavor) {
    if (count <= 0 || !compare) {
        return -1;
    }
    gSearchMode = mode;
    // The halving runs with flavor 0 because the name and number orders ignore the type. With the
    // type included, entries of equal name would not be in sorted order and the halving could go
    // the wrong way.
    gSearchFlavor = 0;
    // The first entry that does not sort before the key.
    int32_t lo = 0;
    int32_t hi = count;
    // Everything below lo sorts before the key, and everything from hi on does not. For names A,
    // C, C, E and the key C the loop ends at offset 1, the first of the equal entries.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (compare(list, key, at(mid)) > 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    int32_t answer = -1;
    if (lo < count && compare(list, key, at(lo)) == 0) {
        if (flavor == 0) {
            answer = lo;
        } else {
            // With a flavor, the run of entries with an equal name is walked one by one, as their
            // types may come in any order. Each step first checks with flavor 0 that the run still
            // goes on, then asks with the flavor whether the type fits as well.
            int32_t i = lo;
            for (; i < count; ++i) {
                gSearchFlavor = 0;
                if (compare(list, key, at(i)) != 0) {
                    // The run ended without a fitting type. Nearest mode settles for the last
                    // entry of the run; i - 1 cannot fall below lo, because the entry at lo has
                    // already compared equal.
                    answer = mode == kSearchNearest ? i - 1 : -1;
                    break;
                }
                gSearchFlavor = flavor;
                if (compare(list, key, at(i)) == 0) {
                    answer = i;
                    break;
                }
            }
            // This is true only when the walk passed the last entry, since both breaks leave i
            // below count.
            if (i == count) {
                answer = mode == kSearchNearest ? count : -1;
            }
        }
    } else if (mode == kSearchNearest) {
        // With no equal entry, nearest mode answers the place where the key would be inserted,
        // which is count when the key sorts after every entry.
        answer = lo;
    }
    // Sorting uses the same compare functions, so a mode left behind here would change the order
    // of the next index built.
    gSearchMode = 0;
    gSearchFlavor = 0;
    return answer;
}
} // namespace

// A miss answers null. In nearest mode the answer can be base + count, one past the last entry, so
// compare it with the end before reading through it.
const int16_t* DoBSearch(const EdListType& list, int16_t key, const int16_t* base, int32_t count,
                         EdListCompareFn compare, int16_t mode, int16_t flavor) {
    if (!base) {
        return nullptr;
    }
    const int32_t hit = bsearchEntries(
        list, key, [base](int32_t i) { return base[i]; }, count, compare, mode, flavor);
    return hit < 0 ? nullptr : base + hit;
}

// The answer is an offset from first, not a position in the order; the caller adds first back. A
// range that runs past the end of the order answers -1.
int32_t DoBSearch(const EdListType& list, int16_t key, const EdListOrder& order, size_t first, int32_t count,
                  EdListCompareFn compare, int16_t mode, int16_t flavor) {
    if (first + size_t(std::max(count, 0)) > order.size()) {
        return -1;
    }
    return bsearchEntries(
        list, key, [&order, first](int32_t i) { return order[first + size_t(i)]; }, count, compare, mode,
        flavor);
}

// Makes one comparison under a given mode and flavor, for callers that are not searching. Without
// a compare function the two entries count as equal.
int DoSearchCompare(const EdListType& list, int16_t a, int16_t b, EdListCompareFn compare, int16_t mode,
                    int16_t flavor) {
    gSearchMode = mode;
    gSearchFlavor = flavor;
    const int r = compare ? compare(list, a, b) : 0;
    gSearchMode = 0;
    gSearchFlavor = 0;
    return r;
}

// ---- Type comparisons -----------------------------------------------------------------------------------

EdListTypeMatchers& EdListTypeMatch() {
    static EdListTypeMatchers matchers;
    return matchers;
}

namespace {
EdListAccountDisplay& accountSettings() {
    static EdListAccountDisplay settings;
    return settings;
}
} // namespace

const EdListAccountDisplay& EdListAccountSettings() {
    return accountSettings();
}

void EdListSetAccountSettings(const EdListAccountDisplay& settings) {
    const EdListAccountDisplay old = accountSettings();
    // The new settings are stored before any index is rebuilt, because AViewCompare reads them
    // while it compares.
    accountSettings() = settings;
    // Unchanged settings leave the pointer null and end the work here, as does a list that is not
    // loaded: it has no indexes to bring up to date.
    EdListType* accounts = old == settings ? nullptr : EdListTypeToList(kAccntsListID);
    if (!accounts || !accounts->loaded) {
        return;
    }
    if (old.useANumbers != settings.useANumbers) {
        // Siblings order by number only while numbers are in use. The user's own order does not depend
        // on it.
        const EdListLoadObserver* keeper = EdListCurrentLoadObserver();
        if (!keeper || !keeper->showsUserOrder(*accounts)) {
            EdListBuildMainIndex(nullptr, accounts);
        }
        // The views are refreshed even when the main index was kept in the user's order.
        for (int16_t v = 0; v < accounts->viewCount; ++v) {
            CopyIndex(accounts, v);
        }
        accounts->InvalidateTotCache();
    }
    // Any changed setting, not only the use of numbers, makes the stored full paths out of date.
    accounts->fullPathStale = true;
}

// Codes 17, 18 and 19 each stand for a range of types: 19 equals the types below 3, 18 those below
// 5 and 17 those below 10. A type beyond the range sorts after the code, so 19 against 4 gives -1
// and 4 against 19 gives 1. Other codes from 15 up sort after all types up to 14.
int AccntTypeCompare(int16_t a, int16_t b) {
    return typeCompare(
        a, b, 15, 14, 15, 14,
        [](int16_t x, int16_t y) {
            switch (x) {
            case 19:
                return y < 3 ? 0 : -1;
            case 18:
                return y < 5 ? 0 : -1;
            case 17:
                return y < 10 ? 0 : -1;
            default:
                return 1;
            }
        },
        EdListTypeMatch().accounts);
}

// Unless a matcher says otherwise, code 5 equals types 1 and 2 and sorts after type 0. For
// example, 0 against 5 is exchanged, gives 1 and is negated to -1.
int NameTypeCompare(int16_t a, int16_t b) {
    return typeCompare(
        a, b, 3, 2, 4, 3,
        [](int16_t x, int16_t y) {
            if (x == 5) {
                return y <= 0 ? 1 : 0;
            }
            return -1;
        },
        EdListTypeMatch().names);
}

// Code 17 equals type 10 and sorts after the types up to 9, again unless a matcher decides first:
// 17 against 4 gives 1, and 4 against 17 gives -1.
int ItemTypeCompare(int16_t a, int16_t b) {
    return typeCompare(
        a, b, 11, 10, 12, 11,
        [](int16_t x, int16_t y) {
            if (x == 17) {
                return y <= 9 ? 1 : 0;
            }
            return -1;
        },
        EdListTypeMatch().items);
}

// ---- Compare functions ----------------------------------------------------------------------------------

int ShipCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<Ship, &Ship::name>(l, a, b);
}
int TermCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<Term, &Term::name>(l, a, b);
}
int MemoCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<Memo, &Memo::name>(l, a, b);
}
int PayMethCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<PayMeth, &PayMeth::name>(l, a, b);
}
int CustomStyleCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<CustomStyle, &CustomStyle::name>(l, a, b);
}
int MemRptCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<MemRptDisk, &MemRptDisk::name>(l, a, b);
}
int MTransCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<MTrans, &MTrans::name>(l, a, b);
}
int MTransViewCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<MTrans, &MTrans::name>(l, a, b);
}
int ProjCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<Proj, &Proj::name>(l, a, b);
}
int ProjViewCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<Proj, &Proj::name>(l, a, b);
}
int CTypeCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<NType, &NType::name>(l, a, b);
}
int CTypeViewCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<NType, &NType::name>(l, a, b);
}
int VTypeCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<NType, &NType::name>(l, a, b);
}
int VTypeViewCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<NType, &NType::name>(l, a, b);
}
int JobTypeCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<JobTypeDisk, &JobTypeDisk::name>(l, a, b);
}
int PayItemNameCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<PayItemType, &PayItemType::name>(l, a, b);
}
int VehicleCompare(const EdListType& l, int16_t a, int16_t b) {
    return nameOrder<Vehicle, &Vehicle::vehicleName>(l, a, b);
}

int EmpCompare(const EdListType& l, int16_t a, int16_t b) {
    const EmpList& ra = EdListElementOf<EmpList>(l, a);
    const EmpList& rb = EdListElementOf<EmpList>(l, b);
    if (const int r = deletedLeftRule(ra, rb)) {
        return r;
    }
    // The list shows and is searched by the employees' initials (the search key's only text).
    return EdListNameCompare(ra.initials, rb.initials, gSearchMode);
}

// Open entries come before done ones, then the earlier reminder date comes first, and the text
// decides only between entries equal in both.
int ToDoCompare(const EdListType& l, int16_t a, int16_t b) {
    const ToDo& ra = EdListElementOf<ToDo>(l, a);
    const ToDo& rb = EdListElementOf<ToDo>(l, b);
    if (const int r = deletedLeftRule(ra, rb)) {
        return r;
    }
    if (ra.isDone != rb.isDone) {
        return ra.isDone ? 1 : -1;
    }
    if (ra.remindDate != rb.remindDate) {
        return ra.remindDate < rb.remindDate ? -1 : 1;
    }
    return EdListNameCompare(ra.toDoText, rb.toDoText, gSearchMode);
}

// Live accounts come first, grouped by type, then ordered by number while numbers are in use, and
// by name last. Accounts with equal numbers therefore still get a definite order.
int AViewCompare(const EdListType& l, int16_t a, int16_t b) {
    const Accnt& ra = EdListElementOf<Accnt>(l, a);
    const Accnt& rb = EdListElementOf<Accnt>(l, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    if (const int r = AccntTypeCompare(ra.type, rb.type)) {
        return r;
    }
    if (EdListAccountSettings().useANumbers) {
        if (const int r = EdListNameCompare(ra.number, rb.number, gSearchMode)) {
            return r;
        }
    }
    return EdListNameCompare(ra.name, rb.name, gSearchMode);
}

int ANameCompare(const EdListType& l, int16_t a, int16_t b) {
    const Accnt& ra = EdListElementOf<Accnt>(l, a);
    const Accnt& rb = EdListElementOf<Accnt>(l, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    const int r = EdListNameCompare(ra.name, rb.name, gSearchMode);
    // The type joins in only under flavor 1, when a search checks the entries of one name. While
    // sorting, the flavor is 0 and accounts of the same name stay equal whatever their type.
    return r == 0 && gSearchFlavor == 1 ? AccntTypeCompare(ra.type, rb.type) : r;
}

int ANumCompare(const EdListType& l, int16_t a, int16_t b) {
    const Accnt& ra = EdListElementOf<Accnt>(l, a);
    const Accnt& rb = EdListElementOf<Accnt>(l, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    const int r = EdListNameCompare(ra.number, rb.number, gSearchMode);
    return r == 0 && gSearchFlavor == 1 ? AccntTypeCompare(ra.type, rb.type) : r;
}

// The type counts before the name, so the entries of one type stand together and a view can be
// searched as one range of the main index.
int NameCompare(const EdListType& l, int16_t a, int16_t b) {
    const Name& ra = EdListElementOf<Name>(l, a);
    const Name& rb = EdListElementOf<Name>(l, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    if (const int r = NameTypeCompare(ra.type, rb.type)) {
        return r;
    }
    return EdListNameCompare(ra.name, rb.name, gSearchMode);
}

int NameNameCompare(const EdListType& l, int16_t a, int16_t b) {
    const Name& ra = EdListElementOf<Name>(l, a);
    const Name& rb = EdListElementOf<Name>(l, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    const int r = EdListNameCompare(ra.name, rb.name, gSearchMode);
    return r == 0 && gSearchFlavor == 1 ? NameTypeCompare(ra.type, rb.type) : r;
}

int ItemCompare(const EdListType& l, int16_t a, int16_t b) {
    const Item& ra = EdListElementOf<Item>(l, a);
    const Item& rb = EdListElementOf<Item>(l, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    if (const int r = ItemTypeCompare(ra.type, rb.type)) {
        return r;
    }
    return EdListNameCompare(ra.name, rb.name, gSearchMode);
}

int ItemNameCompare(const EdListType& l, int16_t a, int16_t b) {
    const Item& ra = EdListElementOf<Item>(l, a);
    const Item& rb = EdListElementOf<Item>(l, b);
    if (const int r = deletedRule(ra, rb)) {
        return r;
    }
    const int r = EdListNameCompare(ra.name, rb.name, gSearchMode);
    return r == 0 && gSearchFlavor == 1 ? ItemTypeCompare(ra.type, rb.type) : r;
}

// ---- Searches -------------------------------------------------------------------------------------------

namespace {

// Puts the search text into the scratch element for the view; cleared again on leaving the scope.
class SearchKey {
public:
    SearchKey(EdListType* list, int16_t view, const QString* text) : list_(list) {
        // The element the text goes into is the one searchRange names with key 0, so this object
        // must live until the search is done. A missing text is passed as -1. The list is used
        // without a check, so callers rule out null first.
        list_->proc(view, kEdProcSetKeyName, 1, text ? reinterpret_cast<intptr_t>(text) : -1,
                    view > 0 ? view - 1 : 0);
    }
    ~SearchKey() { list_->proc(0, kEdProcClearKeyName, 0, 0, 0); }
    // A copy would clear the key when it goes out of scope, while the first object still needs it.
    SearchKey(const SearchKey&) = delete;
    SearchKey& operator=(const SearchKey&) = delete;

private:
    EdListType* list_;
};

// Searches positions first..first + n - 1 of the index; the 1-based position or -1.
int16_t searchRange(EdListType* list, int index, int16_t first, int32_t n, int16_t mode, int16_t flavor) {
    const auto& idx = list->Index(index);
    // Positions count from 1, so the index holds one more element than its entries: 5 entries from
    // position 1 need a size of 6.
    if (first < 1 || n <= 0 || size_t(first) + size_t(n) > idx.size()) {
        return -1;
    }
    // The compare functions are stored from 0 while indexes are numbered from 1, hence index - 1.
    // An offset of 3 in a range starting at 11 answers position 14; in nearest mode the answer can
    // be one past the range.
    const int32_t hit =
        DoBSearch(*list, 0, idx, size_t(first), n, list->compare[size_t(index - 1)], mode, flavor);
    return hit >= 0 ? int16_t(first + hit) : int16_t(-1);
}

bool ownNameMatches(EdListType* list, int16_t recNum, const QString& text, int16_t mode) {
    // Nearest tells a search where to stop and says nothing about one name equalling another, so a
    // single name is tested for an exact match instead.
    const int m = mode == kSearchNearest ? int(kSearchExact) : int(mode);
    return EdListNameCompare(text, EdListOwnName(list, recNum, 1, 0), m) == 0;
}

int16_t recAtMain(EdListType* list, int16_t position) {
    return EdListIndexToItem(list, position, kEdListMainIndex);
}

int16_t emptyTextAnswer(EdListType* list, int16_t view, int16_t offset, bool stopAtEnd) {
    if (offset < 1) {
        return -1;
    }
    // The start is the position just before the view's first entry, which is why an offset below 1
    // is turned down above. A negative answer for the view is raised to 0.
    const int16_t start = view > 0 ? std::max<int16_t>(EdListFirstInView(list, view), 0) : 0;
    const int16_t p = EdListOffsetItem(list, view, start, offset, stopAtEnd);
    return p > 0 ? recAtMain(list, p) : int16_t(-1);
}

} // namespace

// The answer is a position in the index searched, not a record number, and -1 when there is none.
// The main index is refused for a view with sub-levels: children stand below their parent there,
// so its names are not in one sorted run.
int16_t EdListSearchIndexed(EdListType* list, int16_t view, int index, const QString& text, int16_t mode) {
    if (!list || text.isEmpty() || index < 1 || index > 3 || !list->IndexKept(index) ||
        (index == kEdListMainIndex && VIEW_HAS_SUBS(list, view))) {
        return -1;
    }
    SearchKey key(list, view, &text);
    // The whole index is searched even for a view. Flavor 1 is what makes the compare functions
    // take the type into account.
    return searchRange(list, index, 1, list->count, mode, view != 0 ? 1 : 0);
}

int16_t EdListSearch(EdListType* list, const QString& text, int16_t mode, int* usedIndex, int16_t view) {
    if (!list || text.isEmpty()) {
        return 0;
    }
    const int16_t flavor = view > 0 ? 1 : 0;
    int16_t first = 1;
    int32_t n = list->count;
    if (view > 0) {
        // EdListFirstInView answers the position before the view's first entry, so a view whose
        // entries start at 11 gives 10 and the search starts at 11.
        first = int16_t(std::max<int16_t>(EdListFirstInView(list, view), 0) + 1);
        n = EdListViewSize(list, view);
    }
    SearchKey key(list, view, &text);
    if (list->IndexKept(1) && !VIEW_HAS_SUBS(list, view)) {
        const int16_t p = searchRange(list, 1, first, n, mode, flavor);
        if (p > 0) {
            if (usedIndex) {
                *usedIndex = 1;
            }
            return p;
        }
    }
    // The other indexes are not divided by view, so they are searched over all entries. The
    // position answered belongs to *usedIndex and must be converted before it is used in the main
    // index; a miss is 0 here, not -1.
    for (int index = 2; index <= 3; ++index) {
        if (!list->IndexKept(index)) {
            continue;
        }
        const int16_t p = searchRange(list, index, 1, list->count, mode, flavor);
        if (p > 0) {
            if (usedIndex) {
                *usedIndex = index;
            }
            return p;
        }
    }
    return 0;
}

int16_t EdListFindStringWithParent(EdListType* list, int16_t view, const QString& name, int16_t parent,
                                   int16_t mode) {
    // Index 2 holds entries of the same name side by side, whatever their parents. The search
    // gives the first of them, and the loop below goes on until one has the wanted parent and
    // belongs to the view.
    int16_t p = EdListSearchIndexed(list, view, 2, name, mode);
    if (p <= 0) {
        return -1;
    }
    const auto& idx = list->Index(2);
    for (; p <= list->count && size_t(p) < idx.size(); ++p) {
        const int16_t rec = idx[size_t(p)];
        const bool accepted = EdListGetParent(nullptr, list, rec) == parent &&
                              (view <= 0 || list->proc(view, kEdProcItemNotInView, rec, 0, 0) == 0);
        if (accepted) {
            return EdListSubToMainIndex(list, 2, p);
        }
        // The next entry is looked at before moving on, so the walk ends with the last entry of
        // that name and does not run into other names.
        if (p + 1 > list->count || size_t(p + 1) >= idx.size() ||
            !ownNameMatches(list, idx[size_t(p + 1)], name, mode)) {
            break;
        }
    }
    return -1;
}

namespace {

// Whether an account's own name, without its number, matches the text.
bool accountNameMatches(EdListType* list, int16_t recNum, const QString& text, int16_t mode) {
    const int m = mode == kSearchNearest ? int(kSearchExact) : int(mode);
    return EdListNameCompare(text, EdListOwnName(list, recNum, 0, 0), m) == 0;
}

// The number text of an account (list message 58).
QString accountNumberOf(EdListType* list, int16_t rec) {
    QString number;
    list->proc(0, kEdProcGetNumberText, rec, reinterpret_cast<intptr_t>(&number), 1);
    return number;
}

// An account's typed text split at the em dash between number and name ("1000 — Checking"), the blanks
// around the dash dropped.
struct NumberedText {
    QString number;
    QString name;
    bool named = false; // the separator was typed
};
NumberedText splitNumbered(const QString& text) {
    const qsizetype dash = text.indexOf(QChar(0x2014));
    if (dash < 0) {
        // Text without a dash is put in the number, even when it is a name such as "Checking";
        // callers try it as a number first and then as a name.
        return {text, QString(), false};
    }
    QString number = text.left(dash);
    if (number.endsWith(QLatin1Char(' '))) {
        number.chop(1);
    }
    QString name = text.mid(dash + 1);
    if (name.startsWith(QLatin1Char(' '))) {
        name.remove(0, 1);
    }
    return {number, name, true};
}

// Whether a child account matches a component typed while numbers are in use: by its number (and the
// name after the separator), or else by its name; *extra gets the number's length + 3 for a name match.
bool numberedChildMatches(EdListType* list, int16_t rec, const QString& part, int16_t mode, int16_t* extra) {
    // With "1010 — Sav" typed in prefix mode, the number must match exactly and only the name may
    // be incomplete. A lone "10" may match the beginning of a number.
    const auto [number, name, named] = splitNumbered(part);
    *extra = 0;
    if (!number.isEmpty()) {
        const int m = named && !name.isEmpty() ? int(kSearchExact)
                                               : (mode == kSearchNearest ? int(kSearchExact) : int(mode));
        if (EdListNameCompare(number, accountNumberOf(list, rec), m) == 0 &&
            (name.isEmpty() || accountNameMatches(list, rec, name, mode))) {
            return true;
        }
        // When both number and name were typed and did not fit, the name alone must not find a
        // different account.
        if (named && !name.isEmpty()) {
            return false;
        }
    }
    const QString& byName = named ? name : part;
    if (byName.isEmpty() || !accountNameMatches(list, rec, byName, mode)) {
        return false;
    }
    *extra = int16_t(accountNumberOf(list, rec).size() + 3);
    // The 3 stands for the dash and its two blanks. For "Sav" finding account 1010 the extra is 4
    // + 3 = 7, and the caller adds the 3 typed characters to get 10, the length of "1010 — Sav".
    return true;
}

// The first component of an account's name while numbers are in use: "number — name", a number alone,
// "— name", or a name. Answers the index-1 position (0 when none) and the typed length it covers.
int16_t findNumberedAccount(EdListType* list, int16_t view, const QString& first, int16_t firstMode,
                            int16_t mode, int16_t* length) {
    const auto [number, name, named] = splitNumbered(first);
    if (!number.isEmpty()) {
        const int16_t numberMode = named && !name.isEmpty() ? int16_t(kSearchExact) : firstMode;
        // Index 3 is the one ordered by account number, so its position has to be converted before
        // the record can be read from the main index.
        const int16_t p3 = EdListSearchIndexed(list, view, 3, number, numberMode);
        if (p3 > 0 && p3 <= list->count) {
            const int16_t pos = EdListSubToMainIndex(list, 3, p3);
            const int16_t rec = pos > 0 ? recAtMain(list, pos) : int16_t(0);
            if (rec > 0 && (name.isEmpty() || accountNameMatches(list, rec, name, firstMode))) {
                *length = 0;
                return pos;
            }
        }
        if (named && !name.isEmpty()) {
            return 0;
        }
    }
    const QString& byName = named ? name : first;
    if (byName.isEmpty()) {
        return 0;
    }
    // A top-level account of that name wins over a sub-account with the same name.
    int16_t pos = EdListFindStringWithParent(list, view, byName, 0, firstMode);
    if (pos > 0) {
        *length = int16_t(accountNumberOf(list, recAtMain(list, pos)).size() + 3 + byName.size());
        return pos;
    }
    // A bare sub-account name is accepted only when lowest sub-accounts are shown by themselves,
    // or while the user is still typing; otherwise the path from the top is needed.
    const bool lowest = EdListAccountSettings().showLowestSub;
    if (!lowest && mode != kSearchPrefix) {
        return 0;
    }
    // Among the accounts of that name anywhere in the tree, the one whose number sorts first.
    int16_t p2 = EdListSearchIndexed(list, view, 2, byName, firstMode);
    if (p2 <= 0) {
        return 0;
    }
    int16_t best = 0;
    QString bestNumber;
    const auto& idx = list->Index(2);
    for (; p2 <= list->count && size_t(p2) < idx.size() &&
           accountNameMatches(list, idx[size_t(p2)], byName, firstMode);
         ++p2) {
        // Only the first 7 characters of the numbers are compared, and on a tie the earlier entry
        // stays. If the name occurs under 6200 and 5100, the account numbered 5100 is taken.
        const QString candidate = accountNumberOf(list, idx[size_t(p2)]).left(7);
        if (best == 0 || EdListNameCompare(candidate, bestNumber, kSearchExact) < 0) {
            best = p2;
            bestNumber = candidate;
        }
    }
    pos = best > 0 ? EdListSubToMainIndex(list, 2, best) : int16_t(0);
    if (pos <= 0) {
        return 0;
    }
    *length = int16_t(accountNumberOf(list, recAtMain(list, pos)).size() + 3 + byName.size());
    // The shown name starts with the parent's path unless only the lowest sub-account is shown, so
    // the path and its colon count too. With a parent path of 12 characters, "Fe" finding 6100
    // gives 4 + 3 + 2 + 12 + 1 = 22.
    if (!lowest) {
        const int16_t parent = EdListGetParent(nullptr, list, recAtMain(list, pos));
        if (parent > 0 && parent != kEdListRootRecNum) {
            *length = int16_t(*length + EdListItemToNSString(list, parent).size() + 1);
        }
    }
    return pos;
}

// The first component of a general list: the top-level entry of that name or, typing in prefix mode, a
// child's own name found under its parent.
int16_t findFirstComponent(EdListType* list, int16_t view, const QString& first, int16_t firstMode,
                           int16_t mode, int16_t* length) {
    int16_t pos = EdListFindStringWithParent(list, view, first, 0, firstMode);
    if (pos > 0) {
        *length = int16_t(first.size());
        return pos;
    }
    if (mode != kSearchPrefix) {
        return 0;
    }
    const int16_t p2 = EdListSearchIndexed(list, view, 2, first, firstMode);
    pos = p2 > 0 && p2 <= list->count ? EdListSubToMainIndex(list, 2, p2) : int16_t(0);
    if (pos <= 0) {
        return 0;
    }
    *length = int16_t(first.size());
    const int16_t parent = EdListGetParent(nullptr, list, recAtMain(list, pos));
    // The length must reach the end of the typed part within the full name: "Pa" finding "Paint"
    // under "Walls" gives 2 + 5 + 1 = 8, the length of "Walls:Pa". The root record is not part of
    // a path and adds nothing.
    if (parent > 0 && parent != kEdListRootRecNum) {
        *length = int16_t(*length + EdListItemToNSString(list, parent).size() + 1);
    }
    return pos;
}

} // namespace

int16_t EdListFindItemInSubList(EdListType* list, int16_t view, const QString& text, int16_t offset,
                                int16_t mode, int16_t* matchLength, bool stopAtEnd) {
    // Set first, so that every early return below reports -1 for the length; it is replaced only
    // once a record has been found.
    if (matchLength) {
        *matchLength = -1;
    }
    if (!list) {
        return -1;
    }
    if (text.isEmpty()) {
        return emptyTextAnswer(list, view, offset, stopAtEnd);
    }
    const QStringList parts = text.left(511).split(QLatin1Char(':'));
    int16_t length = 0;

    // The first component: exact when a colon follows it.
    const QString& first = parts[0];
    // A colon means the component was typed in full, so "Wall:Pa" must not go down into "Walls".
    const int16_t firstMode = parts.size() > 1 ? int16_t(kSearchExact) : mode;
    const bool numbered = list->listId == kAccntsListID && EdListAccountSettings().useANumbers;
    int16_t pos = numbered ? findNumberedAccount(list, view, first, firstMode, mode, &length)
                           : findFirstComponent(list, view, first, firstMode, mode, &length);
    if (pos <= 0) {
        return -1;
    }

    // Each further component among the direct children of the current entry.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // "Walls:" therefore answers the entry "Walls" itself, with a length of 5.
        if (part.isEmpty()) {
            break; // nothing typed after the colon yet
        }
        const bool last = i == parts.size() - 1;
        const int16_t partMode = last ? mode : int16_t(kSearchExact);
        // With numbers and only the lowest sub-account shown, the full name starts again at the child.
        length = numbered && EdListAccountSettings().showLowestSub ? int16_t(0) : int16_t(length + 1);
        // The descendants of an entry follow it directly in the main index. With the entry at
        // position 4 and a count of 3, positions 5 to 7 are looked at, and entries deeper than one
        // level below it are passed over.
        const int16_t parentLevel = EdListGetSubLevel(nullptr, list, recAtMain(list, pos));
        const int16_t blockEnd = int16_t(pos + EdListGetChildCount(nullptr, list, pos, true));
        int16_t found = 0;
        int16_t extra = 0;
        for (int16_t q = int16_t(pos + 1); q <= blockEnd; ++q) {
            const int16_t rec = recAtMain(list, q);
            if (EdListGetSubLevel(nullptr, list, rec) != parentLevel + 1) {
                continue;
            }
            if (numbered ? numberedChildMatches(list, rec, part, partMode, &extra)
                         : ownNameMatches(list, rec, part, partMode)) {
                found = q;
                break;
            }
        }
        if (!found) {
            return -1;
        }
        pos = found;
        // For "Walls:Pa" the length was 5, the colon made it 6, and the 2 typed characters bring
        // it to 8.
        length = int16_t(length + part.size() + extra);
    }

    // The offset is applied within the view from the entry found, which lets a caller step to a
    // neighbour of the match.
    const int16_t moved = EdListOffsetItem(list, view, pos, offset, stopAtEnd);
    if (moved <= 0) {
        return -1;
    }
    if (matchLength) {
        *matchLength = length;
    }
    return recAtMain(list, moved);
}

int16_t EdListFindItemInStdList(EdListType* list, int16_t view, const QString& text, int16_t offset,
                                int16_t mode, bool stopAtEnd, int16_t* matchLength) {
    if (matchLength) {
        *matchLength = -1;
    }
    if (!list) {
        return -1;
    }
    if (text.isEmpty()) {
        return emptyTextAnswer(list, view, offset, stopAtEnd);
    }
    int usedIndex = 0;
    int16_t pos = EdListSearch(list, text, mode, &usedIndex, view);
    // A nearest search can answer one past the last entry, which is no entry and counts as a miss.
    if (pos <= 0 || pos > list->count) {
        return -1;
    }
    // EdListOffsetItem and the final lookup work on main-index positions, so a hit in index 2 or 3
    // is converted first.
    if (usedIndex != kEdListMainIndex) {
        pos = EdListSubToMainIndex(list, usedIndex, pos);
    }
    const int16_t moved = EdListOffsetItem(list, view, pos, offset, stopAtEnd);
    if (moved <= 0) {
        return -1;
    }
    if (matchLength) {
        *matchLength = int16_t(text.size());
    }
    return recAtMain(list, moved);
}

int16_t EdListTypefillStringToItem(EdListType* list, int16_t view, const QString& text, int16_t offset,
                                   int16_t* matchLength) {
    if (VIEW_HAS_SUBS(list, view)) {
        return EdListFindItemInSubList(list, view, text, offset, kSearchPrefix, matchLength, false);
    }
    return EdListFindItemInStdList(list, view, text, offset, kSearchPrefix, false, matchLength);
}

int16_t EdListStringToItem(EdListType* list, int16_t view, const QString& text, int16_t mode) {
    // Empty text is a miss here, whereas the two search functions below would take it as a request
    // for the entry at an offset.
    if (!list || text.isEmpty()) {
        return -1;
    }
    if (VIEW_HAS_SUBS(list, view)) {
        return EdListFindItemInSubList(list, view, text, 0, mode, nullptr, false);
    }
    return EdListFindItemInStdList(list, view, text, 0, mode, false, nullptr);
}

// Answers a position in the index asked for. A miss is 0 here, although EdListStringToItem reports
// it as -1.
int16_t EdListStringToIndex(EdListType* list, int16_t view, const QString& text, int16_t mode, int index) {
    const int16_t rec = EdListStringToItem(list, view, text, mode);
    return rec > 0 ? EdListFindItemInIndex(list, rec, index) : int16_t(0);
}

bool EdListDuplicateAtDropPlace(EdListType* list, int16_t view, int16_t from, int16_t to,
                                int16_t toSubLevel) {
    if (!list || from < 1 || from > list->count || to < 1 || to > list->count)
        return false;
    const int16_t recNum = EdListIndexToItem(list, from, kEdListMainIndex);
    // The parent comes from the rows above the drop place, as the move itself finds it.
    const int16_t parentTarget = to > from ? int16_t(to + 1) : to;
    // Sub-level 0 has no parent, so the name is then checked against the top-level entries. When
    // an entry moves down from 3 to 7, the search for its parent starts at 8, because row 7 will
    // stand above it.
    const int16_t parent =
        toSubLevel > 0 ? EdListFindParent(list, from, parentTarget, toSubLevel, true) : int16_t(0);
    // The moved entry is passed as the exception, so dropping it among its present siblings does
    // not report it as its own duplicate.
    return EdListFindDuplicate(list, view, EdListOwnName(list, recNum), parent, recNum) > 0;
}

int16_t EdListFindDuplicate(EdListType* list, int16_t view, const QString& name, int16_t parent,
                            int16_t except) {
    int16_t rec = -1;
    // With sub-levels the same name may occur under different parents, so only the given parent's
    // children count. Without them the parent is ignored and the name is looked up in the whole
    // view.
    if (VIEW_HAS_SUBS(list, view)) {
        const int16_t pos = EdListFindStringWithParent(list, view, name, parent, kSearchExact);
        rec = pos > 0 ? recAtMain(list, pos) : int16_t(-1);
    } else {
        rec = EdListStringToItem(list, view, name, kSearchExact);
    }
    return rec <= 0 || rec == except ? int16_t(-1) : rec;
}

namespace {
// One state serves all lists, so keys typed in one list carry over to the next within the time
// limit unless EdListSearchKeyReset is called in between. The flag any marks that a key has been
// stored, since 0 is a valid time.
struct TypeSelectState {
    QString keyStr;
    uint32_t lastTime = 0;
    bool any = false;
};
TypeSelectState& typeSelect() {
    static TypeSelectState state;
    return state;
}
} // namespace

void EdListSearchKeyReset() {
    typeSelect() = TypeSelectState();
}

// Answers the 1-based row among the rows shown, 0 when no name fits, and -1 when the key is not a
// printable ASCII character or the list is empty.
int16_t EdListSearchKey(EdListType* list, int16_t view, char character, uint32_t time) {
    if (!list || character < 32 || character > 126 || list->count <= 0) {
        return -1;
    }
    TypeSelectState& state = typeSelect();
    const QChar key = QChar(QLatin1Char(character)).toUpper();
    // Keys at most 70 time units apart build one text; a longer pause starts a new one. The
    // subtraction is unsigned and survives a wrap of the clock: from 4294967290 to 10 is 16.
    if (state.any && time - state.lastTime <= 70) {
        // Beyond 30 characters further keys are dropped, but they still renew the time, so the
        // text stays in use while typing goes on.
        if (state.keyStr.size() < 30) {
            state.keyStr += key;
        }
    } else {
        state.keyStr = QString(key);
    }
    state.any = true;
    state.lastTime = time;

    const int16_t fiv = view > 0 ? std::max<int16_t>(EdListFirstInView(list, view), 0) : 0;
    const int16_t liv = view > 0 ? EdListLastInView(list, view) : 0;
    const int16_t end = liv > 0 ? liv : list->count;
    const bool hideInactive = EdListHasFilteredPopupView(list, view);
    const auto& display = list->Index(kEdListDisplayIndex);
    int16_t row = 0;
    for (int16_t p = int16_t(fiv + 1); p <= end && size_t(p) < display.size(); ++p) {
        const int16_t rec = display[size_t(p)];
        // Hidden entries are skipped before the row is counted, to keep the answer in step with
        // the rows of the pop-up. In a view at positions 11 to 15 with 12 hidden, a match at 14
        // answers row 3.
        if (hideInactive && list->GetElement(rec)->GetIsHidden()) {
            continue;
        }
        ++row;
        const QString name = EdListOwnName(list, rec, 1, 0).left(255);
        // Both sides are in upper case, so case does not matter. The first fitting row in display
        // order wins.
        if (name.left(state.keyStr.size()).toUpper() == state.keyStr) {
            return row;
        }
    }
    return 0;
}
