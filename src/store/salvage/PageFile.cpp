#include "store/salvage/PageFile.h"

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

constexpr char kMagic[] = "SQLite format 3";
// What was read is handed back once the pages read since the last time lie in this many stretches of 2 MB
// of the file. A page read maps more of its stretch with it, up to all of it (the page cache's large
// folios are mapped whole, and none spans two stretches), so that what is mapped stays near 16 MB however
// the reads are spread: a count of the pages read would let each of them map 2 MB.
constexpr int kStretchShift = 21;
constexpr int kMostStretchesRead = 8;
constexpr qint64 kMostPages = 0xfffffffe; // SQLite's highest page number
// A store's first pages are its tables' roots: a garbled header's file is asked about these only.
constexpr quint32 kPagesAskedForTrees = 64;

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
    m_noWholePage = false;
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
    const qint64 size = qint64(info.st_size);
    // A header the damage wrote (zeros, or anything that is no header) leaves the store's own layout: its
    // page size, UTF-8, no freelist; such a file is read only where its pages are tree pages. One field of
    // a header that is there is held to the pages: the page size and reserved space the first page's own
    // layout bears out, the encoding its rows are in, the count of pages the file's length and its trees.
    m_headerDamaged = std::memcmp(h, kMagic, sizeof kMagic) != 0;
    const bool zeroed = std::all_of(h, h + sizeof h, [](uchar c) { return c == 0; });
    if (!chooseLayout(fd, size, h, ownPageSize))
        return refuse(QStringLiteral("its page size is not valid"));
    const quint32 counted = get32(h + 28);
    const quint32 headerCount =
        !m_headerDamaged && counted != 0 && get32(h + 24) == get32(h + 92) ? counted : 0;
    m_pageCount = quint32(std::min<qint64>(size / m_pageSize, kMostPages));
    // The most pages the file can have had: the header's count, where it holds, or its length with a part
    // of a page at its end counted. What the trees point to within it tells whether the file lost its end.
    m_expected =
        std::max(headerCount, quint32(std::min<qint64>((size + m_pageSize - 1) / m_pageSize, kMostPages)));
    if (m_pageCount == 0) {
        m_noWholePage = true;
        return refuse(QStringLiteral("it is cut short and holds no whole page"));
    }
    // Read-only and private: the damaged file is never written, and its pages are read as they are needed.
    m_mapSize = size_t(m_pageCount) * size_t(m_pageSize);
    void* map = ::mmap(nullptr, m_mapSize, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        m_mapSize = 0;
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    }
    m_map = static_cast<const uchar*>(map);
    trackReads();
    m_free.assign(size_t(m_pageCount) + 1, false);
    m_unreadable.assign(size_t(m_pageCount) + 1, false);
    // A garbled header over pages that are no tree pages is no database file: its first pages tell, and
    // the rest of it (a large file of anything) is never read.
    const size_t head = std::min(m_mapSize, size_t(kPagesAskedForTrees) * size_t(m_pageSize));
    findUnreadable(fd, 0, head);
    if (m_headerDamaged && !zeroed && !holdsTreePage()) {
        unmap();
        return refuse(QStringLiteral("it is no database file"));
    }
    findUnreadable(fd, head, m_mapSize);
    ::close(fd);
    m_encoding = encodingOfRows(m_headerDamaged ? 0 : get32(h + 56));
    reachTrees();
    settleCount(size, headerCount);
    m_freelistWhole = !m_headerDamaged && readFreelist(get32(h + 36));
    return true;
}

