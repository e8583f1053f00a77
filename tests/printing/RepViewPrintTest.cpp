// Printing a built report: headers and footers, horizontal pages, column headings, summary and transaction
// rows, and the failures, printed through the device printer into PDFs and read back with pdftotext.

#include "PrintRunner.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportStrings.h"
#include "reports/output/RepViewPrint.h"
#include "reports/output/ReportDraw.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>

namespace {

// A report built by hand: one row-header column, titled data columns, rows over a cell table.
struct PrintedReport {
    // def is declared before r, which keeps raw pointers to def and its tree, so r is destroyed
    // first and never outlives what it points to.
    ReportDefType def;
    Report r;
    uint16_t labels = 0;
    std::vector<TransLine> lines;
    TransLine ending;
    TransDict dict;
    bool throwOnLines = false;

    // Finds its report through t->view, which the constructor sets to this. A PrintedReport must
    // therefore stay where it was built: a copy would still have its tree calling back into the
    // old object. The answer travels in request->line; the return value is 0 whether or not the
    // message was handled.
    static int32_t Callback(Tree* t, int16_t message, intptr_t a, intptr_t) {
        auto* self = static_cast<PrintedReport*>(t->view);
        auto* request = reinterpret_cast<RenderRowRequest*>(a);
        if (message == kRenderLineCells) {
            if (self->throwOnLines)
                throw std::runtime_error("engine failure");
            const size_t i = size_t(request->fill->lineIndex);
            // An index at or past the end answers null instead of reading beyond the vector: with
            // two lines, indexes 0 and 1 get a line and index 2 gets null. The pointer leads into
            // lines, so the vector must not change while a print runs.
            request->line = i < self->lines.size() ? &self->lines[i] : nullptr;
        } else if (message == 5) {
            request->line = &self->ending;
        }
        return 0;
    }

