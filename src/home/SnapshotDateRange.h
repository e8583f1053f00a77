#pragma once

// The named periods of the snapshot's widgets and graphs ("This Month", "Last Fiscal Quarter", "All
// Dates", a custom range): each built from a report date criterion expanded for today, with its start, end
// and stop dates, its length, and the step by which graphs walk through it. Dates are calendar days (the
// day at midnight UTC); labels are written from the calendar day, whatever the computer's time zone.
// Main thread only.

#include "core/base/NotificationBus.h"
#include "core/values/DateRanges.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>

#include <memory>
#include <utility>
#include <vector>

namespace home {

class TFCSDateRange {
public:
    // A named period: the criterion {macro, calendar type} expanded for today. Calendar type 0 is the
    // calendar year, 3 the income-tax year, any other the fiscal year.
    TFCSDateRange(const QString& name, int16_t macro, int16_t calendarType);
    // A custom range of the two days.
    TFCSDateRange(const QString& name, const QDate& start, const QDate& end);
    ~TFCSDateRange();
    TFCSDateRange(const TFCSDateRange&) = delete;
    TFCSDateRange& operator=(const TFCSDateRange&) = delete;

    static std::unique_ptr<TFCSDateRange> dateRangeWithName(const QString& name, int16_t macro,
                                                            int16_t calendarType) {
        return std::make_unique<TFCSDateRange>(name, macro, calendarType);
    }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QDate startDate() const { return m_start; }
    void setStartDate(const QDate& d) { m_start = d; }
    QDate endDate() const { return m_end; }
    void setEndDate(const QDate& d) { m_end = d; }
    // The day after the end: the exclusive bound of store queries.
    QDate stopDate() const { return m_stop; }
    void setStopDate(const QDate& d) { m_stop = d; }
    QDate curDate() const { return m_cur; }
    void setCurDate(const QDate& d) { m_cur = d; }
    int yearsDiff() const { return m_years; }
    int monthsDiff() const { return m_months; }
    int daysDiff() const { return m_days; }
    const DateCritType& dateCrit() const { return m_crit; }
    void setDateCrit(const DateCritType& crit) { m_crit = crit; }
    int dateCritType() const { return m_crit.code; }
    bool showYear() const { return m_showYear; }
    void setShowYear(bool on) { m_showYear = on; }

    // Makes the range a custom one of these days (curDate back at the start).
    void setCustomStartDate(const QDate& start, const QDate& end);
    // Rebuilds the criterion, stop date and length from startDate and endDate; name and curDate stay.
    void expandCustomDateRange();
    // Moves curDate on by one period step and answers it.
    QDate nextDate();
    // The steps a graph walks, [start, next) each, from the start until a step passes the end date; a step
    // that does not advance ends the walk (the "next" periods do not step). curDate is left alone.
    std::vector<std::pair<QDate, QDate>> periods() const;
    // The company's first fiscal month changed: a fiscal range is expanded anew, other ranges stay.
    void fiscalBeginChanged();

private:
    void expandNamed();
    void computeDiffs();
    void observePrefs();
    static QDate stepFrom(int16_t macro, const QDate& cur, const QDate& start, const QDate& end,
                          const QDate& stop);

    QString m_name;
    QDate m_start;
    QDate m_stop;
    QDate m_end;
    QDate m_cur;
    int m_years = 0;
    int m_months = 0;
    int m_days = 0;
    DateCritType m_crit;
    bool m_showYear = true;
    int m_fiscalBegin = 0;
    NotificationCenter::Token m_prefsToken = 0;
};

using DateRangeList = std::vector<std::unique_ptr<TFCSDateRange>>;

// The earliest and latest transaction dates of the open company, as "All Dates" spans them; false when
// the company has no transactions. The transaction engine's answer unless a test sets another.
using TransDateSpan = std::function<bool(QDate& earliest, QDate& latest)>;
void SetTransDateSpanForTesting(TransDateSpan span);

// The 26 named periods of a date-range widget's menu, in menu order ("This Year" at position 9).
DateRangeList StandardDateRanges();
inline constexpr int kThisYearPosition = 9;
// The standard list, "All Dates", then the custom entry: the saved custom range (a "CustomDateSaveInfo"
// dictionary) named "Custom: MM/dd/yy - MM/dd/yy", or "Custom..." when none is saved or it is unusable.
DateRangeList ExtendedDateRanges(const QVariantMap& customDateSaveInfo);
// "Custom: 01/05/12 - 03/31/12".
QString CustomRangeName(const QDate& start, const QDate& end);
// The two days of a saved custom range; false unless both are days in use (LowDate-HighDate) and the end
// is not before the start.
bool ReadCustomDateSaveInfo(const QVariantMap& info, QDate& start, QDate& end);
QVariantMap CustomDateSaveInfo(const QDate& start, const QDate& end);

} // namespace home
