/*
 * Builds the remaining report axes and matches lines and drill-downs to them: classes, terms,
 * payment and shipping methods, debit and credit, income and expense, sales tax, revenue tax,
 * missing checks, journal and payroll accounts. A create call fills the tree; a find call then
 * returns a node number or -1, by tree->index, by a walk, or by a fixed position that relies on
 * the order of creation. The SetZT calls turn a node into criteria. Sales tax borrows its rows
 * from the name and item axes, and payroll its index from the account axis. The tree also keeps
 * lookups of transactions for the terms, shipping and journal axes.
 */
#include "reports/axes/OtherAxes.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/values/DateText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "reports/axes/AccountAxes.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/ItemAxes.h"
#include "reports/axes/NameAxes.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportDef.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <algorithm>

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int16_t kColumnTexts = 7200;
constexpr int32_t kTotalText = 1;
constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kNoPayrollAccounts = 10;
constexpr int16_t kIncomeGroup = 29;
constexpr int16_t kExpenseChoice = 31, kIncomeChoice = 30;
constexpr int16_t kJournalSort = 11;
// Item names are cut to this many characters before they are placed under the vendor rows.
constexpr int kTaxItemNameChars = 55;

// One of the four list axes.
struct ListAxis {
    // A flat list has otherType -1 and nested false, so no other-nodes are made for it. The two
    // text numbers index kAxisTexts and label the row of lines without an entry.
    int16_t listId, budgetKey, rootType, entryType, otherType, noneType;
    int32_t noneHeader, noneTotal;
    bool nested;
};

constexpr ListAxis kClasses{
    kClassesListID, 4, kNodeClassRoot, kNodeClassEntry, kNodeClassOther, kNodeNoClass, 58, 59, true};
constexpr ListAxis kTerms{kTermsListID, 0, kNodeTermsRoot, kNodeTermsEntry, -1, kNodeNoTerms, 82, 83, false};
constexpr ListAxis kPayMeths{
    kPayMethodsListID, 0, kNodePayMethRoot, kNodePayMethEntry, -1, kNodeNoPayMeth, 80, 81, false};
constexpr ListAxis kShipMeths{kShipListID, 0, kNodeShipRoot, kNodeShipEntry, -1, kNodeNoShip, 78, 79, false};

// The position counts from 1 in sorted order. A missing element gives -1, which is below any real
// level and so ends a run.
int subLevelAt(EdListType* list, int16_t listId, int32_t position) {
    const EdListItemHdrType* e = list ? list->GetElement(SortedIndexEntry(listId, position)) : nullptr;
    return e ? int(e->GetSublevel()) : -1;
}

// Entries from the position on at one sub-level, a deeper run under the last entry with its other-node.
bool addListNodes(const ListAxis& a, EdListType* list, NodeTreeType* tree, int32_t parent, int16_t indent,
                  int16_t level, int32_t* pos, int32_t* outLast) {
    *outLast = -1;
    const int32_t n = SortedIndexSize(a.listId);
    int32_t position = *pos;
    if (position > n)
        return true;
    // For a flat list both levels are held at 0, so neither test in the loop fires and one run
    // takes the whole list, whatever sub-levels its elements carry.
    const int base = a.nested ? subLevelAt(list, a.listId, position) : 0;
    int32_t last = -1;
    while (position <= n) {
        const int sub = a.nested ? subLevelAt(list, a.listId, position) : 0;
        if (sub < base)
            break;
        // Classes at levels 0, 1, 0 give the first a nested run holding the second, then an
        // other-node for lines booked to the first class itself; the third becomes the first's
        // sibling.
        if (sub > base && last != -1) {
            int32_t out = -1;
            // The nested call advances position past its run, so there is no increment here. A run
            // that made no node counts as a failure, since the other-node needs a sibling to
            // follow.
            if (!addListNodes(a, list, tree, last, int16_t(indent + 1), int16_t(level + 1), &position,
                              &out) ||
                out == -1)
                return false;
            if (AllocListNodeOther(tree, last, out, a.otherType, list) < 0)
                return false;
            continue;
        }
        last = AllocListNode(tree, parent, last, indent, level, list, a.entryType, 0,
                             SortedIndexEntry(a.listId, position), false, false, 0);
        if (last < 0)
            return false;
        ++position;
    }
    *pos = position;
    *outLast = last;
    return true;
}

