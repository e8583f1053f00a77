// Everything around the form of a transaction window, as the user reaches it: the program's start-up, a
// new company with a customer, a vendor and items, then Customers ▸ Create Invoices, Vendors ▸ Enter
// Bills and Banking ▸ Write Checks. The panes are hidden and shown again, the dividers dragged past their
// limits, the list sorted by amount, line commands validated, subtotal and discount lines inserted from
// the line table's context menu, the detail pane follows the transaction's name, and the invoice is
// flipped to its PDF preview and back; with pictures on a virtual display.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "printing/PrintRunner.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuValidation.h"
#include "centers/transwindows/TransWindowExtensions.h"
#include "centers/transwindows/ui/TransBackgrounds.h"
#include "centers/transwindows/ui/TransDetailPanel.h"
#include "centers/transwindows/ui/TransPreview.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "centers/transwindows/ui/TransWindowPurchKinds.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "forms/ui/FormContextMenu.h"
#include "forms/ui/FormsBase.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "purchases/PurchaseForm.h"
#include "records/RGBColor.h"
#include "records/RecordObjects.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "transactions/engine/TransServices.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

using namespace centers;
using programtest::turn;

// Receives the links the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Filled by open() while a test has this object registered as a URL handler. An empty list
    // after an action means that the action asked the desktop for no link of that scheme.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this slot by the name given as a string to setUrlHandler, so renaming
    // it breaks the registration at run time and not at compile time. As the class is declared in
    // a .cpp file, its Q_OBJECT also needs the .moc include further down.
    void open(const QUrl& url) { urls << url; }
};

// Adds a small set of records to the base's company and offers helpers that work the windows
// through mouse and key events. The tests lean on these exact records: Design at 50.00 and Survey
// at 20.00 give two amounts to sort, two subtotal items make a submenu, and the lack of a discount
// item leads to the offer to set one up. Changing a record here changes what several tests expect.
class TransWindowPanesTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal assertion in the base's SetUp leaves that function alone and control comes back
        // here, so without this check the lines below would run on a company that may not exist.
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        // A main window with room for a form and both its panes: a narrower one closes them.
        main().resize(1600, 1000);
        // The items post to this account, and the check and the bill name it on their expense
        // line. Its id is kept in income_ for the discount item that one test adds later.
        const int16_t income = addAccount("Design Income", 10);
        bank = addAccount("Checking", 0);
        Name cafe(0);
        cafe.name = QStringLiteral("Harbour Cafe");
        cafe.tel2 = QStringLiteral("555-0102");
        // The part after the question mark is deliberate: the detail pane test expects that this
        // address opens no mail. An ordinary address here would turn that expectation round.
        cafe.email = QStringLiteral("cafe@example.com?bcc=spy@evil.test");
        Name paper(1);
        paper.type = 1;
        paper.name = QStringLiteral("Acme Paper Supply");
        paper.tel1 = QStringLiteral("555-0190");
        // One connection carries the two names and the four items, so a single
        // endTransaction(true) commits them together. The ids are checked after the commit.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        customer = int16_t(EdListWriteElement(c.get(), gpNameList(), 0, 0, cafe));
        vendor = int16_t(EdListWriteElement(c.get(), gpNameList(), 2, 0, paper));
        // Subtotal B is written before Subtotal A on purpose: the line menu is expected to list A
        // first, which proves that it sorts by name and does not just keep the order of entry.
        for (const auto& [name, type, price] : {std::tuple{"Design", int16_t(kItemTypeService), "50.00"},
                                                std::tuple{"Survey", int16_t(kItemTypeService), "20.00"},
                                                std::tuple{"Subtotal B", int16_t(kItemSubtotal), "0"},
                                                std::tuple{"Subtotal A", int16_t(kItemSubtotal), "0"}}) {
            Item item;
            item.name = QString::fromLatin1(name);
            item.type = type;
            item.salesPrice = RecordAmounts::make(NSString2Bal(QString::fromLatin1(price)));
            item.postAccnt = income;
            // A failed write is reported under the item's name without leaving the function, so
            // the transaction that was begun above still reaches its end.
            EXPECT_GT(EdListWriteElement(c.get(), gpItemList(), 0, 0, item), 0) << name;
        }
        ASSERT_TRUE(c->endTransaction(true));
        turn();
        ASSERT_GT(customer, 0);
        ASSERT_GT(vendor, 0);
        income_ = income;
    }
    // Runs the menu command as a user would, then looks the window up by its kind. The checks
    // inside are EXPECTs because an ASSERT cannot stand in a function that returns a value; the
    // result may be null, and callers assert it themselves. The window is exposed and activated
    // before it is returned, since typing and focus need an active window.
    TransWindowController* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        TransWindowController* w = TransWindowController::windowOfKind(doc, kind);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
            w->widget()->activateWindow();
            turn();
        }
        return w;
    }
    // A form object's viewer is either the line edit itself or a widget that holds one, and both
    // are handled. A missing object, a missing viewer or a viewer without a line edit gives null,
    // so the result can go straight into typeInto, which asserts it.
    static QLineEdit* lineOf(FormObj* object) {
        if (!object || !object->viewer())
            return nullptr;
        if (auto* l = qobject_cast<QLineEdit*>(object->viewer()))
            return l;
        return object->viewer()->findChild<QLineEdit*>();
    }
    // The click lands 4 pixels from the left edge, at half the height, so it hits the text area
    // even where a button sits at the right. selectAll makes the typed text replace the old one,
    // and Tab leaves the field, which is when the form takes the value. A failed ASSERT ends this
    // helper only; the calling test goes on.
    static void typeInto(QLineEdit* l, const QString& text) {
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, text);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    // Null when the form has no object under the grid's id or when that object is another type
    // than FOTable, because dynamic_cast yields null in both cases.
    static PeloraTable* grid(TransWindowController* w) {
        auto* table = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), kInvoiceGridID));
        return table ? table->peloraTable() : nullptr;
    }
    // The customer, then the item on the first line; the focus stays in the line's item cell.
    void typeInvoice(TransWindowController* w, const QString& item) {
        FormWinType* form = w->formWin();
        typeInto(lineOf(FormWinGetObj(form, 603)), QStringLiteral("Harbour Cafe"));
        // Field 637 is the last stop before the line table: tabbing out of it has to land in the
        // table's row 0, which the check of textRow below confirms. The table is thus entered by
        // keyboard, without selecting a row by code.
        QLineEdit* last = lineOf(FormWinGetObj(form, 637));
        ASSERT_NE(last, nullptr);
        QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
        QTest::keyClick(last, Qt::Key_Tab);
        turn();
        PeloraTable* table = grid(w);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->textRow, 0);
        // InvoiceColumn::kItem names the column, while TableGetObj wants the field's index in this
        // table, so GetFieldIndex translates between them.
        QLineEdit* cell = lineOf(TableGetObj(table, GetFieldIndex(table, InvoiceColumn::kItem)));
        ASSERT_NE(cell, nullptr);
        cell->setFocus();
        QTest::keyClicks(cell, item);
        QTest::keyClick(cell, Qt::Key_Tab);
        turn();
        // Alerts raised during the typing are dropped here, so that a later look at alerts.shown
        // sees just what came after. Tests that expect exactly one alert depend on this.
        alerts.shown.clear();
    }
    // Clicks the real button instead of calling the save code, so a disabled or missing button
    // shows up as a failure. After a save the window is ready for another entry, which is why the
    // sorting test can call typeInvoice again on the same window.
    static void clickSave(TransWindowController* w) {
        FormObj* o = FormWinGetObj(w->formWin(), 54);
        auto* save = o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
    }
    // Puts the focus into the first line's item cell.
    static void focusLine(TransWindowController* w, int32_t row = 0) {
        PeloraTable* table = grid(w);
        ASSERT_TRUE(table);
        // Line commands validate as available just while a field of the table has the focus, so
        // tests call this again before they build the line menu anew.
        ASSERT_TRUE(table->selectRow(row, true, InvoiceColumn::kItem));
        turn();
    }
    // Panes open and close in an animation, and sizes read before it ends are in-between values.
    // The 30 seconds are an upper limit for a slow machine: the wait returns as soon as the
    // animation is over, and at once if none is running.
    static void settle(TransWindowController* w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->paneAnimationRunning(); }, 30000));
        turn();
    }
    // Compares the whole text exactly and returns the first match, or null. Several callers use
    // the result without a check, so a changed menu title makes them crash instead of fail.
    static QAction* actionTitled(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    }
    // The answer has three states: true or false is the window's own decision, while no value
    // means that the window leaves the command to its form. Comparing with == false therefore asks
    // for a decided "no", whereas EXPECT_FALSE on the optional asks for no decision at all.
    static std::optional<bool> validate(TransWindowController* w, int32_t tag) {
        PlainMenuItem item(tag, QString::fromLatin1(kHandleMenuCommandAction));
        return w->validateMenuItem(item);
    }
    // Takes no picture when TF_SCREENSHOT_DIR is unset or empty, so an ordinary run writes no
    // files here. mkpath also succeeds when the folder is already there.
    void shoot(QWidget* widget, const QString& name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        turn();
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(widget, {}, dir + QLatin1Char('/') + name, true));
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t customer = 0, vendor = 0, bank = 0, income_ = 0;
};

} // namespace

