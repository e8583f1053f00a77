#include "program/ui/ProgramStartUp.h"

#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/PrintHooks.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/AppShellUI.h"
#include "app/ui/BackupWindows.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/InProductMessageWindow.h"
#include "app/ui/MainMenus.h"
#include "app/ui/QtAlertAudio.h"
#include "app/ui/TFMainWindow.h"
#include "app/ui/TechSupportWindow.h"
#include "banking/BankingStartUp.h"
#include "banking/ui/BankingUI.h"
#include "centers/listwindows/ListQuickReports.h"
#include "centers/listwindows/ListWindowPrinting.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/PayItemListWindow.h"
#include "centers/listwindows/ui/SimpleListWindows.h"
#include "centers/listwindows/ui/VehicleListWindow.h"
#include "centers/names/ui/CustomerCenterWindow.h"
#include "centers/names/ui/TransCenterInstall.h"
#include "centers/names/ui/VendorCenterWindow.h"
#include "centers/transwindows/PurchaseTransForms.h"
#include "centers/transwindows/SalesFormEntries.h"
#include "centers/transwindows/ui/PaymentFormEntry.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "centers/transwindows/ui/TransWindowKindWindows.h"
#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/FOSubForm.h"
#include "controls/FOTabSet.h"
#include "controls/FOTable.h"
#include "controls/FOTxlLive.h"
#include "controls/ui/CalcTapeWindow.h"
#include "controls/ui/FormsTableAccessible.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "controls/ui/QtTabSetViewer.h"
#include "convert/ui/ConversionUI.h"
#include "core/base/CrashHandler.h"
#include "core/base/DebugLog.h"
#include "core/base/StartUp.h"
#include "core/base/UserDefaults.h"
#include "entries/AccountScripting.h"
#include "entries/EdListSelectForm.h"
#include "entries/ListKindForms.h"
#include "entries/SmallKinds.h"
#include "entries/ui/FormsListComboBox.h"
#include "entries/ui/MailMergeCommand.h"
#include "entries/ui/NameEditWindow.h"
#include "entries/ui/VehicleEditWindow.h"
#include "exchange/AutoImport.h"
#include "exchange/ExchangeStartUp.h"
#include "exchange/ImportCommand.h"
#include "exchange/PersonalFinanceCommand.h"
#include "exchange/ui/AutoImportWindow.h"
#include "exchange/ui/ExchangePanels.h"
#include "exchange/ui/PFImportPanels.h"
#include "exchange/ui/PayrollFormsPanel.h"
#include "forms/FieldInfo.h"
#include "forms/FormTableScripting.h"
#include "forms/ui/QtFormWindowHost.h"
#include "home/ui/AccountsWidget.h"
#include "home/ui/GuideMeWindows.h"
#include "home/ui/IncomeExpenseGraph.h"
#include "home/ui/NotesWidget.h"
#include "home/ui/RemindersWidget.h"
#include "home/ui/SnapshotWindow.h"
#include "home/ui/SuperNavWindowController.h"
#include "home/ui/ToDoWidget.h"
#include "kit/CompanyWindowArea.h"
#include "kit/QtWindowGlue.h"
#include "kit/TextFormatterFields.h"
#include "kit/ToolbarWindow.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupInstall.h"
#include "maintenance/OnlineBackup.h"
#include "maintenance/Shrink.h"
#include "maintenance/Verify.h"
#include "maintenance/ui/BackupPanels.h"
#include "objects/NameObjectHooks.h"
#include "objects/TFName.h"
#include "payroll/editors/EmpPayItemsForm.h"
#include "payroll/items/ItemToPayItem.h"
#include "payroll/items/PayItemCrit.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/paychecks/PayCheckPrint.h"
#include "printing/checks/MailingLabels.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/ui/FormViewUI.h"
#include "printing/ui/LabelsWindow.h"
#include "printing/ui/ListPrintHostUI.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "printing/ui/PrintChecksWindow.h"
#include "printing/ui/PrintPanelUI.h"
#include "printing/ui/PrinterSetupWindow.h"
#include "printing/ui/SaveReportPanel.h"
#include "purchases/ItemAdjForm.h"
#include "purchases/ItemHist.h"
#include "purchases/Print1099Forms.h"
#include "purchases/ui/AssignCheckNumbersSheet.h"
#include "purchases/ui/PayBillsWindow.h"
#include "purchases/ui/Print1099Window.h"
#include "registers/FOReg.h"
#include "registers/RegWindows.h"
#include "registers/TransHistoryWin.h"
#include "registers/ui/ClearedLinesWindow.h"
#include "registers/ui/RegHostQt.h"
#include "reports/ui/GraphsWindow.h"
#include "reports/ui/MemRptMemorize.h"
#include "reports/ui/ReportCenterWindow.h"
#include "reports/ui/ReportWindow.h"
#include "reports/ui/ReportsPrefsSheet.h"
#include "sales/payments/DepositForm.h"
#include "sales/payments/DepositPrint.h"
#include "sales/salesforms/DesignerLinkServices.h"
#include "sales/salesforms/InvoicePrint.h"
#include "sales/salesforms/SalesInstall.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/statements/MultiFormPrint.h"
#include "sales/statements/StatementRun.h"
#include "sales/ui/PeripheryWindows.h"
#include "sales/ui/StatementsDialog.h"
#include "sales/ui/TransferFundsWindow.h"
#include "sdk/ICalManager.h"
#include "sdk/PayrollRequestFile.h"
#include "sdk/TFXMLDeveloperLink.h"
#include "sdk/ui/PayrollPanels.h"
#include "sdk/ui/WageloopWebWindow.h"
#include "search/GotoForm.h"
#include "search/SavedSearches.h"
#include "search/ui/FindWindowController.h"
#include "search/ui/SearchWindowController.h"
#include "setup/PrefsWindowModel.h"
#include "setup/ui/NewCompanyInterview.h"
#include "setup/ui/PreferencesWindow.h"
#include "timejobs/module/TEJModule.h"
#include "timejobs/reports/MileageReports.h"
#include "timejobs/time/TimeListUse.h"
#include "timejobs/time/TimerServer.h"
#include "timejobs/ui/MileageRatesWindow.h"
#include "timejobs/ui/ProgressInvoiceSheets.h"
#include "timejobs/ui/VehicleTripWindow.h"
#include "transactions/actions/TransListUse.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/OtherViews.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

