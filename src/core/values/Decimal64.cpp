/*
 * Runs decimal64 arithmetic through the decimal library and carries nine-byte stored amounts to
 * and from BalType. A basic operation hands raw 64-bit encodings to one library call and wraps the
 * raw result as a new value. The flags of that call land in one shared word, so a conversion turns
 * them into its Status before anything else runs. A stored amount keeps its sign in the decimal's
 * sign bit, even for zero, while kind, error, percent and empty live in the flag byte. Writing
 * therefore sets the sign first and composes the unsigned parts onto it.
 */
#include "core/values/Decimal64.h"

#include <QtEndian>

#include "core/base/DebugLog.h"

// bid_conf.h must come first: it maps the bid64_* names onto the library's symbols and fixes the call
// convention (arguments by value, rounding mode and status flags passed with every call).
// clang-format off
#include <bid_conf.h>
#include <bid_functions.h>
// clang-format on

namespace {

// The library's status flags. One word for the process, as the program only converts on the main thread;
// every call clears it first so a flag always belongs to the call that raised it.
_IDEC_flags g_flags = 0;

// Passed as the last argument, so the word is zero when the library starts. In a chain of
// operations only the flags of the final call remain.
_IDEC_flags* clearedFlags() {
    g_flags = 0;
    return &g_flags;
}

constexpr _IDEC_flags kFailureFlags =
    BID_INVALID_EXCEPTION | BID_ZERO_DIVIDE_EXCEPTION | BID_OVERFLOW_EXCEPTION | BID_UNDERFLOW_EXCEPTION;

void setStatus(TFDecimal64::Status& status) {
    status.flag = (g_flags & kFailureFlags) ? 1 : 0;
}

// Takes the bits as an encoding, not as a number: a raw 1 would mean 1E-398. Numbers go through
// SetUInt64Value instead.
TFDecimal64 fromRaw(BID_UINT64 raw) {
    TFDecimal64 d;
    d.SetInternallFromUInt64(raw);
    return d;
}

} // namespace

// Includes the inexact flag that Status ignores. Read it before the next operation or comparison,
// as both clear the word.
unsigned int TFDecimal64::LastFlags() {
    return g_flags;
}

// The first call parses the text and so resets the flag word; later calls leave it alone.
const TFDecimal64& TFDecimal64::Zero() {
    static const TFDecimal64 value("0");
    return value;
}

// Fifteen digits fit the format's sixteen, so the limit is held exactly. The setters here do not
// clamp to it.
const TFDecimal64& TFDecimal64::GetMax() {
    static const TFDecimal64 value("9999999999999.99");
    return value;
}

const TFDecimal64& TFDecimal64::GetMin() {
    static const TFDecimal64 value("-9999999999999.99");
    return value;
}

