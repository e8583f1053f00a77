#pragma once

// The one clock of the home page's scenes. It steps the animations of every layer and runs the scene's
// delayed calls; in the program it follows real time through a 60 Hz timer of the host view, and tests
// advance it by hand, so that every schedule is exact. Main thread only.

#include "home/Layer.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace home {

class SceneClock {
public:
    static SceneClock& shared();

    double now() const { return m_now; }
    // Moves time on, running every delayed call and ending every animation that falls due, in the
    // order of their times (calls due at the same time in the order they were made).
    void advance(double seconds);
    // Whether an animation runs or a call waits (a view need not repaint otherwise).
    bool hasWork();
    // Forgets every call and animation and starts again at 0.
    void reset();

    // ---- Animations (the layers register theirs)
    void animationAdded(Layer* layer);

    // ---- Delayed calls: one-shot calls after a delay, each for a target layer and a key. A call whose
    // target is gone when it falls due is dropped.
    void performAfterDelay(Layer* target, const QString& key, double delay, std::function<void()> call);
    // Cancels the pending calls of the target (with the key only, when one is given).
    void cancelPreviousRequests(const Layer* target, const QString& key = QString());
    std::size_t pendingCalls() const { return m_calls.size(); }
    // The times of the pending calls, soonest first.
    std::vector<double> pendingCallTimes() const;

private:
    struct Call {
        double time;
        uint64_t order;
        LayerRef target;
        QString key;
        std::function<void()> call;
    };
    // The earliest animation end after now among the registered layers; false when none.
    bool nextAnimationEnd(double& time, Layer*& layer, QString& key);
    void pruneLayers();

    double m_now = 0;
    uint64_t m_order = 0;
    std::vector<Call> m_calls;
    std::vector<LayerRef> m_animated;
};

} // namespace home
