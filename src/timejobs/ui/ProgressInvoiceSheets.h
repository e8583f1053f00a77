#pragma once

// The three windows of progress invoicing: the customer:job's estimates to invoice, how much of the
// estimate goes on the invoice, and the table of estimate lines in which the user says what each line
// bills now. Installed as the estimates code's sheets at start-up.

#include "timejobs/estimates/ProgressSheets.h"

#include <QDialog>
#include <QTableView>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace entries {
class TFComboBox;
class TFEdListComboBoxDataSource;
} // namespace entries

namespace timejobs {

class AvailableEstimatesDialog : public QDialog {
    Q_OBJECT
public:
    AvailableEstimatesDialog(store::TFCoreDataAccess& connection, int16_t customer, QWidget* parent);
    ~AvailableEstimatesDialog() override;

    bool empty() const { return rows_.empty(); }
    uint32_t chosenEstimate() const;
    QTableView* table() const { return table_; }
    entries::TFComboBox* customerBox() const { return customerBox_; }
    QPushButton* okButton() const { return ok_; }

private:
    void rebuild();
    void customerChosen();

    store::TFCoreDataAccess& connection_;
    int16_t customer_ = 0;
    std::vector<AvailableEstimateRow> rows_;
    entries::TFComboBox* customerBox_ = nullptr;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> customerSource_;
    QTableView* table_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class TransferOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // remaining: the estimate was invoiced before, so choice 0 bills what remains.
    TransferOptionsDialog(int16_t choice, bool remaining, QWidget* parent);

    int16_t choice() const { return choice_; }
    BalType percentage() const { return percentage_; }
    QButtonGroup* options() const { return options_; }
    QLineEdit* percentField() const { return percent_; }
    QPushButton* okButton() const { return ok_; }

private:
    void okClicked();

    QButtonGroup* options_ = nullptr;
    QLineEdit* percent_ = nullptr;
    QPushButton* ok_ = nullptr;
    int16_t choice_ = 0;
    BalType percentage_;
};

// Tab and Backtab run along the editable columns and on to the next or previous row.
class TableThatTabs : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    int firstEnabledColumn() const;
    int lastEnabledColumn() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

class ProgressItemModel;

class EstimateItemSelectionDialog : public QDialog {
    Q_OBJECT
public:
    EstimateItemSelectionDialog(ProgressItemTable& table, int16_t customer, QWidget* parent);
    ~EstimateItemSelectionDialog() override;

    TableThatTabs* table() const { return table_; }
    QCheckBox* showQtyAndRate() const { return showQtyAndRate_; }
    QCheckBox* showPercentage() const { return showPercentage_; }
    QLabel* totalField() const { return total_; }
    QLabel* estimateNumText() const { return title_; }
    QPushButton* okButton() const { return ok_; }

private:
    void applyColumns();
    void updateTotal();

    ProgressItemTable& rows_;
    std::unique_ptr<ProgressItemModel> model_;
    TableThatTabs* table_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* total_ = nullptr;
    QCheckBox* showQtyAndRate_ = nullptr;
    QCheckBox* showPercentage_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Makes these windows the sheets of the estimate-to-invoice step and of the invoice window.
void InstallProgressInvoiceSheets();

} // namespace timejobs
