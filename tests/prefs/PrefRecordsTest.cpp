// The company preference records: default records, either byte order, the older report layout, odd
// stored values, and the passwords that never reach a record.

#include "PrefsTestSupport.h"

#include "dict/PrefRecords.h"
#include "dict/gen/PrefsLayouts.h"
#include "prefs/PrefRecords.h"
#include "prefs/PrefsUsersStore.h"

#include <cstring>

namespace {
// Runs the real registered groups against an in-memory disk. Tests change the shared preferences
// through p(), write them, and then look either at the raw records in disk_ or at what a new
// connection reads back.
class PrefRecordsTest : public PrefsTestBase {
protected:
    void SetUp() override {
        PrefsTestBase::SetUp();
        PrefsInit();
        TEJInitPrefs();
        connection_ = std::make_unique<MemoryPrefsConnection>(&disk_);
        // The provider asks for connection_ at each call, so tests can replace the connection and
        // carry on.
        PrefsSetConnectionProvider([this] { return connection_.get(); });
    }
    Prefs& p() { return *PrefGetPref(); }
    // Writes every company group, then reads them back into defaulted preferences.
    void writeAndReopen() {
        ASSERT_TRUE(PrefsWriteAll(kPrefReadCompany));
        // Without this step the values set by the test would still be in memory, and a field that
        // was never written would seem to survive.
        PrefsDefaultAll();
        connection_ = std::make_unique<MemoryPrefsConnection>(&disk_);
        PrefsReadAll(kPrefReadCompany);
    }
    template <class T>
    T stored(int16_t recNum) {
        // Decodes a raw record from the disk into its host structure, starting from zeros, so a
        // test can check what was stored apart from what the preferences make of it.
        T rec{};
        EXPECT_TRUE(PrefRecordFromBLOB(recNum, disk_.blobs.at(recNum), &rec));
        return rec;
    }

    MemoryPrefsConnection::Disk disk_;
    std::unique_ptr<MemoryPrefsConnection> connection_;
};
} // namespace

TEST_F(PrefRecordsTest, DefaultRecordsGiveTheDefaultPreferences) {
    PrefsReadAll(kPrefReadCompany); // a new file: no records yet
    EXPECT_EQ(p().invType(), 1);
    EXPECT_EQ(p().taxCollected(), 2);
    EXPECT_EQ(p().csType(), 1);
    EXPECT_EQ(p().cmType(), 1);
    EXPECT_EQ(p().reconRptType(), 1);
    EXPECT_EQ(p().incomeTaxForm(), 9990);
    EXPECT_EQ(p().stmtType(), 4);
    EXPECT_TRUE(p().tf1099Enabled());
    EXPECT_TRUE(p().warnDupBill());
    EXPECT_FALSE(p().useClasses());
    EXPECT_EQ(p().finChrgTitle(), QStringLiteral("Finance Charge"));
    EXPECT_EQ(p().lastCashSaleDocNo(), QStringLiteral("0"));
    EXPECT_EQ(p().menuGroupPrefs()[1], 0x3C);
    ASSERT_NE(p().hOneTimeMsgMap(), nullptr);
    EXPECT_EQ(p().hOneTimeMsgMap()->size(), Prefs::kOneTimeMsgBits);
    EXPECT_EQ(p().payPeriodInMemo(), true);
    EXPECT_EQ(p().beginBalPeriod(), 2);
    EXPECT_EQ(p().empTemplate().payPeriod, 26);
    EXPECT_TRUE(p().empTemplate().sickLimit.IsEmpty());
    EXPECT_TRUE(p().isEstimatingActive());
    EXPECT_TRUE(p().custRegNotesOrDescription());
    EXPECT_EQ(p().jobStatusString(1), QStringLiteral("Pending"));
    EXPECT_EQ(p().defaultRptFormat().fonts[ReportFormat::kTitle].faceName, QStringLiteral("Lucida Grande"));

    // The defaults just read are now written, which creates the records whose length, byte order
    // and flag words are checked next.
    ASSERT_TRUE(PrefsWriteAll(kPrefReadCompany));
    // Pairs of record number and length in bytes. A change in a record's layout that alters its
    // size shows up here.
    const std::pair<int16_t, qsizetype> sizes[] = {{3, 1658}, {4, 1626}, {7, 560}, {9, 90}};
    for (const auto& [rec, size] : sizes) {
        ASSERT_EQ(disk_.blobs.count(rec), 1u) << rec;
        EXPECT_EQ(disk_.blobs.at(rec).length(), size) << rec;
        EXPECT_EQ(disk_.blobs.at(rec).byteOrder(), kByteOrderLittle) << rec;
    }
    EXPECT_EQ(stored<Pref3DiskType40>(7).tfpbits, 0xDEA7u);
    EXPECT_EQ(stored<TEJDiskType40>(9).bits, 0x233u);
    EXPECT_EQ(disk_.settings.value(QStringLiteral("companyName")), QStringLiteral(""));
}

