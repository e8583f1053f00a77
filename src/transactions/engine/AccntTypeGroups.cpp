/*
 * Decides whether account and item types belong to type groups, and turns account criteria into
 * sets of types or sets of record numbers. Plain membership is read from a table of type bits;
 * criteria compare two such sets for overlap, and groups defined by particular accounts are
 * resolved by walking the account list. At start-up the file hooks its matchers into the list
 * engine. The account, name and item lookups at the end give the other functions live list entries
 * by record number.
 */
#include "transactions/engine/AccntTypeGroups.h"

#include "core/base/ErrorHandler.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "transactions/engine/TransServices.h"

#include <algorithm>
#include <array>

namespace {

inline constexpr int16_t kLastAccountType = 15;
inline constexpr int16_t kLastItemType = 16;
inline constexpr int16_t kEveryTypeGroup = 16;

// Bit t set: account type t belongs to the group. Groups 33 to 35 are bit sets of accounts, not types.
constexpr uint16_t types(std::initializer_list<int> list) {
    uint16_t bits = 0;
    for (int t : list)
        bits = uint16_t(bits | (1u << t));
    return bits;
}
// Both ends belong to the range: range(10, 12) sets bits 10, 11 and 12, which is 7168.
constexpr uint16_t range(int from, int to) {
    uint16_t bits = 0;
    for (int t = from; t <= to; ++t)
        bits = uint16_t(bits | (1u << t));
    return bits;
}

// Indexed by group minus 16, so the order of the rows is fixed and a new group can only go at the
// end. The zero rows keep the later groups in place and match no type.
constexpr std::array<uint16_t, 23> kAccountGroups = {
    range(0, 15),                       // 16
    range(0, 9),                        // 17: the reconcilable types
    range(0, 4),                        // 18
    range(0, 2),                        // 19
    range(5, 14),                       // 20
    range(5, 8),                        // 21
    range(5, 7),                        // 22
    range(9, 14),                       // 23
    range(10, 14),                      // 24
    range(10, 12),                      // 25
    types({10, 11}),                    // 26
    types({13, 14}),                    // 27
    types({0, 1, 5}),                   // 28
    types({10, 11, 13}),                // 29
    types({12, 14}),                    // 30
    types({2, 12, 14}),                 // 31
    types({5, 6}),                      // 32
    0,                                  // 33
    0,                                  // 34
    0,                                  // 35
    types({1, 5}),                      // 36
    types({2, 3, 4, 7, 8, 11, 12, 14}), // 37
    range(1, 14),                       // 38
};

// The list engine's sorts and searches compare a type with a group; a value that is no type at all (two
// groups compared) simply does not match there.
bool accountTypeMatcher(int16_t type, int16_t group) {
    return type >= 0 && type <= kLastAccountType && DoAccntTypesMatch(type, group);
}
bool itemTypeMatcher(int16_t type, int16_t group) {
    return type >= 0 && type <= kLastItemType && DoItemTypesMatch(type, group);
}

// The variable exists only so that its initializer runs during static initialization and installs
// both matchers.
const bool registered = [] {
    EdListTypeMatch().accounts = accountTypeMatcher;
    EdListTypeMatch().items = itemTypeMatcher;
    return true;
}();

} // namespace

// A group up to 15 is a single type and must be equal; from 16 on the table decides. Type 12 in
// group 25 reads row 9, range(10, 12), and matches. A group past the table matches nothing, and
// negative values fail without an error.
bool DoAccntTypesMatch(int16_t accountType, int16_t group) {
    if (accountType > kLastAccountType) {
        TF_ERROR(kTypeGroupErrBadType, accountType, 1);
        return false;
    }
    if (accountType < 0 || group < 0)
        return false;
    if (group <= kLastAccountType)
        return accountType == group;
    const size_t g = size_t(group - kEveryTypeGroup);
    return g < kAccountGroups.size() && (kAccountGroups[g] & (1u << accountType)) != 0;
}

