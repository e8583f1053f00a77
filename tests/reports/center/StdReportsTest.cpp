// The standard kinds' creators against their settings table, the inheritance of a drill-down child, the
// render callbacks and the program notices of open reports.
#include "reports/kinds/StdReports.h"
#include "../ReportFakes.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/CustomDict.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/center/ReportCommands.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/AuditLines.h"
#include "reports/kinds/ReportNotices.h"
#include "reports/kinds/TxColumns.h"
#include "reports/output/ReportView.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Sets one preference for the life of the object.
template <typename T>
class PrefScope {
public:
    // The old value is read in the initialiser list, before the body overwrites the preference, so
    // old_ holds what was there before this scope.
    PrefScope(T (Prefs::*get)() const, void (Prefs::*set)(T), T value)
        : set_(set), old_((PrefGetPref()->*get)()) {
        (PrefGetPref()->*set)(value);
    }
    // Putting the value back here covers the early return of a failed ASSERT as well as the normal
    // end. The object has to be a named local: a temporary would restore the preference at the end
    // of its own statement.
    ~PrefScope() { (PrefGetPref()->*set_)(old_); }

private:
    void (Prefs::*set_)(T);
    T old_;
};

// Base of the tests here. It gives each one freshly filled report registries and catches the
// program's alerts in a scripted presenter, so that a refusal can be counted and its text read.
class StdReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RptRegistriesReset();
        ReportInitMod();
    }
    void TearDown() override {
        RptRegistriesReset();
        ReportInitMod();
    }
    // A report of the kind as its creator leaves it; null when it refused.
    std::unique_ptr<ReportDefType> make(int16_t id, ReportDefType* parent = nullptr) {
        // The report starts out default-constructed, so what the tests read is either a default or
        // was set on the way through RepDefCreate. On a refusal the half-filled report is freed on
        // return and the caller gets null.
        auto report = std::make_unique<ReportDefType>();
        if (!RepDefCreate(report.get(), id, parent))
            return nullptr;
        return report;
    }
    // Declared before the scope object that takes its address, so it is built first and destroyed
    // last.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(StdReportsTest, EveryTableKindTakesItsRow) {
    // Cash basis is switched on so that kinds taking their basis from the preferences must come
    // out with basis 1, checked further down.
    const PrefScope<bool> cash(&Prefs::cashBasis, &Prefs::setCashBasis, true);
    const StdKindServices saved = StdKindHooks();
    // Some kinds refuse to be created without a valid account or the 1099 set-up. Both hooks say
    // yes here so that the loop gets through the whole table.
    StdKindHooks().accountIsValid = [](int16_t) { return true; };
    StdKindHooks().categories1099SetUp = [] { return true; };
    for (const StdKindSettings& k : StdKindTable()) {
        SCOPED_TRACE(k.id);
        // The lookup may return null for an unregistered kind; the conditional turns that into a
        // failed comparison instead of a crash.
        ASSERT_EQ(RptListGetCopy(k.id) ? RptListGetCopy(k.id)->create : nullptr, &CreateStdKind);
        auto r = make(k.id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->rowAxis, k.rows);
        EXPECT_EQ(r->rowInclude, k.rowInclude);
        EXPECT_EQ(r->colAxis, k.cols);
        EXPECT_EQ(r->colInclude, k.colInclude);
        EXPECT_EQ(r->reportClass, k.style);
        EXPECT_EQ(r->zoomReportID, k.zoom);
        EXPECT_EQ(r->colAxisPickID, k.colPick);
        EXPECT_EQ(r->datePickID, k.datePick);
        // Sales tax takes its account from the company, the 1099 kinds theirs and their vendors from their
        // 1099 options.
        const bool ownChoice = k.id == 17 || k.id == 18 || k.id == 39;
        if (!ownChoice) {
            EXPECT_EQ(r->critEdit->accntCrit.crit, k.accounts);
            EXPECT_EQ(r->critEdit->nameCrit.crit, k.names);
        }
        EXPECT_EQ(r->critEdit->itemCrit.crit, k.items);
        EXPECT_EQ(r->balanceReport, (k.flags & kfBalanceReport) != 0);
        // The three switches are joined before the comparison: with kfRegen all of them must be
        // set, without it at least one must be clear.
        EXPECT_EQ(r->regenOnTxAdd && r->regenOnTxChange && r->regenOnTxDelete, (k.flags & kfRegen) != 0);
        if (k.basis == KindBasis::FromPrefs) {
            EXPECT_EQ(r->basis, 1);
        }
        // Kind 17 takes its dates from the tax preferences and not from its row, which
        // SalesTaxFollowsTheTaxSettings checks.
        if (k.id != 17) {
            EXPECT_EQ(r->dateCrit.code, k.dates);
        }
        // A negative calendar type in the table means that the row names none, and the report then
        // gets the fiscal one. A value of 0 or more is taken as it stands.
        EXPECT_EQ(r->calendarType, k.calendarType < 0 ? int16_t(kDateCritFiscal) : k.calendarType);
    }
    StdKindHooks() = saved;
}

