/*
 * Builds the account axes of reports as trees of nodes and decides which node a transaction line
 * belongs to. The Create functions set the tree's options, lay out section nodes, hang account
 * nodes under them and finish by filling tree->index, which maps an account record number to its
 * node. The FindTx functions for whole axes read that index and add the date rules for retained
 * earnings, net income and cash, so the index has to be built last, after the nodes are in place.
 * SetZTAccntAxis goes the other way and turns a node back into an account criterion for drilling
 * down. Account order and nesting come from the sorted account list, whose positions start at 1
 * and differ from record numbers.
 */
#include "reports/axes/AccountAxes.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "reports/axes/CashFlowSections.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCrit.h"

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int16_t kProgressTitles = 25600;
constexpr int16_t kReadingAccounts = 1;
constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kNoDrillIntoRetEarn = 12;
// An account-type group, not a single type: NodeTypeToAccnt returns the same 24 for node type 18.
constexpr int16_t kIncomeAndExpense = 24;
constexpr uint8_t kRetainedEarningsKind = 8;
constexpr uint8_t kUndepositedFundsKind = 5;

EdListType* accounts() {
    return EdListTypeToList(kAccntsListID);
}
int32_t accountCount() {
    return SortedIndexSize(kAccntsListID);
}
// Takes a position in the sorted list, from 1 to accountCount(). A record number passed here would
// fetch some other account; ListAccnt is the call for those.
const Accnt* accountAt(int32_t position) {
    return ListAccnt(SortedIndexEntry(kAccntsListID, position));
}
// Sizes the tree's account index for the highest account record, every entry unset; that record.
int32_t resetAccountIndex(NodeTreeType& tree) {
    int32_t highest = 0;
    const int32_t n = accountCount();
    for (int32_t p = 1; p <= n; ++p)
        highest = std::max<int32_t>(highest, SortedIndexEntry(kAccntsListID, p));
    // Record numbers are used directly as subscripts, and slot 0 is kept for lines without an
    // account. Records 3, 7 and 12 give 13 slots; an empty list still gives one.
    tree.index.assign(size_t(highest) + 1, -1);
    return highest;
}
bool flatList(const NodeTreeType* tree) {
    return tree->report && tree->report->flatList;
}
bool incomeOrExpense(int16_t account) {
    const Accnt* a = ListAccnt(account);
    return a && DoAccntTypesMatch(a->type, kIncomeAndExpense);
}

// Text number 0 stands for no text, which lets the section tables leave out a header or a total.
NodeText entry(int32_t n) {
    return n ? NodeText::fromList(n) : NodeText::none();
}

// A section node: type, parent, after, indent, header and total texts of list 7400, flip.
int32_t section(NodeTreeType* tree, int16_t type, int32_t parent, int32_t after, int16_t indent,
                int32_t header, int32_t total, int32_t flip, int16_t lineClass = 1) {
    // The level follows from the parent, so the parent must already exist; -1 makes a top node at
    // level 0. The indent is passed separately because it does not always match the level.
    const int16_t level = parent == -1 ? 0 : int16_t(tree->nodes[size_t(parent)].level + 1);
    return AllocTotalNode(tree, parent, after, indent, level, type, lineClass, kAxisTexts, entry(header),
                          entry(total), NodeText::none(), flip);
}

void flagAccount(Node& n, bool balanceAccount, bool lastIsTotal) {
    n.balanceAccount = balanceAccount ? 1 : 0;
    n.lastIsTotal = lastIsTotal ? 1 : 0;
}

// The account nodes of a section, at indent and level under the section.
bool accountsOf(NodeTreeType* tree, int32_t parent, int16_t nodeType, int16_t indent, bool balanceAccount,
                bool lastIsTotal, int32_t* last = nullptr) {
    // Stays -1 when the section has no accounts, which still counts as success. BuildBalSheetAxis
    // relies on that to tell an empty equity section.
    int32_t out = -1;
    const int16_t level = int16_t(tree->nodes[size_t(parent)].level + 1);
    const bool made =
        AddAccntNodes(tree, parent, indent, level, nodeType, nullptr, &out, balanceAccount, lastIsTotal);
    if (last)
        *last = out;
    return made;
}

// The retained-earnings node, flagged; false when the company has none.
bool markRetainedEarnings(NodeTreeType* tree, bool lastIsTotal) {
    const int16_t account = RetainedEarningsAccnt();
    // The search goes through nodes that exist already, so the equity accounts must be added
    // before this is called.
    const int32_t node = account ? FindRetEarnNode(tree, account) : -1;
    if (node < 0) {
        WarnMsg(kReportWarnings, kNoRetainedEarnings);
        return false;
    }
    tree->retEarnNode = node;
    Node& n = tree->nodes[size_t(node)];
    // Retained earnings also collects closed income of earlier years, which FindTxInAccntAxis
    // sends here, so zooming and detail lines are switched off for the node.
    n.noZoom = 1;
    n.noDetailLines = 1;
    flagAccount(n, true, lastIsTotal);
    return true;
}

