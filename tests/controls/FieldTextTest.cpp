/*
 * Runs the text side of form fields without any widget: turning typed text into a value, a value
 * into shown text, checking text, filtering keys and applying shortcut keys. A field is described
 * by a FieldFormat, whose type number selects the behaviour, and most tests walk a table of cases
 * through one function. The fixture pins the date order and today's date, since both are shared
 * state that the date cases depend on.
 */
#include "FormTestSupport.h"

#include "controls/FieldText.h"
#include "core/TextFormsTestSupport.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "forms/PickList.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cstring>

namespace {

class FieldTextTest : public ::testing::Test {
protected:
    // The initializer list saves the date order before the body overwrites it. CreateDate takes
    // day, month and years since 1900, so today becomes 15 June 2020, passed as year 120.
    FieldTextTest() : savedOrder_(IsAmericanDate) {
        InitFormEngineOnce();
        IsAmericanDate = 1;
        SetTodayOverride(CreateDate(15, 6, 2020 - 1900));
    }
    // Both settings outlive the fixture, so they are put back here for the tests that run after
    // it.
    ~FieldTextTest() override {
        IsAmericanDate = savedOrder_;
        SetTodayOverride(std::nullopt);
    }

    static FieldFormat format(int16_t type, uint32_t flags = 0, int32_t maxChars = 15, int32_t maxLines = 0) {
        FieldFormat f;
        f.fieldType = type;
        f.flags = flags;
        f.maxChars = maxChars;
        f.maxLines = maxLines;
        return f;
    }
    static BalType money(const char* text) { return NSString2Bal(QString::fromLatin1(text)); }
    // Turns month-first arguments into CreateDate's day-first order: mdy(1, 5, 2000) calls
    // CreateDate(5, 1, 100).
    static DateType mdy(int m, int d, int y) { return CreateDate(d, m, y - 1900); }

