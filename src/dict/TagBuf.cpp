/*
 * Builds and walks buffers that hold several tagged records behind one header. The writer needs
 * Alloc first, then AddRecord for each record, which also keeps the total size in the header
 * current. The reader checks the header, then alternates between GetNextTag, which reads a record
 * header, and GetNextRecord, which takes that record's data. Its position, its end and the flag
 * telling whether a header or data comes next are the state these calls share.
 */
#include "dict/TagBuf.h"

#include "core/base/ErrorHandler.h"
#include "dict/DataDict.h"
#include "dict/gen/BlobsLayouts.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void put16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}

// Header fields, in memory order.
enum : size_t { kAnID = 0, kHdrSize = 2, kVersion = 4, kNewBufSize = 6, kDoNotUse = 8 };
enum : size_t { kTagID = 0, kTag = 2, kDataSize = 4, kDataVersion = 6 };

const DataDictInfo& bufHeaderDict() {
    static const std::unique_ptr<DataDictInfo> d = UTagBufHdr_DD();
    return *d;
}
const DataDictInfo& recHeaderDict() {
    static const std::unique_ptr<DataDictInfo> d = UTagRecHdr_DD();
    return *d;
}

} // namespace

// ---------------------------------------------------------------- writer

bool UTagBufWriter::Alloc() {
    // Appends the header without clearing the buffer, so it belongs before any record: setTotal
    // later writes the size at a fixed offset from the buffer's start.
    uint8_t h[kTagBufHdrSize] = {};
    put16(h + kAnID, kTagBufID);
    put16(h + kHdrSize, kTagBufHdrSize);
    put16(h + kVersion, 1);
    put16(h + kNewBufSize, kTagBufHdrSize);
    put16(h + kDoNotUse, 0);
    return AddBytes(h, sizeof h);
}

bool UTagBufWriter::AddBytes(const void* bytes, size_t n) {
    // A buffer can hold at most 29999 bytes, since reaching the limit is already refused. The size
    // field in the header is not updated here; AddRecord does that through setTotal.
    if (m_buffer.size() + n >= kTagBufMaxSize) {
        // Refused rather than cut: the caller keeps its records and can report what did not fit.
        TF_ERROR(kDataDictErrorCode, static_cast<int32_t>(m_buffer.size() + n), 1);
        return false;
    }
    const auto* b = static_cast<const uint8_t*>(bytes);
    m_buffer.insert(m_buffer.end(), b, b + n);
    return true;
}

void UTagBufWriter::setTotal() {
    if (m_buffer.size() >= kTagBufHdrSize) {
        put16(m_buffer.data() + kNewBufSize, static_cast<uint16_t>(m_buffer.size()));
    }
}

bool UTagBufWriter::AddRecord(const UTag& tag, DBBuf* record) {
    uint16_t length = 0;
    const void* data = record != nullptr ? record->GetFlippedWriteBuffer(byteOrder(), &length) : nullptr;
    // A null record, or one that gives no buffer, is still written as a header with data size 0.
    if (data == nullptr) {
        length = 0;
    }
    uint8_t h[kTagRecHdrSize];
    put16(h + kTagID, kTagRecID);
    put16(h + kTag, tag.tag);
    put16(h + kDataSize, length);
    put16(h + kDataVersion, tag.version);
    if (byteOrder() != kHostByteOrder) {
        recHeaderDict().Swap(h);
    }
    // Header and data are checked together, so no header is added without its data. With 29000
    // bytes present, 991 bytes of data fit (29000 + 8 + 991 = 29999) and 992 do not.
    bool ok = m_buffer.size() + sizeof h + length < kTagBufMaxSize;
    if (ok) {
        AddBytes(h, sizeof h);
        if (length > 0) {
            AddBytes(data, length);
        }
        setTotal();
    } else {
        TF_ERROR(kDataDictErrorCode, static_cast<int32_t>(m_buffer.size() + sizeof h + length), 1);
    }
    // The release pairs with GetFlippedWriteBuffer above and is made even when the record was
    // refused.
    if (record != nullptr) {
        record->ReleaseFlippedWriteBuffer(byteOrder());
    }
    return ok;
}

