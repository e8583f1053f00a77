/*
 * Lays out a form of fixed fields on private copies of its field tables. JobStart installs the
 * fonts and sets the line height that detail lines later step by, so it has to run before anything
 * is printed; JobEnd forgets the data font, and the next job installs it anew. PrintSample walks
 * the main table, then the detail table inside its own pushed frame, then adds the optional grid
 * and pointer line.
 */
#include "printing/engine/Form.h"

#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

namespace {

Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

// The configured font of the element under the printer's number, installed in the colour; 0xFFFF when
// there is none.
uint16_t installElementFont(Printer& p, PR_USER_FONT_TYPE element, const PrColor& color) {
    // The caller must have checked gPrintMgr and its font manager, as JobStart does. A missing
    // configuration and an install answering 0 both become 0xFFFF, so callers test one value.
    FontManager& fonts = *gPrintMgr->fontManager;
    PRLOGFONT d;
    if (fonts.LoadConfigFont(p.num, element, &d) == 0)
        return 0xFFFF;
    const uint16_t id = fonts.InstallFont(d, std::nullopt, color, false);
    return id == 0 ? uint16_t(0xFFFF) : id;
}

} // namespace

Form::Form(const Fld* main, const Fld* detail, const Fld* area) {
    flds = OwnTable(main);
    detailFlds = OwnTable(detail);
    if (area) {
        // This one-element table has no end entry, so detailArea must not be walked or searched
        // with Find.
        ownedTables_.push_back({*area});
        detailArea = ownedTables_.back().data();
    }
}

Fld* Form::OwnTable(const Fld* table) {
    if (!table)
        return nullptr;
    // Growing the outer vector moves the inner ones, which keep their buffers, so pointers handed
    // out earlier stay valid.
    ownedTables_.push_back(CopyFldTable(table));
    return ownedTables_.back().data();
}

bool Form::JobStart(Job*) {
    Printer* p = printer();
    if (!p || !gPrintMgr->fontManager)
        return true;
    FontManager& fonts = *gPrintMgr->fontManager;
    if (dataFont == 0xFFFF)
        dataFont = installElementFont(*p, kUserFontData, p->GetDataColor());
    if (dataFont != 0xFFFF)
        fonts.SetUserFont(kUserFontData, dataFont);
    const struct {
        PR_USER_FONT_TYPE element;
        PrColor color;
    } others[] = {{kUserFontTitle, p->GetTitleColor()},
                  {kUserFontLabel, p->GetLabelColor()},
                  {kUserFontFooter, p->GetFooterColor()}};
    for (const auto& o : others) {
        const uint16_t id = installElementFont(*p, o.element, o.color);
        if (id != 0xFFFF)
            fonts.SetUserFont(o.element, id);
    }
    if (dataFont != 0xFFFF) {
        const int32_t h = fonts.GetFontHeight(dataFont);
        if (h > 0)
            lineHeight = h;
    }
    if (!IsCustomForm() && flds)
        flds->PatchFldHeights(lineHeight);
    return true;
}

bool Form::JobEnd(bool, Job*) {
    dataFont = 0xFFFF;
    return true;
}

void Form::EnterDetailIf() {
    if (!inDetail) {
        inDetail = true;
        const D_RECT area = detailArea ? detailArea->rect() : D_RECT{};
        PR_PushFrame(detailArea ? &area : nullptr);
    } else {
        // With linesPerDetail 2 and lineHeight 6000 the frame moves down by 12000.
        PR_MoveFrameRel(0, linesPerDetail * lineHeight);
    }
}

void Form::ExitDetailIf() {
    if (inDetail) {
        PR_PopFrame();
        inDetail = false;
    }
}

bool Form::PrintDate(PR_DATE date, const Fld* fld, uint16_t font) {
    return PR_PrintDate(date, fld, font == 0xFFFF ? dataFont : font);
}

bool Form::PrintSample(char doc, Job* job, bool grid, bool pointerLine) {
    PR_ResetFrame();
    if (!NextForm(doc, job))
        return false;
    for (const Fld* f = flds; f && f->tag != TAG_END; ++f)
        if (!f->PrintSample())
            return false;
    if (detailFlds) {
        EnterDetailIf();
        for (const Fld* f = detailFlds; f->tag != TAG_END; ++f)
            if (!f->PrintSample()) {
                // The detail frame is popped on failure too, or later fields would be placed
                // relative to the detail area.
                ExitDetailIf();
                return false;
            }
        ExitDetailIf();
    }
    if (grid)
        DrawAlignmentGrid();
    return pointerLine ? DrawPointerLine() : true;
}

void Form::DrawAlignmentGrid() {
    if (!flds)
        return;
    const Fld* f = flds->Find(keyField());
    if (!f)
        f = flds;
    Printer* p = printer();
    if (!p)
        return;
    const PR_FRAME frame = gPrintMgr->currFrame;
    // Fields are relative to the current frame, so its origin is added. A field of 72000 by 6000
    // gives a grid of 108000 by 30000.
    const D_RECT r{f->x + frame.x - 18000, f->y + frame.y - 12000, f->w + 36000, f->h + 24000};
    p->Grid(&r);
}

bool Form::DrawPointerLine() {
    Printer* p = printer();
    if (!p || !gPrintMgr->fontManager)
        return false;
    pointerFld.h = gPrintMgr->fontManager->GetFontHeight(dataFont);
    // The default pointer height of 237000 gives y = 231000, one standard line higher.
    pointerFld.y = LinedUpPointerHeight() - kFldLine;
    pointerFld.x = 0;
    D_RECT page;
    if (!p->PageFrame(&page))
        return false;
    pointerFld.w = page.w - 18000;
    char text[61] = {};
    LoadString(1282, text, 60);
    pointerFld.just = kJustLeft;
    if (!PR_PrintString(text, &pointerFld, dataFont))
        return false;
    LoadString(1283, text, 60);
    pointerFld.just = kJustRight;
    return PR_PrintString(text, &pointerFld, dataFont);
}
