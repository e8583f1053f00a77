// The ways out of a damaged company file, taken through the File menu of the started program: Rebuild
// salvages the file and the company goes on with every row the damaged pages did not take; a rebuild that
// could not mend the file leaves it closed to writes; a file too damaged to open gives a rebuilt copy; a
// restore refuses a backup that holds a damaged file.

#include "FileMenuRebuild.h"
#include "UserBooks.h"

#include "../support/SaidNumbers.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/ui/SavePanel.h"
#include "core/base/AlertService.h"
#include "core/base/DebugLog.h"
#include "core/base/SystemMetrics.h"
#include "maintenance/Backup.h"
#include "maintenance/Verify.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using programtest::turn;

// Every row of a table by its key, each as SQLite quotes its values.
std::map<qint64, QString> rowsOf(const QString& path, const QString& table) {
    std::map<qint64, QString> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT * FROM " + table.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QString row;
            for (int i = 0; i < n; ++i)
                row += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))) + u'|';
            out[sqlite3_column_int64(s, 0)] = row;
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

qint64 columnOf(const QString& path, const QString& table, const QString& column, qint64 key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    qint64 value = -1;
    const QByteArray sql = "SELECT " + column.toUtf8() + " FROM " + table.toUtf8() + " WHERE Z_PK = ?";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(s, 1, key);
        if (sqlite3_step(s) == SQLITE_ROW)
            value = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

// A column of every row of a table, by the row's key.
std::map<qint64, qint64> columnByKey(const QString& path, const QString& table, const QString& column) {
    std::map<qint64, qint64> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT Z_PK, " + column.toUtf8() + " FROM " + table.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out[sqlite3_column_int64(s, 0)] = sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The keys of `keys` that a lookup of their own in the damaged file cannot read: the rows of the damaged
// page, found without any walk over the table.
QSet<qint64> unreadable(const QString& path, const QString& table, const std::map<qint64, QString>& keys) {
    QSet<qint64> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT * FROM " + table.toUtf8() + " WHERE Z_PK = ?";
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    for (const auto& [key, row] : keys) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, key);
        if (sqlite3_step(s) != SQLITE_ROW)
            out.insert(key);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// A leaf page of the table that is not its only page, with its row count.
std::pair<int, int> leafOf(const QString& path, const QString& table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::pair<int, int> out{0, 0};
    if (sqlite3_prepare_v2(
            db,
            "SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' AND path <> '/' "
            "ORDER BY path DESC LIMIT 1",
            -1, &s, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            out = {sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)};
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

int rootOf(const QString& path, const QString& table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    int page = 0;
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &s, nullptr) ==
        SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            page = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return page;
}

void spoil(const QString& path, int page) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator(uint32_t(page)).fillRange(reinterpret_cast<quint32*>(noise.data()), 1024);
    ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
    ASSERT_EQ(f.write(noise), noise.size());
}

QByteArray fileHash(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// The columns of a row that hold no value.
QStringList nullColumns(const QString& path, const QString& table, qint64 key) {
    QStringList out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT * FROM " + table.toUtf8() + " WHERE Z_PK = ?";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(s, 1, key);
        if (sqlite3_step(s) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                if (sqlite3_column_type(s, i) == SQLITE_NULL)
                    out << QString::fromUtf8(sqlite3_column_name(s, i));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// The bytes this process has read through the system's reads so far.
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Writes to a rebuild's copy (a file named as the copies a salvage writes) fail as on a full disk once the
// copy would pass a few pages, over SQLite's own file system, while it lives.
class FullDiskForCopies {
public:
    FullDiskForCopies() {
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.zName = "tf-full-disk";
        m_vfs.xOpen = &FullDiskForCopies::open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FullDiskForCopies() {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_base, 1);
    }
    FullDiskForCopies(const FullDiskForCopies&) = delete;
    FullDiskForCopies& operator=(const FullDiskForCopies&) = delete;

private:
    // A copy's file and its journal have methods of their own (the journal's take no locks): each kind keeps
    // its own wrapped table, so that the copy is still unlocked and closed by its own methods.
    struct Wrapped {
        const sqlite3_io_methods* base;
        sqlite3_io_methods methods;
    };
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        const int rc = s_base->xOpen(s_base, name, file, flags, outFlags);
        if (rc == SQLITE_OK && name && QByteArray(name).contains(".salvage") && file->pMethods) {
            const std::lock_guard<std::mutex> lock(s_mutex);
            auto found = std::find_if(s_wrapped.begin(), s_wrapped.end(),
                                      [&](const auto& w) { return w->base == file->pMethods; });
            if (found == s_wrapped.end()) {
                auto w = std::make_unique<Wrapped>(Wrapped{file->pMethods, *file->pMethods});
                w->methods.xWrite = &FullDiskForCopies::write;
                found = s_wrapped.insert(s_wrapped.end(), std::move(w));
            }
            file->pMethods = &(*found)->methods;
        }
        return rc;
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        constexpr sqlite3_int64 kRoom = 16 * 4096;
        if (offset + amount > kRoom)
            return SQLITE_FULL;
        const sqlite3_io_methods* base = nullptr;
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            for (const auto& w : s_wrapped)
                if (&w->methods == file->pMethods)
                    base = w->base;
        }
        return base->xWrite(file, data, amount, offset);
    }
    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_base = nullptr;
    static inline std::mutex s_mutex;
    // Kept for the process: a file may outlive the file system's registration.
    static inline std::vector<std::unique_ptr<Wrapped>> s_wrapped;
};

// The tables whose pages are damaged, with what the user calls their rows.
const QStringList kTables{QStringLiteral("ZMASTERS"), QStringLiteral("ZTARGS"), QStringLiteral("ZNAMES"),
                          QStringLiteral("ZITEMS"), QStringLiteral("ZACCOUNTS")};

class DamagedCompanyRoadTest : public usertest::UserBooks {
protected:
    void TearDown() override {
        SetModifierSource({});
        TFSavePanelHelper::setRunObserver({});
        UserBooks::TearDown();
    }

    // A company of several pages in each table: names, items, accounts and transactions.
    void fillBooks() {
        for (int i = 0; i < 40; ++i) {
            ASSERT_GT(addName(1, QStringLiteral("Supplier %1 of paper and ink").arg(i).toLatin1().constData(),
                              "77 Harbour Road, Suite 12"),
                      0);
            Item item;
            item.type = 0;
            item.name = QStringLiteral("Service %1").arg(i);
            item.postAccnt = income;
            item.salesPrice = RecordAmounts::make(DollarType(100 + i, 0, true));
            ASSERT_GT(write(gpItemList(), 0, item), 0);
        }
        for (int i = 0; i < 150; ++i)
            ASSERT_GT(addAccount(QStringLiteral("Project Expense %1").arg(i).toLatin1().constData(), 12), 0);
        for (int i = 0; i < 120; ++i)
            record(2, bank, vendor, {{expense, 0, 0, 1000 + i}, {expense, 0, 0, 250}});
    }

    // Damages one page of each table (after closing the company, or under it while it is open, as a failing
    // disk does); what each table held before and which of its rows the damage takes.
    void damageFile(bool closeFirst, bool withMetadata = false) {
        const QString path = companyFile();
        if (closeFirst) {
            ASSERT_TRUE(QueryCloseSystem(false, false, false));
            turn();
            ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
        } else if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc()) {
            // As a disk fails well after the open: its check has answered and what the open held is written.
            const std::shared_ptr<store::Store> s = doc->store();
            QElapsedTimer waited;
            waited.start();
            while ((s->backgroundCheckRunning() || s->holdsOpenWrites()) && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_FALSE(s->backgroundCheckRunning() || s->holdsOpenWrites())
                << "the open's check did not answer";
        }
        for (const QString& table : kTables) {
            before[table] = rowsOf(path, table);
            const auto [page, cells] = leafOf(path, table);
            ASSERT_GT(page, 0) << table.toStdString() << " has one page only";
            pages.push_back(page);
        }
        for (const auto& [key, row] : before[QStringLiteral("ZMASTERS")])
            numbers[key] = columnOf(path, QStringLiteral("ZMASTERS"), QStringLiteral("ZTRANSNUM"), key);
        headers = columnByKey(path, QStringLiteral("ZTARGS"), QStringLiteral("ZMASTERMO"));
        for (int page : pages)
            spoil(path, page);
        if (withMetadata)
            spoil(path, rootOf(path, QStringLiteral("Z_METADATA")));
        for (const QString& table : kTables) {
            lost[table] = unreadable(path, table, before[table]);
            ASSERT_FALSE(lost[table].isEmpty()) << table.toStdString();
            ASSERT_LT(lost[table].size(), qsizetype(before[table].size())) << table.toStdString();
        }
        alerts.shown.clear();
    }

    std::string failShownText() const {
        QString all;
        for (const AlertRequest& a : alerts.shown)
            all += a.message + QStringLiteral(" / ") + programtest::wholeText(a) + u'\n';
        return all.toStdString();
    }
    bool shown(const QString& text) const {
        return std::any_of(alerts.shown.begin(), alerts.shown.end(), [&](const AlertRequest& a) {
            return a.message.contains(text) || programtest::wholeText(a).contains(text);
        });
    }
    QString shownWith(const QString& text) const {
        for (const AlertRequest& a : alerts.shown)
            if (a.message.contains(text) || programtest::wholeText(a).contains(text))
                return a.message + u' ' + programtest::wholeText(a);
        return QString();
    }

    QAction* fileCommand(const char* name) { return programtest::fileCommand(main(), name); }
    void rebuildFromTheMenu() { programtest::rebuildFromTheMenu(main(), alerts); }

    // A session that ended without its clean close: the file's change counter moved on since the mark, so
    // that the open checks the file whole and refuses its damage.
    void endWithoutCleanClose() {
        QFile f(companyFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(24));
        QByteArray counter = f.read(4);
        counter[3] = char(counter[3] + 1);
        ASSERT_TRUE(f.seek(24));
        f.write(counter);
    }
    // Opens the closed company's file, refused as damaged, and answers its offer with "Rebuild a copy".
    void openAndRebuildACopy() {
        alerts.answer(1); // Rebuild a copy
        program.delegate().applicationOpenFile(companyFile());
        for (int i = 0; i < 3; ++i)
            turn();
    }
    // The company's files, hidden ones too, but for the open company's lock.
    QStringList folder() const {
        QStringList files = QDir(dir.path())
                                .entryList({QStringLiteral("Acme*"), QStringLiteral(".Acme*")},
                                           QDir::Files | QDir::Hidden | QDir::System);
        files.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); });
        return files;
    }

    // The open company holds every row the damaged pages did not take, and the message names the loss.
    void expectEverythingElse(const QString& path) {
        for (const QString& table : kTables) {
            const std::map<qint64, QString> now = rowsOf(path, table);
            for (const auto& [key, row] : before[table]) {
                if (lost[table].contains(key)) {
                    EXPECT_FALSE(now.count(key)) << table.toStdString() << " " << key;
                } else if (table != QStringLiteral("ZTARGS")) {
                    // A line of a lost transaction goes with it in the rebuild's checks.
                    EXPECT_TRUE(now.count(key)) << table.toStdString() << " keeps " << key;
                }
            }
        }
        const QString said = shownWith(QStringLiteral("What the damaged pages held is lost"));
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.contains(
            QStringLiteral("%1 transactions (numbers").arg(lost[QStringLiteral("ZMASTERS")].size())))
            << said.toStdString();
        for (qint64 key : lost[QStringLiteral("ZMASTERS")])
            EXPECT_TRUE(testsupport::numbersSaid(said).contains(numbers[key])) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("%1 names").arg(lost[QStringLiteral("ZNAMES")].size())));
        EXPECT_TRUE(said.contains(QStringLiteral("%1 items").arg(lost[QStringLiteral("ZITEMS")].size())));
        EXPECT_TRUE(
            said.contains(QStringLiteral("%1 accounts").arg(lost[QStringLiteral("ZACCOUNTS")].size())));
        store::Error found;
        EXPECT_TRUE(store::Store::checkWholeFile(
            path, [] { return false; }, &found))
            << found.description().toStdString();
        // The company takes new work again.
        EXPECT_GT(addAccount("Petty Cash", 0), 0);
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(doc);
        EXPECT_FALSE(doc->store()->writesBlocked());
    }

    std::map<QString, std::map<qint64, QString>> before;
    std::map<QString, QSet<qint64>> lost;
    std::map<qint64, qint64> numbers;
    std::map<qint64, qint64> headers; // each line's transaction
    QList<int> pages;
};

