#pragma once

// The SYLK destination: writes a built report as a SYLK worksheet, one record a line, with the report's
// amount picture, its fonts, column widths, row heights, header and title texts, body cells as constants
// and totals as relative R1C1 formulas with their value. Records are UTF-8. Main thread only.

#include "reports/output/SpreadsheetExportDraw.h"

#include <QIODevice>
#include <QString>

#include <string>

class CReportDrawExcel : public CReportDrawSheet {
public:
    CReportDrawExcel(Report* report, QIODevice* file) : CReportDrawSheet(report), file_(file) {}
    ~CReportDrawExcel() override { flushOut(); }
    CReportDrawExcel(const CReportDrawExcel&) = delete;
    CReportDrawExcel& operator=(const CReportDrawExcel&) = delete;

    bool InitializeHeader() override;
    void InitializeRowTitles(int16_t firstColumnWidth) override;
    void AfterColumnTitle(int16_t width, bool numeric) override;
    void PutCheckCell(int16_t mark, int32_t columnNumber, int32_t row) override;
    void PutDataCell(const QString& text, int textFormat, int16_t fontIndex, CellDataType type,
                     int32_t columnNumber, int32_t row) override;
    void PutFormulaCell(ReportCellFormulaType* formula, const QString& text, int16_t width, int textFormat,
                        CellDataType type, int32_t columnNumber, int32_t row) override;
    void UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) override;
    void UnderlineCell(int32_t columnNumber, int32_t row) override;
    void UseFont(int16_t fontIndex) override;
    void StoreFonts();
    // Writes the records made so far to the file.
    void flushOut();

protected:
    int32_t columnLimit() const override { return 256; }
    void showHeaderLine(const QString& text, bool bold, bool underline, int32_t fontIndex) override;

private:
    // One record in the making, built at the end of the pending output; body cells are many, so their
    // records are built without temporaries.
    class Record {
    public:
        explicit Record(std::string& out) : out_(out) {}
        Record& operator<<(const char* text) {
            out_ += text;
            return *this;
        }
        Record& operator<<(int32_t n);
        // As UTF-8.
        Record& operator<<(const QString& text);
        // A text constant: in double quotes, each ";" doubled.
        Record& quoted(const QString& text);

    private:
        std::string& out_;
    };
    Record record() { return Record(out_); }
    void write(const QString& record);
    // Ends the record built last.
    void writeLine();
    // "Y<row>;X<column>" of the cursor.
    Record& place(Record& r) { return r << ";Y" << cursorRow << ";X" << cursorColumn; }
    void writeCellPicture(CellDataType type, bool passedAsNumber);
    void shadeTooLong();

    QIODevice* file_;
    // Records wait here and go to the file in large writes.
    std::string out_;
};

// Exports the report into the open file (after the caller's preamble); false when the report was not
// exported (unstable, or too many columns).
bool RepDoExcelReport(Report* report, QIODevice* file);

// The report's amount picture for a number-format word; each ";" of the picture doubled.
QString SylkAmountPicture(uint16_t word);
// A SYLK text constant: in double quotes, each ";" doubled.
QString SylkQuoted(const QString& text);
