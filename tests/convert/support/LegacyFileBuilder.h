#pragma once

// Older record files for the tests, written by the program's own record-file layer, plus raw writes for
// the header forms of the oldest files (before version 43) that the layer itself never writes.

#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyLibrary.h"
#include "convert/legacy/LegacyRecords.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace legacytest {

struct RawRecord {
    int16_t index = 1;
    int32_t key = 0;  // numeric indexes
    std::string text; // text indexes
    uint32_t recNum = 0;
    std::vector<uint8_t> bytes;
};

// A file of the given version and byte order (1 little-endian, 2 big-endian). Versions 43 and later get
// the current header; earlier ones the old header form with an 8-byte header record, as their editions
// wrote it (only the roots of indexes 1 to 14 and 16 to 20: the upgrade adds the rest).
class LegacyFileBuilder {
public:
    LegacyFileBuilder(QString path, int32_t version, int byteOrder)
        : m_path(std::move(path)), m_version(version), m_order(byteOrder) {}

    // Writers' numbers of the header record (other-edition files carry 15, 7, 101).
    void setWriter(int32_t major, int32_t release, int32_t flavor) {
        m_major = major, m_release = release, m_flavor = flavor;
    }

    // Creates the file and leaves it open on the program-wide handle for records.
    bool begin() {
        using namespace convert;
        QFile::remove(m_path);
        CFILE& f = PDataFile();
        if (m_version >= 43) {
            if (!CINewFile(m_path, m_order, m_version, m_major, m_release, m_flavor))
                return false;
            return CIdbopen(f, m_path, m_buffer.data(), int(m_buffer.size()), 0, 2,
                            GetIndexList(m_version)) == kCiFound;
        }
        if (CIdbcreate(f, m_path, m_buffer.data(), int(m_buffer.size()), 0, m_order, IndexListVer39) !=
            kCiFound)
            return false;
        for (int index = 1; index <= 20; ++index) {
            if (index != 15 && addroot(f, index, index <= 14 ? index : index - 2) != kCiFound)
                return false;
        }
        // The oldest header record: version and signature only.
        int32_t old[2] = {m_version, kLegacySignature};
        if (m_order == 2)
            old[0] = int32_t(__builtin_bswap32(uint32_t(old[0])));
        return csetcust(f, old, sizeof old) == kCiFound;
    }

    bool put(const RawRecord& r) {
        using namespace convert;
        CFILE& f = PDataFile();
        const int type = IndexListKeyType(f.indexList, r.index);
        const int16_t shortKey = int16_t(r.key);
        const void* key = type == kKeyText   ? static_cast<const void*>(r.text.c_str())
                          : type == kKeyLong ? static_cast<const void*>(&r.key)
                                             : static_cast<const void*>(&shortKey);
        return csave(f, r.index, key, r.recNum, r.bytes.data(), int(r.bytes.size())) == kCiFound;
    }

    // Closes the file; an old version then gets its old header form.
    bool end() {
        using namespace convert;
        CFILE& f = PDataFile();
        if (endwrit(f) != kCiFound || cidclose(f) != kCiFound)
            return false;
        return m_version >= 43 || writeOldHeader();
    }

    bool write(const std::vector<RawRecord>& records) {
        if (!begin())
            return false;
        for (const RawRecord& r : records) {
            if (!put(r))
                return false;
        }
        return end();
    }

    // The current header turned back into the form before version 43 (the reverse of the layer's
    // rewrite); the node size and the tables of the later indexes have no place there.
    static bool downgradeHeader(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray h = file.read(convert::kLegacyHeaderSize);
        if (h.size() != convert::kLegacyHeaderSize)
            return false;
        const auto* n = reinterpret_cast<const uint8_t*>(h.constData());
        uint8_t old[convert::kLegacyHeaderSize] = {};
        std::memcpy(old, n, 214);
        std::memcpy(old + 214, n + 244, 26);
        std::memcpy(old + 240, n + 300, 20);
        std::memcpy(old + 260, n + 350, 80);
        std::memcpy(old + 340, n + 550, 8);
        old[212] = n[242];
        file.seek(0);
        return file.write(reinterpret_cast<const char*>(old), sizeof old) == qint64(sizeof old);
    }

private:
    bool writeOldHeader() { return downgradeHeader(m_path); }

    QString m_path;
    int32_t m_version;
    int m_order;
    int32_t m_major = 0, m_release = 0, m_flavor = 0;
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(convert::kLegacyMaxRecord);
};

// Reads a file's raw bytes.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace legacytest