// Shared by the four list axes: root, entries, the row for lines without an entry, then the index.
// An empty list still succeeds, with just the root and, unless omitted, that last row.
bool listAxis(NodeTreeType* tree, AxisDef* def, const ListAxis& a) {
    if (!tree || !def)
        return false;
    EdListType* list = EdListTypeToList(a.listId);
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = a.budgetKey;
    tree->listId = a.listId;
    const int32_t top = AllocTotalNode(tree, -1, -1, 0, 0, a.rootType, 1, kAxisTexts, NodeText::none(),
                                       NodeText::fromList(kTotalText), NodeText::none(), 2);
    if (top < 0)
        return false;
    int32_t position = 1, last = -1;
    if (!addListNodes(a, list, tree, top, 1, 0, &position, &last))
        return false;
    if (!def->omitUnassigned &&
        AllocTotalNode(tree, top, last, 1, 1, a.noneType, 0, kAxisTexts, NodeText::fromList(a.noneHeader),
                       NodeText::fromList(a.noneTotal), NodeText::none(), 2) < 0)
        return false;
    // The index is addressed by record number, so it reaches to the highest one in the list, with
    // slot 0 kept for lines that have no entry.
    int32_t highest = 0;
    for (int32_t p = 1; p <= SortedIndexSize(a.listId); ++p)
        highest = std::max<int32_t>(highest, SortedIndexEntry(a.listId, p));
    tree->index.assign(size_t(highest) + 1, -1);
    for (const Node& node : tree->nodes) {
        // An entry with sub-entries takes no lines itself; its other-node has no children and
        // fills the slot of its key instead.
        if (node.firstChild != -1)
            continue;
        if (node.type == a.noneType)
            tree->index[0] = node.index;
        else if ((node.type == a.entryType || node.type == a.otherType) && node.key > 0 &&
                 node.key <= highest)
            tree->index[size_t(node.key)] = node.index;
    }
    return true;
}

int32_t indexed(const NodeTreeType* tree, int32_t key) {
    return tree && key >= 0 && size_t(key) < tree->index.size() ? tree->index[size_t(key)] : -1;
}

// The transaction's terms and shipping method: from the header passed, else read once per transaction.
std::pair<int16_t, int16_t> headerKeys(NodeTreeType* tree, const Target& line, const Master* header) {
    // A header handed in is used as it is and not stored. The first of the pair is the terms and
    // the second the shipping method; the find calls depend on that order.
    if (header)
        return {header->terms, header->via};
    const uint32_t master = uint32_t(line.master);
    // Lines of one transaction share these values, so a transaction with 30 lines costs one read
    // instead of 30.
    if (const auto found = tree->headerKeys.find(master); found != tree->headerKeys.end())
        return found->second;
    std::pair<int16_t, int16_t> keys{0, 0};
    TFConnection* connection = ReportLists().connection ? ReportLists().connection() : nullptr;
    Master m;
    // Without a connection, with a record number of 0 or less, or after a failed read, the keys
    // stay 0 and the line goes to the row without terms or shipping method, if the axis has one.
    if (connection && line.master > 0 && MasterForRecNum(*connection, master, m, true))
        keys = {m.terms, m.via};
    // The zero pair of a failed read is stored too, so it is not tried again for the later lines
    // of that transaction.
    tree->headerKeys.emplace(master, keys);
    return keys;
}

// The choice of one entry in a list criterion: the list's fixed choices come first.
int16_t singleEntry(int16_t listId, int16_t recNum) {
    // Choices count from zero and records from 1: with 4 fixed choices (0 to 3), record 1 becomes
    // choice 4 and record 5 becomes choice 8.
    return int16_t(EdListCritFixedCount(EdListTypeToList(listId), 0) + recNum - 1);
}

