/*
 * Builds the node trees of two report axes, the 1099 categories and the income-tax lines, and
 * decides which node a transaction line counts in. The Create functions allocate a root and its
 * children and leave a category index or tax-line id in key2; the FindTx and SetZT functions read
 * that key2 back, so both sides must agree on its meaning. Fixup1099CategoryAxis rewrites the
 * finished figures against the category thresholds, and the Rpt1099 functions read vendors and
 * amounts from the same array. InstallReport1099Figures sets a factory that generates a summary
 * report and answers the 1099 printing through those functions.
 */
#include "reports/axes/TaxAxes.h"

#include "app/document/WinGlue.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/SystemMetrics.h"
#include "core/base/TextSubst.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "purchases/Print1099.h"
#include "purchases/T1099.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/IncomeTax.h"
#include "transactions/txlist/TCrit.h"

#include <QPointer>

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kTotalText = 1, kLineTotalText = 4, kUncategorized = 184;
constexpr int16_t kVendorRow = 35;
constexpr size_t kTaxHeadingChars = 38;
constexpr uint8_t kSpecialRetainedEarnings = 8;

// The special tax lines after the sections: id, header text, whether they close to retained earnings.
struct SpecialLine {
    int16_t id;
    int32_t header;
    bool toRetEarn;
};
constexpr SpecialLine kSpecialLines[] = {
    {9911, 300, false}, {9912, 301, true},  {9901, 302, false},
    {9902, 303, true},  {9921, 304, false}, {9922, 305, true},
};

// A null tree and an index outside it both give null, so the SetZT functions have a single pointer
// to test.
const Node* nodeAt(const NodeTreeType* tree, long index) {
    return tree && tree->valid(int32_t(index)) ? &tree->nodes[size_t(index)] : nullptr;
}

// Asks for the category list to be read on each call and gives null when that fails. The code that
// runs per line or per column uses gp1099Manager directly instead.
T1099Manager* categories() {
    T1099Manager* m = Ensure1099Manager();
    return m && m->m_ReadCategoryList(false) ? m : nullptr;
}

// The tax line of an account as the axis keys it; none without the list.
std::optional<int16_t> taxLineOf(int16_t accnt) {
    TaxIDList* list = GetTaxIDPtr();
    return list ? list->GetDetailTaxID(accnt) : std::nullopt;
}

// Adds one line node after its sibling and returns its index, negative on failure. The line's own
// text is also the parameter of its total text. The flags are kept in keyTrans so that
// FindTxInTaxIDAxis can test them without going back to the list.
int32_t addTaxLine(NodeTreeType* tree, int32_t parent, int32_t after, const QString& text, int16_t id,
                   uint32_t flags, int16_t indent, int16_t level) {
    const QString total = ParamString(GetIndNSString(kAxisTexts, kLineTotalText), text.toUtf8().constData());
    const int32_t node = AllocTotalNode(tree, parent, after, indent, level, kNodeTaxLine, 1, kAxisTexts,
                                        NodeText::fromText(text), NodeText::fromText(total), NodeText::none(),
                                        (flags & kTaxLineUnreversed) ? 0 : 1);
    // A failed allocation gives a negative index, which must not be used to reach into the nodes.
    if (node >= 0) {
        tree->nodes[size_t(node)].key2 = id;
        tree->nodes[size_t(node)].keyTrans = flags;
    }
    return node;
}

