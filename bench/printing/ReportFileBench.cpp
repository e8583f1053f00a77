// A report of 10,000 and 100,000 lines (a text, two amounts and a date) written to a comma-separated file
// through the report formatter and the record printer, against the same rows written with QFile (the
// floor). Goal: within 3x of the floor and linear in the lines.

#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/ReportFormatter.h"
#include "printing/engine/ReportPrinter.h"
#include "printing/listprint/RecordPrinters.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The folder is made on the first call and shared by both benchmarks. As a function static it
// lives until the program ends, and its files are then removed with it.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Splits a signed count of cents into sign and magnitude. The cents left over are scaled by 1000,
// so fractions counts hundred-thousandths of a dollar: -996 gives sign set, dollars 9, fractions
// 96000.
PR_VAL amount(int64_t cents) {
    PR_VAL v;
    v.sign = cents < 0;
    const uint64_t a = uint64_t(cents < 0 ? -cents : cents);
    v.dollars = uint32_t(a / 100);
    v.fractions = uint32_t(a % 100) * 1000;
    return v;
}

void BM_FloorQFile(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("floor.csv"));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int64_t i = 0; i < state.range(0); ++i) {
            // The same values as the report's row: for i = 1000 the amounts are 370.00 and -0.03.
            // The minus is a literal because the second amount is built from a non-negative
            // remainder.
            const QByteArray row = "\"Office supplies " + QByteArray::number(i) + "\"," +
                                   QByteArray::number(double(i * 37 % 100000) / 100, 'f', 2) + ",-" +
                                   QByteArray::number(double(i % 997) / 100, 'f', 2) + ",\"12/31/27\"\n";
            f.write(row);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReportToCommaSeparated(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("report.csv"));
    // Names the output file from code while the printer opens. The cast is unchecked and relies on
    // the printer that OpenForSpool set up for this destination, so it runs only after that call
    // succeeds.
    SetReportFileOpener([&path](Printer& p) {
        if (!p.OpenForSpool(kToCommaSeparated))
            return false;
        static_cast<RecordPrinter*>(p.lowPrinter.get())->setFileName(path);
        return true;
    });
    ROW_FORMAT_TYPE format(4);
    const int32_t kinds[4][2] = {{kCellText, kValueText},
                                 {kCellAmount, kValueAmount},
                                 {kCellAmount, kValueAmount},
                                 {kCellText, kValueDate}};
    // Each column begins where the one before it ends: column 2 starts at 144000, the right edge
    // of column 1.
    for (int c = 0; c < 4; ++c) {
        format.cols[size_t(c)].left = c * 72000;
        format.cols[size_t(c)].width = 72000;
        format.cols[size_t(c)].height = format.cols[size_t(c)].boxHeight = 12000;
        format.cols[size_t(c)].numStyle = kinds[c][0];
        format.cols[size_t(c)].valueType = kinds[c][1];
    }
    PR_DATE date;
    date.day = 31;
    date.month = 12;
    // Years count from 1900, so 127 gives the 12/31/27 that the floor writes.
    date.year = 127;
    for (auto _ : state) {
        gPrintMgr->jobReset();
        gPrintMgr->printDestination = 2;
        gPrintMgr->getAnyPrinter(4, kKindReport);
        REPORT_INFO info;
        info.tag = kTagReport;
        gPrintMgr->theJob = std::make_unique<Job>(4, &info, kToCommaSeparated);
        Job* job = gPrintMgr->theJob.get();
        Printer* printer = gPrintMgr->thePrinter.get();
        // JobStart runs only if the printer opened. On failure the benchmark is reported as an
        // error and no item rate is set.
        if (!printer->Open(false, kToCommaSeparated) || !job->JobStart()) {
            state.SkipWithError("the job did not start");
            return;
        }
        // The number 5 ties the format to the rows, which name it in their fmt field.
        PR_SetFormat(5, format);
        REPORT_LINE line(4);
        line.tag = kTagReportLine;
        line.fmt = 5;
        line.lastDataCol = 4;
        for (int64_t i = 0; i < state.range(0); ++i) {
            // Each row gets its own buffer, and its four column values come from adding to that
            // buffer, so they are refilled together.
            line.data = std::make_shared<PrintTextBuffer>(200);
            line.colVals[0] = AddReportText(*line.data, QStringLiteral("Office supplies %1").arg(i));
            line.colVals[1] = AddReportAmount(*line.data, amount(i * 37 % 100000));
            line.colVals[2] = AddReportAmount(*line.data, amount(-(i % 997)));
            line.colVals[3] = AddReportDate(*line.data, date);
            PR_ReportPrint(job, &line);
        }
        // Ending the job and closing the printer stay inside the timed loop, as the floor's QFile
        // also closes within each pass.
        job->JobEnd(true);
        printer->Close(0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FloorQFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToCommaSeparated)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PR_Init();
    RegisterReportPrinter();
    RegisterRecordPrinters();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
