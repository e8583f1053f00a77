/*
 * Runs the company toolbar, a panel of command buttons that is its own window or sits in a bar of
 * the main window. One shared controller owns the loaded settings and the panel's window
 * controller, and reaches the program through replaceable service functions. Showing makes the
 * panel, loads the settings and lays out the items; saving reads the state back from the panel, so
 * it has to come before closing. A click passes validation and goes to the command router, and a
 * memorized button returns by its tag. While the panel is docked, an application-wide event filter
 * moves other windows clear of it.
 */
#include "kit/ToolbarWindow.h"

#include "app/document/AppDelegate.h"
#include "app/document/AppObject.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/ToolbarActions.h"
#include "app/document/WinGlue.h"
#include "app/ui/MainMenus.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "dict/BatchCommand.h"
#include "kit/TFToolbarPalette.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindow>

#include <pwd.h>
#include <unistd.h>

namespace {

// An item's identifier, tag and action name are kept as dynamic properties on its QAction.
// makeItem() writes them, and ToolbarButtonItem, validateItems() and currentIdentifiers() read
// them back, so there is no second table to keep in step with the toolbar.
constexpr char kIdentifierProperty[] = "tfIdentifier";
constexpr char kTagProperty[] = "tfTag";
constexpr char kActionProperty[] = "tfAction";
// A window whose content, not its title bar, goes below the docked toolbar.
constexpr char kContentBelowToolbarProperty[] = "tfContentBelowToolbar";

// Keys of the saved configuration map. Settings saved under a changed key would no longer be
// found: without the identifiers, for one, setToolbarConfigFromFileConfig() lays out the default
// set instead of the user's.
const QString kIdentifiersKey = QStringLiteral("identifiers");
const QString kDisplayModeKey = QStringLiteral("displayMode");
const QString kSizeModeKey = QStringLiteral("sizeMode");
const QString kShownKey = QStringLiteral("shown");
// The action of a button that is not in the bundled definition. InstallCompanyToolbar() registers
// the handler under the same text, so the two must stay equal or memorized buttons run nothing.
const QString kRunToolbarSelector = QStringLiteral("runToolbarSelector:");

// The width limits of the panel; readToolbarWindowPosition() also refuses a saved frame whose
// width lies outside them.
constexpr int kMaximumWidth = 10000;
constexpr int kMinimumWidth = 50;

// Gives out a reference to the pointer itself, so that the controller's constructor can put itself
// there and its destructor can put the earlier one back. The pointer starts null and deletes
// nothing by itself; destroySharedInstance() does that.
NorvaneToolbarController*& sharedController() {
    static NorvaneToolbarController* controller = nullptr;
    return controller;
}

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The file is looked for first because a QIcon made from a missing path is not null. The picture
// search in AddWinToToolbarController ends on isNull() and would never end without this.
QIcon bundleIcon(const QString& name) {
    if (name.isEmpty())
        return {};
    const QString path = QStringLiteral(":/bundle/") + name;
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

// A memorized button's picture: a PNG of the bundle named without its extension.
QIcon memorizedIcon(const QString& name) {
    return name.isEmpty() ? QIcon() : bundleIcon(name + QStringLiteral(".png"));
}

bool isStandard(const QString& identifier) {
    return identifier == ToolbarStandardItem::kSeparator || identifier == ToolbarStandardItem::kSpace ||
           identifier == ToolbarStandardItem::kFlexibleSpace || identifier == ToolbarStandardItem::kCustomize;
}

// The password database entry of the real user id comes first; the USER variable is read only when
// there is no entry or its name is empty.
QString systemLoginName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// The current user's record; with none under the user, the one the conversion of an older file wrote under
// the login name (the next save writes the user's own).
std::unique_ptr<TFToolbarData> loadCurrentUsersData() {
    auto data = std::make_unique<TFToolbarData>();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const auto user = UsersMgr::sharedInstance().currentUser();
    // Without an open document or a current user there is no record to look up, so the settings
    // start out new.
    if (!doc || !user) {
        data->createNewToolbarSettings();
        return data;
    }
    data->loadToolbarConfiguration(doc->connection(), user->userUUID);
    const QString login = systemLoginName();
    // The login name is tried only when loading under the user's own UUID came out as a new
    // toolbar, and ReadBLOB() must find a record under that name. In every other case the first
    // result is returned, new or not.
    if (data->isThisANewToolbar && !login.isEmpty() && login != user->userUUID &&
        ReadBLOB(doc->connection(), cToolbarSettingsTableID, login, QStringLiteral("userName"),
                 QStringLiteral("toolbarBlob"))) {
        auto converted = std::make_unique<TFToolbarData>();
        converted->loadToolbarConfiguration(doc->connection(), login);
        return converted;
    }
    return data;
}

// One key for each user UUID, so users of the same machine account don't overwrite each other's
// toolbar frame. With no current user the key ends at the underscore.
QString currentUsersFrameKey() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return QStringLiteral("norvane-tallyfold-toolbar_%1").arg(user ? user->userUUID : QString());
}

QString currentTitle() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return QString();
    const auto user = UsersMgr::sharedInstance().currentUser();
    const QString userID = user && user->userID ? *user->userID : QString();
    return ToolbarWindowTitle(doc->displayName(), doc->isMultiUser(), userID);
}

// The primary screen goes first because others count on it: windowDidResize() compares with the
// front entry and createNewToolbarPosition() places a new toolbar on it. The loop then skips it,
// so it is not listed twice.
std::vector<ToolbarScreen> systemScreens() {
    std::vector<ToolbarScreen> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.push_back({primary->geometry(), primary->availableGeometry()});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens.push_back({screen->geometry(), screen->availableGeometry()});
    return screens;
}

bool upgradeQuestion() {
    TFStandardAlert alert(TFStandardAlert::kNote, localized("UpgradeToolbarMessageText"),
                          localized("UpgradeToolbarInformativeText"));
    alert.SetOKButtonString(localized("Yes"));
    alert.SetCancelButtonString(localized("No"));
    return alert.DoDialog() == 1;
}

// These two functions map the toolbar's modes to the palette's numbers and back. The same numbers
// are saved under the displayMode key, so changing them would change the meaning of settings
// already saved. A number that displayModeOf() does not know becomes IconAndLabel.
int toInt(ToolbarDisplayMode mode) {
    switch (mode) {
    case ToolbarDisplayMode::IconOnly:
        return TFToolbarPalette::IconOnly;
    case ToolbarDisplayMode::LabelOnly:
        return TFToolbarPalette::LabelOnly;
    case ToolbarDisplayMode::IconAndLabel:
        break;
    }
    return TFToolbarPalette::IconAndLabel;
}

ToolbarDisplayMode displayModeOf(int value) {
    switch (value) {
    case TFToolbarPalette::IconOnly:
        return ToolbarDisplayMode::IconOnly;
    case TFToolbarPalette::LabelOnly:
        return ToolbarDisplayMode::LabelOnly;
    default:
        return ToolbarDisplayMode::IconAndLabel;
    }
}

} // namespace

// ---- TFKeylessPanel

