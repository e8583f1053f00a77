/*
 * Prints documents that may run over several pages and draws the background their paper calls for.
 * JobStart resets the page number, WrapForm opens each document and closes the one before,
 * WrapDetail breaks the page ahead of a detail line that would not fit, and JobEnd closes the last
 * document. These go through the Finish methods, which add footers and page numbers, and then
 * through Page, which draws the background and moves on. The footers print from the header copy
 * kept by SaveFormInfo, and savedRecord points into that copy.
 */
#include "printing/MultiForm.h"

#include "core/UserDefaults.h"
#include "printing/FieldPrint.h"
#include "printing/PrintFonts.h"
#include "printing/PrintFrame.h"
#include "printing/PrintMgr.h"
#include "printing/Printer.h"

namespace {

constexpr int16_t kPageNumberFormat = 1284;
const QString kDisablePageNumbers = QStringLiteral("Support/Disable Page Numbers");

// Null until a print manager with a printer exists; callers here treat that as a failed draw.
Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

uint16_t userFont(PR_USER_FONT_TYPE element) {
    return gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetCache(element) : 0;
}

bool drawText(const D_RECT& r, int16_t text, int16_t just, uint16_t font, const PrColor& color) {
    Printer* p = printer();
    if (!p)
        return false;
    const QByteArray utf8 = LoadString(text).toUtf8();
    return p->DrawRect(kCellClip, r, utf8.constData(), int32_t(utf8.size()), uint16_t(just), font,
                       kBorderNone, color);
}

} // namespace

// The flags are, in order, printTitle, lines, plainBG, letterhead and textOnlyBG. Page draws a
// background if lines or textOnlyBG is set, and textOnlyBG leaves out the boxes. So
// kPaperLetterhead gets labels only, with no title and no company name, while kPaperBlankLines
// gets title, boxes and labels.
std::unique_ptr<FormPaper> CreateFormPaper(uint16_t kind) {
    switch (kind) {
    case kPaperBlank:
        return std::make_unique<FormPaper>(true, false, true, false, true);
    case kPaperBlankLines:
        return std::make_unique<FormPaper>(true, true, true, false, false);
    case kPaperLetterhead:
        return std::make_unique<FormPaper>(false, false, true, true, true);
    case kPaperLetterheadLines:
        return std::make_unique<FormPaper>(false, true, true, true, false);
    default: {
        // Pre-printed forms carry everything and are aligned on the form.
        class PrePrinted : public FormPaper {
        public:
            PrePrinted() : FormPaper(false, false, false, false, false) {}
            bool DrawPointerLine() override { return false; }
            bool SupportsCoarseAlignment() override { return true; }
        };
        return std::make_unique<PrePrinted>();
    }
    }
}

// ---- Background elements -------------------------------------------------------------------------------

void BGFld::HowToRect(D_RECT* rect) const {
    // Position adds the frame's edge, the element's own offset and the frame's x or y; the size is
    // unchanged. With left 100, x 20 and a frame x of 5000, the element starts at 5120.
    PR_FRAME f;
    if (gPrintMgr)
        f = gPrintMgr->currFrame;
    *rect = {f.left + rect_.x + f.x, f.top + rect_.y + f.y, rect_.w, rect_.h};
}

bool BGInvBox::Render(bool plain) {
    Printer* p = printer();
    if (!p)
        return false;
    D_RECT r;
    HowToRect(&r);
    LOGPEN pen;
    pen.lopnWidth[0] = 1;
    pen.lopnColor = plain ? PR_BLACK : PR_BLUE;
    return p->Box(0, r, &pen, nullptr);
}

bool BGInvHdr::Render(bool plain) {
    // The qualified call draws just the box; a plain Render would call this override again. If the
    // box fails, the text is not tried.
    return BGInvBox::Render(plain) && RenderText();
}

bool BGInvHdr::RenderText() {
    D_RECT r;
    HowToRect(&r);
    const uint16_t font = userFont(kUserFontLabel);
    return drawText(r, text_, just_, font, gPrintMgr->fontManager->GetColor(font));
}

bool BGText::RenderText() {
    D_RECT r;
    HowToRect(&r);
    return drawText(r, text_, just_, userFont(font_), color_);
}

// ---- The multi-page form -------------------------------------------------------------------------------

MultiForm::MultiForm(const Fld* main, std::unique_ptr<FormPaper> paperKind, BGList background,
                     const Fld* detail, const Fld* area, int16_t titleText, int32_t titleX, int32_t titleY)
    : FormWithAddr(main, theCompanyAddrFlds, 54000, 18000, 120000, 30000, 24000, 18000, 27000, 27000, detail,
                   area),
      paper(std::move(paperKind)), bgFlds(std::move(background)),
      title(titleX, titleY, 120000, 18000, titleText, PR_BLUE, kUserFontTitle, 2),
      titleFld(86, titleX, titleY, 120000, 18000, 2, kNoSample),
      pageNumberFld(121, 234000, 54000, 50400, 12000, 2, kNoSample) {}

bool MultiForm::JobStart(Job* job) {
    if (!FormWithAddr::JobStart(job))
        return false;
    pageNum = 1;
    return true;
}