void setUp(NodeTreeType* tree, int16_t cumulative, int16_t makesOther, int16_t priorBalances) {
    tree->cumulative = cumulative;
    tree->makesOtherCumulative = makesOther;
    tree->needsPriorBalances = priorBalances;
    tree->budgetKey = 2;
    tree->listId = kAccntsListID;
    const int16_t calendarType = tree->report ? tree->report->calendarType : 0;
    // The books close at the end of the fiscal year (or the income-tax year when the report uses it).
    tree->calendarKind = calendarType == 3 ? 3 : 1;
}

bool otherIsPeriodAxis(const AxisDef* def) {
    return AxisIsDateFunc(def->otherKind);
}

} // namespace

// Returns a record number, not a position. The first match in sorted order wins, and 0 means there
// is none.
int16_t RetainedEarningsAccnt() {
    const int32_t n = accountCount();
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kAccntsListID, p);
        const Accnt* a = ListAccnt(rec);
        if (a && a->special == kRetainedEarningsKind)
            return rec;
    }
    return 0;
}

// Translates a section's node type into the criterion DoAccntTypesMatch and FindFirstAccnt expect.
// Some results are single account types, others group codes: node types 2 to 6 become account
// types 0 to 4, while node type 0 becomes group 18. The output pointer may be null when only the
// yes or no matters.
bool NodeTypeToAccnt(int16_t nodeType, int16_t* criterion) {
    static constexpr int16_t kCriteria[] = {18, 19, 0, 1, 2, 3, 4, 20, 21, 22, 5, 6, 7, 8, 23, 9};
    int16_t c = -1;
    if (nodeType >= 0 && nodeType <= 15)
        c = kCriteria[nodeType];
    else if (nodeType >= 18 && nodeType <= 25) {
        static constexpr int16_t kLater[] = {24, 25, 10, 12, 27, 13, 14, 16};
        c = kLater[nodeType - 18];
    } else if (nodeType == kNodeGrossProfit)
        c = 26;
    else if (nodeType == kNodeCogs)
        c = 11;
    else if (nodeType == kNodeNonPosting)
        c = 15;
    if (c < 0)
        return false;
    if (criterion)
        *criterion = c;
    return true;
}

// Looks at the node itself and not at its children. A parent account's entry therefore does not
// accept its subaccounts; FindTxInAccntNode finds those by descending.
bool TargInAccntNode(const NodeTreeType* tree, int32_t index, int16_t account) {
    if (!tree || !tree->valid(index))
        return false;
    const Node& n = tree->nodes[size_t(index)];
    const Accnt* a = ListAccnt(account);
    int16_t c = 0;
    switch (n.type) {
    case kNodeAllAccnts:
        return true;
    case kNodeAccntEntry:
        return n.key == account;
    case 17:
    case 18:
        return a && DoAccntTypesMatch(a->type, kIncomeAndExpense);
    case kNodeCashAccnts:
        // Undeposited funds is recognized by its special kind, whatever its account type, so it
        // counts as cash beside the accounts of type 0.
        return a && (a->type == 0 || a->special == kUndepositedFundsKind);
    default:
        if ((n.type >= 0 && n.type <= 15) || (n.type >= 19 && n.type <= 24))
            return a && NodeTypeToAccnt(n.type, &c) && DoAccntTypesMatch(a->type, c);
        return false;
    }
}

// Walks the siblings from start and returns a childless node, or -1.
int32_t FindTxInAccntNode(const NodeTreeType* tree, int32_t start, int16_t account) {
    if (!tree)
        return -1;
    const bool inside = tree->report && tree->report->searchInsideSections;
    for (int32_t i = start; tree->valid(i); i = tree->nodes[size_t(i)].next) {
        const Node& n = tree->nodes[size_t(i)];
        if (TargInAccntNode(tree, i, account)) {
            if (n.firstChild == -1)
                return i;
            // A matching section settles the search: if nothing beneath it takes the account, the
            // result is -1 and later siblings are not tried.
            return FindTxInAccntNode(tree, n.firstChild, account);
        }
        // Account entries are entered even without a match, since a subaccount has a different
        // record number from its parent. Other sections that do not match are entered only when
        // the report asks for it.
        if (n.firstChild != -1 && (n.type == kNodeAccntEntry || inside)) {
            const int32_t found = FindTxInAccntNode(tree, n.firstChild, account);
            if (found != -1)
                return found;
        }
    }
    return -1;
}

