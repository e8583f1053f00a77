#pragma once

// One axis of a report: a flat array of nodes linked into a tree by index, with the functions of its axis
// kind, and the node allocation, linking and tree-wide operations every axis kind shares. A node index of
// -1 means no node. Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class EdListType;

// A node label: none, a text in the report's string store, or a date range printed in a date format.
struct RepLabel {
    int32_t kind = 0; // 0 none, 1 text, 4 date range
    int16_t dateFormat = 0;
    int16_t value2 = 0;
    DateType from, to;
    StringBucketStrID strID = StringBucket::kNullStrID;
};

enum : int32_t {
    kLabelNone = 0,
    kLabelText = 1,
    kLabelDateRange = 4,
};

// Node type codes of the axis builders here.
enum : int16_t {
    kNodeAccntEntry = 26,
    kNodePeriod = 29,
};

struct Node {
    int32_t index = 0;
    int16_t type = 0;
    int16_t lineClass = 0; // 0 entry line, 1 section or total, 2 section never hidden
    int32_t parent = -1;
    int32_t next = -1;
    int32_t firstChild = -1;
    int32_t firstTextRow = -1;
    int32_t operandA = 0, operandB = 0;
    RepLabel headerLabel;
    RepLabel totalLabel;
    RepLabel extraLabels[2];
    int32_t rowPosition = 0;
    uint32_t txCount = 0;
    int32_t begBalCount = 0;
    uint32_t keyTrans = 0;
    uint32_t keyLong = 0;
    int16_t key = 0;
    int16_t key2 = 0;
    int16_t dateKind = 0;
    int16_t dateKind2 = 0;
    DateType fromDate, toDate;
    DateType date3;
    int32_t firstTx = -1;
    uint32_t leafState = 1; // 1 leaf, 0 has children, 2 extra text row
    uint32_t computeOp = 0;
    uint32_t flip = 0;
    int16_t indent = 0;
    int16_t level = 0;
    // Flag bytes, in their order.
    uint8_t hidden = 0;
    uint8_t collapsed = 0;
    uint8_t noZoom = 0;
    uint8_t outputAttr = 0;
    uint8_t noTotalText = 0;
    uint8_t balanceAccount = 0;
    uint8_t lastIsTotal = 0;
    uint8_t rowOperand = 0;
    uint8_t noHeaderAmounts = 0;
    uint8_t noFooterAmounts = 0;
    uint8_t noTotalAmount = 0;
    uint8_t noDetailLines = 0;
    uint8_t auditHistory = 0;
    uint8_t cogsColumn = 0;
    uint8_t startsEmpty = 0;
    uint8_t linkedTx = 0;
    uint8_t historyFooter = 0;
    uint8_t flag18 = 0;
    uint8_t netOfChildren = 0;
    uint8_t flags20to22[3] = {};
    int16_t cellIndex = 0;
    uint32_t keyLong2 = 0;
    // Marks the output side reads; the report kinds that need them set them.
    uint8_t noUnderline = 0;      // no underline under the node's cells
    uint8_t partialUnderline = 0; // the row's underline leaves out columns marked noUnderline
    uint8_t spaceAfter = 0;       // a blank line after the node's block
    uint8_t nonZeroOnly = 0;      // zero values are not totalled
    uint8_t quantity = 0;         // the node's figures are quantities
    // How a total row's spreadsheet formula signs and gathers its cells: by the children's sign class and
    // subtraction, and through children that have no row of their own.
    uint8_t subtractByClass = 0;
    uint8_t withGrandchildren = 0;
};

// The request passed to an axis kind's create function.
struct AxisDef {
    ReportDefType* report = nullptr;
    int32_t extraRows = 0; // name rows: bit 0 tax id, bit 1 contacts, bit 2 telephones
    int16_t axisKind = 0;
    int16_t otherKind = 0;
    int16_t axisRole = 0; // 0 rows, 1 columns, 2 sub-columns
    int16_t reportFamily = 0;
    uint8_t omitUnassigned = 0;
    uint8_t otherHoldsBalances = 0;
    int16_t dateKind = 0;
    int16_t dateKind2 = 0;
    DateType fromDate, toDate;
    CompareCol compareCols; // the sub-column axis's columns
};