TEST_F(StdReportsTest, KindsAsTheirTablesReadThem) {
    // The opposite preference to the table test: with cash basis off, kind 0 has to come out with
    // basis 0.
    const PrefScope<bool> accrual(&Prefs::cashBasis, &Prefs::setCashBasis, false);
    auto pl = make(0);
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->rowAxis, 11);
    EXPECT_EQ(pl->colAxis, 0);
    EXPECT_EQ(pl->dateCrit.code, 20);
    EXPECT_EQ(pl->zoomReportID, 19);
    EXPECT_EQ(pl->colAxisPickID, 1533);
    EXPECT_EQ(pl->critEdit->accntCrit.crit, 20);
    EXPECT_EQ(pl->basis, 0);
    EXPECT_TRUE(pl->critEdit->dueDateFallback);

    auto aging = make(12);
    ASSERT_TRUE(aging);
    EXPECT_EQ(aging->amountSource, 1);
    EXPECT_EQ(aging->specifics.aging.intervals, 30);
    EXPECT_EQ(aging->specifics.aging.ageThrough, 90);
    EXPECT_EQ(aging->zoomReportID, 74);
    EXPECT_EQ(aging->critEdit->paidFilter, 2);

    auto comparison = make(1);
    ASSERT_TRUE(comparison);
    EXPECT_TRUE(comparison->compareCols.prevYear && comparison->compareCols.pyPct &&
                comparison->compareCols.pyDiff);
    EXPECT_FALSE(comparison->compareCols.ytd);
}

TEST_F(StdReportsTest, SalesTaxFollowsTheTaxSettings) {
    struct Row {
        int16_t method;
        uint8_t collected;
        int16_t basis, dates;
    };
    // The method decides the basis and the collected setting decides the dates, independently of
    // each other. The first and last rows share method 0, so the basis stays 1, while collected 0
    // and 3 move the date code from 11 to 6. Methods 1 and 2 both give basis 0.
    for (const Row& row : {Row{0, 0, 1, 11}, Row{1, 1, 0, 10}, Row{2, 2, 0, 9}, Row{0, 3, 1, 6}}) {
        // Both scopes live inside the loop, so each row starts from the original preferences and
        // not from those of the row before.
        const PrefScope<int16_t> method(&Prefs::taxAppMeth, &Prefs::setTaxAppMeth, row.method);
        const PrefScope<uint8_t> collected(&Prefs::taxCollected, &Prefs::setTaxCollected, row.collected);
        auto r = make(17);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->basis, row.basis) << row.method;
        EXPECT_EQ(r->dateCrit.code, row.dates) << int(row.collected);
        EXPECT_EQ(r->calendarType, 0);
    }
}

TEST_F(StdReportsTest, PayrollAndTheNinetyNinesNeedTheirSetUp) {
    const auto saved = StdKindHooks();
    int16_t valid = 0;
    static int16_t* validAccount = &valid;
    // Account 0 never passes, whatever the valid number is. While valid is 0 no account passes at
    // all; once it becomes 7, account 7 alone does.
    StdKindHooks().accountIsValid = [](int16_t account) { return account != 0 && account == *validAccount; };
    // Each wage slot is emptied, so the payroll kind finds no account to work with and has to
    // refuse with its one warning.
    for (int i = 0; i < Prefs::kPayrollWageAccounts; ++i)
        PrefGetPref()->setPrWage(i, 0);
    EXPECT_FALSE(make(26));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(GetIndNSString(25000, 10)) ||
                alerts.shown[0].informativeText.contains(GetIndNSString(25000, 10)));
    // The last tax account of the last slot is enough.
    PrefGetPref()->setPrWage(29, 7);
    // From here the hook accepts account 7, the number just put into slot 29. All other slots are
    // still 0, so the creator has to search as far as this one to succeed.
    valid = 7;
    EXPECT_TRUE(make(26));
    // The slot lives in the shared preferences, which the fixture does not reset, so it is cleared
    // by hand.
    PrefGetPref()->setPrWage(29, 0);

    StdKindHooks().categories1099SetUp = [] { return false; };
    EXPECT_FALSE(make(18));
    EXPECT_FALSE(make(39));
    StdKindHooks().categories1099SetUp = [] { return true; };
    EXPECT_TRUE(make(18));
    // The two options are given opposite values, so a child that took one default for both, or
    // mixed them up, would fail one of the checks below.
    ReportDefType summary;
    summary.only1099Accounts = false;
    summary.only1099Vendors = true;
    auto detail = make(39, &summary);
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->only1099Accounts);
    EXPECT_TRUE(detail->only1099Vendors);
    StdKindHooks() = saved;
}

