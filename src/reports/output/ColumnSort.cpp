/*
 * Sorts a report by one of its columns, moves columns, and keeps a stack of both actions so that
 * they can be repeated on a rebuilt report. A title click is tracked by ColumnTitleTracker,
 * matched to a column by position and passed to SortReportByColumn. There a ColumnSorter orders
 * the row tree first and the transaction lines under the rows second. Successful sorts and column
 * moves are appended to the sort stack of the report definition, and HydrateReport replays them in
 * that order. The sort marks on the columns decide which direction the next click takes.
 */
#include "reports/output/ColumnSort.h"

#include "printing/engine/ValueFormat.h"
#include "reports/engine/Report.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportLayout.h"
#include "transactions/txlist/TxList.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int16_t kRunningBalanceCell = 31;
constexpr size_t kMainListSlot = 1;
constexpr int16_t kTransactionHistory = 114;

enum class KeyType : uint8_t { None = 0, Amount = 1, Text = 2, Date = 3, DateRange = 4 };

bool IsListReport(int16_t id) {
    return id >= 213 && id <= 228;
}

// 0 when the report has no definition, which matches none of the report numbers tested here.
int16_t ReportNumber(const Report* r) {
    return r->hReport ? r->hReport->reportDefType : 0;
}

// The row-title columns: column 0 of a summary report, the row-header columns of the others.
bool IsTitleColumn(const Report* r, int32_t column) {
    return IsSummaryReport(r) ? column < std::max(1, r->rowHeaders) : column < r->rowHeaders;
}

int32_t ColumnCount(const Report* r) {
    return int32_t(r->cols.size());
}

// ---- Keys of the row tree ----

struct NodeKey {
    // Only the field belonging to the sort's KeyType is filled. A missing text differs from an
    // empty one and sorts before it.
    std::optional<QString> text;
    BalType amount = DollarType(0, 0, false);
    DateType date;
    DateType low, high;
};

