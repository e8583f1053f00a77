/*
 * Builds the menus of recent, favourite and memorized reports and opens the report chosen from
 * them. The recent and favourite lists come from the user defaults, the memorized reports from the
 * open company file's store. Each report becomes a map, its element, which travels in the menu
 * entry as the represented object. DisplayReport leaves the element in ReportToOpen and then runs
 * the opener handler, which gets no element as an argument. ValidateReportEntry reads the same
 * element to decide whether the entry is enabled.
 */
#include "app/ReportMenus.h"

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "core/DebugLog.h"
#include "core/UserDefaults.h"
#include "platform/PropertyList.h"
#include "store/Context.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

namespace {

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

QString companyUUID() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->companyUUID() : QString();
}

// One default holds the lists of several companies, as a map from company UUID to list. Without an
// open company, or without an entry for it, the list is empty.
QStringList listOfThisCompany(const char* listKey) {
    const QString company = companyUUID();
    if (company.isEmpty())
        return {};
    return defaults().objectForKey(ReportListKey(listKey)).toMap().value(company).toStringList();
}

MenuEntry noneEntry() {
    MenuEntry none = MenuEntry::named(QString(), QStringLiteral("None"));
    return none;
}

// An empty title counts as missing, so an element with an empty overrideName and the name "Sales"
// is titled "Sales"; with neither, the descID shows.
QString titleOf(const QVariantMap& element) {
    for (const char* key : {"overrideName", "name"}) {
        const QString title = element.value(QString::fromLatin1(key)).toString();
        if (!title.isEmpty())
            return title;
    }
    return element.value(QStringLiteral("descID")).toString();
}

MenuEntry reportEntry(const QVariantMap& element) {
    MenuEntry entry = MenuEntry::named(QStringLiteral("displayReport:"), titleOf(element));
    entry.representedObject = element;
    return entry;
}

} // namespace

// The list is read at the first call and kept for the rest of the run, even when the read failed:
// the map is then empty and reports are titled by their descID.
const QVariantMap& ReportDescriptions() {
    static const QVariantMap descriptions = [] {
        QString error;
        const QVariant list =
            ReadPropertyListFile(QStringLiteral(":/bundle/ReportCenterElements.xml"), &error);
        if (!list.isValid())
            DebugNSPrint(QStringLiteral("The report descriptions could not be read: %1\n").arg(error));
        return list.toMap();
    }();
    return descriptions;
}

// The user's UUID is part of the key, so each user has lists of their own; with no current user
// the key ends in "+".
QString ReportListKey(const char* listKey) {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return QStringLiteral("%1+%2").arg(QString::fromLatin1(listKey), user ? user->userUUID : QString());
}

QVariantMap ReportElement(const QString& descID, const QVariantMap& description) {
    QVariantMap element;
    element.insert(QStringLiteral("kind"), QStringLiteral("report"));
    element.insert(QStringLiteral("descID"), descID);
    for (const char* key :
         {"reportID", "previewFilename", "calendarType", "dateType", "overrideName", "name"}) {
        const QString k = QString::fromLatin1(key);
        // Keys the description lacks stay out of the element, so an unknown report carries just
        // its kind and descID.
        if (description.contains(k))
            element.insert(k, description.value(k));
    }
    return element;
}

MenuModel RecentReportsMenu() {
    MenuModel menu;
    for (const QString& descID : listOfThisCompany(kReportRecentsKey))
        menu.push_back(reportEntry(ReportElement(descID, ReportDescriptions().value(descID).toMap())));
    if (menu.empty()) {
        menu.push_back(noneEntry());
        return menu;
    }
    // Reached only with at least one report listed, so "Clear Menu" never stands under "None".
    menu.push_back(MenuEntry::separator());
    menu.push_back(MenuEntry::named(QStringLiteral("clearRecentReports:"), QStringLiteral("Clear Menu")));
    return menu;
}

