/*
 * Turns the field records of a form template into objects that draw themselves through the print
 * manager's printer. Field::New picks the class from the record's kind, SetData or SetSample puts
 * a value in, Wrap prepares a text and returns its height, and Print draws inside the rectangle
 * HowToRect works out from the current frame. Wrap has to run before Print for multi-line text,
 * since Print splits only at line breaks already there. Frame, fonts and the line counters of a
 * continued text are shared through gPrintMgr; without a printer, Print returns false.
 */
#include "printing/layouts/CustomFields.h"

#include "core/base/UserDefaults.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ValueFormat.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace {

constexpr FLD_TAG kContinuedTextTag = 44;
const QString kAllowEllipse = QStringLiteral("Support/AllowEllipse");
const char* const kStars = "*******************************************************";

uint16_t le16(const uint8_t* b) {
    return uint16_t(b[0] | b[1] << 8);
}
uint32_t le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
void put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(v >> (8 * i));
}

Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}
FontManager* fonts() {
    return gPrintMgr ? gPrintMgr->fontManager.get() : nullptr;
}

PrColor color(const RGBColor& c) {
    return tfColorWithRGB(c.red, c.green, c.blue);
}

bool clipped(const D_RECT& r) {
    return r.w <= 0 || r.h <= 0;
}

int32_t textWidth(const char* text, size_t length, uint16_t font) {
    FontManager* fm = fonts();
    if (!fm || length == 0)
        return 0;
    const std::optional<D_POINT> extent = fm->GetTextExtentDim(text, int32_t(length), font);
    return extent ? extent->x : 0;
}

// textWidth(text) <= width, the text laid out only when its characters' advances leave the answer open.
bool textFits(const char* text, size_t length, uint16_t font, int32_t width) {
    FontManager* fm = fonts();
    if (!fm || length == 0)
        return 0 <= width;
    return fm->TextFitsDim(text, int32_t(length), font, width).value_or(0 <= width);
}

// Byte offsets of the characters of a UTF-8 text, and its end.
std::vector<size_t> characterStarts(const std::string& s, size_t from, size_t to) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. The bytes 61 C3 A9, two
    // characters, give 0, 1, 3, so character i runs from entry i to entry i + 1.
    std::vector<size_t> out;
    for (size_t i = from; i < to; ++i)
        if ((uint8_t(s[i]) & 0xC0) != 0x80)
            out.push_back(i);
    out.push_back(to);
    return out;
}

void carriageReturnsToLineFeeds(std::string& s) {
    std::replace(s.begin(), s.end(), '\r', '\n');
}

} // namespace

// ---- The record ----------------------------------------------------------------------------------------

PR_VAL UnpackVal(const uint8_t* b) {
    PR_VAL v;
    v.dollars = le32(b);
    v.fractions = le32(b + 4);
    v.taxable = b[8] != 0;
    v.empty = b[9] != 0;
    v.percent = b[10] != 0;
    v.error = b[11] != 0;
    v.sign = b[12] != 0;
    return v;
}

void PackVal(const PR_VAL& v, uint8_t* b) {
    put32(b, v.dollars);
    put32(b + 4, v.fractions);
    b[8] = v.taxable;
    b[9] = v.empty;
    b[10] = v.percent;
    b[11] = v.error;
    b[12] = v.sign;
}

// ---- Fields --------------------------------------------------------------------------------------------

Field::Field(const CF_FIELD& r)
    : Fld(FLD_TAG(r.tag), r.x, r.y, r.w, r.h, r.just, kNoSample), vjust(r.vjust), fontKind(r.fontKind),
      fontIndex(r.fontIndex), pages(r.pages), format(r.format), border(r.border), background(r.background),
      foreground(r.foreground), footer(r.footer) {}

Field::~Field() {
    // A long list goes one field at a time, not by recursion.
    std::unique_ptr<Field> rest = std::move(next_);
    // Unlink empties the node's next_ before the assignment deletes the node, so the destructor it
    // runs finds no list of its own and ends at once.
    while (rest)
        rest = rest->Unlink();
}

std::unique_ptr<Field> Field::New(const CF_FIELD& r, const uint8_t* block, size_t blockSize) {
    switch (r.kind) {
    case kCFBalance:
        return std::make_unique<BalanceField>(r);
    case kCFQuantity:
        return std::make_unique<QuantityField>(r);
    case kCFString:
        return std::make_unique<StringField>(r);
    case kCFDate:
        return std::make_unique<DateField>(r);
    case kCFLabel:
        return std::make_unique<LabelField>(r, block, blockSize);
    case kCFImage:
        return std::make_unique<ImageField>(r);
    case kCFLine:
        return std::make_unique<LineField>(r);
    default:
        return nullptr;
    }
}

