// What a user does first with a new company: Lists ▸ Chart of Accounts, a new account through the
// window's account form, and a double click on it opening its register, in one program as it runs.

#include "../../support/FormEngineUI.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "controls/FODrawn.h"
#include "controls/FOEdit.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "entries/AccntForm.h"
#include "forms/FieldInfo.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/ListKindHooks.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/FOReg.h"
#include "registers/RegWindows.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using centers::ChartOfAccountsWindowController;

// Takes one running program from an empty directory to a new company, its first account and that
// account's register, through real windows and simulated keys and clicks. SetUp points the user
// defaults at a temporary directory and installs the form engine, the register objects, the lists
// and the chart window. Each test then makes its company with NewSystem, a hook giving the file a
// save panel would return, and calls turn() so that windows and documents finish their pending
// work before they are looked at. The hooks, window maker, localizer and defaults file outlive a
// test, so TearDown puts them back.
class ChartGoalPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        testsupport::InstallFormEngineUIOnce();
        RegisterRegFormObject();
        PrefsInit();
        EdListInitMod();
        InstallLocalizedStrings();
        // companyShellHooks() returns a reference to shared state, so the copy has to be taken
        // before the next line changes it. The tests also put in lambdas that capture the fixture
        // or their own locals, and those must not stay behind once the test is over.
        hooks = companyShellHooks();
        // A fixed 536,870,912 (512 << 20) in place of the machine's own figure, so the result does
        // not vary with where the tests run.
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        AccntFormInstall();
        ChartOfAccountsWindowController::install();
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body at once but TearDown still runs, so a form may
        // still be open here. It is aborted before the company under it is closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w))
                FormWinAbort(f);
        QApplication::processEvents();
        QueryCloseSystem(false, false, false);
        turn();
        // Only a test that started the transaction lists shuts them down. The reopening test never
        // sets the flag and skips this.
        if (txLists) {
            TxListTermMod();
            TxListFini();
        }
        entries::chart::SetChartOfAccountsWindowMaker({});
        companyShellHooks() = hooks;
        AppServices::setLocalizer({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // Events are processed on both sides of drainDeferred(): the first round may defer calls, and
    // the deferred calls may post events of their own.
    static void turn() {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
        QCoreApplication::processEvents();
    }
    // Picks the chart out of the document's window controllers by its dynamic type. Null means the
    // company has no chart window.
    static ChartOfAccountsWindowController* chartOf(TFCompanyFileDoc* doc) {
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* chart = dynamic_cast<ChartOfAccountsWindowController*>(c))
                return chart;
        return nullptr;
    }

    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    // Declared after alerts, whose address it takes: members are built in this order and destroyed
    // in reverse, so the presenter outlives its use here.
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
    bool txLists = false;
};

