/*
 * Prints small reports through ReportPrinter and compares what the recording back-end received
 * with positions worked out by hand. Formats are stored under a key, lines name that key, and
 * headers and footers are set before the first line. Lengths are in DIM, 36000 to the inch, while
 * recorded rectangles are in elements of 100 DIM that include the margin. The later tests send the
 * same kind of report to comma- and tab-separated files and read these back with a separate CSV
 * reader.
 */
#include "../ReportFixture.h"

#include "printing/checks/PrintModule.h"
#include "printing/engine/ValueFormat.h"

#include <QProcess>

namespace {

constexpr uint16_t kFmt = 5;

// Right edge of a cell in DIM of the page frame (the back-end adds the left margin as 180 elements).
int32_t rightDim(const RecordedCell& c) {
    // A right edge at element 2880 gives (2880 - 180) * 100 = 270000, the full width of the
    // standard frame.
    return (c.rect.right - 180) * 100;
}

TEST_F(ReportTest, HeadersAndFootersSitOnThePage) {
    ASSERT_TRUE(start());
    PR_SetHdrFtr(true, 0, HeaderLine("Larkspur Bakery", "Profit and Loss", "12/31/27").get());
    PR_SetHdrFtr(false, 0, HeaderLine("", std::string("Page ") + kCodeEscape + kCodePageNumber, "").get());
    PR_SetFormat(kFmt, Format({{0, 100000, kCellText, kValueText}}));
    EXPECT_TRUE(print(*Line(kFmt, {std::string("Rent")})));
    // Read while the job is still open, for comparison with the recorded footer afterwards.
    const int32_t footerLox = gPrintMgr->FLox[0];
    EXPECT_GE(footerLox, 6000);
    ASSERT_TRUE(finish());
    const RecordedCell* right = rec->withText("12/31/27").at(0);
    EXPECT_EQ(rightDim(*right), 270000); // ends at the frame's right edge
    EXPECT_EQ(right->just, kJustRight);
    const RecordedCell* centre = rec->withText("Profit and Loss").at(0);
    // The middle of the cell, left edge plus half the width, must be half of 270000; the tolerance
    // is one element.
    EXPECT_NEAR((centre->rect.left - 180) * 100 + (rightDim(*centre) - (centre->rect.left - 180) * 100) / 2,
                135000, 100);
    const RecordedCell* footer = rec->withText("Page 1").at(0);
    EXPECT_TRUE(footer->inFooter);
    // FLox is measured up from the bottom of the 360000-high frame, so the footer's top is the
    // difference.
    EXPECT_EQ((footer->rect.top - 180) * 100, 360000 - footerLox);
}

TEST_F(ReportTest, UnknownPageSize) {
    // With no page size known, headers and footers still use a frame of 270000 by 360000, but
    // columns are not split: a million DIM of width stays in one range.
    pageElements = {0, 0};
    ASSERT_TRUE(start());
    PR_SetHdrFtr(true, 0, HeaderLine("", "", "right").get());
    PR_SetHdrFtr(false, 0, HeaderLine("", "foot", "").get());
    PR_SetFormat(kFmt, Format({{0, 500000, kCellText, kValueText}, {500000, 500000, kCellText, kValueText}}));
    std::vector<COLUMN_RANGE> ranges;
    EXPECT_EQ(PR_GetColRanges(kFmt, 0, &ranges), 1);
    EXPECT_EQ(ranges[0].last, 2);
    int32_t n = 0, d = 0;
    PR_GetScaleFactor(&n, &d);
    // Puts both numbers in one check: 11 means a scale of 1 to 1.
    EXPECT_EQ(n * 10 + d, 11);
    EXPECT_TRUE(print(*Line(kFmt, {std::string("a"), std::string("b")})));
    const int32_t footerLox = gPrintMgr->FLox[0];
    ASSERT_TRUE(finish());
    EXPECT_EQ(rightDim(*rec->withText("right").at(0)), 270000);
    const RecordedCell* foot = rec->withText("foot").at(0);
    EXPECT_EQ(foot->rect.top * 100 - 18000, 360000 - footerLox);
}

TEST_F(ReportTest, FitToPageAndColumnRanges) {
    configure = [](ReportPrinter& p) { p.fitToPage = true; };
    ASSERT_TRUE(start());
    const uint16_t font = NormalizeFont(0xFFFF);
    // Read before PR_SetFormat, because fitting to the page shrinks the stored font itself.
    const int32_t points = fonts().GetPrLogFont(font)->lfHeight;
    // Three columns of 135000 make 405000, and 270000 / 405000 is 2/3. Lefts and widths shrink by
    // the same factor, so 135000 becomes 90000.
    const ROW_FORMAT_TYPE wide = Format({{0, 135000, kCellText, kValueText},
                                         {135000, 135000, kCellText, kValueText},
                                         {270000, 135000, kCellText, kValueText}});
    PR_SetFormat(kFmt, wide);
    std::vector<COLUMN_RANGE> ranges;
    EXPECT_EQ(PR_GetColRanges(kFmt, 0, &ranges), 1);
    int32_t n = 0, d = 0;
    PR_GetScaleFactor(&n, &d);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(d, 3);
    ROW_FORMAT_TYPE scaled;
    ASSERT_TRUE(PR_GetFormat(kFmt, &scaled));
    EXPECT_EQ(scaled.cols[1].left, 90000);
    EXPECT_EQ(scaled.cols[2].width, 90000);
    // The size is cut to whole points and never falls below 1.
    EXPECT_EQ(fonts().GetPrLogFont(font)->lfHeight, std::max(1, points * 2 / 3));

    // Without fit to page the wide report splits; a row header repeats on every range.
    printer->fitToPage = false;
    PR_SetFormat(kFmt, wide);
    // The first two columns fill 270000 exactly, so the third starts a new range. The last of a
    // range is one past its final column, which is why it equals the next range's first.
    EXPECT_EQ(PR_GetColRanges(kFmt, 0, &ranges), 2);
    EXPECT_EQ(ranges[0].last, 2);
    EXPECT_EQ(ranges[1].first, 2);
    // With one row header column, 135000 is taken on each range and leaves room for just one data
    // column: columns 1 and 2 get a range each.
    EXPECT_EQ(PR_GetColRanges(kFmt, 1, &ranges), 2);
    EXPECT_EQ(ranges[0].first, 1);
    EXPECT_EQ(ranges[0].last, 2);
    PR_GetScaleFactor(&n, &d);
    EXPECT_EQ(n * 10 + d, 11);
    // An unknown key has no ranges, and the result says so with 0.
    EXPECT_EQ(PR_GetColRanges(99, 0, &ranges), 0);
    finish(false);
}

TEST_F(ReportTest, HeaderTextsAndCodes) {
    ASSERT_TRUE(start());
    // A centre text far wider than its slot grows by 1/2 inch and is shortened.
    const std::string longText(160, 'W');
    // Cut to 140 characters to stay under the length limit for codes, so that only the width is at
    // issue here.
    PR_SetHdrFtr(true, 0, HeaderLine("", longText.substr(0, 140), "").get());
    PR_SetHdrFtr(true, 1,
                 HeaderLine(std::string("Page ") + kCodeEscape + kCodePageNumber + " done " + kCodeEscape +
                                kCodeCheckedBox,
                            "", "")
                     .get());
    // Escape, code and 160 letters make 162 characters, past the limit.
    PR_SetHdrFtr(true, 2, HeaderLine(std::string(1, kCodeEscape) + kCodePageNumber + longText, "", "").get());
    PR_SetFormat(kFmt, Format({{0, 100000, kCellText, kValueText}}));
    print(*Line(kFmt, {std::string("x")}));
    ASSERT_TRUE(finish());
    const RecordedCell* centre = rec->withText("WWW...").at(0);
    // Half of the frame less one is 134999; with 72000 added the cell may reach 206999 before its
    // text is shortened.
    const int32_t slot = 270000 / 2 - 1;
    EXPECT_NEAR((centre->rect.right - centre->rect.left) * 100, slot + 72000, 100);
    const RecordedCell* codes = rec->withText("Page 1 done").at(0);
    // The box is not a character: its code leaves two blanks in the text, and the box is recorded
    // separately in checks, with its state as the second value.
    EXPECT_EQ(codes->text.substr(codes->text.size() - 2), "  ");
    ASSERT_EQ(rec->checks.size(), 1u);
    EXPECT_TRUE(rec->checks[0].second);
    EXPECT_GT(rec->checks[0].first.left, codes->rect.left);
    // Over 150 characters: the codes stay as they are.
    EXPECT_EQ(rec->withText(std::string(1, kCodeEscape)).size(), 1u);
}

TEST_F(ReportTest, HeaderHeightsAndSuppressedFirstPage) {
    info.firstPageNoHdr = true;
    ASSERT_TRUE(start());
    auto small = HeaderLine("only left", "", "");
    PRLOGFONT d;
    d.lfHeight = 6;
    d.setFaceName(QStringLiteral("Liberation Sans"));
    small->lFont = fonts().InstallFont(d, std::nullopt, PR_BLACK, false);
    // Makes sure the font really is lower than 6000; otherwise the minimum height tested below
    // would not come into play.
    ASSERT_LT(fonts().GetFontHeight(small->lFont), 6000);
    PR_SetHdrFtr(true, 0, small.get());
    PR_SetFormat(kFmt, Format({{0, 100000, kCellText, kValueText}}));
    print(*Line(kFmt, {std::string("page one")}));
    EXPECT_EQ(gPrintMgr->HHt[0], 6000);
    // The first header slot takes 6000 though its text is lower, and the next slot starts right
    // below it.
    EXPECT_EQ(gPrintMgr->HLox[1], 6000);
    PR_Page();
    print(*Line(kFmt, {std::string("page two")}));
    ASSERT_TRUE(finish());
    const auto headers = rec->withText("only left");
    // One hit over two pages: the first page leaves the header out.
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]->page, rec->withText("page two").at(0)->page);
}

