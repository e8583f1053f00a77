#pragma once

#include "core/base/RunLoop.h"

#include <gtest/gtest.h>

namespace testsupport {

// Work a test queued for a later turn and never reached runs when that test ends, so it cannot arrive in
// the next test of the same process (the whole executable run at once, as a developer does).
class DeferredIsolation : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (int pass = 0; pass < 16 && RunLoop::pendingDeferred() > 0; ++pass)
            RunLoop::drainDeferred();
    }
};

inline void InstallDeferredIsolation() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredIsolation);
}

} // namespace testsupport
