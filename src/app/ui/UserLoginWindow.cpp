/*
 * Asks for a user name and password and passes them to the login client, keeping the dialog open
 * until a login succeeds, the client reports failure or the user cancels. The attempt count lives
 * in the client; the window only reads it to word its message. The modal result is set through
 * done: 1 for a login, 0 otherwise.
 */
#include "app/ui/UserLoginWindow.h"

#include "users/UserLogin.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The client is held by reference and must outlive the dialog.
UserLoginWindowController::UserLoginWindowController(UserLoginClient& client, QWidget* parent)
    : QDialog(parent), m_client(client), m_userName(new QLineEdit), m_password(new QLineEdit),
      m_message(new QLabel), m_logIn(new QPushButton(tr("Log In"))) {
    setObjectName(QStringLiteral("UserLoginWindow"));
    setWindowTitle(tr("Log In"));
    setModal(true);
    auto* title = new QLabel(tr("This company file has users."));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* description = new QLabel(tr("Enter your user name and password to open it."));
    description->setWordWrap(true);
    m_userName->setObjectName(QStringLiteral("userName"));
    m_userName->setMinimumWidth(240);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->hide();
    m_logIn->setObjectName(QStringLiteral("logIn"));
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_logIn, QDialogButtonBox::AcceptRole);
    auto* fields = new QFormLayout;
    fields->addRow(tr("User Name:"), m_userName);
    fields->addRow(tr("Password:"), m_password);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addLayout(fields);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    // Return logs in from either field; the dialog knows its default button only once it holds it.
    cancel->setAutoDefault(false);
    m_logIn->setDefault(true);
    // The buttons are connected directly, not through the button box's accepted signal, so a wrong
    // password does not close the dialog.
    connect(m_logIn, &QPushButton::clicked, this, [this] { logIn(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_userName, &QLineEdit::textChanged, this, [this] { updateButton(); });
    // textChanged has not fired yet, so the empty name field needs this call to start with Log In
    // disabled.
    updateButton();
}

void UserLoginWindowController::updateButton() {
    m_logIn->setEnabled(!m_userName->text().trimmed().isEmpty());
}

void UserLoginWindowController::logIn() {
    const QString password = m_password->text();
    // Cleared before the check, so after a wrong try the field is already empty for the next one.
    m_password->clear();
    if (m_client.logIn(m_userName->text(), password)) {
        done(1);
        return;
    }
    QApplication::beep();
    // Checked before the message is built, so the count of remaining tries is shown only while
    // another try is allowed.
    if (m_client.failed()) {
        done(0);
        return;
    }
    // With a limit of 3 and 2 attempts used, 1 is left and the singular text is chosen.
    const int left = UserLoginClient::kMaxAttempts - m_client.attempts();
    m_message->setText(left == 1
                           ? tr("The user name or password is not right. One try is left.")
                           : tr("The user name or password is not right. %1 tries are left.").arg(left));
    m_message->show();
    m_password->setFocus();
}
