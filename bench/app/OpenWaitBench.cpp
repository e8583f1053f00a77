// What the user waits for when a company opens while its whole file is checked: a fresh copy of a company of
// N checks recorded through the transaction engine (two lines each, a thousand to a store transaction),
// opened as File > Open opens it. Beside it, on the same file: a plain SQLite open, its quick_check and its
// integrity_check (one connection each), the store's whole check (Store::checkWholeFile: SQLite's integrity
// check a table at a time on 3 connections, which a rebuilt copy passes) and the open's check
// (checkFileForOpen: every tree read from the file's pages and checked whole, the values held to SQLite's
// column rules and each index matched against its table by a sum of the entries' hashes, on up to 8
// threads; SQLite's quick check and the same sums only for what that read leaves to them).
//   open to ready: readFromURL and the turn of the event loop after it, the company usable for reading
//     (aim: at most 0.3 s at 100,000, 0.5 s at 500,000);
//   open to first write: the same, then one check recorded and committed, which waits for what is left of
//     the open's check (aim: as the open to ready);
//   open-read-close: the open, the accounts and the newest hundred lines read, the close, which waits for
//     no check that nothing waits on (aim: within 2x the open to ready).
// The median of 3 rounds, each on a fresh copy.
//
// Measured side by side on a shared machine (other helpers' builds running: the figures move by tens of ms
// between runs), ms:
//   before: main as this benchmark came, where the open's first write and the close wait for the whole
//   check (SQLite's integrity check), -O2 (RelWithDebInfo):
//     10,000 (10 MB):   ready 55.8, first write 57.6, open-read-close 57.9; plain open 1.5, quick_check 19.3,
//                       integrity_check 70.2, the whole check 48.1 (2.49x quick_check)
//     100,000 (93 MB):  ready 552.4, first write 546.2, open-read-close 546.3; plain open 2.2, quick_check
//                       167.7, integrity_check 835.2, the whole check 550.5 (3.28x)
//     500,000 (467 MB): ready 3,005.9, first write 3,060.2, open-read-close 2,845.0; plain open 2.2,
//                       quick_check 883.9, integrity_check 4,825.6, the whole check 3,077.4 (3.48x)
//   after: the open's writes held until its check answers, a close that stops a check nothing waits on, and
//   the open's own check; -O2 (RelWithDebInfo), then Release:
//     10,000:  ready 91.3 / 20.9, first write 140.7 / 49.7, open-read-close 106.4 / 18.9; quick_check 24.8 /
//              21.4, integrity_check 72.7 / 74.2, the whole check 66.8 / 47.2, the open's check 41.5 / 38.3
//              (1.67x / 1.79x quick_check)
//     100,000: ready 90.8 / 19.2, first write 396.7 / 329.5, open-read-close 146.1 / 45.4; quick_check
//              169.6 / 168.0, integrity_check 846.4 / 824.0, the whole check 545.2 / 529.2, the open's check
//              351.0 / 321.5 (2.07x / 1.91x)
//     500,000: ready 29.4 / 28.3, first write 1,641.2 / 1,591.2, open-read-close 188.2 / 191.9; quick_check
//              861.5 / 835.8, integrity_check 4,563.9 / 4,525.1, the whole check 2,852.1 / 2,781.2, the
//              open's check 1,643.1 / 1,604.6 (1.91x / 1.92x)
//   (an earlier -O2 run of the same change: ready 18.7, 20.8 and 161.2 ms at 10,000, 100,000 and 500,000.)
//   then: the open's check read from the pages on up to 8 threads (a 15-core machine), -O2 (RelWithDebInfo):
//     10,000:  ready 16.7, first write 18.6, open-read-close 20.1; quick_check 19.5, integrity_check 68.7, the
//              whole check 47.0, the open's check 7.1 (0.37x quick_check)
//     100,000: ready 16.9, first write 38.5, open-read-close 22.3; quick_check 168.4, integrity_check 828.7,
//              the whole check 534.3, the open's check 29.2 (0.17x)
//     500,000: ready 29.7, first write 128.9, open-read-close 29.5; quick_check 822.0, integrity_check
//              4,451.5, the whole check 2,777.1, the open's check 122.3 (0.15x)
//   held to 2 cores (taskset, app_open_bench FILE): the open's check 94.5 ms at 100,000 (0.58x quick_check),
//   473.6 ms at 500,000 (0.60x).
//
// Usage: app_open_bench [transactions ...]   (10000 100000 by default; a Release build; 500000 takes about
// three minutes to record), or app_open_bench FILE ... for the checks alone on copies of company files.

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/ListKindHooks.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/OpenCheck.h"
#include "store/Store.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/BenchCompany.h"
#include "support/RecordedChecks.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir(benchsupport::BenchFolderTemplate("open-wait"));
    return dir;
}

