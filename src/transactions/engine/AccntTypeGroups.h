#pragma once

// Account-type and item-type groups: whether an account type or an item type belongs to a group that a
// filter or a list criterion names (a single type, all bank types, all expense types ...).

#include "core/base/BitSet.h"
#include "lists/engine/EdListCrit.h"

#include <cstdint>
#include <optional>

class Accnt;
class Item;
class Name;

// Location code of a type outside the types a group can hold.
inline constexpr int16_t kTypeGroupErrBadType = 121;

// True when the account type (0..15) belongs to the account-type group (0..38). An account type above 15
// (damaged data) is a continuable internal error and matches no group.
bool DoAccntTypesMatch(int16_t accountType, int16_t group);
// True when the item type (0..16) belongs to the item-type group. An item type above 16 is a continuable
// internal error and matches no group.
bool DoItemTypesMatch(int16_t itemType, int16_t group);

// ---- Groups as the criteria use them

// Location codes of the criteria's account bit sets and menu choices.
inline constexpr int16_t kTypeGroupErrBadChoice = 153;
inline constexpr int16_t kTypeGroupErrSingleBits = 665;
inline constexpr int16_t kTypeGroupErrCashFlowBits = 675;
inline constexpr int16_t kTypeGroupErrPayrollBits = 691;
inline constexpr int16_t kTypeGroupErrBankUFBits = 683;
inline constexpr int16_t kTypeGroupErrAPTaxBits = 699;

// Account-type groups that stand for bit sets of accounts rather than types.
inline constexpr int16_t kGroupCashFlow = 28;
inline constexpr int16_t kGroupPayroll = 33;
inline constexpr int16_t kGroupBankUF = 34;
inline constexpr int16_t kGroupAPSalesTax = 35;
inline constexpr int16_t kLastAccntGroup = 38;

// The 39-bit set of account types the group covers, for overlap tests; none for a group above 38.
std::optional<TFBitMap> AccntCritToTypesBitMap(int16_t group);
// 0: the groups' type sets are disjoint; 2: they overlap and a's set is the larger; 1 otherwise.
int16_t DoAccntCritTypesMatch(int16_t a, int16_t b);
// The group of the kind choice at `choice` of the account filter menu; any other choice is a continuable
// internal error and gives group 0.
int16_t AccntCritTypeToAccnt(int16_t choice);
// Whether an item of the type matches the item-type choice of the item filter menu.
bool ItemTypeEqualsItemCrit(int16_t itemType, int16_t choice);
// Whether an edit-form account criterion (menu coding) admits accounts of the group.
bool AccntCritInEdListCrit(const EdListCritType& crit, int16_t group);

// New account bit sets have one bit per account record number 0..highest (one bit for an empty list).
TFBitMap NewAccntBitMap();
// Sets the bits of the nonzero payroll accounts of the preferences (wages, withholdings, taxes).
TFBitMap CreatePayrollAccntBits(std::optional<TFBitMap> bits, bool wages, bool withholdings, bool taxes);
TFBitMap CreateBankUFAccntBits();
TFBitMap CreateAPSalesTaxAccntBits(std::optional<TFBitMap> bits);
TFBitMap CreateCashFlowAccntBits(std::optional<TFBitMap> bits);
// The account criterion of working criteria in bit-set form: a non-exclusive single account with
// sub-accounts, and the groups realised as account sets.
void TCritSetupAccntBits(EdListCritType& crit);

// 1-based position in the accounts list's sorted index of the first account of the group (group 16: the
// first at all), inactive accounts skipped unless hidden ones are allowed; 0 when none.
int32_t FindFirstAccnt(int16_t group, bool hiddenAllowed);
// 1-based position in the names / items sorted index of the first name of the kind / item of the type;
// -1 when none.
int32_t FindFirstName(int16_t kind);
int32_t FindFirstItem(int16_t itemType);
// The record number at a 1-based position of the list's sorted index; 0 past its end.
int16_t SortedIndexEntry(int16_t listId, int32_t position);
int32_t SortedIndexSize(int16_t listId);
// Sets the bit of every inventory part whose asset or cost-of-goods account is the account.
void TxlMarkInvItemAccntRefs(TFBitMap& bits, int16_t accnt);

// Facts of lists 1-3 for the criteria; none or 0 when the entry cannot be read.
const Accnt* ListAccnt(int16_t accnt);
const Name* ListName(int16_t name);
const Item* ListItem(int16_t item);
