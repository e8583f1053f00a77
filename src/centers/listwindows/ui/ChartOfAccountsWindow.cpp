/*
 * Lays the chart of accounts over the shared list window: the logic class supplies keys, texts,
 * search and commands, while the controller adds balance and badge columns, two buttons and
 * balance tracking. The constructor runs build() first, since buildChart() works on the outline
 * and bottom bar it makes. m_balances is refilled at the end of a rearrangement, and between those
 * the follower reports changed accounts, whose rows are then reloaded. Delegates ask the
 * controller for a cell when it is drawn, so no balance text is stored in the rows. Buttons,
 * double clicks and the register and reconcile menu commands share one command object.
 */
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "core/ui/ViewExtensions.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "core/values/AmountText.h"
#include "core/values/BalValue.h"
#include "lists/kinds/AccntRules.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>

namespace centers {

namespace chart = entries::chart;
using entries::TFAccount;

namespace {

// A handle on a row's entry for one read, while the outline holds the entry.
TFAccount accountOf(const EdListItemPtr& entry) {
    // A null entry or one of another class gives a null account, so callers test isNull() and need
    // no class check of their own.
    return entry && entry->proxyClass() == objects::ProxyClass::TFAccount ? TFAccount(entry) : TFAccount();
}

QString moneyText(const DecimalNumber& amount) {
    return Money2NSString(NumberExt::tfbaltype(amount).bal(), 0);
}

// Draws one of the chart's own columns from the window: the balance as money aligned right, or the
// online badge.
class ChartCellDelegate : public QStyledItemDelegate {
public:
    // The column name decides whether the delegate draws money or the badge, so one class serves
    // both columns.
    ChartCellDelegate(const ChartOfAccountsWindowController& window, QString column, QObject* parent)
        : QStyledItemDelegate(parent), m_window(window), m_column(std::move(column)) {}

protected:
    // Qt fills the option from the model first and the column's own text or icon replaces that
    // afterwards; in the other order the model's values would overwrite them.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const ObjectFilterProxy* node = m_window.model()->nodeForIndex(index);
        if (m_column == chart::kOnlineColumn) {
            // The text goes even when no badge shows, so this column draws a badge or nothing.
            option->text.clear();
            if (m_window.cellShowsBadge(node)) {
                option->features |= QStyleOptionViewItem::HasDecoration;
                option->icon = QIcon(m_window.onlineImage());
                option->decorationSize = m_window.onlineImage().size();
                option->decorationAlignment = Qt::AlignCenter;
            }
            return;
        }
        option->text = m_window.cellText(node, m_column);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

    // Only a tooltip over the badge column is answered here. Returning true ends the event, and an
    // empty tip hides the one still showing from another row.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (m_column != chart::kOnlineColumn || event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString tip =
            chart::onlineToolTip(m_window.cellShowsBadge(m_window.model()->nodeForIndex(index)));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), tip, view);
        return true;
    }

private:
    // Borrowed, not owned: the delegate is a child of the view and reads the window at each paint,
    // so the window has to be there for as long as the view draws.
    const ChartOfAccountsWindowController& m_window;
    QString m_column;
};

} // namespace

// ---- The logic -------------------------------------------------------------------------------------------

ChartOfAccountsLogic::ChartOfAccountsLogic(ListWindowContext context, ListWindowView& view,
                                           chart::ChartCommandServices services)
    : ListWindowLogic(std::move(context), view), m_commands(std::move(services)) {
    // The quick report of an account without a balance is the base's, when a report is there at all.
    if (!m_commands.services().glanceReport && this->context().services.report)
        m_commands.services().glanceReport = [this](const std::vector<qint16>&) { quickReport(); };
}

QString ChartOfAccountsLogic::displayedObjectMenuName() const {
    return chart::displayedObjectMenuName(false);
}

QString ChartOfAccountsLogic::displayedObjectMenuNamePlural() const {
    return chart::displayedObjectMenuName(true);
}

// The company name in the preferences comes first; with no preferences, or an empty name there,
// the open document's display name is used, and with neither the title is made from an empty name.
QString ChartOfAccountsLogic::windowTitle() const {
    const Prefs* prefs = PrefGetPref();
    QString name = prefs ? prefs->companyName() : QString();
    // A file without a company name in its preferences is named by the document, as the main window is.
    if (const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc(); doc && name.isEmpty())
        name = doc->displayName();
    return chart::windowTitle(name);
}

std::optional<store::Predicate> ChartOfAccountsLogic::searchFilterPredicate() const {
    return chart::searchFilterPredicate(searchString(), flatMode());
}

bool ChartOfAccountsLogic::validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                                              EdListConnection* connection) {
    // Warns and refuses, or merges into a same-named sibling and refuses the move itself.
    return AccntValidateMove(connection, gpAccntList(), 0, from, to, toSubLevel, view().windowObject());
}

