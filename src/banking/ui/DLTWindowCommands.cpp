// The downloaded-transactions window's commands on the selected rows (adding, matching, unmatching,
// deleting, the payee and account cells), the register entry of a row, statement files, and the hooks
// that let the program reach the window.

#include "banking/ui/DLTWindowController.h"

#include "app/document/CompanyFiles.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "banking/DLTAdding.h"
#include "banking/FIDownloadController.h"
#include "banking/FidirModel.h"
#include "banking/TFDownloadSession.h"
#include "banking/ui/MatchWindowController.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "dict/BatchCommand.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListName.h"
#include "records/RecordEntity.h"
#include "registers/RegWindows.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCborMap>
#include <QCborValue>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace banking {

namespace {

// encodeWithCoder() writes this name under "$class" and the factory registered in install()
// compares against it, so archives already stored are recognised only while the value stays the
// same.
const QString kStoredCommandClass = QStringLiteral("DLTWindowStoredCommand");

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// Read anew at each call, so a changed setting counts from the next add or restore. When it is
// false, the callers take the matched rows out of the list after their work.
bool showMatched() {
    return UserDefaults::standardUserDefaults()
        .objectForKey(QStringLiteral("showMatchedInDLTWindow"))
        .toBool();
}

// Gives 0 when the master has no stored object or no first line; otherwise the record number that
// recordRowsDirectly() needs besides the master's to tie a downloaded row to its register entry.
uint32_t firstLineOf(uint32_t master, store::TFCoreDataAccess& connection) {
    const store::ObjectPtr header = store::TFCoreDataAccessHelper::moForTableID(
        QStringLiteral("masters"), int32_t(master), *connection.managedObjectContext());
    const store::ObjectPtr line = header ? header->toOne(u"firstTargMO") : nullptr;
    return line ? line->value(u"recNum").toUInt() : 0u;
}

// One store transaction on a new connection of online banking; a commit error goes to the log.
template <class Work>
void inTransaction(Work work) {
    // Without a connection the work is skipped and the caller is not told, so a result the work
    // fills in needs a starting value. In doMatch(), for example, the code then stays 0 and no
    // alert appears.
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return;
    store::BeginTransaction(*connection);
    work(*connection);
    const store::Error error = store::EndTransaction(*connection, true);
    if (error.isSet())
        DebugPrint(QStringLiteral("got error = %1\n").arg(error.description()));
}

// The command has no state of its own: its archive holds just the class name, and reading one back
// simply makes a new object.
class DLTWindowStoredCommand : public StoredCommand {
public:
    bool canExecute() override {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        return doc && !doc->isMultiUser();
    }
    void execute() override { PerformDocumentAction(QStringLiteral("showDLTWindow:"), nullptr); }
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), kStoredCommandClass);
        return archive.toCborValue().toCbor();
    }
};

} // namespace

std::unique_ptr<StoredCommand> DLTWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<DLTWindowStoredCommand>();
}

// ---- Adding

void DLTWindowController::doAddOneToRegister() {
    // Ends a cell edit first, so that what was typed counts.
    m_add->setFocus();
    const DLTAccountEntry* account = currentAccount();
    // The state stays kDLTWindowStateAddingToRegister for as long as a row waits in the register's
    // entry, so a second press in the meantime ends here and cannot start another entry over the
    // first.
    if (!account || m_state != kDLTWindowStateNormal)
        return;
    m_state = kDLTWindowStateAddingToRegister;
    // Opened before the rows are looked at, because addOneToOldRegister() gives up when
    // RegFindWindow() finds no register for the account.
    RegCreateAccntWindow(int16_t(account->accountRecNum));
    std::vector<DLTTransaction*> rows;
    for (const int index : m_model->getSelectionIndexes())
        if (DLTTransaction* row = m_model->getTransactionFromSortedIndex(index))
            rows.push_back(row);
    // A single row that cannot be recorded directly goes into the register's own entry for the
    // user to finish. With two or more rows that is not possible, so they are all recorded
    // directly below.
    if (rows.size() == 1) {
        const auto connection = DLTConnection::newDLTConnection();
        if (!connection || !DLTRecordsDirectly(*rows.front(), *connection)) {
            // On success the method leaves with the state still at adding; finishRegisterEntry()
            // or handleRegRestore() sets it back to normal later.
            if (addOneToOldRegister()) {
                updateButtonActiveStates();
                return;
            }
            // Nothing was entered: the window does not wait for the register.
            m_state = kDLTWindowStateNormal;
            updateButtonActiveStates();
            return;
        }
    }
    recordRowsDirectly(rows);
    if (rows.size() == 1)
        m_model->moveSelection();
    m_rowBeingAdded = nullptr;
    m_state = kDLTWindowStateNormal;
    updateButtonActiveStates();
    if (!showMatched())
        m_model->removeMatchedTransactions();
}

