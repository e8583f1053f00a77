#pragma once

// The password sheet of the online restore, also the program's general password prompt: a title, a
// description, a label, the password (masked) and a box to keep it in the keychain that a caller may hide.
// OK is enabled only while the field holds text. The sheet is reused: each use sets its texts, and
// restoreOldPasswordText afterwards clears them and hides the box again.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class RestorePasswordWinCont : public QDialog {
    Q_OBJECT
public:
    static RestorePasswordWinCont& sharedRestorePasswordWinCont();

    void setPasswordTitle(const QString& title, const QString& description, const QString& label);
    void restoreOldPasswordText();
    void setForceHideCheckbox(bool hide) { m_forceHideCheckbox = hide; }
    bool forceHideCheckbox() const { return m_forceHideCheckbox; }
    bool savePasswordInKeychain() const { return m_savePasswordInKeychain; }
    void setSavePasswordInKeychain(bool on) { m_savePasswordInKeychain = on; }
    const QString& passwordString() const { return m_passwordString; }

    void ok();
    void cancel();
    void textFieldAction();
    void keyChainCheck();
    void controlTextDidChange();
    // Sets the texts up and shows the sheet, window-modal over the parent when there is one.
    void showWindow(QWidget* parent = nullptr);
    void hideKeyChainCheck(bool hide);

    QPushButton* okButton() const { return m_okButton; }
    QLabel* titleText() const { return m_titleText; }
    QLabel* descriptionText() const { return m_descriptionText; }
    QLabel* labelText() const { return m_labelText; }
    QLineEdit* passwordField() const { return m_passwordField; }
    QCheckBox* keyChainCheckbox() const { return m_keyChainCheckbox; }

private:
    RestorePasswordWinCont();
    void setupStrings();

    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QLabel* m_titleText;
    QLabel* m_descriptionText;
    QLabel* m_labelText;
    QLineEdit* m_passwordField;
    QCheckBox* m_keyChainCheckbox;
    QString m_titleString;
    QString m_descriptionString;
    QString m_labelString;
    QString m_passwordString;
    bool m_savePasswordInKeychain = false;
    bool m_forceHideCheckbox = false;
};
