/*
 * Builds the row trees of the payroll reports from the payroll items list, places transaction
 * lines on those rows and turns a chosen row back into criteria for a drill-down. A creator makes
 * the total nodes, fills them through addGroups and AddPayItemNodes, and finishes with buildIndex,
 * which maps each item number to a row. The FindTx functions then only look up that index, and the
 * SetZT functions read the node's type and key. Node types and group codes share one number range,
 * so a total can carry a group's code and be matched by the same rules. The two Register functions
 * hand the report kinds and axes to the report engine.
 */
#include "payroll/editors/PayrollReports.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListTypes.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "records/TransactionRecords.h"
#include "reports/center/ReportToolbars.h"
#include "reports/center/SmryLayout.h"
#include "reports/center/TxLayout.h"
#include "reports/kinds/StdReports.h"
#include "reports/kinds/TxColumns.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The text list that totalNode takes its headings and labels from; the small numbers passed to it
// are entries in this list.
constexpr int16_t kAxisTexts = 7400;
// These values are also passed straight to FindFirstPayItem, so they must keep the numbering that
// function expects.
constexpr int16_t kTestSet = 1, kTestClear = 2, kTestAny = 3;

// The kind and flags the items of a group have: each test 1 set, 2 clear, 3 any.
struct GroupFilter {
    // The initializers in groupFilter are positional: kind, gross, employee, local. Reordering
    // these fields would silently change the meaning of every group.
    int16_t kind = -1;
    int16_t gross = kTestAny;
    int16_t employee = kTestAny;
    int16_t local = kTestAny;
};

// Turns a group code into the test its items must pass, or nullopt for a code that names no group.
// Flags left out stay at "any".
std::optional<GroupFilter> groupFilter(int16_t group) {
    switch (group) {
    case 140:
    case 141:
    case 142:
        // The kind is the distance from 140, so group 142 takes kind 2.
        return GroupFilter{int16_t(group - 140)};
    case 143:
        return GroupFilter{kPayKindAddition, kTestSet};
    case 144:
        // Local-tax deductions are kept out here and in 146, because group 156 takes them. Without
        // this they would get two rows on an axis that uses both groups.
        return GroupFilter{kPayKindDeduction, kTestSet, kTestAny, kTestClear};
    case 145:
        return GroupFilter{kPayKindAddition, kTestClear};
    case 146:
        return GroupFilter{kPayKindDeduction, kTestClear, kTestAny, kTestClear};
    case 147:
        return GroupFilter{kPayKindCoContrib};
    case 148:
    case 149:
    case 150:
    case 151:
        // Groups 148 to 151 are the employee's side of four consecutive tax kinds starting at
        // federal; 152 to 155 are the company's side of the same four. So 150 and 154 both mean
        // federal + 2 and differ only in the employee test.
        return GroupFilter{int16_t(kPayKindFederal + group - 148), kTestAny, kTestSet};
    case 152:
    case 153:
    case 154:
    case 155:
        return GroupFilter{int16_t(kPayKindFederal + group - 152), kTestAny, kTestClear};
    case kPayGroupLocal:
        return GroupFilter{kPayKindLocal, kTestAny, kTestAny, kTestSet};
    default:
        return std::nullopt;
    }
}

// This and the next two functions say which flags count for a kind. A flag that does not count is
// never tested, so its value on an item cannot exclude that item.
bool usesGross(int16_t kind) {
    return kind == kPayKindAddition || kind == kPayKindDeduction;
}
bool usesEmployee(int16_t kind) {
    return kind >= kPayKindFederal && kind <= kPayKindSUI;
}
bool usesLocal(int16_t kind) {
    return kind == kPayKindDeduction || kind == kPayKindLocal;
}

bool testPasses(int16_t test, bool value) {
    // Comparing two booleans covers both set and clear. With test 2 (clear) and a false flag, the
    // left side is false, false equals false, and the test passes; with a true flag it fails.
    return test == kTestAny || (test == kTestSet) == value;
}

// The filter of the item itself: its kind and its own flags.
GroupFilter filterOfItem(int16_t item) {
    // Sub-items are filtered by the first of them, not by the group code. An item always passes
    // the filter made from itself, which guarantees that a nested AddPayItemNodes call starts with
    // a row.
    const CPayItem p(item);
    GroupFilter f{p.Get()};
    f.gross = p.AffectsGross() ? kTestSet : kTestClear;
    f.employee = p.IsEmployeeItem() ? kTestSet : kTestClear;
    f.local = p.IsLocalTax() ? kTestSet : kTestClear;
    return f;
}

