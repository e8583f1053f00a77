/*
 * Answers the archive engine's callback out of byte vectors in memory, and builds archives by hand
 * for it to read. The engine's requests arrive in run, which either serves them from the volume,
 * source and extracted buffers or hands the I/O block to write or read. The volume and the source
 * keep separate positions, moved by transfers and put back to 0 when they are opened.
 * ArchiveWriter appends records to one byte vector in a chosen byte order, and a test can set that
 * vector as the volume. Calls that follow one another share this state, so their order matters.
 */
#pragma once

// The archive engine over memory: a callback whose volume, source and extracted file are byte strings,
// and a writer of archives made by hand (either byte order, any version and mode, several files), as the
// other editions and older machines wrote them. Used by the archive tests and the fuzz target.

#include "maintenance/Squash.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace archivetest {

using Bytes = std::vector<uint8_t>;

// The handles the memory callback hands out.
enum : int32_t { kVolume = 1, kSource = 2, kExtracted = 3 };

struct MemoryIO {
    Bytes volume;
    Bytes source;
    std::string sourceName = "Acme";
    Bytes extracted;
    // Room on the whole medium rather than what is left: the answer to kSqFreeSpace is this less
    // the volume's present size. With 1000 here and 400 bytes in the volume the engine is told
    // 600.
    int64_t freeSpace = int64_t(1) << 40;
    // The total size announced instead of the source's (0: the source's).
    int64_t totalSize = 0;
    // Fails the write that would take the volume past this many bytes (-1: never).
    int64_t failVolumeWritesAt = -1;
    // Counts the kSqCreateExtracted calls. The extracted buffer is cleared at each of them, so it
    // holds the last file's bytes alone.
    int extractedFiles = 0;
    // The volumes a reader opens after the first, in turn.
    std::vector<Bytes> laterVolumes;
    size_t volumesOpened = 0;
    int64_t volumePos = 0;
    int64_t sourcePos = 0;

    // The returned function holds a pointer to this object, which must therefore outlive it and
    // stay where it is.
    SquashCallback callback() {
        return
            [this](int16_t op, SquashData& data, intptr_t a1, intptr_t a2) { return run(op, data, a1, a2); };
    }

