/*
 * Works out how a layer looks at a given moment by writing animated values over a presentation.
 * The factories build basic, key-frame and group animations; apply turns the time into a fraction
 * of the duration, ApplyTiming bends it, and applyBasic or applyKeyFrame writes the property named
 * by the key path. Outside its time an animation leaves the presentation alone, unless it fills
 * forwards.
 */
#include "home/Animation.h"

#include <algorithm>
#include <cmath>

namespace home {

namespace {

// A cubic Bezier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1): y at the x.
double bezier(double x1, double y1, double x2, double y2, double x) {
    // One coordinate of the curve at parameter s; the end points 0 and 1 are built in, so only the
    // two control values are passed.
    auto at = [](double a, double b, double s) {
        const double r = 1 - s;
        return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
    };
    // Finds the s whose x is the wanted one by halving the range, which works because x never
    // falls as s grows when x1 and x2 lie in 0 to 1. EaseInEaseOut at 0.5 settles at s = 0.5,
    // where y is 0.375 + 0.125 = 0.5.
    double lo = 0, hi = 1, s = x;
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        if (at(x1, x2, s) < x)
            lo = s;
        else
            hi = s;
    }
    return at(y1, y2, s);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Blends element by element, so the steps between two rotations are not rotations: halfway from 0
// to 180 degrees about z, the x and y scales are 0. The transform.rotation key paths blend the
// angle instead.
QMatrix4x4 lerp(const QMatrix4x4& a, const QMatrix4x4& b, double t) {
    QMatrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = float(lerp(a(r, c), b(r, c), t));
    return m;
}

} // namespace

double ApplyTiming(Timing timing, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (timing) {
    case Timing::Linear:
        return t;
    case Timing::EaseIn:
        return bezier(0.42, 0, 1, 1, t);
    case Timing::EaseOut:
        return bezier(0, 0, 0.58, 1, t);
    case Timing::EaseInEaseOut:
        return bezier(0.42, 0, 0.58, 1, t);
    case Timing::Default:
        break;
    }
    return bezier(0.25, 0.1, 0.25, 1, t);
}

std::unique_ptr<Animation> Animation::basic(const QString& keyPath, const QVariant& from,
                                            const QVariant& to) {
    std::unique_ptr<Animation> a(new Animation(Kind::Basic));
    a->m_keyPath = keyPath;
    a->m_from = from;
    a->m_to = to;
    return a;
}

std::unique_ptr<Animation> Animation::keyFrame(const QString& keyPath, std::vector<QPointF> path) {
    std::unique_ptr<Animation> a(new Animation(Kind::KeyFrame));
    a->m_keyPath = keyPath;
    // The path may be empty or hold one point; applyKeyFrame deals with both.
    a->m_path = std::move(path);
    // Key frames run evenly along the path unless a timing is set.
    a->m_timing = Timing::Linear;
    return a;
}

std::unique_ptr<Animation> Animation::group(std::vector<std::unique_ptr<Animation>> animations) {
    std::unique_ptr<Animation> a(new Animation(Kind::Group));
    a->m_animations = std::move(animations);
    return a;
}

void Animation::apply(LayerPresentation& shown, const LayerPresentation& model, double time) const {
    const double local = time - m_beginTime;
    if (local < 0)
        return;
    // The exact end still counts as running. Later, only a forwards fill keeps the final value.
    if (local > m_duration && m_fillMode != FillMode::Forwards)
        return;
    // With a begin time of 1 and a duration of 2, time 5 gives local 4, clamped to 2, so the end
    // value is held.
    const double clamped = std::min(local, m_duration);
    if (m_kind == Kind::Group) {
        // Children run on the group's clock, each with its own duration, timing and fill mode. In
        // a 3-second group, a 1-second child that does not fill forwards stops showing after the
        // first second. They apply in order, so a later child overwrites an earlier one on the
        // same plain property.
        for (const std::unique_ptr<Animation>& child : m_animations) {
            if (clamped > child->m_duration && child->m_fillMode != FillMode::Forwards)
                continue;
            const double t = child->m_duration > 0 ? std::min(clamped / child->m_duration, 1.0) : 1.0;
            if (child->m_kind == Kind::KeyFrame)
                child->applyKeyFrame(shown, ApplyTiming(child->m_timing, t));
            else if (child->m_kind == Kind::Basic)
                child->applyBasic(shown, model, ApplyTiming(child->m_timing, t));
        }
        return;
    }
    // A zero duration goes straight to the end value and avoids a division by zero.
    const double t = m_duration > 0 ? clamped / m_duration : 1.0;
    if (m_kind == Kind::KeyFrame)
        applyKeyFrame(shown, ApplyTiming(m_timing, t));
    else
        applyBasic(shown, model, ApplyTiming(m_timing, t));
}

void Animation::applyBasic(LayerPresentation& shown, const LayerPresentation& model, double t) const {
    const QString& k = m_keyPath;
    if (k == QLatin1String("transform")) {
        // A missing end is taken from the model, not from shown, so the result does not depend on
        // what earlier animations wrote.
        const QMatrix4x4 from = m_from.isValid() ? m_from.value<QMatrix4x4>() : model.transform;
        const QMatrix4x4 to = m_to.isValid() ? m_to.value<QMatrix4x4>() : model.transform;
        shown.transform = lerp(from, to, t);
    } else if (k.startsWith(QLatin1String("transform."))) {
        // These values are changes on top of the transform, so a missing start means no change: 1
        // for a scale, 0 for an angle. A missing end equals the start.
        const double from =
            m_from.isValid() ? m_from.toDouble() : (k.endsWith(QLatin1String("scale")) ? 1 : 0);
        const double to = m_to.isValid() ? m_to.toDouble() : from;
        const double v = lerp(from, to, t);
        // Stays the identity for a key path not matched below. Angles come in radians, and rotate
        // takes degrees.
        QMatrix4x4 change;
        if (k == QLatin1String("transform.scale"))
            change.scale(float(v), float(v), 1);
        else if (k == QLatin1String("transform.rotation.x"))
            change.rotate(float(v * 180 / M_PI), 1, 0, 0);
        else if (k == QLatin1String("transform.rotation.y"))
            change.rotate(float(v * 180 / M_PI), 0, 1, 0);
        else if (k == QLatin1String("transform.rotation.z") || k == QLatin1String("transform.rotation"))
            change.rotate(float(v * 180 / M_PI), 0, 0, 1);
        // Multiplied onto what is already there, so a scale and a rotation combine. The caller has
        // to start shown afresh for each frame, or the changes would pile up.
        shown.transform = shown.transform * change;
    } else if (k == QLatin1String("position")) {
        const QPointF from = m_from.isValid() ? m_from.toPointF() : model.position;
        const QPointF to = m_to.isValid() ? m_to.toPointF() : model.position;
        shown.position = from + (to - from) * t;
    } else if (k == QLatin1String("bounds")) {
        const QRectF from = m_from.isValid() ? m_from.toRectF() : model.bounds;
        const QRectF to = m_to.isValid() ? m_to.toRectF() : model.bounds;
        shown.bounds = QRectF(lerp(from.x(), to.x(), t), lerp(from.y(), to.y(), t),
                              lerp(from.width(), to.width(), t), lerp(from.height(), to.height(), t));
    } else if (k == QLatin1String("zPosition")) {
        shown.zPosition = lerp(m_from.isValid() ? m_from.toDouble() : model.zPosition,
                               m_to.isValid() ? m_to.toDouble() : model.zPosition, t);
    } else if (k == QLatin1String("opacity")) {
        shown.opacity = lerp(m_from.isValid() ? m_from.toDouble() : model.opacity,
                             m_to.isValid() ? m_to.toDouble() : model.opacity, t);
    }
}

void Animation::applyKeyFrame(LayerPresentation& shown, double t) const {
    if (m_path.empty() || m_keyPath != QLatin1String("position"))
        return;
    if (m_path.size() == 1) {
        shown.position = m_path.front();
        return;
    }
    // Each segment of the path takes the same share of the time.
    const double at = t * double(m_path.size() - 1);
    // The cap keeps i + 1 inside the path at the very end. With 3 points, t = 1 gives at = 2, i =
    // 1 and s = 1, the last point; t = 0.25 gives at = 0.5, halfway along the first segment.
    const std::size_t i = std::min(std::size_t(at), m_path.size() - 2);
    const double s = at - double(i);
    shown.position = m_path[i] + (m_path[i + 1] - m_path[i]) * s;
}

} // namespace home
