// Go To's passes over a register's lines: where each pass starts and how many lines it visits, the wrap
// from the other end, the stop at the line the search began, the tests of each field, a stopped progress,
// and the window's title cut at a character's boundary.

#include "search/GotoSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace search;

// Splits signed cents into a sign, whole units and hundredths: -1250 becomes negative, 12 and 50.
// Zero takes the positive sign, and the field test below relies on money(0) being a real amount,
// unlike an empty BalType.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// A register in memory that also logs each line read, so a test can check the path of a pass as
// well as its result. Lines are read by index without a range check, so a pass must stay inside
// the list.
struct Lines {
    explicit Lines(std::vector<QString> m) : memos(std::move(m)) {}
    std::vector<QString> memos;
    std::vector<uint32_t> visited;
    GotoLineReader reader() {
        return [this](uint32_t at, GotoField, GotoLine& out) {
            visited.push_back(at);
            out.recNum = 100 + at;
            out.text = memos[at];
            return true;
        };
    }
};

GotoData memoSearch(const char* text, uint32_t at, bool backwards) {
    GotoData d;
    d.whichField = int16_t(GotoField::Memo);
    d.searchStr = QString::fromLatin1(text);
    d.curTarg = d.initialTarg = at;
    d.bSearchBackwards = backwards;
    return d;
}

TEST(GotoPasses, StartStepAndCount) {
    const struct {
        const char* what;
        bool backwards, wrap;
        uint32_t cur, initial, n;
        GotoPass want;
    } cases[] = {
        {"backwards from the current line", true, false, 4, 4, 10, {3, -1, 4}},
        {"backwards wrap", true, true, 4, 4, 10, {9, -1, 5}},
        {"forwards from the current line", false, false, 4, 4, 10, {5, 1, 6}},
        {"forwards wrap", false, true, 4, 4, 10, {0, 1, 4}},
        {"backwards wrap over an empty list", true, true, 0, 0, 0, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        const GotoPass p = GotoPassFor(c.backwards, c.wrap, c.cur, c.initial, c.n);
        EXPECT_EQ(p.p, c.want.p) << c.what;
        EXPECT_EQ(p.s, c.want.s) << c.what;
        EXPECT_EQ(p.c, c.want.c) << c.what;
    }
}

TEST(GotoPasses, FindNextFromTheLastLineWrapsUpToTheLineBeforeTheStart) {
    Lines lines({"rent", "paper", "rent", "ink"});
    GotoData d = memoSearch("RENT", 3, false);
    EXPECT_EQ(GotoDoFind(d, false, 4, lines.reader(), {}), 0) << "the end reached";
    EXPECT_TRUE(lines.visited.empty());
    lines.visited.clear();
    EXPECT_EQ(GotoDoFind(d, true, 4, lines.reader(), {}), 100);
    EXPECT_EQ(d.curTarg, 0u);
    // The next press: line 2 matches before the start.
    EXPECT_EQ(GotoDoFind(d, false, 4, lines.reader(), {}), 102);
    // And the next meets the start line without a match: -1, no question.
    lines.visited.clear();
    EXPECT_EQ(GotoDoFind(d, false, 4, lines.reader(), {}), -1);
    EXPECT_TRUE(lines.visited.empty());
}

TEST(GotoPasses, FindPreviousFromTheFirstLineMirrorsIt) {
    Lines lines({"a", "rent", "b", "c"});
    GotoData d = memoSearch("rent", 0, true);
    EXPECT_EQ(GotoDoFind(d, false, 4, lines.reader(), {}), 0);
    EXPECT_TRUE(lines.visited.empty());
    Lines none({"a", "b", "c", "d"});
    // A second register without a match lets the whole wrapped pass run: 4 - 1 - 0 = 3 lines, from
    // 3 down to 1.
    EXPECT_EQ(GotoDoFind(d, true, 4, none.reader(), {}), 0);
    EXPECT_EQ(none.visited, (std::vector<uint32_t>{3, 2, 1})) << "down to the line after the start";
    EXPECT_EQ(GotoDoFind(d, true, 4, lines.reader(), {}), 101);
}

TEST(GotoPasses, AStoppedProgressEndsThePassWithoutAMatch) {
    Lines lines({"a", "b", "rent"});
    GotoData d = memoSearch("rent", 0, false);
    int steps = 0;
    EXPECT_EQ(GotoDoFind(d, false, 3, lines.reader(), [&] { return ++steps < 2; }), 0);
    EXPECT_EQ(lines.visited, (std::vector<uint32_t>{1}));
}

TEST(GotoPasses, TheTestsOfEachField) {
    const struct {
        const char* what;
        GotoField field;
        QString search;
        BalType amount;
        GotoLine line;
        bool match;
    } cases[] = {
        {"a payee by its whole name", GotoField::Payee, "Rent Co", {}, {1, "Rent Co", {}}, true},
        {"not by a part of it", GotoField::Payee, "Rent", {}, {1, "Rent Co", {}}, false},
        {"a number anywhere, case ignored", GotoField::Number, "r-1", {}, {1, "XR-12", {}}, true},
        {"a memo", GotoField::Memo, "MARCH", {}, {1, "march rent", {}}, true},
        {"a memo that lacks it", GotoField::Memo, "april", {}, {1, "march rent", {}}, false},
        {"an amount of the same sign", GotoField::Amount, {}, money(1250), {1, {}, money(1250)}, true},
        {"an amount of the other sign", GotoField::Amount, {}, money(1250), {1, {}, money(-1250)}, true},
        {"another amount", GotoField::Amount, {}, money(1250), {1, {}, money(1251)}, false},
    };
    for (const auto& c : cases) {
        GotoData d;
        d.whichField = int16_t(c.field);
        d.searchStr = c.search;
        d.searchAmount = c.amount;
        EXPECT_EQ(GotoLineMatches(d, c.line), c.match) << c.what;
    }
    // Whether a search can start depends on the chosen field: an amount search needs an amount
    // that is set, and zero counts as set.
    GotoData empty;
    EXPECT_FALSE(empty.canSearch());
    empty.whichField = int16_t(GotoField::Amount);
    EXPECT_FALSE(empty.canSearch()) << "an empty amount";
    empty.searchAmount = money(0);
    EXPECT_TRUE(empty.canSearch());
}

TEST(GotoTitle, ALongNameIsCutAtACharacterBoundary) {
    EXPECT_EQ(GotoTitle(QStringLiteral("Account"), QStringLiteral("Checking")),
              QString::fromUtf8("\xE2\x80\xA2 Searching Account Checking."));
    // 255 bytes hold the text: "• Searching Account " is 22 of them, the rest the name of 3-byte signs.
    const QString name(100, QChar(0x20AC));
    // After the 22 bytes of the prefix 233 remain, room for 77 signs of 3 bytes. A plain cut at
    // byte 255 would leave two bytes of the 78th, which read back as a replacement character.
    const QString title = GotoTitle(QStringLiteral("Account"), name);
    const QByteArray bytes = title.toUtf8();
    EXPECT_LE(bytes.size(), 255);
    EXPECT_FALSE(title.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(title.endsWith(QChar(0x20AC)));
    EXPECT_EQ((bytes.size() - 22) % 3, 0);
}

} // namespace
