// Condense against plain SQL, and recording with the audit trail on against off.
//
// Condense: company files of 10,000 and 100,000 two-line transactions (a reconciled bank line and an
// expense line, spread over 2012), condensed with the cut-off June 30, 2012 so that about half goes. The
// plain form works on a copy of the same file: it deletes the same headers, lines and links and inserts
// one line per account and month from a grouped sum of the removed lines. Aims: within 10x of plain SQL,
// growth from 10,000 to 100,000 at most 12x, and a peak resident size of at most 300 MB while it runs. The
// condense is timed as far as the purges (no options window, no backup, no rebuild).
//
// Audit: 1,000 transactions changed and recorded again, with the audit trail off and then on. Aim: on
// within 1.5x of off.
//
// Measured (Release, Debian 12's SQLite 3.40.1, a shared 15-core machine at a load of 1-4, one run):
// 10,000 transactions 845 ms against 99 (8.5x), 100,000 10,005 against 1,168 (8.6x), growth 11.8x; peak 81
// and 280 MB. The removal holds the file's cache at a quarter of the store's: with deleted content zeroed
// the cache's pages took the peak at 100,000 to 305 MB.
//
// The company files' folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it a private temporary
// folder. TF_BENCH_COUNT lowers the largest file for a quick run.

#include "support/BenchCompany.h"
#include "support/PeakRss.h"

#include "maintenance/Audit.h"
#include "maintenance/Shrink.h"
#include "maintenance/ShrinkOptions.h"
#include "prefs/Prefs.h"
#include "store/StoreValues.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

using benchsupport::money;

constexpr int kBank = 1, kExpense = 5;

// `count` transactions of a reconciled bank line and its expense line, numbered, a day apart through 2012.
bool storeTransactions(TFConnection& c, int count) {
    for (int done = 0; done < count;) {
        store::BeginTransaction(c);
        for (int k = 0; k < 1000 && done < count; ++k, ++done) {
            const uint32_t master = TransNextRecNum();
            const uint32_t first = TransNextRecNum();
            const uint32_t second = TransNextRecNum();
            const DateType date(1 + done % 28, 1 + (done / 28) % 12, 112);
            for (int i = 0; i < 2; ++i) {
                Target line;
                line.date = date;
                line.view = 3;
                line.isSource = i == 0;
                line.accnt = int16_t(i == 0 ? kBank : kExpense);
                line.cleared = i == 0 ? 2 : 0;
                line.amount = money(i == 0 ? -10000 - done % 100 : 10000 + done % 100);
                line.master = int32_t(master);
                line.nextTarg = i == 0 ? int32_t(second) : 0;
                if (TargWrite(c, i == 0 ? first : second, line, false) == 0)
                    return false;
            }
            Master m;
            m.date = date;
            m.transNum = done + 1;
            m.firstTarg = int32_t(first);
            if (!MasterWrite(c, master, m))
                return false;
        }
        if (store::EndTransaction(c, true).isSet())
            return false;
    }
    return true;
}

// The plain form over a copy of the file; its time in milliseconds, -1 when a statement failed.
double plainCondense(const QString& path, DateType cutOff) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return -1;
    const double until = double(DateToStore(cutOff).toSecsSinceEpoch() - 978307200 + 86400);
    const QByteArray sql =
        "BEGIN;"
        "CREATE TEMP TABLE gone AS SELECT Z_PK FROM ZMASTERS WHERE ZDATE < " +
        QByteArray::number(until, 'f', 0) +
        ";"
        "CREATE TEMP TABLE sums AS SELECT ZACCNTMO AS a, CAST(strftime('%Y%m', ZDATE + 978307200, "
        "'unixepoch') AS "
        "INTEGER) AS m, SUM(ZAMOUNT) AS s FROM ZTARGS WHERE ZMASTERMO IN (SELECT Z_PK FROM gone) GROUP BY a, "
        "m;"
        "DELETE FROM ZLINKS WHERE ZMONE IN (SELECT ZRECNUM FROM ZMASTERS WHERE Z_PK IN (SELECT Z_PK FROM "
        "gone));"
        "DELETE FROM ZTARGS WHERE ZMASTERMO IN (SELECT Z_PK FROM gone);"
        "DELETE FROM ZMASTERS WHERE Z_PK IN (SELECT Z_PK FROM gone);"
        "INSERT INTO ZTARGS (Z_ENT, Z_OPT, ZACCNTMO, ZAMOUNT, ZCLEARED, ZPAID) SELECT (SELECT Z_ENT FROM "
        "Z_PRIMARYKEY WHERE Z_NAME = 'targs'), 1, a, s, 2, 1 FROM sums;"
        "COMMIT;";
    QElapsedTimer t;
    t.start();
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "plain: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? ms : -1;
}

