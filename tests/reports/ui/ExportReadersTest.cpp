// Exported reports read back by the spreadsheet programs users open them with. From the program's start-up,
// a summary report with sub-columns (the profit and loss against the previous year) and a transaction
// report with running balances (the general ledger) are each exported as a workbook and as a SYLK file
// through the window's Export button. LibreOffice, with a private profile that recalculates workbooks on
// load, reads every cell as the workbook holds it, totals included; Gnumeric computes the same numbers
// from the formulas; openpyxl reads the formula texts, the format codes, the fonts, the row heights and the
// column widths as the workbook's own parts give them.

#include "ExportBooks.h"
#include "ReportWindowFixture.h"

#include "core/base/Keychain.h"
#include "reports/output/SpreadsheetExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using exporttest::readSheet;
using exporttest::SheetCell;
using exporttest::unzipPart;
using Grid = std::vector<QStringList>;

// Comma-separated text as the readers write it: quoted fields may hold commas, quotes and line breaks.
Grid parseCsv(const QString& text) {
    Grid rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            rows.back() << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            rows.back() << field;
            field.clear();
            rows.emplace_back();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    if (!field.isEmpty() || !rows.back().isEmpty())
        rows.back() << field;
    return rows;
}

// A shown number: thousands separators, a minus either side or parentheses, a percent sign.
std::optional<double> shownNumber(QString text) {
    text = text.trimmed();
    text.remove(QLatin1Char(','));
    bool negative = false;
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    } else if (text.endsWith(QLatin1Char('-'))) {
        negative = true;
        text.chop(1);
    }
    const bool percent = text.endsWith(QLatin1Char('%'));
    if (percent)
        text.chop(1);
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (percent)
        value /= 100;
    return negative ? -value : value;
}

// "C12" -> row 11, column 2.
std::pair<int, int> rowColumn(const QString& ref) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([A-Z]+)(\\d+)$")).match(ref);
    int column = 0;
    for (const QChar c : m.captured(1))
        column = column * 26 + (c.unicode() - 'A' + 1);
    return {m.captured(2).toInt() - 1, column - 1};
}

QString shownAt(const Grid& grid, int row, int column) {
    return row < int(grid.size()) ? grid[size_t(row)].value(column) : QString();
}

bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

// Every cell the workbook holds, as the reader shows it: texts equal (only ASCII ones when the reader
// changes others), numbers within what their format shows.
void expectSameCells(const std::map<QString, SheetCell>& ours, const Grid& theirs, const char* reader,
                     bool asciiTextsOnly) {
    SCOPED_TRACE(reader);
    int numbers = 0;
    for (const auto& [ref, cell] : ours) {
        if (cell.value.isEmpty())
            continue;
        const auto [row, column] = rowColumn(ref);
        const QString shown = shownAt(theirs, row, column);
        bool isNumber = false;
        const double value = cell.shared ? 0 : cell.value.toDouble(&isNumber);
        if (!isNumber) {
            if (!asciiTextsOnly || isAscii(cell.value)) {
                EXPECT_EQ(shown.trimmed(), cell.value.trimmed()) << ref.toStdString();
            }
            continue;
        }
        ++numbers;
        const std::optional<double> read = shownNumber(shown);
        ASSERT_TRUE(read) << ref.toStdString() << " shows \"" << shown.toStdString() << '"';
        EXPECT_NEAR(*read, value, shown.endsWith(QLatin1Char('%')) ? 0.0005 : 0.005) << ref.toStdString();
    }
    EXPECT_GT(numbers, 3);
}

