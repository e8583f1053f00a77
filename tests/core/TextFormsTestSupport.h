#pragma once

// Fixtures shared by the tests of amount and date text, tax ids and text substitution.

#include <vector>

#include "core/AlertService.h"
#include "core/CarbonResourceMgr.h"

// Records the warnings of group 2000 shown while it lives, as their numbers.
class WarningRecorder {
public:
    WarningRecorder() : scope_(&presenter_) {}

    // The numbers of the warnings shown since the last call.
    std::vector<int> take() {
        std::vector<int> numbers;
        for (const AlertRequest& r : presenter_.shown)
            numbers.push_back(numberOf(r));
        presenter_.shown.clear();
        return numbers;
    }

private:
    static int numberOf(const AlertRequest& r) {
        for (int n = 2; n < 1000; ++n) {
            const QString text = GetIndNSString(2000, uint16_t(n));
            if (!text.isNull() && (text == r.message || text == r.informativeText))
                return n;
        }
        return -1;
    }

    ScriptedAlertPresenter presenter_;
    ScopedAlertPresenter scope_;
};
