/*
 * Pins down the string helpers: C strings, length-prefixed byte strings and Mac Roman bytes turned
 * into QString, then comparison, searching, trimming, line splitting, UTF-8 limits and streaming.
 * The conversions intern their results in a cache that outlives a single call, so the first test
 * clears it before counting hits. The default QLocale is process-wide too, and the test that
 * changes it puts it back. Several checks tell an empty QString from a null one, because EXPECT_EQ
 * treats the two as equal.
 */
#include "core/base/StringExt.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace StringExt;

namespace {
// QString copies share one buffer until one is modified, so equal data pointers mean that both
// came from the same stored string; == would only compare the text.
bool sameObject(const QString& a, const QString& b) {
    return a.constData() == b.constData();
}

struct Money : Streamable {
    void puton(QString& stream) const override { stream += QStringLiteral("$5.00"); }
};
} // namespace

TEST(StringExtTest, BridgesInternEqualTextsUntilTheCacheIsCleared) {
    clearCache();
    // Two arrays with the same text at different addresses: a hit can then come only from the
    // contents, not from the pointer.
    char first[] = "Checking";
    char second[] = "Checking";
    const uint64_t hits = cacheHits();
    const QString a = stringWithCharString(first);
    const QString b = stringWithCharString(second);
    EXPECT_EQ(a, QStringLiteral("Checking"));
    EXPECT_TRUE(sameObject(a, b));
    EXPECT_EQ(cacheHits(), hits + 1);

    const uint8_t str255[] = {8, 'C', 'h', 'e', 'c', 'k', 'i', 'n', 'g'};
    EXPECT_TRUE(sameObject(stringWithStr255(str255), a));
    EXPECT_TRUE(sameObject(stringWithCharString("Checking account", 8), a));

    clearCache();
    EXPECT_EQ(cacheSize(), 0);
    // The variable a still owns the old buffer, so the new string cannot be given the same address
    // by chance.
    const QString c = stringWithCharString(first);
    EXPECT_EQ(c, a);
    EXPECT_FALSE(sameObject(c, a));
}

