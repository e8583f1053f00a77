/*
 * Turns amounts, dates and lengths into printed text, and fits that text to a measured width. The
 * functions share one set of conventions, read through Conventions() at each call, so radix,
 * separator, symbol and sign style follow the print manager once it exists. An amount passes from
 * Digits (rounding) through GroupedDigits and AppendForm to TrimFraction, all driven by Bal_To_St.
 * Widths come from the print manager's font manager; without it they are unknown, and the fitting
 * code then leaves the text as it is. DecimalTabPoint keeps the widths it has measured for the
 * last font and density.
 */
#include "printing/engine/ValueFormat.h"

#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/SystemMetrics.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintMgr.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// The string resource holding the month names in calendar order, separated by '|'.
constexpr int16_t kMonthNames = 1170;

const PR_INTNL_FMT_TYPE& Conventions() {
    // Filled once, at the first call, whether or not a print manager exists by then; later changes
    // to the system settings do not reach it. The reference returned points into the print manager
    // when there is one, so it must not be held beyond the manager's life.
    static const PR_INTNL_FMT_TYPE fallback = SystemIntnlFmts();
    return gPrintMgr ? gPrintMgr->PR_IFmts : fallback;
}

// Bounded by the capacity because a fixed array may be full to its last byte, with no terminator.
std::string CString(const char* text, size_t capacity) {
    return std::string(text, strnlen(text, capacity));
}

std::string Symbol() {
    return CString(Conventions().yenString, sizeof(Conventions().yenString));
}

// Whether the text is at most width wide; none when it cannot be measured.
std::optional<bool> FitsIn(const std::string& text, uint16_t font, int32_t width) {
    if (!gPrintMgr || !gPrintMgr->fontManager)
        return std::nullopt;
    // An empty text is settled without asking the font: it fits unless the width is negative.
    if (text.empty())
        return 0 <= width;
    return gPrintMgr->fontManager->TextFitsDim(text.data(), int32_t(text.size()), font, width);
}

// None means the width is unknown, which is different from 0, the answer for an empty text.
// Callers choose what unknown means to them: the tab point takes 0, the spelling code stops
// fitting.
std::optional<int32_t> WidthOf(const std::string& text, uint16_t font) {
    if (!gPrintMgr || !gPrintMgr->fontManager)
        return std::nullopt;
    if (text.empty())
        return 0;
    const auto extent = gPrintMgr->fontManager->GetTextExtentDim(text.data(), int32_t(text.size()), font);
    if (!extent)
        return std::nullopt;
    return extent->x;
}

// The decimal tab's widths (its pattern, the amounts' tails), kept for the last font and density asked:
// an amount column asks for the same few texts on every line. A slot by the text's hash, the last text of
// that hash in it; the pattern's width apart, for the settings it was made from.
class KeptWidths {
public:
    // The settings a pattern is made from.
    struct PatternKey {
        bool hideCents = false, inThousands = false, showCurrency = false;
        int32_t kind = 0, decimals = 0;
        char radix = 0;
        uint8_t numDecimals = 0;
        int32_t negHow = 0;
        // The whole array is compared, including bytes after the terminator; a difference there
        // costs one more measurement, not a wrong width.
        std::array<char, sizeof(PR_INTNL_FMT_TYPE::yenString)> symbol{};
        bool operator==(const PatternKey&) const = default;
    };

    // Whether the font can be measured; forgets the widths kept when the font or the density changed.
    bool use(uint16_t font) {
        if (!gPrintMgr || !gPrintMgr->fontManager)
            return false;
        FontManager& fonts = *gPrintMgr->fontManager;
        const FontRef& face = fonts.ActiveFontRef(font);
        if (!face)
            return false;
        // The same font when the kept reference shares its control block, which it keeps alive: no later
        // font can have that block (compared without the atomic count of a lock).
        const bool sameFace = !face_.owner_before(face) && !face.owner_before(face_);
        if (const int32_t density = fonts.xDensity(); !sameFace || density_ != density) {
            face_ = face;
            density_ = density;
            // Resetting the widths is enough: a slot counts as empty while its width is negative,
            // whatever text it still holds.
            for (Slot& slot : slots_)
                slot.width = -1;
            patternWidth_ = -1;
        }
        return true;
    }

