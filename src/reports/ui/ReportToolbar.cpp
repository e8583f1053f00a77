/*
 * Builds and runs the toolbar of a report window: which buttons a report gets, which are enabled,
 * and what each one does. Setup takes the report's number from the window's report, reads the
 * stored layout and rebuilds the bar from a list of item identifiers, each looked up in one table
 * that ties it to its label, icon and action. A pressed button fetches the report from the window
 * again and hands it to the matching report command. The favorite state is kept here as a flag,
 * changed by the button or by notices sent from elsewhere. The user's layout and display mode go
 * to the user defaults under one key, so they are shared by the toolbars of all reports.
 */
#include "reports/ui/ReportToolbar.h"

#include "app/document/AppObject.h"
#include "app/document/WinGlue.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "kit/TFToolbarPalette.h"
#include "prefs/PrefsWindowService.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/SpreadsheetExport.h"
#include "reports/ui/MemRptMemorize.h"
#include "reports/ui/ReportCenterWindow.h"
#include "reports/ui/ReportFiltersWindow.h"
#include "reports/ui/ReportInspectors.h"
#include "transactions/txlist/TCrit.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

// These texts are written to the user defaults as the saved layout, so a changed text no longer
// matches the layouts users have already stored.
const QString ReportToolbar::kReportCenterItem = QStringLiteral("Report Center Item Identifier");
const QString ReportToolbar::kCustomizeItem = QStringLiteral("Customize Item Identifier");
const QString ReportToolbar::kFilterItem = QStringLiteral("Filter Item Identifier");
const QString ReportToolbar::kFormatItem = QStringLiteral("Format Item Identifier");
const QString ReportToolbar::kHdrFtrItem = QStringLiteral("HdrFtr Item Identifier");
const QString ReportToolbar::kFavoriteItem = QStringLiteral("Favorite Item Identifier");
const QString ReportToolbar::kMemorizeItem = QStringLiteral("Memorize Item Identifier");
const QString ReportToolbar::kExportItem = QStringLiteral("Export Item Identifier");
const QString ReportToolbar::kClassifyCashItem = QStringLiteral("Classify Cash Item Identifier");
const QString ReportToolbar::kHelpItem = QStringLiteral("Help Item Identifier");
const QString ReportToolbar::kPrintItem = QStringLiteral("Print Item Identifier");
const QString ReportToolbar::kSeparatorItem = QStringLiteral("Separator Item Identifier");
const QString ReportToolbar::kFlexibleSpaceItem = QStringLiteral("Flexible Space Item Identifier");
const QString ReportToolbar::kCustomizeToolbarItem = QStringLiteral("Customize Toolbar Item Identifier");

