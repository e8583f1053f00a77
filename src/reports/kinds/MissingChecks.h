#pragma once

// The missing-checks report: the account it lists (preset by a register, taken from its filters, or asked
// for), and the walk that marks duplicate numbers and numbers missing before a check. Main thread only.

#include "reports/engine/ReportDef.h"

#include <functional>

// The account the next missing-checks report lists when its filters name none (0: ask).
void RptSetMissingCheckAccount(int16_t account);
// The finish step of the report kind: false when no account was chosen (no report is made then).
bool FinishMissingCheck(ReportDefType* report);
// Splits the report's row before a repeated number and before a number that does not follow the previous
// one; false when a split could not be made.
bool MissingCheckWalk(ReportDefType* report);

// The question for the account, filled by the report windows: true with the account chosen (preset with
// the first bank account), false when cancelled.
struct MissingCheckServices {
    std::function<bool(int16_t& account)> askAccount;
};
MissingCheckServices& MissingCheckHooks();

struct TEditReportRequest;
// A transaction form's journal or history report: the standard report over the request's dates, with new
// filters naming the request's transaction number. False when the report cannot be made.
bool MakeFormReport(const TEditReportRequest& request);

// The registers' missing-checks command (the register's account, then the report), the transaction
// forms' reports and the finance-charge window's collections report.
void InstallMissingChecks();
