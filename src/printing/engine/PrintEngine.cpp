/*
 * Offers plain calls for formats and fonts on top of the global print manager. Each call looks the
 * manager up afresh, and without one it does nothing or returns a fallback, so PR_Init has to run
 * first for real results.
 */
#include "printing/engine/PrintEngine.h"

#include "printing/engine/PrintMgr.h"

namespace {

FontManager* fonts() {
    return gPrintMgr ? gPrintMgr->fontManager.get() : nullptr;
}

// An element resolves to the font the manager uses for it now.
uint16_t resolve(FontManager& fm, int32_t font) {
    // Elements -1 to -5 go through the font cache; other values are cut to 16 bits and used as
    // ids. So -1 is looked up as an element, while 65535 passes through unchanged.
    if (IsUserFontElement(font))
        return fm.GetCache(PR_USER_FONT_TYPE(font));
    return uint16_t(font);
}

} // namespace

void PR_Init() {
    // The shared colours are made with the program; the manager once.
    InitTFPrintMgr();
}

void PR_UnInit() {}

void PR_SetIntnlFmts(const PR_INTNL_FMT_TYPE* formats) {
    if (gPrintMgr && formats)
        gPrintMgr->PR_IFmts = *formats;
}

void PR_GetIntnlFmts(PR_INTNL_FMT_TYPE* formats) {
    if (gPrintMgr && formats)
        *formats = gPrintMgr->PR_IFmts;
}

uint16_t PR_StoreFont(const PRLOGFONT* font) {
    FontManager* fm = fonts();
    if (!fm || !font)
        return 0;
    const uint16_t id = fm->InstallFont(*font, std::nullopt, DEFAULT_PR_COLOR, false);
    // InstallFont's 0xFFFF becomes 0, the one failure value callers have to test.
    return id == 0xFFFF ? 0 : id;
}

int16_t PR_GetFont(int32_t font, PRLOGFONT* out) {
    FontManager* fm = fonts();
    if (!fm)
        return 0;
    const std::optional<PRLOGFONT> d = IsUserFontElement(font) ? fm->GetPrLogFont(PR_USER_FONT_TYPE(font))
                                                               : fm->GetPrLogFont(uint16_t(font));
    if (!d)
        return 0;
    // A null out is allowed and turns the call into a test of whether the font is known.
    if (out)
        *out = *d;
    return 1;
}

int16_t PR_TextExtent(const char* text, int32_t length, int32_t font, D_POINT* out) {
    FontManager* fm = fonts();
    if (!fm)
        return 0;
    const std::optional<D_POINT> extent = fm->GetTextExtentDim(text, length, resolve(*fm, font));
    if (!extent)
        return 0;
    if (out)
        *out = *extent;
    return 1;
}

int32_t PR_FontHeight(int32_t font) {
    FontManager* fm = fonts();
    return fm ? fm->GetFontHeight(resolve(*fm, font)) : kDimLine;
}

int16_t PR_ReleaseFont(uint16_t) {
    return 1;
}
