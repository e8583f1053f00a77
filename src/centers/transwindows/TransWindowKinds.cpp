/*
 * Keeps the fixed table of transaction window kinds and, beside it, an array of form entries, both
 * indexed by the number of the TransKind. Lookups by view or class name scan the table in order
 * and answer a pointer into it, which stays good because the table is built once and never
 * changed. The form entries start out empty and are the only part that changes while the program
 * runs.
 */
#include "centers/transwindows/TransWindowKinds.h"

#include <array>

namespace centers {

const std::vector<TransKindInfo>& TransKinds() {
    // The rows must stand in the order of the TransKind enumerators, because TransKindInfoFor
    // takes the enumerator as the index. A row out of place would give one kind the layout, views
    // and titles of another without any error.
    static const std::vector<TransKindInfo> kinds = {
        {TransKind::Invoice,
         "InvoiceWindowController",
         "FORMS_Invoice",
         {4},
         1,
         0,
         "customerName",
         "Create Invoice...",
         "aging",
         "Create Invoices"},
        {TransKind::Estimate,
         "EstimateWindowController",
         "FORMS_Estimate",
         {24},
         2,
         0,
         "customerName",
         "Create Estimate...",
         nullptr,
         "Create Estimates"},
        {TransKind::SalesReceipt,
         "SalesReceiptWindowController",
         "FORMS_SalesReceipt",
         {5},
         3,
         0,
         "customerName",
         "Create Sales Receipt...",
         nullptr,
         "Enter Sales Receipts"},
        {TransKind::CreditMemo,
         "CreditMemoWindowController",
         "FORMS_CreditMemo",
         {6, 13},
         4,
         0,
         "customerName",
         "Create Credit Memo...",
         nullptr,
         "Create Credit Memos/Refunds"},
        {TransKind::PurchaseOrder,
         "POWindowController",
         "FORMS_PO",
         {17},
         5,
         0,
         "vendorName",
         "Create Purchase Order...",
         "daysLate",
         "Create Purchase Orders"},
        {TransKind::Payment,
         "PaymentWindowController",
         "FORMS_Payment",
         {7},
         0,
         7,
         "customerName",
         "Create Payment...",
         "aging",
         "Receive Payments"},
        {TransKind::Check,
         "CheckWindowController",
         "FORMS_Check",
         {3, 14, 20, 21},
         0,
         0,
         "name",
         "Create Check...",
         nullptr,
         "Write Checks"},
        {TransKind::Bill,
         "BillWindowController",
         "FORMS_Bill",
         {9, 12, 19},
         0,
         9,
         "customerName",
         "New...",
         "aging",
         "Enter Bills"},
        {TransKind::CreditCard,
         "CreditCardWindowController",
         "FORMS_CreditCard",
         {1, 11, 15},
         0,
         0,
         "customerName",
         "New...",
         nullptr,
         "Enter Credit Card Charges"},
        {TransKind::GenJrl,
         "GenJrlWindowController",
         "FORMS_GenJrl",
         {8},
         0,
         0,
         "account",
         "Create Entry...",
         nullptr,
         "Make General Journal Entries"},
    };
    return kinds;
}

const TransKindInfo& TransKindInfoFor(TransKind kind) {
    // The index is not range-checked, so the kind must be a declared enumerator.
    return TransKinds()[size_t(kind)];
}

// No view number stands in two rows, so the first match is the only one: view 14 finds the check
// row, view 2 finds none and gives nullptr. A view added to a second row would still open the
// earlier kind.
const TransKindInfo* TransKindForView(int16_t view) {
    for (const TransKindInfo& k : TransKinds())
        for (int16_t v : k.views)
            if (v == view)
                return &k;
    return nullptr;
}

const TransKindInfo* TransKindForClassName(const QString& className) {
    for (const TransKindInfo& k : TransKinds())
        if (className == QLatin1String(k.className))
            return &k;
    return nullptr;
}

namespace {
std::array<TransFormEntry, kTransKindCount>& entries() {
    // The kinds' forms are called from here as each comes to exist.
    static std::array<TransFormEntry, kTransKindCount> slots;
    return slots;
}
} // namespace

const TransFormEntry& TransFormEntryFor(TransKind kind) {
    return entries()[size_t(kind)];
}

TransFormEntry SetTransFormEntry(TransKind kind, TransFormEntry entry) {
    // The old entry is moved out before the new one is moved in, so a caller can keep it and put
    // it back later. A reference obtained from TransFormEntryFor refers to the slot itself and
    // sees the new entry.
    TransFormEntry previous = std::move(entries()[size_t(kind)]);
    entries()[size_t(kind)] = std::move(entry);
    return previous;
}

} // namespace centers
