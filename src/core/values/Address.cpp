#include "core/values/Address.h"

#include "core/base/CString.h"

#include <cstring>
#include <string>

namespace {

// ASCII classes: the scan works on UTF-8 bytes, and no byte of a multi-byte character is a digit,
// letter, blank or dash.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isSep(char c) {
    return c == ' ' || c == '-';
}

enum { kFoundZip = 90, kFoundCanada = 91, kFoundUK = 92 };

// One step of the right-to-left scan. Returns the next state; `first` is set when a code is complete.
int step(int state, char c, int pos, int* last, int* first) {
    const bool digit = isDigit(c), letter = isLetter(c), sep = isSep(c);
    switch (state) {
    case 0:
        if (digit || letter)
            *last = pos;
        return digit ? 1 : letter ? 15 : 0;
    case 1:
        return digit ? 2 : letter ? 10 : 0;
    case 2:
        return digit ? 3 : 0;
    case 3:
        return digit ? 4 : 0;
    case 4:
        if (digit) {
            *first = pos;
            return kFoundZip;
        }
        return sep ? 5 : 0;
    case 5:
    case 6:
    case 7:
    case 8:
        return digit ? state + 1 : 0;
    case 9:
        if (digit) {
            *first = pos;
            return kFoundZip;
        }
        return 0;
    case 10:
        return digit ? 11 : 0;
    case 11:
        return sep ? 12 : letter ? 13 : 0;
    case 12:
        return letter ? 13 : 0;
    case 13:
        return digit ? 14 : 0;
    case 14:
        if (letter) {
            *first = pos;
            return kFoundCanada;
        }
        return 0;
    case 15:
        return letter ? 16 : 0;
    case 16:
        return digit ? 17 : 0;
    case 17:
        return sep ? 18 : digit ? 19 : 0;
    case 18:
        return digit ? 19 : 0;
    case 19:
        return digit ? 20 : letter ? 21 : 0;
    case 20:
        return letter ? 21 : 0;
    case 21:
        if (letter) {
            *first = pos;
            return kFoundUK;
        }
        return 0;
    default:
        return 0;
    }
}

// The second half of a Canadian or United Kingdom code starting at `at`: the separator as typed (one blank
// when normalising, inserted when there is none) and the three characters after it.
void appendSecondHalf(std::string& out, const std::string& s, size_t at, bool normalise) {
    if (at < s.size() && isSep(s[at])) {
        out += normalise ? ' ' : s[at];
        ++at;
    } else if (normalise) {
        out += ' ';
    }
    out += s.substr(at, 3);
}

std::string codeText(int kind, const std::string& s, int first, int last, bool normalise) {
    const size_t f = size_t(first);
    std::string out;
    switch (kind) {
    case kFoundZip:
        return s.substr(f, size_t(last - first + 1));
    case kFoundCanada:
        out = s.substr(f, 3);
        appendSecondHalf(out, s, f + 3, normalise);
        return out;
    default: {
        // Two letters and one or two district digits, an optional separator, then digit, letter, letter.
        const size_t inward = size_t(last) - 2;
        size_t outEnd = inward; // one past the district
        if (outEnd > f && isSep(s[outEnd - 1]))
            --outEnd;
        out = s.substr(f, outEnd - f);
        appendSecondHalf(out, s, outEnd, normalise);
        return out;
    }
    }
}

} // namespace

bool ExtractZipCode(std::span<const QString> lines, ZipCodeInfo* result, bool normalise) {
    *result = ZipCodeInfo{};
    for (int index = int(lines.size()) - 1; index >= 0; --index) {
        const std::string s = lines[size_t(index)].toStdString();
        int state = 0, last = 0, first = 0;
        bool found = false;
        for (int pos = int(s.size()) - 1; pos >= 0; --pos) {
            const char c = s[size_t(pos)];
            if (state >= kFoundZip) {
                // A complete pattern must not run on: a further digit (ZIP) or letter (the others). The
                // character that ends the attempt is not read again.
                if (state == kFoundZip ? isDigit(c) : isLetter(c)) {
                    state = 0;
                    continue;
                }
                found = true;
                break;
            }
            if (c == ',')
                return false;
            state = step(state, c, pos, &last, &first);
        }
        if (state >= kFoundZip)
            found = true;
        if (found) {
            const std::string code = codeText(state, s, first, last, normalise);
            result->kind = state == kFoundZip ? kZipUS : state == kFoundCanada ? kZipCanada : kZipUK;
            result->line = int16_t(index);
            NCstrcpy_UNSAFE(result->code, sizeof result->code, code.c_str());
            return true;
        }
    }
    return false;
}

QString AddressAsString(std::span<const QString> lines) {
    QString text;
    for (const QString& line : lines) {
        if (!line.isEmpty())
            text += line + u'\n';
    }
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

bool AddressIsEmpty(std::span<const QString> lines) {
    for (const QString& line : lines) {
        if (!line.isEmpty())
            return false;
    }
    return true;
}

bool IsPureAlpha(const char* text) {
    for (; text && *text; ++text) {
        if (isDigit(*text))
            return false;
    }
    return true;
}
