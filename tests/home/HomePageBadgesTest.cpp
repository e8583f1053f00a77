// The home page's figures on a real company file: each badge set holds exactly the lines that sqlite3
// counts under the same conditions; the badge totals' reports and their criteria, one row per total; the
// sets a changed line rearranges; the check-register accounts and their stored selection; where a placard
// stands.

#include "home/HomePageBadges.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/UserDefaults.h"
#include "home/PlacardPlacement.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/txlist/TCrit.h"
#include "users/UsersMgr.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace home;

namespace {

// Opens a fresh company file in a temporary directory for each fixture test and checks the home
// page's figures against it. Lines go in through store(), then the same conditions are put to
// FetchBadgeSet and to the sqlite3 program, which reads the file from outside the process. The
// report test replaces the global report creator with a recorder and needs no lines. TearDown
// closes the company and puts back the process-wide state that SetUp and the tests changed. The
// rules at the end need no company and run without the fixture.
class HomePageBadgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The defaults go to a file in the temporary directory before PrefsInit runs, so the
        // preferences do not touch those of the user running the tests.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        // The hooks are shared by the whole process, so they are copied before one is replaced;
        // TearDown assigns the copy back. The fixed answer is 512 << 20 = 536870912 bytes,
        // whatever the machine has.
        hooks = companyShellHooks();
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        delegate.hooks().noCompanyOpenChecker = [] {};
        TFError error;
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(path(), true, false, QStringLiteral("Acme"),
                                                                  false, nullptr, &error),
                  1);
    }
    void TearDown() override {
        // The report test's creator captures a local vector by reference, so it must not stay
        // installed once that test has returned.
        badgeReportCreator() = nullptr;
        // The company is closed while the replaced hooks are still in place; they are restored on
        // the next line.
        QueryCloseSystem(false, false, false);
        companyShellHooks() = hooks;
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }
    QString path() const { return dir.filePath(QStringLiteral("Acme.tf2012")); }
    // Valid only while a company is open, since the current document is dereferenced unchecked.
    static store::Context& context() {
        return *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
    }

    // The defaults describe an unpaid, posting, inactive, uncleared source line with nothing open,
    // so a row spells out its fields up to the last one that differs.
    struct Line {
        int view;
        const char* account;
        bool paid = false, noPost = false, active = false, source = true;
        double open = 0;
        int cleared = 0;
    };
    // Accounts and lines written in one store transaction, as a save would leave them.
    void store(const std::vector<Line>& lines) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*c);
        store::Context& ctx = *c->managedObjectContext();
        // Undeposited and Prepaid share type 2 and differ only in special, which is what tells a
        // line waiting for deposit from one that is not. Old bank has the type of Checking and
        // Savings but is marked deleted below.
        struct Acct {
            const char* name;
            int type, special;
        } accounts[] = {{"Receivable", 3, 0}, {"Payable", 5, 0}, {"Undeposited", 2, 5}, {"Prepaid", 2, 0},
                        {"Checking", 0, 0},   {"Savings", 0, 0}, {"Tax", 7, 0},         {"Old bank", 0, 0}};
        QHash<QString, store::ObjectPtr> made;
        int rec = 1;
        for (const Acct& a : accounts) {
            store::ObjectPtr o = ctx.insert(QStringLiteral("accounts"));
            o->setValue(u"recNum", rec++);
            o->setValue(u"name", QString::fromLatin1(a.name));
            o->setValue(u"type", a.type);
            o->setValue(u"special", a.special);
            o->setValue(u"tfdeleted", QString::fromLatin1(a.name) == QLatin1String("Old bank"));
            made.insert(QString::fromLatin1(a.name), o);
        }
        // Record numbers start again at 1, because lines are numbered apart from accounts.
        rec = 1;
        for (const Line& l : lines) {
            store::ObjectPtr o = ctx.insert(QStringLiteral("targs"));
            o->setValue(u"recNum", rec++);
            o->setValue(u"view", l.view);
            o->setValue(u"isSource", l.source);
            o->setValue(u"paid", l.paid);
            o->setValue(u"noPost", l.noPost);
            o->setValue(u"isActive", l.active);
            o->setValue(u"cleared", l.cleared);
            o->setValue(u"openBalance", l.open);
            // A line with nothing open still gets an amount of 25, so a total taken from amounts
            // can be told from one taken from open balances.
            o->setValue(u"amount", l.open == 0 ? 25.0 : l.open);
            // The name must be one of the accounts above; any other makes the hash return a
            // default-constructed pointer.
            o->setToOne(u"accntMO", made.value(QString::fromLatin1(l.account)));
        }
        // A fatal assertion leaves only this helper: the calling test goes on, with a failure
        // recorded.
        ASSERT_FALSE(store::TFCoreDataAccessHelper::endTransactionWithConnection(*c, true).isSet());
    }
    // The answer of the sqlite3 program to a count on the company file.
    int sqliteCount(const QString& where) const {
        QProcess p;
        // The condition is appended after an AND, so one with an OR at its top level needs
        // parentheses. The LEFT JOIN keeps lines without an account, and IFNULL reads an unset
        // flag as 0.
        p.start(QStringLiteral("sqlite3"),
                {path(),
                 QStringLiteral("SELECT COUNT(*) FROM ZTARGS t LEFT JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                                "WHERE IFNULL(t.ZISSOURCE, 0) = 1 AND ") +
                     where});
        // Failures come back as negative numbers, which no expected count can equal: -1 when the
        // program did not start or finish within ten seconds, -2 when its output is not a number.
        if (!p.waitForFinished(10000))
            return -1;
        bool ok = false;
        const int n = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt(&ok);
        return ok ? n : -2;
    }

    // Members are destroyed in reverse order, so the directory goes last, after the objects that
    // may use files in it. The presenter likewise outlives the scope that holds its address.
    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
};

