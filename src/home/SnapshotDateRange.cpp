/*
 * Turns a named or custom date criterion into concrete start and end days, then cuts that span
 * into days, weeks or months. Both constructors first fill the criterion and its dates, then start
 * watching the preferences, so that ranges on the fiscal calendar are expanded again when the
 * fiscal year's beginning changes. The end day belongs to the range, while the stop day is the day
 * after it. The functions at the end build the lists of ranges offered by name and convert a
 * custom range to and from its saved form.
 */
#include "home/SnapshotDateRange.h"

#include "core/base/AppServices.h"
#include "core/base/CorePrefs.h"
#include "core/base/DateType.h"
#include "core/base/NotifyNames.h"
#include "core/values/DateText.h"
#include "transactions/engine/TransQueries.h"

#include <QDateTime>
#include <QTimeZone>

namespace home {

namespace {

// Holds the replaceable source of the transaction span. While it is empty, companyTransDateSpan
// asks the transaction queries instead.
TransDateSpan& transDateSpan() {
    static TransDateSpan span;
    return span;
}

// The outputs may already have been written when this returns false, so a caller must use them
// only on true.
bool companyTransDateSpan(QDate& earliest, QDate& latest) {
    if (transDateSpan())
        return transDateSpan()(earliest, latest);
    DateType first;
    DateType last;
    if (!GetEarliestTransDate(first) || !GetLatestTransDate(last))
        return false;
    earliest = DateToQDate(first);
    latest = DateToQDate(last);
    return earliest.isValid() && latest.isValid();
}

QDate today() {
    return DateToQDate(GetSystemDate());
}

QDate dayOf(DateType date) {
    // A criterion that gives no day leaves the day unset (the distant past of the instant form).
    return DateToQDate(date);
}

QDate dateFromValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        // The day is read in UTC because CustomDateSaveInfo stores midnight UTC; read in local
        // time, it would come out a day early west of Greenwich.
        return t.isValid() ? t.toUTC().date() : QDate();
    }
    return QDate();
}

const QDate& lowestCustomDay() {
    static const QDate d(kLowDateFullYear, 1, 1);
    return d;
}

const QDate& highestCustomDay() {
    static const QDate d(kHighDateFullYear, 12, 31);
    return d;
}

} // namespace

void SetTransDateSpanForTesting(TransDateSpan span) {
    transDateSpan() = std::move(span);
}

TFCSDateRange::TFCSDateRange(const QString& name, int16_t macro, int16_t calendarType) : m_name(name) {
    m_crit.code = macro;
    m_crit.kind = calendarType;
    expandNamed();
    observePrefs();
}

TFCSDateRange::TFCSDateRange(const QString& name, const QDate& start, const QDate& end) : m_name(name) {
    setCustomStartDate(start, end);
    observePrefs();
}

TFCSDateRange::~TFCSDateRange() {
    // The observer's lambda holds a bare this pointer, so it must be gone before the object is.
    if (m_prefsToken)
        NotificationCenter::defaultCenter().removeObserver(m_prefsToken);
}

void TFCSDateRange::observePrefs() {
    m_fiscalBegin = CorePrefs().fiscalBegin();
    m_prefsToken =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) {
            // The notice covers preference changes in general, so the remembered value decides
            // whether the fiscal beginning is what changed.
            if (CorePrefs().fiscalBegin() != m_fiscalBegin)
                fiscalBeginChanged();
        });
}

void TFCSDateRange::expandNamed() {
    // Expansion starts from a fresh criterion carrying only code and kind, so no dates from an
    // earlier expansion are left in it.
    DateCritType crit;
    crit.code = m_crit.code;
    crit.kind = m_crit.kind;
    ExpandDateCrit(&crit);
    m_crit = crit;
    if (m_crit.code == kDTCritAll) {
        // The criterion keeps no dates, so that reports made from it cover every date.
        QDate first;
        QDate last;
        // Without a usable transaction span the range shrinks to today alone, which keeps both
        // ends valid.
        if (!companyTransDateSpan(first, last))
            first = last = today();
        m_start = first;
        m_end = last;
    } else {
        m_start = dayOf(m_crit.from);
        m_end = dayOf(m_crit.to);
    }
    m_stop = m_end.addDays(1);
    computeDiffs();
    m_cur = m_start;
}

