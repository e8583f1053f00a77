/*
 * Draws text cells, boxes, borders, grids, check marks and images through the painter of the
 * current draw context. Sizes given in DIM are converted to device elements first, and the print
 * manager's page offset, itself in elements, is then added once to each box. The drawing methods
 * of LowDCPrinter answer true without drawing when the current page is not to be printed, so a
 * caller carries on as if they had succeeded. Colour and line width are kept in the shared draw
 * context and persist between calls, which is why several methods set them back before returning.
 */
#include "printing/engine/LowPrinter.h"

#include "printing/engine/Art.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <QFileInfo>
#include <QPainterPath>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kRoundedRadius = 15;
constexpr int kImageDpi = 300;

FontManager* fonts() {
    return gPrintMgr ? gPrintMgr->fontManager.get() : nullptr;
}

// A context without a painter counts as none, so the helpers below need only one null test.
DrawContext* context() {
    DrawContext* c = CurrentDrawContext();
    return c && c->painter ? c : nullptr;
}

void setFill(const QColor& color) {
    if (DrawContext* c = context()) {
        c->fillColor = color;
        c->strokeColor = color;
    }
}

void setLineWidth(double width) {
    if (DrawContext* c = context())
        c->lineWidth = width;
}

double lineWidth() {
    const DrawContext* c = context();
    return c ? c->lineWidth : kDefaultLineWidth;
}

void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawLineFromTo(x1, y1, x2, y2);
}

void frame(const FixedRect& r) {
    line(r.left, r.top, r.right, r.top);
    line(r.left, r.bottom, r.right, r.bottom);
    line(r.left, r.top, r.left, r.bottom);
    line(r.right, r.top, r.right, r.bottom);
}

// Draws the string from the top-left of the rectangle, cut at the tail to its width.
void drawString(const FONT& font, const QString& text, const QRectF& rect, const QColor& color) {
    DrawContext* c = context();
    if (!c)
        return;
    // Only the width of the rectangle limits the text; its height is not used. A negative width is
    // treated as 0.
    const QString shown = font.metrics().elidedText(text, Qt::ElideRight, std::max(0.0, rect.width()));
    QPainter& p = *c->painter;
    p.save();
    p.setFont(font.font);
    p.setPen(color);
    // drawText takes the baseline, so the ascent is added to turn the top edge into one.
    p.drawText(QPointF(rect.left(), rect.top() + font.metrics().ascent()), shown);
    p.restore();
}

} // namespace

// The widths are bit flags tested from thin to thick, so the thinnest wins when several are set. 0
// means that the style names no width, and callers then leave the context's line width as it is.
double BorderLineWidth(uint16_t style) {
    if (style & kWidthQuarter)
        return 0.25;
    if (style & kWidthHalf)
        return 0.5;
    if (style & kWidthOne)
        return 1.0;
    if (style & kWidthOneAndHalf)
        return 1.5;
    if (style & kWidthTwo)
        return 2.0;
    return 0;
}

bool PrintingCurrentPage() {
    return !gPrintMgr || gPrintMgr->printCurrentPage;
}

// ---- LowPrinter ------------------------------------------------------------------------------------------

void LowPrinter::GetElementsPerInch(int* x, int* y) const {
    // A resolution of 0 counts as unset and is answered as 72. Either pointer may be null.
    if (x)
        *x = xElementsPerInch ? xElementsPerInch : 72;
    if (y)
        *y = yElementsPerInch ? yElementsPerInch : 72;
}

void LowPrinter::SetElementsPerInch(int x, int y) {
    xElementsPerInch = x;
    yElementsPerInch = y;
    // The gap between double rules and the side inset are kept in elements, so they have to be
    // worked out again whenever the resolution changes.
    lineGap = PR_xn_over_d(y, kDimLineGap, kDimPerInch);
    sideInset = PR_xn_over_d(x, kDimLine, kDimPerInch);
}

void LowPrinter::GetPageSize(long* width, long* height) const {
    int x = 72, y = 72;
    GetElementsPerInch(&x, &y);
    // An unset page dimension is answered as 0.
    if (width)
        *width = pageWidth ? ElementsToDim(pageWidth, x) : 0;
    if (height)
        *height = pageHeight ? ElementsToDim(pageHeight, y) : 0;
}