struct NodeTreeType {
    std::vector<Node> nodes;
    ReportDefType* report = nullptr;
    std::vector<int32_t> index; // key -> node, -1 none
    int32_t zoomColumn = 0;
    DateType asOfDate;
    DateType firstDate, lastDate;
    int32_t retEarnNode = -1;
    int32_t netIncomeNode = -1;
    int16_t axisKind = 0;
    int16_t axisRole = 0;
    int16_t cumulative = 0;
    int16_t makesOtherCumulative = 0;
    int16_t needsPriorBalances = 0;
    int16_t calendarKind = 0;
    decltype(AxisFuncType::findTx) findTx = nullptr;
    decltype(AxisFuncType::setZTCrit) setZTCrit = nullptr;
    decltype(AxisFuncType::setTCrit) setTCrit = nullptr;
    int16_t reportFamily = 0;
    int16_t budgetKey = 0;
    int16_t listId = 0;
    uint16_t stringBucket = 0;
    uint8_t listView = 0;
    uint8_t shiftedPeriods = 0;
    uint8_t noAutoCollapse = 0;
    uint8_t otherNoAutoCollapse = 0;
    uint8_t placeTwice = 0;
    // Rows keyed by one transaction: the transaction -> its first row.
    std::unordered_map<uint32_t, int32_t> transRows;
    // The terms and shipping method of each transaction a line of the axis was placed by.
    std::unordered_map<uint32_t, std::pair<int16_t, int16_t>> headerKeys;

    int32_t count() const { return int32_t(nodes.size()); }
    bool valid(int32_t i) const { return i >= 0 && i < count(); }
};

// Appends a fresh node; its index.
int32_t AllocNode(NodeTreeType* tree);
void LinkNode(NodeTreeType* tree, int32_t index, int32_t parent, int32_t after, bool atBeginning);
int32_t AllocListNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                      EdListType* list, int16_t type, int16_t lineClass, int16_t key, bool isOther,
                      bool useFullName, int32_t flipMode);
int32_t AllocListNodeAtBeginning(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent,
                                 int16_t level, EdListType* list, int16_t type, int16_t lineClass,
                                 int16_t key, bool isOther, bool useFullName, int32_t flipMode);
int32_t AllocListNodeOther(NodeTreeType* tree, int32_t parent, int32_t after, int16_t type, EdListType* list);

// A label text of AllocTotalNode: none, an entry of the call's string list, or a text.
struct NodeText {
    enum Kind { None, ListEntry, Text } kind = None;
    int32_t entry = 0;
    QString text;
    static NodeText none() { return {}; }
    static NodeText fromList(int32_t entry) { return {ListEntry, entry, {}}; }
    static NodeText fromText(const QString& text) { return {Text, 0, text}; }
};
int32_t AllocTotalNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                       int16_t type, int16_t lineClass, int16_t stringList, const NodeText& headerText,
                       const NodeText& totalText, const NodeText& thirdText, int32_t flipMode);
int32_t AllocDateRangeNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                           int16_t lineClass, DateType from, DateType to, int16_t dateKind);
int32_t AllocBudNode(NodeTreeType* tree, int32_t parent, const QString& text);
void ParentBudToOther(NodeTreeType* tree, int32_t parent, int32_t other);
void AddListNodeFooter(NodeTreeType* tree, int32_t index);
// First node in index order of the type; -1 when none.
int32_t FindNodeInAxis(const NodeTreeType* tree, int16_t type);
int32_t FindRetEarnNode(const NodeTreeType* tree, int16_t accountRecNum);
// Hides the entry nodes that counted neither a line nor a beginning balance; true when a flag changed.
bool HideInactiveNodes(NodeTreeType* tree);
void AxisExpandCollapse(NodeTreeType* tree, bool collapse, bool warnIfNothing);
void DestroyAxis(std::unique_ptr<NodeTreeType> tree);
// A new tree of the request's kind, or none.
std::unique_ptr<NodeTreeType> AxisBuild(ReportDefType* report, AxisDef* def);

// The text of a label as the store holds it ("" for none or a date range).
QString NodeLabelText(const NodeTreeType* tree, const RepLabel& label);
// The leaves-have-totals switch of the running build.
bool AxisLeavesHaveTotals();

// A line leaves the node: its count goes down by one. A count already at 0 stays 0 and is reported as a
// continuable internal error.
inline constexpr int16_t kAxisCountBelowZero = 1850;
void NodeDecTxCount(Node& node);
