#pragma once

// Questions about payroll items: one current item (`CPayItem`: kind, accounts, agency, state, whether the
// employee pays it, whether two items accrue to the same liability), walks over the payroll items list
// (`CPayItemList`, `CPayItemListIterator`), and a paycheck's lines sorted into its seven totals
// (`CPaycheck`). Item 0 gives the neutral answer of each question; without a payroll items list every
// item reads as item 0.

#include "core/values/BalType.h"
#include "records/ListRecords.h"

#include <QString>

#include <cstdint>

class EdListConnection;
class TEditType;

class CPayItem {
public:
    CPayItem() = default;
    explicit CPayItem(int16_t item) : cur_(item) {}

    // The copy stays loaded only when the item is the same non-zero item as before.
    void SetCurItem(int16_t item);
    int16_t CurItem() const { return cur_; }
    bool Valid() const { return cur_ != 0; }
    // Reads the current item's record from the store into the copy, once.
    void EnsureMemMatchesDisk(EdListConnection* connection);

    // The kind; -1 for item 0.
    int16_t Get() const { return Get(cur_); }
    static int16_t Get(int16_t item);
    int16_t SpecialCode() const { return SpecialCode(cur_); }
    static int16_t SpecialCode(int16_t item);
    int16_t GetExpenseAccnt() const;
    int16_t GetLiabilityAccnt() const;
    static int16_t GetTaxAuthority(int16_t item);
    bool AffectsGross() const;
    bool IsBasedOnQty() const;
    bool IsLocalTax() const;
    // The locality of a local tax; 1 (none) for every other kind.
    int16_t GetLocality() const;
    bool IsEmployeeItem() const;
    int16_t GetSubLevel() const;
    QString GetName() const;

    // From the copy read from the store.
    bool HasFUTA_credit(EdListConnection* connection);
    BalType GetAmount(EdListConnection* connection);
    // A state unemployment item's wage limit comes from the tax table.
    BalType GetLimit(EdListConnection* connection);
    bool AffectsTax(EdListConnection* connection, int16_t mask);

    // The item's state; a local tax without one takes its locality's jurisdiction from the tax table.
    static int16_t GetState(int16_t item);
    static bool IsSameLiability(int16_t a, int16_t b);
    // Whether the item accrues to a liability account; false when flag is set.
    bool IsLiabilityItem(bool flag) const;

private:
    int16_t cur_ = 0;
    PayItemType copy_;
    bool loaded_ = false;
};

// The walk over the payroll items in the list's display order; 0 past the end.
class CPayItemListIterator {
public:
    int16_t First();
    int16_t Next();

private:
    int32_t position_ = 0;
};

class CPayItemList {
public:
    // Whether some item names the vendor as its agency.
    static bool VendorNameInUse(int16_t vendor);
    // Moves every item of the old agency to the new one (two vendors merged); false when a write fails.
    static bool ChangeVendorName(EdListConnection* connection, int16_t from, int16_t to);
};

// A paycheck's seven totals, in the order the transaction keeps them (`payTotals`).
class CPaycheck {
public:
    enum Total { kAdditions, kCoContrib, kCoTaxes, kDeductions, kEarnings, kEeTaxes, kHours, kTotals };

    CPaycheck() { ZeroAllData(); }
    void ZeroAllData();
    // Adds the lines 1 to n of the paycheck to the totals (which are not cleared first).
    void CalculateAllData(const TEditType& edit);

    BalType GetAdditions(const TEditType& edit) { return total(edit, kAdditions); }
    BalType GetCoContrib(const TEditType& edit) { return total(edit, kCoContrib); }
    BalType GetCoTaxes(const TEditType& edit) { return total(edit, kCoTaxes); }
    BalType GetDeductions(const TEditType& edit) { return total(edit, kDeductions); }
    BalType GetEarnings(const TEditType& edit) { return total(edit, kEarnings); }
    BalType GetEeTaxes(const TEditType& edit) { return total(edit, kEeTaxes); }
    BalType GetHours(const TEditType& edit) { return total(edit, kHours); }
    const std::array<BalType, kTotals>& totals() const { return totals_; }

private:
    BalType total(const TEditType& edit, Total t);

    std::array<BalType, kTotals> totals_{};
    bool valid_ = false;
};

// The paycheck's seven totals into the transaction being edited.
void TFPCalculatePaycheckSummary(TEditType& edit);
bool VendorNameUsedInPayItem(int16_t vendor);
bool ChangeVendorNameInPayItem(EdListConnection* connection, int16_t from, int16_t to);
// The payroll item of special code 1 to 11; 0 when none.
int16_t FindSpecialPayItem(int16_t code);
// The salary item (special code 7), filled into new time activities.
int16_t DefaultWagePayrollItem();
// The wage limit the tax table gives a state's unemployment (kind 9) or disability (kind 8) tax, for the
// employee's or the company's share; false when the table has none.
bool GetPayItemLimitFromTable(int16_t kind, int16_t state, bool employeePaid, BalType* limit);
