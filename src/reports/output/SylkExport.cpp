/*
 * Writes the report as SYLK records, one to a line, gathered in out_ and passed to the device in
 * large pieces. RepDoExcelReport() prepares the layout, lets the report engine call the drawing
 * methods, and flushes what is left. Fonts and pictures are defined once in the header, and later
 * records refer to them by number, so the order of definitions matters. Some records also rely on
 * the cell position set by the record before them, so the order within a cell matters too.
 */
#include "reports/output/SylkExport.h"

#include "core/base/Progress.h"
#include "reports/engine/Report.h"

#include <QColor>

#include <charconv>
#include <cmath>

namespace {

// Reduces a colour to the channels that reach 128, testing combinations before single channels:
// (200, 30, 40) gives ";L11". With all three below 128 there is no field, as for an invalid
// colour.
QString colourField(const RptFont& font) {
    const QColor c = font.color;
    if (!c.isValid())
        return {};
    const bool r = c.red() >= 128, g = c.green() >= 128, b = c.blue() >= 128;
    if (r && g && b)
        return QStringLiteral(";L10");
    if (r && g)
        return QStringLiteral(";L14");
    if (r && b)
        return QStringLiteral(";L15");
    if (g && b)
        return QStringLiteral(";L41");
    if (r)
        return QStringLiteral(";L11");
    if (g)
        return QStringLiteral(";L18");
    if (b)
        return QStringLiteral(";L13");
    return {};
}

// Only an lfWeight of exactly 1 counts as bold. The letters belong to the font definition; F
// records use others, where B is a bottom border.
QString fontStyle(const MLogFont& lf) {
    QString s;
    const bool bold = lf.lfWeight == 1, italic = lf.lfItalic != 0, under = lf.lfUnderline != 0;
    if (!bold && !italic && !under)
        return s;
    s = QStringLiteral(";S");
    if (bold)
        s += QLatin1Char('B');
    if (italic)
        s += QLatin1Char('I');
    if (under)
        s += QLatin1Char('U');
    return s;
}

// Width in characters of a width in pixels, 7 pixels a character rounded up.
int32_t characters(int32_t pixels) {
    // 14 pixels give 20 / 7 = 2, and 15 give 21 / 7 = 3.
    return (pixels + 6) / 7;
}

} // namespace

// Builds a positive and a negative section; the ";" between them is doubled because a single one
// would end the record's field. 0x9 (parentheses, no decimals) gives "#,##0_);;(#,##0)". The "_)"
// leaves the width of a parenthesis, so that positive and negative digits line up. Parentheses win
// when the trailing minus is set as well.
QString SylkAmountPicture(uint16_t word) {
    if (word == 0)
        return QStringLiteral("#,##0.00;;-#,##0.00");
    const QString d = (word & 0x1) ? QString() : QStringLiteral(".00");
    const bool parens = word & 0x8, trailing = word & 0x4, red = word & 0x40;
    QString p = QStringLiteral("#,##0") + d;
    p += parens ? QStringLiteral("_);") : trailing ? QStringLiteral("_-;") : QStringLiteral(";");
    p += red ? QStringLiteral(";[Red]") : QStringLiteral(";");
    p += parens ? QStringLiteral("(") : trailing ? QString() : QStringLiteral("\\-");
    p += QStringLiteral("#,##0") + d;
    p += parens ? QStringLiteral(")") : trailing ? QStringLiteral("-") : QString();
    return p;
}

// A single ";" would end the field in the middle of the text.
QString SylkQuoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char(';'), QStringLiteral(";;"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The longest value, "-2147483648", takes eleven characters. to_chars writes no terminator, so the
// length comes from the end pointer.
CReportDrawExcel::Record& CReportDrawExcel::Record::operator<<(int32_t n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out_.append(digits, size_t(end - digits));
    return *this;
}

namespace {

// Appends the text as UTF-8, each ";" twice when asked; most texts are ASCII and go without a copy.
void appendUtf8(std::string& out, const QString& text, bool doubleSemicolons) {
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n && u[i] < 0x80; ++i) {
        out += char(u[i]);
        if (doubleSemicolons && u[i] == u';')
            out += ';';
    }
    if (i == n)
        return;
    // From the first non-ASCII character on, the rest is encoded in one go. Testing single bytes
    // for ";" is sound, since the bytes of a multi-byte UTF-8 character are all 0x80 or above.
    const QByteArray rest = text.mid(i).toUtf8();
    for (char c : rest) {
        out += c;
        if (doubleSemicolons && c == ';')
            out += ';';
    }
}

} // namespace

CReportDrawExcel::Record& CReportDrawExcel::Record::operator<<(const QString& text) {
    appendUtf8(out_, text, false);
    return *this;
}

CReportDrawExcel::Record& CReportDrawExcel::Record::quoted(const QString& text) {
    out_ += '"';
    appendUtf8(out_, text, true);
    out_ += '"';
    return *this;
}