// Shared by the single add and addMultiple(). Rows that are already matched or have no account are
// passed over, and a row that fails shows its alert without stopping the ones after it. An account
// number of 0 or below records nothing.
void DLTWindowController::recordRowsDirectly(const std::vector<DLTTransaction*>& rows) {
    const int16_t account = int16_t(getCurrentAccountNum());
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection || account <= 0)
        return;
    // The rows are named before any is recorded: each recording may rearrange them.
    std::vector<DLTRow> held;
    // The rows are held in the order of the display list, not of the argument: if C and A are
    // passed and the list shows A before C, A is recorded first. A row no longer in the list drops
    // out.
    for (const DLTRow& row : m_model->displayListArray())
        if (std::find(rows.begin(), rows.end(), row.get()) != rows.end())
            held.push_back(row);
    // The status is tested here and not while collecting, so a row whose status changed during an
    // earlier recording is not entered a second time.
    for (const DLTRow& row : held) {
        if (row->matchStatus != kDLTNotMatched || row->accountID.isNull())
            continue;
        // A master of 0 means that nothing was entered; the row then keeps its status and can be
        // tried again.
        const uint32_t master = DLTAddNewTransaction(*row, account);
        if (!master) {
            showAlert(DLTCouldNotAddText(*row), QString());
            continue;
        }
        m_model->setTransactionMatchingMaster(*row, master, firstLineOf(master, *connection), *connection);
    }
}

// Takes every row of the sorted list, whatever is selected, and leaves it to recordRowsDirectly()
// to pass over those that are matched or have no account.
void DLTWindowController::addMultiple() {
    std::vector<DLTTransaction*> rows;
    for (int i = 0; i < m_model->arrayController().rowCount(); ++i)
        if (DLTTransaction* row = m_model->getTransactionFromSortedIndex(i))
            rows.push_back(row);
    recordRowsDirectly(rows);
    updateButtonActiveStates();
}

// Copies the row into a new entry of the account's open register and returns while the user still
// has to finish it. True means the entry was handed over; false means that nothing is pending and
// the row is back at not matched.
bool DLTWindowController::addOneToOldRegister() {
    DLTTransaction* row = m_model->getCurrentlySelectedTransaction();
    const int16_t account = int16_t(getCurrentAccountNum());
    FormWinType* form = RegFindWindow(false, account);
    if (!row || !form)
        return false;
    RegDownloadedTx tx;
    tx.datePosted = DateFromQDate(row->datePosted.date());
    tx.amount = NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(row->amount), 0);
    tx.name = row->name;
    tx.checkNumber = row->getCheckNumber();
    tx.memo = row->memo;
    tx.accountName = row->accountName;
    // The row knows its account by store object id, the register by record number, so the id is
    // looked up here. With no id, or no object behind it, tx.accountID keeps its initial value.
    if (auto connection = DLTConnection::newDLTConnection())
        if (const store::ObjectPtr a =
                row->accountID.isNull() ? nullptr
                                        : connection->managedObjectContext()->existingObject(row->accountID))
            tx.accountID = int16_t(a->value(u"recNum").toInt());
    tx.hasPayeeAlias = !row->payeeAliasID.isNull();
    tx.payeeAliasText = row->payeeAliasName;
    QObject* registerWindow = FormWinGetWindow(form);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_addRegister = qobject_cast<QWidget*>(registerWindow);
    // Both observers listen to this one register window only, and closing it counts the same as
    // restoring the entry. They are in place before the register is called, so that a notice sent
    // during that call is not missed.
    m_restoreToken = center.addObserver(
        NOTIFY_REG_RESTORE, [this](const TFNotice&) { handleRegRestore(); }, registerWindow);
    m_closeToken = center.addObserver(
        QString::fromLatin1(kWindowWillCloseNotice), [this](const TFNotice&) { handleRegRestore(); },
        registerWindow);
    // Set before the register is called, since handleRegRestore() finds the row to put back
    // through this member.
    m_rowBeingAdded = row;
    row->matchStatus = kDLTBeingAdded;
    m_model->tableModel().announce(row);
    m_addConnection = RegAddNewTransactionInRegister(account, tx);
    // The second test tells whether the entry already ended during the call. In that case a
    // handler has cleared m_rowBeingAdded and done the cleaning up, and undoing it here again
    // would overwrite the row's outcome.
    if (!m_addConnection && m_rowBeingAdded == row) {
        endRegisterObservation();
        row->matchStatus = kDLTNotMatched;
        m_model->tableModel().announce(row);
        m_rowBeingAdded = nullptr;
        return false;
    }
    return true;
}

