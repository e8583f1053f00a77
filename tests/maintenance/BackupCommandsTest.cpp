// Back up and restore through the program: File > Back Up..., File > Restore from Backup..., an archive
// opened as a document, the backups due on close, and the failures that must leave every file as it was.

#include "support/ProgramCompany.h"
#include "support/SchemaFixture.h"

#include "app/document/CompanyFiles.h"
#include "app/ui/SavePanel.h"
#include "core/base/Progress.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/Backup.h"
#include "maintenance/Squash.h"
#include "maintenance/SquashProc.h"
#include "payroll/items/EmpData.h"
#include "prefs/Prefs.h"
#include "setup/ui/PreferencesWindow.h"
#include "setup/ui/PrefsPaneSwitcher.h"
#include "store/Store.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "transactions/engine/TransServices.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <sqlite3.h>

#include <algorithm>
#include <deque>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace programtest;

namespace {

// Every table of a store file, row by row, as text.
std::map<std::string, std::vector<std::string>> Tables(const QString& path) {
    std::map<std::string, std::vector<std::string>> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return out;
    std::vector<std::string> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& name : names) {
        const std::string sql = "SELECT * FROM \"" + name + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        auto& rows = out[name];
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* v = sqlite3_column_blob(st, c);
                row.append(v ? std::string(static_cast<const char*>(v), size_t(sqlite3_column_bytes(st, c)))
                             : "<null>");
                row.push_back('\x1f');
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

bool HoldsText(const QString& path, const std::string& text) {
    for (const auto& [name, rows] : Tables(path))
        for (const std::string& row : rows)
            if (row.find(text) != std::string::npos)
                return true;
    return false;
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Press(QFileDialog& panel, QDialogButtonBox::StandardButton which) {
    auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(box && box->button(which));
    box->button(which)->click();
}

class BackupCommands : public ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        // Nothing of a user's own folders: the automatic backups go to the test's folder.
        backups = dir.filePath(QStringLiteral("Backups"));
        QDir().mkpath(backups);
        Prefs& p = *PrefGetPref();
        p.setAutoBackupURL(QUrl::fromLocalFile(backups));
        p.setAutoBackupPathChoosen(true);
        p.setAutoBackupOnClose(false);
        p.setRemindBackupOnClose(false);
        p.setLastBackupDDF(DDFFromNSURL(QUrl::fromLocalFile(dir.path())));
    }
    void TearDown() override {
        TFSavePanelHelper::setRunObserver({});
        SetBackupCallback({});
        ProgramCompany::TearDown();
    }
    // The panels that come up are answered in turn: a path typed and confirmed, or empty to cancel.
    void answerPanels(std::deque<QString> answers) {
        pending = std::move(answers);
        TFSavePanelHelper::setRunObserver([this](QFileDialog& panel) {
            panelsShown.push_back(panel.property("panelId").toString());
            proposedFiles.push_back(panel.selectedFiles().value(0));
            if (pending.empty() || pending.front().isEmpty()) {
                if (!pending.empty())
                    pending.pop_front();
                panel.reject();
                return;
            }
            const QString answer = pending.front();
            pending.pop_front();
            panel.setDirectory(QFileInfo(answer).absolutePath());
            // As the user's typing does: the name proposed and selected in the list gives way.
            panel.selectFile(QFileInfo(answer).fileName());
            Press(panel, panel.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                       : QDialogButtonBox::Save);
        });
    }
    QAction* fileCommand(const char* name) {
        QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        Q_EMIT file->aboutToShow();
        QAction* action = main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        return action;
    }
    // An automatic backup at every close, three kept, and three stand-ins for them holding their number.
    void keepThreeNumberedBackups() {
        Prefs& p = *PrefGetPref();
        p.setAutoBackupOnClose(true);
        p.setAutoBackupEveryNTimes(1);
        p.setAutoBackupSaveNFiles(3);
        for (int k = 1; k <= 3; ++k) {
            QFile f(QDir(backups).filePath(QStringLiteral("%1Acme.tfmb").arg(k)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(k));
        }
    }
    void expectNumberedBackupsAsWritten() {
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(Contents(QDir(backups).filePath(QStringLiteral("%1Acme.tfmb").arg(k))),
                      QByteArray::number(k));
    }
    void closeCompany() {
        ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
        turn();
    }
    void reopenCompany() {
        program.delegate().applicationOpenFile(companyFile());
        for (int i = 0; i < 4; ++i)
            turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    }
    bool shownText(const QString& text) const {
        for (const AlertRequest& a : alerts.shown)
            if ((a.message + a.informativeText).contains(text))
                return true;
        return false;
    }
    QString archive(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QString backups;
    std::deque<QString> pending;
    QStringList panelsShown;
    QStringList proposedFiles; // the file each panel proposed as it came up
};

TEST_F(BackupCommands, BackUpThenRestoreThroughTheFileMenu) {
    ASSERT_GT(addAccount("Checking", 0), 0);
    QAction* backUp = fileCommand("command326");
    ASSERT_TRUE(backUp);
    ASSERT_TRUE(backUp->isEnabled());
    answerPanels({archive("Acme.tfmb")});
    backUp->trigger();
    turn();
    EXPECT_EQ(panelsShown, QStringList{QStringLiteral("tfBK")});
    ASSERT_TRUE(isSquashFile(archive("Acme.tfmb")));
    EXPECT_TRUE(shownText(QStringLiteral("The backup is complete.")));
    // The company is open again, and the backup is recorded for the next one.
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(CurDataURL(), companyFile());
    EXPECT_EQ(NSURLFromDDF(PrefGetPref()->backupFile()).toLocalFile(), archive("Acme.tfmb"));
    QString proposed;
    TFScripting::Scope script;
    ASSERT_TRUE(GetBackupName(&proposed, QString(), false));
    EXPECT_EQ(proposed, archive("Acme.tfmb"));
}

// What payroll keeps in memory for the open company (the payroll item a timecard chose for a service item)
// goes into the backup, as the close would have written it.
TEST_F(BackupCommands, TheBackupTakesTheTimecardsPayrollItemsAlong) {
    Name worker(kNameEmployee);
    worker.name = QStringLiteral("Robin Park");
    const int16_t employee = write(gpNameList(), 0, worker);
    ASSERT_GT(employee, 0);
    store::TFCoreDataAccess& connection = TFCompanyFileDoc::currentCompanyDoc()->connection();
    TFPEmpType payroll;
    payroll.taxes = (payroll.taxes & ~0x30u) | 0x10u; // paid from timesheets, by the hour
    ASSERT_TRUE(TFPWriteEmpData(connection, &payroll, employee));
    Item design;
    design.name = QStringLiteral("Design");
    design.type = kItemTypeService;
    const int16_t service = write(gpItemList(), 0, design);
    ASSERT_GT(service, 0);
    TimeSetPayItemPreFill(&connection, employee, service, 9);

    answerPanels({archive("Acme.tfmb")});
    fileCommand("command326")->trigger();
    turn();
    ASSERT_TRUE(isSquashFile(archive("Acme.tfmb")));
    const QString out = archive("out.tf2012");
    QFile(out).open(QIODevice::WriteOnly);
    QString reason;
    ASSERT_TRUE(ExtractArchiveTo(archive("Acme.tfmb"), out, &reason)) << reason.toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(out).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ZSERVICEITEMRECNUM, ZRELATEDPAYITEM FROM ZITEMTOPAYITEMS", -1,
                                 &st, nullptr),
              SQLITE_OK);
    std::vector<std::pair<int, int>> mapped;
    while (sqlite3_step(st) == SQLITE_ROW)
        mapped.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_int(st, 1));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(mapped, (std::vector<std::pair<int, int>>{{service, 9}}));
}

