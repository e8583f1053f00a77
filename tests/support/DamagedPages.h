#pragma once
// A closed company file damaged the way disks damage files, with what each damaged page held in the
// undamaged file. The pages are found through SQLite's own page statistics (dbstat) and a small reading
// of a table leaf's cells, never through the product's page reader: the tests use this as their oracle.

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QString>

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <vector>

namespace testsupport {

enum class DamageKind {
    RandomBytes,        // a run of random bytes inside one leaf's cells
    ZeroedLeaf,         // one leaf written over with zeros
    FirstAndLastLeaf,   // random bytes in the first leaf and in the last
    FirstAndMiddleLeaf, // random bytes in the first leaf and in the one halfway along
    InteriorPage,       // random bytes in the cells of the table's root, an interior page
    OverflowPage,       // random bytes over one overflow page of a row with a long value
};

inline const char* damageKindName(DamageKind kind) {
    switch (kind) {
    case DamageKind::RandomBytes:
        return "RandomBytes";
    case DamageKind::ZeroedLeaf:
        return "ZeroedLeaf";
    case DamageKind::FirstAndLastLeaf:
        return "FirstAndLastLeaf";
    case DamageKind::FirstAndMiddleLeaf:
        return "FirstAndMiddleLeaf";
    case DamageKind::InteriorPage:
        return "InteriorPage";
    case DamageKind::OverflowPage:
        return "OverflowPage";
    }
    return "?";
}

struct PageDamage {
    int page = 0;
    QSet<qint64> rowsHeld; // the keys of the rows the page held (or, for an overflow page, whose value ran
                           // onto it); empty for an interior page, where no row lives
};

struct Damage {
    QString table;
    DamageKind kind = DamageKind::RandomBytes;
    quint32 seed = 0;
    std::vector<PageDamage> pages; // empty when the table has no page of the kind
    QSet<qint64> rowsOnDamagedPages() const {
        QSet<qint64> out;
        for (const PageDamage& p : pages)
            out.unite(p.rowsHeld);
        return out;
    }
};

namespace damagedpages {

struct Pages {
    QByteArray bytes; // the whole file
    int pageSize = 0;
    int usable = 0;
    const unsigned char* page(int number) const {
        return reinterpret_cast<const unsigned char*>(bytes.constData()) + qint64(number - 1) * pageSize;
    }
    unsigned char* page(int number) {
        return reinterpret_cast<unsigned char*>(bytes.data()) + qint64(number - 1) * pageSize;
    }
    bool save(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
};

inline Pages readPages(const QString& file) {
    Pages p;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return p;
    p.bytes = f.readAll();
    if (p.bytes.size() < 100)
        return p;
    const auto* h = reinterpret_cast<const unsigned char*>(p.bytes.constData());
    p.pageSize = (h[16] << 8) | h[17];
    if (p.pageSize == 1)
        p.pageSize = 65536;
    p.usable = p.pageSize - h[20];
    return p;
}

inline quint64 varint(const unsigned char* at, int* length) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 7) | (at[i] & 0x7f);
        if (!(at[i] & 0x80)) {
            *length = i + 1;
            return v;
        }
    }
    *length = 9;
    return (v << 8) | at[8];
}

inline int get16(const unsigned char* at) {
    return (at[0] << 8) | at[1];
}
inline quint32 get32(const unsigned char* at) {
    return (quint32(at[0]) << 24) | (quint32(at[1]) << 16) | (quint32(at[2]) << 8) | at[3];
}

struct Cell {
    qint64 rowid = 0;
    quint32 overflow = 0; // the first overflow page, 0 when the payload fits on the leaf
};

// Where the parts of a table leaf's cell lie within its page.
struct CellPlace {
    int at = 0;         // the cell's start
    int sizeLength = 0; // bytes of its payload size
    int keyLength = 0;  // bytes of its key
    quint64 payload = 0;
    qint64 rowid = 0;
    int local = 0; // bytes of the payload on the leaf; the number of the first overflow page follows them
    int payloadAt() const { return at + sizeLength + keyLength; }
    int overflowAt() const { return payloadAt() + local; }
    bool overflows() const { return quint64(local) < payload; }
};

