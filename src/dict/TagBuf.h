#pragma once

// Tagged multi-record buffers: a 10-byte header, then records, each an 8-byte header (tag, data size,
// data version) and its data. Several records of different kinds travel as one binary value.
//
// A buffer read from storage is untrusted: the reader checks every size against the bytes it was given,
// and a buffer or record that would reach past them ends the walk instead of being read.

#include "records/DBBuf.h"

#include <cstdint>
#include <vector>

inline constexpr uint16_t kTagBufID = 261;         // 0x0105
inline constexpr uint16_t kTagBufIDSwapped = 1281; // the same written in the other byte order
inline constexpr uint16_t kTagRecID = 1797;        // 0x0705
inline constexpr uint16_t kTagRecIDSwapped = 1287;
inline constexpr uint16_t kTagBufHdrSize = 10;
inline constexpr uint16_t kTagRecHdrSize = 8;
inline constexpr uint16_t kTagBufMaxSize = 30000; // a whole buffer stays below this

// The caller's view of one record header.
struct UTag {
    uint16_t tag = 0;
    uint16_t version = 0;
    uint16_t dataSize = 0;
};

class UTagBufWriter : public DBBuf {
public:
    explicit UTagBufWriter(int32_t byteOrder = kByteOrderLittle) : DBBuf(byteOrder) {}

    // Starts the buffer with its header.
    bool Alloc();
    // False, adding nothing, when the buffer would reach the size limit.
    bool AddBytes(const void* bytes, size_t n);
    // Appends the record's write buffer under the tag; false when it does not fit.
    bool AddRecord(const UTag& tag, DBBuf* record);

    // The whole buffer; its header in the wanted order.
    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t) override {}
    // A writer cannot be read into.
    void* GetReadBuffer(uint16_t* room) override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;

    const std::vector<uint8_t>& bytes() const { return m_buffer; }

private:
    void setTotal();

    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_out;
};

class UTagBufReader : public DBBuf {
public:
    // A reader over bytes the caller owns (and that outlive the reader); the header is checked, and repaired
    // or swapped in those bytes, at once.
    UTagBufReader(uint8_t* bytes, size_t length, int32_t byteOrder = kByteOrderLittle);
    // A reader with its own buffer, filled through the record-buffer protocol.
    explicit UTagBufReader(int32_t byteOrder = kByteOrderLittle);

    void* GetReadBuffer(uint16_t* room) override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;
    // A reader cannot be written out.
    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t order) override;

    // The next record header; false at the end of the records, on an unknown record id, or on a record
    // whose data would reach past the buffer.
    bool GetNextTag(UTag& tag);
    bool GetNext(UTag& tag) { return GetNextTag(tag); }
    // The current record's data inside the buffer (not flipped), stepping past it; null when there is none.
    const uint8_t* GetNextRecord();
    // Copies the current record's data into the record buffer (as byte order 1) and steps past it.
    bool GetNextRecord(DBBuf* record);

    // Checks the header (size: the bytes known to hold the buffer, 0 when unknown): recognises and swaps a
    // header of the other order and repairs the size fields of older buffers. True when it is valid.
    bool VerifyBufHeader(uint8_t* header, uint16_t size);
    // Marks the reader valid at the first record of an n-byte buffer without a header check.
    void SkipBufferHeader(uint16_t n);

    bool valid() const { return m_valid; }
    // Every record was walked: the reader stands after the last one, nothing damaged on the way.
    bool atEnd() const { return m_valid && m_atHeader && m_pos >= m_end; }
    // The data size of the record whose header was read last.
    uint16_t lastDataSize() const { return m_dataSize; }

private:
    bool position(size_t available);

    std::vector<uint8_t> m_own;
    uint8_t* m_start = nullptr;
    size_t m_given = 0; // bytes that really lie at m_start
    size_t m_pos = 0;
    size_t m_end = 0;
    uint16_t m_capacity = 0;
    bool m_valid = false;
    bool m_atHeader = false;
    uint16_t m_dataSize = 0;
};
