// The two spreadsheet destinations record by record and part by part: SYLK records, workbook cells,
// styles and shared strings, formulas in both syntaxes, texts that could break a reader, the column limits
// and a package that cannot be written.

#include "reports/output/SpreadsheetExport.h"
#include "core/base/AlertService.h"
#include "core/base/Keychain.h"
#include "core/base/Progress.h"
#include "core/base/RunLoop.h"
#include "core/base/SystemMetrics.h"
#include "reports/engine/Report.h"
#include "reports/output/SpreadsheetExportCells.h"
#include "reports/output/SylkExport.h"
#include "reports/output/WorkbookPackage.h"
#include "reports/output/XlsxExport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Amount texts in the tests are parsed with the separators of the shared system metrics, so
// "1,234.56" reads as 1234.56 only once these two are fixed. The constructor does this as a side
// effect; the object itself holds nothing.
struct Separators {
    Separators() {
        TFGetSystemMets()->setDecimal(QStringLiteral("."));
        TFGetSystemMets()->setThouSep(QStringLiteral(","));
    }
};

// A report of twelve 10-point fonts; the cells' places are set by hand as the drivers would.
struct SheetFixture : ::testing::Test {
    // Declared first because members are built in declaration order: the separators are in place
    // before the report and before the writers that the derived fixtures add.
    Separators separators;
    ScriptedAlertPresenter alerts;
    // Holds the address of alerts, so it has to stay below that member: it is then destroyed first
    // and does not point at a dead presenter.
    ScopedAlertPresenter scoped{&alerts};
    Report r;
    SheetFixture() {
        r.bUnstable = false;
        // Ten points is the baseline size. A test that wants a row height written raises the one
        // font whose index it passes to PutHeaderLine.
        for (RptFont& f : r.fonts) {
            f.logFont.lfHeight = 10;
            f.logFont.lfFaceName = QStringLiteral("Arial");
        }
    }
    // A template, because the SYLK and workbook drawers are both placed through members of the
    // same names. Both then map an output position alike: column c lands in sheet column c + 2 and
    // row n in sheet row n + 5, so column 1, row 4 is X3, Y9 in SYLK and C9 in the workbook.
    template <class D>
    static void place(D& d) {
        d.SetFirstDataColumn(2); // data from column 3
        d.dataColumns = 2;
        d.bodyBaseRow = 5;
    }
    // Joins both texts of the first alert, so a test can look for a word without depending on
    // which of the two carries it. Later alerts are not looked at, and no alert gives an empty
    // string.
    QString alertText() const {
        return alerts.shown.isEmpty() ? QString() : alerts.shown[0].message + alerts.shown[0].informativeText;
    }
};

// A one-column total over visible rows first..last of output column `column`.
std::unique_ptr<ReportCellFormulaType> columnTotal(int32_t column, int32_t first, int32_t last) {
    // Builds the formula the way a report adds up rows: each AddCell is followed by SetLast, which
    // gives the cell just added its operator. Neighbouring rows come out as one range, so rows 4
    // to 8 print as a single SUM over a start and an end. If first is greater than last, the
    // formula stays without cells.
    auto f = std::make_unique<ReportCellFormulaType>();
    f->oneColumn = true;
    for (int32_t row = first; row <= last; ++row) {
        f->AddCell(column, row);
        f->SetLast(kFormulaAdd, 0);
    }
    return f;
}

// ---- SYLK ----

