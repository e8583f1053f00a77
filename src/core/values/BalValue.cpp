/*
 * Converts amounts between text, decimal numbers, doubles and BalType, and supplies the decimal
 * arithmetic those conversions rest on. A typed amount passes through LegalAmount and a String2
 * parser before it is stored, and validateStringValue does the same check while also reporting an
 * error. Add, subtract, multiply and divide work on a 128-bit magnitude and end in finish, which
 * rounds, checks the exponent range and leaves errors to the caller's DecimalBehavior: one may
 * throw, another may return zero. NumberExt goes through that decimal form to get dollars and
 * cents without binary rounding drift. The shared state is the constant objects built on first use
 * and the beeper hook of the partial number formatter.
 */
#include "core/values/BalValue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Exceptions.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"

// ---- Value objects ----

const TFBalType& TFBalType::tfbalType() {
    // Built once on the first call and then handed out by reference, like the other constants
    // below, so a caller that wants to change it must take a copy.
    static const TFBalType value;
    return value;
}

const TFBalType& TFBalType::zeroDollar() {
    // Relies on a default-constructed BalType standing for zero dollars, whereas the next two
    // constants set their state explicitly before wrapping it.
    static const TFBalType value(BalType{});
    return value;
}

const TFBalType& TFBalType::zeroQuantity() {
    static const TFBalType value = [] {
        BalType b;
        b.SetZeroQty();
        return TFBalType(b);
    }();
    return value;
}

const TFBalType& TFBalType::emptyDollar() {
    static const TFBalType value = [] {
        BalType b;
        b.SetEmptyDollar();
        return TFBalType(b);
    }();
    return value;
}

QString TFFormattedBalType::stringValue() const {
    return Money2NSString(bal(), uint32_t(m_formatting));
}

namespace {

// Field types of the form engine that the text of an amount field distinguishes when it is cleared.
bool isEmptyableMoneyField(int32_t t) {
    return t == 11 || t == 82;
}
// Types 65 and 66 are the positive half of a column pair, 67 and 68 the negative half. Both halves
// edit one signed amount, which is why setStringValue looks at the sign before it clears anything.
bool isPositiveColumn(int32_t t) {
    return t == 65 || t == 66;
}
bool isNegativeColumn(int32_t t) {
    return t == 67 || t == 68;
}
bool isEmptyableQuantityField(int32_t t) {
    return t == 18 || t == 71 || t == 72 || t == 84 || t == 90;
}

} // namespace

// Non-empty text is checked, parsed and then sign-adjusted, while empty text clears the amount in
// a way that depends on the field type. Text that fails LegalAmount leaves the stored amount
// untouched and gives no message here.
void TFFormattedBalType::setStringValue(const QString& text) {
    const uint32_t flags = uint32_t(m_formatting);
    if (!text.isEmpty()) {
        std::string s = text.toStdString();
        if (s.size() > 999)
            s.resize(999);
        if (!LegalAmount(s, flags, false, nullptr))
            return; // the warning belongs to validation
        // The time flag is tested first, so it wins when the quantity flag is set as well. With
        // neither flag the text is read as money.
        BalType b = (flags & kAmtTime)       ? String2Qnty(s.c_str(), true)
                    : (flags & kAmtQuantity) ? String2Qnty(s.c_str(), false)
                                             : String2Bal(s.c_str());
        // The order matters when both flags are set: the sign is removed first and then reversed,
        // so 5 and -5 are both stored as -5.
        if (flags & kAmtAbsolute)
            b = BalAbs(b);
        if (flags & kAmtNegate)
            b = BalNegate(b);
        // A zero typed into one column of a positive/negative pair leaves the amount to the other column.
        if (IsZero(b) && (m_fieldType == 65 || m_fieldType == 67))
            return;
        setBal(b);
        return;
    }
    BalType empty;
    // A field type that none of these branches matches keeps its amount when its text is emptied.
    if (isEmptyableMoneyField(m_fieldType)) {
        empty.SetEmptyDollar();
        setBal(empty);
    } else if (isPositiveColumn(m_fieldType) || isNegativeColumn(m_fieldType)) {
        const BalType current = bal();
        // Emptying a column clears the amount only if its sign belongs to that column. With -20
        // stored, the positive column is already blank, and emptying it must not wipe the 20 shown
        // in the negative one.
        const bool clears = isPositiveColumn(m_fieldType) ? current.IsPositive() : current.IsNegative();
        if (clears) {
            empty.SetEmptyDollar();
            setBal(empty);
        }
    } else if (isEmptyableQuantityField(m_fieldType)) {
        empty.SetEmptyQty();
        setBal(empty);
    }
}