bool DoItemTypesMatch(int16_t itemType, int16_t group) {
    if (itemType > kLastItemType) {
        TF_ERROR(kTypeGroupErrBadType, itemType, 1);
        return false;
    }
    if (itemType < 0)
        return false;
    // Equality comes first because the numbers 13 to 16 are both types and groups: type 14 matches
    // group 14 here, although the case below accepts only types up to 7.
    if (itemType == group)
        return true;
    switch (group) {
    // The groups 13, 14, 15 and 16 widen step by step: type 7 is outside 13 but inside 14, 15 and
    // 16.
    case 13:
        return itemType <= 5;
    case 14:
        return itemType <= 7;
    case 15:
        return itemType <= 10;
    case kEveryTypeGroup:
        return true;
    case 17:
        return itemType == 10 || itemType == 11;
    case 18:
        return itemType <= 9;
    default:
        return false;
    }
}

// ---- Groups as the criteria use them

namespace {

// The type set of a group for overlap tests: the membership table, but group 16 without type 15 and the
// account-set groups by the types their accounts usually have.
uint16_t overlapTypes(int16_t group) {
    if (group < 0 || group > kLastAccntGroup) {
        return 0;
    }
    // These cases come before the table lookup, because the account-set groups have no type bits
    // there and would overlap with nothing.
    switch (group) {
    case kEveryTypeGroup:
        return range(0, 14);
    case kGroupPayroll:
        return types({7, 12, 14});
    case kGroupBankUF:
        return types({0, 2});
    case kGroupAPSalesTax:
        return types({5, 7});
    default:
        break;
    }
    // A single type is a set of one bit; the table starts only at group 16, and a smaller group
    // would give a negative index.
    if (group <= kLastAccountType) {
        return uint16_t(1u << group);
    }
    return kAccountGroups[size_t(group - kEveryTypeGroup)];
}

EdListType* list(int16_t listId) {
    return EdListTypeToList(listId);
}

template <class Rec>
const Rec* entry(int16_t listId, int16_t recNum) {
    EdListType* l = list(listId);
    if (!l || recNum <= 0 || recNum > l->HighestUsedRecNum()) {
        return nullptr;
    }
    const auto* e = dynamic_cast<const Rec*>(l->GetElement(recNum));
    return e && !e->GetDeleted() ? e : nullptr;
}

// Ignores 0 and negative numbers, so unset account fields can be passed in directly. The map grows
// when needed: bit 40 in a map of 30 resizes it to 41.
void setBit(TFBitMap& bits, int32_t recNum) {
    if (recNum > 0) {
        if (recNum >= bits.size()) {
            bits.Resize(recNum + 1);
        }
        bits.SetBit(recNum);
    }
}

// Every account of the list, by record number.
template <class Fn>
void forEachAccount(Fn&& fn) {
    EdListType* l = list(kAccntsListID);
    if (!l) {
        return;
    }
    // The counter is wider than a record number, so the loop also ends when the highest number is
    // the largest int16_t, where a 16-bit counter could not pass it.
    const int32_t highest = l->HighestUsedRecNum();
    for (int32_t r = 1; r <= highest; ++r) {
        if (const Accnt* a = entry<Accnt>(kAccntsListID, int16_t(r))) {
            fn(int16_t(r), *a);
        }
    }
}

// Lets the builders below add to a map the caller already has, or start an empty one.
TFBitMap orNew(std::optional<TFBitMap> bits) {
    return bits ? std::move(*bits) : NewAccntBitMap();
}

} // namespace

// Bits stand for types here, not for account record numbers. Each map has the same size whatever
// the group, which lets two of them be combined; an unknown group gives a map without bits.
std::optional<TFBitMap> AccntCritToTypesBitMap(int16_t group) {
    TFBitMap bits(kLastAccntGroup + 1);
    const uint16_t set = overlapTypes(group);
    for (int t = 0; t <= kLastAccountType; ++t) {
        if (set & (1u << t)) {
            bits.SetBit(t);
        }
    }
    return bits;
}

