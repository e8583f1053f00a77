/*
 * Lays out a report as pages of formatted lines and sends the pieces to the current printer,
 * keeping its state in the shared print manager. PR_ReportJob clears the tables at the start, so
 * row formats, headers, footers and column headings are stored after it and before the first line
 * is printed. That first line begins the first page, and a later line that doesn't fit ends the
 * page and begins the next. Beginning a page reserves room for headers and footers and prints the
 * column headings; ending it draws the headers and footers themselves. A line finds its row format
 * by key and reads its cell values by offset from the text block it carries.
 */
#include "printing/engine/ReportFormatter.h"

#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ReportPrinter.h"
#include "printing/engine/ValueFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

namespace {

constexpr int16_t kPrintStrings = 42;
constexpr int32_t kEmptyPartHeight = 6000;
constexpr int32_t kUnknownWidth = 270000;
constexpr int32_t kUnknownHeight = 360000;
constexpr int32_t kColumnHeaderGap = 1000;
constexpr int32_t kHeaderInset = 54000;
// The cap counts UTF-8 bytes of the finished text, while the limit below counts UTF-16 units of
// the text before substitution. The two are not interchangeable for text outside ASCII.
constexpr size_t kSubstitutionCap = 199;
constexpr int32_t kSubstitutionLimit = 150;
constexpr int32_t kFileColumnWidth = 270000;

// Draw flags.
constexpr uint16_t kDrawText = 0x00, kDrawValue = 0x02, kDrawAmount = 0x0A, kDrawBorder = 0x06,
                   kDrawUnformatted = 0x26;

// Dereferences gPrintMgr without a test, so the caller must know that it is set. printer() and
// low() answer null instead when there is no manager.
TFPrintMgr& mgr() {
    return *gPrintMgr;
}

Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

LowPrinter* low() {
    Printer* p = printer();
    return p ? p->lowPrinter.get() : nullptr;
}

bool toFile() {
    return gPrintMgr && gPrintMgr->printDestination == 2;
}

// Without a font manager the answer is 6000, 1/6 inch, so heights built on it don't collapse to
// nothing.
int32_t fontHeight(uint16_t font) {
    return gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetFontHeight(font)
                                               : kEmptyPartHeight;
}

int32_t measure(const std::string& text, uint16_t font) {
    if (text.empty() || !gPrintMgr || !gPrintMgr->fontManager)
        return 0;
    // An extent that can't be had counts as width 0, which callers can't tell from an empty text.
    const auto e = gPrintMgr->fontManager->GetTextExtentDim(text.data(), int32_t(text.size()), font);
    return e ? e->x : 0;
}

void setRegion(int32_t region) {
    if (LowPrinter* l = low())
        l->LowSetRegion(region);
}

// With no low printer there is no column to close, and that counts as success; endRow works the
// same way.
bool endColumn() {
    LowPrinter* l = low();
    return !l || l->LowEndCol();
}

bool endRow() {
    LowPrinter* l = low();
    return !l || l->LowEndRow();
}

PrColor colorOf(const RGBColor& c) {
    return tfColorWithRGB(c.red, c.green, c.blue);
}

// The key 0xFFFF marks a free table entry, so it can never name a format. The pointer leads into
// FormatTab itself: PR_SetFormat or PR_DoTabs can change what it points to, so it should not be
// kept across them.
ROW_FORMAT_TYPE* findFormat(uint16_t key) {
    if (!gPrintMgr || key == 0xFFFF)
        return nullptr;
    for (FORMAT_TAB_ENTRY& e : mgr().FormatTab)
        if (e.index == key)
            return &e.val;
    return nullptr;
}

// The widest right edge of any column of any stored row format.
int32_t overallWidth() {
    int32_t widest = 0;
    for (const FORMAT_TAB_ENTRY& e : mgr().FormatTab)
        if (e.index != 0xFFFF)
            for (const COL_FORMAT_TYPE& c : e.val.cols)
                widest = std::max(widest, c.left + c.width);
    return widest;
}

std::string partText(const HEADER_FOOTER_INFO& info, uint16_t offset) {
    const char* t = info.data ? info.data->text(offset) : nullptr;
    return t ? std::string(t) : std::string();
}

bool pagePastEnd() {
    Printer* p = printer();
    return p && p->IsPastPageEnd();
}

// Ends the page and begins the next when the height does not fit; past the page range the line is
// consumed (answered in `consumed`).
bool makeRoom(Job* job, int32_t height, bool* consumed) {
    *consumed = false;
    // PR_ReportEOP also refuses to end a page once the page range is past. That refusal is no
    // error here: the caller is told to treat its line as done, so the report runs on to its end
    // without drawing.
    if (!PR_FrameOverflow(height))
        return true;
    if (!PR_ReportEOP(job, false)) {
        if (pagePastEnd()) {
            *consumed = true;
            return true;
        }
        return false;
    }
    return PR_ReportBOP(job);
}

bool beginReportIfStarting(Job* job) {
    if (!mgr().PR_ReportStarting)
        return true;
    // The flag drops before the page begins, so a start that fails is not tried again by the next
    // line. PR_ReportJob raises it, which leaves the caller time to store formats and headings
    // before the first page needs them.
    mgr().PR_ReportStarting = false;
    return PR_ReportBOP(job);
}

Fmt cellFormat(const Job* job, int32_t cellKind) {
    Fmt f;
    // Without a job the number options keep the defaults of Fmt, and only the cell kind has a say.
    if (job) {
        f.hideCents = job->hideCents;
        f.inThousands = job->hideThousands;
        f.showZero = job->showZeroAmts;
        f.noGroupSeparator = job->noGroupSeparator;
    }
    switch (cellKind) {
    case kCellAmount:
        f.kind = 1;
        break;
    case kCellQuantity:
        f.kind = 2;
        break;
    case kCellQuantity1:
        f.kind = 2, f.decimals = 1;
        break;
    case kCellQuantity2:
        f.kind = 2, f.decimals = 2;
        break;
    case kCellPercent:
        f.kind = 3;
        f.decimals = 1;
        // A percentage ignores the job's thousands setting, so 12.5 is not scaled down along with
        // the amounts beside it.
        f.inThousands = false;
        break;
    default:
        f.kind = 0, f.decimals = 2;
        break;
    }
    return f;
}

// The number of bytes read is the size of T, so the offset must come from a value stored with that
// same type. A column's valueType therefore has to agree with the function that added the value.
template <typename T>
bool readValue(const PrintTextBuffer& block, uint16_t offset, T* out) {
    return block.readBytes(offset, out, qsizetype(sizeof(T)));
}

// A column's text and draw flags from its value; false when the value cannot be read.
struct CellValue {
    std::string text;
    uint16_t flags = kDrawText;
    bool emptyAmount = false;
    bool negative = false;
};

// `sign`: whether a text's sign is asked for (an amount column that shows negatives in red).
bool cellValue(const PrintTextBuffer& block, uint16_t offset, const COL_FORMAT_TYPE& col, const Fmt& f,
               bool sign, CellValue* out) {
    char buffer[48];
    switch (col.valueType) {
    case kValueText: {
        const char* t = block.text(offset);
        if (!t)
            return false;
        out->text = t;
        // A text carries no sign flag, so the sign is worked out from its characters, and only
        // when the caller needs it for the red colour. Amounts below bring their own sign.
        out->negative = sign && IsNegativeNumberString(out->text);
        return true;
    }
    case kValueAmount: {
        PR_VAL v;
        if (!readValue(block, offset, &v))
            return false;
        out->flags = kDrawAmount;
        out->emptyAmount = v.empty;
        out->negative = v.sign;
        // A figure fitted to its column; a record file takes it whole.
        Printer* p = printer();
        out->text = FormatVal(v, p && p->IsRecordPrinter() ? 0 : col.width, f, col.font);
        return true;
    }
    case kValueFloat: {
        float v = 0;
        if (!readValue(block, offset, &v))
            return false;
        std::snprintf(buffer, sizeof buffer, "%g", double(v));
        break;
    }
    case kValueShort: {
        int16_t v = 0;
        if (!readValue(block, offset, &v))
            return false;
        std::snprintf(buffer, sizeof buffer, "%d", int(v));
        break;
    }
    case kValueLong: {
        int32_t v = 0;
        if (!readValue(block, offset, &v))
            return false;
        std::snprintf(buffer, sizeof buffer, "%ld", long(v));
        break;
    }
    case kValueDate:
    case kValueDateDash: {
        PR_DATE d;
        if (!readValue(block, offset, &d))
            return false;
        out->flags = kDrawValue;
        out->text = FormatDate(d) + (col.valueType == kValueDateDash ? "-" : "");
        return true;
    }
    case kValueUnsigned: {
        uint32_t v = 0;
        if (!readValue(block, offset, &v))
            return false;
        std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(v));
        break;
    }
    default:
        return true; // no text
    }
    out->flags = kDrawValue;
    out->text = buffer;
    return true;
}

