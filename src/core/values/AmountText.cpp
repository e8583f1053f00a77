/*
 * Turns typed amounts into checked text and numbers, and balances back into display text, with the
 * separators held by SystemMetrics. The LegalAmount overloads share checkAmount, which rewrites
 * the text in place and answers a warning number or 0. String2Double reads such text, and the
 * String2Bal and String2Qnty families build a BalType from the result. In the other direction the
 * Money2Str family fetches the separators and leaves the layout to formatAmount. CorePrefs decides
 * on the automatic decimal point and on the form of hours, so the same input can give different
 * results under other preferences.
 */
#include "core/values/AmountText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QFont>
#include <QFontMetricsF>

#include "core/base/CarbonResourceMgr.h"
#include "core/base/CorePrefs.h"
#include "core/base/Messages.h"
#include "core/base/SystemMetrics.h"

namespace {

// One of these flags is enough to let checkAmount accept five digits after the decimal separator;
// without them the limit is two.
constexpr uint32_t kFiveDecimalFlags = kAmtPercentAllowed | kAmtFiveDecimals | kAmtPercent | kAmtQuantity;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSign(char c) {
    return c == '+' || c == '-';
}

void removeAll(std::string& s, const std::string& what) {
    // An empty pattern is found at every position and erases nothing, so the loop below would not
    // end.
    if (what.empty())
        return;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

// Reads a number the way the C library's atof does, but always with "." as the decimal point: leading
// white space, an optional sign, the longest number that follows; 0 when there is none.
double readNumber(const char* text) {
    // from_chars accepts neither leading white space nor a plus sign, so both are consumed by hand
    // before it is called.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // from_chars would take a minus itself, so without this test "+-5" would read as -5 instead of
    // 0.
    if (*text == '+' || *text == '-')
        return 0; // a second sign: nothing to read
    double value = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (ec != std::errc() || ptr == text)
        value = 0;
    return negative ? -value : value;
}

// The strings are references, not copies, so a Seps is meant for one call: the functions below
// fetch a new one each time and do not keep it.
struct Seps {
    char dec;
    char time;
    const std::string& thou;
    const std::string& currency;
};

Seps systemSeps() {
    const SystemMetrics* m = TFGetSystemMets();
    return {m->decimalChar(), m->timeChar(), m->thouSepUtf8(), m->currencyUtf8()};
}

// A failed check: its warning number, or 0 for success.
using Check = long;

// ---- Hours ----

// A time interval: hours, then minutes after the time separator or a fraction of hours after the
// decimal separator.
Check readInterval(const std::string& s, const Seps& seps, bool hoursAndMinutes, double* value) {
    // Digits gather in hours until a separator appears and in after from then on. With ":" for
    // time, "7:45" gives 7 + 45/60 = 7.75; with "." for decimals, "7.25" gives 7 + 25/10^2 = 7.25.
    // An empty part counts as 0, and the result is written only on success.
    std::string hours, after;
    char sep = 0;
    for (char c : s) {
        if (isDigit(c)) {
            (sep ? after : hours) += c;
        } else if (c == seps.time || c == seps.dec) {
            if (sep)
                return kWarnTimeSeparators;
            sep = c;
        } else {
            return kWarnBadCharacter;
        }
    }
    const bool fraction = sep == seps.dec && sep != 0;
    const bool minutes = sep == seps.time && sep != 0;
    // A fraction of hours may have five digits when hours are kept as hours and minutes, otherwise
    // two, the same precision checkAmount uses when it writes the hours back.
    if (fraction && hoursAndMinutes && after.size() >= 6)
        return kWarnHoursDigits;
    if (minutes && after.size() >= 3)
        return kWarnMinuteDigits;
    if (fraction && !hoursAndMinutes && after.size() >= 3)
        return kWarnDecimalHoursDigits;
    const double h = hours.empty() ? 0 : readNumber(hours.c_str());
    const double a = after.empty() ? 0 : readNumber(after.c_str());
    if (minutes && a >= 60)
        return kWarnBadTime;
    double v = h;
    if (fraction && a != 0)
        v += a / std::pow(10.0, double(after.size()));
    else if (minutes)
        v += a / 60;
    if (v >= 10000000.0)
        return kWarnAmountTooLarge;
    *value = v;
    return 0;
}

// A clock time: hours and optional minutes after the time separator.
Check readClockTime(const std::string& s, const Seps& seps, double* value) {
    // Unlike an interval, a clock time may not be empty, so a range with a missing side such as
    // "9-" fails here.
    if (s.empty())
        return kWarnEmptyTime;
    std::string hours, minutes;
    bool sep = false;
    for (char c : s) {
        if (isDigit(c)) {
            (sep ? minutes : hours) += c;
        } else if (c == seps.time) {
            if (sep)
                return kWarnTimeSeparators;
            sep = true;
        } else {
            return kWarnBadCharacter;
        }
    }
    if (minutes.size() > 2)
        return kWarnMinuteDigits;
    const int h = hours.empty() ? 0 : std::atoi(hours.c_str());
    const int m = minutes.empty() ? 0 : std::atoi(minutes.c_str());
    // 24 is refused as an hour; midnight at the end of a range is typed as 0, which readHours
    // turns into 24.
    if (hours.size() > 2 || h > 23 || m >= 60)
        return kWarnBadTime;
    *value = h + m / 60.0;
    return 0;
}

Check readHours(std::string s, uint32_t flags, const Seps& seps, bool hoursAndMinutes, double* value) {
    if (s.size() > 22)
        s.resize(22);
    const size_t dash = s.find('-');
    if (dash == std::string::npos)
        return readInterval(s, seps, hoursAndMinutes, value);
    // A leading dash means a negative interval only with kAmtNegativeTime. Without the flag "-5"
    // is taken as a range with an empty start and fails with kWarnEmptyTime.
    if ((flags & kAmtNegativeTime) && dash == 0) {
        // readInterval leaves the value untouched when it fails, and the next line negates it
        // regardless, so the caller must have initialised it.
        Check c = readInterval(s.substr(1), seps, hoursAndMinutes, value);
        *value = -*value;
        return c;
    }
    // A range of clock times; a start before 13 is read on a 12-hour clock (9-5 is 8 hours).
    double start = 0, end = 0;
    if (Check c = readClockTime(s.substr(0, dash), seps, &start))
        return c;
    if (Check c = readClockTime(s.substr(dash + 1), seps, &end))
        return c;
    if (end == 0)
        end = 24;
    // From 13 on the start is plainly on a 24-hour clock, so the end must be later: 22-6 is
    // refused. With an earlier start, an end that is not later moves on by 12: for 9-5 the end
    // becomes 17 and the result 8, and 9-9 gives 12.
    if (start >= 13) {
        if (end <= start)
            return kWarnTimeRange;
    } else if (end <= start) {
        end += 12;
    }
    *value = end - start;
    return 0;
}

// ---- The checks ----

Check checkAmount(std::string& s, uint32_t flags, const Seps& seps) {
    // The text is normalised step by step, and the order matters: blanks and thousands separators
    // go first, so that the later steps can rely on the last character and on counting digits from
    // the end.
    removeAll(s, " ");
    if (!seps.thou.empty()) {
        const size_t first = s.find(seps.thou);
        if (first != std::string::npos && s.size() - (first + seps.thou.size()) == 2)
            return kWarnBadCharacter; // 1,25 typed with a comma as thousands separator
        removeAll(s, seps.thou);
    }
    // An empty amount is legal and stays empty. The code below calls back() and needs at least one
    // character.
    if (s.empty())
        return 0;

    const bool five = flags & kFiveDecimalFlags;
    bool percent = flags & kAmtPercent;
    if (s.back() == '%') {
        if (!(flags & (kAmtPercentAllowed | kAmtPercent)))
            return kWarnPercentNotAllowed;
        s.pop_back();
        percent = true;
        // A lone "%" stands for zero percent.
        if (s.empty())
            s.assign(1, '0');
    }

    // The decimal point is supplied only if the preference is on, none was typed, and the entry is
    // neither a percentage nor a time; quantities need kAmtAutoDecimalQty as well.
    const bool autoDecimal = !(flags & kAmtNoAutoDecimal) && CorePrefs().autoDecimal() && !percent &&
                             (!(flags & kAmtQuantity) || (flags & kAmtAutoDecimalQty)) &&
                             !(flags & kAmtTime) && s.find(seps.dec) == std::string::npos;
    if (autoDecimal) {
        std::string lead, trail;
        // Signs are set aside so that only digits are counted for the decimal point: "125-"
        // becomes "1.25-", and "5" is padded to "05" and becomes ".05".
        if (isSign(s.back())) {
            trail = s.back();
            s.pop_back();
        }
        if (!s.empty() && isSign(s.front())) {
            lead = s.front();
            s.erase(0, 1);
        }
        if (s.empty()) {
            s = "00"; // a lone sign
            lead.clear();
            trail.clear();
        } else if (s.size() == 1) {
            s.insert(s.begin(), '0');
        }
        s.insert(s.size() - 2, 1, seps.dec);
        s = lead + s + trail;
    }

    // Hours leave the function here as decimal hours, without the sign and digit checks below.
    // Five decimals keep minutes recoverable: 20 minutes are stored as 0.33333, which formatAmount
    // rounds back to 20.
    if (flags & kAmtTime) {
        const bool hoursAndMinutes = CorePrefs().timeFormat() == 0;
        double hours = 0;
        if (Check c = readHours(s, flags, seps, hoursAndMinutes, &hours))
            return c;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", hoursAndMinutes ? 5 : 2, hours);
        s = buffer;
        return 0;
    }

    // A trailing sign moves to the front, "12.50-" becoming "-12.50". If there was one in front
    // already, the loop below meets the second at index 1 and reports it as misplaced.
    if (isSign(s.back()) && s.size() > 1) {
        const char sign = s.back();
        s.pop_back();
        s.insert(s.begin(), sign);
    }
    bool seenDecimal = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == seps.dec) {
            if (seenDecimal)
                return kWarnTwoDecimalSeparators;
            seenDecimal = true;
            const size_t after = s.size() - i - 1;
            if (after > (five ? 5u : 2u))
                return five ? kWarnTooManyDecimalsFive : kWarnTooManyDecimalsMoney;
        } else if (isSign(c)) {
            if (i != 0)
                return kWarnMisplacedSign;
        } else if (!isDigit(c)) {
            return kWarnBadCharacter;
        }
    }

