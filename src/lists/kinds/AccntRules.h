#pragma once

// The integrity rules of the chart of accounts: what an account edit may not do before it is saved, where
// an account may be moved in the chart, when an account may not be deleted, merging one account into
// another (or only the reimbursement lines of an expense account), and the purge marking of used accounts.

#include "core/base/AlertService.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListStore.h"

#include <cstdint>
#include <vector>

class AccntsEdList;
struct AEdit;

// Warnings (group 2000) of the rules.
enum : int16_t {
    kAccntWarnEmptyName = 72,
    kAccntWarnSubsType = 73,
    kAccntWarnSpecialType = 75,
    kAccntWarnDuplicateName = 81,
    kAccntWarnListFull = 84,
    kAccntWarnParentIsChild = 88,
    kAccntWarnNoParent = 89,
    kAccntWarnMoveSubType = 90,
    kAccntWarnMoveType = 91,
    kAccntWarnHasLines = 94,
    kAccntWarnARAP = 142,
    kAccntWarnDuplicateNumber = 144,
    kAccntWarnNoReimbAccnt = 148,
    kAccntWarnItemUses = 150,
    kAccntWarnTooDeep = 156,
    kAccntWarnReimbTaken = 159,
    kAccntWarnParentType = 172,
    kAccntWarnMemTransUses = 233,
    kAccntWarnReimbNotIncome = 244,
    kAccntWarnIsReimbAccnt = 245,
    kAccntWarnOtherTypeName = 247,
    kAccntWarnRetainedSub = 269,
    kAccntWarnRetainedParent = 270,
    kAccntWarnNumberRequired = 287,
    kAccntWarnUndepFunds = 288,
    kAccntWarnMergeOrders = 443,
    kAccntWarn1099Uses = 610,
    kAccntWarnGstAccnt = 657,
    kAccntWarn1099Parent = 675,
    kAccntWarn1099Type = 676,
    kAccntWarnOnlineBoth = 708,
    kAccntWarnOnlineSource = 709,
};

// One-time questions; declining refuses.
enum : int16_t {
    kAccntAskToIncomeExpense = 2050,
    kAccntAskDeleteSpecial = 2051,
    kAccntAskTaxLine = 2056,
    kAccntAskRetainedTaxLine = 2057,
    kAccntAskMergeSpecial = 2068,
    kAccntAskToCOGS = 2069,
};

// Objects of the account edit form the warnings name.
enum : int16_t {
    kAccntObjType = 101,
    kAccntObjNumber = 102,
    kAccntObjName = 103,
    kAccntObjSubBox = 108,
    kAccntObjParent = 109,
    kAccntObjReimb = 114,
};

// A new account is refused once the highest record number in use is above this.
inline constexpr int32_t kAccntHighestRecNum = 9999;
// The tax line that stands for "not a tax line" beside 0.
inline constexpr int16_t kAccntNoTaxLine = 9920;
// Confirmation values of the merge the duplicate checks offer (group 4900).
inline constexpr int16_t kAccntMergeNumberQuestion = 30;
inline constexpr int16_t kAccntMergeNameQuestion = 21;

// True when the buffer may be saved. recNum is the account being edited (0 for a new one). Without a
// form refusals are silent, except for one-time questions and the 1099 warnings. May set the buffer's
// type back to its stored type.
bool AccntValidate(EdListConnection* connection, AccntsEdList* list, AEdit& edit, const AEdit* asRead,
                   TFWindowRef form, int16_t parent, int16_t recNum);
// True when the account at position `from` of index 1 may move after position `to` at the sub-level.
bool AccntValidateMove(EdListConnection* connection, AccntsEdList* list, int16_t view, int16_t from,
                       int16_t to, int16_t newSubLevel, TFWindowRef window);
// True when the account may not be deleted.
bool AccntInUse(EdListConnection* connection, AccntsEdList* list, int16_t accnt, bool warn,
                TFWindowRef window);
// Whether a payroll item uses the account as its expense or liability account; *warn set shows the
// payroll warning once and clears it.
bool TFPayAccntInUse(EdListConnection* connection, int16_t accnt, bool* warn);
// The merge pre-check: 0 merge after the usual confirmation, 1 refuse, 2 merge without it.
intptr_t AccntMergeCheck(AccntsEdList* list, int16_t from, int16_t to);
// Moves the uses of `from` to `to` inside one store transaction of the connection; false (and nothing
// kept, the payroll preferences restored) when a step failed.
bool MergeAccnts(EdListConnection* connection, AccntsEdList* list, int16_t from, int16_t to, bool reimbOnly);

// Purge marking; false stops the scan.
bool AccntMarkAccntUsed(AccntsEdList* list, EdListConnection* connection, int16_t accnt,
                        std::vector<EdListPurge>& purges);
bool AccntMarkWhatItemUses(AccntsEdList* list, EdListConnection* connection, int16_t accnt,
                           std::vector<EdListPurge>& purges);
// The scan of message 65: 0 when every account was marked (or the accounts are purged themselves), 1 when
// the scan stopped.
intptr_t AccntMarkUses(AccntsEdList* list, EdListConnection* connection, std::vector<EdListPurge>& purges);
