/*
 * Shows the rules that rename downloaded payees in a searchable list and edits one rule at a time
 * in a modal sheet. The list works on snapshots: reload() reads the rows through a new connection,
 * refilter() copies the matching ones to m_shown, and a table row number is an index into m_shown.
 * The sheet and the deletion take just the object id from such a row and look the rule up again in
 * a context of their own. A save reported by the store's save hub makes the list read itself
 * again. Buttons, double-click and menu commands end in the same three methods, newPayee(),
 * editSelected() and deleteSelected().
 */
#include "banking/ui/PayeeAliasWindows.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "banking/PayeeAlias.h"
#include "banking/TFDownloadSession.h"
#include "banking/ui/DLTWindowController.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/TFComboBox.h"
#include "lists/kinds/EdListName.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace banking {

namespace {

const QString kLock = QStringLiteral("Renaming Rules");
// Menu items carry these numbers twice: as the command sent to the window procedure and inside the
// action's object name, which retitleMenus() looks for.
constexpr int32_t kEditCommand = 114;
constexpr int32_t kNewCommand = 116;
constexpr int32_t kDeleteCommand = 117;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// The one list window, or null. QPointer clears itself when the window is destroyed, so callers
// can test it without a dangling pointer.
QPointer<PayeeAliasListController>& instance() {
    static QPointer<PayeeAliasListController> window;
    return window;
}

// An alert on the window, or on its own when there is none; the button pressed.
int showAlert(QWidget* parent, const QString& message, const QString& info, QStringList buttons,
              int16_t kind = 2) {
    AlertRequest alert;
    alert.kind = kind;
    alert.message = message;
    alert.informativeText = info;
    alert.hasInformativeText = !info.isEmpty();
    alert.buttons = std::move(buttons);
    // Buttons are numbered from 1, so with OK and Cancel the Escape key answers 2, and
    // confirmDelete() compares with 1 for OK. A lone button gets 0. The count is read from
    // alert.buttons because the parameter has already been moved from.
    alert.escapeButton = alert.buttons.size() > 1 ? 2 : 0;
    alert.sheetParent = parent;
    return TFAlertPresenter().present(alert).button;
}

// The cast gives null when the window belongs to another controller or to none, and each branch
// tests for that, so such messages fall through to the default procedure. A command that
// handleMenuCommand() doesn't know goes the same way.
WinWord payeeAliasWindowProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                             TFDefWindowProc def) {
    auto* self = dynamic_cast<PayeeAliasListController*>(TFWindowController::controllerOf(window));
    if (self && message == kWMCommand && self->handleMenuCommand(int32_t(lParam)))
        return 1;
    // Closing every window (closing the company): nothing of its own is left to save.
    if (self && message == kWMSaveAndClose) {
        self->close();
        return 0;
    }
    // lParam carries a pointer to the menu item here, so zero is ruled out before the cast.
    // Returning 1 enables the item; a refused one is left to the default procedure.
    if (self && message == kWMValidateMenu && lParam) {
        auto* item = reinterpret_cast<TFValidatedItem*>(lParam);
        if (self->validatesMenuCommand(item->tag()))
            return 1;
    }
    return def ? def(window, message, wParam, lParam) : 0;
}

} // namespace

// Without a current user access is granted, as it is for an administrator or a user with at least
// one of the two roles. The alert is part of the check, so a caller that gets false need not tell
// the user anything more.
bool BankingAccessAllowed() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    if (!user || user->isAdmin ||
        UsersMgr::sharedInstance().checkCurrentUserForRoles({kAdminRoleType, kSensitiveAccountingRoleType}) >
            0)
        return true;
    showAlert(nullptr, loc("You don't have access to online banking."),
              loc("Your Tallyfold user account needs the Sensitive Accounting permission to access online "
                  "banking. Talk to your Tallyfold Administrator about assigning this permission to your "
                  "account"),
              {loc("OK")}, 0);
    return false;
}

// ---- The rule sheet