    const double value = String2Double(s.c_str());
    // With kAmtPercent the sign is added even when it was not typed, so the text afterwards
    // carries its own mark for String2Bal and String2Qnty.
    if (percent)
        s += '%';
    // Percentages and quantities must stay below 10,000,000 in size, money below 100,000,000.
    const double limit = percent || (flags & kAmtQuantity) ? 10000000.0 : 100000000.0;
    if (std::fabs(value) >= limit) {
        if (s.size() > 22)
            s.resize(22);
        return kWarnAmountTooLarge;
    }
    return 0;
}

} // namespace

bool LegalAmount(std::string& text, uint32_t flags, bool warn, long* error) {
    // The text may come back changed even when the check fails, since checkAmount edits it as it
    // goes. The error is written only on failure, so on success the caller's variable keeps its
    // old value.
    const Check c = checkAmount(text, flags, systemSeps());
    if (c == 0)
        return true;
    if (warn)
        TFWarnMsg(int32_t(c));
    if (error)
        *error = c;
    return false;
}

bool LegalAmount(QString& text, uint32_t flags, bool warn, long* error) {
    std::string s = text.toStdString();
    const bool ok = LegalAmount(s, flags, warn, error);
    text = QString::fromStdString(s);
    return ok;
}

bool LegalAmount(char* text, size_t size, uint32_t flags, bool warn, long* error) {
    if (!text || size == 0)
        return false;
    std::string s(text, strnlen(text, size));
    const bool ok = LegalAmount(s, flags, warn, error);
    // The check can lengthen the text ("5" to ".05"), so the copy is limited to size - 1 bytes and
    // always terminated.
    const size_t n = std::min(s.size(), size - 1);
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return ok;
}

