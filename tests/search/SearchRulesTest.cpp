// The rules that narrow the hits: completeness while typed, the filter over hits of every kind, "matches"
// with a bad or runaway pattern, the names of views and account types, whole days for dates, and the
// reader of stored rules with what its whitelist refuses.

#include "search/SearchRules.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace search;

store::Decimal dec(const char* text) {
    return store::Decimal::fromString(QString::fromLatin1(text));
}

// Wraps a typed decimal. Rules tell it apart from text: a decimal field refuses a quoted "100",
// and "NaN" stands for a field with no number typed yet.
QVariant decv(const char* text) {
    return QVariant::fromValue(dec(text));
}

// A hit with nothing behind it but its row; no store is opened here, so rules can be tested only
// on values the row itself carries.
SearchResult hit(const char* type, const QVariantMap& row) {
    return SearchResult(QString::fromLatin1(type), row);
}

RulePredicate rule(const QString& key, RuleOp op, const QVariant& value) {
    return RulePredicate({SearchRule{key, op, value}});
}

TEST(SearchRules, TheTemplatesOfferTheirOperatorsAndConstants) {
    // Fatal on purpose: front() and back() below need a list that is not empty. Together the three
    // checks pin the number of rows and both ends of their order.
    ASSERT_EQ(RuleTemplates().size(), 24u);
    EXPECT_EQ(RuleTemplates().front().key, "endingBal");
    EXPECT_EQ(RuleTemplates().back().key, "vehicleName");
    const RuleTemplate* name = RuleTemplateFor(QStringLiteral("name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->ops.front(), RuleOp::Contains);
    EXPECT_TRUE(name->foldsText);
    const auto& views = RuleConstants(RuleValueKind::View);
    EXPECT_EQ(views.size(), 22u);
    // These views are left out of the menu, and the reader of stored rules refuses them too, as
    // "view == 10" shows further down.
    for (int left : {10, 13, 21, 22, 27})
        EXPECT_EQ(std::count(views.begin(), views.end(), left), 0) << left;
    EXPECT_EQ(RuleConstants(RuleValueKind::AccountType).size(), 16u);
    EXPECT_EQ(ViewName(3), "Check");
    EXPECT_EQ(ViewName(23), "Unknown");
    EXPECT_EQ(AccountTypeName(0), "Bank");
    // Numbers just outside the 16 account types, 16 above and -1 below, give a name instead of
    // failing.
    EXPECT_EQ(AccountTypeName(16), "Unknown");
    EXPECT_EQ(AccountTypeName(-1), "Unknown");
}

TEST(SearchRules, ARuleStillBeingTypedIsIncompleteAndFiltersNothing) {
    // The pattern "(rent" appears under two keys: "memo" has no template and would be incomplete
    // anyway, so the "name" case is the one that proves a bad pattern is enough.
    const struct {
        const char* what;
        SearchRule rule;
        bool complete;
    } cases[] = {
        {"an empty text", {"name", RuleOp::Contains, QString()}, false},
        {"a letter", {"name", RuleOp::Contains, QStringLiteral("r")}, true},
        {"a decimal field without a number", {"amount", RuleOp::Greater, decv("NaN")}, false},
        {"a number", {"amount", RuleOp::Greater, decv("100")}, true},
        {"an invalid pattern", {"memo", RuleOp::Matches, QStringLiteral("(rent")}, false},
        {"an invalid pattern of a known key", {"name", RuleOp::Matches, QStringLiteral("(rent")}, false},
        {"a valid pattern", {"name", RuleOp::Matches, QStringLiteral("r.*t")}, true},
        {"a view", {"view", RuleOp::Equal, 3}, true},
        {"a key of no template", {"memo", RuleOp::Contains, QStringLiteral("x")}, false},
    };
    for (const auto& c : cases) {
        // Both entry points have to agree: a row that is not complete must also yield no filter,
        // or hits would vanish while the user is still typing.
        EXPECT_EQ(RuleIsComplete(c.rule), c.complete) << c.what;
        const RulePredicate p({c.rule});
        EXPECT_EQ(FilterRule(p).has_value(), c.complete) << c.what;
    }
    EXPECT_FALSE(FilterRule(std::nullopt));
    // One incomplete row of two: the whole rule waits.
    const RulePredicate two(
        {{"amount", RuleOp::Greater, decv("100")}, {"name", RuleOp::Contains, QString()}});
    // The amount row alone would be a valid filter, but it is not applied without its unfinished
    // neighbour.
    EXPECT_FALSE(FilterRule(two));
    // A row with a broken pattern also has a problem text to show, beyond merely being incomplete.
    EXPECT_FALSE(rule("name", RuleOp::Matches, QStringLiteral("(")).rowProblem(0).isEmpty());
}

TEST(SearchRules, HitsPassEveryRowOrAreFilteredOut) {
    // The stored amount is negative, yet rules see 1200.00: it passes "above 100", and it passes
    // "at most 1200" by being equal.
    const SearchResult bigRent = hit(
        "targs", {{"amount", decv("-1200.00")}, {"memo", "March rent"}, {"view", 9}, {"document", "R-1"}});
    const SearchResult smallRent = hit("targs", {{"amount", decv("45.00")}, {"memo", "rent"}, {"view", 3}});
    // Type 0 here means a customer, while in the account below it means Bank. The rule on type has
    // to tell the two apart by the kind of hit and keep only the account.
    const SearchResult customer = hit("names", {{"name", "Rent Landlords"}, {"type", 0}});
    const SearchResult bank = hit("accounts", {{"type", 0}, {"endingBal", decv("10")}});
    const SearchResult expense = hit("accounts", {{"type", 12}});
    // The only hit with a quantity. A missing key has to fail the rule; read as zero, it would
    // pass "less than 10" and keep the other hits.
    const SearchResult item = hit("items", {{"qtyOnHand", decv("4")}});
    const SearchResult paidDay =
        hit("targs", {{"date", QDateTime(QDate(2011, 3, 4), QTime(0, 0), QTimeZone::utc())}});
    const struct {
        const char* what;
        RulePredicate rule;
        std::vector<const SearchResult*> kept;
    } cases[] = {
        {"amount above 100 keeps the larger transactions only",
         rule("amount", RuleOp::Greater, decv("100")),
         {&bigRent}},
        {"type is Bank keeps bank accounts alone", rule("type", RuleOp::Equal, 0), {&bank}},
        {"a view", rule("view", RuleOp::Equal, 3), {&smallRent}},
        {"a number, case and part ignored",
         rule("document", RuleOp::Contains, QStringLiteral("r-")),
         {&bigRent}},
        {"a hit without the key fails", rule("qtyOnHand", RuleOp::Less, decv("10")), {&item}},
        {"a whole day", rule("date", RuleOp::Equal, RuleDay(QDate(2011, 3, 4))), {&paidDay}},
        {"matches is the whole text", rule("desc", RuleOp::Matches, QStringLiteral("x")), {}},
        {"two rows both hold",
         RulePredicate({{"view", RuleOp::Equal, 9}, {"amount", RuleOp::LessOrEqual, decv("1200")}}),
         {&bigRent}},
    };
    // The kept hits are compared as pointers in this order, so expected lists must follow it. A
    // hit added here is run against each case above.
    const std::vector<const SearchResult*> all = {&bigRent, &smallRent, &customer, &bank,
                                                  &expense, &item,      &paidDay};
    for (const auto& c : cases) {
        std::vector<const SearchResult*> kept;
        for (const SearchResult* h : all)
            if (c.rule.matches(*h, nullptr))
                kept.push_back(h);
        EXPECT_EQ(kept, c.kept) << c.what;
    }
    // Text is compared without case or accents, both for patterns and for plain operators:
    // "cafe.*" and "CAFE" each find "Café".
    const SearchResult accented = hit("items", {{"desc", "Café Rentals"}});
    EXPECT_TRUE(rule("desc", RuleOp::Matches, QStringLiteral("cafe.*")).matches(accented, nullptr));
    EXPECT_TRUE(rule("desc", RuleOp::BeginsWith, QStringLiteral("CAFE")).matches(accented, nullptr));
}

TEST(SearchRules, ARunawayPatternRunsOutOfTimeAndMatchesNothing) {
    // Forty letters and no "b": nested repeats let a backtracking matcher split the run in 2^39
    // ways before it can give up.
    const SearchResult h = hit("items", {{"desc", QString(40, u'a') + u'!'}});
    const RulePredicate p = rule("desc", RuleOp::Matches, QStringLiteral("(a+)+b"));
    // The pattern is valid, so the refusal below comes from running it and not from the
    // completeness check.
    ASSERT_TRUE(p.isComplete());
    EXPECT_FALSE(p.matches(h, nullptr));
    // "aab" does fit the pattern. It must be tried on the same predicate, because the timeout is
    // remembered there; a new predicate would start afresh.
    EXPECT_FALSE(p.matches(hit("items", {{"desc", "aab"}}), nullptr)) << "a pattern that timed out stays off";
}

TEST(SearchRules, APickedDateIsThatDayAtMidnightUtc) {
    // The zone is 14 hours ahead of UTC, so local midnight on 4 March is 10:00 on 3 March in UTC.
    // Converting the moment would give the wrong day; only the calendar date is carried over.
    const QDateTime d =
        RuleDay(QDateTime(QDate(2011, 3, 4), QTime(23, 30), QTimeZone("Pacific/Kiritimati")).date());
    EXPECT_EQ(d, QDateTime(QDate(2011, 3, 4), QTime(0, 0), QTimeZone::utc()));
}

TEST(SearchRules, StoredRulesReadBackThroughTheWhitelist) {
    // One row for each kind of value the text form has to carry: number, text, day, boolean and
    // menu constant. The quotes and the backslash in the name check that escaping survives the way
    // out and back.
    const RulePredicate written({{"amount", RuleOp::Greater, decv("100")},
                                 {"name", RuleOp::Contains, QStringLiteral("say \"hi\" \\ there")},
                                 {"date", RuleOp::GreaterOrEqual, RuleDay(QDate(2011, 3, 4))},
                                 {"billable", RuleOp::Equal, true},
                                 {"view", RuleOp::Equal, 26}});
    QString why;
    const auto back = ReadStoredRule(written.text(), &why);
    ASSERT_TRUE(back) << why.toStdString() << " " << written.text().toStdString();
    // Writing what was read gives the same text again, so a rule does not drift when it is stored
    // repeatedly.
    EXPECT_EQ(back->text(), written.text());
    // Fatal, because the checks after it index into the rows.
    ASSERT_EQ(back->rows().size(), 5);
    EXPECT_EQ(back->rows()[1].value.toString(), "say \"hi\" \\ there");
    EXPECT_EQ(back->rows()[2].value.toDateTime(), RuleDay(QDate(2011, 3, 4)));

    // Most entries change one thing in a rule that would otherwise be accepted, so each guards its
    // own check in the reader. View 26 reads back above while 10 is refused, and February 2011
    // ends on the 28th. A new template or operator can make one of these texts valid, and the
    // entry then has to change with it.
    const char* refused[] = {
        "memo CONTAINS[cd] \"rent\"",        // a key path of no template
        "nameMO.name CONTAINS[cd] \"rent\"", // a path through a relationship
        "amount CONTAINS 100",               // an operator the row does not offer
        "name CONTAINS \"rent\"",            // without the row's options
        "amount >[cd] 100",                  // options the row does not take
        "amount > \"100\"",                  // a value of another type
        "amount > NaN",                      // no number
        "view == 10",                        // a constant the menu leaves out
        "type == 16",                        // no such account type
        "billable == 1",                     // not a boolean
        "date == DATE(\"2011-02-30\")",      // no such day
        "amount > 100 OR amount < 5",        // only AND joins
        "NOT amount > 100",                  // no negation
        "(amount > 100)",                    // no grouping
        "amount > 100 AND",                  // cut short
        "name CONTAINS[cd] \"rent",          // unterminated text
        "name CONTAINS[cd] \"a\\qb\"",       // unknown escape
        "amount > 100 extra",                // trailing text
        "FUNCTION(name, \"exit\") == 1",     // a function
        "",                                  // nothing
    };
    for (const char* text : refused)
        EXPECT_FALSE(ReadStoredRule(QString::fromUtf8(text))) << text;
}

} // namespace
