// The salvage at the edges of the file's format: cells at the largest size a leaf holds and one byte
// either side, overflow chains that end too soon, are shared or lie on free pages, values and keys the
// damage changed within their length, pages past the file's own count, and a new file that fails its
// check. Each case says which rows are lost; every other row comes across with its values.

#include "SalvageFixture.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace store;

namespace {

using namespace salvagetest;
using namespace testsupport::damagedpages;

// A table leaf's cell by its row's key.
struct CellOf {
    int page = 0;
    int cell = -1;
};

CellOf cellOf(const Pages& pages, const std::vector<int>& leaves, qint64 key) {
    for (int leaf : leaves)
        for (int i = 0, n = cellCount(pages, leaf); i < n; ++i)
            if (cellPlace(pages, leaf, i).rowid == key)
                return {leaf, i};
    return {};
}

std::vector<int> leavesOf(const QString& path, const QString& table) {
    std::vector<int> out;
    for (const StatPage& p : tablePages(path, table))
        if (p.type == "leaf")
            out.push_back(p.page);
    return out;
}

int columnOf(const QString& path, const char* table, const char* column) {
    return int(sqlNumber(path, QByteArray("SELECT cid FROM pragma_table_info('") + table +
                                   "') WHERE name = '" + column + "'"));
}

// Gives the name of key `key` a note of the length that makes its record `payload` bytes.
void setNotePayload(const QString& path, qint64 key, quint64 payload) {
    const auto setNote = [&](qint64 length) {
        runSql(path, (QByteArray("UPDATE ZNAMES SET ZNOTE = '") + QByteArray(length, 'n') +
                      "' WHERE Z_PK = " + QByteArray::number(key))
                         .constData());
    };
    const auto payloadNow = [&] {
        const CellOf c = cellOf(readPages(path), leavesOf(path, QStringLiteral("ZNAMES")), key);
        return c.page == 0 ? 0 : qint64(cellPlace(readPages(path), c.page, c.cell).payload);
    };
    const qint64 guess = qint64(payload) - 300;
    setNote(guess);
    setNote(guess + qint64(payload) - payloadNow());
    ASSERT_EQ(payloadNow(), qint64(payload)) << key;
}

// What the cases damage, found in the file before the damage.
struct Layout {
    std::vector<int> names, items, notes; // the leaves of the names', the items' and the notes' tables
    int plainLeaf = 0;                    // a leaf of names in the middle, of short rows only
    qint64 firstLong = 0, secondLong = 0; // two names on one leaf whose notes take two overflow pages each
    QByteArray itemsLeafOfDeletedRows;    // a leaf of items as it was before its rows were deleted
    int accountsEntity = 0;
};

constexpr qint64 kBoundaryNames[] = {100, 101, 102, 103, 104, 105};
// Notes whose text runs onto overflow pages: two of two pages each (the second a name's), then four of one
// page each, two a leaf.
constexpr qint64 kGeneralNote = 1, kNamesNote = 2, kNoteOwner = 7;
constexpr qint64 kPairNotes[] = {3, 4, 5, 6};
constexpr qint64 kOnALaterLeaf = 250; // with a record as long as those of the two below

struct EdgeCase;
using Rows = std::map<QString, std::map<qint64, QString>>;
using Counters = std::map<QString, qint64>;

// A copy of the company that holds long notes at the edges of a leaf's sizes, a freelist, and rows of
// items deleted from it whose old leaf is kept aside.
class SalvageEdgesTest : public SalvageTest {
protected:
    void prepare(const QString& path, Layout* layout) {
        {
            const int notes = CoreDataSimpleDocument::currentModel()->entity(u"notePads")->number;
            QByteArray sql;
            const auto note = [&](qint64 key, char letter, int length, qint64 name) {
                sql += "INSERT INTO ZNOTEPADS (Z_PK, Z_ENT, Z_OPT, ZNOTE, ZNAMEMO) VALUES (" +
                       QByteArray::number(key) + ", " + QByteArray::number(notes) + ", 1, '" +
                       QByteArray(length, letter) + "', " + (name ? QByteArray::number(name) : "NULL") + ");";
            };
            note(kGeneralNote, 'a', 10000, 0);
            note(kNamesNote, 'b', 10000, kNoteOwner);
            for (qint64 key : kPairNotes)
                note(key, char('c' + key), 6000, 0);
            sql += "UPDATE ZNAMES SET ZNOTEPAD = " + QByteArray::number(kNamesNote) +
                   " WHERE Z_PK = " + QByteArray::number(kNoteOwner) + ";";
            sql += "UPDATE Z_PRIMARYKEY SET Z_MAX = 6 WHERE Z_NAME = 'notePads';";
            runSql(path, sql.constData());
        }
        const Pages before = readPages(path);
        const quint64 largestLocal = quint64(before.usable - 35), onePage = quint64(before.usable - 4);
        const quint64 payloads[] = {largestLocal - 1,       largestLocal,
                                    largestLocal + 1,       largestLocal + onePage - 1,
                                    largestLocal + onePage, largestLocal + onePage + 1};
        for (size_t i = 0; i < std::size(payloads); ++i) {
            setNotePayload(path, kBoundaryNames[i], payloads[i]);
            if (HasFatalFailure())
                return;
        }
        runSql(path, (QByteArray("UPDATE ZNAMES SET ZNOTE = '") + QByteArray(8396, 'Q') +
                      "' WHERE Z_PK = " + QByteArray::number(kOnALaterLeaf))
                         .constData());
        // Two neighbours whose local parts are small: they share a leaf.
        layout->firstLong = 40;
        layout->secondLong = 41;
        runSql(path,
               (QByteArray("UPDATE ZNAMES SET ZNOTE = '") + QByteArray(8400, 'N') + "' WHERE Z_PK = 40; " +
                "UPDATE ZNAMES SET ZNOTE = '" + QByteArray(8400, 'O') + "' WHERE Z_PK = 41;")
                   .constData());
        // Two freed overflow pages: the freelist's trunk and a page it lists.
        runSql(path, "UPDATE ZITEMS SET ZDESC = 'A part of some kind, number 150' WHERE Z_PK = 150; "
                     "UPDATE ZACCOUNTS SET ZDESC = 'Kept for the books 1050' WHERE Z_PK = 150;");
        // The rows of the last leaf of items deleted, the leaf kept as it was: the counter stays above the
        // keys left.
        {
            const std::vector<int> items = leavesOf(path, QStringLiteral("ZITEMS"));
            const Pages pages = readPages(path);
            const int leaf = items.back();
            layout->itemsLeafOfDeletedRows =
                QByteArray(reinterpret_cast<const char*>(pages.page(leaf)), pages.pageSize);
            QByteArray keys;
            for (const Cell& c : leafCells(pages, leaf))
                keys += (keys.isEmpty() ? "" : ",") + QByteArray::number(c.rowid);
            runSql(path, ("DELETE FROM ZITEMS WHERE Z_PK IN (" + keys + ")").constData());
        }
        ASSERT_EQ(integrityOf(path), QStringList{QStringLiteral("ok")});
        ASSERT_GT(sqlNumber(path, "PRAGMA freelist_count"), 1);
        layout->names = leavesOf(path, QStringLiteral("ZNAMES"));
        layout->items = leavesOf(path, QStringLiteral("ZITEMS"));
        layout->notes = leavesOf(path, QStringLiteral("ZNOTEPADS"));
        const Pages pages = readPages(path);
        {
            const CellOf a = cellOf(pages, layout->notes, kPairNotes[0]),
                         b = cellOf(pages, layout->notes, kPairNotes[1]);
            const CellOf c = cellOf(pages, layout->notes, kPairNotes[2]),
                         d = cellOf(pages, layout->notes, kPairNotes[3]);
            ASSERT_NE(a.page, 0);
            ASSERT_EQ(a.page, b.page);
            ASSERT_EQ(c.page, d.page);
            ASSERT_NE(a.page, c.page) << "the pairs of notes on two leaves";
        }
        const CellOf first = cellOf(pages, layout->names, layout->firstLong);
        const CellOf second = cellOf(pages, layout->names, layout->secondLong);
        ASSERT_NE(first.page, 0);
        ASSERT_EQ(first.page, second.page) << "the two long notes share a leaf";
        for (const CellOf& c : {first, second}) {
            const CellPlace place = cellPlace(pages, c.page, c.cell);
            ASSERT_TRUE(place.overflows());
            ASSERT_GT(place.payload - quint64(place.local), quint64(pages.usable - 4))
                << "two overflow pages";
        }
        // A leaf of the middle holding none of the rows above.
        for (size_t i = layout->names.size() / 2; i < layout->names.size() - 1 && layout->plainLeaf == 0;
             ++i) {
            bool plain = leafCells(pages, layout->names[i]).size() > 5;
            for (const Cell& c : leafCells(pages, layout->names[i]))
                plain = plain && c.overflow == 0 && c.rowid != layout->firstLong &&
                        c.rowid != layout->secondLong && c.rowid != kOnALaterLeaf &&
                        std::find(std::begin(kBoundaryNames), std::end(kBoundaryNames), c.rowid) ==
                            std::end(kBoundaryNames);
            if (plain)
                layout->plainLeaf = layout->names[i];
        }
        ASSERT_NE(layout->plainLeaf, 0);
        layout->accountsEntity = CoreDataSimpleDocument::currentModel()->entity(u"accounts")->number;
    }