TEST_F(StdReportsTest, BasisSettingKinds) {
    // The answer depends on the id alone; no report is created. The id is streamed into the
    // message because a failure inside a loop would not tell which one it was.
    for (int16_t id : {0, 8, 10, 26, 131, 9999, 237, 205})
        EXPECT_TRUE(ContainsBasisSetting(id)) << id;
    for (int16_t id : {9,  12, 13, 18, 20, 22, 24, 25, 28,  40,  45,  46,  50,  53,  60,  62,
                       63, 74, 75, 79, 84, 89, 95, 97, 107, 112, 114, 117, 206, 211, 238, 249})
        EXPECT_FALSE(ContainsBasisSetting(id)) << id;
}

// A transaction kind of the test: columns 30 (amount) and 57 (paid, unavailable).
bool createTransactionKind(ReportDefType* report, ReportDefType*) {
    // The basis and calendar type are fixed at 0 and the parent is ignored. Whatever else a child
    // shows must therefore have been applied by RepDefCreate after this function ran.
    report->reportClass = 0;
    report->basis = 0;
    report->calendarType = 0;
    report->transDict = std::make_unique<TransDict>();
    report->transDict->entries = {{.colID = 30, .titleIndex = 30}, {.colID = 57, .unavailable = true}};
    report->memTxDict = std::make_unique<MemTxDict>();
    report->memTxDict->entries = {{30, 0, true}, {57, 0, false}};
    return true;
}

TEST_F(StdReportsTest, ADrillDownChildTakesItsParentsSettings) {
    // A kind made for the test keeps the result free of any standard kind's own settings. The
    // registries are rebuilt in TearDown, which takes it out again.
    CreateReportFuncs kind;
    kind.reportID = 200;
    kind.create = createTransactionKind;
    RptListAdd(&kind);
    // The parent's id, basis and three flags are the input; title, paidShown, balance and openBal
    // are what the child must show.
    struct Row {
        const char* what;
        int16_t parentID, basis;
        bool cashFlow, zoomAsBalance, calcOpenBal;
        int16_t title;
        bool paidShown, balance, openBal;
    };
    // A cash parent retitles the amount column from 30 to 74 and shows the paid column; with cash
    // flow as well the title is 88. zoomAsBalance makes the child a balance report and keeps
    // calcOpenBal off. The last two rows have the same flags and differ only in the parent: from
    // kind 12 the child takes calcOpenBal, from kind 5 it does not.
    const Row rows[] = {
        {"cash parent", 0, 1, false, false, false, 74, true, false, false},
        {"cash-flow parent", 238, 1, true, false, false, 88, true, false, false},
        {"accrual parent", 0, 0, false, false, false, 30, false, false, false},
        {"balance parent", 0, 0, false, true, true, 30, false, true, false},
        {"ageing parent", 12, 0, false, false, true, 30, false, false, true},
        {"other parent with open balances", 5, 0, false, false, true, 30, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ReportDefType parent;
        parent.reportDefType = row.parentID;
        parent.basis = row.basis;
        parent.cashFlowBasis = row.cashFlow;
        parent.zoomAsBalance = row.zoomAsBalance;
        parent.calcOpenBal = row.calcOpenBal;
        // The creator leaves a calendar type of 0, so reading 3 in the child proves that it came
        // from the parent.
        parent.calendarType = 3;
        parent.agingDate = DateType(15, 6, 111);
        auto child = make(200, &parent);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->basis, row.basis);
        EXPECT_EQ(child->cashFlowBasis, row.cashFlow);
        EXPECT_EQ(child->calendarType, 3);
        EXPECT_EQ(child->agingDate, parent.agingDate);
        // The ageing date is not only copied but also marked as fixed in the child.
        EXPECT_TRUE(child->agingDateFixed);
        EXPECT_EQ(child->balanceReport, row.balance);
        EXPECT_EQ(child->calcOpenBal, row.openBal);
        // Entry 0 is the amount column 30 and entry 1 the paid column 57, in the order in which
        // createTransactionKind filled them.
        EXPECT_EQ(child->transDict->entries[0].titleIndex, row.title);
        EXPECT_EQ(!child->transDict->entries[1].unavailable, row.paidShown);
        // The paid column has to be opened in both dictionaries: available in transDict and
        // visible in memTxDict. The two are kept separately and must agree.
        EXPECT_EQ(child->memTxDict->entries[1].visible, row.paidShown);
    }
}

