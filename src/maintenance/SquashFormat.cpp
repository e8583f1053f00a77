/*
 * Converts the pieces of a backup archive between memory and stored bytes: record sizes, file
 * names, the packed date, the run-length coded data and the record layouts. The encoder takes
 * blocks in order and hands tokens to its sink; since a run may continue into the next block,
 * finish() has to follow the last one. The decoder undoes this and keeps its place between calls,
 * so input may be cut anywhere. Both stop as soon as the sink answers false. Tokens and records
 * are written in the host's byte order, and swapping happens only on reading.
 */
#include "maintenance/SquashFormat.h"

#include "records/ByteOrder.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace squash {

// An unknown kind gives 0, which no known kind has, so 0 can serve as the mark of an unknown
// record. The file header's 278 is its 22 fixed bytes plus the 256-byte name field.
uint16_t RecordBodySize(uint16_t kind) {
    switch (kind) {
    case kDiskRecord:
        return kDiskHeaderSize;
    case kSquashRecord:
        return kSquashHeaderSize;
    case kFileRecord:
        return kFileHeaderMaxSize;
    case kFileContinuedRecord:
        return kFileContinuedSize;
    case kDataRecord:
        return kDataHeaderSize;
    case kAccountantsCopyRecord:
        return 1;
    default:
        return 0;
    }
}

// Leaves room for at least one NUL: 4 and 5 both give 6, and the longest name, 255, gives 256,
// exactly the field's size.
int16_t StoredNameLength(int nameBytes) {
    return int16_t(nameBytes % 2 == 0 ? nameBytes + 2 : nameBytes + 1);
}

int16_t StoreFileName(const QString& name, char (&field)[kNameFieldSize]) {
    std::memset(field, 0, sizeof field);
    QByteArray bytes = name.toUtf8();
    if (bytes.size() > kMaxNameBytes) {
        // bytes[cut] is the first byte dropped. If a two-byte character sits at 254 and 255, byte
        // 255 is a continuation byte, so cut falls to 254 and the whole character goes.
        qsizetype cut = kMaxNameBytes;
        // Never keep half of a character: back up over continuation bytes.
        while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    return StoredNameLength(int(bytes.size()));
}

uint32_t PackBackupDate(int year1900, int month, int day, int hour, int minute, int second) {
    return (uint32_t(year1900 & 0x7F) << 25) | (uint32_t(month & 0x0F) << 21) | (uint32_t(day & 0x1F) << 16) |
           (uint32_t(hour & 0x1F) << 11) | (uint32_t(minute & 0x3F) << 5) | uint32_t((second / 2) & 0x1F);
}

QString CleanArchiveName(const char* stored, int storedLength, uint16_t dateFormat) {
    // The length is clamped to the name field and then ends at the first NUL, so a wrong stored
    // length can't read past the field.
    const int length = int(qstrnlen(stored, size_t(std::clamp(storedLength, 0, kNameFieldSize))));
    QString name = QString::fromUtf8(stored, length);
    if (dateFormat == 0)
        name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    // Whatever edition wrote it, the name names a file in the extraction folder and nothing else.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        name = name.mid(2);
    // Control and format characters go before ".." is looked for; otherwise one hidden between two
    // dots would keep the pair from being found.
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name)
        if (c.category() != QChar::Other_Control && c != QChar(0) && c.category() != QChar::Other_Format)
            clean.append(c);
    clean.replace(QStringLiteral(".."), QString());
    // Only the last extension goes: "a.b.c" becomes "a.b". A name such as ".x" becomes empty and
    // gets the substitute name below.
    const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        clean.truncate(dot);
    clean = clean.trimmed();
    if (clean.isEmpty())
        clean = QString::fromLatin1(kNoNameSupplied);
    return clean;
}

// ---- Writer's run-length coding

namespace {

// Reads four bytes, so the caller must first check that they are there.
bool fourOf(const uint8_t* p, uint8_t value) {
    return p[0] == value && p[1] == value && p[2] == value && p[3] == value;
}

} // namespace

bool RunLengthEncoder::emitRun(uint8_t value, uint16_t count) {
    const uint16_t header[2] = {value == 0 ? kTokenZeros : kTokenOnes, count};
    return m_sink(reinterpret_cast<const uint8_t*>(header), sizeof header);
}

bool RunLengthEncoder::emitLiteral(const uint8_t* bytes, size_t count) {
    const uint16_t header[2] = {kTokenLiteral, uint16_t(count)};
    return m_sink(reinterpret_cast<const uint8_t*>(header), sizeof header) && m_sink(bytes, count);
}

