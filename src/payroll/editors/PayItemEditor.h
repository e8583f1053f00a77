#pragma once

// Editing one payroll item: loading a record (and the other part of a pair) into the edit buffer,
// preparing a new item, laying the buffer out per kind (titles, formats, enabled fields, account
// pre-fill), checking and reacting to field values, validating before a save (with the merge chosen by a
// rename), turning the buffer into the record of one part, saving the other part of a pair and moving
// posted lines when the item's accounts change, and whether the buffer holds changes. A null form is a
// buffer without a window: the same rules run, and warnings go to the key window.

#include "payroll/items/PayItemEdit.h"
#include "records/ListRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

class EdListConnection;
class PayItemsEdList;
class FormWinType;
class FormMgr;
class FormObj;
class SubForm;
class Target;

// The form objects of the payroll item window.
namespace payobj {
inline constexpr int16_t kKind = 29631;
inline constexpr int16_t kState = 29632;
inline constexpr int16_t kLocality = 29633;
inline constexpr int16_t kName = 29635;
inline constexpr int16_t kNameEe = 29639;
inline constexpr int16_t kLiabilityEe = 29641;
inline constexpr int16_t kAmount = 29644;
inline constexpr int16_t kLimit = 29647;
inline constexpr int16_t kAmountEe = 29650;
inline constexpr int16_t kLimitEe = 29652;
inline constexpr int16_t kAdjustGross = 29654;
inline constexpr int16_t kAdjustGross2 = 29655;
inline constexpr int16_t kFirstTaxBox = 29656;
inline constexpr int16_t kLastTaxBox = 29665;
inline constexpr int16_t kExpense = 29666;
inline constexpr int16_t kLiability = 29667;
inline constexpr int16_t kW2Tracking = 29668;
inline constexpr int16_t kEeRateText = 29679;
inline constexpr int16_t kEePartChoice = 29680;
inline constexpr int16_t kPairFirst = 29681;
inline constexpr int16_t kSubForm = 29682;
inline constexpr int16_t kStateLabel = 29683;
inline constexpr int16_t kCoRateText = 29684;
inline constexpr int16_t kCoPartChoice = 29685;
inline constexpr int16_t kInactive = 153;
} // namespace payobj

// Warnings of string list 10200 that the editor gives.
namespace paywarn {
inline constexpr int16_t kNoExpense = 3;
inline constexpr int16_t kNoLiability = 4;
inline constexpr int16_t kNoAccounts = 5;
inline constexpr int16_t kNoCompanyRate = 6;
inline constexpr int16_t kNoEmployeeRate = 7;
inline constexpr int16_t kNameTaken = 9;
inline constexpr int16_t kRateNeeded = 10;
inline constexpr int16_t kStateHasItem = 11;
inline constexpr int16_t kCannotMergeTax = 21;
inline constexpr int16_t kOtherKind = 25;
inline constexpr int16_t kLocalityTaken = 31;
inline constexpr int16_t kStatesFull = 36;
inline constexpr int16_t kKindNeeded = 40;
inline constexpr int16_t kAccountInUse = 43;
inline constexpr int16_t kAccountRefused = 44;
inline constexpr int16_t kStateEntered = 45;
inline constexpr int16_t kNoState = 48;
inline constexpr int16_t kGrossDiffers = 50;
inline constexpr int16_t kTrackingTaken = 142;
inline constexpr int16_t kNoLocality = 221;
inline constexpr int16_t kNobodyPays = 227;
// Of list 2000.
inline constexpr int16_t kNoName = 72;
inline constexpr int16_t kListFull = 84;
} // namespace paywarn

// The W-2 tracking code a new item of the kind starts with (a federal item by its special code).
int16_t PayItemDefaultW2Tracking(int16_t kind, int16_t special);

// ---- Loading ----

// Loads the item into the buffer (item 0: prepares a new item of the buffer's kind, asking the kind
// when the view's kind code does not fix it); false when no kind was chosen.
bool FillPayItem(PayItemsEdList* list, int16_t view, bool hasPreFill, int16_t item, PayItemEdit& edit,
                 EdListConnection* connection);
void FillEmployeeFields(PayItemEdit& edit, const PayItemType& record);
// Completes a pair: loads its other part into the buffer.
void GetSecondPayItem(PayItemEdit& edit, EdListConnection* connection);

// The kind dialog of a new item: answers the kind chosen (1 to 10) or -1. The window code installs it;
// without one no kind can be chosen.
using PayItemKindAsker = std::function<int16_t(int16_t kindCode)>;
void SetPayItemKindAsker(PayItemKindAsker asker);

// ---- The buffer in its window ----

