// Verify and rebuild against plain SQL.
//
// Company files of 10,000 and 100,000 two-line checks (a reconciled bank line and an expense line), made
// sound by a first, untimed rebuild. The verify and a rebuild of the undamaged file are timed; the plain form
// computes the same facts over the same file with SQL: references to missing rows per relationship, each
// header's line sum, the accounts' and names' balances by grouping, duplicate transaction numbers and the
// link pairs. Aims: verify within 5x of the plain SQL, rebuild within 6x, growth from 10,000 to 100,000 at
// most 12x. Beside them SQLite's integrity check of the whole file (the store's whole check, which the
// verify's check of the pages stands for) and the quick check with index counts it took over from, and the
// process's peak resident size (MiB) in each phase: making the file, the verify, the rebuild. Aim: the whole
// process under 300 MB (GNU time's maximum resident size) in every run.
//
// Measured at 100,000 (Release, a shared 15-core machine under a load of 18-23; five to seven runs each,
// before and after the verify held each stored value to what its attribute can hold, on a thread beside
// the whole-file check, and held the store's cache at a quarter of its size while it runs):
//                         verify ms   ratio      rebuild ms  ratio      peak in the run (GNU time)
//   before                740-1071    3.31-5.44  753-1080    3.41-5.34  303,860-308,128 KB
//   after                 772-961     3.20-4.84  827-1030    3.25-5.15  273,444-277,020 KB
// The value check reads every row from the file's pages once (about 190 ms at 100,000, beside the page
// check's 530 ms); the verify's peak went from 297-301 MiB to 265-270 MiB, the store's cache having held
// nearly the whole 93 MB file beside the checks' own memory. Runs held to two of the shared cores
// (taskset) swung too much under that load to compare: before 4.48-5.28x verify, after 5.08-6.82x. One
// run of the build before the change found problems in the sound file (its rebuild then 10.26x); its cause
// was not looked into.
// Held to two idle cores (taskset, RelWithDebInfo, nothing else on them), four runs each: with the page
// reader's map handed back every 64 MB read, verify 5.47-5.90x (1,026-1,105 ms), rebuild 5.37-5.86x, peaks
// 266-316 MiB in the verify and 266-314 MiB in the rebuild (three runs of four over 300 MB: the map's 64 MB
// came on top of the rest); handed back every 16 MB, verify 5.40-5.82x (1,044-1,096 ms), rebuild 5.55-5.69x,
// peaks 266-279 MiB and 265-273 MiB.
// The verify's and the rebuild's check of the pages then read them as the open's check does, on threads of
// their own, SQLite's integrity check judging only what that read leaves and a file it does not call sound
// (the integrity check's matching of each row against its indexes cost most of the old check). Held to two
// idle cores, RelWithDebInfo: before, verify 5.50-5.56x (979-985 ms), rebuild 5.76-5.81x; after, five runs,
// verify 4.13-4.26x, rebuild 4.31-4.39x; with the tables whose keys an index keeps unique left to the
// integrity check too, three runs, verify 4.14-4.36x (747-780 ms), rebuild 4.41-4.45x (792-805 ms), peaks
// 259-262 MiB in each phase and 265,376-268,116 KB for the whole process by GNU time.
//
// The company files' folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchCompany.h"
#include "support/BenchSql.h"
#include "support/ChecksCompany.h"
#include "support/PeakRss.h"

#include "app/document/TFCompanyFileDoc.h"
#include "maintenance/Verify.h"
#include "store/Store.h"
#include "transactions/engine/ListServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The same facts in plain SQL; milliseconds.
double plainFacts(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return -1;
    const char* queries[] = {
        "SELECT COUNT(*) FROM ZTARGS t WHERE t.ZMASTERMO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ZMASTERS "
        "m "
        "WHERE m.Z_PK = t.ZMASTERMO)",
        "SELECT COUNT(*) FROM ZTARGS t WHERE t.ZACCNTMO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ZACCOUNTS "
        "a "
        "WHERE a.Z_PK = t.ZACCNTMO)",
        "SELECT COUNT(*) FROM ZTARGS t WHERE t.ZNAMEMO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ZNAMES n "
        "WHERE n.Z_PK = t.ZNAMEMO)",
        "SELECT COUNT(*) FROM ZTARGS t WHERE t.ZITEMMO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ZITEMS i "
        "WHERE i.Z_PK = t.ZITEMMO)",
        "SELECT COUNT(*) FROM ZMASTERS m WHERE m.ZFIRSTTARGMO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
        "ZTARGS t WHERE t.Z_PK = m.ZFIRSTTARGMO)",
        "SELECT ZMASTERMO, SUM(ZAMOUNT) FROM ZTARGS GROUP BY ZMASTERMO HAVING SUM(ZAMOUNT) <> 0",
        "SELECT ZACCNTMO, SUM(ZAMOUNT) FROM ZTARGS GROUP BY ZACCNTMO",
        "SELECT ZNAMEMO, SUM(ZAMOUNT) FROM ZTARGS GROUP BY ZNAMEMO",
        "SELECT ZTRANSNUM, COUNT(*) FROM ZMASTERS GROUP BY ZTRANSNUM HAVING COUNT(*) > 1",
        "SELECT ZMONE, ZMTWO, COUNT(*) FROM ZLINKS GROUP BY ZMONE, ZMTWO",
    };
    double ms = 0;
    for (const char* q : queries) {
        int rows = 0;
        ms += benchsupport::TimedQuery(db, q, &rows);
    }
    sqlite3_close(db);
    return ms;
}