struct SylkTest : SheetFixture {
    // Has to be declared before d, which is given its address.
    QBuffer out;
    CReportDrawExcel d{&r, &out};
    SylkTest() {
        out.open(QIODevice::WriteOnly);
        place(d);
    }
    // Returns the records written since the last call. The drawer is flushed first, since what it
    // still holds would otherwise be missing here and turn up in the next call.
    QStringList records() {
        d.flushOut();
        QStringList all = QString::fromUtf8(out.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        out.buffer().clear();
        // Emptying the array does not move the write position. Without the seek the next record
        // would be written at the old offset, behind a gap.
        out.seek(0);
        return all;
    }
};

TEST_F(SylkTest, DataCellsAsNumbersOrQuotedTexts) {
    const struct {
        // In the case with the escape character the literal is split in two, because a \x escape
        // takes as many hex digits as follow and would swallow the "b".
        const char* text;
        // The type decides the picture record: a percentage gets F;P14 and is stored as a fraction
        // (12.5% as 0.125), a whole number gets F;P1, an amount gets none. An amount that does not
        // parse is written as quoted text, without a warning record.
        CellDataType type;
        // Records in the order written, value before style. In texts a semicolon is doubled
        // because it separates SYLK fields, a line break of either length becomes one blank, the
        // escape character is dropped, and tabs and quotes stay. Empty input writes nothing, not
        // even a style.
        QStringList expected;
    } cases[] = {
        {"(1,234.56)", kCellAmount, {"C;Y9;X3;K-1234.56", "F;SM7;Y9;X3"}},
        {"1,234.56-", kCellAmount, {"C;Y9;X3;K-1234.56", "F;SM7;Y9;X3"}},
        {"-1,234.56", kCellAmount, {"C;Y9;X3;K-1234.56", "F;SM7;Y9;X3"}},
        {"12.5%", kCellPercent, {"C;Y9;X3;K0.125", "F;P14;X3", "F;SM7;Y9;X3"}},
        {"12", kCellWhole, {"C;Y9;X3;K12", "F;P1;X3", "F;SM7;Y9;X3"}},
        {"Sales; misc", kCellText, {"C;Y9;X3;K\"Sales;; misc\"", "F;SM7;Y9;X3"}},
        {"Caf\xC3\xA9; menu", kCellText, {"C;Y9;X3;K\"Caf\xC3\xA9;; menu\"", "F;SM7;Y9;X3"}},
        {"one\r\ntwo\rthree\nfour", kCellText, {"C;Y9;X3;K\"one two three four\"", "F;SM7;Y9;X3"}},
        {"a\x1b"
         "b\tc \"q\"",
         kCellText,
         {"C;Y9;X3;K\"ab\tc \"q\"\"", "F;SM7;Y9;X3"}},
        {"1.2.3", kCellAmount, {"C;Y9;X3;K\"1.2.3\"", "F;SM7;Y9;X3"}},
        {"-", kCellAmount, {"C;Y9;X3;K\"-\"", "F;SM7;Y9;X3"}},
        // A sign twice, or parentheses left open, is text.
        {"-5-", kCellText, {"C;Y9;X3;K\"-5-\"", "F;SM7;Y9;X3"}},
        {"(5-", kCellAmount, {"C;Y9;X3;K\"(5-\"", "F;SM7;Y9;X3"}},
        {"(5", kCellAmount, {"C;Y9;X3;K\"(5\"", "F;SM7;Y9;X3"}},
        {"(-5)", kCellAmount, {"C;Y9;X3;K\"(-5)\"", "F;SM7;Y9;X3"}},
        {"--5", kCellAmount, {"C;Y9;X3;K\"--5\"", "F;SM7;Y9;X3"}},
        {"5-", kCellAmount, {"C;Y9;X3;K-5", "F;SM7;Y9;X3"}},
        {"(5)", kCellAmount, {"C;Y9;X3;K-5", "F;SM7;Y9;X3"}},
        {"", kCellAmount, {}},
    };
    // The same cell is written for each case; records() empties the buffer between them, so no
    // case sees the output of the one before.
    for (const auto& c : cases) {
        d.PutDataCell(QString::fromUtf8(c.text), kTextRight, 0, c.type, 1, 4);
        EXPECT_EQ(records(), c.expected) << c.text;
    }
}

// References count from the formula's own cell. The total stands in output row 9 and adds rows 4
// to 8, hence R[-5] to R[-1]; a bare C means the same column.
TEST_F(SylkTest, TotalsAreRelativeFormulasWithTheirValue) {
    auto total = columnTotal(1, 4, 8);
    // The formatted text travels with the formula as its K value, with the thousands separator
    // taken out, and the formula goes into the E field.
    d.PutFormulaCell(total.get(), QStringLiteral("1,234.56"), 0, kTextRight, kCellAmount, 1, 9);
    EXPECT_EQ(records(), (QStringList{"C;Y14;X3;K1234.56;EROUND(SUM(R[-5]C:R[-1]C),5)", "F;SM7;Y14;X3"}));

    // Column 1 divided by column 2, both in row 0. Seen from column 3 the divisor is C[-1] and the
    // dividend C[-2], and the IF yields 0 where the divisor is 0.
    auto pair = SimpleTwoOperFormula(1, 2, 0, kFormulaDivide);
    ASSERT_TRUE(pair);
    d.PutFormulaCell(pair.get(), QStringLiteral("0.5"), 0, kTextRight, kCellAmount, 3, 0);
    const QStringList got = records();
    // Stops the test before got[0] could index an empty list.
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got[0], "C;Y5;X5;K0.5;EROUND(IF(RC[-1]=0, 0, RC[-2]/RC[-1]),5)");