// The window keeps the item's fields in its sub-form (29682); the kind, the state and the inactive box are
// its own. These find an object in either.
SubForm* PayItemSubForm(const FormWinType* form);
FormMgr* PayItemObjMgr(const FormWinType* form, int16_t id);
FormObj* PayItemWindowObj(const FormWinType* form, int16_t id);
void PayItemSelectObj(FormWinType* form, int16_t id);
void PayItemShowObj(FormWinType* form, int16_t id, bool show);
void PayItemEnableObj(FormWinType* form, int16_t id, bool enable);
void PayItemRefreshObj(FormWinType* form, int16_t id);
// A warning at an object of the window (or, without one, on its own).
void PayItemWarnAt(QObject* window, int16_t group, int16_t index, int16_t object);
// For the buffer's kind: the sub-form's field list (29629 both parts, 29630 one part), its position set
// (29603 to 29628) and the window's position set (29600 to 29602).
int16_t PayItemFieldList(const PayItemEdit& edit);
int16_t PayItemSubFormLayout(const PayItemEdit& edit);
int16_t PayItemWindowLayout(const PayItemEdit& edit);
// The sub-form's first field: the company part's choice of a pair, else the name.
int16_t PayItemFirstField(const PayItemEdit& edit);

// Prepares the fields for the buffer's kind: signs of amounts, enabled fields, titles, account pre-fill;
// for a new item the loaded copy takes what this changes, so that it is no edit.
void InitializePayItemSubForm(FormWinType* form, PayItemEdit& edit, PayItemEdit* asRead,
                              EdListConnection* connection);
void PrefillPayItemAccount(EdListConnection* connection, PayItemEdit& edit, PayItemEdit* asRead);
// The window title of the buffer (string lists 10070 and 10090).
QString PayItemWindowTitle(const PayItemEdit& edit);

// A field about to take a value: true refuses it (its warning shown).
bool PayItemFieldRefused(FormWinType* form, PayItemEdit& edit, int16_t object, int32_t number,
                         const QString& text);
// A field of the item changed.
void PayItemFieldChanged(FormWinType* form, PayItemEdit& edit, int16_t object, EdListConnection* connection);
// The kind pop-up of a new item changed.
// `layOut` lays the window out for the new kind before its fields are prepared.
void PayItemKindChanged(FormWinType* form, PayItemEdit& edit, PayItemEdit* asRead,
                        EdListConnection* connection, const std::function<void()>& layOut = {});

// ---- Saving ----

// Whether the buffer may be saved (its warning shown at its object otherwise); a rename onto another
// item merges the two and answers the merge's result.
bool ValidatePayItem(PayItemsEdList* list, PayItemEdit& edit, const PayItemEdit* asRead, int16_t editRecNum,
                     QObject* window, EdListConnection* connection);
// The record of the part the buffer writes next; `recNum` takes that part's record number.
void EditToDiskPayItem(PayItemEdit& edit, PayItemType& record, bool compareOnly, int16_t* recNum = nullptr);
// After a part was written (`saved` its record number): the other part of a pair, then posted lines
// follow changed accounts, and paycheck lines an older build left with no account get the account of
// their role again (said); false when a write failed (the save is then undone).
bool PayItemAfterSave(PayItemsEdList* list, int16_t view, PayItemEdit& edit, const PayItemEdit* asRead,
                      int16_t saved, bool isNew, EdListConnection* connection);
// Whether the current buffer differs from the loaded copy.
bool PayItemIsDirty(const PayItemEdit& current, const PayItemEdit& asRead);

// The number of lines posted to the account.
int64_t CountOfAccounts(EdListConnection* connection, int16_t account);
// Moves the item's posted lines from the old to the new account with their balances (to no account
// nothing moves); false when a line could not be written.
bool ChangeAccountForPayItem(EdListConnection* connection, int16_t oldAccount, int16_t newAccount,
                             int16_t item);
// The account of the part a paycheck line of it belongs on: the expense or the liability side of a
// paycheck's pair of lines, else the one account the part's paychecks post to; 0 when the line's role
// cannot be told.
int16_t PayItemAccountOfRole(const PayItemType& part, const Target& line);
// An account of the item that changed: its posted lines move from `from` to `to`.
struct PayAccountMove {
    int16_t from = 0;
    int16_t to = 0;
    int16_t item = 0;
    bool operator==(const PayAccountMove&) const = default;
};
// The accounts that count for the item's kind and differ from the loaded copy.
std::vector<PayAccountMove> PayItemChangedAccounts(const PayItemEdit& current, const PayItemEdit& asRead);
// Whether the closing date lets the posted lines of the changed accounts move (asked for the earliest).
bool PayItemAccountMovesAllowed(EdListConnection* connection, const std::vector<PayAccountMove>& moves);
