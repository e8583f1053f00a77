#pragma once

// String helpers used all over the program: bridges from the core's C strings and 255-byte length-prefixed
// strings to QString (interned, so equal texts share one string), searching, trimming, placeholder
// substitution and line operations, and appending objects to a growing text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace StringExt {

// ---- C-string bridges (main thread only) ----------------------------------------------------------------

// The string of a NUL-terminated C string: UTF-8, or Mac Roman when the bytes are not valid UTF-8. Null or
// empty input gives the empty string. Results are interned until clearCache.
QString stringWithCharString(const char* s);
// The same for exactly `length` bytes; null, a NUL first byte or a zero length give the empty string.
QString stringWithCharString(const char* s, std::size_t length);
// The string of a length-prefixed buffer (first byte = length); null or length 0 give the empty string.
QString stringWithStr255(const uint8_t* str255);
// Writes the string into a length-prefixed buffer of `size` bytes (256 for a Str255): the length byte is
// the UTF-8 length cut to 255 and to the buffer, then that many bytes (a cut may split a character).
void Str255Value(const QString& s, uint8_t* buffer, std::size_t size = 256);

// Drops the intern set; the next bridge call starts a new one. Sent when a company closes.
void clearCache();
// Lookups answered from the intern set (statistics).
uint64_t cacheHits();
// Strings in the intern set.
qsizetype cacheSize();

// Mac Roman bytes as a string (every byte decodes).
QString fromMacRoman(const char* bytes, std::size_t length);

// ---- Comparing and searching ----------------------------------------------------------------------------

// Compares character by character, runs of ASCII digits by their value: -1, 0 or 1.
int numericCompare(const QString& a, const QString& b);
// numericCompare after removing the current locale's grouping separator from both.
int numericCompareStringWithThouSep(const QString& a, const QString& b);
// Index of the first occurrence, -1 when absent (an empty argument is never found).
int32_t firstLocationOf(const QString& s, const QString& what);
// The same, searching from index after + 1.
int32_t firstLocationOf(const QString& s, const QString& what, int32_t after);
bool containsSubstring(const QString& s, const QString& what);
bool containsCharacter(const QString& s, QChar c);

// ---- Edits ----------------------------------------------------------------------------------------------

// The string without the suffix when it ends with it.
QString stringByDeletingSuffix(const QString& s, const QString& suffix);
// Without trailing white space and line breaks.
QString stringByTruncatingWhiteSpace(const QString& s);
// Without leading and trailing white space and line breaks.
QString stringByTrimmingWhitespace(const QString& s);
// The length once each placeholder token of an XML entity counts as its one character ("zXzQuOtzXz" as
// none).
qsizetype lengthWithoutFakeAmpersandEntries(const QString& s);
// The characters of s, in order, that occur in `allowed`.
QString stringByRetainingOnlyCharactersIn(const QString& s, const QString& allowed);
// Every "%1" replaced by args[0], then "%2" by args[1], and so on, one pass per argument. No arguments: s.
QString stringFromParamString(const QString& s, const QStringList& args);
// s with each lone surrogate (text that is not valid UTF-16) replaced by U+FFFD, as XML writers need.
QString stringWithValidUtf16(const QString& s);
// The longest beginning of the text that takes at most `bytes` bytes of UTF-8, cut only between
// characters: a surrogate pair stays whole, a lone surrogate counts as the 3 bytes of U+FFFD.
QString CutUtf8Bytes(const QString& text, int bytes);

// ---- Lines ----------------------------------------------------------------------------------------------

// Lines split at every line terminator (LF, CR, CR LF, NEL, U+2028, U+2029); an empty string gives none, a
// text ending with a terminator gives a last empty line.
QStringList componentsSeparatedByLineSeparators(const QString& s);
// The text before the first line feed; the whole string when there is none or it begins with one.
QString firstLine(const QString& s);
// Element `index` of the string split at each line feed; empty past the last line.
QString line(const QString& s, uint32_t index);
// Number of elements of the string split at each line feed (1 without one).
int32_t numLines(const QString& s);

// ---- Tests and values -----------------------------------------------------------------------------------

qsizetype UTF8BytesLength(const QString& s);
inline bool hasValue(const QString& s) {
    return !s.isEmpty();
}
// hasValue, and something other than white space.
bool notJustWhiteSpace(const QString& s);
// No character other than a decimal digit (the empty string counts as all digits).
bool stringIsAllDecimalDigits(const QString& s);
// The leading integer of the string (after white space, with an optional sign; 0 when none), cut to 16 bits.
int16_t shortValue(const QString& s);

// The UTF-8 bytes of each string followed by a NUL, and one more NUL at the end.
QByteArray bufferWithNULLSeparatedStrings(const QStringList& strings);
// The strings joined with the separator between them.
QString stringWithSeparatorAndStrings(const QString& separator, const QStringList& strings);
// Numbers in ascending order as a reader takes them: "3, 4, 12-40, 52", a run of three or more as its
// first and last, so that a list of thousands stays short.
QString numberRunsText(const std::vector<qint64>& ascending);

// ---- A growing text -------------------------------------------------------------------------------------

// An object that knows how to put itself on a text.
class Streamable {
public:
    virtual ~Streamable() = default;
    virtual void puton(QString& stream) const = 0;
};

QString stringForStreaming();
// Appends: a string unchanged (nothing when it is the stream itself), a Streamable by asking it, a QVariant
// that holds a string or converts to one as that text, anything else nothing.
void puton(QString& stream, const QString& s);
void puton(QString& stream, const Streamable& object);
void puton(QString& stream, const QVariant& value);
inline void puton(QString& stream, const char* utf8) {
    stream += QString::fromUtf8(utf8 ? utf8 : "");
}
template <class... Objects>
void putonObjects(QString& stream, const Objects&... objects) {
    (puton(stream, objects), ...);
}
template <class... Objects>
QString stringForStreamingWithObjects(const Objects&... objects) {
    QString stream = stringForStreaming();
    putonObjects(stream, objects...);
    return stream;
}
inline QString& putonSpace(QString& stream) {
    return stream += QLatin1Char(' ');
}
inline QString& putonComma(QString& stream) {
    return stream += QLatin1Char(',');
}

} // namespace StringExt

// The string, or the empty (not null) string for a null one.
inline QString stringOrEmptyString(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
inline QString stringOrEmptyString(const QString* s) {
    return s ? stringOrEmptyString(*s) : QStringLiteral("");
}
