// The chart of accounts window over a company file, in a real (offscreen) window: the outline with its
// sub-accounts, rolled-up balances and online badge; a selected bank account's register opening on
// command 142 and on a double click, an income account opening nothing while no report is there; the
// reconcile button; flat-mode paths and search; the minimum size; a new account added through the
// window's account form and found in the store after the lists are read again. Under the virtual
// display (tests labelled screenshot) a picture of the chart is written.

#include "../../support/FormEngineUI.h"
#include "../../transactions/RecordingFixture.h"

#include "../../core/TextFormsTestSupport.h"

#include "app/base/LocalizedStrings.h"
#include "app/document/SavedDesktop.h"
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
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "entries/AccntForm.h"
#include "forms/FieldInfo.h"
#include "forms/FormWin.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "support/Screenshot.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

using centers::ChartOfAccountsWindowController;
using centers::ObjectFilterProxy;
using entries::TFAccount;
using objects::EdListItem;
using objects::ProxyClass;

// Accounts: 1 Checking (bank 1000, 1,200.00, online), 11 Payroll (bank 1010 under 1, 300.00), 12 Petty
// Cash (bank under 11, 25.00), 2 Receivables, 3 Sales (income), 4 Payables, 5 Rent (expense), 6
// Inventory, 7 Cost of Goods, 8 Undeposited Funds, 9 Freight, 10 Receivables 2, 13 Visa (credit card).
class ChartWindowTest : public txntest::RecordingTest {
protected:
    // The base fixture comes first because seed() and Reload() work on its document and list
    // store. Accounts are seeded before Reload(), which builds the lists from them. The company's
    // own name is put aside before "Acme" replaces it, since the window title is made from that
    // name.
    void SetUp() override {
        RecordingTest::SetUp();
        SetAlertPresenter(&alerts);
        testsupport::InstallFormEngineUIOnce();
        InstallLocalizedStrings();
        defaults = std::make_unique<QTemporaryDir>();
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        AccntFormInstall();
        entries::chart::RegisterChartOfAccountsOpener();
        // Notes the account instead of opening a register and reports success, so a test can read
        // from opened which registers were asked for, and in what order.
        AccntServices().openRegister = [this](int16_t a) {
            opened << a;
            return true;
        };
        seed();
        Reload();
        companyName = PrefGetPref()->companyName();
        PrefGetPref()->setCompanyName(QStringLiteral("Acme"));
    }
    // Takes things down from the top: the window goes before the manager whose entries it shows,
    // and current before mgr because it holds mgr's plain pointer. The register hook captures this
    // fixture and must be cleared before the fixture is gone.
    void TearDown() override {
        window.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = FormWinFromWindow(w))
                FormWinAbort(f);
        QApplication::processEvents();
        AccntServices().openRegister = nullptr;
        EdListSetAccountSettings({});
        PrefGetPref()->setCompanyName(companyName);
        current.reset();
        mgr.reset();
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        AppServices::setLocalizer({});
        SetAlertPresenter(nullptr);
        RecordingTest::TearDown();
    }

    void seed() {
        store::Context& c = *doc->managedObjectContext();
        // The defaults stand for "leave alone": type -1 keeps whatever type the stored object has,
        // and parent 0 means a top-level account. Only Payroll, Petty Cash and Visa set a type
        // here.
        struct A {
            int recNum;
            const char* number;
            const char* name;
            const char* balance;
            int parent = 0;
            int type = -1;
            int download = 0;
        };
        const A accounts[] = {
            {1, "1000", "Checking", "1200.00", 0, -1, 1},
            {2, "1200", "Receivables", "0"},
            {3, "4000", "Sales", "0"},
            {4, "2000", "Payables", "0"},
            {5, "6000", "Rent", "0"},
            {6, "1300", "Inventory", "0"},
            {7, "5000", "Cost of Goods", "0"},
            {8, "1499", "Undeposited Funds", "0"},
            {9, "6100", "Freight", "0"},
            {10, "1210", "Receivables 2", "0"},
            {11, "1010", "Payroll", "300.00", 1, 0},
            {12, "", "Petty Cash", "25.00", 11, 0},
            {13, "2100", "Visa", "0", 0, 6},
        };
        // An account is looked up by record number and inserted only when it is not there yet, so
        // this works on top of accounts the base fixture already stored. A parent has to stand
        // before its children in the table, because it is looked up in the same pass: 1, then 11,
        // then 12.
        for (const A& a : accounts) {
            store::ObjectPtr o = RecNumToObject(QStringLiteral("accounts"), c, a.recNum);
            if (!o) {
                o = c.insert(QStringLiteral("accounts"));
                o->setValue(u"recNum", a.recNum);
            }
            if (a.type >= 0)
                o->setValue(u"type", a.type);
            o->setValue(u"number", QString::fromLatin1(a.number));
            o->setValue(u"name", QString::fromLatin1(a.name));
            o->setValue(u"endingBal",
                        QVariant::fromValue(store::Decimal::fromString(QString::fromLatin1(a.balance))));
            o->setValue(u"fiDownloadMethod", a.download);
            if (a.parent) {
                o->setToOne(u"parentMO", RecNumToObject(QStringLiteral("accounts"), c, a.parent));
                // Good for this table only, where the chain is 1, 11, 12: Payroll under 1 gets
                // level 1, Petty Cash under 11 gets level 2. A deeper account would need its level
                // worked out from its parent.
                o->setValue(u"subLevel", a.parent == 1 ? 1 : 2);
            }
        }
        ASSERT_TRUE(c.save());
    }
    // The lists made again from the store, with the real chart of accounts, and the manager's entries of
    // every account (parents first).
    void Reload() {
        // The window and the scoped current manager are dropped before mgr is replaced, since the
        // assignment destroys the old manager. A reference that open() returned earlier is no
        // longer valid after this.
        window.reset();
        current.reset();
        mgr = std::make_unique<objects::ObjectsMgr>(
            [](const QString&, const objects::EdListItemPtr&, const QString&) {});
        current = std::make_unique<objects::ScopedCurrentObjectsMgr>(mgr.get());
        doc->managedObjectContext()->reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        // The maker is registered before MakeEdListsForDocument() builds the lists, and the lists
        // of the earlier load are freed before that.
        EdListRegisterMaker(kAccntsListID, makeAccntList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        AccntsEdList* list = gpAccntList();
        ASSERT_NE(list, nullptr);
        // One pass over the list per level, each loading only the accounts of that level: Checking
        // in pass 0, Payroll in pass 1, Petty Cash in pass 2. An account deeper than level 4 would
        // not reach the manager.
        for (uint8_t level = 0; level <= 4; ++level)
            for (int16_t p = 1; p <= list->count; ++p) {
                const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
                const Accnt* a = list->Account(rec);
                if (a && a->subLevel == level)
                    mgr->loadObject(EdListItem::initObjWithAnItemID(ProxyClass::TFAccount, rec, {},
                                                                    list->GetElement(rec), list),
                                    QStringLiteral("local"));
            }
        // The first flag turns account numbers on, which the expected texts such as "1000 —
        // Checking" depend on. The clipboard test turns it off.
        EdListSetAccountSettings({true, false});
    }
    // Expands all rows so that sub-accounts can be clicked and listed. The reference is good until
    // the window is reset, opened again or dropped by Reload(); after that, tests go through
    // window.
    ChartOfAccountsWindowController& open() {
        window = std::make_unique<ChartOfAccountsWindowController>();
        window->showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->widget()));
        window->logic().expandAll();
        QApplication::processEvents();
        return *window;
    }
    ObjectFilterProxy* node(qint16 rec) const { return window->nodeForAccount(rec); }
    QModelIndex indexOf(qint16 rec, int column = 0) const {
        return window->model()->indexForNode(node(rec), column);
    }
    // Clicks the account's row as a user would.
    void click(qint16 rec) {
        // Sends real mouse events to the viewport, so selection goes through the view and not
        // through the logic's setters. The row is scrolled to first, as its centre has to lie
        // inside the viewport.
        QTreeView* view = window->outline();
        const QModelIndex index = indexOf(rec);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QApplication::processEvents();
    }
    // Clicks the row where it stands, without scrolling, so the row must already be in view. The
    // single click before the double click selects the row, as it would for a user.
    void doubleClick(qint16 rec) {
        QTreeView* view = window->outline();
        const QPoint at = view->visualRect(indexOf(rec)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Reads the rows from the window's logic in display order, after the filter, search and flat
    // mode have been applied.
    QStringList rowTexts() const {
        QStringList out;
        for (ObjectFilterProxy* n : window->logic().visibleRows())
            out << window->logic().rowText(*n->representedObject());
        return out;
    }
    // Expected amounts go through the formatting functions and not through fixed text, so the
    // tests compare values and do not depend on how money is written.
    static QString money(const char* amount) {
        return Money2NSString(NSString2Bal(QString::fromLatin1(amount)), 0);
    }
    // The open account form, when there is one.
    static FormWinType* accountForm() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
                return f;
        return nullptr;
    }

    ScriptedAlertPresenter alerts;
    UsAmountFormats formats;
    std::unique_ptr<QTemporaryDir> defaults;
    std::unique_ptr<objects::ObjectsMgr> mgr;
    std::unique_ptr<objects::ScopedCurrentObjectsMgr> current;
    // Stands after mgr and current so that, even without TearDown, it would be destroyed before
    // both.
    std::unique_ptr<ChartOfAccountsWindowController> window;
    QList<int16_t> opened;
    QString companyName;
};

