/*
 * Builds and paints the layers of the home scene: pictures, arrows, the selection, captions,
 * badges and the Guide Me switch. The static factories set frame, name, look and constraints and
 * hand the layer to the caller, who adds it to a tree. Pictures come from ScenePicture and fonts
 * from SceneFont, which remembers each font it resolves. The centred texts share
 * TextLayerBase::drawText and differ in the shadow they pass. Coordinates are y up, so text is
 * turned upright as it is painted.
 */
#include "home/SceneLayers.h"

#include "home/Blur.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace home {

namespace SceneColor {
QColor black() {
    return QColor::fromRgbF(0, 0, 0, 1);
}
QColor white() {
    return QColor::fromRgbF(1, 1, 1, 1);
}
QColor clear() {
    return QColor::fromRgbF(1, 1, 1, 0);
}
QColor arrowBlue() {
    return QColor::fromRgbF(0, 0.2f, 1, 1);
}
QColor arrowGray() {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1);
}
} // namespace SceneColor

namespace {

// Splits a scene font's name, which joins family and face, into the parts QFont wants.
struct FontName {
    const char* name;
    const char* family;
    QFont::Weight weight;
    bool italic;
};

// A name that is not listed, such as "Tahoma Regular", gets the general system font with only its
// size set.
constexpr FontName kFonts[] = {
    {"Lucida Grande", "Lucida Grande", QFont::Normal, false},
    {"Helvetica Bold", "Helvetica", QFont::Bold, false},
    {"Baskerville SemiBold Italic", "Baskerville", QFont::DemiBold, true},
};

// Made on first use and kept until the program ends. Nothing locks it, so fonts must be resolved
// on one thread.
QHash<QString, QFont>& resolvedFonts() {
    static QHash<QString, QFont> fonts;
    return fonts;
}

} // namespace

QImage ScenePicture(const QString& name) {
    // The extension is cut and ".png" put in its place, so "icon.tif" looks for
    // ":/bundle/icon.png". A name that still holds a dot after the cut fails the pattern and gives
    // a null image.
    QString base = name;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    // Pictures are looked up by their plain names only, never as paths.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_ -]{1,64}$"));
    if (!plain.match(base).hasMatch())
        return QImage();
    const QString path = QStringLiteral(":/bundle/") + base + QStringLiteral(".png");
    if (!QFileInfo::exists(path))
        return QImage();
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QFont SceneFont(const QString& name, qreal points) {
    // Name and size together form the key, as in "Helvetica Bold@14", so each size is resolved
    // once.
    const QString key = name + QLatin1Char('@') + QString::number(points);
    if (auto it = resolvedFonts().constFind(key); it != resolvedFonts().constEnd())
        return *it;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const FontName& f : kFonts) {
        if (name != QLatin1String(f.name))
            continue;
        // Without the family the system font stays, but weight and slant are still applied below,
        // so a bold name remains bold.
        if (QFontDatabase::hasFamily(QString::fromLatin1(f.family)))
            font = QFont(QString::fromLatin1(f.family));
        font.setWeight(f.weight);
        font.setItalic(f.italic);
    }
    // A point of the scene is a unit of its coordinates.
    font.setPixelSize(std::max(1, int(std::lround(points))));
    // A fallback is remembered too, so a family installed later is not picked up for this key.
    resolvedFonts().insert(key, font);
    return font;
}

int SceneFontResolutions() {
    return int(resolvedFonts().size());
}

void HideLayer(Layer& layer, bool hidden) {
    layer.setHidden(hidden);
}

void MoveZPosition(Layer& layer, qreal z) {
    // Stays open until the function returns, so the change of z below falls under its duration of
    // one second.
    LayerTransaction grouping;
    grouping.setAnimationDuration(1.0);
    layer.setZPosition(z);
}

// ---- ImageLayer ----------------------------------------------------------------------------------------

std::unique_ptr<ImageLayer> ImageLayer::withImageNamed(const QString& name, const QRectF& rect) {
    auto layer = std::make_unique<ImageLayer>();
    QString base = name;
    if (const qsizetype dot = base.lastIndexOf(QLatin1Char('.')); dot > 0)
        base.truncate(dot);
    layer->m_bitmap = ScenePicture(base);
    // The file is recorded only when the picture was loaded. Without one the layer still gets its
    // frame and name but shows nothing.
    if (!layer->m_bitmap.isNull())
        layer->m_file = QStringLiteral(":/bundle/") + base + QStringLiteral(".png");
    layer->setContents(layer->m_bitmap);
    layer->setFrame(rect);
    layer->setName(QStringLiteral("imageLayer"));
    layer->setMasksToBounds(true);
    return layer;
}

