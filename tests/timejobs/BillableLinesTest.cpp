// The chosen time and costs as sales lines: order, groups, combining and markup; the rows of the window
// (choosing, hiding, typed amounts, totals and the markup's limit); the transfer settings.

#include "BillableFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"

using namespace txntest;

namespace {

// The dates differ only in the day, so day(4) is earlier than day(9) and a test can read the order
// from the two numbers.
DateType day(int d) {
    return DateType(d, 4, 124);
}

// The result answers true to IsPercent() and is taken as a share of the expenses: percent(10) on
// 2500 gives 250. Pass no negative number, since the cast to unsigned would turn it into a huge
// one.
BalType percent(int p) {
    return BalType(uint32_t(p), 0, kBalDollar, true, true);
}

// A row as the window would hold it, with nothing stored behind it. The rate is 4000 for any item,
// including item 3 whose stored price is zero, and the amount follows from it: 2 hours make 8000.
TeTimeRow timeRow(int32_t recNum, int16_t item, int hours, DateType date, bool chosen = true) {
    TeTimeRow r;
    r.recNum = recNum;
    r.use = chosen ? kTmExpChosen : kTmExpNotChosen;
    r.item = item;
    r.job = 1;
    r.date = date;
    r.duration = Qty(hours);
    r.rate = Money(4000);
    r.amount = BalMultiply(r.rate, r.duration);
    r.text = QStringLiteral("note %1").arg(recNum);
    return r;
}

// The row starts out chosen; a test that needs another state sets use afterwards. The memo carries
// the record number, so a line can be traced back to its row.
TeExpenseRow expenseRow(int32_t recNum, int64_t cents) {
    TeExpenseRow r;
    r.recNum = recNum;
    r.use = kTmExpChosen;
    r.amount = Money(cents);
    r.accnt = 7;
    r.memo = QStringLiteral("cost %1").arg(recNum);
    r.date = day(3);
    return r;
}

class BillableLines : public BillableTest {
protected:
    // The lines after the source line, one letter each: G group start, / group end, S subtotal, M markup,
    // E expense, I item, T time; a star after a line that does not print.
    QString shape(const TransType& t) {
        // The record numbers are looked up because the company file assigns them; the fixture's
        // SetUp has already made sure that both items exist.
        const int16_t group = int16_t(FindSpecialItem(*edit, 1));
        const int16_t subtotal = int16_t(FindSpecialItem(*edit, 3));
        QString out;
        for (int16_t i = 1; i <= t.lastTarg; ++i) {
            const Target& l = t.targs[size_t(i)];
            QChar c = QLatin1Char('?');
            // The first match decides the letter, so the order matters. Without the test against
            // zero, a failed lookup would make every line that has no item, such as an expense,
            // count as a group start.
            if (l.item == group && group != 0) {
                c = QLatin1Char('G');
            } else if (l.item == kBuiltInItemRecNum) {
                c = QLatin1Char('/');
            } else if (l.item == subtotal && subtotal != 0) {
                c = QLatin1Char('S');
            } else if (l.memo == QLatin1String("Markup")) {
                c = QLatin1Char('M');
            } else if (!l.billedTimeLinks.empty()) {
                // This has to come before the plain item test: a time line also has a service item
                // and would otherwise read as I.
                c = QLatin1Char('T');
            } else if (l.item != 0) {
                c = QLatin1Char('I');
            } else if (TargWorkLong(l) != 0) {
                // An expense line has no item of its own and is known by the record number of its
                // cost. A line that matches nothing stays a question mark, so the comparison fails
                // visibly.
                c = QLatin1Char('E');
            }
            out += c;
            if (l.dontPrintTarg) {
                out += QLatin1Char('*');
            }
        }
        return out;
    }
    // Only the source line for customer 1 exists, so the lines that TeAddItems appends start at
    // index 1.
    TransType invoice() {
        TransType t;
        EXPECT_TRUE(t.SetTotTargets(0));
        t.targs[0].name = 1;
        t.targs[0].accnt = 2;
        return t;
    }
    // Unlike the fixture's window(), this fills no lists from the store: each test puts in its own
    // rows. The state keeps a pointer to t, so t must outlive it.
    std::unique_ptr<TmExpEdit> state(TransType& t) {
        auto s = std::make_unique<TmExpEdit>();
        s->customerJob = 1;
        s->trans = &t;
        s->connection = edit;
        return s;
    }
};

} // namespace

