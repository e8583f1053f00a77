#pragma once

#include "core/base/AlertService.h"

class QWidget;

// Shows the core's alerts as Qt message boxes: window-modal on the sheet parent's window when there is
// one, application-modal otherwise.
class QtAlertPresenter : public AlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override;
    bool canBeSheeted(TFWindowRef window) const override;
    TFWindowRef mainWindow() const override;
    int runModal(TFWindowRef window, TFWindowRef sheetParent, int defaultResult) override;
    void stopModal(int response) override;

    // The text beside the suppression check box.
    static QString suppressionText();
};

// Registers one shared Qt presenter for the application's alerts (called once at start-up).
void InstallQtAlertPresenter();
