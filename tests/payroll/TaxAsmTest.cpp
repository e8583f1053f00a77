/*
 * Checks tax table assembly through direct calls and by running the command-line tool as a
 * separate process. Source text is parsed into a table and written as bytes; for a round trip the
 * bytes are read, printed as text and assembled again, and both byte sequences must be equal. A
 * stored dump pins the layout of a small table independently of the reader. Bad sources are judged
 * by the reported file, line and a fragment of the message.
 */
#include "TaxSource.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string and no failure here, so the caller's checks have to notice it.
std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A parse error is recorded as a test failure with its line, and the caller goes on with an empty
// vector. That record matters, because two failed assemblies would compare equal.
std::vector<uint8_t> assemble(const std::string& source) {
    taxasm::Error error;
    const auto table = taxasm::Parse(source, "t.tas", &error);
    EXPECT_TRUE(table) << error.line << ": " << error.message;
    return table ? taxasm::Write(*table) : std::vector<uint8_t>{};
}

// The bytes of an xxd dump.
std::vector<uint8_t> fromXxd(const std::string& dump) {
    std::vector<uint8_t> out;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        // In `00000000: 0102 0304  ....` the hex starts two characters after the colon and stops
        // at the double space before the text column. Without a double space the rest of the line
        // is taken. A blank line makes `substr` throw.
        const size_t colon = line.find(": ");
        const size_t end = line.find("  ", colon + 2);
        std::string hex;
        for (char c : line.substr(colon + 2, end - colon - 2)) {
            if (c != ' ') {
                hex.push_back(c);
            }
        }
        // Two digits make one byte, so `0102` gives 0x01 and 0x02; an odd last digit is dropped.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
    }
    return out;
}

// Assemble, print, assemble the print: the same bytes.
void expectRoundTrip(const std::string& source, const char* what) {
    const auto bytes = assemble(source);
    taxasm::Table read;
    std::string message;
    // A failed read leaves only this helper, so the caller's later round trips still run.
    ASSERT_TRUE(taxasm::Read(bytes, &read, &message)) << what << ": " << message;
    EXPECT_EQ(assemble(taxasm::Print(read)), bytes) << what;
}

TEST(TaxAsmTest, ASmallTableIsLaidOutAsTheFormatSays) {
    // The expected bytes come from a file, which catches a layout mistake that the writer and the
    // reader share and a round trip would hide.
    const auto bytes = assemble(readText(TF_TEST_DATA "/small-tax-table.tas"));
    EXPECT_EQ(bytes, fromXxd(readText(TF_TEST_DATA "/small-tax-table.xxd")));
}

TEST(TaxAsmTest, DisassemblingGivesTheSameBytesBack) {
    expectRoundTrip(readText(TF_TAX_TABLE_SOURCE), "the shipped table");
    expectRoundTrip(readText(TF_TEST_DATA "/small-tax-table.tas"), "the small table");
    // Covers forms at their edges: a table with no rows, a label used both as operand and as jump
    // target, a numeric opcode, and g63, the highest given accepted, since g64 is refused below.
    expectRoundTrip(
        "table 9\nlaws 4\nlaw 2\n  mask 1\n  version 1/1/2026 12/31/2026\n    mask 1\n"
        "    spare 5 6\n    data\n      x 1\n      f table flat top 1 2\n        3 4 5\n      end\n"
        "      d table deduct top 1 2\n      end\n    steps\n      l: BRACKETFLAT g4, #f\n"
        "         BRACKETDEDUCT l, #d\n         OP 99 g63, d2\n         JUMP #l\n         FAIL\n"
        "         RETURN x\n",
        "every form");
}

