#pragma once

// The company toolbar: a panel that never takes the keyboard, holding the built-in buttons of the bundle's
// definition and the user's memorized buttons. In the program it sits in a bar across the top of the main
// window. Without a main window it is a frameless tool window of its own, by default docked across the top
// of the first screen, and while it is docked an application-wide filter keeps every other top-level
// window clear of it; on Wayland, where a program may not place its windows, it floats and other windows
// are left alone. Its layout is the user's toolbar record in the company file.

#include "app/base/MenuModel.h"
#include "app/base/ToolbarRules.h"
#include "app/base/ToolbarSettings.h"
#include "kit/TFWindowController.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class NorvaneToolbarController;
class TFAppDelegate;

// A panel that never becomes the key or the main window.
class TFKeylessPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFKeylessPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A toolbar button as validation and the user rights see it. The roles of a button that runs a menu
// command are those of the main menu's item with its tag, read each time it is validated.
class ToolbarButtonItem : public TFMenuItem {
public:
    ToolbarButtonItem(QAction* action, QMenuBar* mainMenu) : action_(action), mainMenu_(mainMenu) {}
    int tag() const override;
    QString action() const override;
    void setEnabledNow(bool enabled) override;
    QString title() const override;
    QVariantMap tfPermissions() const override;
    QVariantMap tfMultiUser() const override;
    QString toolTip() const override;
    void setToolTip(const QString& toolTip) override;

private:
    QAction* menuItem() const;
    QPointer<QAction> action_;
    QPointer<QMenuBar> mainMenu_;
};

// The toolbar window's controller: builds the items, applies and reads the layout, and places the window.
class NorvaneToolbarWindowController : public TFWindowController {
    Q_OBJECT
public:
    explicit NorvaneToolbarWindowController(NorvaneToolbarController& owner);
    ~NorvaneToolbarWindowController() override;

    TFKeylessPanel* panel() const;
    QToolBar* toolbar() const { return toolbar_; }

    // The built-in items of the definition, its default and allowed identifiers.
    void createToolbarItems();
    // A fresh toolbar holding the default identifiers.
    void createToolbarItself();
    void setToolbarConfigFromFileConfig(const TFToolbarData& data);
    // The configuration dictionary: "identifiers", "displayMode", "sizeMode", "shown".
    QVariantMap toolbarConfiguration() const;
    void applyToolbarConfiguration(const QVariantMap& configuration);
    void setCompanyName(const QString& title);

    void setDocked(bool docked);
    bool getDocked() const { return docked_; }
    void refreshDocked() { windowDidMove(); }
    void writeToolbarWindowPosition() const;
    // False when no frame was stored (the default position is then used).
    bool readToolbarWindowPosition();
    void setToolBarWindowFrame(const QRect& frame);
    void handleScreenResize();
    // The height by display mode, then the screen sides and docking.
    void windowDidMove();
    void windowDidResize();

    void refreshToolbarWithTheseItems(const QStringList& identifiers);
    void addNewToolbarButtonWithItemIdentifier(const QString& identifier);
    QStringList currentIdentifiers() const;
    const QStringList& defaultIdentifiers() const { return defaultIdentifiers_; }
    void setDefaultIdentifiers(const QStringList& identifiers) { defaultIdentifiers_ = identifiers; }
    const QStringList& allowedIdentifiers() const { return definition_.allowedIdentifiers; }
    // The button of an identifier on the toolbar; nullptr when it holds none.
    QAction* actionForIdentifier(const QString& identifier) const;

    ToolbarDisplayMode displayMode() const { return displayMode_; }
    ToolbarSizeMode sizeMode() const { return sizeMode_; }
    void setDisplayMode(ToolbarDisplayMode mode);
    void setSizeMode(ToolbarSizeMode mode);

    // The customisation palette, modal; the toolbar takes its result when it is accepted.
    void runCustomizationPalette();
    // Enables each button as its target and the current user allow.
    void validateItems();

protected:
    bool windowShouldClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeItem(const QString& identifier);
    void triggerItem(QAction* action);
    void applyDisplay();
    void showContextMenu(const QPoint& at);

    NorvaneToolbarController& owner_;
    QToolBar* toolbar_ = nullptr;
    QLabel* title_ = nullptr;
    ToolbarDefinition definition_;
    QStringList defaultIdentifiers_;
    bool docked_ = false;
    bool handlingWindowMoved_ = false;
    ToolbarDisplayMode displayMode_ = ToolbarDisplayMode::IconAndLabel;
    ToolbarSizeMode sizeMode_ = ToolbarSizeMode::Regular;
};

