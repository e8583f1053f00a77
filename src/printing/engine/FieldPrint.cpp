/*
 * Turns values into text and draws them as clipped cells in fixed fields. A value is formatted,
 * the field's HowToRect gives the rectangle in the current frame and the justification, and the
 * printer's DrawRect puts the text there. Strings of a text block go through PR_PrintBufVal1 for
 * one line or multiLine for several, and multiLine also counts lines without drawing. The print
 * manager behind gPrintMgr is shared by all of them and may be null, so it is tested before use.
 * Fonts measure in characters while drawing takes bytes, hence the UTF-8 conversions in between.
 */
#include "printing/engine/FieldPrint.h"

#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ValueFormat.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace {

// The pointer is borrowed from the print manager and is null when there is no manager or no
// printer, so callers test it before each draw.
Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

// A page the print view does not output this pass: the field's place is drawn empty, without formatting or
// measuring its text (the draw still marks the page as begun).
bool dryPage() {
    return !PrintingCurrentPage();
}

// The length travels with the pointer, so the text may be a slice without a terminator. An empty
// text still makes a draw, which the dry-page branches depend on.
bool draw(const D_RECT& rect, std::string_view text, uint16_t just, uint16_t font) {
    Printer* p = printer();
    return p && p->DrawRect(kCellClip, rect, text.data(), int32_t(text.size()), just, font, kBorderNone);
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx. In "ë" (C3 AB), C3 & C0 is
// C0, a start, and AB & C0 is 80, a continuation.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offsets of the characters of a UTF-8 text, with the text's length at the end.
std::vector<size_t> characterStarts(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if (!isContinuation(text[i]))
            starts.push_back(i);
    // The closing entry makes starts[n] the byte length of the first n characters even when n is
    // the whole text, and makes size() - 1 the character count. An empty text gives just {0}.
    starts.push_back(text.size());
    return starts;
}

int32_t characterCount(std::string_view text) {
    return int32_t(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
}

// Answers characters, not bytes, and -1 without a font manager. multiLine takes a negative answer
// as 0, while the clipped print fails on it.
int32_t howMuchText(const char* text, uint16_t font, int32_t width) {
    return gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->HowMuchText(text, font, width) : -1;
}

bool blockUsable(const PrintTextHandle& block) {
    return block && block->size() > 0;
}

bool isSpace(char c) {
    // The cast matters: bytes of a multi-byte character are negative where char is signed, and
    // isspace and ispunct are undefined for such values.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isPunct(char c) {
    return std::ispunct(static_cast<unsigned char>(c)) != 0;
}

// Characters of the next line among `fit` characters of the text; `skip` gets the line-end bytes after it.
size_t lineLength(std::string_view text, const std::vector<size_t>& starts, size_t fit, size_t* skip) {
    *skip = 0;
    // `fit` must not exceed the character count, or this reads past the end of `starts`.
    const size_t fitBytes = starts[fit];
    for (size_t i = 0; i < fitBytes; ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            // A carriage return takes the line feed of a CR LF pair with it; a lone one keeps what follows.
            *skip = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            // The index of the line end among the starts equals the number of characters before
            // it, so the line end itself is not drawn.
            return size_t(std::lower_bound(starts.begin(), starts.end(), i) - starts.begin());
        }
    }
    const size_t total = starts.size() - 1;
    if (fit >= total)
        return total;
    // Looks backwards from the first character that does not fit. A space stays on the line it
    // ends, punctuation moves to the next. "Hello world" with fit 8 goes back from 'r' to the
    // space at 5 and answers 6, leaving "world" for the next line.
    for (size_t i = fit; i >= 1; --i) {
        const char c = text[starts[i]];
        if (isSpace(c))
            return i + 1;
        if (isPunct(c))
            return i;
    }
    // A word longer than the line has no break point and is cut where the width ends.
    return fit;
}

// Prints (maxLines > 0) or counts (0) the lines; answers the lines done.
int multiLine(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font, int maxLines) {
    const int limit = maxLines > 0 ? maxLines : 32767;
    // Tested before the block and the field, so an absent text succeeds without either: it counts
    // as fully printed, or as needing no lines.
    if (offset == kNoText)
        return maxLines > 0 ? limit : 0;
    if (!blockUsable(block) || !fld)
        return 0;
    const char* start = block->text(offset);
    if (!start)
        return 0;
    const bool counting = maxLines == 0;
    D_RECT line;
    const uint16_t just = fld->HowToRect(&line);
    // One empty draw stands for the whole text. Counting is excluded because its answer must not
    // depend on which page is being output.
    if (!counting && dryPage())
        return draw(line, {}, just, font) ? limit : 0;
    const PrColor color =
        gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetColor(font) : PR_BLACK;
    std::string_view rest(start);
    int lines = 0;
    while (lines < limit) {
        const std::string owned(rest);
        const std::vector<size_t> starts = characterStarts(rest);
        const int32_t n = std::max(0, howMuchText(owned.c_str(), font, line.w));
        // Counting stops at the first measure of no characters. Printing goes on and draws an
        // empty cell for each line left up to the limit.
        if (n == 0 && counting)
            break;
        const size_t fit = std::min(size_t(n), starts.size() - 1);
        size_t skip = 0;
        const size_t chars = lineLength(rest, starts, fit, &skip);
        const size_t bytes = starts[std::min(chars, starts.size() - 1)];
        if (!counting) {
            Printer* p = printer();
            if (!p ||
                !p->DrawRect(kCellClip, line, rest.data(), int32_t(bytes), just, font, kBorderNone, color))
                return 0;
        }
        ++lines;
        // The line-end bytes are dropped here without having been drawn, and the next line starts
        // one field height lower.
        rest.remove_prefix(std::min(rest.size(), bytes + skip));
        line.y += line.h;
    }
    return lines;
}

} // namespace

