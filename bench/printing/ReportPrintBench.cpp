// A report of 1,000 and 10,000 rows (about 20 and 200 pages) printed to PDF through the device printer the
// way the print view runs a job: one counting pass, then the whole job again for every page, only that
// page drawn. The floor is the same report drawn in one pass with the page range open. Goal: a dry page
// costs at most a tenth of a drawn page, so the 200-page job stays within 12x of the floor; the counters
// report the cost per page and how it grows (the page loop is quadratic by design).

#include "printing/engine/DevPrinter.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/PrinterKinds.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportManager.h"
#include "reports/output/RepViewPrint.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchView : public PrintViewEngine {
public:
    void postDelayedPrintAlert(int) override {}
    void discardOutput() override {}
};

struct BenchReport {
    ReportDefType def;
    Report r;
    uint16_t labels = 0;

    explicit BenchReport(int rows) {
        RptMgrAllocReportEssentials(&def);
        def.tree->format = def.format.get();
        def.tree->report = &def;
        r.hReport = &def;
        r.pTree = def.tree.get();
        r.bUnstable = false;
        r.totSubTitleRows = 1;
        ReportFormatSetDefaultHeader(*def.format, QStringLiteral("Lakeside Supply"));
        def.format->texts[ReportFormat::kTitleText] = QStringLiteral("Transaction Detail");
        SetDefaultFonts(*def.format);
        BuildFonts(r.fonts, *def.format);
        r.rowHeaders = 1;
        addCol(kEntryHeading, -1, 160, "Account");
        for (int c = 0; c < 4; ++c)
            addCol(kEntryData, c, 80, "Amount");
        r.numColsData = 4;
        for (int i = 0; i < rows; ++i) {
            RowEntry e;
            e.kind = kEntryData;
            e.dataIndex = i;
            e.height = e.fontHeight = 14;
            e.label = def.tree->strings->AddString(&labels, ("Line " + std::to_string(i)).c_str());
            r.hVRows.push_back(i);
            r.rows.push_back(e);
            for (int c = 0; c < 4; ++c)
                def.cells.push_back(
                    CellType{Double2Bal(double(i * 37 % 100000) / 100 + c, kBalDollar, false)});
        }
        r.numVRows = rows;
        r.wtTotal = 480;
    }
    ~BenchReport() { DestroyFonts(r.fonts); }
    void addCol(int32_t kind, int32_t index, int16_t width, const char* title) {
        ColEntry c;
        c.kind = kind;
        c.dataIndex = index;
        c.shown = 1;
        c.width = c.dataWidth = width;
        c.titles[0] = def.tree->strings->AddString(&labels, title);
        r.cols.push_back(c);
    }
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void setUp() {
    PR_Init();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    RegisterPrinterKinds();
    RegisterDevPrinter();
    PageFormat letter;
    letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
    gPrintMgr->nsPrintInfo = letter;
}

std::unique_ptr<QPdfWriter> writer(const QString& name) {
    auto w = std::make_unique<QPdfWriter>(folder().filePath(name));
    w->setResolution(300);
    w->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    return w;
}

void BM_OnePassFloor(benchmark::State& state) {
    setUp();
    BenchReport report(int(state.range(0)));
    for (auto _ : state) {
        auto pdf = writer(QStringLiteral("floor.pdf"));
        QPainter painter(pdf.get());
        painter.scale(300.0 / 72, 300.0 / 72);
        DrawFocusScope scope(painter);
        RepViewPrint(&report.r);
    }
}

void BM_PageByPage(benchmark::State& state) {
    setUp();
    BenchReport report(int(state.range(0)));
    BenchView view;
    int pages = 0;
    for (auto _ : state) {
        gPrintMgr->printView = &view;
        gPrintMgr->countPagesOnly = true;
        RepViewPrint(&report.r);
        gPrintMgr->countPagesOnly = false;
        pages = gPrintMgr->totalPageRange;
        auto pdf = writer(QStringLiteral("pages.pdf"));
        QPainter painter(pdf.get());
        painter.scale(300.0 / 72, 300.0 / 72);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                pdf->newPage();
            view.mPageNumber = p;
            DrawFocusScope scope(painter);
            RepViewPrint(&report.r);
        }
        gPrintMgr->printView = nullptr;
    }
    state.counters["pages"] = pages;
    state.counters["per_page"] =
        benchmark::Counter(double(pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_OnePassFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageByPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
