// The home page in the program as a user runs it: a new company's first open shows it, active, at its
// authored size, with the workflow icons. Two unpaid invoices give the invoices icon a badge of 2; resting
// the pointer on it opens its placard with the count, the total and "Show report", which opens the open
// invoices report; the Write Checks icon opens a check; the check-register icon the chosen bank account's
// register; closed with Control held its icons fly away first. Company ▸ Home Page brings the same window
// forward; the payroll setting switches the payroll icons; the check-register choice and the window come
// back after closing, reopening and quitting; the Guide Me key of the new-company interview turns Guide Me
// on once. Under the virtual display pictures of the home page and of an open placard are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/document/DocActions.h"
#include "exchange/PayrollForms.h"
#include "home/SceneClock.h"
#include "home/SceneLayers.h"
#include "home/ui/GuideMeWindows.h"
#include "home/ui/PlacardWindowController.h"
#include "home/ui/SuperNavView.h"
#include "home/ui/SuperNavWindowController.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "sdk/PayrollTransfer.h"
#include "sdk/ui/WageloopWebWindow.h"
#include "support/PayrollServiceServer.h"
#include "timejobs/time/TimecardForm.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <optional>

using namespace home;
using namespace home::ui;

namespace {

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return DollarType(uint32_t(m / 100), uint8_t(m % 100), cents >= 0);
}

// Calls `seen` at the moment the watched object gets an event of the type, before the object handles it.
class EventSpy : public QObject {
public:
    EventSpy(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : type_(type), seen_(std::move(seen)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_)
            seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

class HomePageWindowTest : public programtest::ProgramCompany {
protected:
    void TearDown() override {
        SuperNavWindowController::closeModifiers() = [] { return QGuiApplication::keyboardModifiers(); };
        ProgramCompany::TearDown();
    }
    template <typename Done>
    static bool waitUntil(Done done, int ms = 60000) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms) {
            QTest::qWait(10);
            programtest::turn();
        }
        return done();
    }
    static SuperNavWindowController* home() { return SuperNavWindowController::openWindow(); }
    static AssetLayer& icon(const char* name) {
        AssetLayer* a = home()->theSuperNavView()->scene().asset(QString::fromLatin1(name));
        EXPECT_TRUE(a) << name;
        return *a;
    }
    // The icon's centre in the scene view's coordinates.
    static QPoint at(AssetLayer& a) {
        SuperNavSceneView* view = home()->theSuperNavView()->sceneView();
        const QPointF c = a.frame().center();
        return QPoint(int(c.x()), int(view->height() - c.y()));
    }
    // The intro has shown every icon.
    static bool introDone() {
        for (AssetLayer* a : home()->theSuperNavView()->scene().iconsNotHiddenByBindings())
            if (a->isHidden())
                return false;
        return true;
    }
    static void moveTo(const QPoint& p) {
        QWidget* view = home()->theSuperNavView()->sceneView();
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    static void clickIcon(const char* name) {
        QWidget* view = home()->theSuperNavView()->sceneView();
        moveTo(at(icon(name)));
        QTest::mouseClick(view, Qt::LeftButton, {}, at(icon(name)));
        programtest::turn();
    }
    void chooseHomePage() {
        QAction* item = main().menuBar()->findChild<QAction*>(QStringLiteral("command1800"));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled()) << "Company > Home Page";
        item->trigger();
        programtest::turn();
        ASSERT_TRUE(waitUntil([] { return home() && introDone(); }));
    }
    int16_t customer(const char* name) {
        Name n(0);
        n.name = QString::fromLatin1(name);
        return write(gpNameList(), 0, n);
    }
    // A two-line transaction as its window's save records it: the source line's account against another.
    static void record(int16_t view, int16_t source, int16_t other, int16_t name, int64_t cents) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = view;
        e->oldView = view;
        TransType& t = *e->newT;
        t.date = DateType(15, 12, 126);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = source;
        t.targs[0].amount = money(cents);
        t.targs[0].name = name;
        t.targs[0].view = view;
        t.targs[1].accnt = other;
        t.targs[1].amount = money(-cents);
        t.targs[1].name = name;
        t.targs[1].view = view;
        t.numAccntTargs = 1;
        e->changed = true;
        ASSERT_GT(RecordTrans(*connection, *e, false), 0u);
        programtest::turn();
    }
    // An invoice: receivables against income.
    void invoice(int16_t name, int64_t cents) { record(4, ar, income, name, cents); }
    void books() {
        ar = addAccount("Accounts Receivable", kAccntAR);
        income = addAccount("Sales", kAccntIncome);
        savings = addAccount("Savings", kAccntBank);
        checking = addAccount("Checking", kAccntBank);
        const int16_t acme = customer("Harbour Cafe");
        invoice(acme, 12000);
        invoice(acme, 8050);
    }
    static void picture(QWidget* window, const char* name) {
        if (const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            EXPECT_TRUE(
                testsupport::SaveScreenshot(window, {}, QString::fromLocal8Bit(dir) + "/" + name, true));
        }
    }

    int16_t ar = 0, income = 0, savings = 0, checking = 0;
};

