/*
 * Sorts a typed taxpayer number into a code from `TaxIdCode`, and builds warnings and standard
 * forms on that code. `einCode` and `ssnCode` are pure functions of the text, so `Validate` and
 * `m_Verify` cannot disagree about a number. `m_Format` does not repeat the whole check: it needs
 * only nine digits, so callers verify first. The combined type runs both checks on the same
 * string, with the employer number taking precedence.
 */
#include "core/values/TaxId.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"

namespace {

constexpr int kWarnEinFormat = 370;
constexpr int kWarnEinPrefix = 371;
constexpr int kWarnSsnFormat = 386;
constexpr int kWarnSsnRepeated = 387;
constexpr int kWarnSsnZeroArea = 388;

// First two digits that no employer identification number carries.
constexpr const char* kBadEinPrefixes[] = {"00", "07", "08", "09", "10", "17", "18", "19", "20",
                                           "26", "27", "28", "29", "30", "40", "49", "50", "60",
                                           "69", "70", "78", "79", "80", "89", "90"};

// Only ASCII digits count; `QChar::isDigit` would also accept digits of other scripts, which the
// prefix comparisons could not match.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The digits among the first `window` characters, at most `maxDigits` of them.
QString collectDigits(const QString& text, qsizetype window, qsizetype maxDigits,
                      qsizetype* endPos = nullptr) {
    QString digits;
    qsizetype i = 0;
    for (; i < text.size() && i < window && digits.size() < maxDigits; ++i) {
        if (isDigit(text[i]))
            digits += text[i];
    }
    // The position after the last character examined; it equals the text's size only when nothing
    // was left over.
    if (endPos)
        *endPos = i;
    return digits;
}

bool hasBadEinPrefix(const QString& digits) {
    for (const char* prefix : kBadEinPrefixes) {
        if (digits.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

int einCode(const QString& number, bool appliedFor) {
    if (number.isEmpty() || appliedFor)
        return kTaxIdValid;
    if (number.size() < 9)
        return kTaxIdTooShort;
    // Ten characters hold nine digits and one separator. "1234567890" gives ten digits and fails,
    // which a limit of nine would hide; "123-45-6789" gives only eight within the window and fails
    // too.
    QString digits = collectDigits(number, 10, 10);
    if (digits.size() != 9)
        return kTaxIdNotEnoughDigits;
    if (hasBadEinPrefix(digits))
        return kTaxIdBadDigits;
    return kTaxIdValid;
}

int ssnCode(const QString& number) {
    if (number.isEmpty())
        return kTaxIdValid;
    if (number.size() < 9)
        return kTaxIdTooShort;
    qsizetype end = 0;
    QString digits = collectDigits(number, 15, 9, &end);
    // Scanning stops right after the ninth digit, so `end` exposes trailing text: "123-45-6789"
    // ends at 11, its full size, while "123-45-67890" also stops at 11 but has 12 characters.
    if (digits.size() != 9 || end != number.size())
        return kTaxIdNotEnoughDigits;
    if (digits == QLatin1String("111111111") || digits == QLatin1String("333333333"))
        return kTaxIdAllOnesOrThrees;
    if (digits.startsWith(QLatin1String("000")))
        return kTaxIdBadFirstThreeDigits;
    return kTaxIdValid;
}

int ssnWarning(int code) {
    switch (code) {
    case kTaxIdAllOnesOrThrees:
        return kWarnSsnRepeated;
    case kTaxIdBadFirstThreeDigits:
        return kWarnSsnZeroArea;
    default:
        return kWarnSsnFormat;
    }
}

} // namespace

QString FederalIDType::AppliedForText() {
    return GetIndNSString(2950, 2).left(20);
}

namespace {

bool isAppliedFor(const QString& text) {
    // The letter test comes first so that ordinary numbers never cost a resource lookup.
    if (text.isEmpty() || !text[0].isLetter())
        return false;
    QString applied = FederalIDType::AppliedForText();
    QString firstWord = applied.section(u' ', 0, 0);
    return text.compare(applied, Qt::CaseInsensitive) == 0 ||
           (!firstWord.isEmpty() && text.compare(firstWord, Qt::CaseInsensitive) == 0);
}

} // namespace

bool FederalIDType::m_HasAppliedFor(bool replace) {
    bool match = isAppliedFor(number());
    if (match && replace)
        setNumber(AppliedForText());
    return match;
}

bool FederalIDType::m_Verify(bool quiet) {
    int code = einCode(number(), isAppliedFor(number()));
    if (code == kTaxIdValid)
        return true;
    if (!quiet)
        TFWarnMsg(code == kTaxIdBadDigits ? kWarnEinPrefix : kWarnEinFormat);
    return false;
}

int FederalIDType::Validate() const {
    return einCode(number(), isAppliedFor(number()));
}

bool FederalIDType::m_Format() {
    if (number().isEmpty())
        return false;
    // This has to precede the digit count, because the "applied for" text has too few digits and
    // would be left as typed.
    if (m_HasAppliedFor(true))
        return true;
    QString digits = collectDigits(number(), number().size(), 9);
    if (digits.size() < 9)
        return false; // callers verify first; too few digits leave the text as typed
    setNumber(digits.left(2) + u'-' + digits.mid(2));
    return true;
}

bool SSNType::m_Verify(bool quiet) {
    int code = ssnCode(number());
    if (code == kTaxIdValid)
        return true;
    if (!quiet)
        TFWarnMsg(ssnWarning(code));
    return false;
}

int SSNType::Validate() const {
    return ssnCode(number());
}

bool SSNType::m_Format() {
    if (number().isEmpty())
        return false;
    QString d = collectDigits(number(), number().size(), 9);
    if (d.size() < 9)
        return false;
    setNumber(d.left(3) + u'-' + d.mid(3, 2) + u'-' + d.mid(5));
    return true;
}

bool FederalIDOrSSNType::m_Verify(bool quiet) {
    // Both checks run quietly, since failing one kind is no error while the other may still pass.
    if (FederalIDType::m_Verify(true) || SSNType::m_Verify(true))
        return true;
    // Repeating the employer check aloud shows one warning, even though both checks failed.
    if (!quiet)
        FederalIDType::m_Verify(false);
    return false;
}

bool FederalIDOrSSNType::m_Format() {
    // The order decides bare digits: "123456789" passes as an employer number and becomes
    // "12-3456789", while "201234567" has a refused prefix and becomes "201-23-4567".
    if (FederalIDType::m_Verify(true))
        return FederalIDType::m_Format();
    if (SSNType::m_Verify(true))
        return SSNType::m_Format();
    return false;
}

int FederalIDOrSSNType::Validate() const {
    // When both kinds fail, the caller gets the social security code and the employer code is
    // dropped.
    int code = FederalIDType::Validate();
    return code == kTaxIdValid ? kTaxIdValid : SSNType::Validate();
}
