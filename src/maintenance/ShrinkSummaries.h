#pragma once

// The monthly accumulators of a condense run: every posting line that condense removes is added to the
// sums of its month (per account, per sales-tax agency and item, per payroll item), and each month then
// becomes one general-journal summary that carries those sums, so that the balances stay as they were.

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TEditType;
class Target;
class TransType;
namespace store {
class TFCoreDataAccess;
}

class MonthlyTransArray {
public:
    // One sales-tax slot of one month: the agency (name) and the tax item, and their sum.
    struct VendorEntry {
        int16_t item = 0;
        int16_t name = 0;
        BalType amount = DollarType();
    };
    // The eight sums of a payroll item in a month: with an account (expense account, other account,
    // minor, major), then the same without one.
    using PayItemCell = std::array<BalType, 8>;

    // Months from the earliest date's month to the cut-off's (at least one), room for every account and
    // payroll item in use.
    bool prepare(DateType earliest, DateType cutOff, int32_t highestAccount, int32_t highestPayItem);
    // Adds one removed posting line dated `date`.
    void addLine(const Target& line, DateType date);

    int32_t lCount() const { return lCount_; }
    int32_t first() const { return first_; }
    int32_t range() const { return range_; }
    int32_t nextAvailVendor() const { return nextAvailVendor_; }
    int32_t vendorCount() const { return vendorCount_; }
    const BalType& accountSum(int32_t account, int32_t month) const;
    const VendorEntry& vendorEntry(int32_t slot, int32_t month) const;
    const PayItemCell& payItemCell(int32_t payItem, int32_t month) const;
    int32_t highestAccount() const { return highestAccount_; }
    int32_t highestPayItem() const { return highestPayItem_; }

    // The summary of month m as an edit buffer ready to record; its line count is the buffer's lines.
    std::unique_ptr<TEditType> summaryOf(store::TFCoreDataAccess& connection, int32_t m) const;

private:
    int32_t monthIndex(DateType date) const;
    void addVendorLine(const Target& line, int32_t m);
    // False when the line belongs with the account lines.
    bool addPayItemLine(const Target& line, int32_t m);
    void addAccountLine(const Target& line, int32_t m);
    void accountLines(store::TFCoreDataAccess& connection, TransType& t, int16_t& n, int32_t m) const;
    void payrollLines(TEditType& edit, int16_t& n, int32_t m) const;

    int32_t lCount_ = 0;
    int32_t first_ = 0;
    int32_t range_ = 1;
    int32_t highestAccount_ = 0;
    int32_t highestPayItem_ = 0;
    std::vector<BalType> array_;
    int32_t nextAvailVendor_ = 0;
    int32_t vendorCount_ = 20;
    std::vector<VendorEntry> vendorArray_;
    std::vector<PayItemCell> payItemArray_;
};

// Appends one payroll line to a summary and advances the line counter; nothing for an empty or zero
// amount.
void AddPayItemTarget(TEditType& edit, int16_t& n, const BalType& amount, int16_t payItem, int16_t account,
                      bool minor, bool major);
