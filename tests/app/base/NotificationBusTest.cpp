/*
 * Exercises the notice bus from posting to delivery, together with the deferred-call queue that
 * delays its queued notices. NotifyAll with true reaches the observers before it returns, while
 * false leaves the notice waiting until pumpEvents runs the posted events outside a modal run.
 * Recorder turns deliveries into strings, so a test can compare their order and values in one
 * step. The notification center and the RunLoop queue are shared by the tests, so each test has to
 * remove its observers and leave no deferred call behind. The last tests check the queue by itself
 * and an alert presenter that holds it back.
 */
#include "core/base/NotificationBus.h"
#include "app/base/GatedAlertPresenter.h"
#include "core/base/RunLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sends posted events directly instead of entering an event loop. The passes are repeated so that
// an event posted while another is handled also gets its turn, and the fixed count means the
// helper returns even if events keep being posted.
void pumpEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// Records every delivery of a set of names as "tag:name:dat1".
struct Recorder {
    // Declared before forwarders so that it is destroyed after them; the procs write into this
    // vector.
    std::vector<std::string> trace;
    // Owns the registrations, which end when the forwarders are destroyed with the recorder.
    std::vector<std::unique_ptr<NotificationForwarder>> forwarders;

    // The proc captures this, so a Recorder must stay at the same address while its forwarders
    // live. The returned reference survives later calls to listen, because the vector moves only
    // the unique_ptrs and not the forwarders they own.
    NotificationForwarder& listen(const std::string& tag, std::initializer_list<QStringView> names) {
        auto proc = [this, tag](const TFNotice& n, void*) {
            // Starts at 0 because GetNotifyParms leaves the output alone when a notice has no
            // values; such a notice is recorded with ":0" at its end.
            intptr_t d1 = 0;
            GetNotifyParms(n, &d1, nullptr);
            trace.push_back(tag + ":" + n.name.toStdString() + ":" + std::to_string(d1));
        };
        // The list must not be empty, since its first name creates the forwarder. The loop then
        // adds that name a second time, which is harmless because a repeated add does not cause a
        // second delivery.
        auto f = NotificationForwarder::newWithParms(proc, *names.begin());
        for (QStringView name : names)
            f->addNotification(name);
        forwarders.push_back(std::move(f));
        return *forwarders.back();
    }
};

