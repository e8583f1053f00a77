// Voucher checks of six detail lines each, 50, 200 and 500 of them (one check per page), printed to PDF
// through the device printer the way the print view runs a job: one counting pass, then the whole job
// again for every page, only that page drawn. The floor is the same checks drawn in one pass. Goal: a dry
// check costs at most a tenth of a drawn one; the counters report the cost per check and how it grows
// (the page loop is quadratic by design).

#include "printing/engine/DevPrinter.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/layouts/CheckForms.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

class BenchView : public PrintViewEngine {
public:
    void postDelayedPrintAlert(int) override {}
    void discardOutput() override {}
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
    RegisterCheckForms();
    PageFormat letter;
    letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
    gPrintMgr->nsPrintInfo = letter;
    CheckPrinter voucher;
    voucher.DefaultSetup();
    voucher.subDoc = 5;
    voucher.SaveToCFG(kPrinterNumChecks);
}

void printChecks(int count) {
    NAMED_FORM_INFO header;
    header.tag = kTagCheck;
    if (PR_StartPrintJob(kPrinterNumChecks, &header, false) != 0)
        return;
    bool ok = true;
    for (int n = 0; n < count && ok; ++n) {
        auto data = std::make_shared<PrintTextBuffer>();
        CHECK1_INFO check;
        check.tag = kTagCheck;
        check.data = data;
        check.seqno = 1000 + n;
        check.date = PR_DATE{15, 3, 126};
        check.amt.dollars = uint32_t(100 + n);
        check.payee = data->add("Payee " + std::to_string(n));
        check.memo = data->add(std::string_view("Monthly"));
        check.acctname = data->add(std::string_view("Operating"));
        ok = PR_PrintForm(&check, kStampNone) == 1;
        for (int i = 0; i < 6 && ok; ++i) {
            CHECK_DETAIL line;
            line.tag = kTagCheckDetail;
            line.data = data;
            line.cols = {data->add("Bill " + std::to_string(i)), data->add(std::string_view("Supplies"))};
            line.amt.dollars = uint32_t(10 + i);
            ok = PR_PrintForm(&line, kStampNone) == 1;
        }
    }
    PR_EndPrintJob(ok, nullptr);
}

std::unique_ptr<QPdfWriter> writer(const QString& name) {
    auto w = std::make_unique<QPdfWriter>(folder().filePath(name));
    w->setResolution(300);
    w->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    return w;
}

void BM_OnePassFloor(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        auto pdf = writer(QStringLiteral("floor.pdf"));
        QPainter painter(pdf.get());
        painter.scale(300.0 / 72, 300.0 / 72);
        DrawFocusScope scope(painter);
        printChecks(int(state.range(0)));
    }
}

void BM_PageByPage(benchmark::State& state) {
    setUp();
    const int checks = int(state.range(0));
    BenchView view;
    int pages = 0;
    for (auto _ : state) {
        gPrintMgr->printView = &view;
        gPrintMgr->countPagesOnly = true;
        printChecks(checks);
        gPrintMgr->countPagesOnly = false;
        pages = gPrintMgr->totalPageRange;
        auto pdf = writer(QStringLiteral("pages.pdf"));
        QPainter painter(pdf.get());
        painter.scale(300.0 / 72, 300.0 / 72);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                pdf->newPage();
            view.mPageNumber = p;
            gPrintMgr->printNthFormPage = p;
            DrawFocusScope scope(painter);
            printChecks(checks);
        }
        gPrintMgr->printView = nullptr;
    }
    state.counters["pages"] = pages;
    state.counters["per_check"] =
        benchmark::Counter(double(checks) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_OnePassFloor)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageByPage)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