TEST_F(StdReportsTest, AKindWithoutItsAxesFailsWithAWarning) {
    FakeReportWindowing windowing;
    // The tax-line axis taken out of the registry for the test.
    const AxisFuncType* taxLines = RptAxisListGetCopy(71);
    ASSERT_TRUE(taxLines);
    // Only the axis number is filled in. Adding this entry for 71 leaves the number registered but
    // with nothing behind it, which is how the axis is made to look absent.
    static const AxisFuncType none = [] {
        AxisFuncType a;
        a.axisKind = 71;
        return a;
    }();
    RptAxisListAdd(&none);
    // The destructor puts the real entry back even when one of the ASSERTs below leaves the test
    // early.
    struct Restore {
        const AxisFuncType* entry;
        ~Restore() { RptAxisListAdd(entry); }
    } restore{taxLines};
    // Only the kind that needs axis 71 is affected; the three others still run.
    EXPECT_FALSE(StdKindCanRun(119));
    EXPECT_TRUE(StdKindCanRun(0));
    EXPECT_TRUE(StdKindCanRun(5));
    EXPECT_TRUE(StdKindCanRun(11));
    EXPECT_EQ(CreateStdReport(119, nullptr, nullptr, false, nullptr, false), nullptr);
    // The count covers the StdKindCanRun calls above too: asking must stay silent, and only the
    // attempt to create the report may warn.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(GetIndNSString(25000, 27)) ||
                alerts.shown[0].informativeText.contains(GetIndNSString(25000, 27)));
}

// ---- Transaction columns ----

TEST_F(StdReportsTest, TheStandardColumnsAndTheirRememberedList) {
    ReportDefType report;
    // The list holds positions in the dictionary and not column ids. Positions 0, 60 and 64 come
    // out as columns 1, 30 and 31, and -1 shows nothing.
    ASSERT_TRUE(SetMemTxDict(&report, {0, -1, 60, 64}));
    ASSERT_TRUE(report.memTxDict);
    EXPECT_EQ(report.memTxDict->totCols, 65);
    EXPECT_EQ(report.memTxDict->dictSize, 400);
    std::vector<int16_t> shown;
    for (const MemTxDictEntry& e : report.memTxDict->entries)
        if (e.visible)
            shown.push_back(e.colID);
    EXPECT_EQ(shown, (std::vector<int16_t>{1, 30, 31}));
    // Position and column id differ: position 20 holds column 68. Code that has only an id must go
    // through StdTxColumnIndex to find the entry.
    EXPECT_EQ(report.memTxDict->entries[20].colID, 68);
    EXPECT_EQ(report.memTxDict->entries[63].colID, 56);

    TransDict* dict = DefineStdTxDict(&report);
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->entries.size(), 65u);
    // The new dictionary starts with every column hidden, although three are visible in the
    // remembered list. DefineStdTxDict does not carry the visibility over.
    for (const TransDictEntry& e : dict->entries)
        EXPECT_FALSE(e.visible) << e.colID;
    // No company: no custom field is in use, so their columns are not offered.
    EXPECT_TRUE(dict->entries[20].customField && dict->entries[20].unavailable);
    EXPECT_TRUE(dict->entries[size_t(StdTxColumnIndex(57))].unavailable);
    // The balance column starts with a total flag, so the check after DisallowTotals has something
    // to see cleared.
    EXPECT_TRUE(dict->entries[size_t(StdTxColumnIndex(31))].totalFlag1);

    // Works on both dictionaries: it hides the balance column, position 64, in the remembered list
    // and clears the total flags in the other. The pointer dict stays usable because it refers to
    // the report's own dictionary.
    DisallowTotals(&report);
    EXPECT_FALSE(report.memTxDict->entries[64].visible);
    for (const TransDictEntry& e : dict->entries)
        EXPECT_FALSE(e.totalFlag1 || e.totalFlag2 || e.totalFlag3) << e.colID;
    EXPECT_TRUE(report.noTotalLabels);

    // The class column comes with classes.
    for (bool classes : {false, true}) {
        const PrefScope<bool> useClasses(&Prefs::useClasses, &Prefs::setUseClasses, classes);
        // Both functions below set the remembered list anew, undoing what DisallowTotals hid. They
        // run again for each setting because they read the class preference when called. Position
        // 43 is the class column.
        report.rowAxis = 12;
        ASSERT_TRUE(DefaultMemTxDict(&report));
        EXPECT_EQ(report.memTxDict->entries[43].visible, classes);
        ASSERT_TRUE(AgingMemTxDict(&report, true));
        EXPECT_EQ(report.memTxDict->entries[43].visible, classes);
        EXPECT_FALSE(report.memTxDict->entries[10].visible); // the name, hidden
        EXPECT_TRUE(report.memTxDict->entries[54].visible);  // the open balance
    }
}

