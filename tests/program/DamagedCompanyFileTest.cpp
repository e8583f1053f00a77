// A company file with damaged pages, opened as the user opens it: the open stays quick, the damage is said
// once soon after it, and nothing is written to the file while the user decides.

#include "FileMenuRebuild.h"
#include "UserBooks.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/SavePanel.h"
#include "core/base/AlertService.h"
#include "maintenance/Backup.h"
#include "maintenance/Squash.h"
#include "maintenance/Verify.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

QByteArray fileHash(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// One page of each table: the tables' names with their page numbers, from sqlite's page statistics.
QList<QPair<QString, int>> pagesOfTables(const QString& path, const QStringList& tables) {
    QList<QPair<QString, int>> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const QString& table : tables) {
        sqlite3_stmt* s = nullptr;
        const QByteArray name = table.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT max(pageno) FROM dbstat WHERE name = ?", -1, &s, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 1)
                out.push_back({table, sqlite3_column_int(s, 0)});
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// Noise over one page of each table; false when a table has no page of its own.
bool damagePagesOf(const QString& path, const QStringList& tables) {
    const auto pages = pagesOfTables(path, tables);
    QFile f(path);
    if (pages.size() != tables.size() || !f.open(QIODevice::ReadWrite))
        return false;
    for (const auto& [table, page] : pages) {
        QByteArray noise(4096, Qt::Uninitialized);
        QRandomGenerator(uint32_t(page)).fillRange(reinterpret_cast<quint32*>(noise.data()), 1024);
        if (!f.seek(qint64(page - 1) * 4096) || f.write(noise) != noise.size())
            return false;
    }
    return true;
}

// Tables the open reads none of: their damage shows only to a check of the whole file.
const QStringList kUnreadTables{QStringLiteral("ZRECONREPORTS"), QStringLiteral("ZVEHICLETRIPS"),
                                QStringLiteral("ZOLBTRANSACTIONS"), QStringLiteral("ZW2ADJUSTBLOBS"),
                                QStringLiteral("ZFORMTEMPLATE")};

using programtest::turn;

class DamagedCompanyFileTest : public usertest::UserBooks {};

TEST_F(DamagedCompanyFileTest, DamageIsSaidSoonAfterTheOpenAndNothingIsWrittenToTheFile) {
    record(2, bank, vendor, {{expense, 0, 0, 4500}});
    const QString path = companyFile();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    ASSERT_FALSE(TFCompanyFileDoc::currentCompanyDoc());

    ASSERT_TRUE(damagePagesOf(path, kUnreadTables));
    alerts.shown.clear();

    QElapsedTimer sinceOpen;
    sinceOpen.start();
    program.delegate().applicationOpenFile(path);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc) << "the damaged file opens";
    auto damageSaid = [&] {
        int n = 0;
        for (const AlertRequest& a : alerts.shown)
            n += a.message == QStringLiteral("The company file \"Acme.tf2012\" is damaged.") ? 1 : 0;
        return n;
    };
    // The whole-file check runs behind the open; how soon it says the damage depends on the machine.
    while (damageSaid() == 0 && sinceOpen.elapsed() < 60000)
        QTest::qWait(20);
    ASSERT_EQ(damageSaid(), 1) << "said once, after the open";
    const AlertRequest said =
        *std::find_if(alerts.shown.begin(), alerts.shown.end(),
                      [](const AlertRequest& a) { return a.message.contains(QStringLiteral("is damaged")); });
    EXPECT_TRUE(said.informativeText.contains(QStringLiteral("Rebuild Company Data")));
    EXPECT_TRUE(said.informativeText.contains(QStringLiteral("restore the company from a backup")));
    // The open's own writes went before the check ended; from the message on, nothing reaches the file.
    const QByteArray whenSaid = fileHash(path);

    // What the user does next writes nothing and says the damage no second time: a new account is refused,
    // Verify reads the file and finds the damage, and the company closes.
    EXPECT_EQ(addAccount("Petty Cash", 0), 0);
    ASSERT_TRUE(doc->store()->writesBlocked());
    ASSERT_TRUE(DoMenuCommand(408, nullptr));
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_EQ(damageSaid(), 1);
    EXPECT_TRUE(std::any_of(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return a.informativeText.contains(QStringLiteral("is damaged. Rebuild Company Data may mend it"));
    })) << "Verify reports the damage";
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    EXPECT_EQ(fileHash(path), whenSaid);
}

