/*
 * Paints a report by moving a pen over the view and drawing text, rules and marks where it stands.
 * ScreenReportPaint makes one CReportDrawScreen and hands it to the header driver, then to the
 * body driver. The Initialize hooks place the pen, the Prepare and Before hooks set up a row or
 * cell, the Put hooks draw there, and the After hooks move the pen on. A hook relies on the pen,
 * rectangle, font and colour left by earlier ones, so a changed order draws in the wrong place or
 * style.
 */
#include "reports/output/ReportScreen.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/WindowGlue.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "reports/engine/ReportStrings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int16_t kOverflowList = 7200;
constexpr int16_t kOverflowMark = 65;
constexpr int16_t kClipEndMode = 2;
// PutHeaderLine compares the whole word, while DrawFlags tests two bits of it: 2088 has neither
// 0x1 nor 0x2 set, and 2090 has 0x2, which gives right-aligned text. PutHeaderLine centres any
// other word by equal margins.
constexpr int kAlignWordLeft = 2088;
constexpr int kAlignWordRight = 2090;

QRectF ToQRect(const BigRect& b) {
    return QRectF(b.left, b.top, b.width(), b.height());
}

// Bit 0x2 is tested first, so a format with both bits, such as 3, is drawn right-aligned.
uint16_t DrawFlags(int textFormat) {
    uint16_t flags = kDrawTextSingleLine;
    if (textFormat & 0x2)
        flags |= kDrawTextRight;
    else if (textFormat & 0x1)
        flags |= kDrawTextCentre;
    return flags;
}

bool ValidFont(int index) {
    return index >= 0 && index < ReportFormat::kSectionCount;
}

} // namespace

CReportDrawScreen::CReportDrawScreen(Report* report) : CReportDraw(report) {
    const BigRect& b = report->BodyRect;
    // The update area is the whole body, so meetsUpdate leaves out rows beyond the body, not rows
    // outside a smaller repainted part.
    updateRect_ = b;
    notTransReport_ = !IsTransReport(report);
    if (const ReportFormat* f = report->format())
        numFormat_ = uint16_t(f->numberFlags);
    sortColor_ = QColor::fromRgba64(0x3838, 0x7575, 0xD7D7);
}

CReportDrawScreen::~CReportDrawScreen() {
    for (const auto& [rgb, b] : brushes_)
        CQ_MDestroyBrush(b);
}

uint16_t CReportDrawScreen::brush(const QColor& colour) {
    // try_emplace adds a 0 only for a new colour, and the real handle replaces it at once. Later
    // rules in that colour reuse the brush.
    auto [it, added] = brushes_.try_emplace(colour.rgba(), 0);
    if (added)
        it->second = CQ_MCreateSolidBrush(colour);
    return it->second;
}

// An index out of range changes nothing. That keeps curFont_ a valid section index, which drawText
// and the width measurements use unchecked.
void CReportDrawScreen::setFont(int index, bool withColour) {
    if (!ValidFont(index))
        return;
    curFont_ = index;
    if (withColour)
        curColor_ = report_->fonts[size_t(index)].color;
}

void CReportDrawScreen::drawText(const QString& text, const BigRect& rect, int textFormat, int16_t clip) {
    if (text.isEmpty())
        return;
    const RptFont& f = report_->fonts[size_t(curFont_)];
    CQ_DrawTextClip(text, ToQRect(rect), DrawFlags(textFormat), clip, CQ_fontWithPeloraID(f.fontId),
                    std::nullopt, curColor_);
}

void CReportDrawScreen::hLine(double left, double y, double width, const QColor& colour) {
    CQ_MFillRect(QRectF(left, y, std::max(1.0, width), 1), brush(colour));
}

// Rows start 3 below the column labels: labels 30 high and a body top of 50 put the first row at
// 83.
int32_t CReportDrawScreen::firstRowY() const {
    return int32_t(report_->htColLabels + report_->BodyRect.top) + 3;
}

