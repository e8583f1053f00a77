/*
 * Keeps a tree of layers that can be animated, laid out by constraints, hit-tested and painted, in
 * y-up coordinates with perspective. The setters of bounds, position, z position, transform and
 * opacity call propertyWillChange before they store the new model value, and that may start an
 * implicit animation. Drawing and hit testing read presentation() instead, which is the model with
 * the animations applied at the scene clock's time. A superlayer owns its sublayers, while
 * observers and keyed links hold a LayerRef that turns null when its layer dies. Rendering and hit
 * testing pass a matrix to the root down the tree, and LayerTransaction scopes decide how long a
 * change takes.
 */
#include "home/Layer.h"

#include "home/Animation.h"
#include "home/Blur.h"
#include "home/SceneClock.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace home {

namespace {

// A corner this close to the eye (or behind it) cannot be projected.
constexpr qreal kEyeLimit = 0.01;

QMatrix4x4 translation(qreal x, qreal y, qreal z) {
    QMatrix4x4 m;
    m.translate(float(x), float(y), float(z));
    return m;
}

// The plane of a layer drawn into its superlayer's: the depth is dropped after the projection.
QMatrix4x4 flattened(QMatrix4x4 m) {
    // Clearing the z row leaves the fourth row alone, so the perspective survives while the
    // layer's depth no longer affects the planes further up.
    m.setRow(2, QVector4D(0, 0, 0, 0));
    return m;
}

QTransform projective(const QMatrix4x4& m) {
    // QTransform multiplies row vectors and QMatrix4x4 column vectors, so the elements go in
    // transposed. The third row and column are left out because points in a layer's plane have z =
    // 0.
    return QTransform(m(0, 0), m(1, 0), m(3, 0), m(0, 1), m(1, 1), m(3, 1), m(0, 3), m(1, 3), m(3, 3));
}

// Tests the divisor w of each corner; one corner at or below the limit rejects the whole plane,
// since dividing by it would blow up or mirror the picture. With -0.005 as the x entry of the
// fourth row and 1 as its last, a corner at x = 200 gives w = 0.
bool pastTheEye(const QMatrix4x4& m, const QRectF& bounds) {
    for (const QPointF& p : {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()})
        if (m(3, 0) * p.x() + m(3, 1) * p.y() + m(3, 3) <= kEyeLimit)
            return true;
    return false;
}

// Holds the innermost open transaction, the head of a chain linked through m_outer. There is one
// for the whole process, so transactions belong to a single thread.
LayerTransaction*& openTransaction() {
    static LayerTransaction* open = nullptr;
    return open;
}

QPainterPath boundsPath(const QRectF& bounds, qreal radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(bounds, radius, radius);
    else
        path.addRect(bounds);
    return path;
}

// Draws an image upright into a rectangle of a y-up painter.
void drawUpright(QPainter& painter, const QRectF& rect, const QImage& image) {
    painter.save();
    // Together with the scale this maps y to top + bottom - y, so the rectangle falls onto itself
    // and only the image's rows turn over: for edges 10 and 30, 10 becomes 30.
    painter.translate(0, rect.top() + rect.bottom());
    painter.scale(1, -1);
    painter.drawImage(rect, image);
    painter.restore();
}

} // namespace

// ---- LayerRef ------------------------------------------------------------------------------------------

LayerRef::LayerRef(const Layer* layer) {
    // The reference holds the layer's shared cell weakly instead of its address, so it can tell
    // later whether the layer still lives.
    if (layer)
        m_self = layer->m_self;
}

Layer* LayerRef::get() const {
    const std::shared_ptr<Layer*> self = m_self.lock();
    return self ? *self : nullptr;
}

// ---- Layer ---------------------------------------------------------------------------------------------

Layer::Layer() : m_self(std::make_shared<Layer*>(this)) {}

// The cell is cleared before the members are destroyed, so a LayerRef read while the sublayers go
// down already gives null.
Layer::~Layer() {
    *m_self = nullptr;
}

