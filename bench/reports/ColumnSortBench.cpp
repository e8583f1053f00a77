// Sorting a transaction report of 10,000 and 100,000 lines (groups of 100 lines in a transaction list) by
// a text column and by an amount column, beside std::stable_sort over the same keys extracted once (the
// floor), and the re-application of the recorded sort after a rebuild. Goals: growth n log n; the sort
// within 3x of the floor; re-application costing no more than the sort itself.

#include "printing/engine/DrawingObjects.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ColumnSort.h"
#include "transactions/txlist/TxList.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

// Builds a report whose lines live in memory, then times sorting it, rebuilding it and sorting its
// bare keys. SortReport fills the row nodes, the transaction list and the lines, and its callback
// hands the cells to the report engine on request. Line counts should be multiples of kGroup,
// since count / kGroup drops a remainder: 10,000 lines make 100 groups.
constexpr int kGroup = 100;
constexpr int16_t kTextId = 1, kAmountId = 2;

// The tree, the row nodes and the viewer hold pointers into this object, so it must stay where it
// was built. The callback receives no owner and finds its data through self, so one SortReport may
// exist at a time.
struct SortReport {
    ReportDefType def;
    NodeTreeType rows;
    TransDict dict;
    std::vector<TransLine> lines; // by record number
    TransLine answer;
    Report r;
    static inline SortReport* self = nullptr;

    static int32_t Callback(Tree* t, int16_t message, intptr_t a, intptr_t) {
        if (message == kRenderTransDict)
            *reinterpret_cast<TransDict**>(a) = &self->dict;
        if (message == kRenderLineCells) {
            auto* request = reinterpret_cast<RenderRowRequest*>(a);
            const Node& n = t->rowNodes[request->fill->nodeId];
            TxList* list = self->def.txLists[1].get();
            const uint32_t rec = list->item(uint32_t(n.firstTx + request->fill->lineIndex)).recNum();
            request->line = &self->lines[rec];
        }
        return 0;
    }

    explicit SortReport(int count) {
        self = this;
        // Has to come first: the tree, its string table and the format used below belong to what
        // this allocates.
        RptMgrAllocReportEssentials(&def);
        Tree& t = *def.tree;
        t.format = def.format.get();
        t.report = &def;
        t.callback = &Callback;
        t.treeKind = 1;
        rows.report = &def;
        // The entry order gives the column positions, text 0 and amount 1, while the ids 1 and 2
        // index a line's cells; cell 0 stays unused.
        for (auto [id, type] : {std::pair{kTextId, int16_t(0)}, {kAmountId, int16_t(2)}}) {
            TransDictEntry e{id, 120, 0, true};
            e.type = type;
            dict.entries.push_back(e);
        }
        auto list = std::make_unique<TxList>();
        list->itemSize = kRptItemInTxListSize;
        list->items.reset(list->itemSize);
        // The fixed seed gives the same lines in every run and every SortReport, so the report
        // sort and the bare key sort work on equal keys.
        std::mt19937 random(7);
        const char* words[] = {"Office", "rent", "Supplies", "fuel", "Postage", "repairs", "Insurance", "9"};
        uint16_t bucket = 0;
        for (int g = 0; g < count / kGroup; ++g) {
            const int32_t n = AllocNode(&rows);
            LinkNode(&rows, n, -1, -1, false);
            // Taken after AllocNode, which can grow the node array and move it; a reference kept
            // from an earlier group could dangle.
            Node& node = rows.nodes[size_t(n)];
            node.txCount = kGroup;
            // The list count before this group's lines are added, so group g starts at item 100 *
            // g.
            node.firstTx = int32_t(list->count);
            node.headerLabel.kind = kLabelText;
            node.headerLabel.strID = t.strings->AddString(&bucket, "Account");
            for (int i = 0; i < kGroup; ++i) {
                TransLine line;
                line.cells.resize(3);
                line.cells[kTextId].text = QStringLiteral("%1 %2 %3")
                                               .arg(QLatin1String(words[random() % 8]))
                                               .arg(QLatin1String(words[random() % 8]))
                                               .arg(random() % 1000);
                line.cells[kAmountId].kind = 2;
                // Amounts run from -10000.00 to 9999.99: a draw of 0 gives the first, 1999999 the
                // second.
                line.cells[kAmountId].bal = Double2Bal(double(int(random() % 2000000) - 1000000) / 100,
                                                       kBalDollar, false);
                list->items.insert(list->count);
                // Written before the line is pushed, so the record number equals the line's index
                // in lines, starting at 0. count goes up after the slot is filled.
                list->item(list->count).setRecNum(uint32_t(lines.size()));
                ++list->count;
                lines.push_back(line);
            }
        }
        def.txLists[1] = std::move(list);
        // Set once all groups are allocated, because growing the nodes would leave this pointer
        // stale.
        t.rowNodes = rows.nodes.data();
        t.rowCount = rows.count();
        r.hReport = &def;
        r.pTree = &t;
        r.TotalRect = BigRect{0, 0, 800, 1000};
        SetDefaultFormat(&r, def.format.get(), true, false, true);
        RefreshFlags f;
        f.rebuild = true;
        // Comes last, since the callback needs self, the dictionary, the lines and the list in
        // place.
        RefreshReport(&r, f);
    }
    ~SortReport() {
        // The viewer is torn down while self and the members it points to still exist.
        TrashRepViewer(&r);
        self = nullptr;
    }
};