// Returns 0 without a common type, 2 when a has more types than b, and 1 otherwise. Group 19
// (types 0 to 2) against type 0 gives 2, the reverse gives 1. Only the counts are compared, not
// containment: group 28 (0, 1, 5) against group 32 (5, 6) shares type 5 and gives 2.
int16_t DoAccntCritTypesMatch(int16_t a, int16_t b) {
    const std::optional<TFBitMap> sa = AccntCritToTypesBitMap(a);
    const std::optional<TFBitMap> sb = AccntCritToTypesBitMap(b);
    if (!sa || !sb) {
        return 0;
    }
    TFBitMap both = *sa;
    if (!both.And(*sb)) {
        return 0;
    }
    return sa->CountBits() > sb->CountBits() ? 2 : 1;
}

// Translates a position in the criterion's choices to a type or group: choice 0 is group 17,
// choice 3 is type 0, choice 36 is group 37. The order must match the choices as offered. An
// invalid choice also returns 0, so only the reported error distinguishes it from choice 3.
int16_t AccntCritTypeToAccnt(int16_t choice) {
    static constexpr std::array<int16_t, 37> kGroups = {17, 18, 19, 0,  1,  2,  3,  4,  20, 21, 22, 5,  6,
                                                        7,  8,  23, 9,  24, 25, 26, 10, 11, 12, 27, 13, 14,
                                                        28, 29, 30, 32, 33, 34, 35, 31, 36, 15, 37};
    if (choice < 0 || size_t(choice) >= kGroups.size()) {
        TF_ERROR(kTypeGroupErrBadChoice, choice, 1);
        return 0;
    }
    return kGroups[size_t(choice)];
}

bool ItemTypeEqualsItemCrit(int16_t itemType, int16_t choice) {
    switch (choice) {
    case 0:
        return itemType == 0;
    case 1:
        return itemType == 1;
    case 2:
        return itemType == 3;
    case 3:
        return itemType == 5;
    case 4:
        return itemType == 8;
    // The union of choices 0 to 4; a type added to one of those has to be added here too.
    case 5:
        return itemType == 0 || itemType == 1 || itemType == 3 || itemType == 5 || itemType == 8;
    case 6:
        return itemType == 10;
    case 7:
        return itemType == 9;
    default:
        return false;
    }
}

// Tells whether the criterion can admit an account of the group. Its value is read in turn as
// everything, a selection of accounts, one of the fixed type choices, or a single account.
bool AccntCritInEdListCrit(const EdListCritType& crit, int16_t group) {
    if (crit.crit == kEdListCritAll) {
        // Type 15 is left out of everything, just as overlapTypes leaves it out of group 16.
        return group != kLastAccountType;
    }
    EdListType* accounts = list(kAccntsListID);
    if (crit.crit == kEdListCritSeveral) {
        if (!accounts || !crit.selection) {
            return false;
        }
        TFBitMap bits = EdListNewBitMap(accounts);
        EdListSelHandleToBitString(accounts, 0, *crit.selection, bits);
        // One selected account of the group is enough. Deleted accounts come back as nullptr and
        // are passed over.
        for (int32_t r = 1; r < bits.size(); ++r) {
            const Accnt* a = bits.GetBit(r) ? ListAccnt(int16_t(r)) : nullptr;
            if (a && DoAccntTypesMatch(a->type, group)) {
                return true;
            }
        }
        return false;
    }
    const int16_t fixed = accounts ? EdListCritFixedCount(accounts, 0) : 0;
    if (crit.crit < fixed) {
        // The type choices start at criterion value 3, so value 3 is choice 0 and therefore group
        // 17.
        return DoAccntCritTypesMatch(AccntCritTypeToAccnt(int16_t(crit.crit - 3)), group) != 0;
    }
    // Values from the fixed count on name accounts: with 40 fixed choices, value 40 is record 1
    // and value 42 is record 3.
    const Accnt* a = ListAccnt(int16_t(crit.crit - fixed + 1));
    return a && DoAccntTypesMatch(a->type, group);
}

