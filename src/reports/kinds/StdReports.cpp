/*
 * Turns a report kind's number into a configured report. Each kind has a table row of axes, dates,
 * basis, criteria and columns; CreateStdKind copies that row onto the report, builds the column
 * dictionary, then runs the kind's own finishing step. That order matters, because finishing steps
 * overwrite fields the row has set and edit dictionary entries the column step made. The two
 * built-in tables are merged once into one sorted list, while rows registered at run time are kept
 * apart and searched first, so they can take the place of a built-in row. Questions about accounts
 * and 1099 categories go through replaceable function pointers, and a separate check tells whether
 * a kind's creator, class and axes are registered without making a report.
 */
#include "reports/kinds/StdReports.h"

#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "reports/axes/TaxAxes.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/kinds/InventoryReports.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/TxColumns.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>
#include <deque>

namespace {

constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kGenerationWarnings = 25100, kAuditingOffWarning = 2;
constexpr uint8_t kDueOnOrBefore = 2; // the criteria's due-date mode: due the days before the date or earlier
constexpr uint8_t kSpecialSalesTaxPayable = 4;

constexpr KindBasis kAccrual = KindBasis::Accrual;
constexpr KindBasis kCash = KindBasis::Cash;
// Flag groups for the rows below. Each bit is tested by itself in applySettings, so a row may OR
// further flags onto a group. This group, for instance, turns on the three members prevYear, pyPct
// and pyDiff of compareCols.
constexpr uint64_t kPy = kfPrevYear | kfPyPct | kfPyDiff;
constexpr uint64_t kBudCompare = kfBudget | kfBudDiff | kfBudPct;
// Unlike kBudCompare this leaves out kfBudPct, so a budget graph gets the budget and the
// difference but no percentage. The other bits set the graph, budget-graph, budget-report and
// zero-for-missing-budgets members of the report.
constexpr uint64_t kBudGraph =
    kfBudget | kfBudDiff | kfBudgetGraph | kfGraph | kfBudgetReport | kfZeroMissingBudgets;
// In applySettings these two become itemCrit.nonBlank = 1 and plainLinesOnly = true.
constexpr uint64_t kSalesLines = kfItemsNonBlank | kfOnlyRealTargs;
// Adds to the sales pair the missing collapse control and kfNoEstimates, which sets both
// noEstimates and noNonPostingSales in the criteria.
constexpr uint64_t kInventoryKind = kfNoCollapseControl | kfItemsNonBlank | kfOnlyRealTargs | kfNoEstimates;
constexpr KindColumns kInventory = KindColumns::Inventory;

// The summary kinds. Dates are date macros, basis the basis rule, style the report class.
// clang-format off
const std::vector<StdKindSettings> kKinds = {
    {.id = 0, .rows = 11, .dates = 20, .zoom = 19, .colPick = 1533, .accounts = 20},
    {.id = 1, .rows = 11, .dates = 6, .zoom = 19, .colPick = 1533, .accounts = 20, .flags = kPy},
    {.id = 2, .rows = 11, .cols = 13, .dates = 6, .zoom = 19, .colPick = 1533, .accounts = 20, .names = 3},
    {.id = 3, .rows = 11, .cols = 19, .dates = 6, .zoom = 19, .colPick = 1533, .accounts = 20},
    {.id = 5, .rows = 9, .rowInclude = 2, .dates = 6, .zoom = 19, .colPick = 1507, .flags = kfBalanceReport},
    {.id = 6, .rows = 9, .rowInclude = 2, .dates = 6, .zoom = 19, .colPick = 1507,
     .flags = kfBalanceReport | kPy},
    {.id = 7, .rows = 10, .rowInclude = 2, .dates = 6, .zoom = 19, .colPick = 1507, .flags = kfBalanceReport},
    {.id = 9, .rows = 27, .rowInclude = 0, .cols = 25, .colInclude = 0, .dates = 15, .basis = kAccrual,
     .style = 2, .datePick = 1543, .accounts = 29, .flags = kfRegen, .specificsKind = 2},
    {.id = 10, .rows = 21, .dates = 20, .zoom = 11, .colPick = 1535, .items = 8,
     .flags = kfQty | kfCogs | kfAvgPrice | kfAvgCogs | kfGrossMargin | kfPctOfSales | kfGrossMarginPct |
              kfItemsNonBlank | kfOnlyRealTargsWithoutInventory,
     .saleOrPurchase = 2},
    {.id = 12, .rows = 13, .cols = 35, .colInclude = 0, .dates = 1, .basis = kAccrual, .zoom = 74, .colPick = 0, .accounts = 7,
     .names = 3, .flags = kfBalanceReport | kfCalcOpenBal, .specificsKind = 3, .agingIntervals = 30,
     .agingThrough = 90, .amountSource = 1, .paidStatus = 2},
    {.id = 15, .rows = 15, .cols = 37, .colInclude = 0, .dates = 1, .basis = kAccrual, .zoom = 75, .colPick = 0, .accounts = 14,
     .names = 4, .flags = kfBalanceReport | kfCalcOpenBal, .specificsKind = 3, .agingIntervals = 30,
     .agingThrough = 90, .amountSource = 1, .paidStatus = 2},
    {.id = 17, .rows = 45, .cols = 46, .basis = KindBasis::FromTaxMethod, .colPick = 1507, .names = 4,
     .flags = kfBalanceReport | kfNoBalanceForward | kfNamesBlankOkForTypes | kfRegen, .calendarType = 0},
    {.id = 18, .rows = 15, .cols = 72, .dates = 11, .basis = kCash, .zoom = 39, .colPick = 0,
     .flags = kfOmitUnassigned | kfOnly1099 | kfRegen | kfNoCollapseControl | kfNamesNonBlank | kfOnlyRealTargs,
     .calendarType = 0, .rowAxisFlags = 1},
    {.id = 22, .rows = 11, .dates = 20, .accounts = 20},
    {.id = 24, .rows = 11, .cols = 6, .dates = 5, .colPick = 1536, .datePick = 1542, .accounts = 20,
     .flags = kfExcludeCurPeriod | kfBudget | kfBudgetReport},
    {.id = 26, .rows = 49, .rowInclude = 0, .cols = 17, .dates = 20, .basis = kAccrual, .accounts = 33,
     .names = 5, .calendarType = 0},
    {.id = 27, .rows = 12, .subCols = 23, .dates = 20, .zoom = 60,
     .flags = kfDrCrCols | kfBalanceReport | kfFlatList},
    {.id = 29, .rows = 34, .cols = 6, .dates = 5, .colPick = 1507, .accounts = 20, .flags = kfGraph},
    {.id = 30, .rows = 36, .cols = 6, .dates = 5, .colPick = 1507, .flags = kfGraph | kfBalanceReport},
    {.id = 31, .rows = 38, .cols = 6, .dates = 5, .colPick = 1544, .datePick = 1542, .accounts = 20,
     .flags = kBudGraph},
    {.id = 32, .rows = 40, .cols = 6, .dates = 5, .colPick = 1507, .items = 8,
     .flags = kfQty | kfGraph | kSalesLines, .saleOrPurchase = 2},
    {.id = 33, .rows = 13, .cols = 6, .subCols = 41, .dates = 5, .colPick = 1507, .accounts = 20, .names = 3,
     .flags = kfGraph},
    {.id = 34, .rows = 19, .cols = 6, .subCols = 41, .dates = 5, .colPick = 1507, .accounts = 20,
     .flags = kfGraph},
    {.id = 35, .rows = 13, .cols = 6, .dates = 5, .colPick = 1507, .items = 8,
     .flags = kfGraph | kfItemsNonBlank, .saleOrPurchase = 2},
    {.id = 36, .rows = 42, .cols = 6, .dates = 5, .colPick = 1507, .items = 8,
     .flags = kfGraph | kfItemsNonBlank, .saleOrPurchase = 2},
    {.id = 37, .rows = 13, .cols = 6, .dates = 5, .colPick = 1544, .datePick = 1542, .accounts = 20,
     .names = 3, .flags = kBudGraph},
    {.id = 38, .rows = 19, .cols = 6, .dates = 5, .colPick = 1544, .datePick = 1542, .accounts = 20,
     .flags = kBudGraph},
    {.id = 40, .rows = 11, .cols = 6, .dates = 6, .zoom = 19, .colPick = 1536, .datePick = 1542,
     .accounts = 20, .flags = kBudCompare | kfBudgetReport},
    {.id = 41, .rows = 9, .cols = 6, .dates = 6, .zoom = 19, .colPick = 1541, .datePick = 1542,
     .flags = kBudCompare | kfBalanceReport | kfBudgetReport},
    {.id = 43, .rows = 13, .dates = 20, .zoom = 44, .colPick = 1534, .names = 3, .items = 8,
     .flags = kSalesLines, .saleOrPurchase = 2},
    {.id = 47, .rows = 9, .cols = 6, .dates = 5, .colPick = 1541, .datePick = 1542,
     .flags = kfExcludeCurPeriod | kfBudget | kfBalanceReport | kfBudgetReport},
    {.id = 48, .rows = 42, .dates = 20, .zoom = 49, .colPick = 1534, .items = 8, .flags = kSalesLines,
     .saleOrPurchase = 2},
    {.id = 50, .rows = 13, .rowInclude = 2, .dates = 0, .basis = kAccrual, .zoom = 52, .colPick = 1507,
     .accounts = 7, .flags = kfBalanceReport},
    {.id = 51, .rows = 15, .rowInclude = 2, .dates = 0, .basis = kAccrual, .zoom = 53, .colPick = 1507,
     .accounts = 14, .flags = kfBalanceReport},
    {.id = 54, .rows = 13, .dates = 6, .zoom = 55, .colPick = 1507, .accounts = 20, .names = 3},
    {.id = 56, .rows = 15, .dates = 6, .zoom = 57, .colPick = 1507, .accounts = 20, .names = 4,
     .flags = kfNegateAmounts},
    {.id = 58, .rows = 11, .cols = 13, .dates = 5, .colPick = 1536, .datePick = 1542, .accounts = 20,
     .flags = kfExcludeCurPeriod | kfBudget | kfBudgetReport},
    {.id = 59, .rows = 11, .cols = 13, .dates = 6, .colPick = 1536, .datePick = 1542, .accounts = 20,
     .flags = kBudCompare | kfBudgetReport},
    {.id = 76, .rows = 11, .dates = 20, .zoom = 19, .colPick = 1533, .accounts = 20, .flags = kfYtd},
    {.id = 85, .rows = 21, .rowInclude = 2, .dates = 20, .zoom = 86, .colPick = 1535, .items = 8,
     .flags = kfQty | kSalesLines, .saleOrPurchase = 1},
    {.id = 87, .rows = 15, .dates = 20, .zoom = 88, .colPick = 1534, .names = 4, .items = 8,
     .flags = kSalesLines, .saleOrPurchase = 1},
    {.id = 89, .rows = 53, .dates = 20, .basis = kAccrual, .style = 6, .zoom = 97, .items = 4,
     .flags = kInventoryKind | kfAllPostings, .columnSet = kInventory, .columns = {7, 8, 12, 13, 22, 14, 21, 23}},
    {.id = 90, .rows = 54, .dates = 20, .basis = kAccrual, .style = 6, .zoom = 97, .items = 4,
     .flags = kInventoryKind | kfAllPostings, .columnSet = kInventory, .columns = {7, 12, 13, 22, 14, 21, 23}},
    {.id = 91, .rows = 0, .dates = 0, .basis = kAccrual, .style = 8, .srcAccounts = 38, .received = 1,
     .flags = kfNoCollapseControl | kfItemsNonBlank | kfOnlyRealTargs | kfRegen | kfAllPostings,
     .specificsKind = 1, .columnSet = kInventory, .columns = {0, 1, 2, 3, 4, 6, 25, 26}},
    {.id = 92, .rows = 55, .dates = 20, .basis = kAccrual, .style = 6, .zoom = 93, .items = 4,
     .flags = kInventoryKind | kfBalanceReport | kfAllHistory, .columnSet = kInventory,
     .columns = {7, 13, 15, 16, 17, 18, 19, 20}},
    {.id = 93, .rows = 56, .dates = 20, .basis = kAccrual, .style = 8, .zoom = 97, .items = 4,
     .flags = kInventoryKind | kfRegen, .specificsKind = 1, .columnSet = kInventory,
     .columns = {0, 1, 2, 3, 4, 10, 11, 13, 15, 16}},
    {.id = 94, .rows = 67, .dates = 0, .basis = kAccrual, .style = 7, .zoom = 97, .items = 4,
     .flags = kInventoryKind | kfBalanceReport | kfAllHistory, .columnSet = kInventory, .columns = {7, 8, 13, 24}},
    {.id = 95, .rows = 65, .dates = 0, .basis = kAccrual, .style = 7, .zoom = 97, .items = 8,
     .flags = kInventoryKind, .saleOrPurchase = 2, .columnSet = kInventory, .columns = {7, 8, 18}},
    {.id = 119, .rows = 71, .dates = 11, .zoom = 205, .colPick = 1507,
     .flags = kfBalanceReport | kfNoCollapseControl, .calendarType = 3, .specificsKind = 1},
    {.id = 238, .rows = 77, .rowInclude = 2, .dates = 6, .basis = kAccrual, .zoom = 19, .datePick = 1514,
     .flags = kfCashFlowBasis | kfNoCollapseControl | kfFlatList | kfSearchInsideSections},
};

// The transaction kinds: class 0, one amount column set, zoom 23. A negative column id is shown only
// with classes.
constexpr KindColumns kDefault = KindColumns::Default;
// A row with this column set must name its columns itself; setColumns translates those ids into
// dictionary positions.
constexpr KindColumns kListed = KindColumns::Listed;
// The same two flags as kSalesLines, named apart for the transaction table.
constexpr uint64_t kSalesItems = kfItemsNonBlank | kfOnlyRealTargs;
// Rows may stand in any order, as 77 before 74 does here, because allKinds sorts the merged list.
// allKinds also rewrites the class, basis and specificsKind of some rows while copying them, so
// read a row together with that loop.
const std::vector<StdKindSettings> kTransactionKinds = {
    {.id = 4, .rows = 11, .dates = 6, .accounts = 20, .columnSet = kDefault},
    {.id = 8, .rows = 9, .rowInclude = 0, .dates = 20, .flags = kfBalanceReport, .columnSet = kDefault},
    {.id = 11, .rows = 21, .dates = 20, .items = 8, .flags = kSalesItems, .saleOrPurchase = 2,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 26, 27, 30, 31}},
    {.id = 13, .rows = 35, .rowInclude = 0, .dates = 1, .accounts = 7, .names = 3,
     .flags = kfBalanceReport | kfAllHistory | kfCalcOpenBal, .specificsKind = 3, .agingIntervals = 30,
     .agingThrough = 90, .amountSource = 1, .paidStatus = 2, .columnSet = KindColumns::Ageing},
    {.id = 14, .rows = 43, .dates = 1, .accounts = 7, .flags = kfBalanceReport | kfAllHistory | kfCalcOpenBal,
     .specificsKind = 4, .paidStatus = 2, .rowAxisFlags = 6, .columnSet = KindColumns::AgeingNameHidden},
    {.id = 16, .rows = 37, .rowInclude = 0, .dates = 1, .accounts = 14, .names = 4,
     .flags = kfBalanceReport | kfAllHistory | kfCalcOpenBal, .specificsKind = 3, .agingIntervals = 30,
     .agingThrough = 90, .amountSource = 1, .paidStatus = 2, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 7, 13, 24, 25}},
    {.id = 19, .rows = 12, .dates = 20, .columnSet = kDefault},
    {.id = 20, .rows = 13, .dates = 20, .names = 3, .flags = kfSourceLinesOnly | kfAllPostings | kfNoTotals,
     .columnSet = kDefault},
    {.id = 21, .rows = 15, .dates = 20, .names = 4, .flags = kfSourceLinesOnly | kfAllPostings | kfNoTotals,
     .columnSet = kDefault},
    {.id = 23, .rows = 0, .dates = 20, .columnSet = kDefault, .sortBy = 4},
    {.id = 25, .rows = 47, .dates = 0, .flags = kfRegen, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 16, 20, 30},
     .sortBy = 3},
    {.id = 28, .rows = 48, .dates = 20, .flags = kfRegen, .columnSet = kListed,
     .columns = {2, 3, 4, 5, 7, 8, 16, 28, 29}},
    {.id = 39, .rows = 15, .dates = 11, .basis = kCash,
     .flags = kfOmitUnassigned | kfNoCollapseControl | kfNamesNonBlank | kfOnlyRealTargs, .calendarType = 0,
     .rowAxisFlags = 1, .columnSet = kDefault},
    {.id = 42, .rows = 12, .rowInclude = 0, .dates = 20, .flags = kfBalanceReport | kfZoomAsBalance,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 20, 30, 31}},
    {.id = 44, .rows = 13, .dates = 20, .names = 3, .items = 8, .flags = kSalesItems, .saleOrPurchase = 2,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 14, 26, 27, 30, 31}},
    {.id = 45, .rows = 43, .dates = 1, .accounts = 7, .names = 3, .flags = kfBalanceReport | kfAllHistory,
     .specificsKind = 3, .agingIntervals = 30, .agingThrough = 90, .amountSource = 1, .paidStatus = 2,
     .columnSet = KindColumns::AgeingNameHidden},
    {.id = 46, .rows = 44, .dates = 1, .accounts = 14, .names = 4, .flags = kfBalanceReport | kfAllHistory,
     .specificsKind = 3, .agingIntervals = 30, .agingThrough = 90, .amountSource = 1, .paidStatus = 2,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 13, 24, 25}},
    {.id = 49, .rows = 42, .dates = 20, .items = 8, .flags = kSalesItems, .saleOrPurchase = 2,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 14, 18, 26, 27, 30, 31}},
    {.id = 52, .rows = 13, .dates = 0, .colPick = 1507, .accounts = 7, .flags = kfBalanceReport,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 16, -17, 30, 31}},
    {.id = 53, .rows = 15, .dates = 0, .colPick = 1507, .accounts = 14, .flags = kfBalanceReport,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 16, 30, 31}},
    {.id = 55, .rows = 13, .dates = 6, .colPick = 1507, .accounts = 20, .names = 3, .columnSet = kDefault},
    {.id = 57, .rows = 15, .dates = 6, .colPick = 1507, .accounts = 20, .names = 4, .flags = kfNegateAmounts,
     .columnSet = kDefault},
    {.id = 60, .rows = 0, .dates = 20, .columnSet = kListed, .columns = {2, 3, 4, 5, 7, 8, 16, 20, 28, 29, 31}},
    {.id = 61, .rows = 12, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 20, 30}},
    {.id = 62, .rows = 13, .dates = 6, .flags = kfNoTotals, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 8, 13, 25, 30}},
    {.id = 63, .rows = 15, .dates = 6, .flags = kfNoTotals, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 8, 13, 25, 30}},
    {.id = 64, .rows = 74, .dates = 6, .flags = kfNegateAmounts, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 8, 16, 19, 30}},
    {.id = 65, .rows = 21, .dates = 6, .items = 8, .flags = kSalesItems, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 7, 8, 26, 30}},
    {.id = 66, .rows = 19, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 30}},
    {.id = 67, .rows = 50, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 30}},
    {.id = 68, .rows = 22, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 30}},
    {.id = 69, .rows = 14, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 16, 30}},
    {.id = 70, .rows = 16, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 16, 30}},
    {.id = 71, .rows = 51, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 30}},
    {.id = 72, .rows = 18, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 8, 16, 19, 20, 30}},
    {.id = 73, .rows = 18, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 8, 16, 22, 25, 30}},
    {.id = 77, .rows = 18, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 8, 16, -17, 19, 30}},
    {.id = 74, .rows = 13, .dates = 1, .accounts = 7, .names = 3,
     .flags = kfBalanceReport | kfAllHistory | kfCalcOpenBal, .specificsKind = 3, .agingIntervals = 30,
     .agingThrough = 90, .amountSource = 1, .paidStatus = 2, .columnSet = KindColumns::Ageing, .sortBy = 5},
    {.id = 75, .rows = 15, .dates = 1, .accounts = 14, .names = 4,
     .flags = kfBalanceReport | kfAllHistory | kfCalcOpenBal, .specificsKind = 3, .agingIntervals = 30,
     .agingThrough = 90, .amountSource = 1, .paidStatus = 2, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 13, 24, 25}},
    {.id = 78, .rows = 0, .dates = 20, .columnSet = kListed, .columns = {1, 4, 5, 7, 8, 13, 16, -17, 30}},
    {.id = 79, .rows = 48, .dates = 20, .flags = kfRegen | kfNotOnDesktop | kfAllPostings, .columnSet = kListed,
     .columns = {2, 3, 4, 5, 7, 8, 16, 17, 28, 29}},
    {.id = 80, .rows = 0, .dates = 20, .columnSet = kListed, .columns = {1, 4, 5, 7, 8, 13, 16, -17, 25}},
    {.id = 81, .rows = 15, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 8, 13, 30}},
    {.id = 83, .rows = 12, .dates = 6, .flags = kfBalanceReport, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 7, 8, 20, 30, 31}},
    {.id = 84, .rows = 52, .dates = 0, .style = 5, .flags = kfRegen, .columnSet = kListed,
     .columns = {2, 4, 7, 8, 16, 20, 30, 35, 36, 37}},
    {.id = 86, .rows = 21, .dates = 20, .items = 8, .flags = kSalesItems, .saleOrPurchase = 1,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 8, 32, 26, 27, 30, 31}},
    {.id = 88, .rows = 15, .dates = 20, .names = 4, .items = 8, .flags = kSalesItems, .saleOrPurchase = 1,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 14, 26, 27, 30, 31}},
    {.id = 96, .rows = 57, .dates = 6, .flags = kfBalanceReport, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 7, 8, 20, 30}},
    {.id = 97, .rows = 39, .dates = 6, .items = 4,
     .flags = kfBalanceReport | kfNoCollapseControl | kfItemsNonBlank | kfOnlyRealTargs | kfAllPostings | kfNoEstimates,
     .columnSet = kListed, .columns = {1, 3, 4, 5, 7, 8, 26}},
    {.id = 107, .rows = 48, .dates = 20, .flags = kfRegen | kfNotOnDesktop, .columnSet = kListed,
     .columns = {2, 3, 4, 5, 7, 8, 14, 15, 16, 17, 27, 30}},
    {.id = 108, .rows = 12, .dates = 20, .flags = kfBalanceReport | kfBegBalFromYearStart, .columnSet = kDefault},
    {.id = 109, .rows = 12, .dates = 20, .flags = kfBalanceReport, .columnSet = kDefault},
    {.id = 114, .rows = 69, .dates = 20, .style = 9, .flags = kfRegen | kfSourceLinesOnly, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 7, 14, 16, 30, 56}},
    {.id = 115, .rows = 70, .dates = 20, .style = 10, .srcAccounts = 6,
     .flags = kfRegen | kfNoCollapseControl | kfSourceLinesOnly, .columnSet = kListed,
     .columns = {3, 4, 5, 7, 14, 16, 30, 56}},
    {.id = 116, .rows = 70, .dates = 20, .style = 10,
     .flags = kfRegen | kfNoCollapseControl | kfSourceLinesOnly, .columnSet = kListed,
     .columns = {3, 4, 5, 7, 16, 30}},
    {.id = 118, .rows = 0, .dates = 20, .columnSet = kDefault, .sortBy = 4},
    {.id = 201, .rows = 71, .dates = 11, .basis = KindBasis::FromPrefs, .accounts = 20, .calendarType = 3,
     .columnSet = kDefault},
    {.id = 204, .rows = 73, .dates = 0, .flags = kfAllPostings, .columnSet = kDefault},
    {.id = 205, .rows = 73, .dates = 0, .flags = kfAllPostings | kfBalanceReport, .columnSet = kDefault},
    {.id = 206, .rows = 13, .dates = 20, .accounts = 7, .names = 3, .columnSet = kDefault},
    {.id = 207, .rows = 15, .dates = 20, .accounts = 14, .names = 4, .columnSet = kDefault},
    {.id = 208, .rows = 0, .dates = 20, .flags = kfSourceLinesOnly | kfNoTotals, .columnSet = kDefault,
     .sortBy = 4},
    {.id = 232, .rows = 13, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 8, 13, 25, 30}},
    {.id = 237, .rows = 13, .dates = 0, .columnSet = kListed, .columns = {1, 3, 4, 8, 16, 30, 32, 90}},
    {.id = 249, .rows = 13, .dates = 0, .flags = kfAllPostings, .columnSet = kListed,
     .columns = {1, 3, 4, 5, 8, 30, 91}},
    {.id = 233, .rows = 15, .dates = 6, .columnSet = kListed, .columns = {1, 3, 4, 5, 8, 13, 25, 30}},
};
// clang-format on

