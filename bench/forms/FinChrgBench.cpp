// Building the Assess Finance Charges rows on company files of 10,000, 30,000 and 100,000 invoice lines
// owed by 2,000 customers (half of them overdue), against a plain store fetch of the same open overdue
// receivable lines. The build should stay within 5 times the fetch and grow linearly with the lines.
//
// The company file's folder is TF_BENCH_DIR; without it, a private temporary folder. TF_BENCH_COUNT
// lowers the largest file for a quick run.

#include "support/BenchCompany.h"

#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "sales/other/FinChrg.h"
#include "store/Predicate.h"
#include "store/Store.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using benchsupport::money;

constexpr int kCustomers = 2000;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Invoices of two lines (receivables 2, income 3); every second one is due before the assessment date.
void fillInvoices(TFConnection& connection, int lines, DateType today) {
    store::BeginTransaction(connection);
    for (int n = 0; n < lines / 2; ++n) {
        const uint32_t master = TransNextRecNum();
        const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
        const DateType due = n % 2 ? DateSub(today, 10 + n % 50) : DateAdd(today, 5);
        const int64_t cents = 10000 + n % 90000;
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = 4;
            line.date = DateSub(due, 30);
            line.dueDate = i == 0 ? due : DateType();
            line.isSource = i == 0;
            line.accnt = i == 0 ? 2 : 3;
            line.siblingAccnt = i == 0 ? 3 : 2;
            line.name = int16_t(1 + n % kCustomers);
            line.amount = money(i == 0 ? cents : -cents);
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(second) : 0;
            TargWrite(connection, i == 0 ? first : second, line, false);
        }
        Master m;
        m.date = DateSub(due, 30);
        m.firstTarg = int32_t(first);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

struct Result {
    int lines = 0;
    double build = 0, query = 0;
    size_t rows = 0, overdue = 0, fetched = 0;
};

Result measure(benchsupport::BenchCompany& company, int lines, DateType today) {
    Result r;
    r.lines = lines;
    QElapsedTimer t;
    t.start();
    FinChrgModel model(company.doc->connection(), 2, today);
    model.Build();
    r.build = msSince(t);
    r.rows = model.Rows().size();
    r.overdue = model.Overdue().size();
    // The plain fetch: unpaid, not negative, on the receivables account, due before the cut-off.
    auto fresh = std::make_unique<store::Context>(company.doc->store());
    t.restart();
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::format(QStringLiteral("accntMO.recNum == %d AND paid == NO AND amount >= 0 AND "
                                                "dueDate < %@"),
                                 {2, DateToStore(today)}));
    r.fetched = fresh->fetch(request).size();
    r.query = msSince(t);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TxListInit();
    TxListInitMod();
    PrefsInit();
    PrefGetPref()->setPercentageRate(TFBalType(QntyCreate(kBalPositive, 18, 0, true)));
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("finchrgbench"));
    const int largest = benchsupport::BenchLineCount();
    const DateType today = GetSystemDate();
    std::vector<Result> results;
    for (int lines : {10000, 30000, 100000}) {
        if (lines > largest)
            break;
        benchsupport::BenchCompany company;
        company.path = temp.filePath(QStringLiteral("finchrg%1.tfcompany").arg(lines));
        EdListForgetMakers();
        benchsupport::RegisterPlainLists();
        if (!company.open())
            return 1;
        company.insertAccounts({{2, 1, 0}, {3, 10, 0}});
        company.insertCustomers(kCustomers);
        company.context().save();
        fillInvoices(company.doc->connection(), lines, today);
        company.close();
        if (!company.open())
            return 1;
        results.push_back(measure(company, lines, today));
        company.close();
    }
    std::printf("%8s %10s %10s %8s %8s %8s %8s\n", "lines", "build ms", "fetch ms", "ratio", "rows",
                "overdue", "fetched");
    for (const Result& r : results)
        std::printf("%8d %10.2f %10.2f %8.2f %8zu %8zu %8zu\n", r.lines, r.build, r.query,
                    r.query > 0 ? r.build / r.query : 0.0, r.rows, r.overdue, r.fetched);
    if (results.size() >= 2) {
        const Result& a = results.front();
        const Result& b = results.back();
        std::printf(
            "build per line, largest / smallest: %.2f (target at most 1.5); build / fetch at most 5\n",
            (b.build / b.lines) / (a.build / a.lines));
    }
    TxListTermMod();
    TxListFini();
    return 0;
}
