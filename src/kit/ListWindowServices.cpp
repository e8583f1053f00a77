/*
 * Fills the list engine's service table with small functions that forward to the window glue, the
 * alert sounds and the current company document.
 */
#include "kit/ListWindowServices.h"

#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AlertSounds.h"
#include "lists/engine/EdListServices.h"

namespace {

// The paste command of a window's Edit menu.
constexpr int32_t kPasteCommand = 14;

} // namespace

void InstallListWindowServices() {
    EdListServiceTable& services = EdListServices();
    services.windowBehind = [](TFWindowRef window) { return WMNextWindow(window); };
    services.bringToFront = [](TFWindowRef window) { SelectReferencedWindow(window); };
    services.paste = [](TFWindowRef window) { WindowDoCommand(window, kPasteCommand, true); };
    services.announce = [] { TFAlerts::TFBeep(AlertSound::kAnnounce); };
    // The document is looked up on each call, so the answer follows whichever company is current
    // then, and is false with none open.
    services.merchantServiceActive = [] {
        const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        return doc && doc->MASActive();
    };
}