class ExportReadersTest : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The private temporary folder of the export lies inside the test's own folder.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        SetDocumentOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        work = dir.filePath(QStringLiteral("readers"));
        ASSERT_TRUE(QDir().mkpath(work));
    }
    void TearDown() override {
        SetDocumentOpener(nullptr);
        UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(kExportReportAsKey));
        ReportWindowTest::TearDown();
        qputenv("TMPDIR", savedTmp);
    }
    void clickExport(TFWindowRef window) {
        auto* button =
            qobject_cast<QWidget*>(window)->findChild<QToolButton*>(QStringLiteral("exportButton"));
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    // The report exported as a workbook and as a SYLK file, copied to names the readers keep apart.
    std::pair<QString, QString> exportBothWays(TFWindowRef window, const QString& stem) {
        opened.clear();
        clickExport(window);
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kExportReportAsKey), 1);
        clickExport(window);
        UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(kExportReportAsKey));
        EXPECT_EQ(opened.size(), 2) << alerts.shown.value(0).informativeText.toStdString();
        if (opened.size() != 2)
            return {};
        EXPECT_TRUE(opened[0].endsWith(QLatin1String(".xlsx")) && opened[1].endsWith(QLatin1String(".slk")));
        const QString book = QDir(work).filePath(stem + QStringLiteral(".xlsx"));
        const QString sylk = QDir(work).filePath(stem + QStringLiteral("-sylk.slk"));
        EXPECT_TRUE(QFile::copy(opened[0], book) && QFile::copy(opened[1], sylk));
        return {book, sylk};
    }
    // LibreOffice converts the files in one call, with a profile of the run's own that recalculates
    // workbooks when it loads them.
    bool libreOffice(const QStringList& files, const QString& filter, const QString& outDir) {
        const QString profile = dir.filePath(QStringLiteral("office-profile"));
        QDir().mkpath(profile + QStringLiteral("/user"));
        QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
        if (!settings.exists() && settings.open(QIODevice::WriteOnly)) {
            settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
            settings.close();
        }
        QProcess office;
        QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                         QStringLiteral("--headless"),
                         QStringLiteral("--norestore"),
                         QStringLiteral("--convert-to"),
                         filter,
                         QStringLiteral("--outdir"),
                         outDir};
        office.start(QStringLiteral("soffice"), args + files);
        if (!office.waitForFinished(240000)) {
            office.kill();
            return false;
        }
        return office.exitCode() == 0;
    }
    static Grid readCsv(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return parseCsv(QString::fromUtf8(f.readAll()));
    }
    // Gnumeric's reading, its formulas computed again.
    static Grid gnumeric(const QString& file, const QString& out) {
        QProcess p;
        p.start(QStringLiteral("ssconvert"), {QStringLiteral("--recalc"), file, out});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return readCsv(out);
    }
    // What openpyxl reads of the workbook.
    static QJsonObject openpyxl(const QString& book) {
        QProcess p;
        p.start(
            QStringLiteral("/usr/bin/python3"),
            {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("export_readers_check.py")),
             book});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    // Every reader against the workbook's own cells.
    void readBack(const QString& book, const QString& sylk) {
        const std::map<QString, SheetCell> ours = readSheet(book);
        ASSERT_FALSE(ours.empty());
        const QString csv = dir.filePath(QStringLiteral("csv"));
        ASSERT_TRUE(
            libreOffice({book, sylk}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), csv));
        const QString stem = QFileInfo(book).completeBaseName();
        expectSameCells(ours, readCsv(QDir(csv).filePath(stem + QStringLiteral(".csv"))),
                        "LibreOffice, workbook", false);
        expectSameCells(ours, readCsv(QDir(csv).filePath(stem + QStringLiteral("-sylk.csv"))),
                        "LibreOffice, SYLK", false);
        expectSameCells(ours, gnumeric(book, QDir(work).filePath(stem + QStringLiteral("-gnumeric.csv"))),
                        "Gnumeric, workbook", true);
        expectSameCells(ours,
                        gnumeric(sylk, QDir(work).filePath(stem + QStringLiteral("-sylk-gnumeric.csv"))),
                        "Gnumeric, SYLK", true);
        expectWhatOpenpyxlReads(book, ours);
    }
    static void expectWhatOpenpyxlReads(const QString& book, const std::map<QString, SheetCell>& ours) {
        const QJsonObject read = openpyxl(book);
        const QJsonObject formulas = read.value(QStringLiteral("formulas")).toObject();
        int written = 0;
        for (const auto& [ref, cell] : ours) {
            if (cell.formula.isEmpty())
                continue;
            ++written;
            EXPECT_EQ(formulas.value(ref).toString(), QLatin1Char('=') + cell.formula) << ref.toStdString();
        }
        EXPECT_EQ(formulas.size(), written);
        // The two number formats of the styles part are the ones the figures carry.
        const QByteArray styles = unzipPart(book, QStringLiteral("xl/styles.xml"));
        QStringList codes;
        QXmlStreamReader xml(styles);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("numFmt"))
                codes << xml.attributes().value(QStringLiteral("formatCode")).toString();
        ASSERT_EQ(codes.size(), 2);
        const QVariantList used = read.value(QStringLiteral("formats")).toArray().toVariantList();
        for (const QVariant& code : used)
            EXPECT_TRUE(codes.contains(code.toString()) || code.toString() == QLatin1String("General"))
                << code.toString().toStdString();
        EXPECT_TRUE(used.contains(codes[0]) || used.contains(codes[1]));
        EXPECT_EQ(read.value(QStringLiteral("fonts")).toInt(), 12);
        // Row heights and column widths as the worksheet gives them.
        const QByteArray sheet = unzipPart(book, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QJsonObject heights = read.value(QStringLiteral("heights")).toObject();
        const QJsonObject widths = read.value(QStringLiteral("widths")).toObject();
        QXmlStreamReader parts(sheet);
        int columns = 0;
        while (!parts.atEnd()) {
            if (parts.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = parts.attributes();
            if (parts.name() == QLatin1String("row") && a.hasAttribute(QStringLiteral("ht"))) {
                EXPECT_DOUBLE_EQ(heights.value(a.value(QStringLiteral("r")).toString()).toDouble(),
                                 a.value(QStringLiteral("ht")).toDouble());
            } else if (parts.name() == QLatin1String("col")) {
                ++columns;
                const int min = a.value(QStringLiteral("min")).toInt();
                const QString letter = QString(QChar(char16_t(u'A' + min - 1)));
                EXPECT_NEAR(widths.value(letter).toDouble(), a.value(QStringLiteral("width")).toDouble(),
                            1e-6)
                    << letter.toStdString();
            }
        }
        EXPECT_GT(columns, 1);
    }

    QByteArray savedTmp;
    QStringList opened;
    QString work;
};