bool LowPrinter::DoArt(Art* art, FixedRect box) {
    if (!art)
        return true;
    const int32_t dx = gPrintMgr ? gPrintMgr->pageXOffset : 0;
    const int32_t dy = gPrintMgr ? gPrintMgr->pageYOffset : 0;
    // The offset is added here and not in the LowDCPrinter override, which passes its box on
    // unchanged; adding it there as well would shift the art twice.
    box = {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    return art->render(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

// ---- LowDCPrinter ----------------------------------------------------------------------------------------

FixedRect LowDCPrinter::offset(FixedRect r) const {
    const int32_t dx = gPrintMgr ? gPrintMgr->pageXOffset : 0;
    const int32_t dy = gPrintMgr ? gPrintMgr->pageYOffset : 0;
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool LowDCPrinter::DoArt(Art* art, FixedRect box) {
    if (!PrintingCurrentPage())
        return true;
    return LowPrinter::DoArt(art, box);
}

bool LowDCPrinter::LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just,
                           uint16_t font, COL_BORDER border, const PrColor& color) {
    if (!PrintingCurrentPage())
        return true;
    // From here on the cell includes the page offset, for the text and for the rule drawn after
    // it.
    cell = offset(cell);
    if (text && length > 0 && text[0] != '\0') {
        FontManager* fm = fonts();
        const FontRef f = fm ? fm->ActivateFont(font) : nullptr;
        // Without a usable font the call fails before the rule is drawn. A cell with no text needs
        // no font and still gets its rule.
        if (!f)
            return false;
        const PrColor textColor = PrColorEquals(color, NO_COLOR) ? fm->GetColor(font) : color;
        const QString s = QString::fromUtf8(text, length);
        const QFontMetricsF& m = f->metrics();
        const auto w = int32_t(std::trunc(PrintTextWidth(*f, s)));
        const auto h = int32_t(std::trunc(m.leading() + m.ascent() + m.descent()));
        // Left-justified text that starts with a point gets one more element of width. The rule
        // below uses the same cell, so it grows by one as well.
        if (s.startsWith(QLatin1Char('.')) && just == kJustLeft)
            cell.right += 1;
        // Slack never goes below 0, so text wider than the cell starts at its left edge under
        // every justification. In a cell from 100 to 200, text 60 wide leaves a slack of 40:
        // centred it starts at 120, right-justified at 140, or at 139 when the printer fits to the
        // page.
        const int32_t hSlack = std::max(0, cell.right - cell.left - w);
        int32_t x = cell.left;
        if (just == kJustCentre)
            x = cell.left + hSlack / 2;
        else if (just == kJustRight || just == kJustRight2)
            x = cell.left + hSlack - ((printer && printer->fitToPage) ? 1 : 0);
        const int32_t vSlack = std::max(0, cell.bottom - cell.top - h);
        // Text sits at the bottom of the cell unless a flag says otherwise, and kCellCentre takes
        // precedence over kCellTop.
        int32_t y = cell.top + vSlack;
        if (flags & kCellCentre)
            y = cell.top + vSlack / 2;
        else if (flags & kCellTop)
            y = cell.top;
        // The span only supplies the width at which the text is cut. With kCellClip that is the
        // width of the cell; without it the span widens to take in the measured text.
        const int32_t spanLeft = (flags & kCellClip) ? cell.left : std::min(cell.left, x);
        const int32_t spanRight = (flags & kCellClip) ? cell.right : std::max(cell.right, x + w);
        const double descender = -m.descent();
        // The top is raised by the descent and drawString adds the ascent, so with ascent 10 and
        // descent 3 the baseline lies at y + 7.
        drawString(*f, s,
                   QRectF(x, y + descender, spanRight - spanLeft, (cell.bottom - cell.top) - descender),
                   PrColorValue(textColor));
    }
    drawRule(cell, border);
    return true;
}

void LowDCPrinter::drawRule(FixedRect cell, COL_BORDER border) {
    // kBorderNone7 lies inside the accepted range but draws nothing, so it is excluded by name.
    if (border <= kBorderNone || border > kBorderBoxDoubleUnderline || border == kBorderNone7)
        return;
    const int32_t d = lineGap;
    const int32_t s = sideInset;
    setFill(Qt::black);
    // This first switch only moves the edges of the local copy of the cell; the second one draws
    // from the result. Underlines drop by the line gap to stand clear of the cell.
    switch (border) {
    case kBorderUnderlineInset:
    case kBorderDoubleUnderlineInset:
        cell.left += s / 2;
        cell.right -= s / 2;
        cell.bottom += d;
        break;
    case kBorderUnderline:
    case kBorderDoubleUnderline:
    case kBorderBoxUnderline:
    case kBorderBoxDoubleUnderline:
        cell.bottom += d;
        break;
    case kBorderStrike:
    case kBorderStrikeAndUnder:
        // The bottom becomes the middle of the cell: top 10 and bottom 30 give 20. For
        // kBorderStrikeAndUnder the second line then follows one gap below that middle line.
        cell.bottom = cell.bottom - (cell.bottom - cell.top) / 2;
        break;
    default:
        break;
    }
    switch (border) {
    case kBorderUnderlineInset:
    case kBorderUnderline:
    case kBorderStrike:
    case kBorderBoxUnderline:
        line(cell.left, cell.bottom, cell.right, cell.bottom);
        break;
    case kBorderDoubleUnderlineInset:
    case kBorderDoubleUnderline:
    case kBorderStrikeAndUnder:
    case kBorderBoxDoubleUnderline:
        line(cell.left, cell.bottom, cell.right, cell.bottom);
        line(cell.left, cell.bottom + d, cell.right, cell.bottom + d);
        break;
    case kBorderFrame:
        frame(cell);
        break;
    case kBorderDoubleFrame:
        frame({cell.left + d, cell.top + d, cell.right - d, cell.bottom - d});
        frame(cell);
        break;
    default:
        break;
    }
}

bool LowDCPrinter::GenericLowRect(const D_RECT& rect, const char* text, int32_t length, uint16_t just,
                                  int16_t vjust, uint16_t font, uint16_t borderStyle, int32_t hMargin,
                                  int32_t vMargin, BK_MODE, const PrColor& fill, const PrColor& lineColor,
                                  D_POINT* reported) {
    if (!PrintingCurrentPage())
        return true;
    int x = 72, y = 72;
    GetElementsPerInch(&x, &y);
    const FixedRect box = offset(DRectToFixedRect(rect, x, y));
    // The fill comes first, so that text and border end up on top of it.
    if (!PrColorEquals(fill, PR_TRANSPARENT_WHITE)) {
        int32_t grow = 0;
        // When at least one side has no line, the fill is extended at the right and bottom edges
        // that lack one: by 1 for kWidthOne, by 2 for the two wider styles. With kWidthTwo and no
        // right side, a box ending at 200 is filled to 202.
        if ((borderStyle & kAllSides) != kAllSides) {
            if (borderStyle & kWidthOne)
                grow = 1;
            else if (borderStyle & (kWidthOneAndHalf | kWidthTwo))
                grow = 2;
        }
        const int32_t right = box.right + ((borderStyle & kSideRight) ? 0 : grow);
        const int32_t bottom = box.bottom + ((borderStyle & kSideBottom) ? 0 : grow);
        if (DrawContext* c = context())
            c->painter->fillRect(QRect(box.left, box.top, right - box.left, bottom - box.top),
                                 PrColorValue(fill));
    }
    bool ok = true;
    if (text && length > 0 && text[0] != '\0')
        ok = drawBoxText(box, text, length, just, vjust, font, hMargin, vMargin, reported);
    // Text that could not be drawn leaves the box without its border, and the failure is passed
    // on.
    if (ok && borderStyle != 0)
        drawBorder(box, borderStyle, lineColor);
    return ok;
}

bool LowDCPrinter::drawBoxText(const FixedRect& box, const char* text, int32_t length, uint16_t just,
                               int16_t vjust, uint16_t font, int32_t hMargin, int32_t vMargin,
                               D_POINT* reported) {
    FontManager* fm = fonts();
    const FontRef f = fm ? fm->ActivateFont(font) : nullptr;
    if (!f)
        return false;
    const QString s = QString::fromUtf8(text, length);
    const QFontMetricsF& m = f->metrics();
    const auto w = int32_t(std::trunc(PrintTextWidth(*f, s)));
    auto h = int32_t(std::trunc(m.leading() + m.ascent() + m.descent()));
    // The flag is removed after use because the switch on vjust below knows only the plain values.
    // Measuring by the ascent alone places the text as if it had no descender.
    if (vjust & kVJustAscent) {
        h = int32_t(std::trunc(m.ascent()));
        vjust = int16_t(vjust & ~kVJustAscent);
    }
    int xd = 72, yd = 72;
    GetElementsPerInch(&xd, &yd);
    const int32_t hm = DimToElements(hMargin, xd);
    const int32_t vm = DimToElements(vMargin, yd);
    int32_t x = box.left;
    const int32_t hSlack = (box.right - box.left) - w;
    // Justification applies only when the slack exceeds the margin; otherwise the text starts at
    // the left edge, and an unknown justification passes unnoticed. In a box from 0 to 200 with
    // text 60 wide and margin 5, the slack is 140: left starts at 5, centred at 70, right at 135.
    if (hSlack > hm) {
        switch (just) {
        case kJustLeft:
            x = box.left + hm;
            break;
        case kJustCentre:
            x = box.left + hSlack / 2;
            break;
        case kJustRight:
        case kJustRight2:
            x = box.left + hSlack - hm;
            break;
        case kJustIndented:
            // The indent is a fixed kDimLine turned into horizontal elements; the margin plays no
            // part in it.
            x = box.left + PR_xn_over_d(xd, kDimLine, kDimPerInch);
            break;
        default:
            return false;
        }
    }
    int32_t y = box.top;
    const int32_t vSlack = (box.bottom - box.top) - h;
    // The same rule as for the horizontal position. In a box 30 high with text 12 high and margin
    // 2, the slack is 18, so the text starts 2, 9 or 16 below the top.
    if (vSlack > vm) {
        switch (vjust) {
        case kVJustTop:
            y = box.top + vm;
            break;
        case kVJustCentre:
            y = box.top + vSlack / 2;
            break;
        case kVJustBottom:
            y = box.top + vSlack - vm;
            break;
        default:
            return false;
        }
    }
    // Here the descent is cut to whole elements, so 2.7 raises the text by 2; LowRect keeps the
    // fraction.
    const auto d = int32_t(std::trunc(-m.descent()));
    drawString(*f, s, QRectF(x, y + d, box.right - box.left, (box.bottom - box.top) - d),
               PrColorValue(fm->GetColor(font)));
    // The size is reported in elements, not DIM, and the height is the ascent alone under
    // kVJustAscent. The caller's point is left untouched when there is no text or the page is
    // skipped.
    if (reported)
        *reported = {w, h};
    return true;
}

void LowDCPrinter::drawBorder(const FixedRect& box, uint16_t style, const PrColor& lineColor) {
    const double width = BorderLineWidth(style);
    if (width > 0)
        setLineWidth(width);
    setFill(PrColorValue(lineColor));
    // Rounded corners need all four sides together with the one-and-a-half width bit; every other
    // combination draws its sides one by one. The middle lines further down are added in both
    // cases.
    if ((style & kAllSides) == kAllSides && (style & kWidthOneAndHalf)) {
        if (DrawContext* c = context()) {
            QPainter& p = *c->painter;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(PrColorValue(lineColor), lineWidth()));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top),
                              kRoundedRadius, kRoundedRadius);
            p.restore();
        }
    } else {
        if (style & kSideLeft)
            line(box.left, box.top, box.left, box.bottom);
        if (style & kSideRight)
            line(box.right, box.top, box.right, box.bottom);
        if (style & kSideTop)
            line(box.left, box.top, box.right, box.top);
        if (style & kSideBottom)
            line(box.left, box.bottom, box.right, box.bottom);
    }
    if (style & kMiddleHorizontal) {
        const int32_t my = box.top + (box.bottom - box.top) / 2;
        line(box.left, my, box.right, my);
    }
    if (style & kMiddleVertical) {
        const int32_t mx = box.left + (box.right - box.left) / 2;
        line(mx, box.top, mx, box.bottom);
    }
    // The width goes back to 1.0, not to the value found on entry, and only if this call changed
    // it.
    if (width > 0)
        setLineWidth(1.0);
}