TEST_F(StdReportsTest, TransactionKindsShowTheirColumns) {
    // Collects the visible column ids in dictionary order, which is the order the expected lists
    // below must follow.
    auto shown = [](const ReportDefType& r) {
        std::vector<int16_t> ids;
        for (const MemTxDictEntry& e : r.memTxDict->entries)
            if (e.visible)
                ids.push_back(e.colID);
        return ids;
    };
    for (bool classes : {false, true}) {
        const PrefScope<bool> useClasses(&Prefs::useClasses, &Prefs::setUseClasses, classes);
        // Created inside the loop because the set of columns is settled at creation; changing the
        // preference afterwards would not show in an existing report.
        auto balances = make(52);
        ASSERT_TRUE(balances);
        EXPECT_EQ(balances->reportClass, 0);
        ASSERT_TRUE(balances->transDict);
        // Dictionary order: the class column (17) comes before the amounts.
        EXPECT_EQ(shown(*balances), classes ? (std::vector<int16_t>{1, 3, 4, 5, 16, 17, 30, 31})
                                            : (std::vector<int16_t>{1, 3, 4, 5, 16, 30, 31}));
    }
    // No totals: the balance column is hidden whatever the default set said.
    auto byCustomer = make(20);
    ASSERT_TRUE(byCustomer);
    EXPECT_EQ(byCustomer->critEdit->postingFilter, 0);
    EXPECT_TRUE(byCustomer->noTotalLabels);
    EXPECT_FALSE(byCustomer->memTxDict->entries[64].visible);
    // Only the running balance goes; the amount column at position 60 stays.
    EXPECT_TRUE(byCustomer->memTxDict->entries[60].visible);
    // Transaction reports are drawn: their kinds are offered.
    EXPECT_TRUE(StdKindCanRun(19));
}

// ---- Render callbacks ----

TEST_F(StdReportsTest, AClassWithoutACallbackRendersWithTheDefault) {
    ReportDefType report;
    RptMgrAllocReportEssentials(&report);
    // The callbacks are handed only the tree, so this link back is their way to the report and its
    // state. Every test that calls one sets it first.
    report.tree->report = &report;
    Tree* tree = report.tree.get();
    std::vector<CellType> cells(4);
    EXPECT_EQ(RTDefaultCallBackProc(tree, 3, intptr_t(&cells), 0), 0);
    for (int16_t message : {2, 4, 5})
        EXPECT_EQ(RTDefaultCallBackProc(tree, message, 0, 0), 0) << message;
    RowHeaderAnswer headers;
    // Message 0 writes its answer into the structure passed as an integer; the return value is not
    // what counts here.
    RTDefaultCallBackProc(tree, 0, intptr_t(&headers), 0);
    EXPECT_EQ(headers.count, 1);

    // Settled: a pending regeneration or recalculation, and for the default also a regeneration under way.
    EXPECT_EQ(RTDefaultCallBackProc(tree, 9, 0, 0), 0);
    // This flag tells the two callbacks apart: the default one answers 1, not settled, while the
    // summary one looks only at work still pending and answers 0.
    report.regenerating = true;
    EXPECT_EQ(RTDefaultCallBackProc(tree, 9, 0, 0), 1);
    EXPECT_EQ(RTSmryCallBackProc(tree, 9, 0, 0), 0);
    report.regenerating = false;
    report.needsRegen = true;
    EXPECT_EQ(RTSmryCallBackProc(tree, 9, 0, 0), 1);
    report.needsRegen = false;
    EXPECT_EQ(RTSmryCallBackProc(tree, 9, 0, 0), 0);
}

TEST_F(StdReportsTest, AStepThatThrowsClosesTheReportWithAWarning) {
    LiveReport live;
    live.report->tree->report = live.report;
    // The callback must catch this itself. An exception escaping from it would end the test
    // instead of reaching the checks below.
    RenderHooks().zoomthrough = [](ReportDefType*, intptr_t) { throw std::runtime_error("no such cell"); };
    ZoomthroughRecord cell;
    EXPECT_EQ(RTSmryCallBackProc(live.report->tree.get(), 6, intptr_t(&cell), 0), 0);
    // The hook is shared by the whole program, so it is emptied before anything else can run into
    // the exception.
    RenderHooks().zoomthrough = {};
    EXPECT_EQ(alerts.shown.size(), 1);
    // The warning is already there, but the close is only queued by then. It is counted once the
    // queue has run, so the report is not closed from inside its own callback.
    RunQueuedMessages();
    EXPECT_EQ(live.windowing.closeMessages, 1);
}

