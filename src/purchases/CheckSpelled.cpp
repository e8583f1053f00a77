// Composes the amount in words in up to three passes, each shorter than the one before, until it fits.

#include "purchases/CheckSpelled.h"

#include "core/base/CarbonResourceMgr.h"
#include "transactions/engine/TransType.h"

namespace {

// Positions in the word list are used as arithmetic. 1 to 19 are the numbers themselves, 20 to 27
// the tens from twenty to ninety, 28 to 30 the long scale words, 31 to 33 their short forms and 34
// the text for no dollars. Reordering the list breaks GetNumString.
constexpr int16_t kWords = 3250;
constexpr int16_t kHundred = 28;
constexpr int16_t kThousand = 29;
constexpr int16_t kMillion = 30;
constexpr int16_t kShortOffset = 3; // the short forms follow the three long ones
constexpr int16_t kNoDollars = 34;
constexpr int16_t kCents = 3300;
constexpr int16_t kCentsConnector = 1;
constexpr int16_t kCentsOver = 2;
constexpr int16_t kFill = 3;

// Text of up to 74 characters is kept, and longer text is cut to 73. Filling from 73 adds 25 pairs
// and ends at 123, the longest line possible.
constexpr int kFitsBelow = 75;
constexpr int kCutTo = 73;
constexpr int kFillTo = 122;
constexpr int kTextLimit = 299;
constexpr int kCentsPartLimit = 29;
constexpr int kMaxFillChars = 2;

struct Figures {
    uint32_t dollars = 0;
    int cents = 0;
};

Figures figuresOf(BalType amount) {
    // Anything that is not a usable dollar amount becomes zero dollars and zero cents, which is
    // later spelled as an empty text.
    if (!amount.IsDollar() || amount.IsEmpty() || amount.IsError())
        return {};
    return {amount.GetDollars(), int(amount.GetCents())};
}

// A group and its scale word ("one million"), after a blank when the text already holds something.
void appendGroup(QString& text, uint32_t group, int16_t scale, bool shortForms, bool digits,
                 const CheckWords& w) {
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += GetNumString(int(group), shortForms, digits, w);
    text += QLatin1Char(' ');
    text += w.words[size_t(shortForms ? scale + kShortOffset : scale)];
}

QString centsPart(int cents, const CheckWords& w) {
    // Cents take two digits, so 5 becomes "05".
    const QString digits = cents > 9 ? QString::number(cents) : QStringLiteral("0%1").arg(cents);
    return (QLatin1Char(' ') + w.connector + QLatin1Char(' ') + digits + w.over + QStringLiteral("100"))
        .left(kCentsPartLimit);
}

// Splits the dollars into groups of three: 1,234,567 gives 1 with the million word, 234 with the
// thousand word and then 567. A group of zero is skipped together with its scale word, so
// 1,000,005 has no thousand part.
QString compose(const Figures& f, bool shortForms, bool digits, const CheckWords& w) {
    QString text;
    if (f.dollars > 999999)
        appendGroup(text, f.dollars / 1000000, kMillion, shortForms, digits, w);
    if (f.dollars % 1000000 > 999)
        appendGroup(text, (f.dollars % 1000000) / 1000, kThousand, shortForms, digits, w);
    // The units always add their blank, so an empty units group leaves two blanks before the cents.
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += GetNumString(int(f.dollars % 1000), shortForms, digits, w);
    if (!text.isEmpty())
        text += centsPart(f.cents, w);
    else if (f.cents != 0)
        text = w.words[kNoDollars] + centsPart(f.cents, w);
    return text.left(kTextLimit);
}

QString fill(QString text, const CheckWords& w) {
    if (text.isEmpty())
        return text;
    const QString filler = w.fill.left(kMaxFillChars);
    if (!filler.isEmpty()) {
        // The position advances by 2 for each filler whatever its length, which is why the filler
        // is cut to two characters first. A filler of one character adds half as much.
        for (qsizetype at = text.size(); at < kFillTo; at += 2)
            text += filler;
    }
    text[0] = text[0].toUpper();
    return text;
}

} // namespace

const CheckWords& CheckWords::fromResources() {
    // The string lists are read once, on first use, and shared from then on; callers hold a
    // reference to the same object.
    static const CheckWords words = [] {
        CheckWords w;
        for (size_t i = 1; i < w.words.size(); ++i)
            w.words[i] = GetIndNSString(kWords, uint16_t(i));
        w.connector = GetIndNSString(kCents, kCentsConnector);
        w.over = GetIndNSString(kCents, kCentsOver);
        w.fill = GetIndNSString(kCents, kFill);
        return w;
    }();
    return words;
}

// 342 in words takes entry 3, the hundred word, entry 22 (42 / 10 + 18), a hyphen and entry 2.
// With digits it becomes 3, the hundred word and 42.
QString GetNumString(int n, bool shortForms, bool digits, const CheckWords& w) {
    QString out;
    if (n < 0 || n > 999)
        return out;
    const QString& hundred = w.words[size_t(shortForms ? kHundred + kShortOffset : kHundred)];
    if (n >= 100)
        out = (digits ? QString::number(n / 100) : w.words[size_t(n / 100)]) + QLatin1Char(' ') + hundred;
    const int r = n % 100;
    if (r == 0)
        return out;
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    if (digits) {
        out += QString::number(r);
    } else if (r >= 20) {
        // 20 maps to entry 20 and 90 to entry 27. An exact ten gets no hyphen.
        out += w.words[size_t(r / 10 + 18)];
        if (r % 10 != 0)
            out += QLatin1Char('-') + w.words[size_t(r % 10)];
    } else {
        out += w.words[size_t(r)];
    }
    return out;
}

QString CheckSpelledAmount(BalType amount, const CheckWords& words) {
    const Figures f = figuresOf(amount);
    QString text = compose(f, false, false, words);
    // Each pass starts again from the figures: first with short scale words, then with digits as
    // well. Only when both are still too long is the text cut.
    if (text.size() >= kFitsBelow)
        text = compose(f, true, false, words);
    if (text.size() >= kFitsBelow)
        text = compose(f, true, true, words);
    if (text.size() >= kFitsBelow)
        text = text.left(kCutTo);
    return fill(text, words);
}

bool CheckViewIsSpelled(int16_t view) {
    return view == 3 || view == 14 || view == 20 || view == 21;
}

QString CheckSpelledText(const TEditType& edit) {
    if (!CheckViewIsSpelled(edit.view) || !edit.newT || edit.newT->lastTarg < 0)
        return QString();
    // The source line of a check is negative, so -120.50 is spelled as 120.50.
    return CheckSpelledAmount(BalNegate(edit.newT->targs[0].amount));
}