TEST_F(HomePageBadgesTest, EachSetHoldsTheLinesSqliteCountsUnderItsConditions) {
    // Each group mixes lines that belong to a set with near misses that break one condition. For
    // Deposits, view 7 on Undeposited and view 5 on Undeposited count; the cleared line, the one
    // on Checking (type 0) and the one on Prepaid (special 0) do not, which leaves 2.
    store({
        {4, "Receivable", false, false, false, true, 120},
        {4, "Receivable", false, false, false, true, 80},
        {4, "Receivable", true},                        // paid
        {4, "Receivable", false, true, false, true, 5}, // pending
        {4, "Receivable", false, false, false, false},  // not the source line
        {9, "Payable", false, false, false, true, 300},
        {12, "Payable", false, false, false, true, 40},
        {9, "Payable", true},
        {9, "Prepaid"}, // not on payables
        {16, "Tax", false, false, false, true, 10},
        {16, "Tax"},
        {7, "Undeposited"},
        {7, "Undeposited", false, false, false, true, 0, 2}, // deposited
        {7, "Checking"},
        {5, "Undeposited"},
        {5, "Prepaid"}, // another current asset: not waiting for a deposit
        {24, "Receivable", false, false, true},
        {24, "Receivable"},
    });
    struct Case {
        BadgeSet set;
        int expected;
        const char* where;
    } cases[] = {
        {BadgeSet::Invoices, 2, "t.ZVIEW = 4 AND IFNULL(t.ZPAID, 0) = 0 AND IFNULL(t.ZNOPOST, 0) = 0"},
        {BadgeSet::PayBills, 2, "t.ZVIEW IN (9, 12) AND a.ZTYPE = 5 AND IFNULL(t.ZPAID, 0) = 0"},
        {BadgeSet::SalesTax, 1, "t.ZVIEW = 16 AND CAST(IFNULL(t.ZOPENBALANCE, 0) AS REAL) <> 0"},
        {BadgeSet::Deposits, 2,
         "IFNULL(t.ZCLEARED, 0) = 0 AND a.ZTYPE = 2 AND (t.ZVIEW = 7 OR (t.ZVIEW = 5 AND a.ZSPECIAL = 5))"},
        {BadgeSet::Estimates, 1, "t.ZVIEW = 24 AND IFNULL(t.ZISACTIVE, 0) = 1"},
    };
    // Both counts are held against the number in the table, so a mistake shared by the fetch and
    // the SQL would still show.
    for (const Case& c : cases) {
        const auto lines = FetchBadgeSet(context(), nullptr, c.set);
        EXPECT_EQ(int(lines.size()), c.expected) << BadgeSetName(c.set).toStdString();
        EXPECT_EQ(sqliteCount(QString::fromLatin1(c.where)), c.expected) << BadgeSetName(c.set).toStdString();
    }
    // The two open invoices add up to 120 + 80 = 200.
    EXPECT_DOUBLE_EQ(BadgeSetTotal(BadgeSet::Invoices, FetchBadgeSet(context(), nullptr, BadgeSet::Invoices)),
                     200);
    // Both deposit lines have an open balance of 0, so 25 + 25 = 50 can only come from their
    // amounts.
    EXPECT_DOUBLE_EQ(BadgeSetTotal(BadgeSet::Deposits, FetchBadgeSet(context(), nullptr, BadgeSet::Deposits)),
                     50);

    const auto banks = FetchCheckRegisterAccounts(context());
    ASSERT_EQ(banks.size(), 2u) << "bank accounts not deleted";
    EXPECT_EQ(banks[0]->value(u"name").toString(), QStringLiteral("Checking"));
    EXPECT_EQ(banks[1]->value(u"name").toString(), QStringLiteral("Savings"));
}