TEST_F(BackupCommands, RestoreOpensTheRestoredCompany) {
    ASSERT_GT(addAccount("Checking", 0), 0);
    answerPanels({archive("Acme.tfmb")});
    fileCommand("command326")->trigger();
    turn();
    ASSERT_TRUE(QFileInfo::exists(archive("Acme.tfmb")));
    answerPanels({archive("Acme.tfmb"), dir.filePath(QStringLiteral("Acme restored"))});
    QAction* restore = fileCommand("restoreFileFromDisk");
    ASSERT_TRUE(restore);
    restore->trigger();
    for (int i = 0; i < 4; ++i)
        turn();
    EXPECT_EQ(panelsShown,
              (QStringList{QStringLiteral("tfBK"), QStringLiteral("tfRS"), QStringLiteral("tfRD")}));
    const QString restored = dir.filePath(QStringLiteral("Acme restored.tf2012"));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(CurDataURL(), restored);
    // The copy of the open company was marked as its close would have marked it: no check at the open.
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->wasClosedCleanly());
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    EXPECT_TRUE(StoreFileIsSound(restored));
    EXPECT_TRUE(HoldsText(restored, "Checking"));
}

// An archive of a 2009 edition's company file (schema 84) restores converted into a current company file.
TEST_F(BackupCommands, AnOlderEditionsArchiveRestoresConverted) {
    const QString older = dir.filePath(QStringLiteral("Old Books.tf2009"));
    schemafixture::Options options;
    options.version = 84;
    options.ownerPassword.clear();
    QString error;
    ASSERT_TRUE(schemafixture::write(older, options, &error)) << error.toStdString();
    SquashData data;
    data.squashing = true;
    data.sourceFile = older;
    data.squashFileSpec = archive("Old.tfmb");
    data.fileSize = uint32_t(QFileInfo(older).size());
    data.fileCount = 1;
    ASSERT_EQ(Squash(data, SquashProc, squash::kFileHeaderVersion), 0);
    ASSERT_TRUE(CommitArchive(data));
    const QByteArray before = Contents(older);

    answerPanels({archive("Old.tfmb"), dir.filePath(QStringLiteral("Old restored"))});
    QAction* restore = fileCommand("restoreFileFromDisk");
    ASSERT_TRUE(restore);
    restore->trigger();
    for (int i = 0; i < 6; ++i)
        turn();
    const QString restored = dir.filePath(QStringLiteral("Old restored.tf2012"));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(CurDataURL(), restored);
    std::vector<QString> accounts;
    for (const store::ObjectPtr& a : TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext()->fetch(
             store::FetchRequest(QStringLiteral("accounts"))))
        accounts.push_back(a->value(u"name").toString());
    for (const auto& [recNum, name] : schemafixture::accounts())
        EXPECT_NE(std::find(accounts.begin(), accounts.end(), name), accounts.end()) << name.toStdString();
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    EXPECT_TRUE(StoreFileIsSound(restored));
    // The archive and the file it came from are as they were, and nothing of the run is left beside them.
    EXPECT_EQ(Contents(older), before);
    EXPECT_TRUE(isSquashFile(archive("Old.tfmb")));
    EXPECT_TRUE(QDir(dir.path())
                    .entryList({QStringLiteral(".tfconvert-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}

TEST_F(BackupCommands, ArchiveOpenedAsADocumentIsRestored) {
    answerPanels({archive("Acme.tfmb")});
    fileCommand("command326")->trigger();
    turn();
    answerPanels({dir.filePath(QStringLiteral("From desktop"))});
    program.delegate().applicationOpenFile(archive("Acme.tfmb"));
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_EQ(CurDataURL(), dir.filePath(QStringLiteral("From desktop.tf2012")));
}

// The archive holds the closed file exactly: every table equal, and sound.
TEST_F(BackupCommands, RoundTripKeepsEveryTable) {
    ASSERT_GT(addAccount("Checking", 0), 0);
    ASSERT_GT(addAccount("Rent", 12), 0);
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    ASSERT_TRUE(CreateTFWinBackup(companyFile(), archive("Acme.tfb")));
    QFile::copy(companyFile(), archive("empty.tf2012"));
    const QString out = archive("out.tf2012");
    QFile(out).open(QIODevice::WriteOnly);
    QString reason;
    ASSERT_TRUE(ExtractArchiveTo(archive("Acme.tfb"), out, &reason)) << reason.toStdString();
    EXPECT_TRUE(StoreFileIsSound(out));
    EXPECT_EQ(Tables(out), Tables(companyFile()));
    EXPECT_FALSE(Tables(out).empty());
}

// A failing write leaves the older archive of that name; a cancelled progress window leaves none.
TEST_F(BackupCommands, FailedBackupsKeepTheOlderArchive) {
    const QString older = archive("Acme.tfmb");
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the older archive");
    }
    int64_t written = 0;
    SetBackupCallback([&written](int16_t op, SquashData& data, intptr_t a1, intptr_t a2) -> int64_t {
        if (op == kSqWrite && data.squashing) {
            written += reinterpret_cast<SquashIOBlock*>(a1)->count;
            if (written > 20000)
                return 1; // the disk is full
        }
        return SquashProc(op, data, a1, a2);
    });
    alerts.shown.clear();
    EXPECT_FALSE(DoBackup(false, nullptr, true, QString(), 0, false, true, older));
    EXPECT_EQ(Contents(older), QByteArray("the older archive"));
    EXPECT_TRUE(shownText(QStringLiteral("The backup was not made.")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".Acme.tfmb.*")}, QDir::Hidden | QDir::Files).size(),
              0);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());

    // The user cancels the progress window before the first read.
    SetBackupCallback([](int16_t op, SquashData& data, intptr_t a1, intptr_t a2) -> int64_t {
        if (op == kSqRead && data.squashing)
            TFWorking::sharedInstance().setUserAborted();
        return SquashProc(op, data, a1, a2);
    });
    const QString fresh = archive("Fresh.tfmb");
    EXPECT_FALSE(DoBackup(true, nullptr, true, QString(), 0, false, true, fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

// A restore from a damaged archive onto an existing file leaves that file byte for byte.
TEST_F(BackupCommands, FailedRestoreLeavesTheExistingFile) {
    answerPanels({archive("Acme.tfmb")});
    fileCommand("command326")->trigger();
    turn();
    // The archive is cut in the middle of its data.
    QByteArray cut = Contents(archive("Acme.tfmb"));
    cut.truncate(cut.size() / 2);
    {
        QFile f(archive("Cut.tfmb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cut);
    }
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    const QByteArray before = Contents(companyFile());
    BackupPanels saved = backupPanels();
    backupPanels().save = [this](const BackupPanelRequest&) { return companyFile(); };
    alerts.shown.clear();
    DoRestore(archive("Cut.tfmb"));
    backupPanels() = saved;
    EXPECT_EQ(Contents(companyFile()), before);
    EXPECT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral(".Acme.tf2012.*")}, QDir::Hidden | QDir::Files).size(), 0);
    // A text file named as an archive: the engine's warning and 274, nothing else.
    {
        QFile f(archive("Damaged.tfmb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup\n");
    }
    alerts.shown.clear();
    DoRestore(archive("Damaged.tfmb"));
    EXPECT_TRUE(shownText(QStringLiteral("The backup file could not be read.")));
    EXPECT_EQ(Contents(companyFile()), before);
}

// Restoring after a crash: the journal the crash left beside the company file goes with the old file, so
// the restored file is sound, holds what the backup held and nothing added later. The restored file keeps
// the mode of the file it replaces; one restored under a new name has this user's default mode, and a
// journal that lay under that name is gone.
TEST_F(BackupCommands, RestoreOverAFileACrashLeftWithItsJournal) {
    ASSERT_GT(addAccount("Checking", 0), 0);
    answerPanels({archive("Acme.tfmb")});
    fileCommand("command326")->trigger();
    turn();
    ASSERT_TRUE(isSquashFile(archive("Acme.tfmb")));
    ASSERT_GT(addAccount("Added Later", 12), 0);
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    // A save that dies in the middle: with a small cache, changed pages are already in the file and the
    // journal keeps what they were.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(companyFile()).constData(), &db);
        sqlite3_exec(db,
                     "PRAGMA cache_size=2; BEGIN; UPDATE ZACCOUNTS SET ZNAME = hex(randomblob(200)); "
                     "CREATE TABLE ZCRASH (x); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                     "FROM c WHERE i < 400) INSERT INTO ZCRASH SELECT randomblob(1500) FROM c;",
                     nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_GT(QFileInfo(companyFile() + QStringLiteral("-journal")).size(), 0) << "no hot journal";
    ASSERT_EQ(::chmod(QFile::encodeName(companyFile()).constData(), 0644), 0);

    // The new name has a journal of its own lying beside it, a copy of the crash's: it goes before the
    // restored file takes the name, never to be rolled into it.
    const QString fresh = dir.filePath(QStringLiteral("Fresh.tf2012"));
    ASSERT_TRUE(QFile::copy(companyFile() + QStringLiteral("-journal"), fresh + QStringLiteral("-journal")));
    for (const QString& target : {companyFile(), fresh}) {
        SCOPED_TRACE(target.toStdString());
        BackupPanels saved = backupPanels();
        backupPanels().save = [&target](const BackupPanelRequest&) { return target; };
        alerts.shown.clear();
        DoRestore(archive("Acme.tfmb"));
        backupPanels() = saved;
        failShown();
        turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << "the restored company opens";
        ASSERT_TRUE(QueryCloseSystem(false, true, false));
        turn();
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(target + QLatin1String(suffix))) << suffix;
        EXPECT_TRUE(StoreFileIsSound(target));
        EXPECT_TRUE(HoldsText(target, "Checking"));
        EXPECT_FALSE(HoldsText(target, "Added Later"));
        EXPECT_EQ(Tables(target).count("ZCRASH"), 0u);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(st.st_mode & 07777, target == fresh ? (0666 & ~mask) : 0644);
    }
    EXPECT_EQ(QDir(dir.path())
                  .entryList({QStringLiteral(".Acme.tf2012.*"), QStringLiteral(".Fresh.tf2012.*")},
                             QDir::Hidden | QDir::Files),
              QStringList());
}

// An archive that extracts whole but holds a damaged store leaves the existing file as it was; a restore
// asked for while one runs does nothing.
TEST_F(BackupCommands, AnArchiveOfADamagedStoreAndARestoreDuringARestore) {
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    // A copy of the company file with a page in the middle overwritten.
    const QString damaged = archive("Damaged.tf2012");
    ASSERT_TRUE(QFile::copy(companyFile(), damaged));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8 * 4096);
        f.seek((f.size() / 4096 / 2) * 4096);
        QByteArray junk(4096, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 7919) % 251);
        f.write(junk);
    }
    ASSERT_FALSE(StoreFileIsSound(damaged));
    SetClosedCompanyFile(damaged);
    ASSERT_TRUE(DoBackup(true, nullptr, false, QString(), 0, false, true, archive("Damaged.tfmb")));
    SetClosedCompanyFile(QString());
    const QByteArray before = Contents(companyFile());
    BackupPanels saved = backupPanels();
    int asked = 0;
    backupPanels().save = [&](const BackupPanelRequest&) {
        ++asked;
        EXPECT_TRUE(RestoreIsRunning());
        DoRestore(archive("Damaged.tfmb")); // while this one runs: nothing
        return companyFile();
    };
    alerts.shown.clear();
    DoRestore(archive("Damaged.tfmb"));
    backupPanels() = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(RestoreIsRunning());
    EXPECT_EQ(Contents(companyFile()), before);
    ASSERT_EQ(alerts.shown.size(), 1);
    // Refused before anything is closed or replaced, with the backup's date.
    EXPECT_TRUE(shownText(QStringLiteral("The company file in the backup \"Damaged.tfmb\" of ")) &&
                shownText(QStringLiteral("is damaged, so it was not restored")))
        << alerts.shown.front().message.toStdString() << alerts.shown.front().informativeText.toStdString();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral(".Acme.tf2012.*")}, QDir::Hidden | QDir::Files).size(), 0);
}