std::unique_ptr<ImageLayer> ImageLayer::arrow(const QRectF& rect, const QString& arrowType,
                                              const QColor& color, bool highlight) {
    auto layer = std::make_unique<ImageLayer>();
    layer->setFrame(rect);
    layer->setName(QStringLiteral("imageLayer"));
    layer->m_arrowType = arrowType;
    layer->m_strokeColor = color;
    if (highlight)
        layer->initHighlight();
    layer->setNeedsDisplay();
    return layer;
}

void ImageLayer::initHighlight() {
    setBlurRadius(3.0);
}

// Works out the shape from the type and the frame's size, in the layer's own coordinates with the
// origin at the lower left. An unknown or empty type leaves the stem empty, which drawInContext
// takes as nothing to draw.
ImageLayer::ArrowDrawing ImageLayer::arrowDrawing() const {
    ArrowDrawing d;
    const qreal w = frame().width();
    const qreal h = frame().height();
    const qreal l = m_arrowHeadLength;
    const qreal along = l * m_cosTheta;
    const QString& t = m_arrowType;
    auto line = [&d](QPointF a, QPointF b) {
        d.straightStem = QLineF(a, b);
        d.stem.moveTo(a);
        d.stem.lineTo(b);
    };
    if (t == QLatin1String("horizontalLineBlack")) {
        // Ends 2 points short of the right edge.
        line({0, h / 2}, {w - 2, h / 2});
    } else if (t == QLatin1String("verticalLineBlack")) {
        line({w / 2, 0}, {w / 2, h});
    } else if (t == QLatin1String("horizontalArrowBlackHeadRight")) {
        line({0, h / 2}, {w - 2, h / 2});
        // The head's spread follows the layer's height, its length the head length. In a layer 100
        // by 10 the tip is at (100, 5) and both back corners lie at x = 100 - along.
        const qreal half = m_sinTheta * h / 2;
        d.head = std::array<QPointF, 3>{QPointF(w, h / 2), QPointF(w - along, h / 2 + half),
                                        QPointF(w - along, h / 2 - half)};
    } else if (t == QLatin1String("verticalArrowBlackHeadTop") ||
               t == QLatin1String("verticalArrowGrayHeadTop")) {
        // Black and gray share this shape; only the gray one is dashed.
        d.dashed = t == QLatin1String("verticalArrowGrayHeadTop");
        line({w / 2, 0}, {w / 2, h - 2});
        const qreal half = m_sinTheta * w / 2;
        d.head = std::array<QPointF, 3>{QPointF(w / 2, h), QPointF(w / 2 - half, h - along),
                                        QPointF(w / 2 + half, h - along)};
    } else if (t == QLatin1String("verticalArrowGrayHeadBottom")) {
        d.dashed = true;
        line({w / 2, 0}, {w / 2, h - 2});
        const qreal half = m_sinTheta * w / 2;
        // The tip is at y = 0, the lower edge, and the head opens upwards.
        d.head = std::array<QPointF, 3>{QPointF(w / 2, 0), QPointF(w / 2 - half, along),
                                        QPointF(w / 2 + half, along)};
    } else if (t == QLatin1String("verticalLineGray")) {
        d.dashed = true;
        line({w / 2, 0}, {w / 2, h});
    } else if (t == QLatin1String("verticalConnectorHeadUp")) {
        // Up the middle, turning right along the top with a radius of 20.
        const qreal r = 20;
        d.stem.moveTo(w / 2, 0);
        d.stem.lineTo(w / 2, h - r);
        // Angle 180 is the left end of the circle and 270 its largest y, which is the top here. In
        // a layer 60 by 100 the arc runs from (30, 80) to (50, 100) and the line goes on to (60,
        // 100).
        d.stem.arcTo(QRectF(w / 2, h - 2 * r, 2 * r, 2 * r), 180, 90);
        d.stem.lineTo(w, h);
    } else if (t == QLatin1String("verticalConnectorHeadDown")) {
        // Down the middle, turning right along the bottom with a radius of 10.
        const qreal r = 10;
        const qreal bottom = m_lineWidth - 0.5;
        d.stem.moveTo(w / 2, h);
        d.stem.lineTo(w / 2, bottom + r);
        // The negative sweep goes from 180 to 90, the circle's smallest y, and so meets the bottom
        // run.
        d.stem.arcTo(QRectF(w / 2, bottom, 2 * r, 2 * r), 180, -90);
        d.stem.lineTo(w, bottom);
    }
    return d;
}

