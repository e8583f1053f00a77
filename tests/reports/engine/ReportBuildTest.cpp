/*
 * Turns hand-made axes into the row and column lists of a report and checks the texts placed
 * around them. ReportFixture owns the axes; its build method hands their node arrays to the
 * report's tree and runs BuildSpreadsheet, so nodes, labels and flags must be in place before that
 * call. The later tests skip the build where they can and call the sign, alignment, label and
 * header helpers on a bare report. Strings are kept in the tree's string store, and rows and
 * labels carry only their IDs.
 */
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportStrings.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// A report over axes built by hand.
struct ReportFixture {
    ReportDefType def;
    NodeTreeType rowAxis, colAxis, subAxis;
    Report r;
    // Starts at 0 and is passed by address, so the string store can set it when the first label is
    // added and reuse it for the rest.
    uint16_t labels = 0; // the bucket of the hand-made labels
    bool withSubs = false;

    ReportFixture() {
        RptMgrAllocReportEssentials(&def);
        // The tree only borrows the format, which the report definition owns.
        def.tree->format = def.format.get();
        def.tree->report = &def;
        def.tree->dates = {0, 0, DateType(1, 1, 126), DateType(31, 12, 126)};
        rowAxis.report = colAxis.report = subAxis.report = &def;
        r.hReport = &def;
        r.pTree = def.tree.get();
    }
    // Appends a node as the last child of the parent, or at top level for -1, and returns its
    // index.
    static int32_t Add(NodeTreeType& axis, int32_t parent) {
        const int32_t i = AllocNode(&axis);
        LinkNode(&axis, i, parent, -1, false);
        return i;
    }
    // The reference is good only until the next Add on the same axis, which may move the nodes;
    // the tests therefore keep indexes.
    Node& row(int32_t i) { return rowAxis.nodes[size_t(i)]; }
    Node& col(int32_t i) { return colAxis.nodes[size_t(i)]; }
    void label(RepLabel& l, const char* text) {
        l.kind = kLabelText;
        l.strID = def.tree->strings->AddString(&labels, text);
    }
    bool build() {
        Tree& t = *def.tree;
        // The tree receives bare pointers and counts. They are set here, at the last moment,
        // because adding a node can move the array; a node added after build would not be seen.
        t.rowNodes = rowAxis.nodes.data();
        t.rowCount = rowAxis.count();
        t.colNodes = colAxis.nodes.data();
        t.colCount = colAxis.count();
        // A null pointer with a count of 0 stands for a report without sub-columns.
        t.subColNodes = withSubs ? subAxis.nodes.data() : nullptr;
        t.subColCount = withSubs ? subAxis.count() : 0;
        return BuildSpreadsheet(&r);
    }
    QString rowLabel(size_t i) const { return def.tree->strings->GetNSString(r.rows[i].label); }
};

