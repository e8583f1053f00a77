// Sorting by a column and moving columns on hand-built reports, the action stack that records both, and
// the title tracker that tells a click from a drag.

#include "reports/output/ColumnSort.h"
#include "../SummaryFixture.h"
#include "printing/engine/DrawContext.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportScreen.h"
#include "reports/output/ReportView.h"
#include "transactions/txlist/TxList.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Column dictionary ids of the transaction fixture.
constexpr int16_t kAmountId = 2, kTextId = 8, kBalanceId = 31;

// A transaction report of hand-made groups. Its lines live in a table by record number; the list (when
// there is one) holds the record numbers in report order with a running balance on each item, so that a
// sort that moves items shows in the cells the engine answers.
struct TxFixture {
    ReportDefType def;
    NodeTreeType rowAxis;
    Report r;
    TransDict dict;
    uint16_t labels = 0;
    std::vector<TransLine> byRecord;
    // Without a list: the record numbers of every node's lines, in their natural order.
    std::vector<std::vector<uint32_t>> natural;
    TransLine answer;
    static inline TxFixture* self = nullptr;

    static int32_t Callback(Tree* t, int16_t message, intptr_t a, intptr_t) {
        if (message == kRenderTransDict)
            *reinterpret_cast<TransDict**>(a) = &self->dict;
        if (message == kRenderLineCells) {
            auto* request = reinterpret_cast<RenderRowRequest*>(a);
            const Node& node = t->rowNodes[request->fill->nodeId];
            TxList* list = self->def.txLists[1].get();
            uint32_t rec = 0;
            BalType running;
            if (list) {
                const uint32_t pos = uint32_t(node.firstTx + request->fill->lineIndex);
                rec = list->item(pos).recNum();
                running = list->item(pos).balAt(kRptItemRunningBalAt);
            } else {
                rec = self->natural[size_t(node.index)][size_t(request->fill->lineIndex)];
            }
            self->answer = self->byRecord[rec];
            self->answer.cells[kBalanceId].kind = 2;
            self->answer.cells[kBalanceId].bal = running;
            request->line = &self->answer;
        }
        return 0;
    }

    explicit TxFixture(bool withList, int16_t reportNumber = 1) {
        self = this;
        RptMgrAllocReportEssentials(&def);
        def.reportDefType = reportNumber;
        Tree& t = *def.tree;
        t.treeKind = 1;
        t.format = def.format.get();
        t.report = &def;
        t.callback = &Callback;
        rowAxis.report = &def;
        r.hReport = &def;
        r.pTree = &t;
        SetDefaultFormat(&r, def.format.get(), true, false, true);
        for (auto [id, type] :
             {std::pair{kTextId, int16_t(0)}, {kAmountId, int16_t(2)}, {kBalanceId, int16_t(2)}}) {
            TransDictEntry e{id, 60, 0, true};
            e.type = type;
            dict.entries.push_back(e);
        }
        if (withList) {
            auto list = std::make_unique<TxList>();
            list->itemSize = kRptItemInTxListSize;
            list->items.reset(list->itemSize);
            def.txLists[1] = std::move(list);
        }
    }
    ~TxFixture() {
        TrashRepViewer(&r);
        self = nullptr;
    }
    // A group of lines (text, amount) under the root.
    int32_t group(const char* title, const std::vector<std::pair<const char*, double>>& lines) {
        const int32_t n = AllocNode(&rowAxis);
        LinkNode(&rowAxis, n, -1, -1, false);
        Node& node = rowAxis.nodes[size_t(n)];
        node.headerLabel.kind = kLabelText;
        node.headerLabel.strID = def.tree->strings->AddString(&labels, title);
        node.txCount = uint32_t(lines.size());
        TxList* list = def.txLists[1].get();
        node.firstTx = list ? int32_t(list->count) : 0;
        natural.resize(size_t(n + 1));
        BalType running = DollarType(0, 0, false);
        for (auto [text, amount] : lines) {
            TransLine line;
            line.cells.resize(40);
            line.cells[kTextId].kind = 0;
            line.cells[kTextId].text = QString::fromUtf8(text);
            line.cells[kAmountId].kind = 2;
            line.cells[kAmountId].bal = Double2Bal(amount, kBalDollar, false);
            const uint32_t rec = uint32_t(byRecord.size());
            byRecord.push_back(line);
            natural[size_t(n)].push_back(rec);
            running = BalAdd(running, line.cells[kAmountId].bal);
            if (list) {
                list->items.insert(list->count);
                TxItem item = list->item(list->count);
                item.setRecNum(rec);
                item.setBalAt(kRptItemRunningBalAt, running);
                ++list->count;
            }
        }
        return n;
    }
    bool build() {
        Tree& t = *def.tree;
        t.rowNodes = rowAxis.nodes.data();
        t.rowCount = rowAxis.count();
        RefreshFlags f;
        f.rebuild = true;
        r.TotalRect = BigRect{0, 0, 400, 600};
        return RefreshReport(&r, f);
    }
    int32_t column(int16_t id) const {
        for (size_t c = 0; c < r.cols.size(); ++c)
            if (r.cols[c].dataId == uint16_t(id))
                return int32_t(c);
        return -1;
    }
    // The texts (or amounts) shown on the lines of a group, top to bottom.
    QStringList shown(int32_t node, int16_t id) {
        QStringList out;
        const Node& n = rowAxis.nodes[size_t(node)];
        int32_t firstV = -1;
        for (int32_t v = 0; v < r.numVRows; ++v)
            if (r.hVRows[size_t(v)] >= 0 && r.rows[size_t(r.hVRows[size_t(v)])].kind == kEntryLines &&
                r.rows[size_t(r.hVRows[size_t(v)])].nodeId == node)
                firstV = v;
        for (uint32_t k = 0; k < n.txCount; ++k) {
            TransFill fill;
            fill.nodeId = node;
            fill.lineIndex = r.mSortedVRows.empty() ? int32_t(k) : r.mSortedVRows[size_t(firstV) + k];
            RenderRowRequest request;
            request.fill = &fill;
            Callback(def.tree.get(), kRenderLineCells, reinterpret_cast<intptr_t>(&request), 0);
            const TransCell& c = request.line->cells[size_t(id)];
            out << (c.kind == 0 ? c.text : BalToQString(c.bal));
        }
        return out;
    }
    static QString BalToQString(BalType b) { return QString::number(Bal2Double(b), 'f', 2); }
};