// A token of 0 stands for no observer. Because both are zeroed here, the method can be called
// again, or with nothing observed, and then removes nothing.
void DLTWindowController::endRegisterObservation() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (m_restoreToken)
        center.removeObserver(m_restoreToken);
    if (m_closeToken)
        center.removeObserver(m_closeToken);
    m_restoreToken = 0;
    m_closeToken = 0;
    m_addRegister = nullptr;
}

// Ends a register entry without touching the row's matchStatus, unlike handleRegRestore(), which
// sets it back to not matched.
void DLTWindowController::finishRegisterEntry() {
    endRegisterObservation();
    m_rowBeingAdded = nullptr;
    m_addConnection = nullptr;
    m_state = kDLTWindowStateNormal;
    // A window that is hidden by now is not brought up again just because the entry ended.
    if (widget()->isVisible())
        CompanyWindowArea::show(widget(), true);
}

// The entry was restored or its register closed, so the row becomes unmatched again and loses its
// target. Observation ends first, so that a close following a restore does not run this twice.
void DLTWindowController::handleRegRestore() {
    endRegisterObservation();
    m_addConnection = nullptr;
    m_state = kDLTWindowStateNormal;
    if (DLTTransaction* row = m_rowBeingAdded) {
        row->matchStatus = kDLTNotMatched;
        row->currentTarg = 0;
        m_model->tableModel().announce(row);
        m_rowBeingAdded = nullptr;
    }
    // A matching pass marked as pending is made up for now that no row is being added. The state
    // says matching only while the values are assigned.
    if (m_saves.matchingPending() && m_state == kDLTWindowStateNormal) {
        inTransaction([this](store::TFCoreDataAccess& connection) {
            m_model->createMatcher(connection);
            m_state = kDLTWindowStateMatching;
            m_model->assignMatchValuesToTransactionsUsingConnection(connection);
            m_state = kDLTWindowStateNormal;
        });
        // The matcher was made for this one pass and goes once the transaction has ended. Clearing
        // the pending mark keeps the next restore from matching again.
        m_model->deleteMatcher();
        m_saves.setMatchingPending(false);
        if (!showMatched())
            m_model->removeMatchedTransactions();
    }
    updateButtonActiveStates();
}

// ---- Matching and deleting

void DLTWindowController::doMatch() {
    m_state = kDLTWindowStateForceMatching;
    if (const DLTAccountEntry* account = currentAccount()) {
        int code = 0;
        inTransaction([&](store::TFCoreDataAccess& connection) {
            code = m_model->forceMatchTransaction(int16_t(account->accountRecNum), connection);
        });
        // The alert waits for an answer, so it comes after inTransaction() has returned and the
        // store transaction is not held open meanwhile. A code of 0 means there is nothing to
        // report.
        if (code != 0)
            showMatchErr(code);
    }
    m_state = kDLTWindowStateNormal;
    updateButtonActiveStates();
    m_table->viewport()->update();
}

