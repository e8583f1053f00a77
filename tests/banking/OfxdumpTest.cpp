// The reader against libofx's ofxdump: for every statement it accepts, our fixtures and libofx's own
// samples (read from the installed package, never copied), the lines (FITID, amount, day, name) equal
// what ofxdump prints. The samples that once crashed libofx give no document here.

#include "OfxTestDocuments.h"

#include "banking/OFXRootController.h"
#include "core/base/DebugLog.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

// Reads each document twice and compares the results as sorted lists of Line: ourLines converts
// the controller's statements, and ofxdumpLines parses what the ofxdump program prints for the
// same path. The test class supplies a temporary folder for the log, the unpacked samples and the
// fixtures, which must be real files because another process opens them. Whether the reader
// accepted a document decides what is checked: a sample it refuses is not compared, while one of
// our fixtures must be accepted. The last test stands apart and only hands the mapping file to
// xmllint.
const QString kSamples = QStringLiteral("/usr/share/doc/libofx-dev/ofx_sample_files");

// All four fields are compared as exact text, so both sides must format alike: two decimals in the
// amount ("-12.5" would not equal "-12.50") and an ISO day such as 2024-01-03.
struct Line {
    QString fitid, amount, day, name;
    // Ordering by all four fields puts lines that share a FITID in the same order on both sides;
    // by FITID alone they could end up swapped and make equal sets differ.
    bool operator<(const Line& o) const {
        return std::tie(fitid, amount, day, name) < std::tie(o.fitid, o.amount, o.day, o.name);
    }
    bool operator==(const Line& o) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
    *out << "(" << line.fitid.toStdString() << ", " << line.amount.toStdString() << ", "
         << line.day.toStdString() << ", " << line.name.toStdString() << ")";
}

// The lines ofxdump prints, with its dates read in UTC.
std::vector<Line> ofxdumpLines(const QString& path) {
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In a zone west of UTC, a posting at midnight UTC would print as the day before and the days
    // would not match.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    dump.setProcessEnvironment(env);
    dump.start(QStringLiteral("ofxdump"), {path});
    dump.waitForFinished(60000);
    std::vector<Line> lines;
    const QStringList output = QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Points into the vector, whose elements can move when it grows, so it is taken again after
    // every emplace_back.
    Line* current = nullptr;
    for (const QString& raw : output) {
        const QString text = raw.trimmed();
        if (text == QLatin1String("ofx_proc_transaction():")) {
            lines.emplace_back();
            current = &lines.back();
            continue;
        }
        // Text before the first transaction heading belongs to no line.
        if (!current)
            continue;
        // Cuts the label off by its byte length, which equals its character count because the
        // labels are ASCII. The caller must have matched the same label first.
        auto value = [&](const char* label) { return text.mid(qsizetype(qstrlen(label))); };
        if (text.startsWith(QLatin1String("Financial institution's ID for this transaction: ")))
            current->fitid = value("Financial institution's ID for this transaction: ");
        else if (text.startsWith(QLatin1String("Total money amount: ")))
            current->amount = value("Total money amount: ");
        else if (text.startsWith(QLatin1String("Name of payee or transaction description: ")))
            current->name = value("Name of payee or transaction description: ");
        else if (text.startsWith(QLatin1String("Date posted: "))) {
            // "Wed Jan  3 17:00:00 2024 UTC"
            const QStringList parts = value("Date posted: ").simplified().split(QLatin1Char(' '));
            // simplified() folds the double space before a one-digit day, so the parts are Wed,
            // Jan, 3, 17:00:00, 2024, UTC, and 1, 2 and 4 give "Jan 3 2024", then "2024-01-03".
            // Unfolded, the year would move to index 5. With fewer parts the day stays empty.
            if (parts.size() >= 5)
                current->day =
                    QDate::fromString(parts[1] + QLatin1Char(' ') + parts[2] + QLatin1Char(' ') + parts[4],
                                      QStringLiteral("MMM d yyyy"))
                        .toString(Qt::ISODate);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Ours as ofxdump would print them: it takes a bare "&" followed by letters for an entity it does not
// know and drops both ("K&L Wines" prints "K Wines"), where we keep the name as the bank sent it.
std::vector<Line> ourLines(const OFXRootController& controller) {
    // A letter must follow the "&", so "A & B" keeps its ampersand while "AT&T" becomes "AT".
    static const QRegularExpression bareEntity(QStringLiteral("&[A-Za-z][A-Za-z0-9]*;?"));
    std::vector<Line> lines;
    for (const auto& statement : controller.statements())
        for (const auto& t : statement->transactions) {
            TFDecimal64::Status status;
            lines.push_back({t->fitid, QString::asprintf("%.2f", t->amount->GetDoubleValue(status)),
                             t->datePosted.toString(Qt::ISODate), QString(t->name_).remove(bareEntity)});
        }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class OfxdumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no test here has to ask for ofxdump
        // again.
        if (QStandardPaths::findExecutable(QStringLiteral("ofxdump")).isEmpty())
            GTEST_SKIP() << "ofxdump is not installed (scripts/setup installs it)";
        ASSERT_TRUE(m_dir.isValid());
        DebugSetLogsFolder(m_dir.filePath(QStringLiteral("Logs")));
    }
    void TearDown() override { DebugSetLogsFolder(QString()); }

    // A readable copy of a sample: compressed ones unpacked into the test's folder.
    QString plain(const QString& name) {
        const QString path = kSamples + QLatin1Char('/') + name;
        if (!name.endsWith(QLatin1String(".gz")))
            return path;
        QProcess gunzip;
        gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        gunzip.waitForFinished(30000);
        // Drops ".gz", so "a.ofx.gz" is written as "a.ofx".
        const QString out = m_dir.filePath(name.chopped(3));
        QFile file(out);
        // EXPECT, since the ASSERT macros only work in functions that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gunzip.readAllStandardOutput());
        // The file is closed as the function returns, which flushes it before the caller opens the
        // path.
        return out;
    }
    // Read as a statement file, and when refused, as a Direct Connect reply.
    void readEitherWay(OFXRootController& controller, const QString& path) {
        controller.openOFXFile(path, false);
        if (!controller.isOfxRootValid())
            controller.openOFXFile(path, true);
    }

    QTemporaryDir m_dir;
};

TEST_F(OfxdumpTest, OurFixturesReadAsOfxdumpReadsThem) {
    for (const char* name :
         {"bank-card-sgml.ofx", "bank-card-xml.ofx", "duplicate-fitids.ofx", "comma-amounts.ofx"}) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ofxtest::fixture(QString::fromLatin1(name)));
        file.close();
        OFXRootController controller;
        controller.openOFXFile(path, false);
        ASSERT_TRUE(controller.isOfxRootValid()) << name;
        const std::vector<Line> ours = ourLines(controller);
        // Two empty lists would compare equal, so an empty result has to fail by itself.
        EXPECT_FALSE(ours.empty()) << name;
        if (QByteArray(name) == "comma-amounts.ofx") {
            // ofxdump reads "-12,50" as -12.00; ours is -12.50 (a comma is the decimal point).
            EXPECT_EQ(ours[0].amount, QStringLiteral("-12.50"));
            continue;
        }
        EXPECT_EQ(ours, ofxdumpLines(path)) << name;
    }
}

