// The company toolbar as a window, on fake screens: it docks across the first screen and keeps other
// windows below it, snaps up only within 10 points, chooses the screen with the wider share, keeps its top
// when labels only make it 34 high, stays open on close-all while Alt is held, asks no upgrade question
// while a script runs, takes the roles of a button's menu item, and brings its layout back after a close.
// A form window's button reopens it through its reopen command; a name the action table lacks runs nothing.

#include "kit/ToolbarWindow.h"
#include "app/base/LocalizedStrings.h"
#include "app/base/MenuModel.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/ToolbarActions.h"
#include "app/document/WinGlue.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/MainMenus.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/RunLoop.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "dict/BatchCommand.h"
#include "kit/TFToolbarPalette.h"
#include "prefs/PrefGroups.h"
#include "records/ByteOrder.h"
#include "store/StoreEnvironment.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QCborMap>
#include <QCborValue>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kSeparator = ToolbarStandardItem::kSeparator;

// Handling one round of events can post another, for example when a moved window is moved again by
// the toolbar, so one pass is not enough before positions are checked.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A window that a toolbar button can reopen: its procedure answers the reopen command.
constexpr int16_t kReopenKind = 43;
// The commands below are created and destroyed out of the tests' sight, so their runs are counted
// in globals. A test sets a counter to zero before the run it wants to count.
int gReopened = 0;
int16_t gReopenedVersion = 0;
// The window procedure hands out this pointer as its answer to the reopen question. It is borrowed
// from the test that sets it, and null means the window has no command to offer.
BatchCommand* gWindowCommand = nullptr;

// Records the data version it holds when it runs, which shows whether a command rebuilt from its
// stored form got its version back.
class ReopenCommand : public BatchCommand {
public:
    ReopenCommand() : BatchCommand(kReopenKind, kByteOrderLittle) {}
    void Execute() override {
        ++gReopened;
        gReopenedVersion = dataVersion();
    }
};
// Makes an empty command of the same kind, for use when a stored one is turned back into an
// object.
class ReopenHandler : public BatchHandler {
public:
    ReopenHandler() : BatchHandler(kReopenKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override { return std::make_unique<ReopenCommand>(); }
};

// Answers just the question for the reopen command, with the pointer carried as an integer, and
// passes other messages to the default procedure. The asker receives a borrowed pointer and must
// not delete it.
WinWord reopeningProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                      TFDefWindowProc def) {
    if (message == kWMBatchCommand)
        return reinterpret_cast<WinWord>(gWindowCommand);
    return def(window, message, wParam, lParam);
}

// A centre's window: it reopens through a stored command.
int gCentreRuns = 0;
// The archive holds nothing but a class name. That name is the key under which a factory is
// registered, so both must be spelt alike for the button to run.
class CentreCommand : public StoredCommand {
public:
    void execute() override { ++gCentreRuns; }
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), QStringLiteral("ToolbarTestCentre"));
        return archive.toCborValue().toCbor();
    }
};
class CentreController : public TFWindowController, public ToolbarStoredCommandSource {
public:
    // A new command is made on each call and belongs to the caller.
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override {
        return std::make_unique<CentreCommand>();
    }
};

