// Dialogs and tool windows stay with the main window: Help > Technical Support and File > Mail Merge
// open centred over it and belong to it (a window manager keeps them above it), and when the modal one
// closes the main window has the keyboard again.

#include "ProgramWalk.h"
#include "UserBooks.h"
#include "support/ModalRun.h"

#include "kit/CompanyWindowArea.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/TransLists.h"

#include "core/ui/QtAlertPresenter.h"
#include "prefs/Prefs.h"
#include "setup/ui/PreferencesWindow.h"
#include "setup/ui/PrefsPaneSwitcher.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecord.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace {

using namespace usertest;

class DialogPlacementTest : public UserBooks {
protected:
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        showMain(1100, 760);
        main().move(120, 80);
        turn();
    }
    // The window's frame as the window system has it. The widget's own frameGeometry() keeps the frame
    // it read as the window showed until the window next moves or resizes: a manager that frames a window
    // around where it stands leaves it with a frame of none, or of the manager's half-made one.
    static QRect frameOf(const QWidget* w) {
        return w->windowHandle() ? w->windowHandle()->frameGeometry() : w->frameGeometry();
    }
    // The window's centre lies near the main window's (a window may grow after it opened).
    void expectOverMain(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), main().windowHandle());
        const QPoint offset = frameOf(w).center() - frameOf(&main()).center();
        EXPECT_LE(std::abs(offset.x()), 40) << offset.x();
        EXPECT_LE(std::abs(offset.y()), main().height() / 3) << offset.y();
    }
};

TEST_F(DialogPlacementTest, TechnicalSupportOpensOverTheMainWindow) {
    QAction* item = main().findChild<QAction*>(QStringLiteral("showTechSupport:"));
    ASSERT_TRUE(item);
    item->trigger();
    turn();
    QWidget* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("TFTechSupport") && w->isVisible())
            panel = w;
    expectOverMain(panel);
    panel->close();
    turn();
}

TEST_F(DialogPlacementTest, MailMergeOpensOverTheMainWindowAndGivesTheKeyboardBack) {
    QPointer<QWidget> dialog;
    const bool seen = withModalForm([] { DoMenuCommand(308, nullptr); },
                                    [&](FormWinType* form) {
                                        auto* view = qobject_cast<QWidget*>(FormWinGetWindow(form));
                                        dialog = view ? view->window() : nullptr;
                                        if (dialog)
                                            expectOverMain(dialog);
                                        FormWinAbort(form);
                                    });
    ASSERT_TRUE(seen);
    turn();
    EXPECT_EQ(QApplication::activeWindow(), &main());
}

// An alert is wide enough for its whole title (the program's name when it has none of its own) beside
// its frame's icon and buttons, not "Tal...old".
TEST_F(DialogPlacementTest, AnAlertShowsItsWholeTitle) {
    QtAlertPresenter boxes;
    ScopedAlertPresenter shown{&boxes};
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    QPointer<QMessageBox> box;
    QRect frame;
    QString title;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* up = qobject_cast<QMessageBox*>(w); up && up->isVisible() && !box) {
                box = up;
                QTimer::singleShot(100, up, [&frame, &title, up] {
                    frame = up->geometry();
                    title = up->windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName()
                                                        : up->windowTitle();
                    up->done(0);
                });
            }
    });
    poll.start();
    ASSERT_TRUE(DoMenuCommand(149, nullptr)); // Help > Help for This Window, with no help book
    poll.stop();
    ASSERT_FALSE(frame.isEmpty()) << "the alert showed";
    ASSERT_FALSE(title.isEmpty());
    QFont bold = main().font();
    bold.setBold(true);
    QStyleOptionTitleBar bar;
    bar.initFrom(&main());
    const int barHeight = main().style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &main());
    EXPECT_GE(frame.width(), QFontMetrics(bold).horizontalAdvance(title) + 4 * barHeight)
        << title.toStdString() << " in " << frame.width();
    closeBox(check);
}

