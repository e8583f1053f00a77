// The vendor center on a company file, started as the program starts and opened by Vendors > Vendor
// Center: a vendor made by New (typed, saved), a bill started for it from the new-transaction button and
// recorded, the vendor made inactive, another deleted and brought back by Undo, each step read back on a
// fresh connection; the selection across additions, removals and searches; the two shapes and their
// frames; what an opening restores; the transaction pane over recorded bills and the account items of
// checks and cards as the chart of accounts changes; the commands' rules and outputs; dropped cards and
// the map. Under the virtual display (tests labelled screenshot) pictures of the center with bills and
// totals and of the list shape are written.

#include "../../entries/ui/NameKindFixture.h"
#include "../../support/Screenshot.h"

#include "app/base/UndoManager.h"
#include "app/document/SavedDesktop.h"
#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/names/ui/VendorCenterWindow.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTabSet.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/DateType.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "entries/TFAccount.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "prefs/Prefs.h"
#include "purchases/PurchaseForm.h"
#include "records/SpecialAccounts.h"
#include "setup/PrefsWindowModel.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using centers::VendorCenterWindowController;
namespace VendorCmd = centers::VendorCmd;
using programtest::turn;

const DateType kToday(16, 3, 111); // Wednesday 16 March 2011

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Answers the map's URL without a browser or a network.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

class VendorCenterTest : public nametest::NameKindFixture {
protected:
    void SetUp() override {
        SetTodayOverride(kToday);
        NameKindFixture::SetUp();
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        expense = addAccount("Office Supplies", 12);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        payables = int16_t(FindSpecialAccnt(*c, 3, false));
        turn();
        ASSERT_TRUE(expense > 0 && payables > 0);
    }
    void TearDown() override {
        if (auto* w = center())
            w->close();
        NameKindFixture::TearDown();
        SetTodayOverride(std::nullopt);
    }
    VendorCenterWindowController* center() const {
        return centers::FindListWindow<VendorCenterWindowController>(doc);
    }
    VendorCenterWindowController* open() {
        QAction* a = main().menuBar()->findChild<QAction*>(QStringLiteral("vendorCenter:"));
        EXPECT_NE(a, nullptr);
        if (!a)
            return nullptr;
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
        turn();
        return center();
    }
    // A bill of the vendor, recorded through the transaction engine.
    void bill(int16_t vendor, int64_t cents, DateType due, const char* number) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 9;
        TransType& t = *e->newT;
        t.date = DateType(1, 3, 111);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = payables;
        t.targs[0].amount = money(-cents);
        t.targs[0].name = vendor;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[0].dueDate = due;
        t.targs[1].accnt = expense;
        t.targs[1].amount = money(cents);
        t.targs[1].name = vendor;
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    static int16_t addVendor(const char* name, const std::function<void(Name&)>& fill = {}) {
        return addName(QString::fromLatin1(name), 1, fill);
    }
    static int16_t writeAccount(int16_t recNum, const std::function<void(Accnt&)>& fill) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        Accnt a;
        if (recNum > 0 && !c->readRecord(*gpAccntList(), recNum, a))
            return 0;
        fill(a);
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpAccntList(), 0, recNum, a);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    static void setPrefs(const std::function<void(Prefs&)>& change) {
        UndoManager undo;
        setup::PrefsEditSession session(*PrefGetPref(), undo, {});
        change(*PrefGetPref());
        session.close();
        turn();
    }
    static QStringList rows(VendorCenterWindowController* w) {
        QStringList out;
        for (centers::ObjectFilterProxy* n : w->logic().visibleRows())
            out << n->representedObject()->name();
        return out;
    }
    static QStringList paneColumn(VendorCenterWindowController* w, const QString& id) {
        QStringList out;
        for (int r = 0; r < w->paneView().model()->rowCount(); ++r)
            out << w->paneView().model()->cellText(r, id);
        return out;
    }
    static QStringList shownColumns(VendorCenterWindowController* w) {
        QStringList out;
        centers::CenterPaneTableModel* m = w->paneView().model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!w->paneView().table()->isColumnHidden(c))
                out << m->columnIDs()[c];
        return out;
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static void choose(QComboBox* box, const QString& text) {
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
        turn();
    }
    void select(std::initializer_list<int16_t> ids) {
        centers::VendorCenterLogic& logic = center()->vendorLogic();
        std::vector<objects::EdListItemPtr> s;
        for (int16_t id : ids)
            s.push_back(logic.context().lookup(id));
        logic.setSelectedItems(s);
        logic.updateSelection();
        turn();
    }
    static std::vector<qint16> selectedIDs(VendorCenterWindowController* w) {
        std::vector<qint16> out;
        for (const auto& e : w->logic().selectedItems())
            out.push_back(e->itemID());
        return out;
    }
    // Makes a vendor with the center's New: the name typed into the window that opens, then OK.
    int16_t newByWindow(VendorCenterWindowController* w, const QString& text) {
        const std::vector<entries::NameEditWindow*> before = windows();
        w->logic().handleMenuCommand(centers::ListCmd::New);
        turn();
        entries::NameEditWindow* made = nullptr;
        for (entries::NameEditWindow* n : windows())
            if (std::find(before.begin(), before.end(), n) == before.end())
                made = n;
        EXPECT_NE(made, nullptr);
        if (!made)
            return 0;
        typeInto(made, "name", text);
        click(made, "save");
        turn();
        return findName(text);
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t expense = 0, payables = 0;
};