TEST_F(BillableLines, ChosenEntriesBecomeLinesInTheirOrderWithGroupsAndMarkup) {
    struct Case {
        const char* what;
        bool oneItem;
        std::vector<int64_t> expenses;
        int markupPercent;
        int times; // chosen activities of item 1
        const char* shape;
    };
    // A lone expense stands by itself, while a second expense or a markup brings a group around
    // the expenses. Printing as one item hides every line but the group end, and there the
    // expenses come before the time instead of after it.
    const Case cases[] = {
        {"separate, one expense, no markup", false, {2500}, 0, 0, "E"},
        {"separate, two expenses", false, {2500, 1000}, 0, 0, "GEE/"},
        {"separate, one expense with 10 %", false, {2500}, 10, 0, "GESM/"},
        {"separate, time before expenses", false, {2500}, 0, 1, "TE"},
        {"one item, one row, no markup", true, {2500}, 0, 0, "E"},
        {"one item, two rows", true, {2500}, 0, 1, "G*E*T*/"},
        {"one item, one expense with 10 %", true, {2500}, 10, 0, "G*E*S*M*/"},
        {"one item, nothing chosen", true, {}, 10, 0, ""},
    };
    for (const Case& c : cases) {
        TransType t = invoice();
        auto held = state(t);
        TmExpEdit& s = *held;
        s.printOneItem = c.oneItem;
        s.markup = c.markupPercent ? percent(c.markupPercent) : Money(0);
        s.markupAccnt = 3;
        // Expenses count from 100 and activities from 200, so no record number is used for both
        // kinds.
        for (size_t i = 0; i < c.expenses.size(); ++i) {
            s.expenses.push_back(expenseRow(int32_t(100 + i), c.expenses[i]));
        }
        for (int i = 0; i < c.times; ++i) {
            s.time.push_back(timeRow(200 + i, 1, 2, day(5)));
        }
        ASSERT_TRUE(TeAddItems(*edit, s, t)) << c.what;
        EXPECT_EQ(shape(t), QString::fromLatin1(c.shape)) << c.what;
    }
}

TEST_F(BillableLines, AnExpenseLineBillsItsCostAndTheMarkupStaysAPercentage) {
    TransType t = invoice();
    auto held = state(t);
    TmExpEdit& s = *held;
    s.markup = percent(10);
    s.markupAccnt = 3;
    s.taxable = true;
    s.expenses.push_back(expenseRow(77, 2500));
    ASSERT_TRUE(TeAddItems(*edit, s, t));
    // The five lines are group start, expense, subtotal, markup and group end, which fixes the
    // indexes used below.
    ASSERT_EQ(t.lastTarg, 5);
    const Target& e = t.targs[2];
    // The sale is stored negative while its unit price stays positive.
    EXPECT_EQ(e.amount, Money(-2500));
    EXPECT_EQ(e.unitPrice, Money(2500));
    EXPECT_EQ(TargWorkLong(e), 77);
    EXPECT_EQ(e.isReimb, 2);
    EXPECT_EQ(e.accnt, 7);
    EXPECT_TRUE(e.isTaxable);
    EXPECT_EQ(e.memo, "cost 77");
    const Target& m = t.targs[4];
    EXPECT_EQ(m.accnt, 3);
    // The line keeps 10 percent as its price and not the 250 it comes to.
    EXPECT_TRUE(m.unitPrice.IsPercent());
    EXPECT_EQ(BalCompare(m.unitPrice, percent(10)), 0);
    EXPECT_EQ(t.targs[5].item, kBuiltInItemRecNum);
}

