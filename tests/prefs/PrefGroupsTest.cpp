// Preference groups: defaulting, reading and writing through the registry, the company settings and
// the company preferences entity, across closing and reopening a company file.

#include "PrefsTestSupport.h"

#include "core/base/CarbonResourceMgr.h"
#include "prefs/ProgPrefs.h"

#include <QDataStream>

namespace {
constexpr int16_t kTestRecord = 50;

// A small company group of two fields that no built-in group stores, as two little-endian words.
DiskPrefsList testGroup() {
    // The smallest complete group: a default record, a reader and a writer that must agree on the
    // same four bytes.
    DiskPrefsList g;
    g.kind = kPrefGroupCompany;
    g.recNum = kTestRecord;
    g.defaultProc = [] {
        // Low byte first, 01 00 is 1 and 0A 00 is 10. The explicit length is needed because the
        // literal contains zero bytes, and a plain C string would end after the first byte.
        return std::optional<BLOB>(BLOB(kByteOrderLittle, QByteArray("\x01\x00\x0a\x00", 4)));
    };
    // Accepts a null record and treats it as empty, so both fields become 0.
    g.readProc = [](Prefs& p, const BLOB* record) {
        const QByteArray b = record ? record->data() : QByteArray();
        // Reads the word at a byte offset, or 0 when fewer than two bytes remain there. The uchar
        // casts keep a byte of 0x80 or more from being sign-extended into the other half.
        const auto word = [&](int at) {
            return b.size() >= at + 2 ? int16_t(uchar(b[at]) | uchar(b[at + 1]) << 8) : int16_t(0);
        };
        p.setConvCompanyState(word(0));
        p.setReadypayConvMsgId(word(2));
    };
    // The mirror of readProc: 7 is written as 07 00.
    g.writeProc = [](PrefsCompanyConnection*, const Prefs& p) {
        QByteArray b(4, '\0');
        b[0] = char(p.convCompanyState() & 0xFF);
        b[1] = char(p.convCompanyState() >> 8);
        b[2] = char(p.readypayConvMsgId() & 0xFF);
        b[3] = char(p.readypayConvMsgId() >> 8);
        return BLOB(kByteOrderLittle, b);
    };
    return g;
}

class PrefGroupsTest : public PrefsTestBase {
protected:
    void SetUp() override {
        PrefsTestBase::SetUp();
        // Each test gets a new fixture object, but the registry outlives it, so the groups are
        // registered once per process.
        static bool registered = false;
        if (!registered) {
            PrefsInit();
            DiskPrefClientInfo info;
            PrefRegisterDiskGroup(testGroup(), &info);
            // The client info returns the new group's index, which is the last one: the count less
            // one.
            EXPECT_EQ(std::size_t(info.count), PrefRegisteredGroupCount() - 1);
            registered = true;
        }
    }
    // Opens the company file: a new connection over the disk, read as the document does.
    void open() {
        // The connection only points at disk_, so what was written stays there when the connection
        // is replaced. disk_ is declared first and therefore destroyed last.
        connection_ = std::make_unique<MemoryPrefsConnection>(&disk_);
        // The lambda looks up connection_ at each call, so a test may swap the connection without
        // installing a new provider.
        PrefsSetConnectionProvider([this] { return connection_.get(); });
        PrefsReadAll(kPrefReadCompany);
    }
    // Writes everything, then removes the provider before the connection it hands out is
    // destroyed. Defaulting comes last, so a later read cannot pass on values left in memory.
    void close() {
        EXPECT_TRUE(PrefsWriteAll(kPrefReadAll));
        PrefsSetConnectionProvider({});
        connection_.reset();
        PrefsDefaultAll();
    }

    MemoryPrefsConnection::Disk disk_;
    std::unique_ptr<MemoryPrefsConnection> connection_;
};
} // namespace

TEST_F(PrefGroupsTest, ANewFileReadsTheDefaultsAndTheFirstWriteCreatesItsRecords) {
    open();
    Prefs& p = *PrefGetPref();
    EXPECT_EQ(p.fiscalBegin(), 1);
    EXPECT_EQ(p.billDueDateDelay(), 10);
    EXPECT_EQ(p.convCompanyState(), 1); // the group registered after start-up
    EXPECT_EQ(p.readypayConvMsgId(), 10);
    EXPECT_TRUE(p.autoCalculatePayments());
    EXPECT_FALSE(p.autoIncrGenJrlEntry());
    EXPECT_EQ(p.payrollSetting(), 1);
    EXPECT_EQ(connection_->ensureCalls, 1);

    EXPECT_TRUE(PrefsWriteAll(kPrefReadCompany));
    EXPECT_EQ(disk_.blobs.count(kTestRecord), 1u);
    EXPECT_EQ(disk_.settings.value(QStringLiteral("cPayrollChoiceKey")), QStringLiteral("1"));
    EXPECT_EQ(disk_.settings.value(QStringLiteral("cAutoCalculatePayments")), QStringLiteral("1"));
    // Booleans are stored in the settings as the texts "1" and "0".
    EXPECT_EQ(disk_.settings.value(QStringLiteral("cCompanyAutoIncrGenJrlKey")), QStringLiteral("0"));
    EXPECT_TRUE(disk_.hasPreferences);
}

