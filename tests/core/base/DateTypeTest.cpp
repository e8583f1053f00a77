/*
 * Checks a date type that packs day, month and year into one word, and the functions built on it:
 * day numbers, stepping by calendar units, conversion to and from instants, text, fiscal months
 * and today's date. Calendar dates in use run from 1/1/1928 to 12/31/2099, and a zero word is the
 * null date. Day arithmetic goes through day numbers and is clamped at these ends, while
 * constructors and setters turn years beyond 2099 into the null date. Today depends on shared
 * state: a replaceable clock, an override and the current document.
 */
#include "core/base/DateType.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "prefs/Prefs.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Takes month, day and full year as a date is read in the tables below; the DateType constructor
// wants day, month and years since 1900.
DateType D(int month, int day, int fullYear) {
    return DateType(day, month, fullYear - 1900);
}

// Puts dates into failure messages and comparisons as readable text. It reads the fields without
// checking them, so impossible dates such as 2/30 print as well.
std::string Text(DateType d) {
    if (d.IsZero())
        return "null";
    return std::to_string(d.GetMonth()) + "/" + std::to_string(d.GetDay()) + "/" +
           std::to_string(d.GetFullYear());
}

// Reporting sample data is what makes GetSystemDate answer the fixed sample date while this
// document is current.
class SampleCompany : public CompanyDocInfo {
public:
    QString fileName() const override { return QStringLiteral("Sample.tfw"); }
    bool isSampleData() const override { return true; }
};

QDateTime Utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

// Module state and clock hooks are process-wide: every test leaves them as it found them.
class DateTypeTest : public ::testing::Test {
protected:
    // Restoring here rather than at the end of each test matters because a failed ASSERT leaves
    // the test body early, while TearDown still runs.
    void TearDown() override {
        IsAmericanDate = 1;
        YTDFullMonth = 0;
        SetTodayOverride(std::nullopt);
        AppServices::setClock({});
        TFCompanyFileDoc::setCurrentDoc(nullptr);
        WriteString("Pelora", "YTDFullMonth", "");
        SetFiscArray(1);
    }
};

TEST_F(DateTypeTest, PackingAndRawWords) {
    // The plain fields of 1/1/1900 would give 0x21, but that date is mapped to 0. The day after it
    // keeps its own non-zero word.
    EXPECT_EQ(D(1, 1, 1900).Get(), 0) << "1/1/1900 is the null date";
    EXPECT_TRUE(D(1, 1, 1900).IsZero());
    EXPECT_NE(D(1, 2, 1900).Get(), 0);
    DateType viaSet;
    viaSet.Set(1, 1, 0);
    EXPECT_TRUE(viaSet.IsZero());

    // Up to 2027 the word is the 16-bit packed form of older layouts; the year field goes on above it.
    EXPECT_EQ(LowDate().Get(), 0x3821u);
    EXPECT_EQ(D(12, 31, 2027).Get(), 0xFF9Fu);
    // Year 128 is the first that needs bit 16, so the word no longer fits in 16 bits.
    EXPECT_EQ(D(1, 1, 2028).Get(), 0x10021u);
    EXPECT_EQ(HighDate().Get(), 0x18F9Fu);
    EXPECT_EQ(Text(HighDate()), "12/31/2099");
    EXPECT_EQ(MaxDate(), HighDate());
    EXPECT_EQ(kSampleCompanyToday.Get(), 0xE38Fu);
    EXPECT_EQ(D(12, 15, 2013), kSampleCompanyToday);
    DateType low;
    low.SetLow();
    EXPECT_EQ(Text(low), "1/1/1901");
    EXPECT_TRUE(HighDate().IsHigh());

    DateType d = D(7, 4, 2010);
    int16_t m, day, y;
    d.Get(&m, &day, &y);
    EXPECT_EQ(m, 7);
    EXPECT_EQ(day, 4);
    EXPECT_EQ(y, 110);
    // The steps pass through valid dates: 7/31/2010, 12/31/2010, 12/31/1999.
    d.SetDay(31);
    d.SetMonth(12);
    d.SetFullYear(1999);
    EXPECT_EQ(Text(d), "12/31/1999");

    // Raw words order chronologically; the null date sorts first.
    EXPECT_LT(NullDate(), LowDate());
    EXPECT_LT(D(12, 31, 1999), D(1, 1, 2000));
    EXPECT_EQ(DateCompare(D(5, 1, 2010), D(4, 30, 2010)), 1);
    EXPECT_EQ(DateCompare(D(5, 1, 2010), D(5, 1, 2010)), 0);
    EXPECT_TRUE(DateInRange(D(5, 1, 2010), D(5, 1, 2010), D(5, 1, 2010)));
    EXPECT_FALSE(DateInRange(D(5, 2, 2010), D(5, 1, 2010), D(5, 1, 2010)));

    EXPECT_LT(D(12, 31, 2027), D(1, 1, 2028));
    EXPECT_LT(D(2, 29, 2028), D(12, 31, 2099));
    DateType raw;
    raw.Set(D(2, 29, 2028).Get());
    EXPECT_EQ(Text(raw), "2/29/2028");
    // The year field ends at bit 16, so bit 17 belongs to no field and the word is taken as the
    // null date.
    raw.Set(uint32_t{1} << 17);
    EXPECT_TRUE(raw.IsZero()) << "a word beyond the year field is no date";

    // The number is (year - 1900) * 10000 + month * 100 + day. From 2000 on it grows to seven
    // digits, 100 * 10000 + 101 = 1000101, and so still sorts by date.
    EXPECT_EQ(D(12, 31, 1999).AsTaxDate(), 991231);
    EXPECT_EQ(D(1, 1, 2000).AsTaxDate(), 1000101);
    EXPECT_EQ(D(12, 31, 2099).AsTaxDate(), 1991231);
    EXPECT_LT(D(12, 31, 2027).AsTaxDate(), D(1, 1, 2028).AsTaxDate());
}