double String2Double(const char* text) {
    if (!text)
        return 0;
    const Seps seps = systemSeps();
    std::string s(text, strnlen(text, 511));
    removeAll(s, " ");
    // Thousands separators must go before the decimal separator is replaced. With "." for
    // thousands and "," for decimals, "1.234,50" becomes "1234,50" and then "1234.50"; in the
    // other order the new point would be removed too.
    removeAll(s, seps.thou);
    if (s.size() == 1 && s[0] == seps.dec)
        return 0;
    if (seps.dec == '.') {
        if (s.size() == 1 && isSign(s[0]))
            return 0;
        return readNumber(s.c_str());
    }
    const size_t at = s.find(seps.dec);
    if (at == std::string::npos)
        return readNumber(s.c_str());
    std::string copy = s.substr(0, 22);
    // The decimal separator may lie beyond the 22 characters kept.
    if (at < copy.size())
        copy[at] = '.';
    return readNumber(copy.c_str());
}

namespace {

// A trailing "%" is taken off and reported.
std::string withoutPercent(const char* text, bool* percent) {
    std::string s = text ? text : "";
    *percent = !s.empty() && s.back() == '%';
    if (*percent)
        s.pop_back();
    return s;
}

} // namespace

BalType String2Bal(const char* text) {
    bool percent = false;
    const std::string s = withoutPercent(text, &percent);
    // Empty text gives a default BalType, but a lone "%" goes on and becomes zero percent.
    if (s.empty() && !percent)
        return BalType();
    const size_t dec = s.find(systemSeps().dec);
    // The digits typed decide the kind: "1.25" is money, while "1.250" has three digits after the
    // separator and becomes a quantity, as does any percentage.
    const bool quantity = percent || (dec != std::string::npos && s.size() - dec - 1 > 2);
    BalType b = Double2Bal(String2Double(s.c_str()), quantity ? kBalQty : kBalDollar, false);
    if (percent)
        b.SetPercent(true);
    return b;
}