TEST_F(ChartWindowTest, TheOutlineShowsSubAccountsBalancesAndTheBadge) {
    ChartOfAccountsWindowController& chart = open();
    EXPECT_EQ(chart.model()->columnCount(), 4);
    EXPECT_EQ(chart.widget()->windowTitle(), QStringLiteral("Acme - Chart of Accounts"));
    ASSERT_NE(node(12), nullptr);
    EXPECT_EQ(node(12)->parentNode(), node(11));
    EXPECT_EQ(node(11)->parentNode(), node(1));
    EXPECT_EQ(chart.cellText(node(1), QStringLiteral("Name")), QStringLiteral("1000 \u2014 Checking"));
    EXPECT_EQ(chart.cellText(node(12), QStringLiteral("Name")), QStringLiteral("Petty Cash"));
    EXPECT_EQ(chart.cellText(node(1), QStringLiteral("Type")), QStringLiteral("Bank"));
    // Balances are rolled up from the sub-accounts: Petty Cash 25.00 and Payroll's own 300.00 make
    // 325.00, and with Checking's own 1,200.00 that is 1,525.00.
    EXPECT_EQ(chart.cellText(node(1), QStringLiteral("Balance")), money("1525.00"));
    EXPECT_EQ(chart.cellText(node(11), QStringLiteral("Balance")), money("325.00"));
    EXPECT_EQ(chart.cellText(node(3), QStringLiteral("Balance")), QString()) << "income shows no balance";
    // Of these two only Checking was seeded with a download method, so Payroll shows no badge
    // although it lies under an online account.
    EXPECT_TRUE(chart.cellShowsBadge(node(1)));
    EXPECT_FALSE(chart.cellShowsBadge(node(11)));
    EXPECT_FALSE(chart.onlineImage().isNull());
    EXPECT_EQ(chart.onlineImage().size(), QSize(10, 10));
    // Inactive, the online account loses its badge.
    TFAccount(chart.logic().nodeFor(TFAccount::withItemID(1).entry().get())->representedObject())
        .setIsActive(false);
    EXPECT_FALSE(chart.cellShowsBadge(node(1)));

    // Never smaller than 350 by 300.
    chart.widget()->resize(200, 100);
    QApplication::processEvents();
    EXPECT_GE(chart.widget()->width(), 350);
    EXPECT_GE(chart.widget()->height(), 300);

    // Flat mode names every account by its path, and the search matches anywhere in it.
    chart.logic().setFlatMode(true);
    // A path joins the names from the top account down with colons, and each part has its number
    // in front when the account has one.
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("1000 \u2014 Checking:1010 \u2014 Payroll:Petty Cash")));
    chart.searchField()->setText(QStringLiteral("payroll"));
    QApplication::processEvents();
    // The lower-case search finds "Payroll", so case does not matter. Petty Cash is found only
    // through its path, and it drops out again once the outline is back.
    EXPECT_EQ(rowTexts(),
              (QStringList{QStringLiteral("1000 \u2014 Checking:1010 \u2014 Payroll"),
                           QStringLiteral("1000 \u2014 Checking:1010 \u2014 Payroll:Petty Cash")}));
    // In the outline only the account's own number and name are searched (its parent stays above it).
    chart.logic().setFlatMode(false);
    QApplication::processEvents();
    EXPECT_EQ(rowTexts(),
              (QStringList{QStringLiteral("1000 \u2014 Checking"), QStringLiteral("1010 \u2014 Payroll")}));
    chart.searchField()->clear();
    chart.logic().setFlatMode(false);
}