// Missing text comes first when ascending, and two missing texts are equal. Case is ignored, so
// "bank" and "Bank" tie and keep their order.
int CompareText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (!a || !b)
        return a ? 1 : b ? -1 : 0;
    const int c = a->compare(*b, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Reduces a comparison to -1, 0 or 1, so that multiplying it by the sort direction can't overflow.
int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int CompareKeys(KeyType type, const NodeKey& a, const NodeKey& b) {
    switch (type) {
    case KeyType::Text:
        return CompareText(a.text, b.text);
    case KeyType::Amount:
        return Sign(BalSortCompare(a.amount, b.amount));
    case KeyType::Date:
        return Sign(DateCompare(a.date, b.date));
    case KeyType::DateRange: {
        // The start date decides and the end date breaks ties: 1 to 31 January comes before 1
        // January to 31 March.
        const int c = DateCompare(a.low, b.low);
        return Sign(c != 0 ? c : DateCompare(a.high, b.high));
    }
    default:
        return 0;
    }
}

// A copy of the row tree being sorted: one child per child node, in sibling order.
struct SortTree {
    // Index into the tree's rowNodes. Only the copies change places in a sort; the nodes
    // themselves keep their index.
    int32_t node = -1;
    NodeKey key;
    std::vector<std::unique_ptr<SortTree>> down;
};

// The cell of a transaction line in the sort column, copied (the engine keeps its line only until the
// next request).
struct LineCell {
    uint8_t kind = 0;
    BalType bal;
    DateType date;
    // Shared by several kinds: it holds a time, a number, a mark or the value of a numeric text,
    // depending on `kind`.
    int64_t number = 0;
    std::optional<QString> text; // none: the no-text marker
    bool numeric = false;        // the text reads as a number, `number` its value
};

// Dates (1), date and time (7), amounts (2, 3, 6, 12), numbers (4, 5, 10) and marks (8, 9); the rest is text.
bool IsTextKind(uint8_t kind) {
    return kind == 0 || kind == 11 || kind > 12;
}

// A text that reads as a number, as a 64-bit value (clamped).
int64_t NumberValue(const QString& text) {
    std::string bytes = text.trimmed().toStdString();
    // Separators have to go first because strtoll stops at the first character that isn't a digit:
    // "1,250" would otherwise read as 1.
    StripThousandSep(bytes);
    // strtoll answers the 64-bit limits for values beyond them.
    return int64_t(std::strtoll(bytes.c_str(), nullptr, 10));
}

// A missing line or cell comes back as kind 0 without text, which compares as missing text.
LineCell CopyCell(const TransLine* line, uint16_t id) {
    LineCell out;
    const TransCell* c = line ? line->cell(id) : nullptr;
    if (!c)
        return out;
    out.kind = c->kind;
    switch (c->kind) {
    case 1:
        out.date = c->date;
        break;
    case 7:
        out.number = c->time;
        break;
    case 2:
    case 3:
    case 6:
    case 12:
        out.bal = c->bal;
        break;
    case 4:
    case 5:
    case 8:
    case 9:
        out.number = c->number;
        break;
    case 10:
        // Read as unsigned, so a stored -1 counts as 4294967295 and sorts after the small numbers.
        out.number = int64_t(uint32_t(c->number));
        break;
    default:
        // Empty text stays missing, so blank cells gather at the front of an ascending sort.
        if (!c->text.isEmpty()) {
            out.text = c->text;
            // Measured once here rather than in every comparison.
            out.numeric = IsNumberNSString(c->text);
            if (out.numeric)
                out.number = NumberValue(c->text);
        }
        break;
    }
    return out;
}

// The engine's cells of one line of a node (its line at `offset`).
const TransLine* LineCells(Report* r, int32_t node, int32_t rowEntry, int32_t offset, int32_t visibleRow) {
    // The request points to `fill`, so both must live until RenderCall returns. The line in the
    // answer belongs to the engine, which is why callers pass it straight to CopyCell before
    // asking for another.
    TransFill fill;
    fill.nodeId = node;
    fill.rowEntry = rowEntry;
    fill.lineIndex = offset;
    fill.visibleRow = visibleRow;
    RenderRowRequest request;
    request.fill = &fill;
    RenderCall(r, kRenderLineCells, reinterpret_cast<intptr_t>(&request));
    return request.line;
}

int CompareLineCells(const LineCell& a, const LineCell& b, bool numbersInText) {
    if (a.kind != b.kind)
        return 0;
    switch (a.kind) {
    case 1:
        return Sign(DateCompare(a.date, b.date));
    case 2:
    case 3:
    case 6:
    case 12:
        return Sign(BalSortCompare(a.bal, b.bal));
    case 8:
    case 9:
        // Marks only count as set or not set: 1 and 5 tie, and unset comes before set.
        return (a.number != 0) == (b.number != 0) ? 0 : a.number == 0 ? -1 : 1;
    case 4:
    case 5:
    case 7:
    case 10:
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    default:
        break;
    }
    if (!a.text || !b.text)
        return a.text ? 1 : b.text ? -1 : 0;
    // Ascending, numeric texts come before other texts and compare by value, so "9" precedes "10"
    // and both precede "A1". Without this flag they compare as text and "10" precedes "9".
    if (numbersInText) {
        if (a.numeric && b.numeric)
            return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        if (a.numeric != b.numeric)
            return a.numeric ? -1 : 1;
    }
    return CompareText(a.text, b.text);
}

// Carries out one sort by one column. The row tree goes first, because rebuilding the row entries
// changes the rows that the line sort walks through. The key type and the row indexes are filled
// by sortRowAxis, so the key methods may be called only after that.
class ColumnSorter {
public:
    ColumnSorter(Report* r, int32_t column, bool ascending) : r_(r), column_(column), ascending_(ascending) {}

    bool sortReport() {
        if (column_ < 0 || column_ >= ColumnCount(r_))
            return false;
        bool sorted = sortRowAxis();
        const bool summary = IsSummaryReport(r_);
        // Outside the list reports, sorting by the running balance column orders the rows only and
        // leaves the transaction lines in place.
        if (!summary && (IsListReport(ReportNumber(r_)) ||
                         r_->cols[size_t(column_)].dataId != uint16_t(kRunningBalanceCell)))
            sorted = sortTransactions() || sorted;
        return sorted;
    }

private:
    // ---- The row tree ----

    KeyType keyType(const Node& first) const {
        // The first row node speaks for the whole title column: its type tells whether the titles
        // stand for date ranges, dates or plain text. A data column goes by its own kind, and a
        // summary report holds amounts outside its titles.
        const bool title = IsTitleColumn(r_, column_);
        if (IsSummaryReport(r_))
            return title ? KeyType::Text : KeyType::Amount;
        if (title)
            return first.type == 29 ? KeyType::DateRange : first.type == 28 ? KeyType::Date : KeyType::Text;
        switch (r_->cols[size_t(column_)].kind) {
        case 0:
            return KeyType::Text;
        case 1:
            return KeyType::Date;
        default:
            return KeyType::Amount;
        }
    }

    // Notes three things for each node: its last row, its last row with a label, and the labeled
    // one before that. For a node with labels on rows 4 and 9 and none on row 5, these are 9, 9
    // and 4. The value -1 means no such row.
    void indexRows() {
        const int32_t n = r_->pTree->rowCount;
        lastRow_.assign(size_t(n), -1);
        lastLabeled_.assign(size_t(n), -1);
        prevLabeled_.assign(size_t(n), -1);
        for (int32_t i = 0; i < NumRows(r_); ++i) {
            const RowEntry& e = r_->rows[size_t(i)];
            // Rows that belong to no node would index outside the three tables.
            if (e.nodeId < 0 || e.nodeId >= n)
                continue;
            lastRow_[size_t(e.nodeId)] = i;
            if (!StringBucket::StrIDIsNull(e.label)) {
                prevLabeled_[size_t(e.nodeId)] = lastLabeled_[size_t(e.nodeId)];
                lastLabeled_[size_t(e.nodeId)] = i;
            }
        }
    }

    QString rowTitle(int32_t row) const {
        StringBucket* s = r_->strings();
        const RowEntry& e = r_->rows[size_t(row)];
        return s && !StringBucket::StrIDIsNull(e.label) ? s->GetNSString(e.label) : QString();
    }

    // Hidden nodes and nodes without a row have no text, so they lead an ascending sort.
    std::optional<QString> textKey(const Node& node) {
        if (node.hidden)
            return std::nullopt;
        const int32_t last = lastRow_[size_t(node.index)];
        const bool title = IsTitleColumn(r_, column_);
        if (last < 0)
            return std::nullopt;
        if (title && !StringBucket::StrIDIsNull(r_->rows[size_t(last)].label))
            return rowTitle(last);
        if (IsSummaryReport(r_))
            return std::nullopt;
        if (title) {
            // The node's last row has no label here, so the title comes from an earlier row. If
            // row 4 has the label and rows 5 to 7 don't, row 4 supplies the key.
            const int32_t labeled = lastLabeled_[size_t(node.index)];
            const int32_t earlier =
                labeled >= 0 && labeled < last ? labeled : prevLabeled_[size_t(node.index)];
            return earlier >= 0 ? std::optional<QString>(rowTitle(earlier)) : std::nullopt;
        }
        if (node.firstTx == -1)
            return std::nullopt;
        // In a data column the node's first line stands for the whole group. A cell that isn't
        // text gives no key.
        const LineCell c = CopyCell(LineCells(r_, node.index, last, 0, 0), r_->cols[size_t(column_)].dataId);
        return IsTextKind(c.kind) ? c.text : std::nullopt;
    }

    // The amount is taken from the node's last row. Hidden nodes, nodes without a row and columns
    // that hold no figure get zero, so among themselves they tie and keep their order.
    BalType amountKey(const Node& node) const {
        BalType key = DollarType(0, 0, false);
        const int32_t last = lastRow_[size_t(node.index)];
        if (node.hidden || last < 0)
            return key;
        const ColEntry& c = r_->cols[size_t(column_)];
        if (!IsSummaryReport(r_)) {
            const uint16_t id = c.dataId;
            const bool figure = id == 25 || id == 27 || id == 30 || id == 31 || (id >= 39 && id <= 47) ||
                                id == 53 || id == 56 || id == 57;
            if (!figure)
                return key;
        }
        BalType value = FindBalVal(r_, last, column_);
        if (value.IsEmpty() || IsZero(value))
            return key;
        // The three sign changes are independent and can cancel out: 50 negated by this one and
        // the next is 50 again. Columns of kind 4 are exempt from the first two, and kind 9 from
        // the second.
        if (GetFlipSign(r_, column_, last) && c.kind != 4)
            value.Negate();
        if (r_->pTree->negateAmounts && c.kind != 4 && c.kind != 9)
            value.Negate();
        if (ReportNumber(r_) == 90 && (c.dataId == 39 || c.dataId == 41))
            value.Negate();
        return value;
    }

    DateType dateKey(const Node& node) {
        // The node's own start date is the fallback. It serves title columns, nodes without
        // transactions, and first lines whose cell isn't a date.
        DateType key = node.fromDate;
        const int32_t last = lastRow_[size_t(node.index)];
        if (node.hidden || IsSummaryReport(r_) || IsTitleColumn(r_, column_) || node.firstTx == -1 ||
            last < 0)
            return key;
        const LineCell c = CopyCell(LineCells(r_, node.index, last, 0, 0), r_->cols[size_t(column_)].dataId);
        return c.kind == 1 ? c.date : key;
    }

    // With a parent the copy is added to it and null is returned; only a call without a parent
    // gets the tree back. The keys are read while the original links are still untouched.
    std::unique_ptr<SortTree> copyNode(SortTree* parent, int32_t index) {
        const Node* nodes = r_->pTree->rowNodes;
        const Node& node = nodes[index];
        auto tree = std::make_unique<SortTree>();
        tree->node = index;
        switch (type_) {
        case KeyType::Amount:
            tree->key.amount = amountKey(node);
            break;
        case KeyType::Date:
            tree->key.date = dateKey(node);
            break;
        case KeyType::DateRange:
            tree->key.low = node.fromDate;
            tree->key.high = node.toDate;
            break;
        case KeyType::Text:
            tree->key.text = textKey(node);
            break;
        default:
            return nullptr;
        }
        SortTree* made = tree.get();
        if (node.firstChild >= 0 && node.firstChild < r_->pTree->rowCount)
            copyChildren(made, node.firstChild);
        if (parent) {
            parent->down.push_back(std::move(tree));
            return nullptr;
        }
        return tree;
    }

    void copyChildren(SortTree* parent, int32_t first) {
        const Node* nodes = r_->pTree->rowNodes;
        const int32_t count = r_->pTree->rowCount;
        // Guards a damaged sibling chain against looping.
        int32_t guard = count;
        for (int32_t s = first; s >= 0 && s < count && guard-- > 0; s = nodes[s].next)
            copyNode(parent, s);
    }

    // Each level is sorted within its own parent, so no node leaves its group.
    void sortTree(SortTree& t) {
        for (auto& child : t.down)
            sortTree(*child);
        const int direction = ascending_ ? 1 : -1;
        std::stable_sort(t.down.begin(), t.down.end(), [&](const auto& a, const auto& b) {
            // Descending turns the comparison round instead of reversing the result, so equal keys
            // keep their order. Descending, 5, 7, 5 becomes 7, 5, 5 with the former first 5 still
            // ahead of the other.
            return direction * CompareKeys(type_, a->key, b->key) < 0;
        });
    }

    // Only firstChild and next are rewritten. Nodes stay at their index, so node ids, parents and
    // transaction ranges remain valid. Children 3, 4, 5 sorted as 5, 3, 4 give firstChild 5 and
    // the chain 5 to 3 to 4, ended by -1.
    void copyTreeBack(const SortTree& t) {
        if (t.down.empty())
            return;
        Node* nodes = r_->pTree->rowNodes;
        nodes[t.node].firstChild = t.down.front()->node;
        for (size_t i = 0; i < t.down.size(); ++i)
            nodes[t.down[i]->node].next = i + 1 < t.down.size() ? t.down[i + 1]->node : -1;
        for (auto it = t.down.rbegin(); it != t.down.rend(); ++it)
            copyTreeBack(**it);
    }

    bool sortRowAxis() {
        Tree* t = r_->pTree;
        if (!t || !t->report || !t->rowNodes || t->rowCount < 1)
            return false;
        // The type and the row indexes must be ready before copyNode, which reads both for each
        // key.
        type_ = keyType(t->rowNodes[0]);
        indexRows();
        bool sorted = false;
        for (int32_t i = 0; i < t->rowCount; ++i) {
            // Each root is sorted by itself, and the roots keep their order among one another.
            if (t->rowNodes[i].parent >= 0)
                continue;
            std::unique_ptr<SortTree> tree = copyNode(nullptr, i);
            if (!tree)
                continue;
            sortTree(*tree);
            copyTreeBack(*tree);
            sorted = true;
        }
        // The row entries follow the links of the tree, so they are built anew. The tables from
        // indexRows are out of date from here on, and the line sort doesn't use them.
        if (sorted && !r_->rows.empty())
            BuildRowEntries(r_);
        return sorted;
    }

    // ---- Transaction lines ----

    struct LineRecord {
        int32_t vrow = 0;
        int32_t offset = 0;
        LineCell cell;
    };

    // The first visual row of every row entry.
    std::vector<int32_t> firstVisualRows() const {
        // A row without a visual row keeps -1, and callers skip it. Negative entries in hVRows
        // don't begin a row and are passed over.
        std::vector<int32_t> first(size_t(NumRows(r_)), -1);
        for (int32_t v = 0; v < r_->numVRows && v < int32_t(r_->hVRows.size()); ++v) {
            const int32_t e = r_->hVRows[size_t(v)];
            if (e >= 0 && e < NumRows(r_))
                first[size_t(e)] = v;
        }
        return first;
    }

    std::vector<LineRecord> records(int32_t row, int32_t firstV, const std::vector<int32_t>* shown) {
        const RowEntry& e = r_->rows[size_t(row)];
        std::vector<LineRecord> out;
        out.reserve(size_t(std::max(0, e.lineCount)));
        // Stops at the end of the visual rows. A row starting at visual row 10 with 3 lines gives
        // 10, 11 and 12.
        for (int32_t k = 0; k < e.lineCount && firstV + k < r_->numVRows; ++k) {
            LineRecord rec;
            rec.vrow = firstV + k;
            // With a map the offset is the line currently shown in that place; without one, lines
            // are shown in list order and the offset is simply k.
            rec.offset = shown ? (*shown)[size_t(firstV + k)] : k;
            out.push_back(rec);
        }
        return out;
    }

    void buildKeys(std::vector<LineRecord>& recs, int32_t row) {
        const RowEntry& e = r_->rows[size_t(row)];
        const uint16_t id = r_->cols[size_t(column_)].dataId;
        // Each cell is copied before the next line is requested, and the sort then works on the
        // copies without asking the engine again.
        for (LineRecord& rec : recs)
            rec.cell = CopyCell(LineCells(r_, e.nodeId, row, rec.offset, rec.vrow), id);
    }

    // The order of the records (indexes), equal keys keeping theirs.
    std::vector<uint32_t> order(const std::vector<LineRecord>& recs, bool numbersInText) const {
        // idx[k] tells which record goes to place k. Amounts 30, 10, 20 in ascending order give 1,
        // 2, 0.
        std::vector<uint32_t> idx(recs.size());
        for (uint32_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        const int direction = ascending_ ? 1 : -1;
        std::stable_sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) {
            return direction * CompareLineCells(recs[a].cell, recs[b].cell, numbersInText) < 0;
        });
        return idx;
    }

    bool hasRunningBalance() const {
        return std::any_of(r_->cols.begin(), r_->cols.end(),
                           [](const ColEntry& c) { return c.dataId == uint16_t(kRunningBalanceCell); });
    }

    // Moves a group's list items into the new order; its running balances start again from its first line.
    void reorderItems(TxList* list, uint32_t base, const std::vector<uint32_t>& idx, bool balances) {
        const size_t size = list->itemSize;
        const size_t n = idx.size();
        // All items are saved before any is written, because the new order goes into the same
        // places of the list and would overwrite items still needed.
        std::vector<uint8_t> bytes(n * size);
        std::vector<BalType> steps(n);
        BalType before = DollarType(0, 0, false);
        for (size_t i = 0; i < n; ++i) {
            TxItem item = list->item(uint32_t(base + i));
            std::memcpy(bytes.data() + i * size, item.bytes(), size);
            if (balances) {
                const BalType running = item.balAt(kRptItemRunningBalAt);
                // Recovers each line's own amount from the running balances: 100, 150, 120 gives
                // 100, 50 and -30. In the new order 2, 0, 1 the balances become -30, 70 and 120,
                // ending at the same total.
                steps[i] = i == 0 ? running : BalSubtract(running, before);
                before = running;
            }
        }
        BalType running = DollarType(0, 0, false);
        for (size_t k = 0; k < n; ++k) {
            TxItem item = list->item(uint32_t(base + k));
            std::memcpy(item.bytes(), bytes.data() + size_t(idx[k]) * size, size);
            if (balances) {
                running = k == 0 ? steps[idx[k]] : BalAdd(running, steps[idx[k]]);
                // Written after the copy, since the copied bytes still carry the balance of the
                // old order.
                item.setBalAt(kRptItemRunningBalAt, running);
            }
        }
    }

    // Reorders the items inside the list itself, each group within its own range. A node's firstTx
    // therefore stays right, and whoever reads the list by position sees the new order.
    bool sortListLines(TxList* list) {
        if (r_->rows.empty())
            return false;
        bool sorted = false;
        const bool balances = hasRunningBalance();
        const std::vector<int32_t> first = firstVisualRows();
        const Node* nodes = r_->pTree->rowNodes;
        for (int32_t row = 0; row < NumRows(r_); ++row) {
            const RowEntry& e = r_->rows[size_t(row)];
            if (e.kind != kEntryLines)
                continue;
            if (list->count >= 2 && first[size_t(row)] >= 0 && e.nodeId >= 0 &&
                e.nodeId < r_->pTree->rowCount) {
                const int32_t base = nodes[e.nodeId].firstTx;
                std::vector<LineRecord> recs = records(row, first[size_t(row)], nullptr);
                // A group of one line needs no sorting, and a range reaching beyond the list is
                // left as it is.
                if (recs.size() >= 2 && base >= 0 && uint64_t(base) + recs.size() <= list->count) {
                    buildKeys(recs, row);
                    reorderItems(list, uint32_t(base), order(recs, true), balances);
                }
            }
            // Set for each row of lines, moved or not, so true means that the report has lines to
            // sort, not that their order changed.
            sorted = true;
        }
        return sorted;
    }

    // Sorts without touching the transactions: mSortedVRows holds, for each visual row, the offset
    // of the line to show there. Only the report numbers listed here are sorted this way.
    bool sortVisualLines() {
        const int16_t id = ReportNumber(r_);
        if (!(id == kTransactionHistory || id == 130 || IsListReport(id) || id == 251 || id == 253))
            return false;
        if (r_->rows.empty())
            return false;
        std::vector<int32_t> map(size_t(std::max(0, r_->numVRows)), 0);
        // Lines sorted before keep that order among equal keys.
        const bool resort = r_->mSortedVRows.size() == map.size();
        if (!resort)
            for (int32_t v = 0; v < r_->numVRows; ++v)
                map[size_t(v)] = MapTrans(r_->hVRows, v);
        else
            map = r_->mSortedVRows;
        const std::vector<int32_t> shown = map;
        const std::vector<int32_t> first = firstVisualRows();
        bool sorted = false;
        for (int32_t row = 0; row < NumRows(r_); ++row) {
            if (r_->rows[size_t(row)].kind != kEntryLines || first[size_t(row)] < 0)
                continue;
            std::vector<LineRecord> recs = records(row, first[size_t(row)], &shown);
            buildKeys(recs, row);
            if (recs.size() >= 2) {
                const std::vector<uint32_t> idx = order(recs, false);
                // Writes offsets, not record indexes. If visual rows 10 to 12 show offsets 0, 1, 2
                // and the order is 1, 2, 0, they show 1, 2, 0 afterwards.
                for (size_t k = 0; k < idx.size(); ++k)
                    map[size_t(recs.front().vrow) + k] = recs[idx[k]].offset;
            }
            sorted = true;
        }
        if (sorted)
            r_->mSortedVRows = std::move(map);
        return sorted;
    }

    bool sortTransactions() {
        ReportDefType* def = r_->pTree ? r_->pTree->report : nullptr;
        if (!def)
            return false;
        TxList* list = def->txLists[kMainListSlot].get();
        // Report 114 takes the visual path even when it has a transaction list.
        if (list && def->reportDefType != kTransactionHistory)
            return sortListLines(list);
        return sortVisualLines();
    }

    Report* r_;
    int32_t column_;
    bool ascending_;
    KeyType type_ = KeyType::None;
    std::vector<int32_t> lastRow_, lastLabeled_, prevLabeled_;
};