bool LowDCPrinter::LowBox(FixedRect box, const LOGPEN* pen, const LOGBRUSH* brush) {
    if (!PrintingCurrentPage())
        return true;
    box = offset(box);
    if (DrawContext* c = context()) {
        // Right and bottom edges are inclusive here, hence the added 1. QRect::right() is left +
        // width - 1, so a box from 10 to 20 has width 11 and its frame line falls on 20 again.
        const QRect r(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
        if (brush && brush->lbColor && !PrColorEquals(brush->lbColor, NO_COLOR))
            c->painter->fillRect(r, PrColorValue(brush->lbColor));
        if (pen && pen->lopnColor && !PrColorEquals(pen->lopnColor, NO_COLOR)) {
            setFill(PrColorValue(pen->lopnColor));
            frame({r.left(), r.top(), r.right(), r.bottom()});
        }
    }
    // The colour is set to black even when neither pen nor brush drew anything.
    setFill(Qt::black);
    return true;
}

bool LowDCPrinter::LowGrid(const D_RECT* rect) {
    if (!PrintingCurrentPage())
        return true;
    if (!rect)
        return true;
    int xd = 72, yd = 72;
    GetElementsPerInch(&xd, &yd);
    setFill(Qt::red);
    const double oldWidth = lineWidth();
    setLineWidth(0.5);
    const int32_t top = DimToElements(rect->y, yd), bottom = DimToElements(rect->y + rect->h, yd);
    const int32_t left = DimToElements(rect->x, xd), right = DimToElements(rect->x + rect->w, xd);
    // Lines start one kDimLine inside the rectangle and stop short of its far edge, so a width of
    // three kDimLine gets two vertical lines. Stepping in DIM and converting each position
    // separately keeps rounding errors from adding up.
    for (int32_t x = rect->x + kDimLine; x < rect->x + rect->w; x += kDimLine)
        line(DimToElements(x, xd), top, DimToElements(x, xd), bottom);
    for (int32_t y = rect->y + kDimLine; y < rect->y + rect->h; y += kDimLine)
        line(left, DimToElements(y, yd), right, DimToElements(y, yd));
    setLineWidth(oldWidth);
    char label[50];
    LoadString(1297, label, sizeof label);
    const int32_t dx = gPrintMgr ? ElementsToDim(gPrintMgr->pageXOffset, xd) : 0;
    const int32_t dy = gPrintMgr ? ElementsToDim(gPrintMgr->pageYOffset, yd) : 0;
    // The grid lines above are drawn without the page offset, but GenericLowRect adds it.
    // Subtracting it here first keeps the label directly above the grid.
    const D_RECT strip{rect->x - dx, rect->y - kDimLine - dy, rect->w, kDimLine};
    FontManager* fm = fonts();
    const uint16_t font = fm ? fm->GetCache(kStockFontGrid) : 0;
    const bool ok = GenericLowRect(strip, label, int32_t(std::strlen(label)), kJustLeft, kVJustCentre, font,
                                   0, 0, kDimPerPoint, 0, PR_TRANSPARENT_WHITE, PR_RED);
    setFill(Qt::black);
    return ok;
}

bool LowDCPrinter::LowCheckMark(FixedRect box, int16_t, bool) {
    if (!PrintingCurrentPage())
        return true;
    box = offset(box);
    // The points are in a 24 by 24 space with y counted upward from the bottom of the box. In a
    // box of 48 by 48 the point (24, 16) lands at left + 48 and bottom - 32.
    static constexpr int kPoints[6][2] = {{0, 8}, {4, 0}, {24, 16}, {5, 3}, {2, 9}, {0, 8}};
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    QPolygonF polygon;
    for (const auto& pt : kPoints)
        polygon << QPointF(box.left + PR_xn_over_d(pt[0], w, 24), box.bottom - PR_xn_over_d(pt[1], h, 24));
    if (DrawContext* c = context()) {
        QPainter& p = *c->painter;
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(polygon);
        p.restore();
        c->fillColor = Qt::black;
    }
    return true;
}

bool LowDCPrinter::LowDrawImage(FixedRect box, const QString& path) {
    if (!PrintingCurrentPage())
        return true;
    box = offset(box);
    DrawContext* c = context();
    // An image that is missing, unreadable or empty is left out and still answers true, so it does
    // not stop the printing.
    if (!c || path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return true;
    const QSizeF points = document.pagePointSize(0);
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    if (points.isEmpty() || bw <= 0 || bh <= 0)
        return true;
    // The smaller ratio keeps the whole page inside the box with its proportions. A page of 600 by
    // 800 points in a box of 300 by 200 gets scale 0.25, is drawn 150 by 200, and is centred with
    // 75 free on each side.
    const double scale = std::min(bw / points.width(), bh / points.height());
    const QSizeF drawn = points * scale;
    // The bitmap size follows from the page size and not from the box: 600 by 800 points become
    // 2500 by 3333 pixels. The limit of 8000 per side bounds the memory a very large page can
    // take.
    const QSize pixels = (points * (kImageDpi / 72.0)).toSize().boundedTo(QSize(8000, 8000));
    const QImage image = document.render(0, pixels);
    if (image.isNull())
        return true;
    QPainter& p = *c->painter;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(box.left + (bw - drawn.width()) / 2, box.top + (bh - drawn.height()) / 2,
                       drawn.width(), drawn.height()),
                image);
    p.restore();
    return true;
}

bool LowDCPrinter::LowDrawLine(FixedRect box, bool rising, uint16_t style, const PrColor& color) {
    if (!PrintingCurrentPage())
        return true;
    box = offset(box);
    setFill(PrColorValue(color));
    // A style without a width bit draws with the context's current width, but the width is set to
    // 1.0 afterwards in either case.
    if (const double width = BorderLineWidth(style); width > 0)
        setLineWidth(width);
    if (rising)
        line(box.left, box.bottom, box.right, box.top);
    else
        line(box.left, box.top, box.right, box.bottom);
    setLineWidth(1.0);
    return true;
}
