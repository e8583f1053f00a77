#pragma once

// The Office Open XML destination: keeps the SYLK destination's sheet layout and hands every cell, width,
// height, font and style to the workbook writer, which writes the package when the drawing ends. Totals are
// A1 formulas with their value. Main thread only.

#include "reports/output/SpreadsheetExportDraw.h"

#include <QString>
#include <functional>
#include <memory>

class TFOpenXMLExport;

class CReportDrawOpenXML : public CReportDrawSheet {
public:
    CReportDrawOpenXML(Report* report, std::shared_ptr<TFOpenXMLExport> writer);
    ~CReportDrawOpenXML() override;

    bool InitializeHeader() override;
    void InitializeRowTitles(int16_t firstColumnWidth) override;
    void FinishMainReport() override;
    void AfterColumnTitle(int16_t width, bool numeric) override;
    void PutCheckCell(int16_t mark, int32_t columnNumber, int32_t row) override;
    void PutDataCell(const QString& text, int textFormat, int16_t fontIndex, CellDataType type,
                     int32_t columnNumber, int32_t row) override;
    void PutFormulaCell(ReportCellFormulaType* formula, const QString& text, int16_t width, int textFormat,
                        CellDataType type, int32_t columnNumber, int32_t row) override;
    void UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) override;
    void UnderlineCell(int32_t columnNumber, int32_t row) override;

    // The writer's end: a workbook that could not be opened (-986) is told to the user.
    void XMLExportDoneWithStatus(int status);
    void SetOpenXMLExport(std::shared_ptr<TFOpenXMLExport> writer) { writer_ = std::move(writer); }
    // Whether the package was written when the drawing ended.
    bool exported() const { return exported_; }

protected:
    int32_t columnLimit() const override { return 675; }
    void showHeaderLine(const QString& text, bool bold, bool underline, int32_t fontIndex) override;
    void beforeHeaderItem(bool lastColumn) override;
    void beforeColumnTitle() override;

private:
    void setFormatForType(CellDataType type);
    std::shared_ptr<TFOpenXMLExport> writer_;
    bool exported_ = false;
};

// Draws the report into the writer; on success the writer opens the workbook on a later turn and keeps the
// destination until then. False when nothing was exported.
bool RepDoOpenXMLReport(Report* report, std::shared_ptr<TFOpenXMLExport> writer);
// How the writer reports the end to its destination.
void ReportXMLExportDoneWithStatus(int status, CReportDrawOpenXML* destination);
// What the user is offered when no program on the computer opens the workbook written (its path): the
// report windows offer to save it elsewhere. Without it the user hears that the workbook was not opened.
std::function<void(const QString& workbook)>& WorkbookWithoutProgram();