// Null reads as zero. Digits beyond the sixteenth are rounded, and text that is no number yields a
// NaN, which IsNaN detects.
TFDecimal64& TFDecimal64::SetStringValue(const char* text) {
    // The library reads through a non-const pointer but does not write.
    m_value =
        bid64_from_string(const_cast<char*>(text ? text : "0"), BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

// The binary value is rounded to sixteen digits, which is why the double 0.1 arrives as exactly
// 0.1.
TFDecimal64& TFDecimal64::SetDoubleValue(const double& value) {
    m_value = binary64_to_bid64(value, BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

// Integers of more than sixteen digits are rounded: 12345678901234567 is held as
// 12345678901234570.
TFDecimal64& TFDecimal64::SetInt64Value(long long value) {
    m_value = bid64_from_int64(value, BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

TFDecimal64& TFDecimal64::SetUInt64Value(unsigned long long value) {
    m_value = bid64_from_uint64(value, BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

// At most ten digits always fit, so the library call takes neither rounding mode nor flags. The
// word is cleared by hand to keep old flags from appearing to belong to this call.
TFDecimal64& TFDecimal64::SetInt32Value(int value) {
    g_flags = 0;
    m_value = bid64_from_int32(value);
    return *this;
}

TFDecimal64& TFDecimal64::SetUInt32Value(unsigned int value) {
    g_flags = 0;
    m_value = bid64_from_uint32(value);
    return *this;
}

QString TFDecimal64::GetStringValue() const {
    char buffer[64] = {};
    bid64_to_string(buffer, m_value, clearedFlags());
    return QString::fromLatin1(buffer);
}

double TFDecimal64::GetDoubleValue(Status& status) const {
    double d = bid64_to_binary64(m_value, BID_ROUNDING_TO_NEAREST, clearedFlags());
    setStatus(status);
    return d;
}

// NaN, infinity and values outside the target's range raise the invalid flag, so check the status
// before using the number.
long long TFDecimal64::GetInt64Value(Status& status) const {
    long long v = bid64_to_int64_int(m_value, clearedFlags());
    setStatus(status);
    return v;
}

// -0.5 truncates to 0, but -1 and below fail; the amount code below takes GetWhole first to drop
// the sign.
unsigned long long TFDecimal64::GetUInt64Value(Status& status) const {
    unsigned long long v = bid64_to_uint64_int(m_value, clearedFlags());
    setStatus(status);
    return v;
}

int TFDecimal64::GetInt32Value(Status& status) const {
    int v = bid64_to_int32_int(m_value, clearedFlags());
    setStatus(status);
    return v;
}

unsigned int TFDecimal64::GetUInt32Value(Status& status) const {
    unsigned int v = bid64_to_uint32_int(m_value, clearedFlags());
    setStatus(status);
    return v;
}

TFDecimal64 TFDecimal64::operator+(const TFDecimal64& other) const {
    return fromRaw(bid64_add(m_value, other.m_value, BID_ROUNDING_TO_NEAREST, clearedFlags()));
}

TFDecimal64 TFDecimal64::operator-(const TFDecimal64& other) const {
    return fromRaw(bid64_sub(m_value, other.m_value, BID_ROUNDING_TO_NEAREST, clearedFlags()));
}

TFDecimal64 TFDecimal64::operator*(const TFDecimal64& other) const {
    return fromRaw(bid64_mul(m_value, other.m_value, BID_ROUNDING_TO_NEAREST, clearedFlags()));
}

TFDecimal64 TFDecimal64::operator/(const TFDecimal64& other) const {
    return fromRaw(bid64_div(m_value, other.m_value, BID_ROUNDING_TO_NEAREST, clearedFlags()));
}

TFDecimal64 TFDecimal64::operator%(const TFDecimal64& other) const {
    return fromRaw(bid64_rem(m_value, other.m_value, clearedFlags()));
}

TFDecimal64 TFDecimal64::FMA(const TFDecimal64& a, const TFDecimal64& b, const TFDecimal64& c) {
    return fromRaw(bid64_fma(a.m_value, b.m_value, c.m_value, BID_ROUNDING_TO_NEAREST, clearedFlags()));
}

// Flips the sign bit even for zero. The resulting -0 equals +0 in comparisons, yet IsNegative
// reports true for it, which the stored amounts rely on.
TFDecimal64 TFDecimal64::operator-() const {
    g_flags = 0;
    return fromRaw(bid64_negate(m_value));
}

TFDecimal64& TFDecimal64::Negate() {
    return *this = -*this;
}

TFDecimal64 TFDecimal64::Abs() const {
    g_flags = 0;
    return fromRaw(bid64_abs(m_value));
}

TFDecimal64& TFDecimal64::MakeAbs() {
    return *this = Abs();
}

TFDecimal64 TFDecimal64::ScaleB(int n) const {
    return fromRaw(bid64_scalbn(m_value, n, BID_ROUNDING_TO_NEAREST, clearedFlags()));
}

TFDecimal64& TFDecimal64::ScaleByPowerOf10(int n) {
    return *this = ScaleB(n);
}

namespace {

using RoundIntegral = BID_UINT64 (*)(BID_UINT64, _IDEC_flags*);

// Rounds to a multiple of 10^n: scaled to an integer, rounded by the rule, scaled back.
TFDecimal64 roundAt(const TFDecimal64& x, int n, RoundIntegral rule) {
    // With n = -2, 2.345 becomes 234.5; ties away from zero give 235 and then 2.35, ties to even
    // give 234 and then 2.34. For n = 0 both scalings are skipped.
    const BID_UINT64 scaled = n ? x.ScaleB(-n).GetInternalToUInt64() : x.GetInternalToUInt64();
    const TFDecimal64 rounded = fromRaw(rule(scaled, clearedFlags()));
    return n ? rounded.ScaleB(n) : rounded;
}

} // namespace

TFDecimal64& TFDecimal64::RoundToPlace(int n) {
    return *this = roundAt(*this, n, bid64_round_integral_nearest_away);
}

TFDecimal64& TFDecimal64::RoundHalfEven(int n) {
    return *this = roundAt(*this, n, bid64_round_integral_nearest_even);
}

TFDecimal64& TFDecimal64::RoundDown(int n) {
    return *this = roundAt(*this, n, bid64_round_integral_zero);
}

TFDecimal64 TFDecimal64::GetSignedWhole() const {
    return fromRaw(bid64_round_integral_zero(m_value, clearedFlags()));
}

TFDecimal64 TFDecimal64::GetWhole() const {
    return GetSignedWhole().Abs();
}

// Both terms have the same sign, so -2.75 gives -2.75 - (-2) = -0.75, and Abs makes it 0.75.
TFDecimal64 TFDecimal64::GetFraction() const {
    return (*this - GetSignedWhole()).Abs();
}

TFDecimal64& TFDecimal64::SetWhole(const TFDecimal64& whole) {
    bool negative = IsNegative();
    // GetFraction has no sign, so the sum is built from magnitudes and the old sign is put back:
    // -2.75 with whole 10 becomes -10.75. The sign of the argument is ignored.
    TFDecimal64 v = whole.Abs() + GetFraction();
    *this = negative ? -v : v;
    return *this;
}

TFDecimal64& TFDecimal64::SetFraction(const TFDecimal64& fraction) {
    bool negative = IsNegative();
    // A fraction of 1 or more carries into the whole part: 2.75 with fraction 1.5 becomes 3.5.
    TFDecimal64 v = GetWhole() + fraction.Abs();
    *this = negative ? -v : v;
    return *this;
}

// Compares numbers, not encodings: 2.5 equals 2.50 although their raw integers differ.
bool TFDecimal64::operator==(const TFDecimal64& other) const {
    return bid64_quiet_equal(m_value, other.m_value, clearedFlags()) != 0;
}

bool TFDecimal64::operator!=(const TFDecimal64& other) const {
    return bid64_quiet_not_equal(m_value, other.m_value, clearedFlags()) != 0;
}

bool TFDecimal64::operator<(const TFDecimal64& other) const {
    return bid64_quiet_less(m_value, other.m_value, clearedFlags()) != 0;
}

bool TFDecimal64::operator<=(const TFDecimal64& other) const {
    return bid64_quiet_less_equal(m_value, other.m_value, clearedFlags()) != 0;
}

bool TFDecimal64::operator>(const TFDecimal64& other) const {
    return bid64_quiet_greater(m_value, other.m_value, clearedFlags()) != 0;
}

bool TFDecimal64::operator>=(const TFDecimal64& other) const {
    return bid64_quiet_greater_equal(m_value, other.m_value, clearedFlags()) != 0;
}

// This test and the ones after it take no flag word, so LastFlags still describes the call before
// them.
bool TFDecimal64::IsNaN() const {
    return bid64_isNaN(m_value) != 0;
}
bool TFDecimal64::IsInfinite() const {
    return bid64_isInf(m_value) != 0;
}
bool TFDecimal64::IsZero() const {
    return bid64_isZero(m_value) != 0;
}
bool TFDecimal64::IsSubnormal() const {
    return bid64_isSubnormal(m_value) != 0;
}
bool TFDecimal64::IsSignaling() const {
    return bid64_isSignaling(m_value) != 0;
}
bool TFDecimal64::IsCanonical() const {
    return bid64_isCanonical(m_value) != 0;
}

// ---- Amounts of the other-platform files ----

TFDecimal64 TFWinBalType::GetValue() const {
    // The value starts at offset 1 of the packed record and is unaligned, so it is read from its
    // bytes rather than through a 64-bit pointer.
    TFDecimal64 d;
    d.SetInternallFromUInt64(qFromLittleEndian<quint64>(m_value));
    return d;
}

// Leaves the flag byte alone; a caller that fills an empty amount must also clear the empty bit.
void TFWinBalType::SetValue(const TFDecimal64& value) {
    qToLittleEndian<quint64>(value.GetInternalToUInt64(), m_value);
}

// Only relabels the amount; the decimal value is not rescaled.
void TFWinBalType::SetKind(BalKind kind) {
    if (kind == kBalQty)
        m_flags |= kQuantityBit;
    else
        m_flags &= uint8_t(~kQuantityBit);
}

void TFWinBalType::SetPercent(unsigned char percent) {
    if (percent)
        m_flags |= kPercentBit;
    else
        m_flags &= uint8_t(~kPercentBit);
}

// Replaces the value with +0, so a sign set earlier is lost; kind, percent and empty bits stay.
void TFWinBalType::SetError() {
    SetValue(TFDecimal64());
    m_flags |= kErrorBit;
}

// The test keeps a value that is already negative from flipping back. A zero becomes -0, which
// remembers the sign for parts set later.
void TFWinBalType::SetNegative() {
    if (!IsNegative())
        Negate();
}

uint64_t TFWinBalType::GetDollars() const {
    TFDecimal64::Status status;
    const uint64_t v = GetValue().GetWhole().GetUInt64Value(status);
    if (status.failed()) {
        ConsoleLog(QStringLiteral("Failed to convert dollars"));
        return 0;
    }
    return v;
}

uint64_t TFWinBalType::GetCents() const {
    TFDecimal64::Status status;
    // Cuts instead of rounding: 12.349 gives 0.349, then 34.9, then 34.
    const uint64_t v = (GetValue().GetFraction() * TFDecimal64(100)).GetWhole().GetUInt64Value(status);
    if (status.failed()) {
        ConsoleLog(QStringLiteral("Failed to convert cents"));
        return 0;
    }
    return v;
}

// The fraction counts hundred-thousandths: 12.5 gives 12 and 50000.
void TFWinBalType::GetQty(uint64_t* whole, uint64_t* fraction) const {
    TFDecimal64::Status status;
    const TFDecimal64 v = GetValue();
    *whole = v.GetWhole().GetUInt64Value(status);
    *fraction = (v.GetFraction() * TFDecimal64(100000)).GetWhole().GetUInt64Value(status);
}

// The parts are magnitudes; the caller must ask IsNegative for the sign.
void TFWinBalType::Decompose(uint64_t* whole, uint64_t* fraction, BalKind* kind) const {
    *kind = (m_flags & kQuantityBit) ? kBalQty : kBalDollar;
    if (*kind == kBalQty) {
        GetQty(whole, fraction);
    } else {
        *whole = GetDollars();
        *fraction = GetCents();
    }
}

// Keeps cents and sign: 5 written into -0.25 gives -5.25.
void TFWinBalType::SetDollars(uint64_t units) {
    ClearEmpty();
    TFDecimal64 v = GetValue();
    TFDecimal64 w;
    w.SetUInt64Value(units);
    SetValue(v.SetWhole(w));
}

void TFWinBalType::SetCents(uint64_t cents) {
    ClearEmpty();
    TFDecimal64 v = GetValue();
    TFDecimal64 c;
    c.SetUInt64Value(cents);
    SetValue(v.SetFraction(c / TFDecimal64(100)));
}

// The sign comes from the value being replaced, -0 included, so SetSign has to run before this.
void TFWinBalType::SetDollarsAndCents(uint64_t units, uint64_t cents) {
    ClearEmpty();
    const bool negative = IsNegative();
    TFDecimal64 w, c;
    w.SetUInt64Value(units);
    c.SetUInt64Value(cents);
    TFDecimal64 v = w + c / TFDecimal64(100);
    SetValue(negative ? -v : v);
}

void TFWinBalType::SetQty(uint64_t whole, uint64_t fraction) {
    ClearEmpty();
    // The quantity bit must go as well, since Decompose picks the units by it. For 12345678 and
    // 50000, the division by 1000 gives 50 cents, stored as 12345678.50.
    if (whole >= 10000000) {
        m_flags &= uint8_t(~(kQuantityBit | kEmptyBit));
        SetDollarsAndCents(whole, fraction / 1000);
        return;
    }
    const bool negative = IsNegative();
    TFDecimal64 w, f;
    w.SetUInt64Value(whole);
    f.SetUInt64Value(fraction);
    TFDecimal64 v = w + f / TFDecimal64(100000);
    SetValue(negative ? -v : v);
}

void TFWinBalType::Compose(uint64_t whole, uint64_t fraction, BalKind kind) {
    // Must precede SetQty, which may turn a large quantity into money; set afterwards, the
    // quantity bit would come back.
    SetKind(kind);
    if (kind == kBalQty)
        SetQty(whole, fraction);
    else
        SetDollarsAndCents(whole, fraction & 0xFF);
}

void TFWinBalType::Set(const BalType& a) {
    m_flags = 0;
    SetKind(a.GetKind());
    SetValue(TFDecimal64());
    // Decompose yields unsigned parts, so the sign is parked on the zero value here and Compose
    // picks it up.
    SetSign(a.GetSign());
    if (a.IsError())
        SetError();
    SetPercent(a.IsPercent());
    if (a.IsEmpty()) {
        SetValue(TFDecimal64());
        // Assigns the whole byte, dropping error and percent bits from an empty amount.
        m_flags = a.IsQty() ? (kEmptyBit | kQuantityBit) : kEmptyBit;
    }
    uint32_t whole = 0, fraction = 0;
    BalKind kind = kBalDollar;
    a.Decompose(&whole, &fraction, &kind);
    // The setters behind Compose clear the empty bit, so it is saved across the call.
    const uint8_t empty = m_flags & kEmptyBit;
    Compose(whole, fraction, kind);
    m_flags |= empty; // an empty amount is a zero value with the empty bit
}

BalType TFWinBalType::GetBalType() const {
    const BalKind kind = (m_flags & kQuantityBit) ? kBalQty : kBalDollar;
    BalType b;
    // An empty amount takes over its kind alone; sign, error and percent are not read.
    if (m_flags & kEmptyBit) {
        if (kind == kBalQty)
            b.SetEmptyQty();
        else
            b.SetEmptyDollar();
    } else {
        b.SetKind(kind);
        b.SetSign(IsNegative() ? 1 : 0);
        if (m_flags & kErrorBit)
            b.SetError();
        b.SetPercent(m_flags & kPercentBit);
    }
    uint64_t whole = 0, fraction = 0;
    BalKind k = kBalDollar;
    Decompose(&whole, &fraction, &k);
    // Parts beyond the amount's range are cut to their low 32 bits.
    b.Compose(uint32_t(whole), uint32_t(fraction), k);
    return b;
}