TEST_F(ChartWindowTest, Command142AndADoubleClickOpenTheSelectedAccountsRegister) {
    ChartOfAccountsWindowController& chart = open();
    auto* use = chart.widget()->findChild<QPushButton*>(QStringLiteral("useRegisterButton"));
    auto* recon = chart.widget()->findChild<QPushButton*>(QStringLiteral("reconcileButton"));
    ASSERT_TRUE(use && recon);
    // The selection is set in the logic and then announced with updateSelection(), so that the
    // buttons are checked against an empty selection and not against whatever the window opened
    // with.
    chart.logic().setSelectedItems({});
    chart.logic().updateSelection();
    EXPECT_FALSE(chart.logic().validateCommand(142).enabled) << "nothing selected";
    EXPECT_FALSE(use->isEnabled());

    click(11);
    ASSERT_EQ(chart.logic().selectedItems().size(), 1u);
    EXPECT_EQ(chart.logic().selectedItems().front()->itemID(), 11);
    EXPECT_TRUE(chart.logic().validateCommand(142).enabled);
    EXPECT_TRUE(use->isEnabled());
    EXPECT_TRUE(recon->isEnabled()) << "a bank account can be reconciled";
    EXPECT_TRUE(chart.logic().handleMenuCommand(142));
    // opened is never cleared within the test, so each comparison checks the whole history. One
    // entry here means the command asked for the register once.
    EXPECT_EQ(opened, QList<int16_t>{11});

    doubleClick(13);
    // Exactly one more entry: the single click that comes before the double click opens nothing by
    // itself.
    EXPECT_EQ(opened, (QList<int16_t>{11, 13})) << "the credit card's register";

    // An income account shows no balance: 142 is off, and with no report there a double click opens
    // nothing.
    click(3);
    // Selecting Sales has to switch off what Payroll and Visa allowed, so this also shows that
    // commands and buttons follow a change of selection.
    EXPECT_FALSE(chart.logic().validateCommand(142).enabled);
    EXPECT_FALSE(recon->isEnabled());
    doubleClick(3);
    EXPECT_EQ(opened, (QList<int16_t>{11, 13}));
    // Receivables cannot be reconciled.
    click(2);
    EXPECT_FALSE(recon->isEnabled());
    // Having a register and being open to reconciling are separate: Receivables keeps command 142
    // while the reconcile button is off.
    EXPECT_TRUE(chart.logic().validateCommand(142).enabled);
}

