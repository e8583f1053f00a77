#pragma once

// Guide Me's rules that need no window: which help page (and help topic) a kind of window gets, and where
// its panel stands beside the window. The geometry is kept y-up, origin at the bottom left, and turned
// into screen rectangles (y down) once.

#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

namespace home {

// The windows Guide Me knows, as the page table tells them apart.
struct GuideMeWindow {
    enum class Kind { Other, CustomerEdit, VendorEdit, EmployeeEdit, OtherNameEdit, FormWindow };
    Kind kind = Kind::Other;
    // A form window's window ID (a bank account's register counts as 100); 0 without a form window.
    int16_t formWindowID = 0;
};

struct GuideMePage {
    QString page; // the page's name, without its extension
    int32_t helpID = 0;
};

// The page of the window; none for a window that gets no panel.
std::optional<GuideMePage> GuideMePageFor(const GuideMeWindow& window);
// The page's resource, ":/bundle/GuideMe/NAME.htm"; empty when it is missing.
QString GuideMePagePath(const QString& page);

// The panel tucked behind the parent's right edge at half its height, and open beside it, 10 points to
// the right, its top level with the parent's, at least 400 high (y-up).
QRectF GuideMeTuckedFrame(const QRectF& parent, qreal panelWidth);
QRectF GuideMeOpenFrame(const QRectF& parent, qreal panelWidth);
// The same for screen rectangles (y down).
QRect GuideMeTuckedRect(const QRect& parent, int panelWidth);
QRect GuideMeOpenRect(const QRect& parent, int panelWidth);

// Guide Me's delays: 0.2 in single precision.
inline constexpr double kGuideMeDelay = double(0.2f);

} // namespace home