// One more than the highest record number, because bits are addressed by record number and bit 0
// stays unused. Without an account list the map has a single bit.
TFBitMap NewAccntBitMap() {
    EdListType* l = list(kAccntsListID);
    return TFBitMap(l ? l->HighestUsedRecNum() + 1 : 1);
}

// Adds the accounts that the preferences name for the chosen kinds to the given map. Empty slots
// fall away in setBit, and an account named twice just sets the same bit again. Without
// preferences the map is returned as it came.
TFBitMap CreatePayrollAccntBits(std::optional<TFBitMap> given, bool wages, bool withholdings, bool taxes) {
    TFBitMap bits = orNew(std::move(given));
    if (const Prefs* p = PrefGetPref()) {
        for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i) {
            if (wages) {
                setBit(bits, p->prWage()[size_t(i)]);
            }
            if (withholdings) {
                setBit(bits, p->prWH(i));
            }
            if (taxes) {
                setBit(bits, p->prTax(i));
            }
        }
    }
    return bits;
}

TFBitMap CreateBankUFAccntBits() {
    TFBitMap bits = NewAccntBitMap();
    forEachAccount([&](int16_t r, const Accnt& a) {
        // The undeposited funds account is recognized by its special mark, since its type alone
        // does not separate it from other accounts.
        if (a.type == kAccntTypeBank || a.special == kSpecialUndepositedFunds) {
            setBit(bits, r);
        }
    });
    return bits;
}

TFBitMap CreateAPSalesTaxAccntBits(std::optional<TFBitMap> given) {
    TFBitMap bits = orNew(std::move(given));
    forEachAccount([&](int16_t r, const Accnt& a) {
        // Accounts with this special mark are included whatever their type, which a type group
        // could not express.
        if (a.type == kAccntTypeAP || a.special == kSpecialNeedsVendor) {
            setBit(bits, r);
        }
    });
    return bits;
}

TFBitMap CreateCashFlowAccntBits(std::optional<TFBitMap> given) {
    TFBitMap bits = orNew(std::move(given));
    forEachAccount([&](int16_t r, const Accnt& a) {
        // The type group alone would not guarantee the undeposited funds account, so its mark is
        // tested as well.
        if (DoAccntTypesMatch(a.type, kGroupCashFlow) || a.special == kSpecialUndepositedFunds) {
            setBit(bits, r);
        }
    });
    return bits;
}

// Rewrites a single-account choice or an account-set group as a bit map of record numbers, then
// clears the converted field so that a second call does not convert it again. The types field
// holds the group plus 1, which leaves 0 for no group.
void TCritSetupAccntBits(EdListCritType& crit) {
    // An exclusive choice stays as it is, since a map of just that account would say the opposite.
    if (crit.crit != 0 && !crit.exclusive) {
        if (std::optional<TFBitMap> bits = EdListSingleToBitString(list(kAccntsListID), crit.crit)) {
            if (crit.bitMap) {
                TF_ERROR(kTypeGroupErrSingleBits, crit.crit, 1);
            }
            crit.bitMap = std::make_shared<TFBitMap>(std::move(*bits));
            crit.crit = 0;
        }
    }
    std::optional<TFBitMap> made;
    int16_t error = 0;
    switch (crit.types) {
    case kGroupCashFlow + 1:
        error = kTypeGroupErrCashFlowBits;
        made = CreateCashFlowAccntBits(std::nullopt);
        break;
    case kGroupPayroll + 1:
        error = kTypeGroupErrPayrollBits;
        made = CreatePayrollAccntBits(std::nullopt, true, true, true);
        break;
    case kGroupBankUF + 1:
        error = kTypeGroupErrBankUFBits;
        made = CreateBankUFAccntBits();
        break;
    case kGroupAPSalesTax + 1:
        error = kTypeGroupErrAPTaxBits;
        made = CreateAPSalesTaxAccntBits(std::nullopt);
        break;
    default:
        // Other groups can be tested by type and need no map, so types is kept for them.
        return;
    }
    // An existing map, including one made just above from a single choice, is reported and then
    // replaced, not combined with the new one.
    if (crit.bitMap) {
        TF_ERROR(error, crit.types, 1);
    }
    crit.bitMap = std::make_shared<TFBitMap>(std::move(*made));
    crit.types = 0;
}

