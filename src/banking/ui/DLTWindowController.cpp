/*
 * Runs the one window that lists an account's downloaded bank transactions and keeps that
 * account's register in step with the selected row. The account popup decides what is shown: its
 * current item gives an entry in m_accounts, refresh copies that entry into the model and loads
 * the rows, and the buttons, rename popup and register then follow the model's selection.
 * showWindowNow starts the observers when the window becomes visible, and both closing and
 * destruction stop them. m_state holds back register and button work while a row is being added or
 * force matched. Database connections are asked for per operation and tested for null before use.
 */
#include "banking/ui/DLTWindowController.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "banking/AccountPairing.h"
#include "banking/BankingLinks.h"
#include "banking/FidirModel.h"
#include "banking/TFDownloadSession.h"
#include "banking/ui/DLTCellDelegates.h"
#include "banking/ui/MatchWindowController.h"
#include "banking/ui/PayeeAliasWindows.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "records/RecordConverters.h"
#include "registers/RegWindows.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace banking {

namespace {

const QString kLock = QStringLiteral("Online Banking");
const QString kNoAccounts = QStringLiteral("No Accounts Set Up");
// Item data under this role is an index into m_accounts. An item without it is a heading or the
// placeholder, and currentAccount then returns null.
constexpr int kAccountIndexRole = Qt::UserRole + 7;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// Read from the defaults on each call, so a caller that changes the setting must store it before
// calling refresh. An unset value would read as false, which is why the constructor stores true
// first.
bool showMatched() {
    return defaults().objectForKey(QStringLiteral("showMatchedInDLTWindow")).toBool();
}

// A QPointer, so the entry turns null by itself if the window is destroyed by another route.
// Closing also clears it, which lets sharedInstance make a new window before the old object is
// gone.
QPointer<DLTWindowController>& instance() {
    static QPointer<DLTWindowController> window;
    return window;
}

} // namespace

// ---- The table

void DLTTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Taken before the base class closes the editor, because closing can move the current cell.
    const bool accountCell = currentIndex().column() == DLTRowsModel::kAccountColumn;
    const bool moves =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::SubmitModelCache;
    // Next-item and submit hints are turned into NoHint so that Qt does not choose the following
    // cell. In the account column accountCellDone makes the move instead; other hints, such as a
    // cancel, pass through unchanged.
    QTableView::closeEditor(editor, moves ? QAbstractItemDelegate::NoHint : hint);
    if (moves && accountCell && accountCellDone)
        accountCellDone();
}

void DLTAccountPopup::showPopup() {
    // Runs before the base class opens the list, so titles changed by the hook are already in
    // place when the list is drawn.
    if (aboutToShow)
        aboutToShow();
    QComboBox::showPopup();
}

// ---- Opening and lifetime

DLTWindowController* DLTWindowController::existingInstance() {
    return instance();
}

// Returns null when no company document is current, when banking access is refused or when the
// feature lock is not granted. The lock is asked for last, so an earlier refusal leaves no lock
// taken. An existing window is returned without repeating these checks.
DLTWindowController* DLTWindowController::sharedInstance() {
    if (instance())
        return instance();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    if (!BankingAccessAllowed())
        return nullptr;
    const QString lock = doc->requestFeatureLockName(kLock);
    if (lock.isEmpty())
        return nullptr;
    auto* made = new DLTWindowController(doc, lock);
    doc->storeFeatureLock(lock, made);
    made->setReleasedWhenClosed(true);
    instance() = made;
    return made;
}

// Passes on the null from sharedInstance, so a caller has to test the result.
DLTWindowController* DLTWindowController::showDLTWindow() {
    DLTWindowController* window = sharedInstance();
    if (window)
        window->openWindowAfterLoadingFiList();
    return window;
}

// The three hooks return a reference to a function-local static, so one assignment serves the
// whole process. They start empty, and the callers here test them before calling. This one runs
// only after the user has switched to a different, real account.
std::function<void(DLTWindowController&)>& DLTWindowController::accountChanged() {
    static std::function<void(DLTWindowController&)> hook;
    return hook;
}

std::function<void(DLTWindowController&)>& DLTWindowController::windowShown() {
    static std::function<void(DLTWindowController&)> hook;
    return hook;
}

std::function<void(DLTWindowController&)>& DLTWindowController::toolbarRefresh() {
    static std::function<void(DLTWindowController&)> refresh;
    return refresh;
}

