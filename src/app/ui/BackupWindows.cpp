/*
 * Provides the progress and password windows of the online backup and the warning shown for sample
 * company files. The progress window is passive: its user pushes in a maximum and a value, and it
 * redraws the bar and announces a cancel by notice. The password dialog keeps the password only
 * when it is confirmed, then clears its fields and closes. The sample warning is started by a
 * notice and frees itself after closing.
 */
#include "app/ui/BackupWindows.h"

#include "app/base/BackupPrompts.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/NotificationBus.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The bar counts in steps of its own, so files past 2 GiB still show their progress.
constexpr int kBarSteps = 10000;

// Call it once the contents are complete: the position is worked out from the size that adjustSize
// gives, and later growth would leave the window off centre.
void centre(QWidget& window) {
    window.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

// The field is returned without a parent; it passes to the dialog when the form layout holding it
// is added there. The input hints ask on-screen keyboards and input methods not to predict the
// text or capitalise it.
QLineEdit* secureField(const QString& name) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
    return field;
}

} // namespace

// ---- DotMacProgressWindowController

DotMacProgressWindowController::DotMacProgressWindowController(const QString& fileName, QWidget* parent)
    : QDialog(parent), m_fileNameToBackUp(fileName) {
    setObjectName(QStringLiteral("DotMacBackupProgress"));
    setWindowTitle(QStringLiteral("Online Backup"));
    auto* layout = new QVBoxLayout(this);
    m_backupFileTitle = new QLabel(titleFormat());
    m_backupFileTitle->setObjectName(QStringLiteral("backupFileTitle"));
    // The resource's title is a format with the file's name as its one argument.
    m_backupFileTitle->setText(BackupProgressTitle(m_backupFileTitle->text(), fileName));
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    // The range stays fixed; a new maximum changes only the scale that showProgress uses.
    m_progressBar->setRange(0, kBarSteps);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a QDialog are auto-default, so without this Return could press Cancel and
    // give up the backup.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelTheUpload(); });
    layout->addWidget(m_backupFileTitle);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setMinimumWidth(380);
}

// The placeholder is the Cocoa form %@, which QString::arg would not fill; BackupProgressTitle is
// given the format for that.
QString DotMacProgressWindowController::titleFormat() {
    return QStringLiteral("Backing up \u201C%@\u201D");
}

// The maximum and the value may come in either order, as both are kept and each change redraws
// from the pair. A value that comes first shows as an empty bar until the maximum is known.
void DotMacProgressWindowController::setMaxProgressValue(int64_t max) {
    m_max = max;
    showProgress();
}

void DotMacProgressWindowController::updateProgress(int64_t value) {
    m_value = value;
    showProgress();
}

void DotMacProgressWindowController::showProgress() {
    // A maximum of zero or less means there is no total yet; the bar is emptied and the division
    // below is not reached.
    if (m_max <= 0) {
        m_progressBar->setValue(0);
        return;
    }
    // The clamp keeps a value outside 0..max from running off the bar. With 3 GiB of 4 GiB done
    // the part is 0.75 and the bar stands at 7500; one third gives 3333, as the fraction is cut
    // off.
    const double part = double(std::clamp<int64_t>(m_value, 0, m_max)) / double(m_max);
    m_progressBar->setValue(int(part * kBarSteps));
}

void DotMacProgressWindowController::cancelTheUpload() {
    // Only announces the wish, with this window as the notice's value; nothing here stops the
    // upload or closes the window.
    NotifyAll(true, kDotMacCancelAction, NoticeValue::pointer(this));
}

// ---- DotMacPasswordWinCont

