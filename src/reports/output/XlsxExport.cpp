/*
 * Draws a report into a workbook writer cell by cell and has the writer save the package when the
 * main report ends. RepDoOpenXMLReport drives it: it prepares the destination, draws the header
 * and then the body, and on success hands the destination to the writer, which reports back
 * through ReportXMLExportDoneWithStatus. From then on the two hold each other, the destination by
 * a shared pointer to the writer, until XMLExportDoneWithStatus drops that pointer. Cells go to
 * cursorRow and cursorColumn, so placeBodyCell comes before each body cell is written.
 */
#include "reports/output/XlsxExport.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "reports/engine/Report.h"
#include "reports/output/WorkbookPackage.h"

#include <cmath>

namespace {
constexpr int16_t kExportStrings = 12895;
constexpr int16_t kNotOpened = 7;

// Width units of 20 pixels, rounded up.
int32_t units(int32_t pixels) {
    // 20 pixels give 1 unit and 21 give 2, but 0 gives 0, so callers that need a visible column
    // raise the result themselves.
    return (pixels + 19) / 20;
}
} // namespace

CReportDrawOpenXML::CReportDrawOpenXML(Report* report, std::shared_ptr<TFOpenXMLExport> writer)
    : CReportDrawSheet(report), writer_(std::move(writer)) {}

CReportDrawOpenXML::~CReportDrawOpenXML() = default;

bool CReportDrawOpenXML::InitializeHeader() {
    writer_->prepareForExport();
    writer_->setITFFormat(numberFormat);
    if (const Report* r = report())
        for (const RptFont& f : r->fonts)
            writer_->addFont(f.logFont.lfFaceName, long(std::fabs(f.logFont.lfHeight)),
                             f.logFont.lfItalic != 0, f.logFont.lfWeight, f.logFont.lfUnderline != 0,
                             f.color);
    return true;
}

void CReportDrawOpenXML::InitializeRowTitles(int16_t firstColumnWidth) {
    cursorRow += 1;
    bodyBaseRow = cursorRow;
    int32_t d = 0;
    // With firstDataColumn 4, columns 1 and 2 get one unit each and column 3 takes the rest of the
    // title width: 200 pixels are 10 units, less the 2 already given, plus 6, so 14.
    if (firstDataColumn > 2) {
        writer_->putWidth(1, -1, 1, unsigned(firstDataColumn - 2));
        d = firstDataColumn - 2;
    }
    if (firstDataColumn > 1) {
        const int32_t n = units(firstColumnWidth) - d;
        const unsigned col = unsigned(firstDataColumn - 1);
        writer_->putWidth(unsigned(n > 0 ? n + 6 : 1), -1, col, col);
    }
}

void CReportDrawOpenXML::FinishMainReport() {
    QString error;
    // The package is written before the base class ends the report. exported_ keeps the result,
    // because RepDoOpenXMLReport must return false when the drawing succeeded but the writing did
    // not.
    exported_ = writer_->finishExportWithError(&error);
    if (!exported_)
        WarnMsg(kExportStrings, kNotOpened);
    CReportDrawSheet::FinishMainReport();
}

void CReportDrawOpenXML::AfterColumnTitle(int16_t width, bool) {
    const unsigned col = unsigned(std::max(cursorColumn, 1));
    writer_->putWidth(unsigned(std::max(units(width), 1)), -1, col, col);
}

void CReportDrawOpenXML::showHeaderLine(const QString& text, bool, bool underline, int32_t fontIndex) {
    // The height has to be set before the text, since the writer applies it when the row's first
    // cell arrives. Fonts of 10 points or less keep the default height, yet the row still counts
    // as sized.
    if (needsRowSize()) {
        const int32_t points = fontPoints(fontIndex);
        if (points > 10)
            writer_->setCustomRowHeightForFont(points);
        lastSizedRow = cursorRow;
    }
    writer_->showTheHeaderLineText(text, underline, fontIndex, cursorRow, cursorColumn);
}

void CReportDrawOpenXML::beforeHeaderItem(bool lastColumn) {
    if (lastColumn)
        writer_->setICellAlignment(2);
}

void CReportDrawOpenXML::beforeColumnTitle() {
    writer_->setICellAlignment(3);
}

// Marks other than 2 and 4 move the cursor but write no cell.
void CReportDrawOpenXML::PutCheckCell(int16_t mark, int32_t columnNumber, int32_t row) {
    placeBodyCell(columnNumber, row);
    if (mark == 2)
        writer_->putString(QString(QChar(0x221A)), cursorRow, cursorColumn);
    else if (mark == 4)
        writer_->putString(QStringLiteral("*"), cursorRow, cursorColumn);
}