bool passes(const GroupFilter& f, int16_t item) {
    const CPayItem p(item);
    const int16_t kind = p.Get();
    // A deduction may stand in for the local kind, provided it passes the local-tax test at the
    // end. This is how local-tax deductions come into group 156.
    const bool localDeduction = kind == kPayKindDeduction && f.kind == kPayKindLocal;
    if (kind != f.kind && !localDeduction)
        return false;
    if (usesGross(f.kind) && !testPasses(f.gross, p.AffectsGross()))
        return false;
    if (usesEmployee(f.kind) && !testPasses(f.employee, p.IsEmployeeItem()))
        return false;
    return !(usesLocal(f.kind) || localDeduction) || testPasses(f.local, p.IsLocalTax());
}

PayItemsEdList* payItems() {
    return gpPayItemList();
}

int16_t itemCount() {
    // The list can be absent; then the count is 0, itemAt gives 0, and the loops over positions
    // have nothing to visit.
    PayItemsEdList* list = payItems();
    return list ? list->count : int16_t(0);
}

int16_t itemAt(int32_t position) {
    PayItemsEdList* list = payItems();
    // A position is a place in the list's main order, counted from 1, and differs from the item
    // number that comes back. Nodes and the index hold item numbers, while the walk in
    // AddPayItemNodes goes by position.
    return list ? EdListIndexToItem(list, int16_t(position), kEdListMainIndex) : int16_t(0);
}

int16_t subLevelOf(int16_t item) {
    return CPayItem(item).GetSubLevel();
}

void payTree(NodeTreeType* tree) {
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = 0;
    tree->listId = kPayItemsListID;
}

// Indented by its level; its amounts stand at the right of their column as the items' do (list depth 0).
int32_t totalNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t level, int16_t type,
                  int32_t heading, int32_t label) {
    // A heading or label of 0 means no text. The result is the new node's index, and callers treat
    // a negative one as failure.
    return AllocTotalNode(tree, parent, after, level, 0, type, 1, kAxisTexts,
                          heading ? NodeText::fromList(heading) : NodeText::none(),
                          label ? NodeText::fromList(label) : NodeText::none(), NodeText::none(), 0);
}

// Groups below the parent in order, stopping at the first failure.
bool addGroups(NodeTreeType* tree, int32_t parent, int16_t level, std::initializer_list<int16_t> groups) {
    for (int16_t g : groups) {
        int32_t last = -1;
        // The null start makes this a top-level call, so the group code decides the items. A group
        // without items succeeds and adds nothing.
        if (!AddPayItemNodes(tree, parent, level, 0, g, nullptr, &last))
            return false;
    }
    return true;
}

// Whether a node of the tree stands for the payroll item, by the axis's rules.
enum class AxisFamily { Items, Liabilities, Summary };

bool groupMatches(int16_t type, int16_t item) {
    const std::optional<GroupFilter> f = groupFilter(type);
    if (!f)
        return false;
    // Group 156 takes local taxes of kind 10 and the local-tax deductions.
    if (type == kPayGroupLocal)
        return CPayItem::Get(item) == kPayKindLocal ||
               (CPayItem::Get(item) == kPayKindDeduction && CPayItem(item).IsLocalTax());
    return passes(*f, item);
}

bool companyPaid(int16_t item) {
    const int16_t kind = CPayItem::Get(item);
    // Company contributions count whatever their flags are; the taxes from federal to SUI count
    // only when they are not the employee's.
    return kind == kPayKindCoContrib ||
           (kind >= kPayKindFederal && kind <= kPayKindSUI && !CPayItem(item).IsEmployeeItem());
}