// Runs a toolbar controller whose surroundings are replaced by functions: fake screens, a record
// held in memory, and questions that are counted and answered from a member. These functions read
// the members when they are called, so a test can change a flag or add a screen while the toolbar
// is up.
class ToolbarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Settings go to a temporary file, so a run neither reads nor changes the ones of the
        // user.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // The second value is the Alt key. It is read on each call, so a test can press or release
        // it by setting the flag.
        SetModifierSource([this](bool) { return ModifierState{false, altHeld, false, false}; });
        // A small menu is enough: command 122 directly in the list and 132 one level down, so that
        // a lookup by number also has to search a submenu.
        MenuModel model{
            MenuEntry::submenu(QStringLiteral("Lists"),
                               {MenuEntry::command(122, QStringLiteral("Chart of Accounts")),
                                MenuEntry::submenu(QStringLiteral("Sales"),
                                                   {MenuEntry::command(132, QStringLiteral("Invoices"))})})};
        model[0].objectName = QStringLiteral("listsMenu");
        // The roles must be on the entries before BuildMenu turns them into menu actions.
        model[0].items[0].permissions = {{QStringLiteral("admin"), true},
                                         {QStringLiteral("sensitiveAccounting"), true}};
        model[0].items[1].items[0].permissions = {{QStringLiteral("ar"), true}};
        for (const MenuEntry& top : model) {
            QMenu* menu = menuBar.addMenu(top.title);
            BuildMenu(menu, top.items);
        }

        toolbar = std::make_unique<NorvaneToolbarController>();
        auto& s = toolbar->services();
        // Returns the current list by value, so a screen added later counts from the next move on.
        s.screens = [this] { return screens; };
        s.placementAllowed = [] { return true; };
        s.scriptCommandExecuting = [this] { return scriptRunning; };
        s.askUpgrade = [this] {
            ++upgradeQuestions;
            return upgradeAnswer;
        };
        // The controller receives a copy of the stored record, so its changes reach the test's
        // record only through saveData. Without a record it gets the settings of a new toolbar.
        s.loadData = [this] {
            auto data = std::make_unique<TFToolbarData>();
            if (stored)
                *data = *stored;
            else
                data->createNewToolbarSettings();
            return data;
        };
        s.saveData = [this](const TFToolbarData& data) {
            // As the record reads back: marked as saved by this release.
            stored = std::make_unique<TFToolbarData>(data);
            stored->isThisANewToolbar = false;
            stored->openedInBrevan = true;
            return true;
        };
        s.frameKey = [] { return QStringLiteral("norvane-tallyfold-toolbar_user-1"); };
        s.mainMenuBar = [this] { return &menuBar; };
        s.title = [] { return QStringLiteral("Harbour Books [Ann]"); };
    }
    void TearDown() override {
        // The controller goes first, while the modifier source, the menu bar and the settings it
        // may use are still there.
        toolbar.reset();
        // Outside a running event loop, objects passed to deleteLater stay alive until their
        // delete events are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetModifierSource({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // The window is asked for at each use, because a close takes it away and the next opening
    // builds another.
    QWidget* panel() const { return toolbar->getToolbarWindow(); }
    QStringList items() const { return toolbar->getToolbarWindowController()->currentIdentifiers(); }
    // Docking happens in response to the move, so the events must run before the position is read.
    void moveToolbar(const QPoint& to) {
        panel()->move(to);
        settle();
    }

    QTemporaryDir dir;
    QMenuBar menuBar;
    // Each screen is given as its full area and its usable area. Here the top 24 points are taken,
    // so a docked toolbar starts at y 24.
    std::vector<ToolbarScreen> screens{{QRect(0, 0, 1200, 800), QRect(0, 24, 1200, 776)}};
    std::unique_ptr<NorvaneToolbarController> toolbar;
    // What saving and loading exchange; null stands for a company without a toolbar record.
    std::unique_ptr<TFToolbarData> stored;
    bool altHeld = false;
    bool scriptRunning = false;
    bool upgradeAnswer = false;
    int upgradeQuestions = 0;
};

TEST_F(ToolbarWindowTest, ACompanyShowsAKeylessPanelDockedAcrossTheFirstScreenWithTheDefaultButtons) {
    toolbar->showCompanyToolbar();
    settle();
    ASSERT_TRUE(toolbar->toolbarVisible());
    EXPECT_TRUE(toolbar->toolbarDocked());
    // Docked, the toolbar takes the full width of the usable area at its top edge, and it is 70
    // high with icons and labels.
    EXPECT_EQ(panel()->geometry(), QRect(0, 24, 1200, 70));
    EXPECT_TRUE(panel()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel()->windowType(), Qt::Tool);
    // It must appear without taking the keyboard from the window the user is working in.
    EXPECT_TRUE(panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel()->windowTitle(), QStringLiteral("Harbour Books [Ann]"));
    const ToolbarDefinition definition = ToolbarDefinition::bundled();
    // An empty definition would let the next comparison pass with an empty toolbar.
    ASSERT_FALSE(definition.defaultIdentifiers.isEmpty());
    EXPECT_EQ(items(), definition.defaultIdentifiers);
    // Menu command buttons carry their command numbers and pictures of the bundle.
    QAction* invoice = toolbar->getToolbarWindowController()->actionForIdentifier(QStringLiteral("Invoice"));
    ASSERT_NE(invoice, nullptr);
    // The number is that of the Invoices item in the submenu, which ties the button to the menu.
    EXPECT_EQ(ToolbarButtonItem(invoice, &menuBar).tag(), 132);
    EXPECT_FALSE(invoice->icon().isNull());
}