// The row titles of a summary report, top to bottom.
QStringList Titles(const Report& r) {
    QStringList out;
    for (const RowEntry& e : r.rows)
        out << (StringBucket::StrIDIsNull(e.label) ? QStringLiteral("-") : r.strings()->GetNSString(e.label));
    return out;
}

// A summary report: two roots (Zeta, Alpha); Zeta holds beta, Alpha-child, gamma and an untitled row.
struct SummarySort : SummaryFixture {
    int32_t zeta = -1, alpha = -1;
    std::vector<int32_t> cols;
    SummarySort() {
        zeta = addRow(-1, "Zeta", "Total Zeta");
        for (const char* t : {"beta", "Alpha", "gamma"})
            addRow(zeta, t);
        addRow(zeta);
        alpha = addRow(-1, "Alpha");
        for (int i = 0; i < 3; ++i)
            cols.push_back(addCol(-1, "Month"));
        attach();
        double v = 1;
        for (int32_t row = 0; row < rowAxis.count(); ++row)
            for (int32_t col : cols)
                set(row, col, v++ * (row % 2 ? -1 : 1));
        view(600, 400);
        EXPECT_TRUE(refresh(rebuild()));
    }
    void paint() {
        QImage image(600, 400, QImage::Format_ARGB32);
        QPainter painter(&image);
        DrawFocusScope focus(painter);
        ScreenReportPaint(&r);
    }
    // The centre of column c's title.
    std::pair<double, double> title(int32_t c) const {
        const ColEntry& e = r.cols[size_t(c)];
        return {e.rightEdge - e.width / 2.0, r.BodyRect.top + r.htColLabels / 2.0};
    }
};

TEST(ColumnSortTest, ASummaryReportSortsChildrenByTitleAndKeepsItsRoots) {
    SummarySort f;
    ASSERT_TRUE(SortReportByColumn(&f.r, 0, true));
    EXPECT_EQ(Titles(f.r), (QStringList{"Zeta", "-", "Alpha", "beta", "gamma", "Total Zeta", "Alpha"}));
    ASSERT_TRUE(SortReportByColumn(&f.r, 0, false));
    EXPECT_EQ(Titles(f.r), (QStringList{"Zeta", "gamma", "beta", "Alpha", "-", "Total Zeta", "Alpha"}));
    EXPECT_TRUE(f.r.cols[0].sortColumn);
    EXPECT_TRUE(f.r.cols[0].sortDescending);

    // By amount: the children follow their figures (beta -4, Alpha 7, gamma -10, untitled 13).
    ASSERT_TRUE(SortReportByColumn(&f.r, 1, true));
    EXPECT_EQ(Titles(f.r), (QStringList{"Zeta", "gamma", "beta", "Alpha", "-", "Total Zeta", "Alpha"}));
    EXPECT_FALSE(f.r.cols[0].sortColumn);
    EXPECT_TRUE(f.r.cols[0].sortedBefore);
}