DLTWindowController::DLTWindowController(TFCompanyFileDoc* doc, const QString& lock)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), QStringLiteral("DLT")), m_doc(doc),
      m_lock(lock), m_model(std::make_unique<DLTModel>()), m_saves(*this) {
    // Must come before build, which sets the check box from this value. Only an unset default is
    // filled in, so a stored false survives.
    if (defaults().objectForKey(QStringLiteral("showMatchedInDLTWindow")).isNull())
        defaults().setObject(QStringLiteral("showMatchedInDLTWindow"), true);
    build();
    if (auto connection = DLTConnection::newDLTConnection())
        m_model->removeDeadAliases(*connection);
    // Made after build and handed the address of the member m_reader. That address stays the same
    // when setTFOImporter assigns new contents, so the pointer holds for this controller's
    // lifetime.
    m_matchWindow = std::make_unique<MatchWindowController>(*this);
    m_matchWindow->setTFOImporter(&m_reader);
    connect(this, &TFWindowController::windowWillClose, this, [this] { windowWillCloseNow(); });
}

// Copies the reader, so the caller need not keep its own alive; null resets to an empty reader.
// The session is set after the copy because the assignment replaces whatever m_reader held before.
void DLTWindowController::setTFOImporter(const OFXRootController* reader) {
    m_reader = reader ? *reader : OFXRootController();
    m_reader.setOnlineSessionObject(m_session.get());
    m_matchWindow->setTFOImporter(&m_reader);
}

DLTWindowController::~DLTWindowController() {
    m_saves.stop();
    endRegisterObservation();
    m_model->removeSelectionObserver();
    // The members of this class, the model among them, are destroyed before the base class that
    // was given the widget. The table therefore has to let go of the model here, or it would
    // outlive it with a dangling pointer.
    if (m_table)
        m_table->setModel(nullptr);
    // A newer window may already be registered if this one was closed earlier, so only this
    // window's own entry is cleared.
    if (instance() == this)
        instance() = nullptr;
}

// A document that is still alive is not enough: it must also be the current company document.
bool DLTWindowController::hasDocument() const {
    return m_doc && TFCompanyFileDoc::currentCompanyDoc() == m_doc;
}

void DLTWindowController::showWindowNow() {
    // Both this and m_cameFrom are read before showWindow, which would make the window visible and
    // could make it the active one. Here first means going from hidden to visible, so calling
    // again on a visible window only shows it and runs the hook.
    const bool first = !widget()->isVisible();
    if (first)
        m_cameFrom = CompanyWindowArea::activeWindow();
    showWindow();
    if (windowShown())
        windowShown()(*this);
    if (!first)
        return;
    loadAccountsMenu();
    // The placeholder is recognised by its text, since it carries no account index. The zero timer
    // lets this method finish before the modal alert appears.
    if (m_accountPopup->count() > 0 &&
        m_accountPopup->itemText(0).compare(loc("No Accounts Set Up"), Qt::CaseInsensitive) == 0)
        QTimer::singleShot(0, this, [this] { showSetupAlert(); });
    // The register is opened before the button states are set because Match is enabled only while
    // the account's register is open.
    openRegisterOfSelectedTransaction();
    updateButtonActiveStates();
    m_saves.start();
    // Added after the menu and rows have been loaded, so selection moves made during loading do
    // not reach selectionChanged through this observer.
    m_model->addSelectionObserver([this](int, int) { selectionChanged(); });
}

void DLTWindowController::showSetupAlert() {
    AlertRequest alert;
    alert.kind = 1;
    alert.message = loc("How to do banking in Tallyfold");
    alert.informativeText = loc("How to Bank");
    alert.hasInformativeText = true;
    alert.buttons = {loc("Set Up"), loc("Cancel")};
    alert.escapeButton = 2;
    alert.sheetParent = widget();
    // Responses count buttons from 1 in the order of the list: 1 is Set Up, and 2, also the escape
    // button, is Cancel. Nothing is run when no handler is registered for the command.
    if (TFAlertPresenter().present(alert).button == 1 &&
        MenuCommandHandlers::shared().hasHandler(QStringLiteral("showBankingSetup:")))
        MenuCommandHandlers::shared().run(QStringLiteral("showBankingSetup:"), 0);
}

void DLTWindowController::windowWillCloseNow() {
    // The state goes back to normal so that a close in the middle of an add does not leave the
    // controls and register work blocked. The stops below are repeated by the destructor, which
    // also covers a window destroyed without closing.
    m_state = kDLTWindowStateNormal;
    m_rowBeingAdded = nullptr;
    m_addConnection = nullptr;
    endRegisterObservation();
    m_saves.stop();
    m_model->removeSelectionObserver();
    if (m_matchWindow)
        m_matchWindow->hide();
    if (m_doc)
        m_doc->windowWillClose(this);
    if (instance() == this)
        instance() = nullptr;
    // Not whatever window the area would pick next: the one it came from, once this one has gone.
    if (QPointer<QWidget> back = m_cameFrom; back && back != widget())
        QTimer::singleShot(0, back, [back] {
            if (back && back->isVisible())
                CompanyWindowArea::show(back, true);
        });
}