TEST_F(HomePageWindowTest, TheFirstOpenShowsItAndItsIconsBadgesAndPlacardsWork) {
    SuperNavWindowController* c = home();
    ASSERT_TRUE(c) << "the first open shows the home page";
    QWidget* window = c->widget();
    EXPECT_EQ(CompanyWindowArea::activeWindow(), window);
    ASSERT_TRUE(CompanyWindowArea::subWindowOf(window)) << "a window of the company area";
    EXPECT_EQ(window->size(), QSize(800, 540)) << "the authored size";
    EXPECT_EQ(window->minimumSize(), QSize(330, 300));
    EXPECT_EQ(window->maximumSize(), QSize(1000, 640));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Acme Home Page"));
    // An icon is active exactly while its command can run now: no dead clicks.
    for (AssetLayer* a : c->theSuperNavView()->scene().iconAssets()) {
        if (a->opacity() != 0) {
            EXPECT_EQ(a->isActive(), SuperNavTagIsAvailable(SuperNavTagFromText(a->TFTag)))
                << a->objectName.toStdString();
        }
    }
    EXPECT_TRUE(icon("invoices").isActive());

    books();
    ASSERT_TRUE(waitUntil([&] { return c->badgeCount(BadgeSet::Invoices) == 2; }));
    EXPECT_EQ(icon("invoices").theBadgeLayer()->badgeVal(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Acme Home Page")) << "a save keeps the title";
    CompanyWindowArea::show(window, true);
    ASSERT_TRUE(waitUntil([] { return introDone(); }));
    picture(&main(), "home-page.png");

    // Resting on the invoices icon opens its placard.
    PlacardWindowController* placard = c->placard(QStringLiteral("invoicePlacardWindowCntrl"));
    ASSERT_TRUE(placard);
    moveTo(at(icon("invoices")));
    ASSERT_TRUE(waitUntil([&] { return placard->didShow(); })) << "after 1.3 s and the fade-in";
    EXPECT_TRUE(placard->window()->isVisible());
    EXPECT_EQ(placard->window()->parentWidget(), c->theSuperNavView()) << "a child of the navigator view";
    EXPECT_EQ(placard->countLabel()->text(), QStringLiteral("2 open invoices\nTotal 200.50"));
    EXPECT_EQ(CompanyWindowArea::activeWindow(), window) << "the placard never takes the keyboard";
    const QRect button = placard->iconImageButton()->geometry().translated(placard->window()->pos());
    const QPoint iconInView =
        c->theSuperNavView()->sceneView()->mapTo(c->theSuperNavView(), at(icon("invoices")));
    EXPECT_LE((button.center() - iconInView).manhattanLength(), 2) << "its button over the icon";
    picture(&main(), "home-page-placard.png");

    // Show report: the open invoices report comes up.
    QLabel* link = placard->reportLink();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, link->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return CompanyWindowArea::activeWindow() != window; }));
    QWidget* report = CompanyWindowArea::activeWindow();
    EXPECT_EQ(GetWindowType(report), kWinTypeReport);
    EXPECT_FALSE(placard->window()->isVisible()) << "the home page lost the keyboard";

    // Company > Home Page brings the same window forward; the Write Checks icon opens a check.
    chooseHomePage();
    EXPECT_EQ(home(), c);
    EXPECT_EQ(CompanyWindowArea::activeWindow(), window);
    ASSERT_TRUE(waitUntil([&] { return !c->theSuperNavView()->scene().ignoreMouse(); }));
    clickIcon("writeChecks");
    ASSERT_TRUE(waitUntil([&] { return CompanyWindowArea::activeWindow() != window; }));
    QWidget* check = CompanyWindowArea::activeWindow();
    EXPECT_EQ(GetWindowType(check), kWinTypeForm);
    EXPECT_TRUE(check->windowTitle().contains(QStringLiteral("Check"))) << check->windowTitle().toStdString();
    failShown();

    // The check-register icon opens the register of the account chosen on its placard (by name: Checking).
    chooseHomePage();
    ASSERT_EQ(c->checkRegisterAccounts().size(), 2u);
    EXPECT_EQ(c->checkRegisterAccounts()[0], checking);
    ASSERT_TRUE(waitUntil([&] { return !c->theSuperNavView()->scene().ignoreMouse(); }));
    clickIcon("checkRegister");
    ASSERT_TRUE(waitUntil([&] { return CompanyWindowArea::activeWindow() != window; }));
    EXPECT_TRUE(CompanyWindowArea::activeWindow()->windowTitle().contains(QStringLiteral("Checking")))
        << CompanyWindowArea::activeWindow()->windowTitle().toStdString();

    // Closed with Control held: the icons fly away, then the window closes.
    chooseHomePage();
    SuperNavWindowController::closeModifiers() = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    QElapsedTimer closing;
    closing.start();
    CompanyWindowArea::subWindowOf(window)->close();
    programtest::turn();
    ASSERT_EQ(home(), c) << "still open while its icons fly away";
    EXPECT_FALSE(c->closeIt());
    ASSERT_TRUE(waitUntil([&] { return !home(); }));
    EXPECT_GE(closing.elapsed(), 200);
    failShown();
}

