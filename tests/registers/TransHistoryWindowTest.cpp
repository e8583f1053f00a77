// The transaction history window on a company file with an invoice of 100.00 and two payments of 60.00
// and 40.00, built from its form in a real (offscreen) window and driven by its controls: the history
// command of the open invoice opens it with the rows, balances and totals; a double-click on a row and
// the button for the transaction itself open those transactions and close the window; the print button
// is disabled without a print service and prints the history through the list printer with one; a
// transaction without links warns and opens nothing. Under the virtual display (tests labelled
// screenshot) a picture of the window goes to screenshots/.

#include "FormTestSupport.h"
#include "QtFormObjects.h"
#include "transactions/TxListFixture.h"

#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "forms/ui/FormsBase.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/TransHistoryWin.h"
#include "support/Screenshot.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransHistory.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransRead.h"
#include "users/UsersMgr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace txntest;

namespace {

// Each test seeds a few linked transactions, sends the history command as the invoice's form
// would, and drives the resulting window through its real widgets. The fixture replaces
// process-wide state (window hooks and services, the current user, the defaults file, the print
// host) and TearDown puts it back, so the order inside SetUp and TearDown matters. Opening a
// transaction is replaced by a recorder that stores its arguments as Opened entries and makes no
// window. Tests therefore check which transaction was asked for, and that the history window has
// gone, after draining the deferred work.
struct Opened {
    uint32_t master;
    uint32_t line;
    int16_t view;
};

// Answers the destination question with a fixed text file, so printing runs to its end without a
// dialog. The print host is set by pointer, so an instance has to stay alive while it is
// installed.
struct TextFileHost : PListPrintHost {
    explicit TextFileHost(QString file) : path(std::move(file)) {}
    std::optional<PListDestination> chooseDestination(const QString&) override {
        return PListDestination{PListDestKind::TextFile, path};
    }
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString&) override { return nullptr; }
    QString path;
};

class TransHistoryWindowTest : public CritTest {
protected:
    static void SetUpTestSuite() { CQ_Init(); }
    void SetUp() override {
        CritTest::SetUp();
        // The directory lives until the fixture is destroyed, which is after TearDown has pointed
        // the defaults away from the file in it.
        defaults = std::make_unique<QTemporaryDir>();
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
        qtForms.emplace();
        // Both copies are taken before the install and the override below, so TearDown restores
        // what was there before this test.
        savedHooks = tHistWindowHooks();
        savedServices = tHistWindowServices();
        THistWindowInstall();
        // Set after the install, so the recorder is what stays in this slot. It captures the
        // fixture, so it must not outlive the test; restoring the saved services in TearDown drops
        // it.
        tHistWindowServices().editTrans = [this](uint32_t master, uint32_t line,
                                                 int16_t view) -> TFWindowRef {
            opened.push_back({master, line, view});
            return nullptr;
        };
        savedUser = UsersMgr::sharedInstance().currentUser();
        // The phantom user may see the invoice's history. A newly made user with only an ID is
        // refused, as AUserWhoMayNotSeeTheKindGetsNoWindow shows.
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        fill();
    }
    void TearDown() override {
        // A host declared in a test body is already destroyed when TearDown runs, so the pointer
        // is cleared before any other cleanup.
        PListSetPrintHost(nullptr);
        // Closes history windows a test left open. The THistOf check leaves other forms alone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* form = FormWinFromWindow(w); form && THistOf(form))
                FormWinDestroy(form);
        // Events and deferred work left over from closing run here, while this test's hooks,
        // services and form objects are still in place.
        QApplication::processEvents();
        RunLoop::drainDeferred();
        tHistWindowHooks() = savedHooks;
        tHistWindowServices() = savedServices;
        UsersMgr::sharedInstance().setCurrentUser(savedUser);
        // Released only after the windows have been destroyed and the queues emptied.
        qtForms.reset();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        CritTest::TearDown();
    }

