/*
 * Converts bound values into the colours, booleans and pictures that views show, and keeps the
 * converters in a table by name. RegisterTranformers fills the table with the standard set; until
 * then a lookup of those names finds nothing unless someone has set them. Lookups hand out shared
 * pointers, so a transformer stays alive for its holder even after its name is given to another.
 */
#include "core/ui/ValueTransformers.h"

#include "core/base/DebugLog.h"
#include "core/ui/Cells.h"
#include "core/values/BalDecimal.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>

#include <cmath>

// An invalid value and text that is not a number give the false colour, and so does 0.4, whose
// integer value is 0.
QVariant BooleanToTwoColors::transformedValue(const QVariant& value) const {
    return QVariant::fromValue(value.isValid() && value.toInt() != 0 ? colorForTrue_ : colorForFalse_);
}

namespace {
// Goes by the stored type, not by whether the value could be converted: the text "0" is no number
// here, while a bool is one.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        // DecimalNumber is not a built-in type with a constant for the switch, so it is recognised
        // by its meta type.
        return value.metaType() == QMetaType::fromType<DecimalNumber>();
    }
}

double numberOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<DecimalNumber>())
        return value.value<DecimalNumber>().ToDouble();
    return value.toDouble();
}
} // namespace

QVariant IsEqualToNumber::transformedValue(const QVariant& value) const {
    return isNumber(value) && numberOf(value) == number_;
}

QVariant IsNotEqualToNaN::transformedValue(const QVariant& value) const {
    if (value.metaType() == QMetaType::fromType<DecimalNumber>())
        return !value.value<DecimalNumber>().IsNaN();
    // Binary floating-point values can be not-a-number too; integers, text and invalid values
    // cannot, and fall through to true.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return !std::isnan(value.toDouble());
    return true;
}

QVariant DisplayInactiveColor::transformedValue(const QVariant& value) const {
    // The palette is read on every call, so a changed colour scheme shows at the next
    // transformation. An invalid value converts to false and gets the disabled colour.
    const QPalette palette = QGuiApplication::palette();
    return QVariant::fromValue(value.toBool() ? palette.color(QPalette::Active, QPalette::ButtonText)
                                              : palette.color(QPalette::Disabled, QPalette::ButtonText));
}

QVariant DebugValueTransformer::transformedValue(const QVariant& value) const {
    ConsoleLog(QStringLiteral("transformedValue:%1").arg(value.toString()));
    return value;
}

QVariant DebugValueTransformer::reverseTransformedValue(const QVariant& value) const {
    ConsoleLog(QStringLiteral("reverseTransformedValue:%1").arg(value.toString()));
    return value;
}

QVariant DisplayNotesImage::transformedValue(const QVariant& value) const {
    // The type must be exactly QString; a number gives no picture although it could be turned into
    // text.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return QVariant();
    return QVariant::fromValue(notesboxImage());
}

const QImage& DisplayNotesImage::notesboxImage() {
    // A small note sheet with ruled lines and a folded corner.
    static const QImage image = [] {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so it must be cleared before anything is drawn.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 130, 40), 1));
        p.setBrush(QColor(255, 236, 140));
        // The half coordinates put the one-pixel pen on pixel centres, which keeps straight edges
        // sharp under antialiasing.
        const QPointF sheet[] = {{2.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {2.5, 14.5}};
        p.drawPolygon(sheet, 5);
        p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
        p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
        p.setPen(QPen(QColor(150, 130, 40, 160), 1));
        // Four rules, at 7.5, 9.5, 11.5 and 13.5, the last just above the sheet's lower edge at
        // 14.5.
        for (qreal y = 7.5; y < 14; y += 2)
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        return img;
    }();
    return image;
}

namespace {
QHash<QString, std::shared_ptr<const TFValueTransformer>>& registry() {
    // Created at the first use, so it can be reached from other static initialisers whatever their
    // order.
    static QHash<QString, std::shared_ptr<const TFValueTransformer>> transformers;
    return transformers;
}
} // namespace

void TFValueTransformers::RegisterTranformers() {
    static bool registered = false;
    if (registered)
        return;
    // Since the set is registered once, a name replaced afterwards keeps its replacement; one of
    // these names set before the first call is overwritten.
    registered = true;
    setValueTransformer(QStringLiteral("GrayIfFalse"),
                        BooleanToTwoColors::makeWithTrue(Qt::black, tfGrayColor()));
    setValueTransformer(QStringLiteral("IsEqualToZero"), std::make_shared<IsEqualToNumber>(0));
    setValueTransformer(QStringLiteral("IsEqualToOne"), std::make_shared<IsEqualToNumber>(1));
    setValueTransformer(QStringLiteral("IsNotEqualToNaN"), std::make_shared<IsNotEqualToNaN>());
    setValueTransformer(QStringLiteral("DisplayInactiveAsDisabled"),
                        std::make_shared<DisplayInactiveColor>());
    setValueTransformer(QStringLiteral("DisplayNotesImage"), std::make_shared<DisplayNotesImage>());
}

std::shared_ptr<const TFValueTransformer> TFValueTransformers::valueTransformerForName(const QString& name) {
    return registry().value(name);
}

void TFValueTransformers::setValueTransformer(const QString& name,
                                              std::shared_ptr<const TFValueTransformer> transformer) {
    registry().insert(name, std::move(transformer));
}