TEST_F(PrefRecordsTest, EveryRecordKeepsItsFieldsAcrossWritingAndReading) {
    PrefsReadAll(kPrefReadCompany);
    // Where the first test shows a default, the value set here differs from it, such as 1 for
    // taxCollected against 2 and 5 for cmType against 1. A field lost on the way would read back
    // as its default.
    p().setCompanyName(QStringLiteral("Rock Castle Construction"));
    p().setAddrLine(2, QStringLiteral("Bayshore, CA 94326"));
    p().setCashBasis(true);
    p().setTaxCollected(1);
    p().setCmType(5);
    p().setStmtForCustomers(3);
    p().setAddVend(true);
    p().setPercentageRate(TFBalType(18, 0));
    p().setGracePeriod(15);
    // DateType takes day, month and years since 1900, so this is 31 January 2012.
    p().setLastStmtDate(DateType(31, 1, 112));
    p().setPrTax(9, 321);
    std::strcpy(p().stateInfo()[4].stateID, "99-123");
    p().hOneTimeMsgMap()->SetBit(797);
    p().defaultRptFormat().texts[ReportFormat::kTitleText] = QStringLiteral("Profit & Loss");
    p().defaultRptFormat().fonts[ReportFormat::kTotals].weight = 1;
    p().defaultRptFormat().fonts[ReportFormat::kTotals].italic = true;
    p().setPayrollAccnt(77);
    p().setClassOnHours(true);
    p().W2Refs()[9] = {2011, 12};
    p().empTemplate().fedAllowances = 3;
    p().setIsProgressInvoiceActive(true);
    p().setInvoiceActivityCombine(5);
    p().setJobStatusString(4, QStringLiteral("Done"));
    MacDDFDiskType backup;
    // The structure is initialised before its text fields are filled, so the fields not set here
    // hold defined values.
    MacDDFInit(&backup);
    std::strcpy(backup.volName, "Archive");
    // A negative folder number shows that the sign survives the record.
    backup.dirID = -5;
    std::strcpy(backup.fileName, "Rock Castle.tfb");
    p().setBackupFile(backup);
    writeAndReopen();

    EXPECT_EQ(p().companyName(), QStringLiteral("Rock Castle Construction"));
    // The name is held in the company settings as well as in the preferences, and the two must
    // agree.
    EXPECT_EQ(disk_.settings.value(QStringLiteral("companyName")),
              QStringLiteral("Rock Castle Construction"));
    EXPECT_EQ(p().addrLine(2), QStringLiteral("Bayshore, CA 94326"));
    EXPECT_EQ(p().addrLine(0), QStringLiteral(""));
    EXPECT_TRUE(p().cashBasis());
    EXPECT_EQ(p().taxCollected(), 1);
    EXPECT_EQ(p().cmType(), 5);
    EXPECT_EQ(p().stmtForCustomers(), 3);
    EXPECT_TRUE(p().addVend());
    EXPECT_EQ(p().percentageRate(), TFBalType(18, 0));
    EXPECT_EQ(p().gracePeriod(), 15);
    EXPECT_EQ(p().lastStmtDate(), DateType(31, 1, 112));
    EXPECT_EQ(p().prTax(9), 321);
    EXPECT_STREQ(p().stateInfo()[4].stateID, "99-123");
    EXPECT_TRUE(p().hOneTimeMsgMap()->GetBit(797));
    EXPECT_EQ(p().defaultRptFormat().texts[ReportFormat::kTitleText], QStringLiteral("Profit & Loss"));
    EXPECT_EQ(p().defaultRptFormat().fonts[ReportFormat::kTotals].weight, 1);
    EXPECT_TRUE(p().defaultRptFormat().fonts[ReportFormat::kTotals].italic);
    EXPECT_EQ(p().payrollAccnt(), 77);
    EXPECT_TRUE(p().classOnHours());
    EXPECT_EQ(p().W2Refs()[9], (ExtraDataRef{2011, 12}));
    EXPECT_EQ(p().empTemplate().fedAllowances, 3);
    EXPECT_TRUE(p().isProgressInvoiceActive());
    EXPECT_EQ(p().invoiceActivityCombine(), 5);
    EXPECT_EQ(p().jobStatusString(4), QStringLiteral("Done"));
    EXPECT_STREQ(p().backupFile().volName, "Archive");
    EXPECT_EQ(p().backupFile().dirID, -5);
    EXPECT_STREQ(p().backupFile().fileName, "Rock Castle.tfb");
}