// Entry and other-node carry the same kind of key and differ in exclusive, which limits the
// drill-down to the entry without its sub-entries. The root matches none of the cases and leaves
// the criterion unchanged.
bool setListZT(EdListCritType& c, const Node& node, const ListAxis& a) {
    if (node.type == a.entryType) {
        c.crit = singleEntry(a.listId, node.key);
        c.exclusive = 0;
    } else if (node.type == a.otherType) {
        c.crit = singleEntry(a.listId, node.key);
        c.exclusive = 1;
    } else if (node.type == a.noneType) {
        c.crit = kEdListCritAll;
        c.blankOnly = 1;
    }
    return true;
}

// Null covers both a missing tree and an index out of range, so the SetZT calls below need one
// test for either.
const Node* nodeAt(const NodeTreeType* tree, long index) {
    return tree && tree->valid(int32_t(index)) ? &tree->nodes[size_t(index)] : nullptr;
}

// The parent must be a valid node number, as it is not checked here. Gives -1 for a parent without
// children, which the callers pass on as having no sibling to follow.
int32_t lastChild(const NodeTreeType* tree, int32_t parent) {
    int32_t last = tree->nodes[size_t(parent)].firstChild;
    while (last != -1 && tree->nodes[size_t(last)].next != -1)
        last = tree->nodes[size_t(last)].next;
    return last;
}

// A sales-tax item under every vendor row that existed before it, in name order before the row's
// other-node.
bool addItemToVendorRows(NodeTreeType* tree, int16_t itemRecNum, const Item& item) {
    // Fewer than two nodes means there is at most a root, so there are no vendor rows to fill.
    if (tree->count() < 2)
        return true;
    const QString name = item.name.left(kTaxItemNameChars);
    // The count is taken before the loop because adding an item appends nodes, and the walk must
    // not run into those. Node 0 is the root and is skipped.
    const int32_t existing = tree->count();
    for (int32_t row = 1; row < existing; ++row) {
        const int16_t type = tree->nodes[size_t(row)].type;
        if (type != kNodeNameEntry && type != kNodeNoName)
            continue;
        if (!AddItemUnderVendorRow(tree, row, itemRecNum, name))
            return false;
    }
    return true;
}

// The end of the date range shown in a heading. Date code 0 means the report sets no end, so the
// latest transaction date stands in, or today's date if there is none.
DateType endDate(const ReportDefType* report) {
    if (report && report->dateCrit.code != 0)
        return report->dateCrit.to;
    DateType latest;
    return GetLatestTransDate(latest) ? latest : GetSystemDate();
}

// The payroll accounts of one group that are set.
std::vector<int16_t> payrollAccounts(const Prefs& prefs, int group) {
    std::vector<int16_t> out;
    for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i) {
        // The groups lie one after another in a single array. With 4 accounts per kind, group 2
        // would read entries 8 to 11; entries of 0 or less are unset and dropped.
        const int16_t a = prefs.prWage()[size_t(group * Prefs::kPayrollAccntsPerKind + i)];
        if (a > 0)
            out.push_back(a);
    }
    return out;
}

} // namespace

bool CreateClassAxis(NodeTreeType* tree, AxisDef* def) {
    return listAxis(tree, def, kClasses);
}
bool CreateShipMethAxis(NodeTreeType* tree, AxisDef* def) {
    return listAxis(tree, def, kShipMeths);
}
bool CreateTermsAxis(NodeTreeType* tree, AxisDef* def) {
    return listAxis(tree, def, kTerms);
}
bool CreatePayMethAxis(NodeTreeType* tree, AxisDef* def) {
    return listAxis(tree, def, kPayMeths);
}

int32_t FindTxInClassAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                          bool* again) {
    if (again)
        *again = false;
    return line ? indexed(tree, line->clas) : -1;
}

int32_t FindTxInPayMethAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    return line ? indexed(tree, line->payMeth) : -1;
}

int32_t FindTxInTermsAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master* header,
                          bool* again) {
    if (again)
        *again = false;
    return tree && line ? indexed(tree, headerKeys(tree, *line, header).first) : -1;
}

int32_t FindTxInShipMethAxis(NodeTreeType* tree, long, const Target* line, unsigned long,
                             const Master* header, bool* again) {
    if (again)
        *again = false;
    return tree && line ? indexed(tree, headerKeys(tree, *line, header).second) : -1;
}