// Rebuild mends page damage: the damaged file is kept beside the salvaged one, which takes its place.
TEST_F(DamagedCompanyRoadTest, RebuildSalvagesTheRowsTheDamagedPagesDidNotTake) {
    fillBooks();
    damageFile(false);
    rebuildFromTheMenu();
    EXPECT_TRUE(shown(QStringLiteral("has been rebuilt"))) << failShownText();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->store()->path(), companyFile());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Acme (damaged).tf2012"))));
    EXPECT_FALSE(QFileInfo::exists(companyFile() + QStringLiteral("-journal")));
    expectEverythingElse(companyFile());
}

// The rebuild's checks run while the pages are checked: what they would mend in the damaged file is given
// up, the file kept beside the salvaged one is as the damage left it, and the checks mend the salvaged one.
TEST_F(DamagedCompanyRoadTest, RebuildWritesNothingToTheDamagedFileAndMendsTheSalvagedOne) {
    fillBooks();
    const QByteArray dangling =
        "SELECT COUNT(*) FROM ZACCOUNTS WHERE ZPARENTMO IS NOT NULL AND ZPARENTMO NOT IN "
        "(SELECT Z_PK FROM ZACCOUNTS)";
    store::Error error;
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->exec(
        "UPDATE ZACCOUNTS SET ZPARENTMO = 900001", &error))
        << error.description().toStdString();
    damageFile(false);
    const QByteArray damaged = fileHash(companyFile());
    rebuildFromTheMenu();
    EXPECT_TRUE(shown(QStringLiteral("has been rebuilt"))) << failShownText();
    const QString aside = dir.filePath(QStringLiteral("Acme (damaged).tf2012"));
    EXPECT_EQ(fileHash(aside), damaged) << "the damaged file was written";
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    {
        store::Store::Stmt s = TFCompanyFileDoc::currentCompanyDoc()->store()->prepare(dangling, &error);
        ASSERT_TRUE(s && sqlite3_step(s.get()) == SQLITE_ROW) << error.description().toStdString();
        EXPECT_EQ(sqlite3_column_int(s.get(), 0), 0) << "accounts whose parent is not there";
    }
    expectEverythingElse(companyFile());
}

