#pragma once

// The sales-form line calculator: one pass over a transaction's lines, in order, rewrites the amounts that
// follow from the lines above them (subtotals, group ends, percentage lines, sales-tax items) and keeps the
// totals the forms show. A plain value object for one pass; it stores nothing.

#include "transactions/engine/LineCompute.h"

#include <array>
#include <cstdint>

class InvRecalcType : public InvRecalc {
public:
    using Totals = std::array<BalType, kIRTotalKinds>;

    explicit InvRecalcType(bool invert);

    // Processes line i (line 0 is the source line and is never passed); true when its amount changed.
    bool AddTarg(TransType& trans, uint32_t i) override;
    // The total of the kind on which a line placed next would be based.
    BalType DerivePreviousAmount(int16_t kind, bool zeroAfterDiscount) const override;
    BalType formTotal(int16_t kind) const override { return formTotals[size_t(kind)]; }
    BalType salesTotalAmount() const override { return salesTotal; }

    Totals grpTotals{};
    Totals grpSubTotals{};
    Totals formTotals{};
    Totals subTotals{};
    BalType prevAmount;
    BalType receivableQty;
    bool inGroup = false;
    bool afterSubtotal = false;
    bool prevTaxable = false;
    bool afterGroupEnd = false;
    bool afterDoubleSubtotal = false;
    bool prevWasDiscount = false;
    bool discAfterSubtotal = false;
    bool discAfterGroupEnd = false;
    bool discAfterDoubleSubtotal = false;
    bool prevWasPayment = false;
    bool prevWasTaxLine = false;
    bool subtotalClearPending = false;
    bool invertAmounts = false;
    BalType salesTotal;

private:
    void ClearTotals(uint16_t mask);
    void HandleGroupBegin();
    void HandleSubtotal(TransType& trans, uint32_t i);
    void HandleGroupEnd(TransType& trans, uint32_t i);
    void HandleNormalItem(TransType& trans, uint32_t i, int16_t type);
    void CalculatePercentItem(TransType& trans, uint32_t i, int16_t type);
    void HandleSaleItems(TransType& trans, uint32_t i);
    void HandleDiscount(TransType& trans, uint32_t i);
    void HandlePayment(TransType& trans, uint32_t i, int16_t kind);
    void CalcAmount(TransType& trans, uint32_t i);
    void HandleFlatRateDiscountTaxes(TransType& trans, uint32_t i);
    void HandlePercentDiscountTaxes(TransType& trans, uint32_t i);
    void UpdateRunningDiscounts(TransType& trans, uint32_t i, int16_t type);
    // Adds to the kind of formTotals and subTotals, and of the group scopes when asked and in a group.
    void addToScopes(int16_t kind, BalType amount, bool groups);
    // Adds to the kind of the two group scopes while in a group.
    void addToGroups(int16_t kind, BalType amount);
};

// The line's quantity; an empty quantity on a receivable line counts as one.
BalType ItemQuantity(const TransType& trans, uint32_t line);

// Registers the calculator as the one the transaction engine's tax figures use.
void InstallInvRecalc();