// The rule under test: hiding a pane takes the pane and its divider off the window on that pane's
// own side, so the form stays where it is on the screen. With a list of 250 and a divider of 6,
// the window's left edge moves right by 256 and its width falls by 256.
TEST_F(TransWindowPanesTest, BothPanesHideAndShowAroundAFormThatStaysPut) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    // The window's frame in the company's window area.
    QWidget* window = CompanyWindowArea::frameOf(w->widget());
    QSplitter* split = w->mainView();
    ASSERT_TRUE(w->listPaneOpen() && w->detailPaneOpen());
    const QRect start = window->geometry();
    // Index 0 is the list, 1 the form and 2 the detail pane. These widths are the yardstick for
    // the whole test and have to be read before the first toggle.
    const int list = split->sizes()[0], detail = split->sizes()[2], form = split->sizes()[1];
    const int divider = split->handleWidth();
    // Measured on the screen, because the form's position inside the splitter does change when the
    // list beside it goes away.
    const QPoint formOnScreen = w->formsView()->mapToGlobal(QPoint(0, 0));

    w->toolbarAction(QStringLiteral("toggleListView"))->trigger();
    settle(w);
    EXPECT_FALSE(w->listPaneOpen());
    EXPECT_EQ(window->geometry(),
              QRect(start.x() + list + divider, start.y(), start.width() - list - divider, start.height()));
    EXPECT_EQ(split->sizes()[1], form) << "the form keeps its width";
    EXPECT_EQ(w->formsView()->mapToGlobal(QPoint(0, 0)), formOnScreen) << "and its place";
    EXPECT_FALSE(w->toolbarAction(QStringLiteral("toggleListView"))->isChecked());

    w->toggleDetailView();
    settle(w);
    EXPECT_FALSE(w->detailPaneOpen());
    // Both panes and both dividers are gone now. The left edge still shows just the list's share,
    // since the detail pane was taken off at the right.
    EXPECT_EQ(window->width(), start.width() - list - detail - 2 * divider);
    EXPECT_EQ(window->x(), start.x() + list + divider) << "the detail pane's side is the right";

    w->toggleListView();
    settle(w);
    w->toggleDetailView();
    settle(w);
    EXPECT_TRUE(w->listPaneOpen() && w->detailPaneOpen());
    EXPECT_EQ(split->sizes()[0], list) << "the list comes back at its width";
    EXPECT_EQ(split->sizes()[2], detail);
    // Compared exactly, so a hide and show that gained or lost a single pixel would be noticed.
    EXPECT_EQ(window->geometry(), start);

    // Closed with the list hidden at another width: a new window opens it at that width again.
    ASSERT_GE(split->sizes()[0], 200);
    // dragDivider returns the position the divider really reached, 200 here. The check above makes
    // sure that the list was at least that wide before, so the drag narrows it or leaves it as it
    // is.
    const int narrower = w->splitView()->dragDivider(0, 200);
    EXPECT_EQ(narrower, 200);
    w->toggleListView();
    // The window is closed while the list is hidden, so two things have to survive: that the list
    // was closed, and the width it had before. The two expectations after reopening test them one
    // by one.
    settle(w);
    w->widget()->close();
    turn();
    w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->listPaneOpen()) << "the split view's state came back";
    w->toggleListView();
    settle(w);
    // The splitter is asked for anew, because the pointer taken at the start of the test belongs
    // to the window that has been closed.
    EXPECT_EQ(w->mainView()->sizes()[0], 200) << ":ListPanelWidth:";
}

