#pragma once

// The edit buffer behind a transaction form, and emptying a transaction form before it shows another
// transaction. Most forms keep their buffer as their reference value; a form that keeps it its own way
// (the payment form keeps its applied-payment record there) registers a look-up for its form number.

#include "app/document/WinGlue.h"
#include "forms/FormTypes.h"

#include <cstdint>
#include <functional>

class FormWinType;
class TEditType;
struct FormNotify;

// The buffer a form edits; nullptr for a form without one.
TEditType* TEditFormToTEdit(FormWinType* form);
// A form number whose buffer is not its reference value; an empty look-up removes it.
using TEditFormLookup = std::function<TEditType*(FormWinType* form)>;
void SetTEditFormLookup(int16_t formID, TEditFormLookup lookup);

// Saves or discards the form's pending changes as the user chooses (the save question of group 4900)
// and leaves the form as it is for the caller to load another transaction; false when the user cancelled
// or the save failed (the form then keeps its entries). A window without a form answers true.
bool EmptyTEditWindow(TFWindowRef window);

// A transaction form's answer to the form manager's save question: 1 save, 0 do not save, 2 cancel. A new
// transaction saved in place (the form's Save, a list switch the window does not ask about) goes ahead
// without asking; one the user is leaving (`closing`: the window closes or takes another transaction) and a
// stored one are asked about.
FormWord TEditFormAskSave(TEditType& edit, bool closing);

// Hands a program notice the form does not handle itself to the transaction engine's default handling.
void TEditFormDefNotice(FormWinType* form, TEditType& edit, FormWord number, const FormNotify* notice);

// Fills the engine's hooks that act on a transaction form after a notice (its transaction deleted or changed
// elsewhere): the form closes or reloads once the notice's delivery is over.
void InstallTEditFormHooks();
