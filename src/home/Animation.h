#pragma once

// The scene's animations: basic (from a value to a value of one key path), key-frame (a position along
// a path of points) and groups of them. An animation runs on the layer it is added to, from the scene
// clock's time then, for its duration; it changes what is shown, never the model value. With fill mode
// forwards and not removed on completion, its end value stays shown until it is removed. Its delegate
// (the layer, unless another is set) hears when it starts and stops; an interrupted one stops with
// finished false. Named animations carry their name under the value "animationId".

#include "home/Layer.h"

#include <QPointF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace home {

enum class Timing { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };
// The timing curve at the fraction of the time (0 to 1).
double ApplyTiming(Timing timing, double t);

class Animation {
public:
    enum class Kind { Basic, KeyFrame, Group };
    enum class FillMode { Removed, Forwards };

    // Key paths: "transform", "transform.scale", "transform.rotation.x", ".y", ".z", "position",
    // "bounds", "zPosition", "opacity".
    static std::unique_ptr<Animation> basic(const QString& keyPath, const QVariant& from, const QVariant& to);
    static std::unique_ptr<Animation> keyFrame(const QString& keyPath, std::vector<QPointF> path);
    static std::unique_ptr<Animation> group(std::vector<std::unique_ptr<Animation>> animations);

    Kind kind() const { return m_kind; }
    const QString& keyPath() const { return m_keyPath; }
    const QVariant& fromValue() const { return m_from; }
    const QVariant& toValue() const { return m_to; }
    const std::vector<QPointF>& path() const { return m_path; }
    const std::vector<std::unique_ptr<Animation>>& animations() const { return m_animations; }

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    Timing timing() const { return m_timing; }
    void setTiming(Timing timing) { m_timing = timing; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode) { m_fillMode = mode; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool on) { m_removedOnCompletion = on; }
    QVariant value(const QString& key) const { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) { m_values.insert(key, value); }
    QString animationId() const { return m_values.value(QStringLiteral("animationId")).toString(); }

    // The layer told of start and stop instead of the one it runs on.
    void setDelegate(Layer* delegate) { m_delegate = LayerRef(delegate); }
    Layer* delegate() const { return m_delegate.get(); }
    std::function<void(Animation&)> started;
    std::function<void(Animation&, bool finished)> stopped;

    // Set when added: the clock's time it began.
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double time) { m_beginTime = time; }
    // Whether it has reached its end (and is kept shown by its fill mode).
    bool isFinished() const { return m_finished; }
    void markFinished() { m_finished = true; }

    // Applies what this animation shows at the time to the presentation; the model value fills in a
    // missing from or to value.
    void apply(LayerPresentation& shown, const LayerPresentation& model, double time) const;

private:
    explicit Animation(Kind kind) : m_kind(kind) {}
    void applyBasic(LayerPresentation& shown, const LayerPresentation& model, double t) const;
    void applyKeyFrame(LayerPresentation& shown, double t) const;

    Kind m_kind;
    QString m_keyPath;
    QVariant m_from;
    QVariant m_to;
    std::vector<QPointF> m_path;
    std::vector<std::unique_ptr<Animation>> m_animations;
    double m_duration = 0.25;
    Timing m_timing = Timing::Default;
    FillMode m_fillMode = FillMode::Removed;
    bool m_removedOnCompletion = true;
    QVariantMap m_values;
    LayerRef m_delegate;
    double m_beginTime = 0;
    bool m_finished = false;
};

} // namespace home
