// The conversion driver with fake converters: names of the result and of the old file, read-only folders,
// restores, chains, cancels, failures at each stage, the books check and the notice.

#include "support/ConvertFixtures.h"

#include "app/base/LocalizedStrings.h"
#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/ConversionFiles.h"
#include "convert/conversion/DocConversion.h"
#include "core/base/AlertService.h"
#include "core/base/Keychain.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>

using namespace converttest;
using namespace convert;

namespace {

// Runs the conversion driver on a temporary company folder with its surroundings replaced. SetUp
// puts lambdas into the process-wide conversionHooks() and conversionServices(); they answer from
// readOnly and panelAnswers and write down what the driver did in opened, panels and notice. A
// test registers fake steps in fakes and queues its answers, then calls open(), then compares the
// records with the names left in the folder. Fake steps are registered by the kind of file they
// read, so a chain follows from what each step writes.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallLocalizedStrings();
        folder = dir.filePath(QStringLiteral("Company"));
        QDir().mkpath(folder);
        ConversionHooks& h = conversionHooks();
        // Writability is answered from the readOnly list, not from the file system, so a test
        // needs no real permissions, which would not hold back a root user. Paths are compared in
        // absolute form: an entry put into readOnly must be absolute too.
        h.isWritable = [this](const QString& path) {
            return !readOnly.contains(QFileInfo(path).absoluteFilePath());
        };
        h.closeOpenCompany = [] { return true; };
        h.openResult = [this](const QString& path, TFError*) {
            opened << path;
            return true;
        };
        h.attachNotice = [this](std::unique_ptr<TFDocUpgradeNotice> n) { notice = std::move(n); };
        // Notes the panel's title with the bare file name it proposes, as in "Save As |
        // Acme.tf2012"; the folder is left out because it differs with each run. Answers are used
        // up in order, and with none left the empty path stands for a cancelled panel.
        conversionServices().chooseSavePath = [this](const QString& title, const QString&, const QString& def,
                                                     const QString&) {
            panels << title + QStringLiteral(" | ") + QFileInfo(def).fileName();
            if (panelAnswers.empty())
                return QString();
            const QString answer = panelAnswers.front();
            panelAnswers.pop_front();
            return answer;
        };
    }
    // The hooks capture this fixture and live longer than it does, so they have to be emptied
    // here; a later test would otherwise call into a destroyed object.
    void TearDown() override {
        conversionHooks() = {};
        conversionServices() = {};
        AppServices::setLocalizer({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString at(const QString& name) const { return QDir(folder).filePath(name); }
    // The names in the company folder, hidden ones included (a leftover private folder would show).
    QStringList names() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString olderFile(const QString& name = QStringLiteral("Acme.tf2009")) {
        writeKind(kOlderSchemaFile, at(name));
        return at(name);
    }
    // The usual chain: schema 85 -> schema 199 -> current store.
    void usualChain() {
        // The second step carries the version "ignored". A driver that took the version from it
        // would name the old file "Acme (ignored).tf2009", where the tests expect "Acme
        // (TF2009).tf2009", after the step that read the user's file.
        fakes.add(kOlderSchemaFile, FakeStep{.writes = kSchema199File});
        fakes.add(kSchema199File, FakeStep{.writes = kCurrentStore, .version = QStringLiteral("ignored")});
    }
    bool open(const QString& path) { return TFLegacyDoc::openDocument(path, &error); }

    QTemporaryDir dir;
    QString folder;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    FakeConverters fakes;
    QStringList readOnly;
    QStringList opened;
    QStringList panels;
    std::deque<QString> panelAnswers;
    std::unique_ptr<TFDocUpgradeNotice> notice;
    TFError error;
};

TEST_F(Driver, AnOlderFileIsUpdatedBesideItAndMovedAside) {
    usualChain();
    const QString acme = olderFile();
    ASSERT_TRUE(open(acme)) << error.localizedDescription().toStdString();
    EXPECT_EQ(names(), QStringList({"Acme (TF2009).tf2009", "Acme.tf2012"}));
    EXPECT_EQ(opened, QStringList{at("Acme.tf2012")});
    EXPECT_EQ(classifyDocument(at("Acme.tf2012")), kCurrentStore);
    // The middle file's name has a part that the test cannot know, so that part is taken from the
    // log itself; what is checked is the start, "convert step1-", and that each conversion is
    // closed before the next begins.
    EXPECT_EQ(fakes.log, QStringList({"convert Acme.tf2009", "close",
                                      "convert step1-" + fakes.log.value(2).section('-', 1), "close"}));
    // The question, then nothing else until the notice.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains("Acme.tf2009"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->message.contains("Acme.tf2012"));
    EXPECT_TRUE(notice->explanation.contains("Acme (TF2009).tf2009"));
    EXPECT_TRUE(notice->explanation.contains("Tallyfold 2009 file"));
    EXPECT_EQ(notice->destFileName, at("Acme.tf2012"));
    EXPECT_TRUE(panels.isEmpty());
    // The legacy document closes itself on the next turn.
    EXPECT_EQ(TFLegacyDoc::heldCount(), 1);
    QCoreApplication::processEvents();
    RunLoop::drainDeferred();
    EXPECT_EQ(TFLegacyDoc::heldCount(), 0);

    // Both names taken: the next free ones, the version suffix never doubled.
    const QString again = olderFile();
    ASSERT_TRUE(open(again));
    EXPECT_EQ(names(), QStringList({"Acme (TF2009) 2.tf2009", "Acme (TF2009).tf2009", "Acme 2.tf2012",
                                    "Acme.tf2012"}));
    // Puts the kind into a file already named with the suffix. Renaming it for TF2009 keeps one
    // suffix and looks for a free number: the plain name and "2" are there, so the answer is "Acme
    // (TF2009) 3.tf2009".
    writeKind(kOlderSchemaFile, at("Acme (TF2009).tf2009"));
    EXPECT_EQ(TFDocConversion::renameForVersion(at("Acme (TF2009).tf2009"), "TF2009"),
              at("Acme (TF2009) 3.tf2009"));
}

// The opened company may run an event loop (a warning it shows) in which the legacy document's delayed
// close comes: the document stays until its read is over, then goes.
TEST_F(Driver, TheDelayedCloseInTheOpenedCompanysEventLoopWaitsForTheRead) {
    usualChain();
    // Turning the loop here means that open() is still on the stack. The count below is therefore
    // expected to be 0 as soon as open() returns, where the test before this one still finds 1 and
    // has to turn the loop itself.
    conversionHooks().openResult = [this](const QString& path, TFError*) {
        opened << path;
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
        return true;
    };
    ASSERT_TRUE(open(olderFile())) << error.localizedDescription().toStdString();
    EXPECT_EQ(opened, QStringList{at("Acme.tf2012")});
    EXPECT_EQ(TFLegacyDoc::heldCount(), 0);
}

TEST_F(Driver, AStoreOfAnOlderModelGivesUpItsNameToTheResult) {
    const QString models = dir.filePath(QStringLiteral("models"));
    const QString older = changedModelText(QStringLiteral("TF2011"));
    // The store is written with the older model and the hook points the driver at this folder;
    // classifyDocument below gets the same folder, so driver and test judge a store by the same
    // two models.
    writeModelFolder(models, {{"TF2012", currentModelText()}, {"TF2011", older}}, "TF2012");
    conversionHooks().modelFolder = models;
    ASSERT_TRUE(writeStore(at("Acme.tf2012"), parseModel(older, "TF2011")));
    fakes.add(kOlderModelStore, FakeStep{.version = QStringLiteral("TF2011")});
    ASSERT_TRUE(open(at("Acme.tf2012")));
    EXPECT_EQ(names(), QStringList({"Acme (TF2011).tf2012", "Acme.tf2012"}));
    // The two files share an extension, so the names alone would not show it if they had changed
    // places; the kinds do.
    EXPECT_EQ(classifyDocument(at("Acme.tf2012"), models), kCurrentStore);
    EXPECT_EQ(classifyDocument(at("Acme (TF2011).tf2012"), models), kOlderModelStore);
}

TEST_F(Driver, AReadOnlyFolderAsksForAPlaceAndLeavesTheOldFile) {
    usualChain();
    const QString acme = olderFile();
    const FileState before = stateOf(acme);
    readOnly << QFileInfo(folder).absoluteFilePath();
    const QString elsewhere = dir.filePath(QStringLiteral("Elsewhere.tf2012"));
    panelAnswers.push_back(elsewhere);
    ASSERT_TRUE(open(acme));
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_TRUE((alerts.shown[1].message + alerts.shown[1].informativeText).contains("cannot be renamed"));
    EXPECT_EQ(panels, QStringList({"Save As | Acme.tf2012"}));
    EXPECT_EQ(names(), QStringList({"Acme.tf2009"}));
    EXPECT_EQ(stateOf(acme), before);
    EXPECT_EQ(opened, QStringList{elsewhere});
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->explanation.contains("left where it was"));
    // The temporary folder was made in the user's cache folder and is gone.
    EXPECT_TRUE(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                    .entryList({QStringLiteral(".tfconvert-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}

TEST_F(Driver, APresuppliedDestinationIsUsedExactlyAndConvertingOnlyOpensNothing) {
    usualChain();
    const QString acme = olderFile();
    const QString exact = dir.filePath(QStringLiteral("Exact Name.tf2012"));
    TFDocConversion conversion(nullptr, true);
    conversion.setJustConvert(true);
    conversion.setPresuppliedDestination(exact);
    // Starts as true, so the check below shows that the call itself set it to false.
    bool cancelled = true;
    EXPECT_EQ(conversion.SHAREDreadFromFile(acme, &cancelled, &error), exact);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(classifyDocument(exact), kCurrentStore);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(notice);
    EXPECT_TRUE(panels.isEmpty());
    EXPECT_TRUE(alerts.shown.isEmpty()); // silent: no question
}

TEST_F(Driver, AChainFromABackupLeavesOnlyTheRestoredFile) {
    writeKind(kBackupArchive, at("Acme.tfmb"));
    // The archive's step gives no version and no file name of its own, so the "legacy file" that
    // the notice must quote can come from the second step alone.
    fakes.add(kBackupArchive,
              FakeStep{.writes = kLegacyRecordFile, .version = QString(), .fileName = QString()});
    fakes.add(kLegacyRecordFile,
              FakeStep{.writes = kCurrentStore, .fileName = QStringLiteral("legacy file")});
    const QString restored = at("Restored.tf2012");
    panelAnswers.push_back(restored);
    ASSERT_TRUE(open(at("Acme.tfmb"))) << error.localizedDescription().toStdString();
    EXPECT_EQ(alerts.shown.value(0).buttons, QStringList({"Continue", "Cancel"}));
    EXPECT_EQ(panels, QStringList({"Restore Backup To | Acme.tf2012"})); // the name stored in the archive
    EXPECT_EQ(names(), QStringList({"Acme.tfmb", "Restored.tf2012"}));   // a backup is never moved aside
    EXPECT_EQ(fakes.log.size(), 4);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->message.contains("Restored.tf2012"));
    EXPECT_TRUE(notice->explanation.contains("legacy file"));
}

TEST_F(Driver, FailuresLeaveTheSourceAndNoFilesBehind) {
    // One row for each way to fail, with a piece of the expected message. Fields not named keep
    // FakeStep's defaults, which make a step that succeeds: the last row's plain FakeStep{} gets
    // as far as the final move, and failPlacing stops it there.
    const struct {
        const char* what;
        FakeStep first;
        bool failPlacing;
        const char* reason;
    } rows[] = {
        {"cancel at the third poll", FakeStep{.cancelAtPoll = 3}, false, "Error converting"},
        {"converter error", FakeStep{.fails = true}, false, "Error converting"},
        {"same kind as its source", FakeStep{.writes = kOlderSchemaFile}, false, "converted further"},
        {"unrecognised result", FakeStep{.writes = kUnrecognisedFile}, false, "not a company file"},
        {"unbalanced books", FakeStep{.books = Books{.second = QStringLiteral("-9.99")}}, false,
         "transaction 1001"},
        {"line without an account", FakeStep{.books = Books{.secondAccount = false, .transNum = 7}}, false,
         "transaction 7"},
        {"final move fails", FakeStep{}, true, "could not be put in place"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fakes.add(kOlderSchemaFile, row.first);
        conversionHooks().placeResult = [&row](const QString& from, const QString& to, bool replace) {
            return !row.failPlacing && moveFileDurably(from, to, replace);
        };
        const QString acme = olderFile();
        const FileState before = stateOf(acme);
        // The error is shared by the rows; left over from the row before, it could satisfy this
        // row's check.
        error = TFError();
        EXPECT_FALSE(open(acme));
        EXPECT_TRUE((error.localizedDescription() + error.localizedFailureReason()).contains(row.reason))
            << (error.localizedDescription() + " / " + error.localizedFailureReason()).toStdString();
        EXPECT_EQ(names(), QStringList{"Acme.tf2009"});
        EXPECT_EQ(stateOf(acme), before);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(TFLegacyDoc::heldCount(), 0);
        // The abort flag belongs to a process-wide object, so a cancel in one row would carry over
        // to the conversion of the next.
        TFWorking::sharedInstance().resetUserAborted();
    }
}

TEST_F(Driver, AChainThatGoesRoundEndsAfterSixSteps) {
    fakes.add(kOlderSchemaFile, FakeStep{.writes = kSchema199File});
    fakes.add(kSchema199File, FakeStep{.writes = kOlderSchemaFile});
    const QString acme = olderFile();
    const FileState before = stateOf(acme);
    EXPECT_FALSE(open(acme));
    EXPECT_TRUE(error.localizedFailureReason().contains("more conversion steps"));
    // Each step logs a convert and a close, so six steps leave twelve entries.
    EXPECT_EQ(fakes.log.size(), 2 * kMaxConversionSteps);
    EXPECT_EQ(names(), QStringList{"Acme.tf2009"});
    EXPECT_EQ(stateOf(acme), before);
}

// The first open finds no converter, as none is registered yet; the second has the whole chain but
// gets answer 2, which declines. The log has to be empty after both: no converter may start before
// the question is answered.
TEST_F(Driver, AKindWithoutAConverterOrADeclinedQuestionChangesNothing) {
    const QString acme = olderFile();
    const FileState before = stateOf(acme);
    EXPECT_FALSE(open(acme));
    EXPECT_TRUE(error.localizedDescription().contains("cannot be converted yet"));
    usualChain();
    alerts.answer(2);
    EXPECT_FALSE(open(acme));
    EXPECT_TRUE(error.localizedDescription().contains("You cancelled"));
    EXPECT_EQ(names(), QStringList{"Acme.tf2009"});
    EXPECT_EQ(stateOf(acme), before);
    EXPECT_TRUE(fakes.log.isEmpty());
}

TEST_F(Driver, AnExistingFileChosenAsTheRestorePlaceSurvivesAFailedRestore) {
    writeKind(kBackupArchive, at("Acme.tfmb"));
    fakes.add(kBackupArchive, FakeStep{.fails = true});
    const QString chosen = at("Precious.tf2012");
    writeBytes(chosen, "the user's other company");
    panelAnswers.push_back(chosen);
    // The place is chosen before the converter runs and fails, so the driver already knows the
    // path here. The old contents survive because nothing is put there until a conversion has
    // succeeded.
    EXPECT_FALSE(open(at("Acme.tfmb")));
    EXPECT_EQ(readBytes(chosen), "the user's other company");
    EXPECT_EQ(names(), QStringList({"Acme.tfmb", "Precious.tf2012"}));

    // Cancelling the restore panel is the user's cancel.
    EXPECT_FALSE(open(at("Acme.tfmb")));
    // The queue of panel answers was used up above, so the panel gives an empty path. That is
    // reported by domain and code, apart from the converter's own failure, which this fake would
    // give if it ran.
    EXPECT_EQ(error.domain, ErrorDomains::cocoa());
    EXPECT_EQ(error.code, 3072);
}

TEST_F(Driver, TheNoticeComesAgainAfterShowInFolderUntilOK) {
    QList<QUrl> shownFolders;
    SetDocumentOpener([&](const QUrl& url) {
        shownFolders << url;
        return true;
    });
    TFDocUpgradeNotice n;
    n.message = QStringLiteral("Updated");
    n.destFileName = at("Acme.tf2012");
    // Answer 2 shows the folder and brings the notice back, answer 1 ends it: 2, 2, 1 makes three
    // alerts and two opened folders.
    alerts.answer(2);
    alerts.answer(2);
    alerts.answer(1);
    n.execute();
    // The opener refers to shownFolders, a local of this test, so it is taken out again before the
    // test ends.
    SetDocumentOpener({});
    ASSERT_EQ(alerts.shown.size(), 3);
    EXPECT_EQ(alerts.shown[0].buttons, QStringList({"OK", "Show in Folder"}));
    EXPECT_EQ(shownFolders, QList<QUrl>({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(folder)}));
}

// A converted file that replaces another takes its mode and never meets the journals a crash left beside
// it; a move that fails leaves the old file with its journal.
TEST(ReplacingAFile, TheOldJournalsGoWithTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    const QString target = dir.filePath(QStringLiteral("Acme.tf2012"));
    const QString result = dir.filePath(QStringLiteral("result"));
    write(target, "old");
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        write(target + QLatin1String(suffix), "old pages");
    // Under a usual umask a new file would get 0644; finding 0640 afterwards shows that the mode
    // was carried over from the file replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    // The failing move comes first, while the old file and its journals are still there to be
    // lost.
    EXPECT_FALSE(moveFileDurably(dir.filePath(QStringLiteral("missing")), target, true));
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(read(target + QStringLiteral("-journal")), "old pages");

    write(result, "new");
    ASSERT_TRUE(moveFileDurably(result, target, true));
    EXPECT_EQ(read(target), "new");
    EXPECT_FALSE(QFileInfo::exists(result));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Acme.tf2012")})
        << "no journal and nothing kept aside";
}

} // namespace