TEST_F(ReportTest, LinesAndColumns) {
    info.NegIsRed = true;
    ASSERT_TRUE(start());
    std::vector<Col> cols;
    std::vector<CellValue> values;
    for (int i = 0; i < 10; ++i) {
        cols.push_back({20000 * i, 20000, kCellText, kValueText});
        values.push_back(std::string("c") + char('0' + i));
    }
    PR_SetFormat(kFmt, Format(cols));
    auto shifted = Line(kFmt, values);
    // The first two columns are the row header, and the data starts again at column 7. That column
    // moves to where column 2 would be, 2 * 20000 DIM or 400 elements past the margin, and columns
    // 2 to 6 are not printed.
    shifted->pastRowHdr = 2;
    shifted->firstDataCol = 7;
    EXPECT_TRUE(print(*shifted));
    EXPECT_EQ(rec->withText("c7").at(0)->rect.left, 180 + 400); // right after the row header
    EXPECT_EQ(rec->withText("c0").at(0)->rect.left, 180);
    EXPECT_TRUE(rec->withText("c3").empty());

    PR_SetFormat(
        6, Format({{0, 100000, kCellAmount, kValueAmount}, {100000, 100000, kCellAmount, kValueAmount}}));
    // The third argument makes the first amount negative; only that cell may turn red, not its
    // neighbour on the same line.
    EXPECT_TRUE(print(*Line(6, {Amount(12, 50, true), Amount(7, 25)})));
    for (const RecordedCell* c : rec->withText("12"))
        EXPECT_TRUE(PrColorEquals(c->color, PR_RED));
    for (const RecordedCell* c : rec->withText("7"))
        EXPECT_FALSE(PrColorEquals(c->color, PR_RED));
    finish();
}