// Returns true whether or not there was anything to set, as do the three calls after it: setListZT
// has no failing case.
bool SetZTClassAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    return !crit || !n || setListZT(crit->classCrit, *n, kClasses);
}
bool SetZTShipMethAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    return !crit || !n || setListZT(crit->viaCrit, *n, kShipMeths);
}
bool SetZTTermsAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    return !crit || !n || setListZT(crit->termsCrit, *n, kTerms);
}
bool SetZTPayMethAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    return !crit || !n || setListZT(crit->payMethCrit, *n, kPayMeths);
}
bool SetZTNoChange(TCritEditType*, NodeTreeType*, long) {
    return true;
}

// ---- Debit and credit, income and expense ----

bool CreateDRCRAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    // Debit and credit are both top-level nodes without a total. FindTxInDRCRAxis relies on debit
    // being made first, as node 0, with credit as its next sibling.
    const int32_t debit = AllocTotalNode(tree, -1, -1, 0, 0, kNodeDebit, 1, kAxisTexts,
                                         NodeText::fromList(74), NodeText::none(), NodeText::none(), 0);
    return debit >= 0 && AllocTotalNode(tree, -1, debit, 0, 0, kNodeCredit, 1, kAxisTexts,
                                        NodeText::fromList(75), NodeText::none(), NodeText::none(), 1) >= 0;
}

int32_t FindTxInDRCRAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                         bool* again) {
    if (again)
        *again = false;
    // Needs both nodes, since the credit row is reached through the sibling link of node 0.
    if (!tree || tree->count() < 2)
        return -1;
    // Zero is a debit.
    return line && line->amount.IsNegative() && !IsZero(line->amount) ? tree->nodes[0].next : 0;
}

bool CreateIncExpSmryAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    tree->listId = kAccntsListID;
    // Creation order matters: FindTxInIncExpSmryAxis returns 0 for income and 1 for expense as
    // plain numbers, so no node may be made ahead of these two.
    const int32_t income = AllocTotalNode(tree, -1, -1, 0, 0, kNodeIncomeGroup, 1, kAxisTexts,
                                          NodeText::fromList(42), NodeText::none(), NodeText::none(), 1);
    if (income < 0)
        return false;
    const int32_t expense = AllocTotalNode(tree, -1, income, 0, 0, kNodeExpenseGroup, 1, kAxisTexts,
                                           NodeText::fromList(48), NodeText::none(), NodeText::none(), 0);
    // The net row is computed from the other two and receives no lines through
    // FindTxInIncExpSmryAxis.
    return expense >= 0 &&
           AllocComputeNode(tree, -1, expense, 0, 0, kNodeIncExpNet, 1, kAxisTexts, NodeText::fromList(35),
                            NodeText::none(), income, 1, expense, 1) >= 0;
}

int32_t FindTxInIncExpSmryAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                               bool* again) {
    if (again)
        *again = false;
    if (!tree || tree->count() < 2 || !line)
        return -1;
    // Whatever is not an income account goes to expense, including a line without an account or
    // with one the list does not hold. Choosing suitable lines is left to the caller.
    const Accnt* a = line->accnt ? ListAccnt(line->accnt) : nullptr;
    return a && DoAccntTypesMatch(a->type, kIncomeGroup) ? 0 : 1;
}

// The net row has no criterion of its own and leaves accntCrit as it was.
bool SetZTIncExpSmryAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    if (!crit || !n)
        return true;
    if (n->type == kNodeExpenseGroup)
        crit->accntCrit.crit = kExpenseChoice;
    else if (n->type == kNodeIncomeGroup)
        crit->accntCrit.crit = kIncomeChoice;
    return true;
}

// ---- Sales tax ----