QLineEdit* lineOf(QObject* viewer) {
    if (auto* combo = qobject_cast<QComboBox*>(viewer))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(viewer);
}

QLineEdit* formLine(centers::TransWindowController* w, int16_t id) {
    FormObj* o = w->formWin() ? FormWinGetObj(w->formWin(), id) : nullptr;
    return o ? lineOf(o->viewer()) : nullptr;
}

void typeLine(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(field);
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    turn();
}

void typeExpenseAccount(centers::TransWindowController* w, const QString& text) {
    auto* t = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), PurchObj::kExpenseTable));
    ASSERT_TRUE(t);
    PeloraTable* g = t->peloraTable();
    ASSERT_TRUE(g->selectRow(0, true, 0));
    turn();
    QLineEdit* field = lineOf(TableGetObj(g, 0)->viewer());
    ASSERT_TRUE(field);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    turn();
}

QAction* newTransactionItem(VendorCenterWindowController* w, const QString& title) {
    QMenu* menu = w->paneView().addButton()->menu();
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text() == title)
            return a;
    return nullptr;
}

TEST_F(VendorCenterTest, MakesABillForANewVendorThenInactiveDeleteAndUndo) {
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Vendor Center"));
    EXPECT_FALSE(w->listOnlyMode());

    const int16_t acme = newByWindow(w, QStringLiteral("Acme Paper"));
    ASSERT_GT(acme, 0);
    ASSERT_TRUE(stored(acme));
    EXPECT_EQ(stored(acme)->type, 1);
    const int16_t birch = newByWindow(w, QStringLiteral("Birch Timber"));
    ASSERT_GT(birch, 0);
    // The vendor added is selected.
    EXPECT_EQ(selectedIDs(w), std::vector<qint16>{birch});
    EXPECT_EQ(rows(w), (QStringList{"Acme Paper", "Birch Timber"}));

    // A bill from the new-transaction button opens with the vendor; recorded, it shows under Bills, Open.
    select({acme});
    QAction* enterBill = newTransactionItem(w, QStringLiteral("Enter Bill"));
    ASSERT_NE(enterBill, nullptr);
    ASSERT_TRUE(enterBill->isEnabled());
    enterBill->trigger();
    turn();
    auto* form = centers::TransWindowController::windowOfKind(doc, centers::TransKind::Bill);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(formLine(form, PurchObj::kPayee), nullptr);
    EXPECT_EQ(formLine(form, PurchObj::kPayee)->text(), QStringLiteral("Acme Paper"));
    typeLine(formLine(form, PurchObj::kAmount), QStringLiteral("240.00"));
    typeExpenseAccount(form, QStringLiteral("Office Supplies"));
    auto* save = qobject_cast<QAbstractButton*>(FormWinGetObj(form->formWin(), 54)->viewer());
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 9 AND ZISSOURCE = 1;")),
              QStringLiteral("1"));
    w->widget()->activateWindow();
    select({acme});
    choose(w->paneView().showMenu(), QStringLiteral("Bills"));
    choose(w->paneView().filterByMenu(), QStringLiteral("Open"));
    EXPECT_EQ(paneColumn(w, "absAmount"), (QStringList{"240.00", "240.00"})); // the bill and the total
    EXPECT_EQ(w->vendorLogic().cellText(*w->logic().selectedItems().front(), QStringLiteral("Balance")),
              QStringLiteral("240.00"));

    // Inactive, read back on a fresh connection.
    w->logic().handleMenuCommand(centers::ListCmd::MakeActiveInactive);
    turn();
    failShown();
    EXPECT_TRUE(stored(acme)->GetIsHidden());

    // Deleted with undo and redo.
    select({birch});
    w->logic().handleMenuCommand(centers::ListCmd::Delete);
    turn();
    alertTexts(); // the list engine asks first
    EXPECT_FALSE(stored(birch));
    UndoManager& undo = w->logic().undoManager();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete Vendor"));
    undo.undo();
    turn();
    const int16_t back = findName(QStringLiteral("Birch Timber"));
    ASSERT_GT(back, 0);
    EXPECT_EQ(stored(back)->type, 1);
    ASSERT_TRUE(undo.canRedo());
    undo.redo();
    turn();
    EXPECT_EQ(alertTexts().size(), 1u); // asked again
    EXPECT_FALSE(stored(back));
    failShown();
}