TEST_F(HomePageWindowTest, ThePayrollSettingSwitchesThePayrollIconsAndClosingIsAtOnceWithoutControl) {
    SuperNavWindowController* c = home();
    ASSERT_TRUE(c);
    ASSERT_TRUE(waitUntil([] { return introDone(); }));
    Prefs* prefs = PrefGetPref();
    auto shown = [&](const char* name) { return icon(name).opacity() > 0; };
    prefs->setPayrollSetting(1);
    EXPECT_FALSE(shown("payrollForms") || shown("payEmployees"));
    EXPECT_TRUE(c->setUpPayrollActive()) << "payroll not set up";
    prefs->setPayrollSetting(3);
    EXPECT_TRUE(shown("payrollForms"));
    EXPECT_FALSE(shown("payEmployees"));
    EXPECT_FALSE(c->setUpPayrollActive());
    prefs->setPayrollSetting(2);
    EXPECT_TRUE(shown("payrollForms") && shown("payEmployees") && shown("payLiabilities"));
    EXPECT_FALSE(c->setUpPayrollActive());
    picture(&main(), "home-page-payroll.png");
    prefs->setPayrollSetting(1);
    // Estimates show while estimating is on, also after the intro of a window opened with it off.
    ASSERT_TRUE(prefs->isEstimatingActive());
    EXPECT_FALSE(icon("estimates").isHidden());
    prefs->setIsEstimatingActive(false);
    EXPECT_TRUE(icon("estimates").isHidden());
    CompanyWindowArea::subWindowOf(c->widget())->close();
    programtest::turn();
    chooseHomePage();
    c = home();
    ASSERT_TRUE(c);
    EXPECT_TRUE(icon("estimates").isHidden());
    prefs->setIsEstimatingActive(true);
    EXPECT_FALSE(icon("estimates").isHidden());

    // Larger, the scene stands centred at the top at its own size; smaller, it is clipped, never scaled.
    QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(c->widget());
    SuperNavSceneView* scene = c->theSuperNavView()->sceneView();
    sub->resize(sub->size() + QSize(400, 400));
    programtest::turn();
    EXPECT_EQ(c->widget()->size(), QSize(1000, 640)) << "the largest it may be";
    EXPECT_EQ(scene->geometry(), QRect(100, 0, 800, 540));
    sub->resize(QSize(100, 100));
    programtest::turn();
    EXPECT_EQ(c->widget()->size(), QSize(330, 300)) << "the smallest it may be";
    EXPECT_EQ(scene->geometry(), QRect(0, 0, 800, 540));

    // Closed with Control, then at once without it while the icons fly away.
    SuperNavWindowController::closeModifiers() = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    sub->close();
    programtest::turn();
    ASSERT_TRUE(home());
    SuperNavWindowController::closeModifiers() = [] { return Qt::KeyboardModifiers(); };
    CompanyWindowArea::subWindowOf(c->widget())->close();
    programtest::turn();
    EXPECT_FALSE(home()) << "closed at once";

    // Control held while the company closes: the home page closes with the others, at once.
    chooseHomePage();
    SuperNavWindowController::closeModifiers() = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    EXPECT_TRUE(QueryCloseSystem(true, true, false));
    programtest::turn();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
}