// The sections of the tax-line list with their lines under the root; the last section's node.
bool addSections(NodeTreeType* tree, TaxIDList& list, int32_t& last) {
    const std::vector<TaxIDNode>& entries = list.Entries();
    // The list is flat: a heading, its lines, then an entry with id -1 that ends the section. For
    // heading, a, b, -1, heading, c the first pass starts at 0, stops j at 3 and goes on at 4.
    // When the last section has no end entry, j stops at the size and i lands one past it, which
    // also ends the loop.
    for (size_t i = 0; i < entries.size();) {
        const QString heading = list.Text(entries[i]).left(qsizetype(kTaxHeadingChars));
        const int32_t section =
            AllocTotalNode(tree, 0, last, 1, 1, kNodeTaxLine, 1, kAxisTexts, NodeText::fromText(heading),
                           NodeText::none(), NodeText::none(), 0);
        if (section < 0)
            return false;
        // A heading has no tax line of its own, so key2 gets the heading id and a search for a
        // line's id passes over it.
        tree->nodes[size_t(section)].key2 = kTaxLineHeading;
        // The caller goes on from this node: the special lines are chained after the last section
        // as its siblings.
        last = section;
        // Each section starts a new sibling chain, so its first line has no node before it.
        int32_t previous = -1;
        size_t j = i + 1;
        for (; j < entries.size() && entries[j].id != -1; ++j) {
            const TaxIDNode& e = entries[j];
            // Two one-character fields of the entry become flags: anything but a blank in d sets
            // kTaxLineUnreversed, and a P in p sets kTaxLineToRetEarn.
            const uint32_t flags =
                (e.d != ' ' ? kTaxLineUnreversed : 0u) | (e.p == 'P' ? kTaxLineToRetEarn : 0u);
            previous = addTaxLine(tree, section, previous, list.Text(e), e.id, flags, 2, 2);
            if (previous < 0)
                return false;
        }
        i = j + 1;
    }
    return true;
}

} // namespace

// ---- 1099 categories ----

bool Create1099CategoryAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    T1099Manager* m = categories();
    if (!m)
        return false;
    const int32_t root = AllocTotalNode(tree, -1, -1, 0, 0, kNode1099Root, 1, kAxisTexts, NodeText::none(),
                                        NodeText::fromList(kTotalText), NodeText::none(), 0);
    if (root < 0)
        return false;
    ReportDefType* report = def->report;
    // The root alone is a complete axis here, so this is a success; FindTxIn1099CategoryAxis
    // recognises it by the node count of one.
    if (report && report->critEdit && report->critEdit->noMatch)
        return true;
    int32_t last = -1;
    for (int i = 0; i < m->m_GetNumCategories(false); ++i) {
        const T1099Category* c = m->m_GetCategory(i);
        if (!c)
            continue;
        last = AllocTotalNode(tree, root, last, 1, 0, kNode1099Category, 1, kAxisTexts,
                              NodeText::fromText(c->name), NodeText::none(), NodeText::none(), 0);
        if (last < 0)
            return false;
        // The key is the category's index in the manager, not its position among the columns. A
        // category that could not be fetched gets no column, so the two can drift apart and
        // lookups have to compare key2.
        tree->nodes[size_t(last)].key2 = int16_t(i);
    }
    // The uncategorized column has to come last: FindTxIn1099CategoryAxis walks the nodes in order
    // and stops at the first key2 of -1, so a category placed after it would never be reached.
    const int32_t none =
        AllocTotalNode(tree, root, last, 1, 0, kNode1099Category, 1, kAxisTexts,
                       NodeText::fromList(kUncategorized), NodeText::none(), NodeText::none(), 0);
    if (none < 0)
        return false;
    tree->nodes[size_t(none)].key2 = -1;
    return true;
}

// The first in-use category that holds the line's account takes the line. An inactive category
// still has a column, but its lines fall through to the uncategorized one, as do all lines when
// there is no manager.
int32_t FindTxIn1099CategoryAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                                 bool* again) {
    if (again)
        *again = false;
    if (!tree || !line || tree->count() == 0)
        return -1;
    // An axis of the root alone (criteria that match nothing) counts every line in the root.
    if (tree->count() == 1)
        return 0;
    const T1099Manager* m = gp1099Manager;
    for (const Node& n : tree->nodes) {
        if (n.type != kNode1099Category)
            continue;
        if (n.key2 == -1)
            return n.index;
        const T1099Category* c = m ? m->m_GetCategory(n.key2) : nullptr;
        if (c && !c->inactive() && c->hasAccount(line->accnt))
            return n.index;
    }
    return -1;
}

