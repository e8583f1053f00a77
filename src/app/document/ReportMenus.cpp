/*
 * Builds the report submenus and carries the chosen report to the opener. Each report entry holds
 * an element map as its represented object; validation reads that map to enable the entry, and
 * DisplayReport passes it on. Recent and favourite lists store identifiers only, joined with the
 * descriptions while the menu is built, whereas memorized reports are fetched from the company's
 * store. The lists depend on the current company document and the current user, so a menu built
 * before either changes is out of date.
 */
#include "app/document/ReportMenus.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"
#include "store/Context.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

namespace {

constexpr int16_t kReportTitles = 3000;

struct ReportName {
    const char* name;
    int16_t id;
};

// The ids have gaps (21 is followed by 23), so a row's position says nothing about its id. The
// same number picks the title from the string list kReportTitles and is what the user's rights are
// checked against, so changing one affects both.
const ReportName kReportNames[] = {
    {"STDREP_PANDL_STD", 0},
    {"STDREP_PANDL_COMP", 1},
    {"STDREP_PANDL_JOB", 2},
    {"STDREP_PANDL_CLASS", 3},
    {"STDREP_PANDL_ITEMIZED", 4},
    {"STDREP_BS_STD", 5},
    {"STDREP_BS_COMP", 6},
    {"STDREP_BS_SMRY", 7},
    {"STDREP_BS_ITEMIZED", 8},
    {"STDREP_CASHFLOW", 9},
    {"STDREP_SALES_SMRY", 10},
    {"STDREP_SALES_ITEMIZED", 11},
    {"STDREP_ARAGING_SMRY", 12},
    {"STDREP_ARAGING_DETAIL", 13},
    {"STDREP_COLLECT", 14},
    {"STDREP_APAGING_SMRY", 15},
    {"STDREP_APAGING_DETAIL", 16},
    {"STDREP_SALESTAX", 17},
    {"STDREP_1099", 18},
    {"STDREP_TRANSBYACCNT", 19},
    {"STDREP_TRANSBYCUST", 20},
    {"STDREP_TRANSBYVENDOR", 21},
    {"STDREP_TRANS", 23},
    {"STDREP_BUDGET", 24},
    {"STDREP_MISSINGCHECK", 25},
    {"STDREP_TRIALBAL", 27},
    {"STDREP_JOURNAL", 28},
    {"STDREP_GRAPHINCEXP", 29},
    {"STDREP_GRAPHBALSHEET", 30},
    {"STDREP_GRAPHBUDGET", 31},
    {"STDREP_GRAPHSALESBYITEM", 32},
    // The graph kinds the report centre and the graphs name as well.
    {"STDREP_GRAPHINCEXPBYJOB", 33},
    {"STDREP_GRAPHINCEXPBYCLASS", 34},
    {"STDREP_GRAPHSALESBYCUST", 35},
    {"STDREP_GRAPHSALESBYREP", 36},
    {"STDREP_GRAPHBUDGETBYJOB", 37},
    {"STDREP_GRAPHBUDGETBYCLASS", 38},
    {"STDREP_1099DETAIL", 39},
    {"STDREP_PANDL_BUDGET", 40},
    {"STDREP_BS_BUDGET", 41},
    {"STDREP_GENLEDGER", 42},
    {"STDREP_SALESBYCUSTSMRY", 43},
    {"STDREP_SALESBYCUSTDETAIL", 44},
    {"STDREP_OPENINVOICE", 45},
    {"STDREP_OPENBILL", 46},
    {"STDREP_VIEWBSBUDGET", 47},
    {"STDREP_SALESBYREPSMRY", 48},
    {"STDREP_SALESBYREPDETAIL", 49},
    {"STDREP_CUSTBALSMRY", 50},
    {"STDREP_VENDBALSMRY", 51},
    {"STDREP_CUSTBALDETAIL", 52},
    {"STDREP_VENDBALDETAIL", 53},
    {"STDREP_INCCUSTSMRY", 54},
    {"STDREP_INCCUSTDETAIL", 55},
    {"STDREP_EXPVENDSMRY", 56},
    {"STDREP_EXPVENDDETAIL", 57},
    {"STDREP_PLJOBBUDGETVIEW", 58},
    {"STDREP_PLJOBBUDGETCOMPARE", 59},
    {"STDREP_PANDL_YTD", 76},
    {"STDREP_AUDITTRAIL", 84},
    {"STDREP_PURCH_SMRY", 85},
    {"STDREP_PURCH_ITEMIZED", 86},
    {"STDREP_PURCHBYVENDSMRY", 87},
    {"STDREP_PURCHBYVENDDETAIL", 88},
    {"STDREP_INV_STOCKBYITEM", 89},
    {"STDREP_INV_STOCKBYVEND", 90},
    {"STDREP_INV_VALSMRY", 92},
    {"STDREP_INV_VALDETAIL", 93},
    {"STDREP_INV_PHYSWKSHT", 94},
    {"STDREP_INV_PRICELIST", 95},
    {"STDREP_OPENPO", 112},
    {"STDREP_CHECKDETAIL", 115},
    {"STDREP_DEPOSITDETAIL", 116},
    {"STDREP_INCOMETAX_SMRY", 119},
    {"STDREP_TEJ_TM_EMP", 120},
    {"STDREP_TEJ_TM_JOB", 121},
    {"STDREP_TEJ_TM_ITEM", 122},
    {"STDREP_TEJ_JOB_PROFIT", 124},
    {"STDREP_TEJ_JOB_PROF_DET", 125},
    {"STDREP_TEJ_JOB_EST", 126},
    {"STDREP_TEJ_JOB_EST_DET", 127},
    {"STDREP_TEJ_ITEM_PROFIT", 128},
    {"STDREP_TEJ_ITEM_EST", 129},
    {"STDREP_TEJ_TM_DETAIL", 130},
    {"STDREP_TEJ_PROGRESS_BILLING", 134},
    {"STDREP_INCOMETAX_DETAIL", 201},
    {"STDREP_TFP_EMPJOURNAL", 202},
    {"STDREP_PENDING_SALES", 203},
    {"STDREP_TRANSBYDATE", 208},
    {"STDREP_TRANSGSTPAID", 209},
    {"STDREP_TRANSGSTCOLL", 210},
    {"STDREP_CANADASALESREVENUE", 211},
    {"STDREP_LIST_CUSTOMER_PHONE", 213},
    {"STDREP_LIST_CUSTOMER_CONTACT", 214},
    {"STDREP_LIST_VENDOR_PHONE", 215},
    {"STDREP_LIST_VENDOR_CONTACT", 216},
    {"STDREP_LIST_EMPLOYEE_PHONE", 217},
    {"STDREP_LIST_EMPLOYEE_CONTACT", 218},
    {"STDREP_LIST_OTHERNAME_PHONE", 219},
    {"STDREP_LIST_OTHERNAME_CONTACT", 220},
    {"STDREP_LIST_ITEM_PRICELIST", 221},
    {"STDREP_LIST_ITEM_DETAIL", 222},
    {"STDREP_LIST_ACCOUNT_DETAIL", 225},
    {"STDREP_LIST_TODO_DETAIL", 226},
    {"STDREP_LIST_TERMS_DETAIL", 227},
    {"STDREP_LIST_MTRANS_DETAIL", 228},
    {"STDREP_PROJ_BILLABLES", 237},
    {"STDREP_CASHFLOW_STD", 238},
    {"STDREP_GRAPHARSUMMARY", 243},
    {"STDREP_GRAPHAPSUMMARY", 244},
    {"STDREP_TEJ_ESTIMATES_BYJOB", 249},
    {"STDREP_MILEAGE_BY_VEHICLE_SUMMARY", 250},
    {"STDREP_MILEAGE_BY_VEHICLE_DETAIL", 251},
    {"STDREP_MILEAGE_BY_JOB_SUMMARY", 252},
    {"STDREP_MILEAGE_BY_JOB_DETAIL", 253},
};

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

QString companyUUID() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->companyUUID() : QString();
}

