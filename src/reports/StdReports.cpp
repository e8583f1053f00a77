/*
 * Turns a numeric report kind into a filled-in report definition. CreateStdKind looks the kind up
 * in a constant table, applySettings copies that row into the report and its criteria with the
 * help of the preferences, and kinds 17, 18 and 26 then pass through a finishing step that can
 * change dates or accounts, or turn the report down with a message. The finishing steps ask about
 * company data through function pointers held in one shared StdKindServices object, so a caller
 * can replace them. ContainsBasisSetting stands apart from the table and keeps its own list of
 * ids.
 */
#include "reports/StdReports.h"

#include "app/TFCompanyFileDoc.h"
#include "core/Messages.h"
#include "core/OneTimeMsg.h"
#include "lists/EdList.h"
#include "lists/EdListAccnt.h"
#include "lists/EdListCrit.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "transactions/TCrit.h"

#include <algorithm>

namespace {

constexpr int16_t kReportWarnings = 25000;
constexpr uint8_t kSpecialSalesTaxPayable = 4;

constexpr KindBasis kAccrual = KindBasis::Accrual;
constexpr KindBasis kCash = KindBasis::Cash;
constexpr uint64_t kPy = kfPrevYear | kfPyPct | kfPyDiff;
constexpr uint64_t kBudCompare = kfBudget | kfBudDiff | kfBudPct;
// Mixes two sorts of bits: kfBudget and kfBudDiff end up in the report's compareCols through
// kCompareBits, while the other four set members of the report itself through kFlagMembers.
constexpr uint64_t kBudGraph =
    kfBudget | kfBudDiff | kfBudgetGraph | kfGraph | kfBudgetReport | kfZeroMissingBudgets;
// Neither bit has an entry in the two member tables; applySettings reads them by hand, one for the
// item criterion's nonBlank and one for plainLinesOnly.
constexpr uint64_t kSalesLines = kfItemsNonBlank | kfOnlyRealTargs;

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
    {.id = 12, .rows = 13, .cols = 35, .dates = 1, .basis = kAccrual, .zoom = 74, .colPick = 0, .accounts = 7,
     .names = 3, .flags = kfBalanceReport | kfCalcOpenBal, .specificsKind = 3, .agingIntervals = 30,
     .agingThrough = 90, .amountSource = 1, .paidStatus = 2},
    {.id = 15, .rows = 15, .cols = 37, .dates = 1, .basis = kAccrual, .zoom = 75, .colPick = 0, .accounts = 14,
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
    {.id = 119, .rows = 71, .dates = 11, .zoom = 205, .colPick = 1507,
     .flags = kfBalanceReport | kfNoCollapseControl, .calendarType = 3, .specificsKind = 1},
    {.id = 238, .rows = 77, .rowInclude = 2, .dates = 6, .basis = kAccrual, .zoom = 19, .datePick = 1514,
     .flags = kfCashFlowBasis | kfNoCollapseControl | kfFlatList | kfSearchInsideSections},
};
// clang-format on

struct CompareBit {
    // A single bit of StdKindSettings::flags, paired with the CompareCol member it switches on.
    uint64_t flag;
    bool CompareCol::*member;
};
// A new comparison column needs an entry here as well as its bit in a row of kKinds, because
// applySettings reaches compareCols only through this list.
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

struct FlagMember {
    uint64_t flag;
    bool ReportDefType::*member;
};
// One flag may appear several times to set several members: kfRegen turns on all three regenOnTx
// members, and kfOnly1099 restricts both vendors and accounts.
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
};