const std::vector<StdKindSettings>& allKinds() {
    // Built on the first call and never changed afterwards, so pointers into the list stay valid
    // for the rest of the run. The language makes this first initialisation happen once only.
    static const std::vector<StdKindSettings> all = [] {
        std::vector<StdKindSettings> out = kKinds;
        // The loop variable is a copy on purpose: the adjustments below must not touch the
        // constant table.
        for (StdKindSettings k : kTransactionKinds) {
            // Transaction kinds are class 0 unless their row names a class of its own.
            if (k.style == 1)
                k.style = 0;
            // A transaction row that arrives here with FromPrefs is put on accrual. Kind 201 is
            // the exception and goes on to follow the preference. A row that names another basis,
            // such as 39 with cash, is left alone. A new transaction kind that should follow the
            // preference has to be excepted here too.
            if (k.basis == KindBasis::FromPrefs && k.id != 201)
                k.basis = KindBasis::Accrual;
            // Zero cannot survive in this table: it becomes 1, while rows that name a value, such
            // as 13 with 3 or 14 with 4, keep it.
            if (k.specificsKind == 0)
                k.specificsKind = 1;
            out.push_back(std::move(k));
        }
        // Ids must be unique across both tables. std::sort promises no order between equal ids,
        // and the lookup returns the first match, so a duplicate would make the chosen row
        // unpredictable.
        std::sort(out.begin(), out.end(),
                  [](const StdKindSettings& a, const StdKindSettings& b) { return a.id < b.id; });
        return out;
    }();
    return all;
}