void ImageLayer::drawInContext(QPainter& painter) {
    const ArrowDrawing d = arrowDrawing();
    if (d.stem.isEmpty()) {
        // A picture layer shows its contents; a drawn layer of an unknown kind has no bitmap.
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_strokeColor, m_lineWidth);
    // Flat caps add nothing beyond the ends, which keeps the dashes and the gaps at their set
    // lengths.
    pen.setCapStyle(Qt::FlatCap);
    if (d.dashed) {
        // Two points on, two off: Qt counts dashes in line widths.
        pen.setDashPattern({2.0 / m_lineWidth, 2.0 / m_lineWidth});
        pen.setDashOffset(0);
    }
    painter.strokePath(d.stem, pen);
    if (d.head) {
        QPainterPath head;
        head.moveTo((*d.head)[0]);
        head.lineTo((*d.head)[1]);
        head.lineTo((*d.head)[2]);
        head.closeSubpath();
        painter.fillPath(head, m_strokeColor);
    }
}

std::unique_ptr<Layer> ImageLayer::copyLayer() const {
    auto copy = std::make_unique<ImageLayer>();
    // Carries over the settings of the base layer. The fields of ImageLayer are copied one by one
    // below, so a new field needs its own line here.
    copySettingsTo(*copy);
    copy->m_file = m_file;
    copy->m_arrowType = m_arrowType;
    copy->m_strokeColor = m_strokeColor;
    copy->m_lineWidth = m_lineWidth;
    copy->m_bitmap = m_bitmap;
    return copy;
}

// ---- SelectionLayer ------------------------------------------------------------------------------------

std::unique_ptr<SelectionLayer> SelectionLayer::withRect(const QRectF& iconRect) {
    auto layer = std::make_unique<SelectionLayer>();
    // Six points wider than the icon on every side: an icon 64 by 64 at (10, 10) gives a frame 76
    // by 76 at (4, 4).
    layer->setFrame(iconRect.adjusted(-6, -6, 6, 6));
    layer->setBorderWidth(1.0);
    layer->setBorderColor(SceneColor::black());
    layer->setBackgroundColor(SceneColor::white());
    layer->setCornerRadius(25);
    layer->setOpacity(0.9);
    layer->setHidden(true);
    layer->setName(QStringLiteral("selectionLayer"));
    layer->setBlurRadius(5.0);
    return layer;
}

// ---- Text ----------------------------------------------------------------------------------------------

void TextLayerBase::setString(const QString& text) {
    m_string = text;
    setNeedsDisplay();
}

void TextLayerBase::setFont(const QFont& font) {
    m_font = font;
    // pixelSize is -1 for a font set in points, and then the point size is used. Fonts from
    // SceneFont are set in pixels.
    m_fontSize = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    setNeedsDisplay();
}

QStringList TextLayerBase::lines() const {
    // An empty string still gives one empty line, so preferredSize is never less than one line
    // high.
    return m_string.split(QLatin1Char('\n'));
}

QSizeF TextLayerBase::preferredSize() const {
    const QFontMetricsF metrics(m_font);
    qreal width = 0;
    const QStringList all = lines();
    for (const QString& line : all)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Rounded up so that the text fits into bounds of whole points: two lines of 14.2 give 28.4
    // and so 29.
    return QSizeF(std::ceil(width), std::ceil(metrics.height() * qreal(all.size())));
}

