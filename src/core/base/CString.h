#pragma once

// NUL-terminated byte strings as the core's records hold them in fixed-size fields.
//
// Two families: the null-tolerant wrappers of the C library (prefix NC), which read a null pointer as an
// empty string and never dereference it, and in-place edits, conversions and comparisons.
//
// Every function that writes takes the size of its destination in bytes and never writes past it; a text
// that does not fit is cut and still NUL-terminated (when the size is at least 1). The templates below take
// the size from a char array, so a record field can be passed as it stands:
//     NCstrlcpy(rec.name, src);

#include "core/base/Memory.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// ---- Null-tolerant wrappers ---------------------------------------------------------------------------

// Length of s; 0 for null.
std::size_t NCstrlen(const char* s);

// Copies src into dst (bounded by dstSize, always terminated). A null source copies nothing. Answers dst.
char* NCstrcpy_UNSAFE(char* dst, std::size_t dstSize, const char* src);
// Appends src to dst (bounded by dstSize, always terminated). A null source appends nothing. Answers dst.
char* NCstrcat_UNSAFE(char* dst, std::size_t dstSize, const char* src);

// As strncpy: exactly n bytes are written (padding with NUL), and dst is not terminated when src has n or
// more bytes. n is the bound. A null source does nothing. Answers dst.
char* NCstrncpy(char* dst, const char* src, std::size_t n);
// Appends at most n bytes of src and a NUL, never past dstSize. A null source does nothing. Answers dst.
char* NCstrncat(char* dst, std::size_t dstSize, const char* src, std::size_t n);

// BSD strlcpy/strlcat: copy or append into a dst of dstSize bytes, always terminated when dstSize > 0;
// answer the length of the text they tried to make (a result >= dstSize means it was cut). A null source
// leaves dst untouched and answers dst's length (0 for a null dst).
std::size_t NCstrlcpy(char* dst, const char* src, std::size_t dstSize);
std::size_t NCstrlcat(char* dst, const char* src, std::size_t dstSize);

// Comparisons as the C library does them; a null pointer compares as the empty string.
int NCstrcmp(const char* a, const char* b);
int NCstrncmp(const char* a, const char* b, std::size_t n);
int NCstrncasecmp(const char* a, const char* b, std::size_t n);

// Searches; null when either argument is null.
const char* NCstrchr(const char* s, int c);
const char* NCstrrchr(const char* s, int c);
const char* NCstrstr(const char* s, const char* p);
// p within the first n bytes of s.
const char* NCstrnstr(const char* s, const char* p, std::size_t n);
const char* NCstrpbrk(const char* s, const char* set);
const char* NCstrcasestr(const char* s, const char* p);

inline char* NCstrchr(char* s, int c) {
    return const_cast<char*>(NCstrchr(static_cast<const char*>(s), c));
}
inline char* NCstrrchr(char* s, int c) {
    return const_cast<char*>(NCstrrchr(static_cast<const char*>(s), c));
}
inline char* NCstrstr(char* s, const char* p) {
    return const_cast<char*>(NCstrstr(static_cast<const char*>(s), p));
}
inline char* NCstrnstr(char* s, const char* p, std::size_t n) {
    return const_cast<char*>(NCstrnstr(static_cast<const char*>(s), p, n));
}
inline char* NCstrpbrk(char* s, const char* set) {
    return const_cast<char*>(NCstrpbrk(static_cast<const char*>(s), set));
}
inline char* NCstrcasestr(char* s, const char* p) {
    return const_cast<char*>(NCstrcasestr(static_cast<const char*>(s), p));
}

// strtok: null delimiters answer null; a null string continues the previous tokenisation. Main thread only.
char* NCstrtok(char* s, const char* delimiters);

// ---- Comparisons ----------------------------------------------------------------------------------------

// Case-insensitive (lower case) comparison of at most n bytes, bytes compared as signed values, so bytes of
// 128 and above order before ASCII. Answers -1, 0 or 1. Null reads as empty.
int strnicmp(const char* a, const char* b, std::size_t n);
int stricmp(const char* a, const char* b);

// Empty p: s; empty s: null; otherwise NCstrstr.
const char* StrStr(const char* s, const char* p);
// True when the pattern occurs in the text ignoring case; an empty pattern is always found, an empty text
// never holds a non-empty pattern.
bool MidStrCompare(const char* pattern, const char* text);
// Localised case-insensitive comparison of the two texts as strings: -1, 0 or 1.
int GlueCompare(const char* a, const char* b);

// Search modes of NSStringCompare.
inline constexpr int kNSStringComparePrefix = 1;
// Compares string objects. A null a answers 0 when b is null too, else -1; a null b answers 1. In prefix mode
// 0 means a is a case-insensitive prefix of b (more exactly: the first min(len a, len b) characters of b
// against the whole of a, negated); any other mode is a localised case-insensitive comparison.
int NSStringCompare(const QString& a, const QString& b, int searchMode);