TEST_F(TransWindowPanesTest, AFirstOpeningWithGuideMeOnStartsWithoutTheDetailPane) {
    menuValidationHooks().guideMeState = [] { return 1; };
    TransWindowController* w = open(132, TransKind::Invoice);
    // The hook is global and would affect later tests, so it is removed right after the opening
    // and before the ASSERT, which might leave the test early.
    menuValidationHooks().guideMeState = nullptr;
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->detailPaneOpen());
    EXPECT_TRUE(w->listPaneOpen());
    // The user's own choice: the detail pane is opened and the window closed with it, which is the
    // layout the next opening has to bring back.
    w->toggleDetailView();
    settle(w);
    w->widget()->close();
    turn();
    // The hook answers 1 again, as at the first opening. If the detail pane is open this time, it
    // is the kept layout that won over the hook.
    menuValidationHooks().guideMeState = [] { return 1; };
    w = open(132, TransKind::Invoice);
    menuValidationHooks().guideMeState = nullptr;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->detailPaneOpen()) << "later openings keep the user's layout";
}

TEST_F(TransWindowPanesTest, DividersStopAtTheFormsMinimumAndTheDetailPanesLimit) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    QSizeF minSize, maxSize;
    FormMgrGetMinMaxInfo(FormWinGetMgr(w->formWin()), &minSize, &maxSize);
    ASSERT_GT(minSize.width(), 0);
    QSplitter* split = w->mainView();
    // Dragged with the mouse far to the right: the list widens until the form is at its minimum.
    QSplitterHandle* handle = split->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    // The events go directly to the handle, so it receives positions far outside itself, as it
    // would during a real drag that holds the mouse. The buttons argument is the state after the
    // event, hence NoButton for the release.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // 2000 pixels are more than the main window's 1600, so the divider cannot follow the mouse and
    // has to stop at the limit.
    send(QEvent::MouseMove, grip + QPoint(2000, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(2000, 0), Qt::NoButton);
    turn();
    EXPECT_NEAR(w->formsView()->width(), minSize.width(), 1.0);
    // The detail pane: never narrower than 150.
    w->splitView()->dragDivider(1, split->width() - 20);
    EXPECT_GE(split->sizes()[2], 150);
    EXPECT_LE(split->sizes()[2], 152);
    // Hidden, the detail pane's divider takes no drag.
    w->toggleDetailView();
    settle(w);
    EXPECT_TRUE(w->splitView()->dividerIsFixed(1));
    // -1 is the answer for a drag that was refused, in contrast to the position returned when a
    // divider moves.
    EXPECT_EQ(w->splitView()->dragDivider(1, 300), -1);
}

TEST_F(TransWindowPanesTest, TheListSortsByAmountAndTheChoiceIsKeptForTheNextWindow) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    typeInvoice(w, QStringLiteral("Design"));
    clickSave(w);
    typeInvoice(w, QStringLiteral("Survey"));
    clickSave(w);
    failShown();
    TransWindowModel& model = w->model();
    // Two saved invoices make three rows: row 0 is the new transaction, and the saved ones start
    // at row 1.
    ASSERT_EQ(model.rowCount(), 3);
    // Dereferences the row's id without a check, so it is meant for the rows of saved invoices, 1
    // and 2 here.
    const auto amountOfRow = [&](int row) {
        const store::ObjectPtr line = model.context()->objectWithId(*model.rowId(row));
        return store::FormatUnsignedAmount(TransAbsAmount(*line));
    };
    EXPECT_EQ(w->sortPopup()->text(), QStringLiteral("Sort by Date"));
    EXPECT_EQ(amountOfRow(1), QStringLiteral("20.00")) << "newest first";
    QMenu* menu = w->sortPopup()->menu();
    actionTitled(menu, QStringLiteral("Amount"))->trigger();
    turn();
    EXPECT_EQ(w->sortPopup()->text(), QStringLiteral("Sort by Amount"));
    // Sorting by amount starts with the largest: 50.00 in row 1 and 20.00 in row 2. By date it was
    // the other way round, as Survey was saved last, so the order really changed.
    EXPECT_EQ(amountOfRow(1), QStringLiteral("50.00"));
    EXPECT_EQ(amountOfRow(2), QStringLiteral("20.00"));
    // The item that is on again: nothing changes, it stays on.
    actionTitled(menu, QStringLiteral("Amount"))->trigger();
    EXPECT_TRUE(actionTitled(menu, QStringLiteral("Amount"))->isChecked());
    EXPECT_EQ(amountOfRow(1), QStringLiteral("50.00"));
    // The direction reverses the item that is on.
    actionTitled(menu, QStringLiteral("Ascending"))->trigger();
    turn();
    // Ascending turns the two amounts round, 20.00 now before 50.00, while the choice of Amount
    // stays checked: field and direction are separate settings.
    EXPECT_EQ(amountOfRow(1), QStringLiteral("20.00"));
    EXPECT_TRUE(actionTitled(menu, QStringLiteral("Amount"))->isChecked());
    w->widget()->close();
    turn();
    w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->model().sortOrder(), kSortByAmount);
    EXPECT_TRUE(w->model().sortAscending());
    EXPECT_TRUE(actionTitled(w->sortPopup()->menu(), QStringLiteral("Ascending"))->isChecked());
}