TEST_F(ReportTest, FormatTable) {
    EXPECT_TRUE(PR_SetFormat(3, Format({{0, 1000, 0, 1}})));
    EXPECT_TRUE(PR_SetFormat(3, Format({{0, 1000, 0, 1}, {1000, 1000, 0, 1}})));
    ROW_FORMAT_TYPE got;
    ASSERT_TRUE(PR_GetFormat(3, &got));
    EXPECT_EQ(got.numCols, 2);
    // Keys 10 to 48 together with key 3 make 40 formats, which fills the table. A new key is then
    // refused, while one already stored can still be changed.
    for (uint16_t key = 10; key < 49; ++key)
        ASSERT_TRUE(PR_SetFormat(key, Format({{0, 1000, 0, 1}}))) << key;
    EXPECT_FALSE(PR_SetFormat(60, Format({{0, 1000, 0, 1}})));
    EXPECT_TRUE(PR_SetFormat(12, Format({{0, 1000, 0, 1}}))); // a stored key is replaced
    EXPECT_FALSE(PR_GetFormat(60, &got));
}

TEST_F(ReportTest, PageRange) {
    // Pages outside the range still run: print and PR_Page go on returning true so the report is
    // worked through to its end, but only pages 3 to 5 reach the back-end.
    configure = [](ReportPrinter& p) { EXPECT_TRUE(p.SetPageRange(3, 5)); };
    ASSERT_TRUE(start());
    PR_SetFormat(kFmt, Format({{0, 100000, kCellText, kValueText}}));
    for (int page = 1; page <= 10; ++page) {
        EXPECT_TRUE(print(*Line(kFmt, {"line " + std::to_string(page)}))) << page;
        // No break after the last line, which would open an eleventh page.
        if (page < 10) {
            EXPECT_TRUE(PR_Page()) << page;
        }
    }
    EXPECT_TRUE(finish());
    std::vector<std::string> printed;
    for (const RecordedCell& c : rec->cells)
        printed.push_back(c.text);
    EXPECT_EQ(printed, (std::vector<std::string>{"line 3", "line 4", "line 5"}));

    ReportPrinter p;
    // A last page of 0 means an open end and is stored as 0xFFFF.
    EXPECT_TRUE(p.SetPageRange(2, 0));
    EXPECT_EQ(p.lastPage, 0xFFFF);
    EXPECT_FALSE(p.SetPageRange(5, 3));
}

