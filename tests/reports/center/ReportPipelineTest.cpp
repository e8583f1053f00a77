/*
 * Takes whole reports from creation to window against a fake windowing layer. The fixture
 * registers its own report kinds over numbers 0 to 12, and their shared creator is steered by
 * file-level switches. Its open() goes through CreateStdReport and returns the report behind the
 * fake window, or null. Closing a window after a failure and repeating a blocked regeneration are
 * queued, so tests call RunQueuedMessages to see them happen. Registries, current user and the
 * source of recent reports are shared, which is why TearDown restores or clears them.
 */
#include "../ReportFakes.h"
#include "app/document/ReportMenus.h"
#include "core/base/AlertService.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "prefs/Prefs.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/txlist/TCrit.h"
#include "users/UsersMgr.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}

// The test kind: a summary report of one row axis against months.
int16_t gRowAxis = 0;
// These two switches choose between the ways a creator can fail: by throwing before it touches the
// report, or by returning false after filling it in. SetUp clears both.
bool gThrowInCreate = false;
bool gFailInCreate = false;

bool createTestKind(ReportDefType* report, ReportDefType*) {
    if (gThrowInCreate)
        throw std::runtime_error("creator failed");
    report->reportClass = 1;
    report->rowAxis = gRowAxis;
    // Axis 6 is the month axis, so a full year gives a total and twelve columns.
    report->colAxis = 6;
    return !gFailInCreate;
}

// An axis that asks for balances from before the start.
bool createBalanceAxis(NodeTreeType* tree, AxisDef*) {
    // Set while this tree is being built, so that an axis built after it can still leave out its
    // total column.
    tree->needsPriorBalances = 1;
    // AllocTotalNode returns the index of the new node, and a negative index means failure.
    return AllocTotalNode(tree, -1, -1, 0, 0, 1, 1, 7400, NodeText::fromText("Balances"), NodeText::none(),
                          NodeText::none(), 0) >= 0;
}

// Stands in for a generation that runs out of memory. The one below reports failure by returning 0
// instead, and RptReGen must cope with both.
int32_t throwingProc(ReportDefType*, int16_t, intptr_t, intptr_t) {
    throw std::bad_alloc();
}
int32_t failingProc(ReportDefType*, int16_t, intptr_t, intptr_t) {
    return 0;
}

class PipelineTest : public ::testing::Test {
protected:
    // ReportInitMod comes first because the later entry for a number wins; the other way round,
    // the standard rows would replace the test's. The registries keep the addresses of kinds_ and
    // balanceAxis_, so TearDown must clear them before those members are destroyed.
    void SetUp() override {
        ReportInitMod();
        for (int16_t id = 0; id <= 12; ++id) {
            kinds_[size_t(id)].reportID = id;
            kinds_[size_t(id)].create = createTestKind;
            RptListAdd(&kinds_[size_t(id)]);
        }
        balanceAxis_.axisKind = 96;
        balanceAxis_.create = createBalanceAxis;
        RptAxisListAdd(&balanceAxis_);
        // Taken before the source is replaced. The new companyUUID function captures the fixture
        // and must not stay behind when the fixture is gone.
        saved_ = RecentReports();
        RecentReports().companyUUID = [this] { return company_; };
        RecentReports().descriptions = [] {
            // Twelve names serve thirteen registered kinds, so number 12 has no description. The
            // keys are padded to two digits, so report 3 is recorded as Desc03.
            static const char* names[] = {
                "STDREP_PANDL_STD",      "STDREP_PANDL_COMP", "STDREP_PANDL_JOB",  "STDREP_PANDL_CLASS",
                "STDREP_PANDL_ITEMIZED", "STDREP_BS_STD",     "STDREP_BS_COMP",    "STDREP_BS_SMRY",
                "STDREP_BS_ITEMIZED",    "STDREP_CASHFLOW",   "STDREP_SALES_SMRY", "STDREP_SALES_ITEMIZED"};
            QVariantMap descriptions;
            for (int i = 0; i < 12; ++i)
                descriptions.insert(QStringLiteral("Desc%1").arg(i, 2, 10, QLatin1Char('0')),
                                    QVariantMap{{QStringLiteral("reportID"), QString::fromLatin1(names[i])}});
            return descriptions;
        };
        // Recent lists live in the user defaults and survive from one test to the next, so both
        // users' lists are removed. user-1 comes last and thereby stays the current user.
        for (const char* user : {"user-2", "user-1"}) {
            setUser(QString::fromLatin1(user));
            UserDefaults::standardUserDefaults().removeObjectForKey(ReportListKey(kReportRecentsKey));
        }
        gRowAxis = 0;
        gThrowInCreate = gFailInCreate = false;
    }
    void TearDown() override {
        RecentReports() = saved_;
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        RptRegistriesReset();
        ReportInitMod();
    }
    static void setUser(const QString& uuid) {
        auto user = std::make_shared<TFUserMO>();
        user->userUUID = uuid;
        UsersMgr::sharedInstance().setCurrentUser(user);
    }
    // The storage key depends on the current user, and the stored value maps each company to its
    // list. A test can therefore switch either one and read again.
    QStringList recent() const {
        return UserDefaults::standardUserDefaults()
            .objectForKey(ReportListKey(kReportRecentsKey))
            .toMap()
            .value(company_)
            .toStringList();
    }
    // dates is a copy because CreateStdReport takes its address. A null result means that no
    // window was made.
    ReportDefType* open(int16_t id, DateCritType dates) {
        TFWindowRef window = CreateStdReport(id, &dates, nullptr, false, nullptr, false);
        return window ? windowing_.reportOf(window) : nullptr;
    }

