/*
 * Keeps one set of window callbacks and forwards calls to it, testing each callback first because
 * calling an empty std::function throws.
 */
#include "prefs/PrefsWindowService.h"

namespace {

PreferencesWindowService& service() {
    // Built on first use, so a caller during static initialisation finds it ready.
    static PreferencesWindowService s;
    return s;
}

} // namespace

void SetPreferencesWindowService(PreferencesWindowService s) {
    service() = std::move(s);
}

bool ShowPreferencesInTab(int pane, int subPane) {
    if (!service().showInTab)
        return false;
    service().showInTab(pane, subPane);
    return true;
}

bool PreferencesWindowInstalled() {
    return bool(service().showInTab);
}

bool AlreadyOpenPrefsController() {
    return service().alreadyOpen && service().alreadyOpen();
}