// Ties a row flag to the compareCols member it turns on, so that a new comparison column needs one
// more table line and no new branch.
struct CompareBit {
    uint64_t flag;
    bool CompareCol::*member;
};
// The order of the lines has no effect, since applySettings tests each flag independently.
const CompareBit kCompareBits[] = {
    {kfExcludeCurPeriod, &CompareCol::excludeCurPeriod},
    {kfQty, &CompareCol::qty},
    {kfCogs, &CompareCol::cogs},
    {kfAvgPrice, &CompareCol::avgPrice},
    {kfAvgCogs, &CompareCol::avgCogs},
    {kfGrossMargin, &CompareCol::grossMargin},
    {kfPctOfSales, &CompareCol::pctOfSales},
    {kfGrossMarginPct, &CompareCol::grossMarginPct},
    {kfPrevYear, &CompareCol::prevYear},
    {kfPyPct, &CompareCol::pyPct},
    {kfPyDiff, &CompareCol::pyDiff},
    {kfYtd, &CompareCol::ytd},
    {kfBudget, &CompareCol::budget},
    {kfBudDiff, &CompareCol::budDiff},
    {kfBudPct, &CompareCol::budPct},
};

// The same pairing as CompareBit, for members of the report itself.
struct FlagMember {
    uint64_t flag;
    bool ReportDefType::*member;
};
// One flag may appear on several lines and then sets several members: kfRegen turns on
// regeneration for added, deleted and changed transactions alike, and kfOnly1099 limits both
// vendors and accounts. Dropping one of those lines would split the meaning of the flag.
const FlagMember kFlagMembers[] = {
    {kfBalanceReport, &ReportDefType::balanceReport},
    {kfCalcOpenBal, &ReportDefType::calcOpenBal},
    {kfRegen, &ReportDefType::regenOnTxAdd},
    {kfRegen, &ReportDefType::regenOnTxDelete},
    {kfRegen, &ReportDefType::regenOnTxChange},
    {kfGraph, &ReportDefType::isGraphReport},
    {kfBudgetReport, &ReportDefType::isBudgetReport},
    {kfBudgetGraph, &ReportDefType::isBudgetGraph},
    {kfZeroMissingBudgets, &ReportDefType::zeroMissingBudgets},
    {kfNoCollapseControl, &ReportDefType::noCollapseControl},
    {kfFlatList, &ReportDefType::flatList},
    {kfSearchInsideSections, &ReportDefType::searchInsideSections},
    {kfCashFlowBasis, &ReportDefType::cashFlowBasis},
    {kfDrCrCols, &ReportDefType::hasDrCrCols},
    {kfOmitUnassigned, &ReportDefType::omitUnassigned},
    {kfOnly1099, &ReportDefType::only1099Vendors},
    {kfOnly1099, &ReportDefType::only1099Accounts},
    {kfNoBalanceForward, &ReportDefType::noBalanceForward},
    {kfNegateAmounts, &ReportDefType::negateAmounts},
    {kfAllHistory, &ReportDefType::allHistory},
    {kfZoomAsBalance, &ReportDefType::zoomAsBalance},
    {kfNotOnDesktop, &ReportDefType::notOnDesktop},
    {kfBegBalFromYearStart, &ReportDefType::begBalFromYearStart},
};

