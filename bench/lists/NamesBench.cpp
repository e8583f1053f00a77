// The names list at company sizes: loading n names of which a tenth are employees without initials (the
// load's repair gives every one of them initials unique among the employees), and merging a name whose
// lines move to another against the same line changes done directly, on a company file.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_LINES sets the number of lines merged (100,000 by default).

#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListMemoryStore.h"
#include "lists/engine/EdListMerge.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EmpList.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "transactions/actions/NameTrans.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRipple.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

// Returns seven random letters, the first made upper case. Each call moves the caller's generator
// on, so with a fixed seed the names depend on the order of the calls.
QString RandomWord(std::mt19937& rng) {
    std::uniform_int_distribution<int> letter(0, 25);
    QString s;
    for (int i = 0; i < 7; ++i) {
        s += QLatin1Char(char('a' + letter(rng)));
    }
    s[0] = s[0].toUpper();
    return s;
}

// The store is filled once, ahead of the timed loop, and each iteration builds its tables anew
// from that same store.
void BM_NamesLoad(benchmark::State& state) {
    std::mt19937 rng(11);
    EdListMemoryStore store;
    NamesEdList prototype;
    const int n = int(state.range(0));
    for (int i = 1; i <= n; ++i) {
        Name r(int16_t(i % 10 == 0 ? 2 : i % 3));
        r.name = RandomWord(rng) + QLatin1Char(' ') + RandomWord(rng);
        store.put(prototype, i, r);
    }
    // Registering the kinds once before the loop keeps its cost out of the timings.
    EdListForgetMakers();
    EdListRegisterNameKinds();
    for (auto _ : state) {
        EdListTable* table = MakeEdListsForDocument(&store);
        benchmark::DoNotOptimize(table);
        // Freeing the table is kept out of the measurement, which covers the building alone. It
        // also leaves no more than one table alive at a time.
        state.PauseTiming();
        FreeEdlistsForDocument(table);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

// A company file with two customers and `lines` invoices of customer 1.
struct MergeCompany {
    // QTemporaryDir replaces the X's with a unique suffix and removes the folder when destroyed.
    // Declared first, it is destroyed last, after the document whose file lies in it.
    QTemporaryDir dir{qEnvironmentVariableIsSet("TF_BENCH_DIR")
                          ? qEnvironmentVariable("TF_BENCH_DIR") + QStringLiteral("/names-XXXXXX")
                          : QString()};
    std::unique_ptr<TFCompanyFileDoc> doc;
    // Built from *doc, so it must be released before the document.
    std::unique_ptr<EdListCompanyStore> lists;

    bool open(int lines) {
        doc = std::make_unique<TFCompanyFileDoc>();
        store::Error error;
        if (!doc->configurePersistentStoreCoordinatorForURL(dir.filePath(QStringLiteral("Names.tf2012")),
                                                            &error)) {
            std::fprintf(stderr, "open: %s\n", qPrintable(error.description()));
            return false;
        }
        TFCompanyFileDoc::setCurrentDoc(doc.get());
        if (!doc->buildRecNumSetsUsingConnection(doc->connection(), nullptr)) {
            return false;
        }
        store::Context& c = *doc->managedObjectContext();
        for (auto [recNum, type] : {std::pair{2, 1}, {3, 10}}) {
            store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", recNum);
            a->setValue(u"type", type);
        }
        // Four names give each measurement its own pair: RunMerge merges 1 into 2 and moves the
        // lines of 3 to 4 directly.
        for (int n = 1; n <= 4; ++n) {
            store::ObjectPtr o = c.insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"name", QStringLiteral("N%1").arg(n));
        }
        c.save();
        // Customers 1 and 3 get the same lines: one is merged, the other changed directly.
        uint32_t recNum = 1000;
        // Headers and lines draw alternately on one counter that runs on across both owners, so no
        // number repeats. With 100,000 lines, owner 1 takes 1000 to 200999 and owner 3 starts at
        // 201000.
        for (int16_t owner : {int16_t(1), int16_t(3)}) {
            store::BeginTransaction(doc->connection());
            for (int i = 0; i < lines; ++i) {
                const uint32_t master = recNum++;
                const uint32_t line = recNum++;
                Target t;
                t.view = 4;
                // The first argument stays within 1 to 28 and the second within 1 to 12, so the
                // dates are valid in any month. For i = 30 they are 3 and 2; the pattern repeats
                // after 336 lines.
                t.date = DateType(1 + i % 28, 1 + (i / 28) % 12, 112);
                t.isSource = true;
                t.accnt = 2;
                t.name = owner;
                t.amount = BalCreate(kBalPositive, 100, 0);
                // The line and its header point at each other: master here, firstTarg in the
                // header below.
                t.master = int32_t(master);
                TargWrite(doc->connection(), line, t, false);
                Master m;
                m.date = t.date;
                m.firstTarg = int32_t(line);
                MasterWrite(doc->connection(), master, m);
            }
            store::EndTransaction(doc->connection(), true);
        }
        // The list store is made current and the kinds are registered before the tables are built
        // from it, which happens after all lines are stored.
        lists = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(lists.get());
        EdListForgetMakers();
        EdListRegisterNameKinds();
        return MakeEdListsForDocument(lists.get()) != nullptr;
    }
    // Undoes open() in reverse: the tables go while their store still exists, and each global
    // pointer is cleared before the object it refers to is destroyed.
    ~MergeCompany() {
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListSetCurrentStore(nullptr);
        lists.reset();
        TFCompanyFileDoc::setCurrentDoc(nullptr);
        doc.reset();
        store::setStoreEnvironment(nullptr);
    }
};

// The same changes as the merge's line moves, written straight through the engine's line change.
double directChanges(TFConnection& connection, int16_t from, int16_t to) {
    // Started before the fetch, so the result includes finding the lines and ending the
    // transaction as well as the changes.
    QElapsedTimer timer;
    timer.start();
    store::Context* ctx = connection.managedObjectContext();
    std::vector<uint32_t> lines;
    // The record numbers are collected before anything is changed, because each change takes a
    // line out of the set this predicate matches.
    for (const store::ObjectPtr& o : ctx->fetch(store::FetchRequest(
             QStringLiteral("targs"),
             store::Predicate::format(QStringLiteral("nameMO.recNum == %d"), {qint64(from)})))) {
        lines.push_back(o->value(u"recNum").toUInt());
    }
    store::BeginTransaction(connection);
    for (uint32_t recNum : lines) {
        TargChange change(connection, recNum);
        // The balance call with false gets the line as it was read, the one with true gets it
        // under the new name. The name must therefore be set between the two calls, and the save
        // comes last.
        TargAffectNameBal(connection, change.before, change.before.date, false);
        change.after.name = to;
        TargAffectNameBal(connection, change.after, change.after.date, true);
        change.Save(connection);
    }
    store::EndTransaction(connection, true);
    return double(timer.nsecsElapsed()) / 1e6;
}

void RunMerge() {
    // A set value that is not a number reads as 0, which makes a company without lines.
    const int lines =
        qEnvironmentVariableIsSet("TF_BENCH_LINES") ? qEnvironmentVariableIntValue("TF_BENCH_LINES") : 100000;
    MergeCompany company;
    if (!company.dir.isValid() || !company.open(lines)) {
        std::fprintf(stderr, "merge: the company could not be made\n");
        return;
    }
    UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
    TransRegisterNameHooks();
    std::unique_ptr<EdListConnection> c = company.lists->newEditConnection();
    // The connection and the hooks are set up before the clock starts, so neither counts towards
    // the merge.
    QElapsedTimer timer;
    timer.start();
    // A failed merge is only reported as FAILED in the printed line; the direct changes run all
    // the same, as they use other names.
    const bool merged = EdListDoMerge(c.get(), gpNameList(), 1, 1, 2, 0, nullptr);
    const double mergeMs = double(timer.nsecsElapsed()) / 1e6;
    auto direct = store::TFCoreDataAccessHelper::newEditConnection();
    const double directMs = directChanges(*direct, 3, 4);
    // A ratio of 1.50 means 1,500 ms for the merge against 1,000 ms directly. It prints as 0.00 if
    // the direct time is not above zero.
    std::printf("merge of %d lines: %s, %.0f ms; the same line changes directly: %.0f ms; ratio %.2f\n",
                lines, merged ? "committed" : "FAILED", mergeMs, directMs,
                directMs > 0 ? mergeMs / directMs : 0.0);
    // Cleared before the company is torn down at the end of this scope.
    UsersMgr::sharedInstance().setCurrentUser(nullptr);
}

} // namespace

// Range adds the powers of the multiplier between its two ends, so the sizes are 3750, 4096, 8192,
// 16384 and 30000, not repeated doublings of 3750. The largest still fits a 16-bit record number.
BENCHMARK(BM_NamesLoad)
    ->RangeMultiplier(2)
    ->Range(3750, 30000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Not a registered benchmark: it runs once after the others, whatever filter was given, and
    // while the application object still exists.
    RunMerge();
    return 0;
}
