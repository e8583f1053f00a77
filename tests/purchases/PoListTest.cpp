// The purchase-order list's type-ahead: keys within 70 ticks build on each other, a later key starts again.

#include "purchases/PoList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(PoListTypeAhead, KeysWithinTheWindowBuildOnEachOther) {
    const QStringList names{"Acme Parts", "Able Supply", "Abbot Tools", "Best Tools", "Bright Ideas"};
    const auto nameOf = [&](int32_t row) { return names.at(row); };
    struct Key {
        char c;
        uint32_t ticks;
        int32_t row;
    } const keys[] = {
        {'a', 1000, 0},   // "A": the first A
        {'b', 1070, 1},   // 70 ticks later: "AB", the first row starting so
        {'b', 1200, 3},   // after a pause: "B" again
        {'r', 1210, 4},   // "BR"
        {'z', 1220, -1},  // "BRZ" matches nothing
        {'\t', 1230, -1}, // not printable
    };
    PoListTypeAhead t;
    for (const Key& k : keys)
        EXPECT_EQ(t.key(QChar(k.c), k.ticks, int32_t(names.size()), nameOf), k.row)
            << k.c << " at " << k.ticks;
    EXPECT_EQ(t.key(QChar('a'), 5000, 0, nameOf), -1) << "an empty list";
    EXPECT_EQ(TicksOfMilliseconds(1000), 60u);
}

} // namespace
