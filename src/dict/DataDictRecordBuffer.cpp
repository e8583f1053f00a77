/*
 * Moves one record, or an array of them, between its memory form and its disk form by way of a
 * dictionary. For writing, the record is packed into one internal byte buffer, which is handed
 * out; for reading, the caller fills that same buffer and the matching release call unpacks it.
 * Reads and writes share the buffer, so a pointer handed out holds its content until the next call
 * that fills it.
 */
#include "dict/DataDictRecordBuffer.h"

#include <algorithm>
#include <cstring>

DataDictRecordBuffer::DataDictRecordBuffer(int32_t byteOrder, void* record, const DataDictInfo& dictionary,
                                           int16_t memLength)
    : UncompressedRecordBuffer(byteOrder), m_record(record), m_dict(dictionary), m_memLength(memLength) {}

uint8_t* DataDictRecordBuffer::GetStoredBuf() {
    if (m_stored.empty()) {
        m_stored.assign(kStoredBufferSize, 0);
    }
    return m_stored.data();
}

void* DataDictRecordBuffer::GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) {
    uint8_t* buf = GetStoredBuf();
    const auto size =
        static_cast<uint16_t>(std::min<int32_t>(m_dict.DataDictDiskSizeDyn(m_record), kStoredBufferSize));
    // The buffer is reused, so bytes of an earlier record are cleared before packing.
    std::memset(buf, 0, size);
    if (m_record != nullptr) {
        m_dict.MemToDisk(byteOrder(), wantedOrder, std::span<uint8_t>(buf, size), m_record, m_memLength, -1);
    }
    *length = m_record != nullptr ? size : 0;
    return buf;
}

void* DataDictRecordBuffer::GetArrayFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length,
                                                       uint16_t count) {
    uint8_t* buf = GetStoredBuf();
    const size_t disk = size_t(m_dict.diskSize());
    const size_t mem = size_t(m_dict.memSize());
    size_t n = 0;
    // Stops before a record that would not fit whole: at 700 bytes each, 42 records take 29400 and
    // a 43rd would need 30100.
    for (uint16_t k = 0; k < count && m_record != nullptr && (n + 1) * disk <= kStoredBufferSize; ++k, ++n) {
        uint8_t* at = buf + n * disk;
        std::memset(at, 0, disk);
        m_dict.MemToDisk(byteOrder(), wantedOrder, std::span<uint8_t>(at, disk),
                         static_cast<const char*>(m_record) + k * mem, m_memLength, -1);
    }
    *length = static_cast<uint16_t>(n * disk);
    return buf;
}

void* DataDictRecordBuffer::GetReadBuffer(uint16_t* room) {
    *room = kStoredBufferSize;
    return GetStoredBuf();
}

bool DataDictRecordBuffer::ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) {
    // A read of length 0 leaves the record and the value map as they were, yet still counts as a
    // success with size 0.
    if (lengthRead != 0) {
        const auto n = static_cast<int16_t>(std::min<uint16_t>(lengthRead, kStoredBufferSize));
        QVariantMap map =
            m_dict.DiskToMem(byteOrder(), order, m_record, GetStoredBuf(), n, m_memLength, false);
        if (m_record == nullptr) {
            m_map = std::move(map);
        }
    }
    m_bytesRead = lengthRead;
    return true;
}

bool DataDictRecordBuffer::ReleaseArrayAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead,
                                                            uint16_t count) {
    if (lengthRead > 0 && count > 0 && m_record != nullptr) {
        const size_t disk = size_t(m_dict.diskSize());
        const size_t mem = size_t(m_dict.memSize());
        const size_t total = std::min<size_t>(lengthRead, kStoredBufferSize);
        const uint8_t* buf = GetStoredBuf();
        for (size_t k = 0; k < count && disk > 0 && k * disk < total; ++k) {
            // The last record may be partial: with 100-byte records and 250 bytes read, the third
            // gets 50.
            const auto n = static_cast<int16_t>(std::min(disk, total - k * disk));
            m_dict.DiskToMem(byteOrder(), order, static_cast<char*>(m_record) + k * mem, buf + k * disk, n,
                             m_memLength, false);
        }
    }
    m_bytesRead = lengthRead;
    return true;
}

bool DataDictRecordBuffer::ReleaseAndFlipReadBufferPtrNoDyn(int32_t order, uint16_t lengthRead) {
    if (lengthRead != 0) {
        const auto n = static_cast<int16_t>(std::min<uint16_t>(lengthRead, kStoredBufferSize));
        // The map that DiskToMem returns is dropped here, so valueMap() keeps what an earlier read
        // left.
        m_dict.DiskToMem(byteOrder(), order, m_record, GetStoredBuf(), n, m_memLength, true);
    }
    m_bytesRead = lengthRead;
    return true;
}
