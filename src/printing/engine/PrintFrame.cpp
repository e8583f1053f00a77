#include "printing/engine/PrintFrame.h"

#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ValueFormat.h"

namespace {

Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

int32_t characters(const std::string& text) {
    return int32_t(QString::fromUtf8(text.data(), qsizetype(text.size())).size());
}

} // namespace

bool PR_ResetFrame() {
    if (!gPrintMgr)
        return false;
    PR_FRAME& f = gPrintMgr->currFrame;
    f.x = f.y = 0;
    D_RECT page;
    Printer* p = printer();
    if (!p || !p->PageFrame(&page))
        return false;
    f.left = page.x;
    f.top = page.y;
    f.width = page.w;
    f.height = page.h;
    return true;
}

bool PR_PushFrame(const D_RECT* area) {
    if (!area || !gPrintMgr)
        return false;
    gPrintMgr->oldFrame = gPrintMgr->currFrame;
    gPrintMgr->currFrame = {area->x, area->y, area->w, area->h, 0, 0};
    return true;
}

bool PR_PopFrame() {
    if (!gPrintMgr)
        return false;
    gPrintMgr->currFrame = gPrintMgr->oldFrame;
    return true;
}

bool PR_MoveFrameRel(int32_t dx, int32_t dy) {
    if (!gPrintMgr)
        return false;
    gPrintMgr->currFrame.x += dx;
    gPrintMgr->currFrame.y += dy;
    return true;
}

bool PR_FrameOverflow(int32_t h) {
    if (!gPrintMgr)
        return false;
    const PR_FRAME& f = gPrintMgr->currFrame;
    return f.height != -1 && int64_t(f.y) + h > f.height;
}

bool PR_FormPage(bool last) {
    Printer* p = printer();
    if (!p || !p->Page(last))
        return false;
    PR_ResetFrame();
    return true;
}

bool PR_PrintDecimalTabStr(const std::string& text, D_RECT rect, const Fmt& format, uint16_t font,
                           const PrColor& color, bool starFill) {
    Printer* p = printer();
    if (!p || !gPrintMgr)
        return false;
    const char radix = gPrintMgr->PR_IFmts.decimalRadix;
    const size_t dot = text.find(radix);
    std::string whole = dot == std::string::npos ? text : text.substr(0, dot);
    const std::string decimals = dot == std::string::npos ? std::string() : text.substr(dot);
    // A record file takes the figure as it is: nothing to align or to fit.
    const bool toRecords = p->IsRecordPrinter();
    const int32_t tab = dot == std::string::npos || toRecords ? 0 : DecimalTabPoint(font, format, decimals);
    D_RECT wholeRect{rect.x, rect.y, rect.w - tab, rect.h};
    auto fits = [&](const std::string& t) {
        if (toRecords || t.empty() || !gPrintMgr->fontManager)
            return toRecords || !gPrintMgr->fontManager || 0 <= wholeRect.w;
        return gPrintMgr->fontManager->TextFitsDim(t.data(), int32_t(t.size()), font, wholeRect.w)
            .value_or(true);
    };
    if (!fits(whole)) {
        StripThousandSep(whole);
        if (!fits(whole)) {
            const std::string stars(size_t(std::min(30, characters(text))), '*');
            return p->DrawRect(kCellClip, rect, stars.data(), int32_t(stars.size()), kJustLeft, font, 0,
                               color);
        }
    }
    if (starFill) {
        const int32_t used = PrintTextWidthDim(whole, font).value_or(0);
        const int32_t free = wholeRect.w - used;
        if (free > 0) {
            const int32_t fill = std::min(free, PrintTextWidthDim("**", font).value_or(0));
            const int32_t star = PrintTextWidthDim("*", font).value_or(0);
            const std::string stars(size_t(star > 0 ? fill / star : 0), '*');
            const D_RECT starRect{rect.x, rect.y, fill, rect.h};
            if (!stars.empty() && !p->DrawRect(kCellClip | kCellDecimalPart, starRect, stars.data(),
                                               int32_t(stars.size()), kJustRight, font, 0, color))
                return false;
            wholeRect = {rect.x + fill, rect.y, used, rect.h};
        }
    }
    if (!p->DrawRect(kCellClip | kCellDecimalPart, wholeRect, whole.data(), int32_t(whole.size()), kJustRight,
                     font, 0, color))
        return false;
    if (decimals.empty())
        return true;
    const D_RECT tail{wholeRect.x + wholeRect.w, rect.y, tab, rect.h};
    return p->DrawRect(kCellClip | kCellDecimalPart, tail, decimals.data(), int32_t(decimals.size()),
                       kJustLeft, font, 0, color);
}
