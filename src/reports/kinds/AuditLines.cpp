/*
 * Supplies the audit trail's drawing side: access to the audit records, the cells of history lines
 * and the report's callbacks, along with list helpers for building axes. A row request reaches
 * RTAuditCallBackProc, which hands history rows to FillInAuditHistoryLine and passes other rows on
 * to the transaction callback. For a history row, one master and one target are read through the
 * installed reader, and HistoryLine turns them into a cell for each visible column. The reader is
 * process-wide state, so it has to be installed before any history can show.
 */
#include "reports/kinds/AuditLines.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "forms/FieldInfo.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/CashFlowForecast.h"
#include "reports/kinds/TransReports.h"
#include "transactions/txlist/TxList.h"

#include <QDateTime>

namespace {

constexpr int16_t kProgressTitles = 25600;
// The render callback and CreateAuditAxis reach the same list through a literal 1, so the slot
// must change in all of them together.
constexpr size_t kMainList = 1;
constexpr int16_t kAxisTexts = 7400;
constexpr int16_t kNodeRoot = 91;

constexpr int16_t kViewNames = 4300;
constexpr int16_t kViewNameMarks = 4340;
constexpr int16_t kColumnTexts = 7200;
constexpr int16_t kSplitText = 42;
constexpr uint32_t kBitMarked = 0x40, kBitSourceName = 0x08, kBitSplit = 0x10, kBitToPrint = 0x100,
                   kBitNoPost = 0x200;

// Stands in while no reader is installed: these reads fail, so callers take their ordinary path
// for missing records and need no null test.
class NoAuditRecords : public AuditRecordReader {
public:
    bool readMaster(int32_t, uint32_t, AuditMaster&) override { return false; }
    bool readTarget(uint32_t, AuditTarget&) override { return false; }
    std::optional<QString> text(uint32_t) override { return std::nullopt; }
};

// Returns a reference to the pointer so that SetAuditRecordReader can assign through it.
AuditRecordReader*& installed() {
    static AuditRecordReader* reader = nullptr;
    return reader;
}

// Fills the cells of one history line.
class HistoryLine {
public:
    // Keeps references to the records and the line, so it must not outlive them. `first` tells
    // whether this is the entry's first line.
    HistoryLine(const AuditMaster& m, const AuditTarget& t, bool first, TransLine& line)
        : m_(m), t_(t), first_(first), line_(line) {}

    void fill(int16_t id);

private:
    QString text(int32_t reference) const {
        // Reference 0 means no text, and a reference the reader cannot resolve also gives an empty
        // string.
        return reference ? AuditRecords().text(uint32_t(reference)).value_or(QString()) : QString();
    }
    TransCell& cell(int16_t id) {
        // Cells are indexed by column id and grow on demand: id 35 on an empty line makes 36
        // cells. Growing may move them, so a returned reference should be used before the next
        // cell is asked for.
        if (size_t(id) >= line_.cells.size())
            line_.cells.resize(size_t(id) + 1);
        return line_.cells[size_t(id)];
    }
    void putText(int16_t id, const QString& s) {
        // The kind tells which member holds the value: 0 text, 1 date, 2 money, and further down 3
        // quantity, 6 unit price, 7 time and 10 number. Kind and member must be set together.
        TransCell& c = cell(id);
        c.kind = 0;
        c.text = s;
    }
    void putMoney(int16_t id, const BalType& b) {
        TransCell& c = cell(id);
        c.kind = 2;
        c.bal = b;
    }
    void putDate(int16_t id, const DateType& d) {
        TransCell& c = cell(id);
        c.kind = 1;
        c.date = d;
    }
    // A transaction-level column: empty on the following lines of an entry.
    bool master(int16_t id) {
        if (first_)
            return true;
        putText(id, QString());
        return false;
    }
    void fillMaster(int16_t id);
    void fillLine(int16_t id);