// Copies a row onto the report and its criteria. Plain values are overwritten whatever the report
// held, but most flags can only switch something on. The caller must have checked that critEdit is
// set, because it is dereferenced here without a test.
void applySettings(ReportDefType* report, const StdKindSettings& k, const Prefs& prefs) {
    report->rowAxis = k.rows;
    report->rowInclude = k.rowInclude;
    report->colAxis = k.cols;
    report->colInclude = k.colInclude;
    report->subColAxis = k.subCols;
    report->rowAxisFlags = k.rowAxisFlags;
    report->colAxisPickID = k.colPick;
    report->datePickID = k.datePick;
    // Only the date macro's code is stored. Finishing steps may still replace it, as the sales tax
    // step does.
    report->dateCrit.code = k.dates;
    // The report stores 0 for accrual and 1 for cash. Two of the choices depend on preferences
    // read now: FromPrefs gives 1 when cashBasis() is true, and FromTaxMethod gives 1 when
    // taxAppMeth() is 0 and 0 for any other value. A later change of the preference does not pass
    // through here.
    switch (k.basis) {
    case KindBasis::Accrual:
        report->basis = 0;
        break;
    case KindBasis::Cash:
        report->basis = 1;
        break;
    case KindBasis::FromPrefs:
        report->basis = prefs.cashBasis() ? 1 : 0;
        break;
    case KindBasis::FromTaxMethod:
        report->basis = prefs.taxAppMeth() == 0 ? 1 : 0;
        break;
    }
    report->reportClass = k.style;
    report->zoomReportID = k.zoom;
    // Zero is a real setting, used by kinds 17 and 18, so only a negative value means that the row
    // has no opinion and the report keeps the calendar type it came with.
    if (k.calendarType >= 0)
        report->calendarType = k.calendarType;
    report->specificsKind = k.specificsKind;
    report->specifics.aging.intervals = k.agingIntervals;
    report->specifics.aging.ageThrough = k.agingThrough;
    report->amountSource = k.amountSource;
    // Members are only ever set to true. One that was already true stays so when the row lacks the
    // flag, which is why kind 204 has to clear balanceReport itself in CreateStdKind.
    for (const FlagMember& f : kFlagMembers)
        if (k.flags & f.flag)
            report->*f.member = true;
    for (const CompareBit& c : kCompareBits)
        if (k.flags & c.flag)
            report->compareCols.*c.member = true;
    // A reference into the report's own criteria, so everything below takes effect on the report
    // at once.
    TCritEditType& crit = *report->critEdit;
    // The list criteria are written even when the row does not mention them, so a choice already
    // in the criteria does not linger.
    crit.accntCrit.crit = k.accounts;
    crit.nameCrit.crit = k.names;
    crit.itemCrit.crit = k.items;
    crit.srcAccntCrit.crit = k.srcAccounts;
    crit.receivedFilter = k.received;
    // Unlike the flag loops above, the two nonBlank fields are written both ways: a missing flag
    // resets them to 0.
    crit.nameCrit.nonBlank = (k.flags & kfNamesNonBlank) ? 1 : 0;
    crit.itemCrit.nonBlank = (k.flags & kfItemsNonBlank) ? 1 : 0;
    if (k.flags & kfNamesBlankOkForTypes)
        crit.nameCrit.types = 1;
    crit.paidFilter = k.paidStatus;
    // Without the flag the posting filter keeps the value the criteria came with; the same goes
    // for the source filter and the two estimate members below.
    if (k.flags & kfAllPostings)
        crit.postingFilter = 0;
    if (k.flags & kfSourceLinesOnly)
        crit.srcFilter = 1;
    if (k.flags & kfNoEstimates)
        crit.noEstimates = crit.noNonPostingSales = true;
    report->specifics.tx.sortBy = k.sortBy;
    crit.saleOrPurchase = k.saleOrPurchase;
    // Kind 85 carries kfOnlyRealTargs and gets true in any company. Kind 10 carries only
    // kfOnlyRealTargsWithoutInventory, so it gets true when the inventory preference is off and
    // false when it is on.
    crit.plainLinesOnly =
        (k.flags & kfOnlyRealTargs) || ((k.flags & kfOnlyRealTargsWithoutInventory) && !prefs.inventory());
}

