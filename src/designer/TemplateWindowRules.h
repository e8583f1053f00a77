#pragma once

// The template window's pure rules: zoom steps, guides added from the menu, the stamp picture's name, the
// window's largest content size and the crop's nearness to the page edges.

#include "designer/SKTDrawDocument.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace designer {

inline constexpr double kZoomFactors[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0, 8.0};

// The next factor of the table above (in) or below (out) the current one; none at the table's end.
std::optional<double> NextZoomFactor(double current, bool in);

// A new guide's place: from 36 points on in steps of 18 past any guide of the same orientation closer
// than 3 points; none once it passes the limit (the page height for horizontal guides, else its width).
std::optional<double> NonCollidingGuideLocation(const std::vector<FWGuide>& guides, bool horizontal,
                                                double limit);

// The stamp image's name, "Paid_Large" and the like; empty when the form type carries no stamp.
QString StatusStampImageName(int formType, int stampState);

// The window's largest content: the page at the zoom with the canvas margins, the vertical ruler's width
// when rulers show, and the grid strip's height when it shows.
QSizeF MaximumContentSize(QSizeF paper, double zoom, double rulerWidth, double stripHeight);

// A picture too near the canvas edges to show the crop controls around it.
bool CropTooNearEdges(const QRectF& imageBounds, QSizeF canvasSize);

// The template window's toolbar as the user set it up: its items in order (separators and spaces by the
// toolkit's standard identifiers), 0 picture and label, 1 picture, 2 label, and the small size.
struct LayoutToolbarConfiguration {
    QStringList identifiers;
    int displayMode = 0;
    bool smallSize = false;
    bool operator==(const LayoutToolbarConfiguration&) const = default;
};
QStringList LayoutToolbarDefaultIdentifiers();
QStringList LayoutToolbarAllowedIdentifiers();
// A stored configuration, read leniently: unknown identifiers and repeats of a button go, an unknown
// display mode is 0, and nothing stored is the default set.
LayoutToolbarConfiguration ReadLayoutToolbarConfiguration(const QVariantMap& stored);
QVariantMap WriteLayoutToolbarConfiguration(const LayoutToolbarConfiguration& configuration);

} // namespace designer

namespace designer {

// The page margins shown in inches: 36 points read "0.5 in"; none for anything but a number.
std::optional<QString> MarginTextFromPoints(const QVariant& points);
// Typed margins: "1.25" or "1.25 in" are 90 points; empty text or anything but text stores nothing.
std::optional<double> MarginPointsFromText(const QVariant& text);

} // namespace designer
