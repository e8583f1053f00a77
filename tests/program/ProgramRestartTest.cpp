// The program as main sets it up: a company made and changed in one process comes back whole in the next.

#include "ProgramWalk.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/SavePanel.h"
#include "app/ui/StartWindow.h"
#include "app/ui/TFMainWindow.h"
#include "app/ui/TechSupportWindow.h"
#include "centers/listwindows/NameListLogic.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/StartUp.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListBatchCommand.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "setup/PrefsWindowModel.h"
#include "setup/ui/PreferencesWindow.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// A visible window of the program, top-level or inside the main window, by its title.
QWidget* windowTitled(const QString& title) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->isWindow() || w->inherits("QMdiSubWindow"))
            if (w->isVisible() && w->windowTitle() == title)
                return w;
    return nullptr;
}

QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// The list windows the first run leaves open besides the chart and the register: a list kind's, the names
// list's other names, the customers' center.
QStringList namesAndListWindows() {
    return {QStringLiteral("Class List"), QStringLiteral("Other Names List"),
            QStringLiteral("Customer Center")};
}

// A preference the first run changes in a pane of Edit ▸ Preferences, of each kind the company file and
// the user's settings keep: the user's program settings, the company's records, its settings.
struct PaneCase {
    const char* name;
    int pane;
    // Changes the control in the shown pane; false when the control already showed the new value.
    std::function<bool(QWidget& window)> change;
    std::function<bool(const Prefs&)> holds;
};
bool setBox(QWidget& window, const char* key, bool on) {
    auto* box = window.findChild<QCheckBox*>(QString::fromLatin1(key));
    EXPECT_TRUE(box && box->isVisible()) << key;
    if (!box || box->isChecked() == on)
        return false;
    // Near the left edge: a check box takes clicks on its box and title only.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    return box->isChecked() == on;
}
bool chooseItem(QWidget& window, const char* key, int index) {
    auto* combo = window.findChild<QComboBox*>(QString::fromLatin1(key));
    EXPECT_TRUE(combo && combo->isVisible()) << key;
    if (!combo || combo->currentIndex() == index)
        return false;
    combo->setFocus();
    QTest::keyClick(combo, index > combo->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    return combo->currentIndex() == index;
}
bool typeLine(QWidget& window, const char* key, const QString& text) {
    auto* line = window.findChild<QLineEdit*>(QString::fromLatin1(key));
    EXPECT_TRUE(line && line->isVisible()) << key;
    if (!line || line->text() == text)
        return false;
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Tab);
    return true;
}
const std::vector<PaneCase>& paneCases() {
    using namespace setup::prefpane;
    static const std::vector<PaneCase> cases = {
        {"warnOnDel", kGeneral, [](QWidget& w) { return setBox(w, "warnOnDel", false); },
         [](const Prefs& p) { return !p.warnOnDel(); }},
        {"sortEmpByLastName", kGeneral, [](QWidget& w) { return chooseItem(w, "sortEmpByLastName", 1); },
         [](const Prefs& p) { return p.sortEmpByLastName(); }},
        {"useClasses", kAccounting, [](QWidget& w) { return setBox(w, "useClasses", true); },
         [](const Prefs& p) { return p.useClasses(); }},
        {"payrollSetting", kAccounting, [](QWidget& w) { return chooseItem(w, "payrollMenuIndex", 1); },
         [](const Prefs& p) { return setup::PayrollMenuIndex(p.payrollSetting()) == 1; }},
        {"warnDupPO", kPurchaseForms, [](QWidget& w) { return setBox(w, "warnDupPO", false); },
         [](const Prefs& p) { return !p.warnDupPO(); }},
        {"finChrgTitle", kFinanceCharge,
         [](QWidget& w) { return typeLine(w, "finChrgTitle", QStringLiteral("Late Fee")); },
         [](const Prefs& p) { return p.finChrgTitle() == QStringLiteral("Late Fee"); }},
    };
    return cases;
}

