// The preference object: notices, derived keys, copies and key-value access.

#include "PrefsTestSupport.h"

#include <QStringList>

namespace {
// Checks how a preference object reports changes, copies itself and answers by key. Most tests
// work on objects of their own, with no file behind them; the snapshot test copies the live one.
// Notices are gathered by noticesOf, which observes an object while a change runs, so a setter and
// a whole copyFrom can be checked in the same way. The contact test also sets class-wide state,
// namely the company identity and whether syncing is available.
class PrefsTest : public PrefsTestBase {};

// Returns the keys in the order they were announced, repeats included. The observer writes to a
// local list by reference, so it is removed before the function returns.
QStringList noticesOf(Prefs& p, const std::function<void()>& change) {
    QStringList keys;
    const int token = p.addObserver([&](const Prefs&, QStringView key) { keys << key.toString(); });
    change();
    p.removeObserver(token);
    return keys;
}
} // namespace

TEST_F(PrefsTest, SettersNotifyTheirKeyAndTheKeysDerivedFromIt) {
    Prefs p;
    // The cases share one object and run in order, so their effects add up. The checks after the
    // loop rely on this: country 2 and the sales tax switch together make canadianGSTEnabled true.
    const struct {
        std::function<void()> change;
        QStringList expected;
    } cases[] = {
        {[&] { p.setCountry(2); }, {"country", "isNotCanada", "canadianGSTEnabled"}},
        {[&] { p.setSalesTaxEnabled(true); }, {"salesTaxEnabled", "canadianGSTEnabled"}},
        {[&] { p.setIsEstimatingActive(false); }, {"isEstimatingActive", "hasItemProfitability"}},
        {[&] { p.setIsTimeTrackingActive(false); }, {"isTimeTrackingActive", "hasItemProfitability"}},
        {[&] { p.setFiscalBegin(4); }, {"fiscalBegin"}},
        {[&] { p.setCustTracking(false); }, {}},
    };
    // Whole lists are compared, so a missing, extra, repeated or reordered notice fails the case.
    // The empty list for setCustTracking(false) means that the call announces nothing, and
    // custTracking still reads true afterwards.
    for (const auto& c : cases)
        EXPECT_EQ(noticesOf(p, c.change), c.expected) << c.expected.join(',').toStdString();

    EXPECT_TRUE(p.canadianGSTEnabled());
    EXPECT_FALSE(p.isNotCanada());
    EXPECT_TRUE(p.custTracking());
    EXPECT_TRUE(p.isCustJobTrackingActive());
    EXPECT_TRUE(p.hasItemProfitability());
    // The same dependency seen from the other end: the derived key names the keys whose changes
    // announce it.
    EXPECT_EQ(Prefs::keyPathsForValuesAffectingValueForKey(u"canadianGSTEnabled"),
              (QStringList{"country", "salesTaxEnabled"}));
}

TEST_F(PrefsTest, ASnapshotHasRecordsOfItsOwnAndSharesTheOneTimeMessages) {
    Prefs& live = *PrefGetPref();
    live.defaultRptFormat().texts[ReportFormat::kTitleText] = QStringLiteral("Sales");
    live.defaultRptFormat().fonts[ReportFormat::kData].faceName = QStringLiteral("Lucida Grande");
    live.setHOneTimeMsgMap(std::make_shared<TFBitMap>(Prefs::kOneTimeMsgBits));
    live.setAddrLine(1, QStringLiteral("Suite 2"));

    live.empTemplate().payPeriod = 26;
    // Equal contents at different addresses show that the copy owns its template and report
    // format. The writes to the copy that follow must therefore leave the live object as it was:
    // pay period 26, not 52.
    Prefs copy(live);
    EXPECT_TRUE(copy.empTemplate() == live.empTemplate());
    EXPECT_NE(&copy.empTemplate(), &live.empTemplate());
    copy.empTemplate().payPeriod = 52;
    EXPECT_EQ(live.empTemplate().payPeriod, 26);
    EXPECT_EQ(copy.defaultRptFormat(), live.defaultRptFormat());
    EXPECT_NE(&copy.defaultRptFormat(), &live.defaultRptFormat());
    copy.defaultRptFormat().fonts[ReportFormat::kData].faceName = QStringLiteral("Courier");
    copy.setCompanyName(QStringLiteral("Copy"));
    EXPECT_EQ(live.defaultRptFormat().fonts[ReportFormat::kData].faceName, QStringLiteral("Lucida Grande"));
    EXPECT_TRUE(live.companyName().isEmpty());

    // The message map is held by a shared pointer and the copy takes the pointer, so a bit set
    // through one object is seen through the other.
    copy.hOneTimeMsgMap()->SetBit(17);
    EXPECT_TRUE(live.hOneTimeMsgMap()->GetBit(17));
    EXPECT_EQ(copy.addrLine(1), QStringLiteral("Suite 2"));
    // A line that was not set stays null in the copy.
    EXPECT_TRUE(copy.addrLine(3).isNull());
}

