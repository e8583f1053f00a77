/*
 * Copies, compares, edits and formats NUL-terminated byte strings in the caller's buffers; only
 * CatStrings hands out a new block. Bounded copies and appends go through boundedCopy, which cuts
 * and terminates, and null arguments are either read as empty or turned away before use. Byte
 * comparisons fold case with lowerChar, while the localised ones convert to QString and share one
 * cached collator. That collator and the position kept by NCstrtok are static state without a
 * lock, so calls that use them must not overlap between threads.
 */
#include "core/base/CString.h"

#include "core/base/StringExt.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <strings.h>

namespace {
const char* orEmpty(const char* s) {
    return s ? s : "";
}

// Reduces any comparison result to -1, 0 or 1: -7 gives 0 - 1 = -1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

// Copies at most dstSize - 1 bytes of src and a NUL; answers the bytes copied.
std::size_t boundedCopy(char* dst, std::size_t dstSize, const char* src, std::size_t srcLen) {
    // With a size of 0, dstSize - 1 would wrap to a huge bound, and there is no byte for the NUL
    // either.
    if (!dstSize)
        return 0;
    const std::size_t n = std::min(srcLen, dstSize - 1);
    // memmove allows src and dst to overlap, as when a text is copied within its own buffer.
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return n;
}

char lowerChar(char c) {
    // tolower is defined only for EOF and unsigned char values, so a negative char has to be
    // converted first.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
} // namespace

// ---- Null-tolerant wrappers ---------------------------------------------------------------------------

std::size_t NCstrlen(const char* s) {
    return s ? std::strlen(s) : 0;
}

char* NCstrcpy_UNSAFE(char* dst, std::size_t dstSize, const char* src) {
    if (dst && src)
        boundedCopy(dst, dstSize, src, std::strlen(src));
    return dst;
}

char* NCstrcat_UNSAFE(char* dst, std::size_t dstSize, const char* src) {
    if (dst && src) {
        // strnlen stops at the buffer's end: a dst without a NUL gives used == dstSize and nothing
        // is appended. With "abc" in 8 bytes, used is 3 and at most 4 more bytes and a NUL fit.
        const std::size_t used = strnlen(dst, dstSize);
        if (used < dstSize)
            boundedCopy(dst + used, dstSize - used, src, std::strlen(src));
    }
    return dst;
}

char* NCstrncpy(char* dst, const char* src, std::size_t n) {
    if (dst && src)
        std::strncpy(dst, src, n);
    return dst;
}

char* NCstrncat(char* dst, std::size_t dstSize, const char* src, std::size_t n) {
    if (dst && src) {
        const std::size_t used = strnlen(dst, dstSize);
        // src is read for at most n bytes, so it needs no NUL when it has n or more.
        if (used < dstSize)
            boundedCopy(dst + used, dstSize - used, src, strnlen(src, n));
    }
    return dst;
}

std::size_t NCstrlcpy(char* dst, const char* src, std::size_t dstSize) {
    if (!src)
        return dst ? strnlen(dst, dstSize) : 0;
    // The full source length is answered even when the copy is cut: "abcdef" into 4 bytes stores
    // "abc" and answers 6. A null dst just measures src.
    const std::size_t srcLen = std::strlen(src);
    if (dst)
        boundedCopy(dst, dstSize, src, srcLen);
    return srcLen;
}

std::size_t NCstrlcat(char* dst, const char* src, std::size_t dstSize) {
    const std::size_t used = dst ? strnlen(dst, dstSize) : 0;
    if (!src)
        return used;
    const std::size_t srcLen = std::strlen(src);
    if (dst && used < dstSize)
        boundedCopy(dst + used, dstSize - used, src, srcLen);
    // If dst holds no NUL, used equals dstSize, so the sum still tells the caller that the text
    // did not fit.
    return used + srcLen;
}

int NCstrcmp(const char* a, const char* b) {
    return std::strcmp(orEmpty(a), orEmpty(b));
}

int NCstrncmp(const char* a, const char* b, std::size_t n) {
    return std::strncmp(orEmpty(a), orEmpty(b), n);
}

int NCstrncasecmp(const char* a, const char* b, std::size_t n) {
    return ::strncasecmp(orEmpty(a), orEmpty(b), n);
}

const char* NCstrchr(const char* s, int c) {
    return s ? std::strchr(s, c) : nullptr;
}

const char* NCstrrchr(const char* s, int c) {
    return s ? std::strrchr(s, c) : nullptr;
}

const char* NCstrstr(const char* s, const char* p) {
    return s && p ? std::strstr(s, p) : nullptr;
}

const char* NCstrnstr(const char* s, const char* p, std::size_t n) {
    if (!s || !p)
        return nullptr;
    const std::size_t pLen = std::strlen(p);
    if (!pLen)
        return s;
    const std::size_t sLen = strnlen(s, n);
    // The match must lie wholly within the first n bytes: "cd" in "abcd" with n = 3 is not found,
    // because i + 2 may not exceed 3. Testing the first byte spares most memcmp calls.
    for (std::size_t i = 0; i + pLen <= sLen; ++i)
        if (s[i] == p[0] && std::memcmp(s + i, p, pLen) == 0)
            return s + i;
    return nullptr;
}

const char* NCstrpbrk(const char* s, const char* set) {
    return s && set ? std::strpbrk(s, set) : nullptr;
}

const char* NCstrcasestr(const char* s, const char* p) {
    return s && p ? ::strcasestr(s, p) : nullptr;
}

char* NCstrtok(char* s, const char* delimiters) {
    // There is one position for all callers, so two tokenisations cannot be interleaved; starting
    // a new string drops the earlier one. strtok_r writes NULs into s as it goes.
    static char* next = nullptr;
    if (!delimiters)
        return nullptr;
    return ::strtok_r(s, delimiters, &next);
}

// ---- Comparisons ----------------------------------------------------------------------------------------

int strnicmp(const char* a, const char* b, std::size_t n) {
    a = orEmpty(a);
    b = orEmpty(b);
    for (std::size_t i = 0; i < n; ++i) {
        // Signed bytes: letters of the 8-bit text (128 and above) order before ASCII.
        const signed char ca = static_cast<signed char>(lowerChar(a[i]));
        const signed char cb = static_cast<signed char>(lowerChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // The bytes are equal here, so a NUL in one ends both, and stopping keeps the loop from
        // reading past them.
        if (!ca)
            break;
    }
    return 0;
}

int stricmp(const char* a, const char* b) {
    // SIZE_MAX means no limit: the loop ends at the first difference or at the shared NUL.
    return strnicmp(a, b, SIZE_MAX);
}

const char* StrStr(const char* s, const char* p) {
    if (!p || !*p)
        return s;
    if (!s || !*s)
        return nullptr;
    return NCstrstr(s, p);
}

bool MidStrCompare(const char* pattern, const char* text) {
    if (!pattern || !*pattern)
        return true;
    if (!text || !*text)
        return false;
    // Case is folded in copies, so the caller's texts stay as they are.
    std::string p(pattern), t(text);
    std::transform(p.begin(), p.end(), p.begin(), lowerChar);
    std::transform(t.begin(), t.end(), t.begin(), lowerChar);
    return t.find(p) != std::string::npos;
}

namespace {
// One collator for the current locale, made again when the locale changes: sorting calls this per pair.
int localisedCaseInsensitiveCompare(const QString& a, const QString& b) {
    static QCollator collator;
    static std::optional<QLocale> collatorLocale;
    // Locales compare by their shared data: no name is built per call.
    const QLocale locale;
    // The first call finds no stored locale and builds the collator. Assigning a new one replaces
    // its settings too, so case-insensitivity must be set again each time.
    if (!collatorLocale || *collatorLocale != locale) {
        collator = QCollator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collatorLocale = locale;
    }
    return sign(collator.compare(a, b));
}
} // namespace

int GlueCompare(const char* a, const char* b) {
    return localisedCaseInsensitiveCompare(StringExt::stringWithCharString(a),
                                           StringExt::stringWithCharString(b));
}

int NSStringCompare(const QString& a, const QString& b, int searchMode) {
    // isNull tells a null string from an empty one; an empty string that is not null goes on to
    // the real comparison.
    if (a.isNull())
        return b.isNull() ? 0 : -1;
    if (b.isNull())
        return 1;
    if (searchMode == kNSStringComparePrefix) {
        const qsizetype n = std::min(a.size(), b.size());
        // For a "Mac" and b "macintosh", "mac" is compared with "Mac" and gives 0. For a "abc" and
        // b "ab", "ab" orders before "abc", and the negation turns that into 1.
        return -sign(QStringView(b).left(n).compare(a, Qt::CaseInsensitive));
    }
    return localisedCaseInsensitiveCompare(a, b);
}

// ---- In-place edits -------------------------------------------------------------------------------------

char* StripChars(char* s, char c) {
    if (!s)
        return s;
    // out never gets ahead of in, so each byte is read before its place is reused.
    char* out = s;
    for (const char* in = s; *in; ++in)
        if (*in != c)
            *out++ = *in;
    *out = '\0';
    return s;
}

char* ReplaceChar(char* s, char from, char to) {
    // The loop ends at the NUL, so a NUL could never be found as from.
    if (!s || !from)
        return s;
    // The step to the next byte comes before the test, so a NUL as to does not end the loop: "a,b"
    // becomes "a" and "b" one after the other.
    for (char* p = s; *p; ++p)
        if (*p == from)
            *p = to;
    return s;
}

char* StrNCpy2EndChar(char* dst, std::size_t dstSize, const char* src, char end, int32_t n) {
    if (!dst || !dstSize)
        return dst;
    const std::size_t room = dstSize - 1;
    // The limit leaves one byte for the NUL: with dstSize 8, n = 3 stays 3 and n = 20 becomes 7.
    // For "ab" and n = 3, bytes 2 and 3 are then cleared.
    const std::size_t limit = n < 0 ? room : std::min<std::size_t>(std::size_t(n), room);
    std::size_t i = 0;
    if (src)
        for (; i < limit && src[i] && src[i] != end; ++i)
            dst[i] = src[i];
    if (n >= 0)
        std::memset(dst + i, 0, limit - i + 1); // positions i..limit, limit included
    else
        dst[i] = '\0';
    return dst;
}

char* StrCpy2EndChar(char* dst, std::size_t dstSize, const char* src, char end) {
    return StrNCpy2EndChar(dst, dstSize, src, end, -1);
}

char* StrDOSToMac(char* s) {
    if (!s)
        return s;
    char* out = s;
    for (const char* in = s; *in; ++in) {
        *out++ = *in;
        // Looking at in[1] is within bounds, since in[0] is not the NUL. Only the LF right after a
        // CR is skipped, so a lone CR or LF stays.
        if (in[0] == '\r' && in[1] == '\n')
            ++in;
    }
    *out = '\0';
    return s;
}

bool StrMacToDOS(char* s, std::size_t size) {
    if (!s)
        return false;
    const std::size_t len = std::strlen(s);
    const std::size_t crs = std::count(s, s + len, '\r');
    // The 1 is for the NUL. The test comes before any write, which is what leaves s unchanged on
    // failure.
    if (len + crs + 1 > size)
        return false;
    // Work from the end so that every byte is read before it is overwritten.
    std::size_t r = len, w = len + crs;
    s[w] = '\0';
    // The gap between w and r is the number of CRs still to be widened. When it reaches 0, the
    // bytes in front are already in place. As filling runs backwards, the LF is written before its
    // CR.
    while (r != w) {
        const char c = s[--r];
        if (c == '\r')
            s[--w] = '\n';
        s[--w] = c;
    }
    return true;
}

char* StrRStrip(char* s, char c, std::size_t width) {
    if (!s || !*s)
        return s;
    std::size_t len = std::strlen(s);
    while (len && s[len - 1] == c)
        --len;
    // Clearing up to width leaves no old bytes in a record field: "ab" and three blanks in a field
    // of 8 keeps 2 bytes and clears 2 to 7.
    if (len < width)
        std::memset(s + len, 0, width - len);
    return s;
}

char* StrLower(char* s) {
    if (s)
        for (char* p = s; *p; ++p)
            *p = lowerChar(*p);
    return s;
}

char* StrToUpper(char* s, uint16_t n) {
    if (s)
        for (uint16_t i = 0; i < n && s[i]; ++i)
            s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    return s;
}

char* StrUpper(char* s) {
    // Bytes after the first 32000 keep their case.
    return StrToUpper(s, 32000);
}

char* strrev(char* s) {
    if (s)
        std::reverse(s, s + std::strlen(s));
    return s;
}

// ---- Numbers to text ------------------------------------------------------------------------------------

char* TFitoa(int32_t value, char* buffer, std::size_t size, int radix) {
    if (!buffer || !size)
        return buffer;
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    // The magnitude as unsigned, so that the most negative value works.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // The longest text is 32 binary digits, a sign and the NUL, 34 bytes.
    char digits[40];
    std::size_t n = 0;
    // Digits come out lowest first and the sign last, and strrev then puts them in order: -255 in
    // radix 16 collects "FF-" and becomes "-FF". The do loop runs once even for 0, which gives
    // "0".
    do {
        const uint32_t d = magnitude % uint32_t(radix);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
        magnitude /= uint32_t(radix);
    } while (magnitude);
    if (value < 0)
        digits[n++] = '-';
    digits[n] = '\0';
    strrev(digits);
    boundedCopy(buffer, size, digits, n);
    return buffer;
}

namespace {
// snprintf cuts and terminates. It cannot check its variable arguments, so callers cast the value
// to the exact type their fmt names.
template <class T>
char* format(char* buffer, std::size_t size, const char* fmt, T value) {
    if (buffer && size)
        std::snprintf(buffer, size, fmt, value);
    return buffer;
}
} // namespace

char* IntToStr(char* buffer, std::size_t size, int32_t value) {
    return format(buffer, size, "%d", int(value));
}

char* UIntToStr(char* buffer, std::size_t size, uint32_t value) {
    return format(buffer, size, "%u", unsigned(value));
}

char* LongToStr(char* buffer, std::size_t size, int32_t value) {
    return format(buffer, size, "%d", int(value));
}

char* ULongToStr(char* buffer, std::size_t size, uint32_t value) {
    return format(buffer, size, "%u", unsigned(value));
}

char* ShortToStr(char* buffer, std::size_t size, int16_t value) {
    return format(buffer, size, "%d", int(value));
}

char* UShortToStr(char* buffer, std::size_t size, uint16_t value) {
    return format(buffer, size, "%u", unsigned(value));
}

TFBlock<char> CatStrings(int32_t* lengthOut, char separator, std::initializer_list<const char*> strings) {
    std::size_t total = 0;
    // Both loops must stop at the same first null, or the copy would not match the counted size.
    // "a" and "bc" with a comma give "a,bc,", so total is 5 and the block has 6 bytes.
    for (const char* s : strings) {
        if (!s)
            break;
        total += std::strlen(s) + 1;
    }
    TFBlock<char> block;
    try {
        block = TH_allocCollectable<char>(total + 1, kTFAllocPlainData);
    } catch (const std::exception&) {
        // A failed allocation is reported through the null block and length 0, not passed on as an
        // exception.
        if (lengthOut)
            *lengthOut = 0;
        return nullptr;
    }
    char* out = block.get();
    for (const char* s : strings) {
        if (!s)
            break;
        const std::size_t len = std::strlen(s);
        std::memcpy(out, s, len);
        out += len;
        *out++ = separator;
    }
    *out = '\0';
    if (lengthOut)
        *lengthOut = int32_t(std::min<std::size_t>(total, INT32_MAX));
    return block;
}
