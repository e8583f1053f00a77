// A register of 1,000, 10,000 and 50,000 lines printed by the list printer to PDF through the engine (the
// report printer, its formatter and the device printer, every page in one run), against a plain QPdfWriter
// loop drawing the same cells in the same font (the floor). Goal: within 2x of the floor, linear in the
// lines. Also the register printed through the print view, as the program prints it (goal: within 1.5x
// of the list printer writing the PDF directly).

#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/listprint/ListPrinter.h"
#include "printing/ui/ListPrintHostUI.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int16_t kRegisterList = 15530;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QStringList registerLine(int64_t i) {
    return {QStringLiteral("12/%1/2027").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
            QString::number(1000 + i),
            QStringLiteral("Office Supply Co %1").arg(i % 97),
            QStringLiteral("Supplies"),
            QStringLiteral("Paper and toner"),
            QString::number(double(i % 997) / 100, 'f', 2),
            QStringLiteral("X"),
            QString::number(double(i * 37 % 1000000) / 100, 'f', 2)};
}

// The register's lines as the list printer asks for them.
PListProc registerProc(int64_t lines) {
    return [lines](int16_t mode, int32_t index, PListItemAttr* attr) -> PListText {
        if (mode == kPListMsgOpening)
            return PListJoin({QStringLiteral("Checking register")});
        if (mode != kPListMsgLine || index >= lines)
            return std::nullopt;
        attr->formatRef = 101;
        return PListJoin(registerLine(index));
    };
}

void BM_FloorQPdfWriter(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("floor.pdf"));
    // Letter at 300 dpi with half-inch margins and 9-point lines 13.5 points apart, as the list prints.
    const double dpp = 300.0 / 72;
    const double x0 = 36 * dpp, y0 = 72 * dpp, line = 13.5 * dpp, bottom = (792 - 72) * dpp;
    const double widths[8] = {10, 6, 20, 12, 12, 10, 3, 11};
    for (auto _ : state) {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        pdf.setPageMargins(QMarginsF());
        QPainter painter(&pdf);
        QFont font(QStringLiteral("Helvetica"));
        font.setPointSizeF(9 * dpp / (pdf.logicalDpiY() / 72.0));
        painter.setFont(font);
        double y = y0;
        for (int64_t i = 0; i < state.range(0); ++i) {
            if (y + line > bottom) {
                pdf.newPage();
                y = y0;
            }
            const QStringList cells = registerLine(i);
            double x = x0;
            for (int c = 0; c < 8; ++c) {
                const double w = widths[c] * 7 * dpp;
                painter.drawText(QRectF(x, y, w, line), Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
                x += w + 7 * dpp;
            }
            y += line;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListPrintToPdf(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("register.pdf"));
    const int64_t lines = state.range(0);
    const PListProc proc = registerProc(lines);
    for (auto _ : state) {
        if (!PListResPrint(kRegisterList, proc, kPListAllLines, 13, QString(),
                           PListDestination{PListDestKind::Pdf, path})) {
            state.SkipWithError("the list did not print");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// The print panel of the program answering "saved as PDF" at once.
class SavingPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        return view.writePdf(path) ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
    }
    PrintPanelChoice chooseDevice(PrintEngineView&, QObject*) override {
        PrintPanelChoice choice;
        choice.disposition = PrintDisposition::SavedPdf;
        choice.pdfPath = path;
        return choice;
    }
    QString path;
};

// The same register printed as the program prints it: the list job runs through the print view (its
// panel, stored setup and end notice) with the panel saving the PDF.
void BM_ListPrintThroughTheView(benchmark::State& state) {
    SavingPanel panel;
    panel.path = folder().filePath(QStringLiteral("register-view.pdf"));
    SetPrintPanel(&panel);
    QtListPrintHost host;
    PListSetPrintHost(&host);
    const int64_t lines = state.range(0);
    const PListProc proc = registerProc(lines);
    for (auto _ : state) {
        if (!PListResPrint(kRegisterList, proc, kPListAllLines, 13, QStringLiteral("Checking"))) {
            state.SkipWithError("the list did not print");
            break;
        }
    }
    PListSetPrintHost(nullptr);
    SetPrintPanel(nullptr);
    state.SetItemsProcessed(state.iterations() * lines);
}

} // namespace

BENCHMARK(BM_FloorQPdfWriter)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPrintToPdf)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPrintThroughTheView)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InitTFPrintMgr();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