TEST_F(PrefRecordsTest, ABigEndianRecordReadsLikeItsLittleEndianTwin) {
    Pref1DiskType40 rec{};
    rec.bits = 0x7FFFFFFF;
    rec.fiscalBegin = 4;
    // The two bytes differ, so a missed swap would read 0x0201. transNum does the same for four
    // bytes, where a missed swap would give 0x04030201.
    rec.checkingAccnt = 0x0102;
    rec.transNum = 0x01020304;
    rec.percentageRate = TFBalType(18, 25).bal();
    rec.lastStmtDate = DateType(28, 2, 112);
    // Text must pass through unswapped in either order, including a letter outside ASCII.
    std::strcpy(rec.companyName, "Zoë's");
    // Both images come from the same structure, so any difference in what is read back is due to
    // byte order alone.
    auto le = Pref1DiskType40_DD()->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &rec);
    auto be = Pref1DiskType40_DD()->MemToDiskBytes(kHostByteOrder, kByteOrderBig, &rec);
    // The backup file image, as both byte orders store it: "Backups", folder 0x11223344 low byte first.
    for (auto* bytes : {&le, &be}) {
        // The seven bytes carry no NUL, so the end of the name relies on the zero bytes left by
        // the zeroed record.
        std::memcpy(bytes->data() + 1036, "Backups", 7);
        const uint8_t dir[] = {0x44, 0x33, 0x22, 0x11};
        std::memcpy(bytes->data() + 1168, dir, 4);
    }

    Prefs fromLE, fromBE;
    const BLOB leBlob(le.data(), qsizetype(le.size()), kByteOrderLittle);
    const BLOB beBlob(be.data(), qsizetype(be.size()), kByteOrderBig);
    for (auto [target, blob] : {std::pair{&fromLE, &leBlob}, std::pair{&fromBE, &beBlob}}) {
        // Each pass replaces record 3 and reads it through a new connection. The result is copied
        // out before the next pass, because p() is one shared object that the next read
        // overwrites.
        disk_.blobs[3] = *blob;
        connection_ = std::make_unique<MemoryPrefsConnection>(&disk_);
        PrefsReadAll(kPrefReadCompany);
        *target = p();
    }
    EXPECT_EQ(fromBE.fiscalBegin(), 4);
    EXPECT_EQ(fromBE.checkingAccnt(), 0x0102);
    EXPECT_EQ(fromBE.transNum(), 0x01020304u);
    EXPECT_EQ(fromBE.percentageRate(), TFBalType(18, 25));
    EXPECT_EQ(fromBE.lastStmtDate(), DateType(28, 2, 112));
    EXPECT_EQ(fromBE.companyName(), QStringLiteral("Zoë's"));
    // These two fields are not set by name above, so the little-endian reading serves as the
    // expected value.
    EXPECT_EQ(fromBE.trackReimbAccnts(), fromLE.trackReimbAccnts());
    EXPECT_EQ(fromBE.invType(), fromLE.invType());
    EXPECT_STREQ(fromBE.backupFile().volName, "Backups");
    // The folder number is an image of its own: read as stored whatever the record's order.
    EXPECT_EQ(fromLE.backupFile().dirID, 0x11223344);
    EXPECT_EQ(fromBE.backupFile().dirID, 0x11223344);
}