uint16_t Field::HowToRect(D_RECT* r) const {
    PR_FRAME f;
    if (gPrintMgr)
        f = gPrintMgr->currFrame;
    r->x = f.x + f.left + x;
    r->y = f.y + f.top + y;
    r->w = w;
    r->h = h;
    // A frame width of -1 switches the trimming off. Otherwise only the right and bottom edges are
    // cut: with right at 11000, a field at 9000 that is 3000 wide gets w = 2000, and one at 12000
    // gets 0, which clipped() then reports.
    if (f.width != -1) {
        const int32_t right = f.left + f.width;
        const int32_t bottom = f.top + f.height;
        if (r->x + r->w > right)
            r->w = std::max(0, right - r->x);
        if (r->y + r->h > bottom)
            r->h = std::max(0, bottom - r->y);
    }
    return uint16_t(just);
}

Fld* Field::Find(FLD_TAG which) {
    for (Field* f = this; f; f = f->next())
        if (f->tag == which)
            return f;
    return nullptr;
}

void Field::Link(std::unique_ptr<Field> next) {
    // Assigning destroys whatever followed this field before. To insert a field in the middle,
    // Unlink the rest first and link it behind the new one.
    next_ = std::move(next);
}

std::unique_ptr<Field> Field::Unlink() {
    return std::move(next_);
}

uint16_t Field::GetFont() const {
    FontManager* fm = fonts();
    if (!fm)
        return 0;
    const auto user = [fm](PR_USER_FONT_TYPE element, WPR_FONT fallback) {
        const uint16_t id = fm->GetCache(element);
        return id != 0 || fallback == kNoStockFont ? id : fm->GetCache(fallback);
    };
    switch (fontKind) {
    case 1:
        return fm->GetCache(kUserFontAddress);
    case 2:
        return user(kUserFontTitle, kStockFontTitle);
    case 3:
        return user(kUserFontLabel, kStockFontLabel);
    case 4:
        return user(kUserFontFooter, kStockFontLabel);
    case 5:
        return fm->GetCache(WPR_FONT(14));
    case 6:
        return fm->GetCache(WPR_FONT(19));
    case 7:
        return fm->GetCache(WPR_FONT(20));
    case 8:
        return uint16_t(fontIndex);
    default:
        return fm->GetCache(kUserFontData);
    }
}

bool Field::PrintBorder(int16_t mask) {
    D_RECT r;
    HowToRect(&r);
    if (clipped(r))
        return true;
    Printer* p = printer();
    return p && p->GenericRect(r, "", 0, uint16_t(just), int16_t(vjust), 0, uint16_t(border & mask), 0, 0,
                               color(background), color(foreground));
}

// ---- Text ----------------------------------------------------------------------------------------------

StringField::StringField(const CF_FIELD& r) : Field(r) {
    if (!format.multiLine) {
        const QString allow = UserDefaults::standardUserDefaults().stringForKey(kAllowEllipse);
        allowEllipsis = allow.startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
    }
}

// The text ends at the first NUL, or at size when there is none. Null data clears the text, unlike
// in BalanceField and DateField, where it leaves the old value.
void StringField::SetData(const uint8_t* data, size_t size) {
    if (!data) {
        text_.reset();
        return;
    }
    const void* nul = std::memchr(data, 0, size);
    text_ = std::string(reinterpret_cast<const char*>(data),
                        nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size);
}

bool StringField::SetSample() {
    text_ = SampleData();
    return true;
}

std::optional<std::string> StringField::SampleData() const {
    return std::string(format.multiLine ? "This is a sample string field." : "Sample");
}

// For a multi-line field the stored text is replaced by its broken lines, which Print relies on.
// Each line ends in a line feed, so counting these gives the height: 3 lines at a font height of
// 800 with a vMargin of 100 need 2600. An empty text needs the two margins only; with no width
// between the margins the field keeps its own height.
int32_t StringField::Wrap(int32_t hMargin, int32_t vMargin) {
    if (!text_)
        return h;
    const uint16_t font = GetFont();
    // Measured before the carriage returns change, for the ellipsis of a one-line field.
    const bool overlong =
        !format.multiLine && allowEllipsis && !textFits(text_->data(), text_->size(), font, w - 2 * hMargin);
    carriageReturnsToLineFeeds(*text_);
    const int32_t available = w - 2 * hMargin;
    if (format.multiLine) {
        if (available <= 0)
            return h;
        text_ = BreakIntoLines(font, available);
        const auto lines = text_ ? int32_t(std::count(text_->begin(), text_->end(), '\n')) : 0;
        FontManager* fm = fonts();
        return lines * (fm ? fm->GetFontHeight(font) : 0) + 2 * vMargin;
    }
    if (overlong)
        ElliptifyString(*text_, int32_t(text_->size()), available, font);
    return h;
}