// The stored value is a dictionary by company. A missing key, a value of another type and a
// company without a list all convert to an empty list, so callers need no error case; without a
// company document the defaults are not read at all.
QStringList listOfThisCompany(const char* listKey) {
    const QString company = companyUUID();
    if (company.isEmpty())
        return {};
    return defaults().objectForKey(ReportListKey(listKey)).toMap().value(company).toStringList();
}

// Placeholder with an empty action name, for a submenu that would otherwise list no reports.
MenuEntry noneEntry() {
    MenuEntry none = MenuEntry::named(QString(), QStringLiteral("None"));
    return none;
}

// The first non-empty text wins: "overrideName", "name", the title list, then the identifier. An
// element with neither name and the "reportID" STDREP_BS_STD resolves to 5 and takes title 5; if
// that title is empty, its "descID" is shown.
QString titleOf(const QVariantMap& element) {
    for (const char* key : {"overrideName", "name"}) {
        const QString title = element.value(QString::fromLatin1(key)).toString();
        if (!title.isEmpty())
            return title;
    }
    // A report without a name of its own is titled as the report is.
    const int32_t id = ReportIDOfDescription(element.value(QStringLiteral("reportID")));
    // Without this test the -1 of an unknown report would become 65535 in the unsigned cast below
    // and be used as a title index.
    if (id >= 0) {
        const QString title = GetIndNSString(kReportTitles, uint16_t(id));
        if (!title.isEmpty())
            return title;
    }
    return element.value(QStringLiteral("descID")).toString();
}