void Layer::setBounds(const QRectF& bounds) {
    // The animation starts from the shown value, not the model's, so a change in mid-flight goes
    // on from where the layer is seen. This must run before the model is overwritten, because
    // without an animation the shown value is the model's own.
    propertyWillChange(QStringLiteral("bounds"), presentation().bounds, bounds);
    m_bounds = bounds;
    setNeedsDisplay();
}

void Layer::setPosition(const QPointF& position) {
    propertyWillChange(QStringLiteral("position"), presentation().position, position);
    m_position = position;
}

void Layer::setZPosition(qreal z) {
    propertyWillChange(QStringLiteral("zPosition"), presentation().zPosition, z);
    m_zPosition = z;
}

// Computed from the model values without the transform, so it is neither the animated nor the
// scaled rectangle.
QRectF Layer::frame() const {
    const QSizeF size = m_bounds.size();
    return QRectF(m_position.x() - m_anchorPoint.x() * size.width(),
                  m_position.y() - m_anchorPoint.y() * size.height(), size.width(), size.height());
}

void Layer::setFrame(const QRectF& frame) {
    // The bounds keep their origin and take the new size; the position then puts the anchor point
    // in place. A frame of (10, 20, 100, 50) with the anchor at (0.5, 0.5) gives the position (60,
    // 45).
    setBounds(QRectF(m_bounds.topLeft(), frame.size()));
    setPosition(QPointF(frame.x() + m_anchorPoint.x() * frame.width(),
                        frame.y() + m_anchorPoint.y() * frame.height()));
}

void Layer::setTransform(const QMatrix4x4& transform) {
    propertyWillChange(QStringLiteral("transform"), QVariant::fromValue(presentation().transform),
                       QVariant::fromValue(transform));
    m_transform = transform;
}

void Layer::setOpacity(qreal opacity) {
    propertyWillChange(QStringLiteral("opacity"), presentation().opacity, opacity);
    m_opacity = opacity;
}

void Layer::setHidden(bool hidden) {
    m_hidden = hidden;
    // The loop runs over a copy because an observer may change the list while it is told. A
    // callback may also delete this layer, so self is checked before each call.
    const std::vector<LayerRef> observers = m_hiddenObservers;
    const LayerRef self(this);
    for (const LayerRef& o : observers)
        if (Layer* observer = o.get(); observer && self)
            observer->observedHiddenChanged(*this, hidden);
}

void Layer::addHiddenObserver(Layer* observer) {
    // Removing first keeps an observer in the list once, and the same pass clears out references
    // to layers that have died.
    removeHiddenObserver(observer);
    m_hiddenObservers.emplace_back(observer);
}

void Layer::removeHiddenObserver(const Layer* observer) {
    std::erase_if(m_hiddenObservers, [observer](const LayerRef& o) { return !o || o.get() == observer; });
}

void Layer::setContents(const QImage& image) {
    m_contents = image;
    setNeedsDisplay();
}

void Layer::setBlurRadius(qreal radius) {
    m_blurRadius = std::max<qreal>(0, radius);
    setNeedsDisplay();
}

void Layer::setNeedsDisplay() {
    // A null image makes drawBlurred build a new one. Only this layer's image is dropped here, so
    // a blurred superlayer keeps its own.
    m_blurred = QImage();
}

Layer* Layer::layerForKey(const QString& key) const {
    return m_layerRefs.value(key).get();
}

void Layer::setLayerForKey(const QString& key, const Layer* layer) {
    m_layerRefs.insert(key, LayerRef(layer));
}

// ---- The tree

std::unique_ptr<Layer> Layer::take(const Layer* sublayer) {
    const auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                                 [sublayer](const std::unique_ptr<Layer>& l) { return l.get() == sublayer; });
    if (it == m_sublayers.end())
        return nullptr;
    std::unique_ptr<Layer> taken = std::move(*it);
    m_sublayers.erase(it);
    taken->m_superlayer = nullptr;
    return taken;
}

