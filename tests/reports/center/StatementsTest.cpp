// Statements generated from a company file, checked against what the sqlite3 program sums over the same
// file.
#include "../../lists/CompanyListFixture.h"
#include "../ReportFakes.h"
#include "../SummaryPopulate.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdListSearch.h"
#include "records/AccountFigures.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/TargetRows.h"
#include "reports/axes/AccountAxes.h"
#include "reports/axes/Budgets.h"
#include "reports/axes/SummaryFigures.h"
#include "reports/axes/SummaryLists.h"
#include "reports/axes/SummaryRecalc.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/StdReports.h"
#include "store/Context.h"
#include "store/Store.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QProcess>

#include <map>
#include <random>

namespace {

DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}

struct Chart {
    int16_t recNum, type, parent;
    const char* name;
    uint8_t special = 0;
};
// Checking, receivables, equipment, payables, loan, owner's equity, retained earnings, sales, rent,
// utilities with gas under it, interest.
const Chart kChart[] = {
    {1, 0, 0, "Checking"}, {2, 1, 0, "Receivables"}, {3, 3, 0, "Equipment"},   {4, 5, 0, "Payables"},
    {5, 8, 0, "Loan"},     {6, 9, 0, "Owner"},       {7, 9, 0, "Retained", 8}, {8, 10, 0, "Sales"},
    {9, 12, 0, "Rent"},    {10, 12, 0, "Utilities"}, {11, 12, 10, "Gas"},      {12, 14, 0, "Interest"},
};

// Items: 1 an inventory part (asset Equipment, cost Utilities), 2 a service. No line of the company's
// own uses them.
class TestItemList : public EdListNamedTemplate<Item, NameOnlyEdit> {
public:
    TestItemList()
        : EdListNamedTemplate(QStringLiteral("items"), kItemsListID, 1, 400, 31, 159, ItemCompare,
                              ItemNameCompare) {}
};
constexpr int16_t kStockItem = 1, kServiceItem = 2;

class StatementsTest : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<TestAccountList>(); });
        EdListRegisterMaker(kItemsListID, [] { return std::make_unique<TestItemList>(); });
        for (const Chart& a : kChart)
            services.accountTypes[a.recNum] = a.type;
        TFConnection& c = doc->connection();
        ASSERT_TRUE(BeginTransaction(c));
        for (const Chart& a : kChart) {
            Accnt r;
            r.recNum = a.recNum;
            r.type = a.type;
            r.name = QString::fromLatin1(a.name);
            r.parent = a.parent;
            r.subLevel = a.parent ? 1 : 0;
            r.special = a.special;
            ASSERT_EQ(DBWriteRecord(c, cAccountsTableID, uint32_t(a.recNum), r, QStringLiteral("recNum")), 1);
        }
        for (int16_t i : {kStockItem, kServiceItem}) {
            Item item;
            item.recNum = i;
            item.type = i == kStockItem ? kItemTypeInventory : 0;
            item.name = QStringLiteral("I%1").arg(i);
            item.invAccnt = i == kStockItem ? 3 : 0;
            item.cogsAccnt = i == kStockItem ? 10 : 0;
            ASSERT_EQ(DBWriteRecord(c, cItemsTableID, uint32_t(i), item, QStringLiteral("recNum")), 1);
        }
        // Customers 1-3 (3 a job of 1), vendors 4-5, employee 6, another name 7; no line of the company's
        // own names them.
        for (int16_t n = 1; n <= 7; ++n) {
            Name r(n <= 3 ? 0 : n <= 5 ? 1 : n == 6 ? 2 : 3);
            r.recNum = n;
            r.name = QStringLiteral("N%1").arg(n);
            r.parent = n == 3 ? 1 : 0;
            r.subLevel = n == 3 ? 1 : 0;
            r.nameType = int16_t(n % 2 + 1);
            ASSERT_EQ(DBWriteRecord(c, cNamesTableID, uint32_t(n), r, QStringLiteral("recNum")), 1);
        }
        record(c, lineNumbers);
        ASSERT_FALSE(EndTransaction(c, true).isSet());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
        ReportInitMod();
    }

    // A few hundred balanced transactions of 2-4 lines over 2010 and 2011; no line posts to retained
    // earnings.
    void record(TFConnection& c, std::vector<uint32_t>& recorded) {
        std::mt19937 rng(69);
        std::uniform_int_distribution<int> accnt(1, 12), lines(2, 4), day(0, 729);
        std::uniform_int_distribution<int64_t> cents(-90000, 90000);
        for (int t = 0; t < 300; ++t) {
            const uint32_t header = GetNextRecNum();
            const int n = lines(rng);
            const DateType date = DateAdd(D(2010, 1, 1), day(rng));
            std::vector<uint32_t> nums(static_cast<size_t>(n));
            for (auto& x : nums)
                x = GetNextRecNum();
            int64_t total = 0;
            for (int i = n - 1; i >= 0; --i) {
                Target l;
                l.master = int32_t(header);
                l.date = date;
                l.nextTarg = i + 1 < n ? int32_t(nums[size_t(i + 1)]) : 0;
                int16_t a = 0;
                do
                    a = int16_t(accnt(rng));
                while (a == 7);
                int64_t amount = i == 0 ? -total : cents(rng);
                total += amount;
                l.isSource = i == 0;
                l.accnt = i == 0 ? int16_t(1) : a;
                l.amount = txntest::Money(amount);
                ASSERT_TRUE(TargWrite(c, nums[size_t(i)], l));
                recorded.push_back(nums[size_t(i)]);
            }
            Master m;
            m.date = date;
            m.firstTarg = int32_t(nums[0]);
            ASSERT_TRUE(MasterWrite(c, header, m));
        }
    }

    // account -> cents, from the sqlite3 program; the filter is a condition on d (the line's date as
    // yyyy-mm-dd).
    std::map<int, int64_t> sums(const QString& where) {
        const QString sql =
            QStringLiteral("SELECT a.ZRECNUM, SUM(CAST(ROUND(CAST(l.ZAMOUNT AS REAL) * 100) AS INTEGER)) "
                           "FROM ZTARGS l JOIN ZACCOUNTS a ON a.Z_PK = l.ZACCNTMO WHERE %1 GROUP BY "
                           "a.ZRECNUM;")
                .arg(QString(where).replace(QStringLiteral("d"),
                                            QStringLiteral("date(l.ZDATE + 978307200, 'unixepoch')")));
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, sql});
        EXPECT_TRUE(p.waitForFinished(30000));
        std::map<int, int64_t> out;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('|');
            if (f.size() == 2)
                out[f[0].toInt()] = f[1].toLongLong();
        }
        return out;
    }

    // A summary report of the row kind over the period columns, populated as the view's first refresh
    // does.
    std::unique_ptr<ReportDefType> generate(int16_t rowKind, int16_t colKind, DateType from, DateType to,
                                            bool balance, bool previousYear = false, int16_t basis = 0,
                                            bool cashFlowBasis = false, bool flat = false) {
        auto report = MakeSummaryStatement(rowKind, colKind, from, to, balance, previousYear, basis,
                                           cashFlowBasis, flat);
        EXPECT_TRUE(report);
        if (report) {
            EXPECT_TRUE(PopulateSummary(report.get()));
        }
        return report;
    }

    std::vector<uint32_t> lineNumbers;

    static int64_t centsOf(BalType b) { return (b.IsNegative() ? -1 : 1) * int64_t(b.AsPennies()); }
    // Leaf account rows: account -> node.
    static std::map<int, int32_t> accountRows(const NodeTreeType& t) {
        std::map<int, int32_t> out;
        for (const Node& n : t.nodes)
            if (n.firstChild == -1 && (n.type == kNodeAccntEntry || n.type == kNodeAccntOther))
                out[n.key] = n.index;
        return out;
    }
};

