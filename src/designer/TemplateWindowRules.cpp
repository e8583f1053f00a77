/*
 * Works out the template window's decisions from the arguments alone, without touching a window or
 * document. The one thing kept between calls is the table of stamp words. Functions that may have
 * no answer return an empty optional or string, which callers must test. The toolbar functions
 * form a round trip through a stored map, with the allowed list as the filter on the way in, and
 * the margin functions convert between points and inches.
 */
#include "designer/TemplateWindowRules.h"

#include "app/base/LocalizedStrings.h"
#include "app/base/ToolbarSettings.h"

#include <QHash>

#include <cmath>

namespace designer {

namespace {

constexpr int16_t kStampPrefixGroup = 32103;

} // namespace

// Strict comparisons make a zoom between two steps go to its neighbours: 1.1 leads in to 1.25 and
// out to 1.0. This needs kZoomFactors in ascending order.
std::optional<double> NextZoomFactor(double current, bool in) {
    if (in) {
        for (const double f : kZoomFactors)
            if (f > current)
                return f;
    } else {
        for (auto it = std::rbegin(kZoomFactors); it != std::rend(kZoomFactors); ++it)
            if (*it < current)
                return *it;
    }
    return std::nullopt;
}

std::optional<double> NonCollidingGuideLocation(const std::vector<FWGuide>& guides, bool horizontal,
                                                double limit) {
    double location = 36;
    const auto collides = [&](double at) {
        for (const FWGuide& g : guides)
            if (g.vertical != horizontal && std::abs(g.location - at) < 3)
                return true;
        return false;
    };
    // Guides at 36 and 54 lead to 72. The loop ends because a guide blocks a span under 6 points
    // wide, so it can stop one candidate at most.
    while (collides(location))
        location += 18;
    if (location > limit)
        return std::nullopt;
    return location;
}

QString StatusStampImageName(int formType, int stampState) {
    // Form types 0, 2 and 6 pass this test and still get an empty name from the switch's default.
    if ((stampState != 1 && stampState != 2) || formType < 0 || formType > 6)
        return {};
    const char* key = "";
    switch (formType) {
    case 1:
        key = "Paid";
        break;
    case 3:
    case 4:
        key = "Pending";
        break;
    case 5:
        key = "ReceivedInFull";
        break;
    default:
        return {};
    }
    // Loaded once, on the first call to get this far. A key without a string stands for itself, as
    // in "Paid_Small".
    static const QHash<QString, QString> table = LoadKeyedStrings(kStampPrefixGroup);
    const QString prefix = table.value(QLatin1String(key), QLatin1String(key));
    return prefix + (stampState == 1 ? QStringLiteral("_Small") : QStringLiteral("_Large"));
}

QSizeF MaximumContentSize(QSizeF paper, double zoom, double rulerWidth, double stripHeight) {
    return {paper.width() * zoom + 60 + 35 + rulerWidth,
            paper.height() * zoom + 36 + 35 + rulerWidth + stripHeight};
}

bool CropTooNearEdges(const QRectF& b, QSizeF canvas) {
    // Sideways the picture's middle counts, not its edges: on a canvas 612 wide it must lie
    // between 60 and 548.
    const double middle = b.x() + b.width() / 2;
    return b.y() < -2 || b.y() + b.height() > canvas.height() - 30 || middle - 60 < 0 ||
           middle + 64 > canvas.width();
}

QStringList LayoutToolbarDefaultIdentifiers() {
    return {QStringLiteral("Fields"),
            QStringLiteral("Format"),
            QStringLiteral("Grid"),
            QStringLiteral("Crop"),
            ToolbarStandardItem::kSpace,
            QStringLiteral("Add Image"),
            QStringLiteral("Box"),
            QStringLiteral("Line"),
            QStringLiteral("Text Box"),
            QStringLiteral("Text Box With Sides"),
            ToolbarStandardItem::kFlexibleSpace,
            QStringLiteral("Preview")};
}

// An identifier added to the default set must be added here too, or the next read of a stored
// toolbar drops it.
QStringList LayoutToolbarAllowedIdentifiers() {
    return {QStringLiteral("Fields"),
            QStringLiteral("Format"),
            QStringLiteral("Grid"),
            QStringLiteral("Crop"),
            QStringLiteral("Add Image"),
            QStringLiteral("Box"),
            QStringLiteral("Line"),
            QStringLiteral("Text Box"),
            QStringLiteral("Text Box With Sides"),
            QStringLiteral("Preview"),
            ToolbarStandardItem::kFlexibleSpace,
            ToolbarStandardItem::kSpace,
            ToolbarStandardItem::kSeparator};
}

LayoutToolbarConfiguration ReadLayoutToolbarConfiguration(const QVariantMap& stored) {
    LayoutToolbarConfiguration c;
    const QStringList allowed = LayoutToolbarAllowedIdentifiers();
    const auto repeatable = [](const QString& id) {
        return id == ToolbarStandardItem::kSeparator || id == ToolbarStandardItem::kSpace ||
               id == ToolbarStandardItem::kFlexibleSpace;
    };
    for (const QString& id : stored.value(QStringLiteral("identifiers")).toStringList())
        if (allowed.contains(id) && (repeatable(id) || !c.identifiers.contains(id)))
            c.identifiers << id;
    // The key is tested, not the list, so a toolbar the user emptied stays empty.
    if (!stored.contains(QStringLiteral("identifiers")))
        c.identifiers = LayoutToolbarDefaultIdentifiers();
    const int mode = stored.value(QStringLiteral("displayMode")).toInt();
    c.displayMode = mode >= 0 && mode <= 2 ? mode : 0;
    c.smallSize = stored.value(QStringLiteral("smallSize")).toBool();
    return c;
}

QVariantMap WriteLayoutToolbarConfiguration(const LayoutToolbarConfiguration& c) {
    return {{QStringLiteral("identifiers"), c.identifiers},
            {QStringLiteral("displayMode"), c.displayMode},
            {QStringLiteral("smallSize"), c.smallSize}};
}

} // namespace designer

namespace designer {

std::optional<QString> MarginTextFromPoints(const QVariant& points) {
    bool ok = false;
    const double value = points.toDouble(&ok);
    // Text such as "36" would convert to a number, so it is refused by type.
    if (!ok || points.typeId() == QMetaType::QString)
        return std::nullopt;
    return QString::asprintf("%g in", value / 72);
}

std::optional<double> MarginPointsFromText(const QVariant& text) {
    if (text.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = text.toString();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The part before the first space must be a number with a decimal point; "1,25" or a leading
    // space gives none.
    const double inches = s.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return inches * 72;
}

} // namespace designer