// New Account from the chart opens centred across the workspace of a main window that fills the
// screen, not at the workspace's left edge where the chart is.
TEST_F(DialogPlacementTest, NewAccountFromTheChartOpensCentredOnTheWorkspace) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main().setGeometry(screen);
    turn();
    centers::ChartOfAccountsWindowController* chart = walk::openChart(main());
    ASSERT_TRUE(chart);
    FormWinType* form = walk::newAccountForm(*chart);
    ASSERT_TRUE(form);
    QWidget* frame = qobject_cast<QWidget*>(FormWinGetWindow(form));
    while (frame && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    ASSERT_TRUE(frame) << "the form is a window of the workspace";
    const QSize room = CompanyWindowArea::area()->viewport()->size();
    const QRect at = frame->geometry();
    EXPECT_LE(std::abs(at.center().x() - room.width() / 2), 40) << at.x() << " of " << room.width();
    EXPECT_GT(at.top(), 0);
    EXPECT_LT(at.top(), room.height() / 2);
    FormWinAbort(form);
    turn();
}

// The vendor's open purchase orders, offered as a bill's vendor is typed, open in a chooser centred over
// the main window, not at the screen's left edge.
TEST_F(DialogPlacementTest, TheOpenPurchaseOrdersChooserOpensOverTheMainWindow) {
    main().setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(200, 100, -40, -40));
    turn();
    PrefGetPref()->setInventory(true);
    int16_t orders = 0;
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(c && store::BeginTransaction(*c));
        orders = int16_t(FindSpecialAccnt(*c, 10, true));
        ASSERT_TRUE(TransEndStoreTransaction(*c, true));
        turn();
    }
    ASSERT_GT(orders, 0);
    record(17, orders, vendor, {{expense, 0, 0, 5000}});
    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill);
    QRect frame;
    alerts.answer(1); // receive against the open orders
    const bool seen =
        withModalForm([&] { typeInto(line(bill, PurchObj::kPayee), QStringLiteral("Acme Paper Supply")); },
                      [&](FormWinType* chooser) {
                          auto* view = qobject_cast<QWidget*>(FormWinGetWindow(chooser));
                          // Once a window manager (when there is one) has framed it.
                          QTest::qWait(500);
                          if (view)
                              frame = frameOf(view->window());
                          FormWinAbort(chooser);
                      });
    ASSERT_TRUE(seen) << alertTexts().toStdString();
    const QRect m = frameOf(&main());
    EXPECT_LE(std::abs(frame.center().x() - m.center().x()), 40)
        << frame.x() << " in " << m.x() << "-" << m.right();
    EXPECT_TRUE(m.contains(frame.center())) << frame.x() << "," << frame.y();
    alerts.shown.clear();
    alerts.answer(2); // Don't Save
    closeBox(bill);
}

// A window of the area shows the program's own icon in its frame, not the toolkit's.
TEST_F(DialogPlacementTest, AFramedWindowShowsTheProgramsIcon) {
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    QWidget* frame = CompanyWindowArea::frameOf(check->widget());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_FALSE(main().windowIcon().isNull());
    closeBox(check);
}

