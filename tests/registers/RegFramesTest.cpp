// The register's layouts: the built-in frames and dictionaries agree with each other, stretching keeps
// both text lines of every frame ending at the row edge, and the registries answer what was registered.

#include "registers/RegFrames.h"
#include "core/base/AlertService.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

int fixedWidthOfLine(const RegFrame& f, int line) {
    int w = 0;
    for (int i = 0; i < f.count; ++i)
        if (f.entries[size_t(i)].def.line == line && !f.entries[size_t(i)].def.stretch)
            w += f.entries[size_t(i)].def.width;
    return w;
}

double rightEdgeOfLine(const RegFrame& f, int line) {
    double right = 0;
    for (int i = 0; i < f.count; ++i)
        if (f.entries[size_t(i)].def.line == line)
            right = std::max(right, f.entries[size_t(i)].rect.right());
    return right;
}

TEST(RegFramesTest, BothLinesOfEveryFrameHaveOneFixedWidthAndEndAtTheRowEdge) {
    const std::vector<RegFrameDef>& frames = RegBuiltInFrames();
    ASSERT_EQ(frames.size(), 12u);
    for (size_t n = 0; n < frames.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        RegFrame f = RegFrameFromDef(frames[n]);
        if (f.lines == 2) {
            EXPECT_EQ(fixedWidthOfLine(f, 0), fixedWidthOfLine(f, 1));
        }
        const RegFrameMetrics natural = RegCalcFrameGeometry(f, 0, 16);
        for (int delta : {-37, -1, 0, 1, 10, 250}) {
            const int width = natural.fixedWidth + delta;
            RegFrameMetrics m = RegCalcFrameGeometry(f, width, 16);
            EXPECT_EQ(m.fieldCount, f.count);
            for (int line = 0; line < f.lines; ++line)
                EXPECT_EQ(rightEdgeOfLine(f, line), width) << "line " << line << " delta " << delta;
            // The last cell of each line, and only it, is marked.
            for (int i = 0; i < f.count; ++i) {
                const bool last =
                    i + 1 == f.count || f.entries[size_t(i + 1)].def.line != f.entries[size_t(i)].def.line;
                EXPECT_EQ(f.entries[size_t(i)].lastOfLine, last) << i;
            }
        }
        // Second-line cells sit one row lower.
        for (int i = 0; i < f.count; ++i)
            EXPECT_EQ(f.entries[size_t(i)].rect.top(), 16.0 * f.entries[size_t(i)].def.line);
    }
}

TEST(RegFramesTest, NoDictionaryHasMoreSlotsThanTheFrameItIsShownIn) {
    // The frame and dictionary the register windows pair for each kind of account and display.
    const std::vector<std::pair<int, int>> pairs = {
        {5, 14}, {6, 15}, {0, 0},  {1, 1},  {11, 30}, {11, 31}, {10, 28}, {10, 29}, {9, 26}, {9, 27}, {8, 24},
        {8, 25}, {7, 22}, {7, 23}, {4, 6},  {4, 7},   {3, 4},   {3, 5},   {2, 2},   {2, 3},  {0, 16}, {1, 17},
        {5, 8},  {6, 9},  {5, 10}, {6, 11}, {0, 20},  {1, 21},  {0, 18},  {1, 19},  {0, 12}, {1, 13}};
    const auto& frames = RegBuiltInFrames();
    const auto& dicts = RegBuiltInFieldDicts();
    ASSERT_EQ(dicts.size(), 32u);
    std::vector<bool> seen(dicts.size());
    for (auto [frame, dict] : pairs) {
        const RegFrame f = RegFrameFromDef(frames[size_t(frame)]);
        EXPECT_LE(dicts[size_t(dict)].usedSlots(), int(f.count)) << "frame " << frame << " dict " << dict;
        seen[size_t(dict)] = true;
    }
    for (size_t d = 0; d < seen.size(); ++d)
        EXPECT_TRUE(seen[d]) << "dictionary " << d << " is paired with no frame";
    // Every field a dictionary names has a descriptor; the editable ones bind to a record.
    for (const RegFieldDictDef& d : dicts)
        for (const RegFieldSlot& s : d.slots) {
            EXPECT_GE(s.fieldID, 0);
            EXPECT_LT(s.fieldID, kRegFieldCount);
            EXPECT_LE(s.hdrIndex, 29);
            if (s.editable && RegObjFieldDesc(s.fieldID).fieldType != 0) {
                EXPECT_NE(RegObjFieldDesc(s.fieldID).binding, RegBinding::None) << s.fieldID;
            }
        }
}

