/*
 * Checks the reading and writing of tab or comma separated interchange text from the bottom up:
 * bytes to lines, lines to fields, fields to typed values, then whole lines through FormatState.
 * The value tests also send written dates, texts and amounts back through the reader, which holds
 * the two directions to each other. The state tests feed lines into one FormatState, where a
 * definition line changes how later data lines are read, so their steps can't be reordered. The
 * last tests cover the builder of test files and two lookup containers of the import.
 */
#include "exchange/InterchangeFormat.h"
#include "core/base/DateType.h"
#include "core/base/SystemMetrics.h"
#include "exchange/ImportCommand.h"
#include "exchange/support/LxfBuilder.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

using namespace exchange;
using exchangetest::LxfBuilder;

namespace {

// A tiny vocabulary of our own, so that the program's keyword texts can change freely.
MemoryKeywordTables tinyTables() {
    // Line type 5 has the default columns 9, 12 and 13; its other fields come into play when a
    // definition line such as "!ACC\tF\tN" names them. The state tests count on these numbers and
    // on BANK being 2.
    MemoryKeywordTables t;
    const std::vector<FieldKeyword> fields{
        {9, "N", kValueText},      {12, "K", kValueAccountType}, {13, "D", kValueText},
        {7, "DT", kValueDate},     {16, "F", kValueFlag},        {24, "AMT", kValueMoney},
        {56, "Q", kValueQuantity}, {38, "CL", kValueCleared},    {10, "NUM", kValueShort}};
    t.setLine(5, "ACC", {9, 12, 13}, fields);
    t.setLine(22, "SPL", {88, 24}, {{88, "SID", kValueRecordId}, {24, "AMT", kValueMoney}});
    t.setLine(26, "IF", {}, {});
    t.setLine(27, "ENDIF", {}, {});
    t.setEnumeration(EnumTable::IMAT, {{2, "BANK"}, {14, "INCOME"}});
    return t;
}

// Lines and flags are pushed in step, so flag i belongs to line i. The caller's flag vector is
// appended to, not cleared, so it has to start empty.
std::vector<QByteArray> readLines(const QByteArray& bytes, std::vector<bool>* longLines = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(buffer);
    std::vector<QByteArray> lines;
    QByteArray line;
    bool tooLong = false;
    while (reader.next(&line, &tooLong)) {
        lines.push_back(line);
        if (longLines)
            longLines->push_back(tooLong);
    }
    return lines;
}

} // namespace

TEST(InterchangeLines, LineEndsReadAlikeAndALastLineWithoutEndIsRead) {
    // Two ends in a row give the empty middle line. A CR LF pair counts as one end, so
    // "a\tb\r\n\r\nc" gives three lines, not five, and an end after "c" adds no empty fourth line.
    const std::vector<QByteArray> expected{"a\tb", "", "c"};
    for (const QByteArray& end : {QByteArray("\r"), QByteArray("\r\n"), QByteArray("\n")}) {
        EXPECT_EQ(readLines("a\tb" + end + end + "c"), expected) << end.toHex().constData();
        EXPECT_EQ(readLines("a\tb" + end + end + "c" + end), expected) << end.toHex().constData();
    }
}

TEST(InterchangeLines, LongestLineIsReadWholeOneByteMoreIsCut) {
    // The line end does not count towards the limit: with CR LF this line takes kMaxLineBytes + 2
    // bytes of the file and is still read whole.
    const QByteArray fits(kMaxLineBytes, 'x');
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        std::vector<bool> cut;
        const auto lines = readLines(fits + end + "next" + end, &cut);
        ASSERT_EQ(lines.size(), 2u) << end.toHex().constData();
        EXPECT_EQ(lines[0], fits);
        EXPECT_EQ(lines[1], "next");
        EXPECT_FALSE(cut[0]);
    }
    std::vector<bool> cut;
    // A cut line comes back with kMaxLineBytes + 1 bytes, and reading goes on at the very next
    // byte. Nothing is skipped up to the line end, which is why two line ends give three lines.
    const auto lines = readLines(QByteArray(kMaxLineBytes + 1, 'y') + "tail\nnext\n", &cut);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), kMaxLineBytes + 1);
    EXPECT_TRUE(cut[0]);
    EXPECT_EQ(lines[1], "tail"); // the rest of the long line reads as a further line
    EXPECT_EQ(lines[2], "next");
}