// With the payroll-forms program as the payroll setting, the payroll forms icon (tag 111222) exports the
// chart of accounts for that program and starts it on the file.
// The purchases row shows only what the preferences turn on: purchase orders and receiving inventory with
// inventory, paying sales tax with sales tax; the employee row Enter Time with time tracking, which opens
// the weekly timesheet; also in a window opened while they were off.
TEST_F(HomePageWindowTest, TheWorkflowIconsFollowTheFeaturePreferences) {
    ASSERT_TRUE(home());
    ASSERT_TRUE(waitUntil([] { return introDone(); }));
    Prefs* prefs = PrefGetPref();
    const auto hidden = [](const char* name) { return icon(name).isHidden(); };
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        prefs->setInventory(on);
        prefs->setSalesTaxEnabled(on);
        prefs->setIsTimeTrackingActive(on);
        programtest::turn();
        EXPECT_EQ(hidden("purchaseOrders"), !on);
        EXPECT_EQ(hidden("receiveItems"), !on);
        EXPECT_EQ(hidden("paySalesTax"), !on);
        EXPECT_EQ(hidden("enterTime"), !on);
        EXPECT_FALSE(hidden("enterBills") || hidden("payBills"));
        if (!on) {
            CompanyWindowArea::subWindowOf(home()->widget())->close();
            programtest::turn();
            chooseHomePage();
            EXPECT_TRUE(hidden("purchaseOrders") && hidden("receiveItems") && hidden("paySalesTax") &&
                        hidden("enterTime"));
        }
    }
    // With payroll through the service the row holds Pay Employees beside Enter Time.
    prefs->setPayrollSetting(2);
    programtest::turn();
    EXPECT_GT(icon("payEmployees").opacity(), 0);
    for (const char* other : {"payrollCenter", "payEmployees", "payLiabilities", "payrollForms"})
        EXPECT_FALSE(icon("enterTime").frame().intersects(icon(other).frame())) << other;
    picture(&main(), "home-page-employee-row.png");
    ASSERT_TRUE(icon("enterTime").isActive());
    clickIcon("enterTime");
    EXPECT_TRUE(TimecardOpenForm()) << "the weekly timesheet";
    prefs->setPayrollSetting(1);
}

TEST_F(HomePageWindowTest, ThePayrollFormsIconExportsForThePayrollFormsProgram) {
    QTemporaryDir runtime;
    QStringList started;
    // The export's private folder under a runtime folder of the test's; the program asked for and started
    // only in name.
    struct Stand {
        Stand(const QTemporaryDir& runtime, QStringList& started) : old(qgetenv("XDG_RUNTIME_DIR")) {
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
            forms().chooseProgram = [] { return QStringLiteral("/bin/true"); };
            forms().startProgram = [&started](const QString& program, const QString& file) {
                started << program + QLatin1Char(' ') + file;
                return true;
            };
        }
        ~Stand() {
            forms().chooseProgram = nullptr;
            forms().startProgram = nullptr;
            qputenv("XDG_RUNTIME_DIR", old);
        }
        static exchange::TFVellumPayrollProcessor& forms() {
            return exchange::TFVellumPayrollProcessor::sharedInstance();
        }
        QByteArray old;
    } stand(runtime, started);
    PrefGetPref()->setEmpID(QStringLiteral("12-3456789"));
    PrefGetPref()->setPayrollSetting(3);
    ASSERT_TRUE(home());
    ASSERT_TRUE(waitUntil([] { return introDone(); }));
    ASSERT_GT(icon("payrollForms").opacity(), 0);
    clickIcon("payrollForms");
    const QString file = QDir(runtime.path()).filePath(QStringLiteral("tallyfold/COA12-3456789.lxf"));
    EXPECT_EQ(started, QStringList{QStringLiteral("/bin/true ") + file});
    EXPECT_TRUE(QFile::exists(file));
}

