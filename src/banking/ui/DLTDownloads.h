#pragma once

// Direct Connect from the downloaded-transactions window: its toolbar (Download All, Download, Change
// Password), the password sheets, the status sheet and the chain of requests of each download pass.

#include "banking/DirectConnectController.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace banking {

class DLTWindowController;

// Asks for the user id and password of an institution; OK needs a user id and two password characters.
class PasswordSheetController : public QDialog {
    Q_OBJECT
public:
    PasswordSheetController(QWidget* parent, const QString& userName, const QString& accountName);
    bool runPasswordSheet();
    QLineEdit* getUserNameEntry() const { return m_user; }
    QLineEdit* getPasswordEntry() const { return m_password; }
    QCheckBox* keepInKeychain() const { return m_keep; }
    QPushButton* okButton() const { return m_ok; }
    bool shouldSaveInKeychain() const;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_keep;
    QPushButton* m_ok;
};

// Asks for the current and a new password; OK only for a new one that passes the institution's rules,
// matches its confirmation and differs from the current one.
class ChangePasswordController : public QDialog {
    Q_OBJECT
public:
    ChangePasswordController(QWidget* parent, const QString& current, bool saveInKeychain,
                             OFXRecordPtr rules);
    bool runPasswordSheet();
    QString currentPasswordString() const;
    QString newPasswordString() const;
    bool saveInKeychain() const;
    QLineEdit* currentField() const { return m_current; }
    QLineEdit* newField() const { return m_new; }
    QLineEdit* confirmField() const { return m_confirm; }
    QLabel* rulesText() const { return m_rules; }
    QPushButton* okButton() const { return m_ok; }

private:
    void update();
    OFXRecordPtr m_rulesRecord;
    QLineEdit* m_current;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QCheckBox* m_keep;
    QLabel* m_rules;
    QPushButton* m_ok;
};

// The toolbar's downloads; each does nothing while a pass runs or without an account it fits. Download
// takes the statements of a Direct Connect account, or opens the sign-in page of an institution whose
// statements come as files.
void DLTDoDownload(DLTWindowController& window);
void DLTDoDownloadAll(DLTWindowController& window);
void DLTDoChangePassword(DLTWindowController& window);
bool DLTHasDirectConnectAccounts();

// Puts the toolbar on the window and brings it up to date at each refresh.
void InstallDLTDownloads();

} // namespace banking
