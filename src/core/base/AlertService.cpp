/*
 * Routes each alert to the registered presenter, or to a console-only one when none is registered.
 * The registration is a single bare pointer, so a presenter must stay alive while it is
 * registered.
 */
#include "core/base/AlertService.h"

#include "core/base/DebugLog.h"

namespace {
// Without an interface nobody can answer: say what would have been asked and answer "nothing pressed".
class HeadlessAlertPresenter : public AlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override {
        ConsoleLog(QStringLiteral("Alert: %1 %2").arg(request.message, request.informativeText));
        if (!request.detailedText.isEmpty())
            ConsoleLog(request.detailedText);
        return {};
    }
    bool canBeSheeted(TFWindowRef) const override { return false; }
};

HeadlessAlertPresenter& headless() {
    static HeadlessAlertPresenter presenter;
    return presenter;
}

AlertPresenter* gPresenter = nullptr;
} // namespace

AlertPresenter& TFAlertPresenter() {
    return gPresenter ? *gPresenter : headless();
}

AlertPresenter* SetAlertPresenter(AlertPresenter* presenter) {
    // Handing back the previous presenter lets registrations nest, provided they are undone in
    // reverse order.
    AlertPresenter* previous = gPresenter;
    gPresenter = presenter;
    return previous;
}

AlertResponse ScriptedAlertPresenter::present(const AlertRequest& request) {
    shown.push_back(request);
    if (responses.empty())
        return {1, false};
    AlertResponse r = responses.front();
    responses.pop_front();
    return r;
}

bool ScriptedAlertPresenter::canBeSheeted(TFWindowRef window) const {
    return window && sheetableWindows.contains(window);
}

int ScriptedAlertPresenter::runModal(TFWindowRef, TFWindowRef, int defaultResult) {
    ++modalRuns;
    // Takes from the same queue as present(), so a test must queue answers in the order alerts and
    // modal runs occur. An empty queue gives the caller's default here, not button 1.
    if (responses.empty())
        return defaultResult;
    AlertResponse r = responses.front();
    responses.pop_front();
    return r.button;
}
