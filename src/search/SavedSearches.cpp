/*
 * Moves searches between plain values and rows of the company file, each row tied to its owner
 * through userMO. Reads go through rowsOfUser and copy the values out, so nothing returned depends
 * on the context that fetched it. Writes that need an owner get the row from userRow in the same
 * context, and every write ends in saveContext, which rolls back on failure. The list of recent
 * searches is changed in memory by RecordRecentSearch and reaches the file only through
 * storeRecents.
 */
#include "search/SavedSearches.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/Store.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>
#include <QDebug>

namespace search {

namespace {

const QString kSaved = QStringLiteral("search");
const QString kRecent = QStringLiteral("recentSearch");
// Written into each archive and compared when it is read back: with another value here, the recent
// searches already stored would be refused.
const QString kRecentType = QStringLiteral("kRecentSearchType");
const QString kRecentImage = QStringLiteral("recent_searches_icon.png");

// An absent rule agrees with any other, so agreement does not carry over: two entries with
// different rules do not agree with each other, yet both agree with an entry that has none.
bool sameRule(const std::optional<RulePredicate>& a, const std::optional<RulePredicate>& b) {
    return !a || !b || a->text() == b->text();
}

// The user's row, found by the user's UUID; made in the context (to be saved with the rest) when the
// file keeps none for the user, as a company without user accounts does.
store::ObjectPtr userRow(store::Context& c, const TFUserMO& user, QString* error) {
    // Without this check the code below would look for a row with an empty UUID, and insert one if
    // there were none.
    if (user.userUUID.isEmpty()) {
        *error = QStringLiteral("There is no current user to keep the searches of.");
        return nullptr;
    }
    store::FetchRequest r(cUsersTableID,
                          store::Predicate::format(QStringLiteral("userUUID == %@"), {user.userUUID}));
    r.limit = 1;
    store::Error e;
    const auto found = c.fetch(r, &e);
    // A failed fetch must not pass for an empty one, or the insert below could give the user a
    // second row.
    if (e.isSet()) {
        *error = e.description();
        return nullptr;
    }
    if (!found.empty())
        return found.front();
    store::ObjectPtr made = c.insert(cUsersTableID);
    made->setValue(u"userUUID", user.userUUID);
    if (user.userID)
        made->setValue(u"userID", *user.userID);
    return made;
}

bool saveContext(store::Context& c, QString* error) {
    // The first call returns the hook and the second runs it; the test in between is needed
    // because calling an empty std::function throws.
    if (const QString injected = SearchSaveFailureForTests() ? SearchSaveFailureForTests()() : QString();
        !injected.isEmpty()) {
        *error = injected;
        c.rollback();
        return false;
    }
    store::Error e;
    if (c.save(&e))
        return true;
    *error = e.description();
    c.rollback();
    return false;
}

std::vector<store::ObjectPtr> rowsOfUser(store::Context& c, const QString& entity, const TFUserMO& user) {
    store::FetchRequest r(entity,
                          store::Predicate::format(QStringLiteral("userMO.userUUID == %@"), {user.userUUID}));
    // Ascending by date: savedSearches returns this order as it is, and recentSearches walks it
    // from the end.
    r.sort = {{QStringLiteral("date"), true, QString()}};
    store::Error e;
    auto rows = c.fetch(r, &e);
    if (e.isSet())
        qWarning().noquote() << "search: the" << entity << "rows could not be read:" << e.description();
    return rows;
}

} // namespace

// Returned by reference so that a test can assign the hook; it then stays in force for the whole
// process until it is assigned again.
std::function<QString()>& SearchSaveFailureForTests() {
    static std::function<QString()> hook;
    return hook;
}

void RecordRecentSearch(QList<RecentSearch>& recents, const QString& text,
                        const std::optional<RulePredicate>& rule, const QDateTime& now) {
    // An empty rule is kept as none, so it agrees with any rule in the comparison below.
    RecentSearch made{text, rule && !rule->isEmpty() ? rule : std::nullopt, now};
    for (RecentSearch& r : recents)
        if (r.text == text && sameRule(r.rule, made.rule)) {
            // The entry keeps its place but takes the new date, so once the list is stored and
            // read back, sorted by date, it may stand higher. The return must follow at once, as
            // the new entry has been moved from.
            r = std::move(made);
            return;
        }
    // Makes room before the prepend: a list of 5 is cut to 4 and ends at 5 again, and a longer one
    // also comes down to 5.
    if (recents.size() >= kMaxRecentSearches)
        recents.resize(kMaxRecentSearches - 1);
    recents.prepend(std::move(made));
}

QByteArray ArchiveRecentSearch(const RecentSearch& recent) {
    QCborMap m;
    m.insert(QStringLiteral("title"), recent.text);
    m.insert(QStringLiteral("string"), recent.text);
    m.insert(QStringLiteral("image"), kRecentImage);
    m.insert(QStringLiteral("type"), kRecentType);
    m.insert(QStringLiteral("date"), QCborValue(recent.date.toUTC()));
    if (recent.rule)
        m.insert(QStringLiteral("rulePredicate"), recent.rule->text());
    return m.toCborValue().toCbor();
}

// Checks in three steps: the bytes decode to a map, the keys that are present have the right
// types, and the text and type that a recent search needs are there. Only then is the rule read,
// and its failure does not refuse the entry.
std::optional<RecentSearch> ReadRecentSearch(const QByteArray& bytes, QString* why) {
    auto refuse = [why](const QString& reason) -> std::optional<RecentSearch> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const std::optional<QCborMap> m = DecodeStoredCborMap(bytes, "a recent search");
    if (!m)
        return refuse(QStringLiteral("not a recent search's archive"));
    for (const char* key : {"title", "string", "image", "type", "rulePredicate"}) {
        const QCborValue v = m->value(QLatin1String(key));
        // A missing key reads as undefined and passes here; a null or a number does not.
        if (!v.isUndefined() && !v.isString())
            return refuse(QStringLiteral("its \"%1\" is not a text").arg(QLatin1String(key)));
    }
    const QCborValue date = m->value(QStringLiteral("date"));
    if (!date.isUndefined() && !date.isDateTime())
        return refuse(QStringLiteral("its \"date\" is not a date"));
    const QCborValue text = m->value(QStringLiteral("string"));
    // A missing "type" gives an empty string, which differs from the expected one, so it is
    // refused as well. A missing "date" is let through and leaves the entry with an invalid date.
    if (!text.isString() || m->value(QStringLiteral("type")).toString() != kRecentType)
        return refuse(QStringLiteral("it holds no search text"));
    RecentSearch r{text.toString(), std::nullopt, date.toDateTime()};
    const QCborValue rule = m->value(QStringLiteral("rulePredicate"));
    if (rule.isString()) {
        // Kept apart from the caller's reason, since the entry itself is still returned.
        QString bad;
        r.rule = ReadStoredRule(rule.toString(), &bad);
        if (!r.rule)
            qWarning().noquote() << "search: the rule of the recent search" << r.text << "is refused:" << bad;
    }
    return r;
}

// Either pointer may be null: the lists then come back empty, and the writes that need the missing
// one fail with a message.
UserSearches::UserSearches(std::shared_ptr<store::Store> store, std::shared_ptr<const TFUserMO> user)
    : m_store(std::move(store)), m_user(std::move(user)) {}

QList<SavedSearch> UserSearches::savedSearches() const {
    QList<SavedSearch> out;
    if (!m_store || !m_user)
        return out;
    store::Context c(m_store);
    for (const store::ObjectPtr& o : rowsOfUser(c, kSaved, *m_user)) {
        SavedSearch s{o->objectId(), o->value(u"searchName").toString(), o->value(u"searchText").toString(),
                      std::nullopt,  o->value(u"date").toDateTime(),     o->value(u"selectionIndex").toInt()};
        const QString rule = o->value(u"filterPredicate").toString();
        // A search saved without a rule has nothing stored here, which is no refusal and is not
        // logged.
        if (!rule.isEmpty()) {
            QString why;
            s.rule = ReadStoredRule(rule, &why);
            if (!s.rule)
                qWarning().noquote() << "search: the rule of the saved search" << s.name
                                     << "is refused:" << why;
        }
        out << s;
    }
    return out;
}

QList<RecentSearch> UserSearches::recentSearches() const {
    QList<RecentSearch> out;
    if (!m_store || !m_user)
        return out;
    store::Context c(m_store);
    const auto rows = rowsOfUser(c, kRecent, *m_user);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        QString why;
        // The row's own date only orders the entries; the date returned is the one inside the
        // archive.
        std::optional<RecentSearch> r = ReadRecentSearch((*it)->value(u"data").toByteArray(), &why);
        if (!r) {
            qWarning().noquote() << "search: a recent search of" << (*it)->value(u"date").toDateTime()
                                 << "is skipped:" << why;
            continue;
        }
        out << *r;
    }
    return out;
}

