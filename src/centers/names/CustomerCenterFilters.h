#pragma once

// The customer center's menus: the four views of the customer list and the eleven kinds of its
// transaction pane, each kind with its filter-by items, the 24 date ranges, its columns and its totals.

#include "centers/sources/CenterFilters.h"

#include <vector>

namespace centers {

struct CustomerCenterFilterContent {
    // "All Customers", "Active Customers", "Inactive Customers", "Customers with Open Balances".
    std::vector<Filter> customerFilterContent;
    // "All Transactions" ... "Checks"; "Balance Details" is made but hidden from the show menu.
    std::vector<TransactionFilter> transactionFilterContent;
};

CustomerCenterFilterContent BuildCustomerCenterFilterContent();

// The view-menu filter's index of open balances (its predicate reads the balance over the entry and
// its jobs).
inline constexpr int kCustomersWithOpenBalances = 3;

} // namespace centers
