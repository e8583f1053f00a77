#pragma once

// The arithmetic of an estimate's lines without a window: each line is priced at cost (rate x quantity,
// the cost total in nomTotal) and at what the customer pays (the line total in amount), the difference
// being the markup, an amount or a percentage of the cost. Also the defaults a line takes from its item,
// the expansion and rescaling of groups, and the whole estimate's recalculation. Line L is grid row L - 1.
//
// Signs: quantities, cost totals and line totals of a charging line are stored negative (credits) and
// the grid shows them negated; rates and markups are stored as entered. An empty quantity counts as one
// unit (-1). The source line holds the totals with the opposite sign.

#include "core/values/BalType.h"

#include <QString>

#include <array>
#include <cstdint>

class TEditType;
class TransType;
class Target;
namespace store {
class TFCoreDataAccess;
}

// The estimate grid's columns.
namespace EstimateColumn {
inline constexpr int16_t kItem = 0;
inline constexpr int16_t kMemo = 1;
inline constexpr int16_t kClass = 7;
inline constexpr int16_t kQuantity = 9;
inline constexpr int16_t kRate = 11;
inline constexpr int16_t kCost = 12;
inline constexpr int16_t kMarkup = 13;
inline constexpr int16_t kTotal = 14;
inline constexpr int16_t kTaxable = 15;
inline constexpr int16_t kCount = 16;
} // namespace EstimateColumn

// What the calculations ask of the grid; without one (nullptr) the markup column shows and nothing is
// redrawn.
class EstimateGridView {
public:
    virtual ~EstimateGridView() = default;
    // Without the markup column markup is not used: it stays empty and the line total is the cost total.
    virtual bool markupShown() const { return true; }
    virtual void redraw(int16_t line) {}
    // Lines were inserted or deleted: the window gives its objects the transaction again.
    virtual void linesChanged() {}
    // The custom fields of the row being edited when it shows the line; nullptr otherwise.
    virtual std::array<QString, 5>* rowCustomFields(int16_t line) { return nullptr; }
};

// The markup that turns cost into price, as a percentage; empty money when either is zero, empty or a
// percentage. An unrepresentable result warns (1501/41) and gives 0 %.
BalType CalculateMarkup(BalType price, BalType cost);
// The line total from the line's cost total, markup, rate and quantity, rounded to money.
BalType EstimateCalcDebit(const Target& line);
// The markup that turns the cost total into the typed line total. False (markup reset, 1501/41) when it
// cannot be represented or reaches 100,000,000.00.
bool RecomputeMarkup(BalType& markup, BalType cost, BalType total);

// Recomputes line L's cost total and line total from its rate, quantity and markup, with the signs of
// discount and sales-tax lines, and marks it an estimate line.
void EstimateUpdateCalcFields(TEditType& edit, int16_t line, EstimateGridView* grid = nullptr);

// The item chosen on line L (the line still holds the old one): a group's old block goes, the line takes
// the item's defaults, a new group expands into its members and end marker. False when the old block
// could not be removed (the line keeps its old item).
bool EstimateNewItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t item,
                     EstimateGridView* grid = nullptr);
// The quantity of line L left; for a group header the members are rescaled by new / old. The line still
// holds the old quantity.
void EstimateQuantityChanged(TEditType& edit, int16_t line, BalType quantity,
                             EstimateGridView* grid = nullptr);
// The line total of line L was typed: the markup (or the rate) follows from it.
void EstimateTotalTyped(TEditType& edit, int16_t line, BalType total, EstimateGridView* grid = nullptr);
// The user left `column` of line L with what the line holds (the item, quantity and total through the
// three entries above); then the whole estimate is recalculated.
void EstimateExitTableField(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line,
                            int16_t column, EstimateGridView* grid = nullptr);

// Recalculates every line, the groups and subtotals, the sales tax and the source line's totals.
void RecalcEstimate(TEditType& edit, EstimateGridView* grid = nullptr);

// 1 for a line that is no group header; for a header the lines of its group with header and end marker.
int16_t EstimateNumItemLines(const TransType& trans, int16_t line);
// The group item whose group line L lies in; 0 when it lies in none.
int16_t EstimateAlreadyInGroup(const TransType& trans, int16_t line);

// Magnitudes of 100,000,000.00 and more (or in error) do not fit a line.
bool EstimateAmountTooLarge(BalType amount);
