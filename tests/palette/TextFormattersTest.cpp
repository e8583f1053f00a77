// The two text formatters as plain checks: the tables of what typing and pasting give, the archive keys,
// the object values, and the library's own line splitter.

#include "palette/TextFormatters.h"
#include "palette/FormatterHost.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using palette::LengthLimitFormatter;
using palette::PartialCheck;
using palette::TFAddressFormatter;

// In UTF-8 it takes four bytes, which the byte limit rows below count on: a limit of 9 holds two
// of them (8 bytes), and a third would make 12.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units

// What one check should answer. An unset replacement or message means that none was given, which
// is not the same as an empty text.
struct Expected {
    bool accepted;
    std::optional<QString> replacement;
    std::optional<QString> message;
    int beeps;
};

// EXPECT rather than ASSERT, so a row that fails on one field still reports the other three, and
// the loops go on to the next row. The row's own words name it in the output.
void expectCheck(const PartialCheck& got, const Expected& want, const char* what) {
    EXPECT_EQ(got.accepted, want.accepted) << what;
    EXPECT_EQ(got.replacement, want.replacement) << what;
    EXPECT_EQ(got.message, want.message) << what;
    EXPECT_EQ(got.beeps, want.beeps) << what;
}

// Takes the line limit first, as the rows list it, although the formatter is constructed from the
// characters per line. Swapping the two arguments would still compile, since both are QVariant.
TFAddressFormatter address(QVariant lines, QVariant perLine) {
    TFAddressFormatter f = TFAddressFormatter::initWithMaxLength(perLine);
    f.setMaxLines(lines);
    return f;
}

// The line limit is judged before the line length, and a text that breaks both is cut by lines
// alone: "abcdefgh" keeps its 8 characters although 5 are allowed. Whatever line ends came in, a
// replacement is joined with line feeds, while an accepted text gets no replacement, so its line
// ends stay as they are.
TEST(AddressFormatter, PartialChecks) {
    const QString lines3 = QStringLiteral("The maximum number of lines is 3");
    const QString chars5 = QStringLiteral("The maximum number of characters per line is 5");
    struct Row {
        const char* what;
        QVariant lines, perLine;
        QString proposed;
        Expected want;
    };
    // Limits count code points, not UTF-16 units. The emoji with four x is 5 characters in 6 units
    // and passes a limit of 5; "ab" with two emoji is 4 characters, so a limit of 3 keeps "ab" and
    // one whole pair. "a\nb\nc\n" splits into a, b, c and an empty fourth line, which is why it
    // breaks a limit of 3.
    const Row rows[] = {
        {"three lines are taken", 3, 5, QStringLiteral("a\nb\nc"), {true, {}, {}, 0}},
        {"a line end after the third line is a fourth",
         3,
         5,
         QStringLiteral("a\nb\nc\n"),
         {false, QStringLiteral("a\nb\nc"), lines3, 1}},
        {"CR LF comes back as line feeds",
         3,
         0,
         QStringLiteral("a\r\nb\r\nc\r\nd"),
         {false, QStringLiteral("a\nb\nc"), lines3, 1}},
        {"CR LF comes back as line feeds after a cut",
         0,
         5,
         QStringLiteral("abcdefg\r\nb"),
         {false, QStringLiteral("abcde\nb"), chars5, 1}},
        {"every kind of line end counts",
         3,
         0,
         QStringLiteral("a\rb") + QChar(0x2028) + QStringLiteral("c") + QChar(0x0085) + QStringLiteral("d"),
         {false, QStringLiteral("a\nb\nc"), lines3, 1}},
        {"a line of exactly the limit", 3, 5, QStringLiteral("abcde\nx"), {true, {}, {}, 0}},
        {"one character more is cut",
         3,
         5,
         QStringLiteral("abcdef\nx"),
         {false, QStringLiteral("abcde\nx"), chars5, 1}},
        {"both broken: only the line message",
         3,
         5,
         QStringLiteral("abcdefgh\nb\nc\nd"),
         {false, QStringLiteral("abcdefgh\nb\nc"), lines3, 1}},
        {"characters are code points",
         0,
         5,
         QString(5, QLatin1Char('x')).replace(0, 1, kEmoji),
         {true, {}, {}, 0}},
        {"a pair is never cut through",
         0,
         3,
         QStringLiteral("ab") + kEmoji + kEmoji,
         {false, QStringLiteral("ab") + kEmoji,
          QStringLiteral("The maximum number of characters per line is 3"), 1}},
        {"a lone surrogate is kept as one character",
         0,
         2,
         QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
         {false, QStringLiteral("a") + QChar(0xD800),
          QStringLiteral("The maximum number of characters per line is 2"), 1}},
        {"0 is no limit",
         0,
         0,
         QStringLiteral("a\nb\nc\nd\ne") + QString(100, QLatin1Char('x')),
         {true, {}, {}, 0}},
        {"less than 0 is no limit", -1, -4, QStringLiteral("a\nb\nc\nd\ne"), {true, {}, {}, 0}},
        {"absent numbers are 0", QVariant(), QVariant(), QStringLiteral("a\nb\nc\nd"), {true, {}, {}, 0}},
        {"an empty text has no lines", 1, 1, QString(), {true, {}, {}, 0}},
    };
    // A new formatter for each row, so no limit carries over from the row before.
    for (const Row& row : rows)
        expectCheck(address(row.lines, row.perLine).isPartialStringValid(row.proposed), row.want, row.what);
}