    // Operations differ in where they leave their answer: sizes, counts and versions are the
    // return value, while handles, positions and the skip mark go out through a1 or a2. Elsewhere
    // 0 means success and 1 failure, and an operation not named here succeeds.
    int64_t run(int16_t op, SquashData& data, intptr_t a1, intptr_t a2) {
        switch (op) {
        case kSqDate: {
            // A constant date keeps the bytes of a made archive the same from one run to the next.
            auto* d = reinterpret_cast<SquashDateBlock*>(a1);
            *d = {126, 12, 31, 13, 30, 10};
            return 0;
        }
        case kSqFileCount:
            return 1;
        case kSqTotalSize:
            return totalSize ? totalSize : int64_t(source.size());
        case kSqCreateVolume:
            volume.clear();
            volumePos = 0;
            *reinterpret_cast<int32_t*>(a2) = kVolume;
            return 0;
        case kSqOpenVolume:
            // The first open keeps the volume the test set. With two later volumes the second open
            // loads index 0 and the third index 1; a fourth finds none left and reads the last one
            // again from its start.
            if (volumesOpened > 0 && volumesOpened <= laterVolumes.size())
                volume = laterVolumes[volumesOpened - 1];
            ++volumesOpened;
            volumePos = 0;
            *reinterpret_cast<int32_t*>(a1) = kVolume;
            *reinterpret_cast<int64_t*>(a2) = int64_t(volume.size());
            return 0;
        case kSqFreeSpace:
            return freeSpace - int64_t(volume.size());
        case kSqOpenSource:
            sourcePos = 0;
            *reinterpret_cast<int32_t*>(a2) = kSource;
            return 0;
        case kSqCreateExtracted:
            ++extractedFiles;
            extracted.clear();
            data.foundFileName = QString::fromUtf8(reinterpret_cast<SquashFileInfo*>(a1)->name);
            *reinterpret_cast<int32_t*>(a2) = kExtracted;
            return 0;
        case kSqFileInfo: {
            auto* info = reinterpret_cast<SquashFileInfo*>(a1);
            info->dateFormat = 1;
            info->size = uint32_t(source.size());
            // Keep sourceName shorter than 255 bytes, so that strncpy ends the copy with zeros and
            // the strlen below finds its end.
            std::strncpy(info->name, sourceName.c_str(), 255);
            info->nameLength = int16_t(std::strlen(info->name));
            return 0;
        }
        case kSqSkipFile: {
            auto* info = reinterpret_cast<SquashFileInfo*>(a1);
            *reinterpret_cast<int16_t*>(a2) = int16_t(info->fileNumber >= 2);
            return 0;
        }
        case kSqWrite:
            return write(*reinterpret_cast<SquashIOBlock*>(a1));
        case kSqRead:
            return read(*reinterpret_cast<SquashIOBlock*>(a1));
        case kSqSeek:
            volumePos = int64_t(a2);
            // The end of the volume counts as in range, so a position just after the last byte can
            // be sought and written from.
            return volumePos >= 0 && volumePos <= int64_t(volume.size()) ? 0 : 1;
        case kSqSkip:
            volumePos += int64_t(a2);
            return volumePos >= 0 && volumePos <= int64_t(volume.size()) ? 0 : 1;
        case kSqTell:
            *reinterpret_cast<int64_t*>(a2) = volumePos;
            return 0;
        case kSqDataVersion:
            return data.dataVersion;
        default:
            return 0;
        }
    }

    int64_t write(SquashIOBlock& io) {
        // Cleared first, so a refused write reports that nothing was written.
        io.done = 0;
        if (io.handle == kExtracted) {
            extracted.insert(extracted.end(), io.buffer, io.buffer + io.count);
        } else if (io.handle == kVolume) {
            // The write that would cross the limit is refused whole, not cut short. With a limit
            // of 100 and the position at 90, 10 bytes pass and 11 fail.
            if (failVolumeWritesAt >= 0 && volumePos + io.count > failVolumeWritesAt)
                return 1;
            // The volume grows just when the write runs past its end. A write after a seek back,
            // such as one that fills in a header, replaces bytes in place and leaves the size
            // alone.
            if (size_t(volumePos) + io.count > volume.size())
                volume.resize(size_t(volumePos) + io.count);
            std::memcpy(volume.data() + volumePos, io.buffer, io.count);
            volumePos += io.count;
        } else {
            return 1;
        }
        io.done = io.count;
        return 0;
    }

    int64_t read(SquashIOBlock& io) {
        const Bytes& from = io.handle == kVolume ? volume : source;
        int64_t& pos = io.handle == kVolume ? volumePos : sourcePos;
        // A read near the end is short but still succeeds: with 10 bytes left and 512 asked for,
        // done becomes 10, and at the end it is 0. The caller must look at done, not at the return
        // value.
        const size_t n = size_t(std::clamp<int64_t>(int64_t(from.size()) - pos, 0, io.count));
        // An empty vector may give a null data pointer, which memcpy must not be handed even for
        // no bytes.
        if (n)
            std::memcpy(io.buffer, from.data() + pos, n);
        pos += int64_t(n);
        io.done = uint16_t(n);
        return 0;
    }
};

// An archive written by hand, record by record.
class ArchiveWriter {
public:
    // The order is relative to the machine that runs the test: swapped means the opposite of its
    // own order.
    explicit ArchiveWriter(bool swapped = false) : m_swapped(swapped) {}