TEST_F(PrefGroupsTest, ChangedPreferencesAreReadBackAfterReopeningTheFile) {
    open();
    Prefs& p = *PrefGetPref();
    p.setFiscalBegin(4);
    p.setBillDueDateDelay(30);
    p.setConvCompanyState(7);
    p.setPayrollSetting(2);
    p.setAutoCalculatePayments(false);
    p.setAutoIncrGenJrlEntry(true);
    p.setAutoImportFolderOn(true);
    p.setStmtBalLessThan(TFBalType(25, 75));
    p.setRemindBillDays(-3); // a program preference, written with mode 0
    close();
    EXPECT_EQ(p.fiscalBegin(), 1); // the company is closed: back to the defaults

    open();
    EXPECT_EQ(p.fiscalBegin(), 4);
    EXPECT_EQ(p.billDueDateDelay(), 30);
    EXPECT_EQ(p.convCompanyState(), 7);
    EXPECT_EQ(p.payrollSetting(), 2);
    EXPECT_FALSE(p.autoCalculatePayments());
    EXPECT_TRUE(p.autoIncrGenJrlEntry());
    EXPECT_TRUE(p.autoImportFolderOn());
    EXPECT_EQ(p.stmtBalLessThan(), TFBalType(25, 75));
    // open() reads the company groups only, so the program preference needs a read of its own.
    PrefsReadAll(kPrefReadProgram);
    EXPECT_EQ(p.remindBillDays(), -3);
}

TEST_F(PrefGroupsTest, AFailedCommitKeepsTheFileAsItWasAndSaysSo) {
    open();
    PrefGetPref()->setFiscalBegin(9);
    // The write must report the failure and leave record 50 off the disk, not half stored.
    connection_->failCommit = true;
    EXPECT_FALSE(PrefsWriteAll(kPrefReadCompany));
    EXPECT_EQ(disk_.blobs.count(kTestRecord), 0u);
}

TEST_F(PrefGroupsTest, ReadingTheProgramGroupResetsTheCompanyFields) {
    open();
    Prefs& p = *PrefGetPref();
    // An unsaved 6 is put in memory so that the return to 1 below can only come from the program
    // read.
    p.setFiscalBegin(6);
    UserDefaults::standardUserDefaults().setObject(GetIndNSString(kProgPrefKeyNames, kPPWarnOnDel), false);
    // From here on there is no company, yet the program group must still read and write.
    PrefsSetConnectionProvider({});
    PrefsReadAll(kPrefReadProgram);
    EXPECT_EQ(p.fiscalBegin(), 1);
    EXPECT_FALSE(p.warnOnDel());
    // Writing every group without a company writes the program group only.
    p.setWarnOnDel(true);
    EXPECT_TRUE(PrefsWriteAll(kPrefReadAll));
    EXPECT_TRUE(UserDefaults::standardUserDefaults()
                    .objectForKey(GetIndNSString(kProgPrefKeyNames, kPPWarnOnDel))
                    .toBool());
    EXPECT_TRUE(disk_.blobs.empty());
}

TEST_F(PrefGroupsTest, StatementPreferencesAreKeptPerUser) {
    // Seeds the company's own value, the one a user without a personal value should see.
    disk_.preferences.insert(QStringLiteral("stmtDaysPastDue"), 30);
    logIn(QStringLiteral("user-A"));
    open();
    Prefs& p = *PrefGetPref();
    EXPECT_EQ(p.stmtDaysPastDue(), 30);
    // The 45 goes to a map in the user defaults, keyed by user, and the company's 30 stays
    // untouched.
    p.setStmtDaysPastDue(45);
    close();
    EXPECT_EQ(disk_.preferences.value(QStringLiteral("stmtDaysPastDue")).toInt(), 30); // the company's value

    open();
    EXPECT_EQ(p.stmtDaysPastDue(), 45);
    // user-B has no entry in that map, so the read falls back from 45 to the company's 30.
    logIn(QStringLiteral("user-B"));
    PrefsReadAll(kPrefReadCompany);
    EXPECT_EQ(p.stmtDaysPastDue(), 30);
    EXPECT_TRUE(UserDefaults::standardUserDefaults()
                    .objectForKey(QStringLiteral("stmtDaysPastDueKey"))
                    .toMap()
                    .contains(QStringLiteral("user-A")));

    // Another company that never stored the attribute does not inherit this one's value.
    MemoryPrefsConnection::Disk other;
    connection_ = std::make_unique<MemoryPrefsConnection>(&other);
    // Puts a value in memory first, so a read that skipped the missing attribute would leave 30
    // instead of 0.
    p.setStmtDaysPastDue(30);
    PrefsReadAll(kPrefReadCompany);
    EXPECT_EQ(p.stmtDaysPastDue(), 0);
    EXPECT_EQ(p.stmtBalLessThan(), TFBalType());
}
