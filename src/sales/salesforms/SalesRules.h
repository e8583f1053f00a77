#pragma once

// The sales form's rules on the header: the fill from the chosen customer, the source account, the due
// date and the title, the sales-form validation rules and the credit-limit check, the dirty test, and the
// class of the lines. The form calls them as fields are left; the engine's validation, the register's
// recording and the memorized transactions call several of them without a window.

#include "core/values/BalType.h"
#include "sales/salesforms/SalesChecks.h"

#include <QString>

#include <cstdint>

class TEditType;
class TransType;
namespace store {
class TFCoreDataAccess;
}

// What the rules ask of the form's window; without a window (nullptr) nothing is shown or redrawn.
class SalesFormView {
public:
    virtual ~SalesFormView() = default;
    virtual void refresh(int16_t object) {}
    virtual void show(int16_t object, bool shown) {}
    virtual void setWindowTitle(const QString& title) {}
    // Whether the grid's class column (8) is visible.
    virtual bool classColumnVisible() const { return false; }
    // Recalculates the transaction over the grid.
    virtual void recalc() {}
};

// Fills the header from the source customer: addresses from the customer itself, terms (invoices and
// purchase orders only), rep, contacts, credit limit and tax from its top-level customer. With userChange
// an invoice over the credit limit warns (2000/114) and a new transaction is auto-filled.
void InvoiceInitName(store::TFCoreDataAccess* connection, TEditType& edit, SalesFormView* view,
                     bool userChange);
// The customer-taxable flag and the tax item from the top-level customer (the default tax item when it
// has none), then the totals: over the view's grid, or over the buffer when asked without a view.
void InvoiceTaxFromCustomer(store::TFCoreDataAccess* connection, TEditType& edit, SalesFormView* view,
                            bool recalcWithoutView);
// Chooses the source account and the window title; answers 1.
int16_t InvoiceInitAccnt(store::TFCoreDataAccess* connection, TEditType& edit, SalesFormView* view);
// The source line's due date from the terms, or the transaction date without terms.
void UpdateDueDate(TransType& trans, SalesFormView* view = nullptr);
// The form title: the transaction's own title, else the view's default (4500/3-6).
QString InvoiceSetTitle(const TEditType& edit);
// The next document number for a new transaction, copied to the payment lines.
void InvoiceSetNextDocNo(store::TFCoreDataAccess& connection, TEditType& edit);
// The sales-form rules (views 4, 5, 6 and 13); true when valid. Warnings show only when interactive.
bool ValidateInvoice(TEditType& edit, bool interactive);
// With ask: the save question 2000/127 whose default button does not save, true to stop the save.
// Without: warning 2000/114, false. Both name the customer, the balance and the limit, in that order.
bool InvoiceWarnCreditLimit(int16_t name, BalType balance, BalType limit, bool ask);
// The dirty test of the form.
bool InvoiceFormIsDirty(TEditType& edit);
// The lines take the header class (unless the class field was left with the grid's class column shown);
// the cached tax lines always do.
void InvoiceExitClassField(TransType& trans, SalesFormView* view, bool fromField);
// The deposit account of a sales receipt: accounts receivable (2000/60) and undeposited funds (2000/166)
// are refused (true), with the warning when the user typed the account.
bool InvoiceRefuseDepositAccnt(int16_t accnt, bool typed);
// The template last shown per view (0 when none since start-up) and its remembering.
int32_t InvoiceMostRecentTemplate(int16_t view);
void InvoiceCacheTemplateRecNum(const TEditType& edit);
// The template form type of the view: 1 invoice, 3 sales receipt, 4 credit memo, 5 purchase order,
// 2 estimate, 1 for any other view.
int16_t InvoiceTemplateFormType(int16_t view);
