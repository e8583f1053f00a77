#pragma once

// The vendor center's menus: the four views of the vendor list and the twelve kinds of its transaction
// pane ("Balance Details" made but hidden from the show menu), each kind with its filter-by items, the
// 24 date ranges, its columns and its totals. The filter-by items of checks and of the two card kinds
// are the company's bank and credit-card accounts in chart order, rebuilt as the chart changes.

#include "centers/sources/CenterFilters.h"

#include <vector>

namespace centers {

// One account as an account filter names it.
struct AccountForFilter {
    qint16 itemID = 0;
    int16_t accountType = 0;
    int depth = 0; // the number of parent accounts
    int manualSortIndex = 0;
    QString numberAndName;
};

// The open company's accounts (chart order), as the filters need them.
std::vector<AccountForFilter> CompanyAccountsForFilters();

// The title item (no condition), then one item per account of the type: four blanks per parent before its
// number and name, the condition "account.itemID == id", the account as context; in chart order.
std::vector<Filter> CreateAccountFilters(const QString& title, int16_t accountType,
                                         const std::vector<AccountForFilter>& accounts);

struct VendorCenterFilterContent {
    // "All Vendors", "Active Vendors", "Inactive Vendors", "Vendors with Open Balances".
    std::vector<Filter> vendorFilterContent;
    // "All Transactions" ... "Sales Tax Payments".
    std::vector<TransactionFilter> transactionFilterContent;
};

// The kinds' indexes among the transaction filters whose filter-by items are accounts.
inline constexpr size_t kVendorChecksKind = 8;
inline constexpr size_t kVendorCardChargesKind = 9;
inline constexpr size_t kVendorCardCreditsKind = 10;
inline constexpr int kVendorsWithOpenBalances = 3;
inline constexpr int16_t kBankAccountType = 0;
inline constexpr int16_t kCreditCardAccountType = 6;

VendorCenterFilterContent BuildVendorCenterFilterContent(const std::vector<AccountForFilter>& accounts);

// The rebuilt account items of a kind: titled "All Bank Accounts" or "All Credit Card Accounts".
std::vector<Filter> RebuiltBankAccountFilters(const std::vector<AccountForFilter>& accounts);
std::vector<Filter> RebuiltCreditCardFilters(const std::vector<AccountForFilter>& accounts);

} // namespace centers
