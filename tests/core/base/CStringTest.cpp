/*
 * Checks C string helpers that accept null pointers and bounded forms that cut their result to the
 * destination. Many expectations compare raw bytes with a filler character beyond the text, so
 * that a missing terminator, missing padding or a write past the limit becomes visible. Where a
 * call passes just an array, the bound comes from the array's size.
 */
#include "core/base/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Takes an explicit length because the expected values hold NUL bytes, where a plain C string
// comparison would stop.
std::string bytes(const char* p, std::size_t n) {
    return std::string(p, n);
}
} // namespace

TEST(CStringTest, NullPointersReadAsEmptyAndAreNeverFollowed) {
    EXPECT_EQ(NCstrlen(nullptr), 0u);
    EXPECT_EQ(NCstrcmp(nullptr, nullptr), 0);
    EXPECT_EQ(NCstrcmp(nullptr, ""), 0);
    EXPECT_LT(NCstrcmp(nullptr, "a"), 0);
    EXPECT_GT(NCstrcmp("a", nullptr), 0);
    EXPECT_LT(NCstrncmp(nullptr, "a", 1), 0);
    EXPECT_EQ(NCstrncasecmp("ABC", "abd", 2), 0);
    EXPECT_GT(NCstrncasecmp("a", nullptr, 3), 0);

    const char* none = nullptr;
    EXPECT_EQ(NCstrchr(none, 'a'), nullptr);
    EXPECT_EQ(NCstrrchr(none, 'a'), nullptr);
    EXPECT_EQ(NCstrstr("abc", nullptr), nullptr);
    EXPECT_EQ(NCstrstr(none, "a"), nullptr);
    EXPECT_EQ(NCstrpbrk(none, "a"), nullptr);
    EXPECT_EQ(NCstrcasestr("abc", nullptr), nullptr);
    EXPECT_EQ(NCstrtok(nullptr, nullptr), nullptr);

    const char* s = "abcabc";
    EXPECT_EQ(NCstrrchr(s, 'b'), s + 4);
    EXPECT_EQ(NCstrcasestr(s, "CA"), s + 2);
    // The match occupies offsets 2 and 3, so a limit of 3 characters cuts it off and a limit of 4
    // admits it.
    EXPECT_EQ(NCstrnstr(s, "ca", 3), nullptr);
    EXPECT_EQ(NCstrnstr(s, "ca", 4), s + 2);
}

TEST(CStringTest, BoundedCopiesNeverWritePastTheDestination) {
    char dst[8];
    std::memset(dst, 'x', sizeof dst);
    std::strcpy(dst, "keep");
    EXPECT_EQ(NCstrlcpy(dst, nullptr, 8), 4u); // null source: untouched, answers its length
    EXPECT_STREQ(dst, "keep");
    EXPECT_EQ(NCstrlcpy(nullptr, nullptr, 8), 0u);
    EXPECT_EQ(NCstrlcat(dst, nullptr, 8), 4u);

    char guard[12];
    std::memset(guard, '#', sizeof guard);
    // Size 6 leaves room for five characters and the NUL; the six '#' behind them must survive.
    EXPECT_EQ(NCstrlcpy(guard, "0123456789", 6), 10u); // the full length: the caller sees the cut
    EXPECT_EQ(bytes(guard, 12), std::string("01234\0######", 12));
    // Five characters are present and three are offered, so the answer is 8, while size 8 has room
    // for seven and the 'c' is dropped.
    EXPECT_EQ(NCstrlcat(guard, "abc", 8), 8u);
    EXPECT_EQ(bytes(guard, 12), std::string("01234ab\0####", 12));

    char small[5];
    // Five bytes hold four characters and the NUL. The append that follows finds the array full
    // and leaves it as it is.
    NCstrcpy_UNSAFE(small, "too long");
    EXPECT_STREQ(small, "too ");
    NCstrcat_UNSAFE(small, "x");
    EXPECT_STREQ(small, "too ");
    std::strcpy(small, "ab");
    // The last argument limits the characters taken from the source, the second the whole buffer.
    // Here the count of 1 stops the copy; in the next call the buffer does, after a single 'd'.
    NCstrncat(small, sizeof small, "cdef", 1);
    EXPECT_STREQ(small, "abc");
    NCstrncat(small, sizeof small, "def", 3);
    EXPECT_STREQ(small, "abcd");

    char pad[4] = {'z', 'z', 'z', 'z'};
    // The count of 3 is filled up with NULs, and the fourth byte is not touched.
    NCstrncpy(pad, "a", 3);
    EXPECT_EQ(bytes(pad, 4), std::string("a\0\0z", 4));
}

