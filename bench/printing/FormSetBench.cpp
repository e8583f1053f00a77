// A set of 100 and of 1,000 forms printed in one job onto a PDF in one pass: voucher checks of ten detail
// lines on the continuous voucher layout, and service invoices of twenty lines each. Goal: linear in
// forms (1,000 within 12x of 100). The record-building benchmarks make the same print records without
// printing them; goal: under a tenth of the job.

#include "printing/checks/PrintModule.h"
#include "printing/engine/DevPrinter.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/layouts/CheckLayouts.h"
#include "printing/layouts/InvoiceForms.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The folder is made on the first call and removed at exit. Later calls share it, so each pass
// replaces the same set.pdf.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Run by onePass ahead of its timed loop, so each benchmark starts with a new in-memory store and
// its own saved setups. PR_Init comes first because the following steps use gPrintMgr.
void setUp() {
    PR_Init();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    RegisterPrinterKinds();
    RegisterDevPrinter();
    RegisterCheckLayouts();
    RegisterInvoiceForms();
    PageFormat letter;
    // Zero margins here agree with the zero margins of the PDF page in onePass.
    letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
    gPrintMgr->nsPrintInfo = letter;
    CheckPrinter voucher;
    voucher.DefaultSetup();
    voucher.subDoc = 2;
    voucher.SaveToCFG(kPrinterNumChecks);
    InvoicePrinter service;
    service.DefaultSetup();
    // The same subDoc goes into the header in printInvoices; change both together.
    service.subDoc = 2;
    service.subSubDoc = kPaperBlankLines;
    service.SaveToCFG(kPrinterNumInvoices);
}

// The records of one check and its lines, in fresh pools as check printing makes them.
struct CheckRecords {
    CHECK1_INFO check;
    std::vector<CHECK_DETAIL> lines;
};
// n varies the payee and the amount: n = 5 gives "Payee 5" and 105 dollars. The offset is carried
// from one AddAt to the next within a pool, so each new pool needs its own, starting at 0.
CheckRecords checkRecords(int n) {
    CheckRecords r;
    r.check.tag = kTagCheck;
    r.check.data = std::make_shared<PrintTextBuffer>(1000);
    uint16_t offset = 0;
    r.check.date = PR_DATE{15, 3, 126};
    r.check.amt.dollars = uint32_t(100 + n);
    r.check.payee = AddAt("Payee " + std::to_string(n), *r.check.data, &offset);
    r.check.memo = AddAt(std::string_view("Monthly"), *r.check.data, &offset);
    r.check.acctname = AddAt(std::string_view("Operating"), *r.check.data, &offset);
    for (int i = 0; i < 10; ++i) {
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements. The texts stay put when that happens, as the record holds its pool by shared
        // pointer.
        CHECK_DETAIL& line = r.lines.emplace_back();
        line.tag = kTagCheckDetail;
        line.data = std::make_shared<PrintTextBuffer>(300);
        uint16_t at = 0;
        line.cols = {AddAt("Bill " + std::to_string(i), *line.data, &at),
                     AddAt(std::string_view("Supplies"), *line.data, &at)};
        line.amt.dollars = uint32_t(10 + i);
    }
    return r;
}

struct InvoiceRecords {
    INVOICE1_INFO header;
    std::vector<LINE_ITEM> lines;
};
// Built like a check: n = 5 gives invoice number "1005" and a total of 205 dollars, followed by
// twenty lines of 1 at 10 dollars. Only the first bill-to entry is filled.
InvoiceRecords invoiceRecords(int n) {
    InvoiceRecords r;
    r.header.tag = kTagInvoice;
    r.header.data = std::make_shared<PrintTextBuffer>(1000);
    uint16_t offset = 0;
    r.header.date = PR_DATE{15, 3, 126};
    r.header.total.dollars = uint32_t(200 + n);
    r.header.InvNum = AddAt(std::to_string(1000 + n), *r.header.data, &offset);
    r.header.billTo[0] = AddAt(std::string_view("Harbour Cafe"), *r.header.data, &offset);
    for (int i = 0; i < 20; ++i) {
        LINE_ITEM& line = r.lines.emplace_back();
        line.tag = kTagLineItem;
        line.data = std::make_shared<PrintTextBuffer>(500);
        uint16_t at = 0;
        line.desc = AddAt("Line " + std::to_string(i), *line.data, &at);
        line.qty.dollars = 1;
        line.unitPrice.dollars = 10;
        line.lineTotal.dollars = 10;
    }
    return r;
}