// A dialog over a transaction window gets a window of the window system; the main window's own widgets
// (the menu bar, the window area, its sub-windows) stay inside the main window's.
TEST_F(DialogPlacementTest, ADialogOverATransactionWindowLeavesTheMainWindowsWidgetsInside) {
    const auto nativeChildren = [this] {
        QStringList out;
        for (QWidget* w : main().findChildren<QWidget*>())
            if (!w->isWindow() && (w->testAttribute(Qt::WA_NativeWindow) || w->internalWinId()))
                out << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        return out;
    };
    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill);
    // An account typed in the bill that is not in the chart: Set Up opens New Account.
    alerts.answer(1);
    bool seen = false;
    QStringList whileOpen;
    withModalForm([&] { typeCell(table(bill, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Postage")); },
                  [&](FormWinType* form) {
                      seen = true;
                      whileOpen = nativeChildren();
                      FormWinAbort(form);
                  });
    // The dialog's window controller was let go inside the dialog's own loop: it goes now, before the
    // bill it stood on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    turn();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(whileOpen.isEmpty()) << whileOpen.join(u',').toStdString();
    const QStringList after = nativeChildren();
    EXPECT_TRUE(after.isEmpty()) << after.join(u',').toStdString();
    alerts.shown.clear();
    alerts.answer(2);
    closeBox(bill);
}

// Under a window manager: the dialogs the user opens from the menus are where the manager shows them,
// centred over the main window; a click on the main window leaves them above it; and when one closes the
// main window has the keyboard again.
class DialogsUnderAWindowManagerTest : public DialogPlacementTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
            !run({QStringLiteral("wmctrl"), QStringLiteral("-m")}))
            GTEST_SKIP() << "no window manager on this display";
        DialogPlacementTest::SetUp();
    }
    static bool run(const QStringList& command, QString* out = nullptr) {
        QProcess p;
        p.start(command.front(), command.mid(1));
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }
    // The managed windows from the bottom of the stack to its top, as the manager publishes them.
    static std::vector<WId> stacking() {
        QString text;
        EXPECT_TRUE(run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("-notype"),
                         QStringLiteral("_NET_CLIENT_LIST_STACKING")},
                        &text));
        std::vector<WId> ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto m = hex.globalMatch(text); m.hasNext();)
            ids.push_back(WId(m.next().captured().toULongLong(nullptr, 16)));
        return ids;
    }
    static qsizetype stackPlace(WId id) {
        const std::vector<WId> ids = stacking();
        const auto at = std::find(ids.begin(), ids.end(), id);
        return at == ids.end() ? -1 : qsizetype(at - ids.begin());
    }
    // A real click of the X server at a screen point, which the window manager sees.
    static void clickScreen(QPoint at) {
        EXPECT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTest::qWait(300);
    }
    // Waits until the manager has framed the window and its place has stopped changing (for at most a
    // minute: a busy machine's manager is slow).
    static void settle(QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
        QRect last;
        int still = 0;
        QElapsedTimer waited;
        waited.start();
        while (still < 4 && waited.elapsed() < 60000) {
            QTest::qWait(50);
            const QRect now = frameOf(w);
            still = (now == last && now != w->geometry()) ? still + 1 : 0;
            last = now;
        }
        ASSERT_GE(still, 4) << "the window manager framed the window";
    }
    // A point of the main window's toolbar row that the dialog leaves free.
    QPoint freePointOfMain(const QWidget* dialog) {
        const QRect frame = frameOf(dialog);
        const QRect m = main().geometry();
        for (QPoint p : {QPoint(m.right() - 250, m.top() + 60), QPoint(m.left() + 800, m.top() + 60),
                         QPoint(m.left() + 10, m.bottom() - 10), QPoint(m.right() - 10, m.bottom() - 10)})
            if (!frame.contains(p))
                return p;
        ADD_FAILURE() << "the dialog covers the main window";
        return m.center();
    }
    void checkPlacedAndKeptAbove(QWidget* dialog, const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dialog);
        settle(dialog);
        if (HasFatalFailure())
            return;
        expectOverMain(dialog);
        clickScreen(freePointOfMain(dialog));
        const qsizetype mainAt = stackPlace(main().winId());
        const qsizetype dialogAt = stackPlace(dialog->winId());
        EXPECT_GE(mainAt, 0);
        EXPECT_GT(dialogAt, mainAt) << "the dialog stays above the main window after a click on it";
        EXPECT_TRUE(dialog->isVisible());
    }
    // The first dialog that shows while `open` runs, checked (and closed) while it is up.
    void withDialog(const std::function<void()>& open, const char* name) {
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        QPointer<QWidget> seen;
        bool checked = false;
        const auto newDialog = [&]() -> QWidget* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.count(w) && w != &main() &&
                    (w->windowType() == Qt::Dialog || w->windowType() == Qt::Tool))
                    return w;
            return nullptr;
        };
        const auto check = [&](QWidget* w) {
            checked = true;
            seen = w;
            checkPlacedAndKeptAbove(w, name);
            if (!seen)
                return;
            if (FormWinType* form = FormWinFromWindow(seen))
                FormWinAbort(form);
            else
                seen->close();
        };
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (checked)
                return;
            if (QWidget* w = newDialog()) {
                poll.stop();
                check(w);
            }
        });
        poll.start();
        open();
        turn();
        poll.stop();
        if (!checked)
            if (QWidget* w = newDialog())
                check(w);
        EXPECT_TRUE(checked) << name << " opened";
        // The dialog's window controller was let go inside the dialog's own loop: it goes now, while the
        // program still runs, not in a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        turn();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &main(); }, 60000))
            << name << ": the main window has the keyboard again";
    }
};