// A rebuild that could not mend the file leaves it closed to writes: what the user types next is refused,
// not lost at the next open.
TEST_F(DamagedCompanyRoadTest, RebuildThatCouldNotMendLeavesWritesBlocked) {
    fillBooks();
    damageFile(false, true);
    const QByteArray whenSaid = fileHash(companyFile());
    rebuildFromTheMenu();
    EXPECT_TRUE(shown(QStringLiteral("The rebuild could not mend it"))) << failShownText();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(addAccount("Petty Cash", 0), 0) << "a save after the failed rebuild";
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->writesBlocked());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    EXPECT_EQ(fileHash(companyFile()), whenSaid);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Acme (damaged).tf2012"))));
}

// A damaged file that was not closed cleanly is refused at the open; the refusal rebuilds a copy beside it.
TEST_F(DamagedCompanyRoadTest, AFileRefusedAsDamagedGivesARebuiltCopy) {
    fillBooks();
    damageFile(true);
    // A session that ended without its clean close: the file's change counter moved on since the mark.
    {
        QFile f(companyFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(24));
        QByteArray counter = f.read(4);
        counter[3] = char(counter[3] + 1);
        ASSERT_TRUE(f.seek(24));
        f.write(counter);
    }
    const QByteArray damagedBytes = fileHash(companyFile());
    // Lines the damage left without their transaction: the copy holds them until the rebuild's checks run.
    QSet<qint64> orphans;
    for (const auto& [line, header] : headers)
        if (!lost[QStringLiteral("ZTARGS")].contains(line) &&
            lost[QStringLiteral("ZMASTERS")].contains(header))
            orphans.insert(line);
    ASSERT_FALSE(orphans.isEmpty());
    alerts.answer(1); // Rebuild a copy
    program.delegate().applicationOpenFile(companyFile());
    for (int i = 0; i < 3; ++i)
        turn();
    const QString refusal = shownWith(QStringLiteral("cannot be opened safely"));
    ASSERT_FALSE(refusal.isEmpty());
    const auto offer = std::find_if(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return a.message.contains(QStringLiteral("cannot be opened safely"));
    });
    EXPECT_TRUE(offer->buttons.contains(QStringLiteral("Rebuild a copy")));
    EXPECT_TRUE(offer->buttons.contains(QStringLiteral("Open a backup")));
    const QString copy = dir.filePath(QStringLiteral("Acme (rebuilt).tf2012"));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << failShownText();
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->store()->path(), copy);
    EXPECT_EQ(fileHash(companyFile()), damagedBytes) << "the damaged file stays as it was";
    // The rebuild's checks ran on the copy before the user was told: what the lost rows left broken is
    // mended, and a verify of the copy finds nothing more.
    const std::map<qint64, QString> lines = rowsOf(copy, QStringLiteral("ZTARGS"));
    for (qint64 line : orphans)
        EXPECT_FALSE(lines.count(line)) << "a line of a lost transaction: " << line;
    EXPECT_TRUE(
        shownWith(QStringLiteral("was rebuilt into")).contains(QStringLiteral("Rebuild has completed.")))
        << failShownText();
    expectEverythingElse(copy);
    alerts.shown.clear();
    maintenance::TFVerify verify;
    EXPECT_TRUE(verify.VerifyData(false, true)) << failShownText();
}