// Sixteen bits leave seven for the year, at most 127 or 2027. Later dates give an empty optional
// instead of a word with the year's top bit lost, which would read as a date a century or more too
// early.
TEST_F(DateTypeTest, SixteenBitPackedFormHoldsNoDayAfter2027) {
    EXPECT_EQ(D(12, 31, 2027).ToPacked16(), uint16_t{0xFF9F});
    EXPECT_EQ(NullDate().ToPacked16(), uint16_t{0});
    EXPECT_EQ(DateType::FromPacked16(0xFF9F), D(12, 31, 2027));
    EXPECT_EQ(DateType::FromPacked16(0x3821), LowDate());
    for (DateType late : {D(1, 1, 2028), D(2, 29, 2028), HighDate()}) {
        EXPECT_FALSE(late.ToPacked16()) << Text(late);
        QString error;
        // The refusal has to tell the user which date failed and where, so the message must hold
        // the date and the layout name passed in.
        EXPECT_FALSE(CheckedPacked16(late, QStringLiteral("the test layout"), &error));
        EXPECT_TRUE(error.contains(DateToQDate(late).toString(QStringLiteral("M/d/yyyy"))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("the test layout"))) << error.toStdString();
    }
    QString none;
    EXPECT_EQ(CheckedPacked16(D(6, 1, 2010), QStringLiteral("x"), &none), D(6, 1, 2010).ToPacked16());
    // The error text stays untouched on success, so a caller can test it for being empty.
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(LowDateText(), QStringLiteral("1/1/1928"));
    EXPECT_EQ(HighDateText(), QStringLiteral("12/31/2099"));
}

// Keys keep date order with no gap for the unused years: null is 0, 1/1/1901 is 1, and 1/1/1928
// onward count up from 2. 12/31/2099 is day 72683, so its key is 72683 - 9861 + 2 = 62824, below
// the 16-bit limit of 65535.
TEST_F(DateTypeTest, DayKeysHoldEveryDateInSixteenBitsInOrder) {
    DateType low;
    low.SetLow();
    const DateType ordered[] = {
        NullDate(), low, D(1, 1, 1928), D(12, 31, 2027), D(1, 1, 2028), D(2, 29, 2028), D(12, 31, 2099)};
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(DayKey16(ordered[i - 1]), DayKey16(ordered[i])) << Text(ordered[i]);
    EXPECT_EQ(DayKey16(NullDate()), 0);
    EXPECT_EQ(DayKey16(D(1, 1, 1928)), 2);
    EXPECT_EQ(DayKey16(HighDate()), 62824);
    for (DateType d : {D(1, 1, 1928), D(12, 31, 2027), D(1, 1, 2028), D(2, 29, 2028), HighDate(), NullDate()})
        EXPECT_EQ(DateOfDayKey16(DayKey16(d)), d) << Text(d);
    EXPECT_EQ(DateOfDayKey16(1), low);
}

TEST_F(DateTypeTest, YearsWithoutPackedFormAreRefusedNotWrapped) {
    EXPECT_EQ(Text(DateType(1, 6, 128)), "6/1/2028");
    EXPECT_EQ(Text(DateType(31, 12, 199)), "12/31/2099");
    EXPECT_TRUE(DateType(1, 1, 200).IsZero()) << "2100 has no packed form";
    EXPECT_TRUE(DateType(1, 6, -1).IsZero());
    DateType d = D(6, 1, 2027);
    d.SetFullYear(2028);
    EXPECT_EQ(Text(d), "6/1/2028");
    // An unusable year clears the whole date, not just the year; the day and month are gone
    // afterwards.
    d.SetFullYear(2100);
    EXPECT_TRUE(d.IsZero());
    d = D(6, 1, 2027);
    d.SetYear(200);
    EXPECT_TRUE(d.IsZero());
}

