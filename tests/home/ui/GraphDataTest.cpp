// The graph data manager on a company made by the program's start-up, its transactions recorded through
// the transaction engine: which lines give which entries on the cash and the accrual basis, the window's
// bounds, the caches.

#include "../../support/ProgramCompany.h"

#include "core/values/DateRanges.h"
#include "home/GraphData.h"
#include "home/SnapshotDateRange.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillRecord.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportDef.h"
#include "sales/payments/AppPayModel.h"
#include "sales/payments/PaymentRecord.h"
#include "transactions/actions/BulkApply.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

#include <functional>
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
    struct Line {
        int16_t accnt = 0;
        int64_t cents = 0;
        int16_t item = 0;
        int quantity = 0;
    };
    void record(int16_t view, DateType date, const std::vector<Line>& lines, int16_t name = 0) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = view;
        TransType& t = *e->newT;
        t.date = date;
        ASSERT_TRUE(t.SetTotTargets(int16_t(lines.size() - 1)));
        for (size_t i = 0; i < lines.size(); ++i) {
            t.targs[i].accnt = lines[i].accnt;
            t.targs[i].amount = money(lines[i].cents);
            t.targs[i].name = name;
            t.targs[i].item = lines[i].item;
            if (lines[i].quantity)
                t.targs[i].quantity = QntyCreate(lines[i].quantity < 0 ? kBalNegative : kBalPositive,
                                                 uint32_t(std::abs(lines[i].quantity)), 0, false);
        }
        t.numAccntTargs = uint16_t(lines.size() - 1);
        ASSERT_TRUE(store::BeginTransaction(*connection));
        const int32_t rec = RecordTrans(*connection, *e, false);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, rec > 0));
        ASSERT_GT(rec, 0);
        lastRec = rec;
        turn();
    }
    int16_t inventoryItem(const char* name) {
        if (!asset) {
            asset = addAccount("Inventory Asset", 2);
            cogs = addAccount("Cost of Goods Sold", 11);
        }
        Item i;
        i.type = kItemTypeInventory;
        i.name = QString::fromLatin1(name);
        i.postAccnt = sales;
        i.invAccnt = asset;
        i.cogsAccnt = cogs;
        const int16_t rec = write(gpItemList(), 2, i);
        EXPECT_GT(rec, 0) << name;
        return rec;
    }
    int16_t serviceItem(const char* name) {
        Item i;
        i.type = kItemTypeService;
        i.name = QString::fromLatin1(name);
        i.postAccnt = sales;
        const int16_t rec = write(gpItemList(), 2, i);
        EXPECT_GT(rec, 0) << name;
        return rec;
    }
    int16_t addName(const char* text, int16_t type) {
        Name n;
        n.name = QString::fromLatin1(text);
        n.type = type;
        const int16_t rec = write(gpNameList(), type == 1 ? 2 : 1, n);
        EXPECT_GT(rec, 0) << text;
        return rec;
    }
    // Pay Bills on the day, every open bill chosen, by check from the bank.
    void payBills(DateType day) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto state = PayBillNew(connection, true);
        state->accnt = bank;
        state->apAccnt = payables;
        state->checkDate = day;
        PayBillInitList(*state);
        ASSERT_FALSE(state->rows.empty());
        PayBillSelectAll(*state);
        ASSERT_EQ(PayBillSave(*state), 0);
        turn();
    }
    // Receive Payments of the customer, applied to the oldest invoices.
    void receivePayment(int16_t customer, DateType day, int64_t cents) {
        PrefGetPref()->setAutoApply(true);
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        AppPay pay;
        AppPayInit(pay);
        pay.isNew = true;
        pay.name = customer;
        pay.origName = customer;
        pay.accnt = receivables;
        pay.date = day;
        pay.edit = NewTEditType();
        pay.edit->newT->SetTotTargets(0);
        pay.edit->view = 7;
        ASSERT_TRUE(AppPayInitList(pay, *connection));
        AppPaySetAmountReceived(pay, money(cents));
        ASSERT_TRUE(AppPayValidate(pay));
        ASSERT_EQ(AppPaySave(pay, *connection), 0);
        turn();
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Seconds since the store's epoch, as dates are kept in the file.
    static qint64 fileSeconds(const QDate& d) {
        return QDateTime(QDate(2001, 1, 1), QTime(), QTimeZone::utc()).secsTo(d.startOfDay(QTimeZone::utc()));
    }
    // Cents per account name, in the order the entries name them; "#n" the number of entries.
    static std::map<QString, int64_t> byAccount(const GraphEntries& entries) {
        std::map<QString, int64_t> out;
        for (const home::GraphEntry& e : entries) {
            EXPECT_TRUE(e.target);
            const QString name = e.account ? e.account->value(u"name").toString() : QStringLiteral("(none)");
            out[name] += std::llround(e.amount.toDouble() * 100);
        }
        out[QStringLiteral("#n")] = int64_t(entries.size());
        return out;
    }
    int16_t bank = 0, sales = 0, rent = 0, utilities = 0, receivables = 0, payables = 0, asset = 0, cogs = 0;
    int32_t lastRec = 0;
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
    const int16_t paper = addName("Paper Co", 1);
    record(9, march(6), {{payables, -4000}, {rent, 4000}}, paper);
    payBills(DateType(10, 4, 126));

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
    const int16_t bakery = addName("Bakery", 0);
    record(4, march(6), {{receivables, 25000}, {sales, -25000}}, bakery);
    receivePayment(bakery, DateType(10, 4, 126), 10000);

    GraphManager m;
    using Map = std::map<QString, int64_t>;
    bool ok = false;
    // The part paid in April, as the payment's link gives it (income negative, as stored).
    EXPECT_EQ(byAccount(m.cashBasisIncome(QDate(2026, 3, 1), QDate(2026, 4, 1), &ok)), (Map{{"#n", 0}}));
    EXPECT_EQ(byAccount(m.cashBasisIncome(QDate(2026, 4, 1), QDate(2026, 5, 1), &ok)),
              (Map{{"#n", 1}, {"Sales", -10000}}));
    EXPECT_TRUE(ok);
}

