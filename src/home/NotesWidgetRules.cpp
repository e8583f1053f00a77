/*
 * Lists the notes or names of one category and saves, deletes or assigns a general note. Listing
 * reads plain rows, filters them and sorts them by label. Writing loads the object again, checks
 * that it still qualifies, changes it and saves, rolling the context back when the save fails. A
 * general note is a pad with no name attached. Name types are limited by the current user's roles
 * both when names are listed and again when a note is assigned.
 */
#include "home/NotesWidgetRules.h"

#include "core/base/AppServices.h"
#include "store/FetchedRow.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QHash>

#include <algorithm>

namespace home {

namespace {

const QString kNotePads = QStringLiteral("notePads");
const QString kNames = QStringLiteral("names");

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

struct NameFacts {
    store::ObjectId parent;
    QString name;
    int type = 0;
    int32_t recNum = 0;
    bool deleted = false;
    bool hasNote = false;
};

// Reads names without filtering, deleted ones and other types included, because a path may run
// through a parent that the caller leaves out of its list. The column numbers in the callback
// follow the order of propertiesToFetch, so the two must change together.
QHash<store::ObjectId, NameFacts> readNames(store::Context& context, store::Error* error) {
    store::FetchRequest request(kNames);
    request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("parentMO"),
                                 QStringLiteral("name"),     QStringLiteral("type"),
                                 QStringLiteral("recNum"),   QStringLiteral("tfdeleted"),
                                 QStringLiteral("notePad")};
    QHash<store::ObjectId, NameFacts> names;
    store::fetchRows(
        context, request,
        [&](const store::FetchedRow& row) {
            names.insert(row.objectId(0),
                         NameFacts{row.objectId(1), row.text(2), int(row.integer(3)), int32_t(row.integer(4)),
                                   row.integer(5) != 0, !row.objectId(6).isNull()});
        },
        error);
    return names;
}

QString pathNameOf(const QHash<store::ObjectId, NameFacts>& names, store::ObjectId id) {
    QStringList parts;
    // The bound ends the walk when parent links form a loop; a path without repeats cannot be
    // longer than the number of names, so none is cut short. A parent missing from the map ends
    // the path there. "Kitchen" under "Smith" gives "Smith:Kitchen".
    for (int depth = 0; depth <= names.size(); ++depth) {
        const auto n = names.constFind(id);
        if (n == names.constEnd())
            break;
        parts.prepend(n->name);
        id = n->parent;
        if (id.isNull())
            break;
    }
    return parts.join(u':');
}

// Tests the loaded object, since the name may have been deleted or the user's rights changed after
// the list was built. The type must be in the caller's set and in the current user's.
bool mayUseName(const store::ObjectPtr& name, const QSet<int>& types) {
    if (!name || name->entity().name != kNames || name->value(u"tfdeleted").toBool())
        return false;
    const int type = name->value(u"type").toInt();
    return types.contains(type) && NameTypesForCurrentUser().contains(type);
}

bool saveOrRollBack(store::Context& context, QString* error) {
    store::Error e;
    if (context.save(&e))
        return true;
    // Without the rollback the failed change would stay pending in the context and go out with a
    // later save.
    context.rollback();
    if (error)
        *error = e.description();
    return false;
}

// Gives null for a null id, an object that is gone or of another entity, and a pad that belongs to
// a name, so a name's own note cannot be changed through the general note functions.
store::ObjectPtr generalNote(store::Context& context, const store::ObjectId& id) {
    if (id.isNull())
        return nullptr;
    store::ObjectPtr pad = context.existingObject(id);
    if (!pad || pad->entity().name != kNotePads || pad->toOne(u"nameMO"))
        return nullptr;
    return pad;
}

} // namespace

QStringList NotesFilterNames() {
    return {loc("General Notes"), loc("Customer Notes"), loc("Vendor Notes"), loc("Employee Notes"),
            loc("Other Name Notes")};
}

QSet<int> NameTypesOf(NotesFilter filter) {
    switch (filter) {
    case NotesFilter::Customer:
        return {0, 4};
    case NotesFilter::Vendor:
        return {1};
    case NotesFilter::Employee:
        return {2};
    case NotesFilter::OtherName:
        return {3};
    case NotesFilter::General:
        break;
    }
    return {};
}

QSet<int> NameTypesForCurrentUser() {
    UsersMgr& users = UsersMgr::sharedInstance();
    const std::shared_ptr<TFUserMO> user = users.currentUser();
    // Types 3 and 4 come only from this branch. A user who is not an administrator and holds just
    // kARUserRoleType gets {0}, so the Customer filter's {0, 4} shrinks to {0}.
    if (!user || user->isAdmin)
        return {0, 1, 2, 3, 4};
    QSet<int> types;
    if (users.checkCurrentUserForRole(kARUserRoleType))
        types.insert(0);
    if (users.checkCurrentUserForRole(kAPRoleType))
        types.insert(1);
    if (users.checkCurrentUserForRole(kPayrollRoleType))
        types.insert(2);
    return types;
}