// Works in two modes. With pos null it starts at the first account of the section's type and shows
// progress; with pos set it is the recursive call for subaccounts, starting at *pos and leaving
// *pos at the first account it did not use. For A, its subaccounts B and C, then D, the outer call
// makes A, the inner call makes B and C and stops at D, and the outer call goes on with D beside
// A.
bool AddAccntNodes(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int16_t nodeType,
                   int32_t* pos, int32_t* outLast, bool balanceAccount, bool lastIsTotal) {
    if (outLast)
        *outLast = -1;
    if (!tree)
        return false;
    const bool outer = pos == nullptr;
    const WorkingScope progress(outer, outer ? accountCount() : 0, 0,
                                outer ? GetIndNSString(kProgressTitles, kReadingAccounts) : QString());
    int16_t criterion = 0;
    if (!outer) {
        const Accnt* a = accountAt(*pos);
        if (!a)
            return false;
        // A nested run takes the criterion from its first account, so subaccounts stay together
        // only while they share that exact type.
        criterion = a->type;
    } else if (!NodeTypeToAccnt(nodeType, &criterion)) {
        return false;
    }
    int32_t position = pos && *pos ? *pos : FindFirstAccnt(criterion, true);
    // A section without accounts is no error; it adds nothing and leaves outLast at -1.
    if (position <= 0)
        return true;
    const bool flat = flatList(tree);
    const Accnt* first = accountAt(position);
    // The depth of the first account marks this run's own level. A smaller depth means the run has
    // climbed back to the caller's level and must end.
    const int base = first ? first->subLevel : 0;
    const int32_t n = accountCount();
    int32_t last = -1;
    while (position <= n) {
        const Accnt* a = accountAt(position);
        if (!a || a->subLevel < base || !DoAccntTypesMatch(a->type, criterion))
            break;
        // A flat list skips the nesting, so deeper accounts become siblings at the same indent.
        if (!flat && a->subLevel > base && last != -1) {
            int32_t out = -1;
            // A nested call that made no node would leave position where it was, and the loop
            // would then repeat without end; out == -1 stops that.
            if (!AddAccntNodes(tree, last, int16_t(indent + 1), int16_t(level + 1), nodeType, &position, &out,
                               balanceAccount, lastIsTotal) ||
                out == -1)
                return false;
            // Gives the parent account a row of its own beside its subaccounts. Once it has
            // children its entry is no longer indexed, because AllocAccntAxisIndex takes only
            // childless nodes.
            const int32_t other = AllocListNodeOther(tree, last, out, kNodeAccntOther, accounts());
            if (other >= 0)
                flagAccount(tree->nodes[size_t(other)], balanceAccount, lastIsTotal);
            // The nested call has already moved position past the subaccounts, so it must not be
            // advanced again.
            continue;
        }
        Percent(1);
        const int16_t rec = SortedIndexEntry(kAccntsListID, position);
        last = AllocListNode(tree, parent, last, indent, level, accounts(), kNodeAccntEntry, 0, rec, false,
                             flat, 0);
        if (last < 0)
            return false;
        flagAccount(tree->nodes[size_t(last)], balanceAccount, lastIsTotal);
        ++position;
    }
    if (pos)
        *pos = position;
    if (outLast)
        *outLast = last;
    return true;
}

// Adds an account by sorted position, not by record number, and works only on flat trees. The new
// node goes after the parent's last child.
bool AddSingleAccntNode(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int32_t position,
                        bool balanceAccount, bool lastIsTotal) {
    if (!tree || !flatList(tree))
        return false;
    const int16_t rec = SortedIndexEntry(kAccntsListID, position);
    if (!rec)
        return false;
    int32_t after = -1;
    if (tree->valid(parent))
        for (int32_t c = tree->nodes[size_t(parent)].firstChild; c != -1; c = tree->nodes[size_t(c)].next)
            after = c;
    const int32_t made = AllocListNode(tree, parent, after, indent, level, accounts(), kNodeAccntEntry, 0,
                                       rec, false, true, 0);
    if (made < 0)
        return false;
    flagAccount(tree->nodes[size_t(made)], balanceAccount, lastIsTotal);
    return true;
}