    void expectOnlyTheSpoiltRowsLost(const EdgeCase& c, const QString& path, const QString& base,
                                     const Rows& before, const Counters& counters, const QSet<qint64>& lost);
    void expectAnUnsoundNewFileLeavesNothing(const QString& path);
};

// The new file of the next salvage, and whether it was made unsound: the first connection to find pages in
// it is the one of the salvage's own check, after the last write.
QString gUnsoundTarget;
bool gMadeUnsound = false;

int damageAtTheCheck(sqlite3* db, const char**, const sqlite3_api_routines*) {
    const char* name = sqlite3_db_filename(db, "main");
    if (gMadeUnsound || !name || gUnsoundTarget.isEmpty() ||
        QFileInfo(QFile::decodeName(name)).absoluteFilePath() !=
            QFileInfo(gUnsoundTarget).absoluteFilePath() ||
        QFileInfo(gUnsoundTarget).size() == 0)
        return SQLITE_OK;
    // The last page, of the index made last, zeroed.
    const Pages pages = readPages(gUnsoundTarget);
    QFile f(gUnsoundTarget);
    if (pages.pageSize > 0 && f.open(QIODevice::ReadWrite) && f.seek(pages.bytes.size() - pages.pageSize) &&
        f.write(QByteArray(pages.pageSize, '\0')) == pages.pageSize)
        gMadeUnsound = true;
    return SQLITE_OK;
}

struct EdgeCase {
    const char* what;
    const char* table;
    // The byte edits, made on the file's pages; the keys of `table` the salvage must not give.
    std::function<std::optional<QSet<qint64>>(Pages&, const Layout&)> damage;
    bool newFileMadeUnsound = false;
    // The notes kept with their text cut short where the damage began, said so; every other note as it was.
    QList<qint64> notesCut = {};
};

using Lost = std::optional<QSet<qint64>>;

QSet<qint64> rowsOf(const Pages& pages, int leaf) {
    QSet<qint64> rows;
    for (const Cell& c : leafCells(pages, leaf))
        rows.insert(c.rowid);
    return rows;
}

void zero(Pages& pages, int leaf) {
    std::fill_n(pages.page(leaf), pages.pageSize, 0);
}

// The cell of key `from` pointing at the first overflow page of the cell of key `to`.
void pointAtChainOf(Pages& pages, const std::vector<int>& leaves, qint64 from, qint64 to) {
    const CellOf a = cellOf(pages, leaves, from), b = cellOf(pages, leaves, to);
    put32(pages.page(a.page) + cellPlace(pages, a.page, a.cell).overflowAt(),
          get32(pages.page(b.page) + cellPlace(pages, b.page, b.cell).overflowAt()));
}
void pointAtChainOf(Pages& pages, const Layout& l, qint64 from, qint64 to) {
    pointAtChainOf(pages, l.names, from, to);
}

// The plain leaf of names as it was before an edit of each row's street, on the first page the freelist
// lists, whose first trunk page is then zeroed: the freelist can no longer be read.
bool copyWithOldStreets(Pages& pages, const Layout& l, int street) {
    const quint32 trunk = get32(pages.page(1) + 32);
    if (trunk == 0 || get32(pages.page(int(trunk)) + 4) == 0)
        return false;
    const int free = int(get32(pages.page(int(trunk)) + 8));
    std::copy_n(pages.page(l.plainLeaf), pages.pageSize, pages.page(free));
    for (int i = 0, n = cellCount(pages, free); i < n; ++i) {
        const Field f = fieldOf(pages, free, cellPlace(pages, free, i), street);
        if (f.typeLength == 0 || f.size == 0)
            return false;
        pages.page(free)[f.bodyAt] ^= 0x01;
    }
    std::fill_n(pages.page(int(trunk)), pages.pageSize, 0);
    return true;
}

// Where an interior page of the names holds its pointer to `child`; null where none does.
unsigned char* pointerTo(Pages& pages, const QString& base, int child) {
    for (const StatPage& p : tablePages(base, QStringLiteral("ZNAMES"))) {
        if (p.type != "internal")
            continue;
        unsigned char* page = pages.page(p.page);
        if (get32(page + 8) == quint32(child))
            return page + 8;
        for (int i = 0, n = get16(page + 3); i < n; ++i)
            if (get32(page + get16(page + 12 + 2 * i)) == quint32(child))
                return page + get16(page + 12 + 2 * i);
    }
    return nullptr;
}

// The pointer to the plain leaf turned to its neighbour `step` leaves along: the leaf no pointer reaches
// is found by its rows, as the pointer led to a leaf whose keys are another range's.
Lost pointAtNeighbour(Pages& pages, const Layout& l, const QString& base, int step) {
    const auto at = std::find(l.names.begin(), l.names.end(), l.plainLeaf) - l.names.begin() + step;
    unsigned char* pointer = pointerTo(pages, base, l.plainLeaf);
    if (!pointer || at < 0 || size_t(at) >= l.names.size())
        return std::nullopt;
    put32(pointer, quint32(l.names[size_t(at)]));
    return QSet<qint64>{};
}

// The `n`th overflow page of a note, its link and bytes within it garbled.
Lost garbleOverflowOf(Pages& pages, const Layout& l, qint64 note, int n) {
    const CellOf c = cellOf(pages, l.notes, note);
    if (c.page == 0)
        return std::nullopt;
    quint32 page = get32(pages.page(c.page) + cellPlace(pages, c.page, c.cell).overflowAt());
    for (int i = 1; i < n && page != 0; ++i)
        page = get32(pages.page(int(page)));
    if (page == 0)
        return std::nullopt;
    put32(pages.page(int(page)), 0x7f3a2b1cu);
    std::fill_n(pages.page(int(page)) + 900, 37, static_cast<unsigned char>(0xee));
    return QSet<qint64>{};
}

// A value of a row, its serial type or its body rewritten in place.
template <typename Edit>
Lost editValue(Pages& pages, int leaf, int cell, int column, Edit edit) {
    const CellPlace place = cellPlace(pages, leaf, cell);
    const Field f = fieldOf(pages, leaf, place, column);
    if (f.typeLength == 0 || !edit(pages.page(leaf), f))
        return std::nullopt;
    return QSet<qint64>{place.rowid};
}

// The edges of the format, each a damage made on a copy of `base`; `type` and `entity` are the columns of
// the names' type and entity number.
std::vector<EdgeCase> edgeCases(const QString& base, int type, int entity) {
    return {
        {"a leaf zeroed beside rows at the largest local size", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const QSet<qint64> rows = rowsOf(pages, l.plainLeaf);
             zero(pages, l.plainLeaf);
             return rows;
         }},
        {"the root zeroed, a leaf on the file's last page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             // The plain leaf and the file's last page, an overflow page of a long note, change places; the
             // link of the note's chain follows it.
             const int last = int(pages.bytes.size() / pages.pageSize);
             const std::vector<StatPage> all = tablePages(base, QStringLiteral("ZNAMES"));
             const auto root =
                 std::find_if(all.begin(), all.end(), [](const StatPage& p) { return p.path == "/"; });
             const auto link = std::find_if(all.begin(), all.end(), [&](const StatPage& p) {
                 return p.type == "overflow" && get32(pages.page(p.page)) == quint32(last);
             });
             if (root == all.end() || root->type != "internal" || link == all.end())
                 return std::nullopt;
             std::swap_ranges(pages.page(l.plainLeaf), pages.page(l.plainLeaf) + pages.pageSize,
                              pages.page(last));
             put32(pages.page(link->page), quint32(l.plainLeaf));
             zero(pages, root->page);
             return QSet<qint64>{};
         }},
        {"a leaf's cell count lowered by one", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             unsigned char* header = pages.page(l.plainLeaf);
             const int cells = get16(header + 3);
             const qint64 last = cellPlace(pages, l.plainLeaf, cells - 1).rowid;
             header[3] = static_cast<unsigned char>((cells - 1) >> 8);
             header[4] = static_cast<unsigned char>(cells - 1);
             return QSet<qint64>{last};
         }},
        {"a first overflow page made a freelist page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const CellOf c = cellOf(pages, l.names, l.firstLong);
             const CellPlace place = cellPlace(pages, c.page, c.cell);
             if (!addToFreelist(&pages, int(get32(pages.page(c.page) + place.overflowAt()))))
                 return std::nullopt;
             return QSet<qint64>{l.firstLong};
         }},
        {"the file's last page, an overflow page of a long note, made a freelist page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const int last = int(pages.bytes.size() / pages.pageSize);
             for (qint64 key : {l.firstLong, l.secondLong}) {
                 const CellOf c = cellOf(pages, l.names, key);
                 const quint32 first =
                     get32(pages.page(c.page) + cellPlace(pages, c.page, c.cell).overflowAt());
                 if (get32(pages.page(int(first))) == quint32(last) && addToFreelist(&pages, last))
                     return QSet<qint64>{key};
             }
             return std::nullopt;
         }},
        {"a payload size lowered by a page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const CellOf c = cellOf(pages, l.names, l.firstLong);
             const CellPlace place = cellPlace(pages, c.page, c.cell);
             if (!putVarint(pages.page(c.page) + place.at, place.sizeLength,
                            place.payload - quint64(pages.usable - 4)))
                 return std::nullopt;
             return QSet<qint64>{l.firstLong};
         }},
        {"a later cell pointing at an earlier cell's overflow page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             pointAtChainOf(pages, l, l.secondLong, l.firstLong);
             return QSet<qint64>{l.firstLong, l.secondLong};
         }},
        {"an earlier cell pointing at a later cell's overflow page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             pointAtChainOf(pages, l, l.firstLong, l.secondLong);
             return QSet<qint64>{l.firstLong, l.secondLong};
         }},
        // A chain two cells claim belongs to neither: the names' notes cannot be cut, values follow them.
        {"a cell of a later leaf pointing at an earlier leaf's overflow page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             pointAtChainOf(pages, l, kOnALaterLeaf, l.firstLong);
             return QSet<qint64>{l.firstLong, kOnALaterLeaf};
         }},
        {"a cell of an earlier leaf pointing at a later leaf's overflow page", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             pointAtChainOf(pages, l, l.firstLong, kOnALaterLeaf);
             return QSet<qint64>{l.firstLong, kOnALaterLeaf};
         }},
        // A note's text is its last value: it is kept as far as it reads, its name given by its index.
        {"a note's second overflow page garbled, its link with it",
         "ZNOTEPADS",
         [=](Pages& pages, const Layout& l) { return garbleOverflowOf(pages, l, kGeneralNote, 2); },
         false,
         {kGeneralNote}},
        {"a name's note's first overflow page garbled, its link with it",
         "ZNOTEPADS",
         [=](Pages& pages, const Layout& l) { return garbleOverflowOf(pages, l, kNamesNote, 1); },
         false,
         {kNamesNote}},
        {"a note of an earlier leaf pointing at a later leaf's chain of the same length",
         "ZNOTEPADS",
         [=](Pages& pages, const Layout& l) -> Lost {
             pointAtChainOf(pages, l.notes, kPairNotes[0], kPairNotes[2]);
             return QSet<qint64>{};
         },
         false,
         {kPairNotes[0], kPairNotes[2]}},
        {"a note of a later leaf pointing at an earlier leaf's chain of the same length",
         "ZNOTEPADS",
         [=](Pages& pages, const Layout& l) -> Lost {
             pointAtChainOf(pages, l.notes, kPairNotes[3], kPairNotes[1]);
             return QSet<qint64>{};
         },
         false,
         {kPairNotes[1], kPairNotes[3]}},
        {"an INTEGER value's serial type changed to a short text", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             return editValue(pages, l.plainLeaf, 3, type, [](unsigned char* page, const Field& f) {
                 if (f.typeLength != 1 || (f.type != 8 && f.type != 9 && (f.type < 1 || f.type > 6)))
                     return false;
                 page[f.typeAt] = static_cast<unsigned char>(12 + 2 * f.size + 1);
                 return true;
             });
         }},
        {"Z_ENT changed to the accounts' number after a cell that overflows", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const CellOf c = cellOf(pages, l.names, l.firstLong);
             return editValue(pages, c.page, c.cell + 1, entity, [&l](unsigned char* page, const Field& f) {
                 if (f.type != 1)
                     return false;
                 page[f.bodyAt] = static_cast<unsigned char>(l.accountsEntity);
                 return true;
             });
         }},
        {"the last name's key raised to the counter's next", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const int leaf = l.names.back();
             const CellPlace last = cellPlace(pages, leaf, cellCount(pages, leaf) - 1);
             if (!putVarint(pages.page(leaf) + last.at + last.sizeLength, last.keyLength,
                            quint64(last.rowid) + 1))
                 return std::nullopt;
             return QSet<qint64>{last.rowid};
         }},
        {"the last line's key raised as far as its length goes", "ZTARGS",
         [=](Pages& pages, const Layout&) -> Lost {
             const int leaf = leavesOf(base, QStringLiteral("ZTARGS")).back();
             const CellPlace last = cellPlace(pages, leaf, cellCount(pages, leaf) - 1);
             if (!putVarint(pages.page(leaf) + last.at + last.sizeLength, last.keyLength,
                            (quint64(1) << (7 * last.keyLength)) - 1))
                 return std::nullopt;
             return QSet<qint64>{last.rowid};
         }},
        {"a leaf of deleted items past the header's count of pages", "ZITEMS",
         [=](Pages& pages, const Layout& l) -> Lost {
             const int leaf = l.items[l.items.size() * 2 / 3];
             const QSet<qint64> rows = rowsOf(pages, leaf);
             zero(pages, leaf);
             pages.bytes.append(l.itemsLeafOfDeletedRows);
             return rows;
         }},
        {"a leaf of deleted items on a free page", "ZITEMS",
         [=](Pages& pages, const Layout& l) -> Lost {
             const quint32 trunk = get32(pages.page(1) + 32);
             if (trunk == 0 || get32(pages.page(int(trunk)) + 4) == 0)
                 return std::nullopt;
             const int free = int(get32(pages.page(int(trunk)) + 8));
             std::copy_n(l.itemsLeafOfDeletedRows.constData(), pages.pageSize, pages.page(free));
             const int leaf = l.items[l.items.size() * 2 / 3];
             const QSet<qint64> rows = rowsOf(pages, leaf);
             zero(pages, leaf);
             return rows;
         }},
        // An old copy on a free page is not the row: the leaf's parent is whole and points at the zeroed
        // page, so no other page holds its rows, whatever the indexes, which hold no street, say.
        {"an old copy of a zeroed leaf of names on a page the freelist no longer names", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             if (!copyWithOldStreets(pages, l, columnOf(base, "ZNAMES", "ZADDR0")))
                 return std::nullopt;
             const QSet<qint64> rows = rowsOf(pages, l.plainLeaf);
             zero(pages, l.plainLeaf);
             return rows;
         }},
        // With the names' root zeroed, the leaf and the old copy are both leaves no tree reaches, and which
        // is the row nothing tells: neither is kept.
        {"an old copy of a leaf of names on a page the freelist no longer names, the names' root zeroed",
         "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const std::vector<StatPage> all = tablePages(base, QStringLiteral("ZNAMES"));
             const auto root =
                 std::find_if(all.begin(), all.end(), [](const StatPage& p) { return p.path == "/"; });
             if (root == all.end() || root->type != "internal" ||
                 !copyWithOldStreets(pages, l, columnOf(base, "ZNAMES", "ZADDR0")))
                 return std::nullopt;
             zero(pages, root->page);
             return rowsOf(pages, l.plainLeaf);
         }},
        {"the pointer to a leaf of names turned to the next leaf", "ZNAMES",
         [=](Pages& pages, const Layout& l) { return pointAtNeighbour(pages, l, base, 1); }},
        {"the pointer to a leaf of names turned to the leaf before", "ZNAMES",
         [=](Pages& pages, const Layout& l) { return pointAtNeighbour(pages, l, base, -1); }},
        {"a new file made unsound after its last write", "ZNAMES",
         [=](Pages& pages, const Layout& l) -> Lost {
             const QSet<qint64> rows = rowsOf(pages, l.plainLeaf);
             zero(pages, l.plainLeaf);
             return rows;
         },
         true},
    };
}