// The last two strings repeat the keys of the type and balance columns in columns(), and the first
// two are the name keys of outline and flat mode. A key that is renamed has to change in each of
// these places.
QStringList ChartOfAccountsLogic::sortableKeys() const {
    return {QStringLiteral("numberAndName"), QStringLiteral("pathNumberAndName"),
            QStringLiteral("accountTypeName"), QStringLiteral("displayableEndingNodeBalance")};
}

QString ChartOfAccountsLogic::rowText(const EdListItem& entry) const {
    // The full path in flat mode, the account's own number and name otherwise.
    const std::optional<QVariant> own =
        TFAccount::keyValueOfEntry(entry, flatMode() ? flatNameKey() : hierarchicalNameKey());
    // An entry that yields no value for the key falls back to the base's row text instead of an
    // empty row.
    return own ? own->toString() : ListWindowLogic::rowText(entry);
}

ListWindowSettings::Keys ChartOfAccountsLogic::settingsKeys() const {
    return {chart::kViewSelectionDefaultsKey, chart::kSortDescriptorsDefaultsKey, chart::kFlatModeDefaultsKey,
            chart::kAutoSaveNamePrefix};
}

// An entry that is no account, or has no text, leaves the system clipboard as it was. The text is
// the number and name in flat mode too, not the path the row shows.
void ChartOfAccountsLogic::didCopy(const EdListItem& entry) {
    if (entry.proxyClass() != objects::ProxyClass::TFAccount)
        return;
    const std::optional<QVariant> text = TFAccount::keyValueOfEntry(entry, QStringLiteral("numberAndName"));
    if (!text)
        return;
    // Without a GUI application (a headless run) there is no system clipboard.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(text->toString());
}

// The result can be shorter than selectedItems(), even empty, because entries that give no account
// are dropped; the reserved size is only an upper bound.
std::vector<TFAccount> ChartOfAccountsLogic::selectedAccounts() const {
    std::vector<TFAccount> out;
    out.reserve(selectedItems().size());
    for (const EdListItemPtr& e : selectedItems())
        if (TFAccount a = accountOf(e); !a.isNull())
            out.push_back(a);
    return out;
}

// An empty optional means the tag is not the chart's and the base decides. An answer of false is
// still an answer: the command is disabled and the base is not asked.
ListItemValidation ChartOfAccountsLogic::validateCommand(int tag) const {
    if (const std::optional<bool> own = m_commands.validateMenuCommand(tag, selectedAccounts())) {
        ListItemValidation v;
        v.enabled = *own;
        return v;
    }
    return ListWindowLogic::validateCommand(tag);
}

// Any outcome but Base counts as handled and stops here. Base means that the chart leaves this
// selection to the list window, so the call falls through as it does for other tags.
bool ChartOfAccountsLogic::handleMenuCommand(int tag) {
    if (tag == chart::kReconcileTag || tag == chart::kUseRegisterTag) {
        if (m_commands.handleMenuCommand(tag, selectedAccounts()) != chart::ChartOutcome::Base)
            return true;
    }
    return ListWindowLogic::handleMenuCommand(tag);
}

// ---- The window ------------------------------------------------------------------------------------------

ChartOfAccountsWindowController::ChartOfAccountsWindowController(chart::ChartCommandServices services)
    : ListWindowController(chart::kDisplayedObjectEdListID, objects::ProxyClass::TFAccount,
                           chart::kWindowLayoutName,
                           std::make_unique<EdListWindowEngine>(chart::kDisplayedObjectEdListID)),
      m_services(std::move(services)) {
    // The badge is there before the columns are made: the Online column's header shows it.
    m_onlineImage = QPixmap(chart::kOnlineImageResource)
                        .scaled(chart::kOnlineImageSide, chart::kOnlineImageSide, Qt::KeepAspectRatio,
                                Qt::SmoothTransformation);
    // The first arrangement fills the balances (endRearrange).
    build();
    // Both calls belong in this constructor and not in the base's: virtual calls such as
    // makeLogic() and columns() reach this class's overrides only once the base part is complete.
    buildChart();
}

// The observers capture this, so they must be gone before the window is; a later notice would
// otherwise call into a destroyed object.
ChartOfAccountsWindowController::~ChartOfAccountsWindowController() {
    for (NotificationCenter::Token t : m_chartObservers)
        NotificationCenter::defaultCenter().removeObserver(t);
}

// The maker hands out a bare pointer, and nothing here deletes it: the release on close is what
// ends the window's life.
void ChartOfAccountsWindowController::install() {
    chart::SetChartOfAccountsWindowMaker([](TFCompanyFileDoc&) -> chart::ChartOfAccountsWindow* {
        // The window joins the current document and goes when it closes.
        auto* window = new ChartOfAccountsWindowController();
        window->setReleasedWhenClosed(true);
        return window;
    });
    chart::RegisterChartOfAccountsOpener();
}

