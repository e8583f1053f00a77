#pragma once

// The rules of the date field without its widget: short-date text and dates both ways, the one-key date
// moves and the check at the end of editing.

#include <QString>

#include <optional>

#include "core/base/DateType.h"

// Dates as short-date text ("MM/dd/yy", or "dd/MM/yy" when the system shows the day first).
class TFShortDateFormatter {
public:
    // "" for the null date.
    QString stringForDate(DateType date) const;
    // "" gives the null date. Text with anything but digits is read as short-date text; six digits are
    // day, month and a two-digit year in the system's order, four digits day and month of this year. Years
    // of two digits follow the program's window (WindowedFullYear). Anything else
    // gives no date with the error ("insufficient digits in date" for a wrong count of digits).
    std::optional<DateType> dateForString(const QString& text, QString* error = nullptr) const;
};

// The field's own reading of its text: the formatter's, except that empty text is no date; text of at
// most ten ASCII characters that does not read is completed (missing parts from today, empty text as
// today) and read again.
std::optional<DateType> ReadDateFieldText(const QString& text, const TFShortDateFormatter& formatter);

// The date a one-character key moves the field's text to: "t" today; "+"/"=", "-", "Y", "R", "M", "H",
// "W", "K", "[", "]", ";", "'" the moves of the current date (keys compare case-insensitively). None
// when the key is no shortcut or the text is not a date.
std::optional<DateType> DateForShortcutKey(const QString& key, const QString& currentText,
                                           const TFShortDateFormatter& formatter);

// The end of editing: the text the field ends with (empty text becomes today, text that completes to a
// date becomes the completed text), or none when editing may not end.
std::optional<QString> DateFieldEndEditingText(const QString& text, const TFShortDateFormatter& formatter);
// The warning for typed text that gives no date, read as completed.
QString DateFieldWarning(const QString& text);
