/*
 * Measures a report's rows and columns, places its header and body in the window, and keeps
 * scrolling, selection and redraw in step. RefreshReport is the main path: it can refill the cells
 * through the render callback, recalculate, and rebuild the rows and columns, after which
 * FormatReport measures, LayoutReportWindow splits the window, and HowManyShown and LastScrollable
 * work out the visible range and the scroll limits. The results are kept in the Report, and later
 * steps read what earlier ones stored, so the order matters: total sizes decide the scroll bars,
 * and the bars decide how much fits.
 */
#include "reports/output/ReportLayout.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/values/AmountText.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/Invalidation.h"
#include "reports/engine/ReportRecalc.h"
#include "reports/engine/ReportStrings.h"
#include "reports/output/ColumnSort.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Stands for no limit in the last row and column members until HowManyShown and LastScrollable set
// real values.
constexpr int32_t kLargest = INT32_MAX;

const RptFont& FontOf(const Report* r, int i) {
    return r->fonts[size_t(i)];
}

int32_t LineHeight(const Report* r, int i) {
    return FontOf(r, i).lineHeight;
}

QString Title(const Report* r, const ColEntry& c) {
    const StringBucket* s = r->strings();
    return s ? s->GetNSString(c.titles[0]) : QString();
}

QString RowLabel(const Report* r, const RowEntry& e) {
    const StringBucket* s = r->strings();
    return s ? s->GetNSString(e.label) : QString();
}

// True when Percent asks to stop. Each call also hands on one progress step, so the number of
// calls should match the total given to DoWorking.
bool UserStopped() {
    return !Percent(1);
}

// Sizes the label columns at the left. A column gets the larger of its title plus titlePad and its
// widest row label with indent: a label of 100 at indent 2 needs 100 + 12 + 6 = 118.
void MeasureRowHeaders(Report* r, int32_t titlePad) {
    for (int32_t c = 0; c < r->rowHeaders && c < NumCols(r); ++c) {
        ColEntry& col = r->cols[size_t(c)];
        if (!col.fixedWidth) {
            col.titleWidth = uint16_t(CalcTextWidth(Title(r, col), FontOf(r, ReportFormat::kColLabels)));
            int32_t width = col.titleWidth + titlePad;
            for (const RowEntry& row : r->rows) {
                const int font = row.kind == kEntryTotal ? ReportFormat::kTotals : ReportFormat::kRowLabels;
                width =
                    std::max(width, CalcTextWidth(RowLabel(r, row), FontOf(r, font)) + 6 * row.indent + 6);
                col.classes = uint16_t(std::max<int>(col.classes, row.indentClass));
            }
            // The width is an int16_t, so a very long label is held at 32767 instead of wrapping
            // to a negative number.
            col.width = int16_t(std::min(width, 0x7FFF));
        }
        // The 8 is the gap after a column, the same one that ColumnStep adds.
        r->wtRowLabels += col.width + 8;
    }
}

// Percentage columns return before the format is read, so the hours setting does not affect them.
uint32_t CellFlags(const Report* r, const ColEntry& c) {
    if (c.kind == kEntryPercent || c.kind == kEntryPctChange || c.kind == kEntryPctOfTotal)
        return 0x600;
    const ReportFormat* f = r->format();
    return f && f->flags[ReportFormat::kHoursAmounts] ? 0x40000 : 0;
}

// Works in two passes, because a column may take the width of the widest one, which is known only
// after all are measured. Returns true when the user stops; the data columns then keep their old
// widths and are not added to wtTotal.
bool MeasureSummaryColumns(Report* r) {
    int32_t widest = 0;
    for (int32_t c = r->rowHeaders; c < NumCols(r); ++c) {
        ColEntry& col = r->cols[size_t(c)];
        // Widths are kept per indent class. A column's dataWidth is its widest class, while
        // `widest` adds classes 0 to 3 side by side: classes of 60 and 50 give a dataWidth of 60
        // but a `widest` of at least 110.
        std::array<int32_t, 5> classWidth{};
        col.classes = 0;
        for (int32_t row = 0; row < NumRows(r); ++row) {
            const RowEntry& e = r->rows[size_t(row)];
            if (e.kind == kEntryHeading)
                continue;
            const QString text = FormatCellValue(r, row, c);
            const int font =
                e.kind == kEntryTotal && e.indent == 0 ? ReportFormat::kTotals : ReportFormat::kData;
            // An empty cell still counts its padding of 6, so a column with no amounts does not
            // shrink to nothing.
            const int32_t width = (text.isEmpty() ? 0 : CalcTextWidth(text, FontOf(r, font))) + 6;
            const size_t k = size_t(std::clamp<int>(e.indentClass, 0, 4));
            classWidth[k] = std::max(classWidth[k], width);
            col.classes = uint16_t(std::max<int>(col.classes, e.indentClass));
        }
        col.dataWidth = uint16_t(*std::max_element(classWidth.begin(), classWidth.end()));
        col.titleWidth = uint16_t(CalcTextWidth(Title(r, col), FontOf(r, ReportFormat::kColLabels)));
        // Hidden columns are measured but must not widen the visible ones.
        if (col.shown)
            widest = std::max(
                {widest, classWidth[0] + classWidth[1] + classWidth[2] + classWidth[3], col.titleWidth + 6});
        // Two steps for each column, matching the 2 * NumCols in FormatReport's progress total.
        if (UserStopped() || UserStopped())
            return true;
    }
    const int32_t rule = r->format() ? r->format()->columnSize : 0;
    for (int32_t c = r->rowHeaders; c < NumCols(r); ++c) {
        ColEntry& col = r->cols[size_t(c)];
        // A fixed width can grow to fit its data but does not shrink.
        if (col.fixedWidth)
            col.width = int16_t(std::max<int>(col.width, col.dataWidth));
        else if (rule == 0)
            col.width = int16_t(widest);
        else if (rule == kColumnWidthEach)
            col.width = int16_t(col.dataWidth);
        else
            col.width = int16_t(rule > col.dataWidth ? rule : widest);
        if (col.shown)
            r->wtTotal += uint32_t(col.width + 8);
    }
    return false;
}