bool CreateSalesTaxAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = 3;
    tree->listId = kNamesListID;
    const int32_t top = AllocTotalNode(tree, -1, -1, 0, 0, kNodeSalesTaxRoot, 1, kAxisTexts, NodeText::none(),
                                       NodeText::fromList(kTotalText), NodeText::none(), 2);
    if (top < 0)
        return false;
    int32_t last = -1;
    if (!AddNameNodes(tree, top, 1, 0, kNodeVendorsRoot, def->extraRows, nullptr, &last))
        return false;
    // Unlike the other name axes this one ignores omitUnassigned: FindTxInSalesTaxAxis needs the
    // row for lines that have no vendor.
    if (AllocTotalNode(tree, top, last, 1, 1, kNodeNoName, 0, kAxisTexts, NodeText::fromList(91),
                       NodeText::fromList(92), NodeText::none(), 2) < 0)
        return false;
    // Covers the direct children of the root, which at this point are the vendor rows and the
    // no-vendor row; item nodes come later and are not touched.
    for (int32_t c = tree->nodes[size_t(top)].firstChild; c != -1; c = tree->nodes[size_t(c)].next)
        tree->nodes[size_t(c)].keyLong2 = 2;
    const int32_t n = SortedIndexSize(kItemsListID);
    // Items are added after the rows, because each tax item is placed under every row found: 20
    // vendor rows, the no-vendor row and 3 tax items make 63 item nodes.
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kItemsListID, p);
        const Item* it = ListItem(rec);
        if (it && it->type == kItemSalesTax && !addItemToVendorRows(tree, rec, *it))
            return false;
    }
    return true;
}

int32_t FindTxInSalesTaxAxis(NodeTreeType* tree, long start, const Target* line, unsigned long, const Master*,
                             bool* again) {
    if (again)
        *again = false;
    if (!tree || !line)
        return -1;
    int32_t row = -1;
    // A named line is looked up by vendor. One without a name searches the children of the start
    // node, so start has to be the root for the no-vendor row to be found.
    if (line->name != 0) {
        row = FindSalesTaxVendorNode(tree, line->name);
    } else if (tree->valid(int32_t(start))) {
        for (int32_t c = tree->nodes[size_t(start)].firstChild; c != -1; c = tree->nodes[size_t(c)].next)
            if (tree->nodes[size_t(c)].type == kNodeNoName) {
                row = c;
                break;
            }
    }
    if (row < 0)
        return -1;
    // The first match wins, which works because items stand ahead of the other-node: a known tax
    // item is met first, and anything else falls to the other-node. A row with neither takes the
    // line itself.
    for (int32_t c = tree->nodes[size_t(row)].firstChild; c != -1; c = tree->nodes[size_t(c)].next) {
        const Node& n = tree->nodes[size_t(c)];
        if (n.type == kNodeNameOther || (n.type == kNodeItemEntry && n.key == line->item))
            return c;
    }
    return row;
}

bool SetZTSalesTaxAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    if (!crit || !n)
        return true;
    // An item node knows just its item, so the vendor comes from its parent row. Other nodes act
    // as their own row.
    const Node* row = n->type == kNodeItemEntry ? nodeAt(tree, n->parent) : n;
    if (n->type == kNodeItemEntry)
        crit->itemCrit.crit = singleEntry(kItemsListID, n->key);
    if (row && row->type == kNodeNameEntry) {
        crit->nameCrit.crit = singleEntry(kNamesListID, row->key);
    }
    return true;
}

void SetTCritSalesTaxAxis(NodeTreeType*, TCritType* crit) {
    if (crit)
        crit->dupSourceName = true;
}

// ---- Revenue-tax columns, missing checks ----