// Must run after the last node is added, since it records node positions by account. It first
// indexes childless account nodes directly, then searches the tree for accounts that got no node
// of their own.
bool AllocAccntAxisIndex(NodeTreeType* tree) {
    if (!tree)
        return false;
    const int32_t highest = resetAccountIndex(*tree);
    for (const Node& node : tree->nodes) {
        if (node.firstChild != -1)
            continue;
        if ((node.type == kNodeAccntEntry || node.type == kNodeAccntOther) && node.key >= 0 &&
            node.key <= highest)
            tree->index[size_t(node.key)] = node.index;
        else if (node.type == kNodeNoAccnt)
            tree->index[0] = node.index;
    }
    // This pass is what makes the summary balance sheet work: it has no account nodes, so accounts
    // are led down through matching sections to the lowest one.
    for (int32_t rec = 1; rec <= highest; ++rec)
        if (tree->index[size_t(rec)] == -1)
            tree->index[size_t(rec)] = FindTxInAccntNode(tree, 0, int16_t(rec));
    return true;
}

namespace {

bool accountAxis(NodeTreeType* tree, AxisDef* def, bool purchaseOrders) {
    const bool balances = def->reportFamily == 1 || def->otherHoldsBalances;
    setUp(tree, 0, balances ? 1 : 0, balances ? 1 : 0);
    const bool lastIsTotal = otherIsPeriodAxis(def);
    const int32_t root = section(tree, kNodeAllAccnts, -1, -1, 0, 0, 1, 2);
    if (root < 0)
        return false;
    // Equity comes before the call to markRetainedEarnings, which needs the retained earnings node
    // to be in the tree.
    for (int16_t s : {int16_t(kNodeAssets), int16_t(8), int16_t(kNodeEquityAccnts)})
        if (!accountsOf(tree, root, s, 1, true, lastIsTotal))
            return false;
    // Without a retained earnings account the whole axis fails, after the warning has been shown.
    if (!markRetainedEarnings(tree, lastIsTotal))
        return false;
    if (!accountsOf(tree, root, kNodeIncExpRoot, 1, true, lastIsTotal))
        return false;
    if (purchaseOrders) {
        // The purchase order axis adds the non-posting accounts and gets no row for lines without
        // an account.
        if (!accountsOf(tree, root, kNodeNonPosting, 1, true, lastIsTotal))
            return false;
    } else if (!def->omitUnassigned) {
        int32_t last = -1;
        for (int32_t c = tree->nodes[size_t(root)].firstChild; c != -1; c = tree->nodes[size_t(c)].next)
            last = c;
        // This node fills slot 0 of the index. When omitUnassigned leaves it out, the slot stays
        // -1 and lines with account 0 find no node.
        if (section(tree, kNodeNoAccnt, root, last, 1, 178, 179, 2, 0) < 0)
            return false;
    }
    return AllocAccntAxisIndex(tree);
}

} // namespace

bool CreateAccntAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && accountAxis(tree, def, false);
}

bool CreatePOAccntAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && accountAxis(tree, def, true);
}

// The full and the summary form share one layout. The summary keeps the sections but adds no
// accounts and no net income line, and leaves retEarnNode and netIncomeNode alone.
bool BuildBalSheetAxis(NodeTreeType* tree, AxisDef* def, bool summaryOnly) {
    if (!tree || !def)
        return false;
    setUp(tree, 0, 1, 1);
    const bool lastIsTotal = otherIsPeriodAxis(def);
    // Section, parent row, indent, texts, flip, accounts' section (-1 none) and indent.
    struct Row {
        int16_t type;
        int parent; // index into made, -1 top
        int16_t indent;
        int32_t header, total;
        // Marks a total that is dropped in the summary, where the section has no account rows to
        // add up.
        bool fullOnlyTotal;
        int32_t flip;
        int16_t accounts, accountIndent;
    };
    // Row order matters: made is filled by type as the loop runs, so a parent must come before its
    // children and types must stay within 0 to 14. The row {2, 1, 2, 9, 10, true, 0, 2, 3} puts
    // section 2 under section 1 at indent 2, with texts 9 and 10, and lists the accounts of node
    // type 2 at indent 3.
    static constexpr Row kRows[] = {
        {0, -1, 0, 5, 6, false, 0, -1, 0},  {1, 0, 1, 7, 8, false, 0, -1, 0},
        {2, 1, 2, 9, 10, true, 0, 2, 3},    {3, 1, 2, 11, 12, true, 0, 3, 3},
        {4, 1, 2, 13, 14, true, 0, 4, 3},   {5, 0, 1, 15, 16, true, 0, 5, 2},
        {6, 0, 1, 17, 18, true, 0, 6, 2},   {7, -1, 0, 19, 20, false, 1, -1, 0},
        {8, 7, 1, 21, 22, false, 1, -1, 0}, {9, 8, 2, 23, 24, false, 1, -1, 0},
        {10, 9, 3, 25, 26, true, 1, 10, 4}, {11, 9, 3, 27, 28, true, 1, 11, 4},
        {12, 9, 3, 29, 30, true, 1, 12, 4}, {13, 8, 2, 31, 32, true, 1, 13, 3},
        {14, 7, 1, 33, 34, true, 1, 15, 2},
    };
    int32_t made[15];
    int32_t lastEquity = -1;
    for (const Row& r : kRows) {
        const int32_t parent = r.parent < 0 ? -1 : made[r.parent];
        // Sections 0 and 7 are the two top nodes, so 7 has to be chained behind 0 explicitly.
        const int32_t after = r.type == 7 ? made[0] : -1;
        made[r.type] = section(tree, r.type, parent, after, r.indent, r.header,
                               summaryOnly && r.fullOnlyTotal ? 0 : r.total, r.flip);
        if (made[r.type] < 0)
            return false;
        // Section 14 takes the accounts of node type 15, and its last top-level account is
        // remembered so that net income can follow it.
        if (!summaryOnly && r.accounts >= 0 &&
            !accountsOf(tree, made[r.type], r.accounts, r.accountIndent, true, lastIsTotal,
                        r.type == 14 ? &lastEquity : nullptr))
            return false;
    }
    if (!summaryOnly) {
        if (!markRetainedEarnings(tree, lastIsTotal))
            return false;
        // Falls back to the retained earnings node when the equity run reported no last account.
        const int32_t after = lastEquity != -1 ? lastEquity : tree->retEarnNode;
        const bool family1 = def->reportFamily == 1;
        // A line of its own: equity holding only the net income still shows it under its heading.
        const int32_t ni = section(tree, kNodeNetIncome, made[14], after, 2, 35, family1 ? 0 : 36, 1);
        if (ni < 0)
            return false;
        Node& n = tree->nodes[size_t(ni)];
        flagAccount(n, true, lastIsTotal);
        n.noDetailLines = 1;
        tree->netIncomeNode = ni;
    }
    return AllocAccntAxisIndex(tree);
}

