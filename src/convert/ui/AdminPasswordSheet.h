#pragma once

// The sheet that asks, during the conversion of an other-platform company file, for the password of the
// file's Admin user. It stays up until a password the file accepts is typed (OK) or the user cancels.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace convert {

class AdminPasswordSheet : public QDialog {
    Q_OBJECT
public:
    AdminPasswordSheet(const QString& fileName, std::function<bool(const QString&)> matches,
                       QWidget* parent = nullptr);
    // The accepted password; empty before one was accepted.
    QString password() const;

private:
    void tryPassword();

    std::function<bool(const QString&)> m_matches;
    QLineEdit* m_password;
    QLabel* m_wrong;
    QPushButton* m_ok;
};

// Makes the conversion ask through the sheet.
void InstallAdminPasswordSheet();

} // namespace convert
