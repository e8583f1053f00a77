// One product invoice of 500 and 2,000 line items (about 15 and 60 pages) printed to PDF: all pages drawn
// in one pass (the drawn cost per page), the counting pass alone (every page dry), and page by page the
// way the print view runs a job. Goal: a dry page costs at most a tenth of a drawn one. And a report of
// 10,000 rows printed to a text file through the report printer and DiskPrinter, against the same lines
// written with QFile (the floor; the report's file must hold its bytes). Goal: within 2x of the floor.

#include "printing/engine/DevPrinter.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/engine/ReportFormatter.h"
#include "printing/engine/ReportPrinter.h"
#include "printing/layouts/ProdInvoice.h"
#include "printing/listprint/TextFilePrinters.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

class BenchView : public PrintViewEngine {
public:
    void postDelayedPrintAlert(int) override {}
    void discardOutput() override {}
    // Drawn in one run, each page the job ends begins the next of the device.
    bool nextDevicePage() override { return device && device->newPage(); }
    QPagedPaintDevice* device = nullptr;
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
    RegisterReportPrinter();
    RegisterTextFilePrinters();
    RegisterProdInvoiceForm();
    PageFormat letter;
    letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
    gPrintMgr->nsPrintInfo = letter;
    InvoicePrinter setup;
    setup.DefaultSetup();
    setup.subDoc = 1;
    setup.subSubDoc = 3;
    setup.SaveToCFG(kPrinterNumInvoices);
}

void printInvoice(int lines) {
    NAMED_FORM_INFO info;
    info.tag = kTagInvoice;
    info.data = std::make_shared<PrintTextBuffer>();
    if (PR_StartPrintJob(kPrinterNumInvoices, &info, false) != 0)
        return;
    INVOICE1_INFO header;
    header.tag = kTagInvoice;
    header.data = std::make_shared<PrintTextBuffer>();
    header.InvNum = header.data->add(std::string_view("INV-1"));
    header.billTo = {header.data->add(std::string_view("Harbour Cafe")), kNoText, kNoText, kNoText, kNoText};
    header.POnum = header.data->add(std::string_view("PO-5"));
    header.total.dollars = 20000;
    bool ok = PR_PrintForm(&header, kStampNone) == 1;
    LINE_ITEM line;
    line.tag = kTagLineItem;
    for (int i = 0; i < lines && ok; ++i) {
        line.data = std::make_shared<PrintTextBuffer>(200);
        line.desc = line.data->add("Oak board " + std::to_string(i));
        line.code = line.data->add(std::string_view("OAK-1"));
        line.qty.dollars = 2;
        line.unitPrice.dollars = 5;
        line.lineTotal.dollars = 10;
        ok = PR_PrintForm(&line, kStampNone) == 1;
    }
    PR_EndPrintJob(ok, nullptr);
}

std::unique_ptr<QPdfWriter> writer(const QString& name) {
    auto w = std::make_unique<QPdfWriter>(folder().filePath(name));
    w->setResolution(300);
    w->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    return w;
}

int countPages(int lines) {
    BenchView view;
    gPrintMgr->printView = &view;
    gPrintMgr->countPagesOnly = true;
    printInvoice(lines);
    gPrintMgr->countPagesOnly = false;
    gPrintMgr->printView = nullptr;
    return gPrintMgr->totalPageRange;
}

