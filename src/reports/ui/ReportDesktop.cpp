#include "reports/ui/ReportDesktop.h"

#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "reports/center/RptBatchCommands.h"
#include "reports/engine/ReportDef.h"
#include "reports/ui/ReportWindow.h"
#include "store/TFCoreDataAccessHelper.h"

#include <memory>
#include <vector>

namespace {

ReportDefType* reportOfWindow(TFWindowRef window) {
    return window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
}

// Only a window the desktop will keep gets a stored record: a record for any other would never be freed.
bool desktopKeeps(TFWindowRef window) {
    GlueWindowing* windowing = glueWindowing();
    return windowing && (windowing->isVisible(window) || windowing->isMiniaturized(window));
}

} // namespace

void RptWindNotifyProc(const TFNotice& notice, TFWindowRef window) {
    if (notice.name != NOTIFY_SAVEDESKTOP || !desktopKeeps(window))
        return;
    // The desktop's own connection: the record is committed with the desktop.
    auto* access = notice.object.pointerAs<store::TFCoreDataAccessHelper>();
    std::unique_ptr<SavedRptBatchCommand> command = RptDesktopCommand(access, reportOfWindow(window));
    if (command)
        SaveWindowRestoreInfo(window, kSavedRptBatchKind, command.get());
}

BatchCommand* RptWindowBatchCommand(TFWindowRef window, store::TFCoreDataAccess* access) {
    static std::unique_ptr<SavedRptBatchCommand> last;
    last = RptDesktopCommand(access, reportOfWindow(window));
    return last.get();
}

void InstallReportDesktop() {
    // One observer for every report window, however often the program starts in one process.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice& notice) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc)
            return;
        // A copy: recording a window does not open or close any, but the list is the document's.
        std::vector<TFWindowRef> windows;
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* r = dynamic_cast<ReportWindowController*>(c))
                windows.push_back(r->window());
        for (TFWindowRef window : windows)
            RptWindNotifyProc(notice, window);
    });
}
