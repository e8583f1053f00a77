/*
 * Builds the chain of comparison sub-columns for summary reports and the account trees of three
 * graphs. CreateCompareAxis reads the column choices and lets a Builder append nodes one behind
 * the other. The current period goes first because later differences and percentages name its
 * quantity and amount nodes as operands. No transaction line is placed through this axis:
 * FindTxInCompareAxis answers -1, while SetZTCompareAxis turns a sub-column into a date range or
 * an account choice. The graph functions set the tree's flags, add heading nodes, hang accounts
 * under them and build the account index last.
 */
#include "reports/axes/CompareAxis.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/SystemMetrics.h"
#include "core/values/DateRanges.h"
#include "prefs/Prefs.h"
#include "prefs/ReportFormat.h"
#include "reports/axes/AccountAxes.h"
#include "reports/engine/ReportRecalc.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/txlist/TCrit.h"

namespace {

constexpr int16_t kTexts = 7400;

// Number 0 means no text, so a caller passes 0 for a node without a header or total, or for one
// whose header is set to a label kind afterwards.
NodeText entry(int32_t n) {
    return n ? NodeText::fromList(n) : NodeText::none();
}

// The sub-columns of one axis, each appended after the previous one.
struct Builder {
    NodeTreeType* tree;
    const CompareCol& cc;
    int16_t reportID;
    // Index of the node appended last, which the next one has to follow; -1 means the axis is
    // still empty, and the budget column tests for that.
    int32_t last = -1;
    // Stays set once an allocation fails, so one check at the end covers the whole build.
    bool failed = false;

    int32_t plain(int16_t type, int32_t header, int16_t flipMode, bool currency = false) {
        NodeText text = entry(header);
        if (currency && header)
            text = NodeText::fromText(
                GetIndNSString(kTexts, uint16_t(header)).arg(SystemMetrics::sharedInstance()->currency()));
        const int32_t n = AllocTotalNode(tree, -1, last, 0, 0, type, 1, kTexts, text, NodeText::none(),
                                         NodeText::none(), flipMode);
        return done(n);
    }
    // Appends a node whose cells come from nodes a and b, with op choosing how. With currency set,
    // the currency from the system metrics fills the placeholder in the header text; header 0
    // skips this because there is no text to fill.
    int32_t computed(int16_t type, int32_t header, uint32_t op, int32_t a, int32_t b, int16_t flipMode,
                     int16_t lineClass = 0, bool currency = false) {
        NodeText text = entry(header);
        if (currency && header)
            text = NodeText::fromText(
                GetIndNSString(kTexts, uint16_t(header)).arg(SystemMetrics::sharedInstance()->currency()));
        return done(AllocComputeNode(tree, -1, last, 0, 0, type, lineClass, kTexts, text, NodeText::none(), a,
                                     op, b, flipMode));
    }
    // A failed allocation leaves last alone, so later columns still chain behind the last good
    // node. The caller receives the negative index and has to test it before using at().
    int32_t done(int32_t n) {
        if (n < 0)
            failed = true;
        else
            last = n;
        return n;
    }
    Node& at(int32_t n) { return tree->nodes[size_t(n)]; }
    // Has to run after computed(), which has already stored a flip derived from flipMode; the 3
    // replaces that value.
    void percent(int32_t n) {
        if (n >= 0)
            at(n).flip = 3;
    }
    // The label is reset before its kind is set, so a header text given at allocation does not
    // survive beside the kind.
    void headerKind(int32_t n, int32_t kind) {
        if (n >= 0) {
            at(n).headerLabel = RepLabel();
            at(n).headerLabel.kind = kind;
        }
    }
    // The rate column depends on the hours column: with rate on and hours off, neither is added.
    // This runs for the current period and again for each comparison group that is on, so the two
    // columns lead their group.
    void hoursAndRate() {
        if (!cc.hours)
            return;
        const int32_t h = plain(160, 235, 0);
        if (h >= 0)
            at(h).noZoom = at(h).noTotalAmount = at(h).startsEmpty = 1;
        if (!cc.rate)
            return;
        const int32_t r = plain(161, 236, 0);
        if (r >= 0) {
            at(r).computeOp = 9;
            at(r).noZoom = at(r).noTotalAmount = at(r).startsEmpty = 1;
        }
    }
};

} // namespace