// One column: its border, then its value when there is one (a null block draws the border alone).
bool drawColumn(Job* job, const PrintTextBuffer* block, uint16_t offset, const COL_FORMAT_TYPE& col,
                int32_t shift) {
    if (col.hidden)
        return true;
    Printer* p = printer();
    if (!p)
        return false;
    const PR_FRAME& F = mgr().currFrame;
    // Column positions are relative to the frame, so the frame's origin and its current offset are
    // added. The shift moves columns of a later column range left, next to the row header.
    const D_RECT rect{col.left + F.left + F.x - shift, F.top + col.top + F.y, col.width, col.boxHeight};
    if (col.border != kBorderNone) {
        // The two underlined box borders enclose the full boxHeight; the others stop at the
        // column's own height. The value below is still given the full boxHeight.
        const int32_t h = col.border == kBorderBoxUnderline || col.border == kBorderBoxDoubleUnderline
                              ? col.boxHeight
                              : col.height;
        if (!p->DrawRect(kDrawBorder, {rect.x, rect.y, rect.w, h}, "", 0, kJustLeft, 0xFFFF, col.border,
                         col.color))
            return false;
    }
    if (!block || offset == kNoText)
        return true;
    const Fmt f = cellFormat(job, col.numStyle);
    // Of the numeric styles, kCellQuantity is left out: it is drawn as right-justified text
    // further down and never turns red.
    const bool amountStyle = col.numStyle == kCellAmount || col.numStyle == kCellQuantity1 ||
                             col.numStyle == kCellQuantity2 || col.numStyle == kCellPercent;
    CellValue v;
    if (!cellValue(*block, offset, col, f, amountStyle && job && job->NegIsRed, &v))
        return false;
    // An empty amount still reaches DrawRect, with zero length, whereas an empty text further down
    // draws nothing.
    if (v.emptyAmount)
        return p->DrawRect(kDrawAmount, rect, "", 0, kJustRight, col.font, 0, col.color);
    // Codes are replaced before the text is shortened, because a date or page number has a
    // different width from the code that stands for it. xlat may also draw a check box into the
    // rectangle at this point, so it must run once for each cell drawn.
    std::string text = Trim(xlat(job, std::move(v.text), rect, col.font));
    // A record file takes every text whole: nothing to measure.
    if (col.valueType == kValueText && !p->IsRecordPrinter())
        ElliptifyString(text, int32_t(text.size()), rect.w, col.font);
    if (text.empty())
        return true;
    auto draw = [&](uint16_t flags, D_RECT r, const std::string& t, uint16_t just) {
        return p->DrawRect(flags, r, t.data(), int32_t(t.size()), just, col.font, 0, col.color);
    };
    switch (col.numStyle) {
    case kCellTextRight:
    case kCellQuantity:
        return draw(v.flags, rect, text, kJustRight);
    case kCellTextCentre:
        return draw(v.flags, rect, text, kJustCentre);
    case kCellTextAndNumber: {
        if (p->IsRecordPrinter())
            return draw(v.flags, rect, text, kJustLeft);
        size_t split = std::string::npos;
        // Searches from the end for the last character that is neither a digit nor a space, and
        // splits there, dropping that character. "AB-120" gives "AB" on the first line and "120"
        // one font height below. With no such character, or with it in first place, the text stays
        // on one line.
        for (size_t i = text.size(); i-- > 0;)
            if (!std::isdigit(uint8_t(text[i])) && text[i] != ' ') {
                split = i;
                break;
            }
        if (split == std::string::npos || split == 0)
            return draw(kDrawValue, rect, text, kJustRight);
        const D_RECT below{rect.x, rect.y + fontHeight(col.font), rect.w, rect.h};
        return draw(kDrawValue, rect, text.substr(0, split), kJustRight) &&
               draw(kDrawValue, below, text.substr(split + 1), kJustRight);
    }
    case kCellAmount:
    case kCellQuantity1:
    case kCellQuantity2:
    case kCellPercent: {
        // Red needs both the job's option and a negative value, and it applies only to the styles
        // aligned on the decimal point.
        const PrColor& color = job && job->NegIsRed && v.negative ? PR_RED : col.color;
        return PR_PrintDecimalTabStr(text, rect, f, col.font, color, false);
    }
    default:
        return draw(v.flags, rect, text, kJustLeft);
    }
}

