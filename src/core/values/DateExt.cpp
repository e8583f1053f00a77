/*
 * Converts between the core's DateType, text and QDateTime instants, finds the starts of weeks,
 * months and fiscal periods, and reads and shows the text of date fields. Nearly all the work
 * happens on UTC calendar days: an instant is reduced to its UTC day, calculated with, and rebuilt
 * at midnight. A period's neighbours are found by shifting the start of the current period by days
 * or months. Unreadable text gives an invalid QDateTime or a false result, while "no date" is the
 * valid distant past, so callers must keep the two apart. The fiscal functions also depend on the
 * first fiscal month, taken from the preferences at each call.
 */
#include "core/values/DateExt.h"

#include <algorithm>

#include "core/base/AppServices.h"
#include "core/base/CorePrefs.h"
#include "core/values/DateText.h"

namespace {

const QTimeZone& utc() {
    static const QTimeZone zone = QTimeZone::utc();
    return zone;
}

QDateTime midnight(QDate day) {
    return QDateTime(day, QTime(0, 0), utc());
}

// Converts to UTC before taking the day, because the day can differ between zones: 23:00 on 15
// December at -05:00 is already 16 December here.
QDate utcDay(const QDateTime& d) {
    return d.toUTC().date();
}

// The month arithmetic of the fiscal functions needs a value from 1 to 12, so anything else counts
// as January.
int fiscalBegin() {
    const int f = CorePrefs().fiscalBegin();
    return f >= 1 && f <= 12 ? f : 1;
}

// Keeps the time of day, so a midnight stays a midnight; UTC has no clock changes that could shift
// it.
QDateTime plusDays(const QDateTime& d, int n) {
    return d.addDays(n);
}
// Drops the time of day. A day that the target month lacks becomes that month's last day; starts
// on the first of a month are never affected.
QDateTime plusMonths(const QDateTime& d, int n) {
    return midnight(utcDay(d).addMonths(n));
}

// Reads one number of at most `width` digits.
bool readNumber(const QString& text, qsizetype& at, int width, int* value) {
    int v = 0, digits = 0;
    while (at < text.size() && digits < width && text[at].unicode() >= '0' && text[at].unicode() <= '9') {
        v = v * 10 + (text[at].unicode() - '0');
        ++at;
        ++digits;
    }
    *value = v;
    return digits > 0;
}

} // namespace

QDateTime DateExt::dateWithDateType(const DateType* date) {
    // The null test must stay first, as the other tests dereference date.
    if (!date || date->IsZero() || date->GetMonth() == 0 || *date < LowDate())
        return DistantPast();
    return date->ToNormalizedNSDate();
}

DateType DateExt::dateTypeWithPossibleNullDate(const QDateTime* date) {
    if (!date || !date->isValid())
        return NullDate();
    return DateType(*date);
}

QDateTime DateExt::systemDate() {
    return GetSystemDate().ToNormalizedNSDate();
}

QDateTime DateExt::currentTime() {
    const DateType today = GetSystemDate();
    return dateWithDateType(&today);
}

QDateTime DateExt::startOfFirstDay() {
    const DateType low = LowDate();
    return dateWithDateType(&low);
}

QDateTime DateExt::dateWithString(const QString& text, const QString& format) {
    // Fields that the format does not name keep these defaults, so "%H:%M" alone gives a time on 1
    // January 1970.
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    qsizetype at = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // An ordinary character, or a lone "%" at the very end of the format, must match the text
        // exactly.
        if (format[i] != u'%' || i + 1 >= format.size()) {
            if (at >= text.size() || text[at] != format[i])
                return QDateTime();
            ++at;
            continue;
        }
        const QChar field = format[++i];
        bool ok = true;
        switch (field.unicode()) {
        case 'Y':
            ok = readNumber(text, at, 4, &year);
            break;
        case 'y': // two digits, in the window of typed years
            ok = readNumber(text, at, 2, &year);
            year = WindowedFullYear(year);
            break;
        case 'm':
            ok = readNumber(text, at, 2, &month);
            break;
        case 'd':
        case 'e':
            ok = readNumber(text, at, 2, &day);
            break;
        case 'H':
            ok = readNumber(text, at, 2, &hour);
            break;
        case 'M':
            ok = readNumber(text, at, 2, &minute);
            break;
        case 'S':
            ok = readNumber(text, at, 2, &second);
            break;
        case '%':
            // The bounds test runs before the read, so at moves on only when a character is there.
            ok = at < text.size() && text[at++] == u'%';
            break;
        default:
            ok = false;
        }
        if (!ok)
            return QDateTime();
    }
    // Text left over after the format is used up makes the whole reading fail.
    if (at != text.size())
        return QDateTime();
    // The digits were only counted so far; ranges are checked here, so 30 February or hour 24 is
    // refused and not carried over.
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t, utc());
}