    // After use(font): the text's width in that font.
    std::optional<int32_t> width(std::string_view text, uint16_t font) {
        // The hash just picks the slot. Two texts that share one are told apart by comparing the
        // text itself, so a clash costs a new measurement and the later text takes the slot.
        uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ uint8_t(c)) * 16777619u;
        Slot& slot = slots_[hash % slots_.size()];
        if (slot.width >= 0 && slot.text == text)
            return slot.width;
        const std::optional<int32_t> width = WidthOf(std::string(text), font);
        // A failed measurement is not kept, so the same text is asked for again next time.
        if (width && *width >= 0) {
            slot.text = text;
            slot.width = *width;
        }
        return width;
    }

    // After use(font): the pattern's width, made by `make` when the settings differ from the last.
    template <typename Make>
    std::optional<int32_t> patternWidth(const PatternKey& key, uint16_t font, Make make) {
        // The pattern is built on a miss alone; with unchanged settings neither `make` nor the
        // font is called.
        if (patternWidth_ >= 0 && key == patternKey_)
            return patternWidth_;
        const std::optional<int32_t> width = WidthOf(make(), font);
        patternKey_ = key;
        patternWidth_ = width && *width >= 0 ? *width : -1;
        return width;
    }

private:
    struct Slot {
        std::string text;
        int32_t width = -1; // -1 empty
    };
    std::weak_ptr<FONT> face_; // expired once the font is gone
    int32_t density_ = 0;
    std::array<Slot, 1024> slots_;
    PatternKey patternKey_;
    int32_t patternWidth_ = -1; // -1 unknown
};

KeptWidths& keptWidths() {
    // One store for the whole process, built at first use, so its widths carry over from one call
    // of DecimalTabPoint to the next.
    static KeptWidths kept;
    return kept;
}

// The whole part's digits, grouped by the separator when asked, into `out` (at least 14 bytes); answers
// their count.
size_t GroupedDigits(uint32_t whole, bool separators, char* out) {
    char digits[10];
    size_t n = 0;
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    const char separator = Conventions().thousandSeparator;
    size_t length = 0;
    // The digits were taken lowest first, so i is also the count of digits still to come; a
    // separator goes in where that count is a multiple of three. 1234567 gives "1,234,567". The
    // largest value, 4294967295, needs 10 digits and 3 separators. No terminator is written.
    for (size_t i = n; i-- > 0;) {
        out[length++] = digits[i];
        if (separators && separator && i > 0 && i % 3 == 0)
            out[length++] = separator;
    }
    return length;
}

// The fraction digits of an amount and the whole number they leave (rounding may carry into it).
struct Figures {
    // 64 bits wide so that a carry out of 4294967295 does not wrap to 0.
    uint64_t whole = 0;
    std::string fraction;
};

// The value's fraction counts hundred-thousandths: 1234.56789 is dollars 1234 and fractions 56789.
// The sign is not looked at, so halves round away from zero. An empty fraction tells Bal_To_St to
// leave the radix out as well.
Figures Digits(const PR_VAL& value, const Fmt& format, bool percent) {
    const PR_INTNL_FMT_TYPE& conv = Conventions();
    Figures out{value.dollars, {}};
    if (format.inThousands) {
        // In thousands the figure has one decimal at most and the fractions are ignored. 1234
        // leaves remainder 234 and gives 1.2; 1950 leaves 950, whose digit rounds up to 10 and
        // carries, giving 2.0. With hideCents, 1500 gives 2.
        const uint32_t remainder = value.dollars % 1000;
        out.whole = value.dollars / 1000;
        if (format.hideCents) {
            out.whole += remainder >= 500;
        } else {
            uint32_t digit = remainder / 100 + (remainder % 100 >= 50);
            if (digit == 10) {
                digit = 0;
                ++out.whole;
            }
            out.fraction = std::to_string(digit);
        }
        return out;
    }
    // Capped at five digits, which the buffer and the rounding below rely on.
    const uint32_t fraction = std::min<uint32_t>(value.fractions, 99999);
    if (format.hideCents) {
        out.whole += fraction >= 50000;
        return out;
    }
    // "%05u" of the fraction (at most 99999), written out: this runs for every amount printed.
    char five[6] = {};
    for (uint32_t rest = fraction, i = 5; i-- > 0; rest /= 10)
        five[i] = char('0' + rest % 10);
    // Kind 2 shows the digits it needs, without rounding, but at least `decimals` of them: a
    // fraction of 50000 gives "5", or "50" with two decimals.
    if (format.kind == 2 && !percent) {
        std::string digits(five);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        const size_t least = size_t(std::max(0, format.decimals));
        if (digits.size() < least)
            digits.append(least - digits.size(), '0');
        out.fraction = digits;
        return out;
    }
    // Kinds 1 and 4 show numDecimals for a whole amount and all five digits otherwise;
    // TrimFraction later takes off the needless zeros, so 12.50000 ends as 12.50. A kind not
    // listed here gets no decimals unless it is a percentage.
    int decimals = 0;
    if (format.kind == 0 || format.kind == 3 || percent)
        decimals = std::max(0, format.decimals);
    else if (format.kind == 1 || format.kind == 4)
        decimals = fraction == 0 ? conv.numDecimals : 5;
    if (decimals == 0) {
        out.whole += fraction >= 50000;
        return out;
    }
    // The value has no more than five digits to give, so further decimals are filled with zeros.
    if (decimals >= 5) {
        out.fraction.assign(five, 5).append(size_t(decimals - 5), '0');
        return out;
    }
    // With two decimals scale is 1000: 56789 keeps 56, and the rest of 789 rounds it up to 57.
    uint32_t scale = 1;
    for (int i = decimals; i < 5; ++i)
        scale *= 10;
    uint32_t kept = fraction / scale + ((fraction % scale) * 10 / scale >= 5);
    uint32_t whole = 1;
    for (int i = 0; i < decimals; ++i)
        whole *= 10;
    // Rounding can fill the fraction up: 99999 with two decimals becomes 100, which is one more
    // whole and "00".
    if (kept >= whole) {
        kept -= whole;
        ++out.whole;
    }
    char buffer[8];
    if (decimals > 0 && decimals < int(sizeof buffer)) {
        // "%0*u", written out: kept has at most that many digits.
        out.fraction.assign(size_t(decimals), '0');
        for (uint32_t rest = kept, i = uint32_t(decimals); i-- > 0 && rest > 0; rest /= 10)
            out.fraction[i] = char('0' + rest % 10);
        return out;
    }
    std::snprintf(buffer, sizeof buffer, "%0*u", decimals, kept);
    out.fraction = buffer;
    return out;
}