    PrintedReport() {
        RptMgrAllocReportEssentials(&def);
        def.tree->format = def.format.get();
        def.tree->report = &def;
        def.tree->view = this;
        def.tree->callback = &Callback;
        r.hReport = &def;
        r.pTree = def.tree.get();
        r.bUnstable = false;
        r.totSubTitleRows = 1;
        ReportFormat& f = *def.format;
        ReportFormatSetDefaultHeader(f, QStringLiteral("Lakeside Supply"));
        // Both flags start switched off, so a test that wants the extra line must set its flag as
        // well as its text.
        f.flags[ReportFormat::kShowExtraLine] = false;
        f.flags[ReportFormat::kShowSubtitle] = false;
        f.texts[ReportFormat::kTitleText] = QStringLiteral("Profit and Loss");
        // The default fonts must be in the format before BuildFonts reads it. What BuildFonts puts
        // into r.fonts is released by the destructor.
        SetDefaultFonts(f);
        BuildFonts(r.fonts, f);
    }
    ~PrintedReport() { DestroyFonts(r.fonts); }
    StringBucketStrID text(const QString& t) {
        return def.tree->strings->AddString(&labels, t.toUtf8().constData());
    }
    // Adds a row together with its entry in hVRows. The returned reference points into r.rows, so
    // a later call may invalidate it; finish changing a row before adding the next.
    RowEntry& row(EntryType kind, int32_t dataIndex, const QString& label) {
        RowEntry e;
        e.kind = kind;
        e.dataIndex = dataIndex;
        e.height = 14;
        e.fontHeight = 14;
        if (!label.isEmpty())
            e.label = text(label);
        // The size before the push is the index the new row is about to get, so this line must
        // come before r.rows grows: the first row is entered as 0, the second as 1.
        r.hVRows.push_back(int32_t(r.rows.size()));
        r.rows.push_back(e);
        r.numVRows = int32_t(r.hVRows.size());
        return r.rows.back();
    }
    // An empty title leaves titles[0] at its default. As with row(), the reference lasts only
    // until the vector grows again.
    ColEntry& col(int32_t kind, int32_t dataIndex, int16_t width, const QString& title = {}) {
        ColEntry c;
        c.kind = kind;
        c.dataIndex = dataIndex;
        c.shown = 1;
        c.width = width;
        c.dataWidth = width;
        if (!title.isEmpty())
            c.titles[0] = text(title);
        r.cols.push_back(c);
        return r.cols.back();
    }
    // A summary report: a heading, `rows` data rows and a grand total over `columns` amount columns.
    void summary(int columns, int rows, int16_t width = 80, int16_t labelWidth = 120) {
        r.rowHeaders = 1;
        // The row-header column has no cells behind it, hence the data index -1; the amount
        // columns count from 0.
        col(kEntryHeading, -1, labelWidth);
        for (int c = 0; c < columns; ++c)
            col(kEntryData, c, width, QStringLiteral("Col%1").arg(c + 1));
        r.numColsData = columns;
        row(kEntryHeading, -1, QStringLiteral("Income"));
        for (int i = 0; i < rows; ++i)
            row(kEntryData, i, QStringLiteral("Sales%1").arg(i + 1));
        // The total takes data index `rows`, one past the last data row, and so reads the extra
        // row of cells appended below.
        RowEntry& total = row(kEntryTotal, rows, QStringLiteral("TotalIncome"));
        total.underline = 1;
        total.grandTotal = 1;
        // Cells are stored row by row, with one row more than there are data rows. For summary(3,
        // 4) that makes 5 x 3 = 15 cells: four rows of 100.00, 101.00, 102.00 and a total row
        // holding 400.00 in each column. The total is 100 times the row count, not the sum of its
        // column.
        for (int i = 0; i <= rows; ++i)
            for (int c = 0; c < columns; ++c)
                def.cells.push_back(
                    CellType{Double2Bal(i == rows ? 100.0 * rows : 100.0 + c, kBalDollar, false)});
        // The sum of the plain column widths, without the gaps: 120 + 3 x 80 = 360 for summary(3,
        // 4).
        r.wtTotal = uint32_t(labelWidth + columns * width);
    }
};

// Prints a PrintedReport into a PDF in a temporary folder and reads it back as text or words.
// Alerts go to a scripted presenter, so a failing print can be checked by the message it showed.
class RepViewPrintTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        ASSERT_TRUE(folder.isValid());
        PageFormat letter;
        // With no margins, the positions checked below can be compared with the 612 by 792 points
        // of a letter page.
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
        // The presenter in place before is kept so that TearDown can put it back; otherwise a
        // pointer to this fixture's member would remain installed after the test.
        previous = SetAlertPresenter(&alerts);
    }
    void TearDown() override {
        SetAlertPresenter(previous);
        PrintEngineTest::TearDown();
    }
    // Runs one report as a PDF job and leaves its file name in path, which pageText reads, so
    // pageText sees the latest print. The bool result of RepViewPrint is dropped here; tests of a
    // refused print call it directly.
    RunResult print(PrintedReport& report, const char* name, RepPrintOptions options = {}) {
        path = folder.filePath(QString::fromLatin1(name));
        // A fresh view for each print, so that nothing from an earlier job in the same test
        // carries over.
        view = TestPrintView{};
        return RunJobToPdf(path, view, [&] { RepViewPrint(&report.r, options); });
    }
    // Pages count from 1. The same number as first and last page limits the tool to that page, and
    // the final dash sends the text to standard output instead of a file.
    QString pageText(int page) const {
        const QString n = QString::number(page);
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                     QStringLiteral("-l"), n, path, QStringLiteral("-")});
    }
    // Looks for the resource string as the whole message or the whole informative text of an
    // alert; a string that is merely part of a longer text does not match. Alerts from earlier
    // prints in the same test count too.
    bool shown(int16_t group, uint16_t index) const {
        const QString text = GetIndNSString(group, index);
        for (const AlertRequest& a : alerts.shown)
            if (a.message == text || a.informativeText == text)
                return true;
        return false;
    }

    QTemporaryDir folder;
    QString path;
    TestPrintView view;
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = nullptr;
};

} // namespace

