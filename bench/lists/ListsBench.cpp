// The list engine at company sizes: loading a tree list of n names (parents with sub-entries up to three
// levels deep), prefix searches (type-ahead), and inserts of new entries and renames of parents kept in
// sorted tree order.
// Record numbers of list references are 16 bits, so a list holds at most 32,767 entries: the sizes run
// from 4,000 to 32,000 and the complexity fit shows the growth.

#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMemoryStore.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "records/ListRecords.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct Edit : EdListViewEditBase {
    bool operator==(const Edit&) const { return true; }
};

class BenchTreeList : public EdListNamedTemplate<Proj, Edit> {
public:
    BenchTreeList()
        : EdListNamedTemplate(QStringLiteral("classes"), kClassesListID, 1, 44, 31, 31, ProjViewCompare,
                              ProjCompare) {}

protected:
    bool TreeList() const override { return true; }
};

QString RandomName(std::mt19937& rng) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> letter(0, 25);
    QString s;
    for (int i = 0; i < 8; ++i) {
        s += QLatin1Char(letters[letter(rng)]);
    }
    s[0] = s[0].toUpper();
    return s;
}

// n entries: every tenth a top-level parent, the others children, grandchildren and great-grandchildren.
void Fill(EdListMemoryStore& store, int n, std::mt19937& rng) {
    BenchTreeList prototype;
    int16_t parent = 0;
    int16_t child = 0;
    for (int i = 1; i <= n; ++i) {
        Proj p;
        p.name = RandomName(rng);
        if (i % 10 == 1) {
            parent = int16_t(i);
        } else if (i % 10 <= 5) {
            p.parent = parent, p.subLevel = 1, child = int16_t(i);
        } else if (i % 10 <= 8) {
            p.parent = child, p.subLevel = 2;
        } else {
            p.parent = int16_t(i - 1), p.subLevel = 3;
        }
        store.put(prototype, i, p);
    }
}

void BM_Load(benchmark::State& state) {
    std::mt19937 rng(7);
    EdListMemoryStore store;
    Fill(store, int(state.range(0)), rng);
    for (auto _ : state) {
        BenchTreeList list;
        EdListInit(&list, &store);
        benchmark::DoNotOptimize(list.count);
    }
    state.SetComplexityN(state.range(0));
    // Seconds per entry loaded.
    state.counters["per_entry"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PrefixSearch(benchmark::State& state) {
    std::mt19937 rng(7);
    EdListMemoryStore store;
    Fill(store, int(state.range(0)), rng);
    BenchTreeList list;
    EdListInit(&list, &store);
    std::vector<QString> prefixes;
    for (int i = 0; i < 10000; ++i) {
        prefixes.push_back(RandomName(rng).left(3));
    }
    size_t i = 0;
    int16_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            EdListTypefillStringToItem(&list, 0, prefixes[i++ % prefixes.size()], 0, &length));
    }
    state.SetComplexityN(state.range(0));
}

void BM_InsertSorted(benchmark::State& state) {
    std::mt19937 rng(7);
    for (auto _ : state) {
        state.PauseTiming();
        EdListMemoryStore store;
        const int n = int(state.range(0)) - 1000;
        Fill(store, n, rng);
        BenchTreeList list;
        EdListInit(&list, &store);
        auto connection = store.newConnection();
        state.ResumeTiming();
        // 1,000 saves of one new entry each: half top-level, half children of existing parents.
        for (int k = 0; k < 1000; ++k) {
            Proj p;
            p.name = RandomName(rng);
            if (k % 2) {
                p.parent = int16_t(1 + 10 * (k % (n / 10))), p.subLevel = 1;
            }
            connection->beginTransaction();
            EdListWriteElement(connection.get(), &list, 0, 0, p);
            connection->endTransaction(true);
        }
        benchmark::DoNotOptimize(list.count);
    }
    state.SetComplexityN(state.range(0));
    // Seconds per insert.
    state.counters["per_insert"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1,000 renames of top-level parents: each block moves to its new place among the siblings.
void BM_RenameSorted(benchmark::State& state) {
    std::mt19937 rng(11);
    const int n = int(state.range(0));
    EdListMemoryStore store;
    Fill(store, n, rng);
    BenchTreeList list;
    EdListInit(&list, &store);
    auto connection = store.newConnection();
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            const int16_t rec = int16_t(1 + 10 * (k % (n / 10)));
            Proj p = *static_cast<const Proj*>(list.GetElement(rec));
            p.name = RandomName(rng);
            connection->beginTransaction();
            EdListWriteElement(connection.get(), &list, 0, rec, p);
            connection->endTransaction(true);
        }
        benchmark::DoNotOptimize(list.count);
    }
    state.SetComplexityN(state.range(0));
    // Seconds per rename.
    state.counters["per_rename"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_Load)
    ->RangeMultiplier(2)
    ->Range(4000, 32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_PrefixSearch)->RangeMultiplier(2)->Range(4000, 32000)->Complexity(benchmark::oLogN);
BENCHMARK(BM_InsertSorted)
    ->RangeMultiplier(2)
    ->Range(4000, 32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK(BM_RenameSorted)
    ->RangeMultiplier(2)
    ->Range(4000, 32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