// How each negative style (0-10) writes the number (N) and the symbol (S); "a" is the symbol after a
// space and "b" the symbol before one, each only when there is a symbol.
constexpr std::array<const char*, 11> kNegativeForms = {"(SN)", "-SN", "S-N", "SN-", "(NS)", "-NS",
                                                        "N-S",  "NS-", "-Na", "-bN", "bN-"};
// The same for a positive number by the symbol's place (0-3; any other place as 0).
constexpr std::array<const char*, 4> kPositiveForms = {"SN", "NS", "S N", "N S"};

// Style 8, "-Na", gives "-5.00 $" with a symbol and "-5.00" without, leaving no stray space. The
// plain space in "S N" and "N S" is written regardless, which is why Bal_To_St uses the form "N"
// when there is no symbol.
void AppendForm(std::string& out, const char* form, std::string_view number, std::string_view symbol) {
    for (const char* c = form; *c; ++c) {
        switch (*c) {
        case 'N':
            out += number;
            break;
        case 'S':
            out += symbol;
            break;
        case 'a':
            if (!symbol.empty())
                out.append(1, ' ').append(symbol);
            break;
        case 'b':
            if (!symbol.empty())
                out.append(symbol).append(1, ' ');
            break;
        default:
            out += *c;
            break;
        }
    }
}

// Zeros past the second decimal come off the end of the fraction; marks after it stay.
void TrimFraction(std::string& text) {
    // Runs on the finished text, so marks may follow the digits: "1.50000)" becomes "1.50)". It
    // applies to every kind, so 1.2340 with four decimals prints as 1.234. Two decimals stay even
    // when both are zero, and a shorter fraction is left alone.
    const char radix = Conventions().decimalRadix;
    const size_t dot = text.rfind(radix);
    if (dot == std::string::npos)
        return;
    size_t end = dot + 1;
    while (end < text.size() && std::isdigit(uint8_t(text[end])))
        ++end;
    size_t cut = end;
    while (cut > dot + 3 && text[cut - 1] == '0')
        --cut;
    text.erase(cut, end - cut);
}

} // namespace

// Stands in for an amount that cannot be put in words: a negative one, one above 999,999,999, or
// cents above 99.
std::string SpellOverflowText() {
    return std::string(55, '*');
}