namespace {

constexpr int16_t kStatementOfCashFlows = 238;
constexpr int32_t kReportHelpID = 800750;
constexpr int32_t kPrintCommand = 9;

// The identifier is held by address and refers to the static strings above. The action is a member
// function pointer, called on the toolbar that built the button.
struct ItemInfo {
    const QString* identifier;
    const char* label;
    const char* toolTip;
    const char* image;
    void (ReportToolbar::*action)();
    // The older button bar's names, kept for the window's other users.
    const char* objectName;
};

// The separator and the flexible space have no row here. makeItem handles them before its lookup,
// and the customization palette takes a missing row to mean one of these two, so a new allowed
// item needs a row.
const std::vector<ItemInfo>& Items() {
    static const std::vector<ItemInfo> items = {
        {&ReportToolbar::kReportCenterItem, "Reports", "Open Report Center", "repCenter",
         &ReportToolbar::openReportCenter, "reportCenterButton"},
        {&ReportToolbar::kCustomizeItem, "Options", "Customize the report", "repCustomize",
         &ReportToolbar::openReportOptions, "modifyReportButton"},
        {&ReportToolbar::kFilterItem, "Filters", "Filters", "repFilter", &ReportToolbar::openReportFilters,
         "openReportFilters"},
        {&ReportToolbar::kFormatItem, "Format", "Format", "repFormat", &ReportToolbar::reportFormatInspector,
         "reportFormatButton"},
        {&ReportToolbar::kHdrFtrItem, "Header/Footer", "Header/Footer", "repHdrFtr",
         &ReportToolbar::reportHdrFtrInspector, "reportHdrFtrButton"},
        {&ReportToolbar::kFavoriteItem, "Favorite", "Favorite", "repFavoriteNot",
         &ReportToolbar::markReportFavorite, "reportFavoriteButton"},
        {&ReportToolbar::kMemorizeItem, "Memorize", "Memorize", "repMemorize", &ReportToolbar::memorizeReport,
         "memorizeReportButton"},
        {&ReportToolbar::kExportItem, "Export", "Export to Excel", "repExport", &ReportToolbar::exportReport,
         "exportButton"},
        {&ReportToolbar::kClassifyCashItem, "Classify Cash", "Classify Cash", "repClassifyCash",
         &ReportToolbar::openClassifyCashPrefs, "classifyCashButton"},
        {&ReportToolbar::kHelpItem, "Help", "Help", "repHelp", &ReportToolbar::openReportHelp,
         "reportHelpButton"},
        {&ReportToolbar::kPrintItem, "Print", "Print the report", "tb_print", &ReportToolbar::repPrint,
         "printReportButton"},
        {&ReportToolbar::kCustomizeToolbarItem, "Customize", "Customize Toolbar", "tb_customize",
         &ReportToolbar::runCustomizationPalette, "customizeToolbarButton"},
    };
    return items;
}

const ItemInfo* InfoOf(const QString& identifier) {
    return ToolbarItemInfo(Items(), identifier);
}

// The numbers have gaps: 75 and 77 count, 76 and 79 do not. A report counted here cannot be marked
// as a favorite.
bool IsQuickReport(int16_t n) {
    return (n >= 61 && n <= 75) || n == 77 || n == 78 || n == 80 || n == 81 || n == 83 || n == 96 ||
           n == 97 || n == 110 || n == 232 || n == 233;
}

// The key holds no report number, so a layout saved from one report's window is read by the next
// setup for any other report.
QString ConfigurationKey() {
    return QString::fromLatin1(kReportToolbarIdentifier);
}

} // namespace

