#pragma once

// The standard report, axis and report-class tables and their registration at the reports module's start;
// the registries themselves are in ReportDef.

#include "reports/engine/ReportDef.h"

// The static tables, each with its end row.
const CreateReportFuncs* RptStdReportTable();
const AxisFuncType* RptStdAxisTable();
const ReportCallBackFunc* RptCallBackTable();

// Register the rows of the tables whose functions exist, in table order.
void RptRegisterStdReports();
void RptRegisterStdAxes();
void RptRegisterCallBack();
// The module start: the default render callback, the summary recalculation steps, the three
// registrations and those of the kinds.
void ReportInitMod();
