#pragma once

// The data behind the report center: the groups of its outline and the master list of entries shown
// under them and in the carousel. Built from the report descriptions and the group descriptions among
// the program's resources, the memorized reports the current user may see and the user's favourites
// for the open company (user defaults "ReportFavoritesKey+<user UUID>", a dictionary from company UUID
// to favourite identifiers). Reports that the preferences switch off are hidden; favourites never are.
// Kept current on favourites added or removed here or elsewhere, on preference changes and on changes
// of the memorized reports. One model per report center window; main thread only.

#include "core/base/NotificationBus.h"
#include "reports/center/ReportCenterEntries.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

inline constexpr char kFavoritesGroupID[] = "RPTGROUP_FAVORITES";
inline constexpr char kMemorizedGroupID[] = "RPTGROUP_MEMORIZED";
inline constexpr char kSeparatorGroupID[] = "RPTGROUP_SEPARATOR";
inline constexpr char kFavoritesStoreKey[] = "ReportFavoritesKey";
inline constexpr char kFavoriteDescIDKey[] = "favoriteDescID";

// The preferences that hide reports.
struct ReportCenterPrefsFacts {
    bool salesTaxEnabled = false;
    int16_t country = 0;
    bool incomeTaxOn = false;
    bool inventory = false;
};
// The description identifiers those preferences hide.
QSet<QString> ReportCenterHiddenIDs(const ReportCenterPrefsFacts& facts);

// Where the model takes what it shows; DefaultReportCenterSource() reads the program's own.
struct ReportCenterSource {
    std::function<QVariantMap()> descriptions;
    std::function<QVariantMap()> groupDescriptions;
    std::function<QString()> companyUUID;
    std::function<QString()> userUUID;
    // The memorized reports the current user may see, by name.
    std::function<std::vector<MemorizedReportRow>()> memorizedReports;
    std::function<ReportCenterPrefsFacts()> prefs;
    // Calls the function whenever the memorized reports may have changed; gives what stops that.
    std::function<std::function<void()>(std::function<void()>)> watchMemorized;
};
ReportCenterSource DefaultReportCenterSource();
// The favourites store's key for the user.
QString ReportFavoritesStoreKey(const QString& userUUID);

class ReportGroupElement {
public:
    ReportGroupElement(const QString& descID, uint32_t groupOrder, const QString& groupDescriptionID,
                       const QStringList& groupDescIDs, ReportCenterModel* model);

    const QString& descID() const { return descID_; }
    uint32_t groupOrder() const { return groupOrder_; }
    const QString& groupDescriptionID() const { return groupDescriptionID_; }
    const QStringList& groupDescIDs() const { return groupDescIDs_; }
    void setGroupDescIDs(const QStringList& ids) { groupDescIDs_ = ids; }
    ReportCenterModel* model() const { return model_; }

    QString name() const;
    QString description() const;
    // The arranged (unhidden, searched) entries the group lists, in arranged order.
    const std::vector<ReportInfoElement::Ptr>& groupMembers() const;
    bool isSeparator() const;
    bool isValidForCurrentUser() const { return true; }

private:
    QString descID_;
    uint32_t groupOrder_;
    QString groupDescriptionID_;
    QStringList groupDescIDs_;
    ReportCenterModel* model_;
};

class ReportCenterModel {
public:
    using Ptr = ReportInfoElement::Ptr;

    explicit ReportCenterModel(ReportCenterSource source = DefaultReportCenterSource());
    ~ReportCenterModel();
    ReportCenterModel(const ReportCenterModel&) = delete;
    ReportCenterModel& operator=(const ReportCenterModel&) = delete;

    // Builds the groups and the entries once; later changes replace member lists and the master list.
    void build();

    // Every entry, hidden ones too.
    const std::vector<Ptr>& allEntries() const { return master_; }
    // The master list less the hidden reports.
    std::vector<Ptr> masterReportsList() const;
    // The master list less the hidden reports and those the search leaves out: what the carousel shows.
    const std::vector<Ptr>& arrangedObjects() const { return arranged_; }
    int indexOfArranged(const ReportInfoElement* entry) const;
    // The last arranged entry with the identifier; none.
    Ptr arrangedEntryWithID(const QString& descID) const;

    // The search: entries whose name contains the text, ignoring case; empty for none.
    void setSearchText(const QString& text);
    const QString& searchText() const { return search_; }

    const std::vector<std::unique_ptr<ReportGroupElement>>& masterGroupsList() const { return groups_; }
    // The groups shown: the favourites, memorized and separator groups always, others while they have
    // arranged members.
    std::vector<ReportGroupElement*> groupsList() const;
    ReportGroupElement* favoritesGroup() const { return favorites_; }
    ReportGroupElement* memorizedGroup() const { return memorized_; }
    const QStringList& reportOrdering() const { return reportOrdering_; }
    const QSet<QString>& hiddenIDs() const { return hidden_; }

    bool isFavoriteElement(const ReportInfoElement* entry) const;
    // Removes the entry's favourite when it is one, else adds one. True when the window should expand
    // the favourites group (the user had no favourites stored before).
    bool addRemoveFavorite(const Ptr& entry);
    // Recomputes the hidden reports.
    void handlePrefs();
    // Applies a favourite added or removed by another poster.
    void updateFavoritesFromNotification(const TFNotice& notice);
    // Takes the memorized reports again.
    void refreshMemorized();
    // Removes a memorized report's identifier from the memorized group (a delete here).
    void removeMemorizedID(const QString& uri);

    // Told after every change of the arranged list.
    std::function<void()> changed;

    const std::vector<Ptr>& membersOf(const ReportGroupElement* group) const;

private:
    QVariantMap favoritesStore() const;
    QStringList storedFavorites() const;
    void writeFavorites(const QStringList& ids);
    void buildGroups(const QStringList& favorites, const std::vector<MemorizedReportRow>& memorized);
    void buildEntries(const QVariantMap& descriptions, const QStringList& favorites,
                      const std::vector<MemorizedReportRow>& memorized);
    Ptr makeFavorite(const QString& favoriteID) const;
    bool removeFavorite(const Ptr& entry);
    bool addFavorite(const Ptr& entry);
    void post(QStringView name, const QString& favoriteID);
    void rearrange();

    ReportCenterSource source_;
    QVariantMap descriptions_;
    std::vector<std::unique_ptr<ReportGroupElement>> groups_;
    ReportGroupElement* favorites_ = nullptr;
    ReportGroupElement* memorized_ = nullptr;
    QStringList reportOrdering_;
    std::vector<Ptr> master_;
    std::vector<Ptr> arranged_;
    std::vector<std::vector<Ptr>> members_; // by group, as groups_
    QSet<QString> hidden_;
    QString search_;
    std::vector<NotificationCenter::Token> observers_;
    std::function<void()> unwatch_;
    bool built_ = false;
};
