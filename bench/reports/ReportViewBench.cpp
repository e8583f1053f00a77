// A transaction report of 10,000 and 100,000 lines (a generated tree of the transaction dictionary's
// shape: accounts of 100 lines each, five columns): the first refresh (populate, recalculate, build,
// format, lay out), then 100 Page Downs each with a paint of a 1000 x 800 view into an image, against
// drawing the same visible rows' texts with QPainter::drawText (the floor). Goals: the first refresh grows
// at most linearly; the cost per page at 100,000 lines within 1.5x of that at 10,000 and within 3x of the
// floor; no populate, rebuild or format during paging (counted, reported as counters).

#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "reports/LongReport.h"
#include "reports/engine/ReportManager.h"
#include "reports/output/ReportScreen.h"
#include "reports/output/ReportView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using benchreports::LongReport;

void BM_FirstRefresh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto report = std::make_unique<LongReport>(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(report->refresh());
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRefresh)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PageDownAndPaint(benchmark::State& state) {
    LongReport report(int(state.range(0)));
    report.refresh();
    QImage image(1000, 800, QImage::Format_ARGB32);
    const RefreshCounters before = ReportRefreshCounters();
    report.populates = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        if (report.r.firstRow >= report.r.lastScrollRow)
            RepVScrollProc(&report.r, kPartValue, 0);
        HandleKey(&report.r, kKeyPageDown, false);
        QPainter painter(&image);
        DrawFocusScope focus(painter);
        ScreenReportPaint(&report.r);
        ++pages;
    }
    state.SetItemsProcessed(pages);
    state.counters["populates"] = report.populates;
    state.counters["rebuilds"] = ReportRefreshCounters().rebuilds - before.rebuilds;
    state.counters["formats"] = ReportRefreshCounters().formats - before.formats;
}
BENCHMARK(BM_PageDownAndPaint)->Arg(10000)->Arg(100000)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The floor: the same number of visible rows' texts drawn with QPainter.
void BM_PlainDrawTextFloor(benchmark::State& state) {
    LongReport report(10000);
    report.refresh();
    const int rows = report.r.lastRow - report.r.firstRow + 1;
    QImage image(1000, 800, QImage::Format_ARGB32);
    const QFont font = CQ_fontWithPeloraID(report.r.fonts[ReportFormat::kTransLine].fontId).value_or(QFont());
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(font);
        for (int i = 0; i < rows; ++i) {
            const int y = 60 + i * 15;
            painter.drawText(QPointF(10, y), QStringLiteral("03/15/26"));
            painter.drawText(QPointF(140, y), QStringLiteral("Office supplies for the front desk"));
            for (int c = 0; c < 3; ++c)
                painter.drawText(QPointF(400 + c * 128, y), QStringLiteral("3,703.68"));
        }
    }
}
BENCHMARK(BM_PlainDrawTextFloor)->Iterations(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    CQ_Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
