#include "app/AppDelegate.h"
#include "app/CompanyOpenClose.h"
#include "app/LocalizedStrings.h"
#include "app/PrintHooks.h"
#include "app/SingleInstance.h"
#include "app/WinGlue.h"
#include "app/ui/AppShellUI.h"
#include "app/ui/BackupWindows.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/InProductMessageWindow.h"
#include "app/ui/MainMenus.h"
#include "app/ui/QtAlertAudio.h"
#include "app/ui/TFApplication.h"
#include "app/ui/TFMainWindow.h"
#include "app/ui/TechSupportWindow.h"
#include "centers/ui/ChartOfAccountsWindow.h"
#include "centers/ui/SimpleListWindows.h"
#include "core/CrashHandler.h"
#include "core/DebugLog.h"
#include "core/StartUp.h"
#include "core/UserDefaults.h"
#include "entries/AccountScripting.h"
#include "entries/EdListSelectForm.h"
#include "entries/ListKindForms.h"
#include "forms/FODrawn.h"
#include "forms/FOEditTypefill.h"
#include "forms/FOList.h"
#include "forms/FOPick.h"
#include "forms/FOReg.h"
#include "forms/FOSimple.h"
#include "forms/FOSubForm.h"
#include "forms/FOTabSet.h"
#include "forms/FOTable.h"
#include "forms/FOTxlLive.h"
#include "forms/FieldInfo.h"
#include "forms/FormTableScripting.h"
#include "forms/RegWindows.h"
#include "forms/TransHistoryWin.h"
#include "forms/ui/CalcTapeWindow.h"
#include "forms/ui/ClearedLinesWindow.h"
#include "forms/ui/FormsTableAccessible.h"
#include "forms/ui/QtControlViewers.h"
#include "forms/ui/QtFormViewer.h"
#include "forms/ui/QtFormWindowHost.h"
#include "forms/ui/QtPickViewer.h"
#include "forms/ui/QtTabSetViewer.h"
#include "forms/ui/RegHostQt.h"
#include "kit/QtWindowGlue.h"
#include "kit/ToolbarWindow.h"
#include "objects/NameObjectHooks.h"
#include "objects/TFName.h"
#include "printing/DrawingObjects.h"
#include "printing/ui/FormViewUI.h"
#include "printing/ui/ListPrintHostUI.h"
#include "timejobs/TimeListUse.h"
#include "transactions/ListServices.h"
#include "payroll/PayItemCrit.h"
#include "purchases/ItemHist.h"
#include "setup/ui/NewCompanyInterview.h"
#include "transactions/TransListUse.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

