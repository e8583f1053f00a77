#pragma once

// What the sheets that pay a list of amounts owed (bills, sales tax) share about their rows and the
// account the checks are written from.

#include "core/values/BalType.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

// The balance of the account the checks are written from: none without an account or when the user may
// not see it; its ending balance (zero when it has none) else.
std::optional<BalType> PayFromAccountBalance(store::TFCoreDataAccess& connection, int16_t accnt);

// A row's pay mark toggled: a paid row pays nothing again (`unpay` clears what else it held), an unpaid one
// pays what it owes. The select-all choice shows again once no row is paid, and goes once one is.
template <class Row, class Unpay>
void PayRowsToggle(std::vector<Row>& rows, size_t row, bool& selectAllShowing, Unpay&& unpay) {
    if (row >= rows.size())
        return;
    Row& r = rows[row];
    if (r.paid) {
        r.paid = false;
        unpay(r);
        if (std::none_of(rows.begin(), rows.end(), [](const Row& x) { return x.paid; }))
            selectAllShowing = true;
    } else {
        r.paid = true;
        r.amtPaid = r.amtDue;
        selectAllShowing = false;
    }
}
