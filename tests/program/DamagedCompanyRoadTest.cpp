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
#include "core/base/SystemMetrics.h"
#include "maintenance/Backup.h"
#include "maintenance/Verify.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>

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

} // namespace