// Rebuild with every answer its default: the backup it makes first copies the damaged file as it is, under
// a name that says so and never over the last sound backup, while the company stays open; then the rebuild
// runs on it.
TEST_F(DamagedCompanyFileTest, RebuildBacksTheDamagedFileUpAsItIsAndThenRuns) {
    record(2, bank, vendor, {{expense, 0, 0, 4500}});
    const QString path = companyFile();
    const QString sound = QFileInfo(path).dir().filePath(QStringLiteral("Acme.tfmb"));
    auto fileCommand = [this](const char* name) {
        Q_EMIT main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"))->aboutToShow();
        QAction* action = main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_TRUE(action && action->isEnabled()) << name;
        return action;
    };
    QStringList proposed;
    const programtest::SavePanelsSaved panels(
        [&proposed](QFileDialog& panel) { proposed << panel.selectedFiles().value(0); });
    // A sound backup first, where the next one is proposed.
    PrefGetPref()->setLastBackupDDF(DDFFromNSURL(QUrl::fromLocalFile(QFileInfo(path).absolutePath())));
    fileCommand("command326")->trigger();
    turn();
    ASSERT_EQ(proposed, QStringList{sound});
    const QByteArray soundBackup = fileHash(sound);
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    ASSERT_TRUE(damagePagesOf(path, kUnreadTables));
    program.delegate().applicationOpenFile(path);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(QTest::qWaitFor([doc] { return doc->store()->writesBlocked(); }, 10000)) << "damage found";
    const QByteArray damaged = fileHash(path);
    // The backup runs while the damaged company is still open; the salvage after it puts a new file in
    // its place and opens that.
    bool openAtBackup = false;
    const std::function<void(QFileDialog&)> savePanel = [&proposed, &openAtBackup, doc](QFileDialog& panel) {
        openAtBackup = TFCompanyFileDoc::currentCompanyDoc() == doc;
        proposed << panel.selectedFiles().value(0);
        panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Save)
            ->click();
    };
    TFSavePanelHelper::setRunObserver(savePanel);

    maintenance::VerifyServices& services = maintenance::verifyServices();
    const auto compare = services.compareYTDEmpBal;
    bool rebuilt = false;
    services.compareYTDEmpBal = [&](store::TFCoreDataAccess& connection, bool fix) {
        rebuilt = rebuilt || fix;
        return compare ? compare(connection, fix) : false;
    };
    alerts.shown.clear();
    proposed.clear();
    fileCommand("command235")->trigger();
    for (int i = 0; i < 5; ++i)
        turn();
    services.compareYTDEmpBal = compare;

    const QString copy = QFileInfo(path).dir().filePath(QStringLiteral("Acme (damaged).tfmb"));
    EXPECT_EQ(proposed, QStringList{copy});
    EXPECT_EQ(fileHash(sound), soundBackup) << "the sound backup stays";
    ASSERT_TRUE(isSquashFile(copy));
    EXPECT_TRUE(std::any_of(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return (a.message + a.informativeText).contains(QStringLiteral("damaged company file was backed up"));
    })) << alertTexts().toStdString();
    EXPECT_FALSE(std::any_of(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return (a.message + a.informativeText).contains(QStringLiteral("The backup was not made"));
    })) << alertTexts().toStdString();
    EXPECT_TRUE(openAtBackup) << "the backup leaves the company open";
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << "a company is open after the rebuild";
    EXPECT_TRUE(rebuilt) << "the rebuild ran";
    alerts.shown.clear();

    // The copy is the damaged file byte for byte, as it was when the damage was found.
    const QString out = dir.filePath(QStringLiteral("out.tf2012"));
    QFile(out).open(QIODevice::WriteOnly);
    QString reason;
    ASSERT_TRUE(ExtractArchiveTo(copy, out, &reason)) << reason.toStdString();
    EXPECT_EQ(fileHash(out), damaged);
    EXPECT_FALSE(StoreFileIsSound(out));
}

// The backup a rebuild makes of a damaged file is proposed beside its own company, under a name no file there
// has, whatever folder the last backup went to (another company's damaged copy may lie there under the same
// name); its message says the folder.
TEST_F(DamagedCompanyFileTest, TheRebuildsBackupIsProposedBesideItsOwnCompany) {
    record(2, bank, vendor, {{expense, 0, 0, 4500}});
    const QString path = companyFile();
    const QDir folder = QFileInfo(path).dir();
    ASSERT_TRUE(folder.mkdir(QStringLiteral("backups")));
    const QString backups = folder.filePath(QStringLiteral("backups"));
    auto fileCommand = [this](const char* name) {
        Q_EMIT main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"))->aboutToShow();
        QAction* action = main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_TRUE(action && action->isEnabled()) << name;
        return action;
    };
    QStringList proposed;
    QString saveAs = QDir(backups).filePath(QStringLiteral("Acme.tfmb"));
    const programtest::SavePanelsSaved panels([&](QFileDialog& panel) {
        proposed << panel.selectedFiles().value(0);
        panel.selectFile(saveAs);
    });
    // The last backup, sound, in a folder of its own; and a damaged copy made before, beside the company.
    PrefGetPref()->setLastBackupDDF(DDFFromNSURL(QUrl::fromLocalFile(backups)));
    fileCommand("command326")->trigger();
    turn();
    ASSERT_TRUE(QFileInfo::exists(saveAs)) << alertTexts().toStdString();
    const QString earlier = folder.filePath(QStringLiteral("Acme (damaged).tfmb"));
    ASSERT_TRUE(QFile::copy(saveAs, earlier));
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    ASSERT_TRUE(damagePagesOf(path, kUnreadTables));
    program.delegate().applicationOpenFile(path);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(QTest::qWaitFor([doc] { return doc->store()->writesBlocked(); }, 10000)) << "damage found";
    alerts.shown.clear();
    proposed.clear();
    saveAs.clear();
    fileCommand("command235")->trigger();
    for (int i = 0; i < 5; ++i)
        turn();
    const QString copy = folder.filePath(QStringLiteral("Acme (damaged 2).tfmb"));
    EXPECT_EQ(proposed, QStringList{copy});
    EXPECT_TRUE(QFileInfo::exists(copy)) << alertTexts().toStdString();
    const auto said = std::find_if(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return (a.message + a.informativeText).contains(QStringLiteral("damaged company file was backed up"));
    });
    ASSERT_NE(said, alerts.shown.end()) << alertTexts().toStdString();
    EXPECT_TRUE((said->message + said->informativeText)
                    .contains(QStringLiteral("\"Acme (damaged 2).tfmb\" in the folder \"%1\"")
                                  .arg(QDir::toNativeSeparators(folder.absolutePath()))))
        << alertTexts().toStdString();
}

} // namespace
