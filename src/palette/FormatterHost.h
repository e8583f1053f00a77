#pragma once

// What the text formatters ask of the program that loads them, set once at start-up: the beep of a
// refusal, the lookup of a message's localised text and the place a message shows. Unset, a refusal is
// silent, a message reads as written and shows nowhere. The library also carries the line splitter it
// needs, so a host without one works the same.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace palette {

struct FormatterHost {
    std::function<void()> beep;
    // The host's localised text of an English message, the English text as key.
    std::function<QString(const QString&)> localize;
    // Shows a message at the field (the object the check ran for; may be null).
    std::function<void(QObject* field, const QString& message)> showMessage;
};

void setFormatterHost(FormatterHost host);
const FormatterHost& formatterHost();

void hostBeep();
QString hostLocalized(const QString& english);
void hostShowMessage(QObject* field, const QString& message);

// The lines of a text without their line ends: a line feed, a carriage return, both together, next line
// (U+0085) and the line and paragraph separators each end one. An empty text has no lines; a text that
// ends in a line end has a last, empty line.
QStringList componentsSeparatedByLineSeparators(const QString& text);

// Characters are code points: a surrogate pair counts once and is never cut through; a lone surrogate
// counts as one character and is kept as it is.
qsizetype characterCount(const QString& text);
// The first `count` characters of the text (all of it when it has no more).
QString firstCharacters(const QString& text, qsizetype count);

} // namespace palette
