/*
 * Shows the queued forms in a table, writes ticks, typed addresses and removals through to the
 * MultipleForms model, and refills the table from that model afterwards. The e-mail window reuses
 * the print window's construction and table, and differs through its address column, its cell
 * editing and what its OK button does. Sending passes through a series of questions and then the
 * message editor before any form goes out. The installer at the end ties the windows to the menu
 * commands, the print confirmation and the mail hand-off, so it has to run before those can reach
 * them.
 */
#include "printing/ui/MultipleFormsWindow.h"

#include "app/document/MenuCommands.h"
#include "app/ui/ErrorReportWindow.h"
#include "core/base/AlertService.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/Progress.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "platform/MailLauncher.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/FormsSelection.h"
#include "printing/ui/BatchWindowParts.h"
#include "printing/ui/FormsSelectionWindow.h"
#include "store/Context.h"
#include "transactions/engine/TransEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using namespace batchwindow;

constexpr int16_t kOneTimeFormsEmailed = 2102;

const QString kToolTip = QStringLiteral(
    "To open a transaction in this list, double-click it. To remove a transaction, select it and press the "
    "Delete key.");

// The windows delete themselves on close. A QPointer turns null at that moment, so openWindow()
// yields nullptr instead of a dangling pointer.
QPointer<PrintMultipleFormTypesWindow>& printWindow() {
    static QPointer<PrintMultipleFormTypesWindow> w;
    return w;
}

QPointer<EmailMultipleFormTypesWindow>& emailWindow() {
    static QPointer<EmailMultipleFormTypesWindow> w;
    return w;
}

// A name number of zero or below means no name and gives an empty cell without touching the name
// list.
QString nameText(int16_t name) {
    NamesEdList* names = name > 0 ? gpNameList() : nullptr;
    return names ? EdListItemToNSString(names, name) : QString();
}

// Returns the number of the pressed button, counted from 1 in the order of the list, so callers
// compare with 1 for the first button.
int alert(const QString& message, const QString& detail, const QStringList& buttons, QWidget* parent) {
    AlertRequest request;
    request.kind = 2;
    request.message = message;
    request.informativeText = detail;
    request.hasInformativeText = !detail.isEmpty();
    request.buttons = buttons;
    request.sheetParent = parent;
    return TFAlertPresenter().present(request).button;
}