TEST(GetNotifyEnum, GivesTheFixedNumbers) {
    // Zero is the answer for a name without a number of its own as well as for an unknown or empty
    // name, so a caller cannot tell these cases apart by the result.
    const struct {
        QStringView name;
        int number;
    } cases[] = {
        {NOTIFY_NO_MESSAGE, 0},           {NOTIFY_PREFSCHANGED, 1},           {NOTIFY_TRANSADDED, 13},
        {NOTIFY_TRANSMAYADD, 13},         {NOTIFY_TRANSDELETED, 14},          {NOTIFY_TRANSMAYDELETE2, 14},
        {NOTIFY_TRANSCHANGED, 15},        {NOTIFY_TRANSMAYCHANGE, 15},        {NOTIFY_EDLISTMERGED, 23},
        {NOTIFY_EDLISTMAYMERGE, 23},      {NOTIFY_TRANSMAYDELETE1, 27},       {NOTIFY_TXLIST_REGEN, 41},
        {NOTIFY_TX_TARGREAD, 45},         {NOTIFY_VEHICLE_TRIP_DELETING, 52}, {NOTIFY_OBJMGRITEMADDED, 0},
        {NOTIFY_TRANSLINKCHANGESTART, 0}, {u"TFShowReferencedWindow", 0},     {u"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetNotifyEnum(c.name), c.number) << c.name.toString().toStdString();
}

TEST(GetNotifyEnum, NumbersAreUniqueButForTheFourSharedPairs) {
    std::map<int, int> uses;
    for (const NotifyNameNumber& row : kNotifyNames) {
        EXPECT_EQ(GetNotifyEnum(row.name), row.number) << row.name.toString().toStdString();
        // Rows numbered 0 are left out of the count because several names share that value.
        if (row.number)
            ++uses[row.number];
    }
    // For example, 13 is counted twice, for NOTIFY_TRANSADDED and NOTIFY_TRANSMAYADD, while 27
    // must be counted once.
    for (const auto& [number, count] : uses)
        EXPECT_EQ(count, (number == 13 || number == 14 || number == 15 || number == 23) ? 2 : 1) << number;
    // These three numbers are a gap in the table; giving one to a new name fails here.
    EXPECT_EQ(uses.count(42) + uses.count(43) + uses.count(44), 0u);
}

TEST(NotifyAll, ImmediateNoticeCarriesOnlyTheGivenValues) {
    std::vector<TFNotice> got;
    // Stores a copy of each notice, so the values can be examined after delivery has ended.
    auto f = NotificationForwarder::newWithParms([&](const TFNotice& n, void*) { got.push_back(n); },
                                                 NOTIFY_TRANSMAYADD);
    auto buffer = std::make_shared<int>(77);
    int connection = 0;
    NotifyAll(true, NOTIFY_TRANSMAYADD, kNotificationSourceLocal, 12, NoticeValue::holding(buffer),
              NoticeValue::pointer(&connection));
    NotifyAll(true, NOTIFY_TRANSMAYADD);
    // Nothing has pumped events yet, so both notices must have come through synchronously. The
    // assertion stops the test before got[0] and got[1] are indexed.
    ASSERT_EQ(got.size(), 2u) << "delivered before NotifyAll returned";

    EXPECT_EQ(got[0].object.text(), u"local");
    EXPECT_EQ(got[0].userInfo.size(), 3);
    EXPECT_EQ(got[0].connection().pointerValue(), &connection);
    intptr_t d1 = 0, d2 = 0;
    // The second value comes out as an address in an integer, here that of the int owned by
    // buffer, which is why it is cast back before reading 77.
    GetNotifyParms(got[0], &d1, &d2);
    EXPECT_EQ(d1, 12);
    EXPECT_EQ(*reinterpret_cast<int*>(d2), 77);

    // No values: an empty user information, and the cleared outputs stay as they were.
    EXPECT_TRUE(got[1].userInfo.isEmpty());
    EXPECT_TRUE(got[1].object.isNull());
    // Both outputs still hold the results of the first notice and must be cleared, or the
    // untouched values would be 12 and an address.
    d1 = 0;
    d2 = 0;
    GetNotifyParms(got[1], &d1, &d2);
    EXPECT_EQ(d1, 0);
    EXPECT_EQ(d2, 0);
}

TEST(NotifyAll, NestedImmediateNoticeRunsBeforeTheNextObserver) {
    Recorder r;
    // Registered ahead of "second", so it sees the outer notice first and posts the nested one
    // from inside that delivery.
    auto first = NotificationForwarder::newWithParms(
        [&](const TFNotice& n, void*) {
            r.trace.push_back("first:" + n.name.toStdString());
            NotifyAll(true, NOTIFY_EDLISTCHANGED, {}, 5);
        },
        NOTIFY_TRANSADDED);
    r.listen("second", {NOTIFY_TRANSADDED, NOTIFY_EDLISTCHANGED});
    NotifyAll(true, NOTIFY_TRANSADDED, {}, 1);
    // The nested notice with 5 is finished before the outer one with 1 moves on, so "second" hears
    // them in the reverse of the order in which they were posted.
    const std::vector<std::string> want = {"first:NOTIFY_TRANSADDED", "second:NOTIFY_EDLISTCHANGED:5",
                                           "second:NOTIFY_TRANSADDED:1"};
    EXPECT_EQ(r.trace, want);
}

TEST(NotifyAll, QueuedNoticesArriveLaterInOrderAndUnmerged) {
    Recorder r;
    r.listen("l", {NOTIFY_EDLISTRESORTED, NOTIFY_OPENSYSTEM});
    // The first and third notices are identical on purpose: a queue that merged equal notices
    // would deliver only one of them.
    NotifyAll(false, NOTIFY_EDLISTRESORTED, kNotificationSourceLocal, 3);
    NotifyAll(false, NOTIFY_OPENSYSTEM, {}, 0);
    NotifyAll(false, NOTIFY_EDLISTRESORTED, kNotificationSourceLocal, 3);
    // Posted last but delivered at once, overtaking the three that are waiting.
    NotifyAll(true, NOTIFY_OPENSYSTEM, {}, 9);
    const std::vector<std::string> now = {"l:NOTIFY_OPENSYSTEM:9"};
    EXPECT_EQ(r.trace, now);
    pumpEvents();
    const std::vector<std::string> want = {"l:NOTIFY_OPENSYSTEM:9", "l:NOTIFY_EDLISTRESORTED:3",
                                           "l:NOTIFY_OPENSYSTEM:0", "l:NOTIFY_EDLISTRESORTED:3"};
    EXPECT_EQ(r.trace, want);
}

TEST(NotifyAll, QueuedNoticesWaitWhileAModalRunIsUp) {
    Recorder r;
    r.listen("l", {NOTIFY_CUSTFIELDCHANGED});
    NotifyAll(false, NOTIFY_CUSTFIELDCHANGED, {}, 1); // queued before the modal run begins
    {
        // Lives until the end of the block; its destruction is what lets the queue move again.
        RunLoop::ModalSession modal;
        NotifyAll(false, NOTIFY_CUSTFIELDCHANGED, {}, 2);
        pumpEvents(); // the modal run's own event processing
        EXPECT_TRUE(r.trace.empty());
    }
    // The pass inside the modal run delivered nothing, so both notices, from before and during
    // that run, must still be scheduled here and keep their order.
    pumpEvents();
    const std::vector<std::string> want = {"l:NOTIFY_CUSTFIELDCHANGED:1", "l:NOTIFY_CUSTFIELDCHANGED:2"};
    EXPECT_EQ(r.trace, want);
}

TEST(NotifyAll, QueuedNoticeKeepsItsPointerTargetAlive) {
    // Observes the int without owning it, so it tells when the last owner has let go.
    std::weak_ptr<int> watch;
    int seen = 0;
    auto f = NotificationForwarder::newWithParms(
        [&](const TFNotice& n, void*) { seen = *n.dat1().pointerAs<int>(); }, NOTIFY_TXLIST_DESTROY);
    {
        auto target = std::make_shared<int>(41);
        watch = target;
        NotifyAll(false, NOTIFY_TXLIST_DESTROY, {}, NoticeValue::holding(target));
    }
    // The local owner went out of scope with the block, so only the queued notice can be keeping
    // the int alive.
    EXPECT_FALSE(watch.expired());
    pumpEvents();
    EXPECT_EQ(seen, 41);
    // The proc copied just the number, and the queue must drop its notice after delivery.
    EXPECT_TRUE(watch.expired());
}

// A pointer is read back only as the type it was given as (const or not); any other type reads nothing,
// and a reader of a derived class casts from the type the poster gave.
TEST(NoticeValue, APointerReadsBackOnlyAsItsOwnType) {
    struct Base {
        // Gives Base a virtual function, which the dynamic_cast further down requires.
        virtual ~Base() = default;
    };
    struct Derived : Base {
        int n = 7;
    };
    Derived d;
    const NoticeValue raw = NoticeValue::pointer(&d);
    EXPECT_EQ(raw.pointerAs<Derived>(), &d);
    EXPECT_EQ(raw.pointerAs<const Derived>(), &d);
    EXPECT_EQ(raw.pointerAs<int>(), nullptr);
    EXPECT_EQ(raw.pointerAs<Base>(), nullptr) << "given as the derived class";
    EXPECT_EQ(raw.pointerValue(), &d) << "the identity stays readable";
    // The poster's static type decides what can be read: given as Base, the pointer reads back as
    // Base, and the reader then casts down to Derived itself.
    const NoticeValue asBase = NoticeValue::pointer(static_cast<const Base*>(&d));
    EXPECT_EQ(dynamic_cast<const Derived*>(asBase.pointerAs<const Base>()), &d);
    const NoticeValue held = NoticeValue::holding(std::make_shared<const QString>(QStringLiteral("x")));
    ASSERT_TRUE(held.pointerAs<QString>());
    EXPECT_EQ(*held.pointerAs<QString>(), QStringLiteral("x"));
    EXPECT_EQ(held.pointerAs<QByteArray>(), nullptr);
    // A plain number is not a pointer, whatever type is asked for.
    EXPECT_EQ(NoticeValue(qint64(5)).pointerAs<int>(), nullptr);
}

TEST(NotificationForwarder, ClosedDuringADeliveryGetsNothingMore) {
    Recorder r;
    NotificationForwarder* victim = nullptr;
    // The first observer posts a nested notice; the victim closes itself on the nested one and must then
    // miss the outer notice that was already on its way to it.
    auto first = NotificationForwarder::newWithParms(
        [&](const TFNotice&, void*) { NotifyAll(true, NOTIFY_TRANSLINKCHANGED, {}, 2); },
        NOTIFY_TRANSCHANGED);
    victim = &r.listen("victim", {NOTIFY_TRANSCHANGED, NOTIFY_TRANSLINKCHANGED});
    // Taken as a copy before setProc replaces it, so the wrapper can still record through the
    // original proc.
    auto previousProc = victim->proc();
    victim->setProc([&, previousProc](const TFNotice& n, void* ref) {
        previousProc(n, ref);
        // Closes the forwarder while its own proc is running, with the outer notice still in
        // progress further up the stack.
        victim->close();
    });
    // Registered after the victim to show that a close in mid-delivery does not cut off the
    // observers behind it.
    r.listen("after", {NOTIFY_TRANSCHANGED});

    NotifyAll(true, NOTIFY_TRANSCHANGED, {}, 1);
    NotifyAll(true, NOTIFY_TRANSLINKCHANGED, {}, 3);
    // The outer notice 1 reaches "first", which posts 2; the victim records 2 and closes, is
    // skipped for 1, and "after" gets 1. The later 3 finds no observer.
    const std::vector<std::string> want = {"victim:NOTIFY_TRANSLINKCHANGED:2", "after:NOTIFY_TRANSCHANGED:1"};
    EXPECT_EQ(r.trace, want);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(NOTIFY_TRANSLINKCHANGED), 0);
}

TEST(NotificationForwarder, PassesItsReferenceValueAndStopsWhenDestroyed) {
    int window = 0;
    void* got = nullptr;
    auto f = NotificationForwarder::newWithParms([&](const TFNotice&, void* ref) { got = ref; },
                                                 NOTIFY_SAVEDESKTOP, &window);
    ASSERT_TRUE(f);
    f->addNotification(NOTIFY_SAVEDESKTOP); // a second add does not deliver twice
    int calls = 0;
    // Swaps the proc but keeps the registration and the reference value, so &window must arrive at
    // the new proc.
    f->setProc([&](const TFNotice&, void* ref) {
        got = ref;
        ++calls;
    });
    NotifyAll(true, NOTIFY_SAVEDESKTOP);
    EXPECT_EQ(got, &window);
    EXPECT_EQ(calls, 1);
    f.reset();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(NOTIFY_SAVEDESKTOP), 0);
    // An empty name yields no forwarder, so callers have to check the result before using it.
    EXPECT_FALSE(NotificationForwarder::newWithParms([](const TFNotice&, void*) {}, u""));
}

