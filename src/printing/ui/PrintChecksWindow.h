#pragma once

// The check batch dialog ("Select Checks to Print") of File > Print Forms > Checks: one bank account's
// checks waiting to be printed, a tick per check, the count and total, and Print; and its confirmation
// dialog, which lists the checks just printed with their proposed numbers and lets the user tick the
// ones to print again.

#include "printing/checks/PrintChecks.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class PrintChecksWindow : public QDialog {
    Q_OBJECT
public:
    // The open dialog, else a new one shown; nullptr without an open company.
    static PrintChecksWindow* openOrRaise();
    static PrintChecksWindow* openWindow();
    ~PrintChecksWindow() override;

    PrintChecksBatch& batch() const { return *batch_; }
    QComboBox* accountCombo() const { return accounts_; }
    QTableWidget* table() const { return table_; }
    QLabel* formsText() const { return text_; }
    QPushButton* okButton() const { return ok_; }
    // Shows the batch's rows and summary.
    void reload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PrintChecksWindow(std::shared_ptr<TFConnection> connection, QWidget* parent);
    void fillAccounts();
    void accountPopupSelected();
    void updateWindowContent();
    void toggleRow(int row);
    void printChecks();

    std::unique_ptr<PrintChecksBatch> batch_;
    QComboBox* accounts_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool loading_ = false;
};

class PrintChecksConfirmationWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintChecksConfirmationWindow(PrintChecksConfirmation& confirmation, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }
    QPushButton* okButton() const { return ok_; }

private:
    void reload();
    void reprintForms();

    PrintChecksConfirmation& confirmation_;
    QTableWidget* table_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool loading_ = false;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

// The menu command's handler and the confirmation's window.
void InstallPrintChecksWindow();
