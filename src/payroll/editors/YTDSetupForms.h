#pragma once

// The two windows of the year-to-date set-up: the summary (form 30600) with every employee's adjustments
// by period, and the adjustment window (form 30200) of one employee and period with its wage grid and its
// grid of other payroll items, its period navigation and its recording.

#include "core/base/DateType.h"

#include <QString>

#include <cstdint>

class FormWinType;

// Opens the summary as of the date (brings it forward when it is open already); the open window.
FormWinType* DoEmpYTD(DateType asOf);
// Opens the adjustment window of the employee for the first period not yet entered; the open window.
FormWinType* EmpYTDEdit(int16_t employee, DateType asOf, bool fromSummary);
// The open summary and adjustment windows (nullptr when none).
FormWinType* EmpYTDSummaryWindow();
FormWinType* EmpYTDAdjustmentWindow();

// The text of a row of the open summary (empty without one).
QString EmpYTDSummaryRowText(int row);
