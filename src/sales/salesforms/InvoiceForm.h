#pragma once

// The sales form window: invoices (form 600), sales receipts (700), credit memos (800) and purchase
// orders (2600) in one form procedure over the transaction edit buffer. The form fills its header from the
// chosen customer, keeps the lines in its grid, validates with the sales-form rules and records through
// the transaction engine in one store transaction. A transaction window hosts it: the window calls the
// view's entry with itself as the forms delegate.

#include "forms/FormTypes.h"

#include <cstdint>

class FormObj;
class FormWinType;
class FormsDelegate;
class TEditType;

// The form's objects that its procedure and its commands address.
namespace InvoiceObj {
inline constexpr int16_t kNext = 54;
inline constexpr int16_t kPrevious = 55;
inline constexpr int16_t kName = 603;
inline constexpr int16_t kAccnt = 605;
inline constexpr int16_t kClassLabel = 606;
inline constexpr int16_t kClass = 607;
inline constexpr int16_t kTitle = 608;
inline constexpr int16_t kDate = 610;
inline constexpr int16_t kNumber = 612;
inline constexpr int16_t kBillTo = 615;
inline constexpr int16_t kShipTo = 622;
inline constexpr int16_t kPONumber = 628;
inline constexpr int16_t kTerms = 630;
inline constexpr int16_t kRep = 632;
inline constexpr int16_t kShipDate = 634;
inline constexpr int16_t kVia = 635;
inline constexpr int16_t kFOB = 637;
inline constexpr int16_t kGrid = 641;
inline constexpr int16_t kBalance = 645;
inline constexpr int16_t kHistory = 647;
inline constexpr int16_t kTimeCosts = 648;
inline constexpr int16_t kPrint = 650;
inline constexpr int16_t kToPrint = 653;
inline constexpr int16_t kCreateRefund = 655;
inline constexpr int16_t kClosePO = 656;
inline constexpr int16_t kTaxable = 659;
inline constexpr int16_t kDepositTo = 660;
inline constexpr int16_t kUndeposited = 661;
inline constexpr int16_t kDepositAccnt = 662;
inline constexpr int16_t kPayMethod = 663;
inline constexpr int16_t kToEmail = 665;
inline constexpr int16_t kChargeOnSave = 666;
inline constexpr int16_t kCardInfo = 667;
inline constexpr int16_t kDueDate = 678;
inline constexpr int16_t kEditTemplate = 698;
} // namespace InvoiceObj

// Builds the buffer's view's sales form inside the delegate's window, showing the transaction recNum (0:
// a new one). The form keeps the buffer as its reference; nullptr when no form was made.
FormWinType* SalesFormShow(TEditType& edit, uint32_t recNum, FormsDelegate* delegate);

// The entries of the four views. Without a delegate, invoices and sales receipts open their transaction
// window, which comes back through the entry; credit memos and purchase orders need one.
FormWinType* EditInvoice(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate);
FormWinType* EditCashSale(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate);
FormWinType* EditCreditMemo(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate);
FormWinType* EditPurchaseOrder(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate);

// The form's procedure.
FormWord InvoiceProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                     FormWord d2, FormWord d3);

// The title font shared by the open forms' titles, taken by this form.
void InvoiceCreateResources(FormWinType* form);
// Chooses the source account as the form shows it (the receivables account's objects).
void InvoiceFormInitAccnt(FormWinType* form);
// The class field and its label show when classes are in use.
void InvoiceSetProjectTrack(FormWinType* form);
// With progress invoicing on, an invoice made from an estimate shows the share of the estimate billed before
// and on this invoice (the prior and current percent columns).
void InvoiceShowProgressColumns(FormWinType* form);
// The time-and-costs button of invoices and sales receipts is enabled with job tracking on.
void InvoiceGrayExpenseBtn(FormWinType* form);

// The sales form ids and their position sets.
inline constexpr int16_t kInvoiceFormID = 600;
inline constexpr int16_t kCashSaleFormID = 700;
inline constexpr int16_t kCreditMemoFormID = 800;
inline constexpr int16_t kPurchaseOrderFormID = 2600;
// The form id of a sales view (4, 5, 6, 17); 0 for another view.
int16_t SalesFormIDForView(int16_t view);
