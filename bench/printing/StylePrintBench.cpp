// Invoices printed in their form style's own layout: 100 and 1,000 invoices of twenty lines in one job
// onto a PDF in one pass (the layout registered once for the job), and the value buffers of 10,000 and
// 100,000 lines built and packed without printing. Goal: both linear (the tenfold set within 12x).
// And 1,000 invoices of ten lines in one job on a template of 200 graphics, 3 tables and 5 images against
// the same on the style's own layout. Goal: the template job within 2x. And one invoice of 2,000 lines on
// that template, drawn, dry and page by page. Goal: a dry page at most a tenth of a drawn one.

#include "BenchTemplate.h"

#include "printing/engine/DevPrinter.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/layouts/CustomFormCalls.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/styles/FormStyle.h"
#include "sales/styles/StylePrint.h"
#include "transactions/engine/TransType.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// TF_BENCH_KEEP=1 keeps the PDFs to look at.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("TF_BENCH_KEEP"));
    return dir;
}

class Source : public StylePrintSource {
public:
    QString itemName(int16_t) const override { return QStringLiteral("Oak board"); }
    int16_t itemType(int16_t) const override { return 0; }
    QString className(int16_t) const override { return {}; }
    QString repInitials(int16_t) const override { return QStringLiteral("JB"); }
    QString shipMethodName(int16_t) const override { return QStringLiteral("Courier"); }
    QString termsName(int16_t) const override { return QStringLiteral("Net 30"); }
    QString paymentMethodName(int16_t) const override { return {}; }
    QString customerMessage(int16_t) const override { return QStringLiteral("Thank you."); }
    QString jobName(int16_t) const override { return {}; }
    QString companyValue(int id) const override {
        return id == 83 ? QStringLiteral("Harbour Works") : QString();
    }
    BalType openBalance(const TEditType&) const override { return BalCreate(kBalPositive, 200, 0); }
    bool doNotPrintZero() const override { return false; }
    bool progressInvoicing() const override { return false; }
    bool isProgressInvoice(const TEditType&) const override { return false; }
};

void setUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    PR_Init();
    gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
    RegisterPrinterKinds();
    RegisterDevPrinter();
    PageFormat letter;
    letter.layout.setMargins(QMarginsF(36, 36, 36, 36));
    gPrintMgr->nsPrintInfo = letter;
    CustomFormRegistration() = {[](const QByteArray& record, bool fromTemplate, uint16_t bodyFont) {
                                    return PR_RegisterCustomForm(
                                        reinterpret_cast<const uint8_t*>(record.constData()),
                                        size_t(record.size()), fromTemplate, bodyFont);
                                },
                                [](int16_t registration) { return PR_UnregisterCustomForm(registration); }};
    static Source source;
    SetStylePrintSource(&source);
}

std::unique_ptr<TEditType> invoice(int n, int lines) {
    auto edit = std::make_unique<TEditType>();
    edit->view = 4;
    edit->newT = std::make_shared<TransType>();
    TransType& t = *edit->newT;
    t.SetTotTargets(int16_t(lines));
    t.date = DateType(14, 6, 124);
    t.addr = {QStringLiteral("Harbour Cafe"), QStringLiteral("1 Quay Street"), QStringLiteral("Port Town"),
              QString(), QString()};
    t.targs[0].document = QString::number(1000 + n);
    t.targs[0].amount = BalCreate(kBalPositive, uint32_t(20 * lines), 0);
    for (int i = 1; i <= lines; ++i) {
        Target& l = t.targs[size_t(i)];
        l.item = 1;
        l.memo = QStringLiteral("Oak board, planed, %1 mm").arg(i);
        l.quantity = QntyCreate(kBalNegative, 2, 0, false);
        l.unitPrice = BalCreate(kBalPositive, 10, 0);
        l.amount = BalCreate(kBalNegative, 20, 0);
    }
    return edit;
}

class CountingView : public PrintViewEngine {
public:
    void postDelayedPrintAlert(int) override {}
    void discardOutput() override {}
    // Drawn in one run, each page the job ends begins the next of the device.
    bool nextDevicePage() override { return device && device->newPage(); }
    QPagedPaintDevice* device = nullptr;
};

// The pages the job makes, counted as the print view's counting run does.
int32_t countPages(FormStyle& style, const std::vector<TEditType*>& edits) {
    CountingView view;
    gPrintMgr->printView = &view;
    gPrintMgr->countPagesOnly = true;
    gPrintMgr->totalPageRange = 0;
    style.PrintForms(edits);
    gPrintMgr->countPagesOnly = false;
    gPrintMgr->printView = nullptr;
    return gPrintMgr->totalPageRange;
}

// The forms in one job onto a PDF of letter pages in one pass, every page drawn.
void printToPdf(FormStyle& style, const std::vector<TEditType*>& edits, const QString& name) {
    CountingView view;
    view.mAllPagesInOneRun = true;
    gPrintMgr->printView = &view;
    struct Detach {
        ~Detach() { gPrintMgr->printView = nullptr; }
    } detach;
    QPdfWriter pdf(folder().filePath(name));
    view.device = &pdf;
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&pdf);
    painter.scale(300.0 / 72, 300.0 / 72);
    DrawFocusScope scope(painter);
    style.PrintForms(edits);
}

void BM_StyledInvoiceSet(benchmark::State& state) {
    setUp();
    InvoiceStyle style;
    style.m_Read(style.m_GetStyleName(), true);
    std::vector<std::unique_ptr<TEditType>> owned;
    std::vector<TEditType*> edits;
    for (int n = 0; n < state.range(0); ++n) {
        owned.push_back(invoice(n, 20));
        edits.push_back(owned.back().get());
    }
    for (auto _ : state)
        printToPdf(style, edits, QStringLiteral("styled.pdf"));
    state.counters["per_form"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A small PDF, as a template's logo is.
QByteArray logo() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QSizeF(50, 50), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        painter.drawEllipse(QRect(10, 10, 300, 300));
    }
    return buffer.data();
}