    // An invoice of 100.00 to name 1, paid by 60.00 and then 40.00.
    void fill() {
        std::vector<uint32_t> lines;
        // Amounts are in hundredths, so 10000 is 100.00, and the two lines of each transaction sum
        // to zero. The line IDs come back through the last argument.
        invoice =
            put(4, DateType(2, 3, 124), {{11, 10000, 1, 0, 0, QStringLiteral("1042")}, {12, -10000}}, &lines);
        // Read now because the same vector is passed to put again for the lonely transaction
        // below.
        invoiceLine = lines[0];
        payment1 = put(7, DateType(10, 3, 124), {{12, -6000, 1, 0, 0, QStringLiteral("881")}, {11, 6000}});
        payment2 = put(7, DateType(20, 3, 124), {{12, -4000, 1, 0, 0, QStringLiteral("907")}, {11, 4000}});
        // Gets no link here, so it serves both the test without any links and the one that adds a
        // link the history leaves out.
        lonely = put(4, DateType(21, 3, 124), {{11, 2500, 1}, {12, -2500}}, &lines);
        lonelyLine = lines[0];
        // If this fails, only fill returns early, but gtest then skips the test body because SetUp
        // had a fatal failure.
        ASSERT_TRUE(store::BeginTransaction(*edit));
        // Link amounts carry the sign that lowers the invoice's balance: 10000 - 6000 leaves 4000,
        // and 4000 - 4000 leaves 0.
        writeLink(invoice, payment1, kLinkInvoiceToPayment, -6000, DateType(10, 3, 124));
        writeLink(invoice, payment2, kLinkInvoiceToPayment, -4000, DateType(20, 3, 124));
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
    }

    // The history command of the open invoice, as its form gives it.
    FormWinType* openFromTheInvoice(uint32_t master) {
        // The edit state is destroyed on return, while the tests go on driving the window it
        // opened.
        std::unique_ptr<TEditType> tedit = NewTEditType();
        EXPECT_EQ(ReadTrans(*edit, master, *tedit->newT, false), 1);
        tedit->recMode = 1;
        tedit->view = 4;
        tedit->connection = edit;
        // The command reports true even when it warns or the user is refused, so success is judged
        // by the returned window, which is null in those cases.
        EXPECT_TRUE(TEditDoMenuCommand(121, nullptr, *tedit));
        return historyWindow();
    }

