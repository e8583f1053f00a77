// Guide Me in the program as a user runs it: Help ▸ Guide Me chosen by keys, then Customers ▸ Create
// Invoices: the panel slides out beside the invoice window with the invoice page, follows the window,
// opens the invoice's help topic, and goes again when Guide Me is chosen once more; the check mark
// follows. Panels of several windows, a report window becoming key, a page that changes, a parent that
// closes, and turning Guide Me off. Under the virtual display a picture of the invoice window with its
// panel is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/document/AppObject.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "entries/ui/NameEditWindow.h"
#include "home/ui/GuideMeWindows.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleHints>
#include <QTextBrowser>

using namespace home;
using namespace home::ui;

namespace {

// Drives the program through its real main window and checks the resulting controllers, panels and
// menu state through the Guide Me manager. The fixture brings up a company, records every address
// that would be opened, and offers helpers for keys, polling and windows. Most tests turn the
// state on, take a window's controller, wait for its panel to reach the open place, then move,
// close or switch off. The manager and its content lookup are shared static state, so a lookup
// that captures a test's locals must be taken out before those locals go. Timing is checked
// against lower bounds and by polling, so a slow machine does not break a test.
class GuideMeWindowTest : public programtest::ProgramCompany {
protected:
    // A fatal assertion in the base set-up only returns from that function, so the failure has to
    // be asked for here before any of the program's services are touched. The hook then answers
    // true and keeps the address in opened, so a help click can be checked without starting a
    // browser.
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        menuCommandServices().openURL = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
    }
    // The lookup is static and may hold references to a dialog on a test's stack. Clearing it here
    // covers a test that left early through an ASSERT, and doing so before the base tears down
    // keeps the closing windows from reaching a dead capture.
    void TearDown() override {
        GuideMeMgr::setContentLookup({});
        ProgramCompany::TearDown();
    }
    // Waits, the event loop running, until done answers true or a minute has gone.
    template <typename Done>
    static bool waitUntil(Done done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000) {
            QTest::qWait(10);
            programtest::turn();
        }
        // Asks once more after the loop, so a condition met in the very last turn still counts. It
        // also means done is called again after success: it must have no side effects and must
        // stay true, not just flicker.
        return done();
    }
    QAction* guideMeItem() { return main().menuBar()->findChild<QAction*>(QStringLiteral("handleGuideMe:")); }
    // Help ▸ Guide Me with the keyboard: Alt+H, down to the item, Return.
    void chooseGuideMeByKeys() {
        QTest::keyClick(&main(), Qt::Key_H, Qt::AltModifier);
        programtest::turn();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "Alt+H opens the Help menu";
        // Steps by the active item, not by a fixed count, so items may be added or moved. The
        // limit of 12 ends the loop if the item can never be reached, and the assertion after it
        // reports that.
        for (int i = 0; i < 12 && menu->activeAction() != guideMeItem(); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), guideMeItem());
        QTest::keyClick(menu, Qt::Key_Return);
        programtest::turn();
    }
    // The check mark as the Help menu shows it.
    bool checked() {
        QMenu* help = main().menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
        // Emitting the signal by hand runs whatever refreshes the menu before it shows, without
        // opening a popup that would take the keyboard.
        Q_EMIT help->aboutToShow();
        return guideMeItem()->isChecked();
    }
    static GuideMeMgr& manager() { return *GuideMeMgr::current(); }
    static QWidget* openInvoice() {
        DoMenuCommand(132, nullptr);
        programtest::turn();
        return CompanyWindowArea::activeWindow();
    }

    QStringList opened;
};

