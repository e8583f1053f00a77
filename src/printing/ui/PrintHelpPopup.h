#pragma once

// The help pop-ups of the check options and the alignment controls: while the pointer is over a
// check-style or partial-page choice, a borderless panel beside it shows that choice's sample picture;
// over the alignment slider, how to align. One is shown at a time; it goes when the pointer leaves, when
// a choice is clicked, when the tab changes and with the print panel.

#include <QPointer>

#include <cstdint>

class QWidget;
class TFAttachedWindow;

enum PrintHelpID : int16_t {
    kPrintHelpNone = -1,
    kPrintHelpStandard = 0,
    kPrintHelpVoucher = 1,
    kPrintHelpWallet = 2,
    kPrintHelpEdge = 3,
    kPrintHelpCentered = 4,
    kPrintHelpPortrait = 5,
    kPrintHelpAlignment = 6,
};

class PrintHelpPopup {
public:
    PrintHelpPopup() = default;
    ~PrintHelpPopup();
    PrintHelpPopup(const PrintHelpPopup&) = delete;
    PrintHelpPopup& operator=(const PrintHelpPopup&) = delete;

    // Shows the help pointing at the control; the help already shown stays as it is.
    void show(PrintHelpID id, QWidget* control);
    void hide();
    PrintHelpID current() const;
    QWidget* window() const;

private:
    PrintHelpID current_ = kPrintHelpNone;
    QPointer<TFAttachedWindow> window_;
};