TEST_F(ChartWindowTest, ARenamedAccountIsSortedAgainAtOnce) {
    ChartOfAccountsWindowController& chart = open();
    // Sorted by the name column: top-level accounts by number and name.
    chart.headerClicked(0);
    // A click on the header must have left manual order. In manual order a changed number would
    // not be expected to move the row, and the rest of the test would prove nothing.
    ASSERT_FALSE(chart.logic().manualSortModeSelected());
    // Takes the children of the root directly, so sub-accounts such as Payroll stay out of the
    // comparison.
    const auto topRows = [&] {
        QStringList out;
        for (ObjectFilterProxy* n : chart.logic().root()->childNodes())
            out << n->valueForKey(QStringLiteral("numberAndName")).toString();
        return out;
    };
    ASSERT_EQ(topRows().front(), QStringLiteral("1000 \u2014 Checking"));
    // The manager tells of the change as it does after a save.
    const auto mutated = [](const objects::EdListItemPtr& entry) {
        // Changing the number below only touches the entry. The notice, with that entry as its
        // object, is what tells the open window, and processing events lets the window act on it.
        TFNotice notice;
        notice.name = NOTIFY_OBJMGRITEMMUTATED.toString();
        notice.object = NoticeValue::holding(entry);
        NotificationCenter::defaultCenter().post(notice);
        QApplication::processEvents();
    };
    TFAccount rent = TFAccount::withItemID(5);
    rent.setNumber(QStringLiteral("0900"));
    mutated(rent.entry());
    // "0900" sorts before "1000", so Rent moves from its place near the end, as 6000, to the
    // front, ahead of Checking.
    EXPECT_EQ(topRows().front(), QStringLiteral("0900 \u2014 Rent"));
    EXPECT_EQ(chart.cellText(node(5), QStringLiteral("Name")), QStringLiteral("0900 \u2014 Rent"));
}

