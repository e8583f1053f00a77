// The object store against the same work done with plain prepared SQLite statements, in the same
// run. Each benchmark reports the store's time and the ratio store / plain SQLite.

#include "store/Context.h"
#include "store/Model.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>

using namespace store;

namespace {

// Times the store on bulk saves, lookups, sorted fetches, keyed writes and changes passed between
// contexts, on files with 100 accounts and up to 100000 lines. newStore makes a file holding just
// the accounts, and storeInsert or plainInsert fills it with the same lines. The fetch and mark
// benchmarks share the one filled store of populated(), so what one of them writes is there for
// the next; the insert and keyed-write benchmarks make new files each round. Setup stays outside
// the timers, and each round hands its store time to SetIterationTime, which is why the
// registrations at the end ask for manual time.
constexpr int kLines = 100000;
constexpr int kAccounts = 100;
constexpr int kLookups = 10000;

// The plain statements spell these names as tables and columns in capitals behind a Z
// (lines.recNum is ZLINES.ZRECNUM), so a change to an entity or attribute here has to be carried
// into the SQL strings as well.
const char* kModel = R"(
model Bench
entity accounts
    recNum int32 required default=0
    name string
    lines ->> lines inverse=accntMO rule=deny
end
entity lines
    recNum int32 required default=0
    amount decimal
    date date
    memo string
    document string
    isSource bool default=0
    view int16 default=0
    cleared int16 default=0
    accntMO -> accounts inverse=lines
end
)";

// Parsed on the first call and then shared by every store of the run. The parse result is used at
// once, so the text above has to be valid.
std::shared_ptr<Model> benchModel() {
    static std::shared_ptr<Model> m = [] {
        auto x = Model::parse(QString::fromLatin1(kModel), {}, nullptr);
        x->applyDefaultsShim();
        return x;
    }();
    return m;
}

// Midnight UTC on one of 365 days from 1 January 2012: i = 364 gives 30 December, and i = 365 is
// back at 1 January. Both insert paths take their dates from here, so their rows agree.
QDateTime lineDate(int i) {
    return QDateTime(QDate(2012, 1, 1).addDays(i % 365), QTime(0, 0), Qt::UTC);
}

struct Fixture {
    QTemporaryDir dir;
    int serial = 0;
    // The serial is raised before use, giving b1.tf, b2.tf and so on, so no two stores of a run
    // share a file. The folder goes with the fixture at exit.
    QString nextPath() { return dir.filePath(QStringLiteral("b%1.tf").arg(++serial)); }
};
Fixture& fixture() {
    static Fixture f;
    return f;
}

// A store with the accounts saved; returns their ids.
std::shared_ptr<Store> newStore(QList<ObjectId>* accounts) {
    auto s = Store::open(fixture().nextPath(), benchModel(), {}, nullptr);
    Context c(s);
    std::vector<ObjectPtr> accs;
    for (int a = 0; a < kAccounts; ++a) {
        auto o = c.insert(QStringLiteral("accounts"));
        o->setValue(u"recNum", a + 1);
        o->setValue(u"name", QStringLiteral("Account %1").arg(a + 1));
        accs.push_back(o);
    }
    c.save();
    // The list is emptied first, so it holds the ids of this store alone, with accounts[a]
    // belonging to recNum a + 1.
    accounts->clear();
    for (auto& o : accs)
        accounts->push_back(o->objectId());
    return s;
}

// The nanoseconds of the save alone (the objects made before it are not counted).
double storeInsert(const std::shared_ptr<Store>& s, const QList<ObjectId>& accounts) {
    Context c(s);
    std::vector<ObjectPtr> accs;
    // The context that made the accounts ended with newStore, so they are looked up again by id as
    // objects of this context before lines are pointed at them.
    for (const ObjectId& id : accounts)
        accs.push_back(c.objectWithId(id));
    for (int i = 0; i < kLines; ++i) {
        auto l = c.insert(QStringLiteral("lines"));
        l->setValue(u"recNum", i + 1);
        // plainInsert builds its amount with the same expression; change both together or the two
        // files no longer hold the same rows.
        l->setValue(u"amount", QVariant::fromValue(Decimal(qint64(i) * 7 + 5, 2)));
        l->setValue(u"date", lineDate(i));
        l->setValue(u"memo", QStringLiteral("memo of line"));
        l->setValue(u"document", QStringLiteral("1001"));
        l->setValue(u"isSource", i % 3 == 0);
        l->setValue(u"view", i % 10);
        l->setValue(u"accntMO", QVariant::fromValue(accs[size_t(i % kAccounts)]));
    }
    Error e;
    QElapsedTimer t;
    t.start();
    // A failed save ends the program, so its time can't be reported as a result.
    if (!c.save(&e))
        qFatal("save failed: %s", qPrintable(e.description()));
    return double(t.nsecsElapsed());
}

