// The print engine view's page loop with a fake engine job that lays out N pages and draws only the page
// asked for, at 10, 100 and 1,000 pages: the loop reruns the job per page, so the cost of the layout part
// grows with the square of the page count while the drawing grows linearly. The counters report the time
// per page, for the engines that join the view later.

#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Lays out `pages` pages of 50 lines each (the cost every run pays) and draws the asked page's lines.
struct LayoutJob {
    int pages = 10;
    double sink = 0;
    void operator()() {
        if (gPrintMgr->countPagesOnly) {
            gPrintMgr->totalPageRange = pages;
            return;
        }
        const int asked = gPrintMgr->printView->mPageNumber;
        for (int p = 0; p < pages; ++p)
            for (int line = 0; line < 50; ++line) {
                sink += p * 0.5 + line; // the layout of every line of the job
                if (p == asked)
                    if (DrawContext* c = CurrentDrawContext(); c && c->painter)
                        c->painter->drawText(QPointF(72, 72 + line * 13),
                                             QStringLiteral("Line %1").arg(line));
            }
    }
};

void BM_ViewPageLoop(benchmark::State& state) {
    InitTFPrintMgr();
    QTemporaryDir dir;
    LayoutJob job;
    job.pages = int(state.range(0));
    for (auto _ : state) {
        auto view = PrintEngineView::create(7);
        view->setWork([&job] { job(); });
        view->writePdf(dir.filePath(QStringLiteral("loop.pdf")));
    }
    state.counters["pages"] = job.pages;
    state.counters["per_page"] =
        benchmark::Counter(double(job.pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ViewPageLoop)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
