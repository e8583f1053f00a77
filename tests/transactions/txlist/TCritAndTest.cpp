// Combining two report filters: each field's rule, and the settings that leave nothing to match.

#include "../TxListFixture.h"

#include "core/values/DateRanges.h"
#include "transactions/txlist/TCritAnd.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

// Each test fills in the fields it is about on a and b and reads the combined filter from both().
// The two filters live as long as the test, so a value set for one check stays in force for the
// next unless the test overwrites it or makes new filters.
class CritAndTest : public CritTest {
protected:
    std::unique_ptr<TCritEditType> a = TCritEditNew();
    std::unique_ptr<TCritEditType> b = TCritEditNew();
    // A missing result is recorded as a failure without ending the test; the caller then gets a
    // default filter, so no null pointer is followed and the remaining checks still run.
    TCritEditType both() {
        auto r = TCritEditAnd(a.get(), b.get());
        EXPECT_TRUE(r);
        return r ? *r : TCritEditType();
    }
    static DateCritType range(DateType from, DateType to) {
        DateCritType d;
        d.code = kDTCritCustom;
        d.from = from;
        d.to = to;
        return d;
    }
};

TEST_F(CritAndTest, DatesAndListsNarrowAndDisjointRangesMatchNothing) {
    // With either side missing there is no combined filter at all: the result is null, not a copy
    // of the side that is present.
    EXPECT_FALSE(TCritEditAnd(a.get(), nullptr));
    EXPECT_FALSE(TCritEditAnd(nullptr, b.get()));

    // The later start and the earlier end win: January to March with March to June leaves 1 to 31
    // March.
    a->dateRange = range(DateType(1, 1, 124), DateType(31, 3, 124));
    b->dateRange = range(DateType(1, 3, 124), DateType(30, 6, 124));
    TCritEditType r = both();
    EXPECT_FALSE(r.noMatch);
    EXPECT_EQ(r.dateRange.from.Get(), DateType(1, 3, 124).Get());
    EXPECT_EQ(r.dateRange.to.Get(), DateType(31, 3, 124).Get());

    // Only b changes. a still ends on 31 March and b now starts on 1 May, so no day is shared.
    // That is reported through noMatch on a filter that still exists.
    b->dateRange = range(DateType(1, 5, 124), DateType(30, 6, 124));
    EXPECT_TRUE(both().noMatch);
}

TEST_F(CritAndTest, Amounts) {
    struct Case {
        uint8_t ruleA;
        int64_t centsA;
        uint8_t ruleB;
        int64_t centsB;
        uint8_t rule;
        int64_t cents; // -1: no amount
    };
    // Rules: 0 equal, 1 at most, 2 at least, 3 any.
    for (const Case& k :
         {Case{2, 10000, 1, 5000, 3, -1}, Case{2, 10000, 2, 15000, 2, 15000},
          Case{1, 10000, 1, 5000, 1, 5000}, Case{0, 700, 0, 700, 0, 700}, Case{0, 700, 0, 800, 3, -1},
          Case{3, -1, 1, 5000, 1, 5000}, Case{2, 300, 3, -1, 2, 300}, Case{3, -1, 3, -1, 3, -1}}) {
        SCOPED_TRACE(testing::Message()
                     << int(k.ruleA) << "/" << k.centsA << " " << int(k.ruleB) << "/" << k.centsB);
        a->amountRule = k.ruleA;
        a->amount = k.centsA < 0 ? BalType(DollarType()) : Money(k.centsA);
        b->amountRule = k.ruleB;
        b->amount = k.centsB < 0 ? BalType(DollarType()) : Money(k.centsB);
        const TCritEditType r = both();
        // This holds for the contradictory rows too: unlike dates, amounts that cannot both be
        // true do not raise noMatch.
        EXPECT_FALSE(r.noMatch);
        EXPECT_EQ(r.amountRule, k.rule);
        if (k.cents < 0) {
            EXPECT_TRUE(r.amount.IsEmpty());
        } else {
            EXPECT_EQ(r.amount, Money(k.cents));
        }
    }
}

