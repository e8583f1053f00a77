/*
 * Turns record fields into stored bytes and back: text goes through a re-encoding core built on
 * iconv, and numbers are flipped into a byte order as they enter or leave a stream. A writer asks
 * a buffer for its bytes, copies them and then releases it; a reader asks for room, fills it and
 * releases it with the count it copied. The two static encoding settings are shared by the string
 * buffer and the stream, which consult them at each conversion. A stream can also carry another
 * record buffer as a field, running that same request and release sequence on it.
 */
#include "records/DBBuf.h"

#include "core/base/CString.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>

int32_t DBBuf::gReadEncoding = kTextEncodingUTF8;
int32_t DBBuf::gWriteEncoding = kTextEncodingUTF8;

// A zero length with a null pointer means there are no bytes; the stream's insertion of a record
// then writes nothing for it.
void* DBBuf::GetFlippedWriteBuffer(int32_t, uint16_t* length) {
    *length = 0;
    return nullptr;
}

void* DBBuf::GetArrayFlippedWriteBuffer(int32_t, uint16_t* length, uint16_t) {
    *length = 0;
    return nullptr;
}

void* DBBuf::GetReadBufferHeader(uint16_t* length) {
    *length = 0;
    return nullptr;
}

void* DBBuf::GetReadBuffer(uint16_t* room) {
    *room = 0;
    return nullptr;
}

bool DBBuf::StringHasHiBit(const char* text) {
    if (text == nullptr) {
        return false;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        if ((static_cast<unsigned char>(*p) & 0x80) != 0) {
            return true;
        }
    }
    return false;
}

namespace {

// The null answer never reaches iconv_open, because converter() turns unknown codes away before it
// asks for names.
const char* iconvName(int32_t encoding) {
    switch (encoding) {
    case kTextEncodingUTF8:
        return "UTF-8";
    case kTextEncodingMacRoman:
        return "MACINTOSH";
    case kTextEncodingWindowsLatin1:
        return "CP1252";
    default:
        return nullptr;
    }
}

// One converter per direction, opened on first use and kept: record conversions call this per field.
class Converter {
public:
    // iconv_open takes the target encoding first and reports failure as -1 cast to iconv_t, not as
    // null, which is why valid() compares with that value.
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(m_cd);
        }
    }
    // A copy would close the same descriptor a second time in its destructor.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; on a sequence it cannot convert, answers false unless `lossy`, which puts
    // '?' in its place and goes on.
    bool convert(const QByteArray& in, QByteArray* out, bool lossy) {
        // The descriptor is kept between calls and an earlier conversion may have stopped midway,
        // so it is put back into its initial state first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Only a starting size: 10 bytes of input get 48 bytes of room, and the loop doubles it
        // when iconv reports that it is full.
        out->resize(in.size() * 4 + 8);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        size_t done = 0;
        while (srcLeft > 0) {
            char* dst = out->data() + done;
            size_t dstLeft = static_cast<size_t>(out->size()) - done;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // Progress counts even when iconv fails, since it has converted everything before the
            // stopping point. It is kept as an offset because a resize can move the output.
            done = static_cast<size_t>(dst - out->data());
            if (rc != static_cast<size_t>(-1)) {
                break;
            }
            // Full output is no error in the text: src and srcLeft already stand at the first
            // unconverted character, so the loop goes on from there.
            if (errno == E2BIG) {
                out->resize(out->size() * 2);
                continue;
            }
            if (!lossy) {
                // Output is left oversized and partly filled here, so a caller must not use it
                // after a false answer.
                return false;
            }
            // Skip one source character: a UTF-8 lead byte and its continuation bytes.
            size_t skip = 1;
            // For example, the three bytes E4 B8 AD, which Windows Latin 1 cannot hold, raise skip
            // from 1 to 3 and give one '?' instead of three.
            while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) {
                ++skip;
            }
            src += skip;
            srcLeft -= skip;
            // iconv may have used the room to its last byte, so a place for the '?' is secured
            // before it is stored.
            if (static_cast<size_t>(out->size()) <= done) {
                out->resize(out->size() * 2);
            }
            (*out)[static_cast<qsizetype>(done++)] = '?';
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out->resize(static_cast<qsizetype>(done));
        return true;
    }

private:
    iconv_t m_cd;
};

