// Transaction criteria, account and item type groups, and the line test.

#include "../TxListFixture.h"

#include "prefs/Prefs.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCritAnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace txntest;

namespace {

// plainLine dates its lines kApr10, so a range from kApr10 to kApr20 holds such a line exactly on
// its lower bound, which shows that the bound is inclusive.
constexpr DateType kApr10 = DateType(10, 4, 124);
constexpr DateType kApr20 = DateType(20, 4, 124);

// VerifyTCrit rewrites the criteria in place, so each row lists the values put in and the values
// expected in the same fields afterwards.
TEST_F(CritTest, VerifyNormalisesRangesAndNumbers) {
    struct Case {
        const char* what;
        DateType from, to;
        QString docFrom, docTo;
        uint32_t numFrom, numTo;
        DateType wantFrom, wantTo, wantLineFrom;
        QString wantDocFrom, wantDocTo;
        uint32_t wantNumFrom, wantNumTo;
    };
    // The three kinds of range close differently. A lone lower date or document becomes both ends.
    // A lone upper document gets "0" as its start, but a lone upper number moves to the lower end:
    // 0..7 becomes 7 with upper end 0, the coding for a single number. Documents 9 and 10 stay in
    // that order, although plain text order would put "10" first.
    const Case cases[] = {
        {"a lone lower date is one day", kApr10, {}, "", "", 0, 0, kApr10, kApr10, kApr10, "", "", 0, 0},
        {"a lone upper date keeps no line-date bound",
         {},
         kApr20,
         "",
         "",
         0,
         0,
         {},
         kApr20,
         {},
         "",
         "",
         0,
         0},
        {"dates the wrong way round swap", kApr20, kApr10, "", "", 0, 0, kApr10, kApr20, kApr10, "", "", 0,
         0},
        {"a lone upper document starts at 0", {}, {}, "", "X5", 0, 0, {}, {}, {}, "0", "X5", 0, 0},
        {"a lone lower document is one document", {}, {}, "12", "", 0, 0, {}, {}, {}, "12", "12", 0, 0},
        {"documents the wrong way round swap", {}, {}, "9", "10", 0, 0, {}, {}, {}, "9", "10", 0, 0},
        {"numbers 0..7 give 7", {}, {}, "", "", 0, 7, {}, {}, {}, "", "", 7, 0},
        {"numbers 9..4 give 4..9", {}, {}, "", "", 9, 4, {}, {}, {}, "", "", 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCritType crit;
        crit.dateFrom = c.from;
        crit.dateTo = c.to;
        crit.docFrom = c.docFrom;
        crit.docTo = c.docTo;
        crit.transNumFrom = c.numFrom;
        crit.transNumTo = c.numTo;
        EXPECT_TRUE(VerifyTCrit(crit));
        EXPECT_EQ(crit.dateFrom.Get(), c.wantFrom.Get());
        EXPECT_EQ(crit.dateTo.Get(), c.wantTo.Get());
        // The row does not set lineDateFrom; VerifyTCrit derives it from the lower date after any
        // swap. 20 April to 10 April therefore gives 10 April, and a lone upper date leaves it
        // empty.
        EXPECT_EQ(crit.lineDateFrom.Get(), c.wantLineFrom.Get());
        EXPECT_EQ(crit.docFrom, c.wantDocFrom);
        EXPECT_EQ(crit.docTo, c.wantDocTo);
        EXPECT_EQ(crit.transNumFrom, c.wantNumFrom);
        EXPECT_EQ(crit.transNumTo, c.wantNumTo);
    }
}

TEST_F(CritTest, SingleAccountWidensToItsSubAccountsUnlessExclusive) {
    TCritType crit;
    // Account 1 has 11 beneath it, and 12 is not one of its sub-accounts. Widening replaces the
    // single record number by a bit set, so crit drops to 0 and code that reads only crit would
    // take this for no account.
    crit.accntCrit.crit = 1;
    VerifyTCrit(crit);
    ASSERT_TRUE(crit.accntCrit.bitMap);
    EXPECT_EQ(crit.accntCrit.crit, 0);
    EXPECT_TRUE(DoesELCritMatch(1, crit.accntCrit));
    EXPECT_TRUE(DoesELCritMatch(11, crit.accntCrit));
    EXPECT_FALSE(DoesELCritMatch(12, crit.accntCrit));

    TCritType exclusive;
    exclusive.accntCrit.crit = 1;
    // With exclusive set, the criterion stays a single account and 11 no longer matches.
    exclusive.accntCrit.exclusive = 1;
    VerifyTCrit(exclusive);
    EXPECT_FALSE(exclusive.accntCrit.bitMap);
    EXPECT_FALSE(DoesELCritMatch(11, exclusive.accntCrit));

    TCritType noSubs;
    // An account without sub-accounts keeps its plain number and gets no bit set, so after
    // VerifyTCrit both forms of the criterion can occur.
    noSubs.accntCrit.crit = 12;
    VerifyTCrit(noSubs);
    EXPECT_EQ(noSubs.accntCrit.crit, 12);
    EXPECT_FALSE(noSubs.accntCrit.bitMap);
}

TEST_F(CritTest, EditToCritDecodesTheMenuCoding) {
    struct Case {
        const char* what;
        // Pointers to members let one loop drive every list, although the edit filter and the
        // working criteria are different types whose fields may differ in name or place.
        EdListCritType TCritEditType::*field;
        int16_t value;
        EdListCritType TCritType::*out;
        int16_t wantCrit;
        uint8_t wantTypes;
    };
    // Each menu has fixed choices ahead of its list entries, so the offset depends on the list:
    // account 40 is entry 1, name 9 is entry 3, item 12 is entry 2, class 5 is entry 3, and a
    // sales rep is not shifted. A kind is stored one higher than its type or group (17 becomes
    // 18), which leaves 0 free for "no restriction".
    const Case cases[] = {
        {"all accounts", &TCritEditType::accntCrit, 0, &TCritType::accntCrit, 0, 0},
        {"account kind choice 3 (bank)", &TCritEditType::accntCrit, 6, &TCritType::accntCrit, 0, 1},
        {"account kind choice 0 (group 17)", &TCritEditType::accntCrit, 3, &TCritType::accntCrit, 0, 18},
        {"first account entry", &TCritEditType::accntCrit, 40, &TCritType::accntCrit, 1, 0},
        {"source account entry 5", &TCritEditType::srcAccntCrit, 44, &TCritType::srcAccntCrit, 5, 0},
        {"vendors", &TCritEditType::nameCrit, 4, &TCritType::nameCrit, 0, 2},
        {"name entry 3", &TCritEditType::nameCrit, 9, &TCritType::nameCrit, 3, 0},
        {"item kind choice", &TCritEditType::itemCrit, 4, &TCritType::itemCrit, 0, 2},
        {"item entry 2", &TCritEditType::itemCrit, 12, &TCritType::itemCrit, 2, 0},
        {"class entry 3", &TCritEditType::classCrit, 5, &TCritType::classCrit, 3, 0},
        {"terms entry 1", &TCritEditType::termsCrit, 3, &TCritType::termsCrit, 1, 0},
        {"sales rep kept as it is", &TCritEditType::repCrit, 7, &TCritType::repCrit, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto edit = TCritEditNew();
        ((*edit).*c.field).crit = c.value;
        ((*edit).*c.field).nonBlank = 1;
        auto crit = EditToCrit(*edit);
        ASSERT_TRUE(crit);
        EXPECT_EQ(((*crit).*c.out).crit, c.wantCrit);
        EXPECT_EQ(((*crit).*c.out).types, c.wantTypes);
        // nonBlank travels beside the decoded value and must not be lost, whichever menu choice
        // was made.
        EXPECT_EQ(((*crit).*c.out).nonBlank, 1);
        // Decoding does not build a bit set for a single choice, not even for account 1, which has
        // sub-accounts. The widening happens later, in VerifyTCrit.
        EXPECT_FALSE(((*crit).*c.out).bitMap);
    }

    auto edit = TCritEditNew();
    // The code for several entries takes its records from the selection, which has to be supplied
    // with it. The first number of each item is the record, so 3 and 5 become set bits and 4 stays
    // clear.
    edit->accntCrit.crit = kEdListCritSeveral;
    edit->accntCrit.selection = std::make_shared<EdListSelType>();
    edit->accntCrit.selection->items = {{3, 0, 0}, {5, 0, 0}};
    edit->reportFlags = 10;
    edit->billingChoice = 2;
    auto crit = EditToCrit(*edit);
    ASSERT_TRUE(crit->accntCrit.bitMap);
    EXPECT_TRUE(DoesELCritMatch(3, crit->accntCrit));
    EXPECT_TRUE(DoesELCritMatch(5, crit->accntCrit));
    EXPECT_FALSE(DoesELCritMatch(4, crit->accntCrit));
    // The report flags of the edit filter arrive unchanged as the billing status of the working
    // criteria.
    EXPECT_EQ(crit->billingStatus, 10);
    EXPECT_EQ(crit->postingFilter, 2);
    // Fields this edit filter leaves alone come out as the values that switch their tests off.
    EXPECT_EQ(crit->category1099, kNo1099Test);
    EXPECT_EQ(crit->taxLine, kNoTaxLineTest);

    // Choice 30 is the payroll account set: a bit set and no type restriction.
    Prefs* prefs = PrefGetPref();
    ASSERT_NE(prefs, nullptr);
    // The payroll set is built from the accounts named in the preferences, so these have to be in
    // place before the criteria are verified. Accounts 5 and 7 are then in the set and 1 is not.
    prefs->setPrWage(0, 5);
    prefs->setPrTax(3, 7);
    auto payroll = TCritEditNew();
    // Account kinds start at menu value 3, so 33 is choice 30.
    payroll->accntCrit.crit = 33;
    // This takes two steps: EditToCrit only notes the payroll group as a type, and VerifyTCrit
    // then swaps that type for the bit set. Criteria used between the two calls would still carry
    // the type restriction.
    auto working = EditToCrit(*payroll);
    EXPECT_EQ(working->accntCrit.types, kGroupPayroll + 1);
    VerifyTCrit(*working);
    EXPECT_EQ(working->accntCrit.types, 0);
    ASSERT_TRUE(working->accntCrit.bitMap);
    EXPECT_TRUE(DoesELCritMatch(5, working->accntCrit));
    EXPECT_TRUE(DoesELCritMatch(7, working->accntCrit));
    EXPECT_FALSE(DoesELCritMatch(1, working->accntCrit));
}

TEST_F(CritTest, DueDatesAndDisplayTexts) {
    auto edit = TCritEditNew();
    // Mode 2 with 30 days has no real start: the range runs from the low date up to 30 days before
    // the system date. The expected end is computed when the test runs, not fixed.
    edit->dueMode = 2;
    edit->agingDays = 30;
    DateType from, to;
    GetTCritEditDueDates(*edit, from, to);
    EXPECT_EQ(from.Get(), LowDate().Get());
    EXPECT_EQ(to.Get(), DateSub(GetSystemDate(), 30).Get());

    edit->amount = Money(1250);
    // Rule 3 accepts any amount, so the text is empty although an amount is still stored. Under
    // rule 1 the same amount shows with "< " in front.
    edit->amountRule = 3;
    EXPECT_EQ(TCritEditToNSString(*edit, 336), QString());
    edit->amountRule = 1;
    EXPECT_TRUE(TCritEditToNSString(*edit, 336).startsWith(QStringLiteral("< ")));
    // A field number that is not known gives an empty text, the same answer as a known field with
    // nothing filled in.
    EXPECT_EQ(TCritEditToNSString(*edit, 999), QString());
    EXPECT_EQ(TCritEditToNSString(*edit, 372), QString());
    edit->docFrom = QStringLiteral("100");
    // A lone lower document prints by itself; once the upper end is filled, the text shows both
    // ends with a dash.
    EXPECT_EQ(TCritEditToNSString(*edit, 372), QStringLiteral("100"));
    edit->docTo = QStringLiteral("200");
    EXPECT_EQ(TCritEditToNSString(*edit, 376), QStringLiteral("100 - 200"));
    edit->dateRange.code = kDTCritThisMonth;
    EXPECT_EQ(TCritEditToNSString(*edit, 300), QStringLiteral("This Month"));
    edit->viewChoice = 3;
    EXPECT_EQ(TCritEditToNSString(*edit, 366), QStringLiteral("Invoice"));
}

TEST_F(CritTest, ANewFilterTakesListReportsOfAnyAmountAndCombiningKeepsThatDefault) {
    auto edit = TCritEditNew();
    // l refers into edit and is not a copy. The changes made to edit further down would show
    // through it, so the defaults have to be checked first.
    const ListReportCrits& l = edit->listCrits;
    for (uint8_t rule :
         {l.balSign, l.balTotalSign, l.nameCreditLimitSign, l.itemPriceSign, l.itemReorderPointSign,
          l.termDueDaysSign, l.termDiscDayOfMonSign, l.mtransDaysAdvanceSign}) {
        // In the amount rule coding 0 means "equal", so these rules need an explicit start value;
        // a filter that was merely zeroed would compare every amount with its default.
        EXPECT_EQ(rule, kAmountRuleAny);
    }
    EXPECT_EQ(l.itemCost, DollarType());
    EXPECT_EQ(l.accntTaxLine, 1);
    EXPECT_EQ(l.nameHireDate.macro, 0);

    // A copy carries the list criteria; combining two filters starts them again.
    edit->listCrits.balSign = 1;
    edit->listCrits.balance = Money(5000);
    TCritEditType copy;
    TCritEditCopy(copy, *edit);
    EXPECT_EQ(copy.listCrits.balSign, 1);
    EXPECT_EQ(copy.listCrits.balance, Money(5000));
    // Both sides carry the same balance rule, and still the result has the default: list criteria
    // are not merged, even when they agree. Code that combines filters has to set them again if it
    // needs them.
    auto both = TCritEditAnd(edit.get(), &copy);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->listCrits.balSign, kAmountRuleAny);
}

TEST_F(CritTest, LinkTypeMasks) {
    // The list of types ends at the first 0, so 9 is not taken. A first argument of 1 builds a
    // mask of the listed types only.
    EXPECT_EQ(SetLinkTypeCritBits(1, {4, 7, 0, 9}), (1u << 4) | (1u << 7));
    // A first argument of 0 builds the reverse, every bit except the listed ones. Type 40 does not
    // fit in 32 bits and is passed over, so only bit 4 is cleared.
    EXPECT_EQ(SetLinkTypeCritBits(0, {4, 40, 0}), ~(1u << 4));
    // A mask of 0 is not an empty choice but a default under which type 4 counts and type 18 does
    // not. Type 33 is beyond the mask and is refused, since shifting a 32-bit value that far is
    // undefined.
    EXPECT_TRUE(LinkTypeInCritBits(4, 0));
    EXPECT_FALSE(LinkTypeInCritBits(18, 0));
    EXPECT_FALSE(LinkTypeInCritBits(5, 1u << 4));
    EXPECT_FALSE(LinkTypeInCritBits(33, 0));
}

TEST_F(CritTest, CopiesOwnTheirBitSetsButShareTheAccountSet) {
    TCritType src;
    src.accntCrit.bitMap = std::make_shared<TFBitMap>(8);
    src.nameCrit.bitMap = std::make_shared<TFBitMap>(8);
    src.masters = std::make_shared<TFSet>(TFSet{3, 4});
    TCritType copy;
    TCritCopy(copy, src);
    // Comparing shared pointers compares addresses. The account set is one object held by both
    // criteria, so a bit changed through one shows in the other; the name set and the master set
    // are separate objects, the latter with equal contents.
    EXPECT_EQ(copy.accntCrit.bitMap, src.accntCrit.bitMap);
    EXPECT_NE(copy.nameCrit.bitMap, src.nameCrit.bitMap);
    EXPECT_NE(copy.masters, src.masters);
    EXPECT_EQ(*copy.masters, *src.masters);
}

// ---- Type groups

TEST_F(CritTest, TypeGroupEdgeCases) {
    // Group 15 takes in type 15 and none of the types below it.
    for (int16_t type = 0; type <= 15; ++type) {
        EXPECT_EQ(DoAccntTypesMatch(type, 15), type == 15) << type;
    }
    EdListCritType all;
    // Criteria without any restriction still leave out group 15, so those accounts appear only
    // when asked for.
    for (int16_t group = 0; group <= kLastAccntGroup; ++group) {
        EXPECT_EQ(AccntCritInEdListCrit(all, group), group != 15) << group;
    }
    // The answer has three values and depends on the order of the arguments: 17 with 18 gives 2,
    // the reverse gives 1, and 0 means no match. Treating it as a plain yes or no loses the
    // direction.
    EXPECT_EQ(DoAccntCritTypesMatch(17, 18), 2);
    EXPECT_EQ(DoAccntCritTypesMatch(18, 17), 1);
    EXPECT_EQ(DoAccntCritTypesMatch(25, 27), 0);
    EXPECT_EQ(AccntCritTypeToAccnt(30), kGroupPayroll);
    EXPECT_EQ(AccntCritTypeToAccnt(37), 0); // outside the menu: reported, group 0
    // Item choice 5 covers item type 8 but stops short of type 9.
    EXPECT_TRUE(ItemTypeEqualsItemCrit(8, 5));
    EXPECT_FALSE(ItemTypeEqualsItemCrit(9, 5));

    // Damaged data: a type past the last is reported and matches nothing; the program goes on.
    EXPECT_FALSE(DoAccntTypesMatch(16, 16));
    EXPECT_FALSE(DoItemTypesMatch(17, 16));
}

TEST_F(CritTest, FirstAccountOfAGroupSkipsInactiveAccounts) {
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    // FindFirstAccnt answers with a position in the sorted list, while GetElement wants a record
    // number; SortedIndexEntry turns the one into the other.
    const int16_t top = SortedIndexEntry(kAccntsListID, 1);
    ASSERT_GT(top, 0);
    EXPECT_EQ(FindFirstAccnt(16, false), 1);
    // Hiding the record at position 1 moves the answer to 2, and passing true brings it back to 1.
    // The hiding changes the list itself, so the check for the visible account has to come before
    // it.
    accounts->GetElement(top)->SetIsHidden(true);
    EXPECT_EQ(FindFirstAccnt(16, false), 2);
    EXPECT_EQ(FindFirstAccnt(16, true), 1);
    // Positions count from 1, so 0 is no account. The item search below answers -1 instead, and a
    // caller cannot test both results in the same way.
    EXPECT_EQ(FindFirstAccnt(30, true), 0);
    EXPECT_GT(FindFirstName(1), 0);
    EXPECT_EQ(ListName(SortedIndexEntry(kNamesListID, FindFirstName(1)))->type, 1);
    EXPECT_EQ(FindFirstItem(11), -1);

    TFBitMap bits = NewAccntBitMap();
    TxlMarkInvItemAccntRefs(bits, 7);
    EXPECT_TRUE(bits.GetBit(2));
    EXPECT_FALSE(bits.GetBit(1));
}

// ---- The line test

Target plainLine(int16_t accnt, int64_t cents) {
    // This is the neutral line that the tests alter. It passes default criteria as it stands, so a
    // failure can be put down to the one field a test changes. Its master, 900, is the number that
    // the row on listed transactions looks for.
    Target t;
    t.accnt = accnt;
    t.amount = Money(cents);
    t.date = kApr10;
    t.view = 3;
    t.master = 900;
    return t;
}

TEST_F(CritTest, LineTestCodes) {
    Link link;
    // The link is tied to the test by two numbers: 50 is the line number passed to TargInCrit
    // below, and 77 is the linkMaster of the linked criteria.
    link.tTwo = 50;
    link.mOne = 77;
    link.type = 4;
    link.direct = true;
    Link indirect = link;
    indirect.direct = false;

    TCritType accountOne;
    accountOne.accntCrit.crit = 1;
    // These criteria do not go through VerifyTCrit, so account 1 is compared as a single record.
    accountOne.accntCrit.exclusive = 1;
    // The next three start as copies of accountOne. A line on account 1 gets past the account
    // test, and only the added test can decide: 100 cents, for example, is below the 500 required.
    TCritType amountRule = accountOne;
    amountRule.amount = Money(500);
    amountRule.amountRule = 2; // at least
    TCritType taxLine = accountOne;
    taxLine.taxLine = 1234;
    TCritType linked = accountOne;
    linked.linkMaster = 77;

    struct Case {
        const char* what;
        Target line;
        const TCritType* crit;
        const Link* link;
        int16_t want;
    };
    Target typeOne = plainLine(1, 100);
    // A line of this kind fails before its link is looked at. It sits on the right account and has
    // a matching link, yet it gets the plain failure code and not a linked one.
    typeOne.vTargKind = 1;
    // The code says why a line was stopped, not just that it was. A link does not rescue a line on
    // the wrong account; it changes the code, to one for a direct link or another for an indirect
    // one, so a caller can tell these lines from unrelated ones.
    const Case cases[] = {
        {"a plain line passes", plainLine(1, 100), &accountOne, nullptr, kTargPasses},
        {"a line of type 1 fails, not marked", typeOne, &linked, &link, kTargFails},
        {"amount only", plainLine(1, 100), &amountRule, nullptr, kTargFailsAmount},
        {"account", plainLine(3, 100), &accountOne, nullptr, kTargFailsAccnt},
        {"tax line", plainLine(1, 100), &taxLine, nullptr, kTargFailsTaxLine},
        {"linked and passing", plainLine(1, 100), &linked, &link, kTargPassesLinked},
        {"linked directly, failing the account", plainLine(3, 100), &linked, &link, kTargFailsLinked},
        {"linked indirectly, failing the account", plainLine(3, 100), &linked, &indirect, kTargFailsIndirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TargInCrit takes a line it may write to, as the name test further down shows, so each
        // row works on a copy.
        Target line = c.line;
        EXPECT_EQ(TargInCrit(*edit, line, 50, *c.crit, nullptr, c.link, nullptr), c.want);
    }
}

// Each single-field filter of the line test lets one line through and stops the line that differs from it
// only in that field.
TEST_F(CritTest, EachLineFilterPassesItsLineAndStopsTheOpposite) {
    using SetCrit = std::function<void(TCritType&)>;
    using SetLine = std::function<void(Target&)>;
    struct Case {
        const char* what;
        SetCrit crit;
        SetLine passing;
        SetLine failing;
        // Most rows expect the general failure code and leave this out; the line date row
        // overrides it, because a date failure has a code of its own.
        int16_t failCode = kTargFails;
    };
    // As the passing line, none says that a plain line already meets the filter; as the failing
    // line, that a plain line is itself the opposite case.
    const auto none = [](Target&) {};
    const Case cases[] = {
        {"posting lines only (the default)", [](TCritType&) {}, none, [](Target& t) { t.noPost = true; }},
        {"non-posting lines only", [](TCritType& c) { c.postingFilter = 1; },
         [](Target& t) { t.noPost = true; }, none},
        {"no estimates", [](TCritType& c) { c.noEstimates = true; }, none,
         [](Target& t) { t.isEstimate = true; }},
        {"no non-posting sales",
         [](TCritType& c) {
             // The default filter stops non-posting lines, and the passing line here is one.
             // Setting 0 lifts that, so only the sale flag separates the two lines.
             c.postingFilter = 0;
             c.noNonPostingSales = true;
         },
         [](Target& t) { t.noPost = true; },
         [](Target& t) {
             t.noPost = true;
             t.isSale = true;
         }},
        {"received only", [](TCritType& c) { c.receivedFilter = 2; }, [](Target& t) { t.received = true; },
         none},
        {"not received only", [](TCritType& c) { c.receivedFilter = 1; }, none,
         [](Target& t) { t.received = true; }},
        {"cleared only", [](TCritType& c) { c.clearedFilter = 2; }, [](Target& t) { t.cleared = 2; },
         [](Target& t) { t.cleared = 1; }},
        {"not cleared only", [](TCritType& c) { c.clearedFilter = 1; }, [](Target& t) { t.cleared = 1; },
         [](Target& t) { t.cleared = 2; }},
        {"billable status", [](TCritType& c) { c.billingStatus = 2; }, [](Target& t) { t.isReimb = 1; },
         [](Target& t) { t.isReimb = 2; }},
        {"paid only", [](TCritType& c) { c.paidFilter = 1; }, [](Target& t) { t.paid = true; }, none},
        {"unpaid only", [](TCritType& c) { c.paidFilter = 2; }, none, [](Target& t) { t.paid = true; }},
        {"not to print", [](TCritType& c) { c.toPrintFilter = 1; }, none,
         [](Target& t) { t.toPrint = true; }},
        {"to print", [](TCritType& c) { c.toPrintFilter = 2; }, [](Target& t) { t.toPrint = true; }, none},
        {"not to e-mail", [](TCritType& c) { c.toEmailFilter = 1; }, none,
         [](Target& t) { t.toEmail = true; }},
        {"to e-mail", [](TCritType& c) { c.toEmailFilter = 2; }, [](Target& t) { t.toEmail = true; }, none},
        {"active only", [](TCritType& c) { c.activeFilter = 1; }, none,
         [](Target& t) { t.isActive = false; }},
        {"inactive only", [](TCritType& c) { c.activeFilter = 2; }, [](Target& t) { t.isActive = false; },
         none},
        {"purchases, item receipts left out", [](TCritType& c) { c.saleOrPurchase = 1; },
         [](Target& t) { t.isPurchase = true; },
         [](Target& t) {
             // The purchase flag alone would pass; it is the item receipt flag that stops this
             // line.
             t.isPurchase = true;
             t.isItemRcpt = true;
         }},
        {"sales", [](TCritType& c) { c.saleOrPurchase = 2; }, [](Target& t) { t.isSale = true; }, none},
        {"finance charges only", [](TCritType& c) { c.finChrgFilter = 2; },
         [](Target& t) { t.isFinChrg = true; }, none},
        {"no finance charges", [](TCritType& c) { c.finChrgFilter = 1; }, none,
         [](Target& t) { t.isFinChrg = true; }},
        {"memo contains", [](TCritType& c) { c.memo = QStringLiteral("rent"); },
         [](Target& t) { t.memo = QStringLiteral("Office rent for May"); },
         [](Target& t) { t.memo = QStringLiteral("Utilities"); }},
        {"document range",
         [](TCritType& c) {
             c.docFrom = QStringLiteral("100");
             c.docTo = QStringLiteral("200");
         },
         [](Target& t) { t.document = QStringLiteral("150"); },
         [](Target& t) { t.document = QStringLiteral("250"); }},
        {"document with a digit", [](TCritType& c) { c.docNumHasDigits = true; },
         [](Target& t) { t.document = QStringLiteral("A1"); },
         [](Target& t) { t.document = QStringLiteral("ABC"); }},
        {"source lines only", [](TCritType& c) { c.srcFilter = 1; }, [](Target& t) { t.isSource = true; },
         none},
        {"split lines only", [](TCritType& c) { c.srcFilter = 2; }, none,
         [](Target& t) { t.isSource = true; }},
        {"listed transactions only",
         [](TCritType& c) {
             // 900 is the master of the plain line and is in the set; 901 lies just outside it.
             c.masters = std::make_shared<TFSet>(TFSet{899, 900});
         },
         none, [](Target& t) { t.master = 901; }},
        {"line dates",
         [](TCritType& c) {
             // The lower bound is set directly because VerifyTCrit, which would derive it from
             // dateFrom, is not called here. 21 April is one day past the upper bound.
             c.lineDateFrom = kApr10;
             c.dateTo = kApr20;
         },
         none, [](Target& t) { t.date = DateType(21, 4, 124); }, kTargFailsDate},
        {"through dates",
         [](TCritType& c) {
             // The passing line lies on the upper bound, so that end is inclusive too, and 9 April
             // is one day before the lower one.
             c.thruFrom = kApr10;
             c.thruTo = kApr20;
         },
         [](Target& t) { t.thruDate = kApr20; }, [](Target& t) { t.thruDate = DateType(9, 4, 124); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Criteria and lines are built anew for each row, so no filter carries over into the next.
        TCritType crit;
        c.crit(crit);
        Target passing = plainLine(1, 100);
        c.passing(passing);
        EXPECT_EQ(TargInCrit(*edit, passing, 60, crit, nullptr, nullptr, nullptr), kTargPasses);
        Target failing = plainLine(1, 100);
        c.failing(failing);
        EXPECT_EQ(TargInCrit(*edit, failing, 60, crit, nullptr, nullptr, nullptr), c.failCode);
    }
}

TEST_F(CritTest, LineTestEdgeCases) {
    // A split line without a name is listed under the source line's name, and keeps it.
    TCritType byName;
    byName.nameCrit.crit = 2;
    byName.dupSourceName = true;
    Target split = plainLine(3, 100);
    // The line has no name of its own. With dupSourceName on, it is tested under name 2, and the
    // test writes that name into the line.
    split.siblingName = 2;
    EXPECT_EQ(TargInCrit(*edit, split, 51, byName, nullptr, nullptr, nullptr), kTargPasses);
    EXPECT_EQ(split.name, 2);
    byName.dupSourceName = false;
    // The call above filled in the name. Without this reset the line would pass on a name of its
    // own, and the switched-off flag would not be tested.
    split.name = 0;
    EXPECT_EQ(TargInCrit(*edit, split, 51, byName, nullptr, nullptr, nullptr), kTargFails);

    // An upper date alone filters nothing.
    TCritType upperOnly;
    // The line is dated long after this upper date and still passes, because VerifyTCrit leaves
    // the lower line date empty when only an upper date is given.
    upperOnly.dateTo = DateType(1, 1, 100);
    VerifyTCrit(upperOnly);
    Target line = plainLine(1, 100);
    EXPECT_EQ(TargInCrit(*edit, line, 52, upperOnly, nullptr, nullptr, nullptr), kTargPasses);

    // With the fallback, a line on billed dates without one is measured at the high date.
    TCritType due;
    due.dueFrom = DateType(1, 12, 127);
    due.dueTo = HighDate();
    due.dueDateFallback = true;
    Target billed = plainLine(1, 100);
    billed.usesBilledDate = true;
    EXPECT_EQ(TargInCrit(*edit, billed, 53, due, nullptr, nullptr, nullptr), kTargPasses);
    // The high date lies beyond 30 December, so the line measured there now falls outside the
    // range. With dueTo at the high date itself it was still inside.
    due.dueTo = DateType(30, 12, 127);
    EXPECT_EQ(TargInCrit(*edit, billed, 53, due, nullptr, nullptr, nullptr), kTargFails);

    // Blank only and non-blank together let nothing through.
    EdListCritType both;
    both.blankOnly = 1;
    both.nonBlank = 1;
    EXPECT_FALSE(DoesELCritMatch(0, both));
    EXPECT_FALSE(DoesELCritMatch(3, both));
    // A record number past the end of a bit set is a clear bit.
    EdListCritType bits;
    bits.bitMap = std::make_shared<TFBitMap>(4);
    bits.bitMap->SetBit(3);
    EXPECT_TRUE(DoesELCritMatch(3, bits));
    EXPECT_FALSE(DoesELCritMatch(400, bits));

    // Sales orders (view 27) count only through a view object, and none can be registered there.
    TCritType everyView;
    // All bits are set, so the mask cannot be what stops the line.
    everyView.viewMask = -1;
    Target order = plainLine(1, 100);
    order.view = 27;
    EXPECT_EQ(TargInCrit(*edit, order, 54, everyView, nullptr, nullptr, nullptr), kTargFails);
    // View 3 has bit 0 and view 26 has bit 24, so the bit is not the view number less a fixed
    // offset, and callers need this function to find it.
    EXPECT_EQ(TView2CView(3), 1u);
    EXPECT_EQ(TView2CView(26), 1u << 24);

    // Header tests: a header outside the date range gives -1; another header test 0.
    TCritType header;
    header.dateFrom = kApr10;
    header.transNumFrom = 5;
    // Verifying turns the lone lower date into the single day 10 April. That is why a header of 20
    // April is out of range below.
    VerifyTCrit(header);
    Master m;
    m.date = kApr20;
    EXPECT_EQ(CritSkipMaster(header, m), -1);
    m.date = kApr10;
    // An upper number of 0 makes 5 a single number, so 6 fails although it is higher.
    m.transNum = 6;
    EXPECT_EQ(CritSkipMaster(header, m), 0);
    m.transNum = 5;
    EXPECT_EQ(CritSkipMaster(header, m), kMasterPasses);
    Target ofHeader = plainLine(1, 100);
    // Given a header, TargInCrit applies the header tests as well: the same line passes under
    // transaction 5 and fails under 6.
    EXPECT_EQ(TargInCrit(*edit, ofHeader, 55, header, &m, nullptr, nullptr), kTargPasses);
    m.transNum = 6;
    EXPECT_EQ(TargInCrit(*edit, ofHeader, 55, header, &m, nullptr, nullptr), kTargFails);
}

TEST_F(CritTest, InventoryCostLinesPassOnTheirOwnAccounts) {
    Target sale = plainLine(3, 1000);
    // The sale itself is on account 3, while the cost of item 2 goes to account 7, the account
    // asked for below.
    sale.item = 2;
    sale.cogsAmount = Money(400);
    TCritType cogs;
    cogs.accntCrit.crit = 7;
    cogs.accntCrit.exclusive = 1;
    // TargInCrit judges the line by its own account and so stops it; InvTargsInCrit looks at the
    // inventory side and lets the same line through. A report on account 7 that relied on the
    // first test alone would miss this cost.
    EXPECT_EQ(TargInCrit(*edit, sale, 60, cogs, nullptr, nullptr, nullptr), kTargFailsAccnt);
    EXPECT_TRUE(InvTargsInCrit(sale, 60, cogs));
    EXPECT_TRUE(TxlInvAccntsInCrit(cogs, 2));
    Target service = sale;
    // Only the item differs from the sale. Item 1 brings no match on account 7, even though the
    // copied line still holds a cost amount.
    service.item = 1;
    EXPECT_FALSE(InvTargsInCrit(service, 60, cogs));
}

} // namespace
