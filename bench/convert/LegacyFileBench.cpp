// Older record files: writing and then reading 10,000 to 100,000 transaction lines (filed under the index of
// all lines and three more keys) and 1,000 to 10,000 list records, against SQLite keeping the same packed
// bytes in a table with a composite key index (prepared statements, one transaction). Aim: within twice
// SQLite for both, growing no worse than n log n.

#include "support/StoreFile.h"

#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyLibrary.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace convert;

using benchsupport::BenchFolder;

// Sizes run from 180 to 239 bytes and the fill letter changes with i, so the records differ in
// length and content. For i = 61 it gives 181 bytes of 'j', and the first four are then
// overwritten with the number itself.
std::vector<uint8_t> packedLine(int i) {
    std::vector<uint8_t> bytes(180 + i % 60, uint8_t('a' + i % 26));
    std::memcpy(bytes.data(), &i, sizeof i);
    return bytes;
}

// Creating, writing, closing, reopening and reading back all happen in one call, so a single
// benchmark iteration times the whole cycle.
void legacyRun(int n, bool lines) {
    const QString path = BenchFolder().filePath(QStringLiteral("bench.tfw"));
    QFile::remove(path);
    if (!CINewFile(path, 1, 469, 15, 7, 101))
        qFatal("no file");
    CFILE& f = PDataFile();
    // Both opens and every read share this buffer, so it has to live until the last close.
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    if (CIdbopen(f, path, buffer.data(), int(buffer.size()), 0, 2, IndexList463) != kCiFound)
        qFatal("no open");
    for (int i = 0; i < n; ++i) {
        const std::vector<uint8_t> data = packedLine(i);
        if (lines) {
            uint32_t rec = 0;
            // The keys must fit 16 bits: at i = 99,999 the date is 1999, and the other two stay
            // below 97 and 1013. Fifty consecutive lines share a date, so these indexes hold many
            // duplicate keys.
            const int16_t date = int16_t(i / 50), accnt = int16_t(i % 97), name = int16_t(i % 1013);
            const LegacyKeyRef keys[] = {{49, ""}, {2, &date}, {3, &accnt}, {4, &name}};
            // The record goes first because addkeys files it under the number that cputrec puts
            // into rec.
            if (cputrec(f, data.data(), int(data.size()), &rec) != kCiFound ||
                addkeys(f, rec, keys, 4) != kCiFound)
                qFatal("no write");
        } else {
            // Only 14 kinds exist, so i + 1 is what tells records of the same kind apart.
            const int16_t kind = int16_t(i % 14);
            if (csave(f, 1, &kind, uint32_t(i + 1), data.data(), int(data.size())) != kCiFound)
                qFatal("no write");
        }
    }
    CICloseDataFile();
    if (CIdbopen(f, path, buffer.data(), int(buffer.size()), 0, 2, IndexList463) != kCiFound)
        qFatal("no open");
    // Each record has exactly one key in the chosen index, so a full walk must return n records.
    // Any result other than kCiFound ends the loop, and the count below then exposes a walk that
    // stopped early.
    const int index = lines ? 49 : 1;
    int read = 0;
    for (int rc = cfirst(f, index, buffer.data(), int(buffer.size())); rc == kCiFound;
         rc = cnext(f, index, buffer.data(), int(buffer.size())))
        ++read;
    if (read != n)
        qFatal("read %d of %d", read, n);
    CICloseDataFile();
}

void sqliteRun(int n, bool lines) {
    const QByteArray path = QFile::encodeName(BenchFolder().filePath(QStringLiteral("bench.sqlite")));
    // Iterations reuse the path. With an old file left in place, CREATE TABLE would fail, BEGIN
    // after it would not run, and the old rows would spoil the count.
    QFile::remove(QString::fromLocal8Bit(path));
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    // BEGIN keeps all the inserts in one transaction; otherwise each would commit on its own.
    sqlite3_exec(db,
                 "CREATE TABLE r (ix INTEGER, k INTEGER, t TEXT, rec INTEGER, data BLOB);"
                 "CREATE INDEX rk ON r (ix, k, t, rec); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?, ?, ?, ?)", -1, &put, nullptr);
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so t and data must stay
    // alive until the step is done.
    auto row = [&](int ix, int k, const char* t, int rec, const std::vector<uint8_t>& data) {
        sqlite3_bind_int(put, 1, ix);
        sqlite3_bind_int(put, 2, k);
        sqlite3_bind_text(put, 3, t, -1, SQLITE_STATIC);
        sqlite3_bind_int(put, 4, rec);
        sqlite3_bind_blob(put, 5, data.data(), int(data.size()), SQLITE_STATIC);
        sqlite3_step(put);
        sqlite3_reset(put);
    };
    for (int i = 0; i < n; ++i) {
        const std::vector<uint8_t> data = packedLine(i);
        if (lines) {
            // The same bytes under each of the line's four keys.
            row(49, 0, "", i + 1, data);
            row(2, i / 50, "", i + 1, data);
            row(3, i % 97, "", i + 1, data);
            row(4, i % 1013, "", i + 1, data);
        } else {
            row(1, i % 14, "", i + 1, data);
        }
    }
    sqlite3_finalize(put);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* get = nullptr;
    // The order matches index rk, so no sort is needed, but data is not in the index and each row
    // takes a table lookup.
    sqlite3_prepare_v2(db, "SELECT data FROM r WHERE ix = ? ORDER BY ix, k, t, rec", -1, &get, nullptr);
    sqlite3_bind_int(get, 1, lines ? 49 : 1);
    int read = 0;
    while (sqlite3_step(get) == SQLITE_ROW)
        read += sqlite3_column_bytes(get, 0) > 0;
    // The statement goes before the connection, since sqlite3_close refuses to close while one is
    // open.
    sqlite3_finalize(get);
    sqlite3_close(db);
    if (read != n)
        qFatal("sqlite read %d of %d", read, n);
}

void BM_LegacyLines(benchmark::State& state) {
    for (auto _ : state)
        legacyRun(int(state.range(0)), true);
    state.SetComplexityN(state.range(0));
}
void BM_SqliteLines(benchmark::State& state) {
    for (auto _ : state)
        sqliteRun(int(state.range(0)), true);
    state.SetComplexityN(state.range(0));
}
void BM_LegacyLists(benchmark::State& state) {
    for (auto _ : state)
        legacyRun(int(state.range(0)), false);
    state.SetComplexityN(state.range(0));
}
void BM_SqliteLists(benchmark::State& state) {
    for (auto _ : state)
        sqliteRun(int(state.range(0)), false);
    state.SetComplexityN(state.range(0));
}

// Ten times the lines should cost about 12.5 times the time under n log n (10 x 5/4).
BENCHMARK(BM_LegacyLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SqliteLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_LegacyLists)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SqliteLists)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