// 0xE9 sorts before 'z' (122), which matches reading it as a signed char, -23; as an unsigned 233
// it would sort after. Results are exactly -1, 0 or 1.
TEST(CStringTest, CaseInsensitiveComparisonsOrderHighBytesFirst) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t n;
        int expected;
    } cases[] = {
        {"ABC", "abc", 99, 0}, {"abc", "abd", 99, -1},        {"abd", "ABC", 99, 1}, {"abcX", "abcY", 3, 0},
        {"ab", "abc", 99, -1}, {"\xE9t\xE9", "zeta", 99, -1}, {nullptr, "", 99, 0},  {"a", nullptr, 99, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strnicmp(c.a, c.b, c.n), c.expected)
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
        // 99 exceeds the length of the strings here and so stands for no limit, where stricmp must
        // agree. The row with limit 3 is left out because its strings differ at the fourth
        // character.
        if (c.n == 99) {
            EXPECT_EQ(stricmp(c.a, c.b), c.expected);
        }
    }
}

TEST(CStringTest, SearchHelpersTreatEmptyArgumentsAsSpecified) {
    const char* s = "Hello World";
    EXPECT_EQ(StrStr(s, ""), s);
    EXPECT_EQ(StrStr("", "a"), nullptr);
    EXPECT_EQ(StrStr(s, "World"), s + 6);

    // The text to look for comes first and the text searched second, without regard to case. An
    // empty search text is found in anything.
    EXPECT_TRUE(MidStrCompare("", "anything"));
    EXPECT_FALSE(MidStrCompare("a", ""));
    EXPECT_TRUE(MidStrCompare("WORLD", s));
    EXPECT_FALSE(MidStrCompare("worlds", s));

    EXPECT_EQ(GlueCompare("apple", "APPLE"), 0);
    EXPECT_EQ(GlueCompare("apple", "Banana"), -1);
    EXPECT_EQ(GlueCompare("banana", "Apple"), 1);
}

TEST(CStringTest, NSStringCompareNullsAndPrefixMode) {
    for (int mode : {0, 1}) {
        EXPECT_EQ(NSStringCompare(QString(), QString(), mode), 0);
        EXPECT_EQ(NSStringCompare(QString(), QStringLiteral("a"), mode), -1);
        EXPECT_EQ(NSStringCompare(QStringLiteral("a"), QString(), mode), 1);
    }
    // Prefix mode is satisfied once the two letters of "ab" match; in mode 0 the shorter string
    // sorts first, giving -1.
    EXPECT_EQ(NSStringCompare(QStringLiteral("ab"), QStringLiteral("ABCD"), kNSStringComparePrefix), 0);
    EXPECT_NE(NSStringCompare(QStringLiteral("abx"), QStringLiteral("ABCD"), kNSStringComparePrefix), 0);
    EXPECT_EQ(NSStringCompare(QStringLiteral("ab"), QStringLiteral("AB"), 0), 0);
    EXPECT_EQ(NSStringCompare(QStringLiteral("ab"), QStringLiteral("ABCD"), 0), -1);
}

TEST(CStringTest, InPlaceEdits) {
    char a[] = "a-b--c-";
    EXPECT_STREQ(StripChars(a, '-'), "abc");
    char b[] = "a.b.c";
    EXPECT_STREQ(ReplaceChar(b, '.', '/'), "a/b/c");
    // A line feed is removed only directly after a carriage return, so the lone one at the end
    // stays.
    char c[] = "one\r\ntwo\r\rthree\n";
    EXPECT_STREQ(StrDOSToMac(c), "one\rtwo\r\rthree\n");
    char d[] = "MiXeD 1";
    EXPECT_STREQ(StrLower(d), "mixed 1");
    EXPECT_STREQ(StrToUpper(d, 3), "MIXed 1");
    EXPECT_STREQ(StrUpper(d), "MIXED 1");
    char e[] = "abcd";
    EXPECT_STREQ(strrev(e), "dcba");
    EXPECT_EQ(strrev(nullptr), nullptr);
}