// Sets heights, underlines and selectability for a report that is not a summary, and adds the
// heights to htTotal. Returns true when the user stops.
bool FormatTransRows(Report* r) {
    bool previousNonHeading = false;
    for (size_t i = 0; i < r->rows.size(); ++i) {
        RowEntry& e = r->rows[i];
        if (e.kind == kEntryLines) {
            e.selectable = 1;
            e.fontHeight = int16_t(LineHeight(r, ReportFormat::kTransLine));
            e.height = int16_t(e.fontHeight + 3);
            // One entry stands for lineCount lines and e.height is the height of one of them: a
            // font height of 12 with 4 lines adds 15 * 4 = 60. A count of 0 still takes one line.
            r->htTotal += uint32_t(e.height) * uint32_t(std::max(1, e.lineCount));
            previousNonHeading = true;
            continue;
        }
        const int font = e.kind == kEntryHeading ? ReportFormat::kRowLabels : ReportFormat::kData;
        if (e.kind == kEntryHeading)
            e.selectable = 0;
        e.fontHeight = int16_t(LineHeight(r, font));
        e.height = int16_t(e.fontHeight + 3);
        if (e.kind == kEntryTotal) {
            // A total right after a heading has nothing above it to sum, so it gets no rule and no
            // extra height. Otherwise the row above is underlined and the total is doubled, from
            // 15 to 30 for a font height of 12.
            if (previousNonHeading && i > 0) {
                r->rows[i - 1].underline = 1;
                e.height = int16_t(2 * (e.fontHeight + 3));
            }
            const Node* node = r->pTree->rowNodes && e.nodeId >= 0 && e.nodeId < r->pTree->rowCount
                                   ? &r->pTree->rowNodes[e.nodeId]
                                   : nullptr;
            // A node without a parent is a root of the row tree, so its total is a grand total.
            if (node && node->parent < 0) {
                e.underline = 1;
                e.grandTotal = 1;
            }
        }
        previousNonHeading = e.kind != kEntryHeading;
        r->htTotal += uint32_t(e.height);
        if (UserStopped())
            return true;
    }
    return false;
}

// Compares widths first and heights only when the widths tie. Signs are dropped, so a negative
// size counts by its magnitude. Equal fonts give false.
bool WiderFont(const MLogFont& a, const MLogFont& b) {
    if (std::fabs(a.lfWidth) != std::fabs(b.lfWidth))
        return std::fabs(a.lfWidth) > std::fabs(b.lfWidth);
    return std::fabs(a.lfHeight) > std::fabs(b.lfHeight);
}

// A row holds a label and amounts in different fonts, so its height comes from the font WiderFont
// prefers, or from the row label font on a tie. Outermost totals use the totals font.
bool FormatSummaryRows(Report* r) {
    const bool dataWider =
        WiderFont(FontOf(r, ReportFormat::kData).logFont, FontOf(r, ReportFormat::kRowLabels).logFont);
    for (size_t i = 0; i < r->rows.size(); ++i) {
        RowEntry& e = r->rows[i];
        const bool total = e.kind == kEntryTotal;
        const int font = total && e.indent == 0 ? ReportFormat::kTotals
                         : dataWider            ? ReportFormat::kData
                                                : ReportFormat::kRowLabels;
        e.fontHeight = int16_t(LineHeight(r, font));
        e.height = int16_t(e.fontHeight + 3);
        const bool only = r->rows.size() == 1;
        // A total that steps out from the row above closes a group: after a row at indent 2, a
        // total at indent 1 underlines that row and doubles its own height. A second total at the
        // same indent does neither. A lone total row is doubled too.
        if (total && ((i > 0 && e.indent < r->rows[i - 1].indent) || only)) {
            if (i > 0)
                r->rows[i - 1].underline = 1;
            e.height = int16_t(2 * e.height);
        } else if (!total && e.spaceAfter) {
            e.height = int16_t(2 * e.height);
        }
        if (total && e.indent == 0) {
            e.underline = 1;
            e.grandTotal = 1;
        }
        r->htTotal += uint32_t(e.height);
        if (UserStopped())
            return true;
    }
    return false;
}