// Callers check hReport first.
std::vector<int16_t>& StackOf(Report* r) {
    return r->hReport->sortStack;
}

// The first element is the count, followed by three numbers per action: kind, first and second.
// The count is limited to what is present: 10 elements hold at most 3 actions, even if the first
// one says 5.
int32_t StackCount(const std::vector<int16_t>& s) {
    if (s.empty())
        return 0;
    return std::clamp<int32_t>(s[0], 0, int32_t((s.size() - 1) / 3));
}

bool ValidEntry(const int16_t* e, int32_t columns) {
    switch (e[0]) {
    case kColumnActionSort:
        return e[1] >= 0 && e[1] < columns;
    case kColumnActionMove: {
        // The sign of a move's target gives the direction, so the range check uses its size: -3
        // means column 3.
        const int32_t target = e[2] > 0 ? e[2] : -int32_t(e[2]);
        return e[1] >= 0 && e[1] < columns && target < columns;
    }
    default:
        // Unknown kinds don't invalidate the stack; HydrateReport passes over them.
        return true;
    }
}

BigRect ColumnRect(const Report* r, int32_t c) {
    const ColEntry& e = r->cols[size_t(c)];
    return {r->BodyRect.top, double(e.rightEdge - e.width), r->BodyRect.bottom, double(e.rightEdge)};
}

} // namespace