template <typename W>
W* raised(W* w) {
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace

// Starts empty. Until a runner is assigned through the returned reference, the Labels button stays
// disabled.
FormLabelsRunner& FormLabelsHook() {
    static FormLabelsRunner runner;
    return runner;
}

// ---- The forms to print
// ------------------------------------------------------------------------------------

PrintMultipleFormTypesWindow* PrintMultipleFormTypesWindow::openWindow() {
    return printWindow().data();
}

PrintMultipleFormTypesWindow* PrintMultipleFormTypesWindow::PrintInvoiceLikeForms(int16_t view) {
    // Only a visible window is reused. One that exists but is hidden is replaced further down.
    if (PrintMultipleFormTypesWindow* w = openWindow(); w && w->isVisible()) {
        w->setFormTypeView(view);
        return raised(w);
    }
    // The connection is made before the old window is deleted, so a failure here returns without
    // having changed anything.
    std::shared_ptr<TFConnection> connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection || !connection->managedObjectContext())
        return nullptr;
    // Deleting clears the QPointer by itself, and deleting null does nothing, so this needs no
    // test.
    delete printWindow().data();
    auto* w = new PrintMultipleFormTypesWindow(std::move(connection), FormQueue::Print, view,
                                               QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    printWindow() = w;
    return raised(w);
}

PrintMultipleFormTypesWindow::PrintMultipleFormTypesWindow(std::shared_ptr<TFConnection> connection,
                                                           FormQueue queue, int16_t view, QWidget* parent)
    : QDialog(parent), forms_(std::make_unique<MultipleForms>(std::move(connection), queue, view)) {
    // One constructor builds both windows; the queue decides the titles, the extra column, the
    // editing and whether there is a Labels button.
    const bool email = queue == FormQueue::Email;
    setObjectName(email ? QStringLiteral("emailFormsWindow") : QStringLiteral("printFormsWindow"));
    setWindowTitle(email ? QStringLiteral("Select Forms to Send") : QStringLiteral("Select Forms to Print"));
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    kinds_ = new QComboBox(this);
    kinds_->setObjectName(QStringLiteral("kindPopup"));
    // Items are added in the order of FormKindFilters(), so a pop-up index can go straight to
    // setFilterIndex() and come back from filterIndex(). Sorting the pop-up would break that
    // match.
    for (const FormKindFilter& f : FormKindFilters())
        kinds_->addItem(QString::fromLatin1(f.name), int(f.view));
    top->addRow(QStringLiteral("Type:"), kinds_);
    layout->addLayout(top);
    layout->addWidget(new QLabel(email ? QStringLiteral("Select the forms to send, then click Send.")
                                       : QStringLiteral("Select the forms to print, then click OK."),
                                 this));
    // The print window gets six columns with Amount at 5. The e-mail window gets seven, with
    // E-mail at 5, the index its addressColumn() returns, and Amount moved to 6. A column inserted
    // before E-mail must change that index as well.
    QStringList columns{QString(), QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Date"),
                        QStringLiteral("No.")};
    if (email)
        columns << QStringLiteral("E-mail");
    columns << QStringLiteral("Amount");
    table_ = makeTable(this, columns);
    table_->setObjectName(QStringLiteral("formsTable"));
    table_->setToolTip(kToolTip);
    // Routes the table's events through eventFilter(), which handles the keys that toggle or
    // remove rows.
    table_->installEventFilter(this);
    if (email)
        table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(table_);
    text_ = addFormsText(this, layout);
    auto [all, none, cancel, ok] = addSelectionButtons(this, layout);
    ok_ = ok;
    if (email) {
        ok_->setText(QStringLiteral("Send"));
    } else {
        // Created for printing only. In the e-mail window labels_ stays null, which
        // updateWindowContent() tests for.
        labels_ = new QPushButton(QStringLiteral("Labels"), this);
        labels_->setObjectName(QStringLiteral("labelButton"));
        // The button row was the last thing added to the layout, so it is found as the final item.
        // This has to stay directly after addSelectionButtons().
        if (auto* row = qobject_cast<QHBoxLayout*>(layout->itemAt(layout->count() - 1)->layout()))
            row->insertWidget(2, labels_);
        connect(labels_, &QPushButton::clicked, this,
                &PrintMultipleFormTypesWindow::printLabelsForSelectedForms);
    }
    connect(all, &QPushButton::clicked, this, [this] {
        forms_->selectAll();
        reload();
        table_->scrollToTop();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        forms_->selectNone();
        reload();
        table_->scrollToTop();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // okPressed() is virtual, so the same button sends in the e-mail window and prints in this
    // one.
    connect(ok_, &QPushButton::clicked, this, [this] { okPressed(); });
    // Qt emits activated for a user's choice only. The setCurrentIndex() call in reload()
    // therefore does not come back here and start another reload.
    connect(kinds_, &QComboBox::activated, this, [this](int index) {
        forms_->setFilterIndex(index);
        reload();
    });
    // Qt also emits itemChanged for cells that reload() fills, and loading_ keeps those from being
    // taken as user input. A tick updates the model and the totals but does not rebuild the table,
    // so the item being handled stays alive.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (loading_)
            return;
        if (item->column() == 0) {
            forms_->setSelected(size_t(item->row()), item->checkState() == Qt::Checked);
            updateWindowContent();
        } else if (item->column() == addressColumn()) {
            cellEdited(item);
        }
    });
    // A double click in the address column is left to the cell editor. In the print window
    // addressColumn() is -1, so a double click in any column opens the transaction.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (row < 0 || size_t(row) >= forms_->rows().size() || column == addressColumn())
            return;
        table_->selectRow(row);
        const QueuedForm& f = forms_->rows()[size_t(row)];
        EditTrans(f.master, 0, 10, nullptr, 0, 0, nullptr);
    });
    // With this window as the receiver, Qt drops the connection when the window is destroyed, so a
    // later save cannot call into a dead window.
    connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
            [this](const store::SaveNotice& notice) {
                if (forms_->contextDidSave(notice))
                    reload();
            });
    reload();
    resize(email ? 720 : 640, 400);
}

PrintMultipleFormTypesWindow::~PrintMultipleFormTypesWindow() = default;

void PrintMultipleFormTypesWindow::setFormTypeView(int16_t view) {
    forms_->setFormTypeView(view);
    reload();
}

