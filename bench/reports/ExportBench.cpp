// A transaction report of 10,000 and 100,000 lines (the generated tree of LongReport.h) exported to a
// workbook and to SYLK, against (a) writing the same cells straight through the package writer and the
// same SYLK records through one buffered file, without the drawing driver, and (b) openpyxl in write-only
// mode writing the same cells, when the system python has it. Goals: the workbook export within 2x of its
// plain write, SYLK within 1.5x; growth 10,000 -> 100,000 lines at most 11x for both; the workbook's cell
// store under 150 bytes a cell (counter "storeBytesPerCell"); peak memory reported ("peakRssMB").

#include "core/base/Keychain.h"
#include "core/base/RunLoop.h"
#include "printing/engine/DrawingObjects.h"
#include "reports/LongReport.h"
#include "reports/output/SylkExport.h"
#include "reports/output/WorkbookPackage.h"
#include "reports/output/XlsxExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

namespace {

using benchreports::kColumns;
using benchreports::LongReport;

double peakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString target(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QLatin1String(name));
}

void BM_ExportWorkbook(benchmark::State& state) {
    LongReport report(int(state.range(0)));
    report.refresh();
    QTemporaryDir dir;
    size_t cells = 0, bytes = 0;
    for (auto _ : state) {
        QFile::remove(target(dir, "out.xlsx"));
        auto writer = std::make_shared<TFOpenXMLExport>(QUrl::fromLocalFile(target(dir, "out.xlsx")));
        benchmark::DoNotOptimize(RepDoOpenXMLReport(&report.r, writer));
        cells = writer->cellCount();
        bytes = writer->storeBytes();
        RunLoop::drainDeferred();
    }
    state.counters["cells"] = double(cells);
    state.counters["storeBytesPerCell"] = cells ? double(bytes) / double(cells) : 0;
    state.counters["peakRssMB"] = peakRssMB();
}
BENCHMARK(BM_ExportWorkbook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same cells put straight into the writer: per line a date text, a text and three amounts; per account
// a total formula over its lines.
void BM_PlainWorkbook(benchmark::State& state) {
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile::remove(target(dir, "plain.xlsx"));
        auto w = std::make_shared<TFOpenXMLExport>(QUrl::fromLocalFile(target(dir, "plain.xlsx")));
        w->prepareForExport();
        for (int f = 0; f < 12; ++f)
            w->addFont(QStringLiteral("DejaVu Sans"), 10, false, 0, false, QColor());
        int32_t row = 6;
        for (int i = 0; i < lines; ++i, ++row) {
            w->putString(QStringLiteral("03/15/26"), row, 2);
            w->putString(QStringLiteral("Office supplies for the front desk"), row, 3);
            for (int c = 0; c < kColumns - 2; ++c)
                w->putNumeric(QStringLiteral("3703.68"), row, 4 + c);
            if ((i + 1) % benchreports::kLinesPerAccount == 0) {
                ++row;
                for (int c = 0; c < kColumns - 2; ++c)
                    w->putFormula(QStringLiteral("ROUND(SUM(E%1:E%2),5)").arg(row - 100).arg(row - 1),
                                  QStringLiteral("370368.00"), row, 4 + c);
            }
        }
        QString error;
        benchmark::DoNotOptimize(w->finishExportWithError(&error));
        RunLoop::drainDeferred();
    }
}
BENCHMARK(BM_PlainWorkbook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExportSylk(benchmark::State& state) {
    LongReport report(int(state.range(0)));
    report.refresh();
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile file(target(dir, "out.slk"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        benchmark::DoNotOptimize(RepDoExcelReport(&report.r, &file));
    }
    state.counters["peakRssMB"] = peakRssMB();
}
BENCHMARK(BM_ExportSylk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainSylk(benchmark::State& state) {
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile file(target(dir, "plain.slk"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        int32_t row = 6;
        for (int i = 0; i < lines; ++i, ++row) {
            file.write(QStringLiteral("C;Y%1;X2;K\"03/15/26\"\nF;SM7;Y%1;X2\n").arg(row).toUtf8());
            file.write(QStringLiteral("C;Y%1;X3;K\"Office supplies for the front desk\"\nF;SM7;Y%1;X3\n")
                           .arg(row)
                           .toUtf8());
            for (int c = 0; c < kColumns - 2; ++c)
                file.write(
                    QStringLiteral("C;Y%1;X%2;K3703.68\nF;SM7;Y%1;X%2\n").arg(row).arg(4 + c).toUtf8());
        }
    }
}
BENCHMARK(BM_PlainSylk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The outside anchor: openpyxl's write-only workbook with the same cells, timed around the child process.
void BM_OpenpyxlAnchor(benchmark::State& state) {
    const QString script = QStringLiteral(
        "import sys\n"
        "from openpyxl import Workbook\n"
        "n = int(sys.argv[1]); wb = Workbook(write_only=True); ws = wb.create_sheet()\n"
        "for i in range(n):\n"
        "    ws.append([None, '03/15/26', 'Office supplies for the front desk', 3703.68, 3703.68, 3703.68])\n"
        "    if (i + 1) % 100 == 0:\n"
        "        ws.append([None, None, None, '=ROUND(SUM(D1:D100),5)'])\n"
        "wb.save(sys.argv[2])\n");
    QTemporaryDir dir;
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), script, QString::number(state.range(0)), target(dir, "anchor.xlsx")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("openpyxl is not installed for /usr/bin/python3");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_OpenpyxlAnchor)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    CQ_Init();
    SetDocumentOpener([](const QUrl&) { return true; }); // the workbooks are written, not shown
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