// Text may be rewritten on success, and setStringValue does not add the whole-unit separator
// itself, so the text returned here is the one to pass on to it. The error pointer may be null,
// the text pointer may not.
bool TFFormattedBalType::validateStringValue(QString* text, QString* error) const {
    if (error)
        *error = QString();
    if (text->isNull())
        *text = QStringLiteral("");
    // Empty text is valid because it is how a field is cleared. Returning here also guarantees
    // that s.back() below has a character to look at.
    if (text->isEmpty())
        return true;
    std::string s = text->toStdString();
    if (m_formatting & kAmtWholeUnits) {
        // A decimal separator keeps the automatic decimal point from taking the last two digits as cents.
        // It is the user's own, so that it works whatever the locale's separator is.
        const char dec = TFGetSystemMets()->decimalChar();
        if (s.back() == '-') {
            s.back() = dec;
            s += '-';
        } else if (s.find(dec) == std::string::npos) {
            s += dec;
        }
    }
    // LegalAmount fills this in on failure, and it then selects the message from string list 2000.
    long number = 0;
    if (LegalAmount(s, uint32_t(m_formatting), false, &number)) {
        *text = QString::fromStdString(s);
        return true;
    }
    if (error)
        *error = GetIndNSString(2000, uint16_t(number));
    return false;
}

QStringList TFFormattedBalType::keyPathsForValuesAffectingValueForKey(const QString& key) {
    // These are the properties whose change makes observers read stringValue again. A property
    // that newly influences the text has to be added here, or displays will go stale.
    if (key == QLatin1String("stringValue"))
        return {QStringLiteral("bal"), QStringLiteral("formatting"), QStringLiteral("fieldType")};
    return {};
}

bool ValidateTFBalTypeAmount(TFBalType* object) {
    BalType b = object->bal();
    // ValidateAmount works on the local copy through a pointer, and the object is overwritten with
    // that copy only when the result is false.
    const bool normal = ValidateAmount(&b);
    if (!normal)
        *object = TFBalType::tfbalTypeWithBalType(b);
    return normal;
}

// ---- Decimal arithmetic ----

