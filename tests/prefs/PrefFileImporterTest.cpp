// Program preferences carried over from the files of earlier versions in a temporary configuration
// folder: the newest old text file, its sections and kinds, and the later property-list domain, once.

#include "prefs/PrefFileImporter.h"

#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace PrefFileImporter;

// Gives each test its own temporary folder. The defaults object is shared by the whole process, so
// SetUp points it at a file in that folder, and TearDown takes the path away before the destructor
// of dir removes the folder.
class PrefFileImporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // QFile does not create missing folders, so the ones writeFile uses must exist first.
        QDir(dir.path()).mkpath(QStringLiteral("config/Tallyfold/old"));
    }
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }
    QString config() const { return dir.filePath(QStringLiteral("config")); }
    // Takes a path relative to the configuration folder. A failed assertion returns from this
    // helper only; the calling test goes on.
    void writeFile(const QString& relative, const QByteArray& bytes) {
        QFile f(QDir(config()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    QTemporaryDir dir;
};

TEST_F(PrefFileImporterTest, TheNewestTextFileWithItsSectionsAndKinds) {
    // Both files set CrIsTab, Y in 5.0 and N in 6.0, so the stored value tells which file was
    // read. The newer one lies in the old subfolder, so its place must not count against it. Lines
    // end in a bare carriage return.
    writeFile(QStringLiteral("Tallyfold/Tallyfold 5.0 Preferences"), "[PREFS]\rCrIsTab=Y\r");
    writeFile(QStringLiteral("Tallyfold/old/Tallyfold 6.0 Preferences"),
              "[PREFS]\rCrIsTab=N\rWarnOnDel=maybe\rRemindBillDays=12\rno equals sign\r"
              "[Other]\rAutoDecimal=Y\r[Nudge "
              "factors]\rcheck=3,4\r[Support]\rUserName=Ann\r[Misc]\rLastFileName=Books\rUnknown=1\r");
    EXPECT_TRUE(NewestOldPreferenceFile(QDir(config()).filePath(QStringLiteral("Tallyfold")))
                    .endsWith(u"Tallyfold 6.0 Preferences"));
    ASSERT_TRUE(ConvertOldPre2004Prefs(config()));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("ConvertedPrefs")));
    struct Row {
        const char* key;
        QVariant value; // invalid: not written
    } rows[] = {
        {"CrIsTab", false},
        {"WarnOnDel", QVariant()}, // a Boolean only with Y or N
        {"RemindBillDays", 12},
        {"Other:AutoDecimal", QVariant()}, // the section's key is in no table
        {"AutoDecimal", QVariant()},
        {"Nudge factors:check", QStringLiteral("3,4")},
        {"LastFileName", QStringLiteral("Books")},
        {"Unknown", QVariant()},
        {"Support:UserName", QStringLiteral("Ann")},
        {"Support:Version", QStringLiteral("Version")}, // written when the file had none
    };
    for (const Row& r : rows) {
        const QString key = QString::fromLatin1(r.key);
        // Checks presence before value, so a key that should have been skipped fails the test even
        // though there is no value to compare.
        EXPECT_EQ(defaults().hasStoredValue(key), r.value.isValid()) << r.key;
        if (r.value.isValid()) {
            // Comparing as text lets one table hold several kinds: false compares as "false" and
            // 12 as "12".
            EXPECT_EQ(defaults().objectForKey(key).toString(), r.value.toString()) << r.key;
        }
    }
}

TEST_F(PrefFileImporterTest, TheLaterDomainOnceAndCurrentValuesWin) {
    QVariantMap domain;
    domain.insert(QStringLiteral("RemindBillDays"), 9);
    domain.insert(QStringLiteral("ExportReportAs"), QStringLiteral("csv"));
    // This key stands in both files and must still not be carried over.
    domain.insert(QStringLiteral("WPR_Printer1"), QStringLiteral("stored printer"));
    writeFile(QStringLiteral("com.tallyfold.Tallyfold2009.plist"), WritePropertyList(domain));
    // The second file differs only in ExportReportAs, so finding "csv" afterwards shows that the
    // 2009 file took precedence over this one.
    domain.insert(QStringLiteral("ExportReportAs"), QStringLiteral("older"));
    writeFile(QStringLiteral("com.tallyfold.Tallyfold.plist"), WritePropertyList(domain));
    // Stored before the import, so this 3 must survive the 9 that both files hold.
    defaults().setObject(QStringLiteral("RemindBillDays"), 3);

    ASSERT_TRUE(Convert2005PrefsToCurrentPrefs(config()));
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("RemindBillDays")).toInt(), 3);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ExportReportAs")), QStringLiteral("csv"));
    EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("WPR_Printer1")));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("converted2005to2012")));

    // A second run does nothing.
    defaults().removeObjectForKey(QStringLiteral("ExportReportAs"));
    ASSERT_TRUE(Convert2005PrefsToCurrentPrefs(config()));
    EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("ExportReportAs")));
}

TEST_F(PrefFileImporterTest, NothingToImport) {
    // A missing folder counts as success for both conversions, but they differ in what they
    // record: the text conversion leaves its flag unset, while the property-list conversion marks
    // itself done.
    EXPECT_TRUE(ConvertOldPre2004Prefs(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("ConvertedPrefs")));
    EXPECT_TRUE(Convert2005PrefsToCurrentPrefs(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("converted2005to2012")));
}

} // namespace
