/*
 * Wraps the Intel decimal library's bid64 calls in a value type, so that amounts are computed in
 * base ten with 16 significant digits. The arithmetic and conversion methods hand the stored
 * 64-bit word to one library call and store or wrap the raw result. They share one process-wide
 * flag word: it is cleared as a call starts, then read by setStatus or LastFlags, so a result's
 * flags must be read before the next operation. Place rounding and the whole/fraction methods are
 * built from the simpler operations here.
 */
#include "core/Decimal64.h"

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

// Written as the last argument of a library call, this resets the word before the library runs, as
// arguments are evaluated before the call.
_IDEC_flags* clearedFlags() {
    g_flags = 0;
    return &g_flags;
}

constexpr _IDEC_flags kFailureFlags =
    BID_INVALID_EXCEPTION | BID_ZERO_DIVIDE_EXCEPTION | BID_OVERFLOW_EXCEPTION | BID_UNDERFLOW_EXCEPTION;

// Must directly follow the conversion it reports on, because any operation in between would
// replace g_flags.
void setStatus(TFDecimal64::Status& status) {
    status.flag = (g_flags & kFailureFlags) ? 1 : 0;
}

TFDecimal64 fromRaw(BID_UINT64 raw) {
    TFDecimal64 d;
    d.SetInternallFromUInt64(raw);
    return d;
}

} // namespace

// Setters and operators return no Status, so this is the way to learn how one of them went.
unsigned int TFDecimal64::LastFlags() {
    return g_flags;
}

const TFDecimal64& TFDecimal64::Zero() {
    static const TFDecimal64 value("0");
    return value;
}

const TFDecimal64& TFDecimal64::GetMax() {
    static const TFDecimal64 value("9999999999999.99");
    return value;
}

const TFDecimal64& TFDecimal64::GetMin() {
    static const TFDecimal64 value("-9999999999999.99");
    return value;
}

// Null text reads as 0, while text that is no number becomes a NaN rather than an error return.
TFDecimal64& TFDecimal64::SetStringValue(const char* text) {
    // The library reads through a non-const pointer but does not write.
    m_value =
        bid64_from_string(const_cast<char*>(text ? text : "0"), BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

// The binary value is rounded to 16 digits, which drops the tail a double carries: 0.1 arrives as
// 0.1000000000000000.
TFDecimal64& TFDecimal64::SetDoubleValue(const double& value) {
    m_value = binary64_to_bid64(value, BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

// Integers of more than 16 digits don't fit the coefficient and are rounded to nearest.
TFDecimal64& TFDecimal64::SetInt64Value(long long value) {
    m_value = bid64_from_int64(value, BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

TFDecimal64& TFDecimal64::SetUInt64Value(unsigned long long value) {
    m_value = bid64_from_uint64(value, BID_ROUNDING_TO_NEAREST, clearedFlags());
    return *this;
}

// Ten digits always fit, so the library call takes neither rounding mode nor flags, and the word
// is cleared by hand to keep LastFlags current.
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

// The longest finite number needs a sign, 16 digits, "E", and a signed three-digit exponent, well
// within the 64 bytes.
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

// 2.9 gives 2 and -2.9 gives -2. A NaN or a value outside the target's range raises the invalid
// flag, so check status before using the number.
long long TFDecimal64::GetInt64Value(Status& status) const {
    long long v = bid64_to_int64_int(m_value, clearedFlags());
    setStatus(status);
    return v;
}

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

// -0.5 truncates to 0 and succeeds, but -1 is out of range and fails.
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

// Flips the sign bit, so zero becomes a negative zero for which IsNegative is true.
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

TFDecimal64& TFDecimal64::RoundToPlace(int n) {
    BID_UINT64 v = n ? ScaleB(-n).m_value : m_value;
    v = bid64_round_integral_nearest_away(v, clearedFlags());
    m_value = v;
    return n ? ScaleByPowerOf10(n) : *this;
}

// The same three steps, but a tie goes to the even neighbour: 2.345 at n = -2 becomes 234.5, then
// 234, then 2.34.
TFDecimal64& TFDecimal64::RoundHalfEven(int n) {
    BID_UINT64 v = n ? ScaleB(-n).m_value : m_value;
    m_value = bid64_round_integral_nearest_even(v, clearedFlags());
    return n ? ScaleByPowerOf10(n) : *this;
}

// Drops the digits below the place, so at n = -2 both 2.349 and -2.349 keep magnitude 2.34.
TFDecimal64& TFDecimal64::RoundDown(int n) {
    BID_UINT64 v = n ? ScaleB(-n).m_value : m_value;
    m_value = bid64_round_integral_zero(v, clearedFlags());
    return n ? ScaleByPowerOf10(n) : *this;
}

TFDecimal64 TFDecimal64::GetSignedWhole() const {
    return fromRaw(bid64_round_integral_zero(m_value, clearedFlags()));
}

TFDecimal64 TFDecimal64::GetWhole() const {
    return GetSignedWhole().Abs();
}

TFDecimal64 TFDecimal64::GetFraction() const {
    return (*this - GetSignedWhole()).Abs();
}

// The sign is taken first because the sum is built from magnitudes: -12.34 with whole 5 gives 5 +
// 0.34, then -5.34. The sign of the argument is ignored.
TFDecimal64& TFDecimal64::SetWhole(const TFDecimal64& whole) {
    bool negative = IsNegative();
    TFDecimal64 v = whole.Abs() + GetFraction();
    *this = negative ? -v : v;
    return *this;
}

// A fraction of 1 or more carries into the whole part: 12.34 with 1.5 gives 13.5.
TFDecimal64& TFDecimal64::SetFraction(const TFDecimal64& fraction) {
    bool negative = IsNegative();
    TFDecimal64 v = GetWhole() + fraction.Abs();
    *this = negative ? -v : v;
    return *this;
}

// Compares numeric values, not stored words, so 1.0 equals 1.00 although their raw integers
// differ.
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

// The classification tests from here on take no flag word and leave g_flags as the previous
// operation set it.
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