    // Far down the sheet the references stay right.
    auto far = columnTotal(1, 40000, 40001);
    // These rows lie beyond 32767, the largest signed 16-bit number, so a row or an offset kept in
    // 16 bits would show up as a wrong reference. The value text is empty, and the record then has
    // no K field.
    d.PutFormulaCell(far.get(), QString(), 0, kTextRight, kCellAmount, 1, 40002);
    EXPECT_EQ(records().value(0), "C;Y40007;X3;EROUND(SUM(R[-2]C:R[-1]C),5)");
}

TEST_F(SylkTest, AFormulaTooLongFallsBackToItsValueAndItsUnderlineShades) {
    auto f = std::make_unique<ReportCellFormulaType>();
    // Every second row gives 200 cells without neighbours, so they cannot be joined into a range
    // and the formula text grows with each one.
    for (int32_t row = 0; row < 400; row += 2) { // no ranges: one reference each
        f->AddCell(1, row);
        f->SetLast(kFormulaAdd, 0);
    }
    d.PutFormulaCell(f.get(), QStringLiteral("10.00"), 0, kTextRight, kCellAmount, 1, 500);
    EXPECT_EQ(records(), (QStringList{"C;Y505;X3;K10.00", "F;SM7;Y505;X3"}));
    // The alert names the sheet position rather than the output position: row 500 + 5 and column 1
    // + 2.
    EXPECT_TRUE(alertText().contains(QLatin1String("R505C3"))) << alertText().toStdString();
    // On the cell whose formula was dropped, the underline writes a second record, SSM0, after the
    // border record. Once AfterColumnInRow has run for the column, the grand total underline
    // writes one record without it.
    d.UnderlineCell(1, 500);
    EXPECT_EQ(records(), (QStringList{"F;SBM7;Y505;X3", "F;SSM0;Y505;X3"}));
    d.AfterColumnInRow(1);
    d.UnderlineCellGrandTotal(1, 500);
    EXPECT_EQ(records(), (QStringList{"F;SDTBM8;Y505;X3"}));
}

TEST_F(SylkTest, HeaderFontsAboveTenPointsSizeTheirRow) {
    // The index is that of the font passed as the last argument below. The row record carries 12
    // points as 240, in twentieths of a point, and comes before the cell's own records.
    r.fonts[5].logFont.lfHeight = 12;
    d.PutHeaderLine(QStringLiteral("Profit & Loss"), 0, 0, 2, 2, 2, 5);
    EXPECT_EQ(records(), (QStringList{"F;M240;R2", "F;SDM10;Y2;X1", "C;K\"Profit & Loss\""}));
    // Font 7 is still at ten points, so no height record is written for row 1. The C record has no
    // coordinates in either header; it relies on the F record just before it for the position.
    d.PutHeaderLine(QStringLiteral("12/29/26"), 0, 0, 4, 1, 1, 7);
    EXPECT_EQ(records(), (QStringList{"F;SDM12;Y1;X4", "C;K\"12/29/26\""}));
}

