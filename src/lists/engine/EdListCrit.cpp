/*
 * Converts a choice of list entries between a criterion number, a selection of items, a bit map
 * indexed by record number and a stored byte record, and combines or compares such choices.
 * Selections are combined and compared as bit maps, because there an included and an excluded
 * selection look alike. EdListResCritType adds a menu loaded from a resource, with its names first
 * and then the entries of its views. Its methods keep two numberings apart: a row is a place in
 * the menu, while an item is derived from the record number and does not move when the list is
 * sorted or filtered.
 */
#include "lists/engine/EdListCrit.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListSelect.h"
#include "records/ByteOrder.h"

#include <QDebug>

#include <algorithm>

namespace {

// Marks around the block of names in a criteria resource. They are compared as unsigned values,
// since read as signed shorts both would be negative and match neither constant.
constexpr uint16_t kCritNamesStart = 0x8300;
constexpr uint16_t kCritNamesEnd = 0x82FF;
constexpr CarbonResourceMgr::ResType kECRT = CarbonResourceMgr::fourCC("ECRT");

// Without a list this is 0, so loops from 1 up to it do not run and a new bit map has just bit 0.
// The helpers below rely on that instead of testing the list themselves.
int32_t highestOf(const EdListType* list) {
    return list ? std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum) : 0;
}

// Big- or little-endian values in a byte vector.
void put16(std::vector<uint8_t>& out, size_t at, uint16_t v, int32_t order) {
    if (order == kByteOrderBig) {
        out[at] = uint8_t(v >> 8), out[at + 1] = uint8_t(v);
    } else {
        out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
    }
}
// Both halves go through put16, so 0x00010002 becomes 00 01 00 02 in big-endian order and 02 00 01
// 00 in little-endian order.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v, int32_t order) {
    if (order == kByteOrderBig) {
        put16(out, at, uint16_t(v >> 16), order);
        put16(out, at + 2, uint16_t(v), order);
    } else {
        put16(out, at, uint16_t(v), order);
        put16(out, at + 2, uint16_t(v >> 16), order);
    }
}
uint16_t get16(const uint8_t* p, int32_t order) {
    return order == kByteOrderBig ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}
uint32_t get32(const uint8_t* p, int32_t order) {
    return order == kByteOrderBig ? uint32_t(get16(p, order)) << 16 | get16(p + 2, order)
                                  : uint32_t(get16(p + 2, order)) << 16 | get16(p, order);
}

// Turns bits into items, listing the chosen entries, or with exclude the ones left out. For
// entries 1 to 5 with all bits but 4 set, exclude gives the single item 4. Each item also takes
// the entry's current delete count, which is handed to EdListItemInView when the selection is used
// later.
EdListSelType selectionFromBits(EdListType* list, const TFBitMap& bits, bool exclude) {
    EdListSelType sel;
    sel.exclude = exclude;
    const int32_t highest = highestOf(list);
    for (int32_t r = 1; r <= highest; ++r) {
        const int16_t rec = int16_t(r);
        // Deleted entries and those without a place in the main index can't be chosen, whatever
        // their bit says.
        if (list->GetElement(rec)->GetDeleted() || EdListItemToIndex(list, rec, kEdListMainIndex) <= 0) {
            continue;
        }
        // A set bit makes an item of an including selection, a clear bit one of an excluding
        // selection.
        if (bits.GetBit(r) != exclude) {
            sel.items.push_back({rec, list->GetElement(rec)->GetDelCount(), 0});
        }
    }
    return sel;
}

int32_t countBitsOfEntries(const TFBitMap& bits, const EdListType* list) {
    int32_t n = 0;
    // The map may be shorter than the list, so the loop stops at whichever ends first. Bit 0
    // stands for no entry and is not counted.
    const int32_t highest = std::min(highestOf(list), bits.size() - 1);
    for (int32_t r = 1; r <= highest; ++r) {
        n += bits.GetBit(r) ? 1 : 0;
    }
    return n;
}

} // namespace

// Gives the target its own selection and bit map, so a later change to one criterion does not show
// in the other.
EdListCritType& EdListCritType::operator=(const EdListCritType& other) {
    if (this != &other) {
        crit = other.crit;
        selection = other.selection ? std::make_shared<EdListSelType>(*other.selection) : nullptr;
        bitMap = other.bitMap ? std::make_shared<TFBitMap>(*other.bitMap) : nullptr;
        types = other.types;
        exclusive = other.exclusive;
        blankOnly = other.blankOnly;
        nonBlank = other.nonBlank;
        extra = other.extra;
    }
    return *this;
}

// Unpacks the three arguments that EdListCritAnd sends to a list's proc as integers. The caller
// gets all three pointers or none, so testing one of them is enough.
EdListCritAndArgsType EdListCritAndArgs(intptr_t p1, intptr_t p2, intptr_t p3) {
    EdListCritAndArgsType args{reinterpret_cast<EdListCritType*>(p1), reinterpret_cast<const EdListCritType*>(p2),
                       reinterpret_cast<const EdListCritType*>(p3)};
    return args.result && args.first && args.second ? args : EdListCritAndArgsType{};
}

