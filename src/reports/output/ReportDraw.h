#pragma once

// The one output interface of a built report. Every destination (the screen, the spreadsheet files, the
// XML reply) derives from CReportDraw; the two drivers DrawReportHdr and DrawReport walk the built
// spreadsheet and call it in a fixed order, and a destination only reacts to the calls. Main thread only.

#include "reports/engine/ReportFormulas.h"
#include "reports/output/ReportLayout.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The type of a data or formula cell.
enum CellDataType : int32_t {
    kCellAmount = 1,
    kCellWhole = 2,
    kCellDate = 3,
    kCellDateTime = 4,
    kCellText = 5,
    kCellPercent = 6,
    kCellQuantity = 7,
    kCellHours = 8,
};

// Text-format words the drivers pass.
inline constexpr int32_t kTextLeft = 0x828;
inline constexpr int32_t kTextCentre = 0x829;
inline constexpr int32_t kTextRight = 0x82A;
inline constexpr int32_t kTextLeftUnclipped = 0x928;
inline constexpr int32_t kTextRightUnclipped = 0x92A;

// One cell of a transaction line as the engine gives it; a line is indexed by dictionary column id.
struct TransCell {
    uint8_t kind = 0; // 0 none; 1 date, 2, 3, 6, 12 amounts, 4, 5, 10 numbers, 7 date and time, 8, 9 marks
    BalType bal;
    DateType date;
    int64_t time = 0; // kind 7: seconds since 1970
    int32_t number = 0;
    QString text;
};
struct TransLine {
    std::vector<TransCell> cells; // by dictionary column id
    int16_t font = -1;            // the line's own font index, -1 none
    const TransCell* cell(uint16_t id) const { return id < cells.size() ? &cells[id] : nullptr; }
};

class CReportDraw;
// What the drawing pass passes (as a) with the engine's row messages 2, 4, 5, 14 and 15, and what the
// engine answers in it: the row's cells (kept by the engine until the next request) or its formulas.
struct RenderRowRequest {
    TransFill* fill = nullptr;
    CReportDraw* draw = nullptr;
    std::vector<CellType>* cells = nullptr; // message 4: the report's cells
    const TransLine* line = nullptr;
    std::unique_ptr<CTransFormula> formulas;
};

// Set while a spreadsheet destination draws: the screen does not repaint then.
extern bool gExportingToExcel;

class CReportDraw {
public:
    explicit CReportDraw(Report* report) : report_(report) {}
    virtual ~CReportDraw() = default;
    CReportDraw(const CReportDraw&) = delete;
    CReportDraw& operator=(const CReportDraw&) = delete;

    Report* report() const { return report_; }