// A vendor added anywhere is selected; a removal selects the row above (the next for the first, none
// for the last); a search that hides the selection empties it and clearing it brings it back.
TEST_F(VendorCenterTest, TheSelectionFollowsAdditionsRemovalsAndSearches) {
    const int16_t alder = addVendor("Alder");
    const int16_t birch = addVendor("Birch");
    const int16_t cedar = addVendor("Cedar");
    addVendor("Dogwood");
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(selectedIDs(w), std::vector<qint16>{alder}); // the first row
    const int16_t elm = addVendor("Elm");                  // not through the center
    EXPECT_EQ(selectedIDs(w), std::vector<qint16>{elm});

    centers::VendorCenterLogic& logic = w->vendorLogic();
    const auto remove = [&](int16_t id) {
        select({id});
        ASSERT_FALSE(logic.doDelete(logic.context().lookup(id)).has_value());
        turn();
        alertTexts();
    };
    remove(cedar);
    EXPECT_EQ(selectedIDs(w), std::vector<qint16>{birch});
    remove(alder);
    EXPECT_EQ(selectedIDs(w), std::vector<qint16>{birch});
    EXPECT_EQ(rows(w), (QStringList{"Birch", "Dogwood", "Elm"}));
    remove(elm);
    EXPECT_TRUE(selectedIDs(w).empty());

    select({birch});
    logic.setSearchString(QStringLiteral("dog"));
    turn();
    EXPECT_EQ(rows(w), QStringList{"Dogwood"});
    EXPECT_TRUE(selectedIDs(w).empty());
    logic.setSearchString(QString());
    turn();
    EXPECT_EQ(selectedIDs(w), std::vector<qint16>{birch});
}

TEST_F(VendorCenterTest, OneWindowTwoShapesEachItsFrame) {
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    QRect listFrame;
    ASSERT_TRUE(centers::GetFrameFromDefaults(QStringLiteral("VendorListWindowFrameKey"), listFrame));
    EXPECT_EQ(listFrame.width(), 350);
    w->setFrame(QRect(QPoint(40, 30), QSize(1000, 600)));
    turn();
    const QPoint topLeft = w->frame().topLeft();
    EXPECT_GE(w->widget()->minimumWidth(), w->listMinimumWidth() + 450 + 50);
    EXPECT_EQ(w->widget()->minimumHeight(), 350);
    EXPECT_TRUE(w->outline()->isColumnHidden(2)); // Notes only in the list shape

    // The names list's Show List for vendors switches the one window to the list shape.
    EXPECT_NE(EdListOpenListWindow(kNamesListID, 2), 0);
    turn();
    EXPECT_EQ(center(), w);
    EXPECT_TRUE(w->listOnlyMode());
    EXPECT_EQ(w->frame().width(), 350);
    EXPECT_EQ(w->frame().topLeft(), topLeft);
    EXPECT_FALSE(w->rightPane()->isVisible()); // no divider to drag
    EXPECT_EQ(w->widget()->minimumWidth(), 300);
    EXPECT_FALSE(w->outline()->isColumnHidden(2));
    // A move in the list shape changes its frame only.
    QRect centerBefore;
    ASSERT_TRUE(centers::GetFrameFromDefaults(QStringLiteral("VendorCenterWindowFrameKey"), centerBefore));
    w->setFrame(QRect(QPoint(60, 50), w->frame().size()));
    turn();
    ASSERT_TRUE(centers::GetFrameFromDefaults(QStringLiteral("VendorListWindowFrameKey"), listFrame));
    EXPECT_EQ(listFrame.topLeft(), QPoint(60, 50));
    QRect centerAfter;
    ASSERT_TRUE(centers::GetFrameFromDefaults(QStringLiteral("VendorCenterWindowFrameKey"), centerAfter));
    EXPECT_EQ(centerAfter, centerBefore);

    // The toolbar's command of the list shape reopens the list shape; the center's the center.
    std::unique_ptr<StoredCommand> command =
        DecodeStoredCommand(w->storedCommandForNorvaneToolbar()->encodeWithCoder());
    w->setListOnlyMode(false);
    turn();
    EXPECT_EQ(w->frame().width(), 1000);
    EXPECT_EQ(w->frame().topLeft(), QPoint(60, 50));
    EXPECT_TRUE(w->rightPane()->isVisible());
    EXPECT_EQ(w->vendorLogic().listToggleTitle(), QStringLiteral("Show Full Vendor List Only"));
    ASSERT_NE(command, nullptr);
    command->execute();
    turn();
    EXPECT_TRUE(w->listOnlyMode());
    EXPECT_EQ(w->vendorLogic().listToggleTitle(), QStringLiteral("Show Vendor List and Details"));
    EXPECT_EQ(center(), w);
    // Growing the center gives the width to the right pane, the height to the transactions.
    w->setListOnlyMode(false);
    turn();
    const int list = w->listSplitter()->sizes().value(0);
    const int detail = w->detailSplitter()->sizes().value(0);
    w->setFrame(QRect(w->frame().topLeft(), QSize(1100, 700)));
    turn();
    EXPECT_EQ(w->listSplitter()->sizes().value(0), list);
    EXPECT_EQ(w->detailSplitter()->sizes().value(0), detail);
    // At the narrowest the right pane keeps its 450.
    w->setFrame(QRect(w->frame().topLeft(), QSize(w->widget()->minimumWidth() - 100, 600)));
    turn();
    EXPECT_GE(w->listSplitter()->sizes().value(1), 450);
}

