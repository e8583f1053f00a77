/*
 * Holds the built-in tables of cell layouts, field dictionaries, field descriptors and title
 * strings, and one process-wide registry that hands out ids for them. RegRegisterBuiltIns walks
 * the tables once and feeds them to the adding functions; the lookups then turn ids back into
 * frames, dictionaries and titles, answering null or empty for ids out of range. An id is a
 * position in registration order, so nothing is removed or reordered. RegCalcFrameGeometry stands
 * apart from the registry: it works on a frame the caller passes in and fills in its working
 * widths and rectangles.
 */
#include "registers/RegFrames.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"

#include <algorithm>

namespace {

// The frames, each entry as column, width, line, stretch, divider, amount flag.
// clang-format off
const std::vector<RegFrameDef> kFrameTable = {
    // 0
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {4,120,0,1,1,0}, {5,93,0,0,1,1}, {6,25,0,0,1,0}, {7,93,0,0,1,1}, {8,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,60,1,1,0,0}, {10,60,1,1,1,0}, {1,93,1,0,1,1}, {1,25,1,0,1,0}, {1,93,1,0,1,1}, {1,93,1,0,1,1}}}},
    // 1
    {1, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {4,60,0,1,1,0}, {10,60,0,1,1,0}, {5,93,0,0,1,1}, {6,25,0,0,1,0}, {7,93,0,0,1,1}, {8,93,0,0,1,1}}}},
    // 2
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {4,60,0,1,0,0}, {15,60,0,1,1,0}, {13,40,0,0,1,0}, {14,93,0,0,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,120,1,1,1,0}, {1,40,1,0,1,1}, {1,93,1,0,1,1}, {17,93,1,0,1,0}, {11,93,1,0,1,0}}}},
    // 3
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {4,60,0,1,0,0}, {15,60,0,1,1,0}, {13,40,0,0,1,0}, {14,93,0,0,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,120,1,1,1,0}, {16,40,1,0,1,0}, {1,93,1,0,1,1}, {17,93,1,0,1,0}, {11,93,1,0,1,0}}}},
    // 4
    {1, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {4,25,0,1,1,0}, {9,25,0,1,1,0}, {11,62,0,0,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}}}},
    // 5
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {4,120,0,1,1,0}, {11,62,0,0,1,0}, {5,93,0,0,1,1}, {6,25,0,0,1,0}, {7,93,0,0,1,1}, {8,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,60,1,1,0,0}, {10,60,1,1,1,0}, {1,62,1,0,1,1}, {1,93,1,0,1,0}, {1,25,1,0,1,0}, {1,93,1,0,1,1}, {1,93,1,0,1,1}}}},
    // 6
    {1, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {4,60,0,1,1,0}, {10,60,0,1,1,0}, {11,62,0,0,1,0}, {5,93,0,0,1,1}, {6,25,0,0,1,0}, {7,93,0,0,1,1}, {8,93,0,0,1,1}}}},
    // 7
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {15,25,0,1,0,0}, {13,25,0,1,0,0}, {14,25,0,1,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}, {8,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,75,1,1,1,0}, {17,93,1,0,1,0}, {11,93,1,0,1,0}, {1,93,1,0,1,1}}}},
    // 8
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {15,25,0,1,0,0}, {13,25,0,1,0,0}, {14,25,0,1,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}, {8,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,50,1,1,0,0}, {16,25,1,1,1,0}, {17,93,1,0,1,0}, {11,93,1,0,1,0}, {1,93,1,0,1,1}}}},
    // 9
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {15,25,0,1,0,0}, {13,25,0,1,0,0}, {14,25,0,1,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}, {8,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,50,1,1,0,0}, {10,25,1,1,1,0}, {17,93,1,0,1,0}, {11,93,1,0,1,0}, {1,93,1,0,1,1}}}},
    // 10
    {2, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {15,25,0,1,0,0}, {13,25,0,1,0,0}, {14,25,0,1,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}, {8,93,0,0,1,1}, {1,62,1,0,1,0}, {12,60,1,0,1,0}, {9,25,1,1,0,0}, {10,25,1,1,0,0}, {16,25,1,1,1,0}, {17,93,1,0,1,0}, {11,93,1,0,1,0}, {1,93,1,0,1,1}}}},
    // 11
    {1, {{{2,62,0,0,1,0}, {3,60,0,0,1,0}, {15,60,0,1,1,0}, {9,60,0,1,1,0}, {5,93,0,0,1,1}, {7,93,0,0,1,1}, {8,93,0,0,1,1}}}},
};
// Each slot is field id, editable flag, header index, and slot i belongs to cell i of the frame
// used with it. A {0,0,0} slot keeps its place so that the later slots still line up with their
// cells. In dictionary 0, {9,0,7} shows field 9 read-only under title 7. The registry keeps
// pointers to these entries, so the table must stay constant for the run.
const std::vector<RegFieldDictDef> kFieldDictTable = {
    // 0
    {{{{1,1,1}, {2,1,2}, {3,1,3}, {7,1,4}, {8,1,5}, {4,1,6}, {9,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 1
    {{{{1,1,1}, {2,1,2}, {3,1,3}, {10,1,8}, {7,1,4}, {8,1,5}, {4,1,6}, {9,0,7}}}},
    // 2
    {{{{1,1,1}, {19,1,2}, {3,1,19}, {23,1,26}, {21,1,24}, {22,1,25}, {28,1,17}, {29,1,18}, {0,0,0}, {12,0,10}, {11,1,28}, {0,0,0}, {0,0,0}, {26,1,29}, {13,1,16}}}},
    // 3
    {{{{1,1,1}, {19,1,2}, {3,1,19}, {23,1,26}, {21,1,24}, {22,1,25}, {15,1,17}, {17,1,18}, {0,0,0}, {12,0,10}, {11,1,28}, {0,0,0}, {0,0,0}, {26,1,29}, {13,1,16}}}},
    // 4
    {{{{1,1,1}, {19,1,2}, {3,1,19}, {23,1,26}, {21,1,24}, {22,1,25}, {28,1,17}, {29,1,18}, {0,0,0}, {12,0,10}, {11,1,28}, {24,1,27}, {0,0,0}, {26,1,29}, {13,1,16}}}},
    // 5
    {{{{1,1,1}, {19,1,2}, {3,1,19}, {23,1,26}, {21,1,24}, {22,1,25}, {15,1,17}, {17,1,18}, {0,0,0}, {12,0,10}, {11,1,28}, {24,1,27}, {0,0,0}, {26,1,29}, {13,1,16}}}},
    // 6
    {{{{1,0,1}, {19,0,2}, {3,0,19}, {11,0,28}, {13,0,16}, {28,1,17}, {29,1,18}}}},
    // 7
    {{{{1,0,1}, {19,0,2}, {3,0,19}, {11,0,28}, {13,0,16}, {15,0,17}, {17,0,18}}}},
    // 8
    {{{{1,1,1}, {19,1,2}, {20,1,12}, {13,1,16}, {7,1,20}, {8,1,5}, {4,1,21}, {14,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 9
    {{{{1,1,1}, {19,1,2}, {20,1,12}, {10,1,8}, {13,1,16}, {7,1,20}, {8,1,5}, {4,1,21}, {14,0,7}}}},
    // 10
    {{{{1,1,1}, {19,1,2}, {20,1,12}, {13,1,16}, {17,1,20}, {8,1,5}, {15,1,21}, {14,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 11
    {{{{1,1,1}, {19,1,2}, {20,1,12}, {10,1,8}, {13,1,16}, {17,1,20}, {8,1,5}, {15,1,21}, {14,0,7}}}},
    // 12
    {{{{1,1,1}, {19,1,23}, {3,1,3}, {7,1,14}, {8,1,5}, {4,1,15}, {14,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 13
    {{{{1,1,1}, {19,1,23}, {3,1,3}, {10,1,8}, {7,1,14}, {8,1,5}, {4,1,15}, {14,0,7}}}},
    // 14
    {{{{1,1,1}, {19,1,2}, {20,1,12}, {13,1,16}, {7,1,20}, {8,1,5}, {4,1,21}, {14,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 15
    {{{{1,1,1}, {19,1,2}, {20,1,12}, {10,1,8}, {13,1,16}, {7,1,20}, {8,1,5}, {4,1,21}, {14,0,7}}}},
    // 16
    {{{{1,1,1}, {19,1,22}, {3,1,3}, {7,1,15}, {8,1,5}, {4,1,14}, {9,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 17
    {{{{1,1,1}, {19,1,22}, {3,1,3}, {10,1,8}, {7,1,15}, {8,1,5}, {4,1,14}, {9,0,7}}}},
    // 18
    {{{{1,1,1}, {19,1,22}, {3,1,3}, {7,1,14}, {8,1,5}, {4,1,15}, {14,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 19
    {{{{1,1,1}, {2,1,22}, {3,1,3}, {10,1,8}, {7,1,14}, {8,1,5}, {4,1,15}, {14,0,7}}}},
    // 20
    {{{{1,1,1}, {19,1,22}, {3,1,3}, {7,1,11}, {8,1,5}, {4,1,4}, {14,0,7}, {0,0,0}, {12,0,10}, {10,1,8}, {11,1,9}}}},
    // 21
    {{{{1,1,1}, {19,1,22}, {3,1,3}, {10,1,8}, {7,1,11}, {8,1,5}, {4,1,4}, {14,0,7}}}},
    // 22
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {28,1,17}, {29,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {26,1,29}, {13,1,16}}}},
    // 23
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {15,1,17}, {17,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {26,1,29}, {13,1,16}}}},
    // 24
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {28,1,17}, {29,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {24,1,27}, {26,1,29}, {13,1,16}}}},
    // 25
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {15,1,17}, {17,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {24,1,27}, {26,1,29}, {13,1,16}}}},
    // 26
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {28,1,17}, {29,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {25,1,8}, {26,1,29}, {13,1,16}}}},
    // 27
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {15,1,17}, {17,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {25,1,8}, {26,1,29}, {13,1,16}}}},
    // 28
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {28,1,17}, {29,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {25,1,8}, {24,1,27}, {26,1,29}, {13,1,16}}}},
    // 29
    {{{{1,1,1}, {19,1,2}, {23,1,26}, {21,1,24}, {22,1,25}, {15,1,17}, {17,1,18}, {9,0,7}, {0,0,0}, {12,0,10}, {11,1,28}, {25,1,8}, {24,1,27}, {26,1,29}, {13,1,16}}}},
    // 30
    {{{{1,0,1}, {19,0,2}, {23,0,26}, {11,0,28}, {28,1,17}, {29,1,18}, {9,0,7}}}},
    // 31
    {{{{1,0,1}, {19,0,2}, {23,0,26}, {11,0,28}, {15,0,17}, {17,0,18}, {9,0,7}}}},
};
// clang-format on

using A = RegAttr;
using B = RegBinding;
// Field type, attribute, maximum characters, justification, record, format; by field id.
const std::array<RegFieldDesc, kRegFieldCount> kFieldDescs = {{
    {},
    {7, A::Date, 10, 0, B::Header, 0},
    {80, A::Document, 11, 0, B::OwnLine, 0},
    {6, A::Name, 41, 0, B::OwnLine, 0},
    {65, A::Amount, 15, 3, B::OwnLine, 0},
    {66, A::Amount, 15, 3, B::OwnLine, 0},
    {67, A::Amount, 15, 3, B::OwnLine, 0},
    {68, A::Amount, 15, 3, B::OwnLine, 0},
    {33, A::Cleared, 1, 1, B::OwnLine, 0},
    {0, A::None, 0, 3, B::None, 0},
    {5, A::Accnt, 41, 0, B::OppositeLine, 0},
    {79, A::Memo, 4095, 0, B::OwnLine, 0},
    {0, A::None, 0, 0, B::None, 0},
    {7, A::DueDate, 10, 0, B::OwnLine, 1},
    {0, A::None, 0, 3, B::None, 0},
    {0, A::None, 0, 3, B::None, 0},
    {0, A::None, 0, 3, B::None, 0},
    {0, A::None, 0, 3, B::None, 0},
    {0, A::None, 0, 3, B::None, 0},
    {79, A::Document, 11, 0, B::OwnLine, 0},
    {34, A::Name, 41, 0, B::OwnLine, 0},
    {18, A::Quantity, 18, 2, B::OppositeLine, 2052},
    {11, A::UnitPrice, 15, 3, B::OppositeLine, 32},
    {16, A::Item, 41, 0, B::OppositeLine, 0},
    {17, A::Clas, 41, 0, B::OwnLine, 0},
    {30, A::Accnt, 41, 0, B::OwnLine, 0},
    {7, A::BilledDate, 10, 0, B::OwnLine, 1},
    {11, A::Amount, 15, 3, B::OwnLine, 0},
    {65, A::Amount, 15, 3, B::OwnLine, 0},
    {68, A::Amount, 15, 3, B::OwnLine, 0},
}};

// A string's header index is its position here plus one: index 1 takes string 4, index 7 takes
// string 13. The 29 entries fill header slots 1 to 29 exactly, so one more would be refused by
// RegObjAddHdrString.
const std::array<int16_t, 29> kHdrStrings = {4,  5,  7,  10, 12, 11, 13, 9, 14, 27, 19, 8,  53, 21, 20,
                                             26, 22, 23, 44, 24, 25, 6,  5, 54, 55, 56, 57, 59, 60};

// The state shared by the functions below. Its vectors only grow, which is what keeps ids valid
// once they are given out.
struct Registries {
    std::vector<RegFrame> frames;
    // Borrowed pointers; the registry never frees them.
    std::vector<const RegFieldDictDef*> dicts;
    std::vector<QString> hdrStrings;
    // Maps a header index to a position in hdrStrings, with -1 for an index not yet taken.
    std::array<int32_t, kRegHdrSlots> hdrStringIDs;
    int16_t totHdrStrings = 0;
    // Set once the built-in tables have been taken in, so they are not added twice.
    bool builtIns = false;
    uint32_t firstBuiltInFrame = kRegNoFrame;
    int32_t firstBuiltInDict = kRegNoFieldDict;
    // The array has no initialiser of its own, and 0 is a valid position in hdrStrings, so unused
    // slots need the explicit -1.
    Registries() { hdrStringIDs.fill(-1); }
};

// The function-local static is built on first use, so code that runs during static initialisation
// can reach it too.
Registries& registries() {
    static Registries r;
    return r;
}

} // namespace

// Scans all 32 slots, because empty slots also occur between used ones. Dictionary 0 has its empty
// slot at position 7 and its last used one at position 10, so the answer is 11; stopping at the
// first empty slot would give 7.
int RegFieldDictDef::usedSlots() const {
    int used = 0;
    for (int i = 0; i < kRegMaxEntries; ++i) {
        const RegFieldSlot& s = slots[size_t(i)];
        // One non-zero member is enough for a slot to count as used.
        if (s.fieldID != 0 || s.editable != 0 || s.hdrIndex != 0)
            used = i + 1;
    }
    return used;
}

// The switch has no default label, so a compiler can warn when a new RegAttr value has no name
// here.
QString RegFieldDesc::attributeName() const {
    switch (attr) {
    case A::None:
        return {};
    case A::Date:
        return QStringLiteral("date");
    case A::Document:
        return QStringLiteral("document");
    case A::Name:
        return QStringLiteral("name");
    case A::Amount:
        return QStringLiteral("amount");
    case A::Cleared:
        return QStringLiteral("cleared");
    case A::Accnt:
        return QStringLiteral("accnt");
    case A::Memo:
        return QStringLiteral("memo");
    case A::DueDate:
        return QStringLiteral("dueDate");
    case A::Quantity:
        return QStringLiteral("quantity");
    case A::UnitPrice:
        return QStringLiteral("unitPrice");
    case A::Item:
        return QStringLiteral("item");
    case A::Clas:
        return QStringLiteral("clas");
    case A::BilledDate:
        return QStringLiteral("billedDate");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Hands out a reference that stays valid for the run, also for an unknown id: 0, negative ids and
// ids from 30 up share one static empty descriptor.
const RegFieldDesc& RegObjFieldDesc(int16_t fieldID) {
    static const RegFieldDesc none{};
    return fieldID > 0 && fieldID < kRegFieldCount ? kFieldDescs[size_t(fieldID)] : none;
}

const std::vector<RegFrameDef>& RegBuiltInFrames() {
    return kFrameTable;
}
const std::vector<RegFieldDictDef>& RegBuiltInFieldDicts() {
    return kFieldDictTable;
}
const std::array<int16_t, 29>& RegBuiltInHdrStrings() {
    return kHdrStrings;
}

// Copies the entries and starts each working width at the defined width. The rectangles and
// last-of-line marks keep their defaults until RegCalcFrameGeometry is run on the frame.
RegFrame RegFrameFromDef(const RegFrameDef& def) {
    RegFrame frame;
    frame.lines = def.lines;
    uint16_t n = 0;
    // The bound is tested first, so a definition that uses all 32 places stops here without
    // needing an end mark. Frame 0 stops at its first zero width and gets a count of 15.
    while (n < kRegMaxEntries && def.entries[n].width != 0) {
        frame.entries[n].def = def.entries[n];
        frame.entries[n].workWidth = def.entries[n].width;
        ++n;
    }
    frame.count = n;
    return frame;
}

uint32_t RegObjAddFrame(const RegFrameDef* def) {
    if (!def) {
        TF_ERROR(kRegErrInternal, 0, 1);
        return kRegNoFrame;
    }
    Registries& r = registries();
    // The registry keeps its own converted copy, so the definition need not outlive the call.
    r.frames.push_back(RegFrameFromDef(*def));
    return uint32_t(r.frames.size() - 1);
}

// Keeps the pointer as it is. A null definition also takes an id, for which RegFieldDictForID then
// answers nullptr.
int32_t RegObjAddFieldDict(const RegFieldDictDef* def) {
    Registries& r = registries();
    r.dicts.push_back(def);
    return int32_t(r.dicts.size() - 1);
}

// Header indexes start at 1, so that 0 can mean both an untitled cell and a failed call.
int16_t RegObjAddHdrString(int16_t stringIndex) {
    Registries& r = registries();
    // The sum is the index the new string would get. With 28 stored it is 29 and passes; with 29
    // stored it is 30, one past the last slot, and is refused.
    if (r.totHdrStrings + 1 >= kRegHdrSlots) {
        TF_ERROR(kRegErrInternal, stringIndex, 1);
        return 0;
    }
    if (r.hdrStrings.empty())
        r.hdrStrings.reserve(kRegHdrSlots);
    // The text is fetched now and stored, so RegHdrTitle later needs no access to the string
    // resources.
    r.hdrStrings.push_back(GetIndNSString(kRegStringGroup, uint16_t(stringIndex)));
    // The index runs one ahead of the vector position: the first string gets index 1 and lies at
    // position 0.
    const int16_t index = ++r.totHdrStrings;
    r.hdrStringIDs[size_t(index)] = int32_t(r.hdrStrings.size() - 1);
    return index;
}

// The pointer leads into the registry's vector, so a later RegObjAddFrame may move the frames and
// leave it dangling. Look the frame up again by id after adding one.
const RegFrame* RegFrameForID(uint32_t frameID) {
    const Registries& r = registries();
    return frameID < r.frames.size() ? &r.frames[frameID] : nullptr;
}

// kRegNoFieldDict needs no test of its own: it is 65535 and fails the size check as long as fewer
// dictionaries are registered.
const RegFieldDictDef* RegFieldDictForID(int32_t dictID) {
    const Registries& r = registries();
    return dictID >= 0 && size_t(dictID) < r.dicts.size() ? r.dicts[size_t(dictID)] : nullptr;
}

// Goes in two steps, from header index to position and from position to text. Index 0 gives an
// empty title, which suits the empty slots of a dictionary.
QString RegHdrTitle(int16_t hdrIndex) {
    const Registries& r = registries();
    if (hdrIndex <= 0 || hdrIndex >= kRegHdrSlots)
        return {};
    const int32_t at = r.hdrStringIDs[size_t(hdrIndex)];
    return at >= 0 && size_t(at) < r.hdrStrings.size() ? r.hdrStrings[size_t(at)] : QString();
}

size_t RegFrameCount() {
    return registries().frames.size();
}
size_t RegFieldDictCount() {
    return registries().dicts.size();
}
// As indexes are given out without gaps from 1, this is also the highest header index in use.
int16_t TotHdrStrings() {
    return registries().totHdrStrings;
}

// The tables go in as unbroken runs, so built-in frame or dictionary k has the id of the first one
// plus k, provided that nothing else is added in between. Callers should add that offset rather
// than use k itself, since other entries may have been registered earlier.
uint32_t RegRegisterBuiltIns(int32_t* firstDict) {
    Registries& r = registries();
    if (!r.builtIns) {
        r.builtIns = true;
        // The dictionaries name titles by fixed header index, so these strings must be the first
        // ones registered. A title added earlier would shift them all by one.
        for (int16_t s : kHdrStrings)
            RegObjAddHdrString(s);
        // The loop variable must be a reference: its address is stored, and a copy made for each
        // turn would be gone after the loop.
        for (const RegFieldDictDef& d : kFieldDictTable) {
            const int32_t id = RegObjAddFieldDict(&d);
            if (r.firstBuiltInDict == kRegNoFieldDict)
                r.firstBuiltInDict = id;
        }
        for (const RegFrameDef& f : kFrameTable) {
            const uint32_t id = RegObjAddFrame(&f);
            if (r.firstBuiltInFrame == kRegNoFrame)
                r.firstBuiltInFrame = id;
        }
    }
    // Written on later calls too, so a caller can fetch the id at any time.
    if (firstDict)
        *firstDict = r.firstBuiltInDict;
    return r.firstBuiltInFrame;
}

// Works in three passes: natural widths and marks, then the sharing of the spare width, then the
// rectangles. It changes the frame in place and can be repeated for another row width, as the
// working widths are first set back from the definition.
RegFrameMetrics RegCalcFrameGeometry(RegFrame& frame, int rowWidth, int rowHeight,
                                     std::span<const int16_t> minimumWidths) {
    RegFrameMetrics m;
    uint16_t n = 0;
    while (n < kRegMaxEntries && frame.entries[n].def.width != 0)
        ++n;
    for (uint16_t i = 0; i < n; ++i) {
        RegFrameEntry& e = frame.entries[i];
        // Only the next entry is looked at, so the cells of one text line must stand together in
        // the definition.
        e.lastOfLine = i + 1 == n || frame.entries[i + 1].def.line != e.def.line;
        // A minimum can only widen a cell; a 0 or a missing entry leaves the defined width.
        e.workWidth = i < minimumWidths.size() ? std::max(e.def.width, minimumWidths[i]) : e.def.width;
        // The first text line alone sets the fixed width and decides whether the frame stretches.
        // A stretching cell on the second line has no effect unless the first line has one as
        // well.
        if (e.def.line == 0) {
            m.fixedWidth = uint16_t(m.fixedWidth + e.workWidth);
            m.stretches = m.stretches || e.def.stretch != 0;
        }
    }
    m.fieldCount = n;
    frame.count = n;
    if (m.stretches && rowWidth != int(m.fixedWidth)) {
        // Negative when the row is narrower than the cells; the stretching cells then shrink by
        // the same rule.
        const int spare = rowWidth - int(m.fixedWidth);
        auto stretchOf = [&](int line, int* count) {
            int s = 0, c = 0;
            for (uint16_t i = 0; i < n; ++i)
                if (frame.entries[i].def.line == line && frame.entries[i].def.stretch) {
                    s += frame.entries[i].def.width;
                    ++c;
                }
            if (count)
                *count = c;
            return s;
        };
        // The first line's stretching width is the measure the other lines are brought to.
        const int s0 = stretchOf(0, nullptr);
        for (int line = 0; line < frame.lines; ++line) {
            int count = 0;
            const int s = stretchOf(line, &count);
            if (count == 0)
                continue;
            bool first = true;
            for (uint16_t i = 0; i < n; ++i) {
                RegFrameEntry& e = frame.entries[i];
                if (e.def.line != line || !e.def.stretch)
                    continue;
                int gain = spare / count;
                if (first)
                    gain += spare % count + s0 - s;
                first = false;
                e.workWidth = int16_t(e.workWidth + gain);
            }
        }
    }
    // A frame with a line count of 0 still gets rectangles for its first line.
    for (int line = 0; line < std::max<int>(frame.lines, 1); ++line) {
        double left = 0;
        const double top = double(line) * rowHeight;
        for (uint16_t i = 0; i < n; ++i) {
            RegFrameEntry& e = frame.entries[i];
            if (e.def.line != line)
                continue;
            // Cells are laid from left to right in entry order, using the stretched widths, so
            // this pass has to come last.
            e.rect = QRectF(left, top, e.workWidth, rowHeight);
            left += e.workWidth;
        }
    }
    return m;
}