TFKeylessPanel::TFKeylessPanel(QWidget* parent) : QWidget(parent) {
    // Three settings that keep the keyboard with the user's window: the flag stops the panel from
    // taking the window focus, the attribute stops show() from activating it, and the policy stops
    // clicks and Tab from focusing it. ToolbarHolder's destructor sets the same window flags again
    // and has to match these.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TFKeylessPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(246, 246, 246));
    gradient.setColorAt(1, QColor(222, 222, 222));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(170, 170, 170));
    // The last row inside the panel is height() - 1, row 59 of a panel 60 high; a line at height()
    // would be clipped away.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- ToolbarButtonItem

int ToolbarButtonItem::tag() const {
    // A missing action and an unset property both give 0, which menuItem() takes as "no menu item"
    // since it asks for at least 1.
    return action_ ? action_->property(kTagProperty).toInt() : 0;
}

QString ToolbarButtonItem::action() const {
    return action_ ? action_->property(kActionProperty).toString() : QString();
}

void ToolbarButtonItem::setEnabledNow(bool enabled) {
    if (action_)
        action_->setEnabled(enabled);
}

QString ToolbarButtonItem::title() const {
    return action_ ? action_->text() : QString();
}

// Finds the item of the main menu that the button stands for, so that the button can take over its
// permissions. Only the two action names here qualify, and only with a tag of 1 or more. The menus
// are searched in the order of the menu bar and the first item with the tag wins; null sends the
// callers to their own answer.
QAction* ToolbarButtonItem::menuItem() const {
    const QString name = action();
    if (name != QLatin1String(kHandleMenuCommandAction) && name != QLatin1String("showBankingSetup:"))
        return nullptr;
    if (tag() < 1 || !mainMenu_)
        return nullptr;
    for (QAction* top : mainMenu_->actions())
        if (QAction* found = GetItemWithTag(top->menu(), tag()))
            return found;
    return nullptr;
}

// A button that stands for a menu item has exactly that item's permissions, so the two can't drift
// apart. For other buttons each role listed for the action goes into the map as true: two roles
// give two entries, and an action without roles gives an empty map.
QVariantMap ToolbarButtonItem::tfPermissions() const {
    if (!action_)
        return {};
    if (QAction* item = menuItem())
        return QtMenuItem(item).tfPermissions();
    QVariantMap roles;
    for (const QString& role : ToolbarItemRoles(action()))
        roles.insert(role, true);
    return roles;
}

QVariantMap ToolbarButtonItem::tfMultiUser() const {
    if (QAction* item = menuItem())
        return QtMenuItem(item).tfMultiUser();
    return {};
}

QString ToolbarButtonItem::toolTip() const {
    return action_ ? action_->toolTip() : QString();
}

void ToolbarButtonItem::setToolTip(const QString& toolTip) {
    if (action_)
        action_->setToolTip(toolTip);
}

// ---- NorvaneToolbarWindowController

NorvaneToolbarWindowController::NorvaneToolbarWindowController(NorvaneToolbarController& owner)
    : TFWindowController(std::make_unique<TFKeylessPanel>(), QStringLiteral("NorvaneToolbar")),
      owner_(owner) {
    QWidget* window = widget();
    window->setMinimumWidth(kMinimumWidth);
    window->setMaximumWidth(kMaximumWidth);
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(6, 0, 10, 0);
    toolbar_ = new QToolBar(window);
    toolbar_->setObjectName(QStringLiteral("companyToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setFocusPolicy(Qt::NoFocus);
    toolbar_->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
    // With this policy Qt shows no menu of its own and only emits the signal. Its point is in the
    // toolbar's coordinates, while QMenu::exec() wants a screen position, hence mapToGlobal().
    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showContextMenu(toolbar_->mapToGlobal(at)); });
    title_ = new QLabel(window);
    title_->setObjectName(QStringLiteral("toolbarTitle"));
    title_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = title_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    title_->setFont(small);
    title_->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(toolbar_, 1);
    layout->addWidget(title_);
    // These two calls work on toolbar_ and title_, so they must stay after both widgets are made.
    applyDisplay();
    setCompanyName(owner_.services().title ? owner_.services().title() : QString());
}

NorvaneToolbarWindowController::~NorvaneToolbarWindowController() = default;

// The cast holds because the constructor hands the base class a TFKeylessPanel; another window
// type there would break it.
TFKeylessPanel* NorvaneToolbarWindowController::panel() const {
    return static_cast<TFKeylessPanel*>(widget());
}

// Loads the item definition that makeItem() looks identifiers up in. It has to run before any
// items are made, or built-in identifiers would fall through to the memorized buttons. The default
// list is taken only while it is empty, so one set through setDefaultIdentifiers() is kept, and it
// is copied before the move empties fresh.
void NorvaneToolbarWindowController::createToolbarItems() {
    ToolbarDefinition fresh = ToolbarDefinition::bundled();
    if (defaultIdentifiers_.isEmpty())
        defaultIdentifiers_ = fresh.defaultIdentifiers;
    definition_ = std::move(fresh);
}

void NorvaneToolbarWindowController::createToolbarItself() {
    refreshToolbarWithTheseItems(defaultIdentifiers_);
}

// Lays out saved settings. What counts is whether the identifiers key is there: a saved empty list
// gives an empty toolbar, and only a missing key gives the defaults. windowDidMove() comes last
// because the height depends on the modes just applied, and it may change docked_ again.
void NorvaneToolbarWindowController::setToolbarConfigFromFileConfig(const TFToolbarData& data) {
    createToolbarItems();
    docked_ = data.toolbarDocked;
    if (data.toolbarConfiguration.contains(kIdentifiersKey))
        applyToolbarConfiguration(data.toolbarConfiguration);
    else
        createToolbarItself();
    windowDidMove();
}

// Reads the state from the live toolbar instead of a kept copy, so the saved identifiers have the
// order shown now. A toolbar of small size that is hidden saves sizeMode 1 and shown false.
QVariantMap NorvaneToolbarWindowController::toolbarConfiguration() const {
    return {{kIdentifiersKey, currentIdentifiers()},
            {kDisplayModeKey, toInt(displayMode_)},
            {kSizeModeKey, sizeMode_ == ToolbarSizeMode::Small ? 1 : 0},
            {kShownKey, widget()->isVisible()}};
}

// Only a sizeMode of 1 means small. A missing key reads as 0 and gives the regular size.
void NorvaneToolbarWindowController::applyToolbarConfiguration(const QVariantMap& configuration) {
    displayMode_ = displayModeOf(configuration.value(kDisplayModeKey).toInt());
    sizeMode_ =
        configuration.value(kSizeModeKey).toInt() == 1 ? ToolbarSizeMode::Small : ToolbarSizeMode::Regular;
    applyDisplay();
    refreshToolbarWithTheseItems(configuration.value(kIdentifiersKey).toStringList());
}

// An empty title still leaves the window with a name, the localised default, while the label on
// the panel stays empty.
void NorvaneToolbarWindowController::setCompanyName(const QString& title) {
    widget()->setWindowTitle(title.isEmpty() ? localized("CompanyToolbarTitle") : title);
    title_->setText(title);
}

void NorvaneToolbarWindowController::setDocked(bool docked) {
    docked_ = docked;
}