// The grabber drags the list divider within its limits in the center shape (the add-transaction button
// following 20 right of it) and does nothing in the list shape; transaction columns are kept as resized
// in the center shape only; Tab leaves the list for the transactions, or for the search field in the
// list shape; the
// window's maximize zooms it to the company's window area, clear of the toolbar, and a second zoom brings
// the old frame back.
TEST_F(VendorCenterTest, GrabberTabOrderAndZoom) {
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    w->setFrame(QRect(QPoint(20, 20), QSize(1000, 600)));
    turn();
    QWidget* grabber = w->grabber();
    ASSERT_NE(grabber, nullptr);
    ASSERT_TRUE(grabber->isVisible());
    EXPECT_TRUE(w->listPane()->isAncestorOf(grabber));
    const auto listWidth = [w] { return w->listSplitter()->sizes().value(0); };
    const auto drag = [grabber](int dx) {
        const QPoint from = grabber->rect().center();
        const QPoint to = from + QPoint(dx, 0);
        QTest::mousePress(grabber, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(grabber->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(grabber, &move);
        QTest::mouseRelease(grabber, Qt::LeftButton, {}, to);
        turn();
    };
    QTreeView* list = w->outline();
    auto* table = w->widget()->findChild<QTableView*>(QStringLiteral("xactionTableView"));
    ASSERT_NE(table, nullptr);
    const int start = listWidth();
    drag(60);
    EXPECT_EQ(listWidth(), start + 60);
    QRect stored;
    int storedList = 0;
    int storedDetail = 0;
    ASSERT_TRUE(centers::GetFrameFromDefaults(QStringLiteral("VendorCenterWindowFrameKey"), stored,
                                              &storedList, &storedDetail));
    EXPECT_EQ(storedList, start + 60);
    // The add-transaction button stays 20 right of the divider.
    QWidget* add = w->paneView().addButton();
    EXPECT_EQ(add->mapTo(w->widget(), QPoint(0, 0)).x(), listWidth() + w->listSplitter()->handleWidth() + 20);
    drag(-2000);
    EXPECT_EQ(listWidth(), w->listMinimumWidth());
    drag(5000);
    EXPECT_EQ(w->listSplitter()->sizes().value(1), 450);

    const auto tabFromList = [w, list] {
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_Tab);
        turn();
        return w->widget()->focusWidget();
    };
    EXPECT_EQ(tabFromList(), table);

    // A column resized in the center shape is kept at once; in the list shape nothing is kept.
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString columnsKey = w->pane().headerStateKey();
    table->horizontalHeader()->resizeSection(1, 140);
    const QVariant kept = defaults.objectForKey(columnsKey);
    ASSERT_TRUE(kept.isValid());
    QHeaderView reread(Qt::Horizontal);
    reread.setModel(table->model());
    ASSERT_TRUE(reread.restoreState(QByteArray::fromBase64(kept.toString().toLatin1())));
    EXPECT_EQ(reread.sectionSize(1), 140);

    w->setListOnlyMode(true);
    turn();
    table->horizontalHeader()->resizeSection(1, 90);
    EXPECT_EQ(defaults.objectForKey(columnsKey), kept);
    const QRect listShape = w->frame();
    drag(80);
    EXPECT_EQ(w->frame(), listShape);
    EXPECT_EQ(tabFromList(), w->searchField());
    w->setListOnlyMode(false);
    turn();
    EXPECT_EQ(tabFromList(), table);

    const QRect before = w->frame();
    CompanyWindowArea::maximize(w->widget());
    QWidget* shown = CompanyWindowArea::frameOf(w->widget());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !shown->isMaximized() && w->frame() == w->standardFrame(); }, 10000));
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(w->widget())) {
        EXPECT_EQ(w->frame(), QRect(QPoint(0, 0), sub->mdiArea()->viewport()->size()));
    }
    NorvaneToolbarController::sharedInstance().setToolbarVisible(true);
    turn();
    if (auto* bar = main().findChild<QToolBar*>(QStringLiteral("companyToolbarBar"));
        bar && bar->isVisible()) {
        const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const QRect windowOnScreen(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        EXPECT_FALSE(barOnScreen.intersects(windowOnScreen));
    }
    w->zoom();
    turn();
    EXPECT_EQ(w->frame(), before);
}