    FakeReportWindowing windowing_;
    std::array<CreateReportFuncs, 13> kinds_{};
    AxisFuncType balanceAxis_;
    RecentReportsSource saved_;
    QString company_ = QStringLiteral("company-A");
};

TEST_F(PipelineTest, GeneratesRowsAgainstMonths) {
    ReportDefType* report = open(0, {kDTCritCustom, 0, D(2011, 1, 1), D(2011, 12, 31)});
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->rowTree && report->colTree);
    EXPECT_EQ(report->colTree->count(), 13);
    // Row axis 0 is the summary axis, which yields a single node.
    EXPECT_EQ(report->rowTree->count(), 1);
    EXPECT_EQ(report->tree->colCount, 13);
    EXPECT_EQ(report->tree->report, report);
    EXPECT_EQ(windowing_.titles.back(), QStringLiteral("Profit & Loss"));
    EXPECT_EQ(report->format->texts[ReportFormat::kDefaultTitleText], QStringLiteral("Profit & Loss"));
    EXPECT_TRUE(windowing_.shown);
}

TEST_F(PipelineTest, DatesAsTheCallerTypedThem) {
    ReportDefType* open_end = open(1, {kDTCritCustom, 0, D(2011, 1, 1), DateType()});
    ASSERT_TRUE(open_end);
    // A custom range without an end is turned into all dates.
    EXPECT_EQ(open_end->dateCrit.code, kDTCritAll);

    ReportDefType* reversed = open(2, {kDTCritCustom, 0, D(2011, 12, 31), D(2011, 1, 1)});
    ASSERT_TRUE(reversed);
    // The range used for the calculation is put in order, while critEdit keeps the dates as they
    // were typed.
    EXPECT_EQ(reversed->dateCrit.from, D(2011, 1, 1));
    EXPECT_EQ(reversed->dateCrit.to, D(2011, 12, 31));
    EXPECT_EQ(reversed->critEdit->dateRange.from, D(2011, 12, 31));
    EXPECT_EQ(reversed->critEdit->dateRange.to, D(2011, 1, 1));
}