    UsAmountFormats formats;
    WarningRecorder warnings;
    uint8_t savedOrder_;
};

// Conversions and displays of amounts, integers and clear states: text typed into a field holding a value.
TEST_F(FieldTextTest, TypedTextBecomesTheValueOfItsType) {
    // The automatic decimal point is on for the money cases, off for the others.
    struct Case {
        int16_t type;
        uint32_t flags;
        FormFieldValue before;
        const char* typed;
        FormFieldValue after;
        bool changed;
    };
    // Types 65 and 67 show one sign of amount. A 65 field holding -5.00 shows nothing, so empty
    // text or "0" must leave the hidden amount alone, while empty text over a visible 5.00 clears
    // it. A 67 field shows -5.00 as 5.00, so a typed "7" is stored as -7.00. Integers out of range
    // are refused and the old value stays: 99999 does not fit 16 bits, and 2147483648 is one more
    // than 32 bits hold.
    const Case cases[] = {
        {11, 0x1, BalType(DollarType()), "12", money("12.00"), true},
        {11, 0x1, BalType(DollarType()), "12-", money("-12.00"), true},
        {11, 0, BalType(DollarType()), "12", money("0.12"), true}, // the automatic decimal point
        {65, 0, money("-5.00"), "0", money("-5.00"), false},
        {65, 0, money("-5.00"), "", money("-5.00"), false},
        {65, 0, money("5.00"), "", BalType(DollarType()), true},
        {67, 0, money("-5.00"), "7", money("-7.00"), true},
        {67, 0, money("-5.00"), "0", money("-5.00"), false},
        {3, 0x1, int32_t(4), "", int32_t(kFieldNone16), true},
        {3, 0x1, int32_t(4), "0", int32_t(0), true},
        {3, 0, int32_t(4), "12ab", int32_t(4), false},
        {3, 0, int32_t(4), "99999", int32_t(4), false},
        {3, 0, int32_t(4), "-32768", int32_t(-32768), true},
        {10, 0x1, int32_t(4), "", int32_t(kFieldNone32), true},
        {10, 0, int32_t(4), "2147483648", int32_t(4), false},
        {33, 0, int32_t(0), "X", int32_t(2), true},
        {33, 0, int32_t(2), "a", int32_t(0), true},
    };
    for (const Case& c : cases) {
        // Within type 11 the flag 0x1 overrides this setting: "12" becomes 12.00 with the flag and
        // 0.12 without it.
        formats.setAutoDecimal(c.type == 11);
        FormFieldValue value = c.before;
        FieldFormat f = format(c.type, c.flags);
        EXPECT_EQ(ConvertFieldString(value, QString::fromLatin1(c.typed), f), c.changed)
            << "type " << c.type << " \"" << c.typed << "\"";
        // Amounts go through the engine's own comparison, other values through the variant's ==.
        // If the conversion left a different alternative in the variant, std::get throws and the
        // test fails.
        if (const auto* a = std::get_if<BalType>(&c.after))
            EXPECT_EQ(BalPickyCompare(std::get<BalType>(value), *a, false), 0)
                << "type " << c.type << " \"" << c.typed
                << "\": " << Money2NSString(std::get<BalType>(value), 0).toStdString();
        else
            EXPECT_EQ(value, c.after) << "type " << c.type << " \"" << c.typed << "\"";
    }
}

// The result is optional: nullopt, the answer for a value with nothing to show, differs from an
// empty string.
TEST_F(FieldTextTest, ValuesShowAsTheirTypeShowsThem) {
    PickList pick;
    pick.AddItem(3, QStringLiteral("Net 30"));
    struct Case {
        int16_t type;
        uint32_t flags;
        int32_t maxChars;
        FormFieldValue value;
        std::optional<QString> shown;
    };
    // Zero depends on the type: 66 shows "0.00", while an 11 field with a default amount shows
    // nothing. With flag 0x1 an integer 0 is still shown and only the "none" value is blank. Text
    // limits differ too: with maxChars 5, type 79 shows six characters and type 78 five.
    const Case cases[] = {
        {65, 0, 15, money("-5.00"), std::nullopt},
        {66, 0, 15, money("0.00"), QStringLiteral("0.00")},
        {67, 0, 15, money("-5.00"), QStringLiteral("5.00")},
        {68, 0, 15, money("5.00"), std::nullopt},
        {11, 0, 15, BalType(DollarType()), std::nullopt},
        {11, 0, 15, money("-1234.5"), QStringLiteral("-1,234.50")},
        {3, 0x1, 3, int32_t(kFieldNone16), std::nullopt},
        {3, 0x1, 3, int32_t(0), QStringLiteral("0")},
        {10, 0x1, 15, int32_t(kFieldNone32), std::nullopt},
        {7, 0x1, 10, NullDate(), std::nullopt},
        {7, 0, 10, mdy(1, 5, 2000), QStringLiteral("01/05/00")},
        {86, 0, 10, QDate(2000, 1, 5), QStringLiteral("01/05/00")},
        {79, 0, 5, QStringLiteral("abcdefghij"), QStringLiteral("abcdef")},
        {78, 0, 5, QStringLiteral("abcdefghij"), QStringLiteral("abcde")},
        {33, 0, 1, int32_t(2), QStringLiteral("X")},
        {45, 0, 200, int32_t(3), QStringLiteral("Net 30")},
        {6, 0, 41, int32_t(7), QString::fromLatin1(kFieldNoDisplay)}, // the list is not loaded
        {41, 0, 21, QStringLiteral("x"), QString::fromLatin1(kFieldNoDisplay)},
    };
    for (const Case& c : cases) {
        FieldFormat f = format(c.type, c.flags, c.maxChars);
        // The format keeps a plain pointer, so the pick list must outlive it. The type 6 row gets
        // the list as well and still has no display text, because that type takes its text from
        // listItemText.
        f.pickList = &pick;
        EXPECT_EQ(BuildTypedFieldString(c.value, f), c.shown) << "type " << c.type;
    }
}

TEST_F(FieldTextTest, FixedLinesAndListsShowTheirLines) {
    // Four characters by two lines: each line is cut to four and the third line is dropped, giving
    // "firs" and "seco".
    FieldFormat lines = format(9, 0, 4, 2);
    FormFieldValue value = QString();
    EXPECT_TRUE(ConvertFieldString(value, QStringLiteral("first\nsecond\nthird"), lines));
    EXPECT_EQ(std::get<QString>(value), QStringLiteral("firs\nseco"));
    // False means that nothing changed: the typed text is longer, but once cut it equals the value
    // already stored.
    EXPECT_FALSE(ConvertFieldString(value, QStringLiteral("first\nsecond"), lines));
    EXPECT_EQ(BuildTypedFieldString(value, lines), QStringLiteral("firs\nseco"));

    FieldFormat perLine = format(81, 0, 3, 3);
    // This type keeps its lines as a string list inside a QVariant, so the value has to start as
    // that alternative and not as a QString.
    FormFieldValue slots = QVariant(QStringList{});
    EXPECT_TRUE(ConvertFieldString(slots, QStringLiteral("abcd\nef"), perLine));
    EXPECT_EQ(BuildTypedFieldString(slots, perLine), QStringLiteral("abc\nef"));

    // Three slots of six bytes, 18 in all with the literal's own terminator. The zeros that pad a
    // slot are not shown, and the empty last slot adds no line.
    const char bytes[] = "one\0\0\0two\0\0\0\0\0\0\0\0";
    EXPECT_EQ(LinesToNSString(bytes, sizeof bytes, 6, 3), QStringLiteral("one\ntwo"));
    // The byte count wins over the line count: eight bytes hold one full slot and two bytes of the
    // next, so the second line is "tw" although four lines are allowed.
    EXPECT_EQ(LinesToNSString(bytes, 8, 6, 4), QStringLiteral("one\ntw"));

    FieldFormat list = format(6);
    list.listItemText = [](int32_t recNum) -> std::optional<QString> {
        return recNum == 7 ? std::optional<QString>(QStringLiteral("Parent:Child")) : std::nullopt;
    };
    EXPECT_EQ(BuildTypedFieldString(int32_t(7), list), QStringLiteral("Parent:Child"));
    // An item the callback has no text for shows as an empty string, not as nullopt.
    EXPECT_EQ(BuildTypedFieldString(int32_t(32001), list), QString());
}

TEST_F(FieldTextTest, ChecksRefuseBadTextWithTheirWarning) {
    struct Case {
        int16_t type;
        const char* text;
        bool valid;
        int warning; // 0: none
    };
    // Type 3 refuses what does not fit 16 bits but accepts blanks around the number, and type 8
    // takes an exponent. A date may leave out its year. The 'Q' row is refused without a warning,
    // so a caller cannot take silence for acceptance.
    const Case cases[] = {
        {3, "12ab", false, kWarnFieldBadInteger},
        {3, "99999", false, kWarnFieldBadInteger},
        {3, " 42 ", true, 0},
        {8, "1.5e3", true, 0},
        {8, "x", false, kWarnFieldBadInteger},
        {7, "13/45/20", false, kWarnFieldBadDate},
        {7, "6/1", true, 0},
        {53, "Bank:Sub", false, kWarnFieldSubLevelSeparator},
        {54, "A:B", false, kWarnFieldSubLevelSeparator},
        {11, "", true, 0},
        {11, "1.234", false, kWarnTooManyDecimalsMoney},
        {33, "Q", false, 0},
        {33, "*", true, 0},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ValidateFieldString(text, format(c.type), true), c.valid) << c.type << " " << c.text;
        // Taking the warnings also empties the recorder, so the silent check below sees only its
        // own.
        const std::vector<int> shown = warnings.take();
        EXPECT_EQ(shown, c.warning ? std::vector<int>{c.warning} : std::vector<int>{})
            << c.type << " " << c.text;
        // Set again so that the second check starts from the same text, whatever the first did to
        // it.
        text = QString::fromLatin1(c.text);
        // With the last argument false the check must stay silent even for text it refuses.
        ValidateFieldString(text, format(c.type), false);
        EXPECT_TRUE(warnings.take().empty());
    }
    // The account separator has a warning of its own, distinct from the one for a colon in the
    // same type 53.
    QString separated = QStringLiteral("1000 \u2014 Bank");
    EXPECT_FALSE(ValidateFieldString(separated, format(53), true));
    EXPECT_EQ(warnings.take(), std::vector<int>{kWarnFieldAccountSeparator});
}

