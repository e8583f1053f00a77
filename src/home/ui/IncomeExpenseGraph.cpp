/*
 * Turns a date range into paired income and expense bars and links each bar to a report. A rebuild
 * splits the range into periods, asks the graph manager for both entry lists of each, and hands
 * the sums to the graph view. Clicks come back as a bar index, which is looked up in the period
 * list that same rebuild stored, so periods, report slots and bars have to be replaced together.
 * The shift-click window shows the lists the manager still caches from that rebuild. The last
 * function registers the widget kinds.
 */
#include "home/ui/IncomeExpenseGraph.h"

#include "app/document/AppDelegate.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/values/DateText.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/IncomeExpenseYOYGraph.h"
#include "home/ui/PieChartWidget.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "home/ui/TopListsWidget.h"
#include "home/ui/WebGraphWindow.h"
#include "prefs/Prefs.h"
#include "reports/engine/ReportManager.h"
#include "store/Context.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace home::ui {

namespace {

constexpr int16_t kIncomeExpenseReport = 29; // the graph's income and expense report
// Closes the report window a click opened before, when it is still open, and opens the report for the days.
void openReport(QPointer<QObject>& window, const QDate& start, const QDate& end) {
    // The guarded pointer turns null once the window object is destroyed, so a report the user has
    // already closed is skipped here.
    if (window && IsWindow(window.data()))
        WinClose(window.data());
    const TFCSDateRange days(QString(), start, end);
    window = CreateStdReport(kIncomeExpenseReport, &days.dateCrit(), nullptr, false, nullptr, false);
}

// A null object gives an empty text, so an entry without a target or account still gets its row.
QString entryText(const store::ObjectPtr& o, QStringView key) {
    return o ? o->value(key).toString() : QString();
}

} // namespace

// The lists are read only during construction and their texts copied into the tree, so a later
// rebuild that resets the manager can't leave this window with dangling pointers.
GraphDebugWindow::GraphDebugWindow(const GraphEntries* expense, const GraphEntries* income,
                                   const QDate& start, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("GraphMgrDataWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Graph Data"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Start date: %1").arg(DateToNSString(start))));
    m_list = new QTreeWidget;
    m_list->setHeaderLabels({tr("Target"), tr("Amount"), tr("Account")});
    for (auto [title, entries] : {std::pair{tr("Expense"), expense}, {tr("Income"), income}}) {
        auto* group = new QTreeWidgetItem(m_list, {title});
        // A null list, one the manager has no cache for, leaves its heading without rows.
        if (!entries)
            continue;
        for (const GraphEntry& e : *entries)
            new QTreeWidgetItem(group, {tr("Line %1").arg(entryText(e.target, u"recNum")),
                                        e.amount.toString(), entryText(e.account, u"name")});
        group->setExpanded(true);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list);
    resize(460, 360);
}

CSBarGraphWidget::CSBarGraphWidget(QVariantMap* info)
    : CSDateRangeBasedWidget(kBarGraphWidget, info, tr("Income and Expense Trend")),
      m_refresh([this] { return managedObjectContext(); }, [this] { update(true); }) {}

CSBarGraphWidget::~CSBarGraphWidget() {
    // Virtual calls don't reach further derived classes from a destructor; the qualified name
    // makes that plain. Stopping here ends the refresh while the members its callbacks use still
    // exist.
    CSBarGraphWidget::removeObservers();
}

DateRangeList CSBarGraphWidget::dateRanges() const {
    return ExtendedDateRanges(info().value(kCustomDateSaveInfoKey).toMap());
}

void CSBarGraphWidget::buildFront(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 4, 6, 6);
    m_graph = new TFCSGraph(content);
    layout->addWidget(m_graph);
    connect(m_graph, &TFCSGraph::barClicked, this, &CSBarGraphWidget::barClicked);
    connect(m_graph, &TFCSGraph::backgroundDoubleClicked, this, &CSBarGraphWidget::openRangeReport);
    // Has to come after the graph is created, since update returns at once without one.
    update(true);
}

