// Recording transactions through the engine against the same rows written with plain prepared SQLite
// statements in the same tables, one SQLite transaction per recorded transaction, in the same run. Reports
// the time per transaction at 10k, 30k and 100k, the ratio to the plain writes, and the reopen time against
// a plain read of the same rows.
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. TF_BENCH_COUNT lowers the number of transactions for a quick run. Every third transaction is a
// payment linked to the last invoice, the link inside the payment's store transaction.

#include "support/BenchClock.h"
#include "support/BenchCompany.h"

#include "app/document/TFCompanyFileDoc.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "records/AccountRecords.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using benchsupport::money;

// A company open as the current document with its lists: 1 bank, 2 receivables, 3 income, 5 expense,
// 8 undeposited funds; 20 customers.
struct Company : benchsupport::BenchCompany {
    // The transactions recorded in main rely on these numbers: checks post to accounts 1 and 5,
    // invoices to 2 and 3, payments to 8 and 2. The customer there is 1 + done % 20, which runs
    // from 1 to 20, so the count inserted here has to match.
    void seed() {
        insertAccounts({{1, 0, 0}, {2, 1, 0}, {3, 10, 0}, {5, 13, 0}, {8, 2, 5}});
        insertCustomers(20);
        context().save();
    }
};

// Builds the edit buffer for one transaction from pairs of account and cents, in line order. main
// passes lines that sum to zero, such as 10000, -4000, -3000 and -3000 for an invoice. The list
// must not be empty, because its size less one is stored below.
std::unique_ptr<TEditType> buffer(int16_t view, std::initializer_list<std::pair<int16_t, int64_t>> lines,
                                  int16_t name, int day) {
    auto e = NewTEditType();
    e->view = view;
    TransType& t = *e->newT;
    // The day stays within 1 to 28, so it exists in each month. Transaction 30 gives day 3 of
    // month 2, and transaction 336 is back at day 1 of month 1.
    t.date = DateType(1 + day % 28, 1 + (day / 28) % 12, 112);
    // This total and numAccntTargs below are the index of the last line, not the number of lines:
    // an invoice of four lines passes 3 and fills targs 0 to 3.
    t.SetTotTargets(int16_t(lines.size() - 1));
    int i = 0;
    for (auto [accnt, cents] : lines) {
        t.targs[size_t(i)].accnt = accnt;
        t.targs[size_t(i)].amount = money(cents);
        // Only a line on account 2 carries the customer, so a check, which has no such line,
        // ignores the name passed in.
        t.targs[size_t(i)].name = accnt == 2 ? name : 0;
        ++i;
    }
    t.numAccntTargs = uint16_t(lines.size() - 1);
    return e;
}