// ---- Columns under a point ----

int32_t CalcSourceColAndRectFromPoint(const Report* r, double x, double, BigRect* title, BigRect* column,
                                      const ColEntry** entry) {
    if (!r)
        return -1;
    const int32_t last = std::min<int32_t>(r->lastCol, ColumnCount(r) - 1);
    for (int32_t c = 0; c <= last; ++c) {
        const ColEntry& e = r->cols[size_t(c)];
        // The first shown column whose right edge lies beyond x is taken, so the gap before a
        // column belongs to it. With right edges at 100 and 208, x 99 hits the first column and x
        // 100 the second.
        if (!e.shown || double(e.rightEdge) <= x)
            continue;
        const BigRect body = ColumnRect(r, c);
        if (column)
            *column = body;
        if (title)
            *title = {body.top, body.left, body.top + r->htColLabels, body.right};
        if (entry)
            *entry = &e;
        return c;
    }
    // The output parameters are left untouched when no column is found.
    return -1;
}

// ---- The action stack ----

int32_t GetStackSize(const Report* r) {
    if (!r || !r->hReport || r->hReport->sortStack.empty())
        return 0;
    // The size in bytes of the stack as 16-bit numbers: 2 for the count and 6 per action, so 14
    // for two actions.
    return 2 + 6 * StackCount(r->hReport->sortStack);
}