// The standard salesTaxAccount hook. It answers 0 when no company document is open or when the
// lookup gives nothing above zero, and finishSalesTax takes 0 to mean that there is no account to
// choose.
int16_t defaultSalesTaxAccount() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return 0;
    const int32_t accnt = FindSpecialAccnt(doc->connection(), kSpecialSalesTaxPayable, true);
    return accnt > 0 ? int16_t(accnt) : int16_t(0);
}

// The standard accountIsValid hook. An empty slot (0) or a negative number is refused before the
// list is asked; after that the account must exist in the list and must not be deleted.
bool defaultAccountIsValid(int16_t recNum) {
    EdListType* list = gpAccntList();
    return recNum > 0 && list && EdListValidItem(list, recNum) && !EdListIsDeleted(nullptr, list, recNum);
}

// Sales tax: one account, the dates of the company's filing period.
bool finishSalesTax(ReportDefType* report, const Prefs& prefs) {
    // The row of kind 17 names no dates, so the macro chosen here is the one the report starts
    // with. A value outside 0 to 2 falls back to the year to date.
    switch (prefs.taxCollected()) {
    case 0:
        report->dateCrit.code = kDTCritLastYear;
        break;
    case 1:
        report->dateCrit.code = kDTCritLastQuarter;
        break;
    case 2:
        report->dateCrit.code = kDTCritLastMonth;
        break;
    default:
        report->dateCrit.code = kDTCritThisYTD;
        break;
    }
    // On the cash basis a zero tax line (an exempt sale) still reaches the revenue columns.
    report->critEdit->zeroLinesDirect = true;
    // A null hook counts as having no account, so whoever replaces the hooks may leave this one
    // empty.
    const StdKindServices& hooks = StdKindHooks();
    const int16_t account = hooks.salesTaxAccount ? hooks.salesTaxAccount() : int16_t(0);
    // List criteria number the fixed choices first and the records after them, and record numbers
    // start at 1, hence the minus one. With 40 fixed choices, for example, account 1 would be
    // choice 40 and account 7 choice 46.
    const int16_t fixed = EdListCritFixedCount(gpAccntList(), 0);
    // Without an account the criterion stays as the row set it, and the report is still made.
    if (account > 0)
        report->critEdit->accntCrit.crit = int16_t(fixed + account - 1);
    return true;
}

