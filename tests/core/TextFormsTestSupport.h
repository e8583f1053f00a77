#pragma once

// Fixtures shared by the tests of amount and date text, tax ids and text substitution.

#include <vector>

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"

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

#include "core/base/SystemMetrics.h"
#include "core/values/BalType.h"
#include "prefs/Prefs.h"

// United States separators and the preferences the amount text reads, restored afterwards.
class UsAmountFormats {
public:
    UsAmountFormats() {
        SystemMetrics* m = TFGetSystemMets();
        saved_[0] = m->thouSep();
        saved_[1] = m->decimal();
        saved_[2] = m->currency();
        saved_[3] = m->time();
        m->setThouSep(QStringLiteral(","));
        m->setDecimal(QStringLiteral("."));
        m->setCurrency(QStringLiteral("$"));
        m->setTime(QStringLiteral(":"));
        prefs_ = *PrefGetPref();
        setAutoDecimal(false);
        setTimeFormat(0);
        setTimeUnit(0);
        SetBalTimePrefsSource([] {
            return BalTimePrefs{PrefGetPref()->timeFormat(), PrefGetPref()->timeUnit()};
        });
    }
    ~UsAmountFormats() {
        SystemMetrics* m = TFGetSystemMets();
        m->setThouSep(saved_[0]);
        m->setDecimal(saved_[1]);
        m->setCurrency(saved_[2]);
        m->setTime(saved_[3]);
        *PrefGetPref() = prefs_;
        SetBalTimePrefsSource({});
    }
    UsAmountFormats(const UsAmountFormats&) = delete;
    UsAmountFormats& operator=(const UsAmountFormats&) = delete;

    void setAutoDecimal(bool on) { PrefGetPref()->setAutoDecimal(on ? 1 : 0); }
    // 0 hours and minutes, 1 decimal hours.
    void setTimeFormat(int f) { PrefGetPref()->setTimeFormat(uint8_t(f)); }
    void setTimeUnit(int u) { PrefGetPref()->setTimeUnit(uint8_t(u)); }

private:
    QString saved_[4];
    Prefs prefs_;
};