TEST_F(SylkTest, ChecksPicturesAndTheColumnLimit) {
    // The first two calls address the same cell, column 1 in row 0, yet a single record results:
    // one of the values 2 and 3 leaves the cell unwritten. The value 4 writes a "*".
    d.PutCheckCell(2, 1, 0);
    d.PutCheckCell(3, 1, 0);
    d.PutCheckCell(4, 2, 0);
    EXPECT_EQ(records(), (QStringList{"C;Y5;X3;K\"X\"", "C;Y5;X4;K\"*\""}));

    // The semicolon between the positive and the negative section is doubled, as in cell texts.
    // Bit 0x40 adds the red, and 0x09 gives parentheses without decimals; its "_)" keeps positive
    // numbers in line with those in parentheses.
    EXPECT_EQ(SylkAmountPicture(0), "#,##0.00;;-#,##0.00");
    EXPECT_EQ(SylkAmountPicture(0x40), "#,##0.00;;[Red]\\-#,##0.00");
    EXPECT_EQ(SylkAmountPicture(0x09), "#,##0_);;(#,##0)");

    // The buffer is not opened, since this drawer is only asked about columns and writes no
    // records.
    QBuffer sink;
    CReportDrawExcel wide(&r, &sink);
    // 255 leading columns and 2 data columns make 257, which is refused; the alert names that sum,
    // the limit and a 2.
    wide.SetFirstDataColumn(255);
    EXPECT_FALSE(wide.SetTotalNumOfDataColumns(2));
    ASSERT_EQ(alerts.shown.size(), 1);
    const QString text = alertText();
    EXPECT_TRUE(text.contains(QLatin1String("257")) && text.contains(QLatin1String("255")) &&
                text.contains(QLatin1String(" 2 ")))
        << text.toStdString();
    // 254 + 2 = 256 is accepted, and the count of alerts staying at 1 shows that nothing more was
    // said.
    wide.SetFirstDataColumn(254);
    EXPECT_TRUE(wide.SetTotalNumOfDataColumns(2));
    EXPECT_EQ(alerts.shown.size(), 1);
}

TEST_F(SylkTest, AStopInTheProgressWindowEndsTheBodyAndTheHeaderStillAnswersTrue) {
    d.InitializeMainReport(10);
    // The stop is set on the one shared progress object, as if the user had pressed it, after
    // InitializeMainReport has started the progress.
    TFWorking::sharedInstance().setUserAborted();
    EXPECT_TRUE(d.AfterSummaryRow(2, true)); // even rows do not ask
    EXPECT_FALSE(d.AfterSummaryRow(3, true));
    EXPECT_FALSE(d.AfterTxRow(0, 5));
    // After a stop the report is still finished in the normal way, which lets go of the progress
    // and brings the count of running work back to zero.
    d.FinishMainReport();
    EXPECT_FALSE(d.progress);
    EXPECT_EQ(gIsWorking, 0);
    // The flag belongs to the shared instance and would stop the report of whichever test runs
    // next.
    TFWorking::sharedInstance().resetUserAborted();
}

// ---- Workbook ----

// The attribute of the first element of that name whose other attribute has that value.
QString attributeOf(const QByteArray& xml, const QString& element, const QString& key,
                    const QString& keyValue, const QString& attribute) {
    QXmlStreamReader in(xml);
    while (!in.atEnd())
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == element &&
            (key.isEmpty() || in.attributes().value(key) == keyValue))
            return in.attributes().value(attribute).toString();
    return QStringLiteral("<none>");
}

// The n-th element of that name (from 0) as its attributes.
QXmlStreamAttributes nthElement(const QByteArray& xml, const QString& element, int n) {
    // n is counted down only when the name matches, since the conditions are evaluated from left
    // to right. The count runs through the whole part, across all parent elements. Past the last
    // match the result is an empty list, whose values read as empty strings.
    QXmlStreamReader in(xml);
    while (!in.atEnd())
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == element && n-- == 0)
            return in.attributes();
    return {};
}

