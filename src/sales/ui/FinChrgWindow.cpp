/*
 * Shows the overdue customers of one receivables account in a grid and records finance charges for
 * the ticked ones. A FinChrgModel holds the account, date, ticks and typed charges, and the
 * widgets only mirror it: each edit goes into the model first, then refreshRows writes the model
 * back to the screen. A changed account or date recomputes the rows at once, while change notices
 * from the rest of the program lead to one deferred rebuild that can carry the user's edits over.
 * The flags refreshing_ and busy_ keep the window from reacting to its own updates. The batch
 * command and menu handler at the end both lead back to assessFinanceCharges.
 */
#include "sales/ui/FinChrgWindow.h"

#include "app/MenuCommands.h"
#include "app/SavedDesktop.h"
#include "app/TFCompanyFileDoc.h"
#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateExt.h"
#include "core/Messages.h"
#include "core/NotificationBus.h"
#include "core/NotifyNames.h"
#include "core/OneTimeMsg.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "kit/LockedCompanyWindow.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/EdListAccnt.h"
#include "lists/EdListDocument.h"
#include "lists/EdListIndex.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/AccntTypeGroups.h"
#include "users/UsersMgr.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNibName = QStringLiteral("FinChrgWindow");
constexpr int16_t kConfirmations = 4700;
constexpr int16_t kNoItemTitle = 52, kNoItemText = 53;
constexpr int16_t kReceivableType = 1;
constexpr int16_t kCreditsMessage = 2053;
constexpr int kClosingDateCheck = 6;
constexpr int kFinanceChargePane = 18;
constexpr int16_t kNoCustomerChosen = 333;

// Grid column indexes. The order must match the header labels set by position in build, and the
// count must match the 5 columns the grid is created with.
enum Column { kAssess, kLastCharge, kCustomer, kOverdue, kCharge };

// A QPointer turns null by itself when the controller is deleted, so the window needs no code to
// unregister here.
QPointer<FinChrgWindowController>& current() {
    static QPointer<FinChrgWindowController> window;
    return window;
}

// An empty amount gives a blank cell instead of a formatted zero.
QString money(BalType amount) {
    return amount.IsEmpty() ? QString() : Money2NSString(amount, 0);
}

// The window's account: a preset receivables account, else the first one.
int16_t receivablesAccount(store::TFCoreDataAccess& connection, int16_t preset) {
    // A preset counts only if it is positive and of the receivable type; an account of another
    // type falls through to the lookup below.
    if (preset > 0 && AccntGet(preset) == kReceivableType) {
        return preset;
    }
    // Starts at 0, so the window runs with account 0 if the lookup leaves it untouched;
    // refreshRows then shows a blank account name.
    int32_t first = 0;
    AccntTypeHasMult(connection, kReceivableType, 0, &first, false);
    return int16_t(first);
}

} // namespace

FinChrgWindowController* FinChrgWindowController::openWindow() {
    FinChrgWindowController* w = current().data();
    // A closed controller can still exist for a while, so a non-null pointer alone does not mean
    // the window is open.
    return w && !w->isClosed() ? w : nullptr;
}

// Returns the open window or a new one. The checks after the open call run for a new window only,
// so an already open one keeps its account here even if accnt differs.
FinChrgWindowController* FinChrgWindowController::assessFinanceCharges(int16_t accnt) {
    FinChrgWindowController* open = openWindow();
    // The precondition for opening: a finance charge item must be set. Without one the answer is
    // false in both branches, even when the user agrees to go to the preferences, so the command
    // has to be chosen again after the setup.
    const auto hasItem = [](TFCompanyFileDoc& doc) {
        if (FinChrgItem() != 0)
            return true;
        if (doc.isMultiUser()) {
            WarnMsg(
                QStringLiteral("Finance Charges cannot be setup while running in Multiuser mode. Switch to "
                               "Single User mode to setup Finance Charges."));
        } else {
            if (ConfirmMsg(kConfirmations, kNoItemTitle, kNoItemText))
                ShowPreferencesInTab(kFinanceChargePane, 0);
        }
        return false;
    };
    FinChrgWindowController* made = kit::OpenLockedCompanyWindow<FinChrgWindowController>(
        open, kFinChrgLock, hasItem, [accnt](TFCompanyFileDoc*, kit::LockedWindowConnection connection) {
            return new FinChrgWindowController(std::move(connection), accnt);
        });
    // Covers both no window at all and the window that was already open. Neither may get the
    // desktop change or the credits message below.
    if (!made || made == open)
        return made;
    // The desktop keeps the window with its account (kind 20), not as the bare menu command.
    MenuItemWindowSaver::shared().windowWillClose(made);
    const auto& rows = made->model().Rows();
    // One customer with a credit above zero is enough for the message; it is shown once for the
    // window, not per customer.
    if (!rows.empty() && std::any_of(rows.begin(), rows.end(), [made](const FinChrgRow& r) {
            return made->model().Credits(r.customer) > 0;
        })) {
        OneTimeMessage(kCreditsMessage, made->window());
    }
    return made;
}