std::string Bal_To_St(const PR_VAL& value, const Fmt& format) {
    // An empty value wins over an error and prints as nothing.
    if (value.error && !value.empty)
        return kOverflowText;
    // The zero test is on the stored value, before rounding: a fraction of 1 is not zero here,
    // even though it may print as 0.00.
    if (value.empty || (value.dollars == 0 && value.fractions == 0 && !format.showZero))
        return {};
    const PR_INTNL_FMT_TYPE& conv = Conventions();
    const bool percent = value.percent || format.kind == 3;
    const Figures figures = Digits(value, format, percent);

    // The number in one buffer: this runs for every amount printed.
    char grouped[16];
    size_t wholeLength = 0;
    // 0.50 prints as ".50" when the conventions drop the leading zero. With no fraction the zero
    // has to stay, or nothing would be left of the number. The whole part is capped because
    // rounding may have carried it past 32 bits.
    if (figures.whole != 0 || conv.showLeadingZero || figures.fraction.empty())
        wholeLength = GroupedDigits(uint32_t(std::min<uint64_t>(figures.whole, UINT32_MAX)),
                                    !format.noGroupSeparator, grouped);
    std::string number(grouped, wholeLength);
    if (!figures.fraction.empty())
        number.append(1, conv.decimalRadix).append(figures.fraction);
    if (percent)
        number += '%';

    // A view into the conventions, not a copy. A percentage takes no currency symbol, whatever the
    // format asks for.
    const std::string_view symbol =
        format.showCurrency && !percent
            ? std::string_view(conv.yenString, strnlen(conv.yenString, sizeof conv.yenString))
            : std::string_view();
    const char* form = nullptr;
    // The negative forms carry the sign and work with an empty symbol too. For 1234.50 with "$"
    // and two decimals, style 0 gives "($1,234.50)" and style 2 gives "$-1,234.50".
    if (value.sign && conv.negHow >= 0 && conv.negHow <= 10)
        form = kNegativeForms[size_t(conv.negHow)];
    else if (symbol.empty())
        form = "N";
    else
        form = kPositiveForms[conv.yenWhere >= 1 && conv.yenWhere <= 3 ? size_t(conv.yenWhere) : 0];
    std::string text;
    if (form[0] == 'N' && form[1] == '\0') {
        text = std::move(number);
    } else {
        text.reserve(number.size() + symbol.size() + 3);
        AppendForm(text, form, number, symbol);
    }
    TrimFraction(text);
    // The taxable mark stands apart from the figure, after its sign and currency.
    if (format.kind == 4 && value.taxable && !percent)
        text += " T";
    return text;
}

// The separators are given up first when the text is too wide: "1,234.50" becomes "1234.50". It is
// not measured again, so the result may still exceed the width. A width of 0 or less turns the
// check off, and a text that cannot be measured counts as fitting.
std::string FormatVal(const PR_VAL& value, int32_t width, const Fmt& format, uint16_t font) {
    std::string text = Bal_To_St(value, format);
    if (width > 0 && !FitsIn(text, font, width).value_or(true))
        StripThousandSep(text);
    return text;
}

namespace {

// The widest text the whole part's right edge must leave room for: the radix and the decimals, with the
// marks and symbol that may follow them.
std::string TabPattern(const Fmt& format, const PR_INTNL_FMT_TYPE& conv) {
    // Kind 0 with two decimals and negative style 0 gives ".99)". The nines stand for any digits.
    // The result is only measured, so the order of its characters need not match the printed form.
    std::string pattern;
    if (format.hideCents || format.inThousands) {
        if (!format.hideCents)
            pattern.push_back('9');
    } else {
        pattern = conv.decimalRadix;
        switch (format.kind) {
        case 1:
            pattern.append(conv.numDecimals, '9');
            break;
        case 4:
            pattern.append(conv.numDecimals, '9').append("T");
            break;
        case 0:
            pattern.append(size_t(std::max(0, format.decimals)), '9');
            break;
        // The remaining kinds, percentages among them, leave room for a percent sign.
        default:
            pattern.append(size_t(std::max(0, format.decimals)), '9').append("%");
            break;
        }
    }
    const std::string symbol = format.showCurrency ? Symbol() : std::string();
    // The cases follow kNegativeForms: each adds what that style writes after the number. Styles
    // 1, 2 and 9 write nothing there and fall to the default. A new style needs a change in both
    // places.
    switch (conv.negHow) {
    case 0:
        pattern += ")";
        break;
    case 4:
        pattern += ")" + symbol;
        break;
    case 5:
        pattern += symbol;
        break;
    case 6:
        pattern += symbol + "-";
        break;
    case 3:
    case 10:
        pattern += "-";
        break;
    case 7:
        pattern += "-" + symbol;
        break;
    case 8:
        pattern += symbol.empty() ? std::string() : symbol + " ";
        break;
    default:
        break;
    }
    return pattern;
}

} // namespace

// Answers how much room to leave right of the whole part, so that amounts in a column line up on
// their radix. The larger of two widths is taken because the pattern can be too narrow: for kind 1
// with two decimals it is ".99", while 12.34567 has the tail ".34567".
int32_t DecimalTabPoint(uint16_t font, const Fmt& format, const std::string& text) {
    const PR_INTNL_FMT_TYPE& conv = Conventions();
    const size_t dot = text.rfind(conv.decimalRadix);
    const std::string_view tail =
        dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot);
    KeptWidths& kept = keptWidths();
    // use() must come before the kept widths are read, as it drops those of another font or
    // density. When it cannot name the font, both texts are measured directly, and an unknown
    // width counts as 0.
    if (!kept.use(font))
        return std::max(WidthOf(TabPattern(format, conv), font).value_or(0),
                        WidthOf(std::string(tail), font).value_or(0));
    KeptWidths::PatternKey key{format.hideCents, format.inThousands, format.showCurrency,
                               format.kind,      format.decimals,    conv.decimalRadix,
                               conv.numDecimals, conv.negHow,        {}};
    std::copy(std::begin(conv.yenString), std::end(conv.yenString), key.symbol.begin());
    const auto pattern = kept.patternWidth(key, font, [&] { return TabPattern(format, conv); });
    return std::max(pattern.value_or(0), kept.width(tail, font).value_or(0));
}