// Refuses to close only while a row is being added to the register. With matches present the user
// is asked about them, but either answer lets the window close.
bool DLTWindowController::windowShouldClose() {
    if (m_rowBeingAdded) {
        showAlert(
            loc("Save transaction before closing"),
            loc("You must record or restore the current transaction in the register before closing this "
                "window."));
        return false;
    }
    if (m_model->countMatches() > 0) {
        // Accepting matches takes rows out of the list and can move the selection. The flag makes
        // openRegisterOfSelectedTransaction return early, so that no register is opened or
        // scrolled for a window on its way out.
        m_closing = true;
        closeOptions();
        m_closing = false;
    }
    return true;
}

// Settles the matched rows before they leave view, on closing or on an account change. Once the
// user has ticked the suppression box, the stored answer is applied without asking.
void DLTWindowController::closeOptions() {
    auto accept = [this] {
        if (auto connection = DLTConnection::newDLTConnection())
            m_model->moveMatchedToRegisterWithConnection(*connection);
    };
    if (defaults().objectForKey(QStringLiteral("TFDontShowBankingCloseSheet")).toBool()) {
        if (defaults().objectForKey(QStringLiteral("TFRemoveMatchedTransactionsOnWindowClose")).toBool())
            accept();
        return;
    }
    AlertRequest sheet;
    sheet.kind = 1;
    sheet.message = loc("Add the matched transactions to the register?");
    sheet.informativeText =
        loc("Matched transactions are already in your register. Accepting them removes them from this list.");
    sheet.hasInformativeText = true;
    sheet.buttons = {loc("Accept Matched"), loc("Keep in List")};
    sheet.escapeButton = 2;
    sheet.showsSuppressionCheckBox = true;
    sheet.sheetParent = widget();
    const AlertResponse response = TFAlertPresenter().present(sheet);
    // Anything but the first button counts as keeping the rows, the escape button included.
    const int code = response.button == 1 ? 1 : 0;
    if (code == 1)
        accept();
    // The answer is remembered whichever button was pressed. With Keep in List and the box ticked,
    // code is 0, so false and true are stored, and later calls return without asking and without
    // accepting anything.
    if (response.checkBoxOn) {
        defaults().setObject(QStringLiteral("TFRemoveMatchedTransactionsOnWindowClose"), code == 1);
        defaults().setObject(QStringLiteral("TFDontShowBankingCloseSheet"), true);
    }
}

// Empty info leaves out the informative text. With sheet false the alert gets no parent window.
void DLTWindowController::showAlert(const QString& message, const QString& info, bool sheet) {
    AlertRequest alert;
    alert.kind = 2;
    alert.message = message;
    alert.informativeText = info;
    alert.hasInformativeText = !info.isEmpty();
    alert.buttons = {loc("OK")};
    alert.sheetParent = sheet ? widget() : nullptr;
    TFAlertPresenter().present(alert);
}

// ---- Building

void DLTWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Downloaded Transactions"));
    window->setObjectName(QStringLiteral("DLTWindow"));
    auto* layout = new QVBoxLayout(window);
    auto* top = new QHBoxLayout();
    m_accountPopup = new DLTAccountPopup(window);
    m_accountPopup->aboutToShow = [this] { menuNeedsUpdate(); };
    m_accountPopup->setObjectName(QStringLiteral("accountPopup"));
    // loadAccountsMenu and menuNeedsUpdate cast the popup's model to this type, and the first does
    // so without a null test, so it must stay a QStandardItemModel.
    m_accountPopup->setModel(new QStandardItemModel(m_accountPopup));
    m_accountPopup->setMinimumContentsLength(24);
    // Accounts come and go after the first show: the box stays as wide as the longest name.
    m_accountPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_bankName = new QLabel(window);
    m_bankName->setObjectName(QStringLiteral("bankName"));
    m_balance = new QLabel(window);
    m_balance->setObjectName(QStringLiteral("balanceText"));
    // The accounts menu stands here while the toolbar does not hold it.
    auto* holder = new QWidget(window);
    holder->setObjectName(QStringLiteral("accountHolder"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(loc("Account:"), holder));
    row->addWidget(m_accountPopup);
    top->addWidget(holder);
    top->addWidget(m_bankName);
    top->addStretch();
    top->addWidget(m_balance);
    layout->addLayout(top);
    // activated is sent for a choice by the user and not for setCurrentIndex. Filling the menu or
    // calling selectAccount therefore does not run accountMenuChanged.
    connect(m_accountPopup, qOverload<int>(&QComboBox::activated), this,
            [this](int) { accountMenuChanged(); });

    m_table = new DLTTableView(window);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setModel(&m_model->arrayController());
    // Has to follow setModel, which gives the view a fresh selection model of its own. Sharing the
    // model's one keeps the table's selection and the model's idea of it the same.
    m_table->setSelectionModel(&m_model->selectionModel());
    // A click moves the current row before the selection: the selection's own change is followed too.
    connect(&m_model->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_model->observingSelectionIndex())
            selectionChanged();
    });
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->setSortingEnabled(true);
    // The order the user last chose, else by date.
    const QStringList order = defaults().stringForKey(QStringLiteral("sortOrderDLTWindow")).split(u',');
    // The stored form is column,direction: "2,1" means column 2 descending. With nothing stored
    // the split gives one part, so the date column ascending is used. A column out of range also
    // falls back to the date, but keeps the stored direction.
    const int column = order.size() == 2 ? order[0].toInt() : int(DLTRowsModel::kDateColumn);
    m_table->sortByColumn(
        column >= 0 && column < DLTRowsModel::kColumnCount ? column : DLTRowsModel::kDateColumn,
        order.size() == 2 && order[1] == QLatin1String("1") ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Connected after sortByColumn, so restoring the order does not write it back to the defaults.
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [](int section, Qt::SortOrder sort) {
                defaults().setObject(
                    QStringLiteral("sortOrderDLTWindow"),
                    QStringLiteral("%1,%2").arg(section).arg(sort == Qt::DescendingOrder ? 1 : 0));
            });
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(DLTRowsModel::kPayeeColumn, QHeaderView::Stretch);
    // The table does not take ownership of column delegates, so each is given the table as its
    // parent and is destroyed with it.
    m_table->setItemDelegateForColumn(DLTRowsModel::kMatchColumn, new DLTMatchImageDelegate(m_table));
    m_table->setItemDelegateForColumn(
        DLTRowsModel::kPayeeColumn,
        new DLTComboDelegate(*this, m_model->namesComboDataSource(), 41, m_table));
    m_table->setItemDelegateForColumn(
        DLTRowsModel::kAccountColumn,
        new DLTComboDelegate(*this, m_model->accountComboDataSource(), 31, m_table));
    m_table->setColumnWidth(DLTRowsModel::kMatchColumn, 28);
    m_table->accountCellDone = [this] { m_model->moveSelection(); };
    // A double click in the payee or account column opens the cell's editor, so only the other
    // columns use it to add the row to the register.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != DLTRowsModel::kPayeeColumn && index.column() != DLTRowsModel::kAccountColumn)
            doAddOneToRegister();
    });
    layout->addWidget(m_table, 1);
    buildButtons(window);
    window->resize(1000, 400);
}

// Needs the window's layout to exist already, and adds two rows to it, so its place in build puts
// them below the table.
void DLTWindowController::buildButtons(QWidget* window) {
    auto* legend = new QHBoxLayout();
    auto image = [&](const char* name, const char* text) {
        auto* picture = new QLabel(window);
        picture->setPixmap(QPixmap(QStringLiteral(":/bundle/%1.png").arg(QLatin1String(name))));
        legend->addWidget(picture);
        legend->addWidget(new QLabel(loc(text), window));
    };
    image("matching", "Matched");
    image("NoMatch", "Unmatched");
    legend->addStretch();
    // The page methods report success as a bool, which the click handler drops. That return type
    // is why these buttons have their own helper beside the one for void actions.
    auto link = [&](const char* title, const char* name, bool (DLTWindowController::*go)()) {
        auto* b = new QPushButton(loc(title), window);
        b->setObjectName(QString::fromLatin1(name));
        b->setFlat(true);
        connect(b, &QPushButton::clicked, this, [this, go] { (this->*go)(); });
        legend->addWidget(b);
    };
    link("Banking Tutorial", "bankingTutorial", &DLTWindowController::gotoBankingTutorial);
    link("Bank Web Site", "bankWebpage", &DLTWindowController::gotoBankWebpage);
    m_showMatched = new QCheckBox(loc("Show matched transactions"), window);
    m_showMatched->setObjectName(QStringLiteral("showMatchedButton"));
    // Set before toggled is connected, because that signal is also sent for changes made in code
    // and would run a refresh while the window is still being built.
    m_showMatched->setChecked(showMatched());
    connect(m_showMatched, &QCheckBox::toggled, this, [this](bool on) { showMatchedChanged(on); });
    legend->addWidget(m_showMatched);
    window->layout()->addItem(legend);

    auto* buttons = new QHBoxLayout();
    auto button = [&](const char* title, const char* name, void (DLTWindowController::*act)()) {
        auto* b = new QPushButton(loc(title), window);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, act] { (this->*act)(); });
        buttons->addWidget(b);
        return b;
    };
    m_delete = button("Delete", "deleteButton", &DLTWindowController::doDelete);
    m_unmatch = button("Unmatch", "unmatchButton", &DLTWindowController::doUnmatch);
    m_match = button("Match", "matchButton", &DLTWindowController::doMatch);
    buttons->addStretch();
    m_addAll = button("Add All", "addMultipleButton", &DLTWindowController::addMultiple);
    m_add = button("Add to Register", "addToRegisterButton", &DLTWindowController::doAddOneToRegister);
    m_add->setDefault(true);
    window->layout()->addItem(buttons);
}