int32_t CReportDrawScreen::transPenX() const {
    return report_->startX + (IsInvSmryReport(report_) ? report_->wtRowLabels : 0);
}

int16_t CReportDrawScreen::rowHeight(int32_t row) const {
    const int32_t e = MapRow(report_->hVRows, row);
    return e >= 0 && e < NumRows(report_) ? report_->rows[size_t(e)].fontHeight : 0;
}

// Edges that only touch don't count. For a body from 100 to 300, a row 20 high is out at 80, in at
// 290 although it runs past the bottom, and out at 300.
bool CReportDrawScreen::meetsUpdate(double top, double right, double height) const {
    return top < updateRect_.bottom && top + height > updateRect_.top && right > updateRect_.left;
}

bool CReportDrawScreen::InitializeHeader() {
    areaRect_ = report_->HdrRect; // the layout already left the vertical bar out
    setFont(ReportFormat::kCompany, false);
    return true;
}

void CReportDrawScreen::InitializeMainReport(int32_t) {
    setFont(0);
    CQ_SetBkMode(kTransparentBkMode);
    // Shares the label band among its title lines: 36 over 3 lines gives 12. The test avoids
    // dividing by zero when there are no title rows.
    titleLineHeight_ = report_->totColTitleRows ? report_->htColLabels / report_->totColTitleRows : 0;
}

void CReportDrawScreen::InitializeColumnTitles() {
    penX_ = report_->startX;
    setFont(0);
}

void CReportDrawScreen::InitializeTwoTitles() {
    setFont(0);
    penX_ = report_->startX + report_->wtRowLabels;
}

// Titles are drawn from the bottom up, so the pen starts at the band's lower edge. With that edge
// at 86 and lines of 12, the first title fills 74 to 86 and the next 62 to 74.
void CReportDrawScreen::BeforeColumnTitleSpecialized() {
    penY_ = int32_t(report_->htColLabels + report_->BodyRect.top);
}

void CReportDrawScreen::InitializeRowTitles(int16_t) {
    areaRect_ = report_->BodyRect;
    penY_ = firstRowY();
}

void CReportDrawScreen::InitializeSummaryBody() {
    penY_ = firstRowY();
}

void CReportDrawScreen::InitializeTransBody() {
    penX_ = transPenX();
    penY_ = firstRowY();
    // Steps back over the columns before the first one shown. From a pen at 10, two such columns
    // 60 and 40 wide give 10 - 68 - 48 = -106. Total titles are measured from here, so they move
    // with the columns.
    transStartX_ = penX_;
    for (int32_t c = FirstTransCol(report_, 0);
         c < FirstTransCol(report_, firstCol()) && c < NumCols(report_); ++c)
        transStartX_ -= report_->cols[size_t(c)].width + 8;
}

void CReportDrawScreen::FinishTransBody(int32_t) {
    if (selectionRect_.width() > 0)
        DrawCellSelection(report_, selectionRect_);
}

void CReportDrawScreen::PreColumnTitles(int32_t column, int32_t, bool*) {
    ColEntry& c = report_->cols[size_t(column)];
    cellRect_ =
        BigRect{double(penY_ - titleLineHeight_), double(penX_), double(penY_), double(penX_ + c.width)};
    c.rightEdge = int16_t(cellRect_.right);
    sortIndicatorWidth_ = c.sortColumn ? 9 : 0;
}

void CReportDrawScreen::PutColumnTitle(const QString& text, int16_t width, int textFormat, int32_t, int16_t,
                                       int32_t column) {
    cellRect_ =
        BigRect{double(penY_ - titleLineHeight_), double(penX_), double(penY_), double(penX_ + width)};
    report_->cols[size_t(column)].rightEdge = int16_t(cellRect_.right);
    drawText(text, cellRect_, textFormat, kClipEndMode);
    penY_ -= titleLineHeight_;
}