// The check of the whole file as the open and the rebuild run it (SQLite's integrity check, a table at a
// time), beside the quick check with the index counts that it replaced; milliseconds.
double wholeFileCheck(const QString& path) {
    QElapsedTimer t;
    t.start();
    store::Error error;
    if (!store::Store::checkWholeFile(
            path, [] { return false; }, &error))
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

double quickCheckWithCounts(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer t;
    t.start();
    QList<QByteArray> tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const QByteArray& table : std::as_const(tables)) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const QByteArray sql = "PRAGMA quick_check(\"" + table + "\")";
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
        QStringList findings;
        store::Store::indexCountFindings(db, table, &findings);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

struct Times {
    double verify = -1, rebuild = -1;
    double madePeak = 0, verifyPeak = 0, rebuildPeak = 0; // MiB, the whole process's
};

Times verifyFile(const QString& folder, int count) {
    Times times;
    benchsupport::ChecksCompany company;
    company.path = folder + QStringLiteral("/Verify%1.tf2012").arg(count);
    benchsupport::ResetPeakRss();
    if (!company.make(count))
        return times;
    company.close();
    times.madePeak = benchsupport::PeakRssMB();
    if (!company.open())
        return times;
    SetSystemIsOpen(true); // as the program's open leaves it
    // The lines were written without the numbers and balances that recording keeps: one rebuild first, so
    // that the timed runs see a sound file.
    maintenance::TFVerify().VerifyFixData(false, 0, QString(), true);
    benchsupport::ResetPeakRss();
    QElapsedTimer t;
    t.start();
    const bool sound = maintenance::TFVerify().VerifyData(false, true);
    times.verify = double(t.nsecsElapsed()) / 1e6;
    times.verifyPeak = benchsupport::PeakRssMB();
    benchsupport::ResetPeakRss();
    t.restart();
    maintenance::TFVerify().VerifyFixData(false, 0, QString(), true);
    times.rebuild = double(t.nsecsElapsed()) / 1e6;
    times.rebuildPeak = benchsupport::PeakRssMB();
    SetSystemIsOpen(false);
    company.close();
    const double plain = plainFacts(company.path);
    const double full = wholeFileCheck(company.path), quick = quickCheckWithCounts(company.path);
    std::printf("%9d %10.0f %11.0f %9.0f %7.2f %7.2f %10.0f %10.0f %8.0f %8.0f %8.0f %s\n", count,
                times.verify, times.rebuild, plain, plain > 0 ? times.verify / plain : 0.0,
                plain > 0 ? times.rebuild / plain : 0.0, full, quick, times.madePeak, times.verifyPeak,
                times.rebuildPeak, sound ? "" : "(verify found problems)");
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfverify"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    InstallCompanyListServices();
    const int largest = benchsupport::BenchLineCount();
    std::printf("%9s %10s %11s %9s %7s %7s %10s %10s %8s %8s %8s\n", "txs", "verify ms", "rebuild ms",
                "plain ms", "verify", "rebuild", "check ms", "quick ms", "made MiB", "ver MiB", "reb MiB");
    Times small, large;
    for (int count : {10000, largest}) {
        (count == 10000 ? small : large) = verifyFile(temp.path(), count);
        if (count == largest)
            break;
    }
    if (small.verify > 0 && large.verify > 0 && largest != 10000)
        std::printf("growth 10,000 -> %d: verify %.1fx, rebuild %.1fx\n", largest,
                    large.verify / small.verify, large.rebuild / small.rebuild);
    return 0;
}
