// The home page's click contract on a real company file: every tag of the table reaches its action with
// a home-page sender (the key window first, then the document), 777888 goes with the hit layer, the
// merchant pages open only their https settings, any other tag runs the menu command of its absolute
// value, a tag that is not a number is command 0, and INT_MIN is unknown.

#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/AppObject.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "home/AssetLayer.h"
#include "home/SceneClock.h"
#include "prefs/PrefGroups.h"
#include "store/StoreEnvironment.h"
#include "users/UsersMgr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using namespace home;

namespace {

// The key window's controller as the first responder: it takes every action and writes it down.
class RecordingSink : public ActionTarget {
public:
    // While the refused list is empty, the sink takes every action and nothing is passed on to the
    // document.
    bool respondsToAction(const QString& action) const override { return !refused.contains(action); }
    bool performAction(const QString& action, TFMenuItem* sender) override {
        // An entry is the action, a space and the sender's tag, with -1 for no sender. A sender
        // from elsewhere adds a suffix, so comparing with a plain "customerCenter: 680914" also
        // proves that the click came from the home page.
        received << QStringLiteral("%1 %2%3")
                        .arg(action)
                        .arg(sender ? sender->tag() : -1)
                        .arg(IsHomePageSender(sender) ? QString()
                                                      : QStringLiteral(" (not from the home page)"));
        return true;
    }
    int8_t validateItem(TFMenuItem&) override { return 1; }
    QStringList received;
    QStringList refused;
};

class ClickContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Set before PrefsInit, so that the preferences are set up on a file of this test's own
        // folder.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        // A copy taken before the next line changes the hooks; TearDown puts it back.
        hooks = companyShellHooks();
        // Reports 512 MiB, that is 536,870,912 bytes, whatever the machine has. The cast makes the
        // shift a 64-bit one.
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        delegate.hooks().noCompanyOpenChecker = [] {};
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        // Has to follow the reset above, which would undo it. The address is written down instead
        // of being opened, and true reports success to the caller.
        menuCommandServices().openURL = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        // The menu-command recorder: the first claim of every numbered command.
        MenuCommandHandlers::shared().tejDoCommand = [this](int32_t command, TFWindowRef) {
            commands << command;
            return true;
        };
        // Asked anew through the function, so a test can put another target or none in its place
        // after SetUp.
        CommandRouter::shared().keyWindowTarget = [this] { return &sink; };
        TFError error;
        // A real company file is opened, because the document is what runs the commands the key
        // window does not take. A result other than 1 ends the set-up here.
        ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(dir.filePath(QStringLiteral("Acme.tf2012")),
                                                                  true, false, QStringLiteral("Acme"), false,
                                                                  nullptr, &error),
                  1);
        // The clock is shared by the whole process, so it is reset at both ends of a test to keep
        // one test's animations out of the next.
        SceneClock::shared().reset();
    }
    void TearDown() override {
        // The company is closed first, while the handlers, services and hooks it was opened with
        // are still in place.
        QueryCloseSystem(false, false, false);
        MenuCommandHandlers::shared().clear();
        ResetMenuCommandServices();
        // A fresh router drops the function that points to this fixture's sink.
        CommandRouter::shared() = CommandRouter();
        companyShellHooks() = hooks;
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
        SceneClock::shared().reset();
    }
    // A clickable area of the tag, clicked.
    void click(const QString& tag) {
        AssetLayer element;
        element.TFTag = tag;
        element.imageName = QStringLiteral("None");
        element.setMouseRectWithFrame(QRectF(0, 0, 40, 40));
        // The event layer must exist before it is used. A failure here leaves only this helper;
        // the calling test goes on and fails on what it recorded.
        ASSERT_TRUE(element.theEventLayer());
        element.theEventLayer()->mouseDown();
    }

    // Declared first and so destroyed last: the folder with the company file and the defaults
    // outlives the other members.
    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    // Declared after alerts, so it is destroyed before the presenter it points to.
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
    RecordingSink sink;
    QStringList opened;
    QList<int32_t> commands;
};