PayeeAliasEdit::PayeeAliasEdit(const store::ObjectPtr& rule, QWidget* parent)
    : QDialog(parent), m_connection(DLTConnection::newDLTConnection()) {
    setObjectName(QStringLiteral("EditPayeeAlias"));
    store::Context* context = m_connection ? m_connection->managedObjectContext() : nullptr;
    // A temporary id belongs to an object that was not saved yet, which another context can't look
    // up. m_rule then stays null, and runSheet() returns false without showing the sheet.
    if (context && rule && !rule->objectId().isTemporary())
        m_rule = context->existingObject(rule->objectId());
    // The new rule exists in the sheet's context from the start, so the controls can write to it
    // as they do to an existing one. Nothing reaches the file before save().
    if (context && !rule) {
        m_rule = context->insert(cPayeeAliasTableID);
        m_rule->setValue(u"matchPattern", int(kMatchContains));
        m_rule->setValue(u"neverRename", false);
    }
    setWindowTitle(rule ? loc("Edit Renaming Rule") : loc("New Renaming Rule"));
    build();
    // The observer captures this, which is why the destructor has to remove its token.
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        NOTIFY_EDLISTDELETE, [this](const TFNotice&) { namesChanged(); }));
}

PayeeAliasEdit::~PayeeAliasEdit() {
    for (NotificationCenter::Token token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
    // The box is a child widget and is destroyed by the QWidget base after the members, so
    // m_source is gone before it. Detaching the source first keeps the box from using a freed
    // object.
    if (m_names)
        m_names->setDataSource(nullptr);
}

// Fills the controls from the rule first and connects the signals last, so that setting the
// starting values doesn't write them back to the rule. Needs m_rule to be set by the constructor.
void PayeeAliasEdit::build() {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    const PayeeAlias alias(m_rule);
    m_payee = new QLineEdit(alias.inputName(), this);
    m_payee->setObjectName(QStringLiteral("payeeField"));
    m_payee->setMinimumWidth(280);
    form->addRow(loc("Downloaded payee:"), m_payee);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kindPopup"));
    const std::pair<const char*, int> kinds[] = {{"Begins with", kMatchBeginsWith},
                                                 {"Ends with", kMatchEndsWith},
                                                 {"Contains", kMatchContains},
                                                 {"Exactly matches", kMatchExactly}};
    // The kind's number travels as item data and is read back with currentData(), so neither the
    // order of the entries nor their translation matters to what is stored.
    for (const auto& [title, kind] : kinds)
        m_kind->addItem(loc(title), kind);
    // findText() gives -1 for a description that is not in the list; max() turns that into 0, the
    // "Begins with" entry.
    m_kind->setCurrentIndex(std::max(0, m_kind->findText(alias.matchDescription())));
    form->addRow(loc("Match:"), m_kind);
    layout->addLayout(form);

    m_rename = new QRadioButton(loc("Rename the payee to:"), this);
    m_rename->setObjectName(QStringLiteral("renameButton"));
    m_never = new QRadioButton(loc("Don't rename the payee"), this);
    m_never->setObjectName(QStringLiteral("neverRenameButton"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_rename);
    group->addButton(m_never);
    (alias.neverRename() ? m_never : m_rename)->setChecked(true);
    m_names = new entries::TFComboBox(this);
    m_names->setObjectName(QStringLiteral("nameBox"));
    m_source = std::make_unique<entries::TFEdListComboBoxDataSource>();
    m_source->setEdList(gpNameList(), 0);
    m_source->setDefaultNewNameType(2);
    m_names->setDataSource(m_source.get());
    m_source->registerForNotifications();
    // A rule that doesn't rename shows an empty name box, even if it still has a result from
    // earlier.
    const QString shown = alias.neverRename() ? QString() : alias.payeeName();
    m_source->selectItemWithEdlistItemString(shown);
    m_source->loadComboList();
    m_names->setText(shown);
    auto* rename = new QHBoxLayout();
    rename->addWidget(m_rename);
    rename->addWidget(m_names, 1);
    layout->addLayout(rename);
    layout->addWidget(m_never);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    // OK leads to save() and not straight to accept(), so a failed check leaves the sheet open;
    // save() calls accept() itself once the rule is stored.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One choice may be reported by both signals. customerSelected() compares the number with the
    // last one and ignores the repeat.
    connect(m_names, &entries::TFComboBox::editingAccepted, this, [this] { customerSelected(); });
    connect(m_names, &entries::TFComboBox::popUpRowPicked, this, [this] { customerSelected(); });
    // Switching the radio buttons toggles two of them, one off and one on. Reacting to the one
    // switched on runs renameChanged() once per change.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            renameChanged();
    });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        if (m_rule)
            m_rule->setValue(u"matchPattern", m_kind->currentData().toInt());
    });
    // No name has been picked in the box yet, so the first state of OK is judged from the rule
    // itself. A new rule has no result and does rename, so it starts with OK disabled.
    const store::ObjectPtr result = alias.result();
    m_ok->setEnabled(alias.neverRename() || (result && !result->value(u"name").toString().isEmpty()));
}