// Changes nothing in the report. It only decides whether the payroll kind may be made: one valid
// account in any slot is enough, and the search stops there.
bool finishPayroll(const Prefs& prefs) {
    const StdKindServices& hooks = StdKindHooks();
    // Wage, withholding and tax of each slot in turn.
    for (int slot = 0; slot < Prefs::kPayrollAccntsPerKind; ++slot)
        for (int kind = 0; kind < 3; ++kind) {
            // The preference array keeps all slots of one kind together, while the loops go across
            // the kinds. If there were 8 slots per kind, slot 2 of kind 1 would be element 10. The
            // array must therefore hold three times kPayrollAccntsPerKind entries.
            const int16_t account = prefs.prWage()[size_t(kind * Prefs::kPayrollAccntsPerKind + slot)];
            // With no hook set no account passes, so the loops run out and the report is refused
            // with the warning below.
            if (hooks.accountIsValid && hooks.accountIsValid(account))
                return true;
        }
    WarnMsg(kReportWarnings, kNoPayrollAccountsWarning);
    return false;
}

// Refuses the report, with a message, until the 1099 categories are set up; a missing hook is
// treated the same way. The synch argument says whether the criteria are then brought in line with
// the 1099 options.
bool finish1099(ReportDefType* report, bool synch) {
    const StdKindServices& hooks = StdKindHooks();
    if (!hooks.categories1099SetUp || !hooks.categories1099SetUp()) {
        OneTimeMessage(kNo1099CategoriesMessage);
        return false;
    }
    // A detail report made from a parent passes false, so that the vendor and account choice
    // CreateStdKind has just copied from the parent is left as it is.
    if (synch)
        SynchReportCriteriaTo1099Options(report, true, true);
    return true;
}

// The history shows what each link paid: the paid column is offered, the balance columns are not. The
// amount column keeps its own title beside the paid column's.
bool finishHistory(ReportDefType* report) {
    report->showDetail = true;
    // The entries edited below come from setColumns, which has run by now. Without a dictionary
    // the kind cannot be finished and creation fails.
    if (!report->transDict)
        return false;
    // Entries are matched by column id and not by position, so the loop does not depend on the
    // dictionary's order. The row lists column 56 as visible in memTxDict; here the matching
    // dictionary entry is made available as well.
    for (TransDictEntry& e : report->transDict->entries) {
        if (e.colID == 56)
            e.unavailable = false;
        if (e.colID == 25 || e.colID == 28 || e.colID == 29 || e.colID == 31)
            e.unavailable = true;
        // These two are already unavailable from the test above; their three total flags are
        // cleared along with that.
        if (e.colID == 28 || e.colID == 29)
            e.totalFlag1 = e.totalFlag2 = e.totalFlag3 = false;
    }
    return true;
}