namespace {

// The __extension__ keyword keeps GCC and Clang from warning about the non-standard 128-bit type
// in pedantic builds.
__extension__ typedef unsigned __int128 u128;

// Exponents from -127 to 127 are accepted, both by finish and by the string parser.
constexpr int kMaxExponent = 127;

// A signed value with a 128-bit magnitude, for exact intermediate results.
struct Wide {
    // The value is mag * 10^exponent, negated if the flag is set, so 1.25 is mag 125 with exponent
    // -2.
    u128 mag = 0;
    int exponent = 0;
    bool negative = false;
};

// Multiplies v by 10^n and returns false before a step would overflow. By then v may be partly
// scaled, so callers must give up on it.
bool mulPow10(u128& v, int n) {
    for (int i = 0; i < n; ++i) {
        if (v > std::numeric_limits<u128>::max() / 10)
            return false;
        v *= 10;
    }
    return true;
}

// Drops `n` digits, rounding by mode; tells whether anything non-zero was dropped.
bool dropDigits(Wide& w, int n, DecimalRounding mode) {
    if (n <= 0)
        return false;
    u128 divisor = 1;
    bool tiny = false;
    for (int i = 0; i < n; ++i) {
        // 10^38 is the largest power of ten that 128 bits hold. Dropping 39 digits or more
        // therefore exceeds any magnitude, and the quotient is zero.
        if (divisor > std::numeric_limits<u128>::max() / 10) {
            tiny = true;
            break;
        }
        divisor *= 10;
    }
    // Raising the exponent by the number of dropped digits keeps the value at the same size: 1234
    // with exponent -3 becomes 12 with exponent -1 after two digits.
    w.exponent += n;
    if (tiny) { // everything is dropped
        const bool inexact = w.mag != 0;
        const bool up = inexact && mode == DecimalRounding::Up && !w.negative;
        w.mag = up ? 1 : 0;
        return inexact;
    }
    const u128 q = w.mag / divisor, r = w.mag % divisor;
    const u128 half = divisor / 2;
    bool up = false;
    switch (mode) {
    case DecimalRounding::Plain:
        up = r >= half && r != 0;
        break;
    // The magnitude carries no sign, so going toward minus infinity means enlarging it for
    // negative values: -1.5 becomes -2 and 1.5 becomes 1.
    case DecimalRounding::Down: // toward minus infinity
        up = r != 0 && w.negative;
        break;
    case DecimalRounding::Up: // toward plus infinity
        up = r != 0 && !w.negative;
        break;
    // Only an exact half looks at the last kept digit. Dropping one digit turns 125 into 12,
    // because 12 is even, and 135 into 14, because 13 is odd.
    case DecimalRounding::Bankers:
        up = r > half || (r == half && r != 0 && (q & 1));
        break;
    }
    w.mag = q + (up ? 1 : 0);
    return r != 0;
}

// Common last step of the four operations. The operands a and b are not used for the result, they
// are passed along for the behavior's error callback.
DecimalNumber finish(Wide w, const DecimalNumber& a, const DecimalNumber& b,
                     const DecimalBehavior& behavior) {
    bool inexact = false;
    // With scale 2, an exponent of -5 is three places too fine, so three digits are dropped.
    if (w.exponent < -behavior.scale())
        inexact |= dropDigits(w, -behavior.scale() - w.exponent, behavior.roundingMode());
    // DecimalNumber stores a 64-bit mantissa, so a longer result loses further digits from the
    // right even when the scale would have allowed them.
    while (w.mag > std::numeric_limits<uint64_t>::max())
        inexact |= dropDigits(w, 1, behavior.roundingMode());
    // Trailing zeros add nothing; keep the exponent small.
    while (w.mag != 0 && w.mag % 10 == 0 && w.exponent < 0) {
        w.mag /= 10;
        ++w.exponent;
    }
    // A zero result never carries a minus sign. The exponent is filled in only after the range
    // checks below have passed.
    DecimalNumber result = DecimalNumber::Make(uint64_t(w.mag), int16_t(0), w.negative && w.mag != 0);
    if (w.exponent > kMaxExponent)
        return behavior.exceptionDuringOperation(DecimalError::Overflow, a, b, DecimalNumber::NotANumber());
    if (w.exponent < -kMaxExponent)
        return behavior.exceptionDuringOperation(DecimalError::Underflow, a, b, DecimalNumber::Zero());
    result.exponent = int16_t(w.exponent);
    // The behavior has the last word on a rounded result: it may return it, replace it or throw.
    if (inexact)
        return behavior.exceptionDuringOperation(DecimalError::LossOfPrecision, a, b, result);
    return result;
}

DecimalNumber addSigned(const DecimalNumber& a, const DecimalNumber& b, bool negateB,
                        const DecimalBehavior& behavior) {
    if (a.IsNaN() || b.IsNaN())
        return DecimalNumber::NotANumber();
    // Both operands are brought to the smaller exponent so that their digits line up: 1.5 + 0.25
    // becomes 150 + 25 with exponent -2, giving 175, which is 1.75.
    const int e = std::min(a.exponent, b.exponent);
    u128 ma = a.mantissa, mb = b.mantissa;
    if (!mulPow10(ma, a.exponent - e) || !mulPow10(mb, b.exponent - e))
        return behavior.exceptionDuringOperation(DecimalError::Overflow, a, b, DecimalNumber::NotANumber());
    // A zero counts as non-negative whatever its flag says, and subtraction is addition with the
    // sign of b reversed.
    const bool na = a.negative && a.mantissa != 0;
    const bool nb = (b.negative != negateB) && b.mantissa != 0;
    Wide w;
    w.exponent = e;
    if (na == nb) {
        // Tested by subtraction, since the sum itself would wrap around before it could be
        // compared.
        if (ma > std::numeric_limits<u128>::max() - mb)
            return behavior.exceptionDuringOperation(DecimalError::Overflow, a, b,
                                                     DecimalNumber::NotANumber());
        w.mag = ma + mb;
        w.negative = na;
    } else if (ma >= mb) {
        w.mag = ma - mb;
        w.negative = na;
    } else {
        w.mag = mb - ma;
        w.negative = nb;
    }
    return finish(w, a, b, behavior);
}

// Exact arithmetic: no rounding to a scale, and the computed result whatever happens.
class ExactBehavior : public DecimalBehavior {
public:
    // The scale equals the lowest accepted exponent, so a result within the exponent range loses
    // no digits to it. A magnitude beyond 64 bits is still shortened by finish.
    int16_t scale() const override { return kMaxExponent; }
    DecimalRounding roundingMode() const override { return DecimalRounding::Plain; }
    DecimalNumber exceptionDuringOperation(DecimalError, const DecimalNumber&, const DecimalNumber&,
                                           const DecimalNumber& result) const override {
        // On overflow this passes on the NaN supplied by the caller, which DecimalCompare uses as
        // its signal that the operands could not be aligned.
        return result;
    }
};

const ExactBehavior kExact;

[[noreturn]] void raise(DecimalError error) {
    // Indexed by the numeric value of the error, so the order must match the enumerators of
    // DecimalError.
    static const char* const reasons[] = {"Loss of precision", "Underflow", "Overflow", "Division by zero"};
    throw TFException(QStringLiteral("DecimalNumberException"), QLatin1String(reasons[int(error)]));
}

} // namespace