// Answers null for an unknown encoding or a pair iconv cannot open. A failed open stays in the
// table as well, so it is not tried again on each call.
Converter* converter(int32_t to, int32_t from) {
    static constexpr int32_t kCodes[] = {kTextEncodingUTF8, kTextEncodingWindowsLatin1,
                                         kTextEncodingMacRoman};
    static std::unique_ptr<Converter> table[3][3];
    const auto index = [](int32_t code) {
        // A code that is not listed gives the distance to the end: 4, 12 and 30 become 0, 1 and 2,
        // anything else 3.
        return static_cast<int>(std::find(std::begin(kCodes), std::end(kCodes), code) - std::begin(kCodes));
    };
    const int t = index(to);
    const int f = index(from);
    if (t == 3 || f == 3) {
        return nullptr;
    }
    if (!table[t][f]) {
        table[t][f] = std::make_unique<Converter>(iconvName(to), iconvName(from));
    }
    return table[t][f]->valid() ? table[t][f].get() : nullptr;
}

// UTF-8 of the text in the encoding; bytes that are not valid in it are read as Mac OS Roman.
QByteArray decodeToUtf8(const QByteArray& text, int32_t encoding) {
    QByteArray out;
    if (encoding == kTextEncodingUTF8) {
        // Decoding replaces invalid bytes with U+FFFD, so only valid text survives the round trip
        // unchanged: a lone E9 comes back as EF BF BD and falls through to Mac OS Roman.
        if (QString::fromUtf8(text).toUtf8() == text) {
            return text;
        }
    } else if (Converter* c = converter(kTextEncodingUTF8, encoding);
               c != nullptr && c->convert(text, &out, false)) {
        return out;
    }
    // Reached for invalid UTF-8, for a failed strict conversion and for a source encoding that has
    // no converter.
    Converter* roman = converter(kTextEncodingUTF8, kTextEncodingMacRoman);
    if (roman == nullptr || !roman->convert(text, &out, true)) {
        return QByteArray("");
    }
    return out;
}

} // namespace

QByteArray DBBuf::TranscodeCString(const char* text, int32_t fromEncoding, int32_t toEncoding) {
    if (text == nullptr) {
        return QByteArray("");
    }
    if (*text == '\0' || fromEncoding == toEncoding) {
        // Wraps the caller's memory instead of copying it. StringRecordBuffer compares the address
        // of the result with its own text to tell whether anything was re-encoded.
        return QByteArray::fromRawData(text, static_cast<qsizetype>(std::strlen(text)));
    }
    // Every real conversion passes through UTF-8: E9 in Windows Latin 1 becomes C3 A9 here and
    // then 8E in Mac OS Roman.
    const QByteArray utf8 =
        decodeToUtf8(QByteArray::fromRawData(text, static_cast<qsizetype>(std::strlen(text))), fromEncoding);
    if (toEncoding == kTextEncodingUTF8) {
        return utf8;
    }
    QByteArray out;
    Converter* c = converter(toEncoding, kTextEncodingUTF8);
    if (c == nullptr) {
        // A target we do not know keeps what plain ASCII can hold.
        for (const QChar ch : QString::fromUtf8(utf8)) {
            out.append(ch.unicode() < 0x80 ? static_cast<char>(ch.unicode()) : '?');
        }
        return out.isEmpty() ? QByteArray("") : out;
    }
    // The second, lossy run starts over from the beginning of the text and replaces what the
    // strict run left in out.
    if (!c->convert(utf8, &out, false)) {
        c->convert(utf8, &out, true);
    }
    return out.isEmpty() ? QByteArray("") : out;
}

// --- NoFlipRecordBuffer

void* NoFlipRecordBuffer::GetFlippedWriteBuffer(int32_t, uint16_t* length) {
    *length = m_memory != nullptr ? m_writeSize : 0;
    return m_memory;
}

void* NoFlipRecordBuffer::GetReadBuffer(uint16_t* room) {
    *room = m_memory != nullptr ? m_readSize : 0;
    return m_memory;
}

bool NoFlipRecordBuffer::ReleaseAndFlipReadBufferPtr(int32_t, uint16_t lengthRead) {
    // A refused length leaves the count of bytes read as it was.
    if (lengthRead > m_readSize) {
        return false;
    }
    m_bytesRead = lengthRead;
    return true;
}

// --- StringRecordBuffer

namespace {

void replaceAll(char* text, char from, char to) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == from) {
            *p = to;
        }
    }
}

