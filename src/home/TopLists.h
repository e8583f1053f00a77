#pragma once

// The snapshot's ranked lists: the customers who bought most, the vendors paid most and the inventory
// items sold most in a period, from the graph data's income or expense entries. Each ranking reads the
// transactions' names or the items once for all entries, however many there are.

#include "home/GraphData.h"
#include "store/StoreValues.h"

#include <QString>

#include <vector>

namespace store {
class Context;
}

namespace home {

enum class TopListKind { Customers, Vendors, Items };

struct TopListRow {
    store::ObjectId subject; // the customer, vendor or item
    int32_t recNum = 0;
    QString name;
    store::Decimal sum;
    // Distinct transactions (customers, vendors) or the quantity sold (items).
    store::Decimal count;
    GraphEntries data; // the entries behind the row, in the manager's order
};

// The numbers of rows offered: 5, 6, ..., 15.
std::vector<int> TopCounts();

// The rows of the kind, largest sum first (equal sums by name), at most `n`. Customers and vendors are
// the top-level name of each entry's transaction (its source line's name, up through the parents) when it
// is of that kind; items the entry line's own item when it is an inventory part. `ok` (may be null) turns
// false when a read failed.
std::vector<TopListRow> RankTopList(store::Context& context, TopListKind kind, const GraphEntries& entries,
                                    int n, bool* ok = nullptr);

// The record numbers of the distinct accounts of the row's entries, in first-seen order.
std::vector<int32_t> RowAccountRecNums(const TopListRow& row);

} // namespace home