// Check detail: checks (amounts below zero) with the share of each line they paid; deposit detail:
// deposits, without the balance columns.
bool finishDetail(ReportDefType* report) {
    report->showDetail = true;
    if (!report->transDict)
        return false;
    // Kinds 115 and 116 share this step: 115 is the check detail, and everything else is treated
    // as the deposit detail. Another kind sent here would get the deposit rules.
    const bool checks = report->reportDefType == 115;
    TCritEditType& crit = *report->critEdit;
    if (checks) {
        // Zero as the bound together with rule 1 keeps amounts below zero. Kind 25 uses the same
        // zero with rule 3, which lets any amount through, so the bound and the rule have to be
        // changed together.
        crit.amount = DollarType(0, 0, true);
        crit.amountRule = 1;
    } else {
        // Bit 1 alone, which leaves the deposits. Kind 249 uses the same mask with bit 22 for
        // estimates.
        crit.viewMask = 2;
    }
    for (TransDictEntry& e : report->transDict->entries) {
        if (e.colID == 56 && checks)
            e.unavailable = false;
        // Columns 28, 29 and 31 go for both kinds. Column 25 goes for checks only: deposits keep
        // it but lose its totals in the next test.
        if (e.colID == 28 || e.colID == 29 || e.colID == 31 || (checks && e.colID == 25))
            e.unavailable = true;
        if (e.colID == 25 && !checks)
            e.totalFlag1 = e.totalFlag2 = e.totalFlag3 = false;
        if (checks && e.colID == 27)
            e.titleIndex = 84;
    }
    return true;
}

// The audit trail: every change made today, deleted transactions included. It is made with auditing off
// too (after a warning), for the changes recorded while it was on. Its columns have no totals; it shows
// whether a line posts instead of whether it is paid or cleared.
bool finishAuditTrail(ReportDefType* report, const Prefs& prefs) {
    // Said when the user makes the report, not again each time the saved desktop brings it back.
    if (!prefs.auditEnabled() && !InRestoreDesktop())
        WarnMsg(kGenerationWarnings, kAuditingOffWarning);
    report->showDeleted = true;
    // This is the date of the change and not the transaction's own date, which stays in dateCrit
    // as the row set it. An old transaction edited today is therefore included.
    report->modDateCrit.code = kDTCritToday;
    if (!report->transDict)
        return false;
    for (TransDictEntry& e : report->transDict->entries) {
        // The row of kind 84 does not carry kfNoTotals, so setColumns has left the totals as they
        // were and they are cleared here, entry by entry.
        e.totalFlag1 = e.totalFlag2 = e.totalFlag3 = false;
        if (e.colID == 22 || e.colID == 19)
            e.unavailable = true;
        if (e.colID == 89)
            e.unavailable = false;
    }
    return true;
}

// Unbilled costs by job: the billable lines not yet billed, of every account but the income accounts and
// those of account-type group 36.
bool finishBillables(ReportDefType* report) {
    constexpr int16_t kNotYetBilled = 2, kIncomeType = 10, kExcludedGroup = 36;
    TCritEditType& crit = *report->critEdit;
    crit.billingChoice = kNotYetBilled;
    AccntsEdList* accounts = gpAccntList();
    if (!accounts)
        return true; // no chart of accounts: no account to leave out
    // A snapshot of the chart of accounts, taken when the report is made. The selection is
    // completed before it is handed to the criteria.
    auto chosen = std::make_shared<EdListSelType>();
    // Record numbers start at 1, and the highest used one is included. Gaps in the numbering are
    // skipped by the validity test.
    for (int16_t rec = 1; rec <= accounts->HighestUsedRecNum(); ++rec) {
        const Accnt* a = EdListValidItem(accounts, rec) ? accounts->Account(rec) : nullptr;
        // The null test has to come first because the later ones read a->type. Deleted accounts
        // are left out together with the income accounts and the excluded group.
        if (!a || EdListIsDeleted(nullptr, accounts, rec) || a->type == kIncomeType ||
            DoAccntTypesMatch(a->type, kExcludedGroup))
            continue;
        // Each choice pairs the record number with the element's current delete count, narrowed to
        // one byte.
        chosen->items.push_back({rec, uint8_t(accounts->GetElement(rec)->GetDelCount()), 0});
    }
    // The code for several accounts and the selection belong together, so both are set here. If no
    // account qualified, the selection is empty but is still installed.
    crit.accntCrit.crit = kEdListCritSeveral;
    crit.accntCrit.selection = std::move(chosen);
    return true;
}

// The visible columns of a transaction kind, then its dictionary.
bool setColumns(ReportDefType* report, const StdKindSettings& k, const Prefs& prefs) {
    // Only the Default and Listed sets leave the switch by break and reach the standard dictionary
    // below. The others return from inside it, so kfNoTotals has no effect on the ageing and
    // inventory kinds.
    switch (k.columnSet) {
    case KindColumns::None:
        // Summary kinds without transaction columns need no dictionary, which counts as success.
        return true;
    case KindColumns::Default:
        if (!DefaultMemTxDict(report))
            return false;
        break;
    case KindColumns::Ageing:
    case KindColumns::AgeingNameHidden:
        return AgingMemTxDict(report, k.columnSet == KindColumns::AgeingNameHidden);
    case KindColumns::Listed: {
        // Has to come before the loop, which writes into report->memTxDict->entries.
        SetMemTxDict(report, {});
        for (int16_t id : k.columns) {
            // Kind 52 lists -17: with classes off the column is skipped, and with classes on it is
            // treated as 17.
            if (id < 0 && !prefs.useClasses())
                continue;
            // The row holds column ids, but the entries are addressed by position. An id with no
            // standard column gives a negative index and is passed over without an error.
            const int16_t index = StdTxColumnIndex(int16_t(id < 0 ? -id : id));
            if (index >= 0)
                report->memTxDict->entries[size_t(index)].visible = true;
        }
        break;
    }
    case KindColumns::Inventory:
        SetMemInvDict(report, {});
        // Here the row holds positions in the inventory dictionary and not column ids, so there is
        // no translation, and 0 is a valid entry, as in kind 91. Positions outside the dictionary
        // are ignored.
        for (int16_t index : k.columns)
            if (index >= 0 && size_t(index) < report->memTxDict->entries.size())
                report->memTxDict->entries[size_t(index)].visible = true;
        return DefineInvTxDict(report) != nullptr;
    }
    // Runs once the visible columns have been marked, and must come before DisallowTotals.
    DefineStdTxDict(report);
    // Kinds 20, 21, 62, 63 and 208 ask for this.
    if (k.flags & kfNoTotals)
        DisallowTotals(report);
    return true;
}

} // namespace

// Returns the one shared set of hooks by reference, so replacing a pointer affects every report
// created afterwards. The initialisers are positional and must follow the order of the members in
// StdKindServices. The code that uses the hooks tests each one for null.
StdKindServices& StdKindHooks() {
    static StdKindServices hooks{&Rpt1099CategoriesSetUp, &defaultAccountIsValid, &defaultSalesTaxAccount};
    return hooks;
}

// Gives the built-in rows only. Rows added through StdKindAddSettings are not in it, so use
// StdKindSettingsOf to look up a single kind.
const std::vector<StdKindSettings>& StdKindTable() {
    return allKinds();
}