bool CreateRevenueTaxAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    tree->otherNoAutoCollapse = 1;
    const ReportDefType* report = def->report;
    const DateType from = report ? report->dateCrit.from : DateType();
    char buffer[65] = {};
    // The range becomes a text of the last column alone. Without a report it starts from a default
    // date and ends at the date that endDate falls back to.
    DateRangeFormat(buffer, sizeof buffer, from, endDate(report), 0);
    const QString range = QString::fromUtf8(buffer);
    struct Column {
        int16_t type;
        int32_t header;
        int32_t flip;
    };
    // The position in this table has meaning: the tests on i below single out columns 3 and 5, so
    // inserting or moving an entry means changing them as well.
    static const Column kColumns[] = {{kNodeRevenueTaxAmount, 182, 1}, {kNodeRevenueTaxAmount, 152, 1},
                                      {kNodeRevenueTaxAmount, 93, 1},  {kNodeRevenueTaxOther, 153, 0},
                                      {kNodeRevenueTaxOther, 169, 1},  {kNodeRevenueTaxOther, 94, 1}};
    int32_t last = -1;
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        const Column& c = kColumns[i];
        last =
            AllocTotalNode(tree, -1, last, 0, 0, c.type, 1, kAxisTexts, NodeText::fromList(c.header),
                           NodeText::none(), i == 5 ? NodeText::fromText(range) : NodeText::none(), c.flip);
        if (last < 0)
            return false;
        Node& n = tree->nodes[size_t(last)];
        // The first five columns cannot be drilled into; the last one can. The fourth, at index 3,
        // shows no total amount.
        n.noZoom = i < 5 ? 1 : 0;
        n.noTotalAmount = i == 3 ? 1 : 0;
    }
    return true;
}

int32_t FindTxInRevenueTaxAxis(NodeTreeType*, long, const Target*, unsigned long, const Master*,
                               bool* again) {
    if (again)
        *again = false;
    // Each line is assigned to the first column; the find step does not spread lines over the six.
    return 0;
}

bool CreateMissCheckAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    tree->budgetKey = 1;
    // A single top-level row of type 0, under which SplitTxNode can later add siblings.
    return AllocTotalNode(tree, -1, -1, 0, 0, 0, 1, kAxisTexts, NodeText::fromList(95), NodeText::none(),
                          NodeText::none(), 0) >= 0;
}

// ---- Journal ----

bool CreateJournalAxis(NodeTreeType* tree, AxisDef* def) {
    // The criteria in critEdit are required, since the rows come from reading the matching
    // transactions and not from a list.
    if (!tree || !def || !def->report || !def->report->critEdit)
        return false;
    ReportDefType* report = def->report;
    const int32_t top = AllocTotalNode(tree, -1, -1, 0, 0, kNodeJournalRoot, 1, kAxisTexts, NodeText::none(),
                                       NodeText::fromList(kTotalText), NodeText::none(), 0);
    if (top < 0)
        return false;
    tree->nodes[size_t(top)].noZoom = 1;
    std::unique_ptr<TCritType> crit = EditToCrit(*report->critEdit);
    if (!crit)
        return false;
    // The report's own date range replaces whatever dates the converted criteria carried, and the
    // sort order is set for the journal before the list is created.
    crit->dateFrom = report->dateCrit.from;
    crit->dateTo = report->dateCrit.to;
    crit->sortBy = kJournalSort;
    std::unique_ptr<TxList> list = RptCreateTxList(report, *crit, {}, {}, TxListFilterKind::Plain, 0, 0);
    if (!list)
        return false;
    int32_t last = -1;
    uint32_t previous = 0;
    bool made = true;
    const TxListReadProc proc = [&](Target& line, uint32_t, const uint8_t*, void*, void*) {
        const uint32_t master = uint32_t(line.master);
        // Lines of one transaction that follow each other share a row: masters 7, 7, 9 give two
        // rows. The test on last keeps the starting value of previous from matching a first line
        // whose master is 0.
        if (last != -1 && master == previous)
            return true;
        previous = master;
        last = AllocTotalNode(tree, top, last, 1, 1, kNodeJournalTrans, 1, kAxisTexts, NodeText::none(),
                              NodeText::fromList(95), NodeText::none(), 0);
        // The result of TxListRead is not used, so a failed allocation is carried out of the
        // callback in made.
        if (last < 0) {
            made = false;
            return false;
        }
        tree->nodes[size_t(last)].noZoom = 1;
        tree->nodes[size_t(last)].keyTrans = master;
        // An existing entry is kept by emplace: if masters came as 7, 9, 7 there would be three
        // rows, and 7 would still lead to the first.
        tree->transRows.emplace(master, last);
        return true;
    };
    TxListRead(list.get(), proc, nullptr, nullptr);
    return made;
}

