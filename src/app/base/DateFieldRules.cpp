/*
 * Turns typed date text into dates and back, and moves a date by single keys. Reading has two
 * stages: the formatter tries the text as typed, and only if that gives no usable date is the text
 * completed by InsertSlashes and tried again. The shortcut keys and the end of editing both follow
 * this order, while the warning looks at the completed text directly. The formatter answers empty
 * text with the null date, which the functions built on it treat as no date.
 */
#include "app/base/DateFieldRules.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

#include "core/values/DateText.h"

namespace {

// Also true for empty text, so the caller handles that first. Digits of other scripts do not
// count.
bool AllDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<DateType> Legal(int month, int day, int fullYear) {
    const DateType date(day, month, fullYear - 1900);
    // Years are held as offsets from 1900, so 2024 becomes 124. The month's range is tested first,
    // so DaysInMonth is asked only about months 1 to 12.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, fullYear - 1900) ||
        !LegalDate(date, false))
        return std::nullopt;
    return date;
}

// Completes text of at most ten ASCII characters; none for longer or non-ASCII text.
std::optional<QString> Completed(const QString& text) {
    // A zero character is refused because it would end the C string early.
    if (text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 128; }))
        return std::nullopt;
    // InsertSlashes edits the buffer in place, so it is larger than the ten characters copied and
    // starts zeroed to terminate them.
    char buffer[32] = {};
    const QByteArray latin = text.toLatin1();
    std::memcpy(buffer, latin.constData(), size_t(latin.size()));
    InsertSlashes(buffer, 0);
    return QString::fromLatin1(buffer);
}

} // namespace

QString TFShortDateFormatter::stringForDate(DateType date) const {
    return date.IsZero() ? QString() : DateToNSString(date);
}

std::optional<DateType> TFShortDateFormatter::dateForString(const QString& text, QString* error) const {
    auto failed = [&](const QString& why) -> std::optional<DateType> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // This is a success, not a failure: callers that need a real date must test IsZero as well.
    if (text.isEmpty())
        return NullDate();
    if (!AllDigits(text)) {
        // Only digits and date separators: the reader below would pass over words after a date.
        const bool dateLike = std::all_of(text.begin(), text.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u'/' || c == u'-' || c == u'.';
        });
        DateType date;
        if (!dateLike || !StringToDate(date, text.toLatin1().constData(), false) || date.IsZero() ||
            !LegalDate(date, false))
            return failed(QStringLiteral("not a date"));
        return date;
    }
    if (text.size() != 6 && text.size() != 4)
        return failed(QStringLiteral("insufficient digits in date"));
    // With the month first, "0312" gives 12 March of this year; with the day first, 3 December. In
    // "031224" the last pair, 24, goes through WindowedFullYear.
    const int a = text.mid(0, 2).toInt(), b = text.mid(2, 2).toInt();
    const int year =
        text.size() == 6 ? WindowedFullYear(text.mid(4, 2).toInt()) : GetSystemDate().GetFullYear();
    const bool monthFirst = IsMonthFirstShortDate();
    const auto date = Legal(monthFirst ? a : b, monthFirst ? b : a, year);
    return date ? date : failed(QStringLiteral("not a date"));
}

std::optional<DateType> ReadDateFieldText(const QString& text, const TFShortDateFormatter& formatter) {
    if (!text.isEmpty())
        if (const auto date = formatter.dateForString(text); date && !date->IsZero())
            return date;
    // Empty text comes straight here, so it can still become a date by completion.
    const auto completed = Completed(text);
    if (!completed || completed->isEmpty())
        return std::nullopt;
    const auto date = formatter.dateForString(*completed);
    return date && !date->IsZero() ? date : std::nullopt;
}

std::optional<DateType> DateForShortcutKey(const QString& key, const QString& currentText,
                                           const TFShortDateFormatter& formatter) {
    if (key.size() != 1)
        return std::nullopt;
    const QChar k = key.at(0).toUpper();
    // Answered before the text is read, so this key works even when the field holds no date.
    if (k == u'T')
        return GetSystemDate();
    static const QString kKeys = QStringLiteral("+=-YRMHWK[];'");
    if (!kKeys.contains(k))
        return std::nullopt;
    auto read = ReadDateFieldText(currentText, formatter);
    if (!read)
        return std::nullopt;
    DateType d = *read;
    switch (k.unicode()) {
    case u'+':
    case u'=':
        IncDate(d);
        break;
    case u'-':
        DecDate(d);
        break;
    case u'Y':
        // The first press goes to 1 January of the same year, the next to the year before: 15
        // March 2024, 1 January 2024, 1 January 2023. At kLowDateYear the date stays.
        if (d.GetMonth() == 1 && d.GetDay() == 1) {
            if (d.GetYear() > kLowDateYear)
                d = DateType(1, 1, d.GetYear() - 1);
        } else {
            d = DateType(1, 1, d.GetYear());
        }
        break;
    case u'R':
        // The mirror of the case above, with 31 December and kHighDateYear as the limit.
        if (d.GetMonth() == 12 && d.GetDay() == 31) {
            if (d.GetYear() < kHighDateYear)
                d = DateType(31, 12, d.GetYear() + 1);
        } else {
            d = DateType(31, 12, d.GetYear());
        }
        break;
    case u'M':
        d = PrevMonth(d);
        break;
    case u'H':
        d = NextMonth(d);
        break;
    case u'W':
        d = PrevWeek(d);
        break;
    case u'K':
        d = NextWeek(d);
        break;
    case u'[':
        SameDayLastWeek(d);
        break;
    case u']':
        SameDayNextWeek(d);
        break;
    case u';':
        SameDayLastMonth(d);
        break;
    case u'\'':
        SameDayNextMonth(d);
        break;
    default:
        return std::nullopt;
    }
    return d;
}

std::optional<QString> DateFieldEndEditingText(const QString& text, const TFShortDateFormatter& formatter) {
    if (text.isEmpty())
        return formatter.stringForDate(GetSystemDate());
    // Text that already reads is returned exactly as typed, not reformatted.
    if (const auto date = formatter.dateForString(text); date && !date->IsZero())
        return text;
    if (const auto completed = Completed(text)) {
        if (const auto date = formatter.dateForString(*completed); date && !date->IsZero())
            return *completed;
    }
    return std::nullopt;
}

QString DateFieldWarning(const QString& text) {
    return DateTextWarning(Completed(text).value_or(text).toLatin1().constData());
}