bool PR_PrintString(const char* text, const Fld* fld, uint16_t font) {
    if (!fld)
        return false;
    D_RECT r;
    const uint16_t just = fld->HowToRect(&r);
    return draw(r, text ? std::string_view(text) : std::string_view(), just, font);
}

bool PR_PrintCheckBox(bool checked, const Fld* fld, uint16_t font) {
    if (!fld)
        return false;
    if (!checked)
        return true;
    return PR_PrintString("x", fld, font);
}

bool PR_PrintLong(long value, const Fld* fld, uint16_t font) {
    if (!fld)
        return false;
    return PR_PrintString(std::to_string(value).c_str(), fld, font);
}

bool PR_PrintDate(PR_DATE date, const Fld* fld, uint16_t font) {
    if (!fld)
        return false;
    return PR_PrintString(FormatDate(date).c_str(), fld, font);
}

bool PR_PrintAmt(const PR_VAL& value, const Fld* fld, const Fmt& format, uint16_t font) {
    if (!fld)
        return false;
    if (value.empty)
        return true;
    D_RECT r;
    const uint16_t just = fld->HowToRect(&r);
    // Has to come before FormatVal, which takes the width and font and would be wasted on a page
    // that is not output.
    if (dryPage())
        return draw(r, {}, just, font);
    const std::string text = FormatVal(value, r.w, format, font);
    if (just == kJustProtected)
        return draw(r, ("**" + text).substr(0, 201), just, font);
    // Decimal-tab amounts leave here, so the width test and the asterisks below do not apply to
    // them.
    if (just == kJustDecimalTab) {
        const PrColor color =
            gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetColor(font) : PR_BLACK;
        return PR_PrintDecimalTabStr(text, r, format, font, color, false);
    }
    const std::optional<int32_t> width = PrintTextWidthDim(text, font);
    // A cut-off amount would read as a different one, so it is replaced whole. "1,234.56" becomes
    // eight asterisks, one per character and 55 at most, drawn from the left. When the width
    // cannot be measured, the text is drawn as it is.
    if (width && *width > r.w) {
        const std::string stars(size_t(std::min(55, characterCount(text))), '*');
        return draw(r, stars, kJustLeft, font);
    }
    return draw(r, text, just, font);
}