// Preferences no pane of Edit ▸ Preferences holds (the statements' are Create Statements' choices, kept
// as it prints): set on the live preferences as those windows do.
struct PrefCase {
    const char* name;
    std::function<void(Prefs&)> set;
    std::function<bool(const Prefs&)> holds;
};
const std::vector<PrefCase>& prefCases() {
    static const std::vector<PrefCase> cases = {
        // A new company flags duplicate check numbers; the user turned it off.
        {"warnDupCheck", [](Prefs& p) { p.setWarnDupCheck(false); },
         [](const Prefs& p) { return !p.warnDupCheck(); }},
        {"gracePeriod", [](Prefs& p) { p.setGracePeriod(17); },
         [](const Prefs& p) { return p.gracePeriod() == 17; }},
        // Statement preferences are kept for the user who set them, the one logged in at the next open.
        {"stmtDaysPastDue", [](Prefs& p) { p.setStmtDaysPastDue(20); },
         [](const Prefs& p) { return p.stmtDaysPastDue() == 20; }},
        {"stmtEmailTextContent", [](Prefs& p) { p.setStmtEmailTextContent(QStringLiteral("Thank you.")); },
         [](const Prefs& p) { return p.stmtEmailTextContent() == QStringLiteral("Thank you."); }},
        {"autoIncrGenJrlEntry", [](Prefs& p) { p.setAutoIncrGenJrlEntry(!p.autoIncrGenJrlEntry()); },
         [](const Prefs& p) { return p.autoIncrGenJrlEntry() != Prefs().autoIncrGenJrlEntry(); }},
    };
    return cases;
}

// Edit ▸ Preferences, each pane case's control changed by keys or clicks, then the window closed.
void changePreferencesInTheWindow(TFMainWindow& main) {
    QAction* open = walk::menuAction(main, QStringLiteral("companySettings:"));
    ASSERT_TRUE(open && open->isEnabled());
    open->trigger();
    turn();
    setup::PreferencesWindowController* controller = setup::PreferencesWindowController::openController();
    ASSERT_TRUE(controller);
    QWidget& window = *controller->widget();
    auto* panes = window.findChild<QStackedWidget*>(QStringLiteral("panes"));
    ASSERT_TRUE(panes);
    for (const PaneCase& c : paneCases()) {
        SCOPED_TRACE(c.name);
        auto* button = window.findChild<QToolButton*>(QStringLiteral("pane%1").arg(c.pane));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        // The panes slide into place.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                QWidget* shown = panes ? panes->currentWidget() : nullptr;
                return shown && shown->isVisible() && shown->property("pane").toInt() == c.pane &&
                       !window.findChild<QWidget*>(QStringLiteral("incomingPane"));
            },
            10000));
        EXPECT_TRUE(c.change(window)) << "the control already showed the new value";
        turn();
        EXPECT_TRUE(c.holds(*PrefGetPref()));
    }
    ASSERT_TRUE(controller->performClose());
    turn();
}

class ProgramRestart : public ::testing::Test {
protected:
    void SetUp() override {
        const char* shared = std::getenv("TF_RESTART_DIR");
        folder = shared ? QString::fromLocal8Bit(shared) : own.path();
        // Both runs share the user's settings and documents, as two starts of the program on one account do.
        UserDefaults::standardUserDefaults().setStorageFile(folder + QStringLiteral("/defaults.ini"));
        TFCompanyFiles::setDocumentsFolder(folder + QStringLiteral("/Documents"));
    }
    void TearDown() override {
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString companyFile() const { return folder + QStringLiteral("/Acme.tf2012"); }
    // Where New Company's interview keeps the company it makes.
    static QString interviewFile() {
        return QDir(TFCompanyFiles::tallyfoldDir()).filePath(QStringLiteral("Acme Bakery.tf2012"));
    }
    // The program started with the test answering its alerts, and a new company made in the folder.
    void startWithNewCompany(program::Program& program) {
        ASSERT_TRUE(program.start());
        // The program installs its own alert windows; the test answers them instead.
        SetAlertPresenter(&alerts);
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) { return companyFile(); };
        ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
        turn();
    }
    void failOnAlerts() {
        for (const AlertRequest& shown : alerts.shown)
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    }