DotMacPasswordWinCont::DotMacPasswordWinCont(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordWindow"));
    setWindowTitle(QStringLiteral("Online Backup Password"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Enter a password to protect your backup. You will need it to "
                                             "restore the backup."));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto* form = new QFormLayout;
    m_passwordField = secureField(QStringLiteral("passwordField"));
    m_confirmPasswordField = secureField(QStringLiteral("confirmPasswordField"));
    form->addRow(QStringLiteral("Password:"), m_passwordField);
    form->addRow(QStringLiteral("Confirm password:"), m_confirmPasswordField);
    layout->addLayout(form);
    m_keychain = new QCheckBox(QStringLiteral("Remember this password in my keychain"));
    m_keychain->setObjectName(QStringLiteral("addPasswordToKeychainCheckbox"));
    layout->addWidget(m_keychain);
    auto* buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    // Both fields start empty; from here on textChanged sets the button at each edit of either
    // field.
    m_ok->setEnabled(false);
    connect(m_passwordField, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(m_confirmPasswordField, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(m_keychain, &QCheckBox::toggled, this, [this](bool on) { addPasswordToKeychain(on); });
    // The box's own accepted signal is not connected, so a click closes the dialog only if ok()
    // takes the password.
    connect(m_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    setMinimumWidth(380);
    centre(*this);
}

void DotMacPasswordWinCont::textChanged() {
    m_ok->setEnabled(BackupPasswordCanBeConfirmed(m_passwordField->text(), m_confirmPasswordField->text()));
}

// Clearing a field that holds text emits textChanged, so the OK button's state is worked out again
// as well.
void DotMacPasswordWinCont::clearFields() {
    m_passwordField->clear();
    m_confirmPasswordField->clear();
}

void DotMacPasswordWinCont::ok() {
    // Return and a click both come here: only a password that can be confirmed is taken.
    if (!BackupPasswordCanBeConfirmed(m_passwordField->text(), m_confirmPasswordField->text()))
        return;
    // Copied before clearFields, or the kept password would be empty; accept comes last, so the
    // result is in place when the dialog finishes.
    m_thePasswordString = m_passwordField->text();
    clearFields();
    accept();
}

// Leaves m_thePasswordString as it was, so a typed password is not kept.
void DotMacPasswordWinCont::cancel() {
    clearFields();
    reject();
}

// ---- TFSampleFileWarningController

TFSampleFileWarningController::TFSampleFileWarningController(TFCompanyFileDoc& document)
    : DocumentWindowController(document, QStringLiteral("SampleFileWarning")) {
    QWidget* window = widget();
    window->setObjectName(QStringLiteral("SampleFileWarning"));
    window->setWindowTitle(QStringLiteral("Sample File"));
    auto* layout = new QVBoxLayout(window);
    auto* text = new QLabel(QStringLiteral(
        "<b>You are working in a sample company file.</b><p>Sample files show how a business might use "
        "Tallyfold. Practise here as you like, but keep your own books in a company file of your own: "
        "the sample's dates are fixed and its data is not yours.</p>"));
    text->setObjectName(QStringLiteral("warningText"));
    text->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("OK"));
    close->setObjectName(QStringLiteral("ok"));
    close->setDefault(true);
    // Takes the same way as the window's close button, so release after closing applies here too.
    // The deletion comes on a later turn, which lets this click finish while its button still
    // exists.
    connect(close, &QPushButton::clicked, this, [this] { performClose(); });
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    window->setFixedWidth(420);
}

void InstallSampleFileWarning() {
    // A static is initialised once, so calling the installer again adds no second observer, and
    // the token is kept until the program ends. The notice's content is not used: the warning goes
    // to the document current at that moment, and without one nothing is shown.
    static const auto token =
        NotificationCenter::defaultCenter().addObserver(u"TFIsSampleData", [](const TFNotice&) {
            if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
                TFSampleFileWarningController::showForDocument(*doc);
        });
    Q_UNUSED(token);
}

// The returned pointer is good only until the window has closed, since the controller then deletes
// itself.
TFSampleFileWarningController* TFSampleFileWarningController::showForDocument(TFCompanyFileDoc& document) {
    auto* controller = new TFSampleFileWarningController(document);
    // No one else owns the controller, so without this it would stay in memory after its window
    // closed.
    controller->setReleasedWhenClosed(true);
    centre(*controller->widget());
    controller->showWindow();
    return controller;
}