// The first view follows the company's hide-inactive setting of pop-up 15040; the chosen view and sort
// are kept for the company; the show menu comes back with its kind's columns; the Sync column follows
// the preference without reopening.
TEST_F(VendorCenterTest, WhatAnOpeningRestores) {
    addVendor("Alder");
    addVendor("Old", [](Name& n) { n.SetIsHidden(true); });
    const int16_t birch = addVendor("Birch");
    bill(birch, 5000, DateType(1, 4, 111), "B-1");
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        ASSERT_TRUE(SaveHideInactiveOption(c.get(), 15040, true));
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("VendorCenterShowFilterMenuSelection"), 4); // Bills in the menu
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->viewFilter()->currentText(), QStringLiteral("Active Vendors"));
    EXPECT_EQ(rows(w), (QStringList{"Alder", "Birch"}));
    EXPECT_EQ(w->paneView().showMenu()->currentText(), QStringLiteral("Bills"));
    EXPECT_EQ(shownColumns(w), (QStringList{"vendorName", "documentReference", "date", "dueDate", "aging",
                                            "absAmount", "absOpenBalance"}));
    EXPECT_TRUE(w->outline()->isColumnHidden(3)); // Sync, while sync is off

    // Sorted by balance, the view of open balances; both kept for this company.
    w->headerClicked(1);
    w->headerClicked(1); // descending
    EXPECT_EQ(rows(w), (QStringList{"Birch", "Alder"}));
    w->logic().setViewSelection(centers::kVendorsWithOpenBalances);
    EXPECT_EQ(rows(w), QStringList{"Birch"});
    const QString uuid = doc->companyUUID();
    w->close();
    turn();
    // Reopened as the toolbar's button does.
    w = VendorCenterWindowController::showVendorCenter();
    turn();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->logic().viewSelection(), unsigned(centers::kVendorsWithOpenBalances));
    ASSERT_FALSE(w->logic().sorting().sortDescriptors().isEmpty());
    EXPECT_EQ(w->logic().sorting().sortDescriptors().front().keyPath,
              QLatin1String(centers::VendorCenterLogic::kBalanceKey));
    EXPECT_FALSE(w->logic().sorting().sortDescriptors().front().ascending);
    // Another company's center reads nothing of this one's.
    EXPECT_FALSE(centers::ListWindowSettings::sortDescriptors(
                     w->logic().settingsKeys(), uuid + QStringLiteral("x"), w->logic().sortableKeys())
                     .has_value());

    // The column follows the preference's notice without reopening.
    bool syncOn = true;
    w->vendorLogic().hooks().syncOn = [&] { return syncOn; };
    const auto prefsChanged = [] {
        NotificationCenter::defaultCenter().post(TFNotice{NOTIFY_PREFSCHANGED.toString(), {}, {}});
        turn();
    };
    prefsChanged();
    EXPECT_FALSE(w->outline()->isColumnHidden(3));
    syncOn = false;
    prefsChanged();
    EXPECT_TRUE(w->outline()->isColumnHidden(3));
}

