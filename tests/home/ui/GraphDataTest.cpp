// The graph data manager on a company made by the program's start-up, its transactions recorded through
// the transaction engine: which lines give which entries on the cash and the accrual basis, the window's
// bounds, the caches.

#include "../../support/ProgramCompany.h"

#include "core/DateRanges.h"
#include "home/GraphData.h"
#include "home/SnapshotDateRange.h"
#include "lists/EdListName.h"
#include "prefs/Prefs.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillRecord.h"
#include "records/SpecialAccounts.h"
#include "reports/AxisTree.h"
#include "reports/ReportDef.h"
#include "sales/AppPayModel.h"
#include "sales/PaymentRecord.h"
#include "transactions/TransEdit.h"
#include "transactions/TransLists.h"
#include "transactions/TransRecord.h"
#include "transactions/TransType.h"

#include <map>

namespace {

using home::GraphEntries;
using home::GraphManager;
using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

DateType march(int day) {
    return DateType(int16_t(day), 3, 126);
}

class GraphDataTest : public programtest::ProgramCompany {
protected:
    programtest::ClockFrom clock{programtest::booksYearNow()};
    void SetUp() override {
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        sales = addAccount("Sales", 10);
        rent = addAccount("Rent", 12);
        utilities = addAccount("Utilities", 12);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        receivables = int16_t(FindSpecialAccnt(*c, 2, true));
        payables = int16_t(FindSpecialAccnt(*c, 3, true));
        turn();
        ASSERT_TRUE(bank > 0 && sales > 0 && rent > 0 && utilities > 0 && receivables > 0 && payables > 0);
    }
    // A transaction of the view: the source line first, recorded as the engine records it.
    void record(int16_t view, DateType date, const std::vector<std::pair<int16_t, int64_t>>& lines,
                int16_t name = 0) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = view;
        TransType& t = *e->newT;
        t.date = date;
        ASSERT_TRUE(t.SetTotTargets(int16_t(lines.size() - 1)));
        for (size_t i = 0; i < lines.size(); ++i) {
            t.targs[i].accnt = lines[i].first;
            t.targs[i].amount = money(lines[i].second);
            t.targs[i].name = name;
        }
        t.numAccntTargs = uint16_t(lines.size() - 1);
        ASSERT_TRUE(store::BeginTransaction(*connection));
        const int32_t rec = RecordTrans(*connection, *e, false);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, rec > 0));
        ASSERT_GT(rec, 0);
        turn();
    }
    // Cents per account name, in the order the entries name them; "#n" the number of entries.
    static std::map<QString, int64_t> byAccount(const GraphEntries& entries) {
        std::map<QString, int64_t> out;
        for (const home::GraphEntry& e : entries) {
            EXPECT_TRUE(e.target && e.account);
            const QString name = e.account ? e.account->value(u"name").toString() : QStringLiteral("?");
            out[name] += std::llround(e.amount.toDouble() * 100);
        }
        out[QStringLiteral("#n")] = int64_t(entries.size());
        return out;
    }
    int16_t bank = 0, sales = 0, rent = 0, utilities = 0, receivables = 0, payables = 0;
};