// A restore refuses a backup whose company file is damaged and names the backup's date; the open company
// and its file stay as they were.
TEST_F(DamagedCompanyRoadTest, RestoreRefusesABackupOfADamagedFile) {
    fillBooks();
    const QString path = companyFile();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    const QString damaged = dir.filePath(QStringLiteral("Old.tf2012"));
    ASSERT_TRUE(QFile::copy(path, damaged));
    for (const QString& table : kTables)
        spoil(damaged, leafOf(path, table).first);
    const QString archive = dir.filePath(QStringLiteral("Old.tfmb"));
    SetClosedCompanyFile(damaged);
    ASSERT_TRUE(DoBackup(true, nullptr, false, QString(), 0, false, true, archive));
    SetClosedCompanyFile(QString());
    const QDateTime made(QDate(2026, 11, 3), QTime(9, 30));
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(made, QFileDevice::FileModificationTime));
    }
    program.delegate().applicationOpenFile(path);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    const std::map<qint64, QString> names = rowsOf(path, QStringLiteral("ZNAMES"));
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    program.delegate().applicationOpenFile(path);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    alerts.shown.clear();

    // File > Restore: the archive chosen in its panel, then the open company's own file as where it goes.
    std::deque<QString> answers{archive};
    const BackupPanels saved = backupPanels();
    int asked = 0;
    backupPanels().save = [&](const BackupPanelRequest&) {
        ++asked;
        return path;
    };
    TFSavePanelHelper::setRunObserver([&answers](QFileDialog& panel) {
        if (answers.empty()) {
            panel.reject();
            return;
        }
        const QString answer = answers.front();
        answers.pop_front();
        panel.setDirectory(QFileInfo(answer).absolutePath());
        panel.selectFile(QFileInfo(answer).fileName());
        auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        const auto which =
            panel.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save;
        ASSERT_TRUE(box && box->button(which));
        box->button(which)->click();
    });
    QAction* restore = fileCommand("restoreFileFromDisk");
    ASSERT_TRUE(restore && restore->isEnabled());
    restore->trigger();
    for (int i = 0; i < 5; ++i)
        turn();
    backupPanels() = saved;
    EXPECT_EQ(asked, 1);
    const QString said = shownWith(QStringLiteral("is damaged"));
    EXPECT_TRUE(said.contains(QStringLiteral("November 3, 2026"))) << failShownText();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->store()->path(), path);
    EXPECT_EQ(rowsOf(path, QStringLiteral("ZNAMES")), names);
    store::Error found;
    EXPECT_TRUE(store::Store::checkWholeFile(
        path, [] { return false; }, &found));
}