// Decides whether an item belongs under a node of the summary. One item can match several nested
// totals: a salary item matches net pay, gross and gross wages, and searchTree follows that chain
// downwards.
bool summaryMatches(int16_t type, int16_t item) {
    const CPayItem p(item);
    const int16_t kind = p.Get();
    switch (type) {
    case 131:
        return true;
    case kPayNodeNetPay:
        // The test for a kind below 0 keeps numbers without a usable kind out of net pay.
        return kind >= 0 && !companyPaid(item);
    case kPayNodeGross:
        return (kind >= kPayKindSalary && kind <= kPayKindCommission) ||
               (usesGross(kind) && p.AffectsGross());
    case kPayNodeGrossWages:
        return (kind >= kPayKindSalary && kind <= kPayKindCommission) ||
               (kind == kPayKindAddition && p.AffectsGross());
    case 135:
        return kind == kPayKindDeduction && p.AffectsGross();
    case kPayNodeEmployeeTaxes:
        return kind >= kPayKindFederal && kind <= kPayKindLocal &&
               (kind == kPayKindLocal || p.IsEmployeeItem());
    case 137:
        return kind == kPayKindAddition && !p.AffectsGross();
    case 138:
        return kind == kPayKindDeduction && !p.AffectsGross();
    case kPayNodeCompany:
        return companyPaid(item);
    default:
        // Totals of types 144, 145 and 146 come here as well, since they carry the code of the
        // group they contain.
        return groupMatches(type, item);
    }
}

bool nodeMatches(const Node& n, int16_t item, AxisFamily family) {
    // Number 0 stands for a line without a payroll item and must not fall under a root that
    // accepts everything.
    if (item == 0)
        return false;
    if (n.type == kPayNodeItem)
        return n.key == item;
    switch (family) {
    case AxisFamily::Items:
        return n.type == kPayNodeItemRoot ||
               (n.type >= 140 && n.type <= kPayGroupLocal && groupMatches(n.type, item));
    case AxisFamily::Liabilities:
        // The range mirrors the groups CreatePayLiabAxis adds: 144 to 156 without 145. Keep the
        // two in step when groups change.
        return n.type == kPayNodeLiabRoot ||
               (n.type >= 144 && n.type <= kPayGroupLocal && n.type != 145 && groupMatches(n.type, item));
    case AxisFamily::Summary:
        return n.type >= 131 && n.type <= kPayGroupLocal && summaryMatches(n.type, item);
    }
    return false;
}

// Goes through the siblings from start and follows the first node that matches. A matching leaf is
// the answer; a matching parent hands the search to its children, and its result stands even when
// it is -1, so later siblings are not tried.
int32_t searchTree(const NodeTreeType* tree, int32_t start, int16_t item, AxisFamily family) {
    for (int32_t at = start; tree->valid(at); at = tree->nodes[size_t(at)].next) {
        const Node& n = tree->nodes[size_t(at)];
        if (nodeMatches(n, item, family))
            return n.firstChild == -1 ? at : searchTree(tree, n.firstChild, item, family);
        // An item row for another item may still hold the wanted one among its sub-items. Here a
        // miss does not end the search, and the siblings after it are tried.
        if (n.type == kPayNodeItem && n.firstChild != -1) {
            const int32_t hit = searchTree(tree, n.firstChild, item, family);
            if (hit != -1)
                return hit;
        }
    }
    return -1;
}

// Item numbers need not follow the list's order, so the highest has to be looked for over all
// positions.
int16_t highestItem() {
    int16_t highest = 0;
    for (int32_t p = 1; p <= itemCount(); ++p)
        highest = std::max(highest, itemAt(p));
    return highest;
}

// Fills the item-to-row table in two passes: rows made for an item come first, then searchTree
// finds a place for the numbers still open. It must run after the last node is added, because it
// depends on which nodes have children.
bool buildIndex(NodeTreeType* tree, AxisFamily family) {
    const int16_t highest = highestItem();
    // One slot per number from 0 to the highest, with slot 0 for lines without an item. If the
    // highest item is 7 the table has 8 entries, all -1 at first.
    tree->index.assign(size_t(highest) + 1, -1);
    for (const Node& n : tree->nodes) {
        // Amounts are placed on leaves only. An item with sub-items is therefore reached through
        // its kPayNodeOther row, not through its parent row.
        if (n.firstChild != -1)
            continue;
        if (n.type == kPayNodeNoItem)
            tree->index[0] = n.index;
        else if ((n.type == kPayNodeItem || n.type == kPayNodeOther) && n.key > 0 && n.key <= highest)
            tree->index[size_t(n.key)] = n.index;
    }
    for (int16_t r = 1; r <= highest; ++r)
        if (tree->index[size_t(r)] == -1)
            tree->index[size_t(r)] = searchTree(tree, 0, r, family);
    return true;
}