// Chromium runs without its sandbox under test: CI runs as root, where the sandbox cannot start.
const bool kNoSandbox = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// With the online payroll service as the payroll setting, the payroll service icon opens the service in the
// payroll window and the pay employees, pay liabilities and payroll forms icons each open their page of the
// service in a window of its own.
TEST_F(HomePageWindowTest, ThePayrollServiceIconsOpenTheServicesPages) {
    ASSERT_TRUE(kNoSandbox);
    testsupport::PayrollServiceServer server;
    ASSERT_TRUE(server.ready());
    server.serve("/start.jsp", {"text/html", "<html><body>Payroll</body></html>"});
    server.serve("/elink", {"text/html", "<html><body>Pay day</body></html>"});
    UserDefaults& d = UserDefaults::standardUserDefaults();
    d.setObject(QString::fromLatin1(payrollxml::kServiceHostKey), server.base());
    d.setObject(QString::fromLatin1(payrollxml::kServiceStartKey), server.url(QStringLiteral("/start.jsp")));
    d.setObject(QStringLiteral("TFOnlinePayrollURL"), server.base());
    PrefGetPref()->setPayrollSetting(2);
    ASSERT_TRUE(home());
    ASSERT_TRUE(waitUntil([] { return introDone(); }));
    const auto asked = [&server](const QByteArray& path) { return server.to("GET", path); };

    ASSERT_GT(icon("payrollCenter").opacity(), 0);
    clickIcon("payrollCenter");
    payrollxml::WageloopWebWindow* master = payrollxml::WageloopWebWindow::currentMaster();
    ASSERT_NE(master, nullptr) << "the payroll window opens";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked("/start.jsp").empty(); }, 30000));

    const struct {
        const char* icon;
        const char* page;
    } links[] = {
        {"payEmployees", "a=payday"}, {"payLiabilities", "a=paytaxes"}, {"payrollForms", "a=taxesForms"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.icon);
        const size_t before = asked("/elink").size();
        ASSERT_GT(icon(link.icon).opacity(), 0);
        clickIcon(link.icon);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked("/elink").size() > before; }, 30000));
        EXPECT_TRUE(asked("/elink").back().path.contains(link.page))
            << asked("/elink").back().path.toStdString();
        EXPECT_EQ(payrollxml::WageloopWebWindow::currentMaster(), master)
            << "its own window, not the payroll window";
    }
    failShown();
    master->close();
    programtest::turn();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HomePageWindowTest, TheCheckRegisterChoiceAndTheWindowComeBackAfterClosingAndQuitting) {
    books();
    chooseHomePage();
    SuperNavWindowController* c = home();
    ASSERT_TRUE(c);
    PlacardWindowController* placard = c->placard(QStringLiteral("checkRegisterPlacardWindowCntrl"));
    ASSERT_TRUE(placard && placard->accountList());
    // The bank accounts on the check register's placard, by name; the user picks the second.
    moveTo(at(icon("checkRegister")));
    ASSERT_TRUE(waitUntil([&] { return placard->didShow(); }));
    QListView* list = placard->accountList();
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("Savings"));
    EXPECT_EQ(c->checkRegisterSelection(), 0) << "the first when nothing was stored";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(c->checkRegisterSelection(), 1);
    CompanyWindowArea::subWindowOf(c->widget())->close();
    programtest::turn();
    ASSERT_FALSE(home());
    EXPECT_EQ(
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("TFcheckRegisterSelection")).toInt(),
        1);
    chooseHomePage();
    ASSERT_TRUE(home());
    EXPECT_EQ(home()->checkRegisterSelection(), 1) << "Savings again";
    ASSERT_TRUE(reopenWithDesktop());
    ASSERT_TRUE(waitUntil([] { return home() != nullptr; })) << "the saved desktop reopens it";
    EXPECT_EQ(home()->widget()->windowTitle(), QStringLiteral("Acme Home Page"));
    EXPECT_EQ(home()->checkRegisterSelection(), 1);
    // What the company toolbar keeps when the user memorizes the window reopens it.
    std::unique_ptr<StoredCommand> memorized = home()->storedCommandForNorvaneToolbar();
    ASSERT_TRUE(memorized);
    CompanyWindowArea::subWindowOf(home()->widget())->close();
    programtest::turn();
    ASSERT_FALSE(home());
    ExecuteStoredCommand(*memorized);
    programtest::turn();
    ASSERT_TRUE(home());
    EXPECT_EQ(home()->widget()->windowTitle(), QStringLiteral("Acme Home Page"));
    // A stored index past the list reads as the first account.
    CompanyWindowArea::subWindowOf(home()->widget())->close();
    programtest::turn();
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFcheckRegisterSelection"), 9);
    chooseHomePage();
    EXPECT_EQ(home()->checkRegisterSelection(), 0);

    // Its frame is kept under its autosave name; without one it opens centred in the company area.
    QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(home()->widget());
    sub->move(40, 30);
    programtest::turn();
    sub->close();
    programtest::turn();
    chooseHomePage();
    sub = CompanyWindowArea::subWindowOf(home()->widget());
    EXPECT_EQ(sub->pos(), QPoint(40, 30));
    sub->close();
    programtest::turn();
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("NSWindow Frame SuperNavWindow"));
    chooseHomePage();
    sub = CompanyWindowArea::subWindowOf(home()->widget());
    const QSize room = sub->mdiArea()->viewport()->size();
    EXPECT_LE(std::abs(sub->geometry().center().x() - room.width() / 2), 1);
    EXPECT_LE(std::abs(sub->geometry().center().y() - room.height() / 2), 1);
}