// Audit records of one earlier state: a check of 50.00 split to rent, entered by Sam.
class FakeAuditRecords : public AuditRecordReader {
public:
    // Answers for record 1 under key 2 only, the pair the test's history node carries in keyLong
    // and keyLong2. firstTarg then leads to the lines in readTarget.
    bool readMaster(int32_t key, uint32_t recNum, AuditMaster& out) override {
        if (key != 2 || recNum != 1)
            return false;
        out.transNum = 17;
        out.userName = 5;
        out.date = DateType(3, 4, 124);
        out.firstTarg = 100;
        return true;
    }
    // Two lines follow each other from firstTarg: 100 is the first line, account 6 with 50.00, and
    // 101 the split, account 7 with -50.00. The amounts balance to zero. Any other number fails.
    bool readTarget(uint32_t recNum, AuditTarget& out) override {
        if (recNum != 100 && recNum != 101)
            return false;
        out.view = 3;
        out.accnt = recNum == 100 ? 6 : 7;
        out.amount = Double2Bal(recNum == 100 ? 50.0 : -50.0, kBalDollar, false);
        out.item = 9;
        return true;
    }
    // Names are stored as references, so user 5, accounts 6 and 7 and item 9 all come through
    // here. An unknown reference gives no text at all rather than an empty one.
    std::optional<QString> text(uint32_t reference) override {
        switch (reference) {
        case 5:
            return QStringLiteral("Sam");
        case 6:
            return QStringLiteral("Checking");
        case 7:
            return QStringLiteral("Rent");
        case 9:
            return QStringLiteral("Widget"); // no item has this name any more
        default:
            return std::nullopt;
        }
    }
};

TEST_F(StdReportsTest, AuditHistoryLinesFromTheAuditRecords) {
    ReportDefType report;
    RptMgrAllocReportEssentials(&report);
    report.tree->report = &report;
    report.reportClass = 5;
    DefineStdTxDict(&report);
    // DefineStdTxDict leaves every column hidden, so the ones examined below are switched on by
    // hand.
    for (TransDictEntry& e : report.transDict->entries)
        for (int16_t id : {2, 3, 4, 36, 37, 16, 14, 15, 28, 29, 30})
            if (e.colID == id)
                e.visible = true;
    report.rowTree = std::make_unique<NodeTreeType>();
    // The first node allocated has index 0, which is the nodeId the fill names below. Its two keys
    // match the one master record that the fake reader knows.
    Node& history = report.rowTree->nodes[size_t(AllocNode(report.rowTree.get()))];
    history.auditHistory = 1;
    history.keyLong = 1;
    history.keyLong2 = 2;
    TransFill fill;
    fill.nodeId = 0;
    // Line indexes count from 0 and are added to the record's first target: 100 + 1 reads target
    // 101, the split line.
    fill.lineIndex = 1;
    RenderRowRequest request;
    request.fill = &fill;
    // Without audit records nothing is drawn.
    EXPECT_EQ(RTAuditCallBackProc(report.tree.get(), 2, intptr_t(&request), 0), 0);
    EXPECT_EQ(request.line, nullptr);

    FakeAuditRecords records;
    // The reader in force before is kept and put back at the end, since the fake one is a local of
    // this test.
    AuditRecordReader* before = SetAuditRecordReader(&records);
    ASSERT_EQ(RTAuditCallBackProc(report.tree.get(), 2, intptr_t(&request), 0), 1);
    ASSERT_TRUE(request.line);
    // Copied, because the second call further down answers through the same request and could
    // replace the line being examined.
    const TransLine split = *request.line;
    // The split line: no transaction-level columns.
    for (int16_t id : {2, 3, 4, 36, 37}) {
        // The cells must exist and be blank. A missing cell is not the same thing as an empty one,
        // hence the ASSERT on the pointer first.
        ASSERT_TRUE(split.cell(uint16_t(id))) << id;
        EXPECT_EQ(split.cell(uint16_t(id))->kind, 0) << id;
        EXPECT_TRUE(split.cell(uint16_t(id))->text.isEmpty()) << id;
    }
    EXPECT_EQ(split.cell(16)->text, QStringLiteral("Rent"));
    // The amount lands in one of two columns by its sign: -50.00 leaves 28 empty and shows in 29
    // with its sign kept. Column 30 carries it either way.
    EXPECT_TRUE(split.cell(28)->bal.IsEmpty());
    EXPECT_EQ(Bal2Double(split.cell(29)->bal), -50.0);
    EXPECT_EQ(Bal2Double(split.cell(30)->bal), -50.0);
    EXPECT_EQ(split.cell(14)->text, QStringLiteral("Widget"));
    // Column 14 shows the recorded item text itself, while 15 depends on an item that still has
    // this name and so stays blank.
    EXPECT_TRUE(split.cell(15)->text.isEmpty());

    // The same request with index 0 now reads target 100, the first line, which does carry the
    // transaction-level columns.
    fill.lineIndex = 0;
    ASSERT_EQ(RTAuditCallBackProc(report.tree.get(), 2, intptr_t(&request), 0), 1);
    const TransLine& first = *request.line;
    EXPECT_EQ(first.cell(2)->number, 17);
    EXPECT_EQ(first.cell(36)->text, QStringLiteral("Sam"));
    EXPECT_EQ(first.cell(37)->text, QStringLiteral("Prior"));
    EXPECT_EQ(first.cell(3)->text, GetIndNSString(4300, 3));
    EXPECT_EQ(first.cell(4)->date, DateType(3, 4, 124));
    SetAuditRecordReader(before);
}

