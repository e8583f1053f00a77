#pragma once

// The Assess Finance Charges window: the receivables account, the assessment date, the overdue customers
// and jobs with their charges (tick, untick, type a charge), Mark All and Unmark All, whether the invoices
// are marked to print, and Assess Charges, which records one finance-charge invoice per ticked customer.
// One at a time; it holds the company's finance-charge lock while it is open.

#include "dict/BatchCommand.h"
#include "kit/TFWindowController.h"
#include "registers/ReconBatchCommand.h"
#include "sales/FinChrg.h"

#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableWidget;
class TFCompanyFileDoc;
class TFDateField;
namespace entries {
class TFComboBox;
class TFEdListComboBoxDataSource;
} // namespace entries
namespace store {
class TFCoreDataAccessHelper;
}

class FinChrgWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // Menu command 267 (account 0) and the statements window (a preset receivables account).
    static FinChrgWindowController* assessFinanceCharges(int16_t accnt);
    static FinChrgWindowController* openWindow();

    FinChrgWindowController(std::shared_ptr<store::TFCoreDataAccessHelper> connection, int16_t accnt);
    ~FinChrgWindowController() override;

    FinChrgModel& model() const { return *model_; }
    void assessClicked();
    void reportClicked();

    entries::TFComboBox* accountComboBox() const { return account_; }
    TFDateField* dateField() const { return date_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* markAllButton() const { return markAll_; }
    QPushButton* unmarkAllButton() const { return unmarkAll_; }
    QPushButton* assessButton() const { return assess_; }
    QPushButton* reportButton() const { return report_; }
    QPushButton* settingsButton() const { return settings_; }

private:
    void build();
    void rebuild();
    void refreshRows();
    void cellChanged(int row, int column);
    void accountChosen();
    void dateChanged();
    void observeChanges();
    void rebuildSoon(bool keepEdits);
    void saveOnDesktop();

    std::shared_ptr<store::TFCoreDataAccessHelper> connection_;
    std::unique_ptr<FinChrgModel> model_;
    entries::TFComboBox* account_ = nullptr;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> accountSource_;
    TFDateField* date_ = nullptr;
    QCheckBox* print_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* report_ = nullptr;
    QPushButton* markAll_ = nullptr;
    QPushButton* unmarkAll_ = nullptr;
    QPushButton* settings_ = nullptr;
    QPushButton* assess_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refreshing_ = false;
    bool busy_ = false; // recording: the notices of its own invoices wait
    bool rebuildPending_ = false;
    bool keepEdits_ = true;
    std::vector<uint64_t> observers_;
};

// The saved-desktop command of the window: its account and that account's delete count, so that a replay
// reopens the window on the account only while it is still the same record.
class FinChrgBatchCommand : public AccountBatchCommand {
public:
    FinChrgBatchCommand() : AccountBatchCommand(kFinChrgWindowKind, 0) {}
    explicit FinChrgBatchCommand(int16_t accnt) : AccountBatchCommand(kFinChrgWindowKind, accnt) {}
    // The window on the stored account while it is the same record, else menu command 267.
    void Execute() override;
};

class FinChrgBatchHandler : public BatchHandler {
public:
    FinChrgBatchHandler() : BatchHandler(kFinChrgWindowKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override;
};

// The menu handler "AssessFinanceCharges" and the window's saved-desktop command (kind 20).
void InstallFinanceChargesWindow();