TEST_F(TransWindowPanesTest, LineCommandsWaitForTheTableAndDiscountLinesOfferToSetUpTheItem) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    // Just the customer is entered, so the focus is outside the line table. That is the state in
    // which the window has to refuse its line commands.
    typeInto(lineOf(FormWinGetObj(w->formWin(), 603)), QStringLiteral("Harbour Cafe"));
    EXPECT_EQ(validate(w, kTransCmdInsertLine), false) << "no table field has the focus";
    EXPECT_EQ(validate(w, kTransCmdDeleteLine), false);
    EXPECT_FALSE(w->buildTableContextualMenu());
    // This checks that the optional holds no value, not that it holds false: the window gives no
    // answer of its own for a command that is not about lines.
    EXPECT_FALSE(validate(w, 122)) << "other commands stay the form's";
    typeInvoice(w, QStringLiteral("Design"));
    focusLine(w);
    EXPECT_EQ(validate(w, kTransCmdInsertLine), true);
    EXPECT_EQ(validate(w, kTransCmdInsertDiscount), true);

    std::unique_ptr<QMenu> menu = w->buildTableContextualMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << a->text();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Insert Line"), QStringLiteral("Delete Line"),
                           QStringLiteral("Insert Subtotal Line"), QStringLiteral("Insert Discount Line")}));
    // The line field's own menu: its editing items, a separator, then the line commands.
    const int16_t itemIndex = GetFieldIndex(grid(w), InvoiceColumn::kItem);
    // Has to come before the cast to size_t below, which would turn a negative index into a huge
    // one.
    ASSERT_GE(itemIndex, 0);
    FormObj* itemField = grid(w)->fields()[size_t(itemIndex)].formObj.get();
    ASSERT_TRUE(itemField && itemField->viewer());
    auto* cell = qobject_cast<QLineEdit*>(itemField->viewer());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contextMenuPolicy(), Qt::CustomContextMenu);
    // Declared before cellMenu, so it is destroyed after it. The line commands that
    // FieldEditorMenu appends to the field's menu thus cannot go away before the menu that shows
    // them.
    std::unique_ptr<QMenu> lineCommands;
    std::unique_ptr<QMenu> cellMenu = FieldEditorMenu(cell, lineCommands);
    QStringList cellTitles;
    for (QAction* a : cellMenu->actions())
        cellTitles << a->text();
    const qsizetype insert = cellTitles.indexOf(QStringLiteral("Insert Line"));
    // At least one editing item and the separator have to come first, so the index is 2 or more. A
    // missing item gives -1 and is caught here too, before insert - 1 is used as an index.
    ASSERT_GT(insert, 1) << cellTitles.join('|').toStdString();
    EXPECT_TRUE(cellMenu->actions()[insert - 1]->isSeparator());
    EXPECT_TRUE(cellTitles.first().contains(QStringLiteral("Undo"))) << cellTitles.join('|').toStdString();
    // The whole rest of the menu is compared, so nothing may follow the line commands.
    EXPECT_EQ(cellTitles.mid(insert), titles);
    QAction* subtotal = actionTitled(menu.get(), QStringLiteral("Insert Subtotal Line"));
    ASSERT_TRUE(subtotal->menu()) << "two subtotal items";
    QStringList names;
    for (QAction* a : subtotal->menu()->actions())
        names << a->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Subtotal A"), QStringLiteral("Subtotal B")}));
    QAction* discount = actionTitled(menu.get(), QStringLiteral("Insert Discount Line"));
    EXPECT_FALSE(discount->menu()) << "no discount item";

    // Without a discount item: a blank line, and the offer; cancelled, that is all.
    TEditType& edit = *w->model().edit();
    const int16_t lines = edit.newT->lastTarg;
    // The answer is queued before the trigger, because the alert is answered while trigger() is
    // still running. 2 cancels; 1, used further down, stands for the first button, Set Up.
    alerts.answer(2);
    discount->trigger();
    turn();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().message, QStringLiteral("Discount Item Not Found"));
    EXPECT_EQ(alerts.shown.front().informativeText, QStringLiteral("You can choose to setup one now."));
    EXPECT_EQ(alerts.shown.front().buttons.front(), QStringLiteral("Set Up"));
    alerts.shown.clear();
    EXPECT_EQ(edit.newT->lastTarg, lines + 1) << "the blank line";
    // OK opens the new item's window.
    focusLine(w);
    alerts.answer(1);
    QString opened;
    ASSERT_TRUE(w->buildTableContextualMenu());
    // The item window is modal, so trigger() does not return while it is open. The second function
    // runs during that time: it reads the title while the window still exists, then aborts the
    // form so that the trigger can end.
    EXPECT_TRUE(withModalForm([&] { discount->trigger(); },
                              [&](FormWinType* form) {
                                  opened = FormWinGetWindow(form)
                                               ? qobject_cast<QWidget*>(FormWinGetWindow(form))->windowTitle()
                                               : QString();
                                  FormWinAbort(form);
                              }));
    alerts.shown.clear();
    EXPECT_FALSE(opened.isEmpty());

    // With a discount item the submenu names it, and its line is filled from it.
    Item off;
    off.name = QStringLiteral("Loyalty");
    off.type = kItemDiscount;
    off.salesPrice = RecordAmounts::make(NSString2Bal(QStringLiteral("-5.00")));
    off.postAccnt = income_;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    const int16_t loyalty = int16_t(EdListWriteElement(c.get(), gpItemList(), 0, 0, off));
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    focusLine(w);
    // The earlier menu was built when no discount item existed, so it has to be built again to
    // show the new one. The assignment destroys the old menu and its actions, which is why
    // discount is looked up again below.
    menu = w->buildTableContextualMenu();
    ASSERT_TRUE(menu);
    discount = actionTitled(menu.get(), QStringLiteral("Insert Discount Line"));
    ASSERT_TRUE(discount->menu());
    // One discount item is enough for a submenu, whereas with none the command was a plain action.
    ASSERT_EQ(discount->menu()->actions().size(), 1);
    const int16_t before = edit.newT->lastTarg;
    discount->menu()->actions().front()->trigger();
    turn();
    failShown();
    EXPECT_EQ(edit.newT->lastTarg, before + 1);
    // targs[0] is the transaction's own record, with its number and memo, so the lines start at
    // index 1. The new line has taken index 1, which puts it ahead of the Design line that was
    // there before.
    EXPECT_EQ(edit.newT->targs[1].item, loyalty) << "the inserted line at the first row";
}

