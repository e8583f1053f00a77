#include "reports/center/ReportCenterModel.h"

#include "app/document/ReportMenus.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"
#include "prefs/Prefs.h"
#include "store/Context.h"
#include "transactions/txlist/IncomeTax.h"
#include "users/UsersMgr.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

namespace {

const QString kGroupElementsFile = QStringLiteral(":/bundle/ReportCenterGroupElements.xml");

bool isSpecialGroup(const QString& id) {
    return id == QLatin1String(kFavoritesGroupID) || id == QLatin1String(kMemorizedGroupID) ||
           id == QLatin1String(kSeparatorGroupID);
}

QString favoriteIDOf(const QString& descID) {
    return QString::fromLatin1(kFavoriteIDPrefix) + descID;
}

QString withoutFavoritePrefix(QString id) {
    id.remove(QString::fromLatin1(kFavoriteIDPrefix));
    return id;
}

QStringList memorizedIDs(const std::vector<MemorizedReportRow>& rows) {
    QStringList ids;
    for (const MemorizedReportRow& r : rows)
        ids << r.uri;
    return ids;
}

std::vector<MemorizedReportRow> fetchMemorized() {
    std::vector<MemorizedReportRow> rows;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    if (!context || !CurrentUserSeesMemorizedReports())
        return rows;
    store::FetchRequest request(QStringLiteral("memRpts"),
                                store::Predicate::format(QStringLiteral("tfdeleted == %@"), {false}));
    request.sort = {store::SortDescriptor{QStringLiteral("name"), true, QString()}};
    store::Error error;
    // A failed fetch leaves the group empty.
    for (const auto& object : context->fetch(request, &error))
        rows.push_back({context->uriForObject(*object), object->value(u"name").toString(),
                        int16_t(object->value(u"recNum").toInt())});
    return rows;
}

std::function<void()> watchMemorizedSaves(std::function<void()> changed) {
    auto touchesMemorized = [](const store::SaveNotice& notice) {
        for (const auto* list : {&notice.inserted, &notice.updated, &notice.deleted})
            for (const store::SavedObject& saved : *list)
                if (saved.object && saved.object->entityName() == QLatin1String("memRpts"))
                    return true;
        return false;
    };
    // The document's context merges the save first: the refresh reads on the next turn.
    auto guard = std::make_shared<QObject>();
    const QMetaObject::Connection connection = QObject::connect(
        &store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, guard.get(),
        [changed = std::move(changed), touchesMemorized, g = guard.get()](const store::SaveNotice& notice) {
            if (touchesMemorized(notice))
                QTimer::singleShot(0, g, changed);
        });
    return [connection, guard] { QObject::disconnect(connection); };
}

} // namespace

QSet<QString> ReportCenterHiddenIDs(const ReportCenterPrefsFacts& f) {
    QSet<QString> hidden;
    const bool canada = f.country == Prefs::kCountryCanada;
    if (!f.salesTaxEnabled || !canada)
        hidden << QStringLiteral("DESC_CANADASALESTAX") << QStringLiteral("DESC_TRANSGSTPAID")
               << QStringLiteral("DESC_TRANSGSTCOLL") << QStringLiteral("DESC_CANADASALESREVENUE");
    if (!f.salesTaxEnabled || canada)
        hidden << QStringLiteral("DESC_SALESTAX");
    if (!f.incomeTaxOn || canada)
        hidden << QStringLiteral("DESC_INCTAXSMRY") << QStringLiteral("DESC_INCTAXDETAIL");
    if (!f.inventory)
        hidden << QStringLiteral("DESC_INV_PHYSWKSHT") << QStringLiteral("DESC_INV_PRICELIST")
               << QStringLiteral("DESC_INV_STOCKBYITEM") << QStringLiteral("DESC_INV_STOCKBYVEND")
               << QStringLiteral("DESC_INV_VALDETAIL") << QStringLiteral("DESC_INV_VALSMRY");
    return hidden;
}

QString ReportFavoritesStoreKey(const QString& userUUID) {
    return QStringLiteral("%1+%2").arg(QString::fromLatin1(kFavoritesStoreKey),
                                       userUUID.isEmpty() ? QStringLiteral("local") : userUUID);
}