// The page size and usable size under which the first page is a tree page checked whole: the header's,
// then each with the reserved space of none, then the store's own. A first page that holds under none
// (the damage took it too) leaves the header's where they are valid, else the store's own.
bool PageFile::chooseLayout(int fd, qint64 size, const uchar* h, int ownPageSize) {
    const int headerPageSize = get16(h + 16) == 1 ? 65536 : get16(h + 16);
    const auto valid = [](int pageSize, int usable) {
        return pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 && usable >= 480 &&
               usable <= pageSize;
    };
    std::vector<std::pair<int, int>> layouts;
    if (!m_headerDamaged) {
        layouts.push_back({headerPageSize, headerPageSize - h[20]});
        layouts.push_back({headerPageSize, headerPageSize});
    }
    layouts.push_back({ownPageSize, ownPageSize});
    if (!m_headerDamaged)
        layouts.push_back({ownPageSize, ownPageSize - h[20]});
    std::vector<uchar> first(size_t(std::min<qint64>(size, 65536)));
    const bool read = ::pread(fd, first.data(), first.size(), 0) == qint64(first.size());
    for (const auto& [pageSize, usable] : layouts) {
        TreePage p;
        if (read && valid(pageSize, usable) && qint64(pageSize) <= size &&
            wholeTreePage(first.data(), 1, usable, kMostPages, &p)) {
            m_pageSize = pageSize;
            m_usable = usable;
            return true;
        }
    }
    const bool headerValid = !m_headerDamaged && valid(layouts[0].first, layouts[0].second);
    m_headerDamaged = m_headerDamaged || !headerValid;
    m_pageSize = headerValid ? layouts[0].first : ownPageSize;
    m_usable = headerValid ? layouts[0].second : ownPageSize;
    return valid(m_pageSize, m_usable);
}

// The encoding the list of tables' first row is in, whatever the header says: its type ("table", "index")
// is plain letters, one byte each in UTF-8, two in UTF-16. The header's where no such row reads.
int PageFile::encodingOfRows(quint32 said) const {
    TreePage p;
    quint32 number = 1;
    for (int depth = 0; depth < 20 && treePage(number, &p) && p.cells > 0; ++depth) {
        CellPayload c;
        if (!cell(p, 0, &c))
            break;
        if (p.type == TableInterior) {
            number = c.child;
            continue;
        }
        QByteArray buffer;
        std::vector<quint32> chain;
        std::vector<Value> values;
        const uchar* bytes = nullptr;
        if (p.type != TableLeaf || !payload(c, &buffer, &bytes, &chain) ||
            !parseRecord(bytes, c.size, &values) || values.empty() || values[0].kind != Value::Text ||
            values[0].size < 2)
            break;
        const char* t = values[0].bytes;
        const auto letter = [](char x) { return x >= 'a' && x <= 'z'; };
        if (letter(t[0]) && letter(t[1]))
            return 1;
        if (values[0].size % 2 == 0 && letter(t[0]) && t[1] == 0)
            return 2;
        if (values[0].size % 2 == 0 && t[0] == 0 && letter(t[1]))
            return 3;
        break;
    }
    return said >= 1 && said <= 3 ? int(said) : 1;
}

// The pages the trees reach from the list of tables: every interior page checked whole and each page it
// points to. Only the list's own leaves are read, for the roots; of the other trees' leaves only the first
// of each interior page is looked at (a tree's leaves are all at one depth), so that this reads a small
// part of the file.
void PageFile::reachTrees() {
    m_reached.assign(size_t(m_pageCount) + 1, false);
    m_highestReached = 0;
    m_pointsPastEnd = false;
    std::vector<quint32> roots;
    reachTree(1, 0, &roots);
    for (quint32 root : roots)
        reachTree(root, 0, nullptr);
}

void PageFile::reachTree(quint32 number, int depth, std::vector<quint32>* roots) {
    if (number < 1 || number > m_expected || depth > 20)
        return;
    m_highestReached = std::max(m_highestReached, number);
    if (number > m_pageCount) {
        m_pointsPastEnd = true;
        return;
    }
    if (m_reached[number])
        return;
    m_reached[number] = true;
    TreePage p;
    if (!treePage(number, &p))
        return;
    if (p.type == TableLeaf || p.type == IndexLeaf) {
        if (!roots || p.type != TableLeaf)
            return;
        QByteArray buffer;
        std::vector<quint32> chain;
        std::vector<Value> values;
        for (int i = 0; i < p.cells; ++i) {
            CellPayload c;
            const uchar* bytes = nullptr;
            chain.clear();
            if (cell(p, i, &c) && payload(c, &buffer, &bytes, &chain) &&
                parseRecord(bytes, c.size, &values) && values.size() >= 4 &&
                values[3].kind == Value::Integer && values[3].integer >= 2 &&
                values[3].integer <= qint64(m_expected))
                roots->push_back(quint32(values[3].integer));
        }
        return;
    }
    std::vector<quint32> children;
    for (int i = 0; i < p.cells; ++i) {
        CellPayload c;
        if (cell(p, i, &c) && c.child >= 2 && c.child <= m_expected)
            children.push_back(c.child);
    }
    children.push_back(p.rightChild);
    const uchar* first = page(children.front());
    const bool leaves = !roots && first && (first[0] == TableLeaf || first[0] == IndexLeaf);
    for (quint32 child : children) {
        if (!leaves) {
            reachTree(child, depth + 1, roots);
            continue;
        }
        m_highestReached = std::max(m_highestReached, child);
        if (child > m_pageCount)
            m_pointsPastEnd = true;
        else
            m_reached[child] = true;
    }
}