// column is a position (0 or 1), not a cell id. The report is built before the timed loop, and the
// direction flips on each pass so that a sort does not meet rows already in the order it asks for.
void Sort(benchmark::State& state, int32_t column) {
    SortReport report(int(state.range(0)));
    bool ascending = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SortReportByColumn(&report.r, column, ascending));
        ascending = !ascending;
    }
    state.SetComplexityN(state.range(0));
}
void BM_SortByText(benchmark::State& state) {
    Sort(state, 0);
}
void BM_SortByAmount(benchmark::State& state) {
    Sort(state, 1);
}
BENCHMARK(BM_SortByText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortByAmount)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// The floor: the same keys, extracted once, stable-sorted group by group.
void BM_StableSortOfKeys(benchmark::State& state) {
    SortReport report(int(state.range(0)));
    std::vector<std::vector<QString>> texts(report.lines.size() / kGroup);
    for (size_t i = 0; i < report.lines.size(); ++i)
        texts[i / kGroup].push_back(report.lines[i].cells[kTextId].text);
    bool ascending = true;
    for (auto _ : state) {
        for (auto& g : texts)
            std::stable_sort(g.begin(), g.end(), [ascending](const QString& a, const QString& b) {
                const int c = a.compare(b, Qt::CaseInsensitive);
                // Both directions use a strict comparison, as std::stable_sort requires; equal
                // keys keep their order in either. Ignoring case puts "fuel" before "Office".
                return ascending ? c < 0 : c > 0;
            });
        ascending = !ascending;
    }
}
BENCHMARK(BM_StableSortOfKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A rebuild of the rows and columns with the recorded sort applied again, against the rebuild alone.
void Rebuild(benchmark::State& state, bool withStack) {
    // One sort before the loop records the stack that is copied here. Both variants then do the
    // same refresh, so the difference between their times is the cost of applying the sort again.
    SortReport report(int(state.range(0)));
    SortReportByColumn(&report.r, 0, true);
    const std::vector<int16_t> stack = report.def.sortStack;
    for (auto _ : state) {
        // Assigned on every pass, so each refresh starts from the intended stack whatever the
        // previous one left there.
        report.def.sortStack = withStack ? stack : std::vector<int16_t>();
        RefreshFlags f;
        f.rebuild = f.hydrate = true;
        benchmark::DoNotOptimize(RefreshReport(&report.r, f));
    }
}
void BM_RebuildAndReapply(benchmark::State& state) {
    Rebuild(state, true);
}
void BM_RebuildAlone(benchmark::State& state) {
    Rebuild(state, false);
}
BENCHMARK(BM_RebuildAndReapply)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAlone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede QGuiApplication, which picks its platform plugin when constructed. The 0 keeps
    // a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    CQ_Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
