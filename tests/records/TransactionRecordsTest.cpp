/*
 * Exercises the in-memory behaviour of Target, Master and Link without any store: defaults, the
 * packed flag word, copying, clearing and comparison. Much of it pins down which fields each
 * comparison sees, since IsDirtyComparedTo, operator== and Link's same() each pass over some of
 * them. New headers and lines take their last editor from the current user, so the tests that
 * expect no editor need nobody logged in. The current user and the target amount lookup are shared
 * across the program, and a test that sets either one clears it again before it ends.
 */
#include "records/TransactionRecords.h"
#include "records/RecordLayout.h"
#include "users/UsersMgr.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <random>

namespace {
BalType money(uint32_t units, uint8_t cents = 0, bool positive = true) {
    return BalType(units, cents, kBalDollar, positive, false);
}

// Logs a user in for the life of the object.
struct CurrentUser {
    explicit CurrentUser(TFUserRef user) { UsersMgr::sharedInstance().setCurrentUser(std::move(user)); }
    // Logs out altogether instead of bringing back an earlier user, so these objects must not be
    // nested: the end of the inner one would also end the outer login.
    ~CurrentUser() { UsersMgr::sharedInstance().setCurrentUser(nullptr); }
};
} // namespace

TEST(Target, Defaults) {
    const Target t;
    EXPECT_TRUE(t.amount.IsEmpty() && t.amount.IsDollar());
    EXPECT_TRUE(t.unitPrice.IsEmpty() && t.unitPrice.IsDollar());
    EXPECT_TRUE(t.quantity.IsEmpty() && t.quantity.IsQty());
    EXPECT_TRUE(t.cogsAmount.IsEmpty());
    // Empty and zero are two states: amount starts empty, while openBalance starts as a real zero
    // in dollars.
    EXPECT_FALSE(t.openBalance.IsEmpty());
    EXPECT_TRUE(t.openBalance.IsDollar() && IsZero(t.openBalance));
    EXPECT_TRUE(t.isActive);
    EXPECT_EQ(t.reconcileDate, DistantPast());
    EXPECT_EQ(t.documentNum, 0);
    EXPECT_FALSE(t.memo.isNull());
    EXPECT_EQ(t.lastEditByMO, nullptr);
}

TEST(Target, BitWordRoundTripsAndKeepsHighBitsClear) {
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        const TBitsType40 word = static_cast<TBitsType40>(rng());
        Target t;
        t.SetBits1(word);
        const TBitsType40 packed = t.GetBits1();
        // Bits 11-12 hold isReimb, 0-1 cleared; every other used bit is one flag; 29-31 are never set.
        EXPECT_EQ(packed, word & 0x1FFFFFFFu);
        Target back;
        back.SetBits1(packed);
        EXPECT_EQ(back.GetBits1(), packed);
        EXPECT_FALSE(back.IsDirtyComparedTo(t));
    }
    Target t;
    t.cleared = 3;
    t.isReimb = 2;
    t.isAppliedDiscount = true;
    // Worked out: 3 sits in bits 0-1, 2 shifted by 11 is 0x1000 and the last flag is 0x10000000,
    // so the word is 0x10001003.
    EXPECT_EQ(t.GetBits1(), 0x3u | (2u << 11) | (1u << 28));
}

TEST(Target, CopyBit1BoolsTakesFlagsButNotMemoryFields) {
    Target from;
    // Sets every bit the word uses, 0 to 28, so a flag that the copy missed would show up in the
    // comparison of the two words.
    from.SetBits1(0x1FFFFFFFu);
    from.toEmail = true;
    from.isActive = false;
    from.itemFromEst = true; // not part of the packed word
    Target to;
    to.CopyBit1Bools(from);
    EXPECT_EQ(to.GetBits1(), from.GetBits1());
    EXPECT_TRUE(to.toEmail);
    EXPECT_FALSE(to.isActive);
    EXPECT_FALSE(to.itemFromEst);
}

// On a source line a changed quantity and unit price do not make the record dirty; on another line
// they do. The amount counts on both, which the last check proves after the other two changes are
// already in place.
TEST(Target, QuantityAndRateCountOnlyOffTheSourceLine) {
    for (const bool source : {false, true}) {
        Target a;
        a.isSource = source;
        Target b = a;
        b.quantity = QuantityType(0x100, 0, true);
        b.unitPrice = money(3);
        EXPECT_EQ(a.IsDirtyComparedTo(b), !source) << "source " << source;
        b.amount = money(1);
        EXPECT_TRUE(a.IsDirtyComparedTo(b));
    }
}

