#include "reports/center/ReportCenterEntries.h"

#include "app/document/ReportMenus.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "platform/PropertyList.h"
#include "reports/center/ReportCenterModel.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QFile>
#include <QHash>
#include <QPdfDocument>

#include <map>

namespace {

constexpr int16_t kReportTitles = 3000;
constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kNotAvailable = 27;
constexpr int32_t kPrintCommand = 9;

const QString kPreviewFolder = QStringLiteral(":/bundle/ReportCenterPreviews/");

struct CalendarList {
    const char* type;
    CarbonResourceMgr::ResType resType;
    int16_t listID;
};

const CalendarList kCalendarLists[] = {
    {"YEAR_CALENDAR", CarbonResourceMgr::kQSTR, 12301},
    {"YEAR_FISCAL", CarbonResourceMgr::kQSTR, 12300},
    {"YEAR_INCOMETAX", CarbonResourceMgr::kQSTR, 12302},
    {"NP_DATECRITNOALL", CarbonResourceMgr::fourCC("PKID"), 1542},
};

std::vector<CalendarElement> createCalendarArray(CarbonResourceMgr::ResType type, int16_t listID) {
    std::vector<CalendarElement> out;
    const uint16_t count = StringResourceItem::GetItemCount(listID, type);
    for (uint16_t i = 1; i <= count; ++i) {
        const StringResourceItem item = StringResourceItem::GetByIndex(listID, i, type);
        if (item.text)
            out.push_back({item.number, QString::fromUtf8(item.text)});
    }
    return out;
}

DateType dateTypeOf(const QDate& date) {
    if (!date.isValid())
        return NullDate();
    return DateType(date.day(), date.month(), date.year() - 1900);
}

std::optional<QDate> dateOf(int16_t kind, DateType date) {
    if (kind == kDTCritAll || date == NullDate())
        return std::nullopt;
    const QDate d = DateToQDate(date);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

TFWindowRef runStandardReport(int16_t number, const DateCritType* dates, bool print, bool modify) {
    return CreateStdReport(number, dates, nullptr, print, nullptr, modify);
}

void printReportWindow(TFWindowRef window) {
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    if (report)
        ReportObeyCommand(report, kPrintCommand);
    // The report was made only to be printed.
    if (report && report->notOnDesktop)
        WinClose(window);
}

} // namespace

// ---- Tables ----

namespace ReportCenterTables {

std::optional<int16_t> dateRangeKind(const QString& name) {
    static const QHash<QString, int16_t> table = [] {
        QHash<QString, int16_t> t;
        for (int code = kDTCritNoDate; code <= kDTCritLastQtrToDate; ++code)
            if (const char* key = DateCritKey(code))
                t.insert(QString::fromLatin1(key), int16_t(code));
        return t;
    }();
    const auto it = table.constFind(name);
    return it == table.constEnd() ? std::nullopt : std::optional<int16_t>(*it);
}

std::optional<int16_t> yearKind(const QString& calendarType) {
    static const QHash<QString, int16_t> table = {
        {QStringLiteral("YEAR_CALENDAR"), int16_t(kDateCritCalendar)},
        {QStringLiteral("YEAR_FISCAL"), int16_t(kDateCritFiscal)},
        {QStringLiteral("YEAR_VAT"), int16_t(kDateCritVAT)},
        {QStringLiteral("YEAR_INCOMETAX"), int16_t(kDateCritIncomeTax)},
        {QStringLiteral("NP_DATECRITNOALL"), int16_t(1542)},
    };
    const auto it = table.constFind(calendarType);
    return it == table.constEnd() ? std::nullopt : std::optional<int16_t>(*it);
}

const std::vector<CalendarElement>* calendars(const QString& calendarType) {
    static const std::map<QString, std::vector<CalendarElement>> table = [] {
        std::map<QString, std::vector<CalendarElement>> t;
        for (const CalendarList& c : kCalendarLists)
            t.emplace(QString::fromLatin1(c.type), createCalendarArray(c.resType, c.listID));
        return t;
    }();
    const auto it = table.find(calendarType);
    return it == table.end() ? nullptr : &it->second;
}

const QStringList& graphsArray() {
    static const QStringList graphs = {
        QStringLiteral("STDREP_GRAPHARSUMMARY"),     QStringLiteral("STDREP_GRAPHAPSUMMARY"),
        QStringLiteral("STDREP_GRAPHBALSHEET"),      QStringLiteral("STDREP_GRAPHINCEXP"),
        QStringLiteral("STDREP_GRAPHBUDGET"),        QStringLiteral("STDREP_GRAPHINCEXPBYJOB"),
        QStringLiteral("STDREP_GRAPHINCEXPBYCLASS"), QStringLiteral("STDREP_GRAPHSALESBYITEM"),
        QStringLiteral("STDREP_GRAPHSALESBYCUST"),   QStringLiteral("STDREP_GRAPHSALESBYREP"),
        QStringLiteral("STDREP_GRAPHBUDGETBYJOB"),   QStringLiteral("STDREP_GRAPHBUDGETBYCLASS"),
    };
    return graphs;
}

const QStringList& cantModifyArray() {
    static const QStringList names = graphsArray() + QStringList{QStringLiteral("STDREP_INV_PHYSWKSHT"),
                                                                 QStringLiteral("STDREP_INV_PRICELIST")};
    return names;
}

std::optional<int16_t> graphKind(int32_t reportNumber) {
    switch (reportNumber) {
    case 29:
    case 33:
    case 34:
        return 0;
    case 30:
        return 2;
    case 31:
    case 37:
    case 38:
        return 3;
    case 32:
    case 35:
    case 36:
        return 4;
    case 243:
        return 5;
    case 244:
        return 6;
    default:
        return std::nullopt;
    }
}

std::optional<int16_t> reportNumber(const QString& reportID) {
    const auto it = reportIDs().constFind(reportID);
    if (it == reportIDs().constEnd())
        return std::nullopt;
    return int16_t(it->toInt());
}

QString localizedString(const QString& key) {
    static const QVariantMap table = [] {
        QString error;
        const QVariant list =
            ReadPropertyListFile(QStringLiteral(":/bundle/ReportCenterStrings.xml"), &error);
        if (!list.isValid())
            DebugNSPrint(QStringLiteral("The report center's texts could not be read: %1\n").arg(error));
        return list.toMap();
    }();
    return table.value(key).toString();
}

} // namespace ReportCenterTables

ReportCenterRunServices& ReportCenterRunning() {
    static ReportCenterRunServices services{
        &runStandardReport,
        // Until the graphs window is installed.
        [](int16_t, const DateCritType*, bool) { WarnMsg(kReportWarnings, kNotAvailable); },
        // Nor is replaying a memorized report.
        [](int16_t, bool) -> TFWindowRef {
            WarnMsg(kReportWarnings, kNotAvailable);
            return nullptr;
        },
        &printReportWindow,
    };
    return services;
}

// ---- Entries ----

ReportInfoElement::ReportInfoElement(const QString& descID, const QString& reportID,
                                     const QString& previewFilename, const QString& calendarType,
                                     const QString& dateType, const QString& overrideName,
                                     ReportCenterModel* model, int32_t number)
    : descID_(descID), reportID_(reportID), previewFilename_(previewFilename), calendarType_(calendarType),
      dateType_(dateType), overrideName_(overrideName),
      description_(ReportCenterTables::localizedString(descID)), model_(model), number_(number) {
    dates_.code = ReportCenterTables::dateRangeKind(dateType).value_or(0);
    dates_.kind = ReportCenterTables::yearKind(calendarType).value_or(0);
    dates_.from = NullDate();
    dates_.to = NullDate();
    ExpandDateCrit(&dates_);
}

ReportInfoElement::Ptr ReportInfoElement::itemWithDescID(const QString& descID, const QString& reportID,
                                                         const QString& previewFilename,
                                                         const QString& calendarType, const QString& dateType,
                                                         const QString& overrideName,
                                                         ReportCenterModel* model) {
    const std::optional<int16_t> number = ReportCenterTables::reportNumber(reportID);
    if (!number)
        return nullptr;
    return Ptr(new ReportInfoElement(descID, reportID, previewFilename, calendarType, dateType, overrideName,
                                     model, *number));
}

ReportInfoElement::Ptr ReportInfoElement::fromDescription(const QString& descID, const QVariantMap& d,
                                                          ReportCenterModel* model) {
    auto text = [&d](const char* key) { return d.value(QString::fromLatin1(key)).toString(); };
    Ptr entry = itemWithDescID(descID, text("reportID"), text("previewFilename"), text("calendarType"),
                               text("dateType"), text("overrideName"), model);
    if (!entry)
        DebugNSPrint(QStringLiteral("The report center leaves out %1: its report \"%2\" is not registered\n")
                         .arg(descID, text("reportID")));
    return entry;
}

QString ReportInfoElement::name() const {
    if (!overrideName_.isEmpty())
        return overrideName_;
    return GetIndNSString(kReportTitles, uint16_t(number_));
}

bool ReportInfoElement::isValidForCurrentUser() const {
    return number_ >= 0 && UsersMgr::sharedInstance().checkUserTypeForReport(number_);
}

bool ReportInfoElement::isFavorite() const {
    return descID_.startsWith(QLatin1String(kFavoriteIDPrefix));
}

bool ReportInfoElement::noCalendar() const {
    return calendarType_ == QLatin1String("NO_CALENDAR");
}

bool ReportInfoElement::noModify() const {
    return ReportCenterTables::cantModifyArray().contains(reportID_);
}

bool ReportInfoElement::isGraph() const {
    return ReportCenterTables::graphsArray().contains(reportID_);
}

const std::vector<CalendarElement>* ReportInfoElement::calendar() const {
    if (isMemorized())
        return nullptr;
    return ReportCenterTables::calendars(calendarType_);
}

int ReportInfoElement::selectedCalendarIndex() const {
    const std::vector<CalendarElement>* choices = calendar();
    if (!choices)
        return 0;
    for (size_t i = 0; i < choices->size(); ++i)
        if ((*choices)[i].key == dates_.code)
            return int(i);
    return 0;
}

void ReportInfoElement::setSelectedCalendarIndex(int index) {
    const std::vector<CalendarElement>* choices = calendar();
    if (!choices || index < 0 || size_t(index) >= choices->size())
        return;
    dates_.code = (*choices)[size_t(index)].key;
    ExpandDateCrit(&dates_);
}

std::optional<QDate> ReportInfoElement::selectedLowDate() const {
    return dateOf(dates_.code, dates_.from);
}

std::optional<QDate> ReportInfoElement::selectedHighDate() const {
    return dateOf(dates_.code, dates_.to);
}

void ReportInfoElement::setSelectedLowDate(const QDate& date) {
    dates_.code = kDTCritCustom;
    dates_.from = dateTypeOf(date);
}

void ReportInfoElement::setSelectedHighDate(const QDate& date) {
    dates_.code = kDTCritCustom;
    dates_.to = dateTypeOf(date);
}

int ReportInfoElement::displayOrder() const {
    return model_ ? int(model_->reportOrdering().indexOf(descID_)) : -1;
}

QString ReportInfoElement::previewPath() const {
    if (previewFilename_.isEmpty())
        return QString();
    for (const char* ext : {"pdf", "tif", "tiff", "jpg", "jpeg", "png"}) {
        const QString path = kPreviewFolder + previewFilename_ + QLatin1Char('.') + QLatin1String(ext);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

void ReportInfoElement::reportOrGraphWithPrint(bool print, bool modify) {
    const ReportCenterRunServices& run = ReportCenterRunning();
    if (isMemorized()) {
        const auto* memorized = static_cast<const MemorizedReportInfoElement*>(this);
        TFWindowRef window = run.memorized ? run.memorized(memorized->recNum(), print) : nullptr;
        if (print && window && run.print)
            run.print(window);
        return;
    }
    if (number_ < 0)
        return;
    if (const std::optional<int16_t> kind = ReportCenterTables::graphKind(number_)) {
        if (run.graph)
            run.graph(*kind, &dates_, print);
        return;
    }
    TFWindowRef window = run.report ? run.report(int16_t(number_), &dates_, print, modify) : nullptr;
    if (print && window && run.print)
        run.print(window);
}

// ---- Memorized entries ----

MemorizedReportInfoElement::MemorizedReportInfoElement(const MemorizedReportRow& row,
                                                       ReportCenterModel* model)
    : ReportInfoElement(row.uri, QString(), QString::fromLatin1(kMemorizedPreviewName), QString(), QString(),
                        QString(), model, -1),
      row_(row) {}

bool MemorizedReportInfoElement::isValidForCurrentUser() const {
    return CurrentUserSeesMemorizedReports();
}

QImage ReportCenterPreviewImage(const QString& path) {
    if (path.isEmpty())
        return {};
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return QImage(path);
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {};
    const QSizeF points = document.pagePointSize(0);
    const QSize size = (points * 1.5).toSize();
    return size.isEmpty() ? QImage() : document.render(0, size);
}

bool CurrentUserSeesMemorizedReports() {
    const UsersMgr& users = UsersMgr::sharedInstance();
    const auto user = users.currentUser();
    return user && (user->isAdmin || users.checkCurrentUserForRole(kSensitiveFinancialRoleType));
}

void RunReportElement(const QVariantMap& element) {
    if (element.value(QStringLiteral("kind")).toString() == QLatin1String("memorized")) {
        MemorizedReportRow row{element.value(QStringLiteral("uri")).toString(),
                               element.value(QStringLiteral("name")).toString(),
                               int16_t(element.value(QStringLiteral("recNum")).toInt())};
        MemorizedReportInfoElement(row, nullptr).reportOrGraphWithPrint(false, false);
        return;
    }
    QString descID = element.value(QStringLiteral("descID")).toString();
    descID.remove(QString::fromLatin1(kFavoriteIDPrefix));
    const ReportInfoElement::Ptr entry = ReportInfoElement::fromDescription(descID, element, nullptr);
    if (!entry) {
        WarnMsg(kReportWarnings, kNotAvailable);
        return;
    }
    entry->reportOrGraphWithPrint(false, false);
}