std::optional<std::string> StringField::BreakIntoLines(uint16_t font, int32_t maxWidth) const {
    if (!text_ || text_->empty())
        return std::nullopt;
    const std::string& s = *text_;
    std::string out;
    out.reserve(2 * s.size() + 1);
    size_t p = 0;
    while (p < s.size()) {
        if (s[p] == '\n') {
            out.push_back('\n');
            ++p;
            continue;
        }
        const size_t lineEnd = std::min(s.find('\n', p), s.size());
        const std::vector<size_t> starts = characterStarts(s, p, lineEnd);
        const size_t L = starts.size() - 1; // characters to the line feed or the end
        // The longest prefix of at most maxWidth, by bisection.
        size_t lo = 0, hi = L;
        // Rounding mid up lets lo = mid make progress when hi is lo + 1; rounding down would loop
        // forever. The search takes it that a longer prefix is never narrower.
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (textFits(s.data() + p, starts[mid] - p, font, maxWidth))
                lo = mid;
            else
                hi = mid - 1;
        }
        const size_t k = lo;
        const size_t remaining = L; // of this line; the text after a line feed starts its own
        size_t take = 0;
        bool breakAfter = false;
        size_t consumed = 0;
        if (k == 0) {
            take = 1; // a character too wide for the field is taken alone
            consumed = 1;
        } else if (k >= remaining) {
            take = k;
            consumed = k;
        } else {
            size_t space = 0;
            // The scan begins at character k, the first that no longer fits, so a word ending
            // right at the limit stays whole. In "aaa bbb" with k = 5 it goes back to the space at
            // 3: "aaa" is taken and the next round starts at "bbb".
            for (size_t i = k; i >= 1; --i)
                if (s[starts[i]] == ' ') {
                    space = i;
                    break;
                }
            if (space > 0) {
                take = space;
                consumed = space + 1; // the space becomes the line feed
            } else {
                take = k;
                consumed = k;
            }
            breakAfter = true;
        }
        out.append(s, p, starts[take] - p);
        if (breakAfter)
            out.push_back('\n');
        p = starts[consumed];
    }
    if (!out.empty() && out.back() != '\n')
        out.push_back('\n');
    return out;
}

