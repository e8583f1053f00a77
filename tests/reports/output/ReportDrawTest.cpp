/*
 * Draws small hand-built reports with DrawReport and checks which drawing calls come out, in which
 * order and with which arguments. A fixture fills the report, its format and its cells directly,
 * without a layout step, so each test controls the entries that DrawReport walks. A recording
 * CReportDraw turns the calls into text lines, and the tests compare those lines. For transaction
 * rows DrawReport also goes back through the tree's callback for the line's cells, which the
 * fixture answers from its own vector.
 */
#include "reports/output/ReportDraw.h"
#include "reports/engine/ReportManager.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes every call it receives as one line.
class RecordingDraw : public CReportDraw {
public:
    explicit RecordingDraw(Report* r, int destination = 0) : CReportDraw(r), destination_(destination) {}
    QStringList log;
    // While true, AfterTxRow answers false to every row; DrawReport is expected to stop at the
    // first such answer, so one row is logged.
    bool stopAfterFirstTxRow = false;

    // Not logged, so an empty log still proves that nothing was drawn even though DrawReport may
    // have asked for the destination.
    int Destination() override { return destination_; }
    void FinishMainReport() override { log << "FinishMainReport"; }
    void FinishSummaryBody(int32_t last) override { log << QStringLiteral("FinishSummaryBody %1").arg(last); }
    void FinishTransBody(int32_t last) override { log << QStringLiteral("FinishTransBody %1").arg(last); }
    void AfterColumnTitle(int16_t width, bool numeric) override {
        log << QStringLiteral("AfterColumnTitle %1").arg(width);
    }
    void FormatSmryNumberCell(int32_t row, int32_t column, int16_t) override {
        log << QStringLiteral("FormatSmryNumberCell %1 %2").arg(row).arg(column);
    }
    bool AfterTxRow(int32_t entry, int32_t row) override {
        log << QStringLiteral("AfterTxRow %1").arg(row);
        return !stopAfterFirstTxRow;
    }
    void PutHeaderLine(const QString& text, int, int, int16_t, int32_t, int32_t, int32_t) override {
        log << "PutHeaderLine " + text;
    }
    void PutRowTitle(const QString& text, int16_t, int, int32_t, int32_t row, bool) override {
        log << QStringLiteral("PutRowTitle %1 %2").arg(text).arg(row);
    }
    void PutColumnTitle(const QString& text, int16_t, int, int32_t columnNumber, int16_t titleRow,
                        int32_t) override {
        log << QStringLiteral("PutColumnTitle %1 %2 %3").arg(text).arg(columnNumber).arg(titleRow);
    }
    void PutTwoTitlesText(const QString& text, int, int16_t, int16_t titleRow) override {
        log << QStringLiteral("PutTwoTitlesText %1 %2").arg(text).arg(titleRow);
    }
    void PutCheckCell(int16_t mark, int32_t columnNumber, int32_t row) override {
        log << QStringLiteral("PutCheckCell %1 %2 %3").arg(mark).arg(columnNumber).arg(row);
    }
    void PutDataCell(const QString& text, int, int16_t, CellDataType, int32_t columnNumber,
                     int32_t row) override {
        log << QStringLiteral("PutDataCell %1 %2 %3").arg(text).arg(columnNumber).arg(row);
    }
    void UnderlineColumnTitle(int32_t columnNumber, int32_t titleRows) override {
        log << QStringLiteral("UnderlineColumnTitle %1 %2").arg(columnNumber).arg(titleRows);
    }
    void UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) override {
        log << QStringLiteral("UnderlineCellGrandTotal %1 %2").arg(columnNumber).arg(row);
    }
    void UnderlineCell(int32_t columnNumber, int32_t row) override {
        log << QStringLiteral("UnderlineCell %1 %2").arg(columnNumber).arg(row);
    }
    // The prefix goes into a regular expression unescaped and matches whole families: "Underline"
    // picks up column titles, cells and grand totals together, still in call order.
    QStringList starting(const QString& prefix) const { return log.filter(QRegularExpression("^" + prefix)); }

private:
    int destination_;
};

// The report points into def, and the tree keeps a raw pointer to the fixture itself, so a fixture
// must stay where it was built and must not be copied or moved.
struct DrawFixture {
    ReportDefType def;
    Report r;
    uint16_t labels = 0;
    std::vector<TransLine> lines;
    TransDict dict;

