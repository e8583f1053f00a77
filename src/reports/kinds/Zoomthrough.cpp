/*
 * Turns a click in a report into the next report or transaction, and builds the quick report of a
 * list entry. A click enters through RptZoomthrough, which picks a path by report class. The
 * summary path collects the criteria of the clicked nodes and joins them with the report's own
 * filters, while the line path finds the transaction behind the line. Quick reports start from
 * FillInGRCrit, which translates a list entry into criteria and a report number. Both sides end at
 * the replaceable hooks held by ZoomOpens, and InstallZoomthrough connects the entry points to the
 * rest of the program.
 */
#include "reports/kinds/Zoomthrough.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "records/SpecialAccounts.h"
#include "registers/RegWindows.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/output/ReportView.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TCritAnd.h"
#include "transactions/txlist/TxList.h"

namespace {

constexpr int16_t kReportWarnings = 25000;
// A node type. kBalanceSheetGroup has the same number but is an account type group, so the two
// constants can't stand in for each other.
constexpr int16_t kNetIncomeNode = 17;
constexpr int16_t kCashAtStartNode = 513;
constexpr int16_t kIncExpGroup = 24;
constexpr int16_t kBalanceSheetGroup = 17;
constexpr int16_t kNonPostingGroup = 15;
constexpr int16_t kTaxLineAxis = 71;
constexpr int16_t kItemsAxis = 21;

// An index of -1 means that nothing was clicked on that axis, and it gives null like a missing
// tree or an invalid index. The pointer leads into the tree's own node storage, so it is good only
// while that storage stays unchanged.
const Node* nodeAt(const std::unique_ptr<NodeTreeType>& tree, long index) {
    return tree && index >= 0 && tree->valid(int32_t(index)) ? &tree->nodes[size_t(index)] : nullptr;
}

// The axis kinds for which CustomZTCrit lets the account decide between reports 108 and 109.
bool accountAxis(int16_t kind) {
    return kind == 9 || kind == 10 || kind == 12 || kind == 36 || kind == 38;
}

// 108 for an income or expense account entry, 109 for anything else.
int16_t accountReport(const Node* node) {
    // The node type is tested first because only an account entry's key may be looked up as an
    // account. A null node also stops here and gives 109.
    const bool incExp =
        node && node->type == kNodeAccntEntry && DoAccntTypesMatch(AccntGet(node->key), kIncExpGroup);
    return incExp ? 108 : 109;
}

// False for a missing criteria object, a missing tree or a node that SetZTForAxis refuses. Callers
// then open nothing, since a report without that node's criterion would show too much.
bool applyNode(TCritEditType* crit, const std::unique_ptr<NodeTreeType>& tree, long index) {
    return crit && tree && SetZTForAxis(crit, tree.get(), index);
}

// A report that filters by due date hands on the due range, so the opened report is dated the same
// way as the one clicked.
DateCritType rangeOf(const TCritEditType& crit, const ReportDefType* report) {
    return report->filterByDueDate ? crit.dueRange : crit.dateRange;
}

// Quick reports pass a null parent. An empty hook opens nothing and answers null.
TFWindowRef open(int16_t id, const DateCritType* dates, const TCritEditType* crit, ReportDefType* parent) {
    ZoomTargets& t = ZoomOpens();
    return t.openReport ? t.openReport(id, dates, crit, parent) : nullptr;
}

void cashFlowForecastZT(ReportDefType* report, long row, long col) {
    // With a delay set, column 0 has no report behind it, so the user gets a warning instead.
    if (col == 0 && report->specifics.cff.delay != 0) {
        WarnMsg(kReportWarnings, kWarnForecastDelay, report->window);
        return;
    }
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    if (!crit)
        return;
    crit->dateRange.code = 0;
    bool failed = false;
    if (col != -1 && !applyNode(crit.get(), report->colTree, col))
        failed = true;
    // Stored before the row node is applied below, so the row tree already knows the clicked
    // column at that point; -1 is stored when there was none.
    if (report->rowTree)
        report->rowTree->zoomColumn = int32_t(col);
    if (row != -1 && !applyNode(crit.get(), report->rowTree, row))
        failed = true;
    if (failed)
        return;
    std::unique_ptr<TCritEditType> joined = AndTheCrit(crit.get(), report->critEdit.get());
    if (!joined)
        return;
    const DateCritType dates = rangeOf(*joined, report);
    // Column 2 opens report 78; every other column, and a click with no column (-1), opens 80.
    open(col == 2 ? 78 : 80, &dates, joined.get(), report);
}

} // namespace