// The order matters: build creates the widgets that rebuild fills, and the observers come last so
// that no notice can reach a window that is only half set up.
FinChrgWindowController::FinChrgWindowController(std::shared_ptr<store::TFCoreDataAccessHelper> connection,
                                                 int16_t accnt)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName),
      connection_(std::move(connection)) {
    // Registers this controller as the one openWindow finds, replacing an earlier one that is
    // closed but not yet deleted.
    current() = this;
    model_ = std::make_unique<FinChrgModel>(*connection_, receivablesAccount(*connection_, accnt),
                                            GetSystemDate());
    // Set before rebuild, because refreshRows copies this value into the check box.
    model_->print = PrefGetPref()->printFinChrg();
    build();
    rebuild();
    observeChanges();
}

void FinChrgWindowController::observeChanges() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (QStringView name : {NOTIFY_TRANSADDED, NOTIFY_TRANSDELETED, NOTIFY_TRANSCHANGED,
                             NOTIFY_TRANSLINKCHANGED, NOTIFY_EDLISTCHANGED, NOTIFY_EDLISTMERGED}) {
        // The tokens are kept because each callback captures this and has to be removed in the
        // destructor.
        observers_.push_back(center.addObserver(name, [this](const TFNotice&) { rebuildSoon(true); }));
    }
    // New finance-charge settings recompute every row: typed charges go.
    observers_.push_back(
        center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) { rebuildSoon(false); }));
    observers_.push_back(
        center.addObserver(NOTIFY_SAVEDESKTOP, [this](const TFNotice&) { saveOnDesktop(); }));
}

// The collections report of the customer of the row last chosen.
void FinChrgWindowController::reportClicked() {
    const FinChrgReportServices& reports = FinChrgReportHooks();
    const int row = grid_->currentRow();
    if (!reports.show)
        return;
    // currentRow is -1 when no row was chosen, so the sign is tested before the cast to size_t. A
    // row whose customer is 0 gets the same message as no row.
    if (row < 0 || size_t(row) >= model_->Rows().size() || model_->Rows()[size_t(row)].customer == 0) {
        WarnMsg(2000, kNoCustomerChosen);
        return;
    }
    reports.show(FinChrgReportRequest(*model_, size_t(row)));
}

// Saves the account with the window. The command is a local object and exists only until this call
// ends.
void FinChrgWindowController::saveOnDesktop() {
    if (isClosed())
        return;
    FinChrgBatchCommand command(model_->Account());
    SaveWindowRestoreInfo(widget(), kFinChrgWindowKind, &command);
}

// Changes come in bursts (a recording posts several notices): one rebuild after them.
void FinChrgWindowController::rebuildSoon(bool keepEdits) {
    // Notices that arrive during recording are dropped, not queued: no rebuild is scheduled for
    // them.
    if (busy_) {
        return;
    }
    // One request without edits decides for the whole burst. With requests true, false, true the
    // flag goes true, false, false, so the single rebuild discards the edits. It is updated before
    // the pending test so that later requests still count.
    keepEdits_ = keepEdits_ && keepEdits;
    if (rebuildPending_) {
        return;
    }
    rebuildPending_ = true;
    // A zero delay runs this once control is back in the event loop, after the current burst.
    // Passing this as context cancels the call if the controller is deleted first.
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        // The flag is read and reset to true before the early return below, so an abandoned
        // rebuild does not pass its "discard" on to the next burst.
        const bool keep = keepEdits_;
        keepEdits_ = true;
        // Tested again because recording may have begun, or the window closed, between the request
        // and this call.
        if (busy_ || isClosed()) {
            return;
        }
        // The user's ticks and typed charges stay with their customers.
        std::vector<FinChrgRow> before = keep ? model_->Rows() : std::vector<FinChrgRow>();
        if (!model_->Build()) {
            WarnMsg(QStringLiteral("The overdue balances could not be read."));
        }
        // Edits are matched by customer, not by row number, since a rebuild can add, drop or
        // reorder rows. A customer who is no longer listed loses the edit.
        for (const FinChrgRow& old : before) {
            if (const std::optional<size_t> row = model_->Row(old.customer)) {
                // The tick is restored for every customer still listed; the typed charge goes back
                // only if the old row was ticked and its last charge date is unchanged.
                model_->SetAssess(*row, old.assess);
                // A new finance charge for the customer recomputes its row.
                if (old.enteredByHand && old.assess && model_->Rows()[*row].lastCharge == old.lastCharge) {
                    model_->SetEnteredCharge(*row, old.entered);
                }
            }
        }
        refreshRows();
    });
}