TEST_F(GuideMeWindowTest, HelpGuideMeThenCreateInvoicesShowsTheInvoicePageBesideTheWindow) {
    ASSERT_TRUE(guideMeItem());
    EXPECT_FALSE(checked());
    EXPECT_FALSE(manager().guideMeState()) << "off at every open";
    // Here Guide Me is on before the invoice exists, so the panel must come from the window's
    // opening. The next test takes the other order, with the windows open first.
    chooseGuideMeByKeys();
    EXPECT_TRUE(manager().guideMeState());
    EXPECT_TRUE(checked());

    QAction* invoices = main().menuBar()->findChild<QAction*>(QStringLiteral("command132"));
    ASSERT_TRUE(invoices);
    invoices->trigger();
    programtest::turn();
    QWidget* invoice = CompanyWindowArea::activeWindow();
    ASSERT_TRUE(invoice);
    GuideMeWindowController* controller = manager().getGuideMeWindowCntrl(invoice);
    ASSERT_TRUE(controller) << "the invoice window gets a panel";
    EXPECT_EQ(controller->guideMeContent(), QStringLiteral(":/bundle/GuideMe/guideme_invoice.htm"));
    GuideMePanel* panel = controller->panel();
    ASSERT_TRUE(panel);
    QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(invoice);
    ASSERT_TRUE(sub);
    EXPECT_EQ(panel->parentWidget(), sub->mdiArea()->viewport()) << "a child of the company area";
    EXPECT_FALSE(panel->isVisible()) << "0.2 s later";
    // The rectangle is worked out once from the window's place now; the window must not move while
    // the wait below compares against it.
    const QRect open = GuideMeOpenRect(sub->geometry(), GuideMeWindowController::kWidth);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && panel->geometry() == open; }))
        << "it slides out to its open place";
    EXPECT_EQ(panel->geometry().top(), sub->geometry().top());
    // Written as x plus width because QRect::right() is one less than that sum. A window at x 10
    // and 720 wide puts the panel's left edge at 740.
    EXPECT_EQ(panel->geometry().left(), sub->geometry().x() + sub->geometry().width() + 10);
    EXPECT_TRUE(panel->page()->toPlainText().contains(QStringLiteral("Creating an invoice")));
    // The panel stands just below the window.
    const QList<QObject*> stack = sub->mdiArea()->viewport()->children();
    EXPECT_EQ(stack.indexOf(panel) + 1, stack.indexOf(sub));

    // It follows the window.
    sub->setGeometry(QRect(10, 10, 720, 560));
    programtest::turn();
    // One turn and no polling: an open panel must jump with its window, not slide after it.
    EXPECT_EQ(panel->geometry(), GuideMeOpenRect(sub->geometry(), GuideMeWindowController::kWidth));

    // Help opens the invoice's topic.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFHelpBookURL"),
                                                   QStringLiteral("https://help.example/book"));
    QTest::mouseClick(panel->helpButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"https://help.example/book#55051"});

    // Runs only when the variable names a directory; otherwise no picture is written.
    if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(&main(), {},
                                                QString::fromLocal8Bit(dir) + "/guideme-invoice.png", true));
    }

    // Choosing it again slides the panel back; it is gone 0.4 s later.
    const QPointer<GuideMePanel> watched(panel);
    // A menu's Alt key is matched only in the active window, so the main window is made active
    // before the keys are sent.
    main().activateWindow();
    // Started before the keys, so it reads a little more than the time since the switch. That
    // makes the guard below strict: under 150 ms here is surely under 0.2 s there.
    QElapsedTimer sinceSwitch;
    sinceSwitch.start();
    chooseGuideMeByKeys();
    EXPECT_FALSE(manager().guideMeState());
    EXPECT_FALSE(checked());
    // The manager lets go of its controllers at once, while the panel lives on until its slide has
    // ended.
    EXPECT_TRUE(manager().controllers().empty());
    ASSERT_TRUE(watched);
    // If the keys alone took, say, 180 ms, the slide might already have begun, so the place is
    // compared only when there is time to spare.
    if (sinceSwitch.elapsed() < 150) {
        EXPECT_EQ(watched->geometry(), GuideMeOpenRect(sub->geometry(), GuideMeWindowController::kWidth))
            << "still open before 0.2 s";
    }
    EXPECT_TRUE(waitUntil([&] { return !watched; })) << "gone 0.4 s after the switch";
    EXPECT_GE(sinceSwitch.elapsed(), 400);
}

