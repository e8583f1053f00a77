// The salvage of a damaged company file against SQLite's own copy of it.
//
// Company files of 10,000 and 100,000 two-line checks (a bank line and an expense line). One leaf page of
// the lines' table in the middle of the file is overwritten; the salvage reads every page of the file
// itself, writes every row it can trust into a new file of the store's layout, makes its indexes and runs
// SQLite's integrity check on it. The plain form is a VACUUM INTO of the same file before the damage
// (SQLite cannot copy the damaged one), which copies pages and indexes as they are and checks nothing.
// Aim: the salvage within 5x of the VACUUM INTO at 100,000.
//
// The company files' folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchCompany.h"
#include "support/ChecksCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Salvage.h"
#include "transactions/engine/ListServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

// Milliseconds of a VACUUM INTO of the file; -1 when it failed.
double vacuumInto(const QString& path, const QString& copy) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return -1;
    sqlite3_stmt* s = nullptr;
    QElapsedTimer t;
    t.start();
    bool ok = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &s, nullptr) == SQLITE_OK;
    const QByteArray name = QFile::encodeName(copy);
    ok = ok && sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(s) == SQLITE_DONE;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok ? ms : -1;
}

void salvageFile(const QString& folder, int count) {
    benchsupport::ChecksCompany company;
    company.path = folder + QStringLiteral("/Salvage%1.tf2012").arg(count);
    if (!company.make(count)) {
        std::printf("%9d the company file could not be made\n", count);
        return;
    }
    company.close();
    const double vacuum = vacuumInto(company.path, folder + QStringLiteral("/Vacuumed%1.tf2012").arg(count));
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
    QElapsedTimer t;
    t.start();
    const bool ok =
        store::salvageStoreFile(company.path, target, *store::CoreDataSimpleDocument::currentModel(),
                                TFCompanyFileDoc::storeOptionsForPath(target).configuration, &report, &error);
    const double salvage = double(t.nsecsElapsed()) / 1e6;
    std::printf("%9d %10.0f %9.0f %7.2f %s\n", count, salvage, vacuum, vacuum > 0 ? salvage / vacuum : 0.0,
                ok ? QStringLiteral("lost %1 of the page's %2 rows: %3")
                         .arg(report.losses.empty() ? 0 : report.losses.front().rows)
                         .arg(cells)
                         .arg(report.lostText())
                         .toUtf8()
                         .constData()
                   : error.description().toUtf8().constData());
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
    const int largest = benchsupport::BenchLineCount();
    std::printf("%9s %10s %9s %7s\n", "txs", "salvage ms", "vacuum ms", "salvage");
    for (int count : {10000, largest}) {
        salvageFile(temp.path(), count);
        if (count == largest)
            break;
    }
    return 0;
}