// Codes 1, 2 and 3 have their own texts; any other value, say 7, gets the general one. The caller
// filters out 0.
void DLTWindowController::showMatchErr(int code) {
    const char* text = "The transactions contain data that does not match.";
    if (code == 1)
        text = "The amounts do not match.";
    else if (code == 2)
        text = "The check numbers do not match.";
    else if (code == 3)
        text = "You can't match to a transaction that is already matched or cleared.";
    AlertRequest alert;
    alert.kind = 2;
    alert.message = loc("Could not match the selected items.");
    alert.informativeText = loc(text);
    alert.hasInformativeText = true;
    alert.buttons = {loc("OK")};
    TFAlertPresenter().present(alert);
}

void DLTWindowController::doUnmatch() {
    if (currentAccount())
        inTransaction(
            [this](store::TFCoreDataAccess& connection) { m_model->unmatchTransaction(connection); });
    updateButtonActiveStates();
    m_table->viewport()->update();
}

void DLTWindowController::doDelete() {
    inTransaction([this](store::TFCoreDataAccess& connection) {
        m_model->deleteSelectedTransactionsUsingConnection(connection);
    });
    // With no rows left there is nothing for the balance display to refer to, so it is emptied
    // too.
    if (m_model->displayListArray().empty())
        m_balance->clear();
    updateButtonActiveStates();
}

// ---- The payee and account cells

void DLTWindowController::setCellText(int index, int column, const QString& text) {
    DLTTransaction* row = m_model->getTransactionFromSortedIndex(index);
    if (!row)
        return;
    // Compares with the text the cell displays, so leaving the editor without a change neither
    // stores anything nor brings up the question about the renaming rule.
    const QString shown = m_model->arrayController().index(index, column).data(Qt::DisplayRole).toString();
    if (text == shown)
        return;
    if (column == DLTRowsModel::kPayeeColumn) {
        if (!row->payeeAliasName.isNull() && text == row->payeeAliasName)
            return;
        // A payee that came from a renaming rule cannot simply be overwritten: the user decides
        // first whether the row or the rule changes. The sheet's method also stores the result,
        // hence the return.
        if (!row->payeeAliasID.isNull()) {
            showSetPayeeSheet(*row, text);
            return;
        }
    } else if (column != DLTRowsModel::kAccountColumn) {
        return;
    }
    // For example, typing "Cafe" into the payee cell of a row without a rule replaces its "name";
    // in the account column the same text would replace "account". Other columns have returned
    // above.
    const QString key =
        column == DLTRowsModel::kPayeeColumn ? QStringLiteral("name") : QStringLiteral("account");
    if (auto connection = DLTConnection::newDLTConnection())
        m_model->replaceObjectAtIndex(index, key, text, *connection);
    updateButtonActiveStates();
    updatePopupChildWindow();
}

// Applies a new payee to a row that has a renaming rule, in one of two ways: to this row alone,
// which turns the rule's renaming off, or to the rule's result. Cancel changes nothing in the
// store.
bool DLTWindowController::showSetPayeeSheet(DLTTransaction& row, const QString& newValue) {
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return true;
    store::Context& context = *connection->managedObjectContext();
    const store::ObjectPtr rule = context.existingObject(row.payeeAliasID);
    if (!rule) {
        // The rule no longer exists, so the row drops its reference and the next edit is treated
        // as one on a row without a rule.
        row.payeeAliasID = store::ObjectId();
        return true;
    }
    // A rule that already never renames raises no question; the change then goes to this
    // transaction alone.
    const bool renames = !rule->value(u"neverRename").toBool();
    bool changeRule = false;
    if (renames) {
        AlertRequest sheet;
        sheet.kind = 1;
        sheet.message = loc("Change the payee of this transaction?");
        sheet.informativeText =
            loc("A renaming rule gave this transaction its payee. Change the payee of this "
                "transaction only (the rule then no longer renames), or change the rule so "
                "that it gives the new name?");
        sheet.hasInformativeText = true;
        sheet.buttons = {loc("This Transaction Only"), loc("Change the Rule"), loc("Cancel")};
        sheet.escapeButton = 3;
        sheet.sheetParent = widget();
        const int answer = TFAlertPresenter().present(sheet).button;
        if (answer != 1 && answer != 2) {
            // The cell shows the rule's payee again.
            m_model->tableModel().announce(&row);
            return true;
        }
        changeRule = answer == 2;
    }
    if (changeRule) {
        // The rule's result is a link to an entry of the name list, so the typed text must match
        // one exactly. If it is found as item 12, the rule links to it and renames; if not, the
        // link is cleared and neverRename becomes true.
        const int16_t found = gpNameList() ? EdListStringToItem(gpNameList(), 0, newValue, kSearchExact) : -1;
        const store::ObjectPtr name =
            found > 0 ? store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), found, context)
                      : nullptr;
        rule->setToOne(u"result", name);
        rule->setValue(u"neverRename", !name);
    } else {
        // The stored transaction gets the new payee as well as the row in memory, so that the two
        // agree. The stored one may be absent, and then only the row changes.
        if (const store::ObjectPtr stored = row.olbTransForDLTTrans(context))
            stored->setValue(u"originalPayee", newValue);
        row.manualPayeeName = newValue;
        if (renames)
            rule->setValue(u"neverRename", true);
    }
    row.payeeAliasName = newValue;
    // Done before the save, so that store changes it makes through this connection are saved
    // together with those to the rule and the transaction.
    m_model->typeFillOneTransaction(row, *connection);
    store::Error error;
    if (!store::tfSave(context, &error))
        DebugPrint(QStringLiteral("Save error = %1\n").arg(error.description()));
    m_model->tableModel().announce(&row);
    updatePopupChildWindow();
    return true;
}

