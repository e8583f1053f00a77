// Customer statements and mail merge over a company file: 1,000 customers and 100,000 invoices on the
// receivables account. Measured: the statement run's one search and each customer's aging, against a
// plain SQL query that sums the same lines per customer (goal within 3x, and linear in the invoices: the
// half-size company takes about half the time); the print view's count-then-draw loop for 10, 100 and
// 1,000 statements (each page pass walks the customers up to its statement, so it grows faster than
// linearly; the growth is reported); and a mail merge of 10,000 names against the same lines written with
// QFile (goal within 2x).
//
// The company file's folder is TF_BENCH_DIR (a disk or a tmpfs folder); without it, a private temporary
// folder. The first argument scales the invoices (default 100000). TF_BENCH_PREPARE_RUNS=n: see below;
// TF_BENCH_PERF_CTL=fifo limits a profile to those runs.

#include "support/BenchClock.h"
#include "support/BenchCompany.h"

#include "entries/MailMerge.h"
#include "lists/engine/EdList.h"
#include "lists/kinds/EdListName.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/DevPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/layouts/InvoiceForms.h"
#include "records/AccountRecords.h"
#include "records/TargetRows.h"
#include "sales/statements/StatementRun.h"
#include "store/Context.h"
#include "transactions/engine/TransIO.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using benchsupport::money;

class PdfPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        return view.writePdf(path) ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
    }
    QString path;
};

