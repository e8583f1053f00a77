/*
 * Turns the print setup stored in a form template into a PageFormat. TemplatePrintSetup fetches
 * the template's XML, takes the archive out of its property list and passes it to
 * ReadTemplatePrintSetup, which unpacks the dictionary and builds the layout. Each value goes
 * through a small checking helper, and one that fails its check leaves a default or the next
 * choice in place. A missing template, archive or known key ends in nullopt, so callers can tell
 * "no setup" from a setup full of defaults.
 */
#include "printing/TemplatePrintSetup.h"

#include "app/FormwrightServer.h"
#include "app/TFCompanyFileDoc.h"
#include "platform/PropertyList.h"
#include "printing/PrintGeneric.h"

#include <QRegularExpression>
#include <QSizeF>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestSide = 72;   // one inch
constexpr double kLargestSide = 14400; // two hundred inches
constexpr double kSmallestScale = 0.1; // 10 %
constexpr double kLargestScale = 4.0;  // 400 %

std::optional<double> number(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The text "inf" or "nan" converts successfully, so the finite check is needed besides ok. A
    // missing key arrives as an invalid variant, for which ok is false.
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// "{612, 792}" as the platform writes a size, or an array of two numbers.
std::optional<QSizeF> paperSize(const QVariant& v) {
    double w = 0, h = 0;
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        if (l.size() != 2)
            return std::nullopt;
        const auto a = number(l[0]), b = number(l[1]);
        if (!a || !b)
            return std::nullopt;
        w = *a, h = *b;
    } else {
        static const QRegularExpression pair(
            QStringLiteral("^\\{\\s*([0-9]+(?:\\.[0-9]+)?)\\s*,\\s*([0-9]+(?:\\.[0-9]+)?)\\s*\\}$"));
        // The pattern takes no sign or exponent, and only the first 64 characters are looked at,
        // which bounds the work on a long string.
        const QRegularExpressionMatch m = pair.match(v.toString().left(64));
        if (!m.hasMatch())
            return std::nullopt;
        w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    }
    // Both sides must fit: "{612, 792}" passes, while "{612, 50}" is refused as a whole because 50
    // is under 72.
    if (w < kSmallestSide || h < kSmallestSide || w > kLargestSide || h > kLargestSide)
        return std::nullopt;
    return QSizeF(w, h);
}

// A known name wins over the size: "A4" with a size of 612 by 792 still gives A4. With another
// name the size decides, and the fuzzy match lets a size close to a standard paper become that
// paper. With neither, the result is Letter.
QPageSize namedPaper(const QString& name, const std::optional<QSizeF>& size) {
    const QString n = name.left(64).toLower();
    if (n == QLatin1String("a4") || n == QLatin1String("iso-a4"))
        return QPageSize(QPageSize::A4);
    if (n == QLatin1String("letter") || n == QLatin1String("na-letter"))
        return QPageSize(QPageSize::Letter);
    if (n == QLatin1String("legal") || n == QLatin1String("na-legal"))
        return QPageSize(QPageSize::Legal);
    if (size)
        return QPageSize(*size, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    return QPageSize(QPageSize::Letter);
}

} // namespace

std::optional<PageFormat> ReadTemplatePrintSetup(const QByteArray& archive) {
    if (archive.isEmpty())
        return std::nullopt;
    QVariantMap info = UnarchivedObject(archive).toMap();
    // The print information keeps its settings in its attributes.
    if (info.contains(QStringLiteral("NSAttributes")))
        info = info.value(QStringLiteral("NSAttributes")).toMap();
    static const char* const known[] = {"NSPaperName",  "NSPaperSize",   "NSOrientation", "NSScalingFactor",
                                        "NSLeftMargin", "NSRightMargin", "NSTopMargin",   "NSBottomMargin"};
    // One known key is enough to go on; without this test an unrelated dictionary would come back
    // as a default page.
    if (std::none_of(std::begin(known), std::end(known),
                     [&](const char* k) { return info.contains(QString::fromLatin1(k)); }))
        return std::nullopt;
    PageFormat format;
    const std::optional<QSizeF> size = paperSize(info.value(QStringLiteral("NSPaperSize")));
    const QPageSize paper = namedPaper(info.value(QStringLiteral("NSPaperName")).toString(), size);
    const QPageLayout::Orientation orientation = info.value(QStringLiteral("NSOrientation")).toInt() == 1
                                                     ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait;
    QMarginsF margins = format.layout.margins(QPageLayout::Point);
    const QSizeF sides = paper.size(QPageSize::Point);
    const auto margin = [&](const char* key, double limit, qreal current) {
        const std::optional<double> m = number(info.value(QString::fromLatin1(key)));
        // Each margin must stay below half of its side, so two opposite margins can't use up the
        // page. On upright Letter, 612 points wide, a left margin of 300 is taken and one of 306
        // keeps the current value.
        return m && *m >= 0 && *m < limit / 2 ? qreal(*m) : current;
    };
    // The paper's size is given upright, so landscape swaps the sides before the margins are
    // checked: for Letter, left and right are then measured against 792 instead of 612.
    const double across = orientation == QPageLayout::Landscape ? sides.height() : sides.width();
    const double down = orientation == QPageLayout::Landscape ? sides.width() : sides.height();
    margins.setLeft(margin("NSLeftMargin", across, margins.left()));
    margins.setRight(margin("NSRightMargin", across, margins.right()));
    margins.setTop(margin("NSTopMargin", down, margins.top()));
    margins.setBottom(margin("NSBottomMargin", down, margins.bottom()));
    format.layout = QPageLayout(paper, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    format.layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    // Margins come after paper and orientation because QPageLayout checks them against the page it
    // holds at that moment.
    format.layout.setMargins(margins);
    if (const std::optional<double> scale = number(info.value(QStringLiteral("NSScalingFactor")));
        scale && *scale >= kSmallestScale && *scale <= kLargestScale)
        format.scalePercent = int32_t(std::lround(*scale * 100));
    return format;
}

std::optional<PageFormat> TemplatePrintSetup(int32_t templateRecNum) {
    if (templateRecNum <= 0)
        return std::nullopt;
    QString xml;
    // An installed template source replaces the company's server entirely; when it answers with an
    // empty text, the server is not asked.
    if (PrintGeneric::TemplateSource()) {
        xml = PrintGeneric::TemplateSource()(templateRecNum);
    } else if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc()) {
        if (TFFormwrightServer* link = doc->formwrightServer())
            xml = link->retrieveFormObjects(templateRecNum);
    }
    if (xml.isEmpty())
        return std::nullopt;
    const QVariantMap plist = ReadPropertyList(xml.toUtf8()).toMap();
    // A property list without the key yields an empty byte array, which ReadTemplatePrintSetup
    // answers with nullopt.
    return ReadTemplatePrintSetup(plist.value(QStringLiteral("PrintSetupInfo")).toByteArray());
}