// Copies at most size - 1 bytes and a NUL, never cutting a UTF-8 sequence in two.
void copyBounded(char* dest, size_t size, const QByteArray& text) {
    if (size == 0) {
        return;
    }
    size_t n = std::min(static_cast<size_t>(text.size()), size - 1);
    if (n < static_cast<size_t>(text.size())) {
        // text[n] is the first byte to be dropped; while it is a continuation byte, its character
        // would be cut. With size 4 and the bytes 61 62 C3 A9, n goes from 3 to 2 and "ab" is
        // kept.
        while (n > 0 && (static_cast<unsigned char>(text[static_cast<qsizetype>(n)]) & 0xC0) == 0x80) {
            --n;
        }
    }
    std::memmove(dest, text.constData(), n);
    dest[n] = '\0';
}

} // namespace

void* StringRecordBuffer::GetFlippedWriteBuffer(int32_t, uint16_t* length) {
    *length = 0;
    if (m_text == nullptr || m_capacity == 0) {
        return nullptr;
    }
    // Ends the text inside its capacity before the functions below scan for a NUL; a byte of text
    // in the last place is lost.
    m_text[m_capacity - 1] = '\0';
    // The line ends are changed in the caller's own memory, so the text is in file form until the
    // release changes them back.
    if (m_flipMode != kStringFlipToLF) {
        StrMacToDOS(m_text, m_capacity);
    } else {
        replaceAll(m_text, '\r', '\n');
    }
    const QByteArray out = TranscodeCString(m_text, kTextEncodingUTF8, gWriteEncoding);
    // The length is 16 bits and counts the NUL, so 65534 bytes of text is the most that can be
    // handed out. On refusal the line ends are put back at once and the length stays 0.
    if (out.size() + 1 > UINT16_MAX) {
        restoreLineEnds();
        return nullptr;
    }
    *length = static_cast<uint16_t>(out.size() + 1);
    // The same address means the encodings were equal and no copy was made; a copy left from an
    // earlier write is dropped.
    if (out.constData() == m_text) {
        m_written.clear();
        return m_text;
    }
    m_written = out; // keeps its NUL after size()
    return m_written.data();
}

// Serves both directions: it undoes the change made for writing and brings text just read into
// memory form. In LF mode every LF becomes CR, whether or not it was a CR before the write.
void StringRecordBuffer::restoreLineEnds() {
    if (m_flipMode != kStringFlipToLF) {
        StrDOSToMac(m_text);
    } else {
        replaceAll(m_text, '\n', '\r');
    }
}

// Clearing m_written ends the life of a transcoded pointer handed out earlier, so the bytes must
// have been copied by now.
void StringRecordBuffer::ReleaseFlippedWriteBuffer(int32_t) {
    m_written.clear();
    if (m_text != nullptr && m_capacity > 0) {
        restoreLineEnds();
    }
}

void* StringRecordBuffer::GetReadBuffer(uint16_t* room) {
    *room = m_text != nullptr ? m_capacity : 0;
    return m_text;
}

bool StringRecordBuffer::ReleaseAndFlipReadBufferPtr(int32_t, uint16_t lengthRead) {
    if (m_text == nullptr || m_capacity == 0 || lengthRead > m_capacity) {
        return false;
    }
    // The bytes read need not hold a NUL: end the text within what was read and the capacity.
    const size_t len = strnlen(m_text, std::min<size_t>(lengthRead, m_capacity - 1));
    // With a capacity of 10 and 10 bytes read, at most 9 are kept. A length of 0 empties the text,
    // which is what happens when a stream runs short of bytes for this record.
    m_text[len] = '\0';
    restoreLineEnds();
    const QByteArray utf8 = TranscodeCString(m_text, gReadEncoding, kTextEncodingUTF8);
    if (utf8.constData() != m_text) {
        // UTF-8 can need more bytes than the stored form, so text that fitted when read may be
        // shortened here.
        copyBounded(m_text, m_capacity, utf8);
    }
    m_bytesRead = lengthRead;
    return true;
}

// --- SerializedRecordBuffer

SerializedRecordBuffer::SerializedRecordBuffer(int32_t byteOrder, uint16_t capacity)
    : DBBuf(byteOrder), m_block(capacity, 0), m_capacity(capacity) {}

void* SerializedRecordBuffer::GetFlippedWriteBuffer(int32_t, uint16_t* length) {
    *length = static_cast<uint16_t>(m_end);
    return m_block.data();
}

void* SerializedRecordBuffer::GetReadBuffer(uint16_t* room) {
    // The stream starts again, its bytes stay: a walk asks for the room a second time after filling it.
    m_read = m_write = m_end = 0;
    m_ok = true;
    *room = m_capacity;
    return m_block.data();
}