const DefaultDecimalBehavior& DefaultDecimalBehavior::shared() {
    static const DefaultDecimalBehavior behavior;
    return behavior;
}

DecimalNumber DefaultDecimalBehavior::exceptionDuringOperation(DecimalError error, const DecimalNumber&,
                                                               const DecimalNumber&,
                                                               const DecimalNumber&) const {
    raise(error);
}

const TFDecimalBehavior& TFDecimalBehavior::shared() {
    static const TFDecimalBehavior behavior;
    return behavior;
}

DecimalNumber TFDecimalBehavior::exceptionDuringOperation(DecimalError, const DecimalNumber&,
                                                          const DecimalNumber&, const DecimalNumber&) const {
    // The computed result is discarded and zero returned for every reported error. NaN operands
    // are not reported as errors, so they still yield NaN.
    return DecimalNumber::Zero();
}

DecimalNumber DecimalAdd(const DecimalNumber& a, const DecimalNumber& b, const DecimalBehavior& behavior) {
    return addSigned(a, b, false, behavior);
}

DecimalNumber DecimalSubtract(const DecimalNumber& a, const DecimalNumber& b,
                              const DecimalBehavior& behavior) {
    return addSigned(a, b, true, behavior);
}

DecimalNumber DecimalMultiply(const DecimalNumber& a, const DecimalNumber& b,
                              const DecimalBehavior& behavior) {
    if (a.IsNaN() || b.IsNaN())
        return DecimalNumber::NotANumber();
    Wide w;
    // The product of two 64-bit mantissas always fits in 128 bits, so no overflow check is needed.
    w.mag = u128(a.mantissa) * u128(b.mantissa);
    w.exponent = a.exponent + b.exponent;
    w.negative = (a.negative != b.negative) && w.mag != 0;
    return finish(w, a, b, behavior);
}