TEST(InterchangeLines, ALongFileReadsLineByLineWhereverItsEndsFall) {
    // Lines of every few lengths up to the longest, so that the ends (a CR LF split too) fall at every
    // place of the pieces the reader reads.
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        std::vector<QByteArray> expected;
        QByteArray file;
        // Lengths grow by 978 (1, 979, ...) until the remainder wraps them. The + 1 after the
        // remainder keeps them between 1 and kMaxLineBytes, so no line is empty or long enough to
        // be cut.
        for (qsizetype length = 1, n = 0; file.size() < 600 * 1024;
             length = (length + 977) % kMaxLineBytes + 1, ++n) {
            // Neighbouring lines differ in their letter, so two pieces joined or swapped by
            // mistake show up.
            expected.push_back(QByteArray(length, char('a' + n % 26)));
            file += expected.back() + end;
        }
        EXPECT_EQ(readLines(file), expected) << end.toHex().constData();
    }
}

TEST(InterchangeFields, DelimiterAndQuotes) {
    struct Row {
        const char* what;
        QByteArray line;
        char delimiter;
        std::vector<QByteArray> fields;
    };
    // The first tab or comma outside quotes decides for the whole line: in "x,y"\tb,c the quoted
    // comma is passed over, the tab wins, and the later comma is plain text.
    const Row rows[] = {
        {"tab file", "A\tb\tc", '\t', {"A", "b", "c"}},
        {"comma file", "A,b,c", ',', {"A", "b", "c"}},
        {"quoted comma before the first tab", "\"x,y\"\tb,c", '\t', {"x,y", "b,c"}},
        {"quoted comma stays one value", "A,\"a,b\",c", ',', {"A", "a,b", "c"}},
        {"text after a closing quote is dropped", "A\t\"ab\"cd\te", '\t', {"A", "ab", "e"}},
        {"unclosed quote runs to the end", "A\t\"ab\tcd", '\t', {"A", "ab\tcd"}},
        {"a quote inside a field is an ordinary character", "A\tab\"c\t", '\t', {"A", "ab\"c\t"}},
        {"empty last field", "A\t", '\t', {"A", ""}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ChooseDelimiter(r.line), r.delimiter) << r.what;
        // The split uses the row's own delimiter, not the one just chosen, so a wrong choice does
        // not make this check fail as well.
        EXPECT_EQ(SplitFields(r.line, r.delimiter), r.fields) << r.what;
    }
    // 0 means that no delimiter was chosen: the line starts with ';' or a space, or it holds
    // neither tab nor comma.
    EXPECT_EQ(ChooseDelimiter("; a comment, with\ttabs"), 0);
    EXPECT_EQ(ChooseDelimiter(" indented,comment"), 0);
    EXPECT_EQ(ChooseDelimiter("HEADER"), 0);
}

