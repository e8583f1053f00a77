/*
 * Runs small tax programs, assembled from text, through the engine. A law has data and numbered
 * steps; operands are givens (g4), results of steps (s1) or named data. The usual path is to bind
 * a table, set givens, run, and then check the result, the status and the failing step. Step
 * results are read through the static TaxBase::stepResult, so they must be checked before the next
 * run. The last tests cover the boxes, which turn typed text into givens according to the law.
 */
#include "payroll/tax/TaxBase.h"

#include "../TaxTestTables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using taxtest::Assemble;
using taxtest::OneLaw;

namespace {

// Year since 1900, month and day in one number, so 1270301 further down is March 1, 2027.
constexpr int32_t kJune2026 = 1260615;

// An engine over a table of one law numbered 1 (or more laws) held in memory.
struct Engine {
    TaxBase tax{kJune2026};
    // The table must be bound before a run; a source that the engine does not accept fails here
    // and not later in a calculation.
    explicit Engine(const std::string& source) {
        tax.cc_setbytes(Assemble(source));
        EXPECT_EQ(tax.status(), 0);
    }
    // Sets just the law. Other givens keep their values from earlier runs, so tests that reuse an
    // engine set what they depend on.
    int32_t run(int32_t law = 1) {
        tax.cc_setgiven(1, law);
        return tax.cc_calcwhtax();
    }
};

// With a count the table declares more laws than it defines, which lets tests use law numbers that
// have no program; 0 leaves the line out.
std::string table(const std::string& laws, int count = 0) {
    return "table 2026\n" + (count ? "laws " + std::to_string(count) + "\n" : std::string()) + laws;
}

TEST(TaxEngineTest, MulDivRoundsHalfUpAndOverflowsToTheSentinel) {
    struct Case {
        uint32_t x, y, d, expect;
    } cases[] = {
        {7, 1, 2, 4},
        {5, 1, 2, 3},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {0, 5, 0, 0},
        {5, 1, 0, TaxBase::kOverflow},
        {2147483644, 1, 1, 2147483644},
        {2147483645, 1, 1, TaxBase::kOverflow},
        {100000, 6200, 100000, 6200},
        {static_cast<uint32_t>(-5), 2, 1, TaxBase::kOverflow}, // a negative operand reads as huge
    };
    // 7 / 2 = 3.5 gives 4 and 1 / 3 gives 0. A zero first factor gives 0 even over a zero divisor,
    // while 5 / 0 gives the sentinel. 2147483644 is still returned as a number; one more already
    // counts as overflow.
    for (const auto& c : cases) {
        EXPECT_EQ(TaxBase::muldiv(c.x, c.y, c.d), c.expect) << c.x << " " << c.y << " " << c.d;
    }
}

TEST(TaxEngineTest, WholeDollarsAndRounding) {
    Engine e(table(OneLaw(1, "      none 0\n",
                          "      d: DOLLARS g4\n      r: ROUND g4\n         ADD d, r\n"
                          "         RETURN d\n")));
    // Amounts are cents: 123.49 goes down to 123.00 and 123.50 up to 124.00. Halves go upwards for
    // negatives as well, so -150 gives -100. Step 2 is the ROUND.
    for (auto [in, out] : {std::pair{12349, 12300}, {12350, 12400}, {-150, -100}, {0, 0}}) {
        e.tax.cc_setgiven(4, in);
        EXPECT_EQ(e.run(), out) << in;
        EXPECT_EQ(TaxBase::stepResult(2), out) << "opcode 13 with rounding wanted and permitted";
    }
    e.tax.cc_setgiven(4, 12349);
    // Given 25 switches off the rounding of ROUND, which then passes the cents through.
    e.tax.cc_setgiven(25, 0);
    e.run();
    EXPECT_EQ(TaxBase::stepResult(2), 12349) << "no rounding wanted";
}

TEST(TaxEngineTest, BracketTablesInTheirThreeLayouts) {
    Engine e(table(OneLaw(1,
                          "      plain table plain top 30%\n        1000 10%\n        2000 20%\n      end\n"
                          "      flat table flat top 20% 700\n        1000 10% 500\n      end\n"
                          "      deduct table deduct top 20% 700\n        1000 10% 50\n      end\n",
                          "      p: BRACKET g4, #plain\n      f: BRACKETFLAT g4, #flat\n"
                          "      d: BRACKETDEDUCT g4, #deduct\n         RETURN p\n")));
    struct Case {
        int32_t amount, plain, flat, deduct;
    } cases[] = {
        {5000, 1100, 1600, 200},
        {800, 80, 580, 30},
        {1500, 200, 900, -500}, // a deduction larger than the tax
        {0, 0, 0, 0},
    };
    // Row limits are widths, not upper bounds. For 5000 the plain table takes 10% of 1000, 20% of
    // the next 2000 and 30% of the last 2000: 100 + 400 + 600 = 1100. The flat table adds the
    // amount of the row reached, 100 + 800 + 700 = 1600; the deduct table subtracts it, 100 + 800
    // - 700 = 200. An amount of 0 gives 0, without the flat 500.
    for (const auto& c : cases) {
        e.tax.cc_setgiven(4, c.amount);
        EXPECT_EQ(e.run(), c.plain) << c.amount;
        EXPECT_EQ(TaxBase::stepResult(2), c.flat) << c.amount;
        EXPECT_EQ(TaxBase::stepResult(3), c.deduct) << c.amount;
    }
}

// Steps count from 1. When a run fails, its result is 0 and failingStep() says where. A jump
// outside the program reports its target, 20 below the first step and 19 past the last, whereas a
// STORE outside reports its own step.
TEST(TaxEngineTest, StepFailuresAndTheirStatuses) {
    struct Case {
        const char* what;
        const char* steps;
        int32_t a, b;
        uint8_t status;
        int32_t step, result;
    } cases[] = {
        {"divide by zero", "         DIV g4, g5\n         RETURN s1\n", 10, 0, 16, 1, 0},
        {"divide zero by zero", "         DIV g4, g5\n         RETURN s1\n", 0, 0, 16, 1, 0},
        {"a rate of zero wages", "         RATEOF g4, g5\n         RETURN s1\n", 10, 0, 0, 0, 0},
        {"a rate of zero", "         RATEOF g4, g5\n         RETURN s1\n", 0, 5, 18, 1, 0},
        {"a rate", "         RATEOF g4, g5\n         RETURN s1\n", 200, 50, 0, 0, 25000},
        {"an overflowing product", "         MUL g4, g5\n         RETURN s1\n", 100000, 100000, 13, 1, 0},
        {"an overflowing rate", "         RATE g4, g5\n         RETURN s1\n", -1, 100000, 18, 1, 0},
        {"a jump to 0 goes on", "         JUMP 0\n         RETURN 5\n", 0, 0, 0, 0, 5},
        {"a jump to a given step", "         JUMP g4\n         RETURN 6\n         RETURN 7\n", 3, 0, 0, 0, 7},
        {"a jump below 1", "         JUMP g4\n         RETURN 6\n", -2, 0, 20, -2, 0},
        {"a jump past the last", "         JUMP g4\n         RETURN 6\n", 9, 0, 19, 9, 0},
        {"a failing test skips", "         IFEQ g4, g5\n         RETURN 1\n         RETURN 2\n", 1, 2, 0, 0,
         2},
        {"a holding test", "         IFLE g4, g5\n         RETURN 1\n         RETURN 2\n", 2, 2, 0, 0, 1},
        {"a test failing at the end", "         IFNE g4, g4\n         RETURN 1\n", 1, 1, 19, 3, 0},
        {"a loop", "      l: JUMP #l\n         RETURN 1\n", 0, 0, 17, 1, 0},
        {"store into a later slot", "         STORE 3, g4\n         RETURN s3\n         RETURN 0\n", 44, 0, 0,
         0, 44},
        {"store into slot 0", "         STORE g4, 1\n         RETURN 1\n", 0, 0, 20, 1, 0},
        {"store past the last", "         STORE g4, 1\n         RETURN 1\n", 3, 0, 19, 1, 0},
        {"unnamed opcodes do nothing", "         OP 200 1, 2\n         RETURN s1\n", 0, 0, 0, 0, 0},
        {"difference",
         "         SUBPOS g4, g5\n         SUBPOS g5, g4\n         ADD s1, s2\n         RETURN s3\n", 5, 9, 0,
         0, 4},
        {"a difference beyond 32 bits wraps", "         SUBPOS g4, g5\n         RETURN s1\n", 2147483647, -1,
         0, 0, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        // Operands `a` and `b` arrive as givens 4 and 5. RATEOF divides the second by the first,
        // in thousandths of a percent: 50 of 200 is 25%, or 25000. A test that does not hold skips
        // the next step, so IFNE in step 1 of a two-step program goes on at step 3, which does not
        // exist.
        Engine e(table(OneLaw(1, "      none 0\n", c.steps)));
        e.tax.cc_setgiven(4, c.a);
        e.tax.cc_setgiven(5, c.b);
        EXPECT_EQ(e.run(), c.result) << c.what;
        EXPECT_EQ(e.tax.status(), c.status) << c.what;
        EXPECT_EQ(e.tax.failingStep(), c.step) << c.what;
        // Given 43 mirrors the result of the run, including the 0 of a failed one.
        EXPECT_EQ(e.tax.given(43), c.result) << c.what;
    }
}

// A run takes at most 601 steps: a program that returns on its 601st step gives its result, one that
// would need a 602nd fails with status 17 at the step it would have run. Given 5 chooses the entry (3 skips
// the padding step), given 4 the loops of three steps each.
TEST(TaxEngineTest, TheStepLimitExactlyAndOneStepPast) {
    // Step 3 counts by adding 1 to its own result, which relies on step results starting at 0 in
    // each run. The last pass consists of the ADD, the failing IFLT that skips the JUMP, and the
    // RETURN, so it costs three steps like the others.
    Engine e(table(OneLaw(1, "      none 0\n",
                          "         JUMP g5\n         ADD 0, 0\n      c: ADD s3, 1\n         IFLT s3, g4\n"
                          "         JUMP #c\n         RETURN s3\n")));
    struct Case {
        int32_t entry, loops, result;
        uint8_t status;
        int32_t step;
    } cases[] = {
        {3, 200, 200, 0, 0}, // 1 + 3 * 200 = 601 steps
        {0, 200, 0, 17, 6},  // 2 + 3 * 200 = 602: the RETURN would be the 602nd
        {3, 199, 199, 0, 0},
    };
    // The third case also shows that a run stopped by the limit leaves nothing behind: the next
    // one counts to 199 from zero.
    for (const Case& c : cases) {
        e.tax.cc_setgiven(4, c.loops);
        e.tax.cc_setgiven(5, c.entry);
        EXPECT_EQ(e.run(), c.result) << c.entry << " " << c.loops;
        EXPECT_EQ(e.tax.status(), c.status) << c.entry << " " << c.loops;
        EXPECT_EQ(e.tax.failingStep(), c.step) << c.entry << " " << c.loops;
    }
}

TEST(TaxEngineTest, AProgramWithoutItsFinalStepEndsPastTheLast) {
    QByteArray b = Assemble(table(OneLaw(1, "      none 0\n", "         ADD 1, 2\n         RETURN s1\n")));
    const int version = taxtest::FirstVersion(b, 1);
    // The version's record holds a three-byte offset to its steps. The second step starts six
    // bytes further on.
    const int steps = static_cast<int>(taxtest::Get(b, version + 25, 3));
    taxtest::Put(b, steps + 6, 0x010102, 3); // the RETURN becomes another ADD
    TaxBase tax(kJune2026);
    tax.cc_setbytes(b);
    // Given 1 is not set, so the engine's initial law 1 runs. After the second ADD it moves on to
    // step 3 and fails there, since a program must end with a RETURN.
    EXPECT_EQ(tax.cc_calcwhtax(), 0);
    EXPECT_EQ(tax.status(), 19);
    EXPECT_EQ(tax.failingStep(), 3);
}

TEST(TaxEngineTest, DataBeyondTheLawsBlockFailsTheStep) {
    QByteArray b =
        Assemble(table(OneLaw(1, "      a 5\n      b 6\n", "         DATA g4\n         RETURN s1\n")));
    TaxBase tax(kJune2026);
    tax.cc_setbytes(b);
    // Data is indexed from 0: index 1 is the second value, 6, and index 2 lies beyond the two
    // values the law has.
    tax.cc_setgiven(4, 1);
    EXPECT_EQ(tax.cc_calcwhtax(), 6);
    tax.cc_setgiven(4, 2);
    EXPECT_EQ(tax.cc_calcwhtax(), 0);
    EXPECT_EQ(tax.status(), 7);
    EXPECT_EQ(tax.failingStep(), 1);
}

TEST(TaxEngineTest, GivensOutsideTheInputsAreNotSet) {
    Engine e(table(OneLaw(1, "      none 0\n", "         RETURN g42\n")));
    e.run();
    const int32_t state = e.tax.given(42);
    // The number passed in comes back even though nothing was stored, so the return value does not
    // reveal a refusal. 41 is still accepted, while 0 and 42 are not.
    EXPECT_EQ(e.tax.cc_setgiven(42, 77), 42);
    EXPECT_EQ(e.tax.cc_setgiven(0, 77), 0);
    EXPECT_EQ(e.tax.given(42), state);
    EXPECT_EQ(e.tax.given(0), 0);
    e.tax.cc_setgiven(41, 9);
    EXPECT_EQ(e.tax.given(41), 9);
}

// Modes 1, 2, 8, 7 in that order; the rate (mode 2) cannot be figured when given 5 is 1.
const std::string kFourModes = OneLaw(1, "      base 1000\n      rate 10%\n",
                                      "         IFEQ g32, 1\n         RETURN base\n"
                                      "         IFEQ g32, 2\n         JUMP #r\n"
                                      "         IFEQ g32, 8\n         RETURN g9\n"
                                      "         RATE g9, rate\n         RETURN s7\n"
                                      "      r: IFEQ g5, 1\n         FAIL\n         RETURN rate\n");

TEST(TaxEngineTest, TheFourModesAndTheFirstFailureStopsTheRest) {
    Engine e(table(kFourModes));
    e.tax.cc_setgiven(9, 5000);
    // Given 32 carries the mode while the modes run. The 3 is none of the four, so finding it
    // afterwards proves that it was put back.
    e.tax.cc_setgiven(32, 3);
    e.tax.cc_calcfica();
    EXPECT_EQ(e.tax.status(), 0);
    // Wages of 5000 at 10% give 500. The results 44 to 47 are tax, taxable wages, limit and rate,
    // filled by modes 7, 8, 1 and 2.
    EXPECT_EQ(e.tax.given(44), 500);
    EXPECT_EQ(e.tax.given(45), 5000);
    EXPECT_EQ(e.tax.given(46), 1000);
    EXPECT_EQ(e.tax.given(47), 10000);
    EXPECT_EQ(e.tax.given(32), 3) << "kept";
    EXPECT_EQ(e.tax.given(2), 1);

    e.tax.cc_setgiven(9, 7000);
    e.tax.cc_setgiven(5, 1);
    e.tax.cc_calcfica();
    EXPECT_EQ(e.tax.status(), 13);
    // Mode 1 had succeeded before the rate failed. The rate becomes 0, and modes 8 and 7 do not
    // run, so 45 and 44 keep the figures for 5000, not 7000. Check the status before using them.
    EXPECT_EQ(e.tax.given(46), 1000);
    EXPECT_EQ(e.tax.given(47), 0);
    EXPECT_EQ(e.tax.given(45), 5000) << "left as it was";
    EXPECT_EQ(e.tax.given(44), 500) << "left as it was";
    // On a failure the caller's mode is not restored.
    EXPECT_EQ(e.tax.given(32), 2) << "the failing mode";

    e.tax.cc_setgiven(5, 0);
    // 38 is the wage input of this tax, but the sample law reads given 9, so both are set: 10% of
    // 3000 is 300.
    e.tax.cc_setgiven(38, 3000);
    e.tax.cc_setgiven(9, 3000);
    e.tax.cc_calcsdi();
    EXPECT_EQ(e.tax.given(56), 300);
    EXPECT_EQ(e.tax.given(59), 10000);
}

TEST(TaxEngineTest, LimitAndRateOnTheirDateWithDefaultGivensPutBack) {
    const std::string twoYears =
        "law 1\n  mask 1\n"
        "  version 1/1/2026 12/31/2026\n    mask 1\n    data\n      base 1000\n      rate 6.2%\n      dflt "
        "100000\n"
        "    steps\n         IFEQ g32, 1\n         RETURN base\n         IFEQ g4, dflt\n         RETURN "
        "rate\n"
        "         RETURN 0\n"
        "  version 1/1/2027 12/31/2027\n    mask 1\n    data\n      base 2000\n      rate 7%\n"
        "    steps\n         IFEQ g32, 1\n         RETURN base\n         RETURN rate\n";
    Engine e(table(twoYears));
    // Values unlike the defaults, so that the calls below must replace them for their run and put
    // them back afterwards.
    e.tax.cc_setgiven(4, 55);
    e.tax.cc_setgiven(2, 512);
    e.tax.cc_setgiven(32, 8);
    int32_t v = 0;
    EXPECT_EQ(e.tax.cc_GetTaxLimit(1, &v), 1);
    EXPECT_EQ(v, 1000) << "the default date";
    EXPECT_EQ(e.tax.cc_GetTaxRate(1, &v), 1);
    // The law returns its rate only if given 4 equals 100000. Running with the caller's 55 would
    // have returned 0.
    EXPECT_EQ(v, 6200) << "run with default wages";
    // A date passed in selects the version for 2027; given 3 keeps the engine's own date, as
    // checked below.
    EXPECT_EQ(e.tax.cc_GetTaxLimit(1, &v, 1270301), 1);
    EXPECT_EQ(v, 2000);
    EXPECT_EQ(e.tax.cc_GetTaxRate(1, &v, 1270301), 1);
    EXPECT_EQ(v, 7000);
    EXPECT_EQ(e.tax.given(4), 55);
    EXPECT_EQ(e.tax.given(2), 512);
    EXPECT_EQ(e.tax.given(32), 8);
    EXPECT_EQ(e.tax.given(3), kJune2026);
    EXPECT_EQ(e.tax.cc_GetTaxLimit(2, &v), 0) << "no such law";
}

// Laws 1 (takes a rate), 2 (takes an amount), 3 (neither), 40 laws in all.
const std::string kBoxes = table(OneLaw(1, "      none 0\n", "         RETURN g33\n", "    options 64\n") +
                                     OneLaw(2, "      none 0\n", "         RETURN g6\n", "    options 2\n") +
                                     OneLaw(3, "      none 0\n", "         RETURN 0\n"),
                                 40);

TEST(TaxEngineTest, RateAndAmountBoxes) {
    Engine e(kBoxes);
    struct Case {
        const char* what;
        int law;
        bool rate;
        const char* text;
        int given;
        int32_t before, after;
        uint8_t status;
    } cases[] = {
        {"a rate", 1, true, "2.5", 33, 9, 2500, 0},
        {"a rate with blanks", 1, true, "  3.125", 33, 9, 3125, 0},
        {"rate 0", 1, true, "0", 33, 9, 0, 0},
        {"empty rate", 1, true, "", 33, 9, 0, 0},
        {"garbage rate", 1, true, "abc", 33, 9, 0, 0},
        {"negative rate", 1, true, "-4", 33, 9, 0, 0},
        {"a law without a rate", 2, true, "2.5", 33, 9, 0, 9},
        {"an amount", 2, false, "12.34", 6, 9, 1234, 0},
        {"a long amount", 2, false, "1234567890123456789012345678901234567890", 6, 9, 429496730, 0},
        {"amount 0", 2, false, "0.00", 6, 9, 0, 0},
        {"a law without an amount", 1, false, "12.34", 6, 9, 9, 8},
        {"law 0", 0, false, "1", 6, 9, 9, 2},
        {"law past the count", 41, true, "1", 33, 9, 0, 2},
    };
    // The target is preset to 9 to tell "set to 0" from "left alone". The rate box writes 0 even
    // when the law is refused, while the amount box leaves the old value. Rates are kept in
    // thousandths of a percent, 2.5 as 2500, and amounts in cents, 12.34 as 1234. Unreadable or
    // negative rates become 0 without an error.
    for (const auto& c : cases) {
        e.tax.cc_setgiven(1, c.law);
        e.tax.cc_setgiven(c.given, c.before);
        if (c.rate) {
            e.tax.cc_setgiven_lwhratebox(c.text);
        } else {
            e.tax.cc_setgiven_lwhamtbox(c.text);
        }
        EXPECT_EQ(e.tax.given(c.given), c.after) << c.what;
        EXPECT_EQ(e.tax.status(), c.status) << c.what;
    }
    // Without a table bound, a rate of 0 or an empty box is accepted with status 0.
    TaxBase unbound(kJune2026);
    unbound.cc_setgiven_lwhratebox("0");
    EXPECT_EQ(unbound.status(), 0);
    unbound.cc_setgiven_lwhratebox("");
    EXPECT_EQ(unbound.status(), 0);
    EXPECT_EQ(unbound.given(33), 0);
}

TEST(TaxEngineTest, TheMiscellaneousBoxByLaw) {
    Engine e(kBoxes);
    struct Case {
        int law;
        const char* text;
        int given;
        int32_t expect;
        uint8_t status;
    } cases[] = {
        {8, "B", 2, 4, 0},    {8, "a", 2, 2, 0},        {8, " 4 ", 2, 16, 0},      {8, "9", 2, 1, 10},
        {8, "5", 2, 1, 10},   {8, "Z", 2, 1, 10},       {21, "2", 26, 1, 0},       {21, "1", 26, 0, 0},
        {21, "3", 27, 0, 10}, {29, "W", 2, 1024, 0},    {29, "x", 2, 1, 10},       {33, "c", 24, 3, 0},
        {33, "F", 24, 0, 10}, {22, "2.5", 33, 2500, 0}, {27, "12.34", 6, 1234, 0}, {3, "17", 21, 17, 0},
        {6, "x", 22, 0, 0},   {5, "1.5", 34, 1500, 0},  {15, "1", 34, 1, 0},       {15, "2", 34, 0, 10},
        {9, "x", 2, 1, 11},   {8, "   ", 2, 1, 0},      {8, "", 2, 1, 0},          {8, "1", 2, 2, 0},
    };
    // The law decides which given is set and how the text is read. For law 8 a letter or digit
    // sets one bit: "B" is the second choice, 1 << 2 = 4, and " 4 " gives 16. Law 33 stores the
    // position itself, "c" as 3. Blank text leaves the given alone with status 0, and a refused
    // one does so with status 10 or 11.
    for (const auto& c : cases) {
        for (int g : {2, 6, 21, 22, 24, 26, 27, 33, 34}) {
            // Puts the targets back before each case; otherwise a value left by an earlier case
            // could pass for the result of this one. Given 2 starts at 1, the value expected when
            // a text is refused.
            e.tax.cc_setgiven(g, g == 2 ? 1 : 0);
        }
        e.tax.cc_setgiven(1, c.law);
        e.tax.cc_setgiven_miscbox(c.text);
        EXPECT_EQ(e.tax.given(c.given), c.expect) << c.law << " " << c.text;
        EXPECT_EQ(e.tax.status(), c.status) << c.law << " " << c.text;
    }
    e.tax.cc_setgiven(1, 21);
    e.tax.cc_setgiven_miscbox("2");
    // For law 21 the text "2" sets given 27 along with 26; the loop above checks one given per
    // case.
    EXPECT_EQ(e.tax.given(27), 1);
    e.tax.cc_setgiven(1, 41);
    // A law number past the declared 40 is refused before the text matters.
    e.tax.cc_setgiven_miscbox("x");
    EXPECT_EQ(e.tax.status(), 2);
    e.tax.cc_setgiven(1, 8);
    // Very long text is turned down with the same status as a wrong letter.
    e.tax.cc_setgiven_miscbox(std::string(5000, '7').c_str());
    EXPECT_EQ(e.tax.status(), 10);
}

} // namespace