// ---- Statement files

void DLTWindowController::openWebConnectFile(const QString& path) {
    // The path is only put aside here. fiDirDownloadOk() picks it up once the directory of
    // institutions is there, which judging the file requires.
    setTfoFileName(path);
    openWindowAfterLoadingFiList();
}

void DLTWindowController::openWindowAfterLoadingFiList() {
    // The directory's answer can come after this window has been deleted, for instance by
    // cancelStatementFile(); the guarded pointer is then null and the answer is ignored.
    QPointer<DLTWindowController> self(this);
    // A refresh that lets the window go on at once may still report its end later: the window then has
    // nothing left to wait for.
    m_waitingForDirectory = true;
    const bool now = FIDownloadController::sharedInstance().downloadFiDir([self] {
        if (self && self->m_waitingForDirectory) {
            self->m_waitingForDirectory = false;
            self->fiDirDownloadOk();
        }
    });
    if (now) {
        m_waitingForDirectory = false;
        fiDirDownloadOk();
    }
}

// Continues once the institutions are known. With no file waiting it just shows the window;
// otherwise it reads the file and either passes it on to the match window or reports why it cannot
// be used.
void DLTWindowController::fiDirDownloadOk() {
    const QString path = m_files.waiting();
    if (path.isEmpty()) {
        if (widget()->isVisible())
            refresh();
        showWindowNow();
        return;
    }
    // The session is kept in the member because the reader gets only a plain pointer to it, and
    // tfoFileAlreadyImported() needs it again when the transactions are stored.
    m_session = TFDownloadSession::downloadSessionWithBID(getCurrentBankBIDString(),
                                                          getCurrentBankSettings().accountUserID);
    m_reader.openWebConnectFile(path, m_session.get());
    // Cleared as soon as the reader has the file, so that a later opening of the window does not
    // import it again.
    setTfoFileName(QString());
    // A file can be valid OFX without naming its institution. It is worked out from the directory
    // here, ahead of CheckStatementFile(), which judges the reader as it then stands.
    if (m_reader.isOfxRootValid() && m_reader.bid().isNull())
        m_reader.setBID(StatementFileInstitution(m_reader, FidirModel::sharedInstance()));
    const StatementFileVerdict verdict = CheckStatementFile(m_reader, FidirModel::sharedInstance());
    // Nothing has been stored at this point; that happens in tfoFileAlreadyImported(), after the
    // file's accounts have been associated.
    if (verdict == StatementFileVerdict::Accepted) {
        m_matchWindow->doAssociation();
        return;
    }
    showAlert(loc("Unable to read the statement file."),
              verdict == StatementFileVerdict::Unreadable ? loc("Please contact your financial institution.")
                                                          : loc("Please contact your finanical institution."),
              false);
    // A window made only for the file goes again, with its lock.
    if (!widget()->isVisible())
        cancelStatementFile();
}

