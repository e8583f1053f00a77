// The preference groups over a real company file.

#include "PrefsTestSupport.h"

#include "../records/RecordStoreFixture.h"
#include "prefs/PrefRecords.h"
#include "prefs/StorePrefsConnection.h"
#include "records/OtherEntities.h"

namespace {
class StorePrefsConnectionTest : public recordtest::RecordStoreTest {
protected:
    void SetUp() override {
        recordtest::RecordStoreTest::SetUp();
        OtherEntities::RegisterOtherEntityClasses();
        UserDefaults::standardUserDefaults().setStorageFile(defaultsDir.filePath(QStringLiteral("d.ini")));
        saved = PrefSharedPref();
        PrefSetPref(std::make_shared<Prefs>());
        PrefsInit();
        TEJInitPrefs();
    }
    void TearDown() override {
        PrefsSetConnectionProvider({});
        PrefSetPref(saved);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        recordtest::RecordStoreTest::TearDown();
    }
    // Opens the file on a connection of its own and reads the company preferences.
    void open() {
        fileConn = connection();
        prefsConn = std::make_unique<StorePrefsConnection>(*fileConn);
        PrefsSetConnectionProvider([this] { return prefsConn.get(); });
        PrefsReadAll(kPrefReadCompany);
    }
    void close() {
        ASSERT_TRUE(PrefsWriteAll(kPrefReadCompany));
        PrefsSetConnectionProvider({});
        prefsConn.reset();
        fileConn.reset();
        PrefsDefaultAll();
    }

    QTemporaryDir defaultsDir;
    std::shared_ptr<Prefs> saved;
    std::unique_ptr<store::TFCoreDataAccessHelper> fileConn;
    std::unique_ptr<StorePrefsConnection> prefsConn;
};
} // namespace

TEST_F(StorePrefsConnectionTest, PreferencesSavedInTheFileAreReadBackAfterReopeningIt) {
    open();
    Prefs& p = *PrefGetPref();
    EXPECT_EQ(p.incomeTaxForm(), 9990);
    p.setCompanyName(QStringLiteral("Rock Castle"));
    p.setFiscalBegin(7);
    p.setUseClasses(true);
    p.defaultRptFormat().texts[ReportFormat::kExtraLineText] = QStringLiteral("Confidential");
    p.setPayrollAccnt(12);
    p.setWarnDupEstimate(false);
    p.setPayrollSetting(3);
    p.setAutoImportFolderOn(true);
    p.setStmtDaysPastDue(20);
    close();
    EXPECT_EQ(p.fiscalBegin(), 1);

    open();
    EXPECT_EQ(p.companyName(), QStringLiteral("Rock Castle"));
    EXPECT_EQ(p.fiscalBegin(), 7);
    EXPECT_TRUE(p.useClasses());
    EXPECT_EQ(p.defaultRptFormat().texts[ReportFormat::kExtraLineText], QStringLiteral("Confidential"));
    EXPECT_EQ(p.payrollAccnt(), 12);
    EXPECT_FALSE(p.warnDupEstimate());
    EXPECT_EQ(p.payrollSetting(), 3);
    EXPECT_TRUE(p.autoImportFolderOn());
    EXPECT_EQ(p.stmtDaysPastDue(), 20);
    const auto record = prefsConn->readBlob(3);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->length(), 1658);
    EXPECT_EQ(prefsConn->readSetting(QStringLiteral("companyName")), QStringLiteral("Rock Castle"));
}