// Rebuilds each row from the model, so it must follow any change to the filter, the selection or
// the queue. Row i of the table is always entry i of forms_->rows(), and the handlers rely on that
// to turn a row number into a form.
void PrintMultipleFormTypesWindow::reload() {
    // Covers the whole fill, since each setItem() below can emit itemChanged.
    loading_ = true;
    kinds_->setCurrentIndex(forms_->filterIndex());
    const std::vector<QueuedForm>& rows = forms_->rows();
    table_->setRowCount(int(rows.size()));
    // While the base constructor runs, a virtual call reaches the base version and gives -1, even
    // for an e-mail window. The address cells are then skipped until the derived constructor
    // reloads.
    const int address = addressColumn();
    // Amount is the last column in both windows, so it is counted from the end: 6 - 1 = 5 for
    // printing, 7 - 1 = 6 for e-mail.
    const int amount = table_->columnCount() - 1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QueuedForm& f = rows[i];
        const int row = int(i);
        table_->setItem(row, 0, markCell(f.selected));
        table_->setItem(row, 1, cell(ViewNameForPrinting(f.view)));
        table_->setItem(row, 2, cell(nameText(f.name)));
        table_->setItem(row, 3, cell(DateToNSString(f.date)));
        table_->setItem(row, 4, cell(f.document));
        if (address > 0) {
            auto* item = new QTableWidgetItem(forms_->emailAddress(f.name));
            // Marks the cell as editable; together with the edit triggers set in the constructor
            // this lets the user type an address.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            table_->setItem(row, address, item);
        }
        // Forms of view 17 have their amount passed through BalNegate() for display; other views
        // show the amount as it is held. The queued form itself is not changed.
        table_->setItem(row, amount,
                        cell(Money2NSString(f.view == 17 ? BalNegate(f.amount) : f.amount, 0), true));
    }
    loading_ = false;
    updateWindowContent();
}

void PrintMultipleFormTypesWindow::updateWindowContent() {
    text_->setText(forms_->totalText());
    ok_->setEnabled(forms_->okEnabled());
    // Labels needs both a usable selection and an installed runner. The runner is looked up on
    // each update, so one installed later takes effect at the next change.
    if (labels_)
        labels_->setEnabled(forms_->okEnabled() && FormLabelsHook());
}

