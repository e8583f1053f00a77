// The salvage of a damaged company file against the plain SQL of the same work.
//
// Company files of 10,000, 100,000, 200,000 and 500,000 two-line checks (a bank line and an expense line).
// One leaf page of the lines' table in the middle of the file is overwritten; the salvage reads every page
// of the file itself, writes every row it can trust into a new file of the store's layout, makes its indexes
// and runs the store's whole-file check on it. The floor is the same work in plain SQL on one SQLite
// connection with the salvage's settings: the empty schema, every row of the file before the damage inserted
// (SQLite cannot read the damaged one), the indexes made and PRAGMA integrity_check on the new file alone.
// Beside them the peak resident size while the salvage runs; map MB, the peak while every page of the
// damaged file is read once through the salvage's page reader, each read in another 2 MB of the file than
// the one before (the pages of a file edited for years lie apart like that); and SQLite's own recovery (the
// shell's .recover into a new file) where the sqlite3 shell has one that works. Aims: the salvage within
// 1.3x of the floor at every size and faster than .recover; a peak under 300 MB at any size; map MB under
// 80 (what the map holds stays near 16 MB, however the pages read lie; 64 MB before it was handed back each
// 8 stretches of 2 MB read rather than 32).
//
// Each size up to 100,000 is timed three times and the fastest run of each side taken; each run starts
// with the memory the runs before freed handed back, and each salvage run and the scattered read with the
// damaged file's cache dropped and the file read back: its cache then lies in large folios, as after the
// system gave it up, where a file just written lies in pages of 4 KB; which of the two the salvage met made
// its peak swing from one run to the next.
//
// Measured (Release, Debian 12's SQLite 3.40.1, a shared 15-core machine under a load of 8-21; ms, one run
// of the benchmark):
//        txs   salvage    floor  ratio  peak MB  map MB
//     10,000       180      139   1.29       81       9
//    100,000      1842     1718   1.07      176      22
//    200,000      3617     3634   1.00      205      63
//    500,000      9136     9811   0.93      237      63
// Over the runs made, each size alone too, under the same load: 10,000 1.16-1.33 (salvage 179-182 ms,
// four runs); 100,000 1.06-1.08 (three); 500,000 0.89-1.08 over ten runs (salvage 8842-11046 ms), peaks
// 183-237 MB, map 43-64 MB. The same build before the map was handed back by the 2 MB stretches read (it was
// handed back after each 2 MB of pages read, and a page read maps the whole large folio it lies in), beside
// it on the same machine: 10,000 1.22-1.37 (163-192 ms), 100,000 1.01-1.09, 500,000 0.95-1.07 over ten runs
// with peaks of 182-419 MB (309, 396, 410 and 419 over the aim), map 7-161 MB. Under a load of 1-4, before
// the change: 1.21 (1.21-1.24), 1.03 (1.03-1.05), 1.00 and 1.04, peaks 75-197 MB; with four busy loops on
// the same four cores the 10,000 size measured 1.25 and 1.21.
// Handed back each 8 stretches (RelWithDebInfo, 8 otherwise idle cores): 10,000 1.19 (169 ms), 100,000 1.01
// (1,718 ms), map 8 and 10 MB; 500,000 0.99 (9,105 ms against 9,219), peak 185 MB, map 13 MB.
// A sound leaf's row holding values its attributes cannot hold taken as a damaged page's row (the leaf kept
// whole) left the road of every other row as it was: at 100,000 1,704 ms against a floor of 1,626 (1.05,
// peak 138 MB) where it was 1,697 against 1,614 (1.05, 130 MB), under a load of about 20.
// The salvage reads the file on two threads (the tables' trees, and beside them the indexes) while a third
// writes the rows, and the new file goes to the disk while it is checked; what is left over the floor at
// 10,000 is mostly the damaged table's rows written value by value, where SQLite copies a whole table's
// records as they lie. This machine's sqlite3 shell fails .recover even on a sound file, so that column
// reads n/a.
//
// The company files' folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it a private temporary
// folder. TF_BENCH_COUNT runs that one size alone, for a quick run; TF_BENCH_RUNS sets how many times each
// side is timed.

#include "support/BenchCompany.h"
#include "support/ChecksCompany.h"
#include "support/PeakRss.h"

