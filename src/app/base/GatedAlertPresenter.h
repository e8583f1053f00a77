#pragma once

#include "core/base/RunLoop.h"

#include "core/base/AlertService.h"

// Puts every alert and modal window of another presenter in a modal session, so that work deferred to the
// next turn of the event loop waits until the user has answered.
class GatedAlertPresenter : public AlertPresenter {
public:
    explicit GatedAlertPresenter(AlertPresenter* inner) : inner_(inner) {}

    AlertResponse present(const AlertRequest& request) override {
        RunLoop::ModalSession modal;
        return inner_->present(request);
    }
    bool canBeSheeted(TFWindowRef window) const override { return inner_->canBeSheeted(window); }
    TFWindowRef mainWindow() const override { return inner_->mainWindow(); }
    int runModal(TFWindowRef window, TFWindowRef sheetParent, int defaultResult) override {
        RunLoop::ModalSession modal;
        return inner_->runModal(window, sheetParent, defaultResult);
    }
    void stopModal(int response) override { inner_->stopModal(response); }

private:
    AlertPresenter* inner_;
};