// The first field and the format are not used. The currency names are passed on only when
// spellCurrency is set.
bool PR_PrintSpellAmt(const PR_VAL& value, const Fld*, const Fld* second, const Fmt&, uint16_t font) {
    if (!second)
        return true;
    D_RECT r;
    const uint16_t just = second->HowToRect(&r);
    if (dryPage())
        return draw(r, {}, just, font);
    std::string currency, subCurrency;
    if (gPrintMgr && gPrintMgr->PR_IFmts.spellCurrency) {
        currency = gPrintMgr->PR_IFmts.currencyStr;
        subCurrency = gPrintMgr->PR_IFmts.subCurrencyStr;
    }
    return draw(r, SpellValWithCurrency(200, value, r.w, font, currency, subCurrency), just, font);
}

bool PR_PrintBufVal1(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font,
                     COL_BORDER border, const PrColor& color, bool clip) {
    if (offset == kNoText)
        return true;
    if (!blockUsable(block) || !fld)
        return false;
    const char* text = block->text(offset);
    if (!text)
        return false;
    D_RECT r;
    const uint16_t just = fld->HowToRect(&r);
    const std::string_view whole(text);
    size_t bytes = whole.size();
    // Only the clipped form shortens its text on a dry page; the unclipped one passes the whole
    // string to the printer.
    if (clip && dryPage()) {
        bytes = 0;
    } else if (clip) {
        const int32_t n = howMuchText(text, font, r.w);
        if (n < 0)
            return false;
        // Converts fitting characters to bytes so that no character is split. "Zoë K" has the
        // starts 0, 1, 2, 4, 5, 6, so three characters make 4 bytes.
        const std::vector<size_t> starts = characterStarts(whole);
        bytes = starts[std::min(size_t(n), starts.size() - 1)];
    }
    Printer* p = printer();
    return p && p->DrawRect(kCellClip, r, text, int32_t(bytes), just, font, border, color);
}

bool PR_PrintBufVal(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font) {
    const PrColor color =
        gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetColor(font) : PR_BLACK;
    return PR_PrintBufVal1(block, offset, fld, font, kBorderNone, color, false);
}

bool PR_PrintBufValClip(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font) {
    const PrColor color =
        gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetColor(font) : PR_BLACK;
    return PR_PrintBufVal1(block, offset, fld, font, kBorderNone, color, true);
}

bool PR_PrintCheckPayee(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font) {
    // The cases without a readable text are handed on, so that they answer just as PR_PrintBufVal
    // does. This test also guards the copy below against a null pointer.
    if (offset == kNoText || !blockUsable(block) || !block->text(offset))
        return PR_PrintBufVal(block, offset, fld, font);
    const std::string payee(block->text(offset));
    const size_t brace = payee.find('{');
    if (brace == std::string::npos)
        return PR_PrintBufVal(block, offset, fld, font);
    // A block of its own for the cut name, so the caller's block is never written.
    auto cut = std::make_shared<PrintTextBuffer>();
    const uint16_t at = cut->add(std::string_view(payee).substr(0, brace));
    return PR_PrintBufVal(cut, at, fld, font);
}

bool PR_PrintMultiLine(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font,
                       int maxLines) {
    // Zero has to be kept away from multiLine, where it means counting instead of printing.
    if (maxLines > 0)
        multiLine(block, offset, fld, font, maxLines);
    return true;
}

int PR_CalcMultiLine(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font) {
    return multiLine(block, offset, fld, font, 0);
}

std::string copyBufVal(uint16_t offset, const PrintTextHandle& block) {
    if (!block || offset == kNoText || block->size() == 0)
        return {};
    const char* text = block->text(offset);
    return text ? std::string(text) : std::string();
}