TEST_F(GuideMeWindowTest, PanelsOfSeveralWindowsAKeyReportWindowAChangedPageAndAClosedParent) {
    QWidget* invoice = openInvoice();
    ASSERT_TRUE(invoice);
    entries::NameEditWindow* customer = entries::NameEditWindow::openFor(0, 1);
    ASSERT_TRUE(customer);
    programtest::turn();
    // Both windows are already open, so turning the state on must itself go over them and give
    // each its panel.
    manager().setGuideMeState(true);
    ASSERT_EQ(manager().controllers().size(), 2u);
    GuideMeWindowController* forCustomer = manager().getGuideMeWindowCntrl(customer);
    ASSERT_TRUE(forCustomer);
    EXPECT_EQ(forCustomer->guideMeContent(), QStringLiteral(":/bundle/GuideMe/guideme_newcust.htm"));
    ASSERT_TRUE(manager().getGuideMeWindowCntrl(invoice));
    EXPECT_TRUE(waitUntil([&] { return forCustomer->panel()->isVisible(); }));

    // A report window becoming key has no page and leaves the panels alone.
    DoMenuCommand(172, nullptr);
    programtest::turn();
    QWidget* report = CompanyWindowArea::activeWindow();
    ASSERT_TRUE(report);
    // Without this, a report that failed to open would leave the invoice active and the checks
    // below would look at the wrong window.
    ASSERT_NE(report, invoice);
    manager().maybeAddGuideMe(report);
    EXPECT_EQ(manager().controllers().size(), 2u);
    EXPECT_FALSE(manager().getGuideMeWindowCntrl(report));

    // The same page offered again changes nothing; another page is loaded into the same panel.
    GuideMePanel* invoicePanel = manager().getGuideMeWindowCntrl(invoice)->panel();
    manager().maybeAddGuideMe(invoice);
    EXPECT_EQ(manager().getGuideMeWindowCntrl(invoice)->panel(), invoicePanel);
    // Offers a page for the invoice alone and none for other windows, so only the invoice's panel
    // can change.
    GuideMeMgr::setContentLookup([invoice](QWidget* w) -> std::optional<std::pair<QString, int32_t>> {
        if (w == invoice)
            return std::make_pair(QStringLiteral(":/bundle/GuideMe/guideme_salesrcpt.htm"), 55050);
        return std::nullopt;
    });
    manager().maybeAddGuideMe(invoice);
    ASSERT_TRUE(manager().getGuideMeWindowCntrl(invoice));
    EXPECT_EQ(manager().getGuideMeWindowCntrl(invoice)->panel(), invoicePanel);
    EXPECT_EQ(manager().getGuideMeWindowCntrl(invoice)->guideMeContent(),
              QStringLiteral(":/bundle/GuideMe/guideme_salesrcpt.htm"));
    EXPECT_TRUE(invoicePanel->page()->toPlainText().contains(QStringLiteral("sales receipt")));
    GuideMeMgr::setContentLookup({});

    // A sheet's page goes beside the window it belongs to.
    QDialog sheet(invoice);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    programtest::turn();
    GuideMeMgr::setContentLookup([&sheet](QWidget* w) -> std::optional<std::pair<QString, int32_t>> {
        if (w == &sheet)
            return std::make_pair(QStringLiteral(":/bundle/GuideMe/guideme_newcust.htm"), 101040);
        return std::nullopt;
    });
    EXPECT_EQ(GuideMeMgr::handleSheet(&sheet), invoice);
    manager().maybeAddGuideMe(&sheet);
    // The controller is kept under the invoice, not the sheet, so asking by the sheet finds
    // nothing while the invoice's content changes.
    EXPECT_FALSE(manager().getGuideMeWindowCntrl(&sheet));
    EXPECT_EQ(manager().getGuideMeWindowCntrl(invoice)->guideMeContent(),
              QStringLiteral(":/bundle/GuideMe/guideme_newcust.htm"));
    sheet.close();
    GuideMeMgr::setContentLookup({});

    // Closing the parent closes its panel at once.
    const QPointer<GuideMePanel> customerPanel(forCustomer->panel());
    CompanyWindowArea::frameOf(customer)->close();
    programtest::turn();
    // Passes whether the panel is already deleted or merely hidden, as the pointer is tested
    // first.
    EXPECT_FALSE(customerPanel && customerPanel->isVisible());
    EXPECT_EQ(manager().controllers().size(), 1u);

    // Off slides the rest back 0.2 s after the switch.
    const QPointer<GuideMePanel> watched(invoicePanel);
    const QRect open =
        GuideMeOpenRect(CompanyWindowArea::subWindowOf(invoice)->geometry(), GuideMeWindowController::kWidth);
    // The panel has to be at rest in its open place first. Were it still sliding out, the later
    // check for a changed place would succeed at once and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return invoicePanel->geometry() == open; }));
    QElapsedTimer sinceSwitch;
    sinceSwitch.start();
    manager().setGuideMeState(false);
    EXPECT_TRUE(manager().controllers().empty());
    programtest::turn();
    ASSERT_TRUE(watched);
    if (sinceSwitch.elapsed() < 150) {
        EXPECT_EQ(watched->geometry(), open) << "still open before 0.2 s";
    }
    // Sliding back once the 0.2 s are over, gone 0.2 s after that.
    EXPECT_TRUE(waitUntil([&] { return !watched || watched->geometry() != open; }));
    EXPECT_GE(sinceSwitch.elapsed(), 200);
    EXPECT_TRUE(waitUntil([&] { return !watched; }));
    EXPECT_GE(sinceSwitch.elapsed(), 400);
}

