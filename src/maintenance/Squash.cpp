/*
 * Packs files into an archive of tagged records and unpacks such an archive, with its input and
 * output done by the caller's callback. Squash and Unsquash go through runEngine, which lets one
 * run happen at a time and gives it a fresh Engine. Writing puts a disk header, an archive header
 * and a copy flag first, then a file's headers and compressed data, and goes back to fill in the
 * file's sizes. Reading checks the records in that order before it decodes. Results are zero on
 * success; within the data stream the first error stays in m_squashError and stops the rest.
 */
#include "maintenance/Squash.h"

#include "core/base/Decompress.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

using namespace squash;

namespace {

bool gArchiveBusy = false;

// Marks the one archive operation that may run.
class BusyGuard {
public:
    // A guard that finds the flag already set takes nothing, and its destructor then leaves the
    // flag to the guard that holds it.
    BusyGuard() : m_taken(!gArchiveBusy) {
        if (m_taken)
            gArchiveBusy = true;
    }
    ~BusyGuard() {
        if (m_taken)
            gArchiveBusy = false;
    }
    // A copy would clear the flag a second time, possibly while another run holds it.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool taken() const { return m_taken; }

private:
    bool m_taken;
};

constexpr size_t kSourcePiece = 49152;
// Room for one piece plus the margin: 49152 + 10240 = 59392. The three numbers have to change
// together, and a piece must stay below 65536 because it is passed as a 16-bit count.
constexpr size_t kBufferSize = 59392;
constexpr int64_t kReadDangerMargin = 10240;
constexpr int kRetries = 3;
// The callback's answer for trying a volume again, up to kRetries times; other errors end the
// operation at once.
constexpr int64_t kRetry = -1;

const char kNotArchiveWarning[] =
    "To open a Tallyfold for Windows file, you must first create a file for the Mac.  In Tallyfold 2008 for "
    "Windows, choose File > Utilities > Copy Company File for Tallyfold Mac to create a .TFB backup file "
    "that "
    "can be opened in Tallyfold for Mac.";

intptr_t addr(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}

// The state of one running operation.
class Engine {
public:
    // Both are kept by reference and have to outlive the engine.
    Engine(SquashData& data, const SquashCallback& callback) : m_data(data), m_callback(callback) {}

    int64_t squash(int16_t fileHeaderVersion);
    int64_t unsquash(bool headerOnly);
    bool probe();

private:
    // What the answer means depends on op: mostly it is a result code, but for kSqFreeSpace,
    // kSqFileCount, kSqTotalSize and kSqDataVersion it is the value asked for.
    int64_t call(int16_t op, intptr_t a1 = 0, intptr_t a2 = 0) { return m_callback(op, m_data, a1, a2); }

    // ---- Volume I/O
    int64_t writeVolume(const void* bytes, size_t count);
    int64_t readVolume(void* bytes, size_t count, size_t* done);
    int64_t tell(int64_t* position) { return call(kSqTell, m_volume, addr(position)); }
    int64_t seek(int64_t position) { return call(kSqSeek, m_volume, intptr_t(position)); }
    int64_t closeCurDisk();

    // ---- Writing
    int64_t writeDiskRecord(uint16_t kind, uint16_t size, uint16_t version, const void* body,
                            bool checkSpace);
    // The record is laid out in a buffer of the largest size, and size says how much of it is
    // written: a file header ends after its name, and the rest of the name field is left out.
    template <typename T>
    int64_t writeRecord(uint16_t kind, uint16_t size, uint16_t version, Layout layout, const T& record,
                        bool checkSpace) {
        uint8_t stored[kFileHeaderMaxSize];
        StoreRecord(layout, record, stored);
        // The name's bytes as they are, never re-encoded.
        if constexpr (std::is_same_v<T, FileHeader>)
            std::memcpy(stored + kFileHeaderFixedSize, record.fileName, sizeof record.fileName);
        return writeDiskRecord(kind, size, version, stored, checkSpace);
    }
    int64_t initNewDisk();
    int64_t updateFileHeader(int16_t continued, uint32_t expSize, uint32_t impBytes);
    int64_t writeArchiveHeaders();
    int64_t writeOneFile(int16_t index);
    int64_t writeFileHeaders(int16_t index);
    void dataPhase();
    bool refillSource();
    bool writeSquashBuff(const uint8_t* bytes, size_t count);
    void flushOutput(bool all);