// A type not named here leaves the writer's current number format alone.
void CReportDrawOpenXML::setFormatForType(CellDataType type) {
    if (type == kCellWhole || type == kCellText || type == kCellQuantity)
        writer_->setICurrentCellNumFmtId(0);
    else if (type == kCellPercent)
        writer_->setICurrentCellNumFmtId(TFOpenXMLExport::kPercentFormat);
}

void CReportDrawOpenXML::PutDataCell(const QString& text, int, int16_t, CellDataType type,
                                     int32_t columnNumber, int32_t row) {
    placeBodyCell(columnNumber, row);
    const SheetCellText cell = ClassifyCellText(text);
    if (cell.kind != SheetCellText::kNumber) {
        writer_->putString(cell.value, cursorRow, cursorColumn);
        return;
    }
    setFormatForType(type);
    QString value = cell.value;
    // A percent format shows the stored number times 100, so 12.5 is stored as 0.125000.
    if (type == kCellPercent)
        value = QString::asprintf("%f", cell.value.toDouble() / 100.0);
    writer_->putNumeric(value, cursorRow, cursorColumn);
}

void CReportDrawOpenXML::PutFormulaCell(ReportCellFormulaType* formula, const QString& text, int16_t,
                                        int textFormat, CellDataType type, int32_t columnNumber,
                                        int32_t row) {
    // A total without cells to add up is written as a plain value.
    if (!formula || formula->CellCount() == 0) {
        PutDataCell(text, textFormat, 0, type, columnNumber, row);
        return;
    }
    formulaTooLong = false;
    const std::optional<QString> composed =
        ComposeSheetFormula(*formula, formulaPlace(columnNumber, row, true));
    placeBodyCell(columnNumber, row);
    // When no formula could be composed the cell still gets its value, and the user is warned.
    if (!composed) {
        PutDataCell(text, textFormat, 0, type, columnNumber, row);
        WarnFormulaTooLong();
        return;
    }
    if (type == kCellWhole || type == kCellQuantity)
        writer_->setICurrentCellNumFmtId(0);
    else if (type == kCellPercent)
        writer_->setICurrentCellNumFmtId(TFOpenXMLExport::kPercentFormat);
    // The value goes with the formula, so a reader that does not recalculate still shows the total.
    const SheetCellText value = ClassifyCellText(text);
    // Stays empty when the text is not a number; the formula is written all the same.
    QString v;
    if (value.kind == SheetCellText::kNumber)
        v = type == kCellPercent ? QString::asprintf("%f", value.value.toDouble() / 100.0) : value.value;
    writer_->putFormula(*composed, v, cursorRow, cursorColumn);
}

void CReportDrawOpenXML::UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) {
    placeBodyCell(columnNumber, row);
    writer_->putUnderlineStyle(2, cursorRow, cursorColumn, 3);
}

void CReportDrawOpenXML::UnderlineCell(int32_t columnNumber, int32_t row) {
    placeBodyCell(columnNumber, row);
    writer_->putUnderlineStyle(1, cursorRow, cursorColumn, 2);
}

void CReportDrawOpenXML::XMLExportDoneWithStatus(int status) {
    if (progress) {
        EndWorking();
        progress = false;
    }
    if (status == -986) {
        const auto& offer = WorkbookWithoutProgram();
        if (offer && writer_ && writer_->targetURL().isLocalFile())
            offer(writer_->targetURL().toLocalFile());
        else
            WarnMsg(kExportStrings, kNotOpened);
    }
    // This may release the last reference to the writer, which owns this object, so it has to stay
    // the last statement.
    SetOpenXMLExport(nullptr);
}

std::function<void(const QString& workbook)>& WorkbookWithoutProgram() {
    // One offer for the whole program, empty until it is assigned through the returned reference.
    static std::function<void(const QString&)> offer;
    return offer;
}

void ReportXMLExportDoneWithStatus(int status, CReportDrawOpenXML* destination) {
    if (destination)
        destination->XMLExportDoneWithStatus(status);
}

bool RepDoOpenXMLReport(Report* report, std::shared_ptr<TFOpenXMLExport> writer) {
    if (!report || report->bUnstable || !writer)
        return false;
    auto draw = std::make_unique<CReportDrawOpenXML>(report, writer);
    if (!draw->Prepare())
        return false;
    // The report's own setting is put back whether or not the drawing succeeds.
    const bool wasXml = report->xmlOutput;
    report->xmlOutput = true; // amounts in machine form
    bool drawn = false;
    if (DrawReportHdr(report, draw.get()))
        drawn = DrawReport(report, draw.get()) && draw->exported();
    report->xmlOutput = wasXml;
    if (!drawn) {
        // No end will be reported for a failed export, so the progress display is closed here.
        if (draw->progress)
            EndWorking();
        return false;
    }
    // The writer keeps the destination until it has opened the workbook.
    writer->setICReportObject(std::move(draw));
    return true;
}