ZoomTargets& ZoomOpens() {
    // Built on the first call and then shared. Because a reference is handed out, replacing a hook
    // affects all later opens.
    static ZoomTargets targets{
        [](int16_t id, const DateCritType* dates, const TCritEditType* crit, ReportDefType* parent) {
            return CreateStdReport(id, dates, crit, false, parent, false);
        },
        [](uint32_t recNum) { EditTransOfLine(recNum); }};
    return targets;
}

// The order of the arguments matters: a is the clicked cell and wins over b, the report's own
// filters. a is read directly, so it must not be null.
std::unique_ptr<TCritEditType> AndTheCrit(const TCritEditType* a, const TCritEditType* b) {
    std::unique_ptr<TCritEditType> result = TCritEditAnd(a, b);
    if (!result)
        return nullptr;
    // The cell's date range replaces the joined one without a condition. The fields below replace
    // it only when a sets them: with a paidFilter of 2 in a the result is 2, with 0 the joined
    // value stays.
    result->dateRange = a->dateRange;
    if (a->dueRange.code != 0)
        result->dueRange = a->dueRange;
    if (a->tactDateRange.code != 0)
        result->tactDateRange = a->tactDateRange;
    if (a->dueDateFallback)
        result->dueDateFallback = true;
    if (a->paidFilter != 0)
        result->paidFilter = a->paidFilter;
    return result;
}

int32_t CustomZTCrit(TCritEditType* criteria, ReportDefType* report, long row, long col, long,
                     int16_t* reportID) {
    const Node* colNode = nodeAt(report->colTree, col);
    const Node* rowNode = nodeAt(report->rowTree, row);
    // The first match wins, and the column is asked before the row. When nothing matches,
    // *reportID keeps the value the caller put in, which is the report's zoomReportID in
    // SummaryReportZT.
    if (colNode && colNode->type == kNetIncomeNode)
        *reportID = 82;
    else if (accountAxis(report->colAxis) && colNode)
        *reportID = accountReport(colNode);
    else if (rowNode && rowNode->type == kNetIncomeNode)
        *reportID = 82;
    else if (accountAxis(report->rowAxis) && rowNode)
        *reportID = accountReport(rowNode);
    // Comes after the chain above because it overrides it: on the tax line axis even a net income
    // column ends at 204 or 205. A row without a node gets 205.
    if (report->rowAxis == kTaxLineAxis)
        *reportID = rowNode && (rowNode->keyTrans & 2) ? 204 : 205;
    if (report->rowAxis == kItemsAxis && report->zoomReportID == 11 && criteria)
        criteria->plainLinesOnly = true;
    return 0;
}

