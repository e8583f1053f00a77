/*
 * Converts C strings and length-prefixed buffers to QString, and compares, trims, cuts, splits,
 * parses and appends text. The three bridges turn null or empty input into an empty string and
 * send the rest through one interner, which decodes into a reused buffer, looks the text up by
 * content and stores a copy on a miss. That interner is the state shared by the bridges,
 * clearCache and the two statistics calls, and it has no lock. The other functions leave it alone.
 * Several of them return an empty string that is not null, so a caller that tests isNull() still
 * sees a value.
 */
#include "core/base/StringExt.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstring>

namespace StringExt {

namespace {

// Bytes 0x80-0xFF of Mac Roman.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// One byte gives one UTF-16 unit, so the result has exactly length units and replaces what out
// held. Bytes from 0x80 up index the table less 0x80: 0x80 reads entry 0 and 0xFF entry 127. The
// cast to unsigned matters where char is signed, as such a byte would otherwise be negative and
// pass for ASCII.
void decodeMacRomanInto(QString& out, const char* bytes, std::size_t length) {
    out.resize(qsizetype(length));
    QChar* dst = out.data();
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        dst[i] = b < 0x80 ? QChar(char16_t(b)) : QChar(kMacRomanHigh[b - 0x80]);
    }
}

// The intern set and the reused conversion buffer. Main thread only, like every caller.
struct Interner {
    QSet<QString> set;
    uint64_t hits = 0;
    QString buffer;
    bool setMade = false;

    // The key is the decoded text, not the bytes, so one text that arrives as UTF-8 and as Mac
    // Roman ends up as one entry. The callers have already turned away null and empty input.
    QString intern(const char* bytes, std::size_t length) {
        if (!setMade) {
            set.reserve(20000);
            setMade = true;
        }
        // Decode into the reused buffer, so that a hit costs no allocation.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        buffer.resize(qsizetype(length)); // UTF-8 never yields more UTF-16 units than bytes
        QChar* end = utf8.appendToBuffer(buffer.data(), QByteArrayView(bytes, qsizetype(length)));
        // A stateless decoder also reports a sequence cut off at the end, so one bad or incomplete
        // character sends the whole input to Mac Roman, decoded again from the first byte. Valid
        // UTF-8 shrinks the buffer to what was written: the 2 bytes of "é" leave 1 unit.
        if (utf8.hasError())
            decodeMacRomanInto(buffer, bytes, length);
        else
            buffer.resize(end - buffer.constData());

        const auto found = set.constFind(buffer);
        if (found != set.cend()) {
            ++hits;
            return *found;
        }
        // A deep copy: the buffer stays private to the interner.
        QString copy(buffer.constData(), buffer.size());
        // The set and the caller share this copy's data. QString detaches on a write, so a caller
        // that edits its string leaves the entry as it was.
        set.insert(copy);
        return copy;
    }
};

Interner& interner() {
    static Interner instance;
    return instance;
}

bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

} // namespace

// ---- C-string bridges -----------------------------------------------------------------------------------

QString stringWithCharString(const char* s) {
    if (!s || !*s)
        return QStringLiteral("");
    return interner().intern(s, std::strlen(s));
}

QString stringWithCharString(const char* s, std::size_t length) {
    // Just the first byte is tested for NUL; a later one within length stays in the text.
    if (!s || !*s || !length)
        return QStringLiteral("");
    return interner().intern(s, length);
}

QString stringWithStr255(const uint8_t* str255) {
    if (!str255 || !str255[0])
        return QStringLiteral("");
    // The length byte is not part of the text, and the buffer must hold as many bytes after it as
    // it says.
    return interner().intern(reinterpret_cast<const char*>(str255 + 1), str255[0]);
}

void Str255Value(const QString& s, uint8_t* buffer, std::size_t size) {
    if (!buffer || !size)
        return;
    const QByteArray utf8 = s.toUtf8();
    // One byte of the buffer goes to the length, hence size - 1: a 300-byte text is cut to 255
    // with size 256 and to 31 with size 32. With size 1 just a zero length is written. No NUL
    // follows the text, and the bytes after it keep their old contents.
    const std::size_t n = std::min<std::size_t>({std::size_t(utf8.size()), 255, size - 1});
    buffer[0] = uint8_t(n);
    if (n)
        std::memcpy(buffer + 1, utf8.constData(), n);
}

// Clearing setMade makes the next intern reserve space again. Strings handed out earlier stay
// valid, as they hold their own share of the data. The hit count runs on.
void clearCache() {
    Interner& in = interner();
    in.set = QSet<QString>();
    in.setMade = false;
}

uint64_t cacheHits() {
    return interner().hits;
}

qsizetype cacheSize() {
    return interner().set.size();
}