TEST(Target, DirtinessAndEqualityDrawTheLineAtMemoryFields) {
    const Target base;
    struct Case {
        const char* what;
        std::function<void(Target&)> change;
        bool dirty;
        bool equal;
    };
    // Dirty and equal are separate answers. A linkTarg change breaks equality without making the
    // line dirty, documentNum affects neither, and memo affects both. In this table no change is
    // dirty and yet equal. An empty openBalance counts as the default zero in both comparisons.
    const std::vector<Case> cases = {
        {"linkTarg", [](Target& t) { t.linkTarg = 5; }, false, false},
        {"workText", [](Target& t) { t.workText = QStringLiteral("x"); }, false, false},
        {"workBal2", [](Target& t) { t.workBal2 = money(1); }, false, false},
        {"workFlag1", [](Target& t) { t.workFlag1 = 1; }, true, false},
        {"vTargKind", [](Target& t) { t.vTargKind = 2; }, true, false},
        {"documentNum", [](Target& t) { t.documentNum = 9; }, false, true},
        {"recNum", [](Target& t) { t.recNum = 9; }, false, true},
        {"workCount", [](Target& t) { t.workCount = 9; }, false, true},
        {"workObject2", [](Target& t) { t.workObject2 = std::make_shared<int>(1); }, false, true},
        {"toPrint", [](Target& t) { t.toPrint = true; }, true, false},
        {"memo", [](Target& t) { t.memo = QStringLiteral("m"); }, true, false},
        {"custFieldData[4]", [](Target& t) { t.custFieldData[4] = QStringLiteral("c"); }, true, false},
        {"reconcileDate",
         [](Target& t) { t.reconcileDate = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()); }, true,
         false},
        {"openBalance empty vs zero", [](Target& t) { t.openBalance = DollarType(); }, false, true},
        {"lastEditByMO", [](Target& t) { t.lastEditByMO = std::make_shared<TFUserMO>(); }, true, false},
    };
    for (const Case& c : cases) {
        Target changed = base;
        c.change(changed);
        EXPECT_EQ(base.IsDirtyComparedTo(changed), c.dirty) << c.what;
        EXPECT_EQ(base == changed, c.equal) << c.what;
    }
}

TEST(Target, CopiesFillAbsentTextsAndResetTheWorkCount) {
    Target t;
    t.memo = QString();
    t.custFieldData[2] = QString();
    t.workCount = 4;
    const Target copy(t);
    // Qt treats a null and an empty string as equal, so isNull() is what tells whether the copy
    // filled the text in.
    EXPECT_FALSE(copy.memo.isNull());
    EXPECT_EQ(copy.memo, QString());
    EXPECT_FALSE(copy.custFieldData[2].isNull());
    EXPECT_EQ(copy.workCount, 0);

    Target assigned;
    assigned.workCount = 7;
    // Assignment fills absent texts as the copy constructor does, but leaves the receiver's own
    // workCount alone: it stays 7, neither the source's 4 nor the 0 a new copy starts with.
    assigned = t;
    EXPECT_FALSE(assigned.memo.isNull());
    EXPECT_EQ(assigned.workCount, 7);
    assigned = *&assigned;
    EXPECT_EQ(assigned.workCount, 7);
}

TEST(Target, ClearTransientDataKeepsStoredFieldsAndWorkCount) {
    Target t;
    t.memo = QStringLiteral("kept");
    t.workBal1 = money(1);
    t.workText = QStringLiteral("w");
    t.workObject = std::make_shared<int>(3);
    t.itemFromEst = true;
    t.linkTarg = t.linkMaster = 8;
    t.linkType = 9;
    t.workFlag3 = 1;
    t.workCount = 2;
    t.clearTransientData();
    Target fresh;
    fresh.memo = t.memo;
    fresh.workCount = 2;
    // Equality does not see workCount, so the kept value is checked on its own further down.
    EXPECT_EQ(t, fresh);
    EXPECT_EQ(t.memo, QStringLiteral("kept"));
    EXPECT_EQ(t.workObject, nullptr);
    EXPECT_FALSE(t.itemFromEst);
    EXPECT_EQ(t.linkTarg, 0);
    EXPECT_EQ(t.linkType, 0);
    EXPECT_EQ(t.workFlag3, 0);
    EXPECT_EQ(t.workCount, 2);
    EXPECT_TRUE(IsZero(t.workBal1) && !t.workBal1.IsEmpty());
}

