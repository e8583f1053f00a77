#pragma once

// Statement runs: the statements of the chosen customers printed, previewed or e-mailed one mail per
// customer. A printed run is one print-view job: its counting pass records each statement's pages in the
// page table, and each drawing pass prints only the statement page that belongs to the page drawn. The
// statement charges' billed and due dates are written once, after the job ended printed (spooled or
// saved as PDF) or, for e-mail, after that customer's hand-off succeeded; never by a count, a preview, a
// cancel or a failure. Main thread only; one run at a time.

#include "sales/statements/StatementStyle.h"

#include <QStringList>

#include <functional>
#include <map>

struct PrintGenericRes;

class QObject;

// One printed page of a run: the statement's position (every yielded customer takes one), the page
// number in the run (from 1) and the customer.
struct StmtPage {
    int16_t index = 0;
    int32_t pageno = 0;
    int16_t custno = 0;
};
std::vector<StmtPage>& StmtPageTable();

// ---- Layout of a statement's resource lines on the printable area (points from the paper's top left)
struct StatementPage {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
using StatementLinePrints = std::function<bool(const PrintGenericRes& line)>;
// The date (field 1) below a top edge lower than 36: the fixed layout's label at 43, its value under it;
// else the value at the title block's top (61) and its label above it.
void PlaceStatementDate(std::vector<PrintGenericRes>& lines, const StatementPage& page, bool fixedLayout);
// The address (field 2) narrowed by half its overflow, value and label; then the header band's and the
// aging band's printed fields lose a point each, last line first, while their widths together pass the
// printable width; each keeps its right edge.
void NarrowStatementFields(std::vector<PrintGenericRes>& lines, const StatementPage& page,
                           const StatementLinePrints& prints);
// The title and date, the header band and the aging band each moved as a whole to end at the right edge.
void AlignStatementBands(std::vector<PrintGenericRes>& lines, const StatementPage& page);
// The table down to the footer (the tallest label and value of the printed fields 15-20) and, unless
// fixed, across the printable width; the table's bottom. The fixed layout, or no page, keeps the
// resource's table.
int32_t PlaceStatementTable(std::vector<PrintGenericRes>& lines, const StatementPage* page, bool fixedLayout,
                            const StatementLinePrints& prints);
// The aging band's labels at the table's bottom, its values 23 points lower.
void PlaceStatementAgingBand(std::vector<PrintGenericRes>& lines, int32_t tableBottom);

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
bool PrintOneStatement(CStatementStyle& style, StmtPrintInfo& info, int32_t templateRecNum = -1);
// Converts the template into the stored custom style of the style's name (made when missing); false when
// no template is given, the designer link cannot read it or the style could not be kept.
bool ConvertStatementTemplate(const CStatementStyle& style, int32_t templateRecNum);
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