bool CreateBalSheetAxis(NodeTreeType* tree, AxisDef* def) {
    return BuildBalSheetAxis(tree, def, false);
}

bool CreateSmryBalAxis(NodeTreeType* tree, AxisDef* def) {
    return BuildBalSheetAxis(tree, def, true);
}

// The shape depends on the accounts the company has. Without cost of goods sold there is no gross
// profit level, and without other income or expense there is no ordinary level; the title texts
// change to match.
bool CreateIncExpAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    setUp(tree, 0, 0, 0);
    const bool cogs = FindFirstAccnt(11, true) > 0;
    const bool other = FindFirstAccnt(27, true) > 0;
    const int32_t root = section(tree, kNodeIncExpRoot, -1, -1, 0, 0, 35, 1);
    if (root < 0)
        return false;
    // A level that is not needed is replaced by its parent, so ordinary and gross are usable as
    // parents in all four combinations.
    const int32_t ordinary = other ? section(tree, kNodeOrdinary, root, -1, 1, 37, 38, 1) : root;
    const int16_t base = other ? 2 : 1;
    const int32_t gross = cogs ? section(tree, kNodeGrossProfit, ordinary, -1, base, 0, 39, 1) : ordinary;
    const int16_t incomeIndent = int16_t(cogs ? base + 1 : base);
    const int32_t income = other ? section(tree, kNodeIncome, gross, -1, incomeIndent, 40, 41, 1, 1)
                                 : section(tree, kNodeIncome, gross, -1, incomeIndent, 42, 43, 1, 2);
    if (ordinary < 0 || gross < 0 || income < 0)
        return false;
    // One step deeper than the income section. With both optional levels, base is 2, income sits
    // at 3 and its accounts at 2 + 1 + 1 = 4; with neither, income sits at 1 and its accounts at
    // 2.
    const int16_t accountIndent = int16_t(2 + int(cogs) + int(other));
    if (!accountsOf(tree, income, kNodeIncome, accountIndent, false, false))
        return false;
    if (cogs) {
        const int32_t c = section(tree, kNodeCogs, gross, income, other ? 3 : 2, 44, 45, 0);
        if (c < 0 || !accountsOf(tree, c, kNodeCogs, accountIndent, false, false))
            return false;
    }
    // Expense must follow the last child of ordinary, which is gross profit if that level exists
    // and income otherwise.
    const int32_t expense =
        other ? section(tree, kNodeExpense, ordinary, cogs ? gross : income, 2, 46, 47, 0, 1)
              : section(tree, kNodeExpense, ordinary, cogs ? gross : income, 1, 48, 49, 0, 2);
    if (expense < 0 || !accountsOf(tree, expense, kNodeExpense, other ? 3 : 2, false, false))
        return false;
    if (other) {
        const int32_t oie = section(tree, kNodeOtherIncExp, root, ordinary, 1, 50, 51, 1);
        // A failed section passes -1 along, so a single test covers both nodes.
        const int32_t oi = oie < 0 ? -1 : section(tree, kNodeOtherIncome, oie, -1, 2, 52, 53, 1);
        if (oi < 0 || !accountsOf(tree, oi, kNodeOtherIncome, 3, false, false))
            return false;
        const int32_t oe = section(tree, kNodeOtherExpense, oie, oi, 2, 54, 55, 0);
        if (oe < 0 || !accountsOf(tree, oe, kNodeOtherExpense, 3, false, false))
            return false;
    }
    return AllocAccntAxisIndex(tree);
}