void* UTagBufWriter::GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) {
    // The swap is done on a copy, so m_buffer keeps its order and can still grow. Record headers
    // are not swapped here; the reader recognises the order of each one by its id.
    m_out = m_buffer;
    if (wantedOrder != byteOrder() && m_out.size() >= kTagBufHdrSize) {
        bufHeaderDict().Swap(m_out.data());
    }
    *length = static_cast<uint16_t>(m_out.size());
    return m_out.empty() ? nullptr : m_out.data();
}

void* UTagBufWriter::GetReadBuffer(uint16_t* room) {
    TF_ERROR(kDataDictErrorCode, 0, 0);
    *room = 0;
    return nullptr;
}

bool UTagBufWriter::ReleaseAndFlipReadBufferPtr(int32_t, uint16_t) {
    TF_ERROR(kDataDictErrorCode, 0, 0);
    return false;
}

// ---------------------------------------------------------------- reader

UTagBufReader::UTagBufReader(uint8_t* bytes, size_t length, int32_t byteOrder)
    : DBBuf(byteOrder), m_start(bytes), m_given(bytes != nullptr ? length : 0) {
    if (m_given >= kTagBufHdrSize &&
        VerifyBufHeader(m_start, m_given <= kTagBufMaxSize ? static_cast<uint16_t>(m_given) : 0)) {
        position(m_given);
    }
}

UTagBufReader::UTagBufReader(int32_t byteOrder) : DBBuf(byteOrder), m_own(kTagBufMaxSize, 0) {
    m_start = m_own.data();
    m_given = m_own.size();
    m_capacity = kTagBufMaxSize;
}

bool UTagBufReader::VerifyBufHeader(uint8_t* h, uint16_t size) {
    if (get16(h + kAnID) == kTagBufID) {
        setByteOrder(kHostByteOrder);
    } else if (get16(h + kAnID) == kTagBufIDSwapped) {
        bufHeaderDict().Swap(h);
        setByteOrder(GetOppositeByteOrder(kHostByteOrder));
    }
    const uint16_t total = get16(h + kNewBufSize);
    const uint16_t old = get16(h + kDoNotUse);
    // Older buffers kept the size in the last field.
    const bool repair = (size != 0 && old == size && total != size) ||
                        (old > 1 && ((total < old && old <= kTagBufMaxSize) || total > kTagBufMaxSize)) ||
                        (old <= 1 && total > kTagBufMaxSize);
    if (repair) {
        put16(h + kNewBufSize, old);
    }
    // Cleared after use, so a second check of the same header does not take it for an old size
    // again.
    put16(h + kDoNotUse, 0);
    return get16(h + kAnID) == kTagBufID && get16(h + kVersion) == 1 && get16(h + kHdrSize) == kTagBufHdrSize;
}

bool UTagBufReader::position(size_t available) {
    const uint16_t total = get16(m_start + kNewBufSize);
    m_valid = false;
    if (total < kTagBufHdrSize || total > available) {
        return false; // a buffer that claims more bytes than it has is not read at all
    }
    m_end = total;
    m_pos = kTagBufHdrSize;
    m_valid = true;
    m_atHeader = true;
    m_dataSize = 0;
    return true;
}

void UTagBufReader::SkipBufferHeader(uint16_t n) {
    m_valid = true;
    m_atHeader = true;
    setByteOrder(kByteOrderLittle);
    m_pos = kTagBufHdrSize;
    // Here n counts the bytes after the header: 100 puts the end at 110, or at the end of the
    // given bytes if that comes first.
    m_end = std::min<size_t>(m_given, size_t(kTagBufHdrSize) + n);
}

void* UTagBufReader::GetReadBuffer(uint16_t* room) {
    if (m_own.empty()) {
        TF_ERROR(kDataDictErrorCode, 0, 0);
        *room = 0;
        return m_start;
    }
    *room = m_capacity;
    return m_own.data();
}

