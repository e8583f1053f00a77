#pragma once

// The ten kinds of transaction window: which views each opens, the window's layout name (which also
// prefixes its user settings), the form entry that builds its form, and what its list rows show. A
// kind's form entry is an empty slot until its form exists; a kind without one opens no window, and the
// menu items of its views stay disabled.

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class FormsDelegate;
class TEditType;

namespace centers {

enum class TransKind : int {
    Invoice,
    Estimate,
    SalesReceipt,
    CreditMemo,
    PurchaseOrder,
    Payment,
    Check,
    Bill,
    CreditCard,
    GenJrl,
};
inline constexpr int kTransKindCount = 10;

// Builds the kind's form inside the window of the delegate on the buffer and the transaction record
// number (0: a new one); false when no form was made.
using TransFormEntry = std::function<bool(TEditType& edit, uint32_t recNum, FormsDelegate* delegate)>;

struct TransKindInfo {
    TransKind kind;
    const char* className; // the controller's class, kept in the saved desktop
    const char* nibName;   // the window's layout; prefixes its user settings
    std::vector<int16_t> views;
    int16_t templateType;    // the designer's form type; 0 for none
    int16_t fixedView;       // the view the window always reports (bills 9, payments 7); 0: the buffer's
    const char* nameKey;     // the row-info key of the name shown top left
    const char* newRowTitle; // the create row's title
    const char* overdueKey;  // the row-info key of the overdue days; nullptr for kinds never marked
    const char* title;       // the window's title
};

const std::vector<TransKindInfo>& TransKinds();
const TransKindInfo& TransKindInfoFor(TransKind kind);
// The kind whose window opens the view; nullptr for a view no transaction window serves.
const TransKindInfo* TransKindForView(int16_t view);
// The kind of a controller class name; nullptr for a name that is none of the ten.
const TransKindInfo* TransKindForClassName(const QString& className);

// The kind's form entry; empty while the kind's form does not exist.
const TransFormEntry& TransFormEntryFor(TransKind kind);
// Fills (or with an empty entry empties) the kind's slot; answers the previous entry.
TransFormEntry SetTransFormEntry(TransKind kind, TransFormEntry entry);

} // namespace centers
