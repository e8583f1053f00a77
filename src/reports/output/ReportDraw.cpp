/*
 * Walks a built report and feeds it piece by piece to a CReportDraw, which decides what each call
 * means on its destination. DrawReportHdr sends the header lines, while DrawReport fixes the row
 * and column range, then sends group titles, column titles and one of two bodies. The summary body
 * takes its values from FindBalVal; the transaction body asks the engine for each row's cells
 * through RenderCall, with a TransFill saying which row is meant. The destination holds the range
 * that the title and body code reads back through firstCol(), endCol() and lastRow(), so
 * GetRowRange and GetColRange must run before them.
 */
#include "reports/output/ReportDraw.h"

#include "core/base/Progress.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "prefs/Prefs.h"
#include "reports/engine/ReportStrings.h"

#include <algorithm>

// Raised by DrawReport for destination 1 and lowered when that pass ends. While it is up,
// DrawReport calls for other destinations return at once without drawing.
bool gExportingToExcel = false;

namespace {

constexpr int16_t kNumberRed = 0x40;
constexpr int16_t kNumberHideZero = 0x80;
constexpr int16_t kNumberThousands = 0x2;

QString Text(const Report* r, StringBucketStrID id) {
    const StringBucket* s = r->strings();
    return s ? s->GetNSString(id) : QString();
}

// A report without a format gets one shared default-constructed format, so callers can read flags
// and texts without a null check.
const ReportFormat& Format(const Report* r) {
    static const ReportFormat none;
    return r->format() ? *r->format() : none;
}

bool Hours(const Report* r) {
    return Format(r).flags[ReportFormat::kHoursAmounts];
}

bool PercentKind(int32_t kind) {
    return kind == kEntryPercent || kind == kEntryPctChange || kind == kEntryPctOfTotal;
}

// Percent is tested before quantity, so a value that answers yes to both is typed as a percentage.
CellDataType ValueType(BalType v) {
    if (v.IsPercent())
        return kCellPercent;
    return v.IsQty() ? kCellQuantity : kCellAmount;
}

// Tries the report's own text, then the default report format in the preferences, then the company
// name kept there. The last two steps are skipped when there are no preferences, which can leave
// the name empty. The result is cut to 59 characters.
QString CompanyName(const Report* r) {
    QString name = Format(r).texts[ReportFormat::kCompanyNameText];
    if (name.isEmpty() && PrefGetPref())
        name = PrefGetPref()->defaultRptFormat().texts[ReportFormat::kCompanyNameText];
    if (name.isEmpty() && PrefGetPref())
        name = PrefGetPref()->companyName();
    return CutToChars(name, 59);
}

// The text at index standard stands in when the one at index text is empty; either is cut to 79
// characters.
QString Fallback(const ReportFormat& f, int text, int standard) {
    const QString& t = f.texts[size_t(text)];
    return CutToChars(t.isEmpty() ? f.texts[size_t(standard)] : t, 79);
}

void DrawTwoTitles(Report* r, CReportDraw* d) {
    // At least 1, because the value is used as a divisor below.
    const int32_t subs = std::max(1, NumSubCols(r));
    const int32_t headers = r->rowHeaders;
    d->InitializeTwoTitles();
    for (int32_t col = d->firstCol() + headers; col < d->endCol();) {
        // A group scrolled partly off the left keeps just its remaining columns. With 3
        // subcolumns, 1 header and firstCol 2, drawing starts at column 3: (3 - 1) % 3 = 2, so the
        // span is 1. The next group starts at column 4 with a full span of 3.
        const int16_t span = int16_t(subs - ((col - headers) % subs));
        d->BeforeTwoTitlesText(span);
        // Hidden columns are reported too, with their shown flag, so that the destination can work
        // out the group's real width. The bound matters when the last group is cut short by the
        // end of the columns.
        for (int32_t j = 0; j < span && col + j < NumCols(r); ++j)
            d->BeforeTwoTitlesTextSpecialized(r->cols[size_t(col + j)].shown, r->cols[size_t(col + j)].width);
        d->UnderlineTwoTitles(r->totTwoTitleRows);
        // Each group owns three consecutive ids in hTwoTitles, so group 1 starts at index 3. The
        // group number counts from the first data column of the report, not from the first one
        // drawn.
        const size_t group = size_t((col - headers) / subs);
        int16_t titleRow = int16_t(r->totTwoTitleRows - 1);
        for (int line = 2; line >= 0; --line) {
            const size_t at = group * 3 + size_t(line);
            if (at < r->hTwoTitles.size() && !StringBucket::StrIDIsNull(r->hTwoTitles[at]))
                d->PutTwoTitlesText(Text(r, r->hTwoTitles[at]), kTextCentre, 2, titleRow--);
        }
        d->AfterTwoTitlesColumn(span);
        col += span;
    }
    d->FinishTwoTitles(r->totTwoTitleRows);
}

void DrawColumnTitles(Report* r, CReportDraw* d) {
    const int16_t rows = r->totSubTitleRows;
    d->InitializeColumnTitles();
    // Row header columns get the same calls as data columns but no title text; their width is
    // still passed on so that the destination can move past them.
    for (int32_t i = 0; i < r->rowHeaders && i < NumCols(r); ++i) {
        d->BeforeColumnTitleSpecialized();
        // Tells PreColumnTitles whether the rows handled so far in this column had text. It starts
        // true and this loop clears it after the first null title, so the destination learns of
        // the gap on the next row up.
        bool hasText = true;
        for (int32_t t = rows - 1; t >= 0; --t) {
            d->PreColumnTitles(i, t, &hasText);
            if (t < 3 && StringBucket::StrIDIsNull(r->cols[size_t(i)].titles[size_t(t)]))
                hasText = false;
            d->PostColumnTitles(i, t);
        }
        d->AfterColumnTitle(r->cols[size_t(i)].width, false);
    }
    // Counts shown data columns from 1, whatever the first drawn column is; hidden columns use no
    // number.
    int32_t columnNumber = 1;
    for (int32_t col = d->firstCol() + r->rowHeaders; col < d->endCol(); ++col) {
        const ColEntry& c = r->cols[size_t(col)];
        if (!c.shown)
            continue;
        d->BeforeColumnTitleSpecialized();
        bool hasText = true;
        bool put = false;
        // Moves up only when a title is put, so a column with fewer titles than rows has them at
        // the bottom.
        int16_t titleRow = int16_t(rows - 1);
        for (int32_t t = rows - 1; t >= 0; --t) {
            d->PreColumnTitles(col, t, &hasText);
            // A column has three title slots; a row index of 3 or more counts as empty.
            const StringBucketStrID id = t < 3 ? c.titles[size_t(t)] : StringBucket::kNullStrID;
            if (!StringBucket::StrIDIsNull(id)) {
                // Titles are centred unless the destination reserves room for a sort indicator, in
                // which case they are left aligned.
                d->PutColumnTitle(Text(r, id), c.width,
                                  d->GetSortIndicatorWidth() == 0 ? kTextCentre : kTextLeft, columnNumber,
                                  titleRow--, col);
                put = true;
            } else {
                hasText = false;
            }
            d->PostColumnTitles(col, t);
            // The loop starts at the bottom row, so this runs once per column, after that row's
            // text. A column without any title is underlined as well, unless it opts out.
            if (t == rows - 1 && !c.noTitleUnderline)
                d->UnderlineColumnTitle(columnNumber, rows);
        }
        ++columnNumber;
        d->AfterColumnTitle(put ? c.width : 0, PercentKind(c.kind));
    }
    d->FinishColumnTitles(rows);
}

// The text of a summary cell and its type.
QString SummaryText(const Report* r, const ColEntry& c, BalType v, bool flip, CellDataType* type) {
    *type = ValueType(v);
    // The type is already set here, so the caller gets a valid one even with an empty text.
    if (v.IsEmpty())
        return {};
    // Two separate sign changes: the first for this row and column, the second for the whole
    // report. When both apply they cancel out. Columns of kind kEntryPercent are exempt from both,
    // kEntryPctOfTotal from the second alone. The red flag in DrawSummaryBody repeats these
    // conditions, so change them together.
    if (c.kind != kEntryPercent && flip)
        v = BalNegate(v);
    if (c.kind != kEntryPercent && c.kind != kEntryPctOfTotal && r->pTree->negateAmounts)
        v = BalNegate(v);
    uint32_t flags = 0;
    // The first match wins: a percentage column ignores reduced precision, and a reduced-precision
    // column does not get the hours flag.
    if (PercentKind(c.kind)) {
        flags = 0x600;
        *type = kCellPercent;
    } else if ((c.kind == kEntryData || c.kind == kEntryTotal) && c.reducedPrecision) {
        flags = 0x200;
    } else if (Hours(r)) {
        flags = 0x40000;
    }
    if (Hours(r))
        *type = kCellHours;
    return MoneyToNSString(r, v, flags);
}

// Picks how a cell is written. Where the destination wants formulas, total, percentage and
// difference columns try a column formula first, and total rows then fall back to a row formula.
// Cells that end up with no formula are written as plain data.
void PutSummaryCell(Report* r, CReportDraw* d, int32_t col, int32_t row, const QString& text,
                    CellDataType type, int16_t font, int32_t columnNumber) {
    const ColEntry& c = r->cols[size_t(col)];
    const RowEntry& e = r->rows[size_t(MapRow(r->hVRows, row))];
    const bool f = d->NeedsFormula();
    bool done = false;
    bool putFormula = false;
    if (f && (c.kind == kEntryTotal || PercentKind(c.kind) || c.kind == kEntryDifference)) {
        FormulaPtr formula = GetSummaryColFormula(r, col, row);
        // A formula without cells is refused where a total row meets a column other than
        // kEntryPercent, which leaves the cell to the row formula below.
        if (formula && (formula->CellCount() > 0 || c.kind == kEntryPercent || e.kind != kEntryTotal)) {
            d->PutFormulaCell(formula.get(), text, c.width, kTextRightUnclipped, type, columnNumber, row);
            done = putFormula = true;
        }
    }
    if (!done && f && e.kind == kEntryTotal) {
        FormulaPtr formula = d->NeedsFormulaForCashFlowForecast(col) ? GetCashFlowForecastFormula(r, col, row)
                                                                     : GetSummaryRowFormula(r, col, row);
        d->PutFormulaCell(formula.get(), text, c.width, kTextRightUnclipped, type, columnNumber, row);
        return;
    }
    // This test does not depend on NeedsFormula or on the row being a total, so ordinary rows of a
    // forecast column get a formula too.
    if (d->NeedsFormulaForCashFlowForecast(col)) {
        FormulaPtr formula = GetCashFlowForecastFormula(r, col, row);
        d->PutFormulaCell(formula.get(), text, c.width, kTextRightUnclipped, type, columnNumber, row);
    } else if (!putFormula) {
        d->PutDataCell(text, kTextRightUnclipped, font, type, columnNumber, row);
    }
}

// Runs over the rows twice, first for the row titles and then for the amounts. Both passes use the
// one range obtained from GetRowRange, so titles and amounts stay on the same rows.
void DrawSummaryBody(Report* r, CReportDraw* d) {
    int32_t start = 0;
    d->InitializeRowTitles(NumCols(r) > 0 ? r->cols[0].width : 0);
    const int32_t last = d->GetRowRange(r->firstRow, r->lastRow, r->numVRows, &start);
    for (int32_t row = start; row <= last; ++row) {
        if (!d->PrepareSummaryRowTitle(row))
            continue;
        const RowEntry& e = r->rows[size_t(MapRow(r->hVRows, row))];
        for (int32_t i = 0; i < r->rowHeaders && i < NumCols(r); ++i) {
            if (!r->cols[size_t(i)].shown)
                continue;
            // The destination can refuse the title of a column, but AfterColumnInRow still follows
            // so that it can step past the column.
            if (d->BeforeColumnInRow(i, row))
                d->PutRowTitle(Text(r, e.label), r->cols[size_t(i)].width, kTextLeft, e.indent, row, true);
            d->AfterColumnInRow(i);
        }
        d->AfterSummaryRow(row, false);
    }
    d->FinishRowTitles();

    const int16_t numberFormat = Format(r).numberFlags;
    d->InitializeSummaryBody();
    for (int32_t row = start; row <= last; ++row) {
        Percent(1);
        const int32_t entry = MapRow(r->hVRows, row);
        const RowEntry& e = r->rows[size_t(entry)];
        // PrepareSummaryRow stands first so that it also runs for heading rows, which carry no
        // amounts. AfterSummaryRow below follows for refused rows as well.
        if (d->PrepareSummaryRow(row, e.height) && e.kind != kEntryHeading) {
            // Starts from the first drawn data column and then counts shown columns. With firstCol
            // 0, 1 header and column 2 hidden, columns 1 and 3 get numbers 1 and 2.
            int32_t columnNumber = d->firstCol() + r->rowHeaders;
            for (int32_t col = d->firstCol() + r->rowHeaders; col < d->endCol(); ++col) {
                const ColEntry& c = r->cols[size_t(col)];
                const bool flip = GetFlipSign(r, col, entry);
                if (c.shown) {
                    const BalType v = FindBalVal(r, entry, col);
                    CellDataType type = kCellAmount;
                    const QString text = SummaryText(r, c, v, flip, &type);
                    const int16_t font = e.grandTotal ? ReportFormat::kTotals : ReportFormat::kData;
                    d->FormatSmryNumberCell(row, col, font);
                    if (numberFormat & kNumberRed) {
                        // Red follows the sign the reader sees, not the stored one: a stored -50
                        // with flip set is shown as 50 and is not red. The flag is set again for
                        // each shown cell, before the cell is put, so no value carries over from
                        // the previous one.
                        BalType shown = v;
                        if (c.kind != kEntryPercent && flip)
                            shown = BalNegate(shown);
                        if (c.kind != kEntryPercent && c.kind != kEntryPctOfTotal && r->pTree->negateAmounts)
                            shown = BalNegate(shown);
                        d->SetTheRedFlag(shown.IsNegative() && !IsZero(shown));
                    }
                    // An error value is written even when it tests as zero.
                    const bool hideZero = (numberFormat & kNumberHideZero) && IsZero(v) && !v.IsError();
                    if (!hideZero && !text.isEmpty())
                        PutSummaryCell(r, d, col, row, text, type, font, columnNumber);
                    // On a partly underlined row, columns marked noUnderline are left out. The
                    // test looks at the value, not the text, so a zero hidden above still gets its
                    // line while an empty value does not.
                    if (e.underline && (!e.partialUnderline || !c.noUnderline) && !v.IsEmpty()) {
                        if (e.grandTotal)
                            d->UnderlineCellGrandTotal(columnNumber, row);
                        else
                            d->UnderlineCell(columnNumber, row);
                    }
                    if (row == r->selRow && col == r->selCol)
                        d->SelectSummaryCell(col, row);
                    ++columnNumber;
                }
                // Called for hidden columns too, with the report's column index rather than the
                // running number.
                d->AfterColumnInRow(col);
            }
            if (e.grandTotal)
                d->FormatGrandTotalRow(row);
        }
        // A false answer ends the body early; FinishSummaryBody still runs and is given the last
        // row of the range, not the row reached.
        if (!d->AfterSummaryRow(row, true))
            break;
    }
    d->FinishSummaryBody(d->lastRow());
}

// Format flags for the amount kinds of a line cell: 3, 6 and 12 share bit 0x20, and 6 and 12 each
// add one more. Kind 2 needs none.
uint32_t LineCellFlags(uint8_t kind) {
    switch (kind) {
    case 3:
        return 0x20;
    case 6:
        return 0x420;
    case 12:
        return 0x220;
    default:
        return 0;
    }
}

// Takes a visible row number and maps it to its entry. Numbers outside the report answer false, so
// a caller may ask about a neighbouring row.
bool IsLineRow(const Report* r, int32_t v) {
    if (v < 0 || v >= r->numVRows)
        return false;
    return r->rows[size_t(MapRow(r->hVRows, v))].kind == kEntryLines;
}

void PutLineCell(Report* r, CReportDraw* d, const ColEntry& c, const TransCell& cell,
                 const CTransFormula* formulas, int16_t font, int32_t columnNumber, int32_t row,
                 const RowEntry& e) {
    // Formula slots are looked up by column number, from 1 to 255. Outside that range, or with an
    // empty slot, the cell falls back to plain data.
    ReportCellFormulaType* formula = formulas && columnNumber > 0 && columnNumber < 256
                                         ? formulas->formulas[size_t(columnNumber)].get()
                                         : nullptr;
    auto number = [&](const QString& text) {
        if (text.isEmpty())
            return;
        if (formula)
            d->PutFormulaCell(formula, text, c.width, kTextRight, kCellWhole, columnNumber, row);
        else
            d->PutDataCell(text, kTextRight, font, kCellWhole, columnNumber, row);
    };
    switch (cell.kind) {
    case 1: {
        char buffer[64] = {};
        // An empty result from FormatDate leaves the cell unwritten.
        FormatDate(buffer, sizeof buffer, cell.date, Format(r).dateStyle);
        if (buffer[0])
            d->PutDataCell(QString::fromUtf8(buffer), kTextLeft, font, kCellDate, columnNumber, row);
        break;
    }
    case 7: {
        const QString text =
            CreateDateString(cell.time, Format(r).dateStyle) + QLatin1Char(' ') + CreateTimeString(cell.time);
        d->PutDataCell(text, kTextLeft, font, kCellDateTime, columnNumber, row);
        break;
    }
    case 2:
    case 3:
    case 6:
    case 12: {
        if (Format(r).numberFlags & kNumberRed)
            d->SetTheRedFlag(cell.bal.IsNegative() && !IsZero(cell.bal));
        const QString text =
            cell.bal.IsEmpty()
                ? QString()
                : MoneyToNSString(r, cell.bal, LineCellFlags(cell.kind) | (Hours(r) ? 0x40000 : 0));
        if (!text.isEmpty()) {
            if (formula)
                d->PutFormulaCell(formula, text, c.width, kTextRight, ValueType(cell.bal), columnNumber, row);
            else
                d->PutDataCell(text, kTextRight, font, ValueType(cell.bal), columnNumber, row);
        }
        d->AfterTransDataCell(9);
        // Draws the line under the last transaction of a block: if rows 4 and 5 are lines and row
        // 6 is a total, only row 5 qualifies. The last row of the report has no successor and gets
        // none. An empty amount is still underlined.
        if (row + 1 < r->numVRows && !IsLineRow(r, row + 1) && e.underline && !c.noUnderline)
            d->UnderlineCell(columnNumber, row);
        break;
    }
    case 4:
    case 5:
        number(QString::number(cell.number));
        break;
    case 10:
        // Kind 10 is read as unsigned, so a stored -1 prints as 4294967295.
        number(QString::number(uint32_t(cell.number)));
        break;
    case 8:
        // Only the low 16 bits count. 0 draws nothing, 1 draws mark 3 and 2 draws mark 2; a
        // negative value also gives mark 3.
        if (int16_t(cell.number) != 0)
            d->PutCheckCell(int16_t(int16_t(cell.number) < 2 ? 3 : 2), columnNumber, row);
        break;
    case 9:
        if (int16_t(cell.number) != 0)
            d->PutCheckCell(2, columnNumber, row);
        break;
    default:
        if (!cell.text.isEmpty())
            d->PutDataCell(cell.text, kTextLeftUnclipped, font, kCellText, columnNumber, row);
        // Depends on the column alone, so an empty text cell is underlined too.
        if (c.underlineText)
            d->UnderlineCell(columnNumber, row);
        break;
    }
}

// Without a dictionary no column qualifies, and transaction lines are then drawn without cells.
bool InDictionary(const Report* r, uint16_t id) {
    const TransDict* dict = r->pTree->transDict;
    if (!dict)
        return false;
    return std::any_of(dict->entries.begin(), dict->entries.end(),
                       [&](const TransDictEntry& e) { return e.colID == id; });
}

// Draws a row that is not a transaction line. Heading and data rows show beginning balances
// (message 4), total rows show ending balances (message 5) and, if wanted, formulas (message 15).
// If no column carries such a balance the engine is not asked, values stays null and just the
// label is drawn.
void DrawBalanceRow(Report* r, CReportDraw* d, TransFill& fill, const RowEntry& e, int32_t row, bool anyBeg,
                    bool anyEnd) {
    // The TransFill is shared by all rows of the body, so this and totalRow must be set here;
    // DrawTransBody clears both again on a line row.
    fill.nonLine = true;
    const TransLine* values = nullptr;
    std::unique_ptr<CTransFormula> formulas;
    int16_t font = ReportFormat::kRowLabels;
    const bool begRow = e.kind == kEntryHeading || e.kind == kEntryData;
    RenderRowRequest request;
    request.fill = &fill;
    request.draw = d;
    if (begRow) {
        if (anyBeg) {
            request.cells = &r->hReport->cells;
            RenderCall(r, 4, reinterpret_cast<intptr_t>(&request));
            values = request.line;
        }
        d->PrepareBegBalTransRow(row);
        fill.totalRow = false;
    } else if (e.kind == kEntryTotal) {
        if (anyEnd) {
            RenderCall(r, 5, reinterpret_cast<intptr_t>(&request));
            values = request.line;
            if (values && d->NeedsFormula()) {
                RenderCall(r, 15, reinterpret_cast<intptr_t>(&request));
                formulas = std::move(request.formulas);
            }
        }
        fill.totalRow = true;
        font = e.grandTotal ? ReportFormat::kTotals : ReportFormat::kData;
        d->PrepareEndBalTransRow(row, font);
    }
    // Advances for every column, hidden or without a cell, so the numbers agree with those of the
    // line rows in DrawTransBody.
    int32_t columnNumber = 1;
    for (int32_t col = FirstTransCol(r, d->firstCol()); col < d->endCol(); ++col, ++columnNumber) {
        const ColEntry& c = r->cols[size_t(col)];
        // The column must opt in for the kind of row: begBalance for heading and data rows,
        // endBalance for totals.
        const bool wanted = values && ((begRow && c.begBalance) || (e.kind == kEntryTotal && c.endBalance));
        const TransCell* cell = wanted ? values->cell(c.dataId) : nullptr;
        if (cell) {
            d->BeforeTranslineCell(col, MapRow(r->hVRows, row));
            if (cell->kind == 1) {
                d->FixFirstTotalStartsAt(c.endBalance);
                char buffer[64] = {};
                FormatDate(buffer, sizeof buffer, cell->date, Format(r).dateStyle);
                d->PutDataCell(QString::fromUtf8(buffer), kTextLeft, font, kCellDate, columnNumber, row);
            } else {
                d->FixFirstTotalStartsAt(true);
                if (Format(r).numberFlags & kNumberRed)
                    d->SetTheRedFlag(cell->bal.IsNegative() && !IsZero(cell->bal));
                uint32_t flags = 0;
                CellDataType type = ValueType(cell->bal);
                if (cell->kind == 3 || cell->kind == 12) {
                    flags = cell->kind == 3 ? 0x20 : 0x220;
                    type = kCellQuantity;
                }
                if (Hours(r)) {
                    flags |= 0x40000;
                    type = kCellHours;
                }
                const bool none = cell->bal.IsEmpty() && (cell->kind == 3 || cell->kind == 12);
                const QString text =
                    none || cell->bal.IsEmpty() ? QString() : MoneyToNSString(r, cell->bal, flags);
                ReportCellFormulaType* formula =
                    formulas && columnNumber < 256 ? formulas->formulas[size_t(columnNumber)].get() : nullptr;
                // A formula is written even when the text is empty, whereas plain data needs a
                // text.
                if (formula)
                    d->PutFormulaCell(formula, text, c.width, kTextRight, type, columnNumber, row);
                else if (!text.isEmpty())
                    d->PutDataCell(text, kTextRight, font, type, columnNumber, row);
            }
            d->AfterTransDataCell(font);
            if (e.underline)
                d->UnderlineCell(columnNumber, row);
            if (e.grandTotal)
                d->UnderlineCellGrandTotal(columnNumber, row);
        }
        d->AfterColumnInRow(col);
    }
    // The label follows the amounts. The calls around it are made even for a null label, so the
    // destination can count on the pair.
    const QString label = Text(r, e.label);
    d->BeforeTransTotalTitle(label, MapRow(r->hVRows, row));
    if (!StringBucket::StrIDIsNull(e.label))
        d->PutRowTitle(label, 0, kTextRight, e.indent, row, e.kind == kEntryHeading || e.grandTotal);
    d->AfterTransTotalTitle();
    if (e.grandTotal)
        d->FormatGrandTotalRow(row);
}

void DrawTransBody(Report* r, CReportDraw* d) {
    int32_t start = 0;
    d->InitializeRowTitles(NumCols(r) > 0 ? r->cols[0].width : 0);
    const int32_t last = d->GetRowRange(r->firstRow, r->lastRow, r->numVRows, &start);
    if (IsInvSmryReport(r)) {
        for (int32_t row = start; row <= last; ++row) {
            if (!d->PrepareSummaryRowTitle(row))
                continue;
            const RowEntry& e = r->rows[size_t(MapRow(r->hVRows, row))];
            for (int32_t i = 0; i < r->rowHeaders && i < NumCols(r); ++i) {
                if (!r->cols[size_t(i)].shown)
                    continue;
                d->PutRowTitle(Text(r, e.label), r->cols[size_t(i)].width, kTextLeft, e.indent, row,
                               e.kind == kEntryHeading || e.grandTotal);
                d->AfterColumnInRow(i);
            }
            d->AfterSummaryRow(row, false);
        }
    }
    TransFill fill;
    // Scans to the report's last column, not just to the last one drawn, and so settles once for
    // all rows whether balances have to be requested.
    bool anyBeg = false, anyEnd = false;
    for (int32_t col = FirstTransCol(r, r->firstCol); col < NumCols(r); ++col) {
        anyBeg = anyBeg || r->cols[size_t(col)].begBalance;
        anyEnd = anyEnd || r->cols[size_t(col)].endBalance;
    }
    d->InitializeTransBody();
    for (int32_t row = start; row <= last; ++row) {
        Percent(1);
        const int32_t entry = MapRow(r->hVRows, row);
        const RowEntry& e = r->rows[size_t(entry)];
        int32_t line = MapTrans(r->hVRows, row);
        // In this report type a row that is not a transaction line passes index 0 instead of the
        // mapped one.
        if (IsInvTransReport(r) && e.kind != kEntryLines)
            line = 0;
        // The destination may change line through the pointer, so it is copied into fill only
        // after this call.
        if (d->PrepareTransRow(row, entry, &line)) {
            if (e.kind == kEntryLines) {
                fill.nodeId = e.nodeId;
                fill.rowEntry = entry;
                fill.lineIndex = line;
                fill.visibleRow = row;
                fill.txView = 0;
                RenderRowRequest request;
                request.fill = &fill;
                request.draw = d;
                RenderCall(r, kRenderLineCells, reinterpret_cast<intptr_t>(&request));
                const TransLine* cells = request.line;
                if (cells) {
                    std::unique_ptr<CTransFormula> formulas;
                    if (d->NeedsFormula()) {
                        // qtyEmpty has to be set before message 14, which receives the same fill.
                        // It is true when the report has no quantity column, the line has no such
                        // cell or the cell is empty.
                        int32_t qty = TransSlotColumn(r, kSlotQuantity);
                        const TransCell* q = qty >= 0 ? cells->cell(r->cols[size_t(qty)].dataId) : nullptr;
                        fill.qtyEmpty = !q || q->bal.IsEmpty();
                        RenderCall(r, 14, reinterpret_cast<intptr_t>(&request));
                        formulas = std::move(request.formulas);
                    }
                    fill.nonLine = fill.totalRow = false;
                    // Any negative font index is passed on as -1, the value for no font of its
                    // own.
                    const int16_t font = cells->font >= 0 ? cells->font : int16_t(-1);
                    d->PrepareTransLineRow(row, entry, font);
                    int32_t columnNumber = 1;
                    for (int32_t col = FirstTransCol(r, d->firstCol()); col < d->endCol();
                         ++col, ++columnNumber) {
                        const ColEntry& c = r->cols[size_t(col)];
                        // A column outside the dictionary gets none of the cell calls, but the
                        // loop header still raises columnNumber, so later columns keep their
                        // positions.
                        if (!InDictionary(r, c.dataId))
                            continue;
                        d->BeforeTranslineCell(col, entry);
                        if (const TransCell* cell = cells->cell(c.dataId))
                            PutLineCell(r, d, c, *cell, formulas.get(), font, columnNumber, row, e);
                        d->AfterTranslineColumnInRow(col, row);
                    }
                }
            } else {
                // Without balance columns DrawBalanceRow makes no engine request, so the row
                // position in fill need not be refreshed.
                if (anyBeg || anyEnd) {
                    fill.nodeId = e.nodeId;
                    fill.rowEntry = entry;
                    fill.lineIndex = line;
                    fill.visibleRow = row;
                    fill.txView = 0;
                }
                DrawBalanceRow(r, d, fill, e, row, anyBeg, anyEnd);
            }
        }
        // Also called for rows that PrepareTransRow refused. A false answer ends the loop, and
        // FinishTransBody still follows.
        if (!d->AfterTxRow(entry, row))
            break;
    }
    d->FinishTransBody(d->lastRow());
}

} // namespace