TEST(ReportBuildTest, RowsAndTheVisibleRowMap) {
    ReportFixture f;
    f.def.tree->treeKind = 1; // a transaction report
    const int32_t top = ReportFixture::Add(f.rowAxis, -1);
    f.label(f.row(top).headerLabel, "Checking");
    f.label(f.row(top).totalLabel, "Total Checking");
    const int32_t three = ReportFixture::Add(f.rowAxis, top);
    f.label(f.row(three).headerLabel, "Three lines");
    f.row(three).txCount = 3;
    const int32_t one = ReportFixture::Add(f.rowAxis, top);
    f.row(one).txCount = 1;
    // Its header label and its child do not help: a collapsed node shows through its total, and
    // this one has none.
    const int32_t collapsed = ReportFixture::Add(f.rowAxis, -1); // no total label: no row at all
    f.row(collapsed).collapsed = 1;
    f.row(ReportFixture::Add(f.rowAxis, collapsed)).txCount = 0;
    f.label(f.row(collapsed).headerLabel, "Collapsed");
    ReportFixture::Add(f.colAxis, -1);
    ASSERT_TRUE(f.build());

    // In order: the heading of the top node, heading and lines of the node with three, heading and
    // lines of the node with one, and the total of the top node after its children.
    const std::vector<EntryType> kinds = {kEntryHeading, kEntryHeading, kEntryLines,
                                          kEntryHeading, kEntryLines,   kEntryTotal};
    ASSERT_EQ(f.r.rows.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(f.r.rows[i].kind, kinds[i]) << i;
    EXPECT_EQ(f.rowLabel(5), QStringLiteral("Total Checking"));
    EXPECT_EQ(f.r.rows[2].lineCount, 3);
    // Three lines add two map entries; one line adds none.
    EXPECT_EQ(f.r.hVRows, (std::vector<int32_t>{0, 1, 2, -1, -2, 3, 4, 5}));
    // Six rows and two extra entries. A negative entry tells how many places back its row starts:
    // entry 4 holds -2, so it belongs to row 2 and is the third line there, numbered 2 from 0.
    EXPECT_EQ(f.r.numVRows, 8);
    EXPECT_EQ(MapRow(f.r.hVRows, 4), 2);
    EXPECT_EQ(MapTrans(f.r.hVRows, 4), 2);
    // The entry after the extra lines is a plain row number again, so its line number is 0.
    EXPECT_EQ(MapRow(f.r.hVRows, 5), 3);
    EXPECT_EQ(MapTrans(f.r.hVRows, 5), 0);
    EXPECT_EQ(f.row(collapsed).rowPosition, -1);
    // A node's position is that of its lines row, 2, and not of its heading, 1.
    EXPECT_EQ(f.row(three).rowPosition, 2);
}

TEST(ReportBuildTest, NegativeLineCountWarnsAndCountsNone) {
    ReportFixture f;
    f.def.tree->treeKind = 1;
    const int32_t leaf = ReportFixture::Add(f.rowAxis, -1);
    // The count is unsigned, so this stores 4294967294, which reads as -2 once it is taken as a
    // signed number.
    f.row(leaf).txCount = uint32_t(-2);
    ReportFixture::Add(f.colAxis, -1);
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    ASSERT_TRUE(f.build());
    ASSERT_EQ(alerts.shown.size(), 1);
    // The text may arrive in either part of the alert; what counts is that this very message is
    // shown.
    EXPECT_TRUE(alerts.shown[0].message.contains(GetIndNSString(25000, 14)) ||
                alerts.shown[0].informativeText.contains(GetIndNSString(25000, 14)));
    ASSERT_EQ(f.r.rows.size(), 1u); // the heading only
    EXPECT_EQ(f.r.numVRows, 1);
}

// The subtitle names the tree's range; only a range without a from date (or an undated report)
// shows its end date alone.
TEST(ReportBuildTest, SubtitleFromTheTreesDates) {
    const DateType jan1(1, 1, 126), dec31(31, 12, 126);
    // An explicitly low date and a default-made one are different values, yet both have to count
    // as having no from date.
    DateType openLow;
    openLow.SetLow();
    const QString through = GetIndNSString(1000, 173) + QStringLiteral(" December 31, 2026");
    const struct {
        DateType from, to;
        bool undated;
        QString subtitle;
        int16_t colFormat;
    } cases[] = {
        {jan1, dec31, false, QStringLiteral("January through December 2026"), 0}, // this year to date
        {DateType(1, 3, 126), DateType(15, 3, 126), false, QStringLiteral("March 1 - 15, 2026"), 0},
        {dec31, dec31, false, QStringLiteral("December 31, 2026"), 0},
        {DateType(), dec31, false, through, 8},
        {openLow, dec31, false, through, 8},
        {jan1, dec31, true, through, 8},
        {DateType(), DateType(), false, GetIndNSString(kLabelStringList, 1), 8},
    };
    for (const auto& c : cases) {
        ReportFixture f;
        f.def.tree->dates = {13, 0, c.from, c.to};
        // An undated report ignores a from date that is present: January 1 to December 31 then
        // reads as through December 31.
        f.def.tree->undated = c.undated;
        ReportFixture::Add(f.rowAxis, -1);
        ReportFixture::Add(f.colAxis, -1);
        ASSERT_TRUE(f.build());
        EXPECT_EQ(f.def.format->texts[ReportFormat::kDefaultSubtitleText], c.subtitle)
            << c.subtitle.toStdString();
        // The format follows the same choice as the text: 0 for a range or a single day, 8 when
        // only the end date or the fallback label is shown.
        EXPECT_EQ(f.r.colFormat, c.colFormat) << c.subtitle.toStdString();
        // The subtitle format is tied to the column format as the next number, so the pairs are 0
        // with 1 and 8 with 9.
        EXPECT_EQ(f.r.subTitleFormat, c.colFormat + 1) << c.subtitle.toStdString();
    }
}

TEST(ReportBuildTest, SummaryColumnsWithSubColumns) {
    ReportFixture f;
    const int32_t income = ReportFixture::Add(f.rowAxis, -1);
    // With a total label and no header label, the parent gives a total row below its child and no
    // heading row above it.
    f.label(f.row(income).totalLabel, "Total Income");
    ReportFixture::Add(f.rowAxis, income);
    const int32_t total = ReportFixture::Add(f.colAxis, -1);
    f.label(f.col(total).totalLabel, "TOTAL");
    ReportFixture::Add(f.colAxis, total);
    const int32_t hidden = ReportFixture::Add(f.colAxis, total);
    f.col(hidden).hidden = 1;
    f.withSubs = true;
    ReportFixture::Add(f.subAxis, -1);
    const int32_t diff = ReportFixture::Add(f.subAxis, -1);
    // This operation turns the second sub-column into a difference, and it does so under each
    // shown column.
    f.subAxis.nodes[size_t(diff)].computeOp = 2;
    ASSERT_TRUE(f.build());
    ASSERT_EQ(f.r.rows.size(), 2u);
    EXPECT_EQ(f.r.rows[0].kind, kEntryData);
    EXPECT_EQ(f.r.rows[1].kind, kEntryTotal);
    // The shown child's two sub-columns, then the total column's.
    ASSERT_EQ(f.r.cols.size(), 4u);
    // Two shown columns with two sub-columns each make four. The total node comes first in the
    // tree but last on the page, and the hidden node takes no place.
    const int32_t kinds[] = {kEntryData, kEntryDifference, kEntryTotal, kEntryDifference};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(f.r.cols[i].kind, kinds[i]) << i;
    // A cell's position is the column's cell index times the number of sub-columns, plus the
    // sub-column. The total has cell index 0, so its difference sits at 0 x 2 + 1 = 1, although it
    // is shown last.
    EXPECT_EQ(f.r.cols[3].dataIndex, f.col(total).cellIndex * 2 + 1);
    EXPECT_EQ(f.r.cols[2].subIndex, 0);
    EXPECT_TRUE(f.r.twotitles);
    // The upper title line has six entries for the two column groups; the entry at index 3 holds
    // the title of the second group.
    EXPECT_EQ(f.r.hTwoTitles.size(), 6u);
    EXPECT_EQ(f.def.tree->strings->GetNSString(f.r.hTwoTitles[3]), QStringLiteral("TOTAL"));
    EXPECT_EQ(f.r.totTwoTitleRows, 1);
}

TEST(ReportBuildTest, FlipSignByClass) {
    // Column class 1 flips against either row class. Class 2 flips against row class 1, but
    // against row class 2 only when the format asks for it. A column or a row without a class does
    // not flip.
    struct Case {
        uint8_t col1, col2, col3, row1, row2;
        bool formatFlip;
        bool expected;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 0, false, true},  {1, 0, 0, 0, 1, false, true}, {0, 1, 0, 1, 0, false, true},
        {0, 1, 0, 0, 1, false, false}, {0, 1, 0, 0, 1, true, true},  {0, 0, 0, 1, 0, false, false},
        {1, 0, 0, 0, 0, false, false},
    };
    for (const Case& k : cases) {
        ReportFixture f;
        f.r.rows.resize(1);
        f.r.cols.resize(1);
        f.r.cols[0].signClass1 = k.col1;
        f.r.cols[0].signClass2 = k.col2;
        f.r.rows[0].signClass1 = k.row1;
        f.r.rows[0].signClass2 = k.row2;
        // This flag decides just one pairing: column class 2 with row class 2 gives false without
        // it and true with it.
        f.def.format->flags[ReportFormat::kFlipSign] = k.formatFlip;
        EXPECT_EQ(GetFlipSign(&f.r, 0, 0), k.expected)
            << int(k.col1) << int(k.col2) << int(k.row1) << int(k.row2) << k.formatFlip;
    }
    // Class 3 asks the trees: a percent of a credit-sign total against an ordinary row flips.
    ReportFixture f;
    const int32_t row = ReportFixture::Add(f.rowAxis, -1);
    const int32_t totalRow = ReportFixture::Add(f.rowAxis, -1);
    // Marks the total row as one whose sign is turned round for display.
    f.row(totalRow).flip = 1;
    ReportFixture::Add(f.colAxis, -1);
    f.withSubs = true;
    const int32_t pct = ReportFixture::Add(f.subAxis, -1);
    f.subAxis.nodes[size_t(pct)].computeOp = 8;
    // Says that operandB names a row, so the percent is taken of totalRow in whichever row it is
    // shown.
    f.subAxis.nodes[size_t(pct)].rowOperand = 1;
    f.subAxis.nodes[size_t(pct)].operandB = totalRow;
    // No row list is needed, but the trees are: GetFlipFromTrees is given only the report and
    // reaches the nodes through the pointers set here.
    f.build();
    // The sign of the percent depends on both rows. An ordinary row over a flipped total differs
    // in one sign and flips; the total over itself has both turned, and the two cancel out.
    EXPECT_TRUE(GetFlipFromTrees(&f.r, row, 0, pct));
    EXPECT_FALSE(GetFlipFromTrees(&f.r, totalRow, 0, pct));
}