bool PayeeAliasEdit::runSheet() {
    // The modality has to be set before exec(), which keeps a window-modal setting but would
    // otherwise make the dialog application-modal. With a parent, just that window is blocked.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return m_rule && exec() == QDialog::Accepted;
}

void PayeeAliasEdit::setPayee(const QString& text) {
    m_payee->setText(text);
}

// The list number of the name chosen in the box; 0 means that the text stands for no name.
int32_t PayeeAliasEdit::boxNameNumber() const {
    return m_source ? m_source->lastSelectedEdListItemIndex() : 0;
}

// Follows the box's number. Going from 0 to 57, say, remembers 57, links the rule to that name and
// enables OK; a second signal with 57 returns at once, and a return to 0 disables OK.
void PayeeAliasEdit::customerSelected() {
    const int32_t number = boxNameNumber();
    if (number == m_remembered)
        return;
    m_remembered = number;
    if (number == 0) {
        m_ok->setEnabled(false);
        return;
    }
    // The name is fetched through the sheet's own context, the one m_rule lives in, so both ends
    // of the relation belong together.
    if (m_rule && m_connection)
        m_rule->setToOne(u"result",
                         store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), number,
                                                                     *m_connection->managedObjectContext()));
    m_ok->setEnabled(true);
}

void PayeeAliasEdit::renameChanged() {
    if (m_rule)
        m_rule->setValue(u"neverRename", m_never->isChecked());
    updateOK();
}

void PayeeAliasEdit::updateOK() {
    m_ok->setEnabled(m_never->isChecked() || m_remembered != 0);
}

void PayeeAliasEdit::namesChanged() {
    // A name deleted while the sheet is open: the box's text may name nothing any more.
    m_source->unconditionalReloadComboList();
    // A rule that doesn't rename needs no name, and a number other than 0 after the reload means
    // that the box still names something. In both cases the deletion doesn't concern this sheet.
    if (m_never->isChecked() || boxNameNumber() != 0)
        return;
    // Forgetting the number also makes the next name picked count as a change in
    // customerSelected().
    m_remembered = 0;
    m_ok->setEnabled(false);
}

// Works in a fixed order: finish the editing, check, write the values, save, close. Each failure
// returns false with the sheet still open.
bool PayeeAliasEdit::save() {
    if (!m_rule || !m_connection)
        return false;
    // Ends the editing of the field that has the keyboard.
    if (auto* focused = qobject_cast<entries::TFComboBox*>(focusWidget()); focused && !focused->endEditing())
        return false;
    const QString text = m_payee->text();
    store::Context& context = *m_connection->managedObjectContext();
    // The number is read after the box has ended its editing, so a name just typed is taken into
    // account. For a rule that doesn't rename, 0 is passed whatever the box holds.
    const PayeeAliasCheck check = PayeeAliasChecks(context, m_rule, text, m_never->isChecked(),
                                                   m_never->isChecked() ? 0 : boxNameNumber());
    if (check.noValidName)
        m_names->setText(QString());
    // All messages are shown, one alert each, before the verdict is asked for, so the user learns
    // of several problems in one attempt.
    for (const QString& message : check.messages())
        showAlert(this, message, {}, {loc("OK")});
    if (!check.passed())
        return false;
    // The payee text has no handler that writes it while typing; this is where it enters the rule.
    // Kind and rename choice are written again, so the stored rule matches the controls even if no
    // change signal came.
    m_rule->setValue(u"inputName", text);
    m_rule->setValue(u"matchPattern", m_kind->currentData().toInt());
    m_rule->setValue(u"neverRename", m_never->isChecked());
    if (!m_never->isChecked())
        m_rule->setToOne(u"result", store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"),
                                                                                boxNameNumber(), context));
    store::Error error;
    if (!context.save(&error)) {
        context.rollback();
        showAlert(this, loc("The renaming rule could not be saved."), error.description(), {loc("OK")});
        return false;
    }
    // Comes after the successful save, since runSheet() reports an accepted dialog as a saved
    // rule.
    accept();
    return true;
}

// ---- The list window

PayeeAliasListController* PayeeAliasListController::existingInstance() {
    return instance();
}

// An existing window is returned without a new access check. Otherwise the order matters: without
// a company no access alert appears, and the lock is requested last, so a refused user doesn't
// take it. An empty lock name means it was not granted.
PayeeAliasListController* PayeeAliasListController::sharedInstance() {
    if (instance())
        return instance();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !BankingAccessAllowed())
        return nullptr;
    const QString lock = doc->requestFeatureLockName(kLock);
    if (lock.isEmpty())
        return nullptr;
    auto* made = new PayeeAliasListController(doc, lock);
    // The document keeps the lock together with the window it belongs to; the constructor's close
    // handler tells the document when that window goes.
    doc->storeFeatureLock(lock, made);
    made->setReleasedWhenClosed(true);
    instance() = made;
    return made;
}