TEST_F(CritAndTest, DueDates) {
    struct Case {
        uint8_t modeA;
        int16_t daysA;
        uint8_t modeB;
        int16_t daysB;
        uint8_t mode;
        int16_t days;
        bool noMatch;
    };
    // Two sides in mode 1 keep the larger number of days, two in mode 2 the smaller, and two in
    // mode 0 must agree exactly. Mode 3 gives way to the other side. A conflict, such as 30
    // against 45 in mode 0, falls back to mode 3 with 0 days and sets noMatch.
    for (const Case& k : {Case{1, 30, 1, 60, 1, 60, false}, Case{2, 30, 2, 60, 2, 30, false},
                          Case{0, 30, 0, 30, 0, 30, false}, Case{0, 30, 0, 45, 3, 0, true},
                          Case{1, 30, 2, 60, 3, 0, true}, Case{3, 0, 2, 60, 2, 60, false}}) {
        SCOPED_TRACE(testing::Message()
                     << int(k.modeA) << "/" << k.daysA << " " << int(k.modeB) << "/" << k.daysB);
        a->dueMode = k.modeA;
        a->agingDays = k.daysA;
        b->dueMode = k.modeB;
        b->agingDays = k.daysB;
        const TCritEditType r = both();
        EXPECT_EQ(r.dueMode, k.mode);
        EXPECT_EQ(r.agingDays, k.days);
        EXPECT_EQ(r.noMatch, k.noMatch);
    }
    // In mode 3 the explicit ranges count and are intersected like the main dates. The 60 days
    // left in b by the last row must not disturb that.
    a->dueMode = b->dueMode = 3;
    a->dueRange = range(DateType(1, 1, 124), DateType(31, 1, 124));
    b->dueRange = range(DateType(15, 1, 124), DateType(28, 2, 124));
    const TCritEditType r = both();
    EXPECT_FALSE(r.noMatch);
    EXPECT_EQ(r.dueRange.from.Get(), DateType(15, 1, 124).Get());
}

TEST_F(CritAndTest, DocumentAndTransactionNumbers) {
    struct Doc {
        const char *fromA, *toA, *fromB, *toB, *from, *to;
        bool noMatch;
    };
    // An empty upper end means one document, not an open range: 150 lies inside 100 to 200 and
    // survives alone, while 250 lies outside. A side with both ends empty takes over the other
    // side's range, and a conflict clears both ends.
    for (const Doc& k :
         {Doc{"100", "200", "150", "", "150", "", false}, Doc{"100", "200", "250", "", "", "", true},
          Doc{"150", "", "150", "", "150", "", false}, Doc{"150", "", "151", "", "", "", true},
          Doc{"100", "200", "150", "300", "150", "200", false}, Doc{"100", "", "", "", "100", "", false},
          Doc{"", "", "100", "200", "100", "200", false}, Doc{"100", "120", "150", "300", "", "", true}}) {
        SCOPED_TRACE(testing::Message() << k.fromA << "-" << k.toA << " " << k.fromB << "-" << k.toB);
        a->docFrom = QString::fromLatin1(k.fromA);
        a->docTo = QString::fromLatin1(k.toA);
        b->docFrom = QString::fromLatin1(k.fromB);
        b->docTo = QString::fromLatin1(k.toB);
        const TCritEditType r = both();
        EXPECT_EQ(r.docFrom, QString::fromLatin1(k.from));
        EXPECT_EQ(r.docTo, QString::fromLatin1(k.to));
        EXPECT_EQ(r.noMatch, k.noMatch);
    }
    // The last row left 100-120 against 150-300. Without this reset that conflict would set
    // noMatch in every number row below.
    a->docFrom = b->docFrom = a->docTo = b->docTo = QString();

    // A transaction number is a single number when its upper end is 0.
    struct Num {
        uint32_t fromA, toA, fromB, toB, from, to;
        bool noMatch;
    };
    // The document rules again, in numbers: 0 and 0 is no test, so 15 from the other side is kept,
    // while 10-12 against 15-30 shares nothing and gives 0 and 0.
    for (const Num& k :
         {Num{10, 20, 15, 0, 15, 0, false}, Num{10, 20, 25, 0, 0, 0, true}, Num{15, 0, 15, 0, 15, 0, false},
          Num{15, 0, 16, 0, 0, 0, true}, Num{10, 20, 15, 30, 15, 20, false}, Num{10, 12, 15, 30, 0, 0, true},
          Num{0, 0, 15, 0, 15, 0, false}}) {
        SCOPED_TRACE(testing::Message() << k.fromA << "-" << k.toA << " " << k.fromB << "-" << k.toB);
        a->transNumFrom = k.fromA;
        a->transNumTo = k.toA;
        b->transNumFrom = k.fromB;
        b->transNumTo = k.toB;
        const TCritEditType r = both();
        EXPECT_EQ(r.transNumFrom, k.from);
        EXPECT_EQ(r.transNumTo, k.to);
        EXPECT_EQ(r.noMatch, k.noMatch);
    }
}