TEST_F(StatementsTest, ProfitAndLossByMonthEqualsTheStoresSums) {
    auto report = generate(11, 6, D(2011, 1, 1), D(2011, 12, 31), false);
    ASSERT_TRUE(report);
    const auto rows = accountRows(*report->rowTree);
    ASSERT_EQ(rows.size(), 5u); // sales, rent, utilities' own lines, gas, interest
    for (int m = 1; m <= 12; ++m) {
        const QString month = QStringLiteral("2011-%1").arg(m, 2, 10, QLatin1Char('0'));
        const auto truth = sums(QStringLiteral("substr(d, 1, 7) = '%1'").arg(month));
        for (auto [account, row] : rows) {
            const auto it = truth.find(account);
            EXPECT_EQ(centsOf(GetBalFromArray(report.get(), row, m, 0)), it == truth.end() ? 0 : it->second)
                << "account " << account << " month " << m;
        }
    }
}

// A report's list is made empty, without a search, while the report opens to be modified or its criteria
// contradict each other; it is rebuilt on line changes for the sales tax report and for an ageing report
// that filters by paid status; the find report's lists pass the per-user filter.
TEST_F(StatementsTest, ReportListsAsTheReportAsks) {
    const ReportListSource saved = ReportLists();
    ReportLists().findFilter = [] {
        return TxListProc([](TxList&, int16_t, TxUpdate*, int32_t) { return 0; }); // sees nothing
    };
    const struct {
        const char* what;
        bool modifyOnOpen = false, noMatch = false;
        int16_t id = 0;
        uint8_t paid = 0, kind = 0;
        int16_t agingDays = 0;
        bool empty = false, rebuild = false;
    } rows[] = {
        {"plain"},
        {"opened to be modified", true, false, 0, 0, 0, 0, true},
        {"criteria match nothing", false, true, 0, 0, 0, 0, true},
        {"find report", false, false, 118, 0, 0, 0, true},
        {"sales tax report", false, false, 17, 0, 0, 0, false, true},
        {"ageing by paid status", false, false, 0, 2, 3, 0, false, true},
        {"days overdue by paid status", false, false, 0, 2, 0, 30, false, true},
        {"paid status alone", false, false, 0, 2},
        {"ageing alone", false, false, 0, 0, 3},
    };
    for (const auto& r : rows) {
        ReportDefType report;
        report.modifyOnOpen = r.modifyOnOpen;
        report.reportDefType = r.id;
        report.specificsKind = r.kind;
        report.critEdit = TCritEditNew();
        report.critEdit->noMatch = r.noMatch;
        report.critEdit->paidFilter = r.paid;
        report.critEdit->agingDays = r.agingDays;
        TCritType criteria;
        int read = 0;
        const TxListProc count = [&](TxList&, int16_t message, TxUpdate*, int32_t) {
            read += message == kTxListMsgTargRead;
            return 0;
        };
        auto list = RptCreateTxList(&report, criteria, count, {}, TxListFilterKind::Plain, 0,
                                    kRptListNoticesOnly | kRptListValuesOnly);
        ASSERT_TRUE(list) << r.what;
        EXPECT_EQ(read == 0, r.empty) << r.what;
        EXPECT_EQ(list->rebuildOnLineChange, r.rebuild) << r.what;
        EXPECT_FALSE(criteria.noMatch) << r.what;
    }
    ReportLists() = saved;
}

QString Day(DateType d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.GetFullYear())
        .arg(d.GetMonth(), 2, 10, QLatin1Char('0'))
        .arg(d.GetDay(), 2, 10, QLatin1Char('0'));
}

// Beside each month of 2011, the previous-year column holds the same month of 2010.
TEST_F(StatementsTest, PreviousYearColumnsEqualTheStoresSumsOfTheYearBefore) {
    auto report = generate(11, 6, D(2011, 1, 1), D(2011, 12, 31), false, true);
    ASSERT_TRUE(report && report->subColTree);
    const auto rows = accountRows(*report->rowTree);
    for (int m = 1; m <= 12; ++m) {
        const auto truth =
            sums(QStringLiteral("substr(d, 1, 7) = '2010-%1'").arg(m, 2, 10, QLatin1Char('0')));
        const auto current =
            sums(QStringLiteral("substr(d, 1, 7) = '2011-%1'").arg(m, 2, 10, QLatin1Char('0')));
        for (auto [account, row] : rows) {
            const auto it = truth.find(account);
            const auto now = current.find(account);
            EXPECT_EQ(centsOf(GetBalFromArray(report.get(), row, m, 1)), it == truth.end() ? 0 : it->second)
                << "account " << account << " month " << m;
            EXPECT_EQ(centsOf(GetBalFromArray(report.get(), row, m, 0)),
                      now == current.end() ? 0 : now->second)
                << "account " << account << " month " << m;
        }
    }
}