PayeeAliasListController* PayeeAliasListController::showPayeeAliases() {
    PayeeAliasListController* window = sharedInstance();
    if (window)
        window->showWindow();
    return window;
}

void PayeeAliasListController::install() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showPayeeAliases:"),
                                             [](int32_t) { showPayeeAliases(); });
}

// The lock name is not needed here because sharedInstance() hands it to the document. build() has
// to run before reload(), which fills the model and table it creates.
PayeeAliasListController::PayeeAliasListController(TFCompanyFileDoc* doc, const QString&)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), QStringLiteral("PayeeAliasesList")),
      m_doc(doc) {
    build();
    auto extra = std::make_unique<WinExtra>();
    extra->proc = payeeAliasWindowProc;
    // Closed with the other windows when every window closes.
    extra->windowType = kWinTypeForm;
    AttachWinExtra(widget(), std::move(extra));
    setFrameAutosaveName(QStringLiteral("PayeeAliasList"));
    connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this, [this] {
        // Saves come in runs; the list is read again once after them.
        if (std::exchange(m_reloadPending, true))
            return;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the reload, so that a save arriving from then on schedules a new one.
            m_reloadPending = false;
            reload();
        });
    });
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        if (m_doc)
            m_doc->windowWillClose(this);
        // The pointer is given up at closing, before the object is necessarily deleted, so a new
        // window can be made meanwhile. The comparison keeps an old window from clearing the
        // pointer to its successor.
        if (instance() == this)
            instance() = nullptr;
    });
    reload();
    // The zero timer runs from the event loop, when the constructor has finished and the window is
    // complete.
    QTimer::singleShot(0, this, [this] { trackMainMenuBar([this] { retitleMenus(); }); });
}

// Covers a window that is destroyed without having been closed.
PayeeAliasListController::~PayeeAliasListController() {
    if (instance() == this)
        instance() = nullptr;
}