TEST_F(ToolbarWindowTest, AMoveDocksWithinTenPointsAndTwoScreensGiveTheWiderShare) {
    toolbar->showCompanyToolbar();
    settle();
    // Narrower than a screen, the toolbar can be moved sideways and shared between two screens.
    panel()->setFixedWidth(600);
    // At y 34 it is exactly 10 below the usable top and snaps up to 24. At 35 the distance is 11
    // and it stays where it was put.
    moveToolbar({100, 24 + 10});
    EXPECT_TRUE(toolbar->toolbarDocked());
    EXPECT_EQ(panel()->geometry().topLeft(), QPoint(100, 24));
    moveToolbar({100, 24 + 11});
    EXPECT_FALSE(toolbar->toolbarDocked());
    EXPECT_EQ(panel()->geometry().topLeft(), QPoint(100, 35));
    // Off the screen's left side it comes back in.
    moveToolbar({-40, 300});
    EXPECT_EQ(panel()->geometry().topLeft(), QPoint(0, 300));

    // A second screen to the right, its visible area lower: the toolbar docks on the screen that holds
    // more of it, and may straddle the two.
    screens.push_back({QRect(1200, 0, 1000, 800), QRect(1200, 40, 1000, 760)});
    // From x 1000 to 1600, 200 points lie on the first screen and 400 on the second. The second
    // has its top at 40, so y 45 is 5 away and docks there.
    moveToolbar({1000, 45});
    EXPECT_TRUE(toolbar->toolbarDocked());
    EXPECT_EQ(panel()->geometry().topLeft(), QPoint(1000, 40));
    // Now 400 points lie on the first screen and 200 on the second, so the top at 24 counts, 6
    // away.
    moveToolbar({800, 30});
    EXPECT_EQ(panel()->geometry().topLeft(), QPoint(800, 24));
    // Equal shares: the second screen.
    moveToolbar({900, 48});
    EXPECT_EQ(panel()->geometry().topLeft(), QPoint(900, 40));
}

TEST_F(ToolbarWindowTest, WindowsUnderTheDockedToolbarMoveBelowItAndProposedFramesAreShortened) {
    toolbar->showCompanyToolbar();
    settle();
    const QRect bar = toolbar->boundingRect();
    ASSERT_EQ(bar, QRect(0, 24, 1200, 70));

    QWidget window;
    window.setGeometry(200, 40, 300, 200);
    window.show();
    settle();
    // The line to keep clear is 24 + 70 = 94. It is written as top plus height because
    // QRect::bottom() is one less.
    EXPECT_EQ(window.frameGeometry().top(), bar.top() + bar.height());
    // The window is moved down, not shortened, and keeps its place from left to right.
    EXPECT_EQ(window.geometry().left(), 200);
    EXPECT_EQ(window.size(), QSize(300, 200));
    // Moved under it again later, it goes back below.
    window.move(250, 30);
    settle();
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(250, 94));

    // A window whose content goes below the line (the community window).
    QWidget community;
    // With this property the content, not the frame, is placed at the line, so the title bar may
    // lie under the toolbar. That is why the next check reads geometry() and not frameGeometry().
    community.setProperty("tfContentBelowToolbar", true);
    community.setGeometry(600, 50, 200, 100);
    community.show();
    settle();
    EXPECT_EQ(community.geometry().top(), 94);

    // Notices and pop-ups are left where they are.
    QWidget notice(nullptr, Qt::FramelessWindowHint);
    notice.setGeometry(300, 30, 100, 40);
    notice.show();
    settle();
    EXPECT_EQ(notice.geometry().top(), 30);

    // A frame proposed 20 points under the toolbar loses 20 points at its top.
    const QRect proposed(100, 74, 400, 300);
    EXPECT_EQ(NorvaneToolbarController::handleToolbarForWindow(&window, proposed), QRect(100, 94, 400, 280));
    const QRect clear(100, 200, 400, 300);
    EXPECT_EQ(NorvaneToolbarController::handleToolbarForWindow(&window, clear), clear);

    // Floating, it keeps nothing clear.
    moveToolbar({0, 300});
    ASSERT_FALSE(toolbar->toolbarDocked());
    EXPECT_EQ(NorvaneToolbarController::handleToolbarForWindow(&window, proposed), proposed);
}

TEST_F(ToolbarWindowTest, OnWaylandTheToolbarFloatsAndLeavesWindowsAlone) {
    // Set before the toolbar is shown, since the first placement already depends on it. Wayland
    // does not let a program position its own top-level windows.
    toolbar->services().placementAllowed = [] { return false; };
    toolbar->showCompanyToolbar();
    settle();
    EXPECT_FALSE(toolbar->toolbarDocked());
    QWidget window;
    window.setGeometry(200, 40, 300, 200);
    window.show();
    settle();
    // The window stays at 40, although a docked toolbar would have moved it to 94.
    EXPECT_EQ(window.geometry().top(), 40);
}