// Shares the selection instead of copying it, and leaves the flags alone, because EdListCritAnd
// has already merged them into the result. The 0 it returns is what EdListCritAnd takes as
// success.
intptr_t EdListCritTake(EdListCritType& result, const EdListCritType& c) {
    result.crit = c.crit;
    result.selection = c.selection;
    return 0;
}

bool EdListCritCopy(EdListCritType& to, const EdListCritType& from) {
    to = from;
    return true;
}

// Resets the choice, the exclusive flag and the selection; the other fields keep what they held.
void EdListCritInit(EdListCritType& crit) {
    crit.crit = kEdListCritAll;
    crit.exclusive = 0;
    crit.selection = std::make_shared<EdListSelType>();
}

// The number of fixed choices that come before single entries. It sets the numbering used
// throughout: with 3 fixed choices, criterion 3 is record 1 and criterion 7 is record 5 (7 - 3 +
// 1).
int16_t EdListCritFixedCount(EdListType* list, int16_t view) {
    return list ? int16_t(list->proc(view, kEdProcCritChoiceCount, 0, 0, 0)) : int16_t(0);
}

// ---- The stored form ------------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> EdListCritWrite(EdListType* list, const EdListCritType& crit,
                                                    int32_t order, QString* error) {
    EdListSelType sel = crit.selection ? *crit.selection : EdListSelType();
    if (int32_t(sel.items.size()) > kEdListCritMaxItems && list) {
        // Too many chosen entries for the record: the entries left out may fit.
        TFBitMap bits = EdListNewBitMap(list);
        EdListSelHandleToBitString(list, 0, sel, bits);
        // The same choice is expressed the other way round. If the limit were 1000, choosing 1900
        // of 2000 entries would be stored as 100 items with the exclude flag set.
        EdListSelType excluded = selectionFromBits(list, bits, !sel.exclude);
        if (int32_t(excluded.items.size()) <= kEdListCritMaxItems) {
            sel = std::move(excluded);
        }
    }
    if (int32_t(sel.items.size()) > kEdListCritMaxItems) {
        if (error) {
            *error = QStringLiteral(
                         "The selection of %1 entries is too large to be saved: choose at most %2 entries, "
                         "or leave out at most %2.")
                         .arg(sel.items.size())
                         .arg(kEdListCritMaxItems);
        }
        return std::nullopt;
    }
    // The buffer starts as zeros, so header bytes that are not written below are 0 in the record.
    std::vector<uint8_t> out(size_t(kEdListCritHeaderSize) + sel.items.size() * size_t(kEdListCritItemSize),
                             0);
    put16(out, 0, uint16_t(kEdListCritHeaderSize), order);
    put16(out, 2, uint16_t(crit.crit), order);
    const int16_t fixed = EdListCritFixedCount(list, 0);
    // The record number when the criterion means a single entry, otherwise 0. With 3 fixed
    // choices, criterion 7 gives 5. A null list has a fixed count of 0 and therefore gives 0.
    const int16_t single = crit.crit >= fixed && fixed > 0 ? int16_t(crit.crit - fixed + 1) : int16_t(0);
    // The entry's delete count is stored with it, so that EdListCritRead can check the number
    // against the entry that holds it by then.
    put16(out, 4, single > 0 && list ? uint16_t(list->GetElement(single)->GetDelCount()) : 0, order);
    put32(out, 6, uint32_t(sel.items.size()), order);
    put16(out, 10, uint16_t(kEdListCritItemSize), order);
    // From here on the fields are single bytes and need no byte order. The offsets must match
    // those in EdListCritRead.
    out[12] = sel.exclude ? 1 : 0;
    out[13] = crit.types;
    out[14] = crit.exclusive;
    out[15] = crit.blankOnly;
    out[16] = crit.nonBlank;
    size_t at = size_t(kEdListCritHeaderSize);
    for (const EdListSelItemType& item : sel.items) {
        put16(out, at, uint16_t(item.item), order);
        out[at + 2] = item.useCount;
        out[at + 3] = item.unused;
        at += size_t(kEdListCritItemSize);
    }
    return out;
}

