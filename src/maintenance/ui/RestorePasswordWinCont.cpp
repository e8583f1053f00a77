/*
 * Shows one shared password sheet and keeps what was typed until the caller has read it. A caller
 * sets the texts with setPasswordTitle, calls showWindow and waits for the dialog to be accepted
 * or rejected. ok copies the field into m_passwordString, while cancel leaves that string as it
 * was. setupStrings wipes both the string and the field, and it runs at each showing and each
 * change of texts, so the password has to be read before either happens.
 */
#include "maintenance/ui/RestorePasswordWinCont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RestorePasswordWinCont& RestorePasswordWinCont::sharedRestorePasswordWinCont() {
    static RestorePasswordWinCont* shared = new RestorePasswordWinCont; // reused for every prompt
    return *shared;
}

// The widgets start without a parent; the layouts and the button box hand them to the dialog,
// which then deletes them.
RestorePasswordWinCont::RestorePasswordWinCont()
    : m_okButton(new QPushButton(tr("OK"))), m_cancelButton(new QPushButton(tr("Cancel"))),
      m_titleText(new QLabel(tr("Enter Password"))),
      m_descriptionText(new QLabel(tr("Enter the password of your online backup."))),
      m_labelText(new QLabel(tr("Password:"))), m_passwordField(new QLineEdit),
      m_keyChainCheckbox(new QCheckBox(tr("Remember this password in my keychain"))) {
    setObjectName(QStringLiteral("RestorePasswordWindow"));
    setWindowTitle(tr("Password"));
    QFont bold = m_titleText->font();
    bold.setBold(true);
    m_titleText->setFont(bold);
    m_titleText->setObjectName(QStringLiteral("titleText"));
    m_descriptionText->setObjectName(QStringLiteral("descriptionText"));
    m_descriptionText->setWordWrap(true);
    m_labelText->setObjectName(QStringLiteral("labelText"));
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setMinimumWidth(260);
    m_keyChainCheckbox->setObjectName(QStringLiteral("keyChainCheckbox"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(m_cancelButton, QDialogButtonBox::RejectRole);
    buttons->addButton(m_okButton, QDialogButtonBox::AcceptRole);
    auto* field = new QFormLayout;
    field->addRow(m_labelText, m_passwordField);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titleText);
    layout->addWidget(m_descriptionText);
    layout->addLayout(field);
    layout->addWidget(m_keyChainCheckbox);
    layout->addWidget(buttons);
    // Only a button inside the dialog becomes the dialog's default, the one Return presses.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_passwordField, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { textFieldAction(); });
    connect(m_keyChainCheckbox, &QCheckBox::toggled, this, [this] { keyChainCheck(); });
    if (m_forceHideCheckbox)
        hideKeyChainCheck(true);
    setupStrings();
}

void RestorePasswordWinCont::setupStrings() {
    // A null string means "not set" and leaves the label alone, while an empty one that is not
    // null blanks it. The title decides for the description too, so a description given with a
    // null title is not shown.
    if (!m_titleString.isNull()) {
        m_titleText->setText(m_titleString);
        m_descriptionText->setText(m_descriptionString);
    }
    if (!m_labelString.isNull())
        m_labelText->setText(m_labelString);
    m_passwordString.clear();
    m_passwordField->clear();
    // Needed besides the clear above: a field that was already empty sends no textChanged, and OK
    // would stay enabled.
    m_okButton->setEnabled(false);
}

void RestorePasswordWinCont::setPasswordTitle(const QString& title, const QString& description,
                                              const QString& label) {
    m_titleString = title;
    m_descriptionString = description;
    m_labelString = label;
    setupStrings();
    hideKeyChainCheck(m_forceHideCheckbox);
}

void RestorePasswordWinCont::restoreOldPasswordText() {
    m_titleString = QString();
    m_descriptionString = QString();
    m_labelString = QString();
    setupStrings();
    hideKeyChainCheck(true);
}

// Shown or hidden, the box starts again unticked. The flag is cleared by hand because toggled is
// sent only when the tick really changes.
void RestorePasswordWinCont::hideKeyChainCheck(bool hide) {
    m_savePasswordInKeychain = false;
    m_keyChainCheckbox->setChecked(false);
    m_keyChainCheckbox->setEnabled(!hide);
    m_keyChainCheckbox->setVisible(!hide);
}

void RestorePasswordWinCont::controlTextDidChange() {
    m_okButton->setEnabled(!m_passwordField->text().isEmpty());
}

void RestorePasswordWinCont::textFieldAction() {
    if (m_okButton->isEnabled())
        m_okButton->click();
}

void RestorePasswordWinCont::keyChainCheck() {
    m_savePasswordInKeychain = m_keyChainCheckbox->isEnabled() && m_keyChainCheckbox->isChecked();
}

void RestorePasswordWinCont::ok() {
    // Copied before the clear, which empties the field and through textChanged disables OK.
    m_passwordString = m_passwordField->text();
    m_passwordField->clear();
    accept();
}

void RestorePasswordWinCont::cancel() {
    m_passwordField->clear();
    reject();
}

void RestorePasswordWinCont::showWindow(QWidget* parent) {
    // Setting a new parent also hides the widget, so this has to come before show(). Without a
    // parent argument the sheet keeps the one it had and blocks the whole application instead of
    // one window.
    if (parent && parentWidget() != parent)
        setParent(parent, Qt::Sheet);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setupStrings();
    show();
}