TEST(TaxAsmTest, BadSourcesAreRefusedWithTheirLine) {
    const std::string head = "table 1\nlaw 1 \"L\"\n  mask 1\n  version 1/1/2026 12/31/2026\n    mask 1\n"
                             "    data\n      a 1\n    steps\n"; // steps begin on line 9
    // `message` is a fragment to be found, not the whole text. The size cases sit one past the
    // 3-byte limit of 16,777,215: 16,777,216 as a number, and 167,772.16 as the same count of
    // cents.
    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* message;
    } cases[] = {
        {"a number beyond 3 bytes",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    data\n      a 16,777,216\n", 5, "fit"},
        {"money beyond 3 bytes",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    data\n      a 167,772.16\n", 5, "fit"},
        {"a rate with too many decimals",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    data\n      a 1.2345%\n", 5, "decimals"},
        {"a given above 63", head + "         ADD g64, 1\n         RETURN s1\n", 9, "above 63"},
        {"a jump to no step", head + "         JUMP 3\n         RETURN s1\n", 9, "no step"},
        {"a jump to no label", head + "         JUMP #nowhere\n         RETURN s1\n", 9, "no step"},
        {"a result of no step", head + "         RETURN s2\n", 9, "no step"},
        {"no final RETURN", head + "         ADD 1, 2\n", 9, "RETURN"},
        {"an unknown opcode", head + "         FROB 1\n         RETURN 1\n", 9, "unknown opcode"},
        {"64 steps",
         head +
             [] {
                 std::string s;
                 for (int i = 0; i < 64; ++i) {
                     s += "         NOP\n";
                 }
                 return s;
             }(),
         72, "63"},
        {"a payer that differs",
         "table 1\nlaw 1\n  payer 2\n  version 1/1/2026 12/31/2026\n    payer 1\n"
         "    data\n      a 1\n    steps\n      RETURN a\n",
         4, "payer"},
        {"a name that differs",
         "table 1\nlaw 1 \"A\"\n  version 1/1/2026 12/31/2026\n    name \"B\"\n"
         "    data\n      a 1\n    steps\n      RETURN a\n",
         3, "name"},
        {"a type that differs",
         "table 1\nlaw 1\n  type 3\n  version 1/1/2026 12/31/2026\n    type 2\n"
         "    data\n      a 1\n    steps\n      RETURN a\n",
         4, "type"},
        {"a jurisdiction that differs",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    jurisdiction 4\n"
         "    data\n      a 1\n    steps\n      RETURN a\n",
         3, "jurisdiction"},
        {"overlapping versions of one status",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    mask 3\n    data\n      a 1\n    steps\n      "
         "RETURN a\n"
         "  version 6/1/2026 12/31/2027\n    mask 2\n    data\n      a 1\n    steps\n      RETURN a\n",
         9, "overlap"},
        {"a name of 42 characters", "table 1\nlaw 1 \"" + std::string(42, 'n') + "\"\n", 2, "41"},
        {"a version without data",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    steps\n      RETURN 0\n", 3, "data"},
        {"a law defined twice",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    data\n      a 1\n    steps\n"
         "      RETURN a\nlaw 1\n",
         8, "twice"},
        {"a bad date", "table 1\nlaw 1\n  version 13/1/2026 12/31/2026\n", 3, "date"},
        {"a table without its end",
         "table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    data\n"
         "      t table plain top 1%\n        1 1%\n",
         7, "end"},
        {"no table number",
         "law 1\n  version 1/1/2026 12/31/2026\n    data\n      a 1\n    steps\n      RETURN a\n", 7,
         "table"},
        {"a data name that reads as a given", head.substr(0, head.size() - 10) + "      g4 1\n", 8,
         "operand"},
    };
    for (const auto& c : cases) {
        // A new error for each case keeps an earlier case's line or message from satisfying these
        // checks.
        taxasm::Error error;
        EXPECT_FALSE(taxasm::Parse(c.source, "bad.tas", &error)) << c.what;
        EXPECT_EQ(error.file, "bad.tas") << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
    }
}

TEST(TaxAsmTest, TheToolNamesTheFileAndLineAndPrintsAnyTable) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.tas"));
    {
        // The inner scope closes the file, so its text is flushed to disk before the tool opens
        // it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("table 1\nlaw 1\n  version 1/1/2026 12/31/2026\n    data\n      a 99999999\n");
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    QProcess tool;
    tool.start(QStringLiteral(TF_TAXASM), {QStringLiteral("-o"), out, bad});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).startsWith(bad + QStringLiteral(":5: ")));
    // The directory is new, so a file at this path could only have been left by the failed run.
    EXPECT_FALSE(QFile::exists(out)) << "no half file";

    QProcess print;
    print.start(QStringLiteral(TF_TAXASM),
                {QStringLiteral("--disassemble"), QStringLiteral(TF_TAX_TABLE_FILE)});
    ASSERT_TRUE(print.waitForFinished(30000));
    EXPECT_EQ(print.exitCode(), 0);
    const std::string printed = print.readAllStandardOutput().toStdString();
    EXPECT_NE(printed.find("law 1 \"Federal Withholding (sample)\""), std::string::npos);
    std::ifstream shipped(TF_TAX_TABLE_FILE, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(shipped)),
                                     std::istreambuf_iterator<char>());
    // The tool's printed text must assemble to exactly the bytes of the file it was given.
    EXPECT_EQ(assemble(printed), bytes);
}

} // namespace