// The index entry of the item; an item the axis did not know when it was built has no row.
int32_t indexed(const NodeTreeType* tree, int16_t item) {
    return tree && item >= 0 && size_t(item) < tree->index.size() ? tree->index[size_t(item)] : -1;
}

const Node* nodeAt(const NodeTreeType* tree, long index) {
    return tree && tree->valid(int32_t(index)) ? &tree->nodes[size_t(index)] : nullptr;
}

// The payroll item criterion's choice of one item: its special choices come first.
int16_t singleItem(int16_t item) {
    // Single items follow the fixed choices, and item numbers start at 1. If there were 40 fixed
    // choices, item 1 would be choice 40 and item 5 choice 44.
    return int16_t(EdListCritFixedCount(payItems(), 0) + item - 1);
}

bool itemAxis(NodeTreeType* tree, std::initializer_list<int16_t> groups) {
    payTree(tree);
    const int32_t root = totalNode(tree, -1, -1, 0, kPayNodeItemRoot, 0, 1);
    // The chain stops at the first failure, so the index is built only for a complete tree.
    return root >= 0 && addGroups(tree, root, 1, groups) && buildIndex(tree, AxisFamily::Items);
}

} // namespace

// ---- Building ----

bool AddPayItemNodes(NodeTreeType* tree, int32_t parent, int16_t level, int16_t depth, int16_t group,
                     int32_t* start, int32_t* outLast) {
    // Set before any check, so a caller that gets false or an empty group reads -1 and not an old
    // value.
    if (outLast)
        *outLast = -1;
    if (!tree)
        return false;
    // A start above 0 marks a nested call: the walk begins at that position, and the group code is
    // passed along but not consulted for the filter.
    const bool nested = start && *start > 0;
    GroupFilter filter;
    if (nested) {
        filter = filterOfItem(itemAt(*start));
    } else {
        const std::optional<GroupFilter> f = groupFilter(group);
        if (!f)
            return false;
        filter = *f;
    }
    int32_t position = nested ? *start : 0;
    if (!nested) {
        const int16_t k = filter.kind;
        position = FindFirstPayItem(nullptr, k, usesGross(k) ? filter.gross : kTestAny,
                                    usesEmployee(k) ? filter.employee : kTestAny,
                                    usesLocal(k) ? filter.local : kTestAny);
        // No item of this group is a normal result, not an error; outLast stays -1.
        if (position == 0)
            return true;
    }
    const int32_t count = itemCount();
    // The first item's level becomes the level of this call's rows. Take positions 3 to 6 with
    // levels 0, 1, 1, 0: position 3 gets a row, position 4 starts a nested call that adds 4 and 5
    // and stops at 6, and 6 gets a row beside 3.
    const int16_t base = subLevelOf(itemAt(position));
    int32_t last = -1;
    while (position <= count) {
        const int16_t item = itemAt(position);
        const int16_t sub = subLevelOf(item);
        // A shallower item ends the sub-items of this call and belongs to the caller. An item
        // number of 0 or less ends the walk too.
        if (item <= 0 || sub < base)
            break;
        // Items of other groups are stepped over, not taken as the end, because the list may hold
        // more items of this group further on.
        if (!passes(filter, item)) {
            ++position;
            continue;
        }
        if (sub == base) {
            last = AllocListNode(tree, parent, last, level, depth, payItems(), kPayNodeItem, 0, item, false,
                                 false, 0);
            if (last < 0)
                return false;
            ++position;
            continue;
        }
        // Sub-items of the previous row, then that row's own amounts.
        if (last == -1) {
            ++position;
            continue;
        }
        // The nested call moves position past the sub-items, which keeps this loop from visiting
        // them again. A nested call that adds no row counts as a failure.
        int32_t lastSub = -1;
        if (!AddPayItemNodes(tree, last, int16_t(level + 1), int16_t(depth + 1), group, &position,
                             &lastSub) ||
            lastSub == -1)
            return false;
        // Placed after the last sub-item. As a leaf it receives the amounts booked to the parent
        // item itself.
        if (AllocListNodeOther(tree, last, lastSub, kPayNodeOther, payItems()) < 0)
            return false;
    }
    // Tells the calling level where to go on; it is written only when the walk succeeds.
    if (start)
        *start = position;
    if (outLast)
        *outLast = last;
    return true;
}