bool DrawReportHdr(Report* r, CReportDraw* d) {
    // InitializeHeader is tested last, so it is not called when the report, the destination or the
    // preferences are missing.
    if (!r || !d || !PrefGetPref() || !d->InitializeHeader())
        return false;
    // A report with its header switched off counts as success, but FinishHeader is not called.
    if (!r->hdrftr)
        return true;
    const ReportFormat& f = Format(r);
    const bool spreadsheet = d->Destination() == 1;
    const int64_t stamp = spreadsheet ? 0 : int64_t(r->reportTime);
    auto height = [&](int font) { return int(r->fonts[size_t(font)].lineHeight); };
    if (f.flags[ReportFormat::kShowTime])
        d->PutHeaderLine(CreateTimeString(stamp), r->timeAlign, height(ReportFormat::kTime), 4, 1, 1,
                         ReportFormat::kTime);
    if (f.flags[ReportFormat::kShowCompanyName])
        d->PutHeaderLine(CompanyName(r), r->companyNameAlign, height(ReportFormat::kCompany), 2, 2, 1,
                         ReportFormat::kCompany);
    if (f.flags[ReportFormat::kShowDate])
        d->PutHeaderLine(CreateDateString(stamp, f.dateStyle), r->dateAlign, height(ReportFormat::kDate), 4,
                         1, 2, ReportFormat::kDate);
    if (f.flags[ReportFormat::kShowTitle])
        d->PutHeaderLine(Fallback(f, ReportFormat::kTitleText, ReportFormat::kDefaultTitleText),
                         r->titleAlign, height(ReportFormat::kTitle), 2, 2, 2, ReportFormat::kTitle);
    const bool thousands = f.numberFlags & kNumberThousands;
    // The thousands flag alone is enough to bring out this line, even when the basis itself is not
    // to be shown.
    if (f.flags[ReportFormat::kShowBasis] || thousands) {
        const int16_t basis = r->hReport ? r->hReport->basis : 0;
        d->PutHeaderLine(CreateBasisString(basis, f.flags[ReportFormat::kShowBasis], thousands),
                         r->basisAlign, height(ReportFormat::kBasis), 4, 1, 3, ReportFormat::kBasis);
    }
    if (f.flags[ReportFormat::kShowSubtitle])
        d->PutHeaderLine(Fallback(f, ReportFormat::kSubtitleText, ReportFormat::kDefaultSubtitleText),
                         r->subtitleAlign, height(ReportFormat::kSubTitle), 2, 2, 3, ReportFormat::kSubTitle);
    d->FinishHeader();
    return true;
}