TEST_F(FieldTextTest, KeyFiltersSwallowChangeOrPassKeys) {
    struct Case {
        int16_t type;
        uint16_t key;
        FieldKeyFilter result;
        uint16_t keyAfter;
        int selStart = 0, selEnd = 0, count = 0;
    };
    // The filter may rewrite the key in place, and does so even when it swallows it: in type 33
    // 'a' comes back as 'A' but Consumed. Type 55 passes Return on as a down arrow, so a caller
    // must use the key as it stands after the call.
    const Case cases[] = {
        {33, 'x', FieldKeyFilter::Pass, 'X'},
        {33, 'a', FieldKeyFilter::Consumed, 'A'},
        {33, FormKey::kTab, FieldKeyFilter::Pass, FormKey::kTab},
        {54, ':', FieldKeyFilter::Consumed, ':'},
        {53, kAccountNumberSeparator, FieldKeyFilter::Consumed, kAccountNumberSeparator},
        {55, FormKey::kReturn, FieldKeyFilter::Pass, FormKey::kDownArrow},
        {11, '-', FieldKeyFilter::Pass, '-', 0, 0, 0},    // a sign at the start
        {11, '-', FieldKeyFilter::Runcalc, '-', 2, 2, 2}, // an operator after "12"
        {11, '-', FieldKeyFilter::Runcalc, '-', 0, 2, 2}, // all selected
        {11, '+', FieldKeyFilter::Runcalc, '+'},
        {11, 'c', FieldKeyFilter::Pass, 'c'},
        {2, ':', FieldKeyFilter::Pass, ':'},
    };
    for (const Case& c : cases) {
        // A copy, because the handler writes to its key argument and the table is const.
        uint16_t key = c.key;
        FieldKeyContext context;
        context.selStart = c.selStart;
        context.selEnd = c.selEnd;
        context.charCount = c.count;
        EXPECT_EQ(FieldEditHandler(key, format(c.type), context), c.result) << c.type << " " << c.key;
        EXPECT_EQ(key, c.keyAfter) << c.type << " " << c.key;
    }
    uint16_t colon = ':';
    // During type-ahead a colon is swallowed unless the list has sub-levels to separate; the
    // second call changes only that flag.
    FieldKeyContext typeAhead;
    typeAhead.typeAhead = true;
    EXPECT_EQ(FieldEditHandler(colon, format(6), typeAhead), FieldKeyFilter::Consumed);
    typeAhead.listHasSubLevels = true;
    EXPECT_EQ(FieldEditHandler(colon, format(6), typeAhead), FieldKeyFilter::Pass);
    uint16_t plus = '+';
    // The table above gets Runcalc for '+' in an otherwise identical context; in the calculator's
    // own entry field the key has to pass through.
    FieldKeyContext entry;
    entry.runcalcEntryField = true;
    EXPECT_EQ(FieldEditHandler(plus, format(11), entry), FieldKeyFilter::Pass);
}

