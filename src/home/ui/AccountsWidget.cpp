/*
 * Builds the snapshot's lists of account balances and of customers and vendors with amounts due,
 * and carries out their buttons and double clicks. The shared base listens for saves and calls
 * reload() when one touches an entity the widget named; reload() reads the rows again and the list
 * is rebuilt from them. The accounts widget also has a back face whose ticks choose the rows shown
 * on the front. Actions on names check the user's roles before they open anything. The
 * registration function at the end gives the widget factory a maker for each kind.
 */
#include "home/ui/AccountsWidget.h"

#include "app/document/MenuCommands.h"
#include "app/document/WinGlue.h"
#include "centers/names/ui/CustomerCenterWindow.h"
#include "centers/names/ui/VendorCenterWindow.h"
#include "core/base/AppServices.h"
#include "core/values/DateExt.h"
#include "core/values/DateRanges.h"
#include "core/values/DateText.h"
#include "entries/ChartOfAccounts.h"
#include "forms/FormWin.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ToDoWidgetRows.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListServices.h"
#include "registers/RegWindows.h"
#include "reports/engine/ReportManager.h"
#include "sales/payments/PaymentRecord.h"
#include "transactions/engine/TransEdit.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace home::ui {

namespace {

constexpr int kChartOfAccountsCommand = 122;
constexpr int kPayBillsCommand = 137;
constexpr int kPaymentView = 7;
constexpr int kNewTransactionMode = 2;
constexpr int kNamesListId = 2;
constexpr int kPasteCommand = 14;
constexpr int kCustomerBalanceReport = 50;
constexpr int kVendorBalanceReport = 51;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Two decimals in the default locale's number format, without a currency sign: 1234.5 reads
// 1,234.50 under US English.
QString money(const store::Decimal& d) {
    return QLocale().toString(d.toDouble(), 'f', 2);
}

QTreeWidget* makeList(QWidget* content, const QStringList& headers) {
    auto* list = new QTreeWidget(content);
    list->setObjectName(QStringLiteral("rowsList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last section must not stretch as well, or it would compete with column 0 for the spare
    // width; the other columns stay as wide as their contents.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < headers.size(); ++c)
        list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    return list;
}

// Shows the refusal message itself when no role matches, so callers only stop on false. Ask only
// in answer to a user's action, since a mere query would also bring up the message.
bool userHoldsOneOf(const QStringList& roles) {
    if (UsersMgr::sharedInstance().checkCurrentUserForRoles(roles) > 0)
        return true;
    entries::chart::showValidationError();
    return false;
}

// The whole-history criterion the balance reports open with.
DateCritType allDates() {
    DateCritType crit;
    crit.code = kDTCritAll;
    crit.kind = 1;
    // Works on the criterion in place, so the code and kind have to be set first.
    ExpandDateCrit(&crit);
    return crit;
}

void openBalanceReport(int report) {
    const DateCritType crit = allDates();
    // No window means the report did not open, and nothing is brought forward.
    if (TFWindowRef w = CreateStdReport(int16_t(report), &crit, nullptr, false, nullptr, false))
        ChooseWindow(w);
}

} // namespace

// ---- Following the store

StoreFollowingWidget::StoreFollowingWidget(int type, QVariantMap* info, const QString& title,
                                           QStringList entities)
    : CSWidget(type, info, title) {
    // The hub is shared by all stores, so saves of another store are ignored first. `entities` is
    // captured by copy because the constructor's argument is gone by the time a save arrives. One
    // matching entity is enough: the handler returns after a single reload even if the save
    // touched several.
    m_saves = connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
                      [this, entities](const store::SaveNotice& notice) {
                          store::Context* context = managedObjectContext();
                          if (!context || notice.store != &context->store())
                              return;
                          for (const QString& e : entities)
                              if (SaveTouchesEntity(notice, context->model(), e)) {
                                  reload();
                                  return;
                              }
                      });
}

StoreFollowingWidget::~StoreFollowingWidget() {
    // The derived part is already destroyed here, so a save must no longer reach reload().
    // Disconnecting again after removeObservers() does nothing.
    disconnect(m_saves);
}

void StoreFollowingWidget::removeObservers() {
    disconnect(m_saves);
    CSWidget::removeObservers();
}

// ---- Accounts

CSAccountsWidget::CSAccountsWidget(QVariantMap* info)
    : StoreFollowingWidget(kAccountsWidget, info, loc("Accounts"), {QStringLiteral("accounts")}) {}

void CSAccountsWidget::buildFront(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 4);
    m_list = makeList(content, {loc("Account"), loc("Balance")});
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { doubleClickAccount(m_list->indexOfTopLevelItem(item)); });
    layout->addWidget(m_list, 1);
    m_chart = new QPushButton(loc("Chart of Accounts"), content);
    m_chart->setObjectName(QStringLiteral("chartOfAccountsButton"));
    connect(m_chart, &QPushButton::clicked, this, [this] { handleChartOfAccounts(); });
    layout->addWidget(m_chart, 0, Qt::AlignLeft);
    // Fills the new list at once; later reloads come from saves.
    reload();
}

