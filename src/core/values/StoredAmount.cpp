/*
 * Converts amounts to their stored text and back. In the tagged form the last character gives the
 * kind: "$" for money, "%" for percent, "#" for quantity; an empty amount is an empty text.
 * Reading from bytes tries the common zero, then a plain digit scan, then the general decimal
 * reader, and the quick routes must give what the general one gives. The dollar and quantity forms
 * at the end carry no tag, so the caller must read them back with the function of the same kind.
 */
#include "core/values/StoredAmount.h"

#include <cstdio>

#include "core/values/AmountText.h"

QString balTypeToCDString(const BalType* amount) {
    if (!amount || amount->IsEmpty())
        return QString(QLatin1String(""));
    // The display form without grouping, with "." whatever the locale says.
    const std::string text = Money2StrWith(*amount, kAmtNoGrouping, '.', std::string());
    // Percent text already ends in its own sign, as the comparison with "0.0%" below shows.
    const char* suffix = amount->IsDollar() ? "$" : amount->IsPercent() ? "" : "#";
    // The common zero texts are shared.
    static const QString zeroMoney = QStringLiteral("0.00$");
    static const QString zeroPercent = QStringLiteral("0.0%");
    static const QString zeroQuantity = QStringLiteral("0#");
    if (amount->IsDollar() && text == "0.00")
        return zeroMoney;
    if (!amount->IsDollar() && amount->IsPercent() && text == "0.0%")
        return zeroPercent;
    if (!amount->IsDollar() && !amount->IsPercent() && text == "0")
        return zeroQuantity;
    return QString::fromStdString(text) + QLatin1String(suffix);
}

QString tfBalTypeToCDString(const TFBalType* amount) {
    if (!amount)
        return QString(QLatin1String(""));
    const BalType b = amount->bal();
    return balTypeToCDString(&b);
}

namespace {

// The match is exact; "null" in lower case goes on to the decimal reader.
bool meansEmpty(const QString& text) {
    return text.isEmpty() || text == QLatin1String("NULL");
}

} // namespace

void cdStringToBalType(const QString& text, BalType* amount) {
    if (meansEmpty(text)) {
        amount->SetEmptyDollar();
        return;
    }
    // Needs the empty check above, as an empty text has no last character. Whatever does not end
    // in "$" is a quantity, including percents and untagged numbers.
    const QChar last = text.back();
    const int kind = last == u'$' ? kBalDollar : kBalQty;
    *amount = NSDecimalNumber2Bal(DecimalNumberFromString(text), kind);
    if (last == u'%')
        amount->SetPercent(true);
}

namespace {

// The common stored form read without the decimal type: "-", digits, "." and no more fraction digits
// than the kind keeps, then "$" (money) or "#" (quantity). False for anything else; the general reader
// takes it. Gives the same amount as the general reader.
bool plainStoredAmount(QByteArrayView text, BalType* amount) {
    if (text.size() < 2 || text.size() > 18)
        return false;
    const char last = text.back();
    if (last != '$' && last != '#')
        return false;
    const BalKind kind = last == '$' ? kBalDollar : kBalQty;
    // The fraction is counted in hundredths for money and hundred-thousandths for quantities.
    const int keep = kind == kBalDollar ? 2 : 5;
    qsizetype i = 0;
    const bool negative = text[0] == '-';
    if (negative)
        ++i;
    uint64_t whole = 0;
    uint32_t fraction = 0;
    int wholeDigits = 0, fractionDigits = 0;
    bool point = false;
    // Stops before the tag character. A second point fails the digit test and rejects the text.
    for (; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c < '0' || c > '9') {
            return false;
        } else if (point) {
            if (++fractionDigits > keep)
                return false;
            fraction = fraction * 10 + uint32_t(c - '0');
        } else {
            // Nine digits stay below 2^32, so the later cast to 32 bits loses nothing. Leading
            // zeros count too.
            if (++wholeDigits > 9)
                return false;
            whole = whole * 10 + uint64_t(c - '0');
        }
    }
    // Sends forms such as ".5$", "5.$" and "-$" to the general reader.
    if (wholeDigits == 0 || (point && fractionDigits == 0))
        return false;
    if (kind == kBalQty && whole > kBalMaxQtyWhole)
        return false;
    // Pads to the kind's units: "12.5$" has read 5 and becomes 50, "12.5#" becomes 50000.
    for (int k = fractionDigits; k < keep; ++k)
        fraction *= 10;
    BalType r(0, 0, kind, true, false);
    // A minus before a zero is dropped: "-0.00$" never reaches SetNegative.
    if (whole != 0 || fraction != 0) {
        r.Compose(uint32_t(whole), fraction, kind);
        if (negative)
            r.SetNegative();
    }
    *amount = r;
    return true;
}

} // namespace