bool DrawReport(Report* r, CReportDraw* d) {
    if (!r || !d)
        return true;
    const bool spreadsheet = d->Destination() == 1;
    // The flag stays up until the end of the function, so an early return added in between would
    // have to lower it, or other destinations would stop drawing.
    if (spreadsheet)
        gExportingToExcel = true;
    else if (gExportingToExcel)
        return true;
    HowManyShown(r);
    int32_t start = 0;
    // Called here for its effect on the destination: it sets the lastRow() that the next line
    // passes on. The start row is worked out again by the body code.
    d->GetRowRange(r->firstRow, r->lastRow, r->numVRows, &start);
    d->InitializeMainReport(d->lastRow());
    int32_t count = NumCols(r);
    if (IsSummaryReport(r) && NumSubCols(r) > 0)
        count = std::min(count, r->numColsData + r->rowHeaders);
    // An exclusive end: with 1 row header and lastCol 3 it is 5, or count if that is smaller. The
    // title and body loops read it back as endCol().
    const int32_t end = std::min(count, r->rowHeaders + r->lastCol + 1);
    d->GetColRange(r->firstCol, end, count);
    if (r->twotitles)
        DrawTwoTitles(r, d);
    DrawColumnTitles(r, d);
    if (IsTransReport(r))
        DrawTransBody(r, d);
    else
        DrawSummaryBody(r, d);
    d->FinishMainReport();
    if (spreadsheet)
        gExportingToExcel = false;
    return true;
}
