// The payroll reports over books of 10,000 and 100,000 paycheck lines (twenty employees, five payroll items
// of every kind the axes sort, seven lines a paycheck): the payroll summary (104), payroll liabilities (105)
// and the employee journal (202) generated, beside a plain SQL GROUP BY of the same lines by employee and
// payroll item; and Pay Liabilities' opening (its live list of liability lines through a date) beside a
// SQL sum by payroll item of the liability lines. The salary row's total and the liabilities due are
// checked equal to SQL's. Aims: within 5x of SQL, and 100k within 12x of 10k. Run by hand:
// bench_payroll_reports [TF_BENCH_COUNT=...].

#include "support/BenchCompany.h"

#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayrollReports.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "reports/SummaryPopulate.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kEmployees = 20;
// Record numbers of the three accounts. The liabilities query below has the 7 written into its
// text, so the two must change together.
constexpr int kBank = 1, kExpense = 5, kLiability = 7;
// Record numbers of the payroll items; the salary query below likewise names item 1 directly.
constexpr int kSalary = 1, kWithholding = 2, kMedicareCo = 3, kMedicareEe = 4, kCityTax = 5;

void seed(store::Context& c) {
    for (auto [recNum, type] : {std::pair{kBank, 0}, {kExpense, 13}, {kLiability, 7}}) {
        store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
        a->setValue(u"recNum", recNum);
        a->setValue(u"type", type);
        a->setValue(u"name", QStringLiteral("Account %1").arg(recNum));
    }
    // Numbers 1 to 20 are the employees. The last two, 21 and 22, get the other type and serve as
    // the tax authorities of the items below.
    for (int n = 1; n <= kEmployees + 2; ++n) {
        store::ObjectPtr o = c.insert(QStringLiteral("names"));
        o->setValue(u"recNum", n);
        o->setValue(u"type", n <= kEmployees ? 2 : 1);
        // Padded to two digits so that sorting by text gives the numeric order: Name 02 comes
        // before Name 10.
        o->setValue(u"name", QStringLiteral("Name %1").arg(n, 2, 10, QLatin1Char('0')));
    }
    struct Item {
        int recNum, kind, expense, liability, agency;
        bool employee, local;
        const char* name;
    };
    // An account of 0 means the item has none on that side. Medicare Company alone has both, which
    // is why it takes two lines in each paycheck.
    for (const Item& i : {Item{kSalary, 0, kExpense, 0, 0, false, false, "Salary"},
                          Item{kWithholding, 6, 0, kLiability, 21, true, false, "Federal Withholding"},
                          Item{kMedicareCo, 6, kExpense, kLiability, 21, false, false, "Medicare Company"},
                          Item{kMedicareEe, 6, 0, kLiability, 21, true, false, "Medicare Employee"},
                          Item{kCityTax, 4, 0, kLiability, 22, true, true, "City Tax"}}) {
        store::ObjectPtr p = c.insert(QStringLiteral("payItems"));
        p->setValue(u"recNum", i.recNum);
        p->setValue(u"payItemType", i.kind);
        p->setValue(u"expenseAccount", i.expense);
        p->setValue(u"liabilityAccount", i.liability);
        p->setValue(u"taxAuthority", i.agency);
        p->setValue(u"isEmployeeRec", i.employee);
        p->setValue(u"isLocalTax", i.local);
        p->setValue(u"name", QString::fromLatin1(i.name));
    }
    c.save();
}