    // Finds the first visible history window, or null. The visibility check keeps a window that is
    // closed but not yet deleted from counting as open.
    static FormWinType* historyWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormWinType* form = FormWinFromWindow(w); form && THistOf(form) && w->isVisible())
                return form;
        return nullptr;
    }

    // Accepts null and returns null for it, so a test can pass the opened form straight in and
    // assert once. Waiting for exposure matters because the tests then send mouse input and read
    // positions that depend on the layout.
    static QWidget* show(FormWinType* form) {
        auto* window = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
        if (window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    // A missing object and an empty field both give an empty string, so a test should compare with
    // text it expects to find.
    static QString fieldText(FormWinType* form, int16_t id) {
        FormObj* object = FormWinGetObj(form, id);
        QObject* viewer = object ? object->viewer() : nullptr;
        auto* edit = viewer ? viewer->findChild<QLineEdit*>() : nullptr;
        // findChild looks at descendants only, so a viewer that is itself the line edit needs this
        // second check.
        if (!edit)
            edit = qobject_cast<QLineEdit*>(viewer);
        return edit ? edit->text() : QString();
    }

    // A real mouse double-click on a row of the list.
    static void doubleClickRow(FormWinType* form, int32_t row) {
        auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, kTHistList));
        ASSERT_TRUE(list && list->listObj());
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        auto* view = window ? window->findChild<FormsBase*>() : nullptr;
        ASSERT_TRUE(view);
        // Rows count from 0, so row 1 is the second payment. The rectangle is used in the
        // coordinates of the form's view, which is why the child lookup and the mapping below
        // start from that view.
        const QPoint at = ListItemToRect(*list->listObj(), row, 1, true).center().toPoint();
        QWidget* target = view->childAt(at);
        // No child widget lies under the point, so the view itself receives the events.
        if (!target)
            target = view;
        // What the window system delivers for a double-click: press, release, double-click, release.
        const QPointF local = target->mapFrom(view, at);
        const QPointF global = target->mapToGlobal(local);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // A release event reports the buttons still held, which is none once the left one is
            // up; the press and the double-click report the left button as down.
            const bool up = type == QEvent::MouseButtonRelease;
            QMouseEvent event(type, local, global, Qt::LeftButton, up ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
        QApplication::processEvents();
    }

    // Works whether the object's viewer is the button itself or a container around it. A failed
    // assertion leaves this helper only, and the calling test goes on.
    static void clickButton(FormWinType* form, int16_t id) {
        FormObj* object = FormWinGetObj(form, id);
        ASSERT_TRUE(object);
        auto* button = qobject_cast<QAbstractButton*>(object->viewer());
        if (!button)
            button = object->viewer()->findChild<QAbstractButton*>();
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Names ending in Line hold the ID of a transaction's first line, the others hold master IDs.
    // The history is keyed by the line, so the two must not be mixed up.
    uint32_t invoice = 0, invoiceLine = 0, payment1 = 0, payment2 = 0, lonely = 0, lonelyLine = 0;
    std::vector<Opened> opened;
    std::unique_ptr<QTemporaryDir> defaults;
    // Optional so that it can be created in SetUp and destroyed in TearDown at a chosen point,
    // before the base class cleans up.
    std::optional<ScopedQtFormObjects> qtForms;
    THistWindowHooks savedHooks;
    THistWindowServices savedServices;
    std::shared_ptr<TFUserMO> savedUser;
    ScriptedAlertPresenter alerts;
    // Holds a pointer to alerts, so it must be declared after it: members are destroyed in reverse
    // order, and the scope then ends before the presenter goes.
    ScopedAlertPresenter alertScope{&alerts};
};

TEST_F(TransHistoryWindowTest, TheInvoicesHistoryShowsItsPaymentsWithBalancesAndTotals) {
    FormWinType* form = openFromTheInvoice(invoice);
    ASSERT_TRUE(form);
    QWidget* window = show(form);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Transaction History: Invoice"));
    THist* hist = THistOf(form);
    ASSERT_TRUE(hist);
    // The command was given the master, but the history records the invoice's first line.
    EXPECT_EQ(hist->recNum, invoiceLine);
    EXPECT_EQ(hist->layoutID, 15540);
    ASSERT_EQ(hist->rows.size(), 2u);
    EXPECT_EQ(hist->rows[0].master, payment1);
    EXPECT_EQ(hist->rows[0].amount, Money(-6000));
    // The balance is what remains after the row: 100.00 less 60.00 is 40.00, and the next row
    // brings it to 0.
    EXPECT_EQ(hist->rows[0].balance, Money(4000));
    EXPECT_EQ(hist->rows[1].balance, Money(0));
    EXPECT_EQ(hist->rows[1].doc, QStringLiteral("907"));
    EXPECT_EQ(hist->custTot, Money(10000));
    EXPECT_EQ(hist->otherTot, Money(0));

    // The columns fill the list and the balance column reads as an invoice's.
    ASSERT_TRUE(hist->showBalance);
    ASSERT_EQ(hist->cols.size(), 5u);
    EXPECT_EQ(hist->cols[4].title, QStringLiteral("Open Balance"));
    auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, kTHistList));
    ASSERT_TRUE(list);
    const QRectF body = list->bodyRect(false);
    const THistDict& last = hist->cols.back();
    EXPECT_LE(last.left + last.width, int(body.width()));
    // The last column must end within the list body and at most 9 pixels short of its width; a
    // body 400 wide allows an end from 391 to 400.
    EXPECT_GT(last.left + last.width, int(body.width()) - 10);
    EXPECT_EQ(list->listObj()->totalItems, 2);
    // The first row is already selected when the window opens.
    EXPECT_EQ(list->listObj()->selection, 0);

    // The header fields show the invoice.
    EXPECT_EQ(fieldText(form, 7703), QStringLiteral("1042"));
    EXPECT_TRUE(fieldText(form, 7704).contains(QStringLiteral("100.00")))
        << fieldText(form, 7704).toStdString();
    EXPECT_EQ(FormWinGetObjTitle(form, kTHistOpenThis), QStringLiteral("Go To Transaction"));
    // No print service: nothing to print with.
    EXPECT_FALSE(FormWinGetObj(form, kTHistPrint)->isEnabled());
}

TEST_F(TransHistoryWindowTest, TheJournalCommandShowsTheJournalOfTheHistorysLine) {
    std::vector<uint32_t> journals;
    // Records the line it is asked for and reports success, so no journal window is needed.
    tHistWindowServices().journal = [&journals](uint32_t line) {
        journals.push_back(line);
        return true;
    };
    FormWinType* form = openFromTheInvoice(invoice);
    ASSERT_TRUE(show(form));
    EXPECT_TRUE(FormMgrValidateUserInterfaceItem(FormWinGetMgr(form), FormMenuItem{257, nullptr}));
    // Only 257 is offered here; 258 is sent through the same check to show that the form does not
    // simply accept any command.
    EXPECT_FALSE(FormMgrValidateUserInterfaceItem(FormWinGetMgr(form), FormMenuItem{258, nullptr}));
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 257, true));
    EXPECT_EQ(journals, std::vector<uint32_t>{invoiceLine});
    // The window stays open.
    EXPECT_EQ(historyWindow(), form);
}