    // ---- Reading
    int64_t readRecHeader(RecordHeader* header);
    int64_t readBody(void* body, uint16_t size);
    // The caller has to check size against kFileHeaderMaxSize first, because the buffer here has
    // that length and the size of a file header comes from the archive.
    template <typename T>
    int64_t readRecord(Layout layout, uint16_t size, T* record) {
        uint8_t stored[kFileHeaderMaxSize] = {};
        if (const int64_t r = readBody(stored, size))
            return r;
        // A short file header is its name cut short: the layout reads the whole of it, zeroes included.
        LoadRecord(layout, m_swapped, stored, layout == Layout::File ? kFileHeaderMaxSize : size, record);
        if constexpr (std::is_same_v<T, FileHeader>)
            std::memcpy(record->fileName, stored + kFileHeaderFixedSize, sizeof record->fileName);
        return kResultOK;
    }
    int64_t getDiskN(bool quiet);
    int64_t readAndVerifySquashHeader();
    int64_t readAccountantsCopyFlag();
    int64_t readAndVerifyFileHeader(FileHeader* header);
    int64_t readAndVerifyContinuedHeader();
    int64_t extractFiles();
    int64_t skipFile();
    int64_t extractOne(SquashFileInfo& info);
    void decode();
    void skipLeftover();
    size_t readSquashBuff(uint8_t* buffer, size_t count);
    bool writeDestBuff(const uint8_t* bytes, size_t count);

    SquashData& m_data;
    const SquashCallback& m_callback;

    int16_t m_fileHeaderVersion = kFileHeaderVersion;
    int16_t m_diskNumber = 0;
    bool m_diskIsOpen = false;
    int32_t m_volume = -1;
    uint32_t m_squashDate = 0;
    // Free space of the volume while writing, its unread bytes while reading.
    int64_t m_bytesRemaining = 0;
    int16_t m_fileCount = 0;
    // Where the record of the file being written begins; updateFileHeader goes back there.
    int64_t m_squashFilePos = 0;
    // The source file while writing, the extracted file while reading.
    int32_t m_sourceFileID = -1;
    int64_t m_clientSourceSize = 0;
    // While writing, the bytes read from the source so far; while reading, the size the header
    // announces.
    int64_t m_unsquashedSize = 0;
    // Compressed bytes of the current file on this volume, counted up while writing and down while
    // reading.
    int64_t m_squashedSize = 0;
    int64_t m_expBytesWritten = 0;
    // While reading, tells that the file's data run on to another volume.
    bool m_thisFileContinued = false;
    // Holds the cause of a failure in the data stream, because the encoders and decoders pass back
    // a flag or a count and not the code.
    int64_t m_squashError = 0;
    // The archive's byte order is the opposite of the one written here; the run-length decoder
    // needs to know it too.
    bool m_swapped = false;
    bool m_orderKnown = false;
    uint16_t m_squashMode = kModeRunLength;
    uint32_t m_backupSize = 0;

    // Writing: the source read ahead, and the compressed output collected for the volume.
    std::vector<uint8_t> m_read;
    // Next byte to encode, the mark from which a refill is due, and the end of the valid bytes in
    // m_read.
    int64_t m_readPos = 0, m_readDanger = 0, m_readEnd = 0;
    bool m_readEOF = false;
    std::vector<uint8_t> m_write;
    size_t m_writePos = 0;
};

int64_t Engine::writeVolume(const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    // The count passed to the callback has 16 bits, so 100000 bytes go out as 65535 and then
    // 34465. A short write is a failure.
    while (count > 0) {
        SquashIOBlock io;
        io.handle = m_volume;
        io.buffer = const_cast<char*>(p);
        io.count = uint16_t(std::min<size_t>(count, 0xFFFF));
        if (const int64_t r = call(kSqWrite, addr(&io)))
            return r;
        if (io.done != io.count)
            return kResultFailed;
        p += io.count;
        count -= io.count;
    }
    return kResultOK;
}

int64_t Engine::readVolume(void* bytes, size_t count, size_t* done) {
    *done = 0;
    char* p = static_cast<char*>(bytes);
    while (count > 0) {
        SquashIOBlock io;
        io.handle = m_volume;
        io.buffer = p;
        io.count = uint16_t(std::min<size_t>(count, 0xFFFF));
        if (const int64_t r = call(kSqRead, addr(&io)))
            return r;
        const uint16_t got = std::min(io.done, io.count);
        *done += got;
        // A short read ends the loop without an error; the caller decides from done whether that
        // was enough.
        if (got < io.count)
            break;
        p += got;
        count -= got;
    }
    return kResultOK;
}

int64_t Engine::closeCurDisk() {
    if (!m_diskIsOpen)
        return kResultOK;
    // Cleared before the call, so that a second closeCurDisk does nothing even when this close
    // failed.
    m_diskIsOpen = false;
    return call(kSqCloseVolume, m_volume);
}

// ---- Writing

int64_t Engine::writeDiskRecord(uint16_t kind, uint16_t size, uint16_t version, const void* body,
                                bool checkSpace) {
    // Header and body are checked together before either is written, so that a record that does
    // not fit is not begun. updateFileHeader passes false because it overwrites bytes that were
    // already counted.
    if (checkSpace && m_bytesRemaining < int64_t(size) + kRecordHeaderSize)
        return kResultFailed;
    const RecordHeader header{kRecordHeaderID, int16_t(kind), size, version};
    uint8_t stored[kRecordHeaderSize];
    StoreRecord(Layout::Record, header, stored);
    if (const int64_t r = writeVolume(stored, sizeof stored))
        return r;
    if (const int64_t r = writeVolume(body, size))
        return r;
    if (checkSpace)
        m_bytesRemaining -= int64_t(size) + kRecordHeaderSize;
    return kResultOK;
}

int64_t Engine::initNewDisk() {
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        ++m_diskNumber;
        // Only one volume can be made.
        if (m_diskNumber != 1) {
            call(kSqAskVolume, m_diskNumber);
            return kResultFailed;
        }
        int64_t r = call(kSqCreateVolume, m_diskNumber, addr(&m_volume));
        if (r == kRetry) {
            // Takes the number back, so that the next attempt is for volume 1 again.
            --m_diskNumber;
            continue;
        }
        if (r)
            return r;
        // Set before the checks below, since closeCurDisk does nothing while it is false.
        m_diskIsOpen = true;
        m_bytesRemaining = call(kSqFreeSpace);
        if (m_bytesRemaining <= 0) {
            closeCurDisk();
            return kResultFailed;
        }
        const DiskHeader disk{uint16_t(m_diskNumber), m_squashDate};
        r = writeRecord(kDiskRecord, kDiskHeaderSize, 1, Layout::Disk, disk, true);
        if (r) {
            closeCurDisk();
            return r;
        }
        // Asked again after the disk header is on the volume; the answer replaces the running
        // count.
        m_bytesRemaining = call(kSqFreeSpace);
        return kResultOK;
    }
    return kResultFailed;
}

