/*
 * Builds the toolbar of the downloaded-transactions window, keeps its buttons in step with the
 * selected account, and arranges that window beside or below the account's register. Items are
 * known by identifiers: the constructor takes a list from the user defaults or the default set,
 * and setItems turns each into an action by way of makeItem. Window events reach the toolbar
 * through the hooks set in InstallDLTToolbar, which find or create it with DLTToolbar::of.
 * Customizing rebuilds all items and stores the new list. The two arrangement flags and the saved
 * frames are shared by the align methods, so a second press can put the windows back.
 */
#include "banking/ui/DLTToolbar.h"

#include "app/document/DocActions.h"
#include "banking/DLTAccounts.h"
#include "banking/DirectConnectController.h"
#include "banking/ui/DLTDownloads.h"
#include "banking/ui/DLTWindowController.h"
#include "banking/ui/PayeeAliasWindows.h"
#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFToolbarPalette.h"
#include "registers/RegWindows.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace banking {

// These strings are written to the user defaults by saveConfiguration and compared with the stored
// list at the next start, so changing one breaks the match with toolbars already saved.
const QString DLTToolbar::kAccountMenuItem = QStringLiteral("Account Menu Identifier");
const QString DLTToolbar::kDownloadAllItem = QStringLiteral("DownloadAll Identifier");
const QString DLTToolbar::kDownloadItem = QStringLiteral("Download Identifier");
const QString DLTToolbar::kImportFileItem = QStringLiteral("Import File Identifier");
const QString DLTToolbar::kChangePasswordItem = QStringLiteral("ChangePasswordItemIdentifier");
const QString DLTToolbar::kRenamingRulesItem = QStringLiteral("PayeeRulesIdentifier");
const QString DLTToolbar::kAlignItem = QStringLiteral("Align Windows Identifier");
const QString DLTToolbar::kAlignSideToSideItem = QStringLiteral("AlignSideToSide");
const QString DLTToolbar::kBankLogoItem = QStringLiteral("BankLogo");
const QString DLTToolbar::kCustomizeItem = QStringLiteral("Customize Toolbar Item Identifier");
const QString DLTToolbar::kFlexibleSpaceItem = QStringLiteral("Flexible Space Item Identifier");
const QString DLTToolbar::kSeparatorItem = QStringLiteral("Separator Item Identifier");

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// Label, tool tip and image may be null. That is the case for the account menu and the bank logo,
// which makeItem builds in methods of their own before it reads these fields.
struct ItemInfo {
    const QString* identifier;
    const char* label;
    const char* paletteLabel;
    const char* toolTip;
    const char* image;
    // The item's action, also the name its tests and the window's other users find it by.
    const char* action;
};

const std::vector<ItemInfo>& Items() {
    // Separator and flexible space are left out on purpose: InfoOf returns null for them, and the
    // palette uses that to tell the repeatable items from the others.
    static const std::vector<ItemInfo> items = {
        {&DLTToolbar::kAccountMenuItem, "Tallyfold Account", "Tallyfold Account",
         "Select the Tallyfold Account", nullptr, "accountMenuChanged:"},
        {&DLTToolbar::kDownloadAllItem, "Download All", "Download All",
         "Download statements for all accounts", "DownloadAll", "doDownloadAll:"},
        {&DLTToolbar::kDownloadItem, "Download", "Download", "Download statement", "Download", "doDownload:"},
        {&DLTToolbar::kImportFileItem, "Import File", "Import File", "Import another statement", "Import",
         "doImport:"},
        {&DLTToolbar::kChangePasswordItem, "Change Password", "Change Password",
         "Change your password for this account", "ChangePassword", "doChangePassword:"},
        {&DLTToolbar::kRenamingRulesItem, "Renaming Rules", "Renaming Rules", "Edit renaming rules",
         "RenamingRules", "showRenamingRules:"},
        {&DLTToolbar::kAlignItem, "Align Windows", "Align Windows Vertically",
         "Aligns check register and transaction windows vertically", "Align", "doAlign:"},
        {&DLTToolbar::kAlignSideToSideItem, "Align Windows Horizontally", "Align Windows Horizontally",
         "Aligns check register and transaction windows horizonally", "AlignSide2Side", "doAlignSideToSide:"},
        {&DLTToolbar::kBankLogoItem, nullptr, "Bank Logo", nullptr, "bank", "gotoBankWebpage:"},
        {&DLTToolbar::kCustomizeItem, "Customize", "Customize", "Customize Toolbar", "tb_customize",
         "doCustomize:"},
    };
    return items;
}