// The error pointer is written without a check and must not be null. A user row made here is saved
// together with the search that links to it, so neither is stored without the other.
std::optional<SavedSearch> UserSearches::save(const QString& name, const QString& text,
                                              const std::optional<RulePredicate>& rule, int selectionIndex,
                                              const QDateTime& now, QString* error) {
    if (!m_store || !m_user) {
        *error = QStringLiteral("No company file is open.");
        return std::nullopt;
    }
    store::Context c(m_store);
    store::ObjectPtr user = userRow(c, *m_user, error);
    if (!user)
        return std::nullopt;
    store::ObjectPtr o = c.insert(kSaved);
    o->setValue(u"searchName", name);
    o->setValue(u"searchText", text);
    if (rule && !rule->isEmpty())
        o->setValue(u"filterPredicate", rule->text());
    o->setValue(u"date", now);
    o->setValue(u"selectionIndex", selectionIndex);
    o->setValue(u"userMO", QVariant::fromValue(user));
    if (!saveContext(c, error))
        return std::nullopt;
    // The id is resolved after the save has succeeded, so that the caller holds one it can pass to
    // remove().
    return SavedSearch{c.resolveId(o->objectId()),
                       name,
                       text,
                       rule && !rule->isEmpty() ? rule : std::nullopt,
                       now,
                       selectionIndex};
}

