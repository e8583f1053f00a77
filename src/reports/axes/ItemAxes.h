#pragma once

// Item axes: items by type section with their sub-items, inventory parts only, items against their
// preferred vendors, and the inventory item Glancereport's posted and purchase-order rows; where a line
// counts among them and what a drill-down takes from them. Main thread only.

#include "reports/engine/AxisTree.h"

class Item;

// Node types of the item axes.
enum : int16_t {
    kNodeItemRoot = 46,
    kNodeItemSectionNonInv = 47,
    kNodeItemSectionInv = 48,
    kNodeItemSectionService = 49,
    kNodeItemSectionOtherCharge = 50,
    kNodeItemSectionDiscount = 51,
    kNodeItemSectionTaxGroup = 52,
    kNodeItemSectionSalesTax = 53,
    kNodeItemSectionPayment = 54,
    kNodeItemEntry = 55,
    kNodeItemOther = 56,
    kNodeNoItem = 93,
    kNodeInvVendorRoot = 120,
    kNodeItemPosted = 126,
    kNodeItemOnOrder = 127,
};

// The item type of a section node; -1 for another node type.
int16_t ItemSectionType(int16_t sectionType);
// Whether inactive inventory parts stay out of the report (the stock, valuation, worksheet and price lists).
bool ReportSkipsInactiveParts(const ReportDefType* report);

bool AddItemNodes(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int16_t sectionType,
                  int32_t* pos, int32_t* outLast);
bool AllocItemAxisIndex(NodeTreeType* tree);
bool TargInItemNode(const NodeTreeType* tree, int32_t node, int16_t item);
int32_t FindTxInItemNode(const NodeTreeType* tree, int32_t start, int16_t item);
// The vendor row of a name: its entry, else the no-vendor row; -1 for no name or no row.
int32_t FindSalesTaxVendorNode(const NodeTreeType* tree, int16_t name);
// An item node under a vendor row, in name order before the row's other-node, which it makes sure of.
bool AddItemUnderVendorRow(NodeTreeType* tree, int32_t row, int16_t itemRecNum, const QString& name);
bool AddInvItemToVendorTree(NodeTreeType* tree, int16_t itemRecNum, const Item& item);

bool CreateItemTypeAxis(NodeTreeType* tree, AxisDef* def);
bool CreateItemAxis(NodeTreeType* tree, AxisDef* def);
bool CreateItemGraphAxis(NodeTreeType* tree, AxisDef* def);
bool CreateInvItemAxis(NodeTreeType* tree, AxisDef* def);
bool CreateInvValSmryAxis(NodeTreeType* tree, AxisDef* def);
bool CreateInvValDetailAxis(NodeTreeType* tree, AxisDef* def);
bool CreateInvSalesItemsAxis(NodeTreeType* tree, AxisDef* def);
bool CreateInvItemGRAxis(NodeTreeType* tree, AxisDef* def);
bool CreateInvVendAxis(NodeTreeType* tree, AxisDef* def);

int32_t FindTxInItemAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                         const Master* header, bool* again);
int32_t FindTxInInvItemGRAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                              const Master* header, bool* again);
int32_t FindTxInInvVendAxis(NodeTreeType* tree, long start, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);

bool SetZTItemAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTInvValSmryAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTInvItemAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTInvItemGRAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTInvVendAxis(TCritEditType* crit, NodeTreeType* tree, long index);
void SetTCritInvVendAxis(NodeTreeType* tree, TCritType* crit);