bool RunLengthEncoder::encodeBlock(std::span<const uint8_t> block) {
    const uint8_t* b = block.data();
    const size_t length = block.size();
    size_t pos = 0;
    bool run = false;
    uint8_t value = 0;
    uint16_t count = 0;
    if (m_carrying) {
        run = true;
        value = m_carryValue;
        count = m_carryCount;
        m_carrying = false;
    }
    // The test on run lets a carried run pass through an empty block and be carried again.
    while (pos < length || run) {
        if (!run) {
            if (length - pos >= 4 && (fourOf(b + pos, 0x00) || fourOf(b + pos, 0xFF))) {
                run = true;
                value = b[pos];
                count = 0;
            } else {
                // The first byte is taken unchecked, since no run starts there, so each literal
                // has at least one byte. The strict bound in the loop leaves four equal bytes at
                // the block's very end in the literal: 01 00 00 00 00 is one literal of five.
                const size_t start = pos++;
                while (pos < length &&
                       !(pos + 4 < length && (fourOf(b + pos, 0x00) || fourOf(b + pos, 0xFF))))
                    ++pos;
                if (!emitLiteral(b + start, pos - start))
                    return false;
                continue;
            }
        }
        while (pos < length && b[pos] == value && count < kMaxTokenCount) {
            ++count;
            ++pos;
        }
        // A run reaching the block's end is held back unless it is full. With 70,000 zeros in
        // 1,024-byte blocks, the 64th block fills the count after 488 bytes, a token of 65,000 is
        // written and the other 536 start a new run.
        if (pos == length && count < kMaxTokenCount) {
            // Goes on in the next block.
            m_carrying = true;
            m_carryValue = value;
            m_carryCount = count;
            return true;
        }
        run = false;
        if (!emitRun(value, count))
            return false;
    }
    return true;
}

// Clears the carry first, so a second call writes nothing.
bool RunLengthEncoder::finish() {
    if (!m_carrying)
        return true;
    m_carrying = false;
    return m_carryCount == 0 || emitRun(m_carryValue, m_carryCount);
}

// ---- Reader's run-length decoding

bool RunLengthDecoder::emitRun(uint8_t value, size_t count) {
    uint8_t piece[kBlockSize];
    std::memset(piece, value, sizeof piece);
    while (count > 0) {
        const size_t n = std::min(count, kBlockSize);
        if (!m_sink(piece, n))
            return false;
        count -= n;
    }
    return true;
}

bool RunLengthDecoder::feed(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // Literal bytes go straight from the input to the sink; what is still owed stays in
        // m_literalLeft for the next call.
        if (m_literalLeft > 0) {
            const size_t n = std::min(left, m_literalLeft);
            if (!m_sink(p, n))
                return false;
            p += n;
            left -= n;
            m_literalLeft -= n;
            continue;
        }
        // Gathers the four header bytes across calls: with one byte left in a piece, the next call
        // takes the other three.
        const size_t take = std::min(left, kTokenHeaderSize - m_headerBytes);
        std::memcpy(m_header + m_headerBytes, p, take);
        m_headerBytes += take;
        p += take;
        left -= take;
        if (m_headerBytes < kTokenHeaderSize)
            break;
        m_headerBytes = 0;
        uint16_t code, count;
        std::memcpy(&code, m_header, 2);
        std::memcpy(&count, m_header + 2, 2);
        if (m_swapped) {
            code = uint16_t((code >> 8) | (code << 8));
            count = uint16_t((count >> 8) | (count << 8));
        }
        m_code = code;
        switch (code) {
        case kTokenLiteral:
            m_literalLeft = count;
            break;
        case kTokenZeros:
            if (!emitRun(0x00, count))
                return false;
            break;
        case kTokenOnes:
            if (!emitRun(0xFF, count))
                return false;
            break;
        default:
            m_bad = true;
            return false;
        }
    }
    return true;
}

} // namespace squash

// ---- The layouts

namespace squash {

// The array must keep the order of the Layout enum, which indexes it. That order differs from
// RecordKind, so a record kind can't be cast to a Layout.
const DataDictInfo& LayoutOf(Layout layout) {
    static const std::unique_ptr<DataDictInfo> layouts[] = {RecordHeader_DD(), DiskHeader_DD(),
                                                            SquashHeader_DD(), DataHeader_DD(),
                                                            FileHeader_DD(),   FileHeaderContinued_DD()};
    return *layouts[int(layout)];
}

int32_t StoreRecord(Layout layout, const void* record, int16_t memSize, std::span<uint8_t> out) {
    std::fill(out.begin(), out.end(), uint8_t(0));
    return LayoutOf(layout).MemToDisk(kHostByteOrder, kHostByteOrder, out, record, memSize);
}

void LoadRecord(Layout layout, bool swapped, const void* stored, uint16_t storedSize, void* record,
                int16_t memSize) {
    // Only the source order changes; the result is in host order. This overload doesn't clear the
    // record, the template one does so before calling it.
    const int32_t order = swapped ? GetOppositeByteOrder(kHostByteOrder) : kHostByteOrder;
    LayoutOf(layout).DiskToMem(order, kHostByteOrder, record, stored, int16_t(storedSize), memSize, false);
}

} // namespace squash
