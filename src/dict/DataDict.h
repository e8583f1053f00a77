#pragma once

// Data dictionaries: one table per packed record layout, describing its fields in stored order with the
// place of each field in the program's in-memory structure. DataDictInfo wraps one table and converts
// records between their stored form (in either byte order and a record text encoding) and memory, or
// into a map of named values.

#include <QVariantMap>

#include "core/base/DateType.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum TFDataDictType : int32_t {
    kDDEnd = 0,
    kDDText = 1,
    kDDShort = 2,
    kDDUShort = 3,
    kDDULong = 4,
    kDDIndexKey = 5,
    kDDVatCode = 6,
    kDDDate = 7,
    kDDWinDate = 8,
    kDDDateObject = 9,
    kDDDateObjectAlt = 10,
    kDDAmount = 11,
    kDDAmountObject = 12,
    kDDWinAmount = 13,
    kDDLongOrShort = 14,
    kDDEnum = 15,
    kDDDocNumber = 16,
    kDDModTime = 17,
    kDDShortArray = 18,
    kDDRecNum = 19,
    kDDByteFlag = 20,
    kDDBool = 21,
    kDDByte = 22,
    kDDBitStart = 23,
    kDDBitEnd = 24,
    kDDBitFlag = 25,
    kDDBitBool = 26,
    kDDBitByte = 27,
    kDDBitShort = 28,
    kDDPad = 29,
    kDDArray = 30,
    kDDDynArray = 31,
    kDDPtrArray = 32,
    kDDDynPtrArray = 33,
    kDDArrayEnd = 34,
    kDDBitShortAlt = 35,
    kDDBitPad = 36,
    kDDString = 37,
    kDDBytes = 38,
    kDDSubrecord = 39,
    kDDTime = 40,
    kDDColor = 41,
    kDDAttributes = 42,
    kDDRecNum32 = 46,
    kDDRecNum32To16 = 47,
    kDDChars = 48,
};

// Location code of internal errors of the dictionaries (table defects; not continuable).
inline constexpr int16_t kDataDictErrorCode = 315;
// Location code of a bit group met by an in-place swap (continuable).
inline constexpr int16_t kDataDictSwapErrorCode = 338;

// One entry of a table. Tables end at the first entry of type kDDEnd.
struct TFDataDict {
    int32_t type;
    int16_t param;
    int16_t offset; // in the memory structure; relative to the element inside arrays
    const char* name;
};

// Direction of MoveEnum.
enum AnEnumMoveDirection : int32_t { kEnumDiskToMem = 0, kEnumMemToDisk = 1 };

// One item of the field list handed to an outside record-file library (16 bytes in its own form).
struct DataListItem {
    uint32_t address = 0;
    const char* name = nullptr;
    int16_t size = 0;
    uint8_t keyNumber = 0;
    char typeLetter = 0;
    uint8_t kind1 = 0;
    uint8_t kind2 = 0;
    uint16_t unused = 0;
};

// A cursor over a table.
class TFDataDictParseContext {
public:
    explicit TFDataDictParseContext(const TFDataDict* table) : table_(table), entry_(table) {}

    void NextField() {
        ++entry_;
        ++index_;
    }
    void PrevField() {
        --entry_;
        --index_;
    }
    bool IsLastField() const { return entry_->type == kDDEnd; }
    const TFDataDict* Field() const { return entry_; }
    int32_t FieldType() const { return entry_->type; }
    int16_t FieldInfo() const { return entry_->param; }
    int16_t FieldOffset() const { return entry_->offset; }
    const char* FieldName() const { return entry_->name; }
    int32_t EntryIndex() const { return index_; }

    int16_t NumBits() const { return entry_->param; }
    int16_t StaticArrayElements() const { return entry_->param; }
    int16_t DynArrayElemCountOffset() const { return entry_->param; }
    int16_t ArrayMemSize() const { return entry_->param; }
    int16_t SegFieldIndex() const { return entry_->param; }
    int16_t BitFieldDataSize() const { return entry_->param; }
    int16_t EnumFieldDataSize() const { return entry_->param; }
    // The signed 16-bit count at record + parameter.
    int16_t DynArrayElements(const void* record) const;
    int16_t DiskSize() const;

    bool IsArrayStart() const { return entry_->type >= kDDArray && entry_->type <= kDDDynPtrArray; }
    bool IsArrayEnd() const { return entry_->type == kDDArrayEnd; }
    bool IsArrayField() const { return entry_->type >= kDDArray && entry_->type <= kDDArrayEnd; }

    // From an array start: its matching end; from an array end: its matching start. Called elsewhere, an
    // internal error.
    TFDataDictParseContext GetArrayEnd() const;
    void ToArrayEnd() { *this = GetArrayEnd(); }
    TFDataDictParseContext GetArrayStart() const;
    void ToArrayStart() { *this = GetArrayStart(); }
    int16_t GetArrayMemSize() const { return GetArrayEnd().ArrayMemSize(); }

private:
    TFDataDictParseContext(const TFDataDict* table, const TFDataDict* entry, int32_t index)
        : table_(table), entry_(entry), index_(index) {}

    const TFDataDict* table_;
    const TFDataDict* entry_;
    int32_t index_ = 0;
};

// One level of the size computation.
struct SizeInfo {
    int32_t size = 0;
    int32_t elements = 0;
};

// Disk bytes of one entry (0 for entries that hold no bytes of their own).
int16_t DataDictEntryToDiskSize(const TFDataDict* entry);