TEST_F(StdReportsTest, TheSalesSummaryHasNoCostOrMarginOnItsFirstRow) {
    ReportDefType report;
    report.reportDefType = 10;
    report.reportClass = 1;
    report.rowTree = std::make_unique<NodeTreeType>();
    report.colTree = std::make_unique<NodeTreeType>();
    report.subColTree = std::make_unique<NodeTreeType>();
    for (int i = 0; i < 2; ++i)
        AllocNode(report.rowTree.get());
    AllocNode(report.colTree.get());
    for (int16_t type : {120, 123, 124, 125, 126, 127})
        report.subColTree->nodes[size_t(AllocNode(report.subColTree.get()))].type = type;
    // Called once all three trees have their nodes, as the cells are laid out by them: 2 rows, 1
    // column and 6 subcolumns make 12 balances.
    AllocReportCells(&report);
    // Every cell gets a value first, so one found empty later must have been emptied by
    // BlankSalesSummaryFirstRow.
    for (int row = 0; row < 2; ++row)
        for (int sub = 0; sub < 6; ++sub)
            SetBalInArray(&report, Double2Bal(5.0, kBalDollar, false), row, 0, sub);
    BlankSalesSummaryFirstRow(&report);
    // By position in the list of types above: 123, 125 and 126 are emptied, while 120, 124 and 127
    // keep their 5.00. The second row keeps all six.
    const bool emptied[] = {false, true, false, true, true, false};
    for (int sub = 0; sub < 6; ++sub) {
        EXPECT_EQ(GetBalFromArray(&report, 0, 0, sub).IsEmpty(), emptied[sub]) << sub;
        EXPECT_FALSE(GetBalFromArray(&report, 1, 0, sub).IsEmpty()) << sub;
    }
}

// ---- Notices ----

class NoticesTest : public StdReportsTest {
protected:
    // Two open reports set apart by their calendar type, so that a notice can be shown to reach
    // one and pass the other by.
    LiveReport calendar, fiscal;
    NoticesTest() {
        calendar.report->calendarType = kDateCritCalendar;
        fiscal.report->calendarType = kDateCritFiscal;
    }
    static bool pending(const LiveReport& r) { return r.report->needsRegen; }
};

TEST_F(NoticesTest, TheFiscalYearMattersOnlyToFiscalReports) {
    // Both are copies; the program's own preferences stay as they are and the change exists only
    // between these two.
    Prefs before(*PrefGetPref()), after(*PrefGetPref());
    // Moves to the next month and wraps at the end of the year: 3 gives 4, and 12 gives 12 % 12 +
    // 1 = 1. The result always differs from the old month.
    after.setFiscalBegin(int16_t(before.fiscalBegin() % 12 + 1));
    for (LiveReport* r : {&calendar, &fiscal})
        RptPrefsChanged(r->report, &before, &after);
    EXPECT_FALSE(pending(calendar));
    EXPECT_TRUE(pending(fiscal));
    // Without the earlier preferences there is nothing to compare, so the call reports no change.
    EXPECT_FALSE(RptPrefsChanged(calendar.report, nullptr, &after));
}

TEST_F(NoticesTest, TheTaxMethodSetsTheSalesTaxBasis) {
    Prefs before(*PrefGetPref()), after(*PrefGetPref());
    before.setTaxAppMeth(1);
    after.setTaxAppMeth(0);
    calendar.report->reportDefType = 17;
    calendar.report->basis = 0;
    // With the calendar type changed, this report serves as an ordinary one on basis 0, which the
    // tax method must not touch.
    fiscal.report->calendarType = kDateCritCalendar;
    fiscal.report->basis = 0;
    RptPrefsChanged(calendar.report, &before, &after);
    RptPrefsChanged(fiscal.report, &before, &after);
    EXPECT_EQ(calendar.report->basis, 1);
    EXPECT_TRUE(pending(calendar));
    EXPECT_FALSE(pending(fiscal));
    // A report already on basis 1 has to regenerate when the method changes, even without being
    // made kind 17.
    LiveReport cash;
    cash.report->calendarType = kDateCritCalendar;
    cash.report->basis = 1;
    RptPrefsChanged(cash.report, &before, &after);
    EXPECT_TRUE(pending(cash));
}