TEST_F(ToolbarWindowTest, LabelsOnlyMakeItThirtyFourHighWithItsTopInPlace) {
    toolbar->showCompanyToolbar();
    settle();
    // A fixed width and a floating position show that a change of mode alters the height alone.
    panel()->setFixedWidth(600);
    moveToolbar({50, 200});
    NorvaneToolbarWindowController* window = toolbar->getToolbarWindowController();
    window->setDisplayMode(ToolbarDisplayMode::LabelOnly);
    settle();
    EXPECT_EQ(panel()->geometry(), QRect(50, 200, 600, 34));
    // Small icons without labels need 46. Going from 34 to 46 the toolbar grows downwards, so its
    // top remains at 200.
    window->setSizeMode(ToolbarSizeMode::Small);
    window->setDisplayMode(ToolbarDisplayMode::IconOnly);
    settle();
    EXPECT_EQ(panel()->geometry(), QRect(50, 200, 600, 46));
}

TEST_F(ToolbarWindowTest, AltHeldKeepsTheToolbarOpenWhenAllWindowsClose) {
    toolbar->showCompanyToolbar();
    settle();
    // Closing all windows reaches the toolbar through this hook. The hook is global and captures
    // the fixture, so it is cleared at the end of the test.
    glueHooks().closeToolbar = [this] { toolbar->closeToolbarAsked(); };
    altHeld = true;
    // The call reports success also when Alt keeps the toolbar open, so a caller cannot tell from
    // the result whether the toolbar is gone.
    EXPECT_TRUE(CloseAllWindows(false, true, true));
    EXPECT_TRUE(toolbar->toolbarVisible());
    ASSERT_NE(toolbar->getToolbarWindowController(), nullptr);
    altHeld = false;
    EXPECT_TRUE(CloseAllWindows(false, true, true));
    // A real close removes the window controller too, unlike hiding, after which it still exists.
    EXPECT_EQ(toolbar->getToolbarWindowController(), nullptr);
    EXPECT_FALSE(toolbar->toolbarVisible());
    glueHooks().closeToolbar = nullptr;
}

TEST_F(ToolbarWindowTest, WhileAScriptRunsNoQuestionIsAskedAndNoConvertedToolbarIsBuilt) {
    // A configuration of an earlier release is applied as it stands.
    stored = std::make_unique<TFToolbarData>();
    // The old configuration names a single button, so it cannot be mistaken for the default set.
    stored->toolbarConfiguration = {
        {QStringLiteral("identifiers"), QStringList{QStringLiteral("WriteChecks")}}};
    scriptRunning = true;
    toolbar->showCompanyToolbar();
    EXPECT_EQ(upgradeQuestions, 0);
    EXPECT_EQ(items(), QStringList{QStringLiteral("WriteChecks")});
    toolbar->closeToolbar();

    // Without a script the user is asked; "Yes" takes the default toolbar.
    scriptRunning = false;
    upgradeAnswer = true;
    toolbar->showCompanyToolbar();
    EXPECT_EQ(upgradeQuestions, 1);
    EXPECT_EQ(items(), ToolbarDefinition::bundled().defaultIdentifiers);
    toolbar->closeToolbar();

    // A converted older toolbar: not built at all while a script runs; "No" keeps the old buttons in order.
    stored = std::make_unique<TFToolbarData>();
    stored->isThisAConvertedKVToolbar = true;
    stored->kvConvertedToolbarUserItems = {QStringLiteral("Accounts"), QStringLiteral("Invoice")};
    scriptRunning = true;
    toolbar->showCompanyToolbar();
    // The count is still the 1 of the question above: the script kept a second one from being
    // asked, and the toolbar has no buttons.
    EXPECT_EQ(upgradeQuestions, 1);
    EXPECT_TRUE(items().isEmpty());
    toolbar->closeToolbar();
    scriptRunning = false;
    upgradeAnswer = false;
    toolbar->showCompanyToolbar();
    EXPECT_EQ(upgradeQuestions, 2);
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Accounts"), QStringLiteral("Invoice")}));
    // Keeping the old buttons does not change what the default set is, so the user can still go
    // back to it.
    EXPECT_EQ(toolbar->getToolbarWindowController()->defaultIdentifiers(),
              ToolbarDefinition::bundled().defaultIdentifiers);
}