TEST(Master, DefaultsCopiesAndCurrentUser) {
    const Master plain;
    EXPECT_TRUE(plain.isActive);
    EXPECT_EQ(plain.fiBID, QStringLiteral("0"));
    EXPECT_EQ(plain.fiBID2, QStringLiteral("0"));
    EXPECT_EQ(plain.lastEditByMO, nullptr);

    {
        // A user without a user identifier is not named.
        CurrentUser anonymous(std::make_shared<TFUserMO>());
        // The user is set but has no userID, so the new header is left without an editor. The
        // inner block ends this login before the next one begins.
        EXPECT_EQ(Master().lastEditByMO, nullptr);
    }
    auto user = std::make_shared<TFUserMO>();
    user->userID = QStringLiteral("ann");
    CurrentUser current(user);
    Master m;
    EXPECT_EQ(m.lastEditByMO, user);
    EXPECT_NE(m.lastEditByMO, nullptr);
    EXPECT_EQ(Target().lastEditByMO, m.lastEditByMO);
    m.doNotMatch = true;
    m.doNotMatch2 = true;
    m.addr[3] = QStringLiteral("street");
    const Master copy(m);
    Master assigned;
    assigned = m;
    for (const Master* c : {&copy, static_cast<const Master*>(&assigned)}) {
        EXPECT_TRUE(c->doNotMatch);
        EXPECT_TRUE(c->doNotMatch2);
        EXPECT_FALSE(c->IsDirtyComparedTo(m));
        EXPECT_EQ(c->addr[3].constData(), m.addr[3].constData()); // the text is shared, not copied
    }
}

TEST(Master, AddressTexts) {
    Master m;
    m.addr[0] = QStringLiteral("A");
    m.addr[2] = QStringLiteral("B");
    m.shipTo[4] = QStringLiteral("Dock 4");
    // Unused slots are skipped, not turned into blank lines: slots 0 and 2 give two lines, and
    // slot 4 alone gives one with nothing before it.
    EXPECT_EQ(m.GetAddressString(), QStringLiteral("A\nB"));
    EXPECT_EQ(m.GetShipToAddressString(), QStringLiteral("Dock 4"));
}

TEST(Master, DirtyFieldsAndMemoryOnlyFields) {
    const Master base;
    struct Case {
        const char* what;
        std::function<void(Master&)> change;
        bool dirty;
    };
    // Absent and empty values are not treated alike throughout: a null refDoc counts as a change
    // from the default, whereas an empty sickAccrued does not.
    const std::vector<Case> cases = {
        {"date", [](Master& m) { m.date = DateType(1, 2, 100); }, true},
        {"template", [](Master& m) { m.template_ = 3; }, true},
        {"shipTo[4]", [](Master& m) { m.shipTo[4] = QStringLiteral("x"); }, true},
        {"custFieldData[14]", [](Master& m) { m.custFieldData[14] = QStringLiteral("x"); }, true},
        {"custFieldData15", [](Master& m) { m.custFieldData15 = QStringLiteral("x"); }, true},
        {"absent refDoc", [](Master& m) { m.refDoc = QString(); }, true},
        {"doNotMatch2", [](Master& m) { m.doNotMatch2 = true; }, true},
        {"vacAccrued", [](Master& m) { m.vacAccrued = money(0, 5); }, true},
        {"sickAccrued empty", [](Master& m) { m.sickAccrued = DollarType(); }, false},
        {"recNum", [](Master& m) { m.recNum = 4; }, false},
        {"alreadyIniCal", [](Master& m) { m.alreadyIniCal = m.alreadyIniCalChecked = true; }, false},
    };
    for (const Case& c : cases) {
        Master changed = base;
        c.change(changed);
        EXPECT_EQ(base.IsDirtyComparedTo(changed), c.dirty) << c.what;
    }
    Master m;
    // custFieldData15 counts towards dirtiness yet is cleared as transient data, so the header
    // matches the default again. alreadyIniCalChecked is invisible to that comparison and gets its
    // own check.
    m.custFieldData15 = QStringLiteral("x");
    m.alreadyIniCal = m.alreadyIniCalChecked = true;
    m.clearTransientData();
    EXPECT_FALSE(m.IsDirtyComparedTo(base));
    EXPECT_FALSE(m.alreadyIniCalChecked);
}

