#pragma once

// The standard report kinds' creators. Most kinds only lay constants over a fresh report record: those
// are rows of one settings table, read by one creator. The few kinds that look at the company (sales tax,
// payroll, 1099) add their step after the table's. Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>
#include <vector>

// Where a kind's basis comes from.
enum class KindBasis : int8_t { Accrual = 0, Cash = 1, FromPrefs = 2, FromTaxMethod = 3 };

// The flags of a kind's settings row.
enum KindFlag : uint64_t {
    kfBalanceReport = 1ull << 0,
    kfCalcOpenBal = 1ull << 1,
    kfRegen = 1ull << 2, // regenerates on every added, changed or deleted line
    kfGraph = 1ull << 3,
    kfBudgetReport = 1ull << 4,
    kfBudgetGraph = 1ull << 5,
    kfZeroMissingBudgets = 1ull << 6,
    kfNoCollapseControl = 1ull << 7,
    kfFlatList = 1ull << 8,
    kfSearchInsideSections = 1ull << 9,
    kfCashFlowBasis = 1ull << 10,
    kfDrCrCols = 1ull << 11,
    kfOmitUnassigned = 1ull << 12,
    kfOnly1099 = 1ull << 13, // only 1099 vendors and accounts
    kfNoBalanceForward = 1ull << 14,
    kfOnlyRealTargs = 1ull << 15,
    kfOnlyRealTargsWithoutInventory = 1ull << 16,
    kfNegateAmounts = 1ull << 17,
    kfNamesBlankOkForTypes = 1ull << 18,
    kfNamesNonBlank = 1ull << 19,
    kfItemsNonBlank = 1ull << 20,
    // Comparison and extra columns.
    kfExcludeCurPeriod = 1ull << 24,
    kfQty = 1ull << 25,
    kfCogs = 1ull << 26,
    kfAvgPrice = 1ull << 27,
    kfAvgCogs = 1ull << 28,
    kfGrossMargin = 1ull << 29,
    kfPctOfSales = 1ull << 30,
    kfGrossMarginPct = 1ull << 31,
    kfPrevYear = 1ull << 32,
    kfPyPct = 1ull << 33,
    kfPyDiff = 1ull << 34,
    kfYtd = 1ull << 35,
    kfBudget = 1ull << 36,
    kfBudDiff = 1ull << 37,
    kfBudPct = 1ull << 38,
    // Transaction kinds.
    kfNoTotals = 1ull << 40,
    kfAllHistory = 1ull << 41,
    kfZoomAsBalance = 1ull << 42,
    kfNotOnDesktop = 1ull << 43,
    kfBegBalFromYearStart = 1ull << 44,
    kfAllPostings = 1ull << 45, // posting and non-posting lines
    kfSourceLinesOnly = 1ull << 46,
    kfNoEstimates = 1ull << 47, // neither estimates nor non-posting sales
};

// How a transaction kind chooses its visible columns.
enum class KindColumns : int8_t { None, Default, Listed, Ageing, AgeingNameHidden, Inventory };

// One kind's settings. Zero is "not set" except where a default is given.
struct StdKindSettings {
    int16_t id = 0;
    int16_t rows = 0;
    int16_t rowInclude = 1;
    int16_t cols = 0;
    int16_t colInclude = 1;
    int16_t subCols = 0;
    int16_t dates = 0;
    KindBasis basis = KindBasis::FromPrefs;
    uint8_t style = 1; // the report class
    int16_t zoom = 23;
    int16_t colPick = 0;
    int16_t datePick = 1514;
    int16_t accounts = 0; // criterion codes of the account, name and item criteria
    int16_t names = 0;
    int16_t items = 0;
    int16_t srcAccounts = 0; // the criterion code of the source line's account
    uint8_t received = 0;    // the purchase-order filter (1: not received)
    uint64_t flags = 0;
    int16_t calendarType = -1; // -1: the record's default
    int16_t specificsKind = 0;
    int16_t agingIntervals = 0, agingThrough = 0;
    int16_t amountSource = 0;
    uint8_t paidStatus = 0;
    uint8_t saleOrPurchase = 0;
    int32_t rowAxisFlags = 0;
    // Transaction kinds: the column set, the listed column ids (a negative id only with classes) and the
    // sort choice.
    KindColumns columnSet = KindColumns::None;
    std::vector<int16_t> columns = {};
    int16_t sortBy = 0;
};

// The rows of the settings table, in report-id order.
const std::vector<StdKindSettings>& StdKindTable();
// The row of a kind; null when the kind is not in the table.
const StdKindSettings* StdKindSettingsOf(int16_t reportID);
// Adds the row of a kind that another area registers (payroll); a later row of the same id replaces it.
void StdKindAddSettings(const StdKindSettings& settings);

// The creator of every table kind: the row's settings, then the kind's own step.
bool CreateStdKind(ReportDefType* report, ReportDefType* parent);

// Whether the report's header may show its basis.
bool ContainsBasisSetting(int16_t reportID);

// What the creators ask of the company that the tests replace: whether 1099 categories are set up, and
// whether a record number names an account.
struct StdKindServices {
    bool (*categories1099SetUp)() = nullptr;
    bool (*accountIsValid)(int16_t recNum) = nullptr;
    int16_t (*salesTaxAccount)() = nullptr; // the sales-tax payable account, found or made; 0 for none
};
StdKindServices& StdKindHooks();

// Warnings of the creators.
inline constexpr int16_t kNoPayrollAccountsWarning = 10; // of list 25000
inline constexpr int16_t kNo1099CategoriesMessage = 2055;

// Whether a report kind can be made and generated here: its creator, its class and its axes exist.
bool StdKindCanRun(int16_t reportID);