namespace {

// One account node by record number at the end of the parent's children (the statement lists every
// account under its full name).
bool cashFlowAccount(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t account) {
    int32_t after = -1;
    for (int32_t c = tree->nodes[size_t(parent)].firstChild; c != -1; c = tree->nodes[size_t(c)].next)
        after = c;
    const int32_t made =
        AllocListNode(tree, parent, after, indent, int16_t(tree->nodes[size_t(parent)].level + 1), accounts(),
                      kNodeAccntEntry, 0, account, false, true, 0);
    if (made < 0)
        return false;
    flagAccount(tree->nodes[size_t(made)], true, false);
    return true;
}

// The accounts of a section: its income and expense accounts under one node, its balance-sheet accounts
// by type (1-9) under another, each in the section's order.
bool sectionAccounts(NodeTreeType* tree, const TCashFlowSectionType& section, int32_t incomeNode,
                     int32_t balanceNode, int16_t indent) {
    // Accounts of type 0 go to neither node: they are the cash whose change the statement
    // explains. Entries whose account no longer exists are skipped too.
    for (const TCashFlowSectionAccountType& e : section.m_Accounts) {
        const Accnt* a = ListAccnt(e.recNum);
        if (a && a->type >= 10 && a->type <= 14 && !cashFlowAccount(tree, incomeNode, indent, e.recNum))
            return false;
    }
    // One pass per type puts the accounts in type order while keeping the section's order within a
    // type. Entries of types 8, 1, 12, 1 give the type 12 account under the income node, then 1,
    // 1, 8 under the balance node.
    for (int16_t type = 1; type <= 9; ++type)
        for (const TCashFlowSectionAccountType& e : section.m_Accounts) {
            const Accnt* a = ListAccnt(e.recNum);
            if (a && a->type == type && !cashFlowAccount(tree, balanceNode, indent, e.recNum))
                return false;
        }
    return true;
}

} // namespace