DecimalNumber DecimalDivide(const DecimalNumber& a, const DecimalNumber& b, const DecimalBehavior& behavior) {
    if (a.IsNaN() || b.IsNaN())
        return DecimalNumber::NotANumber();
    if (b.IsZero())
        return behavior.exceptionDuringOperation(DecimalError::DivideByZero, a, b,
                                                 DecimalNumber::NotANumber());
    // Quotient to one place more than the scale, the rest decides the rounding.
    const int places = behavior.scale() + 1;
    u128 num = a.mantissa;
    // For 2 / 3 at scale 2, places is 3 and k is 3: 2000 / 3 gives 666 with exponent -3. A
    // negative k scales the divisor instead, which keeps the arithmetic in integers.
    int k = places + a.exponent - b.exponent; // num * 10^k / den has exponent -places
    u128 den = b.mantissa;
    if (k >= 0 ? !mulPow10(num, k) : !mulPow10(den, -k))
        return behavior.exceptionDuringOperation(DecimalError::Overflow, a, b, DecimalNumber::NotANumber());
    Wide w;
    w.mag = num / den;
    w.exponent = -places;
    w.negative = a.negative != b.negative;
    const bool rest = num % den != 0;
    // A non-zero rest below the last place: make it count as "just above" for the rounding.
    if (rest) {
        if (!mulPow10(w.mag, 1))
            return behavior.exceptionDuringOperation(DecimalError::Overflow, a, b,
                                                     DecimalNumber::NotANumber());
        // Under Bankers at scale 2, 1001 / 8000 gives 125 with a rest. Left as 125 it would look
        // like a tie and round to 0.12, but as 1251 it is above the half and rounds to 0.13.
        w.mag += 1;
        --w.exponent;
    }
    DecimalNumber r = finish(w, a, b, behavior);
    return r;
}

int DecimalCompare(const DecimalNumber& a, const DecimalNumber& b) {
    // NaN sorts below every number and equals another NaN, which gives sorting a consistent place
    // for it.
    if (a.IsNaN() || b.IsNaN())
        return a.IsNaN() == b.IsNaN() ? 0 : a.IsNaN() ? -1 : 1;
    // Only the sign of the difference matters. Shortening a difference to 64 bits cannot turn it
    // into zero, so unequal values stay unequal.
    const DecimalNumber d = addSigned(a, b, true, kExact);
    if (d.IsNaN()) // too far apart to align: the sign and size of the exponents decide
        return a.ToDouble() < b.ToDouble() ? -1 : 1;
    if (d.IsZero())
        return 0;
    return d.negative ? -1 : 1;
}

// Reads the longest leading number and stores in used how many characters it took, so a caller can
// detect trailing text. The decimal point is a full stop whatever the locale. For example,
// "12.5e3" gives mantissa 125 and exponent -1 + 3 = 2.
DecimalNumber DecimalNumberFromString(const QString& text, qsizetype* used) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    u128 mantissa = 0;
    int exponent = 0;
    int digits = 0;
    auto take = [&](int digit, bool afterPoint) {
        ++digits;
        // The limit leaves room for one more digit, even a 9, in 64 bits. Past it, an integer
        // digit still raises the exponent to preserve the size, while a fractional digit has no
        // effect.
        if (mantissa <= (std::numeric_limits<uint64_t>::max() - 9) / 10) {
            mantissa = mantissa * 10 + u128(digit);
            if (afterPoint)
                --exponent;
        } else if (!afterPoint) {
            ++exponent; // digits beyond what the mantissa holds are dropped
        }
    };
    // The test against 128 excludes the non-ASCII digits that isDigit accepts, for which
    // subtracting '0' would give nonsense.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        take(text[i++].unicode() - '0', false);
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9')
            take(text[j++].unicode() - '0', true);
        if (digits > 0)
            i = j;
    }
    // A lone sign or point is not a number, whereas ".5" and "5." both have a digit and are
    // accepted.
    if (digits == 0) {
        if (used)
            *used = 0;
        return DecimalNumber::NotANumber();
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            expNegative = text[j++] == u'-';
        int e = 0;
        const qsizetype start = j;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
            // The cap prevents integer overflow on long exponents and still lies far outside the
            // accepted range.
            e = std::min(e * 10 + (text[j].unicode() - '0'), 10000);
            ++j;
        }
        // An e without digits is not part of the number: "5e" gives 5 with one character used.
        if (j > start) {
            exponent += expNegative ? -e : e;
            i = j;
        }
    }
    // Set before the range check, so a well-formed number with too large an exponent returns NaN
    // but still counts as fully read.
    if (used)
        *used = i;
    if (exponent > kMaxExponent || exponent < -kMaxExponent)
        return mantissa == 0 ? DecimalNumber::Zero() : DecimalNumber::NotANumber();
    return DecimalNumber::Make(uint64_t(mantissa), int16_t(exponent), negative && mantissa != 0);
}