std::optional<EdListCritType> EdListCritRead(EdListType* list, const uint8_t* bytes, size_t size,
                                             int32_t order) {
    const auto refuse = [](const char* why) {
        qWarning("A stored list criterion was not read: %s.", why);
        return std::nullopt;
    };
    if (!bytes || size < size_t(kEdListCritHeaderSize)) {
        return refuse("it is shorter than its header");
    }
    if (get16(bytes, order) != kEdListCritHeaderSize || get16(bytes + 10, order) != kEdListCritItemSize) {
        return refuse("its header or item size is not the one this program writes");
    }
    // The count is taken in whichever byte order gives a plausible value.
    uint32_t count = get32(bytes + 6, order);
    // A count of 2 read in the wrong order is 33554432, so the bytes are tried the other way round
    // before the record is refused.
    if (count > uint32_t(kEdListCritMaxItems)) {
        count = get32(bytes + 6, GetOppositeByteOrder(order));
    }
    if (count > uint32_t(kEdListCritMaxItems)) {
        return refuse("its item count is implausible");
    }
    // The count is already limited at this point, so the product stays small and the comparison
    // with the size is reliable.
    if (size_t(kEdListCritHeaderSize) + size_t(count) * size_t(kEdListCritItemSize) > size) {
        return refuse("its items run past its end");
    }
    EdListCritType crit;
    crit.crit = int16_t(get16(bytes + 2, order));
    crit.types = bytes[13];
    crit.exclusive = bytes[14];
    crit.blankOnly = bytes[15];
    crit.nonBlank = bytes[16];
    crit.selection = std::make_shared<EdListSelType>();
    crit.selection->exclude = bytes[12] != 0;
    crit.selection->items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + kEdListCritHeaderSize + size_t(i) * size_t(kEdListCritItemSize);
        // Items are taken over unchecked; EdListSelHandleToBitString passes over those that don't
        // fit the list.
        crit.selection->items.push_back({int16_t(get16(p, order)), p[2], p[3]});
    }
    const int16_t fixed = EdListCritFixedCount(list, 0);
    if (list && fixed > 0 && crit.crit >= fixed) {
        const int16_t rec = int16_t(crit.crit - fixed + 1);
        const uint8_t delCount = uint8_t(get16(bytes + 4, order));
        // A single entry that can no longer be found under its number and delete count turns the
        // criterion into the one for all entries. The range is tested first, so that
        // EdListItemInView is not asked about a number the list does not have.
        if (rec <= 0 || rec > highestOf(list) || !EdListItemInView(list, 0, rec, delCount)) {
            crit.crit = kEdListCritAll;
        }
    }
    return crit;
}

// ---- Bit maps -------------------------------------------------------------------------------------------

TFBitMap EdListNewBitMap(const EdListType* list) {
    // The extra bit is for number 0, so that a record number serves directly as the bit index: a
    // highest number of 5 needs 6 bits.
    return TFBitMap(highestOf(list) + 1);
}

// Fills the map from a selection, replacing what it held. With a highest number of 5, excluding
// item 2 sets bits 1, 3, 4 and 5. The map is enlarged when it is too small for the list but is not
// shortened.
void EdListSelHandleToBitString(EdListType* list, int16_t view, const EdListSelType& sel, TFBitMap& bits) {
    if (!list) {
        return;
    }
    if (bits.size() < highestOf(list) + 1) {
        bits.Resize(highestOf(list) + 1);
    }
    if (sel.exclude) {
        bits.Set();
        // Bit 0 is cleared so that the map equals one built from an including selection of the
        // same entries; EdListCritEqual compares whole maps.
        bits.ClearBit(0);
    } else {
        bits.Clear();
    }
    const int32_t highest = highestOf(list);
    for (const EdListSelItemType& item : sel.items) {
        // A stored item names any number: only the entries of the list count.
        if (item.item < 1 || item.item > highest || !EdListItemInView(list, view, item.item, item.useCount)) {
            continue;
        }
        if (sel.exclude) {
            bits.ClearBit(item.item);
        } else {
            bits.SetBit(item.item);
        }
    }
}

EdListSelType BitStringToEdListSel(EdListType* list, const EdListSelType& old, const TFBitMap& bits) {
    if (!list) {
        return EdListSelType();
    }
    const int32_t chosen = countBitsOfEntries(bits, list);
    // The excluding form is kept only if the old selection used it and more than half of the
    // entries are chosen. With 9 entries the threshold is 5, so it takes at least 6.
    const bool exclude = old.exclude && (list->count + 1) / 2 < chosen;
    return selectionFromBits(list, bits, exclude);
}

// Sets the bit of one entry and, unless exclusive, those of its children. Other bits are left as
// they are, so calls can add up. False means that nothing was changed: there is no such record, or
// it has no children and evenWithoutSubs is not set.
bool EdListSetCritBitsForSingle(EdListType* list, TFBitMap& bits, int16_t recNum, bool evenWithoutSubs,
                                bool exclusive) {
    if (!list || recNum <= 0 || recNum > highestOf(list)) {
        return false;
    }
    const int16_t position = EdListItemToIndex(list, recNum, kEdListMainIndex);
    const int16_t children = position > 0 ? EdListGetChildCount(nullptr, list, position, true) : int16_t(0);
    if (!evenWithoutSubs && children == 0) {
        return false;
    }
    if (bits.size() < highestOf(list) + 1) {
        bits.Resize(highestOf(list) + 1);
    }
    bits.SetBit(recNum);
    if (!exclusive) {
        // Children follow their parent directly in the main index: a parent at position 4 with 3
        // children covers positions 5 to 7.
        for (int16_t p = int16_t(position + 1); p <= position + children && p <= list->count; ++p) {
            const int16_t sub = EdListIndexToItem(list, p, kEdListMainIndex);
            if (sub > 0) {
                bits.SetBit(sub);
            }
        }
    }
    return true;
}