// A missing list or a negative count gives 0, so loops over the positions do not run.
int32_t SortedIndexSize(int16_t listId) {
    EdListType* l = list(listId);
    return l ? int32_t(std::max<int16_t>(l->count, 0)) : 0;
}

// Positions count from 1 in the list's main order. A position without an entry gives 0, which the
// List lookups answer with nullptr.
int16_t SortedIndexEntry(int16_t listId, int32_t position) {
    const int16_t recNum = EdListIndexToItem(list(listId), int16_t(position), kEdListMainIndex);
    return recNum > 0 ? recNum : int16_t(0);
}

// Returns the position in the sorted list, not the record number, and 0 when nothing fits;
// FindFirstName and FindFirstItem return -1 instead. Groups above kGroupCashFlow are not searched.
int32_t FindFirstAccnt(int16_t group, bool hiddenAllowed) {
    if (group > kGroupCashFlow) {
        return 0;
    }
    const int32_t n = SortedIndexSize(kAccntsListID);
    for (int32_t p = 1; p <= n; ++p) {
        const Accnt* a = ListAccnt(SortedIndexEntry(kAccntsListID, p));
        if (!a || (!hiddenAllowed && a->GetIsHidden())) {
            continue;
        }
        if (group == kEveryTypeGroup || DoAccntTypesMatch(a->type, group)) {
            return p;
        }
    }
    return 0;
}

// Hidden names count as well, as no test leaves them out.
int32_t FindFirstName(int16_t kind) {
    const int32_t n = SortedIndexSize(kNamesListID);
    for (int32_t p = 1; p <= n; ++p) {
        const Name* a = ListName(SortedIndexEntry(kNamesListID, p));
        if (a && a->type == kind) {
            return p;
        }
    }
    return -1;
}

int32_t FindFirstItem(int16_t itemType) {
    const int32_t n = SortedIndexSize(kItemsListID);
    for (int32_t p = 1; p <= n; ++p) {
        const Item* a = ListItem(SortedIndexEntry(kItemsListID, p));
        if (a && a->type == itemType) {
            return p;
        }
    }
    return -1;
}

// The bits are item record numbers, while accnt is an account. Marks are added to those already in
// the map, and only inventory items are considered, through either their inventory or their cost
// account.
void TxlMarkInvItemAccntRefs(TFBitMap& bits, int16_t accnt) {
    EdListType* l = list(kItemsListID);
    if (!l || accnt <= 0) {
        return;
    }
    const int32_t highest = l->HighestUsedRecNum();
    for (int32_t r = 1; r <= highest; ++r) {
        const Item* i = ListItem(int16_t(r));
        if (i && i->type == kItemTypeInventory && (i->invAccnt == accnt || i->cogsAccnt == accnt)) {
            setBit(bits, r);
        }
    }
}

const Accnt* ListAccnt(int16_t accnt) {
    return entry<Accnt>(kAccntsListID, accnt);
}

const Name* ListName(int16_t name) {
    return entry<Name>(kNamesListID, name);
}

const Item* ListItem(int16_t item) {
    return entry<Item>(kItemsListID, item);
}