// The whole element travels with the entry, so validating and opening it need no second look at
// the descriptions.
MenuEntry reportEntry(const QVariantMap& element) {
    MenuEntry entry = MenuEntry::named(QStringLiteral("displayReport:"), titleOf(element));
    entry.representedObject = element;
    return entry;
}

} // namespace

const QVariantMap& reportIDs() {
    static const QVariantMap gReportIDs = [] {
        QVariantMap names;
        for (const ReportName& n : kReportNames)
            names.insert(QString::fromLatin1(n.name), int(n.id));
        return names;
    }();
    return gReportIDs;
}

// The type decides before any conversion: the number 5 is taken as id 5, but the text "5" is
// looked up as a name, is not in the table and gives -1.
int32_t ReportIDOfDescription(const QVariant& reportID) {
    if (reportID.typeId() == QMetaType::QString) {
        const auto it = reportIDs().constFind(reportID.toString());
        return it == reportIDs().constEnd() ? -1 : it->toInt();
    }
    bool ok = false;
    // A missing "reportID" arrives as an invalid variant, which converts to 0. Only the flag tells
    // it from the real report 0, STDREP_PANDL_STD.
    const int id = reportID.toInt(&ok);
    return ok ? id : -1;
}

const QVariantMap& ReportDescriptions() {
    static const QVariantMap descriptions = [] {
        QString error;
        const QVariant list =
            ReadPropertyListFile(QStringLiteral(":/bundle/ReportCenterElements.xml"), &error);
        // A failed read is logged once and the empty map is kept until the program ends. Recent
        // and favourite entries then still appear, titled by their identifiers, but validation
        // disables them for want of a "reportID".
        if (!list.isValid())
            DebugNSPrint(QStringLiteral("The report descriptions could not be read: %1\n").arg(error));
        return list.toMap();
    }();
    return descriptions;
}

QString ReportListKey(const char* listKey) {
    const auto user = UsersMgr::sharedInstance().currentUser();
    // Without a current user the lists are kept under a fixed identifier.
    const QString id = user && !user->userUUID.isEmpty() ? user->userUUID : QStringLiteral("local");
    // With no current user the recent list's key becomes "ReportRecentsKey+local". The company is
    // not part of the key; it selects a list inside the stored dictionary.
    return QStringLiteral("%1+%2").arg(QString::fromLatin1(listKey), id);
}

QVariantMap ReportElement(const QString& descID, const QVariantMap& description) {
    QVariantMap element;
    element.insert(QStringLiteral("kind"), QStringLiteral("report"));
    element.insert(QStringLiteral("descID"), descID);
    for (const char* key :
         {"reportID", "previewFilename", "calendarType", "dateType", "overrideName", "name"}) {
        const QString k = QString::fromLatin1(key);
        // Absent fields are left out instead of stored as invalid values, so the element holds
        // just what the description really has.
        if (description.contains(k))
            element.insert(k, description.value(k));
    }
    return element;
}

MenuModel RecentReportsMenu() {
    MenuModel menu;
    for (const QString& descID : listOfThisCompany(kReportRecentsKey))
        menu.push_back(reportEntry(ReportElement(descID, ReportDescriptions().value(descID).toMap())));
    // Tested before the separator and the clear command are added, so "Clear Menu" is offered only
    // when there is something to clear.
    if (menu.empty()) {
        menu.push_back(noneEntry());
        return menu;
    }
    menu.push_back(MenuEntry::separator());
    menu.push_back(MenuEntry::named(QStringLiteral("clearRecentReports:"), QStringLiteral("Clear Menu")));
    return menu;
}