    QTemporaryDir own;
    QString folder;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

TEST_F(ProgramRestart, EveryBuiltModuleHasItsFunction) {
    program::ProvideStartupModules();
    EXPECT_EQ(ModuleRegistry::shared().missingFunctions(), std::vector<std::string>{});
}

// The first run, by windows: the start window's New Company and its interview (the company's name), Edit ▸
// Preferences, two accounts made in New Account, a check and a deposit typed in the bank's register, the
// chart, the register and the Class List left open, File ▸ Desktop ▸ Save Desktop When Closing, then
// File ▸ Close Company; the second run, a process of its own, opens the file.
TEST_F(ProgramRestart, PreferencesAndTheSavedDesktopComeBackInTheNextRun) {
    if (std::getenv("TF_RESTART_DIR"))
        GTEST_SKIP() << "the second run's half";
    program::Program program;
    ASSERT_TRUE(program.start());
    // The program installs its own alert windows; the test answers them instead.
    SetAlertPresenter(&alerts);
    program.finishLaunching({});
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            turn();
            return TheStartWindow().isVisible();
        },
        10000))
        << "a first start shows the start window";
    ASSERT_TRUE(walk::newCompanyByInterview([] { TheStartWindow().newButton()->click(); },
                                            QStringLiteral("Acme Bakery")));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->fileURL(), interviewFile());
    TFMainWindow& main = program.mainWindow();
    ASSERT_TRUE(main.isVisible()) << "the company's window";
    main.resize(1100, 720);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    changePreferencesInTheWindow(main);
    if (HasFatalFailure())
        return;
    for (const PrefCase& c : prefCases())
        c.set(*PrefGetPref());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    // Lists ▸ Chart of Accounts, two accounts, the bank's register with a check and a deposit.
    centers::ChartOfAccountsWindowController* chart = walk::openChart(main);
    ASSERT_TRUE(chart);
    // The new company's chart as it opens: names whole, beside their types and balances.
    testsupport::SaveScreenshot(&main, {}, screenshotPath("program_chart.png"), true);
    const int16_t bank = walk::addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Harbor Bank"));
    ASSERT_GT(walk::addAccountByKeys(*chart, QStringLiteral("Ex"), QStringLiteral("Flour & Supplies")), 0);
    ASSERT_GT(bank, 0);
    RegObj* reg = walk::gridOf(walk::openRegister(*chart, bank));
    ASSERT_TRUE(reg);
    walk::typeRegisterLine(reg, {QStringLiteral("03/02/2026"), QStringLiteral("101"), QStringLiteral("25.00"),
                                 true, QStringLiteral("Flo")});
    // The owner's money paid in: a sole proprietor's chart has Owners Equity.
    walk::typeRegisterLine(reg, {QStringLiteral("03/03/2026"), QString(), QStringLiteral("400.00"), false,
                                 QStringLiteral("Owners Eq")});
    failOnAlerts();
    alerts.shown.clear();
    // Lists ▸ Class List, Lists ▸ Other Names List and Customers ▸ Customer Center; the main window holds
    // the five and the home page of the company's first open, and the Window menu lists them.
    for (const char* command : {"command127", "command258", "customerCenter:"}) {
        QAction* open = walk::menuAction(main, QString::fromLatin1(command));
        ASSERT_TRUE(open && open->isEnabled()) << command;
        open->trigger();
        turn();
    }
    ASSERT_TRUE(windowTitled(QStringLiteral("Acme Bakery - Chart of Accounts")));
    for (const QString& title : namesAndListWindows())
        ASSERT_TRUE(windowTitled(title)) << title.toStdString();
    ASSERT_TRUE(windowTitled(QStringLiteral("Harbor Bank")));
    FormWinType* registerForm = RegFindWindow(false, bank);
    ASSERT_TRUE(registerForm);
    SelectReferencedWindow(FormWinGetWindow(registerForm));
    turn();
    testsupport::SaveScreenshot(&main, {}, screenshotPath("program_chart_and_register.png"), true);
    auto* windows = main.menuBar()->findChild<QMenu*>(QStringLiteral("windowMenu"));
    ASSERT_TRUE(windows);
    // Under its title, as a click on the menu bar opens it.
    windows->popup(
        main.menuBar()->mapToGlobal(main.menuBar()->actionGeometry(windows->menuAction()).bottomLeft()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows));
    QStringList listed;
    for (QAction* item : windows->actions())
        if (item->objectName().startsWith(QLatin1String("windowItem")))
            listed << item->text();
    EXPECT_EQ(listed.size(), 6) << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("&1 Acme Bakery Home Page")))
        << listed.join(QLatin1Char('|')).toStdString();
    testsupport::SaveScreenshot(&main, {windows}, screenshotPath("program_window_menu.png"), true);
    windows->hide();
    turn();
    // File ▸ Desktop ▸ Save Desktop When Closing; File ▸ Close Company.
    QAction* saveWhenClosing = walk::menuAction(main, QStringLiteral("setDesktopSaveAuto:"));
    ASSERT_TRUE(saveWhenClosing && saveWhenClosing->isEnabled());
    if (!saveWhenClosing->isChecked())
        saveWhenClosing->trigger();
    QAction* close = walk::menuAction(main, QStringLiteral("closeCompany"));
    ASSERT_TRUE(close);
    close->trigger();
    turn();
    ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            turn();
            return TheStartWindow().isVisible();
        },
        10000))
        << "the start window comes back";
    failOnAlerts();
    // Its Recent Files list the company just made and closed.
    {
        TheStartWindow().refresh();
        const DispatchWindowModel& files = TheStartWindow().model();
        ASSERT_EQ(files.index(0, 0).data().toString(), QStringLiteral("Recent Files"));
        QStringList recent;
        for (int row = 0; row < files.rowCount(files.index(0, 0)); ++row)
            recent << files.index(row, 0, files.index(0, 0)).data().toString();
        EXPECT_EQ(recent, QStringList{QStringLiteral("Acme Bakery")});
    }

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TF_RESTART_DIR"), folder);
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ProgramRestart.SecondRun")});
    ASSERT_TRUE(second.waitForFinished(240000));
    const QByteArray output = second.readAll();
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    program.terminate();
}