int64_t Engine::updateFileHeader(int16_t continued, uint32_t expSize, uint32_t impBytes) {
    // The position is kept and restored at the end, so that writing goes on where it stopped.
    int64_t here = 0;
    if (const int64_t r = tell(&here))
        return r;
    if (const int64_t r = seek(m_squashFilePos))
        return r;
    uint8_t stored[kRecordHeaderSize + kFileHeaderMaxSize] = {};
    size_t done = 0;
    int64_t r = readVolume(stored, kRecordHeaderSize, &done);
    if (r || done != kRecordHeaderSize)
        return r ? r : kResultFailed;
    RecordHeader header;
    // Read without swapping, because this same run wrote the record.
    LoadRecord(Layout::Record, false, stored, kRecordHeaderSize, &header);
    // Makes sure, before anything is overwritten, that the position still leads to a file record
    // and that its body fits the buffer.
    if (header.recordHeaderID != kRecordHeaderID ||
        (header.recordType != kFileRecord && header.recordType != kFileContinuedRecord) ||
        header.recordSize > kFileHeaderMaxSize || header.recordSize < kFileContinuedSize)
        return kResultFailed;
    uint8_t* body = stored + kRecordHeaderSize;
    r = readVolume(body, header.recordSize, &done);
    if (r || done != header.recordSize)
        return r ? r : kResultFailed;
    // The continuation header is the first three fields of the file header.
    if (header.recordType == kFileRecord) {
        // The name after the fixed fields stays as it is.
        FileHeader file;
        LoadRecord(Layout::File, false, body, kFileHeaderMaxSize, &file);
        file.continued = continued;
        file.expSize = expSize;
        file.impBytes = impBytes;
        uint8_t fixed[kFileHeaderMaxSize];
        StoreRecord(Layout::File, file, fixed);
        std::memcpy(body, fixed, kFileHeaderFixedSize);
    } else {
        const FileHeaderContinued part{continued, expSize, impBytes};
        StoreRecord(Layout::FileContinued, part, {body, kFileContinuedSize});
    }
    if ((r = seek(m_squashFilePos)))
        return r;
    if ((r = writeDiskRecord(uint16_t(header.recordType), header.recordSize, header.recordVersion, body,
                             false)))
        return r;
    return seek(here);
}

int64_t Engine::writeArchiveHeaders() {
    const int64_t files = call(kSqFileCount);
    const int64_t total = call(kSqTotalSize);
    // The count goes into a 16-bit field and the total into a 32-bit one, so at most 32767 files
    // and 4294967295 bytes are accepted. No files or a total of zero is refused too.
    if (files <= 0 || files > INT16_MAX || total <= 0 || total > int64_t(UINT32_MAX))
        return kResultFailed;
    m_fileCount = int16_t(files);
    const SquashHeader header{kFileVersion, int16_t(kModeRunLength), m_fileCount, uint32_t(total)};
    if (const int64_t r = writeRecord(kSquashRecord, kSquashHeaderSize, 1, Layout::Squash, header, true))
        return r;
    const uint8_t accountantsCopy = 0;
    return writeDiskRecord(kAccountantsCopyRecord, 1, 1, &accountantsCopy, true);
}

int64_t Engine::squash(int16_t fileHeaderVersion) {
    m_fileHeaderVersion = fileHeaderVersion;
    SquashDateBlock date;
    int64_t r = call(kSqDate, addr(&date));
    m_squashDate = PackBackupDate(date.year, date.month, date.day, date.hour, date.minute, date.second);
    if (!r)
        r = initNewDisk();
    if (!r)
        r = writeArchiveHeaders();
    for (int16_t i = 0; !r && i < m_fileCount; ++i)
        r = writeOneFile(i);
    // The volume is closed after a failure as well, and the first error outranks the result of
    // closing.
    const int64_t closed = closeCurDisk();
    return r ? r : closed;
}

