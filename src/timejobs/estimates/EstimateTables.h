#pragma once

// The estimate form's line grid (object 420) and its footer: the row buffer the grid edits, the grid's
// table procedure over the estimate's lines (grid row r shows line r + 1) and the footer procedure that
// binds the customer message, the sales-tax item, the tax total and the three totals. The calculations
// are EstimateCalc's and EstimateGrid's; these procedures move values between the grid and the lines.

#include "core/values/BalType.h"
#include "forms/FormTypes.h"

#include <QString>

#include <array>
#include <cstdint>

class PeloraTable;
class TEditType;

// One row of the grid while it is edited.
struct EstimateTableRow {
    int16_t item = 0;
    int16_t clas = 0;
    BalType qnty = QuantityType();
    BalType unitPrice = DollarType();
    BalType apprUnitPrice = DollarType(); // the rate as shown
    BalType debit = DollarType();         // the line total
    BalType markup = DollarType();
    BalType nomTotal = DollarType(); // the cost total
    QString memo;
    bool isTaxable = false;
    QString other2;
    QString other3;
    std::array<QString, 5> custFieldData;
};

// The grid's table id and its resources ('MTBL' and 'TFTR' 420).
inline constexpr int16_t kEstimateGridID = 420;

// The footer's objects, in the footer resource's order.
namespace EstimateFooter {
inline constexpr int16_t kMessage = 1;
inline constexpr int16_t kTaxLabel = 2;
inline constexpr int16_t kTaxItem = 3;
inline constexpr int16_t kTaxRate = 4;
inline constexpr int16_t kTaxTotal = 5;
inline constexpr int16_t kCostTotal = 7;
inline constexpr int16_t kMarkupTotal = 9;
inline constexpr int16_t kTotal = 11;
} // namespace EstimateFooter

FormWord EstimateTableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q);
FormWord EstTblFooterProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q);
// Recalculates the estimate over the grid: every row and the footer's totals.
void EstimateRecalcShown(TEditType& edit, PeloraTable* table);
// Puts the item into the open row's item cell and takes it as leaving the cell would; false when no row
// of the lines is open or the item was refused.
bool EstimateTableTakeItem(TEditType& edit, PeloraTable* table, int16_t item);
// Writes the tax percentage into the footer's label.
void DrawTaxPercentString(TEditType& edit, PeloraTable* table);
