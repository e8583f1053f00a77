/*
 * Translates between the report numbers callers use and the prefixed description keys kept in user
 * defaults, and changes the stored list. Both directions go through the descriptions that source_
 * supplies, and nothing is cached, so a change of user, company or descriptions shows at the next
 * lookup. setFavorite saves the new list and then posts a notice, which a receiver takes apart
 * with FavoriteNotice.
 */
#include "reports/center/ReportFavorites.h"

#include "app/document/ReportMenus.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/center/ReportCenterModel.h"

namespace {

QString Prefix() {
    return QString::fromLatin1(kFavoriteIDPrefix);
}

// Accepts an identifier with or without the prefix, so stored favourites and bare description keys
// can share one lookup.
QString Stripped(const QString& id) {
    return id.startsWith(Prefix()) ? id.mid(Prefix().size()) : id;
}

} // namespace

// The lambdas run at each use, so the source follows the open company and current user instead of
// fixing them at construction.
FavoritesSource DefaultFavoritesSource() {
    FavoritesSource s;
    s.descriptions = [] { return ReportDescriptions(); };
    s.companyUUID = [] {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        return doc ? doc->companyUUID() : QString();
    };
    s.storeKey = [] { return ReportListKey(kReportFavoritesKey); };
    return s;
}

QString ReportFavorites::descriptionKeyFor(int32_t reportNumber) const {
    const QVariantMap descriptions = source_.descriptions();
    // QVariantMap iterates in key order, so when several descriptions name the same report the
    // smallest key wins.
    for (auto it = descriptions.begin(); it != descriptions.end(); ++it)
        if (ReportIDOfDescription(it.value().toMap().value(QStringLiteral("reportID"))) == reportNumber)
            return it.key();
    return {};
}

int32_t ReportFavorites::reportNumberOf(const QString& favoriteID) const {
    const QVariantMap descriptions = source_.descriptions();
    const auto it = descriptions.find(Stripped(favoriteID));
    if (it == descriptions.end())
        return -1;
    return ReportIDOfDescription(it.value().toMap().value(QStringLiteral("reportID")));
}

QString ReportFavorites::displayNameOf(const QString& descriptionKey) const {
    // The map is held in a local because the iterator points into it.
    const QVariantMap descriptions = source_.descriptions();
    const auto it = descriptions.find(Stripped(descriptionKey));
    if (it == descriptions.end())
        return {};
    const ReportInfoElement::Ptr entry =
        ReportInfoElement::fromDescription(it.key(), it.value().toMap(), nullptr);
    return entry ? entry->name() : QString();
}

// A missing store or company entry converts to an empty list, so callers need no separate check.
QStringList ReportFavorites::favorites() const {
    return UserDefaults::standardUserDefaults()
        .objectForKey(source_.storeKey())
        .toMap()
        .value(source_.companyUUID())
        .toStringList();
}

bool ReportFavorites::isFavorite(int32_t reportNumber) const {
    for (const QString& id : favorites())
        if (reportNumberOf(id) == reportNumber)
            return true;
    return false;
}

bool ReportFavorites::setFavorite(int32_t reportNumber, bool favorite, const void* poster) {
    const QString key = descriptionKeyFor(reportNumber);
    if (key.isEmpty())
        return false;
    const QString id = Prefix() + key;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString storeKey = source_.storeKey();
    const QString company = source_.companyUUID();
    // The whole dictionary is read and written back with one entry replaced, which keeps the lists
    // of other companies.
    QVariantMap store = defaults.objectForKey(storeKey).toMap();
    QStringList list = store.value(company).toStringList();
    QStringView notice = NOTIFY_REPORT_REMOVE_FAVORITE;
    if (!favorite) {
        list.removeAll(id);
    } else {
        const QString name = displayNameOf(key);
        qsizetype at = list.size();
        // Finds the first entry whose name is not before the new one. With Aging and Payroll
        // stored, Budget stops at index 1 and lands between them; with no such entry it goes last.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (displayNameOf(list[i]).compare(name) >= 0) {
                at = i;
                break;
            }
        }
        list.insert(at, id);
        notice = NOTIFY_REPORT_ADD_FAVORITE;
    }
    store.insert(company, list);
    // Saved before the notice is posted, so a receiver that calls favorites() reads the new list.
    defaults.setObject(storeKey, store);
    TFNotice n;
    n.name = notice.toString();
    n.object = NoticeValue::pointer(poster);
    n.userInfo.insert(QString::fromLatin1(kFavoriteDescIDKey), NoticeValue(id));
    NotificationCenter::defaultCenter().post(n);
    return true;
}

bool FavoriteNotice(const TFNotice& notice, QString* favoriteID, bool* added) {
    const bool add = notice.name == NOTIFY_REPORT_ADD_FAVORITE;
    if (!add && notice.name != NOTIFY_REPORT_REMOVE_FAVORITE)
        return false;
    // Either output pointer may be null; both targets are left untouched when the notice is of
    // another kind.
    if (favoriteID)
        *favoriteID = notice.value(QString::fromLatin1(kFavoriteDescIDKey)).text();
    if (added)
        *added = add;
    return true;
}