TEST_F(ToolbarWindowTest, AButtonTakesTheRolesOfItsMenuItemOrOfItsAction) {
    toolbar->showCompanyToolbar();
    NorvaneToolbarWindowController* window = toolbar->getToolbarWindowController();
    // One button for each way of finding roles: a menu item at the top level, one in a submenu, a
    // command the menu lacks, roles that come from the action, and none at all.
    window->refreshToolbarWithTheseItems({QStringLiteral("Accounts"), QStringLiteral("Invoice"),
                                          QStringLiteral("CustomerList"), QStringLiteral("CustomerCenter"),
                                          QStringLiteral("Print")});
    struct Case {
        const char* identifier;
        QStringList roles;
    };
    for (const Case& c :
         {Case{"Accounts", {QStringLiteral("admin"), QStringLiteral("sensitiveAccounting")}},
          Case{"Invoice", {QStringLiteral("ar")}}, // found in a submenu
          Case{"CustomerList", {}},                // the menu has no command 123
          Case{"CustomerCenter", {QStringLiteral("admin"), QStringLiteral("ar")}}, Case{"Print", {}}}) {
        SCOPED_TRACE(c.identifier);
        QAction* action = window->actionForIdentifier(QString::fromLatin1(c.identifier));
        ASSERT_NE(action, nullptr);
        const QVariantMap flags = ToolbarButtonItem(action, &menuBar).tfPermissions();
        // A QVariantMap returns its keys in sorted order, so the expected roles are listed
        // alphabetically.
        EXPECT_EQ(flags.keys(), c.roles);
    }
    // The roles are read when the button is validated: a later change of the menu item counts.
    QAction* chart = GetItemWithTag(menuBar.actions().first()->menu(), 122);
    ASSERT_NE(chart, nullptr);
    // The whole map is replaced, so "admin" and "sensitiveAccounting" must be gone from the
    // button, not joined by "ap".
    chart->setProperty("tfPermissions", QVariantMap{{QStringLiteral("ap"), true}});
    EXPECT_EQ(ToolbarButtonItem(window->actionForIdentifier(QStringLiteral("Accounts")), &menuBar)
                  .tfPermissions()
                  .keys(),
              QStringList{QStringLiteral("ap")});
}

TEST_F(ToolbarWindowTest, TheLayoutComesBackAfterTheCompanyClosesAndOpensAgain) {
    toolbar->showCompanyToolbar();
    settle();
    NorvaneToolbarWindowController* window = toolbar->getToolbarWindowController();
    // The layout includes a separator because it is a standard item, without a button of its own
    // in the definition, and must survive saving as well.
    window->refreshToolbarWithTheseItems(
        {QStringLiteral("Invoice"), kSeparator, QStringLiteral("WriteChecks")});
    window->setDisplayMode(ToolbarDisplayMode::IconOnly);
    // A floating position is used because a docked toolbar would return to the same place without
    // any saved frame.
    moveToolbar({40, 300});
    ASSERT_FALSE(toolbar->toolbarDocked());
    const QRect floating = panel()->geometry();
    // The layout is saved while the window still exists, since the close takes it away.
    ASSERT_TRUE(toolbar->saveCompanyToolbarConfig());
    toolbar->closeToolbar();
    // The old window is really deleted here, so what the next opening shows must come from the
    // stored record.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(stored);

    toolbar->showCompanyToolbar();
    settle();
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Invoice"), kSeparator, QStringLiteral("WriteChecks")}));
    EXPECT_EQ(toolbar->getToolbarWindowController()->displayMode(), ToolbarDisplayMode::IconOnly);
    EXPECT_FALSE(toolbar->toolbarDocked());
    EXPECT_EQ(panel()->geometry(), floating);
    // Saving marked the record as one of this release, so there is nothing to ask about.
    EXPECT_EQ(upgradeQuestions, 0);

    // Hidden, it stays hidden the next time.
    toolbar->toggleToolbarVisibleState();
    EXPECT_FALSE(toolbar->toolbarVisible());
    ASSERT_TRUE(toolbar->saveCompanyToolbarConfig());
    toolbar->closeToolbar();
    toolbar->showCompanyToolbar();
    EXPECT_FALSE(toolbar->toolbarVisible());
    // A hidden toolbar is still built, so it can be shown again without loading the record.
    ASSERT_NE(toolbar->getToolbarWindowController(), nullptr);
}

TEST_F(ToolbarWindowTest, ThePaletteChangesTheToolbarOnlyWhenAccepted) {
    toolbar->showCompanyToolbar();
    NorvaneToolbarWindowController* window = toolbar->getToolbarWindowController();
    window->refreshToolbarWithTheseItems({QStringLiteral("Invoice")});
    int answer = QDialog::Rejected;
    // Takes the place of running the dialog: it makes the same choices each time and returns the
    // answer set by the test. The answer is captured by reference, so one function serves both the
    // rejected and the accepted run.
    toolbar->services().runPalette = [&answer](QDialog& dialog) {
        // The service passes a plain dialog; the cast relies on the configuration sheet being the
        // palette.
        auto& palette = static_cast<TFToolbarPalette&>(dialog);
        auto* allowed = palette.findChild<QListWidget*>(QStringLiteral("allowedItems"));
        // The row is found by its title, so the test does not depend on the order of the bundled
        // items.
        for (int i = 0; i < allowed->count(); ++i)
            if (allowed->item(i)->text() == QStringLiteral("Write Checks"))
                allowed->setCurrentRow(i);
        palette.addSelected();
        palette.setDisplayMode(TFToolbarPalette::LabelOnly);
        return answer;
    };
    toolbar->showConfigurationSheet();
    // The palette had the new item in its own list, but a rejected dialog leaves the toolbar as it
    // was.
    EXPECT_EQ(items(), QStringList{QStringLiteral("Invoice")});
    answer = QDialog::Accepted;
    toolbar->showConfigurationSheet();
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Invoice"), QStringLiteral("WriteChecks")}));
    // An accepted palette hands over the display mode together with the items.
    EXPECT_EQ(window->displayMode(), ToolbarDisplayMode::LabelOnly);
}

