#pragma once

// The inventory reports: the summaries (stock status by item and by vendor, valuation summary, physical
// worksheet, price list) with one row of figures per item from the item histories and two live lists, and
// the detail reports (valuation detail, open purchase orders) that list an item's lines with running
// quantities and values. Their column dictionary, their row axis, and the lines and total lines they
// draw. Main thread only.

#include "core/base/BitSet.h"
#include "reports/engine/ReportDef.h"
#include "transactions/txlist/TCrit.h"

#include <optional>

struct TransFill;
struct TransLine;
class Item;
class TxList;

// The cell slots of an inventory row.
enum : int32_t {
    kInvSlotItem = 0,
    kInvSlotOnHand = 1,
    kInvSlotOnOrder = 2,
    kInvSlotAvgCost = 4,
    kInvSlotValue = 5,
    kInvSlotValuePct = 6,
    kInvSlotRetail = 7,
    kInvSlotRetailPct = 8,
    kInvSlotSales = 9,
    kInvSlotDelivery = 10,
    kInvSlotBegQty = 11,
    kInvSlotBegValue = 12,
    kInvSlotDetailAmount = 13,
};

// A detail list element: the transaction engine's fields, then the item and its running figures after
// the line (the engine seeds an item's first element with its figures before the period).
inline constexpr uint16_t kInvItemAt = 18;
inline constexpr uint16_t kInvOnOrderAt = 20;
inline constexpr uint16_t kInvOnHandAt = 26;
inline constexpr uint16_t kInvValueAt = 32;
inline constexpr uint16_t kInvAvgCostAt = 38;
inline constexpr uint16_t kInvValueChangeAt = 44;
inline constexpr uint16_t kInvItemInTxListSize = 50;

// The 27 inventory columns, every one hidden, made the report's dictionary.
TransDict* DefineInvTxDict(ReportDefType* report);
// Message 0: the row axis into the output tree passed as a.
int32_t InvRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
// Fills the item rows; false when the criteria or a list could not be made.
bool BuildInvSummaryTxList(ReportDefType* report);
bool FillInInvSmryLine(Tree* tree, const TransFill& request, TransLine& out);
bool FillInInvSmryFooter(Tree* tree, const TransFill& request, TransLine& out);
// The render callbacks of the summaries with total lines (class 6) and without (class 7), and of the
// detail reports (class 8).
int32_t RTInvSmryTotCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);
int32_t RTInvSmryNoTotCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);
int32_t RTInvTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The detail reports' lists: the beginning balances and the main list read in order, its running figures
// continuing from line to line of one item; then every inventory part's closing figures added to its
// ancestors. False when the criteria, the list or its read failed.
bool BuildInvTransTxList(ReportDefType* report);
// One element of the main list read at its position: its running figures, then its counts and amount.
bool InvTransTxListReadProc(ReportDefType* report, TxList* list, const Target& line, uint32_t pos);
// A line in (read or added), out or changed at its list positions (-1 where there is none).
void InvTransTxListActionProc(const Target* oldLine, const Master* header, int32_t oldPos,
                              const Target* newLine, int32_t newPos, uint32_t recNum, ReportDefType* report,
                              int16_t mode);
bool FillInInvTransLine(Tree* tree, const TransFill& request, TransLine& out);
bool FillInInvTransHeader(Tree* tree, const TransFill& request, TransLine& out);
bool FillInInvTransFooter(Tree* tree, const TransFill& request, TransLine& out);

// What both builders share: whether an item passes the items criterion, its type and the vendor names
// chosen; the item's row node (-1 for none); the as-of date of a report over all dates.
bool InvItemPassesCrit(const TCritType& crit, const Item& item, int16_t recNum,
                       const std::optional<TFBitMap>& vendors);
int32_t InvRowOfItem(ReportDefType* report, int16_t item);
void InvSetAsOfDate(ReportDefType* report);

// Sales per week from the flow quantity over the days of the range: the negated flow scaled to seven
// days when days is positive, else the negated flow itself; rounded to one decimal.
BalType InvSalesPerWeek(BalType flow, int32_t days);
// The share of a total in percent, one decimal; 0 for a zero total.
BalType InvPercentOf(BalType part, BalType total);
// Whether on hand plus on order reached the reorder point (never without one).
bool InvNeedsReorder(BalType onHand, BalType onOrder, BalType reorderPoint);
