// The list-entry picker per keystroke over long lists of full names: completion with the pop-up closed
// (a match early in the list, and no match at all), narrowing the open pop-up, and building the strings
// and widths of a loaded list.

#include "entries/TFComboBoxDelegate.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

using namespace entries;

// Customers with three jobs each: "Customer 00001", "Customer 00001:Job 1" ...
QStringList Names(int count) {
    // Each customer yields four names, so 3,000 names are customers 00000 to 00749. Both loops
    // check the size, so a count not divisible by four cuts the last customer's jobs short.
    QStringList out;
    out.reserve(count);
    for (int c = 0; out.size() < count; ++c) {
        const QString customer = QStringLiteral("Customer %1").arg(c, 5, 10, QChar(u'0'));
        out << customer;
        for (int j = 1; j <= 3 && out.size() < count; ++j)
            out << customer + QStringLiteral(":Job %1").arg(j);
    }
    return out;
}

// An in-memory control that keeps only its text, so no widget work enters the timings.
class Field : public ComboControl {
public:
    QString text() const override { return m_text; }
    void setText(const QString& t) override { m_text = t; }
    // The selection is always empty and sits at the end of the text, as after typing.
    ComboRange selection() const override { return {int(m_text.size()), 0}; }
    void setSelection(ComboRange) override {}
    int selectedRow() const override { return -1; }
    void selectRow(int) override {}
    void reloadData() override {}
    QObject* window() const override { return nullptr; }
    double availableWidth() const override { return 200; }

private:
    QString m_text;
};

class Combo : public TFComboBoxDelegate {
public:
    explicit Combo(QStringList names) : m_names(std::move(names)) {}
    // The names are handed over before the base version runs, so that it has the list to work on.
    void initOriginalList() override {
        setOriginalList(m_names, {});
        TFComboBoxDelegate::initOriginalList();
    }

private:
    QStringList m_names;
};

// The control and the width function are set before the load. At 7 per character "Customer 00001"
// is 98 wide and "Customer 00001:Job 1" is 140, both under the field's 200.
void Setup(Combo& combo, Field& field) {
    combo.setComboBox(&field);
    combo.setWidthFunction([](const QString& s) { return 7.0 * double(s.size()); });
    combo.loadComboList();
}

void BM_CompleteEarlyMatch(benchmark::State& state) {
    Combo combo(Names(int(state.range(0))));
    Field field;
    Setup(combo, field);
    // The very first name, "Customer 00000", already begins with this text.
    for (auto _ : state)
        benchmark::DoNotOptimize(combo.completedString(QStringLiteral("Customer 0000")));
    state.SetComplexityN(state.range(0));
}

void BM_CompleteNoMatch(benchmark::State& state) {
    Combo combo(Names(int(state.range(0))));
    Field field;
    Setup(combo, field);
    for (auto _ : state) {
        // No name contains this text, so no match can cut the search short.
        field.setText(QStringLiteral("Zzz"));
        benchmark::DoNotOptimize(combo.completedString(QStringLiteral("Zzz")));
    }
    state.SetComplexityN(state.range(0));
}

void BM_NarrowOpenPopUp(benchmark::State& state) {
    Combo combo(Names(int(state.range(0))));
    Field field;
    Setup(combo, field);
    // Opened once outside the loop, so only the narrowing is timed.
    combo.comboBoxWillPopUp();
    // Each text occurs in a quarter of the names, and alternating them makes every call change the
    // wanted set instead of repeating the last one.
    const QString keys[] = {QStringLiteral("Job 2"), QStringLiteral("Job 3")};
    int i = 0;
    for (auto _ : state)
        combo.rebuildListToMatchPartialString(keys[i++ & 1]);
    state.SetComplexityN(state.range(0));
}

void BM_BuildStringsAndWidths(benchmark::State& state) {
    const QStringList names = Names(int(state.range(0)));
    Field field;
    for (auto _ : state) {
        // A new Combo per iteration puts the loading inside the timing; copying the list itself is
        // cheap because QStringList shares its data.
        Combo combo(names);
        Setup(combo, field);
        benchmark::DoNotOptimize(combo.col1Width());
    }
    state.SetComplexityN(state.range(0));
}

// With no order given, the library picks the best-fitting curve itself; the next three are fitted
// to a stated one.
BENCHMARK(BM_CompleteEarlyMatch)->Arg(3000)->Arg(30000)->Complexity();
BENCHMARK(BM_CompleteNoMatch)->Arg(3000)->Arg(30000)->Complexity(benchmark::oN);
BENCHMARK(BM_NarrowOpenPopUp)->Arg(3000)->Arg(30000)->Complexity(benchmark::oN);
BENCHMARK(BM_BuildStringsAndWidths)->Arg(3000)->Arg(30000)->Complexity(benchmark::oNLogN);

} // namespace

BENCHMARK_MAIN();
