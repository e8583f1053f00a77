#pragma once
// Company files of two-line transactions written straight to the store, for the benchmarks of edits that
// walk every line: the transactions, and a read of every line and header so that a timed phase starts
// with the file in the system's cache.

#include "support/BenchCompany.h"

#include "records/RecordIO.h"
#include "transactions/engine/TransIO.h"

#include <type_traits>

namespace benchsupport {

// `count` transactions of a source line of 100.00 and its balancing line, one a day through 2012,
// `perCommit` (a thousand unless given) per store transaction; `fill(line, i)` sets what else line i (0 the
// source line) holds, or `fill(line, i, t)` for the t-th transaction.
template <class Fill>
bool StoreTwoLineTransactions(TFConnection& c, int count, Fill fill, int perCommit = 1000) {
    for (int done = 0; done < count;) {
        store::BeginTransaction(c);
        for (int k = 0; k < perCommit && done < count; ++k, ++done) {
            const uint32_t master = TransNextRecNum();
            const uint32_t first = TransNextRecNum();
            const uint32_t second = TransNextRecNum();
            const DateType date(1 + done % 28, 1 + (done / 28) % 12, 112);
            for (int i = 0; i < 2; ++i) {
                Target line;
                line.date = date;
                line.isSource = i == 0;
                line.amount = money(i == 0 ? 10000 : -10000);
                line.master = int32_t(master);
                line.nextTarg = i == 0 ? int32_t(second) : 0;
                if constexpr (std::is_invocable_v<Fill&, Target&, int, int>) {
                    fill(line, i, done);
                } else {
                    fill(line, i);
                }
                if (TargWrite(c, i == 0 ? first : second, line, false) == 0) {
                    return false;
                }
            }
            Master m;
            m.date = date;
            m.firstTarg = int32_t(first);
            if (!MasterWrite(c, master, m)) {
                return false;
            }
        }
        if (store::EndTransaction(c, true).isSet()) {
            return false;
        }
    }
    return true;
}

// Reads every line and header once on a connection of its own.
inline void WarmUpLinesAndHeaders() {
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    c->managedObjectContext()->count(store::FetchRequest(QStringLiteral("targs")));
    for (const QString& entity : {QStringLiteral("targs"), QStringLiteral("masters")}) {
        DatabaseDBKeyWithRecNum cursor(*c, entity);
        while (cursor.Step() == 0) {
        }
    }
}

} // namespace benchsupport