TEST_F(HomePageWindowTest, TheInterviewsKeyTurnsGuideMeOnOnceTwoSecondsAfterTheHomePageOpens) {
    ASSERT_TRUE(home());
    CompanyWindowArea::subWindowOf(home()->widget())->close();
    programtest::turn();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("TF_JUST_RAN_NCSA"), true);
    GuideMeMgr* guideMe = GuideMeMgr::current();
    ASSERT_TRUE(guideMe);
    QElapsedTimer opened;
    opened.start();
    chooseHomePage();
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("TF_JUST_RAN_NCSA"))) << "taken";
    ASSERT_TRUE(waitUntil([&] { return guideMe->guideMeState(); }));
    EXPECT_GE(opened.elapsed(), 2000) << "not before 2.0 s";
    EXPECT_FALSE(home()->theSuperNavView()->scene().guideMeOverlayLayer()->isHidden()) << "the overlay shows";
    picture(&main(), "home-page-guide-me.png");
    guideMe->setGuideMeState(false);
    CompanyWindowArea::subWindowOf(home()->widget())->close();
    programtest::turn();
    chooseHomePage();
    QTest::qWait(2300);
    EXPECT_FALSE(guideMe->guideMeState()) << "only once";
}

// The "Guide Me" caption is drawn whole on the switch's line and ends clear of the switch, whatever font
// stands in for the authored one.
TEST_F(HomePageWindowTest, TheGuideMeCaptionSitsWholeBesideItsSwitch) {
    ASSERT_TRUE(home());
    CompanyWindowArea::subWindowOf(home()->widget())->close();
    programtest::turn();
    chooseHomePage();
    NavigatorScene& scene = home()->theSuperNavView()->scene();
    const GuideMeLabel* label = scene.guideMeLabel();
    const GuideMeRootLayer* guideSwitch = scene.guideMeSwitch();
    ASSERT_TRUE(label && guideSwitch);
    EXPECT_EQ(label->string(), QStringLiteral("Guide Me"));
    // The text is centred in the caption's frame.
    const QRectF frame = label->frame();
    const qreal text = label->preferredSize().width();
    const qreal left = frame.center().x() - text / 2, right = frame.center().x() + text / 2;
    EXPECT_GE(left, frame.left()) << "cut at its left";
    EXPECT_LE(right, frame.right()) << "cut at its right";
    // The knob's rim and shadow take the switch's first points.
    EXPECT_LE(right + 2, guideSwitch->frame().left()) << "under the switch";
    EXPECT_EQ(frame.top(), guideSwitch->frame().top());
}