TEST_F(HomePageBadgesTest, EachTotalOpensItsReportWithItsCriteria) {
    // Mask bits are not the view numbers stored in the test above: Invoices is view 4 there and
    // bit 2 here, Estimates view 24 and bit 22. Deposits and Bills each cover two views and so set
    // two bits.
    struct Row {
        BadgeTotal total;
        int16_t report;
        int16_t account, name;
        uint32_t mask;
        uint8_t paid, cleared, active, posting;
    } rows[] = {
        {BadgeTotal::Estimates, 118, kEdListCritAll, kEdListCritAll, 1u << 22, 0, 0, 1, 0},
        {BadgeTotal::Deposits, 118, 8, kEdListCritAll, (1u << 3) | (1u << 4), 0, 1, 0, 2},
        {BadgeTotal::Bills, 46, 14, 4, (1u << 8) | (1u << 10), 2, 0, 0, 2},
        {BadgeTotal::Invoices, 45, 7, 3, 1u << 2, 2, 0, 0, 2},
    };
    std::vector<std::pair<int16_t, TCritEditType>> made;
    badgeReportCreator() = [&made](int16_t id, const DateCritType* dates,
                                   const TCritEditType* crit) -> TFWindowRef {
        EXPECT_EQ(dates, nullptr) << "no date criterion";
        // The criteria are copied, so the checks do not depend on how long the pointer stays valid
        // after the call.
        made.emplace_back(id, *crit);
        return nullptr;
    };
    for (const Row& r : rows) {
        made.clear();
        OpenBadgeTotalReport(r.total);
        // Exactly one request per total; the check is fatal because made[0] is read next.
        ASSERT_EQ(made.size(), 1u);
        const TCritEditType& c = made[0].second;
        EXPECT_EQ(made[0].first, r.report);
        EXPECT_EQ(c.accntCrit.crit, r.account) << r.report;
        EXPECT_EQ(c.nameCrit.crit, r.name) << r.report;
        EXPECT_EQ(uint32_t(c.viewMask), r.mask) << r.report;
        EXPECT_EQ(c.paidFilter, r.paid);
        EXPECT_EQ(c.clearedFilter, r.cleared);
        EXPECT_EQ(c.activeFilter, r.active);
        EXPECT_EQ(c.postingFilter, r.posting);
        EXPECT_EQ(c.srcFilter, 1) << "source lines only";
    }
}

// Types 12 and 16 are the uneven ones: a changed line of type 12 rearranges nothing, while adding
// or removing one rearranges PayBills. Type 3 belongs to no set either way.
TEST(HomePageRulesTest, AChangedLineRearrangesOnlyTheSetsOfItsType) {
    using V = std::vector<BadgeSet>;
    struct Case {
        int type;
        V changed, addedOrRemoved;
    } cases[] = {
        {4, {BadgeSet::Invoices}, {BadgeSet::Invoices}},
        {9, {BadgeSet::PayBills}, {BadgeSet::PayBills}},
        {7, {BadgeSet::Deposits}, {BadgeSet::Deposits}},
        {5, {BadgeSet::Deposits}, {BadgeSet::Deposits}},
        {24, {BadgeSet::Estimates}, {BadgeSet::Estimates}},
        {12, {}, {BadgeSet::PayBills}},
        {16, {}, {BadgeSet::SalesTax}},
        {3, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BadgeSetsForChangedType(c.type, false), c.changed) << c.type;
        EXPECT_EQ(BadgeSetsForChangedType(c.type, true), c.addedOrRemoved) << c.type;
    }
}

TEST(HomePageRulesTest, TheStoredSelectionIsRangeCheckedAndThePlacardCentresItsButton) {
    EXPECT_EQ(CheckRegisterSelection(QVariant(), 3), 0);
    EXPECT_EQ(CheckRegisterSelection(2, 3), 2);
    EXPECT_EQ(CheckRegisterSelection(3, 3), 0) << "past the end";
    EXPECT_EQ(CheckRegisterSelection(-1, 3), 0);
    EXPECT_EQ(CheckRegisterSelection(QStringLiteral("x"), 3), 0);
    EXPECT_EQ(CheckRegisterSelection(QStringLiteral("1"), 3), 1) << "a number stored as text";
    // With no accounts the answer is still 0, which is then not a valid index, so the list must be
    // checked before it is used.
    EXPECT_EQ(CheckRegisterSelection(0, 0), 0);

    // The button's centre is (340, 190) and the centre of the third rectangle is (84, 104), so the
    // placard starts at (256, 86) inside the first rectangle. Adding that rectangle's origin (100,
    // 200) gives (356, 286).
    EXPECT_EQ(PlacardOrigin(QRectF(100, 200, 800, 540), QRectF(300, 150, 80, 80), QRectF(20, 40, 128, 128)),
              QPointF(356, 286));
    // In a y-down view 540 high: the same centres.
    const QRectF inView =
        PlacardRectInView(QRectF(300, 150, 80, 80), QRectF(20, 40, 128, 128), QSizeF(320, 190), 540);
    // The same offset (256, 86) is now measured from the bottom: the top edge in a y-down view is
    // 540 - 86 - 190 = 264.
    EXPECT_EQ(inView, QRectF(256, 540 - 86 - 190, 320, 190));
}

} // namespace
