#pragma once

// Applying payments, credits and discounts in bulk: the receive-payments and pay-bills windows apply one
// payment to many invoices or bills at once, use existing credits and take early-payment discounts; the
// import creates the receivable links its data lacks. Discount lines first, then credits, then payments,
// each row in list order.
//
// Every link a row gets is stored in a store transaction of its own that commits whole. A row's amount
// goes down only once its link committed, and the answer tells for each row what was linked and whether
// everything asked for was stored, so that a window shows exactly what the store holds.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "transactions/engine/PaymentLinks.h"
#include "transactions/engine/TransType.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TxList;

namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

// ---- Receive payments
struct AppPayInvoiceRow {
    uint32_t invoiceLine = 0;   // the invoice line the amount is applied to
    uint32_t invoiceMaster = 0; // its transaction
    int16_t name = 0;           // the customer or job the row belongs to
    BalType payment;            // applied to the row (money and credits); goes down as links are stored
    // What the receive-payments grid shows of the invoice.
    bool paid = false; // marked: the row receives a payment
    DateType date;
    DateType dueDate;
    QString transType; // at most 19 characters
    QString doc;
    BalType invoiceTotal;
    BalType amountDue;     // still open before this payment
    BalType creditApplied; // the part of payment that comes from existing credits
    QString discIndicator; // at most 5 characters
    int16_t terms = 0;
    BalType discount;
    DateType discDate;
    int16_t discAccnt = 0;
    int16_t view = 0;

    BalType OutstandingAmount() const { return amountDue - payment; }
    void setPayment(const BalType& amount) { payment = amount; }
};
struct AppPayCreditRow {
    uint32_t creditLine = 0;
    uint32_t creditMaster = 0;
    BalType amount; // still available
};
// The receive-payments window's model.
struct AppPay {
    bool isDirty = false;
    std::vector<AppPayInvoiceRow> invoices; // the open invoices, in list order
    std::vector<AppPayCreditRow> credits;   // the existing credits, in list order
    std::shared_ptr<TEditType> edit;        // the recorded payment
    bool applyCredits = false;
    BalType existingCred; // credits to use
    int16_t name = 0;     // the payment's customer
    // The window's lists, held back from the upkeep while the links are made; may be none.
    TxList* invoiceList = nullptr;
    TxList* creditList = nullptr;

    // The receive-payments form's own fields (src/sales/AppPayModel.h keeps them).
    bool isNew = false;
    int16_t origName = 0;
    int16_t accnt = 0; // the receivables account
    int16_t origAccnt = 0;
    DateType date;
    int16_t payMethod = 0;
    QString payNumber;
    bool depositType = false; // false: undeposited funds; true: depositAccnt
    int16_t depositAccnt = 0;
    QString memo;
    BalType amountRecvd;
    BalType toApply;
    BalType totBalance;
    BalType totPayments;
    BalType unapplied;
    bool addToiCal = false;
    bool processCCOnSave = true;
    bool forceNewList = false;
    bool deaf = false; // list rebuilds refused while the payment is recorded
    bool hasDiscount = false;
    int16_t refreshName = 0;
    QString ccTransInfoID;
    // Per window: no row marked (the auto-apply button applies), and the amount may follow the marks.
    bool applyShowing = true;
    bool autoCalculateAmountEnabled = true;
    // The lists invoiceList and creditList point into while the model owns them.
    std::shared_ptr<TxList> ownedInvoiceList;
    std::shared_ptr<TxList> ownedCreditList;
    // Redraws a form object by number; none without a window.
    std::function<void(int16_t object)> refresh;
};

// Applies the recorded payment and the chosen credits; one result row per invoice row.
BulkResult LinkAppPay(TFConnection& connection, AppPay& appPay);

// ---- Import
// Oldest-first receivable links for every customer; false when the user stopped it (the links made so
// far are kept) or a link could not be stored.
bool CreateAllARLinks(TFConnection& connection);
// The same for payables: bill-payment checks and bill credits applied to every vendor's bills.
bool CreateAllAPLinks(TFConnection& connection);