// The height of a header or footer line: its tallest part, an absent part counting 1/6 inch.
int32_t lineHeight(const HEADER_FOOTER_INFO& info) {
    auto part = [](uint16_t stuff, uint16_t font) {
        return stuff == kNoText ? kEmptyPartHeight : fontHeight(font);
    };
    return std::max(
        {part(info.lStuff, info.lFont), part(info.cStuff, info.cFont), part(info.rStuff, info.rFont)});
}

void normaliseFonts(HEADER_FOOTER_INFO& info) {
    info.lFont = NormalizeFont(info.lFont);
    info.cFont = NormalizeFont(info.cFont);
    info.rFont = NormalizeFont(info.rFont);
}

// A page count of 1 or less means the first page, which has its own suppression flags. Both page
// functions rely on the count already naming the page in hand, so PR_ReportEOP raises it only
// after the headers and footers are drawn.
bool suppressed(const Job* job, bool first, bool later) {
    return job->pageCount <= 1 ? first : later;
}

} // namespace

// ---- Values
// ------------------------------------------------------------------------------------------------

uint16_t AddReportText(PrintTextBuffer& block, const QString& text) {
    return block.add(text);
}

// The raw bytes of the value go into the block, and the returned offset is what a line's colVals
// holds for that column. An amount belongs in a kValueAmount column, a date in kValueDate or
// kValueDateDash and a long in kValueLong.
uint16_t AddReportAmount(PrintTextBuffer& block, const PR_VAL& value) {
    return block.addBytes(&value, sizeof value);
}

uint16_t AddReportDate(PrintTextBuffer& block, PR_DATE date) {
    return block.addBytes(&date, sizeof date);
}

uint16_t AddReportLong(PrintTextBuffer& block, int32_t value) {
    return block.addBytes(&value, sizeof value);
}

// ---- Tables
// ------------------------------------------------------------------------------------------------

void PR_DoTabs() {
    if (!gPrintMgr)
        return;
    TFPrintMgr& m = mgr();
    for (FORMAT_TAB_ENTRY& e : m.FormatTab)
        e = FORMAT_TAB_ENTRY{};
    for (auto& h : m.HTab)
        h.reset();
    for (auto& f : m.FTab)
        f.reset();
    // PR_ReportBOP only adds changes in height to these offsets, so offsets and heights must be
    // cleared together, or the next report would start with the room taken by the last one.
    m.HLox.fill(0);
    m.HHt.fill(0);
    m.FLox.fill(0);
    m.FHt.fill(0);
    for (auto& c : m.RCTab)
        c.reset();
}

bool PR_ReportJob(bool start, bool finish, Job* job) {
    if (!gPrintMgr)
        return false;
    if (start) {
        // Everything stored earlier is lost here, so formats, headers and column headings have to
        // be set after this call.
        PR_DoTabs();
        Printer* p = printer();
        const bool ok = p && p->StartFirstPage();
        mgr().hColRanges.clear();
        mgr().PR_ReportStarting = true;
        return ok;
    }
    mgr().hColRanges.clear();
    bool ok = true;
    // The last page must be ended before the tables are cleared, since its headers and footers are
    // drawn from them.
    if (finish && job)
        ok = PR_ReportEOP(job, true);
    PR_DoTabs();
    return ok;
}

bool PR_SetHdrFtr(bool header, int32_t slot, const HEADER_FOOTER_INFO* info) {
    if (!gPrintMgr || slot < 0 || slot > 9)
        return false;
    auto& tab = header ? mgr().HTab : mgr().FTab;
    if (!info) {
        tab[size_t(slot)].reset();
        return true;
    }
    auto copy = std::make_unique<HEADER_FOOTER_INFO>(*info);
    // Copying the structure alone would share the text block through its pointer. The block is
    // copied too, so the caller may go on adding to its own without changing what is printed at
    // the end of each page.
    if (info->data)
        copy->data = std::make_shared<PrintTextBuffer>(*info->data);
    normaliseFonts(*copy);
    tab[size_t(slot)] = std::move(copy);
    return true;
}

