/*
 * Addresses a report's amounts as one flat array whose shape follows from the report's class and
 * the node counts of its axis trees. The cells are therefore sized after the trees are built, and
 * readers and writers go through the same index calculation. Line counts and first list positions
 * live on the tree nodes and are carried up the parent chain. The remaining code creates the lists
 * that feed a report and turns their notices into either an in-place change through the caller's
 * line procedure or a posted regeneration.
 */
#include "reports/engine/ReportCells.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/ErrorHandler.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TCrit.h"

// ---- Cells
// -------------------------------------------------------------------------------------------------

namespace {

// A missing tree counts as empty, so a report without a row tree gets no cells and every index
// into it is rejected.
int32_t nodeCount(const std::unique_ptr<NodeTreeType>& tree) {
    return tree ? tree->count() : 0;
}

// Tested before the wide layout both when sizing and when indexing, so a class 6 report with
// hasTxRows set has 9 cells per row, not 14. The two places must keep the same order, or indexes
// would no longer fit the allocation.
bool transactionLayout(const ReportDefType* report) {
    const uint8_t c = report->reportClass;
    return c == 0 || c == 5 || c == 9 || c == 10 || report->hasTxRows;
}
bool wideLayout(const ReportDefType* report) {
    const uint8_t c = report->reportClass;
    return c == 6 || c == 7 || c == 8;
}

// The cell index, or -1 when an index falls outside its tree.
int64_t cellIndex(const ReportDefType* report, int32_t a, int32_t b, int32_t c) {
    const int32_t rows = nodeCount(report->rowTree);
    if (a < 0 || a >= rows || b < 0)
        return -1;
    // The two fixed layouts ignore the column tree and c: with 9 cells per row, row 2 and b 4 give
    // cell 22.
    if (transactionLayout(report))
        return b < 9 ? int64_t(a) * 9 + b : -1;
    if (wideLayout(report))
        return b < 14 ? int64_t(a) * 14 + b : -1;
    const int32_t cols = nodeCount(report->colTree);
    if (b >= cols)
        return -1;
    // Widened before multiplying, because 50,000 rows by 50,000 columns already exceeds 32 bits.
    const int64_t at = int64_t(a) * cols + b;
    if (!report->subColTree)
        return at;
    const int32_t subs = report->subColTree->count();
    if (c < 0 || c >= subs)
        return -1;
    // Sub-columns vary fastest. With 3 columns and 2 sub-columns, (1, 2, 1) gives 1 * 3 + 2 = 5,
    // then 5 * 2 + 1 = 11.
    return at * subs + c;
}

} // namespace

void AllocReportCells(ReportDefType* report) {
    if (!report)
        return;
    const size_t rows = size_t(nodeCount(report->rowTree));
    size_t size = 0;
    if (transactionLayout(report))
        size = rows * 9;
    else if (wideLayout(report))
        size = rows * 14;
    else
        size = rows * size_t(nodeCount(report->colTree)) *
               size_t(report->subColTree ? std::max(1, report->subColTree->count()) : 1);
    // Replaces every earlier figure, and cell pointers handed out before this call must not be
    // used after it.
    report->cells.assign(size, CellType{});
}

CellType* GetBalArrayCell(ReportDefType* report, int32_t a, int32_t b, int32_t c) {
    const int64_t at = report ? cellIndex(report, a, b, c) : -1;
    // The index is checked against the trees as they are now, the size against the last
    // allocation; a tree that has grown since then fails here instead of reaching past the array.
    if (at < 0 || size_t(at) >= report->cells.size()) {
        TF_ERROR(kCellIndexOutside, a, 1);
        return nullptr;
    }
    return &report->cells[size_t(at)];
}

BalType GetBalFromArray(ReportDefType* report, int32_t a, int32_t b, int32_t c) {
    const CellType* cell = GetBalArrayCell(report, a, b, c);
    return cell ? cell->bal : DollarType(0, 0, true);
}

void SetBalInArray(ReportDefType* report, BalType amount, int32_t a, int32_t b, int32_t c) {
    if (CellType* cell = GetBalArrayCell(report, a, b, c))
        cell->bal = amount;
}

void AddBalToArray(ReportDefType* report, BalType amount, int32_t a, int32_t b, int32_t c) {
    if (CellType* cell = GetBalArrayCell(report, a, b, c))
        cell->bal = BalAdd(cell->bal, amount);
}

void SubBalFromArray(ReportDefType* report, BalType amount, int32_t a, int32_t b, int32_t c) {
    if (CellType* cell = GetBalArrayCell(report, a, b, c))
        cell->bal = BalSubtract(cell->bal, amount);
}

// ---- Line counts
// -------------------------------------------------------------------------------------------

uint32_t GetTxRefCount(const NodeTreeType* tree, int32_t index) {
    return tree && tree->valid(index) ? tree->nodes[size_t(index)].txCount : 0;
}