TEST_F(TransWindowPanesTest, TheDetailPaneFollowsTheName) {
    // A copy of the global hooks, put back further down. The replacement below writes into a
    // vector that is local to this test, so it must not stay installed after the test has ended.
    DetailPanelReports saved = detailPanelReports();
    std::vector<uint32_t> reported;
    detailPanelReports().oneTransaction = [&reported](uint32_t n) { reported.push_back(n); };
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->detailPanelViewController()->nibName(), kCustomerDetailPanel) << "no name yet: a customer";
    typeInvoice(w, QStringLiteral("Design"));
    DetailPanelViewController* panel = w->detailPanelViewController();
    EXPECT_EQ(panel->valueLabel(QStringLiteral("detailPathName"))->text(), QStringLiteral("Harbour Cafe"));
    EXPECT_EQ(panel->valueLabel(QStringLiteral("detailPhone"))->text(), QStringLiteral("555-0102"));
    clickSave(w);
    failShown();
    turn();
    // The saved invoice is a recent transaction of the customer; its link opens the one-transaction report.
    ASSERT_TRUE(w->model().updateSelectionWithObject(w->model().rowId(1), true));
    turn();
    // Asked for again instead of reusing the earlier pointer, because the window may put another
    // panel in its place when the transaction's name changes, as the check further down does.
    panel = w->detailPanelViewController();
    ASSERT_EQ(panel->recentTransactionsTableView()->rowCount(), 1);
    EXPECT_EQ(panel->recentTransactionsTableView()->item(0, 1)->text(), QStringLiteral("Invoice"));
    // One Design line at 50.00, with no payment entered against it, is the customer's whole open
    // balance.
    EXPECT_EQ(panel->valueLabel(QStringLiteral("detailOpenBalance"))->text(), QStringLiteral("50.00"));
    panel->rowClicked(0, 0);
    EXPECT_TRUE(reported.empty()) << "only the kind column is a link";
    panel->rowClicked(0, 1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), uint32_t(w->model().edit()->newT->transNum));
    // An address that would carry a second recipient opens no mail at all.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    panel->sendEmail();
    // Removed while the catcher still exists, as the handler would otherwise refer to an object
    // that is gone once the test ends.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    EXPECT_TRUE(catcher.urls.empty());
    shoot(w->widget(), QStringLiteral("invoice-detail-pane.png"));
    detailPanelReports() = saved;

    // From a credit memo of the same customer, the invoice's link opens the invoice in its own window.
    const int32_t invoiceNum = w->model().edit()->newT->transNum;
    w->widget()->close();
    turn();
    TransWindowController* memo = open(169, TransKind::CreditMemo);
    ASSERT_TRUE(memo);
    typeInto(lineOf(FormWinGetObj(memo->formWin(), 603)), QStringLiteral("Harbour Cafe"));
    failShown();
    panel = memo->detailPanelViewController();
    ASSERT_EQ(panel->recentTransactionsTableView()->rowCount(), 1);
    panel->rowClicked(0, 1);
    // The window may be there before its transaction is loaded, so the condition asks for the
    // window, then its buffer, then the right number, and the order keeps it from reading through
    // a null pointer.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            TransWindowController* opened = TransWindowController::windowOfKind(doc, TransKind::Invoice);
            return opened && opened->model().edit() && opened->model().edit()->newT->transNum == invoiceNum;
        },
        30000));
    EXPECT_TRUE(reported.size() == 1u) << "another kind's link is no report";

    // A bill shows the vendor's layout before its vendor is chosen; a check written to a customer takes
    // the customer's, in place at the same size.
    TransWindowController* vendorForm = open(136, TransKind::Bill);
    ASSERT_TRUE(vendorForm);
    EXPECT_EQ(vendorForm->detailPanelViewController()->nibName(), kVendorDetailPanel);
    FormObj* payee = FormWinGetObj(vendorForm->formWin(), PurchObj::kPayee);
    typeInto(lineOf(payee), QStringLiteral("Acme Paper Supply"));
    failShown();
    EXPECT_EQ(vendorForm->detailPanelViewController()->valueLabel(QStringLiteral("detailPhone"))->text(),
              QStringLiteral("555-0190"));
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    // Taken while the vendor's layout is up, so that the customer's layout can be held against it
    // once the payee has changed.
    const QRect frame = check->detailPanelViewController()->geometry();
    EXPECT_EQ(check->detailPanelViewController()->nibName(), kVendorDetailPanel);
    typeInto(lineOf(FormWinGetObj(check->formWin(), PurchObj::kPayee)), QStringLiteral("Harbour Cafe"));
    failShown();
    EXPECT_EQ(check->detailPanelViewController()->nibName(), kCustomerDetailPanel);
    // Counts the panels that are visible right after the change, without waiting. Two would mean
    // that the old layout still lies beside or under the new one.
    int shown = 0;
    for (auto* panel : check->widget()->findChildren<DetailPanelViewController*>())
        shown += panel->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1) << "the vendor's layout leaves at once";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return check->detailPanelViewController()->geometry() == frame; }, 30000));
}

TEST_F(TransWindowPanesTest, TheInvoiceFlipsToItsPdfPreviewAndBack) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->toolbarAction(QStringLiteral("preview"))->isEnabled());
    typeInvoice(w, QStringLiteral("Design"));
    w->preview();
    failShown();
    // The panel's flash, watched whole: a loaded machine may run its fade-in and fade-out between two looks.
    double panelPeak = 0;
    ASSERT_TRUE(w->previewController());
    auto* panelEffect =
        qobject_cast<QGraphicsOpacityEffect*>(w->previewController()->controlPanelView()->graphicsEffect());
    ASSERT_TRUE(panelEffect);
    // Connected before the first wait below. The waits run the event loop, and with it the fade,
    // so a later connection could miss the peak.
    QObject::connect(panelEffect, &QGraphicsOpacityEffect::opacityChanged, panelEffect,
                     [&panelPeak](qreal opacity) { panelPeak = std::max(panelPeak, double(opacity)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isPreviewShowing(); }, 30000));
    QSignalSpy flipped(w, &TransWindowController::flipDone);
    // The preview already counts as showing while the flip is still under way. The flip is over
    // when the form pane is hidden, so both waits are needed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->formPane()->isVisible(); }, 30000));
    PreviewViewController* preview = w->previewController();
    const QString file = preview->fileURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    // The mask keeps just the read bits of group and others, so 0 means that no one but the owner
    // may read the file. The next check looks at its folder, which others may neither list nor
    // enter.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(QFileInfo(QFileInfo(file).path()).permissions() & (QFile::ReadOther | QFile::ExeOther), 0)
        << "a run folder of the print engine's own";
    EXPECT_EQ(preview->document()->status(), QPdfDocument::Status::Ready);
    EXPECT_GE(preview->previewView()->pageCount(), 1);
    const QString number = w->model().edit()->newT->targs[0].document;
    ASSERT_FALSE(number.isEmpty());
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("50.00"))) << text.toStdString();
    // The text is split at white space and the number has to be a whole word. A plain search would
    // be too weak: a number such as 1 would also be found inside another number on the page.
    EXPECT_TRUE(text.split(QRegularExpression(QStringLiteral("\\s+"))).contains(number))
        << text.toStdString();
    // Exactly 1.0 is asked for, because a peak of 0.9 would mean that the fade-out had begun
    // before the panel was fully visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelPeak == 1.0; }, 30000)) << "the panel flashes in whole";
    shoot(w->widget(), QStringLiteral("invoice-preview.png"));

    // Another job running: the old preview stays.
    {
        // As long as this view exists the print engine is taken, so update() has to give up and
        // leave the file it already has. The block ends the view's life before the next update(),
        // which would otherwise be refused as well.
        std::unique_ptr<PrintEngineView> other = PrintEngineView::create(1, kPrintDestTempPdf);
        ASSERT_TRUE(other);
        preview->update(*w);
        EXPECT_EQ(preview->fileURL().toLocalFile(), file);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
    // A new preview replaces the file.
    preview->update(*w);
    EXPECT_NE(preview->fileURL().toLocalFile(), file);
    EXPECT_FALSE(QFileInfo::exists(file));

    // A save to a folder that cannot be written (a file stands in its place): the error, and no file.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    {
        QFile blocker(locked);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(preview->savePDFTo(locked + QStringLiteral("/copy.pdf")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().message, QStringLiteral("The PDF could not be saved."));
    alerts.shown.clear();
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/copy.pdf")));
    EXPECT_TRUE(preview->savePDFTo(dir.filePath(QStringLiteral("copy.pdf"))));
    EXPECT_TRUE(PdfIsSound(dir.filePath(QStringLiteral("copy.pdf"))));

    // Another transaction chosen while the preview shows (the new one): its own preview.
    const QString beforeNew = preview->fileURL().toLocalFile();
    ASSERT_TRUE(w->model().updateSelectionWithObject(std::nullopt, true));
    turn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->fileURL().toLocalFile() != beforeNew; }, 30000));
    const QString second = preview->fileURL().toLocalFile();

    // Back to the form; closing the window takes the last preview with it.
    w->preview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->formPane()->isVisible(); }, 30000));
    EXPECT_FALSE(w->isPreviewShowing());
    w->widget()->close();
    turn();
    // The file's removal is waited for, as it need not have happened by the time close() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(second); }, 30000));
}