TEST_F(BillableLines, ActivitiesOfOneItemCombineIntoOneLineKeepingTheRightDate) {
    struct Case {
        bool combine;
        bool oneItem;
        int lines;
        DateType date;
    };
    // The later activity comes first in the list, so the date moves only when the order asks for it.
    for (const Case c :
         {Case{true, false, 1, day(4)}, Case{true, true, 1, day(9)}, Case{false, false, 2, day(9)}}) {
        TransType t = invoice();
        auto held = state(t);
        TmExpEdit& s = *held;
        s.combineActivities = c.combine;
        s.printOneItem = c.oneItem;
        // The two chosen rows make 5 hours, and 5 times 4000 is 20000. The third row is not
        // chosen; if it were counted, the line count would change.
        s.time = {timeRow(11, 1, 2, day(9)), timeRow(12, 1, 3, day(4)), timeRow(13, 3, 1, day(6), false)};
        ASSERT_TRUE(TeAddItems(*edit, s, t));
        // One item adds a group start and a group end around the activities, which also moves the
        // first activity from index 1 to index 2.
        ASSERT_EQ(t.lastTarg, c.oneItem ? c.lines + 2 : c.lines) << c.combine << c.oneItem;
        const Target& first = t.targs[c.oneItem ? 2 : 1];
        EXPECT_EQ(first.serviceDate, c.date) << c.combine << c.oneItem;
        if (c.lines == 1) {
            EXPECT_EQ(BalCompare(first.quantity, Qty(-5)), 0);
            EXPECT_EQ(first.amount, Money(-20000));
            EXPECT_EQ(first.unitPrice, Money(4000));
            ASSERT_EQ(first.billedTimeLinks.size(), 2u);
            // Each link keeps its activity's own date, even where the combined line shows day 9.
            EXPECT_EQ(first.billedTimeLinks[1].recNum, 12);
            EXPECT_EQ(first.billedTimeLinks[1].date, day(4));
        } else {
            EXPECT_EQ(t.targs[2].billedTimeLinks.size(), 1u);
        }
        EXPECT_EQ(first.name, 1);
        EXPECT_EQ(first.accnt, 3) << "the service item's account";
        // The rows hold texts such as "note 11", so a memo copied from the row would fail here.
        EXPECT_EQ(first.memo, "Carpentry labor") << "descriptions unless notes are chosen";
    }
}

TEST_F(BillableLines, RowsInThisFormCannotBeChosenHiddenOrRepriced) {
    TransType t = invoice();
    auto held = state(t);
    TmExpEdit& s = *held;
    s.expenses = {expenseRow(1, 1000), expenseRow(2, 2000)};
    s.expenses[0].use = kTmExpInThisForm;
    s.expenses[1].use = kTmExpNotChosen;
    TmExpToggleUse(s, kTmExpExpenses, 0);
    TmExpToggleHide(s, kTmExpExpenses, 0);
    EXPECT_FALSE(TmExpExpenseAmountTyped(s, 0, Money(5)));
    EXPECT_EQ(s.expenses[0].use, kTmExpInThisForm);
    EXPECT_EQ(s.expenses[0].deleteIt, 0);
    EXPECT_EQ(s.expenses[0].amount, Money(1000));

    // Typing an amount chooses the row; hiding it unchooses it and lowers the total.
    ASSERT_TRUE(TmExpExpenseAmountTyped(s, 1, Money(3000)));
    EXPECT_EQ(s.expenses[1].use, kTmExpChosen);
    // Row 0 holds 1000 but is already in this form, so only the typed 3000 counts.
    EXPECT_EQ(s.expTotal, Money(3000));
    TmExpToggleHide(s, kTmExpExpenses, 1);
    EXPECT_EQ(s.expenses[1].use, kTmExpNotChosen);
    EXPECT_EQ(s.expenses[1].deleteIt, 1);
    EXPECT_EQ(s.expTotal, Money(0));
    // Choosing a hidden row shows it again; select all leaves the row of this form alone.
    TmExpToggleUse(s, kTmExpExpenses, 1);
    EXPECT_EQ(s.expenses[1].deleteIt, 0);
    TmExpSelectAllItems(s, kTmExpExpenses);
    EXPECT_EQ(s.expenses[0].use, kTmExpInThisForm);
    // The flag now stands at false, and the next call therefore unchooses row 1 instead of
    // choosing it.
    EXPECT_FALSE(s.selectAll[kTmExpExpenses]);
    TmExpSelectAllItems(s, kTmExpExpenses);
    EXPECT_EQ(s.expenses[1].use, kTmExpNotChosen);
    EXPECT_EQ(s.teTotal, Money(0));
}