// Bills narrowed to the open and the overdue ones (a bill due today is not overdue) with their totals;
// the account items of checks and cards follow renames, removals, new accounts and the numbering.
TEST_F(VendorCenterTest, BillsTotalsAndTheAccountItemsFollowTheChart) {
    const int16_t acme = addVendor("Acme");
    bill(acme, 10000, DateType(15, 3, 111), "B-1");
    bill(acme, 2550, kToday, "B-2");
    const int16_t checking = addAccount("Checking", 0, "1000");
    const int16_t petty = writeAccount(0, [](Accnt& a) {
        a.name = QStringLiteral("Petty Cash");
        a.type = 0;
        a.subLevel = 1;
    });
    ASSERT_GT(petty, 0);
    ASSERT_GT(writeAccount(petty, [&](Accnt& a) { a.parent = checking; }), 0);
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    select({acme});
    EXPECT_EQ(w->paneView().showMenu()->findText(QStringLiteral("Balance Details")), -1);
    EXPECT_EQ(w->paneView().showMenu()->count(), 11);
    choose(w->paneView().showMenu(), QStringLiteral("Bills"));
    EXPECT_EQ(items(w->paneView().filterByMenu()), (QStringList{"Show All", "Open", "Overdue"}));
    QStringList amounts = paneColumn(w, "absAmount");
    EXPECT_EQ(amounts.takeLast(), QStringLiteral("125.50"));
    amounts.sort();
    EXPECT_EQ(amounts, (QStringList{"100.00", "25.50"}));
    choose(w->paneView().filterByMenu(), QStringLiteral("Overdue"));
    EXPECT_EQ(paneColumn(w, "absAmount"), (QStringList{"100.00", "100.00"}));
    EXPECT_EQ(paneColumn(w, "documentReference").value(0), QStringLiteral("B-1"));
    choose(w->paneView().showMenu(), QStringLiteral("Checks"));
    EXPECT_TRUE(w->paneView().noTransactionsText()->text().contains(QStringLiteral("\"Checks\"")));

    QComboBox* by = w->paneView().filterByMenu();
    EXPECT_EQ(items(by), (QStringList{"Show All Bank Accounts", "Checking", "    Petty Cash"}));
    // A notice about another kind of entry changes nothing.
    addVendor("Zenith");
    EXPECT_EQ(by->itemText(0), QStringLiteral("Show All Bank Accounts"));
    // The chosen account keeps its item under its new name.
    choose(by, QStringLiteral("Checking"));
    ASSERT_GT(writeAccount(checking, [](Accnt& a) { a.name = QStringLiteral("Main Checking"); }), 0);
    EXPECT_EQ(items(by), (QStringList{"All Bank Accounts", "Main Checking", "    Petty Cash"}));
    EXPECT_EQ(by->currentText(), QStringLiteral("Main Checking"));
    // The numbering retitles every account item.
    setPrefs([](Prefs& p) { p.setUseANumbers(true); });
    EXPECT_EQ(by->itemText(1), entries::TFAccount::numberAndNameOf(QStringLiteral("1000"),
                                                                   QStringLiteral("Main Checking"), true));
    EXPECT_EQ(by->currentIndex(), 1);
    setPrefs([](Prefs& p) { p.setUseANumbers(false); });
    EXPECT_EQ(by->itemText(1), QStringLiteral("Main Checking"));
    // A deleted account's item goes.
    choose(by, QStringLiteral("    Petty Cash"));
    centers::EdListWindowEngine accounts(kAccntsListID);
    ASSERT_EQ(accounts.deleteEntry(petty, nullptr).outcome, centers::ListWindowEngine::DeleteResult::Deleted);
    turn();
    alertTexts();
    EXPECT_EQ(items(by), (QStringList{"All Bank Accounts", "Main Checking"}));
    EXPECT_EQ(by->currentIndex(), 0);

    // A new card account enters both card kinds, indented under its parent, in chart order.
    const int16_t visa = addAccount("Visa", 6);
    ASSERT_GT(writeAccount(0,
                           [&](Accnt& a) {
                               a.name = QStringLiteral("Travel Card");
                               a.type = 6;
                               a.parent = visa;
                               a.subLevel = 1;
                           }),
              0);
    for (const char* kind : {"Credit Card Charges", "Credit Card Credits"}) {
        choose(w->paneView().showMenu(), QString::fromLatin1(kind));
        EXPECT_EQ(items(by), (QStringList{"All Credit Card Accounts", "Visa", "    Travel Card"})) << kind;
    }

    // The picture, under the virtual display.
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    select({acme});
    choose(w->paneView().showMenu(), QStringLiteral("Bills"));
    choose(w->paneView().filterByMenu(), QStringLiteral("Show All"));
    w->setFrame(QRect(w->frame().topLeft(), QSize(1180, 640)));
    turn();
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/vendor-center.png"), true));
    w->setListOnlyMode(true);
    turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/vendor-list.png"), true));
}

// A quick-report, print and use service that record what they were asked.
struct Services : centers::ListQuickReportService, centers::ListPrintService, centers::ListUseService {
    void quickReport(int, int16_t, qint16 id, int kind, const std::vector<qint16>& ids) override {
        reported = kind == 1 ? ids : std::vector<qint16>{id};
    }
    bool printList(PopUpList& popup, int32_t count, const QString& title, const QString&) override {
        printedTitle = title;
        for (int32_t r = 0; r < count; ++r)
            printed.push_back(popup.windowRowRecord(r));
        return true;
    }
    QObject* windowBehind(QObject*) override { return nullptr; }
    void pasteInto(QObject* window) override {
        into = window;
        pasted = ihaScrap();
    }
    std::vector<qint16> reported;
    std::vector<int16_t> printed;
    QString printedTitle;
    QObject* into = nullptr;
    EdListScrap pasted;
};

// The engine with a commit that fails.
struct FailingEngine : centers::EdListWindowEngine {
    FailingEngine() : EdListWindowEngine(kNamesListID) {}
    QString setActive(const std::vector<qint16>&, bool) override {
        return QStringLiteral("The disk is full.");
    }
};