namespace program {

struct Program::Parts {
    TFAppDelegate delegate;
    std::unique_ptr<TFMainWindow> window;
};

Program::Program() : parts_(std::make_unique<Parts>()) {}

Program::~Program() = default;

TFAppDelegate& Program::delegate() {
    return parts_->delegate;
}

TFMainWindow& Program::mainWindow() {
    return *parts_->window;
}

bool Program::start() {
    InstallLocalizedStrings();
    UserDefaults::standardUserDefaults().installAsAppDefaults();
    TFAppDelegate& delegate = parts_->delegate;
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
    // Income-tax lines, purchase-order lists and finance charges.
    InstallPeripheryWindows();
    // The sales forms' rules, tax lines and memorized sales transactions.
    InstallSalesForms();
    // The form styles: their registry, the custom fields they use, and classes turned off in them.
    StyleInitMod();
    InstallFormStyles();
    setup::PrefsPaneServicesHooks().turnOffClassesInStyles = StyleTurnOffClassesEverywhere;
    centers::InstallSalesFormEntries();
    // Item histories and average cost; the line test's payroll-item groups.
    InstallItemHistory();
    // The inventory adjustment form, the price window and the inventory menu validator.
    ItemUpdInitMod();
    InstallPayrollLineTestHooks();
    // The payroll item remembered for each service item's timecard time.
    InstallItemToPayItemHooks();
    // The payroll module starts with the others (ProgramModules.cpp); verify compares the employees'
    // year-to-date lists with their paychecks.
    maintenance::verifyServices().compareYTDEmpBal = TFPCompareAllYTDEmpBal;
    // File > Verify Company Data and File > Rebuild Company Data.
    maintenance::InstallVerifyCommands();
    // The Help menu's technical-support command, and the message page after each launch.
    InstallTechSupportUI();
    InstallSampleFileWarning();
    InstallInProductMessageUI(delegate);
    // The end of launch refreshes the institution directory when it is due; an account's online settings.
    banking::InstallOnlineBanking(delegate);
    banking::InstallBankingUI();
    InstallAlertSounds();
    InstallTextFormatterHost();
    InstallWindowGlueUI();
    InstallDrawingUI();
    TransRegisterListHooks();
    TimeRegisterListHooks();
    ObjectsRegisterNameHooks();
    // Recording stores a name's addresses through its entry.
    objects::ObjectsRegisterNameAddressHook();
    InstallFormsUI();
    entries::EntriesInstallNameWindows();
    // The employee window's payroll tab shows the pay-item grids.
    PayrollInstallPayItemsEditor();
    // The small lists' entries answer their own keys.
    entries::SmallKindsInstall();
    // The forms' list fields are the list pickers.
    entries::EntriesInstallFormListFields();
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
    InstallRegisterHooks();
    InstallRegHostQt();
    // A transaction's history request opens the history window.
    THistWindowInstall();
    // Forms reach their windows' procedures through the window glue, at once.
    SharedQtFormWindowHost().glue.sendWindowMessage = [](TFWindowRef window, int16_t message, FormWord word,
                                                         FormWord param) {
        return FormWord(SendTFWindowsMessage(true, window, message, WinWord(word), WinWord(param)));
    };
    InstallFOTxlLiveList();
    // Amount fields open the calculator tape over themselves.
    InstallCalcTapeWindow();
    // The small lists' edit windows; using a memorized group asks its date in a form.
    ListKindFormsInstall();
    EdListSelectFormInstall();
    MTransInstallFormServices();
    ProvideStartupModules();
    // The time-tracker link listens from start to quit.
    delegate.hooks().startTimerServer = timejobs::StartTimerServer;
    delegate.hooks().stopTimerServer = timejobs::StopTimerServer;
    if (!delegate.applicationWillFinishLaunching())
        return false;

    parts_->window = std::make_unique<TFMainWindow>();
    TFMainWindow& window = *parts_->window;
    window.setQuitHandler([&delegate] { return delegate.applicationShouldTerminate(); });
    RegisterCompanyOpenClose(delegate);
    InstallCompanyUI(delegate, window);
    convert::InstallConversionUI();
    // New Company runs the interview.
    setup::InstallNewCompanyInterview(delegate);
    setup::PreferencesWindowController::install();
    InstallCompanyToolbar(delegate, window);
    InstallApplicationMenus(delegate, window);
    // The Print item prints the key window's own contents when its controller can.
    InstallPrintHooks(delegate);
    InstallMainMenus(window);
    // The company's windows open inside the main window; the Window menu lists them.
    InstallCompanyWindowArea(window);
    // Lists print through the print dialog or to a text file; "reconcile:" opens the cleared-lines window.
    InstallListPrintHost();
    // Every print job runs through the print dialog with its accessory and preview.
    InstallPrintPanel();
    InstallPrintChecksWindow();
    InstallPaycheckBatchPrinting();
    // Opening a company starts the printing engine with the company's print data; closing stops it.
    InstallPrintModule();
    InstallSaveReportPanel();
    // The sales forms print alone on the built-in invoice layouts.
    InstallInvoicePrinting();
    // Estimates keep their own view when recorded (else they would be taken for purchase orders), so
    // they list and print as estimates.
    AddOnMain();
    // The time-and-jobs module: its preferences, notices, time windows and menu commands.
    TEJModuleStart();
    // Queued forms print in one job or go out by e-mail, one mail per form, through the mail program.
    InstallMultiFormPrinting();
    InstallMultipleFormsWindows();
    InstallStatementsDialog();
    // Statements print, preview and go by e-mail through the statement style.
    InstallStatementRuns();
    // File > Mail Merge... writes the names to a tab-delimited file.
    InstallMailMerge();
    // The deposit window prints its slip and summary.
    InstallDepositPrinting();
    // The 1099 window's Print 1099s and Print 1096 go to the forms' printers.
    InstallForms1099();
    InstallLabelsWindow();
    // The labels window prints one label per chosen name.
    InstallLabelPrinting();
    InstallDesignerLinkServices();
    centers::InstallListWindowPrinting();
    centers::InstallListQuickReports();
    InstallPrinterSetupMenu(window);
    // Scripts see the company's accounts and the tables of the open form windows.
    InstallAccountScripting();
    InstallFormTableScripting();
    ClearedLinesWindowController::registerHandler();
    // The account list's window is the chart of accounts.
    centers::ChartOfAccountsWindowController::install();
    // The short lists' windows open from the Lists menu and come back with the saved desktop.
    centers::RegisterSimpleListWindows();
    // The item, name, employee, other-names, to-do and memorized-transaction lists' windows.
    centers::RegisterMoreListWindows();
    centers::RegisterPayItemListWindow();
    // Company > Mileage Rates and Enter Vehicle Mileage, Lists > Vehicle List and the vehicle edit window;
    // Use in the vehicle list hands the vehicle to the open trip window.
    timejobs::InstallMileageRatesWindow();
    entries::InstallVehicleEditWindow();
    timejobs::InstallVehicleTripWindow();
    // The progress-invoicing sheets of the estimate-to-invoice step and the invoice window.
    timejobs::InstallProgressInvoiceSheets();
    // The mileage reports join the report engine's registries, which the modules' start has filled.
    timejobs::RptRegisterMileageReports();
    timejobs::MileageReportHooks().openTrip = [](int32_t recNum) {
        timejobs::VehicleTripWindowController::showVehicleTripWindowWithRecNum(recNum);
    };
    centers::RegisterVehicleListWindow([](qint16 vehicle) {
        if (timejobs::VehicleTripWindowController* trips =
                timejobs::VehicleTripWindowController::openWindow())
            trips->selectVehicle(vehicle);
    });
    // The transaction windows open from the menus, the registers and the saved desktop.
    centers::RegisterTransactionWindows();
    // The transaction center, the reminders list and the due memorized transactions' chooser.
    centers::InstallTransCenterAndReminders();
    // Customers > Customer Center, its toolbar button and stored command, the customers' Show List.
    centers::CustomerCenterWindowController::install();
    // Vendors > Vendor Center, its toolbar button and stored command, the vendors' Show List.
    centers::VendorCenterWindowController::install();
    // Edit > Search… opens the search window; it comes back with the saved desktop and the toolbar.
    search::SearchWindowController::install();
    search::FindWindowController::install();
    search::GotoInstall();
    search::InstallSavedSearchHandOver();
    // The developer interface's socket, open while a company is open.
    tfxml::InstallDeveloperLink();
    // Company > Company Snapshot; it comes back with the saved desktop and the toolbar.
    home::ui::DSCSWindowController::install();
    home::ui::RegisterAccountAndNameWidgets();
    home::ui::RegisterToDoWidget();
    home::ui::RegisterRemindersWidget();
    home::ui::RegisterNotesWidget();
    // The snapshot's graph widgets.
    home::ui::InstallGraphWidgets();
    // Reports open in their windows from the Reports menu, its recent and favourite entries.
    InstallReportWindows();
    // Reports > Report Center, the memorized-report list and the toolbar's report-center button.
    ReportCenterWindowController::install();
    // A new company's first report or report center asks for the preferences reports need.
    ReportsPrefsSheet::install();
    // Reports > Graphs opens the graphs windows.
    InstallGraphs();
    // Memorizing the report on screen and replaying memorized reports.
    InstallMemorizedReports();
    // Transfers, journal entry numbers and the sales-tax menu items.
    InstallMoneyMoveWindows();
    // Checks, bills and credit-card charges in their transaction windows.
    centers::InstallPurchaseTransForms();
    // Vendors > Pay Bills.
    InstallPayBillsWindow();
    InstallAssignCheckNumbersSheet();
    InstallPrint1099Window();
    InstallDepositForm();
    centers::InstallPaymentFormEntry();
    centers::InstallTransWindowKinds();
    // File > Back Up..., the restores, the backups due on close and their panels.
    InstallBackupCommands();
    InstallBackupPanels();
    // File > Import... and File > Export Lists..., their panels and the backup offered before an import.
    InstallExchange();
    exchange::InstallExchangePanels();
    exchange::InstallPayrollFormsPanel();
    // File > New Company from Personal-Finance File...: its panels and the quiet verify at its end.
    exchange::InstallPFImportPanels();
    exchange::pfCommandHooks().verify = [] { return maintenance::TFVerify().VerifyData(false, true); };
    // Automatic import: the watching while a company is open, and its list window.
    exchange::InstallAutoImport();
    exchange::InstallAutoImportWindow();
    exchange::importCommandHooks().doBackup = [] {
        bool cancelled = false;
        if (DoBackup(false, &cancelled, true, QString(), 0, false, false, QString()))
            return 0;
        return cancelled ? 2 : 1;
    };
    // Employees > Process Payroll Request File… and its two panels.
    payrollxml::InstallPayrollRequestFile();
    payrollxml::InstallPayrollPanels();
    // Employees > Online Payroll, the home page's payroll links and the preferences' payroll button.
    payrollxml::InstallWageloopWebWindow();
    // The calendar link of memorized reminders, marked transactions and to-dos, one per open company.
    sdkcal::InstallCalendarLink();
    // File > Back Up Online..., File > Restore from Online Backup... and the online backup on close.
    InstallOnlineBackup();
    // File > Condense Data..., the audit trail's copies and its report's reader, and the question before a
    // condense summary is deleted.
    InstallCondense();
    // Help > Guide Me and the help panels beside the windows of new users.
    home::ui::InstallGuideMe();
    // Company ▸ Home Page, its toolbar button and stored command; it opens at a company's first open.
    home::ui::SuperNavWindowController::install();
    InstallBundlesMenu(window.menuBar(), delegate.loadTFBundles());
    return true;
}

void Program::finishLaunching(const QStringList& files) {
    TFAppDelegate& delegate = parts_->delegate;
    delegate.applicationDidFinishLaunching(files.isEmpty());
    for (const QString& file : files)
        delegate.applicationOpenFile(file);
}

void Program::openHandedOver(const QStringList& files) {
    TFAppDelegate* delegate = &parts_->delegate;
    if (files.isEmpty()) {
        // The user started the program again: the window they work in comes to the front.
        if (SystemIsOpen()) {
            // A minimised window is brought back too.
            parts_->window->setWindowState(parts_->window->windowState() & ~Qt::WindowMinimized);
            parts_->window->show();
            parts_->window->raise();
            parts_->window->activateWindow();
        } else if (delegate->hooks().showDispatcherOrOtherWindow) {
            delegate->hooks().showDispatcherOrOtherWindow();
        }
        return;
    }
    // A file handed over while the program quits (its close asking about a backup) is not opened: the
    // company would stay open past the quit.
    for (const QString& path : files)
        QTimer::singleShot(0, delegate, [delegate, path] {
            if (!delegate->isQuitting())
                delegate->applicationOpenFile(path);
        });
}

void Program::terminate() {
    if (parts_->delegate.hooks().stopTimerServer)
        parts_->delegate.hooks().stopTimerServer();
    parts_->delegate.applicationWillTerminate();
}

} // namespace program
