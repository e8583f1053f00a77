// Automatic import's manifests and list on a scratch folder: which files are manifests, paths taken from
// the manifest's own folder and kept inside the watched one, processing once and marking only what
// imported, the other keys kept (checked with python3's plistlib and xmllint), and files never destroyed.

#include "exchange/AutoImport.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace exchange;

namespace {

// Writes manifests as property lists into a scratch folder and runs single manifests, the list
// that scans for them and the watching controller on them. The importer is a callback given by the
// test, so nothing is really imported: the callback records or counts its calls, and its answer
// decides whether the manifest is marked. Comparing a file's bytes before and after shows whether
// it was written to. The watched root is a folder inside the scratch folder, which leaves room
// beside it for files that lie outside the root.
class AutoImportFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath(QStringLiteral("AutoImport"));
        ASSERT_TRUE(QDir().mkpath(root));
    }
    QString write(const QString& relative, const QByteArray& bytes) {
        const QString path = QDir(root).filePath(relative);
        // Creates the folders in between, so a test can name a path such as sub/inner/ordersxml
        // directly.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Truncating lets a test write the same name again and again without remains of longer
        // contents. The file is closed on return, before the path is used.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QString manifest(const QString& relative, const QStringList& files,
                     const QString& title = QStringLiteral("Orders")) {
        QVariantMap m;
        m.insert(QStringLiteral("title"), title);
        m.insert(QStringLiteral("creationDateUTC"),
                 QDateTime(QDate(2026, 5, 1), QTime(9, 30), QTimeZone::utc()));
        m.insert(QStringLiteral("lxf-files"), QVariant(QVariantList(files.begin(), files.end())));
        // These two keys play no part in the import. They are there so that a test can see them
        // survive when the manifest is marked and rewritten.
        m.insert(QStringLiteral("vendor"), QStringLiteral("Shop Program"));
        m.insert(QStringLiteral("batch"), qint64(42));
        return write(relative, WritePropertyList(m));
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as empty, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        // A program that fails to start also ends up here, not only one that runs longer than 20
        // seconds.
        if (!p.waitForFinished(20000))
            return QStringLiteral("(timeout)");
        // Both output streams are joined and a non-zero exit code is added at the end, so an empty
        // result means that the program succeeded and said nothing.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed() +
               (p.exitCode() ? QStringLiteral(" (exit %1)").arg(p.exitCode()) : QString());
    }
    QTemporaryDir dir;
    QString root;
};

TEST_F(AutoImportFolderTest, ManifestsAreFilesEndingInXmlAsWritten) {
    struct Row {
        const char* name;
        bool manifest;
    };
    // The name is compared by its last letters, case included and without asking for a dot:
    // "ordersxml" counts and "orders.XML" does not.
    const Row rows[] = {
        {"orders.xml", true}, {"orders.XML", false}, {"ordersxml", true}, {"orders.lxf", false}};
    for (const Row& r : rows)
        EXPECT_EQ(IsManifestName(QString::fromLatin1(r.name)), r.manifest) << r.name;
    manifest(QStringLiteral("orders.xml"), {QStringLiteral("orders.lxf")});
    manifest(QStringLiteral("orders.XML"), {});
    manifest(QStringLiteral("sub/inner/ordersxml"), {QStringLiteral("orders.lxf")});
    ImportList list({root});
    QSignalSpy grew(&list, &ImportList::grew);
    list.scanFolders();
    ASSERT_EQ(list.manifests().size(), 2u);
    // Two manifests were found in one scan, yet the signal comes once for the scan and not once
    // for each manifest.
    EXPECT_EQ(grew.count(), 1);
    // A manifest in a subfolder takes its paths from there.
    const auto inner = std::find_if(list.manifests().begin(), list.manifests().end(), [](const auto& m) {
        return m->url().endsWith(QLatin1String("ordersxml"));
    });
    ASSERT_NE(inner, list.manifests().end());
    // The expected path is built on the canonical root because file paths come out with links
    // resolved; a scratch folder reached through a link would not match otherwise.
    EXPECT_EQ((*inner)->files(),
              QStringList{QDir(root).canonicalPath() + QStringLiteral("/sub/inner/orders.lxf")});
    // A scan that finds nothing new announces nothing; a deleted manifest leaves the list.
    write(QStringLiteral("notes.txt"), "x");
    list.scanFolders();
    EXPECT_EQ(grew.count(), 1);
    // The iterator is used for the last time here. The next scan takes this manifest off the list,
    // after which it must not be touched.
    QFile::remove((*inner)->url());
    list.scanFolders();
    EXPECT_EQ(list.manifests().size(), 1u);
    EXPECT_EQ(grew.count(), 1);
}