ReportCenterSource DefaultReportCenterSource() {
    ReportCenterSource s;
    s.descriptions = [] { return ReportDescriptions(); };
    s.groupDescriptions = [] {
        QString error;
        const QVariant groups = ReadPropertyListFile(kGroupElementsFile, &error);
        if (!groups.isValid())
            DebugNSPrint(QStringLiteral("The report center's groups could not be read: %1\n").arg(error));
        return groups.toMap();
    };
    s.companyUUID = [] {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        return doc ? doc->companyUUID() : QString();
    };
    s.userUUID = [] {
        const auto user = UsersMgr::sharedInstance().currentUser();
        return user ? user->userUUID : QString();
    };
    s.memorizedReports = &fetchMemorized;
    s.prefs = [] {
        ReportCenterPrefsFacts facts;
        if (const Prefs* prefs = PrefGetPref()) {
            facts.salesTaxEnabled = prefs->salesTaxEnabled();
            facts.country = prefs->country();
            facts.inventory = prefs->inventory();
        }
        facts.incomeTaxOn = IsIncomeTaxOn();
        return facts;
    };
    s.watchMemorized = &watchMemorizedSaves;
    return s;
}

// ---- Groups ----

ReportGroupElement::ReportGroupElement(const QString& descID, uint32_t groupOrder,
                                       const QString& groupDescriptionID, const QStringList& groupDescIDs,
                                       ReportCenterModel* model)
    : descID_(descID), groupOrder_(groupOrder), groupDescriptionID_(groupDescriptionID),
      groupDescIDs_(groupDescIDs), model_(model) {}

QString ReportGroupElement::name() const {
    return ReportCenterTables::localizedString(descID_);
}

QString ReportGroupElement::description() const {
    return ReportCenterTables::localizedString(groupDescriptionID_);
}

const std::vector<ReportInfoElement::Ptr>& ReportGroupElement::groupMembers() const {
    return model_->membersOf(this);
}

bool ReportGroupElement::isSeparator() const {
    return descID_ == QLatin1String(kSeparatorGroupID);
}

// ---- The model ----

ReportCenterModel::ReportCenterModel(ReportCenterSource source) : source_(std::move(source)) {}

ReportCenterModel::~ReportCenterModel() {
    for (NotificationCenter::Token t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
    if (unwatch_)
        unwatch_();
}

void ReportCenterModel::build() {
    if (built_)
        return;
    built_ = true;
    descriptions_ = source_.descriptions ? source_.descriptions() : QVariantMap();
    const QStringList favorites = storedFavorites();
    const std::vector<MemorizedReportRow> memorized =
        source_.memorizedReports ? source_.memorizedReports() : std::vector<MemorizedReportRow>();
    buildGroups(favorites, memorized);
    buildEntries(descriptions_, favorites, memorized);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) { handlePrefs(); }));
    for (QStringView name : {NOTIFY_REPORT_ADD_FAVORITE, NOTIFY_REPORT_REMOVE_FAVORITE})
        observers_.push_back(center.addObserver(name, [this](const TFNotice& notice) {
            if (notice.object.pointerValue() != this)
                updateFavoritesFromNotification(notice);
        }));
    if (source_.watchMemorized)
        unwatch_ = source_.watchMemorized([this] { refreshMemorized(); });
    handlePrefs();
}

void ReportCenterModel::buildGroups(const QStringList& favorites,
                                    const std::vector<MemorizedReportRow>& memorized) {
    const QVariantMap groups = source_.groupDescriptions ? source_.groupDescriptions() : QVariantMap();
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        const QVariantMap g = it.value().toMap();
        QStringList members = g.value(QStringLiteral("groupDescIDs")).toStringList();
        if (it.key() == QLatin1String(kMemorizedGroupID))
            members = memorizedIDs(memorized);
        else if (it.key() == QLatin1String(kFavoritesGroupID))
            members = favorites;
        groups_.push_back(std::make_unique<ReportGroupElement>(
            it.key(), g.value(QStringLiteral("groupOrdering")).toUInt(),
            g.value(QStringLiteral("groupDescriptionID")).toString(), members, this));
    }
    std::stable_sort(groups_.begin(), groups_.end(),
                     [](const auto& a, const auto& b) { return a->groupOrder() < b->groupOrder(); });
    for (const auto& g : groups_) {
        if (g->descID() == QLatin1String(kMemorizedGroupID))
            memorized_ = g.get();
        else if (g->descID() == QLatin1String(kFavoritesGroupID))
            favorites_ = g.get();
    }
}