TEST_F(PipelineTest, ModifyOnOpenTable) {
    ReportDefType parent;
    bool option = false;
    // option is captured by reference, so each pass of the loop sees its current value. The source
    // must be replaced before option goes out of scope, which the last line of the test does.
    SetModifierSource([&](bool) {
        ModifierState state;
        state.option = option;
        return state;
    });
    const bool savedCustomize = PrefGetPref()->customizeOnStart();
    for (int bits = 0; bits < 32; ++bits) {
        // Each bit of the counter is one condition, so 32 passes cover every combination.
        const bool withParent = bits & 1, hidden = bits & 2, flag = bits & 4, customize = bits & 8;
        option = bits & 16;
        PrefGetPref()->setCustomizeOnStart(customize);
        ReportDefType* report =
            RptCreateHReport(0, 0, nullptr, nullptr, withParent ? &parent : nullptr, hidden, flag, QString());
        ASSERT_TRUE(report);
        const bool wanted = !withParent && !hidden && (flag || customize);
        // The option key inverts the decision. With bits 4, the flag alone, the report opens for
        // modification; with bits 20 the key is held as well and it does not; with bits 16, the
        // key alone, it does.
        EXPECT_EQ(report->modifyOnOpen, wanted != option) << bits;
        RptDestroy(report);
    }
    PrefGetPref()->setCustomizeOnStart(savedCustomize);
    SetModifierSource({});
}

TEST_F(PipelineTest, RecentReportsPerUserAndCompany) {
    const DateCritType year{kDTCritCustom, 0, D(2011, 1, 1), D(2011, 12, 31)};
    open(3, year);
    open(4, year);
    open(3, year);
    // Opening report 3 again neither duplicates it nor moves it to the front: Desc04 stays first.
    EXPECT_EQ(recent(), (QStringList{"Desc04", "Desc03"}));
    for (int16_t id = 0; id <= 9; ++id)
        open(id, year);
    EXPECT_EQ(recent().size(), kReportRecentsMenuLength);
    // Numbers 0, 1, 2 and 5 to 9 go in at the front, while 3 and 4 keep their places. The list now
    // runs 9, 8, 7, 6, 5, 2, 1, 0, 4, 3, which fills it, so the next new report pushes out Desc03
    // and leaves Desc04 last.
    EXPECT_EQ(recent().back(), QStringLiteral("Desc03"));
    open(10, year); // the eleventh distinct report
    const QStringList list = recent();
    ASSERT_EQ(list.size(), kReportRecentsMenuLength);
    EXPECT_EQ(list.front(), QStringLiteral("Desc10"));
    EXPECT_FALSE(list.contains(QStringLiteral("Desc03")));
    EXPECT_EQ(list.back(), QStringLiteral("Desc04"));
    open(12, year); // no description names it
    EXPECT_EQ(recent(), list);

    setUser(QStringLiteral("user-2"));
    EXPECT_TRUE(recent().isEmpty());
    open(5, year);
    EXPECT_EQ(recent(), QStringList{"Desc05"});
    company_ = QStringLiteral("company-B");
    EXPECT_TRUE(recent().isEmpty());
    setUser(QStringLiteral("user-1"));
    company_ = QStringLiteral("company-A");
    // Switching back finds the first list unchanged, so neither the other user nor the other
    // company wrote to it.
    EXPECT_EQ(recent(), list);
}

TEST_F(PipelineTest, DateRowsBuildTheColumnsFirst) {
    // Rows by month against an axis holding balances: built first, the balance axis leaves the months
    // without a total column.
    kinds_[7].create = [](ReportDefType* report, ReportDefType*) {
        report->reportClass = 1;
        report->rowAxis = 6;
        report->colAxis = 96;
        return true;
    };
    ReportDefType* report = open(7, {kDTCritCustom, 0, D(2011, 1, 1), D(2011, 12, 31)});
    ASSERT_TRUE(report);
    // Twelve months and no total: the flag raised by the balance axis was already there when the
    // months were built.
    EXPECT_EQ(report->rowTree->count(), 12);
    EXPECT_EQ(report->tree->colAxisKind, 6);
    // The flag set on the axis tree has reached the report as well.
    EXPECT_EQ(report->needsPriorBalances, 1);
}