void CReportDrawScreen::PostColumnTitles(int32_t column, int32_t titleRow) {
    const ColEntry& c = report_->cols[size_t(column)];
    if (!c.sortColumn || titleRow != report_->totSubTitleRows - 1)
        return;
    const double x = cellRect_.right - sortIndicatorWidth_;
    const uint16_t b = brush(sortColor_);
    // Four steps of two lines each, 6, 4, 2 and 0 points wide, each one point further right.
    for (int step = 0; step < 4; ++step) {
        const double w = 6 - 2 * step;
        for (int k = 0; k < 2; ++k) {
            // For a cell from 50 to 62, descending puts its widest lines at 50 and 51 and its
            // narrowest at 54 and 55, so it points down. Ascending runs from 55 and 54 up to 51
            // and 50, so it points up.
            const double y =
                c.sortDescending ? cellRect_.top + 2 * step + k : cellRect_.bottom - 7 - 2 * step - k;
            if (w > 0)
                CQ_MFillRect(QRectF(x + step, y, w, 1), b);
        }
    }
}

void CReportDrawScreen::UnderlineColumnTitle(int32_t, int32_t) {
    hLine(cellRect_.left, cellRect_.bottom, cellRect_.width(), curColor_);
}

void CReportDrawScreen::BeforeTwoTitlesTextSpecialized(bool shown, int width) {
    if (shown)
        twoTitlesWork_ += width + 8;
}

void CReportDrawScreen::PutTwoTitlesText(const QString& text, int textFormat, int16_t clipMode, int16_t) {
    const BigRect rect{double(penY_ - titleLineHeight_), double(penX_), double(penY_),
                       double(penX_ + twoTitlesWork_)};
    drawText(text, rect, textFormat, clipMode);
    penY_ -= titleLineHeight_;
}

// Draws no rule. It drops the gap after the last column, so three columns of 50 span 3 * 58 - 8 =
// 166, and sets the pen at the lower edge of the upper titles, which PutTwoTitlesText fills
// upwards.
void CReportDrawScreen::UnderlineTwoTitles(int16_t) {
    twoTitlesWork_ -= 8;
    penY_ = int32_t(report_->totTwoTitleRows * titleLineHeight_ + report_->BodyRect.top);
}

bool CReportDrawScreen::PrepareSummaryRowTitle(int32_t row) {
    penX_ = report_->startX;
    return meetsUpdate(penY_, areaRect_.right, rowHeight(row));
}

bool CReportDrawScreen::PrepareSummaryRow(int32_t row, int16_t rowHeight) {
    const int32_t old = penX_;
    penX_ = report_->startX + report_->wtRowLabels;
    return meetsUpdate(penY_, old + areaRect_.right, rowHeight);
}

bool CReportDrawScreen::PrepareTransRow(int32_t row, int32_t, int32_t* lineIndex) {
    // With a sorted order present, the caller's line index is replaced even if the row then proves
    // to need no drawing.
    if (!report_->mSortedVRows.empty() && row < int32_t(report_->mSortedVRows.size()))
        *lineIndex = report_->mSortedVRows[size_t(row)];
    penX_ = transPenX();
    if (!meetsUpdate(penY_, penX_ + areaRect_.right, VisibleRowHeight(report_, row)))
        return false;
    firstTotalX_ = -1;
    return true;
}

void CReportDrawScreen::PrepareTransLineRow(int32_t row, int32_t entry, int16_t) {
    setFont(ReportFormat::kTransLine);
    penX_ = transPenX();
    if (row == report_->selRow)
        selectionRect_ = BigRect{double(penY_), double(penX_),
                                 double(penY_ + report_->rows[size_t(entry)].height), double(penX_)};
}

void CReportDrawScreen::PrepareBegBalTransRow(int32_t) {
    setFont(ReportFormat::kRowLabels);
    penX_ = transPenX();
}

void CReportDrawScreen::PrepareEndBalTransRow(int32_t, int16_t fontIndex) {
    setFont(fontIndex);
    penX_ = transPenX();
}

void CReportDrawScreen::BeforeTranslineCell(int32_t column, int32_t entry) {
    const int16_t h = entry >= 0 && entry < NumRows(report_) ? report_->rows[size_t(entry)].fontHeight : 0;
    cellRect_ = BigRect{double(penY_), double(penX_), double(penY_ + h),
                        double(penX_ + report_->cols[size_t(column)].width)};
}

