#pragma once

// The Pay Employees window: form 29700 over a payroll run, one at a time, with its employee list (grid
// 29707). Create records the marked employees' paychecks or reviews them one by one; the list follows the
// names list, paychecks, preferences and the period's time activities. The saved desktop reopens it
// through the batch command of kind 21; Employees > Pay Employees… opens it.

#include "dict/BatchCommand.h"
#include "forms/FormTypes.h"
#include "payroll/paychecks/PayEmployees.h"

#include <memory>

class FormObj;
class FormWinType;
class PeloraTable;

inline constexpr int16_t kPayEmployeeFormID = 29700;
inline constexpr int16_t kPayEmpAccntObj = 29701;
inline constexpr int16_t kPayEmpPrintObj = 29702;
inline constexpr int16_t kPayEmpCheckDateObj = 29703;
inline constexpr int16_t kPayEmpPeriodEndObj = 29704;
inline constexpr int16_t kPayEmpCaptionObj = 29706;
inline constexpr int16_t kPayEmpListObj = 29707;
inline constexpr int16_t kPayEmpCreateObj = 29708;
inline constexpr int16_t kPayEmpMarkAllObj = 29709;
inline constexpr int16_t kPayEmpDoneObj = 29710;
inline constexpr int16_t kPayEmpReviewObj = 29711;
inline constexpr int16_t kPayEmpNoReviewObj = 29712;

// The list's columns.
enum PayEmpColumn : int16_t {
    kPayEmpMarkCol,
    kPayEmpNameCol,
    kPayEmpPeriodCol,
    kPayEmpRateCol,
    kPayEmpTimeCardCol,
    kPayEmpHoursCol,
    kPayEmpLastDateCol
};

// Opens the window or brings the open one forward.
void DoPayEmployee();
// The open window and its run; nullptr when none is open.
FormWinType* PayEmployeeWindow();
PayEmployee* PayEmployeeCurrent();

FormWord PayEmployeeFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3);
FormWord PayEmployeeTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q);

using PayEmpBatchCommand = WindowBatchCommand<kPayEmployeeBatchKind, &DoPayEmployee>;
using PayEmpBatchHandler = WindowBatchHandler<PayEmpBatchCommand>;

// The batch handler of kind 21 and the menu command, made once by the payroll module's start.
void PayEmpInitMod();