TEST(ColumnSortTest, ClicksReverseTheSortColumnAndKeepOtherColumnsDirections) {
    SummarySort f;
    f.paint();
    auto click = [&](int32_t c) {
        auto [x, y] = f.title(c);
        EXPECT_TRUE(TFReportColumnSortDoIt(&f.r, x, y));
        return f.r.cols[size_t(c)].sortDescending == 0;
    };
    EXPECT_TRUE(click(0));  // never sorted: ascending
    EXPECT_FALSE(click(0)); // the sort column reverses
    EXPECT_TRUE(click(1));
    EXPECT_TRUE(click(0) == false); // last sorted descending: descending again
    EXPECT_TRUE(click(2));          // never sorted
    // A point right of every column sorts nothing and records nothing.
    const int32_t before = GetStackSize(&f.r);
    EXPECT_FALSE(TFReportColumnSortDoIt(&f.r, 5000, 20));
    EXPECT_EQ(GetStackSize(&f.r), before);
}

TEST(ColumnSortTest, TheStackRecordsEachSortOnceAndEveryMove) {
    SummarySort f;
    EXPECT_EQ(GetStackSize(&f.r), 0);
    ASSERT_TRUE(SortReportByColumn(&f.r, 1, true));
    TFRptColumnDragMoveColumn(&f.r, 2, 2); // dropped on itself
    ASSERT_TRUE(SortReportByColumn(&f.r, 3, true));
    EXPECT_EQ(GetStackSize(&f.r), 20);
    ASSERT_TRUE(SortReportByColumn(&f.r, 1, false));
    EXPECT_EQ(f.def.sortStack, (std::vector<int16_t>{3, 1, 2, 2, 2, 3, 0, 2, 1, -1}));
    EXPECT_EQ(GetStackSize(&f.r), 20);
}

TEST(ColumnSortTest, MovesLandJustRightOfTheDropColumn) {
    TxFixture f(true);
    f.group("G", {{"a", 1}});
    ASSERT_TRUE(f.build());
    ASSERT_EQ(NumCols(&f.r), 3);
    auto order = [&] {
        std::vector<int16_t> ids;
        for (const ColEntry& c : f.r.cols)
            ids.push_back(int16_t(c.dataId));
        return ids;
    };
    TFRptColumnDragMoveColumn(&f.r, 2, 0); // to the front
    EXPECT_EQ(order(), (std::vector<int16_t>{kBalanceId, kTextId, kAmountId}));
    TFRptColumnDragMoveColumn(&f.r, 0, 1); // right, to index 1
    EXPECT_EQ(order(), (std::vector<int16_t>{kTextId, kBalanceId, kAmountId}));
    TFRptColumnDragMoveColumn(&f.r, 1, 1); // on itself: nothing moves, a move is recorded
    EXPECT_EQ(order(), (std::vector<int16_t>{kTextId, kBalanceId, kAmountId}));
    EXPECT_EQ(GetStackSize(&f.r), 20);

    // A drop off every shown column moves the column to index 0.
    ReportColumnDragEnded(&f.r, 2, 5000, 10);
    EXPECT_EQ(order(), (std::vector<int16_t>{kAmountId, kTextId, kBalanceId}));
    EXPECT_EQ(f.def.sortStack.back(), 0);
}

