#pragma once

// Spreadsheet formulas of report cells: for each computed cell, which other cells of the exported sheet it
// depends on and how, in terms of the report's output columns and visible rows. Only the spreadsheet
// destinations ask for them; they turn the lists into their own syntax. Main thread only.

#include "reports/engine/Report.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

enum FormulaOperator : int32_t {
    kFormulaNone = 0,
    kFormulaAdd = 1,
    kFormulaSubtract = 2,
    kFormulaGrowth = 3,
    kFormulaDivide = 4,
    kFormulaMultiply = 5,
    kFormulaRatio = 6,
    kFormulaMultiplyIfNumber = 7,
};

struct FormulaComponentType {
    int32_t column = 0; // output column
    int32_t row = 0;    // visible row
    FormulaOperator op = kFormulaNone;
    uint8_t sign = 0;
};

class ReportCellFormulaType {
public:
    void AddCell(int32_t column, int32_t row) { cells.push_back({column, row, kFormulaNone, 0}); }
    void RemoveCells() { cells.clear(); }
    int32_t CellCount() const { return int32_t(cells.size()); }
    // Sets the operator and sign of the last cell.
    void SetLast(FormulaOperator op, uint8_t sign) {
        if (!cells.empty()) {
            cells.back().op = op;
            cells.back().sign = sign;
        }
    }

    std::vector<FormulaComponentType> cells;
    int32_t operation = 0;
    bool oneRow = false;
    bool oneColumn = false;
    uint8_t sign = 0;
    bool pairwise = false;
    bool explicitRange = false;
};
using FormulaPtr = std::unique_ptr<ReportCellFormulaType>;

// The formulas of one transaction line, by output column (slot 0 and columns without one stay empty).
struct CTransFormula {
    int16_t count = 0;
    std::array<FormulaPtr, 256> formulas;
    void Put(int32_t column, FormulaPtr f);
};

// The output column of a column entry: shown data columns count from 1; -1 for a hidden column.
int32_t OutputColumn(const Report* r, int32_t col);
// The column entry of an output column of a transaction dictionary slot; -1 when it is not shown.
int32_t TransSlotColumn(const Report* r, uint16_t slot);

FormulaPtr GetSummaryColFormula(const Report* r, int32_t col, int32_t row);
FormulaPtr GetSummaryRowFormula(const Report* r, int32_t col, int32_t row);
FormulaPtr GetCashFlowForecastFormula(Report* r, int32_t outputColumn, int32_t row);

FormulaPtr SimpleTwoOperFormula(int32_t columnX, int32_t columnY, int32_t row, FormulaOperator op);
FormulaPtr RunningBalanceFormula(int32_t amountColumn, int32_t balanceColumn, int32_t row, bool total);
FormulaPtr CashFlowInflowFormula(int32_t row);
// The sum of a node's lines or of its children's totals above the total row.
FormulaPtr RowTransSummaryFormula(const Report* r, int32_t node, int32_t outputColumn, int32_t row,
                                  uint8_t sign, bool byClass);
FormulaPtr RunningBalanceTotalFormula(const Report* r, int32_t node, int32_t outputColumn, int32_t row,
                                      uint8_t sign);

FormulaPtr RowTransHistoryFormula(const Report* r, int32_t node, int32_t outputColumn, int32_t row);
FormulaPtr ColInvSummaryFormula(const Report* r, int32_t node, int32_t outputColumn, int32_t row);
FormulaPtr ColInvDetailTotalFormula(const Report* r, int32_t node, int32_t outputColumn, int32_t row);
// This cell over the same column's total row of the node's top-level ancestor.
FormulaPtr PercentTotalFormula(const Report* r, int32_t node, int32_t outputColumn, int32_t row);

// Transaction dictionary slots the line formulas use.
enum : uint16_t {
    kSlotQuantity = 55,
    kSlotRate = 56,
    kSlotDebit = 57,
    kSlotCredit = 58,
    kSlotAmount = 60,
    kSlotBalance = 64,
};
std::unique_ptr<CTransFormula> FillInTransFormulaLine(const Report* r, const TransFill& fill);
std::unique_ptr<CTransFormula> FillInTransFormulaFooter(const Report* r, const TransFill& fill);
std::unique_ptr<CTransFormula> FillInTransHistoryFormulaFooter(const Report* r, const TransFill& fill);
std::unique_ptr<CTransFormula> FillInInvFormulaLine(const Report* r, const TransFill& fill);
std::unique_ptr<CTransFormula> FillInInvFormulaFooter(const Report* r, const TransFill& fill);
std::unique_ptr<CTransFormula> FillInInvDetailFormulaFooter(const Report* r, const TransFill& fill);
std::unique_ptr<CTransFormula> FillInVehicleFormulaFooter(const Report* r, const TransFill& fill);
std::unique_ptr<CTransFormula> FillInTimeFormulaFooter(const Report* r, const TransFill& fill);