// Every long message of the road (a rebuild's of a sound company whose balances it made again, a rebuild's of
// a damaged file, the rebuilt copy's of a file refused at the open) fits a 1,280 x 800 screen with its
// summary first: the file's state, what was lost, what to do. The lists (every balance, every number) are
// in its scrolled details area, and in the log whole.
TEST_F(DamagedCompanyRoadTest, EveryLongMessageOfTheRoadFitsASmallScreenWithItsSummaryFirst) {
    fillBooks();
    const QString sound = dir.filePath(QStringLiteral("sound.tf2012"));
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    ASSERT_TRUE(QFile::copy(companyFile(), sound));
    enum Road { Sound, Damaged, Refused };
    const struct {
        const char* what;
        const char* message;
        Road road;
    } roads[] = {
        {"rebuild of a sound company", "Rebuild has completed", Sound},
        {"rebuild of a damaged company", "has been rebuilt", Damaged},
        {"a damaged file refused at the open", "was rebuilt into", Refused},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        for (const QString& name : QDir(dir.path())
                                       .entryList({QStringLiteral("Acme*"), QStringLiteral(".Acme*")},
                                                  QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(name));
        ASSERT_TRUE(QFile::copy(sound, companyFile()));
        program.delegate().applicationOpenFile(companyFile());
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        // Every account's stored balance wrong: the rebuild's checks make each one again, and say so.
        store::Error error;
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->exec(
            "UPDATE ZACCOUNTS SET ZENDINGBAL = '123.45'", &error))
            << error.description().toStdString();
        if (road.road != Sound)
            damageFile(road.road == Refused);
        if (road.road == Refused)
            endWithoutCleanClose();
        alerts.shown.clear();
        QStringList logged;
        const ConsoleSink previous = SetConsoleSink([&logged](const QString& text) { logged << text; });
        programtest::LongMessagesShown boxes(alerts, QString::fromLatin1(road.message),
                                             QStringLiteral("rebuild_message_%1").arg(int(road.road)));
        if (road.road == Refused)
            openAndRebuildACopy();
        else
            rebuildFromTheMenu();
        SetConsoleSink(previous);
        ASSERT_EQ(boxes.seen.size(), 1) << failShownText();
        const auto& seen = boxes.seen.front();
        const QRect screen(0, 0, 1280, 800);
        for (const QRect& at : {seen.box, seen.withDetails}) {
            EXPECT_LE(at.width(), screen.width());
            EXPECT_LE(at.height(), screen.height());
            EXPECT_GE(at.top(), 0) << "its top above the screen's";
        }
        EXPECT_TRUE(seen.detailsScrolled) << "the details do not need their scroll bar";
        // The summary names no balance and no number; the details and the log have every one.
        EXPECT_FALSE(seen.summary.contains(QStringLiteral("(was "))) << seen.summary.toStdString();
        EXPECT_FALSE(seen.summary.contains(QStringLiteral("numbers"))) << seen.summary.toStdString();
        const QString log = logged.join(u'\n');
        const QString balance = QStringLiteral(" (was 123.45)");
        EXPECT_GE(seen.details.count(balance), 100) << seen.details.toStdString();
        EXPECT_GE(log.count(balance), 100);
        if (road.road == Sound) {
            EXPECT_TRUE(seen.summary.startsWith(
                QStringLiteral("Rebuild has completed. The rebuild's checks changed")))
                << seen.summary.toStdString();
        } else {
            EXPECT_TRUE(seen.summary.startsWith(QStringLiteral("What the damaged pages held is lost: ")))
                << seen.summary.toStdString();
            EXPECT_TRUE(seen.summary.contains(
                QStringLiteral("%1 transactions, ").arg(lost[QStringLiteral("ZMASTERS")].size())))
                << seen.summary.toStdString();
            EXPECT_TRUE(seen.summary.contains(QStringLiteral("The damaged file")))
                << seen.summary.toStdString();
            for (qint64 key : lost[QStringLiteral("ZMASTERS")])
                EXPECT_TRUE(testsupport::numbersSaid(seen.details).contains(numbers[key]))
                    << seen.details.toStdString();
        }
        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        lost.clear(), before.clear(), numbers.clear(), pages.clear();
    }
}