// ---- Accounts

void DLTWindowController::loadAccountsMenu() {
    // Read before the items are cleared, which resets the popup's index. Row 0 is passed over when
    // there is a later row: an index of -1 or 0 becomes 1, and the limit below brings it back to 0
    // if the menu has a single row.
    const int remembered = std::max(m_accountPopup->currentIndex(), 1);
    auto* items = qobject_cast<QStandardItemModel*>(m_accountPopup->model());
    items->clear();
    m_accounts.clear();
    if (auto connection = DLTConnection::newDLTConnection())
        m_accounts = DLTDownloadAccounts(*connection);
    int index = 0;
    for (const DLTAccountMenuItem& entry : DLTAccountMenu(m_accounts)) {
        auto* item = new QStandardItem(entry.title);
        if (entry.account) {
            // Only account entries advance the index, so the menu must list accounts in the order
            // of m_accounts. For heading, A, B, heading, C the stored indices are none, 0, 1,
            // none, 2.
            item->setData(index++, kAccountIndexRole);
        } else {
            item->setEnabled(false);
            item->setSelectable(false);
        }
        items->appendRow(item);
    }
    if (items->rowCount() > 0)
        m_accountPopup->setCurrentIndex(std::min(remembered, items->rowCount() - 1));
    else
        items->appendRow(new QStandardItem(loc("No Accounts Set Up")));
    // Needed even with no accounts: currentAccount is then null, and refresh empties the table and
    // the balance.
    refresh();
}

// Refreshes just the unaccepted mark in each title as the list opens. Items are changed in place,
// so the selection and the stored indices stay valid.
void DLTWindowController::menuNeedsUpdate() {
    const auto connection = DLTConnection::newDLTConnection();
    auto* items = qobject_cast<QStandardItemModel*>(m_accountPopup->model());
    if (!connection || !items)
        return;
    for (int i = 0; i < items->rowCount(); ++i) {
        const QVariant index = items->item(i)->data(kAccountIndexRole);
        // Skips headings and the placeholder, and guards against an index beyond the current
        // accounts.
        if (!index.isValid() || size_t(index.toInt()) >= m_accounts.size())
            continue;
        DLTAccountEntry& account = m_accounts[size_t(index.toInt())];
        account.unaccepted = DLTAccountHasUnacceptedRows(account.bankID, account.fiAccountNumber,
                                                         account.accountType, *connection);
        items->item(i)->setText(account.title());
    }
}

// The pointer leads into m_accounts and is good only until loadAccountsMenu fills that vector
// again, so it should not be stored. Null means that no account is selected.
const DLTAccountEntry* DLTWindowController::currentAccount() const {
    const QVariant index = m_accountPopup->currentData(kAccountIndexRole);
    if (!index.isValid() || index.toInt() < 0 || size_t(index.toInt()) >= m_accounts.size())
        return nullptr;
    return &m_accounts[size_t(index.toInt())];
}

// Gives -1 without an account, the same value refresh hands to the model.
int32_t DLTWindowController::getCurrentAccountNum() const {
    const DLTAccountEntry* account = currentAccount();
    return account ? account->accountRecNum : -1;
}

int DLTWindowController::getCurrentBankConnectionType() const {
    const DLTAccountEntry* account = currentAccount();
    return account ? account->downloadMethod : 0;
}

QString DLTWindowController::getCurrentBankBIDString() const {
    const DLTAccountEntry* account = currentAccount();
    return account ? account->bankID : QString();
}

// Returns default settings when there is no account, no connection or no matching record; the
// caller cannot tell these cases apart from the result.
FIAccountSettings DLTWindowController::getCurrentBankSettings() const {
    FIAccountSettings settings;
    const DLTAccountEntry* account = currentAccount();
    const auto connection = DLTConnection::newDLTConnection();
    if (!account || !connection)
        return settings;
    store::FetchRequest request(
        QStringLiteral("fiAccountSettings"),
        store::Predicate::format(QStringLiteral("recNum == %@"), {account->settingsRecNum}));
    request.limit = 1;
    const auto found = connection->managedObjectContext()->fetch(request);
    if (!found.empty())
        Entity2Object(*found.front(), settings);
    return settings;
}