// The set of ten-line invoices printed in one job on the template (`templ` 1001) or the own layout (0).
void printTenLineSet(benchmark::State& state, int32_t templ) {
    setUp();
    // The item table's columns take the style's line values: item, description, quantity, rate, amount.
    const QString xml = BenchTemplateXml(logo(), 280, {42, 44, 60, 64, 70, 58});
    PrintGeneric::TemplateSource() = [&xml](int32_t n) { return n == 1001 ? xml : QString(); };
    InvoiceStyle style;
    style.m_Read(style.m_GetStyleName(), true);
    std::vector<std::unique_ptr<TEditType>> owned;
    std::vector<TEditType*> edits;
    for (int n = 0; n < state.range(0); ++n) {
        owned.push_back(invoice(n, 10));
        owned.back()->newT->template_ = templ;
        edits.push_back(owned.back().get());
    }
    state.counters["pages"] = countPages(style, edits);
    for (auto _ : state)
        printToPdf(style, edits, QStringLiteral("ten-lines.pdf"));
    PrintGeneric::TemplateSource() = {};
    if (!qEnvironmentVariableIsEmpty("TF_BENCH_KEEP"))
        std::printf("%s\n", qPrintable(folder().filePath(QStringLiteral("ten-lines.pdf"))));
    state.counters["pdf_kb"] =
        double(QFileInfo(folder().filePath(QStringLiteral("ten-lines.pdf"))).size()) / 1024;
    state.counters["per_form"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TenLineInvoicesOnTheOwnLayout(benchmark::State& state) {
    printTenLineSet(state, 0);
}

void BM_TenLineInvoicesOnATemplate(benchmark::State& state) {
    printTenLineSet(state, 1001);
}

// One invoice of 500 and 2,000 lines (about 15 and 60 pages) on the template: all pages drawn in one
// pass, the counting pass alone (every page dry), and page by page the way the print view runs a job.
// Goal: a dry page costs at most a tenth of a drawn one.
struct LongTemplateInvoice {
    explicit LongTemplateInvoice(int lines) : xml(BenchTemplateXml(logo(), 280, {42, 44, 60, 64, 70, 58})) {
        setUp();
        PrintGeneric::TemplateSource() = [this](int32_t n) { return n == 1001 ? xml : QString(); };
        style.m_Read(style.m_GetStyleName(), true);
        owned = invoice(0, lines);
        owned->newT->template_ = 1001;
        edits = {owned.get()};
    }
    ~LongTemplateInvoice() { PrintGeneric::TemplateSource() = {}; }
    LongTemplateInvoice(const LongTemplateInvoice&) = delete;
    LongTemplateInvoice& operator=(const LongTemplateInvoice&) = delete;

    const QString xml;
    InvoiceStyle style;
    std::unique_ptr<TEditType> owned;
    std::vector<TEditType*> edits;
};

void perPage(benchmark::State& state, int32_t pages) {
    state.counters["pages"] = pages;
    state.counters["per_page"] =
        benchmark::Counter(double(pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LongTemplateInvoiceDrawn(benchmark::State& state) {
    LongTemplateInvoice job(int(state.range(0)));
    const int32_t pages = countPages(job.style, job.edits);
    for (auto _ : state)
        printToPdf(job.style, job.edits, QStringLiteral("long-drawn.pdf"));
    perPage(state, pages);
}

void BM_LongTemplateInvoiceDry(benchmark::State& state) {
    LongTemplateInvoice job(int(state.range(0)));
    int32_t pages = 0;
    for (auto _ : state)
        pages = countPages(job.style, job.edits);
    perPage(state, pages);
}

void BM_LongTemplateInvoicePageByPage(benchmark::State& state) {
    LongTemplateInvoice job(int(state.range(0)));
    int32_t pages = 0;
    for (auto _ : state) {
        pages = countPages(job.style, job.edits);
        CountingView view;
        gPrintMgr->printView = &view;
        QPdfWriter pdf(folder().filePath(QStringLiteral("long-pages.pdf")));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        painter.scale(300.0 / 72, 300.0 / 72);
        for (int32_t p = 0; p < pages; ++p) {
            if (p > 0)
                pdf.newPage();
            view.mPageNumber = p;
            gPrintMgr->printNthFormPage = p;
            DrawFocusScope scope(painter);
            job.style.PrintForms(job.edits);
        }
        gPrintMgr->printNthFormPage = 0;
        gPrintMgr->printView = nullptr;
    }
    state.counters["pages"] = pages;
}

void BM_StyledLineBuffers(benchmark::State& state) {
    setUp();
    InvoiceStyle style;
    style.m_Read(style.m_GetStyleName(), true);
    // Invoices of 100 lines, as many as make the lines asked for.
    std::vector<std::unique_ptr<TEditType>> edits;
    for (int n = 0; n < state.range(0) / 100; ++n)
        edits.push_back(invoice(n, 100));
    for (auto _ : state) {
        size_t bytes = 0;
        for (const auto& edit : edits)
            StylePrintTableData(style, *edit, [&bytes](const StyleDataBuffer& row) {
                bytes += size_t(StylePackValues(row).size());
                return true;
            });
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["per_line"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_StyledInvoiceSet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StyledLineBuffers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenLineInvoicesOnTheOwnLayout)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TenLineInvoicesOnATemplate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongTemplateInvoiceDrawn)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTemplateInvoiceDry)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTemplateInvoicePageByPage)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