TEST_F(RepViewPrintTest, ASummaryReportPrintsHeadedRuledAndNumbered) {
    PrintedReport report;
    report.summary(3, 4);
    const RunResult run = print(report, "summary.pdf");
    ASSERT_EQ(run.pages, 1);
    ASSERT_TRUE(run.written);
    EXPECT_TRUE(PdfIsSound(path));
    const QString text = pageText(1);
    // 102.00 is the third column's amount (100 + 2) and 400.00 the total of four rows, so both the
    // last column and the extra row of cells must have reached the page.
    for (const char* part : {"Lakeside Supply", "and Loss", "Col1", "Col3", "Sales4", "TotalIncome", "102.00",
                             "400.00", "Page 1"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();

    const std::vector<PdfWord> words = PdfWords(path);
    const PdfWord* title = FindWord(words, QStringLiteral("Loss"));
    const PdfWord* heading = FindWord(words, QStringLiteral("Col1"));
    const PdfWord* first = FindWord(words, QStringLiteral("100.00"));
    const PdfWord* second = FindWord(words, QStringLiteral("101.00"));
    const PdfWord* page = FindWord(words, QStringLiteral("Page"));
    // FindWord returns pointers into words, null when the text is missing, so they are checked
    // before the positions are read.
    ASSERT_TRUE(title && heading && first && second && page);
    // A sixth of an inch is 72 / 6 = 12 points; one point is allowed for the difference between
    // the words' boxes and the lines they stand on.
    EXPECT_GT(heading->yMin - title->yMax, 12 - 1) << "a 1/6-inch blank above the column titles";
    // Screen widths print at 90 %: a column of 80 points and its gap of 8 advance 79.2 points.
    EXPECT_NEAR(second->xMax - first->xMax, (80 + 8) * 0.9, 0.6);
    EXPECT_GT(page->yMin, 700) << "the page number stands in the footer";
    // The picture is for looking at; no check depends on it.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), path,
             testsupport::BesideTest(QStringLiteral("report-summary-print"))});
}

TEST_F(RepViewPrintTest, AWideReportContinuesOnHorizontalPagesWithItsRowTitles) {
    PrintedReport report;
    // Ten columns advance 10 x 79.2 = 792 points at 90 %, more than the 612 points of the page
    // even before the row titles are counted, so a second page is needed.
    report.summary(10, 3, 80);
    ASSERT_EQ(print(report, "wide.pdf").pages, 2);
    const QString one = pageText(1), two = pageText(2);
    // "Col1" is also the beginning of "Col10", so the check for the first column means something
    // only together with the absence of the tenth.
    EXPECT_TRUE(one.contains(QLatin1String("Col1")) && !one.contains(QLatin1String("Col10")))
        << one.toStdString();
    // The blank after "Col1 " keeps "Col10" from matching, which has to be on this page.
    EXPECT_TRUE(two.contains(QLatin1String("Col10")) && !two.contains(QLatin1String("Col1 ")))
        << two.toStdString();
    EXPECT_TRUE(two.contains(QLatin1String("Sales2"))) << "row titles repeat";
    EXPECT_TRUE(two.contains(QLatin1String("Lakeside Supply"))) << "headers head every page";
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-f"),
             QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), path,
             testsupport::BesideTest(QStringLiteral("report-wide"))});

    // The same report with one option changed, so the drop from two pages to one comes from
    // fitToPage alone.
    RepPrintOptions fit;
    fit.fitToPage = true;
    ASSERT_EQ(print(report, "fit.pdf", fit).pages, 1);
    const QString fitted = pageText(1);
    EXPECT_TRUE(fitted.contains(QLatin1String("Col1")) && fitted.contains(QLatin1String("Col10")))
        << fitted.toStdString();
}

TEST_F(RepViewPrintTest, RowTitlesPrintOnlyOnTheFirstPageWhenAColumnNeedsTheWholeWidth) {
    PrintedReport report;
    // At 90 % the row titles take 270 points and a data column 360. Together that is 630, more
    // than the page's 612, while either fits alone; two data columns do not fit side by side
    // either. That gives one page for the titles and one for each column.
    report.summary(2, 2, 400, 300);
    ASSERT_EQ(print(report, "wide-column.pdf").pages, 3);
    EXPECT_TRUE(pageText(1).contains(QLatin1String("Sales1")));
    EXPECT_FALSE(pageText(2).contains(QLatin1String("Sales1")));
    EXPECT_FALSE(pageText(3).contains(QLatin1String("Sales1")));
}

