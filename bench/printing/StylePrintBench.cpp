// Invoices printed in their form style's own layout: 100 and 1,000 invoices of twenty lines in one job
// onto a PDF in one pass (the layout registered once for the job), and the value buffers of 10,000 and
// 100,000 lines built and packed without printing. Goal: both linear (the tenfold set within 12x).

#include "printing/CustomFormCalls.h"
#include "printing/DevPrinter.h"
#include "printing/DrawContext.h"
#include "printing/PrintEngine.h"
#include "printing/PrintGeneric.h"
#include "printing/PrintJob.h"
#include "printing/PrintMgr.h"
#include "printing/PrinterKinds.h"
#include "sales/FormStyle.h"
#include "sales/SalesStyles.h"
#include "sales/StylePrint.h"
#include "transactions/TransType.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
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
    for (auto _ : state) {
        QPdfWriter pdf(folder().filePath(QStringLiteral("styled.pdf")));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        painter.scale(300.0 / 72, 300.0 / 72);
        DrawFocusScope scope(painter);
        style.PrintForms(edits);
    }
    state.counters["per_form"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