// A year of sales and bills, some paid in a later month: the accrual months are the plain sums of the
// file's income and expense lines, the cash months what the income and expense report gives on the cash
// basis.
TEST_F(GraphDataTest, TheYearsMonthsAgreeWithTheFileAndWithTheReport) {
    const int16_t bakery = addName("Bakery", 0), paper = addName("Paper Co", 1);
    record(4, DateType(15, 1, 126), {{receivables, 25000}, {sales, -25000}}, bakery);
    receivePayment(bakery, DateType(10, 2, 126), 10000);
    record(3, march(5), {{bank, -10000}, {rent, 10000}});
    record(9, march(6), {{payables, -4000}, {rent, 2500}, {utilities, 1500}}, paper);
    payBills(DateType(10, 4, 126));
    record(5, DateType(10, 5, 126), {{bank, 3000}, {sales, -3000}}, bakery);
    record(8, DateType(12, 6, 126), {{bank, -500}, {rent, 500}});
    record(4, DateType(20, 11, 126), {{receivables, 6000}, {sales, -4000}, {sales, -2000}}, bakery);
    receivePayment(bakery, DateType(3, 12, 126), 20000);

    const home::TFCSDateRange year(QStringLiteral("This Year"), kDTCritThisYear, 0);
    // Month number | income cents | expense cents, as sqlite3 sums them.
    const QString sql = sqlite(
        QStringLiteral("SELECT m || '|' || CAST(ROUND(-100 * i) AS INTEGER) || '|' || CAST(ROUND(100 * e) AS "
                       "INTEGER) FROM (SELECT CAST(strftime('%m', t.ZDATE + 978307200, 'unixepoch') AS "
                       "INTEGER) AS m, SUM(CASE WHEN a.ZTYPE IN (10, 13) THEN t.ZAMOUNT ELSE 0 END) AS i, "
                       "SUM(CASE WHEN a.ZTYPE IN (11, 12, 14) THEN t.ZAMOUNT ELSE 0 END) AS e FROM ZTARGS t "
                       "JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE (ifnull(t.ZISSOURCE, 0) = 0 OR "
                       "t.ZVIEW = 8) AND t.ZVIEW NOT IN (0, 17, 24) AND a.ZTYPE IN (10, 11, 12, 13, 14) AND "
                       "t.ZDATE >= %1 AND t.ZDATE < %2 GROUP BY m) ORDER BY m;")
            .arg(fileSeconds(year.startDate()))
            .arg(fileSeconds(year.stopDate())));
    QStringList accrual;
    GraphManager m;
    const auto cents = [](const GraphEntries& e) {
        return std::llround(home::SumOfEntries(e).toDouble() * 100);
    };
    for (const auto& [start, next] : year.periods()) {
        const long long income = -cents(m.accrualBasisIncome(start, next)),
                        expense = cents(m.accrualBasisExpense(start, next));
        if (income || expense)
            accrual << QStringLiteral("%1|%2|%3").arg(start.month()).arg(income).arg(expense);
        // The graph's one read for both lists gives the same entries.
        GraphEntries both[2];
        ASSERT_TRUE(m.accrualBasis(start, next, both[0], both[1]));
        EXPECT_EQ(both[0].size(), m.accrualBasisIncome(start, next).size());
        EXPECT_EQ(-cents(both[0]), income);
        EXPECT_EQ(both[1].size(), m.accrualBasisExpense(start, next).size());
        EXPECT_EQ(cents(both[1]), expense);
    }
    EXPECT_EQ(accrual.join(QLatin1Char('\n')).toStdString(), sql.toStdString());
    EXPECT_EQ(sql.count(QLatin1Char('\n')), 4) << sql.toStdString(); // Jan, Mar, May, Jun, Nov

    // The cash months against the report made on the cash basis: each payment in the month it came.
    PrefGetPref()->setCashBasis(true);
    ASSERT_TRUE(m.createReport(29, year));
    std::map<int, std::pair<long long, long long>> cash;
    for (const auto& [start, next] : year.periods()) {
        const auto totals = m.reportData(start, next.addDays(-1));
        ASSERT_TRUE(totals) << start.toString().toStdString();
        EXPECT_EQ(std::llround(totals->income.toDouble() * 100), cents(m.cashBasisIncome(start, next)))
            << start.toString().toStdString();
        EXPECT_EQ(std::llround(totals->expense.toDouble() * 100), cents(m.cashBasisExpense(start, next)))
            << start.toString().toStdString();
        cash[start.month()] = {-cents(m.cashBasisIncome(start, next)),
                               cents(m.cashBasisExpense(start, next))};
    }
    PrefGetPref()->setCashBasis(false);
    using Pair = std::pair<long long, long long>;
    EXPECT_EQ(cash[1], Pair(0, 0));
    EXPECT_EQ(cash[2], Pair(10000, 0));
    EXPECT_EQ(cash[3], Pair(0, 10000));
    EXPECT_EQ(cash[4], Pair(0, 4000));
    EXPECT_EQ(cash[12], Pair(20000, 0)); // the rest of January's invoice and all of November's
}

