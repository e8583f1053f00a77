#pragma once

// The account edit window: its creation from the account form with the position set the account needs,
// the pick lists of its type and tax-line pop-ups, and the rules that show, hide and enable its objects
// as the account's type, sub-account and reimbursement settings change. The accounts list reaches it
// through its service table; AccntFormInstall fills that in (done at start-up).

#include "lists/kinds/EdListAccnt.h"

#include <cstdint>
#include <memory>

class FormWinType;
class PickList;

// The objects of the account form the rules name.
enum : int16_t {
    kAccntFormType = 101,
    kAccntFormNumber = 102,
    kAccntFormName = 103,
    kAccntFormDesc = 104,
    kAccntFormBankNum = 105,
    kAccntFormOpeningBal = 106,
    kAccntFormOpeningDate = 107,
    kAccntFormSubBox = 108,
    kAccntFormParent = 109,
    kAccntFormAsOfLabel = 110,
    kAccntFormOpeningNote = 111,
    kAccntFormOpeningLabel = 112,
    kAccntFormReimbBox = 113,
    kAccntFormReimbAccnt = 114,
    kAccntFormOpeningFrame = 115,
    kAccntFormTaxLine = 119,
    kAccntFormTaxLabel = 121,
    kAccntFormInactive = 153,
    kAccntFormOnline = 154,
    kAccntFormPayroll = 156,
};

// Makes the accounts list open its edit window through this form (and show its warnings on the form's
// objects).
void AccntFormInstall();

// The types the type pop-up offers: 0-14, and Non-Posting only for an account that has that type.
std::unique_ptr<PickList> AccntTypePickList(const AEdit& edit);
// The tax lines the tax-line pop-up offers, keeping `current` choosable when the tax form lacks it.
std::unique_ptr<PickList> AcctBuildTaxLinePickList(int16_t current);

// The rules of the form's objects for the buffer the form edits.
void SetAccnt(AccntsEdList* list, FormWinType* form);
void SetAccntSub(FormWinType* form, const AEdit& edit);
void SetReimb(FormWinType* form, const AEdit& edit);
void SetIncomeTax(FormWinType* form, const AEdit& edit);