void BM_ProductAllPagesDrawn(benchmark::State& state) {
    setUp();
    const int pages = countPages(int(state.range(0)));
    // Every page drawn onto the device, as one run of the print view draws them.
    BenchView view;
    view.mAllPagesInOneRun = true;
    for (auto _ : state) {
        auto pdf = writer(QStringLiteral("drawn.pdf"));
        view.device = pdf.get();
        gPrintMgr->printView = &view;
        QPainter painter(pdf.get());
        painter.scale(300.0 / 72, 300.0 / 72);
        DrawFocusScope scope(painter);
        printInvoice(int(state.range(0)));
        gPrintMgr->printView = nullptr;
    }
    state.counters["pages"] = pages;
    state.counters["per_page"] =
        benchmark::Counter(double(pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProductAllPagesDry(benchmark::State& state) {
    setUp();
    int pages = 0;
    for (auto _ : state)
        pages = countPages(int(state.range(0)));
    state.counters["pages"] = pages;
    state.counters["per_page"] =
        benchmark::Counter(double(pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProductPageByPage(benchmark::State& state) {
    setUp();
    const int lines = int(state.range(0));
    BenchView view;
    int pages = 0;
    for (auto _ : state) {
        pages = countPages(lines);
        gPrintMgr->printView = &view;
        auto pdf = writer(QStringLiteral("pages.pdf"));
        QPainter painter(pdf.get());
        painter.scale(300.0 / 72, 300.0 / 72);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                pdf->newPage();
            view.mPageNumber = p;
            gPrintMgr->printNthFormPage = p;
            DrawFocusScope scope(painter);
            printInvoice(lines);
        }
        gPrintMgr->printView = nullptr;
    }
    state.counters["pages"] = pages;
}

PR_VAL amount(int64_t cents) {
    PR_VAL v;
    v.dollars = uint32_t(cents / 100);
    v.fractions = uint32_t(cents % 100) * 1000;
    return v;
}

// The report's rows and amounts, and the page the text file shows of them: 60 lines, the label from
// the first column, the amount ending in column 134 (none for a zero), three line feeds after a page.
constexpr int kRowsPerPage = 60;
constexpr qsizetype kAmountEnd = 134;

int64_t rowCents(int64_t i) {
    return i * 37 % 100000;
}

// The same lines written with plain buffered writes: what the report's text file holds.
void writeFloorLines(QIODevice& out, int64_t rows) {
    for (int64_t i = 0; i < rows; ++i) {
        QByteArray row = "Office supplies " + QByteArray::number(i);
        if (const int64_t cents = rowCents(i); cents != 0) {
            const QByteArray amount = QByteArray::number(double(cents) / 100, 'f', 2);
            row = row.leftJustified(kAmountEnd - amount.size(), ' ') + amount;
        }
        const bool pageEnd = i % kRowsPerPage == kRowsPerPage - 1 || i == rows - 1;
        out.write(row + (pageEnd ? "\n\n\n" : "\n"));
    }
}

void BM_TextFloorQFile(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("floor.txt"));
    for (auto _ : state) {
        // Replaced as the report's file is: a truncated file is flushed on close by some file systems.
        QFile::remove(path);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        writeFloorLines(f, state.range(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Whether the report's file holds the floor's lines byte for byte.
bool sameAsFloor(const QString& path, int64_t rows) {
    QBuffer floor;
    floor.open(QIODevice::WriteOnly);
    writeFloorLines(floor, rows);
    QFile written(path);
    return written.open(QIODevice::ReadOnly) && written.readAll() == floor.data();
}

void BM_ReportToTextFile(benchmark::State& state) {
    setUp();
    const QString path = folder().filePath(QStringLiteral("report.txt"));
    SetReportFileOpener([&path](Printer& p) {
        auto file = std::make_unique<DFileForReport>();
        if (!file->CreateAt(path) || !p.OpenForSpool(kToTextFile))
            return false;
        file->SavePageAttributes(60, 120);
        static_cast<DiskPrinter*>(p.lowPrinter.get())->SetDFileForReport(std::move(file));
        return true;
    });
    ROW_FORMAT_TYPE format(2);
    format.cols[0].left = 0;
    format.cols[0].width = 200000;
    format.cols[0].numStyle = kCellText;
    format.cols[0].valueType = kValueText;
    format.cols[1].left = 200000;
    format.cols[1].width = 100000;
    format.cols[1].numStyle = kCellAmount;
    format.cols[1].valueType = kValueAmount;
    for (auto& c : format.cols)
        c.height = c.boxHeight = 6000;
    for (auto _ : state) {
        gPrintMgr->jobReset();
        gPrintMgr->printDestination = 2;
        gPrintMgr->getAnyPrinter(4, kKindReport);
        REPORT_INFO info;
        info.tag = kTagReport;
        gPrintMgr->theJob = std::make_unique<Job>(4, &info, kToTextFile);
        Job* job = gPrintMgr->theJob.get();
        Printer* printer = gPrintMgr->thePrinter.get();
        if (!printer->Open(false, kToTextFile) || !job->JobStart()) {
            state.SkipWithError("the job did not start");
            return;
        }
        PR_SetFormat(5, format);
        REPORT_LINE line(2);
        line.tag = kTagReportLine;
        line.fmt = 5;
        line.lastDataCol = 2;
        // One values buffer, emptied for every row as the report window empties its line's.
        line.data = std::make_shared<PrintTextBuffer>(200);
        for (int64_t i = 0; i < state.range(0); ++i) {
            line.data->setBytes(QByteArray());
            // The label made as the floor makes its own: the literal and the number.
            line.colVals[0] =
                AddReportText(*line.data, QStringLiteral("Office supplies ") + QString::number(i));
            line.colVals[1] = AddReportAmount(*line.data, amount(rowCents(i)));
            PR_ReportPrint(job, &line);
        }
        job->JobEnd(true);
        printer->Close(0);
    }
    gPrintMgr->printDestination = 0;
    if (!sameAsFloor(path, state.range(0)))
        state.SkipWithError("the text file does not hold the floor's lines");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ProductAllPagesDrawn)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductAllPagesDry)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductPageByPage)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TextFloorQFile)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToTextFile)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
