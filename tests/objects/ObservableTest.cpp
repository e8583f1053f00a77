/*
 * Checks the will/did notices of Observable and the lifetime of Observation handles. Observers
 * write to a log or a counter, so the tests can compare who was told and when. Later tests end
 * observations, or destroy the object itself, before or during a notice.
 */
#include "objects/Observable.h"

#include <gtest/gtest.h>

using namespace objects;

namespace {

struct Proxy : Observable {};

QString phaseText(ChangePhase p) {
    return p == ChangePhase::Will ? "will" : "did";
}

} // namespace

TEST(Observable, ObserversByKeyAndAllKeysSeeWillThenDid) {
    Proxy p;
    QStringList log;
    auto byName = p.observe("name", [&](Observable&, const QString& k, ChangePhase ph) {
        log << "name:" + phaseText(ph) + ":" + k;
    });
    auto all = p.observe(
        {}, [&](Observable&, const QString& k, ChangePhase ph) { log << "all:" + phaseText(ph) + ":" + k; });
    p.changeValueForKey("name", [&] { log << "change"; });
    // Without a change function the will/did pair is still sent.
    p.changeValueForKey("balance", nullptr);
    EXPECT_EQ(log, (QStringList{"name:will:name", "all:will:name", "change", "name:did:name", "all:did:name",
                                "all:will:balance", "all:did:balance"}));
}

TEST(Observable, DidWithoutWillIsRefusedAndNestedChangesPair) {
    Proxy p;
    int dids = 0;
    auto o = p.observe("pathName",
                       [&](Observable&, const QString&, ChangePhase ph) { dids += ph == ChangePhase::Did; });
    EXPECT_FALSE(p.didChangeValueForKey("pathName"));
    p.willChangeValueForKey("pathName");
    // Changes of one key are counted: two wills allow two dids, and a third is refused.
    p.willChangeValueForKey("pathName");
    EXPECT_EQ(p.pendingChanges("pathName"), 2);
    EXPECT_TRUE(p.didChangeValueForKey("pathName"));
    EXPECT_TRUE(p.didChangeValueForKey("pathName"));
    EXPECT_FALSE(p.didChangeValueForKey("pathName"));
    EXPECT_EQ(dids, 2);
}

TEST(Observable, ObservationEndsWithItsHandleAndOutlivesTheObject) {
    auto p = std::make_unique<Proxy>();
    int told = 0;
    Observation o = p->observe("name", [&](Observable&, const QString&, ChangePhase) { ++told; });
    EXPECT_TRUE(o.isActive());
    EXPECT_TRUE(p->hasObservers("name"));
    // Moving hands the observation over and leaves the old handle inactive.
    Observation moved = std::move(o);
    EXPECT_FALSE(o.isActive());
    moved.reset();
    EXPECT_FALSE(p->hasObservers("name"));
    p->changeValueForKey("name", nullptr);
    EXPECT_EQ(told, 0);

    Observation late = p->observe("name", [&](Observable&, const QString&, ChangePhase) { ++told; });
    p.reset();
    EXPECT_FALSE(late.isActive());
    late.reset(); // no crash after the object went
}

TEST(Observable, ObserverEndingAnotherOrDestroyingTheObjectWhileTold) {
    auto p = std::make_unique<Proxy>();
    int second = 0;
    Observation b;
    // `b` is captured by reference and filled afterwards, so that `a` is registered first and ends
    // `b` before its turn.
    Observation a = p->observe("k", [&](Observable&, const QString&, ChangePhase) { b.reset(); });
    b = p->observe("k", [&](Observable&, const QString&, ChangePhase) { ++second; });
    p->willChangeValueForKey("k");
    EXPECT_EQ(second, 0);

    int after = 0;
    // The object goes while it is telling its observers; `next` must not be called after that.
    Observation killer = p->observe("gone", [&](Observable&, const QString&, ChangePhase) { p.reset(); });
    Observation next = p->observe("gone", [&](Observable&, const QString&, ChangePhase) { ++after; });
    p->willChangeValueForKey("gone");
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(after, 0);
}
