#pragma once

// The Process W-2s window (form 30150): the employees paid in a tax year, with a checkmark to choose them
// and the reviewed and printed marks kept in their year-to-date list headers (bit 1 reviewed, 2 printed).
// Review opens the W-2 review over the checked rows; Print W-2s (and File > Print) prints the checked
// W-2s that were reviewed and marks them printed, Print W-3 the year's W-3 (W2Print.h). One window at a
// time; the saved desktop reopens it through the batch command of kind 22; Employees > Process W-2s… opens
// it.

#include "dict/BatchCommand.h"
#include "forms/FormTypes.h"
#include "payroll/w2/W2.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class FormObj;
class FormWinType;
class PeloraTable;

inline constexpr int16_t kProcessW2BatchKind = 22;
inline constexpr int16_t kProcessW2FormID = 30150;
inline constexpr int16_t kProcessW2YearObj = 30151;
inline constexpr int16_t kProcessW2TableObj = 30152;
inline constexpr int16_t kProcessW2MarkAllObj = 30153;
inline constexpr int16_t kProcessW2ReviewObj = 30154;
inline constexpr int16_t kProcessW2PrintObj = 30155;
inline constexpr int16_t kProcessW2PrintW3Obj = 30156;

enum ProcessW2Column : int16_t { kW2CheckCol, kW2NameCol, kW2SSNCol, kW2ReviewedCol, kW2PrintedCol };

// A social security number as lists show it: every digit but the last four as X, the separators kept.
QString SSNLastFour(const QString& number);

struct ProcessW2Table {
    int16_t emp = 0;
    QString ssNumber;
    QString ssShown; // the list's column: the last four digits only
    QString lastNameKey;
    bool isChecked = false;
    bool isReviewed = false;
    bool isPrinted = false;
    bool savedReviewed = false;
    bool savedPrinted = false;
};

// The window's record; its rows are the W-2 review's rows.
struct SProcessW2 : public W2Rows {
    int32_t year = 0; // a full year; 0 until the first list is built
    bool markAllShowing = true;
    int16_t checkedCount = 0;
    int16_t reviewedCount = 0;
    int16_t prevCount = 0;
    int16_t minYear = 0, maxYear = 0;
    std::vector<ProcessW2Table> rows;

    int16_t Year() const override { return int16_t(year); }
    int16_t EmployeeOf(int n) const override;
    bool IsReviewed(int n) const override;
    void MarkAsReviewed(int n) override;
    void MarkAsNotPrinted(int n) override;
    // The row of the n-th checked row (from 1); -1 when fewer are checked.
    int RowOfChecked(int n) const;
};

// How a rebuild treats the marks.
enum RefreshCheckmarks : int { kW2ReadMarks = 1, kW2KeepMarks = 2 };

// The lowest and highest year of the year-to-date year slots; false when there is no employee or none.
bool TaxYearsSupported(int16_t& minYear, int16_t& maxYear);
// Builds the rows for the record's year; today's year (the year before in January and February) when the
// year is not chosen yet, the lowest supported one when that lies outside.
void ProcessW2InitList(SProcessW2& s, int mode);
// Stores the marks that differ from those read, in one store transaction.
void SaveCheckmarks(SProcessW2& s);
// Clicking a row's checkmark (to the new value).
void ProcessW2Check(SProcessW2& s, size_t row, bool checked);

// Opens the window or brings the open one forward.
void ProcessW2();
FormWinType* ProcessW2Window();
SProcessW2* ProcessW2Current();

FormWord ProcessW2FormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3);
FormWord ProcessW2TableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);

using W2BatchCommand = WindowBatchCommand<kProcessW2BatchKind, &ProcessW2>;
using W2BatchHandler = WindowBatchHandler<W2BatchCommand>;

// Tests: whether the Option key counts as held (empty: the keyboard's Alt key).
void SetOptionKeyForTests(std::function<bool()> held);

// The batch handler of kind 22 and the menu command, made once by the payroll module's start.
void ProcessW2InitMod();
