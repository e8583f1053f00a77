#pragma once

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/ByteOrder.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Text encoding numbers of stored records.
enum : int32_t {
    kTextEncodingUTF8 = 4,
    kTextEncodingWindowsLatin1 = 12,
    kTextEncodingMacRoman = 30,
};

// A 16-byte identifier: a 32-bit and two 16-bit fields that follow the byte order, then 8 plain bytes.
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    bool operator==(const GUID&) const = default;
};

// Base of every record buffer: hands out a record's bytes flipped into a wanted byte order for writing and
// takes bytes of a given order for reading, flipping them back into memory order.
//
// Writing: GetFlippedWriteBuffer, copy the bytes out, ReleaseFlippedWriteBuffer with the same order (the
// record may have been flipped in place in between). Reading: GetReadBuffer gives where and how much may be
// copied; ReleaseAndFlipReadBufferPtr with the order and the number of bytes copied says whether the record
// is usable. Returned pointers belong to the buffer and stay valid until the matching release.
class DBBuf {
public:
    explicit DBBuf(int32_t byteOrder = kByteOrderUnknown) : m_byteOrder(byteOrder) {}
    DBBuf(const DBBuf&) = delete;
    DBBuf& operator=(const DBBuf&) = delete;
    virtual ~DBBuf() = default;

    virtual void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length);
    virtual void* GetArrayFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length, uint16_t count);
    virtual void ReleaseFlippedWriteBuffer(int32_t order) {}
    virtual void* GetReadBufferHeader(uint16_t* length);
    virtual bool ReleaseAndFlipReadBufferHeader(int32_t order, uint16_t lengthRead) { return true; }
    virtual void* GetReadBuffer(uint16_t* room);
    virtual bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) { return true; }
    virtual bool ReleaseArrayAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead, uint16_t count) {
        return false;
    }
    virtual bool ReleaseAndFlipReadBufferPtrNoDyn(int32_t order, uint16_t lengthRead) { return false; }

    int32_t byteOrder() const { return m_byteOrder; }
    void setByteOrder(int32_t order) { m_byteOrder = order; }

    // The text re-encoded. Equal encodings (and an empty text) give the text itself without a copy, so the
    // result must not outlive the argument. Bytes that are not valid in the source encoding are read as
    // Mac OS Roman; characters the target cannot hold become '?'. A null text gives the empty text.
    static QByteArray TranscodeCString(const char* text, int32_t fromEncoding, int32_t toEncoding);
    static bool StringHasHiBit(const char* text);

    // The encodings of text read from and written into stored records (UTF-8 unless a conversion of older
    // files sets them for its run; see ScopedRecordEncodings).
    static int32_t gReadEncoding;
    static int32_t gWriteEncoding;

private:
    int32_t m_byteOrder;
};

// Sets both record text encodings for a scope and puts the previous ones back on leaving it.
class ScopedRecordEncodings {
public:
    ScopedRecordEncodings(int32_t readEncoding, int32_t writeEncoding)
        : m_read(DBBuf::gReadEncoding), m_write(DBBuf::gWriteEncoding) {
        DBBuf::gReadEncoding = readEncoding;
        DBBuf::gWriteEncoding = writeEncoding;
    }
    ~ScopedRecordEncodings() {
        DBBuf::gReadEncoding = m_read;
        DBBuf::gWriteEncoding = m_write;
    }
    ScopedRecordEncodings(const ScopedRecordEncodings&) = delete;
    ScopedRecordEncodings& operator=(const ScopedRecordEncodings&) = delete;

private:
    int32_t m_read;
    int32_t m_write;
};

// The base behaviour plus a count of bytes read.
class UncompressedRecordBuffer : public DBBuf {
public:
    explicit UncompressedRecordBuffer(int32_t byteOrder) : DBBuf(byteOrder) {}

protected:
    uint16_t m_bytesRead = 0;
};

