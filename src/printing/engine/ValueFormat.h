#pragma once

// The printing engine's own formatting of printed values: amounts by the print manager's number
// conventions, dates by its date pattern, amounts in words for checks, lengths typed with units, and the
// small text operations of the report code. Texts are UTF-8. Amounts are whole units and a fraction in
// 1/100000; nothing here goes through floating point. Also the system's conventions for report and list
// printing.

#include "printing/engine/PrintRecords.h"

#include <QString>

#include <cstdint>
#include <string>

class QDate;

// The text shown for an amount that overflowed, and the spelled text of an amount too large to spell.
inline constexpr const char* kOverflowText = "*overflow*";
std::string SpellOverflowText(); // 55 stars

// An amount by the format and the print manager's conventions.
std::string Bal_To_St(const PR_VAL& value, const Fmt& format);
// As Bal_To_St; when a width (DIM) is given and the text is wider in the font, without thousands
// separators.
std::string FormatVal(const PR_VAL& value, int32_t width, const Fmt& format, uint16_t font);
// Width in DIM of a number's part from its decimal separator to its end: the larger of the format's
// pattern and the text's own.
int32_t DecimalTabPoint(uint16_t font, const Fmt& format, const std::string& text);

// A date by the conventions' pattern; the empty date gives "".
std::string FormatDate(PR_DATE date);
// The same for any calendar date (years past the packed range print whole).
std::string FormatDate(const QDate& date);
// Today's date on the user's calendar.
std::string FormatCurrDate();

// An amount in words: whole units and cents (0-99). A negative amount or one above 999,999,999 gives
// 55 stars, so the words never contradict the figures.
std::string Spell(bool negative, uint32_t whole, uint32_t cents, const std::string& currency,
                  const std::string& subCurrency);
// Spells the amount, abbreviates it while wider than the width (DIM) in the font, and fills what is left
// with stars; the result has at most size - 1 bytes.
std::string SpellValWithCurrency(int32_t size, const PR_VAL& value, int32_t width, uint16_t font,
                                 const std::string& currency, const std::string& subCurrency);
// Level 1 shortens the big-number words, level 2 writes number words as digits; false for other levels.
bool AbbreviateSpelling(std::string& text, int level);

// A length typed with a unit, in DIM; false for a negative length, an unknown unit or one too large.
bool dimf_parse(const std::string& text, int32_t* length);
// The name of a unit size; "" for a size that is no unit.
const char* dimf2_UnitName(int32_t unitSize);

// Leading spaces removed, trailing spaces cut.
std::string Trim(const std::string& text);
std::string Trim(std::string&& text); // the same, in the text's own storage
// Shortens the text to the width (DIM) in the font with "..." at its end; length is the text's length.
void ElliptifyString(std::string& text, int32_t length, int32_t width, uint16_t font);
void StripThousandSep(std::string& text);
// Appends the currency symbol; answers its length.
int32_t AddCurrency(std::string& out);
bool IsNegativeNumberString(const std::string& text);
bool IsNumberString(const std::string& text);
bool IsNumberNSString(const QString& text);
QString StringWithoutSpaces(const QString& text);
// Replaces every occurrence of the pattern by the replacement.
void subst(std::string& text, const std::string& pattern, const std::string& replacement);

// The conventions of report and list printing: the system's separators and currency symbol, leading zero,
// 2 decimals, negative style 2, the date pattern by the system's month-first setting.
void PrintFillIntlInfo(PR_INTNL_FMT_TYPE* formats);