TEST_F(ToolbarWindowTest, AFormWindowsButtonReopensItAndACentresRunsItsStoredCommand) {
    // Static, so the handler is made once and stays alive for the rest of the run, also when the
    // test is repeated.
    static ReopenHandler handler;
    ASSERT_TRUE(handler.registered());
    RegisterDocumentToolbarActions();
    toolbar->showCompanyToolbar();

    TFWindowController form;
    form.widget()->setWindowTitle(QStringLiteral("Create Invoices"));
    // The window takes ownership of this block, whose procedure answers for the form from now on.
    auto extra = std::make_unique<WinExtra>();
    extra->proc = &reopeningProc;
    AttachWinExtra(form.widget(), std::move(extra));
    ReopenCommand command;
    // The 4 serves as a mark: it is expected again after the command has been stored and rebuilt.
    command.setDataVersion(4);
    // The form has its procedure but gets no command from it, so there is nothing a button could
    // store.
    gWindowCommand = nullptr;
    EXPECT_FALSE(toolbar->windowCanBeMemorized(form.widget()));
    gWindowCommand = &command;
    ASSERT_TRUE(toolbar->windowCanBeMemorized(form.widget()));

    // The Add command names the button after the window; the dialog lists custom_5 first.
    toolbar->services().mainWindow = [&form] { return form.widget(); };
    QStringList pictures;
    // Works the dialog as a user would: it looks at the pictures, picks one, types a description
    // and adds the window. The result is passed back so that the controller treats it like a
    // dialog that was run.
    toolbar->services().runAddDialog = [&pictures](AddWinToToolbarController& dialog) {
        pictures = dialog.iconArray();
        auto* table = dialog.findChild<QListWidget*>(QStringLiteral("iconTable"));
        // With no row chosen the name is one past the five pictures in the list.
        table->setCurrentRow(-1);
        EXPECT_EQ(dialog.chosenPictureName(), QStringLiteral("custom_6")); // none: no picture
        // The list runs downwards from custom_5, so its last row is custom_1.
        table->setCurrentRow(table->count() - 1);
        EXPECT_EQ(dialog.chosenPictureName(), QStringLiteral("custom_1"));
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("description"))
            ->setPlainText(QStringLiteral("Sales"));
        dialog.addWindow();
        return dialog.result();
    };
    toolbar->addWindowToToolbar();
    EXPECT_EQ(pictures,
              (QStringList{QStringLiteral("custom_5"), QStringLiteral("custom_4"), QStringLiteral("custom_3"),
                           QStringLiteral("custom_2"), QStringLiteral("custom_1")}));
    // Memorized buttons are numbered from 1 and the number is also the identifier. The new one
    // goes to the end of the toolbar.
    ASSERT_EQ(items().last(), QStringLiteral("1"));
    QAction* button = toolbar->getToolbarWindowController()->actionForIdentifier(QStringLiteral("1"));
    EXPECT_EQ(button->text(), QStringLiteral("Create Invoices"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Sales"));
    EXPECT_FALSE(button->icon().isNull());
    // A memorized button has one common action; its number tells which stored command to run.
    EXPECT_EQ(ToolbarButtonItem(button, &menuBar).action(), QStringLiteral("runToolbarSelector:"));

    gReopened = 0;
    // With the window's answer taken away, the command has to come from what the button stored.
    // The version of 4 below confirms that it was kept there.
    gWindowCommand = nullptr;
    EXPECT_TRUE(toolbar->runToolbarSelector(1));
    EXPECT_EQ(gReopened, 1);
    EXPECT_EQ(gReopenedVersion, 4);

    // A centre's button runs its stored command.
    RegisterStoredCommandClass(QStringLiteral("ToolbarTestCentre"), [](const QByteArray&) {
        return std::unique_ptr<StoredCommand>(std::make_unique<CentreCommand>());
    });
    CentreController centre;
    ASSERT_TRUE(toolbar->windowCanBeMemorized(centre.widget()));
    // The next free number is handed out and returned as the identifier.
    EXPECT_EQ(toolbar->addOpenWindowButtonWithTitle(QStringLiteral("Customers"), QString(),
                                                    QStringLiteral("custom_2"), centre.widget()),
              QStringLiteral("2"));
    // Zeroed just before the run, so that what happened while the button was being added does not
    // count.
    gCentreRuns = 0;
    EXPECT_TRUE(toolbar->runToolbarSelector(2));
    EXPECT_EQ(gCentreRuns, 1);
    // An empty factory takes the name out of use again, since the table is shared with other
    // tests.
    RegisterStoredCommandClass(QStringLiteral("ToolbarTestCentre"), {});

    // A stored name the table lacks, and a number without a button, run nothing.
    const QString unknown = toolbar->memorizedButtons().addButtonWithName(
        QStringLiteral("Odd"), QString(), QString(), QStringLiteral("eraseCompany:"), QVariantMap{{"a", 1}});
    EXPECT_FALSE(toolbar->runToolbarSelector(unknown.toInt()));
    EXPECT_FALSE(toolbar->runToolbarSelector(99));

    // Dragged off the toolbar, a memorized button leaves the record.
    toolbar->getToolbarWindowController()->refreshToolbarWithTheseItems(
        {QStringLiteral("Invoice"), QStringLiteral("2")});
    EXPECT_FALSE(toolbar->memorizedButtons().getDictionaryForUniqueID(QStringLiteral("1")));
    EXPECT_TRUE(toolbar->memorizedButtons().getDictionaryForUniqueID(QStringLiteral("2")));
}

// On a real X server: the docked toolbar across the top of the screen and a window that was opened under
// it, moved below it.
TEST(ToolbarScreenshot, TheDockedToolbarWithAWindowBelowIt) {
    // Frames and moves by a window manager need a real display, so other platforms skip the test.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the picture is of a real X server";
    QTemporaryDir dir;
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    // This controller keeps the real screens and has just its title, loading and saving replaced.
    NorvaneToolbarController toolbar;
    toolbar.services().title = [] { return QStringLiteral("Harbour Books [Ann]"); };
    toolbar.services().loadData = [] {
        auto data = std::make_unique<TFToolbarData>();
        data->createNewToolbarSettings();
        return data;
    };
    toolbar.services().saveData = [](const TFToolbarData&) { return true; };
    toolbar.showCompanyToolbar();
    QWidget* panel = toolbar.getToolbarWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // No company is open here to enable the buttons; with one they show as a user sees them.
    for (QAction* action : toolbar.getToolbar()->actions())
        action->setEnabled(true);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Chart of Accounts"));
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("1000 Checking"), QStringLiteral("1200 Accounts Receivable"),
                    QStringLiteral("1500 Furniture and Equipment"), QStringLiteral("2000 Accounts Payable"),
                    QStringLiteral("3000 Opening Balance Equity"), QStringLiteral("4000 Sales")});
    list->setGeometry(0, 0, 420, 220);
    // The window is opened near the top of the screen, where the docked toolbar lies.
    window.setGeometry(160, 30, 420, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window manager answers on its own time, so a pause comes before the last events are
    // handled.
    QTest::qWait(100);
    settle();
    const QRect bar = panel->frameGeometry();
    // At least the lower edge, not exactly: a window manager may put the window further down.
    EXPECT_GE(window.frameGeometry().top(), bar.top() + bar.height());

    // The screen as a user sees it: the toolbar, then the window under its title bar.
    constexpr int kCaption = 24;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The picture is put together from the two widgets rather than taken from the screen, and ends
    // 40 points below the window.
    QImage image(QSize(screen.width(), window.geometry().bottom() + 40), QImage::Format_ARGB32);
    image.fill(QColor(94, 129, 163));
    QPainter painter(&image);
    painter.drawPixmap(bar.topLeft(), panel->grab());
    QRect caption(window.geometry().left(), window.geometry().top() - kCaption, window.width(), kCaption);
    // If frame and content differ, the window has a title bar, and the caption fills the space
    // from the top of the frame to the top of the content. If they are equal, the caption is
    // placed directly below the toolbar.
    if (window.frameGeometry() != window.geometry())
        caption = QRect(
            window.frameGeometry().topLeft(),
            QSize(window.frameGeometry().width(), window.geometry().top() - window.frameGeometry().top()));
    else
        caption.moveTop(bar.top() + bar.height());
    painter.fillRect(caption, QColor(222, 222, 222));
    painter.setPen(Qt::black);
    painter.drawText(caption, Qt::AlignCenter, window.windowTitle());
    // QRect::bottom() is the last row inside the caption, so the content begins one row further
    // down.
    painter.drawPixmap(QPoint(caption.left(), caption.bottom() + 1), window.grab());
    // Painting has to end before the image is saved.
    painter.end();
    EXPECT_TRUE(image.save(testsupport::BesideTest(QStringLiteral("docked-toolbar.png")), "PNG"));
    toolbar.closeToolbar();
    // Deletes the closed window while the controller still exists and the settings still go to the
    // temporary file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserDefaults::standardUserDefaults().setStorageFile(QString());
}

} // namespace