TEST_F(DateTypeTest, LegalDate) {
    struct Case {
        DateType date;
        bool allowNull;
        bool legal;
    };
    // A legal date needs a year from 1928 to 2099 and a day that exists in its month. 2000 is a
    // leap year because it divides by 400. The null date passes only if the caller allows it.
    const Case cases[] = {
        {D(12, 31, 1927), false, false},      {D(2, 29, 2011), false, false}, {D(4, 31, 2010), false, false},
        {D(2, 29, 2012), false, true},        {D(1, 1, 1928), false, true},   {D(12, 31, 2027), false, true},
        {D(2, 29, 2028), false, true},        {D(2, 29, 2029), false, false}, {D(12, 31, 2099), false, true},
        {D(2, 29, 2000), false, true},        {NullDate(), false, false},     {NullDate(), true, true},
        {DateType(0, 5, 110), false, false},  // day 0
        {DateType(1, 13, 110), false, false}, // month 13
    };
    for (const Case& c : cases)
        EXPECT_EQ(LegalDate(c.date, c.allowNull), c.legal) << Text(c.date) << " allowNull " << c.allowNull;
    // The year is counted from 1900, so 112 is 2012. A month outside 1 to 12 has 0 days, which
    // leaves no day that could be legal.
    EXPECT_EQ(DaysInMonth(2, 112), 29);
    EXPECT_EQ(DaysInMonth(2, 111), 28);
    EXPECT_EQ(DaysInMonth(0, 111), 0);
    EXPECT_EQ(DaysInMonth(13, 111), 0);
    // Values such as 99 or 199 count from 1900 and are completed; 0 and full years pass through
    // unchanged.
    EXPECT_EQ(AdjustYear(99), 1999);
    EXPECT_EQ(AdjustYear(127), 2027);
    EXPECT_EQ(AdjustYear(199), 2099);
    EXPECT_EQ(AdjustYear(0), 0);
    EXPECT_EQ(AdjustYear(2010), 2010);
}