int64_t Engine::writeFileHeaders(int16_t index) {
    // Noted before the header is written: its two sizes are still zero and can be filled in only
    // after the data have gone through.
    if (const int64_t r = tell(&m_squashFilePos))
        return r;
    SquashFileInfo info;
    info.fileNumber = index;
    info.handle = m_sourceFileID;
    if (const int64_t r = call(kSqFileInfo, addr(&info)))
        return r;
    FileHeader header{};
    header.dateFormat = int16_t(info.dateFormat);
    header.creationDate = info.creationDate;
    header.modificationDate = info.modificationDate;
    // The length stops at the terminator, or at the smaller of the two limits when there is none
    // before it.
    const int nameBytes = int(qstrnlen(info.name, std::min<size_t>(sizeof info.name, kMaxNameBytes)));
    std::memcpy(header.fileName, info.name, size_t(nameBytes));
    header.fileNameLen = StoredNameLength(nameBytes);
    // Kept so that writeOneFile can compare it with the number of bytes really read.
    m_clientSourceSize = info.size;
    if (const int64_t r = writeRecord(kFileRecord, uint16_t(kFileHeaderFixedSize + header.fileNameLen),
                                      uint16_t(m_fileHeaderVersion), Layout::File, header, true))
        return r;
    // readAndVerifyFileHeader expects a data header after a file header of version 2 or higher, so
    // the two conditions have to agree.
    if (m_fileHeaderVersion > 1) {
        const DataHeader data{uint32_t(call(kSqDataVersion))};
        return writeRecord(kDataRecord, kDataHeaderSize, 1, Layout::Data, data, true);
    }
    return kResultOK;
}

int64_t Engine::writeOneFile(int16_t index) {
    int64_t r = kResultOK;
    // A file is not begun on a volume with less than one block of room.
    if (m_bytesRemaining < int64_t(kBlockSize)) {
        closeCurDisk();
        if ((r = initNewDisk()))
            return r;
    }
    m_unsquashedSize = 0;
    m_squashedSize = 0;
    if ((r = call(kSqOpenSource, index, addr(&m_sourceFileID))))
        return r;
    r = writeFileHeaders(index);
    if (!r) {
        dataPhase();
        r = m_squashError ? m_squashError
                          : updateFileHeader(0, uint32_t(m_unsquashedSize), uint32_t(m_squashedSize));
    }
    // The source was opened above, so it is closed whether or not the headers and data went
    // through.
    call(kSqCloseSource, index, m_sourceFileID);
    // The source changed while it was read.
    if (!r && m_clientSourceSize != m_unsquashedSize)
        r = kResultFailed;
    return r;
}

bool Engine::refillSource() {
    // dataPhase refills once m_readPos has reached m_readDanger, so at most 10240 bytes are unread
    // here. Moved to the front, they leave room for a full piece of 49152.
    const int64_t unread = m_readEnd - m_readPos;
    std::memmove(m_read.data(), m_read.data() + m_readPos, size_t(unread));
    SquashIOBlock io;
    io.handle = m_sourceFileID;
    io.buffer = reinterpret_cast<char*>(m_read.data() + unread);
    io.count = uint16_t(kSourcePiece);
    m_squashError = call(kSqRead, addr(&io));
    const int64_t got = std::min(io.done, io.count);
    // A short read is taken as the end of the source. A source of exactly 49152 bytes therefore
    // needs a second read, which brings nothing and sets the flag.
    if (got < int64_t(kSourcePiece))
        m_readEOF = true;
    m_readPos = 0;
    m_readEnd = unread + got;
    // After a full first read the mark stands at 49152 - 10240 = 38912. A short source can put it
    // below zero, which does no harm, since m_readEOF prevents another refill.
    m_readDanger = m_readEnd - kReadDangerMargin;
    return m_squashError == 0;
}

void Engine::dataPhase() {
    m_read.assign(kBufferSize, 0);
    m_write.assign(kBufferSize, 0);
    m_readPos = m_readDanger = m_readEnd = 0;
    m_readEOF = false;
    m_writePos = 0;
    m_squashError = 0;
    RunLengthEncoder encoder(
        [this](const uint8_t* bytes, size_t count) { return writeSquashBuff(bytes, count); });
    while (!m_squashError) {
        if (m_readPos >= m_readDanger && !m_readEOF && !refillSource())
            break;
        // Near the end of the source the last block may be shorter than kBlockSize; a length of
        // zero ends the loop.
        const int64_t length = std::min<int64_t>(m_readEnd - m_readPos, int64_t(kBlockSize));
        if (length <= 0)
            break;
        m_unsquashedSize += length;
        const bool going = encoder.encodeBlock({m_read.data() + m_readPos, size_t(length)});
        m_readPos += length;
        if (!going)
            break;
    }
    // finish may still hand bytes to writeSquashBuff, so the error is tested again after it, and
    // what is left in m_write goes out last.
    if (!m_squashError && encoder.finish() && !m_squashError)
        flushOutput(true);
}