std::optional<TFBitMap> EdListSingleToBitString(EdListType* list, int16_t recNum) {
    TFBitMap bits = EdListNewBitMap(list);
    // An entry without children gives no map at all, because evenWithoutSubs is false here.
    if (!EdListSetCritBitsForSingle(list, bits, recNum, false, false)) {
        return std::nullopt;
    }
    return bits;
}

void EdListInvertBits(const EdListType* list, TFBitMap& bits) {
    // The map is by record number: every number in use, not just as many as there are entries.
    const int32_t highest = std::min(highestOf(list), bits.size() - 1);
    for (int32_t r = 1; r <= highest; ++r) {
        if (bits.GetBit(r)) {
            bits.ClearBit(r);
        } else {
            bits.SetBit(r);
        }
    }
}

// Turns any form of criterion into bits, always starting from an empty map of the list's size. A
// criterion for a record that does not exist therefore leaves no bit set.
void EdListCritToBitMap(EdListType* list, int16_t view, TFBitMap& bits, const EdListCritType& crit) {
    if (!list) {
        return;
    }
    bits.Resize(highestOf(list) + 1);
    bits.Clear();
    const int16_t fixed = EdListCritFixedCount(list, view);
    // The two special values are tested before the fixed count, so the list's proc is asked only
    // about its other fixed choices.
    if (crit.crit == kEdListCritSeveral) {
        EdListSelHandleToBitString(list, view, crit.selection ? *crit.selection : EdListSelType(), bits);
    } else if (crit.crit == kEdListCritAll) {
        bits.Set();
    } else if (crit.crit < fixed) {
        // The proc writes straight into the caller's map through the pointer it is given.
        list->proc(view, kEdProcCritToBits, reinterpret_cast<intptr_t>(&bits),
                   reinterpret_cast<intptr_t>(&crit), 0);
    } else {
        // An entry without children must still count as chosen, hence true for evenWithoutSubs.
        EdListSetCritBitsForSingle(list, bits, int16_t(crit.crit - fixed + 1), true, crit.exclusive != 0);
    }
}

bool EdListCritAndBits(EdListType* list, int16_t view, EdListCritType& result, const EdListCritType& a,
                       const EdListCritType& b) {
    TFBitMap first = EdListNewBitMap(list);
    TFBitMap second = EdListNewBitMap(list);
    EdListCritToBitMap(list, view, first, a);
    EdListCritToBitMap(list, view, second, b);
    // An empty intersection is reported as false, and the result's choice and selection stay
    // untouched.
    if (!first.And(second) || countBitsOfEntries(first, list) == 0) {
        return false;
    }
    result.crit = kEdListCritSeveral;
    result.selection = std::make_shared<EdListSelType>(selectionFromBits(list, first, false));
    return true;
}

// Narrows two criteria to what both allow. False means that they have nothing in common or could
// not be combined; the result's flags may have been changed by then, so it should be used only
// after true.
bool EdListCritAnd(EdListType* list, int16_t view, EdListCritType& result, const EdListCritType& a,
                   const EdListCritType& b) {
    // One side wants only blanks and the other only non-blanks, so no entry can satisfy both.
    if ((a.blankOnly && b.nonBlank) || (a.nonBlank && b.blankOnly)) {
        return false;
    }
    result.exclusive = a.exclusive || b.exclusive;
    result.blankOnly = a.blankOnly || b.blankOnly;
    result.nonBlank = a.nonBlank || b.nonBlank;
    if (a.crit != kEdListCritSeveral && b.crit != kEdListCritSeveral) {
        // All entries combined with anything is the other criterion, and a criterion combined with
        // itself stays the same. Neither case needs the list.
        if (a.crit == kEdListCritAll) {
            result.crit = b.crit;
        } else if (b.crit == kEdListCritAll || a.crit == b.crit) {
            result.crit = a.crit;
        } else {
            // How two different fixed choices or single entries combine depends on the list, so
            // its proc decides and answers 0 for success.
            return list && list->proc(view, kEdProcCritAnd, reinterpret_cast<intptr_t>(&result),
                                      reinterpret_cast<intptr_t>(&a), reinterpret_cast<intptr_t>(&b)) == 0;
        }
        return true;
    }
    return EdListCritAndBits(list, view, result, a, b);
}

bool EdListCritEqual(EdListType* list, const EdListCritType& a, const EdListCritType& b) {
    // Unless both are selections, the criterion numbers alone decide.
    if (a.crit != kEdListCritSeveral || b.crit != kEdListCritSeveral) {
        return a.crit == b.crit;
    }
    TFBitMap first = EdListNewBitMap(list);
    TFBitMap second = EdListNewBitMap(list);
    // Comparing bits finds choices equal however they are written: with a highest number of 5,
    // choosing 1, 3, 4 and 5 equals leaving out 2.
    EdListCritToBitMap(list, 0, first, a);
    EdListCritToBitMap(list, 0, second, b);
    const int32_t n1 = countBitsOfEntries(first, list);
    const int32_t n2 = countBitsOfEntries(second, list);
    const bool same = (n1 == 0 && n2 == 0) || (n1 == n2 && first.Compare(second) == 0);
    return same && a.exclusive == b.exclusive;
}

