/*
 * Checks the form engine's field table, its colour answers and the shared cursor manager. The
 * table tests look rows up by field type and tell a placeholder, which is silently null, from a
 * number outside the table, which also raises an alert. The colour tests give FOColorAnswer each
 * use and compare both its return value and the number it writes. The cursor tests play the window
 * through a scripted host and count messages, to show when a mouse move has to ask for a new
 * region and when the remembered rectangle spares it.
 */
#include "FormTestSupport.h"

#include "core/base/ErrorHandler.h"
#include "forms/FieldInfo.h"
#include "forms/GCursor.h"

#include <gtest/gtest.h>

namespace {

class FieldInfoTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so an alert raised while the engine starts
    // already goes to the scripted presenter.
    FieldInfoTest() { InitFormEngineOnce(); }
    ScriptedAlertPresenter alerts;
    // Declared after alerts, so it is taken down while the presenter it refers to still exists.
    ScopedAlertPresenter scoped{&alerts};
};

// Leaves out fieldType, which must differ between two rows. The data size is optional because one
// pair of twins differs just there.
bool sameRow(const FieldInfo& a, const FieldInfo& b, bool compareDataSize) {
    return a.defaultSize == b.defaultSize && a.editBufferSize == b.editBufferSize &&
           a.hasBorder == b.hasBorder && a.selectable == b.selectable &&
           a.standardDisplay == b.standardDisplay && a.just == b.just && a.charWidth == b.charWidth &&
           (!compareDataSize || a.dataSize == b.dataSize) && a.dataSizeType == b.dataSizeType &&
           a.edListID == b.edListID && a.listView == b.listView;
}