namespace {
// Kinds registered by the areas above the engine; a deque keeps the rows where they are.
std::deque<StdKindSettings>& addedKinds() {
    // push_back on a deque does not move existing elements, so a pointer returned by
    // StdKindSettingsOf survives later registrations. No row is ever erased here.
    static std::deque<StdKindSettings> added;
    return added;
}
} // namespace

// Added rows are searched before the built-in ones, so registering a row under a built-in id
// overrides it without touching the table. Returns null for an unknown id; the pointer belongs to
// the tables and must not be freed.
const StdKindSettings* StdKindSettingsOf(int16_t reportID) {
    for (const StdKindSettings& k : addedKinds())
        if (k.id == reportID)
            return &k;
    const std::vector<StdKindSettings>& all = allKinds();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [reportID](const StdKindSettings& k) { return k.id == reportID; });
    return it == all.end() ? nullptr : &*it;
}

// Registering an id twice replaces the first row, so each id occurs at most once among the added
// rows.
void StdKindAddSettings(const StdKindSettings& settings) {
    for (StdKindSettings& k : addedKinds())
        if (k.id == settings.id) {
            // Assigned in place: a pointer obtained earlier stays valid but now shows the new
            // settings.
            k = settings;
            return;
        }
    addedKinds().push_back(settings);
}

// Sets up a report whose reportDefType is already filled in. The parent may be null and matters
// only to kind 39. A false result can come after the settings and columns have been written, for
// instance when payroll accounts are missing, so the caller must not go on with that report.
bool CreateStdKind(ReportDefType* report, ReportDefType* parent) {
    const Prefs* prefs = PrefGetPref();
    // A null report leaves k null, so the test below stops before it reads report->critEdit.
    const StdKindSettings* k = report ? StdKindSettingsOf(report->reportDefType) : nullptr;
    if (!prefs || !k || !report->critEdit)
        return false;
    // The settings go in first because the finishing steps override some of them: kind 17 replaces
    // the date macro and kind 237 the account criterion.
    applySettings(report, *k, *prefs);
    if (!setColumns(report, *k, *prefs))
        return false;
    // Only kinds that need more than their row have a case here; the others are complete once
    // their columns are set. The number tested is the row's id, which equals the report's own
    // because the row was found by it.
    switch (k->id) {
    case 17:
        return finishSalesTax(report, *prefs);
    case 18:
        return finish1099(report, true);
    case 39:
        // The detail of a 1099 summary keeps its parent's choice of vendors and accounts.
        report->only1099Vendors = parent ? parent->only1099Vendors : true;
        report->only1099Accounts = parent ? parent->only1099Accounts : true;
        // With a parent the criteria are not brought in line with the 1099 options, since that
        // could undo the two values just copied. Without one both limits are on and the options
        // are applied, as for kind 18.
        return finish1099(report, !parent);
    case 26:
        return finishPayroll(*prefs);
    case 84:
        return finishAuditTrail(report, *prefs);
    case 204:
        // An income or expense tax line's lines: no balance carried in from before, whatever the parent.
        report->balanceReport = false;
        return true;
    case 114:
        return finishHistory(report);
    case 237:
        return finishBillables(report);
    case 249:
        // Estimates only, posting or not.
        report->critEdit->viewMask = int32_t(1u << 22);
        return true;
    case 115:
    case 116:
        return finishDetail(report);
    case 14:
        // Lines due at least a day before the report's date.
        report->specifics.collect.daysPastDue = 1;
        // The same single day is held in the report's specifics and in the criteria, and the two
        // should stay equal. With due mode 2, a report dated the 10th takes lines due on the 9th
        // or earlier.
        report->critEdit->agingDays = 1;
        report->critEdit->dueMode = kDueOnOrBefore;
        return true;
    case 25:
        // Numbered lines of any amount; the finish step narrows the account and the sign.
        report->critEdit->docNumHasDigits = true;
        // Rule 3 puts no limit on the amount, so the zero here does not filter anything yet.
        report->critEdit->amount = DollarType(0, 0, true);
        report->critEdit->amountRule = 3;
        return true;
    default:
        return true;
    }
}

// A fixed list of ids, not worked out from the basis field of a row, so a new kind has to be
// entered here by hand if it should count. The list also names ids that have no row in the tables
// above, such as 82 and 9999.
bool ContainsBasisSetting(int16_t id) {
    // Both ends belong to the range: in(41, 44) accepts 41, 42, 43 and 44.
    auto in = [id](int16_t lo, int16_t hi) { return id >= lo && id <= hi; };
    return in(0, 8) || id == 10 || id == 11 || id == 19 || id == 23 || id == 26 || id == 27 || in(41, 44) ||
           in(47, 49) || in(54, 59) || id == 61 || in(64, 73) || in(76, 78) || in(80, 83) || in(85, 88) ||
           id == 96 || in(108, 111) || id == 113 || id == 118 || id == 119 || id == 131 || in(201, 205) ||
           id == 232 || id == 233 || id == 237 || id == 9999;
}

// Checks registration only and creates nothing. A true answer does not promise that CreateStdKind
// succeeds: the payroll kind can pass here and still be refused for want of a valid account.
bool StdKindCanRun(int16_t reportID) {
    const CreateReportFuncs* kind = RptListGetCopy(reportID);
    // List reports need no settings row, since they all share one axis and one class. They are
    // answered before the row lookup, which could otherwise turn them down.
    if (kind && kind->classCode == kRptDefClassList)
        return kind->create && RptAxisListGetCopy(kListReportAxis) &&
               RptCallBackListGetCopy(kListReportClass);
    // The mileage reports bring their own class and axis, which they register together; the
    // time-and-jobs module's kinds set themselves up and run once the module gave their creator.
    if (kind && (kind->classCode == kRptDefClassVehicle || kind->classCode == kRptDefClassTEJ))
        return kind->create != nullptr;
    // From here on a kind needs both a creator and a settings row, whether built in or added.
    const StdKindSettings* settings = StdKindSettingsOf(reportID);
    if (!kind || !kind->create || !settings)
        return false;
    // The class number is the one left after allKinds has adjusted the row: kind 84 is checked
    // against class 5, and transaction kinds that name no class against class 0.
    const ReportCallBackFunc* cls = RptCallBackListGetCopy(settings->style);
    if (!cls || !cls->proc)
        return false;
    // All three axes must be registered with a creator. An axis the row leaves out is looked up
    // too, under its default number, so that number has to be registered as well.
    for (int16_t axis : {settings->rows, settings->cols, settings->subCols}) {
        const AxisFuncType* a = RptAxisListGetCopy(axis);
        if (!a || !a->create)
            return false;
    }
    return true;
}