TEST_F(TransHistoryWindowTest, ADoubleClickOpensThatPaymentAndClosesTheWindow) {
    FormWinType* form = openFromTheInvoice(invoice);
    ASSERT_TRUE(show(form));
    doubleClickRow(form, 1);
    // Drained before the checks, so that anything the double-click deferred has run.
    RunLoop::drainDeferred();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].master, payment2);
    EXPECT_EQ(opened[0].line, 0u);
    // The view matches the kind 7 that fill gave the payment.
    EXPECT_EQ(opened[0].view, 7);
    EXPECT_EQ(historyWindow(), nullptr);
}

TEST_F(TransHistoryWindowTest, TheButtonsOpenTheTransactionItselfOrNothingWithoutASelection) {
    FormWinType* form = openFromTheInvoice(invoice);
    ASSERT_TRUE(show(form));
    clickButton(form, kTHistOpenThis);
    RunLoop::drainDeferred();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].master, 0u);
    EXPECT_EQ(opened[0].line, invoiceLine);
    EXPECT_EQ(opened[0].view, 10);
    EXPECT_EQ(historyWindow(), nullptr);

    // With no row chosen the open button opens nothing, and still closes the window.
    form = openFromTheInvoice(invoice);
    ASSERT_TRUE(show(form));
    // Clears the history's own selection, which would otherwise be the first row and make the
    // button open a payment.
    THistOf(form)->listSel = -1;
    clickButton(form, kTHistOpenSelected);
    RunLoop::drainDeferred();
    // The list of opened transactions is not cleared between the halves, so a count of 1 means
    // that the second click added nothing.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(historyWindow(), nullptr);
}