// Called from inside build(), so m_services has to be set before that. The logic receives a copy
// and the controller keeps its own.
std::unique_ptr<ListWindowLogic> ChartOfAccountsWindowController::makeLogic(ListWindowContext context,
                                                                            ListWindowView& view) {
    return std::make_unique<ChartOfAccountsLogic>(std::move(context), view, m_services);
}

// The order is fixed by buildChart(), which sets delegates and widths by index: type 1, balance 2,
// online 3. The empty key marks the name column, whose sort key is taken from the logic; the
// online column has an icon in place of a title.
std::vector<ListColumn> ChartOfAccountsWindowController::columns() const {
    const auto loc = [](const char* text) { return AppServices::localizedString(QString::fromUtf8(text)); };
    return {{loc("Name"), QString()},
            {loc("Type"), QStringLiteral("accountTypeName")},
            {loc("Balance"), QStringLiteral("displayableEndingNodeBalance")},
            {QString(), QStringLiteral("online"), QIcon(m_onlineImage)}};
}

void ChartOfAccountsWindowController::buildChart() {
    QTreeView* view = outline();
    view->setItemDelegateForColumn(2, new ChartCellDelegate(*this, chart::kBalanceColumn, view));
    view->setItemDelegateForColumn(3, new ChartCellDelegate(*this, chart::kOnlineColumn, view));
    // The badge's column is no wider than the badge.
    view->header()->setStretchLastSection(false);
    // The name column takes whatever width the others leave, which is why it gets no
    // resizeSection() call below.
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns as wide as their usual contents: a long account name a level down, the longest type, a
    // balance in the hundred thousands.
    const QFontMetrics metrics = view->fontMetrics();
    // Room for three average characters beside the sample text: at 7 pixels a character the pad is
    // 21.
    const int pad = 3 * metrics.averageCharWidth();
    const int name =
        metrics.horizontalAdvance(QStringLiteral("Accumulated Depreciation")) + view->indentation() * 2 + pad;
    const int type = metrics.horizontalAdvance(QStringLiteral("Other Current Liability")) + pad;
    const int balance = metrics.horizontalAdvance(QStringLiteral("-999,999.99")) + pad;
    view->header()->resizeSection(1, type);
    view->header()->resizeSection(2, balance);
    view->header()->resizeSection(3, chart::kOnlineImageSide + 16);
    // The window width at which the columns fit without squeezing the name. For example, name 230,
    // type 190, balance 90, badge column 32, scroll bar 16 and a frame of 1 give 230 + 190 + 90 +
    // 32 + 16 + 4 + 24 = 586.
    const int wanted = name + type + balance + chart::kOnlineImageSide + 16 +
                       view->verticalScrollBar()->sizeHint().width() + 4 * view->frameWidth() + 24;
    // The window only grows: with 586 wanted, a width of 500 becomes 586 and a width of 700 stays.
    if (QWidget* window = OwnWindowOf(widget()); window->width() < wanted)
        window->resize(wanted, window->height());

    // The register and reconcile buttons beside the action menu.
    auto* use = new QPushButton(AppServices::localizedString(QStringLiteral("Use Register")), widget());
    use->setObjectName(QStringLiteral("useRegisterButton"));
    auto* recon = new QPushButton(AppServices::localizedString(QStringLiteral("Reconcile")), widget());
    recon->setObjectName(QStringLiteral("reconcileButton"));
    // Index 0 is the action button and the stretch stood at 1. Inserting at 1 and then 2 keeps
    // both buttons left of the stretch and in this order.
    bottomBar()->insertWidget(1, use);
    bottomBar()->insertWidget(2, recon);
    m_registerButton = use;
    m_reconcileButton = recon;
    connect(use, &QPushButton::clicked, this, [this] { useRegister(); });
    connect(recon, &QPushButton::clicked, this, [this] { reconcile(); });
    // The base connected its own handler to this signal earlier, in build(), and Qt runs slots in
    // the order of connection. The logic therefore knows the new selection before the buttons are
    // checked against it.
    connect(outline()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { validateButtons(); });

    // The follower is declared after m_balances and so is destroyed before it. Its callback
    // reloads only the rows of the accounts it names.
    m_follower = std::make_unique<chart::ChartBalanceFollower>(
        m_balances, [this](const std::vector<qint16>& accounts) { balancesChanged(accounts); });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Rows name accounts by number only while the company uses numbers: a change re-sorts them.
    m_chartObservers.push_back(center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice& n) {
        const auto* before = n.dat1().pointerAs<const Prefs>();
        const auto* after = n.dat2().pointerAs<const Prefs>();
        // When either set of preferences is absent from the notice the change can't be ruled out,
        // so the list is rearranged as well.
        if (!before || !after || before->useANumbers() != after->useANumbers())
            logic().rearrange();
    }));
    m_chartObservers.push_back(center.addObserver(NOTIFY_SAVEDESKTOP, [this](const TFNotice&) {
        if (!isClosed())
            chart::saveWindow(widget());
    }));
    // No selection signal need have come since the buttons were made, so their first state is set
    // by hand.
    validateButtons();
}