// Hidden columns take no room, not even the gap, so sums over columns need no test of their own.
int32_t ColumnStep(const ColEntry& c) {
    return c.shown ? c.width + 8 : 0;
}

QRectF ToQRect(const BigRect& b) {
    return QRectF(b.left, b.top, b.width(), b.height());
}

TFWindowRef ViewOf(const Report* r) {
    return r->view;
}

} // namespace

// Gives the text that column measuring uses, so a change in sign or format here changes column
// widths too. An empty value gives an empty string.
QString FormatCellValue(const Report* r, int32_t row, int32_t col) {
    BalType v = FindBalVal(r, row, col);
    if (v.IsEmpty())
        return {};
    // The two reversals cancel out: the amount is negated when exactly one of them holds.
    // GetFlipSign takes the column before the row, the reverse of FindBalVal.
    if (GetFlipSign(r, col, row) != (r->pTree && r->pTree->negateAmounts))
        v = BalNegate(v);
    return MoneyToNSString(r, v, CellFlags(r, r->cols[size_t(col)]));
}

// Places the header lines and returns the height they need, counted from the top of TotalRect with
// a margin of 6 above and below. Three left lines with a line height of 14 take 3 * 16, so the
// result is 6 + 48 + 6 = 60 unless the other stack is taller.
double HeaderHeight(Report* r) {
    const ReportFormat* f = r->format();
    if (!f)
        return 0;
    SetHdrFtrAlign(r);
    const double left = r->TotalRect.left + 8;
    const double right = r->TotalRect.right - 8;
    double y = r->TotalRect.top + 6;
    auto line = [&](BigRect& rect, bool shown, int font) {
        // Set before the test, so a line that is not shown gets an empty rectangle in place of the
        // one from an earlier layout.
        rect = BigRect{y, left, y, right};
        if (!shown)
            return;
        rect.bottom = y + LineHeight(r, font) + 2;
        y = rect.bottom;
    };
    // Date, time and basis stand beside the company name, title and subtitle.
    const double top = y;
    line(r->companyNameRect, f->flags[ReportFormat::kShowCompanyName], ReportFormat::kCompany);
    line(r->titleRect, f->flags[ReportFormat::kShowTitle], ReportFormat::kTitle);
    line(r->subtitleRect, f->flags[ReportFormat::kShowSubtitle], ReportFormat::kSubTitle);
    const double leftBottom = y;
    y = top;
    line(r->dateRect, f->flags[ReportFormat::kShowDate], ReportFormat::kDate);
    line(r->timeRect, f->flags[ReportFormat::kShowTime], ReportFormat::kTime);
    line(r->basisRect, f->flags[ReportFormat::kShowBasis], ReportFormat::kBasis);
    // The same bit that divides amounts by 1000, so the header gains its line exactly when amounts
    // are scaled.
    const bool thousands = f->numberFlags & 0x2;
    line(r->thousandsRect, thousands, ReportFormat::kBasis);
    // The two stacks share the same top, so the taller one sets the height.
    y = std::max(y, leftBottom);
    r->vatRect = BigRect{y, left, y, right};
    return y + 6 - r->TotalRect.top;
}

// One set of counters serves every report, and callers change it through the reference.
RefreshCounters& ReportRefreshCounters() {
    static RefreshCounters counters;
    return counters;
}

// Maps a visible row to its entry. A row that maps to no entry has height 0, so the loops that add
// up heights pass over it.
int32_t VisibleRowHeight(const Report* r, int32_t v) {
    const int32_t e = MapRow(r->hVRows, v);
    return e >= 0 && e < NumRows(r) ? r->rows[size_t(e)].height : 0;
}