TEST_F(PipelineTest, ComparisonFlagsDecideTheSubColumnAxis) {
    ReportDefType report;
    report.dateCrit = {kDTCritCustom, 0, D(2011, 1, 1), D(2011, 12, 31)};
    report.subColAxis = 24;
    report.compareCols.ppDiff = true; // does not count
    // Without a comparison that counts, axis 24 is removed. Once budget is set, the same call puts
    // it back, although the field was 0 by then.
    SetSubColAxis(&report);
    EXPECT_EQ(report.subColAxis, 0);
    report.compareCols.budget = true;
    SetSubColAxis(&report);
    EXPECT_EQ(report.subColAxis, 24);
    report.compareCols = CompareCol();
    report.subColAxis = 30;
    SetSubColAxis(&report);
    // An axis other than 24 is left alone, with no comparison set.
    EXPECT_EQ(report.subColAxis, 30);
    report.subColAxis = 0;
    // All dates offer no start month for the previous year, so the comparison is dropped and
    // brings in no axis.
    report.dateCrit.code = kDTCritAll;
    report.compareCols.prevYear = true; // cleared without a start month
    SetSubColAxis(&report);
    EXPECT_FALSE(report.compareCols.prevYear);
    EXPECT_EQ(report.subColAxis, 0);
}

TEST(ReverseSignTest, FiltersDecideTheSign) {
    // Accounts 1-3 are income (kind 1), 4 a bank (kind 0), 5 cost of goods (kind 2); items 1-2 services,
    // 3 a discount.
    auto accountType = [](int16_t rec) -> int16_t { return rec <= 3 ? 11 - 2 : rec == 4 ? 0 : 11; };
    auto itemType = [](int16_t rec) -> int16_t { return rec <= 2 ? 0 : 6; };
    // Builds a criterion that lists records one by one, where choice() below builds one from a
    // single code.
    auto several = [](std::initializer_list<int16_t> recs) {
        EdListCritType crit;
        crit.crit = kEdListCritSeveral;
        crit.selection = std::make_shared<EdListSelType>();
        for (int16_t r : recs)
            crit.selection->items.push_back({r, 0, 0});
        return crit;
    };
    auto choice = [](int16_t code) {
        EdListCritType crit;
        crit.crit = code;
        return crit;
    };
    // Codes from here on name a single record, counted from 1: 40 is record 1 and 43 is record 4,
    // the bank account. Smaller codes, such as 11 or 24, name groups.
    constexpr int16_t kFixed = 40; // accounts and items alike
    // The sign is reversed when the filters leave nothing but income accounts, or services among
    // the items. An empty list of accounts reverses too, a mixed list does not. The last two rows
    // show how the filters combine: a chosen bank account overrules the services, while group 24
    // leaves the decision to them.
    const struct {
        const char* what;
        EdListCritType accounts, items;
        bool reverse;
    } rows[] = {
        {"all accounts, all items", EdListCritType(), EdListCritType(), false},
        {"income accounts chosen", several({1, 2}), EdListCritType(), true},
        {"income and bank chosen", several({1, 4}), EdListCritType(), false},
        {"none chosen", several({}), EdListCritType(), true},
        {"cost of goods only", several({5}), EdListCritType(), false},
        {"group 11", choice(11), EdListCritType(), true},
        {"group 30", choice(30), EdListCritType(), true},
        {"group 24", choice(24), EdListCritType(), false},
        {"one income account", choice(kFixed + 1 - 1 + 2), EdListCritType(), true},
        {"one bank account", choice(kFixed + 3), EdListCritType(), false},
        {"services chosen", EdListCritType(), several({1, 2}), true},
        {"service and discount", EdListCritType(), several({1, 3}), false},
        {"item group 5", EdListCritType(), choice(5), true},
        {"item group 10", EdListCritType(), choice(10), false},
        {"one service", EdListCritType(), choice(kFixed), true},
        {"one discount", EdListCritType(), choice(kFixed + 2), false},
        {"bank account, services", several({4}), several({1}), false},
        {"group 24, services", choice(24), several({1}), true},
    };
    for (const auto& r : rows) {
        TCritEditType filters;
        filters.accntCrit = r.accounts;
        filters.itemCrit = r.items;
        EXPECT_EQ(ReverseSignFromFilters(filters, kFixed, kFixed, accountType, itemType), r.reverse)
            << r.what;
    }
}