// Narrows the criteria to the category of one node. The root is left without a restriction, and
// the result is true in either case.
bool SetZT1099CategoryAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    if (!crit || !n || n->type != kNode1099Category)
        return true;
    // The line test knows a category by its box id.
    const T1099Category* c = n->key2 >= 0 && gp1099Manager ? gp1099Manager->m_GetCategory(n->key2) : nullptr;
    // The uncategorized column has key2 -1 and so finds no category; kNo1099Category then stands
    // for it in the criteria.
    crit->category1099 = c ? c->id : kNo1099Category;
    return true;
}

// Leaves the criteria as they are; the category restriction is written by SetZT1099CategoryAxis
// into the edit form of the criteria.
void SetTCrit1099CategoryAxis(NodeTreeType*, TCritType*) {}

bool Rpt1099CategoriesSetUp() {
    const T1099Manager* m = categories();
    return m && m->m_CategoriesSetUp();
}

void Fixup1099CategoryAxis(ReportDefType* report) {
    if (!report || report->ignore1099Thresholds || !report->rowTree || !report->colTree)
        return;
    const T1099Manager* m = gp1099Manager;
    // A report without a sub-column tree, or with an empty one, still has one figure per cell, at
    // sub-column 0.
    const int32_t subCols = report->subColTree ? std::max(report->subColTree->count(), 1) : 1;
    for (const Node& col : report->colTree->nodes) {
        // The root column has another type and the uncategorized one a key2 of -1, so neither gets
        // a category and both keep their figures unchanged.
        const T1099Category* c =
            col.type == kNode1099Category && col.key2 >= 0 && m ? m->m_GetCategory(col.key2) : nullptr;
        if (!c || c->inactive())
            continue;
        // Total rows are tested by their own figure like the others; nothing is added up again
        // afterwards.
        for (int32_t row = 0; row < report->rowTree->count(); ++row)
            for (int32_t sub = 0; sub < subCols; ++sub) {
                BalType v = GetBalFromArray(report, row, col.index, sub);
                if (v.IsNegative())
                    v = BalNegate(v);
                // The sign is dropped before the comparison. With a threshold of 600, -750 becomes
                // 750 and stays, 600 stays, and 599 becomes zero.
                if (BalCompare(v, c->threshold) < 0)
                    v = DollarType(0, 0, true);
                SetBalInArray(report, v, row, col.index, sub);
            }
    }
}

namespace {

// The vendor rows with a positive grand total, in index order.
std::vector<int32_t> vendorRows(ReportDefType* report) {
    std::vector<int32_t> rows;
    if (!report || !report->rowTree)
        return rows;
    for (const Node& n : report->rowTree->nodes) {
        if (n.type != kVendorRow)
            continue;
        // Column 0 is the root of the column axis, so this cell is the vendor's grand total. A
        // vendor whose total is empty, zero or negative is left out, whatever its single
        // categories hold.
        const BalType total = GetBalFromArray(report, n.index, 0, 0);
        if (!total.IsEmpty() && !IsZero(total) && !total.IsNegative())
            rows.push_back(n.index);
    }
    return rows;
}

} // namespace

// The rows are collected anew on each call. The count and the n-th vendor of Rpt1099GetVendorInfo
// therefore match only while the figures stay the same between the calls.
int32_t Rpt1099VendorsToPrint(ReportDefType* report) {
    return int32_t(vendorRows(report).size());
}