// A rebuild ended half way (the program killed while it wrote the copy) leaves its copy under a name no open
// takes for a company: opened, it is refused and said; the next rebuild removes it and puts its own copy in
// place under the copy's name.
TEST_F(DamagedCompanyRoadTest, ACopyARebuildLeftHalfWrittenIsRefusedAndTheNextRebuildRemovesIt) {
    fillBooks();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    // What the ended rebuild left: a copy that SQLite reads as a company, and its journal; and what one
    // left when the first copy's name was taken.
    const QString staged = dir.filePath(QStringLiteral(".Acme (rebuilt).tf2012.salvage"));
    ASSERT_TRUE(QFile::copy(companyFile(), staged));
    ASSERT_TRUE(QFile::copy(companyFile(), dir.filePath(QStringLiteral(".Acme (rebuilt 2).tf2012.salvage"))));
    {
        QFile journal(staged + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    }
    alerts.shown.clear();
    program.delegate().applicationOpenFile(staged);
    for (int i = 0; i < 3; ++i)
        turn();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc()) << "the half-made copy opened as a company";
    EXPECT_FALSE(shownWith(QStringLiteral("a rebuild was still writing")).isEmpty()) << failShownText();

    program.delegate().applicationOpenFile(companyFile());
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    damageFile(true);
    endWithoutCleanClose();
    QStringList logged;
    const ConsoleSink previous = SetConsoleSink([&logged](const QString& text) { logged << text; });
    openAndRebuildACopy();
    SetConsoleSink(previous);
    const QString copy = dir.filePath(QStringLiteral("Acme (rebuilt).tf2012"));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << failShownText();
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->store()->path(), copy);
    EXPECT_EQ(folder(),
              QStringList({QStringLiteral("Acme (rebuilt).tf2012"), QStringLiteral("Acme.tf2012")}));
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("left unfinished was removed")))
        << logged.join(u'\n').toStdString();
    expectEverythingElse(copy);
}