    static int32_t Callback(Tree* t, int16_t message, intptr_t a, intptr_t) {
        auto* self = static_cast<DrawFixture*>(t->view);
        if (message == kRenderLineCells) {
            auto* request = reinterpret_cast<RenderRowRequest*>(a);
            // The cast turns a negative index into a huge one, so the single bounds check below
            // answers null for indexes off either end.
            const size_t i = size_t(request->fill->lineIndex);
            // Points into the vector itself, so lines must not grow while a draw is running.
            request->line = i < self->lines.size() ? &self->lines[i] : nullptr;
        }
        return 0;
    }

    DrawFixture() {
        RptMgrAllocReportEssentials(&def);
        def.tree->format = def.format.get();
        def.tree->report = &def;
        def.tree->view = this;
        def.tree->callback = &Callback;
        r.hReport = &def;
        r.pTree = def.tree.get();
        // Far larger than the tests' rows of 10 and columns of 50, so clipping to the body plays
        // no part in the results.
        r.BodyRect = BigRect{0, 0, 10000, 10000};
        r.bUnstable = false;
        r.totSubTitleRows = 1;
    }
    StringBucketStrID text(const char* t) { return def.tree->strings->AddString(&labels, t); }
    // Appends the entry and a visible row that maps to it, so entries and visible rows stay one to
    // one. Calls must come in top-to-bottom order.
    void row(EntryType kind, int32_t dataIndex, const char* label = nullptr) {
        RowEntry e;
        e.kind = kind;
        e.dataIndex = dataIndex;
        e.height = 10;
        if (label)
            e.label = text(label);
        r.hVRows.push_back(int32_t(r.rows.size()));
        r.rows.push_back(e);
        r.numVRows = int32_t(r.hVRows.size());
    }
    // The reference points into a vector, and the next call may reallocate it. Finish setting up
    // one column before adding another.
    ColEntry& col(EntryType kind, int32_t dataIndex) {
        ColEntry c;
        c.kind = kind;
        c.dataIndex = dataIndex;
        c.shown = 1;
        c.width = 50;
        r.cols.push_back(c);
        return r.cols.back();
    }
    // Cells form one flat list shared by the rows. With one data column, as in the summary test,
    // {0, 25} gives 0 to the row with dataIndex 0 and 25 to the one with dataIndex 1.
    void cells(std::initializer_list<double> values) {
        for (double v : values)
            def.cells.push_back(CellType{Double2Bal(v, kBalDollar, false)});
    }
};

// A column's last title lands on the lowest title row and its earlier ones stack upwards, leaving
// the free rows on top. With three title rows, the single "Top" goes to row 2, while A, B and C
// take rows 0, 1 and 2.
TEST(ReportDrawTest, ColumnTitlesPackToTheBottom) {
    DrawFixture f;
    f.r.rowHeaders = 1;
    f.col(kEntryHeading, -1);
    ColEntry& top = f.col(kEntryData, 0);
    top.titles[0] = f.text("Top");
    ColEntry& full = f.col(kEntryData, 1);
    full.titles = {f.text("A"), f.text("B"), f.text("C")};
    f.col(kEntryData, 2); // no titles at all
    f.r.totSubTitleRows = 3;
    f.row(kEntryData, 0, "Sales");
    f.r.numColsData = 3;
    f.cells({1, 2, 3});
    RecordingDraw d(&f.r);
    DrawReport(&f.r, &d);
    const QStringList titles = d.starting("PutColumnTitle");
    // Each column's titles are put from the bottom up, hence C before A. Column 3 has no title and
    // so no call, but it is still underlined below like the others.
    EXPECT_EQ(titles, (QStringList{"PutColumnTitle Top 1 2", "PutColumnTitle C 2 2", "PutColumnTitle B 2 1",
                                   "PutColumnTitle A 2 0"}));
    // The second number is the report's count of title rows, 3 for every column, not the number of
    // titles the column has.
    EXPECT_EQ(
        d.starting("UnderlineColumnTitle"),
        (QStringList{"UnderlineColumnTitle 1 3", "UnderlineColumnTitle 2 3", "UnderlineColumnTitle 3 3"}));
    // The row-header column, then the three data columns; the untitled one reports width 0.
    EXPECT_EQ(d.starting("AfterColumnTitle"), (QStringList{"AfterColumnTitle 50", "AfterColumnTitle 50",
                                                           "AfterColumnTitle 50", "AfterColumnTitle 0"}));
}