// ---- Decimal number extensions ----

DecimalNumber DecimalExt::negativeOne() {
    return DecimalNumber::Make(1, 0, true);
}

// The last character is a suffix and is cut off unread, such as the # that qtyString appends:
// "12.5#" gives 12.5. Empty text gives zero, while text left over after the number gives NaN.
DecimalNumber DecimalExt::cdStringToDecimalNumber(const QString& text) {
    if (text.isEmpty())
        return DecimalNumber::Zero();
    const QString number = text.left(text.size() - 1);
    qsizetype used = 0;
    const DecimalNumber d = DecimalNumberFromString(number, &used);
    // The whole text must be a number, as the framework's reader of decimal strings wants it.
    return used == number.size() ? d : DecimalNumber::NotANumber();
}

QString DecimalExt::qtyString(const DecimalNumber& n) {
    return n.ToString() + u'#';
}

DecimalNumber DecimalExt::flipSign(const DecimalNumber& n) {
    if (n.IsNaN())
        return n;
    return DecimalMultiply(n, negativeOne());
}

DecimalNumber DecimalExt::copySignFromNumber(const DecimalNumber& n, const DecimalNumber& other) {
    const double o = other.ToDouble(), s = n.ToDouble();
    // When either number is zero, n is returned as it is, since zero has no sign to copy or to
    // receive.
    if ((o < 0 && s > 0) || (o > 0 && s < 0))
        return flipSign(n);
    return n;
}

bool DecimalExt::isNAN(const DecimalNumber& n) {
    return n.IsNaN();
}

DecimalNumber DecimalExt::abs(const DecimalNumber& n) {
    if (n.IsNaN())
        return n;
    return isNegative(n) ? flipSign(n) : n;
}

bool DecimalExt::isGreaterThanZero(const DecimalNumber& n) {
    return !n.IsNaN() && DecimalCompare(DecimalNumber::Zero(), n) < 0;
}

bool DecimalExt::isLessThanOrEqualToZero(const DecimalNumber& n) {
    return isZero(n) || isNegative(n);
}

bool DecimalExt::isZero(const DecimalNumber& n) {
    return n.IsZero();
}

bool DecimalExt::isNegative(const DecimalNumber& n) {
    return !n.IsNaN() && DecimalCompare(n, DecimalNumber::Zero()) < 0;
}

bool DecimalExt::isPositive(const DecimalNumber& n) {
    // Simply the opposite of isNegative, so zero and NaN give true. Use isGreaterThanZero for a
    // strict test.
    return !isNegative(n);
}

DecimalNumber DecimalExt::endingBalanceDecimalNumberByAdding(const DecimalNumber& n,
                                                             const DecimalNumber& other) {
    // NaN counts as zero here, so a missing operand leaves the other one unchanged instead of
    // spoiling a running balance.
    return DecimalAdd(n.IsNaN() ? DecimalNumber::Zero() : n, other.IsNaN() ? DecimalNumber::Zero() : other);
}