// ---- Dates ------------------------------------------------------------------------------------------------

namespace {

// Walks the pattern by runs of the same letter, in either case. For 7 March 2024, "mm/dd/yy" gives
// "03/07/24" and "m/d/yyyy" gives "3/7/2024". Three or more m's give the month's name.
std::string FormatDateParts(int day, int month, int year) {
    const PR_INTNL_FMT_TYPE& conv = Conventions();
    const std::string pattern = CString(conv.dateFmt, sizeof conv.dateFmt);
    std::string out;
    char buffer[16];
    for (size_t i = 0; i < pattern.size();) {
        const char letter = char(std::tolower(uint8_t(pattern[i])));
        size_t run = 1;
        while (i + run < pattern.size() && std::tolower(uint8_t(pattern[i + run])) == letter)
            ++run;
        if (letter == 'd') {
            // A run of three or more d's writes nothing.
            if (run <= 2) {
                std::snprintf(buffer, sizeof buffer, run == 1 ? "%d" : "%02d", day);
                out += buffer;
            }
        } else if (letter == 'm') {
            if (run <= 2) {
                std::snprintf(buffer, sizeof buffer, run == 1 ? "%d" : "%02d", month);
                out += buffer;
            } else {
                const QStringList names = LoadString(kMonthNames).split(u'|');
                // The list counts from 0 and months from 1. A month outside the list writes
                // nothing rather than reading past its end.
                if (month >= 1 && month <= names.size())
                    out += names[month - 1].toStdString();
            }
        } else if (letter == 'y') {
            // A run of any length but four gives the last two digits of the year.
            if (run == 4)
                std::snprintf(buffer, sizeof buffer, "%d", year);
            else
                std::snprintf(buffer, sizeof buffer, "%02d", year % 100);
            out += buffer;
        } else {
            // Other characters one at a time, letters in upper case.
            out += char(std::toupper(uint8_t(pattern[i])));
            // The run was counted for repeats of this character too; without the reset "--" would
            // come out as a single "-".
            run = 1;
        }
        i += run;
    }
    return out;
}

} // namespace

std::string FormatDate(PR_DATE date) {
    // The year counts from 1900, so 124 is 2024, and 0 means no date; 1900 itself therefore cannot
    // be printed from this type.
    if (date.year == 0)
        return {};
    return FormatDateParts(date.day, date.month, 1900 + date.year);
}

std::string FormatDate(const QDate& date) {
    if (!date.isValid())
        return {};
    return FormatDateParts(date.day(), date.month(), date.year());
}

std::string FormatCurrDate() {
    // Converted before the date is taken, so around midnight the day printed is the local one.
    return FormatDate(AppServices::now().toLocalTime().date());
}

// ---- Amounts in words
// --------------------------------------------------------------------------------------

