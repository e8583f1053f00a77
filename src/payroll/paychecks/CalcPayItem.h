#pragma once

// One payroll item of a paycheck being worked out (`CCalcPayItem`): its rate, hours or base quantity,
// limit, amount, year-to-date figures and wage base, how it computes its amount, and how it becomes
// paycheck lines or is read back from them. `CCalcList` keeps such items in order.

#include "core/values/BalType.h"
#include "payroll/items/PayItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPaidEmployee;
class EdListConnection;
class TEditType;
class TransType;

class CCalcPayItem : public CPayItem {
public:
    CCalcPayItem();

    // A new current item (nothing when it is the current one already): not from the employee record,
    // not entered by hand.
    void SetCurItem(int16_t item);
    // The same with the record index (2 leaves it as it is).
    void SetCurItem(int16_t item, int16_t index);
    void ClearCurItem();
    void SetDiskIndex(int16_t index);
    bool IsInEmpRecord() const { return diskIndex == 3; }
    bool MayWantEmpRecord() const { return diskIndex == 1; }
    bool DoNotCalculate() const { return doNotCalc; }
    void SetDoNotCalculate(bool on) { doNotCalc = on; }
    // The salary's rate is its amount.
    BalType Rate() const;
    void SetRate(BalType value);
    BalType CurrentYTD() const;

    // 0 for kinds outside 2-5; 1-6 by the payroll item's flags and the kind of the rate.
    int16_t CalculationMethod(EdListConnection* connection);
    bool IsGross(EdListConnection* connection);

    // Works out the amount (taxes: the wage base too); false when it cannot be figured.
    bool Calculate(EdListConnection* connection, CPaidEmployee& employee, bool& warn);
    void SetWageBase(EdListConnection* connection, CPaidEmployee& employee);

    // From line `index` of a stored paycheck.
    void SetupCalcItemFromTarg(const TransType& paycheck, int16_t index);
    // Appends the item's lines to the paycheck in the buffer; `lastLine` is the index of its last line.
    void AddTargetsForPayItem(TEditType& edit, int16_t& lastLine, int16_t clas, bool noAccounts);

    // The tax whose wage base the item takes (a bit of the payroll items' tax effects); 0 for none.
    int16_t TaxEffect() const;
    // The taxes through the tax table (kinds 6-10).
    bool CalculateFedTax(EdListConnection* connection, CPaidEmployee& employee, bool& warn);
    bool CalculateFICATax(CPaidEmployee& employee, int16_t effect, int32_t law, bool& warn);
    bool CalculateWHTax(CPaidEmployee& employee, int16_t effect, int32_t law, bool& warn);
    bool CalculateFUTATax(EdListConnection* connection, CPaidEmployee& employee, bool& warn);
    bool CalculateStateTax(CPaidEmployee& employee, bool& warn);
    bool CalculateSDI(EdListConnection* connection, CPaidEmployee& employee, bool& warn);
    bool CalculateSUI(EdListConnection* connection, CPaidEmployee& employee, bool& warn);
    bool CalculateLocalTax(CPaidEmployee& employee, bool& warn);

    BalType rate;
    BalType quantity;
    BalType limit;
    BalType amount;
    BalType ytdAmount;
    BalType ytdWageBase;
    BalType wageBase;
    int16_t diskIndex = 0;
    int16_t lineName = 0;
    int16_t lineClass = 0;
    int16_t lineItem = 0;
    bool doNotCalc = false;

private:
    bool calculateCustom(EdListConnection* connection, CPaidEmployee& employee);
};

// The items of a paycheck in insertion order; items it made itself (Add, Insert without an item) it owns.
class CCalcList {
public:
    using Cursor = size_t;

    CCalcPayItem* Add();
    CCalcPayItem* Add(CCalcPayItem* item);
    CCalcPayItem* Insert(int16_t n);
    CCalcPayItem* Insert(int16_t n, CCalcPayItem* item);
    CCalcPayItem* First(Cursor& cursor) const;
    CCalcPayItem* Next(Cursor& cursor) const;
    CCalcPayItem* Nth(int16_t n) const;
    int16_t Num() const { return int16_t(nodes_.size()); }
    void DelItem(CCalcPayItem* item);
    void Clear() { nodes_.clear(); }

    // For range walks.
    template <class F>
    void ForEach(F&& each) const {
        for (const Node& n : nodes_) {
            each(*n.item);
        }
    }

private:
    struct Node {
        CCalcPayItem* item = nullptr;
        std::unique_ptr<CCalcPayItem> owned;
    };
    CCalcPayItem* place(size_t at, std::unique_ptr<CCalcPayItem> owned, CCalcPayItem* item);
    std::vector<Node> nodes_;
};