// Counts the line on the node and on each ancestor up to the root. Each keeps its own lowest
// position: for a line at 4, a node whose firstTx is 7 takes 4, while a parent already at 2 stays.
// The flag reports only a change from -1 on the node itself, not a lowered position or a change on
// an ancestor.
void IncTxRefCount(NodeTreeType* tree, int32_t index, int32_t position, bool* first) {
    if (first)
        *first = false;
    if (!tree || !tree->valid(index))
        return;
    for (int32_t i = index; tree->valid(i); i = tree->nodes[size_t(i)].parent) {
        Node& n = tree->nodes[size_t(i)];
        ++n.txCount;
        if (position == -1 || n.firstTx != -1) {
            if (position != -1 && position < n.firstTx)
                n.firstTx = position;
        } else {
            n.firstTx = position;
            if (first && i == index)
                *first = true;
        }
    }
}

void DecTxRefCount(NodeTreeType* tree, int32_t index, int32_t position, bool* emptied) {
    if (emptied)
        *emptied = false;
    if (!tree || !tree->valid(index))
        return;
    for (int32_t i = index; tree->valid(i); i = tree->nodes[size_t(i)].parent) {
        Node& n = tree->nodes[size_t(i)];
        // Taken before the decrement, so 1 means the line leaving is the node's last.
        const uint32_t before = n.txCount;
        NodeDecTxCount(n);
        // A first line with others left keeps its position: the next line moves into it.
        if (position != -1 && position == n.firstTx && before == 1) {
            n.firstTx = -1;
            if (emptied && i == index)
                *emptied = true;
        }
    }
}

void IncBegBalRefCount(NodeTreeType* tree, int32_t index) {
    if (!tree)
        return;
    for (int32_t i = index; tree->valid(i); i = tree->nodes[size_t(i)].parent)
        ++tree->nodes[size_t(i)].begBalCount;
}

// Undoes one increment, so it needs the same node and an unchanged parent chain.
void DecBegBalRefCount(NodeTreeType* tree, int32_t index) {
    if (!tree)
        return;
    for (int32_t i = index; tree->valid(i); i = tree->nodes[size_t(i)].parent)
        --tree->nodes[size_t(i)].begBalCount;
}

// An insertion at 5 moves a firstTx of 5 to 6. Run it before counting the new line with
// IncTxRefCount; afterwards it would also shift the position just stored for that line.
void BumpUpFirstTargs(NodeTreeType* tree, int32_t position) {
    if (!tree)
        return;
    for (Node& n : tree->nodes)
        if (n.firstTx != -1 && n.firstTx >= position)
            ++n.firstTx;
}

// A removal at 5 turns a firstTx of 6 into 5 and leaves 5 alone. Run it after DecTxRefCount;
// before it, a node whose only line was at 6 would match position 5 and be cleared by mistake.
void BumpDownFirstTargs(NodeTreeType* tree, int32_t position) {
    if (!tree)
        return;
    for (Node& n : tree->nodes)
        if (n.firstTx != -1 && n.firstTx > position)
            --n.firstTx;
}

// ---- Report lists
// ------------------------------------------------------------------------------------------

ReportListSource& ReportLists() {
    // The document is looked up on each call, so the connection follows whichever company is
    // current. The find filter starts out empty, which means no veto.
    static ReportListSource source{[]() -> TFConnection* {
                                       TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
                                       return doc ? &doc->connection() : nullptr;
                                   },
                                   {}};
    return source;
}

std::unique_ptr<TxList> RptCreateTxList(ReportDefType* report, TCritType& criteria, TxListProc notify,
                                        TxListProc filter, TxListFilterKind filterKind, uint16_t itemSize,
                                        uint32_t flags, std::shared_ptr<const LineFields> readFields) {
    if (!report)
        return nullptr;
    TFConnection* connection = ReportLists().connection ? ReportLists().connection() : nullptr;
    if (!connection)
        return nullptr;
    const bool matchesNothing = report->critEdit && report->critEdit->noMatch;
    // The criteria belong to the caller, so noMatch is forced only while the list is being created
    // and is put back afterwards.
    const bool noSearchBefore = criteria.noMatch;
    if (report->modifyOnOpen || matchesNothing)
        criteria.noMatch = true;
    TxListProc veto;
    if (report->reportDefType == 118 && ReportLists().findFilter)
        veto = ReportLists().findFilter();
    // Report flags and list flags are separate sets of bits, so each is translated by name; a new
    // report flag has no effect until it is added here.
    std::unique_ptr<TxList> list =
        CreateTxList(*connection, criteria, std::move(notify), std::move(filter), {}, report, itemSize,
                     ((flags & kRptListNoticesOnly) ? uint32_t(kTxListNoStorage) : 0u) |
                         ((flags & kRptListSearchItems) ? uint32_t(kTxListSearchItems) : 0u) |
                         ((flags & kRptListValuesOnly) ? uint32_t(kTxListValuesOnly) : 0u) |
                         ((flags & kRptListNarrowRead) ? uint32_t(kTxListNarrowRead) : 0u) |
                         ((flags & kRptListNoSearch) ? uint32_t(kTxListNoSearch) : 0u) |
                         ((flags & kRptListCashPortionsOnly) ? uint32_t(kTxListCashPortionsOnly) : 0u),
                     nullptr, std::move(veto), filterKind, std::move(readFields));
    criteria.noMatch = noSearchBefore;
    if (list && report->critEdit) {
        const TCritEditType& edit = *report->critEdit;
        // A paid filter alone is not enough: with agingDays 0 it counts only when specificsKind is
        // 3, while with agingDays 30 it counts for any kind.
        const bool paidAndAged = edit.paidFilter != 0 && (report->specificsKind == 3 || edit.agingDays != 0);
        if (report->reportDefType == 17 || paidAndAged)
            list->rebuildOnLineChange = true;
    }
    return list;
}