// In these rows the answer depends on how many characters a cut would drop. One too many is
// treated as typing: a beep and no replacement. Two or more are treated as a paste: the text is
// cut to what fits and the message counts the loss, so 13 characters against 10 report 3.
TEST(LengthLimitFormatter, PartialChecks) {
    struct Row {
        const char* what;
        QVariant characters, lines;
        // A plain integer, unlike the two limits above, which may also be absent; 0 sets no byte
        // limit.
        qint64 bytes;
        QString proposed;
        Expected want;
    };
    const QString ten(10, QLatin1Char('a'));
    // Byte rows count UTF-8. Twenty U+00E9 and "ab" are 22 characters but 42 bytes, one over 41,
    // so losing the b would be enough and it only beeps. Fifty of them are 100 bytes: 20 fit in 40
    // bytes, the 21st would need 42, and 30 are reported lost. With "ab\ncd" the cut to 3
    // characters leaves the line feed in, and the second beep stands for the line limit.
    const Row rows[] = {
        {"ten characters are taken", 10, 0, 0, ten, {true, {}, {}, 0}},
        {"an 11th typed character only beeps", 10, 0, 0, ten + QLatin1Char('b'), {false, {}, {}, 1}},
        {"a paste to 13 keeps 10",
         10,
         0,
         0,
         ten + QStringLiteral("bcd"),
         {false, ten, QStringLiteral("3 characters could not be pasted."), 1}},
        {"characters are code points", 3, 0, 0, kEmoji + kEmoji + kEmoji, {true, {}, {}, 0}},
        {"a paste is cut between pairs",
         2,
         0,
         0,
         kEmoji + kEmoji + kEmoji + kEmoji,
         {false, kEmoji + kEmoji, QStringLiteral("2 characters could not be pasted."), 1}},
        {"with 1 line a line feed is refused", 0, 1, 0, QStringLiteral("a\n"), {false, {}, {}, 1}},
        {"only a line feed ends a line", 0, 1, 0, QStringLiteral("a\rb") + QChar(0x2028), {true, {}, {}, 0}},
        {"both limits broken beep twice",
         3,
         1,
         0,
         QStringLiteral("ab\ncd"),
         {false, QStringLiteral("ab\n"), QStringLiteral("2 characters could not be pasted."), 2}},
        {"0 is no limit",
         0,
         0,
         0,
         QString(5000, QLatin1Char('x')) + QStringLiteral("\n\n"),
         {true, {}, {}, 0}},
        {"a negative limit is none",
         -1,
         -1,
         0,
         QString(5000, QLatin1Char('x')) + QStringLiteral("\n\n"),
         {true, {}, {}, 0}},
        {"bytes: a text within the characters but not the bytes",
         41,
         0,
         41,
         QString(20, QChar(0x00E9)) + QStringLiteral("ab"),
         {false, {}, {}, 1}},
        {"bytes: a paste is cut at a character boundary",
         41,
         0,
         41,
         QString(50, QChar(0x00E9)),
         {false, QString(20, QChar(0x00E9)), QStringLiteral("30 characters could not be pasted."), 1}},
        {"bytes: a four-byte character typed past the bytes",
         0,
         0,
         9,
         kEmoji + kEmoji + kEmoji,
         {false, {}, {}, 1}},
        {"bytes: four-byte characters pasted",
         0,
         0,
         9,
         kEmoji + kEmoji + kEmoji + kEmoji,
         {false, kEmoji + kEmoji, QStringLiteral("2 characters could not be pasted."), 1}},
    };
    for (const Row& row : rows) {
        LengthLimitFormatter f = LengthLimitFormatter::initWithMaxLength(row.characters);
        f.setMaximumLines(row.lines);
        f.setMaximumBytes(row.bytes);
        expectCheck(f.isPartialStringValid(row.proposed), row.want, row.what);
        // fits() must agree with the full check on all three limits, whichever way a refused text
        // is answered.
        EXPECT_EQ(f.fits(row.proposed), row.want.accepted) << row.what;
    }
}