TEST_F(PrefRecordsTest, AnOlderShortReportFormatGetsDefaultTimeAndBasisFonts) {
    Pref2DiskType40 rec{};
    // 2 << 5 is 0x40, so the word is 0x0F40: the four flags lie in bits 8 to 11, and the
    // page-number style must be taken out from below them.
    rec.defaultRptFormat.flags = int16_t(0x0F00 | (2 << 5)); // flags 1-4, page-number style 2
    rec.defaultRptFormat.data.height = 12;
    std::strcpy(rec.defaultRptFormat.data.faceName, "Helvetica");
    rec.defaultRptFormat.data.color.blue = 0x7FFF;
    // A font without a height is not usable, so this section must end up with the default font
    // although the old record has a place for it.
    rec.defaultRptFormat.totals.height = 0;
    rec.defaultRptFormat.iSizeAllCols = -2;
    std::strcpy(rec.defaultRptFormat.reportTitle, "Aging");
    // The structure is the current one; the older dictionary decides which of its fields are
    // written. The size check makes sure that the old layout is really what gets read below.
    const auto old = Pref2DiskTypeOld40_DD()->MemToDiskBytes(kHostByteOrder, kByteOrderBig, &rec);
    ASSERT_EQ(old.size(), 1410u);

    ReportFormat format;
    // The record does not supply the default title, so the one already in the format must survive
    // the read.
    format.texts[ReportFormat::kDefaultTitleText] = QStringLiteral("kept");
    PrefsDiskToRptFormat(format, BLOB(old.data(), qsizetype(old.size()), kByteOrderBig), kByteOrderBig);
    EXPECT_EQ(format.pageNumStyle, 2);
    EXPECT_TRUE(format.flags[ReportFormat::kShowDate]);
    EXPECT_FALSE(format.flags[ReportFormat::kShowExtraLine]);
    EXPECT_EQ(format.columnSize, -2);
    EXPECT_EQ(format.texts[ReportFormat::kTitleText], QStringLiteral("Aging"));
    EXPECT_EQ(format.texts[ReportFormat::kDefaultTitleText], QStringLiteral("kept"));
    const ReportFont& data = format.fonts[ReportFormat::kData];
    EXPECT_EQ(data.height, 12);
    EXPECT_EQ(data.faceName, QStringLiteral("Helvetica"));
    // The colour is given as red, green and blue, so only the last part is set.
    EXPECT_EQ(data.color, (RGBColor{0, 0, 0x7FFF}));
    // Totals falls back because its stored height is 0, the other two because the old layout
    // brings no fonts for them. All three must give the same default.
    for (int section : {int(ReportFormat::kTotals), int(ReportFormat::kTime), int(ReportFormat::kBasis)}) {
        const ReportFont& f = format.fonts[size_t(section)];
        EXPECT_EQ(f.height, 10) << section;
        EXPECT_EQ(f.weight, 0) << section;
        EXPECT_EQ(f.faceName, QStringLiteral("Lucida Grande")) << section;
        EXPECT_EQ(f.color, RGBColor{}) << section;
    }

    // A title equal to the default title is stored empty.
    format.texts[ReportFormat::kTitleText] = QStringLiteral("kept");
    const BLOB current = PrefsRptFormatToDisk(format, kByteOrderLittle);
    EXPECT_EQ(current.length(), PrefsRptFormatDiskSize());
    // Starts from a new format, so the empty title and the Helvetica font below come from the
    // written bytes and not from the earlier read.
    ReportFormat back;
    PrefsDiskToRptFormat(back, current, kByteOrderLittle);
    EXPECT_EQ(back.texts[ReportFormat::kTitleText], QStringLiteral(""));
    EXPECT_EQ(back.fonts[ReportFormat::kData].faceName, QStringLiteral("Helvetica"));
}