// The spoilt rows gone and every other row there with its values.
void SalvageEdgesTest::expectOnlyTheSpoiltRowsLost(const EdgeCase& c, const QString& path,
                                                   const QString& base, const Rows& before,
                                                   const Counters& counters, const QSet<qint64>& lost) {
    const QString table = QString::fromLatin1(c.table);
    const QString salvaged = path + QStringLiteral(".salvaged");
    SalvageReport report;
    expectSalvaged(path, base, before, counters, table, lost, &report);
    for (qint64 key : lost)
        EXPECT_EQ(sqlNumber(salvaged, "SELECT count(*) FROM " + table.toLatin1() +
                                          " WHERE Z_PK = " + QByteArray::number(key)),
                  0)
            << "the spoilt row " << key << " came across";
    const auto notesBefore = testsupport::rowsOf(base, QStringLiteral("ZNOTEPADS"));
    const auto notesAfter = testsupport::rowsOf(salvaged, QStringLiteral("ZNOTEPADS"));
    ASSERT_EQ(notesAfter.size(), notesBefore.size());
    const int note = columnOf(base, "ZNOTEPADS", "ZNOTE");
    for (const auto& [key, row] : notesBefore) {
        QStringList now = notesAfter.count(key) ? notesAfter.at(key).split(u'|') : QStringList();
        QStringList was = row.split(u'|');
        if (!c.notesCut.contains(key) || now.size() != was.size()) {
            EXPECT_EQ(now, was) << key;
            continue;
        }
        // The text a start of its own that ends before the page the damage took; every other value as it was.
        const QString text = now.takeAt(note), whole = was.takeAt(note);
        EXPECT_TRUE(whole.startsWith(text.chopped(1)) && text.size() > 400 &&
                    text.size() < whole.size() - 4000)
            << key << ": " << text.size() << " of " << whole.size();
        EXPECT_EQ(now, was) << key;
    }
    if (!c.notesCut.isEmpty()) {
        const auto kept = std::find_if(report.kept.begin(), report.kept.end(), [](const SalvageKept& k) {
            return k.entity == QStringLiteral("notePads");
        });
        ASSERT_NE(kept, report.kept.end()) << report.lostSentence().toStdString();
        EXPECT_EQ(kept->cut, c.notesCut);
        EXPECT_TRUE(report.lostSentence().contains(
            QStringLiteral("Of these, cut short where the damage began: %1 note").arg(c.notesCut.size())))
            << report.lostSentence().toStdString();
    }
}

