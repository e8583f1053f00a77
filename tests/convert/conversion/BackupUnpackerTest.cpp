// A backup archive as the first link of a chain, through the archive hooks the backup area fills: the
// stored name proposed for the restore, the extracted file converted on, and the failures of the header
// and of the extraction. The archives here are the test's own stand-ins.

#include "support/ConvertFixtures.h"

#include "app/base/LocalizedStrings.h"
#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/BackupArchive.h"
#include "convert/conversion/BackupUnpacker.h"
#include "convert/conversion/DocConversion.h"
#include "core/base/AlertService.h"
#include "core/base/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

// A stand-in archive: the marker, a line "name=<stored name>" (absent: no readable header), the file.
QByteArray archive(const QByteArray& name, const QByteArray& file) {
    // The first line break after the marker ends the header, so a name must not contain one. An
    // empty name still makes a readable header, which is a different case from no "name=" at all.
    return kFakeArchive + "name=" + name + "\n" + file;
}

class Unpacking : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallLocalizedStrings();
        BackupArchiveHooks& h = backupArchiveHooks();
        h.storedFileName = [](const QString& path, QString* name) {
            const QByteArray bytes = readBytes(path);
            if (!bytes.startsWith(kFakeArchive + "name="))
                return false;
            // Five is the length of "name=". For "name=Acme" and a line break, the name starts
            // just behind the equals sign and the distance to the break is 4, which gives "Acme".
            const qsizetype start = kFakeArchive.size() + 5;
            *name = QString::fromUtf8(bytes.mid(start, bytes.indexOf('\n', start) - start));
            return true;
        };
        h.extract = [this](const QString& path, const QString& destination, QString* reason) {
            // Counts attempts, failed ones included, so a test can tell a failed extraction from
            // one that was not tried.
            ++extractions;
            const QByteArray bytes = readBytes(path);
            // The file begins after the header's line break. Without a break indexOf gives -1,
            // start becomes 0, and the archive counts as damaged.
            const qsizetype start = bytes.indexOf('\n', kFakeArchive.size()) + 1;
            if (failExtraction || start <= 0) {
                *reason = QStringLiteral("The archive is damaged.");
                return false;
            }
            // Written only on success, so a failed extraction leaves no file at the destination.
            writeBytes(destination, bytes.mid(start));
            return true;
        };
        RegisterBackupUnpacker();
        fakes.add(kOlderSchemaFile, FakeStep{});
        ConversionHooks& c = conversionHooks();
        c.closeOpenCompany = [] { return true; };
        c.openResult = [this](const QString& path, TFError*) {
            opened << path;
            return true;
        };
        c.attachNotice = [](std::unique_ptr<TFDocUpgradeNotice>) {};
        // Records the name the driver proposes but answers with Restored.tf2012 whatever it was;
        // the proposal and the place of the result are thus checked apart.
        conversionServices().chooseSavePath = [this](const QString&, const QString&, const QString& def,
                                                     const QString&) {
            proposed << QFileInfo(def).fileName();
            return dir.filePath(QStringLiteral("Restored.tf2012"));
        };
        // The two files a test can put into an archive: "store" is already current and "older"
        // needs one more conversion after the extraction.
        ASSERT_TRUE(writeStore(dir.filePath(QStringLiteral("store"))));
        writeKind(kOlderSchemaFile, dir.filePath(QStringLiteral("older")));
    }
    void TearDown() override {
        conversionHooks() = {};
        conversionServices() = {};
        AppServices::setLocalizer({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString backup(const QByteArray& name, const char* inside, const char* file = "Acme.tfmb") {
        const QString path = dir.filePath(QString::fromLatin1(file));
        writeBytes(path, archive(name, readBytes(dir.filePath(QString::fromLatin1(inside)))));
        return path;
    }

    QTemporaryDir dir;
    FakeConverters fakes; // the archive check that knows the stand-ins, and a converter for older files
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to, so it is destroyed first.
    ScopedAlertPresenter scoped{&alerts};
    QStringList opened;
    QStringList proposed;
    int extractions = 0;
    bool failExtraction = false;
    TFError error;
};

// The driver has to look again at what came out of the archive: the extracted file is an older
// one, so it goes through a second converter before it is opened.
TEST_F(Unpacking, TheExtractedFileIsClassifiedAndConvertedOn) {
    const QString tfb = backup("Books.MAC", "older", "Books.tfb");
    const FileState before = stateOf(tfb);
    ASSERT_TRUE(TFLegacyDoc::openDocument(tfb, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(proposed, QStringList{"Books.tf2012"}); // the stored name, its "MAC" dropped
    EXPECT_EQ(opened, QStringList{dir.filePath("Restored.tf2012")});
    EXPECT_EQ(classifyDocument(dir.filePath("Restored.tf2012")), kCurrentStore);
    EXPECT_EQ(fakes.log.size(), 2); // the older file's converter ran on what came out
    EXPECT_EQ(stateOf(tfb), before);

    // Run by itself, the unpacker proposes the bare name; the .tf2012 seen above is added outside
    // it.
    BackupUnpacker unpacker(tfb, dir.filePath("out"));
    unpacker.run();
    EXPECT_EQ(unpacker.proposedFileName(), "Books");
    EXPECT_TRUE(unpacker.colloquialVersionName().isEmpty());
}

TEST_F(Unpacking, AHeaderWithoutANameProposesNoNameSupplied) {
    ASSERT_TRUE(TFLegacyDoc::openDocument(backup("", "store"), &error));
    EXPECT_EQ(proposed, QStringList{"no-name-supplied.tf2012"});
}

// The two failures stop at different points. Without a header nobody is asked for a save path and
// no extraction is tried; with a good header the one extraction is tried, fails, and leaves
// neither a restored file nor an opened one.
TEST_F(Unpacking, AnUnreadableHeaderOrAFailedExtractionEndsTheRestore) {
    const QString unreadable = dir.filePath("Acme.tfmb");
    writeBytes(unreadable, kFakeArchive + "no header here");
    EXPECT_FALSE(TFLegacyDoc::openDocument(unreadable, &error));
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_EQ(extractions, 0);

    failExtraction = true;
    EXPECT_FALSE(TFLegacyDoc::openDocument(backup("Acme", "store"), &error));
    EXPECT_EQ(extractions, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Restored.tf2012")));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