// Every account as of three dates, with fiscal years from January and from July: the closed years'
// income in retained earnings, the open year's in net income, and all balances netting to zero.
TEST_F(StatementsTest, BalanceSheetsEqualTheStoresSums) {
    for (int16_t fiscalBegin : {1, 7})
        for (DateType asOf : {D(2010, 12, 31), D(2011, 6, 30), D(2011, 12, 31)}) {
            FiscalBegin fiscal(fiscalBegin);
            const QString day = Day(asOf);
            auto report = generate(9, 0, LowDate(), asOf, true);
            ASSERT_TRUE(report);
            const NodeTreeType& t = *report->rowTree;
            const auto truth = sums(QStringLiteral("d <= '%1'").arg(day));
            const QString yearStart = Day(BeginningOfYear(asOf, 1));
            const auto thisYear = sums(QStringLiteral("d >= '%1' AND d <= '%2'").arg(yearStart, day));
            int64_t retained = 0, netIncome = 0, all = 0;
            for (const Chart& a : kChart) {
                const int64_t total = truth.count(a.recNum) ? truth.at(a.recNum) : 0;
                all += total;
                // Retained earnings' own row holds the closed years' income.
                if (a.type < 10 && a.special != 8) {
                    EXPECT_EQ(centsOf(GetBalFromArray(report.get(), t.index[size_t(a.recNum)], 0, 0)), total)
                        << a.name << " " << day.toStdString();
                    continue;
                }
                if (a.type < 10)
                    continue;
                const int64_t current = thisYear.count(a.recNum) ? thisYear.at(a.recNum) : 0;
                netIncome += current;
                retained += total - current;
            }
            EXPECT_EQ(all, 0);
            EXPECT_EQ(centsOf(GetBalFromArray(report.get(), t.netIncomeNode, 0, 0)), netIncome)
                << day.toStdString();
            EXPECT_EQ(centsOf(GetBalFromArray(report.get(), t.retEarnNode, 0, 0)), retained)
                << day.toStdString();
        }
}

// The totals: all accounts net to zero on any date, assets equal liabilities and equity, and a closed
// fiscal year's net income is the growth of retained earnings into the next year.
TEST_F(StatementsTest, TotalsKeepTheBooksInBalance) {
    for (int16_t fiscalBegin : {1, 7}) {
        FiscalBegin fiscal(fiscalBegin);
        const DateType dates[] = {D(2010, 6, 30), D(2010, 12, 31), D(2011, 6, 30), D(2011, 12, 31)};
        std::vector<std::pair<int64_t, int64_t>> retainedAndNet;
        for (DateType asOf : dates) {
            for (bool flat : {false, true}) {
                auto all = generate(12, 0, LowDate(), asOf, true, false, 0, false, flat);
                ASSERT_TRUE(all);
                EXPECT_EQ(centsOf(GetBalFromArray(all.get(), 0, 0, 0)), 0) << Day(asOf).toStdString();
            }
            auto sheet = generate(9, 0, LowDate(), asOf, true);
            ASSERT_TRUE(sheet);
            const NodeTreeType& t = *sheet->rowTree;
            const int64_t assets =
                centsOf(GetBalFromArray(sheet.get(), FindNodeInAxis(&t, kNodeAssets), 0, 0));
            const int64_t liabEquity =
                centsOf(GetBalFromArray(sheet.get(), FindNodeInAxis(&t, kNodeLiabEquity), 0, 0));
            EXPECT_NE(assets, 0);
            EXPECT_EQ(assets + liabEquity, 0) << Day(asOf).toStdString();
            retainedAndNet.emplace_back(centsOf(GetBalFromArray(sheet.get(), t.retEarnNode, 0, 0)),
                                        centsOf(GetBalFromArray(sheet.get(), t.netIncomeNode, 0, 0)));
        }
        int checked = 0;
        for (size_t i = 0; i + 1 < std::size(dates); ++i) {
            if (dates[i] != EndOfYear(dates[i], 1))
                continue;
            EXPECT_EQ(retainedAndNet[i + 1].first - retainedAndNet[i].first, retainedAndNet[i].second)
                << Day(dates[i]).toStdString();
            ++checked;
        }
        EXPECT_GE(checked, 1);
    }
}

// Live statements follow random bursts of recording, changing (amount, date, account, name) and deleting
// lines: after each burst and its one recalculation every cell, count and flag equals a fresh generation.
class LiveStatementsTest : public StatementsTest {
protected:
    void SetUp() override {
        StatementsTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
    }
    void TearDown() override {
        TxListTermMod();
        TxListFini();
        StatementsTest::TearDown();
    }
    struct Statement {
        int16_t rowKind, colKind;
        bool balance;
        bool previousYear = false;
        int16_t basis = 0;
        bool cashFlowBasis = false;
    };
    std::unique_ptr<ReportDefType> make(const Statement& s) {
        auto r = generate(s.rowKind, s.colKind, D(2011, 1, 1), D(2011, 12, 31), s.balance, s.previousYear,
                          s.basis, s.cashFlowBasis);
        if (r) {
            // The zero filter reads the totals.
            r->rowInclude = 2;
            finish(r.get());
        }
        return r;
    }
    static void finish(ReportDefType* r) { RecalcSummary(r); }
    static void expectSame(const ReportDefType& live, const ReportDefType& fresh, int burst) {
        ASSERT_EQ(live.cells.size(), fresh.cells.size());
        for (size_t i = 0; i < live.cells.size(); ++i)
            EXPECT_EQ(centsOf(live.cells[i].bal), centsOf(fresh.cells[i].bal))
                << "cell " << i << " burst " << burst;
        for (auto [a, b] : {std::pair{live.rowTree.get(), fresh.rowTree.get()},
                            {live.colTree.get(), fresh.colTree.get()}}) {
            if (!a && !b)
                continue;
            ASSERT_EQ(a->count(), b->count());
            for (int32_t i = 0; i < a->count(); ++i) {
                const Node& x = a->nodes[size_t(i)];
                const Node& y = b->nodes[size_t(i)];
                EXPECT_EQ(x.txCount, y.txCount) << "node " << i << " burst " << burst;
                EXPECT_EQ(x.begBalCount, y.begBalCount) << "node " << i << " burst " << burst;
                EXPECT_EQ(x.hidden, y.hidden) << "node " << i << " burst " << burst;
                EXPECT_EQ(x.collapsed, y.collapsed) << "node " << i << " burst " << burst;
            }
        }
    }
    Target stored(uint32_t recNum) {
        Target t;
        EXPECT_TRUE(TargetForRecNum(doc->connection(), recNum, t, true));
        TargOwnRecNum(t) = int32_t(recNum);
        return t;
    }
};