void PayeeAliasListController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Renaming Rules"));
    window->setObjectName(QStringLiteral("PayeeAliasesList"));
    window->resize(560, 360);
    auto* layout = new QVBoxLayout(window);
    m_search = new QLineEdit(window);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(loc("Search"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });

    m_model = new QStandardItemModel(0, 3, window);
    m_model->setHorizontalHeaderLabels({loc("Downloaded Payee"), loc("Match"), loc("Rename To")});
    m_table = new QTableView(window);
    m_table->setObjectName(QStringLiteral("ruleTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    connect(m_table, &QTableView::doubleClicked, this, [this] { editSelected(); });
    // The table gets its selection model from setModel(), so this connection must come after it;
    // setting another model later would leave it attached to the old selection.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateButtons(); });

    auto* buttons = new QHBoxLayout();
    auto button = [&](const char* title, const char* name) {
        auto* b = new QPushButton(loc(title), window);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_new = button("New...", "newButton");
    m_edit = button("Edit...", "editButton");
    m_delete = button("Delete", "deleteButton");
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, [this] { newPayee(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editSelected(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    updateButtons();
}

// A new connection each time reads what is saved now. Without a connection the list becomes empty
// instead of keeping old rows.
void PayeeAliasListController::reload() {
    const auto connection = DLTConnection::newDLTConnection();
    m_rows = connection ? PayeeAliasRows(*connection->managedObjectContext()) : std::vector<PayeeAliasRow>();
    refilter();
}

// Rebuilds m_shown and the table together, in the same order, and keeps the selection by object
// id, since a rule's row number changes with the search text. A selected rule that the search
// hides ends up unselected.
void PayeeAliasListController::refilter() {
    const int row = selectedRow();
    // Has to be taken before m_shown is cleared, as the row number means nothing afterwards.
    const store::ObjectId kept = row >= 0 ? m_shown[size_t(row)].rule->objectId() : store::ObjectId();
    const QString search = m_search->text();
    m_shown.clear();
    for (const PayeeAliasRow& r : m_rows)
        if (PayeeAliasFilterAccepts(r, search))
            m_shown.push_back(r);
    m_model->setRowCount(0);
    for (const PayeeAliasRow& r : m_shown)
        m_model->appendRow({new QStandardItem(r.inputName), new QStandardItem(r.matchDescription),
                            new QStandardItem(r.payeeName)});
    for (size_t i = 0; i < m_shown.size(); ++i)
        if (!kept.isNull() && m_shown[i].rule->objectId() == kept)
            m_table->selectRow(int(i));
    updateButtons();
}

int PayeeAliasListController::selectedRow() const {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.front().row();
    // m_shown is refilled before the table, so the two can differ for a moment. With row 4 still
    // selected and two rules left, 4 is out of range and the result is -1, not an index past the
    // end.
    return row >= 0 && row < int(m_shown.size()) ? row : -1;
}

void PayeeAliasListController::updateButtons() {
    const bool selected = selectedRow() >= 0;
    m_edit->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void PayeeAliasListController::newPayee() {
    // A null rule makes the sheet create one. The payee below is just a proposal in the text field
    // and is stored if the user presses OK.
    PayeeAliasEdit sheet(nullptr, widget());
    // The downloaded-transactions window's selected row that no rule renames gives the payee.
    if (DLTWindowController* dlt = DLTWindowController::existingInstance())
        if (const DLTTransaction* row = dlt->model().getCurrentlySelectedTransaction();
            row && row->payeeAliasID.isNull())
            sheet.setPayee(row->name);
    if (sheet.runSheet())
        reload();
}

void PayeeAliasListController::editSelected() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // The sheet holds its own object for the rule, so a reload while it is open may replace
    // m_shown without harm to it.
    PayeeAliasEdit sheet(m_shown[size_t(row)].rule, widget());
    if (sheet.runSheet())
        reload();
}

void PayeeAliasListController::deleteSelected() {
    if (selectedRow() < 0)
        return;
    // The question appears from the event loop, after the click or menu command has returned. The
    // timer is bound to this window, so it lapses if the window is destroyed first.
    QTimer::singleShot(100, this, [this] { confirmDelete(); });
}

void PayeeAliasListController::confirmDelete() {
    if (showAlert(widget(), loc("Delete the selected renaming rule?"), {}, {loc("OK"), loc("Cancel")}, 2) !=
        1)
        return;
    // The selection is read again because the list may have been reloaded while the alert was up.
    const int row = selectedRow();
    if (row < 0)
        return;
    // Copied before the selection is cleared and the list reloaded; from here on the row itself is
    // no longer needed.
    const store::ObjectId id = m_shown[size_t(row)].rule->objectId();
    m_table->clearSelection();
    const auto connection = DLTConnection::newDLTConnection();
    store::Context* context = connection ? connection->managedObjectContext() : nullptr;
    // Null when the rule has been deleted elsewhere in the meantime; then there is nothing left to
    // do.
    const store::ObjectPtr rule = context ? context->existingObject(id) : nullptr;
    if (!rule)
        return;
    context->deleteObject(rule);
    store::Error error;
    if (!context->save(&error)) {
        context->rollback();
        showAlert(widget(), loc("The renaming rule could not be deleted."), error.description(), {loc("OK")});
    }
    // Runs after a failed deletion too, so the table shows what the file really holds.
    reload();
}

// Same conditions as the buttons: New at any time, Edit and Delete with a row selected.
bool PayeeAliasListController::validatesMenuCommand(int32_t tag) const {
    if (tag == kNewCommand)
        return true;
    return (tag == kEditCommand || tag == kDeleteCommand) && selectedRow() >= 0;
}

// True means that the command belongs to this window, even if nothing was selected and the method
// returned without effect.
bool PayeeAliasListController::handleMenuCommand(int32_t tag) {
    switch (tag) {
    case kEditCommand:
        editSelected();
        return true;
    case kNewCommand:
        newPayee();
        return true;
    case kDeleteCommand:
        deleteSelected();
        return true;
    default:
        return false;
    }
}

void PayeeAliasListController::retitleMenus() {
    // The menus are shared with other windows, so the titles are changed just while this window is
    // the key one.
    if (KeyGlueWindow() != widget())
        return;
    const std::pair<int32_t, const char*> titles[] = {
        {kEditCommand, "Edit Rule"}, {kNewCommand, "New Rule"}, {kDeleteCommand, "Delete Rule"}};
    // An item is recognized by its object name, for example "command114" for Edit Rule, not by its
    // title, which changes here.
    for (const QPointer<QMenu>& menu : trackedMenus())
        for (const auto& [tag, title] : titles)
            for (QAction* action : menu->actions())
                if (action->objectName() == QStringLiteral("command%1").arg(tag)) {
                    updateMenuItem(action, loc(title));
                    action->setEnabled(validatesMenuCommand(tag));
                }
}

} // namespace banking