// Makes an ordinary total node first and then fills in the operands and the operation. When the
// allocation fails, nothing is written and the result is exactly -1.
int32_t AllocComputeNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                         int16_t type, int16_t lineClass, int16_t stringList, const NodeText& headerText,
                         const NodeText& totalText, int32_t operandA, uint32_t op, int32_t operandB,
                         int16_t flipMode) {
    const int32_t n = AllocTotalNode(tree, parent, after, indent, level, type, lineClass, stringList,
                                     headerText, totalText, NodeText::none(), flipMode);
    if (n < 0)
        return -1;
    Node& node = tree->nodes[size_t(n)];
    node.operandA = operandA;
    node.operandB = operandB;
    node.computeOp = op;
    // Modes 0 and 1 are stored unchanged and any other mode becomes 2, so the field never receives
    // a negative or larger number here.
    node.flip = flipMode == 0 ? 0u : (flipMode == 1 ? 1u : 2u);
    return n;
}

bool CreateCompareAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def || !PrefGetPref())
        return false;
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = 0;
    tree->listId = 0;
    ReportDefType* report = def->report;
    const int16_t id = report ? report->reportDefType : 0;
    const int16_t colAxis = report ? report->colAxis : 0;
    const CompareCol& cc = def->compareCols;
    Builder b{tree, cc, id};
    const bool salesKind = id == 10 || id == 85;
    // True for column axes 0 to 8 unless the report type is 10 or 85. Column axis 3 sets the flag
    // for type 20, for example, and clears it for type 85. A negative axis clears it too.
    if (report && report->format)
        report->format->flags[ReportFormat::kPeriodColumns] = colAxis >= 0 && colAxis <= 8 && !salesKind;
    const bool inventory = PrefGetPref()->inventory();
    // Nodes of the current period's quantity and amount. They stay -1 when those columns are not
    // made.
    int32_t qc = -1, mc = -1;

    if (!cc.excludeCurPeriod) {
        b.hoursAndRate();
        if (cc.qty) {
            // With amounts shown, the quantity gets its own header text 76. Without them it is the
            // leading figure of the period, so it starts with no text and takes the period label
            // instead.
            qc = b.plain(kSubQty, cc.excludeAmount ? 0 : 76, id == 10 ? 1 : 0);
            if (qc >= 0) {
                b.at(qc).noTotalAmount = 1;
                if (cc.excludeAmount)
                    b.headerKind(qc, kLabelCurrentPeriod);
            }
        }
        if (!cc.excludeAmount) {
            // Report types 10 and 85 keep header text 160 here, which is why the period label is
            // left out for them.
            mc = b.plain(kSubAmount, salesKind ? 160 : 0, 2);
            if (!salesKind)
                b.headerKind(mc, kLabelCurrentPeriod);
        }
        if (cc.pctOfSales) {
            const int32_t n = b.computed(kSubPercent, 155, kOpPercentOfTotal, mc, 0, 0);
            b.percent(n);
            if (n >= 0)
                b.at(n).noTotalAmount = b.at(n).noZoom = b.at(n).rowOperand = 1;
        }
        if (cc.avgPrice) {
            const int32_t n = b.computed(124, 154, kOpRatioAsAmount, mc, qc, 0);
            if (n >= 0)
                b.at(n).noTotalAmount = b.at(n).noZoom = 1;
        }
        // Cost and margin nodes, kept because the average cost, the margin and the margin
        // percentage below refer to them. The order of these blocks therefore matters: an operand
        // has to exist before the node that names it.
        int32_t k = -1, g = -1;
        if (inventory && cc.cogs) {
            k = b.plain(kSubCogs, cc.excludeAmount ? 0 : 156, 0);
            if (k >= 0)
                b.at(k).cogsColumn = b.at(k).noZoom = 1;
        }
        if (inventory && cc.avgCogs) {
            const int32_t n = b.computed(122, 157, kOpRatioAsAmount, k, qc, 1);
            if (n >= 0)
                b.at(n).noTotalAmount = b.at(n).noZoom = 1;
        }
        if (inventory && cc.grossMargin) {
            // The margin adds the cost to the amount, so it comes out as a difference only when
            // the two carry opposite signs.
            g = b.computed(125, 158, kOpAdd, mc, k, 1);
            if (g >= 0)
                b.at(g).noZoom = 1;
        }
        if (inventory && cc.grossMarginPct) {
            const int32_t n = b.computed(kSubPercent, 159, kOpPercentage, g, mc, 0);
            b.percent(n);
            if (n >= 0)
                b.at(n).noTotalAmount = b.at(n).noZoom = b.at(n).rowOperand = 1;
        }
        // The order must match the node types and header texts, which are both counted up from the
        // array position: entry 0 gives type 518 with text 321, and entry 5 gives type 523 with
        // text 326.
        const bool trips[] = {cc.tripMiles,       cc.tripTaxDeductibleAmount, cc.tripBillingAmount,
                              cc.tripBilledMiles, cc.tripUnbilledMiles,       cc.tripNotBillableMiles};
        for (int i = 0; i < 6; ++i)
            if (trips[i])
                b.plain(int16_t(518 + i), 321 + i, 0);
    }

    // One row per comparison group, in display order. Year to date uses the same node type for
    // quantity and amount, and has a share of the year's figure in place of a difference and a
    // percentage change.
    const struct {
        bool on;
        int16_t qtyType, amountType;
        int32_t label;
        bool diff, pct, ytdPct;
    } groups[] = {
        {cc.prevPeriod, kSubQtyPrevPeriod, kSubPrevPeriod, kLabelPreviousPeriod, cc.ppDiff, cc.ppPct, false},
        {cc.prevYear, kSubQtyPrevYear, kSubPrevYear, kLabelPeriodLastYear, cc.pyDiff, cc.pyPct, false},
        {cc.ytd, kSubYearToDate, kSubYearToDate, kLabelYearToDate, false, false, cc.ytdPct},
    };
    for (const auto& gr : groups) {
        if (!gr.on)
            continue;
        b.hoursAndRate();
        int32_t q = -1, m = -1;
        const bool ytd = gr.amountType == kSubYearToDate;
        // Year-to-date figures get operation 4 when the column axis is 1 to 8; on other column
        // axes, and in the other two groups, the operation is 0.
        const uint32_t figureOp = ytd && colAxis >= 1 && colAxis <= 8 ? 4u : 0u;
        if (cc.qty) {
            q = b.plain(gr.qtyType, cc.excludeAmount ? 0 : 76, 0);
            if (q >= 0) {
                b.at(q).noTotalAmount = 1;
                b.at(q).computeOp = figureOp;
                if (cc.excludeAmount)
                    b.headerKind(q, gr.label);
            }
        }
        if (!cc.excludeAmount) {
            m = b.plain(gr.amountType, 0, 2);
            if (m >= 0)
                b.at(m).computeOp = figureOp;
            b.headerKind(m, gr.label);
        }
        if (gr.diff) {
            if (cc.qty) {
                // The current period is operand a and the group's own figure operand b, here and
                // in the percentages below; swapping them would turn the sign of the difference.
                const int32_t n = b.computed(kSubDifference, 104, kOpDifference, qc, q, 0, 1);
                if (n >= 0)
                    b.at(n).noTotalAmount = b.at(n).noZoom = 1;
            }
            if (!cc.excludeAmount) {
                const int32_t n = b.computed(kSubDifference, 105, kOpDifference, mc, m, 2, 1, true);
                if (n >= 0)
                    b.at(n).noZoom = 1;
            }
        }
        if (gr.pct) {
            if (cc.qty) {
                const int32_t n = b.computed(kSubPercent, 106, kOpPercentChange, qc, q, 0);
                if (n >= 0)
                    b.at(n).noTotalAmount = b.at(n).noZoom = 1;
            }
            if (!cc.excludeAmount) {
                const int32_t n = b.computed(kSubPercent, 107, kOpPercentChange, mc, m, 2);
                if (n >= 0)
                    b.at(n).noZoom = 1;
            }
        }
        if (gr.ytdPct) {
            if (cc.qty) {
                const int32_t n = b.computed(kSubPercent, 108, kOpPercentage, qc, q, 0);
                if (n >= 0)
                    b.at(n).noZoom = b.at(n).noTotalAmount = 1;
            }
            if (!cc.excludeAmount) {
                const int32_t n = b.computed(kSubPercent, 109, kOpPercentage, mc, m, 2);
                if (n >= 0)
                    b.at(n).noZoom = 1;
            }
        }
    }

    // The row tree has to be built before this axis, since the percentages of income and expense
    // look up their row in it. Without a report or a row tree every look-up gives -1.
    const NodeTreeType* rows = report ? report->rowTree.get() : nullptr;
    const auto rowOf = [&](int16_t type) { return rows ? FindNodeInAxis(rows, type) : -1; };
    // Here operand b is a node of the row tree and not a sub-column, which rowOperand tells the
    // evaluation.
    const auto pctOfRow = [&](int32_t header, int32_t row) {
        const int32_t n = b.computed(kSubPercent, header, kOpPercentOfTotal, mc, row, 0);
        b.percent(n);
        if (n >= 0)
            b.at(n).noZoom = b.at(n).rowOperand = 1;
    };
    // When the rows have no income node the column is left out altogether; the same goes for
    // expense below.
    if (cc.pctIncome && rowOf(kNodeIncome) >= 0)
        pctOfRow(110, rowOf(kNodeIncome));
    if (cc.pctExpense && rowOf(kNodeExpense) >= 0)
        pctOfRow(111, rowOf(kNodeExpense));
    if (cc.pctRow) {
        if (cc.qty) {
            const int32_t n = b.computed(kSubPercent, 112, kOpPercentOfTotal, qc, 0, 0);
            b.percent(n);
            if (n >= 0)
                b.at(n).noTotalAmount = b.at(n).noZoom = 1;
        }
        if (!cc.excludeAmount) {
            const int32_t n = b.computed(kSubPercent, 113, kOpPercentOfTotal, mc, 0, 0);
            b.percent(n);
            if (n >= 0)
                b.at(n).noZoom = 1;
        }
    }
    if (cc.pctCol && !cc.excludeAmount)
        pctOfRow(115, 0);
    if (cc.budget) {
        // Taken before the budget node is added, because adding it moves last. If the budget is
        // the first sub-column, it carries the period label in place of its text.
        const bool first = b.last == -1;
        const int32_t budget = b.plain(kSubBudget, 77, 2);
        if (budget >= 0) {
            b.at(budget).noZoom = 1;
            if (first)
                b.headerKind(budget, kLabelCurrentPeriod);
        }
        if (cc.budDiff) {
            const int32_t n = b.computed(kSubDifference, 116, kOpDifference, mc, budget, 2, 1, true);
            if (n >= 0)
                b.at(n).noZoom = 1;
        }
        if (cc.budPct) {
            const int32_t n = b.computed(kSubPercent, 117, kOpPercentage, mc, budget, 0);
            if (n >= 0)
                b.at(n).noZoom = 1;
        }
    }
    // After a failure the nodes made so far stay in the tree, so the caller must not go by the
    // tree's size to judge success.
    return !b.failed;
}