bool MultiForm::JobEnd(bool ok, Job* job) {
    // A good job gets its last footer, then a closing Page call that draws the background without
    // counting another page. A failed job only drops the saved header.
    if (ok) {
        if (!FinishLastPage() || !Page(job, true, true))
            return false;
    } else {
        FreeFormInfo();
    }
    return FormWithAddr::JobEnd(ok, job);
}

bool MultiForm::PrintSample(char doc, Job* job, bool grid, bool pointerLine) {
    if (!Form::PrintSample(doc, job, grid, pointerLine))
        return false;
    // kNoText selects the fixed title, so no text buffer is needed.
    PrintTitle(nullptr, kNoText);
    return MultiPagePrintCoNameAndLogo(7);
}

bool MultiForm::WrapForm(Job* job) {
    Printer* p = printer();
    if (!p || !job)
        return false;
    // A formCount of 1 marks the first document, which has nothing before it to finish. Later ones
    // close their predecessor first, while pageNum and savedRecord still belong to it. The count
    // goes up only once the page has started.
    if (job->formCount == 1) {
        if (!p->StartFirstPage())
            return false;
    } else if (!FinishLastPage() || !Page(job, true, false)) {
        return false;
    }
    ++job->formCount;
    return true;
}

bool MultiForm::WrapDetail(Job* job) {
    // Asks for room for the whole detail at once: 2 lines of height 12000 need 24000, so a detail
    // is not split between pages.
    if (!inDetail || !PR_FrameOverflow(linesPerDetail * lineHeight))
        return true;
    // The first page ends with its number alone; the saved header is printed again at the foot
    // from page 2 on.
    if (pageNum == 1) {
        ExitDetailIf();
        PrintPageNum();
    } else {
        FinishMiddlePage();
    }
    if (!Page(job, false, false))
        return false;
    EnterDetailIf();
    return true;
}

bool MultiForm::Page(Job* job, bool newDocument, bool last) {
    // The background belongs to the page being left, so it is drawn before PR_FormPage moves on.
    if (paper && (paper->lines || paper->textOnlyBG))
        PrintBGFlds(paper->textOnlyBG);
    if (!last) {
        if (job)
            ++job->pageCount;
        // Page numbers restart with each document: an overflow on page 2 leads to 3, a new
        // document to 1. The old page's number must therefore be printed before this call.
        pageNum = newDocument ? 1 : uint16_t(pageNum + 1);
    }
    return PR_FormPage(last);
}

bool MultiForm::FinishFirstPage() {
    ExitDetailIf();
    return PrintPageNum();
}

bool MultiForm::FinishMiddlePage() {
    ExitDetailIf();
    // With no header saved the footer is skipped, but the page still gets its number.
    if (savedRecord) {
        savedRecord->tag = kTagMiddlePageEnd;
        PrintForm(savedRecord);
    }
    return PrintPageNum();
}

bool MultiForm::FinishLastPage() {
    ExitDetailIf();
    bool ok = true;
    if (savedRecord) {
        savedRecord->tag = kTagLastPageEnd;
        ok = PrintForm(savedRecord);
        // Released once printed, so the next document cannot repeat this one's header.
        FreeFormInfo();
    }
    // A document that fits on one page carries no page number.
    return pageNum > 1 ? PrintPageNum() : ok;
}

bool MultiForm::PrintPageNum() {
    if (!pageNumsOn)
        return true;
    // The format is cut to 40 characters before the number goes in, and the result to 60.
    const std::string text = LoadString(kPageNumberFormat).left(40).arg(pageNum).left(60).toStdString();
    return PR_PrintString(text.c_str(), &pageNumberFld, userFont(kUserFontLabel));
}

bool MultiForm::MultiPagePrintCoNameAndLogo(int) {
    if (paper && paper->letterhead)
        return true;
    return PrintCoNameAndLogo();
}

bool MultiForm::PrintTitle(const PrintTextHandle& data, uint16_t titleOffset) {
    if (!paper || !paper->printTitle)
        return true;
    // kNoText means the document brings no title of its own, so the fixed one is drawn.
    if (titleOffset != kNoText) {
        const uint16_t font = userFont(kUserFontTitle);
        return PR_PrintBufVal1(data, titleOffset, &titleFld, font, kBorderNone,
                               gPrintMgr->fontManager->GetColor(font), false);
    }
    return title.Render(paper->plainBG);
}

bool MultiForm::PrintBGFlds(bool textOnly) {
    for (const std::unique_ptr<BGFld>& f : bgFlds) {
        // A null entry ends the list; elements after it are not drawn.
        if (!f)
            break;
        if (textOnly)
            f->RenderText();
        else
            f->Render(paper && paper->plainBG);
    }
    return true;
}

void MultiForm::SetNumFormPages(int) {
    // Any non-empty text under the key turns numbering off, even "0"; a missing or empty value
    // leaves it on.
    pageNumsOn = UserDefaults::standardUserDefaults().stringForKey(kDisablePageNumbers).isEmpty();
}

void MultiForm::FreeFormInfo() {
    // Both go together, since savedRecord points into recordCopy.
    recordCopy.reset();
    savedRecord = nullptr;
}

void MultiForm::SaveFormInfo(const COMMON_FORM_HDR& header) {
    // The text block is duplicated as well, so footers printed pages later do not depend on the
    // caller's buffer staying unchanged.
    recordCopy = header.copy();
    if (header.data)
        recordCopy->data = std::make_shared<PrintTextBuffer>(*header.data);
    savedRecord = recordCopy.get();
}
