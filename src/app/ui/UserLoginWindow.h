#pragma once

// The login window of a company file that has users: the user's name and password, checked by the login
// client against the users the file lists. It ends its modal run with 1 when a user logged in, 0 when
// cancelled or after the last wrong try (the client then holds the error).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class UserLoginClient;

class UserLoginWindowController : public QDialog {
    Q_OBJECT
public:
    explicit UserLoginWindowController(UserLoginClient& client, QWidget* parent = nullptr);

private:
    void logIn();
    void updateButton();

    UserLoginClient& m_client;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QLabel* m_message;
    QPushButton* m_logIn;
};