bool PR_SetRptColHdr(int32_t slot, const COMMON_FORM_HDR* line) {
    if (!gPrintMgr || slot < 0 || slot > 9)
        return false;
    auto& entry = mgr().RCTab[size_t(slot)];
    if (!line) {
        entry.reset();
        return true;
    }
    // The tag and the actual type must agree, or the slot is left as it was and the answer is
    // false. PR_ReportBOP depends on this when it casts an entry by its tag alone.
    if (const auto* blank = dynamic_cast<const REPORT_BLANK_LINE*>(line);
        blank && line->tag == kTagBlankLine) {
        entry = std::make_unique<REPORT_BLANK_LINE>(*blank);
        return true;
    }
    const auto* formatted = dynamic_cast<const REPORT_LINE*>(line);
    if (!formatted || (line->tag != kTagReportLine && line->tag != kTagColumnHeading))
        return false;
    auto copy = std::make_unique<REPORT_LINE>(*formatted);
    if (formatted->data)
        copy->data = std::make_shared<PrintTextBuffer>(*formatted->data);
    entry = std::move(copy);
    return true;
}

bool PR_SetFormat(uint16_t key, const ROW_FORMAT_TYPE& format) {
    if (!gPrintMgr || key == 0xFFFF)
        return false;
    ROW_FORMAT_TYPE copy = format;
    // Makes the count and the list agree: a count of 5 with 3 columns becomes 3, a negative count
    // becomes 0, and surplus columns are cut off. Other code indexes the list by numCols and needs
    // this to hold.
    copy.numCols = int16_t(std::min<size_t>(size_t(std::max<int16_t>(copy.numCols, 0)), copy.cols.size()));
    copy.cols.resize(size_t(copy.numCols));
    for (COL_FORMAT_TYPE& c : copy.cols) {
        // The special font codes are turned into real fonts once, when the format is stored, so a
        // later change of the report printer's job fonts doesn't reach it.
        c.font = NormalizeFont(c.font);
        if (toFile())
            c.width = kFileColumnWidth;
    }
    bool stored = false;
    for (FORMAT_TAB_ENTRY& e : mgr().FormatTab) {
        // Takes the first entry that is free or already has this key. An older entry with the same
        // key may lie further on, so the loop continues and clears it; otherwise a key could name
        // two formats. The answer is false when the table is full and the key is new.
        if (!stored && (e.index == 0xFFFF || e.index == key)) {
            e.index = key;
            e.val = copy;
            stored = true;
        } else if (stored && e.index == key) {
            e = FORMAT_TAB_ENTRY{};
        }
    }
    return stored;
}

bool PR_GetFormat(uint16_t key, ROW_FORMAT_TYPE* out) {
    const ROW_FORMAT_TYPE* f = findFormat(key);
    if (!f || !out)
        return false;
    // All three members are copied, so the caller may change the result freely; the stored format
    // changes only through PR_SetFormat.
    out->maxHeight = f->maxHeight;
    out->numCols = f->numCols;
    out->cols = f->cols;
    return true;
}

// ---- Column ranges
// -----------------------------------------------------------------------------------------

int32_t PR_GetColRanges(uint16_t formatKey, int32_t firstDataCol, std::vector<COLUMN_RANGE>* out) {
    Printer* p = printer();
    D_RECT page;
    if (!p || !p->PageFrame(&page) || page.w == 0)
        return 0;
    TFPrintMgr& m = mgr();
    const int32_t P = page.w;
    const int32_t O = overallWidth();
    // Shrinks fonts and stored formats in place when the widest format exceeds the page. A page of
    // 270000 and a width of 360000 share the divisor 90000, giving the factor 3/4. The widest
    // format then fits exactly, so a second call shrinks nothing and records 1/1. Formats need to
    // be stored before this call, as one stored later keeps its full size.
    if (p->fitToPage && P != -1 && P > 0 && P < O) {
        const int32_t g = std::gcd(P, O);
        const int64_t n = P / g, d = O / g;
        // Fonts are shrunk before the columns, because each column's height is compared below with
        // the height of its already reduced font. The font ids stay the same, so stored formats
        // pick up the new sizes.
        FontManager& fonts = *m.fontManager;
        for (uint16_t id = fonts.GetFirstFont(); id != 0; id = fonts.GetNextFont()) {
            if (std::optional<PRLOGFONT> lf = fonts.GetPrLogFont(id)) {
                lf->lfHeight = std::max<int32_t>(1, int32_t(lf->lfHeight * n / d));
                fonts.ModifyFont(*lf, id);
            }
        }
        for (FORMAT_TAB_ENTRY& e : m.FormatTab) {
            if (e.index == 0xFFFF)
                continue;
            for (COL_FORMAT_TYPE& c : e.val.cols) {
                // The right edge is scaled and the width taken from it, so neighbouring columns
                // still meet after rounding. At 3/4, a column at 1 with width 1 gets left 0 and
                // right 1, and its neighbour at 2 moves to 1. Scaling the width by itself would
                // give 0 and leave a gap.
                const auto right = int32_t((int64_t(c.left) + c.width) * n / d);
                c.left = int32_t(c.left * n / d);
                c.width = right - c.left;
                c.height = int32_t(c.height * n / d);
                c.boxHeight = int32_t(c.boxHeight * n / d);
                const int32_t fh = fontHeight(c.font);
                if (c.height < fh)
                    c.height = c.boxHeight = fh;
            }
        }
        m.scaleNumerator = int32_t(n);
        m.scaleDenominator = int32_t(d);
    } else {
        m.scaleNumerator = m.scaleDenominator = 1;
    }
    const ROW_FORMAT_TYPE* f = findFormat(formatKey);
    if (!f || firstDataCol < 0 || firstDataCol > f->numCols)
        return 0;
    std::vector<COLUMN_RANGE> ranges;
    const int32_t count = f->numCols;
    // A page of unknown width takes all columns in one range. A format with only row-header
    // columns yields one empty range, so its rows are still printed once.
    if (P == -1 || firstDataCol == count) {
        ranges.push_back({firstDataCol, count});
    } else {
        // The room for data columns is what the row header leaves, and it is the same for every
        // range because the row header is repeated. With a page of 270000, the first data column
        // at 70000 and four columns of 80000, the room is 200000: the third would need 240000, so
        // it opens a second range. The end of a range is exclusive.
        const int32_t room = P - f->cols[size_t(firstDataCol)].left;
        int32_t start = firstDataCol;
        for (int32_t j = firstDataCol; j < count; ++j) {
            const COL_FORMAT_TYPE& c = f->cols[size_t(j)];
            // The test j > start keeps a column wider than the room in a range of its own and
            // prevents empty ranges.
            if (j > start && c.left + c.width - f->cols[size_t(start)].left > room) {
                ranges.push_back({start, j});
                start = j;
            }
        }
        ranges.push_back({start, count});
    }
    m.hColRanges = ranges;
    if (out)
        *out = ranges;
    return int32_t(ranges.size());
}