TEST(ReportDrawTest, SummaryBodyCellsAndUnderlines) {
    DrawFixture f;
    f.r.rowHeaders = 1;
    f.col(kEntryHeading, -1);
    f.col(kEntryData, 0);
    f.r.numColsData = 1;
    f.row(kEntryHeading, -1, "Income");
    f.row(kEntryData, 0, "Sales");
    f.row(kEntryTotal, 1, "Total");
    f.r.rows[1].underline = 1;
    f.r.rows[2].underline = 1;
    // With both flags set, the row gets the grand total's underline instead of the plain one, not
    // in addition to it.
    f.r.rows[2].grandTotal = 1;
    f.cells({0, 25});
    f.def.format->numberFlags = 0x80; // hide zero amounts
    RecordingDraw d(&f.r);
    DrawReport(&f.r, &d);
    EXPECT_EQ(d.starting("PutRowTitle"),
              (QStringList{"PutRowTitle Income 0", "PutRowTitle Sales 1", "PutRowTitle Total 2"}));
    // The heading gets no cells; the zero is formatted but not put, and still underlined.
    EXPECT_EQ(d.starting("FormatSmryNumberCell"),
              (QStringList{"FormatSmryNumberCell 1 1", "FormatSmryNumberCell 2 1"}));
    EXPECT_EQ(d.starting("PutDataCell"), (QStringList{"PutDataCell 25.00 1 2"}));
    EXPECT_EQ(d.starting("Underline"),
              (QStringList{"UnderlineColumnTitle 1 1", "UnderlineCell 1 1", "UnderlineCellGrandTotal 1 2"}));
    // FinishMainReport has to be the very last call, after the body is complete.
    EXPECT_EQ(d.log.last(), "FinishMainReport");

    // While a spreadsheet export draws, the screen does not.
    gExportingToExcel = true;
    // Destination 0 is the screen. With the export flag set, DrawReport must return before it
    // makes a single drawing call.
    RecordingDraw screen(&f.r);
    DrawReport(&f.r, &screen);
    // The flag is global, so leaving it set would silence the screen draws of later tests.
    gExportingToExcel = false;
    EXPECT_TRUE(screen.log.isEmpty());
}

// A transaction column is drawn only if its dataId is in the dictionary. Here ids 1 and 2 are
// known and 7 is not, so two lines give four cells, not six.
TEST(ReportDrawTest, TransactionLinesByDictionary) {
    DrawFixture f;
    f.def.tree->treeKind = 1;
    for (int16_t id : {1, 2})
        f.dict.entries.push_back(TransDictEntry{id, 50, 0, true});
    f.def.tree->transDict = &f.dict;
    f.col(EntryType(1), -1).dataId = 1;
    f.col(EntryType(5), -1).dataId = 7; // not in the dictionary
    f.col(EntryType(2), -1).dataId = 2;
    RowEntry group;
    group.kind = kEntryLines;
    group.lineCount = 2;
    group.height = 10;
    f.r.rows.push_back(group);
    // Two visible rows share one entry: the first maps to entry 0, and the -1 marks a further line
    // of the same group.
    f.r.hVRows = {0, -1};
    f.r.numVRows = 2;
    for (double amount : {12.5, -3.0}) {
        TransLine line;
        // Cells are looked up by dataId, so the vector must reach index 7 for the column the
        // dictionary doesn't know.
        line.cells.resize(8);
        line.cells[1].kind = 1;
        line.cells[1].date = DateType(2, 3, 126);
        line.cells[2].kind = 2;
        line.cells[2].bal = Double2Bal(amount, kBalDollar, false);
        line.cells[7].kind = 11;
        // Gives the unknown column something to draw, so that skipping it is really tested and not
        // just an empty cell.
        line.cells[7].text = "never drawn";
        f.lines.push_back(line);
    }
    RecordingDraw d(&f.r);
    DrawReport(&f.r, &d);
    const QStringList cells = d.starting("PutDataCell");
    ASSERT_EQ(cells.size(), 4);
    // The calls go line by line: indexes 0 and 2 are the dates, 1 and 3 the amounts. The amount is
    // the third column entry and stays number 3, although the column before it is skipped.
    EXPECT_TRUE(cells[1].startsWith("PutDataCell 12.50 3 0")) << cells[1].toStdString();
    EXPECT_TRUE(cells[3].endsWith(" 3 1")) << cells[3].toStdString();
    EXPECT_EQ(d.log.filter("never").size(), 0);

    // A false answer ends the body; the finish calls follow.
    RecordingDraw stop(&f.r);
    stop.stopAfterFirstTxRow = true;
    DrawReport(&f.r, &stop);
    EXPECT_EQ(stop.starting("AfterTxRow"), QStringList{"AfterTxRow 0"});
    // FinishTransBody still gets 1, though only row 0 was drawn.
    EXPECT_EQ(stop.log.mid(stop.log.size() - 2), (QStringList{"FinishTransBody 1", "FinishMainReport"}));
}

} // namespace
