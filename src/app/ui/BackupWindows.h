#pragma once

// The online backup's small windows, and the warning shown over a sample company file:
// - the upload's progress, titled with the file's name; Cancel tells whoever uploads and leaves the
//   window to them;
// - the password, typed twice in masked fields; only its caller gets it, after OK;
// - the sample-file warning, a window of the company document that closes with it.

#include "app/ui/DocumentWindowController.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TFCompanyFileDoc;

class DotMacProgressWindowController : public QDialog {
    Q_OBJECT
public:
    explicit DotMacProgressWindowController(const QString& fileName, QWidget* parent = nullptr);

    // The title format of the window; "%@" stands for the file's name.
    static QString titleFormat();

    void setMaxProgressValue(int64_t max);
    void updateProgress(int64_t value);
    // Posts "DotMacCancelAction" with this window as object; the window stays.
    void cancelTheUpload();

    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* backupFileTitle() const { return m_backupFileTitle; }
    QPushButton* cancelButton() const { return m_cancel; }
    int64_t contentLength() const { return m_contentLength; }
    void setContentLength(int64_t length) { m_contentLength = length; }
    const QString& fileNameToBackUp() const { return m_fileNameToBackUp; }
    void setFileNameToBackUp(const QString& name) { m_fileNameToBackUp = name; }
    int64_t maxProgressValue() const { return m_max; }
    int64_t progressValue() const { return m_value; }

private:
    void showProgress();

    QProgressBar* m_progressBar;
    QLabel* m_backupFileTitle;
    QPushButton* m_cancel;
    int64_t m_contentLength = 0;
    QString m_fileNameToBackUp;
    int64_t m_max = 0;
    int64_t m_value = 0;
};

// Run application-modal by its caller (exec()); after Accepted the caller reads thePasswordString and
// savePasswordInKeychain. The fields are emptied when the window closes either way.
class DotMacPasswordWinCont : public QDialog {
    Q_OBJECT
public:
    explicit DotMacPasswordWinCont(QWidget* parent = nullptr);

    void ok();
    void cancel();
    void addPasswordToKeychain(bool on) { m_savePasswordInKeychain = on; }

    QLineEdit* passwordField() const { return m_passwordField; }
    QLineEdit* confirmPasswordField() const { return m_confirmPasswordField; }
    QCheckBox* addPasswordToKeychainCheckbox() const { return m_keychain; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool savePasswordInKeychain() const { return m_savePasswordInKeychain; }
    void setSavePasswordInKeychain(bool on) { m_savePasswordInKeychain = on; }
    const QString& thePasswordString() const { return m_thePasswordString; }
    void setThePasswordString(const QString& password) { m_thePasswordString = password; }

private:
    void textChanged();
    void clearFields();

    QLineEdit* m_passwordField;
    QLineEdit* m_confirmPasswordField;
    QCheckBox* m_keychain;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_savePasswordInKeychain = false;
    QString m_thePasswordString;
};

class TFSampleFileWarningController : public DocumentWindowController {
    Q_OBJECT
public:
    // Joins the document's windows, so the warning closes with the company.
    explicit TFSampleFileWarningController(TFCompanyFileDoc& document);
    // Makes the warning for the document and brings it to the front; released when it closes.
    static TFSampleFileWarningController* showForDocument(TFCompanyFileDoc& document);
};

// The open company's document answers "TFIsSampleData" (posted once a sample file's desktop is back) with
// the warning.
void InstallSampleFileWarning();