TEST_F(BillableLines, TheMarkupCountsOnlyWithChosenExpensesAndStaysBelowTheLimit) {
    TransType t = invoice();
    auto held = state(t);
    TmExpEdit& s = *held;
    s.expenses = {expenseRow(1, 2500)};
    s.expenses[0].use = kTmExpNotChosen;
    s.markup = percent(10);
    EXPECT_TRUE(TeExpRecalcTotals(s));
    EXPECT_EQ(s.markupAmount, Money(0));
    TmExpToggleUse(s, kTmExpExpenses, 0);
    EXPECT_EQ(s.markupAmount, Money(250));
    // The expense total includes the markup: 2500 and 250.
    EXPECT_EQ(s.expTotal, Money(2750));
    s.time = {timeRow(5, 1, 2, day(1), false)};
    TmExpToggleUse(s, kTmExpTime, 0);
    // The time is added without markup, 2 hours at 4000 on top of 2750.
    EXPECT_EQ(s.teTotal, Money(2750 + 8000));

    // A markup beyond the limit is refused and also cleared, so the total falls back to the bare
    // 2500 and no earlier markup remains in it.
    s.markup = BalType(100000000, 0, kBalDollar, true, false);
    EXPECT_FALSE(TeExpRecalcMarkupTotal(s));
    EXPECT_TRUE(IsZero(s.markup));
    EXPECT_EQ(s.markupAmount, Money(0));
    EXPECT_EQ(s.expTotal, Money(2500));
    EXPECT_EQ(QString(GetIndNSString(kTmExpWarnings, kTmExpTooLarge)).isEmpty(), false);
}

TEST_F(BillableLines, AMarkupNeedsAnAccountThatIsNotReceivablesPayablesOrUndeposited) {
    TransType t = invoice();
    auto held = state(t);
    TmExpEdit& s = *held;
    s.expenses = {expenseRow(1, 2500)};
    s.markup = percent(10);
    EXPECT_EQ(TmExpValidate(*edit, s), kTmExpNoMarkupAccnt);
    // The answer 0 means that the entries are accepted. Account 3, the income account, passes; the
    // other three are refused with one and the same code.
    for (auto [accnt, answer] : {std::pair{2, 20}, {4, 20}, {8, 20}, {3, 0}}) {
        s.markupAccnt = int16_t(accnt);
        EXPECT_EQ(TmExpValidate(*edit, s), answer) << accnt;
    }
    // The markup is still 10 percent here, but without a chosen expense it needs no account.
    s.expenses[0].use = kTmExpNotChosen;
    s.markupAccnt = 0;
    EXPECT_EQ(TmExpValidate(*edit, s), 0) << "no expense chosen";
}

TEST_F(BillableLines, TransferSettingsChooseTheTextsAndCombiningUsesDescriptions) {
    TransType t = invoice();
    auto held = state(t);
    TmExpEdit& s = *held;
    s.time = {timeRow(1, 1, 1, day(1)), timeRow(2, 1, 1, day(2))};
    s.time[0].note = QStringLiteral("Framed the wall");
    s.time[1].note = QString();
    EXPECT_TRUE(TmExpApplyXferSettings(s, 1, true, false));
    EXPECT_EQ(s.time[0].text, "Framed the wall");
    // An empty note does not fall back to the item's description.
    EXPECT_EQ(s.time[1].text, "") << "notes with an empty note show empty";
    EXPECT_EQ(TmExpTimeXferStatus(s), "Transfer activity notes; don't combine activities.");

    // One line for several activities cannot show each note, so the request for notes is overruled
    // and the texts are filled again.
    EXPECT_TRUE(TmExpApplyXferSettings(s, 1, true, true)) << "combining switches to descriptions";
    EXPECT_FALSE(s.useNotes);
    EXPECT_EQ(s.time[0].text, "Carpentry labor");
    EXPECT_EQ(TmExpTimeXferStatus(s), "Transfer item descriptions; combine activities.");

    // This stands for a text changed in the window. The result false says that the texts were not
    // filled again, so the change survives.
    s.time[0].text = QStringLiteral("kept");
    EXPECT_FALSE(TmExpApplyXferSettings(s, 1, false, false)) << "the combine choice alone";
    EXPECT_EQ(s.time[0].text, "kept");
    EXPECT_EQ(TmExpTimeXferStatus(s), "Transfer item descriptions; don't combine activities.");
}