void CReportDrawScreen::SelectSummaryCell(int32_t column, int32_t row) {
    cellRect_ = BigRect{double(penY_), double(penX_), double(penY_ + rowHeight(row)),
                        double(penX_ + report_->cols[size_t(column)].width)};
    selectionRect_ = cellRect_;
    DrawCellSelection(report_, cellRect_);
}

void CReportDrawScreen::AfterColumnInRow(int32_t column) {
    penX_ += report_->cols[size_t(column)].width + 8;
}

// The right edge follows the pen, gap included: a selected line with columns of 60 and 40 ends up
// 68 + 48 = 116 wide.
void CReportDrawScreen::AfterTranslineColumnInRow(int32_t column, int32_t row) {
    const int32_t step = report_->cols[size_t(column)].width + 8;
    penX_ += step;
    if (row == report_->selRow)
        selectionRect_.right += step;
}

bool CReportDrawScreen::AfterSummaryRow(int32_t row, bool) {
    penY_ += report_->rows[size_t(MapRow(report_->hVRows, row))].height;
    return true;
}

bool CReportDrawScreen::AfterTxRow(int32_t, int32_t row) {
    penY_ += VisibleRowHeight(report_, row);
    return true;
}

void CReportDrawScreen::FixFirstTotalStartsAt(bool flag) {
    if (flag && firstTotalX_ == -1)
        firstTotalX_ = penX_;
}

// Measures with the current font, so the total's font must be set first. With transStartX_ at 10,
// a label 80 wide and indent 2, the pen lands at 10 + 80 + 12 + 6 = 108, which is also the right
// edge PutRowTitle draws to.
void CReportDrawScreen::BeforeTransTotalTitle(const QString& label, int32_t entry) {
    const RowEntry& e = report_->rows[size_t(entry)];
    penX_ = transStartX_ + CalcTextWidth(label, report_->fonts[size_t(curFont_)]) + 6 * e.indent + 6;
    cellRect_ = BigRect{double(penY_),
                        double(report_->startX + (IsInvSmryReport(report_) ? report_->wtRowLabels : 0)),
                        double(penY_ + e.fontHeight), double(penX_)};
}

// For a pen at 100, a column 80 wide and data 50 wide, indentClass 0 starts at 130, flush right.
// Class 1 starts at 115, centred, unless classes is 1; the remaining cases start at 100.
void CReportDrawScreen::FormatSmryNumberCell(int32_t row, int32_t column, int16_t fontIndex) {
    const ColEntry& c = report_->cols[size_t(column)];
    const RowEntry& e = report_->rows[size_t(MapRow(report_->hVRows, row))];
    double x = penX_;
    if (e.indentClass == 0)
        x = penX_ + c.width - c.dataWidth;
    else if (e.indentClass == 1 && c.classes != 1)
        x = penX_ + (c.width - c.dataWidth) / 2;
    cellRect_ = BigRect{double(penY_), x, double(penY_ + e.fontHeight), x + c.dataWidth};
    // Shares the cell's right edge but reaches left to 8, so a number that nearly fills the cell
    // still has room when PutDataCell moves the right edge in.
    wideNumberRect_ = BigRect{double(penY_), 8, double(penY_ + e.fontHeight), x + c.dataWidth};
    useWideRect_ = true;
    setFont(fontIndex);
    // Clears the previous cell's flag, so SetTheRedFlag has to come after this call and before
    // PutDataCell.
    redFlag_ = false;
}

void CReportDrawScreen::AfterTransDataCell(int16_t fontIndex) {
    if (ValidFont(fontIndex))
        curColor_ = report_->fonts[size_t(fontIndex)].color;
}