// Writes the frame as four numbers with spaces between, x, y, width and height, such as "0 25 1440
// 60". readToolbarWindowPosition() depends on this order. Without a frame key nothing is written.
void NorvaneToolbarWindowController::writeToolbarWindowPosition() const {
    if (!owner_.services().frameKey)
        return;
    const QRect f = widget()->geometry();
    UserDefaults::standardUserDefaults().setObject(
        owner_.services().frameKey(),
        QStringLiteral("%1 %2 %3 %4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()));
}

// Restores the saved frame and returns false when there is none to use, on which
// setToolbarConfig() places the toolbar anew. All four numbers are checked before anything is
// applied, so a bad entry leaves the window alone: "0 25 40 60" is refused because 40 is below the
// smallest width, and "0 25 1440" because a number is missing.
bool NorvaneToolbarWindowController::readToolbarWindowPosition() {
    if (!owner_.services().frameKey)
        return false;
    const QStringList parts = UserDefaults::standardUserDefaults()
                                  .objectForKey(owner_.services().frameKey())
                                  .toString()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    if (v[2] < kMinimumWidth || v[2] > kMaximumWidth || v[3] <= 0)
        return false;
    setToolBarWindowFrame(QRect(v[0], v[1], v[2], v[3]));
    return true;
}

// An unchanged frame is not set again, which spares the round of Move and Resize handling that
// eventFilter() hangs on the window.
void NorvaneToolbarWindowController::setToolBarWindowFrame(const QRect& frame) {
    if (widget()->geometry() != frame)
        widget()->setGeometry(frame);
    widget()->update();
}

void NorvaneToolbarWindowController::handleScreenResize() {
    const std::vector<ToolbarScreen> screens = owner_.screens();
    if (screens.empty())
        return;
    const QRect frame = widget()->geometry();
    const QRect fitted = ToolbarFrameForScreens(frame, screens);
    if (fitted != frame)
        setToolBarWindowFrame(fitted);
}

// Brings height, frame and docking into line after the window or its modes have changed. Setting
// the geometry here sends Move and Resize events, which eventFilter() passes on to the docking
// code; the flag makes a nested call return at once.
void NorvaneToolbarWindowController::windowDidMove() {
    if (handlingWindowMoved_)
        return;
    handlingWindowMoved_ = true;
    QRect frame = widget()->geometry();
    // The height follows the display mode; the top edge stays.
    const int height = ToolbarHeight(sizeMode_, displayMode_);
    // The fixed height is changed before the geometry. With an old fixed height of, say, 60 still
    // in force, Qt would force a new frame of height 40 back to 60.
    if (frame.height() != height) {
        frame.setHeight(height);
        widget()->setFixedHeight(height);
        widget()->setGeometry(frame);
    }
    if (owner_.hosted()) {
        // In the main window's bar it keeps the docking it was saved with.
    } else if (owner_.placementAllowed()) {
        // No result means the frame and the docking stay as they are; otherwise both are taken
        // over together, so docked_ always belongs to the frame that was set.
        if (const auto placed = PlaceMovedToolbar(frame, owner_.screens())) {
            docked_ = placed->docked;
            setToolBarWindowFrame(placed->frame);
        }
    } else {
        // Where the program may not place its windows, the panel can't be held at a screen edge,
        // so it never counts as docked.
        docked_ = false;
    }
    handlingWindowMoved_ = false;
}

void NorvaneToolbarWindowController::windowDidResize() {
    const std::vector<ToolbarScreen> screens = owner_.screens();
    if (screens.empty() || owner_.hosted() || !owner_.placementAllowed())
        return;
    // After a resize the toolbar counts as docked when its left edge lies exactly on the left edge
    // of the first screen's usable area: with that edge at 0, a panel at 0 is docked and one at 12
    // is not.
    docked_ = widget()->geometry().left() == screens.front().visible.left();
}

// Appends one item to the toolbar. The identifier is tried as a standard item, then in the bundled
// definition, then among the memorized buttons. Every branch leaves a valid action, and at the end
// it gets the identifier property, without which currentIdentifiers() would save an empty entry
// for it.
QAction* NorvaneToolbarWindowController::makeItem(const QString& identifier) {
    QAction* action = nullptr;
    if (identifier == ToolbarStandardItem::kSeparator) {
        action = toolbar_->addSeparator();
    } else if (identifier == ToolbarStandardItem::kSpace ||
               identifier == ToolbarStandardItem::kFlexibleSpace) {
        // Both spaces are empty widgets: the plain one is 16 pixels wide, the flexible one takes
        // what room is left and pushes later items to the right.
        auto* space = new QWidget(toolbar_);
        if (identifier == ToolbarStandardItem::kSpace)
            space->setFixedWidth(16);
        else
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        action = toolbar_->addWidget(space);
    } else if (identifier == ToolbarStandardItem::kCustomize) {
        action = toolbar_->addAction(bundleIcon(QStringLiteral("tb_customize.png")), tr("Customize"));
        action->setToolTip(tr("Customize the toolbar"));
        // This item calls the palette directly and gets no action property, so validateItems()
        // passes over it and it stays enabled whatever the command router says.
        connect(action, &QAction::triggered, this, [this] { runCustomizationPalette(); });
    } else if (const ToolbarItemDef* def = definition_.item(identifier)) {
        action = toolbar_->addAction(bundleIcon(def->image), def->label);
        action->setToolTip(def->toolTip);
        action->setProperty(kTagProperty, def->tag);
        action->setProperty(kActionProperty, def->action);
        connect(action, &QAction::triggered, this, [this, action] { triggerItem(action); });
    } else {
        // A memorized button, or an identifier that matches nothing: a button without label or tag whose
        // click runs nothing.
        action = toolbar_->addAction(QString());
        action->setProperty(kActionProperty, kRunToolbarSelector);
        if (const auto button = owner_.memorizedButtons().getDictionaryForUniqueID(identifier)) {
            action->setText(button->value(QStringLiteral("buttonNameKey")).toString());
            action->setToolTip(button->value(QStringLiteral("buttonDescriptionKey")).toString());
            action->setIcon(memorizedIcon(button->value(QStringLiteral("buttonTiffNameKey")).toString()));
            // A memorized button's identifier is a number in text form. As the tag it reaches
            // runToolbarSelector(), which turns it back into text for the lookup: "1007" becomes
            // 1007 and then "1007" again.
            action->setProperty(kTagProperty, identifier.toInt());
        }
        connect(action, &QAction::triggered, this, [this, action] { triggerItem(action); });
    }
    action->setProperty(kIdentifierProperty, identifier);
    // The toolbar makes the button when the action is added, so its name and focus policy can be
    // set only now. NoFocus keeps a click from taking the focus out of the field the user is
    // typing in.
    if (QWidget* button = toolbar_->widgetForAction(action)) {
        button->setObjectName(QStringLiteral("toolbarItem_") + identifier);
        button->setFocusPolicy(Qt::NoFocus);
    }
    return action;
}

// The item is validated again at the click, because its enabled state dates from the last
// validateItems() and the program may have changed since. The item lives on the stack, so its
// address is good only until sendAction() returns.
void NorvaneToolbarWindowController::triggerItem(QAction* action) {
    ToolbarButtonItem item(action, owner_.services().mainMenuBar ? owner_.services().mainMenuBar() : nullptr);
    if (item.action().isEmpty() || !CommandRouter::shared().validate(item))
        return;
    CommandRouter::shared().sendAction(item.action(), &item);
}

// Replaces the whole toolbar by the given identifiers, in their order. A memorized button that was
// on the toolbar and is not in the new list is forgotten for good: going from 1007 and 1008 to
// 1008 alone deletes what was kept for 1007. Buttons still in the list keep their entries, which
// makeItem() reads when it builds them again.
void NorvaneToolbarWindowController::refreshToolbarWithTheseItems(const QStringList& identifiers) {
    const QList<QAction*> old = toolbar_->actions();
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        const QString identifier = old[i]->property(kIdentifierProperty).toString();
        toolbar_->removeAction(old[i]);
        // The Customize item itself can lead here, so one of these actions may still be inside its
        // triggered signal. deleteLater() keeps it alive until that has returned.
        old[i]->deleteLater();
        // Built-in identifiers match no memorized button.
        if (!isStandard(identifier) && !definition_.item(identifier) && !identifiers.contains(identifier))
            owner_.memorizedButtons().removeButtonWithUniqueIdentifier(identifier);
    }
    for (const QString& identifier : identifiers)
        makeItem(identifier);
    validateItems();
}

// Adds the button at the end of the toolbar. For a memorized button the entry must already be in
// memorizedButtons(), since makeItem() takes the label, picture and tag from there.
void NorvaneToolbarWindowController::addNewToolbarButtonWithItemIdentifier(const QString& identifier) {
    makeItem(identifier);
    validateItems();
}

QStringList NorvaneToolbarWindowController::currentIdentifiers() const {
    QStringList identifiers;
    for (QAction* action : toolbar_->actions())
        identifiers << action->property(kIdentifierProperty).toString();
    return identifiers;
}

// When an identifier stands on the toolbar more than once, such as a separator, the first one is
// returned.
QAction* NorvaneToolbarWindowController::actionForIdentifier(const QString& identifier) const {
    for (QAction* action : toolbar_->actions())
        if (action->property(kIdentifierProperty).toString() == identifier)
            return action;
    return nullptr;
}

// applyDisplay() fixes the height that goes with the new mode, and windowDidMove() then places the
// panel again, since its frame was worked out for the old height. setSizeMode() keeps the same
// order.
void NorvaneToolbarWindowController::setDisplayMode(ToolbarDisplayMode mode) {
    displayMode_ = mode;
    applyDisplay();
    windowDidMove();
}

void NorvaneToolbarWindowController::setSizeMode(ToolbarSizeMode mode) {
    sizeMode_ = mode;
    applyDisplay();
    windowDidMove();
}

void NorvaneToolbarWindowController::applyDisplay() {
    switch (displayMode_) {
    case ToolbarDisplayMode::IconAndLabel:
        toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    case ToolbarDisplayMode::IconOnly:
        toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case ToolbarDisplayMode::LabelOnly:
        toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    }
    // The icon size and the height below both follow from sizeMode_. windowDidMove() asks
    // ToolbarHeight() with the same two modes, so the height set here is the one it expects.
    const int icon = sizeMode_ == ToolbarSizeMode::Small ? 24 : 32;
    toolbar_->setIconSize(QSize(icon, icon));
    widget()->setFixedHeight(ToolbarHeight(sizeMode_, displayMode_));
}

void NorvaneToolbarWindowController::showContextMenu(const QPoint& at) {
    QMenu menu;
    const std::pair<ToolbarDisplayMode, QString> modes[] = {
        {ToolbarDisplayMode::IconAndLabel, tr("Icon and Text")},
        {ToolbarDisplayMode::IconOnly, tr("Icon Only")},
        {ToolbarDisplayMode::LabelOnly, tr("Text Only")}};
    for (const auto& [mode, title] : modes) {
        // The mode is copied into m because a lambda can't portably capture the name of a
        // structured binding.
        QAction* a = menu.addAction(title, this, [this, m = mode] { setDisplayMode(m); });
        a->setCheckable(true);
        a->setChecked(displayMode_ == mode);
    }
    menu.addSeparator();
    QAction* small = menu.addAction(tr("Use Small Size"), this, [this] {
        setSizeMode(sizeMode_ == ToolbarSizeMode::Small ? ToolbarSizeMode::Regular : ToolbarSizeMode::Small);
    });
    small->setCheckable(true);
    small->setChecked(sizeMode_ == ToolbarSizeMode::Small);
    menu.addAction(tr("Customize Toolbar\u2026"), this, [this] { runCustomizationPalette(); });
    menu.exec(at);
}

// Collects the items on offer, runs the palette and takes over its result. Until the palette is
// accepted, neither the modes nor the items on the toolbar are touched, so cancelling leaves all
// as it was.
void NorvaneToolbarWindowController::runCustomizationPalette() {
    std::vector<ToolbarPaletteItem> allowed;
    for (const QString& identifier : definition_.allowedIdentifiers) {
        ToolbarPaletteItem item{identifier, QString(), QIcon(), false};
        if (const ToolbarItemDef* def = definition_.item(identifier)) {
            // The palette may use a longer name than the toolbar; an item without one shows its
            // toolbar label.
            item.label = def->paletteLabel.isEmpty() ? def->label : def->paletteLabel;
            item.icon = bundleIcon(def->image);
        } else if (identifier == ToolbarStandardItem::kSeparator) {
            item = {identifier, tr("Separator"), QIcon(), true};
        } else if (identifier == ToolbarStandardItem::kSpace) {
            item = {identifier, tr("Space"), QIcon(), true};
        } else if (identifier == ToolbarStandardItem::kFlexibleSpace) {
            item = {identifier, tr("Flexible Space"), QIcon(), true};
        } else if (identifier == ToolbarStandardItem::kCustomize) {
            item = {identifier, tr("Customize"), bundleIcon(QStringLiteral("tb_customize.png")), false};
        }
        allowed.push_back(item);
    }
    // The memorized buttons on the toolbar can stay or go; once removed they are gone.
    for (const QString& identifier : currentIdentifiers())
        if (const auto button = owner_.memorizedButtons().getDictionaryForUniqueID(identifier))
            allowed.push_back({identifier, button->value(QStringLiteral("buttonNameKey")).toString(),
                               memorizedIcon(button->value(QStringLiteral("buttonTiffNameKey")).toString()),
                               false});
    TFToolbarPalette palette(std::move(allowed), currentIdentifiers(), defaultIdentifiers_, widget());
    palette.setDisplayMode(toInt(displayMode_));
    palette.setSmallSize(sizeMode_ == ToolbarSizeMode::Small);
    // A runPalette service, when one is set, gives the answer in place of the dialog. Either way
    // the palette object is read afterwards for the chosen modes and items.
    const int answer = owner_.services().runPalette ? owner_.services().runPalette(palette) : palette.exec();
    if (answer != QDialog::Accepted)
        return;
    // The modes come first, then the items, and windowDidMove() last, so that the panel is placed
    // once with its final height.
    displayMode_ = displayModeOf(palette.displayMode());
    sizeMode_ = palette.smallSize() ? ToolbarSizeMode::Small : ToolbarSizeMode::Regular;
    applyDisplay();
    refreshToolbarWithTheseItems(palette.currentIdentifiers());
    windowDidMove();
}

// Asks the command router about each item and enables or greys it. It runs when the panel is
// shown, when items were added or replaced, and when the focus moves to another window. Items
// without an action name, which are the separators, the spaces and Customize, keep their state.
void NorvaneToolbarWindowController::validateItems() {
    QMenuBar* menu = owner_.services().mainMenuBar ? owner_.services().mainMenuBar() : nullptr;
    for (QAction* action : toolbar_->actions()) {
        if (action->property(kActionProperty).toString().isEmpty())
            continue;
        ToolbarButtonItem item(action, menu);
        action->setEnabled(CommandRouter::shared().validate(item));
    }
}

// The base class asks this when the user closes the panel: with the Option key held down the
// toolbar stays open.
bool NorvaneToolbarWindowController::windowShouldClose() {
    return !KeyTest::IsOptionKeyDown();
}

// Lets the base class handle the window's events and then follows up with the toolbar's own work.
// On a close the position is written beforehand, while the window is still open. On a resize
// windowDidResize() goes first, so that refreshToolbarDocked() starts from the new docking state.
// The base class's result is returned unchanged.
bool NorvaneToolbarWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget()) {
        if (event->type() == QEvent::Close && !isClosed())
            writeToolbarWindowPosition();
        const bool result = TFWindowController::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Move:
            owner_.refreshToolbarDocked();
            break;
        case QEvent::Resize:
            windowDidResize();
            owner_.refreshToolbarDocked();
            break;
        case QEvent::Show:
            validateItems();
            break;
        default:
            break;
        }
        return result;
    }
    return TFWindowController::eventFilter(watched, event);
}