// An item the rebuild mends (a count of sub-items it cannot have) is written whole: the texts it held none of
// (as an older file's items hold none) stay without a value, never turned into empty texts.
TEST_F(DamagedCompanyRoadTest, AnItemTheRebuildMendsKeepsNoValueWhereItHadNone) {
    fillBooks();
    const QString path = companyFile();
    // On the closed file, as the damage would be: the open company keeps its items in memory.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(
                      db,
                      "UPDATE ZITEMS SET ZSUBCOUNT = -1, ZDESC = NULL, ZPURCHASEDESC = NULL, ZTAXDISTRICT = "
                      "NULL, ZCUSTFIELDDATA0 = NULL, ZCUSTFIELDDATA1 = NULL, ZCUSTFIELDDATA2 = NULL, "
                      "ZCUSTFIELDDATA3 = NULL, ZCUSTFIELDDATA4 = NULL WHERE Z_PK IN (SELECT Z_PK FROM ZITEMS "
                      "WHERE ZNAME LIKE 'Service %' ORDER BY Z_PK LIMIT 3)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    program.delegate().applicationOpenFile(path);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << failShownText();
    std::map<qint64, QStringList> none;
    for (const auto& [item, count] : columnByKey(path, QStringLiteral("ZITEMS"), QStringLiteral("ZSUBCOUNT")))
        if (count == -1)
            none[item] = nullColumns(path, QStringLiteral("ZITEMS"), item);
    ASSERT_EQ(none.size(), 3u);
    rebuildFromTheMenu();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    for (const auto& [item, was] : none) {
        SCOPED_TRACE(item);
        EXPECT_EQ(columnOf(path, QStringLiteral("ZITEMS"), QStringLiteral("ZSUBCOUNT"), item), 0)
            << "the item was not mended";
        EXPECT_EQ(nullColumns(path, QStringLiteral("ZITEMS"), item).join(u' ').toStdString(),
                  was.join(u' ').toStdString());
    }
}

