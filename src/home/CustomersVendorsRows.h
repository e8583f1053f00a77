#pragma once

// The rows of the snapshot's customers and vendors widgets: the names that owe or are owed money, with
// the amount due and the earliest due date of their open invoices or bills. Each figure comes from one
// read of the names and one of the open lines, however many names the company has.

#include "store/Context.h"
#include "store/StoreValues.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace home {

struct NameDueRow {
    store::ObjectId id;
    int32_t recNum = 0;
    QString name;
    store::Decimal amountDue;
    std::optional<QDate> minDueDate;
};

// Top-level customers, not deleted, whose own and jobs' balances do not add up to zero; the earliest due
// date of the open receivable invoices, credit memos and statement charges of the customer and its jobs.
// Ordered by name.
std::vector<NameDueRow> CustomerDueRows(store::Context& context, store::Error* error = nullptr);

// Vendors, not deleted, whose open payable lines (but sales-tax payments) leave something due: each line
// counts its open balance, or its amount when the open balance is unknown or zero, the sum with its sign
// flipped; the earliest due date of their open bills. Ordered by name.
std::vector<NameDueRow> VendorDueRows(store::Context& context, store::Error* error = nullptr);

// Whether a row is shown as overdue: today (a calendar day) is after its due date; never without one.
bool IsOverdue(const std::optional<QDate>& dueDate, const QDate& today);

} // namespace home