void ReportCenterModel::buildEntries(const QVariantMap& descriptions, const QStringList& favorites,
                                     const std::vector<MemorizedReportRow>& memorized) {
    std::vector<Ptr> entries;
    entries.reserve(size_t(descriptions.size() + favorites.size()) + memorized.size());
    for (auto it = descriptions.constBegin(); it != descriptions.constEnd(); ++it)
        if (Ptr e = ReportInfoElement::fromDescription(it.key(), it.value().toMap(), this))
            entries.push_back(std::move(e));
    for (const QString& favorite : favorites)
        if (Ptr e = makeFavorite(favorite))
            entries.push_back(std::move(e));
    for (const MemorizedReportRow& row : memorized)
        entries.push_back(std::make_shared<MemorizedReportInfoElement>(row, this));
    // Each entry belongs to the last group (in group order) that lists it.
    QHash<QString, ReportGroupElement*> groupOf;
    for (const auto& g : groups_) {
        reportOrdering_ += g->groupDescIDs();
        for (const QString& id : g->groupDescIDs())
            groupOf.insert(id, g.get());
    }
    QHash<QString, int> order;
    for (int i = int(reportOrdering_.size()) - 1; i >= 0; --i)
        order.insert(reportOrdering_[i], i);
    for (const Ptr& e : entries)
        e->setGroup(groupOf.value(e->descID(), nullptr));
    std::erase_if(entries, [](const Ptr& e) { return e->group() == nullptr; });
    std::stable_sort(entries.begin(), entries.end(), [&order](const Ptr& a, const Ptr& b) {
        return order.value(a->descID(), -1) < order.value(b->descID(), -1);
    });
    master_ = std::move(entries);
}

ReportInfoElement::Ptr ReportCenterModel::makeFavorite(const QString& favoriteID) const {
    const QString descID = withoutFavoritePrefix(favoriteID);
    const auto it = descriptions_.constFind(descID);
    // A favourite of a report we do not describe (any more) is skipped; the store keeps it.
    if (it == descriptions_.constEnd())
        return nullptr;
    Ptr entry =
        ReportInfoElement::fromDescription(descID, it.value().toMap(), const_cast<ReportCenterModel*>(this));
    if (!entry)
        return nullptr;
    entry->setDescID(favoriteID);
    entry->setGroup(favorites_);
    return entry;
}

std::vector<ReportInfoElement::Ptr> ReportCenterModel::masterReportsList() const {
    std::vector<Ptr> out;
    out.reserve(master_.size());
    for (const Ptr& e : master_)
        if (!hidden_.contains(e->descID()))
            out.push_back(e);
    return out;
}

void ReportCenterModel::setSearchText(const QString& text) {
    if (text == search_)
        return;
    search_ = text;
    rearrange();
}

void ReportCenterModel::rearrange() {
    arranged_.clear();
    for (const Ptr& e : master_)
        if (!hidden_.contains(e->descID()) &&
            (search_.isEmpty() || e->name().contains(search_, Qt::CaseInsensitive)))
            arranged_.push_back(e);
    members_.assign(groups_.size(), {});
    QHash<QString, QList<size_t>> groupsListing;
    for (size_t g = 0; g < groups_.size(); ++g)
        for (const QString& id : groups_[g]->groupDescIDs())
            groupsListing[id].push_back(g);
    for (const Ptr& e : arranged_) {
        const auto it = groupsListing.constFind(e->descID());
        if (it == groupsListing.constEnd())
            continue;
        for (size_t g : *it)
            if (members_[g].empty() || members_[g].back() != e)
                members_[g].push_back(e);
    }
    if (changed)
        changed();
}