QDateTime DateExt::dateWithYear(int year, int month, int day, int hour, int minute, int second,
                                const QTimeZone& zone) {
    // The fields are a wall-clock reading in zone, and only the finished instant is turned into
    // UTC. A date that does not exist, such as month 13, gives an invalid result and does not roll
    // into the next year.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone).toUTC();
}

QDateTime DateExt::dateFromTFXMLDate(const QString& textIn) {
    QString text = textIn.trimmed();
    if (!text.contains(u'T')) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? midnight(d) : QDateTime();
    }
    // Brings "+05:30" to "+0530", so one length and one set of positions serve both zone forms: 25
    // characters become 24, with the sign at index 19. Text without a zone does not reach that
    // length and is refused.
    if (text.size() >= 3 && text[text.size() - 3] == u':')
        text.remove(text.size() - 3, 1);
    // yyyy-MM-ddTHH:mm:ss followed by +hhmm or -hhmm.
    if (text.size() != 24 || (text[19] != u'+' && text[19] != u'-'))
        return QDateTime();
    const QDateTime local = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    bool okH = false, okM = false;
    const int hh = text.mid(20, 2).toInt(&okH), mm = text.mid(22, 2).toInt(&okM);
    if (!local.isValid() || !okH || !okM || mm >= 60 || hh > 23)
        return QDateTime();
    // The offset is what local time is ahead of UTC: "+0530" gives 5 * 3600 + 30 * 60 = 19800
    // seconds, so 10:30 in the text becomes 05:00 UTC.
    const int offset = (text[19] == u'-' ? -1 : 1) * (hh * 3600 + mm * 60);
    return QDateTime(local.date(), local.time(), QTimeZone(offset)).toUTC();
}

DateType DateExt::dateType(const QDateTime& date) {
    return DateType(date);
}

QString DateExt::dateTypeString(const QDateTime& date) {
    return DateToNSString(dateType(date));
}

int DateExt::compareWithDateType(const QDateTime& date, const DateType* other) {
    // A null other is compared as the null date.
    return DateCompare(dateType(date), other ? *other : NullDate());
}

int DateExt::year(const QDateTime& date) {
    return dateType(date).GetFullYear();
}

bool DateExt::isNullDate(const QDateTime& date) {
    // An exact comparison with one instant, not a range test: other early dates are not null here,
    // even those that dateWithDateType would turn into the distant past.
    return date == DistantPast();
}

QTimeZone DateExt::timeZone() {
    return utc();
}

