/*
 * Shows the income and expense of a chosen date range as a graph and opens a report for a period
 * that is clicked. A choice in the menu computes m_data and asks the page to load; loadFinished
 * comes on a later turn of the event loop, and didFinishLoad then hands the figures over through
 * doGraph. A resize takes the same path with the figures already held. A click goes the other way:
 * the page looks up the period's start and stop in the arrays it was given and passes them to the
 * responder.
 */
#include "home/ui/WebGraphWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "home/ui/BarGraphView.h"
#include "reports/engine/ReportManager.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace home::ui {

namespace {

constexpr int16_t kIncomeExpenseReport = 29;
// A position in m_ranges and in the menu alike, so it depends on the order in which
// StandardDateRanges returns its ranges.
constexpr int kThisYearIndex = 9;
const QString kScriptMethod = QStringLiteral("doReportWithData:");

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

std::vector<double> numbersOf(const QVariant& v) {
    std::vector<double> out;
    for (const QVariant& x : v.toList())
        out.push_back(x.toDouble());
    return out;
}

} // namespace

// ---- The script responder

QString ScriptEventResponder::webScriptNameForSelector(const QString& selector) {
    // Any other selector gets a null string; isSelectorExcludedFromWebScript tests the same
    // constant, so the name and the permission stay in step.
    return selector == kScriptMethod ? QStringLiteral("doReportWithData") : QString();
}

bool ScriptEventResponder::isSelectorExcludedFromWebScript(const QString& selector) {
    return selector != kScriptMethod;
}

void ScriptEventResponder::doReportWithData(const QVariantList& arguments) {
    const std::optional<std::pair<QDate, QDate>> days = ReportDaysFromScript(arguments);
    if (!days) {
        qWarning("Income and expense trend: a report request that names no period was ignored");
        return;
    }
    TFCSDateRange range(QString(), days->first, days->second);
    range.setCustomStartDate(days->first, days->second);
    // Earlier reports are left open; m_report points to the newest one and turns null when that
    // object is destroyed.
    m_report = CreateStdReport(kIncomeExpenseReport, &range.dateCrit(), nullptr, false, nullptr, false);
}

// ---- The page

BarGraphPage::BarGraphPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BarGraphPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_graph = new TFCSGraph(this);
    layout->addWidget(m_graph);
    connect(m_graph, &TFCSGraph::barClicked, this, [this](int index, bool, bool) { clickPeriod(index); });
}

void BarGraphPage::load() {
    if (m_loading)
        return;
    m_loading = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so that a load asked for by a slot of loadFinished starts a
        // new one instead of being swallowed. The page is the timer's context object, so nothing
        // fires once the page is destroyed.
        m_loading = false;
        Q_EMIT loadFinished();
    });
}

// Expects four lists in this order: income and expense pairs, labels, starts, stops. With any
// other number it returns false and keeps the earlier graph and times, though the call is already
// counted and its argument kept.
bool BarGraphPage::doGraph(const QVariantList& argument) {
    ++m_graphCalls;
    m_last = argument;
    if (argument.size() != 4)
        return false;
    std::vector<double> income, expense;
    for (const QVariant& pair : argument[0].toList()) {
        const QVariantList p = pair.toList();
        // value() gives an invalid variant for a missing entry, which converts to 0: a pair
        // holding only 120 becomes income 120 and expense 0.
        income.push_back(p.value(0).toDouble());
        expense.push_back(p.value(1).toDouble());
    }
    m_starts = numbersOf(argument[2]);
    m_stops = numbersOf(argument[3]);
    m_graph->setData(std::move(income), std::move(expense), argument[1].toStringList(), true);
    return true;
}

void BarGraphPage::clickPeriod(int index) {
    if (!m_responder || index < 0 || size_t(index) >= m_starts.size() || size_t(index) >= m_stops.size())
        return;
    // The arrays hold milliseconds and the responder takes seconds: 1704067200000 becomes
    // 1704067200.
    m_responder->doReportWithData({m_starts[size_t(index)] / 1000, m_stops[size_t(index)] / 1000});
}

void BarGraphPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

// ---- The window

JSGraphingWindowController* JSGraphingWindowController::openWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<JSGraphingWindowController*>(c); mine && !mine->isClosed())
            return mine;
    return nullptr;
}

// Reuses the current company's window if one is still open. Without a company nothing is made and
// the result is null.
JSGraphingWindowController* JSGraphingWindowController::showGraphWindow() {
    if (JSGraphingWindowController* open = openWindow()) {
        open->showWindow();
        return open;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    auto* made = new JSGraphingWindowController(doc);
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

void JSGraphingWindowController::install() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("jsPlotTest:"),
                                             [](int32_t) { showGraphWindow(); });
}

JSGraphingWindowController::JSGraphingWindowController(TFCompanyFileDoc*)
    : TFRegisteredWindowController(QStringLiteral("JSGraphing")) {
    // The ranges must be complete before build(), which fills the menu from them; from then on a
    // menu index is also an index into m_ranges.
    m_ranges = StandardDateRanges();
    m_ranges.push_back(TFCSDateRange::dateRangeWithName(loc("All Dates"), kDTCritAll, kDateCritCalendar));
    for (const auto& r : m_ranges)
        r->setShowYear(false);
    build();
    // Set before the signal is connected, so the first computation comes once, from the direct
    // call below.
    m_menu->setCurrentIndex(kThisYearIndex);
    connect(m_menu, &QComboBox::currentIndexChanged, this, [this](int i) { selectionChanged(i); });
    selectionChanged(kThisYearIndex);
    connect(m_page, &BarGraphPage::resized, this, [this] { update(); });
}

JSGraphingWindowController::~JSGraphingWindowController() = default;

void JSGraphingWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Income and Expense Trend"));
    window->resize(640, 420);
    auto* layout = new QVBoxLayout(window);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(loc("Dates:"), window));
    m_menu = new QComboBox(window);
    m_menu->setObjectName(QStringLiteral("dateRangeMenu"));
    for (const auto& r : m_ranges)
        m_menu->addItem(r->name());
    top->addWidget(m_menu);
    top->addStretch(1);
    layout->addLayout(top);
    m_page = new BarGraphPage(window);
    m_page->setMinimumSize(320, 200);
    layout->addWidget(m_page, 1);
    connect(m_page, &BarGraphPage::loadFinished, this, [this] { didFinishLoad(); });
}

void JSGraphingWindowController::selectionChanged(int index) {
    if (index < 0 || size_t(index) >= m_ranges.size())
        return;
    // A borrowed pointer: m_ranges owns the range, so its entries must outlive m_cur.
    m_cur = m_ranges[size_t(index)].get();
    // A custom range becomes the current one but computes nothing, so the page keeps the previous
    // figures.
    if (m_cur->dateCritType() == kDTCritCustom)
        return;
    m_data = GetWebGraphData(m_mgr, *m_cur);
    update();
}

void JSGraphingWindowController::update() {
    m_page->load();
}

void JSGraphingWindowController::didFinishLoad() {
    // The page has no responder until its first load ends, and clickPeriod ignores clicks until
    // then.
    m_page->setScriptResponder(&m_responder);
    m_page->doGraph(DoGraphArgument(m_data));
}

} // namespace home::ui
