/*
 * Converts a general note between its single stored string and its date and text. Encoding and
 * reading share one split at the marker, so a string counts as stamped when the marker occurs
 * exactly once. The date part is parsed separately, and a failure there costs the date but not the
 * text. Nothing is kept between calls; the caller supplies today's date.
 */
#include "home/NoteStoredForm.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace home {

namespace {

// The note's two pieces at the marker, or none when it does not split in exactly two.
std::optional<std::pair<QString, QString>> splitNote(const QString& stored) {
    const qsizetype at = stored.indexOf(kNoteSeparator);
    // The second search starts past the first marker; a second hit makes the whole string count as
    // unstamped.
    if (at < 0 || stored.indexOf(kNoteSeparator, at + kNoteSeparator.size()) >= 0)
        return std::nullopt;
    return std::make_pair(stored.left(at), stored.mid(at + kNoteSeparator.size()));
}

// "yyyy-MM-dd HH:mm:ss ±hhmm" as the day it names in UTC.
std::optional<QDate> parseStamp(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2}) ([+-])(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    const int offset = (m.captured(8).toInt() * 60 + m.captured(9).toInt()) * 60;
    if (!day.isValid() || !time.isValid() || offset > 18 * 3600)
        return std::nullopt;
    // The offset can move the day: "2024-03-01 23:30:00 -0500" is 04:30 UTC on March 2, so March 2
    // is returned.
    const QDateTime at(day, time, QTimeZone(m.captured(7) == u"-" ? -offset : offset));
    return at.isValid() ? std::optional<QDate>(at.toUTC().date()) : std::nullopt;
}

} // namespace

QString EncodeNoteString(const QString& text, const QDate& today) {
    QString t = text;
    // Whatever precedes a single marker is dropped, readable as a date or not, so repeated saves
    // do not pile up stamps.
    if (const auto pieces = splitNote(text))
        t = pieces->second;
    return today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00 +0000") + kNoteSeparator +
           t;
}

DecodedNote DecodeNoteString(const QString& stored) {
    const auto pieces = splitNote(stored);
    if (!pieces)
        return {QString(), stored};
    const std::optional<QDate> day = parseStamp(pieces->first);
    return {day ? day->toString(QStringLiteral("MM/dd/yyyy")) : QString(), pieces->second};
}

std::optional<QDate> NoteDate(const QString& stored) {
    const auto pieces = splitNote(stored);
    return pieces ? parseStamp(pieces->first) : std::nullopt;
}

QString AssignedNoteText(const QString& nameNote, const QString& dateText, const QString& text) {
    const QString line = dateText + QStringLiteral(":  ") + text;
    return nameNote.isEmpty() ? line : nameNote + QStringLiteral("\n\n") + line;
}

} // namespace home
