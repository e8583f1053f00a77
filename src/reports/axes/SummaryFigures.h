#pragma once

// Whether a summary list may take the accounts' monthly figures instead of reading its lines: the report
// places a line by its account and its date alone (account, period, total and comparison axes whose
// periods are whole months), adds its amount and nothing else, on accrual basis; the list's criteria
// test only dates of whole months, accounts and the posting state, and the user sees payroll. An
// inventory part's cost lines come from its items' cost figures, on the accounts the item names now. The
// figures then make the same cells and counts as the lines.

#include "records/AccountFigures.h"
#include "transactions/txlist/TxList.h"

#include <optional>
#include <vector>

class ReportDefType;
struct TCritType;
class Target;
namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

// The figures the list stands for, or none when its lines must be read. With the cash-basis or cash-flow
// filter (kind): the figures of the lines that count as they stand (see CashPortionAccnts and
// CashFlowNettedAccnts), of every date from the criteria's start to their end; the list reads the others.
std::optional<std::vector<AccountFigure>> SummaryFiguresFor(TFConnection& connection,
                                                            const ReportDefType& report, const TCritType& c,
                                                            TxListFilterKind kind = TxListFilterKind::Plain);

// The line a figure is placed as: its account, the first day of its month and its amount.
Target FigureLine(const AccountFigure& figure);

// Whether summary lists may take the figures at all (on unless a comparison turns them off), and how many
// lists took them since the program started (for tests and benchmarks).
bool& SummaryFiguresAllowed();
uint64_t& SummaryFigureFolds();