// The title leaves room for the date prepared beside it: at most 1.5 times half of what the view's frame
// keeps beside the date, narrowed evenly on both sides.
void CReportDrawScreen::limitTitleWidth(BigRect& rect) const {
    // A view 600 wide and a date 80 wide give a half of 260 and a limit of 390, so a title of 450
    // loses 30 on each side. dateRect is read as it stands, so the date must be placed before the
    // title.
    const auto half =
        int32_t(std::trunc((std::trunc(report_->TotalRect.width()) - report_->dateRect.width()) * 0.5));
    const int32_t most = half + half / 2;
    if (most <= 0 || rect.width() <= most)
        return;
    const double cut = (rect.width() - most) / 2;
    rect.left += cut;
    rect.right -= cut;
}

// Side and line choose the font, the top and the report rectangle that receives the result. The
// time, date and basis take their tops from the company, title and subtitle lines, so those tops
// must be set beforehand. A pair not listed is drawn as a subtitle at top 0.
void CReportDrawScreen::PutHeaderLine(const QString& text, int alignment, int lineHeight, int16_t placement,
                                      int32_t side, int32_t line, int32_t) {
    int font = ReportFormat::kSubTitle;
    BigRect* record = &report_->subtitleRect;
    double top = 0;
    if (side == 2 && line == 1) {
        font = ReportFormat::kCompany;
        record = &report_->companyNameRect;
        top = report_->companyNameRect.top;
    } else if (side == 2 && line == 2) {
        font = ReportFormat::kTitle;
        record = &report_->titleRect;
        top = report_->titleRect.top;
    } else if (side == 2 && line == 3) {
        top = report_->subtitleRect.top;
    } else if (side == 1 && line == 1) {
        font = ReportFormat::kTime;
        record = &report_->timeRect;
        top = report_->companyNameRect.top;
    } else if (side == 1 && line == 2) {
        font = ReportFormat::kDate;
        record = &report_->dateRect;
        top = report_->titleRect.top;
    } else if (side == 1 && line == 3) {
        font = ReportFormat::kBasis;
        record = &report_->basisRect;
        top = report_->subtitleRect.top;
    }
    // Cut before measuring, so the width matches the text that is drawn.
    const QString shown = CutToChars(text, 79);
    setFont(font);
    const int height = lineHeight ? lineHeight : report_->fonts[size_t(font)].lineHeight;
    const int32_t textWidth = CalcTextWidth(shown, report_->fonts[size_t(font)]);
    double w = textWidth + 6;
    const double usable = areaRect_.right - areaRect_.left - 16;
    double margin = 0;
    // In an area from 0 to 600 the usable width is 584. A centred text 200 wide gets margins of
    // (600 - 222) / 2 = 189 and runs from 189 to 411; one 700 wide is held between 8 and 592.
    if (w >= usable) {
        w = usable;
        margin = 8;
    } else {
        margin = std::trunc((areaRect_.width() - (textWidth + 22)) / 2);
    }
    BigRect rect{top, 0, top + height, 0};
    if (alignment == kAlignWordRight) {
        rect.right = areaRect_.right - 8;
        rect.left = rect.right - w;
    } else if (alignment == kAlignWordLeft) {
        rect.left = 8;
        rect.right = w + 8;
    } else {
        rect.left = areaRect_.left + margin;
        rect.right = areaRect_.right - margin;
    }
    if (side == 2 && line == 2)
        limitTitleWidth(rect);
    const RptFont& f = report_->fonts[size_t(font)];
    if (placement == 4)
        CQ_DrawText(shown, ToQRect(rect), DrawFlags(alignment), CQ_fontWithPeloraID(f.fontId), std::nullopt,
                    curColor_);
    else
        drawText(shown, rect, alignment, placement);
    *record = rect;
}