bool UTagBufReader::ReleaseAndFlipReadBufferPtr(int32_t, uint16_t lengthRead) {
    // Reset first, so a failed read does not leave the reader on the records of an earlier one.
    m_valid = false;
    const size_t length = std::min<size_t>(lengthRead, m_given);
    if (length > kTagBufHdrSize - 1 && VerifyBufHeader(m_start, static_cast<uint16_t>(length))) {
        // The limit is the length just read, not the buffer's capacity, so bytes left from a
        // longer earlier read are not walked.
        position(length);
    }
    return m_valid;
}

void* UTagBufReader::GetFlippedWriteBuffer(int32_t, uint16_t* length) {
    TF_ERROR(kDataDictErrorCode, 0, 0);
    *length = 0;
    return nullptr;
}

void UTagBufReader::ReleaseFlippedWriteBuffer(int32_t) {
    TF_ERROR(kDataDictErrorCode, 0, 0);
}

bool UTagBufReader::GetNextTag(UTag& tag) {
    // Once a header with data has been read, GetNextRecord must take the data before the next
    // call. A call in between returns false and clears the size, after which that data can no
    // longer be taken.
    m_dataSize = 0;
    if (!m_valid || !m_atHeader || m_pos >= m_end) {
        return false;
    }
    if (m_end - m_pos < kTagRecHdrSize) {
        m_valid = false;
        return false;
    }
    uint8_t h[kTagRecHdrSize];
    // Works on a copy, so swapping leaves the bytes in the buffer as they were stored.
    std::memcpy(h, m_start + m_pos, sizeof h);
    if (get16(h + kTagID) == kTagRecIDSwapped) {
        recHeaderDict().Swap(h);
    } else if (get16(h + kTagID) != kTagRecID) {
        // The reader stays valid but does not move, so atEnd() is false and the caller can tell
        // this from a normal end.
        return false;
    }
    const uint16_t size = get16(h + kDataSize);
    // The subtraction cannot wrap, because at least 8 bytes were found above. With 20 bytes left,
    // the data may take up to 12.
    if (size > m_end - m_pos - kTagRecHdrSize) {
        m_valid = false; // the record would reach past the buffer
        return false;
    }
    m_pos += kTagRecHdrSize;
    tag.tag = get16(h + kTag);
    tag.version = get16(h + kDataVersion);
    tag.dataSize = size;
    m_dataSize = size;
    // A record without data leaves the reader at a header, so the next GetNextTag goes straight
    // on.
    if (size != 0) {
        m_atHeader = false;
    }
    return true;
}

const uint8_t* UTagBufReader::GetNextRecord() {
    if (!m_valid || m_atHeader || m_pos >= m_end || m_dataSize == 0) {
        return nullptr;
    }
    const uint8_t* data = m_start + m_pos;
    m_pos += m_dataSize;
    m_atHeader = true;
    return data;
}

bool UTagBufReader::GetNextRecord(DBBuf* record) {
    if (!m_valid || m_atHeader || m_pos >= m_end || m_dataSize == 0 || record == nullptr) {
        return false;
    }
    const uint8_t* data = m_start + m_pos;
    const uint16_t size = m_dataSize;
    uint16_t headerLength = 0;
    // A record with a separate header part gets its first bytes twice: with a header of 4 and data
    // of 20, bytes 0 to 3 go to the header and then all 20 to the read buffer.
    if (void* header = record->GetReadBufferHeader(&headerLength); header != nullptr && headerLength > 0) {
        const uint16_t n = std::min(headerLength, size);
        std::memcpy(header, data, n);
        record->ReleaseAndFlipReadBufferHeader(kByteOrderLittle, n);
    }
    uint16_t room = 0;
    void* buffer = record->GetReadBuffer(&room);
    bool ok = false;
    if (buffer != nullptr && room >= size) {
        std::memcpy(buffer, data, size);
        record->ReleaseAndFlipReadBufferPtr(kByteOrderLittle, size);
        ok = true;
    } else {
        // Too little room still ends the read with length 0, and the position moves on below, so
        // the walk can continue with the next record.
        record->ReleaseAndFlipReadBufferPtr(kByteOrderLittle, 0);
    }
    m_pos += size;
    m_atHeader = true;
    return ok;
}
