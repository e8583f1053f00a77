/*
 * Runs the scenes' time as a series of events. Layers register through animationAdded and delayed
 * calls wait in m_calls; advance picks the earliest due event of both kinds, sets m_now to its
 * time, runs it and looks again. Layers are held through LayerRef, so one may go while it is still
 * listed.
 */
#include "home/SceneClock.h"

#include "home/Animation.h"

#include <algorithm>
#include <limits>

namespace home {

SceneClock& SceneClock::shared() {
    static SceneClock clock;
    return clock;
}

void SceneClock::reset() {
    m_now = 0;
    // m_order runs on, as only its growth matters for the order of calls.
    m_calls.clear();
    m_animated.clear();
}

bool SceneClock::hasWork() {
    pruneLayers();
    return !m_animated.empty() || !m_calls.empty();
}

void SceneClock::animationAdded(Layer* layer) {
    for (const LayerRef& known : m_animated)
        if (known.get() == layer)
            return;
    m_animated.emplace_back(layer);
}

// Drops layers that are gone or have no unfinished animation. nextAnimationEnd relies on this and
// uses the remaining references without a null test.
void SceneClock::pruneLayers() {
    std::erase_if(m_animated, [](const LayerRef& ref) {
        Layer* l = ref.get();
        if (!l)
            return true;
        for (const QString& key : l->animationKeys())
            if (!l->animationForKey(key)->isFinished())
                return false;
        return true;
    });
}

bool SceneClock::nextAnimationEnd(double& time, Layer*& layer, QString& key) {
    pruneLayers();
    bool found = false;
    time = std::numeric_limits<double>::infinity();
    for (const LayerRef& ref : m_animated) {
        Layer* l = ref.get();
        for (const QString& k : l->animationKeys()) {
            const Animation* a = l->animationForKey(k);
            if (a->isFinished())
                continue;
            const double end = a->beginTime() + a->duration();
            if (end < time) {
                time = end;
                layer = l;
                key = k;
                found = true;
            }
        }
    }
    return found;
}

void SceneClock::advance(double seconds) {
    const double target = m_now + std::max(0.0, seconds);
    // Tolerates the rounding of sums of steps (0.01 + 0.01 + ...).
    constexpr double kSlack = 1e-9;
    // Searches afresh each round, since a call may add or cancel others. In advance(1) from 0, a
    // call at 0.3 that asks for another after 0.5 gets it at 0.8, within the same advance. A call
    // that keeps repeating itself therefore needs a positive delay, or the loop does not end.
    for (;;) {
        double animationEnd = 0;
        Layer* layer = nullptr;
        QString key;
        const bool animationDue =
            nextAnimationEnd(animationEnd, layer, key) && animationEnd <= target + kSlack;
        const auto call = std::min_element(m_calls.begin(), m_calls.end(), [](const Call& a, const Call& b) {
            return a.time < b.time || (a.time == b.time && a.order < b.order);
        });
        const bool callDue = call != m_calls.end() && call->time <= target + kSlack;
        if (!animationDue && !callDue)
            break;
        // At equal times the call runs before the animation ends.
        if (callDue && (!animationDue || call->time <= animationEnd)) {
            // Taken out of the list before it runs, because the call may itself change m_calls and
            // invalidate the iterator.
            Call due = std::move(*call);
            m_calls.erase(call);
            // Never moves time back, even for an event whose time has already passed.
            m_now = std::max(m_now, due.time);
            if (due.target)
                due.call();
        } else {
            m_now = std::max(m_now, animationEnd);
            layer->finishAnimation(key);
        }
    }
    m_now = target;
}

void SceneClock::performAfterDelay(Layer* target, const QString& key, double delay,
                                   std::function<void()> call) {
    // A negative delay counts as 0, and even then the call waits for advance to run it.
    m_calls.push_back(Call{m_now + std::max(0.0, delay), m_order++, LayerRef(target), key, std::move(call)});
}

void SceneClock::cancelPreviousRequests(const Layer* target, const QString& key) {
    std::erase_if(m_calls,
                  [&](const Call& c) { return c.target.get() == target && (key.isEmpty() || c.key == key); });
}

std::vector<double> SceneClock::pendingCallTimes() const {
    std::vector<double> times;
    for (const Call& c : m_calls)
        times.push_back(c.time);
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace home