TEST_F(PrefRecordsTest, OddStoredValuesReadAsUsable) {
    Pref1DiskType40 rec{};
    // A choice of 5 is not accepted and reads as 0.
    rec.defaultRegEntryDateChoice = 5;
    DateType bad;
    // The date is packed with the day in the low five bits, the month from bit 5 and the years
    // since 1900 from bit 9: 10 + 416 + 56320 = 56746. The month's four bits can hold 13, so such
    // a value fits the field without being a date.
    bad.Set(uint16_t((13 << 5) | 10 | (110 << 9))); // month 13
    rec.lastStmtDate = bad;
    rec.bits = 0; // even a record that says so keeps customer tracking on
    disk_.blobs[3] = PrefRecordToBLOB(3, &rec);
    connection_ = std::make_unique<MemoryPrefsConnection>(&disk_);
    PrefsReadAll(kPrefReadCompany);
    EXPECT_EQ(p().defaultRegEntryDateChoice(), 0);
    // An unusable statement date becomes the last day of the previous month. From 15 March, the
    // day is set to 1 March and then stepped back to the end of February. The test works this out
    // from the system date, so no fixed day is expected.
    DateType expected = GetSystemDate();
    expected.SetDay(1);
    DecDate(expected);
    EXPECT_EQ(p().lastStmtDate(), expected);
    EXPECT_TRUE(p().custTracking());
    ASSERT_TRUE(PrefsWriteAll(kPrefReadCompany));
    // Customer tracking is bit 13, 0x2000. The record was stored with all bits 0, so the write
    // must put the corrected flag back on the disk.
    EXPECT_EQ(stored<Pref1DiskType40>(3).bits & (1u << 13), 1u << 13);
}