bool Engine::writeSquashBuff(const uint8_t* bytes, size_t count) {
    if (m_squashError)
        return false;
    // Before the end of the source fewer than 49152 bytes wait here between calls, so a count of
    // up to 10240 fits behind them. The encoder must not hand over more than that at once.
    std::memcpy(m_write.data() + m_writePos, bytes, count);
    m_writePos += count;
    if (m_writePos >= kSourcePiece || m_readEOF)
        flushOutput(m_readEOF);
    return m_squashError == 0;
}

void Engine::flushOutput(bool all) {
    // Without all, one piece goes out and the rest waits: of 50000 bytes, 49152 are written and
    // 848 move to the front.
    size_t amount = all ? m_writePos : std::min(m_writePos, kSourcePiece);
    size_t offset = 0;
    while (amount > 0 && !m_squashError) {
        // The clamp turns a negative count of free bytes into 0, so that the volume counts as
        // full.
        const size_t piece = size_t(std::clamp<int64_t>(m_bytesRemaining, 0, int64_t(amount)));
        if (piece > 0) {
            if ((m_squashError = writeVolume(m_write.data() + offset, piece)))
                break;
            m_squashedSize += int64_t(piece);
            m_bytesRemaining -= int64_t(piece);
            offset += piece;
            amount -= piece;
        }
        if (amount == 0)
            break;
        // The volume is full: the file goes on on the next one, which cannot be made.
        if ((m_squashError = updateFileHeader(1, uint32_t(m_clientSourceSize), uint32_t(m_squashedSize))))
            break;
        // Starts again from zero, because the compressed size in a header covers the part on its
        // own volume.
        m_squashedSize = 0;
        closeCurDisk();
        if ((m_squashError = initNewDisk()))
            break;
        if ((m_squashError = tell(&m_squashFilePos)))
            break;
        const FileHeaderContinued continued{0, 0, 0};
        m_squashError = writeRecord(kFileContinuedRecord, kFileContinuedSize, uint16_t(m_fileHeaderVersion),
                                    Layout::FileContinued, continued, true);
    }
    std::memmove(m_write.data(), m_write.data() + offset, m_writePos - offset);
    m_writePos -= offset;
}

// ---- Reading

int64_t Engine::readRecHeader(RecordHeader* header) {
    uint8_t stored[kRecordHeaderSize];
    size_t done = 0;
    const int64_t r = readVolume(stored, sizeof stored, &done);
    if (r)
        return r;
    if (done != sizeof stored)
        return kResultFailed;
    // The mark is compared in its raw form, since the byte order is not known until the mark is
    // recognised.
    uint16_t id;
    std::memcpy(&id, stored, sizeof id);
    bool swapped;
    if (id == kRecordHeaderID)
        swapped = false;
    else if (id == kRecordHeaderIDSwapped)
        swapped = true;
    else
        return kResultFailed;
    // Every record of an archive is in the byte order of its first.
    if (m_orderKnown && swapped != m_swapped)
        return kResultFailed;
    m_orderKnown = true;
    m_swapped = swapped;
    LoadRecord(Layout::Record, swapped, stored, sizeof stored, header);
    m_bytesRemaining -= kRecordHeaderSize;
    return kResultOK;
}

int64_t Engine::readBody(void* body, uint16_t size) {
    size_t done = 0;
    const int64_t r = readVolume(body, size, &done);
    if (r)
        return r;
    if (done != size)
        return kResultFailed;
    m_bytesRemaining -= size;
    return kResultOK;
}

int64_t Engine::getDiskN(bool quiet) {
    // Advanced once for all attempts, so a retry looks for the same volume. From the second volume
    // on, the callback is asked for it before it is opened.
    ++m_diskNumber;
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        if (m_diskNumber > 1 && call(kSqAskVolume, m_diskNumber) == kRetry)
            continue;
        int64_t size = 0;
        const int64_t r = call(kSqOpenVolume, addr(&m_volume), addr(&size));
        if (r == kRetry)
            continue;
        if (r)
            return r;
        m_diskIsOpen = true;
        m_bytesRemaining = size;
        // A new volume settles its byte order anew from its first record.
        m_orderKnown = false;
        RecordHeader header{};
        DiskHeader disk{};
        const bool read = readRecHeader(&header) == kResultOK && header.recordType == kDiskRecord &&
                          header.recordSize == kDiskHeaderSize &&
                          readRecord(Layout::Disk, kDiskHeaderSize, &disk) == kResultOK;
        // A later volume must carry the expected number and the first volume's date, so that a
        // volume of another backup is not read as the continuation.
        if (read && disk.diskNumber == uint16_t(m_diskNumber) &&
            (m_diskNumber == 1 || disk.backupDate == m_squashDate)) {
            if (m_diskNumber == 1)
                m_squashDate = disk.backupDate;
            return kResultOK;
        }
        closeCurDisk();
        if (!quiet)
            TFWarnMsg(QString::fromLatin1(kNotArchiveWarning));
        return kResultNotArchive;
    }
    return kResultFailed;
}