TEST(NotificationCenter, SenderFilterPicksTheObject) {
    int a = 0, b = 0;
    int hits = 0;
    auto& center = NotificationCenter::defaultCenter();
    // The last argument limits the observer to notices whose object is &a. Of the three posts, the
    // first has another object and the third comes after removal, so one hit remains.
    const auto token = center.addObserver(
        u"SomethingChanged", [&](const TFNotice&) { ++hits; }, &a);
    center.post(TFNotice{QStringLiteral("SomethingChanged"), NoticeValue::pointer(&b), {}});
    center.post(TFNotice{QStringLiteral("SomethingChanged"), NoticeValue::pointer(&a), {}});
    center.removeObserver(token);
    center.post(TFNotice{QStringLiteral("SomethingChanged"), NoticeValue::pointer(&a), {}});
    EXPECT_EQ(hits, 1);
}

TEST(RunLoop, DeferredCallsRunInOrderOutsideModalRuns) {
    std::vector<int> ran;
    RunLoop::performInDefaultMode([&] {
        ran.push_back(1);
        // Queued while draining: waits for the next turn.
        RunLoop::performInDefaultMode([&] { ran.push_back(3); });
    });
    RunLoop::performInDefaultMode([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    // Drains without an event pass, and runs just the calls that were queued when it started: 1
    // and 2, but not the 3 added on the way.
    RunLoop::drainDeferred();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    {
        RunLoop::ModalSession outer;
        RunLoop::ModalSession inner;
        EXPECT_EQ(RunLoop::modalDepth(), 2);
        pumpEvents();
        // A direct drain must respect the modal depth too, just like the one driven by events.
        RunLoop::drainDeferred();
        EXPECT_EQ(ran.size(), 2u);
    }
    EXPECT_EQ(RunLoop::modalDepth(), 0);
    pumpEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(RunLoop::pendingDeferred(), 0);
}

TEST(GatedAlertPresenter, AlertsHoldQueuedNoticesBackUntilAnswered) {
    Recorder r;
    r.listen("l", {NOTIFY_BUDGETCHANGED});
    // Stands in for an alert that runs its own event loop, and notes the modal depth at that
    // moment.
    struct Pumping : ScriptedAlertPresenter {
        AlertResponse present(const AlertRequest& request) override {
            depth = RunLoop::modalDepth();
            pumpEvents(); // the alert's own event loop
            return ScriptedAlertPresenter::present(request);
        }
        int depth = 0;
    } inner;
    GatedAlertPresenter gated(&inner);
    NotifyAll(false, NOTIFY_BUDGETCHANGED);
    gated.present(AlertRequest{});
    // A depth of 1 shows that the gate opened its modal session before it called the inner
    // presenter.
    EXPECT_EQ(inner.depth, 1);
    EXPECT_TRUE(r.trace.empty());
    // The session ended when present returned, so the waiting notice can now go out.
    pumpEvents();
    EXPECT_EQ(r.trace.size(), 1u);
}

} // namespace
