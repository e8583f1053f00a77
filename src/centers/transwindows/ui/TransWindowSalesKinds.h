#pragma once

// The invoice, sales receipt, credit memo and purchase order windows around their sales form: the flags
// bar (the taxable segment recalculates and sets the tax line's printing, the purchase order's closed
// segment closes the order), the status stamp, and the sales receipt's card-charge box beside Save.

#include "centers/transwindows/TransWindowPayments.h"
#include "centers/transwindows/ui/TransWindowFlags.h"

class QAbstractButton;
class QCheckBox;

namespace centers {

class SalesTransWindow : public FlagsTransWindow {
    Q_OBJECT
public:
    SalesTransWindow(const TransKindInfo& kind, uint32_t recNum);

    // The stamp shown; empty when none.
    QString statusStamp() const override;
    // The conditions of the window's commands.
    bool isPaymentEnabled() const;
    // Receive payments for this invoice (the invoice window only).
    QAbstractButton* paymentsButton() const { return payments_; }
    // Time/Costs (invoices and sales receipts): command 427 on the window, enabled while the customer
    // has billable time or costs.
    QAbstractButton* timeCostsButton() const { return timeCosts_; }
    bool isTimeCostsEnabled() const;
    void showTimeExpense();
    // The invoice was made from an estimate while progress invoicing is on.
    bool isProgressEnabled() const;
    // Progress Invoice (invoices): the estimate's lines of the invoice in the item-selection window; after
    // OK the invoice is recalculated and its grid redrawn.
    QAbstractButton* progressInvoiceButton() const { return progress_; }
    void doProgressInvoice();
    // Create Invoice (estimates): a changed estimate is recorded first, then the invoice is made from the
    // estimate as stored.
    QAbstractButton* createInvoiceButton() const { return createInvoice_; }
    void createInvoice();
    void createInvoiceFromEstimate();

protected:
    void restarted() override;
    void segmentFollowUp(SegmentFollowUp followUp) override;
    // The estimate's form follows the template chosen in the window's menu.
    void updateTemplateLayout() override;
    void updateStamp();
    void updatePaymentsButton();
    void fieldChanged(int16_t id) override;
    // After the customer field: the one-time note that the customer has time or costs to bill.
    void checkUnbilledExpenses();
    // After the customer field of a new, empty invoice: the invoice may be made from one of the
    // customer's estimates (the user chooses on the progress-invoicing sheets).
    void checkAndCreateProgressInvoiceFromEstimate();

private:
    QAbstractButton* payments_ = nullptr;
    QAbstractButton* timeCosts_ = nullptr;
    QAbstractButton* createInvoice_ = nullptr;
    QAbstractButton* progress_ = nullptr;
};

class SalesReceiptWindowController : public SalesTransWindow {
    Q_OBJECT
public:
    SalesReceiptWindowController(const TransKindInfo& kind, uint32_t recNum);
    QCheckBox* chargeOnClose() const { return chargeOnClose_; }
    const CardChargeControls& cardControls() const { return card_; }
    // Decides the card-charge box again: a new receipt whose payment method the merchant service takes.
    void updateMASControls();
    // Whether the customer has billable time or costs (never on a credit memo's form).
    bool hasTimeCost() const { return hasTimeCost_; }
    void updateTimeCost();

protected:
    void restarted() override;
    void fieldChanged(int16_t id) override;

private:
    void showCardControls();
    QCheckBox* chargeOnClose_ = nullptr;
    CardChargeControls card_;
    bool hasTimeCost_ = false;
};

} // namespace centers
