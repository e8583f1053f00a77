// The preference groups over a real company file.

#include "PrefsTestSupport.h"

#include "../records/RecordStoreFixture.h"
#include "prefs/PrefRecords.h"
#include "prefs/StorePrefsConnection.h"
#include "records/OtherEntities.h"

namespace {
// Runs the preference groups through StorePrefsConnection on a real record store. A test calls
// open, which builds the connection, installs it as the provider and reads the company group; it
// changes the live object and calls close, which writes the group, drops the connection and
// returns memory to defaults. What a second open finds must therefore have come from the file. The
// remaining tests make writes fail and check that the whole transaction fails with them.
class StorePrefsConnectionTest : public recordtest::RecordStoreTest {
protected:
    void SetUp() override {
        // The base fixture comes first here and last in TearDown, because the connections of this
        // class are made on the store it sets up.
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
        // The order matters: the preference connection is built over the file connection, the
        // provider hands it out, and the read at the end goes through that provider. The provider
        // looks at prefsConn at each call, so it follows a reopened file.
        fileConn = connection();
        prefsConn = std::make_unique<StorePrefsConnection>(*fileConn);
        PrefsSetConnectionProvider([this] { return prefsConn.get(); });
        PrefsReadAll(kPrefReadCompany);
    }
    void close() {
        // The write needs the provider, so it comes before the provider is removed. A failure here
        // ends close() but not the calling test, and the connection then stays open.
        ASSERT_TRUE(PrefsWriteAll(kPrefReadCompany));
        PrefsSetConnectionProvider({});
        // Released before the file connection it was built over. The member order gives the same
        // sequence when a test ends with the file still open.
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
    // The reference is used again after close and a second open, which works because the live
    // object is reset and refilled in place, not replaced.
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
    // Back at the default of 1 while the file is closed, so the 7 read after reopening cannot be
    // left over from memory.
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
    // Looks at the stored form as well as the values: record 3 has an exact length, and the
    // company name is found as a setting of its own.
    const auto record = prefsConn->readBlob(3);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->length(), 1658);
    EXPECT_EQ(prefsConn->readSetting(QStringLiteral("companyName")), QStringLiteral("Rock Castle"));
}

TEST_F(StorePrefsConnectionTest, WritesTheFileRefusesAreReportedAndLeaveNothingBehind) {
    open();
    PrefGetPref()->setCompanyName(QStringLiteral("Rock Castle"));
    close();
    open();
    // A second connection to the same file shows what was really saved, without the pending
    // changes of the first.
    auto fresh = connection();
    StorePrefsConnection reader(*fresh);
    const auto general = reader.readBlob(3); // the record that holds the fiscal year's start
    ASSERT_TRUE(general);
    const QByteArray settings = model->entity(QStringLiteral("companySettings"))->table;
    store::Error e;
    // Two triggers are needed because a setting may be written by changing a row or by adding one.
    // They sit on the settings table alone, so a failure there has to undo the records of the
    // other groups too.
    ASSERT_TRUE(fileConn->managedObjectContext()->store().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON " + settings +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER refuseNew BEFORE INSERT ON " +
            settings + " BEGIN SELECT RAISE(ABORT, 'refused'); END;",
        &e))
        << e.description().toStdString();
    // On its own: answered false, and nothing of it stays pending.
    EXPECT_FALSE(prefsConn->writeSetting(QStringLiteral("companyName"), QStringLiteral("Refused")));
    // A refused change left in the context would be tried again with the next save and make that
    // fail as well.
    EXPECT_FALSE(fileConn->managedObjectContext()->hasChanges());
    // With the groups: the whole write fails, the records of the groups included.
    PrefGetPref()->setCompanyName(QStringLiteral("Refused"));
    // This change goes to record 3, so comparing that record with the bytes read earlier shows
    // whether any part of the failed write stayed.
    PrefGetPref()->setFiscalBegin(9);
    EXPECT_FALSE(PrefsWriteAll(kPrefReadCompany));
    EXPECT_EQ(reader.readSetting(QStringLiteral("companyName")), QStringLiteral("Rock Castle"));
    EXPECT_EQ(reader.readBlob(3)->data(), general->data());
    // Once the file takes changes again, the same write goes through whole.
    ASSERT_TRUE(fileConn->managedObjectContext()->store().exec("DROP TRIGGER refuse; DROP TRIGGER refuseNew;",
                                                               nullptr));
    // Nothing is set again beforehand: the failed write left the new name and month in the live
    // object, and this call saves them.
    EXPECT_TRUE(PrefsWriteAll(kPrefReadCompany));
    EXPECT_EQ(reader.readSetting(QStringLiteral("companyName")), QStringLiteral("Refused"));
    EXPECT_NE(reader.readBlob(3)->data(), general->data());
}

TEST_F(StorePrefsConnectionTest, WriteThatCannotBeMadeFailsItsTransaction) {
    // With no store behind the helper, neither kind of write can succeed.
    store::TFCoreDataAccessHelper noStore(nullptr, false, true);
    StorePrefsConnection c(noStore);
    c.beginTransaction();
    c.beginTransaction();
    EXPECT_FALSE(c.writeSetting(QStringLiteral("companyName"), QStringLiteral("x")));
    EXPECT_FALSE(c.writeBlob(3, BLOB(kByteOrderLittle, QByteArray("ab"))));
    c.endTransaction(true);
    // Both ends ask for a commit, yet the outer one answers false: the failed writes inside the
    // nested transaction are remembered until the outermost end.
    EXPECT_FALSE(c.endTransaction(true));
    // The next transaction starts sound.
    c.beginTransaction();
    // An empty transaction on the same connection succeeds, so the remembered failure was cleared
    // when the previous one ended.
    EXPECT_TRUE(c.endTransaction(true));
}