#include "app/document/TFCompanyFileDoc.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/salvage/PageFile.h"
#include "store/salvage/Salvage.h"
#include "transactions/engine/ListServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The first number the statement gives; -1 when it gives none.
qint64 sqlNumber(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

// Milliseconds of the floor: a new file of the source's tables, every row of them inserted, the indexes
// made and the integrity check run, on one connection; -1 when it failed.
double plainFloor(const QString& source, const QString& copy) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(copy).constData(), &db) != SQLITE_OK)
        return -1;
    const auto exec = [db](const QByteArray& sql) {
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    QElapsedTimer t;
    t.start();
    bool ok = exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA foreign_keys=OFF; "
                   "PRAGMA cache_size=-32768; PRAGMA temp_store=FILE; PRAGMA threads=4;");
    sqlite3_stmt* s = nullptr;
    const QByteArray name = QFile::encodeName(source);
    ok = ok && sqlite3_prepare_v2(db, "ATTACH ? AS old", -1, &s, nullptr) == SQLITE_OK &&
         sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    QByteArray tables, rows, indexes;
    if (ok && sqlite3_prepare_v2(db,
                                 "SELECT type, name, sql FROM old.sqlite_master WHERE sql IS NOT NULL AND "
                                 "name NOT LIKE 'sqlite%' ORDER BY rowid",
                                 -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            const QByteArray sql(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
            if (type == "table") {
                tables += sql + ';';
                rows += "INSERT INTO main.\"" + table + "\" SELECT * FROM old.\"" + table + "\";";
            } else if (type == "index") {
                indexes += sql + ';';
            }
        }
    sqlite3_finalize(s);
    // The check is of the new file alone: with the old one attached SQLite would check both.
    ok =
        ok && !tables.isEmpty() && exec("BEGIN;" + tables + rows + indexes + "COMMIT;") && exec("DETACH old");
    int checked = 0;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(s) == SQLITE_ROW)
        ok = ++checked == 1 && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    sqlite3_finalize(s);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ok ? ms : -1;
}

// Why the sqlite3 shell's .recover cannot be timed here, tried on a small sound file; empty when it can.
QString recoverMissing(const QString& folder) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return QStringLiteral("no sqlite3 shell");
    const QString probe = folder + QStringLiteral("/Probe.sqlite");
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(QFile::encodeName(probe).constData(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", nullptr, nullptr,
                                   nullptr) == SQLITE_OK;
    sqlite3_close(db);
    QProcess p;
    p.start(shell, {probe, QStringLiteral(".recover")});
    const bool works = made && p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                       p.exitCode() == 0 && p.readAllStandardOutput().contains("COMMIT");
    QFile::remove(probe);
    return works ? QString() : QStringLiteral("the sqlite3 shell's .recover fails even on a sound file");
}

// Milliseconds of the sqlite3 shell's .recover of the damaged file into a new one; -1 when it failed.
double shellRecover(const QString& damaged, const QString& copy) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QElapsedTimer t;
    t.start();
    QProcess reader, writer;
    reader.setStandardOutputProcess(&writer);
    writer.setStandardOutputFile(QProcess::nullDevice());
    writer.start(shell, {copy});
    reader.start(shell, {damaged, QStringLiteral(".recover")});
    const bool ok = reader.waitForFinished(600000) && writer.waitForFinished(600000) &&
                    reader.exitCode() == 0 && writer.exitCode() == 0;
    return ok ? double(t.nsecsElapsed()) / 1e6 : -1;
}

// How many times each size is timed, the fastest taken: a busy machine slows single runs by a third.
int runsOf(int count) {
    return qEnvironmentVariableIsSet("TF_BENCH_RUNS")
               ? std::max(1, qEnvironmentVariableIntValue("TF_BENCH_RUNS"))
           : count <= 100000 ? 3
                             : 1;
}

// The file's cache dropped and the file read back whole, as the system reads again a file whose cache it
// had to give up: in large folios, up to 2 MB each, which a map takes whole where one page of them is read.
// A file just written lies in pages of 4 KB, and the salvage's peak depended on which it met.
void rereadFromDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    std::vector<char> buffer(size_t(1) << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// What the scattered reads saw, kept so that they are made.
volatile unsigned g_pagesRead = 0;

// The peak over the resident size before, in MB, while every page of the file is read once through the
// salvage's reader of pages, each in another 2 MB of the file than the one before: as the trees of a file
// edited for years lie, and as the salvage's threads read apart. The file read back first, as the salvage's
// runs meet it. -1 when the file cannot be read.
double scatteredReadPeak(const QString& path) {
    rereadFromDisk(path);
    store::pagefile::PageFile file;
    QString why;
    if (!file.load(path, 4096, &why))
        return -1;
    benchsupport::ResetPeakRss();
    const double before = benchsupport::RssMB();
    const quint32 pages = file.pageCount();
    constexpr quint32 kStride = 523; // a prime past the 512 pages of 2 MB
    unsigned sum = 0;
    for (quint32 i = 0; i < pages; ++i)
        if (const uchar* p = file.page(quint32((quint64(i) * kStride) % pages) + 1))
            sum += p[0];
    g_pagesRead = sum;
    return benchsupport::PeakRssMB() - before;
}

// The lines' middle leaf overwritten; its page number and how many rows it held, or 0 when none was.
std::pair<qint64, qint64> damageLines(const QString& path) {
    // The middle leaf: a fixed offset runs past the lines of the smaller file.
    const qint64 page =
        sqlNumber(path, "SELECT pageno FROM dbstat WHERE name = 'ZTARGS' AND pagetype = 'leaf' "
                        "ORDER BY path LIMIT 1 OFFSET (SELECT count(*) / 2 FROM dbstat "
                        "WHERE name = 'ZTARGS' AND pagetype = 'leaf')");
    const qint64 cells =
        sqlNumber(path, QStringLiteral("SELECT ncell FROM dbstat WHERE pageno = %1").arg(page).toLatin1());
    QFile f(path);
    if (page <= 1 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * 4096) ||
        f.write(QByteArray(4096, char(0xA5))) != 4096)
        return {0, 0};
    return {page, cells};
}