TEST_F(ClickContractTest, EveryTagReachesItsActionWithAHomePageSender) {
    // The sender carries the tag as it is written: -122 arrives with its sign, since the absolute
    // value is taken only when the document runs the command. Text that is no number arrives as 0.
    const struct {
        const char* tag;
        const char* received;
    } rows[] = {
        {"730311", "wageloopWebWindow: 730311"},
        {"680914", "customerCenter: 680914"},
        {"310631", "customerCenter: 310631"},
        {"740923", "vendorCenter: 740923"},
        {"480624", "transactionCenter: 480624"},
        {"910818", "companySnapshot: 910818"},
        {"930409", "showDLTWindow: 930409"},
        {"111222", "handlePayrollFromNav: 111222"},
        {"333444", "handlePayrollFromNav: 333444"},
        {"555666", "handlePayrollFromNav: 555666"},
        {"777888", "handleEventLayerClickRegister: 777888"},
        {"122", "handleMenuCommand: 122"},
        {"-122", "handleMenuCommand: -122"},
        {"abc", "handleMenuCommand: 0"},
    };
    for (const auto& row : rows) {
        // Cleared for each row, so the comparison with a list of one also proves that a click
        // sends exactly one action.
        sink.received.clear();
        click(QString::fromLatin1(row.tag));
        EXPECT_EQ(sink.received, QStringList{QString::fromLatin1(row.received)}) << row.tag;
    }
    // Nothing reached the document or the browser.
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ClickContractTest, TheRegisterTagIsSentWithItsHitLayerAndTheHighlightGoesAfterAClick) {
    AssetLayer element;
    element.TFTag = QStringLiteral("777888");
    element.imageName = QStringLiteral("nav_CheckRegister");
    element.setMouseRectWithFrame(QRectF(0, 0, 64, 64));
    // The highlight is a layer of its own, and the checks below read it through this pointer.
    ASSERT_TRUE(element.theSelectionLayer());
    element.theEventLayer()->mouseEntered();
    EXPECT_FALSE(element.theSelectionLayer()->isHidden());
    // Hovering does two things: it shows the highlight and enlarges the element by a tenth.
    EXPECT_EQ(element.transform(), ScaleTransform(1.1, 1.1));
    element.theEventLayer()->mouseDown();
    ASSERT_EQ(sink.received.size(), 1);
    // The click alone takes both back, with no mouseExited sent; a default QMatrix4x4 is the
    // identity, so the element is at its normal size again.
    EXPECT_TRUE(element.theSelectionLayer()->isHidden());
    EXPECT_EQ(element.transform(), QMatrix4x4());

    // While the click runs, the sender names the hit layer.
    EventLayer* named = nullptr;
    // Looks up the hit layer while the action is being performed and then passes the call on, so
    // that it is recorded as usual.
    struct Peek : RecordingSink {
        EventLayer** out;
        bool performAction(const QString& a, TFMenuItem* s) override {
            *out = HitLayerOfSender(s);
            return RecordingSink::performAction(a, s);
        }
    } peek;
    // Set before the click, because performAction writes through this pointer.
    peek.out = &named;
    CommandRouter::shared().keyWindowTarget = [&peek] { return &peek; };
    element.theEventLayer()->mouseDown();
    EXPECT_EQ(named, element.theEventLayer());
}