Layer* Layer::insertAt(std::unique_ptr<Layer> layer, std::size_t index) {
    if (!layer)
        return nullptr;
    Layer* raw = layer.get();
    if (raw->m_superlayer)
        layer = raw->m_superlayer->take(raw);
    raw->m_superlayer = this;
    // An index past the end means append.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), std::move(layer));
    return raw;
}

Layer* Layer::addSublayer(std::unique_ptr<Layer> layer) {
    return insertAt(std::move(layer), m_sublayers.size());
}

Layer* Layer::insertSublayerBelow(std::unique_ptr<Layer> layer, const Layer* sibling) {
    for (std::size_t i = 0; i < m_sublayers.size(); ++i)
        if (m_sublayers[i].get() == sibling)
            return insertAt(std::move(layer), i);
    // An unknown sibling is no error: the layer goes to the end of the list.
    return addSublayer(std::move(layer));
}

Layer* Layer::insertSublayerAbove(std::unique_ptr<Layer> layer, const Layer* sibling) {
    for (std::size_t i = 0; i < m_sublayers.size(); ++i)
        if (m_sublayers[i].get() == sibling)
            return insertAt(std::move(layer), i + 1);
    return addSublayer(std::move(layer));
}

void Layer::bringSublayerToFront(const Layer* layer) {
    // The end of the list is the front only among sublayers of equal zPosition, since drawing
    // sorts by that first.
    if (std::unique_ptr<Layer> taken = take(layer))
        addSublayer(std::move(taken));
}

// The caller receives ownership, and dropping the result deletes the layer with its subtree. A
// root gives null.
std::unique_ptr<Layer> Layer::removeFromSuperlayer() {
    return m_superlayer ? m_superlayer->take(this) : nullptr;
}

Layer* Layer::sublayerNamed(const QString& name) const {
    // The search goes depth first: a sublayer's whole subtree is searched before its next sibling,
    // and the first match wins.
    for (const std::unique_ptr<Layer>& l : m_sublayers) {
        if (l->m_name == name)
            return l.get();
        if (Layer* found = l->sublayerNamed(name))
            return found;
    }
    return nullptr;
}

// ---- Constraint layout

qreal Layer::constraintValue(const LayerConstraint& c) const {
    QRectF source;
    // An empty source name means the superlayer, read by its bounds because sublayers are placed
    // in that space. A sibling is read by its frame, which lies in the same space; if several
    // share the name, the last one counts.
    if (c.sourceName.isEmpty()) {
        source = m_superlayer ? m_superlayer->m_bounds : QRectF();
    } else {
        const Layer* sibling = nullptr;
        if (m_superlayer)
            for (const std::unique_ptr<Layer>& l : m_superlayer->m_sublayers)
                if (l.get() != this && l->m_name == c.sourceName)
                    sibling = l.get();
        // Not-a-number marks a constraint without a source, and layoutSublayers skips it.
        if (!sibling)
            return std::nan("");
        source = sibling->frame();
    }
    qreal v = 0;
    switch (c.sourceAttribute) {
    case LayerConstraint::MinX:
        v = source.left();
        break;
    case LayerConstraint::MidX:
        v = source.center().x();
        break;
    case LayerConstraint::MaxX:
        v = source.right();
        break;
    case LayerConstraint::Width:
        v = source.width();
        break;
    case LayerConstraint::MinY:
        // QRectF's top is its smallest y, which is the lower edge in this y-up space, so MinY
        // reads top() and MaxY bottom().
        v = source.top();
        break;
    case LayerConstraint::MidY:
        v = source.center().y();
        break;
    case LayerConstraint::MaxY:
        v = source.bottom();
        break;
    case LayerConstraint::Height:
        v = source.height();
        break;
    }
    // A scale of 0.5 and an offset of -10 on a source width of 300 give 140.
    return v * c.scale + c.offset;
}

