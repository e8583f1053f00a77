#pragma once

#include <cstdint>

#include <functional>

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/values/BalDecimal.h"
#include "core/values/BalType.h"

// An amount as a value object for the window layer and the store: immutable, with arithmetic and
// predicates. Copied by value; the shared instances are references to objects that live for the process.
class TFBalType {
public:
    TFBalType() = default; // zero money
    explicit TFBalType(const BalType& bal) : m_bal(bal) {}
    // A copy of the other's amount; none gives zero money.
    explicit TFBalType(const TFBalType* other) : m_bal(other ? other->m_bal : BalType()) {}
    // Positive money of those units and cents, stored as given (not normalised).
    TFBalType(uint32_t dollars, uint8_t cents) : m_bal(BalType(dollars, cents, kBalDollar, true, false)) {}

    static TFBalType tfbalTypeWithBalType(const BalType& bal) { return TFBalType(bal); }
    static TFBalType tfbalTypeWithTFBalType(const TFBalType* other) { return TFBalType(other); }
    static TFBalType tfbalTypeWithDollars(uint32_t dollars, uint8_t cents) {
        return TFBalType(dollars, cents);
    }

    // Shared objects, made once: the default value (zero money), zero money, zero quantity, empty money.
    static const TFBalType& tfbalType();
    static const TFBalType& zeroDollar();
    static const TFBalType& zeroQuantity();
    static const TFBalType& emptyDollar();

    BalType bal() const { return m_bal; }

    // Results are plain amounts whatever the receiver's class.
    TFBalType plus(const TFBalType& other) const { return plusBalType(other.m_bal); }
    TFBalType minus(const TFBalType& other) const { return minusBalType(other.m_bal); }
    TFBalType times(const TFBalType& other) const { return timesBalType(other.m_bal); }
    TFBalType plusBalType(const BalType& b) const { return TFBalType(BalAdd(m_bal, b)); }
    TFBalType minusBalType(const BalType& b) const { return TFBalType(BalSubtract(m_bal, b)); }
    TFBalType timesBalType(const BalType& b) const { return TFBalType(BalMultiply(m_bal, b)); }
    TFBalType negate() const { return TFBalType(BalNegate(m_bal)); }

    // Amount equality: empty equals zero, money and quantities compare by value.
    bool isEqual(const TFBalType& other) const { return m_bal == other.m_bal; }
    bool isEqualTo(const TFBalType& other) const { return isEqual(other); }
    friend bool operator==(const TFBalType& a, const TFBalType& b) { return a.isEqual(b); }

    uint32_t pennies() const { return m_bal.AsPennies(); }
    BalKind kind() const { return m_bal.GetKind(); }
    bool isQuantity() const { return m_bal.IsQty(); }
    bool isPercent() const { return m_bal.IsPercent(); }
    bool isPositive() const { return m_bal.IsPositive(); }
    bool isNegative() const { return m_bal.IsNegative(); }
    bool isEmpty() const { return m_bal.IsEmpty(); }
    bool isZero() const { return IsZero(m_bal); } // empty and error amounts are zero
    bool isNonZero() const { return IsNonZero(m_bal); }
    // Equal to zero money: true for every zero or empty amount, false for an error amount.
    bool isZeroDollar() const { return m_bal == BalType(); }

protected:
    void _setBal(const BalType& bal) { m_bal = bal; }

private:
    BalType m_bal;
};

class TFMutableBalType : public TFBalType {
public:
    TFMutableBalType() = default;
    explicit TFMutableBalType(const BalType& bal) : TFBalType(bal) {}
    explicit TFMutableBalType(const TFBalType* other) : TFBalType(other) {}
    TFMutableBalType(uint32_t dollars, uint8_t cents) : TFBalType(dollars, cents) {}