bool CreateCashFlowAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    setUp(tree, 0, 0, 1);
    // An income or expense line may belong to net income and to a section as well;
    // FindTxInCashFlowAxis hands out the two places through its again flag.
    tree->placeTwice = 1;
    TCashFlowManagerType* manager = TCashFlowManagerType::GetManager();
    store::TFCoreDataAccess* connection = nullptr;
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
        connection = &doc->connection();
    // The section list must be read before m_GetSection is used. With no open document the
    // connection passed is null.
    if (!manager || !manager->m_ReadSectionList(connection, true)) {
        WarnMsg(kReportWarnings, kNoCashFlowStatement);
        return false;
    }
    const TCashFlowSectionType sections[3] = {manager->m_GetSection(0), manager->m_GetSection(1),
                                              manager->m_GetSection(2)};
    // The statement holds accounts only as a flat list. Without that setting it is built only if
    // all three sections are empty.
    if (!flatList(tree)) {
        for (const TCashFlowSectionType& s : sections)
            if (!s.m_Accounts.empty())
                return false;
    }
    const auto node = [&](int16_t type, int32_t parent, int32_t after, int16_t indent, int32_t header,
                          int32_t total, int32_t flip) {
        return section(tree, type, parent, after, indent, header, total, flip);
    };
    // The nodes hang on one another, so each step is skipped once an earlier one has failed, and
    // opIncome below zero reports a failure anywhere in the chain.
    const int32_t top = node(511, -1, -1, 0, 0, 316, 0);
    const int32_t change = top < 0 ? -1 : node(512, top, -1, 1, 0, 317, 0);
    const int32_t operating = change < 0 ? -1 : node(501, change, -1, 2, 308, 309, 0);
    const int32_t netIncome = operating < 0 ? -1 : node(kNodeNetIncome, operating, -1, 3, 35, 0, 1);
    const int32_t adjust = netIncome < 0 ? -1 : node(504, operating, netIncome, 3, 314, 0, 0);
    const int32_t opIncome = adjust < 0 ? -1 : node(505, adjust, -1, 3, 315, 0, 0);
    if (opIncome < 0)
        return false;
    tree->netIncomeNode = netIncome;
    for (int32_t n : {top, change, operating})
        tree->nodes[size_t(n)].noZoom = 1;
    for (int32_t n : {change, netIncome, opIncome})
        tree->nodes[size_t(n)].netOfChildren = 1;
    const int32_t opBalance = node(506, adjust, opIncome, 3, 0, 0, 1);
    const int32_t investing = node(502, change, operating, 2, 310, 311, 0);
    const int32_t invIncome = investing < 0 ? -1 : node(507, investing, -1, 2, 0, 0, 0);
    const int32_t invBalance = invIncome < 0 ? -1 : node(508, investing, invIncome, 2, 0, 0, 1);
    const int32_t financing = node(503, change, investing, 2, 312, 313, 0);
    const int32_t finIncome = financing < 0 ? -1 : node(509, financing, -1, 2, 0, 0, 0);
    const int32_t finBalance = finIncome < 0 ? -1 : node(510, financing, finIncome, 2, 0, 0, 1);
    // Being of the cash type, this node receives the bank and undeposited funds accounts that no
    // section lists, when AllocCashFlowAxisIndex assigns the leftovers.
    const int32_t cashAtStart = node(kNodeCashAccnts, top, change, 1, 318, 0, 0);
    if (opBalance < 0 || invBalance < 0 || finBalance < 0 || cashAtStart < 0)
        return false;
    for (int32_t n : {investing, financing})
        tree->nodes[size_t(n)].noZoom = 1;
    for (int32_t n : {opBalance, invIncome, invBalance, finBalance})
        tree->nodes[size_t(n)].netOfChildren = 1;
    // Sections 0, 1 and 2 are operating, investing and financing. Operating accounts are indented
    // one step further because they sit under the adjustments heading.
    if (!sectionAccounts(tree, sections[0], opIncome, opBalance, 4) ||
        !sectionAccounts(tree, sections[1], invIncome, invBalance, 3) ||
        !sectionAccounts(tree, sections[2], finIncome, finBalance, 3))
        return false;
    return AllocCashFlowAxisIndex(tree);
}

bool AllocCashFlowAxisIndex(NodeTreeType* tree) {
    if (!tree)
        return false;
    const int32_t n = accountCount();
    const int32_t highest = resetAccountIndex(*tree);
    for (const Node& node : tree->nodes) {
        if (node.type == kNodeNoAccnt)
            tree->index[0] = node.index;
        else if (node.firstChild == -1 && node.type == kNodeAccntEntry && node.key >= 0 &&
                 node.key <= highest)
            tree->index[size_t(node.key)] = node.index;
    }
    // Accounts of no section: banks go to the cash at the start, income and expense to net income (the
    // statement's sections hold them, so every node is looked at).
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kAccntsListID, p);
        if (rec <= 0 || tree->index[size_t(rec)] != -1)
            continue;
        // Takes the first childless, non-account node in tree order that accepts the account. An
        // account accepted by none keeps -1.
        for (const Node& node : tree->nodes)
            if (node.firstChild == -1 && node.type != kNodeAccntEntry &&
                TargInAccntNode(tree, node.index, rec)) {
                tree->index[size_t(rec)] = node.index;
                break;
            }
    }
    return true;
}

// Income and expense lines are placed in two calls. The first, with *again false, returns net
// income and sets the flag; the second, with the flag still true, clears it and returns the
// account's own node. The caller must start with false and pass the same variable back.
int32_t FindTxInCashFlowAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                             bool* again) {
    if (!tree || !line)
        return -1;
    const int16_t account = line->accnt;
    const int32_t r =
        account >= 0 && size_t(account) < tree->index.size() ? tree->index[size_t(account)] : -1;
    const Accnt* a = ListAccnt(account);
    const ReportDefType* report = tree->report;
    // Without a report, or with date code 0, no date limits apply, and cash lines are then left
    // out because there is no start to be before.
    const bool anyDates = !report || report->dateCrit.code == 0;
    // For a period from 1 January to 31 March, a bank line of 20 December counts towards the
    // opening cash, while one of 15 February is dropped.
    if (a && (a->type == 0 || a->special == kUndepositedFundsKind)) {
        // The change of cash comes from the other lines; earlier lines are the cash at the start.
        if (anyDates || line->date >= report->dateCrit.from)
            return -1;
        return r;
    }
    if (!anyDates && (line->date < report->dateCrit.from || line->date > report->dateCrit.to))
        return -1;
    if (!incomeOrExpense(account))
        return r;
    if (again && !*again) {
        *again = true;
        return tree->netIncomeNode;
    }
    if (again)
        *again = false;
    // An account that is in no section is indexed to net income itself, so the second call returns
    // -1 to keep it from counting twice.
    return r == tree->netIncomeNode ? -1 : r;
}