TEST_F(DialogsUnderAWindowManagerTest, DialogsOpenCentredOverTheMainWindowAndStayAboveIt) {
    // A payment waiting in undeposited funds, for Payments to Deposit.
    int16_t undeposited = 0;
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(c && store::BeginTransaction(*c));
        undeposited = int16_t(FindSpecialAccnt(*c, 5, true));
        ASSERT_TRUE(TransEndStoreTransaction(*c, true));
        turn();
    }
    ASSERT_GT(undeposited, 0);
    record(7, undeposited, customer, {{receivables, customer, 0, -10000}});

    withDialog([] { DoMenuCommand(308, nullptr); }, "Mail Merge");
    withDialog(
        [this] {
            QAction* item = main().findChild<QAction*>(QStringLiteral("showTechSupport:"));
            ASSERT_TRUE(item);
            item->trigger();
        },
        "Technical Support");
    withDialog([] { DoMenuCommand(134, nullptr); }, "Payments to Deposit");
    // An account typed in a bill that is not in the chart: the user sets it up in New Account.
    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill);
    alerts.answer(1);
    withDialog([&] { typeCell(table(bill, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Postage")); },
               "New Account");
    alerts.shown.clear();
    // Don't Save: the bill with its unsaved line goes.
    alerts.answer(2);
    closeBox(bill);
}

} // namespace

namespace {

// On a display without a window manager nobody hands the keyboard on when a window goes: the program
// gives it back itself.
class DialogsWithoutAWindowManagerTest : public DialogPlacementTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb") || !run({QStringLiteral("-v")}) ||
            run({QStringLiteral("wmctrl"), QStringLiteral("-m")}, false))
            GTEST_SKIP() << "not a bare X display";
        DialogPlacementTest::SetUp();
        // Away from every window: the keys go where the program puts the keyboard, not where the mouse is.
        ASSERT_TRUE(run({QStringLiteral("mousemove"), QStringLiteral("1275"), QStringLiteral("5")}));
    }
    // Keys through the X server, to whichever window has its keyboard.
    static bool run(const QStringList& arguments, bool xdotool = true) {
        QProcess p;
        p.start(xdotool ? QStringLiteral("xdotool") : arguments.front(),
                xdotool ? arguments : arguments.mid(1));
        const bool ok =
            p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        QTest::qWait(200);
        return ok;
    }
    static bool keys(const char* how, const char* what) {
        return run({QString::fromLatin1(how), QString::fromLatin1(what)});
    }
    // Presses the key in the next alert, once it is up and has the X server's keyboard, however long a busy
    // machine takes to show it; answered says whether the key closed it (else it is answered otherwise).
    static std::shared_ptr<bool> answerWith(const char* key) {
        auto answered = std::make_shared<bool>(false);
        testsupport::whenModalRuns<QMessageBox>(
            [](QWidget* w) { return qobject_cast<QMessageBox*>(w); },
            [answered, key](QMessageBox& box) {
                // A window over another counts as active while that one is: the X server's keyboard
                // is the one whose window has the focus.
                EXPECT_TRUE(waitFor([&box] { return QGuiApplication::focusWindow() == box.windowHandle(); }))
                    << "the alert has the keyboard";
                ASSERT_TRUE(keys("key", key));
                *answered = !QApplication::activeModalWidget();
                if (auto* up = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    up->done(0);
            });
        return answered;
    }
    // Waits for what the keys sent through the X server do.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
};

