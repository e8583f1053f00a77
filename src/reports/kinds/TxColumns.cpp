/*
 * Builds the two column dictionaries a transaction report carries: a full one with each column's
 * type, width, title and total flags, and a memorized one that records which columns are visible.
 * Both take column order from one constant table, so an index in either means the same standard
 * column; inventory-style lists use a separate table of IDs. The choosers pass visible positions
 * to a shared builder, which replaces the report's memorized dictionary. Suppressing totals edits
 * whichever dictionaries exist, so it has to follow their creation.
 */
#include "reports/kinds/TxColumns.h"

#include "prefs/Prefs.h"
#include "records/CustomDict.h"

#include <array>

namespace {

// A position in the standard table, not a column ID: index 43 is tail entry 3, whose ID is 17. The
// balance constant below is the reverse, an ID (31) that sits at index 64.
constexpr int16_t kClassIndex = 43;
constexpr int16_t kBalanceColumn = 31;
constexpr int16_t kFirstCustomField = 20;
constexpr int16_t kCustomFields = 20;

// The flags default to false, so a table row spells out only those up to the last one it sets.
struct Column {
    int16_t id, kind, width, title;
    bool lead = false, total1 = false, total2 = false, total3 = false, unavailable = false;
};

// The standard columns in dictionary order; the twenty custom fields sit at indexes 20 to 39.
const std::array<Column, kStdTxColumns>& standard() {
    // Built once, on the first call, and shared read-only afterwards. Reordering or inserting rows
    // shifts the numeric indexes used by the visible lists below.
    static const std::array<Column, kStdTxColumns> columns = [] {
        std::array<Column, kStdTxColumns> c{};
        const Column head[] = {
            {1, 0, 3, 11, true}, {2, 10, 6, 12},  {3, 0, 18, 13},  {35, 7, 20, 49}, {36, 0, 14, 90},
            {37, 0, 9, 91},      {38, 0, 20, 92}, {4, 1, 8, 14},   {5, 0, 7, 15},   {6, 0, 25, 16},
            {7, 0, 20, 17},      {32, 0, 20, 45}, {8, 0, 14, 18},  {9, 1, 8, 19},   {52, 1, 8, 60},
            {10, 0, 10, 20},     {11, 0, 10, 21}, {12, 0, 10, 22}, {13, 1, 8, 23},  {88, 1, 8, 85},
        };
        const Column tail[] = {
            {14, 0, 10, 24},
            {15, 0, 20, 25},
            {16, 0, 20, 26},
            {17, 0, 10, 27},
            {18, 0, 6, 28},
            {19, 8, 2, 29},
            {89, 0, 8, 86, false, false, false, false, true},
            {91, 8, 4, 89},
            {90, 0, 11, 87},
            {20, 0, 15, 30},
            {21, 0, 8, 31},
            {22, 0, 8, 32},
            {23, 0, 10, 33},
            {24, 4, 3, 34},
            {25, 2, 15, 35, false, false, true, true},
            {26, 3, 10, 36},
            {27, 6, 10, 37},
            {28, 2, 14, 38, false, false, true, true},
            {29, 2, 14, 39, false, false, true, true},
            {57, 2, 15, 70, false, false, false, false, true},
            {30, 2, 15, 40, false, false, true, true},
            {92, 2, 15, 93, false, false, false, false, true},
            {93, 2, 15, 94, false, false, false, false, true},
            {56, 2, 15, 74, false, false, true, true, true},
            {31, 2, 15, 41, false, true, true, true},
        };
        size_t i = 0;
        for (const Column& col : head)
            c[i++] = col;
        // Custom field IDs run from 68 to 87, and their title stays 0 here because whether a field
        // is in use is known only when a report's dictionary is defined.
        for (int16_t k = 0; k < kCustomFields; ++k)
            c[i++] = Column{int16_t(68 + k), 0, 14, 0};
        for (const Column& col : tail)
            c[i++] = col;
        return c;
    }();
    return columns;
}

constexpr std::array<int16_t, kInvTxColumns> kInvIDs = {
    1, 3, 4, 7, 5, 8, 14, 15, 49, 17, 26, 51, 41, 39, 40, 42, 43, 44, 27, 45, 46, 48, 53, 47, 50, 52, 30};

// Writes every ID in table order with only the listed positions visible. The report takes
// ownership of the new list, and any earlier one is destroyed.
bool memorize(ReportDefType* report, int16_t count, int16_t size, std::initializer_list<int16_t> visible,
              int16_t (*idAt)(int16_t)) {
    auto list = std::make_unique<MemTxDict>();
    list->totCols = count;
    list->dictSize = size;
    list->entries.resize(size_t(count));
    for (int16_t i = 0; i < count; ++i)
        list->entries[size_t(i)].colID = idAt(i);
    // Positions outside the table are skipped, which lets callers pass -1 for a column they want
    // left out. Order and duplicates in the list have no effect.
    for (int16_t index : visible)
        if (index >= 0 && index < count)
            list->entries[size_t(index)].visible = true;
    report->memTxDict = std::move(list);
    return true;
}

// Does no range check; it relies on the builder's loop staying below the inventory count.
int16_t invIDAt(int16_t index) {
    return kInvIDs[size_t(index)];
}

} // namespace