bool haveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    if (OptimizerCanary2(OptimizerCanary(153, 345)) != kOptimizerCanaryExpected)
        return kOptimizerCanaryExitStatus;
    if (!haveDisplay()) {
        std::fputs("Tallyfold needs a display: set DISPLAY (or QT_QPA_PLATFORM) and start it again.\n",
                   stderr);
        return 1;
    }
    TFApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyfold"));
    QApplication::setOrganizationName(QStringLiteral("Tallyfold"));
    // Quitting goes through the delegate, which may refuse.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start with files hands them to the copy that runs and ends.
    QStringList files;
    for (const QString& argument : QApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-')))
            files << QFileInfo(argument).absoluteFilePath();
    SingleInstance instance;
    if (instance.anotherCopyListens()) {
        if (files.isEmpty()) {
            std::fputs("Tallyfold is already running.\n", stderr);
            return 0;
        }
        if (instance.handOver(files))
            return 0;
        std::fputs("Tallyfold is running but did not take the files; try again.\n", stderr);
        return 1;
    }

    InstallLocalizedStrings();
    UserDefaults::standardUserDefaults().installAsAppDefaults();
    TFAppDelegate delegate;
    // The crash log goes beside the debug log; a reporter program and the address of reports are settings.
    delegate.hooks().startCrashHandler = [] {
        const UserDefaults& defaults = UserDefaults::standardUserDefaults();
        CrashHandler::startCrashHandingForApplicationNamed(
            QStringLiteral("Tallyfold"), QStringLiteral("com.norvane.tallyfold"), QString(),
            defaults.stringForKey(QStringLiteral("TFCrashReporterPath")), QStringLiteral("Tallyfold"),
            defaults.stringForKey(QStringLiteral("TFErrorReportEmail")), QFileInfo(DebugLogPath()).path());
    };
    InstallAppShellUI(delegate);
    InstallCompanyListServices();
    // Item histories and average cost; the line test's payroll-item groups.
    InstallItemHistory();
    InstallPayrollLineTestHooks();
    // The Help menu's technical-support command, and the message page after each launch.
    InstallTechSupportUI();
    InstallSampleFileWarning();
    InstallInProductMessageUI(delegate);
    InstallAlertSounds();
    InstallWindowGlueUI();
    InstallDrawingUI();
    ModuleRegistry::shared().provide("CQ_Init", [] { CQ_Init(); });
    TransRegisterListHooks();
    TimeRegisterListHooks();
    ObjectsRegisterNameHooks();
    // Recording stores a name's addresses through its entry.
    objects::ObjectsRegisterNameAddressHook();
    InstallFormsUI();
    // Form objects get Qt widgets (controls and pop-ups wrap the plain viewers, so they come after them);
    // edit fields, labels, buttons, check boxes, pictures and marks are made by their own classes.
    InstallQtFormViewers();
    InstallFormsTableAccessibility();
    InstallQtControlViewers();
    InstallQtPickViewers();
    InstallQtTabSetViewers();
    InstallEditFieldCreators();
    RegisterSimpleFormObjects();
    RegisterDrawnFormObjects();
    RegisterTableFormObject();
    RegisterListFormObject();
    RegisterPickFormObject();
    RegisterTabSetFormObject();
    RegisterSubFormObject();
    RegisterRegFormObject();
    ModuleRegistry::shared().provide("RegInitMod", [] { RegInitMod(); });
    InstallRegHostQt();
    // A transaction's history request opens the history window.
    THistWindowInstall();
    // Forms reach their windows' procedures through the window glue, at once.
    SharedQtFormWindowHost().glue.sendWindowMessage = [](TFWindowRef window, int16_t message, FormWord word,
                                                         FormWord param) {
        return FormWord(SendTFWindowsMessage(true, window, message, WinWord(word), WinWord(param)));
    };
    ModuleRegistry::shared().provide("FormMgrInit", [] { FormMgrInit(); });
    InstallFOTxlLiveList();
    // Amount fields open the calculator tape over themselves.
    InstallCalcTapeWindow();
    // The small lists' edit windows; using a memorized group asks its date in a form.
    ListKindFormsInstall();
    EdListSelectFormInstall();
    MTransInstallFormServices();
    if (!delegate.applicationWillFinishLaunching())
        return 1;

    TFMainWindow window;
    window.setQuitHandler([&delegate] { return delegate.applicationShouldTerminate(); });
    RegisterCompanyOpenClose(delegate);
    InstallCompanyUI(delegate, window);
    // New Company runs the interview.
    setup::InstallNewCompanyInterview(delegate);
    InstallCompanyToolbar(delegate, window);
    InstallApplicationMenus(delegate, window);
    // The Print item prints the key window's own contents when its controller can.
    InstallPrintHooks(delegate);
    InstallMainMenus(window);
    // Lists print through the print dialog or to a text file; "reconcile:" opens the cleared-lines window.
    InstallListPrintHost();
    // Scripts see the company's accounts and the tables of the open form windows.
    InstallAccountScripting();
    InstallFormTableScripting();
    ClearedLinesWindowController::registerHandler();
    // The account list's window is the chart of accounts.
    centers::ChartOfAccountsWindowController::install();
    // The short lists' windows open from the Lists menu and come back with the saved desktop.
    centers::RegisterSimpleListWindows();
    InstallBundlesMenu(window.menuBar(), delegate.loadTFBundles());
    // The main window shows once a company is open; until then the start window is the first one seen.
    instance.listen([&delegate](const QStringList& paths) {
        for (const QString& path : paths)
            QTimer::singleShot(0, &delegate, [&delegate, path] { delegate.applicationOpenFile(path); });
    });
    // Files given on the command line (and later by another start of the program) open after launch;
    // without any, the last company or the start window.
    QTimer::singleShot(0, &delegate, [&delegate, files] {
        delegate.applicationDidFinishLaunching(files.isEmpty());
        for (const QString& file : files)
            delegate.applicationOpenFile(file);
    });
    const int status = QApplication::exec();
    delegate.applicationWillTerminate();
    return status;
}