void Layer::layoutSublayers() {
    // Sublayers are placed in list order, so a constraint that reads a sibling sees its new frame
    // only if that sibling comes earlier in the list.
    for (const std::unique_ptr<Layer>& l : m_sublayers) {
        if (l->m_constraints.empty())
            continue;
        QRectF f = l->frame();
        // Sizes first, so that the edges and centres are placed with the final size.
        for (const LayerConstraint& c : l->m_constraints) {
            const qreal v = l->constraintValue(c);
            if (std::isnan(v))
                continue;
            if (c.attribute == LayerConstraint::Width)
                f.setWidth(v);
            else if (c.attribute == LayerConstraint::Height)
                f.setHeight(v);
        }
        // Edges move the rectangle and never stretch it: MinX and MaxX together leave the width as
        // it is, and the later one decides.
        for (const LayerConstraint& c : l->m_constraints) {
            const qreal v = l->constraintValue(c);
            if (std::isnan(v))
                continue;
            switch (c.attribute) {
            case LayerConstraint::MinX:
                f.moveLeft(v);
                break;
            case LayerConstraint::MidX:
                f.moveLeft(v - f.width() / 2);
                break;
            case LayerConstraint::MaxX:
                f.moveLeft(v - f.width());
                break;
            case LayerConstraint::MinY:
                f.moveTop(v);
                break;
            case LayerConstraint::MidY:
                f.moveTop(v - f.height() / 2);
                break;
            case LayerConstraint::MaxY:
                f.moveTop(v - f.height());
                break;
            default:
                break;
            }
        }
        // Layout is never animated.
        LayerTransaction atOnce;
        atOnce.setDisableActions(true);
        l->setFrame(f);
    }
    // The recursion waits until the frames at this level are set, because the next level is
    // constrained to the new bounds.
    for (const std::unique_ptr<Layer>& l : m_sublayers)
        l->layoutSublayers();
}

Layer* Layer::addConstrainedSublayer(std::unique_ptr<Layer> layer) {
    using C = LayerConstraint;
    // Centre and size are tied to the superlayer, so the layer covers it from the next
    // layoutSublayers on. Unlike addSublayer, this needs a layer that is not null.
    layer->addConstraint({C::MidX, QString(), C::MidX});
    layer->addConstraint({C::MidY, QString(), C::MidY});
    layer->addConstraint({C::Width, QString(), C::Width});
    layer->addConstraint({C::Height, QString(), C::Height});
    return addSublayer(std::move(layer));
}

// ---- Animations

void Layer::addAnimation(std::unique_ptr<Animation> animation, const QString& key) {
    if (!animation)
        return;
    // A key holds one animation at a time. The old one is ended first and, if still running,
    // reported as not finished.
    removeAnimation(key);
    animation->setBeginTime(SceneClock::shared().now());
    Animation* raw = animation.get();
    // The animation is in the list before anyone is told, so a start callback that asks for the
    // key finds it.
    m_animations.emplace_back(key, std::move(animation));
    SceneClock::shared().animationAdded(this);
    Layer* delegate = raw->delegate() ? raw->delegate() : this;
    if (raw->started)
        raw->started(*raw);
    delegate->animationDidStart(*raw);
}

void Layer::removeAnimation(const QString& key) {
    const auto it = std::find_if(m_animations.begin(), m_animations.end(),
                                 [&key](const auto& entry) { return entry.first == key; });
    if (it == m_animations.end())
        return;
    // The entry leaves the list before the callbacks run, so they may add or remove animations
    // themselves. The key may refer to the entry's own string, as it does from
    // removeAllAnimations, so it must not be read after the erase.
    std::unique_ptr<Animation> removed = std::move(it->second);
    m_animations.erase(it);
    // An animation that had finished but stayed in the list was already reported by
    // finishAnimation, so it goes without a second notice.
    if (removed->isFinished())
        return;
    const LayerRef self(this);
    if (removed->stopped)
        removed->stopped(*removed, false);
    Layer* delegate = removed->delegate() ? removed->delegate() : this;
    if (self)
        delegate->animationDidStop(*removed, false);
}