int32_t FindTxInCompareAxis(NodeTreeType*, long, const Target*, unsigned long, const Master*, bool* again) {
    if (again)
        *again = false;
    return -1;
}

// Expects the criteria to hold the dates of the main column already and shifts them to what the
// sub-column shows. An invalid index returns false and leaves the criteria alone.
bool SetZTCompareAxis(TCritEditType* edit, NodeTreeType* tree, long index) {
    if (!edit || !tree || !tree->valid(int32_t(index)))
        return false;
    DateCritType& range = edit->dateRange;
    switch (tree->nodes[size_t(index)].type) {
    case kSubPrevPeriod:
    case kSubQtyPrevPeriod:
        RptPrevPeriod(tree->report, &range.from, &range.to);
        break;
    case kSubPrevYear:
    case kSubQtyPrevYear:
        SameDayLastYear(range.from);
        SameDayLastYear(range.to);
        break;
    // Only the start moves. With calendarType 0, a range of 1 to 30 April becomes 1 January to 30
    // April; with another calendarType it starts at the fiscal year instead. A tree without a
    // report uses the calendar year.
    case kSubYearToDate:
        if (tree->report && tree->report->calendarType != 0)
            FirstDateOfFisYear(range.from);
        else
            FirstDateOfCalYear(range.from);
        break;
    // This sub-column covers the same dates as the amount, so it narrows the accounts instead.
    case kSubCogs:
        edit->accntCrit.crit = 24;
        break;
    default:
        break;
    }
    // Set for every valid node, even one whose dates did not move, so the criteria go by the
    // explicit dates and not by a preset range.
    range.code = kDTCritCustom;
    return true;
}