bool CreatePayItemAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def &&
           itemAxis(tree,
                    {140, 141, 142, 143, 145, 148, 152, 149, 153, 150, 154, 151, 155, 156, 144, 146, 147});
}

bool CreatePayLiabItemAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def &&
           itemAxis(tree, {142, 143, 145, 148, 152, 149, 153, 150, 154, 151, 155, 156, 144, 146, 147});
}

bool CreatePayLiabAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    payTree(tree);
    const int32_t root = totalNode(tree, -1, -1, 0, kPayNodeLiabRoot, 233, 234);
    if (root < 0)
        return false;
    // Set on the root alone, before the groups are added below it.
    tree->nodes[size_t(root)].noHeaderAmounts = 1;
    return addGroups(tree, root, 1, {148, 152, 149, 153, 150, 154, 151, 155, 156, 144, 146, 147}) &&
           buildIndex(tree, AxisFamily::Liabilities);
}

// Builds two top-level totals: net pay, holding gross, employee taxes, deductions and additions,
// and after it the company's part. Each totalNode call names the sibling it follows, so the order
// of these steps is the order of the rows.
bool CreatePaySmryAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    payTree(tree);
    const int32_t net = totalNode(tree, -1, -1, 0, kPayNodeNetPay, 200, 201);
    if (net < 0)
        return false;
    const int32_t gross = totalNode(tree, net, -1, 1, kPayNodeGross, 0, 202);
    // A failed gross node gives -1 here too, so the single check below covers both calls.
    const int32_t wages = gross < 0 ? -1 : totalNode(tree, gross, -1, 2, kPayNodeGrossWages, 203, 204);
    if (wages < 0 || !addGroups(tree, wages, 3, {140, 141, 142, 143}))
        return false;
    // This total has the same code as the group inside it. That lets summaryMatches and the
    // drill-down table treat it like the group.
    const int32_t grossDeductions = totalNode(tree, gross, wages, 2, 144, 205, 206);
    if (grossDeductions < 0 || !addGroups(tree, grossDeductions, 3, {144}))
        return false;
    const int32_t taxes = totalNode(tree, net, gross, 1, kPayNodeEmployeeTaxes, 207, 208);
    if (taxes < 0 || !addGroups(tree, taxes, 2, {148, 149, 150, 151, 156}))
        return false;
    const int32_t deductions = totalNode(tree, net, taxes, 1, 146, 211, 212);
    if (deductions < 0 || !addGroups(tree, deductions, 2, {146}))
        return false;
    const int32_t additions = totalNode(tree, net, deductions, 1, 145, 209, 210);
    if (additions < 0 || !addGroups(tree, additions, 2, {145}))
        return false;
    const int32_t company = totalNode(tree, -1, net, 0, kPayNodeCompany, 213, 214);
    if (company < 0 || !addGroups(tree, company, 1, {152, 153, 154, 155, 147}))
        return false;
    return buildIndex(tree, AxisFamily::Summary);
}

// ---- Placing lines ----

int32_t FindTxInPayItemAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    // Lines without a payroll item are left out of the item axes, and -1 means no row.
    if (!line || line->payItem == 0)
        return -1;
    return indexed(tree, line->payItem);
}

int32_t FindTxInPayLiabAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    // Whether a line is a liability depends on both its own item and its major item, so the item's
    // number alone is not enough to place it.
    if (!line || !CPayItem(line->payItem).IsLiabilityItem(line->majorPayItem))
        return -1;
    return indexed(tree, line->payItem);
}

int32_t FindTxInPaySmryAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    // Has no test for item 0: such a line looks up slot 0, which holds a row only if the tree has
    // a leaf of type kPayNodeNoItem.
    return line ? indexed(tree, line->payItem) : -1;
}

// ---- Drill-down ----

bool SetZTPayItemAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    // Only an item row narrows the criteria. For other rows they stay as they were, and the result
    // is true in either case.
    if (crit && n && n->type == kPayNodeItem) {
        crit->payItemCrit.crit = singleItem(n->key);
        crit->payItemCrit.exclusive = 0;
    }
    return true;
}

