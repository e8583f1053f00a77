#include "core/base/RunLoop.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdint>
#include <deque>
#include <utility>

namespace RunLoop {
namespace {

struct Deferred {
    uint64_t seq;
    std::function<void()> fn;
};

struct State {
    int depth = 0;
    bool scheduled = false;
    uint64_t nextSeq = 0;
    std::deque<Deferred> queue;
};

State& state() {
    static State s;
    return s;
}

void runDue();

void schedule() {
    State& s = state();
    // Inside a modal session nothing is scheduled: leaving the last session schedules again.
    if (s.scheduled || s.queue.empty() || s.depth > 0)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    s.scheduled = true;
    QMetaObject::invokeMethod(
        app, [] { runDue(); }, Qt::QueuedConnection);
}

void runDue() {
    state().scheduled = false;
    drainDeferred();
}

} // namespace

int modalDepth() {
    return state().depth;
}

ModalSession::ModalSession() {
    ++state().depth;
}

ModalSession::~ModalSession() {
    State& s = state();
    if (--s.depth == 0)
        schedule();
}

void performInDefaultMode(std::function<void()> fn) {
    State& s = state();
    s.queue.push_back({s.nextSeq++, std::move(fn)});
    schedule();
}

void drainDeferred() {
    State& s = state();
    // Only what was queued before this pass began; the rest waits for the next turn.
    const uint64_t limit = s.nextSeq;
    while (s.depth == 0 && !s.queue.empty() && s.queue.front().seq < limit) {
        std::function<void()> fn = std::move(s.queue.front().fn);
        s.queue.pop_front();
        fn();
    }
    schedule();
}

int pendingDeferred() {
    return int(state().queue.size());
}

} // namespace RunLoop