TEST_F(AutoImportFolderTest, ProcessingImportsOnceAndKeepsTheOtherKeys) {
    const QString path =
        manifest(QStringLiteral("orders.xml"), {QStringLiteral("a.lxf"), QStringLiteral("b.lxf")});
    // The file is read on construction, so the error, title and date can be checked before
    // anything is processed.
    ImportManifest m(path, root);
    ASSERT_TRUE(m.error().isEmpty()) << m.error().toStdString();
    EXPECT_EQ(m.title(), QStringLiteral("Orders"));
    EXPECT_EQ(m.creationDateUTC(), QDateTime(QDate(2026, 5, 1), QTime(9, 30), QTimeZone::utc()));
    QStringList imported;
    const auto importer = [&](const QString& f) {
        imported << QFileInfo(f).fileName();
        return true;
    };
    EXPECT_EQ(m.process(importer), ImportManifest::Outcome::Marked);
    EXPECT_EQ(m.process(importer), ImportManifest::Outcome::AlreadyProcessed);
    // Two entries after two calls of process: the second call ended before reaching the importer.
    EXPECT_EQ(imported, (QStringList{QStringLiteral("a.lxf"), QStringLiteral("b.lxf")}));
    // Read again from the file: processed, every other key as it was.
    ImportManifest again(path, root);
    EXPECT_TRUE(again.isProcessed());
    EXPECT_EQ(again.process(importer), ImportManifest::Outcome::AlreadyProcessed);
    EXPECT_EQ(again.info().value(QStringLiteral("vendor")).toString(), QStringLiteral("Shop Program"));
    EXPECT_EQ(again.info().value(QStringLiteral("batch")).toLongLong(), 42);
    // Other readers of property lists agree.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        // With --noout xmllint prints only complaints, so an empty result means well-formed XML.
        // Where a tool is not installed its check is left out and the test still passes.
        EXPECT_EQ(run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}), QString());
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
        // The type names show that both dates were written as real dates and not as text. The file
        // names are still relative, as they were entered, although the manifest hands out full
        // paths.
        EXPECT_EQ(
            run(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                "print(d['vendor'], d['batch'], d['lxf-files'], "
                                "type(d['processedDateUTC']).__name__, type(d['creationDateUTC']).__name__)"),
                 path}),
            QStringLiteral("Shop Program 42 ['a.lxf', 'b.lxf'] datetime datetime"));
    }
}

