/*
 * Computes the palette's sections, row positions and remembered place from plain values, keeping
 * no state of its own. PaletteLocationText writes the text that RestoredPaletteOrigin reads back,
 * and the two agree as long as frame size and screen stay the same.
 */
#include "designer/FieldsPaletteRules.h"

#include "designer/DesignerTypes.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace designer {

namespace {

// A number's leading digits as a text's float value reads them: "968," is 968, no digits are 0.
double LeadingNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

int SectionOfPane(int pane) {
    if (pane == 0)
        return 0;
    if (pane == 1)
        return 5;
    return pane - 1;
}

bool PaneEnabledForFormType(int pane, int formType) {
    if (pane == 4)
        return formType == kInvoice;
    if (pane == 1)
        return formType != kPurchaseOrder;
    return true;
}

PaneLayout LayOutPane(int count, bool statement) {
    PaneLayout layout;
    layout.rows = (count + 1) / 2;
    layout.height = kFieldsPaletteRowHeight * layout.rows;
    const double h = layout.height;
    // With an odd count the right column is one row short, so its band starts 22 higher and is 22
    // less tall. Five items make 3 rows and h 66: the bands run from 17 to 85 and from 39 to 85.
    const bool odd = count % 2 == 1;
    const double y2 = odd ? 39 : 17;
    const double h2 = odd ? h - 20 : h + 2;
    layout.leftBand = statement ? QRectF(183, 17, 23, h + 2) : QRectF(179, 17, 52, h + 2);
    layout.rightBand = statement ? QRectF(392, y2, 23, h2) : QRectF(411, y2, 52, h2);
    QPointF at(20, h - 4);
    for (int i = 0; i < count; ++i) {
        if (i == layout.rows)
            at = QPointF(statement ? 229 : 252, h - 4);
        layout.origins.push_back(at);
        at.ry() -= kFieldsPaletteRowHeight;
    }
    return layout;
}

std::optional<QPointF> RestoredPaletteOrigin(const QString& stored, const QRectF& frame, QSizeF screen) {
    const QStringList parts = stored.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return std::nullopt;
    const double x = std::min(LeadingNumber(parts[0]), screen.width() - frame.width() + 12);
    // Turns the stored top distance into a bottom edge. With a screen 900 high and a frame 300
    // high, a distance of 100 gives y 500, while 700 would give -100 and becomes 0.
    const double y = std::max(screen.height() - frame.height() - LeadingNumber(parts[1]), 0.0);
    return QPointF(x, y);
}

QString PaletteLocationText(const QRectF& frame, QSizeF screen) {
    return QString::asprintf("%f %f", frame.x(), screen.height() - (frame.y() + frame.height()));
}

} // namespace designer