// ---- AddWinToToolbarController

AddWinToToolbarController::AddWinToToolbarController(NorvaneToolbarController& owner,
                                                     QWidget* memorizedWindow, QWidget* parent)
    : QDialog(parent), owner_(owner), window_(memorizedWindow) {
    setObjectName(QStringLiteral("AddWindowToToolbar"));
    setWindowTitle(localized("AddWindowToToolbarTitle"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    if (memorizedWindow)
        name_->setText(memorizedWindow->windowTitle());
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    description_->setFixedHeight(60);
    iconTable_ = new QListWidget(this);
    iconTable_->setObjectName(QStringLiteral("iconTable"));
    iconTable_->setViewMode(QListView::IconMode);
    iconTable_->setIconSize(QSize(32, 32));
    iconTable_->setFlow(QListView::LeftToRight);
    iconTable_->setFixedHeight(56);
    // custom_1 and on, while each next number exists; the highest number first.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("custom_%1").arg(n);
        const QIcon icon = memorizedIcon(name);
        if (icon.isNull())
            break;
        // Names and pictures are both put in front, so row n of the table and entry n of
        // iconNames_ belong together. The search ends at the first gap: with pictures 1, 2 and 4
        // the table shows custom_2 and then custom_1.
        iconNames_.prepend(name);
        iconTable_->insertItem(0, new QListWidgetItem(icon, QString()));
    }
    auto* form = new QFormLayout;
    form->addRow(tr("Name:"), name_);
    form->addRow(tr("Description:"), description_);
    form->addRow(tr("Picture:"), iconTable_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("addButton"));
    add->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(add, &QPushButton::clicked, this, &AddWinToToolbarController::addWindow);
    connect(cancel, &QPushButton::clicked, this, &AddWinToToolbarController::cancelAddWindow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// The table runs from the highest number down, so the number is the count less the row: with five
// pictures row 0 is custom_5 and row 4 is custom_1.
QString AddWinToToolbarController::chosenPictureName() const {
    const auto number = int16_t(iconTable_->count() - iconTable_->currentRow());
    return QStringLiteral("custom_%1").arg(number);
}

// The button is added before the dialog ends; done(1) and the done(0) of cancelling are what
// exec() returns.
void AddWinToToolbarController::addWindow() {
    owner_.addOpenWindowButtonWithTitle(name_->text(), description_->toPlainText(), chosenPictureName(),
                                        window_);
    done(1);
}

void AddWinToToolbarController::cancelAddWindow() {
    done(0);
}

// ---- NorvaneToolbarController

NorvaneToolbarController& NorvaneToolbarController::sharedInstance() {
    // The constructor stores the new object in sharedController() itself, so the result of new is
    // not kept here.
    if (!sharedController())
        new NorvaneToolbarController;
    return *sharedController();
}

bool NorvaneToolbarController::sharedToolbarControllerExists() {
    return sharedController() != nullptr;
}

// The destructor resets the shared pointer, so the next sharedInstance() makes a fresh controller,
// or finds the earlier one if the deleted controller stood in for it. With none there, the delete
// does nothing.
void NorvaneToolbarController::destroySharedInstance() {
    delete sharedController();
}

// Returns the frame a window should take beside the docked toolbar, or rect unchanged when the
// toolbar is absent, hidden, undocked or on another screen. It tests for the controller first so
// that a mere question does not create one. Without a window, rect decides which screen is meant.
QRect NorvaneToolbarController::handleToolbarForWindow(QWidget* window, const QRect& rect) {
    if (!sharedToolbarControllerExists())
        return rect;
    const NorvaneToolbarController& controller = *sharedController();
    if (!controller.toolbarVisible() || !controller.toolbarDocked())
        return rect;
    const std::vector<ToolbarScreen> screens = controller.screens();
    const QRect toolbar = controller.boundingRect();
    // Only a window on the toolbar's screen.
    const int toolbarScreen = ToolbarScreenIndex(toolbar, screens);
    const int windowScreen = ToolbarScreenIndex(window ? window->frameGeometry() : rect, screens);
    if (toolbarScreen != windowScreen)
        return rect;
    return FrameClearOfToolbar(rect, toolbar);
}

NorvaneToolbarController::NorvaneToolbarController() : previous_(sharedController()) {
    // A second controller (a test's) stands in for the shared one while it lives.
    sharedController() = this;
    // The services are the controller's links to the program, set here to the real ones. They can
    // be replaced through services(), and the code that calls one checks first whether it is set.
    services_.screens = systemScreens;
    // A Wayland client can't choose where its top-level windows go, so docking and moving are off
    // there. The prefix test also covers platform names such as "wayland-egl".
    services_.placementAllowed = [] {
        return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    };
    services_.scriptCommandExecuting = [] { return TFScripting::isExecuting(); };
    services_.interviewRunning = [] { return false; };
    services_.askUpgrade = upgradeQuestion;
    services_.loadData = loadCurrentUsersData;
    services_.saveData = [](const TFToolbarData& data) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        const auto user = UsersMgr::sharedInstance().currentUser();
        return doc && user && data.saveToolbarConfiguration(doc->connection(), user->userUUID);
    };
    services_.frameKey = currentUsersFrameKey;
    // The "main window" of this service is whichever window is active when it is asked, not the
    // QMainWindow that InstallCompanyToolbar() receives.
    services_.mainWindow = [] { return QApplication::activeWindow(); };
    services_.runAddDialog = [](AddWinToToolbarController& dialog) { return dialog.exec(); };
    services_.title = currentTitle;
    if (qApp)
        qApp->installEventFilter(this);
}

NorvaneToolbarController::~NorvaneToolbarController() {
    if (qApp)
        qApp->removeEventFilter(this);
    windowController_.reset();
    if (sharedController() == this)
        sharedController() = previous_;
}

std::vector<ToolbarScreen> NorvaneToolbarController::screens() const {
    return services_.screens ? services_.screens() : std::vector<ToolbarScreen>();
}

// With no service set, placing windows is allowed.
bool NorvaneToolbarController::placementAllowed() const {
    return !services_.placementAllowed || services_.placementAllowed();
}

namespace {
// Holds the toolbar's panel in the main window's bar. The panel's controller owns the panel: the holder
// gives it back before it goes, and goes with the panel.
class ToolbarHolder : public QWidget {
public:
    ToolbarHolder(QToolBar* bar, QWidget* panel) : bar_(bar), panel_(panel) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Qt::Widget drops the panel's tool-window flags, so it becomes an ordinary child in the
        // layout. The hide() is explicit because a child that was never hidden would appear
        // together with the holder, and toolbarVisible() reads just this state in the hosted case.
        panel->setParent(this, Qt::Widget);
        panel->hide();
        layout->addWidget(panel);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        panel->installEventFilter(this);
        action_ = bar->addWidget(this);
        bar->hide();
        // A panel closed goes on a later turn: a new panel may hold the bar by then, and keeps it shown.
        connect(panel, &QObject::destroyed, bar, [bar, action = action_] {
            // The action owns the holder, since addWidget() passed it over, so deleting the action
            // deletes the holder as well. The guarded pointer is null if the bar has already done
            // that.
            if (action) {
                bar->removeAction(action);
                action->deleteLater();
            }
            if (bar->actions().isEmpty())
                bar->hide();
        });
    }
    ~ToolbarHolder() override {
        // When the bar goes first, the panel is still a child here and QWidget's destructor would
        // delete it, although the window controller owns it and would delete it again. It is
        // therefore detached and gets back the flags of a window of its own.
        if (panel_) {
            panel_->removeEventFilter(this);
            panel_->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        }
    }

protected:
    // ShowToParent and HideToParent report that the panel itself was shown or hidden even while
    // the bar around it is hidden. A plain Show event would not come until the bar is visible, and
    // the bar waits for this one.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The bar shows while the panel does.
        if (watched == panel_ && bar_ &&
            (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
            bar_->setVisible(event->type() == QEvent::ShowToParent);
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QToolBar> bar_;
    QPointer<QWidget> panel_;
    QPointer<QAction> action_;
};
} // namespace

// Has effect only before the panel is made: ensureWindowController() looks at the bar once, when
// it creates the window controller.
void NorvaneToolbarController::setHostBar(QToolBar* bar) {
    hostBar_ = bar;
}

void NorvaneToolbarController::ensureWindowController() {
    if (windowController_)
        return;
    // The holder is not kept in a variable: its constructor puts it into the bar, whose action
    // owns it from then on. The panel stays the window controller's.
    windowController_ = std::make_unique<NorvaneToolbarWindowController>(*this);
    if (hostBar_)
        new ToolbarHolder(hostBar_, windowController_->widget());
}

// Makes the panel if need be, loads the user's settings, lays the toolbar out and shows it if it
// was visible when last saved. Showing comes last, so that other windows are moved clear of the
// final frame and not of a passing one.
void NorvaneToolbarController::showCompanyToolbar() {
    // The new-company interview shows the toolbar itself when it ends.
    if (services_.interviewRunning && services_.interviewRunning())
        return;
    ensureWindowController();
    toolbarData_ = services_.loadData ? services_.loadData() : std::make_unique<TFToolbarData>();
    if (!toolbarData_) {
        toolbarData_ = std::make_unique<TFToolbarData>();
        toolbarData_->createNewToolbarSettings();
    }
    setToolbarConfig();
    if (windowController_ && TFToolbarData::getToolbarVisibility())
        setToolbarVisible(true);
}

// Picks one of three ways to fill the toolbar: a new one, a converted one, or the saved one. The
// question in the last branch acts as well: on Yes it has already built the new default toolbar
// and returns true, so the saved settings must be applied only when it returns false. With
// openedInBrevan set, the question is not asked.
void NorvaneToolbarController::setToolbarConfig() {
    if (!toolbarData_ || !windowController_)
        return;
    if (toolbarData_->isThisANewToolbar) {
        createANewToolbar();
    } else if (toolbarData_->isThisAConvertedKVToolbar) {
        setToolbarConfigFromConvertedKVToolbar();
    } else if (toolbarData_->openedInBrevan || !askUserIfTheyWantNewDefaultToolbar()) {
        windowController_->setToolbarConfigFromFileConfig(*toolbarData_);
        if (!windowController_->readToolbarWindowPosition())
            createNewToolbarPosition();
    }
}

void NorvaneToolbarController::createANewToolbar() {
    if (!windowController_ || (services_.interviewRunning && services_.interviewRunning()))
        return;
    // The definition is loaded first because createToolbarItself() lays out the default
    // identifiers that it supplies.
    windowController_->createToolbarItems();
    createNewToolbarPosition();
    windowController_->createToolbarItself();
}

// Returns true only after the new toolbar has been built. While a script command runs no question
// is put, since it would hold the script up, and the saved toolbar stays.
bool NorvaneToolbarController::askUserIfTheyWantNewDefaultToolbar() {
    if (services_.scriptCommandExecuting && services_.scriptCommandExecuting())
        return false;
    if (!services_.askUpgrade || !services_.askUpgrade())
        return false;
    createANewToolbar();
    return true;
}

void NorvaneToolbarController::setToolbarConfigFromConvertedKVToolbar() {
    if (services_.scriptCommandExecuting && services_.scriptCommandExecuting())
        return;
    if (services_.askUpgrade && services_.askUpgrade()) {
        createANewToolbar();
        return;
    }
    createNewToolbarPosition();
    windowController_->createToolbarItems();
    // createToolbarItself() lays out whatever the default list holds, so the converted items are
    // lent to it for that one call. The real defaults are then put back, because the customization
    // palette is given them as its default set. They are read after createToolbarItems(), which
    // fills them on first use.
    const QStringList defaults = windowController_->defaultIdentifiers();
    windowController_->setDefaultIdentifiers(toolbarData_->kvConvertedToolbarUserItems);
    windowController_->createToolbarItself();
    windowController_->setDefaultIdentifiers(defaults);
}

// Marks the toolbar as docked, in the window and in the loaded settings, and gives it the default
// frame on the first screen. With no screen known only the marks are set.
void NorvaneToolbarController::createNewToolbarPosition() {
    if (!windowController_)
        return;
    const std::vector<ToolbarScreen> all = screens();
    windowController_->setDocked(true);
    if (toolbarData_)
        toolbarData_->toolbarDocked = true;
    if (all.empty())
        return;
    windowController_->setToolBarWindowFrame(DefaultToolbarFrame(
        all.front(), ToolbarHeight(windowController_->sizeMode(), windowController_->displayMode())));
}

// Copies the state of the panel into the loaded settings, saves them and lets them go. A second
// call without a new load returns true and writes nothing. It must run before closeToolbar(),
// after which there is no panel to read and the settings would be saved as they were loaded.
bool NorvaneToolbarController::saveCompanyToolbarConfig() {
    if (!toolbarData_)
        return true;
    if (windowController_) {
        toolbarData_->toolbarDocked = windowController_->getDocked();
        toolbarData_->toolbarConfiguration = windowController_->toolbarConfiguration();
        TFToolbarData::setToolbarVisibility(toolbarVisible());
        windowController_->writeToolbarWindowPosition();
    }
    // With no save service set, this counts as saved.
    const bool saved = !services_.saveData || services_.saveData(*toolbarData_);
    if (!saved)
        DebugPrint(QStringLiteral("saveCompanyToolbarConfig - the toolbar settings were not saved"));
    toolbarData_.reset();
    return saved;
}

void NorvaneToolbarController::toggleToolbarVisibleState() {
    if (!windowController_) {
        showCompanyToolbar();
        return;
    }
    setToolbarVisible(!toolbarVisible());
}

void NorvaneToolbarController::setToolbarVisible(bool visible) {
    if (!windowController_)
        return;
    QWidget* window = windowController_->widget();
    if (visible) {
        // The order matters: adjustWindowLocation() does nothing unless the toolbar is visible and
        // docked, so the panel is shown and its docking refreshed before the other windows are
        // looked at.
        window->show();
        windowController_->refreshDocked();
        adjustAllWindowLocations();
    } else {
        window->hide();
    }
}

bool NorvaneToolbarController::toolbarVisible() const {
    if (!windowController_)
        return false;
    // In the main window's bar the toolbar is shown even while the main window is not.
    return hosted() ? !windowController_->widget()->isHidden() : windowController_->widget()->isVisible();
}

bool NorvaneToolbarController::toolbarDocked() const {
    return windowController_ && windowController_->getDocked();
}

// Takes the panel away without asking. release() empties the pointer at once, so from here on the
// controller reports no toolbar, and ensureWindowController() can make a new one before the old
// has been deleted.
void NorvaneToolbarController::closeToolbar() {
    if (!windowController_)
        return;
    windowController_->writeToolbarWindowPosition();
    windowController_->close();
    // The controller may be running one of its own handlers: it goes on the next turn.
    windowController_.release()->deleteLater();
}

// The form of closing that can be refused: closeToolbar() follows only when performClose() agrees.
void NorvaneToolbarController::closeToolbarAsked() {
    if (windowController_ && windowController_->performClose())
        closeToolbar();
}

void NorvaneToolbarController::showConfigurationSheet() {
    if (windowController_)
        windowController_->runCustomizationPalette();
}

// The buttons belong to the loaded settings; while none are loaded, a separate set stands in.
// Don't keep the reference, because showCompanyToolbar() replaces the settings and
// saveCompanyToolbarConfig() drops them.
TFMemTBButtonController& NorvaneToolbarController::memorizedButtons() {
    return toolbarData_ ? toolbarData_->memorizedButtons : looseButtons_;
}

// A window qualifies in one of two ways: its controller can name a command that reopens it, or it
// supplies a stored command. The toolbar's own window is left out, as it is no target for a
// button.
bool NorvaneToolbarController::windowCanBeMemorized(QWidget* window) const {
    if (!window)
        return false;
    TFWindowController* controller = TFWindowController::controllerOf(window);
    if (!controller || controller == windowController_.get())
        return false;
    if (controller->canBeMemorized())
        return true;
    const auto* source = dynamic_cast<const ToolbarStoredCommandSource*>(controller);
    return source && source->storedCommandForNorvaneToolbar() != nullptr;
}

void NorvaneToolbarController::addWindowToToolbar() {
    QWidget* window = services_.mainWindow ? services_.mainWindow() : nullptr;
    if (!windowCanBeMemorized(window))
        return;
    AddWinToToolbarController dialog(*this, window, window);
    if (services_.runAddDialog)
        services_.runAddDialog(dialog);
}

// Remembers how to reopen the window and adds a button for it. The selector and the data go
// together: reopenWindowSelector() with the reopen dictionary, or the stored-command action with
// the encoded command. An empty string means the window has neither and nothing was added. Without
// a panel the entry is still made, but no button appears.
QString NorvaneToolbarController::addOpenWindowButtonWithTitle(const QString& title,
                                                               const QString& description,
                                                               const QString& iconFile, QWidget* window) {
    TFWindowController* controller = window ? TFWindowController::controllerOf(window) : nullptr;
    if (!controller)
        return QString();
    QString selector;
    QVariant data;
    if (controller->canBeMemorized()) {
        selector = TFWindowController::reopenWindowSelector();
        data = controller->reopenWindowDictionary();
    } else if (const auto* source = dynamic_cast<const ToolbarStoredCommandSource*>(controller)) {
        const std::unique_ptr<StoredCommand> command = source->storedCommandForNorvaneToolbar();
        if (!command)
            return QString();
        selector = kExecuteStoredCommandAction;
        data = command->encodeWithCoder();
    } else {
        return QString();
    }
    const QString identifier =
        memorizedButtons().addButtonWithName(title, description, iconFile, selector, data);
    if (windowController_)
        windowController_->addNewToolbarButtonWithItemIdentifier(identifier);
    return identifier;
}

// The other end of a memorized button's click. The tag is turned back into the identifier, 1007
// into "1007", and the kept selector is run with its data. A tag without an entry yields no
// selector and false.
bool NorvaneToolbarController::runToolbarSelector(int32_t tag) {
    const QString identifier = QString::number(tag);
    const QString selector = memorizedButtons().selectorToCallForUniqueID(identifier);
    const QVariant data = memorizedButtons().dataForUniqueID(identifier);
    if (selector.isEmpty())
        return false;
    return RunToolbarAction(selector, data);
}

bool NorvaneToolbarController::keepsClear(QWidget* window) const {
    // In the main window's bar the toolbar covers no other window, so there is nothing to keep
    // clear of. The panel itself is left out too, or it would be pushed away from its own place.
    if (hosted() || !window || !window->isWindow() || !windowController_ ||
        window == windowController_->widget())
        return false;
    // Menus, tool tips, notices and the pop-ups attached to a field are not placed windows.
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return false;
    return !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void NorvaneToolbarController::adjustWindowLocation(QWidget* window) {
    if (adjusting_ || !keepsClear(window) || !window->isVisible() || !placementAllowed() ||
        !toolbarVisible() || !toolbarDocked())
        return;
    const QRect frame = window->frameGeometry();
    // For a window marked with the property, the height of the title bar is passed along: a frame
    // top of 100 and a content top of 128 give 28. Other windows pass 0.
    const int titleBar =
        window->property(kContentBelowToolbarProperty).toBool() ? window->geometry().top() - frame.top() : 0;
    const auto moved = WindowClearOfToolbar(frame, boundingRect(), titleBar);
    if (!moved)
        return;
    // The move posts its own move event: the filter stays out of it.
    adjusting_ = true;
    // move() sets the corner of the outer frame, which fits here because the rectangle was worked
    // out from frameGeometry(). Setting it as the content geometry would put the title bar too
    // high.
    window->move(moved->topLeft());
    adjusting_ = false;
}

void NorvaneToolbarController::adjustAllWindowLocations() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            adjustWindowLocation(window);
}

void NorvaneToolbarController::handleScreenResize() {
    if (windowController_)
        windowController_->handleScreenResize();
}

// Runs on every move and resize of the panel. While adjustWindowLocation() is moving a window it
// does nothing, so that one adjustment can't start another round over all windows.
void NorvaneToolbarController::refreshToolbarDocked() {
    if (!windowController_ || adjusting_)
        return;
    windowController_->refreshDocked();
    if (toolbarDocked())
        adjustAllWindowLocations();
}

void NorvaneToolbarController::setToolbarControllerDocked(bool docked) {
    if (windowController_)
        windowController_->setDocked(docked);
}

// The frame with any window border, which is what other windows must clear; an empty rectangle
// when there is no panel.
QRect NorvaneToolbarController::boundingRect() const {
    return windowController_ ? windowController_->widget()->frameGeometry() : QRect();
}

TFKeylessPanel* NorvaneToolbarController::getToolbarWindow() const {
    return windowController_ ? windowController_->panel() : nullptr;
}

QToolBar* NorvaneToolbarController::getToolbar() const {
    return windowController_ ? windowController_->toolbar() : nullptr;
}

void NorvaneToolbarController::refreshTitle() {
    if (windowController_)
        windowController_->setCompanyName(services_.title ? services_.title() : QString());
}

// Installed on the application, so it sees the events of every object; the cheap test of the type
// comes first. isWidgetType() has to come before the cast, since not every watched object is a
// widget. The event is only observed and goes on to its receiver.
bool NorvaneToolbarController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Show || type == QEvent::Resize) && watched->isWidgetType() &&
        !adjusting_ && windowController_) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window != windowController_->widget())
            adjustWindowLocation(window);
    }
    return QObject::eventFilter(watched, event);
}

