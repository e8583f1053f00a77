#pragma once

// What the mouse does on the graphs: finding the bar, marker, wedge or legend row under a point through
// the hit regions that drawing records, the zoom that breaks a clicked element down into a child analysis
// (or, in a zoom window, opens the report behind the cell), the value tip's text and hiding.

#include "reports/graphs/GraphModel.h"

#include <functional>
#include <memory>

struct GraphHit {
    int32_t graph = 0; // 1-based; 0 nothing was hit
    int32_t group = 0;
    int32_t item = 0;
    bool fromLegend = false;
};

// The element under (mouseX, mouseY).
GraphHit GetZoomPoint(const CAnalyzer& analyzer);
// The same for the legend rows of pies.
GraphHit GetZoomFromLegend(const CAnalyzer& analyzer, double x, double y);

// Opens a zoom window for a child analysis (the window side); false when none could be made.
using GraphZoomOpener = std::function<bool(std::unique_ptr<CAnalyzer> child)>;
void SetGraphZoomOpener(GraphZoomOpener opener);
// What a zoom in a zoom window opens: the report engine's drill-down by default; tests record.
using GraphDrillDown = std::function<void(ReportDefType* report, long row, long col, long subCol)>;
void SetGraphDrillDown(GraphDrillDown drill);

// The child analysis a double click at (mouseX, mouseY) makes; none when nothing was hit or the click
// opened the report behind a cell instead.
std::unique_ptr<CAnalyzer> MakeZoomChild(CAnalyzer& analyzer);
// A double click: the child's window, or the drill-down. True when something opened.
bool StdZoomFunction(CAnalyzer& analyzer);
// The value tip's text for the element under the mouse; empty when nothing is there.
QString StdBobText(const CAnalyzer& analyzer);
QString DoGraphBobText(const CAnalyzer& analyzer, const GraphHit& hit);
// A Shift-click: hides the wedge (pie) or the group (bar chart). True when something was hidden.
bool StdHideFunction(CAnalyzer& analyzer);
void DoGraphHide(CAnalyzer& analyzer, const GraphHit& hit);