TEST_F(BackupCommands, BackupPanelRules) {
    // Before any backup, replacing a file on the startup volume asks; a new name does not.
    ASSERT_EQ(PrefGetPref()->backupFile().volName[0], 0);
    QFile(archive("There.tfmb")).open(QIODevice::WriteOnly);
    alerts.shown.clear();
    alerts.answer(2); // No
    EXPECT_FALSE(IsFileOkForBackup(archive("There.tfmb")));
    EXPECT_TRUE(shownText(QStringLiteral("already exists on your startup disk")));
    alerts.shown.clear();
    EXPECT_TRUE(IsFileOkForBackup(archive("New.tfmb")));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Under scripting no panel: the proposed place is taken.
    panelsShown.clear();
    answerPanels({});
    {
        TFScripting::Scope script;
        EXPECT_TRUE(DoBackup(true, nullptr, true, QString(), 0, false, false, QString()));
    }
    EXPECT_TRUE(panelsShown.isEmpty());
    EXPECT_TRUE(isSquashFile(dir.filePath(QStringLiteral("Acme.tfmb"))));
    // A cancelled panel: no backup, the flag set, no message.
    alerts.shown.clear();
    answerPanels({QString()});
    bool cancelled = false;
    EXPECT_FALSE(DoBackup(false, &cancelled, true, QString(), 0, false, false, QString()));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(BackupCommands, RestoreProposesTheStoredName) {
    // A name stored as Books.MAC.TFW (by an older edition) is proposed as Books.
    QFile::copy(companyFile(), dir.filePath(QStringLiteral("Books.MAC.TFW.tf2012")));
    ASSERT_TRUE(
        CreateTFWinBackup(dir.filePath(QStringLiteral("Books.MAC.TFW.tf2012")), archive("Books.tfb")));
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    QString proposed;
    BackupPanels saved = backupPanels();
    backupPanels().save = [&proposed](const BackupPanelRequest& request) {
        proposed = QFileInfo(request.proposedPath).fileName();
        // A second restore asked while this one runs does nothing.
        DoRestore(QStringLiteral("/nonexistent.tfmb"));
        return QString();
    };
    DoRestore(archive("Books.tfb"));
    backupPanels() = saved;
    EXPECT_EQ(proposed, QStringLiteral("Books.tf2012"));
    EXPECT_FALSE(RestoreIsRunning());
}

// ---- Automatic backups and reminders on close

TEST_F(BackupCommands, DueCountsOfTheManager) {
    Prefs& p = *PrefGetPref();
    TFAutoBackupMgr& mgr = TFAutoBackupMgr::GetAutoBackupMgr();
    p.setAutoBackupOnClose(true);
    p.setAutoBackupEveryNTimes(3);
    p.setLastBackup(10);
    std::vector<int> due;
    for (int used = 10; used <= 16; ++used) {
        p.setTimesProgUsed(used);
        if (mgr.IsTimeToAutoBackup())
            due.push_back(used);
    }
    EXPECT_EQ(due, (std::vector<int>{13, 16}));
    p.setAutoBackupEveryNTimes(1);
    p.setTimesProgUsed(0);
    p.setLastBackup(0);
    EXPECT_TRUE(mgr.IsTimeToAutoBackup());
    p.setRemindBackupOnClose(true);
    p.setAutoBackupFreq(2);
    p.setTimesProgUsed(4);
    // The automatic backup due at this close stands for the reminder.
    EXPECT_FALSE(mgr.IsTimeToRemindBackup());
    p.setAutoBackupOnClose(false);
    EXPECT_TRUE(mgr.IsTimeToRemindBackup());
    {
        TFScripting::Scope script;
        EXPECT_FALSE(mgr.IsTimeToRemindBackup());
    }
    EXPECT_EQ(CreateBackupNameFromCurrentFileName(QStringLiteral("/x/Acme.Books.tf2012")),
              QStringLiteral("Acme.Books.tfmb"));
    EXPECT_EQ(CreateBackupNameFromCurrentFileName(QStringLiteral("/x/Acme.tf2012")),
              QStringLiteral("Acme.tfmb"));
}

TEST_F(BackupCommands, ClosingKeepsTheLastBackups) {
    Prefs& p = *PrefGetPref();
    p.setAutoBackupOnClose(true);
    p.setAutoBackupEveryNTimes(1);
    p.setAutoBackupSaveNFiles(3);
    for (int closing = 0; closing < 4; ++closing) {
        if (closing > 0)
            reopenCompany();
        closeCompany();
        ASSERT_TRUE(isSquashFile(QDir(backups).filePath(QStringLiteral("1Acme.tfmb")))) << closing;
    }
    QStringList kept = QDir(backups).entryList(QDir::Files);
    EXPECT_EQ(kept, (QStringList{QStringLiteral("1Acme.tfmb"), QStringLiteral("2Acme.tfmb"),
                                 QStringLiteral("3Acme.tfmb")}));
    EXPECT_FALSE(shownText(QStringLiteral("The backup is complete."))) << "an automatic backup says nothing";
}

// The count of the last backup reaches the company file with the close that made the backup or showed the
// reminder: the file opened again knows it (the next backup or reminder is due from there).
TEST_F(BackupCommands, TheLastBackupIsKeptInTheFile) {
    Prefs& p = *PrefGetPref();
    p.setAutoBackupOnClose(true);
    p.setAutoBackupEveryNTimes(1);
    p.setLastBackup(0);
    const int32_t used = p.timesProgUsed();
    ASSERT_NE(used, 0);
    closeCompany();
    ASSERT_TRUE(isSquashFile(QDir(backups).filePath(QStringLiteral("1Acme.tfmb"))));
    PrefGetPref()->setLastBackup(-1);
    reopenCompany();
    EXPECT_EQ(PrefGetPref()->lastBackup(), used);
}

TEST_F(BackupCommands, FailingAutomaticBackupRotatesNothing) {
    keepThreeNumberedBackups();
    SetBackupCallback([](int16_t op, SquashData& data, intptr_t a1, intptr_t a2) -> int64_t {
        return op == kSqWrite && data.squashing ? 1 : SquashProc(op, data, a1, a2);
    });
    closeCompany();
    expectNumberedBackupsAsWritten();
    EXPECT_TRUE(shownText(QStringLiteral("The backup was not made.")));
}

// A company whose file was found damaged closes without an automatic backup: the sound ones are kept as
// they were, none pushed out by an archive of the damage.
TEST_F(BackupCommands, ClosingADamagedCompanyRotatesNoSoundBackupOut) {
    keepThreeNumberedBackups();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc && doc->store());
    doc->store()->noteDamage(store::Error::make(store::kCocoaErrorDomain, store::codes::FileDamaged,
                                                QStringLiteral("a damaged page")));
    ASSERT_TRUE(doc->store()->writesBlocked());
    alerts.shown.clear();
    closeCompany();
    expectNumberedBackupsAsWritten();
    EXPECT_FALSE(QFileInfo::exists(QDir(backups).filePath(QStringLiteral("4Acme.tfmb"))));
}