TEST_F(FieldInfoTest, TableHas95EntriesWithFourPlaceholders) {
    int rows = 0;
    for (int16_t type = 0; type < kFieldTypeCount; ++type) {
        const FieldInfo* info = GetFieldInfo(type);
        const bool placeholder = type == 0 || type == 20 || type == 25 || type == 75;
        // Compared both ways: a placeholder that has a row fails as much as a real type without
        // one.
        EXPECT_EQ(info == nullptr, placeholder) << "type " << type;
        if (info) {
            // The row must carry its own index, so a line inserted or lost in the table shows up
            // at the first type it shifts.
            EXPECT_EQ(info->fieldType, type);
            ++rows;
        }
    }
    // 95 types less the 4 placeholders leave 91.
    EXPECT_EQ(rows, 91); // the last, 94, the job types' field
    EXPECT_EQ(GetFieldInfo(94)->edListID, 20);
    // Asking for a placeholder is no error, in contrast to the numbers outside the table.
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(FieldInfoTest, RowsThatTheEngineReads) {
    struct Case {
        const char* what;
        int16_t type;
        int16_t defaultSize, editBuffer;
        bool selectable;
        int16_t just;
        uint8_t charWidth;
        int32_t dataSize;
        int16_t dataKind, listID;
        uint8_t listView;
    };
    // The values follow the order of the members of Case. A data size of -1 goes with text of
    // variable length, and the amount row stands for 6 bytes of data edited in a buffer of 22.
    const Case cases[] = {
        {"amount, right justified, digit width", 11, 15, 22, true, 3, 2, 6, 2, 0, 0},
        {"criteria choice with no list of its own", 37, 0, 0, true, 0, 0, 2, 7, 0, 0},
        {"entry of a named list", 73, 41, 41, true, 0, 0, 2, 7, 0, 0},
        {"text of variable length", 2, 0, 10, true, 0, 0, -1, 1, 0, 0},
        {"payroll item list", 69, 31, 31, true, 0, 0, 2, 7, 18, 0},
        {"account list view 20", 52, 41, 41, true, 0, 0, 2, 7, 1, 20},
        {"one-byte value, wide letters", 27, 0, 0, false, 0, 1, 1, 9, 0, 0},
    };
    for (const Case& c : cases) {
        const FieldInfo* info = GetFieldInfo(c.type);
        // Fatal, since the checks below read through the pointer; it ends the whole test and not
        // just this case.
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_EQ(info->defaultSize, c.defaultSize) << c.what;
        EXPECT_EQ(info->editBufferSize, c.editBuffer) << c.what;
        EXPECT_EQ(info->selectable, c.selectable) << c.what;
        EXPECT_EQ(info->just, c.just) << c.what;
        EXPECT_EQ(info->charWidth, c.charWidth) << c.what;
        EXPECT_EQ(info->dataSize, c.dataSize) << c.what;
        EXPECT_EQ(info->dataSizeType, c.dataKind) << c.what;
        EXPECT_EQ(info->edListID, c.listID) << c.what;
        EXPECT_EQ(info->listView, c.listView) << c.what;
    }
    // Case has no column for standardDisplay, so it is checked apart, on the row that has it off.
    EXPECT_FALSE(GetFieldInfo(27)->standardDisplay);
}

TEST_F(FieldInfoTest, TwinRowsDifferOnlyWhereTheTableSays) {
    EXPECT_TRUE(sameRow(*GetFieldInfo(63), *GetFieldInfo(64), true));
    // The data size is skipped in this comparison and then checked by the two lines below, 4 bytes
    // against 6.
    EXPECT_TRUE(sameRow(*GetFieldInfo(90), *GetFieldInfo(72), false));
    EXPECT_EQ(GetFieldInfo(90)->dataSize, 4);
    EXPECT_EQ(GetFieldInfo(72)->dataSize, 6);
}

// Valid types run from 0 to 94, so the two calls try the first number past each end, and each
// raises one alert.
TEST_F(FieldInfoTest, TypeOutsideTheTableIsAContinuableErrorAndAPlaceholder) {
    EXPECT_EQ(GetFieldInfo(95), nullptr);
    EXPECT_EQ(GetFieldInfo(-1), nullptr);
    EXPECT_EQ(alerts.shown.size(), 2); // the internal-error alert of each
}

TEST_F(FieldInfoTest, CharacterWidthsAndClearedStates) {
    const auto& widths = GetFieldCharWidths();
    EXPECT_GT(widths[0], 0);
    EXPECT_GT(widths[1], widths[0]); // "W" is wider than "d"
    EXPECT_GT(widths[2], 0);
    EXPECT_STREQ(GetClearStates(), " *X ");
}

TEST_F(FieldInfoTest, ColourAnswersByUse) {
    // For the three uses of a colour the columns give the number written; erase and background
    // also give the return value. With foreground 14 and background 15, use 3 writes 15, 15 and
    // 14. The return value does not say whether a number was written: the form default returns 0
    // for erase and still writes 6, and use 9 returns 1 and writes nothing.
    struct Case {
        const char* what;
        int16_t use, fg, bk;
        int16_t eraseID, eraseAnswer, backID, backAnswer, textID;
    };
    const Case cases[] = {
        {"form default", 0, -1, -1, 6, 0, 6, 1, 7},
        {"grey", 1, -1, -1, 3, 1, 3, 1, 7},
        {"own colours", 3, 14, 15, 15, 1, 15, 1, 14},
        {"unknown use writes nothing", 9, 14, 15, 99, 1, 99, 1, 99},
    };
    for (const Case& c : cases) {
        FOColor colour;
        colour.use = c.use;
        colour.fgID = c.fg;
        colour.bkID = c.bk;
        // 99 is a marker set again before each call; finding it afterwards means the call left the
        // number alone.
        int16_t id = 99;
        EXPECT_EQ(FOColorAnswer(colour, FormColorWhich::Erase, &id), c.eraseAnswer) << c.what;
        EXPECT_EQ(id, c.eraseID) << c.what;
        id = 99;
        EXPECT_EQ(FOColorAnswer(colour, FormColorWhich::Background, &id), c.backAnswer) << c.what;
        EXPECT_EQ(id, c.backID) << c.what;
        id = 99;
        // The text answer is 1 in each case, so it needs no column of its own.
        EXPECT_EQ(FOColorAnswer(colour, FormColorWhich::Text, &id), 1) << c.what;
        EXPECT_EQ(id, c.textID) << c.what;
    }
}

// Use 2 takes its colours from a background object. Without one it answers 1 with number 0; with
// one that has foreground 7 and background 21, it gives 21 for the background and 7 for text.
TEST_F(FieldInfoTest, BackgroundObjectColourAndNoBackground) {
    FOColor colour;
    colour.use = 2;
    int16_t id = 99;
    EXPECT_EQ(FOColorAnswer(colour, FormColorWhich::Erase, &id), 1);
    EXPECT_EQ(id, 0);
    id = 99;
    EXPECT_EQ(FOColorAnswer(colour, FormColorWhich::Background, &id), 1);
    EXPECT_EQ(id, 0);

    FormObjInit init;
    init.color = FOColor{{}, 3, 7, 21};
    // Kept in a local because the colour does not keep its background object alive.
    auto background = std::make_shared<FormObj>(init);
    colour.hBkgndObj = background;
    EXPECT_EQ(FOColorAnswer(colour, FormColorWhich::Background, &id), 1);
    EXPECT_EQ(id, 21);
    EXPECT_EQ(FOColorAnswer(colour, FormColorWhich::Text, &id), 1);
    EXPECT_EQ(id, 7);
}

// ---- The cursor manager --------------------------------------------------------------------------------

class GCursorTest : public ::testing::Test {
protected:
    GCursorTest() {
        // The cursor manager is shared by the whole process, so a rectangle left by an earlier
        // test must be dropped first.
        GCursor::sharedGCursor().noRegion();
        host.windowProc = [this](TFWindowRef, int16_t message, FormWord, FormWord param) -> FormWord {
            // The parameter carries a pointer to the record to fill in, and returning 1 says the
            // message was answered. The flag is read at each call, so a test can turn the answer
            // off after construction.
            if (message == kWinMsgCursorRgn && answers15) {
                *reinterpret_cast<CursorRgnRecord*>(param)->rect = QRectF(0, 0, 100, 100);
                return 1;
            }
            return 0;
        };
    }
    int count(int16_t message) const {
        int n = 0;
        // Each comparison adds 1 when it matches and 0 when it does not.
        for (const auto& m : host.windowMessages)
            n += m.message == message;
        return n;
    }
    QObject window;
    ScriptedFormWindowHost host;
    ScopedFormWindowHost scoped{&host};
    bool answers15 = true;
};

TEST_F(GCursorTest, UnknownIdsGiveTheArrow) {
    GCursor& cursors = GCursor::sharedGCursor();
    for (uint16_t id : {uint16_t(0), uint16_t(8)}) {
        cursors.setCursor(&window, id);
        // The manager keeps the arrow's number rather than the unknown one it was given.
        EXPECT_EQ(cursors.cursorID(), kArrowCursor);
        EXPECT_EQ(host.cursorShapes.last(), Qt::ArrowCursor);
    }
    cursors.setCursor(&window, kZoomCursor);
    EXPECT_EQ(cursors.cursorID(), kZoomCursor);
    EXPECT_EQ(host.cursorShapes.last(), Qt::BitmapCursor); // our own picture
    cursors.setCursor(&window, kResizeLeftCursor);
    EXPECT_EQ(host.cursorShapes.last(), Qt::SplitHCursor);
}

TEST_F(GCursorTest, MovesInsideTheValidRectangleAskNothing) {
    GCursor& cursors = GCursor::sharedGCursor();
    // With this offset the local point (5, 5) is (205, 305) on the screen, outside the answered
    // rectangle, so the second move asks again.
    host.globalOffset = QPointF(200, 300);
    EXPECT_TRUE(cursors.mouseMove(&window, QPointF(5, 5)));
    EXPECT_EQ(count(kWinMsgCursorRgn), 1);
    EXPECT_EQ(count(kWinMsgSetCursor), 1);
    // The window did not set a cursor (message 14 unanswered): the arrow is set.
    EXPECT_EQ(cursors.cursorID(), kArrowCursor);
    // The valid rectangle is in global coordinates: (0,0,100,100) does not hold (205, 305).
    EXPECT_TRUE(cursors.mouseMove(&window, QPointF(5, 5)));
    EXPECT_EQ(count(kWinMsgCursorRgn), 2);
    host.globalOffset = QPointF(0, 0);
    // With no offset (50, 60) lies inside the rectangle: the move returns false and neither count
    // changes. The later (150, 60) is outside it and asks a third time.
    EXPECT_FALSE(cursors.mouseMove(&window, QPointF(50, 60)));
    EXPECT_EQ(count(kWinMsgCursorRgn), 2);
    EXPECT_EQ(count(kWinMsgSetCursor), 2);
    EXPECT_TRUE(cursors.mouseMove(&window, QPointF(150, 60)));
    EXPECT_EQ(count(kWinMsgCursorRgn), 3);
}

TEST_F(GCursorTest, WindowNotAnsweringAsksAtEveryMove) {
    answers15 = false;
    GCursor& cursors = GCursor::sharedGCursor();
    EXPECT_TRUE(cursors.mouseMove(&window, QPointF(5, 5)));
    EXPECT_TRUE(cursors.mouseMove(&window, QPointF(5, 5)));
    // An unanswered request leaves the rectangle empty. An empty rectangle holds no point, so even
    // the same position asks again.
    EXPECT_TRUE(cursors.validRgn().isEmpty());
    EXPECT_EQ(count(kWinMsgCursorRgn), 2);
    EXPECT_EQ(count(kWinMsgSetCursor), 2);
}

TEST_F(GCursorTest, AfterNoRegionTheNextMoveSetsTheCursor) {
    GCursor& cursors = GCursor::sharedGCursor();
    cursors.mouseMove(&window, QPointF(5, 5));
    EXPECT_FALSE(cursors.mouseMove(&window, QPointF(6, 6)));
    cursors.noRegion();
    EXPECT_TRUE(cursors.mouseMove(&window, QPointF(6, 6)));
    // newRegion asks at the window's mouse position; nothing for no window.
    const int before = count(kWinMsgCursorRgn);
    cursors.newRegion(nullptr);
    EXPECT_EQ(count(kWinMsgCursorRgn), before);
    // This point lies inside the rectangle remembered from the last move, where a mouse move would
    // ask nothing; newRegion asks all the same.
    host.mouse = QPointF(7, 8);
    cursors.newRegion(&window);
    EXPECT_EQ(count(kWinMsgCursorRgn), before + 1);
}

} // namespace
