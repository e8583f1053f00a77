// The registration of a template form of 200 graphics, 3 tables of 6 columns and 5 images (its property
// list read, every graphic mapped, the images written and the custom print record built), against a print
// layout of the same fields and columns. A job registers once, so this is paid once per job; goal: the
// template within a few milliseconds. Printing the forms of a registered template is the custom-form
// printer's and is measured with it.

#include "BenchTemplate.h"

#include "printing/engine/PrintGeneric.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

QByteArray layoutBytes() {
    auto line = [](std::array<int16_t, 18> w) {
        QByteArray b(36, '\0');
        std::memcpy(b.data(), w.data(), 30);
        const int32_t border = w[15];
        std::memcpy(b.data() + 30, &border, 4);
        std::memcpy(b.data() + 34, &w[17], 2);
        return b;
    };
    QByteArray b = line({int16_t(200 + 3 * 7), 0, 0});
    for (int i = 0; i < 200; ++i)
        b += line({int16_t(1 + i % 100), int16_t(10 + i % 20 * 25), int16_t(10 + i / 20 * 30), 80, 12, 0, 0,
                   3, 15, 3, 0, 0, 0, 0, 0, 0x1008, 0, int16_t(i % 2 ? 3 : 0)});
    for (int t = 0; t < 3; ++t) {
        b += line({-1, 20, int16_t(300 + 100 * t), 560, 90, 0, 0, 0, 15, 3, 0, 0, 0, 0, 0, 0, 0, 1});
        for (int c = 0; c < 6; ++c)
            b += line({int16_t(30 + 2 * c), int16_t(20 + 90 * c), int16_t(300 + 100 * t), 90, 15, 0, 0, 3, 15,
                       3, 0, 0, 0, 0, 0, 0, 0, 2});
    }
    return b;
}

class LayoutForm : public PrintGeneric {
protected:
    std::optional<PrintLayout> ReadPrintResource() override { return ParsePrintLayout(layoutBytes()); }
    QString GetLabelString(const PrintGenericRes& line, int16_t) override {
        return line.kind >= 3 ? QStringLiteral("Label") : QString();
    }
};

void setUp() {
    CustomFormRegistration().registerForm = [](const QByteArray& record, bool, uint16_t) {
        benchmark::DoNotOptimize(record.size());
        return true;
    };
}

void BM_RegisterTemplate(benchmark::State& state) {
    setUp();
    const QString xml = BenchTemplateXml();
    PrintGeneric::TemplateSource() = [&](int32_t) { return xml; };
    for (auto _ : state) {
        PrintGeneric form;
        benchmark::DoNotOptimize(form.RegisterForm(1000));
        form.EndTemplateJob();
    }
}
BENCHMARK(BM_RegisterTemplate)->Unit(benchmark::kMillisecond);

void BM_RegisterPrintLayout(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        LayoutForm form;
        benchmark::DoNotOptimize(form.RegisterForm(0));
    }
}
BENCHMARK(BM_RegisterPrintLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
