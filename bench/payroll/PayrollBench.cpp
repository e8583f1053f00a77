// The tax engine over one paycheck's laws: federal withholding, social security and Medicare of both
// payers, federal unemployment with and without the credit, a state's withholding, unemployment and
// disability, and a local tax (about 25 lookups and runs). The shipped table as the program binds it,
// the same bytes in a file on disk, and the same bytes held in memory; the aim is within 2x of memory.

#include "payroll/tax/TaxTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kShipped = QStringLiteral(":/bundle/US Tax Table");

int64_t paycheck(TaxBase& t) {
    int64_t sum = 0;
    auto withhold = [&](int32_t law, int32_t status) {
        t.cc_setgiven(1, law);
        t.cc_setgiven(2, status);
        sum += t.cc_calcwhtax();
    };
    t.cc_setgiven(3, 1260615);
    t.cc_setgiven(4, 250000);
    t.cc_setgiven(18, 26);
    t.cc_setgiven(20, 2);
    withhold(1, 512);
    for (int32_t law : {61, 62}) {
        t.cc_setgiven(1, law);
        t.cc_setgiven(9, 250000);
        t.cc_setgiven(10, 5000000);
        t.cc_calcfica();
        sum += t.given(44);
    }
    for (int32_t law : {63, 64}) {
        t.cc_setgiven(1, law);
        t.cc_setgiven(12, 250000);
        t.cc_calcmedi();
        sum += t.given(48);
    }
    for (int32_t law : {65, 66}) {
        t.cc_setgiven(1, law);
        t.cc_setgiven(15, 250000);
        t.cc_calcfuta();
        sum += t.given(52);
    }
    t.cc_setgiven(1, 8);
    t.cc_setgiven(2, 512);
    t.cc_setgiven_miscbox("B");
    t.cc_setgiven(1, 8);
    sum += t.cc_calcwhtax();
    int32_t limit = 0;
    t.cc_GetTaxLimit(67, &limit, 1260615);
    t.cc_setgiven(1, 72);
    t.cc_setgiven(38, 250000);
    t.cc_setgiven_lwhratebox("0.5");
    t.cc_calcsdi();
    sum += t.given(56) + limit;
    t.cc_setgiven(1, 74);
    t.cc_setgiven_lwhratebox("1.25");
    t.cc_setgiven_lwhamtbox("1");
    withhold(74, 512);
    return sum;
}

// The one paycheck's figures from the bytes in memory, against which every binding is checked.
int64_t expected() {
    QFile f(kShipped);
    f.open(QIODevice::ReadOnly);
    TaxBase t(1260615);
    t.cc_setbytes(f.readAll());
    return paycheck(t);
}

void run(benchmark::State& state, TaxBase& t) {
    if (paycheck(t) != expected()) {
        state.SkipWithError("the binding gives other figures");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(paycheck(t));
    }
}

void BM_PaycheckFromTheBundledTable(benchmark::State& state) {
    TaxBase t(1260615);
    t.cc_setfile(kShipped);
    run(state, t);
}

void BM_PaycheckFromAFileOnDisk(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("US Tax Table"));
    QFile::copy(kShipped, path);
    TaxBase t(1260615);
    t.cc_setfile(path);
    run(state, t);
}

void BM_PaycheckFromBytesInMemory(benchmark::State& state) {
    QFile f(kShipped);
    f.open(QIODevice::ReadOnly);
    TaxBase t(1260615);
    t.cc_setbytes(f.readAll());
    run(state, t);
}

BENCHMARK(BM_PaycheckFromTheBundledTable);
BENCHMARK(BM_PaycheckFromAFileOnDisk);
BENCHMARK(BM_PaycheckFromBytesInMemory);

} // namespace

BENCHMARK_MAIN();