namespace {

// The position is the value: SpellGroup indexes by number, and AbbreviateSpelling searches the
// other way, from word to number. Order and spelling must stay as they are for both to agree.
constexpr std::array<const char*, 20> kSmall = {"Zero",    "One",     "Two",       "Three",    "Four",
                                                "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                                "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// The first two entries are blank because values below 20 are taken from kSmall.
constexpr std::array<const char*, 10> kTens = {"",      "",      "Twenty",  "Thirty", "Forty",
                                               "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Takes 0 to 999; a larger group would index past the table. 342 gives "Three Hundred Forty-Two",
// and 0 gives an empty text. No space is left at the end, so Spell adds its own.
std::string SpellGroup(uint32_t group) {
    std::string out;
    const uint32_t hundreds = group / 100, rest = group % 100;
    if (hundreds) {
        out += kSmall[hundreds];
        out += rest ? " Hundred " : " Hundred";
    }
    if (rest >= 20) {
        out += kTens[rest / 10];
        if (rest % 10)
            out += std::string("-") + kSmall[rest % 10];
    } else if (rest) {
        out += kSmall[rest];
    }
    return out;
}

} // namespace

std::string Spell(bool negative, uint32_t whole, uint32_t cents, const std::string& currency,
                  const std::string& subCurrency) {
    // Above this limit the millions would no longer fit one group of three digits.
    if (negative || whole > 999'999'999 || cents > 99)
        return SpellOverflowText();
    std::string out;
    if (whole == 0) {
        out = "Zero ";
    } else {
        // A group of zeros is skipped with its name: 1,000,005 is "One Million Five". Each part
        // ends in one space, which keeps the spacing even and gives AbbreviateSpelling the spaces
        // it looks for. 1,234 with 5 cents and "Dollars" gives "One Thousand Two Hundred
        // Thirty-Four Dollars and 05/100".
        if (const uint32_t millions = whole / 1'000'000)
            out += SpellGroup(millions) + " Million ";
        if (const uint32_t thousands = whole / 1000 % 1000)
            out += SpellGroup(thousands) + " Thousand ";
        if (const uint32_t last = whole % 1000)
            out += SpellGroup(last) + " ";
    }
    if (!currency.empty())
        out += currency + " ";
    char two[4];
    std::snprintf(two, sizeof two, "%02u", cents);
    out += "and ";
    out += two;
    out += subCurrency.empty() ? "/100" : " " + subCurrency;
    return out;
}

bool AbbreviateSpelling(std::string& text, int level) {
    // Level 1 shortens the scale words; level 2 turns number words into digits and is meant to run
    // on the result of level 1, which has no number words among its short forms. Any other level
    // leaves the text alone and answers false.
    if (level == 1) {
        subst(text, " Million ", " Mill ");
        subst(text, " Thousand ", " Thsnd ");
        subst(text, " Hundred ", " Hndrd ");
        return true;
    }
    if (level != 2)
        return false;
    // Whole words only, so "Fourteen" becomes 14 and never a digit and the rest of the word.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (!std::isalpha(uint8_t(text[i]))) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && std::isalpha(uint8_t(text[end])))
            ++end;
        const std::string word = text.substr(i, end - i);
        std::string digits;
        for (size_t n = 0; n < kSmall.size() && digits.empty(); ++n)
            if (word == kSmall[n])
                digits = std::to_string(n);
        // Starts at 2 because the first two entries are empty.
        for (size_t n = 2; n < kTens.size() && digits.empty(); ++n)
            if (word == kTens[n])
                digits = std::to_string(n * 10);
        out += digits.empty() ? word : digits;
        i = end;
    }
    // Joins tens and units: "Thirty-Four" has become "30-4" by now, and dropping "0-" leaves "34".
    subst(out, "0-", "");
    text = out;
    return true;
}

std::string SpellValWithCurrency(int32_t size, const PR_VAL& value, int32_t width, uint16_t font,
                                 const std::string& currency, const std::string& subCurrency) {
    // Rounds hundred-thousandths to cents: 56789 gives 57. From 99500 up the result is 100, which
    // becomes one more whole unit below.
    uint32_t cents = (std::min<uint32_t>(value.fractions, 99999) + 500) / 1000;
    uint64_t whole = value.dollars;
    if (cents == 100) {
        cents = 0;
        ++whole;
    }
    // Checked before narrowing to 32 bits, where 4294967296 would turn into 0 and be spelled as
    // "Zero".
    std::string text = whole > UINT32_MAX ? SpellOverflowText()
                                          : Spell(value.sign, uint32_t(whole), cents, currency, subCurrency);
    // Shortens step by step and stops as soon as the text fits or cannot be measured. After level
    // 2 the text may still be too wide and is kept so.
    for (int level = 1; level <= 2; ++level) {
        const auto measured = WidthOf(text, font);
        if (!measured || *measured <= width)
            break;
        AbbreviateSpelling(text, level);
    }
    // `size` counts bytes including a terminator, so at most size - 1 are kept. The cut moves back
    // off UTF-8 continuation bytes, so no character is split.
    if (size > 0 && text.size() >= size_t(size)) {
        size_t n = size_t(size) - 1;
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
        text.resize(n);
    }
    const auto measured = WidthOf(text, font);
    const auto star = WidthOf("*", font);
    if (measured && star && *star > 0 && *measured < width) {
        // The stars fill the line after the words, within the bytes that `size` leaves. Without a
        // size there is no room, and no stars are added.
        const int64_t room = size > 0 ? int64_t(size) - int64_t(text.size()) - 1 : 0;
        const int64_t stars = std::min<int64_t>((width - *measured) / *star, room);
        if (stars > 0) {
            const size_t bare = text.size();
            text.append(size_t(stars), '*');
            // One star's width is rounded down, so the run is measured whole; widths are whole device
            // units, so one unit of room is kept for the drawing's own fractions.
            const int32_t unit = gPrintMgr && gPrintMgr->fontManager
                                     ? ElementsToDim(1, gPrintMgr->fontManager->xDensity())
                                     : 0;
            // Stops at the length before the stars, so the words themselves are not shortened
            // here.
            while (text.size() > bare) {
                const auto filled = WidthOf(text, font);
                if (!filled || int64_t(*filled) + unit <= width)
                    break;
                text.pop_back();
            }
        }
    }
    return text;
}

// ---- Lengths
// -----------------------------------------------------------------------------------------------

namespace {

// A unit's length in 1/36000 inch: a point is 500 and a pica 6000.
struct Unit {
    const char* word;
    int32_t dim;
};
// Names are matched whole and in lower case, so each spelling that is accepted needs its own
// entry.
constexpr Unit kUnits[] = {{"cm", 14172},   {"in", 36000}, {"inch", 36000}, {"inches", 36000}, {"mm", 1417},
                           {"pc", 6000},    {"pi", 6000},  {"pica", 6000},  {"picas", 6000},   {"point", 500},
                           {"points", 500}, {"pt", 500},   {"pts", 500}};

} // namespace

bool dimf_parse(const std::string& text, int32_t* length) {
    // "1.5 in" gives 36000 + 18000 = 54000. A number without a unit is in inches, and a text with
    // no digits reads as 0. A minus sign, an unknown unit or a result beyond 32 bits answers false
    // and leaves *length untouched. Characters after the unit are not looked at.
    const char radix = Conventions().decimalRadix;
    size_t i = 0;
    auto spaces = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    spaces();
    if (i < text.size() && text[i] == '-')
        return false;
    if (i < text.size() && text[i] == '+')
        ++i;
    spaces();
    int64_t whole = 0;
    while (i < text.size() && std::isdigit(uint8_t(text[i]))) {
        whole = whole * 10 + (text[i++] - '0');
        // Tested at each digit, so a long run of digits cannot overflow the sum, and the product
        // with the unit stays within 64 bits.
        if (whole > INT32_MAX)
            return false;
    }
    int64_t fraction = 0, scale = 1;
    if (i < text.size() && text[i] == radix) {
        ++i;
        // Digits after the fourth are read past but not counted, so the unit behind them is still
        // found.
        for (int digits = 0; i < text.size() && std::isdigit(uint8_t(text[i])); ++i, ++digits)
            if (digits < 4) {
                fraction = fraction * 10 + (text[i] - '0');
                scale *= 10;
            }
    }
    spaces();
    int64_t unit = 36000;
    if (i < text.size() && text[i] == '"') {
        unit = 36000;
    } else if (i < text.size() && std::isalpha(uint8_t(text[i]))) {
        std::string word;
        // The limit is longer than any name in the table, so a word cut off here cannot match by
        // accident.
        while (i < text.size() && std::isalpha(uint8_t(text[i])) && word.size() < 14)
            word += char(std::tolower(uint8_t(text[i++])));
        const auto found =
            std::find_if(std::begin(kUnits), std::end(kUnits), [&](const Unit& u) { return word == u.word; });
        if (found == std::end(kUnits))
            return false;
        unit = found->dim;
    }
    // Multiplied before dividing, to keep the precision; the remainder is dropped. "0.3333 cm"
    // gives 14172 * 3333 / 10000 = 4723.
    const int64_t result = unit * whole + unit * fraction / scale;
    if (result > INT32_MAX)
        return false;
    if (length)
        *length = int32_t(result);
    return true;
}

// Matches the exact sizes in kUnits and gives an empty text for others. dimf_parse can read these
// names back, since it stops at the period after the letters.
const char* dimf2_UnitName(int32_t unitSize) {
    switch (unitSize) {
    case 500:
        return "pt.";
    case 1417:
        return "mm";
    case 6000:
        return "pi";
    case 14172:
        return "cm";
    case 36000:
        return "in.";
    default:
        return "";
    }
}

// ---- Texts
// -------------------------------------------------------------------------------------------------

std::string Trim(const std::string& text) {
    // Strips spaces alone; tabs and line breaks stay.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string Trim(std::string&& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return std::move(text);
    }
    // The end goes first, so `first` still points at the right place for the second erase. The
    // text's own storage is reused.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
    return std::move(text);
}

