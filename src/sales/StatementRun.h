#pragma once

// Statement runs: the statements of the chosen customers printed, previewed or e-mailed one mail per
// customer. A printed run is one print-view job: its counting pass records each statement's pages in the
// page table, and each drawing pass prints only the statement page that belongs to the page drawn. The
// statement charges' billed and due dates are written once, after the job ended printed (spooled or
// saved as PDF) or, for e-mail, after that customer's hand-off succeeded; never by a count, a preview, a
// cancel or a failure. Main thread only; one run at a time.

#include "sales/StatementStyle.h"

#include <QStringList>

#include <map>

class QObject;

// One printed page of a run: the statement's position (every yielded customer takes one), the page
// number in the run (from 1) and the customer.
struct StmtPage {
    int16_t index = 0;
    int32_t pageno = 0;
    int16_t custno = 0;
};
std::vector<StmtPage>& StmtPageTable();

// What a run did: the statements produced (customer -> their charges' dates), and for e-mail the
// customers handed over and those that failed.
struct StatementRunResult {
    bool ok = false;
    std::map<int16_t, CStatementStyle::ChargeDates> produced;
    int32_t sent = 0;
    QStringList failed;
};

// The run with the style prepared (PreparePrintStatements); counting and drawing passes come from the
// print view. False (with 2000/108) when no statement was produced.
bool PrintAllStatements(CStatementStyle& style, StmtEdit& edit, StatementRunResult& result);
bool PrintOneStatement(CStatementStyle& style, StmtPrintInfo& info);
// A run's working record (the aging dates from the settings) and one customer's statement in it: false
// when the customer has no lists, no open transactions on an open-transaction statement, or the filters
// suppress it.
StmtPrintInfo NewStatementInfo(StmtEdit& edit);
bool PrepareStatement(CStatementStyle& style, const StmtEdit& edit, StmtPrintInfo& info, int16_t customer);

// The whole print (destination 0) or e-mail (1) command for the dialog; answers whether the statements
// went out. Fills the dialog's statement job.
bool RunStatements(StmtEdit& edit, uint32_t destination, QObject* window);
// The statement's form registered with the current printer for its sample (a template above 15, else the
// style's layout); false when the engine would not take it.
bool StatementRegisterFormForPrinter(CStatementStyle& style, int32_t templateRecNum);
void InstallStatementRuns();