TEST_F(ChartWindowTest, TheChartIsOneWindowPerCompany) {
    TFCompanyFileDoc* company = TFCompanyFileDoc::currentCompanyDoc();
    // The chart opened here belongs to the current company document. Without one there is nothing
    // to test, so the test is skipped and does not fail.
    if (!company)
        GTEST_SKIP() << "the fixture's company is not the current document";
    ChartOfAccountsWindowController::install();
    entries::chart::ChartOfAccountsWindow* first = entries::chart::ShowChartOfAccountsList();
    ASSERT_NE(first, nullptr);
    // Asking again must hand back the very same object, not a second window. The accounts list's
    // own show-window message answers 1, as for a window shown.
    EXPECT_EQ(entries::chart::ShowChartOfAccountsList(), first);
    EXPECT_EQ(gpAccntList()->proc(0, kEdProcShowListWindow, 0, 0, 0), 1);
    auto* controller = dynamic_cast<ChartOfAccountsWindowController*>(first);
    ASSERT_NE(controller, nullptr);
    // The company toolbar memorises the window by the chart's stored command.
    const auto* source = dynamic_cast<const ToolbarStoredCommandSource*>(controller);
    ASSERT_NE(source, nullptr);
    const std::unique_ptr<StoredCommand> command = source->storedCommandForNorvaneToolbar();
    ASSERT_TRUE(command);
    // Encodes the command and decodes it again: what comes back must still be the chart's own
    // command type, or a toolbar button stored with the company could not reopen the chart.
    EXPECT_TRUE(dynamic_cast<entries::chart::ChartOfAccountsDisplayWindowStoredCommand*>(
        DecodeStoredCommand(command->encodeWithCoder()).get()));
    controller->close();
    QApplication::processEvents();
    // The window maker is shared by the whole program, so it is taken out again for the tests that
    // follow.
    entries::chart::SetChartOfAccountsWindowMaker({});
}