TEST_F(FieldTextTest, DateShortcutsMoveTheDate) {
    struct Case {
        const char* text;
        uint16_t key;
        bool taken;
        const char* after;
    };
    // A shortcut for the start or end of a period moves on when the date is already there: 'r'
    // takes 12/31/26 to 12/31/27, and 'y' takes 01/01/28 to 01/01/27. The apostrophe goes from one
    // month's end to the next, 03/31 to 04/30, and '-' from 03/01/20 lands on leap day. "6/1" gets
    // its year from the pinned today. An unreadable date or an unknown key is not taken and leaves
    // the text alone.
    const Case cases[] = {
        {"", 't', true, "06/15/20"},          {"12/31/26", 'r', true, "12/31/27"},
        {"12/31/27", 'r', true, "12/31/28"},  {"01/01/28", 'y', true, "01/01/27"},
        {"01/01/29", 'y', true, "01/01/28"},  {"03/31/20", '\'', true, "04/30/20"},
        {"03/01/20", '-', true, "02/29/20"},  {"06/17/20", 'w', true, "06/14/20"},
        {"6/1", '+', true, "06/02/20"},       {"13/45/20", '+', false, "13/45/20"},
        {"06/17/20", 'q', false, "06/17/20"},
    };
    for (const Case& c : cases) {
        FieldEditText edit{QString::fromLatin1(c.text), 0, 0};
        EXPECT_EQ(ScrollFieldValue(c.key, format(7, 0, 10), edit), c.taken) << c.text << " " << char(c.key);
        EXPECT_EQ(edit.text, QString::fromLatin1(c.after)) << c.text << " " << char(c.key);
    }
    // Day first: the same shortcut in the other field order.
    IsAmericanDate = 0;
    FieldEditText edit{QStringLiteral("31/12/26"), 0, 0};
    // A capital letter works like the small one.
    EXPECT_TRUE(ScrollFieldValue('R', format(7, 0, 10), edit));
    EXPECT_EQ(edit.text, QStringLiteral("31/12/27"));
    // The selection ends after the last of the eight characters of the new text.
    EXPECT_EQ(edit.selEnd, 8);
}

TEST_F(FieldTextTest, DocumentNumberShortcuts) {
    // With the whole number selected '-' counts down. With only a caret, as below, it is not taken
    // and the text stays, while '+' counts up in that state too.
    FieldEditText all{QStringLiteral("1001"), 0, 4};
    EXPECT_TRUE(ScrollFieldValue('-', format(44, 0, 11), all));
    EXPECT_EQ(all.text, QStringLiteral("1000"));

    FieldEditText caret{QStringLiteral("1001"), 4, 4};
    EXPECT_FALSE(ScrollFieldValue('-', format(44, 0, 11), caret));
    EXPECT_EQ(caret.text, QStringLiteral("1001"));
    EXPECT_TRUE(ScrollFieldValue('+', format(44, 0, 11), caret));
    EXPECT_EQ(caret.text, QStringLiteral("1002"));

    FieldEditText empty{QString(), 0, 0};
    EXPECT_TRUE(ScrollFieldValue('t', format(44, 0, 11), empty));
    // Compared with the string resource itself, so the test does not depend on its wording.
    EXPECT_EQ(empty.text, GetIndNSString(5200, 49));
    EXPECT_TRUE(ScrollFieldValue('+', format(44, 0, 11), empty)); // the to-print word does not count
    EXPECT_EQ(empty.text, GetIndNSString(5200, 49));
    FieldEditText none{QString(), 0, 0};
    EXPECT_FALSE(ScrollFieldValue('*', format(44, 0x1, 11), none));
}

} // namespace