TEST_F(PipelineTest, ARegenerationThatFailsClosesTheWindowLater) {
    ReportDefType* report = open(0, {kDTCritCustom, 0, D(2011, 1, 1), D(2011, 12, 31)});
    ASSERT_TRUE(report);
    // Replaced after the report has opened normally, so that the regeneration fails and not the
    // creation.
    report->rptProc = failingProc;
    EXPECT_FALSE(RptReGen(report));
    // The close is queued, not carried out inside RptReGen, so the report is still alive when the
    // call returns. After RunQueuedMessages the pointer must not be used.
    EXPECT_EQ(windowing_.closeMessages, 0);
    EXPECT_EQ(windowing_.reports.size(), 1u);
    RunQueuedMessages();
    EXPECT_EQ(windowing_.closeMessages, 1);
    EXPECT_TRUE(windowing_.reports.empty());
}

TEST_F(PipelineTest, FailuresLeaveNoReport) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    const DateCritType year{kDTCritCustom, 0, D(2011, 1, 1), D(2011, 12, 31)};
    gThrowInCreate = true;
    EXPECT_EQ(open(0, year), nullptr);
    gThrowInCreate = false;
    gFailInCreate = true;
    EXPECT_EQ(open(0, year), nullptr);
    gFailInCreate = false;
    EXPECT_TRUE(windowing_.reports.empty());
    EXPECT_EQ(alerts.shown.size(), 1); // the thrown failure is told once; a kind that says no is silent

    ReportDefType* report = open(0, year);
    ASSERT_TRUE(report);
    report->rptProc = throwingProc;
    EXPECT_FALSE(RptReGen(report));
    RunQueuedMessages();
    EXPECT_TRUE(windowing_.reports.empty());
    // The exception from the regeneration adds one alert to the one from the creator.
    EXPECT_EQ(alerts.shown.size(), 2);

    // Having a name does not mean that a number can be opened this way: 217 gives no window here,
    // though reportIDs still lists it.
    EXPECT_EQ(CreateStdReport(217, nullptr, nullptr, false, nullptr, false), nullptr);
    EXPECT_EQ(reportIDs().value(QStringLiteral("STDREP_LIST_EMPLOYEE_PHONE")).toInt(), 217);
}

TEST_F(PipelineTest, NoReportMessageRunsInsideAGeneration) {
    ReportDefType* report = open(0, {kDTCritCustom, 0, D(2011, 1, 1), D(2011, 12, 31)});
    ASSERT_TRUE(report);
    // Static so that the lambda below can use it without a capture.
    static ReportDefType* other;
    other = report;
    report->rptProc = [](ReportDefType* r, int16_t, intptr_t a, intptr_t b) -> int32_t {
        // A progress window hands a report message on while the axes are built.
        other->needsRegen = true;
        // Arrives in the middle of a generation and must return without starting another. The
        // layout count rises by one, not two, and needsRegen stays set.
        HandleRptRegenMsg(other);
        return SummaryRptProc(r, 0, a, b);
    };
    const int layouts = windowing_.layouts;
    EXPECT_TRUE(RptReGen(report));
    EXPECT_EQ(windowing_.layouts, layouts + 1);
    EXPECT_TRUE(report->needsRegen); // still asked for, on a later turn
    // The normal procedure goes back in before the queue runs; otherwise the repeated generation
    // would ask for yet another one.
    report->rptProc = SummaryRptProc;
    RunQueuedMessages();
    EXPECT_EQ(windowing_.layouts, layouts + 2);
    EXPECT_FALSE(report->needsRegen);
}

} // namespace