void DLTWindowController::cancelStatementFile() {
    setTfoFileName(QString());
    m_session.reset();
    if (widget()->isVisible())
        return;
    windowWillCloseNow();
    // Deletion waits for the event loop, because callers such as fiDirDownloadOk() are still
    // running in this object.
    deleteLater();
}

void DLTWindowController::tfoFileImported(const QString& accountName) {
    tfoFileAlreadyImported(accountName, true);
}

// With saveInDB false it only brings the window to the given account, without storing or a
// summary.
void DLTWindowController::tfoFileAlreadyImported(const QString& accountName, bool saveInDB) {
    int count = 0;
    if (saveInDB && m_session) {
        // The session learns which accounts are valid before store() runs, as the reader was
        // opened with this same session.
        m_session->setValidImportedAccounts(arrayOfAccountDicts());
        count = m_reader.store();
    }
    // The order matters: the account can be selected only once the menu has been loaded, and the
    // summary sheet further down needs a visible window to hang on.
    showWindowNow();
    loadAccountsMenu();
    selectAccount(accountName);
    refresh();
    if (saveInDB)
        showImportSummary(count);
    // The registers the account menu opened (they come forward as they finish showing) stay behind the
    // window the import is shown in.
    QTimer::singleShot(0, this, [this] { CompanyWindowArea::show(widget(), true); });
}

void DLTWindowController::showImportSummary(int count) {
    AlertRequest sheet;
    sheet.kind = 1;
    sheet.message = loc("Import complete");
    // The number is put in as plain text after the translation: a count of 12 reads "12
    // transactions were imported."
    sheet.informativeText =
        loc("%d transactions were imported.").replace(QLatin1String("%d"), QString::number(count));
    sheet.hasInformativeText = true;
    sheet.buttons = importSheetButtons();
    sheet.sheetParent = widget();
    // Buttons count from 1 in the order of importSheetButtons(), so 2 is Accept Matched;
    // reordering that list would change what this test means.
    importSheetDidEnd(TFAlertPresenter().present(sheet).button == 2);
}

QStringList DLTWindowController::importSheetButtons() {
    return {loc("OK"), loc("Accept Matched")};
}

// Matched rows are moved first and the renaming rules counted afterwards, so rules made by the
// move are included in the alert. The count is reset whatever the answer, so the next import
// starts from zero.
void DLTWindowController::importSheetDidEnd(bool acceptMatched) {
    if (acceptMatched)
        if (auto connection = DLTConnection::newDLTConnection())
            m_model->moveMatchedToRegisterWithConnection(*connection);
    if (m_model->numRenamingRulesCreated() > 0)
        showPayeeAlert();
    m_model->resetRenamingRulesCreated();
}

// ---- Reaching the window

void DLTWindowController::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.setHandler(QStringLiteral("showDLTWindow:"), [](int32_t) { showDLTWindow(); });
    handlers.setHandler(QStringLiteral("openWebConnectFile"), [](int32_t) {
        const QString path = WebConnectFileRequest();
        // The request is shared, so it is emptied once copied; otherwise a later command could
        // open the same file again.
        WebConnectFileRequest().clear();
        if (DLTWindowController* window = sharedInstance())
            window->openWebConnectFile(path);
    });
    // A chooser that was set earlier stays in place; the file dialog is only the default.
    if (!webConnectFileChooser())
        webConnectFileChooser() = [] {
            return QFileDialog::getOpenFileName(qobject_cast<QWidget*>(TFAlertPresenter().mainWindow()),
                                                loc("Import Statement File"), QString(),
                                                loc("Statement files (*.tfo *.ofx *.TFO *.OFX)"));
        };
    // Returns false when there is no window to take the file, so the document side can tell that
    // it was not opened.
    DLTDocument::windowOpener() = [](const QString& path) {
        DLTWindowController* window = sharedInstance();
        if (window)
            window->openWebConnectFile(path);
        return window != nullptr;
    };
    documentKindHooks().openStatementFile = [](const QString& path) {
        return DLTDocument::openDocument(path);
    };
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   // An archive of another class yields no command instead of one
                                   // that opens this window.
                                   if (StoredArchiveClass(archive) != kStoredCommandClass)
                                       return nullptr;
                                   return std::make_unique<DLTWindowStoredCommand>();
                               });
}

} // namespace banking