std::vector<QVariantMap> DLTWindowController::arrayOfAccountDicts() const {
    // Read afresh: the statement store asks right after accounts were paired.
    std::vector<QVariantMap> out;
    // Builds a separate list and leaves m_accounts alone, so the indices held by the popup still
    // fit.
    if (auto connection = DLTConnection::newDLTConnection())
        for (const DLTAccountEntry& account : DLTDownloadAccounts(*connection))
            out.push_back(account.dictionary());
    return out;
}

void DLTWindowController::selectAccount(const QString& name) {
    if (name.isEmpty())
        return;
    const int was = m_accountPopup->currentIndex();
    // Titles carry four characters ahead of the account name, so "    Savings" is compared as
    // "Savings". An unknown name leaves the selection as it was. A change drops the matcher but
    // does not load the new account's rows.
    for (int i = 0; i < m_accountPopup->count(); ++i)
        if (m_accountPopup->itemText(i).mid(4) == name) {
            m_accountPopup->setCurrentIndex(i);
            break;
        }
    if (m_accountPopup->currentIndex() != was)
        m_model->deleteMatcher();
}

void DLTWindowController::accountMenuChanged() {
    const DLTAccountEntry* account = currentAccount();
    // The model still holds the previous account until refresh runs, so this detects the user
    // picking the same item again. The type is put in upper case to compare with the form the
    // model reports.
    if (account && account->fiAccountNumber == m_model->currentAccountID() &&
        account->bankID == m_model->currentBankID() &&
        account->accountType.toUpper() == m_model->currentAccountType())
        return;
    // Has to come before refresh, while the model still holds the old account's rows and matches.
    if (m_model->countMatches() > 0)
        closeOptions();
    m_model->deleteMatcher();
    refresh();
    if (const DLTAccountEntry* now = currentAccount()) {
        openRegisterOfSelectedTransaction();
        RegBringAccountFront(int16_t(now->accountRecNum));
        // Bringing the register forward can cover this window, so this window is shown again after
        // it.
        CompanyWindowArea::show(widget(), true);
        updateButtonActiveStates();
        if (accountChanged())
            accountChanged()(*this);
    }
}

// ---- Contents

void DLTWindowController::applyColumnTitles(const QString& type) {
    const DLTColumnTitles titles = DLTColumnTitlesForType(type);
    m_model->tableModel().setColumnTitles(titles.payment, titles.deposit, titles.number);
}

// Sets the account on the model first, because the bank name, balance and row loading below are
// all asked of the model. It is also the way to reload after a setting or the account list has
// changed.
void DLTWindowController::refresh() {
    const DLTAccountEntry* account = currentAccount();
    m_model->setCurrentAccountID(account ? account->fiAccountNumber : QString(QLatin1String("")));
    m_model->setCurrentBankID(account ? account->bankID : QString(QLatin1String("")));
    m_model->setCurrentAccountType(account ? account->accountType : QString(QLatin1String("")));
    m_model->setCurrentAccountNum(account ? account->accountRecNum : -1);
    if (account)
        applyColumnTitles(account->accountType);
    if (account) {
        if (auto connection = DLTConnection::newDLTConnection()) {
            // The load runs inside a store transaction. A failure at its end is only logged, and
            // the rest of the window is still updated.
            store::BeginTransaction(*connection);
            m_model->loadUnacceptedTransactions(showMatched(), *connection);
            const store::Error error = store::EndTransaction(*connection, true);
            if (error.isSet())
                DebugPrint(QStringLiteral("got error = %1\n").arg(error.description()));
        }
    } else {
        // Without this the previous account's rows would stay in the table.
        m_model->tableModel().setRows({});
    }
    if (toolbarRefresh())
        toolbarRefresh()(*this);
    m_bankName->setText(m_model->getCurrentBankName());
    store::Decimal balance;
    QDateTime date;
    auto connection = DLTConnection::newDLTConnection();
    if (account && connection && m_model->getCurrentAccountBalance(&balance, &date, *connection))
        m_balance->setText(DLTOnlineBalanceText(balance, date));
    else
        m_balance->clear();
    // Comes after the rows are loaded, since the rename button is placed by the selected row's
    // cell.
    updatePopupChildWindow();
}

// Stores the setting before refresh, which reads it back. The selection is kept by row number, so
// the same position may hold a different transaction once matched rows appear or vanish.
void DLTWindowController::showMatchedChanged(bool on) {
    defaults().setObject(QStringLiteral("showMatchedInDLTWindow"), on);
    const int selected = m_model->getSelectionIndex();
    refresh();
    m_model->setSelectedIndex(selected);
    updateButtonActiveStates();
}