int32_t EdListCritHowMany(EdListType* list, int16_t view, bool withEntries) {
    return EdListCritFixedCount(list, view) + (withEntries ? EdListGetTot(list, view, kEdListTotAll) : 0);
}

QString EdListCritGetNSString(EdListType* list, int16_t view, int16_t kind) {
    if (!list) {
        return QString();
    }
    const int16_t fixed = EdListCritFixedCount(list, view);
    if (kind < fixed) {
        QString text;
        list->proc(view, kEdProcCritChoiceName, kind, reinterpret_cast<intptr_t>(&text), 0);
        return text;
    }
    // With 3 fixed choices, kind 3 is the text of record 1.
    return EdListItemToNSString(list, int16_t(kind - fixed + 1));
}

// ---- Criteria lists -------------------------------------------------------------------------------------

bool EdListResCritType::loadCritResource(int16_t resourceId, int16_t resType) {
    const CarbonResourceMgr::Resource res(kECRT, resourceId);
    if (!res.Exists()) {
        TF_ERROR(kEdListErrCrit, resourceId, 1);
        return false;
    }
    return critUnpackResource(res.GetBase(), res.GetSize(), resType);
}

bool EdListResCritType::loadDefaultCritResource(int16_t listId, int16_t view) {
    EdListType* list = EdListTypeToList(listId);
    if (!list) {
        return false;
    }
    // The list's proc may name a resource for the view; 0 leaves the choice to the view's own
    // description.
    int16_t id = int16_t(list->proc(view, kEdProcCritResourceId, view, 0, 0));
    if (id == 0) {
        const EdListView* v = list->View(view);
        id = v ? v->critResId : int16_t(0);
    }
    if (id == 0) {
        TF_ERROR(kEdListErrCrit, listId, 1);
        return false;
    }
    return loadCritResource(id, kEdListCritLoadDefault);
}

// Reads the list id, the names between their two marks, and the views up to a -1. The object is
// reset first and its fields are filled only after parsing succeeds, so a failed load leaves an
// empty menu and not a mixture with the previous one.
bool EdListResCritType::critUnpackResource(const uint8_t* bytes, size_t size, int16_t resType) {
    *this = EdListResCritType();
    CarbonResourceMgr::Resource res(std::span<const uint8_t>(bytes, size));
    if (res.Remaining() < 2) {
        TF_ERROR(kEdListErrCrit, 0, 1);
        return false;
    }
    const int16_t listId = static_cast<short>(res);
    res += 2;
    std::vector<CritName> names;
    // A resource without names lacks the start mark as well, but its end mark is still expected
    // right after the list id.
    if (resType != kEdListCritLoadNoNames) {
        if (res.Remaining() < 2 || static_cast<unsigned short>(res) != kCritNamesStart) {
            TF_ERROR(kEdListErrCrit, listId, 1);
            return false;
        }
        res += 2;
        while (res.Remaining() >= 2 && static_cast<unsigned short>(res) != kCritNamesEnd) {
            CritName name;
            name.critId = static_cast<short>(res);
            res += 2;
            name.name = res.GetNSString();
            res.SkipString();
            // The next id starts at an even offset, so a padding byte may follow a name.
            res.EvenAddr();
            names.push_back(std::move(name));
        }
    }
    // The loop above also stops when the data runs out, and this test tells that apart from a
    // proper end mark.
    if (res.Remaining() < 2 || static_cast<unsigned short>(res) != kCritNamesEnd) {
        TF_ERROR(kEdListErrCrit, listId, 1);
        return false;
    }
    res += 2;
    std::vector<int16_t> views;
    // The views end at -1 or at the end of the data, whichever comes first.
    while (res.Remaining() >= 2 && static_cast<short>(res) != -1) {
        views.push_back(static_cast<short>(res));
        res += 2;
    }
    if (views.empty() && (resType == kEdListCritLoadNoNames || names.empty())) {
        return false;
    }
    listId_ = listId;
    list_ = EdListTypeToList(listId);
    resType_ = resType;
    views_ = std::move(views);
    critNames_ = std::move(names);
    // Sets the first item number that stands for an entry. For accounts and items it is the list's
    // own fixed count, which EdListCritWrite also uses, and not the number of names in the
    // resource.
    if (resType == kEdListCritLoadNoNames) {
        numberOfOldCrits_ = 0;
    } else if (listId == kAccntsListID || listId == kPayItemsListID) {
        numberOfOldCrits_ = EdListCritFixedCount(list_, 0);
    } else {
        numberOfOldCrits_ = numberOfCrits();
    }
    bool anyEntries = false;
    for (int16_t v : views_) {
        anyEntries = anyEntries || viewEntries(v, false) > 0;
    }
    // A separator at the end makes no sense without entries below it. It is removed after
    // numberOfOldCrits_ was set, so item numbers do not shift: with 4 names the menu then shows 3
    // rows, but entries still start at item 4.
    if (!anyEntries && !critNames_.empty() && critNames_.back().name.startsWith(QLatin1Char('-'))) {
        critNames_.pop_back();
    }
    // View 0 starts at the front of the index and takes in the whole list, so other views beside
    // it repeat entries. This is reported, but the menu remains loaded.
    if (views_.size() > 1 && std::find(views_.begin(), views_.end(), int16_t(0)) != views_.end()) {
        TF_ERROR(kEdListErrCrit, listId, 1);
    }
    return true;
}