// Starts from the report's dates, lets each clicked node change the criteria, and joins the
// report's filters last. The criteria object passed in is changed on the way, even when the result
// is null.
std::unique_ptr<TCritEditType> SetZTCrit(TCritEditType* criteria, ReportDefType* report, long row, long col,
                                         long subCol, int16_t*) {
    if (!criteria || !report)
        return nullptr;
    // Must precede the nodes, so that a node standing for a period can replace the report's full
    // range with its own.
    criteria->dateRange = report->dateCrit;
    const struct {
        long index;
        const std::unique_ptr<NodeTreeType>& tree;
    } steps[] = {{row, report->rowTree}, {col, report->colTree}, {subCol, report->subColTree}};
    for (const auto& s : steps)
        if (s.index != -1 && !applyNode(criteria, s.tree, s.index))
            return nullptr;
    const Node* rowNode = nodeAt(report->rowTree, row);
    // Cash at the start of the period comes from everything before it, so the range runs up to the
    // day before the report begins. For a report from 1 March it ends on the last day of February.
    // This follows the node steps so that none of them overwrites it.
    if (rowNode && report->cashFlowBasis && rowNode->type == kCashAtStartNode) {
        criteria->dateRange.from = LowDate();
        criteria->dateRange.to = DateSub(report->dateCrit.from, 1);
    }
    return AndTheCrit(criteria, report->critEdit.get());
}

void SummaryReportZT(ReportDefType* report, long row, long col, long subCol) {
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    if (!crit || !report)
        return;
    if (report->critEdit && report->critEdit->postingFilter == 0)
        crit->postingFilter = 0;
    int16_t id = report->zoomReportID;
    // Works on the same criteria as SetZTCrit, so plainLinesOnly set here is already present when
    // the report's filters are joined.
    CustomZTCrit(crit.get(), report, row, col, subCol, &id);
    std::unique_ptr<TCritEditType> result = SetZTCrit(crit.get(), report, row, col, subCol, &id);
    if (!result)
        return;
    const DateCritType dates = rangeOf(*result, report);
    open(id, &dates, result.get(), report);
}

void TxReportZT(ReportDefType* report, long row, long line) {
    const Node* node = nodeAt(report->rowTree, row);
    if (!node)
        return;
    // Line -1 stands for the row itself. It opens the row's summary report with no column, or
    // warns when the row holds no transactions.
    if (line == -1) {
        if (node->txCount == 0)
            WarnMsg(kReportWarnings, kWarnNoLines, report->window);
        else
            SummaryReportZT(report, row, -1, -1);
        return;
    }
    TxList* list = report->txLists[1].get();
    const int64_t pos = int64_t(node->firstTx) + line;
    if (!list || node->firstTx < 0 || line < 0 || line >= int64_t(node->txCount) ||
        pos >= int64_t(list->count))
        return;
    const uint32_t recNum = list->item(uint32_t(pos)).recNum();
    if (recNum != 0 && ZoomOpens().openTransaction)
        ZoomOpens().openTransaction(recNum);
}

// The single entry for clicks, with -1 for any part that wasn't hit. A report already marked
// destroyed is left alone, because the paths below read its trees and window.
void RptZoomthrough(ReportDefType* report, long row, long col, long subCol, long line) {
    if (!report || report->destroyed)
        return;
    switch (report->reportClass) {
    case 0:
    case 8:
        TxReportZT(report, row, line);
        return;
    case 1:
        SummaryReportZT(report, row, col, subCol);
        return;
    case 2:
        cashFlowForecastZT(report, row, col);
        return;
    case 5: {
        const Node* node = nodeAt(report->rowTree, row);
        if (node && node->auditHistory) {
            WarnMsg(kReportWarnings, kWarnAuditHistory, report->window);
            return;
        }
        TxReportZT(report, row, line);
        return;
    }
    case 6:
    case 7:
        // These classes drill down by row only, so the clicked column is dropped.
        SummaryReportZT(report, row, -1, -1);
        return;
    case 9:
    case 10: {
        // A linked row opens its own transaction (the history names the transaction, the detail its line).
        const Node* node = nodeAt(report->rowTree, row);
        if (!node || !node->linkedTx) {
            TxReportZT(report, row, line);
            return;
        }
        uint32_t recNum = node->keyTrans;
        Master header;
        TFConnection* c = ReportLists().connection ? ReportLists().connection() : nullptr;
        // The hook expects a line's record number. Class 10 has one in keyTrans, while class 9 has
        // to read the transaction header and take its firstTarg. Without a connection or a header
        // the number becomes 0 and nothing opens.
        if (report->reportClass == 9)
            recNum = c && MasterForRecNum(*c, node->keyTrans, header, true) ? uint32_t(header.firstTarg) : 0;
        if (recNum != 0 && ZoomOpens().openTransaction)
            ZoomOpens().openTransaction(recNum);
        return;
    }
    default:
        return; // list and mileage reports drill down in their own areas
    }
}