void AddToReport(Report* r, int16_t kind, int16_t first, int16_t second) {
    if (!r || !r->hReport)
        return;
    std::vector<int16_t>& s = StackOf(r);
    const int32_t count = StackCount(s);
    // Drops whatever lies beyond the counted actions, and on an empty stack creates the element
    // for the count.
    s.resize(size_t(1 + 3 * count));
    s.insert(s.end(), {kind, first, second});
    s[0] = int16_t(count + 1);
}

void AddSortToReport(Report* r, int32_t column, bool ascending) {
    if (!r || !r->hReport)
        return;
    const int16_t second = ascending ? 0 : -1;
    std::vector<int16_t>& s = StackOf(r);
    const int32_t count = StackCount(s);
    for (int32_t i = 0; i < count; ++i) {
        int16_t* e = &s[size_t(1 + 3 * i)];
        if (e[0] != kColumnActionSort || e[1] != column)
            continue;
        // A repeated sort moves to the end instead of being added twice, since the last sort
        // applied decides the order. Sorting columns 2, 4 and 2 again leaves 4, then 2. The count
        // stays the same.
        s.erase(s.begin() + 1 + 3 * i, s.begin() + 4 + 3 * i);
        s.resize(size_t(1 + 3 * (count - 1)));
        s.insert(s.end(), {kColumnActionSort, int16_t(column), second});
        s[0] = int16_t(count);
        return;
    }
    AddToReport(r, kColumnActionSort, int16_t(column), second);
}

