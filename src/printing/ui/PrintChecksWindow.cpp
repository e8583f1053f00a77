/*
 * Lets the user pick queued checks of one bank account, prints them as a batch, and then asks
 * which printed correctly. The selection window and the confirmation window each show a model that
 * holds the real state: edits go to the model first, and reload() then redraws the table. While
 * the tables are being filled, a flag keeps the change signals from being read as user input. The
 * selection window also holds the company's check printing lock from opening until it closes.
 */
#include "printing/ui/PrintChecksWindow.h"

#include "printing/ui/BatchWindowParts.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/NotificationBus.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using namespace batchwindow;

const QString kToolTip = QStringLiteral(
    "To open a transaction in this list, double-click it. To remove a transaction, select it and press the "
    "Delete key.");

QPointer<PrintChecksWindow>& openDialog() {
    static QPointer<PrintChecksWindow> dialog;
    return dialog;
}

QString nameText(int16_t name) {
    NamesEdList* names = name > 0 ? gpNameList() : nullptr;
    return names ? EdListItemToNSString(names, name) : QString();
}

} // namespace

// ---- The batch
// ---------------------------------------------------------------------------------------------

PrintChecksWindow* PrintChecksWindow::openWindow() {
    return openDialog().data();
}

// Takes the lock first, then the connection, then builds the window. An open window is raised
// before any of this, so a second call does not ask for a lock that this program already holds.
PrintChecksWindow* PrintChecksWindow::openOrRaise() {
    if (PrintChecksWindow* w = openWindow()) {
        w->raise();
        w->activateWindow();
        return w;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // One user of a shared company prints checks at a time; a refused lock opens nothing (the server
    // already told who holds it).
    const QString lock = doc ? doc->requestFeatureLockName(QStringLiteral("Check Printing")) : QString();
    // Without a company document the lock name is empty too, so doc is tested as well to tell that
    // case from a refusal.
    if (doc && lock.isEmpty())
        return nullptr;
    std::shared_ptr<TFConnection> connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection || !connection->managedObjectContext()) {
        // No dialog will exist to hold the lock, so it has to be given back here or it would stay
        // taken.
        if (doc)
            doc->returnFeatureLock(lock);
        return nullptr;
    }
    auto* w = new PrintChecksWindow(std::move(connection), QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog holds the lock until it closes.
    if (doc)
        doc->storeFeatureLock(lock, w);
    // The pointer clears itself when the window is deleted on close, so the next call builds a new
    // window.
    openDialog() = w;
    w->show();
    return w;
}

PrintChecksWindow::PrintChecksWindow(std::shared_ptr<TFConnection> connection, QWidget* parent)
    : QDialog(parent), batch_(std::make_unique<PrintChecksBatch>(std::move(connection))) {
    setObjectName(QStringLiteral("printChecksWindow"));
    setWindowTitle(QStringLiteral("Select Checks to Print"));
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    accounts_ = new QComboBox(this);
    accounts_->setObjectName(QStringLiteral("bankAccount"));
    top->addRow(QStringLiteral("Bank account:"), accounts_);
    layout->addLayout(top);
    auto* hint = new QLabel(QStringLiteral("Select the checks to print, then click OK."), this);
    layout->addWidget(hint);
    table_ = makeTable(
        this, {QString(), QStringLiteral("Date"), QStringLiteral("Payee"), QStringLiteral("Amount")});
    table_->setObjectName(QStringLiteral("checksTable"));
    table_->setToolTip(kToolTip);
    table_->installEventFilter(this);
    layout->addWidget(table_);
    text_ = addFormsText(this, layout);
    auto [all, none, cancel, ok] = addSelectionButtons(this, layout);
    ok_ = ok;
    connect(all, &QPushButton::clicked, this, [this] {
        batch_->selectAll();
        reload();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        batch_->selectNone();
        reload();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(ok_, &QPushButton::clicked, this, &PrintChecksWindow::printChecks);
    // However the dialog ends (Cancel, Escape, the close box), it gives back the lock it holds.
    connect(this, &QDialog::finished, this, [this] {
        // The notice carries this window's pointer, the same window the lock was stored under in
        // openOrRaise().
        NotifyAll(true, QString::fromLatin1(kWindowWillCloseNotice), NoticeValue::pointer(this));
    });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Cells written by reload() emit this signal too. Beyond those, only the tick column means
        // anything to the batch.
        if (loading_ || item->column() != 0)
            return;
        batch_->setSelected(size_t(item->row()), item->checkState() == Qt::Checked);
        updateWindowContent();
    });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Row numbers index the batch directly, so the row is checked against it before use.
        if (row < 0 || size_t(row) >= batch_->rows().size())
            return;
        const CheckBatchRow& r = batch_->rows()[size_t(row)];
        EditTrans(r.master, r.recNum, r.view, nullptr, 0, 0, nullptr);
    });
    fillAccounts();
    // The list follows the company file while the dialog is open.
    connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
            [this](const store::SaveNotice& notice) {
                if (batch_->contextDidSave(notice))
                    reload();
            });
    connect(accounts_, &QComboBox::activated, this, [this](int) { accountPopupSelected(); });
    reload();
    resize(560, 380);
    KeepFrame(this, FrameAutosaveName(QStringLiteral("PrintChecks")));
}