// A company file with n checks recorded through the engine, a bank account 1 and an expense account 5. The
// company is closed and opened again every 100,000 checks, so that the recording session stays small.
QString recordedFile(int n) {
    const QString path = folder().filePath(QStringLiteral("Recorded%1.tf2012").arg(n));
    TFError error;
    if (TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Bench"), false,
                                                        nullptr, &error) != 1)
        qFatal("no company: %s", qPrintable(error.localizedDescription()));
    {
        store::Context& context = *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
        for (auto [recNum, type] : {std::pair{1, 0}, {5, 13}}) {
            store::ObjectPtr o = context.insert(QStringLiteral("accounts"));
            o->setValue(u"recNum", recNum);
            o->setValue(u"type", type);
            o->setValue(u"name", QStringLiteral("A%1").arg(recNum));
        }
        if (!context.save())
            qFatal("save failed");
    }
    QueryCloseSystem(false, true, false);
    for (int done = 0; done < n;) {
        if (!TFCompanyFileDoc::readFromURL(path, nullptr))
            qFatal("no open");
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        for (const int session = std::min(n, done + 100000); done < session; done += 1000)
            benchsupport::RecordChecks(*connection, done, std::min(1000, session - done));
        connection.reset();
        QueryCloseSystem(false, true, false);
    }
    return path;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds of `timed` on a fresh copy of `made`, the median of 3; `after` runs untimed.
double onFreshCopies(const QString& made, const QString& path, const std::function<void()>& timed,
                     const std::function<void()>& after = {}) {
    std::vector<double> ms;
    for (int round = 0; round < 3; ++round) {
        for (const QString& end : {QString(), QStringLiteral("-journal")})
            QFile::remove(path + end);
        if (!QFile::copy(made, path))
            qFatal("no copy");
        QElapsedTimer t;
        t.start();
        timed();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (after)
            after();
        QCoreApplication::processEvents();
    }
    return median(ms);
}

void open(const QString& path) {
    if (!TFCompanyFileDoc::readFromURL(path, nullptr))
        qFatal("open failed");
    QCoreApplication::processEvents();
}

void close() {
    QueryCloseSystem(false, true, false);
}

