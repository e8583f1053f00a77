#pragma once

// The check, bill and credit-card windows: what each does around its purchase form. All three paint the
// form's panel in the colour of the form's account and repaint when that account's colour changes; the
// check and bill windows have a flags bar, the bill and card windows a switch between their two views.
// The check window lists only the checks of its bank account and shows a negative balance in red.

#include "centers/transwindows/ui/TransWindowFlags.h"

#include <QColor>

namespace centers {

class PanelBackgroundView;

class PurchTransWindow : public FlagsTransWindow {
    Q_OBJECT
public:
    PurchTransWindow(const TransKindInfo& kind, uint32_t recNum);
    ~PurchTransWindow() override;

    // The colour the panel shows, and the panel.
    QColor panelColor() const { return panelColor_; }
    PanelBackgroundView* panelView() const { return panel_; }
    // The source line's account; 0 without a form or transaction.
    int16_t sourceAccount() const;
    // The given colour, or the account's own (light grey without an account or a chosen colour).
    void updateAccountColor(std::optional<QColor> colour = std::nullopt);

    void formsDidProcessCommand(FormWinType* form, int16_t cmd, FormObj* object, int16_t id, FormWord d1,
                                FormWord d2, FormWord d3) override;

protected:
    // After a restart or a change of the account field.
    virtual void accountChanged();
    void fieldChanged(int16_t id) override;
    bool initFormsSystem(TEditType& edit, uint32_t recNum) override;
    // The balance the form shows, red while negative.
    void showBalanceColour();

private:
    QColor panelColor_;
    PanelBackgroundView* panel_ = nullptr;
    NotificationCenter::Token colourObserver_ = 0;
};

class CheckWindowController : public PurchTransWindow {
    Q_OBJECT
public:
    CheckWindowController(const TransKindInfo& kind, uint32_t recNum);
    CheckCommands commands() const;

protected:
    void accountChanged() override;
    void restarted() override;
    QWidget* initialMainViewResponder() const override;
};

class BillWindowController : public PurchTransWindow {
    Q_OBJECT
public:
    BillWindowController(const TransKindInfo& kind, uint32_t recNum);
    // The purchase forms' preferences; refused while the company file is shared.
    void format();

protected:
    void restarted() override;
    void switchClicked(int segment) override;
    void noticeArrived(FormWord number, FormWord data) override;
    QWidget* initialMainViewResponder() const override;

private:
    void followBillReceived();
    void applyReceiptMemo();
};

class CreditCardWindowController : public PurchTransWindow {
    Q_OBJECT
public:
    CreditCardWindowController(const TransKindInfo& kind, uint32_t recNum);

protected:
    void restarted() override;
    void switchClicked(int segment) override;
    QWidget* initialMainViewResponder() const override;
};

} // namespace centers
