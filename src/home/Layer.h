#pragma once

// The home page's scene kit: a small retained tree of layers, painted with QPainter. Coordinates are
// y-up, origin at the bottom left of each layer's bounds; the one host view flips once. Each layer has a
// 4 x 4 transform about its anchor point and a sublayer transform (the scene's perspective); a layer's
// plane reaches the screen through the projective QTransform of the product of those matrices, and its
// sublayers are flattened into its plane. Property changes take effect at once, except inside a
// LayerTransaction with a duration, where they animate from the shown value. Animations are stepped by
// the scene clock. Main thread only.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMatrix4x4>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace home {

class Animation;
class Layer;

// A handle that reads as nullptr once its layer is gone.
class LayerRef {
public:
    LayerRef() = default;
    explicit LayerRef(const Layer* layer);
    Layer* get() const;
    explicit operator bool() const { return get() != nullptr; }
    Layer* operator->() const { return get(); }

private:
    std::weak_ptr<Layer*> m_self;
};

// One rule of the constraint layout: an attribute of the layer set from an attribute of the superlayer
// (empty source name) or of the named sibling, times scale plus offset.
struct LayerConstraint {
    enum Attribute { MinX, MidX, MaxX, Width, MinY, MidY, MaxY, Height };
    Attribute attribute;
    QString sourceName;
    Attribute sourceAttribute;
    qreal scale = 1;
    qreal offset = 0;
};

// What is shown of a layer at the scene clock's present moment: the model values with its animations
// applied.
struct LayerPresentation {
    QRectF bounds;
    QPointF position;
    qreal zPosition = 0;
    qreal opacity = 1;
    QMatrix4x4 transform;
};

class Layer {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // ---- Geometry (in the superlayer's coordinates; bounds in the layer's own)
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    QPointF position() const { return m_position; }
    void setPosition(const QPointF& position);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF& anchor) { m_anchorPoint = anchor; }
    qreal zPosition() const { return m_zPosition; }
    void setZPosition(qreal z);
    // The rectangle the bounds take in the superlayer, the transform left out.
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    QMatrix4x4 transform() const { return m_transform; }
    void setTransform(const QMatrix4x4& transform);
    QMatrix4x4 sublayerTransform() const { return m_sublayerTransform; }
    void setSublayerTransform(const QMatrix4x4& transform) { m_sublayerTransform = transform; }

    // ---- Appearance
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    bool isHidden() const { return m_hidden; }
    virtual void setHidden(bool hidden);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool on) { m_masksToBounds = on; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color) { m_borderColor = color; }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width) { m_borderWidth = width; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color) { m_shadowColor = color; }
    qreal shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(qreal opacity) { m_shadowOpacity = opacity; }
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF& offset) { m_shadowOffset = offset; }
    // A picture drawn over the bounds, upright.
    const QImage& contents() const { return m_contents; }
    void setContents(const QImage& image);
    // A Gaussian blur of this radius over the layer and its sublayers; 0 for none.
    qreal blurRadius() const { return m_blurRadius; }
    void setBlurRadius(qreal radius);
    // Drops the cached rendering (the drawing changed).
    void setNeedsDisplay();

    // ---- Name and values by key
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QVariant value(const QString& key) const { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) { m_values.insert(key, value); }
    // Layers kept under a key (a hit layer keeps the parts of its element); nullptr when none or gone.
    Layer* layerForKey(const QString& key) const;
    void setLayerForKey(const QString& key, const Layer* layer);

    // ---- The tree
    Layer* superlayer() const { return m_superlayer; }
    const std::vector<std::unique_ptr<Layer>>& sublayers() const { return m_sublayers; }
    // Adds on top; a layer that is already a sublayer here moves to the top. Answers the layer.
    Layer* addSublayer(std::unique_ptr<Layer> layer);
    Layer* insertSublayerBelow(std::unique_ptr<Layer> layer, const Layer* sibling);
    Layer* insertSublayerAbove(std::unique_ptr<Layer> layer, const Layer* sibling);
    // Moves a sublayer of this layer to the top.
    void bringSublayerToFront(const Layer* layer);
    std::unique_ptr<Layer> removeFromSuperlayer();
    // The first sublayer of that name, searched depth first; nullptr when none.
    Layer* sublayerNamed(const QString& name) const;
    template <typename T>
    T* add(std::unique_ptr<T> layer) {
        T* raw = layer.get();
        addSublayer(std::move(layer));
        return raw;
    }

    // ---- Constraint layout
    const std::vector<LayerConstraint>& constraints() const { return m_constraints; }
    void addConstraint(const LayerConstraint& constraint) { m_constraints.push_back(constraint); }
    void clearConstraints() { m_constraints.clear(); }
    // Sets each sublayer's frame from its constraints, then lays out each sublayer's own.
    void layoutSublayers();
    // Constrains centre and size to the superlayer's, then adds it.
    Layer* addConstrainedSublayer(std::unique_ptr<Layer> layer);

    // ---- Animations
    // Starts the animation under the key (a running one under that key is stopped, not finished).
    void addAnimation(std::unique_ptr<Animation> animation, const QString& key);
    // Stops and drops it; a running one reports finished false.
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    Animation* animationForKey(const QString& key) const;
    QStringList animationKeys() const;
    // Called by the clock when an animation of this layer reaches its end.
    void finishAnimation(const QString& key);
    virtual void animationDidStart(Animation&) {}
    virtual void animationDidStop(Animation&, bool /*finished*/) {}
    LayerPresentation presentation() const;

    // ---- Mapping, hit test, drawing
    // The matrix from this layer's bounds coordinates to the root's, with the perspective of each
    // superlayer and each plane flattened into its superlayer's.
    QMatrix4x4 matrixToRoot() const;
    // The projective 2D transform of the layer's plane into the root's; none when a corner of the bounds
    // lies at or behind the eye (w at most 0.01).
    std::optional<QTransform> planeToRoot() const;
    // The frontmost visible layer under the point of the root's coordinates, this one or a sublayer;
    // hidden layers and their sublayers are skipped. nullptr when none.
    Layer* hitTest(const QPointF& rootPoint);
    // Draws the tree; the painter's transform maps the root's coordinates to the device.
    void render(QPainter& painter);
    // How many layers the last render drew and skipped as past the eye.
    static int& drawnCount();
    static int& skippedPastEyeCount();

    // Layers that draw their own content (text, arrows, badges) draw here in bounds coordinates, y up.
    virtual void drawInContext(QPainter&) {}
    // A copy with the layer's own settings (geometry, appearance, name, values), no sublayers and no
    // observations.
    virtual std::unique_ptr<Layer> copyLayer() const;

    // ---- Observing "hidden": the observer hears every change of this layer's hidden state.
    void addHiddenObserver(Layer* observer);
    void removeHiddenObserver(const Layer* observer);
    virtual void observedHiddenChanged(Layer& /*observed*/, bool /*hidden*/) {}

