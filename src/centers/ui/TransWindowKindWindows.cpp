/*
 * Registers, by transaction kind, the factories that make a new window controller from a kind and
 * a record number. The general journal also gets a form entry, which opens its form in a given
 * edit buffer.
 */
#include "centers/ui/TransWindowKindWindows.h"

#include "centers/TransWindowKinds.h"
#include "centers/ui/TransWindowGenJrl.h"
#include "centers/ui/TransWindowPurchKinds.h"
#include "sales/GenJrnlForm.h"

namespace centers {

void InstallTransWindowKinds() {
    SetTransFormEntry(TransKind::GenJrl, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        // Without a delegate the form is not opened and the entry reports failure; otherwise
        // success means a form came back.
        return delegate && EditGenJrnl(edit, recNum, delegate) != nullptr;
    });
    SetTransWindowFactory(TransKind::GenJrl, [](const TransKindInfo& kind, uint32_t recNum) {
        return new GenJrlWindowController(kind, recNum);
    });
    SetTransWindowFactory(TransKind::Check, [](const TransKindInfo& kind, uint32_t recNum) {
        return new CheckWindowController(kind, recNum);
    });
    SetTransWindowFactory(TransKind::Bill, [](const TransKindInfo& kind, uint32_t recNum) {
        return new BillWindowController(kind, recNum);
    });
    SetTransWindowFactory(TransKind::CreditCard, [](const TransKindInfo& kind, uint32_t recNum) {
        return new CreditCardWindowController(kind, recNum);
    });
}

} // namespace centers
