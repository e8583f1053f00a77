#include "store/PageFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store::pagefile {

namespace {

inline int get16(const uchar* at) {
    return (at[0] << 8) | at[1];
}
inline quint32 get32(const uchar* at) {
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | at[3];
}

constexpr char kMagic[] = "SQLite format 3";
// What was read is handed back once the pages read since the last time lie in this many stretches of 2 MB
// of the file. A page read maps more of its stretch with it, up to all of it (the page cache's large
// folios are mapped whole, and none spans two stretches), so that what is mapped stays near 64 MB however
// the reads are spread: a count of the pages read would let each of them map 2 MB.
constexpr int kStretchShift = 21;
constexpr int kMostStretchesRead = 32;
constexpr qint64 kMostPages = 0xfffffffe; // SQLite's highest page number

} // namespace

quint64 readVarint(const uchar* at, const uchar* end, int* length) {
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end) {
            *length = 0;
            return 0;
        }
        if (i == 8) {
            *length = 9;
            return (v << 8) | at[8];
        }
        v = (v << 7) | (at[i] & 0x7f);
        if (!(at[i] & 0x80)) {
            *length = i + 1;
            return v;
        }
    }
    *length = 0;
    return 0;
}

PageFile::~PageFile() {
    unmap();
}

void PageFile::unmap() {
    if (m_map)
        ::munmap(const_cast<uchar*>(m_map), m_mapSize);
    m_map = nullptr;
    m_mapSize = 0;
}