PrintChecksWindow::~PrintChecksWindow() = default;

// Offers the accounts of type 0 that are not hidden, in list order, with the record number as item
// data.
void PrintChecksWindow::fillAccounts() {
    // Keeps the pop-up's index changes during the refill from being signalled.
    const QSignalBlocker block(accounts_);
    accounts_->clear();
    AccntsEdList* list = gpAccntList();
    for (const Accnt& a : GetSpecialListAccess().accountsInListOrder(batch_->connection())) {
        if (a.type != 0 || a.GetIsHidden())
            continue;
        const QString name = list ? EdListItemToNSString(list, int16_t(a.recNum)) : a.name;
        // Falls back on the account's own name if the list gives an empty one, so no entry is
        // blank while the account has a name.
        accounts_->addItem(name.isEmpty() ? a.name : name, int(a.recNum));
    }
    // If the batch's account is not among the entries, findData() gives -1 and the pop-up shows no
    // selection.
    const int at = accounts_->findData(int(batch_->account()));
    accounts_->setCurrentIndex(at);
}

void PrintChecksWindow::accountPopupSelected() {
    const QVariant data = accounts_->currentData();
    // With nothing selected the data is invalid, and the batch keeps the account it has.
    if (!data.isValid())
        return;
    batch_->setAccount(int16_t(data.toInt()));
    reload();
}

// Rebuilds each row so that table row i is entry i of the batch, which the tick and double-click
// handlers depend on. Call it after any change to the batch's rows or selection.
void PrintChecksWindow::reload() {
    loading_ = true;
    const std::vector<CheckBatchRow>& rows = batch_->rows();
    table_->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const CheckBatchRow& r = rows[i];
        const int row = int(i);
        table_->setItem(row, 0, markCell(r.selected));
        table_->setItem(row, 1, cell(DateToNSString(r.date)));
        table_->setItem(row, 2, cell(nameText(r.name)));
        // The amount is passed through BalNegate() for display only; the row in the batch keeps
        // its own value.
        table_->setItem(row, 3, cell(Money2NSString(BalNegate(r.amount), 0), true));
    }
    loading_ = false;
    updateWindowContent();
}

void PrintChecksWindow::updateWindowContent() {
    text_->setText(batch_->summaryText());
    // Runs after each tick and each reload, so OK follows the batch's current state.
    ok_->setEnabled(batch_->okEnabled());
}

