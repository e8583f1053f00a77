/*
 * Runs the modal dialogs around a template document: saving under a name, renaming, asking about
 * unsaved changes, and page setup. The save and rename sheets check the name with the delegate,
 * let the document do the work and close only when it succeeds. The save sheet also handles a name
 * that is taken, asking all its questions before it writes anything. The query dialog just reports
 * the choice, and page setup writes its values to the document only if they differ.
 */
#include "designer/ui/TemplateDialogs.h"

#include "app/base/LocalizedStrings.h"
#include "core/base/DebugLog.h"
#include "designer/SKTDrawAppDelegate.h"
#include "designer/SKTDrawDocument.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace designer {

namespace {

constexpr int16_t kDesignerStringsGroup = 32101;

QString Quoted(const QString& name) {
    return QStringLiteral("\"%1\"").arg(name);
}

// setParent replaces the window flags, so Qt::Dialog is passed along; without it the dialog would
// become a plain child widget inside the window. It also hides the widget, so this belongs before
// the dialog is shown. Without a window to attach to, the dialog blocks the whole application.
void PlaceModal(QDialog& dialog, QWidget* window) {
    if (window) {
        dialog.setParent(window, dialog.windowFlags() | Qt::Dialog);
        dialog.setWindowModality(Qt::WindowModal);
    } else {
        dialog.setWindowModality(Qt::ApplicationModal);
    }
}

} // namespace

QString DesignerString(const QString& key) {
    // Loaded on the first call and kept for the rest of the run. A key without an entry is
    // returned as it is, so a missing text shows up as its key instead of a blank.
    static const QHash<QString, QString> table = LoadKeyedStrings(kDesignerStringsGroup);
    return table.value(key, key);
}

void setPositionInFrontOf(QWidget* dialog, const QWidget* other) {
    if (!dialog || !other)
        return;
    const QRect frame = other->frameGeometry();
    // Before the first show, size() may not reflect the layout yet, so the larger of it and the
    // size hint is used. For a window at x 100 that is 800 wide, a dialog 400 wide goes to x 100 +
    // (800 - 400) / 2 = 300, and 30 below the top of the frame.
    const QSize size = dialog->sizeHint().expandedTo(dialog->size());
    dialog->move(frame.x() + (frame.width() - size.width()) / 2, frame.y() + 30);
}

// ---- Save

