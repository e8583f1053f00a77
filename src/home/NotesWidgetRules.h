#pragma once

// The snapshot's note pad: the stored form of a general note (its date, a marker and its text), the rows
// of its table (general notes and the names with their notes) under the view filters and the names the
// current user may see, and the writes of the widget: save, delete and assign a general note. Every
// write acts on note pad entries only, is checked again against the user's rights, and commits whole or
// is rolled back.

#include "home/NoteStoredForm.h"
#include "store/Context.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace home {

enum class NotesFilter { General = 0, Customer = 1, Vendor = 2, Employee = 3, OtherName = 4 };
QStringList NotesFilterNames();
// The name kinds a filter and the assignment's kind buttons stand for (customers include kind 4).
QSet<int> NameTypesOf(NotesFilter filter);
// The name kinds the current user may see: all for an administrator, else by the roles held.
QSet<int> NameTypesForCurrentUser();

struct NoteRow {
    store::ObjectId id; // the note pad entry or the name
    bool isName = false;
    int type = -100;       // the name's kind; -100 for a note pad entry
    int32_t recNum = 0;    // the name's record number
    QString displayedData; // the note's text, or the name's full name
    std::optional<QDate> date;
    bool hasNote = false; // a name with a note pad entry
};

// The rows of the filter: general notes (entries without a name) or the names of its kinds that the user
// may see, not deleted; ordered by their text, case-insensitively.
std::vector<NoteRow> NoteRows(store::Context& context, NotesFilter filter, store::Error* error = nullptr);

// The names offered for assignment: of the kinds, seen by the user, not deleted; (id, full name) by name.
std::vector<std::pair<store::ObjectId, QString>> AssignableNames(store::Context& context,
                                                                 const QSet<int>& types);

// The writes. Each answers false with the error when nothing was kept (the context is rolled back to
// where it was before the call).
// Saves the text as the entry's note (a new entry when id is null); the entry's id through `saved`.
bool SaveGeneralNote(store::Context& context, const store::ObjectId& id, const QString& text,
                     const QDate& today, store::ObjectId* saved, QString* error);
// Deletes a general note; anything else (a name, a name's own note) is refused.
bool DeleteGeneralNote(store::Context& context, const store::ObjectId& id, QString* error);
// Appends the general note to the name's note (the name's old note pad entry goes, the general note becomes
// the name's); the name must be of the kinds and one the current user may see.
bool AssignGeneralNote(store::Context& context, const store::ObjectId& noteId, const store::ObjectId& nameId,
                       const QSet<int>& types, const QDate& today, QString* error);

} // namespace home