TEST_F(VendorCenterTest, CommandsRulesTitlesAndOutputs) {
    const int16_t alder = addVendor("Alder");
    const int16_t birch = addVendor("Birch", [](Name& n) { n.shouldSync = true; });
    const int16_t cedar = addVendor("Cedar");
    addVendor("Dogwood");
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    centers::VendorCenterLogic& logic = w->vendorLogic();
    Services services;
    logic.context().services.report = &services;
    logic.context().services.print = &services;
    logic.context().services.use = &services;
    QObject form;
    std::vector<std::pair<int16_t, int16_t>> opened;
    logic.hooks().newTransaction = [&](int16_t view, int16_t code) {
        opened.push_back({view, code});
        return &form;
    };
    bool inventory = false;
    logic.hooks().inventoryOn = [&] { return inventory; };

    // Titles while a menu is open.
    select({alder});
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::Edit).title, QStringLiteral("Edit Vendor"));
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::New).title, QStringLiteral("New Vendor"));
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::Delete).title, QStringLiteral("Delete Vendor"));
    EXPECT_EQ(logic.validateAction(centers::ListAction::Copy).title, QStringLiteral("Copy Vendor"));
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::SaveAsText).title,
              QStringLiteral("Save Vendor List as Text..."));
    logic.menuDidClose();
    EXPECT_FALSE(logic.validateCommand(centers::ListCmd::Resort).enabled);
    EXPECT_FALSE(logic.canDragAndDrop());

    // Which purchase actions are on: a bill needs one vendor; orders and receipts need inventory only.
    struct Case {
        std::vector<int16_t> selected;
        bool inventory;
        bool bill, order;
    };
    for (const Case& c : {Case{{}, true, false, true}, Case{{alder, cedar}, true, false, true},
                          Case{{alder}, false, true, false}, Case{{}, false, false, false}}) {
        std::vector<objects::EdListItemPtr> s;
        for (int16_t id : c.selected)
            s.push_back(logic.context().lookup(id));
        logic.setSelectedItems(s);
        inventory = c.inventory;
        EXPECT_EQ(logic.validateCommand(VendorCmd::EnterBill).enabled, c.bill) << c.selected.size();
        EXPECT_EQ(logic.validateCommand(VendorCmd::BillCredit).enabled, c.bill);
        for (int tag : {VendorCmd::PurchaseOrder, VendorCmd::ReceiveItems,
                        VendorCmd::ReceiveItemsAndEnterBill, VendorCmd::ReceiveBillForItems})
            EXPECT_EQ(logic.validateCommand(tag).enabled, c.order) << tag << " " << c.selected.size();
    }

    // A new bill gets the vendor; the user's clipboard stays. With none selected the order opens empty.
    inventory = true;
    ihaScrap() = EdListScrap{7, 0, 3, 9};
    select({cedar});
    logic.handleMenuCommand(VendorCmd::EnterBill);
    EXPECT_EQ(services.into, &form);
    EXPECT_EQ(services.pasted.listId, kNamesListID);
    EXPECT_EQ(services.pasted.view, 2);
    EXPECT_EQ(services.pasted.recNum, cedar);
    EXPECT_EQ(ihaScrap().listId, 7);
    EXPECT_EQ(ihaScrap().recNum, 3);
    logic.handleMenuCommand(VendorCmd::ReceiveItemsAndEnterBill);
    services.into = nullptr;
    logic.setSelectedItems({});
    logic.handleMenuCommand(VendorCmd::PurchaseOrder);
    EXPECT_EQ(services.into, nullptr);
    EXPECT_EQ(ihaScrap().listId, 7);
    EXPECT_EQ(opened, (std::vector<std::pair<int16_t, int16_t>>{{9, 0}, {9, 263}, {17, 0}}));

    // A quick report of three vendors covers exactly those three.
    select({alder, birch, cedar});
    logic.handleMenuCommand(centers::ListCmd::QuickReport);
    std::vector<qint16> ids = services.reported;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint16>{alder, birch, cedar}));

    // Sync marks: one of three marked marks all three; then the item reads Unsync. Hidden with sync off.
    bool syncOn = true;
    logic.hooks().syncOn = [&] { return syncOn; };
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(VendorCmd::ToggleSync).title,
              QStringLiteral("Sync Vendor(s) With Address Book"));
    logic.handleMenuCommand(VendorCmd::ToggleSync);
    turn();
    for (int16_t id : {alder, birch, cedar})
        EXPECT_TRUE(stored(id)->shouldSync) << id;
    // A synced vendor's Sync cell shows the picture with its tool tip.
    const QModelIndexList found = w->model()->match(w->model()->index(0, 0), Qt::DisplayRole,
                                                    QStringLiteral("Birch"), 1, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.front().siblingAtColumn(3).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Synced with Address Book"));
    EXPECT_FALSE(found.front().siblingAtColumn(3).data(Qt::DecorationRole).isNull());
    select({alder, birch, cedar});
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(VendorCmd::ToggleSync).title,
              QStringLiteral("Unsync Vendor(s) With Address Book"));
    logic.menuDidClose();
    syncOn = false;
    EXPECT_TRUE(logic.validateCommand(VendorCmd::ToggleSync).hidden);
    EXPECT_FALSE(logic.validateCommand(VendorCmd::ToggleSync).enabled);

    // One active and one inactive: Inactive makes both inactive; a failed commit is shown, nothing changes.
    ASSERT_GT(addVendor("Elder", [](Name& n) { n.SetIsHidden(true); }), 0);
    const int16_t elder = findName(QStringLiteral("Elder"));
    select({alder, elder});
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::MakeActiveInactive).title,
              QStringLiteral("Make Vendor(s) Inactive"));
    logic.menuDidClose();
    FailingEngine failing;
    centers::ListWindowEngine* engine = logic.context().engine;
    logic.context().engine = &failing;
    logic.handleMenuCommand(centers::ListCmd::MakeActiveInactive);
    EXPECT_EQ(alertTexts().size(), 1u);
    EXPECT_FALSE(stored(alder)->GetIsHidden());
    logic.context().engine = engine;
    logic.handleMenuCommand(centers::ListCmd::MakeActiveInactive);
    turn();
    failShown();
    EXPECT_TRUE(stored(alder)->GetIsHidden());
    EXPECT_TRUE(stored(elder)->GetIsHidden());
    select({alder, elder});
    logic.menuWillOpen();
    EXPECT_EQ(logic.validateCommand(centers::ListCmd::MakeActiveInactive).title,
              QStringLiteral("Make Vendor(s) Active"));
    logic.menuDidClose();

    // The printed list holds the rows shown (view and search applied), in the list's order.
    logic.setViewSelection(1); // active
    logic.setSearchString(QStringLiteral("d"));
    logic.printList();
    EXPECT_EQ(services.printedTitle, QStringLiteral("Vendor List"));
    EXPECT_EQ(services.printed, (std::vector<int16_t>{cedar, findName(QStringLiteral("Dogwood"))}));
}

