#pragma once

// The record layer over an open older record file: one record by index, key and record number
// (DBRecord), a walk over an index (DBIndex) or over the records of one key (DBKey), packed records
// described by a data list (CompressedRecordBuffer), the scrambling callbacks of the other edition's
// records, and the result codes they all answer.

#include "convert/legacy/LegacyLibrary.h"
#include "dict/DataListInfo.h"
#include "records/DBBuf.h"

#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace convert {

// Result codes.
using IOReturnType = int32_t;
enum : int32_t {
    kIORead = 100,
    kIONearSameKey = 101,
    kIONearNextKey = 102,
    kIONone = 2,
    kIOError = 0,
    kIODataErrorBit = 0x1000,
};
inline IOReturnType IORetSetDataError(IOReturnType r) {
    return r > 99 ? (r | kIODataErrorBit) : r;
}
inline IOReturnType IORecResult(IOReturnType r) {
    return r & ~kIODataErrorBit;
}
inline bool IODataError(IOReturnType r) {
    return (r & kIODataErrorBit) != 0;
}
inline bool IORetOK(IOReturnType r) {
    return r >= 100 && r <= 102;
}
inline bool IORetRecOK(IOReturnType r) {
    return IORetOK(IORecResult(r));
}
// The library code of the most recent call, program-wide.
extern int LastCIndexResultCode;
// A library code as a result: 0 gives 100, -1 and positive codes 2, codes below -1 give 0.
IOReturnType MapCIndexCode(int code);

// Location codes of the layer's internal errors.
enum : int16_t {
    kLegacyErrPacking = 42,
    kLegacyErrWrite = 88,
    kLegacyErrNotOpen = 89,
    kLegacyErrBuffer = 315,
    kLegacyErrKeyType = 317,
    kLegacyErrWalkKeyType = 338,
};

class DBCallback {
public:
    virtual ~DBCallback() = default;
    virtual bool CallBeforeWrite(void* data, uint32_t length) = 0;
    virtual bool CallAfterRead(void* data, uint32_t length) = 0;
};

// List records of the other edition: each byte xor its position.
class CEDCallback : public DBCallback {
public:
    bool CallBeforeWrite(void* data, uint32_t length) override;
    bool CallAfterRead(void* data, uint32_t length) override { return CallBeforeWrite(data, length); }
};

// Transaction records of the other edition: each byte xor its position with the top bit set.
class CTxnCallback : public DBCallback {
public:
    bool CallBeforeWrite(void* data, uint32_t length) override;
    bool CallAfterRead(void* data, uint32_t length) override { return CallBeforeWrite(data, length); }
};

class DBRec {
public:
    explicit DBRec(CFILE& file);
    virtual ~DBRec() = default;
    DBRec(const DBRec&) = delete;
    DBRec& operator=(const DBRec&) = delete;

    virtual uint32_t GetRecNum() const { return 0; }
    virtual int32_t GetKey() const { return 0; }
    virtual int32_t GetNumericKey() const { return 0; }
    virtual int32_t GetLongKey() const { return 0; }
    virtual void InstallCallbacks(DBCallback*) {}
    virtual IOReturnType First(DBBuf&) { return 0; }
    virtual IOReturnType Next(DBBuf&) { return 0; }
    virtual IOReturnType Find(DBBuf&, int32_t, uint32_t) { return 0; }

    CFILE& file() const { return m_file; }
    int byteOrder() const { return m_byteOrder; }

protected:
    CFILE& m_file;
    int m_byteOrder;
};

class DBRecord : public DBRec {
public:
    DBRecord(CFILE& file, int16_t index, int32_t key, uint32_t recNum);
    DBRecord(CFILE& file, int16_t index, const char* textKey, uint32_t recNum);

    uint32_t GetRecNum() const override { return m_recNum; }
    int32_t GetKey() const override { return m_key; }
    int32_t GetNumericKey() const override { return m_key; }
    int32_t GetLongKey() const override { return m_key; }
    void InstallCallbacks(DBCallback* callback) override { m_callback = callback; }

    IOReturnType Read(DBBuf& buffer);
    IOReturnType ReadPartial(DBBuf& buffer);
    IOReturnType ReadHeader(DBBuf& buffer);
    IOReturnType ReadHeaderAndDynArray(DBBuf& buffer);
    IOReturnType ReadArray(DBBuf& buffer, uint16_t count);
    IOReturnType ReadGetSize(DBBuf& buffer, uint32_t* size);
    bool Write(DBBuf& buffer);
    bool WriteArray(DBBuf& buffer, uint16_t count);
    bool Exists();
    IOReturnType Delete();

    // Keeps the record's bytes for a later FlushDeferredWrites; reads of it see them at once.
    bool DeferredWrite(DBBuf& buffer);
    static void FlushDeferredWrites(CFILE& file);

    virtual IOReturnType InternalRead(void* buffer, uint32_t size);
    virtual IOReturnType InternalReadPartial(void* buffer, uint32_t size);
    virtual bool InternalWrite(const void* data, uint32_t length);

private:
    const void* keyArgument() const;
    bool keyTypeKnown();
    const LegacyDeferredWrite* pendingWrite() const;
    IOReturnType readWith(DBBuf& buffer, bool partial, bool noDyn);

    int16_t m_index;
    int32_t m_key = 0;
    int16_t m_shortKey = 0;
    std::string m_text;
    uint32_t m_recNum;
    int m_keyType = -1;
    DBCallback* m_callback = nullptr;
};

class DBIterator : public DBRec {
public:
    DBIterator(CFILE& file, int16_t index);