// A start result other than 0 means there is no job, so nothing is ended. Once started, the job is
// always ended, with ok telling whether each form printed.
void printChecks(int count) {
    NAMED_FORM_INFO header;
    header.tag = kTagCheck;
    if (PR_StartPrintJob(kPrinterNumChecks, &header, false) != 0)
        return;
    bool ok = true;
    for (int n = 0; n < count && ok; ++n) {
        // Records are made inside the job and dropped after their check, so memory does not grow
        // with count and the job's time includes building them. BM_CheckRecords measures that
        // share alone.
        CheckRecords r = checkRecords(n);
        ok = PR_PrintForm(&r.check, kStampNone) == 1;
        // After a failure the && skips the remaining lines, and the outer loop then stops before
        // the next check.
        for (CHECK_DETAIL& line : r.lines)
            ok = ok && PR_PrintForm(&line, kStampNone) == 1;
    }
    PR_EndPrintJob(ok, nullptr);
}

void printInvoices(int count) {
    NAMED_FORM_INFO header;
    header.tag = kTagInvoice;
    header.subDoc = 2;
    if (PR_StartPrintJob(kPrinterNumInvoices, &header, false) != 0)
        return;
    bool ok = true;
    for (int n = 0; n < count && ok; ++n) {
        InvoiceRecords r = invoiceRecords(n);
        ok = PR_PrintForm(&r.header, kStampNone) == 1;
        for (LINE_ITEM& line : r.lines)
            ok = ok && PR_PrintForm(&line, kStampNone) == 1;
    }
    PR_EndPrintJob(ok, nullptr);
}

// Times a whole job per iteration, including creating the PDF and finishing it. The locals go in
// reverse order: the scope lets go of the painter, the painter ends, then the writer is destroyed.
void onePass(benchmark::State& state, void (*print)(int)) {
    setUp();
    for (auto _ : state) {
        QPdfWriter pdf(folder().filePath(QStringLiteral("set.pdf")));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        // Turns points into device dots: 72 points become 300. The 300 must equal the resolution
        // set above.
        painter.scale(300.0 / 72, 300.0 / 72);
        DrawFocusScope scope(painter);
        print(int(state.range(0)));
    }
    // An inverted rate is time per form: 100 forms in 0.5 seconds show as 5 ms. Linear growth
    // keeps this figure about equal for 100 and 1,000 forms.
    state.counters["per_form"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CheckSet(benchmark::State& state) {
    onePass(state, printChecks);
}
void BM_InvoiceSet(benchmark::State& state) {
    onePass(state, printInvoices);
}
// No setUp and no job, only the records. DoNotOptimize keeps the compiler from dropping results
// that are never read.
void BM_CheckRecords(benchmark::State& state) {
    for (auto _ : state)
        for (int n = 0; n < state.range(0); ++n)
            benchmark::DoNotOptimize(checkRecords(n));
}
void BM_InvoiceRecords(benchmark::State& state) {
    for (auto _ : state)
        for (int n = 0; n < state.range(0); ++n)
            benchmark::DoNotOptimize(invoiceRecords(n));
}

// One iteration each, so a figure is a single sample of a whole job; the record benchmarks below
// let the library choose their count.
BENCHMARK(BM_CheckSet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InvoiceSet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CheckRecords)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceRecords)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before the application object is constructed, since the platform is chosen there; a
    // value already in the environment wins. PR_Init is not called here because setUp does it for
    // each job benchmark.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