TEST(RegFramesTest, SpareWidthIsSharedWithTheRemainderToTheFirstStretcher) {
    RegFrameDef def;
    def.lines = 1;
    def.entries[0] = {2, 50, 0, 1, 1, 0};
    def.entries[1] = {3, 50, 0, 1, 1, 0};
    def.entries[2] = {4, 50, 0, 1, 1, 0};
    def.entries[3] = {5, 40, 0, 0, 1, 1};
    RegFrame f = RegFrameFromDef(def);
    RegFrameMetrics m = RegCalcFrameGeometry(f, 200, 16);
    EXPECT_EQ(m.fixedWidth, 190);
    EXPECT_TRUE(m.stretches);
    EXPECT_EQ(f.entries[0].workWidth, 54);
    EXPECT_EQ(f.entries[1].workWidth, 53);
    EXPECT_EQ(f.entries[2].workWidth, 53);
    EXPECT_EQ(f.entries[3].workWidth, 40);
    EXPECT_EQ(f.entries[3].rect, QRectF(160, 0, 40, 16));
    // Narrower than the fixed width: the stretchers give up the difference by the same rule.
    RegCalcFrameGeometry(f, 180, 16);
    EXPECT_EQ(f.entries[0].workWidth, 46);
    EXPECT_EQ(f.entries[1].workWidth, 47);
    EXPECT_EQ(f.entries[3].rect.right(), 180);
}

TEST(RegFramesTest, DefinitionsEndAtTheFirstZeroWidthAndHoldAtMost32Entries) {
    RegFrameDef empty;
    empty.entries[0] = {2, 0, 0, 0, 1, 0};
    empty.entries[1] = {3, 60, 0, 0, 1, 0};
    EXPECT_EQ(RegFrameFromDef(empty).count, 0);
    RegFrameDef full;
    for (auto& e : full.entries)
        e = {1, 10, 0, 0, 1, 0};
    EXPECT_EQ(RegFrameFromDef(full).count, 32);
}

TEST(RegFramesTest, TheBuiltInsRegisterOnceWithTheirTitles) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    int32_t firstDict = -1;
    const uint32_t firstFrame = RegRegisterBuiltIns(&firstDict);
    ASSERT_NE(firstFrame, kRegNoFrame);
    EXPECT_EQ(RegRegisterBuiltIns(), firstFrame);
    EXPECT_GE(RegFrameCount(), firstFrame + 12);
    EXPECT_GE(RegFieldDictCount(), size_t(firstDict) + 32);
    EXPECT_EQ(TotHdrStrings(), 29);
    // Header indexes 2 and 23 both take the number title.
    EXPECT_FALSE(RegHdrTitle(2).isEmpty());
    EXPECT_EQ(RegHdrTitle(2), RegHdrTitle(23));
    EXPECT_NE(RegHdrTitle(1), RegHdrTitle(2));
    for (int16_t i = 1; i <= 29; ++i)
        EXPECT_FALSE(RegHdrTitle(i).isEmpty()) << i;
    EXPECT_TRUE(RegHdrTitle(0).isEmpty());
    EXPECT_TRUE(RegHdrTitle(30).isEmpty());
    // The table is full: a 30th title is refused and nothing changes.
    EXPECT_EQ(RegObjAddHdrString(4), 0);
    EXPECT_EQ(TotHdrStrings(), 29);
    EXPECT_EQ(RegFrameForID(firstFrame)->count, 15);
    EXPECT_EQ(RegFieldDictForID(firstDict), &RegBuiltInFieldDicts()[0]);
    EXPECT_EQ(RegFrameForID(kRegNoFrame), nullptr);
    EXPECT_EQ(RegObjAddFrame(nullptr), kRegNoFrame);
    EXPECT_EQ(alerts.shown.size(), 2); // the internal error of each refusal
}

} // namespace
