#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <QString>

#include "core/values/BalType.h"

class QFont;

// Amount format flags: the format word of an edit field, steering entry, conversion and display.
enum AmountFormatFlags : uint32_t {
    kAmtWholeUnits = 0x00001,     // display: whole units, rounded half up
    kAmtTrailingMinus = 0x00002,  // display: a negative amount ends with "-"
    kAmtNegate = 0x00004,         // display: negated first
    kAmtAbsolute = 0x00008,       // display: no sign
    kAmtPercentAllowed = 0x00010, // entry: a trailing "%" is accepted; five decimals
    kAmtFiveDecimals = 0x00020,   // entry: five decimals
    kAmtParens = 0x00040,         // display: a negative amount in parentheses
    kAmtThousands = 0x00080,      // display: in thousands with one decimal
    kAmtPercent = 0x00100,        // entry: always a percentage; five decimals
    kAmtOneDecimal = 0x00200,     // display: one decimal
    kAmtMinTwoDecimals = 0x00400, // display: a quantity shows at least two decimals
    kAmtQuantity = 0x00800,       // entry: quantity field
    kAmtNegativeAsZero = 0x01000, // display: a negative amount shows as zero
    kAmtCurrency = 0x02000,       // display: the currency symbol precedes the digits
    kAmtNoAutoDecimal = 0x04000,  // entry: no automatic decimal point
    kAmtNoGrouping = 0x10000,     // display: no thousands separators
    kAmtNegativeTime = 0x20000,   // entry: a leading "-" in hours makes the time negative
    kAmtTime = 0x40000, // hours: entry as hours and minutes, decimals or a range; display in the time format
    kAmtAutoDecimalQty = 0x80000, // entry: the automatic decimal point applies to quantities too
};

// Warning numbers of typed amounts (message group 2000).
enum AmountWarning : long {
    kWarnTwoDecimalSeparators = 134,
    kWarnTooManyDecimalsFive = 135,
    kWarnTooManyDecimalsMoney = 136,
    kWarnMisplacedSign = 137,
    kWarnBadCharacter = 138,
    kWarnAmountTooLarge = 139,
    kWarnPercentNotAllowed = 140,
    kWarnTimeSeparators = 415,
    kWarnDecimalHoursDigits = 416,
    kWarnBadTime = 418,
    kWarnEmptyTime = 419,
    kWarnTimeRange = 420,
    kWarnHoursDigits = 469,
    kWarnMinuteDigits = 470,
};

// Checks typed amount text and rewrites it into the form the conversions read (spaces and thousands
// separators removed, a trailing sign moved to the front, the automatic decimal point inserted, hours
// written as a decimal number). True when acceptable. warn shows the warning; error (may be null)
// receives the warning number on failure.
bool LegalAmount(std::string& text, uint32_t flags, bool warn, long* error);
bool LegalAmount(QString& text, uint32_t flags, bool warn, long* error);
// The same on a NUL-terminated buffer of `size` bytes; the rewritten text is cut to fit.
bool LegalAmount(char* text, size_t size, uint32_t flags, bool warn, long* error);

// Amount from normalised text: a trailing "%" makes a percent quantity, more than two decimals a
// quantity, otherwise money. Empty text gives zero money.
BalType String2Bal(const char* text);
BalType NSString2Bal(const QString& text);
// Quantity from normalised text; time applies the time rounding of the preferences.
BalType String2Qnty(const char* text, bool time);
BalType NSString2Qnty(const QString& text, bool time);
// The number in the text in the user's separators (0 when there is none).
double String2Double(const char* text);

// Display text of an amount. buffer holds at least 32 bytes; answers buffer.
char* Money2Str(char* buffer, BalType amount, uint32_t flags);
QString Money2NSString(BalType amount, uint32_t flags);
// The same with the decimal point forced to "." and the given thousands separator, for stored text.
std::string Money2StrWith(BalType amount, uint32_t flags, char decimal, const std::string& thousands);

// Width in points of the text in the font, with room for a trailing minus. Needs a GUI application.
int MoneyWidth(const char* text, const QFont& font);