TEST_F(TransHistoryWindowTest, PrintsTheHistoryThroughTheListPrinter) {
    QTemporaryDir dir;
    TextFileHost host(dir.filePath(QStringLiteral("history.txt")));
    // Installed before the window is opened, because the print button is expected to be enabled in
    // it.
    PListSetPrintHost(&host);
    FormWinType* form = openFromTheInvoice(invoice);
    ASSERT_TRUE(show(form));
    ASSERT_TRUE(FormWinGetObj(form, kTHistPrint)->isEnabled());
    clickButton(form, kTHistPrint);
    // Printing leaves the window open.
    EXPECT_EQ(historyWindow(), form);
    QFile file(host.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // One piece of text from each part of the printout: title, header fields, column titles, and
    // the number, amount and balance of rows.
    for (const char* expected : {"Transaction History: Invoice", "1042", "100.00", "Open Balance", "Payment",
                                 "881", "907", "-60.00", "40.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(TransHistoryWindowTest, PrintedLinesFollowTheListPrintersOrder) {
    std::optional<THist> built = BuildTHist(*edit, invoiceLine);
    ASSERT_TRUE(built);
    THist hist = *built;
    // Set by hand because no window has been opened to decide it, and set before the columns are
    // loaded so that the balance column is among the five.
    hist.showBalance = true;
    THistLoadColumns(hist, 7891);
    EXPECT_EQ(PListSplit(*THistPrintLine(hist, kPListMsgOpening, 0, nullptr)),
              QStringList{QStringLiteral("Transaction History: Invoice")});
    PListItemAttr headerAttr;
    const QStringList header = PListSplit(*THistPrintLine(hist, kPListMsgLine, 0, &headerAttr));
    EXPECT_EQ(headerAttr.formatRef, 101);
    EXPECT_EQ(header.value(2), QStringLiteral("1042"));
    PListItemAttr blank;
    // A blank line and the end of the list both return no text; the special value in the
    // attributes is what tells the printer which one it is.
    EXPECT_FALSE(THistPrintLine(hist, kPListMsgLine, 1, &blank));
    EXPECT_EQ(blank.special, kPListSpecialBlank);
    PListItemAttr titles;
    EXPECT_EQ(PListSplit(*THistPrintLine(hist, kPListMsgLine, 2, &titles)).size(), 5);
    EXPECT_EQ(titles.formatRef, 102);
    // Column titles have the lowest style bit set, while ordinary rows have style 0.
    EXPECT_EQ(titles.style & 1, 1);
    PListItemAttr rowAttr;
    const QStringList row = PListSplit(*THistPrintLine(hist, kPListMsgLine, 4, &rowAttr));
    EXPECT_EQ(row.value(2), QStringLiteral("907"));
    EXPECT_EQ(rowAttr.style, 0);
    // After the last row the list ends.
    PListItemAttr end;
    EXPECT_FALSE(THistPrintLine(hist, kPListMsgLine, 5, &end));
    EXPECT_EQ(end.special, kPListSpecialData);
    // Every layout the forms name has its print layout.
    for (int16_t view : {1, 2, 4, 5, 6, 7, 8, 9, 12, 14, 17, 25})
        for (bool discount : {false, true}) {
            const auto form = THistFormForView(view, discount);
            // Some combinations of view and discount may have no form, and those are passed over.
            if (form) {
                EXPECT_TRUE(PListReadLayout(form->layoutID)) << form->layoutID;
            }
        }
}

TEST_F(TransHistoryWindowTest, EveryKindsFormBuildsWithItsBindings) {
    for (int16_t view : {1, 2, 4, 5, 6, 7, 8, 9, 12, 14, 17, 25})
        for (bool discount : {false, true}) {
            const auto form = THistFormForView(view, discount);
            if (!form)
                continue;
            // An otherwise empty history is enough, since this test is about the form and its
            // controls and not about rows.
            THist hist;
            hist.view = view;
            hist.isDiscount = discount;
            FormWinType* window = THistOpenWindow(hist, *form, nullptr);
            ASSERT_TRUE(window) << form->form;
            EXPECT_TRUE(FormWinValidObjID(window, kTHistList));
            EXPECT_TRUE(FormWinValidObjID(window, kTHistOpenSelected));
            // Each window is destroyed and its events processed before the next is built, so the
            // forms do not affect one another.
            FormWinDestroy(window);
            QApplication::processEvents();
        }
}

TEST_F(TransHistoryWindowTest, ATransactionWithoutLinksWarnsAndOpensNothing) {
    EXPECT_EQ(openFromTheInvoice(lonely), nullptr);
    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertRequest& warning = alerts.shown.front();
    // Both texts are joined so that the check does not depend on which of them carries the
    // wording.
    EXPECT_TRUE((warning.message + warning.informativeText).contains(QStringLiteral("no history")))
        << (warning.message + warning.informativeText).toStdString();
    EXPECT_TRUE(opened.empty());
}

// Having links that are all filtered out differs from having none: the window opens empty here,
// whereas a transaction without links gets a warning and no window.
TEST_F(TransHistoryWindowTest, AnInvoiceWhoseLinksAreAllLeftOutOpensWithNoRows) {
    // An estimate's amount link is not one an invoice's history lists.
    ASSERT_TRUE(store::BeginTransaction(*edit));
    writeLink(lonely, payment1, kLinkEstimateAmount, -1000, DateType(22, 3, 124));
    EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
    FormWinType* form = openFromTheInvoice(lonely);
    ASSERT_TRUE(show(form));
    EXPECT_TRUE(THistOf(form)->rows.empty());
    auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, kTHistList));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->listObj()->totalItems, 0);
    // Nothing is chosen, so the open button opens nothing.
    EXPECT_EQ(THistOf(form)->listSel, -1);
    // With no rows the selection is -1, the same state that another test sets by hand.
    clickButton(form, kTHistOpenSelected);
    RunLoop::drainDeferred();
    EXPECT_TRUE(opened.empty());
}

TEST_F(TransHistoryWindowTest, AUserWhoMayNotSeeTheKindGetsNoWindow) {
    // Replaces the phantom user set in SetUp with one that has an ID and no rights granted.
    // TearDown restores the earlier user.
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("C-1");
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    EXPECT_EQ(openFromTheInvoice(invoice), nullptr);
    // The engine's services show why.
    EXPECT_EQ(rec.errors.size(), 1);
}

TEST_F(TransHistoryWindowTest, Screenshot) {
    FormWinType* form = openFromTheInvoice(invoice);
    QWidget* window = show(form);
    ASSERT_TRUE(window);
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // Checked after the window has been shown, so that opening it is still tested when there is no
    // folder to write to.
    if (dir.isEmpty())
        GTEST_SKIP() << "no screenshot folder";
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("transaction-history.png"));
    ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
}

} // namespace
