#pragma once
// The time the transaction lists' upkeep spends in the notices of a recording: a listener registered
// before the upkeep's notes the start, one registered after it adds up the time since.

#include "transactions/txlist/TxListNotices.h"

#include <QElapsedTimer>

namespace benchsupport {

// The time between the notice listeners registered before and after the lists' upkeep.
struct UpkeepClock {
    QElapsedTimer timer;
    qint64 started = 0, total = 0;
    struct Edge : TxListNoticeListener {
        UpkeepClock* clock = nullptr;
        bool opens = false;
        void at() {
            if (opens)
                clock->started = clock->timer.nsecsElapsed();
            else
                clock->total += clock->timer.nsecsElapsed() - clock->started;
        }
        void targAdded(const Target&, int32_t, const store::ObjectId&, QStringView) override { at(); }
        void targUpdated(const Target&, const Target&, int32_t, const store::ObjectId&, const Master*,
                         const LinkUpdate*, QStringView, TxList*) override {
            at();
        }
        void targRemoved(const Target&, int32_t, const store::ObjectId&, const Master&,
                         QStringView) override {
            at();
        }
        void linkAdded(const Link&, QStringView) override { at(); }
        void linkRemoved(const Link&, QStringView) override { at(); }
    };
    Edge open, close;
    UpkeepClock() {
        timer.start();
        open.clock = close.clock = this;
        open.opens = true;
    }
    // Milliseconds taken since the last call.
    double take() {
        const double ms = double(total) / 1e6;
        total = 0;
        return ms;
    }
};

} // namespace benchsupport