// Sub-columns put no condition on the report's own criteria.
void SetTCritCompareAxis(NodeTreeType*, TCritType*) {}

namespace {

int32_t top(NodeTreeType* tree, int16_t type, int32_t after, int32_t header, int32_t total,
            int16_t flipMode) {
    return AllocTotalNode(tree, -1, after, 0, 0, type, 1, kTexts, entry(header), entry(total),
                          NodeText::none(), flipMode);
}

// The position of the last account is not needed by the graph axes, so it is dropped here and just
// the success is passed on.
bool accountsUnder(NodeTreeType* tree, int32_t parent, int16_t section, int16_t indent, bool flags) {
    int32_t last = -1;
    return AddAccntNodes(tree, parent, indent, 0, section, nullptr, &last, flags, flags);
}

// Common flags of the graph trees. Balance graphs also ask for prior balances, because a balance
// includes what was posted before the first date shown. Calendar kind is 3 for calendar type 3 and
// otherwise 1, also without a report.
void graphTree(NodeTreeType* tree, bool balances) {
    tree->cumulative = 0;
    tree->makesOtherCumulative = balances ? 1 : 0;
    tree->needsPriorBalances = balances ? 1 : 0;
    tree->budgetKey = 2;
    tree->listId = 1;
    tree->calendarKind = tree->report && tree->report->calendarType == 3 ? 3 : 1;
}

} // namespace