int64_t Engine::readAccountantsCopyFlag() {
    // Count and position are kept to undo the look ahead, because this record may be absent and
    // the bytes read are then the start of a file header.
    const int64_t remaining = m_bytesRemaining;
    int64_t position = 0;
    if (const int64_t r = tell(&position))
        return r;
    RecordHeader header{};
    // A header that cannot be read is treated like another record: reading goes back, and
    // readAndVerifyFileHeader tries it again.
    if (readRecHeader(&header) == kResultOK && header.recordType == kAccountantsCopyRecord) {
        uint8_t flag = 0;
        if (header.recordSize != 1 || readBody(&flag, 1) != kResultOK)
            return kResultFailed;
        // A set flag gives a result of its own, so unsquash stops before the files and probe
        // answers false.
        return flag ? kResultAccountantsCopy : kResultOK;
    }
    // Another record: it is the first file header.
    m_bytesRemaining = remaining;
    return seek(position);
}

int64_t Engine::readAndVerifySquashHeader() {
    RecordHeader header{};
    SquashHeader body{};
    if (const int64_t r = readRecHeader(&header))
        return r;
    if (header.recordType != kSquashRecord || header.recordSize != kSquashHeaderSize)
        return kResultFailed;
    if (const int64_t r = readRecord(Layout::Squash, kSquashHeaderSize, &body))
        return r;
    // Older big-endian archives are run-length coded whatever their mode says.
    if (m_swapped && body.fileVersion <= 5)
        body.squashMode = int16_t(kModeRunLength);
    if (body.numFiles < 1)
        return kResultFailed;
    m_fileCount = body.numFiles;
    // With the bytes swapped, a version 5 archive is thus decoded as run-length data even if it
    // names zlib; from version 6 on the stored mode counts.
    m_squashMode = uint16_t(body.squashMode);
    m_backupSize = body.backupSize;
    // The flag record is looked for from version 7 on; below that the first file header is
    // expected right here.
    return body.fileVersion >= 7 ? readAccountantsCopyFlag() : kResultOK;
}

int64_t Engine::readAndVerifyFileHeader(FileHeader* body) {
    RecordHeader header{};
    *body = FileHeader{};
    if (const int64_t r = readRecHeader(&header))
        return r;
    // Checked before readRecord, which reads that many bytes into a buffer of kFileHeaderMaxSize.
    if (header.recordType != kFileRecord || header.recordSize > kFileHeaderMaxSize ||
        header.recordSize < kFileHeaderFixedSize)
        return kResultFailed;
    if (const int64_t r = readRecord(Layout::File, header.recordSize, body))
        return r;
    // The length must be even and lie within both the name field and the record: a record with
    // room for 8 name bytes and a length of 10 is refused. extractFiles relies on this when it
    // scans the name.
    if (body->fileNameLen < 0 || body->fileNameLen % 2 != 0 || body->fileNameLen > kNameFieldSize ||
        kFileHeaderFixedSize + body->fileNameLen > header.recordSize)
        return kResultFailed;
    if (header.recordVersion >= 2) {
        // A file header of version 2 is always followed by its data header.
        RecordHeader dataHeader{};
        DataHeader data{};
        if (const int64_t r = readRecHeader(&dataHeader))
            return r;
        if (dataHeader.recordType != kDataRecord || dataHeader.recordSize != kDataHeaderSize)
            return kResultFailed;
        if (const int64_t r = readRecord(Layout::Data, kDataHeaderSize, &data))
            return r;
    }
    // The compressed size is that of the part on this volume, so it cannot exceed what the volume
    // still holds.
    if (int64_t(body->impBytes) > m_bytesRemaining)
        return kResultFailed;
    return kResultOK;
}

int64_t Engine::readAndVerifyContinuedHeader() {
    RecordHeader header{};
    FileHeaderContinued body{};
    if (const int64_t r = readRecHeader(&header))
        return r;
    if (header.recordType != kFileContinuedRecord || header.recordSize != kFileContinuedSize)
        return kResultFailed;
    if (const int64_t r = readRecord(Layout::FileContinued, kFileContinuedSize, &body))
        return r;
    if (int64_t(body.impBytes) > m_bytesRemaining)
        return kResultFailed;
    // The compressed size is replaced by that of the part on this volume. The expanded size is
    // compared with m_expBytesWritten, which runs on across the volumes of a file.
    m_squashedSize = body.impBytes;
    m_unsquashedSize = body.expSize;
    m_thisFileContinued = body.continued != 0;
    return kResultOK;
}