QString cellChild(const QByteArray& sheet, const QString& ref, const QString& child) {
    QXmlStreamReader in(sheet);
    bool inCell = false;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.name() == QLatin1String("c"))
            inCell = in.attributes().value(QStringLiteral("r")) == ref;
        else if (inCell && in.isStartElement() && in.name() == child)
            return in.readElementText();
    }
    return QStringLiteral("<none>");
}

// The test and the drawer share one writer, so a test draws through d and then reads the parts
// from memory, without a file. The order of members matters: the path comes from dir, and d takes
// the writer.
struct WorkbookTest : SheetFixture {
    QTemporaryDir dir;
    std::shared_ptr<TFOpenXMLExport> writer =
        std::make_shared<TFOpenXMLExport>(QUrl::fromLocalFile(dir.filePath(QStringLiteral("out.xlsx"))));
    CReportDrawOpenXML d{&r, writer};
    WorkbookTest() {
        place(d);
        d.InitializeHeader();
    }
    // The number format id of a cell's style.
    QString formatOf(const QString& ref) {
        const QString s = attributeOf(writer->worksheetXml(), QStringLiteral("c"), QStringLiteral("r"), ref,
                                      QStringLiteral("s"));
        // The s attribute counts cell formats from 0, while nthElement counts every xf in the
        // part, and twelve of them stand before the cell formats. So s = 0 is element 12. A cell
        // without a style, or no cell at all, also converts to 0 and therefore reports the first
        // format.
        return nthElement(writer->stylesXml(), QStringLiteral("xf"), 12 + s.toInt())
            .value(QStringLiteral("numFmtId"))
            .toString();
    }
};

TEST_F(WorkbookTest, TotalsAreA1FormulasWithTheirValueAndPercentagesFractions) {
    auto total = columnTotal(1, 0, 4);
    d.bodyBaseRow = 5; // C5:C9, the total in C10
    d.PutFormulaCell(total.get(), QStringLiteral("1,234.56"), 0, kTextRight, kCellAmount, 1, 5);
    const QByteArray sheet = writer->worksheetXml();
    // The same total as in SYLK, but with absolute A1 references: rows 0 to 4 of column 1 are C5
    // to C9.
    EXPECT_EQ(cellChild(sheet, QStringLiteral("C10"), QStringLiteral("f")), "ROUND(SUM(C5:C9),5)");
    EXPECT_EQ(cellChild(sheet, QStringLiteral("C10"), QStringLiteral("v")), "1234.56");
    // Number formats defined by the workbook itself start at id 164; the amount has that one, and
    // the percentage below has 165.
    EXPECT_EQ(formatOf(QStringLiteral("C10")), "164");

    d.PutDataCell(QStringLiteral("12.5%"), kTextRight, 0, kCellPercent, 2, 0);
    // The fraction is written with six decimals here, where the SYLK file has 0.125.
    EXPECT_EQ(cellChild(writer->worksheetXml(), QStringLiteral("D5"), QStringLiteral("v")), "0.125000");
    EXPECT_EQ(formatOf(QStringLiteral("D5")), "165");
    EXPECT_EQ(TFOpenXMLExport::numberFormatCode(0, false), "#,##0.00;-#,##0.00;0.00");
    // 0x48 joins the red of 0x40 with the parentheses of 0x08. The sections are positive, negative
    // and zero, separated by single semicolons, unlike the SYLK picture.
    EXPECT_EQ(TFOpenXMLExport::numberFormatCode(0x48, false), "#,##0.00;[Red](#,##0.00);0.00");
    EXPECT_EQ(TFOpenXMLExport::numberFormatCode(0, true), "#,##0.0%;-#,##0.0%;0.0%");
}