QString fromMacRoman(const char* bytes, std::size_t length) {
    QString out;
    if (bytes)
        decodeMacRomanInto(out, bytes, length);
    return out;
}

// ---- Comparing and searching ----------------------------------------------------------------------------

int numericCompare(const QString& a, const QString& b) {
    // Each string has its own index, since digit runs of equal value can differ in length: "a007"
    // and "a7" compare as 0 although the texts differ. "file12" against "file9" gives 1, because
    // 12 has two digits and 9 has one.
    qsizetype i = 0, j = 0;
    const qsizetype na = a.size(), nb = b.size();
    while (i < na && j < nb) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Compare the two runs of digits by value: skip leading zeros, then the longer run is larger,
            // then the first differing digit decides.
            qsizetype ei = i, ej = j;
            while (ei < na && isAsciiDigit(a[ei]))
                ++ei;
            while (ej < nb && isAsciiDigit(b[ej]))
                ++ej;
            qsizetype si = i, sj = j;
            // Stopping at ei - 1 keeps the last digit, so "000" is read as "0" and not as an empty
            // run.
            while (si < ei - 1 && a[si] == u'0')
                ++si;
            while (sj < ej - 1 && b[sj] == u'0')
                ++sj;
            // With the leading zeros skipped, the length decides before the digits do. No number
            // is built, so runs of any length compare without overflow.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (a[si] != b[sj])
                    return a[si] < b[sj] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // The strings were equal up to here, so the one with text left is larger: "a" comes before
    // "a1".
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

// The separator comes from the default QLocale at each call, not from SystemMetrics. With a comma,
// "1,200" is compared as 1200 and comes after "999"; with the comma left in, the run 1 would meet
// 999 and come first.
int numericCompareStringWithThouSep(const QString& a, const QString& b) {
    const QString sep = QLocale().groupSeparator();
    if (sep.isEmpty())
        return numericCompare(a, b);
    return numericCompare(QString(a).remove(sep), QString(b).remove(sep));
}

int32_t firstLocationOf(const QString& s, const QString& what) {
    if (what.isEmpty())
        return -1;
    return int32_t(s.indexOf(what));
}

int32_t firstLocationOf(const QString& s, const QString& what, int32_t after) {
    // An after of -1 searches from index 0. Lower values are refused here because indexOf would
    // count a negative start from the end of the string.
    const qsizetype from = qsizetype(after) + 1;
    if (what.isEmpty() || from < 0 || from >= s.size())
        return -1;
    return int32_t(s.indexOf(what, from));
}

bool containsSubstring(const QString& s, const QString& what) {
    return firstLocationOf(s, what) != -1;
}

bool containsCharacter(const QString& s, QChar c) {
    return s.contains(c);
}

// ---- Edits ----------------------------------------------------------------------------------------------

QString stringByDeletingSuffix(const QString& s, const QString& suffix) {
    if (suffix.isEmpty() || !s.endsWith(suffix))
        return s;
    return s.left(s.size() - suffix.size());
}

QString stringByTruncatingWhiteSpace(const QString& s) {
    qsizetype n = s.size();
    while (n && s[n - 1].isSpace())
        --n;
    return n ? s.left(n) : QStringLiteral("");
}

QString stringByTrimmingWhitespace(const QString& s) {
    const QString trimmed = s.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("") : trimmed;
}

qsizetype lengthWithoutFakeAmpersandEntries(const QString& s) {
    static const struct {
        QLatin1String token;
        qsizetype stands;
    } kTokens[] = {
        {QLatin1String("zXzAmPzXz"), 1}, {QLatin1String("zXzApOszXz"), 1}, {QLatin1String("zXzQuOtzXz"), 0},
        {QLatin1String("zXzLtzXz"), 1},  {QLatin1String("zXzGtzXz"), 1},
    };
    // Each token found takes off its own size less what it stands for: "AzXzAmPzXzB" has 11 units
    // and the token 9, so 11 - (9 - 1) = 3.
    qsizetype length = s.size();
    for (const auto& t : kTokens)
        length -= s.count(t.token) * (t.token.size() - t.stands);
    return length;
}

QString stringByRetainingOnlyCharactersIn(const QString& s, const QString& allowed) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (allowed.contains(c))
            out += c;
    return out;
}

QString stringWithValidUtf16(const QString& s) {
    if (s.isValidUtf16())
        return s;
    QString out = s;
    // A high surrogate followed by a low one is stepped over as a pair. Any other surrogate is
    // replaced unit for unit, so the length and the indexes stay the same.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString CutUtf8Bytes(const QString& text, int bytes) {
    if (bytes <= 0)
        return {};
    // A UTF-16 unit takes at most 3 bytes of UTF-8 (a pair takes 4 for its two units), so a text
    // this short fits without counting.
    if (text.size() * 3 <= bytes)
        return text;
    int used = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        int width = c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            width = 4;
        // The test comes before i moves on, so a character that does not fit is left out whole.
        // For "aé€" and 5 bytes, 1 + 2 = 3 are used, 3 more would make 6, and "aé" is returned.
        if (used + width > bytes)
            break;
        used += width;
        if (width == 4)
            ++i;
    }
    return text.left(i);
}