    uint32_t GetRecNum() const override { return m_recNum; }
    int32_t GetKey() const override { return m_key; }
    int32_t GetNumericKey() const override { return m_key; }
    int32_t GetLongKey() const override { return m_key; }
    int16_t GetShortKey() const { return int16_t(m_key & 0xFFFF); }
    uint16_t GetUShortKey() const { return uint16_t(m_key & 0xFFFF); }
    const char* GetStringKey() const { return m_text.c_str(); }
    bool positioned() const { return m_positioned; }
    int16_t index() const { return m_index; }

    IOReturnType Delete();

protected:
    // The handle's position of this index is this iterator's entry.
    bool inStep() const;
    // Finds the saved entry again: 100, 101, 102, or a mapped code.
    IOReturnType resync(void* place, uint16_t room);
    void saveState();
    bool keyTypeKnown(int16_t errorCode);
    // A step's library code as a result, then the callback, the buffer and the saved state.
    IOReturnType finishStep(DBBuf& buffer, IOReturnType result, void* place);
    const void* savedKey() const;

    int16_t m_index;
    int32_t m_key = -1;
    int16_t m_shortKey = 0;
    std::string m_text;
    uint32_t m_recNum = uint32_t(-1);
    int m_keyType = -1;
    bool m_positioned = false;
    DBCallback* m_callback = nullptr;
};

class DBManualIterator : public DBIterator {
public:
    using DBIterator::DBIterator;
    void InstallCallbacks(DBCallback* callback) override { m_callback = callback; }
};

class DBIndex : public DBManualIterator {
public:
    DBIndex(CFILE& file, int16_t index) : DBManualIterator(file, index) {}

    IOReturnType First(DBBuf& buffer) override;
    IOReturnType Next(DBBuf& buffer) override;
    IOReturnType Find(DBBuf& buffer, int32_t key, uint32_t recNum) override;
    IOReturnType Find(DBBuf& buffer, const char* textKey, uint32_t recNum);
    virtual IOReturnType Prev(DBBuf& buffer);
    virtual IOReturnType Last(DBBuf& buffer);

private:
    IOReturnType findWith(DBBuf& buffer, const void* key, uint32_t recNum);
};

class DBKey : public DBManualIterator {
public:
    DBKey(CFILE& file, int16_t index, int32_t key);
    DBKey(CFILE& file, int16_t index, const char* textKey);

    IOReturnType First(DBBuf& buffer) override;
    IOReturnType Next(DBBuf& buffer) override;
    IOReturnType Find(DBBuf& buffer, int32_t key, uint32_t recNum) override;
    virtual IOReturnType Prev(DBBuf& buffer);
    virtual IOReturnType Last(DBBuf& buffer);

    int32_t Count();
    bool GetFirstRecNum(uint32_t* recNum);
    bool GetLastRecNum(uint32_t* recNum);
    bool DeleteAll();

private:
    const void* searchKey() const;
    bool carriesSearchKey() const;
    IOReturnType keepToKey(IOReturnType result);

    int32_t m_searchKey = 0;
    int16_t m_searchShort = 0;
    std::string m_searchText;
};

// A packed record kind: its data dictionary, the list of packed fields and a scratch disk image.
class LegacyDataList {
public:
    explicit LegacyDataList(std::unique_ptr<DataListInfo> info);

    DataListInfo& info() { return *m_info; }
    const DataDictInfo& dictInfo() const { return m_info->dictInfo(); }
    int16_t diskSize() const { return m_info->diskSize(); }
    int16_t extraSize() const { return m_extra; }
    // The field list over the image, made on first use (internal error 315 when it cannot be made).
    const std::vector<DataListItem>& GetDataList();
    uint8_t* ClearDiskBuf();
    uint8_t* image() { return m_image.data(); }
    int imageSize() const { return int(m_image.size()); }

    // Direction 1: CR LF to CR in every text field; 0: CR to CR LF where the grown text fits.
    void ConvertStringFields(int direction);
    bool ConvertMemToDisk(int order, const void* memory, int16_t memSize);
    QVariantMap ConvertDiskToMem(int order, void* memory, int16_t memSize);
    // Unpacks length packed bytes into the image and from there into memory (or the map).
    bool DecompressAndCopyData(const uint8_t* packed, int length, int order, int32_t version, void* memory,
                               int16_t memSize, QVariantMap* map, int* consumed = nullptr);

private:
    std::unique_ptr<DataListInfo> m_info;
    std::vector<uint8_t> m_image;
    int16_t m_extra = 0;
};

// Packed records of one data list.
class CompressedRecordBuffer : public DBBuf {
public:
    CompressedRecordBuffer(LegacyDataList& list, void* memory, CFILE& file, int16_t memSize = 0);

    uint8_t* GetBuf();
    void* GetFlippedWriteBuffer(int32_t order, uint16_t* length) override;
    void* GetArrayFlippedWriteBuffer(int32_t order, uint16_t* length, uint16_t count) override;
    void ReleaseFlippedWriteBuffer(int32_t order) override;
    void* GetReadBuffer(uint16_t* room) override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t length) override;
    bool ReleaseAndFlipReadBufferPtrNoDyn(int32_t order, uint16_t length) override {
        return ReleaseAndFlipReadBufferPtr(order, length);
    }
    bool ReleaseArrayAndFlipReadBufferPtr(int32_t order, uint16_t length, uint16_t count) override;

    // The fields of the last record read without a memory record.
    const QVariantMap& fieldMap() const { return m_map; }

private:
    int16_t memSize() const;

    LegacyDataList& m_list;
    void* m_memory;
    CFILE& m_file;
    int16_t m_memSize;
    std::vector<uint8_t> m_packed;
    QVariantMap m_map;
};

using DeferredWriteInfoType = LegacyDeferredWrite;

} // namespace convert