bool Rpt1099GetVendorInfo(ReportDefType* report, int16_t n, int16_t categoryIndex, int16_t* vendorOut,
                          BalType* amountOut) {
    const std::vector<int32_t> rows = vendorRows(report);
    // A null report gives no rows, so the size test returns before colTree is reached.
    if (n < 0 || size_t(n) >= rows.size() || !report->colTree)
        return false;
    // Asking for category -1 means the root column, so the uncategorized column, whose key2 is
    // also -1, cannot be asked for here. Otherwise -1 marks a column not found yet, and the first
    // match is kept.
    int32_t col = categoryIndex == -1 ? 0 : -1;
    for (const Node& c : report->colTree->nodes)
        if (col == -1 && c.type == kNode1099Category && c.key2 == categoryIndex)
            col = c.index;
    if (col == -1)
        return false;
    const int32_t row = rows[size_t(n)];
    if (vendorOut)
        *vendorOut = report->rowTree->nodes[size_t(row)].key;
    if (amountOut)
        *amountOut = GetBalFromArray(report, row, col, 0);
    return true;
}

// ---- Income-tax lines ----

bool CreateTaxIDAxis(NodeTreeType* tree, AxisDef* def) {
    TaxIDList* list = GetTaxIDPtr();
    if (!tree || !def || !list || !list->SetUp())
        return false;
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = 2;
    tree->listId = 1;
    const int32_t root = AllocTotalNode(tree, -1, -1, 0, 0, kNodeTaxLine, 1, kAxisTexts, NodeText::none(),
                                        NodeText::none(), NodeText::none(), 0);
    if (root < 0)
        return false;
    // The root shares the heading id, since it is no tax line either.
    tree->nodes[size_t(root)].key2 = kTaxLineHeading;
    int32_t last = -1;
    if (!addSections(tree, *list, last))
        return false;
    for (const SpecialLine& s : kSpecialLines) {
        last = addTaxLine(tree, root, last, GetIndNSString(kAxisTexts, uint16_t(s.header)), s.id,
                          s.toRetEarn ? kTaxLineToRetEarn : 0u, 1, 1);
        if (last < 0)
            return false;
    }
    tree->retEarnNode = -1;
    TFConnection* connection = ReportLists().connection ? ReportLists().connection() : nullptr;
    // Without a connection the account stays 0, no tax line is looked up and the axis is built
    // without a retained-earnings node.
    const int32_t retEarn = connection ? FindSpecialAccnt(*connection, kSpecialRetainedEarnings, false) : 0;
    const std::optional<int16_t> id = retEarn > 0 ? list->GetDetailTaxID(int16_t(retEarn)) : std::nullopt;
    if (id && *id != 9901 && *id != 9921)
        for (Node& n : tree->nodes)
            if (n.index != root && n.key2 == *id) {
                tree->retEarnNode = n.index;
                // This node also receives earlier entries of other tax lines, which the criteria
                // SetZTTaxIDAxis makes from its key2 alone would not select. Zooming and detail
                // lines are switched off for it.
                n.balanceAccount = n.noZoom = n.noDetailLines = 1;
                break;
            }
    return true;
}

int32_t FindTxInTaxIDAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                          bool* again) {
    if (again)
        *again = false;
    if (!tree || !line)
        return -1;
    const std::optional<int16_t> id = taxLineOf(line->accnt);
    // An account without a tax line is not counted anywhere on this axis.
    if (!id)
        return -1;
    DateType start;
    if (const ReportDefType* report = tree->report) {
        start = report->dateCrit.from;
        if (tree->shiftedPeriods && report->compareListIndex == 2 && start.GetMonth()) {
            // The last day of the same month a year before.
            const int year = start.GetYear() - 1;
            start = DateType(DaysInMonth(start.GetMonth(), year), start.GetMonth(), year);
        } else if (tree->shiftedPeriods && report->compareListIndex == 1) {
            // The previous period is worked out from both ends of the range, but only the shifted
            // start is used below.
            DateType to = report->dateCrit.to;
            GenericPrevPeriod(&start, &to);
        }
    }
    for (const Node& n : tree->nodes) {
        if (n.index == 0 || n.key2 != *id)
            continue;
        // Entries of closing lines from before the period belong to retained earnings. With a
        // start of 1 January, an entry of 31 December moves to retEarnNode and one of 1 January
        // stays on its line. A zero start is an open range, so nothing moves.
        if ((n.keyTrans & kTaxLineToRetEarn) && !start.IsZero() && line->date < start &&
            tree->retEarnNode != -1)
            return tree->retEarnNode;
        return n.index;
    }
    return -1;
}

