/*
 * Builds two windows around a template browser, one to open a template and one to delete it, and
 * keeps at most one of each behind a static guarded pointer. In the delete window, a new selection
 * asks the server whether the template is in use, refills the list of replacements and sets the
 * Delete button. A click on that button goes through a question alert into commitDelete. There the
 * edited open copies are settled first, then the server deletes, then the copies are closed and a
 * notification is posted.
 */
#include "designer/ui/TemplateWindows.h"

#include "core/base/NotificationBus.h"
#include "designer/SKTDrawAppDelegate.h"
#include "designer/SKTDrawDocument.h"
#include "designer/ui/FormwrightStartUp.h"
#include "designer/ui/TemplateBrowser.h"
#include "designer/ui/TemplateDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace designer {

namespace {

// The window deletes itself on close, and QPointer then turns null by itself, so the next display
// call finds no window and makes a fresh one.
QPointer<TFOpenTemplateWindowController>& OpenShared() {
    static QPointer<TFOpenTemplateWindowController> shared;
    return shared;
}

QPointer<TFDeleteTemplateWindowController>& DeleteShared() {
    static QPointer<TFDeleteTemplateWindowController> shared;
    return shared;
}

// An empty entry or one without the key gives 0, which the callers here treat as no template.
int RecNum(const QVariantMap& e) {
    return e.value(QStringLiteral("TemplateRecordNumber")).toInt();
}

QString Name(const QVariantMap& e) {
    return e.value(QStringLiteral("TemplateName")).toString();
}

// The delete question, an alert on the delete window. For a used template it carries the pop-up of the
// templates its transactions can move to, starting at the one chosen in the window. Gives the chosen row
// of `reassign` (-1 without any), or nothing when the user cancelled.
std::optional<int> AskDelete(QWidget* window, const QString& name, const QList<QVariantMap>& reassign,
                             int chosen, bool used) {
    QDialog alert(window);
    alert.setObjectName(QStringLiteral("deleteQuestion"));
    alert.setWindowTitle(QStringLiteral("Formwright"));
    alert.setWindowModality(Qt::WindowModal);
    auto* icon = new QLabel(&alert);
    icon->setPixmap(alert.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    auto* message = new QLabel(QStringLiteral("Delete %1").arg(name), &alert);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* informative = new QLabel(
        used ? QStringLiteral("The template you are deleting is being used by transactions. Choose another "
                              "template to apply to these transactions.")
             : QStringLiteral("The template will be permanently deleted."),
        &alert);
    informative->setObjectName(QStringLiteral("informativeText"));
    informative->setWordWrap(true);
    informative->setMinimumWidth(320);
    auto* text = new QVBoxLayout;
    text->addWidget(message);
    text->addWidget(informative);
    QComboBox* popUp = nullptr;
    // The pop-up exists only for a used template; a null popUp is also what makes the result -1 at
    // the end.
    if (used) {
        popUp = new QComboBox(&alert);
        popUp->setObjectName(QStringLiteral("reassignPopUp"));
        for (const QVariantMap& e : reassign)
            popUp->addItem(Name(e));
        // Set after the fill, because a combo box selects its first item by itself when that is
        // added, whatever was chosen in the window.
        popUp->setCurrentIndex(chosen);
        text->addWidget(popUp);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &alert);
    auto* remove = new QPushButton(QStringLiteral("Delete"), &alert);
    remove->setDefault(true);
    // A used template goes only with a template to take its transactions.
    remove->setEnabled(!used || popUp->currentIndex() >= 0);
    if (popUp)
        QObject::connect(popUp, &QComboBox::currentIndexChanged, remove,
                         [remove](int row) { remove->setEnabled(row >= 0); });
    QObject::connect(cancel, &QPushButton::clicked, &alert, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, &alert, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    text->addLayout(buttons);
    auto* layout = new QHBoxLayout(&alert);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    if (window)
        setPositionInFrontOf(&alert, window);
    // Escape and closing the alert reject it as Cancel does. The empty result means the user
    // backed out, while -1 means go ahead without a replacement.
    if (alert.exec() != QDialog::Accepted)
        return std::nullopt;
    return popUp ? popUp->currentIndex() : -1;
}

} // namespace

// ---- Open

TFOpenTemplateWindowController*
TFOpenTemplateWindowController::displayOpenTemplateWindow(SKTDrawAppDelegate& delegate) {
    if (!OpenShared())
        OpenShared() = new TFOpenTemplateWindowController(delegate);
    OpenShared()->show();
    OpenShared()->raise();
    OpenShared()->activateWindow();
    return OpenShared();
}

TFOpenTemplateWindowController* TFOpenTemplateWindowController::shared() {
    return OpenShared();
}

TFOpenTemplateWindowController::TFOpenTemplateWindowController(SKTDrawAppDelegate& delegate)
    : m_browser(new TFTemplateViewController(delegate, false, this)),
      m_choose(new QPushButton(QStringLiteral("Choose"), this)), m_updateGear(new QProgressBar(this)),
      m_updateLabel(new QLabel(QStringLiteral("Updating thumbnails..."), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("OpenTemplate"));
    setWindowTitle(QStringLiteral("Open Template"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_choose->setObjectName(QStringLiteral("choose"));
    m_choose->setDefault(true);
    // An equal minimum and maximum of 0 make the bar a busy indicator; the browser reports only on
    // or off, never an amount.
    m_updateGear->setRange(0, 0);
    m_updateGear->setMaximumWidth(80);
    m_updateGear->hide();
    m_updateLabel->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_updateGear);
    buttons->addWidget(m_updateLabel);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_choose);
    auto* layout = new QVBoxLayout(this);
    AttachFormwrightMenuBar(this, layout);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    resize(760, 560);

    // The browser reaches its window only through these two functions. Closing through closeHost
    // also destroys the window, and with it the browser, its child.
    m_browser->showThumbnailsUpdating = [this](bool on) { showThumbnailsUpdating(on); };
    m_browser->closeHost = [this] { close(); };
    auto enable = [this] { m_choose->setEnabled(m_browser->hasSelection()); };
    connect(m_browser, &TFTemplateViewController::selectionChanged, this, enable);
    connect(m_choose, &QPushButton::clicked, this, &TFOpenTemplateWindowController::clickedOpen);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // Picked after the connections are in place, so that a selection made here already reaches the
    // Choose button.
    m_browser->sourceList()->setCurrentItem(m_browser->sourceList()->topLevelItem(0));
    m_browser->selectRow(0);
    // Called once by hand, so the button matches the browser even if the picks above changed
    // nothing and gave no signal.
    enable();
}

TFOpenTemplateWindowController::~TFOpenTemplateWindowController() = default;

bool TFOpenTemplateWindowController::event(QEvent* event) {
    // Only the first activation refreshes the display. The flag is set before the call, so an
    // activation arriving during the refresh does not start a second one.
    if (event->type() == QEvent::WindowActivate && !m_shownOnce) {
        m_shownOnce = true;
        m_browser->updateDisplay();
    }
    return QWidget::event(event);
}

void TFOpenTemplateWindowController::clickedOpen() {
    m_browser->openTemplate();
}

void TFOpenTemplateWindowController::showThumbnailsUpdating(bool on) {
    m_updateGear->setVisible(on);
    m_updateLabel->setVisible(on);
}

// ---- Delete

TFDeleteTemplateWindowController*
TFDeleteTemplateWindowController::displayDeleteTemplateWindow(SKTDrawAppDelegate& delegate, int32_t recNum) {
    if (!DeleteShared())
        DeleteShared() = new TFDeleteTemplateWindowController(delegate, recNum);
    QPointer<TFDeleteTemplateWindowController> window = DeleteShared();
    if (recNum == 0) {
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    // Modality has to be set before show, since Qt does not apply a change to a window that is
    // already visible.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QEventLoop modal;
    // The loop waits for destruction, not for a button. Cancel, the title bar and a finished
    // deletion all end in close, and delete-on-close then destroys the window and lets the caller
    // go on.
    connect(window, &QObject::destroyed, &modal, &QEventLoop::quit);
    modal.exec();
    // The window is gone by now, so there is nothing to hand back.
    return nullptr;
}

TFDeleteTemplateWindowController* TFDeleteTemplateWindowController::shared() {
    return DeleteShared();
}

TFDeleteTemplateWindowController::TFDeleteTemplateWindowController(SKTDrawAppDelegate& delegate,
                                                                   int32_t recNum)
    : m_delegate(delegate), m_browser(new TFTemplateViewController(delegate, true, this)),
      m_reassignLabel(
          new QLabel(QStringLiteral("The template you are deleting is being used by transactions. "
                                    "Choose another template to apply to these transactions."),
                     this)),
      m_reassignTable(new QListWidget(this)), m_deleteButton(new QPushButton(QStringLiteral("Delete"), this)),
      m_forSingleTemplateNum(recNum) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("DeleteTemplate"));
    setWindowTitle(QStringLiteral("Delete Template"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_deleteButton->setObjectName(QStringLiteral("delete"));
    m_reassignTable->setObjectName(QStringLiteral("reassignTable"));
    m_reassignTable->setMaximumHeight(110);
    m_reassignLabel->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_deleteButton);
    auto* layout = new QVBoxLayout(this);
    AttachFormwrightMenuBar(this, layout);
    layout->addWidget(m_browser, 1);
    layout->addWidget(m_reassignLabel);
    layout->addWidget(m_reassignTable);
    layout->addLayout(buttons);
    resize(760, 640);

    connect(m_browser, &TFTemplateViewController::selectionChanged, this, [this] { selectionChanged(); });
    // Filling the table and choosing a row in code fire this signal too, not just the user's
    // clicks.
    connect(m_reassignTable, &QListWidget::currentRowChanged, this,
            &TFDeleteTemplateWindowController::updateCanDelete);
    connect(m_deleteButton, &QPushButton::clicked, this, &TFDeleteTemplateWindowController::clickedDelete);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // All the user's templates, nothing selected; one template when opened for it.
    m_browser->sourceList()->setCurrentItem(m_browser->sourceList()->topLevelItem(0));
    m_browser->collectionView()->clearSelection();
    // Rows of the arranged model are not positions in templates(), so templateIndex translates
    // each before the record numbers are compared. If no row matches, nothing is selected and
    // Delete stays disabled.
    if (recNum != 0) {
        TemplateListModel& model = m_browser->arrangedModel();
        for (int row = 0; row < model.rowCount(); ++row)
            if (RecNum(m_browser->templates().at(model.templateIndex(row))) == recNum)
                m_browser->selectRow(row);
    }
    // With nothing selected, this first run hides the replacement label and table and disables
    // Delete.
    selectionChanged();
}

TFDeleteTemplateWindowController::~TFDeleteTemplateWindowController() = default;

// Activation also comes when a dialog in front of this window closes, so the chosen replacement is
// kept here. A new selection in the browser calls selectionChanged without keepChoice and drops
// it.
bool TFDeleteTemplateWindowController::event(QEvent* event) {
    // Templates may have come or gone while another window was in front.
    if (event->type() == QEvent::WindowActivate)
        selectionChanged(true);
    return QWidget::event(event);
}

void TFDeleteTemplateWindowController::selectionChanged(bool keepChoice) {
    // The choice is remembered by record number, not by row, because the fresh list may be ordered
    // otherwise. If row 1 held template 21 and the new list reads 18, 19, 21, row 2 is chosen
    // afterwards.
    const int chosenRow = m_reassignTable->currentRow();
    const int32_t chosen = keepChoice && chosenRow >= 0 ? RecNum(m_reassignTemplates.value(chosenRow)) : 0;
    const QVariantMap selected = m_browser->selectedEntry();
    TFTallyfoldServer& server = m_delegate.localServer();
    // The program's answers may take turns of the event loop, in which the window can be activated and
    // come here again: what is offered is gathered first and put in place whole.
    const bool used = !selected.isEmpty() && server.formUsedByRecords(RecNum(selected)) != 0;
    QList<QVariantMap> offered;
    if (used) {
        // The type is read as text and then as a number; text that is not a number gives 0.
        const int type = selected.value(QStringLiteral("TemplateType")).toString().toInt();
        // Only numbers above 15 qualify, and never the template being deleted. If the server
        // returns 3, 15, 16, 20 and 24 while 20 is selected, 16 and 24 are offered.
        for (const QVariantMap& e : server.getFormsOfType(type))
            if (RecNum(e) > 15 && RecNum(e) != RecNum(selected))
                offered << e;
    }
    m_used = used;
    m_reassignTemplates = offered;
    // Clearing and refilling can run updateCanDelete midway through the row signal. m_used and the
    // list are already the new ones by then, and the last call of this method settles the button.
    m_reassignTable->clear();
    if (m_used) {
        for (const QVariantMap& e : m_reassignTemplates)
            m_reassignTable->addItem(e.value(QStringLiteral("TemplateName")).toString());
        // No replacement is suggested; the user has to pick one. The loop below restores an
        // earlier choice, and if that template is no longer offered the row stays -1 and Delete
        // disabled.
        m_reassignTable->setCurrentRow(-1);
        for (int row = 0; chosen != 0 && row < m_reassignTemplates.size(); ++row)
            if (RecNum(m_reassignTemplates.at(row)) == chosen)
                m_reassignTable->setCurrentRow(row);
    }
    m_reassignLabel->setVisible(m_used);
    m_reassignTable->setVisible(m_used);
    updateCanDelete();
}

// A used template needs a chosen replacement as well as a selection, so one for which no
// replacement is offered cannot be deleted from this window.
bool TFDeleteTemplateWindowController::canDelete() const {
    const QVariantMap selected = m_browser->selectedEntry();
    if (selected.isEmpty())
        return false;
    return !m_used || m_reassignTable->currentRow() >= 0;
}

void TFDeleteTemplateWindowController::updateCanDelete() {
    m_deleteButton->setEnabled(canDelete());
}

// Checked again because this method is public and can be called without the button.
void TFDeleteTemplateWindowController::clickedDelete() {
    if (!canDelete())
        return;
    // The pop-up is filled from the same list and in the same order as the table, so the row it
    // gives fits the table directly.
    const std::optional<int> reassign = AskDelete(this, Name(m_browser->selectedEntry()), m_reassignTemplates,
                                                  m_reassignTable->currentRow(), m_used);
    if (!reassign)
        return;
    // The choice made in the alert is the one the transactions move to.
    if (m_used)
        m_reassignTable->setCurrentRow(*reassign);
    commitDelete();
}

bool TFDeleteTemplateWindowController::commitDelete() {
    const QVariantMap selected = m_browser->selectedEntry();
    if (selected.isEmpty())
        return false;
    // Number, type and replacement are copied out before any question is shown, since the event
    // loop of a message box can let this window refill its list.
    const int32_t recNum = RecNum(selected);
    const int type = selected.value(QStringLiteral("TemplateType")).toString().toInt();
    // Without a chosen row the server is given 0 as the replacement.
    const int32_t reassign = m_reassignTable->currentRow() >= 0
                                 ? RecNum(m_reassignTemplates.value(m_reassignTable->currentRow()))
                                 : 0;
    // The open copies of exactly this template go with it; one with changes is asked about first.
    std::vector<SKTDrawDocument*> copies;
    // Both number and type must match; a document with the same number but another type stays
    // open.
    for (SKTDrawDocument* doc : m_delegate.allDocuments())
        if (doc->formRecNum() == recNum && doc->formType() == type)
            copies.push_back(doc);
    // All questions come before the deletion. With two edited copies, discarding the first and
    // cancelling at the second leaves the template and both documents as they were.
    for (SKTDrawDocument* doc : copies) {
        if (!doc->isDocumentEdited())
            continue;
        QMessageBox ask(
            QMessageBox::Warning, QStringLiteral("Formwright"),
            QStringLiteral("\"%1\" is open with unsaved changes. Deleting the template discards them.")
                .arg(doc->formName()),
            QMessageBox::NoButton, this);
        ask.setObjectName(QStringLiteral("discardQuestion"));
        QPushButton* discard =
            ask.addButton(QStringLiteral("Discard and Delete"), QMessageBox::DestructiveRole);
        ask.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        ask.exec();
        // Anything but the discard button counts as a refusal, Escape included.
        if (ask.clickedButton() != discard)
            return false;
    }
    // The server goes first, so when it fails the open copies are still there with their changes.
    if (!m_delegate.localServer().deleteForm(recNum, type, reassign))
        return false;
    // Walks the list gathered earlier rather than allDocuments, which closing a document may
    // alter.
    for (SKTDrawDocument* doc : copies)
        m_delegate.closeDocument(doc);
    NoticeInfo info;
    info.insert(QStringLiteral("TemplateRecordNumber"), NoticeValue(recNum));
    NotificationCenter::defaultCenter().post(
        TFNotice{QStringLiteral("SKTDocumentDeletedNotification"), {}, info});
    // Closing ends the loop in displayDeleteTemplateWindow. The window for any template stays open
    // and works out its replacements again.
    if (isModal())
        close();
    else
        selectionChanged();
    return true;
}

} // namespace designer