// The pointer leads into the menu's own names and is valid until the next load.
const CritName* EdListResCritType::getCritName(int32_t index) const {
    return index >= 0 && size_t(index) < critNames_.size() ? &critNames_[size_t(index)] : nullptr;
}

int16_t EdListResCritType::getView(int32_t index) const {
    return index >= 0 && size_t(index) < views_.size() ? views_[size_t(index)] : int16_t(-1);
}

bool EdListResCritType::hasSubs() const {
    return std::any_of(views_.begin(), views_.end(), [this](int16_t v) { return VIEW_HAS_SUBS(list_, v); });
}

int32_t EdListResCritType::maxChars() const {
    if (!list_) {
        return 0;
    }
    return hasSubs() ? list_->nameLength * 5 + 4 : list_->nameLength;
}

int16_t EdListResCritType::viewEntries(int16_t view, bool doFiltered) const {
    return list_ ? EdListGetTot(list_, view, doFiltered ? kEdListTotActive : kEdListTotAll) : int16_t(0);
}

int32_t EdListResCritType::howMany(bool withEntries, bool doFiltered) const {
    int32_t n = numberOfCrits();
    if (withEntries) {
        for (int16_t v : views_) {
            n += viewEntries(v, doFiltered);
        }
    }
    return n;
}

std::vector<int16_t> EdListResCritType::entryRecNums(bool doFiltered) const {
    std::vector<int16_t> rows;
    if (!list_) {
        return rows;
    }
    for (int16_t v : views_) {
        // A view's entries follow each other in the main index from its first position on.
        const int16_t first = v > 0 ? std::max<int16_t>(EdListFirstInView(list_, v), 0) : int16_t(0);
        // The full number of entries is used even when filtering, because inactive ones take up
        // positions in the index too. They are skipped inside the loop.
        const int16_t entries = viewEntries(v, false);
        for (int32_t p = first + 1; p <= first + entries && p <= list_->count; ++p) {
            if (doFiltered && !EdListIsIndexActive(list_, int16_t(p), kEdListMainIndex)) {
                continue;
            }
            const int16_t rec = EdListIndexToItem(list_, int16_t(p), kEdListMainIndex);
            if (rec > 0) {
                rows.push_back(rec);
            }
        }
    }
    return rows;
}

EdListSelType EdListResCritType::bitStringResToEdListSel(const EdListSelType& old,
                                                         const TFBitMap& bits) const {
    if (!list_) {
        return EdListSelType();
    }
    // Works on a copy, so the caller's map keeps its bits for entries outside this menu's views.
    TFBitMap inCrit = bits;
    for (int32_t rec = 1; rec < inCrit.size(); ++rec) {
        if (inCrit.GetBit(rec) && !critResItemInCrit(int16_t(rec), nullptr)) {
            inCrit.ClearBit(rec);
        }
    }
    return BitStringToEdListSel(list_, old, inCrit);
}

EdListSelType EdListResCritType::critResChosen(int16_t kind, TFWindowRef parent,
                                               const EdListSelType& selection, bool* changed,
                                               bool doFiltered) const {
    if (changed) {
        *changed = false;
    }
    // Only the choice of several entries opens the dialog; for any other row the selection goes
    // back as it came.
    if (kind != kEdListCritSeveral || !list_) {
        return selection;
    }
    QString plural;
    list_->proc(views_.empty() ? int16_t(0) : views_.front(), kEdProcGetListName,
                reinterpret_cast<intptr_t>(&plural), 1, 0);
    const auto withName = [&plural](uint16_t index) {
        return GetIndNSString(kEdListSelectTexts, index).replace(QLatin1String("%1"), plural);
    };
    int16_t outcome = kEdListSelectCancelled;
    EdListSelType chosen = EdListSelectMulti(*this, parent, selection, withName(kEdListSelectTitleText),
                                             withName(kEdListSelectPromptText), &outcome, doFiltered);
    if (changed) {
        *changed = outcome == kEdListSelectChanged;
    }
    return chosen;
}