bool PR_GetScaleFactor(int32_t* numerator, int32_t* denominator) {
    if (numerator)
        *numerator = gPrintMgr ? mgr().scaleNumerator : 1;
    if (denominator)
        *denominator = gPrintMgr ? mgr().scaleDenominator : 1;
    return true;
}

bool PR_IsFitToPageOn() {
    Printer* p = printer();
    return p && p->fitToPage;
}

bool PR_ResetHorzRptColHdr(int16_t first, int16_t last) {
    // Only column headings follow the current column range; ordinary report lines used as headings
    // keep their own columns. PR_ReportBOP reads these entries, so the range must be set before
    // its page begins. The last column is exclusive, as in the ranges of PR_GetColRanges.
    for (auto& entry : mgr().RCTab)
        if (auto* line = dynamic_cast<REPORT_LINE*>(entry.get()); line && line->tag == kTagColumnHeading) {
            line->firstDataCol = first;
            line->lastDataCol = last;
        }
    return true;
}

// ---- Pages
// -------------------------------------------------------------------------------------------------

bool PR_ReportPrint(Job* job, const COMMON_FORM_HDR* record) {
    if (!job || !record || !gPrintMgr)
        return false;
    // Beginning the first page is left to the first record, so any heading or format stored until
    // now still counts. A record tagged as a column heading is refused, since those belong in the
    // heading table.
    if (!beginReportIfStarting(job))
        return false;
    if (record->tag == kTagBlankLine) {
        const auto* blank = dynamic_cast<const REPORT_BLANK_LINE*>(record);
        return blank && PR_BlankLine(job, blank->h);
    }
    if (record->tag == kTagReportLine) {
        const auto* line = dynamic_cast<const REPORT_LINE*>(record);
        return line && PR_FmtLine(job, *line);
    }
    return false;
}

bool PR_Page() {
    Job* job = gPrintMgr ? mgr().theJob.get() : nullptr;
    if (!job)
        return false;
    // Being past the page range is a success here: nothing is left to draw, and the caller can
    // carry on.
    if (!PR_ReportEOP(job, false))
        return pagePastEnd();
    return PR_ReportBOP(job);
}

bool PR_SpaceFits(int32_t height) {
    if (!gPrintMgr)
        return false;
    // Before the first line there is no page frame to measure against, so one is set up. The
    // answer then refers to the page before headers and footers have taken their room.
    if (mgr().PR_ReportStarting)
        PR_ResetFrame();
    return !PR_FrameOverflow(height);
}

bool PR_HeaderFooterFits(const HEADER_FOOTER_INFO* info) {
    Printer* p = printer();
    D_RECT page;
    if (!info || !info->data || !p || !p->PageFrame(&page))
        return false;
    HEADER_FOOTER_INFO n = *info;
    normaliseFonts(n);
    // The texts are measured with their codes still in them, so a page number or date counts with
    // the width of its code and not of its replacement.
    const int32_t total = measure(partText(n, n.lStuff), n.lFont) + measure(partText(n, n.cStuff), n.cFont) +
                          measure(partText(n, n.rStuff), n.rFont);
    int32_t margins = 0;
    if (const auto* r = dynamic_cast<const ReportPrinter*>(p))
        margins = r->leftMargin + r->rightMargin;
    return total <= page.w + margins;
}

int32_t PR_VertExtent(uint16_t formatKey, int32_t count) {
    const ROW_FORMAT_TYPE* f = findFormat(formatKey);
    if (!f)
        return 0;
    TFPrintMgr& m = mgr();
    const int32_t h = ReportLineHeight(*f, f->numCols) * count;
    // A running size of 0 marks the start of a measured block: the position and the room left on
    // the page are noted once, and later calls only add height. PR_EndVertExtent hands over the
    // sums and sets the size back to 0, so blocks can't be nested.
    if (m.currReport.veSize == 0) {
        m.currReport.pgStart = m.currFrame.top + m.currFrame.y;
        D_RECT page;
        if (Printer* p = printer(); p && p->PageFrame(&page))
            m.currReport.pgLeft = page.y + page.h - m.currReport.pgStart;
    }
    m.currReport.veSize += h;
    return h;
}

bool PR_EndVertExtent(VE_REPORT* out) {
    if (out)
        *out = mgr().currReport;
    mgr().currReport.veSize = 0;
    return true;
}

bool PR_PaperSize(D_POINT* out) {
    Printer* p = printer();
    D_RECT page;
    if (!p || !p->PageFrame(&page))
        return false;
    if (out)
        *out = {page.w, page.h};
    return true;
}