    const AuditMaster& m_;
    const AuditTarget& t_;
    bool first_;
    TransLine& line_;
};

QString itemDescription(const QString& name) {
    EdListType* items = EdListTypeToList(kItemsListID);
    if (!items || name.isEmpty())
        return {};
    const int16_t rec = EdListStringToItem(items, 0, name, 0);
    // Record numbers start at 1 here, so 0 or less means not found. Only the first line of a
    // description is kept.
    const auto* item = rec > 0 ? dynamic_cast<const Item*>(items->GetElement(rec)) : nullptr;
    return item ? item->desc.section(QLatin1Char('\n'), 0, 0) : QString();
}

void HistoryLine::fillMaster(int16_t id) {
    // On later lines master() has already blanked the cell, so nothing may be written after it.
    if (!master(id))
        return;
    switch (id) {
    case 2: {
        TransCell& c = cell(id);
        c.kind = 10;
        c.number = m_.transNum;
        break;
    }
    case 3:
        putText(id, (t_.bits & kBitMarked) ? GetIndNSString(kViewNameMarks, 1)
                                           : GetIndNSString(kViewNames, uint16_t(t_.view)));
        break;
    case 35: {
        TransCell& c = cell(id);
        c.kind = 7;
        c.time = m_.modTime;
        break;
    }
    case 36:
        // A user reference of 0 has a fixed name of its own, unlike other references, where 0
        // gives an empty text.
        putText(id, m_.userName == 0 ? QStringLiteral("Default User") : text(m_.userName));
        break;
    case 37:
        putText(id, m_.deleteTime ? QStringLiteral("Deleted") : QStringLiteral("Prior"));
        break;
    case 4:
        putDate(id, m_.date);
        break;
    case 6:
        putText(id, text(m_.refDoc));
        break;
    case 9:
        putDate(id, m_.shipDate);
        break;
    case 10:
        putText(id, text(m_.fob));
        break;
    case 11:
        putText(id, text(m_.via));
        break;
    case 12:
        putText(id, text(m_.terms));
        break;
    case 13:
        // Comes from the target although it is a transaction-level column, so the first line's due
        // date is the one shown.
        putDate(id, t_.dueDate);
        break;
    default:
        // Ids 68 to 82 map to custom fields 0 to 14: column 70 reads field 2. Widening the range
        // here also means widening it in fill().
        if (id >= 68 && id <= 82)
            putText(id, text(m_.custFieldData[size_t(id - 68)]));
        break;
    }
}

void HistoryLine::fillLine(int16_t id) {
    switch (id) {
    case 5:
        putText(id, text(t_.document));
        break;
    case 7:
        putText(id, text(t_.name));
        break;
    case 32:
        // With the source-name bit set the line carries the name itself; otherwise it is taken
        // from the sibling.
        putText(id, text((t_.bits & kBitSourceName) ? t_.name : t_.siblingName));
        break;
    case 8:
        putText(id, text(t_.memo));
        break;
    case 88:
        putDate(id, t_.billedDate);
        break;
    case 14:
        putText(id, text(t_.item));
        break;
    case 15:
        // The item by its name now: a renamed or deleted item has no description.
        putText(id, itemDescription(text(t_.item)));
        break;
    case 16:
        putText(id, text(t_.accnt));
        break;
    case 17:
        putText(id, text(t_.clas));
        break;
    case 18:
        putText(id, text(m_.rep));
        break;
    case 19:
        // The mask keeps the index between 0 and 3, whatever other bits are set: 0x102 gives 2.
        putText(id, QString(QLatin1Char(GetClearStates()[t_.bits & 3])));
        break;
    case 89:
        // The bit means the opposite of the mark: X appears when it is clear.
        putText(id, (t_.bits & kBitNoPost) ? QStringLiteral(" ") : QStringLiteral("X"));
        break;
    case 20:
        // Both bits are needed for the split text; with only one of them the sibling's account is
        // shown.
        putText(id, (t_.bits & kBitSourceName) && (t_.bits & kBitSplit)
                        ? GetIndNSString(kColumnTexts, kSplitText)
                        : text(t_.siblingAccnt));
        break;
    case 21:
        putText(id, (t_.bits & kBitToPrint) ? QStringLiteral("X") : QStringLiteral(" "));
        break;
    // These columns have no value in a history line and are written as empty text.
    case 22:
    case 24:
    case 25:
    case 31:
        putText(id, QString());
        break;
    case 23:
        putText(id, text(t_.payMeth));
        break;
    case 26:
        // With the source-name bit set, nothing is written and the cell keeps its default state.
        if (!(t_.bits & kBitSourceName)) {
            TransCell& c = cell(id);
            c.kind = 3;
            c.bal = t_.quantity;
        }
        break;
    case 27: {
        TransCell& c = cell(id);
        c.kind = 6;
        c.bal = t_.unitPrice;
        break;
    }
    case 28:
        // Columns 28 and 29 share the amount by sign: 120 fills 28 and leaves 29 at its default,
        // while -50 goes to 29 with its sign kept. Zero counts as not positive and goes to 29.
        putMoney(id, t_.amount.IsPositive() ? t_.amount : DollarType());
        break;
    case 29:
        putMoney(id, t_.amount.IsPositive() ? DollarType() : t_.amount);
        break;
    case 30:
        putMoney(id, t_.amount);
        break;
    default:
        // Ids 83 to 87 map to the line's custom fields 0 to 4: column 85 reads field 2.
        if (id >= 83 && id <= 87)
            putText(id, text(t_.custFieldData[size_t(id - 83)]));
        break;
    }
}

// Decides which columns appear on an entry's first line only. A new transaction-level id must be
// added both here and in fillMaster; left out here, it would go to fillLine, which ignores ids it
// does not know.
void HistoryLine::fill(int16_t id) {
    switch (id) {
    case 2:
    case 3:
    case 35:
    case 36:
    case 37:
    case 4:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        fillMaster(id);
        return;
    default:
        if (id >= 68 && id <= 82)
            fillMaster(id);
        else
            fillLine(id);
        return;
    }
}

} // namespace