    void u16(uint16_t v) {
        if (m_swapped)
            v = uint16_t((v >> 8) | (v << 8));
        raw(&v, 2);
    }
    void u32(uint32_t v) {
        if (m_swapped)
            v = __builtin_bswap32(v);
        raw(&v, 4);
    }
    // Bytes go in as they are, so names and compressed data are not touched by the byte order;
    // numbers must come through u16 or u32.
    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // The size counts the bytes after this header and is taken on trust, so each caller adds up
    // its own fields: disk has 2 + 4 = 6, squashHeader 2 + 2 + 2 + 4 = 10.
    void record(uint16_t kind, uint16_t size, uint16_t version) {
        u16(squash::kRecordHeaderID);
        u16(kind);
        u16(size);
        u16(version);
    }
    void disk(uint16_t number = 1, uint32_t date = 0x12345678) {
        record(0, 6, 1);
        u16(number);
        u32(date);
    }
    void squashHeader(uint16_t version, uint16_t mode, int16_t files, uint32_t total) {
        record(1, 10, 1);
        u16(version);
        u16(mode);
        u16(uint16_t(files));
        u32(total);
    }
    void accountantsCopy(uint8_t flag) {
        record(5, 1, 1);
        raw(&flag, 1);
    }
    // A file header (with its data header for version 2) and the compressed data.
    void file(const std::string& name, uint16_t dateFormat, uint32_t expSize, const Bytes& data,
              uint16_t version = 2, bool dataHeader = true, uint16_t continued = 0) {
        // The stored length is even and leaves room for at least one closing zero: a name of 4
        // bytes takes 6, one of 5 also takes 6, and an empty one takes 2.
        const int16_t nameLen = int16_t(name.size() % 2 == 0 ? name.size() + 2 : name.size() + 1);
        // The 22 is the sum of the fields before the name: 2 + 4 + 4 + 2 + 4 + 4 + 2.
        record(2, uint16_t(22 + nameLen), version);
        u16(continued);
        u32(expSize);
        u32(uint32_t(data.size()));
        u16(dateFormat);
        u32(0);
        u32(0);
        u16(uint16_t(nameLen));
        std::string padded = name;
        padded.resize(size_t(nameLen), '\0');
        raw(padded.data(), padded.size());
        // Passing false for dataHeader gives a version 2 file without this record; a version 1
        // file has none either way.
        if (version >= 2 && dataHeader) {
            record(4, 4, 1);
            u32(43);
        }
        raw(data.data(), data.size());
    }
    // The header of a file's data going on on this volume, and those data.
    void continuedFile(uint32_t expSize, const Bytes& data, uint16_t continued = 0) {
        record(3, 10, 1);
        u16(continued);
        u32(expSize);
        u32(uint32_t(data.size()));
        raw(data.data(), data.size());
    }
    // Run-length tokens in this archive's byte order.
    Bytes literal(const std::string& text) {
        // A separate writer in the same byte order, so the tokens come back as data to pass to
        // file and are not appended to this archive.
        ArchiveWriter t(m_swapped);
        t.u16(squash::kTokenLiteral);
        t.u16(uint16_t(text.size()));
        t.raw(text.data(), text.size());
        return t.bytes;
    }
    Bytes run(uint16_t code, uint16_t count) {
        ArchiveWriter t(m_swapped);
        t.u16(code);
        t.u16(count);
        return t.bytes;
    }

    Bytes bytes;

private:
    bool m_swapped;
};

inline Bytes Deflated(const std::string& text) {
    // compressBound gives the largest size zlib can need; compress2 then puts the true size in the
    // same variable, and the buffer is cut to it.
    uLongf size = compressBound(uLong(text.size()));
    Bytes out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 6);
    out.resize(size);
    return out;
}

// A PKWare DCL implode stream of "AIAIAIAIAIAIA" (a literal and an overlapping match).
inline const Bytes kImplodedText = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
inline const std::string kImplodedPlain = "AIAIAIAIAIAIA";

} // namespace archivetest
