#pragma once

// The snapshot's list widgets of balances: the accounts widget (the ticked balance-sheet accounts and
// their balances; the back face ticks them), and the customers and vendors widgets (who owes or is owed,
// the amount due and the earliest due date, red when overdue).

#include "home/AccountsWidgetRows.h"
#include "home/CustomersVendorsRows.h"
#include "home/ui/SnapshotWidget.h"

#include <QMetaObject>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace home::ui {

// The lists follow the store: a save that touches their accounts, names or lines reads them again.
class StoreFollowingWidget : public CSWidget {
    Q_OBJECT
public:
    StoreFollowingWidget(int type, QVariantMap* info, const QString& title, QStringList entities);
    ~StoreFollowingWidget() override;
    void removeObservers() override;
    virtual void reload() = 0;

private:
    QMetaObject::Connection m_saves;
};

class CSAccountsWidget : public StoreFollowingWidget {
    Q_OBJECT
public:
    explicit CSAccountsWidget(QVariantMap* info);
    QVariantMap saveInfo() override;

    // The rows as arranged (front: the ticked ones).
    const std::vector<AccountRow>& rows() const { return m_rows; }
    QTreeWidget* list() const { return m_list; }
    QListWidget* checkList() const { return m_checks; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* chartButton() const { return m_chart; }

    void reload() override;
    void handleOK();
    void handleChartOfAccounts();
    void doubleClickAccount(int row);

protected:
    QSize layoutSize() const override { return QSize(280, 220); }
    void buildFront(QWidget* content) override;
    void buildBack(QWidget* content) override;

private:
    void fill();
    std::vector<AccountRow> m_rows;
    QTreeWidget* m_list = nullptr;
    QListWidget* m_checks = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_chart = nullptr;
};

// The customers (type 1) and vendors (type 2) widgets.
class CSNamesDueWidget : public StoreFollowingWidget {
    Q_OBJECT
public:
    CSNamesDueWidget(int type, QVariantMap* info);

    bool isCustomers() const;
    const std::vector<NameDueRow>& rows() const { return m_rows; }
    QTreeWidget* list() const { return m_list; }
    QPushButton* actionButton() const { return m_action; }
    QPushButton* totalButton() const { return m_total; }

    void reload() override;
    // Receive Payment (customers) or Pay Bills (vendors).
    void handleAction();
    void handleTotal();
    void doubleClickName(int row);

protected:
    QSize layoutSize() const override { return QSize(280, 220); }
    void buildFront(QWidget* content) override;
    void buildBack(QWidget*) override {}

private:
    void newPayment();
    std::vector<NameDueRow> m_rows;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_action = nullptr;
    QPushButton* m_total = nullptr;
};

// Registers the three kinds with the snapshot's widget factory.
void RegisterAccountAndNameWidgets();

} // namespace home::ui