TEST_F(ChartGoalPathTest, ANewCompanysFirstAccountOpensItsRegisterFromTheChart) {
    // File ▸ New Company, the file chosen in the save panel.
    companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                      const QString&) {
        return dir.filePath(QStringLiteral("Acme.tf2012"));
    };
    ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
    turn();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    TxListInit();
    ASSERT_TRUE(TxListInitMod());
    txLists = true;
    RegInitMod();

    // Lists ▸ Chart of Accounts: the accounts list's show-list message.
    ASSERT_EQ(EdListPopup(EdListTypeToList(kAccntsListID), 0, 0), 1);
    ChartOfAccountsWindowController* chart = chartOf(doc);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart->widget()));
    EXPECT_EQ(chart->widget()->windowTitle(), QStringLiteral("Acme - Chart of Accounts"));
    EXPECT_EQ(EdListPopup(EdListTypeToList(kAccntsListID), 0, 0), 1);
    EXPECT_EQ(chartOf(doc), chart) << "the same window again";

    // New account: the account form, a name, OK.
    chart->logic().handleMenuCommand(116);
    turn();
    FormWinType* form = nullptr;
    // A hidden window counts as no form, and when several forms are visible the last one found is
    // kept.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
            form = f;
    ASSERT_NE(form, nullptr);
    auto* formWindow = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(formWindow));
    FormObj* name = FormWinGetObj(form, kAccntFormName);
    ASSERT_NE(name, nullptr);
    auto* viewer = qobject_cast<QWidget*>(name->viewer());
    // The viewer of a form field is either the line edit itself or a widget with the line edit
    // inside it, so both are tried.
    QLineEdit* line = qobject_cast<QLineEdit*>(viewer);
    if (!line && viewer)
        line = viewer->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    FormWinSelectObj(form, kAccntFormName, kFocusTypeMove);
    // Selecting everything first makes the typed name replace any text already in the field. The
    // Tab afterwards leaves the field before OK is clicked.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Checking"));
    QTest::keyClick(line, Qt::Key_Tab);
    QTest::mouseClick(qobject_cast<QPushButton*>(FormWinGetObj(form, kOKButtonID)->viewer()), Qt::LeftButton);
    turn();
    // No step so far should raise an alert. Each one that was shown becomes a failure carrying its
    // text, which tells why the form did not close or save.
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();

    // The new account is in the chart.
    AccntsEdList* list = gpAccntList();
    int16_t checking = 0;
    // Positions in the list index run from 1 to count and are mapped to record numbers, which is
    // what the chart and the register go by. 0 stays as the mark for not found.
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        if (const Accnt* a = list->Account(rec); a && a->name == QStringLiteral("Checking"))
            checking = rec;
    }
    ASSERT_GT(checking, 0);
    centers::ObjectFilterProxy* node = chart->nodeForAccount(checking);
    ASSERT_NE(node, nullptr) << "the chart shows the new account";

    // A double click opens its register.
    QTreeView* view = chart->outline();
    const QModelIndex index = chart->model()->indexForNode(node, 0);
    // The row is scrolled into view before its rectangle is read, because the clicks go to a point
    // inside the viewport.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    turn();
    FormWinType* reg = RegFindWindow(false, checking);
    EXPECT_NE(reg, nullptr) << "the account's register is open";
    // EXPECT lets the test go on after a failure, so the pointer is checked again before the
    // register is destroyed.
    if (reg)
        FormWinDestroy(reg);
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    chart->close();
    turn();
}

TEST_F(ChartGoalPathTest, AReopenedCompanysChartIsTitledWithItsName) {
    // The path is kept because the same file is opened again after the company is closed.
    const QString path = dir.filePath(QStringLiteral("Acme.tf2012"));
    companyShellHooks().chooseNewCompanyFile = [&](const QString&, const QString&, const QString&,
                                                   const QString&) { return path; };
    ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
    turn();
    ASSERT_EQ(EdListPopup(EdListTypeToList(kAccntsListID), 0, 0), 1);
    turn();
    // The desktop is saved while the chart is still open; the restored window looked for below
    // comes from this.
    ASSERT_TRUE(SaveDesktop());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    // With no current document left, what is checked from here on comes from the reopened file and
    // not from the first session.
    ASSERT_EQ(TFCompanyFileDoc::currentCompanyDoc(), nullptr);

    TFError error;
    ASSERT_TRUE(TFCompanyFiles::openRegularOrSampleFile(QUrl::fromLocalFile(path), nullptr, &error))
        << error.localizedDescription().toStdString();
    turn();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme"));
    // A chart brought back with the desktop must already carry the company's name. The failure is
    // not fatal, so asking for the chart by the list's message is checked as well.
    if (ChartOfAccountsWindowController* restored = chartOf(doc))
        EXPECT_EQ(restored->widget()->windowTitle(), QStringLiteral("Acme - Chart of Accounts"));
    else
        ADD_FAILURE() << "not restored";
    ASSERT_EQ(EdListPopup(EdListTypeToList(kAccntsListID), 0, 0), 1);
    ChartOfAccountsWindowController* chart = chartOf(doc);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->widget()->windowTitle(), QStringLiteral("Acme - Chart of Accounts"));
    chart->close();
    turn();
}

} // namespace