// One row is enough: unmatched, with both an account and a payee alias set. A row lacking either
// does not count, so a list of such rows leaves Add All disabled.
bool DLTWindowController::canAddMultiple() const {
    for (int i = 0; i < m_model->arrayController().rowCount(); ++i) {
        const DLTTransaction* row = m_model->getTransactionFromSortedIndex(i);
        if (row && row->matchStatus == kDLTNotMatched && !row->accountID.isNull() &&
            !row->payeeAliasID.isNull())
            return true;
    }
    return false;
}

// In the normal state, no row disables Add, Match, Unmatch and Delete if an account is selected; a
// matched row allows Unmatch and Delete; any other row allows Add and Delete, and Match if the
// register is open. In the force-matching state the controls are left as they are.
void DLTWindowController::updateButtonActiveStates() {
    if (m_state == kDLTWindowStateNormal) {
        const DLTTransaction* row = m_model->getCurrentlySelectedTransaction();
        const bool matched = row && row->matchStatus == kDLTMatched;
        m_add->setEnabled(row && !matched);
        m_add->setDefault(row && !matched);
        if (const DLTAccountEntry* account = currentAccount())
            m_match->setEnabled(row && !matched && RegAccntIsOpen(int16_t(account->accountRecNum)));
        else if (!row || matched)
            m_match->setEnabled(false);
        m_unmatch->setEnabled(matched);
        m_delete->setEnabled(row != nullptr);
        m_table->setEnabled(true);
        m_showMatched->setEnabled(true);
        m_accountPopup->setEnabled(true);
        m_addAll->setEnabled(canAddMultiple());
    } else if (m_state == kDLTWindowStateAddingToRegister) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_match, m_unmatch, m_delete, m_table,
                                                          m_showMatched, m_accountPopup})
            w->setEnabled(false);
        m_add->setDefault(false);
    }
    updateToolTips();
}

void DLTWindowController::updateToolTips() {
    if (m_state == kDLTWindowStateAddingToRegister) {
        const QString tip = loc("To enable, save register transaction");
        for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_match, m_unmatch, m_delete, m_table})
            w->setToolTip(tip);
        return;
    }
    m_add->setToolTip(loc("Add transaction to register"));
    m_addAll->setToolTip(loc("Add all matchable transactions to register"));
    m_match->setToolTip(loc("Force transaction to match register transaction"));
    m_unmatch->setToolTip(loc("Mark transaction as unmatched"));
    m_delete->setToolTip(loc("Delete transaction"));
    // Clears the tip set on the table during an add, as the table has none of its own.
    m_table->setToolTip(QString());
}

// ---- Selection and the register

void DLTWindowController::selectionChanged() {
    if (m_state != kDLTWindowStateForceMatching && m_state != kDLTWindowStateAddingToRegister)
        openRegisterOfSelectedTransaction();
    // Follows the register step because that may open the register, on which the Match button
    // depends.
    updateButtonActiveStates();
    updatePopupChildWindow();
}

// Opens the account's register if needed, then scrolls it to the transaction matched to the
// selected row. It checks the state itself, since showWindowNow and accountMenuChanged call it
// directly.
void DLTWindowController::openRegisterOfSelectedTransaction() {
    const DLTAccountEntry* account = currentAccount();
    if (m_state == kDLTWindowStateForceMatching || m_state == kDLTWindowStateAddingToRegister || !account ||
        m_closing)
        return;
    const auto recNum = int16_t(account->accountRecNum);
    if (!RegAccntIsOpen(recNum)) {
        FormWinType* form = RegCreateAccntBelowTopmostWindow(recNum, 0, widget());
        // Below this window, as wide; lining the two up further is the toolbar's.
        if (auto* reg = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr) {
            const QRect mine = CompanyWindowArea::frame(widget());
            const QRect theirs = CompanyWindowArea::frame(reg);
            // QRect's bottom is the last row inside the rectangle, hence the added 1: a window at
            // top 100 with height 400 has bottom 499, and the register starts at 500. The register
            // is widened to this window's width but never narrowed.
            CompanyWindowArea::setFrame(reg, QRect(mine.left(), mine.bottom() + 1,
                                                   std::max(mine.width(), theirs.width()), theirs.height()));
        }
        CompanyWindowArea::show(widget(), true);
    }
    const DLTTransaction* row = m_model->getCurrentlySelectedTransaction();
    // Scrolls only while this window is active, so a selection change in the background does not
    // disturb the register. A row with no register target has nothing to scroll to.
    if (CompanyWindowArea::isActive(widget()) && row && row->matchStatus != kDLTNotMatched &&
        row->currentTarg) {
        RegScrollToTransactionInRegister(recNum, int32_t(row->currentTarg));
        CompanyWindowArea::show(widget(), true);
    }
}