// The whole path: a company opens with its toolbar, the close takes it away, and the next open of the
// file brings the user's layout back from the company file without a question.
class CompanyToolbarTest : public ::testing::Test {
protected:
    // The settings file is set before PrefsInit, so that preferences are read from the temporary
    // folder, and so is the folder for documents before a company is opened.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        RegisterCompanyOpenClose(delegate);
        InstallCompanyUI(delegate, main);
        InstallCompanyToolbar(delegate, main);
        NorvaneToolbarController& toolbar = NorvaneToolbarController::sharedInstance();
        // Just the screens and the upgrade question are replaced. Loading and saving stay as
        // installed, so the layout really passes through the company file.
        toolbar.services().screens = [] {
            return std::vector<ToolbarScreen>{{QRect(0, 0, 1200, 800), QRect(0, 24, 1200, 776)}};
        };
        toolbar.services().askUpgrade = [this] {
            ++questions;
            return false;
        };
    }
    void TearDown() override {
        // A test that stops early leaves its company open. It is closed first, while the hooks
        // that a close uses are still in place.
        if (TFCompanyFileDoc::currentDoc())
            QueryCloseSystemAndBackup(false, true, false);
        TheStartWindow().closeTheDispatchWindow();
        main.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hooks are global and lead to the shared controller, so they are cleared before it is
        // destroyed; a later call would otherwise reach a deleted object.
        CompanyShellHooks& company = companyShellHooks();
        company.showCompanyToolbar = nullptr;
        company.saveCompanyToolbarConfig = nullptr;
        company.companyToolbarSetName = nullptr;
        GlueHooks& glue = glueHooks();
        glue.toolbarController = nullptr;
        glue.toolbarShownAndDocked = nullptr;
        glue.toolbarBoundingRect = nullptr;
        glue.closeToolbar = nullptr;
        NorvaneToolbarController::destroySharedInstance();
        TFCompanyFiles::setDocumentsFolder({});
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // Events can queue deferred work and that work can post events, so the two are drained in turn
    // for several rounds.
    static void settleAll() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            RunLoop::drainDeferred();
        }
    }
    // Creates the file when brandNew is set and otherwise opens the existing one. Windows and
    // toolbar appear through queued work, so it settles before it reports, and a result other than
    // 1 counts as failure.
    bool open(const QString& path, bool brandNew) {
        TFError error;
        const int32_t opened = TFCompanyFileDoc::openDocumentWithContentsOfURL(
            path, brandNew, false, QStringLiteral("Harbour Books"), false, nullptr, &error);
        settleAll();
        return opened == 1;
    }
    static NorvaneToolbarController& toolbar() { return NorvaneToolbarController::sharedInstance(); }

    QTemporaryDir dir;
    TFAppDelegate delegate;
    TFMainWindow main;
    int questions = 0;
};