TEST_F(ProgramRestart, SecondRun) {
    if (!std::getenv("TF_RESTART_DIR"))
        GTEST_SKIP() << "run by the first half in a process of its own";
    program::Program program;
    ASSERT_TRUE(program.start());
    // The program installs its own alert windows; the test answers them instead.
    SetAlertPresenter(&alerts);
    program.finishLaunching({interviewFile()});
    turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme Bakery"));
    for (const PaneCase& c : paneCases())
        EXPECT_TRUE(c.holds(*PrefGetPref())) << c.name;
    for (const PrefCase& c : prefCases())
        EXPECT_TRUE(c.holds(*PrefGetPref())) << c.name;
    EXPECT_TRUE(windowTitled(QStringLiteral("Acme Bakery - Chart of Accounts")));
    EXPECT_TRUE(windowTitled(QStringLiteral("Acme Bakery Home Page"))) << "the saved desktop's home page";
    for (const QString& title : namesAndListWindows())
        EXPECT_TRUE(windowTitled(title)) << "the saved desktop's " << title.toStdString();
    // A saved desktop's record of a list window in the list engine's own form (batch command 1: the
    // names list's employees) opens that list's window too.
    EdListBatchCommand::Stored employees;
    employees.listId = kNamesListID;
    employees.view = uint8_t(centers::NameListKind::Employees);
    DecodeAndRunBatchCommand({{QStringLiteral("commandId"), int(kEdListBatchCommandKind)},
                              {QStringLiteral("dataVersion"), 1},
                              {QStringLiteral("dataByteOrder"), 1},
                              {QStringLiteral("firstDataPointer"),
                               QByteArray(reinterpret_cast<const char*>(&employees), sizeof employees)}});
    turn();
    EXPECT_TRUE(windowTitled(QStringLiteral("Employee List")));
    // The accounts, and the register with the check and the deposit.
    AccntsEdList* list = gpAccntList();
    ASSERT_TRUE(list);
    int16_t checking = 0, supplies = 0;
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        if (const Accnt* a = list->Account(rec)) {
            if (a->name == QStringLiteral("Harbor Bank"))
                checking = rec;
            if (a->name == QStringLiteral("Flour & Supplies"))
                supplies = rec;
        }
    }
    ASSERT_GT(checking, 0);
    ASSERT_GT(supplies, 0);
    EXPECT_EQ(list->Account(checking)->type, kAccntBank);
    EXPECT_EQ(list->Account(supplies)->type, kAccntExpense);
    FormWinType* reg = RegFindWindow(false, checking);
    ASSERT_TRUE(reg) << "the saved desktop's register";
    RegObj* grid = walk::gridOf(reg);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->txList->count, 2u) << "the check and the deposit";
    EXPECT_EQ(walk::sqlite(interviewFile(), QStringLiteral("SELECT printf('%.2f', ZENDINGBAL) FROM ZACCOUNTS "
                                                           "WHERE ZRECNUM = %1;")
                                                .arg(checking)),
              QStringLiteral("375.00"));
    EXPECT_EQ(walk::unbalancedBooks(interviewFile()), QString());
    failOnAlerts();
    QueryCloseSystem(false, false, false);
    turn();
    program.terminate();
}

