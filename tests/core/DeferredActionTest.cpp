/*
 * Checks that an action posted during a modal run stays queued until that run's scope is left, and
 * then runs once.
 */
#include "core/AppServices.h"
#include "core/RunLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct CountingAction : TFAction {
    explicit CountingAction(int& runs) : runs(runs) {}
    void processMsg() override { ++runs; }
    // Refers to the test's counter, so the count can be read after the action is gone.
    int& runs;
};

} // namespace

TEST(DeferredAction, WaitsForTheModalRunToEnd) {
    int runs = 0;
    {
        RunLoop::ModalSession modal;
        TFAction::post(std::make_unique<CountingAction>(runs));
        // A nested loop turning inside the modal run must not run the action.
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(TFAction::pendingCount(), 1u);
    }
    // Bounded, so a lost action fails the test instead of hanging it.
    for (int i = 0; i < 5 && runs == 0; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(TFAction::pendingCount(), 0u);
}