// The plain form: the same rows in the same tables, one SQLite transaction per recorded transaction.
struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt* master = nullptr;
    sqlite3_stmt* line = nullptr;
    sqlite3_stmt* link = nullptr;
    sqlite3_stmt* account = nullptr;
    sqlite3_stmt* name = nullptr;
    // Source of the keys for headers, lines and links alike. It is raised before each use, so the
    // first header gets 1000001, and each row uses its key as its ZRECNUM too.
    int64_t pk = 1000000;

    // Prepares the five statements once, so that record only has to bind and step them. The result
    // is false if the file does not open, or at the first statement that cannot be prepared. A
    // synchronous value of 2 is SQLite's FULL.
    bool open(const QString& path, const QString& journal, int synchronous) {
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
            return false;
        }
        const QByteArray pragmas = QStringLiteral("PRAGMA journal_mode=%1; PRAGMA synchronous=%2;")
                                       .arg(journal)
                                       .arg(synchronous)
                                       .toUtf8();
        sqlite3_exec(db, pragmas.constData(), nullptr, nullptr, nullptr);
        return prepare("INSERT INTO ZMASTERS (Z_PK, Z_ENT, Z_OPT, ZRECNUM, ZDATE, ZFIRSTTARGMO) VALUES "
                       "(?,1,1,?,?,?)",
                       &master) &&
               prepare(
                   "INSERT INTO ZTARGS (Z_PK, Z_ENT, Z_OPT, ZRECNUM, ZTHISTARG, ZNEXTTARG, ZAMOUNT, ZVIEW, "
                   "ZISSOURCE, ZACCNTMO, ZNAMEMO, ZMASTERMO, ZDATE) VALUES (?,1,1,?,?,?,?,?,?,?,?,?,?)",
                   &line) &&
               prepare(
                   "INSERT INTO ZLINKS (Z_PK, Z_ENT, Z_OPT, ZRECNUM, ZSIBLING, ZTYPE, ZAMOUNT, ZMONE, ZMTWO, "
                   "ZTONEMO, ZTTWOMO) VALUES (?,1,1,?,?,4,?,?,?,?,?)",
                   &link) &&
               prepare("UPDATE ZACCOUNTS SET ZENDINGBAL = ? WHERE ZRECNUM = ?", &account) &&
               prepare("UPDATE ZNAMES SET ZENDINGBAL = ? WHERE ZRECNUM = ?", &name);
    }
    bool prepare(const char* sql, sqlite3_stmt** s) {
        if (sqlite3_prepare_v2(db, sql, -1, s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db));
            return false;
        }
        return true;
    }
    // The reset has to follow the step, because SQLite refuses new bindings on a statement that
    // has been stepped and not reset.
    void run(sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    // One transaction of `lines` lines (and a payment's link pair).
    void record(int lines, bool linked, int64_t cents) {
        // Without an open transaction SQLite would commit each statement on its own, and the time
        // would count many commits for one recorded transaction.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const int64_t header = ++pk;
        // The loop takes its keys straight after the header's, so the first line's key is known
        // here. The master row, written after the lines, points to it.
        const int64_t first = pk + 1;
        for (int i = 0; i < lines; ++i) {
            const int64_t id = ++pk;
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_int64(line, 2, id);
            sqlite3_bind_int64(line, 3, id);
            // Each line names the next by its key, and 0 ends the chain. Two lines under header
            // 1000001 get keys 1000002 and 1000003, with next values 1000003 and 0.
            sqlite3_bind_int64(line, 4, i + 1 < lines ? id + 1 : 0);
            sqlite3_bind_text(line, 5, "100.00", -1, SQLITE_STATIC);
            sqlite3_bind_int(line, 6, 4);
            sqlite3_bind_int(line, 7, i == 0);
            sqlite3_bind_int(line, 8, 1);
            sqlite3_bind_int(line, 9, 1);
            sqlite3_bind_int64(line, 10, header);
            sqlite3_bind_double(line, 11, 1.0e9);
            run(line);
            sqlite3_bind_text(account, 1, "100.00", -1, SQLITE_STATIC);
            sqlite3_bind_int(account, 2, i == 0 ? 2 : 3);
            run(account);
        }
        sqlite3_bind_text(name, 1, "100.00", -1, SQLITE_STATIC);
        sqlite3_bind_int(name, 2, 1);
        run(name);
        sqlite3_bind_int64(master, 1, header);
        sqlite3_bind_int64(master, 2, header);
        sqlite3_bind_double(master, 3, 1.0e9);
        sqlite3_bind_int64(master, 4, first);
        run(master);
        if (linked) {
            for (int k = 0; k < 2; ++k) {
                const int64_t id = ++pk;
                sqlite3_bind_int64(link, 1, id);
                sqlite3_bind_int64(link, 2, id);
                sqlite3_bind_int64(link, 3, k == 0 ? id + 1 : id - 1);
                sqlite3_bind_text(link, 4, "-100.00", -1, SQLITE_STATIC);
                sqlite3_bind_int64(link, 5, header);
                sqlite3_bind_int64(link, 6, header - 5);
                sqlite3_bind_int64(link, 7, first);
                sqlite3_bind_int64(link, 8, first - 5);
                run(link);
            }
        }
        (void)cents;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    void close() {
        // SQLite will not close a connection that still has prepared statements, so they are
        // finalized first. Finalizing a null pointer does nothing.
        for (sqlite3_stmt* s : {master, line, link, account, name}) {
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
    }
};

QString pragmaText(const QString& path, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* s = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, pragma, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied into the QString before the finalize
        // frees it. With no row the result stays empty, and main then falls back to the delete
        // journal mode.
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

// Milliseconds to open the file, step through the rows of the five tables and close it again. No
// column is fetched and nothing is built from the rows, so this is a low mark for the reopen to be
// measured against.
double plainRead(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    for (const char* sql : {"SELECT * FROM ZMASTERS", "SELECT * FROM ZTARGS", "SELECT * FROM ZLINKS",
                            "SELECT * FROM ZACCOUNTS", "SELECT * FROM ZNAMES"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    benchsupport::InitRecordingEngine();

    Company company;
    company.path = temp.filePath(QStringLiteral("Bench.tf2012"));
    if (!company.open()) {
        return 1;
    }
    company.seed();
    company.close();
    if (!company.open()) {
        return 1;
    }
    // The plain form works on a copy of the empty company file: same tables, same pragmas.
    const QString plainPath = temp.filePath(QStringLiteral("Plain.sqlite"));
    // Only the database file itself is copied, so the seeded rows have to be in it by now and not
    // in a journal beside it. The copy comes before the first recorded transaction, so both forms
    // start from the same rows.
    QFile::copy(company.path, plainPath);
    Plain plain;
    const QString journal = pragmaText(company.path, "PRAGMA journal_mode");
    if (!plain.open(plainPath, journal.isEmpty() ? QStringLiteral("delete") : journal, 2)) {
        return 1;
    }

    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    const bool linkApart = qEnvironmentVariableIntValue("TF_BENCH_LINK_APART") != 0;
    std::vector<uint32_t> invoices;
    double engineMs = 0;
    double plainMs = 0;
    int done = 0;
    std::printf("%8s %14s %14s %8s %14s %14s %8s\n", "count", "engine us/tx", "plain us/tx", "ratio",
                "engine cpu us", "plain cpu us", "cpu rat");
    for (int checkpoint : {10000, 30000, 100000}) {
        // A total below the checkpoint cuts the window short. With 20000, the windows are 0 to
        // 10000 and 10000 to 20000, and the loop then ends.
        const int upTo = std::min(checkpoint, total);
        QElapsedTimer window;
        double windowEngine = 0;
        double windowPlain = 0;
        double cpuEngine = 0;
        double cpuPlain = 0;
        const int from = done;
        for (; done < upTo; ++done) {
            // The kinds take turns as check, invoice and payment, so an invoice is recorded right
            // before each payment and is ready to be linked to it.
            const int kind = done % 3;
            const int16_t customer = int16_t(1 + done % 20);
            QElapsedTimer t;
            t.start();
            double cpu = benchsupport::ThreadCpuMs();
            if (kind == 0) {
                auto e = buffer(3, {{1, -10000}, {5, 10000}}, customer, done);
                RecordTrans(*connection, *e, false);
            } else if (kind == 1) {
                auto e = buffer(4, {{2, 10000}, {3, -4000}, {3, -3000}, {3, -3000}}, customer, done);
                const int32_t n = RecordTrans(*connection, *e, false);
                if (n > 0) {
                    invoices.push_back(uint32_t(n));
                }
            } else {
                // The payment and its link in one store transaction: one commit, as the plain form
                // (TF_BENCH_LINK_APART=1: the link in a second one, as before).
                if (!linkApart) {
                    store::BeginTransaction(*connection);
                }
                auto e = buffer(7, {{8, 10000}, {2, -10000}}, customer, done);
                const int32_t n = RecordTrans(*connection, *e, false);
                if (n > 0 && !invoices.empty()) {
                    TransType payment;
                    TransType invoice;
                    // The link is made by the record numbers of stored lines, so both transactions
                    // are read back first, within the engine's time. It joins the two lines on
                    // account 2: the payment's second, targs[1], and the invoice's first,
                    // targs[0].
                    ReadTrans(*connection, uint32_t(n), payment, false);
                    ReadTrans(*connection, invoices.back(), invoice, false);
                    LinkTrans2Trans(*connection, uint32_t(TargOwnRecNum(payment.targs[1])),
                                    uint32_t(TargOwnRecNum(invoice.targs[0])), payment, invoice, money(10000),
                                    kLinkInvoiceToPayment);
                }
                if (!linkApart) {
                    // This runs before the clock is read, so ending the transaction is part of the
                    // engine's time, as COMMIT is part of the plain one.
                    store::EndTransaction(*connection, true);
                }
            }
            windowEngine += double(t.nsecsElapsed()) / 1e3;
            cpuEngine += (benchsupport::ThreadCpuMs() - cpu) * 1e3;
            t.restart();
            cpu = benchsupport::ThreadCpuMs();
            // The plain write follows at once with the same number of lines, and a link pair for a
            // payment, so a change in the machine's load falls on both sides of the ratio.
            plain.record(kind == 1 ? 4 : 2, kind == 2, 10000);
            windowPlain += double(t.nsecsElapsed()) / 1e3;
            cpuPlain += (benchsupport::ThreadCpuMs() - cpu) * 1e3;
        }
        engineMs += windowEngine / 1e3;
        plainMs += windowPlain / 1e3;
        const int n = std::max(done - from, 1);
        std::printf("%8d %14.1f %14.1f %8.2f %14.1f %14.1f %8.2f\n", done, windowEngine / n, windowPlain / n,
                    windowEngine / windowPlain, cpuEngine / n, cpuPlain / n, cpuEngine / cpuPlain);
        if (done >= total) {
            break;
        }
    }
    plain.close();
    connection.reset();
    company.close();

    QElapsedTimer reopen;
    reopen.start();
    if (!company.open()) {
        return 1;
    }
    // The reopen time covers the open and the building of these three caches. plainRead goes
    // through the same file afterwards, once the company is closed.
    CreateMasterCache(company.doc->connection());
    CreateTargetCacheAndTargetProxies(company.doc->connection());
    CreateLinkCache(company.doc->connection());
    const double reopenMs = double(reopen.nsecsElapsed()) / 1e6;
    company.close();
    const double readMs = plainRead(company.path);
    std::printf("recorded %d: engine %.0f ms, plain %.0f ms\n", done, engineMs, plainMs);
    std::printf("reopen %.0f ms, plain read %.0f ms, ratio %.2f\n", reopenMs, readMs, reopenMs / readMs);
    TEditTermMod();
    return 0;
}