void AddDragToReport(Report* r, int32_t source, int32_t target) {
    AddToReport(r, kColumnActionMove, int16_t(source), int16_t(target));
}

bool HydrateReport(Report* r) {
    if (!r || !r->hReport || r->hReport->sortStack.empty())
        return true;
    // The stack is taken out before the replay because the calls below record their actions again;
    // left in place, the actions would be doubled.
    std::vector<int16_t> stack = std::move(r->hReport->sortStack);
    r->hReport->sortStack.clear();
    const int32_t count = StackCount(stack);
    const int32_t columns = ColumnCount(r);
    for (int32_t i = 0; i < count; ++i)
        if (!ValidEntry(&stack[size_t(1 + 3 * i)], columns))
            return true;
    for (int32_t i = 0; i < count; ++i) {
        const int16_t* e = &stack[size_t(1 + 3 * i)];
        if (e[0] == kColumnActionMove) {
            TFRptColumnDragMoveColumn(r, e[1], e[2]);
        } else if (e[0] == kColumnActionSort) {
            // The column is counted from 1 so that column 0 can carry a sign too: descending by
            // column 0 is -1.
            const int16_t code = int16_t(e[1] + 1);
            TFReportColumnSortSortReportByColumn(r, e[2] < 0 ? int16_t(-code) : code);
        }
    }
    return true;
}