TEST_F(WorkbookTest, SharedStringsOneEntryACellAndALaterCellReplaces) {
    d.PutDataCell(QStringLiteral("Total"), kTextLeft, 0, kCellText, 1, 0);
    d.PutDataCell(QStringLiteral("Total"), kTextLeft, 0, kCellText, 1, 1);
    d.PutDataCell(QString(), kTextLeft, 0, kCellText, 2, 1);
    d.PutDataCell(QStringLiteral("  a < b & c\x01"), kTextLeft, 0, kCellText, 1, 2);
    d.PutDataCell(QStringLiteral("5"), kTextRight, 0, kCellAmount, 1, 2); // replaces the text
    const QByteArray sst = writer->sharedStringsXml();
    // Equal texts are not merged, so "Total" counts twice, and the text replaced in C7 keeps its
    // entry. That makes four entries, and both counters give that number.
    EXPECT_EQ(attributeOf(sst, "sst", {}, {}, "count"), "4");
    EXPECT_EQ(attributeOf(sst, "sst", {}, {}, "uniqueCount"), "4");
    // Without xml:space the leading blanks could be lost on reading. The control character \x01 is
    // gone, as XML 1.0 does not allow it.
    EXPECT_TRUE(sst.contains("<t xml:space=\"preserve\">  a &lt; b &amp; c</t>")) << sst.toStdString();
    const QByteArray sheet = writer->worksheetXml();
    // The empty text was put in third place but has index 0, so entries are not simply numbered in
    // the order of the calls.
    EXPECT_EQ(cellChild(sheet, "D6", "v"), "0"); // the empty text
    EXPECT_EQ(cellChild(sheet, "C7", "v"), "5");
    // An empty result means that the cell exists without a type attribute, which makes it a
    // number.
    EXPECT_EQ(attributeOf(sheet, "c", "r", "C7", "t"), "");
    // Five calls, four cells (C5, C6, D6 and C7), because the second write to C7 takes the place
    // of the first.
    EXPECT_EQ(writer->cellCount(), 4u);
}

TEST_F(WorkbookTest, UnderlinesHeightsWidthsAndTheWindow) {
    d.UnderlineCell(1, 0); // no cell there: nothing
    EXPECT_EQ(writer->cellCount(), 0u);

    r.fonts[7].logFont.lfHeight = 12;
    d.PutHeaderLine(QStringLiteral("12/29/26"), 0, 0, 4, 1, 1, 7); // right-aligned in the last column
    // Kept from before the underline, so that the right alignment is seen in the header's own
    // style.
    const QByteArray before = writer->stylesXml();
    EXPECT_EQ(nthElement(before, "alignment", 0).value(QStringLiteral("horizontal")).toString(), "right");
    // A 12-point font gives a row height of 16. customHeight has to go with it for a reader to
    // treat the height as set.
    EXPECT_EQ(attributeOf(writer->worksheetXml(), "row", "r", "1", "ht"), "16");
    EXPECT_EQ(attributeOf(writer->worksheetXml(), "row", "r", "1", "customHeight"), "1");
    // Row 1, column 4 is D1, the header cell. Underlining gives it another format: the border is
    // added and the font stays, but the alignment no longer applies.
    writer->putUnderlineStyle(1, 1, 4, 2);
    const QString s = attributeOf(writer->worksheetXml(), "c", "r", "D1", "s");
    const QXmlStreamAttributes xf = nthElement(writer->stylesXml(), "xf", 12 + s.toInt());
    EXPECT_EQ(xf.value(QStringLiteral("applyAlignment")).toString(), "");
    EXPECT_EQ(xf.value(QStringLiteral("borderId")).toString(), "1");
    EXPECT_EQ(xf.value(QStringLiteral("fontId")).toString(), "7"); // the header keeps its section

    writer->putWidth(3, -1, 5, 5);
    writer->putWidth(1, -1, 6, 6);
    const QByteArray sheet = writer->worksheetXml();
    // The width is not proportional to the units: 3 units give 7.5, 1 unit gives 2.
    EXPECT_EQ(attributeOf(sheet, "col", "min", "5", "width"), "7.500000");
    EXPECT_EQ(attributeOf(sheet, "col", "min", "6", "width"), "2.000000");
    // Only 4 units so far, which at 360 each would be 1440; the window keeps 11600 instead. With
    // 33 units the product, 11880, is larger and is used.
    EXPECT_EQ(attributeOf(writer->workbookXml(), "workbookView", {}, {}, "windowWidth"), "11600");
    writer->putWidth(29, -1, 7, 7); // 33 units in all
    EXPECT_EQ(attributeOf(writer->workbookXml(), "workbookView", {}, {}, "windowWidth"), "11880");
}