TEST_F(DateTypeTest, DayNumbersAtBothEndsAndClamping) {
    EXPECT_EQ(Date2JDate(D(1, 1, 1901)), 0);
    // Day 0 is 1/1/1901. The 27 years up to 1928 have 27 * 365 = 9855 days plus 6 leap days, which
    // makes 9861.
    EXPECT_EQ(Date2JDate(D(1, 1, 1928)), 9861);
    EXPECT_EQ(Date2JDate(D(12, 31, 2027)), 46385);
    EXPECT_EQ(Date2JDate(D(1, 1, 2028)), 46386);
    EXPECT_EQ(Date2JDate(D(2, 29, 2028)), 46445);
    EXPECT_EQ(Date2JDate(D(12, 31, 2099)), 72683);
    // The null date shares number 0 with 1/1/1901, so a day number alone can't tell them apart.
    EXPECT_EQ(Date2JDate(NullDate()), 0);
    EXPECT_EQ(Date2JDate(DateType(5, 0, 110)), 0) << "a word without a month has day number 0";

    struct Case {
        int32_t n;
        DateType date;
    };
    // Numbers outside 9861 to 72683 are clamped to the nearest end. The way back is therefore not
    // exact below 1928: day 0 becomes 1/1/1928, not 1/1/1901.
    const Case cases[] = {
        {9861, D(1, 1, 1928)},    {46385, D(12, 31, 2027)},   {46386, D(1, 1, 2028)},
        {46445, D(2, 29, 2028)},  {72683, D(12, 31, 2099)},   {72684, D(12, 31, 2099)},
        {90000, D(12, 31, 2099)}, {-5, D(1, 1, 1928)},        {0, D(1, 1, 1928)},
        {9860, D(1, 1, 1928)},    {INT32_MIN, D(1, 1, 1928)}, {INT32_MAX, HighDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(JDate2Date(c.n)), Text(c.date)) << c.n;

    EXPECT_EQ(DayOfWeek(D(12, 15, 2013)), 0) << "a Sunday";
    EXPECT_EQ(DayOfWeek(D(1, 1, 1901)), 2) << "a Tuesday";
}

TEST_F(DateTypeTest, DayNumbersAgreeWithTheCalendarOverTheWholeRange) {
    // Qt's calendar is the independent reference; subtracting its number for 1/1/1901 puts both
    // counts on the same origin.
    const int64_t base = QDate(1901, 1, 1).toJulianDay();
    for (QDate q(1928, 1, 1); q <= QDate(2099, 12, 31); q = q.addDays(1)) {
        DateType d = DateFromQDate(q);
        int32_t n = Date2JDate(d);
        // ASSERT ends the walk at the first mismatch; EXPECT could report tens of thousands of
        // days.
        ASSERT_EQ(n, q.toJulianDay() - base) << q.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(JDate2Date(n), d) << n;
        ASSERT_TRUE(LegalDate(d, false));
        // Qt numbers Monday 1 to Sunday 7, and the remainder by 7 turns Sunday into 0 while
        // leaving the others as they are.
        ASSERT_EQ(DayOfWeek(d), q.dayOfWeek() % 7);
    }
}

TEST_F(DateTypeTest, DayArithmetic) {
    // 0 + 3 is day 3, a date in 1901, which the clamp then raises to 1/1/1928.
    EXPECT_EQ(Text(DateAdd(NullDate(), 3)), "1/1/1928") << "the null date counts as day 0";
    EXPECT_EQ(Text(DateAdd(D(2, 27, 2012), 2)), "2/29/2012");
    EXPECT_EQ(Text(DateSub(D(3, 1, 2012), 1)), "2/29/2012");
    EXPECT_EQ(Text(DateAdd(D(12, 30, 2027), 5)), "1/4/2028");
    EXPECT_EQ(Text(DateAdd(D(12, 15, 2027), 30)), "1/14/2028") << "net 30 from December 2027";
    EXPECT_EQ(Text(DateAdd(D(12, 30, 2099), 5)), "12/31/2099");
    EXPECT_EQ(Text(DateSub(D(1, 2, 1928), 5)), "1/1/1928");
    // The sum exceeds 32 bits and has to end at the upper limit instead of wrapping to a negative
    // day number.
    EXPECT_EQ(Text(DateAdd(D(6, 1, 2010), INT32_MAX)), "12/31/2099");
    EXPECT_EQ(Text(DateSub(D(6, 1, 2010), INT32_MAX)), "1/1/1928");
    // INT32_MIN has no positive counterpart in 32 bits, so subtracting it can't be done by
    // negating first; the result must still go up to the last date.
    EXPECT_EQ(Text(DateSub(D(6, 1, 2010), INT32_MIN)), "12/31/2099");
    EXPECT_EQ(DateMinusDate(D(1, 1, 2011), D(1, 1, 2010)), 365);
    EXPECT_EQ(DateMinusDate(D(1, 1, 2010), D(1, 1, 2011)), -365);
}

TEST_F(DateTypeTest, StepsInPlace) {
    using Step = void (*)(DateType&);
    struct Case {
        const char* name;
        Step step;
        DateType from;
        DateType to;
    };
    // Days and weeks stop at the nearest end of the range. Month, quarter, half-year and year
    // steps that would pass 2099 leave the date unchanged, so 12/15/2099 stays, while steps back
    // before 1928 land on 1/1/1928. A day missing from the target month becomes its last day:
    // 1/30/2012 goes to 2/29/2012. Month ends mostly stick, so 2/28/2010 goes to 3/31/2010, but
    // SameDayLastMonth takes 2/28/2010 to 1/28/2010.
    const Case cases[] = {
        {"IncDate", IncDate, D(2, 28, 2012), D(2, 29, 2012)},
        {"IncDate", IncDate, D(2, 28, 2011), D(3, 1, 2011)},
        {"IncDate", IncDate, D(12, 31, 2010), D(1, 1, 2011)},
        {"IncDate", IncDate, D(12, 31, 2027), D(1, 1, 2028)},
        {"IncDate", IncDate, D(2, 28, 2028), D(2, 29, 2028)},
        {"IncDate", IncDate, D(12, 31, 2099), D(12, 31, 2099)},
        {"DecDate", DecDate, D(1, 1, 2028), D(12, 31, 2027)},
        {"DecDate", DecDate, D(3, 1, 2012), D(2, 29, 2012)},
        {"DecDate", DecDate, D(1, 1, 2011), D(12, 31, 2010)},
        {"DecDate", DecDate, D(1, 1, 1928), D(1, 1, 1928)},
        {"DecDate", DecDate, NullDate(), NullDate()},
        {"SameDayNextWeek", SameDayNextWeek, D(12, 28, 2013), D(1, 4, 2014)},
        {"SameDayNextWeek", SameDayNextWeek, D(12, 28, 2027), D(1, 4, 2028)},
        {"SameDayNextWeek", SameDayNextWeek, D(12, 28, 2099), D(12, 31, 2099)},
        {"SameDayLastWeek", SameDayLastWeek, D(1, 4, 2014), D(12, 28, 2013)},
        // Month arithmetic at month ends.
        {"SameDayNextMonth", SameDayNextMonth, D(1, 31, 2010), D(2, 28, 2010)},
        {"SameDayNextMonth", SameDayNextMonth, D(2, 28, 2010), D(3, 31, 2010)},
        {"SameDayNextMonth", SameDayNextMonth, D(4, 30, 2010), D(5, 31, 2010)},
        {"SameDayNextMonth", SameDayNextMonth, D(1, 30, 2012), D(2, 29, 2012)},
        {"SameDayNextMonth", SameDayNextMonth, D(12, 15, 2010), D(1, 15, 2011)},
        {"SameDayNextMonth", SameDayNextMonth, D(12, 15, 2027), D(1, 15, 2028)},
        {"SameDayNextMonth", SameDayNextMonth, D(1, 31, 2028), D(2, 29, 2028)},
        {"SameDayNextMonth", SameDayNextMonth, D(11, 30, 2027), D(12, 31, 2027)},
        {"SameDayNextMonth", SameDayNextMonth, D(12, 15, 2099), D(12, 15, 2099)},
        {"SameDayPrevMonth", SameDayPrevMonth, D(1, 31, 2028), D(12, 31, 2027)},
        {"SameDayPrevMonth", SameDayPrevMonth, D(4, 30, 2010), D(3, 31, 2010)},
        {"SameDayPrevMonth", SameDayPrevMonth, D(3, 30, 2010), D(2, 28, 2010)},
        {"SameDayPrevMonth", SameDayPrevMonth, D(1, 20, 1928), D(1, 1, 1928)},
        {"SameDayLastMonth", SameDayLastMonth, D(3, 31, 2010), D(2, 28, 2010)},
        {"SameDayLastMonth", SameDayLastMonth, D(2, 28, 2010), D(1, 28, 2010)},
        {"SameDayLastMonth", SameDayLastMonth, D(1, 15, 2011), D(12, 15, 2010)},
        {"SameDayLastMonth", SameDayLastMonth, D(1, 15, 1928), D(1, 1, 1928)},
        {"SameDayNextQuarter", SameDayNextQuarter, D(11, 30, 2010), D(2, 28, 2011)},
        {"SameDayNextQuarter", SameDayNextQuarter, D(10, 1, 2027), D(1, 1, 2028)},
        {"SameDayNextQuarter", SameDayNextQuarter, D(11, 30, 2027), D(2, 29, 2028)},
        {"SameDayNextQuarter", SameDayNextQuarter, D(10, 1, 2099), D(10, 1, 2099)},
        {"SameDayLastQtr", SameDayLastQtr, D(5, 31, 2010), D(2, 28, 2010)},
        {"SameDayLastQtr", SameDayLastQtr, D(3, 31, 1928), D(1, 1, 1928)},
        {"SameDayNextHalfYear", SameDayNextHalfYear, D(8, 31, 2011), D(2, 29, 2012)},
        {"SameDayNextHalfYear", SameDayNextHalfYear, D(7, 1, 2027), D(1, 1, 2028)},
        {"SameDayNextHalfYear", SameDayNextHalfYear, D(7, 1, 2099), D(7, 1, 2099)},
        {"SameDayNextYear", SameDayNextYear, D(2, 29, 2012), D(2, 28, 2013)},
        {"SameDayNextYear", SameDayNextYear, D(5, 5, 2027), D(5, 5, 2028)},
        {"SameDayNextYear", SameDayNextYear, D(2, 29, 2028), D(2, 28, 2029)},
        {"SameDayNextYear", SameDayNextYear, D(5, 5, 2099), D(5, 5, 2099)},
        {"SameDayLastYear", SameDayLastYear, D(2, 28, 2029), D(2, 29, 2028)},
        {"SameDayLastYear", SameDayLastYear, D(2, 28, 2013), D(2, 29, 2012)},
        {"SameDayLastYear", SameDayLastYear, D(2, 29, 2012), D(2, 28, 2011)},
        {"SameDayLastYear", SameDayLastYear, D(6, 15, 1928), D(1, 1, 1928)},
        {"FirstDateOfCalYear", FirstDateOfCalYear, D(8, 17, 2010), D(1, 1, 2010)},
    };
    for (const Case& c : cases) {
        DateType d = c.from;
        c.step(d);
        EXPECT_EQ(Text(d), Text(c.to)) << c.name << "(" << Text(c.from) << ")";
        // A null result is accepted only where the start was null; a step from a real date must
        // end on a real date.
        EXPECT_TRUE(LegalDate(d, c.from.IsZero())) << c.name << "(" << Text(c.from) << ")";
    }
    DateType none;
    SameDayNextMonth(none);
    EXPECT_TRUE(none.IsZero());
}

TEST_F(DateTypeTest, MonthAndWeekShortcuts) {
    using Jump = DateType (*)(DateType);
    struct Case {
        const char* name;
        Jump jump;
        DateType from;
        DateType to;
    };
    // The backward jumps go to the start of the current month or week, the forward ones to its
    // end. A date already there moves on by one whole unit: 3/15/2010 goes back to 3/1 and 3/1 to
    // 2/1. Weeks run from Sunday to Saturday, so Wednesday 12/18/2013 goes back to 12/15 and
    // forward to 12/21.
    const Case cases[] = {
        {"PrevMonth", PrevMonth, D(3, 15, 2010), D(3, 1, 2010)},
        {"PrevMonth", PrevMonth, D(3, 1, 2010), D(2, 1, 2010)},
        {"PrevMonth", PrevMonth, D(1, 1, 2010), D(12, 1, 2009)},
        {"PrevMonth", PrevMonth, D(1, 1, 1928), D(1, 1, 1928)},
        {"NextMonth", NextMonth, D(3, 15, 2010), D(3, 31, 2010)},
        {"NextMonth", NextMonth, D(3, 31, 2010), D(4, 30, 2010)},
        {"NextMonth", NextMonth, D(12, 31, 2010), D(1, 31, 2011)},
        {"NextMonth", NextMonth, D(12, 31, 2027), D(1, 31, 2028)},
        {"NextMonth", NextMonth, D(1, 31, 2028), D(2, 29, 2028)},
        {"NextMonth", NextMonth, D(12, 31, 2099), D(12, 31, 2099)},
        {"PrevMonth", PrevMonth, D(1, 1, 2028), D(12, 1, 2027)},
        {"PrevWeek", PrevWeek, D(12, 18, 2013), D(12, 15, 2013)},
        {"PrevWeek", PrevWeek, D(12, 15, 2013), D(12, 8, 2013)},
        {"NextWeek", NextWeek, D(12, 18, 2013), D(12, 21, 2013)},
        {"NextWeek", NextWeek, D(12, 21, 2013), D(12, 28, 2013)},
        {"NextWeek", NextWeek, D(12, 30, 2027), D(1, 1, 2028)},
        {"NextWeek", NextWeek, D(12, 30, 2099), D(12, 31, 2099)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.jump(c.from)), Text(c.to)) << c.name << "(" << Text(c.from) << ")";
}

TEST_F(DateTypeTest, InstantsAreMidnightUtc) {
    EXPECT_EQ(D(1, 1, 1970).ToNormalizedNSDate().toSecsSinceEpoch(), 0);
    EXPECT_EQ(D(12, 15, 2013).ToNormalizedNSDate(), Utc(2013, 12, 15));
    EXPECT_EQ(D(12, 15, 2013).ToNSCalendarDate(), Utc(2013, 12, 15));
    EXPECT_EQ(D(6, 1, 1927).ToNormalizedNSDate(), DistantPast());
    EXPECT_EQ(NullDate().ToNormalizedNSDate(), DistantPast());
    EXPECT_EQ(DateType(5, 0, 110).ToNormalizedNSDate(), DistantPast());

    struct Case {
        QDateTime instant;
        bool accepted;
        const char* date;
    };
    // Fractions of a second are dropped toward zero before the day is found: -500 ms becomes
    // second 0, still 1/1/1970. Whole negative seconds round down to their day, so -86400 s is
    // 12/31/1969 and one second earlier is 12/30. The last row is 1:00 on the 16th at UTC+14,
    // which is 11:00 on the 15th in UTC.
    const Case cases[] = {
        {DistantPast(), true, "null"},
        {QDateTime(), true, "null"},
        {Utc(2013, 12, 15, 23, 59, 59), true, "12/15/2013"}, // the UTC day, whatever the local zone
        {Utc(1928, 1, 1), true, "1/1/1928"},
        {Utc(2027, 12, 31, 12), true, "12/31/2027"},
        {Utc(2030, 6, 1), true, "6/1/2030"},
        {Utc(2099, 12, 31, 23, 59, 59), true, "12/31/2099"},
        {Utc(2100, 1, 1), false, "null"},
        {QDateTime::fromMSecsSinceEpoch(-500, QTimeZone::utc()), true, "1/1/1970"}, // truncated toward zero
        {QDateTime::fromMSecsSinceEpoch(-1000, QTimeZone::utc()), true, "12/31/1969"},
        {QDateTime::fromMSecsSinceEpoch(-86400000, QTimeZone::utc()), true, "12/31/1969"},
        {QDateTime::fromMSecsSinceEpoch(-86401000, QTimeZone::utc()), true, "12/30/1969"},
        {Utc(1927, 12, 31), false, "null"},
        {QDateTime(QDate(2013, 12, 16), QTime(1, 0), QTimeZone(14 * 3600)), true, "12/15/2013"},
    };
    for (const Case& c : cases) {
        // Starts from a real date so that a refused instant is seen to clear it; Set returns false
        // and leaves null, not the old value. An absent instant also gives null but counts as
        // accepted.
        DateType d = D(3, 3, 2003);
        EXPECT_EQ(d.Set(c.instant), c.accepted) << c.date;
        EXPECT_EQ(Text(d), c.date);
        EXPECT_EQ(Text(DateType(c.instant)), c.date);
    }
    for (DateType d : {D(1, 1, 1928), D(2, 29, 2000), D(12, 31, 2027), D(2, 29, 2028), D(12, 31, 2099)})
        EXPECT_EQ(DateType(d.ToNormalizedNSDate()), d) << Text(d);

    EXPECT_EQ(Text(DateFromQDate(QDate(2028, 1, 1))), "1/1/2028");
    EXPECT_EQ(Text(DateFromQDate(QDate(2100, 1, 1))), "null");
    // February 30 fits into the packed fields but is no calendar day, so the conversion gives an
    // invalid QDate.
    EXPECT_FALSE(DateToQDate(D(2, 30, 2010)).isValid());
}

TEST_F(DateTypeTest, SecondsSince1970InTheProcessTimeZone) {
    // Built without a zone, so the wall time is local and must come back unchanged from
    // DateTimeToHMS.
    int64_t t = QDateTime(QDate(2013, 12, 15), QTime(23, 4, 5)).toSecsSinceEpoch();
    int16_t h, m, s;
    DateTimeToHMS(t, &h, &m, &s);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(Text(DateAndTimeToDate(t)), "12/15/2013");
    // Late in the day in UTC is already the next day east of it (the tests run at UTC+14).
    const int64_t lateUtc = Utc(2013, 12, 15, 23, 4, 5).toSecsSinceEpoch();
    const QDate local = QDateTime::fromSecsSinceEpoch(lateUtc).date();
    EXPECT_EQ(DateAndTimeToDate(lateUtc), DateFromQDate(local));
    const QTime before = QDateTime::fromSecsSinceEpoch(-1).time();
    // One second before 1970 must borrow from the previous minute and give 59, not -1; the hour
    // depends on the local zone.
    DateTimeToHMS(-1, &h, &m, &s);
    EXPECT_EQ(h, before.hour());
    EXPECT_EQ(s, 59);
    EXPECT_EQ(DateAndTimeToDate(Utc(2030, 6, 1, 1).toSecsSinceEpoch()),
              DateFromQDate(QDateTime::fromSecsSinceEpoch(Utc(2030, 6, 1, 1).toSecsSinceEpoch()).date()));
    EXPECT_EQ(DateAndTimeToDate(Utc(2030, 6, 1, 1).toSecsSinceEpoch()).GetFullYear(), 2030);
    EXPECT_EQ(Text(DateAndTimeToDate(Utc(2100, 6, 1).toSecsSinceEpoch())), "null");
}

TEST_F(DateTypeTest, TodayIsTheLocalCalendarDate) {
    // 11:00 UTC on 12/15/2013 is already 12/16 in zones far east of UTC (the tests run in UTC+14).
    const QDateTime instant = Utc(2013, 12, 15, 11);
    AppServices::setClock([instant] { return instant; });
    EXPECT_EQ(GetRealSystemDate(), DateFromQDate(instant.toLocalTime().date()));
    // Near UTC the local and UTC dates agree at this instant, so the difference can be checked
    // only in zones where they don't.
    if (instant.toLocalTime().date() != instant.date()) {
        EXPECT_NE(GetRealSystemDate(), D(12, 15, 2013));
    }
    EXPECT_EQ(GetSystemDate(), GetRealSystemDate());
    EXPECT_EQ(GetTFSystemTime(), instant.toSecsSinceEpoch());

    AppServices::setClock([] { return Utc(2030, 6, 1, 1); });
    EXPECT_EQ(GetRealSystemDate(), DateFromQDate(Utc(2030, 6, 1, 1).toLocalTime().date()));
    // Past the packed range, today cannot be held: refused rather than wrapped to 1928.
    AppServices::setClock([] { return Utc(2100, 6, 1, 12); });
    EXPECT_TRUE(GetRealSystemDate().IsZero());

    // The system clock's seconds are the same instant, whatever the zone.
    AppServices::setClock({});
    // The real clock moves during the test, so the value is held between a reading before and one
    // after it.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const int64_t read = GetTFSystemTime();
    EXPECT_GE(read, before);
    EXPECT_LE(read, QDateTime::currentSecsSinceEpoch());
    EXPECT_LE(std::abs(read - QDateTime::currentDateTime().toSecsSinceEpoch()), 1);
}

TEST_F(DateTypeTest, TodayOverrideFixesTheDateAndShiftsTheClockByWholeDays) {
    const QDateTime instant = Utc(2020, 3, 10, 9, 30);
    AppServices::setClock([instant] { return instant; });
    // From here the two dates differ in meaning: GetSystemDate follows the override,
    // GetRealSystemDate still follows the clock.
    SetTodayOverride(kSampleCompanyToday);
    EXPECT_EQ(GetSystemDate(), D(12, 15, 2013));
    EXPECT_EQ(GetSystemDateNSString(), QStringLiteral("12/15/13"));
    EXPECT_NE(GetRealSystemDate(), D(12, 15, 2013));

    int64_t shifted = GetTFSystemTime();
    int64_t diff = shifted - instant.toSecsSinceEpoch();
    // Where the local date is 3/10/2020, the shift to 12/15/2013 is -2277 days, or -196732800
    // seconds.
    EXPECT_EQ(diff % 86400, 0);
    EXPECT_NE(diff, 0);
    // The sample clock reads the fixed date in the user's zone; whole days keep the time of day.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(shifted).toLocalTime().date(), QDate(2013, 12, 15));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(shifted, QTimeZone::utc()).time(), instant.time());

    SetTodayOverride(std::nullopt);
    EXPECT_EQ(GetSystemDate(), GetRealSystemDate());

    // The sample company's document fixes today the same way.
    SampleCompany sample;
    // With the override gone, the document alone must give the same date and the same shifted
    // clock.
    TFCompanyFileDoc::setCurrentDoc(&sample);
    EXPECT_EQ(GetSystemDate(), D(12, 15, 2013));
    EXPECT_EQ(GetTFSystemTime(), shifted);
    // sample is a local variable, so it has to be withdrawn before the test returns and destroys
    // it.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    EXPECT_EQ(GetSystemDate(), GetRealSystemDate());
}

TEST_F(DateTypeTest, ShortDateText) {
    struct Case {
        DateType date;
        uint8_t american;
        const char* text;
    };
    // Two-digit years drop the century: 1928 and 2028 both end in "28", so this text doesn't
    // identify a date on its own. The null date and a word with day 0 give empty text.
    const Case cases[] = {
        {D(1, 5, 2000), 1, "01/05/00"},   {D(1, 5, 2000), 0, "05/01/00"},
        {D(12, 31, 2027), 1, "12/31/27"}, {D(2, 29, 2028), 1, "02/29/28"},
        {D(12, 31, 2099), 0, "31/12/99"}, {D(1, 1, 1928), 1, "01/01/28"},
        {D(12, 31, 1999), 0, "31/12/99"}, {NullDate(), 1, ""},
        {DateType(0, 5, 110), 1, ""},
    };
    for (const Case& c : cases) {
        IsAmericanDate = c.american;
        // Eight characters and the NUL; the array form of DateToString takes its limit from this
        // size.
        char buffer[9];
        EXPECT_STREQ(DateToString(buffer, c.date), c.text);
        EXPECT_EQ(DateToNSString(c.date), QString::fromLatin1(c.text));
    }
    IsAmericanDate = 1;
    char small[4] = "xyz";
    EXPECT_STREQ(DateToString(small, sizeof small, D(1, 5, 2000)), "") << "a short buffer is never overrun";
}

TEST_F(DateTypeTest, ModuleStartReadsDateOrderAndSetting) {
    struct Case {
        const char* format;
        const char* ytd;
        uint8_t american;
        uint8_t ytdFullMonth;
    };
    // Whichever of day and month comes first in the format decides the order. The year is ignored,
    // so "yyyy-MM-dd" counts as month first, as does "yy", which has neither. For the setting, y
    // or Y as first letter turns it on; "N", "n" and an empty text leave it off.
    const Case cases[] = {
        {"dd.MM.yy", "N", 0, 0}, {"M/d/yy", "Y", 1, 1},        {"yyyy-MM-dd", "y", 1, 1},
        {"d/M/yyyy", "", 0, 0},  {"dd MMM yyyy", "yes", 0, 1}, {"yy", "n", 1, 0},
    };
    for (const Case& c : cases) {
        // 7 is neither of the two results, so a call that left the variable alone would fail the
        // check.
        IsAmericanDate = 7;
        DateInitModWith(QString::fromLatin1(c.format), c.ytd);
        EXPECT_EQ(IsAmericanDate, c.american) << c.format;
        EXPECT_EQ(IsMonthFirstShortDate(), c.american == 1) << c.format;
        EXPECT_EQ(YTDFullMonth, c.ytdFullMonth) << c.ytd;
    }

    // The per-user setting is read under "Pelora:YTDFullMonth"; without one it is off.
    DateInitMod();
    EXPECT_EQ(YTDFullMonth, 0);
    WriteString("Pelora", "YTDFullMonth", "Yes");
    DateInitMod();
    EXPECT_EQ(YTDFullMonth, 1);
}

TEST_F(DateTypeTest, FiscalMonthTables) {
    SetFiscArray(4);
    // Both tables are used from index 1, and slot 0 holds 0. With April first, fiscal month 12 is
    // calendar month 3 and the reverse table sends 3 back to 12.
    EXPECT_EQ(fiscalToCal[1], 4);
    EXPECT_EQ(fiscalToCal[12], 3);
    EXPECT_EQ(calToFiscal[4], 1);
    EXPECT_EQ(calToFiscal[3], 12);
    EXPECT_EQ(fiscalToCal[0], 0);
    EXPECT_EQ(calToFiscal[0], 0);
    for (int16_t f : {int16_t{1}, int16_t{7}, int16_t{12}}) {
        SetFiscArray(f);
        for (int i = 1; i <= 12; ++i)
            ASSERT_EQ(calToFiscal[fiscalToCal[i]], i) << "first month " << f;
    }
    // A month from a damaged file never indexes outside the tables.
    for (int16_t bad : {int16_t{0}, int16_t{13}, int16_t{-3}}) {
        SetFiscArray(bad);
        // A first month outside 1 to 12 is treated as January.
        EXPECT_EQ(fiscalToCal[1], 1) << bad;
        for (int i = 1; i <= 12; ++i)
            ASSERT_TRUE(fiscalToCal[i] >= 1 && fiscalToCal[i] <= 12);
    }
}

} // namespace