// The key that answers an alert reaches it, and the keys typed after it go to the window the alert was
// over, with no click on it first: an alert of a menu command, and one of a field the user leaves.
TEST_F(DialogsWithoutAWindowManagerTest, KeysGoBackToTheWindowAfterAnAlertIsAnswered) {
    auto boxes = std::make_unique<QtAlertPresenter>();
    auto shown = std::make_unique<ScopedAlertPresenter>(boxes.get());
    TransWindowController* check = open(138, TransKind::Check);
    ASSERT_TRUE(check);
    QLineEdit* payee = line(check, PurchObj::kPayee);
    ASSERT_TRUE(payee);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == payee; }));
    auto answered = answerWith("Return");
    ASSERT_TRUE(DoMenuCommand(149, nullptr)); // Help > Help for This Window, with no help book
    EXPECT_TRUE(*answered) << "Return answered the alert";
    turn();
    ASSERT_TRUE(keys("type", "Zed"));
    waitFor([&] { return payee->text() == QStringLiteral("Zed"); });
    EXPECT_EQ(payee->text(), QStringLiteral("Zed"));
    EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == &main(); }));
    // A name not in the lists: Escape at its question keeps the field, which takes the keys again.
    answered = answerWith("Escape");
    ASSERT_TRUE(keys("key", "Tab"));
    EXPECT_TRUE(waitFor([&] { return *answered; })) << "Escape answered the question";
    turn();
    ASSERT_TRUE(keys("type", "x"));
    EXPECT_TRUE(waitFor([&] { return payee->text().endsWith(u'x'); })) << payee->text().toStdString();
    EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == &main(); }));
    shown.reset();
    alerts.shown.clear();
    alerts.answer(2); // Don't Save
    closeBox(check);
}

// Turning progress invoicing on by a click warns that the company's windows close; Return answers the
// warning, and the preferences window keeps the keyboard afterwards.
TEST_F(DialogsWithoutAWindowManagerTest, TheProgressInvoicingWarningTakesReturn) {
    setup::PrefsPaneSwitcher::setDuration(0);
    TransWindowController* invoice = open(132, TransKind::Invoice);
    ASSERT_TRUE(invoice);
    QAction* settings = main().menuBar()->findChild<QAction*>(QStringLiteral("companySettings:"));
    ASSERT_TRUE(settings);
    settings->trigger();
    turn();
    auto* prefs = setup::PreferencesWindowController::openController();
    ASSERT_TRUE(prefs);
    QWidget* window = prefs->widget();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* pane = window->findChild<QToolButton*>(QStringLiteral("pane14"));
    ASSERT_TRUE(pane);
    QTest::mouseClick(pane, Qt::LeftButton);
    turn();
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("isProgressInvoiceActive"));
    ASSERT_TRUE(box && box->isVisible());
    ASSERT_EQ(CompanyWindowArea::frontToBack().size(), 3u) << "preferences, invoice, home page";
    auto boxes = std::make_unique<QtAlertPresenter>();
    auto shown = std::make_unique<ScopedAlertPresenter>(boxes.get());
    const std::shared_ptr<bool> answered = answerWith("Return");
    const QPoint at = box->mapToGlobal(QPoint(8, box->height() / 2));
    ASSERT_TRUE(run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    waitFor([&] { return *answered; });
    turn();
    EXPECT_TRUE(*answered) << "Return answered the warning";
    EXPECT_TRUE(PrefGetPref()->isProgressInvoiceActive());
    shown.reset();
    // The company's other windows closed once it was answered; the preferences have the keyboard.
    EXPECT_EQ(CompanyWindowArea::frontToBack().size(), 1u);
    EXPECT_FALSE(TransWindowController::windowOfKind(doc, TransKind::Invoice));
    EXPECT_TRUE(waitFor(
        [&] { return QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(setup::PreferencesWindowController::openController(), prefs);
    alerts.shown.clear();
    ASSERT_TRUE(prefs->performClose());
    setup::PrefsPaneSwitcher::setDuration(400);
}

} // namespace