bool UserSearches::remove(const store::ObjectId& id, QString* error) {
    if (!m_store) {
        *error = QStringLiteral("No company file is open.");
        return false;
    }
    store::Context c(m_store);
    store::Error e;
    store::ObjectPtr o = c.existingObject(id, &e);
    // An id of another kind of row, such as a recent search, is reported as gone instead of being
    // deleted.
    if (!o || o->entity().name != kSaved) {
        *error = !e.isSet() ? QStringLiteral("The saved search is gone.") : e.description();
        return false;
    }
    c.deleteObject(o);
    return saveContext(c, error);
}

// The deletions and insertions share one context, so a failed save keeps the earlier rows. An
// empty list simply clears them.
bool UserSearches::storeRecents(const QList<RecentSearch>& recents, QString* error) {
    if (!m_store || !m_user) {
        *error = QStringLiteral("No company file is open.");
        return false;
    }
    store::Context c(m_store);
    store::ObjectPtr user = userRow(c, *m_user, error);
    if (!user)
        return false;
    // The rows of earlier closes are deleted, not left behind unlinked.
    for (const store::ObjectPtr& o : rowsOfUser(c, kRecent, *m_user))
        c.deleteObject(o);
    for (const RecentSearch& r : recents) {
        store::ObjectPtr o = c.insert(kRecent);
        o->setValue(u"data", ArchiveRecentSearch(r));
        // Repeated outside the archive because the store sorts the rows by it; the order of
        // insertion carries no meaning.
        o->setValue(u"date", r.date);
        o->setValue(u"userMO", QVariant::fromValue(user));
    }
    return saveContext(c, error);
}

bool HandSavedSearchesOver(std::shared_ptr<store::Store> st, const TFUserMO& from, const TFUserMO& to,
                           QString* error) {
    if (!st || from.userUUID == to.userUUID)
        return true;
    store::Context c(st);
    const std::vector<store::ObjectPtr> searches = rowsOfUser(c, kSaved, from);
    // Returning before userRow avoids making a row for the new owner when there is nothing to
    // move.
    if (searches.empty())
        return true;
    store::ObjectPtr owner = userRow(c, to, error);
    if (!owner)
        return false;
    // Only the link changes: the searches keep their names and dates, and so sort by date among
    // those the new owner already has.
    for (const store::ObjectPtr& o : searches)
        o->setValue(u"userMO", QVariant::fromValue(owner));
    return saveContext(c, error);
}

// The guard keeps a second call from adding a second observer. The observer runs at each
// NOTIFY_OPENSYSTEM; once the searches have moved, a later run finds none and saves nothing, while
// after a failed save they are still with the automatic user and the next run tries again.
void InstallSavedSearchHandOver() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    NotificationCenter::defaultCenter().addObserver(NOTIFY_OPENSYSTEM, [](const TFNotice&) {
        UsersMgr& users = UsersMgr::sharedInstance();
        const std::shared_ptr<TFUserMO> user = users.currentUser();
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc || !user || !user->isAdmin || user->isAutoGenerated)
            return;
        const std::shared_ptr<TFUserMO> automatic = users.phantomUser();
        QString error;
        if (automatic && !HandSavedSearchesOver(doc->store(), *automatic, *user, &error))
            qWarning().noquote() << "search: the saved searches were not handed over to the administrator:"
                                 << error;
    });
}

} // namespace search