// Measures the whole report and returns true if the user stopped it. It moves the scroll position
// to the top, so a caller that wants to keep it must save it first, as RefreshReport does. The
// fonts must be built beforehand.
bool FormatReport(Report* r) {
    ++ReportRefreshCounters().formats;
    r->htTotal = 0;
    r->firstRow = r->firstCol = 0;
    r->lastRow = r->lastCol = r->lastScrollRow = r->lastScrollCol = kLargest;
    r->startX = 8;
    r->wtRowLabels = 0;
    // Starts at the left margin of 8; the columns are added to it.
    r->wtTotal = 8;
    bool stopped = false;
    if (IsSummaryReport(r)) {
        // Three rows and four columns give 3 + 2 * 4 = 11 steps.
        DoWorking(NumRows(r) + 2 * NumCols(r), 9,
                  AppServices::localizedString(QStringLiteral("WS_FORMATTINGREPORT")));
        MeasureRowHeaders(r, 14);
        // The label columns are added here because MeasureSummaryColumns starts after them.
        r->wtTotal += uint32_t(r->wtRowLabels);
        stopped = MeasureSummaryColumns(r);
    } else {
        DoWorking(r->numVRows + NumCols(r), 8,
                  AppServices::localizedString(QStringLiteral("WS_FORMATTINGREPORT")));
        if (IsInvSmryReport(r))
            MeasureRowHeaders(r, 8);
        else
            for (int32_t c = 0; c < r->rowHeaders && c < NumCols(r); ++c)
                r->wtRowLabels += r->cols[size_t(c)].width + 8;
        // Runs over the label columns as well, so wtRowLabels is not added separately as it is for
        // a summary.
        for (const ColEntry& c : r->cols) {
            r->wtTotal += uint32_t(ColumnStep(c));
            stopped = stopped || UserStopped();
        }
    }
    // Centres a narrow report and keeps a margin of 8 for a wide one: a body of 600 and a total of
    // 400 start at 100, while a total of 700 would give -50 and starts at 8. BodyRect is still
    // that of the last layout, so HowManyShown computes this again.
    r->startX = std::max<int32_t>(8, int32_t((r->BodyRect.width() - double(r->wtTotal)) / 2));
    r->totColTitleRows = int16_t(r->totSubTitleRows + r->totTwoTitleRows);
    r->htColLabels = r->totColTitleRows * (LineHeight(r, ReportFormat::kColLabels) + 3);
    // Has to come before the row pass, which adds each row's height to this start value.
    r->htTotal = uint32_t(r->htColLabels + 3);
    if (!stopped)
        stopped = IsSummaryReport(r) ? FormatSummaryRows(r) : FormatTransRows(r);
    // Reached after a stop as well, so each DoWorking is closed.
    EndWorking();
    return stopped;
}

// Divides TotalRect into header and body and takes the scroll bars out of them. Needs the totals
// from FormatReport.
void LayoutReportWindow(Report* r) {
    BigRect total = r->TotalRect;
    r->HdrRect = total;
    // Without a header the rectangle is empty and the body begins at the top of the window.
    r->HdrRect.bottom = total.top;
    if (r->hdrftr) {
        r->HdrRect.bottom = total.top + HeaderHeight(r);
        CQ_InvalidateRect(ViewOf(r), ToQRect(r->HdrRect));
    }
    r->BodyRect = total;
    r->BodyRect.top = r->HdrRect.bottom;
    // The vertical bar is decided first, since it takes width from the body and can make a
    // horizontal bar necessary. With a bar of 15, columns of 590 fit a body of 600 but not the 585
    // that remain.
    r->vscroll = double(r->htTotal) > r->BodyRect.height();
    r->hscroll = r->BodyRect.width() - (r->vscroll ? kScrollBarWidth : 0) < double(r->wtTotal);
    if (r->vscroll) {
        r->BodyRect.right -= kScrollBarWidth;
        r->HdrRect.right -= kScrollBarWidth;
    }
    if (r->hscroll)
        r->BodyRect.bottom -= kScrollBarWidth;
}

// Finds where the visible range ends. lastRow and lastCol are the first ones that do not fit
// completely, or the count when everything fits: with 100 of room and rows of 30 from row 0, row 3
// reaches 120 and lastRow is 3.
void HowManyShown(Report* r) {
    r->startX = std::max<int32_t>(8, int32_t((r->BodyRect.width() - double(r->wtTotal)) / 2));
    double y = r->BodyRect.top + r->htColLabels + 3;
    r->lastRow = r->numVRows;
    for (int32_t v = std::max(0, r->firstRow); v < r->numVRows; ++v) {
        y += VisibleRowHeight(r, v);
        if (y >= r->BodyRect.bottom) {
            r->lastRow = v;
            break;
        }
    }
    double x = r->BodyRect.left + r->startX + r->wtRowLabels;
    // firstCol and lastCol count data columns only; rowHeaders is added to index cols.
    const int32_t dataCols = NumCols(r) - r->rowHeaders;
    r->lastCol = dataCols;
    for (int32_t c = std::max(0, r->firstCol); c < dataCols; ++c) {
        x += ColumnStep(r->cols[size_t(c + r->rowHeaders)]);
        if (x >= r->BodyRect.right) {
            r->lastCol = c;
            break;
        }
    }
}