QString DateExt::descriptionWithCalendarFormat(const QDateTime& dateIn, const QString& format) {
    const QDateTime date = dateIn.toUTC();
    const QDate d = date.date();
    const QTime t = date.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%" with nothing after it is written as it stands.
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        switch (format[++i].unicode()) {
        case 'Y':
            out += QString::number(d.year());
            break;
        case 'y':
            out += two(d.year() % 100);
            break;
        case 'm':
            out += two(d.month());
            break;
        case 'd':
            out += two(d.day());
            break;
        case 'e':
            out += QString::number(d.day());
            break;
        case 'H':
            out += two(t.hour());
            break;
        case 'I':
            // On the twelve-hour clock both 0 and 12 are written as 12, and 13 as 01.
            out += two(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
            break;
        case 'M':
            out += two(t.minute());
            break;
        case 'S':
            out += two(t.second());
            break;
        case 'p':
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case 'B':
            out += LongMonthName(d.month());
            break;
        case 'b':
            out += ShortMonthName(d.month());
            break;
        case 'A':
            // The C locale keeps day names in English whatever the user's language. Qt's day
            // number, 1 for Monday to 7 for Sunday, is what dayName expects, so the dayOfWeek of
            // this namespace must not be used here.
            out += QLocale::c().dayName(d.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'a':
            out += QLocale::c().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            break;
        case 'j':
            out += QStringLiteral("%1").arg(d.dayOfYear(), 3, 10, QLatin1Char('0'));
            break;
        default:
            // The index already stands on the character after "%", so "%%" writes one "%" and an
            // unknown field writes just its letter.
            out += format[i];
        }
    }
    return out;
}

int DateExt::dayOfMonth(const QDateTime& date) {
    return utcDay(date).day();
}
int DateExt::dayOfWeek(const QDateTime& date) {
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves the other
    // days alone.
    return utcDay(date).dayOfWeek() % 7;
}
int DateExt::monthOfYear(const QDateTime& date) {
    return utcDay(date).month();
}
int DateExt::yearOfCommonEra(const QDateTime& date) {
    return utcDay(date).year();
}
int DateExt::dayOfCommonEra(const QDateTime& date) {
    return int(utcDay(date).toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1);
}

QDateTime DateExt::dateByAddingYears(const QDateTime& date, int years, int months, int days, int hours,
                                     int minutes, int seconds) {
    const QDateTime u = date.toUTC();
    // Months go first and are cut to the month's length, then days are added: 31 January 2023 plus
    // one month and one day is 28 February, then 1 March.
    const QDate d = u.date().addMonths(12 * years + months).addDays(days);
    // The 64-bit products matter, since about 600,000 hours in seconds would no longer fit an int.
    return QDateTime(d, u.time(), utc()).addSecs(qint64(hours) * 3600 + qint64(minutes) * 60 + seconds);
}

void DateExt::yearsMonthsDaysSince(const QDateTime& dateIn, const QDateTime& sinceIn, int* years, int* months,
                                   int* days, int* hours, int* minutes, int* seconds) {
    QDateTime date = dateIn.toUTC(), since = sinceIn.toUTC();
    // The difference is always measured forwards from the earlier instant; the sign is put back on
    // each part at the end.
    const bool backwards = date < since;
    if (backwards)
        std::swap(date, since);
    int totalMonths =
        (date.date().year() - since.date().year()) * 12 + date.date().month() - since.date().month();
    // The month count ignores the day and time, so it can be one too high, never more. From 20
    // January 2010 to 15 March 2011 it is 14, which would reach 20 March, so it drops to 13; the
    // rest is 23 days, giving 1 year, 1 month and 23 days.
    if (dateByAddingYears(since, 0, totalMonths, 0, 0, 0, 0) > date)
        --totalMonths;
    const qint64 rest = dateByAddingYears(since, 0, totalMonths, 0, 0, 0, 0).secsTo(date);
    const int sign = backwards ? -1 : 1;
    // Only years fold into a smaller part: with years null, the 13 months of such a difference are
    // reported whole. Any other null part is just left out, and the parts below it do not grow.
    if (years) {
        *years = sign * (totalMonths / 12);
        if (months)
            *months = sign * (totalMonths % 12);
    } else if (months) {
        *months = sign * totalMonths;
    }
    if (days)
        *days = sign * int(rest / 86400);
    if (hours)
        *hours = sign * int(rest % 86400 / 3600);
    if (minutes)
        *minutes = sign * int(rest % 3600 / 60);
    if (seconds)
        *seconds = sign * int(rest % 60);
}

QDateTime DateExt::dateWithComponentsFromTimeZone(const QDateTime& date, const QTimeZone& a,
                                                  const QTimeZone& b) {
    const QDateTime inA = date.toTimeZone(a);
    // Only the clock reading carries over, so the instant changes: 23:00 read in UTC and rebuilt
    // at -05:00 is 04:00 UTC on the next day.
    return QDateTime(inA.date(), inA.time(), b).toUTC();
}

QDateTime DateExt::convertDateToTimeZone(const QDateTime& date, const QTimeZone& zone) {
    return date.addSecs(zone.offsetFromUtc(QDateTime::currentDateTimeUtc())).toUTC();
}

QString DateExt::tfxmlDateStringWithTime(const QDateTime& date, bool withTime) {
    const QDateTime u = date.toUTC();
    if (!withTime)
        return u.toString(QStringLiteral("yyyy-MM-dd"));
    // The zone can be a fixed text because u is already in UTC. dateFromTFXMLDate reads this form
    // back; fractions of a second are lost.
    return u.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QStringLiteral("+00:00");
}

// ---- Period starts ----

QDateTime DateExt::startOfToday(const QDateTime& date) {
    return midnight(utcDay(date));
}
QDateTime DateExt::startOfTommorrow(const QDateTime& date) {
    return plusDays(startOfToday(date), 1);
}
QDateTime DateExt::startOfYesterday(const QDateTime& date) {
    return plusDays(startOfToday(date), -1);
}
QDateTime DateExt::startOfThisWeek(const QDateTime& date) {
    // Weeks begin on Sunday: a Wednesday has day number 3 and goes back three days.
    return plusDays(startOfToday(date), -dayOfWeek(date));
}
QDateTime DateExt::startOfNextWeek(const QDateTime& date) {
    return plusDays(startOfThisWeek(date), 7);
}
QDateTime DateExt::startOf2ndWeek(const QDateTime& date) {
    return plusDays(startOfThisWeek(date), 14);
}
QDateTime DateExt::startOf4thWeek(const QDateTime& date) {
    return plusDays(startOfThisWeek(date), 28);
}
QDateTime DateExt::startOfLastWeek(const QDateTime& date) {
    return plusDays(startOfThisWeek(date), -7);
}
QDateTime DateExt::startOfDayAfterLastWeekToRelativeDate(const QDateTime& date) {
    // The start of a seven-day span that ends with the date itself: the 10th gives the 4th.
    return plusDays(startOfTommorrow(date), -7);
}

QDateTime DateExt::startOfThisMonth(const QDateTime& date) {
    const QDate d = utcDay(date);
    return midnight(QDate(d.year(), d.month(), 1));
}
QDateTime DateExt::startOfNextMonth(const QDateTime& date) {
    return plusMonths(startOfThisMonth(date), 1);
}
QDateTime DateExt::startOf2ndMonth(const QDateTime& date) {
    return plusMonths(startOfThisMonth(date), 2);
}
QDateTime DateExt::startOfLastMonth(const QDateTime& date) {
    return plusMonths(startOfThisMonth(date), -1);
}
QDateTime DateExt::startOfDayAfterLastMonthToRelativeDate(const QDateTime& date) {
    const QDateTime last = startOfLastMonth(date);
    // Adding the day number to the first of the month lands one day after the matching day: 15
    // March gives 16 February. The limit keeps a long month from running too far: 31 March 2023
    // adds 28 days to 1 February and gives 1 March.
    return plusDays(last, std::min(dayOfMonth(date), utcDay(last).daysInMonth()));
}

int DateExt::currentFiscalQtr(const QDateTime& date) {
    // Adding 12 keeps the difference from going negative before the remainder. With a fiscal year
    // from April, February gives (2 - 4 + 12) % 12 = 10, and 10 / 3 + 1 is quarter 4.
    return ((monthOfYear(date) - fiscalBegin() + 12) % 12) / 3 + 1;
}

QDateTime DateExt::startOfThisFiscalQuarter(const QDateTime& date) {
    // The calendar month in which the quarter begins. For quarter 4 of a year from April, (4 + 12
    // - 4) % 12 + 1 is 1, January.
    const int q = ((fiscalBegin() + 3 * currentFiscalQtr(date) - 4) % 12) + 1;
    const QDate d = utcDay(date);
    // A month smaller than the quarter's first month means the quarter began in the previous year:
    // with a fiscal year from November, January belongs to the quarter of last 1 November.
    return midnight(QDate(d.month() < q ? d.year() - 1 : d.year(), q, 1));
}
QDateTime DateExt::startOfNextFiscalQuarter(const QDateTime& date) {
    return plusMonths(startOfThisFiscalQuarter(date), 3);
}
QDateTime DateExt::startOf2ndFiscalQuarter(const QDateTime& date) {
    return plusMonths(startOfThisFiscalQuarter(date), 6);
}
QDateTime DateExt::startOfLastFiscalQuarter(const QDateTime& date) {
    return plusMonths(startOfThisFiscalQuarter(date), -3);
}
QDateTime DateExt::startOfDayAfterLastFiscalQuarterToRelativeDate(const QDateTime& date) {
    // The month's place within its quarter, 0 to 2; adding 12 covers quarters that run over the
    // new year. With calendar quarters, 31 May gives 1, so the matching month is February, and the
    // limit below leads to 1 March in a common year.
    const int k = (monthOfYear(date) - monthOfYear(startOfThisFiscalQuarter(date)) + 12) % 12;
    const QDateTime r = plusMonths(startOfLastFiscalQuarter(date), k);
    return plusDays(r, std::min(dayOfMonth(date), utcDay(r).daysInMonth()));
}
QDateTime DateExt::startOfThisFiscalYear(const QDateTime& date) {
    // Goes back three months for each quarter already completed: nothing in quarter 1, nine months
    // in quarter 4.
    return plusMonths(startOfThisFiscalQuarter(date), 3 - 3 * currentFiscalQtr(date));
}
QDateTime DateExt::startOfNextFiscalYear(const QDateTime& date) {
    return plusMonths(startOfThisFiscalYear(date), 12);
}
QDateTime DateExt::startOf2ndFiscalYear(const QDateTime& date) {
    return plusMonths(startOfThisFiscalYear(date), 24);
}
QDateTime DateExt::startOfLastFiscalYear(const QDateTime& date) {
    return plusMonths(startOfThisFiscalYear(date), -12);
}
QDateTime DateExt::startOfDayAfterLastFiscalYearToRelativeDate(const QDateTime& date) {
    // Counts twelve months back from the day after the date, without using the first fiscal month:
    // 15 June 2024 gives 16 June 2023.
    return plusMonths(startOfTommorrow(date), -12);
}

// ---- Formatters ----

TFDateFormatter::TFDateFormatter()
    : m_format(IsAmericanDate ? QStringLiteral("MM/dd/yy") : QStringLiteral("dd/MM/yy")) {}

QString TFDateFormatter::stringForObjectValue(const QVariant& value) const {
    // The exact type is required, because a QVariant holding a string can also convert to a
    // QDateTime.
    if (!value.canConvert<QDateTime>() || value.typeId() != QMetaType::QDateTime)
        return QString();
    return value.toDateTime().toUTC().toString(m_format);
}

bool TFDateFormatter::getObjectValue(QVariant* value, const QString& text, QString* error) const {
    QDateTime d = QDateTime::fromString(text, m_format);
    if (!d.isValid()) {
        if (error)
            *error = AppServices::localizedString(QStringLiteral("Invalid date"));
        return false;
    }
    // Text without a zone is read as local time. The same date and time are relabelled as UTC and
    // not converted, which could move the typed day.
    d = QDateTime(d.date(), d.time(), QTimeZone::utc());
    // Qt puts a two-digit year in the 1900s, so only its last two digits are kept and the century
    // is chosen again by WindowedFullYear. A format with "yyyy" keeps the year as typed.
    if (!m_format.contains(QLatin1String("yyyy"))) {
        const QDate typed = d.date();
        const QDate windowed(WindowedFullYear(typed.year() % 100), typed.month(), typed.day());
        // Changing the century can remove the day, since 29 February does not exist in every year,
        // so validity is tested again.
        if (!windowed.isValid()) {
            if (error)
                *error = AppServices::localizedString(QStringLiteral("Invalid date"));
            return false;
        }
        d = QDateTime(windowed, d.time(), QTimeZone::utc());
    }
    if (value)
        *value = d;
    return true;
}

bool TFDateFormatter::isPartialStringValid(const QString&, QString*, QString*) const {
    return true;
}

QString EmptyDateFormatter::stringForObjectValue(const QVariant& value) const {
    if (value.typeId() != QMetaType::QDateTime)
        return QString();
    const QDateTime d = value.toDateTime();
    if (!d.isValid() || DateExt::isNullDate(d) || d.toUTC().date().year() < 1930)
        return QString();
    return TFDateFormatter::stringForObjectValue(value);
}

bool EmptyDateFormatter::getObjectValue(QVariant* value, const QString& text, QString* error) const {
    if (text.isEmpty()) {
        if (value)
            *value = DistantPast();
        return true;
    }
    DateType date;
    // The core's parser decides the field order here; the format set by setDateFormat affects only
    // how this class shows a date.
    if (!StringToDate(date, text.toStdString().c_str(), false)) {
        if (error)
            *error = AppServices::localizedString(QStringLiteral("Invalid date"));
        return false;
    }
    // The instant comes from the parsed date, so the field order of the text is read only once.
    if (value)
        *value = DateExt::dateWithDateType(&date);
    return true;
}

bool EmptyDateFormatter::isPartialStringValid(const QString& partial, QString* newString, QString*) const {
    const QStringList parts = partial.split(u'/');
    // Returns false so that a caller can refuse the edit and offer its replacement in one step.
    // Without newString the edit is just refused.
    auto offer = [&](const QString& replacement) {
        if (newString)
            *newString = replacement;
        return false;
    };
    switch (parts.size()) {
    case 1:
        if (partial.size() < 2)
            return true;
        // A second character completes the first field: "12" becomes "12/". If a third arrives
        // without a slash, its place is taken by one, so "123" also becomes "12/".
        if (partial.size() == 2)
            return offer(partial + u'/');
        return offer(partial.left(partial.size() - 1) + u'/');
    case 2:
        if (parts[1].size() < 2)
            return true;
        // Closes the second field in the same way and drops extra characters: "12/31" becomes
        // "12/31/" and "12/345" becomes "12/34/".
        return offer(parts[0] + u'/' + parts[1].left(2) + u'/');
    case 3:
        // The year takes at most two characters; a third is refused with no replacement offered.
        return parts[2].size() <= 2;
    default:
        // Text with more than two slashes is let through here and judged by getObjectValue.
        return true;
    }
}