// Inventory's cost on each basis: a sales receipt's cost at once, an invoice's when it is paid, in the
// part paid; an item sold at no cost gives no entry on the cash basis.
TEST_F(GraphDataTest, InventoryCostFollowsTheSaleOnEachBasis) {
    const int16_t bakery = addName("Bakery", 0);
    const int16_t mug = inventoryItem("Mug"), lamp = inventoryItem("Lamp");
    record(3, march(2), {{bank, -5000}, {asset, 5000, mug, 10}});                  // 10 mugs at 5.00
    record(5, march(10), {{bank, 3000}, {sales, -3000, mug, -2}}, bakery);         // cost -10 stored
    record(4, march(12), {{receivables, 4500}, {sales, -4500, mug, -3}}, bakery);  // cost -15
    record(4, march(16), {{receivables, 2500}, {sales, -2500, lamp, -1}}, bakery); // never bought
    receivePayment(bakery, DateType(8, 4, 126), 3000); // two thirds of the mugs' invoice
    const QDate march1(2026, 3, 1), april1(2026, 4, 1), may1(2026, 5, 1);
    struct Case {
        const char* what;
        std::function<GraphEntries(GraphManager&)> entries;
        std::map<QString, int64_t> expected;
    };
    const std::vector<Case> cases{
        {"cash, March: the receipt's cost as minus its stored cost",
         [&](GraphManager& m) { return m.cashBasisExpense(march1, april1); },
         {{"#n", 1}, {"Cost of Goods Sold", 1000}}},
        {"accrual, March: the receipt's |cost| and the invoice's minus its cost",
         [&](GraphManager& m) { return m.accrualBasisExpense(march1, april1); },
         {{"#n", 2}, {"Cost of Goods Sold", 2500}}},
        {"cash, April: the paid share of the mugs' cost; the lamp's share is zero and gives none",
         [&](GraphManager& m) { return m.cashBasisExpense(april1, may1); },
         {{"#n", 1}, {"Cost of Goods Sold", 1000}}},
        {"accrual, April: nothing",
         [&](GraphManager& m) { return m.accrualBasisExpense(april1, may1); },
         {{"#n", 0}}},
    };
    for (const Case& c : cases) {
        GraphManager m;
        EXPECT_EQ(byAccount(c.entries(m)), c.expected) << c.what;
    }
}