// Splits the distance from start to end into years, months and days; an invalid or reversed range
// gives zeros. The end day is not counted as an extra one: 1 January to 31 January gives 30 days.
void TFCSDateRange::computeDiffs() {
    m_years = m_months = m_days = 0;
    if (!m_start.isValid() || !m_end.isValid() || m_end < m_start)
        return;
    int months = (m_end.year() - m_start.year()) * 12 + (m_end.month() - m_start.month());
    // The month count ignores the day of the month, so it can be one too high. From 31 January to
    // 1 March 2023 it begins at 2, but 31 March is past the end, so it drops to 1; from 28
    // February one day remains.
    if (m_start.addMonths(months) > m_end)
        --months;
    m_years = months / 12;
    m_months = months % 12;
    m_days = int(m_start.addMonths(months).daysTo(m_end));
}

void TFCSDateRange::setCustomStartDate(const QDate& start, const QDate& end) {
    m_start = start;
    m_end = end;
    m_cur = start;
    expandCustomDateRange();
}

void TFCSDateRange::expandCustomDateRange() {
    DateCritType crit;
    crit.code = kDTCritCustom;
    crit.kind = kDateCritCalendar;
    crit.from = DateFromQDate(m_start);
    crit.to = DateFromQDate(m_end);
    m_crit = crit;
    m_stop = m_end.addDays(1);
    computeDiffs();
}

void TFCSDateRange::fiscalBeginChanged() {
    // Recorded before the early return, so a calendar range also remembers the new value and does
    // not react again to later notices.
    m_fiscalBegin = CorePrefs().fiscalBegin();
    if (m_crit.kind != kDateCritFiscal)
        return;
    DateCritType crit;
    crit.code = m_crit.code;
    crit.kind = m_crit.kind;
    ExpandDateCrit(&crit);
    m_crit = crit;
    // The start and end of an all-dates range come from the transactions, not from the criterion,
    // so they stay as they are.
    if (m_crit.code == kDTCritAll)
        return;
    m_start = dayOf(m_crit.from);
    m_end = dayOf(m_crit.to);
    m_cur = m_start;
    m_stop = m_end.addDays(1);
    computeDiffs();
}

// Returns the day on which the period beginning at cur stops, which is also where the next one
// begins. It changes no state, so nextDate and periods can share it.
QDate TFCSDateRange::stepFrom(int16_t macro, const QDate& cur, const QDate& start, const QDate& end,
                              const QDate& stop) {
    switch (macro) {
    case kDTCritAll:
    case kDTCritCustom:
        return stop;
    case kDTCritToday:
    case kDTCritThisWeek:
    case kDTCritYesterday:
    case kDTCritLastWeek:
    case kDTCritThisWkToDate:
    case kDTCritLastWkToDate:
        return cur.addDays(1);
    case kDTCritThisMonth:
    case kDTCritLastMonth:
    case kDTCritThisMonthToDate:
    case kDTCritLastMonthToDate: {
        // The first step ends at the first Sunday after the start, then whole weeks.
        const int dayOfWeek = cur.dayOfWeek() % 7; // Sunday 0
        // A start on Wednesday (3) moves 4 days to Sunday, and a start on Sunday moves a full 7.
        const QDate next = cur == start ? cur.addDays(7 - dayOfWeek) : cur.addDays(7);
        // The last period is cut at the day after the end, so that the end day is still included.
        return next > end ? end.addDays(1) : next;
    }
    case kDTCritThisQuarter:
    case kDTCritThisYear:
    case kDTCritThisYTD:
    case kDTCritLastQuarter:
    case kDTCritLastYear:
    case kDTCritLastYTD:
    case kDTCritThisQtrToDate:
    case kDTCritLastQtrToDate: {
        const QDate next = cur.addMonths(1);
        return next > end ? end.addDays(1) : next;
    }
    default:
        // An unknown code does not advance; periods relies on this to leave its loop.
        return cur;
    }
}

// Advances the range's own cursor, so each call continues from the one before; periods leaves that
// cursor alone.
QDate TFCSDateRange::nextDate() {
    m_cur = stepFrom(m_crit.code, m_cur, m_start, m_end, m_stop);
    return m_cur;
}

// Each pair is half-open: its second day is the first day of the next pair. A custom range from 1
// to 10 May gives the single pair 1 May, 11 May.
std::vector<std::pair<QDate, QDate>> TFCSDateRange::periods() const {
    std::vector<std::pair<QDate, QDate>> out;
    if (!m_start.isValid() || !m_end.isValid())
        return out;
    QDate cur = m_start;
    while (cur.isValid() && cur <= m_end) {
        const QDate next = stepFrom(m_crit.code, cur, m_start, m_end, m_stop);
        if (!next.isValid() || next <= cur)
            break;
        out.emplace_back(cur, next);
        cur = next;
    }
    return out;
}