// Only a report with at least one open date end and a period axis can go stale this way. The row
// axis is looked at first, and the column axis only when the rows are not periods.
bool ReportShouldRegen(ReportDefType* report) {
    if (!report || report->reportClass == 5)
        return false;
    if (RptDateComplete(report->dateCrit.from) && RptDateComplete(report->dateCrit.to))
        return false;
    const NodeTreeType* axis = nullptr;
    if (AxisIsDateFunc(report->rowAxis) || report->rowAxis == 59)
        axis = report->rowTree.get();
    else if (AxisIsDateFunc(report->colAxis))
        axis = report->colTree.get();
    if (!axis)
        return false;
    DateType earliest, latest;
    const PeriodAxisTxDates& dates = PeriodAxisDatesFor(report);
    // With no date source, or none found, today stands in for that end.
    if (!dates.earliest || !dates.earliest(earliest))
        earliest = GetSystemDate();
    if (!dates.latest || !dates.latest(latest))
        latest = GetSystemDate();
    // Any difference counts, in either direction: an axis built to 31 March is stale once the
    // latest date is 2 April, and also if it falls back to 20 March.
    return earliest != axis->firstDate || latest != axis->lastDate;
}

bool RptLineChangeRegens(ReportDefType* report, int16_t message, const TxUpdate* notice) {
    // A regeneration is already due, so no second one is posted.
    if (report->needsRegen)
        return true;
    const bool flagged = (message == kTxListMsgAdd && report->regenOnTxAdd) ||
                         (message == kTxListMsgRemove && report->regenOnTxDelete) ||
                         (message == kTxListMsgUpdate && report->regenOnTxChange);
    // A missing notice leaves nothing to apply in place, so it forces a regeneration as well.
    if (flagged || !notice || ReportShouldRegen(report)) {
        PostRegenReport(report, true, false);
        return true;
    }
    return false;
}

int32_t RptListNotice(ReportDefType* report, TxList& list, int16_t message, const TxUpdate* notice,
                      int32_t value, const ReportLineProc& lineProc, bool addsOnRead) {
    if (!report)
        return 0;
    // A zero targRecNum falls back to the notice's value.
    const uint32_t recNum = uint32_t(notice && notice->targRecNum ? notice->targRecNum : value);
    switch (message) {
    case kTxListMsgRegen:
        PostRegenReport(report, true, false);
        break;
    case kTxListMsgAdd:
    case kTxListMsgRemove:
    case kTxListMsgUpdate: {
        // Without a line procedure the report cannot follow the change in place.
        if (RptLineChangeRegens(report, message, lineProc ? notice : nullptr))
            break;
        // Past the check above, notice and lineProc are both set. An update runs both steps, old
        // line first: a change from 100 to 130 takes out 100 and then adds 130.
        if (message != kTxListMsgAdd && notice->oldTarg)
            lineProc(report, list, *notice->oldTarg, notice->master, recNum, 2);
        if (message != kTxListMsgRemove && notice->newTarg)
            lineProc(report, list, *notice->newTarg, notice->master, recNum, 1);
        PostRegenReport(report, false, false);
        break;
    }
    case kTxListMsgTargRead:
        // Lines read while a regeneration is due are skipped. Unlike the change notices, a missing
        // line procedure here does not ask for a regeneration.
        if (addsOnRead && !report->needsRegen && lineProc && notice && notice->newTarg)
            lineProc(report, list, *notice->newTarg, notice->master, recNum, 0);
        break;
    default:
        break;
    }
    return 0;
}

const Master* RptLineHeader::get() {
    if (!read_) {
        // Set before the attempt, so a failed read is remembered too and later calls return null
        // without trying again. The pointer returned refers to this object's own copy and lasts no
        // longer than the object.
        read_ = true;
        if (TFConnection* c = ReportLists().connection ? ReportLists().connection() : nullptr)
            have_ = MasterForRecNum(*c, uint32_t(master_), header_, true);
    }
    return have_ ? &header_ : nullptr;
}

// Op 1 with 100, then op 2 with 25, leaves 125; op 0 then reads 125 whatever amount is passed.
BalType RptTxRunningBal(RptRunningBal& balance, int16_t op, BalType amount) {
    if (op == 1)
        balance.value = amount;
    else if (op == 2)
        balance.value = BalAdd(balance.value, amount);
    return balance.value;
}