void Layer::removeAllAnimations() {
    // Takes the first entry anew each time, because stop callbacks may change the list; an
    // animation they add is removed as well.
    while (!m_animations.empty())
        removeAnimation(m_animations.front().first);
}

Animation* Layer::animationForKey(const QString& key) const {
    for (const auto& entry : m_animations)
        if (entry.first == key)
            return entry.second.get();
    return nullptr;
}

QStringList Layer::animationKeys() const {
    QStringList keys;
    for (const auto& entry : m_animations)
        keys << entry.first;
    return keys;
}

void Layer::finishAnimation(const QString& key) {
    const auto it = std::find_if(m_animations.begin(), m_animations.end(),
                                 [&key](const auto& entry) { return entry.first == key; });
    if (it == m_animations.end() || it->second->isFinished())
        return;
    // Marked before the callbacks run, so that finishing or removing it again from within one does
    // not report it twice.
    it->second->markFinished();
    std::unique_ptr<Animation> kept;
    Animation* animation = it->second.get();
    // One removed on completion leaves the layer now; it lives until its delegate has heard.
    if (animation->isRemovedOnCompletion() || animation->fillMode() == Animation::FillMode::Removed) {
        kept = std::move(it->second);
        m_animations.erase(it);
    }
    const LayerRef self(this);
    Layer* delegate = animation->delegate() ? animation->delegate() : this;
    if (animation->stopped)
        animation->stopped(*animation, true);
    if (self)
        delegate->animationDidStop(*animation, true);
}

LayerPresentation Layer::presentation() const {
    // Each animation receives the values so far along with the untouched model, in the order they
    // were added. Nothing is cached, so each call goes through the list again.
    LayerPresentation model{m_bounds, m_position, m_zPosition, m_opacity, m_transform};
    LayerPresentation shown = model;
    const double now = SceneClock::shared().now();
    for (const auto& entry : m_animations)
        entry.second->apply(shown, model, now);
    return shown;
}

void Layer::propertyWillChange(const QString& keyPath, const QVariant& from, const QVariant& to) {
    const double duration = LayerTransaction::currentDuration();
    // An implicit animation left running would go on covering the value just set. One added by
    // other code under the same key lacks the mark and stays.
    if (duration <= 0) {
        // A change at once ends the implicit animation of the property, if one runs.
        if (const Animation* running = animationForKey(keyPath);
            running && running->value(QStringLiteral("implicit")).toBool())
            removeAnimation(keyPath);
        return;
    }
    if (from == to)
        return;
    std::unique_ptr<Animation> implicit = Animation::basic(keyPath, from, to);
    implicit->setDuration(duration);
    implicit->setValue(QStringLiteral("implicit"), true);
    // The key path doubles as the key, so the next animated change of this property replaces this
    // animation.
    addAnimation(std::move(implicit), keyPath);
}

// ---- Mapping

QMatrix4x4 Layer::localMatrix(const LayerPresentation& shown) const {
    // The product works from right to left: anchor point to the origin, then the transform, then
    // the move to the position. With bounds (0, 0, 100, 50), the anchor in the middle, position
    // (200, 100) and no transform, the corner (0, 0) goes to (-50, -25) and on to (150, 75).
    const QRectF& b = shown.bounds;
    const QPointF anchor(b.x() + m_anchorPoint.x() * b.width(), b.y() + m_anchorPoint.y() * b.height());
    return translation(shown.position.x(), shown.position.y(), shown.zPosition) * shown.transform *
           translation(-anchor.x(), -anchor.y(), 0);
}

QMatrix4x4 Layer::sublayerMatrix(const LayerPresentation& shown) const {
    if (m_sublayerTransform.isIdentity())
        return QMatrix4x4();
    // The transform is applied about the anchor point, so a perspective has its vanishing point
    // there and not at the bounds' origin.
    const QRectF& b = shown.bounds;
    const QPointF anchor(b.x() + m_anchorPoint.x() * b.width(), b.y() + m_anchorPoint.y() * b.height());
    return translation(anchor.x(), anchor.y(), 0) * m_sublayerTransform *
           translation(-anchor.x(), -anchor.y(), 0);
}

