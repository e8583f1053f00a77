#pragma once

// The reconciliation window: the statement's ending balance and service charge, the payments and the
// deposits lists with a check box per line (a click, Space or Return marks or unmarks the current line),
// the running totals and difference, Mark All, Unmark All, Leave and Reconcile Now. It shows one
// ReconData, which it owns.

#include "forms/Recon.h"

#include <QWidget>

#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class ReconListModel;

class ReconWindow : public QWidget {
public:
    explicit ReconWindow(std::unique_ptr<ReconData> data, QWidget* parent = nullptr);
    ~ReconWindow() override;

    ReconData& data() { return *data_; }
    QLineEdit* endingBalanceField() const { return endBal_; }
    QLineEdit* serviceChargeField() const { return sCharge_; }
    QLineEdit* interestField() const { return interest_; }
    QComboBox* accountField() const { return accnt_; }
    QTableView* list(ReconSide side) const;
    // The totals and the lists shown afresh.
    void refresh();
    // Reconcile Now: true when the reconciliation was finished (the window then closes).
    bool reconcileNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readFields();
    void accountChosen();
    void fillAccounts();
    void showAccount();
    void toggleCurrent(ReconSide side);

    std::unique_ptr<ReconData> data_;
    QLineEdit* endBal_ = nullptr;
    QLineEdit* sCharge_ = nullptr;
    QLineEdit* interest_ = nullptr;
    QComboBox* accnt_ = nullptr;
    QComboBox* scAccnt_ = nullptr;
    QComboBox* intAccnt_ = nullptr;
    QTableView* credits_ = nullptr;
    QTableView* debits_ = nullptr;
    ReconListModel* creditModel_ = nullptr;
    ReconListModel* debitModel_ = nullptr;
    QLabel* openBal_ = nullptr;
    QLabel* creditTotals_ = nullptr;
    QLabel* debitTotals_ = nullptr;
    QLabel* cleared_ = nullptr;
    QLabel* difference_ = nullptr;
};