TFSaveSheetController::TFSaveSheetController(SKTDrawAppDelegate& delegate, SKTDrawDocument& document,
                                             QWidget* documentWindow)
    : m_delegate(delegate), m_document(document), m_documentWindow(documentWindow),
      m_title(new QLabel(DesignerString(QStringLiteral("SaveSheetTitle")), this)),
      m_textField(new QLineEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("SaveSheet"));
    setWindowTitle(QStringLiteral("Save Template"));
    m_textField->setObjectName(QStringLiteral("templateName"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_textField);
    layout->addLayout(buttons);
    connect(m_textField, &QLineEdit::textChanged, this,
            &TFSaveSheetController::updateOKButtonEnableWithString);
    connect(m_ok, &QPushButton::clicked, this, &TFSaveSheetController::userDidClickOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A read-only template is saved under a fresh untitled name.
    m_textField->setText(document.isReadOnlyTemplate() ? document.nextAvailableTitle() : document.formName());
    // Setting an empty name on the empty field emits no textChanged, so the button's state is set
    // here once by hand.
    updateOKButtonEnableWithString(m_textField->text());
    PlaceModal(*this, documentWindow);
}

void TFSaveSheetController::showSaveSheet() {
    // Returns at once; the outcome comes through the dialog's own signals, unlike the blocking
    // call below.
    open();
}

bool TFSaveSheetController::doSaveModalDialogInFrontOf(QWidget* other) {
    // Replaces the modality chosen in the constructor, because this caller waits for the answer
    // and no other window may take input until then.
    setWindowModality(Qt::ApplicationModal);
    setPositionInFrontOf(this, other);
    exec();
    return m_saved;
}

void TFSaveSheetController::updateOKButtonEnableWithString(const QString& text) {
    // A name made of spaces counts as empty, matching the trim applied when the name is used.
    m_ok->setEnabled(!text.trimmed().isEmpty());
}

// A free name is saved straight away. A taken one passes three gates before the save: whether it
// may be replaced, whether the user wants that, and whether open copies with changes may be
// closed. Stopping at a gate leaves the sheet open with the name as typed.
void TFSaveSheetController::userDidClickOK() {
    const QString name = m_textField->text().trimmed();
    if (name.isEmpty())
        return;
    const QString type = QString::number(m_document.formType());
    if (m_delegate.templateNameIsUnique(name, type)) {
        saveFormWithCurrentNameAndEndSheet();
        return;
    }
    TFTallyfoldServer& server = m_delegate.localServer();
    const int32_t existing = server.recNumOfFormWithName(name, m_document.formType());
    // Records below 1000 are the standard templates. Record 12 is refused here unless templates
    // are saved in place; record 1000 goes on to the question in either case.
    if (existing < 1000 && !server.shouldSaveTemplatesInPlace()) {
        displayCannotReplaceAlertForFormWithName(name);
        return;
    }
    if (!displayConfirmReplaceAlertForFormWithName(name))
        return;
    // Other copies of the template being replaced go; one with changes is asked about before anything
    // is saved.
    if (!closeOtherCopies(existing, true))
        return;
    saveFormWithCurrentNameAndEndSheet();
    // The copies are closed only after the save succeeded, so a failed one leaves them open with
    // their changes. The record number is read again because it is now the one the document holds
    // after saving.
    if (m_saved)
        closeOtherCopies(m_document.formRecNum(), false);
}

bool TFSaveSheetController::displayConfirmReplaceAlertForFormWithName(const QString& name) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Formwright"),
                    Quoted(name) + QStringLiteral(" already exists.  Do you want to replace it?"),
                    QMessageBox::NoButton, this);
    box.setInformativeText(DesignerString(QStringLiteral("DuplicateNameInformativeText")));
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setObjectName(QStringLiteral("replaceQuestion"));
    box.exec();
    // Compares with the button itself, so Escape or closing the box counts as a no.
    const bool yes = box.clickedButton() == replace;
    ConsoleLog(QStringLiteral("return code: %1").arg(yes ? 1 : 0));
    return yes;
}

void TFSaveSheetController::displayCannotReplaceAlertForFormWithName(const QString& name) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Formwright"),
        Quoted(name) +
            QStringLiteral(" already exists and cannot be replaced.  Please choose a different name."),
        QMessageBox::Ok, this);
    box.setInformativeText(DesignerString(QStringLiteral("CannotReplaceInformativeText")));
    box.setObjectName(QStringLiteral("replaceRefused"));
    box.exec();
}