// Changes only the check mark. The resulting itemChanged signal then updates the model and the
// totals, so loading_ must be false here. A negative row, such as no current row, does nothing.
void PrintMultipleFormTypesWindow::toggleRow(int row) {
    if (QTableWidgetItem* item = row >= 0 ? table_->item(row, 0) : nullptr)
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Returning true stops a handled key from reaching the table; everything else goes on to QDialog.
bool PrintMultipleFormTypesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && handleTableKey(
                                 table_, event, [this](int row) { toggleRow(row); },
                                 [this] {
                                     forms_->removeSelected();
                                     reload();
                                 }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void PrintMultipleFormTypesWindow::okPressed() {
    if (!forms_->okEnabled())
        return;
    // The reload afterwards shows whatever the print run left in the queue.
    forms_->printForms(this);
    reload();
}

void PrintMultipleFormTypesWindow::printLabelsForSelectedForms() {
    const std::vector<int16_t> names = forms_->selectedNames();
    // The runner is tested again because calling an empty std::function would throw.
    if (!names.empty() && FormLabelsHook())
        FormLabelsHook()(names);
}

// ---- The forms to e-mail
// -----------------------------------------------------------------------------------

EmailMultipleFormTypesWindow* EmailMultipleFormTypesWindow::openWindow() {
    return emailWindow().data();
}

EmailMultipleFormTypesWindow* EmailMultipleFormTypesWindow::openOrRaise() {
    if (EmailMultipleFormTypesWindow* w = openWindow(); w && w->isVisible()) {
        // View 0 is also what a new e-mail window starts with, so a reused window opens on the
        // same filter as a fresh one.
        w->setFormTypeView(0);
        NoteOpenedController(w);
        return raised(w);
    }
    std::shared_ptr<TFConnection> connection = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection || !connection->managedObjectContext())
        return nullptr;
    delete emailWindow().data();
    auto* w = new EmailMultipleFormTypesWindow(std::move(connection), QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    emailWindow() = w;
    // Both the reused and the new window are announced this way before they are raised.
    NoteOpenedController(w);
    return raised(w);
}

EmailMultipleFormTypesWindow::EmailMultipleFormTypesWindow(std::shared_ptr<TFConnection> connection,
                                                           QWidget* parent)
    : PrintMultipleFormTypesWindow(std::move(connection), FormQueue::Email, 0, parent) {
    // The base filled the table before this window's address column was known.
    reload();
}

void EmailMultipleFormTypesWindow::cellEdited(QTableWidgetItem* item) {
    // The row is checked against the model before it is used as an index; a negative row becomes a
    // huge size_t and is turned away by the same test.
    const size_t row = size_t(item->row());
    if (row >= forms().rows().size())
        return;
    const int16_t name = forms().rows()[row].name;
    const QString typed = item->text().trimmed();
    if (typed == forms().storedEmailAddress(name))
        return;
    const int button =
        alert(QStringLiteral("Email address changed."),
              QStringLiteral("Would you like this change permanently stored with the respective name?"),
              {QStringLiteral("Permanent"), QStringLiteral("One Time")}, this);
    // A cleared address is cleared with the name whichever is chosen.
    if (button == 1 || typed.isEmpty())
        forms().storeEmailAddress(name, typed);
    else
        forms().setOneTimeEmailAddress(name, typed);
    // Addresses are looked up by name, so other rows with the same name have to show the new one
    // too.
    reload();
}

// Works through its conditions in order: a usable selection, no outstanding print job, consent to
// blank addresses, and Send in the message editor. Any of them can end the call before a form is
// sent.
void EmailMultipleFormTypesWindow::okPressed() {
    MultipleForms& f = forms();
    if (!f.okEnabled())
        return;
    // Has to come before the next line, which uses gPrintMgr without testing it.
    InitTFPrintMgr();
    if (gPrintMgr->printView) {
        alert(QStringLiteral("You have another outstanding print job."),
              QStringLiteral("Make sure to complete the other print job before initiating this email job."),
              {QStringLiteral("OK")}, this);
        return;
    }
    // The question appears only if an address is blank. Button 1 is OK; any other answer stops the
    // sending.
    if (f.blankEmailAddresses() &&
        alert(QStringLiteral("Tallyfold has no email addresses for some of the recipients."),
              QStringLiteral("If you continue, your email program will ask you to enter the email addresses "
                             "there. Continue anyway?"),
              {QStringLiteral("OK"), QStringLiteral("Cancel")}, this) != 1)
        return;
    // The first row's view picks the kind of message the editor opens with; its pop-up can switch
    // to the others.
    if (!EmailForFormView(f.rows().front().view, this))
        return;
    const int32_t total = f.selectedCount();
    // The counter is compared after the run to tell drafts from sent mail. With 4 before and 7
    // after, this run wrote drafts and the drafts alert is shown.
    const int32_t draftsBefore = DraftsWritten();
    MultipleForms::EmailOutcome outcome;
    {
        // The braces end the working scope before the alerts below come up.
        WorkingScope working(true, total, 89, QStringLiteral("Emailing Forms"));
        SetProgressText(QStringLiteral("Preparing forms for email..."));
        // Called with the number of forms already done, so the text adds one: done 2 of 5 reads
        // "Processing form 3 of 5". What Percent() returns is handed back to sendForms().
        outcome = f.sendForms([](int32_t done, int32_t all) {
            return Percent(done == 0 ? 0 : 1,
                           QStringLiteral("Processing form %1 of %2").arg(done + 1).arg(all));
        });
    }
    reload();
    // At most one message is shown. Failures come before the drafts notice, and the one-time
    // message needs a run that was not cancelled and sent at least one form.
    if (!outcome.failed.isEmpty())
        alert(QStringLiteral("Some forms were not e-mailed."),
              QStringLiteral("They stay in the list:\n%1").arg(outcome.failed.join(QLatin1Char('\n'))),
              {QStringLiteral("OK")}, this);
    else if (DraftsWritten() > draftsBefore)
        alert(QStringLiteral("The e-mails were saved as drafts."),
              QStringLiteral("You find them in %1.").arg(QDir::toNativeSeparators(MailDraftsFolder())),
              {QStringLiteral("OK")}, this);
    else if (!outcome.cancelled && outcome.sent > 0)
        OneTimeMessage(kOneTimeFormsEmailed, this);
}

// ---- The message editor
// ------------------------------------------------------------------------------------

EditEmailMessageDialog::EditEmailMessageDialog(EmailMessageEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
    // The dialog keeps a reference to the editor and no copy, so the editor has to outlive it.
    setObjectName(QStringLiteral("editEmailMessage"));
    setWindowTitle(QStringLiteral("Edit E-mail Message"));
    auto* layout = new QVBoxLayout(this);
    auto* info =
        new QLabel(QStringLiteral("This message goes with each form of its kind. \u00abcontact\u00bb "
                                  "becomes the recipient's name."),
                   this);
    info->setWordWrap(true);
    layout->addWidget(info);
    kinds_ = new QComboBox(this);
    kinds_->setObjectName(QStringLiteral("formTypePopUp"));
    // Each kind's tag is stored as item data. Lookups go by tag and not by position, so the order
    // shown here can change freely.
    const std::pair<const char*, int16_t> kinds[] = {{"Credit Memo", kEmailCreditMemo},
                                                     {"Estimate", kEmailEstimate},
                                                     {"Invoice", kEmailInvoice},
                                                     {"Purchase Order", kEmailPurchaseOrder},
                                                     {"Sales Receipt", kEmailSalesReceipt},
                                                     {"Statement", kEmailStatement}};
    for (const auto& [title, tag] : kinds)
        kinds_->addItem(QString::fromLatin1(title), int(tag));
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Form:"), kinds_);
    layout->addLayout(top);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("messageText"));
    layout->addWidget(text_);
    add_ = new QCheckBox(QStringLiteral("Add this message to the e-mail"), this);
    drafts_ = new QCheckBox(QStringLiteral("Save the e-mails as drafts"), this);
    layout->addWidget(add_);
    layout->addWidget(drafts_);
    auto* buttons = new QHBoxLayout;
    restore_ = new QPushButton(QStringLiteral("Restore Standard Text"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    send_ = new QPushButton(QStringLiteral("Send"), this);
    send_->setDefault(true);
    buttons->addWidget(restore_);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(send_);
    layout->addLayout(buttons);
    connect(kinds_, &QComboBox::activated, this, [this](int index) {
        // The typed text is stored before the kind changes. In the other order it would be saved
        // under the newly chosen kind and overwrite that message.
        editor_.setText(text_->toPlainText());
        editor_.formTypeSelected(int16_t(kinds_->itemData(index).toInt()));
        show();
    });
    connect(restore_, &QPushButton::clicked, this, [this] {
        // The text box is not stored first, so what was typed gives way to the text the editor
        // holds after restoring.
        editor_.restore();
        show();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Text and both ticks must reach the editor before send() uses them. accept() comes last and
    // makes exec() return Accepted, which EmailForFormView() reports as true.
    connect(send_, &QPushButton::clicked, this, [this] {
        editor_.setText(text_->toPlainText());
        editor_.setAddText(add_->isChecked());
        editor_.setDrafts(drafts_->isChecked());
        editor_.send();
        accept();
    });
    show();
    resize(520, 360);
}

// Fills the controls from the editor; it does not make the dialog visible. It hides
// QWidget::show() for calls made inside this class, and exec() is what brings the dialog up.
void EditEmailMessageDialog::show() {
    // The lookup uses int because the tags were stored as int. Setting the index does not emit
    // activated, so the kind handler is not run again.
    kinds_->setCurrentIndex(kinds_->findData(int(editor_.currentFormType())));
    text_->setPlainText(editor_.text());
    QTextCursor start = text_->textCursor();
    start.movePosition(QTextCursor::Start);
    text_->setTextCursor(start);
    add_->setChecked(editor_.addText());
    drafts_->setChecked(editor_.drafts());
}

bool EmailForFormView(int16_t view, QWidget* parent) {
    // Declared before the dialog and so destroyed after it, which keeps the dialog's reference
    // valid.
    EmailMessageEditor editor(view);
    EditEmailMessageDialog dialog(editor, parent);
    // With a parent only that window is blocked; without one the whole application is.
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted;
}

void InstallMultipleFormsWindows() {
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.setHandler(QStringLiteral("PrintInvoiceLikeForms"), [](int32_t view) {
        PrintMultipleFormTypesWindow::PrintInvoiceLikeForms(int16_t(view));
    });
    handlers.setHandler(QStringLiteral("EmailMultipleFormTypesWindow"),
                        [](int32_t) { EmailMultipleFormTypesWindow::openOrRaise(); });
    // The window lives on the stack and exec() blocks, so the hook returns only after the user has
    // finished with the confirmation.
    MultiFormConfirmationHook() = [](PrintConfirmation& confirmation) {
        PrintConfirmationWindow window(confirmation, QApplication::activeWindow());
        window.setWindowModality(Qt::ApplicationModal);
        window.exec();
    };
    InstallMailHandOff();
    // Keeps a repeated install from connecting the same application twice. If that application
    // object is destroyed the pointer turns null, and a new one is connected afresh.
    static QPointer<QCoreApplication> watched;
    if (QCoreApplication* app = QCoreApplication::instance(); app && watched != app) {
        watched = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                         [] { PrintEngineView::RemoveMailFolders(); });
    }
    // The mail command is read from the user defaults at each send, so a changed setting applies
    // without installing again. Only the result Sent counts as success.
    ErrorHandlerWindowController::setEmailHandOff(
        [](const QString& to, const QString& subject, const QString& body, const QString& attachment) {
            platform::MailMessage m{to, QString(), QString(), subject, body, attachment};
            return platform::MailLauncher::send(
                       m, UserDefaults::standardUserDefaults().objectForKey(kMailCommandKey).toString()) ==
                   platform::MailResult::Sent;
        });
}