// Nor is a damaged company sent to the online backup at its close; a sound one is.
TEST_F(BackupCommands, ClosingADamagedCompanySendsNoOnlineBackup) {
    CompanyShellHooks& hooks = companyShellHooks();
    const auto saved = hooks.prepareOnlineBackup;
    int prepared = 0;
    hooks.prepareOnlineBackup = [&prepared] {
        ++prepared;
        return QString();
    };
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        PrefGetPref()->setAutoBackupDotMacOnClose(true);
        if (damaged)
            TFCompanyFileDoc::currentCompanyDoc()->store()->noteDamage(store::Error::make(
                store::kCocoaErrorDomain, store::codes::FileDamaged, QStringLiteral("a damaged page")));
        prepared = 0;
        closeCompany();
        EXPECT_EQ(prepared, damaged ? 0 : 1);
        if (!damaged)
            reopenCompany();
    }
    hooks.prepareOnlineBackup = saved;
}

TEST_F(BackupCommands, GoneOrTrashedFolderIsReported) {
    Prefs& p = *PrefGetPref();
    p.setAutoBackupOnClose(true);
    p.setAutoBackupEveryNTimes(1);
    p.setAutoBackupURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Gone"))));
    alerts.shown.clear();
    closeCompany();
    EXPECT_TRUE(shownText(QStringLiteral("cannot be found")));
    EXPECT_FALSE(TFAutoBackupMgr::GetAutoBackupMgr().prepared());
    alerts.shown.clear();
    EXPECT_EQ(TFAutoBackupMgr::CheckForBackupError(-5044, true), kBackupInTrash);
    EXPECT_TRUE(shownText(QStringLiteral("in the Trash")));
    EXPECT_EQ(TFAutoBackupMgr::ProblemFromErrno(ENOSPC), kBackupFull);
    EXPECT_EQ(TFAutoBackupMgr::ProblemFromErrno(EROFS), kBackupLocked);
    EXPECT_EQ(TFAutoBackupMgr::ProblemFromErrno(EACCES), kBackupNoPermission);
    EXPECT_EQ(TFAutoBackupMgr::ProblemFromErrno(EIO), kBackupOtherError);
}