void ElliptifyString(std::string& text, int32_t length, int32_t width, uint16_t font) {
    if (text.empty() || length <= 0)
        return;
    // A text that cannot be measured is left whole. Getting past this line also means that the
    // font manager exists, which the dereference below needs.
    if (FitsIn(text, font, width).value_or(true) || !gPrintMgr)
        return;
    FontManager& fonts = *gPrintMgr->fontManager;
    // Turns a count of characters into a count of UTF-8 bytes, because resize() works in bytes. A
    // surrogate pair counts as one character, so it is not cut in half.
    const auto byteLength = [&](int32_t characters) {
        const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
        qsizetype units = 0;
        for (int32_t n = 0; n < characters && units < s.size(); ++n)
            units += (s[units].isHighSurrogate() && units + 1 < s.size()) ? 2 : 1;
        return size_t(s.left(units).toUtf8().size());
    };
    const int32_t dots = WidthOf("...", font).value_or(0);
    // Room for the dots is taken off first. If not even one character fits beside them, the text
    // is cut to the full width without dots, possibly to nothing.
    const int32_t fit = fonts.HowMuchText(text.c_str(), font, width - dots);
    if (fit >= 1) {
        text.resize(byteLength(fit));
        text += "...";
    } else {
        text.resize(byteLength(std::max(0, fonts.HowMuchText(text.c_str(), font, width))));
    }
}