// A credit line spreads over its invoice's charge lines: on the cash basis each of its links gives the
// charge line's entry, and the credit line (met twice, handled once) the negated amount of each of its
// links, so that an unpaid invoice nets to nothing. A credit line against an inventory line gives its share
// of cost back, and its own share even when that is zero.
TEST_F(GraphDataTest, CreditLinesCancelOnTheCashBasis) {
    const int16_t bakery = addName("Bakery", 0);
    const int16_t design = serviceItem("Design"), mug = inventoryItem("Mug");
    record(3, march(2), {{bank, -5000}, {asset, 5000, mug, 10}});
    record(4, march(14),
           {{receivables, 6000},
            {sales, -4000, design, -1},
            {sales, -4000, design, -1},
            {sales, 2000, design, 1}},
           bakery);
    GraphManager m;
    bool ok = false;
    const GraphEntries income = m.cashBasisIncome(QDate(2026, 3, 1), QDate(2026, 4, 1), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(byAccount(income), (std::map<QString, int64_t>{{"#n", 4}, {"Sales", 0}}));
    ASSERT_EQ(income.size(), 4u);
    // The two charge lines first, then the credit line once per link.
    EXPECT_EQ(income[0].amount.toDouble(), -10.0);
    EXPECT_EQ(income[1].amount.toDouble(), -10.0);
    EXPECT_NE(income[0].target, income[1].target);
    EXPECT_EQ(income[2].target, income[3].target);
    EXPECT_EQ(income[2].amount.toDouble(), 10.0);
    EXPECT_EQ(income[2].target->value(u"amount").value<store::Decimal>().toDouble(), 20.0);

    // A mug at 15.00 (cost -5) less a credit of 3.00.
    record(4, march(20), {{receivables, 1200}, {sales, -1500, mug, -1}, {sales, 300, design, 1}}, bakery);
    const GraphEntries expense = m.cashBasisExpense(QDate(2026, 3, 20), QDate(2026, 3, 21), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(expense.size(), 2u);
    const auto itemOf = [](const home::GraphEntry& e) {
        return e.target->toOne(u"itemMO")->value(u"recNum").toInt();
    };
    EXPECT_EQ(itemOf(expense[0]), mug);
    EXPECT_EQ(expense[0].amount.toDouble(), 1.0); // -(link -3.00 x cost -5.00 / amount -15.00)
    EXPECT_EQ(itemOf(expense[1]), design);
    EXPECT_TRUE(expense[1].amount.isZero()); // the credit line has no cost
}

// A credit memo applied to an invoice is a link the cash income does not expect: it is skipped and logged
// by its type and record numbers, never its amounts or names.
TEST_F(GraphDataTest, AnUnexpectedLinkIsLoggedWithoutAmountsOrNames) {
    const int16_t bakery = addName("Bakery", 0);
    record(4, march(20), {{receivables, 5000}, {sales, -5000}}, bakery);
    const int32_t invoice = lastRec;
    record(6, march(21), {{receivables, -2000}, {sales, 2000}}, bakery);
    const int32_t memo = lastRec;
    {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(
            GeneratePeloraLink(*connection, uint32_t(memo), uint32_t(invoice), money(2000), 3, nullptr));
        turn();
    }
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.startsWith(QStringLiteral("Graph income")))
                logged << m;
        });
    GraphManager m;
    bool ok = false;
    const GraphEntries income = m.cashBasisIncome(QDate(2026, 3, 1), QDate(2026, 4, 1), &ok);
    qInstallMessageHandler(before);
    EXPECT_TRUE(ok);
    EXPECT_EQ(byAccount(income), (std::map<QString, int64_t>{{"#n", 0}}));
    ASSERT_FALSE(logged.isEmpty());
    for (const QString& line : logged) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Graph income: link of type 3 skipped \\(link \\d+, "
                                                      "lines \\d+ and \\d+\\)$"))
                        .match(line)
                        .hasMatch())
            << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Bakery")));
    }
}

} // namespace