// ---- In-place edits -------------------------------------------------------------------------------------

// Removes every c from s.
char* StripChars(char* s, char c);
// Replaces every from by to.
char* ReplaceChar(char* s, char from, char to);

// Copies src into dst up to the first NUL or end character. With n >= 0 at most n characters, the rest of
// the first n positions NUL-filled and dst[n] NUL; with n < 0 no count limit. Always within dstSize (n is cut
// to dstSize - 1). Answers dst.
char* StrNCpy2EndChar(char* dst, std::size_t dstSize, const char* src, char end, int32_t n);
char* StrCpy2EndChar(char* dst, std::size_t dstSize, const char* src, char end);

// Every CR LF pair becomes a single CR.
char* StrDOSToMac(char* s);
// Every CR becomes CR LF, in place. Answers false and leaves s unchanged when the longer text and its NUL do
// not fit in size bytes.
bool StrMacToDOS(char* s, std::size_t size);

// Removes trailing c. When the stripped length is below width, every byte from the new end to width - 1
// becomes NUL (width is the field's size); otherwise s is unchanged. Null s: null.
char* StrRStrip(char* s, char c, std::size_t width);

char* StrLower(char* s);
// Upper-cases the first n characters (or up to the NUL).
char* StrToUpper(char* s, uint16_t n);
char* StrUpper(char* s);
char* strrev(char* s);

// ---- Numbers to text ------------------------------------------------------------------------------------

// Digits of the value in the radix (2-36; 0-9 then A-Z), a leading "-" when negative. Answers buffer.
char* TFitoa(int32_t value, char* buffer, std::size_t size, int radix);
char* IntToStr(char* buffer, std::size_t size, int32_t value);
char* UIntToStr(char* buffer, std::size_t size, uint32_t value);
// 32-bit values ("long" in the old records). "-2147483648" needs 12 bytes.
char* LongToStr(char* buffer, std::size_t size, int32_t value);
char* ULongToStr(char* buffer, std::size_t size, uint32_t value);
// 16-bit values. "-32768" needs 7 bytes.
char* ShortToStr(char* buffer, std::size_t size, int16_t value);
char* UShortToStr(char* buffer, std::size_t size, uint16_t value);

// Joins the strings given before the first null, each followed by the separator, into a new NUL-terminated
// block. lengthOut (may be null) receives the text length, or 0 when no block could be had (then null).
TFBlock<char> CatStrings(int32_t* lengthOut, char separator, std::initializer_list<const char*> strings);

// ---- Array forms: the size is the array's ---------------------------------------------------------------

template <std::size_t N>
char* NCstrcpy_UNSAFE(char (&dst)[N], const char* src) {
    return NCstrcpy_UNSAFE(dst, N, src);
}
template <std::size_t N>
char* NCstrcat_UNSAFE(char (&dst)[N], const char* src) {
    return NCstrcat_UNSAFE(dst, N, src);
}
template <std::size_t N>
std::size_t NCstrlcpy(char (&dst)[N], const char* src) {
    return NCstrlcpy(dst, src, N);
}
template <std::size_t N>
std::size_t NCstrlcat(char (&dst)[N], const char* src) {
    return NCstrlcat(dst, src, N);
}
template <std::size_t N>
char* StrCpy2EndChar(char (&dst)[N], const char* src, char end) {
    return StrCpy2EndChar(dst, N, src, end);
}
template <std::size_t N>
char* StrNCpy2EndChar(char (&dst)[N], const char* src, char end, int32_t n) {
    return StrNCpy2EndChar(dst, N, src, end, n);
}
template <std::size_t N>
bool StrMacToDOS(char (&s)[N]) {
    return StrMacToDOS(s, N);
}
template <std::size_t N>
char* TFitoa(int32_t value, char (&buffer)[N], int radix) {
    return TFitoa(value, buffer, N, radix);
}
template <std::size_t N>
char* IntToStr(char (&buffer)[N], int32_t value) {
    return IntToStr(buffer, N, value);
}
template <std::size_t N>
char* UIntToStr(char (&buffer)[N], uint32_t value) {
    return UIntToStr(buffer, N, value);
}
template <std::size_t N>
char* LongToStr(char (&buffer)[N], int32_t value) {
    return LongToStr(buffer, N, value);
}
template <std::size_t N>
char* ULongToStr(char (&buffer)[N], uint32_t value) {
    return ULongToStr(buffer, N, value);
}
template <std::size_t N>
char* ShortToStr(char (&buffer)[N], int16_t value) {
    return ShortToStr(buffer, N, value);
}
template <std::size_t N>
char* UShortToStr(char (&buffer)[N], uint16_t value) {
    return UShortToStr(buffer, N, value);
}
