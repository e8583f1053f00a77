#pragma once
// For tests that compare the change buffers two paths tell: two reads of one transaction hold the same
// header and the same lines, each with its own record number.

#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

namespace testsupport {

inline void ExpectSameTransaction(const TransType& a, const TransType& b) {
    EXPECT_EQ(a.recNum, b.recNum);
    EXPECT_FALSE(a.IsDirtyComparedTo(b));
    ASSERT_EQ(a.lastTarg, b.lastTarg);
    for (int i = 0; i <= a.lastTarg; ++i) {
        EXPECT_FALSE(a.targs[size_t(i)].IsDirtyComparedTo(b.targs[size_t(i)])) << i;
        EXPECT_EQ(TargOwnRecNum(a.targs[size_t(i)]), TargOwnRecNum(b.targs[size_t(i)])) << i;
    }
}

} // namespace testsupport