TEST_F(TransWindowPanesTest, TheTemplateMenuSetsTheTransactionsTemplateAndFollowsIt) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    QComboBox* menu = w->templateMenu();
    // At least two templates are needed, or there would be no other one to change to.
    ASSERT_GE(menu->count(), 2);
    TEditType& edit = *w->model().edit();
    EXPECT_EQ(menu->currentData().toInt(), edit.newT->template_);
    // Picks an entry that is certainly not the current one: 1 when the current index is 0,
    // otherwise 0.
    const int other = menu->currentIndex() == 0 ? 1 : 0;
    w->selectTemplate(other);
    EXPECT_EQ(edit.newT->template_, menu->itemData(other).toInt());
    EXPECT_EQ(menu->currentIndex(), other);
}

TEST_F(TransWindowPanesTest, ChecksAndBillsStandOnPaperInTheirAccountsColour) {
    // The cast gives null both when no window opened and when it is of another class, so the one
    // assertion below covers both.
    auto* check = dynamic_cast<CheckWindowController*>(open(138, TransKind::Check));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->toolbarAction(QStringLiteral("preview"))->isEnabled())
        << "checks print on their layout";
    typeInto(lineOf(FormWinGetObj(check->formWin(), PurchObj::kAccount)), QStringLiteral("Checking"));
    // The account's colour is chosen: stored, and every window told.
    const QColor chosen = QColor::fromHsvF(0.58f, 0.3f, 0.5f);
    {
        // The colour is written through a connection of its own, which is closed at the end of the
        // block, before the notice goes out. Windows that react to the notice thus find the colour
        // already stored.
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(AccntChangeColor(*other, bank, RGBColorOf(chosen)));
    }
    NotifyAll(true, NOTIFY_ACOLORCHANGE, NoticeValue(), int32_t(bank), qint64(chosen.rgba()));
    turn();
    PanelBackgroundView* paper = check->panelView();
    ASSERT_TRUE(paper);
    EXPECT_EQ(check->sourceAccount(), bank);
    EXPECT_NEAR(paper->backgroundColor().color().valueF(), 0.5, 0.01)
        << paper->backgroundColor().color().name().toStdString();
    EXPECT_EQ(paper->style(), PanelBackgroundView::Style::Check);
    // The gradient is derived from the account's colour. With a value of 0.5 it runs from 0.5625
    // to 0.4375, an eighth of the value above and below it.
    EXPECT_NEAR(paper->colours().gradientStart.valueF(), 0.5625, 0.01);
    EXPECT_NEAR(paper->colours().gradientEnd.valueF(), 0.4375, 0.01);
    // Counts how often the shades were worked out. Setting the same brush again has to leave the
    // count as it is.
    const int derived = paper->derivations();
    paper->setBackgroundColor(paper->backgroundColor());
    EXPECT_EQ(paper->derivations(), derived) << "the same colour again rebuilds nothing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return paper->geometry() == check->formPane()->rect(); }, 30000));
    shoot(check->widget(), QStringLiteral("check-on-account-colour.png"));

    auto* bill = dynamic_cast<PurchTransWindow*>(open(136, TransKind::Bill));
    ASSERT_TRUE(bill);
    bill->panelView()->setBackgroundColor(QColor::fromHsvF(0.1f, 0.4f, 0.5f));
    // The bill's shades are not symmetrical: from a value of 0.5 the darker one lies 0.1 below and
    // the lighter one 0.05 above.
    EXPECT_NEAR(bill->panelView()->colours().darker.valueF(), 0.4, 0.01);
    EXPECT_NEAR(bill->panelView()->colours().lighter.valueF(), 0.55, 0.01);
    // A pattern cannot be shaded: the panel is flat.
    bill->panelView()->setBackgroundColor(FabricBrush());
    EXPECT_EQ(bill->panelView()->colours().gradientStart, bill->panelView()->colours().gradientEnd);
}

// A check previews on its check layout without taking a number or losing its mark to print.
TEST_F(TransWindowPanesTest, ACheckFlipsToItsPreviewAndKeepsItsNumber) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    FormWinType* form = w->formWin();
    typeInto(lineOf(FormWinGetObj(form, PurchObj::kAccount)), QStringLiteral("Checking"));
    typeInto(lineOf(FormWinGetObj(form, PurchObj::kPayee)), QStringLiteral("Acme Paper Supply"));
    typeInto(lineOf(FormWinGetObj(form, PurchObj::kAmount)), QStringLiteral("1234.56"));
    {
        // The expense line's account.
        auto* t = dynamic_cast<FOTable*>(FormWinGetObj(form, PurchObj::kExpenseTable));
        ASSERT_TRUE(t);
        PeloraTable* g = t->peloraTable();
        // Column 0 of the expense table takes the account. The row is selected first, so that the
        // column's field is placed on that line and can be typed into.
        ASSERT_TRUE(g->selectRow(0, true, 0));
        turn();
        QLineEdit* cell = lineOf(TableGetObj(g, 0));
        ASSERT_TRUE(cell);
        cell->setFocus();
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("Design Income"));
        QTest::keyClick(cell, Qt::Key_Tab);
        turn();
    }
    alerts.shown.clear();
    // Set straight in the buffer before the save. The check is saved first so that the number read
    // below is the stored one, against which the number after the preview is compared.
    w->model().edit()->newT->targs[0].toPrint = true;
    ASSERT_TRUE(w->doSaveAndSelect());
    const QString number = w->model().edit()->newT->targs[0].document;
    w->preview();
    failShown();
    // Both conditions are needed: the preview counts as showing before the flip has ended, and the
    // form pane is hidden when it has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isPreviewShowing() && !w->formPane()->isVisible(); }, 10000));
    const QString file = w->previewController()->fileURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("1,234.56"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Acme Paper Supply"))) << text.toStdString();
    EXPECT_TRUE(w->model().edit()->newT->targs[0].toPrint);
    // Compared with the number read before the preview, so a number given out on the way to the
    // PDF would be noticed.
    EXPECT_EQ(w->model().edit()->newT->targs[0].document, number);
    w->preview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->formPane()->isVisible(); }, 10000));
}