// Rebuilds the small menu button on the selected row's payee cell, since its place and contents
// depend on that row. No button is made without a selection or when the row has no alias.
void DLTWindowController::updatePopupChildWindow() {
    delete m_renamePopup;
    m_renamePopup = nullptr;
    const int selected = m_model->getSelectionIndex();
    if (!m_model->selectedTransactionHasAlias() || selected < 0)
        return;
    const QRect cell =
        m_table->visualRect(m_model->arrayController().index(selected, DLTRowsModel::kPayeeColumn));
    m_renamePopup = new QToolButton(m_table->viewport());
    m_renamePopup->setObjectName(QStringLiteral("renamePopup"));
    m_renamePopup->setIcon(QIcon(QStringLiteral(":/bundle/RightArrow_Active.png")));
    m_renamePopup->setPopupMode(QToolButton::InstantPopup);
    // visualRect gives viewport coordinates, which is why the button is a child of the viewport.
    // For a cell with right edge 300, top 40 and height 30 the button lands at x 282 and y 46,
    // centred vertically and just inside the right edge.
    m_renamePopup->setGeometry(cell.right() - 18, cell.y() + (cell.height() - 18) / 2, 17, 18);
    auto* menu = new QMenu(m_renamePopup);
    QAction* edit = menu->addAction(loc("Edit Rule"));
    edit->setObjectName(QStringLiteral("editRule"));
    connect(edit, &QAction::triggered, this, [this] { editRuleOfSelectedRow(); });
    QAction* never = menu->addAction(loc("Don't Rename"));
    never->setObjectName(QStringLiteral("dontRename"));
    never->setCheckable(true);
    if (auto connection = DLTConnection::newDLTConnection())
        never->setChecked(m_model->selectedTransactionNeverRenames(*connection));
    connect(never, &QAction::triggered, this, [this] { setSelectedNeverRenames(); });
    m_renamePopup->setMenu(menu);
    m_renamePopup->show();
}

// Does nothing when there is no connection or the selected row has no alias.
void DLTWindowController::editRuleOfSelectedRow() {
    const auto connection = DLTConnection::newDLTConnection();
    const store::ObjectPtr rule = connection ? m_model->aliasOfSelectedTransaction(*connection) : nullptr;
    if (!rule)
        return;
    PayeeAliasEdit sheet(rule, widget());
    sheet.runSheet();
}

void DLTWindowController::setSelectedNeverRenames() {
    if (auto connection = DLTConnection::newDLTConnection())
        m_model->setSelectedNeverRenames(*connection);
    updatePopupChildWindow();
}

bool DLTWindowController::gotoBankingTutorial() {
    return OpenBankingPage(BankingTutorialURL());
}

// An empty bank ID, as after refresh without an account, returns false before any lookup is made.
bool DLTWindowController::gotoBankWebpage() {
    const QString bid = m_model->currentBankID();
    return !bid.isEmpty() && OpenBankingPage(FidirModel::sharedInstance().infoURLForBankNum(bid));
}

// The payee column's delegate was given this same data source in build, so reloading it needs no
// new delegate. reloadAccountList does the same for the account column.
void DLTWindowController::reloadNameList() {
    m_model->namesComboDataSource().unconditionalReloadComboList();
}

void DLTWindowController::reloadAccountList() {
    m_model->accountComboDataSource().unconditionalReloadComboList();
}

void DLTWindowController::showPayeeAlertLater() {
    // Not over a window the user has closed meanwhile.
    QTimer::singleShot(500, this, [this] {
        // The timer is tied to this controller and is dropped if the controller is destroyed. The
        // visibility test covers a window that is closed but whose controller still exists.
        if (widget() && widget()->isVisible())
            showPayeeAlert();
    });
}

void DLTWindowController::showPayeeAlert() {
    // Tested when the alert is due and not when it is scheduled, so a box ticked in the meantime
    // is respected.
    if (defaults().objectForKey(QStringLiteral("TFDontShowBankingRenamingRulesSheet")).toBool())
        return;
    AlertRequest sheet;
    sheet.kind = 1;
    sheet.message = loc("Renaming rules were created");
    sheet.informativeText =
        loc("Tallyfold made renaming rules so that downloaded payees are given the names you "
            "chose. You can change them in Banking > Online Banking > Renaming Rules.");
    sheet.hasInformativeText = true;
    sheet.buttons = {loc("OK")};
    sheet.showsSuppressionCheckBox = true;
    sheet.sheetParent = widget();
    if (TFAlertPresenter().present(sheet).checkBoxOn)
        defaults().setObject(QStringLiteral("TFDontShowBankingRenamingRulesSheet"), true);
}

} // namespace banking