TEST(LengthLimitFormatter, AHugePasteIsCheckedInOnePass) {
    // 1 MiB of text with pairs and line feeds: linear work, so this stays well under a second anywhere.
    QString big;
    big.reserve(1 << 20);
    // size() counts UTF-16 units and a round adds six of them (two for the emoji, four for
    // "abc\n") but five characters. The last round may run a few units past the reserved size.
    while (big.size() < (1 << 20))
        big += kEmoji + QStringLiteral("abc\n");
    LengthLimitFormatter f = LengthLimitFormatter::initWithMaxLength(2048);
    const PartialCheck c = f.isPartialStringValid(big);
    // ASSERT, because the next line reads the replacement and an unset optional must not be
    // dereferenced.
    ASSERT_TRUE(c.replacement);
    // Counted in characters, since size() would be larger: every pair in the kept text takes two
    // units.
    EXPECT_EQ(palette::characterCount(*c.replacement), 2048);
    TFAddressFormatter a = address(3, 4);
    // The emoji and "abc" make exactly the 4 characters allowed, so just the line limit cuts, and
    // no line feed is left after the third line. One arg() call fills all three %1 marks.
    EXPECT_EQ(a.isPartialStringValid(big).replacement, QStringLiteral("%1abc\n%1abc\n%1abc").arg(kEmoji));
}

// Both formatters must show the same values the same way, but they differ when an object value is
// asked for without a place to put it.
TEST(TextFormatters, ObjectValues) {
    struct Row {
        const char* what;
        QVariant value;
        std::optional<QString> shown;
    };
    // Numbers lose their fraction toward zero: 12.7 gives 12, not 13, and -3.9 gives -3, not -4.
    // The list has a single text on purpose: QVariant itself would convert such a list to that
    // text, and the formatter must still answer none.
    const Row rows[] = {
        {"a text unchanged", QStringLiteral("12 Pipe Lane"), QStringLiteral("12 Pipe Lane")},
        {"a number as its integer", 12.7, QStringLiteral("12")},
        {"a negative number", -3.9, QStringLiteral("-3")},
        {"an integer", qint64(40), QStringLiteral("40")},
        {"anything else is none", QVariant(QStringList{QStringLiteral("x")}), std::nullopt},
        {"nothing is none", QVariant(), std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TFAddressFormatter().stringForObjectValue(row.value), row.shown) << row.what;
        EXPECT_EQ(LengthLimitFormatter().stringForObjectValue(row.value), row.shown) << row.what;
    }

    QVariant object;
    // Without a place for the result the address formatter answers false; the length limit
    // formatter below answers true to the same call.
    EXPECT_FALSE(TFAddressFormatter().getObjectValue(nullptr, QStringLiteral("x"), nullptr));
    EXPECT_TRUE(TFAddressFormatter().getObjectValue(&object, QStringLiteral("a\nb"), nullptr));
    EXPECT_EQ(object, QVariant(QStringLiteral("a\nb")));

    LengthLimitFormatter limit = LengthLimitFormatter::initWithMaxLength(3);
    EXPECT_TRUE(limit.getObjectValue(nullptr, QStringLiteral("abcdef"), nullptr));
    // Here a text that is too long is cut and taken, not refused: of "ab", the emoji and "def",
    // the first 3 characters stay and the pair remains whole.
    EXPECT_TRUE(
        limit.getObjectValue(&object, QStringLiteral("ab") + kEmoji + QStringLiteral("def"), nullptr));
    EXPECT_EQ(object.toString(), QStringLiteral("ab") + kEmoji);
    // A null text goes in and an empty, non-null text has to come out, still typed as a text. The
    // variable held "ab" and the emoji before, so the checks also show that it was overwritten.
    EXPECT_TRUE(limit.getObjectValue(&object, QString(), nullptr));
    EXPECT_EQ(object.metaType().id(), QMetaType::QString);
    EXPECT_TRUE(object.toString().isEmpty());
    EXPECT_FALSE(object.toString().isNull());
    EXPECT_TRUE(limit.getObjectValue(&object, QStringLiteral("ab"), nullptr));
    EXPECT_EQ(object.toString(), QStringLiteral("ab"));
}

