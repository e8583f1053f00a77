#pragma once

// The receive-payment window's logic and the card-charge controls it shares with the sales receipt
// window, without widgets. The payment form itself (its receive-payments object) is reached through
// PaymentFormAccess; until that form exists the window has no form and every value here answers none.

#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TEditType;

namespace store {
class Context;
}

namespace centers {

// ---- Card-charge controls ------------------------------------------------------------------------------

// Whether a stored transaction was charged through the merchant service: a card transaction names it in
// its request data, which the store keeps as text.
bool HasCardCharge(store::Context& context, uint32_t masterRecNum);

// The charge-on-save box and the save button's title. The box shows for a new transaction whose payment
// method the merchant service processes; showing it turns charging on, hiding it off, and a visibility
// that does not change leaves the user's choice alone.
class CardChargeControls {
public:
    // Decides again (after a restart and after the payment-method field is left). Without the merchant
    // service nothing changes.
    void update(bool masActive, bool isNew, bool methodProcessed);
    void show();
    void hide();
    bool shown() const { return shown_; }
    bool processCC() const { return processCC_; }
    void setProcessCC(bool on) { processCC_ = on; }
    QString saveButtonTitle() const;
    // The width the save group takes beside the box; it narrows once however often the box is shown.
    int saveGroupWidth(int superviewWidth, int boxWidth) const;

private:
    bool shown_ = false;
    bool processCC_ = false;
};

// ---- The receive-payment window ---------------------------------------------------------------------------

// What the window needs of the receive-payments form (its receive-payments object).
class PaymentFormAccess {
public:
    virtual ~PaymentFormAccess() = default;
    virtual int16_t name() const = 0;
    virtual void setName(int16_t customer) = 0;
    virtual QString memo() const = 0;
    virtual void setMemo(const QString& memo) = 0;
    virtual void setIsDirty(bool dirty) = 0;
    virtual bool addToICal() const = 0;
    virtual void setAddToICal(bool on) = 0;
    virtual int16_t payMethod() const = 0;
    virtual bool isNew() const = 0;
    virtual uint32_t recNum() const = 0;
    virtual void setProcessCCOnSave(bool on) = 0;
    // The master record numbers of the open invoices listed, in list order.
    virtual std::vector<uint32_t> openInvoices() const = 0;
    // Reloads for the name (a restart with code -5).
    virtual void restartForName() = 0;
    // Makes the row the invoice grid's (5613) text row, lets the form take the selection and opens it.
    virtual void selectInvoiceRow(int row) = 0;
    // Enables or disables the payment-method field (5609).
    virtual void setPayMethodEnabled(bool on) = 0;
};

// The receive-payment window's state over its form: memo, calendar state and card controls.
class PaymentWindowLogic {
public:
    explicit PaymentWindowLogic(PaymentFormAccess* form = nullptr) : form_(form) {}
    void setForm(PaymentFormAccess* form) { form_ = form; }
    PaymentFormAccess* form() const { return form_; }

    std::optional<QString> selectedObjectMemo() const;
    void setSelectedObjectMemo(const QString& memo);
    bool iCalState() const { return iCal_; }
    void setICalState(bool on);
    // After a restart: the calendar's answer, unless the company is shared.
    void initICalState(bool multiUser, bool alreadyInCalendar);
    // After a restart and after the payment-method field: the card controls; a stored payment that was
    // charged keeps its payment method.
    void updateMASControls(bool masActive, bool methodProcessed, bool stored, bool charged);
    CardChargeControls& cardControls() { return card_; }

private:
    PaymentFormAccess* form_ = nullptr;
    bool iCal_ = false;
    CardChargeControls card_;
};

// Receive payments for an invoice: a new payment for the invoice's customer, with the invoice selected
// when it is among the customer's open invoices. Answers the row selected, or none.
std::optional<int> PaymentsForInvoice(PaymentFormAccess& payment, int16_t customer,
                                      uint32_t invoiceMasterRecNum);

// The calendar as the windows ask it; no calendar answers that nothing is in it.
using AlreadyInCalendarHook = std::function<bool(int kind, int32_t transNum)>;
void SetAlreadyInCalendarHook(AlreadyInCalendarHook hook);
bool GetIsAlreadyInCal(int kind, int32_t transNum);

} // namespace centers
