#pragma once

// Drawing one parsed graph into a rectangle through the drawing layer (whatever painter has the drawing
// focus: a window's view, a printed page, an image): titles, legend, value axis, bars, lines and markers
// or the pie, in colour or in black-and-white hatch patterns, recording hit regions as it goes. Flat only.

#include "reports/graphs/GraphModel.h"

#include <QFont>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

enum GRAPH_DEVICE : int32_t { kGraphPrinter = 0, kGraphScreen = 1 };
enum GRAPH_COLOR : int32_t { kGraphPatterns = 0, kGraphColour = 1 };

// One paint or print pass.
class GraphDraw {
public:
    GraphDraw(const QRectF& updateRect, GRAPH_DEVICE device, GRAPH_COLOR colourMode, const QFont& font);

    GRAPH_COLOR colourMode = kGraphColour;
    int32_t perspective = 0;
    GRAPH_DEVICE device = kGraphScreen;
    QFont graphFont;
    QRectF updateRect;
    int16_t resolution[2] = {72, 72};

    bool DrawIn2D() const { return true; }
    bool IsPrint() const { return device == kGraphPrinter; }
    bool DrawInColor() const { return colourMode == kGraphColour; }

    void SetFG(const QColor& colour);
    void FillPolygon(const std::vector<QPointF>& points, const QColor& colour);
    void FillFramePolygonBrush(const std::vector<QPointF>& points, uint16_t brush);
    void FramePolygon(const std::vector<QPointF>& points);
    void FillRect(const QRectF& rect, const QColor& colour, bool gradient);
    void FillFrameRectBrush(const QRectF& rect, uint16_t brush);
    void FrameRect(const QRectF& rect);
    void VLine(double x, double y1, double y2);
    void HLine(double x1, double y, double x2);
    int16_t TextHeight() const;
    double TextWidth(const QString& text) const;
    // Text in a rectangle with the flags of the layer's text call (single line; 1 centre, 2 right, 4
    // vertically centred, 8 bottom).
    void DrawText(const QString& text, const QRectF& rect, uint16_t flags, const QColor& colour = Qt::black);
    void SetBkMode(int16_t mode);
};

// Shared text metrics, set by the painter before drawing.
struct GraphMetrics {
    int16_t charHeight = 12; // GrCharHeight
    int16_t charWidth = 6;   // GrCharWidth
    int32_t maxXAxisLabels = 2;
};
GraphMetrics& GraphTextMetrics();
// Sets the metrics from a font: ascender - descender + leading, and half the maximum advance.
void SetGraphTextMetrics(const QFont& font);

// The two pattern brush tables (15 brushes each, made once) and the colour mappings to them.
uint16_t LowBrush(int32_t slot);
uint16_t LowDarkBrush(int32_t slot);
uint16_t MapColorToPattern(const QColor& colour);
uint16_t MapColorToDarkPattern(const QColor& colour);

// The drawing of a graph (members of the graph in spirit; the device is the pass).
bool DrawGraph(CGraph& graph, GraphDraw& device, const QRectF& area);
void GraphUpdate(CGraph& graph, GraphDraw& device, const QRectF& area);
int16_t GraphCalcLegendWidth(CGraph& graph, GraphDraw& device, int16_t maximum);
void GraphDrawLegend(CGraph& graph, GraphDraw& device);
void GraphDrawTitles(CGraph& graph, GraphDraw& device);
void GraphCalcYAxis(CGraph& graph);
int16_t GraphYTitleWidth(CGraph& graph, GraphDraw& device);
int16_t GraphXTitleHeight(CGraph& graph, GraphDraw& device);
int32_t GraphCalcBarsPerGroup(const CGraph& graph);
void GraphDrawBarChart(CGraph& graph, GraphDraw& device);
void GraphDrawBarAxis(CGraph& graph, GraphDraw& device);
void GraphDrawBars(CGraph& graph, GraphDraw& device);
void GraphDrawLines(CGraph& graph, GraphDraw& device);
void DrawPieChart(CGraph& graph, GraphDraw& device);
// The arc of a wedge from the start offset; the end offset and angle (thousandths) are updated.
void GraphEllipse(QPointF centre, double& x, double& y, int32_t& angle, double endAngle,
                  std::vector<QPointF>& points);

// The tick label of a value of the axis.
QString GraphTickLabel(const CGraph& graph, double value);
// The legend share of a pie item: |value| x 100 / parent total, at least 0.01; 0 when empty or no total.
double GraphLegendShare(const CGraph& graph, int32_t item);
