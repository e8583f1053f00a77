/*
 * Keeps one cursor, cursorRow and cursorColumn, that decides where texts land. Prepare() settles
 * formats and columns before drawing; each later stage then starts from the row where the one
 * before left the cursor. The Put methods for headers and titles move the cursor and call the
 * derived class's showHeaderLine(), which writes at that place.
 */
#include "reports/output/SpreadsheetExportDraw.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "reports/engine/Report.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int16_t kExportStrings = 12895;
constexpr int32_t kProgressFlags = 9;

int32_t shownDataColumns(const Report* r) {
    int32_t n = 0;
    for (size_t i = size_t(std::max(0, r->rowHeaders)); i < r->cols.size(); ++i)
        n += r->cols[i].shown ? 1 : 0;
    return n;
}
} // namespace

// Gives the number of columns before the data; SetFirstDataColumn() adds 1. A largest indent of 2
// with one row-header column gives 3, so the data starts in column 4.
int32_t SheetFirstDataColumn(Report* r) {
    int32_t indent = 0;
    for (const RowEntry& e : r->rows)
        indent = std::max<int32_t>(indent, e.indent);
    int32_t n = r->rowHeaders;
    if (IsTransReport(r))
        n = RenderCall(r, 13) == 0 ? 1 : 0;
    return indent + n;
}

bool CReportDrawSheet::Prepare() {
    Report* r = report();
    if (!r || r->bUnstable)
        return false;
    if (const ReportFormat* f = r->format()) {
        dateFormat = f->dateStyle;
        SetNumberFormat(uint16_t(f->numberFlags));
    }
    SetHasCashFlowReport(r->hReport && r->hReport->reportFamily == 9);
    // Must come before the data columns are set, since the width check there uses firstDataColumn.
    SetFirstDataColumn(SheetFirstDataColumn(r));
    summary = !IsTransReport(r);
    return SetTotalNumOfDataColumns(shownDataColumns(r));
}

void CReportDrawSheet::InitializeMainReport(int32_t lastRow) {
    DoWorking(std::max(1, lastRow), kProgressFlags, GetIndNSString(kExportStrings, 1));
    progress = true;
}

void CReportDrawSheet::InitializeColumnTitles() {
    cursorRow += 1;
    titleBaseRow = cursorRow;
    cursorColumn = firstDataColumn;
}

void CReportDrawSheet::FinishTwoTitles(int16_t titleRows) {
    cursorRow = titleBaseRow + std::max(titleRows - 1, 0);
}

// The flag says whether the progress display is still open. RepDoExcelReport() closes it when
// drawing ends before this call.
void CReportDrawSheet::FinishMainReport() {
    if (progress)
        EndWorking();
    progress = false;
}

// The requested range is ignored and the whole report goes out; with no rows the last row is -1.
int32_t CReportDrawSheet::GetRowRange(int32_t, int32_t, int32_t rowCount, int32_t* startRow) {
    *startRow = 0;
    lastRow_ = rowCount - 1;
    return rowCount - 1;
}

void CReportDrawSheet::GetColRange(int32_t, int32_t lastColumn, int32_t columnCount) {
    firstCol_ = 0;
    endCol_ = columnCount > 0 ? columnCount : lastColumn;
}

bool CReportDrawSheet::AfterSummaryRow(int32_t row, bool body) {
    if (body && (row & 1))
        return Percent(1);
    return true;
}

bool CReportDrawSheet::AfterTxRow(int32_t, int32_t row) {
    if (row & 1)
        return Percent(1);
    return true;
}

bool CReportDrawSheet::SetTotalNumOfDataColumns(int32_t count) {
    dataColumns = count < 2 ? 1 : count;
    // The number of the last column used: first data column 4 with three data columns gives 6.
    const int32_t total = dataColumns + firstDataColumn - 1;
    if (total <= columnLimit())
        return true;
    WarnMsg(GetIndNSString(kExportStrings, 3).arg(total).arg(firstDataColumn - 1).arg(dataColumns));
    return false;
}

// The cursor must already stand on the cell, since the message names it. The mark lasts until
// AfterColumnInRow(), so the underline calls can see it.
void CReportDrawSheet::WarnFormulaTooLong() {
    formulaTooLong = true;
    WarnMsg(GetIndNSString(kExportStrings, 5).arg(QStringLiteral("R%1C%2").arg(cursorRow).arg(cursorColumn)));
}

int32_t CReportDrawSheet::fontPoints(int32_t fontIndex) const {
    const Report* r = report();
    if (!r || fontIndex < 0 || size_t(fontIndex) >= r->fonts.size())
        return 0;
    return int32_t(std::fabs(r->fonts[size_t(fontIndex)].logFont.lfHeight));
}

void CReportDrawSheet::PutHeaderLine(const QString& text, int, int, int16_t, int32_t side, int32_t line,
                                     int32_t fontIndex) {
    // A null text leaves the cursor alone; an empty one moves it to the line but does not count in
    // headerRows.
    if (text.isNull())
        return;
    cursorRow = line;
    if (text.isEmpty())
        return;
    const bool last = side == 1 && line >= 1 && line <= 3;
    // At least column 2, so that a sheet of one column does not put this item over the one in
    // column 1.
    cursorColumn = last ? std::max(firstDataColumn + dataColumns - 1, 2) : 1;
    headerRows = std::max(headerRows, line);
    beforeHeaderItem(last);
    showHeaderLine(text, true, false, fontIndex);
}

void CReportDrawSheet::PutRowTitle(const QString& text, int16_t, int, int32_t indent, int32_t row,
                                   bool emphasised) {
    if (text.isEmpty())
        return;
    cursorColumn = indent + 1;
    cursorRow = bodyBaseRow + row;
    showHeaderLine(text, emphasised, false, 1);
}

void CReportDrawSheet::PutColumnTitle(const QString& text, int16_t, int, int32_t columnNumber,
                                      int16_t titleRow, int32_t) {
    if (text.isNull())
        return;
    // Set even for an empty title, because the SYLK AfterColumnTitle() sizes the column the cursor
    // stands on.
    cursorColumn = firstDataColumn + columnNumber - 1;
    cursorRow = titleBaseRow + titleRow;
    if (text.isEmpty())
        return;
    beforeColumnTitle();
    showHeaderLine(text, true, true, 0);
}

// The column is not set here: InitializeColumnTitles() gives the first, and AfterTwoTitlesColumn()
// moves on by each span.
void CReportDrawSheet::PutTwoTitlesText(const QString& text, int, int16_t, int16_t titleRow) {
    cursorRow = titleBaseRow + titleRow;
    if (!text.isEmpty())
        showHeaderLine(text, true, false, 0);
}