// Does the same lookup as FindTxInJournalAxis by following the sibling links below node 0, at a
// cost that grows with the number of rows. Both give the first row of a transaction.
int32_t FindTxInJournalAxisByWalk(const NodeTreeType* tree, uint32_t master) {
    if (!tree || tree->count() == 0)
        return -1;
    for (int32_t c = tree->nodes[0].firstChild; c != -1; c = tree->nodes[size_t(c)].next)
        if (tree->nodes[size_t(c)].keyTrans == master)
            return c;
    return -1;
}

int32_t FindTxInJournalAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    if (!tree || !line)
        return -1;
    // The first row of the transaction, as the walk of the rows in order finds it.
    const auto found = tree->transRows.find(uint32_t(line->master));
    return found == tree->transRows.end() ? -1 : found->second;
}

// ---- Payroll accounts ----

bool CreatePayrollAxis(NodeTreeType* tree, AxisDef* def) {
    const Prefs* prefs = PrefGetPref();
    if (!tree || !def || !prefs)
        return false;
    tree->listId = kAccntsListID;
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    // The group numbers are the order in the preferences: 0 wages, 1 withholdings, 2 payroll
    // taxes. SetZTPayrollAxis sorts its nodes into the same three.
    const std::vector<int16_t> wages = payrollAccounts(*prefs, 0), withheld = payrollAccounts(*prefs, 1),
                               taxes = payrollAccounts(*prefs, 2);
    // Holds the last node without a parent, which lastChild cannot supply because it needs a
    // parent to start from. A new top-level node is linked after it.
    int32_t top = -1, lastTop = -1;
    int16_t depth = 0;
    // Wages and withholdings share a top node with a total. If neither has accounts it is left
    // out, and a payroll-tax part becomes the first thing on the axis.
    if (!wages.empty() || !withheld.empty()) {
        top = AllocTotalNode(tree, -1, -1, 0, 0, kNodePayrollTop, 1, kAxisTexts, NodeText::fromList(130),
                             NodeText::fromList(96), NodeText::none(), 2);
        if (top < 0)
            return false;
        lastTop = top;
        depth = 1;
    }
    // One group: under its own group node when it holds more than one account.
    const auto group = [&](const std::vector<int16_t>& accts, int32_t parent, int16_t d, int16_t type,
                           int32_t header, int32_t total, int32_t flip) -> bool {
        // With wages 12, withholdings 20 and 21 and tax account 30, account 12 goes straight under
        // the top node, 20 and 21 get a group node beside it, and 30 stands at top level after the
        // top node.
        if (accts.empty())
            return true;
        int32_t under = parent;
        if (accts.size() > 1) {
            const int32_t after = parent == -1 ? lastTop : lastChild(tree, parent);
            under = AllocTotalNode(tree, parent, after, d, d, type, 0, kAxisTexts, NodeText::fromList(header),
                                   NodeText::fromList(total), NodeText::none(), flip);
            if (under < 0)
                return false;
            if (parent == -1)
                lastTop = under;
            // The depth is the lambda's own copy, so going one deeper here does not affect the
            // next group.
            ++d;
        }
        for (int16_t a : accts) {
            // Looked up again for each account, since the one just made is now the last child.
            const int32_t after = under == -1 ? lastTop : lastChild(tree, under);
            const int32_t made =
                AllocListNode(tree, under, after, d, d, accounts, kNodeAccntEntry, 0, a, false, true, flip);
            if (made < 0)
                return false;
            if (under == -1)
                lastTop = made;
        }
        return true;
    };
    // The order of the calls is the order of the rows. Taxes pass parent -1 and depth 0 and so
    // stay outside the total of the top node.
    if (!group(wages, top, depth, kNodeWageGroup, 97, 98, 2) ||
        !group(withheld, top, depth, kNodeWithholdGroup, 99, 100, 1) ||
        !group(taxes, -1, 0, kNodePayrollTaxGroup, 101, 102, 2))
        return false;
    // No nodes means no payroll account is set in the preferences; the user is told and the axis
    // fails instead of coming out empty.
    if (tree->count() == 0) {
        WarnMsg(kReportWarnings, kNoPayrollAccounts);
        return false;
    }
    // Fills the index by account that FindTxInPayrollAxis reads. It has to come last, when the
    // account nodes exist.
    return AllocAccntAxisIndex(tree);
}