void salvageFile(const QString& folder, int count, bool recoverable) {
    benchsupport::ChecksCompany company;
    company.path = folder + QStringLiteral("/Salvage%1.tf2012").arg(count);
    if (!company.make(count)) {
        std::printf("%9d the company file could not be made\n", count);
        return;
    }
    company.close();
    const auto file = [&](const char* name) {
        return folder + QStringLiteral("/%1%2.tf2012").arg(QLatin1String(name)).arg(count);
    };
    double floor = -1;
    for (int run = 0; run < runsOf(count); ++run) {
        // Each starts from the same memory as the salvage: what was freed before handed back first.
        benchsupport::ResetPeakRss();
        const double ms = plainFloor(company.path, file("Floor"));
        QFile::remove(file("Floor"));
        if (ms < 0) {
            floor = -1;
            break;
        }
        floor = floor < 0 ? ms : std::min(floor, ms);
    }
    const auto [page, cells] = damageLines(company.path);
    if (page == 0) {
        std::printf("%9d no page of the lines could be damaged\n", count);
        return;
    }
    store::SalvageReport report;
    store::Error error;
    bool ok = true;
    double salvage = 0, peak = 0, before = 0;
    for (int run = 0; ok && run < runsOf(count); ++run) {
        QFile::remove(file("Salvaged"));
        rereadFromDisk(company.path);
        benchsupport::ResetPeakRss();
        before = benchsupport::RssMB();
        QElapsedTimer t;
        t.start();
        ok = store::salvageStoreFile(
            company.path, file("Salvaged"), *store::CoreDataSimpleDocument::currentModel(),
            TFCompanyFileDoc::storeOptionsForPath(file("Salvaged")).configuration, &report, &error);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        salvage = run == 0 ? ms : std::min(salvage, ms);
        peak = std::max(peak, benchsupport::PeakRssMB());
    }
    const double scattered = scatteredReadPeak(company.path);
    const QString recover = recoverable
                                ? QString::number(shellRecover(company.path, file("Recovered")), 'f', 0)
                                : QStringLiteral("n/a");
    std::printf("%9d %10.0f %8.0f %6.2f %7.0f %7.0f %7.0f %10s %s\n", count, salvage, floor,
                floor > 0 ? salvage / floor : 0.0, before, peak, scattered, recover.toLatin1().constData(),
                ok ? QStringLiteral("lost %1 of the page's %2 rows: %3")
                         .arg(report.losses.empty() ? 0 : report.losses.front().rows)
                         .arg(cells)
                         .arg(report.lostText())
                         .toUtf8()
                         .constData()
                   : error.description().toUtf8().constData());
    std::fflush(stdout);
    // The next size needs the room.
    for (const char* name : {"Salvage", "Floor", "Recovered", "Salvaged"})
        QFile::remove(file(name));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfsalvage"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    InstallCompanyListServices();
    std::printf("%9s %10s %8s %6s %7s %7s %7s %10s\n", "txs", "salvage ms", "floor ms", "ratio", "rss MB",
                "peak MB", "map MB", "recover ms");
    const QString missing = recoverMissing(temp.path());
    for (int count : benchsupport::BenchSizes({10000, 100000, 200000, 500000}))
        salvageFile(temp.path(), count, missing.isEmpty());
    std::printf("aims: ratio at most 1.3 at every size; peak under 300 MB; map MB (pages read scattered) "
                "under 100 MB; faster than .recover (-1: it failed)\n");
    if (!missing.isEmpty())
        std::printf(".recover not measured (n/a): %s\n", missing.toUtf8().constData());
    return 0;
}