bool StringField::Print(int32_t hMargin, int32_t vMargin) {
    Printer* p = printer();
    if (!p)
        return false;
    const uint16_t font = GetFont();
    D_RECT r;
    HowToRect(&r);
    if (clipped(r))
        return true;
    // Print changes a copy: the skipping below must not remove lines from the stored text, which a
    // later call with another firstLineToPrint counts from its start.
    std::string s = text_.value_or(std::string());
    carriageReturnsToLineFeeds(s);
    // A continued text drops its first firstLineToPrint lines: with 2, "a\nb\nc\n" is cut to
    // "c\n". A count past the end leaves an empty text.
    if (tag == kContinuedTextTag && format.multiLine && gPrintMgr && gPrintMgr->firstLineToPrint > 0) {
        size_t at = 0;
        for (int32_t i = 0; i < gPrintMgr->firstLineToPrint && at < s.size(); ++i) {
            const size_t lf = s.find('\n', at);
            at = lf == std::string::npos ? s.size() : lf + 1;
        }
        s.erase(0, at);
    }
    const PrColor fill = color(background), line = color(foreground);
    const size_t firstLf = s.find('\n');
    if (firstLf == std::string::npos || firstLf == s.size() - 1) {
        const size_t n = firstLf == std::string::npos ? s.size() : firstLf;
        return p->GenericRect(r, s.data(), int32_t(n), uint16_t(just), int16_t(vjust), font, uint16_t(border),
                              hMargin, vMargin, fill, line);
    }
    // The loop below looks for a line feed from each line start and takes it as found, so the text
    // has to end in one.
    if (s.back() != '\n')
        s.push_back('\n');
    const auto lines = int32_t(std::count(s.begin(), s.end(), '\n'));
    FontManager* fm = fonts();
    const int32_t lineHeight = fm ? fm->GetFontHeight(font) : kFldLine;
    const int32_t block = lines * lineHeight;
    int32_t offset = 0;
    // The lines are placed as a block: 3 lines of 800 in a height of 3000 make 2400, so offset is
    // 300 when centred and 600 at the bottom. A block taller than the field starts at the top in
    // both cases and loses its last lines.
    switch (vjust & ~0x80) {
    case 0:
        offset = vMargin;
        break;
    case 1:
        offset = block > r.h ? 0 : (r.h - block) / 2;
        break;
    case 2:
        offset = block > r.h ? 0 : r.h - block;
        break;
    default:
        break;
    }
    D_RECT lineRect{r.x, r.y + offset, r.w, lineHeight};
    int32_t spaceLeft = r.h - offset;
    // A borderless field starts as success: clipping its lines is no failure.
    bool ok = true;
    if (border != 0)
        ok = p->GenericRect(r, "", 0, uint16_t(just), int16_t(vjust), font, uint16_t(border), hMargin,
                            vMargin, fill, line);
    // The inset depends on the kind of job unless a left border of a listed width sets it. The
    // lines move right and lose the same width, so their right edge stays put; a factor of 2 means
    // 1000.
    int32_t factor = gPrintMgr && gPrintMgr->templateBasedJob ? 0 : 2;
    if (border & kSideLeft) {
        if (border & (kWidthQuarter | kWidthHalf | kWidthOne))
            factor = 1;
        else if (border & (kWidthTwo | kWidthOneAndHalf))
            factor = 2;
    }
    lineRect.x += factor * 500;
    lineRect.w -= factor * 500;
    int32_t printed = 0;
    size_t at = 0;
    while (at < s.size()) {
        // The last line may be partly visible. With 2000 to fill and lines of 800, the heights are
        // 800, 800 and 400; then the space left is -400 and the loop ends.
        if (spaceLeft < lineHeight) {
            lineRect.h = spaceLeft;
            if (clipped(lineRect))
                break;
        }
        const size_t lf = s.find('\n', at);
        ok = p->GenericRect(lineRect, s.data() + at, int32_t(lf - at), uint16_t(just), int16_t(vjust), font,
                            uint16_t(border & 0x0010), hMargin, 0, fill, line);
        if (!ok)
            return false;
        lineRect.y += lineRect.h;
        ++printed;
        at = lf + 1;
        if (at >= s.size())
            break;
        spaceLeft -= lineHeight;
        if (gPrintMgr && gPrintMgr->printingTableData && printed >= gPrintMgr->maxLinesToPrint)
            break;
    }
    // maxLinesToPrint turns from a limit into a result here: the lines of a continued text still
    // to come. With 10 lines left after the skipping and 4 printed it becomes 6.
    if (tag == kContinuedTextTag && gPrintMgr && lines >= printed)
        gPrintMgr->maxLinesToPrint = lines - printed;
    return ok;
}

LabelField::LabelField(const CF_FIELD& r, const uint8_t* block, size_t blockSize) : StringField(r) {
    // An offset of 0xFFFF stands for a label without text. The end is searched only within the
    // block, so a text with no NUL before the block's end is not taken at all.
    if (r.labelOffset != 0xFFFF && block && r.labelOffset < blockSize) {
        const uint8_t* start = block + r.labelOffset;
        const void* nul = std::memchr(start, 0, blockSize - r.labelOffset);
        if (nul)
            text_ =
                std::string(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(nul) - start);
    }
}

// ---- Amounts and quantities ----------------------------------------------------------------------------

BalanceField::BalanceField(const CF_FIELD& r, int32_t kind) : Field(r) {
    fmt.kind = kind;
    fmt.decimals = 2;
    fmt.showCurrency = format.currencySymbol != 0;
    if (format.amountKind)
        fmt.kind = 4;
    fmt.showZero = format.printZero != 0;
    fmt.noGroupSeparator = format.noThousandsSep != 0;
    // In a constructor this runs BalanceField's own version, whatever class is being made. The
    // value stays marked empty until SetData or SetSample.
    EraseData();
}

QuantityField::QuantityField(const CF_FIELD& r) : BalanceField(r, 2) {
    fmt.decimals = format.quantityDecimals;
}

void BalanceField::SetData(const uint8_t* data, size_t size) {
    // Data shorter than the 13 bytes UnpackVal reads is ignored and the previous value stays;
    // EraseData is what clears it.
    if (data && size >= kPackedValSize)
        value = UnpackVal(data);
}

