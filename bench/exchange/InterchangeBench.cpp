// The interchange file both ways, through the program started as it starts and a company it made:
// importing a file of 10,000 names, 2,000 items and 10,000 to 100,000 two-line invoices (File > Import
// without its panels) against storing the same number of two-line transactions straight through the
// transaction write path into another new company (aim: within 1.5x); then exporting everything of the
// imported company against the sqlite3 shell writing the same lines and headers as tab-separated text
// (aim: within 3x). Both should grow linearly: the times are printed per size.
//
// The import commits each transaction by itself, as recording one transaction does: the write path is
// timed the same way ("each", one store transaction per transaction, the import's baseline) and as the
// write path is fastest, a thousand transactions a commit ("grouped"). The write path stores the same
// transactions: its company first reads the file's lists (untimed), and its lines name the accounts,
// customers and items the import's lines name, so that both write the same rows and index entries.
//
// TF_BENCH_COUNT replaces the three transaction counts with one for a quick run; TF_BENCH_DIR chooses the
// folder of the company files; TF_BENCH_NAMES and TF_BENCH_ITEMS replace the list sizes;
// TF_BENCH_EXPORT_FROM names a company file (an imported one kept from a run) whose copy is exported five
// times, alone, to profile the export.

#include "exchange/support/LxfBuilder.h"
#include "support/BenchNewCompany.h"
#include "support/TwoLineTransactions.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Exceptions.h"
#include "exchange/CImportLXF.h"
#include "exchange/ImportCommand.h"
#include "exchange/InterchangeWriter.h"
#include "exchange/KeywordTables.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "records/CustomDict.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransQueries.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using benchsupport::MsSince;
using benchsupport::Turn;

// TF_BENCH_NAMES and TF_BENCH_ITEMS make the lists smaller, to profile the transactions alone.
int listCount(const char* variable, int fallback) {
    return qEnvironmentVariableIsSet(variable) ? std::max(1, qEnvironmentVariableIntValue(variable))
                                               : fallback;
}
const int kNames = listCount("TF_BENCH_NAMES", 10000);
const int kItems = listCount("TF_BENCH_ITEMS", 2000);

// Errors are counted, never shown; the import goes on.
class CountingReporter : public exchange::ErrorReporter {
public:
    bool report(const exchange::LxfError&) override {
        ++count;
        return true;
    }
    int count = 0;
};

// The file: accounts, names, items, then the invoices, each a header line and one split line.
bool writeFile(const QString& path, int transactions) {
    exchangetest::LxfBuilder b(exchange::ProgramKeywordTables());
    b.line(5, {{9, "Receivables"}, {12, "AR"}}).line(5, {{9, "Sales"}, {12, "INCOME"}});
    for (int n = 1; n <= kNames; ++n)
        b.line(9, {{9, "Customer " + QByteArray::number(n)}});
    for (int i = 1; i <= kItems; ++i)
        b.line(15, {{9, "Item " + QByteArray::number(i)}, {58, "SERVICE"}, {59, "100.00"}, {23, "Sales"}});
    for (int t = 0; t < transactions; ++t) {
        const QByteArray date =
            QByteArray::number(1 + (t / 28) % 12) + '/' + QByteArray::number(1 + t % 28) + "/2012";
        b.line(21, {{35, "INVOICE"},
                    {7, date},
                    {23, "Receivables"},
                    {9, "Customer " + QByteArray::number(1 + t % kNames)},
                    {24, "100.00"}});
        b.line(22, {{23, "Sales"}, {24, "-100.00"}, {57, "Item " + QByteArray::number(1 + t % kItems)}});
        b.line(23, {});
    }
    return b.save(path);
}

// The record numbers the file's entries have in a company that read its lists.
struct Entries {
    int16_t receivables = 0;
    int16_t sales = 0;
    std::vector<int16_t> names;
    std::vector<int16_t> items;
};

bool readLists(const QString& listsFile, Entries& e) {
    if (exchange::DoImport(listsFile, true, false) != exchange::kImportRead)
        return false;
    Turn();
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    e.receivables = EdListFullPath2ItemID(accounts, QStringLiteral("Receivables"), 0);
    e.sales = EdListFullPath2ItemID(accounts, QStringLiteral("Sales"), 0);
    e.names.clear();
    e.items.clear();
    for (int n = 1; n <= kNames; ++n)
        e.names.push_back(
            EdListFullPath2ItemID(EdListTypeToList(kNamesListID), QStringLiteral("Customer %1").arg(n), 0));
    for (int i = 1; i <= kItems; ++i)
        e.items.push_back(
            EdListFullPath2ItemID(EdListTypeToList(kItemListID), QStringLiteral("Item %1").arg(i), 0));
    auto missing = [](int16_t rec) { return rec <= 0; };
    return e.receivables > 0 && e.sales > 0 && std::none_of(e.names.begin(), e.names.end(), missing) &&
           std::none_of(e.items.begin(), e.items.end(), missing);
}

// The file's transactions written through the transaction write path, `perCommit` to a store
// transaction: each line as the import records it.
double storeDirectly(int transactions, int perCommit, const Entries& e) {
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    QElapsedTimer t;
    t.start();
    const bool stored = benchsupport::StoreTwoLineTransactions(
        *c, transactions,
        [&e](Target& line, int i, int n) {
            const int16_t customer = e.names[size_t(n % kNames)];
            line.view = 4;
            line.transIsArOrAp = true;
            if (i == 0) {
                line.accnt = e.receivables;
                line.siblingAccnt = e.sales;
                line.name = customer;
            } else {
                line.accnt = e.sales;
                line.siblingAccnt = e.receivables;
                line.siblingName = customer;
                line.item = e.items[size_t(n % kItems)];
                line.isSale = true;
            }
        },
        perCommit);
    const double ms = MsSince(t);
    return stored ? ms : -1;
}