// The window is the parent of this object, which is how of() finds it again. The bar stays empty
// until setupToolbarForWindow fills it.
ReportToolbar::ReportToolbar(QWidget* window) : QObject(window), window_(window) {
    toolbar_ = new QToolBar(window);
    toolbar_->setObjectName(QStringLiteral("reportToolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    // With this policy a right click is not passed on to the parent window either, so no menu of
    // the window appears over the bar.
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
}

// The observers' callbacks capture this object, so they must be gone before it is.
ReportToolbar::~ReportToolbar() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (NotificationCenter::Token t : observers_)
        center.removeObserver(t);
}

// Gives nullptr when the window is not a widget or has no toolbar as its direct child; a toolbar
// deeper inside is not found.
ReportToolbar* ReportToolbar::of(TFWindowRef window) {
    QWidget* w = qobject_cast<QWidget*>(window);
    return w ? w->findChild<ReportToolbar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Read from the window on each call, so no report pointer is kept that could outlive its report.
// The cast is unchecked: the window's reference value must be its report.
ReportDefType* ReportToolbar::report() const {
    return window_ ? static_cast<ReportDefType*>(WinGetRefCon(window_.data())) : nullptr;
}

// The report once RptStabalize has accepted it, otherwise nullptr, on which the actions do
// nothing.
ReportDefType* ReportToolbar::settledReport() const {
    ReportDefType* r = report();
    return r && RptStabalize(r) ? r : nullptr;
}

QStringList ReportToolbar::defaultItemIdentifiers(int16_t reportNumber) {
    QStringList ids = {kReportCenterItem, kSeparatorItem, kCustomizeItem, kFilterItem,
                       kSeparatorItem,    kFormatItem,    kHdrFtrItem,    kFlexibleSpaceItem,
                       kFavoriteItem,     kMemorizeItem,  kSeparatorItem, kExportItem,
                       kClassifyCashItem, kPrintItem,     kSeparatorItem, kCustomizeToolbarItem,
                       kHelpItem};
    // Report 238 keeps the Classify Cash button in its default layout; for another number, such as
    // 14, it is taken out.
    if (reportNumber != kStatementOfCashFlows)
        ids.removeAll(kClassifyCashItem);
    return ids;
}

// Classify Cash is listed whatever the report, since the layout is shared; on a report other than
// 238 the button is then present but disabled.
QStringList ReportToolbar::allowedItemIdentifiers() {
    return {kReportCenterItem, kSeparatorItem,     kCustomizeItem,        kFilterItem,   kFormatItem,
            kHdrFtrItem,       kFlexibleSpaceItem, kFavoriteItem,         kMemorizeItem, kExportItem,
            kClassifyCashItem, kPrintItem,         kCustomizeToolbarItem, kHelpItem};
}

// Decides from the report number alone, without a report at hand. An identifier not handled here
// gives false.
bool ReportToolbar::validateToolbarItem(const QString& id, int16_t n) {
    if (id == kReportCenterItem || id == kFormatItem || id == kHdrFtrItem || id == kMemorizeItem ||
        id == kPrintItem || id == kCustomizeToolbarItem || id == kHelpItem)
        return true;
    if (id == kExportItem)
        return TFExcel::HaveExcel();
    if (id == kCustomizeItem) {
        // A kind without an options dialog offers none.
        const CreateReportFuncs* kind = RptListGetCopy(n);
        // 94 and 95 are refused whatever their kind holds, and a number without a kind is refused
        // too.
        return n != 94 && n != 95 && kind && kind->layout;
    }
    if (id == kFilterItem)
        return n != 94 && n != 95 && n != 114;
    if (id == kFavoriteItem)
        return !IsQuickReport(n);
    if (id == kClassifyCashItem)
        return n == kStatementOfCashFlows;
    return false;
}

// May be called again for the same window: the items are then built anew. Without a report the
// number is 0 and the favorite flag is off.
void ReportToolbar::setupToolbarForWindow(ReportDefType* report) {
    reportNumber_ = report ? report->reportDefType : 0;
    // The number and this flag must be set before setItems, because makeItem reads both for the
    // enabled state and the favorite icon.
    favorite_ = report && report->tree && favorites_.isFavorite(reportNumber_);
    const QVariantMap stored = UserDefaults::standardUserDefaults().objectForKey(ConfigurationKey()).toMap();
    const QStringList ids =
        ToolbarStoredIdentifiers(stored, allowedItemIdentifiers(), defaultItemIdentifiers(reportNumber_));
    // The stored number is Qt's own style value, as saveConfiguration writes it. With nothing
    // stored the present style stays, which at first is text under the icon.
    if (stored.contains(QStringLiteral("displayMode")))
        toolbar_->setToolButtonStyle(
            Qt::ToolButtonStyle(stored.value(QStringLiteral("displayMode")).toInt()));
    setItems(ids);
    // Registered at the first setup only, so a repeated setup does not have each notice delivered
    // twice.
    if (observers_.empty()) {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        for (QStringView name : {NOTIFY_REPORT_ADD_FAVORITE, NOTIFY_REPORT_REMOVE_FAVORITE})
            observers_.push_back(
                center.addObserver(name, [this](const TFNotice& notice) { favoriteChanged(notice); }));
    }
}

// Adds the item at the end of the bar, so the order of calls is the order shown. An unknown
// identifier adds nothing and gives nullptr, which setItems skips.
QAction* ReportToolbar::makeItem(const QString& identifier) {
    if (identifier == kSeparatorItem)
        return toolbar_->addSeparator();
    if (identifier == kFlexibleSpaceItem) {
        auto* space = new QWidget(toolbar_);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return toolbar_->addWidget(space);
    }
    const ItemInfo* info = InfoOf(identifier);
    if (!info)
        return nullptr;
    QAction* action = toolbar_->addAction(ToolbarBundleIcon(info->image), QString::fromUtf8(info->label));
    action->setObjectName(identifier);
    action->setToolTip(QString::fromUtf8(info->toolTip));
    if (identifier == kFavoriteItem)
        action->setIcon(ToolbarBundleIcon(favorite_ ? "repFavorite" : "repFavoriteNot"));
    // Worked out while the item is built, from the number stored by the last setup; another report
    // in the window needs a new setup.
    action->setEnabled(validateToolbarItem(identifier, reportNumber_));
    const auto run = info->action;
    connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    // The action carries the identifier as its object name, while its button carries the name from
    // the table.
    if (QWidget* button = toolbar_->widgetForAction(action))
        button->setObjectName(QString::fromLatin1(info->objectName));
    return action;
}

// The list is emptied together with the bar, so that a lookup cannot return an action that is no
// longer shown.
void ReportToolbar::setItems(const QStringList& identifiers) {
    toolbar_->clear();
    items_.clear();
    for (const QString& id : identifiers)
        if (QAction* a = makeItem(id))
            items_.emplace_back(id, a);
}

// Separators and spaces are included, repeated ones too, so the same layout can be rebuilt from
// the result.
QStringList ReportToolbar::currentIdentifiers() const {
    QStringList ids;
    for (const auto& [id, action] : items_)
        ids << id;
    return ids;
}

// With repeated identifiers the last one wins. Gives nullptr when the user has taken the item off
// the bar.
QAction* ReportToolbar::getToolbarItem(const QString& identifier) const {
    QAction* found = nullptr;
    for (const auto& [id, action] : items_)
        if (id == identifier)
            found = action;
    return found;
}

// Changes the flag and the icon but not the stored favorites. The flag changes even when the
// button is not on the bar.
void ReportToolbar::toggleFavoriteStatus() {
    favorite_ = !favorite_;
    if (QAction* a = getToolbarItem(kFavoriteItem))
        a->setIcon(ToolbarBundleIcon(favorite_ ? "repFavorite" : "repFavoriteNot"));
}

void ReportToolbar::favoriteChanged(const TFNotice& notice) {
    QString id;
    bool added = false;
    // A notice sent by this toolbar is skipped because markReportFavorite flips the state itself;
    // handling both would flip it back.
    if (notice.object.pointerValue() == this || !FavoriteNotice(notice, &id, &added))
        return;
    const int32_t number = favorites_.reportNumberOf(id);
    if (number < 0 || number != reportNumber_)
        return;
    // The flag is first set to the opposite, so the toggle lands on the announced state whatever
    // it was before: added gives false, then true. A repeated notice therefore does no harm.
    favorite_ = !added;
    toggleFavoriteStatus();
}

void ReportToolbar::saveConfiguration() const {
    QVariantMap config;
    config.insert(QStringLiteral("identifiers"), currentIdentifiers());
    config.insert(QStringLiteral("displayMode"), int(toolbar_->toolButtonStyle()));
    UserDefaults::standardUserDefaults().setObject(ConfigurationKey(), config);
}

// ---- The items' actions ----

void ReportToolbar::openReportCenter() {
    ReportCenterWindowController::showReportCenter();
}

void ReportToolbar::openReportOptions() {
    if (ReportDefType* r = settledReport())
        reports::OpenModifyReport(r);
}

void ReportToolbar::openReportFilters() {
    ReportDefType* r = settledReport();
    if (!r)
        return;
    // The report's date goes into its criteria before the filters open. For report 14 the days
    // past due are copied as well, provided there are criteria to edit.
    SetDateInRptCrit(r, r->dateCrit);
    if (r->reportDefType == 14 && r->critEdit)
        r->critEdit->agingDays = r->specifics.collect.daysPastDue;
    reports::OpenReportFilters(r);
}

void ReportToolbar::reportFormatInspector() {
    if (ReportDefType* r = settledReport())
        ToggleReportInspector(r, ReportInspectorKind::Format);
}

void ReportToolbar::reportHdrFtrInspector() {
    if (ReportDefType* r = settledReport())
        ToggleReportInspector(r, ReportInspectorKind::HdrFtr);
}

// The check is repeated here, so a call that does not come from the button cannot mark a quick
// report.
void ReportToolbar::markReportFavorite() {
    ReportDefType* r = report();
    if (!r || !validateToolbarItem(kFavoriteItem, reportNumber_))
        return;
    // The wanted state is passed on, and the flag and icon follow only on success. Passing this
    // object lets favoriteChanged recognize the toolbar's own notice.
    if (favorites_.setFavorite(reportNumber_, !favorite_, this))
        toggleFavoriteStatus();
}

void ReportToolbar::memorizeReport() {
    // Text still being typed in an inspector must reach the report first, or it would be missing
    // from what is memorized. Exporting and printing begin the same way.
    EndRepInspectorEditing();
    if (ReportDefType* r = settledReport())
        RptMemorize(r);
}

void ReportToolbar::exportReport() {
    EndRepInspectorEditing();
    if (ReportDefType* r = settledReport())
        HandleExportToExcel(r, false);
}

void ReportToolbar::openClassifyCashPrefs() {
    // The report is only a condition here; the preferences are opened without being given it.
    if (settledReport())
        ShowPreferencesInTab(5, 1);
}

// As File > Print does: the report's own print command (the report manager's only opens reports).
void ReportToolbar::repPrint() {
    EndRepInspectorEditing();
    if (ReportDefType* r = settledReport())
        ReportObeyCommand(r, kPrintCommand);
}

void ReportToolbar::openReportHelp() {
    TFApplicationShowHelp(HelpSender::number(kReportHelpID));
}

// Cancelling leaves both the bar and the stored layout as they were.
void ReportToolbar::runCustomizationPalette() {
    std::vector<ToolbarPaletteItem> allowed;
    for (const QString& id : allowedItemIdentifiers()) {
        ToolbarPaletteItem item;
        item.identifier = id;
        const ItemInfo* info = InfoOf(id);
        item.label = info                   ? QString::fromUtf8(info->label)
                     : id == kSeparatorItem ? QStringLiteral("Separator")
                                            : QStringLiteral("Flexible Space");
        if (info)
            item.icon = ToolbarBundleIcon(info->image);
        // Items without a table row, the separator and the space, may be placed several times.
        item.repeatable = !info;
        allowed.push_back(item);
    }
    TFToolbarPalette palette(allowed, currentIdentifiers(), defaultItemIdentifiers(reportNumber_), window_);
    const Qt::ToolButtonStyle style = toolbar_->toolButtonStyle();
    // A style other than icon only or text only is shown as icon and label, and accepting the
    // palette then sets it to text under the icon.
    palette.setDisplayMode(style == Qt::ToolButtonIconOnly   ? TFToolbarPalette::IconOnly
                           : style == Qt::ToolButtonTextOnly ? TFToolbarPalette::LabelOnly
                                                             : TFToolbarPalette::IconAndLabel);
    if (palette.exec() != QDialog::Accepted)
        return;
    const int mode = palette.displayMode();
    toolbar_->setToolButtonStyle(mode == TFToolbarPalette::IconOnly    ? Qt::ToolButtonIconOnly
                                 : mode == TFToolbarPalette::LabelOnly ? Qt::ToolButtonTextOnly
                                                                       : Qt::ToolButtonTextUnderIcon);
    // The save reads the items and the style back from the bar, so both must be applied before it.
    setItems(palette.currentIdentifiers());
    saveConfiguration();
}