size_t Engine::readSquashBuff(uint8_t* buffer, size_t count) {
    if (m_squashError)
        return 0;
    size_t delivered = 0;
    // A part that ends on this volume is limited by its compressed size, so that reading stops
    // before the next file's header; a continued part may be read to the end of the volume.
    size_t wanted = m_thisFileContinued ? count : size_t(std::min<int64_t>(int64_t(count), m_squashedSize));
    while (wanted > 0 && !m_squashError) {
        const size_t n = size_t(std::min<int64_t>(int64_t(wanted), m_bytesRemaining));
        if (n > 0) {
            size_t done = 0;
            m_squashError = readVolume(buffer + delivered, n, &done);
            // A read that brings nothing and reports no error would otherwise repeat without end.
            if (!m_squashError && done == 0)
                m_squashError = kResultFailed;
            if (m_squashError)
                break;
            m_squashedSize -= int64_t(done);
            m_bytesRemaining -= int64_t(done);
            wanted -= done;
            delivered += done;
        }
        if (wanted > 0 && m_bytesRemaining <= 0) {
            // The volume is used up: the data go on on the next one.
            closeCurDisk();
            if ((m_squashError = getDiskN(false)) || (m_squashError = readAndVerifyContinuedHeader()))
                break;
            // When 4096 bytes are asked for and 1000 were left on the old volume, 3096 are still
            // wanted here, or fewer if the file's last part is shorter.
            wanted = count - delivered;
            if (!m_thisFileContinued)
                wanted = size_t(std::min<int64_t>(int64_t(wanted), m_squashedSize));
        }
    }
    // Zero tells a decoder that the data are over, after an error as well; m_squashError tells the
    // two cases apart.
    return delivered;
}

bool Engine::writeDestBuff(const uint8_t* bytes, size_t count) {
    if (m_squashError)
        return false;
    // Expansion stops at the announced size: more is a damaged archive.
    if (m_expBytesWritten + int64_t(count) > m_unsquashedSize) {
        // With 100 bytes announced and 90 written, a further 20 are refused as a whole, and the 90
        // stay in the file.
        m_squashError = kResultSizeMismatch;
        return false;
    }
    while (count > 0) {
        SquashIOBlock io;
        io.handle = m_sourceFileID;
        io.buffer = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
        io.count = uint16_t(std::min<size_t>(count, 0xFFFF));
        m_squashError = call(kSqWrite, addr(&io));
        if (!m_squashError && io.done != io.count)
            m_squashError = kResultFailed;
        if (m_squashError)
            return false;
        m_expBytesWritten += io.count;
        bytes += io.count;
        count -= io.count;
    }
    return true;
}

void Engine::decode() {
    // For both procedures count carries the size in and the outcome back: the reader returns what
    // it delivered, and the writer returns 0 to say that writing failed.
    const DecompressReadProc read = [this](char* buffer, uint16_t* count) {
        *count = uint16_t(readSquashBuff(reinterpret_cast<uint8_t*>(buffer), *count));
    };
    const DecompressWriteProc write = [this](char* buffer, uint16_t* count) {
        if (!writeDestBuff(reinterpret_cast<const uint8_t*>(buffer), *count))
            *count = 0;
    };
    int result = 0;
    // A mode that is neither zlib nor run-length goes to explode.
    if (m_squashMode == kModeZlib) {
        std::vector<char> input(kZLIBBlock);
        result = decompressUsingZLIB(read, write, input);
    } else if (m_squashMode == kModeRunLength) {
        RunLengthDecoder decoder(
            m_swapped, [this](const uint8_t* bytes, size_t count) { return writeDestBuff(bytes, count); });
        uint8_t block[kBlockSize];
        while (const size_t n = readSquashBuff(block, sizeof block)) {
            if (!decoder.feed({block, n})) {
                // feed also returns false when writeDestBuff fails. In that case m_squashError
                // already holds the cause and there is no bad code to report.
                if (decoder.badCode()) {
                    if (!m_data.quiet)
                        TF_ERROR(kBadTokenErrorCode, decoder.lastCode(), 1);
                    result = -1;
                }
                break;
            }
        }
    } else {
        result = explode(read, write);
    }
    // A decoder that found the stream damaged fails the file.
    if (result != 0 && !m_squashError)
        m_squashError = kResultSizeMismatch;
}

void Engine::skipLeftover() {
    // A decoder may stop before the file's compressed bytes are used up. Skipping the rest puts
    // the volume at the next file header, where extractFiles goes on.
    if (m_squashError || m_squashedSize <= 0 || m_thisFileContinued)
        return;
    if ((m_squashError = call(kSqSkip, m_volume, intptr_t(m_squashedSize))))
        return;
    m_bytesRemaining -= m_squashedSize;
    m_squashedSize = 0;
}

int64_t Engine::extractOne(SquashFileInfo& info) {
    if (const int64_t r = call(kSqCreateExtracted, addr(&info), addr(&m_sourceFileID)))
        return r;
    // Both are per file: the error and the count of a previous file must not carry over.
    m_squashError = 0;
    m_expBytesWritten = 0;
    if (m_unsquashedSize == 0 && m_squashedSize > 0)
        m_squashError = kResultSizeMismatch; // data behind a file announced empty
    else
        decode();
    skipLeftover();
    info.handle = m_sourceFileID;
    // The callback has created the file by now, so it is told to close it after a failure too.
    const int64_t closed = call(kSqCloseExtracted, addr(&info));
    // The stream's own error comes first, then a file that came out too short, and the result of
    // closing last. A file that would come out too long was already stopped in writeDestBuff.
    if (m_squashError)
        return m_squashError;
    if (m_unsquashedSize != m_expBytesWritten)
        return kResultSizeMismatch;
    return closed;
}