BalType NSString2Bal(const QString& text) {
    return String2Bal(text.toStdString().c_str());
}

BalType String2Qnty(const char* text, bool time) {
    bool percent = false;
    const std::string s = withoutPercent(text, &percent);
    // Empty text is not singled out here as in String2Bal: it is read as 0 and converted like any
    // other number.
    BalType b = Double2Bal(String2Double(s.c_str()), kBalQty, time);
    if (percent)
        b.SetPercent(true);
    return b;
}

BalType NSString2Qnty(const QString& text, bool time) {
    return String2Qnty(text.toStdString().c_str(), time);
}

// ---- Display ----

namespace {

std::string groupedWhole(uint64_t whole, bool grouping, const std::string& thou) {
    std::string digits = std::to_string(whole);
    if (!grouping || thou.empty())
        return digits;
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        // A separator follows a digit when the number of digits still to come is a multiple of
        // three, so 1234567 gets one after the 1 and one after the 4.
        const size_t left = n - i - 1;
        if (left > 0 && left % 3 == 0)
            out += thou;
    }
    return out;
}

std::string formatAmount(BalType a, uint32_t flags, char dec, char timeSep, const std::string& thou,
                         const std::string& currency) {
    if (a.IsError()) {
        const QString text = GetIndNSString(1350, 1);
        return text.toStdString();
    }
    if (a.IsEmpty())
        return {};

    // The sign flags apply in this order: kAmtNegativeAsZero sees the sign after kAmtNegate, so
    // with both flags an amount of 5 becomes -5 and then shows as zero.
    if (flags & kAmtNegate)
        a = BalNegate(a);
    if ((flags & kAmtNegativeAsZero) && a.IsNegative()) {
        if (a.IsQty())
            a.SetZeroQty();
        else
            a.SetZeroDollar();
    }
    if (flags & kAmtAbsolute)
        a.SetPositive();

    std::string lead, trail;
    // The sign is settled before scaling and rounding, so -20.00 shown in thousands is "-0.0". A
    // trailing minus takes precedence over parentheses.
    if (a.IsNegative() && !IsZero(a)) {
        if (flags & kAmtTrailingMinus) {
            trail.assign(1, '-');
        } else if (flags & kAmtParens) {
            lead.assign(1, '(');
            trail.assign(1, ')');
        } else {
            lead.assign(1, '-');
        }
    }
    const bool percent = a.IsPercent();
    const bool thousands = !percent && (flags & kAmtThousands);
    if (thousands)
        a = BalDivide(a, QntyCreate(kBalPositive, 1000, 0, false));

    // From here on the amount is a magnitude: w whole units and f parts of 1/100 for money or
    // 1/100000 for quantities. The sign lives on only in lead and trail.
    uint32_t w = 0, f = 0;
    BalKind kind = kBalDollar;
    a.Decompose(&w, &f, &kind);
    const bool qty = kind == kBalQty;
    const int D = qty ? 5 : 2;
    const uint32_t scale = qty ? 100000u : 100u;
    uint64_t whole = w;
    std::string fraction;
    char separator = dec;

    if (flags & kAmtWholeUnits) {
        // Halves round away from zero because the sign is already off: -2.50 has f = 50, (50 + 50)
        // / 100 adds 1, and "-3" is shown.
        whole = w + (f + scale / 2) / scale;
        if (qty && whole > kBalMaxQtyWhole)
            whole = kBalMaxQtyWhole;
    } else if (flags & kAmtTime) {
        if (CorePrefs().timeFormat() != 0) {
            uint32_t hundredths = (f + 500) / 1000; // half up to hundredths of an hour
            // Rounding can fill the hour: 7.995 has f = 99500, which gives 100 hundredths and is
            // shown as 8 with "00" rather than 7 with "100".
            if (hundredths >= 100) {
                hundredths -= 100;
                ++whole;
            }
            char buf[12];
            std::snprintf(buf, sizeof buf, "%02u", hundredths);
            fraction = buf;
        } else {
            // Adding 0.5 rounds to the nearest minute. A fraction of 0.99999 is 59.9994 minutes,
            // becomes 60 and is carried into the hours two lines further on.
            uint64_t milliMinutes = uint64_t((double(f) / 100000.0 * 60.0 + 0.5) * 1000.0);
            uint64_t minutes = milliMinutes / 1000;
            whole += minutes / 60;
            minutes %= 60;
            char buf[12];
            std::snprintf(buf, sizeof buf, "%02u", unsigned(minutes));
            fraction = buf;
            separator = timeSep;
        }
    } else {
        // A percentage without a fraction keeps one zero, as in "5.0%"; others are trimmed like
        // quantities, as in "5.25%".
        const bool zeroPercent = percent && f == 0;
        int p = qty ? 5 : 2;
        if (flags & kAmtOneDecimal)
            p = 1;
        if (thousands || zeroPercent)
            p = 1;
        // Surplus digits are rounded only in these cases and cut otherwise, so money of 1.29 with
        // kAmtOneDecimal shows 1.2.
        const bool round = thousands || (qty && (flags & kAmtOneDecimal));
        uint32_t drop = 1;
        // drop is ten to the number of digits left out: a quantity with one decimal has D = 5 and
        // p = 1, so drop is 10000.
        for (int i = p; i < D; ++i)
            drop *= 10;
        if (round && drop > 1) {
            // Half of the last shown place is added, with a carry: a quantity of 2.96 has f =
            // 96000, plus 5000 is 101000, so whole becomes 3 and the shown digit 0.
            f += 5 * (drop / 10);
            if (f >= scale) {
                f -= scale;
                ++whole;
            }
        }
        f /= drop;
        // p digits, zeros in front (f is below 10^p here)
        char buf[8];
        for (int i = p - 1; i >= 0; --i) {
            buf[i] = char('0' + f % 10);
            f /= 10;
        }
        fraction.assign(buf, size_t(p));
        // Quantities lose trailing zeros: 2.50000 shows "2.5", or "2.50" with kAmtMinTwoDecimals.
        // For 3.00000 nothing remains, and the separator is then left out as well.
        if (qty && !thousands && !zeroPercent) {
            const size_t keep = (flags & kAmtMinTwoDecimals) && !percent ? 2 : 0;
            while (fraction.size() > keep && fraction.back() == '0')
                fraction.pop_back();
            while (fraction.size() < keep)
                fraction += '0';
        }
    }

    std::string out = lead;
    // The currency stands inside the minus or parenthesis, and the percent sign comes before a
    // closing mark.
    if (flags & kAmtCurrency)
        out += currency;
    out += groupedWhole(whole, !(flags & kAmtNoGrouping), thou);
    if (!fraction.empty()) {
        out += separator;
        out += fraction;
    }
    if (percent)
        out += '%';
    out += trail;
    return out;
}

} // namespace

std::string Money2StrWith(BalType amount, uint32_t flags, char decimal, const std::string& thousands) {
    const Seps seps = systemSeps();
    // Only the decimal and thousands separators are the caller's; the time separator and currency
    // still come from the system.
    return formatAmount(amount, flags, decimal, seps.time, thousands, seps.currency);
}

char* Money2Str(char* buffer, BalType amount, uint32_t flags) {
    const Seps seps = systemSeps();
    const std::string text = formatAmount(amount, flags, seps.dec, seps.time, seps.thou, seps.currency);
    // The buffer must have room for 32 bytes: up to 31 of text and the terminator.
    const size_t n = std::min<size_t>(text.size(), 31);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer;
}

QString Money2NSString(BalType amount, uint32_t flags) {
    const Seps seps = systemSeps();
    return QString::fromStdString(formatAmount(amount, flags, seps.dec, seps.time, seps.thou, seps.currency));
}

int MoneyWidth(const char* text, const QFont& font) {
    QString s = QString::fromUtf8(text ? text : "");
    // A minus is measured even when the text has none, so "12.50" and "12.50-" get the same width
    // and a column can align both.
    if (!s.endsWith(u'-'))
        s += u'-';
    return int(QFontMetricsF(font).horizontalAdvance(s));
}