TEST_F(PrefRecordsTest, PasswordsAreKeptOnlyAsVerifiers) {
    PrefsReadAll(kPrefReadCompany);
    // The setter is given a verifier, not the password, so the caller has to convert the text
    // first.
    p().setOwnerPswd(PrefMakePasswordVerifier(QStringLiteral("s3cret")));
    p().setDatePswd(PrefMakePasswordVerifier(QStringLiteral("closing")));
    writeAndReopen();

    const QByteArray record = disk_.blobs.at(3).data();
    EXPECT_FALSE(record.contains("s3cret"));
    // Zeros across the whole range show that not even the verifier is put in the record. It is
    // kept in the company settings.
    EXPECT_EQ(record.mid(420, 33), QByteArray(33, '\0')); // the three password fields
    EXPECT_FALSE(
        disk_.settings.value(QStringLiteral("cOwnerPswdVerifier")).contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(PrefPasswordMatches(p().ownerPswd(), QStringLiteral("s3cret")));
    // Matching is exact about case.
    EXPECT_FALSE(PrefPasswordMatches(p().ownerPswd(), QStringLiteral("S3cret")));
    EXPECT_TRUE(PrefPasswordMatches(p().datePswd(), QStringLiteral("closing")));
    // The data entry password was never set: its verifier is empty, and a null password must not
    // match it.
    EXPECT_TRUE(p().dataEntryPswd().isEmpty());
    EXPECT_FALSE(PrefPasswordMatches(p().dataEntryPswd(), QString()));

    // An older file's record holds the password itself: it becomes a verifier, and the next write clears it.
    disk_.settings.remove(QStringLiteral("cOwnerPswdVerifier"));
    Pref1DiskType40 old = stored<Pref1DiskType40>(3);
    // The field was written as zeros, as checked above, so six bytes without a NUL still end
    // properly.
    std::memcpy(old.ownerPswd, "legacy", 6);
    disk_.blobs[3] = PrefRecordToBLOB(3, &old);
    connection_ = std::make_unique<MemoryPrefsConnection>(&disk_);
    PrefsReadAll(kPrefReadCompany);
    EXPECT_TRUE(PrefPasswordMatches(p().ownerPswd(), QStringLiteral("legacy")));
    // The read alone changes only memory. The plain text leaves the disk with this write.
    ASSERT_TRUE(PrefsWriteAll(kPrefReadCompany));
    EXPECT_FALSE(disk_.blobs.at(3).data().contains("legacy"));
}

TEST_F(PrefRecordsTest, TheClosingDateAndItsPasswordStayWithTheCompanyPreferences) {
    PrefsReadAll(kPrefReadCompany);
    // The store links the user manager to the company preferences, so a closing date set through
    // the manager can be checked directly in p().
    PrefsUsersCompanyStore store;
    UsersMgr users;
    ASSERT_TRUE(users.attachCompany(&store));
    const QString admin = store.administratorUUID();
    EXPECT_FALSE(admin.isEmpty());
    ASSERT_TRUE(users.setClosingDate(QDate(2011, 12, 31), QStringLiteral("books")));
    // The year is counted from 1900, so 2011 is stored as 111.
    EXPECT_EQ(p().datePswdDate(), DateType(31, 12, 111));
    EXPECT_TRUE(PrefPasswordMatches(p().datePswd(), QStringLiteral("books")));
    users.detachCompany();

    // Reopened: the same date and password, and the same administrator.
    PrefsDefaultAll();
    connection_ = std::make_unique<MemoryPrefsConnection>(&disk_);
    PrefsReadAll(kPrefReadCompany);
    ASSERT_TRUE(users.attachCompany(&store));
    EXPECT_EQ(users.closingDate(), QDate(2011, 12, 31));
    EXPECT_TRUE(users.matchesClosingDatePassword(QStringLiteral("books")));
    EXPECT_FALSE(users.matchesClosingDatePassword(QStringLiteral("Books")));
    // Attaching again must find the administrator already stored, not make a new one.
    EXPECT_EQ(store.administratorUUID(), admin);

    // A write that fails keeps the earlier closing date.
    connection_->failCommit = true;
    EXPECT_FALSE(users.setClosingDate(QDate(2012, 6, 30), QStringLiteral("later")));
    EXPECT_EQ(users.closingDate(), QDate(2011, 12, 31));
    users.detachCompany();
}

// The records' date fields hold 16-bit dates: a later start, closing or statement date, and a payroll
// year end, ride in the trailer after the record, and their fields keep no date rather than a wrapped one.
TEST_F(PrefRecordsTest, DatesAfter2027StayWithTheCompanyPreferences) {
    PrefsReadAll(kPrefReadCompany);
    // 130 means 2030. A 16-bit date has seven bits for the year, which end at 127 or 2027, so none
    // of these four dates fits its field.
    p().setStartDate(DateType(1, 1, 130));
    p().setDatePswdDate(DateType(31, 12, 128));
    p().setLastStmtDate(DateType(31, 1, 128));
    p().setYtdEndDate(DateType(31, 12, 129));
    writeAndReopen();
    EXPECT_EQ(p().startDate(), DateType(1, 1, 130));
    EXPECT_EQ(p().datePswdDate(), DateType(31, 12, 128));
    EXPECT_EQ(p().lastStmtDate(), DateType(31, 1, 128));
    EXPECT_EQ(p().ytdEndDate(), DateType(31, 12, 129));
    // The trailer adds 4 + 1 + 12 = 17 bytes to the 1658 of the record, 1675 in all. The 12 are
    // three dates of four bytes: start, closing and statement. The payroll year end is not counted
    // here, as it does not travel with this record.
    EXPECT_EQ(disk_.blobs.at(kPrefRecordGeneral).length(), 1658 + 4 + 1 + 3 * 4);
    EXPECT_TRUE(stored<Pref1DiskType40>(kPrefRecordGeneral).startDate.IsZero()) << "not wrapped";

    // Back before 2028: the record alone, as before.
    p().setStartDate(DateType(1, 1, 126));
    p().setDatePswdDate(DateType(31, 12, 125));
    p().setLastStmtDate(DateType(31, 1, 126));
    writeAndReopen();
    EXPECT_EQ(disk_.blobs.at(kPrefRecordGeneral).length(), 1658);
    // The date fits again, so it must return to the field itself and not remain zero.
    EXPECT_EQ(stored<Pref1DiskType40>(kPrefRecordGeneral).startDate, DateType(1, 1, 126));
    EXPECT_EQ(p().startDate(), DateType(1, 1, 126));
    EXPECT_EQ(p().ytdEndDate(), DateType(31, 12, 129));
}