// A block of memory moved as it is, whatever the byte order.
class NoFlipRecordBuffer : public UncompressedRecordBuffer {
public:
    NoFlipRecordBuffer(void* memory, uint16_t size)
        : UncompressedRecordBuffer(kByteOrderUnknown), m_memory(memory), m_writeSize(size), m_readSize(size) {
    }

    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t) override {}
    void* GetReadBuffer(uint16_t* room) override;
    // False when more bytes are claimed than the memory holds.
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;

    uint16_t bytesRead() const { return m_bytesRead; }

private:
    void* m_memory;
    uint16_t m_writeSize;
    uint16_t m_readSize;
};

enum StringRecordBufferFlipMode : int32_t {
    kStringFlipToLF = 0,   // CR <-> LF
    kStringFlipToCRLF = 1, // CR <-> CR LF
};

// A NUL-terminated UTF-8 text of fixed capacity, written with the line ends and encoding of a file and read
// back into this program's form.
class StringRecordBuffer : public UncompressedRecordBuffer {
public:
    StringRecordBuffer(char* text, uint16_t capacity, StringRecordBufferFlipMode mode)
        : UncompressedRecordBuffer(kByteOrderUnknown), m_text(text), m_capacity(capacity), m_flipMode(mode) {}

    // The text with the file's line ends in gWriteEncoding, its length counting the NUL.
    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    // Puts the line ends of the text back.
    void ReleaseFlippedWriteBuffer(int32_t order) override;
    void* GetReadBuffer(uint16_t* room) override;
    // Converts line ends and text from gReadEncoding to UTF-8 in place (truncated to the capacity). False
    // when more bytes are claimed than the capacity.
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;

    uint16_t bytesRead() const { return m_bytesRead; }

private:
    void restoreLineEnds();

    char* m_text;
    uint16_t m_capacity;
    int32_t m_flipMode;
    QByteArray m_written; // the transcoded text handed out, when it is not the text itself
};

// Stands for no record: no bytes in either direction.
class NullRecordBuffer : public DBBuf {
public:
    NullRecordBuffer() : DBBuf(kByteOrderUnknown) {}
    bool ReleaseAndFlipReadBufferHeader(int32_t, uint16_t) override { return true; }
    bool ReleaseAndFlipReadBufferPtr(int32_t, uint16_t) override { return true; }
    bool ReleaseArrayAndFlipReadBufferPtr(int32_t, uint16_t, uint16_t) override { return true; }
    bool ReleaseAndFlipReadBufferPtrNoDyn(int32_t, uint16_t) override { return true; }
};