std::vector<NoteRow> NoteRows(store::Context& context, NotesFilter filter, store::Error* error) {
    std::vector<NoteRow> rows;
    if (filter == NotesFilter::General) {
        store::FetchRequest request(kNotePads, store::Predicate::format(QStringLiteral("nameMO == nil")));
        request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("note")};
        store::fetchRows(
            context, request,
            [&](const store::FetchedRow& row) {
                NoteRow r;
                r.id = row.objectId(0);
                const QString note = row.text(1);
                // A note whose stamp does not read still gets a row, without a date.
                r.displayedData = DecodeNoteString(note).text;
                r.date = NoteDate(note);
                rows.push_back(std::move(r));
            },
            error);
    } else {
        // When the filter and the user's rights share no type, the list comes out empty.
        const QSet<int> types = NameTypesOf(filter) & NameTypesForCurrentUser();
        const QHash<store::ObjectId, NameFacts> names = readNames(context, error);
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (it->deleted || !types.contains(it->type))
                continue;
            NoteRow r;
            r.id = it.key();
            r.isName = true;
            r.type = it->type;
            r.recNum = it->recNum;
            r.displayedData = pathNameOf(names, it.key());
            r.hasNote = it->hasNote;
            rows.push_back(std::move(r));
        }
    }
    // Equal labels are ordered by id; the names come out of a hash in arbitrary order, so ties
    // would otherwise shift between calls.
    std::sort(rows.begin(), rows.end(), [](const NoteRow& a, const NoteRow& b) {
        const int c = QString::compare(a.displayedData, b.displayedData, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    return rows;
}

std::vector<std::pair<store::ObjectId, QString>> AssignableNames(store::Context& context,
                                                                 const QSet<int>& types) {
    const QSet<int> allowed = types & NameTypesForCurrentUser();
    const QHash<store::ObjectId, NameFacts> names = readNames(context, nullptr);
    std::vector<std::pair<store::ObjectId, QString>> out;
    for (auto it = names.begin(); it != names.end(); ++it)
        if (!it->deleted && allowed.contains(it->type))
            out.emplace_back(it.key(), pathNameOf(names, it.key()));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const int c = QString::compare(a.second, b.second, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    return out;
}

bool SaveGeneralNote(store::Context& context, const store::ObjectId& id, const QString& text,
                     const QDate& today, store::ObjectId* saved, QString* error) {
    // A null id makes a new note; any other id must still be that of a general note.
    store::ObjectPtr pad = id.isNull() ? context.insert(kNotePads) : generalNote(context, id);
    if (!pad) {
        if (error)
            *error = loc("The note is no longer a general note.");
        return false;
    }
    pad->setValue(u"note", EncodeNoteString(text, today));
    if (!saveOrRollBack(context, error))
        return false;
    // Set only after the save succeeded, so a failure leaves the caller's id as it was.
    if (saved)
        *saved = pad->objectId();
    return true;
}

// The error text is filled only when the save fails; an id that is not a general note just returns
// false.
bool DeleteGeneralNote(store::Context& context, const store::ObjectId& id, QString* error) {
    store::ObjectPtr pad = generalNote(context, id);
    if (!pad)
        return false;
    context.deleteObject(pad);
    return saveOrRollBack(context, error);
}

bool AssignGeneralNote(store::Context& context, const store::ObjectId& noteId, const store::ObjectId& nameId,
                       const QSet<int>& types, const QDate& today, QString* error) {
    store::ObjectPtr pad = generalNote(context, noteId);
    store::ObjectPtr name = nameId.isNull() ? nullptr : context.existingObject(nameId);
    // Both objects are checked before anything is changed, so a refusal leaves nothing to roll
    // back.
    if (!pad || !mayUseName(name, types)) {
        if (error)
            *error = loc("You do not have access to this name.");
        return false;
    }
    // Encoding first replaces the note's own stamp, so the appended line carries the day of
    // assignment. On March 5, 2024, "Call back" added to "Net 30" gives "Net 30", a blank line,
    // then "03/05/2024:  Call back".
    const DecodedNote note = DecodeNoteString(EncodeNoteString(pad->value(u"note").toString(), today));
    store::ObjectPtr old = name->toOne(u"notePad");
    const QString before = old ? old->value(u"note").toString() : QString();
    pad->setValue(u"note", AssignedNoteText(before, note.dateText, note.text));
    // The general note's pad takes the old pad's place on the name. The old text was already
    // merged into it above, so deleting the old pad loses no text.
    if (old)
        context.deleteObject(old);
    name->setToOne(u"notePad", pad);
    // One save covers the merged text, the deletion and the new link, so they are stored or rolled
    // back together.
    return saveOrRollBack(context, error);
}

} // namespace home