TEST_F(AutoImportFolderTest, AFailedImportIsNotMarkedAndAFailedMarkIsSaid) {
    const QString path =
        manifest(QStringLiteral("orders.xml"), {QStringLiteral("a.lxf"), QStringLiteral("b.lxf")});
    const QByteArray before = bytes(path);
    ImportManifest m(path, root);
    int calls = 0;
    // The importer refuses the first file and accepts the second. Both are still tried, giving 2
    // calls, but the one failure is enough to leave the whole manifest unmarked and its file
    // unchanged.
    EXPECT_EQ(m.process([&](const QString&) { return ++calls != 1; }), ImportManifest::Outcome::ImportFailed);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(m.isProcessed());
    EXPECT_EQ(bytes(path), before);
    // The file cannot be replaced (a folder took its name): the mark fails and says so.
    ASSERT_TRUE(QFile::remove(path));
    // The manifest was read before its file went away, so the import itself still runs and
    // succeeds; only writing the mark fails, because a folder cannot be replaced by a file. The
    // folder has to be left in place.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(m.process([](const QString&) { return true; }), ImportManifest::Outcome::MarkFailed);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(AutoImportFolderTest, ManifestsThatCannotBeTrustedAreListedAndNeverWritten) {
    QDir().mkpath(dir.filePath(QStringLiteral("outside")));
    // The link has an ordinary name inside the root but leads to a folder beside it. A check on
    // the text of the path alone would let link/x.lxf through.
    QFile::link(dir.filePath(QStringLiteral("outside")), QDir(root).filePath(QStringLiteral("link")));
    QVariantList many;
    // One file more than the limit, the smallest number that must be refused.
    for (int i = 0; i < kMaxManifestFiles + 1; ++i)
        many << QStringLiteral("f%1.lxf").arg(i);
    QVariantMap tooMany{{QStringLiteral("lxf-files"), many}};
    QVariantMap wrongType{{QStringLiteral("lxf-files"), QStringLiteral("a.lxf")}};
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"no property list", "not a manifest at all"},
        {"a list at the top", WritePropertyList(QVariantList{QStringLiteral("a.lxf")})},
        {"a step up", WritePropertyList(QVariantMap{
                          {QStringLiteral("lxf-files"), QVariantList{QStringLiteral("../x.lxf")}}})},
        {"an absolute path", WritePropertyList(QVariantMap{{QStringLiteral("lxf-files"),
                                                            QVariantList{QStringLiteral("/etc/passwd")}}})},
        {"a link leading out", WritePropertyList(QVariantMap{{QStringLiteral("lxf-files"),
                                                              QVariantList{QStringLiteral("link/x.lxf")}}})},
        {"a number for a file",
         WritePropertyList(QVariantMap{{QStringLiteral("lxf-files"), QVariantList{qint64(7)}}})},
        {"files not a list", WritePropertyList(wrongType)},
        {"thousands of files", WritePropertyList(tooMany)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(QStringLiteral("bad.xml"), c.bytes);
        ImportManifest m(path, root);
        EXPECT_FALSE(m.error().isEmpty());
        int imports = 0;
        // The importer would accept everything, so neither the outcome nor the count of 0 can come
        // from its answer.
        EXPECT_EQ(m.process([&](const QString&) { return ++imports > 0; }), ImportManifest::Outcome::Refused);
        EXPECT_EQ(imports, 0);
        // Marking by hand is refused too. Together with the byte comparison this shows that
        // neither way in writes to a manifest with an error.
        EXPECT_FALSE(m.setIsProcessed(true));
        EXPECT_EQ(bytes(path), c.bytes);
    }
}

TEST_F(AutoImportFolderTest, TheWatcherSeesAManifestDroppedIntoASubfolder) {
    // The subfolder has to exist before the controller is made, since the test expects it among
    // the watched paths from the start.
    QDir().mkpath(QDir(root).filePath(QStringLiteral("shop")));
    AutoImportHooks& hooks = autoImportHooks();
    // The hooks are shared by the whole program and are taken by reference, so a copy is needed to
    // put them back.
    const AutoImportHooks saved = hooks;
    int shown = 0, sounds = 0;
    hooks.showWindow = [&](AutoImportController&) { ++shown; };
    hooks.playSound = [&] { ++sounds; };
    {
        // The inner block ends the controller's life while the counting hooks are still in place.
        AutoImportController controller(root);
        EXPECT_TRUE(controller.model().watchedPaths().contains(QDir(root).filePath(QStringLiteral("shop"))));
        // Written only after watching has begun, so the manifest must be found through the watcher
        // and not by a first scan.
        manifest(QStringLiteral("shop/orders.xml"), {QStringLiteral("orders.lxf")});
        QElapsedTimer t;
        t.start();
        // Folder changes are delivered through the event loop, so a plain wait would never see
        // them. The loop stops as soon as the manifest is listed, or after 10 seconds.
        while (controller.model().manifests().empty() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(controller.model().manifests().size(), 1u);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(sounds, 1);
        controller.close();
        // Closing must end the watching by itself, so this is checked while the controller still
        // exists.
        EXPECT_TRUE(controller.model().watchedPaths().isEmpty());
    }
    // The test's hooks refer to the local counters, which are gone once the test returns.
    hooks = saved;
}

} // namespace
