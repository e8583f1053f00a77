#pragma once

// Forms of documents whose lines may run over several pages (the built-in invoices): a new page when a
// line no longer fits, a page number on each page, the document's header kept to print again at the foot
// of every full page (tag 12) and on its last page (tag 13), and the printed background (boxes, labels,
// the fixed title) drawn on paper that lacks it. The paper kind says what the paper carries.

#include "printing/engine/LowPrinter.h"
#include "printing/layouts/PrintedForm.h"

#include <memory>
#include <vector>

// What the paper already carries.
class FormPaper {
public:
    FormPaper(bool printTitle, bool lines, bool plainBG, bool letterhead, bool textOnlyBG)
        : printTitle(printTitle), lines(lines), plainBG(plainBG), letterhead(letterhead),
          textOnlyBG(textOnlyBG) {}
    virtual ~FormPaper() = default;
    virtual bool DrawPointerLine() { return true; }
    virtual bool SupportsCoarseAlignment() { return false; }

    bool printTitle;
    bool lines;
    bool plainBG;
    bool letterhead;
    bool textOnlyBG;
};

// Paper kinds: 1 pre-printed, 2 blank without lines, 3 blank with lines, 4 letterhead without lines, 5
// letterhead with lines; any other number is pre-printed.
enum : uint16_t {
    kPaperPrePrinted = 1,
    kPaperBlank = 2,
    kPaperBlankLines = 3,
    kPaperLetterhead = 4,
    kPaperLetterheadLines = 5
};
std::unique_ptr<FormPaper> CreateFormPaper(uint16_t kind);

// One element of a printed background, placed in the current frame like a field.
class BGFld {
public:
    BGFld(int32_t x, int32_t y, int32_t w, int32_t h) : rect_{x, y, w, h} {}
    virtual ~BGFld() = default;
    // The label's string number (of list 42); 0 for an element without text.
    virtual int16_t Text() const { return 0; }
    virtual void SetText(int16_t) {}
    // Only its text; true for an element without one.
    virtual bool RenderText() { return true; }
    // The whole element; `outlineOnly` draws black frames without fills.
    virtual bool Render(bool outlineOnly) = 0;
    // Moves the element's top; answers the old one.
    virtual int32_t moveY(int32_t y) {
        const int32_t old = rect_.y;
        rect_.y = y;
        return old;
    }
    // The rectangle drawn: the element's, in the current frame, one unit smaller each way.
    void HowToRect(D_RECT* rect) const;
    D_RECT rect() const { return rect_; }
    void SetNewRect(const D_RECT& r) { rect_ = r; }

private:
    D_RECT rect_;
};
using BGList = std::vector<std::unique_ptr<BGFld>>;

// A text of list 42 in a user font, vertically centred; drawn in the font's colour.
class BGText : public BGFld {
public:
    BGText(int32_t x, int32_t y, int32_t w, int32_t h, int16_t text, const PrColor& color,
           PR_USER_FONT_TYPE font, int16_t just)
        : BGFld(x, y, w, h), text_(text), color_(color), font_(font), just_(just) {}
    bool Render(bool outlineOnly) override;
    bool RenderText() override { return Render(true); }
    int16_t Text() const override { return text_; }
    void SetText(int16_t text) override { text_ = text; }

protected:
    bool drawLine(int16_t text, const D_RECT& r, uint16_t flags);

    int16_t text_;
    PrColor color_; // kept; the font's colour is drawn
    PR_USER_FONT_TYPE font_;
    int16_t just_;
};

// Two texts, the first in the upper half, the second in the lower.
class BGText2 : public BGText {
public:
    BGText2(int32_t x, int32_t y, int32_t w, int32_t h, int16_t text1, int16_t text2, const PrColor& color,
            PR_USER_FONT_TYPE font, int16_t just)
        : BGText(x, y, w, h, text1, color, font, just), text2_(text2) {}
    bool Render(bool outlineOnly) override;

private:
    int16_t text2_;
};

// BG_BOX: 1 thin, 2 and 3 thick frames.
enum : int16_t { kBGBoxThin = 1, kBGBoxThick = 2, kBGBoxThick2 = 3 };

// A frame in a pen colour (NO_COLOR: no frame).
class BGBox : public BGFld {
public:
    BGBox(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor);
    bool Render(bool outlineOnly) override;
    const LOGPEN& pen() const { return pen_; }

protected:
    LOGPEN pen_;
};

