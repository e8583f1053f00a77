// A payroll service request of 250 to 1,000 CheckAdd (two expense lines each) executed against a company of
// 10,000 transactions, through the program started as it starts, against recording the same number of
// checks with CreateSimpleTrans into another such company (aim: within 2x). Both should grow linearly:
// the times are printed per size.
//
// TF_BENCH_COUNT replaces the check counts with one for a quick run; TF_BENCH_DIR chooses the folder of
// the company files.

#include "support/BenchNewCompany.h"
#include "support/TwoLineTransactions.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/values/DateText.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "sdk/PayrollRequestFile.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times one batch of checks two ways, once as a single XML request and once as a loop of direct
// calls. For each size, main builds a fresh seeded company for the direct run, then a second one
// for the request, so neither run starts on data the other has grown. Both runs look accounts up
// by name in the current company, so newCompany has to succeed before either starts. A failed
// setup or a wrong transaction count ends the program with 1.
constexpr int kExisting = 10000;

using benchsupport::MsSince;
using benchsupport::Turn;

// Gives the new record number, or 0 when the commit fails, so callers test for a result above
// zero.
int16_t addAccount(const char* name, int16_t type) {
    Accnt a;
    a.name = QString::fromLatin1(name);
    a.type = type;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    const int32_t rec = EdListWriteElement(c.get(), gpAccntList(), 0, 0, a);
    return c->endTransaction(true) ? int16_t(rec) : int16_t(0);
}

// A new company with Checking, Wages and Taxes, and 10,000 two-line transactions between the first two.
bool newCompany(const QString& file) {
    if (!benchsupport::NewProgramCompany(file))
        return false;
    const int16_t bank = addAccount("Checking", 0);
    const int16_t wages = addAccount("Wages", 12);
    // Taxes needs no variable: the seeded lines don't use it, but the request names it and it must
    // exist by then.
    if (bank <= 0 || wages <= 0 || addAccount("Taxes", 12) <= 0)
        return false;
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    // The callback runs for each line of a transaction; index 0 goes to the bank and the other to
    // Wages.
    const bool stored = benchsupport::StoreTwoLineTransactions(*c, kExisting, [&](Target& line, int i) {
        line.view = 3;
        line.accnt = i == 0 ? bank : wages;
    });
    Turn();
    return stored;
}

// Account names must match those newCompany adds. Each check totals 100.00 + 7.65 = 107.65, the
// same figure recordDirectly passes as -10765.
QByteArray request(int checks) {
    QByteArray text = "<?xml version=\"1.0\"?><TFXML><TFXMLMsgsRq onError=\"continueOnError\"><CheckAddRq>";
    for (int i = 0; i < checks; ++i)
        text += "<CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef><RefNumber>" +
                QByteArray::number(i) +
                "</RefNumber><TxnDate>2026-12-15</TxnDate>"
                "<ExpenseLineAdd><AccountRef><FullName>Wages</FullName></AccountRef><Amount>100.00</Amount>"
                "</ExpenseLineAdd><ExpenseLineAdd><AccountRef><FullName>Taxes</FullName></AccountRef>"
                "<Amount>7.65</Amount></ExpenseLineAdd></CheckAdd>";
    return text + "</CheckAddRq></TFXMLMsgsRq></TFXML>";
}

// Lookups, connection and date are prepared before the clock starts, so the time covers the
// recording loop alone. The first failed check gives -1 instead of a time.
double recordDirectly(int checks) {
    const int16_t bank = EdListFullPath2ItemID(gpAccntList(), QStringLiteral("Checking"), 0);
    const int16_t wages = EdListFullPath2ItemID(gpAccntList(), QStringLiteral("Wages"), 0);
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    DateType day;
    StringToDate(day, "2026-12-15", true);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < checks; ++i)
        if (CreateSimpleTrans(*c, 3, day, bank, wages, benchsupport::money(-10765), 0, QString(), 0, 0) <= 0)
            return -1;
    return MsSince(t);
}

} // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform plugin while being constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::BenchProgram bench("payroll-request-bench");
    if (!bench.started)
        return 1;
    const QTemporaryDir& dir = bench.dir;
    std::printf("%-8s %12s %12s %7s\n", "checks", "request ms", "direct ms", "ratio");
    for (const int checks : benchsupport::BenchSizes({250, 500, 1000})) {
        if (!newCompany(dir.filePath(QStringLiteral("Direct-%1.tf2012").arg(checks))))
            return 1;
        const double directMs = recordDirectly(checks);
        if (!newCompany(dir.filePath(QStringLiteral("Request-%1.tf2012").arg(checks))))
            return 1;
        // Built ahead of the timer, so assembling the text isn't counted.
        const QByteArray text = request(checks);
        const int64_t before = GetTotalTransactions();
        QElapsedTimer t;
        t.start();
        const payrollxml::RequestRun run = payrollxml::ExecuteRequestText(text);
        const double requestMs = MsSince(t);
        Turn();
        // With continueOnError a refused check need not stop the rest, so the count is compared
        // too: from 10,000, a request of 250 must end at 10,250.
        if (!run.executed || GetTotalTransactions() != before + checks) {
            std::fprintf(stderr, "request of %d: %lld recorded, %lld refused\n", checks,
                         static_cast<long long>(GetTotalTransactions() - before),
                         static_cast<long long>(run.notWritten.size()));
            return 1;
        }
        // The ratio prints as 0.00 when directMs isn't positive, which also avoids dividing by
        // zero.
        std::printf("%-8d %12.0f %12.0f %7.2f\n", checks, requestMs, directMs,
                    directMs > 0 ? requestMs / directMs : 0.0);
        // Shows each finished row at once even when output is piped, as larger sizes take longer.
        std::fflush(stdout);
    }
    QueryCloseSystem(false, false, false);
    Turn();
    bench.finish();
    return 0;
}
