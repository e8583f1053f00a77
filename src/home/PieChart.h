#pragma once
// The snapshot's expense and income pies without their drawing: the items of a period (one per account,
// the account's total), the fold of the small ones into "Other", the wedges' angles and colours, the hit
// test and the amount box's text.

#include "home/GraphData.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace home::pie {

struct Item {
    double sum = 0;
    QString name;
    std::vector<store::ObjectPtr> accounts; // one, or those folded into "Other"
    bool other = false;
};

// One item per account (by identity: two accounts of one name are two items, each labelled with its name),
// in the order first met; income with the sign turned so that it shows positive. Entries without an
// account or whose account has no name are left out.
std::vector<Item> ItemsOf(const GraphEntries& entries, bool income);

struct Shown {
    std::vector<Item> items; // largest first, "Other" last
    double currentTotal = 0; // the signed sum of every item before the fold
};
// Items of a share below one per cent (single-precision 0.01) go into "Other" with their absolute sums.
// Only items with a positive sum are drawn: none when they total zero or less.
Shown FoldSmallItems(std::vector<Item> items);
inline constexpr double kOtherThreshold = double(0.01f);

struct Wedge {
    double startAngle = 0, stopAngle = 0; // degrees, counter-clockwise from the positive x axis
    double percent = 0;
    int colorIndex = 0;
};
std::vector<Wedge> WedgesOf(const std::vector<Item>& shown, int paletteSize);

const std::vector<QColor>& ExpensePalette();
const std::vector<QColor>& IncomePalette();

// The radius of a pie in the frame: 0.9 of half its smaller side.
double Radius(const QRectF& frame);
// The wedge under the point (y up, the frame's coordinates); -1 for none.
int HitTest(const std::vector<Wedge>& wedges, const QRectF& frame, const QPointF& point);

// "Total: $1,234.00"; the money text has a leading "-" for negatives.
QString MoneyText(double value);
// The amount box: an empty first line, then "  name: 12%" and "  $1.00".
QString AmountBoxText(const Item& item, double percent);

} // namespace home::pie