TEST(CStringTest, StrNCpy2EndCharStopsAtTheEndCharAndPads) {
    char dst[6];
    std::memset(dst, '#', sizeof dst);
    // Copying stops before ';', the rest of the count of 4 is filled with NULs and one more NUL
    // follows at index 4. The destination therefore needs count + 1 bytes, and index 5 keeps its
    // '#'.
    StrNCpy2EndChar(dst, "AB;CD", ';', 4);
    EXPECT_EQ(bytes(dst, 6), std::string("AB\0\0\0#", 6));

    std::memset(dst, '#', sizeof dst);
    StrCpy2EndChar(dst, "ABCDEFGH", ';'); // unbounded form, cut by the array
    EXPECT_EQ(bytes(dst, 6), std::string("ABCDE\0", 6));

    std::memset(dst, '#', sizeof dst);
    StrNCpy2EndChar(dst, 4, "ABCDEF", ';', 10); // the count is cut to the size
    EXPECT_EQ(bytes(dst, 6), std::string("ABC\0##", 6));
}

TEST(CStringTest, StrMacToDOSChecksRoomBeforeExpanding) {
    char s[8] = "a\rb";
    EXPECT_FALSE(StrMacToDOS(s, 4)); // "a\r\nb" and its NUL need 5 bytes
    EXPECT_STREQ(s, "a\rb");
    EXPECT_TRUE(StrMacToDOS(s, 5));
    EXPECT_STREQ(s, "a\r\nb");

    char t[16] = "\r\rx\r";
    EXPECT_TRUE(StrMacToDOS(t));
    EXPECT_STREQ(t, "\r\n\r\nx\r\n");
}

TEST(CStringTest, StrRStripPadsTheFieldOnlyWhenShorter) {
    char s[9] = "Smith   ";
    // The three trailing spaces go, and the freed part of the 8-byte field is filled with NULs.
    StrRStrip(s, ' ', 8);
    EXPECT_EQ(bytes(s, 9), std::string("Smith\0\0\0\0", 9));

    char t[6] = "Smith";
    StrRStrip(t, ' ', 5);
    EXPECT_STREQ(t, "Smith");
    EXPECT_EQ(StrRStrip(nullptr, ' ', 5), nullptr);
}

TEST(CStringTest, NumbersToText) {
    char buf[40];
    struct Case {
        int32_t value;
        int radix;
        const char* expected;
    } cases[] = {
        {-255, 16, "-FF"}, {0, 10, "0"}, {INT32_MIN, 10, "-2147483648"}, {35, 36, "Z"}, {5, 2, "101"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TFitoa(c.value, buf, c.radix), c.expected);

    char tiny[3];
    // The text is cut from the right: "-FF" needs four bytes, so three hold "-F".
    EXPECT_STREQ(TFitoa(-255, tiny, 16), "-F");

    char l[12], s7[7], s6[6];
    EXPECT_STREQ(LongToStr(l, INT32_MIN), "-2147483648");
    EXPECT_STREQ(ULongToStr(l, 4294967295u), "4294967295");
    EXPECT_STREQ(ShortToStr(s7, -32768), "-32768");
    EXPECT_STREQ(ShortToStr(s6, -32768), "-3276"); // cut to the buffer, never past it
    EXPECT_STREQ(UShortToStr(s6, 65535), "65535");
    EXPECT_STREQ(IntToStr(buf, -7), "-7");
    EXPECT_STREQ(UIntToStr(buf, 7), "7");
}

TEST(CStringTest, CatStringsJoinsUpToTheFirstNull) {
    int32_t length = -1;
    TFBlock<char> joined = CatStrings(&length, ',', {"ab", "c", nullptr, "ignored"});
    ASSERT_TRUE(joined);
    // The separator follows each joined string, the last one included, which makes the length 5.
    // The null ends the list, so "ignored" is not reached.
    EXPECT_STREQ(joined.get(), "ab,c,");
    EXPECT_EQ(length, 5);

    // A list that starts with null still yields an allocated block holding an empty string, not a
    // null block.
    TFBlock<char> empty = CatStrings(&length, ',', {nullptr});
    ASSERT_TRUE(empty);
    EXPECT_STREQ(empty.get(), "");
    EXPECT_EQ(length, 0);
}