TEST_F(ExportReadersTest, AProfitAndLossWithThePreviousYearReadsBackInEveryReader) {
    TFWindowRef window = open(173);
    ASSERT_TRUE(window);
    const auto [book, sylk] = exportBothWays(window, QStringLiteral("pandl"));
    ASSERT_FALSE(book.isEmpty());
    const std::map<QString, SheetCell> cells = readSheet(book);
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const auto& c) {
        return !c.second.formula.isEmpty();
    })) << "the totals are formulas the readers compute again";
    readBack(book, sylk);
    // The sheet as LibreOffice prints it (a PDF page made a picture), beside the window's own picture.
    const QString pages = dir.filePath(QStringLiteral("pdf"));
    ASSERT_TRUE(libreOffice({book}, QStringLiteral("pdf"), pages));
    const QString picture = screenshotPath("report_export_sheet");
    QProcess toPicture;
    toPicture.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                 QStringLiteral("80"), QStringLiteral("-singlefile"),
                                                 QDir(pages).filePath(QStringLiteral("pandl.pdf")), picture});
    ASSERT_TRUE(toPicture.waitForFinished(60000));
    EXPECT_GT(QFileInfo(picture + QStringLiteral(".png")).size(), 0);
}

TEST_F(ExportReadersTest, AGeneralLedgerWithRunningBalancesReadsBackInEveryReader) {
    TFWindowRef window = open(215);
    ASSERT_TRUE(window);
    const auto [book, sylk] = exportBothWays(window, QStringLiteral("ledger"));
    ASSERT_FALSE(book.isEmpty());
    readBack(book, sylk);
}

} // namespace
