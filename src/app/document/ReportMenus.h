#pragma once

// The three report submenus, rebuilt each time the reports menu is validated: the reports the current
// user ran lately in this company, the user's favourite reports in this company, and the company's
// memorized reports that the user may see. The recent and favourite lists are user defaults kept per
// user ("ReportRecentsKey+<user UUID>", "ReportFavoritesKey+<user UUID>"), each a dictionary from
// company UUID to description identifiers; the descriptions come from the property list
// "ReportCenterElements" among the program's resources. Main thread only.

#include "app/base/MenuModel.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

inline constexpr char kReportRecentsKey[] = "ReportRecentsKey";
inline constexpr char kReportFavoritesKey[] = "ReportFavoritesKey";
inline constexpr char kFavoriteDescIDPrefix[] = "FAVORITE:";
// The report opener's handler: it opens the report described by ReportToOpen().
inline constexpr char kReportOpenerHandler[] = "reportOrGraphWithPrint";

// Identifier -> description ("reportID", "previewFilename", "calendarType", "dateType", "overrideName",
// "name"); read once, empty when the resource is missing or damaged.
const QVariantMap& ReportDescriptions();
// The user-defaults key of a list for the current user.
QString ReportListKey(const char* listKey);

MenuModel RecentReportsMenu();
MenuModel FavoriteReportsMenu();
MenuModel MemorizedReportsMenu();
// Empties the current user's recent list of this company; other companies' lists stay.
void ClearRecentReports();

// A report element as the menu entries carry it: "kind" ("report" or "memorized"), "descID" and the
// description's fields, or "uri" and "name" of a memorized report.
QVariantMap ReportElement(const QString& descID, const QVariantMap& description);
// Opens the entry's report through the report opener; false when none is registered.
bool DisplayReport(const QVariant& element);
// The element the report opener is asked to open.
QVariantMap& ReportToOpen();
// "STDREP_" names of stored report descriptions to report ids (number values); built once.
const QVariantMap& reportIDs();
// The id a description's "reportID" names: a "STDREP_" name through reportIDs, or a number as it is; -1
// for anything else.
int32_t ReportIDOfDescription(const QVariant& reportID);
// Validation of a report entry: enabled while the opener is registered and the user may run the report.
int8_t ValidateReportEntry(TFMenuItem& item);