void PrintChecksWindow::toggleRow(int row) {
    if (row < 0 || size_t(row) >= batch_->rows().size())
        return;
    if (QTableWidgetItem* item = table_->item(row, 0))
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Handles the table's toggle and remove keys. A key that was handled ends here, so the table does
// not act on it as well.
bool PrintChecksWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && handleTableKey(
                                 table_, event, [this](int row) { toggleRow(row); },
                                 [this] {
                                     batch_->removeSelected();
                                     reload();
                                 }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void PrintChecksWindow::printChecks() {
    // Applies the account shown in the pop-up once more before printing. The rows are tested after
    // it and not before, because setting the account can change them.
    accountPopupSelected();
    if (batch_->rows().empty())
        return;
    batch_->printChecks(this);
    // Shows what the batch holds once printing has returned.
    reload();
}

// ---- The confirmation
// --------------------------------------------------------------------------------------

PrintChecksConfirmationWindow::PrintChecksConfirmationWindow(PrintChecksConfirmation& confirmation,
                                                             QWidget* parent)
    : QDialog(parent), confirmation_(confirmation) {
    // Works directly on the caller's confirmation object through a reference, so marks and numbers
    // are already there when OK is pressed.
    setObjectName(QStringLiteral("printChecksConfirmation"));
    setWindowTitle(QStringLiteral("Print Checks - Confirmation"));
    auto* layout = new QVBoxLayout(this);
    auto* what =
        new QLabel(QStringLiteral("If your checks printed correctly, click OK.\nIf any checks need to be "
                                  "printed again, select them, then click OK. You can change a "
                                  "check's number to the number printed on it."),
                   this);
    what->setWordWrap(true);
    layout->addWidget(what);
    table_ = makeTable(this, {QStringLiteral("Reprint"), QStringLiteral("Date"), QStringLiteral("Payee"),
                              QStringLiteral("Amount"), QStringLiteral("Check No.")});
    table_->setObjectName(QStringLiteral("confirmationTable"));
    // AnyKeyPressed lets the user select a number cell and simply type the number printed on the
    // check.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    layout->addWidget(table_);
    auto [all, none, cancel, ok] = addSelectionButtons(this, layout);
    ok_ = ok;
    connect(all, &QPushButton::clicked, this, [this] {
        confirmation_.selectAll();
        reload();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        confirmation_.selectNone();
        reload();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &PrintChecksConfirmationWindow::reprintForms);
    // Column 0 carries the reprint mark and column 4 the check number; the other columns are
    // display only. Nothing else depends on the change, so no reload is needed.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (loading_)
            return;
        const size_t row = size_t(item->row());
        if (item->column() == 0)
            confirmation_.setMark(row, item->checkState() == Qt::Checked);
        else if (item->column() == 4)
            confirmation_.setNum(row, item->text().trimmed());
    });
    // Qt emits sectionClicked only for a header whose sections are clickable.
    table_->horizontalHeader()->setSectionsClickable(true);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A click on the current sort column flips the order, and a click on another one starts
        // ascending. After column 1, clicking column 2 sorts ascending, clicking it again sorts
        // descending, and going back to column 1 is ascending again.
        ascending_ = column == sortColumn_ ? !ascending_ : true;
        sortColumn_ = column;
        // An edit in progress is taken before the rows move.
        if (QWidget* editor = QApplication::focusWidget(); editor && table_->isAncestorOf(editor))
            table_->setFocus();
        // setNum() finds its row by position, so a number still being typed must arrive before
        // this sort, or it would land on a different check.
        confirmation_.sortBy(column, ascending_);
        reload();
    });
    reload();
    resize(600, 340);
}

// Redraws the rows in the order the confirmation holds them, so the table follows each sort. Date,
// name and amount go into the cells as they are held.
void PrintChecksConfirmationWindow::reload() {
    loading_ = true;
    const std::vector<CheckConfirmRow>& rows = confirmation_.rows();
    table_->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const CheckConfirmRow& r = rows[i];
        const int row = int(i);
        table_->setItem(row, 0, markCell(r.mark));
        table_->setItem(row, 1, cell(r.date));
        table_->setItem(row, 2, cell(r.name));
        table_->setItem(row, 3, cell(r.amount, true));
        auto* num = new QTableWidgetItem(r.num);
        // The number cell gets its flags here and not from cell(), so that it can be edited.
        num->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        table_->setItem(row, 4, num);
    }
    loading_ = false;
}

void PrintChecksConfirmationWindow::reprintForms() {
    // An edit in progress is taken first.
    if (QWidget* editor = QApplication::focusWidget(); editor && table_->isAncestorOf(editor))
        table_->setFocus();
    // The dialog closes only if the confirmation was applied. With any other outcome it stays open
    // with its marks and numbers.
    if (confirmation_.reprintForms() == PrintChecksConfirmation::Outcome::Applied)
        accept();
}

// Until this has run, the menu command has no handler from here and the confirmation hook does not
// open this window.
void InstallPrintChecksWindow() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("PrintChecks"),
                                             [](int32_t) { PrintChecksWindow::openOrRaise(); });
    // exec() blocks until the dialog is closed, so the referenced confirmation only has to live
    // for the length of this call.
    PrintChecksConfirmationHook() = [](PrintChecksConfirmation& confirmation) {
        PrintChecksConfirmationWindow window(confirmation, QApplication::activeWindow());
        window.setWindowModality(Qt::ApplicationModal);
        window.exec();
    };
}