QString stringFromParamString(const QString& s, const QStringList& args) {
    if (args.isEmpty())
        return s;
    QString out = s;
    for (qsizetype n = 0; n < args.size(); ++n)
        out.replace(QLatin1Char('%') + QString::number(n + 1), args[n]);
    return out;
}

// ---- Lines ----------------------------------------------------------------------------------------------

QStringList componentsSeparatedByLineSeparators(const QString& s) {
    QStringList lines;
    if (s.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!isLineTerminator(s[i]))
            continue;
        lines.append(s.mid(start, i - start));
        // Without this step CR LF would count as two terminators and add an empty line between
        // them. The text a, CR LF, b, LF gives "a", "b" and "", the last from the append after the
        // loop.
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(s.mid(start));
    return lines;
}

QString firstLine(const QString& s) {
    const qsizetype at = s.indexOf(QLatin1Char('\n'));
    return at <= 0 ? s : s.left(at);
}

QString line(const QString& s, uint32_t index) {
    const QStringList lines = s.split(QLatin1Char('\n'));
    return index < uint32_t(lines.size()) ? lines[qsizetype(index)] : QStringLiteral("");
}

// Counts line feeds alone, and an empty text is one line here, while
// componentsSeparatedByLineSeparators gives none for it.
int32_t numLines(const QString& s) {
    return int32_t(s.count(QLatin1Char('\n')) + 1);
}

// ---- Tests and values -----------------------------------------------------------------------------------

qsizetype UTF8BytesLength(const QString& s) {
    return s.toUtf8().size();
}

bool notJustWhiteSpace(const QString& s) {
    return hasValue(s) && hasValue(stringByTrimmingWhitespace(s));
}

bool stringIsAllDecimalDigits(const QString& s) {
    // Without the Unicode properties option \D matches whatever is not 0-9, so digits of other
    // scripts fail the test.
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    return !nonDigit.match(s).hasMatch();
}

int16_t shortValue(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    int64_t value = 0;
    // Capping at each digit keeps the product far from overflow. The cap is one above INT32_MAX so
    // that -2147483648 can still be reached; the clamp below brings the positive side back.
    for (; i < s.size() && isAsciiDigit(s[i]); ++i)
        value = std::min<int64_t>(value * 10 + (s[i].unicode() - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    value = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
    // Keeps the low 16 bits instead of clamping to the range of int16_t: "70000" gives 70000 -
    // 65536 = 4464, and "40000" gives -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

QByteArray bufferWithNULLSeparatedStrings(const QStringList& strings) {
    QByteArray out;
    for (const QString& s : strings) {
        out += s.toUtf8();
        out += '\0';
    }
    // This NUL ends the list: "a" and "b" give a, NUL, b, NUL, NUL, and an empty list gives a
    // single NUL.
    out += '\0';
    return out;
}

QString numberRunsText(const std::vector<qint64>& ascending) {
    QStringList parts;
    for (size_t i = 0; i < ascending.size();) {
        size_t last = i;
        // The run grows while the next number is exactly one more; a gap or a duplicate ends it.
        while (last + 1 < ascending.size() && ascending[last + 1] == ascending[last] + 1)
            ++last;
        // A difference of 2 means three numbers, so a pair is still listed singly: 3, 4, 12, 13,
        // 14 gives "3, 4, 12-14".
        if (last - i >= 2) {
            parts << QStringLiteral("%1-%2").arg(ascending[i]).arg(ascending[last]);
        } else {
            for (size_t k = i; k <= last; ++k)
                parts << QString::number(ascending[k]);
        }
        i = last + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QString stringWithSeparatorAndStrings(const QString& separator, const QStringList& strings) {
    QString out;
    out.reserve(256);
    out = strings.join(separator);
    return out.isNull() ? QStringLiteral("") : out;
}

// ---- A growing text -------------------------------------------------------------------------------------

QString stringForStreaming() {
    QString s;
    s.reserve(256);
    return s;
}

void puton(QString& stream, const QString& s) {
    // The test is by address, so another string with the same text is still appended.
    if (&s == &stream)
        return;
    stream += s;
}

// The object decides what it appends. This overload lets putonObjects mix such objects with
// strings and variants in one call.
void puton(QString& stream, const Streamable& object) {
    object.puton(stream);
}

void puton(QString& stream, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return;
    if (value.canConvert<QString>())
        stream += value.toString();
}

} // namespace StringExt