const std::vector<ReportInfoElement::Ptr>&
ReportCenterModel::membersOf(const ReportGroupElement* group) const {
    static const std::vector<Ptr> none;
    for (size_t g = 0; g < groups_.size() && g < members_.size(); ++g)
        if (groups_[g].get() == group)
            return members_[g];
    return none;
}

int ReportCenterModel::indexOfArranged(const ReportInfoElement* entry) const {
    for (size_t i = 0; i < arranged_.size(); ++i)
        if (arranged_[i].get() == entry)
            return int(i);
    return -1;
}

ReportInfoElement::Ptr ReportCenterModel::arrangedEntryWithID(const QString& descID) const {
    for (auto it = arranged_.rbegin(); it != arranged_.rend(); ++it)
        if ((*it)->descID() == descID)
            return *it;
    return nullptr;
}

std::vector<ReportGroupElement*> ReportCenterModel::groupsList() const {
    std::vector<ReportGroupElement*> out;
    for (size_t g = 0; g < groups_.size(); ++g)
        if (isSpecialGroup(groups_[g]->descID()) || (g < members_.size() && !members_[g].empty()))
            out.push_back(groups_[g].get());
    return out;
}

// ---- Favourites ----

QVariantMap ReportCenterModel::favoritesStore() const {
    const QString user = source_.userUUID ? source_.userUUID() : QString();
    return UserDefaults::standardUserDefaults().objectForKey(ReportFavoritesStoreKey(user)).toMap();
}

QStringList ReportCenterModel::storedFavorites() const {
    const QString company = source_.companyUUID ? source_.companyUUID() : QString();
    return favoritesStore().value(company).toStringList();
}

void ReportCenterModel::writeFavorites(const QStringList& ids) {
    const QString user = source_.userUUID ? source_.userUUID() : QString();
    const QString company = source_.companyUUID ? source_.companyUUID() : QString();
    QVariantMap store = favoritesStore();
    store.insert(company, ids);
    UserDefaults::standardUserDefaults().setObject(ReportFavoritesStoreKey(user), store);
}

bool ReportCenterModel::isFavoriteElement(const ReportInfoElement* entry) const {
    if (!entry)
        return false;
    if (entry->isFavorite())
        return true;
    return favorites_ && favorites_->groupDescIDs().contains(favoriteIDOf(entry->descID()));
}

bool ReportCenterModel::addRemoveFavorite(const Ptr& entry) {
    if (!entry || !favorites_ || entry->isMemorized())
        return false;
    return isFavoriteElement(entry.get()) ? removeFavorite(entry) : addFavorite(entry);
}

bool ReportCenterModel::removeFavorite(const Ptr& entry) {
    Ptr favorite = entry;
    if (entry->group() != favorites_) {
        const QString id = favoriteIDOf(entry->descID());
        const auto& members = membersOf(favorites_);
        const auto it =
            std::find_if(members.begin(), members.end(), [&id](const Ptr& e) { return e->descID() == id; });
        if (it == members.end())
            return false;
        favorite = *it;
    }
    const QString id = favorite->descID();
    QStringList ids = favorites_->groupDescIDs();
    ids.removeAll(id);
    favorites_->setGroupDescIDs(ids);
    std::erase_if(master_, [&id](const Ptr& e) { return e->descID() == id; });
    QStringList stored = storedFavorites();
    stored.removeAll(id);
    writeFavorites(stored);
    rearrange();
    post(NOTIFY_REPORT_REMOVE_FAVORITE, id);
    return false;
}