bool SetZTTaxIDAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    if (crit && n)
        crit->taxLine = n->key2;
    return true;
}

// The tree's index table is addressed by account number, so no nodes are searched. An account
// outside the table is not counted.
int32_t FindTxInTaxAccntZTAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                               bool* again) {
    if (again)
        *again = false;
    if (!tree || !line || line->accnt < 0 || size_t(line->accnt) >= tree->index.size())
        return -1;
    return tree->index[size_t(line->accnt)];
}

// ---- The 1099 summary that 1099 printing reads ----

namespace {

// A generated 1099 summary of a date range, kept hidden while the print window reads it.
// The company's closing closes its windows, this one's too, and frees the report: from then on there is
// nothing to read or destroy.
class Report1099Summary : public Report1099Figures {
public:
    Report1099Summary(TFWindowRef window, ReportDefType* report) : window_(window), report_(report) {}
    // The report is destroyed only while its window still holds it; after the company's closing
    // the pointer is stale and must not be passed on.
    ~Report1099Summary() override {
        if (ReportDefType* r = report())
            RptDestroy(r);
    }
    // A copy would destroy the same report a second time.
    Report1099Summary(const Report1099Summary&) = delete;
    Report1099Summary& operator=(const Report1099Summary&) = delete;
    int vendorsToPrint() const override {
        ReportDefType* r = report();
        return r ? Rpt1099VendorsToPrint(r) : 0;
    }
    std::optional<std::pair<int16_t, BalType>> vendorInfo(int vendor, int16_t category) const override {
        int16_t who = 0;
        BalType amount;
        ReportDefType* r = report();
        const int16_t column = category == -1 ? int16_t(-1) : categoryColumn(category);
        // An id without a column also comes back as -1, which Rpt1099GetVendorInfo would take as
        // all categories. It has to be turned away here so that the vendor's grand total is not
        // given as the amount of an unknown category.
        if (!r || (category != -1 && column < 0) ||
            !Rpt1099GetVendorInfo(r, int16_t(vendor), column, &who, &amount))
            return std::nullopt;
        return std::pair<int16_t, BalType>{who, amount};
    }

private:
    // The summary's category columns go by the categories' order; the printers name a category by its id.
    static int16_t categoryColumn(int16_t id) {
        const T1099Manager* m = Ensure1099Manager();
        for (int i = 0; m && i < m->m_GetNumCategories(false); ++i)
            if (const T1099Category* c = m->m_GetCategory(i); c && c->id == id)
                return int16_t(i);
        return -1;
    }
    // The one way to reach report_: the window object must still exist, be a window and have this
    // same report attached. The other methods call it anew each time instead of keeping the
    // result.
    ReportDefType* report() const {
        return window_ && IsWindow(window_.data()) && WinGetRefCon(window_.data()) == report_ ? report_
                                                                                              : nullptr;
    }

    // Becomes null by itself when the window object is destroyed, which report_ cannot do.
    QPointer<QObject> window_;
    ReportDefType* report_;
};

constexpr int16_t k1099Summary = 18;

} // namespace

void InstallReport1099Figures() {
    Report1099MakerHook() = [](DateType from, DateType to) -> std::unique_ptr<Report1099Figures> {
        DateCritType dates;
        dates.code = 13;
        dates.from = from;
        dates.to = to;
        // Caps Lock held shows the summary the window reads.
        const bool hidden = !KeyboardOverride(9, true);
        TFWindowRef window = CreateStdReport(k1099Summary, &dates, nullptr, hidden, nullptr, false);
        // The report belongs to the window and is found through it; without either one the caller
        // gets no figures object.
        auto* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
        if (!report)
            return nullptr;
        // From here the figures object owns the report and destroys it, with its window checked
        // first, when the caller lets go.
        return std::make_unique<Report1099Summary>(window, report);
    };
}
