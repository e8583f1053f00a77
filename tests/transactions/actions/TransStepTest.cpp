// Previous and Next: stepping through an account's transactions and a view's transactions by date.

#include "../TxListFixture.h"

#include "transactions/actions/TransStep.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

class StepTest : public CritTest {
protected:
    void SetUp() override {
        CritTest::SetUp();
        before = UsersMgr::sharedInstance().currentUser();
        auto admin = std::make_shared<TFUserMO>();
        admin->isAdmin = true;
        admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Admin")}};
        UsersMgr::sharedInstance().setCurrentUser(admin);
    }
    void TearDown() override {
        UsersMgr::sharedInstance().setCurrentUser(before);
        SetTEditStepBeep({});
        CritTest::TearDown();
    }
    std::shared_ptr<TFUserMO> before;
    uint32_t check(int16_t accnt, int day, int32_t number = 0) {
        return put(3, DateType(day, 4, 124), {{accnt, -100}, {5, 100}}, nullptr, number);
    }
    std::unique_ptr<TEditType> blank(int16_t view, int16_t accnt) {
        auto e = buffer(view, {{accnt, -100}, {5, 100}}, DateType(15, 4, 124));
        e->oldT = std::make_shared<TransType>(*e->newT);
        return e;
    }
};

TEST_F(StepTest, NextAndPreviousWalkTheAccountsTransactions) {
    const uint32_t a = check(1, 5);
    const uint32_t b = check(1, 10);
    const uint32_t c = check(1, 10);
    const uint32_t d = check(1, 20);
    check(12, 12);                        // another bank account
    const uint32_t ofSub = check(11, 14); // a sub-account: not in the parent's steps
    int beeps = 0;
    SetTEditStepBeep([&] { ++beeps; });

    EXPECT_EQ(TEditNext(*opened(a), -1), b);
    EXPECT_EQ(TEditNext(*opened(b), -1), c);
    EXPECT_EQ(TEditNext(*opened(c), -1), d);
    // Past the last one: a blank new check.
    EXPECT_EQ(TEditNext(*opened(d), -1), 0u);
    EXPECT_EQ(TEditPrev(*opened(d), -1), c);
    EXPECT_EQ(TEditPrev(*opened(b), -1), a);
    // Before the first one: stay.
    EXPECT_EQ(TEditPrev(*opened(a), -1), a);

    // A transaction never stored: Next offers a blank one, Previous the account's latest.
    EXPECT_EQ(TEditNext(*blank(3, 1), -1), 0u);
    EXPECT_EQ(TEditPrev(*blank(3, 1), -1), d);
    EXPECT_EQ(beeps, 0);

    // A sub-account's transaction steps through its parent's too, account by account.
    const uint32_t sub = check(11, 11);
    EXPECT_EQ(TEditNext(*opened(sub), -1), ofSub);
    EXPECT_EQ(TEditPrev(*opened(sub), -1), c); // the parent's latest up to its date
    SetTEditStepBeep({});
}

TEST_F(StepTest, ByDateStepsThroughTheViewAcrossAccounts) {
    const uint32_t a = check(1, 5, 7);
    const uint32_t other = check(12, 8, 3);
    const uint32_t b = check(1, 10, 2);
    put(4, DateType(9, 4, 124), {{2, 100, 1}, {3, -100, 1}}); // an invoice: another view

    EXPECT_EQ(TEditNextByDate(*opened(a), false), other);
    EXPECT_EQ(TEditNextByDate(*opened(other), false), b);
    EXPECT_EQ(TEditNextByDate(*opened(b), false), 0u);
    EXPECT_EQ(TEditPrevByDate(*opened(b), true), other);
    EXPECT_EQ(TEditPrevByDate(*opened(a), true), a);
    EXPECT_EQ(TEditPrevByDate(*blank(3, 1), false), b);
    EXPECT_EQ(TEditNextByDate(*blank(3, 1), false), 0u);
}

TEST_F(StepTest, ACurrentLineBeyondTheFirstFetchIsFound) {
    std::vector<uint32_t> checks;
    for (int i = 0; i < 60; ++i) {
        checks.push_back(check(1, 1 + i % 28, i + 1));
    }
    std::vector<uint32_t> byNext = {checks.front()};
    // From the earliest, Next visits every check once, in the order of date then number.
    for (int i = 0; i < 59; ++i) {
        const uint32_t next = TEditNext(*opened(byNext.back()), -1);
        ASSERT_NE(next, 0u) << i;
        byNext.push_back(next);
    }
    EXPECT_EQ(TEditNext(*opened(byNext.back()), -1), 0u);
    std::vector<uint32_t> sorted = byNext;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint32_t> all = checks;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted, all);
    // And Previous walks back the same way.
    EXPECT_EQ(TEditPrev(*opened(byNext[55]), -1), byNext[54]);
}

} // namespace