TEST(SheetColumnLettersTest, PastZAndAZ) {
    const struct {
        // Letters count in base 26 without a zero digit: 26 is still Z, 702 = 26 * 26 + 26 is ZZ,
        // and 703 starts the third letter. Column 0 has no letters.
        int32_t column;
        const char* letters;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SheetColumnLetters(c.column), QLatin1String(c.letters)) << c.column;
}

TEST_F(WorkbookTest, TheColumnLimit) {
    std::shared_ptr<TFOpenXMLExport> w = std::make_shared<TFOpenXMLExport>(QUrl());
    CReportDrawOpenXML wide(&r, w);
    wide.SetFirstDataColumn(673);
    EXPECT_TRUE(wide.SetTotalNumOfDataColumns(2)); // 675
    // alertText() reads the first alert, so this check also ensures that the text examined below
    // comes from the refused call.
    EXPECT_TRUE(alerts.shown.isEmpty());
    wide.SetFirstDataColumn(674);
    EXPECT_FALSE(wide.SetTotalNumOfDataColumns(2)); // 676
    EXPECT_TRUE(alertText().contains(QLatin1String("676")));
}

// Texts that only look like numbers stay texts as openpyxl reads the workbook; real numbers stay numbers.
TEST_F(WorkbookTest, OnlyAWholeNumberIsANumberCell) {
    // Stands in for the program that would open the finished workbook. It is replaced for the
    // whole process, and so it is put back below before the first assertion that could leave the
    // test.
    SetDocumentOpener([](const QUrl&) { return true; });
    const char* texts[] = {"-5-", "(5-", "(5", "--5", "5-", "(5)", "-5", "1,234.50"};
    int32_t row = 0;
    // Rows 0 to 7 become sheet rows 5 to 12, which is the slice [4:12] that the script takes from
    // column C, counted from 0.
    for (const char* text : texts)
        d.PutDataCell(QString::fromLatin1(text), kTextRight, 0, kCellAmount, 1, row++);
    d.FinishMainReport();
    RunLoop::drainDeferred();
    SetDocumentOpener(nullptr);
    ASSERT_TRUE(d.exported());
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print(' '.join(f'{c.data_type}:{c.value}' for c in s['C'][4:12]))\n"),
                  dir.filePath(QStringLiteral("out.xlsx"))});
    // Also false when the interpreter cannot be started. The test needs python3 at this path with
    // openpyxl installed.
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString(),
              "s:-5- s:(5- s:(5 s:--5 n:-5 n:-5 n:-5 n:1234.5");
}

// A lone surrogate is no XML character: the shared string holds U+FFFD in its place, and the SYLK text too.
TEST_F(WorkbookTest, TextThatIsNotValidUtf16IsWrittenWithAReplacementCharacter) {
    QString text = QStringLiteral("Cafe x");
    // Index 5 is the "x" after "Cafe "; a low surrogate without a high one before it is put in its
    // place.
    text[5] = QChar(char16_t(0xDC00));
    d.PutDataCell(text, kTextLeft, 0, kCellText, 1, 0);
    // The three bytes are U+FFFD in UTF-8.
    EXPECT_TRUE(writer->sharedStringsXml().contains("Cafe \xEF\xBF\xBD"))
        << writer->sharedStringsXml().toStdString();
    EXPECT_EQ(CleanSheetText(text, false), QStringLiteral("Cafe \uFFFD"));
}