    static TFMutableBalType tfMutableBalType() { return TFMutableBalType(); }
    static TFMutableBalType tfMutableBalTypeWithBalType(const BalType& bal) { return TFMutableBalType(bal); }
    static TFMutableBalType tfMutableBalTypeWithTFBalType(const TFBalType* other) {
        return TFMutableBalType(other);
    }
    static TFMutableBalType tfMutableBalTypeWithDollars(uint32_t dollars, uint8_t cents) {
        return TFMutableBalType(dollars, cents);
    }

    void setBal(const BalType& bal) { _setBal(bal); }
    TFMutableBalType negate() const { return TFMutableBalType(BalNegate(bal())); }
};

// An amount bound to an edit field: its format flags and field type decide how text is read and shown.
class TFFormattedBalType : public TFMutableBalType {
public:
    TFFormattedBalType() = default;
    TFFormattedBalType(const BalType& bal, int32_t formatting, int32_t fieldType)
        : TFMutableBalType(bal), m_formatting(formatting), m_fieldType(fieldType) {}
    static TFFormattedBalType tfBalTypeWithBalType(const BalType& bal, int32_t formatting,
                                                   int32_t fieldType) {
        return TFFormattedBalType(bal, formatting, fieldType);
    }

    int32_t formatting() const { return m_formatting; }
    void setFormatting(int32_t formatting) { m_formatting = formatting; }
    int32_t fieldType() const { return m_fieldType; }
    void setFieldType(int32_t fieldType) { m_fieldType = fieldType; }

    QString stringValue() const;
    QString description() const { return stringValue(); }
    // Reads typed text into the amount; refused text leaves it unchanged, and an empty text empties it
    // only in the field types that may be empty.
    void setStringValue(const QString& text);
    // Checks a new text and rewrites it into the form setStringValue reads; on refusal error receives the
    // warning text. A null text becomes the empty text.
    bool validateStringValue(QString* text, QString* error) const;
    // The keys whose change changes the value of a key: "stringValue" follows the amount and both settings.
    static QStringList keyPathsForValuesAffectingValueForKey(const QString& key);

private:
    int32_t m_formatting = 0;
    int32_t m_fieldType = 0;
};

// Normalises the amount inside the object (replacing it by a new one when that changes anything); true when
// the amount was already normal.
bool ValidateTFBalTypeAmount(TFBalType* object);

// ---- Decimal numbers ----

// Rounding of decimal arithmetic to a number of decimal places.
enum class DecimalRounding : int { Plain = 0, Down = 1, Up = 2, Bankers = 3 };
enum class DecimalError { LossOfPrecision, Underflow, Overflow, DivideByZero };

// How decimal arithmetic rounds and what it does on an error.
class DecimalBehavior {
public:
    virtual ~DecimalBehavior() = default;
    virtual int16_t scale() const = 0;
    virtual DecimalRounding roundingMode() const = 0;
    // The result of an operation that met the error (loss of precision is reported only when the behaviour
    // asks for exactness); may throw.
    virtual DecimalNumber exceptionDuringOperation(DecimalError error, const DecimalNumber& left,
                                                   const DecimalNumber& right,
                                                   const DecimalNumber& result) const = 0;
};

// The program's default: plain rounding at five places; inexact results, overflow, underflow and division by
// zero raise a TFException.
class DefaultDecimalBehavior : public DecimalBehavior {
public:
    static const DefaultDecimalBehavior& shared();
    int16_t scale() const override { return 5; }
    DecimalRounding roundingMode() const override { return DecimalRounding::Plain; }
    DecimalNumber exceptionDuringOperation(DecimalError error, const DecimalNumber& left,
                                           const DecimalNumber& right,
                                           const DecimalNumber& result) const override;
};

// Two decimals, banker's rounding, and zero for every error instead of raising (the dashboard's graphs).
class TFDecimalBehavior : public DecimalBehavior {
public:
    static const TFDecimalBehavior& shared();
    int16_t scale() const override { return 2; }
    DecimalRounding roundingMode() const override { return DecimalRounding::Bankers; }
    DecimalNumber exceptionDuringOperation(DecimalError error, const DecimalNumber& left,
                                           const DecimalNumber& right,
                                           const DecimalNumber& result) const override;
};