// ---- Quick reports ----

namespace {

// A criterion counts the fixed choices of the list before its entries. With 8 fixed choices, entry
// 1 becomes 8 and entry 3 becomes 10.
int16_t selectionOf(EdListType* list, int16_t entry) {
    return int16_t(entry + EdListCritFixedCount(list, 0) - 1);
}

// Refines the name criterion by the type of the name. The caller has already set date code 6,
// which types 0 and 1 replace with 0, while types 2 and 3 keep it.
void namesCrit(TCritEditType* c, EdListType* list, int16_t entry, int16_t* id, bool balance) {
    c->nameCrit.crit = selectionOf(list, entry);
    switch (NameGet(entry)) {
    case 0:
        c->dateRange.code = 0;
        c->postingFilter = 0;
        if (balance) {
            c->paidFilter = 2;
            c->accntCrit.crit = 7;
            *id = 232;
        } else {
            c->accntCrit.crit = 0;
            c->srcFilter = 1;
            c->paidFilter = 0;
            *id = 62;
        }
        return;
    case 1: {
        c->dateRange.code = 0;
        *id = 63;
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        // Tested before balance, so a name used in a tax item gets report 81 even when a balance
        // report was asked for.
        if (doc && NameIsUsedInTaxItem(nullptr, entry)) {
            const int32_t tax = FindSpecialAccnt(doc->connection(), 4, true);
            if (tax > 0)
                c->accntCrit.crit = selectionOf(gpAccntList(), int16_t(tax));
            *id = 81;
        } else if (balance) {
            c->paidFilter = 2;
            c->accntCrit.crit = 14;
            c->postingFilter = 0;
            *id = 233;
        } else {
            c->accntCrit.crit = 0;
            c->postingFilter = 0;
            c->srcFilter = 1;
            c->paidFilter = 0;
        }
        return;
    }
    case 2:
        c->accntCrit.crit = 6;
        *id = 64;
        return;
    case 3:
        c->plainLinesOnly = true;
        *id = 77;
        return;
    default:
        return;
    }
}

} // namespace