// Returns the reader that was installed, so a caller can put it back. The reader is not owned and
// must live as long as it is installed; null brings back the empty one.
AuditRecordReader* SetAuditRecordReader(AuditRecordReader* reader) {
    AuditRecordReader* before = installed();
    installed() = reader;
    return before;
}

AuditRecordReader& AuditRecords() {
    static NoAuditRecords none;
    return installed() ? *installed() : none;
}

bool FillInAuditHistoryLine(const ReportDefType& report, const Node& node, int32_t offset, TransLine& line) {
    AuditMaster master;
    AuditTarget target;
    // An entry's targets have consecutive record numbers: with firstTarg 40, offset 2 reads target
    // 42. On failure `line` keeps its old contents, as it is reset only after both reads.
    if (!AuditRecords().readMaster(int32_t(node.keyLong2), node.keyLong, master) ||
        !AuditRecords().readTarget(uint32_t(master.firstTarg + offset), target))
        return false;
    line = TransLine();
    // Without a column dictionary the line stays blank, which still counts as filled.
    if (!report.transDict)
        return true;
    // Only offset 0 is the first line; at other offsets the transaction-level columns come out
    // empty.
    HistoryLine fill(master, target, offset == 0, line);
    for (const TransDictEntry& e : report.transDict->entries)
        if (e.visible)
            fill.fill(e.colID);
    return true;
}