TEST_F(ChartWindowTest, ANewAccountAddedThroughTheWindowIsStored) {
    ChartOfAccountsWindowController& chart = open();
    // Command 116 is New. It must be on before it is sent, and it needs no selected account, as
    // nothing has been clicked here.
    ASSERT_TRUE(chart.logic().validateCommand(116).enabled);
    chart.logic().handleMenuCommand(116);
    QApplication::processEvents();
    FormWinType* form = accountForm();
    ASSERT_NE(form, nullptr) << "New opens the account form";
    auto* formWindow = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_NE(formWindow, nullptr);
    formWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(formWindow));
    FormObj* name = FormWinGetObj(form, kAccntFormName);
    ASSERT_NE(name, nullptr);
    QWidget* viewer = qobject_cast<QWidget*>(name->viewer());
    QLineEdit* line = qobject_cast<QLineEdit*>(viewer);
    // The field's viewer may be a wrapper, in which case the line edit is looked for among its
    // children.
    if (!line && viewer)
        line = viewer->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    FormWinSelectObj(form, kAccntFormName, kFocusTypeMove);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Savings"));
    QTest::keyClick(line, Qt::Key_Tab);
    FormObj* ok = FormWinGetObj(form, kOKButtonID);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(qobject_cast<QPushButton*>(ok->viewer()), Qt::LeftButton);
    QApplication::processEvents();
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    // accountForm() sees visible forms only, so null here means the form has gone from the screen
    // after OK.
    EXPECT_EQ(accountForm(), nullptr) << "OK closes the form";

    // Read again from the store, the account is there and the chart shows it.
    Reload();
    // Reload() has dropped the window, so the account is looked up in the new list by its name.
    // Its record number was given out on saving and is not known beforehand; 0 means it was not
    // found.
    qint16 saved = 0;
    for (int16_t p = 1; p <= gpAccntList()->count; ++p) {
        const int16_t rec = EdListIndexToItem(gpAccntList(), p, kEdListMainIndex);
        if (const Accnt* a = gpAccntList()->Account(rec); a && a->name == QStringLiteral("Savings"))
            saved = rec;
    }
    ASSERT_GT(saved, 0);
    open();
    ASSERT_NE(node(saved), nullptr);
    // The test typed only a name, so Bank is the type the form supplied by itself. The window is
    // reached through the member because chart refers to the one Reload() destroyed.
    EXPECT_EQ(window->cellText(node(saved), QStringLiteral("Type")), QStringLiteral("Bank"));
}

TEST_F(ChartWindowTest, CopyPutsTheAccountsNumberAndNameOnTheSystemClipboard) {
    ChartOfAccountsWindowController& chart = open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text goes in first, so a copy that does nothing cannot pass by luck.
    clipboard->setText(QStringLiteral("before"));
    click(11);
    QAction* copy = chart.actionMenu()->findChild<QAction*>(QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    // A sub-account is copied with its own number and name, not with the path that flat mode shows
    // for it.
    EXPECT_EQ(clipboard->text(), QStringLiteral("1010 — Payroll"));
    // Copy also fills the program's own scrap with the list and the record number, so both
    // clipboards have to name the same account.
    EXPECT_EQ(ihaScrap().listId, kAccntsListID);
    EXPECT_EQ(ihaScrap().recNum, 11);
    // Without account numbers the name alone.
    EdListSetAccountSettings({false, false});
    click(12);
    copy->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("Petty Cash"));
    // With nothing selected the clipboard stays as it is.
    chart.logic().setSelectedItems({});
    chart.logic().updateSelection();
    clipboard->setText(QStringLiteral("kept"));
    // Calls the action in the logic directly: a disabled menu item would ignore trigger(), and the
    // check would then say nothing about copying with an empty selection.
    chart.logic().performAction(centers::ListAction::Copy);
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
}

TEST_F(ChartWindowTest, TheOnlineColumnsHeaderShowsTheBadge) {
    ChartOfAccountsWindowController& chart = open();
    // Column 3 is the last of the four. Its header has the 10 by 10 badge in place of a title, so
    // the display text must be empty, while columns 0 to 2 have titles and no decoration.
    const QVariant badge = chart.model()->headerData(3, Qt::Horizontal, Qt::DecorationRole);
    ASSERT_TRUE(badge.canConvert<QIcon>());
    const QIcon icon = badge.value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(10, 10)});
    EXPECT_TRUE(chart.model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
    for (int column : {0, 1, 2})
        EXPECT_FALSE(chart.model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).isValid())
            << column;
}