// The root is typed for all accounts, but the accounts hung under it come from the income and
// expense section. The steps are chained so that a failed one stops those after it.
bool CreateBudgetGraphAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    graphTree(tree, false);
    const int32_t root = top(tree, kNodeAllAccnts, -1, 0, 1, 2);
    return root >= 0 && accountsUnder(tree, root, kNodeIncExpRoot, 1, false) && AllocAccntAxisIndex(tree);
}

bool CreateIncExpGraphAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    graphTree(tree, false);
    const int32_t root = top(tree, kNodeIncExpRoot, -1, 0, 35, 1);
    if (root < 0)
        return false;
    const int32_t income = AllocTotalNode(tree, root, -1, 1, 1, kNodeIncome, 1, kTexts, entry(42), entry(43),
                                          NodeText::none(), 1);
    // Skipped when the income node failed, since it has to follow that node; one test of expense
    // then covers both.
    const int32_t expense = income < 0 ? -1
                                       : AllocTotalNode(tree, root, income, 1, 1, kNodeExpense, 1, kTexts,
                                                        entry(48), entry(49), NodeText::none(), 0);
    if (expense < 0)
        return false;
    // Other income shares the income node, and cost of goods sold and other expense share the
    // expense node below, so the graph shows two groups for five account sections.
    for (int16_t s : {int16_t(kNodeIncome), int16_t(kNodeOtherIncome)})
        if (!accountsUnder(tree, income, s, 2, false))
            return false;
    for (int16_t s : {int16_t(kNodeExpense), int16_t(kNodeCogs), int16_t(kNodeOtherExpense)})
        if (!accountsUnder(tree, expense, s, 2, false))
            return false;
    return AllocAccntAxisIndex(tree);
}

// Fails when there is no retained earnings account or it has no node, because net income is placed
// directly behind that node.
bool CreateBalSheetGraphAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    graphTree(tree, true);
    // Node type and account section are separate columns because they differ for equity.
    const struct {
        int16_t type, section;
        int32_t header, total;
        int16_t flip;
    } tops[] = {{kNodeAssets, kNodeAssets, 124, 125, 0},
                {8, 8, 126, 127, 1},
                {kNodeEquity, kNodeEquityAccnts, 128, 129, 1}};
    int32_t after = -1, equity = -1;
    for (const auto& t : tops) {
        after = top(tree, t.type, after, t.header, t.total, t.flip);
        if (after < 0 || !accountsUnder(tree, after, t.section, 1, true))
            return false;
        if (t.type == kNodeEquity)
            equity = after;
    }
    // Can be looked up only after the loop above has added the equity accounts.
    const int16_t account = RetainedEarningsAccnt();
    const int32_t re = account ? FindRetEarnNode(tree, account) : -1;
    if (re < 0)
        return false;
    tree->retEarnNode = re;
    // This reference is finished with before the next allocation, which may move the nodes; the
    // net income node is reached by index for the same reason.
    Node& n = tree->nodes[size_t(re)];
    n.noZoom = n.balanceAccount = n.lastIsTotal = 1;
    const int32_t ni = AllocTotalNode(tree, equity, re, 1, 1, kNodeNetIncome, 0, kTexts, entry(35),
                                      NodeText::none(), NodeText::none(), 1);
    if (ni < 0)
        return false;
    tree->nodes[size_t(ni)].balanceAccount = tree->nodes[size_t(ni)].lastIsTotal = 1;
    tree->netIncomeNode = ni;
    return AllocAccntAxisIndex(tree);
}