TEST_F(GraphDataTest, EachBasisTakesItsLinesOfTheWindow) {
    record(3, march(5), {{bank, -10000}, {rent, 10000}});              // check: paid at once
    record(9, march(6), {{payables, -4000}, {rent, 4000}});            // bill: unpaid
    record(4, march(1), {{receivables, 25000}, {sales, -25000}});      // invoice on the start date
    record(5, march(10), {{bank, 3000}, {sales, -3000}});              // sales receipt
    record(5, march(31), {{bank, 7000}, {sales, -7000}});              // on the end date: out
    record(8, march(12), {{bank, -500}, {rent, 500}});                 // general journal
    record(10, march(14), {{rent, -2000}, {utilities, 2000}});         // recorded as a journal
    record(3, DateType(28, 2, 126), {{bank, -900}, {utilities, 900}}); // before the window

    GraphManager m;
    const QDate start(2026, 3, 1), end(2026, 3, 31);
    bool ok = false;
    using Map = std::map<QString, int64_t>;
    // Cash: the check and every journal line (its source too); the bill only through its payments
    // (none yet).
    EXPECT_EQ(byAccount(m.cashBasisExpense(start, end, &ok)),
              (Map{{"#n", 4}, {"Rent", 8500}, {"Utilities", 2000}}));
    EXPECT_TRUE(ok);
    // Accrual: the bill's line as well.
    EXPECT_EQ(byAccount(m.accrualBasisExpense(start, end, &ok)),
              (Map{{"#n", 5}, {"Rent", 12500}, {"Utilities", 2000}}));
    EXPECT_TRUE(ok);
    // Income: the invoice only on the accrual basis (its sibling is receivables).
    EXPECT_EQ(byAccount(m.cashBasisIncome(start, end, &ok)), (Map{{"#n", 1}, {"Sales", -3000}}));
    EXPECT_EQ(byAccount(m.accrualBasisIncome(start, end, &ok)), (Map{{"#n", 2}, {"Sales", -28000}}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(home::SumOfEntries(*m.cachedIncome(start)).toDouble(), -280.0);
    EXPECT_EQ(home::SumOfEntries(*m.cachedExpense(start)).toDouble(), 145.0);
}

TEST_F(GraphDataTest, EmptyWindowsAreCachedUntilReset) {
    record(3, march(5), {{bank, -10000}, {rent, 10000}});
    GraphManager m;
    const QDate april(2026, 4, 1), may(2026, 5, 1);
    EXPECT_TRUE(m.accrualBasisExpense(april, may).empty());
    ASSERT_TRUE(m.cachedExpense(april));
    EXPECT_TRUE(m.cachedExpense(april)->empty());
    EXPECT_FALSE(m.cachedIncome(april));
    // A later list of the same start date replaces the earlier one.
    EXPECT_EQ(m.cashBasisExpense(april, QDate(2026, 4, 2)).size(), 0u);
    m.cashBasisExpense(QDate(2026, 3, 1), may);
    EXPECT_EQ(m.cachedExpense(QDate(2026, 3, 1))->size(), 1u);
    m.reset();
    EXPECT_FALSE(m.cachedExpense(april));
    EXPECT_FALSE(m.cachedExpense(QDate(2026, 3, 1)));
}

TEST_F(GraphDataTest, TheHiddenReportGivesTheSameMonthlyTotals) {
    record(3, march(5), {{bank, -10000}, {rent, 10000}});
    record(5, march(10), {{bank, 3000}, {sales, -3000}});
    record(3, DateType(2, 6, 126), {{bank, -700}, {rent, 700}});
    GraphManager m;
    EXPECT_FALSE(m.reportData(QDate(2026, 3, 1), QDate(2026, 3, 31))); // no report yet
    const home::TFCSDateRange year(QStringLiteral("This Year"), kDTCritThisYear, 0);
    ASSERT_TRUE(m.createReport(29, year));
    ReportDefType* r = m.report();
    ASSERT_TRUE(r && r->colTree && r->rowTree);
    for (const auto& [start, next] : year.periods()) {
        const auto totals = m.reportData(start, next.addDays(-1));
        ASSERT_TRUE(totals) << start.toString().toStdString();
        EXPECT_EQ(totals->expense.toDouble(),
                  home::SumOfEntries(m.accrualBasisExpense(start, next)).toDouble())
            << start.toString().toStdString();
        EXPECT_EQ(totals->income.toDouble(), home::SumOfEntries(m.accrualBasisIncome(start, next)).toDouble())
            << start.toString().toStdString();
        // The stop date instead of the last day finds no column.
        EXPECT_FALSE(m.reportData(start, next));
    }
    EXPECT_EQ(m.reportData(QDate(2026, 3, 1), QDate(2026, 3, 31))->expense.toDouble(), 100.0);
    // A type not on the axis gives the last node; row -1 reads zero; an index past the axes reads nothing.
    EXPECT_EQ(GraphManager::dataNodeWithType(-7, r->rowTree.get()), &r->rowTree->nodes.back());
    EXPECT_EQ(GraphManager::dataNodeWithType(-7, nullptr), nullptr);
    EXPECT_EQ(GraphManager::cellValue(r, -1, 0, 0)->toDouble(), 0.0);
    EXPECT_EQ(GraphManager::cellValue(nullptr, -1, 3, 0)->toDouble(), 0.0);
    EXPECT_FALSE(GraphManager::cellValue(r, int(r->rowTree->nodes.size()), 0, 0));
    EXPECT_FALSE(GraphManager::cellValue(r, 0, int(r->colTree->nodes.size()), 0));
    EXPECT_FALSE(GraphManager::cellValue(nullptr, 0, 0, 0));
}

TEST_F(GraphDataTest, ABillCountsOnTheCashBasisWhenItsCheckPaysIt) {
    Name vendor;
    vendor.name = QStringLiteral("Paper Co");
    vendor.type = 1;
    const int16_t paper = write(gpNameList(), 2, vendor);
    ASSERT_GT(paper, 0);
    record(9, march(6), {{payables, -4000}, {rent, 4000}}, paper);
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    auto state = PayBillNew(connection, true);
    state->accnt = bank;
    state->apAccnt = payables;
    state->checkDate = DateType(10, 4, 126);
    PayBillInitList(*state);
    ASSERT_EQ(state->rows.size(), 1u);
    PayBillSelectAll(*state);
    ASSERT_EQ(PayBillSave(*state), 0);
    turn();

    GraphManager m;
    using Map = std::map<QString, int64_t>;
    bool ok = false;
    // Not in March, when it was entered, but in April, when the check paid it, as minus the link amount.
    EXPECT_EQ(byAccount(m.cashBasisExpense(QDate(2026, 3, 1), QDate(2026, 4, 1), &ok)), (Map{{"#n", 0}}));
    EXPECT_EQ(byAccount(m.cashBasisExpense(QDate(2026, 4, 1), QDate(2026, 5, 1), &ok)),
              (Map{{"#n", 1}, {"Rent", 4000}}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(byAccount(m.accrualBasisExpense(QDate(2026, 3, 1), QDate(2026, 4, 1), &ok)),
              (Map{{"#n", 1}, {"Rent", 4000}}));
}

TEST_F(GraphDataTest, AnInvoiceCountsOnTheCashBasisWhenAPaymentClosesIt) {
    Name customer;
    customer.name = QStringLiteral("Bakery");
    customer.type = 0;
    const int16_t bakery = write(gpNameList(), 1, customer);
    ASSERT_GT(bakery, 0);
    record(4, march(6), {{receivables, 25000}, {sales, -25000}}, bakery);
    PrefGetPref()->setAutoApply(true);
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    AppPay pay;
    AppPayInit(pay);
    pay.isNew = true;
    pay.name = bakery;
    pay.origName = bakery;
    pay.accnt = receivables;
    pay.date = DateType(10, 4, 126);
    pay.edit = NewTEditType();
    pay.edit->newT->SetTotTargets(0);
    pay.edit->view = 7;
    ASSERT_TRUE(AppPayInitList(pay, *connection));
    AppPaySetAmountReceived(pay, money(10000));
    ASSERT_TRUE(AppPayValidate(pay));
    ASSERT_EQ(AppPaySave(pay, *connection), 0);
    turn();

    GraphManager m;
    using Map = std::map<QString, int64_t>;
    bool ok = false;
    // The part paid in April, as the payment's link gives it (income negative, as stored).
    EXPECT_EQ(byAccount(m.cashBasisIncome(QDate(2026, 3, 1), QDate(2026, 4, 1), &ok)), (Map{{"#n", 0}}));
    EXPECT_EQ(byAccount(m.cashBasisIncome(QDate(2026, 4, 1), QDate(2026, 5, 1), &ok)),
              (Map{{"#n", 1}, {"Sales", -10000}}));
    EXPECT_TRUE(ok);
}

} // namespace