TEST_F(DateTypeTest, TwoDigitYearsLandInAWindowThatMovesWithToday) {
    struct Case {
        int twoDigits;
        int thisYear;
        int full;
    };
    // The hundred years from 80 before this year to 19 after it.
    const Case cases[] = {
        {46, 2026, 1946},
        {45, 2026, 2045},
        {0, 2026, 2000},
        {99, 2026, 1999},
        {27, 2026, 2027},
        {28, 2026, 2028},
        {50, 2030, 1950},
        {49, 2030, 2049},
        {30, 2030, 2030},
        {33, 2013, 1933},
        {32, 2013, 2032},
        {0, 2013, 2000},
        // Near the ends of the dates in use the window stops at them: never past 2099, never before 1928.
        {1, 2081, 2001},
        {0, 2081, 2000},
        {99, 2081, 2099},
        {0, 2099, 2000},
        {99, 2099, 2099},
        {50, 2099, 2050},
        {27, 2000, 2027},
        {28, 2000, 1928},
        {28, 1990, 1928},
        {27, 1990, 2027},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowedFullYear(c.twoDigits, c.thisYear), c.full) << c.twoDigits << " in " << c.thisYear;
    // The one-argument form takes this year from today's date, so the override moves the window:
    // in 2030 it runs from 1950 to 2049.
    SetTodayOverride(D(3, 1, 2030));
    EXPECT_EQ(WindowedFullYear(49), 2049);
    EXPECT_EQ(WindowedFullYear(50), 1950);
    SetTodayOverride(D(3, 1, 2081));
    EXPECT_EQ(WindowedFullYear(0), 2000);
    EXPECT_EQ(WindowedFullYear(99), 2099);
    SetTodayOverride(D(31, 12, 2099));
    EXPECT_EQ(WindowedFullYear(0), 2000);
    EXPECT_EQ(WindowedFullYear(99), 2099);
}