QMatrix4x4 Layer::matrixToRoot() const {
    // A root gives the identity: its own position and transform are left out, and root points are
    // points in its bounds' space. render starts from the same matrix.
    if (!m_superlayer)
        return QMatrix4x4();
    const LayerPresentation superShown = m_superlayer->presentation();
    return m_superlayer->matrixToRoot() *
           flattened(m_superlayer->sublayerMatrix(superShown) * localMatrix(presentation()));
}

std::optional<QTransform> Layer::planeToRoot() const {
    const QMatrix4x4 m = matrixToRoot();
    if (pastTheEye(m, presentation().bounds))
        return std::nullopt;
    return projective(m);
}

Layer* Layer::hitTest(const QPointF& rootPoint) {
    // Only this layer and those below it are tested for being hidden; a hidden superlayer does not
    // prevent a hit.
    if (m_hidden)
        return nullptr;
    return hitTestTree(rootPoint, matrixToRoot());
}

QMatrix4x4 Layer::childToRoot(const QMatrix4x4& toRoot, const LayerPresentation& shown,
                              const Layer& child) const {
    return toRoot * flattened(sublayerMatrix(shown) * child.localMatrix(child.presentation()));
}

Layer* Layer::hitTestTree(const QPointF& rootPoint, const QMatrix4x4& toRoot) {
    if (m_hidden)
        return nullptr;
    const LayerPresentation shown = presentation();
    if (pastTheEye(toRoot, shown.bounds))
        return nullptr;
    bool invertible = false;
    // The point is carried back into the layer's own plane. A plane seen edge-on has no inverse
    // and cannot be hit.
    const QPointF local = projective(toRoot).inverted(&invertible).map(rootPoint);
    if (!invertible)
        return nullptr;
    const bool inside = shown.bounds.contains(local);
    // Without masking the search goes on, since a sublayer may stick out of the bounds and still
    // be hit.
    if (m_masksToBounds && !inside)
        return nullptr;
    std::vector<Layer*> order = sublayersInDrawingOrder();
    // Going backwards through the drawing order lets the frontmost layer answer first, and
    // sublayers before the layer itself. Opacity plays no part, so a fully transparent layer can
    // still be hit.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Layer* hit = (*it)->hitTestTree(rootPoint, childToRoot(toRoot, shown, **it)))
            return hit;
    return inside ? this : nullptr;
}

// ---- Drawing

int& Layer::drawnCount() {
    // Shared by all layers and set to zero by render. A blurred layer drawn from its kept image
    // counts as one, because its sublayers are not visited.
    static int count = 0;
    return count;
}

int& Layer::skippedPastEyeCount() {
    static int count = 0;
    return count;
}

std::vector<Layer*> Layer::sublayersInDrawingOrder() const {
    std::vector<Layer*> order;
    order.reserve(m_sublayers.size());
    for (const std::unique_ptr<Layer>& l : m_sublayers)
        order.push_back(l.get());
    // The sort must be stable: sublayers of equal zPosition keep their list order, on which the
    // insert functions and bringSublayerToFront rely.
    std::stable_sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) {
        return a->presentation().zPosition < b->presentation().zPosition;
    });
    return order;
}

void Layer::render(QPainter& painter) {
    drawnCount() = 0;
    skippedPastEyeCount() = 0;
    painter.save();
    renderTree(painter, QMatrix4x4(), 1.0);
    painter.restore();
}