// Plain fields are overwritten, but members driven by flags are only ever raised to true. A report
// that already has such a member set keeps it, so the definition should arrive with those members
// at their defaults. The caller must have checked that critEdit is not null.
void applySettings(ReportDefType* report, const StdKindSettings& k, const Prefs& prefs) {
    report->rowAxis = k.rows;
    report->rowInclude = k.rowInclude;
    report->colAxis = k.cols;
    report->colInclude = k.colInclude;
    report->subColAxis = k.subCols;
    report->rowAxisFlags = k.rowAxisFlags;
    report->colAxisPickID = k.colPick;
    report->datePickID = k.datePick;
    // Only the code of the date criterion is written; its from and to dates stay as they were.
    report->dateCrit.code = k.dates;
    switch (k.basis) {
    case KindBasis::Accrual:
        report->basis = 0;
        break;
    case KindBasis::Cash:
        report->basis = 1;
        break;
    // The basis is stored as 0 for accrual and 1 for cash, so this case follows the company's
    // preference at the moment the report is created.
    case KindBasis::FromPrefs:
        report->basis = prefs.cashBasis() ? 1 : 0;
        break;
    case KindBasis::FromTaxMethod:
        // The sense is the reverse of what the number suggests: a tax method of 0 gives basis 1
        // (cash), any other value gives 0 (accrual). Kind 17 takes this path.
        report->basis = prefs.taxAppMeth() == 0 ? 1 : 0;
        break;
    }
    report->reportClass = k.style;
    report->zoomReportID = k.zoom;
    // A negative value means the row has no opinion and the report's own calendar type survives.
    // Zero is a real setting: kind 17 writes 0 and kind 119 writes 3.
    if (k.calendarType >= 0)
        report->calendarType = k.calendarType;
    report->specificsKind = k.specificsKind;
    report->specifics.aging.intervals = k.agingIntervals;
    report->specifics.aging.ageThrough = k.agingThrough;
    report->amountSource = k.amountSource;
    // The test is for a shared bit, so a row with kBudGraph raises isBudgetGraph, isGraphReport,
    // isBudgetReport and zeroMissingBudgets in this loop, and the next loop raises budget and
    // budDiff.
    for (const FlagMember& f : kFlagMembers)
        if (k.flags & f.flag)
            report->*f.member = true;
    for (const CompareBit& c : kCompareBits)
        if (k.flags & c.flag)
            report->compareCols.*c.member = true;
    TCritEditType& crit = *report->critEdit;
    crit.accntCrit.crit = k.accounts;
    crit.nameCrit.crit = k.names;
    crit.itemCrit.crit = k.items;
    crit.nameCrit.nonBlank = (k.flags & kfNamesNonBlank) ? 1 : 0;
    crit.itemCrit.nonBlank = (k.flags & kfItemsNonBlank) ? 1 : 0;
    // Set on request but not cleared otherwise, unlike the two nonBlank fields above, which are
    // written both ways.
    if (k.flags & kfNamesBlankOkForTypes)
        crit.nameCrit.types = 1;
    crit.paidFilter = k.paidStatus;
    crit.saleOrPurchase = k.saleOrPurchase;
    // kfOnlyRealTargs applies unconditionally, the other flag only while the inventory preference
    // is off. Kind 10 therefore gets plain lines only in a company without inventory, while kind
    // 43 gets them in both cases.
    crit.plainLinesOnly =
        (k.flags & kfOnlyRealTargs) || ((k.flags & kfOnlyRealTargsWithoutInventory) && !prefs.inventory());
}

// Gives the record number of the sales tax payable account, or 0 when no company document is open
// or the lookup finds no positive record. Callers treat 0 as no account.
int16_t defaultSalesTaxAccount() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return 0;
    const int32_t accnt = FindSpecialAccnt(doc->connection(), kSpecialSalesTaxPayable, true);
    return accnt > 0 ? int16_t(accnt) : int16_t(0);
}

// The tests run from cheap to specific: a zero or negative number is rejected before the list is
// touched, and a record that is still valid in the list but marked deleted does not count.
bool defaultAccountIsValid(int16_t recNum) {
    EdListType* list = gpAccntList();
    return recNum > 0 && list && EdListValidItem(list, recNum) && !EdListIsDeleted(nullptr, list, recNum);
}

// Sales tax: one account, the dates of the company's filing period.
bool finishSalesTax(ReportDefType* report, const Prefs& prefs) {
    // Runs after applySettings, so the date code chosen here replaces the one from the table.
    // Preference values 0, 1 and 2 select last year, last quarter and last month; any other value
    // falls back to this year to date.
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
    const StdKindServices& hooks = StdKindHooks();
    const int16_t account = hooks.salesTaxAccount ? hooks.salesTaxAccount() : int16_t(0);
    // An account criterion counts the list's fixed choices first and the account records after
    // them, with records numbered from 1. With 40 fixed choices, record 3 becomes 40 + 3 - 1 = 42.
    const int16_t fixed = EdListCritFixedCount(gpAccntList(), 0);
    // Without an account the criterion keeps the value from the table, and the report is still
    // created.
    if (account > 0)
        report->critEdit->accntCrit.crit = int16_t(fixed + account - 1);
    return true;
}