TEST_F(GuideMeWindowTest, ATopLevelWindowsPanelIsAFramelessToolWindowOverIt) {
    QDialog dialog(&main());
    dialog.setGeometry(200, 150, 500, 300);
    dialog.show();
    programtest::turn();
    // Set before the state goes on, so the dialog already has a page when the manager goes over
    // the open windows.
    GuideMeMgr::setContentLookup([&dialog](QWidget* w) -> std::optional<std::pair<QString, int32_t>> {
        if (w == &dialog)
            return std::make_pair(GuideMePagePath(QStringLiteral("guideme_newitemstart")), 43050);
        return std::nullopt;
    });
    manager().setGuideMeState(true);
    GuideMeWindowController* controller = manager().getGuideMeWindowCntrl(&dialog);
    ASSERT_TRUE(controller);
    const QPointer<GuideMePanel> panel(controller->panel());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_EQ(panel->parentWidget(), &dialog);
    // Read before the event loop runs again, while the panel is still at its starting place. Its
    // place is reckoned from the frame, title bar included, not from the dialog's inner area.
    EXPECT_EQ(panel->geometry(), GuideMeTuckedRect(dialog.frameGeometry(), GuideMeWindowController::kWidth));
    const QRect open = GuideMeOpenRect(dialog.frameGeometry(), GuideMeWindowController::kWidth);
    EXPECT_TRUE(waitUntil([&] { return panel->isVisible() && panel->geometry() == open; }));
    EXPECT_TRUE(panel->page()->toPlainText().contains(QStringLiteral("Adding an item")));
    dialog.move(260, 180);
    programtest::turn();
    EXPECT_EQ(panel->geometry(), GuideMeOpenRect(dialog.frameGeometry(), GuideMeWindowController::kWidth));
    // Closed with its window, at once.
    dialog.close();
    programtest::turn();
    // Null after a single turn: a closing window takes its panel along without the slide that
    // switching off gives.
    EXPECT_FALSE(panel);
    EXPECT_TRUE(manager().controllers().empty());
    manager().setGuideMeState(false);
}

// Needs no company or window, so it stands outside the fixture.
TEST(GuideMeLinksTest, APagesLinkOpensOnlyAWebAddress) {
    EXPECT_TRUE(GuideMeLinkMayOpen(QUrl(QStringLiteral("https://help.example/invoices"))));
    EXPECT_TRUE(GuideMeLinkMayOpen(QUrl(QStringLiteral("http://help.example/"))));
    // Each entry fails in its own way: a scheme other than http or https, a relative name with no
    // scheme at all, and last an https address whose host is empty.
    for (const char* refused :
         {"file:///etc/passwd", "qrc:/bundle/GuideMe/guideme_bill.htm", "javascript:alert(1)",
          "guideme_bill.htm", "mailto:someone@example.com", "https:///nohost"})
        EXPECT_FALSE(GuideMeLinkMayOpen(QUrl(QString::fromLatin1(refused)))) << refused;
}

TEST_F(GuideMeWindowTest, TheHomePagesSwitchFollowsTheStateAndAClickTurnsItOver) {
    GuideMeSwitchView view;
    // Lets the knob's place be read straight after each switch, with no waiting for a movement to
    // end.
    view.setFollowsRealTime(false);
    view.show();
    GuideMeRootLayer* layer = view.switchLayer();
    EXPECT_EQ(layer->switchLayer()->frame().x(), 0) << "off: the knob at the left";
    manager().setGuideMeState(true);
    EXPECT_EQ(layer->switchLayer()->frame().right(), 64) << "on: at the right end";
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(manager().guideMeState());
    EXPECT_EQ(layer->switchLayer()->frame().x(), 0);
    // Waits out the double-click interval, so the click above cannot pair with the next one. An
    // interval of 400 ms gives a wait of 450.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    // A double click: two presses within the interval, the second with its double-click event.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    // The state was off before these presses. The first turns it on, and had the second counted as
    // a click of its own it would have gone straight back off.
    EXPECT_TRUE(manager().guideMeState()) << "the double click's second press does nothing";
    manager().setGuideMeState(false);
}

} // namespace