void Layer::renderTree(QPainter& painter, const QMatrix4x4& toRoot, qreal opacity) {
    const LayerPresentation shown = presentation();
    // Returning here leaves out the whole subtree, not just this layer.
    if (m_hidden || shown.opacity <= 0)
        return;
    if (pastTheEye(toRoot, shown.bounds)) {
        ++skippedPastEyeCount();
        return;
    }
    const QTransform base = painter.transform();
    painter.save();
    // QTransform applies the left factor first: the plane goes to the root's space and then
    // through the painter's own transform.
    painter.setTransform(projective(toRoot) * base);
    // Opacities multiply on the way down, so 0.5 inside 0.5 is drawn at 0.25. Each layer is
    // blended by itself, not the subtree as one picture.
    painter.setOpacity(opacity * shown.opacity);
    ++drawnCount();
    if (m_blurRadius > 0) {
        drawBlurred(painter, shown);
    } else {
        drawSelf(painter, shown);
        // Each sublayer's matrix already leads all the way to the root, so the painter must be
        // back at its base transform first.
        painter.setTransform(base);
        drawSublayers(painter, toRoot, shown);
    }
    painter.restore();
}

void Layer::drawSelf(QPainter& painter, const LayerPresentation& shown) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF& b = shown.bounds;
    const QPainterPath shape = boundsPath(b, m_cornerRadius);
    // With a visible background the shadow is just the filled outline, offset and not blurred. The
    // branch further down serves layers without one.
    if (m_shadowOpacity > 0 && m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0) {
        QColor shadow = m_shadowColor;
        shadow.setAlphaF(float(m_shadowOpacity));
        painter.fillPath(shape.translated(m_shadowOffset), shadow);
    }
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        painter.fillPath(shape, m_backgroundColor);
    if (!m_contents.isNull())
        drawUpright(painter, b, m_contents);
    if (m_shadowOpacity > 0 && !(m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)) {
        // The shadow of the drawing itself: the drawing in the shadow's colour, offset.
        QImage drawn(b.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is compared and blurred.
            QPainter p(&drawn);
            // Maps y to height + b.y() - y, so the upper edge of the bounds lands on the image's
            // first row.
            p.translate(-b.x(), b.height() + b.y());
            p.scale(1, -1);
            p.setRenderHint(QPainter::Antialiasing);
            drawInContext(p);
            // This mode keeps the fill only where the drawing left alpha, which turns the drawing
            // into a silhouette in the shadow's colour.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            QColor shadow = m_shadowColor;
            shadow.setAlphaF(float(m_shadowOpacity));
            p.resetTransform();
            p.fillRect(drawn.rect(), shadow);
        }
        // The blurred shadow is kept with the drawing it came from and is made again only when the
        // new drawing differs.
        if (m_shadowBlurred.isNull() || drawn != m_shadowDrawn) {
            m_shadowBlurred = GaussianBlur(drawn, 1.5);
            m_shadowDrawn = std::move(drawn);
        }
        drawUpright(painter, b.translated(m_shadowOffset), m_shadowBlurred);
    }
    // Whatever drawInContext changes on the painter is undone before the border is drawn.
    painter.save();
    drawInContext(painter);
    painter.restore();
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        QPen pen(m_borderColor, m_borderWidth);
        // The outline is inset by half the pen width, so the whole stroke lies inside the bounds:
        // a border of 4 is stroked 2 from the edge.
        painter.strokePath(boundsPath(b.adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2,
                                                 -m_borderWidth / 2),
                                      m_cornerRadius),
                           pen);
    }
}

void Layer::drawSublayers(QPainter& painter, const QMatrix4x4& toRoot, const LayerPresentation& shown) {
    if (m_sublayers.empty())
        return;
    painter.save();
    if (m_masksToBounds) {
        // The clip is set in the layer's own plane.
        const QTransform base = painter.transform();
        painter.setTransform(projective(toRoot) * base);
        painter.setClipPath(boundsPath(shown.bounds, m_cornerRadius), Qt::IntersectClip);
        painter.setTransform(base);
    }
    const qreal opacity = painter.opacity();
    for (Layer* l : sublayersInDrawingOrder())
        l->renderTree(painter, childToRoot(toRoot, shown, *l), opacity);
    painter.restore();
}