// Paychecks `from` to `to` (exclusive), six lines each, written straight to the store in one transaction.
void fillPaychecks(TFConnection& connection, int from, int to) {
    struct Line {
        int accnt, item;
        int64_t cents;
        bool major, minor;
    };
    store::BeginTransaction(connection);
    for (int n = from; n < to; ++n) {
        // Days stay within 1 to 28, so every month is valid; the month moves on after 28 paychecks
        // and the year after 336, through six years from 2020 before starting over. Paycheck 400
        // falls on 9 March 2021.
        const DateType date(1 + n % 28, 1 + (n / 28) % 12, 120 + n / 336 % 6);
        // In cents, from 1,000.00 to 1,049.00.
        const int64_t wage = 100000 + (n % 50) * 100;
        const int64_t withheld = wage / 10, medicare = wage * 145 / 10000, local = wage / 200;
        // The lines of a paycheck add up to zero. For a wage of 100000: withheld 10000, medicare
        // 1450, local 500, so the bank line is -88050, and the company's medicare enters once as
        // +1450 and once as -1450. The two flags tell that pair apart, so that a query can count
        // one side of it.
        const std::vector<Line> lines = {{kBank, 0, -(wage - withheld - medicare - local), false, false},
                                         {kExpense, kSalary, wage, false, false},
                                         {kLiability, kWithholding, -withheld, false, false},
                                         {kExpense, kMedicareCo, medicare, true, false},
                                         {kLiability, kMedicareCo, -medicare, false, true},
                                         {kLiability, kMedicareEe, -medicare, false, false},
                                         {kLiability, kCityTax, -local, false, false}};
        // All numbers are drawn before anything is written, because each line stores the master's
        // number and that of the line after it.
        const uint32_t master = TransNextRecNum();
        std::vector<uint32_t> recNums;
        for (size_t i = 0; i < lines.size(); ++i)
            recNums.push_back(TransNextRecNum());
        for (size_t i = 0; i < lines.size(); ++i) {
            Target t;
            t.view = 20;
            t.date = date;
            t.isSource = i == 0;
            t.accnt = int16_t(lines[i].accnt);
            t.name = int16_t(1 + n % kEmployees);
            t.amount = benchsupport::money(lines[i].cents);
            t.payItem = int16_t(lines[i].item);
            // Set on the bank line too, whose item is 0; the queries leave that line out by asking
            // for an item above 0.
            t.hasPayItem = true;
            t.majorPayItem = lines[i].major;
            t.minorPayItem = lines[i].minor;
            t.master = int32_t(master);
            // 0 ends the chain that starts at the master's `firstTarg`.
            t.nextTarg = i + 1 < lines.size() ? int32_t(recNums[i + 1]) : 0;
            TargWrite(connection, recNums[i], t, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(recNums[0]);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

struct Plain {
    double ms = 0;
    int64_t groups = 0;
    double total = 0;
};

// Adds up the first column over all rows, so a grouped query and a single sum both end in one
// total. Opening and closing the file are outside the time, unlike preparing the statement. A
// statement that can't be prepared leaves the counts at zero.
Plain plainSql(const QString& path, const char* sql) {
    Plain out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++out.groups;
            out.total += sqlite3_column_double(s, 0);
        }
    sqlite3_finalize(s);
    out.ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return out;
}

// The lines by employee and payroll item, as the payroll summary and the journal count them.
const char* kByEmployeeAndItem = "SELECT SUM(CAST(ZAMOUNT AS REAL)) FROM ZTARGS WHERE ZPAYITEM > 0 AND "
                                 "ZMINORPAYITEM = 0 GROUP BY ZNAMEMO, ZPAYITEM";
const char* kSalaryTotal = "SELECT SUM(CAST(ZAMOUNT AS REAL)) FROM ZTARGS WHERE ZPAYITEM = 1";
// Liability lines are stored negative, so the sign is turned to give the amount due. Dropping the
// major lines and keeping account 7 leaves what is owed: 134.00 for a wage of 1,000.00 (100.00 +
// 14.50 + 14.50 + 5.00). The account is looked up first because a line refers to it by primary
// key, not by record number.
const char* kLiabilitiesByItem = "SELECT -SUM(CAST(ZAMOUNT AS REAL)) FROM ZTARGS WHERE ZPAYITEM > 0 AND "
                                 "ZMAJORPAYITEM = 0 AND ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE "
                                 "ZRECNUM = 7) GROUP BY ZPAYITEM";

// `salary` holds the figure to check against SQL: the salary total for report 104, the total due
// for Pay Liabilities, and 0 for the other reports.
struct Run {
    double ms = 0;
    double salary = 0;
};

// Times creation, generation and population together. A step that fails says so on stderr and
// leaves the time at 0. For 104 the salary is summed over leaf columns with a positive key, so
// that a parent column is not added on top of its children.
Run report(int16_t id) {
    Run run;
    auto r = std::make_unique<ReportDefType>();
    DateCritType allDates{};
    QElapsedTimer t;
    t.start();
    if (!CreateNewReport(r.get(), id, QString(), &allDates, nullptr, nullptr)) {
        std::fprintf(stderr, "report %d: not made\n", id);
        return run;
    }
    if (!GenReport(r.get())) {
        std::fprintf(stderr, "report %d: not generated\n", id);
        return run;
    }
    if (!PopulateSummary(r.get())) {
        std::fprintf(stderr, "report %d: not populated\n", id);
        return run;
    }
    // Read before the cells are summed for the check, which is not part of the report's cost.
    run.ms = double(t.nsecsElapsed()) / 1e6;
    // The salary row over the employees' columns (their amount sub-column).
    if (id == 104 && r->rowTree && size_t(kSalary) < r->rowTree->index.size())
        for (const Node& column : r->colTree->nodes)
            if (column.firstChild == -1 && column.key > 0)
                run.salary +=
                    Bal2Double(GetBalFromArray(r.get(), r->rowTree->index[size_t(kSalary)], column.index, 2));
    r->Teardown();
    return run;
}

Run payLiabilities() {
    Run run;
    QElapsedTimer t;
    t.start();
    std::unique_ptr<PayLiab> l = PayLiabNew();
    // Later than any paycheck made above, the last possible year being 2025, so that the date
    // leaves no line out and the SQL sum needs no date condition.
    l->thruDate = DateType(31, 12, 130);
    PayLiabInitList(*l);
    run.ms = double(t.nsecsElapsed()) / 1e6;
    run.salary = Bal2Double(l->totAmtDue);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = benchsupport::BenchLineCount();
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfpayrollreports"));
    if (!temp.isValid())
        return 1;
    benchsupport::InitRecordingEngine();
    // The program's own accounts, names and payroll items: the reports choose employees and liability
    // accounts by the lists' special choices.
    EdListRegisterAccntKind();
    EdListRegisterNameKinds();
    PayItemListRegisterKind();
    ReportInitMod();
    TFPReportDef::RegisterStdReports();
    TFPReportDef::RegisterStdAxes();
    benchsupport::SetAdminUser();

    benchsupport::BenchCompany company;
    company.path = temp.filePath(QStringLiteral("Payroll.tf2012"));
    if (!company.open())
        return 1;
    seed(company.context());
    std::printf("%8s %10s %10s %10s %10s %8s %12s %10s %8s\n", "lines", "104 ms", "105 ms", "202 ms",
                "sql ms", "equal", "pay liab ms", "sql ms", "equal");
    int filled = 0;
    for (int checkpoint : {10000, 100000}) {
        // Counted in paychecks of seven lines, rounded down: 10,000 lines become 1,428 paychecks,
        // and the table shows 9,996.
        const int upTo = std::min(checkpoint, total) / 7;
        if (upTo > filled) {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            // Both sizes share one book: the second adds paychecks 1,428 to 14,284 to those
            // already there.
            fillPaychecks(*connection, filled, upTo);
            filled = upTo;
        }
        // The paychecks were written through a separate connection, so the company is opened
        // afresh before the reports read them.
        company.close();
        if (!company.open())
            return 1;
        // Its result is dropped; the first report after opening would otherwise carry the cost of
        // loading.
        report(104); // warm
        const Run smry = report(104), liab = report(105), journal = report(202);
        const Plain grouped = plainSql(company.path, kByEmployeeAndItem);
        const Plain salary = plainSql(company.path, kSalaryTotal);
        const Run pay = payLiabilities();
        const Plain due = plainSql(company.path, kLiabilitiesByItem);
        // The sums are doubles, so they are compared within half a cent; a real difference is at
        // least a whole one.
        std::printf("%8d %10.1f %10.1f %10.1f %10.1f %8s %12.1f %10.1f %8s\n", filled * 7, smry.ms, liab.ms,
                    journal.ms, grouped.ms, std::abs(smry.salary - salary.total) < 0.005 ? "yes" : "NO",
                    pay.ms, due.ms, std::abs(pay.salary - due.total) < 0.005 ? "yes" : "NO");
        // A total of 10,000 or less ends here, as the larger size would only repeat the same book.
        if (checkpoint >= total)
            break;
    }
    company.close();
    return 0;
}