// Delete Account asks first, and a cancelled delete keeps the account.
TEST_F(ProgramRestart, DeletingAnAccountAsksFirst) {
    if (std::getenv("TF_RESTART_DIR"))
        GTEST_SKIP() << "the second run's half";
    program::Program program;
    startWithNewCompany(program);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(EdListPopup(EdListTypeToList(kAccntsListID), 0, 0), 1);
    turn();
    centers::ChartOfAccountsWindowController* chart = nullptr;
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
            chart = found;
    ASSERT_TRUE(chart);
    AccntsEdList* list = gpAccntList();
    ASSERT_GT(list->count, 0);
    // A new company's accounts are the program's own; deleting one asks first all the same.
    const int16_t first = EdListIndexToItem(list, 1, kEdListMainIndex);
    const QString name = list->Account(first)->name;
    centers::ObjectFilterProxy* node = chart->nodeForAccount(first);
    ASSERT_TRUE(node);
    chart->logic().selectionProposed({node});
    alerts.shown.clear();
    alerts.answer(2); // the second button: Cancel
    chart->logic().handleMenuCommand(centers::ListCmd::Delete);
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    const QString asked = alerts.shown[0].message + alerts.shown[0].informativeText;
    EXPECT_TRUE(asked.contains(QStringLiteral("Delete"))) << asked.toStdString();
    // Cancelled: the account is still there.
    ASSERT_TRUE(list->Account(first));
    EXPECT_EQ(list->Account(first)->name, name);
    chart->close();
    QueryCloseSystem(false, false, false);
    turn();
    program.terminate();
}

// A company file whose preferences hold no company name still names its windows: the chart, opened from
// the Lists menu after the file was opened again, carries the file's name.
TEST_F(ProgramRestart, ACompanyWithoutANameInItsPreferencesTitlesTheChartByItsFile) {
    if (std::getenv("TF_RESTART_DIR"))
        GTEST_SKIP() << "the second run's half";
    program::Program program;
    startWithNewCompany(program);
    if (HasFatalFailure())
        return;
    PrefGetPref()->setCompanyName(QString());
    ASSERT_TRUE(PrefsWriteAll(0));
    QueryCloseSystem(false, false, false);
    turn();
    ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());

    program.delegate().applicationOpenFile(companyFile());
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_TRUE(PrefGetPref()->companyName().isEmpty());
    program.mainWindow().show();
    ASSERT_TRUE(walk::openChart(program.mainWindow()));
    EXPECT_TRUE(windowTitled(QStringLiteral("Acme - Chart of Accounts")));
    EXPECT_FALSE(windowTitled(QStringLiteral(" - Chart of Accounts")));
    failOnAlerts();
    QueryCloseSystem(false, false, false);
    turn();
    program.terminate();
}