// Runs a pragma to its end on a connection of its own.
void pragma(const QString& path, const char* sql) {
    sqlite3* db = benchsupport::OpenReadOnly(path);
    sqlite3_stmt* s = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        qFatal("no pragma");
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// The checks alone on a copy of a company file of one's own.
void measureChecks(const QString& made) {
    const QString path = folder().filePath(QStringLiteral("Given.tf2012"));
    const double quick = onFreshCopies(made, path, [&] { pragma(path, "PRAGMA quick_check"); });
    const double forOpen = onFreshCopies(made, path, [&] {
        store::Error e;
        if (!store::checkFileForOpen(
                path, [] { return false; }, &e))
            qFatal("check failed: %s", qPrintable(e.description()));
    });
    std::printf("%s (%.0f MB): quick_check %7.1f ms, the open's check %7.1f ms (%.2fx)\n", qPrintable(made),
                double(QFileInfo(made).size()) / 1e6, quick, forOpen, quick > 0 ? forOpen / quick : 0.0);
    std::fflush(stdout);
}

void measure(int n) {
    const QString made = recordedFile(n);
    const QString path = folder().filePath(QStringLiteral("Work%1.tf2012").arg(n));
    const double plainOpen =
        onFreshCopies(made, path, [&] { pragma(path, "SELECT count(*) FROM sqlite_master"); });
    const double quick = onFreshCopies(made, path, [&] { pragma(path, "PRAGMA quick_check"); });
    const double integrity = onFreshCopies(made, path, [&] { pragma(path, "PRAGMA integrity_check"); });
    const double whole = onFreshCopies(made, path, [&] {
        store::Error e;
        if (!store::Store::checkWholeFile(
                path, [] { return false; }, &e))
            qFatal("check failed: %s", qPrintable(e.description()));
    });
    const double forOpen = onFreshCopies(made, path, [&] {
        store::Error e;
        if (!store::checkFileForOpen(
                path, [] { return false; }, &e))
            qFatal("check failed: %s", qPrintable(e.description()));
    });
    const double ready = onFreshCopies(
        made, path, [&] { open(path); }, close);
    const double firstWrite = onFreshCopies(
        made, path,
        [&] {
            open(path);
            benchsupport::RecordChecks(TFCompanyFileDoc::currentCompanyDoc()->connection(), n, 1);
        },
        close);
    const double readClose = onFreshCopies(made, path, [&] {
        open(path);
        store::Context context(TFCompanyFileDoc::currentCompanyDoc()->store());
        store::Error e;
        const auto accounts = context.fetch(store::FetchRequest(QStringLiteral("accounts")), &e);
        store::FetchRequest newest(QStringLiteral("targs"));
        newest.sort = {store::SortDescriptor{QStringLiteral("recNum"), false, QString()}};
        newest.limit = 100;
        if (accounts.size() < 2 || context.fetch(newest, &e).size() < 100)
            qFatal("the books did not read");
        close();
    });
    std::printf("%7d transactions (%.0f MB): open to ready %7.1f ms (aim: at most %d ms), to first write "
                "%7.1f ms, open-read-close %7.1f ms; plain SQLite open %5.1f ms, quick_check %7.1f ms, "
                "integrity_check %7.1f ms; the store's whole check %7.1f ms (%.2fx quick_check), the open's "
                "check %7.1f ms (%.2fx)\n",
                n, double(QFileInfo(made).size()) / 1e6, ready, n >= 500000 ? 500 : 300, firstWrite,
                readClose, plainOpen, quick, integrity, whole, quick > 0 ? whole / quick : 0.0, forOpen,
                quick > 0 ? forOpen / quick : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (!folder().isValid())
        return 1;
    std::vector<int> sizes;
    QStringList given;
    for (int i = 1; i < argc; ++i)
        if (const int n = QString::fromLocal8Bit(argv[i]).toInt(); n > 0)
            sizes.push_back(n);
        else if (QFileInfo::exists(QString::fromLocal8Bit(argv[i])))
            given << QString::fromLocal8Bit(argv[i]);
    for (const QString& file : given)
        measureChecks(file);
    if (!given.isEmpty())
        return 0;
    if (sizes.empty())
        sizes = {10000, 100000};
    UserDefaults::standardUserDefaults().setStorageFile(folder().filePath(QStringLiteral("defaults.ini")));
    PrefsInit();
    // The engine, the program's lists and its services, as the program starts them.
    TransioInitMod();
    TEditInitMod();
    EdListInitMod();
    InstallCompanyListServices();
    benchsupport::SetAdminUser();
    TFAppDelegate delegate;
    companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; }; // no background loader
    for (const int n : sizes)
        measure(n);
    TEditTermMod();
    store::setStoreEnvironment(nullptr);
    return 0;
}