TEST_F(RepViewPrintTest, FooterModeThreePutsThePageNumberAloneOnASecondLine) {
    PrintedReport report;
    report.summary(2, 2);
    ReportFormat& f = *report.def.format;
    f.hdrFtrAlign = 3;
    // The constructor switches this line off; without the flag, "Draft" would be set but not asked
    // for.
    f.flags[ReportFormat::kShowExtraLine] = true;
    f.texts[ReportFormat::kExtraLineText] = QStringLiteral("Draft");
    f.numberFlags = 0x2; // amounts in thousands, basis switched off
    ASSERT_EQ(print(report, "footer.pdf").pages, 1);
    const std::vector<PdfWord> words = PdfWords(path);
    const PdfWord* footer = FindWord(words, QStringLiteral("Draft"));
    const PdfWord* page = FindWord(words, QStringLiteral("Page"));
    ASSERT_TRUE(footer && page) << pageText(1).toStdString();
    // More than 6 points between the tops means two lines; words on one line would have nearly the
    // same top.
    EXPECT_GT(std::abs(page->yMin - footer->yMin), 6) << "a line of its own";
    // 306 is half of the 612-point page width. The wide tolerance of 40 points leaves room for the
    // width of the number beside the word, as only "Page" itself is measured.
    EXPECT_NEAR((page->xMin + page->xMax) / 2, 306, 40) << "centred";
    EXPECT_TRUE(pageText(1).contains(CreateBasisString(0, false, true))) << "header 3 with only the basis";
}

TEST_F(RepViewPrintTest, AColumnWiderThanThePageEndsTheJobWithAMessage) {
    PrintedReport report;
    // 700 points at 90 % are still 630, wider than the whole 612-point page, so even a page of its
    // own cannot hold the column.
    report.summary(1, 1, 700);
    Canvas canvas(612, 792);
    // Called directly because print() would drop the result. The refusal must show in three
    // places: the return value, the alert, and no job left running.
    EXPECT_FALSE(RepViewPrint(&report.r));
    EXPECT_TRUE(shown(25000, 3));
    EXPECT_FALSE(PR_JobRunning());
}

