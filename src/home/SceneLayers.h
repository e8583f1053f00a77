#pragma once

// The building blocks of the home page scene: pictures and drawn arrows (optionally blurred into a
// glow), the selection plate, captions, count badges, the Guide Me overlay, switch and caption, and the
// operations every layer offers the scene's effects. Pictures and fonts are looked up by name only: a
// missing picture leaves its layer empty, a missing font gives the system font of the size asked.

#include "home/Layer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace home {

// The scene's shared colours.
namespace SceneColor {
QColor black();
QColor white();
QColor clear();
QColor arrowBlue();
QColor arrowGray();
} // namespace SceneColor

// The PNG picture of that name among the program's pictures (an extension is dropped); a null image when
// there is none or the name is not a plain picture name.
QImage ScenePicture(const QString& name);
// The named font ("Lucida Grande", "Helvetica Bold", "Baskerville SemiBold Italic") at the size in
// points, or the system font at that size, bold and italic kept, when it is not installed. Each name and
// size is resolved once.
QFont SceneFont(const QString& name, qreal points);
// How many distinct names and sizes have been resolved.
int SceneFontResolutions();

// Hides (true) or shows a layer.
void HideLayer(Layer& layer, bool hidden);
// Moves the layer in depth over one second.
void MoveZPosition(Layer& layer, qreal z);

// A picture layer, or a drawn arrow or line of one of the kinds below.
class ImageLayer : public Layer {
public:
    static std::unique_ptr<ImageLayer> withImageNamed(const QString& name, const QRectF& rect);
    static std::unique_ptr<ImageLayer> arrow(const QRectF& rect, const QString& arrowType,
                                             const QColor& color, bool highlight);

    // What a drawn kind strokes and fills, in the layer's coordinates; no stem for a kind not known.
    struct ArrowDrawing {
        bool dashed = false;
        QPainterPath stem;
        std::optional<QLineF> straightStem;
        std::optional<std::array<QPointF, 3>> head; // tip, then the two base corners
    };
    ArrowDrawing arrowDrawing() const;

    const QString& file() const { return m_file; }
    const QString& arrowType() const { return m_arrowType; }
    void setArrowType(const QString& type) { m_arrowType = type; }
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& color) { m_strokeColor = color; }
    float lineWidth() const { return m_lineWidth; }
    float arrowHeadLength() const { return m_arrowHeadLength; }
    const QImage& bitmap() const { return m_bitmap; }
    bool isHighlighted() const { return blurRadius() > 0; }
    // The glow: a blur of radius 3 over the drawing.
    void initHighlight();

    void drawInContext(QPainter& painter) override;
    std::unique_ptr<Layer> copyLayer() const override;

private:
    QString m_file;
    QString m_arrowType;
    float m_theta = 0.785398f;
    float m_sinTheta = 0.707107f;
    float m_cosTheta = 0.707107f;
    float m_arrowHeadLength = 8.0f;
    QColor m_strokeColor;
    float m_lineWidth = 2.0f;
    QImage m_bitmap;
};

// The soft white plate with curved corners behind a selected icon.
class SelectionLayer : public Layer {
public:
    static std::unique_ptr<SelectionLayer> withRect(const QRectF& iconRect);
};

// A layer of text: lines centred (or left-aligned), drawn from the top of the bounds.
class TextLayerBase : public Layer {
public:
    QString string() const { return m_string; }
    void setString(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    qreal fontSize() const { return m_fontSize; }
    QColor foregroundColor() const { return m_foreground; }
    void setForegroundColor(const QColor& color) { m_foreground = color; }
    QStringList lines() const;
    // The size the text needs.
    QSizeF preferredSize() const;
    void drawInContext(QPainter& painter) override;

protected:
    // Draws the text as a text layer does, with a shadow when the colour is valid.
    void drawText(QPainter& painter, const QPointF& shadowOffset, const QColor& shadow, qreal blur) const;
    void copyTextTo(TextLayerBase& copy) const;

private:
    QString m_string;
    QFont m_font;
    qreal m_fontSize = 12;
    QColor m_foreground = Qt::black;
};

// An icon's caption, placed under the icon by constraints, twice its width.
class TextLayer : public TextLayerBase {
public:
    static std::unique_ptr<TextLayer> withText(const QString& text, const QRectF& frame);
    // The marker backslash-n becomes a line break.
    static QString parseText(const QString& text);
    std::unique_ptr<Layer> copyLayer() const override;
};

class BadgeTextLayer : public TextLayerBase {
public:
    void drawInContext(QPainter& painter) override;
};

// The count badge at the icon's upper right corner.
class BadgeLayer : public Layer {
public:
    static std::unique_ptr<BadgeLayer> withRect(const QRectF& iconRect);
    std::optional<int> badgeVal() const { return m_badgeVal; }
    // A value equal to the one shown changes nothing.
    void setBadgeVal(int value);
    qreal minRadius() const { return m_minRadius; }
    BadgeTextLayer* textLayer() const { return m_textLayer; }
    // The circle's fill, top to bottom.
    const std::array<QColor, 3>& gradient() const { return m_gradient; }
    QSizeF textSize() const { return m_textSize; }
    // How many times a text layer was built.
    int textBuilds() const { return m_textBuilds; }
    void drawInContext(QPainter& painter) override;

private:
    std::optional<int> m_badgeVal;
    qreal m_minRadius = 25;
    BadgeTextLayer* m_textLayer = nullptr;
    QSizeF m_textSize;
    std::array<QColor, 3> m_gradient;
    int m_textBuilds = 0;
};

// The picture laid over the home page while Guide Me is on.
class GuideMeOverlayLayer : public Layer {
public:
    static std::unique_ptr<GuideMeOverlayLayer> withRect(const QRectF& rect);
};

// The home page's "Guide Me" caption.
class GuideMeLabel : public TextLayerBase {
public:
    void drawInContext(QPainter& painter) override;
};

// The Guide Me on/off switch: background, knob and white rule.
class GuideMeRootLayer : public Layer {
public:
    static std::unique_ptr<GuideMeRootLayer> withFrame(const QRectF& frame);
    // The knob goes to the right end when on, the left when off.
    void setGuideMeState(bool on);
    Layer* onOffLayer() const { return m_onOff; }
    Layer* switchLayer() const { return m_switch; }
    Layer* whiteRuleLayer() const { return m_whiteRule; }

private:
    Layer* m_onOff = nullptr;
    Layer* m_switch = nullptr;
    Layer* m_whiteRule = nullptr;
};

} // namespace home