TEST_F(NoticesTest, ListChangesRegenerateReportsThatShowTheList) {
    // Customer rows; and a transaction report whose axes and filters do not refer to names.
    calendar.report->rowTree = std::make_unique<NodeTreeType>();
    calendar.report->rowTree->listId = kNamesListID;
    fiscal.report->reportClass = 0;
    EdListChangeNotify change;
    change.oldView = change.newView = 0;
    for (QStringView name : {NOTIFY_EDLISTCHANGED}) {
        TFNotice notice;
        notice.name = name.toString();
        // One number carries two values: the list id in the low 16 bits and 5 in the bits above.
        // The handler has to split them before it can compare the list.
        notice.userInfo.insert(kNoticeDat1.toString(), NoticeValue(int32_t(kNamesListID | (5 << 16))));
        notice.userInfo.insert(kNoticeDat2.toString(), NoticeValue::pointer(&change));
        RptMgrNotifyProc(notice, calendar.report);
        RptMgrNotifyProc(notice, fiscal.report);
    }
    EXPECT_TRUE(pending(calendar));
    EXPECT_FALSE(pending(fiscal));
    // Neither kind of refresh may be asked for; checking needsRegen alone would miss a mere
    // recalculation.
    EXPECT_FALSE(fiscal.report->needsRecalc);

    // A merge never asks whether the report uses the list: the summary report is left alone.
    LiveReport summary;
    summary.report->rowTree = std::make_unique<NodeTreeType>();
    summary.report->rowTree->listId = kNamesListID;
    TFNotice merged;
    merged.name = NOTIFY_EDLISTMERGED.toString();
    merged.userInfo.insert(kNoticeDat1.toString(), NoticeValue(int32_t(kNamesListID | (5 << 16))));
    RptMgrNotifyProc(merged, summary.report);
    EXPECT_FALSE(pending(summary));
}

TEST_F(NoticesTest, APendingRegenerationQueuesNoSecondMessage) {
    Prefs before(*PrefGetPref()), after(*PrefGetPref());
    after.setFiscalBegin(int16_t(before.fiscalBegin() % 12 + 1));
    // Only the fiscal report is subscribed, so these notices travel over the bus instead of
    // through a direct call to RptMgrNotifyProc.
    RptSubscribeNotices(fiscal.report);
    // The first notice marks the report and queues its message. The second arrives before the
    // queue has run, finds the regeneration still pending and must add nothing.
    NotifyAll(true, NOTIFY_PREFSCHANGED, {}, NoticeValue::pointer(&before), NoticeValue::pointer(&after));
    NotifyAll(true, NOTIFY_EDLISTCHANGEWASMAJOR);
    RunQueuedMessages();
    EXPECT_EQ(fiscal.windowing.regenMessages, 1);
}

TEST_F(NoticesTest, ACustomFieldOutOfUseHidesItsColumn) {
    fiscal.report->transDict = std::make_unique<TransDict>();
    // One custom column and one ordinary column, both visible, so the test also shows that only
    // the custom one is taken away.
    fiscal.report->transDict->entries = {{.colID = 68, .visible = true, .customField = true},
                                         {.colID = 30, .visible = true}};
    TFNotice notice;
    notice.name = NOTIFY_CUSTFIELDCHANGED.toString();
    RptMgrNotifyProc(notice, fiscal.report);
    // No company: no custom field is in use.
    EXPECT_FALSE(fiscal.report->transDict->entries[0].visible);
    EXPECT_TRUE(fiscal.report->transDict->entries[0].unavailable);
    EXPECT_TRUE(fiscal.report->transDict->entries[1].visible);
    // A lost column is met with a recalculation request, so needsRecalc is the flag to look at
    // here.
    EXPECT_TRUE(fiscal.report->needsRecalc);
}

// A notice whose handling throws closes the report with a warning; the program goes on.
TEST_F(NoticesTest, ANoticeThatThrowsClosesTheReportWithAWarning) {
    // Only nameColumnSlot throws. The other overrides are there because the interface asks for
    // them and give neutral answers.
    struct Throwing : CustomFieldUsers {
        int16_t nameColumnSlot(int, int) override { throw std::runtime_error("no dictionary"); }
        int16_t itemColumnSlot(int) override { return -1; }
        bool fieldOnForm(store::TFCoreDataAccess&, int16_t, int, int, const QString&) override {
            return false;
        }
        bool styleUsesItemField(int, int) override { return false; }
    } throwing;
    SetCustomFieldUsers(&throwing);
    fiscal.report->transDict = std::make_unique<TransDict>();
    fiscal.report->transDict->entries = {{.colID = 68, .visible = true, .customField = true}};
    TFNotice notice;
    notice.name = NOTIFY_CUSTFIELDCHANGED.toString();
    // Has to return normally: the exception is caught inside, so other receivers of the same
    // notice would still get their turn.
    RptMgrNotifyProc(notice, fiscal.report);
    // Taken out before the local object goes out of scope; otherwise a later notice would call
    // through a dangling pointer.
    SetCustomFieldUsers(nullptr);
    EXPECT_EQ(alerts.shown.size(), 1);
    // As in the render callbacks, the warning comes at once and the close only when the queue
    // runs.
    RunQueuedMessages();
    EXPECT_EQ(fiscal.windowing.closeMessages, 1);
}

} // namespace