int64_t Engine::skipFile() {
    // m_squashedSize covers one volume, so a continued file is skipped part by part, with the size
    // of each further part taken from its continuation header.
    for (;;) {
        if (const int64_t r = call(kSqSkip, m_volume, intptr_t(m_squashedSize)))
            return r;
        m_bytesRemaining -= m_squashedSize;
        if (!m_thisFileContinued)
            return kResultOK;
        closeCurDisk();
        if (const int64_t r = getDiskN(false))
            return r;
        if (const int64_t r = readAndVerifyContinuedHeader())
            return r;
    }
}

int64_t Engine::extractFiles() {
    int64_t r = kResultOK;
    for (int16_t i = 0; !r && i < m_fileCount; ++i) {
        // The previous file may have ended exactly at the end of the volume; the next header is
        // then on the following one.
        if (m_bytesRemaining <= 0) {
            closeCurDisk();
            if ((r = getDiskN(false)))
                break;
        }
        FileHeader header;
        if ((r = readAndVerifyFileHeader(&header)))
            break;
        // skipFile and extractOne both work from these three members, so they are set before the
        // callback chooses between them.
        m_squashedSize = header.impBytes;
        m_unsquashedSize = header.expSize;
        m_thisFileContinued = header.continued != 0;
        SquashFileInfo info;
        // File numbers count from 1 here, whereas writing passes an index that counts from 0.
        info.fileNumber = int16_t(i + 1);
        info.dateFormat = uint16_t(header.dateFormat);
        info.creationDate = header.creationDate;
        info.modificationDate = header.modificationDate;
        info.size = header.expSize;
        // The stored length may take in a zero byte at the end: "abc" stored as 4 bytes gives 3.
        info.nameLength = int16_t(qstrnlen(header.fileName, size_t(header.fileNameLen)));
        std::memcpy(info.name, header.fileName, size_t(std::min<int>(info.nameLength, kMaxNameBytes)));
        int16_t skip = 0;
        if ((r = call(kSqSkipFile, addr(&info), addr(&skip))))
            break;
        r = skip ? skipFile() : extractOne(info);
    }
    return r;
}

int64_t Engine::unsquash(bool headerOnly) {
    int64_t r = getDiskN(m_data.quiet);
    if (!r)
        r = readAndVerifySquashHeader();
    // Tells the number of files and their total size before the first file is touched, and an
    // error from the callback ends the run here. It is sent when just the header is wanted, too.
    if (!r)
        r = call(kSqRestoreStart, m_fileCount, intptr_t(m_backupSize));
    // Reads the first file's header for its name and extracts nothing.
    if (!r && headerOnly) {
        FileHeader header;
        r = readAndVerifyFileHeader(&header);
        if (!r)
            m_data.foundFileName =
                CleanArchiveName(header.fileName, header.fileNameLen, uint16_t(header.dateFormat));
    } else if (!r) {
        r = extractFiles();
    }
    closeCurDisk();
    return r;
}

bool Engine::probe() {
    // Quiet, so that a file of another kind brings no warning.
    int64_t r = getDiskN(true);
    if (!r)
        r = readAndVerifySquashHeader();
    closeCurDisk();
    return r == kResultOK;
}

// One archive run at a time, told its start and its end; the engine is gone before the end is told.
template <class Run>
int64_t runEngine(SquashData& data, const SquashCallback& callback, Run run) {
    // Declared first and so released last: the flag is still set while kSqEnd is told, and a run
    // started from within that call is refused.
    BusyGuard busy;
    if (!busy.taken())
        return kResultFailed;
    // A refused run has returned by now and gets neither kSqStart nor kSqEnd; a run that fails
    // gets both.
    callback(kSqStart, data, 0, 0);
    int64_t r;
    {
        Engine engine(data, callback);
        r = run(engine);
    }
    callback(kSqEnd, data, 0, 0);
    return r;
}

} // namespace

int64_t Squash(SquashData& data, const SquashCallback& callback, int16_t fileHeaderVersion) {
    return runEngine(data, callback, [&](Engine& engine) { return engine.squash(fileHeaderVersion); });
}

int64_t Unsquash(SquashData& data, const SquashCallback& callback, bool headerOnly) {
    return runEngine(data, callback, [&](Engine& engine) { return engine.unsquash(headerOnly); });
}

// Works without runEngine, so it leaves the busy flag alone, sends no start or end, and does not
// show up in SquashOperationRunning.
bool isSquashFile(SquashData& data, const SquashCallback& callback) {
    // Stays set in the caller's data afterwards, so a later Unsquash with the same data is quiet
    // too unless the caller resets it.
    data.quiet = true;
    Engine engine(data, callback);
    return engine.probe();
}

bool SquashOperationRunning() {
    return gArchiveBusy;
}
