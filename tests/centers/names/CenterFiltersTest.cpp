// The centers' menu items: the 24 date ranges on injected days (month ends, fiscal quarters with a first
// fiscal month of October, one-day and week ranges), a date filter's predicate with and without an extra
// condition, a range that moves with the day, the customer center's views and kinds, the detail view's
// and the view menu's size rules, the map URL's parts and its escaping.

#include "centers/sources/CenterFilters.h"
#include "centers/names/CustomerCenterFilters.h"
#include "centers/sources/CenterMaps.h"
#include "core/base/AppServices.h"
#include "core/base/CorePrefs.h"
#include "core/base/DateType.h"
#include "core/values/DateExt.h"

#include <QSize>

#include <gtest/gtest.h>

namespace {

using centers::DateFilter;

// Gives midnight in DateExt::timeZone(), while ymd reads dates back in UTC. The two agree only
// where that midnight falls on the same UTC date; in a zone two hours east, 16 March 00:00 would
// read back as 15 March.
QDateTime day(int y, int m, int d) {
    return DateExt::dateWithYear(y, m, d, 0, 0, 0, DateExt::timeZone());
}

// A missing boundary reads as "none", so a range without one fails with a readable text instead of
// dereferencing an empty optional.
QString ymd(const std::optional<QDateTime>& d) {
    return d ? d->toUTC().date().toString(Qt::ISODate) : QStringLiteral("none");
}

// The fixture hands out a pointer to this object, so a new value in begin counts from the next
// call of fiscalBegin() without installing the source again. The other answers are fixed.
class FiscalPrefs : public CorePrefsSource {
public:
    bool autoDecimal() const override { return false; }
    bool timeFormat() const override { return false; }
    uint8_t timeUnit() const override { return 0; }
    int16_t fiscalBegin() const override { return begin; }
    int16_t taxBegin() const override { return 1; }
    TFBitMap* oneTimeMsgMap() const override { return nullptr; }
    // First month of the fiscal year: 1 gives calendar quarters, and 10 puts February 2011 into
    // the year that began on 1 October 2010.
    int16_t begin = 1;
};

class CenterFilters : public ::testing::Test {
protected:
    void SetUp() override { SetCorePrefsSource(&prefs); }
    // Undoes all three process-wide settings, including those a test did not touch, so a test that
    // stops at an ASSERT leaves nothing to the next one. The source has to go because it points
    // into this fixture, which is destroyed afterwards.
    void TearDown() override {
        SetCorePrefsSource(nullptr);
        SetTodayOverride(std::nullopt);
        AppServices::setLocalizer({});
    }
    // The reference points into filters and holds while that vector is unchanged. An unknown name
    // records a failure and yields the first filter, so the caller still has a valid object to
    // work on.
    const DateFilter& range(const char* name) {
        for (const DateFilter& f : filters)
            if (f.name == QLatin1String(name))
                return f;
        ADD_FAILURE() << name;
        return filters.front();
    }
    FiscalPrefs prefs;
    // Built with the fixture, before SetUp installs the preferences, so the fiscal month must be
    // read when a range is computed and not when the list is made.
    std::vector<DateFilter> filters = centers::StandardDateFilters();
};

TEST_F(CenterFilters, RangesOnTheDaysThatMatter) {
    ASSERT_EQ(filters.size(), 24u);
    EXPECT_EQ(filters.front().name, QStringLiteral("All Dates"));
    EXPECT_EQ(filters.back().name, QStringLiteral("Next Fiscal Year"));
    struct Case {
        const char* range;
        int fiscalBegin;
        QDateTime today;
        const char* from;
        const char* lastDay; // the end less one day
    };
    // 31 March has no counterpart in February, so the end is held at the 28th, while 15 March
    // keeps its day. 20 May lies in the quarter from 1 April, and three months back gives 1
    // January to 20 February. Weeks begin on Sunday: 16 March 2011 is a Wednesday, hence the 13th.
    // Next 4 Weeks counts 28 days from that same Sunday, up to but not including 10 April.
    const Case cases[] = {
        {"Last Month-to-date", 1, day(2011, 3, 31), "2011-02-01", "2011-02-28"},
        {"Last Month-to-date", 1, day(2011, 3, 15), "2011-02-01", "2011-02-15"},
        {"Last Fiscal Quarter-to-date", 1, day(2011, 5, 20), "2011-01-01", "2011-02-20"},
        {"This Fiscal Quarter", 10, day(2011, 2, 10), "2011-01-01", "2011-03-31"},
        {"This Fiscal Year", 10, day(2011, 2, 10), "2010-10-01", "2011-09-30"},
        {"Today", 1, day(2011, 3, 16), "2011-03-16", "2011-03-16"},
        {"This Week", 1, day(2011, 3, 16), "2011-03-13", "2011-03-19"},
        {"Next 4 Weeks", 1, day(2011, 3, 16), "2011-03-13", "2011-04-09"},
        {"Yesterday", 1, day(2011, 3, 1), "2011-02-28", "2011-02-28"},
    };
    for (const Case& c : cases) {
        prefs.begin = int16_t(c.fiscalBegin);
        const DateFilter& f = range(c.range);
        EXPECT_EQ(ymd(f.startDate(c.today)), QLatin1String(c.from)) << c.range;
        // The end is exclusive: This Week ends at 20 March 00:00, and one day less gives the 19th.
        // It is dereferenced unchecked, so a case here needs a range that has an end.
        EXPECT_EQ(ymd(f.endDate(c.today)->addDays(-1)), QLatin1String(c.lastDay)) << c.range;
    }
    prefs.begin = 10;
    // With October first, October to December is quarter 1 and January to March quarter 2.
    EXPECT_EQ(DateExt::currentFiscalQtr(day(2011, 2, 10)), 2);
}

TEST_F(CenterFilters, RangeTextsAndPredicates) {
    const QDateTime today = day(2011, 3, 16);
    const DateFilter& all = range("All Dates");
    // An unlimited range gives no predicate at all, not one that accepts everything, so a caller
    // must take the empty optional as "no restriction".
    EXPECT_FALSE(all.predicate(today).has_value());
    EXPECT_TRUE(all.dateRangeString(today).isEmpty());
    // The text names the last day included and not the exclusive end, and a range of one day
    // shrinks to a single date.
    EXPECT_EQ(range("Today").dateRangeString(today), QStringLiteral("03/16/11"));
    EXPECT_EQ(range("This Week").dateRangeString(today), QStringLiteral("03/13/11 - 03/19/11"));

    // The range is [start, end) on the key path, ANDed with the extra condition.
    DateFilter overdue{QStringLiteral("Overdue"), [](const QDateTime&) { return DateExt::startOfFirstDay(); },
                       &DateExt::startOfToday, QStringLiteral("dueDate"),
                       store::Predicate::fmt(QStringLiteral("paid == NO"))};
    const auto line = [](QDateTime due, bool paid) { return QVariantMap{{"dueDate", due}, {"paid", paid}}; };
    // The range runs from startOfFirstDay up to 16 March 00:00. A bill due on the 15th is inside,
    // one due on the 16th equals the exclusive end and is outside, and 1950 still lies after the
    // start.
    const std::optional<store::Predicate> p = overdue.predicate(today);
    ASSERT_TRUE(p.has_value());
    struct Case {
        QVariantMap line;
        bool passes;
    };
    const Case cases[] = {{line(day(2011, 3, 15), false), true},
                          {line(day(2011, 3, 16), false), false}, // due today is not overdue
                          {line(day(2011, 3, 15), true), false},
                          {line(day(1950, 1, 1), false), true}};
    for (const Case& c : cases) {
        EXPECT_EQ(store::evaluatePredicate(*p, c.line), c.passes);
        // matches() reads values through a callback and the predicate reads a map; both ways must
        // give the same answer for the same line.
        EXPECT_EQ(overdue.matches([&](const QString& k) { return c.line.value(k); }, today), c.passes);
    }
    // No dates: no condition, whatever the extra one.
    DateFilter extraOnly{QStringLiteral("x"), nullptr, nullptr, QStringLiteral("date"),
                         store::Predicate::fmt(QStringLiteral("paid == NO"))};
    EXPECT_FALSE(extraOnly.predicate(today).has_value());
}

TEST_F(CenterFilters, ARangeMovesWithTheDay) {
    // DateType takes day, month and years since 1900, so 111 is 2011.
    SetTodayOverride(DateType(16, 3, 111));
    const DateFilter& today = range("Today");
    const QString before = today.dateRangeString(DateExt::currentTime());
    // A predicate keeps the boundaries of the day it was made for: p1 still accepts a line of 16
    // March after the day has moved to the 17th, and one made afresh rejects it. A view left open
    // past midnight therefore needs a new predicate.
    const auto p1 = today.predicate(DateExt::currentTime());
    SetTodayOverride(DateType(17, 3, 111));
    EXPECT_EQ(before, QStringLiteral("03/16/11"));
    EXPECT_EQ(today.dateRangeString(DateExt::currentTime()), QStringLiteral("03/17/11"));
    const QVariantMap line{{"date", day(2011, 3, 16)}};
    EXPECT_TRUE(store::evaluatePredicate(*p1, line));
    EXPECT_FALSE(store::evaluatePredicate(*today.predicate(DateExt::currentTime()), line));
}

TEST_F(CenterFilters, CustomerCenterViewsAndKinds) {
    const centers::CustomerCenterFilterContent c = centers::BuildCustomerCenterFilterContent();
    ASSERT_EQ(c.customerFilterContent.size(), 4u);
    EXPECT_FALSE(c.customerFilterContent[0].predicate.has_value());
    ASSERT_EQ(c.transactionFilterContent.size(), 11u);
    // Counts the kinds a data entry user is offered: eleven less Balance Details, the one checked
    // as hidden below.
    int offered = 0;
    for (const auto& k : c.transactionFilterContent) {
        offered += k.hideFromDataEntryUser ? 0 : 1;
        EXPECT_EQ(k.secondaryFilters.front().name, QStringLiteral("Show All"));
        ASSERT_TRUE(k.dateFilters);
        EXPECT_EQ(k.dateFilters, c.transactionFilterContent.front().dateFilters); // one shared list
    }
    EXPECT_EQ(offered, 10);
    // Kinds are reached by position from here on. The names are compared too, so that a reordered
    // list shows up as a wrong name and not just as a puzzling property.
    const auto& balance = c.transactionFilterContent[2];
    EXPECT_EQ(balance.name, QStringLiteral("Balance Details"));
    EXPECT_TRUE(balance.hideFromDataEntryUser);
    const auto& invoices = c.transactionFilterContent[5];
    EXPECT_EQ(invoices.name, QStringLiteral("Invoices"));
    EXPECT_EQ(invoices.visibleColumnIDs.size(), 7);
    EXPECT_EQ(invoices.secondaryFilters.size(), 3u);
    EXPECT_EQ(c.transactionFilterContent[4].secondaryFilters.size(), 1u); // Estimates: Show All only
    // Checks list cash refunds too; sales' subsets only invoices and charges.
    const auto shows = [](const centers::Filter& f, int type, bool paid = false) {
        // The day handed to matches() is an invalid QDateTime, so this helper suits only filters
        // whose answer does not depend on today.
        const QVariantMap line{{"type", type}, {"paid", paid}, {"nonPosting", false}};
        return f.matches([&](const QString& k) { return line.value(k); }, QDateTime());
    };
    EXPECT_TRUE(shows(c.transactionFilterContent[10], 13));
    EXPECT_TRUE(shows(c.transactionFilterContent[10], 3));
    EXPECT_TRUE(shows(c.transactionFilterContent[1], 5));
    // Type 5 passes the kind itself but not its second secondary filter, so that filter narrows
    // the types further and does not just add a condition on other values.
    EXPECT_FALSE(shows(c.transactionFilterContent[1].secondaryFilters[1], 5));
    EXPECT_TRUE(shows(c.transactionFilterContent[1].secondaryFilters[1], 25));
}

TEST_F(CenterFilters, ViewSizes) {
    // 400 by 200 lies under the minimum of 550 by 250 in both directions and is raised to it; 800
    // by 300 lies above it and stays.
    EXPECT_EQ(centers::CenterDetailViewSize({400, 200}), QSize(550, 250));
    EXPECT_EQ(centers::CenterDetailViewSize({800, 300}), QSize(800, 300));
    using centers::MenuContainerFrame;
    // Grows to 250 and stops there, fixed.
    MenuContainerFrame f = centers::ResizeMenuContainer({10, 240, true}, 300, 0, 320);
    // The outer width grows by 20, from 300 to 320, which would make 260; the cap leaves 250, and
    // reaching it switches widthSizable off.
    EXPECT_EQ(f.width, 250);
    EXPECT_FALSE(f.widthSizable);
    // The result goes back in as the input: a frame that is no longer sizable ignores the growth
    // from 320 to 400.
    f = centers::ResizeMenuContainer(f, 320, 0, 400);
    EXPECT_EQ(f.width, 250);
    // Narrowing past it: equal margins and sizable again.
    f = centers::ResizeMenuContainer(f, 400, 0, 200);
    // 250 no longer fits into 200, so the left margin of 10 is repeated on the right: 200 - 2 * 10
    // = 180.
    EXPECT_EQ(f.width, 180);
    EXPECT_TRUE(f.widthSizable);
    f = centers::ResizeMenuContainer({10, 100, true}, 300, 0, 320);
    EXPECT_EQ(f.width, 120);
}

TEST_F(CenterFilters, MapAddressesAndTheirEscaping) {
    // Supplies the street pattern and the URL template, and returns other keys unchanged. The
    // pattern wants a number first, so "45 Mill Lane" is a street and "Riverside Kitchens" is not.
    // In the template, {10} takes the street and {12} the city.
    AppServices::setLocalizer([](const QString& key) {
        if (key == u"maps street address predicate")
            return QStringLiteral("\\d+[A-Za-z]?\\s+\\S.*");
        if (key == u"customer maps url")
            return QStringLiteral("https://maps.example.org/?q={10}+{12}&n={16}&k={1}");
        return key;
    });
    // A company city on line 3: lines 1 and 2 are the street lines.
    const centers::MapAddress company = centers::CompanyMapAddress(
        {"Tallyfold Books", "Suite 4", "12 Harbour Road", "Springfield, IL 62704", ""});
    // Company lines are chosen by their place above the city: "Suite 4" becomes the street
    // although it does not match the street pattern.
    EXPECT_EQ(company.street, QStringLiteral("Suite 4"));
    EXPECT_EQ(company.street2, QStringLiteral("12 Harbour Road"));
    // City on line 2 of three: line 0 is the street.
    EXPECT_EQ(
        centers::CompanyMapAddress({"Tallyfold Books", "12 Harbour Road", "Springfield, IL 62704", "", ""})
            .street,
        QStringLiteral("Tallyfold Books"));
    // The name above the street is the name, not part of the street.
    QString shown;
    const centers::MapAddress entry = centers::EntryMapAddress(
        {"Riverside Kitchens", "45 Mill Lane", "Springfield, IL 62704", "", ""}, "Riverside", "", "", &shown);
    // The line above the street replaces the entry name "Riverside" that was passed in.
    EXPECT_EQ(shown, QStringLiteral("Riverside Kitchens"));
    EXPECT_EQ(entry.street, QStringLiteral("45 Mill Lane"));
    // A space becomes %20 and never a plus, and é is escaped as its two UTF-8 bytes.
    EXPECT_EQ(centers::EscapeMapPart(QStringLiteral(";/?:@&= é")),
              QStringLiteral("%3B%2F%3F%3A%40%26%3D%20%C3%A9"));
    // The first value looks like a placeholder itself. Its braces arrive escaped, so it is not
    // filled a second time with x.
    EXPECT_EQ(
        centers::FillMapTemplate(QStringLiteral("a={1}&b={2}"), {QStringLiteral("{2}"), QStringLiteral("x")}),
        QStringLiteral("a=%7B2%7D&b=x"));
    centers::MapRequest r;
    r.entryName = QStringLiteral("Riverside");
    r.entryLines = {"Riverside Kitchens", "45 Mill Lane", "Springfield, IL 62704", "", ""};
    const QUrl url = centers::CustomerMapUrl(r);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.host(), QStringLiteral("maps.example.org"));
    // Compared fully encoded, because the default form of QUrl::toString() would show %20 as a
    // space.
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("q=45%20Mill%20Lane+Springfield")));
    // One address, nothing riding along.
    EXPECT_EQ(centers::MailtoUrl(QStringLiteral("ann@bakers.example")).toString(),
              QStringLiteral("mailto:ann@bakers.example"));
    // The first three carry a second recipient, as a query field, in a comma list and as a header
    // after a line break. Refusal is an invalid QUrl, so callers have to test isValid() before
    // opening it.
    for (const char* refused : {"ann@bakers.example?bcc=eve@example.org", "a@b.example,c@d.example",
                                "ann@bakers.example\r\nBcc: eve@example.org", ""})
        EXPECT_FALSE(centers::MailtoUrl(QString::fromLatin1(refused)).isValid()) << refused;
    // A template of another scheme opens nothing.
    AppServices::setLocalizer([](const QString& key) {
        return key == u"customer maps url" ? QStringLiteral("javascript:{1}") : key;
    });
    EXPECT_FALSE(centers::CustomerMapUrl(r).isValid());
}

} // namespace