// The key names and their order are fixed here because archives are read back by those names;
// renaming a key would lose the limit stored under it.
TEST(TextFormatters, ArchiveRoundTrip) {
    TFAddressFormatter a;
    a.setMaxLineLength(31);
    a.setMaxLines(4);
    palette::KeyedArchive archive;
    a.encodeWithCoder(archive);
    // ASSERT, since at() below needs both entries to be there.
    ASSERT_EQ(archive.entries().size(), 2);
    EXPECT_EQ(archive.entries().at(0).first, QStringLiteral("MaxLineLength"));
    EXPECT_EQ(archive.entries().at(1).first, QStringLiteral("MaxLines"));
    const TFAddressFormatter back = TFAddressFormatter::initWithCoder(archive);
    EXPECT_EQ(back.maxLineLength(), QVariant(31));
    EXPECT_EQ(back.maxLines(), QVariant(4));

    LengthLimitFormatter l = LengthLimitFormatter::initWithMaxLength(2048);
    l.setMaximumLines(1);
    palette::KeyedArchive limits;
    l.encodeWithCoder(limits);
    ASSERT_EQ(limits.entries().size(), 2);
    EXPECT_EQ(limits.entries().at(0).first, QStringLiteral("MaximumCharacters"));
    EXPECT_EQ(limits.entries().at(1).first, QStringLiteral("MaximumLines"));
    const LengthLimitFormatter lback = LengthLimitFormatter::initWithCoder(limits);
    EXPECT_EQ(lback.maximumCharacters(), QVariant(2048));
    EXPECT_EQ(lback.maximumLines(), QVariant(1));

    // An archive without the keys gives absent numbers: no limits.
    const TFAddressFormatter empty = TFAddressFormatter::initWithCoder(palette::KeyedArchive());
    // An absent number stays absent after reading instead of turning into 0, though both mean no
    // limit.
    EXPECT_FALSE(empty.maxLines().isValid());
    EXPECT_TRUE(empty.isPartialStringValid(QStringLiteral("a\nb\nc\nd")).accepted);
    EXPECT_EQ(TFAddressFormatter::inspectorClassName(), QStringLiteral("TFAddressFormatterInspector"));
    EXPECT_EQ(LengthLimitFormatter::inspectorClassName(), QStringLiteral("LengthLimitFormatterInspector"));
}

// A text with n line ends gives n + 1 lines, so a line end at the very end leaves an empty last
// line. The empty text is the exception and gives no lines at all. CR LF must be matched as a pair
// before CR alone, or "a\r\nb" would gain an empty line.
TEST(TextFormatters, OwnLineSplitter) {
    struct Row {
        const char* what;
        QString text;
        QStringList lines;
    };
    const Row rows[] = {
        {"empty: no lines", QString(), {}},
        {"a and a line feed: a and the empty text", QStringLiteral("a\n"), {QStringLiteral("a"), QString()}},
        {"a single line feed: two empty lines", QStringLiteral("\n"), {QString(), QString()}},
        {"CR LF is one line end", QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"LF CR is two", QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"next line, line and paragraph separators",
         QStringLiteral("a") + QChar(0x0085) + QStringLiteral("b") + QChar(0x2028) + QStringLiteral("c") +
             QChar(0x2029),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(palette::componentsSeparatedByLineSeparators(row.text), row.lines) << row.what;
}

TEST(TextFormatters, HostMessagesAreLocalised) {
    palette::FormatterHost host;
    // The host is asked with the pattern, %d still in it, and the number is filled in afterwards;
    // a translation therefore has to keep the %d. The null text returned for other patterns stands
    // for a missing translation.
    host.localize = [](const QString& english) {
        return english == QStringLiteral("The maximum number of lines is %d")
                   ? QStringLiteral("Lines: %d at most")
                   : QString();
    };
    palette::setFormatterHost(host);
    // A limit of 0 switches off the other check, so each call can produce just the message under
    // test.
    EXPECT_EQ(address(1, 0).isPartialStringValid(QStringLiteral("a\nb")).message,
              QStringLiteral("Lines: 1 at most"));
    // A text the host lacks reads as written.
    EXPECT_EQ(address(0, 1).isPartialStringValid(QStringLiteral("ab")).message,
              QStringLiteral("The maximum number of characters per line is 1"));
    // The host is shared by all formatters, so it is put back to the default or later tests would
    // read these texts. The checks above are EXPECT, which do not leave the test early and skip
    // this.
    palette::setFormatterHost({});
}

} // namespace