bool PageFile::load(const QString& path, int ownPageSize, QString* why) {
    unmap();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info = {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    uchar h[100] = {};
    const bool headerRead = info.st_size >= 100 && ::pread(fd, h, sizeof h, 0) == qint64(sizeof h);
    const auto refuse = [&](const QString& reason) {
        ::close(fd);
        *why = reason;
        return false;
    };
    if (!headerRead)
        return refuse(QStringLiteral("it is no database file"));
    const int headerPageSize = get16(h + 16) == 1 ? 65536 : get16(h + 16);
    const quint32 encoding = get32(h + 56);
    // A header the damage wrote (zeros, or anything that is no header) leaves the store's own layout: its
    // page size, UTF-8, no freelist; such a file is read only where its pages are tree pages.
    m_headerDamaged = std::memcmp(h, kMagic, sizeof kMagic) != 0 || headerPageSize < 512 ||
                      headerPageSize > 65536 || (headerPageSize & (headerPageSize - 1)) != 0 ||
                      headerPageSize - h[20] < 480 || encoding > 3;
    const bool zeroed = std::all_of(h, h + sizeof h, [](uchar c) { return c == 0; });
    m_pageSize = m_headerDamaged ? ownPageSize : headerPageSize;
    if (m_pageSize < 512 || m_pageSize > 65536 || (m_pageSize & (m_pageSize - 1)) != 0)
        return refuse(QStringLiteral("its page size is not valid"));
    m_usable = m_headerDamaged ? m_pageSize : m_pageSize - h[20];
    m_encoding = m_headerDamaged || encoding == 0 ? 1 : int(encoding);
    // The header's count of pages where it is valid (pages past it are no part of the database, whatever
    // they still hold), else the file's own length; a file shorter than the count is cut short, and a part
    // of a page at its end is a page it lost.
    m_pageCount = quint32(std::min<qint64>(qint64(info.st_size) / m_pageSize, kMostPages));
    m_expected = quint32(std::min<qint64>((qint64(info.st_size) + m_pageSize - 1) / m_pageSize, kMostPages));
    const quint32 counted = get32(h + 28);
    if (!m_headerDamaged && counted != 0 && get32(h + 24) == get32(h + 92)) {
        m_pageCount = std::min(m_pageCount, counted);
        m_expected = counted;
    }
    if (m_pageCount == 0)
        return refuse(QStringLiteral("it is cut short and holds no whole page"));
    // Read-only and private: the damaged file is never written, and its pages are read as they are needed.
    m_mapSize = size_t(m_pageCount) * size_t(m_pageSize);
    void* map = ::mmap(nullptr, m_mapSize, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED)
        findUnreadable(fd);
    ::close(fd);
    if (map == MAP_FAILED) {
        m_mapSize = 0;
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_map = static_cast<const uchar*>(map);
    trackReads();
    m_free.assign(size_t(m_pageCount) + 1, false);
    m_freelistWhole = !m_headerDamaged && readFreelist(get32(h + 36));
    if (m_headerDamaged && !zeroed && !holdsTreePage()) {
        unmap();
        *why = QStringLiteral("it is no database file");
        return false;
    }
    return true;
}

// Whether a page past the first is a tree page, checked whole: what makes a file whose header is garbled
// one of pages, not some other file. A store's first pages are its tables' roots: a few are enough to ask.
bool PageFile::holdsTreePage() const {
    TreePage p;
    for (quint32 number = 2; number <= std::min<quint32>(m_pageCount, 64); ++number)
        if (treePage(number, &p))
            return true;
    return false;
}

// The pages the disk cannot give, read once through: a mapped page that cannot be read would end the
// program where it is first touched, not fail a read.
void PageFile::findUnreadable(int fd) {
    m_unreadable.assign(size_t(m_pageCount) + 1, false);
    const size_t chunk = std::max<size_t>(size_t(1) << 20, size_t(m_pageSize));
    std::vector<char> buffer(chunk);
    for (size_t at = 0; at < m_mapSize; at += chunk) {
        const size_t want = std::min(chunk, m_mapSize - at);
        if (::pread(fd, buffer.data(), want, off_t(at)) == ssize_t(want))
            continue;
        for (size_t p = at; p < at + want; p += size_t(m_pageSize))
            if (::pread(fd, buffer.data(), size_t(m_pageSize), off_t(p)) != ssize_t(m_pageSize))
                m_unreadable[p / size_t(m_pageSize) + 1] = true;
    }
}

const uchar* PageFile::page(quint32 number) const {
    if (number < 1 || number > m_pageCount || m_unreadable[number])
        return nullptr;
    const size_t at = size_t(number - 1) * size_t(m_pageSize);
    noteRead(at);
    return m_map + at;
}

void PageFile::trackReads() {
    m_stretches = ((m_mapSize >> kStretchShift) + 1 + 63) / 64;
    m_stretchesRead = std::make_unique<std::atomic<quint64>[]>(m_stretches);
    m_stretchCount = 0;
}

// The stretch the page lies in marked read, whichever thread reads it; once too many are, what was read
// goes back to the system. A page read again is mapped again from the file, so no pointer into it is
// spoilt. A thread reading as another hands back may leave a stretch mapped and not marked: one page read
// for each thread, until the next time.
void PageFile::noteRead(size_t at) const {
    const size_t stretch = at >> kStretchShift;
    std::atomic<quint64>& word = m_stretchesRead[stretch / 64];
    const quint64 bit = quint64(1) << (stretch % 64);
    if ((word.load(std::memory_order_relaxed) & bit) || (word.fetch_or(bit, std::memory_order_relaxed) & bit))
        return;
    if (m_stretchCount.fetch_add(1, std::memory_order_relaxed) + 1 < kMostStretchesRead ||
        m_stretchCount.exchange(0, std::memory_order_relaxed) < kMostStretchesRead)
        return;
    for (size_t i = 0; i < m_stretches; ++i)
        m_stretchesRead[i].store(0, std::memory_order_relaxed);
    ::madvise(const_cast<uchar*>(m_map), m_mapSize, MADV_DONTNEED);
}

// The freelist's trunk pages and the pages they list: never rows, whatever their bytes say. A damaged
// trunk ends the list there; the list is whole only where it holds as many pages as the header counts.
bool PageFile::readFreelist(quint32 counted) {
    const uchar* h = page(1);
    if (!h)
        return false;
    quint32 trunk = get32(h + 32);
    const quint32 perTrunk = quint32(m_usable / 4 - 2);
    quint64 listed = 0;
    for (quint32 seen = 0; trunk != 0 && seen < m_pageCount; ++seen) {
        const uchar* t = page(trunk);
        if (!t || m_free[trunk])
            return false;
        m_free[trunk] = true;
        const quint32 count = get32(t + 4);
        if (count > perTrunk)
            return false;
        listed += 1 + count;
        for (quint32 i = 0; i < count; ++i) {
            const quint32 leaf = get32(t + 8 + 4 * i);
            if (leaf < 2 || leaf > m_expected)
                return false;
            if (leaf <= m_pageCount)
                m_free[leaf] = true;
        }
        trunk = get32(t);
    }
    return trunk == 0 && listed == counted;
}

bool PageFile::cellAt(const uchar* base, int offset, quint8 type, int usable, CellPayload* out) {
    const uchar* end = base + usable;
    const uchar* at = base + offset;
    if (offset < 0 || at + 4 > end)
        return false;
    *out = CellPayload();
    int n = 0;
    const bool interior = type == TableInterior || type == IndexInterior;
    if (interior) {
        out->child = get32(at);
        at += 4;
    }
    if (type == TableInterior) {
        out->rowid = qint64(readVarint(at, end, &n));
        if (n == 0)
            return false;
        out->cellSize = 4 + n;
        return true;
    }
    out->size = readVarint(at, end, &n);
    if (n == 0 || out->size > quint64(1) << 31)
        return false;
    at += n;
    if (type == TableLeaf) {
        out->rowid = qint64(readVarint(at, end, &n));
        if (n == 0)
            return false;
        at += n;
    }
    const quint64 u = quint64(usable);
    const quint64 maxLocal = type == TableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
    const quint64 minLocal = (u - 12) * 32 / 255 - 23;
    quint64 local = out->size;
    if (out->size > maxLocal) {
        const quint64 k = minLocal + (out->size - minLocal) % (u - 4);
        local = k <= maxLocal ? k : minLocal;
    }
    const bool overflows = local < out->size;
    if (at + local + (overflows ? 4 : 0) > end)
        return false;
    out->local = at;
    out->localSize = int(local);
    if (overflows)
        out->overflow = get32(at + local);
    out->cellSize = std::max(4, int(at - (base + offset)) + int(local) + (overflows ? 4 : 0));
    return offset + out->cellSize <= usable;
}

bool PageFile::treePage(quint32 number, TreePage* out) const {
    const uchar* base = page(number);
    if (!base || isFree(number))
        return false;
    const int h = headerOffset(number);
    const quint8 type = base[h];
    if (type != IndexInterior && type != TableInterior && type != IndexLeaf && type != TableLeaf)
        return false;
    const bool interior = type == TableInterior || type == IndexInterior;
    TreePage p;
    p.number = number;
    p.type = type;
    p.base = base;
    p.cells = get16(base + h + 3);
    p.pointers = h + (interior ? 12 : 8);
    const int pointerEnd = p.pointers + 2 * p.cells;
    int content = get16(base + h + 5);
    if (content == 0)
        content = 65536;
    if (pointerEnd > m_usable || content < pointerEnd || content > m_usable)
        return false;
    if (interior) {
        p.rightChild = get32(base + h + 8);
        if (p.rightChild < 2 || p.rightChild > m_expected)
            return false;
    }
    // Every byte from the content area's start on is a cell, a freeblock or a fragment, and none overlaps.
    thread_local std::vector<std::pair<int, int>> spans;
    spans.clear();
    for (int i = 0; i < p.cells; ++i) {
        const int offset = p.cellOffset(i);
        CellPayload c;
        if (offset < content || !cellAt(base, offset, type, m_usable, &c))
            return false;
        spans.push_back({offset, offset + c.cellSize});
    }
    for (int block = get16(base + h + 1), seen = 0; block != 0; ++seen) {
        if (block < content || block + 4 > m_usable || seen > m_usable / 4)
            return false;
        const int size = get16(base + block + 2);
        const int next = get16(base + block);
        if (size < 4 || block + size > m_usable || (next != 0 && next < block + size))
            return false;
        spans.push_back({block, block + size});
        block = next;
    }
    // Cells are mostly laid from the page's end down, in the order of their pointers.
    if (std::is_sorted(spans.rbegin(), spans.rend()))
        std::reverse(spans.begin(), spans.end());
    else
        std::sort(spans.begin(), spans.end());
    int used = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (i > 0 && spans[i].first < spans[i - 1].second)
            return false;
        used += spans[i].second - spans[i].first;
    }
    if (used + base[h + 7] != m_usable - content)
        return false;
    *out = p;
    return true;
}

bool PageFile::cell(const TreePage& page, int i, CellPayload* out) const {
    return cellAt(page.base, page.cellOffset(i), page.type, m_usable, out);
}

bool PageFile::payload(const CellPayload& cell, QByteArray* buffer, const uchar** bytes,
                       std::vector<quint32>* chain) const {
    if (cell.overflow == 0) {
        *bytes = cell.local;
        return quint64(cell.localSize) == cell.size;
    }
    // The chain first, so that a size the damage wrote takes no memory: as many pages as the size needs,
    // each in the file and off the freelist, the last ending it.
    const quint64 room = quint64(m_usable - 4);
    const quint64 pages = (cell.size - quint64(cell.localSize) + room - 1) / room;
    if (pages > m_pageCount)
        return false;
    const size_t first = chain->size();
    quint32 next = cell.overflow;
    for (quint64 i = 0; i < pages; ++i) {
        const uchar* p = page(next);
        if (!p || next < 2 || isFree(next))
            return false;
        chain->push_back(next);
        next = get32(p);
    }
    if (next != 0)
        return false;
    if (buffer->size() < qsizetype(cell.size))
        buffer->resize(qsizetype(cell.size));
    char* to = buffer->data();
    std::memcpy(to, cell.local, size_t(cell.localSize));
    quint64 done = quint64(cell.localSize);
    for (size_t i = first; i < chain->size(); ++i) {
        const quint64 n = std::min(room, cell.size - done);
        std::memcpy(to + done, page((*chain)[i]) + 4, size_t(n));
        done += n;
    }
    *bytes = reinterpret_cast<const uchar*>(to);
    return true;
}

bool parseRecord(const uchar* payload, quint64 size, std::vector<Value>* values) {
    values->clear();
    const uchar* end = payload + size;
    int n = 0;
    const quint64 headerSize = readVarint(payload, end, &n);
    if (n == 0 || headerSize < quint64(n) || headerSize > size)
        return false;
    const uchar* type = payload + n;
    const uchar* typesEnd = payload + headerSize;
    const uchar* body = typesEnd;
    while (type < typesEnd) {
        quint64 t = *type;
        if (t < 0x80) {
            ++type;
        } else {
            t = readVarint(type, typesEnd, &n);
            if (n == 0)
                return false;
            type += n;
        }
        Value v;
        quint64 length = 0;
        switch (t) {
        case 0:
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8};
            length = quint64(kSizes[t]);
            if (body + length > end)
                return false;
            qint64 x = qint8(body[0]);
            for (quint64 i = 1; i < length; ++i)
                x = qint64(quint64(x) << 8) | body[i];
            v.kind = Value::Integer;
            v.integer = x;
            break;
        }
        case 7: {
            length = 8;
            if (body + length > end)
                return false;
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | body[i];
            v.kind = Value::Real;
            std::memcpy(&v.real, &bits, sizeof bits);
            break;
        }
        case 8:
        case 9:
            v.kind = Value::Integer;
            v.integer = qint64(t - 8);
            break;
        case 10:
        case 11:
            return false;
        default:
            length = (t - 12) / 2;
            if (length > size || body + length > end)
                return false;
            v.kind = (t & 1) ? Value::Text : Value::Blob;
            v.bytes = reinterpret_cast<const char*>(body);
            v.size = int(length);
        }
        body += length;
        values->push_back(v);
    }
    return body == end;
}

bool validText(const char* bytes, int size, int encoding) {
    if (encoding != 1)
        return size % 2 == 0;
    const auto* s = reinterpret_cast<const uchar*>(bytes);
    for (int i = 0; i < size;) {
        const uchar c = s[i];
        if (c < 0x80) { // NUL too: SQLite's text may hold it
            ++i;
            continue;
        }
        int extra = 0;
        quint32 cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false; // a continuation byte, or a lead byte no text has
        }
        if (i + extra >= size)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace store::pagefile