// Moves only the end of the data; reading starts at 0 because GetReadBuffer reset the positions,
// so that call has to come first.
bool SerializedRecordBuffer::ReleaseAndFlipReadBufferPtr(int32_t, uint16_t lengthRead) {
    if (lengthRead > m_capacity) {
        Clear();
        return false;
    }
    m_end = lengthRead;
    return true;
}

// Also runs when a write buffer is released, so the stream's bytes can be handed out only once.
// The refusal message is not touched here; resetStatus clears it.
void SerializedRecordBuffer::Clear() {
    std::fill(m_block.begin(), m_block.end(), 0);
    m_read = m_write = m_end = 0;
    m_ok = true;
}

bool SerializedRecordBuffer::InsertBytes(const void* bytes, uint16_t n) {
    // m_write never passes the capacity, so the subtraction cannot wrap. With a capacity of 100
    // and 98 bytes written, 2 more fit and 3 are refused. The failure mark is left to put().
    if (n > m_capacity - m_write) {
        return false;
    }
    if (n > 0) {
        std::memcpy(m_block.data() + m_write, bytes, n);
    }
    m_write += n;
    m_end = m_write;
    return true;
}

// Moves the counters without copying. The count adds to the write position, so pieces placed one
// after another add up.
bool SerializedRecordBuffer::AbsorbBytesInReadBuffer(uint16_t n) {
    if (n > m_capacity - m_write) {
        return false;
    }
    m_write += n;
    m_end = m_write;
    return true;
}

bool SerializedRecordBuffer::ExtractBytes(void* destination, uint16_t n) {
    if (n > remaining()) {
        return false;
    }
    if (n > 0) {
        std::memcpy(destination, m_block.data() + m_read, n);
    }
    m_read += n;
    return true;
}

QByteArray SerializedRecordBuffer::takeText() {
    const uint8_t* start = m_block.data() + m_read;
    const size_t left = remaining();
    const auto* nul = static_cast<const uint8_t*>(std::memchr(start, 0, left));
    const size_t len = nul != nullptr ? static_cast<size_t>(nul - start) : left;
    // Steps over the NUL only if there is one: from 61 62 00 63 the first call takes "ab" and
    // moves 3 bytes, the next takes "c" and moves 1, to the end of the data.
    m_read += nul != nullptr ? len + 1 : len;
    return QByteArray(reinterpret_cast<const char*>(start), static_cast<qsizetype>(len));
}

// Gives "" at the end of the data too, without marking failure; the QString extraction operator
// checks remaining() first for that reason.
QString SerializedRecordBuffer::ExtractNSString() {
    const QByteArray raw = takeText();
    if (raw.isEmpty()) {
        return QStringLiteral("");
    }
    return QString::fromUtf8(TranscodeCString(raw.constData(), gReadEncoding, kTextEncodingUTF8));
}

bool SerializedRecordBuffer::ExtractString(char* destination, size_t size) {
    if (remaining() == 0) {
        m_ok = false;
        return false;
    }
    const QByteArray raw = takeText();
    if (raw.isEmpty()) {
        return true;
    }
    const QByteArray utf8 = TranscodeCString(raw.constData(), gReadEncoding, kTextEncodingUTF8);
    // The size has to cover the NUL: 5 bytes of UTF-8 need a size of 6. The length is measured
    // after transcoding, which can differ from the stored length.
    if (destination == nullptr || static_cast<size_t>(utf8.size()) + 1 > size) {
        m_ok = false;
        return false;
    }
    std::memcpy(destination, utf8.constData(), static_cast<size_t>(utf8.size()) + 1);
    return true;
}

SerializedRecordBuffer& SerializedRecordBuffer::operator<<(float v) {
    uint32_t bits;
    // The float's bits travel as an integer, so the byte flip never passes through a float value
    // that could alter them.
    std::memcpy(&bits, &v, sizeof bits);
    return putInt(bits);
}

SerializedRecordBuffer& SerializedRecordBuffer::operator>>(float& v) {
    uint32_t bits = 0;
    if (ExtractBytes(&bits, sizeof bits)) {
        bits = FlipForOrder(bits, byteOrder());
        std::memcpy(&v, &bits, sizeof v);
    } else {
        m_ok = false;
    }
    return *this;
}

