#pragma once
// The geometry and texts of the snapshot's bar graphs, in points with the origin at the lower left and y
// upward: the scale of five amounts, the period labels under the bars, the axes, ticks and bars, and the
// hover box. The views draw what these answer.

#include <QDate>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace home {

class TFCSDateRange;

namespace bargraph {

// Kinds shared by axes, ticks and bars.
enum Kind : int { kHorizontal = 100, kVertical = 101, kExpenseBar = 100, kIncomeBar = 101 };

// True when the two series together sum to something other than zero.
bool HasData(const std::vector<double>& income, const std::vector<double>& expense);

struct Scale {
    double maxVal = 0;
    double roundMax = 0; // maxVal rounded up to two significant digits; 0 when nothing is above zero
    QStringList labels;  // ticks 1-5 from the bottom; empty text where a tick keeps its label
};
Scale ComputeScale(const std::vector<double>& income, const std::vector<double>& expense);

// A scale label: no sign, grouped; at most two decimals when `small`, none otherwise.
QString ScaleLabel(double value, bool small);
// The hover box's text: exactly two decimals, no sign.
QString AmountText(double value);

// The label of one period [start, end] (end inclusive) of the range; a null string for the ranges that
// have none.
QString PeriodLabel(const TFCSDateRange& range, const QDate& start, const QDate& end);

// The axes of a graph of the size.
QRectF XAxisFrame(const QSizeF& graph);
QRectF YAxisFrame(const QSizeF& graph);
// Tick i (1-based) of n on each axis.
QRectF XTickFrame(const QRectF& xAxis, int i, int n);
QRectF YTickFrame(const QRectF& yAxis, int i, int n);

struct BarPair {
    QRectF income, expense;
};
// The bars of each period, meeting at their tick marks: income left, expense right.
std::vector<BarPair> BarFrames(const QRectF& xAxis, double yAxisHeight, const std::vector<double>& income,
                               const std::vector<double>& expense, double roundMax);
// A bar's height for a value: at least 5 points when above zero, none at or below zero.
double BarHeight(double value, double roundMax, double axisHeight);

// The hover box for the text with its lower-left corner at the pointer, moved left when it would reach the
// view's right edge.
QRectF HoverBoxFrame(const QPointF& pointer, const QString& text, double viewWidth);

// Bar i's growth starts i × 0.02 s after the update and lasts 0.2 s: the part of its height shown.
double BarGrowth(int index, double secondsSinceUpdate);
inline constexpr double kBarGrowSeconds = 0.2;
inline constexpr double kBarStagger = 0.02;

} // namespace bargraph
} // namespace home