struct Company : benchsupport::BenchCompany {
    bool make(int count) {
        if (!openWithAccounts({{kBank, 0, 0}, {kExpense, 13, 0}}))
            return false;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        return storeTransactions(*c, count);
    }
};

// One file: condense and the plain form; the condense's time (ms), or -1.
double condenseFile(const QString& folder, int count) {
    Company company;
    company.path = folder + QStringLiteral("/Condense%1.tf2012").arg(count);
    if (!company.make(count))
        return -1;
    company.close();
    const QString copy = folder + QStringLiteral("/Plain%1.tf2012").arg(count);
    QFile::copy(company.path, copy);
    if (!company.open())
        return -1;
    ShrinkOptions options;
    options.critDate = DateType(30, 6, 112);
    benchsupport::ResetPeakRss();
    QElapsedTimer t;
    t.start();
    const bool done = CondenseWithOptions(options);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double peak = benchsupport::PeakRssMB();
    const int64_t left = company.context().count(store::FetchRequest(QStringLiteral("masters")));
    company.close();
    const double plain = plainCondense(copy, options.critDate);
    std::printf("%9d %12.0f %12.0f %8.2f %10lld %8.0f %s\n", count, ms, plain, plain > 0 ? ms / plain : 0.0,
                static_cast<long long>(left), peak, done ? "" : "(stopped after the removal)");
    return ms;
}

// 1,000 transactions changed and recorded again; milliseconds.
double changeAll(const std::vector<uint32_t>& masters, int round) {
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    QElapsedTimer t;
    t.start();
    for (uint32_t master : masters) {
        std::unique_ptr<TEditType> e = NewTEditType();
        if (!FillTEditBuffer(*c, master, *e, 1, false))
            return -1;
        e->newT->targs[1].memo = QStringLiteral("Changed %1").arg(round);
        if (RecordTrans(*c, *e, false) <= 0)
            return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

void auditBench(const QString& folder) {
    Company company;
    company.path = folder + QStringLiteral("/Audit.tf2012");
    if (!company.make(1000))
        return;
    std::vector<uint32_t> masters;
    for (const store::ObjectPtr& mo : company.context().fetch(store::FetchRequest(QStringLiteral("masters"))))
        masters.push_back(uint32_t(mo->value(QStringLiteral("recNum")).toLongLong()));
    Prefs* prefs = PrefGetPref();
    if (!prefs) {
        std::printf("audit: no preference object in this set-up\n");
        return;
    }
    prefs->setAuditEnabled(false);
    const double off = changeAll(masters, 1);
    prefs->setAuditEnabled(true);
    const double on = changeAll(masters, 2);
    std::printf("audit trail: off %.0f ms, on %.0f ms for %zu changes: %.2fx\n", off, on, masters.size(),
                off > 0 ? on / off : 0.0);
    company.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfcondense"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    InstallCompanyListServices();
    SetTransAuditRecorder(AuditRecordTransaction);
    const int largest = benchsupport::BenchLineCount();
    std::printf("aims: ratio at most 10, growth at most 12x, peak at most 300 MB\n");
    std::printf("%9s %12s %12s %8s %10s %8s\n", "txs", "condense ms", "plain ms", "ratio", "left", "peak MB");
    double small = 0, large = 0;
    for (int count : {10000, largest}) {
        const double ms = condenseFile(temp.path(), count);
        (count == 10000 ? small : large) = ms;
        if (count == largest)
            break;
    }
    if (small > 0 && large > 0 && largest != 10000)
        std::printf("growth 10,000 -> %d: %.1fx\n", largest, large / small);
    auditBench(temp.path());
    return 0;
}