void BalanceField::EraseData() {
    value = PR_VAL{};
    value.empty = true;
}

bool BalanceField::SetSample() {
    value = PR_VAL{};
    value.dollars = 123;
    value.fractions = 45000;
    return true;
}

std::optional<std::string> BalanceField::SampleData() const {
    PR_VAL sample;
    sample.dollars = 123;
    sample.fractions = 45000;
    std::string bytes(kPackedValSize, '\0');
    PackVal(sample, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

bool BalanceField::Print(int32_t hMargin, int32_t vMargin) {
    Printer* p = printer();
    if (!p)
        return false;
    // A copy, because dropping the group separators below is for this one value and must not stick
    // to the field.
    Fmt f = fmt;
    const uint16_t font = GetFont();
    D_RECT r;
    HowToRect(&r);
    if (clipped(r))
        return true;
    std::string text = FormatVal(value, 0, f, font);
    int32_t m = hMargin;
    uint16_t j = uint16_t(just);
    // kJustRight2 lines amounts up at the decimal radix. With hMargin 100, a tab point of 900 and
    // ".45" 600 wide, m is 400 and the radix starts 400 + 600 = 1000 from the right edge. A text
    // without a radix gets m = 1000 and ends at that same spot.
    if (just == kJustRight2) {
        if (!value.error && gPrintMgr) {
            const size_t radix = text.find(gPrintMgr->PR_IFmts.decimalRadix);
            m = hMargin + DecimalTabPoint(font, f, text);
            if (radix != std::string::npos)
                m -= textWidth(text.data() + radix, text.size() - radix, font);
        }
        j = kJustRight;
    }
    // A number too wide first loses its group separators, then its margin, starting at the left
    // edge, and at last gives way to stars. With w = 5000 and m = 400, a width of 4800 goes left
    // and 5200 becomes stars, since a number cut at the edge would read as another amount.
    if (!textFits(text.data(), text.size(), font, w - m)) {
        f.noGroupSeparator = true;
        text = FormatVal(value, 0, f, font);
        const int32_t width = textWidth(text.data(), text.size(), font);
        if (width > w - m) {
            if (width > w) {
                text = kStars;
            } else {
                m = 0;
                j = kJustLeft;
            }
        }
    }
    return p->GenericRect(r, text.data(), int32_t(text.size()), j, int16_t(vjust), font, uint16_t(border), m,
                          vMargin, color(background), color(foreground));
}

// ---- Dates, images, lines ------------------------------------------------------------------------------

void DateField::SetData(const uint8_t* data, size_t size) {
    if (!data || size < 4)
        return;
    // Bits 0 to 4 hold the day, 5 to 8 the month and 9 to 16 the year, whose top bit therefore
    // lies in the second 16-bit half. 0x1B83 gives day 3, month 12 and year 13, the values
    // SetSample puts in.
    const uint32_t packed = le16(data) | (uint32_t(le16(data + 2)) << 16);
    date.day = packed & 31;
    date.month = (packed >> 5) & 15;
    date.year = (packed >> 9) & 0xFF;
}

bool DateField::SetSample() {
    date.day = 3;
    date.month = 12;
    date.year = 13;
    return true;
}

bool DateField::Print(int32_t hMargin, int32_t vMargin) {
    Printer* p = printer();
    if (!p)
        return false;
    D_RECT r;
    HowToRect(&r);
    if (clipped(r))
        return true;
    const std::string text = FormatDate(date);
    return p->GenericRect(r, text.data(), int32_t(text.size()), uint16_t(just), int16_t(vjust), GetFont(),
                          uint16_t(border), hMargin, vMargin, color(background), color(foreground));
}

QString CustomFormImageFolder() {
    return TemplateImageFolder();
}

bool ImageField::Print(int32_t, int32_t) {
    Printer* p = printer();
    if (!p)
        return false;
    D_RECT r;
    HowToRect(&r);
    if (clipped(r))
        return true;
    const QString folder = CustomFormImageFolder();
    // Without an image folder the field stays blank and counts as printed.
    if (folder.isEmpty())
        return true;
    return p->DrawImage(r, QDir(folder).filePath(QStringLiteral("%1.pdf").arg(imageNumber)));
}

bool LineField::Print(int32_t, int32_t) {
    Printer* p = printer();
    if (!p)
        return false;
    D_RECT r;
    HowToRect(&r);
    // The rectangle goes on untested: a level or upright line can have a height or width of 0,
    // which clipped() would take for nothing to draw.
    return p->DrawLine(r, rising, border, color(foreground));
}
