#pragma once

// The backup utility's windows: the start windows (a new pass phrase; or the remembered one, a new one
// kept instead, or a new one and the remembered one forgotten), the progress windows of the backup and
// the restore, the restore chooser, its pass-phrase sheet, the sheet that asks again after a wrong pass
// phrase, and the error alerts.

#include "helpers/PassPhrase.h"
#include "helpers/TFUAppController.h"

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace helpers {

// Shows the alert of a code on a window (or free-standing) and waits for the answer: 0 OK, 1 the second
// button, 2 the third.
int RunBackupAlert(int code, QWidget* parent);

// Shows an alert of the code; the caller acts on the answer.
using AlertRunner = std::function<void(int code, QWidget* parent)>;

class TFUStartWinController : public QDialog {
    Q_OBJECT
public:
    // Window B when a remembered pass phrase exists.
    TFUStartWinController(bool windowB, const QString& fileName, bool canRemember, AlertRunner alerts,
                          QWidget* parent = nullptr);
    ~TFUStartWinController() override;

    bool isStartADialog() const { return m_isStartA; }
    int passwordType() const;
    bool validatePassword() const;
    SecretBytes password() const;
    void enableOKButton();
    void rbSelect();
    // OK: closes the window on a valid entry, else alert -14 and the fields emptied.
    void backup();

    QLineEdit* passwordEditText = nullptr;
    QLineEdit* confirmEditText = nullptr;
    QCheckBox* rememberCheckBox = nullptr;
    QRadioButton* rememberedRow = nullptr;
    QRadioButton* newRow = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void emptyFields();
    bool m_isStartA;
    bool m_canRemember = false;
    AlertRunner m_alerts;
};

// The six rows of a backup, or the five of a restore, with their done marks and spinners.
class TFUProgressWindow : public QDialog {
    Q_OBJECT
public:
    TFUProgressWindow(const char* objectName, const QString& title, const QStringList& rows,
                      QWidget* parent = nullptr);
    // Starts row n, marking the one before it done (n one past the last: the last is done).
    void startStepWithInt(int n);
    void disableCancel();
    // Escape and the close box act as Cancel while it is in use; the run closes the window.
    void reject() override;
    int currentRow() const { return m_current; }
    bool rowDone(int n) const;

    QPushButton* cancelButton = nullptr;
    std::function<void()> onCancel;

private:
    struct Row {
        QLabel* done;
        QProgressBar* spinner;
        QLabel* text;
    };
    std::vector<Row> m_rows;
    QProgressBar* m_cancelingSpinner = nullptr;
    QLabel* m_cancelingText = nullptr;
    int m_current = 0;
};

// The list of online backups: a name and a date per row, sorted by a click on a column's header.
class TFURestoreChooserController : public QDialog {
    Q_OBJECT
public:
    enum Result { kRC_Cancel = 0, kRC_Restore = 1, kRC_Error = 2 };
    explicit TFURestoreChooserController(QWidget* parent = nullptr);

    void advanceStep(int step);
    void gotAnError();
    void setFileList(const std::vector<OnlineBackupEntry>& list);
    const std::vector<OnlineBackupEntry>& fileList() const { return m_fileList; }
    void tableViewDidClickTableColumn(int column);
    // The sort order per column: 0 never sorted, -1 ascending, 1 descending.
    int sortOrder(int column) const { return m_sortOrder[column]; }
    QString restoreDestination() const { return m_destination; }
    // Restore pressed: the chosen entry's name, for the program to go on with.
    std::function<void(const QString& name)> onRestore;
    // The destination was chosen: the chooser ends with kRC_Restore.
    void finishWithDestination(const QString& destination);
    // Escape and the close box act as Cancel.
    void reject() override;

    QTreeWidget* tableView = nullptr;
    QPushButton* restoreButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* statusMessage = nullptr;
    QProgressBar* gearView = nullptr;
    std::function<void()> onCancel;

private:
    void reload(int selectedIndex);
    void restore();
    std::vector<OnlineBackupEntry> m_fileList;
    int m_sortedColumn = -1;
    int m_sortOrder[2] = {0, 0};
    QString m_destination;
};

// Asks for a restore's pass phrase: the chooser's sheet, or again after a wrong one (variants A, after
// a wrong remembered pass phrase, and B).
class TFURestorePasswordController : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Chooser, BadPasswordA, BadPasswordB };
    TFURestorePasswordController(Kind kind, AlertRunner alerts, QWidget* parent = nullptr);
    ~TFURestorePasswordController() override;
    // OK: closes on at least 6 characters, else alert -30 and the field emptied.
    void doRestore();
    SecretBytes password() const;

    QLineEdit* passwordField = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    AlertRunner m_alerts;
};

} // namespace helpers