TEST(ReportStringsTest, TimeSpanAndAlignment) {
    const QDate day(2026, 3, 4);
    // The twelve-hour clock has no hour 0, so midnight and noon both show 12 and differ in AM and
    // PM; the minutes keep their leading zero.
    const std::pair<QTime, const char*> times[] = {{QTime(0, 0), "12:00 AM"},
                                                   {QTime(12, 0), "12:00 PM"},
                                                   {QTime(13, 7), "1:07 PM"},
                                                   {QTime(0, 5), "12:05 AM"}};
    // The QDateTime is in local time, so the seconds have to be turned back in the same time zone
    // to give the same clock time.
    for (const auto& [t, text] : times)
        EXPECT_EQ(CreateTimeString(QDateTime(day, t).toSecsSinceEpoch()), QLatin1String(text));

    struct Span {
        DateType from, to;
        int16_t code;
    };
    const Span spans[] = {
        {DateType(28, 1, 113), DateType(3, 2, 113), 3}, {DateType(1, 1, 113), DateType(28, 2, 113), 5},
        {DateType(1, 1, 113), DateType(1, 1, 113), 0},  {DateType(1, 1, 113), DateType(7, 1, 113), 3},
        {DateType(1, 1, 113), DateType(31, 1, 113), 5}, {DateType(1, 1, 113), DateType(31, 3, 113), 6},
        {DateType(1, 1, 113), DateType(1, 1, 114), 7},  {DateType(1, 1, 113), DateType(1, 1, 115), 8},
    };
    // The code follows the length and not the calendar: January 28 to February 3 is seven days and
    // gets 3, just like January 1 to 7. The steps are wide, as 31 days and 59 days both get 5.
    for (const Span& s : spans)
        EXPECT_EQ(DateSpan(s.from, s.to), s.code) << s.from.Get() << "-" << s.to.Get();

    struct Align {
        uint8_t code;
        int32_t first, others;
    };
    // The code places the title and company name, and the basis line goes to the other side. Codes
    // 0 and 3 both centre the title and put the others left.
    const Align aligns[] = {{1, kAlignLeft, kAlignRight},
                            {2, kAlignRight, kAlignLeft},
                            {0, kAlignCentre, kAlignLeft},
                            {3, kAlignCentre, kAlignLeft}};
    for (const Align& a : aligns) {
        ReportFixture f;
        f.def.format->hdrFtrAlign = a.code;
        SetHdrFtrAlign(&f.r);
        EXPECT_EQ(f.r.titleAlign, a.first) << int(a.code);
        EXPECT_EQ(f.r.companyNameAlign, a.first);
        EXPECT_EQ(f.r.basisAlign, a.others);
        EXPECT_EQ(f.r.vatAlign, 0);
    }
    ReportFixture f; // bit 5 of the option byte leaves them as they are
    f.def.format->hdrFtrAlign = 0x4 | 1;
    // Set by hand so that an overwrite would show: code 1 alone would give left, but with the
    // extra bit the call leaves the 7 alone.
    f.r.titleAlign = 7;
    SetHdrFtrAlign(&f.r);
    EXPECT_EQ(f.r.titleAlign, 7);
}