bool PR_ReportBOP(Job* job) {
    if (!job || !gPrintMgr)
        return false;
    // Column headings are printed while the page is being begun. If they don't fit, PR_FmtLine or
    // PR_BlankLine would end the page and come back here without end; this flag turns that into a
    // message and a failure.
    if (job->pageBegun) {
        PrintFailMsg(kPrintStrings, 1200);
        return false;
    }
    job->pageBegun = true;
    PR_ResetFrame();
    TFPrintMgr& m = mgr();
    const PR_FRAME page = m.currFrame;
    int32_t offset = 0;
    if (job->Centered && page.width != -1) {
        const int32_t overall = overallWidth();
        // Centres the widest stored format, not each line. A page of 270000 with an overall width
        // of 200000 is inset by 35000 on both sides.
        if (page.width > overall)
            offset = (page.width - overall) / 2;
    }
    for (size_t i = 0; i < 10; ++i) {
        if (m.HTab[i]) {
            const int32_t h = lineHeight(*m.HTab[i]);
            // Only the change in height is added, so a page with the same headers leaves the
            // offsets alone. A header's offset is the height of the slots before it: heights of
            // 6000 and 8000 in slots 0 and 1 put slot 1 at 6000 and slot 2 at 14000.
            const int32_t change = h - m.HHt[i];
            m.HHt[i] = h;
            for (size_t j = i + 1; j < 10; ++j)
                m.HLox[j] += change;
        }
        if (m.FTab[i]) {
            const int32_t h = lineHeight(*m.FTab[i]);
            const int32_t change = h - m.FHt[i];
            m.FHt[i] = h;
            // Starts at the slot itself, unlike the header loop, because footers are placed upward
            // from the bottom of the page. With heights of 6000 and 8000, slot 0 begins 6000 above
            // the bottom and slot 1 14000 above it, so slot 0 is the lowest line.
            for (size_t j = i; j < 10; ++j)
                m.FLox[j] += change;
        }
    }
    const int32_t above = m.HLox[9] + m.HHt[9];
    const int32_t below = m.FLox[9] + m.FHt[9];
    // The body gets what headers and footers leave. A side of -1 is passed on as it is, since
    // subtracting from it would turn "unknown" into a meaningless size.
    const D_RECT area{page.left + offset, page.top + above, page.width == -1 ? -1 : page.width - 2 * offset,
                      page.height == -1 ? -1 : page.height - (above + below)};
    if (!PR_PushFrame(&area)) {
        job->pageBegun = false;
        return false;
    }
    setRegion(kRegionColumnHeaders);
    if (!suppressed(job, job->firstPageNoColHdr, job->AfterFirstPageNoColHdr)) {
        bool lastFormatted = false;
        for (const auto& entry : m.RCTab) {
            if (!entry)
                continue;
            bool ok = false;
            if (entry->tag == kTagBlankLine) {
                ok = PR_BlankLine(job, static_cast<const REPORT_BLANK_LINE&>(*entry).h);
                lastFormatted = false;
            } else if (const auto* line = dynamic_cast<const REPORT_LINE*>(entry.get());
                       line && (entry->tag == kTagReportLine || entry->tag == kTagColumnHeading)) {
                ok = PR_FmtLine(job, *line);
                lastFormatted = true;
            }
            if (!ok) {
                job->pageBegun = false;
                return false;
            }
        }
        // The gap is added only when the last heading is a formatted line; a blank line at the end
        // already separates the headings from the body.
        if (lastFormatted)
            PR_MoveFrameRel(0, kColumnHeaderGap);
    }
    setRegion(kRegionBody);
    job->pageBegun = false;
    return true;
}

bool PR_ReportEOP(Job* job, bool final) {
    Printer* p = printer();
    if (!job || !p)
        return false;
    // Past the page range nothing more reaches the device; the last page is already done.
    if (pagePastEnd())
        return final;
    // Page headers and footers never reach a record file.
    setRegion(kRegionHeaderFooter);
    if (!suppressed(job, job->firstPageNoHdr, job->AfterFirstPageNoHdr)) {
        for (int32_t i = 0; i < 10; ++i)
            if (!PR_HFLine(job, i, true))
                return false;
    }
    LowPrinter* l = low();
    if (l)
        l->BeginFooterPrint();
    // A failed footer stops the loop but not the function, so that EndFooterPrint still closes
    // what BeginFooterPrint opened.
    bool ok = true;
    if (!suppressed(job, job->firstPageNoFtr, job->AfterFirstPageNoFtr))
        for (int32_t i = 0; i < 10 && ok; ++i)
            ok = PR_HFLine(job, i, false);
    if (l)
        l->EndFooterPrint();
    if (!ok)
        return false;
    // The count goes up after the headers and footers, which print the number of the page being
    // finished. The last page leaves it alone, as no page follows.
    if (!final)
        ++job->pageCount;
    return PR_FormPage(final);
}