// The lists' narrow read changes no figure: each statement read with every line field equals the same
// statement read narrow, cell by cell and node by node.
TEST_F(LiveStatementsTest, NarrowReadsMakeTheSameStatements) {
    struct Kind {
        const char* what;
        Statement s;
        int16_t basis = 0;
    };
    const Kind kinds[] = {
        {"profit and loss by month", {11, 6, false}},
        {"with previous year and budget", {11, 6, false, true}},
        {"balance sheet by month", {9, 6, true}},
        {"cash flows", {77, 6, false}},
        {"cash basis", {11, 6, false}, 1},
    };
    const uint32_t narrow = SummaryListRead();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        SummaryListRead() = kRptListValuesOnly;
        auto full = generate(k.s.rowKind, k.s.colKind, D(2011, 1, 1), D(2011, 12, 31), k.s.balance,
                             k.s.previousYear, k.basis);
        SummaryListRead() = narrow;
        auto read = generate(k.s.rowKind, k.s.colKind, D(2011, 1, 1), D(2011, 12, 31), k.s.balance,
                             k.s.previousYear, k.basis);
        ASSERT_TRUE(full && read);
        ASSERT_GT(full->rowTree->nodes[0].txCount, 0u);
        expectSame(*read, *full, 0);
    }
}

// Balanced transactions whose lines vary every field a report may read: names, items, classes, views,
// the dates, open balances, quantities, texts and every flag.
void RecordVariedLines(TFConnection& c, int transactions) {
    std::mt19937 rng(83);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    const auto maybeDay = [&] { return pick(0, 2) == 0 ? DateType() : DateAdd(D(2010, 1, 1), pick(0, 800)); };
    const auto money = [&] { return txntest::Money(pick(-90000, 90000)); };
    using TF = TargetFields;
    for (int t = 0; t < transactions; ++t) {
        const uint32_t header = GetNextRecNum();
        const int n = pick(2, 4);
        const DateType date = DateAdd(D(2010, 1, 1), pick(0, 729));
        std::vector<uint32_t> nums(static_cast<size_t>(n));
        for (auto& x : nums)
            x = GetNextRecNum();
        int64_t total = 0;
        const int16_t sourceName = int16_t(pick(0, 7)), sourceAccnt = int16_t(pick(0, 3) == 0 ? 2 : 1);
        for (int i = n - 1; i >= 0; --i) {
            Target l;
            l.master = int32_t(header);
            l.date = date;
            l.nextTarg = i + 1 < n ? int32_t(nums[size_t(i + 1)]) : 0;
            l.isSource = i == 0;
            int16_t a = 0;
            do
                a = int16_t(pick(1, 12));
            while (a == 7);
            // A few lines of no account (estimates, items).
            l.accnt = i == 0 ? sourceAccnt : pick(0, 9) == 0 ? int16_t(0) : a;
            l.siblingAccnt = i == 0 ? 0 : sourceAccnt;
            l.name = i == 0 ? sourceName : int16_t(pick(0, 7));
            l.siblingName = i == 0 ? 0 : sourceName;
            const int64_t cents = i == 0 ? -total : pick(-90000, 90000);
            total += cents;
            l.amount = txntest::Money(cents);
            l.item = int16_t(pick(0, 2));
            l.clas = int16_t(pick(0, 2));
            l.payItem = int16_t(pick(0, 2));
            l.view = int16_t(pick(1, 20));
            l.isReimb = int16_t(pick(0, 2));
            l.cleared = uint8_t(pick(0, 2));
            for (DateType TF::*d :
                 {&TF::dueDate, &TF::billedDate, &TF::thruDate, &TF::serviceDate, &TF::latestLinkDate})
                l.*d = maybeDay();
            for (BalType TF::*b : {&TF::openBalance, &TF::cogsAmount, &TF::unitPrice, &TF::vatAmount})
                l.*b = pick(0, 2) == 0 ? BalType(DollarType()) : money();
            l.quantity =
                pick(0, 1) ? QntyCreate(kBalPositive, uint32_t(pick(1, 9)), 0, false) : QuantityType();
            l.memo = pick(0, 1) ? QStringLiteral("memo %1").arg(t) : QString();
            l.document = QString::number(pick(1000, 1100));
            for (bool TF::*b : {&TF::isEstimate,     &TF::noPost,       &TF::paid,
                                &TF::isSale,         &TF::isPurchase,   &TF::isDiscount,
                                &TF::usesBilledDate, &TF::isActive,     &TF::toPrint,
                                &TF::toEmail,        &TF::received,     &TF::isFinChrg,
                                &TF::isItemRcpt,     &TF::minorPayItem, &TF::majorPayItem,
                                &TF::transIsArOrAp,  &TF::isVat,        &TF::isAppliedDiscount,
                                &TF::isDeposited,    &TF::isBeginBal,   &TF::manuallyClosed})
                l.*b = pick(0, 3) == 0;
            ASSERT_TRUE(TargWrite(c, nums[size_t(i)], l));
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(nums[0]);
        ASSERT_TRUE(MasterWrite(c, header, m));
    }
}

// The summary kinds read their lists by the fields their placement, axes and line test declare: every
// standard summary kind over lines that vary every field makes what a read of every field makes, cell
// by cell and node by node, with the fields not read holding odd values (every flag set, then clear).
TEST_F(LiveStatementsTest, DeclaredReadsMakeWhatEveryFieldMakes) {
    TFConnection& c = doc->connection();
    ASSERT_TRUE(BeginTransaction(c));
    RecordVariedLines(c, 400);
    ASSERT_FALSE(EndTransaction(c, true).isSet());
    // The kinds' own account and name choices need the program's lists: each kind runs over every
    // account and name too.
    const auto make = [](int16_t id, bool allAccounts) -> std::unique_ptr<ReportDefType> {
        auto report = std::make_unique<ReportDefType>();
        DateCritType all;
        all.code = kDTCritAll;
        if (!CreateNewReport(report.get(), id, QString(), &all, nullptr, nullptr))
            return nullptr;
        if (allAccounts)
            report->critEdit->accntCrit.crit = report->critEdit->nameCrit.crit = 0;
        if (!GenReport(report.get()) || !PopulateSummary(report.get()))
            return nullptr;
        return report;
    };
    const uint32_t narrow = SummaryListRead();
    int compared = 0, withLines = 0, declared = 0;
    for (const StdKindSettings& k : StdKindTable()) {
        for (bool allAccounts : {false, true}) {
            if (k.style != 1)
                continue;
            SCOPED_TRACE(testing::Message() << k.id << (allAccounts ? " all accounts" : ""));
            SummaryListRead() = kRptListValuesOnly;
            auto full = make(k.id, allAccounts);
            SummaryListRead() = narrow;
            if (!full)
                continue;
            for (int check : {1, 2}) {
                LineFieldsCheck() = check;
                auto read = make(k.id, allAccounts);
                LineFieldsCheck() = 0;
                ASSERT_TRUE(read);
                expectSame(*read, *full, check);
                const TxList* list = read->txLists[1].get();
                declared += list && list->readFields ? 1 : 0;
            }
            ++compared;
            const auto placed = [](const Node& n) { return n.txCount != 0; };
            withLines +=
                std::any_of(full->rowTree->nodes.begin(), full->rowTree->nodes.end(), placed) ? 1 : 0;
            // The ageing summary places lines.
            if (k.id == 12 && allAccounts) {
                EXPECT_TRUE(std::any_of(full->rowTree->nodes.begin(), full->rowTree->nodes.end(), placed));
            }
        }
    }
    EXPECT_GE(compared, 60);
    EXPECT_GE(withLines, 30);
    // Most reads go by declared fields.
    EXPECT_GT(declared, compared);
}

// Lines read column by column make the statements the field table's reads make: on the company's lines
// and on lines at the edges of months and years, a voided transaction (zero amounts) and a sub-account.
TEST_F(LiveStatementsTest, DirectReadsMakeTheSameStatements) {
    struct Edge {
        DateType date;
        int16_t accnt;
        int64_t cents;
        const char* memo = "";
    };
    const Edge edges[] = {
        {D(2010, 12, 31), 9, 12345},       {D(2011, 1, 1), 8, -50000},  {D(2011, 1, 31), 11, 999},
        {D(2011, 2, 1), 11, -1},           {D(2011, 12, 31), 12, 250},  {D(2012, 1, 1), 9, 70000},
        {D(2011, 6, 30), 10, 0, "VOID: "}, {D(2011, 7, 1), 3, 1234567},
    };
    TFConnection& c = doc->connection();
    ASSERT_TRUE(BeginTransaction(c));
    for (const Edge& e : edges) {
        const uint32_t header = GetNextRecNum();
        const uint32_t source = GetNextRecNum(), other = GetNextRecNum();
        Target l;
        l.master = int32_t(header);
        l.date = e.date;
        l.memo = QString::fromLatin1(e.memo);
        l.isSource = true;
        l.accnt = 1;
        l.amount = txntest::Money(-e.cents);
        l.nextTarg = int32_t(other);
        ASSERT_TRUE(TargWrite(c, source, l));
        l.isSource = false;
        l.accnt = e.accnt;
        l.amount = txntest::Money(e.cents);
        l.nextTarg = 0;
        ASSERT_TRUE(TargWrite(c, other, l));
        Master m;
        m.date = e.date;
        m.firstTarg = int32_t(source);
        ASSERT_TRUE(MasterWrite(c, header, m));
    }
    ASSERT_FALSE(EndTransaction(c, true).isSet());
    struct Kind {
        const char* what;
        Statement s;
        int16_t basis = 0;
    };
    const Kind kinds[] = {
        {"profit and loss by month", {11, 6, false}},
        {"with previous year and budget", {11, 6, false, true}},
        {"balance sheet by month", {9, 6, true}},
        {"cash flows", {77, 6, false}},
        {"cash basis", {11, 6, false}, 1},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        TargetRowReader::directReads() = false;
        auto table = generate(k.s.rowKind, k.s.colKind, D(2011, 1, 1), D(2011, 12, 31), k.s.balance,
                              k.s.previousYear, k.basis);
        TargetRowReader::directReads() = true;
        auto direct = generate(k.s.rowKind, k.s.colKind, D(2011, 1, 1), D(2011, 12, 31), k.s.balance,
                               k.s.previousYear, k.basis);
        ASSERT_TRUE(table && direct);
        ASSERT_GT(table->rowTree->nodes[0].txCount, 0u);
        expectSame(*direct, *table, 0);
    }
    // The edge lines count where their dates put them: the gas account's January and February.
    auto byMonth = generate(11, 6, D(2011, 1, 1), D(2011, 12, 31), false);
    ASSERT_TRUE(byMonth);
    const int32_t gas = byMonth->rowTree->index[11];
    const std::map<int, int64_t> january =
        sums(QStringLiteral("a.ZRECNUM = 11 AND d BETWEEN '2011-01-01' AND '2011-01-31'"));
    const std::map<int, int64_t> february =
        sums(QStringLiteral("a.ZRECNUM = 11 AND d BETWEEN '2011-02-01' AND '2011-02-28'"));
    EXPECT_EQ(centsOf(GetBalFromArray(byMonth.get(), gas, 1, 0)), january.at(11));
    EXPECT_EQ(centsOf(GetBalFromArray(byMonth.get(), gas, 2, 0)), february.at(11));
}

// The accounts' monthly figures and the items' cost figures, kept by the store through random
// recordings, changes of amount, date (across months and years), account, posting, item and cost, the
// flags that make a line go through the cash-basis portions, voids and deletions, make the statements
// the lines and their inventory cost lines make, cell by cell and node by node: generated afresh, and
// made from the figures and kept live since; on cash basis generated afresh. Throughout they stay what
// the lines make them from scratch.
TEST_F(LiveStatementsTest, MonthlyFiguresMakeTheStatementsTheLinesMake) {
    store::Store& st = doc->managedObjectContext()->store();
    ASSERT_TRUE(EnsureAccountFigures(st));
    const auto figureRows = [this] {
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {path, QStringLiteral("SELECT * FROM TFACCNTFIGS ORDER BY ACC, YM, "
                                      "NOPOST, CASH; SELECT * FROM TFITEMCOSTS ORDER BY "
                                      "ITEM, YM;")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.readAllStandardOutput();
    };
    TFConnection& c = doc->connection();
    std::mt19937 rng(7469);
    std::uniform_int_distribution<int> op(0, 9), accnt(1, 12), day(0, 729), burstSize(1, 8), item(0, 3),
        flag(0, 2);
    std::uniform_int_distribution<int64_t> cents(-50000, 50000);
    const auto write = [&](uint32_t recNum, const Target& line) {
        ASSERT_TRUE(BeginTransaction(c));
        ASSERT_TRUE(TargWrite(c, recNum, line));
        ASSERT_FALSE(EndTransaction(c, true).isSet());
    };
    // An item on a line: the inventory part (its posting lines bring cost lines, unless the cost is
    // zero), the service (no cost lines) or none.
    const auto giveItem = [&](Target& line) {
        const int kind = item(rng);
        line.item = kind == 0 ? int16_t(0) : kind == 3 ? kServiceItem : kStockItem;
        line.cogsAmount = kind == 0 ? BalType() : txntest::Money(kind == 2 ? 0 : cents(rng));
    };
    for (size_t k = 0; k < lineNumbers.size(); k += 7) {
        Target line = stored(lineNumbers[k]);
        giveItem(line);
        write(lineNumbers[k], line);
    }
    const auto costs = ReadItemCostFigures(st, std::nullopt, std::nullopt);
    ASSERT_TRUE(costs);
    EXPECT_TRUE(std::any_of(costs->begin(), costs->end(), [](const AccountFigure& f) {
        return f.accnt == kStockItem && f.lines > 0 && f.cents != 0;
    }));
    // A year's profit and loss and its balance sheet, each in one column and by month, the profit and
    // loss beside last year and a budget.
    const Statement statements[] = {{11, 0, false}, {9, 0, true}, {11, 6, false, true}, {9, 6, true}};
    const auto fresh = [&](const Statement& s, bool figures) {
        SummaryFiguresAllowed() = figures;
        auto r = make(s);
        SummaryFiguresAllowed() = true;
        return r;
    };
    // On cash basis, the same by month and a balance sheet by month: lines of invoices, bills and
    // receivable and payable accounts are read, the others come as figures. The statement of cash flows
    // in one column and by month: lines of balance-sheet accounts other than bank accounts are read and
    // netted, the others come as figures.
    const Statement cashStatements[] = {{11, 0, false, false, 1},
                                        {11, 6, false, false, 1},
                                        {9, 6, true, false, 1},
                                        {77, 0, false, false, 0, true},
                                        {77, 6, false, false, 0, true}};
    // The cash-flow statements also with a manager that uses every account (an inventory part's asset
    // side then nets its cost) and with one that passes every line through.
    struct EveryAccount : CashFlowManager {};
    struct PassThrough : CashFlowManager {
        bool passThrough() const override { return true; }
    };
    EveryAccount everyAccount;
    PassThrough passAll;
    CashFlowManager* const registered = &GetCashFlowManager();
    const auto sameOnCashBasis = [&](int burst) {
        for (const Statement& s : cashStatements) {
            for (CashFlowManager* manager : {registered, static_cast<CashFlowManager*>(&everyAccount),
                                             static_cast<CashFlowManager*>(&passAll)}) {
                if (manager != registered && !s.cashFlowBasis)
                    continue;
                SetCashFlowManager(manager);
                SCOPED_TRACE(testing::Message() << "filtered, rows " << s.rowKind << " columns " << s.colKind
                                                << (manager == registered ? "" : " other manager"));
                const uint64_t before = SummaryFigureFolds();
                auto figures = fresh(s, true);
                EXPECT_GT(SummaryFigureFolds(), before);
                auto lines = fresh(s, false);
                SetCashFlowManager(registered);
                ASSERT_TRUE(lines && figures);
                expectSame(*figures, *lines, burst);
            }
        }
    };
    std::vector<std::unique_ptr<ReportDefType>> live;
    const uint64_t folds = SummaryFigureFolds();
    for (const Statement& s : statements) {
        live.push_back(fresh(s, true));
        ASSERT_TRUE(live.back());
    }
    EXPECT_GE(SummaryFigureFolds() - folds, std::size(statements));
    for (size_t i = 0; i < live.size(); ++i)
        expectSame(*live[i], *fresh(statements[i], false), -1);
    sameOnCashBasis(-1);

    for (int burst = 0; burst < 10; ++burst) {
        const int n = burstSize(rng);
        for (int k = 0; k < n && !lineNumbers.empty(); ++k) {
            std::uniform_int_distribution<size_t> pick(0, lineNumbers.size() - 1);
            const size_t at = pick(rng);
            const uint32_t recNum = lineNumbers[at];
            const Target was = stored(recNum);
            const store::ObjectId id = TargetMOForRecNum(c, recNum, true)->objectId();
            Target now = was;
            switch (op(rng)) {
            case 0:
                now.amount = txntest::Money(cents(rng));
                break;
            case 1:
                now.date = DateAdd(D(2010, 1, 1), day(rng));
                break;
            case 2:
                do
                    now.accnt = int16_t(accnt(rng));
                while (now.accnt == 7);
                break;
            case 3:
                now.amount = txntest::Money(0);
                now.memo = QStringLiteral("VOID: ");
                break;
            case 4:
                now.noPost = !now.noPost;
                break;
            case 5:
                giveItem(now);
                break;
            case 6:
                if (now.item != 0)
                    now.cogsAmount = txntest::Money(cents(rng));
                break;
            case 7: {
                bool& f = *std::array{&now.transIsArOrAp, &now.isDiscount,
                                      &now.isAppliedDiscount}[size_t(flag(rng))];
                f = !f;
                break;
            }
            case 8: {
                Master header;
                ASSERT_TRUE(MasterForRecNum(c, uint32_t(was.master), header, true));
                ASSERT_TRUE(BeginTransaction(c));
                ASSERT_TRUE(TargDelete(c, recNum));
                ASSERT_FALSE(EndTransaction(c, true).isSet());
                TargRemoved(was, int32_t(recNum), id, header, kNotificationSourceLocal);
                lineNumbers.erase(lineNumbers.begin() + std::ptrdiff_t(at));
                continue;
            }
            default: {
                Target added = was;
                added.amount = txntest::Money(cents(rng));
                added.date = DateAdd(D(2010, 1, 1), day(rng));
                added.isSource = false;
                const uint32_t made = GetNextRecNum();
                write(made, added);
                TargAdded(stored(made), int32_t(made), TargetMOForRecNum(c, made, true)->objectId(),
                          kNotificationSourceLocal);
                lineNumbers.push_back(made);
                continue;
            }
            }
            write(recNum, now);
            TargUpdated(was, stored(recNum), int32_t(recNum), id, nullptr, nullptr, kNotificationSourceLocal,
                        nullptr);
        }
        for (size_t i = 0; i < live.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "statement " << i);
            ASSERT_FALSE(live[i]->needsRegen) << "burst " << burst;
            finish(live[i].get());
            auto lines = fresh(statements[i], false);
            auto figures = fresh(statements[i], true);
            ASSERT_TRUE(lines && figures);
            expectSame(*live[i], *lines, burst);
            expectSame(*figures, *lines, burst);
        }
        sameOnCashBasis(burst);
    }
    EXPECT_GT(SummaryFigureFolds() - folds, 10 * std::size(statements));

    // What the triggers kept is what the lines make from scratch.
    const auto kept = figureRows();
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_TRUE(st.exec("DROP TRIGGER TFACCNTFIGS_INS_4", nullptr));
    bool rebuilt = false;
    ASSERT_TRUE(EnsureAccountFigures(st, &rebuilt));
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(figureRows(), kept);
    // A file whose update trigger is of the form before (one that tested every update) keeps its
    // figures: the trigger alone is replaced, and the new one keeps them as the lines change.
    ASSERT_TRUE(st.exec("DROP TRIGGER TFACCNTFIGS_UPD_5; CREATE TRIGGER TFACCNTFIGS_UPD_4 AFTER UPDATE ON "
                        "ZTARGS BEGIN SELECT 1; END;",
                        nullptr));
    EXPECT_FALSE(AccountFiguresKept(st));
    ASSERT_TRUE(EnsureAccountFigures(st, &rebuilt));
    EXPECT_FALSE(rebuilt);
    EXPECT_TRUE(AccountFiguresKept(st));
    EXPECT_EQ(figureRows(), kept);
    {
        Target moved = stored(lineNumbers[3]);
        moved.amount = txntest::Money(centsOf(moved.amount) + 1234);
        moved.date = D(2011, 3, 9);
        moved.cleared = 1;
        write(lineNumbers[3], moved);
        const auto live = figureRows();
        ASSERT_TRUE(EnsureAccountFigures(st, &rebuilt));
        EXPECT_FALSE(rebuilt);
        ASSERT_TRUE(st.exec("DROP TRIGGER TFACCNTFIGS_UPD_5", nullptr));
        ASSERT_TRUE(EnsureAccountFigures(st, &rebuilt));
        EXPECT_TRUE(rebuilt);
        EXPECT_EQ(figureRows(), live);
    }

    // Lines without an amount in every list's dates: the statements read the lines and stay the same.
    Target blank = stored(lineNumbers.front());
    blank.amount = DollarType();
    for (int year : {2010, 2011}) {
        blank.date = D(year, 6, 15);
        write(GetNextRecNum(), blank);
    }
    const uint64_t before = SummaryFigureFolds();
    std::vector<Statement> all(std::begin(statements), std::end(statements));
    all.insert(all.end(), std::begin(cashStatements), std::end(cashStatements));
    for (const Statement& s : all) {
        auto lines = fresh(s, false);
        auto figures = fresh(s, true);
        ASSERT_TRUE(lines && figures);
        expectSame(*figures, *lines, 99);
    }
    EXPECT_EQ(SummaryFigureFolds(), before);
}

// The figures read are the rows of one account and month summed over posting state and cash flag, as
// an SQL GROUP BY by record number and month sums them: over every flag and range, and with two accounts
// of one record number (out of the table's order).
TEST_F(LiveStatementsTest, FiguresSumTheirRowsAsAGroupByDoes) {
    store::Store& st = doc->managedObjectContext()->store();
    ASSERT_TRUE(EnsureAccountFigures(st));
    TFConnection& c = doc->connection();
    for (size_t k = 0; k < lineNumbers.size(); k += 3) {
        Target line = stored(lineNumbers[k]);
        (k % 2 ? line.noPost : line.transIsArOrAp) = true;
        ASSERT_TRUE(BeginTransaction(c));
        ASSERT_TRUE(TargWrite(c, lineNumbers[k], line));
        ASSERT_FALSE(EndTransaction(c, true).isSet());
    }
    const auto sql = [this](const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.readAllStandardOutput();
    };
    ASSERT_NE(sql(QStringLiteral("SELECT count(*) FROM TFACCNTFIGS;")),
              sql(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM TFACCNTFIGS GROUP BY ACC, YM);")));
    struct Range {
        std::optional<int32_t> first, last;
    };
    const Range ranges[] = {{std::nullopt, std::nullopt},
                            {AccountFigureMonth(2011, 1), AccountFigureMonth(2011, 12)},
                            {std::nullopt, AccountFigureMonth(2011, 6)},
                            {AccountFigureMonth(2011, 3), std::nullopt}};
    const auto expectGroupBy = [&] {
        for (const Range& range : ranges)
            for (const bool postingOnly : {false, true})
                for (const bool cash : {false, true}) {
                    const auto figures = ReadAccountFigures(st, range.first, range.last, postingOnly, cash);
                    ASSERT_TRUE(figures);
                    QByteArray ours;
                    for (const AccountFigure& f : *figures)
                        ours += QByteArray::number(f.accnt) + '|' + QByteArray::number(f.month) + '|' +
                                QByteArray::number(f.lines) + '|' + QByteArray::number(f.cents) + '\n';
                    const QString query =
                        QStringLiteral(
                            "SELECT a.ZRECNUM, f.YM, sum(f.N), sum(f.CENTS) FROM TFACCNTFIGS f JOIN "
                            "ZACCOUNTS a ON a.Z_PK = f.ACC WHERE f.YM BETWEEN %1 AND %2 AND (%3 = 0 "
                            "OR f.NOPOST = 0) AND (%4 = 0 OR f.CASH = 1) GROUP BY a.ZRECNUM, f.YM;")
                            .arg(range.first.value_or(0))
                            .arg(range.last.value_or(1 << 30))
                            .arg(int(postingOnly))
                            .arg(int(cash));
                    EXPECT_EQ(ours, sql(query)) << postingOnly << cash;
                }
    };
    expectGroupBy();
    ASSERT_TRUE(st.exec("UPDATE ZACCOUNTS SET ZRECNUM = 2 WHERE ZRECNUM = 11", nullptr));
    expectGroupBy();
}

TEST_F(LiveStatementsTest, RandomBurstsLeaveWhatAFreshGenerationMakes) {
    // A budget of rent for 2011, 100.00 a month, beside the compared profit and loss.
    BudAmountsType40 rent;
    rent.year = 111;
    rent.account = 9;
    Clear12BudgetBals(&rent);
    for (int m = 0; m < 12; ++m)
        rent.monthAmounts[m] = txntest::Money(10000);
    ASSERT_TRUE(PutBudget(doc->connection(), &rent));
    // Two customers for the lines to change to.
    ASSERT_TRUE(BeginTransaction(doc->connection()));
    for (int16_t n : {1, 2}) {
        Name customer(0);
        customer.recNum = n;
        customer.name = QStringLiteral("Customer %1").arg(n);
        ASSERT_EQ(
            DBWriteRecord(doc->connection(), cNamesTableID, uint32_t(n), customer, QStringLiteral("recNum")),
            1);
    }
    ASSERT_FALSE(EndTransaction(doc->connection(), true).isSet());
    {
        auto compared = make({11, 6, false, true});
        ASSERT_TRUE(compared);
        const int32_t budget = compared->subColTree->count() - 1;
        EXPECT_EQ(centsOf(GetBalFromArray(compared.get(), compared->rowTree->index[9], 4, budget)), 10000);
    }
    // A profit and loss by month, the same beside last year, a balance sheet by month and a statement of
    // cash flows by month.
    const Statement statements[] = {{11, 6, false}, {11, 6, false, true}, {9, 6, true}, {77, 6, false}};
    std::vector<std::unique_ptr<ReportDefType>> live;
    for (const Statement& s : statements) {
        live.push_back(make(s));
        ASSERT_TRUE(live.back());
    }
    TFConnection& c = doc->connection();
    std::mt19937 rng(4269);
    std::uniform_int_distribution<int> op(0, 5), accnt(1, 12), day(0, 729), burstSize(1, 6), name(0, 2);
    std::uniform_int_distribution<int64_t> cents(-50000, 50000);
    for (int burst = 0; burst < 12; ++burst) {
        const int n = burstSize(rng);
        for (int k = 0; k < n && !lineNumbers.empty(); ++k) {
            std::uniform_int_distribution<size_t> pick(0, lineNumbers.size() - 1);
            const size_t at = pick(rng);
            const uint32_t recNum = lineNumbers[at];
            const Target was = stored(recNum);
            const store::ObjectId id = TargetMOForRecNum(c, recNum, true)->objectId();
            Target now = was;
            const int chosen = op(rng);
            switch (chosen) {
            case 0:
                now.amount = txntest::Money(cents(rng));
                break;
            case 1:
                now.date = DateAdd(D(2010, 1, 1), day(rng));
                break;
            case 2:
                do
                    now.accnt = int16_t(accnt(rng));
                while (now.accnt == 7);
                break;
            case 3:
                now.name = int16_t(name(rng));
                break;
            case 4: {
                Master header;
                ASSERT_TRUE(MasterForRecNum(c, uint32_t(was.master), header, true));
                ASSERT_TRUE(BeginTransaction(c));
                ASSERT_TRUE(TargDelete(c, recNum));
                ASSERT_FALSE(EndTransaction(c, true).isSet());
                TargRemoved(was, int32_t(recNum), id, header, kNotificationSourceLocal);
                lineNumbers.erase(lineNumbers.begin() + std::ptrdiff_t(at));
                continue;
            }
            default: {
                Target added = was;
                added.amount = txntest::Money(cents(rng));
                added.date = DateAdd(D(2010, 1, 1), day(rng));
                added.isSource = false;
                const uint32_t fresh = GetNextRecNum();
                ASSERT_TRUE(BeginTransaction(c));
                ASSERT_TRUE(TargWrite(c, fresh, added));
                ASSERT_FALSE(EndTransaction(c, true).isSet());
                const Target made = stored(fresh);
                TargAdded(made, int32_t(fresh), TargetMOForRecNum(c, fresh, true)->objectId(),
                          kNotificationSourceLocal);
                lineNumbers.push_back(fresh);
                continue;
            }
            }
            ASSERT_TRUE(BeginTransaction(c));
            ASSERT_TRUE(TargWrite(c, recNum, now));
            ASSERT_FALSE(EndTransaction(c, true).isSet());
            TargUpdated(was, stored(recNum), int32_t(recNum), id, nullptr, nullptr, kNotificationSourceLocal,
                        nullptr);
        }
        bool heard = false;
        for (const auto& r : live)
            heard = heard || r->needsRecalc;
        EXPECT_TRUE(heard) << "burst " << burst;
        for (size_t i = 0; i < live.size(); ++i) {
            ASSERT_FALSE(live[i]->needsRegen) << "burst " << burst;
            finish(live[i].get());
            auto fresh = make(statements[i]);
            ASSERT_TRUE(fresh);
            SCOPED_TRACE(testing::Message() << "statement " << i);
            expectSame(*live[i], *fresh, burst);
        }
    }
}

} // namespace