TEST(ReportStringsTest, LabelLookUpByKind) {
    ReportFixture f;
    uint16_t bucket = 0;
    RepLabel text;
    f.label(text, "Sales");
    // Kind 1 hands back the label's own string ID, so the unused bucket remains 0.
    EXPECT_EQ(LabelLookUp(&f.r, &bucket, &text, nullptr, 1, 0), text.strID);
    EXPECT_EQ(bucket, 0); // nothing new stored

    const QString format = QStringLiteral("Total %1");
    RepLabel stored = text;
    stored.kind = 2;
    // Kind 2 puts the label's text into the format and stores the result as a new string, so it is
    // the text and not the ID that can be compared.
    EXPECT_EQ(f.def.tree->strings->GetNSString(LabelLookUp(&f.r, &bucket, &stored, &format, 2, 0)),
              QStringLiteral("Total Sales"));

    RepLabel range;
    range.kind = kLabelDateRange;
    range.from = DateType(1, 1, 126);
    range.to = DateType(31, 1, 126);
    const QString january =
        f.def.tree->strings->GetNSString(LabelLookUp(&f.r, &bucket, &range, nullptr, 4, 0));
    EXPECT_FALSE(january.isEmpty());
    // An open range takes the report's own dates.
    RepLabel open;
    open.kind = kLabelDateRange;
    char expected[256] = {};
    DateRangeFormat(expected, sizeof expected, f.def.tree->dates.from, f.def.tree->dates.to, 0);
    // With no dates of its own the label must read exactly as the tree's range from January 1 to
    // December 31 does.
    EXPECT_EQ(f.def.tree->strings->GetNSString(LabelLookUp(&f.r, &bucket, &open, nullptr, 4, 0)),
              QString::fromUtf8(expected));
    // A kind without a text gives the null ID even though the label itself holds one; the kind
    // passed in decides, not the label's.
    for (int32_t kind : {0, 5, 11})
        EXPECT_EQ(LabelLookUp(&f.r, &bucket, &text, nullptr, kind, 0), StringBucket::kNullStrID) << kind;
}

