/*
 * Draws the printed background of a form and spreads the documents of a job over pages. WrapForm
 * starts a document and WrapDetail a continuation page; both, like JobEnd, finish the current
 * page's footer and number before they go through Page, which draws the background, moves the page
 * counter on and ejects the page. The paper kind decides whether that background is captions
 * alone, black outlines with captions, or nothing. SaveFormInfo has to follow WrapForm, because
 * WrapForm still prints the previous document's saved header and then drops it.
 */
#include "printing/layouts/MultiForm.h"

#include "core/base/UserDefaults.h"
#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

namespace {

constexpr int16_t kPageNumberFormat = 1284;
const QString kDisablePageNumbers = QStringLiteral("Support/Disable Page Numbers");

// Null until the print manager exists; the drawing helpers test for that and answer false.
Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

uint16_t userFont(PR_USER_FONT_TYPE element) {
    return gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetCache(element) : 0;
}

} // namespace

// The flags work together in Page and PrintBGFlds: with textOnlyBG the captions alone are drawn,
// with lines and plainBG the boxes become black outlines, and with neither lines nor textOnlyBG no
// background is drawn.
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
    // Without a print manager the default frame is used. An element 120000 wide is drawn 119999
    // wide, which keeps neighbours that share an edge from overlapping.
    PR_FRAME f;
    if (gPrintMgr)
        f = gPrintMgr->currFrame;
    *rect = {f.left + rect_.x + f.x, f.top + rect_.y + f.y, rect_.w - 1, rect_.h - 1};
}

bool BGText::drawLine(int16_t text, const D_RECT& r, uint16_t flags) {
    Printer* p = printer();
    FontManager* fm = gPrintMgr ? gPrintMgr->fontManager.get() : nullptr;
    if (!p || !fm)
        return false;
    const uint16_t font = fm->GetCache(font_);
    // The text is cut before the conversion to UTF-8, so the byte count passed on can exceed 80
    // when it holds accented characters.
    const QByteArray utf8 = LoadString(text).left(80).toUtf8();
    return p->DrawRect(flags, r, utf8.constData(), int32_t(utf8.size()), uint16_t(just_), font, kBorderNone,
                       fm->GetColor(font));
}

bool BGText::Render(bool) {
    D_RECT r;
    HowToRect(&r);
    return drawLine(text_, r, kCellCentre | kCellClip);
}

bool BGText2::Render(bool) {
    D_RECT r;
    HowToRect(&r);
    // The halving follows the one-unit reduction of HowToRect: a height of 12000 gives 11999 and
    // then two halves of 5999, the second starting 5999 below the first.
    r.h /= 2;
    if (!drawLine(text_, r, kCellClip))
        return false;
    r.y += r.h;
    return drawLine(text2_, r, kCellClip);
}

namespace {

// The black frame of outlines, shared for the rest of the run.
const LOGPEN& blackPen() {
    // Built on first use and then kept, so the reference and pointers taken from it stay valid
    // after the call.
    static const LOGPEN pen = [] {
        LOGPEN p;
        p.lopnColor = PR_BLACK;
        return p;
    }();
    return pen;
}

bool drawBox(const BGFld& f, const LOGPEN* pen, const LOGBRUSH* brush) {
    Printer* p = printer();
    if (!p)
        return false;
    D_RECT r;
    f.HowToRect(&r);
    return p->Box(kCellClip, r, pen, brush);
}

} // namespace

BGBox::BGBox(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor)
    : BGFld(x, y, w, h) {
    pen_.lopnStyle = 0;
    pen_.lopnColor = penColor;
    // A box number other than the three known ones leaves the pen's default widths in place.
    if (box == kBGBoxThin) {
        pen_.lopnWidth[0] = pen_.lopnWidth[1] = 0;
    } else if (box == kBGBoxThick || box == kBGBoxThick2) {
        pen_.lopnWidth[0] = pen_.lopnWidth[1] = 2;
    }
}

// An outline is black even for a box whose own colour is NO_COLOR, so a frameless box still shows
// on plain paper. In colour mode NO_COLOR becomes a null pen.
bool BGBox::Render(bool outlineOnly) {
    const LOGPEN* pen =
        outlineOnly ? &blackPen() : (PrColorEquals(pen_.lopnColor, NO_COLOR) ? nullptr : &pen_);
    return drawBox(*this, pen, nullptr);
}

BGFilledBox::BGFilledBox(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor,
                         const PrColor& fillColor)
    : BGBox(x, y, w, h, box, penColor) {
    brush_.lbStyle = 1;
    brush_.lbColor = fillColor;
    brush_.lbHatch = 0;
}

bool BGFilledBox::Render(bool outlineOnly) {
    // The fill is dropped here, so a column header that is a solid blue box without a frame turns
    // into a black outline around its caption.
    if (outlineOnly)
        return drawBox(*this, &blackPen(), nullptr);
    const LOGPEN* pen = PrColorEquals(pen_.lopnColor, NO_COLOR) ? nullptr : &pen_;
    const LOGBRUSH* brush = PrColorEquals(brush_.lbColor, NO_COLOR) ? nullptr : &brush_;
    return drawBox(*this, pen, brush);
}

