// A company file at a user's sizes, measured as the books grow: 1,000 accounts in a tree and 500 names made
// through the record layer, then N transactions of 2-4 lines (invoices, payments, bills, checks) recorded
// through the transaction write path, 1,000 per store transaction, on the document's connection and on an
// edit connection; the same rows inserted with plain prepared SQLite statements into a file of the same
// layout, journal mode and synchronous setting; then the open to loaded lists, the per-account balances
// (every line as an object, dictionaries, one plain GROUP BY, all agreeing to the cent with the amounts
// written, typed rows) and the background line cache loaded whole; a cold balance report against ledger and
// hledger on a journal of the same books. Peak memory from getrusage.
//
// Usage: bench_company [transactions] [--keep DIR]   (10,000 by default; run 100000 once for the large file)

#include "app/document/TFCompanyFileDoc.h"
#include "records/AccountRecords.h"
#include "records/RecordIO.h"
#include "records/TransactionRecords.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Record numbers run from 1 to these counts, and record() draws accounts and names from the same
// ranges, so a line refers only to an entry that makeLists() wrote. Numbers are narrowed to
// int16_t on the way, which caps both counts at 32,767.
constexpr int kAccounts = 1000;
constexpr int kNames = 500;
// Transactions per commit in the main recording runs and in plainInsert() alike, so that their
// ratio compares the same number of commits.
constexpr int kBatch = 1000;