// Called in two passes. With askFirst it closes nothing and only returns whether the user agrees;
// without it, it closes the copies and asks nothing. With two copies of which one is edited, the
// first pass puts one question and the second closes both.
bool TFSaveSheetController::closeOtherCopies(int32_t recNum, bool askFirst) {
    // Without a record number there is no stored template that another document could be a copy
    // of.
    if (recNum <= 0)
        return true;
    // Collected first, so that no document is closed while the delegate's list is being walked. A
    // copy has the same record number and form type; the document being saved is left out.
    std::vector<SKTDrawDocument*> others;
    for (SKTDrawDocument* doc : m_delegate.allDocuments())
        if (doc != &m_document && doc->formRecNum() == recNum && doc->formType() == m_document.formType())
            others.push_back(doc);
    if (askFirst) {
        for (SKTDrawDocument* doc : others) {
            // A copy without changes loses nothing by closing, so it needs no question.
            if (!doc->isDocumentEdited())
                continue;
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Formwright"),
                            QStringLiteral("Replacing %1 closes its open copy, which has unsaved changes.")
                                .arg(Quoted(doc->formName())),
                            QMessageBox::NoButton, this);
            QPushButton* close = box.addButton(QStringLiteral("Close Copy"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
            box.setObjectName(QStringLiteral("closeCopyQuestion"));
            box.exec();
            // The first refusal ends the whole replacement; no copy has been closed at this point,
            // not even one already agreed to.
            if (box.clickedButton() != close)
                return false;
        }
        return true;
    }
    for (SKTDrawDocument* doc : others)
        m_delegate.closeDocument(doc);
    return true;
}

void TFSaveSheetController::saveFormWithCurrentNameAndEndSheet() {
    // The new name has to be in the document when it is saved. The old one is kept so that a
    // failed save does not leave the document under a name it was never stored with.
    const QString oldName = m_document.formName();
    m_document.setFormName(m_textField->text().trimmed());
    m_saved = m_document.saveDocumentData();
    if (!m_saved) {
        // The failure was shown; the sheet stays for another try or a cancel.
        m_document.setFormName(oldName);
        return;
    }
    // Closes the sheet with m_saved already set, which is what the blocking call returns.
    accept();
}

// ---- Rename

TFRenameSheetController::TFRenameSheetController(SKTDrawAppDelegate& delegate, SKTDrawDocument& document,
                                                 QWidget* documentWindow)
    : m_delegate(delegate), m_document(document), m_textField(new QLineEdit(this)),
      m_rename(new QPushButton(QStringLiteral("Rename"), this)) {
    setObjectName(QStringLiteral("RenameSheet"));
    setWindowTitle(QStringLiteral("Rename Template"));
    m_textField->setObjectName(QStringLiteral("templateName"));
    m_rename->setObjectName(QStringLiteral("rename"));
    m_rename->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_rename);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(DesignerString(QStringLiteral("RenameSheetTitle")), this));
    layout->addWidget(m_textField);
    layout->addLayout(buttons);
    // Only blank names disable the button while typing; whether the name is taken is checked on
    // the click.
    connect(m_textField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_rename->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_rename, &QPushButton::clicked, this, &TFRenameSheetController::userDidClickRename);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_textField->setText(document.formName());
    PlaceModal(*this, documentWindow);
}

void TFRenameSheetController::showRenameSheet() {
    open();
}

void TFRenameSheetController::userDidClickRename() {
    const QString name = m_textField->text().trimmed();
    // A blank or taken name leaves the sheet open and the document unchanged, so another name can
    // be typed.
    if (name.isEmpty() || !m_delegate.templateNameIsUnique(name, QString::number(m_document.formType())))
        return;
    // A rename that fails keeps the sheet open too; only success closes it.
    if (m_document.renameDocument(name))
        accept();
}

// ---- Query save

