/*
 * Checks the layout a summary report gets when it is refreshed: column widths, row heights,
 * margins, scroll position and overall dimensions. The fixture's axes are filled first, then
 * attached, given a view size and refreshed, and the results are read from its report f.r. The
 * refresh flags choose how much is done again, from a full rebuild down to a recalculation or a
 * new layout. Later refreshes work on the state left by earlier ones, so the order of steps within
 * a test matters.
 */
#include "../SummaryFixture.h"
#include "reports/engine/ReportStrings.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportFormatTest, ColumnWidthRules) {
    SummaryFixture f;
    const int32_t a = f.addRow(-1, "Sales");
    const int32_t narrow = f.addCol(-1, "A");
    const int32_t wide = f.addCol(-1, "B");
    f.attach();
    f.set(a, narrow, 1);
    f.set(a, wide, 123456789.5);
    f.view(1000, 600);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    // Entry 0 is the row-header column, so the data columns start at 1.
    const ColEntry& n = f.r.cols[1];
    const ColEntry& w = f.r.cols[2];
    ASSERT_LT(n.dataWidth, w.dataWidth);
    // Rule 0: every data column as wide as the widest.
    EXPECT_EQ(n.width, w.width);
    const int16_t widest = w.width;

    struct Case {
        int32_t rule;
        int16_t narrowWidth, wideWidth;
    };
    // One less than the wide column's values need, and still enough for the narrow one. The narrow
    // column takes this fixed width, while the wide one falls back to the width it had under rule
    // 0.
    const int32_t between = w.dataWidth - 1; // wider than the narrow column's values, not the wide one's
    const Case cases[] = {
        {between, int16_t(between), widest},
        {kColumnWidthEach, int16_t(n.dataWidth), int16_t(w.dataWidth)},
    };
    // The expected widths were copied into the table beforehand, and the columns are looked up
    // again after each refresh, so nothing here depends on the earlier references.
    for (const Case& k : cases) {
        f.def.format->columnSize = k.rule;
        RefreshFlags reformat;
        reformat.reformat = reformat.relayout = true;
        ASSERT_TRUE(f.refresh(reformat));
        EXPECT_EQ(f.r.cols[1].width, k.narrowWidth) << k.rule;
        EXPECT_EQ(f.r.cols[2].width, k.wideWidth) << k.rule;
    }
    // The title block and the row-header column.
    EXPECT_EQ(f.r.totColTitleRows, 1);
    EXPECT_GT(f.r.wtRowLabels, 0);
}

TEST(ReportFormatTest, NarrowReportIsCentredWithAMargin) {
    SummaryFixture f;
    f.addRow(-1, "Sales");
    f.addCol(-1, "Amount");
    f.attach();
    f.view(2000, 600);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    EXPECT_EQ(f.r.startX, int32_t((f.r.BodyRect.width() - f.r.wtTotal) / 2));
    EXPECT_GT(f.r.startX, 8);
    // A 40-wide view cannot hold the report, so centring gives way to the minimum margin of 8 and
    // horizontal scrolling starts. The contents are unchanged, so a relayout is enough.
    f.view(40, 600);
    RefreshFlags relayout;
    relayout.relayout = true;
    ASSERT_TRUE(f.refresh(relayout));
    EXPECT_EQ(f.r.startX, 8);
    EXPECT_TRUE(f.r.hscroll);
}

TEST(ReportFormatTest, TotalRowsUnderlineAndDouble) {
    // A total alone is doubled; at the top of a longer report it is not.
    for (bool alone : {true, false}) {
        SummaryFixture f;
        // The node has a total label but no heading, and its one child is hidden, so it shows as a
        // single total row.
        const int32_t top = f.addRow(-1, nullptr, "Total");
        f.rowAxis.nodes[size_t(f.addRow(top, "Hidden"))].hidden = 1;
        if (!alone) {
            const int32_t income = f.addRow(-1, nullptr, "Total Income");
            f.addRow(income, "Sales");
        }
        f.addCol(-1, "Amount");
        f.attach();
        f.view(800, 600);
        ASSERT_TRUE(f.refresh(f.rebuild()));
        const RowEntry& first = f.r.rows[0];
        ASSERT_EQ(first.kind, kEntryTotal);
        // A doubled row takes twice the line height: with a font height of 12, that is 30 instead
        // of 15.
        EXPECT_EQ(first.height, (first.fontHeight + 3) * (alone ? 2 : 1)) << alone;
        EXPECT_TRUE(first.grandTotal);
        if (!alone) {
            // Sales (indent 1) then its total at indent 0: Sales underlined, the total doubled.
            ASSERT_EQ(f.r.rows.size(), 3u);
            EXPECT_TRUE(f.r.rows[1].underline);
            EXPECT_EQ(f.r.rows[2].height, 2 * (f.r.rows[2].fontHeight + 3));
        }
    }
}

