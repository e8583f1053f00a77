#pragma once
// A reader of an SQLite database file's pages that trusts none of them: the file header, the freelist,
// tree pages checked whole before a cell of theirs is used, and records parsed into values that point into
// the file. What the salvage of a damaged store file reads the rows with, where SQLite itself would stop
// at the first damaged page.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace store::pagefile {

enum PageType : quint8 {
    IndexInterior = 0x02,
    TableInterior = 0x05,
    IndexLeaf = 0x0A,
    TableLeaf = 0x0D,
};

// One value of a record; text and blobs point into the file or into the record's own buffer.
struct Value {
    enum Class : quint8 { Null, Integer, Real, Text, Blob };
    Class kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char* bytes = nullptr;
    int size = 0;
};

// A tree page that passed every structural check.
struct TreePage {
    quint32 number = 0;
    quint8 type = 0;
    int cells = 0;
    quint32 rightChild = 0; // interior pages
    const uchar* base = nullptr;
    int pointers = 0; // offset of the cell pointer array within the page
    int cellOffset(int i) const { return (base[pointers + 2 * i] << 8) | base[pointers + 2 * i + 1]; }
};

// A cell's payload as it lies on its page, before the overflow chain is followed.
struct CellPayload {
    qint64 rowid = 0;  // table cells
    quint32 child = 0; // interior cells
    quint64 size = 0;  // of the whole payload
    const uchar* local = nullptr;
    int localSize = 0;
    quint32 overflow = 0; // the first overflow page, 0 when all of it is local
    int cellSize = 0;     // bytes the cell takes on its page
};

class PageFile {
public:
    PageFile() = default;
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Maps the file to read its pages as they are needed; false with the reason when it is no SQLite
    // database or holds no whole page. A header the damage wrote (zeros, or bytes that are no header) reads
    // as one of `ownPageSize`, UTF-8 and no freelist, where a page past the first is a tree page. A field of
    // a header that is there counts where the pages bear it out: the page size and reserved space under
    // which the first page is whole, the encoding of the list of tables' rows, a freelist of pages no tree
    // reaches, and a count of pages the file's length and its trees do not contradict.
    bool load(const QString& path, int ownPageSize, QString* why);
    // After a refused load: the file is shorter than one page.
    bool noWholePage() const { return m_noWholePage; }

    int pageSize() const { return m_pageSize; }
    int usable() const { return m_usable; }
    // The whole pages in the file.
    quint32 pageCount() const { return m_pageCount; }
    // The pages the file had: the whole pages, or for a file cut short (not a whole number of pages long,
    // or a tree points past its end) the header's count where it holds, else its length with the part of a
    // page at its end counted; tree pages may point up to it.
    quint32 expectedPages() const { return m_expected; }
    bool cutShort() const { return m_expected > m_pageCount; }
    // The last page a look for pages no tree reaches goes to: past a header's count of pages below the
    // file's, pages no tree reaches are no part of the database, whatever they still hold.
    quint32 scanEnd() const { return m_scanEnd; }
    // Whether every free page is known: the freelist read to its end, as long as the header says. Where it
    // is not, a page no tree reaches may be a free page that still holds rows deleted long ago.
    bool freelistWhole() const { return m_freelistWhole; }
    int encoding() const { return m_encoding; } // 1 UTF-8, 2 UTF-16le, 3 UTF-16be
    bool isFree(quint32 page) const { return page < m_free.size() && m_free[page]; }
    // The page's bytes, or null for a number outside the file or a page the disk could not give. They stay
    // readable while the file is loaded; what was read is handed back to the system now and then, so that
    // memory does not grow with the file.
    const uchar* page(quint32 number) const;
    // Whether `bytes` lie in the file's pages, where they stay readable while the file is loaded.
    bool mapped(const void* bytes) const {
        const auto at = quintptr(bytes), start = quintptr(m_map);
        return m_map && at >= start && at - start < m_mapSize;
    }
    // Where the page's own header starts (after the file header on page 1).
    static int headerOffset(quint32 number) { return number == 1 ? 100 : 0; }

    // The page as a tree page of one of the four types, checked whole: its header, cell count and pointer
    // array, each cell inside the content area and none overlapping another or a freeblock, and every byte
    // of the page accounted for. False for any fault.
    bool treePage(quint32 number, TreePage* out) const;
    // The cell `i` of a tree page as it lies on the page; false when it does not fit.
    bool cell(const TreePage& page, int i, CellPayload* out) const;
    static bool cellAt(const uchar* base, int offset, quint8 type, int usable, CellPayload* out);
    // The whole payload, local or gathered from its overflow chain into `buffer`; the chain must be in the
    // file, off the freelist, of the right length and end in 0. Each page of the chain goes to `chain`.
    bool payload(const CellPayload& cell, QByteArray* buffer, const uchar** bytes,
                 std::vector<quint32>* chain) const;