// Fills the criteria for one entry and chooses the report that suits it. On false the caller must
// not open anything.
bool FillInGRCrit(TCritEditType* c, int16_t registerAccount, EdListType* list, int16_t entry, int16_t* id,
                  bool balance) {
    if (!c || !list || list->listId == 0)
        return false;
    const int16_t e = selectionOf(list, entry);
    c->dateRange.code = 6;
    // A register account takes precedence over the kind of list: the entry is used as a name and
    // paired with that account.
    if (registerAccount != 0) {
        c->dateRange.code = 0;
        c->nameCrit.crit = e;
        c->accntCrit.crit = selectionOf(gpAccntList(), registerAccount);
        const int16_t type = AccntGet(registerAccount);
        *id = type == 1 || type == 5 ? 73 : 72;
        return true;
    }
    switch (list->listId) {
    case kAccntsListID: {
        c->accntCrit.crit = e;
        const int16_t type = AccntGet(entry);
        // The balance sheet group is tested first, so an account type matching both groups gets
        // report 83. An account in neither group keeps date code 6 and gets 61.
        if (DoAccntTypesMatch(type, kBalanceSheetGroup)) {
            c->dateRange.code = 0;
            *id = 83;
        } else if (DoAccntTypesMatch(type, kNonPostingGroup)) {
            c->postingFilter = 0;
            *id = 96;
        } else {
            *id = 61;
        }
        return true;
    }
    case kVehiclesListID:
        // The vehicle's mileage summary.
        c->nameCrit.crit = e;
        *id = 250;
        return true;
    case kNamesListID:
        namesCrit(c, list, entry, id, balance);
        return true;
    case kItemsListID:
        c->itemCrit.crit = e;
        c->plainLinesOnly = true;
        if (ItemGet(entry) == 1) {
            c->postingFilter = 0;
            c->noEstimates = c->noNonPostingSales = true;
            *id = 97;
        } else {
            *id = 65;
        }
        return true;
    case kClassesListID:
        c->classCrit.crit = e;
        c->accntCrit.crit = 20;
        c->plainLinesOnly = true;
        *id = 66;
        return true;
    case kTermsListID:
        c->termsCrit.crit = e;
        c->accntCrit.crit = 37;
        c->plainLinesOnly = true;
        *id = 67;
        return true;
    case kShipListID:
        c->viaCrit.crit = e;
        c->accntCrit.crit = 4;
        c->plainLinesOnly = true;
        *id = 68;
        return true;
    case kCustomerTypesListID:
        // The type lists store the plain entry number here, not the shifted one in e.
        c->custType = entry;
        c->accntCrit.crit = 20;
        c->plainLinesOnly = true;
        *id = 69;
        return true;
    case kVendorTypesListID:
        c->vendType = entry;
        c->accntCrit.crit = 20;
        c->plainLinesOnly = true;
        *id = 70;
        return true;
    case kJobTypesListID:
        // The job type's QuickReport: the transactions of its customers and jobs.
        c->jobType = entry;
        c->accntCrit.crit = 20;
        c->plainLinesOnly = true;
        *id = 131;
        return true;
    case 11:
        c->payMethCrit.crit = e;
        c->plainLinesOnly = true;
        *id = 71;
        return true;
    default: {
        // The list answers for itself.
        int16_t chosen = *id;
        // The list receives the criteria, the report number and the plain entry, and may change
        // the first two. An answer of 0 means it has no quick report.
        const intptr_t answer =
            list->proc(0, 73, reinterpret_cast<intptr_t>(c), reinterpret_cast<intptr_t>(&chosen), entry);
        *id = chosen;
        return answer != 0;
    }
    }
}

namespace {

// The common path of the quick reports. FillInGRCrit runs even when the caller names a report,
// since the criteria are needed either way; its choice of report counts only when reportID is
// kGlanceListChooses.
TFWindowRef glance(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry,
                   const EdListCritType* listCrit, bool balance, const DateCritType* range = nullptr,
                   const std::function<void(TCritEditType&)>& more = {}) {
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    if (!crit)
        return nullptr;
    int16_t chosen = kGlanceListChooses;
    if (!FillInGRCrit(crit.get(), registerAccount, list, entry, &chosen, balance))
        return nullptr;
    // Runs after the criteria are filled, so the caller's settings win over those chosen for the
    // entry.
    if (more)
        more(*crit);
    const DateCritType dates = range ? *range : crit->dateRange;
    if (listCrit && list) {
        if (list->listId == kNamesListID)
            crit->nameCrit = *listCrit;
        else if (list->listId == kAccntsListID)
            crit->accntCrit = *listCrit;
    }
    return open(reportID != kGlanceListChooses ? reportID : chosen, &dates, crit.get(), nullptr);
}

} // namespace

void RptGlance(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry) {
    glance(reportID, registerAccount, list, entry, nullptr, false);
}

TFWindowRef RptGlance4(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry,
                       const EdListCritType* listCrit, const DateCritType* range) {
    // Unlike RptGlance3, a missing range doesn't fall back to the dates chosen for the entry.
    static const DateCritType allDates{};
    return glance(reportID, registerAccount, list, entry, listCrit, false, range ? range : &allDates);
}

