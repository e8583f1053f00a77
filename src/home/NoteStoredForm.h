#pragma once

// The stored form of a general note of the snapshot's note pad: the day it was last saved, a marker and
// its text; and the line a general note becomes when it is appended to a name's note. Notes come from the
// company file: a date part that does not read gives no date, and nothing is read past a note's end.

#include <QDate>
#include <QString>

#include <optional>

namespace home {

// The tab, the 19-character marker and the tab between a general note's date and its text.
inline const QString kNoteSeparator = QStringLiteral("\t//!#$%^&*_*&^%$#!//\t");

// The stored form of the text stamped with the day: a text already stamped loses its old date.
QString EncodeNoteString(const QString& text, const QDate& today);
// The date ("MM/dd/yyyy", empty when none) and the text of a stored note; a note that does not split in
// exactly two at the marker is all text without a date.
struct DecodedNote {
    QString dateText;
    QString text;
};
DecodedNote DecodeNoteString(const QString& stored);
std::optional<QDate> NoteDate(const QString& stored);
// The name's note after a general note of that date and text is appended to it.
QString AssignedNoteText(const QString& nameNote, const QString& dateText, const QString& text);

} // namespace home