TEST(Link, SameCopyAndClassification) {
    auto a = Link::link();
    a->tOne = 1;
    a->tTwo = 2;
    a->type = 12;
    a->amount = RecordAmounts::make(money(50));
    a->date = QDateTime(QDate(2010, 3, 1), QTime(0, 0), QTimeZone::utc());
    a->recNum = 10;
    auto b = a->copy();
    // amount is held through a pointer, and copy() hands over the same object. same() goes by
    // value, so replacing it with an equal amount changes nothing.
    EXPECT_EQ(b->amount, a->amount);
    b->recNum = 11;
    EXPECT_TRUE(a->same(*b));
    b->amount = RecordAmounts::make(money(50)); // another object of the same value
    EXPECT_TRUE(a->same(*b));
    b->date = QDateTime();
    EXPECT_FALSE(a->same(*b));
    b->clearTransientData();
    EXPECT_EQ(b->recNum, 0);

    struct Kind {
        int16_t type;
        bool internal, creditLine;
    };
    // Type 11 separates the two answers: it is internal but not a credit line link.
    for (const Kind k :
         {Kind{11, true, false}, Kind{12, true, true}, Kind{13, true, true}, Kind{14, true, true},
          Kind{17, true, true}, Kind{9, false, false}, Kind{0, false, false}}) {
        Link l;
        l.type = k.type;
        EXPECT_EQ(l.isInternalLink(), k.internal) << k.type;
        EXPECT_EQ(l.isCreditLineLink(), k.creditLine) << k.type;
    }
}

TEST(Link, AmountWithTargetSignFollowsTheNonSourceLine) {
    const BalType plus = money(50);
    const BalType minus = money(50, 0, false);
    RecordHooks::setTargetAmountLookup([&](uint32_t recNum) -> std::optional<BalType> {
        if (recNum == 1) {
            return plus;
        }
        if (recNum == 2) {
            return minus;
        }
        return std::nullopt;
    });
    Link l;
    l.amount = RecordAmounts::make(plus);
    l.tOne = 1;
    l.tTwo = 2;
    l.tOneIsSource = true; // line 2 (negative) is the other side
    EXPECT_DOUBLE_EQ(l.amountWithTargetSign(), 50.0);
    l.tOneIsSource = false; // line 1 (positive)
    EXPECT_DOUBLE_EQ(l.amountWithTargetSign(), -50.0);
    l.tOne = 99; // a line that cannot be read counts as not below zero
    EXPECT_DOUBLE_EQ(l.amountWithTargetSign(), -50.0);
    EXPECT_TRUE(l.description().contains(QStringLiteral("perspectiveAmt:-50.00")));
    // The lookup captures local variables by reference, so it must be gone before they are.
    RecordHooks::setTargetAmountLookup(nullptr);
}

TEST(RecordLayout, OffsetsAreMeasuredOnTheRecord) {
    Target t;
    const auto at = [&](std::ptrdiff_t offset) { return reinterpret_cast<const char*>(&t) + offset; };
    EXPECT_EQ(at(MemberOffset<Target>(&Target::recNum)), reinterpret_cast<const char*>(&t.recNum));
    EXPECT_EQ(at(MemberOffset<Target>(&Target::memo)), reinterpret_cast<const char*>(&t.memo));
    EXPECT_EQ(at(MemberOffset<Target>(&Target::workCount)), reinterpret_cast<const char*>(&t.workCount));
    EXPECT_LT(MemberOffset<Master>(&Master::transNum), MemberOffset<Master>(&Master::alreadyIniCalChecked));
    // Element 2 of an array lies two QStrings past the array's own offset. The subtraction has
    // meaning as long as RecordPrototype returns the same object each time.
    EXPECT_EQ(MemberOffset<Master>(&Master::addr) + 2 * std::ptrdiff_t(sizeof(QString)),
              reinterpret_cast<const char*>(&RecordPrototype<Master>().addr[2]) -
                  reinterpret_cast<const char*>(&RecordPrototype<Master>()));
}