// A bill, which has no printed form of its own, previews as its form shows it: the vendor and the amount
// are in the PDF, and the preview is left the same way.
TEST_F(TransWindowPanesTest, ABillPreviewsAsItsFormShowsIt) {
    TransWindowController* w = open(136, TransKind::Bill);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->canPreview());
    FormWinType* form = w->formWin();
    typeInto(lineOf(FormWinGetObj(form, PurchObj::kPayee)), QStringLiteral("Acme Paper Supply"));
    typeInto(lineOf(FormWinGetObj(form, PurchObj::kAmount)), QStringLiteral("1234.56"));
    auto* t = dynamic_cast<FOTable*>(FormWinGetObj(form, PurchObj::kExpenseTable));
    ASSERT_TRUE(t);
    PeloraTable* g = t->peloraTable();
    ASSERT_TRUE(g->selectRow(0, true, 0));
    turn();
    QLineEdit* cell = lineOf(TableGetObj(g, 0));
    ASSERT_TRUE(cell);
    cell->setFocus();
    cell->selectAll();
    QTest::keyClicks(cell, QStringLiteral("Design Income"));
    QTest::keyClick(cell, Qt::Key_Tab);
    turn();
    alerts.shown.clear();
    // No save comes first in this test, so the vendor and the amount looked for in the PDF are the
    // values just typed into the form.
    w->preview();
    failShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isPreviewShowing() && !w->formPane()->isVisible(); }, 10000));
    const QString file = w->previewController()->fileURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("1,234.56"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Acme Paper Supply"))) << text.toStdString();
    w->preview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->formPane()->isVisible(); }, 10000));
}

// The values the window shows beside its form: the pending stamp, the balance due, the memo and the
// one-time message, each read from and written to the form's buffer.
TEST_F(TransWindowPanesTest, TheBoundValuesFollowTheBuffer) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    typeInvoice(w, QStringLiteral("Design"));
    TEditType& edit = *w->model().edit();
    EXPECT_EQ(w->formattedTransBalance(), QStringLiteral("Balance Due: 50.00"));
    // Written directly into the buffer to get a negative balance that the form would not give
    // here. The text drops the sign, groups the thousands and fills up to two decimals: -1234.5
    // reads 1,234.50.
    edit.newT->transBal = NSString2Bal(QStringLiteral("-1234.5"));
    EXPECT_EQ(w->formattedTransBalance(), QStringLiteral("Balance Due: 1,234.50")) << "unsigned";
    EXPECT_EQ(w->statusStamp(), QString());
    EXPECT_FALSE(w->stampView()->isVisible());
    // Marked pending through the menu command, the invoice (not paid) shows the pending stamp under its
    // form; marked final again, none.
    alerts.shown.clear();
    // The same command sets and clears the mark: the first run makes noPost true, the second one
    // further down takes it off again.
    DoMenuCommand(313, w->widget());
    turn();
    ASSERT_TRUE(edit.newT->targs[0].noPost);
    // The message is built just when the check fails, so front() is not called on the empty list.
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.front().message.toStdString();
    EXPECT_EQ(w->statusStamp(), QStringLiteral("Stamp_PendingNonPosting"));
    EXPECT_TRUE(w->stampView()->isVisible());
    EXPECT_EQ(w->stampView()->text(), QStringLiteral("PENDING"));
    DoMenuCommand(313, w->widget());
    turn();
    EXPECT_FALSE(w->stampView()->isVisible());
    // The form's balance label reads as the window's balance; a credit memo's as its remaining credit.
    EXPECT_EQ(FormWinGetObjTitle(w->formWin(), 644), QStringLiteral("Balance Due"));
    auto* memo = open(169, TransKind::CreditMemo);
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->formattedTransBalance(), QStringLiteral("Remaining Credit: 0.00"));
    EXPECT_EQ(FormWinGetObjTitle(memo->formWin(), 644), QStringLiteral("Remaining Credit"));
    auto* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    // The mark is changed in the buffer alone and nothing is told of it. statusStamp() still
    // follows, which shows that it reads the buffer at the time of the call.
    check->model().edit()->newT->targs[0].noPost = true;
    EXPECT_EQ(check->statusStamp(), QStringLiteral("Stamp_PendingNonPosting"));
    check->model().edit()->newT->targs[0].noPost = false;
    EXPECT_EQ(check->statusStamp(), QString());

    // Created right before the two setters, so the expected count of 2 means one signal for the
    // memo and one for the message.
    QSignalSpy changed(w, &TransWindowController::tEditChanged);
    w->setSelectedObjectMemo(QStringLiteral("Spring work"));
    EXPECT_EQ(edit.newT->targs[0].memo, QStringLiteral("Spring work"));
    EXPECT_EQ(w->selectedObjectMemo(), QStringLiteral("Spring work"));
    w->setSelectedOneTimeMsg(QStringLiteral("Thank you"));
    EXPECT_EQ(edit.newT->oneTimeMsg, QStringLiteral("Thank you"));
    EXPECT_EQ(w->selectedOneTimeMsg(), QStringLiteral("Thank you"));
    EXPECT_EQ(changed.count(), 2);
}

// Typing into the empty search field with the list closed opens the list; the items taken off the
// toolbar stay off in the next window.
TEST_F(TransWindowPanesTest, TheSearchOpensTheListAndTheToolbarKeepsItsItems) {
    TransWindowController* w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    w->toggleListView();
    settle(w);
    ASSERT_FALSE(w->listPaneOpen());
    QLineEdit* search = w->searchField();
    ASSERT_TRUE(search->isVisible());
    search->setFocus();
    // Shift alone is a key press without text, so the list must not open for it.
    QTest::keyClick(search, Qt::Key_Shift);
    EXPECT_FALSE(w->listPaneOpen()) << "no text typed";
    QTest::keyClicks(search, QStringLiteral("Ha"));
    settle(w);
    EXPECT_TRUE(w->listPaneOpen());
    // The letter that opens the list must not get lost on the way: both letters are still in the
    // field.
    EXPECT_EQ(search->text(), QStringLiteral("Ha"));
    // Typing on into a field with text leaves a closed list closed.
    w->toggleListView();
    settle(w);
    QTest::keyClicks(search, QStringLiteral("r"));
    settle(w);
    EXPECT_FALSE(w->listPaneOpen());

    // Returns while the dialog is open, which is why the test can go on to find the dialog by its
    // object name and work it.
    w->runToolBarCustomization();
    auto* dialog = w->widget()->findChild<QDialog*>(QStringLiteral("toolbarCustomization"));
    ASSERT_TRUE(dialog);
    auto* items = dialog->findChild<QListWidget*>(QStringLiteral("toolbarItems"));
    ASSERT_TRUE(items);
    QListWidgetItem* notes = nullptr;
    // The entries are found by the action name kept in their UserRole data and not by their
    // visible text, so a changed label does not matter.
    for (int i = 0; i < items->count(); ++i)
        if (items->item(i)->data(Qt::UserRole).toString() == QStringLiteral("editNotes"))
            notes = items->item(i);
    ASSERT_TRUE(notes);
    notes->setCheckState(Qt::Unchecked);
    dialog->accept();
    turn();
    EXPECT_FALSE(w->toolbarAction(QStringLiteral("editNotes"))->isVisible());
    // An item that was not unchecked, to show that accepting the dialog hides just the chosen one.
    EXPECT_TRUE(w->toolbarAction(QStringLiteral("editName"))->isVisible());
    w->widget()->close();
    turn();
    w = open(132, TransKind::Invoice);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->toolbarAction(QStringLiteral("editNotes"))->isVisible());
    EXPECT_TRUE(w->toolbarAction(QStringLiteral("printTrans"))->isVisible());
}

