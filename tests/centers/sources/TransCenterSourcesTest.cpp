// The transaction center's kinds: the four headings and their kinds in order, how the user's rights make
// kinds inactive (and what stays), Pending's entries, which kind a line falls under (as a table of lines),
// the account filters' indents and order, and the date ranges around today.

#include "centers/sources/TransCenterSources.h"
#include "core/values/DateExt.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <set>

namespace {

using centers::AccountRef;
using centers::BuildSourceListContent;
using centers::Filter;
using centers::SourceHeading;
using centers::TransactionSource;

// Stands in for the user's rights. As built it refuses no view and holds the admin role, so a test
// sets just the rights it wants to take away. The builder gets it by reference and the tests
// change it between builds, so a change shows in the next BuildSourceListContent call.
class FakeAccess : public centers::TransCenterAccess {
public:
    std::set<int> refused;
    bool sharedOnly18 = false;
    QStringList roles{QStringLiteral("admin")};
    // One refused view is enough to refuse the whole list; an empty list is allowed.
    bool mayOpenViews(const std::vector<int>& views) const override {
        for (int v : views)
            if (refused.count(v))
                return false;
        return true;
    }
    // Answers true for view 18 alone, whatever the flag says about other views. The view must
    // still be put in refused as well, since mayOpenViews does not look at this flag.
    bool sharedFileRefusalOnly(int view) const override { return view == 18 && sharedOnly18; }
    bool holdsOneOf(const QStringList& r) const override {
        for (const QString& role : r)
            if (roles.contains(role))
                return true;
        return false;
    }
};

// The result points into the headings passed in, so they must outlive it, and it has to be looked
// up again after they are rebuilt.
const TransactionSource& find(const std::vector<SourceHeading>& h, const char* heading, const char* title) {
    for (const SourceHeading& s : h)
        if (s.title == QLatin1String(heading))
            for (const TransactionSource& src : s.sources)
                if (src.title == QLatin1String(title))
                    return src;
    // Static so that the reference stays good after the return. ADD_FAILURE records the miss
    // without stopping the test, so the function still needs something to return.
    static TransactionSource none;
    ADD_FAILURE() << heading << " / " << title;
    return none;
}

QStringList names(const std::vector<Filter>& filters) {
    QStringList out;
    for (const Filter& f : filters)
        out << f.name;
    return out;
}

// The map is captured by value, so the reader may outlive the temporary map a test passes in. A
// key that is not in the map reads as an invalid QVariant, which is how the tables below express a
// missing value.
store::ValueForKeyPath of(const QVariantMap& m) {
    return [m](const QString& key) { return m.value(key); };
}

// Midnight in UTC, so that the date comparisons do not depend on the time zone of the machine.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}

TEST(TransCenterSources, FourHeadingsWithTheirKindsInOrder) {
    FakeAccess access;
    const auto headings = BuildSourceListContent(access, {});
    // An assertion rather than an expectation, because the headings are indexed by position
    // further down.
    ASSERT_EQ(headings.size(), 4u);
    QStringList titles;
    size_t count = 0;
    for (const SourceHeading& h : headings) {
        titles << h.title;
        count += h.sources.size();
        for (const TransactionSource& s : h.sources) {
            EXPECT_TRUE(s.activeForCurrentUser) << s.title.toStdString();
            // Checks that the predicate of every kind was built without an error; the error string
            // names the cause if one was not.
            EXPECT_TRUE(s.predicate.isValid())
                << s.title.toStdString() << s.predicate.errorString().toStdString();
        }
    }
    EXPECT_EQ(titles, QStringList({"CUSTOMERS", "VENDORS", "OTHER", "EMPLOYEES"}));
    EXPECT_EQ(count, 23u);
    EXPECT_EQ(headings[0].sources[0].title, QStringLiteral("Checks"));
    EXPECT_EQ(headings[2].sources.back().title, QStringLiteral("Pending"));
    EXPECT_EQ(names(find(headings, "CUSTOMERS", "Invoices").secondaryFilters),
              QStringList({"Show All", "Open", "Overdue"}));
    EXPECT_EQ(names(find(headings, "VENDORS", "Purchase Orders").secondaryFilters),
              QStringList({"Show All", "Open"}));
    // The heading entries read the same whenever they are built.
    EXPECT_EQ(find(headings, "VENDORS", "Checks").secondaryFilters[0].name,
              QStringLiteral("Show All Bank Accounts"));
    EXPECT_EQ(find(headings, "VENDORS", "Credit Card Charges").secondaryFilters[0].name,
              QStringLiteral("Show All Credit Card Accounts"));
}

TEST(TransCenterSources, RightsMakeKindsInactiveButKeepTheirColumns) {
    FakeAccess access;
    // These numbers serve as view numbers here and turn up again as line types in the predicate
    // checks below: 4 belongs to Invoices, 6 to Credit Memos.
    access.refused = {4, 18, 5};
    access.roles = {QStringLiteral("ar")};
    auto headings = BuildSourceListContent(access, {});
    const TransactionSource& invoices = find(headings, "CUSTOMERS", "Invoices");
    EXPECT_FALSE(invoices.activeForCurrentUser);
    // With full rights the same kind offers Show All, Open and Overdue; an inactive kind keeps the
    // first entry.
    EXPECT_EQ(names(invoices.secondaryFilters), QStringList({"Show All"}));
    EXPECT_EQ(invoices.visibleColumnIDs.size(), 8);
    // This posted line of type 4 does fall under Invoices for a user with full rights, as the
    // table in EachLineFallsUnderItsKind shows. For an inactive kind the predicate must refuse it.
    EXPECT_FALSE(store::evaluatePredicate(invoices.predicate, of({{"type", 4}, {"nonPosting", false}})));
    EXPECT_FALSE(find(headings, "OTHER", "Inventory Adjustments").activeForCurrentUser);
    // Pending offers the kinds the user may open; the payroll kinds need the payroll role.
    const TransactionSource& pending = find(headings, "OTHER", "Pending");
    // Pending stays active although 4 and 5 are refused, because 6 may still be opened.
    EXPECT_TRUE(pending.activeForCurrentUser);
    EXPECT_EQ(names(pending.secondaryFilters), QStringList({"Show All", "Credit Memos"}));
    // The rights narrow the predicate of Pending itself and not just its list of entries: a
    // pending line of type 6 passes, one of type 4 does not, even under Show All.
    EXPECT_TRUE(store::evaluatePredicate(pending.predicate, of({{"type", 6}, {"nonPosting", true}})));
    EXPECT_FALSE(store::evaluatePredicate(pending.predicate, of({{"type", 4}, {"nonPosting", true}})));
    // The role set above is "ar" alone, which does not open the payroll kinds; the default admin
    // role does.
    EXPECT_FALSE(find(headings, "EMPLOYEES", "Other Payroll").activeForCurrentUser);

    // A shared file refuses inventory adjustments alone: the user's roles still allow them.
    access.sharedOnly18 = true;
    // View 18 stays refused, so the flag is the one thing that can make Inventory Adjustments
    // active again. Adding 6 takes away the last entry that Pending had left.
    access.refused = {4, 5, 6, 18};
    // The assignment replaces the sources that invoices and pending refer to, so neither may be
    // used from here on; Pending is looked up anew below.
    headings = BuildSourceListContent(access, {});
    EXPECT_TRUE(find(headings, "OTHER", "Inventory Adjustments").activeForCurrentUser);
    const TransactionSource& none = find(headings, "OTHER", "Pending");
    EXPECT_EQ(names(none.secondaryFilters), QStringList({"Show All"}));
    // With no kind left to offer, the predicate must match nothing rather than fall back to every
    // pending line.
    for (int type : {4, 5, 6})
        EXPECT_FALSE(store::evaluatePredicate(none.predicate, of({{"type", type}, {"nonPosting", true}})));
}

// Runs each line of the table through all kinds and compares the complete list of hits, so a line
// that shows up under a second kind fails just like one that shows up nowhere.
TEST(TransCenterSources, EachLineFallsUnderItsKind) {
    FakeAccess access;
    const auto headings = BuildSourceListContent(access, {});
    struct Case {
        const char* what;
        QVariantMap line;
        QStringList under; // "HEADING/Title"
    };
    // Both the line's own account and the one on the other side are marked as not payroll. A case
    // then switches on the single flag it is about.
    const QVariantMap noPayroll{{"self.entity.accntMO.isPayrollAccount", false},
                                {"self.entity.siblingAccntMO.isPayrollAccount", false}};
    // Takes the base map by value, so noPayroll stays unchanged for the next case. insert replaces
    // an existing key, which lets the payroll account case turn its false into true.
    auto with = [](QVariantMap m, const QVariantMap& more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    // Type 3 appears three times and is told apart by name.className. A payroll account outweighs
    // the name: the vendor check on one leaves VENDORS/Checks for EMPLOYEES/Other Payroll.
    const std::vector<Case> cases = {
        {"customer refund check",
         with(noPayroll, {{"type", 3}, {"name.className", "Customer"}}),
         {"CUSTOMERS/Checks"}},
        {"vendor check", with(noPayroll, {{"type", 3}, {"name.className", "Vendor"}}), {"VENDORS/Checks"}},
        {"vendor check on a payroll account",
         with(noPayroll,
              {{"type", 13}, {"name.className", "Vendor"}, {"self.entity.accntMO.isPayrollAccount", true}}),
         {"EMPLOYEES/Other Payroll"}},
        {"paycheck",
         with(noPayroll, {{"type", 20}, {"name.className", "TFEmployee"}}),
         {"EMPLOYEES/Checks & Paychecks"}},
        {"employee check",
         with(noPayroll, {{"type", 3}, {"name.className", "TFEmployee"}}),
         {"EMPLOYEES/Checks & Paychecks"}},
        {"payroll liability", with(noPayroll, {{"type", 28}}), {"EMPLOYEES/Other Payroll"}},
        {"invoice", {{"type", 4}, {"nonPosting", false}}, {"CUSTOMERS/Invoices"}},
        {"pending invoice", {{"type", 4}, {"nonPosting", true}}, {"OTHER/Pending"}},
        {"bill payment by card", {{"type", 15}}, {"VENDORS/Bill Payments"}},
        {"transfer", {{"type", 26}}, {"OTHER/Transfer Funds"}},
    };
    for (const Case& c : cases) {
        // Hits are gathered in the order of the headings and their kinds, so a case with several
        // hits would have to list them in that order.
        QStringList under;
        for (const SourceHeading& h : headings)
            for (const TransactionSource& s : h.sources)
                if (centers::SourceShows(s, nullptr, nullptr, of(c.line), day(2011, 3, 15)))
                    under << h.title + u'/' + s.title;
        EXPECT_EQ(under, c.under) << c.what;
    }
}

TEST(TransCenterSources, AccountFiltersIndentByLevelInTheUsersOrder) {
    // The second value selects the account type, the third the indent level and the last the
    // user's order. Sales has type 4 and drops out when type 0 is asked for; the rest come out by
    // their last values 0, 1, 3, 4. Each level adds four spaces, so Drawer at level 2 gets eight.
    const std::vector<AccountRef> accounts = {
        {2, 0, 1, QStringLiteral("Petty Cash"), 3}, {1, 0, 0, QStringLiteral("Checking"), 1},
        {3, 4, 0, QStringLiteral("Sales"), 2},      {4, 0, 2, QStringLiteral("Drawer"), 4},
        {5, 0, 0, QStringLiteral("Savings"), 0},
    };
    const auto filters = centers::CreateAccountFilters(QStringLiteral("Show All Bank Accounts"), 0, accounts);
    EXPECT_EQ(names(filters), QStringList({"Show All Bank Accounts", "Savings", "Checking", "    Petty Cash",
                                           "        Drawer"}));
    // Show All carries no predicate, so it narrows nothing.
    EXPECT_FALSE(filters[0].predicate);
    // Index 2 is Checking, whose record number is 1: its place in the list and its number are
    // separate things.
    EXPECT_EQ(filters[2].contextAccount, 1);
    EXPECT_TRUE(filters[2].matches(of({{"account.itemID", 1}}), QDateTime()));
    EXPECT_FALSE(filters[2].matches(of({{"account.itemID", 2}}), QDateTime()));
}

TEST(TransCenterSources, DateRangesAroundToday) {
    FakeAccess access;
    const auto headings = BuildSourceListContent(access, {});
    const TransactionSource& invoices = find(headings, "CUSTOMERS", "Invoices");
    // Third of Show All, Open and Overdue, an order that the first test pins down.
    const Filter& overdue = invoices.secondaryFilters[2];
    const QDateTime today = day(2011, 3, 16); // a Wednesday
    struct Case {
        const char* what;
        QVariantMap line;
        bool overdue;
    };
    // Overdue means due before today and unpaid. A line due today is not late yet, and one without
    // a due date never matches.
    const std::vector<Case> cases = {
        {"due yesterday", {{"dueDate", day(2011, 3, 15)}, {"paid", false}}, true},
        {"due today", {{"dueDate", today}, {"paid", false}}, false},
        {"due yesterday, paid", {{"dueDate", day(2011, 3, 15)}, {"paid", true}}, false},
        {"no due date", {{"paid", false}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overdue.matches(of(c.line), today), c.overdue) << c.what;

    const auto& ranges = centers::TransCenterDateFilters();
    ASSERT_EQ(ranges.size(), 24u);
    EXPECT_FALSE(ranges[0].restricts());
    // The return type is spelled out so that a reference into the shared list comes back instead
    // of a copy. An unknown name yields the first range, the one that restricts nothing.
    const auto range = [&](const char* name) -> const centers::DateFilter& {
        for (const auto& r : ranges)
            if (r.name == QLatin1String(name))
                return r;
        return ranges[0];
    };
    const auto& next4 = range("Next 4 Weeks");
    // The range opens at the start of the current week, not today, so Monday the 14th is inside
    // although today is Wednesday the 16th.
    EXPECT_EQ(next4.start(today), DateExt::startOfThisWeek(today));
    EXPECT_TRUE(next4.matches(of({{"date", day(2011, 3, 14)}}), today));
    // Thursday the 17th is still in the current week, so Next Week must leave it out.
    EXPECT_FALSE(range("Next Week").matches(of({{"date", day(2011, 3, 17)}}), today));
    EXPECT_TRUE(range("Today").matches(of({{"date", today}}), today));
    // The end of the day is exclusive: midnight that opens the 17th no longer counts as the 16th.
    EXPECT_FALSE(range("Today").matches(of({{"date", day(2011, 3, 17)}}), today));
}

TEST(TransCenterSources, AmountTextsAreExactAndGrouped) {
    // The first argument holds the digits without a point and the second the number of decimals,
    // so 123456 with 2 is 1234.56.
    EXPECT_EQ(centers::AmountText(store::Decimal(123456, 2)), QStringLiteral("1,234.56"));
    EXPECT_EQ(centers::AmountText(store::Decimal(-12000, 2)), QStringLiteral("-120.00"));
    EXPECT_EQ(centers::AmountText(store::Decimal(123456789012, 2)), QStringLiteral("1,234,567,890.12"));
    // A default Decimal gives an empty text, not a zero amount.
    EXPECT_EQ(centers::AmountText(store::Decimal()), QString());
}

} // namespace

// The divider's range: 170 from its least position; the transactions keep the source columns and a
// scroller; a split too narrow for both keeps the source pane's least width.
TEST(TransCenterSources, TheDividersRange) {
    struct Case {
        int least, most;
        std::vector<int> columns;
        int scroller;
        int wantLeast, wantMost;
    };
    // First case: least is 0 + 170 = 170 and most is 900 - 180 - 15 = 705. In the last, 300 - 180
    // - 15 = 105 falls below 170, so most is raised to the least position.
    const std::vector<Case> cases = {
        {0, 900, {180}, 15, 170, 705},
        {10, 900, {100, 50}, 15, 180, 735},
        {0, 900, {}, 15, 170, 885},
        {0, 300, {180}, 15, 170, 170},
    };
    for (const Case& c : cases) {
        const centers::DividerRange r =
            centers::TransCenterDividerRange(c.least, c.most, c.columns, c.scroller);
        EXPECT_EQ(r.least, c.wantLeast) << c.most;
        EXPECT_EQ(r.most, c.wantMost) << c.most;
    }
}
