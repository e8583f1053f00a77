// The program's folders and the sample companies.

#include "app/document/CompanyFiles.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "core/base/AppServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// TFCompanyFiles is pointed at a Documents and a Samples folder inside a temporary one, and the
// tests check the paths it returns and what it leaves on disk. Asking for a path can have an
// effect: tallyfoldDir and tallyfoldPayrollDir make their folders, while tallyfoldBackUpDir only
// names one. Failure shows as an empty path or list. Both folders are set for the whole class, so
// TearDown resets them.
class CompanyFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        InstallLocalizedStrings();
        documents = dir.filePath(QStringLiteral("Documents"));
        samples = dir.filePath(QStringLiteral("Samples"));
        ASSERT_TRUE(QDir().mkpath(documents));
        ASSERT_TRUE(QDir().mkpath(samples));
        TFCompanyFiles::setDocumentsFolder(documents);
        TFCompanyFiles::setSampleFolder(samples);
    }
    void TearDown() override {
        TFCompanyFiles::setDocumentsFolder(QString());
        TFCompanyFiles::setSampleFolder(QString());
        AppServices::setLocalizer({});
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A failed ASSERT returns from this helper only; the test is marked as failed but runs on.
        // Opening for writing also empties an existing file, which a later test uses to replace a
        // copy's contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QString documents;
    QString samples;
};

TEST_F(CompanyFilesTest, AFileInThePlaceOfTheProgramFolderGivesNoFolders) {
    // A plain file with the folder's name keeps the folder from being made, and everything that
    // depends on it must come back empty.
    write(QDir(documents).filePath(QStringLiteral("Tallyfold")), "not a folder");
    EXPECT_TRUE(TFCompanyFiles::tallyfoldDir().isEmpty());
    EXPECT_TRUE(TFCompanyFiles::tallyfoldBackUpDir().isEmpty());
    EXPECT_TRUE(TFCompanyFiles::tallyfoldPayrollDir().isEmpty());
    EXPECT_TRUE(TFCompanyFiles::GetBackupFileURLs().isEmpty());
    EXPECT_TRUE(TFCompanyFiles::getSampleFileURLFromTallyfoldDirectory(samples + QStringLiteral("/x"), true)
                    .isEmpty());
}

TEST_F(CompanyFilesTest, FoldersAreMadeAndListed) {
    const QString program = TFCompanyFiles::tallyfoldDir();
    EXPECT_EQ(program, QDir(documents).filePath(QStringLiteral("Tallyfold")));
    EXPECT_TRUE(QFileInfo(program).isDir());
    // The backup folder is not made here; the payroll folder is.
    EXPECT_FALSE(QFileInfo::exists(TFCompanyFiles::tallyfoldBackUpDir()));
    // A backup folder that does not exist gives an empty list.
    EXPECT_TRUE(TFCompanyFiles::GetBackupFileURLs().isEmpty());
    EXPECT_TRUE(QFileInfo(TFCompanyFiles::tallyfoldPayrollDir()).isDir());
    ASSERT_TRUE(QDir().mkpath(TFCompanyFiles::tallyfoldBackUpDir()));
    write(QDir(TFCompanyFiles::tallyfoldBackUpDir()).filePath(QStringLiteral("Acme.tfmb")), "backup");
    EXPECT_EQ(TFCompanyFiles::GetBackupFileURLs().size(), 1);
}

TEST_F(CompanyFilesTest, ASampleIsCopiedOnceAndReused) {
    const QString sample = QDir(samples).filePath(QStringLiteral("Sample Co.tf2012"));
    write(sample, "sample company");
    // A plain file copy would carry the read-only permission along, so this shows that the user's
    // copy is made writable on purpose.
    QFile::setPermissions(sample, QFileDevice::ReadOwner);
    EXPECT_TRUE(TFCompanyFiles::fileIsInInAppPackageSampleDir(sample));
    // This check goes by file name alone: the path lies elsewhere and need not exist, yet it
    // matches.
    EXPECT_TRUE(
        TFCompanyFiles::isFileNameInApplicationPackageSamples(QStringLiteral("/elsewhere/Sample Co.tf2012")));
    EXPECT_EQ(TFCompanyFiles::GetSampleFileURLs(), QStringList{sample});

    // Not populating: no copy yet.
    EXPECT_TRUE(TFCompanyFiles::getSampleFileURLFromTallyfoldDirectory(sample, false).isEmpty());
    // With true the sample is copied, and the path returned is that of the copy in the program
    // folder.
    const QString copy = TFCompanyFiles::getSampleFileURLFromTallyfoldDirectory(sample, true);
    ASSERT_EQ(copy, QDir(TFCompanyFiles::tallyfoldDir()).filePath(QStringLiteral("Sample Co.tf2012")));
    EXPECT_TRUE(TFCompanyFiles::isInTallyfoldDirectory(copy));
    // The user's copy can be written, and nothing else was left in the folder.
    EXPECT_TRUE(QFileInfo(copy).isWritable());
    EXPECT_EQ(QDir(TFCompanyFiles::tallyfoldDir()).entryList(QDir::Files), QStringList{"Sample Co.tf2012"});

    // The second opening uses the copy as the user left it.
    write(copy, "changed by the user");
    // Copying again would bring back "sample company", so the bytes read below tell reuse from a
    // new copy.
    EXPECT_EQ(TFCompanyFiles::getSampleFileURLFromTallyfoldDirectory(sample, true), copy);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("changed by the user"));
}

TEST_F(CompanyFilesTest, AFailedSampleCopyLeavesNothing) {
    const QString missing = QDir(samples).filePath(QStringLiteral("Gone.tf2012"));
    EXPECT_TRUE(TFCompanyFiles::getSampleFileURLFromTallyfoldDirectory(missing, true).isEmpty());
    // Hidden files are listed too, so a partial copy under a dot name would also be found.
    EXPECT_TRUE(QDir(TFCompanyFiles::tallyfoldDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