void CReportDrawExcel::flushOut() {
    if (file_ && !out_.empty())
        file_->write(out_.data(), qint64(out_.size()));
    out_.clear();
}

// Ends the record begun in out_. Without a device the record is discarded, so out_ does not grow;
// otherwise it waits until 65536 bytes have gathered.
void CReportDrawExcel::writeLine() {
    if (!file_) {
        out_.clear();
        return;
    }
    out_ += '\n';
    if (out_.size() >= (size_t(1) << 16))
        flushOut();
}

void CReportDrawExcel::write(const QString& record) {
    if (record.isEmpty() || !file_)
        return;
    appendUtf8(out_, record, false);
    writeLine();
}

// Puts the cursor on the last header line that holds text, so the titles start one row below it.
bool CReportDrawExcel::InitializeHeader() {
    cursorRow = headerRows;
    write(QStringLiteral("P;P") + SylkAmountPicture(numberFormat));
    StoreFonts();
    write(QStringLiteral("F;P36;DF2G10;SM0;M260;N3 9"));
    // The sheet's bounds. With first data column 4 and three data columns, X is 6.
    write(QStringLiteral("B;Y%1;X%2").arg(lastRow() + 2).arg(firstDataColumn + dataColumns - 1));
    return true;
}

// Four fixed fonts come before the report's own, so report font i is number i + 5 in
// showHeaderLine() and UseFont(). Adding or removing one here breaks that offset. M is in
// twentieths of a point: a height of -12 gives 240.
void CReportDrawExcel::StoreFonts() {
    write(QStringLiteral("P;FVerdana;M200"));
    write(QStringLiteral("P;FVerdana;M200;SB"));
    write(QStringLiteral("P;FVerdana;M200;SI"));
    write(QStringLiteral("P;FVerdana;M200;SBI"));
    const Report* r = report();
    if (!r)
        return;
    for (const RptFont& font : r->fonts) {
        QString face = font.logFont.lfFaceName;
        face.replace(QLatin1Char(';'), QStringLiteral(";;"));
        write(QStringLiteral("P;E") + CleanSheetText(face, false) + QStringLiteral(";M") +
              QString::number(20 * int32_t(std::fabs(font.logFont.lfHeight))) + fontStyle(font.logFont) +
              colourField(font));
    }
}

// The row after the titles becomes row 0 of the body. Each indent column is one character wide,
// and the last title column takes the rest plus 16. With firstDataColumn 4 and 140 pixels, columns
// 1 and 2 get 1, and column 3 gets 20 - 2 + 16 = 34.
void CReportDrawExcel::InitializeRowTitles(int16_t firstColumnWidth) {
    cursorRow += 1;
    bodyBaseRow = cursorRow;
    int32_t d = 0;
    if (firstDataColumn > 2) {
        write(QStringLiteral("F;W1 %1 1").arg(firstDataColumn - 2));
        d = firstDataColumn - 2;
    }
    if (firstDataColumn >= 2) {
        const int32_t n = characters(firstColumnWidth) - d;
        write(QStringLiteral("F;W%1 %1 %2").arg(firstDataColumn - 1).arg(n > 0 ? n + 16 : 1));
    }
}

// Relies on PutColumnTitle() having left the cursor on this column. The width is at least 1.
void CReportDrawExcel::AfterColumnTitle(int16_t width, bool numeric) {
    const int32_t w = characters(width);
    write(QStringLiteral("F;W%1 %1 %2").arg(cursorColumn).arg(w > 0 ? w : 1));
    if (numeric)
        write(QStringLiteral("F;P14;C%1").arg(cursorColumn));
}

void CReportDrawExcel::showHeaderLine(const QString& text, bool bold, bool underline, int32_t fontIndex) {
    // A font above 10 points raises the row. Once that is written, later columns on the same row
    // do not write it again.
    if (needsRowSize()) {
        const int32_t points = fontPoints(fontIndex);
        if (points > 10) {
            write(QStringLiteral("F;M%1;R%2").arg(20 * points).arg(cursorRow));
            lastSizedRow = cursorRow;
        }
    }
    const QString letters = bold && underline ? QStringLiteral("DB")
                            : bold            ? QStringLiteral("D")
                            : underline       ? QStringLiteral("B")
                                              : QString();
    // This record sets the position as well as the style; the C record after it names no cell and
    // so must follow directly.
    write(
        QStringLiteral("F;S%1M%2;Y%3;X%4").arg(letters).arg(fontIndex + 5).arg(cursorRow).arg(cursorColumn));
    write(QStringLiteral("C;K") + SylkQuoted(CleanSheetText(text, false)));
}

// Marks other than 2 and 4 move the cursor but write nothing.
void CReportDrawExcel::PutCheckCell(int16_t mark, int32_t columnNumber, int32_t row) {
    placeBodyCell(columnNumber, row);
    const QString text = mark == 2 ? QStringLiteral("X") : mark == 4 ? QStringLiteral("*") : QString();
    if (!text.isEmpty())
        write(QStringLiteral("C;Y%1;X%2;K").arg(cursorRow).arg(cursorColumn) + SylkQuoted(text)); // rare
}

