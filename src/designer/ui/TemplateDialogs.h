#pragma once

// The small windows that name and keep templates: the save and rename dialogs, the question whether to
// keep unsaved changes, and the placing of a dialog in front of another window.

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace designer {

class SKTDrawAppDelegate;
class SKTDrawDocument;

// A text of Formwright's string table; the key itself when the table lacks it.
QString DesignerString(const QString& key);

// Centred on the other window, the top 30 points below its top.
void setPositionInFrontOf(QWidget* dialog, const QWidget* other);

// Asks for the name to save a template under. Runs as a window-modal dialog on the document's window, or
// application-modal when it has none (and always when run for a quit).
class TFSaveSheetController : public QDialog {
    Q_OBJECT
public:
    TFSaveSheetController(SKTDrawAppDelegate& delegate, SKTDrawDocument& document, QWidget* documentWindow);

    // As a sheet: shows it and returns; the save happens on OK.
    void showSaveSheet();
    // As a modal dialog in front of a window: true when it saved, false when the user cancelled.
    bool doSaveModalDialogInFrontOf(QWidget* other);

    QLineEdit* textField() const { return m_textField; }
    QPushButton* okButton() const { return m_ok; }
    void userDidClickOK();

private:
    void updateOKButtonEnableWithString(const QString& text);
    bool displayConfirmReplaceAlertForFormWithName(const QString& name);
    // Closes the other open copies of the replaced template; false when the user kept one with changes.
    bool closeOtherCopies(int32_t recNum, bool askFirst);
    void displayCannotReplaceAlertForFormWithName(const QString& name);
    void saveFormWithCurrentNameAndEndSheet();

    SKTDrawAppDelegate& m_delegate;
    SKTDrawDocument& m_document;
    QWidget* m_documentWindow;
    QLabel* m_title;
    QLineEdit* m_textField;
    QPushButton* m_ok;
    bool m_saved = false;
};

class TFRenameSheetController : public QDialog {
    Q_OBJECT
public:
    TFRenameSheetController(SKTDrawAppDelegate& delegate, SKTDrawDocument& document, QWidget* documentWindow);
    void showRenameSheet();
    QLineEdit* textField() const { return m_textField; }
    QPushButton* renameButton() const { return m_rename; }
    void userDidClickRename();

private:
    SKTDrawAppDelegate& m_delegate;
    SKTDrawDocument& m_document;
    QLineEdit* m_textField;
    QPushButton* m_rename;
};

// "Do you want to save ...": 1 Save, 0 Cancel, -1 Don't Save.
class TFQuerySaveDialogController : public QDialog {
    Q_OBJECT
public:
    explicit TFQuerySaveDialogController(const QString& mainMessage, QWidget* parent = nullptr);
    int doSaveModalDialogInFrontOf(QWidget* other);
    int resultCode() const { return m_resultCode; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* dontSaveButton() const { return m_dontSave; }

private:
    int m_resultCode = 0;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QPushButton* m_dontSave;
};

// The page set-up of a template: paper, orientation and scale.
class TFPageLayoutDialog : public QDialog {
    Q_OBJECT
public:
    TFPageLayoutDialog(SKTDrawDocument& document, QWidget* parent = nullptr);
    // Runs it; true when the template took a changed set-up.
    bool runPageLayout();
    QComboBox* paper() const { return m_paper; }
    QComboBox* orientation() const { return m_orientation; }
    QSpinBox* scale() const { return m_scale; }

private:
    SKTDrawDocument& m_document;
    QComboBox* m_paper;
    QComboBox* m_orientation;
    QSpinBox* m_scale;
};

} // namespace designer