void CReportDrawScreen::PutRowTitle(const QString& text, int16_t width, int textFormat, int32_t indent,
                                    int32_t row, bool) {
    // Here the title gets its own rectangle, with the indent taken out of the width: pen 10, width
    // 120 and indent 2 give 22 to 130. In the other reports cellRect_ must already be set, as
    // BeforeTransTotalTitle does.
    if (notTransReport_ || IsInvSmryReport(report_)) {
        const RowEntry& e = report_->rows[size_t(MapRow(report_->hVRows, row))];
        setFont(e.grandTotal ? ReportFormat::kTotals : ReportFormat::kRowLabels);
        const BigRect rect{double(penY_), double(penX_ + 6 * indent), double(penY_ + e.fontHeight),
                           double(penX_ + width)};
        if (!text.isEmpty() && meetsUpdate(rect.top, rect.right, rect.height()))
            drawText(text, rect, textFormat, kClipEndMode);
        return;
    }
    drawText(text, cellRect_, textFormat, kClipEndMode);
}

void CReportDrawScreen::PutCheckCell(int16_t mark, int32_t, int32_t) {
    if (DrawContext* context = CurrentDrawContext(); context && context->painter)
        DrawCheckInRect(*context->painter, ToQRect(cellRect_), CheckMarkForStyle(mark));
}

void CReportDrawScreen::PutDataCell(const QString& text, int textFormat, int16_t fontIndex, CellDataType type,
                                    int32_t, int32_t) {
    // These types keep the current font and show only what precedes the first carriage return,
    // since a cell is drawn as a single line.
    if (type >= kCellWhole && type <= kCellText) {
        drawText(text.section(QLatin1Char('\r'), 0, 0), cellRect_, textFormat, kClipEndMode);
        return;
    }
    setFont(fontIndex);
    const QColor saved = curColor_;
    if (redFlag_ && type == kCellAmount)
        curColor_ = QColor(Qt::red);
    BigRect target = useWideRect_ ? wideNumberRect_ : cellRect_;
    useWideRect_ = false;
    const RptFont& metrics =
        report_->fonts[size_t(ValidFont(fontIndex) ? int(fontIndex) : int(ReportFormat::kData))];
    QString shown = text;
    // A clipped number would read as a different amount, so one wider than the cell is replaced
    // whole by the overflow mark. One exactly as wide still fits.
    if (CalcTextWidth(text, report_->fonts[size_t(curFont_)]) > cellRect_.width()) {
        shown = GetIndNSString(kOverflowList, kOverflowMark);
    } else if ((numFormat_ & 0x4) && !text.endsWith(QLatin1Char('-'))) {
        // Keeps digits aligned with negatives in right-aligned cells: with a right edge of 180 and
        // a minus 4 wide, 1,200 ends at 176, as do the digits of 1,200-.
        target.right -= metrics.wMinus;
    } else if ((numFormat_ & 0x8) && !text.endsWith(QLatin1Char(')'))) {
        target.right -= metrics.wParen;
    }
    drawText(shown, target, textFormat, kClipEndMode);
    curColor_ = saved;
}

void CReportDrawScreen::UnderlineCell(int32_t, int32_t) {
    const QColor colour = notTransReport_ ? CQ_colorWithPeloraColor(7) : curColor_;
    hLine(cellRect_.left, cellRect_.bottom - 1, cellRect_.width(), colour);
}

// With a cell bottom at 200, non-transaction reports get rules at 199 and 202; transaction reports
// get just the lower one, in the current colour.
void CReportDrawScreen::UnderlineCellGrandTotal(int32_t, int32_t) {
    QColor colour = curColor_;
    if (notTransReport_) {
        colour = CQ_colorWithPeloraColor(7);
        hLine(cellRect_.left, cellRect_.bottom - 1, cellRect_.width(), colour);
    }
    hLine(cellRect_.left, cellRect_.bottom + 2, cellRect_.width(), colour);
}

std::unique_ptr<CReportDraw> ScreenReportInit(Report* r) {
    return r ? std::make_unique<CReportDrawScreen>(r) : nullptr;
}

// An unstable report is left undrawn. A new object for each paint means no pen, font or selection
// carries over.
void ScreenReportPaint(Report* r) {
    if (!r || r->bUnstable)
        return;
    std::unique_ptr<CReportDraw> draw = ScreenReportInit(r);
    DrawReportHdr(r, draw.get());
    DrawReport(r, draw.get());
}
