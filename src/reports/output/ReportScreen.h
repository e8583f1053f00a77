/*
 * Holds the pen, rectangles, font and colour that the drawing hooks share during a paint. The
 * overrides that initialise and prepare set this state, those that put or underline draw from it,
 * and those named After move the pen, so the results depend on the order of calls. Painting also
 * writes to the report: the columns' right edges and the header rectangles are updated as they are
 * placed.
 */
#pragma once

// The screen destination of the drawing interface: turns the drivers' calls into text, rules and marks
// drawn through the drawing layer into the view that has the drawing focus (a report view's paint, or an
// image in tests). One object per paint. Main thread only.

#include "reports/output/ReportDraw.h"

#include <QColor>

#include <map>

class CReportDrawScreen : public CReportDraw {
public:
    explicit CReportDrawScreen(Report* report);
    ~CReportDrawScreen() override;

    int Destination() override { return 0; }
    bool InitializeHeader() override;
    void InitializeMainReport(int32_t lastRow) override;
    void InitializeColumnTitles() override;
    void InitializeTwoTitles() override;
    void BeforeColumnTitleSpecialized() override;
    void InitializeRowTitles(int16_t) override;
    void InitializeSummaryBody() override;
    void InitializeTransBody() override;
    void FinishTransBody(int32_t) override;
    // Holds until the next FormatSmryNumberCell clears it; PutDataCell applies it to amount cells
    // only.
    void SetTheRedFlag(bool flag) override { redFlag_ = flag; }
    // Answers for the column last given to PreColumnTitles, so that call has to come first.
    int16_t GetSortIndicatorWidth() override { return int16_t(sortIndicatorWidth_); }

    void PreColumnTitles(int32_t column, int32_t titleRow, bool* hasText) override;
    void PutColumnTitle(const QString& text, int16_t width, int textFormat, int32_t columnNumber,
                        int16_t titleRow, int32_t column) override;
    void PostColumnTitles(int32_t column, int32_t titleRow) override;
    void AfterColumnTitle(int16_t width, bool numeric) override { penX_ += width + 8; }
    void UnderlineColumnTitle(int32_t columnNumber, int32_t titleRows) override;
    void BeforeTwoTitlesTextSpecialized(bool shown, int width) override;
    void PutTwoTitlesText(const QString& text, int textFormat, int16_t clipMode, int16_t titleRow) override;
    // Adds back the gap of 8 that UnderlineTwoTitles took off the summed width, so the next upper
    // title starts on a column edge.
    void AfterTwoTitlesColumn(int16_t span) override { penX_ += twoTitlesWork_ + 8; }
    void UnderlineTwoTitles(int16_t titleRows) override;

    bool PrepareSummaryRowTitle(int32_t row) override;
    bool PrepareSummaryRow(int32_t row, int16_t rowHeight) override;
    bool PrepareTransRow(int32_t row, int32_t entry, int32_t* lineIndex) override;
    void PrepareTransLineRow(int32_t row, int32_t entry, int16_t fontIndex) override;
    void PrepareBegBalTransRow(int32_t row) override;
    void PrepareEndBalTransRow(int32_t row, int16_t fontIndex) override;
    void BeforeTranslineCell(int32_t column, int32_t entry) override;
    void SelectSummaryCell(int32_t column, int32_t row) override;
    void AfterColumnInRow(int32_t column) override;
    void AfterTranslineColumnInRow(int32_t column, int32_t row) override;
    bool AfterSummaryRow(int32_t row, bool body) override;
    bool AfterTxRow(int32_t entry, int32_t row) override;
    void FixFirstTotalStartsAt(bool flag) override;
    void BeforeTransTotalTitle(const QString& label, int32_t entry) override;
    void FormatSmryNumberCell(int32_t row, int32_t column, int16_t fontIndex) override;
    void AfterTransDataCell(int16_t fontIndex) override;

    void PutHeaderLine(const QString& text, int alignment, int lineHeight, int16_t placement, int32_t side,
                       int32_t line, int32_t fontIndex) override;
    void PutRowTitle(const QString& text, int16_t width, int textFormat, int32_t indent, int32_t row,
                     bool emphasised) override;
    void PutCheckCell(int16_t mark, int32_t columnNumber, int32_t row) override;
    void PutDataCell(const QString& text, int textFormat, int16_t fontIndex, CellDataType type,
                     int32_t columnNumber, int32_t row) override;
    void UnderlineCellGrandTotal(int32_t columnNumber, int32_t row) override;
    void UnderlineCell(int32_t columnNumber, int32_t row) override;

    // The rectangle of the cell or title drawn last (tests).
    const BigRect& cellRect() const { return cellRect_; }

private:
    void setFont(int index, bool withColour = true);
    void drawText(const QString& text, const BigRect& rect, int textFormat, int16_t clip);
    void limitTitleWidth(BigRect& rect) const;
    void hLine(double left, double y, double width, const QColor& colour);
    int32_t firstRowY() const;
    int32_t transPenX() const;
    int16_t rowHeight(int32_t row) const;
    bool meetsUpdate(double top, double right, double height) const;
    uint16_t brush(const QColor& colour);

    // Set once, in the constructor, to the report's whole body.
    BigRect updateRect_;
    // areaRect_ is the header while its lines are placed and the body from InitializeRowTitles on.
    // selectionRect_ starts without width for a selected transaction line and widens column by
    // column, so its marks can be drawn only after the row.
    BigRect areaRect_, cellRect_, wideNumberRect_, selectionRect_;
    int32_t titleLineHeight_ = 0;
    // -1 means no total has been met in the current row; PrepareTransRow resets it.
    int32_t firstTotalX_ = -1;
    // May be negative: it is where the first transaction column would start if none were scrolled
    // away.
    int32_t transStartX_ = 0;
    // While titles are drawn penY_ is the bottom of the next line and moves up; in the body it is
    // the top of the current row and moves down.
    int32_t penX_ = 0, penY_ = 0;
    bool notTransReport_ = true;
    bool redFlag_ = false;
    // Lasts for one number: FormatSmryNumberCell sets it and PutDataCell clears it when it picks
    // the rectangle.
    bool useWideRect_ = false;
    int32_t sortIndicatorWidth_ = 0;
    QColor sortColor_;
    // Index into the report's fonts, changed only through setFont, which rejects values out of
    // range.
    int curFont_ = 0;
    QColor curColor_;
    // Owns one brush handle per colour; the destructor destroys them.
    std::map<QRgb, uint16_t> brushes_;
};

// One destination for one paint.
std::unique_ptr<CReportDraw> ScreenReportInit(Report* r);
// Paints header and body of a stable report into the context that has the drawing focus.
void ScreenReportPaint(Report* r);
