#pragma once

// The searches each user of a company file keeps: saved searches, named by the user and kept until
// deleted, and the last five searches run, newest first. Both are stored in the company file linked to
// the user's "tfUser" row (made in the first save when the file has none for the user). A recent search
// is stored whole as an archive; it and a saved search's rule are read back checked, and an entry that
// does not read is skipped (a bad rule alone leaves the entry with its text), with a log line naming it.
// Each write is one save of its own context; it holds whole or not at all, and says why when it fails.

#include "search/SearchRules.h"
#include "store/StoreValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace store {
class Store;
}
struct TFUserMO;

namespace search {

inline constexpr int kMaxRecentSearches = 5;

struct RecentSearch {
    QString text;
    std::optional<RulePredicate> rule;
    QDateTime date;
};

// Records a search run among the recent ones: the first entry of the same text whose rule agrees (either
// has none, or both have the same text form) is replaced in its place; otherwise the new entry goes on
// top, the last dropped when the list is full.
void RecordRecentSearch(QList<RecentSearch>& recents, const QString& text,
                        const std::optional<RulePredicate>& rule, const QDateTime& now);

// The archive a recent search is stored as: a map of "title", "string", "image", "type", "date" and, with
// a rule, "rulePredicate".
QByteArray ArchiveRecentSearch(const RecentSearch& recent);
// None when the bytes are not such a map or a key holds a value of the wrong type; a rule that the
// whitelist refuses leaves the entry without one.
std::optional<RecentSearch> ReadRecentSearch(const QByteArray& bytes, QString* why = nullptr);

struct SavedSearch {
    store::ObjectId id;
    QString name;
    QString text;
    std::optional<RulePredicate> rule;
    QDateTime date;
    int selectionIndex = 1;
};

// A user's searches in a company file.
class UserSearches {
public:
    UserSearches(std::shared_ptr<store::Store> store, std::shared_ptr<const TFUserMO> user);

    // Oldest first.
    QList<SavedSearch> savedSearches() const;
    // Newest first.
    QList<RecentSearch> recentSearches() const;

    // The stored search; none (with the reason) when the save failed.
    std::optional<SavedSearch> save(const QString& name, const QString& text,
                                    const std::optional<RulePredicate>& rule, int selectionIndex,
                                    const QDateTime& now, QString* error);
    bool remove(const store::ObjectId& id, QString* error);
    // Replaces the user's recent searches by these: the earlier rows are deleted in the same save.
    bool storeRecents(const QList<RecentSearch>& recents, QString* error);

private:
    std::shared_ptr<store::Store> m_store;
    std::shared_ptr<const TFUserMO> m_user;
};

// Hands the saved searches of one user over to another in one save (the automatically made user's, when an
// administrator logs in for the first time); recent searches stay. True when there was nothing to hand
// over; false, with the reason and nothing changed, when the save failed.
bool HandSavedSearchesOver(std::shared_ptr<store::Store> store, const TFUserMO& from, const TFUserMO& to,
                           QString* error);
// Hands the automatically made user's saved searches to an administrator who logs in. Once, at start-up.
void InstallSavedSearchHandOver();

// For tests: asked before each save; a text other than empty fails the save with it.
std::function<QString()>& SearchSaveFailureForTests();

} // namespace search
