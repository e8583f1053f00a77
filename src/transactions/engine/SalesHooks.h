#pragma once

// What the sales forms lend the engine: their rules for a sales transaction, where its trailing tax lines
// begin, and the set-up of a memorized sales transaction being entered. The sales area fills the table at
// start-up; while a hook is empty the engine's own answer stands.

#include "core/base/AlertService.h"
#include "transactions/engine/TransIO.h"

#include <functional>
#include <memory>
#include <vector>

struct PayBillRow;

struct SalesHookTable {
    // The sales-form rules of an invoice, sales receipt, credit memo or cash refund; true when valid.
    std::function<bool(TEditType& edit, bool interactive)> validateInvoice;
    // The first line of the trailing block of tax lines, or -1.
    std::function<int16_t(const TransType& trans)> findFirstTaxTarg;
    // A memorized invoice, sales receipt, credit memo or purchase order being entered: its due date, its
    // next number and its stock checks.
    std::function<void(TFConnection& connection, TEditType& edit)> enterMemorized;
    // The number of a new journal entry.
    std::function<QString()> genJrlGetNextDoc;
    // The number of a new finance-charge invoice, and the step to the next one once it is recorded.
    std::function<QString()> finChrgGetNextDoc;
    std::function<void()> finChrgIncDoc;
    // The transfer window, shown with the buffer (record number 0: a new transfer).
    std::function<TFWindowRef(TEditType& edit, uint32_t masterRecNum)> editTransfer;
    // The estimate window, shown with the buffer (record number 0: a new estimate), and the estimate's own
    // check before it is recorded; true when valid.
    std::function<TFWindowRef(TEditType& edit, uint32_t masterRecNum)> editEstimate;
    std::function<bool(TEditType& edit, bool warn)> validateEstimate;
    // A memorized bill being entered: its due and discount dates from its terms and new date.
    std::function<void(TFConnection& connection, TEditType& edit)> enterMemorizedBill;
    // Whether a purchase transaction received purchase-order lines.
    std::function<bool(const TransType& trans)> enteredAgainstOrder;
    // A received line of a voided purchase: its tie to the order line is cut.
    std::function<void(Target& line)> resetReceiptLine;
    // The bills a bill-payment check or card charge edited on its form pays, as its table lists them;
    // none when the buffer has no such table.
    std::function<std::vector<PayBillRow>*(TEditType& edit)> billPaymentRows;
    // The receive-payments window while no transaction window serves payments, and the make-deposits
    // window, each shown with the buffer (record number 0: a new one).
    std::function<TFWindowRef(std::shared_ptr<TEditType> edit, uint32_t masterRecNum)> editPayment;
    std::function<TFWindowRef(std::shared_ptr<TEditType> edit, uint32_t masterRecNum)> editDeposit;
    // Whether a deposit holds received payments.
    std::function<bool(const TransType& trans)> depositHasPayments;
    // Whether the buffer's form style shows the name custom field (entry 0..14) of the name kind.
    std::function<bool(const TEditType& edit, int16_t entry, int16_t nameKind)> formShowsNameCustomField;
};
SalesHookTable& SalesHooks();