TEST_F(CritAndTest, SingleValuesViewsTextsAndCodes) {
    // Invoices only against checks only.
    a->viewMask = 1 << 4;
    b->viewMask = 1 << 3;
    EXPECT_TRUE(both().noMatch);
    // The masks are intersected: 24 and 16 have 16 in common, which is bit 4, so the matching menu
    // choice is 5.
    b->viewMask = (1 << 3) | (1 << 4);
    TCritEditType r = both();
    EXPECT_FALSE(r.noMatch);
    EXPECT_EQ(r.viewMask, 1 << 4);
    EXPECT_EQ(r.viewChoice, 5); // counted from 1
    // A mask of 0 on both sides means no view test, not "no views"; the combination below must
    // still be able to match.
    a->viewMask = b->viewMask = 0;

    // A field set on one side only is carried over from whichever side has it, here custType from
    // a and paidFilter from b.
    a->custType = 3;
    // The memos differ only in case, so they agree, and the spelling of a is kept.
    a->memo = QStringLiteral("Rent");
    b->memo = QStringLiteral("rent");
    b->paidFilter = 2;
    b->noEstimates = true;
    // 32001 gives way to a specific category, whereas 32000 against the same 5 is a conflict in
    // the table below.
    a->category1099 = 32001;
    b->category1099 = 5;
    b->taxLine = 120;
    a->reportFlags = 5;
    b->reportFlags = 1;
    // The choice of b takes effect and that of a moves to prevBillingChoice, so neither is lost.
    a->billingChoice = 2;
    b->billingChoice = 4;
    // Of two open-as-of dates the earlier one is kept.
    a->openAsOf = DateType(1, 5, 124);
    b->openAsOf = DateType(1, 4, 124);
    r = both();
    EXPECT_FALSE(r.noMatch);
    EXPECT_EQ(r.custType, 3);
    EXPECT_EQ(r.paidFilter, 2);
    EXPECT_TRUE(r.noEstimates);
    EXPECT_EQ(r.memo, QStringLiteral("Rent"));
    EXPECT_EQ(r.category1099, 5);
    EXPECT_EQ(r.taxLine, 120);
    EXPECT_EQ(r.reportFlags, 5);
    EXPECT_EQ(r.billingChoice, 4);
    EXPECT_EQ(r.prevBillingChoice, 2);
    EXPECT_EQ(r.openAsOf.Get(), DateType(1, 4, 124).Get());

    // Each of these cannot hold together with the other side.
    const std::vector<std::function<void(TCritEditType&, TCritEditType&)>> conflicts = {
        [](auto& x, auto& y) { x.custType = 1, y.custType = 2; },
        [](auto& x, auto& y) { x.memo = QStringLiteral("a"), y.memo = QStringLiteral("b"); },
        [](auto& x, auto& y) { x.category1099 = 32000, y.category1099 = 5; },
        [](auto& x, auto& y) { x.taxLine = 1, y.taxLine = 2; },
        [](auto& x, auto& y) { x.reportFlags = 1, y.reportFlags = 2; },
        [](auto& x, auto& y) { x.postingFilter = 1, y.postingFilter = 0 + 3; },
        [](auto& x, auto& y) { x.docNumHasDigits = true; },
        [](auto& x, auto& y) {
            x.custFields[7] = QStringLiteral("red"), y.custFields[7] = QStringLiteral("blue");
        },
        [](auto& x, auto& y) { x.custTypeBlankOnly = true, x.custType = 1; },
    };
    for (size_t i = 0; i < conflicts.size(); ++i) {
        SCOPED_TRACE(i);
        // New filters for each row, or the conflict of an earlier row would make every later one
        // pass.
        a = TCritEditNew();
        b = TCritEditNew();
        conflicts[i](*a, *b);
        EXPECT_TRUE(both().noMatch);
    }

    // Posting: 2 (either) gives way to the other side.
    a = TCritEditNew();
    b = TCritEditNew();
    a->postingFilter = 2;
    b->postingFilter = 1;
    EXPECT_EQ(both().postingFilter, 1);
}

} // namespace
