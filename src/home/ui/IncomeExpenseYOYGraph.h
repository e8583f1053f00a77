#pragma once
// The year-over-year graphs of the company snapshot (widget types 10 and 11): for one chosen expense or
// income account with its sub-accounts, each period beside the same period one year earlier (left). A
// click on a bar opens the transactions of the account for that bar's period.

#include "home/GraphData.h"
#include "home/ui/BarGraphView.h"
#include "home/ui/GraphRefresh.h"
#include "home/ui/SnapshotWidget.h"

#include <QPointer>

#include <memory>

class QComboBox;
class ReportDefType;

namespace home::ui {

inline const QString kSavedAccntSelectedIndexKey = QStringLiteral("SavedAccntSelectedIndex");

class CSYOYGraphWidget : public CSDateRangeBasedWidget {
    Q_OBJECT
public:
    CSYOYGraphWidget(int type, QVariantMap* info);
    ~CSYOYGraphWidget() override;

    bool income() const { return type() == kIncomeYOY; }
    DateRangeList dateRanges() const override;
    void update(bool rebuild) override;
    void removeObservers() override;
    QVariantMap saveInfo() override;

    TFCSGraph* graph() const { return m_graph; }
    QComboBox* accountChooser() const { return m_accounts; }
    // The periods of the bars: index 2i the earlier year's (left), 2i + 1 the period's own (right).
    const std::vector<std::pair<QDate, QDate>>& barRanges() const { return m_barRanges; }
    QObject* reportWindow() const { return m_report; }

    static constexpr int kExpenseYOY = 10;
    static constexpr int kIncomeYOY = 11;

protected:
    QSize layoutSize() const override { return QSize(420, 280); }
    void buildFront(QWidget* content) override;

private:
    void loadAccounts();
    store::ObjectPtr chosenAccount() const;
    void barClicked(int index, bool earlier, bool shift);

    GraphManager m_mgr;
    TFCSGraph* m_graph = nullptr;
    QComboBox* m_accounts = nullptr;
    std::vector<store::ObjectPtr> m_accountList;
    std::vector<std::pair<QDate, QDate>> m_barRanges; // [first, last] days
    QPointer<QObject> m_report;
    std::unique_ptr<ReportDefType> m_reportDef; // the definition the last report was made from
    GraphRefresh m_refresh;
    QMetaObject::Connection m_accountSaves;
};

} // namespace home::ui