TEST_F(RepViewPrintTest, TransactionRowsMarksBalancesAndAFailureOfTheEngine) {
    PrintedReport report;
    report.def.tree->treeKind = 1;
    // The ids 1 to 3 return as the columns' dataId and as the indexes of the cells filled in
    // below. That is why each line has four cells and the one at 0 stays at its default.
    for (int16_t id : {1, 2, 3})
        report.dict.entries.push_back(TransDictEntry{id, 50, 0, true});
    report.def.tree->transDict = &report.dict;
    report.col(1, -1, 130, QStringLiteral("Date")).dataId = 1;
    report.col(8, -1, 40, QStringLiteral("Clr")).dataId = 2;
    // The reference stays valid because no further column is added after this one.
    ColEntry& amount = report.col(2, -1, 90, QStringLiteral("Amount"));
    amount.dataId = 3;
    amount.endBalance = 1;
    // Built by hand because this one row stands for two lines, while row() makes exactly one
    // hVRows entry for a row.
    RowEntry group;
    group.kind = kEntryLines;
    group.lineCount = 2;
    group.height = group.fontHeight = 14;
    report.r.rows.push_back(group);
    // The group's first line names row 0 and its second holds -1. The total added later through
    // row() is appended as 1, which gives {0, -1, 1} and numVRows 3.
    report.r.hVRows = {0, -1};
    report.r.numVRows = 2;
    for (int i = 0; i < 2; ++i) {
        TransLine line;
        line.cells.resize(4);
        line.cells[1].kind = 1;
        line.cells[1].date = DateType(2, 3, 126);
        line.cells[2].kind = 8;
        // 0 for the first line and 1 for the second, so one of the two marks is set.
        line.cells[2].number = i;
        line.cells[3].kind = 2;
        line.cells[3].bal = Double2Bal(i ? 20.0 : 10.5, kBalDollar, false);
        report.lines.push_back(line);
    }
    // The total row has no data index. Its 30.50, the sum of 10.50 and 20.00, is entered in the
    // ending line, which the callback hands out for message 5.
    report.row(kEntryTotal, -1, QStringLiteral("Total Checking Account")).underline = 1;
    report.ending.cells.resize(4);
    report.ending.cells[3].kind = 2;
    report.ending.cells[3].bal = Double2Bal(30.5, kBalDollar, false);
    report.r.wtTotal = 260;

    ASSERT_EQ(print(report, "transactions.pdf").pages, 1);
    const QString text = pageText(1);
    for (const char* part : {"Date", "Amount", "10.50", "20.00", "30.50", "Total Checking Account"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();
    const std::vector<PdfWord> words = PdfWords(path);
    // Counts words that are exactly "X", so an X inside another word would not be taken for a
    // mark.
    int marks = 0;
    for (const PdfWord& w : words)
        marks += w.text == QLatin1String("X");
    EXPECT_EQ(marks, 1) << "a check-mark cell prints X when set";

    // From here the callback throws in the middle of rendering. RepViewPrint has to turn the
    // exception into false and an alert of its own, with a different index from the width failure,
    // and still end the job.
    report.throwOnLines = true;
    Canvas canvas(612, 792);
    EXPECT_FALSE(RepViewPrint(&report.r));
    EXPECT_TRUE(shown(25000, 18));
    EXPECT_FALSE(PR_JobRunning());
}

TEST_F(RepViewPrintTest, SuperColumnsKeepTheirTitlesOverTheirColumnsOnEachPage) {
    PrintedReport report;
    report.r.rowHeaders = 1;
    report.col(kEntryHeading, -1, 120);
    const char* supers[] = {"North", "South", "West"};
    // Data indexes run on across the super-columns: North has 0 to 3, South 4 to 7, West 8 to 11.
    // The titles carry the super-column and the place in it, so Q12 is South's second column.
    for (int s = 0; s < 3; ++s)
        for (int sub = 0; sub < 4; ++sub)
            report.col(kEntryData, s * 4 + sub, 80, QStringLiteral("Q%1%2").arg(s).arg(sub + 1));
    report.r.numColsData = 12;
    // Three title slots for each super-column, the first two empty and the name in the last, nine
    // entries in all.
    for (const char* name : supers)
        for (const StringBucketStrID id :
             {StringBucket::kNullStrID, StringBucket::kNullStrID, report.text(QString::fromLatin1(name))})
            report.r.hTwoTitles.push_back(id);
    // The tree gets a raw pointer to this buffer, so the vector must keep its size and live
    // through both prints.
    std::vector<Node> subColumns(4);
    report.def.tree->subColNodes = subColumns.data();
    report.def.tree->subColCount = 4;
    report.r.twotitles = true;
    report.r.totTwoTitleRows = 1;
    report.row(kEntryData, 0, QStringLiteral("Sales"));
    for (int c = 0; c < 12; ++c)
        report.def.cells.push_back(CellType{Double2Bal(10.0 + c, kBalDollar, false)});
    report.r.wtTotal = 120 + 12 * 80;

    // Five columns a page: South is cut after its first column, West after its second.
    ASSERT_EQ(print(report, "supers.pdf").pages, 3);
    // The columns divide as North 4 + South 1, then South 3 + West 2, then West 2, so South and
    // West each have to be titled twice.
    const QString one = pageText(1), two = pageText(2), three = pageText(3);
    EXPECT_TRUE(one.contains(QLatin1String("North")) && one.contains(QLatin1String("South")))
        << one.toStdString();
    EXPECT_TRUE(two.contains(QLatin1String("South")) && two.contains(QLatin1String("West")))
        << two.toStdString();
    EXPECT_FALSE(two.contains(QLatin1String("North")));
    EXPECT_TRUE(three.contains(QLatin1String("West")) && !three.contains(QLatin1String("South")));
    const std::vector<PdfWord> words = PdfWords(path);
    // The last argument picks the second page, counted from 0. Q11 went to the first page, which
    // leaves Q12 to Q14 under South here.
    const PdfWord* south = FindWord(words, QStringLiteral("South"), 1);
    const PdfWord* q12 = FindWord(words, QStringLiteral("Q12"), 1);
    const PdfWord* q14 = FindWord(words, QStringLiteral("Q14"), 1);
    ASSERT_TRUE(south && q12 && q14);
    const double middle = (south->xMin + south->xMax) / 2;
    EXPECT_GT(middle, q12->xMin) << "over the cut super-column's columns on this page only";
    EXPECT_LT(middle, q14->xMax);
    // Centring over all four columns, as if Q11 were still there, would move the title left by
    // half a column, 79.2 / 2 = 39.6 points, which is outside the tolerance of 25.
    EXPECT_NEAR(middle, (q12->xMin + q14->xMax) / 2, 25);

    // The page count stays at three, so the contents have to show the difference: the first page
    // now stops after North's four columns although a fifth would fit.
    report.r.oneSuperColPerPage = true;
    ASSERT_EQ(print(report, "one-super.pdf").pages, 3);
    EXPECT_TRUE(pageText(1).contains(QLatin1String("North")) &&
                !pageText(1).contains(QLatin1String("South")));
    EXPECT_TRUE(pageText(2).contains(QLatin1String("South")) && !pageText(2).contains(QLatin1String("West")));
    EXPECT_TRUE(pageText(3).contains(QLatin1String("West")));
}