// Bytes a field of plain memory form (no object reference) takes in memory; 0 for object references and
// for entries without a memory place.
constexpr size_t DataDictPlainMemWidth(int32_t type, int16_t param) {
    switch (type) {
    case kDDText:
    case kDDBytes:
    case kDDChars:
        return size_t(param);
    case kDDDocNumber:
        return param == 0 ? 12 : size_t(param);
    case kDDShortArray:
        return 2 * size_t(param);
    case kDDEnum:
        return (param == 0 || param == 2 || param == 4) ? 2 : 4;
    case kDDLongOrShort:
        return param == 2 ? 2 : 4;
    case kDDAmount:
    case kDDWinAmount:
    case kDDTime:
        return 6;
    case kDDULong:
    case kDDWinDate:
    case kDDModTime:
    case kDDAttributes:
    case kDDRecNum32:
        return 4;
    case kDDDate:
        return sizeof(DateType); // held wide in memory, stored in 2 bytes
    case kDDShort:
    case kDDUShort:
    case kDDVatCode:
    case kDDRecNum:
    case kDDColor:
    case kDDBitShort:
    case kDDBitShortAlt:
    case kDDRecNum32To16:
        return 2;
    case kDDByteFlag:
    case kDDBool:
    case kDDByte:
    case kDDBitFlag:
    case kDDBitBool:
    case kDDBitByte:
        return 1;
    default:
        return 0;
    }
}

// The wrapper of one table: its memory size, static disk size and record name, and the conversions.
class DataDictInfo {
public:
    DataDictInfo(TFDataDict* table, int16_t memSize, const char* name);

    const TFDataDict* dictionary() const { return m_table; }
    int16_t diskSize() const { return m_diskSize; }
    int16_t memSize() const { return m_memSize; }
    const char* name() const { return m_name; }

    // Makes the offsets of the fields inside sub-records absolute, once per table: later calls find the
    // marked begin entry and change nothing.
    static void OneTimeAdjustOffsets(TFDataDict* table);

    int16_t DataDictDiskSize() const;
    // The disk size of this record, its dynamic arrays counted.
    int16_t DataDictDiskSizeDyn(const void* record) const;
    int16_t GetDynDiskSize(const void* record) const { return DataDictDiskSizeDyn(record); }
    bool IsDynamic() const;
    int16_t GetNumDataListFields() const;

    // Disk (2 or 1) and memory (2 or 4) bytes of an enumeration of the size code; answers 'H'.
    static char EnumSizes(int16_t sizeCode, int16_t* diskSize = nullptr, int16_t* memSize = nullptr);
    static constexpr int16_t EnumDiskSize(int16_t code) {
        return (code == 0 || code == 2 || code == 4) ? 2 : 1;
    }
    static constexpr int16_t EnumMemSize(int16_t code) {
        return (code == 0 || code == 2 || code == 4) ? 2 : 4;
    }

    // Reads stored bytes (in srcOrder) into the record (in dstOrder), or, without a record, into the map it
    // answers. Reading stops at the end of the stored bytes: a field that does not fit before the end and
    // every field after it are left as they were. memLength 0 is the memory size.
    QVariantMap DiskToMem(int32_t srcOrder, int32_t dstOrder, void* record, const void* stored,
                          int16_t storedLength, int16_t memLength, bool skipDynamic) const;
    // Writes the record (held in srcOrder) into dest in dstOrder, never past dest's end; the caller zeroes
    // dest. fieldLimit -1 writes every field. Answers the bytes written (the end of the last field). A date
    // field holds the 16-bit packed date: a record with a date after 12/31/2027 is refused, dest is left
    // zeroed, the answer is 0 and *refused (when given) names the date.
    int32_t MemToDisk(int32_t srcOrder, int32_t dstOrder, std::span<uint8_t> dest, const void* record,
                      int16_t memLength, int32_t fieldLimit = -1, DateType* refused = nullptr) const;
    // The same over a destination of DataDictDiskSizeDyn(record) bytes.
    void* MemToDisk(int32_t srcOrder, int32_t dstOrder, void* dest, const void* record, int16_t memLength,
                    int32_t fieldLimit, int16_t* written) const;
    void* MemToDisk(int32_t srcOrder, int32_t dstOrder, void* dest, const void* record,
                    int16_t memLength) const {
        return MemToDisk(srcOrder, dstOrder, dest, record, memLength, -1, nullptr);
    }
    // The record as stored bytes of its dynamic disk size; no bytes for a refused record (see MemToDisk).
    std::vector<uint8_t> MemToDiskBytes(int32_t srcOrder, int32_t dstOrder, const void* record,
                                        DateType* refused = nullptr) const;

    // In-place swaps of layouts whose memory form is their disk form. Answer the end of the record(s), or
    // null without a table. Records of fixed size only: a layout with dynamic arrays answers null.
    void* Swap(void* record) const;
    void* SwapArray(void* records, int32_t count) const;
    void* SwapDictData(void* record) const;
    // The swap of a record of the other byte order in `length` bytes into this one, its dynamic counts read
    // from it; null, leaving the bytes as they were, when the record reaches past them.
    void* Swap(void* record, size_t length) const;

    static int32_t MoveEnum(int32_t srcOrder, int32_t dstOrder, int16_t sizeCode, const void* from, void* to,
                            AnEnumMoveDirection direction);

    // The record-file library's field list; addresses are base + disk offset (diskOffsets) or + memory
    // offset.
    std::vector<DataListItem> CreateDATALISTFromDict(uint32_t base, bool diskOffsets) const;

private:
    const TFDataDict* m_table;
    int16_t m_diskSize = 0;
    int16_t m_memSize;
    const char* m_name;
};
