#pragma once
// A company of two-line checks for the maintenance benchmarks: a reconciled line of the bank account and an
// expense line each, written straight to the store.

#include "support/BenchCompany.h"
#include "support/TwoLineTransactions.h"

namespace benchsupport {

struct ChecksCompany : BenchCompany {
    static constexpr int kBank = 1, kExpense = 5;

    // A new file at `path` with the bank and expense accounts and `count` checks, left open.
    bool make(int count) {
        if (!openWithAccounts({{kBank, 0, 0}, {kExpense, 13, 0}}))
            return false;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        return StoreTwoLineTransactions(*c, count, [](Target& line, int i) {
            line.view = 3;
            line.accnt = int16_t(i == 0 ? kBank : kExpense);
            line.cleared = i == 0 ? 2 : 0;
        });
    }
};

} // namespace benchsupport