bool ReportCenterModel::addFavorite(const Ptr& entry) {
    const bool hadStore =
        UserDefaults::standardUserDefaults()
            .objectForKey(ReportFavoritesStoreKey(source_.userUUID ? source_.userUUID() : QString()))
            .isValid();
    const QString id = favoriteIDOf(entry->descID());
    Ptr favorite = ReportInfoElement::itemWithDescID(entry->descID(), entry->reportID(),
                                                     entry->previewFilename(), entry->calendarType(),
                                                     entry->dateType(), entry->overrideName(), this);
    if (!favorite)
        return false;
    favorite->setDescID(id);
    favorite->setGroup(favorites_);
    QStringList ids = favorites_->groupDescIDs();
    ids.prepend(id);
    favorites_->setGroupDescIDs(ids);
    // Among the favourites at the head of the list, before the first one named the same or later.
    const QString name = favorite->name();
    size_t n = 0;
    const std::vector<Ptr> shown = masterReportsList();
    for (const Ptr& e : shown) {
        if (e->group() != favorites_ || e->name().compare(name) >= 0)
            break;
        ++n;
    }
    const auto at = n < shown.size() ? std::find(master_.begin(), master_.end(), shown[n]) : master_.end();
    master_.insert(at, favorite);
    QStringList stored = storedFavorites();
    stored.insert(std::min<qsizetype>(qsizetype(n), stored.size()), id);
    writeFavorites(stored);
    rearrange();
    post(NOTIFY_REPORT_ADD_FAVORITE, id);
    return !hadStore;
}

void ReportCenterModel::post(QStringView name, const QString& favoriteID) {
    TFNotice notice;
    notice.name = name.toString();
    notice.object = NoticeValue::pointer(this);
    notice.userInfo.insert(QString::fromLatin1(kFavoriteDescIDKey), NoticeValue(favoriteID));
    NotificationCenter::defaultCenter().post(notice);
}

void ReportCenterModel::updateFavoritesFromNotification(const TFNotice& notice) {
    if (!favorites_)
        return;
    const QString id = notice.value(QString::fromLatin1(kFavoriteDescIDKey)).text();
    if (id.isEmpty())
        return;
    QStringList ids = favorites_->groupDescIDs();
    if (notice.name == NOTIFY_REPORT_REMOVE_FAVORITE) {
        ids.removeAll(id);
        favorites_->setGroupDescIDs(ids);
        const auto it =
            std::find_if(master_.begin(), master_.end(), [&id](const Ptr& e) { return e->descID() == id; });
        if (it != master_.end())
            master_.erase(it);
        rearrange();
        return;
    }
    if (notice.name != NOTIFY_REPORT_ADD_FAVORITE)
        return;
    Ptr favorite = makeFavorite(id);
    ids.prepend(id);
    favorites_->setGroupDescIDs(ids);
    const qsizetype at = storedFavorites().indexOf(id);
    // Only a favourite of this user and company joins the list.
    if (!favorite || at < 0) {
        rearrange();
        return;
    }
    master_.insert(master_.begin() + std::min<qsizetype>(at, qsizetype(master_.size())), favorite);
    rearrange();
}

// ---- Preferences and memorized reports ----

void ReportCenterModel::handlePrefs() {
    hidden_ = source_.prefs ? ReportCenterHiddenIDs(source_.prefs()) : QSet<QString>();
    rearrange();
}

void ReportCenterModel::refreshMemorized() {
    if (!memorized_)
        return;
    const std::vector<MemorizedReportRow> rows =
        source_.memorizedReports ? source_.memorizedReports() : std::vector<MemorizedReportRow>();
    memorized_->setGroupDescIDs(memorizedIDs(rows));
    std::vector<Ptr> copy = master_;
    std::erase_if(copy, [](const Ptr& e) { return e->isMemorized(); });
    // The memorized reports follow the favourites.
    const size_t n = size_t(
        std::count_if(copy.begin(), copy.end(), [this](const Ptr& e) { return e->group() == favorites_; }));
    std::vector<Ptr> made;
    made.reserve(rows.size());
    for (const MemorizedReportRow& row : rows) {
        auto entry = std::make_shared<MemorizedReportInfoElement>(row, this);
        entry->setGroup(memorized_);
        made.push_back(std::move(entry));
    }
    copy.insert(copy.begin() + qsizetype(n), made.begin(), made.end());
    master_ = std::move(copy);
    rearrange();
}

void ReportCenterModel::removeMemorizedID(const QString& uri) {
    if (!memorized_)
        return;
    QStringList ids = memorized_->groupDescIDs();
    ids.removeAll(uri);
    memorized_->setGroupDescIDs(ids);
    rearrange();
}