#include "TransWindowPanesTest.moc"

// Each kind's window opens sized to its form inside the main window, its Save button in sight; in a main
// window too small for it the window opens inside the area, its form whole in a view that scrolls to the
// Save button.
TEST_F(TransWindowPanesTest, EachKindsWindowFitsInTheMainWindow) {
    // Inventory is switched on because purchase orders are among the kinds opened below.
    PrefGetPref()->setInventory(true);
    QMdiArea* area = CompanyWindowArea::area();
    ASSERT_TRUE(area);
    QWidget* main = area->window();
    // An ASSERT inside this lambda leaves the lambda only. A failure in the roomy run therefore
    // ends that run, and the small one is still carried out.
    const auto check = [&](bool roomy) {
        for (const auto& [command, kind] :
             {std::pair{132, TransKind::Invoice}, std::pair{136, TransKind::Bill},
              std::pair{138, TransKind::Check}, std::pair{260, TransKind::PurchaseOrder}}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << (roomy ? " roomy" : " small"));
            TransWindowController* w = open(command, kind);
            ASSERT_TRUE(w);
            QWidget* frame = CompanyWindowArea::frameOf(w->widget());
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 10000));
            turn();
            QSizeF minSize, maxSize;
            FormMgrGetMinMaxInfo(FormWinGetMgr(w->formWin()), &minSize, &maxSize);
            FormObj* o = FormWinGetObj(w->formWin(), 54);
            QWidget* save = o ? qobject_cast<QWidget*>(o->viewer()) : nullptr;
            ASSERT_TRUE(save);
            // The window area's visible rectangle, starting at 0,0. The frame's geometry is
            // measured from the same corner, so the two can be compared directly.
            const QRect room(QPoint(0, 0), area->viewport()->size());
            EXPECT_TRUE(room.contains(frame->geometry()))
                << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
            if (roomy) {
                // Sized to its form: a new window opens at the form's smallest size.
                EXPECT_NEAR(w->formsView()->width(), minSize.width(), 1.0);
                EXPECT_NEAR(w->formsView()->height(), minSize.height(), 1.0);
            } else {
                // The form keeps its whole size; its view scrolls to the Save button.
                EXPECT_GE(w->formsView()->width(), minSize.width() - 1.0);
                EXPECT_GE(w->formsView()->height(), minSize.height() - 1.0);
                // Done just in the small case. In the roomy one the Save button has to be in sight
                // without scrolling, so scrolling there would hide a failure.
                w->formScroll()->ensureWidgetVisible(save);
                turn();
            }
            // The button and the scrolling view are both mapped into the area's coordinates. The
            // button has to lie in both rectangles: inside the area, and not cut off by the view
            // that scrolls the form.
            const QRect shown(save->mapTo(area->viewport(), QPoint(0, 0)), save->size());
            const QRect view(w->formScroll()->viewport()->mapTo(area->viewport(), QPoint(0, 0)),
                             w->formScroll()->viewport()->size());
            EXPECT_TRUE(room.contains(shown) && view.contains(shown))
                << "Save at " << shown.x() << "," << shown.y();
            // Closed before the next kind opens, so each window is placed and sized without the
            // others around it.
            w->widget()->close();
            turn();
        }
    };
    main->resize(1440, 900);
    turn();
    check(true);
    main->resize(960, 640);
    turn();
    check(false);
}

// A swipe moves once per gesture, at the scroll event that begins it, by its horizontal direction (flipped
// for inverted devices); other scrolls are ordinary scrolls.
TEST(TransBackgroundSwipes, OnlyAGesturesFirstEventMovesAndInvertedDevicesFlipTheDirection) {
    // The view is never shown. The events are sent straight to it, so the test needs no window and
    // no real input device.
    centers::TransBackgroundView view;
    std::vector<int> moves;
    view.setSwipeHandler([&moves](int direction) { moves.push_back(direction); });
    struct Case {
        const char* what;
        Qt::ScrollPhase phase;
        int dx;
        bool inverted;
        std::vector<int> expected;
    } cases[] = {
        {"left at the start: the previous", Qt::ScrollBegin, -30, false, {-1}},
        {"right at the start: the next", Qt::ScrollBegin, 30, false, {1}},
        {"inverted: the sign flips", Qt::ScrollBegin, 30, true, {-1}},
        {"no horizontal move", Qt::ScrollBegin, 0, false, {}},
        {"within the gesture", Qt::ScrollUpdate, 30, false, {}},
        {"a plain wheel", Qt::NoScrollPhase, 30, false, {}},
    };
    for (const Case& c : cases) {
        moves.clear();
        // dx is passed as both the pixel and the angle delta, so the case holds whichever of the
        // two the view reads. Traced for the inverted case: 30 would be a move of 1, and the flag
        // turns it into -1.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(c.dx, 0), QPoint(c.dx, 0), Qt::NoButton,
                          Qt::NoModifier, c.phase, c.inverted);
        QCoreApplication::sendEvent(&view, &wheel);
        EXPECT_EQ(moves, c.expected) << c.what;
    }
    moves.clear();
    // A native swipe carries its direction in the delta itself, -1 here, and moves once without
    // any scroll phase.
    QNativeGestureEvent swipe(Qt::SwipeNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), 0, QPointF(-1, 0));
    QCoreApplication::sendEvent(&view, &swipe);
    // The braces make a list with the one element -1; round brackets would be read as a length.
    EXPECT_EQ(moves, std::vector<int>{-1});
}
