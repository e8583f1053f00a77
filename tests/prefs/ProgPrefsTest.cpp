// The program group in the user defaults and the user-defaults library.

#include "PrefsTestSupport.h"

#include "core/base/CarbonResourceMgr.h"
#include "prefs/ProgPrefs.h"

#include <QCoreApplication>

namespace {
// Checks the program-wide preferences as they pass between a Prefs object and the user defaults,
// then the small read and write functions beneath them. ProgPref2Disk saves the group and
// ProgPref2Mem loads it, replacing missing or unacceptable values with defaults. Tests plant raw
// values with store, or save one object and load another, so that a result has to come through the
// defaults file. That file is new for each test.
class ProgPrefsTest : public PrefsTestBase {
protected:
    // Writes under the key's stored name without going through a setter, so a test can plant
    // values that the loader has to reject.
    static void store(int16_t key, const QVariant& value) {
        UserDefaults::standardUserDefaults().setObject(GetIndNSString(kProgPrefKeyNames, uint16_t(key)),
                                                       value);
    }
};
} // namespace

TEST_F(ProgPrefsTest, EmptyUserDefaultsLoadTheDefaults) {
    Prefs p;
    ProgPref2Mem(p);
    EXPECT_EQ(p.saveDesktop(), 3);
    EXPECT_EQ(p.toolbarStyle(), 3);
    EXPECT_TRUE(p.showToolbar());
    EXPECT_TRUE(p.firstTime());
    EXPECT_TRUE(p.askCrIsTab());
    EXPECT_TRUE(p.timeFormat());
    EXPECT_TRUE(p.warnOnDel());
    EXPECT_TRUE(p.remindBackupOnClose());
    EXPECT_TRUE(p.PDSIncludeCash());
    EXPECT_TRUE(p.putStandingOnStart());
    EXPECT_FALSE(p.autoDecimal());
    EXPECT_EQ(p.remindBillDays(), 10);
    EXPECT_EQ(p.remindCheckDays(), 5);
    EXPECT_EQ(p.autoBackupSaveNFiles(), 4);
    EXPECT_TRUE(p.lastDataURL().isEmpty());
    // The expected backup folder is worked out from the application's directory at run time,
    // because that path differs from one machine to the next.
    const MacDDFDiskType app = DDFFromNSURL(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()));
    EXPECT_STREQ(p.lastBackupDDF().volName, app.volName);
    EXPECT_EQ(p.lastBackupDDF().dirID, app.dirID);
}

TEST_F(ProgPrefsTest, ValuesOutOfRangeLoadTheirDefaults) {
    // The rows pair values on both sides of a limit. A rejected value becomes the field's default
    // and is not moved to the nearest limit: -366 days is kept, while -367 gives 5, and 400 gives
    // 10.
    const struct {
        int16_t key;
        int value;
        std::function<int(const Prefs&)> field;
        int expected;
    } cases[] = {
        {kPPSaveDesktop, 7, [](const Prefs& p) { return int(p.saveDesktop()); }, 3},
        {kPPSaveDesktop, 1, [](const Prefs& p) { return int(p.saveDesktop()); }, 1},
        {kPPTimeUnit, 9, [](const Prefs& p) { return int(p.timeUnit()); }, 0},
        {kPPTimeUnit, 4, [](const Prefs& p) { return int(p.timeUnit()); }, 4},
        {kPPRemindBillDays, 400, [](const Prefs& p) { return int(p.remindBillDays()); }, 10},
        {kPPRemindCheckDays, -366, [](const Prefs& p) { return int(p.remindCheckDays()); }, -366},
        {kPPRemindCheckDays, -367, [](const Prefs& p) { return int(p.remindCheckDays()); }, 5},
        {kPPRemindDispBills, 3, [](const Prefs& p) { return int(p.remindDispBills()); }, 0},
        {kPPRemindDispBills, 2, [](const Prefs& p) { return int(p.remindDispBills()); }, 2},
    };
    for (const auto& c : cases) {
        store(c.key, c.value);
        // A new object for each row keeps a value loaded for an earlier row from passing as the
        // result of this one.
        Prefs p;
        ProgPref2Mem(p);
        EXPECT_EQ(c.field(p), c.expected) << "key " << c.key << " = " << c.value;
    }
}

