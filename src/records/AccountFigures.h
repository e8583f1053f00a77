#pragma once

// Per-account figures by month, kept beside the lines they sum: for each account, calendar month of the
// line's date, posting state and whether the line counts on cash basis as it stands, how many lines are
// stored there, their amounts in cents and how many of them hold an amount that is no plain whole number
// of cents (those are read line by line). Beside them, per item and month, the cost of goods of the
// posting lines that carry one: an inventory part's lines bring cost lines on the item's asset and cost
// accounts, which follow the item's accounts as they are. Triggers on the lines' table keep them inside
// the store transaction of every write, whichever code writes; the company's open makes them, and makes
// them again when they are missing, of another form or out of step.

#include <cstdint>
#include <optional>
#include <vector>

namespace store {
class Store;
}

struct AccountFigure {
    int16_t accnt = 0;     // the account's record number
    int32_t month = 0;     // year * 12 + month - 1 of the lines' dates
    uint32_t lines = 0;    // lines stored under it (zero amounts and voided lines too)
    int64_t cents = 0;     // their amounts
    int16_t lineAccnt = 0; // of an item's costs: the account of the lines that carry them (0: none)
};

// The month index of a year and month (1-12), as the figures key them.
constexpr int32_t AccountFigureMonth(int32_t year, int32_t month) {
    return year * 12 + month - 1;
}

// Makes the figures and their triggers when they are missing or of another form, and makes them again
// when their line count differs from the lines'; all in one store transaction, so that a failure leaves
// the file as it was. False on a failure; rebuilt says whether they were made.
bool EnsureAccountFigures(store::Store& store, bool* rebuilt = nullptr);

// Whether this store keeps the figures (their table and triggers of this form are in place).
bool AccountFiguresKept(store::Store& store);

// Every figure of the months from first to last (an end left open takes every month that way), summed
// over posting lines only (postingOnly) or over all lines, and over every line or only those that count
// on cash basis as they stand (plainCashOnly: no line of an invoice or bill, no discount). None when the
// figures cannot stand for the lines: not kept, or a line in range has no date, a date outside the years
// 1000-9999, or an amount that is not a plain number of whole cents.
std::optional<std::vector<AccountFigure>> ReadAccountFigures(store::Store& store,
                                                             std::optional<int32_t> first,
                                                             std::optional<int32_t> last, bool postingOnly,
                                                             bool plainCashOnly = false);

// Per item (its record number in accnt), account of the lines (lineAccnt) and month: the posting lines
// whose cost of goods is not zero, and that cost in cents; of every such line or only of those that count on
// cash basis as they stand. None as above, or when a cost is not a plain number of whole cents.
std::optional<std::vector<AccountFigure>> ReadItemCostFigures(store::Store& store,
                                                              std::optional<int32_t> first,
                                                              std::optional<int32_t> last,
                                                              bool plainCashOnly = false);