// Paints the text into an image first, then places that image upright; the same image, recoloured
// and blurred, serves as the shadow. An invalid shadow colour means none.
void TextLayerBase::drawText(QPainter& painter, const QPointF& shadowOffset, const QColor& shadow,
                             qreal blur) const {
    const QRectF b = bounds();
    if (b.isEmpty() || m_string.isEmpty())
        return;
    // The text is drawn upright from the top of the bounds.
    QImage text(b.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    text.fill(Qt::transparent);
    {
        // This painter ends with its block, before the image is copied or drawn.
        QPainter p(&text);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        p.setPen(m_foreground);
        const QFontMetricsF metrics(m_font);
        qreal y = 0;
        for (const QString& line : lines()) {
            p.drawText(QRectF(0, y, b.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
            y += metrics.height();
        }
    }
    auto upright = [&painter](const QRectF& rect, const QImage& image) {
        painter.save();
        // Mirrors about the middle of the rectangle, so the image keeps its place and only its up
        // and down are swapped.
        painter.translate(0, rect.top() + rect.bottom());
        painter.scale(1, -1);
        painter.drawImage(rect, image);
        painter.restore();
    };
    if (shadow.isValid()) {
        QImage dark = text;
        {
            QPainter p(&dark);
            // SourceIn keeps the text's alpha and replaces its colour, which leaves the letters'
            // shape in the shadow's colour.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(dark.rect(), shadow);
        }
        // Drawn before the text so that it lies beneath. A negative y in the offset moves it down,
        // as the plane is y up.
        upright(b.translated(shadowOffset), GaussianBlur(dark, blur));
    }
    upright(b, text);
}

void TextLayerBase::drawInContext(QPainter& painter) {
    drawText(painter, QPointF(), QColor(), 0);
}

void TextLayerBase::copyTextTo(TextLayerBase& copy) const {
    copySettingsTo(copy);
    copy.m_string = m_string;
    copy.m_font = m_font;
    copy.m_fontSize = m_fontSize;
    copy.m_foreground = m_foreground;
}

QString TextLayer::parseText(const QString& text) {
    QString parsed = text;
    // Turns a backslash followed by n, as written in the stored text, into a real line break, at
    // which lines() then splits.
    parsed.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return parsed;
}

std::unique_ptr<TextLayer> TextLayer::withText(const QString& text, const QRectF&) {
    auto layer = std::make_unique<TextLayer>();
    using C = LayerConstraint;
    // Under the icon: top edge at the icon's bottom, centred, twice as wide.
    layer->addConstraint({C::MaxY, QString(), C::MinY});
    layer->addConstraint({C::MidX, QString(), C::MidX});
    // The layer's width follows its superlayer; the height comes from the bounds set below.
    layer->addConstraint({C::Width, QString(), C::Width, 2.0});
    layer->setName(QStringLiteral("textLayer"));
    layer->setString(parseText(text));
    layer->setFont(SceneFont(QStringLiteral("Lucida Grande"), 11));
    layer->setForegroundColor(SceneColor::black());
    layer->setBackgroundColor(SceneColor::clear());
    layer->setCornerRadius(3);
    // Needs the string and the font set before it, since preferredSize measures with both.
    layer->setBounds(QRectF(QPointF(0, 0), layer->preferredSize()));
    return layer;
}

std::unique_ptr<Layer> TextLayer::copyLayer() const {
    auto copy = std::make_unique<TextLayer>();
    copyTextTo(*copy);
    return copy;
}

void BadgeTextLayer::drawInContext(QPainter& painter) {
    drawText(painter, QPointF(0, -2), SceneColor::black(), 2);
}

// ---- Badge ---------------------------------------------------------------------------------------------

std::unique_ptr<BadgeLayer> BadgeLayer::withRect(const QRectF& iconRect) {
    auto layer = std::make_unique<BadgeLayer>();
    layer->setFrame(iconRect);
    using C = LayerConstraint;
    // Centres the badge 2 points left of and 5 below the upper right corner of the layer that
    // holds it.
    layer->addConstraint({C::MidX, QString(), C::MaxX, 1, -2});
    layer->addConstraint({C::MidY, QString(), C::MaxY, 1, -5});
    layer->setShadowColor(SceneColor::black());
    layer->setShadowOpacity(0.9);
    return layer;
}

void BadgeLayer::setBadgeVal(int value) {
    // An unchanged value keeps the text layer as it is. Any other value builds a new one, which
    // m_textBuilds counts.
    if (m_badgeVal && *m_badgeVal == value)
        return;
    if (m_textLayer)
        m_textLayer->removeFromSuperlayer();
    // The tree owned the old text, so the pointer must not outlive its removal.
    m_textLayer = nullptr;
    auto text = std::make_unique<BadgeTextLayer>();
    m_badgeVal = value;
    m_minRadius = 25;
    const std::array<QColor, 3> red = {QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(0.8f, 0, 0),
                                       QColor::fromRgbF(0.4f, 0, 0)};
    QString string;
    QFont font;
    // The text shrinks as the number grows: 7 is set at 14, 250 at 10, and from 1000 on a "!"
    // stands for the number. Zero shows a gray "i" in a smaller circle. A negative value takes the
    // third branch and shows its sign.
    if (value >= 1000) {
        string = QStringLiteral("!");
        font = SceneFont(QStringLiteral("Helvetica Bold"), 17);
        m_gradient = red;
    } else if (value >= 100) {
        string = QString::number(value);
        font = SceneFont(QStringLiteral("Helvetica Bold"), 10);
        m_gradient = red;
    } else if (value != 0) {
        string = QString::number(value);
        font = SceneFont(QStringLiteral("Helvetica Bold"), 14);
        m_gradient = red;
    } else {
        string = QStringLiteral("i");
        font = SceneFont(QStringLiteral("Baskerville SemiBold Italic"), 17);
        m_gradient = {QColor::fromRgbF(0.8f, 0.8f, 0.8f), QColor::fromRgbF(0.6f, 0.6f, 0.6f),
                      QColor::fromRgbF(0.3f, 0.3f, 0.3f)};
        m_minRadius = 20;
    }
    text->setForegroundColor(SceneColor::white());
    text->setFont(font);
    text->setString(string);
    m_textSize = text->preferredSize();
    text->setBounds(QRectF(QPointF(0, 0), m_textSize));
    using C = LayerConstraint;
    text->addConstraint({C::MidX, QString(), C::MidX});
    text->addConstraint({C::MidY, QString(), C::MidY});
    m_textLayer = add(std::move(text));
    ++m_textBuilds;
    // Applies the centring constraints at once, so the new text does not wait for a later layout.
    layoutSublayers();
    setNeedsDisplay();
}

void BadgeLayer::drawInContext(QPainter& painter) {
    if (!m_badgeVal)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Used as the diameter: 25 gives a circle 25 across, centred in the frame.
    const qreal d = m_minRadius;
    const QSizeF size = frame().size();
    const QRectF circle(size.width() / 2 - d / 2, size.height() / 2 - d / 2, d, d);
    QPainterPath ellipse;
    ellipse.addEllipse(circle);
    // The gradient is filled as a square, and the clip cuts it to the circle.
    painter.setClipPath(ellipse);
    const qreal h = size.height();
    // Runs from the circle's top to its bottom: with a height of 64 and a diameter of 25, from y =
    // 44.5 down to 19.5.
    QLinearGradient fill(QPointF(0, h - (h - d) / 2), QPointF(0, (h - d) / 2));
    fill.setColorAt(0, m_gradient[0]);
    fill.setColorAt(0.5, m_gradient[1]);
    fill.setColorAt(1, m_gradient[2]);
    painter.fillRect(circle, fill);
    // The clip has to go before the outline is drawn, or the outer half of its 3 points would be
    // cut off.
    painter.setClipping(false);
    painter.strokePath(ellipse, QPen(SceneColor::white(), 3));
    painter.restore();
}

// ---- Guide Me ------------------------------------------------------------------------------------------

std::unique_ptr<GuideMeOverlayLayer> GuideMeOverlayLayer::withRect(const QRectF& rect) {
    auto layer = std::make_unique<GuideMeOverlayLayer>();
    layer->setName(QStringLiteral("Guide Me Layer"));
    layer->setFrame(rect);
    layer->setContents(ScenePicture(QStringLiteral("guidemeOverlay")));
    return layer;
}

void GuideMeLabel::drawInContext(QPainter& painter) {
    drawText(painter, QPointF(-2, -3), SceneColor::black(), 2);
}

std::unique_ptr<GuideMeRootLayer> GuideMeRootLayer::withFrame(const QRectF& frame) {
    auto layer = std::make_unique<GuideMeRootLayer>();
    layer->setFrame(frame);
    // Makes a layer of the picture's own size and hands it to the root, keeping only a pointer. A
    // missing picture gives an empty frame.
    auto part = [&layer](const char* picture) {
        auto l = std::make_unique<Layer>();
        const QImage image = ScenePicture(QString::fromLatin1(picture));
        l->setFrame(QRectF(QPointF(0, 0), QSizeF(image.size())));
        l->setContents(image);
        l->setName(QString::fromLatin1(picture));
        return layer->addSublayer(std::move(l));
    };
    layer->m_onOff = part("OnOffImg");
    layer->m_switch = part("SwitchImg");
    layer->m_whiteRule = part("WhiteRuleImg");
    // Has to follow the creation of m_switch, which setGuideMeState uses without a test.
    layer->setGuideMeState(false);
    return layer;
}

// Off puts the knob at the left edge, on at the right: in a switch 80 wide a knob of 30 moves to x
// = 50.
void GuideMeRootLayer::setGuideMeState(bool on) {
    const QSizeF knob = m_switch->bounds().size();
    LayerTransaction atOnce;
    // Without this the change of frame could animate; the knob is meant to jump.
    atOnce.setDisableActions(true);
    m_switch->setFrame(QRectF(QPointF(on ? bounds().width() - knob.width() : 0, 0), knob));
}

} // namespace home