// Removes the character wherever it stands in the text, not just between digits. A zero separator
// means that there is none.
void StripThousandSep(std::string& text) {
    const char separator = Conventions().thousandSeparator;
    if (separator)
        std::erase(text, separator);
}

// Answers the bytes added, not the characters: a euro sign in UTF-8 counts as 3.
int32_t AddCurrency(std::string& out) {
    const std::string symbol = Symbol();
    out += symbol;
    return int32_t(symbol.size());
}

namespace {

bool ParenthesisStyle() {
    const int32_t style = Conventions().negHow;
    // Styles 0 and 4 are the ones in kNegativeForms that use parentheses.
    return style == 0 || style == 4;
}

} // namespace

bool IsNegativeNumberString(const std::string& text) {
    // Looks for the current style's marks anywhere in the text and does not check that the rest is
    // a number. Parentheses must both be present; their order is not checked.
    const int32_t style = Conventions().negHow;
    if (ParenthesisStyle())
        return text.find('(') != std::string::npos && text.find(')') != std::string::npos;
    if (style >= 1 && style <= 10)
        return text.find('-') != std::string::npos;
    return false;
}

bool IsNumberString(const std::string& text) {
    // Tests which characters occur, not their order or count: "1-2" passes under a minus style. An
    // empty text passes as well, which is why IsNumberNSString rules it out first. The currency
    // symbol and the group separator are not among the characters allowed.
    const char radix = Conventions().decimalRadix;
    const bool parens = ParenthesisStyle();
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return std::isdigit(uint8_t(c)) || c == ' ' || c == radix ||
               (parens ? c == '(' || c == ')' : c == '-');
    });
}

bool IsNumberNSString(const QString& text) {
    return !text.isEmpty() && IsNumberString(text.toStdString());
}

QString StringWithoutSpaces(const QString& text) {
    QString out = text;
    out.remove(u' ');
    return out;
}

// The search goes on behind each replacement, so one that contains the pattern is not replaced
// again. An empty pattern would match at every position and the loop would not end.
void subst(std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty())
        return;
    for (size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
}

// ---- The conventions of report and list printing ----

namespace {

// Copies as much as fits with a terminator, without splitting a UTF-8 character: a three-byte
// symbol with room for two bytes is dropped whole. Clearing the array first also makes equal texts
// equal in all their bytes, as the comparison in PatternKey expects.
template <size_t N>
void copyCut(char (&to)[N], const std::string& from) {
    std::memset(to, 0, N);
    size_t n = std::min(from.size(), N - 1);
    while (n > 0 && n < from.size() && (uint8_t(from[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(to, from.data(), n);
}

} // namespace

void PrintFillIntlInfo(PR_INTNL_FMT_TYPE* formats) {
    if (!formats)
        return;
    // Starts from the system's conventions and replaces part of them. It is built in a local copy,
    // so the caller's structure is written once, when complete.
    PR_INTNL_FMT_TYPE f = SystemIntnlFmts();
    const SystemMetrics* metrics = TFGetSystemMets();
    f.showLeadingZero = 1;
    if (metrics) {
        // The field holds a single byte. A separator that takes more in UTF-8, such as a no-break
        // space, cannot be stored, and the one from the system conventions stays.
        if (metrics->thouSepUtf8().size() == 1)
            f.thousandSeparator = metrics->thouSepUtf8()[0];
        f.decimalRadix = metrics->decimalChar();
        copyCut(f.yenString, metrics->currencyUtf8());
    }
    f.numDecimals = 2;
    // The pattern is in the form FormatDateParts reads, two digits for each part.
    copyCut(f.dateFmt, std::string(IsMonthFirstShortDate() ? "mm/dd/yy" : "dd/mm/yy"));
    // Style 2 is "S-N" and place 0 is "SN", so with "$" an amount of 5 prints as "$-5.00" or
    // "$5.00".
    f.negHow = 2;
    f.yenWhere = 0;
    f.spellCurrency = false;
    *formats = f;
}
