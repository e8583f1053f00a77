// The salvage of a damaged company file against the plain SQL of the same work.
//
// Company files of 10,000, 100,000 and 200,000 two-line checks (a bank line and an expense line). One leaf
// page of the lines' table in the middle of the file is overwritten; the salvage reads every page of the
// file itself, writes every row it can trust into a new file of the store's layout, makes its indexes and
// runs SQLite's integrity check on it. The floor is the same work in plain SQL on one SQLite connection with
// the salvage's settings: the empty schema, every row of the file before the damage inserted (SQLite cannot
// read the damaged one), the indexes made and PRAGMA integrity_check. Beside them the peak resident size
// while the salvage runs, and SQLite's own recovery (the shell's .recover into a new file) where the sqlite3
// shell is at hand. Aims: the salvage within 1.3x of the floor at 100,000 and faster than .recover; a peak
// under 300 MB at any size.
//
// The company files' folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it a private temporary
// folder. TF_BENCH_COUNT runs that one size alone, for a quick run.

#include "support/BenchCompany.h"
#include "support/ChecksCompany.h"
#include "support/PeakRss.h"

#include "app/document/TFCompanyFileDoc.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Salvage.h"
#include "transactions/engine/ListServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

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
                   "PRAGMA cache_size=-65536; PRAGMA temp_store=FILE; PRAGMA threads=4;");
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
    ok = ok && !tables.isEmpty() && exec("BEGIN;" + tables + rows + indexes + "COMMIT;");
    int checked = 0;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(s) == SQLITE_ROW)
        ok = ++checked == 1 && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    sqlite3_finalize(s);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ok ? ms : -1;
}

// Milliseconds of the sqlite3 shell's .recover of the damaged file into a new one; 0 without the shell, -1
// when it failed.
double shellRecover(const QString& damaged, const QString& copy) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return 0;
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

void salvageFile(const QString& folder, int count) {
    benchsupport::ChecksCompany company;
    company.path = folder + QStringLiteral("/Salvage%1.tf2012").arg(count);
    if (!company.make(count)) {
        std::printf("%9d the company file could not be made\n", count);
        return;
    }
    company.close();
    const double floor = plainFloor(company.path, folder + QStringLiteral("/Floor%1.tf2012").arg(count));
    // The middle leaf: a fixed offset runs past the lines of the smaller file.
    const qint64 page =
        sqlNumber(company.path, "SELECT pageno FROM dbstat WHERE name = 'ZTARGS' AND pagetype = 'leaf' "
                                "ORDER BY path LIMIT 1 OFFSET (SELECT count(*) / 2 FROM dbstat "
                                "WHERE name = 'ZTARGS' AND pagetype = 'leaf')");
    const qint64 cells = sqlNumber(
        company.path, QStringLiteral("SELECT ncell FROM dbstat WHERE pageno = %1").arg(page).toLatin1());
    {
        QFile f(company.path);
        if (page <= 1 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * 4096) ||
            f.write(QByteArray(4096, char(0xA5))) != 4096) {
            std::printf("%9d no page of the lines could be damaged\n", count);
            return;
        }
    }
    const QString target = folder + QStringLiteral("/Salvaged%1.tf2012").arg(count);
    store::SalvageReport report;
    store::Error error;
    benchsupport::ResetPeakRss();
    const double before = benchsupport::RssMB();
    QElapsedTimer t;
    t.start();
    const bool ok =
        store::salvageStoreFile(company.path, target, *store::CoreDataSimpleDocument::currentModel(),
                                TFCompanyFileDoc::storeOptionsForPath(target).configuration, &report, &error);
    const double salvage = double(t.nsecsElapsed()) / 1e6;
    const double peak = benchsupport::PeakRssMB();
    const double recover =
        shellRecover(company.path, folder + QStringLiteral("/Recovered%1.tf2012").arg(count));
    std::printf("%9d %10.0f %8.0f %6.2f %7.0f %7.0f %10.0f %s\n", count, salvage, floor,
                floor > 0 ? salvage / floor : 0.0, before, peak, recover,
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
        QFile::remove(folder + QStringLiteral("/%1%2.tf2012").arg(QLatin1String(name)).arg(count));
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
    std::printf("%9s %10s %8s %6s %7s %7s %10s\n", "txs", "salvage ms", "floor ms", "ratio", "rss MB",
                "peak MB", "recover ms");
    for (int count : benchsupport::BenchSizes({10000, 100000, 200000}))
        salvageFile(temp.path(), count);
    std::printf("aims: ratio at most 1.3 at 100,000; peak under 300 MB; faster than .recover (0: no shell; "
                "-1: it failed)\n");
    return 0;
}
