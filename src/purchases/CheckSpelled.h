#pragma once

// The amount of a check written out in words, as the check form shows it and a printed check carries it:
// the dollars in groups of three digits with the words of string list 3250, the cents as a fraction of 100
// (string list 3300), and a fill string after it up to the width of the line.

#include "core/values/BalType.h"

#include <QString>

#include <array>
#include <cstdint>

class TEditType;

// The longest spelled line: the text is at most 73 characters and the fill adds at most 50.
inline constexpr int kCheckSpelledMaxChars = 123;

// The texts the amount is made of: the 34 words of list 3250 (index 0 unused), and of list 3300 the
// connector before the cents, the text between the cents and "100", and the fill string.
struct CheckWords {
    std::array<QString, 35> words;
    QString connector;
    QString over;
    QString fill;
    static const CheckWords& fromResources();
};

// One group of three digits (0 to 999) in words, or with digits in place of the number words; with short
// forms the hundred word is the short one. Empty for 0.
QString GetNumString(int n, bool shortForms, bool digits,
                     const CheckWords& words = CheckWords::fromResources());
// A check amount in words, filled and with its first letter in upper case; empty for 0.00 (and for an
// amount that is not money).
QString CheckSpelledAmount(BalType amount, const CheckWords& words = CheckWords::fromResources());
// Whether the view is written on the check form with its amount in words: checks, bill-payment checks,
// paychecks and liability checks.
bool CheckViewIsSpelled(int16_t view);
// The buffer's check amount (its source amount negated) in words; empty for the other views.
QString CheckSpelledText(const TEditType& edit);