// Finds the record shown in a row, or 0 for a name row and for rows past the end. With 3 names and
// views of 4 and 2 entries, row 8 is entry 6, which is the second entry of the second view.
int16_t EdListResCritType::recNum(int32_t row, int16_t* view, bool doFiltered) const {
    if (view) {
        *view = 0;
    }
    if (!list_ || row < numberOfCrits()) {
        return 0;
    }
    int32_t ordinal = row - numberOfCrits() + 1;
    for (int16_t v : views_) {
        const int16_t entries = viewEntries(v, doFiltered);
        // The row lies beyond this view, so its entries are counted off and the search moves on to
        // the next one.
        if (ordinal > entries) {
            ordinal -= entries;
            continue;
        }
        if (view) {
            *view = v;
        }
        const int16_t first = v > 0 ? std::max<int16_t>(EdListFirstInView(list_, v), 0) : int16_t(0);
        if (!doFiltered) {
            return std::max<int16_t>(EdListIndexToItem(list_, int16_t(first + ordinal), kEdListMainIndex), 0);
        }
        // When filtering, the ordinal counts active entries only and cannot be added to a
        // position, so the index is walked until enough of them were seen.
        int32_t seen = 0;
        for (int16_t p = int16_t(first + 1); p <= list_->count; ++p) {
            if (EdListIsIndexActive(list_, p, kEdListMainIndex) && ++seen == ordinal) {
                return EdListIndexToItem(list_, p, kEdListMainIndex);
            }
        }
        return 0;
    }
    return 0;
}

// With 3 old criteria, record 5 is item 7, and itemToRecNum turns 7 back into 5. Without any, item
// and record number are the same.
int32_t EdListResCritType::recNumToItem(int16_t rec) const {
    return numberOfOldCrits_ > 0 ? rec + numberOfOldCrits_ - 1 : rec;
}

int16_t EdListResCritType::itemToRecNum(int32_t item) const {
    if (item < numberOfOldCrits_) {
        return 0;
    }
    return int16_t(numberOfOldCrits_ > 0 ? item - numberOfOldCrits_ + 1 : item);
}

int32_t EdListResCritType::indexToItem(int32_t row, bool doFiltered) const {
    if (row < 0) {
        return -1;
    }
    // Name rows come first and have equal row and item numbers.
    if (row < numberOfCrits()) {
        return row;
    }
    const int16_t rec = recNum(row, nullptr, doFiltered);
    return rec > 0 ? recNumToItem(rec) : -1;
}

// The reverse of indexToItem. It gives -1 for an entry outside the menu's views and, when
// filtering, for an inactive one.
int32_t EdListResCritType::itemToIndex(int32_t item, bool doFiltered) const {
    if (item < numberOfOldCrits_) {
        return item;
    }
    const int16_t rec = itemToRecNum(item);
    int16_t view = 0;
    if (!list_ || !critResItemInCrit(rec, &view)) {
        return -1;
    }
    // Counts the rows above the entry's view: the names, then the entries of each view listed
    // before it.
    int32_t before = numberOfCrits();
    for (int16_t v : views_) {
        if (v == view || views_.size() == 1) {
            break;
        }
        before += viewEntries(v, doFiltered);
    }
    const int16_t first = view > 0 ? std::max<int16_t>(EdListFirstInView(list_, view), 0) : int16_t(0);
    const int16_t position = EdListItemToIndex(list_, rec, kEdListMainIndex);
    if (position <= first) {
        return -1;
    }
    if (!doFiltered) {
        // With 3 names, 4 entries in the view before, a view starting after position 10 and the
        // entry at 12, this is 7 + 12 - 10 - 1 = 8.
        return before + position - first - 1;
    }
    int32_t ordinal = 0;
    for (int16_t p = int16_t(first + 1); p <= position; ++p) {
        ordinal += EdListIsIndexActive(list_, p, kEdListMainIndex) ? 1 : 0;
    }
    // An inactive entry has no row of its own, although the active ones before it were counted.
    return EdListIsIndexActive(list_, position, kEdListMainIndex) ? before + ordinal - 1 : -1;
}

QString EdListResCritType::indexString(int32_t row, int16_t longName, bool doFiltered) const {
    if (const CritName* name = getCritName(row)) {
        return name->name;
    }
    const int16_t rec = recNum(row, nullptr, doFiltered);
    // A number above 0 also means that there is a list, since recNum gives 0 without one. The
    // calls below depend on it.
    if (rec <= 0) {
        return QString();
    }
    if (longName == 1) {
        return EdListItemToNSString(list_, rec);
    }
    QString text;
    // A longName of 0 asks for the plain name; values other than 0 and 1 ask for the drop-down
    // text.
    list_->proc(0, longName == 0 ? kEdProcGetName : kEdProcGetDropString, rec,
                reinterpret_cast<intptr_t>(&text), 1);
    return text;
}

QString EdListResCritType::indexDropString(int32_t row, bool doFiltered) const {
    if (const CritName* name = getCritName(row)) {
        return name->name;
    }
    const int16_t rec = recNum(row, nullptr, doFiltered);
    // A hidden entry gives no text when filtering, even though it has a record number.
    if (rec <= 0 || (doFiltered && list_->GetElement(rec)->GetIsHidden())) {
        return QString();
    }
    QString text;
    list_->proc(0, kEdProcGetDropString, rec, reinterpret_cast<intptr_t>(&text), 0);
    return text;
}