bool SetZTPayLiabAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    SetZTPayItemAxis(crit, tree, index);
    const Node* n = nodeAt(tree, index);
    // Repeats the test because the call above returns true whether or not it changed anything.
    if (crit && n && n->type == kPayNodeItem)
        crit->noMajorPayItems = true;
    return true;
}

bool SetZTPaySmryAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    const Node* n = nodeAt(tree, index);
    // Types outside 128 to 156, such as the roots 157 and 159, leave the criteria unchanged.
    if (!crit || !n || n->type < kPayNodeItem || n->type > kPayGroupLocal)
        return true;
    EdListCritType& c = crit->payItemCrit;
    switch (n->type) {
    case kPayNodeItem:
        c.crit = singleItem(n->key);
        c.exclusive = 0;
        return true;
    case kPayNodeOther:
        c.crit = singleItem(n->key);
        // The row for an item's own amounts uses the same choice as the item but sets exclusive,
        // which separates it from the item's row with its sub-items.
        c.exclusive = 1;
        return true;
    case kPayNodeNoItem:
        c.crit = kEdListCritAll;
        c.blankOnly = 1;
        return true;
    default:
        break;
    }
    // Pairs of node type and the criterion's fixed choice for it. Type 146, for instance, selects
    // choice 15. A type that is not listed keeps the criterion it had, so a new total needs an
    // entry here to narrow its drill-down.
    static constexpr std::pair<int16_t, int16_t> kChoices[] = {
        {132, 9},  {133, 10}, {134, 11}, {136, 8},  {139, 3},  {140, 16}, {141, 17}, {142, 18},
        {143, 12}, {144, 13}, {145, 14}, {146, 15}, {147, 21}, {148, 22}, {149, 23}, {150, 24},
        {151, 25}, {152, 26}, {153, 27}, {154, 28}, {155, 29}, {156, 30},
    };
    for (const auto& [type, choice] : kChoices)
        if (type == n->type)
            c.crit = choice;
    return true;
}

namespace {

void noCriteria(NodeTreeType*, TCritType*) {}

// ---- Report kinds ----

// The engine's settings of each kind; the creators add the payroll criteria.
// clang-format off
const StdKindSettings kPayKinds[] = {
    {.id = 104, .rows = kPaySummaryAxis, .cols = 17, .subCols = 24, .dates = 20, .zoom = 111, .colPick = 1533,
     .names = 5, .flags = kfOmitUnassigned},
    {.id = 105, .rows = kPayLiabAxis, .dates = 6, .zoom = 113, .colPick = 1533, .accounts = 12,
     .flags = kfNegateAmounts | kfBalanceReport},
    {.id = 110, .rows = kPayItemAxis, .dates = 6, .style = 0, .colPick = 0, .flags = kfNegateAmounts,
     .specificsKind = 1},
    {.id = 111, .rows = kPayItemAxis, .dates = 6, .style = 0, .colPick = 0, .specificsKind = 1},
    {.id = 113, .rows = kPayLiabItemAxis, .dates = 6, .style = 0, .colPick = 0, .specificsKind = 1},
    {.id = 202, .rows = 17, .cols = kPayItemAxis, .dates = 20, .zoom = 111},
};
// clang-format on

bool settingsMade(ReportDefType* report, ReportDefType* parent) {
    // CreateStdKind applies the kind's standard settings first; the payroll values are written
    // after it so that they have the last word.
    if (!report || !report->critEdit || !CreateStdKind(report, parent))
        return false;
    report->critEdit->payItemCrit.nonBlank = 1;
    report->rowInclude = report->colInclude = 1;
    return true;
}

// A transaction kind's visible columns at the dictionary's positions, then the dictionary.
bool transColumns(ReportDefType* report, std::initializer_list<int16_t> positions) {
    report->reportFamily = 0;
    return SetMemTxDict(report, positions) && DefineStdTxDict(report) != nullptr;
}

bool transByItem(ReportDefType* report, ReportDefType* parent) {
    if (!settingsMade(report, parent))
        return false;
    report->critEdit->plainLinesOnly = true;
    report->critEdit->noMinorPayItems = true;
    // Opened from a summary the lines keep the summary's sign.
    if (parent)
        report->negateAmounts = parent->negateAmounts;
    return transColumns(report, {0, 2, 7, 8, 10, 60, 64});
}

std::vector<CreateReportFuncs>& reportRows() {
    // Static, because RegisterStdReports passes the address of each row to the engine. The vector
    // is filled on first use and not changed afterwards, so those addresses stay valid.
    static std::vector<CreateReportFuncs> rows;
    if (rows.empty()) {
        rows = {
            {104, TFPRptCreateSmry, nullptr, DoSummaryLayoutPaySmry, DoSummaryToolbar, nullptr,
             kRptDefClassBase},
            {105, TFPRptCreateLiab, nullptr, DoSummaryLayoutNoCash, DoSummaryToolbar, nullptr,
             kRptDefClassBase},
            {110, TFPRptCreatePayItemGR, nullptr, TxLayoutFor(110), DoTxToolbarNoCol2Dates, nullptr,
             kRptDefClassBase},
            {111, TFPRptCreateTransByPayItem, nullptr, DoTxRptLayout, DoTxRptToolbar, nullptr,
             kRptDefClassBase},
            {113, TFPRptCreateTransByPayLiabItem, nullptr, TxLayoutFor(113), DoTxToolbarNoCol2Dates, nullptr,
             kRptDefClassBase},
            {202, TFPRptCreateEmployeeJournal, nullptr, DoSummaryLayoutNoCol, DoSummaryToolbarNoCol, nullptr,
             kRptDefClassBase},
        };
    }
    return rows;
}

const AxisFuncType kPayAxes[] = {
    {kPaySummaryAxis, CreatePaySmryAxis, FindTxInPaySmryAxis, SetZTPaySmryAxis, noCriteria, nullptr},
    {kPayLiabAxis, CreatePayLiabAxis, FindTxInPayLiabAxis, SetZTPayLiabAxis, noCriteria, nullptr},
    {kPayItemAxis, CreatePayItemAxis, FindTxInPayItemAxis, SetZTPayItemAxis, noCriteria, nullptr},
    {kPayLiabItemAxis, CreatePayLiabItemAxis, FindTxInPayItemAxis, SetZTPayItemAxis, noCriteria, nullptr},
};

} // namespace

