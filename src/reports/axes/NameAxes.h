#pragma once

// Name axes: customers with their jobs, vendors, employees, all names, sales representatives, customer
// types and vendor types as report rows or columns; where a line counts among them; and what a drill-down
// or a list read takes from them. Main thread only.

#include "reports/engine/AxisTree.h"

// Node types of the name axes.
enum : int16_t {
    kNodeCustomersRoot = 31,
    kNodeVendorsRoot = 32,
    kNodeEmployeesRoot = 33,
    kNodeAllNamesRoot = 34,
    kNodeNameEntry = 35,
    kNodeNameOther = 36,
    kNodeNoName = 37,
    kNodeTypeRoot = 38,
    kNodeTypeOther = 39,
    kNodeTypeEntry = 40,
    kNodeNoType = 41,
};

// The name kind of a root (0 customers, 1 vendors, 2 employees, 255 all); false for another type.
bool NodeTypeToName(int16_t rootType, int16_t* nameKind);
// The name nodes under parent from the names at pos (the outer call passes null); extraRows as AxisDef.
bool AddNameNodes(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int16_t rootType,
                  int32_t extraRows, int32_t* pos, int32_t* outLast);
bool AllocNameAxisIndex(NodeTreeType* tree);

bool CreateCustomerAxis(NodeTreeType* tree, AxisDef* def);
bool CreateVendorAxis(NodeTreeType* tree, AxisDef* def);
bool CreateEmployeeAxis(NodeTreeType* tree, AxisDef* def);
bool CreatePayeeAxis(NodeTreeType* tree, AxisDef* def);
bool CreateCustTypeAxis(NodeTreeType* tree, AxisDef* def);
bool CreateVendorTypeAxis(NodeTreeType* tree, AxisDef* def);
// The rows of a list of name types (its entries under one root, and the row of names without one).
bool BuildNTypeAxis(NodeTreeType* tree, AxisDef* def, int16_t listId);

int32_t FindTxInNameAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                         const Master* header, bool* again);
int32_t FindTxInEmployeeAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                             const Master* header, bool* again);
int32_t FindTxInRepAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                        const Master* header, bool* again);
int32_t FindTxInNameTypeAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                             const Master* header, bool* again);

bool SetZTNameAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTRepAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool SetZTNTypeAxis(TCritEditType* crit, NodeTreeType* tree, long index);
void SetTCritNameAxis(NodeTreeType* tree, TCritType* crit);
void SetTCritRepAxis(NodeTreeType* tree, TCritType* crit);