BGBoxedText::BGBoxedText(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor,
                         const PrColor& fillColor, int16_t text1, int16_t text2, const PrColor& textColor,
                         PR_USER_FONT_TYPE font, int16_t just)
    : BGFilledBox(x, y, w, h, box, penColor, fillColor),
      text_(std::make_unique<BGText2>(x, y, w, h, text1, text2, textColor, font, just)) {}

BGBoxedText::BGBoxedText(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor,
                         const PrColor& fillColor, int16_t text, const PrColor& textColor,
                         PR_USER_FONT_TYPE font, int16_t just)
    : BGFilledBox(x, y, w, h, box, penColor, fillColor),
      text_(std::make_unique<BGText>(x, y, w, h, text, textColor, font, just)) {}

bool BGBoxedText::Render(bool outlineOnly) {
    // The box goes first because its fill would otherwise cover the text; if the box fails, the
    // text is not tried.
    return BGFilledBox::Render(outlineOnly) && text_->Render(outlineOnly);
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
    if (ok) {
        if (!FinishLastPage() || !Page(job, true, true))
            return false;
    } else {
        // A failed job prints no footer; the saved header is just dropped so that it cannot turn
        // up in a later job.
        FreeFormInfo();
    }
    return FormWithAddr::JobEnd(ok, job);
}

bool MultiForm::PrintSample(char doc, Job* job, bool grid, bool pointerLine) {
    if (!Form::PrintSample(doc, job, grid, pointerLine))
        return false;
    // kNoText selects the fixed title, so the missing data handle is not read.
    PrintTitle(nullptr, kNoText);
    return MultiPagePrintCoNameAndLogo(7);
}

bool MultiForm::WrapForm(Job* job) {
    Printer* p = printer();
    if (!p || !job)
        return false;
    // formCount is tested before it is raised, so it must be 1 when the first document arrives.
    // From 2 on there is a previous document whose last page has to be closed first.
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
    // The space needed is the whole detail line: 2 lines of height 12000 must find 24000 free, so
    // a detail line is not split between pages.
    if (!inDetail || !PR_FrameOverflow(linesPerDetail * lineHeight))
        return true;
    // Page 1 ends with its number alone; the saved header is printed again from page 2 on.
    if (pageNum == 1) {
        ExitDetailIf();
        PrintPageNum();
    } else {
        FinishMiddlePage();
    }
    if (!Page(job, false, false))
        return false;
    // The detail area is entered again only after the page change, so that the next line starts in
    // the new page's frame.
    EnterDetailIf();
    return true;
}

bool MultiForm::Page(Job* job, bool newDocument, bool last) {
    // The background goes on as the page is closed, after its contents. Page numbers must be
    // printed before this method runs, because pageNum then moves on: from 2 to 3 for a
    // continuation, back to 1 for a new document.
    if (paper && (paper->lines || paper->textOnlyBG))
        PrintBGFlds(paper->textOnlyBG);
    if (!last) {
        if (job)
            ++job->pageCount;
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
    if (savedRecord) {
        // The tag is changed on the kept copy, not on the caller's header, and the copy stays for
        // the pages that follow.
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
        // Freed once printed, so a second call before the next SaveFormInfo prints no footer.
        FreeFormInfo();
    }
    // A document that fits on one page gets no page number.
    return pageNum > 1 ? PrintPageNum() : ok;
}

bool MultiForm::PrintPageNum() {
    if (!pageNumsOn)
        return true;
    const std::string text = LoadString(kPageNumberFormat).left(40).arg(pageNum).left(60).toStdString();
    return PR_PrintString(text.c_str(), &pageNumberFld, userFont(kUserFontLabel));
}

bool MultiForm::MultiPagePrintCoNameAndLogo(int) {
    // Letterhead already shows the name and logo, so skipping them counts as success.
    if (paper && paper->letterhead)
        return true;
    return PrintCoNameAndLogo();
}

bool MultiForm::PrintTitle(const PrintTextHandle& data, uint16_t titleOffset) {
    if (!paper || !paper->printTitle)
        return true;
    // titleFld and title are built with the same position and size, so a document's own title
    // lands exactly where the fixed one would.
    if (titleOffset != kNoText) {
        const uint16_t font = userFont(kUserFontTitle);
        return PR_PrintBufVal1(data, titleOffset, &titleFld, font, kBorderNone,
                               gPrintMgr->fontManager->GetColor(font), false);
    }
    return title.Render(paper->plainBG);
}

bool MultiForm::PrintBGFlds(bool textOnly) {
    // The first null entry ends the list and later elements are not drawn. Results are ignored, so
    // one element that fails does not stop the rest.
    for (const std::unique_ptr<BGFld>& f : bgFlds) {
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
    // Any non-empty text under this key turns page numbers off, even "0" or "NO"; the count passed
    // in plays no part.
    pageNumsOn = UserDefaults::standardUserDefaults().stringForKey(kDisablePageNumbers).isEmpty();
}

void MultiForm::FreeFormInfo() {
    // savedRecord points into recordCopy, so the two are cleared together.
    recordCopy.reset();
    savedRecord = nullptr;
}

void MultiForm::SaveFormInfo(const COMMON_FORM_HDR& header) {
    // The text block is duplicated as well, so changes to the document's buffer after this call do
    // not reach the footers.
    recordCopy = header.copy();
    if (header.data)
        recordCopy->data = std::make_shared<PrintTextBuffer>(*header.data);
    savedRecord = recordCopy.get();
}