void Layer::drawBlurred(QPainter& painter, const LayerPresentation& shown) {
    const QRectF& b = shown.bounds;
    // The blur spreads past the bounds, so the image gets a margin of three radii on each side. A
    // radius of 2.5 gives 8, and bounds of 100 by 50 need an image of 116 by 66.
    const int margin = int(std::ceil(3 * m_blurRadius));
    // While an image is kept the subtree is not drawn again, so changes below this layer show only
    // after setNeedsDisplay.
    if (m_blurred.isNull()) {
        const QSize size = b.size().toSize() + QSize(2 * margin, 2 * margin);
        QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.translate(margin - b.x(), margin + b.height() + b.y());
            p.scale(1, -1);
            drawSelf(p, shown);
            // The sublayers are drawn as if this layer were the root, since the painter already
            // maps its bounds into the image. That painter starts at full opacity, so this layer's
            // own opacity counts once, when the image is drawn.
            drawSublayers(p, QMatrix4x4(), shown);
        }
        m_blurred = GaussianBlur(image, m_blurRadius);
    }
    drawUpright(painter, b.adjusted(-margin, -margin, margin, margin), m_blurred);
}

// ---- Copies

void Layer::copySettingsTo(Layer& copy) const {
    // The fields are set directly, so no implicit animation starts on the copy. Sublayers,
    // animations, hidden observers and keyed links stay behind.
    copy.m_bounds = m_bounds;
    copy.m_position = m_position;
    copy.m_anchorPoint = m_anchorPoint;
    copy.m_zPosition = m_zPosition;
    copy.m_transform = m_transform;
    copy.m_sublayerTransform = m_sublayerTransform;
    copy.m_opacity = m_opacity;
    copy.m_hidden = m_hidden;
    copy.m_masksToBounds = m_masksToBounds;
    copy.m_backgroundColor = m_backgroundColor;
    copy.m_borderColor = m_borderColor;
    copy.m_borderWidth = m_borderWidth;
    copy.m_cornerRadius = m_cornerRadius;
    copy.m_shadowColor = m_shadowColor;
    copy.m_shadowOpacity = m_shadowOpacity;
    copy.m_shadowOffset = m_shadowOffset;
    copy.m_contents = m_contents;
    copy.m_blurRadius = m_blurRadius;
    copy.m_name = m_name;
    copy.m_values = m_values;
    copy.m_constraints = m_constraints;
}

std::unique_ptr<Layer> Layer::copyLayer() const {
    // The copy is a plain Layer, whatever the type of this one.
    auto copy = std::make_unique<Layer>();
    copySettingsTo(*copy);
    return copy;
}

// ---- Transactions

LayerTransaction::LayerTransaction() : m_outer(openTransaction()) {
    openTransaction() = this;
}

LayerTransaction::~LayerTransaction() {
    // Transactions must end in the reverse order of their start, as nested scopes do, or the chain
    // would point to one that is gone.
    openTransaction() = m_outer;
}

double LayerTransaction::currentDuration() {
    // The innermost transaction that says anything decides; actions disabled anywhere inside win.
    for (LayerTransaction* t = openTransaction(); t; t = t->m_outer) {
        // The walk goes outwards and stops at the first answer: an inner duration of 0.2 wins over
        // an outer transaction with actions disabled, and an inner one that sets nothing takes the
        // outer's 0.5.
        if (t->m_disableActions)
            return 0;
        if (t->m_duration > 0)
            return t->m_duration;
    }
    return 0;
}

QMatrix4x4 ScaleTransform(qreal sx, qreal sy, qreal sz) {
    QMatrix4x4 m;
    m.scale(float(sx), float(sy), float(sz));
    return m;
}

QMatrix4x4 PerspectiveTransform(qreal m34) {
    QMatrix4x4 m;
    // The entry makes w = 1 + m34 * z. With m34 = -0.002, a point at z = 100 gets w = 0.8 and
    // appears 1.25 times as large.
    m(3, 2) = float(m34);
    return m;
}

} // namespace home