// Every failed open ends with a window the user can go on from, and says what is wrong in the store's words.
TEST_F(ProgramRestart, AFailedOpenNeverLeavesTheProgramWithoutAWindow) {
    if (std::getenv("TF_RESTART_DIR"))
        GTEST_SKIP() << "the second run's half";
    program::Program program;
    ASSERT_TRUE(program.start());
    // The program installs its own alert windows; the test answers them instead.
    SetAlertPresenter(&alerts);
    const QString text = folder + QStringLiteral("/notes.tf2012");
    const QString empty = folder + QStringLiteral("/empty.tf2012");
    const QString png = folder + QStringLiteral("/picture.png");
    const QString fakeCompany = folder + QStringLiteral("/picture.tf2012");
    const QString foreign = folder + QStringLiteral("/foreign.tf2012");
    const QString truncated = folder + QStringLiteral("/truncated.tf2012");
    // Another program's database, and a company file cut short.
    walk::sqlite(foreign,
                 QStringLiteral("CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES ('hello');"));
    companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                      const QString&) { return companyFile(); };
    ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
    turn();
    QueryCloseSystem(false, false, false);
    turn();
    {
        QFile whole(companyFile());
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        ASSERT_GT(bytes.size(), 8192);
        QFile cut(truncated);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
    }
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some words\n");
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(png));
        ASSERT_TRUE(QFile::copy(png, fakeCompany));
    }
    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {text, "is not a company file"},        {empty, "is empty"},
        {fakeCompany, "is not a company file"}, {png, "not a kind of file"},
        {folder, "not a kind of file"},         {folder + QStringLiteral("/missing.tf2012"), ""},
        {foreign, "is not a company file"},     {truncated, "is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TheStartWindow().hide();
        alerts.shown.clear();
        // The damaged file's refusal offers a rebuilt copy or a backup: neither is taken here.
        if (c.path == truncated)
            alerts.answer(2);
        program.delegate().applicationOpenFile(c.path);
        for (int i = 0; i < 8; ++i)
            turn();
        EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
        ASSERT_EQ(alerts.shown.size(), 1);
        const QString said = alerts.shown[0].message + alerts.shown[0].informativeText;
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.says))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("another version"))) << said.toStdString();
        EXPECT_TRUE(TheStartWindow().isVisible()) << "the start window comes back";
    }

    // File ▸ Open of a bad file while a company is open: the company stays open.
    companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                      const QString&) { return companyFile(); };
    ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
    turn();
    TFCompanyFileDoc* open = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(open);
    alerts.shown.clear();
    EXPECT_FALSE(OpenChosenCompanyFile(text) && TFCompanyFileDoc::currentCompanyDoc() != open);
    turn();
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc(), open);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(u"is not a company file"));
    QueryCloseSystem(false, false, false);
    turn();
    program.terminate();
}

// The ways back to no company open end at the start window; a command that cannot run says so and keeps
// the company open; a second start with no file brings the program's window to the front.
TEST_F(ProgramRestart, WithNoCompanyOpenTheStartWindowIsAlwaysThere) {
    if (std::getenv("TF_RESTART_DIR"))
        GTEST_SKIP() << "the second run's half";
    program::Program program;
    startWithNewCompany(program);
    if (HasFatalFailure())
        return;
    TFMainWindow& main = program.mainWindow();
    const auto startWindowShown = [] {
        return QTest::qWaitFor(
            [] {
                turn();
                return TheStartWindow().isVisible();
            },
            10000);
    };
    ASSERT_TRUE(main.isVisible());
    // File ▸ Restore from Backup asks for the archive with the company still open; cancelled, nothing
    // is restored, nothing is said and the company stays open.
    QAction* restore = walk::menuAction(main, QStringLiteral("restoreFileFromDisk"));
    ASSERT_TRUE(restore);
    alerts.shown.clear();
    TFSavePanelHelper::setRunObserver([](QFileDialog& panel) { panel.reject(); });
    restore->trigger();
    turn();
    TFSavePanelHelper::setRunObserver({});
    EXPECT_TRUE(alerts.shown.isEmpty());
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    main.show();
    alerts.shown.clear();

    // A second start with no file, the company open: its window comes to the front.
    TheStartWindow().hide();
    main.showMinimized();
    turn();
    program.openHandedOver({});
    turn();
    EXPECT_TRUE(main.isVisible() && !main.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));

    // Help ▸ Technical Support, then File ▸ Close Company, then the support window closed.
    QAction* support = walk::menuAction(main, QStringLiteral("showTechSupport:"));
    ASSERT_TRUE(support && support->isEnabled());
    support->trigger();
    turn();
    ASSERT_TRUE(TFTechSupportWindowController::hasSharedInstance());
    walk::menuAction(main, QStringLiteral("closeCompany"))->trigger();
    turn();
    ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    if (TFTechSupportWindowController::hasSharedInstance())
        TFTechSupportWindowController::sharedInstance().close();
    EXPECT_TRUE(startWindowShown()) << "after the support window closed";
    EXPECT_FALSE(main.isVisible());

    // A second start with no file and no company: the start window, in front.
    TheStartWindow().hide();
    program.openHandedOver({});
    EXPECT_TRUE(startWindowShown()) << "after a second start";
    failOnAlerts();
    program.terminate();
}

} // namespace