bool PR_HFLine(Job* job, int32_t slot, bool header) {
    Printer* p = printer();
    D_RECT page;
    if (!p || !p->PageFrame(&page) || slot < 0 || slot > 9)
        return false;
    TFPrintMgr& m = mgr();
    const int32_t W = page.w == -1 ? kUnknownWidth : page.w;
    const int32_t B = page.h == -1 ? kUnknownHeight : page.h;
    const HEADER_FOOTER_INFO* info = header ? m.HTab[size_t(slot)].get() : m.FTab[size_t(slot)].get();
    if (!info || !info->data)
        return true;
    const int32_t y = header ? m.HLox[size_t(slot)] : B - m.FLox[size_t(slot)];
    const int32_t h = header ? m.HHt[size_t(slot)] : m.FHt[size_t(slot)];
    // A header part gets half the page and a footer part a third. For a width of 270000, header
    // parts are 134999 wide at 0, 67500 and 135001, and footer parts 89999 wide at 0, 90000 and
    // 180000. Header areas overlap, so long texts in neighbouring parts can too.
    const int32_t slotW = header ? W / 2 - 1 : W / 3 - 1;
    // Header parts sit inside the page: centred, and the right one ending at its right edge.
    const int32_t centreX = header ? (W - slotW) / 2 : W / 3;
    const int32_t rightX = header ? W - slotW : 2 * (W / 3);
    auto draw = [&](uint16_t stuff, uint16_t font, const RGBColor& color, int32_t x, uint16_t just) {
        if (stuff == kNoText)
            return true;
        D_RECT r{x, y, slotW, h};
        // The codes are replaced first, because the widening below depends on the width of the
        // text as printed.
        std::string text = xlat(job, partText(*info, stuff), r, font);
        const int32_t tw = measure(text, font);
        if (just == kJustLeft) {
            r.w = std::max(r.w, std::min(tw, W - kHeaderInset));
        } else if (just == kJustCentre && tw > r.w) {
            // The centre part grows equally on both sides: a text 20000 too wide moves left by
            // 10000 and gains 20000. Once the excess reaches 108002, it gains 36000 on each side
            // instead, and the text is shortened to fit.
            const int32_t excess = tw - r.w;
            const int32_t grow = excess < 108002 ? excess / 2 : 36000;
            r.x -= grow;
            r.w += 2 * grow;
        } else if (just == kJustRight && tw > r.w) {
            // Grows to the left so that the right edge stays put, which is why x is moved before
            // the width is overwritten. In a header on a 270000 page, a text of 150000 goes from x
            // 135001 to 120000 and still ends at 270000. Beyond a width of 216000 the part starts
            // at 54000 and is shortened.
            r.x -= tw - r.w;
            r.w = tw;
            if (r.w > W - kHeaderInset)
                r = {kHeaderInset, y, W - kHeaderInset, h};
        }
        ElliptifyString(text, int32_t(text.size()), r.w, font);
        return p->DrawRect(kDrawText, r, text.data(), int32_t(text.size()), just, font, 0, colorOf(color));
    };
    return draw(info->lStuff, info->lFont, info->lColor, 0, kJustLeft) &&
           draw(info->cStuff, info->cFont, info->cColor, centreX, kJustCentre) &&
           draw(info->rStuff, info->rFont, info->rColor, rightX, kJustRight);
}

std::string xlat(Job* job, std::string text, D_RECT rect, uint16_t font) {
    // Most cells hold no code: they come back as they are.
    if (text.find(kCodeEscape) == std::string::npos && text.size() <= kSubstitutionCap)
        return text;
    // A text of more than 150 units is returned whole, with its codes unreplaced. One within the
    // limit is cut at 199 bytes even if it holds no code: 100 characters of three bytes each end
    // after 66, at 198 bytes.
    if (QString::fromUtf8(text.data(), qsizetype(text.size())).size() > kSubstitutionLimit)
        return text;
    std::string out;
    auto append = [&](const std::string& piece) {
        if (out.size() + piece.size() > kSubstitutionCap)
            return false;
        out += piece;
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kCodeEscape) {
            // Whole characters only, so a cut never splits one.
            const auto lead = uint8_t(text[i]);
            const size_t n = std::min(text.size() - i, size_t(lead >= 0xF0   ? 4
                                                              : lead >= 0xE0 ? 3
                                                              : lead >= 0xC0 ? 2
                                                                             : 1));
            if (!append(text.substr(i, n)))
                break;
            // The loop itself steps once more, so only the remaining bytes of the character are
            // skipped here.
            i += n - 1;
            continue;
        }
        // An escape at the very end has no code after it and is dropped.
        if (++i >= text.size())
            break;
        // The report strings write a code as its digit ("\x1b" "2"), the engine's own callers as the number.
        const char code = text[i] >= '1' && text[i] <= '4' ? char(text[i] - '0') : text[i];
        if (code == kCodeDate) {
            if (!append(FormatCurrDate()))
                break;
        } else if (code == kCodePageNumber) {
            if (!append(std::to_string(job ? job->pageCount : 1)))
                break;
        } else if (code == kCodeEmptyBox || code == kCodeCheckedBox) {
            // The box is drawn at once, as a side effect, at the point the text has reached from
            // the left edge of the rectangle. At a font height of 6000 it is 4800 high with 600
            // above and below. Two spaces are then added to the text in its place.
            const int32_t fh = fontHeight(font);
            const int32_t side = fh * 4 / 5;
            if (Printer* p = printer())
                p->CheckMark({rect.x + measure(out, font), rect.y + fh / 10, side, side}, font,
                             code == kCodeCheckedBox);
            if (!append("  "))
                break;
        } else if (!append("?")) {
            break;
        }
    }
    return out;
}

// ---- Lines
// -------------------------------------------------------------------------------------------------

int32_t ReportLineHeight(const ROW_FORMAT_TYPE& format, int32_t count) {
    int32_t h = 0;
    // A count below zero is taken as 0 and one beyond the format as all its columns; with no
    // columns the height is 0.
    const auto n = std::min<size_t>(size_t(std::max(count, 0)), format.cols.size());
    for (size_t i = 0; i < n; ++i)
        h = std::max(h, format.cols[i].height);
    return h;
}

uint16_t NormalizeFont(uint16_t font) {
    // Only a report printer knows the job's fonts; with another printer the special codes come
    // back unchanged.
    const auto* r = dynamic_cast<const ReportPrinter*>(printer());
    if (!r)
        return font;
    if (font == 0xFFFF || font == 0xFFFD || font == 0xFFFC || font == 0xFFFB)
        return r->jobDataFont;
    if (font == 0xFFFE)
        return r->jobAddressFont;
    return font;
}