TEST(ReportFormatTest, RefreshKeepsOrResetsTheWindow) {
    SummaryFixture f;
    std::vector<int32_t> leaves;
    for (int i = 0; i < 60; ++i)
        leaves.push_back(f.addRow(-1, "Row"));
    f.addCol(-1, "Amount");
    f.attach();
    f.view(600, 300);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    // Makes sure there is room to scroll; otherwise the first row of 5 set below could be out of
    // range from the start.
    ASSERT_GT(f.r.lastScrollRow, 10);
    f.r.firstRow = 5;
    f.r.selRow = 7;
    f.r.selCol = 1;
    RefreshFlags recalc;
    recalc.recalc = true;
    ASSERT_TRUE(f.refresh(recalc));
    EXPECT_EQ(f.r.firstRow, 5);
    EXPECT_EQ(f.r.selRow, 7);
    // A rebuild that keeps them in range keeps them too.
    ASSERT_TRUE(f.refresh(f.rebuild()));
    EXPECT_EQ(f.r.firstRow, 5);
    EXPECT_EQ(f.r.selRow, 7);
    // Rows hidden: the window falls out of range and starts again at the top.
    for (size_t i = 3; i < leaves.size(); ++i)
        f.rowAxis.nodes[size_t(leaves[i])].hidden = 1;
    // Three rows remain, so the first row 5 and the selected row 7 both lie beyond the last index,
    // 2.
    ASSERT_TRUE(f.refresh(f.rebuild()));
    EXPECT_EQ(f.r.numVRows, 3);
    EXPECT_EQ(f.r.firstRow, 0);
    EXPECT_EQ(f.r.selRow, 0);
    EXPECT_EQ(f.r.selCol, 1); // the row-header column is not selectable
}

TEST(ReportFormatTest, DimensionsAndTheirMinimums) {
    uint32_t w = 1, h = 1;
    int32_t mw = 1, mh = 1;
    // All four outputs start at 1, so the zero sum shows that they are written even when there is
    // no report.
    RepViewGetDimensions(nullptr, &w, &h, &mw, &mh);
    EXPECT_EQ(w + h + uint32_t(mw + mh), 0u);

    SummaryFixture f;
    for (int i = 0; i < 40; ++i)
        f.addRow(-1, "Row");
    for (int i = 0; i < 12; ++i)
        f.addCol(-1, "Month");
    f.attach();
    f.view(300, 200);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    // The sizes expected below include a scroll bar in each direction, so both must really be
    // present.
    ASSERT_TRUE(f.r.vscroll && f.r.hscroll)
        << f.r.HdrRect.height() << " " << f.r.BodyRect.height() << " " << f.r.htTotal << " " << f.r.wtTotal;
    RepViewGetDimensions(&f.r, &w, &h, &mw, &mh);
    EXPECT_EQ(w, f.r.wtTotal + 6 + kScrollBarWidth);
    EXPECT_EQ(h, f.r.htTotal + uint32_t(f.r.HdrRect.height()) + kScrollBarWidth);
    // The minimums keep the labels, margin and header but replace the scrolling content with a
    // fixed allowance, 86 across and 80 down.
    EXPECT_EQ(mw, f.r.wtRowLabels + f.r.startX + 86 + kScrollBarWidth);
    EXPECT_EQ(mh, f.r.htColLabels + int32_t(f.r.HdrRect.height()) + 80 + kScrollBarWidth);
}

} // namespace