MenuModel FavoriteReportsMenu() {
    MenuModel menu;
    for (const QString& stored : listOfThisCompany(kReportFavoritesKey)) {
        QString descID = stored;
        // The descriptions are keyed without the prefix: a stored "FAVORITE:X" is looked up as
        // "X".
        descID.remove(QString::fromLatin1(kFavoriteDescIDPrefix));
        // The title is settled here, while the identifier is still bare, so a favourite without a
        // description shows "X" and not "FAVORITE:X".
        MenuEntry entry = reportEntry(ReportElement(descID, ReportDescriptions().value(descID).toMap()));
        // The element names the favourite as it is stored, prefix and all.
        QVariantMap element = entry.representedObject.toMap();
        element.insert(QStringLiteral("descID"), stored);
        // toMap gave a copy, so the changed element has to be put back into the entry.
        entry.representedObject = element;
        menu.push_back(entry);
    }
    if (menu.empty())
        menu.push_back(noneEntry());
    return menu;
}

MenuModel MemorizedReportsMenu() {
    MenuModel menu;
    // The list of memorized reports is the report center's memorized group.
    menu.push_back(MenuEntry::named(QStringLiteral("reportCenterForMemorizedReports:"),
                                    QStringLiteral("Memorized Report List")));
    menu.push_back(MenuEntry::separator());
    // This is 2 here, for the list command and the separator. If the size is unchanged at the end,
    // no report was added, whether because no company is open, the user may not see them or the
    // fetch returned none, and "None" is shown.
    const size_t listed = menu.size();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    const UsersMgr& users = UsersMgr::sharedInstance();
    const auto user = users.currentUser();
    // The store does not record who memorized a report, so a user who may see only their own
    // memorized reports sees none.
    const bool seesAll =
        user && (user->isAdmin || users.checkCurrentUserForRole(kSensitiveFinancialRoleType));
    if (context && seesAll) {
        store::FetchRequest request(QStringLiteral("memRpts"),
                                    store::Predicate::format(QStringLiteral("tfdeleted == %@"), {false}));
        request.sort = {store::SortDescriptor{QStringLiteral("name"), true, QString()}};
        store::Error error;
        for (const auto& object : context->fetch(request, &error)) {
            const store::ObjectId id = object->objectId();
            // This element has no "reportID" and no "descID", so its title can come only from
            // "name", and validation has to recognise it by its "kind".
            QVariantMap element;
            element.insert(QStringLiteral("kind"), QStringLiteral("memorized"));
            // The uri ends in the row's key: key 12 gives "p12".
            element.insert(QStringLiteral("uri"), QStringLiteral("x-tfstore://memRpts/p%1").arg(id.pk));
            element.insert(QStringLiteral("name"), object->value(u"name").toString());
            element.insert(QStringLiteral("recNum"), object->value(u"recNum"));
            menu.push_back(reportEntry(element));
        }
    }
    if (menu.size() == listed)
        menu.push_back(noneEntry());
    return menu;
}

void ClearRecentReports() {
    const QString company = companyUUID();
    if (company.isEmpty())
        return;
    const QString key = ReportListKey(kReportRecentsKey);
    // The default holds the lists of all companies in one value, so the whole dictionary is read,
    // changed for this company and written back; writing only this company's entry would drop the
    // others.
    QVariantMap lists = defaults().objectForKey(key).toMap();
    lists.insert(company, QVariantList());
    defaults().setObject(key, lists);
}

// One slot shared by all callers, who get a reference to the same map. DisplayReport does not
// empty it after the opener has run, so it keeps the last element until it is written again.
QVariantMap& ReportToOpen() {
    static QVariantMap element;
    return element;
}

bool DisplayReport(const QVariant& element) {
    if (!element.isValid())
        return false;
    // Filled before the handler runs, because the handler receives only a number and finds the
    // report here. The slot is changed even when no opener is registered and the call returns
    // false.
    ReportToOpen() = element.toMap();
    return MenuCommandHandlers::shared().run(QString::fromLatin1(kReportOpenerHandler), 0);
}

// Answers 1 to enable the entry and 0 to disable it. An item without an element converts to an
// empty map and stays disabled.
int8_t ValidateReportEntry(TFMenuItem& item) {
    if (!MenuCommandHandlers::shared().hasHandler(QString::fromLatin1(kReportOpenerHandler)))
        return 0;
    const QVariantMap element = item.representedObject().toMap();
    if (element.isEmpty())
        return 0;
    // The menu lists memorized reports only to those who may see them.
    if (element.value(QStringLiteral("kind")).toString() == QLatin1String("memorized"))
        return 1;
    const int32_t reportID = ReportIDOfDescription(element.value(QStringLiteral("reportID")));
    // The sign is tested first, so the rights check is never asked about -1, the result for a
    // report whose description is missing or names an unknown report. Id 0 is valid and goes on to
    // the check.
    if (reportID < 0 || !UsersMgr::sharedInstance().checkUserTypeForReport(reportID))
        return 0;
    return 1;
}