std::unique_ptr<StoredCommand> ChartOfAccountsWindowController::storedCommandForNorvaneToolbar() const {
    return entries::chart::storedCommandForNorvaneToolbar();
}

// The chart interface asks for this method too; the qualified call picks the window controller's
// version and keeps the override from calling itself.
void ChartOfAccountsWindowController::showWindow() {
    TFWindowController::showWindow();
}

void ChartOfAccountsWindowController::endRearrange() {
    // Accounts came or went: the roll-up is made again in one pass, with the balances the list holds now
    // (posting changes the list first).
    const std::vector<TFAccount> accounts = TFAccount::rootDescendentsAsFlatArrayOfNodes();
    m_balances.fill(accounts);
    for (const TFAccount& a : accounts)
        m_balances.refreshFromList(a.itemID());
    // The base shows the rebuilt rows, and their cells read m_balances, so it is called after the
    // fill. The buttons are checked last, against the selection that survived.
    ListWindowController::endRearrange();
    validateButtons();
}

// Accounts without a row are passed over; the buttons are checked in any case.
void ChartOfAccountsWindowController::balancesChanged(const std::vector<qint16>& accounts) {
    for (qint16 id : accounts)
        if (ObjectFilterProxy* node = nodeForAccount(id))
            reloadNode(node);
    validateButtons();
}

// An unknown number gives a null account and so no node.
ObjectFilterProxy* ChartOfAccountsWindowController::nodeForAccount(qint16 itemID) const {
    const TFAccount account = TFAccount::withItemID(itemID);
    return account.isNull() ? nullptr : logic().nodeFor(account.entry().get());
}

// A missing node, an entry that is no account and an unknown column name all give an empty text,
// so the delegate needs no checks before it asks.
QString ChartOfAccountsWindowController::cellText(const ObjectFilterProxy* node,
                                                  const QString& column) const {
    const TFAccount account = node ? accountOf(node->representedObject()) : TFAccount();
    if (account.isNull())
        return QString();
    if (column == chart::kNameColumn)
        return chart::nameColumnText(account, logic().flatMode());
    if (column == chart::kTypeColumn)
        return account.accountTypeName();
    if (column == chart::kBalanceColumn) {
        // Empty for a user who may not see the account and for the types that show no balance.
        const std::optional<DecimalNumber> balance = chart::balanceCellValue(account, m_balances);
        // A balance that is not a number is left blank too, instead of being formatted as money.
        return balance && !balance->IsNaN() ? moneyText(*balance) : QString();
    }
    return QString();
}

bool ChartOfAccountsWindowController::cellShowsBadge(const ObjectFilterProxy* node) const {
    const TFAccount account = node ? accountOf(node->representedObject()) : TFAccount();
    return !account.isNull() && chart::showsOnlineBadge(account);
}

void ChartOfAccountsWindowController::rowActivated(ObjectFilterProxy* node) {
    if (!node || !node->representedObject())
        return;
    // The row double-clicked is the selection, as the click before made it.
    const std::vector<EdListItemPtr>& selected = logic().selectedItems();
    // A row that is already selected leaves a wider selection whole: a double click on one of
    // three selected accounts passes all three to doubleClick(). Only a row outside the selection
    // replaces it.
    if (std::find(selected.begin(), selected.end(), node->representedObject()) == selected.end()) {
        logic().setSelectedItems({node->representedObject()});
        logic().updateSelection();
    }
    chartLogic().commands().doubleClick(chartLogic().selectedAccounts());
}

void ChartOfAccountsWindowController::useRegister() {
    chartLogic().commands().useRegister(chartLogic().selectedAccounts());
}

void ChartOfAccountsWindowController::reconcile() {
    chartLogic().commands().reconcile(chartLogic().selectedAccounts());
}

void ChartOfAccountsWindowController::validateButtons() {
    // The first arrangement runs inside build() and ends here before buildChart() has made the
    // buttons.
    if (!m_registerButton || !m_reconcileButton)
        return;
    const std::vector<TFAccount> selection = chartLogic().selectedAccounts();
    m_registerButton->setEnabled(chartLogic().commands().validateUseRegister(selection));
    m_reconcileButton->setEnabled(chartLogic().commands().validateReconcile(selection));
}

} // namespace centers
