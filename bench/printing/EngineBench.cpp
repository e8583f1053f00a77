// 100,000 text cells of ten fonts through LowRect onto a PDF page stream, against the same texts drawn
// with QPainter::drawText and measured with QFontMetricsF (the floor); and the same cells while the page
// is not the one output (the dry passes of page-by-page jobs). Goals: within 1.5x of the floor; dry at most
// 1/20 of the drawn cost.

#include "printing/engine/DrawContext.h"
#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintMgr.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCells = 100000;
constexpr int kFonts = 10;

// Opens no device: both overrides just report success, and the drawing lands on the painter that
// DrawFocusScope is given in cells. At 72 elements per inch the cell rectangles are in points,
// matching the scaled painter of PdfPage.
class PdfLowPrinter : public LowDCPrinter {
public:
    PdfLowPrinter() { SetElementsPerInch(72, 72); }
    bool LowOpen(bool, bool) override { return true; }
    bool LowClose(PR_CLOSE_TYPE, bool) override { return true; }
};

// Built before the timed loops so that formatting the numbers is not measured. 37 shares no factor
// with 100000, so the texts are all different: i = 1 gives "37.00 Office supplies", i = 2703 gives
// "11.00 Office supplies".
std::vector<QByteArray> texts() {
    std::vector<QByteArray> out;
    out.reserve(kCells);
    for (int i = 0; i < kCells; ++i)
        out.push_back(QByteArray::number(i * 37 % 100000) + ".00 Office supplies");
    return out;
}

// Needs PR_Init and the font manager's JobStart to have run. The QFonts are read back from the
// installed ids, so the floor draws with the fonts the engine activated. Heights run from 8 to 17,
// which keeps the ten fonts distinct.
struct Fonts {
    Fonts() {
        const char* faces[] = {"Helvetica", "Times", "Courier"};
        for (int i = 0; i < kFonts; ++i) {
            PRLOGFONT d;
            d.lfHeight = 8 + i;
            d.lfWeight = i % 2;
            d.setFaceName(QString::fromLatin1(faces[i % 3]));
            ids[size_t(i)] = gPrintMgr->fontManager->InstallFont(d, std::nullopt, PR_BLACK, false);
            qfonts[size_t(i)] = gPrintMgr->fontManager->ActivateFont(ids[size_t(i)])->font;
        }
    }
    std::array<uint16_t, kFonts> ids{};
    std::array<QFont, kFonts> qfonts;
};

// A page stream of a PDF in memory, 72 units to the inch.
struct PdfPage {
    PdfPage() : writer(&buffer) {
        buffer.open(QIODevice::WriteOnly);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        painter.begin(&writer);
        painter.scale(writer.resolution() / 72.0, writer.resolution() / 72.0);
    }
    // Ending the painter here finishes the PDF while writer and buffer still exist; members are
    // destroyed only after this body, in reverse order of declaration.
    ~PdfPage() { painter.end(); }
    QBuffer buffer;
    QPdfWriter writer;
    QPainter painter;
};

void cells(benchmark::State& state, bool currentPage) {
    const std::vector<QByteArray> t = texts();
    Fonts f;
    PdfLowPrinter low;
    // This flag alone separates the drawn run from the dry one. It is global, so it is set back to
    // true after the loop for whatever runs next.
    gPrintMgr->printCurrentPage = currentPage;
    for (auto _ : state) {
        PdfPage page;
        DrawFocusScope scope(page.painter);
        for (int i = 0; i < kCells; ++i) {
            // Sixty rows of 12 points, tops from 24 to 732, then over again: cell 60 lands on cell
            // 0. All cells stay on one Letter page and no page change is timed.
            const int32_t y = (i % 60) * 12 + 24;
            benchmark::DoNotOptimize(low.LowRect(0, {36, y, 300, y + 12}, t[size_t(i)].constData(),
                                                 int32_t(t[size_t(i)].size()), kJustRight,
                                                 f.ids[size_t(i % kFonts)], kBorderNone, NO_COLOR));
        }
    }
    gPrintMgr->printCurrentPage = true;
    state.SetItemsProcessed(state.iterations() * kCells);
}

void BM_LowRectCells(benchmark::State& state) {
    cells(state, true);
}

void BM_LowRectCellsDry(benchmark::State& state) {
    cells(state, false);
}

void BM_PlainDrawTextFloor(benchmark::State& state) {
    const std::vector<QByteArray> t = texts();
    Fonts f;
    std::vector<QFontMetricsF> metrics;
    for (const QFont& q : f.qfonts)
        metrics.emplace_back(q);
    for (auto _ : state) {
        PdfPage page;
        for (int i = 0; i < kCells; ++i) {
            const QString s = QString::fromUtf8(t[size_t(i)]);
            const QFontMetricsF& m = metrics[size_t(i % kFonts)];
            const double w = m.horizontalAdvance(s);
            const int32_t y = (i % 60) * 12 + 24;
            page.painter.setFont(f.qfonts[size_t(i % kFonts)]);
            // drawText takes the left end of the baseline, so the measured width is subtracted to
            // end the text at x = 336 (a width of 100 starts at 236) and the ascent is added to
            // the row's top.
            page.painter.drawText(QPointF(336 - w, y + m.ascent()), s);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

BENCHMARK(BM_PlainDrawTextFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowRectCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowRectCellsDry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede QGuiApplication, which picks its platform when constructed. The 0 keeps a value
    // already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    PR_Init();
    gPrintMgr->fontManager->JobStart();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