bool TFPRptCreateSmry(ReportDefType* report, ReportDefType* parent) {
    if (!settingsMade(report, parent))
        return false;
    // The summary compares hours and rates as well as amounts.
    report->compareCols.hours = report->compareCols.rate = true;
    report->critEdit->noMinorPayItems = true;
    return true;
}

bool TFPRptCreateLiab(ReportDefType* report, ReportDefType* parent) {
    return settingsMade(report, parent);
}

bool TFPRptCreatePayItemGR(ReportDefType* report, ReportDefType* parent) {
    if (!settingsMade(report, parent))
        return false;
    report->critEdit->plainLinesOnly = true;
    // Leaves out major items, where the two transaction lists made by transByItem leave out minor
    // ones.
    report->critEdit->noMajorPayItems = true;
    return transColumns(report, {0, 2, 7, 8, 11, 60});
}

bool TFPRptCreateTransByPayItem(ReportDefType* report, ReportDefType* parent) {
    // Kinds 111 and 113 are built alike; what separates them is the row axis given in kPayKinds.
    return transByItem(report, parent);
}

bool TFPRptCreateTransByPayLiabItem(ReportDefType* report, ReportDefType* parent) {
    return transByItem(report, parent);
}

bool TFPRptCreateEmployeeJournal(ReportDefType* report, ReportDefType* parent) {
    if (!settingsMade(report, parent))
        return false;
    // In this kind the payroll items are the columns, so the restriction decides which lines reach
    // those columns.
    report->critEdit->noMinorPayItems = true;
    return true;
}

void TFPReportDef::RegisterStdReports() {
    // Settings and creators are matched by report id, so a new kind needs an entry in both tables.
    for (const StdKindSettings& k : kPayKinds)
        StdKindAddSettings(k);
    for (const CreateReportFuncs& row : reportRows())
        RptListAdd(&row);
}

void TFPReportDef::RegisterStdAxes() {
    // The table has static storage, so the pointers handed over remain valid after this returns.
    for (const AxisFuncType& a : kPayAxes)
        RptAxisListAdd(&a);
}
