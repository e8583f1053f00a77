/*
 * Picks the help page and topic for a window, finds the page among the bundled resources, and
 * places the panel beside its parent. The Frame functions do the placing in y-up coordinates; the
 * Rect functions flip a screen rectangle into that space, call the matching Frame function and
 * flip the result back.
 */
#include "home/GuideMe.h"

#include <QFileInfo>

#include <algorithm>

namespace home {

std::optional<GuideMePage> GuideMePageFor(const GuideMeWindow& window) {
    using K = GuideMeWindow::Kind;
    switch (window.kind) {
    case K::CustomerEdit:
        return GuideMePage{QStringLiteral("guideme_newcust"), 101040};
    case K::VendorEdit:
        return GuideMePage{QStringLiteral("guideme_newvend"), 101050};
    case K::EmployeeEdit:
        return GuideMePage{QStringLiteral("guideme_newemployee"), 1300};
    case K::OtherNameEdit:
        return GuideMePage{QStringLiteral("guideme_newothername"), 159080};
    case K::FormWindow:
        break;
    case K::Other:
        return std::nullopt;
    }
    switch (window.formWindowID) {
    case 100:
        return GuideMePage{QStringLiteral("guideme_bankacct"), 25040};
    case 300:
        return GuideMePage{QStringLiteral("guideme_check"), 395};
    case 500:
        return GuideMePage{QStringLiteral("guideme_bill"), 595};
    case 600:
        return GuideMePage{QStringLiteral("guideme_invoice"), 55051};
    case 700:
        return GuideMePage{QStringLiteral("guideme_salesrcpt"), 55050};
    case 900:
        return GuideMePage{QStringLiteral("guideme_newitemstart"), 43050};
    case 3800:
        return GuideMePage{QStringLiteral("guideme_newterms"), 203010};
    case 5600:
        return GuideMePage{QStringLiteral("guideme_recpymnts"), 5600};
    default:
        return std::nullopt;
    }
}

QString GuideMePagePath(const QString& page) {
    const QString path = QStringLiteral(":/bundle/GuideMe/") + page + QStringLiteral(".htm");
    return !page.contains(QLatin1Char('/')) && QFileInfo::exists(path) ? path : QString();
}

QRectF GuideMeTuckedFrame(const QRectF& p, qreal w) {
    // A parent at (0, 0) of 800 by 600 and a panel 200 wide give x = 590, y = 150 and height 300.
    return QRectF(p.x() + p.width() - w - 10, p.y() + p.height() / 4, w, p.height() / 2);
}

QRectF GuideMeOpenFrame(const QRectF& p, qreal w) {
    // The top edges stay level, so a low parent makes the panel reach below it: y 100 and height
    // 300 give y = 0 and height 400.
    const qreal h = std::max<qreal>(400, p.height());
    return QRectF(p.x() + p.width() + 10, p.y() + p.height() - h, w, h);
}

namespace {

// Between y down and y up in a space of that height (the same both ways).
QRectF flipped(const QRectF& r, qreal spaceHeight) {
    return QRectF(r.x(), spaceHeight - r.y() - r.height(), r.width(), r.height());
}

QRect onScreen(const QRect& parent, int width, QRectF (*place)(const QRectF&, qreal)) {
    // The parent's bottom edge serves as the height of the space. Both flips must use the same
    // height, or the panel would be shifted up or down.
    const qreal space = parent.y() + parent.height();
    return flipped(place(flipped(QRectF(parent), space), width), space).toRect();
}

} // namespace

QRect GuideMeTuckedRect(const QRect& parent, int panelWidth) {
    return onScreen(parent, panelWidth, GuideMeTuckedFrame);
}

QRect GuideMeOpenRect(const QRect& parent, int panelWidth) {
    return onScreen(parent, panelWidth, GuideMeOpenFrame);
}

} // namespace home