// Succeeds as soon as one payroll account is valid. An empty accountIsValid hook makes no slot
// count, which ends in the warning.
bool finishPayroll(const Prefs& prefs) {
    const StdKindServices& hooks = StdKindHooks();
    // Wage, withholding and tax of each slot in turn.
    for (int slot = 0; slot < Prefs::kPayrollAccntsPerKind; ++slot)
        for (int kind = 0; kind < 3; ++kind) {
            // The preference array holds all slots of kind 0, then those of kind 1, then kind 2.
            // With 10 slots per kind, the search reads entries 0, 10, 20, then 1, 11, 21, and so
            // on.
            const int16_t account = prefs.prWage()[size_t(kind * Prefs::kPayrollAccntsPerKind + slot)];
            if (hooks.accountIsValid && hooks.accountIsValid(account))
                return true;
        }
    WarnMsg(kReportWarnings, kNoPayrollAccountsWarning);
    return false;
}

// An unset hook is treated like a negative answer: the message is given and the report is not
// created.
bool finish1099() {
    const StdKindServices& hooks = StdKindHooks();
    if (hooks.categories1099SetUp && hooks.categories1099SetUp())
        return true;
    OneTimeMessage(kNo1099CategoriesMessage);
    return false;
}

} // namespace

// The object is built on the first call and returned by modifiable reference. A pointer stored in
// it takes effect for later calls across the program, and the finishing steps test a hook for null
// before calling it.
StdKindServices& StdKindHooks() {
    static StdKindServices hooks{nullptr, &defaultAccountIsValid, &defaultSalesTaxAccount};
    return hooks;
}

// The table is a dynamically initialized global, so other files must not read it from their own
// static initializers, where it may not be filled yet.
const std::vector<StdKindSettings>& StdKindTable() {
    return kKinds;
}

// Returns a pointer into the constant table, which the caller must not free, or null for an id
// without a row, such as 4.
const StdKindSettings* StdKindSettingsOf(int16_t reportID) {
    const auto it = std::find_if(kKinds.begin(), kKinds.end(),
                                 [reportID](const StdKindSettings& k) { return k.id == reportID; });
    return it == kKinds.end() ? nullptr : &*it;
}

// Returns false in two different states. With no preferences, no table row or no critEdit, nothing
// has been written; when finish1099 or finishPayroll says no, the report has already received its
// table settings, so the caller must not take an unchanged report for granted.
bool CreateStdKind(ReportDefType* report, ReportDefType*) {
    const Prefs* prefs = PrefGetPref();
    const StdKindSettings* k = report ? StdKindSettingsOf(report->reportDefType) : nullptr;
    if (!prefs || !k || !report->critEdit)
        return false;
    applySettings(report, *k, *prefs);
    // Only these three kinds depend on more than their row; the others are complete once the
    // settings are applied.
    switch (k->id) {
    case 17:
        return finishSalesTax(report, *prefs);
    case 18:
        return finish1099();
    case 26:
        return finishPayroll(*prefs);
    default:
        return true;
    }
}

// Answers for ids with no row in kKinds too, such as 4 or 9999, and does not consult the row's
// basis. Kinds 9, 12, 15, 50 and 51, fixed to accrual, give false, yet 26, also accrual, gives
// true.
bool ContainsBasisSetting(int16_t id) {
    // Both ends belong to the range: in(41, 44) accepts 41 and 44, and 45 and 46 fall between it
    // and in(47, 49).
    auto in = [id](int16_t lo, int16_t hi) { return id >= lo && id <= hi; };
    return in(0, 8) || id == 10 || id == 11 || id == 19 || id == 23 || id == 26 || id == 27 || in(41, 44) ||
           in(47, 49) || in(54, 59) || id == 61 || in(64, 73) || in(76, 78) || in(80, 83) || in(85, 88) ||
           id == 96 || in(108, 111) || id == 113 || id == 118 || id == 119 || id == 131 || in(201, 205) ||
           id == 232 || id == 233 || id == 237 || id == 9999;
}