// A byte stream of at most `capacity` bytes with typed insertion and extraction in its byte order.
//
// Every insertion that would pass the capacity and every extraction that finds too few bytes does nothing
// and marks the stream failed (see ok()); the value read into stays as it was.
class SerializedRecordBuffer : public DBBuf {
public:
    SerializedRecordBuffer(int32_t byteOrder, uint16_t capacity);

    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t order) override { Clear(); }
    void* GetReadBuffer(uint16_t* room) override;
    // False, leaving the stream empty, when more bytes are claimed than the capacity.
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;

    void Clear();
    bool InsertBytes(const void* bytes, uint16_t n);
    // For n bytes a caller has already placed at the write position.
    bool AbsorbBytesInReadBuffer(uint16_t n);
    bool ExtractBytes(void* destination, uint16_t n);
    // The next text (up to a NUL or the end of data) in UTF-8; "" for an empty text.
    QString ExtractNSString();
    // The next text transcoded to UTF-8 into destination (at most size - 1 bytes and a NUL); an empty
    // text leaves destination untouched. False when there is no text left or it does not fit (the read
    // position then moves past it all the same).
    bool ExtractString(char* destination, size_t size);

    uint16_t capacity() const { return m_capacity; }
    uint16_t length() const { return static_cast<uint16_t>(m_end); }
    size_t readPosition() const { return m_read; }
    size_t remaining() const { return m_end - m_read; }
    const uint8_t* data() const { return m_block.data(); }
    bool ok() const { return m_ok; }
    void resetStatus() {
        m_ok = true;
        m_refusal.clear();
    }
    // Why a date was not written; empty when none was refused.
    const QString& refusal() const { return m_refusal; }

    SerializedRecordBuffer& operator<<(char v) { return put(&v, 1); }
    SerializedRecordBuffer& operator<<(signed char v) { return put(&v, 1); }
    SerializedRecordBuffer& operator<<(unsigned char v) { return put(&v, 1); }
    SerializedRecordBuffer& operator<<(int16_t v) { return putInt(v); }
    SerializedRecordBuffer& operator<<(uint16_t v) { return putInt(v); }
    SerializedRecordBuffer& operator<<(int32_t v) { return putInt(v); }
    SerializedRecordBuffer& operator<<(uint32_t v) { return putInt(v); }
    SerializedRecordBuffer& operator<<(float v);
    // The flag word, then the magnitude.
    SerializedRecordBuffer& operator<<(const BalType& v);
    // The 16-bit packed date: a date after 12/31/2027 writes nothing, marks the stream failed and leaves
    // its message in refusal().
    SerializedRecordBuffer& operator<<(DateType v);
    SerializedRecordBuffer& operator<<(const GUID& v);
    // The text transcoded to gWriteEncoding with its NUL; a null pointer writes a single NUL.
    SerializedRecordBuffer& operator<<(const char* text);
    SerializedRecordBuffer& operator<<(const QString& text);
    // The record's write buffer in this stream's order.
    SerializedRecordBuffer& operator<<(DBBuf& record);

    SerializedRecordBuffer& operator>>(char& v) { return get(&v, 1); }
    SerializedRecordBuffer& operator>>(signed char& v) { return get(&v, 1); }
    SerializedRecordBuffer& operator>>(unsigned char& v) { return get(&v, 1); }
    SerializedRecordBuffer& operator>>(int16_t& v) { return getInt(v); }
    SerializedRecordBuffer& operator>>(uint16_t& v) { return getInt(v); }
    SerializedRecordBuffer& operator>>(int32_t& v) { return getInt(v); }
    SerializedRecordBuffer& operator>>(uint32_t& v) { return getInt(v); }
    SerializedRecordBuffer& operator>>(float& v);
    SerializedRecordBuffer& operator>>(BalType& v);
    SerializedRecordBuffer& operator>>(DateType& v);
    SerializedRecordBuffer& operator>>(GUID& v);
    SerializedRecordBuffer& operator>>(QString& text) {
        if (remaining() == 0) {
            m_ok = false;
        } else {
            text = ExtractNSString();
        }
        return *this;
    }
    // Fills the record's read buffer with as many bytes as it has room for; when the stream holds fewer the
    // record is released with 0 bytes read and the stream is marked failed.
    SerializedRecordBuffer& operator>>(DBBuf& record);

private:
    SerializedRecordBuffer& put(const void* bytes, uint16_t n) {
        if (!InsertBytes(bytes, n)) {
            m_ok = false;
        }
        return *this;
    }
    SerializedRecordBuffer& get(void* bytes, uint16_t n) {
        if (!ExtractBytes(bytes, n)) {
            m_ok = false;
        }
        return *this;
    }
    template <class T>
    SerializedRecordBuffer& putInt(T v) {
        const T flipped = FlipForOrder(v, byteOrder());
        return put(&flipped, sizeof(T));
    }
    template <class T>
    SerializedRecordBuffer& getInt(T& v) {
        T raw;
        if (ExtractBytes(&raw, sizeof(T))) {
            v = FlipForOrder(raw, byteOrder());
        } else {
            m_ok = false;
        }
        return *this;
    }
    // The next text's bytes (without its NUL); moves the read position past it.
    QByteArray takeText();

    std::vector<uint8_t> m_block; // sized to the capacity once; never moves
    size_t m_read = 0;
    size_t m_write = 0;
    size_t m_end = 0;
    uint16_t m_capacity;
    bool m_ok = true;
    QString m_refusal;
};
