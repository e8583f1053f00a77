// A page of 500 graphics (printed fields, a line-item table of 8 columns, boxes and ovals) on the
// designer's canvas: a 100-step mouse drag of one box at zoom 1 and 4, each step delivered as a mouse move
// and painted, with a hit test under the mouse; against drawing the whole page once offscreen with the
// renderer. Goal: a step well under a tenth of the whole page's offscreen draw, because a step repaints
// only the old and the new drawing bounds.

#include "designer/SKTDrawDocument.h"
#include "designer/SKTRenderingView.h"
#include "designer/SKTShapes.h"
#include "designer/ui/CanvasView.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

using namespace designer;

std::unique_ptr<SKTDrawDocument> Page() {
    auto doc = std::make_unique<SKTDrawDocument>(kInvoice);
    int columns = 0;
    for (const DataFieldPtr& f : std::vector<DataFieldPtr>(doc->formFields())) {
        const bool column = f->sectionNumber() == 2 || f->sectionNumber() == 3;
        if (f->neverPrint() || (column && columns >= 8))
            continue;
        columns += column ? 1 : 0;
        f->setPrint(true);
    }
    // Spread over the page as a user lays fields out; the boxes fill the rows above them.
    int n = 0;
    for (const GraphicPtr& g : doc->graphics())
        if (g->className() == QLatin1String("PrintedField")) {
            g->setBounds(QRectF(10 + (n % 5) * 120, 420 + (n / 5) * 36, 110, 32));
            ++n;
        } else {
            g->setBounds(QRectF(10, 660, 590, 120));
        }
    for (int i = 0; int(doc->graphics().size()) < 500; ++i) {
        GraphicPtr g =
            i % 2 ? GraphicPtr(std::make_shared<SKTCircle>()) : GraphicPtr(std::make_shared<SKTRectangle>());
        g->setBounds(QRectF(10 + (i % 30) * 20, 10 + (i / 30) * 26, 16, 20));
        doc->insertGraphic(g, int(doc->graphics().size()));
    }
    return doc;
}

void Move(QWidget* w, QPointF p, Qt::MouseButtons buttons) {
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_DragStep(benchmark::State& state) {
    const double zoom = double(state.range(0));
    std::unique_ptr<SKTDrawDocument> doc = Page();
    SKTGraphicView canvas(*doc);
    canvas.setZoom(zoom);
    canvas.show();
    QApplication::processEvents();
    auto dragged = std::make_shared<SKTRectangle>();
    dragged->setBounds(QRectF(100, 300, 60, 40));
    doc->insertGraphic(dragged, 0);
    QApplication::processEvents();
    const QPointF start = QPointF(130, 320) * zoom;
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, start, canvas.mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &press);
        for (int i = 1; i <= 100; ++i) {
            const QPointF p = start + QPointF(i * 2, i) * zoom;
            Move(&canvas, p, Qt::LeftButton);
            if (state.range(1))
                benchmark::DoNotOptimize(canvas.graphicUnderPoint(p / zoom));
            QApplication::processEvents();
        }
        QMouseEvent release(QEvent::MouseButtonRelease, start + QPointF(200, 100) * zoom,
                            canvas.mapToGlobal(start + QPointF(200, 100) * zoom), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &release);
        doc->undoManager().undo();
        QApplication::processEvents();
    }
    // One iteration is the whole drag: a step is a hundredth of it.
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_DragStep)->Args({1, 1})->Args({4, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);

void BM_WholePageOffscreen(benchmark::State& state) {
    const double zoom = double(state.range(0));
    std::unique_ptr<SKTDrawDocument> doc = Page();
    SKTRenderingView view(QRectF(QPointF(0, 0), doc->documentSize()), doc->graphics());
    for (auto _ : state)
        benchmark::DoNotOptimize(view.render(zoom));
}
BENCHMARK(BM_WholePageOffscreen)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