const ItemInfo* InfoOf(const QString& identifier) {
    return ToolbarItemInfo(Items(), identifier);
}

// A mode that is neither icon only nor label only, such as an unexpected stored number, ends as
// text under the icon.
Qt::ToolButtonStyle StyleOf(int mode) {
    return mode == TFToolbarPalette::IconOnly    ? Qt::ToolButtonIconOnly
           : mode == TFToolbarPalette::LabelOnly ? Qt::ToolButtonTextOnly
                                                 : Qt::ToolButtonTextUnderIcon;
}

int ModeOf(Qt::ToolButtonStyle style) {
    return style == Qt::ToolButtonIconOnly   ? TFToolbarPalette::IconOnly
           : style == Qt::ToolButtonTextOnly ? TFToolbarPalette::LabelOnly
                                             : TFToolbarPalette::IconAndLabel;
}

// A string has to be exactly "Y". QVariant's own conversion would turn "N" into true, since it
// treats only an empty string, "0" and "false" as false.
bool IsY(const QVariant& value) {
    // The store keeps the bank's "Y" as a flag.
    return value.typeId() == QMetaType::QString ? value.toString() == QLatin1String("Y") : value.toBool();
}

} // namespace

DLTToolbar::DLTToolbar(DLTWindowController& window) : QObject(window.widget()), m_window(window) {
    setObjectName(QStringLiteral("DLTToolbarController"));
    m_toolbar = new QToolBar(window.widget());
    m_toolbar->setObjectName(QStringLiteral("DLTToolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The toolbar goes above everything else in the window, provided the window's layout is a
    // vertical box; with another layout it is not placed in it.
    if (auto* layout = qobject_cast<QVBoxLayout*>(window.widget()->layout()))
        layout->insertWidget(0, m_toolbar);
    const QVariantMap stored =
        UserDefaults::standardUserDefaults().objectForKey(QLatin1String(kConfigurationKey)).toMap();
    // The stored map is empty when nothing has been saved, hence the default list is passed along
    // with the allowed one.
    const QStringList ids = ToolbarStoredIdentifiers(stored, allowedItemIdentifiers(), defaultItemIdentifiers());
    // Tested for presence because a missing entry would read as 0, which would then be taken for a
    // mode. Without it the style set above stays.
    if (stored.contains(QStringLiteral("displayMode")))
        m_toolbar->setToolButtonStyle(StyleOf(stored.value(QStringLiteral("displayMode")).toInt()));
    // Comes after the style is set, because the bank logo button copies the toolbar's style when
    // it is made.
    setItems(ids);
}

// The window's children are the only record of the toolbar, so the object name here and in the
// constructor must agree; otherwise each call would add another toolbar. The new object belongs to
// the window's widget.
DLTToolbar& DLTToolbar::of(DLTWindowController& window) {
    if (auto* found = window.widget()->findChild<DLTToolbar*>(QStringLiteral("DLTToolbarController"),
                                                              Qt::FindDirectChildrenOnly))
        return *found;
    return *new DLTToolbar(window);
}

QStringList DLTToolbar::allowedItemIdentifiers() {
    // The flexible space is listed twice; runCustomizationPalette skips an identifier it has
    // already taken.
    return {kAccountMenuItem,   kDownloadAllItem, kDownloadItem,      kImportFileItem, kChangePasswordItem,
            kRenamingRulesItem, kCustomizeItem,   kFlexibleSpaceItem, kSeparatorItem,  kAlignSideToSideItem,
            kFlexibleSpaceItem, kBankLogoItem,    kAlignItem};
}

QStringList DLTToolbar::defaultItemIdentifiers() {
    return {kAccountMenuItem,   kDownloadAllItem, kDownloadItem,       kImportFileItem,
            kRenamingRulesItem, kCustomizeItem,   kChangePasswordItem, kFlexibleSpaceItem,
            kSeparatorItem,     kAlignItem,       kFlexibleSpaceItem,  kBankLogoItem};
}

// ---- Items

QAction* DLTToolbar::makeItem(const QString& identifier) {
    // Separators and spaces are made first as they have no table entry. An identifier that is
    // unknown gives null, and setItems leaves it out.
    if (identifier == kSeparatorItem)
        return m_toolbar->addSeparator();
    if (identifier == kFlexibleSpaceItem) {
        auto* space = new QWidget(m_toolbar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return m_toolbar->addWidget(space);
    }
    if (identifier == kAccountMenuItem)
        return makeAccountMenuItem();
    if (identifier == kBankLogoItem)
        return makeBankLogoItem();
    const ItemInfo* info = InfoOf(identifier);
    if (!info)
        return nullptr;
    QAction* action = m_toolbar->addAction(ToolbarBundleIcon(info->image), loc(info->label));
    action->setObjectName(QLatin1String(info->action));
    action->setToolTip(loc(info->toolTip));
    DLTWindowController* w = &m_window;
    // Each table item that gets this far needs a branch below. Without one the function stays
    // empty, and calling it on a click would throw std::bad_function_call.
    std::function<void()> run;
    if (identifier == kDownloadAllItem)
        run = [w] { DLTDoDownloadAll(*w); };
    else if (identifier == kDownloadItem)
        run = [w] { DLTDoDownload(*w); };
    else if (identifier == kImportFileItem)
        run = [] { PerformDocumentAction(QStringLiteral("importWebConnectFile:"), nullptr); };
    else if (identifier == kChangePasswordItem)
        run = [w] { DLTDoChangePassword(*w); };
    else if (identifier == kRenamingRulesItem)
        run = [] { PayeeAliasListController::showPayeeAliases(); };
    else if (identifier == kAlignItem)
        run = [this] { doAlign(false); };
    else if (identifier == kAlignSideToSideItem)
        run = [this] { doAlign(true); };
    else if (identifier == kCustomizeItem)
        run = [this] { runCustomizationPalette(); };
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
}

// The window's own accounts menu, moved into the toolbar while the toolbar holds its item.
QAction* DLTToolbar::makeAccountMenuItem() {
    // The popup is the window's own widget, not a copy; adding it to the row makes the new box its
    // parent. The box is deleted with the toolbar item, so setItems must call returnAccountMenu
    // first.
    QWidget* popup = m_window.accountPopup();
    auto* box = new QWidget(m_toolbar);
    box->setObjectName(QStringLiteral("accountMenuItem"));
    box->setToolTip(loc("Select the Tallyfold Account"));
    // No narrower than the menu's names: a toolbar short of room squeezes its items to their minimum.
    box->setMinimumHeight(32);
    box->setMaximumSize(300, 32);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(popup);
    // The popup's former place is hidden so that no gap stays in the window; returnAccountMenu
    // shows it again.
    if (QWidget* holder = m_window.widget()->findChild<QWidget*>(QStringLiteral("accountHolder")))
        holder->hide();
    QAction* action = m_toolbar->addWidget(box);
    action->setObjectName(QStringLiteral("accountMenuChanged:"));
    return action;
}

// Back to its place in the window before the toolbar's items go (they take their views with them).
void DLTToolbar::returnAccountMenu() {
    QWidget* popup = m_window.accountPopup();
    QWidget* holder = m_window.widget()->findChild<QWidget*>(QStringLiteral("accountHolder"));
    // Nothing to do when the menu is already at home, as on the first setItems or when the toolbar
    // has no account item.
    if (!holder || popup->parentWidget() == holder)
        return;
    holder->layout()->addWidget(popup);
    holder->show();
}

QAction* DLTToolbar::makeBankLogoItem() {
    // In a box of its own: a button right in the toolbar takes the toolbar's picture size.
    auto* box = new QWidget(m_toolbar);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new QToolButton(box);
    button->setObjectName(QStringLiteral("bankLogo"));
    button->setAutoRaise(true);
    button->setToolButtonStyle(m_toolbar->toolButtonStyle());
    row->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this] { bankLogoClicked(); });
    // Kept for refreshBankLogo, which is called below and at each later refresh; setItems resets
    // it to null when the items are replaced.
    m_bankLogo = button;
    QAction* action = m_toolbar->addWidget(box);
    action->setObjectName(QStringLiteral("gotoBankWebpage:"));
    refreshBankLogo();
    return action;
}

void DLTToolbar::refreshBankLogo() {
    if (!m_bankLogo)
        return;
    // An empty path, a missing file and one that does not decode as BMP all give a null image, and
    // the general bank icon is used instead.
    const QString logo = DirectConnectController::filePathForLogo(m_window.getCurrentBankBIDString());
    // Only what decodes as a picture is shown.
    const QImage image = logo.isEmpty() ? QImage() : QImage(logo, "BMP");
    m_bankLogoShown = !image.isNull();
    if (m_bankLogoShown) {
        // Scaled to exactly 88 by 31 without keeping proportions, so the button has the same size
        // for each bank's logo.
        m_bankLogo->setIcon(QPixmap::fromImage(image.scaled(88, 31)));
        m_bankLogo->setIconSize(QSize(88, 31));
    } else {
        m_bankLogo->setIcon(ToolbarBundleIcon("bank"));
        m_bankLogo->setIconSize(QSize(32, 32));
    }
    // A button takes a single "&" as its shortcut mark: the bank's own "&" is doubled to be shown.
    m_bankLogo->setText(m_window.model().getCurrentBankName().replace(u'&', QStringLiteral("&&")));
}

void DLTToolbar::bankLogoClicked() {
    // With a logo on show and connection type 1, the click does the same as the Download item. In
    // the other cases it goes to the bank's web page.
    if (m_bankLogoShown && m_window.getCurrentBankConnectionType() == 1)
        DLTDoDownload(m_window);
    else
        m_window.gotoBankWebpage();
}

void DLTToolbar::setItems(const QStringList& identifiers) {
    // Has to come first: the account menu sits in a box that is deleted with its item, and the
    // menu itself would go with it.
    returnAccountMenu();
    m_toolbar->clear();
    // The old items go once the event that may have come from one of them is over.
    for (auto& item : m_items) {
        // Taken out of the toolbar's children at once, so a search there by object name finds the
        // new action and not one waiting for deletion.
        item.second->setParent(nullptr);
        item.second->deleteLater();
    }
    m_items.clear();
    // The old button goes with its item. Null makes refreshBankLogo do nothing if the new list has
    // no logo.
    m_bankLogo = nullptr;
    for (const QString& id : identifiers)
        if (QAction* a = makeItem(id))
            m_items.emplace_back(id, a);
    // New actions start enabled; this brings them to the state of the current account.
    refresh();
}

QStringList DLTToolbar::currentIdentifiers() const {
    QStringList ids;
    for (const auto& item : m_items)
        ids << item.first;
    return ids;
}

QAction* DLTToolbar::getToolbarItem(const QString& identifier) const {
    // The search runs to the end, so of several items with the same identifier, such as two
    // flexible spaces, the last is returned. Null means the toolbar does not hold it.
    QAction* found = nullptr;
    for (const auto& [id, action] : m_items)
        if (id == identifier)
            found = action;
    return found;
}

bool DLTToolbar::validateToolbarItem(const QString& id) const {
    // While transactions are being added to the register each item checked here is off, even
    // Customize and Import File.
    if (m_window.currentDLTWindowState() == kDLTWindowStateAddingToRegister)
        return false;
    const DLTAccountEntry* account = m_window.currentAccount();
    if (id == kAlignItem)
        return account != nullptr;
    if (id == kAlignSideToSideItem)
        return account && screenCanFitSideBySide();
    // Besides the Direct Connect method, the bank itself has to allow a password change.
    if (id == kChangePasswordItem)
        return account && account->downloadMethod == 2 &&
               IsY(m_window.getCurrentBankSettings().pinChangeAllowed);
    if (id == kImportFileItem || id == kRenamingRulesItem || id == kBankLogoItem || id == kCustomizeItem)
        return true;
    if (id == kDownloadItem) {
        if (!account)
            return false;
        // For method 1 a sign-in address is needed, since Download then opens a page. For other
        // methods it is the bank's Direct Connect address that must be present.
        if (account->downloadMethod == 1)
            return !m_window.model().getCurrentBankLogin().isEmpty();
        return !m_window.getCurrentBankSettings().bankDCURL.isEmpty();
    }
    if (id == kDownloadAllItem)
        return DLTHasDirectConnectAccounts();
    return false;
}

void DLTToolbar::refresh() {
    // The account menu, separators and spaces are passed over because validateToolbarItem answers
    // false for them, which would disable the menu.
    for (const auto& [id, action] : m_items)
        if (id != kAccountMenuItem && id != kSeparatorItem && id != kFlexibleSpaceItem)
            action->setEnabled(validateToolbarItem(id));
    refreshBankLogo();
}

void DLTToolbar::saveConfiguration() const {
    QVariantMap config;
    // Order and repeats are kept as they stand in the toolbar, so two flexible spaces are stored
    // as two entries.
    config.insert(QStringLiteral("identifiers"), currentIdentifiers());
    config.insert(QStringLiteral("displayMode"), ModeOf(m_toolbar->toolButtonStyle()));
    UserDefaults::standardUserDefaults().setObject(QLatin1String(kConfigurationKey), config);
}

void DLTToolbar::runCustomizationPalette() {
    std::vector<ToolbarPaletteItem> allowed;
    for (const QString& id : allowedItemIdentifiers()) {
        // Keeps the first of each identifier: thirteen allowed entries with the flexible space in
        // twice give twelve in the palette.
        if (std::any_of(allowed.begin(), allowed.end(), [&](const auto& i) { return i.identifier == id; }))
            continue;
        ToolbarPaletteItem item;
        item.identifier = id;
        const ItemInfo* info = InfoOf(id);
        item.label = info                   ? loc(info->paletteLabel)
                     : id == kSeparatorItem ? loc("Separator")
                                            : loc("Flexible Space");
        if (info)
            item.icon = ToolbarBundleIcon(info->image ? info->image : "tb_accounts");
        // Items without a table entry, the separator and the flexible space, may be placed more
        // than once.
        item.repeatable = !info;
        allowed.push_back(item);
    }
    TFToolbarPalette palette(allowed, currentIdentifiers(), defaultItemIdentifiers(), m_window.widget());
    palette.setDisplayMode(ModeOf(m_toolbar->toolButtonStyle()));
    // Cancelling leaves the items, the style and the stored configuration untouched.
    if (palette.exec() != QDialog::Accepted)
        return;
    // The style is set before the items are rebuilt, as the bank logo button takes it over when it
    // is created.
    m_toolbar->setToolButtonStyle(StyleOf(palette.displayMode()));
    setItems(palette.currentIdentifiers());
    saveConfiguration();
}

// ---- The arrangements

void DLTToolbar::doAlign(bool sideBySide) {
    // Each arrangement is a toggle with its own flag, and the other's flag is dropped so that at
    // most one is set. Alignment sets the flag itself, and only if a register window was found, so
    // a failed attempt is not undone by the next press.
    bool& mine = sideBySide ? m_sideBySide : m_aligned;
    (sideBySide ? m_aligned : m_sideBySide) = false;
    if (mine) {
        undoAlignWindows();
        mine = false;
    } else {
        alignWindows(sideBySide, false);
    }
}

namespace {

// The area's visible part (the company toolbar takes none of it), else the screen's.
QRect VisibleFrame() {
    if (QMdiArea* area = CompanyWindowArea::area())
        return area->viewport()->rect();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

bool DLTToolbar::screenCanFitSideBySide() const {
    // The larger of the set minimum and the layout's own minimum counts. At 500 pixels the visible
    // area has to be at least 1000 wide, room for two windows of that size.
    const int minimum =
        std::max(m_window.widget()->minimumWidth(), m_window.widget()->minimumSizeHint().width());
    return VisibleFrame().width() >= 2 * minimum;
}

void DLTToolbar::reapplyArrangement() {
    // Called when the account changes. Nothing moves unless an arrangement is in force; then the
    // new account's register takes its place in the same one.
    if (m_aligned || m_sideBySide)
        alignWindows(m_sideBySide, true);
}

void DLTToolbar::forgetArrangement() {
    // Just the flags go and no window moves, so the next press arranges anew instead of returning
    // to old frames.
    m_aligned = m_sideBySide = false;
}

QWidget* DLTToolbar::registerWindow(bool create) const {
    const DLTAccountEntry* account = m_window.currentAccount();
    if (!account)
        return nullptr;
    const auto recNum = int16_t(account->accountRecNum);
    // An open register is used if there is one. A new one is opened only on request: aligning
    // needs it, while undoing should not open a register merely to move it.
    FormWinType* form = RegFindWindow(false, recNum);
    if (!form && create)
        form = RegCreateAccntBelowTopmostWindow(recNum, 0, m_window.widget());
    return form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
}

// Again: another account's register takes the arrangement; this window keeps the frame it had before
// the first arrangement to return to.
void DLTToolbar::alignWindows(bool sideBySide, bool again) {
    // Without an account or register window it returns before any flag or saved frame is changed.
    QWidget* reg = registerWindow(true);
    if (!reg)
        return;
    QWidget* window = m_window.widget();
    // On a repeat the window already stands in its arranged place, so the frame saved earlier is
    // carried on. The register's frame is read anew, since it may be another window.
    const QRect d = again ? m_savedDLTFrame : CompanyWindowArea::frame(window);
    const QRect v = VisibleFrame();
    const int c = v.x() + v.width() / 2;
    m_savedRegFrame = CompanyWindowArea::frame(reg);
    m_savedDLTFrame = d;
    if (!sideBySide) {
        m_aligned = true;
        // Both windows take this window's width, centred. In a visible area of 1200 by 800 with a
        // width of 600, x is 300 and h is 395: the register spans 0 to 395 and this window 405 to
        // 800, a gap of 10.
        const int w = d.width();
        const int h = v.height() / 2 - 5;
        const int x = c - w / 2;
        CompanyWindowArea::setFrame(reg, QRect(x, v.y(), w, h));
        CompanyWindowArea::setFrame(window, QRect(x, v.y() + v.height() - h, w, h));
    } else {
        m_sideBySide = true;
        // In the same 1200 wide area w is 590. The register starts at 5 and this window at 605,
        // which leaves 10 between them and 5 at each side, and both take the full height.
        const int w = v.width() / 2 - 10;
        CompanyWindowArea::setFrame(reg, QRect(c - 5 - w, v.y(), w, v.height()));
        CompanyWindowArea::setFrame(window, QRect(c + 5, v.y(), w, v.height()));
    }
    CompanyWindowArea::show(reg, false);
    CompanyWindowArea::show(window, true);
}

// Puts back the frames saved by the last alignWindows. A register closed in the meantime is left
// closed; doAlign clears the flag afterwards.
void DLTToolbar::undoAlignWindows() {
    CompanyWindowArea::setFrame(m_window.widget(), m_savedDLTFrame);
    if (QWidget* reg = registerWindow(false))
        CompanyWindowArea::setFrame(reg, m_savedRegFrame);
}

void InstallDLTToolbar() {
    // The window calls these hooks without knowing the toolbar. As DLTToolbar::of creates what it
    // does not find, the first hook to run for a window also builds its toolbar.
    DLTWindowController::toolbarRefresh() = [](DLTWindowController& window) {
        DLTToolbar::of(window).refresh();
    };
    DLTWindowController::accountChanged() = [](DLTWindowController& window) {
        DLTToolbar::of(window).reapplyArrangement();
    };
    DLTWindowController::windowShown() = [](DLTWindowController& window) {
        DLTToolbar::of(window).forgetArrangement();
    };
    DirectConnectController::logoSaved() = [](const QString& bid) {
        // A logo can arrive when no window exists or when another bank is selected; neither case
        // needs a redraw, and existingInstance may return null.
        DLTWindowController* window = DLTWindowController::existingInstance();
        if (window && window->getCurrentBankBIDString() == bid)
            DLTToolbar::of(*window).refresh();
    };
}

} // namespace banking