// A copy that cannot be written (a full disk) says so, and the advice that holds: room made, the file
// rebuilds, as nothing was written to it. The log has the write's own error, not what followed it.
TEST_F(DamagedCompanyRoadTest, ARebuildOnAFullDiskSaysTheDiskIsFull) {
    fillBooks();
    const QString sound = dir.filePath(QStringLiteral("sound.tf2012"));
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    ASSERT_TRUE(QFile::copy(companyFile(), sound));
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "a damaged file refused at the open" : "File > Rebuild of a damaged company");
        for (const QString& name : QDir(dir.path())
                                       .entryList({QStringLiteral("Acme*"), QStringLiteral(".Acme*")},
                                                  QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(name));
        ASSERT_TRUE(QFile::copy(sound, companyFile()));
        program.delegate().applicationOpenFile(companyFile());
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << failShownText();
        damageFile(refused);
        if (refused)
            endWithoutCleanClose();
        const QByteArray damaged = fileHash(companyFile());
        alerts.shown.clear();
        QStringList logged;
        const ConsoleSink previous = SetConsoleSink([&logged](const QString& text) { logged << text; });
        {
            const FullDiskForCopies full;
            if (refused)
                openAndRebuildACopy();
            else
                rebuildFromTheMenu();
        }
        SetConsoleSink(previous);
        const QString said = shownWith(QStringLiteral("the disk is full"));
        ASSERT_FALSE(said.isEmpty()) << failShownText();
        EXPECT_FALSE(said.contains(QStringLiteral("restore the company from a backup")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("has room"))) << said.toStdString();
        const QString log = logged.join(u'\n');
        EXPECT_TRUE(log.contains(QStringLiteral("database or disk is full"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("no such savepoint"))) << log.toStdString();
        EXPECT_EQ(fileHash(companyFile()), damaged);
        EXPECT_EQ(folder(), QStringList{QStringLiteral("Acme.tf2012")});
        if (TFCompanyFileDoc::currentCompanyDoc()) {
            ASSERT_TRUE(QueryCloseSystem(false, false, false));
            turn();
        }
        lost.clear(), before.clear(), numbers.clear(), pages.clear();
    }
}

// A large file of random bytes named as a company file is "not a company file", told from its first pages:
// the open never reads it whole.
TEST_F(DamagedCompanyRoadTest, AFileOfRandomBytesIsRefusedWithoutBeingReadWhole) {
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    const QString path = dir.filePath(QStringLiteral("Noise.tf2012"));
    constexpr qint64 kSize = qint64(64) << 20;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray noise(1 << 20, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (qint64 written = 0; written < kSize; written += noise.size()) {
            random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            ASSERT_EQ(f.write(noise), noise.size());
        }
    }
    alerts.shown.clear();
    const qint64 start = bytesRead();
    ASSERT_GE(start, 0);
    program.delegate().applicationOpenFile(path);
    for (int i = 0; i < 3; ++i)
        turn();
    const qint64 read = bytesRead() - start;
    EXPECT_FALSE(shownWith(QStringLiteral("is not a company file")).isEmpty()) << failShownText();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_LT(read, kSize / 4) << "bytes read";
}

} // namespace