TEST_F(ChartWindowTest, TheChartKeepsItsSettingsUnderItsOwnKeys) {
    UserDefaults& ud = UserDefaults::standardUserDefaults();
    ChartOfAccountsWindowController& chart = open();
    // The company's identifier is the key inside the stored maps. It is copied now because the
    // window is gone when the defaults are read.
    const QString uuid = chart.logic().context().companyUUID;
    chart.viewFilter()->setCurrentIndex(1);
    chart.headerClicked(1);
    chart.logic().setFlatMode(true);
    // The window is closed and destroyed before the defaults are looked at, so what is found there
    // was really written and is not just held by a live window.
    chart.close();
    window.reset();

    // The view selection and the sorting are maps from company to value, so each company keeps its
    // own. Flat mode, checked below, is one plain flag without a company.
    EXPECT_EQ(ud.objectForKey(QStringLiteral("ChartOfAccountsViewSelection")).toMap().value(uuid).toInt(), 1);
    EXPECT_TRUE(ud.objectForKey(QStringLiteral("ChartOfAccountsSortDescriptorsKey"))
                    .toMap()
                    .value(uuid)
                    .toString()
                    .contains(QStringLiteral("accountTypeName")));
    EXPECT_TRUE(ud.boolForKey(QStringLiteral("ChartOfAccountsFlatMode")));
    EXPECT_EQ(ud.objectForKey(QStringLiteral("ChartOfAccounts:") + uuid).typeId(), QMetaType::QVariantMap);
    // These are the names with "List" in them that the layout would give. The chart must leave
    // them unset, or its settings would be split over two sets of keys.
    for (const char* layoutKey : {"ChartOfAccountsListViewSelection", "ChartOfAccountsListSortDescriptorsKey",
                                  "ChartOfAccountsListFlatMode"})
        EXPECT_FALSE(ud.objectForKey(QString::fromLatin1(layoutKey)).isValid()) << layoutKey;
    EXPECT_FALSE(ud.objectForKey(QStringLiteral("ChartOfAccountsList:") + uuid).isValid());
    // The other list windows keep the keys their layout names make.
    const centers::ListWindowSettings::Keys classes = centers::ListWindowSettings::keysForPrefix("Class");
    // With the prefix "Class" the keys do contain "List", unlike the chart's
    // "ChartOfAccountsViewSelection" above.
    EXPECT_EQ(classes.viewSelection, QStringLiteral("ClassListViewSelection"));
    EXPECT_EQ(classes.flatMode, QStringLiteral("ClassListFlatMode"));

    // Opened again, the chart reads them back.
    open();
    EXPECT_EQ(window->logic().viewSelection(), 1u);
    EXPECT_EQ(window->viewFilter()->currentIndex(), 1);
    EXPECT_TRUE(window->logic().flatMode());
    // Manual order would ignore the stored column, so it is ruled out before the first sort key is
    // read. The "accountTypeName" key comes from the click on header 1.
    ASSERT_FALSE(window->logic().manualSortModeSelected());
    EXPECT_EQ(window->logic().sorting().sortDescriptors().front().keyPath, QStringLiteral("accountTypeName"));
    window->logic().setFlatMode(false);
}

TEST_F(ChartWindowTest, ThePictureOfTheChart) {
    ChartOfAccountsWindowController& chart = open();
    chart.widget()->resize(520, 380);
    click(11);
    // Gives the window 200 ms to paint its new size and the selected row before the picture is
    // taken.
    QTest::qWait(200);
    // The picture goes to the folder named in TF_SCREENSHOT_DIR, or to the system's temporary
    // folder when that is unset or empty. The folder is made if it is not there.
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/chart_of_accounts.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(chart.widget(), {}, path, true)) << path.toStdString();
}

} // namespace