TEST_F(ReportTest, RefusedPagesAndMargins) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    struct Row {
        const char* what;
        D_POINT page;
        std::function<void(ReportPrinter&)> configure;
        int16_t message; // 0: accepted
    };
    // Page sizes are in elements. 720 is 72000 DIM; less two margins of 18000 it leaves 36000, the
    // narrowest width accepted, and one DIM more of margin is refused. A height of 700 leaves
    // 34000 and is too short, while 300 is less than the margins themselves and gets a message of
    // its own.
    const Row rows[] = {
        {"one inch wide", {720, 3960}, nullptr, 0},
        {"35999 wide", {720, 3960}, [](ReportPrinter& p) { p.leftMargin = 18001; }, 1172},
        {"short", {3060, 700}, nullptr, 1201},
        {"no room", {3060, 300}, nullptr, 1200},
        {"last before first",
         {3060, 3960},
         [](ReportPrinter& p) {
             // Set directly because SetPageRange turns such a pair down, and the check made at the
             // start of the job would not be reached.
             p.firstPage = 4;
             p.lastPage = 2;
         },
         1191},
    };
    for (const Row& row : rows) {
        alerts.shown.clear();
        // Each row needs a fresh job, whether the row before was accepted or refused.
        gPrintMgr->jobReset();
        pageElements = row.page;
        configure = row.configure;
        EXPECT_EQ(start(), row.message == 0) << row.what;
        ASSERT_EQ(alerts.shown.size(), row.message ? 1 : 0) << row.what;
        if (row.message) {
            EXPECT_TRUE(alerts.shown[0].message == LoadString(row.message) ||
                        alerts.shown[0].informativeText == LoadString(row.message))
                << row.what;
        }
        printer->Close(1);
    }
    // Stored margins of -1 load as 1/2 inch.
    gPrintMgr->jobReset();
    PR_DISK_INFO_TYPE r;
    r.vernum = kDiskInfoVersion;
    // Only the left margin is -1; the stored 9000 for the top has to come through as it is.
    r.lm = -1;
    r.tm = 9000;
    r.printerInfo.doc = 1;
    r.printerInfo.kind = kKindReport;
    data->write(kPrintDataPrinter, 4, BLOB(kByteOrderLittle, SerializeDiskInfo(r)));
    ASSERT_TRUE(gPrintMgr->getAnyPrinter(4, kKindReport));
    auto* loaded = static_cast<ReportPrinter*>(gPrintMgr->thePrinter.get());
    EXPECT_EQ(loaded->leftMargin, 18000);
    EXPECT_EQ(loaded->topMargin, 9000);
}

// ---- Record files --------------------------------------------------------------------------------------