TEST(ColumnSortTest, RegenerationAppliesTheStackAgainAndDropsAStackOfMissingColumns) {
    TxFixture f(true);
    const int32_t g = f.group("G", {{"b", 3}, {"a", 1}, {"c", 2}});
    ASSERT_TRUE(f.build());
    ASSERT_TRUE(TFReportColumnSortSortReportByColumn(&f.r, int16_t(f.column(kTextId) + 1)));
    TFRptColumnDragMoveColumn(&f.r, 1, 0);
    const std::vector<int16_t> stack = f.def.sortStack;
    EXPECT_EQ(f.shown(g, kTextId), (QStringList{"a", "b", "c"}));

    // A rebuild puts the natural columns back; the stack turns them again and is recorded as it was.
    RefreshFlags again;
    again.rebuild = again.hydrate = true;
    ASSERT_TRUE(RefreshReport(&f.r, again));
    EXPECT_EQ(f.r.cols[0].dataId, uint16_t(kAmountId));
    EXPECT_EQ(f.def.sortStack, stack);
    EXPECT_TRUE(f.r.cols[1].sortColumn);

    // A stack naming column index 3 (there are 3 columns) is dropped whole: natural order stays.
    f.def.sortStack = {2, 1, 1, 0, 2, 3, 0};
    ASSERT_TRUE(RefreshReport(&f.r, again));
    EXPECT_TRUE(f.def.sortStack.empty());
    EXPECT_EQ(f.r.cols[0].dataId, uint16_t(kTextId));
    EXPECT_EQ(f.r.cols[1].dataId, uint16_t(kAmountId));
}

struct LineCase {
    bool list;
    int16_t id;
    bool ascending;
    std::vector<std::pair<const char*, double>> lines;
    QStringList expected; // the texts shown, top to bottom
};

TEST(ColumnSortTest, TransactionLinesSortOnTheListAndOnTheVisualRows) {
    const std::vector<LineCase> cases = {
        // Numbers in text compare as numbers on the list path, as text on the visual-row path.
        {true, kTextId, true, {{"abc", 0}, {"10", 0}, {"9", 0}}, {"9", "10", "abc"}},
        {false, kTextId, true, {{"abc", 0}, {"10", 0}, {"9", 0}}, {"10", "9", "abc"}},
        // Numbers past 64 bits clamp to the largest value instead of overflowing: they are equal.
        {true,
         kTextId,
         true,
         {{"99999999999999999999", 0}, {"5", 0}, {"18446744073709551617", 0}},
         {"5", "99999999999999999999", "18446744073709551617"}},
        // Equal keys keep their order in both directions (the amount tells the lines apart).
        {true, kTextId, true, {{"x", 1}, {"x", 2}, {"a", 3}}, {"a", "x", "x"}},
        {true, kTextId, false, {{"x", 1}, {"x", 2}, {"a", 3}}, {"x", "x", "a"}},
        {false, kTextId, false, {{"x", 1}, {"x", 2}, {"a", 3}}, {"x", "x", "a"}},
        // No text sorts first ascending, last descending.
        {true, kTextId, true, {{"b", 0}, {"", 0}}, {"", "b"}},
        {true, kTextId, false, {{"", 0}, {"b", 0}}, {"b", ""}},
        {true, kAmountId, true, {{"p", 5}, {"q", -2}, {"r", 10}}, {"q", "p", "r"}},
    };
    for (const LineCase& c : cases) {
        TxFixture f(c.list, c.list ? 1 : 213);
        const int32_t g = f.group("G", c.lines);
        ASSERT_TRUE(f.build());
        ASSERT_TRUE(SortReportByColumn(&f.r, f.column(c.id), c.ascending));
        EXPECT_EQ(f.shown(g, kTextId), c.expected) << c.expected.join(',').toStdString();
        EXPECT_EQ(c.list, f.r.mSortedVRows.empty());
    }
}

TEST(ColumnSortTest, RunningBalancesRestartPerGroupAndFollowTheNewOrder) {
    TxFixture f(true);
    const int32_t a = f.group("A", {{"p", 5}, {"q", -2}, {"r", 10}});
    const int32_t b = f.group("B", {{"s", 4}, {"t", 1}});
    ASSERT_TRUE(f.build());
    ASSERT_TRUE(SortReportByColumn(&f.r, f.column(kAmountId), true));
    EXPECT_EQ(f.shown(a, kBalanceId), (QStringList{"-2.00", "3.00", "13.00"}));
    EXPECT_EQ(f.shown(b, kBalanceId), (QStringList{"1.00", "5.00"}));

    // By the running balance itself, a transaction report that is not a list report re-orders its
    // groups only: the lines stay where they are.
    ASSERT_TRUE(SortReportByColumn(&f.r, f.column(kBalanceId), false));
    EXPECT_EQ(f.shown(a, kTextId), (QStringList{"q", "p", "r"}));
    EXPECT_EQ(f.shown(b, kTextId), (QStringList{"t", "s"}));
}