DecimalNumber DecimalAdd(const DecimalNumber& a, const DecimalNumber& b,
                         const DecimalBehavior& behavior = DefaultDecimalBehavior::shared());
DecimalNumber DecimalSubtract(const DecimalNumber& a, const DecimalNumber& b,
                              const DecimalBehavior& behavior = DefaultDecimalBehavior::shared());
DecimalNumber DecimalMultiply(const DecimalNumber& a, const DecimalNumber& b,
                              const DecimalBehavior& behavior = DefaultDecimalBehavior::shared());
DecimalNumber DecimalDivide(const DecimalNumber& a, const DecimalNumber& b,
                            const DecimalBehavior& behavior = DefaultDecimalBehavior::shared());
// -1, 0 or 1; a NaN compares below every number and equal to NaN.
int DecimalCompare(const DecimalNumber& a, const DecimalNumber& b);

// Reads the leading decimal number of a text, independent of the locale: optional sign, digits, optional "."
// and digits, optional exponent. NaN when there is none; used (may be null) receives the characters read.
DecimalNumber DecimalNumberFromString(const QString& text, qsizetype* used = nullptr);

// Extensions of decimal numbers (the framework's decimal class).
namespace DecimalExt {
DecimalNumber negativeOne();
// The empty text gives zero; otherwise the text without its last character (the kind suffix of stored
// amount text) read as a decimal number.
DecimalNumber cdStringToDecimalNumber(const QString& text);
// The stored form of a quantity: the number followed by "#".
QString qtyString(const DecimalNumber& n);
DecimalNumber flipSign(const DecimalNumber& n);
DecimalNumber copySignFromNumber(const DecimalNumber& n, const DecimalNumber& other);
bool isNAN(const DecimalNumber& n);
DecimalNumber abs(const DecimalNumber& n);
bool isGreaterThanZero(const DecimalNumber& n);
bool isLessThanOrEqualToZero(const DecimalNumber& n);
bool isZero(const DecimalNumber& n);
bool isNegative(const DecimalNumber& n);
bool isPositive(const DecimalNumber& n);
// NaN on either side counts as zero.
DecimalNumber endingBalanceDecimalNumberByAdding(const DecimalNumber& n, const DecimalNumber& other);
DecimalNumber endingBalanceDecimalNumberBySubtracting(const DecimalNumber& n, const DecimalNumber& other);
} // namespace DecimalExt

// Extensions of plain numbers (the framework's number class), as doubles.
namespace NumberExt {
// Money of the number, cents rounded half up; NaN gives the shared empty money.
TFBalType tfbaltype(double number);
TFBalType tfbaltype(const DecimalNumber& number);
// units + cents / 100, negative when the amount is; the amount is read as money.
double numberWithBalType(const BalType* bal);
// The empty text gives the integer 0; otherwise the number of the text without its last character.
QVariant numberWithCDString(const QString& text);
} // namespace NumberExt

// A number formatter of edit fields that refuses keystrokes which would leave text it cannot read.
class PartialNumberFormatter {
public:
    PartialNumberFormatter() = default;

    const QLocale& locale() const { return m_locale; }
    void setLocale(const QLocale& locale) { m_locale = locale; }

    // Reads a number in the formatter's locale.
    bool getObjectValue(double* value, const QString& text, QString* error) const;
    // Empty text and text the formatter reads are valid; anything else beeps and is refused.
    bool isPartialStringValid(const QString& partial, QString* newString, QString* error) const;

    // What sounds the beep (the interface installs the system's); empty: silence.
    static void SetBeeper(std::function<void()> beeper);

private:
    QLocale m_locale;
};