SerializedRecordBuffer& SerializedRecordBuffer::operator<<(const BalType& v) {
    // Checks both parts together, 2 bytes of flags and 4 of magnitude, so that half a value is
    // never written.
    if (6 > m_capacity - m_write) {
        m_ok = false;
        return *this;
    }
    putInt(v.FlagWord());
    return putInt(v.Magnitude());
}

SerializedRecordBuffer& SerializedRecordBuffer::operator>>(BalType& v) {
    if (remaining() < 6) {
        m_ok = false;
        return *this;
    }
    uint16_t flags = 0;
    uint32_t magnitude = 0;
    getInt(flags);
    getInt(magnitude);
    v.SetRaw(flags, magnitude);
    return *this;
}

SerializedRecordBuffer& SerializedRecordBuffer::operator<<(DateType v) {
    const std::optional<uint16_t> packed =
        CheckedPacked16(v, QStringLiteral("this record's stored layout"), &m_refusal);
    // A refused date leaves no gap, so later fields would sit two bytes early; check ok() before
    // using the bytes.
    if (!packed) {
        m_ok = false;
        return *this;
    }
    return putInt(*packed);
}

SerializedRecordBuffer& SerializedRecordBuffer::operator>>(DateType& v) {
    uint16_t word = 0;
    if (ExtractBytes(&word, sizeof word)) {
        v = DateType::FromPacked16(FlipForOrder(word, byteOrder()));
    } else {
        m_ok = false;
    }
    return *this;
}

SerializedRecordBuffer& SerializedRecordBuffer::operator<<(const GUID& v) {
    // The fields take 4 + 2 + 2 + 8 bytes; testing the sum first keeps a partial identifier out of
    // the stream.
    if (16 > m_capacity - m_write) {
        m_ok = false;
        return *this;
    }
    putInt(v.Data1);
    putInt(v.Data2);
    putInt(v.Data3);
    return put(v.Data4, sizeof v.Data4);
}

SerializedRecordBuffer& SerializedRecordBuffer::operator>>(GUID& v) {
    if (remaining() < 16) {
        m_ok = false;
        return *this;
    }
    GUID g;
    getInt(g.Data1);
    getInt(g.Data2);
    getInt(g.Data3);
    get(g.Data4, sizeof g.Data4);
    v = g;
    return *this;
}

SerializedRecordBuffer& SerializedRecordBuffer::operator<<(const char* text) {
    if (text == nullptr) {
        // The character literal selects the one-byte overload, so a null text is stored just like
        // an empty one and reads back as empty.
        return *this << '\0';
    }
    const QByteArray out = TranscodeCString(text, kTextEncodingUTF8, gWriteEncoding);
    // This test also protects the narrowing below: what passes is no larger than the 16-bit
    // capacity.
    if (out.size() + 1 > m_capacity - static_cast<qsizetype>(m_write)) {
        m_ok = false;
        return *this;
    }
    return put(out.constData(), static_cast<uint16_t>(out.size() + 1)); // the NUL after the text's bytes
}

SerializedRecordBuffer& SerializedRecordBuffer::operator<<(const QString& text) {
    if (text.isNull()) {
        return *this << '\0';
    }
    const QByteArray utf8 = text.toUtf8();
    return *this << utf8.constData();
}

SerializedRecordBuffer& SerializedRecordBuffer::operator<<(DBBuf& record) {
    uint16_t length = 0;
    void* bytes = record.GetFlippedWriteBuffer(byteOrder(), &length);
    if (bytes != nullptr && length > 0) {
        put(bytes, length);
    }
    // Released after put() has copied the bytes, and even when none were given, since a record may
    // have been changed in place to hand them out.
    record.ReleaseFlippedWriteBuffer(byteOrder());
    return *this;
}

SerializedRecordBuffer& SerializedRecordBuffer::operator>>(DBBuf& record) {
    uint16_t room = 0;
    void* target = record.GetReadBuffer(&room);
    uint16_t got = 0;
    if (target != nullptr && room > 0) {
        // The room counts as the exact size of the field: 20 bytes of room with 19 left takes
        // nothing, and the read position stays.
        if (room <= remaining()) {
            ExtractBytes(target, room);
            got = room;
        } else {
            m_ok = false;
        }
    }
    // The release runs in every case. A record without room gets 0 bytes, and its own answer alone
    // decides whether the stream is marked failed.
    if (!record.ReleaseAndFlipReadBufferPtr(byteOrder(), got)) {
        m_ok = false;
    }
    return *this;
}