void CSBarGraphWidget::removeObservers() {
    m_refresh.stop();
    CSDateRangeBasedWidget::removeObservers();
}

void CSBarGraphWidget::update(bool rebuild) {
    TFCSDateRange* range = selectedRange();
    if (!m_graph || !range)
        return;
    if (!rebuild) {
        m_graph->update();
        return;
    }
    ++m_rebuilds;
    m_refresh.done();
    m_mgr.reset();
    const bool cash = GraphRefresh::cashBasis();
    m_periods = range->periods();
    // One empty slot per period, the same length as the period list. Reports already open stay
    // open but are forgotten, so a later click no longer closes them.
    m_barReports.assign(m_periods.size(), nullptr);
    std::vector<double> income, expense;
    QStringList labels;
    bool whole = true;
    for (const auto& [start, next] : m_periods) {
        bool ok = true;
        GraphEntries in, out;
        if (cash) {
            in = m_mgr.cashBasisIncome(start, next, &ok);
            // Taken before the expense call reuses the flag, or a failed income read could be
            // lost.
            whole = whole && ok;
            out = m_mgr.cashBasisExpense(start, next, &ok);
        } else {
            // The accrual basis reads each period's lines once for both lists.
            ok = m_mgr.accrualBasis(start, next, in, out);
        }
        whole = whole && ok;
        // Income sums carry the opposite sign: a total of -500 is drawn as a bar of 500.
        income.push_back(SumOfEntries(in).negated().toDouble());
        expense.push_back(SumOfEntries(out).toDouble());
        // A period ends the day before the next one starts: with start January 1 and next February
        // 1, the last day is January 31.
        labels << bargraph::PeriodLabel(*range, start, next.addDays(-1));
    }
    // A single failed period withholds the whole graph, so partial figures are never shown as
    // complete.
    if (whole)
        m_graph->setData(std::move(income), std::move(expense), std::move(labels), true);
    else
        m_graph->setUnavailable();
}

QObject* CSBarGraphWidget::barReportWindow(int index) const {
    return index >= 0 && size_t(index) < m_barReports.size() ? m_barReports[size_t(index)].data() : nullptr;
}

void CSBarGraphWidget::barClicked(int index, bool, bool shift) {
    if (index < 0 || size_t(index) >= m_periods.size())
        return;
    const auto& [start, next] = m_periods[size_t(index)];
    openReport(m_barReports[size_t(index)], start, next.addDays(-1));
    if (shift) {
        // The start date is the key to the cached lists. The window deletes itself on close, which
        // clears the guarded pointer; another shift-click opens a further window and tracks only
        // that one.
        m_debug = new GraphDebugWindow(m_mgr.cachedExpense(start), m_mgr.cachedIncome(start), start);
        m_debug->show();
    }
}

void CSBarGraphWidget::openRangeReport() {
    if (TFCSDateRange* range = selectedRange())
        openReport(m_rangeReport, range->startDate(), range->endDate());
}

void InstallGraphWidgets() {
    RegisterSnapshotWidgetKind(kBarGraphWidget,
                               [](QVariantMap* info) { return std::make_unique<CSBarGraphWidget>(info); });
    // The type is captured by value because the factory runs after the loop variable is gone.
    for (int type : {kExpenseYOYGraphWidget, kIncomeYOYGraphWidget})
        RegisterSnapshotWidgetKind(
            type, [type](QVariantMap* info) { return std::make_unique<CSYOYGraphWidget>(type, info); });
    for (int type : {kExpensePieChartWidget, kIncomePieChartWidget})
        RegisterSnapshotWidgetKind(
            type, [type](QVariantMap* info) { return std::make_unique<CSPieChartWidget>(type, info); });
    RegisterTopListWidgets();
    JSGraphingWindowController::install();
}

} // namespace home::ui