TEST_F(ProgPrefsTest, SavedValuesLoadBackUnderTheirOwnKeys) {
    Prefs p;
    // Loading first gives the fields that are not set below their usual defaults, since the save
    // that follows writes the group and not just the changed fields.
    ProgPref2Mem(p);
    p.setRemindCashSaleDays(-20);
    p.setRemindInvoiceDays(30);
    p.setCrIsTab(true);
    p.setFirstTime(false);
    p.setToolbarStyle(2);
    p.setPDSCCFeesAccnt(77);
    p.setLastDataURL(QUrl::fromLocalFile(QStringLiteral("/data/Rock Castle.tf2012")));
    // The record is initialised before its two fields are filled, so the rest of it is in a
    // defined state when it is saved.
    MacDDFDiskType folder;
    MacDDFInit(&folder);
    std::strcpy(folder.volName, "Backups");
    folder.dirID = 4242;
    p.setAutoBackupPath(folder);
    ProgPref2Disk(p);

    // Loading into a second object means the values can only have come from the user defaults.
    Prefs back;
    ProgPref2Mem(back);
    EXPECT_EQ(back.remindCashSaleDays(), -20);
    EXPECT_EQ(back.remindInvoiceDays(), 30);
    EXPECT_TRUE(back.crIsTab());
    EXPECT_FALSE(back.askCrIsTab()); // follows the loaded firstTime
    EXPECT_EQ(back.toolbarStyle(), 2);
    EXPECT_EQ(back.PDSCCFeesAccnt(), 77);
    EXPECT_EQ(back.lastDataURL(), p.lastDataURL());
    EXPECT_STREQ(back.autoBackupPath().volName, "Backups");
    EXPECT_EQ(back.autoBackupPath().dirID, 4242);

    // An empty URL text means no last file, whatever the older keys hold.
    store(kPPLastDataURL, QString());
    store(kPPLastFileDrive, QStringLiteral("Disk"));
    // The same object is loaded again on purpose: it still holds the URL from the first load,
    // which the empty text has to replace.
    ProgPref2Mem(back);
    EXPECT_TRUE(back.lastDataURL().isEmpty());
}

TEST_F(ProgPrefsTest, DefaultingTheProgramGroupIgnoresStoredValues) {
    store(kPPAutoDecimal, true);
    store(kPPRemindBillDays, 30);
    // This switch stays on until it is turned off and affects whichever object is loaded. It
    // leaves the stored values alone, so the second load below brings back true and 30. Left on,
    // it would also reach later loads.
    SetDefaultProgPrefs(true);
    Prefs p;
    ProgPref2Mem(p);
    SetDefaultProgPrefs(false);
    EXPECT_FALSE(p.autoDecimal());
    EXPECT_EQ(p.remindBillDays(), 10);
    ProgPref2Mem(p);
    EXPECT_TRUE(p.autoDecimal());
    EXPECT_EQ(p.remindBillDays(), 30);
}

TEST_F(ProgPrefsTest, KeysTextsAndBuffersOfTheLibrary) {
    EXPECT_EQ(IniMakeKey(QStringLiteral("Support"), QStringLiteral("AllowEllipse")),
              QStringLiteral("Support:AllowEllipse"));
    // Without a section the name is used alone, with no colon in front.
    EXPECT_EQ(IniMakeKey(QString(), QStringLiteral("SaveDesktop")), QStringLiteral("SaveDesktop"));

    WriteInt(QStringLiteral("S"), QStringLiteral("n"), 7);
    EXPECT_EQ(ReadInt(QStringLiteral("S"), QStringLiteral("n"), 1), 7);
    EXPECT_EQ(ReadInt(QStringLiteral("S"), QStringLiteral("missing"), 1), 1);
    WriteBool(QStringLiteral("S"), QStringLiteral("b"), false);
    // The fallback is true, so reading false proves that a stored false is told apart from a
    // missing key.
    EXPECT_FALSE(ReadBool(QStringLiteral("S"), QStringLiteral("b"), true));

    // Cut on a character boundary: "é" takes two bytes and does not fit in the last one.
    WriteString("S", "t", "abé");
    // In UTF-8 the text needs four bytes and a terminator, five in all. With four available, three
    // are left for text: a, b and half of the last letter. That letter is dropped whole, and the
    // returned length is 2.
    char buf[4];
    EXPECT_EQ(ReadString("S", "t", "", buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "ab");
}

TEST_F(ProgPrefsTest, ABlobKeepsItsByteOrderInTheUserDefaults) {
    EXPECT_FALSE(ReadBLOB(QStringLiteral("Print"), QStringLiteral("Setup")));
    // The length is given because the first byte is zero and would otherwise end the text at once.
    const QByteArray bytes("\x00\x01\xfe", 3);
    // Big-endian is not the order of common desktop processors, so the check below would notice if
    // the order were assumed on reading instead of stored with the bytes.
    WriteBLOB(QStringLiteral("Print"), QStringLiteral("Setup"), BLOB(kByteOrderBig, bytes));
    const auto back = ReadBLOB(QStringLiteral("Print"), QStringLiteral("Setup"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->byteOrder(), kByteOrderBig);
    EXPECT_EQ(back->data(), bytes);
}

TEST_F(ProgPrefsTest, DefaultTemplatesAreRegisteredPerFormKind) {
    // The number built here shows what the callback was given: 401 is kind 4 with the legacy flag
    // on, and 601 is kind 6 with it on.
    RegisterDefaultTemplates([](int16_t kind, bool legacy) { return int32_t(kind * 100 + (legacy ? 1 : 0)); },
                             true);
    auto& d = UserDefaults::standardUserDefaults();
    EXPECT_EQ(d.objectForKey(QStringLiteral("TFMostRecentlyUsedCreditMemoTemplate")).toInt(), 401);
    EXPECT_EQ(d.objectForKey(QStringLiteral("TFMostRecentlyUsedStatementTemplate")).toInt(), 601);
    // Registering must leave this key without a stored value, so that hasStoredValue can still
    // tell a written choice from a default.
    EXPECT_FALSE(d.hasStoredValue(QStringLiteral("TFMostRecentlyUsedInvoiceTemplate")));
}