TEST(InterchangeValues, Dates) {
    // Two failures are told apart. Text that is no date, or has a zero month, is null alone; a
    // date that can be read but not kept, such as 2/30/05 or 1/1/2100, is null and outOfRange.
    struct Row {
        const char* text;
        bool null;
        bool outOfRange;
        int month, day, year; // year since 1900
    };
    // Two-digit years read through the program's date window (in 2026: 1946-2045).
    const auto windowed = [](int twoDigits) { return WindowedFullYear(twoDigits) - 1900; };
    const Row rows[] = {
        {"12/31/99", false, false, 12, 31, windowed(99)},
        {"1/5/05", false, false, 1, 5, windowed(5)},
        {"1/5/2010", false, false, 1, 5, 110},
        {"1/5/27", false, false, 1, 5, windowed(27)},
        {"1/5/28", false, false, 1, 5, windowed(28)},
        {"1/5/2028", false, false, 1, 5, 128},
        {"12/31/2099", false, false, 12, 31, 199},
        {"2005-01-05", true, false, 0, 0, 0},
        {"0/0/0", true, false, 0, 0, 0},
        {"0/5/05", true, false, 0, 0, 0},
        {"1/1/2100", true, true, 0, 0, 0},
        {"1/5/1920", true, true, 0, 0, 0},
        {"1/5/150", true, true, 0, 0, 0},
        {"2/30/05", true, true, 0, 0, 0},
        {"1/5/99999999999999", true, true, 0, 0, 0},
        {"", true, false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const LxfDate d = ConvertDate(r.text);
        EXPECT_EQ(d.null, r.null) << r.text;
        EXPECT_EQ(d.outOfRange, r.outOfRange) << r.text;
        // The zeros in the null rows are fillers; month, day and year are compared for real dates
        // only.
        if (!r.null) {
            EXPECT_EQ(d.month, r.month) << r.text;
            EXPECT_EQ(d.day, r.day) << r.text;
            EXPECT_EQ(d.year, r.year) << r.text;
        }
    }
}

// The writer's two-digit years are kept to those the window reads back; every written date reads back.
TEST(InterchangeValues, WrittenDatesReadBackAsTheSameDay) {
    // The expected two-digit year comes from today's date, because the window moves with it.
    const int thisYear = GetSystemDate().GetYear() + 1900;
    EXPECT_EQ(WriteDate(3, 4, thisYear - 1900), "3/4/" + QByteArray::number(thisYear % 100));
    EXPECT_EQ(WriteDate(3, 4, thisYear - 1900, true), "3/4/" + QByteArray::number(thisYear));
    // In 2026 the window is 1946-2045, so "28" would read back as 2028; 1928 therefore has to be
    // written in full.
    EXPECT_EQ(WriteDate(3, 4, 28), "3/4/1928") << "1928 is outside the two-digit window";
    EXPECT_EQ(WriteDate(12, 31, 199), "12/31/2099") << "so is 2099";
    // A writer's own year places the window as today's would.
    EXPECT_EQ(WriteDate(3, 4, 28, false, 1990), "3/4/28") << "1910-2009";
    EXPECT_EQ(WriteDate(3, 4, 28, false, 2026), "3/4/1928");
    // A writer's year of 0 gives the same text as leaving the argument out.
    EXPECT_EQ(WriteDate(3, 4, thisYear - 1900, false, 0), WriteDate(3, 4, thisYear - 1900));
    // These years count from 1900, as WriteDate takes them. February 28 exists in every year, so a
    // null date here can't be the day's fault.
    for (int year = kLowDateYear; year <= kHighDateYear; ++year) {
        const LxfDate d = ConvertDate(WriteDate(2, 28, year));
        ASSERT_FALSE(d.null) << year;
        EXPECT_EQ(d.year, year);
    }
}

TEST(InterchangeValues, TextEscapesAndEncodings) {
    // ConvertText gets a backslash and an n here and makes a line break. In the next line a
    // doubled backslash becomes one, and the n after it stays a letter.
    EXPECT_EQ(ConvertText("a\\nb"), QStringLiteral("a\nb"));
    EXPECT_EQ(ConvertText("a\\\\nb"), QStringLiteral("a\\nb"));
    EXPECT_EQ(ConvertText("C:\\x"), QStringLiteral("C:\\x")); // a lone backslash stays
    EXPECT_EQ(ConvertText("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(ConvertText("caf\x8e"), QStringLiteral("caf\u00e9")); // not UTF-8: Mac Roman
    // What the writer writes comes back.
    const QString awkward = QStringLiteral("C:\\new \"quoted\", line\nbreak");
    // The round trip changes one thing: double quotes are written as single ones, since a double
    // quote inside the value would end the quoted field in SplitFields.
    const QByteArray written = WriteTextValue(awkward);
    EXPECT_EQ(written, "\"C:\\\\new 'quoted', line\\nbreak\"");
    // SplitFields has to come first to take off the outer quotes; ConvertText then undoes the
    // escapes.
    EXPECT_EQ(ConvertText(SplitFields(written, '\t')[0]), QStringLiteral("C:\\new 'quoted', line\nbreak"));
    EXPECT_EQ(WriteTextValue(QStringLiteral("Hardware, Tools")), "\"Hardware, Tools\"");
    EXPECT_EQ(WriteTextValue(QStringLiteral("trailing   ")), "trailing");
    EXPECT_EQ(WriteTextValue(QStringLiteral("   ")), "");
}

TEST(InterchangeValues, AmountsInTwoLocales) {
    // The separators are shared program state, saved here and put back at the end. The checks
    // between are EXPECT, as a failed ASSERT would leave the test early with changed separators
    // still set for later tests.
    SystemMetrics& metrics = *TFGetSystemMets();
    const QString savedDecimal = QString(QLatin1Char(metrics.decimalChar()));
    const QString savedThousands = QString::fromStdString(metrics.thouSepUtf8());
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        metrics.setDecimal(locale.decimalPoint());
        metrics.setThouSep(locale.groupSeparator());
        const QByteArray decimal = locale.decimalPoint().toUtf8();
        const QByteArray group = locale.groupSeparator().toUtf8();
        bool ok = false;
        // The text is "1,234.50" for the United States and "1.234,50" for German, and has to come
        // back with the same separators.
        const BalType a = ConvertAmount("1" + group + "234" + decimal + "50", false, &ok);
        EXPECT_TRUE(ok) << locale.name().toStdString();
        EXPECT_EQ(WriteAmount(a), QString::fromUtf8("1" + group + "234" + decimal + "50"));
        // Empty text gives an empty amount, which is written as empty text again and not as a
        // zero.
        EXPECT_TRUE(ConvertAmount("", false).IsEmpty());
        EXPECT_TRUE(WriteAmount(ConvertAmount("", false)).isEmpty());
        EXPECT_TRUE(ConvertAmount("7" + decimal + "5%", false).IsPercent()) << locale.name().toStdString();
        EXPECT_FALSE(ConvertAmount("12abc", false, &ok).IsPercent());
        EXPECT_FALSE(ok);
        // The second argument makes the result a quantity even when there is no text to read.
        EXPECT_TRUE(ConvertAmount("", true).IsQty());
    }
    metrics.setDecimal(savedDecimal);
    metrics.setThouSep(savedThousands);
}

TEST(InterchangeValues, Integers) {
    // Reading stops at the first character that is not part of the number; no digits at all give
    // 0.
    EXPECT_EQ(ConvertInteger("42abc", -1000, 1000), 42);
    EXPECT_EQ(ConvertInteger("abc", -1000, 1000), 0);
    EXPECT_EQ(ConvertInteger("-7", -1000, 1000), -7);
    // 26 digits are more than 64 bits can hold, so limiting a finished integer would come too
    // late. The result is the nearer bound.
    EXPECT_EQ(ConvertInteger("99999999999999999999999999", -32768, 32767), 32767);
    EXPECT_EQ(ConvertInteger("-99999999999999999999999999", -32768, 32767), -32768);
}

TEST(InterchangeState, RecordsFlagsAndDefinitions) {
    const MemoryKeywordTables tables = tinyTables();
    FormatState state(tables);
    LxfRecord record;
    // The default layout reads a data line; fewer fields give empty values.
    LineResult r = state.readLine("ACC\tCash\tBANK", 1, &record);
    ASSERT_TRUE(r.hasRecord);
    ASSERT_EQ(record.fields.size(), 3u);
    EXPECT_EQ(record.fields[0].text, QStringLiteral("Cash"));
    EXPECT_EQ(record.fields[1].integer, 2);
    EXPECT_TRUE(record.fields[2].text.isEmpty());
    // A definition replaces it; unknown keywords are ignored columns; extra fields are ignored.
    state.readLine("!ACC\tF\tN\tWHAT\tCL", 2, &record);
    // Case matters: "Y" gives 1, but "y" gives 0.
    const std::pair<QByteArray, int64_t> flags[] = {{"Y", 1}, {"Yes", 1}, {"YES", 1}, {"y", 0}, {"N", 0}};
    for (const auto& [text, value] : flags) {
        state.readLine("ACC\t" + text + "\tX\tignored\tP\textra", 3, &record);
        ASSERT_EQ(record.fields.size(), 4u);
        EXPECT_EQ(record.fields[0].integer, value) << text.constData();
        EXPECT_EQ(record.fields[2].field, 1);
        EXPECT_EQ(record.fields[3].integer, 3);
    }
    // An unknown enumeration text is 0.
    state.readLine("!ACC\tK", 4, &record);
    state.readLine("ACC\tSAVINGS", 5, &record);
    EXPECT_EQ(record.fields[0].integer, 0);
    // Comments, even with data after them.
    EXPECT_EQ(state.readLine("\tACC\tx", 6, &record).lineType, kLineComment);
    EXPECT_EQ(state.readLine(";ACC\tx", 7, &record).lineType, kLineComment);
    EXPECT_EQ(state.readLine(" ACC", 8, &record).lineType, kLineComment);
    EXPECT_FALSE(state.readLine("NOSUCH\tx", 9, &record).hasRecord);
}

TEST(InterchangeState, SectionsAndSplitNumbers) {
    const MemoryKeywordTables tables = tinyTables();
    FormatState state(tables);
    state.setSectionSelector("US");
    LxfRecord record;
    EXPECT_EQ(state.readLine("!IF\tCA", 1, &record).lineType, kLineDefinition);
    EXPECT_FALSE(state.sectionsOn());
    // Neither a definition nor a data line counts in a switched-off section.
    state.readLine("!ACC\tD", 2, &record);
    // Still the three default columns; had the skipped "!ACC\tD" counted, there would be one.
    EXPECT_EQ(state.definition(5).columns.size(), 3u);
    EXPECT_EQ(state.readLine("ACC\tx", 3, &record).lineType, kLineInSkippedSection);
    // Sections do not nest: this !IF takes over from the one before without an !ENDIF, and the
    // single !ENDIF below is enough after three !IF lines.
    state.readLine("!IF\tUS", 4, &record);
    EXPECT_TRUE(state.sectionsOn());
    state.readLine("!IF\tCA", 5, &record);
    state.readLine("!ENDIF", 6, &record);
    EXPECT_TRUE(state.sectionsOn());
    EXPECT_TRUE(state.readLine("ACC\tx", 7, &record).hasRecord);

    // splitIdsDropped depends on the definition before: this first one brings SID in, and the next
    // one, without it, sets the flag.
    EXPECT_FALSE(state.readLine("!SPL\tSID\tAMT", 8, &record).splitIdsDropped);
    EXPECT_TRUE(state.splitIdsInUse());
    EXPECT_TRUE(state.readLine("!SPL\tAMT", 9, &record).splitIdsDropped);
    state.reset();
    EXPECT_FALSE(state.splitIdsInUse());
}

TEST(InterchangeState, DefinitionsPast128ColumnsAreCut) {
    const MemoryKeywordTables tables = tinyTables();
    FormatState state(tables);
    QByteArray line = "!ACC";
    for (int i = 0; i < 200; ++i)
        line += "\tN";
    LxfRecord record;
    // Of 200 columns kMaxColumns are kept; the line is flagged through columnsCut, not refused.
    const LineResult r = state.readLine(line, 1, &record);
    EXPECT_TRUE(r.columnsCut);
    EXPECT_EQ(state.definition(5).columns.size(), size_t(kMaxColumns));
}

TEST(InterchangeBuilder, WritesThroughTheTables) {
    const MemoryKeywordTables tables = tinyTables();
    LxfBuilder b(tables, "\r\n", ',');
    // The data line follows the order of the definition, not of the map: after define(5, {24, 9})
    // it would read "ACC,12.50,Cash".
    b.define(5, {9, 24}).line(5, {{9, "Cash"}, {24, "12.50"}});
    EXPECT_EQ(b.bytes(), "!ACC,N,AMT\r\nACC,Cash,12.50\r\n");
}

TEST(ImportMaps, MapTableAndArray) {
    exchange::MapTable map;
    // found starts as true so that the lookup has to clear it. It tells an absent key from a
    // stored 0, as the value is 0 for both.
    bool found = true;
    EXPECT_EQ(map.MapKey2ValueH(7, found), 0u);
    EXPECT_FALSE(found);
    EXPECT_TRUE(map.AddToTableH(7, 70));
    // Adding a key again returns true although nothing changes, so the result does not tell a new
    // key from an old one.
    EXPECT_TRUE(map.AddToTableH(7, 71)); // the first value stays
    EXPECT_EQ(map.MapKey2ValueH(7, found), 70u);
    EXPECT_TRUE(found);
    map.UpdateTableH(7, 72);
    EXPECT_EQ(map.MapKey2ValueH(7, found), 72u);
    map.UpdateTableH(8, 80); // an absent key stays absent
    EXPECT_EQ(map.MapKey2ValueH(8, found), 0u);
    EXPECT_FALSE(found);
    exchange::Array handled;
    EXPECT_FALSE(handled.IsInArrayH(3));
    EXPECT_TRUE(handled.AddToArrayH(3));
    EXPECT_TRUE(handled.IsInArrayH(3));
}