// Names only the column, so it must follow the record that set the row. A text cell that holds a
// number gets the whole-number picture, so that it is not shown in the sheet's default format.
void CReportDrawExcel::writeCellPicture(CellDataType type, bool passedAsNumber) {
    const char* picture =
        type == kCellPercent                                                                   ? "F;P14;X"
        : type == kCellWhole || type == kCellQuantity || (type == kCellText && passedAsNumber) ? "F;P1;X"
                                                                                               : nullptr;
    if (!picture)
        return;
    record() << picture << cursorColumn;
    writeLine();
}

void CReportDrawExcel::PutDataCell(const QString& text, int, int16_t, CellDataType type, int32_t columnNumber,
                                   int32_t row) {
    placeBodyCell(columnNumber, row);
    const SheetCellText cell = ClassifyCellText(text);
    if (cell.kind == SheetCellText::kEmpty)
        return; // an empty constant would read back as 0
    Record r = record() << "C;Y" << cursorRow << ";X" << cursorColumn << ";K";
    // Numbers go unquoted, and percentages as fractions: "12.5%" is written as 0.125 and shown as
    // a percentage through its picture.
    if (cell.kind == SheetCellText::kNumber)
        r << (type == kCellPercent ? PercentToFraction(cell.value) : cell.value);
    else
        r.quoted(cell.value);
    writeLine();
    writeCellPicture(type, cell.kind == SheetCellText::kNumber);
    UseFont(2);
}

// Falls back to the plain value when there is no formula or it is too long. In the second case the
// value goes first and the warning after it, and the mark stays set for shadeTooLong().
void CReportDrawExcel::PutFormulaCell(ReportCellFormulaType* formula, const QString& text, int16_t,
                                      int textFormat, CellDataType type, int32_t columnNumber, int32_t row) {
    if (!formula || formula->CellCount() == 0) {
        PutDataCell(text, textFormat, 0, type, columnNumber, row);
        return;
    }
    formulaTooLong = false;
    const std::optional<QString> composed =
        ComposeSheetFormula(*formula, formulaPlace(columnNumber, row, false));
    placeBodyCell(columnNumber, row);
    if (!composed) {
        PutDataCell(text, textFormat, 0, type, columnNumber, row);
        WarnFormulaTooLong();
        return;
    }
    QString record = QStringLiteral("C;Y%1;X%2").arg(cursorRow).arg(cursorColumn);
    // The value goes with the formula, so a reader that does not recalculate still shows it.
    const SheetCellText value = ClassifyCellText(text);
    // A value that is not a number is left out, and the formula goes alone. The "E" that opens the
    // formula field is already part of the composed text, as in
    // "C;Y16;X2;K60;EROUND(SUM(R[-3]C:R[-1]C),5)".
    if (value.kind == SheetCellText::kNumber)
        record +=
            QStringLiteral(";K") + (type == kCellPercent ? PercentToFraction(value.value) : value.value);
    write(record + QLatin1Char(';') + *composed);
    writeCellPicture(type, false);
    UseFont(2);
}

// Called after the underline record of the same cell, while the mark from PutFormulaCell() still
// stands.
void CReportDrawExcel::shadeTooLong() {
    if (!formulaTooLong)
        return;
    Record r = record() << "F;SSM0";
    place(r);
    writeLine();
}

void CReportDrawExcel::UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) {
    placeBodyCell(columnNumber, row);
    Record r = record() << "F;SDTBM8";
    place(r);
    writeLine();
    shadeTooLong();
}

void CReportDrawExcel::UnderlineCell(int32_t columnNumber, int32_t row) {
    placeBodyCell(columnNumber, row);
    // M7 is report font 2 in the numbering of UseFont(), and the grand total's M8 is font 3.
    Record r = record() << "F;SBM7";
    place(r);
    writeLine();
    shadeTooLong();
}

void CReportDrawExcel::UseFont(int16_t fontIndex) {
    Record r = record() << "F;SM" << int32_t(fontIndex + 5);
    place(r);
    writeLine();
}

// False means that nothing was drawn: no report, an unstable one, or one that Prepare() refused.
// The result is true even when DrawReportHdr() answers false and the body is skipped.
bool RepDoExcelReport(Report* report, QIODevice* file) {
    if (!report || report->bUnstable)
        return false;
    CReportDrawExcel draw(report, file);
    if (!draw.Prepare())
        return false;
    if (DrawReportHdr(report, &draw))
        DrawReport(report, &draw);
    // The caller's epilogue follows on the same file.
    draw.flushOut();
    // Still set when drawing ended before FinishMainReport(); the progress display would otherwise
    // stay open.
    if (draw.progress)
        EndWorking();
    return true;
}