// Moves income and expense of closed years to retained earnings. Here again does not ask for a
// second place: it is set to true when the result was decided by comparing dates, and false
// otherwise.
int32_t FindTxInAccntAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                          bool* again) {
    if (again)
        *again = false;
    if (!tree || !line)
        return -1;
    const int16_t account = line->accnt;
    const auto indexed = [&] {
        return account >= 0 && size_t(account) < tree->index.size() ? tree->index[size_t(account)] : -1;
    };
    const ReportDefType* report = tree->report;
    if (!report || tree->retEarnNode == -1 || !incomeOrExpense(account))
        return indexed();
    const DateType yearEnd = EndOfYear(line->date, tree->calendarKind);
    // A copy, since the comparison columns below shift the date and the tree's own value must stay
    // intact.
    DateType asOf = tree->asOfDate;
    if (report->compareListIndex == 2) {
        // The last day of the month twelve months before.
        asOf = DateType(1, asOf.GetMonth(), asOf.GetYear() - 1);
        // Going through day 1 avoids a date that does not exist in the earlier year: 29 February
        // 2024 becomes 1 February 2023, then 28 February 2023.
        asOf = DateType(DaysInMonth(asOf.GetMonth(), asOf.GetYear()), asOf.GetMonth(), asOf.GetYear());
    } else if (report->compareListIndex == 1) {
        if (AxisIsDateFunc(report->colAxis)) {
            gDateFuncs[RptAxisToDateFunc(report, report->colAxis)].prev(&asOf, true);
        } else {
            // Without date columns the earlier balance is as of the day before the report starts:
            // a report from 1 April compares with 31 March.
            asOf = report->dateCrit.from;
            DecDate(asOf);
        }
    }
    if (again)
        *again = true;
    // The test is strict. With a year ending 31 December, a sale of 10 November 2022 is still
    // income as of 31 December 2022 and belongs to retained earnings as of 1 January 2023.
    return asOf > yearEnd ? tree->retEarnNode : indexed();
}

bool SetZTAccntAxis(TCritEditType* edit, NodeTreeType* tree, long index) {
    if (!edit || !tree || !tree->valid(int32_t(index)))
        return false;
    const Node& n = tree->nodes[size_t(index)];
    // Refused because the amount also contains lines of other accounts, so a criterion on this one
    // account would not reproduce it.
    if (int32_t(index) == tree->retEarnNode) {
        WarnMsg(kReportWarnings, kNoDrillIntoRetEarn);
        return false;
    }
    EdListCritType& c = edit->accntCrit;
    const auto single = [&](int16_t account, bool only) {
        // Record choices follow the fixed ones, so with 40 fixed choices account 3 is choice 42.
        c.crit = int16_t(EdListCritFixedCount(accounts(), 0) + account - 1);
        c.exclusive = only ? 1 : 0;
    };
    // These are choice numbers in the account criterion, not the codes of NodeTypeToAccnt. Node
    // type 5 selects choice 9 here but criterion 3 there.
    static constexpr int16_t kChoices[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    if (n.type >= 0 && n.type <= 15) {
        c.crit = kChoices[n.type];
    } else if (n.type == 17 || n.type == 18) {
        c.crit = 20;
    } else if (n.type == kNodeOrdinary) {
        c.crit = 21;
    } else if (n.type == kNodeGrossProfit) {
        c.crit = 22;
    } else if (n.type == kNodeIncome) {
        c.crit = 23;
    } else if (n.type == kNodeCogs) {
        c.crit = 24;
    } else if (n.type >= kNodeExpense && n.type <= kNodeOtherExpense) {
        // Relies on the node types from kNodeExpense to kNodeOtherExpense being consecutive and in
        // the same order as the choices from 25 up.
        c.crit = int16_t(25 + (n.type - kNodeExpense));
    } else if (n.type == kNodeAccntEntry) {
        // In a nested tree a parent's row includes its subaccounts, so the criterion is not
        // exclusive; in a flat list they have rows of their own.
        single(n.key, flatList(tree));
    } else if (n.type == kNodeAccntOther) {
        // This row stands for the parent account alone, so its subaccounts must be kept out.
        single(n.key, true);
    } else if (n.type == kNodeNoAccnt) {
        c.crit = 0;
        c.blankOnly = 1;
    }
    // Node types not handled above leave the account criterion as it was and still report success.
    return true;
}

void SetTCritAccntAxis(NodeTreeType*, TCritType*) {}
