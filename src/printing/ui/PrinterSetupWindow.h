#pragma once

// File > Printer Setup: the stored printer setup of one kind of document (margins, fit to page,
// orientation), chosen by the form it prints, saved for the current user of the open company.

#include "printing/checks/PrintModule.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMainWindow;

class PrinterSetupWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrinterSetupWindow(QWidget* parent = nullptr);

    QComboBox* formChoice() const { return form_; }
    QLineEdit* marginField(int side) const { return margins_[size_t(side)]; } // left, right, top, bottom
    QCheckBox* fitToPage() const { return fit_; }
    QComboBox* orientation() const { return orientation_; }
    // Checks and stores the fields; false (with the reason shown) keeps the window open.
    bool save();

    void accept() override;

private:
    void showForm(int index);

    std::vector<PrinterSetupForm> forms_;
    QComboBox* form_ = nullptr;
    std::array<QLineEdit*, 4> margins_{};
    QCheckBox* fit_ = nullptr;
    QComboBox* orientation_ = nullptr;
};

// Adds File > Printer Setup... to the main window's File menu; enabled while a company is open.
void InstallPrinterSetupMenu(QMainWindow& window);
