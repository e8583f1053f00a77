#pragma once

// A report window's part in the user's favourite reports: whether its report is one, and marking or
// unmarking it. The favourites are the report center's own store (user defaults "ReportFavoritesKey+<user
// identifier>", a dictionary from company identifier to "FAVORITE:" + description key), kept in the
// order of the reports' display names. Changes are announced with NOTIFY_REPORT_ADD_FAVORITE and
// NOTIFY_REPORT_REMOVE_FAVORITE carrying {"favoriteDescID"}. Main thread only.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

struct TFNotice;

struct FavoritesSource {
    std::function<QVariantMap()> descriptions;
    std::function<QString()> companyUUID;
    // The user-defaults key of the current user's favourites.
    std::function<QString()> storeKey;
};
// The program's own: the report descriptions, the open company and the current user.
FavoritesSource DefaultFavoritesSource();

class ReportFavorites {
public:
    explicit ReportFavorites(FavoritesSource source = DefaultFavoritesSource())
        : source_(std::move(source)) {}

    // The first description whose report is the number; empty when there is none.
    QString descriptionKeyFor(int32_t reportNumber) const;
    // The report number of a favourite identifier (with or without "FAVORITE:"); -1 without a description.
    int32_t reportNumberOf(const QString& favoriteID) const;
    QString displayNameOf(const QString& descriptionKey) const;
    // The stored favourites of this user and company, in order.
    QStringList favorites() const;
    bool isFavorite(int32_t reportNumber) const;
    // Adds (in display-name order) or removes the report's favourite and announces it with `poster` as the
    // notice's object. False (nothing changes) when the report has no description.
    bool setFavorite(int32_t reportNumber, bool favorite, const void* poster);

private:
    FavoritesSource source_;
};

// The favourite a notice names, when it is an add or remove notice; false otherwise.
bool FavoriteNotice(const TFNotice& notice, QString* favoriteID, bool* added);