protected:
    // Copies the settings of this class into a copy (subclasses add theirs).
    void copySettingsTo(Layer& copy) const;
    // A presentation value changed at once or through an implicit animation of the key path.
    void propertyWillChange(const QString& keyPath, const QVariant& from, const QVariant& to);

private:
    friend class LayerRef;
    std::unique_ptr<Layer> take(const Layer* sublayer);
    Layer* insertAt(std::unique_ptr<Layer> layer, std::size_t index);
    QMatrix4x4 localMatrix(const LayerPresentation& shown) const;
    QMatrix4x4 sublayerMatrix(const LayerPresentation& shown) const;
    void renderTree(QPainter& painter, const QMatrix4x4& toRoot, qreal opacity);
    void drawSelf(QPainter& painter, const LayerPresentation& shown);
    void drawBlurred(QPainter& painter, const LayerPresentation& shown);
    void drawSublayers(QPainter& painter, const QMatrix4x4& toRoot, const LayerPresentation& shown);
    QMatrix4x4 childToRoot(const QMatrix4x4& toRoot, const LayerPresentation& shown,
                           const Layer& child) const;
    std::vector<Layer*> sublayersInDrawingOrder() const;
    Layer* hitTestTree(const QPointF& rootPoint, const QMatrix4x4& toRoot);
    qreal constraintValue(const LayerConstraint& c) const;

    std::shared_ptr<Layer*> m_self;
    Layer* m_superlayer = nullptr;
    std::vector<std::unique_ptr<Layer>> m_sublayers;
    QRectF m_bounds;
    QPointF m_position;
    QPointF m_anchorPoint{0.5, 0.5};
    qreal m_zPosition = 0;
    QMatrix4x4 m_transform;
    QMatrix4x4 m_sublayerTransform;
    qreal m_opacity = 1;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    QColor m_backgroundColor;
    QColor m_borderColor;
    qreal m_borderWidth = 0;
    qreal m_cornerRadius = 0;
    QColor m_shadowColor = QColor(0, 0, 0);
    qreal m_shadowOpacity = 0;
    QPointF m_shadowOffset{0, -3};
    QImage m_contents;
    qreal m_blurRadius = 0;
    QImage m_blurred;
    // The drawing's shadow as last drawn and its blur: a repaint of an unchanged drawing blurs nothing.
    QImage m_shadowDrawn;
    QImage m_shadowBlurred;
    QString m_name;
    QVariantMap m_values;
    QHash<QString, LayerRef> m_layerRefs;
    std::vector<LayerConstraint> m_constraints;
    std::vector<LayerRef> m_hiddenObservers;
    std::vector<std::pair<QString, std::unique_ptr<Animation>>> m_animations;
};

// The layers' implicit animations: changes made while one with a duration is open animate from the shown
// value over that duration; with actions disabled they take effect at once. Transactions nest.
class LayerTransaction {
public:
    LayerTransaction();
    ~LayerTransaction();
    LayerTransaction(const LayerTransaction&) = delete;
    LayerTransaction& operator=(const LayerTransaction&) = delete;
    void setAnimationDuration(double seconds) { m_duration = seconds; }
    void setDisableActions(bool disable) { m_disableActions = disable; }

    // The duration a change made now animates over; 0 for at once.
    static double currentDuration();

private:
    LayerTransaction* m_outer;
    double m_duration = 0;
    bool m_disableActions = false;
};

// A scale of (sx, sy, sz).
QMatrix4x4 ScaleTransform(qreal sx, qreal sy, qreal sz = 1);
// The perspective whose m34 is the value (-1 / the eye's distance).
QMatrix4x4 PerspectiveTransform(qreal m34);

} // namespace home