// Finds the furthest scroll position by walking back from the end until the room is used up. Ten
// rows of 30 in a space of 100 leave rows 7 to 9 on the last page, so lastScrollRow is 7; if
// everything fits it is 0. Uses startX, so HowManyShown has to run first.
void LastScrollable(Report* r) {
    const double top = r->BodyRect.top + r->htColLabels + 3;
    double y = r->BodyRect.bottom;
    r->lastScrollRow = 0;
    for (int32_t v = r->numVRows - 1; v >= 0; --v) {
        y -= VisibleRowHeight(r, v);
        if (y < top) {
            r->lastScrollRow = v + 1;
            break;
        }
    }
    const double left = r->BodyRect.left + r->startX + r->wtRowLabels;
    double x = r->BodyRect.right;
    r->lastScrollCol = 0;
    for (int32_t c = NumCols(r) - 1; c >= r->rowHeaders; --c) {
        x -= ColumnStep(r->cols[size_t(c)]);
        if (x < left) {
            r->lastScrollCol = std::max(0, c + 1 - r->rowHeaders);
            break;
        }
    }
}

// Moves the view to a new first row and column, shifting the pixels already drawn where that is
// enough.
void ScrollReport(Report* r, int32_t oldFirstRow, int32_t newFirstRow, int32_t oldFirstCol,
                  int32_t newFirstCol) {
    const double bodyHeight = r->BodyRect.height();
    double dy = 0;
    // A move of more than a page redraws the body instead of summing the rows between.
    const bool farRows = std::abs(newFirstRow - oldFirstRow) > std::max(1, r->lastRow - r->firstRow + 1);
    if (!farRows) {
        for (int32_t v = std::min(oldFirstRow, newFirstRow); v < std::max(oldFirstRow, newFirstRow); ++v)
            dy += VisibleRowHeight(r, v);
        // Going down the report moves its content up: from row 2 to row 4 with rows of 15, dy is
        // -30.
        if (newFirstRow > oldFirstRow)
            dy = -dy;
    }
    double dx = 0;
    for (int32_t c = std::min(oldFirstCol, newFirstCol); c < std::max(oldFirstCol, newFirstCol); ++c)
        if (c + r->rowHeaders < NumCols(r))
            dx += ColumnStep(r->cols[size_t(c + r->rowHeaders)]);
    if (newFirstCol > oldFirstCol)
        dx = -dx;
    r->firstRow = newFirstRow;
    r->firstCol = newFirstCol;
    // Recounts for the new position; the page test above needed the old lastRow and firstRow.
    HowManyShown(r);
    // Pixels are shifted only for a vertical move shorter than the body. Any sideways move redraws
    // the body.
    if (farRows || std::fabs(dy) >= bodyHeight || dx != 0 || r->twotitles)
        CQ_InvalidateRect(ViewOf(r), ToQRect(r->BodyRect));
    else if (dy != 0)
        CQ_Scroll(ViewOf(r), ToQRect(r->BodyRect), 0, dy, true);
}