TEST_F(OfxdumpTest, LibofxSamplesTheReaderAcceptsReadAlike) {
    if (!QDir(kSamples).exists())
        GTEST_SKIP() << "libofx-doc is not installed (scripts/setup installs it)";
    // Counts real comparisons, so that the test cannot pass when every sample was skipped or
    // refused.
    int compared = 0;
    for (const QString& name : QDir(kSamples).entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".log")) || name.endsWith(QLatin1String(".trs")) ||
            name.endsWith(QLatin1String(".txt")) || name.endsWith(QLatin1String(".log.gz")))
            continue;
        const QString path = plain(name);
        OFXRootController controller;
        readEitherWay(controller, path);
        const bool crasher =
            name.contains(QLatin1String("overflow")) || name.contains(QLatin1String("null-ptr")) ||
            name.contains(QLatin1String("use-after-free")) || name.contains(QLatin1String("downcast")) ||
            name.contains(QLatin1String("failing-ofx"));
        if (crasher) {
            // These must be refused in both reading modes; ofxdump is not run on them.
            EXPECT_FALSE(controller.isOfxRootValid()) << name.toStdString();
            continue;
        }
        if (!controller.isOfxRootValid()) {
            // The SGML comments of the OFX standard's sample files stop the reader; the reason is logged.
            QFile log(DebugLogPath());
            log.open(QIODevice::ReadOnly);
            // Trimming comes first: with the final newline in place, the last section would be
            // empty.
            const QString last = QString::fromUtf8(log.readAll()).trimmed().section(QLatin1Char('\n'), -1);
            std::cout << name.toStdString() << ": no document (" << last.left(160).toStdString() << ")\n";
        }
        if (!controller.isOfxRootValid() || controller.totalNumberOfTransactions() == 0)
            continue;
        EXPECT_EQ(ourLines(controller), ofxdumpLines(path)) << name.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// Kept out of the OfxdumpTest class, so it still runs where ofxdump is not installed.
TEST(OfxMappingFileTest, TheShippedMappingFileIsWellFormedForXmllint) {
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ofxXMLMapping.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OFXRootController::mappingFileData());
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // The exit code below has a meaning only once the process has finished.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

} // namespace
