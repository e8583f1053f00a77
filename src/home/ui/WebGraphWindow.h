#pragma once
// The income and expense trend window (Reports ▸ Graphs): the company's income beside its expense per
// period of the chosen range, from the standard income and expense report. The figures go to the window's
// page in one "doGraph" call after each load (a new range, a resize); a click on a period asks the page's
// script responder for the report of that period. The page is drawn natively: the protocol stays as the
// page and the responder speak it, so that the figures and the report requests are tested as they are.

#include "home/GraphData.h"
#include "home/SnapshotDateRange.h"
#include "home/WebGraphData.h"
#include "kit/TFWindowController.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>

class QComboBox;

namespace home::ui {

class TFCSGraph;

// The one object the page may call: "doReportWithData" with a period's start and stop in seconds.
class ScriptEventResponder {
public:
    static QString webScriptNameForSelector(const QString& selector);
    static bool isSelectorExcludedFromWebScript(const QString& selector);
    // Opens report 29 for the period, the stop less one day; a request that does not read as a period
    // opens nothing and is logged.
    void doReportWithData(const QVariantList& arguments);
    QObject* lastReport() const { return m_report.data(); }

private:
    QPointer<QObject> m_report;
};

// The window's page: loads, then graphs the four arrays "doGraph" hands it; a click on a period calls
// the responder with the period's start and stop (the dates it received, in seconds).
class BarGraphPage : public QWidget {
    Q_OBJECT
public:
    explicit BarGraphPage(QWidget* parent = nullptr);
    // Starts a load; loadFinished follows on a later turn (loads asked for meanwhile make one).
    void load();
    bool doGraph(const QVariantList& argument);
    void setScriptResponder(ScriptEventResponder* responder) { m_responder = responder; }
    ScriptEventResponder* scriptResponder() const { return m_responder; }
    TFCSGraph* graph() const { return m_graph; }
    int graphCalls() const { return m_graphCalls; }
    const QVariantList& lastArgument() const { return m_last; }
    // As the page's script does on a click on period i.
    void clickPeriod(int index);

Q_SIGNALS:
    void loadFinished();
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TFCSGraph* m_graph = nullptr;
    ScriptEventResponder* m_responder = nullptr;
    QVariantList m_last;
    std::vector<double> m_starts, m_stops;
    int m_graphCalls = 0;
    bool m_loading = false;
};

class JSGraphingWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // The company's window, brought forward, or a new one shown.
    static JSGraphingWindowController* showGraphWindow();
    static JSGraphingWindowController* openWindow();
    // Registers the document action that opens the window.
    static void install();

    explicit JSGraphingWindowController(TFCompanyFileDoc* doc);
    ~JSGraphingWindowController() override;

    const DateRangeList& dateRanges() const { return m_ranges; }
    QComboBox* dateRangeMenu() const { return m_menu; }
    TFCSDateRange* curDateRange() const { return m_cur; }
    const WebGraphData& dataDict() const { return m_data; }
    BarGraphPage* page() const { return m_page; }
    ScriptEventResponder& scriptResponder() { return m_responder; }
    GraphManager& graphManager() { return m_mgr; }

    void update();

private:
    void build();
    void selectionChanged(int index);
    void didFinishLoad();

    GraphManager m_mgr;
    ScriptEventResponder m_responder;
    DateRangeList m_ranges;
    TFCSDateRange* m_cur = nullptr;
    WebGraphData m_data;
    QComboBox* m_menu = nullptr;
    BarGraphPage* m_page = nullptr;
};

} // namespace home::ui