// A report of `columns` transaction columns, its titles laid out 100 points wide from x = 0.
struct TrackFixture : TxFixture {
    explicit TrackFixture(int columns) : TxFixture(true) {
        dict.entries.resize(size_t(std::min(columns, 3)));
        for (int c = 3; c < columns; ++c)
            dict.entries.push_back(TransDictEntry{int16_t(50 + c), 60, 0, true});
        group("G", {{"a", 1}});
        EXPECT_TRUE(build());
        r.BodyRect = BigRect{0, 0, 400, 600};
        r.htColLabels = 20;
        r.lastCol = columns - 1;
        for (int c = 0; c < columns; ++c) {
            r.cols[size_t(c)].width = 92;
            r.cols[size_t(c)].rightEdge = int16_t(100 * c + 92);
        }
    }
};

TEST(ColumnSortTest, TheTrackerTellsAClickFromADrag) {
    // Releasing outside the pressed title does nothing.
    {
        TrackFixture f(3);
        ColumnTitleTracker t;
        ASSERT_TRUE(t.press(&f.r, 150, 10, kTitleStateSortOnly));
        EXPECT_EQ(t.move(150, 30), ColumnTitleTracker::Step::Unmark);
        int32_t flags = 0;
        EXPECT_FALSE(t.release(&f.r, 150, 30, &flags));
        EXPECT_EQ(flags, kTitleStateSorted);
        EXPECT_EQ(GetStackSize(&f.r), 0);
        // Back inside it sorts by that column.
        ASSERT_TRUE(t.press(&f.r, 150, 10, kTitleStateSortOnly));
        EXPECT_TRUE(t.release(&f.r, 160, 12, &flags));
        EXPECT_TRUE(f.r.cols[1].sortColumn);
        EXPECT_FALSE(t.press(&f.r, 5000, 10, kTitleStateSortOnly));
    }
    // Sort-only titles (at most 2 columns): only leaving to the left starts a drag.
    {
        TrackFixture f(2);
        ColumnTitleTracker t;
        for (auto [x, y] : {std::pair{195.0, 10.0}, {150.0, -5.0}, {150.0, 25.0}}) {
            ASSERT_TRUE(t.press(&f.r, 150, 10, kTitleStateSortOnly));
            EXPECT_EQ(t.move(x, y), ColumnTitleTracker::Step::Unmark) << x << "," << y;
            EXPECT_EQ(t.move(150, 10), ColumnTitleTracker::Step::Mark);
        }
        EXPECT_EQ(t.move(99, 10), ColumnTitleTracker::Step::StartDrag);
        EXPECT_FALSE(t.tracking());
    }
    // Movable titles: more than 15 points sideways starts a drag, up or down does not.
    {
        TrackFixture f(4);
        ColumnTitleTracker t;
        ASSERT_TRUE(t.press(&f.r, 150, 10, kTitleStateMovable));
        EXPECT_EQ(t.move(164, 10), ColumnTitleTracker::Step::None);
        EXPECT_EQ(t.move(150, 25), ColumnTitleTracker::Step::Unmark);
        EXPECT_EQ(t.move(150, 10), ColumnTitleTracker::Step::Mark);
        EXPECT_EQ(t.move(166, 10), ColumnTitleTracker::Step::StartDrag);
        ASSERT_TRUE(t.press(&f.r, 150, 10, kTitleStateMovable));
        EXPECT_EQ(t.move(134, 10), ColumnTitleTracker::Step::StartDrag);
    }
}

TEST(ColumnSortTest, ThePointerDragsThroughItsHookAndSortsOnAClick) {
    TrackFixture f(3);
    ReportPointer pointer(&f.r);
    int32_t dragged = -1;
    pointer.startColumnDrag = [&](int32_t column) {
        dragged = column;
        ReportColumnDragEnded(&f.r, column, 5000, 10);
        return true;
    };
    pointer.move(250, 10, false);
    ASSERT_EQ(pointer.state(), ReportPointer::kOverMovableTitle);
    pointer.press(250, 10, false);
    pointer.move(280, 10, false);
    EXPECT_EQ(dragged, 2);
    EXPECT_EQ(f.r.cols[0].dataId, uint16_t(kBalanceId));
    pointer.release(280, 10, false);
    EXPECT_EQ(GetStackSize(&f.r), 8);
}

} // namespace
