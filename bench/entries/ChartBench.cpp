// The chart of accounts' rows over 1,000 and 10,000 accounts in three levels (each top account with
// three sub-accounts of three sub-accounts each): filling every row's name (outline or flat), type and
// shown balance with the balances rolled up in one pass, and refreshing after one account's balance changed
// (that account and its two ancestors only).

#include "core/values/BalValue.h"
#include "entries/ChartOfAccounts.h"
#include "entries/TFAccount.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListAccnt.h"
#include "objects/ObjectsMgr.h"
#include "records/RecordObjects.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using entries::TFAccount;
using objects::EdListItem;
using objects::ProxyClass;

BalType Money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// The manager's entries of a chart of `count` accounts; parents are added before their sub-accounts.
class Chart {
public:
    explicit Chart(int count) {
        EdListSetAccountSettings({true, false});
        qint16 rec = 0;
        auto add = [&](qint16 parent, uint8_t level, int16_t type) {
            auto element = std::make_unique<Accnt>();
            element->type = type;
            element->parent = parent;
            element->subLevel = level;
            element->number = QString::number(10000 + rec + 1);
            element->name = QStringLiteral("Account %1").arg(rec + 1);
            element->endingBal = RecordAmounts::make(Money(int64_t(rec + 1) * 125));
            auto entry = std::make_shared<EdListItem>(ProxyClass::TFAccount, ++rec);
            entry->setEdListItem(std::move(element));
            mgr.loadObject(entry, QStringLiteral("local"));
            return rec;
        };
        while (rec < count) {
            const auto type = int16_t(rec % 13 == 0 ? kAccntBank : kAccntExpense);
            const qint16 top = add(0, 0, type);
            for (int c = 0; c < 3 && rec < count; ++c) {
                const qint16 child = add(top, 1, type);
                for (int g = 0; g < 3 && rec < count; ++g)
                    add(child, 2, type);
            }
        }
        accounts = TFAccount::rootDescendentsAsFlatArrayOfNodes();
    }
    ~Chart() { EdListSetAccountSettings({}); }

    objects::ObjectsMgr mgr{[](const QString&, const objects::EdListItemPtr&, const QString&) {}};
    objects::ScopedCurrentObjectsMgr current{&mgr};
    std::vector<TFAccount> accounts;
};

// Argument 1: flat mode (full paths in the name column) or the outline.
void BM_ChartFill(benchmark::State& state) {
    Chart chart(int(state.range(0)));
    const bool flat = state.range(1) != 0;
    for (auto _ : state) {
        entries::chart::ChartBalances balances(chart.accounts);
        for (const TFAccount& a : chart.accounts) {
            benchmark::DoNotOptimize(entries::chart::nameColumnText(a, flat));
            benchmark::DoNotOptimize(a.accountTypeName());
            benchmark::DoNotOptimize(balances.displayableEndingNodeBalance(a.itemID()));
        }
    }
    state.SetComplexityN(state.range(0));
}

void BM_ChartRefreshOneBalance(benchmark::State& state) {
    Chart chart(int(state.range(0)));
    entries::chart::ChartBalances balances(chart.accounts);
    // A sub-sub-account in the middle of the chart.
    const qint16 leaf = qint16((state.range(0) / 26) * 13 + 3);
    int64_t cents = 0;
    size_t touched = 0;
    for (auto _ : state) {
        cents += 100;
        const auto changed = balances.balanceChanged(leaf, Money(cents).asNSDecimalNumber());
        touched = changed.size();
        benchmark::DoNotOptimize(changed);
    }
    state.counters["rows touched"] = double(touched);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ChartFill)->ArgsProduct({{1000, 10000}, {0, 1}});
BENCHMARK(BM_ChartRefreshOneBalance)->Arg(1000)->Arg(10000)->Complexity(benchmark::o1);