TEST_F(HomePageWindowTest, PlacardButtonsRunTheirCommandsAfterTheFadeOutAndSavesKeepTheBadgesCurrent) {
    books();
    chooseHomePage();
    SuperNavWindowController* c = home();
    ASSERT_TRUE(c);
    QWidget* window = c->widget();
    NavigatorScene& scene = c->theSuperNavView()->scene();

    // A payment saved into undeposited funds: the deposits badge counts it; the invoices badge stays.
    const int16_t undeposited = addAccount("Undeposited Funds", kAccntOtherCurrentAsset);
    record(7, undeposited, ar, customer("Pier Diner"), 4000);
    ASSERT_TRUE(waitUntil([&] { return c->badgeCount(BadgeSet::Deposits) == 1; }));
    EXPECT_EQ(icon("deposits").theBadgeLayer()->badgeVal(), 1);
    EXPECT_EQ(c->badgeCount(BadgeSet::Invoices), 2);

    // The invoices placard's button: the placard fades out first, then Create Invoices runs.
    PlacardWindowController* invoices = c->placard(QStringLiteral("invoicePlacardWindowCntrl"));
    ASSERT_TRUE(invoices);
    moveTo(at(icon("invoices")));
    ASSERT_TRUE(waitUntil([&] { return invoices->didShow(); }));
    // The second the pointer rests is counted on the scene's clock from the fade-out's end, when the
    // placard hides: a busy machine may be slow to open the invoice after it.
    std::optional<double> fadedAt;
    const EventSpy hidden(invoices->window(), QEvent::Hide, [&] { fadedAt = SceneClock::shared().now(); });
    // The clock's sums of steps are allowed their rounding.
    const auto sinceFade = [&] { return fadedAt ? SceneClock::shared().now() - *fadedAt + 1e-6 : 0.0; };
    QTest::mouseClick(invoices->iconImageButton(), Qt::LeftButton);
    EXPECT_EQ(CompanyWindowArea::activeWindow(), window) << "nothing runs while the placard fades out";
    EXPECT_TRUE(scene.ignoreMouse());
    ASSERT_TRUE(waitUntil([&] { return !invoices->window()->isVisible(); }));
    ASSERT_TRUE(fadedAt);
    ASSERT_TRUE(waitUntil([&] { return CompanyWindowArea::activeWindow() != window; }));
    QWidget* invoice = CompanyWindowArea::activeWindow();
    EXPECT_EQ(GetWindowType(invoice), kWinTypeForm);
    EXPECT_TRUE(scene.ignoreMouse() || sinceFade() >= 1.0)
        << "the pointer does nothing for a second after the fade-out: " << sinceFade();
    ASSERT_TRUE(waitUntil([&] { return !scene.ignoreMouse(); }));
    EXPECT_GE(sinceFade(), 1.0) << "not before a second";
    CompanyWindowArea::frameOf(invoice)->close();
    programtest::turn();
    failShown();

    // The check register's placard: a double click opens the account's register, its button the chart.
    chooseHomePage();
    PlacardWindowController* bank = c->placard(QStringLiteral("checkRegisterPlacardWindowCntrl"));
    ASSERT_TRUE(bank);
    moveTo(QPoint(5, 5));
    moveTo(at(icon("checkRegister")));
    ASSERT_TRUE(waitUntil([&] { return bank->didShow(); }));
    QListView* list = bank->accountList();
    const QPoint savings = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, savings);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, savings);
    ASSERT_TRUE(waitUntil([&] { return CompanyWindowArea::activeWindow() != window; }));
    EXPECT_TRUE(CompanyWindowArea::activeWindow()->windowTitle().contains(QStringLiteral("Savings")))
        << CompanyWindowArea::activeWindow()->windowTitle().toStdString();
    chooseHomePage();
    ASSERT_TRUE(waitUntil([&] { return !scene.ignoreMouse(); }));
    moveTo(QPoint(5, 5));
    moveTo(at(icon("checkRegister")));
    ASSERT_TRUE(waitUntil([&] { return bank->didShow(); }));
    QTest::mouseClick(bank->chartButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return CompanyWindowArea::activeWindow() != window; }));
    EXPECT_TRUE(
        CompanyWindowArea::activeWindow()->windowTitle().contains(QStringLiteral("Chart of Accounts")))
        << CompanyWindowArea::activeWindow()->windowTitle().toStdString();
    EXPECT_FALSE(c->placard(QStringLiteral("salesTaxPlacardWindowCntrl"))
                     ->reportLink()
                     ->isVisibleTo(c->placard(QStringLiteral("salesTaxPlacardWindowCntrl"))->window()))
        << "no report behind the sales tax total";
    // The report link's picture: the book drawn over the picture view's bounds; none beside no link.
    for (const char* name : {"invoicePlacardWindowCntrl", "salesTaxPlacardWindowCntrl"}) {
        PlacardWindowController* p = c->placard(QString::fromLatin1(name));
        ASSERT_TRUE(p && p->reportImage() && p->reportImage()->theImageLayer()) << name;
        EXPECT_EQ(p->reportImage()->theImageLayer()->file(), QStringLiteral(":/bundle/Dictionary.png"));
        EXPECT_FALSE(p->reportImage()->theImageLayer()->bitmap().isNull());
        EXPECT_EQ(p->reportImage()->theImageLayer()->frame(),
                  QRectF(QPointF(0, 0), p->reportImage()->size()));
        EXPECT_EQ(p->reportImage()->isVisibleTo(p->window()), p->reportLink()->isVisibleTo(p->window()))
            << name;
    }

    // The window closed while the placard fades out: the button's command goes with it.
    chooseHomePage();
    ASSERT_TRUE(waitUntil([&] { return !scene.ignoreMouse(); }));
    moveTo(QPoint(5, 5));
    moveTo(at(icon("invoices")));
    ASSERT_TRUE(waitUntil([&] { return invoices->didShow(); }));
    const QList<QWidget*> before = CompanyWindowArea::frontToBack();
    QTest::mouseClick(invoices->iconImageButton(), Qt::LeftButton);
    CompanyWindowArea::subWindowOf(window)->close();
    programtest::turn();
    ASSERT_FALSE(home());
    QTest::qWait(800);
    programtest::turn();
    for (QWidget* w : CompanyWindowArea::frontToBack())
        EXPECT_TRUE(before.contains(w)) << "opened: " << w->windowTitle().toStdString();
    failShown();
}