DecimalNumber DecimalExt::endingBalanceDecimalNumberBySubtracting(const DecimalNumber& n,
                                                                  const DecimalNumber& other) {
    return DecimalSubtract(n.IsNaN() ? DecimalNumber::Zero() : n,
                           other.IsNaN() ? DecimalNumber::Zero() : other);
}

// ---- Number extensions ----

TFBalType NumberExt::tfbaltype(const DecimalNumber& number) {
    if (number.IsNaN())
        return TFBalType::emptyDollar();
    const double d = number.ToDouble();
    // Cents from the decimal value, so that binary rounding does not move them.
    const double c = DecimalMultiply(number, DecimalNumber::Make(100, 0), kExact).ToDouble();
    const double a = std::fabs(d);
    uint32_t w = a >= 4294967295.0 ? 4294967295u : uint32_t(a);
    uint32_t cents = uint32_t(std::fabs(c) - 100.0 * w + 0.5);
    // Rounding can complete a dollar: 1.999 leaves 99.9 cents, which rounds to 100 and is carried
    // to give 2.00.
    if (cents >= 100) {
        cents -= 100;
        ++w;
    }
    return TFBalType::tfbalTypeWithBalType(BalCreate(d < 0 ? kBalNegative : kBalPositive, w, cents));
}

TFBalType NumberExt::tfbaltype(double number) {
    // NaN must be caught here, because its text has no digits and would end up as zero dollars
    // rather than as an empty amount.
    if (std::isnan(number))
        return TFBalType::emptyDollar();
    // The shortest decimal text of the double is its decimal value.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    const DecimalNumber n = ec == std::errc()
                                ? DecimalNumberFromString(QString::fromLatin1(buffer, end - buffer))
                                : DecimalNumber::Zero();
    // Infinity arrives here as NaN, since its text contains no digits, and becomes zero dollars.
    return tfbaltype(n.IsNaN() ? DecimalNumber::Zero() : n);
}

double NumberExt::numberWithBalType(const BalType* bal) {
    // Dollars and cents are combined as a magnitude, and the sign is applied to the whole
    // afterwards so that the cents follow it.
    const double v = bal->GetDollars() + bal->GetCents() / 100.0;
    return bal->IsNegative() ? -v : v;
}

QVariant NumberExt::numberWithCDString(const QString& text) {
    if (text.isEmpty())
        return QVariant(0);
    // The suffix is cut off as in cdStringToDecimalNumber, but used is not requested, so trailing
    // text is ignored: "12ab#" gives 12. Unreadable text gives 0.0 rather than NaN.
    const DecimalNumber n = DecimalNumberFromString(text.left(text.size() - 1));
    return QVariant(n.IsNaN() ? 0.0 : n.ToDouble());
}

// ---- Partial number formatter ----

namespace {

// Holds the one hook shared by all formatters. It is created on first use and stays empty until
// SetBeeper is called, hence the test before it is invoked.
std::function<void()>& beeper() {
    static std::function<void()> b;
    return b;
}

} // namespace

void PartialNumberFormatter::SetBeeper(std::function<void()> b) {
    beeper() = std::move(b);
}

// Reads the text by the rules of m_locale. Both output pointers may be null, and on failure the
// value is left untouched.
bool PartialNumberFormatter::getObjectValue(double* value, const QString& text, QString* error) const {
    bool ok = false;
    const double v = m_locale.toDouble(text, &ok);
    if (!ok) {
        if (error)
            *error = AppServices::localizedString(QStringLiteral("Invalid number"));
        return false;
    }
    if (value)
        *value = v;
    return true;
}

bool PartialNumberFormatter::isPartialStringValid(const QString& partial, QString*, QString* error) const {
    // Empty text is accepted so that the user can clear the field. Anything else must already read
    // as a complete number, and the null value pointer means it is only checked.
    if (partial.isEmpty() || getObjectValue(nullptr, partial, error))
        return true;
    if (beeper())
        beeper()();
    return false;
}