FinChrgWindowController::~FinChrgWindowController() {
    // The callbacks hold this, so a notice after destruction would call into a dead object.
    for (NotificationCenter::Token t : observers_) {
        NotificationCenter::defaultCenter().removeObserver(t);
    }
    // accountSource_ is a member and is destroyed before the base class, while the combo box still
    // points to it; clearing the pointer first avoids a dangling data source.
    if (account_) {
        account_->setDataSource(nullptr);
    }
}

// Creates and connects the widgets once. It puts no rows in the grid; the first refreshRows does
// that.
void FinChrgWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(QStringLiteral("Assess Finance Charges"));
    window->setObjectName(QStringLiteral("finChrgWindow"));
    auto* layout = new QVBoxLayout(window);
    auto* header = new QGridLayout();
    layout->addLayout(header);
    account_ = new entries::TFComboBox(window);
    account_->setObjectName(QStringLiteral("acct"));
    accountSource_ = std::make_unique<entries::TFEdListComboBoxDataSource>();
    accountSource_->setEdList(EdListTypeToList(kAccntsListID), 0);
    // Limits the list to receivable accounts, the same type receivablesAccount accepts as a
    // preset.
    accountSource_->setAccountTypes({kReceivableType});
    account_->setDataSource(accountSource_.get());
    accountSource_->registerForNotifications();
    date_ = new TFDateField(window);
    date_->setObjectName(QStringLiteral("date"));
    auto* accountLabel = new QLabel(QStringLiteral("A/R Account"), window);
    header->addWidget(accountLabel, 0, 0);
    header->addWidget(account_, 1, 0);
    header->addWidget(new QLabel(QStringLiteral("Assessment Date"), window), 0, 1);
    header->addWidget(date_, 1, 1);
    header->setColumnStretch(2, 1);
    // With one receivables account there is nothing to choose.
    int32_t first = 0;
    const bool several = AccntTypeHasMult(*connection_, kReceivableType, 0, &first, false);
    account_->setVisible(several);
    accountLabel->setVisible(several);

    grid_ = new QTableWidget(0, 5, window);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("\u2713"), QStringLiteral("Last FC"),
                                      QStringLiteral("Customer"), QStringLiteral("Overdue Bal."),
                                      QStringLiteral("Finance Charge")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(kCustomer, QHeaderView::Stretch);
    for (int column : {kLastCharge, kOverdue, kCharge}) {
        grid_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    grid_->setColumnWidth(kAssess, 32);
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    report_ = new QPushButton(QStringLiteral("Collection History"), window);
    report_->setObjectName(QStringLiteral("reportButton"));
    // The collections report comes with the report engine's standard reports.
    const FinChrgReportServices& reports = FinChrgReportHooks();
    // Decided once, when the window is built. A missing available hook counts as available, but a
    // missing show hook disables the button.
    report_->setEnabled(reports.show && (!reports.available || reports.available()));
    markAll_ = new QPushButton(QStringLiteral("Mark All"), window);
    markAll_->setObjectName(QStringLiteral("markAllButton"));
    unmarkAll_ = new QPushButton(QStringLiteral("Unmark All"), window);
    unmarkAll_->setObjectName(QStringLiteral("unmarkAllButton"));
    settings_ = new QPushButton(QStringLiteral("Settings"), window);
    settings_->setObjectName(QStringLiteral("settingsButton"));
    print_ = new QCheckBox(QStringLiteral("Mark invoices \"To be printed\""), window);
    print_->setObjectName(QStringLiteral("print"));
    assess_ = new QPushButton(QStringLiteral("Assess Charges"), window);
    assess_->setObjectName(QStringLiteral("assessButton"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), window);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Adds the buttons in this order. After Settings come the stretch and the print check box,
    // which pushes the check box, Assess and Cancel to the right edge.
    for (QPushButton* b : {report_, markAll_, unmarkAll_, settings_, assess_, cancel_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (b == settings_) {
            buttons->addStretch(1);
            buttons->addWidget(print_);
        }
    }
    // MarkAll changes only the model; refreshRows makes the new ticks visible.
    connect(markAll_, &QPushButton::clicked, this, [this] {
        model_->MarkAll(true);
        refreshRows();
    });
    connect(unmarkAll_, &QPushButton::clicked, this, [this] {
        model_->MarkAll(false);
        refreshRows();
    });
    connect(report_, &QPushButton::clicked, this, &FinChrgWindowController::reportClicked);
    connect(settings_, &QPushButton::clicked, this, [] { ShowPreferencesInTab(kFinanceChargePane, 0); });
    connect(assess_, &QPushButton::clicked, this, &FinChrgWindowController::assessClicked);
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    // This signal also fires when code fills the grid, which is why refreshRows raises refreshing_
    // while it works.
    connect(grid_, &QTableWidget::cellChanged, this, &FinChrgWindowController::cellChanged);
    connect(account_, &entries::TFComboBox::editingAccepted, this, &FinChrgWindowController::accountChosen);
    // editingFinished also comes when the field merely loses focus, so dateChanged compares with
    // the model before it recomputes.
    connect(date_, &QLineEdit::editingFinished, this, &FinChrgWindowController::dateChanged);
    connect(print_, &QCheckBox::toggled, this, [this](bool on) { model_->print = on; });
    window->resize(860, 420);
}

// Recomputes at once without carrying edits over, unlike rebuildSoon. After a failed Build the
// user is warned and the grid still shows whatever rows the model has.
void FinChrgWindowController::rebuild() {
    if (!model_->Build()) {
        WarnMsg(QStringLiteral("The overdue balances could not be read."));
    }
    refreshRows();
}

// Writes the whole model to the widgets. Call it after each change to the model, or the screen
// shows old values.
void FinChrgWindowController::refreshRows() {
    // Each setItem below raises cellChanged; without this flag those calls would be taken for user
    // edits and would start another refresh inside this one.
    refreshing_ = true;
    FinChrgModel& m = *model_;
    const QString accountName =
        m.Account() > 0 ? EdListItemToNSString(EdListTypeToList(kAccntsListID), m.Account()) : QString();
    accountSource_->selectItemWithEdlistItemString(accountName);
    accountSource_->loadComboList();
    account_->setText(accountName);
    date_->setDateType(m.Date());
    print_->setChecked(m.print);
    const auto& rows = m.Rows();
    grid_->setRowCount(int(rows.size()));
    // Makes a cell that can be neither edited nor selected: ItemIsEnabled is its only flag.
    const auto fixed = [](const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(align);
        return item;
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        const FinChrgRow& row = rows[size_t(r)];
        auto* assess = new QTableWidgetItem();
        assess->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        assess->setCheckState(row.assess ? Qt::Checked : Qt::Unchecked);
        // The grid owns its items and deletes the one being replaced, so new items can be set on
        // every refresh.
        grid_->setItem(r, kAssess, assess);
        grid_->setItem(r, kLastCharge,
                       fixed(row.lastCharge.IsZero() ? QString() : DateToNSString(row.lastCharge)));
        grid_->setItem(r, kCustomer, fixed(m.Text(size_t(r))));
        grid_->setItem(r, kOverdue, fixed(money(row.overdue), Qt::AlignRight | Qt::AlignVCenter));
        auto* charge = new QTableWidgetItem(money(m.Shown(size_t(r))));
        charge->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A new table item is editable by default; leaving only the enabled flag stops the user
        // from typing a charge in this row.
        if (row.noCharge) {
            charge->setFlags(Qt::ItemIsEnabled);
        }
        grid_->setItem(r, kCharge, charge);
    }
    const bool any = !rows.empty();
    // With no rows there is nothing to tick, so both buttons are disabled.
    markAll_->setEnabled(any);
    unmarkAll_->setEnabled(any);
    refreshing_ = false;
}

// Takes a user's tick or typed charge into the model. Grid row numbers are used directly as model
// indexes, which holds because refreshRows fills the grid in the order of Rows().
void FinChrgWindowController::cellChanged(int row, int column) {
    if (refreshing_ || row < 0 || size_t(row) >= model_->Rows().size()) {
        return;
    }
    if (column == kAssess) {
        model_->SetAssess(size_t(row), grid_->item(row, kAssess)->checkState() == Qt::Checked);
    } else if (column == kCharge) {
        QString text = grid_->item(row, kCharge)->text().trimmed();
        long error = 0;
        // Clearing the cell removes the typed charge, which is different from entering a zero.
        if (text.isEmpty()) {
            model_->SetEnteredCharge(size_t(row), std::nullopt);
        } else if (LegalAmount(text, 0, true, &error)) {
            model_->SetEnteredCharge(size_t(row), NSString2Bal(text));
        }
    }
    // Also runs after text that LegalAmount rejects: the model was not changed, so the cell goes
    // back to the figure it had before.
    refreshRows();
}

void FinChrgWindowController::accountChosen() {
    const int16_t chosen = int16_t(accountSource_->lastSelectedEdListItemIndex());
    // Ignores an index of 0 or below and the account already shown, so accepting the field
    // unchanged does not rebuild the rows and lose edits.
    if (chosen > 0 && chosen != model_->Account()) {
        model_->SetAccount(chosen);
        rebuild();
    }
}

void FinChrgWindowController::dateChanged() {
    const DateType date = DateExt::dateType(date_->date());
    // A zero date or the model's own date changes nothing, and the rows and edits stay as they
    // are.
    if (date.Get() == 0 || date.Get() == model_->Date().Get()) {
        return;
    }
    model_->SetDate(date);
    rebuild();
}

void FinChrgWindowController::assessClicked() {
    // Takes over a date still in the field, so that the closing date check and the recording both
    // use the date on screen.
    dateChanged();
    const DateType date = model_->Date();
    if (!PasswordTransAvailable(kClosingDateCheck, 0, QDate(), DateExt::dateWithDateType(&date).date())) {
        return;
    }
    const int16_t rec = PrefGetPref()->requireAccnts();
    // Stops only if both hold: accounts are required and no finance charge account is set. Without
    // the requirement the recording goes on.
    if (PrefGetPref()->finChrgAccnt() == 0 && rec) {
        WarnMsg(2000, 278);
        return;
    }
    int16_t failed = 0;
    // Set around Record so that the notices of its own invoices do not rebuild the rows while it
    // works or replace the user's choices if it fails.
    busy_ = true;
    const int16_t answer = model_->Record(&failed);
    busy_ = false;
    // Zero means success and closes the window. Any other answer leaves it open without a rebuild,
    // so the ticks and typed charges remain for another try.
    if (answer == 0) {
        close();
        return;
    }
    // The customer is named only if Record reported a positive number and the list has a name for
    // it; otherwise the general message is used.
    const Name* name = failed > 0 ? ListName(failed) : nullptr;
    WarnMsg(
        name ? QStringLiteral("No finance charges were recorded: the invoice for %1 could not be recorded. "
                              "Your choices are still in the window.")
                   .arg(name->name)
             : QStringLiteral("No finance charges were recorded: the company file did not take them. Your "
                              "choices are still in the window."));
}

// A stored account of 0 goes through the menu command instead. The constant that names the
// window's lock is also the command number here, and an empty window reference is passed when no
// main window service is set.
void FinChrgBatchCommand::Execute() {
    if (const int16_t accnt = ReplayAccnt())
        FinChrgWindowController::assessFinanceCharges(accnt);
    else
        DoMenuCommand(kFinChrgLock,
                      menuCommandServices().mainWindow ? menuCommandServices().mainWindow() : TFWindowRef());
}

// The new command starts with account 0, the default constructor's value.
std::unique_ptr<BatchCommand> FinChrgBatchHandler::NewBatchCommand() {
    return std::make_unique<FinChrgBatchCommand>();
}

// Can be called again without harm to the batch handler: it is static, created on the first call
// and kept until the program ends. The menu handler is simply set again.
void InstallFinanceChargesWindow() {
    static std::unique_ptr<FinChrgBatchHandler> handler;
    if (!handler)
        handler = std::make_unique<FinChrgBatchHandler>();
    MenuCommandHandlers::shared().setHandler(QStringLiteral("AssessFinanceCharges"), [](int32_t accnt) {
        FinChrgWindowController::assessFinanceCharges(int16_t(accnt));
    });
}