// ---- Installing

void InstallCompanyToolbar(TFAppDelegate& delegate, QMainWindow& mainWindow) {
    RegisterDocumentToolbarActions();
    // A guarded pointer, because the service below may be called after the main window and its
    // menu bar are gone; it then returns null, which the callers allow for.
    const QPointer<QMenuBar> menuBar = mainWindow.menuBar();
    NorvaneToolbarController& toolbar = NorvaneToolbarController::sharedInstance();
    auto* bar = new QToolBar(QStringLiteral("Company Toolbar"), &mainWindow);
    bar->setObjectName(QStringLiteral("companyToolbarBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // The bar follows the panel through ToolbarHolder. With its own toggle disabled, the user
    // can't show or hide it separately from the panel.
    bar->toggleViewAction()->setEnabled(false);
    mainWindow.addToolBar(Qt::TopToolBarArea, bar);
    bar->hide();
    // Handed over before the hooks below are set, since the bar is looked at only when the panel
    // is made.
    toolbar.setHostBar(bar);
    toolbar.services().mainMenuBar = [menuBar] { return menuBar.data(); };
    // The delegate is held by reference, so it has to outlive this service.
    toolbar.services().interviewRunning = [&delegate] {
        const ShellHooks& hooks = delegate.hooks();
        return hooks.newCompanyInterviewOpen && hooks.newCompanyInterviewOpen();
    };
    // Looks the controller up at each call instead of keeping a pointer, so a controller that
    // stands in later is used and a deleted one is not. A call made when there is none creates it.
    const auto controller = [] { return &NorvaneToolbarController::sharedInstance(); };

    CompanyShellHooks& company = companyShellHooks();
    company.showCompanyToolbar = [controller] { controller()->showCompanyToolbar(); };
    company.saveCompanyToolbarConfig = [controller] { controller()->saveCompanyToolbarConfig(); };
    // A handler set earlier is kept and runs before the title is refreshed; overwriting the hook
    // without it would cut off its owner.
    auto setName = std::move(company.companyToolbarSetName);
    company.companyToolbarSetName = [controller, setName](const QString& name) {
        if (setName)
            setName(name);
        controller()->refreshTitle();
    };

    GlueHooks& glue = glueHooks();
    glue.toolbarController = [controller]() -> WindowControllerInfo* {
        return controller()->getToolbarWindowController();
    };
    // A toolbar in the main window's bar is not reported as docked, since it takes no space at the
    // screen's edge.
    glue.toolbarShownAndDocked = [controller] {
        return !controller()->hosted() && controller()->toolbarVisible() && controller()->toolbarDocked();
    };
    glue.toolbarBoundingRect = [controller] { return controller()->boundingRect(); };
    glue.closeToolbar = [controller] { controller()->closeToolbarAsked(); };

    MenuValidationHooks& validation = menuValidationHooks();
    validation.toolbarVisible = [controller] { return controller()->toolbarVisible(); };
    validation.toolbarAcceptsMainWindow = [controller] {
        NorvaneToolbarController* c = controller();
        return c->windowCanBeMemorized(c->services().mainWindow ? c->services().mainWindow() : nullptr);
    };

    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    // The same text as kRunToolbarSelector, which makeItem() gives to memorized buttons; the tag
    // that comes in is the button's number.
    handlers.setHandler(QStringLiteral("runToolbarSelector:"),
                        [controller](int32_t tag) { controller()->runToolbarSelector(tag); });
    handlers.setHandler(QStringLiteral("addWindowToToolbar:"),
                        [controller](int32_t) { controller()->addWindowToToolbar(); });
    handlers.setHandler(QStringLiteral("configureCompanyToolbar:"),
                        [controller](int32_t) { controller()->showConfigurationSheet(); });
    handlers.setHandler(QStringLiteral("toggleToolbarVisibleState:"),
                        [controller](int32_t) { controller()->toggleToolbarVisibleState(); });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    const auto renamed = center.addObserver(NOTIFY_COMPANYNAME_CHANGED,
                                            [controller](const TFNotice&) { controller()->refreshTitle(); });
    // Whatever close-all left open, a closed company takes its toolbar with it.
    const auto closed = center.addObserver(NOTIFY_SYSTEMCLOSED,
                                           [controller](const TFNotice&) { controller()->closeToolbar(); });
    // The observers belong to the notification center and not to a QObject, so they would stay
    // registered after the main window unless removed here.
    QObject::connect(&mainWindow, &QObject::destroyed, [renamed, closed] {
        NotificationCenter::defaultCenter().removeObserver(renamed);
        NotificationCenter::defaultCenter().removeObserver(closed);
    });
    // The toolbar controller is the context object of these connections, so Qt cuts them when that
    // controller is deleted.
    QObject::connect(qApp, &QGuiApplication::screenAdded, &toolbar,
                     [controller] { controller()->handleScreenResize(); });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &toolbar,
                     [controller] { controller()->handleScreenResize(); });
    // Which commands are allowed depends on the window in front, so the buttons are checked again
    // whenever the focus moves.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &toolbar, [controller] {
        if (NorvaneToolbarWindowController* window = controller()->getToolbarWindowController())
            window->validateItems();
    });
}