int32_t FindTxInPayrollAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    return line ? indexed(tree, line->accnt) : -1;
}

bool SetZTPayrollAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    if (!crit || !n)
        return true;
    EdListCritType& c = crit->accntCrit;
    // Clears an earlier account choice first, so a node of another type ends up with all accounts.
    c.crit = kEdListCritAll;
    if (n->type == kNodeAccntEntry) {
        c.crit = singleEntry(kAccntsListID, n->key);
        return true;
    }
    // The top node covers wages and withholdings together, matching the rows beneath it; payroll
    // taxes have their own place and are not included.
    const bool wages = n->type == kNodeWageGroup || n->type == kNodePayrollTop;
    const bool withheld = n->type == kNodeWithholdGroup || n->type == kNodePayrollTop;
    const bool taxes = n->type == kNodePayrollTaxGroup;
    if (!wages && !withheld && !taxes)
        return true;
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    const TFBitMap bits = CreatePayrollAccntBits(std::nullopt, wages, withheld, taxes);
    // Choice 1 is paired with an explicit selection, built from the payroll accounts of the wanted
    // groups, because a group has no single list entry to point at.
    c.crit = 1;
    c.selection = std::make_shared<EdListSelType>(BitStringToEdListSel(accounts, EdListSelType(), bits));
    return true;
}

// ---- The missing-check walk's split ----

int32_t SplitTxNode(NodeTreeType* tree, int32_t node, int16_t textIndex, int32_t position) {
    // Cuts the run of transactions of one node in two and puts the second part in a new sibling
    // right after it. Returns the new node, or -1 with the ranges untouched if the node or
    // position does not fit.
    if (!tree || !tree->valid(node))
        return -1;
    const Node& old = tree->nodes[size_t(node)];
    // One past the last transaction. A position equal to the end is accepted and leaves the new
    // node empty; one equal to firstTx empties the old node.
    const int32_t end = old.firstTx + int32_t(old.txCount);
    if (position < old.firstTx || position > end)
        return -1;
    const int32_t made =
        AllocTotalNode(tree, old.parent, node, old.indent, old.level, old.type, old.lineClass, kColumnTexts,
                       NodeText::fromList(textIndex), NodeText::none(), NodeText::none(), 0);
    if (made < 0)
        return -1;
    // Both nodes are fetched by number after the allocation, because adding a node can move the
    // storage and the reference taken above must not be used any more.
    Node& was = tree->nodes[size_t(node)];
    Node& n = tree->nodes[size_t(made)];
    // With firstTx 10, a count of 5 and position 12, the new node gets 12 with 3 transactions and
    // the old one keeps 10 with 2.
    n.firstTx = position;
    n.txCount = uint32_t(end - position);
    was.txCount = uint32_t(position - was.firstTx);
    // The new row has to behave like the old one, so its settings are copied field by field,
    // replacing the flip of 0 passed above. A field added to Node that affects the row needs a
    // line here too.
    n.operandA = was.operandA;
    n.operandB = was.operandB;
    n.leafState = was.leafState;
    n.computeOp = was.computeOp;
    n.flip = was.flip;
    n.cellIndex = was.cellIndex;
    n.hidden = was.hidden;
    n.collapsed = was.collapsed;
    n.noZoom = was.noZoom;
    n.outputAttr = was.outputAttr;
    n.noTotalText = was.noTotalText;
    n.balanceAccount = was.balanceAccount;
    n.lastIsTotal = was.lastIsTotal;
    n.rowOperand = was.rowOperand;
    n.noTotalAmount = was.noTotalAmount;
    n.noDetailLines = was.noDetailLines;
    n.auditHistory = was.auditHistory;
    n.cogsColumn = was.cogsColumn;
    n.startsEmpty = was.startsEmpty;
    n.linkedTx = was.linkedTx;
    n.historyFooter = was.historyFooter;
    n.flag18 = was.flag18;
    // Set on the new node alone: it shows no amounts in its header or footer, while the old node
    // keeps its own settings.
    n.noHeaderAmounts = n.noFooterAmounts = 1;
    return made;
}