inline CellPlace cellPlace(const Pages& pages, int number, int cell) {
    const unsigned char* page = pages.page(number);
    const unsigned char* header = page + (number == 1 ? 100 : 0);
    CellPlace c;
    c.at = get16(header + 8 + 2 * cell);
    c.payload = varint(page + c.at, &c.sizeLength);
    c.rowid = qint64(varint(page + c.at + c.sizeLength, &c.keyLength));
    const quint64 u = quint64(pages.usable), x = u - 35;
    c.local = int(c.payload);
    if (c.payload > x) {
        const quint64 least = (u - 12) * 32 / 255 - 23;
        const quint64 k = least + (c.payload - least) % (u - 4);
        c.local = int(k <= x ? k : least);
    }
    return c;
}

inline int cellCount(const Pages& pages, int number) {
    const unsigned char* header = pages.page(number) + (number == 1 ? 100 : 0);
    return header[0] == 0x0D ? get16(header + 3) : 0;
}

// The cells of a table leaf (type 0x0D) of the undamaged file.
inline std::vector<Cell> leafCells(const Pages& pages, int number) {
    std::vector<Cell> out;
    for (int i = 0, cells = cellCount(pages, number); i < cells; ++i) {
        const CellPlace place = cellPlace(pages, number, i);
        out.push_back({place.rowid, place.overflows() ? get32(pages.page(number) + place.overflowAt()) : 0});
    }
    return out;
}

struct StatPage {
    int page = 0;
    QByteArray type; // "internal", "leaf" or "overflow"
    QByteArray path;
};

// The pages of a table in the order of their paths, which is the order of their keys.
inline std::vector<StatPage> tablePages(const QString& file, const QString& table) {
    std::vector<StatPage> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT pageno, pagetype, path FROM dbstat WHERE name = ? ORDER BY path", -1,
                           &s, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            out.push_back({sqlite3_column_int(s, 0),
                           QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))),
                           QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)))});
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Writes `run` random bytes at a random place within [from, to) of the page.
inline void scribble(QByteArray* bytes, const Pages& pages, int number, int from, int to,
                     QRandomGenerator* random) {
    const int span = to - from;
    if (span <= 0)
        return;
    const int run = std::min(span, int(random->bounded(4, 41)));
    const int at = from + int(random->bounded(span - run + 1));
    char* base = bytes->data() + qint64(number - 1) * pages.pageSize;
    for (int i = 0; i < run; ++i)
        base[at + i] = char(random->bounded(256));
}

// Random bytes within the cell content area of a tree page (never its header nor its pointer array).
inline void scribbleCells(QByteArray* bytes, const Pages& pages, int number, QRandomGenerator* random) {
    const unsigned char* header = pages.page(number) + (number == 1 ? 100 : 0);
    int content = get16(header + 5);
    if (content == 0)
        content = 65536;
    scribble(bytes, pages, number, content, pages.usable, random);
}

inline void put32(unsigned char* at, quint32 v) {
    for (int i = 3; i >= 0; --i, v >>= 8)
        at[i] = static_cast<unsigned char>(v);
}

// Writes `value` as a varint of exactly `length` bytes, as many as the one it replaces took; false when it
// does not fit in them.
inline bool putVarint(unsigned char* at, int length, quint64 value) {
    if (length < 1 || length > 8 || value >= (quint64(1) << (7 * length)))
        return false;
    for (int i = length - 1, shift = 0; i >= 0; --i, shift += 7)
        at[i] = static_cast<unsigned char>(((value >> shift) & 0x7f) | (i < length - 1 ? 0x80 : 0));
    return true;
}

inline int serialSize(quint64 type) {
    static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
    return type < 12 ? kSizes[type] : int(type - 12) / 2;
}

// One value of a cell's record, found among the bytes on the leaf: where its serial type and its body lie
// within the page. typeLength is 0 when the record has no such column.
struct Field {
    int typeAt = 0;
    int typeLength = 0;
    quint64 type = 0;
    int bodyAt = 0;
    int size = 0;
};

inline Field fieldOf(const Pages& pages, int number, const CellPlace& cell, int column) {
    const unsigned char* page = pages.page(number);
    int n = 0;
    const int typesEnd = cell.payloadAt() + int(varint(page + cell.payloadAt(), &n));
    Field f;
    f.typeAt = cell.payloadAt() + n;
    f.bodyAt = typesEnd;
    for (int i = 0; f.typeAt < typesEnd; ++i) {
        f.type = varint(page + f.typeAt, &f.typeLength);
        f.size = serialSize(f.type);
        if (i == column)
            return f;
        f.typeAt += f.typeLength;
        f.bodyAt += f.size;
    }
    return Field();
}

