#pragma once

// The sales forms' own state of an edit buffer: where the tax lines are, which of the name's values were
// empty when it was chosen, and the marks the form sets as fields are left. It lives in the buffer's form
// reference, which only the sales forms fill; filling the buffer anew drops it.

#include "core/values/BalType.h"
#include "transactions/engine/TransType.h"

#include <array>
#include <cstdint>

// The name-information pairs of the buffer (edited, stored with the name) the sales forms use.
enum SalesNameInfo : int16_t {
    kSalesInfoBillTo = 0,
    kSalesInfoShipTo = 1,
    kSalesInfoTerms = 2,
    kSalesInfoRep = 3,
    kSalesInfoTaxItem = 4,
    kSalesInfoPhone = 5,
    kSalesInfoAltPhone = 6,
    kSalesInfoFax = 7,
    kSalesInfoContact = 8,
    kSalesInfoAltContact = 9,
    kSalesInfoEmail = 10,
    kSalesInfoCcEmail = 11,
    kSalesInfoCustom1 = 12, // custom fields 1-7: 12-18
};
static_assert(kSalesInfoCustom1 + 7 == kNameInfoPairs);

// Where the tax lines of the transaction are.
enum SalesTaxState : int16_t {
    kTaxLinesUnprepared = 0,
    kTaxLinesInCache = 1,
    kTaxLinesInLines = 2,
};

struct SalesEditState {
    int16_t taxState = kTaxLinesUnprepared;
    // The name's value of the pair was empty when the name was chosen (empty bill-to lines 2-5 for the
    // bill-to pair).
    std::array<bool, kNameInfoPairs> emptyInName{};
    bool noRep = false;
    bool noTerms = false;
    bool dueDateEdited = false;
    bool shipDateEdited = false;
    bool taxItemDefaulted = false;
    bool creditLimitWarned = false;
    bool prefilled = false;
    bool printing = false;
    // The template the form shows; a pick-list choice that is no template goes back to it.
    int32_t templateShown = 0;
    // Sales receipts: 0 grouped with undeposited funds, 1 deposited to depositAccnt.
    int16_t depositChoice = 0;
    int16_t depositAccnt = 0;
    BalType appliedAmount;
    BalType openBalance;
};

// The buffer's sales state, made on first use.
SalesEditState& SalesState(TEditType& edit);
// The buffer's sales state, or nullptr while it has none.
const SalesEditState* SalesStateIfAny(const TEditType& edit);

// Credit memos and purchase orders show positive figures for a negative source amount.
inline bool SalesViewInverts(int16_t view) {
    return view == 6 || view == 17;
}