void cdBytesToBalType(QByteArrayView text, BalType* amount) {
    // A zero amount is by far the most common stored text.
    static const BalType zero = [] {
        // Built once by the general reader, so the shortcut cannot differ from it.
        BalType b;
        cdStringToBalType(QStringLiteral("0.00$"), &b);
        return b;
    }();
    if (text == QByteArrayView("0.00$")) {
        *amount = zero;
        return;
    }
    // On false the amount is still untouched, because it is assigned only after the whole text has
    // passed.
    if (plainStoredAmount(text, amount))
        return;
    cdStringToBalType(QString::fromUtf8(text), amount);
}

TFBalType cdStringToTFBalType(const QString& text) {
    if (meansEmpty(text))
        return TFBalType::emptyDollar();
    BalType b;
    cdStringToBalType(text, &b);
    return TFBalType::tfbalTypeWithBalType(b);
}

namespace {

// The flag must match the kind of b, as it sets the zero padding: 5 cents print as ".05", 5
// hundred-thousandths as ".00005". A zero fraction is left out altogether.
QString plainText(const BalType& b, bool quantity) {
    uint32_t whole = 0, fraction = 0;
    BalKind kind = kBalDollar;
    b.Decompose(&whole, &fraction, &kind);
    // Holds a sign, two ten-digit numbers, the point and the terminator, 23 bytes at most.
    char buffer[26];
    if (fraction == 0)
        std::snprintf(buffer, sizeof buffer, "%s%u", b.IsNegative() ? "-" : "", whole);
    else
        std::snprintf(buffer, sizeof buffer, quantity ? "%s%u.%05u" : "%s%u.%02u", b.IsNegative() ? "-" : "",
                      whole, fraction);
    return QString::fromLatin1(buffer);
}

} // namespace

QString dollarTypeToCDString(const BalType* amount) {
    if (!amount || amount->IsEmpty())
        return QString(QLatin1String(""));
    BalType money = *amount;
    // Half a unit is 50000 as a quantity but 50 as money, so the amount is converted before its
    // parts are printed.
    if (money.IsQty())
        money = Qnty2Bal(money);
    return plainText(money, false);
}

QString quantityTypeToCDString(const BalType* amount) {
    if (!amount || amount->IsEmpty())
        return QString(QLatin1String(""));
    BalType q = *amount;
    if (q.IsDollar()) {
        // Read before the conversion overwrites q.
        const bool negative = q.IsNegative();
        q = Bal2Qnty(q);
        q.SetSign(negative); // the plain form keeps the sign of a zero
    }
    return plainText(q, true);
}

// The kind is fixed by the function; a tag at the end of the text is not examined here.
void cdStringToDollarType(const QString& text, BalType* amount) {
    if (meansEmpty(text)) {
        amount->SetEmptyDollar();
        return;
    }
    *amount = NSDecimalNumber2Bal(DecimalNumberFromString(text), kBalDollar);
}

void cdStringToQuantityType(const QString& text, BalType* amount) {
    if (meansEmpty(text)) {
        // Keeps the kind, unlike the tagged reader, which turns every empty text into empty money.
        amount->SetEmptyQty();
        return;
    }
    *amount = NSDecimalNumber2Bal(DecimalNumberFromString(text), kBalQty);
}