MenuModel FavoriteReportsMenu() {
    MenuModel menu;
    for (const QString& stored : listOfThisCompany(kReportFavoritesKey)) {
        QString descID = stored;
        // Descriptions are filed under the id without the prefix, so it is taken off for the
        // lookup and the title.
        descID.remove(QString::fromLatin1(kFavoriteDescIDPrefix));
        MenuEntry entry = reportEntry(ReportElement(descID, ReportDescriptions().value(descID).toMap()));
        // The element names the favourite as it is stored, prefix and all.
        QVariantMap element = entry.representedObject.toMap();
        // The title was made from the bare id above and is not affected by putting the stored id
        // back.
        element.insert(QStringLiteral("descID"), stored);
        entry.representedObject = element;
        menu.push_back(entry);
    }
    if (menu.empty())
        menu.push_back(noneEntry());
    return menu;
}

MenuModel MemorizedReportsMenu() {
    MenuModel menu;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    const UsersMgr& users = UsersMgr::sharedInstance();
    const auto user = users.currentUser();
    // The store does not record who memorized a report, so a user who may see only their own
    // memorized reports sees none.
    const bool seesAll =
        user && (user->isAdmin || users.checkCurrentUserForRole(kSensitiveFinancialRoleType));
    // No document, no context or no sufficient right all end in the same "None" entry.
    if (context && seesAll) {
        store::FetchRequest request(QStringLiteral("memRpts"),
                                    store::Predicate::format(QStringLiteral("tfdeleted == %@"), {false}));
        request.sort = {store::SortDescriptor{QStringLiteral("name"), true, QString()}};
        store::Error error;
        for (const auto& object : context->fetch(request, &error)) {
            const store::ObjectId id = object->objectId();
            QVariantMap element;
            element.insert(QStringLiteral("kind"), QStringLiteral("memorized"));
            element.insert(QStringLiteral("uri"), QStringLiteral("x-tfstore://memRpts/p%1").arg(id.pk));
            element.insert(QStringLiteral("name"), object->value(u"name").toString());
            element.insert(QStringLiteral("recNum"), object->value(u"recNum"));
            menu.push_back(reportEntry(element));
        }
    }
    if (menu.empty())
        menu.push_back(noneEntry());
    return menu;
}

void ClearRecentReports() {
    const QString company = companyUUID();
    if (company.isEmpty())
        return;
    const QString key = ReportListKey(kReportRecentsKey);
    // The whole map is read, changed and written back, because the other companies' recent reports
    // are stored under the same key.
    QVariantMap lists = defaults().objectForKey(key).toMap();
    lists.insert(company, QVariantList());
    defaults().setObject(key, lists);
}

// A single slot shared by reference: each DisplayReport with a valid element replaces what the
// last one left.
QVariantMap& ReportToOpen() {
    static QVariantMap element;
    return element;
}

bool DisplayReport(const QVariant& element) {
    if (!element.isValid())
        return false;
    // Must be set before the handler runs, since the handler is passed only its name and 0. An
    // invalid element returns earlier and leaves the slot as it was.
    ReportToOpen() = element.toMap();
    return MenuCommandHandlers::shared().run(QString::fromLatin1(kReportOpenerHandler), 0);
}

int8_t ValidateReportEntry(TFMenuItem& item) {
    if (!MenuCommandHandlers::shared().hasHandler(QString::fromLatin1(kReportOpenerHandler)))
        return 0;
    const QVariantMap element = item.representedObject().toMap();
    if (element.isEmpty())
        return 0;
    // The user type is checked only for a report with a number other than 0. An element without
    // reportID, such as a memorized report's, leaves numbered false and is enabled.
    bool numbered = false;
    const int reportID = element.value(QStringLiteral("reportID")).toInt(&numbered);
    if (numbered && reportID != 0 && !UsersMgr::sharedInstance().checkUserTypeForReport(reportID))
        return 0;
    return 1;
}
