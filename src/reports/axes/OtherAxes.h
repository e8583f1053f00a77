#pragma once

// The other axis kinds: classes, terms, payment and shipping methods, debit and credit, income against
// expense, sales-tax agencies with their tax items, the revenue-tax columns, missing checks, payroll account
// groups and one row per transaction (journal); and the row split of the missing-check walk. Main thread
// only.

#include "reports/engine/AxisTree.h"

enum : int16_t {
    kNodeClassRoot = 42,
    kNodeClassOther = 43,
    kNodeClassEntry = 44,
    kNodeNoClass = 45,
    kNodeShipRoot = 65,
    kNodeShipEntry = 66,
    kNodeNoShip = 67,
    kNodeDebit = 57,
    kNodeCredit = 58,
    kNodeIncomeGroup = 81,
    kNodeExpenseGroup = 82,
    kNodeIncExpNet = 63,
    kNodeSalesTaxRoot = 83,
    kNodeRevenueTaxAmount = 84,
    kNodeRevenueTaxOther = 85,
    kNodeJournalRoot = 91,
    kNodeJournalTrans = 92,
    kNodeWageGroup = 94,
    kNodeWithholdGroup = 95,
    kNodePayrollTaxGroup = 96,
    kNodePayrollTop = 97,
    kNodeTermsRoot = 98,
    kNodeTermsEntry = 99,
    kNodeNoTerms = 101,
    kNodePayMethRoot = 102,
    kNodePayMethEntry = 103,
    kNodeNoPayMeth = 105,
};

bool CreateClassAxis(NodeTreeType* tree, AxisDef* def);
bool CreateShipMethAxis(NodeTreeType* tree, AxisDef* def);
bool CreateTermsAxis(NodeTreeType* tree, AxisDef* def);
bool CreatePayMethAxis(NodeTreeType* tree, AxisDef* def);
bool CreateDRCRAxis(NodeTreeType* tree, AxisDef* def);
bool CreateIncExpSmryAxis(NodeTreeType* tree, AxisDef* def);
bool CreateSalesTaxAxis(NodeTreeType* tree, AxisDef* def);
bool CreateRevenueTaxAxis(NodeTreeType* tree, AxisDef* def);
bool CreateMissCheckAxis(NodeTreeType* tree, AxisDef* def);
bool CreateJournalAxis(NodeTreeType* tree, AxisDef* def);
bool CreatePayrollAxis(NodeTreeType* tree, AxisDef* def);

int32_t FindTxInClassAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                          const Master* header, bool* again);
int32_t FindTxInShipMethAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                             const Master* header, bool* again);
int32_t FindTxInTermsAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                          const Master* header, bool* again);
int32_t FindTxInPayMethAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);
int32_t FindTxInDRCRAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                         const Master* header, bool* again);
int32_t FindTxInIncExpSmryAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                               const Master* header, bool* again);
int32_t FindTxInSalesTaxAxis(NodeTreeType* tree, long start, const Target* line, unsigned long lineRecNum,
                             const Master* header, bool* again);
int32_t FindTxInRevenueTaxAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                               const Master* header, bool* again);
int32_t FindTxInJournalAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);
// The row of a line by walking the transaction rows in order (the reference the row map must equal).
int32_t FindTxInJournalAxisByWalk(const NodeTreeType* tree, uint32_t master);
int32_t FindTxInPayrollAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);

bool SetZTClassAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTShipMethAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTTermsAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTPayMethAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTNoChange(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTIncExpSmryAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTSalesTaxAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTPayrollAxis(TCritEditType* crit, NodeTreeType* tree, long index);
void SetTCritSalesTaxAxis(NodeTreeType* tree, TCritType* crit);

// Splits the node's lines at the list position into a new node after it, headed by entry textIndex of the
// report column texts; the new node, or -1.
int32_t SplitTxNode(NodeTreeType* tree, int32_t node, int16_t textIndex, int32_t position);