// The rows of a delimited file as python's csv module reads them, one line of cells joined by "|".
QStringList ReadCsv(const QString& path, bool tabs) {
    QProcess python;
    // Opening with newline='' leaves line ends inside quotes to the csv module. Such breaks are
    // printed as a backslash and n, so one record stays on one output line. Records of empty cells
    // still show their bars and are not dropped as empty parts. Without python3 the list is empty
    // and the comparison fails.
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, dialect=('excel-tab' if sys.argv[2]=='1' else 'excel')):\n"
        "        print('|'.join(c.replace('\\n','\\\\n') for c in row))\n");
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, tabs ? "1" : "0"});
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class RecordFileTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        PR_INTNL_FMT_TYPE formats;
        PrintFillIntlInfo(&formats);
        // Fixed separators keep the expected bytes the same whatever the settings of the machine.
        formats.thousandSeparator = ',';
        formats.decimalRadix = '.';
        PR_SetIntnlFmts(&formats);
    }
    // Prints one report for both file types. It covers a negative and an empty amount, a page
    // break, a text with quotes and a line break, a text wider than its column, a row of empty
    // cells and an unformatted line. Page headers and footers are set although the comma-separated
    // file must not contain them.
    void printSample() {
        PR_SetHdrFtr(true, 0, HeaderLine("Larkspur Bakery", "Ledger", "").get());
        PR_SetHdrFtr(false, 0, HeaderLine("", "Page", "").get());
        PR_SetFormat(kFmt, Format({{0, 36000, kCellText, kValueText},
                                   {36000, 36000, kCellAmount, kValueAmount},
                                   {72000, 36000, kCellAmount, kValueAmount},
                                   {108000, 36000, kCellQuantity, kValueAmount}}));
        PR_SetFormat(8, Format({{0, 36000, kCellText, kValueText}, {36000, 36000, kCellText, kValueText}}));
        // The column heading is written again after PR_Page, which is why "Name|Amount" is
        // expected twice.
        PR_SetRptColHdr(0, Line(8, {std::string("Name"), std::string("Amount")}, kTagColumnHeading).get());
        PR_VAL none;
        none.empty = true;
        PR_VAL five;
        five.dollars = 5;
        five.sign = true;
        EXPECT_TRUE(print(*Line(kFmt, {std::string("Rent"), Amount(1234, 56), none, five})));
        EXPECT_TRUE(PR_Page());
        EXPECT_TRUE(print(*Line(8, {std::string("Say \"hi\", then\nleave"), std::string(40, 'x')})));
        EXPECT_TRUE(print(*Line(kFmt, {CellValue{}, CellValue{}, CellValue{}, CellValue{}})));
        // Arrives in the file as two cells, split at the double blank, and the amount loses its
        // thousands separator: 1000.00.
        EXPECT_TRUE(PR_UnFmtLine("Opening balance  1,000.00"));
    }
};

TEST_F(RecordFileTest, CommaSeparated) {
    gPrintMgr->PR_IFmts.negHow = 2;
    ASSERT_TRUE(start(kToCommaSeparated));
    // The job switches the form of negative numbers to 5 while it is open and must put the
    // caller's 2 back when it ends.
    EXPECT_EQ(gPrintMgr->PR_IFmts.negHow, 5);
    printSample();
    ASSERT_TRUE(finish());
    EXPECT_EQ(gPrintMgr->PR_IFmts.negHow, 2);
    const QByteArray bytes = fileBytes();
    // Texts are quoted and numbers are not. The amount has no thousands separator, as its comma
    // would otherwise start a new cell; the empty amount is a pair of quotes.
    EXPECT_TRUE(bytes.contains("\"Rent\",1234.56,\"\",-5\n")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("Larkspur"));
    EXPECT_FALSE(bytes.contains("Page"));
    EXPECT_EQ(ReadCsv(filePath(), false),
              (QStringList{"Name|Amount", "Rent|1234.56||-5", "Name|Amount",
                           QStringLiteral("Say \"hi\", then\\nleave|") + QString(40, u'x'), "|||",
                           "Opening balance|1000.00"}));
}

TEST_F(RecordFileTest, TabDelimited) {
    ASSERT_TRUE(start(kToTabDelimited));
    printSample();
    ASSERT_TRUE(finish());
    const QByteArray bytes = fileBytes();
    // A tab file keeps the comma in 1,234.56, since it does not part cells there, and has no
    // quotes around texts. The line break inside a text becomes a blank, so a record stays on one
    // line.
    EXPECT_TRUE(bytes.contains("Rent\t1,234.56\t\t-5\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\t\t\t\n"));
    EXPECT_EQ(ReadCsv(filePath(), true),
              (QStringList{"Name|Amount", "Rent|1,234.56||-5", "Name|Amount",
                           QStringLiteral("Say \"hi\", then leave|") + QString(40, u'x'), "|||",
                           "Opening balance|1000.00"}));
}

TEST_F(RecordFileTest, CancelledAndEmptyJobs) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    gPrintMgr->PR_IFmts.negHow = 2;
    ASSERT_TRUE(start(kToCommaSeparated));
    printSample();
    finish(false, 1);
    // Cancelling takes the same way out for the number format, and the file already begun is
    // removed.
    EXPECT_EQ(gPrintMgr->PR_IFmts.negHow, 2);
    EXPECT_FALSE(QFile::exists(filePath()));

    gPrintMgr->jobReset();
    ASSERT_TRUE(start(kToTabDelimited));
    // Nothing was printed, so ending the job fails with an alert even though it is not cancelled.
    EXPECT_FALSE(finish());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message == LoadString(1192) ||
                alerts.shown[0].informativeText == LoadString(1192));
}

} // namespace
