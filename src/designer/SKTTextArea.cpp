#include "designer/SKTTextArea.h"

#include "designer/SKTDrawDocument.h"
#include "printing/engine/PrintFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace designer {

namespace {

constexpr double kLabelLineHeight = 1.15;

struct LaidOut {
    std::unique_ptr<QTextLayout> layout;
    QSizeF used;
    double fontHeight = 0;
};

Qt::Alignment AlignmentOf(int alignment) {
    switch (alignment) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QFont FontOf(const TextAttributes& a) {
    QFont f = DesignerFont(a.fontName, a.fontSize);
    if (a.kern)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *a.kern);
    return f;
}

LaidOut Layout(const QString& text, const TextAttributes& a, double width) {
    LaidOut out;
    const QFont font = FontOf(a);
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    out.layout = std::make_unique<QTextLayout>(shown, font, PointDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(AlignmentOf(a.alignment));
    out.layout->setTextOption(option);
    const double multiple = a.lineHeightMultiple.value_or(1.0);
    double y = 0, widest = 0;
    out.layout->beginLayout();
    for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() * multiple;
        widest = std::max(widest, line.naturalTextWidth());
    }
    out.layout->endLayout();
    out.used = QSizeF(widest, y);
    out.fontHeight = QFontMetricsF(font, PointDevice()).height();
    return out;
}

std::optional<TextAttributes> AttributesFromKeys(const QVariant& value) {
    QVariant v = value;
    if (v.typeId() == QMetaType::QVariantList) // several runs: the first one's attributes
        v = v.toList().value(0);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    TextAttributes a;
    const QVariantMap font = m.value(QStringLiteral("NSFont")).toMap();
    if (!font.isEmpty()) {
        const QString name = font.value(QStringLiteral("NSName")).toString();
        if (!name.isEmpty())
            a.fontName = name.left(256);
        bool ok = false;
        const double size = font.value(QStringLiteral("NSSize")).toDouble(&ok);
        if (ok && std::isfinite(size) && size > 0 && size <= 1000)
            a.fontSize = size;
    }
    if (const QColor c = ColourFromArchive(m.value(QStringLiteral("NSColor"))); c.isValid())
        a.colour = c;
    const QVariantMap paragraph = m.value(QStringLiteral("NSParagraphStyle")).toMap();
    switch (paragraph.value(QStringLiteral("NSAlignment")).toInt()) {
    case 1:
        a.alignment = 2;
        break;
    case 2:
        a.alignment = 1;
        break;
    default:
        a.alignment = 0;
    }
    bool ok = false;
    const double lineHeight = paragraph.value(QStringLiteral("NSLineHeightMultiple")).toDouble(&ok);
    if (ok && std::isfinite(lineHeight) && lineHeight > 0 && lineHeight < 10)
        a.lineHeightMultiple = lineHeight;
    const double kern = m.value(QStringLiteral("NSKern")).toDouble(&ok);
    if (m.contains(QStringLiteral("NSKern")) && ok && std::isfinite(kern) && std::fabs(kern) < 1000)
        a.kern = kern;
    return a;
}

ArchiveObjectRef ArchivedAttributes(const TextAttributes& a) {
    auto font = std::make_shared<ArchiveObject>();
    font->classes = QStringList{QStringLiteral("NSFont"), QStringLiteral("NSObject")};
    font->objects.insert(QStringLiteral("NSName"), a.fontName);
    font->values.insert(QStringLiteral("NSSize"), a.fontSize);
    font->values.insert(QStringLiteral("NSfFlags"), qint64(16));
    auto paragraph = std::make_shared<ArchiveObject>();
    paragraph->classes = QStringList{QStringLiteral("NSParagraphStyle"), QStringLiteral("NSObject")};
    static const int cocoaAlignment[] = {0, 2, 1};
    paragraph->values.insert(QStringLiteral("NSAlignment"),
                             qint64(cocoaAlignment[std::clamp(a.alignment, 0, 2)]));
    if (a.lineHeightMultiple)
        paragraph->values.insert(QStringLiteral("NSLineHeightMultiple"), *a.lineHeightMultiple);
    QVariantMap dict{{QStringLiteral("NSFont"), ArchiveValue(font)},
                     {QStringLiteral("NSColor"), ArchiveValue(ArchivedColour(a.colour))},
                     {QStringLiteral("NSParagraphStyle"), ArchiveValue(paragraph)}};
    if (a.kern)
        dict.insert(QStringLiteral("NSKern"), *a.kern);
    // The caller names the class; the attributes go in as a dictionary.
    auto result = std::make_shared<ArchiveObject>();
    result->objects.insert(QStringLiteral("NSAttributes"), dict);
    return result;
}

int CodePoints(QStringView s) {
    int n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

} // namespace

QFont DesignerFont(const QString& fontName, double pointSize) {
    const QString family = fontName.section(QLatin1Char('-'), 0, 0);
    const QString traits = fontName.section(QLatin1Char('-'), 1);
    QFont f(ResolvePrintFace(family.isEmpty() ? QStringLiteral("Helvetica") : family));
    f.setPointSizeF(pointSize > 0 ? pointSize : 12);
    f.setBold(traits.contains(QLatin1String("Bold")));
    f.setItalic(traits.contains(QLatin1String("Italic")) || traits.contains(QLatin1String("Oblique")));
    f.setKerning(true);
    return f;
}

QPaintDevice* PointDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(2835); // 72 dots an inch
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

SKTTextArea::SKTTextArea() {
    setFraming(true);
    setFillColor(Qt::white);
    setDrawsFill(false);
    setStrokeColor(Qt::black);
}

GraphicPtr SKTTextArea::copy() const {
    auto t = std::make_shared<SKTTextArea>();
    copyInto(*t);
    if (m_attributes)
        t->setContents(AttributedText{m_text, *m_attributes});
    else
        t->setContents(m_text);
    t->setHorizontalAlignment(m_hAlign);
    t->setTextColor(m_textColor);
    t->setisALabel(m_isALabel);
    t->setSide2Side(m_side2Side);
    t->setFont(getFont());
    t->setIsEditable(m_editable);
    return t;
}

// ---- Contents

TextAttributes SKTTextArea::effectiveAttributes() const {
    return m_attributes.value_or(m_saved.value_or(TextAttributes{}));
}

void SKTTextArea::registerContentsUndo(std::function<void(SKTTextArea&)> redo) {
    std::weak_ptr<SKTGraphic> self = weak_from_this();
    const QString oldText = m_text;
    const std::optional<TextAttributes> oldAttributes = m_attributes;
    registerUndo(
        QString(),
        [self, oldText, oldAttributes] {
            auto t = std::static_pointer_cast<SKTTextArea>(self.lock());
            if (t && oldAttributes)
                t->setContents(AttributedText{oldText, *oldAttributes});
            else if (t)
                t->setContents(oldText);
        },
        [self, redo] {
            if (auto t = std::static_pointer_cast<SKTTextArea>(self.lock()))
                redo(*t);
        },
        true);
}

void SKTTextArea::setContents(const QString& plain) {
    if (m_attributes == std::nullopt && plain == m_text && plain.isEmpty())
        return;
    registerContentsUndo([plain](SKTTextArea& t) { t.setContents(plain); });
    const bool wasEmpty = m_text.isEmpty();
    if (plain.isEmpty() && !wasEmpty)
        m_saved = m_attributes;
    m_text = plain;
    if (plain.isEmpty())
        m_attributes.reset();
    else if (wasEmpty)
        m_attributes = m_saved.value_or(TextAttributes{});
    didChange();
}

void SKTTextArea::setContents(const AttributedText& attributed) {
    registerContentsUndo([attributed](SKTTextArea& t) { t.setContents(attributed); });
    m_text = attributed.text;
    if (m_text.isEmpty())
        m_attributes.reset();
    else
        m_attributes = attributed.attributes;
    didChange();
}

void SKTTextArea::setisALabel(bool on) {
    m_isALabel = on;
    if (on)
        lockoutHeightChanges(true);
}

void SKTTextArea::setHorizontalAlignment(int alignment) {
    if (alignment == m_hAlign)
        return;
    registerSetterUndo(QStringLiteral("Change Font Horizontal Alignment"),
                       &SKTTextArea::setHorizontalAlignment, m_hAlign, alignment);
    m_hAlign = alignment;
    if (alignment >= 0 && alignment <= 2 && m_attributes) {
        TextAttributes a = *m_attributes;
        a.alignment = alignment;
        m_attributes = a;
    }
    didChange();
}

void SKTTextArea::setVerticalAlignment(unsigned alignment) {
    if (alignment == m_vAlign)
        return;
    registerSetterUndo(QStringLiteral("Change Font Vertical Alignment"), &SKTTextArea::setVerticalAlignment,
                       m_vAlign, alignment);
    m_vAlign = alignment;
    didChange();
}

void SKTTextArea::setTextColor(const QColor& colour) {
    if (colour.isValid() == m_textColor.isValid() && colour.rgba64() == m_textColor.rgba64())
        return;
    registerSetterUndo(QStringLiteral("Change Font Color"), &SKTTextArea::setTextColor, m_textColor, colour);
    m_textColor = colour;
    if (m_attributes && colour.isValid()) {
        TextAttributes a = *m_attributes;
        a.colour = colour;
        m_attributes = a;
    }
    didChange();
}

std::optional<std::pair<QString, double>> SKTTextArea::getFont() const {
    if (!m_attributes)
        return std::nullopt;
    return std::make_pair(m_attributes->fontName, m_attributes->fontSize);
}

void SKTTextArea::setFont(const std::optional<std::pair<QString, double>>& font) {
    if (!font || font == getFont())
        return;
    registerSetterUndo(QStringLiteral("Change Font"), &SKTTextArea::setFont, getFont(), font);
    if (m_attributes) {
        TextAttributes a = *m_attributes;
        a.fontName = font->first;
        a.fontSize = font->second;
        m_attributes = a;
    }
    didChange();
}

// ---- Kerning

int SKTTextArea::kernAmount() const {
    const std::optional<TextAttributes>& a = m_text.isEmpty() ? m_saved : m_attributes;
    return a && a->kern ? int(std::lround(*a->kern * 10)) : 0;
}

void SKTTextArea::setKernAmount(int amount) {
    if (amount == kernAmount())
        return;
    registerSetterUndo(QStringLiteral("Set Kerning"), &SKTTextArea::setKernAmount, kernAmount(), amount);
    doSetKernAmount(amount);
}

void SKTTextArea::kernStepped(bool up) {
    registerSetterUndo(up ? QStringLiteral("Increase Kerning") : QStringLiteral("Decrease Kerning"),
                       &SKTTextArea::kernStepped, !up, up);
    doSetKernAmount(kernAmount() + (up ? 5 : -5));
}

void SKTTextArea::doSetKernAmount(int amount) {
    if (!m_text.isEmpty() && m_attributes) {
        TextAttributes a = *m_attributes;
        a.kern = amount != 0 ? std::optional<double>(amount / 10.0) : std::nullopt;
        m_attributes = a;
    } else {
        TextAttributes a = m_saved.value_or(TextAttributes{});
        a.kern = amount != 0 ? std::optional<double>(amount / 10.0) : std::nullopt;
        m_saved = a;
    }
    didChange();
}

// ---- Sizes

QSizeF SKTTextArea::mxSize() const {
    if (m_isALabel)
        return bounds().size();
    const QSizeF page = document() ? document()->documentSize() : PrintInfo{}.documentSize();
    return {page.width() - bounds().x() - 36, page.height() - bounds().y() - 36};
}

QSizeF SKTTextArea::requiredSize(double maxWidth) const {
    if (m_text.isEmpty())
        return minSize();
    const QSizeF mx = mxSize();
    const LaidOut l = Layout(m_text, effectiveAttributes(), std::max(1.0, std::min(mx.width(), maxWidth)));
    return {std::max(10.0, l.used.width() + 1), std::max(15.0, l.used.height())};
}

void SKTTextArea::makeNaturalSize() {
    const QSizeF s = requiredSize(1000000);
    setBounds(QRectF(bounds().topLeft(), s));
}

void SKTTextArea::setBounds(const QRectF& r) {
    QRectF b = r;
    if (b.width() < 10)
        b.setWidth(10);
    if (b.height() < 15)
        b.setHeight(15);
    SKTGraphic::setBounds(b);
}

int SKTTextArea::resizeByMovingKnob(int knob, QPointF point) {
    if (isASub())
        return knob;
    return internalResize(knob, point);
}

int SKTTextArea::internalResize(int knob, QPointF p) {
    const QRectF b = bounds();
    double px = p.x(), py = p.y();
    const bool left = knob == kUpperLeftKnob || knob == kMiddleLeftKnob || knob == kLowerLeftKnob;
    const bool right = knob == kUpperRightKnob || knob == kMiddleRightKnob || knob == kLowerRightKnob;
    const bool top = knob == kUpperLeftKnob || knob == kUpperMiddleKnob || knob == kUpperRightKnob;
    const bool bottom = knob == kLowerLeftKnob || knob == kLowerMiddleKnob || knob == kLowerRightKnob;
    if (left && b.x() + b.width() - px < 10)
        px = b.x() + b.width() - 10;
    if (right && px - b.x() < 10)
        px = b.x() + 10;
    if (top && b.y() + b.height() - py < 15)
        py = b.y() + b.height() - 15;
    if (bottom && py - b.y() < 15)
        py = b.y() + 15;
    return SKTGraphic::resizeByMovingKnob(knob, QPointF(px, py));
}

int SKTTextArea::knobUnderPoint(QPointF point) const {
    const int k = SKTGraphic::knobUnderPoint(point);
    if (k != kNoKnob)
        return k;
    const SKTGraphic* parent = parentGraphic();
    return parent && parent->className() == QLatin1String("Table") ? kInteriorDragKnob : kNoKnob;
}

// ---- Editing checks

bool SKTTextArea::shouldChangeText(int start, int length, const QString& replacement) const {
    start = std::clamp(start, 0, int(m_text.size()));
    length = std::clamp(length, 0, int(m_text.size()) - start);
    const int current = CodePoints(m_text);
    const int replaced = CodePoints(QStringView(m_text).mid(start, length));
    if (m_maxLength >= current + CodePoints(replacement) - replaced)
        return true;
    DesignerBeep();
    return false;
}

void SKTTextArea::textDidChange(bool growsHorizontally) {
    const QSizeF r = requiredSize(growsHorizontally ? 1000000 : bounds().width());
    const QRectF b = bounds();
    if (r.width() > b.width() || r.height() > b.height()) {
        setBounds(QRectF(b.topLeft(), QSizeF(growsHorizontally ? std::max(b.width(), r.width()) : b.width(),
                                             std::max(b.height(), r.height()))));
    }
    if (m_isALabel && document())
        document()->setLabelForFieldID(m_text, fieldNumber());
}

// ---- Drawing

QRectF SKTTextArea::expandRectByLinewidth(const QRectF& r) const {
    const double half = lineWidth() / 2;
    QRectF out = r;
    if (!leftSide()) {
        out.setX(out.x() - half);
        out.setWidth(out.width() + half);
    }
    if (!topSide()) {
        out.setY(out.y() - half);
        out.setHeight(out.height() + half);
    }
    if (!rightSide())
        out.setWidth(out.width() + half);
    if (!bottomSide())
        out.setHeight(out.height() + half);
    return out;
}

void SKTTextArea::drawLightBoundingBox(QPainter& p) const {
    p.save();
    p.setPen(QPen(QColor(128, 128, 128), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bounds().adjusted(-1, -1, 1, 1));
    p.restore();
}

std::optional<SKTTextArea::TextPlacement> SKTTextArea::textPlacement() const {
    if (m_text.isEmpty() || !m_attributes)
        return std::nullopt;
    TextAttributes a = *m_attributes;
    LaidOut l = Layout(m_text, a, bounds().width());
    TextPlacement place;
    double lift = 0;
    if (!m_isALabel && m_vAlign == 0 && l.used.height() >= 2 * l.fontHeight) {
        a.lineHeightMultiple = kLabelLineHeight;
        l = Layout(m_text, a, bounds().width());
        lift = 0.2 * l.fontHeight;
    }
    place.lineHeightMultiple = a.lineHeightMultiple.value_or(1.0);
    place.fontHeight = l.fontHeight;
    place.used = l.used;
    const QRectF b = bounds();
    double dy = 2;
    if (m_vAlign == 1)
        dy = (b.height() - l.used.height()) / 2;
    else if (m_vAlign == 2)
        dy = b.height() - l.used.height();
    place.origin = QPointF(b.x(), b.y() + dy - lift);
    return place;
}

void SKTTextArea::drawTextOnlyInView(const DrawContext& context) const {
    QPainter& p = *context.painter;
    if (context.editingGraphic == this || context.creatingGraphic == this) {
        drawLightBoundingBox(p);
        return;
    }
    const std::optional<TextPlacement> place = textPlacement();
    if (place) {
        TextAttributes a = *m_attributes;
        a.lineHeightMultiple = place->lineHeightMultiple != 1.0
                                   ? std::optional<double>(place->lineHeightMultiple)
                                   : a.lineHeightMultiple;
        // The taller line height stays in the text once drawn so.
        if (place->lineHeightMultiple != 1.0)
            const_cast<SKTTextArea*>(this)->setAttributesDirect(a);
        const LaidOut l = Layout(m_text, a, bounds().width());
        p.save();
        p.setPen(a.colour);
        l.layout->draw(&p, place->origin);
        p.restore();
    }
    if (isManipulatingBounds() && !leftSide() && !rightSide() && !topSide() && !bottomSide())
        drawLightBoundingBox(p);
}

void SKTTextArea::drawInView(const DrawContext& context, bool selected) const {
    QPainter& p = *context.painter;
    if (drawsFill())
        p.fillRect(expandRectByLinewidth(bounds()), fillColor());
    drawTextOnlyInView(context);
    if (isASub()) {
        SKTGraphic::drawInView(context, false);
        if (selected) {
            p.save();
            p.setPen(QPen(QColor(59, 153, 252), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bounds().adjusted(2, 2, -2, -2));
            p.restore();
        }
    } else {
        SKTGraphic::drawInView(context, selected);
    }
}

// ---- Print entry and archive

ArchiveObjectRef SKTTextArea::archivedContents() const {
    auto text = ArchivedAttributes(effectiveAttributes());
    text->classes = QStringList{QStringLiteral("NSAttributedString"), QStringLiteral("NSObject")};
    text->objects.insert(QStringLiteral("NSString"), m_text);
    return text;
}

std::optional<AttributedText> SKTTextArea::ContentsFromArchive(const QVariantMap& keys) {
    if (!keys.contains(QStringLiteral("NSString")))
        return std::nullopt;
    AttributedText t;
    t.text = keys.value(QStringLiteral("NSString")).toString();
    if (keys.value(QStringLiteral("NSString")).typeId() == QMetaType::QVariantMap) // an archived string
        t.text = keys.value(QStringLiteral("NSString")).toMap().value(QStringLiteral("NS.string")).toString();
    t.attributes = AttributesFromKeys(keys.value(QStringLiteral("NSAttributes"))).value_or(TextAttributes{});
    return t;
}

QVariantMap SKTTextArea::getPrintDict() const {
    QVariantMap d = SKTGraphic::getPrintDict();
    d.insert(QStringLiteral("TextContents"), ArchivedData(ArchiveValue(archivedContents())));
    d.insert(QStringLiteral("SKTTextAreaIsLabel"), m_isALabel ? QStringLiteral("YES") : QStringLiteral("NO"));
    d.insert(QStringLiteral("TextHorizontalAlignment"), qint64(m_hAlign));
    d.insert(QStringLiteral("TextVerticalAlignment"), qint64(m_vAlign));
    if (m_textColor.isValid())
        d.insert(QStringLiteral("TextColor"), m_textColor);
    const QString type = m_isALabel ? QStringLiteral("DT_LABEL") : m_dataType;
    if (!type.isEmpty())
        d.insert(QStringLiteral("DataType"), type);
    d.insert(QStringLiteral("FieldID"), qint64(m_isALabel ? fieldNumber() - 1 : fieldNumber()));
    if (strokeColor().isValid())
        d.insert(QStringLiteral("StrokeColor"), strokeColor());
    return d;
}

void SKTTextArea::encodeWithCoder(ArchiveObject& r, GraphicArchiver& coder) const {
    SKTGraphic::encodeWithCoder(r, coder);
    const ArchiveObjectRef text = archivedContents();
    for (auto it = text->objects.cbegin(); it != text->objects.cend(); ++it)
        r.objects.insert(it.key(), it.value());
    r.values.insert(QStringLiteral("TestIsALabel"), m_isALabel);
    r.values.insert(QStringLiteral("TextSideToSide"), m_side2Side);
    r.objects.insert(QStringLiteral("TextHorizontalAlignment"), qint64(m_hAlign));
    r.values.insert(QStringLiteral("TextVerticalAlignment"), qint64(m_vAlign));
    r.values.insert(QStringLiteral("SKTTextAreaEditableKey"), m_editable);
    r.objects.insert(QStringLiteral("TextAreaDataTypeKey"), m_dataType);
    if (m_textColor.isValid())
        r.values.insert(QStringLiteral("TextColor"), ArchivedData(ArchiveValue(ArchivedColour(m_textColor))));
}

void SKTTextArea::initWithCoder(const ArchiveObjectRef& r, GraphicUnarchiver& coder) {
    SKTGraphic::initWithCoder(r, coder);
    QVariantMap keys;
    for (const char* key : {"NSString", "NSAttributes"}) {
        const QVariant v = coder.value(r, QLatin1String(key));
        if (v.isValid())
            keys.insert(QLatin1String(key), v);
    }
    if (const auto contents = ContentsFromArchive(keys))
        setContents(*contents);
    if (coder.failed())
        return;
    setisALabel(coder.value(r, QStringLiteral("TestIsALabel")).toBool());
    setSide2Side(coder.value(r, QStringLiteral("TextSideToSide")).toBool());
    const QVariant h = coder.value(r, QStringLiteral("TextHorizontalAlignment"));
    if (h.isValid())
        setHorizontalAlignment(int(std::clamp<qint64>(h.toLongLong(), -1000, 1000)));
    const QVariant v = coder.value(r, QStringLiteral("TextVerticalAlignment"));
    if (v.isValid())
        setVerticalAlignment(unsigned(std::clamp<qint64>(v.toLongLong(), 0, 1000)));
    const QVariant editable = coder.value(r, QStringLiteral("SKTTextAreaEditableKey"));
    if (editable.isValid())
        setIsEditable(editable.toBool());
    const QVariant type = coder.value(r, QStringLiteral("TextAreaDataTypeKey"));
    if (type.isValid())
        setDataType(type.toString().left(64));
    const QVariant colour = coder.value(r, QStringLiteral("TextColor"));
    if (colour.isValid()) {
        if (const QColor c = ColourFromArchive(colour); c.isValid())
            setTextColor(c);
    }
}

QString SKTTextArea::description() const {
    return SKTGraphic::description() +
           QStringLiteral("  text %1 characters, label %2, alignment %3/%4, data type %5\n")
               .arg(m_text.size())
               .arg(m_isALabel)
               .arg(m_hAlign)
               .arg(m_vAlign)
               .arg(m_dataType);
}

} // namespace designer

namespace {
const bool kRegistered = [] {
    designer::RegisterGraphicClass(QStringLiteral("SKTTextArea"),
                                   [] { return std::make_shared<designer::SKTTextArea>(); });
    return true;
}();
} // namespace