TEST_F(WorkbookTest, APackageThatCannotBeWrittenLeavesNoFileAndOpensNothing) {
    QStringList opened;
    SetDocumentOpener([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    const QString target = dir.filePath(QStringLiteral("out.xlsx"));
    // An empty file already stands under the target name, as it does once a name has been claimed.
    // The failure has to remove this one too, not just its own partial output.
    QFile claim(target);
    ASSERT_TRUE(claim.open(QIODevice::WriteOnly));
    claim.close();
    d.PutDataCell(QStringLiteral("1.00"), kTextRight, 0, kCellAmount, 1, 0);
    // Makes the writing of this one part fail, so the package breaks off in the middle.
    writer->failPartForTests(QStringLiteral("xl/styles.xml"));
    d.FinishMainReport();
    RunLoop::drainDeferred();
    EXPECT_FALSE(d.exported());
    EXPECT_FALSE(QFileInfo::exists(target));
    // Hidden files are counted as well, which would reveal a temporary file left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(alertText().contains(QLatin1String("workbook"))) << alertText().toStdString();

    // Written whole, it is opened on a later turn, not inside the drawing.
    writer->failPartForTests(QString());
    // The same drawer is finished a second time. Its cells are still there, so the package is
    // written without drawing them again.
    d.FinishMainReport();
    EXPECT_TRUE(d.exported());
    EXPECT_TRUE(opened.isEmpty());
    RunLoop::drainDeferred();
    ASSERT_EQ(opened, QStringList{target});
    QProcess test;
    // unzip -t reads each entry and compares its checksum, and exits with 0 only if the archive is
    // whole.
    test.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), target});
    ASSERT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0);
    SetDocumentOpener(nullptr);
}

// ---- The command's file names ----

TEST(SpreadsheetExportFileTest, NamesStayInsideThePrivateFolderAndNothingIsWrittenOver) {
    // Separators, colons and line breaks turn into "-", and leading dots are dropped, which is why
    // "../x" keeps only "-x". A title of which nothing remains becomes "Report".
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Profit & Loss: Jan", "Profit & Loss- Jan"},
        {"A/R Aging", "A-R Aging"},
        {"../x", "-x"},
        {"a\\b\nc", "a-b-c"},
        {"...", "Report"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFileBaseName(QString::fromUtf8(c.title), QStringLiteral("xlsx")),
                  QString::fromUtf8(c.name))
            << c.title;
    // A long title is cut on a character boundary with room for the number and the extension.
    const QString cut = ExportFileBaseName(QString(300, QChar(0x00E9)), QStringLiteral("xlsx"));
    // Each of the 300 characters takes two bytes, 600 in all. The limit is in bytes: 3 for a
    // number and 5 for ".xlsx" leave the name at most 247.
    EXPECT_LE(cut.toUtf8().size() + 3 + 5, 255);
    // Half of a two-byte character would decode to the replacement character.
    EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));

    QTemporaryDir dir;
    // Starts as true, so that the check below proves that the call sets it to false.
    bool allTaken = true;
    ExportFile first =
        CreateExportFile(dir.path(), QStringLiteral("Profit & Loss: Jan"), QStringLiteral("xlsx"), &allTaken);
    // The same title again while the first file exists: the number 1 is added before the
    // extension.
    ExportFile second =
        CreateExportFile(dir.path(), QStringLiteral("Profit & Loss: Jan"), QStringLiteral("xlsx"), &allTaken);
    ASSERT_TRUE(first.file && second.file);
    EXPECT_FALSE(allTaken);
    EXPECT_EQ(first.path, dir.filePath(QStringLiteral("Profit & Loss- Jan.xlsx")));
    EXPECT_EQ(second.path, dir.filePath(QStringLiteral("Profit & Loss- Jan1.xlsx")));
    // Qt reports the owner's rights twice, as owner and as current user. The exact comparison
    // rules out any rights for group and others.
    EXPECT_EQ(QFileInfo(first.path).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // A planted link under the next name is taken as a name in use, never followed.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                            dir.filePath(QStringLiteral("Profit & Loss- Jan2.xlsx"))));
    // The link points to nothing, so an existence test that follows links would call the name
    // free. The file gets number 3, and the link's target still does not exist afterwards.
    ExportFile third =
        CreateExportFile(dir.path(), QStringLiteral("Profit & Loss: Jan"), QStringLiteral("xlsx"), &allTaken);
    ASSERT_TRUE(third.file);
    EXPECT_EQ(third.path, dir.filePath(QStringLiteral("Profit & Loss- Jan3.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

} // namespace
