/*
 * Connects the receive-payments form to the transaction windows. InstallPaymentFormEntry registers
 * a function that opens the form, and accessFor, which hands out a PaymentFormAccess for a form
 * window. The accessor keeps only a weak reference to its form, and its reads and writes pass
 * through with(), which supplies a default once the form is gone. accessFor keeps one accessor per
 * form window in a static map and clears out the stale ones on each call.
 */
#include "centers/transwindows/ui/PaymentFormEntry.h"

#include "centers/transwindows/TransWindowKinds.h"
#include "centers/transwindows/ui/TransWindowPayment.h"
#include "sales/payments/AppPayForm.h"

#include <map>
#include <memory>

namespace centers {

namespace {

// The window's view of one payment form; every call does nothing once the form is gone.
class AppPayFormAccess final : public PaymentFormAccess {
public:
    explicit AppPayFormAccess(std::weak_ptr<AppPayForm> form) : form_(std::move(form)) {}
    bool refersTo(const std::shared_ptr<AppPayForm>& form) const { return form_.lock() == form; }
    bool expired() const { return form_.expired(); }

    int16_t name() const override {
        return with<int16_t>([](AppPayForm& f) { return f.pay.name; });
    }
    void setName(int16_t customer) override {
        with<int>([customer](AppPayForm& f) {
            f.pay.name = customer;
            return 0;
        });
    }
    QString memo() const override {
        return with<QString>([](AppPayForm& f) { return f.pay.memo; });
    }
    void setMemo(const QString& memo) override {
        with<int>([&memo](AppPayForm& f) {
            f.pay.memo = memo;
            return 0;
        });
    }
    void setIsDirty(bool dirty) override {
        with<int>([dirty](AppPayForm& f) {
            f.pay.isDirty = dirty;
            return 0;
        });
    }
    bool addToICal() const override {
        return with<bool>([](AppPayForm& f) { return f.pay.addToiCal; });
    }
    void setAddToICal(bool on) override {
        with<int>([on](AppPayForm& f) {
            f.pay.addToiCal = on;
            return 0;
        });
    }
    int16_t payMethod() const override {
        return with<int16_t>([](AppPayForm& f) { return f.pay.payMethod; });
    }
    bool isNew() const override {
        // A form that is gone counts as new; the usual default R() would have said false.
        return with<bool>([](AppPayForm& f) { return f.pay.isNew; }, true);
    }
    uint32_t recNum() const override {
        return with<uint32_t>([](AppPayForm& f) { return f.win ? FormWinGetRecNo(f.win) : 0u; });
    }
    void setProcessCCOnSave(bool on) override {
        with<int>([on](AppPayForm& f) {
            f.pay.processCCOnSave = on;
            return 0;
        });
    }
    std::vector<uint32_t> openInvoices() const override {
        return with<std::vector<uint32_t>>([](AppPayForm& f) { return AppPayOpenInvoices(f); });
    }
    void restartForName() override {
        with<int>([](AppPayForm& f) {
            // The restart takes the name from the form itself, so setName has to come first.
            AppPayRestartForName(f, f.pay.name);
            return 0;
        });
    }
    void selectInvoiceRow(int row) override {
        with<int>([row](AppPayForm& f) {
            AppPaySelectRow(f, row);
            return 0;
        });
    }
    void setPayMethodEnabled(bool on) override {
        with<int>([on](AppPayForm& f) {
            AppPaySetPayMethodEnabled(f, on);
            return 0;
        });
    }

private:
    // Runs fn on the form and gives its result, or none if the form has expired or has no edit.
    // The setters return a dummy 0 because R cannot be void: none has to be a value.
    template <class R, class F>
    R with(F fn, R none = R()) const {
        // The locked pointer keeps the form alive until fn returns, even if fn causes the other
        // references to be dropped.
        const std::shared_ptr<AppPayForm> f = form_.lock();
        return f && f->edit ? fn(*f) : none;
    }

    std::weak_ptr<AppPayForm> form_;
};

PaymentFormAccess* accessFor(FormWinType* form) {
    static std::map<FormWinType*, std::unique_ptr<AppPayFormAccess>> made;
    // The map owns the accessors, so a pointer handed out earlier is valid only until its form has
    // expired and this sweep runs.
    std::erase_if(made, [](const auto& entry) { return entry.second->expired(); });
    const std::shared_ptr<AppPayForm> payment = AppPayFormOf(form).lock();
    if (!payment)
        return nullptr;
    std::unique_ptr<AppPayFormAccess>& access = made[form];
    // A window address can come back with a different payment behind it; the old accessor is then
    // replaced.
    if (!access || !access->refersTo(payment))
        access = std::make_unique<AppPayFormAccess>(payment);
    return access.get();
}

} // namespace

void InstallPaymentFormEntry() {
    SetTransFormEntry(TransKind::Payment, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        return delegate && DoApplyPayments(edit, recNum, delegate) != nullptr;
    });
    SetPaymentFormAccessProvider(accessFor);
}

} // namespace centers
