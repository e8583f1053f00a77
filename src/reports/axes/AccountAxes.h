#pragma once

// The chart of accounts as report rows or columns: the plain account axis, the purchase-order account
// axis, the balance sheet, the summary balance sheet and the income statement. They share the walk of
// the account list into nodes, the placing of a line at its account's node, and the rule that income and
// expense of a year closed before the as-of date is retained earnings. Main thread only.

#include "reports/engine/AxisTree.h"

#include <cstdint>

// Section and entry node types of the account axes.
enum : int16_t {
    kNodeAssets = 0,
    kNodeLiabEquity = 7,
    kNodeEquity = 14,
    kNodeEquityAccnts = 15,
    kNodeNetIncome = 17,
    kNodeIncExpRoot = 18,
    kNodeOrdinary = 19,
    kNodeIncome = 20,
    kNodeExpense = 21,
    kNodeOtherIncExp = 22,
    kNodeOtherIncome = 23,
    kNodeOtherExpense = 24,
    kNodeAllAccnts = 25,
    kNodeAccntOther = 27,
    kNodeGrossProfit = 86,
    kNodeCogs = 87,
    kNodeNonPosting = 121,
    kNodeNoAccnt = 163,
    kNodeCashAccnts = 513,
};

// The account-type group of a section node type; false for a type without one.
bool NodeTypeToAccnt(int16_t nodeType, int16_t* criterion);
bool TargInAccntNode(const NodeTreeType* tree, int32_t index, int16_t account);
int32_t FindTxInAccntNode(const NodeTreeType* tree, int32_t start, int16_t account);

// One node per account of the section under parent; pos is null on the outer call and the running list
// position (1-based) in the recursion for sub-accounts. outLast gets the last node added, -1 for none.
bool AddAccntNodes(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int16_t nodeType,
                   int32_t* pos, int32_t* outLast, bool balanceAccount, bool lastIsTotal);
bool AddSingleAccntNode(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int32_t position,
                        bool balanceAccount, bool lastIsTotal);
bool AllocAccntAxisIndex(NodeTreeType* tree);

// The axis kinds 9, 10, 11, 12 (and 73), 57.
bool CreateAccntAxis(NodeTreeType* tree, AxisDef* def);
bool CreatePOAccntAxis(NodeTreeType* tree, AxisDef* def);
bool CreateBalSheetAxis(NodeTreeType* tree, AxisDef* def);
bool CreateSmryBalAxis(NodeTreeType* tree, AxisDef* def);
bool BuildBalSheetAxis(NodeTreeType* tree, AxisDef* def, bool summaryOnly);
bool CreateIncExpAxis(NodeTreeType* tree, AxisDef* def);
// The statement of cash flows (kind 77): net income and the accounts of the stored sections.
bool CreateCashFlowAxis(NodeTreeType* tree, AxisDef* def);
bool AllocCashFlowAxisIndex(NodeTreeType* tree);
int32_t FindTxInCashFlowAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                             const Master* header, bool* again);
int32_t FindTxInAccntAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                          const Master* header, bool* again);
bool SetZTAccntAxis(TCritEditType* edit, NodeTreeType* tree, long index);
void SetTCritAccntAxis(NodeTreeType* tree, TCritType* crit);

// The retained-earnings account (special kind 8) of the account list; 0 when there is none.
int16_t RetainedEarningsAccnt();

// Warning of a company without a retained-earnings account.
inline constexpr int16_t kNoRetainedEarnings = 25;
// Warning of a statement of cash flows whose sections cannot be read.
inline constexpr int16_t kNoCashFlowStatement = 26;