// ---- Moving ----

void TFRptColumnDragMoveColumn(Report* r, int32_t s, int32_t e) {
    if (!r)
        return;
    const int32_t n = ColumnCount(r);
    // A positive e moves the column right to e, and zero or a negative one moves it left to -e.
    // With columns A B C D, moving 0 to 2 gives B C A D, and moving 3 to -1 gives A D B C.
    const int32_t t = e <= 0 ? -e : e;
    // Row-title columns stay in front of the data columns: a move across that edge changes nothing.
    const bool crossesTitles = r->rowHeaders > 0 && (s < r->rowHeaders) != (t < r->rowHeaders);
    if (s >= 0 && s < n && t < n && !crossesTitles) {
        // Copied first, since shifting the neighbours overwrites its place.
        const ColEntry moved = r->cols[size_t(s)];
        int32_t from = -1, to = -1;
        if (e <= 0 && s >= t) {
            std::move_backward(r->cols.begin() + t, r->cols.begin() + s, r->cols.begin() + s + 1);
            r->cols[size_t(t)] = moved;
            from = t;
            to = s;
        } else if (e > 0 && s <= e) {
            std::move(r->cols.begin() + s + 1, r->cols.begin() + e + 1, r->cols.begin() + s);
            r->cols[size_t(e)] = moved;
            from = s;
            to = e;
        }
        // Provisional edges; drawing the titles sets them again from the widths.
        if (from >= 0) {
            int32_t edge = from > 0 ? r->cols[size_t(from - 1)].rightEdge : r->startX;
            for (int32_t c = from; c <= to; ++c) {
                ColEntry& col = r->cols[size_t(c)];
                // A hidden column adds no width but still gets an edge.
                if (col.shown)
                    edge += col.width + 8;
                col.rightEdge = int16_t(edge - 8);
            }
        }
    }
    AddDragToReport(r, s, e);
}

void ReportColumnDragEnded(Report* r, int32_t source, double x, double y) {
    if (!r || source < 0)
        return;
    const int32_t m = CalcSourceColAndRectFromPoint(r, x, y, nullptr, nullptr, nullptr);
    // The column lands directly behind the one it is dropped on, in either direction. Column 3
    // dropped on 1 passes -2 and ends at 2; column 0 dropped on 2 passes 2 and ends there too.
    TFRptColumnDragMoveColumn(r, source, m < source ? -(m + 1) : m);
}

// ---- Sorting ----