TEST_F(PrefsTest, CopyFromNotifiesEachFieldAndKeepsTheTwoOwnFields) {
    Prefs source;
    source.setFiscalBegin(7);
    source.setAutoImportFolderOn(true);
    source.setAutoIncrGenJrlEntry(true);
    source.setJobStatusString(5, QStringLiteral("Lost"));
    // Writes entry 21 of the whole account array, which is read back below as prTax(1), since the
    // tax entries start at 20.
    source.payrollAccnts()[21] = 44;

    Prefs target;
    const QStringList keys = noticesOf(target, [&] { target.copyFrom(source); });
    EXPECT_TRUE(keys.contains("fiscalBegin"));
    EXPECT_TRUE(keys.contains("jobStatusString"));
    // The source has both autoImportFolderOn and autoIncrGenJrlEntry on, so the target still
    // reading false shows that copyFrom passes them over. For the first, the missing notice is
    // checked as well.
    EXPECT_FALSE(keys.contains("autoImportFolderOn"));
    EXPECT_EQ(target.fiscalBegin(), 7);
    EXPECT_EQ(target.jobStatusString(5), QStringLiteral("Lost"));
    EXPECT_EQ(target.prTax(1), 44);
    EXPECT_FALSE(target.autoImportFolderOn());
    EXPECT_FALSE(target.autoIncrGenJrlEntry());
}

TEST_F(PrefsTest, KeyValueAccessCoversEveryKindOfField) {
    Prefs p;
    const struct {
        const char16_t* key;
        QVariant value;
    } cases[] = {
        {u"warnOnDel", true},
        {u"remindBillDays", -12},
        {u"companyName", QStringLiteral("Rock Castle")},
        {u"lastDataURL", QUrl(QStringLiteral("file:///tmp/a.tf2012"))},
        {u"autoImportFolderOn", true},
    };
    // A refused key ends the test at once and prints its name. Values are compared as text, which
    // lets a number come back in another integer type than the one stored.
    for (const auto& c : cases) {
        ASSERT_TRUE(p.setValue(c.key, c.value)) << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(p.value(c.key).toString(), c.value.toString());
    }
    // Amounts and dates are types of the program, so they are wrapped with fromValue and checked
    // through their typed getters instead of as text.
    ASSERT_TRUE(p.setValue(u"defaultMarkup", QVariant::fromValue(TFBalType(12, 50))));
    EXPECT_EQ(p.defaultMarkup(), TFBalType(12, 50));
    ASSERT_TRUE(p.setValue(u"datePswdDate", QVariant::fromValue(DateType(5, 3, 112))));
    EXPECT_EQ(p.datePswdDate(), DateType(5, 3, 112));

    EXPECT_FALSE(p.setValue(u"isNotCanada", false)); // derived: read only
    EXPECT_FALSE(p.setValue(u"noSuchKey", 1));
    EXPECT_FALSE(p.value(u"noSuchKey").isValid());
    EXPECT_TRUE(Prefs::keys().contains("payrollSetting"));
}

TEST_F(PrefsTest, ContactSyncIsPerCompanyAndNeverOnForASharedFile) {
    Prefs p;
    Prefs::CompanyIdentity company{QStringLiteral("C-1"), false};
    // The provider reads the local variable by reference, so assigning to company below switches
    // the company without installing a new provider.
    Prefs::setCompanyIdentityProvider([&] { return company; });
    Prefs::setContactsSyncAvailable(true);
    EXPECT_FALSE(p.syncOn());
    p.setSyncOn(true);
    EXPECT_TRUE(p.syncOn());
    // Without a synchronisation engine the stored switch reads off.
    Prefs::setContactsSyncAvailable(false);
    EXPECT_FALSE(p.syncOn());
    Prefs::setContactsSyncAvailable(true);

    // The switch was turned on for C-1, so C-2 reads off. Going back to C-1 would read on again,
    // but the file is now marked as shared, and that alone keeps it off.
    company.companyUUID = QStringLiteral("C-2");
    EXPECT_FALSE(p.syncOn());
    company = {QStringLiteral("C-1"), true};
    EXPECT_FALSE(p.syncOn());
    // This setting belongs to the class and the base TearDown does not reset it, so the test has
    // to turn it off for those that follow.
    Prefs::setContactsSyncAvailable(false);
}
