/*
 * Decides what a receive-payment window shows and hands to its form, without touching widgets: the
 * memo, the calendar flag, and the box that turns saving into charging. PaymentWindowLogic works
 * on a borrowed form pointer that may be null, and then leaves the form side alone. Its card
 * controls hold the charge choice, which updateMASControls copies to the form after each decision.
 * Calendar lookups go through one replaceable hook shared by the whole process.
 */
#include "centers/transwindows/TransWindowPayments.h"

#include "store/Context.h"

namespace centers {

namespace {
constexpr int kBoxGap = 12;

AlreadyInCalendarHook& calendarHook() {
    static AlreadyInCalendarHook hook;
    return hook;
}
} // namespace

bool HasCardCharge(store::Context& context, uint32_t masterRecNum) {
    if (masterRecNum == 0)
        return false;
    // The request data is text: the record number is compared as its text.
    store::FetchRequest r(
        QStringLiteral("TFCCTransInfo"),
        store::Predicate::format(QStringLiteral("requestData == %@"), {QString::number(masterRecNum)}));
    // One match is enough to answer the question.
    r.limit = 1;
    return context.count(r) > 0;
}

void CardChargeControls::update(bool masActive, bool isNew, bool methodProcessed) {
    if (!masActive)
        return;
    if (isNew && methodProcessed)
        show();
    else
        hide();
}

void CardChargeControls::show() {
    // An unchanged visibility returns early; otherwise a repeated update would switch charging
    // back on after the user had cleared it.
    if (shown_)
        return;
    shown_ = true;
    processCC_ = true;
}

void CardChargeControls::hide() {
    if (!shown_)
        return;
    shown_ = false;
    processCC_ = false;
}

QString CardChargeControls::saveButtonTitle() const {
    return processCC_ ? QStringLiteral("Charge") : QStringLiteral("Save");
}

int CardChargeControls::saveGroupWidth(int superviewWidth, int boxWidth) const {
    // With a superview of 400 and a box of 120 the group gets 400 - (120 + 12) = 268, and the full
    // 400 while the box is hidden.
    return shown_ ? superviewWidth - (boxWidth + kBoxGap) : superviewWidth;
}

std::optional<QString> PaymentWindowLogic::selectedObjectMemo() const {
    return form_ ? std::optional<QString>(form_->memo()) : std::nullopt;
}

void PaymentWindowLogic::setSelectedObjectMemo(const QString& memo) {
    if (!form_)
        return;
    form_->setMemo(memo);
    form_->setIsDirty(true);
}

void PaymentWindowLogic::setICalState(bool on) {
    iCal_ = on;
    if (!form_)
        return;
    const bool was = form_->addToICal();
    form_->setAddToICal(on);
    if (was != on)
        form_->setIsDirty(true);
}

void PaymentWindowLogic::initICalState(bool multiUser, bool alreadyInCalendar) {
    if (!form_ || multiUser)
        return;
    // Setting the flag first lets setICalState find no change, so opening a payment does not mark
    // it dirty.
    form_->setAddToICal(alreadyInCalendar);
    setICalState(form_->addToICal());
}

void PaymentWindowLogic::updateMASControls(bool masActive, bool methodProcessed, bool stored, bool charged) {
    if (!masActive || !form_)
        return;
    form_->setPayMethodEnabled(true);
    if (!stored) {
        card_.update(true, true, methodProcessed);
    } else {
        card_.hide();
        if (charged)
            form_->setPayMethodEnabled(false);
    }
    form_->setProcessCCOnSave(card_.processCC());
}

std::optional<int> PaymentsForInvoice(PaymentFormAccess& payment, int16_t customer,
                                      uint32_t invoiceMasterRecNum) {
    // The order matters: the restart loads for the name just set, and the open invoices are read
    // from what it loaded.
    payment.setName(customer);
    payment.restartForName();
    const std::vector<uint32_t> open = payment.openInvoices();
    for (size_t i = 0; i < open.size(); ++i) {
        if (open[i] == invoiceMasterRecNum) {
            payment.selectInvoiceRow(int(i));
            return int(i);
        }
    }
    return std::nullopt;
}

void SetAlreadyInCalendarHook(AlreadyInCalendarHook hook) {
    calendarHook() = std::move(hook);
}

bool GetIsAlreadyInCal(int kind, int32_t transNum) {
    // Calling an empty std::function would throw, so it is tested first.
    return calendarHook() ? calendarHook()(kind, transNum) : false;
}

} // namespace centers