// A file is cut short where its length is not a whole number of pages or a tree points past its end;
// otherwise (the trees read from a first page that is whole) a header that counts more pages than the file
// holds is the damaged value. Pages past a count smaller than the file are no part of the database unless a
// tree reaches them.
void PageFile::settleCount(qint64 size, quint32 headerCount) {
    // Where the list of tables is not there to lead to the trees, the header's count is all there is.
    TreePage first;
    if (size % m_pageSize == 0 && !m_pointsPastEnd && treePage(1, &first))
        m_expected = m_pageCount;
    m_scanEnd = headerCount != 0 && headerCount < m_pageCount && m_highestReached <= headerCount
                    ? headerCount
                    : m_pageCount;
}

// Whether a page past the first is a tree page, checked whole: what makes a file whose header is garbled
// one of pages, not some other file. A store's first pages are its tables' roots: a few are enough to ask.
bool PageFile::holdsTreePage() const {
    TreePage p;
    for (quint32 number = 2; number <= std::min<quint32>(m_pageCount, kPagesAskedForTrees); ++number)
        if (treePage(number, &p))
            return true;
    return false;
}

// The pages the disk cannot give, read once through: a mapped page that cannot be read would end the
// program where it is first touched, not fail a read.
void PageFile::findUnreadable(int fd, size_t from, size_t to) {
    const size_t chunk = std::max<size_t>(size_t(1) << 20, size_t(m_pageSize));
    std::vector<char> buffer(chunk);
    for (size_t at = from; at < to; at += chunk) {
        const size_t want = std::min(chunk, to - at);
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

// The freelist's trunk pages and the pages they list: never rows, whatever their bytes say. A trunk that
// cannot be one (a count no trunk holds, a page outside the file, one a tree reaches or the list has
// already) ends the list before it; the list is whole only where it holds as many pages as the header
// counts.
bool PageFile::readFreelist(quint32 counted) {
    const uchar* h = page(1);
    if (!h)
        return false;
    quint32 trunk = get32(h + 32);
    const quint32 perTrunk = quint32(m_usable / 4 - 2);
    quint64 listed = 0;
    const auto taken = [&](quint32 number) { return m_free[number] || m_reached[number]; };
    for (quint32 seen = 0; trunk != 0 && seen < m_pageCount; ++seen) {
        const uchar* t = trunk >= 2 ? page(trunk) : nullptr;
        if (!t || taken(trunk))
            return false;
        const quint32 count = get32(t + 4);
        if (count > perTrunk)
            return false;
        for (quint32 i = 0; i < count; ++i) {
            const quint32 leaf = get32(t + 8 + 4 * i);
            if (leaf < 2 || leaf > m_expected || leaf == trunk || (leaf <= m_pageCount && taken(leaf)))
                return false;
        }
        m_free[trunk] = true;
        for (quint32 i = 0; i < count; ++i)
            if (const quint32 leaf = get32(t + 8 + 4 * i); leaf <= m_pageCount)
                m_free[leaf] = true;
        listed += 1 + count;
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
    return base && !isFree(number) && wholeTreePage(base, number, m_usable, m_expected, out);
}

bool PageFile::wholeTreePage(const uchar* base, quint32 number, int usable, quint32 lastPage, TreePage* out) {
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
    if (pointerEnd > usable || content < pointerEnd || content > usable)
        return false;
    if (interior) {
        p.rightChild = get32(base + h + 8);
        if (p.rightChild < 2 || p.rightChild > lastPage)
            return false;
    }
    // Every byte from the content area's start on is a cell, a freeblock or a fragment, and none overlaps.
    thread_local std::vector<std::pair<int, int>> spans;
    spans.clear();
    for (int i = 0; i < p.cells; ++i) {
        const int offset = p.cellOffset(i);
        CellPayload c;
        if (offset < content || !cellAt(base, offset, type, usable, &c))
            return false;
        spans.push_back({offset, offset + c.cellSize});
    }
    for (int block = get16(base + h + 1), seen = 0; block != 0; ++seen) {
        if (block < content || block + 4 > usable || seen > usable / 4)
            return false;
        const int size = get16(base + block + 2);
        const int next = get16(base + block);
        if (size < 4 || block + size > usable || (next != 0 && next < block + size))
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
    if (used + base[h + 7] != usable - content)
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

void PageFile::highestKeys(quint32 root, qint64* divider, qint64 leafKeys[2]) const {
    *divider = leafKeys[0] = leafKeys[1] = 0;
    TreePage p;
    CellPayload c;
    for (quint32 number = root, depth = 0; depth < 20 && treePage(number, &p); ++depth) {
        if (p.type == TableLeaf) {
            for (int i = 0; i < 2 && i < p.cells; ++i)
                if (cell(p, p.cells - 1 - i, &c))
                    leafKeys[i] = c.rowid;
            return;
        }
        if (p.type != TableInterior)
            return;
        if (p.cells > 0 && cell(p, p.cells - 1, &c))
            *divider = std::max(*divider, c.rowid);
        number = p.rightChild;
    }
}

qint64 PageFile::highestIndexedKey(quint32 root) const {
    qint64 highest = 0;
    std::vector<bool> seen(size_t(m_pageCount) + 1, false);
    std::vector<std::pair<quint32, int>> pages{{root, 0}};
    QByteArray buffer;
    std::vector<quint32> chain;
    std::vector<Value> values;
    while (!pages.empty()) {
        const auto [number, depth] = pages.back();
        pages.pop_back();
        TreePage p;
        if (number > m_pageCount || seen[number] || depth > 20 || !treePage(number, &p) ||
            (p.type != IndexInterior && p.type != IndexLeaf))
            continue;
        seen[number] = true;
        if (p.type == IndexInterior)
            pages.push_back({p.rightChild, depth + 1});
        for (int i = 0; i < p.cells; ++i) {
            CellPayload c;
            const uchar* bytes = nullptr;
            chain.clear();
            if (!cell(p, i, &c))
                continue;
            if (p.type == IndexInterior)
                pages.push_back({c.child, depth + 1});
            if (payload(c, &buffer, &bytes, &chain) && parseRecord(bytes, c.size, &values) &&
                !values.empty() && values.back().kind == Value::Integer)
                highest = std::max(highest, values.back().integer);
        }
    }
    return highest;
}

namespace {
// Walks a record's header, handing each value's serial type and bytes to `field` in order: the header's
// size, its serial types, and sizes summing exactly to the payload. False for a malformed record.
template <typename Field>
bool forEachField(const uchar* payload, quint64 size, Field field) {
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
        const qint64 length = serialLength(t);
        if (length < 0 || quint64(length) > quint64(end - body))
            return false;
        field(t, body);
        body += length;
    }
    return body == end;
}
} // namespace

bool parseRecord(const uchar* payload, quint64 size, std::vector<Value>* values) {
    values->clear();
    return forEachField(payload, size,
                        [values](quint64 t, const uchar* body) { values->push_back(decodeValue(t, body)); });
}

bool RecordFields::read(const uchar* payload, quint64 size) {
    m_types.clear();
    m_bytes.clear();
    return forEachField(payload, size, [this](quint64 t, const uchar* body) {
        m_types.push_back(t);
        m_bytes.push_back(body);
    });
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