TEST(StringExtTest, BridgesGiveEmptyStringsForMissingInputAndFallBackToMacRoman) {
    for (const QString& s :
         {stringWithCharString(nullptr), stringWithCharString(""), stringWithCharString("abc", 0),
          stringWithCharString(nullptr, 3), stringWithStr255(nullptr),
          stringWithStr255(reinterpret_cast<const uint8_t*>("\0x"))}) {
        EXPECT_TRUE(s.isEmpty());
        EXPECT_FALSE(s.isNull());
    }
    EXPECT_EQ(stringWithCharString("Caf\xC3\xA9"), QString::fromUtf8("Caf\xC3\xA9"));
    // 0x8E is é and 0xA5 a bullet in Mac Roman; neither is valid UTF-8 here.
    EXPECT_EQ(stringWithCharString("Caf\x8E \xA5"), QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\xA2"));
    EXPECT_EQ(fromMacRoman("\xE9\xDB\xF0", 3), QString::fromUtf8("\xC3\x88\xE2\x82\xAC\xEF\xA3\xBF"));
}

TEST(StringExtTest, Str255ValueCutsAtTheLengthByteAndTheBuffer) {
    uint8_t buf[256];
    Str255Value(QString::fromUtf8("D\xC3\xA9j\xC3\xA0"), buf);
    // The length byte counts UTF-8 bytes, not characters: 1 + 2 + 1 + 2 = 6 for four letters.
    EXPECT_EQ(buf[0], 6);
    EXPECT_EQ(stringWithStr255(buf), QString::fromUtf8("D\xC3\xA9j\xC3\xA0"));

    Str255Value(QString(300, QLatin1Char('x')), buf);
    EXPECT_EQ(buf[0], 255);
    // Four bytes leave room for the length and three characters, so c lands in the last byte and
    // no terminator follows.
    uint8_t small[4] = {9, 9, 9, 9};
    Str255Value(QStringLiteral("abcdef"), small, sizeof small);
    EXPECT_EQ(small[0], 3);
    EXPECT_EQ(small[3], 'c');
    Str255Value(QStringLiteral("abc"), nullptr); // nothing happens
}

TEST(StringExtTest, NumericCompareComparesDigitRunsByValue) {
    // Digit runs compare as numbers, so a007 equals a7, and 10 beats 9 before the x is reached.
    // Letters compare by code, so case counts: B is 66, a is 97.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Item 9", "Item 10", -1}, {"Item 10", "Item 9", 1}, {"a007", "a7", 0},
        {"a2b", "a2c", -1},        {"abc", "ab", 1},         {"", "", 0},
        {"10", "9x", 1},           {"B", "a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numericCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " / " << c.b;

    // The separator comes from the default locale, so that is fixed here. With it 1,000 reads as
    // 1000; without it the run 1 would lose to 999.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(numericCompareStringWithThouSep(QStringLiteral("1,000"), QStringLiteral("999")), 1);
    EXPECT_EQ(numericCompareStringWithThouSep(QStringLiteral("1,000"), QStringLiteral("1000")), 0);
    QLocale::setDefault(QLocale::system());
}

TEST(StringExtTest, SearchesAnswerMinusOneWhenAbsent) {
    const QString s = QStringLiteral("abcabc");
    EXPECT_EQ(firstLocationOf(s, QStringLiteral("bc")), 1);
    // The search begins after the given index: the match at 1 is passed over and the one at 4
    // found, so a previous answer can be handed back to get the next.
    EXPECT_EQ(firstLocationOf(s, QStringLiteral("bc"), 1), 4);
    EXPECT_EQ(firstLocationOf(s, QStringLiteral("c"), 5), -1); // from the last character: nothing
    EXPECT_EQ(firstLocationOf(s, QStringLiteral("x")), -1);
    // QString::indexOf would find an empty text at 0; here it counts as absent.
    EXPECT_EQ(firstLocationOf(s, QString()), -1);
    EXPECT_TRUE(containsSubstring(s, QStringLiteral("ca")));
    EXPECT_FALSE(containsSubstring(s, QStringLiteral("cb")));
    EXPECT_TRUE(containsCharacter(s, QLatin1Char('c')));
    EXPECT_FALSE(containsCharacter(s, QLatin1Char('d')));
}

TEST(StringExtTest, TrimmingAndSuffixes) {
    EXPECT_EQ(stringByDeletingSuffix(QStringLiteral("report.pdf.pdf"), QStringLiteral(".pdf")),
              QStringLiteral("report.pdf"));
    EXPECT_EQ(stringByDeletingSuffix(QStringLiteral("report"), QStringLiteral(".pdf")),
              QStringLiteral("report"));
    EXPECT_EQ(stringByTruncatingWhiteSpace(QStringLiteral("  a b \t\r\n")), QStringLiteral("  a b"));
    EXPECT_EQ(stringByTrimmingWhitespace(QStringLiteral("\n a b \t")), QStringLiteral("a b"));
    const QString blank = stringByTruncatingWhiteSpace(QStringLiteral(" \n "));
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_FALSE(blank.isNull());
    EXPECT_FALSE(notJustWhiteSpace(QStringLiteral(" \t\n")));
    EXPECT_TRUE(notJustWhiteSpace(QStringLiteral(" x ")));
    EXPECT_FALSE(hasValue(QString()));
}

TEST(StringExtTest, FakeEntityTokensCountAsTheirCharacter) {
    // The nine characters of the AmP token count as one: A, the token and B make 3.
    EXPECT_EQ(lengthWithoutFakeAmpersandEntries(QStringLiteral("AzXzAmPzXzB")), 3);
    // The QuOt tokens add nothing, unlike the other tokens tested here: only h and i are counted.
    EXPECT_EQ(lengthWithoutFakeAmpersandEntries(QStringLiteral("zXzQuOtzXzhizXzQuOtzXz")), 2);
    EXPECT_EQ(lengthWithoutFakeAmpersandEntries(QStringLiteral("zXzLtzXzbzXzGtzXz zXzApOszXz")), 5);
    EXPECT_EQ(
        stringByRetainingOnlyCharactersIn(QStringLiteral("(555) 123-4567"), QStringLiteral("0123456789")),
        QStringLiteral("5551234567"));
}

TEST(StringExtTest, ParamStringReplacesOnePlaceholderPerArgument) {
    const QString text = QStringLiteral("Pay %1 to %2");
    EXPECT_EQ(stringFromParamString(text, {QStringLiteral("10"), QStringLiteral("Ann")}),
              QStringLiteral("Pay 10 to Ann"));
    EXPECT_EQ(stringFromParamString(text, {}), text);
    EXPECT_EQ(stringFromParamString(QStringLiteral("%2 %1 %1"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("b a a"));
}

TEST(StringExtTest, LineOperations) {
    EXPECT_EQ(componentsSeparatedByLineSeparators(QStringLiteral("a\r\nb\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
    // E2 80 A8 is U+2028. The literal is split because a c right after A8 would be taken as
    // another hex digit.
    EXPECT_EQ(componentsSeparatedByLineSeparators(QString::fromUtf8("a\rb\xE2\x80\xA8"
                                                                    "c")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(componentsSeparatedByLineSeparators(QString()).isEmpty());
    EXPECT_EQ(componentsSeparatedByLineSeparators(QStringLiteral("\r\r")),
              (QStringList{QString(), QString(), QString()}));

    EXPECT_EQ(firstLine(QStringLiteral("ab\ncd")), QStringLiteral("ab"));
    // A text that begins with a break comes back whole, break included, not as an empty line.
    EXPECT_EQ(firstLine(QStringLiteral("\nab")), QStringLiteral("\nab"));
    EXPECT_EQ(firstLine(QStringLiteral("ab")), QStringLiteral("ab"));
    EXPECT_EQ(line(QStringLiteral("a\nb\nc"), 1), QStringLiteral("b"));
    EXPECT_EQ(line(QStringLiteral("a\nb"), 2), QString());
    EXPECT_EQ(numLines(QStringLiteral("a\nb\n")), 3);
    EXPECT_EQ(numLines(QStringLiteral("ab")), 1);
}

TEST(StringExtTest, ValuesOfStrings) {
    EXPECT_EQ(UTF8BytesLength(QString::fromUtf8("\xE2\x82\xAC"
                                                "1")),
              4);
    EXPECT_TRUE(stringIsAllDecimalDigits(QStringLiteral("0123")));
    // Vacuously true: a caller that needs a number has to test for empty text itself.
    EXPECT_TRUE(stringIsAllDecimalDigits(QString()));
    EXPECT_FALSE(stringIsAllDecimalDigits(QStringLiteral("12.3")));
    EXPECT_FALSE(stringIsAllDecimalDigits(QStringLiteral("-1")));

    // The result keeps the low 16 bits: 70000 - 65536 = 4464. The last case gives -1 rather than
    // the wrapped -6145, which fits a value first clamped to 2147483647, whose low 16 bits are all
    // set.
    struct Case {
        const char* text;
        int16_t expected;
    } cases[] = {{"  42abc", 42},   {"-7", -7},      {"+3", 3},          {"x1", 0},
                 {"32768", -32768}, {"70000", 4464}, {"99999999999", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(shortValue(QString::fromLatin1(c.text)), c.expected) << c.text;

    // Two bytes plus a zero, two bytes plus a zero, and a closing zero make 7. The length is
    // passed because the first zero would otherwise end the literal early.
    EXPECT_EQ(bufferWithNULLSeparatedStrings({QStringLiteral("ab"), QString::fromUtf8("\xC3\xA9")}),
              QByteArray("ab\0\xC3\xA9\0\0", 7));
    EXPECT_EQ(bufferWithNULLSeparatedStrings({}), QByteArray("\0", 1));
    EXPECT_EQ(stringWithSeparatorAndStrings(QStringLiteral(", "), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a, b"));
    EXPECT_FALSE(stringWithSeparatorAndStrings(QStringLiteral(","), {}).isNull());
    EXPECT_FALSE(stringOrEmptyString(QString()).isNull());
    EXPECT_FALSE(stringOrEmptyString(static_cast<const QString*>(nullptr)).isNull());
}

TEST(StringExtTest, CutUtf8BytesKeepsWholeCharactersWithinTheBytes) {
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Half of a surrogate pair has no valid UTF-8 form; the cases below count it as 3 bytes, so
    // together with the a it needs 4.
    const QString loneHigh(QChar(0xD83D));
    // A character that would cross the limit is dropped whole: of two 4-byte smiles only one fits
    // 7 bytes, and of four euros three fit 11 (9 bytes, the next would reach 12).
    struct Case {
        QString text;
        int bytes;
        QString expected;
    } cases[] = {
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("abc"), 2, QStringLiteral("ab")},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), -1, QString()},
        {QString(), 5, QString()},
        {QStringLiteral("ab") + euro, 4, QStringLiteral("ab")}, // in the middle of a 3-byte character
        {QStringLiteral("ab") + euro, 5, QStringLiteral("ab") + euro},
        {QString::fromUtf8("a\xC3\xA9"), 2, QStringLiteral("a")},
        {QString::fromUtf8("a\xC3\xA9"), 3, QString::fromUtf8("a\xC3\xA9")},
        {QStringLiteral("a") + smile, 4, QStringLiteral("a")}, // a surrogate pair is never halved
        {QStringLiteral("a") + smile, 5, QStringLiteral("a") + smile},
        {smile + smile, 7, smile},
        {euro + euro + euro + euro, 12, euro + euro + euro + euro},
        {euro + euro + euro + euro, 11, euro + euro + euro},
        {QStringLiteral("a") + loneHigh + QStringLiteral("b"), 3, QStringLiteral("a")},
        {QStringLiteral("a") + loneHigh + QStringLiteral("b"), 4, QStringLiteral("a") + loneHigh},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutUtf8Bytes(c.text, c.bytes), c.expected) << c.text.toStdString() << " " << c.bytes;
}

TEST(StringExtTest, PutonAppendsStringsStreamablesAndValues) {
    QString s = stringForStreaming();
    // The null variant and the one holding a list add nothing; the rest append Total, $5.00 and 3
    // without separators.
    putonObjects(s, QStringLiteral("Total"), QVariant(), Money(), QVariant(3),
                 QVariant::fromValue(QStringList{}));
    EXPECT_EQ(s, QStringLiteral("Total$5.003"));
    puton(s, s); // the stream itself is not appended to itself
    EXPECT_EQ(s, QStringLiteral("Total$5.003"));
    putonComma(putonSpace(s));
    EXPECT_EQ(s, QStringLiteral("Total$5.003 ,"));
    EXPECT_EQ(stringForStreamingWithObjects(QStringLiteral("a"), "b", Money()), QStringLiteral("ab$5.00"));
}

TEST(StringExtTest, NumberRunsShowARunOfThreeOrMoreByItsEnds) {
    // Runs of two are still listed singly, so 9, 10 keeps its comma while 3, 4, 5, 6 shrinks to
    // 3-6. The inputs are ascending and free of duplicates.
    const struct {
        std::vector<qint64> numbers;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{7}, "7"},
        {{7, 8}, "7, 8"},
        {{7, 8, 9}, "7-9"},
        {{1, 3, 4, 5, 6, 9, 10, 12}, "1, 3-6, 9, 10, 12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberRunsText(c.numbers).toStdString(), c.text);
}
