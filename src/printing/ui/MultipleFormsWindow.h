#pragma once

// The windows over the queue of sales and purchase forms: "Select Forms to Print" (File > Print Forms >
// Invoices ... All Forms) prints the chosen forms of several kinds in one job and confirms them;
// "Select Forms to Send" (File > E-mail Forms) sends each chosen form as its own mail with its PDF,
// after the message editor. Both list the forms with a tick each, narrowed by a kind pop-up; Delete
// removes the chosen forms from the queue, a double click opens one.

#include "printing/layouts/EmailMessages.h"
#include "printing/layouts/MultipleForms.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class PrintMultipleFormTypesWindow : public QDialog {
    Q_OBJECT
public:
    // The open window switched to the view's kind, else a new one shown; nullptr without a company.
    static PrintMultipleFormTypesWindow* PrintInvoiceLikeForms(int16_t view);
    static PrintMultipleFormTypesWindow* openWindow();
    ~PrintMultipleFormTypesWindow() override;

    MultipleForms& forms() const { return *forms_; }
    void setFormTypeView(int16_t view);
    QComboBox* kindPopup() const { return kinds_; }
    QTableWidget* table() const { return table_; }
    QLabel* formsText() const { return text_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* labelButton() const { return labels_; }
    void reload();

protected:
    PrintMultipleFormTypesWindow(std::shared_ptr<TFConnection> connection, FormQueue queue, int16_t view,
                                 QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The column of the row's e-mail address (e-mail window), else -1.
    virtual int addressColumn() const { return -1; }
    virtual void okPressed();
    virtual void cellEdited(QTableWidgetItem*) {}
    bool loading_ = false;

private:
    void updateWindowContent();
    void toggleRow(int row);
    void printLabelsForSelectedForms();

    std::unique_ptr<MultipleForms> forms_;
    QComboBox* kinds_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* labels_ = nullptr;
};

class EmailMultipleFormTypesWindow : public PrintMultipleFormTypesWindow {
    Q_OBJECT
public:
    static EmailMultipleFormTypesWindow* openOrRaise();
    static EmailMultipleFormTypesWindow* openWindow();

protected:
    int addressColumn() const override { return 5; }
    void okPressed() override;
    void cellEdited(QTableWidgetItem* item) override;

private:
    EmailMultipleFormTypesWindow(std::shared_ptr<TFConnection> connection, QWidget* parent);
};

// The message editor: the kind's message, whether it is added and whether the mails are kept as drafts.
class EditEmailMessageDialog : public QDialog {
    Q_OBJECT
public:
    EditEmailMessageDialog(EmailMessageEditor& editor, QWidget* parent = nullptr);
    QComboBox* formTypePopUp() const { return kinds_; }
    QPlainTextEdit* messageText() const { return text_; }
    QCheckBox* addMessageButton() const { return add_; }
    QCheckBox* saveAsDraftsButton() const { return drafts_; }
    QPushButton* restoreButton() const { return restore_; }
    QPushButton* sendButton() const { return send_; }

private:
    void show();

    EmailMessageEditor& editor_;
    QComboBox* kinds_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* add_ = nullptr;
    QCheckBox* drafts_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* send_ = nullptr;
};
// Runs the editor for the view's kind over the window; true for Send.
bool EmailForFormView(int16_t view, QWidget* parent);

// Mailing labels for the names of the chosen forms (the labels dialog installs it); none: no Labels.
using FormLabelsRunner = std::function<void(const std::vector<int16_t>& names)>;
FormLabelsRunner& FormLabelsHook();

// The menu commands' handlers, the confirmation's window and the mail hand-off.
void InstallMultipleFormsWindows();