// A frame and a fill (NO_COLOR for either: left out).
class BGFilledBox : public BGBox {
public:
    BGFilledBox(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor,
                const PrColor& fillColor);
    bool Render(bool outlineOnly) override;
    const LOGBRUSH& brush() const { return brush_; }

protected:
    LOGBRUSH brush_;
};

// A filled box with a text of its own rectangle inside.
class BGBoxedText : public BGFilledBox {
public:
    BGBoxedText(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor,
                const PrColor& fillColor, int16_t text1, int16_t text2, const PrColor& textColor,
                PR_USER_FONT_TYPE font, int16_t just);
    BGBoxedText(int32_t x, int32_t y, int32_t w, int32_t h, int16_t box, const PrColor& penColor,
                const PrColor& fillColor, int16_t text, const PrColor& textColor, PR_USER_FONT_TYPE font,
                int16_t just);
    bool Render(bool outlineOnly) override;
    bool RenderText() override { return text_->RenderText(); }
    int16_t Text() const override { return text_->Text(); }
    void SetText(int16_t text) override { text_->SetText(text); }
    int32_t moveY(int32_t y) override {
        text_->moveY(y);
        return BGFilledBox::moveY(y);
    }

private:
    std::unique_ptr<BGText> text_;
};

// A thin blue frame.
class BGInvBox : public BGBox {
public:
    BGInvBox(int32_t x, int32_t y, int32_t w, int32_t h) : BGBox(x, y, w, h, kBGBoxThin, PR_BLUE) {}
};

// An invoice column header: a blue box without a frame and its caption in the label font.
class BGInvHdr : public BGBoxedText {
public:
    BGInvHdr(int16_t text1, int16_t text2, int16_t just, int32_t x, int32_t y, int32_t w, int32_t h)
        : BGBoxedText(x, y, w, h, kBGBoxThin, NO_COLOR, PR_BLUE, text1, text2, PR_TRANSPARENT_WHITE,
                      kUserFontLabel, just) {}
    BGInvHdr(int16_t text, int16_t just, int32_t x, int32_t y, int32_t w, int32_t h)
        : BGBoxedText(x, y, w, h, kBGBoxThin, NO_COLOR, PR_BLUE, text, PR_TRANSPARENT_WHITE, kUserFontLabel,
                      just) {}
};

class MultiForm : public FormWithAddr {
public:
    MultiForm(const Fld* main, std::unique_ptr<FormPaper> paper, BGList background, const Fld* detail,
              const Fld* area, int16_t titleText, int32_t titleX, int32_t titleY);

    bool SupportsCoarseAlignment() override { return paper && paper->SupportsCoarseAlignment(); }
    bool DrawPointerLine() override { return true; }
    bool PaperTakesNoLines() const override { return paper && !paper->lines; }
    bool JobStart(Job* job) override;
    bool JobEnd(bool ok, Job* job) override;
    bool PrintSample(char doc, Job* job, bool grid, bool pointerLine) override;
    virtual bool PrintPageNum();
    virtual bool MultiPagePrintCoNameAndLogo(int pages);

    // The start of a document: the previous one finished on its last page, then a new page.
    bool WrapForm(Job* job);
    // Before a detail line of linesPerDetail lines: a new page when it does not fit.
    bool WrapDetail(Job* job);
    bool Page(Job* job, bool newDocument, bool last);
    bool FinishFirstPage();
    bool FinishMiddlePage();
    bool FinishLastPage();
    // The document's own title at the offset, else the fixed title; nothing on paper that has one.
    bool PrintTitle(const PrintTextHandle& data, uint16_t titleOffset);
    bool PrintBGFlds(bool textOnly);
    void SetNumFormPages(int count);
    void FreeFormInfo();
    // Keeps a copy of the document's header, with its own text block, for the footers.
    void SaveFormInfo(const COMMON_FORM_HDR& header);

    std::unique_ptr<FormPaper> paper;
    std::unique_ptr<COMMON_FORM_HDR> recordCopy;
    COMMON_FORM_HDR* savedRecord = nullptr;
    BGList bgFlds;
    uint16_t pageNum = 1;
    bool pageNumsOn = false;
    BGText title;
    Fld titleFld;
    Fld pageNumberFld;
};
