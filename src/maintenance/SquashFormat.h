#pragma once

// The bytes of a backup archive: its record layouts, the constants shared by the writer, the reader and the
// classifier, the packed backup date and the run-length coding of the file data.
//
// An archive is a sequence of records, each an 8-byte record header and a body, with a file's compressed
// data after its headers. Every numeric field is in the byte order of the machine that wrote it; a reader
// that meets the swapped record identifier swaps every header field (never the name bytes) and every
// run-length token header.

#include "dict/DataDict.h"
#include "dict/gen/BlobsLayouts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QDateTime;
class QString;

// The two archive extensions: this edition's and the other-platform edition's.
inline constexpr char Str_TFMAC_BACKUP[] = "tfmb";
inline constexpr char Str_TFWIN_BACKUP[] = "tfb";
// The company file's extension.
inline constexpr char Str_TF_Extension[] = "tf2012";

namespace squash {

inline constexpr uint16_t kRecordHeaderID = 0x8645;
inline constexpr uint16_t kRecordHeaderIDSwapped = 0x4586;

enum RecordKind : uint16_t {
    kDiskRecord = 0,
    kSquashRecord = 1,
    kFileRecord = 2,
    kFileContinuedRecord = 3,
    kDataRecord = 4,
    kAccountantsCopyRecord = 5,
};

inline constexpr uint16_t kFileVersion = 7;
inline constexpr uint16_t kModeRunLength = 4;
inline constexpr uint16_t kModeZlib = 5;
inline constexpr uint16_t kFileHeaderVersion = 2;
// The data version of a company file backed up here, and of an archive for the other-platform edition.
inline constexpr uint32_t kDataVersionCompany = 43;
inline constexpr uint32_t kDataVersionWinBackup = 469;

// Result codes of the archive layer.
inline constexpr int64_t kResultOK = 0;
inline constexpr int64_t kResultFailed = 1;
inline constexpr int64_t kResultSizeMismatch = 2;
inline constexpr int64_t kResultNotArchive = 1000;
inline constexpr int64_t kResultAccountantsCopy = 1002;

// Run-length token codes and the longest run or literal.
inline constexpr uint16_t kTokenLiteral = 0xF077;
inline constexpr uint16_t kTokenZeros = 0xF0F0;
inline constexpr uint16_t kTokenOnes = 0xF0FF;
inline constexpr uint16_t kMaxTokenCount = 65000;
inline constexpr size_t kBlockSize = 1024;
inline constexpr size_t kTokenHeaderSize = 4;

// Location code of the internal error for a token code not in the table.
inline constexpr int16_t kBadTokenErrorCode = 116;

// The name stored for a file whose stored name is empty.
inline constexpr char kNoNameSupplied[] = "no-name-supplied";

// Largest name bytes kept, and the name field's size.
inline constexpr int kMaxNameBytes = 255;
inline constexpr int kNameFieldSize = 256;

inline constexpr uint16_t kFileHeaderFixedSize = 22;

// The body size the writer gives each kind (the file header's depends on its name), and the largest a
// reader takes.
uint16_t RecordBodySize(uint16_t kind);
// Disk sizes of the fixed records.
inline constexpr uint16_t kRecordHeaderSize = 8;
inline constexpr uint16_t kDiskHeaderSize = 6;
inline constexpr uint16_t kSquashHeaderSize = 10;
inline constexpr uint16_t kDataHeaderSize = 4;
inline constexpr uint16_t kFileHeaderMaxSize = 278;
inline constexpr uint16_t kFileContinuedSize = 10;

// The smallest even number above the name's length.
int16_t StoredNameLength(int nameBytes);
// The name as stored: at most 255 bytes of it (never a part of a UTF-8 character), NUL-padded to its
// stored length. Answers the stored length.
int16_t StoreFileName(const QString& name, char (&field)[kNameFieldSize]);

// The backup date packed as the volume header keeps it: years since 1900, month, day, hour, minute and
// seconds / 2, from the most significant bit. The word's 32 bits are all taken, so from 2028 the year
// field holds the year's low 7 bits: the word is never read as a date, only compared between the volumes
// of one archive, which all carry the same word.
uint32_t PackBackupDate(int year1900, int month, int day, int hour, int minute, int second);

// The name read from a file header made safe to use as a file name: with dateFormat 0 only the part after
// the last backslash, then only the part after the last slash, drive prefixes, "..", control characters
// and NULs gone, the extension (and a second extension "MAC" when asked) removed; "no-name-supplied" when
// nothing is left.
QString CleanArchiveName(const char* stored, int storedLength, uint16_t dateFormat);

// The six layouts, each a data dictionary named after its record ("RecordHeader" ... "FileHeaderContinued");
// records are read and written field by field through them, so that an archive of the other byte order
// is swapped by its layouts' field lists.
enum class Layout { Record, Disk, Squash, Data, File, FileContinued };
const DataDictInfo& LayoutOf(Layout layout);
// The stored bytes of a record (in this machine's order) into out, which is zeroed first; answers the
// bytes written.
int32_t StoreRecord(Layout layout, const void* record, int16_t memSize, std::span<uint8_t> out);
template <typename T>
int32_t StoreRecord(Layout layout, const T& record, std::span<uint8_t> out) {
    return StoreRecord(layout, &record, int16_t(sizeof(T)), out);
}
// A stored record (in the archive's order) into its memory form; fields past the stored bytes stay 0.
void LoadRecord(Layout layout, bool swapped, const void* stored, uint16_t storedSize, void* record,
                int16_t memSize);
template <typename T>
void LoadRecord(Layout layout, bool swapped, const void* stored, uint16_t storedSize, T* record) {
    *record = T{};
    LoadRecord(layout, swapped, stored, storedSize, record, int16_t(sizeof(T)));
}

// The run-length coder of the writer. The source is fed in blocks of at most 1,024 bytes; every token
// header and literal is handed to the sink, which answers false to stop.
class RunLengthEncoder {
public:
    using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;

    explicit RunLengthEncoder(Sink sink) : m_sink(std::move(sink)) {}
    // False when the sink stopped.
    bool encodeBlock(std::span<const uint8_t> block);
    // Writes a run still carried over.
    bool finish();

private:
    bool emitRun(uint8_t value, uint16_t count);
    bool emitLiteral(const uint8_t* bytes, size_t count);

    Sink m_sink;
    bool m_carrying = false;
    uint8_t m_carryValue = 0;
    uint16_t m_carryCount = 0;
};

// The run-length decoder of the reader: compressed bytes in pieces cut anywhere, a token header cut by a
// piece end kept for the next. Runs come out in pieces of at most 1,024 bytes.
class RunLengthDecoder {
public:
    using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;

    RunLengthDecoder(bool swapped, Sink sink) : m_swapped(swapped), m_sink(std::move(sink)) {}
    // False when a token code is not in the table (badCode() tells it) or the sink stopped.
    bool feed(std::span<const uint8_t> bytes);
    bool badCode() const { return m_bad; }
    uint16_t lastCode() const { return m_code; }

private:
    bool emitRun(uint8_t value, size_t count);

    bool m_swapped;
    Sink m_sink;
    uint8_t m_header[kTokenHeaderSize] = {};
    size_t m_headerBytes = 0;
    size_t m_literalLeft = 0;
    uint16_t m_code = 0;
    bool m_bad = false;
};

} // namespace squash