// The sqlite3 shell writing the lines and headers as tab-separated text.
double shellExport(const QString& company, const QString& out) {
    QElapsedTimer t;
    t.start();
    QProcess shell;
    shell.setStandardOutputFile(out);
    shell.start(
        QStringLiteral("sqlite3"),
        {QStringLiteral("-readonly"), QStringLiteral("-separator"), QStringLiteral("\t"), company,
         QStringLiteral("SELECT ZRECNUM, ZDATE, ZAMOUNT, ZMEMO, ZACCNTMO, ZNAMEMO, ZITEMMO FROM ZTARGS;"
                        "SELECT ZRECNUM, ZDATE, ZTRANSNUM FROM ZMASTERS;"
                        "SELECT ZRECNUM, ZNAME FROM ZNAMES;"
                        "SELECT ZRECNUM, ZNAME FROM ZITEMS;")});
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        return -1;
    return MsSince(t);
}

// The export alone, from a copy of a company file: the best of five against the shell's best.
int exportOnly(const QString& source, const QTemporaryDir& dir) {
    const QString company = dir.filePath(QStringLiteral("Exported.tf2012"));
    TFError error;
    if (!QFile::copy(source, company) || TFCompanyFileDoc::openDocumentWithContentsOfURL(
                                             company, false, true, QString(), false, nullptr, &error) != 1) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(source));
        return 1;
    }
    Turn();
    if (GetTotalTransactions() == 0) {
        std::fprintf(stderr, "%s holds no transactions\n", qPrintable(source));
        return 1;
    }
    exchange::WhatToExport everything;
    everything.everything();
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const exchange::ExportOutcome exported = exchange::ExportImpl(
            everything, dir.filePath(QStringLiteral("out.lxf")), exchange::ProgramKeywordTables(), false);
        best = std::min(best, MsSince(t));
        if (exported.failed || exported.stopped)
            return 1;
    }
    QueryCloseSystem(false, false, false);
    Turn();
    double shell = 1e300;
    for (int i = 0; i < 5; ++i)
        shell = std::min(shell, shellExport(company, dir.filePath(QStringLiteral("shell.txt"))));
    std::printf("%-8s %12.0f %12.0f %7.2f\n", "export", best, shell, best / shell);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::BenchProgram bench("interchange-bench");
    if (!bench.started)
        return 1;
    const QTemporaryDir& dir = bench.dir;
    CountingReporter reporter;
    exchange::SetErrorReporter(&reporter);

    if (qEnvironmentVariableIsSet("TF_BENCH_EXPORT_FROM")) {
        const int result = exportOnly(qEnvironmentVariable("TF_BENCH_EXPORT_FROM"), dir);
        exchange::SetErrorReporter(nullptr);
        bench.finish();
        return result;
    }
    std::printf("%-8s %12s %12s %7s %12s %7s %12s %12s %7s %6s\n", "count", "import ms", "each ms", "ratio",
                "grouped ms", "ratio", "export ms", "sqlite3 ms", "ratio", "errors");
    const QString listsFile = dir.filePath(QStringLiteral("lists.lxf"));
    if (!writeFile(listsFile, 0))
        return 1;
    Entries entries;
    for (const int count : benchsupport::BenchSizes({10000, 30000, 100000})) {
        const QString file = dir.filePath(QStringLiteral("in-%1.lxf").arg(count));
        if (!writeFile(file, count))
            return 1;
        const QString each = dir.filePath(QStringLiteral("Each-%1.tf2012").arg(count));
        if (!benchsupport::NewProgramCompany(each) || !readLists(listsFile, entries))
            return 1;
        const double eachMs = storeDirectly(count, 1, entries);
        const QString grouped = dir.filePath(QStringLiteral("Grouped-%1.tf2012").arg(count));
        if (!benchsupport::NewProgramCompany(grouped) || !readLists(listsFile, entries))
            return 1;
        const double groupedMs = storeDirectly(count, 1000, entries);

        const QString company = dir.filePath(QStringLiteral("Imported-%1.tf2012").arg(count));
        if (!benchsupport::NewProgramCompany(company))
            return 1;
        reporter.count = 0;
        QElapsedTimer t;
        t.start();
        const int result = exchange::DoImport(file, true, false);
        const double importMs = MsSince(t);
        Turn();
        if (result != exchange::kImportRead || GetTotalTransactions() < count) {
            std::fprintf(stderr, "import of %d: result %d, %lld transactions\n", count, result,
                         static_cast<long long>(GetTotalTransactions()));
            return 1;
        }

        exchange::WhatToExport everything;
        everything.everything();
        const QString out = dir.filePath(QStringLiteral("out-%1.lxf").arg(count));
        t.restart();
        const exchange::ExportOutcome exported =
            exchange::ExportImpl(everything, out, exchange::ProgramKeywordTables(), false);
        const double exportMs = MsSince(t);
        QueryCloseSystem(false, false, false);
        Turn();
        const double shellMs = shellExport(company, dir.filePath(QStringLiteral("shell-%1.txt").arg(count)));
        if (exported.failed || exported.stopped)
            std::fprintf(stderr, "export of %d failed\n", count);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%-8d %12.0f %12.0f %7.2f %12.0f %7.2f %12.0f %12.0f %7.2f %6d\n", count, importMs,
                    eachMs, ratio(importMs, eachMs), groupedMs, ratio(importMs, groupedMs), exportMs, shellMs,
                    ratio(exportMs, shellMs), reporter.count);
        std::fflush(stdout);
    }
    exchange::SetErrorReporter(nullptr);
    bench.finish();
    return 0;
}