// A user of ours whose roles allow receivables only: on activation the bank and payables icons dim with
// their badges hidden and a click on them does nothing; "!" bounces the active icons.
TEST_F(HomePageWindowTest, TheUsersRightsApplyEachTimeTheWindowBecomesActive) {
    books();
    QWidget* window = home()->widget();
    // Another window, then, the clerk logged in, the home page again: it becomes active.
    DoMenuCommand(122, nullptr);
    programtest::turn();
    ASSERT_NE(CompanyWindowArea::activeWindow(), window) << "the chart of accounts";
    auto clerk = std::make_shared<TFUserMO>();
    clerk->userUUID = QStringLiteral("clerk");
    clerk->roles = {TFRoleMO{QStringLiteral("ar"), QStringLiteral("Receivables")}};
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    chooseHomePage();
    ASSERT_EQ(CompanyWindowArea::activeWindow(), window);
    EXPECT_TRUE(icon("invoices").isActive());
    EXPECT_FALSE(icon("invoices").theBadgeLayer()->isHidden());
    for (const char* name : {"writeChecks", "payBills", "checkRegister"}) {
        EXPECT_FALSE(icon(name).isActive()) << name;
        EXPECT_DOUBLE_EQ(icon(name).opacity(), 0.4) << name;
        EXPECT_TRUE(icon(name).theBadgeLayer()->isHidden()) << name;
    }
    clickIcon("writeChecks");
    EXPECT_EQ(CompanyWindowArea::activeWindow(), window) << "a click on an inactive icon does nothing";

    SuperNavSceneView* view = home()->theSuperNavView()->sceneView();
    view->setFocus();
    QKeyEvent bang(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"));
    QApplication::sendEvent(view, &bang);
    ASSERT_TRUE(
        waitUntil([] { return icon("invoices").animationForKey("assetImageBounceAnimation") != nullptr; }));
    EXPECT_FALSE(icon("writeChecks").animationForKey("assetImageBounceAnimation"));
    UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
}

} // namespace