    // 0 the screen, 1 a spreadsheet file, 2 the XML reply.
    virtual int Destination() = 0;
    virtual void InitializeReport() {}
    virtual bool InitializeHeader() { return true; }
    virtual void InitializeMainReport(int32_t lastRow) {}
    virtual void InitializeColumnTitles() {}
    virtual void InitializeRowTitles(int16_t firstColumnWidth) {}
    virtual void InitializeTwoTitles() {}
    virtual void InitializeSummaryBody() {}
    virtual void InitializeTransBody() {}
    virtual void FinishHeader() {}
    virtual void FinishColumnTitles(int16_t titleRows) {}
    virtual void FinishTwoTitles(int16_t titleRows) {}
    virtual void FinishRowTitles() {}
    virtual void FinishSummaryBody(int32_t lastRow) {}
    virtual void FinishTransBody(int32_t lastRow) {}
    virtual void FinishMainReport() {}
    virtual bool NeedsFormula() { return false; }
    virtual bool NeedsFormulaForCashFlowForecast(int32_t column) { return false; }
    virtual int32_t GetRowRange(int32_t firstRow, int32_t lastRow, int32_t rowCount, int32_t* startRow) {
        *startRow = firstRow;
        lastRow_ = std::min(lastRow, rowCount - 1);
        return lastRow_;
    }
    virtual void GetColRange(int32_t firstColumn, int32_t lastColumn, int32_t columnCount) {
        firstCol_ = firstColumn;
        endCol_ = lastColumn;
    }
    virtual uint16_t GetNumFormat() { return numFormat_; }
    virtual void SetNumFormat(uint16_t f) { numFormat_ = f; }
    virtual void PreColumnTitles(int32_t column, int32_t titleRow, bool* hasText) {}
    virtual void PostColumnTitles(int32_t column, int32_t titleRow) {}
    virtual int16_t GetSortIndicatorWidth() { return 0; }
    virtual bool PrepareSummaryRowTitle(int32_t row) { return true; }
    virtual bool PrepareSummaryRow(int32_t row, int16_t rowHeight) { return true; }
    virtual void PrepareTransLineRow(int32_t row, int32_t entry, int16_t fontIndex) {}
    virtual void PrepareBegBalTransRow(int32_t row) {}
    virtual void PrepareEndBalTransRow(int32_t row, int16_t fontIndex) {}
    virtual bool PrepareTransRow(int32_t row, int32_t entry, int32_t* lineIndex) { return true; }
    virtual void AfterTwoTitlesColumn(int16_t span) {}
    virtual void AfterColumnTitle(int16_t width, bool numeric) {}
    virtual void AfterColumnInRow(int32_t column) {}
    virtual bool BeforeColumnInRow(int32_t column, int32_t row) { return true; }
    virtual bool AfterSummaryRow(int32_t row, bool body) { return true; }
    virtual void AddBlankRow() {}
    virtual bool AfterTxRow(int32_t entry, int32_t row) { return true; }
    virtual void AfterTranslineColumnInRow(int32_t column, int32_t row) {}
    virtual void FormatSmryNumberCell(int32_t row, int32_t column, int16_t fontIndex) {}
    virtual void FormatGrandTotalRow(int32_t row) {}
    virtual void AfterTransDataCell(int16_t fontIndex) {}
    virtual void AfterTransTotalTitle() {}
    virtual void BeforeTwoTitlesText(int16_t span) { twoTitlesWork_ = 0; }
    virtual void BeforeTwoTitlesTextSpecialized(bool shown, int width) {}
    virtual void BeforeColumnTitleSpecialized() {}
    virtual void BeforeTransTotalTitle(const QString& label, int32_t entry) {}
    virtual void BeforeTranslineCell(int32_t column, int32_t entry) {}
    virtual void FixFirstTotalStartsAt(bool) {}
    virtual void SetFirstDataColumn(int32_t) {}
    virtual bool SetTotalNumOfDataColumns(int32_t) { return true; }
    virtual void SetHasCashFlowReport(bool) {}
    virtual void PutHeaderLine(const QString& text, int alignment, int lineHeight, int16_t placement,
                               int32_t side, int32_t line, int32_t fontIndex) = 0;
    virtual void PutRowTitle(const QString& text, int16_t width, int textFormat, int32_t indent, int32_t row,
                             bool emphasised) = 0;
    virtual void PutColumnTitle(const QString& text, int16_t width, int textFormat, int32_t columnNumber,
                                int16_t titleRow, int32_t column) = 0;
    virtual void PutTwoTitlesText(const QString& text, int textFormat, int16_t clipMode,
                                  int16_t titleRow) = 0;
    virtual void PutCheckCell(int16_t mark, int32_t columnNumber, int32_t row) = 0;
    virtual void PutDataCell(const QString& text, int textFormat, int16_t fontIndex, CellDataType type,
                             int32_t columnNumber, int32_t row) = 0;
    virtual void PutFormulaCell(ReportCellFormulaType* formula, const QString& text, int16_t width,
                                int textFormat, CellDataType type, int32_t columnNumber, int32_t row) {}
    virtual void SelectSummaryCell(int32_t column, int32_t row) {}
    virtual void UnderlineColumnTitle(int32_t columnNumber, int32_t titleRows) {}
    virtual void UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) = 0;
    virtual void UnderlineTwoTitles(int16_t titleRows) {}
    virtual void UnderlineCell(int32_t columnNumber, int32_t row) = 0;
    virtual void UseFont(int16_t fontIndex) {}
    virtual void SetTheRedFlag(bool negative) {}
    virtual void SetNumberFormat(uint16_t) {}

    int32_t firstCol() const { return firstCol_; }
    int32_t endCol() const { return endCol_; }
    int32_t lastRow() const { return lastRow_; }

    int16_t dateFormat = 0;
    bool summary = false;
    bool progress = false;

protected:
    Report* report_ = nullptr;
    int32_t firstCol_ = 0;
    int32_t endCol_ = 0;
    int32_t lastRow_ = 0;
    int32_t twoTitlesWork_ = 0;
    uint16_t numFormat_ = 0;
};

bool DrawReportHdr(Report* r, CReportDraw* draw);
bool DrawReport(Report* r, CReportDraw* draw);
