#pragma once

// The 1099 category axis with what the 1099 reports and printing read of a generated 1099 summary, the
// income-tax line axis and the tax-account variant of the account axis. Main thread only.

#include "reports/engine/AxisTree.h"

enum : int16_t {
    kNode1099Root = 30,
    kNode1099Category = 166,
    kNodeTaxLine = 164,
};
// The tax-line flags a node keeps in keyTrans.
inline constexpr uint32_t kTaxLineUnreversed = 1u << 0;
inline constexpr uint32_t kTaxLineToRetEarn = 1u << 1;
// The id of the root and the section headings of the tax-line axis.
inline constexpr int16_t kTaxLineHeading = 9999;

bool Create1099CategoryAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxIn1099CategoryAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                                 const Master* header, bool* again);
bool SetZT1099CategoryAxis(TCritEditType* crit, NodeTreeType* tree, long index);
void SetTCrit1099CategoryAxis(NodeTreeType* tree, TCritType* crit);

// Whether the company's 1099 categories can be read and are set up.
bool Rpt1099CategoriesSetUp();
// Every in-use category column: a negative total shows positive, a total under the threshold zero.
void Fixup1099CategoryAxis(ReportDefType* report);
// The vendor rows with a positive total, and the n-th of them with its amount in a category (-1 all).
int32_t Rpt1099VendorsToPrint(ReportDefType* report);
bool Rpt1099GetVendorInfo(ReportDefType* report, int16_t n, int16_t categoryIndex, int16_t* vendorOut,
                          BalType* amountOut);

bool CreateTaxIDAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInTaxIDAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                          const Master* header, bool* again);
bool SetZTTaxIDAxis(TCritEditType* crit, NodeTreeType* tree, long index);
int32_t FindTxInTaxAccntZTAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                               const Master* header, bool* again);

// Makes the 1099 summary of a date range the 1099 printing reads; part of the report module's start.
void InstallReport1099Figures();
