#pragma once

// What the export and XML window tests share: turning the event loop and recording bank transactions as a
// register does, on an edit connection whose save reaches the open lists.

#include "core/BalType.h"
#include "core/RunLoop.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/TransRecord.h"
#include "transactions/TransType.h"

#include <QCoreApplication>
#include <QDate>

#include <gtest/gtest.h>

namespace exporttest {

inline void turn() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

inline BalType Money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

// A check (view 3) or a deposit (view 2) of `bank` against one other account, dated the 1st of this month.
inline void RecordBankTransaction(int16_t view, int16_t bank, int16_t other, int64_t cents) {
    std::unique_ptr<TEditType> e = NewTEditType();
    e->recMode = 0;
    e->view = e->oldView = view;
    TransType& t = *e->newT;
    const QDate today = QDate::currentDate();
    t.date = DateType(1, today.month(), today.year() - 1900);
    ASSERT_TRUE(t.SetTotTargets(1));
    const int64_t amount = view == 3 ? -cents : cents;
    t.targs[0].accnt = bank;
    t.targs[0].amount = Money(amount);
    t.targs[1].accnt = other;
    t.targs[1].amount = Money(-amount);
    t.numAccntTargs = 1;
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(connection);
    ASSERT_GT(RecordTrans(*connection, *e, false), 0);
    turn();
}

} // namespace exporttest