void CSAccountsWidget::buildBack(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(loc("Show these accounts:"), content));
    m_checks = new QListWidget(content);
    m_checks->setObjectName(QStringLiteral("accountChecks"));
    layout->addWidget(m_checks, 1);
    m_ok = new QPushButton(loc("OK"), content);
    m_ok->setObjectName(QStringLiteral("okButton"));
    connect(m_ok, &QPushButton::clicked, this, [this] { handleOK(); });
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    // The rows are already in memory, so the back is filled from them without another read of the
    // store.
    fill();
}

void CSAccountsWidget::reload() {
    store::Context* context = managedObjectContext();
    // The saved choice in info() is applied to the freshly read accounts, so a reload keeps the
    // user's selection. Without a context the rows become empty and both faces are cleared.
    m_rows = context ? ArrangeAccountRows(*context, info()) : std::vector<AccountRow>{};
    fill();
}

// Rebuilds whichever faces exist from `m_rows`. Either list may still be null, because the front
// and the back are built separately.
void CSAccountsWidget::fill() {
    if (m_list) {
        m_list->clear();
        for (const AccountRow& row : m_rows) {
            if (!row.selected)
                continue;
            // An account without a balance shows a blank cell, not 0.00.
            auto* item = new QTreeWidgetItem({row.name, row.balance ? money(*row.balance) : QString()});
            item->setData(0, Qt::UserRole, row.recNum);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            m_list->addTopLevelItem(item);
        }
    }
    if (m_checks) {
        m_checks->clear();
        // Every account is listed here, chosen or not, in the order of `m_rows`; handleOK()
        // matches ticks to rows by that position.
        for (const AccountRow& row : m_rows) {
            auto* item = new QListWidgetItem(row.name, m_checks);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(row.selected ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void CSAccountsWidget::handleOK() {
    for (int i = 0; i < m_checks->count() && size_t(i) < m_rows.size(); ++i)
        m_rows[size_t(i)].selected = m_checks->item(i)->checkState() == Qt::Checked;
    // Starts from a copy of the present settings so that the other keys survive when the selection
    // is replaced.
    QVariantMap kept = info();
    kept.insert(kAccountsSelectionInfoKey, AccountsSelectionInfo(m_rows));
    setSaveInfo(kept);
    // The front has to show the new choice before the widget flips back to it. The rows in memory
    // are enough, so the store is not read.
    fill();
    flip();
}

QVariantMap CSAccountsWidget::saveInfo() {
    return CSWidget::saveInfo();
}

void CSAccountsWidget::handleChartOfAccounts() {
    DoMenuCommand(kChartOfAccountsCommand, nullptr);
}

void CSAccountsWidget::doubleClickAccount(int row) {
    if (!m_list || row < 0 || row >= m_list->topLevelItemCount())
        return;
    const int recNum = m_list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
    // The number is 0 when the line carries none, and such a line opens nothing.
    if (recNum <= 0)
        return;
    // The right is asked for this one account, unlike the role checks of the names widgets, which
    // do not look at the record.
    AccessSubject subject;
    subject.kind = AccessSubject::Kind::Account;
    subject.recNum = recNum;
    if (UsersMgr::sharedInstance().userCanPerformAction(QString::fromLatin1(kUseItem), subject))
        RegAccnt(int16_t(recNum));
    else
        entries::chart::showValidationError();
}

// ---- Customers and vendors

CSNamesDueWidget::CSNamesDueWidget(int type, QVariantMap* info)
    : StoreFollowingWidget(type, info, type == kCustomersWidget ? loc("Customers") : loc("Vendors"),
                           {QStringLiteral("names"), QStringLiteral("targs")}) {}

// Any type other than kCustomersWidget is treated as vendors throughout this class.
bool CSNamesDueWidget::isCustomers() const {
    return type() == kCustomersWidget;
}

void CSNamesDueWidget::buildFront(QWidget* content) {
    infoButton()->hideSelf();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 4);
    m_list = makeList(content,
                      {isCustomers() ? loc("Customer") : loc("Vendor"), loc("Amount Due"), loc("Due Date")});
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { doubleClickName(m_list->indexOfTopLevelItem(item)); });
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_action = new QPushButton(isCustomers() ? loc("Receive Payment") : loc("Pay Bills"), content);
    m_action->setObjectName(QStringLiteral("actionButton"));
    connect(m_action, &QPushButton::clicked, this, [this] { handleAction(); });
    m_total = new QPushButton(isCustomers() ? loc("Customer Balance") : loc("Vendor Balance"), content);
    m_total->setObjectName(QStringLiteral("totalButton"));
    connect(m_total, &QPushButton::clicked, this, [this] { handleTotal(); });
    buttons->addWidget(m_action);
    buttons->addStretch(1);
    buttons->addWidget(m_total);
    layout->addLayout(buttons);
    reload();
}

void CSNamesDueWidget::reload() {
    store::Context* context = managedObjectContext();
    // The base listens for saves from its constructor on, so a reload can arrive before
    // buildFront() has made the list.
    if (!context || !m_list)
        return;
    m_rows = isCustomers() ? CustomerDueRows(*context) : VendorDueRows(*context);
    const QDate today = DateExt::systemDate().date();
    m_list->clear();
    // Adds one line for each row in the same order. newPayment() and doubleClickName() use a
    // line's position as the index into `m_rows`, so sorting or filtering only the visible list
    // would make them act on the wrong name.
    for (const NameDueRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(
            {row.name, money(row.amountDue), row.minDueDate ? DateToNSString(*row.minDueDate) : QString()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The whole line turns red when the earliest due date makes it overdue; the day is read
        // once, so all lines are judged against the same one.
        const QColor colour = IsOverdue(row.minDueDate, today) ? QColor(Qt::red) : QColor(Qt::black);
        for (int c = 0; c < 3; ++c)
            item->setForeground(c, colour);
        m_list->addTopLevelItem(item);
    }
}

void CSNamesDueWidget::handleAction() {
    if (isCustomers()) {
        newPayment();
        return;
    }
    if (userHoldsOneOf({kAdminRoleType, kAPRoleType, kCheckingAndCCRoleType}))
        DoMenuCommand(kPayBillsCommand, nullptr);
}

// Opens a new payment and, when a customer is selected, fills that customer in. The window opens
// without a selection too and is then left as it is.
void CSNamesDueWidget::newPayment() {
    if (!userHoldsOneOf({kAdminRoleType, kARUserRoleType}))
        return;
    TFWindowRef window = EditTrans(0, 0, kPaymentView, nullptr, kNewTransactionMode, 0, nullptr);
    // Without a current line the position is -1, and the method returns before the shared scrap is
    // touched.
    const int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    if (!window || row < 0 || size_t(row) >= m_rows.size())
        return;
    // Filled as a pick from the names list would: through the list scrap, kept as it was around it.
    const EdListScrap saved = ihaScrap();
    // The scrap is shared with the list windows, so the selected customer's record number replaces
    // its contents only for the paste below.
    ihaScrap() = EdListScrap{kNamesListId, 1, m_rows[size_t(row)].recNum, 0};
    // An installed hook takes precedence over the plain window call, here and for the paste. The
    // window has to be in front and the customer field focused before the paste runs, or the name
    // would go elsewhere.
    if (const auto& front = EdListServices().bringToFront)
        front(window);
    else
        ChooseWindow(window);
    // The paste goes to the field with the focus: the customer's, as a new payment opens.
    if (FormWinType* form = FormWinFromWindow(window))
        FormWinSelectObj(form, kAppPayCustomerObj, kFocusTypeMove);
    if (const auto& paste = EdListServices().paste)
        paste(window);
    else
        DoMenuCommand(kPasteCommand, window);
    // Put back only after the paste has read the scrap; from here on the user's own copied record
    // is there again.
    ihaScrap() = saved;
}

void CSNamesDueWidget::handleTotal() {
    // Each kind has its own user role, while the admin and sensitive financial roles open either
    // report. A refusal is already shown by the check itself.
    if (isCustomers() ? userHoldsOneOf({kAdminRoleType, kARUserRoleType, kSensitiveFinancialRoleType})
                      : userHoldsOneOf({kAdminRoleType, kAPRoleType, kSensitiveFinancialRoleType}))
        openBalanceReport(isCustomers() ? kCustomerBalanceReport : kVendorBalanceReport);
}

void CSNamesDueWidget::doubleClickName(int row) {
    if (isCustomers()) {
        // For customers an invalid row ends quietly, before any role is checked, so no refusal
        // message appears.
        if (row < 0 || size_t(row) >= m_rows.size())
            return;
        if (userHoldsOneOf({kAdminRoleType, kARUserRoleType}))
            centers::CustomerCenterWindowController::showCustomerCenterWithSelection(
                qint16(m_rows[size_t(row)].recNum), false);
        return;
    }
    // The vendors' role check comes first, even for no row.
    if (!userHoldsOneOf({kAdminRoleType, kAPRoleType}) || row < 0 || size_t(row) >= m_rows.size())
        return;
    centers::VendorCenterWindowController::showVendorCenterWithSelection(qint16(m_rows[size_t(row)].recNum));
}

// Gives the factory one maker per kind; each passes the caller's `info` pointer on to the new
// widget.
void RegisterAccountAndNameWidgets() {
    RegisterSnapshotWidgetKind(kAccountsWidget,
                               [](QVariantMap* info) { return std::make_unique<CSAccountsWidget>(info); });
    // `type` is captured by value, because the maker runs long after this loop variable is gone.
    for (int type : {kCustomersWidget, kVendorsWidget})
        RegisterSnapshotWidgetKind(
            type, [type](QVariantMap* info) { return std::make_unique<CSNamesDueWidget>(type, info); });
}

} // namespace home::ui