TEST_F(CompanyToolbarTest, ShowsWithACompanyAndKeepsItsLayoutAcrossACloseAndAnOpen) {
    const QString path = dir.filePath(QStringLiteral("Harbour Books.tf2012"));
    ASSERT_TRUE(open(path, true));
    ASSERT_TRUE(toolbar().toolbarVisible());
    EXPECT_TRUE(toolbar().toolbarDocked());
    EXPECT_TRUE(toolbar().getToolbarWindow()->windowTitle().startsWith(QStringLiteral("Harbour Books")));
    const QStringList layout{QStringLiteral("Invoice"), ToolbarStandardItem::kSeparator,
                             QStringLiteral("Accounts")};
    // The layout and the display mode both differ from the defaults, so finding them again cannot
    // be a coincidence.
    toolbar().getToolbarWindowController()->refreshToolbarWithTheseItems(layout);
    toolbar().getToolbarWindowController()->setDisplayMode(ToolbarDisplayMode::LabelOnly);

    // No save is called here: closing the company must store the layout by itself.
    ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
    settleAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The shared controller survives the close and can still be asked; its window does not.
    EXPECT_EQ(toolbar().getToolbarWindowController(), nullptr);
    EXPECT_FALSE(toolbar().toolbarVisible());

    ASSERT_TRUE(open(path, false));
    ASSERT_TRUE(toolbar().toolbarVisible());
    EXPECT_EQ(toolbar().getToolbarWindowController()->currentIdentifiers(), layout);
    // A height of 34 is that of labels only, so the display mode came back with the items.
    EXPECT_EQ(toolbar().getToolbarWindow()->height(), 34);
    // The count covers both openings, the new company and the reopened one.
    EXPECT_EQ(questions, 0);
}
