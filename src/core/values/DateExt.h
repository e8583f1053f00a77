#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariant>

#include "core/base/DateType.h"

// Dates of the window layer and the store: instants at midnight UTC of their calendar day, the distant past
// standing for "no date". The calendar fields here are UTC fields unless a zone is named.
namespace DateExt {

// The null date, a date without a month and dates before 1/1/1928 give the distant past; otherwise midnight
// UTC of the date.
QDateTime dateWithDateType(const DateType* date);
// No instant (an invalid one) gives the null date.
DateType dateTypeWithPossibleNullDate(const QDateTime* date);
QDateTime systemDate();      // today (GetSystemDate) at midnight UTC
QDateTime currentTime();     // the same
QDateTime startOfFirstDay(); // 1/1/1928 at midnight UTC
// Reads text in a calendar format (%Y %y %m %d %e %H %M %S %%); an invalid instant when it does not match.
QDateTime dateWithString(const QString& text, const QString& calendarFormat);
QDateTime dateWithYear(int year, int month, int day, int hour, int minute, int second, const QTimeZone& zone);
// "yyyy-MM-dd" (midnight UTC) or "yyyy-MM-ddTHH:mm:ss" with a zone "+hh:mm" or "+hhmm"; invalid otherwise.
QDateTime dateFromTFXMLDate(const QString& text);

DateType dateType(const QDateTime& date);
QString dateTypeString(const QDateTime& date);
int compareWithDateType(const QDateTime& date, const DateType* other);
int year(const QDateTime& date);
bool isNullDate(const QDateTime& date);
// The zone of the calendar fields: UTC.
QTimeZone timeZone();
// The date written in a calendar format (%Y %y %m %d %e %H %I %M %S %p %B %b %A %a %j %%).
QString descriptionWithCalendarFormat(const QDateTime& date, const QString& calendarFormat);
int dayOfMonth(const QDateTime& date);
int dayOfWeek(const QDateTime& date); // 0 Sunday to 6 Saturday
int monthOfYear(const QDateTime& date);
int yearOfCommonEra(const QDateTime& date);
int dayOfCommonEra(const QDateTime& date); // 1 for 1/1/0001
// Calendar arithmetic in UTC; a day beyond the target month's length becomes its last day.
QDateTime dateByAddingYears(const QDateTime& date, int years, int months, int days, int hours, int minutes,
                            int seconds);
// The calendar difference of date from since (date = since + the parts). A null years folds into months.
void yearsMonthsDaysSince(const QDateTime& date, const QDateTime& since, int* years, int* months, int* days,
                          int* hours, int* minutes, int* seconds);
// The same wall-clock reading taken in zone a and put together again in zone b.
QDateTime dateWithComponentsFromTimeZone(const QDateTime& date, const QTimeZone& a, const QTimeZone& b);
// The instant moved by the zone's offset from UTC.
QDateTime convertDateToTimeZone(const QDateTime& date, const QTimeZone& zone);
// "2010-12-15", or "2010-12-15T00:00:00+00:00" with the time.
QString tfxmlDateStringWithTime(const QDateTime& date, bool withTime);

// Period starts at midnight UTC; a start and the next start (exclusive) make the centres' date filters.
QDateTime startOfToday(const QDateTime& date);
QDateTime startOfTommorrow(const QDateTime& date);
QDateTime startOfYesterday(const QDateTime& date);
QDateTime startOfThisWeek(const QDateTime& date);
QDateTime startOfNextWeek(const QDateTime& date);
QDateTime startOf2ndWeek(const QDateTime& date);
QDateTime startOf4thWeek(const QDateTime& date);
QDateTime startOfLastWeek(const QDateTime& date);
QDateTime startOfDayAfterLastWeekToRelativeDate(const QDateTime& date);
QDateTime startOfThisMonth(const QDateTime& date);
QDateTime startOfNextMonth(const QDateTime& date);
QDateTime startOf2ndMonth(const QDateTime& date);
QDateTime startOfLastMonth(const QDateTime& date);
QDateTime startOfDayAfterLastMonthToRelativeDate(const QDateTime& date);
// The fiscal quarter (1-4) of the date, with the company's first fiscal month.
int currentFiscalQtr(const QDateTime& date);
QDateTime startOfThisFiscalQuarter(const QDateTime& date);
QDateTime startOfNextFiscalQuarter(const QDateTime& date);
QDateTime startOf2ndFiscalQuarter(const QDateTime& date);
QDateTime startOfLastFiscalQuarter(const QDateTime& date);
QDateTime startOfDayAfterLastFiscalQuarterToRelativeDate(const QDateTime& date);
QDateTime startOfThisFiscalYear(const QDateTime& date);
QDateTime startOfNextFiscalYear(const QDateTime& date);
QDateTime startOf2ndFiscalYear(const QDateTime& date);
QDateTime startOfLastFiscalYear(const QDateTime& date);
QDateTime startOfDayAfterLastFiscalYearToRelativeDate(const QDateTime& date);

} // namespace DateExt

// A date formatter of date fields: a date format (Qt's notation) applied in UTC. The object values are
// QDateTime instants in a QVariant.
class TFDateFormatter {
public:
    // The format of the user's short date order, two-digit years.
    TFDateFormatter();
    virtual ~TFDateFormatter() = default;

    const QString& dateFormat() const { return m_format; }
    void setDateFormat(const QString& format) { m_format = format; }

    virtual QString stringForObjectValue(const QVariant& value) const;
    virtual QString editingStringForObjectValue(const QVariant& value) const {
        return stringForObjectValue(value);
    }
    // Reads text in the format; two-digit years follow WindowedFullYear.
    virtual bool getObjectValue(QVariant* value, const QString& text, QString* error) const;
    // An edit as typed: accept (true), or refuse, offering newString (when not null) in its place.
    virtual bool isPartialStringValid(const QString& partial, QString* newString, QString* error) const;

private:
    QString m_format;
};

// A date formatter that shows no date as an empty field and reads typed text with the core's date parser.
class EmptyDateFormatter : public TFDateFormatter {
public:
    // Nothing for no date, the distant past and dates before 1930.
    QString stringForObjectValue(const QVariant& value) const override;
    QString editingStringForObjectValue(const QVariant& value) const override {
        return stringForObjectValue(value);
    }
    // Empty text is the distant past; other text must be a date in the user's field order.
    bool getObjectValue(QVariant* value, const QString& text, QString* error) const override;
    // Puts the slashes in while a date is typed.
    bool isPartialStringValid(const QString& partial, QString* newString, QString* error) const override;
};
