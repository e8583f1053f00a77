#pragma once

// A record buffer that stores and reads a record through its data dictionary, so that tagged buffers,
// older record files and report blobs move records by the common record-buffer protocol.

#include "dict/DataDict.h"
#include "records/DBBuf.h"

#include <QVariantMap>

#include <cstdint>
#include <vector>

class DataDictRecordBuffer : public UncompressedRecordBuffer {
public:
    static constexpr uint16_t kStoredBufferSize = 30000;

    // record null: reads go into a value map. memLength 0: the dictionary's memory size.
    DataDictRecordBuffer(int32_t byteOrder, void* record, const DataDictInfo& dictionary,
                         int16_t memLength = 0);

    uint8_t* GetStoredBuf();
    void ResetData(void* record) { m_record = record; }

    // The record in the wanted order; its size counts its dynamic arrays.
    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    // count records laid out at the dictionary's memory size, stored at its static disk size each.
    void* GetArrayFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length, uint16_t count) override;
    void ReleaseFlippedWriteBuffer(int32_t) override {}
    void* GetReadBuffer(uint16_t* room) override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;
    bool ReleaseArrayAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead, uint16_t count) override;
    bool ReleaseAndFlipReadBufferPtrNoDyn(int32_t order, uint16_t lengthRead) override;

    // The map made by the last read without a record.
    const QVariantMap& valueMap() const { return m_map; }
    uint16_t sizeRead() const { return m_bytesRead; }

private:
    std::vector<uint8_t> m_stored;
    void* m_record;
    const DataDictInfo& m_dict;
    int16_t m_memLength;
    QVariantMap m_map;
};
