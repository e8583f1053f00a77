#pragma once

// The purchase form's rules apart from its window: the checks before a purchase is saved, the credit-limit
// message of a bill, what leaving the payee field fills in, and the save in one store transaction.

#include "core/values/BalType.h"
#include "transactions/engine/TransLists.h"

#include <cstdint>
#include <functional>

class TEditType;

// The payee's credit limit is passed when the amount owed to it (its accounts-payable balance negated)
// is above the limit's magnitude.
bool PurchOverCreditLimit(BalType balance, BalType limit);
// The credit-limit message with the name, the balance and the limit (both as positive figures): asked
// (2000/127, No the default) or only shown (2000/114). True when asked and answered No.
bool PurchaseWarnCreditLimit(int16_t name, BalType balance, BalType limit, bool ask);
// The checks before a purchase is saved: the engine's, the sign of the amount by view, and the credit
// limit of a bill not warned about when its payee was chosen. True when it may be saved; a refusal was
// shown to the user.
bool PurchaseValidate(TFConnection& connection, TEditType& edit);

// What the form does while the payee field is left, for the objects that show the values.
struct PurchExitHooks {
    std::function<void()> addressChanged; // the address lines and the print-as line
    std::function<void()> filled;         // the transaction was filled from the payee's last one
    std::function<void()> datesChanged;   // terms, due and discount dates
    std::function<void()> paidStamp;
    // Fills the lines from the vendor's open purchase orders; false when nothing was filled. Empty while
    // receiving against purchase orders is not available: the question is then not asked.
    std::function<bool()> fillItemOrder;
};
// Leaving the payee field: the vendor's messages and questions for a newly chosen payee, the address, the
// credit-limit warning of a bill, and for a new transaction the payee's last transaction and terms.
void PurchaseExitName(TFConnection& connection, TEditType& edit, const PurchExitHooks& hooks);
// The bill's dates after a change: 0 the due date, 1 the discount date, 2 both.
void PurchBillDates(TEditType& edit, int16_t which);

// Records the purchase inside the caller's store transaction; the master record number, or -1.
int32_t PurchaseSaveTrans(TFConnection& connection, TEditType& edit);
// The form's save: one store transaction around PurchaseSaveTrans. 0 when saved (or nothing to save); 3
// (keep the form open, the reason shown) when the recording or the commit failed, the store then holding
// nothing of it and the buffer as it was. recorded takes the master record number when saved.
int16_t PurchaseSaveAnswer(TFConnection& connection, TEditType& edit, int32_t* recorded = nullptr);

// Installs the purchase forms' hooks of the transaction engine (a memorized bill's dates on entry).
void InstallPurchaseHooks();
