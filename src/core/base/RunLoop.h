#pragma once

#include <functional>

// The main thread's run loop as the core sees it.
//
// Qt delivers posted events inside every nested event loop (QDialog::exec, a progress window's event
// poll), while work that is meant for "the next turn of the event loop" must wait until no modal run is
// up. Every modal run therefore holds a ModalSession for as long as it runs, and deferred work goes
// through performInDefaultMode, which holds it back while any session is open.
namespace RunLoop {

// Number of modal runs open right now (0 = the default mode).
int modalDepth();

// Held by a modal run for as long as it takes input. Leaving the last one releases the held work.
class ModalSession {
public:
    ModalSession();
    ~ModalSession();
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;
};

// Runs fn on the main thread at a later turn of the event loop, once no modal session is open.
// Calls keep the order in which they were made. Needs a QCoreApplication.
void performInDefaultMode(std::function<void()> fn);

// Runs, in order, every deferred call that is due now (used by tests and by a caller that must drain the
// queue before going on). Does nothing inside a modal session. Calls queued while draining wait for the next
// turn.
void drainDeferred();

// Number of deferred calls not yet run.
int pendingDeferred();

} // namespace RunLoop
