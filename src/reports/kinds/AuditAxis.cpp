/*
 * Builds the row tree of the audit trail report. CreateAuditAxis makes the root, walks the
 * transaction list and gives each run of lines with the same transaction one row, followed by its
 * earlier states from AllocAuditNodes. With deleted transactions shown, a second pass over the
 * audit records adds those whose newest state is a deletion. All rows hang under node 0, and the
 * shared `last` index keeps them in order, so each step must leave it at the row just added.
 */
#include "reports/kinds/AuditAxis.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "core/values/DateText.h"
#include "records/TransactionRecords.h"
#include "reports/axes/OtherAxes.h"
#include "reports/engine/ReportCells.h"
#include "reports/kinds/AuditLines.h"
#include "reports/kinds/CashFlowForecast.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TxList.h"

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kRootTotal = 95, kDeletedText = 151;
constexpr int16_t kNodeRow = 92;
constexpr int16_t kViewNames = 4300, kViewNameMarks = 4340;
constexpr int16_t kProgressTitles = 25600;
// The same bit as kBitMarked in the history lines; both choose the view name from kViewNameMarks,
// so they must agree.
constexpr uint32_t kAuditDiscountBit = 0x40;

QString viewName(int16_t view, bool discount) {
    return discount ? GetIndNSString(kViewNameMarks, 1) : GetIndNSString(kViewNames, uint16_t(view));
}

int32_t addState(NodeTreeType* tree, int32_t parent, int32_t last, const NodeText& header, int16_t indent,
                 int32_t key, uint32_t state, const AuditMaster& master) {
    const int32_t node = AllocTotalNode(tree, parent, last, indent, indent, kNodeRow, 1, kAxisTexts, header,
                                        NodeText::none(), NodeText::none(), 0);
    if (node < 0)
        return -1;
    Node& n = tree->nodes[size_t(node)];
    // The history line reads the state by its key and number.
    n.keyTrans = uint32_t(key);
    // The short key holds only 16 bits; FillInAuditHistoryLine reads the full number from keyLong
    // and the state key from keyLong2.
    n.key = int16_t(state);
    n.keyLong = state;
    n.keyLong2 = uint32_t(key);
    // auditHistory sends the row to the history filling in RTAuditCallBackProc; without it the row
    // would be drawn as a current transaction.
    n.noZoom = n.auditHistory = 1;
    // A negative target count is treated as 0, so the row has at least one line: 3 targets give 4,
    // -1 gives 1.
    n.txCount = uint32_t(std::max<int16_t>(master.numTargets, 0)) + 1;
    return node;
}

// The row of a transaction in the report's list: its view and number.
QString transactionText(const Target& line) {
    // The newest audit state is asked first and the transaction record read only when that gives
    // no number. If there is no connection or no record, the text shows 0.
    std::optional<QString> number = AuditRecordTransNumAsNSString(uint32_t(line.master));
    if (!number) {
        Master header;
        TFConnection* c = ReportLists().connection ? ReportLists().connection() : nullptr;
        number = QString::number(
            c && MasterForRecNum(*c, uint32_t(line.master), header, true) ? header.transNum : 0);
    }
    return viewName(line.view, line.isDiscount) + QLatin1Char(' ') + *number;
}

} // namespace

std::optional<QString> AuditRecordTransNumAsNSString(uint32_t transaction) {
    const auto states = AuditRecords().statesOf(transaction);
    AuditMaster newest;
    // States are numbered from 1, so the count is also the number of the newest one.
    if (!states || states->second == 0 || !AuditRecords().readMaster(states->first, states->second, newest) ||
        newest.transNum == 0)
        return std::nullopt;
    return QString::number(newest.transNum);
}

