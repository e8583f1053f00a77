// Checks recorded through the transaction engine, as the program records them, for the benchmarks of the
// open: a bank line on account 1 and an expense line on account 5, every other one to be printed.
#pragma once

#include "support/BenchCompany.h"

#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransView.h"

#include <QtGlobal>

#include <memory>

namespace benchsupport {

// Checks `from` to `from + count` in one store transaction on `connection`; ends the run where any fails.
inline void RecordChecks(store::TFCoreDataAccess& connection, int from, int count) {
    store::BeginTransaction(connection);
    for (int k = 0; k < count; ++k) {
        const int done = from + k;
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = 3;
        e->oldView = 3;
        TransType& t = *e->newT;
        t.date = DateType(1 + done % 28, 1 + (done / 28) % 12, 112);
        t.SetTotTargets(1);
        t.targs[0].accnt = 1;
        t.targs[0].amount = money(-10000 - done % 100);
        t.targs[0].toPrint = done % 2 == 0;
        t.targs[1].accnt = 5;
        t.targs[1].amount = money(10000 + done % 100);
        t.numAccntTargs = 1;
        if (RecordTrans(connection, *e, false) <= 0)
            qFatal("recording failed");
    }
    if (store::EndTransaction(connection, true).isSet())
        qFatal("commit failed");
}

} // namespace benchsupport