// ---- The named lists

namespace {

struct NamedPeriod {
    const char* name;
    int16_t macro;
    int16_t calendarType;
};

// The order here is the order of the resulting list. A fiscal row shares its macro with the
// calendar row and differs in calendarType, as with 4, 0 and 4, 1 for the quarters.
constexpr NamedPeriod kStandard[] = {
    {"Today", 1, 0},
    {"This Week", 2, 0},
    {"This Week-to-date", 19, 0},
    {"This Month", 3, 0},
    {"This Month-to-date", 20, 0},
    {"This Quarter", 4, 0},
    {"This Quarter-to-date", 21, 0},
    {"This Fiscal Quarter", 4, 1},
    {"This Fiscal Quarter-to-date", 21, 1},
    {"This Year", 5, 0},
    {"This Year-to-date", 6, 0},
    {"This Fiscal Year", 5, 1},
    {"This Fiscal Year-to-date", 6, 1},
    {"Yesterday", 7, 0},
    {"Last Week", 8, 0},
    {"Last Week-to-date", 22, 0},
    {"Last Month", 9, 0},
    {"Last Month-to-date", 23, 0},
    {"Last Quarter", 10, 0},
    {"Last Quarter-to-date", 24, 0},
    {"Last Fiscal Quarter", 10, 1},
    {"Last Fiscal Quarter-to-date", 24, 1},
    {"Last Year", 11, 0},
    {"Last Year-to-date", 12, 0},
    {"Last Fiscal Year", 11, 1},
    {"Last Fiscal Year-to-date", 12, 1},
};

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

DateRangeList StandardDateRanges() {
    DateRangeList list;
    // The two extra places are for the entries ExtendedDateRanges appends.
    list.reserve(std::size(kStandard) + 2);
    for (const NamedPeriod& p : kStandard)
        list.push_back(TFCSDateRange::dateRangeWithName(loc(p.name), p.macro, p.calendarType));
    return list;
}

DateRangeList ExtendedDateRanges(const QVariantMap& customDateSaveInfo) {
    DateRangeList list = StandardDateRanges();
    list.push_back(TFCSDateRange::dateRangeWithName(loc("All Dates"), kDTCritAll, kDateCritCalendar));
    QDate start;
    QDate end;
    if (ReadCustomDateSaveInfo(customDateSaveInfo, start, end))
        list.push_back(std::make_unique<TFCSDateRange>(CustomRangeName(start, end), start, end));
    else
        list.push_back(TFCSDateRange::dateRangeWithName(loc("Custom..."), kDTCritCustom, kDateCritCalendar));
    return list;
}

QString CustomRangeName(const QDate& start, const QDate& end) {
    // The pattern's two "%@" take the start and the end in turn.
    QString text = loc("Custom: %@ - %@");
    const QString parts[2] = {DateToNSString(start), DateToNSString(end)};
    int from = 0;
    for (const QString& part : parts) {
        const int at = text.indexOf(QStringLiteral("%@"), from);
        if (at < 0)
            break;
        text.replace(at, 2, part);
        // The search resumes after the inserted text, so a date's own characters are never taken
        // for a placeholder. A pattern with fewer placeholders simply leaves out the remaining
        // dates.
        from = at + int(part.size());
    }
    return text;
}

// Start and end are written only on success. Missing, reversed or out-of-bounds days are refused,
// while a range of a single day is accepted.
bool ReadCustomDateSaveInfo(const QVariantMap& info, QDate& start, QDate& end) {
    const QDate s = dateFromValue(info.value(QStringLiteral("startDate")));
    const QDate e = dateFromValue(info.value(QStringLiteral("endDate")));
    if (!s.isValid() || !e.isValid() || e < s)
        return false;
    if (s < lowestCustomDay() || e > highestCustomDay())
        return false;
    start = s;
    end = e;
    return true;
}

QVariantMap CustomDateSaveInfo(const QDate& start, const QDate& end) {
    return {{QStringLiteral("startDate"), QDateTime(start, QTime(0, 0), QTimeZone::utc())},
            {QStringLiteral("endDate"), QDateTime(end, QTime(0, 0), QTimeZone::utc())}};
}

} // namespace home