void RptGlanceOpenPOs(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry) {
    glance(reportID, registerAccount, list, entry, nullptr, false, nullptr, [](TCritEditType& c) {
        c.viewMask = 32768; // purchase orders alone
        c.receivedFilter = 1;
    });
}

void RptGlanceActiveEstimates(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry) {
    glance(reportID, registerAccount, list, entry, nullptr, false, nullptr, [](TCritEditType& c) {
        c.viewMask = 4194304; // estimates alone
        c.postingFilter = 0;
        c.activeFilter = 1;
    });
}

TFWindowRef RptGlance2(int16_t reportID, TCritEditType* criteria) {
    if (!criteria)
        return nullptr;
    const DateCritType dates = criteria->dateRange;
    return open(reportID, &dates, criteria, nullptr);
}

void RptGlance3(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry,
                const EdListCritType* listCrit) {
    glance(reportID, registerAccount, list, entry, listCrit, false);
}

void RptGlanceBal(int16_t reportID, int16_t registerAccount, EdListType* list, int16_t entry,
                  const EdListCritType* listCrit) {
    glance(reportID, registerAccount, list, entry, listCrit, true);
}

void RptGlanceEntries(int16_t listId, const std::vector<int16_t>& entries) {
    EdListType* list = EdListTypeToList(listId);
    if (!list || entries.empty())
        return;
    if (entries.size() == 1) {
        RptGlance(kGlanceListChooses, 0, list, entries.front());
        return;
    }
    EdListCritType several;
    several.crit = kEdListCritSeveral;
    several.selection = std::make_shared<EdListSelType>();
    // The selection takes plain entry numbers, without the shift that selectionOf applies to a
    // single choice.
    for (int16_t e : entries)
        several.selection->items.push_back({e, 0, 0});
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    if (!crit)
        return;
    int16_t chosen = kGlanceListChooses;
    // The first entry decides the report, the dates and the other filters for all of them. If the
    // first account is of the balance sheet group, the whole selection opens in report 83.
    if (!FillInGRCrit(crit.get(), 0, list, entries.front(), &chosen, false))
        return;
    // The chosen entries replace the one entry's criterion of the list.
    switch (listId) {
    case kAccntsListID:
        crit->accntCrit = several;
        break;
    case kNamesListID:
        crit->nameCrit = several;
        break;
    case kItemsListID:
        crit->itemCrit = several;
        break;
    case kClassesListID:
        crit->classCrit = several;
        break;
    case kTermsListID:
        crit->termsCrit = several;
        break;
    case kShipListID:
        crit->viaCrit = several;
        break;
    case 11:
        crit->payMethCrit = several;
        break;
    default:
        break;
    }
    const DateCritType dates = crit->dateRange;
    open(chosen, &dates, crit.get(), nullptr);
}

void InstallZoomthrough() {
    RenderHooks().zoomthrough = [](ReportDefType* report, intptr_t cell) {
        // The cell arrives as an integer holding a pointer to the record, which is read only
        // during this call. Zero means no cell.
        const auto* record = reinterpret_cast<const ZoomthroughRecord*>(cell);
        if (record)
            RptZoomthrough(report, record->rowNode, record->colNode, record->subIndex, record->lineIndex);
    };
    RegServices().rptGlance = [](int16_t kind, int16_t account, int16_t listID, int16_t, int16_t entry) {
        // The list is looked up at each call rather than kept from the time of installation.
        RptGlance(kind, account, EdListTypeToList(listID), entry);
    };
    TEditCommandHooks& hooks = tEditCommandHooks();
    hooks.rptGlance = [](int16_t kind, int16_t name) {
        if (name > 0)
            RptGlance(kind, 0, EdListTypeToList(kNamesListID), name);
    };
    hooks.rptGlanceBal = [](int16_t name) {
        if (name > 0)
            RptGlanceBal(kGlanceListChooses, 0, EdListTypeToList(kNamesListID), name, nullptr);
    };
}
