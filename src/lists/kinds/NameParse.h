#pragma once

// People's names typed into one field and kept in four: splitting a display name into first name, middle
// initial and last name, joining the parts back in natural or last-name-first order, and initials, unique
// among employees. Lengths are UTF-8 bytes; cuts fall only between characters.

#include "records/ListTextLimits.h"

#include <QSet>
#include <QString>

#include <cstdint>

class EdListConnection;
class Name;
struct NEdit;

// The record's widths, counted here in UTF-8 bytes, so that a cut name is within them in characters too.
inline constexpr int kNameFirstBytes = listlimits::kNameFirst;
inline constexpr int kNameMiddleBytes = listlimits::kNameMiddle;
inline constexpr int kNameLastBytes = listlimits::kNameLast;
inline constexpr int kNameDisplayBytes = listlimits::kName;
// A name longer than this is cut before it is split.
inline constexpr int kNameSplitBytes = 209;
// The longest display name an employee can be given from typed text.
inline constexpr int kNameEmployeeBytes = 38;

// The number of UTF-8 bytes of a text.
int NameByteLength(const QString& text);

struct NameParts {
    QString first;
    QString middle;
    QString last;
    bool operator==(const NameParts&) const = default;
};

// Splits a display name into its parts (each cut to its width).
NameParts NameSplit(const QString& text);
void NameSplit(const QString& text, QString* first, QString* middle, QString* last);
// The display name of the parts, at most 41 bytes; lastFirst: "Last, First M".
QString NameMerge(const QString& first, const QString& middle, const QString& last, bool lastFirst);
// Up to three initials of a text: its first character unless a blank, then each character after a blank.
// Answers their count.
int NameGetInitials(const QString& text, QString* out);

// Initials that are not in the taken set (upper-cased): the candidate itself, else its base (the
// candidate, or its first and third letters when it has more than two) alone or followed by 2 .. 8; the
// base when all of those are taken.
QString NameUniqueInitialsFor(const QString& candidate, const QSet<QString>& taken);
// The candidate initials of a name: the first letters of its first name, middle initial and last name.
QString NameCandidateInitials(const QString& first, const QString& middle, const QString& last);
// Gives the record initials from its parts, changed where needed to ones not taken; the new initials
// (upper-cased) join the set.
void NameSetUniqueInitials(Name& record, QSet<QString>& taken);
// Splits the record's display name into its three parts.
void NameAdaptName(Name& record);

// The upper-cased initials of every stored employee that is not deleted; none when they cannot be read.
QSet<QString> NameTakenEmployeeInitials(EdListConnection* connection);
// Sets the buffer's initials to ones no stored employee has.
void ListSplitNameGetInitials(EdListConnection* connection, NEdit& edit);

// Rebuilds every employee's display name in the preferred order in one store transaction. False when a
// write or the commit failed (nothing is kept then).
bool EmpNameRemerge(EdListConnection* connection);