// Returns false only when a node cannot be allocated. A transaction without states adds nothing
// and counts as success.
bool AllocAuditNodes(NodeTreeType* tree, int32_t parent, int32_t& last, uint32_t transaction) {
    const auto states = AuditRecords().statesOf(transaction);
    if (!states)
        return true;
    // With 3 states the rows come out as 3, 2, 1. The unsigned counter ends at 0, and a count of 0
    // never enters the loop.
    for (uint32_t n = states->second; n >= 1; --n) {
        AuditMaster master;
        // An unreadable state ends the history here; the rows already added stay.
        if (!AuditRecords().readMaster(states->first, n, master))
            break;
        int32_t node = -1;
        // Only the newest state can head a deleted transaction. It gets a text of its own at
        // indent 0, as no current row stands above it to name it; the other states have no header
        // and indent 2.
        if (n == states->second && master.deleteTime != 0) {
            AuditTarget first;
            const bool read = AuditRecords().readTarget(uint32_t(master.firstTarg), first);
            const QString text =
                GetIndNSString(kAxisTexts, kDeletedText) +
                QStringLiteral(" (%1 %2) - deleted on %3")
                    .arg(read ? viewName(first.view, first.bits & kAuditDiscountBit) : QString(),
                         AuditRecordTransNumAsNSString(transaction).value_or(QString()),
                         DateAndTimeToString(master.deleteTime));
            node = addState(tree, parent, last, NodeText::fromText(text), 0, states->first, n, master);
        } else {
            node = addState(tree, parent, last, NodeText::none(), 2, states->first, n, master);
        }
        if (node < 0)
            return false;
        last = node;
    }
    return true;
}

bool CreateAuditAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def || !def->report)
        return false;
    ReportDefType& report = *def->report;
    bool filled = false;
    if (!StartTransListAxis(tree, report, NodeText::fromList(kRootTotal), filled))
        return false;
    // An axis that is not to be filled is still a success, with the root as its only node.
    if (!filled)
        return true;
    bool made = BuildAuditTrailTxList(&report);
    int32_t last = -1;
    if (TxList* list = made ? report.txLists[1].get() : nullptr) {
        DoWorking(qint64(list->count), 0, GetIndNSString(kProgressTitles, 1));
        uint32_t previous = 0;
        for (uint32_t i = 0; i < list->count && made; ++i) {
            Target line;
            // Only neighbouring lines are compared: masters 7, 7, 9 give two rows. A line with
            // master 0 is skipped as well, because `previous` starts at 0.
            if (!TxListTargRead(list, i, line) || uint32_t(line.master) == previous)
                continue;
            previous = uint32_t(line.master);
            const int32_t row = AllocTotalNode(tree, 0, last, 2, 2, kNodeRow, 1, kAxisTexts,
                                               NodeText::fromText(transactionText(line)), NodeText::none(),
                                               NodeText::none(), 0);
            made = row >= 0;
            if (!made)
                break;
            tree->nodes[size_t(row)].keyTrans = previous;
            tree->nodes[size_t(row)].noZoom = 1;
            tree->transRows.emplace(previous, row);
            last = row;
            // Passing `last` by reference makes the next transaction follow this one's history
            // instead of its own row.
            made = AllocAuditNodes(tree, 0, last, previous);
            Percent(1);
        }
        EndWorking();
    }
    if (report.showDeleted) {
        DoWorking(0, 0, GetIndNSString(kProgressTitles, 5));
        // The walk starts from 0 and a returned 0 ends it, so 0 can never be a transaction here.
        for (uint32_t t = AuditRecords().nextAudited(0); t != 0; t = AuditRecords().nextAudited(t)) {
            const auto states = AuditRecords().statesOf(t);
            AuditMaster newest;
            if (states && AuditRecords().readMaster(states->first, states->second, newest) &&
                newest.deleteTime != 0 && !AllocAuditNodes(tree, 0, last, t))
                return false;
        }
        EndWorking();
        // Any node besides the root is enough, so deleted transactions alone can carry the report
        // when no list was made.
        if (tree->count() > 1)
            return true;
    }
    return made;
}

// Uses the journal's search unchanged.
int32_t FindTxInAuditAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                          const Master* header, bool* again) {
    return FindTxInJournalAxis(tree, zero, line, lineRecNum, header, again);
}

// Leaves the criteria as they are and reports success.
bool SetZTAuditAxis(TCritEditType*, NodeTreeType*, long) {
    return true;
}