// Gives the full size and the smallest useful size. A null report gives zeros, and a null pointer
// skips that value.
void RepViewGetDimensions(const Report* r, uint32_t* width, uint32_t* height, int32_t* minWidth,
                          int32_t* minHeight) {
    uint32_t w = 0, h = 0;
    int32_t mw = 0, mh = 0;
    if (r) {
        const int32_t vbar = r->vscroll ? kScrollBarWidth : 0;
        const int32_t hbar = r->hscroll ? kScrollBarWidth : 0;
        const int32_t header = int32_t(r->HdrRect.height());
        w = r->wtTotal + 6 + uint32_t(vbar);
        h = r->htTotal + uint32_t(header) + uint32_t(hbar);
        // A minimum is never larger than the full size, so a small report does not ask for empty
        // space.
        mw = std::min<int32_t>(int32_t(w), r->wtRowLabels + r->startX + 86 + vbar);
        mh = std::min<int32_t>(int32_t(h), r->htColLabels + header + 80 + hbar);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (minWidth)
        *minWidth = mw;
    if (minHeight)
        *minHeight = mh;
}

// Turns the selection into tree nodes, a sub-column and a transaction line. Whatever does not
// apply comes back as -1, and the column can be known even when the row maps to no entry.
void RepViewGetCurLoc(const Report* r, int32_t* rowNode, int32_t* colNode, int32_t* subColumn,
                      int32_t* transLine) {
    int32_t rn = -1, cn = -1, sc = -1, tl = -1;
    if (r && r->numVRows > 0 && r->selRow >= 0 && r->selRow < r->numVRows && r->selCol >= 0 &&
        r->selCol < NumCols(r)) {
        const int32_t e = MapRow(r->hVRows, r->selRow);
        if (e >= 0 && e < NumRows(r)) {
            const RowEntry& row = r->rows[size_t(e)];
            rn = row.nodeId;
            if (r->pTree->treeKind == 1 && row.kind == kEntryLines) {
                tl = MapTrans(r->hVRows, r->selRow);
                // After a sort the visible order differs from the mapped one, so the sorted list
                // takes precedence.
                if (!r->mSortedVRows.empty() && r->selRow < int32_t(r->mSortedVRows.size()))
                    tl = r->mSortedVRows[size_t(r->selRow)];
            }
        }
        const ColEntry& col = r->cols[size_t(r->selCol)];
        cn = col.nodeId;
        sc = col.subIndex;
    }
    if (rowNode)
        *rowNode = rn;
    if (colNode)
        *colNode = cn;
    if (subColumn)
        *subColumn = sc;
    if (transLine)
        *transLine = tl;
}

bool RepViewInvalidate(Report* r) {
    if (!r)
        return false;
    if (r->hdrftr)
        CQ_InvalidateRect(ViewOf(r), ToQRect(r->HdrRect));
    CQ_InvalidateRect(ViewOf(r), ToQRect(r->BodyRect));
    return true;
}

// Looks from v to the end first, then back towards the start, so a heading at v passes the
// selection to the row below it if that can be selected. Returns -1 when no row qualifies.
int32_t NearestSelectableRow(const Report* r, int32_t v) {
    auto selectable = [&](int32_t i) {
        const int32_t e = MapRow(r->hVRows, i);
        return e >= 0 && e < NumRows(r) && r->rows[size_t(e)].selectable;
    };
    for (int32_t i = std::max(0, v); i < r->numVRows; ++i)
        if (selectable(i))
            return i;
    for (int32_t i = std::min(v, r->numVRows) - 1; i >= 0; --i)
        if (selectable(i))
            return i;
    return -1;
}

// Same search as for rows, but a column must be shown as well.
int32_t NearestSelectableCol(const Report* r, int32_t c) {
    auto selectable = [&](int32_t i) { return r->cols[size_t(i)].selectable && r->cols[size_t(i)].shown; };
    for (int32_t i = std::max(0, c); i < NumCols(r); ++i)
        if (selectable(i))
            return i;
    for (int32_t i = std::min(c, NumCols(r)) - 1; i >= 0; --i)
        if (selectable(i))
            return i;
    return -1;
}

// Carries out the requested steps in a fixed order, as each uses the result of the one before.
// Returns false without a report, tree or data, when the populate callback answers other than 0,
// or when the build fails; the last two leave bUnstable set.
bool RefreshReport(Report* r, const RefreshFlags& what) {
    if (!r || !r->pTree || !r->hReport)
        return false;
    // Saved now because FormatReport sets the scroll position back to zero.
    const int32_t oldFirstRow = r->firstRow, oldFirstCol = r->firstCol;
    const int32_t oldSelRow = r->selRow, oldSelCol = r->selCol;
    r->bUnstable = true;
    Tree& t = *r->pTree;
    if (what.repopulate) {
        ++ReportRefreshCounters().populates;
        r->hReport->cells.clear();
        RepViewReallocData(r);
        r->inPopulateMsg = true;
        const int32_t answer = RenderCall(r, kRenderPopulate, reinterpret_cast<intptr_t>(&r->hReport->cells));
        r->inPopulateMsg = false;
        if (answer != 0)
            return false;
    }
    // New cells need new totals, so a repopulate recalculates even when recalc was not asked for.
    if (what.repopulate || what.recalc) {
        if (what.notify)
            RenderCall(r, kRenderRecalcStarts);
        const bool summary = IsSummaryReport(r) && !t.noRecalc;
        if (summary) {
            const CellGrid grid = CellGridOf(r->hReport);
            RecalcTree(grid, 0);
            if (grid.hasSubs())
                PctTotalTree(grid, 0);
        }
        if (what.notify)
            RenderCall(r, kRenderRecalcDone);
        // Sent for a recalculated summary whether or not notify is set, unlike the start and done
        // messages.
        if (summary)
            RenderCall(r, kRenderAfterRecalc);
    }
    if (what.rebuild) {
        ++ReportRefreshCounters().rebuilds;
        DropSpreadsheet(r);
        if (!BuildSpreadsheet(r))
            return false;
        // A tree without sub-columns still has one data column for each node: 3 nodes give 3, and
        // with 2 sub-columns 6.
        r->numColsData = t.colCount * std::max(1, NumSubCols(r));
    }
    r->bUnstable = false;
    if (what.rebuild || what.reformat)
        FormatReport(r);
    if (what.rebuild || what.relayout) {
        LayoutReportWindow(r);
        // This first pass sets startX for LastScrollable; the visible range is counted again
        // below, once the old position is restored.
        HowManyShown(r);
        LastScrollable(r);
        r->firstRow = oldFirstRow;
        r->firstCol = oldFirstCol;
        r->selRow = oldSelRow;
        r->selCol = oldSelCol;
        // If any part of the old position no longer exists, all of it goes back to the start, so
        // scroll and selection stay together.
        if (r->firstRow > r->lastScrollRow || r->firstCol > r->lastScrollCol || r->selRow >= r->numVRows ||
            r->selCol >= NumCols(r)) {
            r->firstRow = r->firstCol = 0;
            r->selRow = r->selCol = 0;
        }
        // The first column must be a shown one, so hidden columns at the scroll position are
        // skipped.
        while (r->firstCol + r->rowHeaders < NumCols(r) &&
               !r->cols[size_t(r->firstCol + r->rowHeaders)].shown)
            ++r->firstCol;
        // With nothing selectable the search gives -1, which is raised to 0.
        r->selRow = std::max(0, NearestSelectableRow(r, r->selRow));
        r->selCol = std::max(0, NearestSelectableCol(r, r->selCol));
        HowManyShown(r);
        RepViewInvalidate(r);
    } else if (what.repopulate || what.recalc) {
        RepViewInvalidate(r);
    }
    r->newreport = false;
    // The recorded sorts and moves go again onto rows and columns built afresh; the sorts they apply
    // refresh without coming back here.
    static bool inHydrate = false;
    if (what.hydrate && !r->actionsApplied && !inHydrate) {
        inHydrate = true;
        // Set before the call, so a refresh made while the actions run finds them already applied.
        // inHydrate is shared by all reports, so another report refreshed meanwhile does not start
        // its own.
        r->actionsApplied = true;
        HydrateReport(r);
        inHydrate = false;
    }
    return true;
}

// Releases the report's rows, columns, cells and fonts but not the Report itself. inDestroy turns
// a second call into a no-op.
void TrashRepViewer(Report* r) {
    if (!r || r->inDestroy)
        return;
    r->inDestroy = true;
    DropSpreadsheet(r);
    r->mSortedVRows.clear();
    if (r->hReport)
        r->hReport->cells.clear();
    DestroyFonts(r->fonts);
}

// Resets number display in every case, and fonts, header and titles as asked. Without a report
// only the format changes and no fonts are built. A null format counts as success.
bool SetDefaultFormat(Report* r, ReportFormat* format, bool fonts, bool keepTitles, bool header) {
    if (!format)
        return true;
    if (fonts) {
        SetDefaultFonts(*format);
        if (r) {
            DestroyFonts(r->fonts);
            BuildFonts(r->fonts, *format);
        }
    }
    format->numberFlags = 0;
    format->optionBits = 1;
    if (header) {
        format->optionBits = 1;
        format->pageNumStyle = 0;
        format->hdrFtrAlign = 0;
        // Clears every switch first, so those not listed below, such as time and basis, end up
        // off.
        format->flags.fill(false);
        for (auto f : {ReportFormat::kShowCompanyName, ReportFormat::kShowTitle, ReportFormat::kShowSubtitle,
                       ReportFormat::kShowDate, ReportFormat::kShowExtraLine, ReportFormat::kShowPageNum,
                       ReportFormat::kHdrOnAllPages, ReportFormat::kFtrOnAllPages})
            format->flags[size_t(f)] = true;
        format->dateStyle = 0;
        if (keepTitles) {
            format->texts[ReportFormat::kTitleText] = format->texts[ReportFormat::kDefaultTitleText];
            format->texts[ReportFormat::kSubtitleText] = format->texts[ReportFormat::kDefaultSubtitleText];
        } else {
            for (auto t : {ReportFormat::kTitleText, ReportFormat::kDefaultTitleText,
                           ReportFormat::kSubtitleText, ReportFormat::kDefaultSubtitleText})
                format->texts[size_t(t)].clear();
        }
        format->texts[ReportFormat::kExtraLineText].clear();
    }
    // The column width rule goes back to 0, the common width, only when the titles are dropped
    // too.
    if (!keepTitles)
        format->columnSize = 0;
    return true;
}

bool ReLayoutReport(Report* r, Tree* newTree, bool rebuild) {
    if (!r)
        return false;
    // The entries hold node numbers of the old tree, so they are dropped before the new tree is
    // attached.
    if (rebuild)
        DropSpreadsheet(r);
    if (newTree)
        r->pTree = newTree;
    RefreshFlags f;
    f.rebuild = f.repopulate = f.recalc = rebuild;
    f.notify = f.reformat = f.relayout = f.hydrate = true;
    return RefreshReport(r, f);
}

// Builds the columns again from the transaction dictionary and keeps the rows, so it asks for
// measuring and layout but not for a rebuild. If the walk fails, no refresh follows.
bool TransDictChanged(Report* r) {
    if (!r || !r->pTree)
        return false;
    r->cols.clear();
    if (!WalkTransDict(r))
        return false;
    RefreshFlags f;
    f.notify = f.reformat = f.relayout = f.hydrate = true;
    return RefreshReport(r, f);
}

void DestroyReport(Report* r) {
    if (!r)
        return;
    // The callback is asked first, and an answer of 0 ends the matter here with the viewer's data
    // untouched. A tree without a callback goes straight to the cleanup.
    if (r->pTree && r->pTree->callback && RenderCall(r, kRenderDestroy, reinterpret_cast<intptr_t>(r)) == 0)
        return;
    TrashRepViewer(r);
}

void DrawCellSelection(const Report* r, const BigRect& cell) {
    // Rounded down so the one-pixel lines fall on whole pixels.
    const double middle = std::floor((cell.top + cell.bottom) / 2);
    const uint16_t black = CQ_GetPeloraBrush(-2);
    // Lines of 5, 3 and 1 pixels, pointing at the cell.
    for (int i = 0; i < 3; ++i) {
        const double half = 2 - i;
        CQ_MFillRect(QRectF(cell.left - 7 + i, middle - half, 1, 2 * half + 1), black);
        if (cell.right + 7 < r->BodyRect.right)
            CQ_MFillRect(QRectF(cell.right + 7 - i, middle - half, 1, 2 * half + 1), black);
    }
}

// Covers the markers that DrawCellSelection places beside the cell: a strip 7 wide on each side
// and one pixel taller than the cell at top and bottom, leaving the cell's own content alone.
void InvalidateCellSelection(const Report* r, const BigRect& cell) {
    const double top = cell.top - 1;
    const double height = cell.height() + 2;
    CQ_InvalidateRect(ViewOf(r), QRectF(cell.left - 7, top, 7, height));
    if (cell.right + 8 < r->BodyRect.right)
        CQ_InvalidateRect(ViewOf(r), QRectF(cell.right + 1, top, 7, height));
}

// Prints amounts in entry order, not in the order shown on screen.
void DumpData(const Report* r) {
    if (!r)
        return;
    DebugOpen();
    QString line;
    for (int32_t c = 0; c < NumCols(r); ++c)
        line += QString::asprintf("%18i", c);
    DebugPrint(line + QLatin1Char('\n'));
    for (int32_t row = 0; row < NumRows(r); ++row) {
        line = QString::asprintf("%3d.", row);
        for (int32_t c = 0; c < NumCols(r); ++c) {
            // Headings and other entries without data are left out with no blank in their place,
            // so later amounts move left under the column numbers.
            if (r->cols[size_t(c)].dataIndex < 0 || r->rows[size_t(row)].dataIndex < 0)
                continue;
            // Kept in a named variable because asprintf reads UTF-8 through the bare pointer,
            // which must stay valid during the call.
            const QByteArray amount = Money2NSString(FindBalVal(r, row, c), 0).toUtf8();
            line += QString::asprintf("(%2lu, %2lu), %14s", (unsigned long)r->rows[size_t(row)].dataIndex,
                                      (unsigned long)r->cols[size_t(c)].dataIndex, amount.constData());
        }
        DebugPrint(line + QLatin1Char('\n'));
    }
    DebugClose();
}

void DumpCols(const Report* r) {
    if (!r)
        return;
    DebugOpen();
    DebugPrint(QString::asprintf("NumCols = %lu\n", (unsigned long)NumCols(r)));
    for (int32_t c = 0; c < NumCols(r); ++c) {
        const ColEntry& col = r->cols[size_t(c)];
        const QByteArray title = Title(r, col).toUtf8();
        if (col.kind != kEntryHeading)
            DebugPrint(QString::asprintf("%25s ->OTHER, WIDTH:%i, Col = %3lu\n", title.constData(),
                                         int(col.width), (unsigned long)col.dataIndex));
        else
            DebugPrint(QString::asprintf("%25s ->LABEL, WIDTH:%i\n", title.constData(), int(col.width)));
    }
    DebugClose();
}

// Follows the visible order, unlike DumpData. The count printed first is of entries, so it can
// differ from the number of lines, as an entry of transaction lines prints once for each visible
// row.
void DumpRows(const Report* r) {
    if (!r)
        return;
    DebugOpen();
    DebugPrint(QString::asprintf("hRV->rows.numRows = %lu\n", (unsigned long)NumRows(r)));
    for (int32_t v = 0; v < r->numVRows; ++v) {
        const RowEntry& e = r->rows[size_t(MapRow(r->hVRows, v))];
        const QByteArray label = RowLabel(r, e).toUtf8();
        switch (e.kind) {
        case kEntryLines:
            DebugPrint(QStringLiteral("TRANSLINE\n"));
            break;
        case kEntryTotal:
            DebugPrint(QString::asprintf("%25s ->TOTAL, row = %3lu\n", label.constData(),
                                         (unsigned long)e.dataIndex));
            break;
        case kEntryData:
            DebugPrint(QString::asprintf("%25s ->VALUE, row = %3lu\n", label.constData(),
                                         (unsigned long)e.dataIndex));
            break;
        default:
            DebugPrint(QString::asprintf("%25s ->LABEL\n", label.constData()));
            break;
        }
    }
    DebugClose();
}
