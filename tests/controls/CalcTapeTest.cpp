#include "FormTestSupport.h"

#include "controls/CalcTape.h"
#include "controls/FieldText.h"

#include <gtest/gtest.h>

namespace {

// What the edit field hands over: its text read as a quantity.
BalType startOf(const QString& text, int16_t kind = 11, uint32_t flags = 0) {
    BalType amount{};
    bool ok = false;
    ConvertFieldBalString(text, kind, flags | 0x80800, false, &ok, amount);
    EXPECT_TRUE(ok) << text.toStdString();
    return amount;
}

// One step: a key with what the entry field shows when it is typed.
struct Step {
    uint16_t key;
    QString entry;
};

TEST(CalcTapeTest, KeySequences) {
    InitFormEngineOnce();
    struct Case {
        const char* name;
        QString field;
        int16_t kind;
        uint32_t flags;
        int32_t balKind;
        std::vector<Step> steps; // the first key opens the tape
        QString result;          // the field's text after the last (finishing) key; empty: not finished
        QString entry;           // else what the entry field shows
        size_t lines;
    } cases[] = {
        {"add", "100.00", 11, 0, 0, {{'+', ""}, {13, "50"}}, "150.00", "", 0},
        {"repeat", "100.00", 11, 0, 0, {{'+', ""}, {'+', ""}, {13, ""}}, "200.00", "", 0},
        {"operator change", "100.00", 11, 0, 0, {{'+', ""}, {'*', ""}}, "", "", 2},
        {"equals repeats", "100.00", 11, 0, 0, {{'+', ""}, {'=', ""}}, "", "200.00", 4},
        {"open with equals", "100.00", 11, 0, 0, {{'=', ""}}, "", "100.00", 1},
        {"tab writes back", "100.00", 11, 0, 0, {{'-', ""}, {9, "25"}}, "75.00", "", 0},
        {"cents", "10.00", 11, 0, 0, {{'/', ""}, {13, "3"}}, "3.33", "", 0},
        {"multiply", "10.00", 11, 0, 0, {{'*', ""}, {13, "2.5"}}, "25.00", "", 0},
    };
    for (const Case& c : cases) {
        CalcTape tape(c.steps[0].key, startOf(c.field, c.kind, c.flags), c.balKind, c.kind, c.flags);
        bool last = true;
        for (size_t i = 1; i < c.steps.size(); ++i)
            last = tape.enterOperation(c.steps[i].key, c.steps[i].entry);
        EXPECT_TRUE(last) << c.name;
        if (!c.result.isEmpty()) {
            EXPECT_EQ(tape.resultText(), c.result) << c.name;
            continue;
        }
        EXPECT_EQ(tape.entryText(), c.entry) << c.name;
        EXPECT_EQ(tape.entries().size(), c.lines) << c.name;
    }
}

TEST(CalcTapeTest, DivisionByZeroWarnsAndEmptiesTheEntry) {
    InitFormEngineOnce();
    CalcTape tape('+', startOf("100.00"), 0, 11, 0);
    ASSERT_TRUE(tape.enterOperation('/', "50")); // 150, then divide
    EXPECT_FALSE(tape.enterOperation('=', "0"));
    EXPECT_EQ(tape.warning(), 446);
    EXPECT_EQ(tape.entryText(), QString());
    EXPECT_TRUE(tape.enterOperation(13, "2"));
    EXPECT_EQ(tape.resultText(), QStringLiteral("75.00"));
}

TEST(CalcTapeTest, TheClearKeyClearsTheEntryThenTheTape) {
    InitFormEngineOnce();
    CalcTape tape('+', startOf("100.00"), 0, 11, 0);
    EXPECT_FALSE(tape.enterOperation('C', "50")); // the entry only
    EXPECT_EQ(tape.entries().size(), 2u);
    tape.otherKey(); // a digit in between
    EXPECT_FALSE(tape.enterOperation('C', "5"));
    EXPECT_EQ(tape.entries().size(), 2u);
    EXPECT_TRUE(tape.enterOperation(CalcTape::kClearKey, "")); // twice in a row: the whole tape
    ASSERT_EQ(tape.entries().size(), 1u);
    EXPECT_FALSE(IsNonZero(tape.total()));
    EXPECT_TRUE(tape.enterOperation('+', "7"));
    EXPECT_TRUE(tape.enterOperation(13, "3"));
    EXPECT_EQ(tape.resultText(), QStringLiteral("10.00"));
}

TEST(CalcTapeTest, MinusIsASignUntilTheEntryHasDigitsOrIsSelected) {
    EXPECT_FALSE(CalcTape::isTapeKey('-', "", 0, 0));
    EXPECT_TRUE(CalcTape::isTapeKey('-', "12", 2, 2));
    EXPECT_TRUE(CalcTape::isTapeKey('-', "12", 0, 2));
    EXPECT_FALSE(CalcTape::isTapeKey('5', "12", 2, 2));
    EXPECT_TRUE(CalcTape::isTapeKey(CalcTape::kClearKey, "", 0, 0));
}

} // namespace

namespace {

TEST(CalcTapeGeometryTest, GrowsUpwardThenScrolls) {
    // A screen from y 0 to 400; the field at y 300, 16 high; rows of 16; 7-point characters.
    CalcTapeGeometry g(QRect(0, 0, 800, 400), QRect(200, 300, 60, 16), 7, 16);
    const QRect first = g.size(2, 2);
    EXPECT_EQ(first.bottom() + 1, 300 + 16 + 3); // the bottom edge just below the field
    EXPECT_EQ(first.width(), 14 * 7 + 14 + 10);  // at least 14 characters, the operator column and margins
    EXPECT_EQ(first.right() + 1, 260 + 5);       // grows to the left of the field's right edge
    EXPECT_EQ(first.height(), 2 * 16 + 18);
    const QRect grown = g.size(3, 1);
    EXPECT_EQ(grown.bottom(), first.bottom());
    EXPECT_EQ(grown.height(), first.height() + 16);
    EXPECT_EQ(g.winVerticalDelta(), 16);
    int lines = 3;
    while (!g.winIsMaxSize())
        g.size(++lines, 1);
    const QRect full = g.frame();
    EXPECT_GE(full.top(), 0);
    g.size(++lines, 1);
    EXPECT_EQ(g.frame(), full); // the same size; the lines scroll
    EXPECT_GT(g.topElement(), 0);
}

TEST(CalcTapeGeometryTest, NearTheTopItIsPushedDown) {
    CalcTapeGeometry g(QRect(0, 20, 800, 400), QRect(200, 30, 60, 16), 7, 16);
    const QRect first = g.size(2, 2);
    EXPECT_GT(g.refRectOffset(), 0);
    EXPECT_GE(first.top() - 16, 20); // room for a row above
    EXPECT_EQ(g.entryFieldRect().y() + first.y(), 30 + g.refRectOffset());
}

} // namespace
