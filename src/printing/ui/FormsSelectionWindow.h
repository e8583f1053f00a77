#pragma once

// The window of the forms selection base: the forms in a table with a check box each, the count and total
// under it, Select All, Select None, Cancel and the print button (OK). It runs as a sheet on a parent
// window or application-modal without one. The print confirmation's window keeps its OK enabled and
// writes the marks on OK.

#include "printing/layouts/FormsSelection.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class FormsSelectionWindow : public QDialog {
    Q_OBJECT
public:
    // The selection is prepared here; `okTitle` names the print button.
    FormsSelectionWindow(FormsSelection& selection, const QString& title, const QString& okTitle,
                         QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    QLabel* formsText() const { return text_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* selectAllButton() const { return all_; }
    QPushButton* selectNoneButton() const { return none_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Shows the window: window-modal on the parent, else application-modal; answers the dialog's result.
    int printEmailFormsWindow();
    // Cancel, Escape and the close box: the rows are let go with the window.
    void reject() override;

protected:
    // The print button's action; the base closes with Accepted.
    virtual void printForms();

    FormsSelection& selection_;

private:
    void reload();
    void updateCountAndTotal();

    QTableWidget* table_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool loading_ = false;
};

class PrintConfirmationWindow : public FormsSelectionWindow {
    Q_OBJECT
public:
    PrintConfirmationWindow(PrintConfirmation& confirmation, QWidget* parent = nullptr);

protected:
    void printForms() override;

private:
    PrintConfirmation& confirmation_;
};