// A salvage whose new file is made unsound after its last write fails, leaves no file and keeps the damaged
// one as it was.
void SalvageEdgesTest::expectAnUnsoundNewFileLeavesNothing(const QString& path) {
    const QString salvaged = path + QStringLiteral(".salvaged");
    const QByteArray damaged = readPages(path).bytes;
    const QStringList folder = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    gUnsoundTarget = salvaged;
    gMadeUnsound = false;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(damageAtTheCheck));
    SalvageReport report;
    Error e;
    const bool salvagedWhole = salvageStoreFile(path, salvaged, *CoreDataSimpleDocument::currentModel(),
                                                QString::fromLatin1(kConfiguration), &report, &e);
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(damageAtTheCheck));
    gUnsoundTarget.clear();
    ASSERT_TRUE(gMadeUnsound) << "the check never opened the new file";
    EXPECT_FALSE(salvagedWhole);
    EXPECT_EQ(e.code, codes::FileDamaged);
    EXPECT_EQ(report.rowsCopied, 0);
    EXPECT_TRUE(report.losses.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), folder) << "a file was left";
    EXPECT_EQ(readPages(path).bytes, damaged);
}

TEST_F(SalvageEdgesTest, EachEdgeOfTheFormatLosesOnlyTheRowsItSpoils) {
    const QString base = dir.filePath(QStringLiteral("Base.tf2012"));
    ASSERT_TRUE(QFile::copy(s_company, base));
    Layout layout;
    prepare(base, &layout);
    if (HasFatalFailure())
        return;
    const Rows before = rowsOfTables(base);
    const Counters counters = countersOf(base);
    const int type = columnOf(base, "ZNAMES", "ZTYPE"), entity = columnOf(base, "ZNAMES", "Z_ENT");
    for (const EdgeCase& c : edgeCases(base, type, entity)) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".tf2012"));
        ASSERT_TRUE(QFile::copy(base, path));
        Pages pages = readPages(path);
        const std::optional<QSet<qint64>> lost = c.damage(pages, layout);
        ASSERT_TRUE(lost) << "the edit does not fit the file";
        ASSERT_TRUE(pages.save(path));
        if (c.newFileMadeUnsound)
            expectAnUnsoundNewFileLeavesNothing(path);
        else
            expectOnlyTheSpoiltRowsLost(c, path, base, before, counters, *lost);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
