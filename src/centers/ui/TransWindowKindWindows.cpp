#include "centers/ui/TransWindowKindWindows.h"

#include "centers/TransWindowKinds.h"
#include "centers/ui/TransWindowGenJrl.h"
#include "sales/GenJrnlForm.h"

namespace centers {

void InstallTransWindowKinds() {
    SetTransFormEntry(TransKind::GenJrl, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        return delegate && EditGenJrnl(edit, recNum, delegate) != nullptr;
    });
    SetTransWindowFactory(TransKind::GenJrl, [](const TransKindInfo& kind, uint32_t recNum) {
        return new GenJrlWindowController(kind, recNum);
    });
}

} // namespace centers