double peakMB() {
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is a high-water mark that
    // does not fall again, so a phase's peak has to be read before a later phase can raise it.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Heap in use: unlike the resident size it also falls when earlier phases free their memory.
double heapMB() {
    // Only the difference between two calls is of use: what was built in between must still be
    // alive at the second call, or its memory is no longer counted.
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Splits signed cents into the sign, whole units and hundredths that BalCreate takes: -12345
// becomes negative, 123 and 45. The sign is taken off first so that division and remainder work on
// a magnitude.
BalType cents(int64_t c) {
    const uint64_t m = uint64_t(c < 0 ? -c : c);
    return BalCreate(c < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Brings a decimal to exactly two places without passing through floating point, so that balances
// can be compared for equality. Mantissa 125 at scale 1 (12.5) becomes 1250, and 12340 at scale 3
// (12.34) becomes 1234. NaN counts as zero. Digits beyond the cents would be cut off, not rounded.
int64_t decimalCents(const store::Decimal& d) {
    if (d.isNaN())
        return 0;
    int64_t m = d.mantissa();
    int s = d.scale();
    while (s > 2) {
        m /= 10; // amounts carry cents at most
        --s;
    }
    while (s < 2) {
        m *= 10;
        ++s;
    }
    return m;
}

// One open company file for the length of a block. It sets the process-wide current document and
// clears it again, so two of these must not overlap; main() gives each its own scope. Any failure
// to open ends the program, since no later figure would mean anything.
struct Doc {
    std::unique_ptr<TFCompanyFileDoc> doc;
    explicit Doc(const QString& path) {
        doc = std::make_unique<TFCompanyFileDoc>();
        store::Error e;
        if (!doc->configurePersistentStoreCoordinatorForURL(path, &e)) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(e.description()));
            std::exit(1);
        }
        TFCompanyFileDoc::setCurrentDoc(doc.get());
        if (!doc->buildRecNumSetsUsingConnection(doc->connection(), nullptr)) {
            std::fprintf(stderr, "pools failed\n");
            std::exit(1);
        }
    }
    ~Doc() {
        // The current document is withdrawn before it is destroyed, so the global pointer does not
        // outlive its target. The store environment is reset last, leaving the next Doc to start
        // afresh.
        TFCompanyFileDoc::setCurrentDoc(nullptr);
        doc.reset();
        store::setStoreEnvironment(nullptr);
    }
    // The lists' load: one fetch of every object of each list entity.
    size_t loadLists() {
        size_t n = 0;
        for (const char* entity : {"accounts", "names", "items", "classes"})
            n += doc->managedObjectContext()->fetch(store::FetchRequest(QString::fromLatin1(entity))).size();
        return n;
    }
};

// Writes the accounts and names as one store transaction. Record numbers are given out by the loop
// counters, not by GetNextRecNum(), so they are known in advance to record().
void makeLists(TFConnection& c) {
    BeginTransaction(c);
    int16_t top = 0;
    for (int i = 1; i <= kAccounts; ++i) {
        Accnt a;
        a.recNum = i;
        a.name = QStringLiteral("Account %1").arg(i);
        a.number = QString::number(10000 + i);
        a.type = int16_t(i % 14);
        // Accounts 1, 11, 21 and so on are top-level, and the nine after each become its children:
        // 2 to 10 under 1, 12 to 20 under 11. That makes 100 parents and 900 children, with a
        // parent written before its children name it.
        if (i % 10 == 1) {
            top = int16_t(i);
        } else {
            a.parent = top;
            a.subLevel = 1;
        }
        DBWriteRecord(c, cAccountsTableID, uint32_t(i), a, QStringLiteral("recNum"));
    }
    for (int i = 1; i <= kNames; ++i) {
        Name n(int16_t(i % 3));
        n.recNum = i;
        n.name = QStringLiteral("Name %1").arg(i);
        DBWriteRecord(c, cNamesTableID, uint32_t(i), n, QStringLiteral("recNum"));
    }
    // EndTransaction answers an error object; one that is set means that the lists were not saved,
    // and all the later phases depend on them.
    if (EndTransaction(c, true).isSet()) {
        std::fprintf(stderr, "making the lists failed\n");
        std::exit(1);
    }
}

// The books written: cents per account.
using Balances = std::map<int, int64_t>;

// Records `count` transactions, `batch` per store transaction; answers the seconds spent.
double record(TFConnection& c, int count, int batch, std::mt19937& rng, Balances& written) {
    // A transaction has a source line and one to three further lines. Split amounts lie between
    // 1.00 and 5,000.00, held as cents.
    std::uniform_int_distribution<int> account(1, kAccounts), name(1, kNames), lines(2, 4);
    std::uniform_int_distribution<int64_t> amount(100, 500000);
    QElapsedTimer t;
    t.start();
    // The inner loop advances the counter, one store transaction per round of the outer one. A
    // count of 2,500 with a batch of 1,000 gives 1,000, 1,000 and 500.
    for (int done = 0; done < count;) {
        BeginTransaction(c);
        const int end = std::min(count, done + batch);
        for (; done < end; ++done) {
            const int kind = done % 4; // invoice, payment, bill, check
            const int n = lines(rng);
            // The header's number is drawn first because each line carries it, although the header
            // itself is written last.
            const uint32_t masterNum = GetNextRecNum();
            const int16_t who = int16_t(name(rng));
            // All line numbers are drawn before any line is written, since each line stores the
            // number of the one that follows it.
            std::vector<uint32_t> nums(static_cast<size_t>(n));
            for (auto& x : nums)
                x = GetNextRecNum();
            int64_t total = 0;
            // Runs backwards so that the source line, index 0, comes last, when the sum of the
            // others is known. A line's successor is then also in the store before the line that
            // points to it.
            for (int i = n - 1; i >= 0; --i) {
                Target l;
                l.master = int32_t(masterNum);
                // The varying parts stay within 1 to 12 and 1 to 28, so each combination is a real
                // date, whatever the month.
                l.date = DateType(int16_t(1 + done % 12), int16_t(1 + done % 28), 124);
                l.name = who;
                l.memo = QStringLiteral("line %1").arg(i);
                // Chains the lines in index order; 0 marks the end. With three lines, 0 points to
                // 1, 1 to 2, and 2 holds 0.
                l.nextTarg = i + 1 < n ? int32_t(nums[size_t(i + 1)]) : 0;
                int64_t a = 0;
                // The source line takes the negated sum of the others, so the transaction adds up
                // to zero: splits of 500 and 300 cents give a source of -800. Its account depends
                // on the kind: 2 for an invoice, 4 for a bill, 1 for a payment or check.
                if (i == 0) {
                    l.isSource = true;
                    l.accnt = int16_t(kind == 0 ? 2 : kind == 2 ? 4 : 1);
                    a = -total;
                } else {
                    l.accnt = int16_t(account(rng));
                    // Invoices and bills get positive splits, payments and checks negative ones,
                    // so the source line has the opposite sign in each case.
                    a = (kind % 2 == 0 ? 1 : -1) * amount(rng);
                    total += a;
                }
                l.amount = cents(a);
                // Tallied from the integer cents, before the amount goes through BalType and the
                // store, so that the later balances are tested against an independent figure. A
                // split may fall on the source's own account, hence the addition.
                written[l.accnt] += a;
                if (!TargWrite(c, nums[size_t(i)], l)) {
                    std::fprintf(stderr, "line write failed\n");
                    std::exit(1);
                }
            }
            Master m;
            m.date = DateType(int16_t(1 + done % 12), int16_t(1 + done % 28), 124);
            m.refDoc = QString::number(done + 1);
            // The header points to the source line, the head of the chain built above.
            m.firstTarg = int32_t(nums[0]);
            if (!MasterWrite(c, masterNum, m)) {
                std::fprintf(stderr, "header write failed\n");
                std::exit(1);
            }
        }
        // The commit falls inside the timed span, as it does in plainInsert(), so the two figures
        // cover the same work.
        if (EndTransaction(c, true).isSet()) {
            std::fprintf(stderr, "store transaction failed\n");
            std::exit(1);
        }
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// Accepts the three codes that stand for success in SQLite, including a step that returned a row
// or finished. Anything else prints the connection's message and ends the program, so callers need
// not look at the result.
bool sqlOk(int rc, sqlite3* db) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
}

QByteArray pragmaText(sqlite3* db, const char* name) {
    sqlite3_stmt* s = nullptr;
    QByteArray out;
    sqlOk(sqlite3_prepare_v2(db, QByteArray("PRAGMA ") + name, -1, &s, nullptr), db);
    if (sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
}

// The rows of the source file's line and header tables inserted into a plain file of the same layout with
// prepared statements, `kBatch` transactions per SQLite transaction; only the inserts are timed.
double plainInsert(const QString& from, const QString& into, const QByteArray& journal,
                   const QByteArray& sync, int transactions, double* commitSeconds) {
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    sqlOk(sqlite3_open_v2(qPrintable(from), &src, SQLITE_OPEN_READONLY, nullptr), src);
    sqlOk(sqlite3_open_v2(qPrintable(into), &dst, SQLITE_OPEN_READWRITE, nullptr), dst);
    sqlOk(sqlite3_exec(dst, QByteArray("PRAGMA journal_mode=" + journal), nullptr, nullptr, nullptr), dst);
    sqlOk(sqlite3_exec(dst, QByteArray("PRAGMA synchronous=" + sync), nullptr, nullptr, nullptr), dst);
    sqlOk(sqlite3_exec(dst, "PRAGMA cache_size=40000", nullptr, nullptr, nullptr), dst);
    // Rounds up, so the number of commits equals that of record(): 2,500 transactions give 3
    // batches.
    const int batches = (transactions + kBatch - 1) / kBatch;
    double seconds = 0;
    // One table's copy job: its row total, its column count, the open read cursor that moves on
    // from batch to batch, and the insert that is reused for each row.
    struct Table {
        const char* name;
        sqlite3_int64 rows = 0;
        int columns = 0;
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
    };
    std::vector<Table> tables{{"ZTARGS"}, {"ZMASTERS"}};
    for (Table& t : tables) {
        sqlite3_stmt* c = nullptr;
        sqlOk(sqlite3_prepare_v2(src, QByteArray("SELECT COUNT(*) FROM ") + t.name, -1, &c, nullptr), src);
        sqlite3_step(c);
        t.rows = sqlite3_column_int64(c, 0);
        sqlite3_finalize(c);
        // Neither this SELECT nor the INSERT below names columns, so both files must have the same
        // columns in the same order. They do, because the target is a copy of the source made
        // before the transactions. Reading by Z_PK makes the inserts arrive in key order.
        sqlOk(sqlite3_prepare_v2(src, QByteArray("SELECT * FROM ") + t.name + " ORDER BY Z_PK", -1, &t.read,
                                 nullptr),
              src);
        t.columns = sqlite3_column_count(t.read);
        QByteArray ins = QByteArray("INSERT INTO ") + t.name + " VALUES (";
        for (int i = 0; i < t.columns; ++i)
            ins += i ? ",?" : "?";
        ins += ")";
        sqlOk(sqlite3_prepare_v2(dst, ins, -1, &t.write, nullptr), dst);
    }
    std::vector<std::vector<sqlite3_value*>> rows;
    for (int b = 0; b < batches; ++b) {
        // Read this batch's share of each table, then time its inserts alone.
        std::vector<std::pair<Table*, size_t>> spans;
        rows.clear();
        for (Table& t : tables) {
            // Differences of running shares, so that rounding loses no row: 10 rows over 3 batches
            // give 3, 3 and 4.
            const sqlite3_int64 want = t.rows * (b + 1) / batches - t.rows * b / batches;
            const size_t first = rows.size();
            for (sqlite3_int64 i = 0; i < want && sqlite3_step(t.read) == SQLITE_ROW; ++i) {
                // Values from sqlite3_column_value last only until the statement's next step, so
                // each is duplicated. The copies belong to this function and are freed after the
                // batch is timed.
                std::vector<sqlite3_value*> row(size_t(t.columns));
                for (int col = 0; col < t.columns; ++col)
                    row[size_t(col)] = sqlite3_value_dup(sqlite3_column_value(t.read, col));
                rows.push_back(std::move(row));
            }
            spans.push_back({&t, rows.size() - first});
        }
        QElapsedTimer timer;
        timer.start();
        sqlOk(sqlite3_exec(dst, "BEGIN", nullptr, nullptr, nullptr), dst);
        // One index runs through the rows of both tables, which lie one after the other in the
        // order of the spans.
        size_t at = 0;
        for (auto [t, n] : spans)
            for (size_t i = 0; i < n; ++i, ++at) {
                // Columns count from 0 but parameters from 1. Each parameter is bound anew for
                // each row, so no value is left over from the previous one.
                for (int col = 0; col < t->columns; ++col)
                    sqlite3_bind_value(t->write, col + 1, rows[at][size_t(col)]);
                sqlOk(sqlite3_step(t->write), dst);
                // A statement that has been stepped must be reset before it can take new bindings.
                sqlite3_reset(t->write);
            }
        const qint64 beforeCommit = timer.nsecsElapsed();
        sqlOk(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst);
        // The total includes the commit, and the commit's part is also added to the caller's
        // variable, which therefore has to start at zero.
        seconds += double(timer.nsecsElapsed()) / 1e9;
        *commitSeconds += double(timer.nsecsElapsed() - beforeCommit) / 1e9;
        for (auto& row : rows)
            for (sqlite3_value* v : row)
                sqlite3_value_free(v);
    }
    // Statements are finalized before the connections, because sqlite3_close refuses to close
    // while any are open.
    for (Table& t : tables) {
        sqlite3_finalize(t.read);
        sqlite3_finalize(t.write);
    }
    sqlite3_close(src);
    sqlite3_close(dst);
    return seconds;
}

// One plain GROUP BY over the lines: cents per account record number.
Balances groupBy(sqlite3* db, double* seconds) {
    QElapsedTimer t;
    t.start();
    Balances out;
    sqlite3_stmt* s = nullptr;
    // Each amount is rounded to whole cents before summing, so floating-point error cannot build
    // up: 1.15 times 100 comes out just below 115, and a bare integer cast would make it 114. The
    // inner join leaves out lines that have no account.
    sqlOk(sqlite3_prepare_v2(db,
                             "SELECT a.ZRECNUM, SUM(CAST(ROUND(CAST(l.ZAMOUNT AS REAL) * 100) AS INTEGER)) "
                             "FROM ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = l.ZACCNTMO GROUP BY l.ZACCNTMO",
                             -1, &s, nullptr),
          db);
    while (sqlite3_step(s) == SQLITE_ROW)
        out[sqlite3_column_int(s, 0)] += sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
    *seconds = double(t.nsecsElapsed()) / 1e9;
    return out;
}

// The books as a plain-text journal for outside balance tools: one entry per header, its lines by
// account name with their amounts.
bool writeJournal(sqlite3* db, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    sqlite3_stmt* s = nullptr;
    // Sorting by header keeps the lines of one entry together, which the change of header below
    // relies on to start a new entry.
    sqlOk(sqlite3_prepare_v2(db,
                             "SELECT l.ZMASTERMO, a.ZRECNUM, l.ZAMOUNT FROM ZTARGS l JOIN ZACCOUNTS a ON "
                             "a.Z_PK = l.ZACCNTMO ORDER BY l.ZMASTERMO, l.Z_PK",
                             -1, &s, nullptr),
          db);
    QByteArray out;
    sqlite3_int64 header = -1;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const sqlite3_int64 h = sqlite3_column_int64(s, 0);
        if (h != header) {
            header = h;
            // All entries get the same date, because the tools are asked only for balances and
            // those do not depend on it.
            out += "\n2024/01/01 entry " + QByteArray::number(h) + "\n";
        }
        // Two spaces have to separate account and amount: journal account names may contain single
        // spaces, as these do, and with just one the amount would be read as part of the name.
        out += "    Account " + QByteArray::number(sqlite3_column_int(s, 1)) + "  " +
               reinterpret_cast<const char*>(sqlite3_column_text(s, 2)) + "\n";
        // Written out in pieces of about 1 MB, so the text of a large file is not held in memory
        // whole. The remainder follows after the loop.
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    sqlite3_finalize(s);
    f.write(out);
    return true;
}

// Seconds of one cold run of an outside tool, or 0 when it is not there or fails.
double toolSeconds(const QString& program, const QStringList& args) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // A program that cannot be started also fails this wait, which gives up after ten minutes.
    // Callers drop the zero, so it does not enter a median.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return 0;
    return double(t.nsecsElapsed()) / 1e9;
}

// Takes a copy, so the caller's list keeps its order. For an even count it answers the upper of
// the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Per-account balances of a freshly opened file read as typed rows: what a balance report reads.
Balances typedBalances(store::Context& ctx) {
    // The map from object id to record number has to be complete before the lines are read, since
    // a line knows its account only by id. Field numbers in both callbacks follow the order of
    // propertiesToFetch.
    QHash<qint64, int> recNums;
    store::FetchRequest accounts(QStringLiteral("accounts"));
    accounts.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("recNum")};
    store::fetchRows(ctx, accounts,
                     [&](const store::FetchedRow& a) { recNums.insert(a.integer(0), int(a.integer(1))); });
    store::FetchRequest r(QStringLiteral("targs"));
    r.propertiesToFetch = {QStringLiteral("accntMO"), QStringLiteral("amount")};
    Balances b;
    store::fetchRows(ctx, r, [&](const store::FetchedRow& l) {
        // A line whose account is not in the map falls under 0, a number that record() never uses,
        // so such lines show up as a disagreement unless their amounts cancel out.
        b[recNums.value(l.integer(0))] += decimalCents(l.decimal(1));
    });
    return b;
}

// Maps compare by key as well as value, so an account whose lines cancel out must count the same
// as one that is absent.
void dropZeros(Balances& b) {
    std::erase_if(b, [](const auto& kv) { return kv.second == 0; });
}

// One line of the printed tables. The baseline must be in the same unit as the value, because
// print() shows value divided by baseline.
struct Row {
    QString what;
    double value;
    QString unit;
    double baseline; // 0: none
};

void print(const std::vector<Row>& rows, int n) {
    std::printf("\n%-58s %14s %10s\n", qPrintable(QStringLiteral("at %1 transactions").arg(n)), "value",
                "ratio");
    for (const Row& r : rows) {
        // Two decimals below 10, none from there on: 3.456 prints as 3.46 and 34.56 as 35.
        const QString v = QStringLiteral("%1 %2").arg(r.value, 0, 'f', r.value < 10 ? 2 : 0).arg(r.unit);
        if (r.baseline > 0)
            std::printf("%-58s %14s %9.2fx\n", qPrintable(r.what), qPrintable(v), r.value / r.baseline);
        else
            std::printf("%-58s %14s %10s\n", qPrintable(r.what), qPrintable(v), "");
    }
    // Flushed so that the recording figures appear before the long reading phase starts.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int n = 10000;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--keep") && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            n = a.toInt();
    }
    // Also catches words that are not numbers, and a --keep without a folder after it, since
    // toInt() answers 0 for them.
    if (n <= 0) {
        std::fprintf(stderr, "usage: bench_company [transactions] [--keep DIR]\n");
        return 2;
    }
    QTemporaryDir tmp;
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(dir);
    const QString onDoc = dir + QStringLiteral("/Books.tf2012");
    const QString onEdit = dir + QStringLiteral("/BooksEdit.tf2012");
    const QString plain = dir + QStringLiteral("/Plain.tf2012");
    // Files of an earlier run may lie in a kept folder, and QFile::copy does not overwrite an
    // existing file.
    for (const QString& p : {onDoc, onEdit, plain})
        QFile::remove(p);
    TransioInitMod();
    std::vector<Row> rows;

    {
        // The block closes the document before the file is copied, so both copies start from the
        // finished lists.
        Doc d(onDoc);
        makeLists(d.doc->connection());
    }
    QFile::copy(onDoc, onEdit);
    QFile::copy(onDoc, plain); // the same layout, with the lists and no transactions

    Balances written;
    // A fixed seed makes repeated runs record the same books, which keeps their timings
    // comparable.
    std::mt19937 rng(2012);
    QByteArray journal, sync;
    double docSeconds = 0;
    {
        Doc d(onDoc);
        d.loadLists();
        journal = pragmaText(d.doc->store()->handle(), "journal_mode");
        // The synchronous setting belongs to a connection and is not stored in the file, so it has
        // to be read from the document's own handle while that is open.
        sync = pragmaText(d.doc->store()->handle(), "synchronous");
        docSeconds = record(d.doc->connection(), n, kBatch, rng, written);
    }
    // Read before plainInsert() runs, whose duplicated rows could raise the peak.
    const double peakAfterRecording = peakMB();

    double commitSeconds = 0;
    const double plainSeconds = plainInsert(onDoc, plain, journal, sync, n, &commitSeconds);
    const double plainPerTxn = plainSeconds * 1e6 / n;
    rows.push_back({QStringLiteral("plain SQLite insert, per transaction (%1, synchronous %2)")
                        .arg(QString::fromLatin1(journal), QString::fromLatin1(sync)),
                    plainPerTxn, QStringLiteral("us"), 0});
    rows.push_back(
        {QStringLiteral("  of which the commits"), commitSeconds * 1e6 / n, QStringLiteral("us"), 0});
    rows.push_back({QStringLiteral("record on the document's connection, per transaction"),
                    docSeconds * 1e6 / n, QStringLiteral("us"), plainPerTxn});
    rows.push_back(
        {QStringLiteral("peak memory after recording"), peakAfterRecording, QStringLiteral("MB"), 0});

    {
        Doc d(onEdit);
        d.loadLists();
        // These books are not checked afterwards; the tally exists only because record() needs
        // one. The balances below are all read from the other file.
        Balances ignored;
        std::mt19937 rng2(2013);
        // Declared after the Doc, so the edit connection is destroyed before the document it works
        // beside.
        std::shared_ptr<store::TFCoreDataAccessHelper> edit =
            store::TFCoreDataAccessHelper::newEditConnection();
        const double s = record(*edit, n, kBatch, rng2, ignored);
        rows.push_back({QStringLiteral("record on an edit connection, per transaction"), s * 1e6 / n,
                        QStringLiteral("us"), plainPerTxn});
        // The batch sizes are compared on at most 4,000 further transactions, 16 commits against
        // 2, added to a file that already holds the main run's.
        const int small = std::min(n, 4000);
        const double at250 = record(*edit, small, 250, rng2, ignored) * 1e6 / small;
        const double at2000 = record(*edit, small, 2000, rng2, ignored) * 1e6 / small;
        rows.push_back(
            {QStringLiteral("  edit connection, 250 per store transaction"), at250, QStringLiteral("us"), 0});
        rows.push_back({QStringLiteral("  edit connection, 2000 per store transaction (ratio to 250)"),
                        at2000, QStringLiteral("us"), at250});
    }
    print(rows, n);

    // Done once here; check() does the same to its own copy of each result, so both sides are
    // compared without zero balances.
    dropZeros(written);
    bool agree = true;
    auto check = [&](const char* what, Balances b) {
        dropZeros(b);
        if (b != written) {
            agree = false;
            std::printf("BALANCES DISAGREE: %s (%zu accounts against %zu)\n", what, b.size(), written.size());
        }
    };
    {
        QElapsedTimer t;
        // Started before the Doc is constructed, so opening the file and building the record
        // number pools count as well.
        t.start();
        Doc d(onDoc);
        const size_t listed = d.loadLists();
        const double openMs = double(t.nsecsElapsed()) / 1e6;
        rows.push_back({QStringLiteral("open to loaded lists (%1 entries)").arg(listed), openMs,
                        QStringLiteral("ms"), 0});

        // Serves as the baseline for each of the other balance methods below, so it has to be
        // measured first.
        double groupSeconds = 0;
        check("GROUP BY", groupBy(d.doc->store()->handle(), &groupSeconds));
        rows.push_back(
            {QStringLiteral("balances: one plain GROUP BY"), groupSeconds * 1e3, QStringLiteral("ms"), 0});

        {
            // Every line as an object, on a context of its own.
            store::Context ctx(d.doc->store());
            const double before = heapMB();
            QElapsedTimer f;
            f.start();
            QHash<store::ObjectId, int> recNums;
            for (const store::ObjectPtr& a : ctx.fetch(store::FetchRequest(QStringLiteral("accounts"))))
                recNums.insert(a->objectId(), int(a->value(u"recNum").toLongLong()));
            // Kept in a variable so that the objects are still alive when the heap is read again;
            // otherwise the memory per line would come out far too low.
            const std::vector<store::ObjectPtr> lines =
                ctx.fetch(store::FetchRequest(QStringLiteral("targs")));
            Balances b;
            for (const store::ObjectPtr& l : lines)
                b[recNums.value(l->value(u"accntMO").value<store::ObjectId>())] +=
                    decimalCents(l->value(u"amount").value<store::Decimal>());
            const double ms = double(f.nsecsElapsed()) / 1e6;
            // Includes the account objects' map and the balances too, a small share once there are
            // many lines. 30 MB over 30,000 lines would be reported as about 1,049 bytes each.
            const double mb = heapMB() - before;
            check("objects", b);
            rows.push_back({QStringLiteral("balances: every line as an object"), ms, QStringLiteral("ms"),
                            groupSeconds * 1e3});
            rows.push_back({QStringLiteral("  memory per line object"),
                            lines.empty() ? 0 : mb * 1024.0 * 1024.0 / double(lines.size()),
                            QStringLiteral("B"), 0});
        }
        {
            // A new context, so that line objects already fetched in the previous block are not at
            // hand here.
            store::Context ctx(d.doc->store());
            QElapsedTimer f;
            f.start();
            QHash<store::ObjectId, int> recNums;
            store::FetchRequest accounts(QStringLiteral("accounts"));
            accounts.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("recNum")};
            for (const QVariantMap& a : ctx.fetchDictionaries(accounts))
                recNums.insert(a.value(QStringLiteral("objectID")).value<store::ObjectId>(),
                               a.value(QStringLiteral("recNum")).toInt());
            store::FetchRequest r(QStringLiteral("targs"));
            r.propertiesToFetch = {QStringLiteral("accntMO"), QStringLiteral("amount")};
            Balances b;
            for (const QVariantMap& l : ctx.fetchDictionaries(r))
                b[recNums.value(l.value(QStringLiteral("accntMO")).value<store::ObjectId>())] +=
                    decimalCents(l.value(QStringLiteral("amount")).value<store::Decimal>());
            check("dictionaries", b);
            rows.push_back({QStringLiteral("balances: dictionaries of account and amount"),
                            double(f.nsecsElapsed()) / 1e6, QStringLiteral("ms"), groupSeconds * 1e3});
        }
        {
            // The same two columns read by index into the caller's own structures.
            store::Context ctx(d.doc->store());
            QElapsedTimer f;
            f.start();
            const Balances b = typedBalances(ctx);
            check("typed rows", b);
            rows.push_back({QStringLiteral("balances: typed rows of account and amount"),
                            double(f.nsecsElapsed()) / 1e6, QStringLiteral("ms"), groupSeconds * 1e3});
        }
        {
            // The background line cache, loaded whole; each segment is a step of the run loop.
            const double before = heapMB();
            QElapsedTimer whole;
            whole.start();
            double worst = 0;
            int segments = 0, cached = 0;
            // Only the first call passes true; the loading ends when a call answers 0 lines.
            for (bool first = true;; first = false) {
                QElapsedTimer step;
                step.start();
                const int got = d.doc->loadACacheSegment(first);
                // Taken before the test for the end, so the last, empty call can also be the
                // longest, though it is not counted as a segment.
                worst = std::max(worst, double(step.nsecsElapsed()) / 1e6);
                if (got == 0)
                    break;
                cached += got;
                ++segments;
            }
            d.doc->cancelTargetCacheLoading();
            rows.push_back(
                {QStringLiteral("line cache loaded whole (%1 lines, %2 segments)").arg(cached).arg(segments),
                 double(whole.nsecsElapsed()) / 1e9, QStringLiteral("s"), 0});
            rows.push_back({QStringLiteral("  longest segment"), worst, QStringLiteral("ms"), 0});
            rows.push_back(
                {QStringLiteral("  memory of the cache"), heapMB() - before, QStringLiteral("MB"), 0});
        }
    }
    {
        // A cold balance report against outside tools on a journal of the same books, rounds alternating:
        // ours opens the file and reads the balances, theirs start a process on the journal.
        const QString journalPath = dir + QStringLiteral("/book.journal");
        {
            sqlite3* db = nullptr;
            sqlOk(sqlite3_open_v2(qPrintable(onDoc), &db, SQLITE_OPEN_READONLY, nullptr), db);
            writeJournal(db, journalPath);
            sqlite3_close(db);
        }
        std::vector<double> ours, ledger, hledger;
        // The tools take turns within each round, so that a slow spell of the machine does not
        // fall on one of them alone.
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            {
                Doc d(onDoc);
                store::Context ctx(d.doc->store());
                check("typed rows, cold", typedBalances(ctx));
            }
            // Read after the inner block, so closing the document and comparing the balances are
            // part of our time.
            ours.push_back(double(t.nsecsElapsed()) / 1e9);
            const QStringList args{QStringLiteral("-f"), journalPath, QStringLiteral("bal")};
            if (const double l = toolSeconds(QStringLiteral("ledger"), args); l > 0)
                ledger.push_back(l);
            if (const double h = toolSeconds(QStringLiteral("hledger"), args); h > 0)
                hledger.push_back(h);
        }
        const double mine = median(ours);
        rows.push_back({QStringLiteral("cold balance report: open and typed rows (median of 5)"), mine * 1e3,
                        QStringLiteral("ms"), 0});
        // A tool that is missing or failed in each round has no times and gets no row. A ratio
        // above 1 means that it took longer than the typed rows.
        if (!ledger.empty())
            rows.push_back({QStringLiteral("  ledger bal on the same books (ratio: theirs to ours)"),
                            median(ledger) * 1e3, QStringLiteral("ms"), mine * 1e3});
        if (!hledger.empty())
            rows.push_back({QStringLiteral("  hledger bal on the same books (ratio: theirs to ours)"),
                            median(hledger) * 1e3, QStringLiteral("ms"), mine * 1e3});
    }
    rows.push_back({QStringLiteral("peak memory of the run"), peakMB(), QStringLiteral("MB"), 0});
    // Skips the seven rows printed after recording. A row added before that first print has to
    // raise this number, or it would appear in both tables.
    print(std::vector<Row>(rows.begin() + 7, rows.end()), n);
    std::printf("balances: %s (%zu accounts)\n", agree ? "all methods agree to the cent" : "DISAGREE",
                written.size());
    // A disagreement of any method makes the exit code 1, so a script can notice it without
    // reading the output.
    return agree ? 0 : 1;
}
