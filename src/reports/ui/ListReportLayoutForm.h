#pragma once

// The modify-report dialog of the list reports (form 650): the report's columns in a list with a check
// mark before each shown one. A click shows or hides a column and dragging over further rows gives them
// the state the first row took; OK applies the columns (memorized with the report), Cancel puts them back.

#include "core/base/WindowGlue.h"

#include <cstdint>

class ReportDefType;
struct TxLayoutEdit;

inline constexpr int16_t kListLayoutForm = 650;
inline constexpr int16_t kListLayoutColumnsObj = 2102;

namespace reports {

// Runs the dialog over the report's window and applies what it ended with; true (the engine goes on).
bool ListReportLayoutDialog(ReportDefType* report);

// The text of a row of the column list: the column's title, a custom field's label.
QString ListLayoutColumnTitle(const ReportDefType* report, const TxLayoutEdit& edit, int32_t row);

} // namespace reports