int16_t StdTxColumnID(int16_t index) {
    return index >= 0 && index < kStdTxColumns ? standard()[size_t(index)].id : int16_t(-1);
}

// Linear search and the inverse of the lookup above: ID 31 gives 64, and an unknown ID gives -1.
int16_t StdTxColumnIndex(int16_t columnID) {
    for (int16_t i = 0; i < kStdTxColumns; ++i)
        if (standard()[size_t(i)].id == columnID)
            return i;
    return -1;
}

// The returned pointer is owned by the report and dies when the dictionary is next replaced.
// Defining it again also restores the table's total flags.
TransDict* DefineStdTxDict(ReportDefType* report) {
    if (!report)
        return nullptr;
    auto dict = std::make_unique<TransDict>();
    dict->entries.reserve(kStdTxColumns + 1);
    for (int16_t i = 0; i < kStdTxColumns; ++i) {
        const Column& c = standard()[size_t(i)];
        TransDictEntry e;
        e.colID = c.id;
        e.type = c.kind;
        e.defaultChars = c.width;
        e.titleIndex = c.title;
        e.leadColumn = c.lead;
        e.totalFlag1 = c.total1;
        e.totalFlag2 = c.total2;
        e.totalFlag3 = c.total3;
        e.unavailable = c.unavailable;
        // Custom fields override the table's title and availability: one in use gets title 1 and
        // is available, an unused one gets title 0 and is not. The field number is zero-based, so
        // index 25 asks about field 5.
        if (i >= kFirstCustomField && i < kFirstCustomField + kCustomFields) {
            e.customField = true;
            const bool inUse = CustomDictIndexInUse(i - kFirstCustomField, 0) >= 0;
            e.titleIndex = inUse ? 1 : 0;
            e.unavailable = !inUse;
        }
        dict->entries.push_back(e);
    }
    report->transDict = std::move(dict);
    return report->transDict.get();
}

bool SetMemTxDict(ReportDefType* report, std::initializer_list<int16_t> visible) {
    return report && memorize(report, kStdTxColumns, kStdMemTxDictSize, visible, &StdTxColumnID);
}

bool SetMemInvDict(ReportDefType* report, std::initializer_list<int16_t> visible) {
    return report && memorize(report, kInvTxColumns, kInvMemTxDictSize, visible, &invIDAt);
}

// Picks visible positions by row axis and fails without a report or preferences, leaving the
// dictionary untouched. For axis 9 with classes on, the positions give IDs 1, 3, 4, 5, 7, 8, 17,
// 19, 20, 30 and 31.
bool DefaultMemTxDict(ReportDefType* report) {
    const Prefs* prefs = PrefGetPref();
    if (!report || !prefs)
        return false;
    // With classes turned off this becomes -1, which the builder drops.
    const int16_t cls = prefs->useClasses() ? kClassIndex : int16_t(-1);
    switch (report->rowAxis) {
    case 9:
    case 10:
    case 11:
    case 12:
        return SetMemTxDict(report, {0, 2, 7, 8, 10, 12, cls, 45, 49, 60, 64});
    case 13:
    case 15:
        return SetMemTxDict(report, {0, 2, 7, 8, 12, 42, 45, 49, 60, 64});
    case 17:
    case 18:
    case 74:
        return SetMemTxDict(report, {0, 2, 7, 8, 12, 42, cls, 45, 49, 60, 64});
    case 19:
        return SetMemTxDict(report, {0, 2, 7, 8, 10, 12, 42, 45, 49, 60, 64});
    case 71:
        // The one layout here without position 64, so the balance column starts hidden.
        return SetMemTxDict(report, {0, 2, 7, 8, 10, 12, cls, 42, 60});
    default:
        return SetMemTxDict(report, {0, 2, 7, 8, 10, 12, 42, cls, 45, 49, 60, 64});
    }
}

// Unlike the default chooser, this also defines the full dictionary. Hiding the name drops
// position 10, ID 7.
bool AgingMemTxDict(ReportDefType* report, bool hideName) {
    const Prefs* prefs = PrefGetPref();
    if (!report || !prefs)
        return false;
    SetMemTxDict(report, {0, 2, 7, 8, 9, hideName ? int16_t(-1) : int16_t(10), 17, 18,
                          prefs->useClasses() ? kClassIndex : int16_t(-1), 53, 54});
    DefineStdTxDict(report);
    return true;
}

// Hides the balance column and clears the total flags in place. A dictionary that does not exist
// yet is skipped, and one built later comes with its flags set again.
void DisallowTotals(ReportDefType* report) {
    if (!report)
        return;
    if (report->memTxDict)
        for (MemTxDictEntry& e : report->memTxDict->entries)
            if (e.colID == kBalanceColumn)
                e.visible = false;
    report->noTotalLabels = true;
    if (report->transDict)
        for (TransDictEntry& e : report->transDict->entries)
            e.totalFlag1 = e.totalFlag2 = e.totalFlag3 = false;
}