// The add-window dialog: the button's name, its description and its picture (custom_1 onward, the
// highest number first).
class AddWinToToolbarController : public QDialog {
    Q_OBJECT
public:
    AddWinToToolbarController(NorvaneToolbarController& owner, QWidget* memorizedWindow,
                              QWidget* parent = nullptr);
    // The pictures' names, in the table's order.
    const QStringList& iconArray() const { return iconNames_; }
    // The picture the chosen row names: "custom_" and the rows less the row (one past the last picture
    // when no row is chosen).
    QString chosenPictureName() const;
    void addWindow();
    void cancelAddWindow();

private:
    NorvaneToolbarController& owner_;
    QPointer<QWidget> window_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QListWidget* iconTable_ = nullptr;
    QStringList iconNames_;
};

// The one company toolbar of the program.
class NorvaneToolbarController : public QObject {
    Q_OBJECT
public:
    // What the controller asks of the system; tests put fakes in.
    struct Services {
        // The screens, the first screen first; none: the placement rules do nothing.
        std::function<std::vector<ToolbarScreen>()> screens;
        // Whether the program may place windows (not on Wayland).
        std::function<bool()> placementAllowed;
        // A script command is running: no questions.
        std::function<bool()> scriptCommandExecuting;
        // The new-company interview is open: no new toolbar.
        std::function<bool()> interviewRunning;
        // The upgrade question; true for "Yes".
        std::function<bool()> askUpgrade;
        // The current user's record, and saving it; false when it could not be saved.
        std::function<std::unique_ptr<TFToolbarData>()> loadData;
        std::function<bool(const TFToolbarData&)> saveData;
        // The key under which the window's frame is kept (one per user).
        std::function<QString()> frameKey;
        std::function<QMenuBar*()> mainMenuBar;
        // The window whose button the Add command makes; nullptr for none.
        std::function<QWidget*()> mainWindow;
        // Runs the add-window dialog; its answer is the dialog's.
        std::function<int(AddWinToToolbarController&)> runAddDialog;
        std::function<int(QDialog&)> runPalette;
        // The window's title, from the open company.
        std::function<QString()> title;
    };

    static NorvaneToolbarController& sharedInstance();
    static bool sharedToolbarControllerExists();
    // The program ends: the controller and its window go.
    static void destroySharedInstance();
    // The proposed frame, shortened so that it does not reach under the docked toolbar.
    static QRect handleToolbarForWindow(QWidget* window, const QRect& rect);

    NorvaneToolbarController();
    ~NorvaneToolbarController() override;

    Services& services() { return services_; }
    // From now on the toolbar is a bar of the main window, across the top of it, instead of a window of its
    // own: nothing is placed around it and it never docks to a screen edge.
    void setHostBar(QToolBar* bar);
    bool hosted() const { return hostBar_ != nullptr; }
    std::vector<ToolbarScreen> screens() const;
    bool placementAllowed() const;

    void showCompanyToolbar();
    void setToolbarConfig();
    void createANewToolbar();
    bool askUserIfTheyWantNewDefaultToolbar();
    void setToolbarConfigFromConvertedKVToolbar();
    void createNewToolbarPosition();
    // False when the record could not be saved.
    bool saveCompanyToolbarConfig();
    void toggleToolbarVisibleState();
    void setToolbarVisible(bool visible);
    bool toolbarVisible() const;
    bool toolbarDocked() const;
    void closeToolbar();
    // Closing all windows: the toolbar's own close runs, and stays open while Alt is held.
    void closeToolbarAsked();
    void showConfigurationSheet();

    bool windowCanBeMemorized(QWidget* window) const;
    void addWindowToToolbar();
    // The button's identifier; empty when the window cannot be memorized.
    QString addOpenWindowButtonWithTitle(const QString& title, const QString& description,
                                         const QString& iconFile, QWidget* window);
    // True when the button's action ran.
    bool runToolbarSelector(int32_t tag);

    void adjustWindowLocation(QWidget* window);
    void adjustAllWindowLocations();
    void handleScreenResize();
    void refreshToolbarDocked();
    void setToolbarControllerDocked(bool docked);
    QRect boundingRect() const;

    NorvaneToolbarWindowController* getToolbarWindowController() const { return windowController_.get(); }
    TFKeylessPanel* getToolbarWindow() const;
    QToolBar* getToolbar() const;
    TFToolbarData* getToolbarData() const { return toolbarData_.get(); }
    void setToolbarData(std::unique_ptr<TFToolbarData> data) { toolbarData_ = std::move(data); }
    // The memorized buttons: of the shown toolbar's data, or kept for the toolbar while it has none.
    TFMemTBButtonController& memorizedButtons();
    void refreshTitle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureWindowController();
    bool keepsClear(QWidget* window) const;

    Services services_;
    QPointer<QToolBar> hostBar_;
    std::unique_ptr<NorvaneToolbarWindowController> windowController_;
    std::unique_ptr<TFToolbarData> toolbarData_;
    TFMemTBButtonController looseButtons_;
    NorvaneToolbarController* previous_ = nullptr;
    bool adjusting_ = false;
};

// Puts the company toolbar into the open and the close of a company, the menus and the window glue; the
// toolbar is a bar of the main window.
void InstallCompanyToolbar(TFAppDelegate& delegate, QMainWindow& mainWindow);