void fill(TFConnection& connection, int invoices, int customers) {
    store::BeginTransaction(connection);
    for (int n = 0; n < invoices; ++n) {
        const uint32_t master = TransNextRecNum();
        const uint32_t source = TransNextRecNum();
        const uint32_t income = TransNextRecNum();
        const DateType date(1 + n % 28, 1 + (n / 28) % 12, 123);
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = 4;
            line.date = date;
            line.dueDate = DateAdd(date, 30);
            line.isSource = i == 0;
            line.accnt = i == 0 ? 1 : 5;
            line.siblingAccnt = i == 0 ? 5 : 1;
            line.amount = money(i == 0 ? 1000 + n % 500 : -(1000 + n % 500));
            line.name = int16_t(1 + n % customers);
            line.document = QString::number(1000 + n);
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(income) : 0;
            TargWrite(connection, i == 0 ? source : income, line, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(source);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

StmtEdit settings(int16_t customer = 0) {
    StmtEdit e;
    e.arAccount = 1;
    e.statementDate = e.to = DateType(31, 12, 123);
    e.from = DateType(1, 12, 123);
    e.minimum = money(0);
    if (customer > 0) {
        e.whoseStatements = 2;
        e.oneCustomer = customer;
    }
    return e;
}

// The search and every customer's aging; answers the statements made.
int prepareAndAge() {
    StmtEdit e = settings();
    CStatementStyle style;
    if (!style.PreparePrintStatements(e))
        return 0;
    StmtPrintInfo info = NewStatementInfo(e);
    int made = 0;
    int16_t rec = 0;
    for (bool more = style.mCustIter()->First(&rec); more; more = style.mCustIter()->Next(&rec))
        made += PrepareStatement(style, e, info, rec);
    return made;
}

size_t plainSums(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    size_t rows = 0;
    const char* sql = "SELECT t.ZNAMEMO, COUNT(*), TOTAL(t.ZAMOUNT), TOTAL(t.ZOPENBALANCE) FROM ZTARGS t "
                      "JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = 1 AND t.ZDATE <= ?1 "
                      "GROUP BY t.ZNAMEMO";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_double(s, 1, 1e12);
        while (sqlite3_step(s) == SQLITE_ROW)
            ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

double ms(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int invoices = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    QTemporaryDir temp(benchsupport::BenchFolderTemplate("tfstatementsbench"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no folder for the company file\n");
        return 1;
    }
    // TF_BENCH_FIELD_TABLE=1: lines are read through the field table, as before the direct reads.
    TargetRowReader::directReads() = !qEnvironmentVariableIsSet("TF_BENCH_FIELD_TABLE");
    benchsupport::InitRecordingEngine();
    benchsupport::SetAdminUser();
    PR_Init();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    RegisterPrinterKinds();
    RegisterDevPrinter();
    RegisterInvoiceForms();
    InstallPrintModule();
    EdListRegisterNameKinds();
    setvbuf(stdout, nullptr, _IONBF, 0);

    const QString path = temp.filePath(QStringLiteral("Statements.tf2012"));
    {
        benchsupport::BenchCompany seed;
        seed.path = path;
        if (!seed.open())
            return 1;
        seed.insertAccounts({{1, 1, 0}, {5, 10, 0}});
        seed.insertCustomers(1000);
        // The other names of the mail merge: vendors.
        for (int n = 1001; n <= 10000; ++n) {
            store::ObjectPtr o = seed.context().insert(QStringLiteral("names"));
            o->setValue(u"recNum", n);
            o->setValue(u"type", 1);
            o->setValue(u"name", QStringLiteral("V%1").arg(n));
        }
        // Every name has a company and an address for the mail merge to write (a name without them is
        // skipped).
        for (const store::ObjectPtr& o : seed.context().fetch(store::FetchRequest(QStringLiteral("names")))) {
            const int n = o->value(u"recNum").toInt();
            o->setValue(u"companyName", QStringLiteral("Company %1").arg(n));
            o->setValue(u"addr0", QStringLiteral("%1 Harbour Road").arg(n));
            o->setValue(u"addr1", QStringLiteral("Port Town"));
        }
        seed.context().save();
        seed.close();
    }
    benchsupport::BenchCompany company;
    company.path = path;
    if (!company.open())
        return 1;
    std::printf("%10s %14s %12s %8s\n", "invoices", "statements ms", "plain SQL ms", "ratio");
    double half = 0;
    for (int count : {invoices / 2, invoices - invoices / 2}) {
        {
            auto connection = store::TFCoreDataAccessHelper::newEditConnection();
            fill(*connection, count, 1000);
        }
        int made = 0;
        const double startedCpu = benchsupport::ProcessCpuMs();
        const double run = ms([&] { made = prepareAndAge(); });
        const double runCpu = benchsupport::ProcessCpuMs() - startedCpu;
        size_t rows = 0;
        const double startedPlain = benchsupport::ProcessCpuMs();
        const double plain = ms([&] { rows = plainSums(path); });
        const double plainCpu = benchsupport::ProcessCpuMs() - startedPlain;
        std::printf("%10d %14.1f %12.1f %8.2f (goal <= 3; %d statements, %zu sums; cpu %.1f ms and %.1f ms, "
                    "ratio %.2f)\n",
                    half > 0 ? invoices : count, run, plain, run / std::max(plain, 0.001), made, rows, runCpu,
                    plainCpu, runCpu / std::max(plainCpu, 0.001));
        if (half > 0)
            std::printf("growth %d -> %d invoices: %.2f (cpu; linear: about 2)\n", count, invoices,
                        runCpu / half);
        half = runCpu;
    }
    // TF_BENCH_PREPARE_RUNS=n: the search and aging n more times over every invoice, and nothing else (for
    // profiling).
    if (const int more = qEnvironmentVariableIntValue("TF_BENCH_PREPARE_RUNS"); more > 0) {
        // Each run is followed by the plain query, so that both meet the same load; processor times are
        // compared. With TF_BENCH_PERF_CTL, the profile holds the statement runs only.
        std::vector<double> wall, cpu, sql, sqlCpu;
        for (int run = 0; run < more; ++run) {
            benchsupport::Profiler("enable");
            double started = benchsupport::ProcessCpuMs();
            wall.push_back(ms([] { prepareAndAge(); }));
            cpu.push_back(benchsupport::ProcessCpuMs() - started);
            benchsupport::Profiler("disable");
            started = benchsupport::ProcessCpuMs();
            sql.push_back(ms([&] { plainSums(path); }));
            sqlCpu.push_back(benchsupport::ProcessCpuMs() - started);
        }
        for (int run = 0; run < more; ++run)
            std::printf("  run %d: %.1f ms (cpu %.1f ms), plain SQL %.1f ms (cpu %.1f ms)\n", run + 1,
                        wall[size_t(run)], cpu[size_t(run)], sql[size_t(run)], sqlCpu[size_t(run)]);
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("%d more runs over %d invoices: median %.1f ms (cpu %.1f ms), plain SQL median %.1f ms "
                    "(cpu %.1f ms), ratio %.2f (cpu %.2f; goal <= 3)\n",
                    more, invoices, median(wall), median(cpu), median(sql), median(sqlCpu),
                    median(wall) / median(sql), median(cpu) / median(sqlCpu));
        company.close();
        return 0;
    }

    PdfPanel panel;
    panel.path = temp.filePath(QStringLiteral("statements.pdf"));
    SetPrintPanel(&panel);
    std::printf("%12s %12s\n", "statements", "print ms");
    double ten = 0;
    for (int statements : {10, 100, 1000}) {
        // The first customers picked: one run of that many statements.
        StmtEdit e = settings();
        e.whoseStatements = 1;
        for (int16_t c = 1; c <= statements; ++c)
            e.selection.items.push_back({c, EdListGetDelCount(nullptr, gpNameList(), c), 0});
        const double started = benchsupport::ProcessCpuMs();
        const double t = ms([&] { RunStatements(e, 0, nullptr); });
        const double cpu = benchsupport::ProcessCpuMs() - started;
        std::printf("%12d %12.1f (cpu %.1f ms)\n", statements, t, cpu);
        if (statements == 10)
            ten = cpu;
        else
            std::printf("  growth over 10: %.1fx (cpu)\n", cpu / ten);
    }
    SetPrintPanel(nullptr);

    std::vector<int16_t> names;
    for (int16_t r = 1; r <= 10000; ++r)
        names.push_back(r);
    const QString merge = temp.filePath(QStringLiteral("merge.txt"));
    // Five rounds of the merge and the same lines written with QFile, one after the other; processor
    // times, medians.
    MailMergeOutcome out;
    std::vector<double> mm, floor;
    for (int round = 0; round < 5; ++round) {
        double started = benchsupport::ProcessCpuMs();
        out = WriteMailMergeFile(merge, names);
        mm.push_back(benchsupport::ProcessCpuMs() - started);
        started = benchsupport::ProcessCpuMs();
        QFile f(temp.filePath(QStringLiteral("plain.txt")));
        f.open(QIODevice::WriteOnly);
        f.write(MailMergeHeader());
        for (int16_t r : names)
            if (const auto* n = dynamic_cast<const Name*>(gpNameList()->GetElement(r));
                n && MailMergeHasContent(*n))
                f.write(MailMergeLine(*n));
        f.close();
        floor.push_back(benchsupport::ProcessCpuMs() - started);
    }
    std::sort(mm.begin(), mm.end());
    std::sort(floor.begin(), floor.end());
    std::printf("mail merge of %d names (%d written): cpu %.1f ms, QFile cpu %.1f ms, ratio %.2f (goal <= 2; "
                "medians of 5)\n",
                out.exported + out.skipped, out.exported, mm[2], floor[2], mm[2] / std::max(floor[2], 0.001));
    company.close();
    return 0;
}
