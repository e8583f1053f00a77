#pragma once

// The modify-report dialogs of the transaction-style reports: the date range, the columns to show (a list
// of the report's available columns with a check mark per row) and, by report, the total-by axis, the
// include and open-balance choices, the basis, the detail and deleted-transaction switches and the
// modification dates. Column clicks change the report's dictionary at once; a cancelled dialog puts the
// shown columns back. Main thread only.

#include "forms/FormTypes.h"

#include <QString>

#include <cstdint>

class FormObj;
class FormWinType;
class ReportDefType;
struct TransDictEntry;
struct TxLayoutEdit;

// The object numbers the procedures rely on.
inline constexpr int16_t kTxDatesPopObj = 2101;
inline constexpr int16_t kTxColumnsObj = 2102;
inline constexpr int16_t kTxNoTotalObj = 2103;
inline constexpr int16_t kTxTotalByObj = 2104;
inline constexpr int16_t kTxFromObj = 2110;
inline constexpr int16_t kTxToObj = 2111;
inline constexpr int16_t kTxNoTotalObj2 = 2115;
inline constexpr int16_t kTxModDatesPopObj = 2116;
inline constexpr int16_t kTxModFromObj = 2117;
inline constexpr int16_t kTxModToObj = 2118;
inline constexpr int16_t kTxAccrualObj = 2122;
inline constexpr int16_t kTxCashObj = 2123;
inline constexpr int16_t kTxTotalByLabelObj = 20429;
inline constexpr int16_t kCollectDatesPopObj = 4401;
inline constexpr int16_t kCollectColumnsObj = 4402;
inline constexpr int16_t kCollectDaysObj = 4403;
inline constexpr int16_t kCollectFromObj = 4406;
inline constexpr int16_t kCollectToObj = 4407;
inline constexpr int16_t kAgeDetailDatesPopObj = 4301;
inline constexpr int16_t kAgeDetailColumnsObj = 4302;
inline constexpr int16_t kAgeDetailFromObj = 4305;
inline constexpr int16_t kAgeDetailToObj = 4306;

inline constexpr int16_t kStdRepProjBillables = 237;
// The most days past due the collections report takes, as far as the ageing reaches.
inline constexpr int16_t kMaxDaysPastDue = 3650;

// The layout function of a transaction-style kind, also of the payroll and time kinds their areas
// register; none for the others.
using TxLayoutFunction = bool (*)(ReportDefType*);
TxLayoutFunction TxLayoutFor(int16_t reportID);

bool DoTransLayout(ReportDefType* report);
bool DoTxRptLayout(ReportDefType* report);
// The reports without a total-by choice: one or two dates, with or without the basis shown.
bool DoTransLayoutNoSort(ReportDefType* report, bool twoDates, bool withBasis);
// A kind's own form with the controls of the above (dates, columns, rows, open balance, basis) and its
// own date ranges.
bool DoTransLayoutForm(ReportDefType* report, int16_t form, int16_t datePick);
// The journals and the transaction history: form 6600 laid out by the position set.
bool DoJournalLayout(ReportDefType* report, int16_t positions);
bool DoMissCheckLayout(ReportDefType* report);
// The dates and the column list alone, in the given form (the report's own columns and their titles).
bool DoColumnsLayout(ReportDefType* report, int16_t form);
bool DoAuditTrailLayout(ReportDefType* report);
bool DoInvSmryLayout(ReportDefType* report);
bool DoCollectLayout(ReportDefType* report);
bool DoAgeDetailLayout(ReportDefType* report);

FormWord TxLayoutProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                      FormWord d2, FormWord d3);
FormWord CollectLayoutProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3);
FormWord AgeDetailLayoutProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3);

// Rebuilds the column list after the dictionary changed: the map, the report's column titles, the list.
void ResyncTxColumns(FormWinType* dialog);

// The dictionary entry shown on a row of the column list; none past the map.
TransDictEntry* TxLayoutEntryOfRow(ReportDefType* report, const TxLayoutEdit& edit, int32_t row);
// A press (firstClick) on a row shows or hides its column and remembers the new state; a drag over further
// rows (not firstClick) gives them that state. Rows past the map are ignored.
void ClickInTxLayoutColumnList(ReportDefType* report, TxLayoutEdit& edit, int32_t row, bool firstClick);
// The same for the dialog's own edit record and report.
void ClickInTxLayoutColumnList(FormWinType* dialog, int32_t row, bool firstClick);
// The title of a row: the leading column's own text for the first entry, else the column's title.
QString TxLayoutRowTitle(const ReportDefType* report, const TxLayoutEdit& edit, int32_t row);
// What an accepted dialog's columns and settings do to the report: a regeneration when its settings or an
// uncomputed column changed, else a new column layout when only the columns changed.
void TxLayoutApply(ReportDefType* report, TxLayoutEdit& edit);