TFQuerySaveDialogController::TFQuerySaveDialogController(const QString& mainMessage, QWidget* parent)
    : QDialog(parent), m_save(new QPushButton(QStringLiteral("Save"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_dontSave(new QPushButton(QStringLiteral("Don't Save"), this)) {
    setObjectName(QStringLiteral("QuerySaveDialog"));
    setWindowTitle(QStringLiteral("Formwright"));
    auto* message = new QLabel(mainMessage, this);
    message->setObjectName(QStringLiteral("mainMessage"));
    QFont bold = message->font();
    bold.setBold(true);
    bold.setPointSize(13);
    message->setFont(bold);
    message->setWordWrap(true);
    m_save->setObjectName(QStringLiteral("save"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_dontSave->setObjectName(QStringLiteral("dontSave"));
    m_save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_dontSave);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(buttons);
    // The dialog has three answers but the standard result tells only accepted from rejected, so
    // the code is kept separately: 1 to save, 0 to cancel, -1 to go on without saving. Cancel and
    // Don't Save both end as Rejected.
    auto finish = [this](int code) {
        m_resultCode = code;
        done(code == 1 ? Accepted : Rejected);
    };
    connect(m_save, &QPushButton::clicked, this, [finish] { finish(1); });
    connect(m_cancel, &QPushButton::clicked, this, [finish] { finish(0); });
    connect(m_dontSave, &QPushButton::clicked, this, [finish] { finish(-1); });
    setWindowModality(Qt::ApplicationModal);
}

int TFQuerySaveDialogController::doSaveModalDialogInFrontOf(QWidget* other) {
    // Escape and the close box end the dialog without going through the buttons' handler, so the 0
    // set here makes them count as Cancel, even when the dialog is used again after another
    // answer.
    m_resultCode = 0;
    setPositionInFrontOf(this, other);
    exec();
    return m_resultCode;
}

// ---- Page layout

namespace {

// Portrait sizes in points, 72 to the inch: 612 x 792 is 8.5 x 11 inches. The combo box is filled
// in this order and its index is used to look up the size again, so both must keep the same order.
const struct {
    const char* name;
    QSizeF points;
} kPapers[] = {{"US Letter", {612, 792}}, {"US Legal", {612, 1008}}, {"A4", {595, 842}}};

} // namespace

TFPageLayoutDialog::TFPageLayoutDialog(SKTDrawDocument& document, QWidget* parent)
    : QDialog(parent), m_document(document), m_paper(new QComboBox(this)), m_orientation(new QComboBox(this)),
      m_scale(new QSpinBox(this)) {
    setObjectName(QStringLiteral("PageLayout"));
    setWindowTitle(QStringLiteral("Page Setup"));
    const PrintInfo& info = document.printInfo();
    for (const auto& p : kPapers) {
        m_paper->addItem(QString::fromLatin1(p.name));
        // The first item added becomes the current one, so a paper size that is not in the table
        // leaves the first entry selected.
        if (p.points == info.paperSize)
            m_paper->setCurrentIndex(m_paper->count() - 1);
    }
    m_paper->setObjectName(QStringLiteral("paper"));
    m_orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // Orientation is a flag of its own; the paper size keeps its portrait form either way.
    m_orientation->setCurrentIndex(info.landscape ? 1 : 0);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_scale->setRange(25, 400);
    m_scale->setSuffix(QStringLiteral(" %"));
    // Rounded rather than cut off: 0.29 * 100 comes out just below 29 in double arithmetic and
    // would otherwise show as 28. The spin box clamps a stored scale outside its range, so 0.1
    // shows as 25 %.
    m_scale->setValue(int(std::lround(info.scale * 100)));
    m_scale->setObjectName(QStringLiteral("scale"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Paper Size:"), m_paper);
    form->addRow(QStringLiteral("Orientation:"), m_orientation);
    form->addRow(QStringLiteral("Scale:"), m_scale);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowModality(Qt::ApplicationModal);
}

// Returns true only if the document's settings changed, so neither a cancel nor an OK without
// changes marks the document as edited.
bool TFPageLayoutDialog::runPageLayout() {
    if (exec() != Accepted)
        return false;
    // Starts from the document's present settings, so anything in them that this dialog does not
    // offer is carried over.
    PrintInfo info = m_document.printInfo();
    const int paper = m_paper->currentIndex();
    // A combo box without a current item has index -1; the paper size then stays as it was.
    if (paper >= 0 && paper < int(std::size(kPapers)))
        info.paperSize = kPapers[paper].points;
    info.landscape = m_orientation->currentIndex() == 1;
    // Turns the percentage back into a factor: 75 becomes 0.75.
    info.scale = m_scale->value() / 100.0;
    if (info == m_document.printInfo())
        return false;
    m_document.setPrintInfo(info);
    m_document.markEdited();
    return true;
}

} // namespace designer