    // The keys a table's tree holds at its right end: the highest divider of the interior pages on its
    // rightmost path and the last two keys of its rightmost leaf (the last first), each checked whole; 0
    // where none reads.
    void highestKeys(quint32 root, qint64* divider, qint64 leafKeys[2]) const;
    // The highest key an index's entries name, 0 where none reads: its whole tree read.
    qint64 highestIndexedKey(quint32 root) const;

    // The checks of treePage() on a page's bytes, under a usable size, where pages up to `lastPage` may be.
    static bool wholeTreePage(const uchar* base, quint32 number, int usable, quint32 lastPage, TreePage* out);

private:
    bool chooseLayout(int fd, qint64 size, const uchar* header, int ownPageSize);
    int encodingOfRows(quint32 said) const;
    void reachTrees();
    void reachTree(quint32 number, int depth, std::vector<quint32>* roots);
    void settleCount(qint64 size, quint32 headerCount);
    bool readFreelist(quint32 counted);
    bool holdsTreePage() const;
    // Of the mapped bytes from `from` to `to`, both on page boundaries.
    void findUnreadable(int fd, size_t from, size_t to);
    void trackReads();
    void noteRead(size_t at) const;
    void unmap();

    const uchar* m_map = nullptr;
    size_t m_mapSize = 0;
    // The 2 MB stretches of the file read since the pages read were last handed back, a bit each, and how
    // many; any thread.
    std::unique_ptr<std::atomic<quint64>[]> m_stretchesRead;
    size_t m_stretches = 0;
    mutable std::atomic<int> m_stretchCount = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    quint32 m_pageCount = 0;
    quint32 m_expected = 0;
    quint32 m_scanEnd = 0;
    quint32 m_highestReached = 0; // the highest page a tree points to, within m_expected
    bool m_pointsPastEnd = false;
    bool m_noWholePage = false;
    int m_encoding = 1;
    bool m_headerDamaged = false;
    bool m_freelistWhole = false;
    std::vector<bool> m_free;
    std::vector<bool> m_reached; // pages the trees' interior pages point to, and those pages
    std::vector<bool> m_unreadable;
};

// Parses a record into `values`: header size, serial types, sizes summing exactly to the payload. False
// for a malformed record.
bool parseRecord(const uchar* payload, quint64 size, std::vector<Value>* values);

// The bytes a value of serial type `type` takes in a record's body; -1 for the types no record holds.
inline qint64 serialLength(quint64 type) {
    static constexpr qint8 kLengths[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    return type < 12 ? kLengths[type] : qint64((type - 12) / 2);
}

// The value of serial type `type` whose bytes start at `body`, serialLength(type) of them.
inline Value decodeValue(quint64 type, const uchar* body) {
    Value v;
    if (type >= 1 && type <= 6) {
        const qint64 length = serialLength(type);
        qint64 x = qint8(body[0]);
        for (qint64 i = 1; i < length; ++i)
            x = qint64(quint64(x) << 8) | body[i];
        v.kind = Value::Integer;
        v.integer = x;
    } else if (type == 7) {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | body[i];
        v.kind = Value::Real;
        std::memcpy(&v.real, &bits, sizeof bits);
    } else if (type == 8 || type == 9) {
        v.kind = Value::Integer;
        v.integer = qint64(type - 8);
    } else if (type >= 12) {
        v.kind = (type & 1) ? Value::Text : Value::Blob;
        v.bytes = reinterpret_cast<const char*>(body);
        v.size = int((type - 12) / 2);
    }
    return v;
}

// A record's serial types and where each value's bytes lie, read from its header and checked as
// parseRecord checks them; a value is decoded only when it is asked for.
class RecordFields {
public:
    bool read(const uchar* payload, quint64 size);
    size_t size() const { return m_types.size(); }
    quint64 type(size_t i) const { return m_types[i]; }
    const char* bytes(size_t i) const { return reinterpret_cast<const char*>(m_bytes[i]); }
    Value value(size_t i) const { return decodeValue(m_types[i], m_bytes[i]); }

private:
    std::vector<quint64> m_types;
    std::vector<const uchar*> m_bytes;
};
// Whether text is valid in the file's encoding.
bool validText(const char* bytes, int size, int encoding);
quint64 readVarint(const uchar* at, const uchar* end, int* length);
// A big-endian 32-bit number, as page numbers and counts are written.
inline quint32 get32(const uchar* at) {
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | at[3];
}

} // namespace store::pagefile