// Lists page `number` as free on the freelist's first trunk and in the header's count of free pages;
// false when the file has no trunk with room.
inline bool addToFreelist(Pages* pages, int number) {
    unsigned char* header = pages->page(1);
    const quint32 trunk = get32(header + 32);
    if (trunk == 0)
        return false;
    unsigned char* t = pages->page(int(trunk));
    const quint32 count = get32(t + 4);
    if (count >= quint32(pages->usable / 4 - 8))
        return false;
    put32(t + 8 + 4 * count, quint32(number));
    put32(t + 4, count + 1);
    put32(header + 36, get32(header + 36) + 1);
    return true;
}

} // namespace damagedpages

// Damages one or two pages of `table` in the closed file `file` and says what they held.
inline Damage damagePages(const QString& file, const QString& table, DamageKind kind, quint32 seed) {
    using namespace damagedpages;
    Damage d{table, kind, seed, {}};
    const Pages pages = readPages(file);
    if (pages.pageSize == 0)
        return d;
    const std::vector<StatPage> all = tablePages(file, table);
    std::vector<int> leaves;
    int root = 0;
    for (const StatPage& p : all) {
        if (p.type == "leaf")
            leaves.push_back(p.page);
        if (p.path == "/")
            root = p.page;
    }
    QRandomGenerator random(seed);
    QByteArray bytes = pages.bytes;
    const auto heldBy = [&](int page) {
        QSet<qint64> rows;
        for (const Cell& c : leafCells(pages, page))
            rows.insert(c.rowid);
        return rows;
    };
    switch (kind) {
    case DamageKind::RandomBytes:
    case DamageKind::ZeroedLeaf: {
        if (leaves.empty())
            return d;
        const int page = leaves[random.bounded(int(leaves.size()))];
        if (kind == DamageKind::ZeroedLeaf)
            bytes.replace(qint64(page - 1) * pages.pageSize, pages.pageSize,
                          QByteArray(pages.pageSize, '\0'));
        else
            scribbleCells(&bytes, pages, page, &random);
        d.pages.push_back({page, heldBy(page)});
        break;
    }
    case DamageKind::FirstAndLastLeaf:
    case DamageKind::FirstAndMiddleLeaf: {
        if (leaves.size() < 3)
            return d;
        const int second = kind == DamageKind::FirstAndLastLeaf ? leaves.back() : leaves[leaves.size() / 2];
        for (int page : {leaves.front(), second}) {
            scribbleCells(&bytes, pages, page, &random);
            d.pages.push_back({page, heldBy(page)});
        }
        break;
    }
    case DamageKind::InteriorPage: {
        if (leaves.size() < 2 || root == 0)
            return d;
        scribbleCells(&bytes, pages, root, &random);
        d.pages.push_back({root, {}});
        break;
    }
    case DamageKind::OverflowPage: {
        // Each overflow page by the row whose value runs onto it.
        std::vector<std::pair<int, qint64>> overflows;
        for (int leaf : leaves)
            for (const Cell& c : leafCells(pages, leaf))
                for (quint32 next = c.overflow;
                     next != 0 && next * qint64(pages.pageSize) <= pages.bytes.size();
                     next = get32(pages.page(int(next)))) {
                    overflows.push_back({int(next), c.rowid});
                    if (overflows.size() > 100000)
                        break;
                }
        if (overflows.empty())
            return d;
        const auto [page, row] = overflows[random.bounded(int(overflows.size()))];
        // Its link to the next page too: a value spoilt within its length reads as another value.
        scribble(&bytes, pages, page, 0, 4, &random);
        scribble(&bytes, pages, page, 4, pages.usable, &random);
        char* link = bytes.data() + qint64(page - 1) * pages.pageSize;
        if (get32(reinterpret_cast<const unsigned char*>(link)) == 0)
            link[0] = char(0x7f);
        d.pages.push_back({page, {row}});
        break;
    }
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        d.pages.clear();
    return d;
}

// Every row of a table by its key, its values as SQL literals joined by '|'.
inline std::map<qint64, QString> rowsOf(const QString& file, const QString& table) {
    std::map<qint64, QString> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT rowid, * FROM \"" + table.toUtf8() + '"';
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QString row;
            for (int i = 1; i < n; ++i) {
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_NULL:
                    row += QStringLiteral("NULL");
                    break;
                case SQLITE_INTEGER:
                    row += QString::number(sqlite3_column_int64(s, i));
                    break;
                case SQLITE_FLOAT:
                    row += QString::number(sqlite3_column_double(s, i), 'g', 17);
                    break;
                case SQLITE_TEXT:
                    row += u'\'' +
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                             sqlite3_column_bytes(s, i))
                               .replace(u'\'', QStringLiteral("''")) +
                           u'\'';
                    break;
                default:
                    row += QStringLiteral("X'%1'").arg(
                        QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                                       sqlite3_column_bytes(s, i))
                                                .toHex()));
                }
                row += u'|';
            }
            out[sqlite3_column_int64(s, 0)] = row;
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Edits the cell `cell` of table leaf `page` in place: `edit` gets the cell's start and the lengths of its
// payload size and key varints, and says whether it could make its change.
template <typename Edit>
inline bool editLeafCell(const QString& path, int page, int cell, Edit edit) {
    using namespace damagedpages;
    const Pages pages = readPages(path);
    QByteArray bytes = pages.bytes;
    auto* base = reinterpret_cast<unsigned char*>(bytes.data()) + qint64(page - 1) * pages.pageSize;
    if (base[0] != 0x0D || cell >= get16(base + 3))
        return false;
    unsigned char* at = base + get16(base + 8 + 2 * cell);
    int n = 0, m = 0;
    varint(at, &n);
    varint(at + n, &m);
    if (!edit(at, n, m))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Changes the integer value of column `column` in the record of the cell `cell` of a table leaf by one,
// as the damage may: the record still reads, the value is another.
inline bool changeCellInteger(const QString& path, int page, int cell, int column) {
    using damagedpages::varint;
    return editLeafCell(path, page, cell, [column](unsigned char* at, int n, int m) {
        unsigned char* record = at + n + m;
        int h = 0;
        const qint64 headerSize = qint64(varint(record, &h));
        qint64 offset = headerSize;
        unsigned char* type = record + h;
        static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
        for (int i = 0; i <= column; ++i) {
            int k = 0;
            const quint64 t = varint(type, &k);
            type += k;
            const qint64 size = t < 12 ? kSizes[t] : qint64(t - 12) / 2;
            if (i == column) {
                if (t < 1 || t > 6)
                    return false;
                record[offset + size - 1] ^= 0x01;
                return true;
            }
            offset += size;
        }
        return false;
    });
}

// Sets the key of the cell `cell` of a table leaf to `key`, written in as many bytes as the old key took.
inline bool setCellKey(const QString& path, int page, int cell, qint64 key) {
    return editLeafCell(path, page, cell, [key](unsigned char* at, int n, int m) {
        return m <= 3 && key >= 0 && damagedpages::putVarint(at + n, m, quint64(key));
    });
}

// Writes `bytes` over the value of column `column` in the record of the cell `cell` of a table leaf, where
// the value takes as many bytes and is of the storage class `kind` (1 integer, 7 real, 13 text): the
// record still reads, with a value the damage wrote.
inline bool setCellValue(const QString& path, int page, int cell, int column, int kind,
                         const QByteArray& bytes) {
    using damagedpages::varint;
    return editLeafCell(path, page, cell, [&](unsigned char* at, int n, int m) {
        unsigned char* record = at + n + m;
        int h = 0;
        qint64 offset = qint64(varint(record, &h));
        unsigned char* type = record + h;
        static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
        for (int i = 0; i <= column; ++i) {
            int k = 0;
            const quint64 t = varint(type, &k);
            type += k;
            const qint64 size = t < 12 ? kSizes[t] : qint64(t - 12) / 2;
            const int of = t >= 1 && t <= 6 ? 1 : t == 7 ? 7 : t >= 13 && t % 2 == 1 ? 13 : 0;
            if (i == column) {
                if (of != kind || size != bytes.size())
                    return false;
                std::memcpy(record + offset, bytes.constData(), size_t(size));
                return true;
            }
            offset += size;
        }
        return false;
    });
}

} // namespace testsupport