TEST_F(ClickContractTest, WithoutAKeyWindowTheDocumentRunsTheCommandOfTheAbsoluteValueAndUnknownsDoNothing) {
    // An empty function means no key window target, so the actions go on to the document.
    CommandRouter::shared().keyWindowTarget = nullptr;
    click(QStringLiteral("122"));
    click(QStringLiteral("-1800"));
    click(QStringLiteral("abc"));
    // The positive counterpart, 2147483648, does not fit in 32 bits. That is why four clicks leave
    // three commands, while the text "abc" does run, as command 0.
    click(QString::number(INT_MIN));
    EXPECT_EQ(commands, (QList<int32_t>{122, 1800, 0})) << "INT_MIN has no absolute value and runs nothing";

    // Actions of areas not built here reach their handlers with the tag; the launcher sees the home page.
    QStringList handled;
    // Each handler keeps its own copy of the name, since the loop variable moves on before the
    // clicks come.
    for (const char* name : {"customerCenter:", "wageloopWebWindow:"})
        MenuCommandHandlers::shared().setHandler(QString::fromLatin1(name), [&handled, name](int32_t tag) {
            // The sender is asked for inside the handler because it is known only while the action
            // runs; after the clicks it is null again.
            handled << QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(name))
                           .arg(tag)
                           .arg(IsHomePageSender(DocumentActionSender()) ? "home" : "elsewhere");
        });
    click(QStringLiteral("310631"));
    click(QStringLiteral("730311"));
    EXPECT_EQ(handled, (QStringList{"customerCenter: 310631 home", "wageloopWebWindow: 730311 home"}));
    EXPECT_EQ(DocumentActionSender(), nullptr);
}

TEST_F(ClickContractTest, TheMerchantPagesOpenOnlyTheirHttpsSettings) {
    // No merchant service is set up here: the settings are empty and nothing opens.
    click(QStringLiteral("750905"));
    click(QStringLiteral("750906"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(sink.received.isEmpty()) << "no action goes with these tags";

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("TFSetupMASHomePageUrl"),
                       QStringLiteral("https://setup.example/merchant"));
    defaults.setObject(QStringLiteral("TFMerchantServiceCenterUrl"),
                       QStringLiteral("http://center.example/"));
    // This one is a proper https address on purpose: if the second click took it, it would show up
    // as a second entry in opened.
    defaults.setObject(QStringLiteral("TFMerchantServiceCenterUrl_ptc"),
                       QStringLiteral("https://partner.example/"));
    click(QStringLiteral("750905"));
    click(QStringLiteral("750906"));
    // Two clicks, one entry: only the first tag has a setting that passes.
    EXPECT_EQ(opened, QStringList{"https://setup.example/merchant"})
        << "the centre's address is not https, and the program carries no partner marker";
}

TEST_F(ClickContractTest, InactiveAndSwitchedOffElementsIgnoreTheMouse) {
    AssetLayer element;
    element.TFTag = QStringLiteral("122");
    element.imageName = QStringLiteral("None");
    element.setMouseRectWithFrame(QRectF(0, 0, 40, 40));
    // Off wins over active: it gives opacity 0 in both cases, while inactive gives 0.4 and active
    // 1. The rows act on the same element in turn, and the last two repeat the first two, so they
    // show that an element that was off gets its opacity and its mouse back.
    const struct {
        bool active;
        bool off;
        qreal opacity;
        bool ignores;
    } rows[] = {
        {false, false, 0.4, true}, {true, false, 1.0, false}, {true, true, 0.0, true},
        {false, true, 0.0, true},  {false, false, 0.4, true}, {true, false, 1.0, false},
    };
    for (const auto& row : rows) {
        element.setActive(row.active);
        element.setOff(row.off);
        SCOPED_TRACE(QStringLiteral("active %1 off %2").arg(row.active).arg(row.off).toStdString());
        EXPECT_EQ(element.opacity(), row.opacity);
        EXPECT_EQ(element.theEventLayer()->ignoringClicks(), row.ignores);
        EXPECT_EQ(element.theEventLayer()->ignoringMouseMoved(), row.ignores);
        sink.received.clear();
        element.theEventLayer()->mouseEntered();
        // The enlargement must appear exactly when the mouse is not ignored.
        EXPECT_EQ(element.transform() == ScaleTransform(1.1, 1.1), !row.ignores);
        // Undoes the hover before the click, so that the next row starts from the normal size.
        element.theEventLayer()->mouseExited();
        element.theEventLayer()->mouseDown();
        EXPECT_EQ(sink.received.isEmpty(), row.ignores);
    }
    // The last row left the element on, so setActive alone has to move the opacity between 0.4 and
    // 1, with no call to setOff.
    element.setActive(false);
    EXPECT_EQ(element.opacity(), 0.4);
    element.setActive(true);
    EXPECT_EQ(element.opacity(), 1.0);
}

} // namespace
