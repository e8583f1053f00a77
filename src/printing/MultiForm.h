#pragma once

// Forms of documents whose lines may run over several pages (the built-in invoices): a new page when a
// line no longer fits, a page number on each page, the document's header kept to print again at the foot
// of every full page (tag 12) and on its last page (tag 13), and the printed background (boxes, labels,
// the fixed title) drawn on paper that lacks it. The paper kind says what the paper carries.

#include "printing/PrintedForm.h"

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
    // The whole element; `plain` draws black rules without fills.
    virtual bool Render(bool plain) = 0;
    // Only its text.
    virtual bool RenderText() { return true; }
    // The label's string number (of list 42); 0 for an element without text.
    virtual int16_t Text() const { return 0; }
    virtual void SetText(int16_t) {}
    // Moves the element's top; answers the old one.
    int32_t moveY(int32_t y) {
        const int32_t old = rect_.y;
        rect_.y = y;
        return old;
    }
    void HowToRect(D_RECT* rect) const;
    D_RECT rect() const { return rect_; }
    void SetNewRect(const D_RECT& r) { rect_ = r; }

private:
    D_RECT rect_;
};
using BGList = std::vector<std::unique_ptr<BGFld>>;

// An outlined box: a one-unit blue pen.
class BGInvBox : public BGFld {
public:
    using BGFld::BGFld;
    bool Render(bool plain) override;
};

// A label box: the box and a label text in the label font.
class BGInvHdr : public BGInvBox {
public:
    BGInvHdr(int16_t text, int16_t just, int32_t x, int32_t y, int32_t w, int32_t h)
        : BGInvBox(x, y, w, h), text_(text), just_(just) {}
    bool Render(bool plain) override;
    bool RenderText() override;
    int16_t Text() const override { return text_; }
    void SetText(int16_t text) override { text_ = text; }

private:
    int16_t text_;
    int16_t just_;
};

// A text of list 42 in a colour and a user font.
class BGText : public BGFld {
public:
    BGText(int32_t x, int32_t y, int32_t w, int32_t h, int16_t text, const PrColor& color,
           PR_USER_FONT_TYPE font, int16_t just)
        : BGFld(x, y, w, h), text_(text), color_(color), font_(font), just_(just) {}
    bool Render(bool) override { return RenderText(); }
    bool RenderText() override;
    int16_t Text() const override { return text_; }
    void SetText(int16_t text) override { text_ = text; }

private:
    int16_t text_;
    PrColor color_;
    PR_USER_FONT_TYPE font_;
    int16_t just_;
};

class MultiForm : public FormWithAddr {
public:
    MultiForm(const Fld* main, std::unique_ptr<FormPaper> paper, BGList background, const Fld* detail,
              const Fld* area, int16_t titleText, int32_t titleX, int32_t titleY);

    bool SupportsCoarseAlignment() override { return paper && paper->SupportsCoarseAlignment(); }
    bool DrawPointerLine() override { return true; }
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