// The result depends on the message: for kPopulate 0 is success and 1 failure, while for kLine 1
// means that a line was supplied and 0 that none was.
int32_t RTAuditCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    enum : int16_t { kLine = 2, kPopulate = 3, kRecalcDone = 7, kRecalcStarts = 11 };
    ReportDefType* report = RptLiveReport(tree);
    switch (message) {
    case kPopulate:
        // The axis made the list; a regeneration that dropped it makes it again.
        if (!report || (!report->txLists[1] && !BuildAuditTrailTxList(report)))
            return 1;
        return ReadAuditTrailTxList(report) ? 0 : 1;
    case kRecalcDone:
        if (report)
            AuditTrailRecalcDone(report);
        return 0;
    case kRecalcStarts:
        if (report)
            AuditTrailRecalcStart(report);
        return 0;
    case kLine:
        break;
    default:
        return RTTransCallBackProc(tree, message, a, b);
    }
    // For kLine, `a` carries the address of the request. A request that cannot be used here goes
    // to the transaction callback unchanged.
    auto* request = reinterpret_cast<RenderRowRequest*>(a);
    if (!report || !report->rowTree || !request || !request->fill)
        return RTTransCallBackProc(tree, message, a, b);
    const NodeTreeType& rows = *report->rowTree;
    const int32_t index = request->fill->nodeId;
    if (!rows.valid(index) || !rows.nodes[size_t(index)].auditHistory)
        return RTTransCallBackProc(tree, message, a, b); // the current transaction: the transaction line
    static TransLine line;                               // kept until the next request
    // History lines cannot be drilled into.
    if (auto* view = static_cast<Report*>(tree->view);
        view && request->fill->rowEntry >= 0 && size_t(request->fill->rowEntry) < view->rows.size())
        view->rows[size_t(request->fill->rowEntry)].selectable = 0;
    // lineIndex counts the lines within the row and becomes the target offset.
    if (!FillInAuditHistoryLine(*report, rows.nodes[size_t(index)], request->fill->lineIndex, line))
        return 0;
    request->line = &line;
    return 1;
}

// Returns false only when the root cannot be allocated. `filled` separately tells the caller
// whether to add rows: it stays false for a report to be modified on opening or one whose criteria
// match nothing.
bool StartTransListAxis(NodeTreeType* tree, const ReportDefType& report, const NodeText& footer, bool& filled) {
    filled = false;
    // With no parent and no previous row this becomes the root. CreateAuditAxis puts its rows
    // under node 0, so the tree must be empty at this point.
    const int32_t root = AllocTotalNode(tree, -1, -1, 0, 0, kNodeRoot, 1, kAxisTexts, NodeText::none(), footer,
                                        NodeText::none(), 0);
    if (root < 0)
        return false;
    Node& r = tree->nodes[size_t(root)];
    r.noZoom = r.noHeaderAmounts = r.noFooterAmounts = 1;
    filled = !(report.modifyOnOpen || (report.critEdit && report.critEdit->noMatch));
    return true;
}

// Calls `step` for the list's lines in order. An unreadable line or a false from `step` stops the
// walk and makes the result false, but steps already taken are not undone.
bool WalkTransListLines(ReportDefType& report, const std::function<bool(const Target& line, uint32_t index)>& step) {
    if (!BuildAuditTrailTxList(&report))
        return false;
    TxList* list = report.txLists[kMainList].get();
    DoWorking(qint64(list->count), 0, GetIndNSString(kProgressTitles, 1));
    bool made = true;
    for (uint32_t i = 0; i < list->count && made; ++i) {
        Target line;
        if (!TxListTargRead(list, i, line)) {
            made = false;
            break;
        }
        made = step(line, i);
        Percent(1);
    }
    // Reached after an early stop too, so the progress display opened above is closed.
    EndWorking();
    return made;
}

int32_t TransListRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t) {
    // Only message 0, which creates the report, is handled; its `a` carries the address of the
    // Tree.
    if (message != 0)
        return 0;
    auto* tree = reinterpret_cast<Tree*>(a);
    if (!CreateTransReport(tree, report))
        return 0;
    tree->colCount = 9;
    return 1;
}

int32_t AuditRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    return TransListRptProc(report, message, a, b);
}