bool SortReportByColumn(Report* r, int32_t column, bool ascending) {
    if (!r || !r->pTree || column < 0 || column >= ColumnCount(r))
        return false;
    ColumnSorter sorter(r, column, ascending);
    // A sort that did nothing is neither recorded nor marked on the columns.
    if (!sorter.sortReport())
        return false;
    AddSortToReport(r, column, ascending);
    for (int32_t c = 0; c < ColumnCount(r); ++c) {
        ColEntry& e = r->cols[size_t(c)];
        if (c == column) {
            e.sortColumn = 1;
            e.sortedBefore = 1;
            e.sortDescending = ascending ? 0 : 1;
        } else {
            // Only the mark of the current sort is cleared. The column keeps sortedBefore and its
            // direction, which the next click on it reads.
            e.sortColumn = 0;
        }
    }
    return true;
}

bool TFReportColumnSortDoIt(Report* r, double x, double y) {
    const ColEntry* entry = nullptr;
    const int32_t column = CalcSourceColAndRectFromPoint(r, x, y, nullptr, nullptr, &entry);
    if (column < 0)
        return false;
    bool ascending = true;
    // Clicking the current sort column reverses it. A column sorted earlier returns to its last
    // direction, and one never sorted starts ascending. This path doesn't refresh the report
    // itself.
    if (entry->sortColumn)
        ascending = entry->sortDescending != 0;
    else if (entry->sortedBefore)
        ascending = entry->sortDescending == 0;
    return SortReportByColumn(r, column, ascending);
}

bool TFReportColumnSortSortReportByColumn(Report* r, int16_t code) {
    if (code == 0)
        return false;
    // The code is the column counted from 1, negative for descending: 3 is column 2 ascending and
    // -3 is column 2 descending. Zero names no column. Widening before the negation keeps the
    // lowest 16-bit value from overflowing.
    const int32_t column = (code > 0 ? code : -int32_t(code)) - 1;
    if (!SortReportByColumn(r, column, code > 0))
        return false;
    RefreshFlags f;
    f.recalc = f.notify = f.reformat = f.relayout = true;
    return RefreshReport(r, f);
}

// ---- The title tracker ----

bool ColumnTitleTracker::press(const Report* r, double x, double y, int32_t cursorState) {
    // Cleared first, so a press that hits no title also ends any earlier tracking.
    tracking_ = false;
    column_ = CalcSourceColAndRectFromPoint(r, x, y, &title_, nullptr, nullptr);
    if (column_ < 0)
        return false;
    movable_ = cursorState == kTitleStateMovable;
    track_ = title_;
    // A movable title is tracked in a narrow band around the press, so a small sideways motion
    // already becomes a drag. Pressed at 200, the band runs from 185 up to but not including 215.
    if (movable_) {
        track_.left = x - 15;
        track_.right = x + 15;
    }
    tracking_ = marked_ = inside_ = true;
    lastX_ = x;
    lastY_ = y;
    return true;
}

bool ColumnTitleTracker::inside(double x, double y) const {
    return x >= track_.left && x < track_.right && y >= track_.top && y < track_.bottom;
}

ColumnTitleTracker::Step ColumnTitleTracker::move(double x, double y) {
    if (!tracking_)
        return Step::None;
    lastX_ = x;
    lastY_ = y;
    const bool in = inside(x, y);
    // Only crossing the edge of the tracked area gives a step; moving about within or outside it
    // answers None.
    if (in == inside_)
        return Step::None;
    inside_ = in;
    if (in) {
        marked_ = true;
        return Step::Mark;
    }
    marked_ = false;
    // Leaving sideways can turn the press into a drag, which ends the tracking, so a later release
    // no longer sorts. Leaving through the top or bottom only removes the mark, and coming back
    // sets it again.
    if (x < track_.left || (movable_ && x >= track_.right)) {
        tracking_ = false;
        return Step::StartDrag;
    }
    return Step::Unmark;
}

bool ColumnTitleTracker::release(Report* r, double x, double y, int32_t* flags) {
    if (!tracking_)
        return false;
    // Brings the last position up to date; the step it returns isn't needed, because tracking ends
    // here anyway.
    move(x, y);
    tracking_ = marked_ = false;
    if (flags)
        *flags = kTitleStateSorted;
    // The whole title counts here, not the narrow band of a movable one. The flags above are set
    // even if the release lies outside and nothing is sorted.
    const bool inTitle = x >= title_.left && x < title_.right && y >= title_.top && y < title_.bottom;
    if (!inTitle)
        return false;
    return TFReportColumnSortDoIt(r, x, y);
}

bool ColumnTitleTracker::dragEnded(int32_t* flags) {
    tracking_ = marked_ = false;
    if (flags)
        *flags = kTitleStateMoved;
    return true;
}
