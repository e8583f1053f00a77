// The drawn list at 1,000, 10,000 and 100,000 items: drawing one screenful, and inserting items before the
// selection one by one. Neither should grow with the item count (the complexity fit shows it).

#include "forms/ListObj.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Answers the list with fixed values, visible and in the key window, and drops redraw and focus
// requests, so the timings leave out the work of a real widget.
class NullView : public ListObjView {
public:
    bool isHidden() const override { return false; }
    void setHidden(bool) override {}
    void setNeedsDisplay(const QRectF&) override {}
    bool isWindowKey() const override { return true; }
    void makeFirstResponder() override {}
    void focusRingNeedsDisplay() override {}
};

class NullBar : public ListScrollBar {
public:
    void setRange(int32_t, int32_t, int32_t) override {}
    void setPosition(int32_t) override {}
    QRectF frame() const override { return QRectF(0, 0, 15, 0); }
    void setFrame(const QRectF&) override {}
    void setVisible(bool) override {}
    double scrollerWidth() const override { return 15; }
    void close() override {}
};

// The list is given a plain pointer to `view`, so the caller declares the view first and it
// outlives the list.
std::unique_ptr<ListObj> makeList(int32_t items, NullView& view, ListProc proc) {
    ListObjCreate c;
    c.listRect = QRectF(0, 0, 400, 600);
    c.totalItems = items;
    c.style = kListVisible | kListHiliteSelection | kListAlwaysHilite;
    c.view = &view;
    c.proc = std::move(proc);
    c.lineType = 2;
    c.scrollBar = [](TFWindowRef, uint32_t) { return std::make_unique<NullBar>(); };
    return std::make_unique<ListObj>(c);
}

void BM_DrawScreenful(benchmark::State& state) {
    const auto items = static_cast<int32_t>(state.range(0));
    NullView view;
    // The image has the size of `listRect`, 400 by 600, so the area to draw stays one screenful at
    // every item count.
    QImage image(400, 600, QImage::Format_ARGB32_Premultiplied);
    // Each item draws its number, as a client would.
    auto list = makeList(items, view, [](ListObj*, int16_t m, FormWord a, FormWord, FormWord) -> FormWord {
        // For this message `a` carries the address of the draw helper, passed as an integer word.
        if (m == kListDrawItem) {
            const auto* h = reinterpret_cast<const ListObjDrawHelper*>(a);
            if (h->draw)
                if (DrawContext* context = CurrentDrawContext())
                    context->painter->drawText(h->lineRect, QString::number(h->element));
        }
        return 0;
    });
    ListSelectItem(*list, items / 2);
    for (auto _ : state) {
        QPainter painter(&image);
        // Declared after the painter, so it is destroyed first and the drawing focus ends while
        // the painter still exists.
        DrawFocusScope scope(painter);
        ListDraw(*list, QRectF(), true);
    }
    state.SetComplexityN(items);
}

void BM_ItemAddedBeforeTheSelection(benchmark::State& state) {
    const auto items = static_cast<int32_t>(state.range(0));
    NullView view;
    for (auto _ : state) {
        // The insertions change the list, so each iteration starts from a new one; building it
        // grows with `items` and is kept out of the timing.
        state.PauseTiming();
        auto list = makeList(items, view, [](ListObj*, int16_t, FormWord, FormWord, FormWord) { return 0; });
        ListSelectItem(*list, items / 2);
        state.ResumeTiming();
        // Positions wrap below a quarter of the starting count, ahead of the selection at half:
        // with 1,000 items they run 0 to 249 four times, and the selection starts at 500. Fewer
        // than 4 items would make the divisor zero. One iteration times all 1,000 insertions.
        for (int k = 0; k < 1000; ++k)
            ListObjItemAdded(*list, k % (items / 4), 1, false);
        benchmark::DoNotOptimize(list->selection);
    }
    state.SetComplexityN(items);
}

} // namespace

// Runs 1,000, 10,000 and 100,000 items and fits the times to a constant; a large RMS in the report
// means the time varies with the count.
BENCHMARK(BM_DrawScreenful)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::o1);
BENCHMARK(BM_ItemAddedBeforeTheSelection)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::o1);

int main(int argc, char** argv) {
    // Drawing text with QPainter needs the application object, so it is made before any benchmark
    // runs.
    QGuiApplication app(argc, argv);
    CQ_Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
