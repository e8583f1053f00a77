// Backing up and restoring a large company file against the tools a user would reach for: the archive
// writer through the program's callback against `gzip -1` of the same file, the extraction (without the
// conversion) against `gunzip`, and `sqlite3 .backup`. Aims: backup within 2x of gzip -1, restore within
// 2x of gunzip. The archive's size is shown beside gzip's.
//
// Usage: bench_backup [COMPANY_FILE]
//   The 100,000-transaction bench company: bench_company 100000 --keep DIR, then DIR/Books.tf2012.
//   Without a file a store of that size is made with plain SQLite statements.

#include "maintenance/Squash.h"
#include "maintenance/SquashProc.h"

#include "support/BenchCompany.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <random>

namespace {

// A store of the bench company's size: 100,000 transactions of 2-4 lines, with text and amounts.
bool makeStore(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // The journal mode goes before BEGIN because SQLite will not change it inside a transaction.
    // DELETE mode keeps the finished store in one file, which the size and gzip further down rely
    // on. The transaction opened here stays open until the COMMIT after the loops, so the inserts
    // share one commit instead of paying for one each.
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=DELETE; BEGIN;"
        "CREATE TABLE ZTRANSACTION (Z_PK INTEGER PRIMARY KEY, ZDATE REAL, ZMEMO TEXT, ZNUMBER TEXT);"
        "CREATE TABLE ZLINE (Z_PK INTEGER PRIMARY KEY, ZTRANS INTEGER, ZACCOUNT INTEGER, ZAMOUNT INTEGER,"
        " ZMEMO TEXT);",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* tx = nullptr;
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ZTRANSACTION VALUES (?,?,?,?)", -1, &tx, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ZLINE VALUES (NULL,?,?,?,?)", -1, &line, nullptr);
    // A fixed seed makes each run write the same rows, so sizes and times compare between runs.
    std::mt19937 rng(2012);
    for (int t = 1; t <= 100000; ++t) {
        const QByteArray memo =
            "Invoice " + QByteArray::number(t) + " for customer " + QByteArray::number(rng() % 500);
        sqlite3_bind_int(tx, 1, t);
        // Ten minutes apart: t = 1 gives 800000600, t = 100000 gives 860000000.
        sqlite3_bind_double(tx, 2, 8e8 + t * 600.0);
        sqlite3_bind_text(tx, 3, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
        // The number's byte array dies at the end of this statement, so SQLite has to take its own
        // copy before the step reads it.
        sqlite3_bind_text(tx, 4, QByteArray::number(t).constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(tx);
        sqlite3_reset(tx);
        const int lines = 2 + int(rng() % 3);
        for (int l = 0; l < lines; ++l) {
            sqlite3_bind_int(line, 1, t);
            sqlite3_bind_int(line, 2, int(rng() % 1000));
            // The cast to a signed type comes before the subtraction, since the generator's values
            // are unsigned and a small one would wrap. A remainder of 20 becomes -499980; the
            // range is -500000 to 499999.
            sqlite3_bind_int64(line, 3, int64_t(rng() % 1000000) - 500000);
            sqlite3_bind_text(line, 4, l == 0 ? "" : "Line memo", -1, SQLITE_STATIC);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    // Both statements are finalized first, as sqlite3_close refuses a connection that still has
    // prepared statements.
    sqlite3_finalize(tx);
    sqlite3_finalize(line);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

// Starts the program directly, without a shell, so redirection is done here: an empty in or out
// leaves that stream unredirected.
bool run(const QString& program, const QStringList& args, const QString& in, const QString& out) {
    QProcess p;
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    if (!out.isEmpty())
        p.setStandardOutputFile(out);
    p.start(program, args);
    // A program that cannot start or runs past ten minutes fails at the wait; the exit code means
    // something only after a normal exit, hence the order.
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp(benchsupport::BenchFolderTemplate("bench-backup"));
    QString company = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (company.isEmpty()) {
        company = tmp.filePath(QStringLiteral("Books.tf2012"));
        if (!makeStore(company)) {
            std::fprintf(stderr, "the store could not be made\n");
            return 1;
        }
    }
    const qint64 size = QFileInfo(company).size();
    const QString archive = tmp.filePath(QStringLiteral("Books.tfmb"));
    const double backup = benchsupport::BestOf3([&] {
        SquashData data;
        data.squashing = true;
        data.quiet = true;
        data.sourceFile = company;
        data.squashFileSpec = archive;
        data.fileSize = uint32_t(size);
        data.fileCount = 1;
        // The commit runs only after Squash returns 0, and its time counts as part of the backup.
        if (Squash(data, SquashProc, squash::kFileHeaderVersion) != 0 || !CommitArchive(data))
            std::fprintf(stderr, "the backup failed\n");
    });
    // Needs the archive left by the backup runs above. The folder is emptied and made again in
    // each run, so no extraction meets the files of the one before.
    const double restore = benchsupport::BestOf3([&] {
        const QString folder = tmp.filePath(QStringLiteral("private"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        SquashData data;
        data.quiet = true;
        data.squashFileSpec = archive;
        data.privateFolder = folder;
        if (Unsquash(data, SquashProc, false) != 0)
            std::fprintf(stderr, "the restore failed\n");
    });
    const QString gz = tmp.filePath(QStringLiteral("Books.gz"));
    const double gzip = benchsupport::BestOf3([&] {
        // With -c the result goes to standard output and the input stays in place, so each run
        // reads the same file.
        run(QStringLiteral("gzip"), {QStringLiteral("-1"), QStringLiteral("-c")}, company, gz);
    });
    const double gunzip = benchsupport::BestOf3([&] {
        run(QStringLiteral("gunzip"), {QStringLiteral("-c")}, gz, tmp.filePath(QStringLiteral("out")));
    });
    const QString copy = tmp.filePath(QStringLiteral("copy.sqlite"));
    const double sqliteBackup = benchsupport::BestOf3([&] {
        // Without this, later runs would back up over an existing database instead of into a new
        // file.
        QFile::remove(copy);
        // The dot command is one argument; the single quotes are for the sqlite3 shell's own
        // parsing and keep a path with spaces whole.
        run(QStringLiteral("sqlite3"), {company, QStringLiteral(".backup '%1'").arg(copy)}, QString(),
            QString());
    });
    std::printf("company file        %10.1f MB\n", double(size) / 1e6);
    std::printf("archive             %10.1f MB   gzip -1 %10.1f MB\n",
                double(QFileInfo(archive).size()) / 1e6, double(QFileInfo(gz).size()) / 1e6);
    // 300 ms against 200 ms prints 1.50, within the aim. The aims are only printed: a higher ratio
    // leaves the exit code at 0.
    std::printf("backup              %10.1f ms   gzip -1 %10.1f ms   ratio %.2f (aim <= 2)\n", backup, gzip,
                backup / gzip);
    std::printf("restore (extract)   %10.1f ms   gunzip  %10.1f ms   ratio %.2f (aim <= 2)\n", restore,
                gunzip, restore / gunzip);
    std::printf("sqlite3 .backup     %10.1f ms\n", sqliteBackup);
    return 0;
}
