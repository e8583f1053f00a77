#pragma once

// The sheet layout both spreadsheet destinations keep: header lines in rows 1-3, then the two-row titles and
// the column titles, then one row per visible report row; the row titles in the first columns, indented by
// one narrow column per level, the data columns after them. The SYLK and workbook destinations derive from
// it and only write what it places. Main thread only.

#include "reports/output/ReportDraw.h"
#include "reports/output/SpreadsheetExportCells.h"

#include <QString>

#include <cstdint>

class CReportDrawSheet : public CReportDraw {
public:
    explicit CReportDrawSheet(Report* report) : CReportDraw(report) {}

    int Destination() override { return 1; }
    void InitializeMainReport(int32_t lastRow) override;
    void InitializeColumnTitles() override;
    void InitializeTwoTitles() override { InitializeColumnTitles(); }
    void FinishColumnTitles(int16_t titleRows) override { cursorRow = titleBaseRow + titleRows - 1; }
    void FinishTwoTitles(int16_t titleRows) override;
    void FinishMainReport() override;
    bool NeedsFormula() override { return true; }
    bool NeedsFormulaForCashFlowForecast(int32_t column) override {
        return hasCashFlow && (column == 4 || column == 5);
    }
    int32_t GetRowRange(int32_t firstRow, int32_t lastRow, int32_t rowCount, int32_t* startRow) override;
    void GetColRange(int32_t firstColumn, int32_t lastColumn, int32_t columnCount) override;
    void AfterTwoTitlesColumn(int16_t span) override { cursorColumn += span; }
    void AfterColumnInRow(int32_t) override { formulaTooLong = false; }
    bool AfterSummaryRow(int32_t row, bool body) override;
    bool AfterTxRow(int32_t entry, int32_t row) override;
    void SetFirstDataColumn(int32_t column) override {
        firstDataColumn = column + 1;
        cursorColumn = 0;
    }
    bool SetTotalNumOfDataColumns(int32_t count) override;
    void SetHasCashFlowReport(bool flag) override { hasCashFlow = flag; }
    void SetNumberFormat(uint16_t word) override {
        numberFormat = word;
        SetNumFormat(uint16_t(word & ~0x4));
    }

    void PutHeaderLine(const QString& text, int alignment, int lineHeight, int16_t placement, int32_t side,
                       int32_t line, int32_t fontIndex) override;
    void PutRowTitle(const QString& text, int16_t width, int textFormat, int32_t indent, int32_t row,
                     bool emphasised) override;
    void PutColumnTitle(const QString& text, int16_t width, int textFormat, int32_t columnNumber,
                        int16_t titleRow, int32_t column) override;
    void PutTwoTitlesText(const QString& text, int textFormat, int16_t clipMode, int16_t titleRow) override;

    // Shows warning 12895/5 naming the cursor's cell, and marks the cell for a shaded underline.
    virtual void WarnFormulaTooLong();

    // Sets up a destination for the report as both exports do; false when the report cannot be exported
    // (unstable, or too many columns).
    bool Prepare();

    int32_t cursorRow = 0;
    int32_t cursorColumn = 0;
    int32_t headerRows = 0;
    int32_t firstDataColumn = 0;
    int32_t bodyBaseRow = 0;
    int32_t dataColumns = 0;
    int32_t titleBaseRow = 0;
    uint16_t numberFormat = 0;
    bool hasCashFlow = false;
    bool formulaTooLong = false;
    int32_t lastSizedRow = -1;

protected:
    // The widest sheet the format holds, in columns.
    virtual int32_t columnLimit() const = 0;
    // The header, title or row-title text at the cursor.
    virtual void showHeaderLine(const QString& text, bool bold, bool underline, int32_t fontIndex) = 0;
    // Before a header item is shown: whether it goes to the last column (dates and times).
    virtual void beforeHeaderItem(bool lastColumn) {}
    virtual void beforeColumnTitle() {}

    void placeBodyCell(int32_t columnNumber, int32_t row) {
        cursorColumn = firstDataColumn + columnNumber - 1;
        cursorRow = bodyBaseRow + row;
    }
    // The whole point size of a report font, 0 when the report has none of that index.
    int32_t fontPoints(int32_t fontIndex) const;
    // Whether the row at the cursor needs a height check for its font (a new row, or column 1).
    bool needsRowSize() const { return cursorColumn == 1 || cursorRow != lastSizedRow; }
    SheetFormulaPlace formulaPlace(int32_t columnNumber, int32_t row, bool a1) const {
        return {bodyBaseRow, firstDataColumn, bodyBaseRow + row, firstDataColumn + columnNumber - 1, a1};
    }
};

// The first data column a report is exported with: its largest row indent plus its row-header columns.
int32_t SheetFirstDataColumn(Report* r);