// With no folder chosen yet, the Backups preferences propose the program's backup folder; the automatic
// backup of the next close goes there under its numbered name, the start window lists it, and no other
// folder of backups is made.
TEST_F(BackupCommands, TheAutomaticBackupGoesToTheFolderThePreferencesPropose) {
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    TFCompanyFiles::setDocumentsFolder(documents);
    struct Restore {
        ~Restore() {
            TFCompanyFiles::setDocumentsFolder({});
            setup::PrefsPaneSwitcher::setDuration(400);
        }
    } restore;
    setup::PrefsPaneSwitcher::setDuration(0);
    Prefs& p = *PrefGetPref();
    p.setAutoBackupURL(QUrl());
    p.setAutoBackupPathChoosen(false);
    const QString folder = QDir(documents).filePath(QStringLiteral("Tallyfold/Backup Files"));

    // Company ▸ Preferences, the Backups pane: the folder proposed, backups on at every close.
    QAction* settings = main().menuBar()->findChild<QAction*>(QStringLiteral("companySettings:"));
    ASSERT_TRUE(settings);
    settings->trigger();
    turn();
    setup::PreferencesWindowController* w = setup::PreferencesWindowController::openController();
    ASSERT_TRUE(w);
    const auto child = [w](const char* name) {
        return w->widget()->findChild<QWidget*>(QString::fromLatin1(name));
    };
    auto* pane = qobject_cast<QToolButton*>(child("pane21"));
    ASSERT_TRUE(pane);
    QTest::mouseClick(pane, Qt::LeftButton);
    turn();
    auto* shown = qobject_cast<QLineEdit*>(child("autoBackupFolder"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(QDir::fromNativeSeparators(shown->text()), folder);
    auto* on = qobject_cast<QAbstractButton*>(child("autoBackupOnClose"));
    auto* every = qobject_cast<QSpinBox*>(child("autoBackupEveryNTimes"));
    ASSERT_TRUE(on && every);
    if (!on->isChecked())
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(8, on->height() / 2));
    every->setValue(1);
    turn();
    ASSERT_TRUE(p.autoBackupOnClose());
    ASSERT_TRUE(w->performClose());
    turn();

    closeCompany();
    EXPECT_TRUE(isSquashFile(QDir(folder).filePath(QStringLiteral("1Acme.tfmb"))));
    EXPECT_EQ(QDir(documents).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(documents).filePath(QStringLiteral("Tallyfold")), TFCompanyFiles::tallyfoldDir());
    EXPECT_EQ(QDir(TFCompanyFiles::tallyfoldDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Backup Files")});
    EXPECT_EQ(TFCompanyFiles::GetBackupFileURLs(),
              QStringList{QDir(folder).filePath(QStringLiteral("1Acme.tfmb"))});
}

TEST_F(BackupCommands, ReminderOffersABackupOfTheClosedFile) {
    Prefs& p = *PrefGetPref();
    p.setRemindBackupOnClose(true);
    p.setAutoBackupFreq(1);
    answerPanels({archive("Reminded.tfmb")});
    alerts.shown.clear();
    closeCompany();
    EXPECT_TRUE(shownText(QStringLiteral("Back it up now?")));
    EXPECT_TRUE(isSquashFile(archive("Reminded.tfmb")));
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
}

// The reminder's buttons say what they do, and its backup proposes the company's own name in the folder of
// the last backup, not the name the user gave a backup of his own (which it would offer to replace).
TEST_F(BackupCommands, ReminderAsksBackUpOrNotNowAndProposesTheCompanysName) {
    QAction* backUp = fileCommand("command326");
    ASSERT_TRUE(backUp && backUp->isEnabled());
    answerPanels({archive("Before payroll.tfmb")});
    backUp->trigger();
    turn();
    ASSERT_TRUE(isSquashFile(archive("Before payroll.tfmb")));
    Prefs& p = *PrefGetPref();
    p.setRemindBackupOnClose(true);
    p.setAutoBackupFreq(1);
    p.setLastBackup(p.timesProgUsed() - 1);
    answerPanels({QString()});
    proposedFiles.clear();
    alerts.shown.clear();
    closeCompany();
    const auto reminder = std::find_if(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return (a.message + a.informativeText).contains(QStringLiteral("Back it up now?"));
    });
    ASSERT_NE(reminder, alerts.shown.end());
    EXPECT_EQ(reminder->buttons, (QStringList{QStringLiteral("Back Up"), QStringLiteral("Not Now")}));
    EXPECT_EQ(reminder->defaultButton, 1);
    ASSERT_EQ(proposedFiles.size(), 1);
    EXPECT_EQ(proposedFiles.front(), archive("Acme.tfmb"));
    EXPECT_FALSE(QFileInfo::exists(archive("Acme.tfmb")));
}

// With the automatic backup and the reminder both due at one close, the automatic backup is written and
// the reminder is not asked seconds after it.
TEST_F(BackupCommands, AnAutomaticBackupAtTheCloseStandsForTheReminder) {
    Prefs& p = *PrefGetPref();
    p.setAutoBackupOnClose(true);
    p.setAutoBackupEveryNTimes(1);
    p.setRemindBackupOnClose(true);
    p.setAutoBackupFreq(1);
    p.setLastBackup(p.timesProgUsed() - 1);
    answerPanels({archive("Reminded.tfmb")});
    alerts.shown.clear();
    closeCompany();
    EXPECT_TRUE(isSquashFile(QDir(backups).filePath(QStringLiteral("1Acme.tfmb"))));
    EXPECT_FALSE(shownText(QStringLiteral("Back it up now?")));
    EXPECT_EQ(panelsShown, QStringList());
}

} // namespace