TEST(ReportStringsTest, HeaderTexts) {
    // The first argument chooses between strings 17 and 16, the second whether that string
    // appears, and the third adds string 1. The joining space is there only when both parts are.
    EXPECT_EQ(CreateBasisString(1, true, true), GetIndNSString(7700, 17) + " " + GetIndNSString(7700, 1));
    EXPECT_EQ(CreateBasisString(0, true, false), GetIndNSString(7700, 16));
    EXPECT_EQ(CreateBasisString(0, false, true), GetIndNSString(7700, 1));
    // The literal is split because a hex escape takes in all the hex digits that follow; written
    // in one piece, the 2 would become part of the escape.
    EXPECT_TRUE(CreatePageNumString(0).contains(QStringLiteral("\x1b"
                                                               "2")));
    EXPECT_TRUE(CreatePageNumString(5).isEmpty());
    EXPECT_TRUE(CreatePageNumString(6).isEmpty());

    // The report's number format adds its flags to the caller's.
    ReportFixture f;
    f.def.format->numberFlags = 0x1 | 0x8;
    const BalType minus = Double2Bal(-1234.5, kBalDollar, false);
    // The caller passes no flags, so whole units and parentheses come from the format's two bits
    // alone.
    EXPECT_EQ(MoneyToNSString(&f.r, minus, 0), Money2NSString(minus, kAmtWholeUnits | kAmtParens));
    EXPECT_EQ(ReportNumberFlags(0x2 | 0x4), uint32_t(kAmtThousands | kAmtTrailingMinus));
    // XML output keeps the format's flags and adds one more, which drops the digit grouping.
    f.r.xmlOutput = true;
    EXPECT_EQ(MoneyToNSString(&f.r, minus, 0),
              Money2NSString(minus, kAmtWholeUnits | kAmtParens | kAmtNoGrouping));
}

} // namespace