// Dropped cards become vendors named as their flags say, marked for sync only while sync is on; the map
// opens the vendor's address in the browser.
TEST_F(VendorCenterTest, DroppedCardsBecomeVendorsAndTheMapOpens) {
    VendorCenterWindowController* w = open();
    ASSERT_NE(w, nullptr);
    const QString file = dir.filePath(QStringLiteral("two.vcf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lind;Ada;;;\r\nFN:Ada Lind\r\nORG:Lind Print\r\n"
                "TEL;TYPE=WORK:555-0101\r\nADR;TYPE=WORK:;;12 Mill Road;Springfield;IL;62704;USA\r\n"
                "END:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Hart;Ben;;;\r\nFN:Ben Hart\r\nORG:Hart Tools\r\n"
                "X-ABShowAs:COMPANY\r\nEND:VCARD\r\n");
    }
    bool syncOn = true;
    w->vendorLogic().hooks().syncOn = [&] { return syncOn; };
    const auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        ASSERT_TRUE(w->model()->canDropMimeData(&data, Qt::CopyAction, -1, 0, {}));
        w->model()->dropMimeData(&data, Qt::CopyAction, -1, 0, {});
        turn();
    };
    drop();
    failShown();
    const int16_t ada = findName(QStringLiteral("Ada Lind"));
    const int16_t hart = findName(QStringLiteral("Hart Tools"));
    ASSERT_GT(ada, 0);
    ASSERT_GT(hart, 0);
    EXPECT_EQ(stored(ada)->type, 1);
    EXPECT_TRUE(stored(ada)->shouldSync);
    EXPECT_TRUE(stored(hart)->shouldSync);
    EXPECT_EQ(stored(ada)->tel1, QStringLiteral("555-0101"));
    EXPECT_EQ(selectedIDs(w), std::vector<qint16>{hart}); // the last one made
    syncOn = false;
    ASSERT_TRUE(QFile::remove(file));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Moss;Cy;;;\r\nFN:Cy Moss\r\nEND:VCARD\r\n");
    }
    drop();
    EXPECT_FALSE(stored(findName(QStringLiteral("Cy Moss")))->shouldSync);

    select({ada});
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    w->mapOrDirections(false);
    w->mapOrDirections(true);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_TRUE(catcher.urls.front().toString().contains(QStringLiteral("Mill")));
    EXPECT_EQ(catcher.urls.back().path(), QStringLiteral("/directions"));
}

} // namespace

#include "VendorCenterWindowTest.moc"