QString EdListResCritType::getString(int32_t item) const {
    // This takes an item, not a row, so a name counts only below numberOfOldCrits_; from there on
    // the number belongs to an entry.
    if (const CritName* name = getCritName(item); name && item < numberOfOldCrits_) {
        return name->name;
    }
    if (!list_) {
        return QString();
    }
    // A menu whose resource holds no names shows the first entry of its first filled view for item
    // 0.
    if (item == 0 && critNames_.empty() && resType_ != kEdListCritLoadNoNames) {
        for (int16_t v : views_) {
            if (viewEntries(v, false) > 0) {
                const int16_t first = v > 0 ? std::max<int16_t>(EdListFirstInView(list_, v), 0) : int16_t(0);
                return EdListItemToNSString(list_,
                                            EdListIndexToItem(list_, int16_t(first + 1), kEdListMainIndex));
            }
        }
    }
    const int16_t rec = itemToRecNum(item);
    return rec >= 1 && rec <= highestOf(list_) ? EdListItemToNSString(list_, rec) : QString();
}

int16_t EdListResCritType::subLevel(int32_t row, bool doFiltered) const {
    if (row < numberOfCrits()) {
        return 0;
    }
    const int16_t rec = recNum(row, nullptr, doFiltered);
    return rec > 0 ? EdListGetSubLevel(nullptr, list_, rec) : int16_t(0);
}

bool EdListResCritType::critResItemInCrit(int16_t rec, int16_t* view) const {
    if (!list_ || rec < 0 || rec > highestOf(list_)) {
        return false;
    }
    // View 0 alone covers the whole list, so the list need not be asked for the entry's view.
    if (views_.size() == 1 && views_[0] == 0) {
        if (view) {
            *view = 0;
        }
        return true;
    }
    const int16_t v = int16_t(list_->proc(0, kEdProcGetItemView, rec, 1, 0));
    if (view) {
        *view = v;
    }
    return std::find(views_.begin(), views_.end(), v) != views_.end();
}

int32_t EdListResCritType::IdToOffset(int16_t critId) const {
    for (size_t i = 0; i < critNames_.size(); ++i) {
        if (critNames_[i].critId == critId) {
            return int32_t(i);
        }
    }
    // An id without a name is passed through as its own offset, and offsetToId does the same in
    // the other direction.
    return critId;
}

int32_t EdListResCritType::offsetToId(int32_t offset) const {
    const CritName* name = getCritName(offset);
    return name ? name->critId : offset;
}

int32_t EdListResCritType::stringToItem(const QString& text, int16_t matchType) const {
    // Empty text must stop here, because every name starts with it and the prefix search below
    // would find a match.
    if (text.isEmpty()) {
        return -1;
    }
    // Entries take precedence over the menu's names, and the views are tried in their stored
    // order.
    for (int16_t v : views_) {
        const int16_t rec = EdListStringToItem(list_, v, text, matchType);
        if (rec > 0) {
            return recNumToItem(rec);
        }
    }
    return findCritResString(text, 0);
}

// With offset 0, finds the shortest name beginning with the text, and the first of equally short
// ones: "al" finds "All" before "All sales". With another offset, the text must match a whole name
// apart from case, and the result lies that many places away.
int32_t EdListResCritType::findCritResString(const QString& text, int32_t offset) const {
    const int32_t count = numberOfCrits();
    if (offset == 0) {
        int32_t best = -1;
        for (int32_t i = 0; i < count; ++i) {
            const QString& name = critNames_[size_t(i)].name;
            if (name.startsWith(text, Qt::CaseInsensitive) &&
                (best < 0 || name.size() < critNames_[size_t(best)].name.size())) {
                best = i;
            }
        }
        return best;
    }
    int32_t start = -1;
    for (int32_t i = 0; i < count && start < 0; ++i) {
        if (critNames_[size_t(i)].name.compare(text, Qt::CaseInsensitive) == 0) {
            start = i;
        }
    }
    if (start < 0) {
        return -1;
    }
    const int32_t step = offset > 0 ? 1 : -1;
    // Separators are stepped over in the direction of travel: from the first of "A", "-", "B", an
    // offset of 1 lands on "-" and goes on to index 2. Running off the front ends the loop and
    // gives 0.
    for (int32_t i = start + offset; i >= 0; i += step) {
        // One place past the last name is the first entry, or 0 when the menu has no entries.
        if (i == count) {
            const int32_t first = indexToItem(count, false);
            return first >= 0 ? first : 0;
        }
        if (i > count) {
            return 0;
        }
        if (critNames_[size_t(i)].name != QStringLiteral("-")) {
            return i;
        }
    }
    return 0;
}

intptr_t EdListCritResPopup(const EdListResCritType& crit, int32_t) {
    EdListType* list = crit.critList();
    if (!list) {
        return 0;
    }
    // Employees are opened through the names list, in its view 3.
    if (list->listId == kEmployeesListID) {
        return EdListPopup(EdListTypeToList(kNamesListID), 3);
    }
    // A menu over a single view opens that view; with several, no one view fits and view 0 is
    // used.
    return EdListPopup(list, crit.numberOfViews() == 1 ? crit.getView(0) : int16_t(0));
}