namespace {

// The shift of data columns that follow the row header on a later column range.
int32_t dataShift(const ROW_FORMAT_TYPE& f, int32_t pastRowHdr, int32_t firstDataCol) {
    // The first column range needs no shift, as its data already follows the row header. If the
    // row header ends at 70000 and a later range starts with a column at 230000, the shift is
    // 160000 and that column is drawn at 70000.
    if (firstDataCol == pastRowHdr || firstDataCol < 0 || firstDataCol >= f.numCols)
        return 0;
    const int32_t edge = pastRowHdr > 0 && pastRowHdr < f.numCols
                             ? f.cols[size_t(pastRowHdr - 1)].left + f.cols[size_t(pastRowHdr - 1)].width
                             : 0;
    return f.cols[size_t(firstDataCol)].left - edge;
}

// Prints the row-header columns and the data columns of a line (values from the block, or borders only).
bool drawColumns(Job* job, const ROW_FORMAT_TYPE& f, const PrintTextBuffer* block,
                 const std::vector<uint16_t>* values, int32_t pastRowHdr, int32_t firstDataCol,
                 int32_t lastDataCol, std::optional<COL_BORDER> border) {
    bool first = true;
    auto column = [&](int32_t i, int32_t shift) {
        // A column is closed before the next one starts, even if it had no value, so an empty cell
        // still takes its place in the row. The last column is left to endRow.
        if (!first && !endColumn())
            return false;
        first = false;
        const uint16_t offset = values && size_t(i) < values->size() ? (*values)[size_t(i)] : kNoText;
        // With a list of values, a column without one is skipped along with its border. Without a
        // list, as for a rule line, the borders are the whole point and are drawn.
        if (values && offset == kNoText)
            return true;
        // A copy only for another border: a column holds its colour's counted reference.
        if (!border)
            return drawColumn(job, block, offset, f.cols[size_t(i)], shift);
        COL_FORMAT_TYPE col = f.cols[size_t(i)];
        col.border = *border;
        return drawColumn(job, block, offset, col, shift);
    };
    for (int32_t i = 0; i < pastRowHdr && i < f.numCols; ++i)
        if (!column(i, 0))
            return false;
    const int32_t shift = dataShift(f, pastRowHdr, firstDataCol);
    for (int32_t j = std::max(firstDataCol, 0); j < lastDataCol && j < f.numCols; ++j)
        if (!column(j, j == 0 ? 0 : shift))
            return false;
    return true;
}

} // namespace

bool PR_FmtLine(Job* job, const REPORT_LINE& line) {
    const ROW_FORMAT_TYPE* f = findFormat(uint16_t(line.fmt));
    if (!f || !job)
        return false;
    if (pagePastEnd())
        return true;
    // The height comes from the line's own column count, so a line that uses fewer columns than
    // its format can be lower than the format.
    const int32_t height = ReportLineHeight(*f, line.numCols);
    bool consumed = false;
    if (!makeRoom(job, height, &consumed))
        return false;
    if (consumed)
        return true;
    const TFPrintMgr& m = mgr();
    // A page outside the page range only needs its lines' heights: each pass of a page-by-page print
    // lays out every page but draws one.
    auto* report = dynamic_cast<ReportPrinter*>(printer());
    const bool outside = report && report->OutsidePageRange();
    if (outside)
        report->pagePending = true;
    // A print to file writes each line regardless of page choices. Otherwise a line that is not to
    // be drawn still moves the frame and ends its row below, so that page breaks fall in the same
    // places in every pass.
    const bool advanceOnly = !toFile() && (m.countPagesOnly || !m.printCurrentPage || !line.data || outside);
    if (!advanceOnly && !drawColumns(job, *f, line.data.get(), &line.colVals, line.pastRowHdr,
                                     line.firstDataCol, line.lastDataCol, std::nullopt))
        return false;
    PR_MoveFrameRel(0, height);
    return endRow();
}

bool PR_FmtCol(Job* job, const PrintTextBuffer& block, uint16_t offset, const COL_FORMAT_TYPE& column,
               int32_t shift) {
    return drawColumn(job, &block, offset, column, shift);
}

bool PR_BlankLine(Job* job, int32_t height) {
    if (pagePastEnd())
        return job != nullptr;
    bool consumed = false;
    if (!job || !makeRoom(job, height, &consumed))
        return false;
    // A blank line that causes a page break still takes its height on the new page. It moves the
    // frame only and, unlike a formatted line, ends no row.
    if (!consumed)
        PR_MoveFrameRel(0, height);
    return true;
}

bool PR_RuleLine(uint16_t formatKey, COL_BORDER border, int16_t pastRowHdr, int16_t firstDataCol,
                 int16_t lastDataCol) {
    Job* job = gPrintMgr ? mgr().theJob.get() : nullptr;
    // This can be the first thing a report prints, so it must be able to begin the first page,
    // just as PR_ReportPrint does.
    if (!job || !beginReportIfStarting(job))
        return false;
    const ROW_FORMAT_TYPE* f = findFormat(formatKey);
    if (!f)
        return false;
    const int32_t height = ReportLineHeight(*f, f->numCols);
    bool consumed = false;
    if (!makeRoom(job, height, &consumed))
        return false;
    if (consumed)
        return true;
    // No block and no values are given, so only borders are drawn, with the requested border
    // replacing that of each column. The stored format is not changed.
    if (!drawColumns(job, *f, nullptr, nullptr, pastRowHdr, firstDataCol, lastDataCol, border))
        return false;
    PR_MoveFrameRel(0, height);
    return endRow();
}

bool PR_UnFmtLine(const std::string& text) {
    Job* job = gPrintMgr ? mgr().theJob.get() : nullptr;
    Printer* p = printer();
    if (!job || !p)
        return false;
    // A text starting with a newline goes straight to the printer as a line end. The rest of the
    // text is ignored, no page is begun and the frame doesn't move.
    if (!text.empty() && text[0] == '\n')
        return p->RawCRLF();
    if (!beginReportIfStarting(job))
        return false;
    const uint16_t font = NormalizeFont(0xFFFF);
    const int32_t height = fontHeight(font);
    bool consumed = false;
    if (!makeRoom(job, height, &consumed))
        return false;
    if (consumed)
        return true;
    PR_MoveFrameRel(0, height);
    const PR_FRAME& F = mgr().currFrame;
    const D_RECT rect{F.left + F.x, F.top + F.y, F.width, height};
    const std::string s = xlat(job, text, rect, font);
    return p->DrawRect(kDrawUnformatted, rect, s.data(), int32_t(s.size()), kJustLeft, font, 0, NO_COLOR);
}