// The same rows through one prepared statement in one transaction.
void plainInsert(const QString& path, const QList<ObjectId>& accounts) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(
        db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=40000; BEGIN IMMEDIATE",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // Entity number 2 and the first Z_OPT are written as literals, so the ten parameters start
    // with Z_PK and skip those two columns. The keys can count from 1 because the file has
    // accounts but no lines yet.
    sqlite3_prepare_v2(
        db,
        "INSERT INTO ZLINES (Z_PK, Z_ENT, Z_OPT, ZRECNUM, ZAMOUNT, ZDATE, ZMEMO, ZDOCUMENT, ZISSOURCE, "
        "ZVIEW, ZCLEARED, ZACCNTMO) VALUES (?, 2, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &s, nullptr);
    const QByteArray memo = "memo of line", doc = "1001";
    for (int i = 0; i < kLines; ++i) {
        const QByteArray amount = Decimal(qint64(i) * 7 + 5, 2).toString().toUtf8();
        sqlite3_bind_int64(s, 1, i + 1);
        sqlite3_bind_int(s, 2, i + 1);
        // The amount's bytes last for one pass while the binding outlives sqlite3_reset, so SQLite
        // is told to copy them. The memo and document texts outlive the statement and are bound
        // without a copy.
        sqlite3_bind_text(s, 3, amount.constData(), int(amount.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 4, dates::toStoreSeconds(lineDate(i)));
        sqlite3_bind_text(s, 5, memo.constData(), int(memo.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 6, doc.constData(), int(doc.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 7, i % 3 == 0);
        sqlite3_bind_int(s, 8, i % 10);
        sqlite3_bind_int(s, 9, 0);
        sqlite3_bind_int64(s, 10, accounts[i % kAccounts].pk);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    // Records the highest line key in the same transaction as the rows. The 100000 repeats kLines
    // and has to change with it.
    sqlite3_exec(db, "UPDATE Z_PRIMARYKEY SET Z_MAX = 100000 WHERE Z_ENT = 2; COMMIT", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
}

// Takes totals over all rounds, in nanoseconds, and shows the mean per round: 6e9 ns over 3 rounds
// is 2000 ms. The ratio comes from the totals, and is 0 when no plain time was measured.
void report(benchmark::State& state, double storeNs, double plainNs) {
    state.counters["store_ms"] = storeNs / 1e6 / double(state.iterations());
    state.counters["sqlite_ms"] = plainNs / 1e6 / double(state.iterations());
    state.counters["ratio"] = plainNs > 0 ? storeNs / plainNs : 0;
}

void BM_InsertAndSave100k(benchmark::State& state) {
    double storeNs = 0, plainNs = 0, saveNs = 0;
    for (auto _ : state) {
        QList<ObjectId> accs;
        auto s = newStore(&accs);
        QElapsedTimer t;
        t.start();
        saveNs += storeInsert(s, accs);
        // This time covers making the 100000 objects as well as saving them, whereas storeInsert
        // returned the save alone. That is why ratio and save_ratio differ.
        const double a = double(t.nsecsElapsed());
        storeNs += a;
        QList<ObjectId> accs2;
        auto s2 = newStore(&accs2);
        // The path is taken before the store is let go, and the store is let go before plainInsert
        // opens the same file on a connection of its own. The clock restarts only after that.
        const QString p2 = s2->path();
        s2.reset();
        t.restart();
        plainInsert(p2, accs2);
        plainNs += double(t.nsecsElapsed());
        state.SetIterationTime(a / 1e9);
    }
    report(state, storeNs, plainNs);
    // The store's own save against the same rows written plainly.
    state.counters["save_ms"] = saveNs / 1e6 / double(state.iterations());
    state.counters["save_ratio"] = plainNs > 0 ? saveNs / plainNs : 0;
}

struct Populated {
    std::shared_ptr<Store> store;
    QList<ObjectId> accounts;
};
Populated& populated() {
    // Filled on first use, which the benchmarks do ahead of their timed loops. Filling it calls
    // fixture(), so the temporary folder is complete before this object is and is destroyed after
    // it: at exit the store is released while its folder still exists.
    static Populated p = [] {
        Populated x;
        x.store = newStore(&x.accounts);
        storeInsert(x.store, x.accounts);
        return x;
    }();
    return p;
}

std::vector<int> lookupNumbers() {
    // The fixed seed gives every round the same numbers. The range includes both ends and matches
    // the stored recNums 1 to 100000, so each lookup has a row to find; a number may come up more
    // than once.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> d(1, kLines);
    std::vector<int> out(kLookups);
    for (int& n : out)
        n = d(rng);
    return out;
}

void BM_FetchByRecNum10k(benchmark::State& state) {
    Populated& p = populated();
    const std::vector<int> nums = lookupNumbers();
    double storeNs = 0, plainNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            // One context serves all 10000 lookups, and its making and its end both fall inside
            // the timed part.
            Context c(p.store);
            qint64 found = 0;
            for (int n : nums) {
                FetchRequest r(QStringLiteral("lines"),
                               Predicate::format(QStringLiteral("recNum == %d"), {n}));
                r.limit = 1;
                auto res = c.fetch(r);
                found += qint64(res.size());
            }
            benchmark::DoNotOptimize(found);
        }
        const double a = double(t.nsecsElapsed());
        storeNs += a;
        t.restart();
        {
            sqlite3_stmt* s = nullptr;
            // Prepared on the connection the store itself hands out, so both sides read the same
            // open file. LIMIT 1 matches the request's limit.
            sqlite3_prepare_v2(
                p.store->handle(),
                "SELECT Z_PK, Z_OPT, ZRECNUM, ZAMOUNT, ZDATE, ZMEMO, ZDOCUMENT, ZISSOURCE, ZVIEW, "
                "ZCLEARED, ZACCNTMO FROM ZLINES WHERE ZRECNUM = ? LIMIT 1",
                -1, &s, nullptr);
            qint64 sum = 0;
            for (int n : nums) {
                sqlite3_bind_int(s, 1, n);
                // Asking for the size of all 11 columns makes SQLite really fetch each value; for
                // a number it has to make the text form first.
                if (sqlite3_step(s) == SQLITE_ROW)
                    for (int col = 0; col < 11; ++col)
                        sum += sqlite3_column_bytes(s, col);
                // A statement that has been stepped must be reset before its parameters can be
                // bound again.
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
            benchmark::DoNotOptimize(sum);
        }
        plainNs += double(t.nsecsElapsed());
        state.SetIterationTime(a / 1e9);
    }
    report(state, storeNs, plainNs);
}

void BM_FetchLinesOfAnAccountSorted(benchmark::State& state) {
    Populated& p = populated();
    double storeNs = 0, plainNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qint64 n = 0;
        {
            Context c(p.store);
            for (int a = 0; a < 10; ++a) {
                // Each account has 1000 lines, of which 333 or 334 are source lines, so a fetch
                // returns 666 or 667 and the ten accounts together 6666.
                FetchRequest r(QStringLiteral("lines"),
                               Predicate::format(QStringLiteral("accntMO == %@ && isSource == NO"),
                                                 {QVariant::fromValue(p.accounts[a])}));
                // The second key is needed for a fixed order, since an account's lines fall on
                // just 73 different dates: the lines with recNum 101 and 7401 both belong to the
                // first account and are dated 10 April 2012.
                r.sort = {SortDescriptor{QStringLiteral("date"), true, {}},
                          SortDescriptor{QStringLiteral("recNum"), true, {}}};
                n += qint64(c.fetch(r).size());
            }
        }
        benchmark::DoNotOptimize(n);
        const double a = double(t.nsecsElapsed());
        storeNs += a;
        t.restart();
        {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(
                p.store->handle(),
                "SELECT Z_PK, Z_OPT, ZRECNUM, ZAMOUNT, ZDATE, ZMEMO, ZDOCUMENT, ZISSOURCE, ZVIEW, "
                "ZCLEARED, ZACCNTMO FROM ZLINES WHERE ZACCNTMO = ? AND ZISSOURCE = 0 "
                "ORDER BY ZDATE, ZRECNUM, Z_PK",
                -1, &s, nullptr);
            qint64 sum = 0;
            for (int a = 0; a < 10; ++a) {
                sqlite3_bind_int64(s, 1, p.accounts[a].pk);
                while (sqlite3_step(s) == SQLITE_ROW)
                    for (int col = 0; col < 11; ++col)
                        sum += sqlite3_column_bytes(s, col);
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
            benchmark::DoNotOptimize(sum);
        }
        plainNs += double(t.nsecsElapsed());
        state.SetIterationTime(a / 1e9);
    }
    report(state, storeNs, plainNs);
}

// Keyed writes in one transaction, as an import does them: each line is looked up by recNum (pending
// changes included) and then updated or inserted; half the numbers are already stored. The cost per
// line should not grow with the number of lines written before it.
void BM_KeyedWritesInOneTransaction(benchmark::State& state) {
    const int lines = int(state.range(0));
    double ns = 0;
    for (auto _ : state) {
        // A new store each round, because after one round all the numbers are stored and nothing
        // would be left to insert.
        QList<ObjectId> accs;
        auto s = newStore(&accs);
        {
            Context c(s);
            // Stores the odd numbers, so the timed loop updates those and inserts the even ones:
            // 125 of each for 250 lines.
            for (int i = 1; i <= lines; i += 2) {
                auto l = c.insert(QStringLiteral("lines"));
                l->setValue(u"recNum", i);
                l->setValue(u"memo", QStringLiteral("stored"));
            }
            c.save();
        }
        QElapsedTimer t;
        t.start();
        {
            // A second context, so the stored lines are not already held in memory when the timed
            // lookups begin.
            Context c(s);
            for (int i = 1; i <= lines; ++i) {
                FetchRequest r(QStringLiteral("lines"),
                               Predicate::format(QStringLiteral("recNum == %d"), {i}));
                r.limit = 1;
                auto found = c.fetch(r);
                ObjectPtr l = found.empty() ? c.insert(QStringLiteral("lines")) : found.front();
                l->setValue(u"recNum", i);
                l->setValue(u"amount", QVariant::fromValue(Decimal(qint64(i) * 7 + 5, 2)));
                l->setValue(u"date", lineDate(i));
                l->setValue(u"memo", QStringLiteral("written"));
            }
            Error e;
            if (!c.save(&e))
                qFatal("save failed: %s", qPrintable(e.description()));
        }
        const double a = double(t.nsecsElapsed());
        ns += a;
        state.SetIterationTime(a / 1e9);
    }
    // Per line rather than per round, so that the runs with 250 and 4000 lines can be compared
    // directly.
    state.counters["us_per_line"] = ns / 1e3 / double(state.iterations()) / double(lines);
}

// One column of many loaded lines written (a reconciliation's mark) and the save taken up by another
// context that holds them, against the same column written by one prepared statement in one transaction.
// merge_ms is the take-up alone; merge_reads the statements it ran (the rows it read again).
void BM_MarkAndMergeLoaded20k(benchmark::State& state) {
    constexpr int kMarked = 20000;
    Populated& p = populated();
    const Predicate marked = Predicate::format(QStringLiteral("recNum <= %d"), {kMarked});
    double storeNs = 0, plainNs = 0, mergeNs = 0;
    qint64 mergeReads = 0;
    for (auto _ : state) {
        // The store marks the lines and the plain statement clears them again, for the next round.
        Context saver(p.store), taker(p.store);
        // Held until the round ends, so the taker still has these 20000 objects loaded when the
        // save is merged into it.
        const std::vector<ObjectPtr> held = taker.fetch(FetchRequest(QStringLiteral("lines"), marked));
        const std::vector<ObjectPtr> lines = saver.fetch(FetchRequest(QStringLiteral("lines"), marked));
        SaveNotice notice;
        // Connected before the save, since the notice is copied out while the save emits it; the
        // merge below needs it filled.
        QObject::connect(&saver, &Context::didSave, [&](const SaveNotice& n) { notice = n; });
        QElapsedTimer t;
        t.start();
        for (const ObjectPtr& l : lines)
            l->setValue(u"cleared", 1);
        Error e;
        if (!saver.save(&e))
            qFatal("save failed: %s", qPrintable(e.description()));
        QElapsedTimer m;
        m.start();
        // The count runs on for the life of the store, so only the difference across the merge
        // belongs to this round.
        const qint64 reads = p.store->fetchCount();
        taker.mergeChangesFromSave(notice);
        mergeReads += p.store->fetchCount() - reads;
        mergeNs += double(m.nsecsElapsed());
        const double a = double(t.nsecsElapsed());
        storeNs += a;
        benchmark::DoNotOptimize(held.size());
        t.restart();
        {
            // This writes past both contexts, which go on holding the marked values. It does no
            // harm to the next round, as that one makes new contexts and fetches the lines again.
            sqlite3* db = p.store->handle();
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "UPDATE ZLINES SET Z_OPT = Z_OPT + 1, ZCLEARED = ? WHERE Z_PK = ?", -1, &s,
                               nullptr);
            for (const ObjectPtr& l : lines) {
                sqlite3_bind_int(s, 1, 0);
                sqlite3_bind_int64(s, 2, l->objectId().pk);
                sqlite3_step(s);
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        plainNs += double(t.nsecsElapsed());
        state.SetIterationTime(a / 1e9);
    }
    report(state, storeNs, plainNs);
    state.counters["merge_ms"] = mergeNs / 1e6 / double(state.iterations());
    state.counters["merge_reads"] = double(mergeReads) / double(state.iterations());
}

// The same mark taken up by a context that does not hold the lines and then loads them, as the save
// bridge loads what it tells of: from the save (argument 1) or by reading them by key (0). load_ms is the
// load alone; load_reads the statements it ran.
void BM_MarkAndLoadUnloaded20k(benchmark::State& state) {
    constexpr int kMarked = 20000;
    Populated& p = populated();
    const Predicate marked = Predicate::format(QStringLiteral("recNum <= %d"), {kMarked});
    double storeNs = 0, loadNs = 0;
    qint64 loadReads = 0;
    for (auto _ : state) {
        Context saver(p.store), taker(p.store);
        // Has to be set before the merge, which is where the taker first learns of the save.
        taker.setTakesSavedRows(state.range(0) != 0);
        const std::vector<ObjectPtr> lines = saver.fetch(FetchRequest(QStringLiteral("lines"), marked));
        SaveNotice notice;
        QObject::connect(&saver, &Context::didSave, [&](const SaveNotice& n) { notice = n; });
        // The new mark is the opposite of what the first line holds, as nothing here clears the
        // lines afterwards. Starting from unmarked lines, five rounds write 1, 0, 1, 0, 1, and the
        // next run then begins with marked ones.
        const int mark = lines.front()->value(u"cleared").toInt() != 0 ? 0 : 1; // the lines change each round
        for (const ObjectPtr& l : lines)
            l->setValue(u"cleared", mark);
        // Unlike in the merge benchmark, the setting of the values is left out: the time covers
        // the save and the take-up.
        QElapsedTimer t;
        t.start();
        Error e;
        if (!saver.save(&e))
            qFatal("save failed: %s", qPrintable(e.description()));
        QElapsedTimer m;
        m.start();
        const qint64 reads = p.store->fetchCount();
        taker.mergeChangesFromSave(notice);
        QList<ObjectId> ids;
        for (const SavedObject& s : notice.updated)
            ids.push_back(s.id);
        std::vector<ObjectPtr> held;
        // What the save can supply goes into held, and the ids still in the list afterwards are
        // fetched below. Each line must come by exactly one of the two ways, or the count check
        // fails.
        taker.loadFromSave(notice, ids, held);
        // Reads in groups of 500 ids: if all 20000 are left, that makes 40 fetches.
        for (qsizetype at = 0; at < ids.size(); at += 500) {
            QVariantList group;
            for (const ObjectId& id : ids.mid(at, 500))
                group.push_back(QVariant::fromValue(id));
            // The group is wrapped in a QVariant so that the whole list fills the single %@
            // instead of being spread over 500 arguments.
            FetchRequest r(QStringLiteral("lines"),
                           Predicate::format(QStringLiteral("self IN %@"), {QVariant(group)}));
            r.includesPendingChanges = false;
            for (ObjectPtr& o : taker.fetch(r))
                held.push_back(std::move(o));
        }
        // Guards the figures: a load that missed lines or brought some twice would otherwise show
        // up as a plausible time.
        if (held.size() != lines.size())
            qFatal("loaded %zu of %zu lines (%lld saved, %lld left)", held.size(), lines.size(),
                   qlonglong(notice.updated.size()), qlonglong(ids.size()));
        loadReads += p.store->fetchCount() - reads;
        loadNs += double(m.nsecsElapsed());
        const double a = double(t.nsecsElapsed());
        storeNs += a;
        state.SetIterationTime(a / 1e9);
    }
    state.counters["load_ms"] = loadNs / 1e6 / double(state.iterations());
    state.counters["load_reads"] = double(loadReads) / double(state.iterations());
    state.counters["us_per_line"] = storeNs / 1e3 / double(state.iterations()) / double(kMarked);
}

} // namespace

BENCHMARK(BM_InsertAndSave100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FetchByRecNum10k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FetchLinesOfAnAccountSorted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK(BM_MarkAndMergeLoaded20k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MarkAndLoadUnloaded20k)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

BENCHMARK(BM_KeyedWritesInOneTransaction)
    ->Arg(250)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Initialize takes the benchmark library's own flags, such as a filter, out of the arguments,
    // so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
