/*
 * Checks the search for a postal code in a five line address, along with helpers that join the
 * lines and test them for content. The search goes from the last line upwards and fills a
 * ZipCodeInfo with the code, its kind and the line's index counted from zero. When nothing is
 * found, the same structure comes back cleared.
 */
#include "core/values/Address.h"

#include <array>

#include <gtest/gtest.h>

namespace {

using Lines = std::array<QString, 5>;

TEST(AddressTest, PostalCodesFromTheEndOfTheAddress) {
    struct Row {
        const char* line;
        bool normalise;
        int kind; // -1: no code
        const char* code;
    };
    // With the flag set, Canadian and British codes get a single space in the middle, whether
    // typed with a dash or run together; the American extension keeps its separator. Five digits
    // may follow letters directly, as in Box62704, but not another digit, as in 162704. Nine
    // digits in a row are no code either.
    const Row rows[] = {
        {"Springfield, IL 62704", false, kZipUS, "62704"},
        {"Springfield IL 62704-1234", false, kZipUS, "62704-1234"},
        {"Springfield IL 62704 1234", true, kZipUS, "62704 1234"},
        {"Springfield IL 627041234", false, -1, ""},
        {"Toronto ON M5V 2T6", false, kZipCanada, "M5V 2T6"},
        {"Toronto ON M5V-2T6", true, kZipCanada, "M5V 2T6"},
        {"Toronto ON M5V-2T6", false, kZipCanada, "M5V-2T6"},
        {"Toronto ON M5V2T6", true, kZipCanada, "M5V 2T6"},
        {"Toronto ON M5V2T6", false, kZipCanada, "M5V2T6"},
        {"London SW1A 1AA", true, -1, ""},
        {"Croydon CR2 6XH", false, kZipUK, "CR2 6XH"},
        {"Croydon CR26XH", true, kZipUK, "CR2 6XH"},
        {"Doncaster DN55 1PT", false, kZipUK, "DN55 1PT"},
        {"Doncaster DN55-1PT", true, kZipUK, "DN55 1PT"},
        {"62704", false, kZipUS, "62704"},
        {"Box62704", false, kZipUS, "62704"},
        {"Box 162704", false, -1, ""},
        {"62704, USA", false, -1, ""},
        {"12 Main Street", false, -1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // The three remaining lines are empty, so the search has to pass them before it reaches
        // index 1.
        Lines lines{QStringLiteral("Acme"), QString::fromUtf8(r.line)};
        ZipCodeInfo info;
        // A leftover value shows that the call resets the kind even when it finds no code.
        info.kind = 7;
        const bool found = ExtractZipCode(lines, &info, r.normalise);
        EXPECT_EQ(found, r.kind >= 0);
        EXPECT_STREQ(info.code, r.code);
        EXPECT_EQ(info.kind, r.kind >= 0 ? r.kind : 0);
        EXPECT_EQ(info.line, r.kind >= 0 ? 1 : 0);
        EXPECT_EQ(info.reserved, 0);
    }
}

TEST(AddressTest, SearchRunsFromTheLastLineAndStopsAtAComma) {
    ZipCodeInfo info;
    Lines lines{QStringLiteral("Acme Corp"), QStringLiteral("12 Main Street"),
                QStringLiteral("Springfield, IL 62704")};
    ASSERT_TRUE(ExtractZipCode(lines, &info, true));
    EXPECT_STREQ(info.code, "62704");
    EXPECT_EQ(info.line, 2);

    // A later line with a code wins over an earlier one.
    lines = {QStringLiteral("PO Box 10001"), QStringLiteral("Toronto ON M5V 2T6")};
    // The five digits in the first line would count as a code too, but the last line is read
    // first.
    ASSERT_TRUE(ExtractZipCode(lines, &info, true));
    EXPECT_EQ(info.kind, kZipCanada);
    EXPECT_EQ(info.line, 1);

    // A comma after the code ends the whole search: the line above is not looked at.
    lines = {QStringLiteral("Springfield IL 62704"), QStringLiteral("62704, USA")};
    EXPECT_FALSE(ExtractZipCode(lines, &info, true));
    EXPECT_STREQ(info.code, "");

    // Text outside ASCII is no part of a code.
    lines = {QString::fromUtf8("Z\xC3\xBCrich 80010")};
    ASSERT_TRUE(ExtractZipCode(lines, &info, false));
    EXPECT_STREQ(info.code, "80010");
    // The literal is split because the letter a after the escape would be read as another
    // hexadecimal digit.
    lines = {QString::fromUtf8("Montr\xC3\xA9"
                               "al H2X 1Y4")};
    ASSERT_TRUE(ExtractZipCode(lines, &info, false));
    EXPECT_STREQ(info.code, "H2X 1Y4");
}

TEST(AddressTest, JoinedTextEmptinessAndDigits) {
    Lines lines{QStringLiteral("A"), QString(), QStringLiteral("B  "), QString(), QStringLiteral("")};
    // Empty lines are skipped and the spaces after B are trimmed, so no blank line or trailing
    // break remains.
    EXPECT_EQ(AddressAsString(lines), "A\nB");
    EXPECT_FALSE(AddressIsEmpty(lines));
    EXPECT_TRUE(AddressIsEmpty(Lines{}));
    EXPECT_EQ(AddressAsString(Lines{}), "");
    // The space passes and the digit fails, and an empty text passes as well.
    EXPECT_TRUE(IsPureAlpha("Suite B"));
    EXPECT_FALSE(IsPureAlpha("Suite 2"));
    EXPECT_TRUE(IsPureAlpha(""));
}

} // namespace
