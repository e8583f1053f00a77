#include "store/salvage/Salvage.h"

#include "core/base/StringExt.h"
#include "store/Model.h"
#include "store/Store.h"
#include "store/salvage/PageFile.h"
#include "store/salvage/SalvageValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStorageInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

namespace store {

namespace {

using pagefile::CellPayload;
using pagefile::PageFile;
using pagefile::TreePage;
using pagefile::Value;

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Error salvageError(sqlite3* db, int rc, const QString& what) {
    const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return Error::make(kSQLiteErrorDomain, rc, QStringLiteral("%1: %2").arg(what, why));
}

Error damagedError(const QString& what) {
    return Error::make(kCocoaErrorDomain, codes::FileDamaged, what);
}

QByteArray quoted(const QByteArray& name) {
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

Statement prepare(sqlite3* db, const QByteArray& sql, int* rc) {
    sqlite3_stmt* s = nullptr;
    *rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    return Statement(s);
}

QByteArray columnText(sqlite3_stmt* s, int i) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
constexpr int kDeepest = 20; // no tree of a file this size is deeper; a loop of pointers is damage

constexpr quint8 bit(Value::Class c) {
    return quint8(1u << c);
}

// A table of the damaged file as its own schema describes it, with what its rows may hold.
struct OldTable {
    QByteArray name;
    quint32 root = 0;
    std::vector<QByteArray> columns;
    std::vector<quint8> allowed;
    // What a column reads as in a row written before it was added; a table without them takes no such row.
    std::vector<Value> defaults;
    std::deque<QByteArray> defaultBytes; // the texts and blobs of `defaults`
    int rowidAlias = -1;
    int entityColumn = -1;     // Z_ENT
    QSet<qint64> entities;     // the Z_ENT values its rows may have; empty: any
    qint64 counter = kHighest; // the highest key given out, where the counters' row could be read
    std::shared_ptr<const SalvageValues> values; // what its entity's attributes can hold; none: no entity
};

struct OldIndex {
    QByteArray name;
    QByteArray table;
    quint32 root = 0;
    std::vector<int> columns; // the table's column of each indexed value; -1 for the key or an expression
    bool numbers = false;     // of the transactions' numbers: the first value of its entries is kept
    bool partial = false;     // of some rows only
};

// A page of a table's tree whose rows are not taken as they lie: each cell is checked alone and kept only
// where the table's indexes vouch for it. The bounds are its parent's, where the parent could be read.
struct DamagedPage {
    quint32 page = 0;
    qint64 lo = kLowest;
    qint64 hi = kHighest;
    int depth = 0;       // below the root
    bool astray = false; // the pointer to it led to a page of no tree of the table: none of it was read
};

// A cell of a damaged page that passed its own checks.
struct Candidate {
    qint64 rowid = 0;
    quint32 page = 0;
    int offset = 0;
};

// The keys of a table's rows in the new file, as runs of keys that follow each other: a store's keys mostly
// do, so that this stays small whatever the size of the file.
class KeySet {
public:
    // A key above the last is taken at once; any other waits for settle().
    void add(qint64 key) {
        ++m_count;
        if (!m_runs.empty() && m_runs.back().second < kHighest && key == m_runs.back().second + 1) {
            m_runs.back().second = key;
        } else if (m_runs.empty() || key > m_runs.back().second) {
            m_runs.push_back({key, key});
        } else {
            m_pending.push_back(key);
            if (m_pending.size() >= kPendingLimit)
                settle();
        }
    }
    // The waiting keys merged into the runs; contains() holds only for settled keys.
    void settle();
    bool contains(qint64 key) const {
        const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), key,
                                         [](qint64 k, const auto& run) { return k < run.first; });
        return it != m_runs.begin() && key <= std::prev(it)->second;
    }
    qint64 count() const { return m_count; }
    // How many settled keys lie in [from, to].
    qint64 countIn(qint64 from, qint64 to) const;
    // A settled key taken out again.
    void erase(qint64 key);
    // The settled keys within [lo, hi], in order.
    void keysIn(qint64 lo, qint64 hi, std::vector<qint64>* out) const;

private:
    static constexpr size_t kPendingLimit = 1 << 16;
    std::vector<std::pair<qint64, qint64>> m_runs; // first and last key of each run, in order, apart
    std::vector<qint64> m_pending;
    qint64 m_count = 0;
};

void KeySet::settle() {
    if (m_pending.empty())
        return;
    std::sort(m_pending.begin(), m_pending.end());
    std::vector<std::pair<qint64, qint64>> runs;
    runs.reserve(m_runs.size() + m_pending.size());
    const auto append = [&](std::pair<qint64, qint64> run) {
        if (!runs.empty() && (runs.back().second >= kHighest || run.first <= runs.back().second + 1))
            runs.back().second = std::max(runs.back().second, run.second);
        else
            runs.push_back(run);
    };
    auto run = m_runs.begin();
    for (qint64 key : m_pending) {
        for (; run != m_runs.end() && run->first < key; ++run)
            append(*run);
        append({key, key});
    }
    for (; run != m_runs.end(); ++run)
        append(*run);
    runs.shrink_to_fit();
    m_runs = std::move(runs);
    m_pending.clear();
    m_pending.shrink_to_fit();
}

qint64 KeySet::countIn(qint64 from, qint64 to) const {
    qint64 n = 0;
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), from,
                                [](qint64 k, const auto& r) { return k < r.second; });
    if (run != m_runs.begin() && std::prev(run)->second >= from)
        --run;
    for (; run != m_runs.end() && run->first <= to; ++run)
        n += std::min(run->second, to) - std::max(run->first, from) + 1;
    return n;
}

void KeySet::erase(qint64 key) {
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), key,
                               [](qint64 k, const auto& run) { return k < run.first; });
    if (it == m_runs.begin() || key > std::prev(it)->second)
        return;
    --it;
    --m_count;
    if (it->first == it->second)
        m_runs.erase(it);
    else if (key == it->first)
        ++it->first;
    else if (key == it->second)
        --it->second;
    else {
        const std::pair<qint64, qint64> after{key + 1, it->second};
        it->second = key - 1;
        m_runs.insert(std::next(it), after);
    }
}

void KeySet::keysIn(qint64 lo, qint64 hi, std::vector<qint64>* out) const {
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), lo,
                               [](qint64 k, const auto& run) { return k < run.first; });
    if (it != m_runs.begin() && std::prev(it)->second >= lo)
        --it;
    for (; it != m_runs.end() && it->first <= hi; ++it)
        for (qint64 k = std::max(lo, it->first), last = std::min(hi, it->second); k <= last; ++k) {
            out->push_back(k);
            if (k == last)
                break;
        }
}

// What one index of a damaged table answers: how many entries it holds, the keys it names that the new file
// holds no row of, and the entries of the damaged pages' cells. Nothing of it grows with the table.
struct IndexEntries {
    const OldIndex* index = nullptr;
    const KeySet* kept = nullptr; // the table's rows in the new file
    qint64 counter = kHighest;    // no key above it is lost
    qint64 entries = 0;
    bool whole = true; // every page of it read, each entry whole: it names every row the table had
    std::vector<qint64> absent;
    std::vector<std::pair<qint64, qint64>> firstValues; // key, first indexed value (for the numbered index)
    QHash<qint64, std::vector<Value>> ofCandidates;
};

// A row no check can vouch for whole, to be vouched for as a damaged page's row: one an index disagrees
// with, taken back from the new file, or one whose overflow chain broke or is another row's too, its text
// cut where the chain can no longer be trusted. Its values point into `bytes` or stay in the file.
struct DoubtedRow {
    qint64 rowid = 0;
    std::vector<Value> values;
    std::vector<int> unknown; // columns past the cut, whose values only an index can give
    bool cut = false;
    QByteArray bytes;
};

// The texts and blobs of `values` copied into `held`, the values pointing there.
void holdBytes(std::vector<Value>* values, QByteArray* held) {
    QByteArray bytes;
    for (const Value& v : *values)
        if (v.kind == Value::Text || v.kind == Value::Blob)
            bytes.append(v.bytes, v.size);
    const char* at = bytes.constData();
    for (Value& v : *values)
        if (v.kind == Value::Text || v.kind == Value::Blob) {
            v.bytes = at;
            at += v.size;
        }
    *held = std::move(bytes);
}

quint64 mixed(quint64 x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Equal for values sameValue() holds equal.
quint64 hashOf(const Value& v) {
    switch (v.kind) {
    case Value::Null:
        return 0x51ed2701a3c4f5e9ULL;
    case Value::Integer:
        return mixed(quint64(v.integer) ^ 1);
    case Value::Real:
        if (v.real >= -9.2e18 && v.real <= 9.2e18 && v.real == double(qint64(v.real)))
            return mixed(quint64(qint64(v.real)) ^ 1);
        {
            quint64 bits = 0;
            std::memcpy(&bits, &v.real, sizeof bits);
            return mixed(bits ^ 2);
        }
    case Value::Text:
    case Value::Blob:
        return mixed(quint64(qHashBits(v.bytes, size_t(v.size), size_t(v.kind))) ^ 3);
    }
    return 0;
}

constexpr int kRunShift = 4;                  // keys by runs of 16
constexpr size_t kMostRuns = size_t(1) << 18; // the last run takes every key above
constexpr quint32 kNoOwner = 0xffffffffu;
constexpr size_t kIndexReadingThreads = 4; // that read a damaged table's indexes

// One index of a sound table against the table's rows: each row's values in the index's columns added,
// each entry of the index taken away, by runs of keys. A run whose sum is not zero holds a row the index
// disagrees with, or a row of a damaged page that the index still names.
// The entries' side of one digest, summed by the thread that reads the index while the rows are written,
// and handed to the writing thread with the end of the rows.
struct IndexTally {
    std::vector<quint64> entrySums;
    bool whole = true; // every page of the index read
};

struct IndexDigest {
    const OldIndex* index = nullptr;
    quint64 seed = 0;
    std::vector<quint64> sums;
    bool whole = true; // every page of the index read; one with a damaged page doubts no row it lacks

    static size_t runOf(qint64 rowid) {
        return size_t(std::min<qint64>(rowid >> kRunShift, qint64(kMostRuns - 1)));
    }
    template <typename ValueAt>
    quint64 hash(qint64 rowid, ValueAt valueAt) const {
        quint64 h = seed;
        for (size_t i = 0; i < index->columns.size(); ++i)
            h = mixed(h ^ hashOf(valueAt(i)));
        return mixed(h ^ quint64(rowid));
    }
    static void add(std::vector<quint64>* to, qint64 rowid, quint64 h) {
        const size_t run = runOf(rowid);
        if (run >= to->size())
            to->resize(run + 1, 0);
        (*to)[run] += h;
    }
    void add(qint64 rowid, quint64 h) { add(&sums, rowid, h); }
    // Rows' hashes already summed by run.
    void addRuns(const std::vector<quint64>& runs) {
        if (runs.size() > sums.size())
            sums.resize(runs.size(), 0);
        for (size_t run = 0; run < runs.size(); ++run)
            sums[run] += runs[run];
    }
    // The entries taken away from the rows, run by run.
    void settle(const IndexTally& entries) {
        whole = entries.whole;
        if (entries.entrySums.size() > sums.size())
            sums.resize(entries.entrySums.size(), 0);
        for (size_t run = 0; run < entries.entrySums.size(); ++run)
            sums[run] -= entries.entrySums[run];
    }
};

// A value bound to a parameter of a table's insert: a number, or the text or blob where it lies.
struct BoundValue {
    quint64 word = 0; // the integer, the real's bits or the bytes' address
    int size = 0;
    Value::Class kind = Value::Null;

    static BoundValue of(const Value& v) {
        switch (v.kind) {
        case Value::Null:
            return {};
        case Value::Integer:
            return {quint64(v.integer), 0, v.kind};
        case Value::Real:
            return {std::bit_cast<quint64>(v.real), 0, v.kind};
        case Value::Text:
        case Value::Blob:
            return {quint64(quintptr(v.bytes)), v.size, v.kind};
        }
        return {};
    }
    const char* bytes() const { return reinterpret_cast<const char*>(quintptr(word)); }
};

// One table of the new file and the old table it is read from.
struct TableCopy {
    QByteArray name;
    QString entity;
    const OldTable* old = nullptr;
    Statement insert;
    std::vector<int> params;       // the old column bound to each parameter; -1 for the row's key
    std::vector<BoundValue> bound; // what each parameter holds from the last row
    bool sameLayout = false; // declared as the new table is, in the damaged file SQLite reads the same way
    KeySet kept;
    std::vector<DamagedPage> damaged;
    std::vector<DamagedPage> missing; // pages its tree points to that the file no longer holds
    std::vector<DamagedPage> orphans; // leaves no tree reaches that may be free pages, read as damaged ones
    bool faults = false;              // any page or pointer of its tree failed a check
    int leafDepth = -1;               // of its sound leaves, all at one depth; -1 where none was reached
    // The ranges of keys of the pages that failed where an interior page may have pointed to leaves no tree
    // now reaches: only there can a leaf no tree reaches stand for the rows of a lost one. In key order.
    std::vector<DamagedPage> standing;
    std::vector<qint64> droppedKeys; // rows of sound leaves the reader read and did not keep
    qint64 dropped = 0;              // cells of damaged pages that were read and refused
    std::vector<Candidate> candidates;
    std::vector<DoubtedRow> doubted; // vouched for beside the candidates
};

// Reads the trees of the damaged file's tables and indexes page by page; owns the record of which page
// belongs to which tree so that no page is read twice and a pointer into another tree is damage.
class Reader {
public:
    explicit Reader(const PageFile& file) : m_file(file), m_owned(size_t(file.pageCount()) + 1, 0) {}

    const PageFile& file() const { return m_file; }
    bool owned(quint32 page) const { return page < m_owned.size() && m_owned[page] != 0; }
    // The pages `other` claimed taken as claimed here. One already claimed here is disputed, as a page two
    // rows' chains reach: its row cut before it. Whether there was one.
    bool takeClaims(const Reader& other) {
        for (size_t page = 0; page < m_owned.size() && page < other.m_owned.size(); ++page) {
            if (other.m_owned[page] == 0)
                continue;
            if (m_owned[page] != 0)
                m_leafDisputes.push_back(quint32(page));
            else
                m_owned[page] = other.m_owned[page];
        }
        const bool disputed = !m_leafDisputes.empty();
        settleDisputes();
        return disputed;
    }

    // Walks a table's tree below `page` within the keys (lo, hi]; the rows of each sound leaf go to `emit`
    // (rowid, values, count; false stops the walk), every page that fails a check to `damaged`.
    template <typename Emit>
    bool walkTable(const OldTable& t, quint32 page, qint64 lo, qint64 hi, int depth,
                   std::vector<DamagedPage>* damaged, bool* faults, Emit& emit);
    // Marks the pages of an index's tree, or with `out` also reads its entries.
    void walkIndex(quint32 page, int depth, IndexEntries* out, const QSet<qint64>* candidates,
                   std::vector<bool>* seen);
    // Each leaf of a table no sound path reaches, found by its type and its rows, given to the first of
    // `tables` whose rows it holds.
    template <typename Emit>
    bool orphanLeaves(const std::vector<const OldTable*>& tables, Emit& emit);
    // The same leaves with the table whose rows each holds, none of them taken: where the freelist cannot
    // be read, one may be a free page, its rows deleted.
    void orphanLeafPages(const std::vector<const OldTable*>& tables,
                         std::vector<std::pair<quint32, const OldTable*>>* out);
    // Where the pages a tree points to that the file does not hold go while a table is walked; the depth of
    // its leaves is found anew.
    void noteMissing(std::vector<DamagedPage>* to) {
        m_missing = to;
        m_leafDepth = -1;
    }
    // The depth of the sound leaves of the table walked since noteMissing(); -1 where none was reached.
    int leafDepth() const { return m_leafDepth; }
    // The cells of a damaged page that pass their own checks.
    void candidatesOf(const OldTable& t, const DamagedPage& d, std::vector<Candidate>* out, qint64* dropped);
    // The values of a candidate's cell, read again.
    bool candidateValues(const OldTable& t, const Candidate& c, std::vector<Value>* values);
    // Marks the pages of an index's tree and sums each entry for the digest.
    void digestIndex(quint32 page, int depth, const IndexDigest& d, IndexTally* out);
    // The row of `key` read again where the table's tree leads to it, and the leaf it lies on.
    bool rowByKey(const OldTable& t, qint64 key, std::vector<Value>* values, quint32* leaf = nullptr);

    // A row of a sound leaf whose value ran onto overflow pages, and whose pages they are.
    struct ChainOwner {
        const OldTable* table = nullptr;
        qint64 rowid = 0;
        quint32 leaf = 0;
        int offset = 0;
        int cut = -1; // its place among the cut rows, where its chain broke
    };
    const ChainOwner& owner(quint32 i) const { return m_owners[i]; }
    // The payloads the values read so far point into, moved to `to` so that they outlive this reader.
    void handOverPayloads(std::deque<QByteArray>* to) {
        for (QByteArray& bytes : m_kept)
            to->push_back(std::move(bytes));
        m_kept.clear();
    }
    // The rows whose chain another cell claims too: it belongs to neither.
    const std::vector<quint32>& disowned() const { return m_disowned; }
    // The owner's row cut where its chain reaches a page another cell claims.
    bool recut(quint32 owner, DoubtedRow* out);
    // The rows of sound leaves whose chain broke, cut there, with their tables.
    std::vector<std::pair<const OldTable*, DoubtedRow>>& cutRows() { return m_cutRows; }
    // Whether every value of a row is one its column and attribute can hold (a short row given its
    // columns' defaults).
    bool checkedValues(const OldTable& t, std::vector<Value>* v) const;

private:
    bool checkedLeaf(const TreePage& p, const OldTable& t, qint64 lo, qint64 hi);
    bool keysElsewhere(const TreePage& p, qint64 lo, qint64 hi) const;
    const OldTable* holderOf(const TreePage& p, const std::vector<const OldTable*>& tables);
    bool checkedCell(const OldTable& t, const CellPayload& c, qint64 lo, qint64 hi, QByteArray* buffer,
                     std::vector<Value>* values);
    bool cutCell(const OldTable& t, const CellPayload& c, qint64 lo, qint64 hi, int offset);
    bool doubtCell(const OldTable& t, const CellPayload& c, qint64 lo, qint64 hi, QByteArray* buffer,
                   int offset);
    bool unheldColumns(const OldTable& t, std::vector<Value>* values, std::vector<int>* out) const;
    bool readCut(const OldTable& t, const CellPayload& c, const std::function<bool(quint32)>& taken,
                 bool mark, DoubtedRow* out);
    bool cutRecord(const OldTable& t, quint64 size, DoubtedRow* out) const;
    // The leaf's rows own their chains, and a chain a row of it claims too is its first owner's no more.
    void claimLeaf(const OldTable& t, quint32 page);
    void settleDisputes();

    const PageFile& m_file;
    std::vector<DamagedPage>* m_missing = nullptr;
    int m_leafDepth = -1;
    bool m_shortRows = true;     // whether a row shorter than its table is read with the columns' defaults
    std::vector<quint8> m_owned; // 1 a tree page, 2 an overflow page
    // The rows of the leaf being checked: key and first value; the values of all its cells in a row.
    std::vector<std::pair<qint64, size_t>> m_rows;
    std::vector<Value> m_values, m_cell;
    std::deque<QByteArray> m_buffers; // the overflowing payloads of the leaf being checked
    std::vector<quint32> m_chain;     // the overflow pages they took
    std::deque<QByteArray> m_kept;    // overflowing payloads the values of index entries and rows point into
    // The leaf being checked: its rows' chains (key, cell offset, their pages in m_chain), its rows cut where
    // their chain broke, and the overflow pages its cells claimed that another row had.
    struct LeafChain {
        qint64 rowid = 0;
        int offset = 0;
        size_t from = 0, to = 0;
    };
    std::vector<LeafChain> m_leafChains;
    struct LeafCut {
        int offset = 0;
        size_t from = 0, to = 0;
        DoubtedRow row;
    };
    std::vector<LeafCut> m_leafCuts;
    std::vector<quint32> m_leafDisputes;
    std::vector<ChainOwner> m_owners;
    QHash<quint32, quint32> m_ownerOf; // overflow page: owner
    QSet<quint32> m_disputed;          // overflow pages two cells claim
    std::vector<quint32> m_disowned;
    QSet<quint32> m_disownedSet;
    std::vector<std::pair<const OldTable*, DoubtedRow>> m_cutRows;
};

// A row written before the table's last columns were added reads them as their defaults, as SQLite reads it.
bool Reader::checkedValues(const OldTable& t, std::vector<Value>* values) const {
    std::vector<Value>& v = *values;
    if (v.size() < t.columns.size() && m_shortRows && !v.empty() && t.defaults.size() == t.columns.size())
        v.insert(v.end(), t.defaults.begin() + std::ptrdiff_t(v.size()), t.defaults.end());
    if (v.size() != t.columns.size())
        return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!(t.allowed[i] & bit(v[i].kind)))
            return false;
        if (v[i].kind == Value::Text && !pagefile::validText(v[i].bytes, v[i].size, m_file.encoding()))
            return false;
    }
    if (t.rowidAlias >= 0 && v[size_t(t.rowidAlias)].kind != Value::Null)
        return false;
    if (t.entityColumn >= 0 && !t.entities.isEmpty()) {
        const Value& e = v[size_t(t.entityColumn)];
        if (e.kind != Value::Integer || !t.entities.contains(e.integer))
            return false;
    }
    // A value no attribute of the row can hold was written by the damage, whatever the page's structure.
    return !t.values || t.values->holds(v.data());
}

// A page of zeros, as the damage leaves one: the store writes none, and its link of 0 would end a chain.
bool zeroedPage(const uchar* page, int size) {
    return page && page[0] == 0 && std::memcmp(page, page + 1, size_t(size) - 1) == 0;
}

// A cell's key within its bounds and below the table's counter, its overflow chain on pages of no tree nor
// zeroed, and its record whole: the values to `values`, pointing into the file or `buffer`.
bool Reader::checkedCell(const OldTable& t, const CellPayload& c, qint64 lo, qint64 hi, QByteArray* buffer,
                         std::vector<Value>* values) {
    if (c.rowid < 1 || c.rowid > t.counter || c.rowid <= lo || c.rowid > hi)
        return false;
    const uchar* bytes = nullptr;
    const size_t chainStart = m_chain.size();
    bool ok = m_file.payload(c, buffer, &bytes, &m_chain);
    size_t marked = chainStart;
    // A page another row's chain took stays that row's: only the pages marked here are given back.
    for (; ok && marked < m_chain.size(); ++marked) {
        ok = m_owned[m_chain[marked]] == 0 && !zeroedPage(m_file.page(m_chain[marked]), m_file.pageSize());
        if (!ok) {
            if (m_owned[m_chain[marked]] == 2)
                m_leafDisputes.push_back(m_chain[marked]);
            break;
        }
        m_owned[m_chain[marked]] = 2;
    }
    ok = ok && pagefile::parseRecord(bytes, c.size, values) && checkedValues(t, values);
    if (!ok) {
        for (size_t i = chainStart; i < marked; ++i)
            if (m_owned[m_chain[i]] == 2)
                m_owned[m_chain[i]] = 0;
        m_chain.resize(chainStart);
    }
    return ok;
}

// Every cell of a table leaf checked, the keys in order; the rows to m_rows and m_values. On a fault the
// overflow pages its cells took are given back.
bool Reader::checkedLeaf(const TreePage& p, const OldTable& t, qint64 lo, qint64 hi) {
    m_rows.clear();
    m_values.clear();
    m_chain.clear();
    m_leafChains.clear();
    m_leafCuts.clear();
    m_leafDisputes.clear();
    size_t buffers = 0;
    qint64 previous = lo;
    bool ok = true;
    for (int i = 0; ok && i < p.cells; ++i) {
        CellPayload c;
        ok = m_file.cell(p, i, &c);
        if (!ok)
            break;
        QByteArray* buffer = nullptr;
        if (c.overflow != 0) {
            if (buffers == m_buffers.size())
                m_buffers.emplace_back();
            buffer = &m_buffers[buffers++];
        }
        const size_t from = m_chain.size();
        ok = checkedCell(t, c, previous, hi, buffer, &m_cell);
        if (ok) {
            m_rows.push_back({c.rowid, m_values.size()});
            m_values.insert(m_values.end(), m_cell.begin(), m_cell.end());
            if (c.overflow != 0)
                m_leafChains.push_back({c.rowid, p.cellOffset(i), from, m_chain.size()});
            previous = c.rowid;
        } else if (cutCell(t, c, previous, hi, p.cellOffset(i)) ||
                   doubtCell(t, c, previous, hi, buffer, p.cellOffset(i))) {
            ok = true; // the leaf is whole: only the chain broke, or the values inside one cell
            previous = c.rowid;
        }
    }
    if (!ok)
        for (quint32 page : m_chain)
            m_owned[page] = 0;
    return ok;
}

template <typename Emit>
bool Reader::walkTable(const OldTable& t, quint32 page, qint64 lo, qint64 hi, int depth,
                       std::vector<DamagedPage>* damaged, bool* faults, Emit& emit) {
    const bool inFile = m_file.page(page) != nullptr;
    if (depth <= kDeepest && page >= 1 && page <= m_file.expectedPages() && !inFile) {
        // Past the end of a file cut short, or a page the disk cannot give: what it held is lost.
        *faults = true;
        if (m_missing)
            m_missing->push_back({page, lo, hi, depth});
        return true;
    }
    if (depth > kDeepest || !inFile || page < 1 || m_owned[page] != 0 || m_file.isFree(page)) {
        // A pointer into another tree, onto a free page or round a loop: the keys it led to are lost.
        *faults = true;
        if (depth <= kDeepest && page >= 1)
            damaged->push_back({page, lo, hi, depth, true});
        return true;
    }
    TreePage p;
    if (!m_file.treePage(page, &p) || (p.type != pagefile::TableInterior && p.type != pagefile::TableLeaf)) {
        *faults = true;
        damaged->push_back({page, lo, hi, depth, m_file.treePage(page, &p)}); // an index's page: astray
        return true;
    }
    if (p.type == pagefile::TableInterior) {
        // Each divider is the highest key of the subtree to its left.
        std::vector<std::pair<quint32, qint64>> children;
        qint64 previous = lo;
        for (int i = 0; i < p.cells; ++i) {
            CellPayload c;
            if (!m_file.cell(p, i, &c) || c.rowid <= previous || c.rowid > hi || c.child < 2 ||
                c.child > m_file.expectedPages()) {
                *faults = true;
                damaged->push_back({page, lo, hi, depth});
                return true;
            }
            children.push_back({c.child, c.rowid});
            previous = c.rowid;
        }
        m_owned[page] = 1;
        previous = lo;
        for (const auto& [child, key] : children) {
            if (!walkTable(t, child, previous, key, depth + 1, damaged, faults, emit))
                return false;
            previous = key;
        }
        return walkTable(t, p.rightChild, previous, hi, depth + 1, damaged, faults, emit);
    }
    if (!checkedLeaf(p, t, lo, hi)) {
        *faults = true;
        damaged->push_back({page, lo, hi, depth, keysElsewhere(p, lo, hi)});
        return true;
    }
    m_owned[page] = 1;
    m_leafDepth = depth;
    if (!m_leafCuts.empty())
        *faults = true;
    claimLeaf(t, page);
    for (const auto& [rowid, first] : m_rows)
        if (!emit(t, rowid, m_values.data() + first))
            return false;
    return true;
}

// Whether a whole leaf's first and last keys both lie outside (lo, hi]: another leaf, the pointer to it the
// damage's.
bool Reader::keysElsewhere(const TreePage& p, qint64 lo, qint64 hi) const {
    CellPayload first, last;
    const auto outside = [&](qint64 key) { return key <= lo || key > hi; };
    return p.cells > 0 && m_file.cell(p, 0, &first) && m_file.cell(p, p.cells - 1, &last) &&
           outside(first.rowid) && outside(last.rowid);
}

void Reader::walkIndex(quint32 page, int depth, IndexEntries* out, const QSet<qint64>* candidates,
                       std::vector<bool>* seen) {
    const auto broken = [out] {
        if (out)
            out->whole = false;
    };
    if (depth > kDeepest || !m_file.page(page) || page < 2 || m_file.isFree(page))
        return broken();
    if (seen) {
        if ((*seen)[page])
            return broken();
        (*seen)[page] = true;
    } else if (m_owned[page] != 0) {
        return;
    }
    TreePage p;
    if (!m_file.treePage(page, &p) || (p.type != pagefile::IndexInterior && p.type != pagefile::IndexLeaf))
        return broken();
    if (!seen)
        m_owned[page] = 1;
    const bool interior = p.type == pagefile::IndexInterior;
    QByteArray buffer;
    std::vector<quint32> chain;
    for (int i = 0; (out || interior) && i < p.cells; ++i) {
        CellPayload c;
        if (!m_file.cell(p, i, &c)) {
            broken();
            continue;
        }
        if (interior)
            walkIndex(c.child, depth + 1, out, candidates, seen);
        const uchar* bytes = nullptr;
        chain.clear();
        if (!out)
            continue;
        if (!m_file.payload(c, &buffer, &bytes, &chain) || !pagefile::parseRecord(bytes, c.size, &m_cell) ||
            m_cell.size() != out->index->columns.size() + 1 || m_cell.back().kind != Value::Integer) {
            broken();
            continue;
        }
        const qint64 rowid = m_cell.back().integer;
        ++out->entries;
        if (rowid >= 1 && rowid <= out->counter && !out->kept->contains(rowid)) {
            out->absent.push_back(rowid);
            if (out->index->numbers && m_cell.front().kind == Value::Integer)
                out->firstValues.push_back({rowid, m_cell.front().integer});
        }
        if (candidates->contains(rowid)) {
            if (c.overflow != 0) {
                // Kept apart: the buffer is the next cell's.
                m_kept.push_back(buffer.left(qsizetype(c.size)));
                pagefile::parseRecord(reinterpret_cast<const uchar*>(m_kept.back().constData()), c.size,
                                      &m_cell);
            }
            m_cell.pop_back();
            out->ofCandidates.insert(rowid, m_cell);
        }
    }
    if (interior)
        walkIndex(p.rightChild, depth + 1, out, candidates, seen);
}

template <typename Emit>
bool Reader::orphanLeaves(const std::vector<const OldTable*>& tables, Emit& emit) {
    if (tables.empty())
        return true;
    for (quint32 page = 2; page <= m_file.scanEnd(); ++page) {
        const uchar* bytes = m_file.page(page);
        if (m_owned[page] != 0 || m_file.isFree(page) || !bytes || bytes[0] != pagefile::TableLeaf)
            continue;
        TreePage p;
        if (!m_file.treePage(page, &p))
            continue;
        const OldTable* holder = holderOf(p, tables);
        if (!holder)
            continue;
        m_owned[page] = 1;
        claimLeaf(*holder, page);
        for (const auto& [rowid, first] : m_rows)
            if (!emit(*holder, rowid, m_values.data() + first))
                return false;
    }
    return true;
}

// The first of `tables` whose rows the leaf holds, its rows then in m_rows; a table whose every column the
// rows hold first, as a row shorter than its table fits many.
const OldTable* Reader::holderOf(const TreePage& p, const std::vector<const OldTable*>& tables) {
    const OldTable* holder = nullptr;
    for (const bool shortRows : {false, true}) {
        m_shortRows = shortRows;
        for (size_t i = 0; !holder && i < tables.size(); ++i)
            if (checkedLeaf(p, *tables[i], kLowest, kHighest))
                holder = tables[i];
        if (holder)
            break;
    }
    m_shortRows = true;
    return holder;
}

void Reader::orphanLeafPages(const std::vector<const OldTable*>& tables,
                             std::vector<std::pair<quint32, const OldTable*>>* out) {
    for (quint32 page = 2; !tables.empty() && page <= m_file.scanEnd(); ++page) {
        const uchar* bytes = m_file.page(page);
        TreePage p;
        if (m_owned[page] != 0 || m_file.isFree(page) || !bytes || bytes[0] != pagefile::TableLeaf ||
            !m_file.treePage(page, &p))
            continue;
        const OldTable* holder = holderOf(p, tables);
        // Its overflow pages stay free for its cells to be read again, one by one.
        for (quint32 chained : m_chain)
            m_owned[chained] = 0;
        if (holder)
            out->push_back({page, holder});
    }
}

void Reader::candidatesOf(const OldTable& t, const DamagedPage& d, std::vector<Candidate>* out,
                          qint64* dropped) {
    m_leafDisputes.clear();
    if (d.astray || m_owned[d.page] != 0)
        return; // not the table's page, or taken whole as a leaf no sound path reached
    const uchar* base = m_file.page(d.page);
    const int h = PageFile::headerOffset(d.page);
    if (base[h] != pagefile::TableLeaf)
        return;
    const int pointers = h + 8;
    const int cells = std::min((base[h + 3] << 8) | base[h + 4], (m_file.usable() - pointers) / 2);
    QByteArray buffer;
    const size_t first = out->size();
    QHash<quint32, size_t> chainOf; // an overflow page, and the candidate of this page whose chain took it
    std::vector<bool> shared;
    for (int i = 0; i < cells; ++i) {
        const int offset = (base[pointers + 2 * i] << 8) | base[pointers + 2 * i + 1];
        CellPayload c;
        m_chain.clear();
        if (offset < pointers + 2 * cells ||
            !PageFile::cellAt(base, offset, pagefile::TableLeaf, m_file.usable(), &c)) {
            ++*dropped;
            continue;
        }
        if (!checkedCell(t, c, d.lo, d.hi, &buffer, &m_cell)) {
            ++*dropped;
            // Two cells of the page on one chain: which of their pointers the damage wrote cannot be told,
            // so neither row is taken.
            std::vector<quint32> wanted;
            const uchar* bytes = nullptr;
            if (c.overflow != 0)
                m_file.payload(c, &buffer, &bytes, &wanted);
            for (quint32 page : wanted)
                if (const auto it = chainOf.constFind(page); it != chainOf.cend())
                    shared[*it] = true;
            continue;
        }
        for (quint32 page : m_chain)
            chainOf.insert(page, shared.size());
        shared.push_back(false);
        out->push_back({c.rowid, d.page, offset});
    }
    size_t kept = first;
    for (size_t i = 0; i < shared.size(); ++i)
        if (shared[i])
            ++*dropped;
        else
            (*out)[kept++] = (*out)[first + i];
    out->resize(kept);
    settleDisputes();
}

bool Reader::candidateValues(const OldTable& t, const Candidate& c, std::vector<Value>* values) {
    CellPayload cell;
    if (!PageFile::cellAt(m_file.page(c.page), c.offset, pagefile::TableLeaf, m_file.usable(), &cell))
        return false;
    m_kept.emplace_back();
    const uchar* bytes = nullptr;
    std::vector<quint32> chain;
    return m_file.payload(cell, &m_kept.back(), &bytes, &chain) &&
           pagefile::parseRecord(bytes, cell.size, values) && checkedValues(t, values);
}

void Reader::digestIndex(quint32 page, int depth, const IndexDigest& d, IndexTally* out) {
    TreePage p;
    if (depth > kDeepest || !m_file.page(page) || page < 2 || m_file.isFree(page) || m_owned[page] != 0 ||
        !m_file.treePage(page, &p) || (p.type != pagefile::IndexInterior && p.type != pagefile::IndexLeaf)) {
        out->whole = false;
        return;
    }
    m_owned[page] = 1;
    const bool interior = p.type == pagefile::IndexInterior;
    const size_t columns = d.index->columns.size();
    QByteArray buffer;
    std::vector<quint32> chain;
    for (int i = 0; i < p.cells; ++i) {
        CellPayload c;
        if (!m_file.cell(p, i, &c)) {
            out->whole = false;
            continue;
        }
        if (interior)
            digestIndex(c.child, depth + 1, d, out);
        const uchar* bytes = nullptr;
        chain.clear();
        if (!m_file.payload(c, &buffer, &bytes, &chain) || !pagefile::parseRecord(bytes, c.size, &m_cell) ||
            m_cell.size() != columns + 1 || m_cell.back().kind != Value::Integer) {
            out->whole = false;
            continue;
        }
        const qint64 rowid = m_cell.back().integer;
        if (rowid >= 1)
            IndexDigest::add(&out->entrySums, rowid,
                             d.hash(rowid, [&](size_t k) -> const Value& { return m_cell[k]; }));
    }
    if (interior)
        digestIndex(p.rightChild, depth + 1, d, out);
}

bool Reader::rowByKey(const OldTable& t, qint64 key, std::vector<Value>* values, quint32* leaf) {
    quint32 page = t.root;
    for (int depth = 0; depth <= kDeepest; ++depth) {
        TreePage p;
        if (!m_file.page(page) || !m_file.treePage(page, &p))
            return false;
        if (p.type == pagefile::TableLeaf) {
            for (int i = 0; i < p.cells; ++i) {
                CellPayload c;
                if (!m_file.cell(p, i, &c) || c.rowid != key)
                    continue;
                if (leaf)
                    *leaf = page;
                const uchar* bytes = nullptr;
                std::vector<quint32> chain;
                m_kept.emplace_back();
                return m_file.payload(c, &m_kept.back(), &bytes, &chain) &&
                       pagefile::parseRecord(bytes, c.size, values) && checkedValues(t, values);
            }
            return false;
        }
        if (p.type != pagefile::TableInterior)
            return false;
        quint32 next = p.rightChild;
        for (int i = 0; i < p.cells; ++i) {
            CellPayload c;
            if (!m_file.cell(p, i, &c))
                return false;
            if (key <= c.rowid) {
                next = c.child;
                break;
            }
        }
        page = next;
    }
    return false;
}

// A cell of a sound leaf whose overflow chain breaks: kept cut where it does, among the leaf's cut rows.
bool Reader::cutCell(const OldTable& t, const CellPayload& c, qint64 lo, qint64 hi, int offset) {
    if (c.overflow == 0 || c.rowid < 1 || c.rowid > t.counter || c.rowid <= lo || c.rowid > hi)
        return false;
    LeafCut cut;
    cut.offset = offset;
    cut.from = m_chain.size();
    cut.row.rowid = c.rowid;
    if (!readCut(
            t, c, [this](quint32 page) { return m_owned[page] != 0; }, true, &cut.row))
        return false;
    cut.to = m_chain.size();
    m_leafCuts.push_back(std::move(cut));
    return true;
}

// A cell of a sound leaf whose record reads whole, its key and entity as they may be, but that holds values
// no attribute of the row can hold: the damage wrote inside the cell. It is a damaged page's row then, kept
// only where the indexes vouch for it, the values that break their rules given by them or the row lost.
bool Reader::doubtCell(const OldTable& t, const CellPayload& c, qint64 lo, qint64 hi, QByteArray* buffer,
                       int offset) {
    if (!t.values || c.rowid < 1 || c.rowid > t.counter || c.rowid <= lo || c.rowid > hi)
        return false;
    LeafCut cut;
    cut.offset = offset;
    cut.from = m_chain.size();
    cut.row.rowid = c.rowid;
    const uchar* bytes = nullptr;
    bool ok = m_file.payload(c, buffer, &bytes, &m_chain);
    size_t marked = cut.from;
    for (; ok && marked < m_chain.size(); ++marked) {
        ok = m_owned[m_chain[marked]] == 0;
        if (ok)
            m_owned[m_chain[marked]] = 2;
    }
    ok = ok && pagefile::parseRecord(bytes, c.size, &cut.row.values) &&
         unheldColumns(t, &cut.row.values, &cut.row.unknown);
    if (!ok) {
        for (size_t i = cut.from; i < marked; ++i)
            if (m_owned[m_chain[i]] == 2)
                m_owned[m_chain[i]] = 0;
        m_chain.resize(cut.from);
        return false;
    }
    holdBytes(&cut.row.values, &cut.row.bytes);
    cut.to = m_chain.size();
    m_leafCuts.push_back(std::move(cut));
    return true;
}

// The columns of a row read whole whose values break their rules, where its key and entity hold: false
// where nothing breaks them or the row is not one of the table's.
bool Reader::unheldColumns(const OldTable& t, std::vector<Value>* values, std::vector<int>* out) const {
    std::vector<Value>& v = *values;
    if (v.size() < t.columns.size() && m_shortRows && !v.empty() && t.defaults.size() == t.columns.size())
        v.insert(v.end(), t.defaults.begin() + std::ptrdiff_t(v.size()), t.defaults.end());
    if (v.size() != t.columns.size() || (t.rowidAlias >= 0 && v[size_t(t.rowidAlias)].kind != Value::Null))
        return false;
    if (t.entityColumn >= 0 && !t.entities.isEmpty()) {
        const Value& e = v[size_t(t.entityColumn)];
        if (e.kind != Value::Integer || !t.entities.contains(e.integer))
            return false;
    }
    out->clear();
    for (size_t i = 0; i < v.size(); ++i)
        if (!(t.allowed[i] & bit(v[i].kind)) ||
            (v[i].kind == Value::Text && !pagefile::validText(v[i].bytes, v[i].size, m_file.encoding())))
            out->push_back(int(i));
    t.values->broken(v.data(), out);
    out->erase(std::unique(out->begin(), out->end()), out->end());
    return !out->empty();
}

namespace {
quint32 linkOf(const uchar* page) {
    return (quint32(page[0]) << 24) | (quint32(page[1]) << 16) | (quint32(page[2]) << 8) | page[3];
}
} // namespace

// The payload as far as the chain can be followed: each page in the file, off the freelist and no other
// row's (`taken`), and the page whose link leads astray none of it either, as the damage may have written
// over it. False where the chain reads whole (the fault is elsewhere) or nothing can be cut from it.
bool Reader::readCut(const OldTable& t, const CellPayload& c, const std::function<bool(quint32)>& taken,
                     bool mark, DoubtedRow* out) {
    if (c.overflow == 0 || !t.values)
        return false;
    const quint64 room = quint64(m_file.usable() - 4);
    if (c.size < quint64(c.localSize) ||
        (c.size - quint64(c.localSize) + room - 1) / room > m_file.pageCount())
        return false;
    QByteArray& have = out->bytes;
    have = QByteArray(reinterpret_cast<const char*>(c.local), c.localSize);
    const size_t first = m_chain.size();
    qsizetype lastStart = -1; // where the last page read begins in `have`
    quint32 next = c.overflow;
    bool broke = false;
    while (quint64(have.size()) < c.size) {
        const uchar* p = m_file.page(next);
        if (!p || next < 2 || m_file.isFree(next) || taken(next) || zeroedPage(p, m_file.pageSize())) {
            if (p && next >= 2 && m_owned[next] == 2)
                m_leafDisputes.push_back(next);
            broke = true;
            break;
        }
        if (mark) {
            m_owned[next] = 2;
            m_chain.push_back(next);
        }
        lastStart = have.size();
        have.append(reinterpret_cast<const char*>(p) + 4,
                    qsizetype(std::min(room, c.size - quint64(have.size()))));
        next = linkOf(p);
    }
    broke = broke || next != 0; // the last page's link written over: its bytes may be too
    if (broke && lastStart >= 0) {
        have.truncate(lastStart);
        if (mark) {
            m_owned[m_chain.back()] = 0;
            m_chain.pop_back();
        }
    }
    if (broke && cutRecord(t, c.size, out))
        return true;
    if (mark) {
        for (size_t i = first; i < m_chain.size(); ++i)
            m_owned[m_chain[i]] = 0;
        m_chain.resize(first);
    }
    return false;
}

namespace {
void decodeValue(quint64 type, const uchar* body, quint64 length, Value* v) {
    if (type == 0)
        return;
    if (type <= 6) {
        qint64 x = qint8(body[0]);
        for (quint64 i = 1; i < length; ++i)
            x = qint64(quint64(x) << 8) | body[i];
        v->kind = Value::Integer;
        v->integer = x;
    } else if (type == 7) {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | body[i];
        v->kind = Value::Real;
        std::memcpy(&v->real, &bits, sizeof bits);
    } else if (type == 8 || type == 9) {
        v->kind = Value::Integer;
        v->integer = qint64(type - 8);
    } else {
        v->kind = (type & 1) ? Value::Text : Value::Blob;
        v->bytes = reinterpret_cast<const char*>(body);
        v->size = int(length);
    }
}

// The longest start of the text that is whole text in the encoding; -1 where there is none.
int wholeTextPrefix(const char* bytes, int size, int encoding) {
    if (encoding != 1) {
        int n = size & ~1;
        if (n >= 2) {
            const uchar a = uchar(bytes[n - 2]), b = uchar(bytes[n - 1]);
            const char16_t last = encoding == 2 ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
            if (QChar::isHighSurrogate(last))
                n -= 2;
        }
        return n;
    }
    for (int n = size; n >= 0 && n >= size - 3; --n)
        if (pagefile::validText(bytes, n, 1))
            return n;
    return -1;
}
} // namespace

// The record of `size` bytes of which `out->bytes` holds the start: each value that lies whole in it, the
// free text the end falls in cut there, and every later value that takes bytes left unknown.
bool Reader::cutRecord(const OldTable& t, quint64 size, DoubtedRow* out) const {
    const auto* at = reinterpret_cast<const uchar*>(out->bytes.constData());
    const quint64 have = quint64(out->bytes.size());
    int n = 0;
    const quint64 headerSize = pagefile::readVarint(at, at + have, &n);
    if (n == 0 || headerSize < quint64(n) || headerSize > have)
        return false;
    const uchar* type = at + n;
    const uchar* typesEnd = at + headerSize;
    quint64 offset = headerSize;
    std::vector<Value>& v = out->values;
    v.clear();
    out->unknown.clear();
    out->cut = false;
    while (type < typesEnd) {
        int k = 0;
        const quint64 st = pagefile::readVarint(type, typesEnd, &k);
        if (k == 0 || st == 10 || st == 11)
            return false;
        type += k;
        static constexpr quint64 kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        const quint64 length = st < 10 ? kSizes[st] : (st - 12) / 2;
        if (length > size)
            return false;
        const int column = int(v.size());
        Value x;
        if (!out->cut && offset + length <= have) {
            decodeValue(st, at + offset, length, &x);
        } else if (length == 0) {
            decodeValue(st, at, 0, &x);
        } else if (!out->cut && st >= 13 && st % 2 == 1 && t.values->cuttable(column)) {
            const int part = int(have - offset);
            x.kind = Value::Text;
            x.bytes = reinterpret_cast<const char*>(at + offset);
            x.size = wholeTextPrefix(x.bytes, part, m_file.encoding());
            if (x.size < 0)
                return false;
            out->cut = true;
        } else {
            out->unknown.push_back(column);
            out->cut = true;
        }
        offset += length;
        v.push_back(x);
    }
    return offset == size && out->cut && checkedValues(t, &v);
}

void Reader::claimLeaf(const OldTable& t, quint32 page) {
    for (const LeafChain& c : m_leafChains) {
        const quint32 owner = quint32(m_owners.size());
        m_owners.push_back({&t, c.rowid, page, c.offset, -1});
        for (size_t i = c.from; i < c.to; ++i)
            m_ownerOf.insert(m_chain[i], owner);
    }
    for (LeafCut& c : m_leafCuts) {
        const quint32 owner = quint32(m_owners.size());
        m_owners.push_back({&t, c.row.rowid, page, c.offset, int(m_cutRows.size())});
        for (size_t i = c.from; i < c.to; ++i)
            m_ownerOf.insert(m_chain[i], owner);
        m_cutRows.push_back({&t, std::move(c.row)});
    }
    m_leafCuts.clear();
    settleDisputes();
}

void Reader::settleDisputes() {
    for (quint32 page : m_leafDisputes) {
        m_disputed.insert(page);
        const auto it = m_ownerOf.constFind(page);
        if (it != m_ownerOf.cend() && !m_disownedSet.contains(*it)) {
            m_disownedSet.insert(*it);
            m_disowned.push_back(*it);
        }
    }
    m_leafDisputes.clear();
}

bool Reader::recut(quint32 owner, DoubtedRow* out) {
    const ChainOwner& o = m_owners[owner];
    CellPayload c;
    if (!PageFile::cellAt(m_file.page(o.leaf), o.offset, pagefile::TableLeaf, m_file.usable(), &c))
        return false;
    out->rowid = o.rowid;
    const auto taken = [&](quint32 page) {
        return m_disputed.contains(page) || m_ownerOf.value(page, kNoOwner) != owner;
    };
    return readCut(*o.table, c, taken, false, out);
}

// The page size the store makes its files with, which a file whose header is gone was written in.
int storePageSize() {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    Db db(raw);
    int rc = SQLITE_OK;
    Statement s = prepare(raw, "PRAGMA page_size", &rc);
    return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 4096;
}

// A value of the file's own text as UTF-8.
QByteArray utf8Of(const Value& v, int encoding) {
    if (v.kind != Value::Text)
        return QByteArray();
    if (encoding == 1)
        return QByteArray(v.bytes, v.size);
    QString s(v.size / 2, Qt::Uninitialized);
    for (int i = 0; i < v.size / 2; ++i) {
        const uchar a = uchar(v.bytes[2 * i]), b = uchar(v.bytes[2 * i + 1]);
        s[i] = QChar(encoding == 2 ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
    }
    return s.toUtf8();
}

bool sameValue(const Value& a, const Value& b) {
    const bool numbers = (a.kind == Value::Integer || a.kind == Value::Real) &&
                         (b.kind == Value::Integer || b.kind == Value::Real);
    if (numbers && a.kind != b.kind)
        return (a.kind == Value::Integer ? double(a.integer) : a.real) ==
               (b.kind == Value::Integer ? double(b.integer) : b.real);
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Value::Null:
        return true;
    case Value::Integer:
        return a.integer == b.integer;
    case Value::Real:
        return a.real == b.real;
    default:
        return a.size == b.size && std::memcmp(a.bytes, b.bytes, size_t(a.size)) == 0;
    }
}

// A column's default as the file's rows would hold it; false when it is no constant.
bool defaultValue(sqlite3* db, const QByteArray& expression, int encoding, OldTable* t) {
    Value v;
    if (!expression.isEmpty()) {
        int rc = SQLITE_OK;
        Statement s = prepare(db, "SELECT " + expression, &rc);
        if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
            return false;
        switch (sqlite3_column_type(s.get(), 0)) {
        case SQLITE_INTEGER:
            v.kind = Value::Integer;
            v.integer = sqlite3_column_int64(s.get(), 0);
            break;
        case SQLITE_FLOAT:
            v.kind = Value::Real;
            v.real = sqlite3_column_double(s.get(), 0);
            break;
        case SQLITE_TEXT: {
            v.kind = Value::Text;
            const QString text = QString::fromUtf8(columnText(s.get(), 0));
            QByteArray bytes = text.toUtf8();
            if (encoding != 1) {
                bytes.resize(text.size() * 2);
                for (qsizetype i = 0; i < text.size(); ++i) {
                    const char16_t c = text[i].unicode();
                    bytes[2 * i + (encoding == 2 ? 0 : 1)] = char(c & 0xff);
                    bytes[2 * i + (encoding == 2 ? 1 : 0)] = char(c >> 8);
                }
            }
            t->defaultBytes.push_back(bytes);
            break;
        }
        case SQLITE_BLOB:
            v.kind = Value::Blob;
            t->defaultBytes.emplace_back(static_cast<const char*>(sqlite3_column_blob(s.get(), 0)),
                                         sqlite3_column_bytes(s.get(), 0));
            break;
        default:
            break;
        }
        if (v.kind == Value::Text || v.kind == Value::Blob) {
            v.bytes = t->defaultBytes.back().constData();
            v.size = int(t->defaultBytes.back().size());
        }
    }
    t->defaults.push_back(v);
    return true;
}

// A table's columns as the database `db` declares them: their names, what each may hold and reads as where
// a row is shorter, the column that is the row's key and the entity number's.
void describeColumns(sqlite3* db, const char* schema, int encoding, OldTable* t) {
    int rc = SQLITE_OK;
    Statement info =
        prepare(db, "PRAGMA " + QByteArray(schema) + ".table_info(" + quoted(t->name) + ")", &rc);
    int keys = 0, alias = -1;
    bool constantDefaults = true;
    while (info && sqlite3_step(info.get()) == SQLITE_ROW) {
        t->columns.push_back(columnText(info.get(), 1));
        const QByteArray type = columnText(info.get(), 2);
        t->allowed.push_back(allowedClasses(type));
        constantDefaults = constantDefaults && defaultValue(db, columnText(info.get(), 4), encoding, t);
        if (sqlite3_column_int(info.get(), 5) > 0) {
            ++keys;
            if (type.toUpper() == "INTEGER")
                alias = int(t->columns.size()) - 1;
        }
        if (t->columns.back() == "Z_ENT")
            t->entityColumn = int(t->columns.size()) - 1;
    }
    t->rowidAlias = keys == 1 ? alias : -1;
    if (!constantDefaults)
        t->defaults.clear();
}

// A damaged table's rows of its damaged pages that passed their checks, by key, with its indexes' entries.
struct DamagedRows {
    TableCopy* copy = nullptr;
    std::vector<IndexEntries> indexes;
    std::shared_ptr<const SalvageValues> values; // none for a table of no entity
    std::vector<std::pair<qint64, std::vector<Value>>> rows;
    std::deque<QByteArray> bytes; // the rows' texts and blobs and the entries' payloads, held until written
    QSet<qint64> cut;             // the rows whose text was cut where the damage began

    // A row kept to be written once the links are checked: its values' bytes copied, so that they do not
    // depend on how long the pages they were read from stay in memory.
    void keep(qint64 rowid, std::vector<Value> values) {
        holdBytes(&values, &bytes.emplace_back());
        rows.push_back({rowid, std::move(values)});
    }
};

// The sound rows are copied on three threads, each owning its own:
// - the reading thread reads the file: the tables' reader (`m_reader`) and its claims, the tables handed
//   whole and waiting (`m_waiting`), and of each table copied what its walk finds (its damaged, missing,
//   orphan and standing pages, its faults and its leaves' depth);
// - the thread beside it reads the indexes on a reader of its own and sums their entries; both are handed
//   to the reading thread once it joins;
// - the writing thread (the salvage's own) writes the new file: each table's insert and kept keys, the
//   report's count of rows, the error, and the digests' sums, which it alone adds to.
// Nothing else passes between them but through the `RowChannel`: the reading thread sends each batch's
// hashes and the digests they are for, a table read whole with its rows' hashes summed by run, and the
// indexes' entries with the end of the rows. What all three read (the tables, the indexes, the copies'
// inserts' columns, the digests' indexes and seeds) is set before they start; what each found is read by
// the others only after it joins.

// What the reading thread hands the writing one: rows of one table, with their values by parameter and
// where the table's rows are digested once written, each row's hash for each of its indexes; a table read
// whole, for SQLite to copy, with its rows' hashes; or the end of the rows, with the indexes' entries.
struct RowBatch {
    enum Kind { Rows, TableRead, End } kind = Rows;
    TableCopy* copy = nullptr;
    std::vector<qint64> rowids;
    std::vector<BoundValue> values;
    const std::vector<IndexDigest*>* digests = nullptr; // the table's, where its rows are hashed
    std::vector<quint64> hashes;
    std::deque<QByteArray> held; // texts and blobs that lay outside the file's pages, in a buffer reused
    qint64 rows = 0, last = 0;   // of a table read whole: how many rows, the last key and all of them
    KeySet keys;
    std::vector<std::vector<quint64>> runSums; // of a table read whole: each digest's hashes, by run
    std::vector<IndexTally> entries;           // at the end: each digest's, in the digests' order
};

// The queue between the two threads, kept short so that memory does not grow with the file, and the
// writing thread's answer for each table read whole. Either thread stops it when it fails.
class RowChannel {
public:
    // Waits for room; false once stopped.
    bool push(RowBatch batch) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_batches.size() < kMostBatches; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // Waits for a batch; false once stopped.
    bool pop(RowBatch* out) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || !m_batches.empty(); });
        if (m_stopped)
            return false;
        *out = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return true;
    }
    void answer(const TableCopy* copy, bool copied) {
        const std::lock_guard lock(m_mutex);
        m_answers.insert(copy, copied);
        m_changed.notify_all();
    }
    bool awaitAnswer(const TableCopy* copy, bool* copied) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_answers.contains(copy); });
        *copied = m_answers.value(copy);
        return !m_stopped;
    }
    void stop() {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    static constexpr size_t kMostBatches = 8;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RowBatch> m_batches;
    QHash<const TableCopy*, bool> m_answers;
    bool m_stopped = false;
};

// The reading thread's side: rows gathered into batches of one table, each value taken as the insert binds
// it; a text that lies outside the file's pages (a payload gathered from its overflow pages, a column's
// default) copied, as its buffer is the next row's.
class RowHand {
public:
    RowHand(RowChannel& channel, const PageFile& file) : m_channel(channel), m_file(file) {}
    RowChannel& channel() { return m_channel; }

    bool add(TableCopy& copy, qint64 rowid, const Value* values, const std::vector<IndexDigest*>* digests) {
        if ((m_batch.copy != &copy || m_batch.rowids.size() >= kBatchRows ||
             (digests != nullptr) != m_hashed) &&
            !flush())
            return false;
        if (m_batch.rowids.empty()) {
            // Each batch takes its room once: a vector grown by doubling leaves its halves behind.
            m_batch.rowids.reserve(kBatchRows);
            m_batch.values.reserve(kBatchRows * copy.params.size());
            if (digests)
                m_batch.hashes.reserve(kBatchRows * digests->size());
        }
        m_batch.copy = &copy;
        m_batch.digests = digests;
        m_hashed = digests != nullptr;
        m_batch.rowids.push_back(rowid);
        for (const int column : copy.params) {
            if (column < 0) {
                m_batch.values.emplace_back();
                continue;
            }
            const Value& v = values[column];
            BoundValue b = BoundValue::of(v);
            if ((v.kind == Value::Text || v.kind == Value::Blob) && v.size > 0 && !m_file.mapped(v.bytes))
                b.word = quint64(quintptr(m_batch.held.emplace_back(v.bytes, v.size).constData()));
            m_batch.values.push_back(b);
        }
        if (digests)
            for (const IndexDigest* d : *digests)
                m_batch.hashes.push_back(
                    d->hash(rowid, [&](size_t k) -> const Value& { return values[d->index->columns[k]]; }));
        return true;
    }
    bool flush() {
        if (m_batch.rowids.empty())
            return true;
        return m_channel.push(std::exchange(m_batch, RowBatch()));
    }

private:
    static constexpr size_t kBatchRows = 512;
    RowChannel& m_channel;
    const PageFile& m_file;
    RowBatch m_batch;
    bool m_hashed = false;
};

// The file's bytes on the disk before it is said to be saved.
void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct SchemaRow {
    QByteArray type, name, table, sql;
    qint64 root = 0;
};

// The salvage of one damaged file into a new one of the store's layout.
class Salvager {
public:
    Salvager(sqlite3* db, const PageFile& file, const Model& model, const QString& configuration,
             SalvageReport* report)
        : m_db(db), m_file(file), m_reader(file), m_model(model), m_configuration(configuration),
          m_report(report) {}

    bool run();
    const Error& error() const { return m_error; }
    // The damaged file beside the new one, read-only, where SQLite reads it as the salvage does.
    void attachDamaged(const QString& path);

private:
    bool exec(const QByteArray& sql, const QString& what);
    bool makeTables();
    bool readSchema(std::vector<SchemaRow>* rows);
    void describe(const std::vector<SchemaRow>& rows);
    void addTablesFoundByContent();
    void readCounters();
    qint64 witnessedCounter(const OldTable& t, const QString& entity, qint64 counter);
    bool mendCounters();
    bool prepareCopies();
    bool sameLayout(const QByteArray& table, quint32 root);
    bool copySoundRows();
    bool treeLooksWhole(quint32 page, int depth, std::vector<bool>* seen) const;
    bool readWholeTable(TableCopy& copy, RowHand& hand, bool* whole);
    bool settleWholeTables(RowHand& hand, size_t left);
    bool readAgain(TableCopy& copy, Reader& before, RowHand& hand);
    bool copyRecords(TableCopy& copy, qint64 rows, qint64 last, bool* copied);
    bool readSoundRows(RowChannel& channel);
    void readIndexes(Reader& reader, std::vector<IndexTally>* entries) const;
    bool writeHandedRows(RowChannel& channel);
    void vouchOrphanLeaves(std::vector<const OldTable*>* damaged);
    static bool settleStanding(TableCopy* copy);
    static bool standsFor(const TableCopy& copy, qint64 rowid);
    void prepareDigests();
    const std::vector<IndexDigest*>* digestsOf(const OldTable* t) const;
    bool takeBack(TableCopy& copy, qint64 rowid);
    bool takeBackDoubtedRows();
    std::vector<qint64> suspectsOf(const TableCopy& copy) const;
    void readIndexEntries(TableCopy& copy, const std::vector<qint64>& suspects, DamagedRows* out);
    bool doubtDisagreeingRows(TableCopy& copy, const std::vector<qint64>& suspects, DamagedRows* d);
    void vouchDoubtedRows(TableCopy& copy, DamagedRows* out);
    void vouchDamagedRows(TableCopy& copy, DamagedRows* out);
    static void dropDifferingCopies(TableCopy& copy, DamagedRows* out);
    void keepLinkedRows(std::vector<DamagedRows>& tables);
    bool copyDamagedRows();
    static const IndexEntries* wholeIndex(const std::vector<IndexEntries>& indexes);
    void countLoss(const TableCopy& copy, const std::vector<IndexEntries>& indexes);
    qint64 counterOf(const TableCopy& copy);
    void boundMissingRows();
    bool finish();
    bool write(TableCopy& copy, qint64 rowid, const Value* values);
    bool writeBound(TableCopy& copy, qint64 rowid, const BoundValue* values);

    sqlite3* m_db;
    const PageFile& m_file;
    Reader m_reader;
    const Model& m_model;
    QString m_configuration;
    SalvageReport* m_report;
    Error m_error;
    QByteArray m_indexSql, m_keyRows;
    bool m_schemaFaults = false; // a page of the table of tables failed its checks
    bool m_attached = false;     // the damaged file is attached as "old"
    bool m_sameView = false;     // and SQLite sees its pages as the salvage does
    std::deque<OldTable> m_tables;
    std::vector<OldIndex> m_indexes;
    std::deque<TableCopy> m_copies; // in the new file's order
    QHash<const OldTable*, TableCopy*> m_copyOf;
    QHash<const TableCopy*, std::vector<qint64>> m_absentOf; // of the tables with missing pages
    // The indexes of the tables copied, held against their rows.
    std::deque<IndexDigest> m_digests;
    QHash<const OldTable*, std::vector<IndexDigest*>> m_digestsOf;
    QHash<const OldIndex*, size_t> m_digestOfIndex; // its place in m_digests
    // The tables handed whole to the writing thread and not yet answered, each with the reader as it was
    // before it; a bounded number, as each holds a copy of what the reader knows.
    static constexpr size_t kMostWaiting = 64;
    std::deque<std::pair<TableCopy*, std::unique_ptr<Reader>>> m_waiting;
    std::vector<BoundValue> m_boundRow;
};

bool Salvager::exec(const QByteArray& sql, const QString& what) {
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        m_error = salvageError(m_db, rc, what);
    return rc == SQLITE_OK;
}

// The store's tables; their indexes wait for the rows and are made from them, and the key counters'
// rows for the entities the damaged file has none of.
bool Salvager::makeTables() {
    QByteArray tables =
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);";
    for (const QByteArray& statement : Store::schemaSql(m_model, m_configuration).split(';')) {
        const QByteArray one = statement.trimmed();
        if (one.startsWith("INSERT INTO Z_PRIMARYKEY"))
            m_keyRows += "INSERT OR IGNORE" + one.mid(6) + ';';
        else if (one.startsWith("CREATE INDEX"))
            m_indexSql += one + ';';
        else if (!one.isEmpty())
            tables += one + ';';
    }
    return exec("BEGIN;" + tables + "COMMIT;", QStringLiteral("Making the salvaged file"));
}

// The rows of the damaged file's own table of tables, read as any table.
bool Salvager::readSchema(std::vector<SchemaRow>* rows) {
    OldTable master;
    master.name = "sqlite_master";
    master.root = 1;
    master.columns = {"type", "name", "tbl_name", "rootpage", "sql"};
    const quint8 text = bit(Value::Text);
    master.allowed = {text, text, text, quint8(bit(Value::Integer) | bit(Value::Null)),
                      quint8(text | bit(Value::Null))};
    const int encoding = m_file.encoding();
    std::vector<SchemaRow> found;
    std::vector<SchemaRow>* to = rows;
    auto emit = [&](const OldTable&, qint64, const Value* v) {
        to->push_back({utf8Of(v[0], encoding), utf8Of(v[1], encoding), utf8Of(v[2], encoding),
                       utf8Of(v[4], encoding), v[3].integer});
        return true;
    };
    std::vector<DamagedPage> damaged;
    m_reader.walkTable(master, 1, kLowest, kHighest, 0, &damaged, &m_schemaFaults, emit);
    if (!m_schemaFaults)
        return true;
    // Its leaves that the damaged pages no longer reach, found by their rows. A name found twice with
    // different roots or statements (a page the list once had) is taken from neither: that table is then
    // found by its rows, as is every table when nothing of the list can be read.
    to = &found;
    m_reader.orphanLeaves(std::vector<const OldTable*>{&master}, emit);
    QHash<QByteArray, const SchemaRow*> first;
    QSet<QByteArray> differing;
    for (const SchemaRow& r : found) {
        const auto it = first.constFind(r.name);
        if (it == first.cend())
            first.insert(r.name, &r);
        else if ((*it)->type != r.type || (*it)->table != r.table || (*it)->root != r.root ||
                 (*it)->sql != r.sql)
            differing.insert(r.name);
    }
    QSet<QByteArray> listed;
    for (const SchemaRow& r : *rows)
        listed.insert(r.name);
    for (const SchemaRow& r : found)
        if (first.value(r.name) == &r && !differing.contains(r.name) && !listed.contains(r.name))
            rows->push_back(r);
    return true;
}

// Each table's columns and each index's, from their statements run in a scratch database.
void Salvager::describe(const std::vector<SchemaRow>& rows) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    Db scratch(raw);
    // The defaults the damaged statements give are made here: none larger than a value the store writes.
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, 1 << 24);
    const auto run = [&](const QByteArray& sql) {
        int rc = SQLITE_OK;
        Statement s = prepare(raw, sql, &rc);
        return s && sqlite3_step(s.get()) == SQLITE_DONE;
    };
    for (const SchemaRow& r : rows) {
        const QByteArray sql = r.sql.trimmed().toUpper();
        if (r.type != "table" || !sql.startsWith("CREATE TABLE") || sql.contains("WITHOUT ROWID") ||
            r.root < 2 || r.root > m_file.expectedPages() || !run(r.sql))
            continue;
        OldTable t;
        t.name = r.name;
        t.root = quint32(r.root);
        describeColumns(raw, "main", m_file.encoding(), &t);
        if (!t.columns.empty())
            m_tables.push_back(std::move(t));
    }
    for (const SchemaRow& r : rows) {
        if (r.type != "index" || r.root < 2 || r.root > m_file.expectedPages())
            continue;
        const QByteArray sql = r.sql.trimmed().toUpper();
        if (!r.sql.isEmpty() &&
            ((!sql.startsWith("CREATE INDEX") && !sql.startsWith("CREATE UNIQUE INDEX")) || !run(r.sql)))
            continue;
        OldIndex index{r.name, r.table, quint32(r.root), {}};
        index.partial = sql.contains(" WHERE ");
        int rc = SQLITE_OK;
        Statement info = prepare(raw, "PRAGMA index_info(" + quoted(r.name) + ")", &rc);
        while (info && sqlite3_step(info.get()) == SQLITE_ROW)
            index.columns.push_back(sqlite3_column_int(info.get(), 1) >= 0 ? sqlite3_column_int(info.get(), 1)
                                                                           : -1);
        const auto table = std::find_if(m_tables.begin(), m_tables.end(),
                                        [&](const OldTable& t) { return t.name == r.table; });
        const int first = index.columns.empty() ? -1 : index.columns.front();
        index.numbers = r.table == "ZMASTERS" && table != m_tables.end() && first >= 0 &&
                        size_t(first) < table->columns.size() && table->columns[size_t(first)] == "ZTRANSNUM";
        if (!index.columns.empty())
            m_indexes.push_back(std::move(index));
    }
}

// Where the table of tables lost a table's row, the store's own layout of the table: its rows are then
// found by their records among the leaves no tree reaches.
void Salvager::addTablesFoundByContent() {
    int rc = SQLITE_OK;
    Statement list =
        prepare(m_db, "SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY rowid", &rc);
    while (list && sqlite3_step(list.get()) == SQLITE_ROW) {
        const QByteArray name = columnText(list.get(), 0);
        if (std::any_of(m_tables.begin(), m_tables.end(), [&](const OldTable& t) { return t.name == name; }))
            continue;
        OldTable t;
        t.name = name;
        describeColumns(m_db, "main", m_file.encoding(), &t);
        if (!t.columns.empty())
            m_tables.push_back(std::move(t));
    }
}

// The entity numbers and key counters the damaged file's counters' table gives, where it can be read:
// no row of an entity's table has a key above its counter or another entity's number.
void Salvager::readCounters() {
    const auto old = std::find_if(m_tables.begin(), m_tables.end(),
                                  [](const OldTable& t) { return t.name == "Z_PRIMARYKEY"; });
    QHash<QByteArray, std::pair<qint64, qint64>> counters; // entity name: number, counter
    if (old != m_tables.end()) {
        const auto column = [&](const char* name) {
            const auto it = std::find(old->columns.begin(), old->columns.end(), QByteArray(name));
            return it == old->columns.end() ? -1 : int(it - old->columns.begin());
        };
        const int name = column("Z_NAME"), max = column("Z_MAX");
        Reader own(m_file); // its pages are read again when the table is copied
        auto emit = [&](const OldTable&, qint64 rowid, const Value* v) {
            if (name >= 0 && max >= 0 && v[max].kind == Value::Integer)
                counters.insert(utf8Of(v[name], m_file.encoding()), {rowid, v[max].integer});
            return true;
        };
        std::vector<DamagedPage> damaged;
        bool faults = false;
        own.walkTable(*old, old->root, kLowest, kHighest, 0, &damaged, &faults, emit);
    }
    for (const QString& name : m_model.configuration(m_configuration)) {
        const EntityDesc* e = m_model.entity(name);
        if (!e)
            continue;
        for (OldTable& t : m_tables) {
            if (t.name != e->table)
                continue;
            t.entities.insert(e->number);
            if (!t.values)
                t.values = std::make_shared<const SalvageValues>(m_model, *e, t.columns, m_file.encoding());
            const auto it = counters.constFind(e->name.toUtf8());
            if (it != counters.cend()) {
                t.entities.insert(it->first);
                t.counter = witnessedCounter(t, e->name, it->second);
            }
        }
    }
}

// A counter below the keys its table's tree or indexes hold is the damaged value: nothing vouches for the
// counters' own table. Raised to the highest key the indexes name or the tree's dividers give; a table no
// index doubts by the last key of its rightmost leaf too, where more than that one key lies above it. A
// key above the counter that only a leaf gives, where an index could name it and none does, or the one
// last key alone, is the key the damage wrote.
qint64 Salvager::witnessedCounter(const OldTable& t, const QString& entity, qint64 counter) {
    qint64 divider = 0, leafKeys[2] = {0, 0};
    m_file.highestKeys(t.root, &divider, leafKeys);
    if (std::max(divider, leafKeys[0]) <= counter)
        return counter;
    qint64 witnessed = divider;
    bool indexed = false;
    for (const OldIndex& index : m_indexes)
        if (index.table == t.name && !index.partial) {
            indexed = true;
            witnessed = std::max(witnessed, m_file.highestIndexedKey(index.root));
        }
    if (!indexed && (divider > counter || leafKeys[1] > counter))
        witnessed = std::max(witnessed, leafKeys[0]);
    if (witnessed <= counter)
        return counter;
    m_report->counters.push_back({entity, counter, witnessed});
    return witnessed;
}

// The counters mended in the new file: never below the highest key their tables' trees or indexes held.
bool Salvager::mendCounters() {
    for (SalvageCounter& c : m_report->counters) {
        int rc = SQLITE_OK;
        Statement s = prepare(m_db,
                              "UPDATE Z_PRIMARYKEY SET Z_MAX = max(ifnull(Z_MAX, 0), ?1) WHERE Z_NAME = ?2 "
                              "RETURNING Z_MAX",
                              &rc);
        const QByteArray name = c.entity.toUtf8();
        if (!s || sqlite3_bind_int64(s.get(), 1, c.now) != SQLITE_OK ||
            sqlite3_bind_text(s.get(), 2, name.constData(), int(name.size()), SQLITE_STATIC) != SQLITE_OK) {
            m_error = salvageError(m_db, rc, QStringLiteral("Salvaging the key counters"));
            return false;
        }
        if ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
            c.now = sqlite3_column_int64(s.get(), 0);
        else if (rc != SQLITE_DONE) {
            m_error = salvageError(m_db, rc, QStringLiteral("Salvaging the key counters"));
            return false;
        }
    }
    return true;
}

void Salvager::attachDamaged(const QString& path) {
    const uchar* header = m_file.page(1);
    // A file of a log SQLite would read beside it, or whose header it would read otherwise than the salvage
    // does, is only read by the salvage.
    if (!header || std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1)
        return;
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro&immutable=1";
    int rc = SQLITE_OK;
    Statement attach = prepare(m_db, "ATTACH ? AS old", &rc);
    m_attached =
        attach &&
        sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(attach.get()) == SQLITE_DONE;
    if (!m_attached)
        return;
    const auto number = [&](const char* sql) {
        Statement s = prepare(m_db, sql, &rc);
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
    };
    int reserved = -1;
    m_sameView = number("PRAGMA old.page_size") == m_file.pageSize() &&
                 number("PRAGMA old.page_count") == qint64(m_file.scanEnd()) &&
                 sqlite3_file_control(m_db, "old", SQLITE_FCNTL_RESERVE_BYTES, &reserved) == SQLITE_OK &&
                 m_file.pageSize() - reserved == m_file.usable();
}

// Whether SQLite knows the damaged file's table by the root the salvage read it from and as the same
// statement the new table was made with: the same columns, in the same order, of the same types.
bool Salvager::sameLayout(const QByteArray& table, quint32 root) {
    int rc = SQLITE_OK;
    Statement same =
        prepare(m_db,
                "SELECT o.rootpage = ?2 AND o.sql = n.sql FROM old.sqlite_master o, "
                "main.sqlite_master n WHERE o.type = 'table' AND o.name = ?1 AND n.type = 'table' "
                "AND n.name = ?1",
                &rc);
    return same &&
           sqlite3_bind_text(same.get(), 1, table.constData(), int(table.size()), SQLITE_STATIC) ==
               SQLITE_OK &&
           sqlite3_bind_int64(same.get(), 2, root) == SQLITE_OK && sqlite3_step(same.get()) == SQLITE_ROW &&
           sqlite3_column_int(same.get(), 0) == 1;
}

// An insert for each table of the new file that the damaged file has, binding the columns both have.
bool Salvager::prepareCopies() {
    QHash<QString, QString> entityOfTable;
    for (const QString& name : m_model.configuration(m_configuration))
        if (const EntityDesc* e = m_model.entity(name))
            entityOfTable.insert(QString::fromUtf8(e->table), e->name);
    int rc = SQLITE_OK;
    Statement list =
        prepare(m_db, "SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY rowid", &rc);
    while (list && sqlite3_step(list.get()) == SQLITE_ROW) {
        const QByteArray name = columnText(list.get(), 0);
        const auto old =
            std::find_if(m_tables.begin(), m_tables.end(), [&](const OldTable& t) { return t.name == name; });
        if (old == m_tables.end())
            continue;
        TableCopy copy;
        copy.name = name;
        copy.entity = entityOfTable.value(QString::fromUtf8(name), QString::fromUtf8(name));
        copy.old = &*old;
        QByteArray columns, marks;
        Statement info = prepare(m_db, "PRAGMA main.table_info(" + quoted(name) + ")", &rc);
        while (info && sqlite3_step(info.get()) == SQLITE_ROW) {
            const QByteArray column = columnText(info.get(), 1);
            const auto at = std::find(old->columns.begin(), old->columns.end(), column);
            if (at == old->columns.end())
                continue;
            const int index = int(at - old->columns.begin());
            copy.params.push_back(index == old->rowidAlias ? -1 : index);
            columns += (columns.isEmpty() ? "" : ", ") + quoted(column);
            marks += marks.isEmpty() ? "?" : ", ?";
        }
        if (copy.params.empty())
            continue;
        copy.bound.assign(copy.params.size(), BoundValue());
        copy.sameLayout = m_sameView && !m_schemaFaults && sameLayout(name, old->root);
        copy.insert = prepare(
            m_db, "INSERT INTO main." + quoted(name) + " (" + columns + ") VALUES (" + marks + ")", &rc);
        if (!copy.insert) {
            m_error = salvageError(m_db, rc, QStringLiteral("Salvaging %1").arg(QString::fromUtf8(name)));
            return false;
        }
        m_copies.push_back(std::move(copy));
        m_copyOf.insert(&*old, &m_copies.back());
    }
    return true;
}

// One row into the new file; a key the table has already (from a sound page) keeps that row.
bool Salvager::write(TableCopy& copy, qint64 rowid, const Value* values) {
    m_boundRow.resize(copy.params.size());
    for (size_t i = 0; i < copy.params.size(); ++i)
        m_boundRow[i] = copy.params[i] < 0 ? BoundValue() : BoundValue::of(values[copy.params[i]]);
    return writeBound(copy, rowid, m_boundRow.data());
}

// The row's values by parameter; the key's parameter takes `rowid` whatever it holds.
bool Salvager::writeBound(TableCopy& copy, qint64 rowid, const BoundValue* values) {
    sqlite3_stmt* s = copy.insert.get();
    const int textEncoding = m_file.encoding() == 1   ? SQLITE_UTF8
                             : m_file.encoding() == 2 ? SQLITE_UTF16LE
                                                      : SQLITE_UTF16BE;
    for (size_t i = 0; i < copy.params.size(); ++i) {
        const int p = int(i) + 1;
        if (copy.params[i] < 0) {
            sqlite3_bind_int64(s, p, rowid);
            continue;
        }
        const BoundValue& v = values[i];
        // Most columns of most rows hold what the row before held, and a binding stays across a reset.
        BoundValue& last = copy.bound[i];
        const bool same = last.kind == v.kind && last.word == v.word;
        last = v;
        switch (v.kind) {
        case Value::Null:
            if (!same)
                sqlite3_bind_null(s, p);
            break;
        case Value::Integer:
            if (!same)
                sqlite3_bind_int64(s, p, qint64(v.word));
            break;
        case Value::Real:
            if (!same)
                sqlite3_bind_double(s, p, std::bit_cast<double>(v.word));
            break;
        case Value::Text:
            sqlite3_bind_text64(s, p, v.bytes(), sqlite3_uint64(v.size), SQLITE_STATIC, quint8(textEncoding));
            break;
        case Value::Blob:
            sqlite3_bind_blob64(s, p, v.bytes(), sqlite3_uint64(v.size), SQLITE_STATIC);
            break;
        }
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) {
        copy.kept.add(rowid);
        ++m_report->rowsCopied;
        return true;
    }
    if ((rc & 0xff) == SQLITE_CONSTRAINT) {
        ++copy.dropped;
        return true;
    }
    m_error = salvageError(
        m_db, rc, QStringLiteral("Salvaging %1 (row %2)").arg(QString::fromUtf8(copy.name)).arg(rowid));
    return false;
}

// Whether a table's tree below `page` is whole as far as its interior pages and its leaves' types tell,
// read without claiming a page.
bool Salvager::treeLooksWhole(quint32 page, int depth, std::vector<bool>* seen) const {
    if (depth > kDeepest || page < 2 || page > m_file.pageCount() || (*seen)[page] || m_reader.owned(page) ||
        m_file.isFree(page))
        return false;
    (*seen)[page] = true;
    const uchar* bytes = m_file.page(page);
    if (!bytes)
        return false;
    if (bytes[0] == pagefile::TableLeaf)
        return true;
    TreePage p;
    if (!m_file.treePage(page, &p) || p.type != pagefile::TableInterior)
        return false;
    for (int i = 0; i < p.cells; ++i) {
        CellPayload c;
        if (!m_file.cell(p, i, &c) || !treeLooksWhole(c.child, depth + 1, seen))
            return false;
    }
    return treeLooksWhole(p.rightChild, depth + 1, seen);
}

// A table of the new layout whose tree looks whole is read through with every check first and nothing
// written: where every page and row passed, SQLite copies the records it read as they lie, without taking
// each value apart and putting it together again (the writing thread's part, once told how many rows were
// read). Where one failed, or SQLite's copy is not the rows read, the rows are read again from the reader
// as it was before and written one by one, as for any other table.
bool Salvager::readWholeTable(TableCopy& copy, RowHand& hand, bool* whole) {
    *whole = false;
    std::vector<bool> seen(size_t(m_file.pageCount()) + 1, false);
    if (!copy.sameLayout || !treeLooksWhole(copy.old->root, 0, &seen))
        return true;
    if (!settleWholeTables(hand, kMostWaiting - 1))
        return false;
    auto before = std::make_unique<Reader>(m_reader);
    RowBatch read;
    read.kind = RowBatch::TableRead;
    read.copy = &copy;
    // Every row read is digested once, here: the rows a second walk writes are the same.
    read.digests = digestsOf(copy.old);
    if (read.digests)
        read.runSums.resize(read.digests->size());
    auto count = [&](const OldTable&, qint64 rowid, const Value* values) {
        for (size_t k = 0; read.digests && k < read.digests->size(); ++k) {
            const IndexDigest& d = *(*read.digests)[k];
            IndexDigest::add(&read.runSums[k], rowid, d.hash(rowid, [&](size_t i) -> const Value& {
                return values[d.index->columns[i]];
            }));
        }
        read.keys.add(rowid);
        ++read.rows;
        read.last = rowid;
        return true;
    };
    m_reader.walkTable(*copy.old, copy.old->root, kLowest, kHighest, 0, &copy.damaged, &copy.faults, count);
    *whole = true;
    if (copy.faults)
        return readAgain(copy, *before, hand);
    m_waiting.emplace_back(&copy, std::move(before));
    return hand.flush() && hand.channel().push(std::move(read));
}

// The answers for the tables handed whole, the oldest first, until `left` wait: where SQLite's copy was not
// kept, the table's rows read again from the reader as it was before that table, whose walk goes the same
// way whatever was read since.
bool Salvager::settleWholeTables(RowHand& hand, size_t left) {
    while (m_waiting.size() > left) {
        const auto [copy, before] = std::move(m_waiting.front());
        m_waiting.pop_front();
        bool copied = false;
        if (!hand.channel().awaitAnswer(copy, &copied) || (!copied && !readAgain(*copy, *before, hand)))
            return false;
    }
    return true;
}

bool Salvager::readAgain(TableCopy& copy, Reader& before, RowHand& hand) {
    copy.damaged.clear();
    copy.faults = false;
    auto emit = [&](const OldTable&, qint64 rowid, const Value* values) {
        return hand.add(copy, rowid, values, nullptr);
    };
    before.noteMissing(&copy.missing);
    const bool walked =
        before.walkTable(*copy.old, copy.old->root, kLowest, kHighest, 0, &copy.damaged, &copy.faults, emit);
    copy.leafDepth = before.leafDepth();
    return walked && hand.flush();
}

// The table's records copied by SQLite from the damaged file, kept only where they are exactly the rows the
// salvage read: as many, up to the same last key.
bool Salvager::copyRecords(TableCopy& copy, qint64 rows, qint64 last, bool* copied) {
    *copied = false;
    if (!exec("SAVEPOINT records", QStringLiteral("Salvaging")))
        return false;
    const QByteArray table = quoted(copy.name);
    // A table whose key is an index of its own (a join table's pair) would have SQLite copy the damaged
    // file's index as it lies, never checked against the rows: a condition makes it insert each row
    // through the new index instead.
    int rc = SQLITE_OK;
    Statement indexed =
        prepare(m_db, "SELECT count(*) FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ?", &rc);
    const bool ownIndex = indexed &&
                          sqlite3_bind_text(indexed.get(), 1, copy.name.constData(), int(copy.name.size()),
                                            SQLITE_STATIC) == SQLITE_OK &&
                          sqlite3_step(indexed.get()) == SQLITE_ROW &&
                          sqlite3_column_int(indexed.get(), 0) > 0;
    indexed.reset();
    if (const auto& hook = salvageCopyHook())
        hook(m_db, copy.name);
    rc = sqlite3_exec(
        m_db, "INSERT INTO main." + table + " SELECT * FROM old." + table + (ownIndex ? " WHERE 1" : ""),
        nullptr, nullptr, nullptr);
    // A write that failed (the disk full) ends the salvage with its own error; a record SQLite could not
    // read or take leaves the rows to be written one by one.
    const int primary = rc & 0xff;
    if (rc != SQLITE_OK &&
        (sqlite3_get_autocommit(m_db) || primary == SQLITE_FULL || primary == SQLITE_NOMEM ||
         (primary == SQLITE_IOERR && rc != SQLITE_IOERR_READ && rc != SQLITE_IOERR_SHORT_READ))) {
        m_error = salvageError(m_db, rc, QStringLiteral("Salvaging %1").arg(QString::fromUtf8(copy.name)));
        return false;
    }
    if (rc == SQLITE_OK && sqlite3_changes64(m_db) == rows) {
        Statement top = prepare(m_db, "SELECT ifnull(max(rowid), 0) FROM main." + table, &rc);
        *copied = top && sqlite3_step(top.get()) == SQLITE_ROW && sqlite3_column_int64(top.get(), 0) == last;
    }
    return exec(*copied ? "RELEASE records" : "ROLLBACK TO records; RELEASE records",
                QStringLiteral("Salvaging %1").arg(QString::fromUtf8(copy.name)));
}

// Every table's tree walked from its root, each sound leaf's rows handed to the writing thread as they are
// read; then every index's pages claimed (read while the last rows are written), and the leaves no sound
// path reached given to the damaged tables. This thread alone reads the file.
bool Salvager::readSoundRows(RowChannel& channel) {
    // The indexes on a reader of their own, beside the tables: no page of theirs is a table's.
    Reader indexReader(m_file);
    std::vector<IndexTally> entries(m_digests.size());
    std::jthread indexes([&] { readIndexes(indexReader, &entries); });
    RowHand hand(channel, m_file);
    // A leaf's rows are of one table: its copy and digests looked up once.
    const OldTable* table = nullptr;
    TableCopy* copyOf = nullptr;
    const std::vector<IndexDigest*>* digests = nullptr;
    auto emit = [&](const OldTable& t, qint64 rowid, const Value* values) {
        if (&t != table) {
            table = &t;
            copyOf = m_copyOf.value(&t);
            digests = digestsOf(&t);
        }
        return hand.add(*copyOf, rowid, values, digests);
    };
    for (TableCopy& copy : m_copies) {
        // A table found by its rows may have had any key, in a file cut short past the end.
        if (copy.old->root == 0)
            (m_file.cutShort() ? copy.missing : copy.damaged).push_back({0, kLowest, kHighest, 0, true});
        bool whole = false;
        if (!readWholeTable(copy, hand, &whole))
            return false;
        if (whole)
            continue;
        m_reader.noteMissing(&copy.missing);
        const bool walked = m_reader.walkTable(*copy.old, copy.old->root, kLowest, kHighest, 0, &copy.damaged,
                                               &copy.faults, emit);
        copy.leafDepth = m_reader.leafDepth();
        m_reader.noteMissing(nullptr);
        if (!walked)
            return false;
    }
    if (!hand.flush())
        return false;
    indexes.join();
    // A page both readers claimed can only be a row's overflow page that an index reached too (an index
    // page's first four bytes, 0x02 or 0x0a first, are a link a chain follows only past 33,554,432 pages).
    // Neither claim is trusted: the row is cut before the page, and as which index reached it is not
    // known, no index counts as whole.
    if (m_reader.takeClaims(indexReader))
        for (IndexTally& e : entries)
            e.whole = false;
    if (!settleWholeTables(hand, 0))
        return false;
    // A leaf no tree reaches stands for a lost one only where a page that failed may have pointed to it.
    std::vector<const OldTable*> damaged;
    for (TableCopy& copy : m_copies)
        if (copy.faults && settleStanding(&copy))
            damaged.push_back(copy.old);
    if (!m_file.freelistWhole())
        vouchOrphanLeaves(&damaged);
    auto emitStanding = [&](const OldTable& t, qint64 rowid, const Value* values) {
        return !standsFor(*m_copyOf.value(&t), rowid) || emit(t, rowid, values);
    };
    if (!m_reader.orphanLeaves(damaged, emitStanding) || !hand.flush())
        return false;
    RowBatch end;
    end.kind = RowBatch::End;
    end.entries = std::move(entries);
    return channel.push(std::move(end));
}

// Every index's pages claimed, and each index's entries summed where its table's rows are digested.
void Salvager::readIndexes(Reader& reader, std::vector<IndexTally>* entries) const {
    for (const OldIndex& index : m_indexes) {
        const auto d = m_digestOfIndex.constFind(&index);
        if (d != m_digestOfIndex.cend())
            reader.digestIndex(index.root, 0, m_digests[*d], &(*entries)[*d]);
        else
            reader.walkIndex(index.root, 0, nullptr, nullptr, nullptr);
    }
}

// The rows handed over written in their order; a table read whole copied by SQLite and the reader told
// whether the copy holds.
bool Salvager::writeHandedRows(RowChannel& channel) {
    RowBatch batch;
    while (channel.pop(&batch)) {
        if (batch.kind == RowBatch::End) {
            for (size_t i = 0; i < m_digests.size(); ++i)
                m_digests[i].settle(batch.entries[i]);
            return true;
        }
        TableCopy& copy = *batch.copy;
        switch (batch.kind) {
        case RowBatch::Rows: {
            const std::vector<IndexDigest*>* digests = batch.digests;
            const size_t columns = copy.params.size();
            const size_t hashes = batch.hashes.empty() || !digests ? 0 : digests->size();
            for (size_t r = 0; r < batch.rowids.size(); ++r) {
                const qint64 before = copy.kept.count();
                if (!writeBound(copy, batch.rowids[r], batch.values.data() + r * columns))
                    return false;
                if (copy.kept.count() == before)
                    continue;
                for (size_t k = 0; k < hashes; ++k)
                    (*digests)[k]->add(batch.rowids[r], batch.hashes[r * hashes + k]);
            }
            break;
        }
        case RowBatch::TableRead: {
            bool copied = false;
            if (!copyRecords(copy, batch.rows, batch.last, &copied))
                return false;
            for (size_t k = 0; k < batch.runSums.size(); ++k)
                (*batch.digests)[k]->addRuns(batch.runSums[k]);
            if (copied) {
                copy.kept = std::move(batch.keys);
                m_report->rowsCopied += batch.rows;
            }
            channel.answer(&copy, copied);
            break;
        }
        case RowBatch::End:
            break;
        }
    }
    return false;
}

// The file read on one thread and the rows written on this one, each waiting for the other only where the
// queue between them is empty or full.
bool Salvager::copySoundRows() {
    prepareDigests();
    RowChannel channel;
    bool read = false, written = false;
    std::exception_ptr readerFault;
    {
        // Either side that ends early, by failing or by an exception, stops the channel, or the other
        // waits on it for ever.
        const std::jthread reader([&] {
            const auto stop = qScopeGuard([&] {
                if (!read)
                    channel.stop();
            });
            try {
                read = readSoundRows(channel);
            } catch (...) {
                readerFault = std::current_exception();
            }
        });
        // Declared after the reader, so that it stops the channel before the reader is joined.
        const auto stop = qScopeGuard([&] {
            if (!written)
                channel.stop();
        });
        written = writeHandedRows(channel);
    }
    if (readerFault)
        std::rethrow_exception(readerFault);
    if (!written || !read) {
        if (!m_error.isSet())
            m_error = salvageError(m_db, SQLITE_ERROR, QStringLiteral("Salvaging"));
        return false;
    }
    for (TableCopy& copy : m_copies)
        copy.kept.settle();
    return true;
}

// Where the freelist cannot be read, a leaf no tree reaches may be a free page still holding deleted rows:
// the leaves of a table an index vouches for are read as damaged pages, each row kept only where an index
// names it. A table the store gives no index takes none of them: nothing tells a deleted row (a user, a
// role that opened a door) from a live one, and their rows are counted lost. Taken whole are the store's
// own description and key counters (the one row of the first is the company's, the second is never left
// below the keys kept), and a table whose indexes went with the list of tables, as nothing else is left.
void Salvager::vouchOrphanLeaves(std::vector<const OldTable*>* damaged) {
    const auto indexed = [&](const OldTable* t) {
        return std::any_of(m_indexes.begin(), m_indexes.end(),
                           [&](const OldIndex& i) { return i.table == t->name; });
    };
    std::vector<std::pair<quint32, const OldTable*>> leaves;
    m_reader.orphanLeafPages(*damaged, &leaves);
    for (const auto& [page, table] : leaves)
        if (indexed(table))
            m_copyOf.value(table)->orphans.push_back({page, kLowest, kHighest});
    damaged->erase(std::remove_if(damaged->begin(), damaged->end(),
                                  [&](const OldTable* t) {
                                      return indexed(t) ||
                                             (t->name != "Z_METADATA" && t->name != "Z_PRIMARYKEY" &&
                                              !m_indexSql.contains(" ON " + t->name + " ("));
                                  }),
                   damaged->end());
}

// The ranges of the table's pages that failed where an interior page may have been, or a pointer led
// astray: every leaf of a tree is as deep as the others, so a page that failed as deep as a sound leaf was
// a leaf, and no other page holds its rows. False where there is none: a leaf no tree reaches is then a
// free page.
bool Salvager::settleStanding(TableCopy* copy) {
    const auto stands = [&](const DamagedPage& d) {
        return d.astray || copy->leafDepth < 0 || d.depth < copy->leafDepth;
    };
    copy->standing.clear();
    for (const std::vector<DamagedPage>* pages : {&copy->damaged, &copy->missing})
        std::copy_if(pages->begin(), pages->end(), std::back_inserter(copy->standing), stands);
    std::sort(copy->standing.begin(), copy->standing.end(),
              [](const DamagedPage& a, const DamagedPage& b) { return a.lo < b.lo; });
    return !copy->standing.empty();
}

// Whether a row of a leaf no tree reaches lies where a page that failed may have pointed. The ranges are
// apart: a key lies in the last that starts below it, or in none.
bool Salvager::standsFor(const TableCopy& copy, qint64 rowid) {
    const auto after = std::lower_bound(copy.standing.begin(), copy.standing.end(), rowid,
                                        [](const DamagedPage& r, qint64 k) { return r.lo < k; });
    return after != copy.standing.begin() && rowid <= std::prev(after)->hi;
}

// A digest for each index of a table copied whose columns its rows hold.
void Salvager::prepareDigests() {
    for (const OldIndex& index : m_indexes) {
        const auto t = std::find_if(m_tables.begin(), m_tables.end(),
                                    [&](const OldTable& o) { return o.name == index.table; });
        if (t == m_tables.end() || !m_copyOf.contains(&*t) || index.partial ||
            std::any_of(index.columns.begin(), index.columns.end(),
                        [&](int c) { return c < 0 || size_t(c) >= t->columns.size() || c == t->rowidAlias; }))
            continue;
        IndexDigest& d = m_digests.emplace_back();
        d.index = &index;
        d.seed = mixed(quint64(m_digests.size()));
        m_digestsOf[&*t].push_back(&d);
        m_digestOfIndex.insert(&index, m_digests.size() - 1);
    }
}

const std::vector<IndexDigest*>* Salvager::digestsOf(const OldTable* t) const {
    const auto it = m_digestsOf.constFind(t);
    return it == m_digestsOf.cend() ? nullptr : &*it;
}

// A row of the new file taken out again, to be vouched for or lost.
bool Salvager::takeBack(TableCopy& copy, qint64 rowid) {
    int rc = SQLITE_OK;
    Statement s = prepare(m_db, "DELETE FROM main." + quoted(copy.name) + " WHERE rowid = ?", &rc);
    if (s) {
        sqlite3_bind_int64(s.get(), 1, rowid);
        rc = sqlite3_step(s.get());
    }
    if (rc != SQLITE_DONE) {
        m_error = salvageError(m_db, rc, QStringLiteral("Salvaging %1").arg(QString::fromUtf8(copy.name)));
        return false;
    }
    if (sqlite3_changes(m_db) > 0) {
        copy.kept.erase(rowid);
        --m_report->rowsCopied;
    }
    return true;
}

// The rows of sound leaves whose overflow chain no check vouches for whole go to their tables' doubted
// rows: those whose chain broke, cut where it did; those whose chain another cell claims too, taken back
// and cut where the claims meet.
bool Salvager::takeBackDoubtedRows() {
    auto& cuts = m_reader.cutRows();
    std::vector<bool> dropped(cuts.size(), false);
    for (quint32 owner : m_reader.disowned()) {
        const Reader::ChainOwner& o = m_reader.owner(owner);
        TableCopy* copy = m_copyOf.value(o.table);
        if (!copy)
            continue;
        DoubtedRow row;
        const bool cut = m_reader.recut(owner, &row);
        if (o.cut >= 0) {
            if (cut)
                cuts[size_t(o.cut)].second = std::move(row);
            else
                dropped[size_t(o.cut)] = true;
            continue;
        }
        copy->droppedKeys.push_back(o.rowid);
        std::vector<Value> now;
        quint32 leaf = 0;
        // Where the tree leads to another leaf, the row of the key the new file holds is not this one.
        if (!copy->kept.contains(o.rowid) ||
            (m_reader.rowByKey(*o.table, o.rowid, &now, &leaf) && leaf != o.leaf))
            continue;
        if (!takeBack(*copy, o.rowid))
            return false;
        copy->faults = true;
        if (cut)
            copy->doubted.push_back(std::move(row));
    }
    for (size_t i = 0; i < cuts.size(); ++i) {
        TableCopy* copy = m_copyOf.value(cuts[i].first);
        if (copy)
            copy->droppedKeys.push_back(cuts[i].second.rowid);
        if (!copy || dropped[i])
            continue;
        copy->faults = true;
        copy->doubted.push_back(std::move(cuts[i].second));
    }
    cuts.clear();
    return true;
}

// The keys of a table's rows in each run whose sums one of its whole indexes does not match.
std::vector<qint64> Salvager::suspectsOf(const TableCopy& copy) const {
    std::vector<qint64> suspects;
    const auto it = m_digestsOf.constFind(copy.old);
    if (it == m_digestsOf.cend())
        return suspects;
    const std::vector<IndexDigest*>& digests = *it;
    size_t runs = 0;
    for (const IndexDigest* d : digests)
        runs = std::max(runs, d->whole ? d->sums.size() : 0);
    for (size_t r = 0; r < runs; ++r) {
        if (std::none_of(digests.begin(), digests.end(),
                         [&](const IndexDigest* d) { return d->whole && r < d->sums.size() && d->sums[r]; }))
            continue;
        const qint64 lo = qint64(r) << kRunShift;
        copy.kept.keysIn(lo, r + 1 == kMostRuns ? kHighest : lo + (qint64(1) << kRunShift) - 1, &suspects);
    }
    return suspects;
}

// Each index of the table read once for what the checks after ask of it: its entries for the cells of
// the damaged pages, the doubted rows and the suspects, how many entries it holds and the keys it names
// that the new file lacks.
void Salvager::readIndexEntries(TableCopy& copy, const std::vector<qint64>& suspects, DamagedRows* out) {
    const OldTable& t = *copy.old;
    out->copy = &copy;
    out->values = t.values;
    for (const DamagedPage& d : copy.damaged)
        m_reader.candidatesOf(t, d, &copy.candidates, &copy.dropped);
    const size_t ofPages = copy.candidates.size();
    for (const DamagedPage& d : copy.orphans)
        m_reader.candidatesOf(t, d, &copy.candidates, &copy.dropped);
    // A free page's old copy of a row is not the row: an orphan's cell only where it may stand for a lost
    // one.
    copy.candidates.erase(std::remove_if(copy.candidates.begin() + std::ptrdiff_t(ofPages),
                                         copy.candidates.end(),
                                         [&](const Candidate& c) { return !standsFor(copy, c.rowid); }),
                          copy.candidates.end());
    QSet<qint64> keys(suspects.begin(), suspects.end());
    for (const Candidate& c : copy.candidates)
        keys.insert(c.rowid);
    for (const DoubtedRow& r : copy.doubted)
        keys.insert(r.rowid);
    for (const OldIndex& index : m_indexes)
        if (index.table == t.name)
            out->indexes.emplace_back().index = &index;
    // A few threads read the indexes, each with a reader of its own whose payloads the entries point into.
    std::atomic<size_t> next{0};
    std::mutex held;
    const auto read = [&] {
        Reader reader(m_file);
        for (size_t i = next++; i < out->indexes.size(); i = next++) {
            IndexEntries& e = out->indexes[i];
            e.kept = &copy.kept;
            e.counter = t.counter;
            std::vector<bool> seen(size_t(m_file.pageCount()) + 1, false);
            reader.walkIndex(e.index->root, 0, &e, &keys, &seen);
        }
        const std::lock_guard lock(held);
        reader.handOverPayloads(&out->bytes);
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t k = 1; k < std::min(out->indexes.size(), kIndexReadingThreads); ++k)
            helpers.emplace_back(read);
        read();
    }
    // Where an index names every row, the loss is counted from it alone: only its absent keys are held.
    // Otherwise (a file cut short, or the damage took a page of each index) each index may name rows the
    // others lost.
    if (const IndexEntries* whole = copy.missing.empty() ? wholeIndex(out->indexes) : nullptr)
        for (IndexEntries& e : out->indexes)
            if (&e != whole)
                std::vector<qint64>().swap(e.absent);
}

// The suspects held against the table's indexes entry by entry: a row a whole index lacks, or whose values
// an entry differs from, is taken back, to be vouched for as a damaged page's row; the indexes that name it
// then count it absent.
bool Salvager::doubtDisagreeingRows(TableCopy& copy, const std::vector<qint64>& suspects, DamagedRows* d) {
    if (suspects.empty())
        return true;
    const OldTable& t = *copy.old;
    const std::vector<IndexDigest*>& digests = *m_digestsOf.constFind(&t);
    std::vector<const IndexEntries*> entries;
    for (const IndexDigest* digest : digests)
        entries.push_back(&*std::find_if(d->indexes.begin(), d->indexes.end(),
                                         [&](const IndexEntries& e) { return e.index == digest->index; }));
    std::vector<qint64> takenBack;
    for (qint64 key : suspects) {
        DoubtedRow row;
        row.rowid = key;
        if (!m_reader.rowByKey(t, key, &row.values))
            continue; // a row of a leaf the tree no longer reaches: nothing to hold it against
        bool agrees = true;
        for (size_t i = 0; agrees && i < digests.size(); ++i) {
            const auto e = entries[i]->ofCandidates.constFind(key);
            if (e == entries[i]->ofCandidates.cend()) {
                agrees = !digests[i]->whole;
                continue;
            }
            const std::vector<int>& columns = digests[i]->index->columns;
            for (size_t k = 0; agrees && k < columns.size(); ++k)
                agrees = sameValue(row.values[size_t(columns[k])], (*e)[k]);
        }
        if (agrees)
            continue;
        holdBytes(&row.values, &row.bytes);
        if (!takeBack(copy, key))
            return false;
        copy.faults = true;
        copy.doubted.push_back(std::move(row));
        takenBack.push_back(key);
    }
    for (IndexEntries& e : d->indexes)
        for (qint64 key : takenBack) {
            const auto it = e.ofCandidates.constFind(key);
            if (it == e.ofCandidates.cend() || key > e.counter)
                continue;
            e.absent.push_back(key);
            if (e.index->numbers && !it->empty() && it->front().kind == Value::Integer)
                e.firstValues.push_back({key, it->front().integer});
        }
    return true;
}

// The row's values in the columns of the indexes that name it (`named`: at least one does), settled by
// them: a value the row lacks given by the first, a value that an index contradicts taken from the indexes
// where two or more agree on it and none says otherwise, as the damage wrote it once and they hold it twice.
// False where one index alone contradicts the row, or two contradict each other.
bool settledByIndexes(qint64 rowid, const std::vector<IndexEntries>& indexes, std::vector<Value>* values,
                      std::vector<int>* unknown, bool* named) {
    struct Said {
        int column = -1;
        const Value* value = nullptr;
        int agreeing = 0;
        bool disputed = false;
    };
    std::vector<Said> said;
    for (const IndexEntries& e : indexes) {
        const auto it = e.ofCandidates.constFind(rowid);
        if (it == e.ofCandidates.cend())
            continue;
        *named = true;
        for (size_t i = 0; i < e.index->columns.size() && i < it->size(); ++i) {
            const int column = e.index->columns[i];
            if (column < 0 || size_t(column) >= values->size())
                continue;
            const auto s =
                std::find_if(said.begin(), said.end(), [&](const Said& x) { return x.column == column; });
            if (s == said.end())
                said.push_back({column, &(*it)[i], 1, false});
            else if (sameValue(*s->value, (*it)[i]))
                ++s->agreeing;
            else
                s->disputed = true;
        }
    }
    for (const Said& s : said) {
        Value& v = (*values)[size_t(s.column)];
        const auto gap = std::find(unknown->begin(), unknown->end(), s.column);
        if (s.disputed)
            return false;
        if (gap != unknown->end())
            unknown->erase(gap);
        else if (!sameValue(v, *s.value) && s.agreeing < 2)
            return false;
        v = *s.value;
    }
    return true;
}

// The doubted rows of a table that its indexes vouch for as they vouch for a damaged page's, a cut row's
// values past its cut given by an index that holds them.
void Salvager::vouchDoubtedRows(TableCopy& copy, DamagedRows* out) {
    for (DoubtedRow& r : copy.doubted) {
        std::vector<Value> values = r.values;
        std::vector<int> unknown = r.unknown;
        bool named = false;
        const bool same = !copy.kept.contains(r.rowid) &&
                          settledByIndexes(r.rowid, out->indexes, &values, &unknown, &named);
        // A value an index gave is held to the rules as the row's own are.
        if (!named || !same || !unknown.empty() || !m_reader.checkedValues(*copy.old, &values)) {
            ++copy.dropped;
            continue;
        }
        if (r.cut)
            out->cut.insert(r.rowid);
        out->keep(r.rowid, std::move(values));
    }
}

// The cells of a damaged table's damaged pages that read whole and that its indexes vouch for: each
// index that names the key holds the row's values, or two that agree hold a value the cell lost, and at
// least one names it; and every value is one its attribute can hold.
void Salvager::vouchDamagedRows(TableCopy& copy, DamagedRows* out) {
    const OldTable& t = *copy.old;
    std::vector<Value> values;
    std::vector<int> unknown;
    for (const Candidate& c : copy.candidates) {
        if (copy.kept.contains(c.rowid) || !m_reader.candidateValues(t, c, &values)) {
            ++copy.dropped;
            continue;
        }
        bool named = false;
        if (!settledByIndexes(c.rowid, out->indexes, &values, &unknown, &named) || !named ||
            !m_reader.checkedValues(t, &values)) {
            ++copy.dropped;
            continue;
        }
        out->keep(c.rowid, values);
    }
    vouchDoubtedRows(copy, out);
    std::stable_sort(out->rows.begin(), out->rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    dropDifferingCopies(copy, out);
}

// A key two pages give with values that differ (an old copy on a free page beside the row, where neither
// page's place in the tree is known): which is the row nothing tells, and neither is kept. Copies alike
// are one row.
void Salvager::dropDifferingCopies(TableCopy& copy, DamagedRows* out) {
    auto& rows = out->rows;
    const auto same = [](const std::vector<Value>& a, const std::vector<Value>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameValue);
    };
    size_t kept = 0;
    for (size_t at = 0; at < rows.size();) {
        size_t end = at + 1;
        bool alike = true;
        for (; end < rows.size() && rows[end].first == rows[at].first; ++end)
            alike = alike && same(rows[end].second, rows[at].second);
        copy.dropped += qint64(end - at) - (alike ? 1 : 0);
        if (alike && kept != at)
            rows[kept] = std::move(rows[at]);
        kept += alike ? 1 : 0;
        at = end;
    }
    rows.resize(kept);
}

// Each damaged row's links name a row the new file holds, or one of the damaged rows that stay: a row
// that names none gives way, and the rows that named it then too.
void Salvager::keepLinkedRows(std::vector<DamagedRows>& tables) {
    std::vector<std::vector<std::pair<int, const DamagedRows*>>> targets(tables.size());
    std::vector<std::vector<const TableCopy*>> held(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i].values)
            continue;
        for (const SalvageValues::Link& link : tables[i].values->links()) {
            const auto copy = std::find_if(m_copies.begin(), m_copies.end(),
                                           [&](const TableCopy& c) { return c.name == link.table; });
            const auto damaged = std::find_if(tables.begin(), tables.end(), [&](const DamagedRows& d) {
                return d.copy->name == link.table;
            });
            targets[i].push_back({link.column, damaged == tables.end() ? nullptr : &*damaged});
            held[i].push_back(copy == m_copies.end() ? nullptr : &*copy);
        }
    }
    const auto holds = [](const TableCopy* copy, const DamagedRows* damaged, qint64 key) {
        if (copy && copy->kept.contains(key))
            return true;
        if (!damaged)
            return false;
        const auto it = std::lower_bound(damaged->rows.begin(), damaged->rows.end(), key,
                                         [](const auto& row, qint64 k) { return row.first < k; });
        return it != damaged->rows.end() && it->first == key;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < tables.size(); ++i) {
            auto& rows = tables[i].rows;
            const auto gone = std::remove_if(rows.begin(), rows.end(), [&](const auto& row) {
                for (size_t l = 0; l < targets[i].size(); ++l) {
                    const Value& v = row.second[size_t(targets[i][l].first)];
                    if (v.kind == Value::Integer && v.integer > 0 &&
                        !holds(held[i][l], targets[i][l].second, v.integer))
                        return true;
                }
                return false;
            });
            if (gone != rows.end()) {
                tables[i].copy->dropped += rows.end() - gone;
                rows.erase(gone, rows.end());
                changed = true;
            }
        }
    }
}

// The rows of the damaged tables' damaged pages that pass every check, written; what each table lost and
// what it kept of its damaged pages to the report.
bool Salvager::copyDamagedRows() {
    if (!takeBackDoubtedRows())
        return false;
    std::vector<DamagedRows> tables;
    for (TableCopy& copy : m_copies) {
        const std::vector<qint64> suspects = suspectsOf(copy);
        if (!copy.faults && suspects.empty())
            continue;
        DamagedRows d;
        readIndexEntries(copy, suspects, &d);
        if (!doubtDisagreeingRows(copy, suspects, &d))
            return false;
        if (!copy.faults)
            continue; // every suspect agreed with its indexes
        vouchDamagedRows(copy, &d);
        tables.push_back(std::move(d));
    }
    keepLinkedRows(tables);
    for (DamagedRows& d : tables) {
        TableCopy& copy = *d.copy;
        SalvageKept kept{copy.entity, {}, {}, {}};
        const auto number = std::find(copy.old->columns.begin(), copy.old->columns.end(), "ZTRANSNUM");
        const bool numbered = copy.name == "ZMASTERS" && number != copy.old->columns.end();
        for (const auto& [rowid, values] : d.rows) {
            const qint64 before = copy.kept.count();
            if (!write(copy, rowid, values.data()))
                return false;
            if (copy.kept.count() == before)
                continue;
            copy.kept.settle(); // for the next row's look-up
            kept.keys << rowid;
            if (d.cut.contains(rowid))
                kept.cut << rowid;
            if (!numbered)
                continue;
            const Value& n = values[size_t(number - copy.old->columns.begin())];
            if (n.kind == Value::Integer && n.integer > 0)
                kept.transactionNumbers << n.integer;
        }
        std::sort(kept.transactionNumbers.begin(), kept.transactionNumbers.end());
        if (!kept.keys.isEmpty())
            m_report->kept.push_back(kept);
        countLoss(copy, d.indexes);
    }
    return true;
}

// The index that names every row the table had: read whole, of every row; of those, the fullest. None where
// the damage took a page of each.
const IndexEntries* Salvager::wholeIndex(const std::vector<IndexEntries>& indexes) {
    const IndexEntries* best = nullptr;
    for (const IndexEntries& e : indexes)
        if (e.whole && !e.index->partial && (!best || e.entries > best->entries))
            best = &e;
    return best;
}

// What a damaged table lost: the keys its whole index names that were not salvaged; where no index is whole,
// those any index names and those of the rows of sound leaves the reader could not keep, the most there can
// be then bounded by the keys of the pages that failed (boundMissingRows). With the numbers of lost
// transactions where the index of their numbers holds them.
void Salvager::countLoss(const TableCopy& copy, const std::vector<IndexEntries>& indexes) {
    if (copy.name == "Z_PRIMARYKEY" || copy.name == "Z_METADATA")
        return; // the counters are made whole again from the tables' keys; without its one row, no copy
    SalvageLoss loss;
    loss.entity = copy.entity;
    const auto lost = [&](qint64 rowid) {
        return rowid >= 1 && rowid <= copy.old->counter && !copy.kept.contains(rowid);
    };
    const IndexEntries* whole = copy.missing.empty() ? wholeIndex(indexes) : nullptr;
    // A table of links between rows found by its rows has no key counter to bound its loss by: only what
    // its indexes count is said.
    const bool bounded = !whole && (copy.old->root != 0 || copy.old->values || !copy.missing.empty());
    std::vector<qint64> rowids;
    if (!whole) {
        rowids = copy.droppedKeys;
        for (const DoubtedRow& r : copy.doubted)
            rowids.push_back(r.rowid);
    }
    for (const IndexEntries& e : indexes)
        if (!whole || &e == whole)
            rowids.insert(rowids.end(), e.absent.begin(), e.absent.end());
    rowids.erase(std::remove_if(rowids.begin(), rowids.end(), [&](qint64 k) { return !lost(k); }),
                 rowids.end());
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    loss.rows = qint64(rowids.size());
    if (bounded)
        m_absentOf[&copy] = std::move(rowids);
    const OldTable& t = *copy.old;
    for (const IndexEntries& e : indexes) {
        const int first = e.index->columns.front();
        if (copy.name != "ZMASTERS" || first < 0 || t.columns[size_t(first)] != "ZTRANSNUM")
            continue;
        QSet<qint64> seen;
        for (const auto& [rowid, number] : e.firstValues)
            if (lost(rowid) && !seen.contains(rowid)) {
                seen.insert(rowid);
                if (number > 0) // a transaction without a number is counted, not named
                    loss.transactionNumbers << number;
                else
                    ++loss.withoutNumber;
            }
        std::sort(loss.transactionNumbers.begin(), loss.transactionNumbers.end());
        break;
    }
    if (loss.rows != 0 || bounded)
        m_report->losses.push_back(loss);
}

// The table's key counter: where the counters' table was found only by its rows, as the new file holds it
// before the counters are made whole again; the highest key kept where that is higher.
qint64 Salvager::counterOf(const TableCopy& copy) {
    const EntityDesc* e = m_model.entity(copy.entity);
    if (copy.old->counter < kHighest || !e)
        return copy.old->counter;
    int rc = SQLITE_OK;
    Statement s = prepare(m_db,
                          "SELECT max(p.Z_MAX, ifnull((SELECT max(rowid) FROM main." + quoted(copy.name) +
                              "), 0)) FROM main.Z_PRIMARYKEY p WHERE p.Z_ENT = ?",
                          &rc);
    if (!s || sqlite3_bind_int(s.get(), 1, e->number) != SQLITE_OK || sqlite3_step(s.get()) != SQLITE_ROW ||
        sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER)
        return kHighest;
    return sqlite3_column_int64(s.get(), 0);
}

// What the pages of a table that no whole index counts held (past the end of a file cut short, or damaged
// with a page of each index): the keys its indexes name and the rows kept link to are lost; at most, every
// key of the ranges its interior pages give those pages, up to the key counter, that no row kept holds. No
// bound where neither a divider nor the counter closes a range.
void Salvager::boundMissingRows() {
    for (const TableCopy& copy : m_copies) {
        if (!m_absentOf.contains(&copy) || copy.name == "Z_PRIMARYKEY")
            continue;
        const qint64 counter = counterOf(copy);
        const auto lost = [&](qint64 key) { return key >= 1 && key <= counter && !copy.kept.contains(key); };
        std::vector<qint64> keys = m_absentOf.value(&copy);
        for (const TableCopy& other : m_copies) {
            if (!other.old->values)
                continue;
            for (const SalvageValues::Link& link : other.old->values->links()) {
                if (link.table != copy.name || link.column < 0 ||
                    size_t(link.column) >= other.old->columns.size())
                    continue;
                const QByteArray column = quoted(other.old->columns[size_t(link.column)]);
                int rc = SQLITE_OK;
                Statement s = prepare(m_db,
                                      "SELECT DISTINCT " + column + " FROM main." + quoted(other.name) +
                                          " WHERE " + column + " > 0",
                                      &rc);
                while (s && sqlite3_step(s.get()) == SQLITE_ROW)
                    if (const qint64 key = sqlite3_column_int64(s.get(), 0); lost(key))
                        keys.push_back(key);
            }
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::vector<DamagedPage> ranges = copy.missing;
        ranges.insert(ranges.end(), copy.damaged.begin(), copy.damaged.end());
        qint64 most = 0;
        bool bounded = true;
        for (const DamagedPage& r : ranges) {
            const qint64 from = std::max<qint64>(r.lo, 0) + 1, to = std::min(r.hi, counter);
            bounded = bounded && to < kHighest;
            if (bounded && to >= from)
                most += to - from + 1 - copy.kept.countIn(from, to);
        }
        // The ranges are apart: a key lies in the last that starts below it, or in none.
        std::sort(ranges.begin(), ranges.end(),
                  [](const DamagedPage& a, const DamagedPage& b) { return a.lo < b.lo; });
        for (qint64 key : keys) {
            const auto after = std::lower_bound(ranges.begin(), ranges.end(), key,
                                                [](const DamagedPage& r, qint64 k) { return r.lo < k; });
            if (after == ranges.begin() || key > std::prev(after)->hi)
                ++most;
        }
        const auto loss = std::find_if(m_report->losses.begin(), m_report->losses.end(),
                                       [&](const SalvageLoss& l) { return l.entity == copy.entity; });
        if (loss == m_report->losses.end())
            continue;
        loss->rows = qint64(keys.size());
        loss->rowsAtMost = !bounded ? -1 : most > loss->rows ? most : 0;
        if (loss->rows == 0 && loss->rowsAtMost == 0)
            m_report->losses.erase(loss);
    }
}

// The counters, never below a key in use; the company's own description; the indexes made from the rows;
// and the whole file checked as SQLite checks it.
bool Salvager::finish() {
    if (!m_keyRows.isEmpty() && !exec(m_keyRows, QStringLiteral("Salvaging the key counters")))
        return false;
    for (const QString& name : m_model.configuration(m_configuration)) {
        const EntityDesc* e = m_model.entity(name);
        if (!e || std::none_of(m_copies.begin(), m_copies.end(),
                               [&](const TableCopy& c) { return c.name == e->table; }))
            continue;
        if (!exec("UPDATE Z_PRIMARYKEY SET Z_MAX = max(ifnull(Z_MAX, 0), (SELECT ifnull(max(Z_PK), 0) FROM " +
                      quoted(e->table) + ")) WHERE Z_ENT = " + QByteArray::number(e->number),
                  QStringLiteral("Salvaging the key counters")))
            return false;
    }
    if (!mendCounters())
        return false;
    int rc = SQLITE_OK;
    Statement meta = prepare(m_db, "SELECT count(*) FROM main.Z_METADATA WHERE Z_VERSION = 1", &rc);
    if (!meta || sqlite3_step(meta.get()) != SQLITE_ROW || sqlite3_column_int(meta.get(), 0) != 1) {
        m_error = damagedError(QStringLiteral("The company file's own description could not be read."));
        return false;
    }
    meta.reset();
    if (!exec(m_indexSql, QStringLiteral("Indexing the salvaged file")) ||
        !exec("COMMIT", QStringLiteral("Salvaging")))
        return false;
    if (m_attached)
        sqlite3_exec(m_db, "DETACH old", nullptr, nullptr, nullptr);
    const QString path = QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
    // Committed, the file is written whole: it goes to the disk while the check reads it.
    const std::jthread synced([path] { syncFile(path); });
    // The store's own whole-file check: the new file is sound by the same rule the open holds a file to.
    Error found;
    if (!Store::checkWholeFile(
            path, [] { return false; }, &found)) {
        m_error =
            damagedError(QStringLiteral("The salvaged file is not sound: %1 %2")
                             .arg(found.description(),
                                  found.userInfo.value(QStringLiteral("NSDebugDescription")).toString()));
        return false;
    }
    return true;
}

bool Salvager::run() {
    std::vector<SchemaRow> schema;
    if (!readSchema(&schema))
        return false;
    // The damaged file's tables described in a scratch database while the new file's are made.
    bool made = false;
    {
        const std::jthread described([&] { describe(schema); });
        made = makeTables();
    }
    if (!made)
        return false;
    if (m_schemaFaults)
        addTablesFoundByContent();
    readCounters();
    if (!exec("BEGIN", QStringLiteral("Salvaging")) || !prepareCopies() || !copySoundRows())
        return false;
    if (!copyDamagedRows())
        return false;
    boundMissingRows();
    m_report->pages = m_file.expectedPages();
    m_report->pagesMissing = m_file.expectedPages() - m_file.pageCount();
    for (TableCopy& copy : m_copies)
        copy.insert.reset();
    return finish();
}

// What the user calls the rows of an entity; the program's own settings and records, and a table the
// model does not know, in plain words: no name of the file's layout reaches the user.
QString kindOf(const QString& entity, qint64 rows) {
    static const QHash<QString, std::pair<QString, QString>> words{
        {QStringLiteral("masters"), {QStringLiteral("transaction"), QStringLiteral("transactions")}},
        {QStringLiteral("targs"), {QStringLiteral("transaction line"), QStringLiteral("transaction lines")}},
        {QStringLiteral("links"), {QStringLiteral("payment link"), QStringLiteral("payment links")}},
        {QStringLiteral("names"), {QStringLiteral("name"), QStringLiteral("names")}},
        {QStringLiteral("items"), {QStringLiteral("item"), QStringLiteral("items")}},
        {QStringLiteral("accounts"), {QStringLiteral("account"), QStringLiteral("accounts")}},
        {QStringLiteral("classes"), {QStringLiteral("class"), QStringLiteral("classes")}},
        {QStringLiteral("customerTypes"),
         {QStringLiteral("customer type"), QStringLiteral("customer types")}},
        {QStringLiteral("vendorTypes"), {QStringLiteral("vendor type"), QStringLiteral("vendor types")}},
        {QStringLiteral("jobTypes"), {QStringLiteral("job type"), QStringLiteral("job types")}},
        {QStringLiteral("paymentTerms"), {QStringLiteral("payment term"), QStringLiteral("payment terms")}},
        {QStringLiteral("shipTypes"),
         {QStringLiteral("shipping method"), QStringLiteral("shipping methods")}},
        {QStringLiteral("memos"), {QStringLiteral("customer message"), QStringLiteral("customer messages")}},
        {QStringLiteral("payMethods"), {QStringLiteral("payment method"), QStringLiteral("payment methods")}},
        {QStringLiteral("toDos"), {QStringLiteral("to do"), QStringLiteral("to dos")}},
        {QStringLiteral("vehicles"), {QStringLiteral("vehicle"), QStringLiteral("vehicles")}},
        {QStringLiteral("memTrans"),
         {QStringLiteral("memorized transaction"), QStringLiteral("memorized transactions")}},
        {QStringLiteral("memRpts"),
         {QStringLiteral("memorized report"), QStringLiteral("memorized reports")}},
        {QStringLiteral("memRptHdrs"),
         {QStringLiteral("memorized report heading"), QStringLiteral("memorized report headings")}},
        {QStringLiteral("payItems"), {QStringLiteral("payroll item"), QStringLiteral("payroll items")}},
        {QStringLiteral("salesTaxCodes"),
         {QStringLiteral("sales tax code"), QStringLiteral("sales tax codes")}},
        {QStringLiteral("employees"), {QStringLiteral("employee"), QStringLiteral("employees")}},
        {QStringLiteral("memTxnMasters"),
         {QStringLiteral("memorized transaction"), QStringLiteral("memorized transactions")}},
        {QStringLiteral("memTxnTargs"),
         {QStringLiteral("memorized transaction line"), QStringLiteral("memorized transaction lines")}},
        {QStringLiteral("auditMasters"),
         {QStringLiteral("audit trail entry"), QStringLiteral("audit trail entries")}},
        {QStringLiteral("auditTargets"),
         {QStringLiteral("audit trail line"), QStringLiteral("audit trail lines")}},
        {QStringLiteral("notePads"), {QStringLiteral("note"), QStringLiteral("notes")}},
        {QStringLiteral("formTemplate"), {QStringLiteral("form template"), QStringLiteral("form templates")}},
        {QStringLiteral("tfUser"), {QStringLiteral("user"), QStringLiteral("users")}},
        {QStringLiteral("tfUserRole"), {QStringLiteral("user role"), QStringLiteral("user roles")}},
        {QStringLiteral("search"), {QStringLiteral("saved search"), QStringLiteral("saved searches")}},
        {QStringLiteral("recentSearch"),
         {QStringLiteral("recent search"), QStringLiteral("recent searches")}},
        {QStringLiteral("activities"), {QStringLiteral("time activity"), QStringLiteral("time activities")}},
        {QStringLiteral("financialInstitutions"),
         {QStringLiteral("financial institution"), QStringLiteral("financial institutions")}},
        {QStringLiteral("fiAccountSettings"),
         {QStringLiteral("online banking setting"), QStringLiteral("online banking settings")}},
        {QStringLiteral("olbTransactions"),
         {QStringLiteral("downloaded transaction"), QStringLiteral("downloaded transactions")}},
        {QStringLiteral("olbStatements"),
         {QStringLiteral("downloaded statement"), QStringLiteral("downloaded statements")}},
        {QStringLiteral("reconReports"),
         {QStringLiteral("reconciliation report"), QStringLiteral("reconciliation reports")}},
        {QStringLiteral("budgets"), {QStringLiteral("budget"), QStringLiteral("budgets")}},
        {QStringLiteral("vehicleTrips"), {QStringLiteral("vehicle trip"), QStringLiteral("vehicle trips")}},
        {QStringLiteral("mileageRates"), {QStringLiteral("mileage rate"), QStringLiteral("mileage rates")}},
        {QStringLiteral("itemHistories"),
         {QStringLiteral("item history entry"), QStringLiteral("item history entries")}},
        {QStringLiteral("fileHistory"),
         {QStringLiteral("file history entry"), QStringLiteral("file history entries")}},
        {QStringLiteral("payeeAlias"), {QStringLiteral("payee alias"), QStringLiteral("payee aliases")}},
    };
    const auto it = words.find(entity);
    if (it != words.end())
        return rows == 1 ? it->first : it->second;
    return rows == 1 ? QStringLiteral("record of the program's own")
                     : QStringLiteral("records of the program's own");
}

// "4 transactions (numbers 9, 12-14)": how many rows of a kind, and the numbers of transactions; with
// `unnamed`, how many of them no page or index gives a number ("(numbers 9, 12; 2 of no known number)").
QString partOf(const QString& entity, qint64 rows, const QList<qint64>& numbers, qint64 unnamed = 0) {
    QString part = rows < 0 ? QStringLiteral("some %1").arg(kindOf(entity, 2))
                            : QStringLiteral("%1 %2").arg(rows).arg(kindOf(entity, rows));
    if (numbers.isEmpty())
        return part;
    std::vector<qint64> ascending(numbers.begin(), numbers.end());
    std::sort(ascending.begin(), ascending.end());
    return part + QStringLiteral(" (%1 %2%3)")
                      .arg(ascending.size() == 1 ? QStringLiteral("number") : QStringLiteral("numbers"),
                           StringExt::numberRunsText(ascending),
                           unnamed > 0 ? QStringLiteral("; %1 of no known number").arg(unnamed) : QString());
}

// The rows known lost, with the numbers of those that have one known.
QString knownLoss(const SalvageLoss& l, qint64 known) {
    return partOf(l.entity, known, l.transactionNumbers,
                  known - std::min<qint64>(known, l.transactionNumbers.size() + l.withoutNumber));
}

// A loss as the user reads it: the rows known lost, and where only a bound holds, at most how many more.
QString lossOf(const SalvageLoss& l) {
    if (l.rowsAtMost == 0 || l.rowsAtMost == l.rows)
        return l.rows < 0 ? partOf(l.entity, l.rows, l.transactionNumbers) : knownLoss(l, l.rows);
    const qint64 known = std::max<qint64>(l.rows, 0);
    if (l.rowsAtMost < 0)
        return known > 0 ? knownLoss(l, known) + QStringLiteral(" and an unknown number more")
                         : QStringLiteral("an unknown number of %1").arg(kindOf(l.entity, 2));
    if (known > 0)
        return knownLoss(l, known) + QStringLiteral(" and at most %1 more").arg(l.rowsAtMost - known);
    return QStringLiteral("at most %1 %2").arg(l.rowsAtMost).arg(kindOf(l.entity, l.rowsAtMost));
}

// The key counters the damage wrote below their tables' keys, and what they were set to.
QString countersSentence(const std::vector<SalvageCounter>& counters) {
    QString said;
    for (const SalvageCounter& c : counters)
        said +=
            QStringLiteral(" The file's count of %1 made was damaged: it said %2, where %3 were made; it is "
                           "set right.")
                .arg(kindOf(c.entity, 2))
                .arg(c.was)
                .arg(c.now);
    return said;
}

} // namespace

QString SalvageReport::lostText(int mostKinds) const {
    QStringList parts, unknown;
    qint64 others = 0;
    for (const SalvageLoss& l : losses)
        if (l.rows <= 0 && l.rowsAtMost < 0) {
            if (!unknown.contains(kindOf(l.entity, 2)))
                unknown << kindOf(l.entity, 2);
        } else if (l.rows != 0 || l.rowsAtMost != 0) {
            if (mostKinds <= 0)
                parts << lossOf(l);
            else if (parts.size() < mostKinds)
                parts << lossOf(SalvageLoss{l.entity, l.rows, {}, l.rowsAtMost});
            else
                ++others;
        }
    if (others > 0)
        parts << (others == 1 ? QStringLiteral("records of 1 other kind")
                              : QStringLiteral("records of %1 other kinds").arg(others));
    // Kinds of which nothing tells how many were lost, said once; all but a few, as one.
    if (unknown.size() > 6)
        parts << QStringLiteral("an unknown number of records of each kind");
    else if (!unknown.isEmpty())
        parts << QStringLiteral("an unknown number of %1").arg(unknown.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(", "));
}

QString SalvageReport::lostSentence(bool brief) const {
    constexpr int kKindsInBrief = 5;
    const QString lost = lostText(brief ? kKindsInBrief : 0);
    QString said;
    qint64 rowsLost = 0;
    for (const SalvageLoss& l : losses)
        rowsLost += std::max({l.rows, l.rowsAtMost, qint64(0)});
    // Much lost (a tenth of the file or of its rows, or rows beyond counting): a backup likely holds more.
    const bool much =
        (pagesMissing > 0 && qint64(pagesMissing) * 10 >= qint64(pages)) ||
        (rowsLost > 0 && rowsLost * 10 >= rowsCopied + rowsLost) ||
        std::any_of(losses.begin(), losses.end(), [](const SalvageLoss& l) { return l.rowsAtMost < 0; });
    if (much && !lost.isEmpty())
        said = QStringLiteral("Much of the company is lost: restore it from a backup if there is one. ");
    if (pagesMissing > 0)
        said += QStringLiteral("The file is cut short: %1 of its %2 pages are missing. ")
                    .arg(pagesMissing)
                    .arg(pages);
    if (lost.isEmpty())
        said += pagesMissing > 0 ? QStringLiteral("Every record could be read from what is left.")
                                 : QStringLiteral("Every record could be read from it.");
    else
        said += pagesMissing > 0 ? QStringLiteral("What the missing pages held is lost: %1.").arg(lost)
                                 : QStringLiteral("What the damaged pages held is lost: %1.").arg(lost);
    QStringList parts, cut;
    for (const SalvageKept& k : kept) {
        parts << partOf(k.entity, k.keys.size(), brief ? QList<qint64>() : k.transactionNumbers);
        if (!k.cut.isEmpty())
            cut << partOf(k.entity, k.cut.size(), {});
    }
    if (!parts.isEmpty())
        said += QStringLiteral(" Kept as they read from the damaged pages, worth a look: %1.")
                    .arg(parts.join(QStringLiteral(", ")));
    if (!cut.isEmpty())
        said += QStringLiteral(" Of these, cut short where the damage began: %1.")
                    .arg(cut.join(QStringLiteral(", ")));
    return said + countersSentence(counters);
}

QString SalvageReport::keptLog() const {
    QStringList parts;
    for (const SalvageKept& k : kept) {
        QStringList keys;
        for (qint64 key : k.keys)
            keys << QString::number(key);
        QStringList numbers, cut;
        for (qint64 n : k.transactionNumbers)
            numbers << QString::number(n);
        for (qint64 key : k.cut)
            cut << QString::number(key);
        parts << QStringLiteral("%1 (keys %2%3%4)")
                     .arg(k.entity, keys.join(QStringLiteral(", ")),
                          numbers.isEmpty()
                              ? QString()
                              : QStringLiteral("; numbers ") + numbers.join(QStringLiteral(", ")),
                          cut.isEmpty() ? QString()
                                        : QStringLiteral("; cut short ") + cut.join(QStringLiteral(", ")));
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral("Kept as they read from the damaged pages: %1.")
                                 .arg(parts.join(QStringLiteral("; ")));
}

QString damagedFileName(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? QStringLiteral("%1 (damaged)%2").arg(info.completeBaseName(), suffix)
                   : QStringLiteral("%1 (damaged %2)%3").arg(info.completeBaseName()).arg(n).arg(suffix);
        const QString candidate = info.dir().filePath(name);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString rowsCalled(const QString& entity, qint64 rows) {
    return kindOf(entity, rows);
}

QString salvageStagingName(const QString& target) {
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.salvage").arg(info.fileName()));
}

bool isSalvageStagingName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".salvage"));
}

std::function<void(sqlite3*, const QByteArray&)>& salvageCopyHook() {
    static std::function<void(sqlite3*, const QByteArray&)> hook;
    return hook;
}

QString salvageWriteFailure(const Error& error, const QString& damaged) {
    if (error.domain == kCocoaErrorDomain && error.code == codes::FileWrite)
        return QStringLiteral("the copy could not be written (%1)").arg(error.description());
    if (error.domain != kSQLiteErrorDomain)
        return QString();
    const int primary = error.code & 0xff;
    // A write refused for want of room may say so as an I/O error; the copy, beside the damaged file, needs
    // about its size.
    const QStorageInfo volume(QFileInfo(damaged).absolutePath());
    const bool roomless = volume.isValid() && volume.bytesAvailable() < QFileInfo(damaged).size();
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && roomless))
        return QStringLiteral("the disk is full");
    if (primary != SQLITE_IOERR && primary != SQLITE_READONLY && primary != SQLITE_CANTOPEN &&
        primary != SQLITE_PERM)
        return QString();
    const QString what = error.description().section(QStringLiteral(": "), -1);
    return QStringLiteral("the copy could not be written (%1)")
        .arg(what.isEmpty() ? QString::fromUtf8(sqlite3_errstr(error.code)) : what);
}

bool storeFileHoldsPages(const QString& damaged) {
    PageFile file;
    QString why;
    if (!file.load(damaged, storePageSize(), &why))
        return false;
    // The first page holds only the list of tables: a file of it alone gives no copy.
    QByteArray buffer;
    std::vector<quint32> chain;
    std::vector<Value> values;
    for (quint32 number = 2; number <= file.pageCount(); ++number) {
        TreePage p;
        CellPayload c;
        const uchar* bytes = nullptr;
        if (file.treePage(number, &p) && p.type == pagefile::TableLeaf && p.cells > 0 &&
            file.cell(p, 0, &c) && file.payload(c, &buffer, &bytes, &chain) &&
            pagefile::parseRecord(bytes, c.size, &values) && !values.empty())
            return true;
        chain.clear();
    }
    return false;
}

bool storeFileCutShort(const QString& damaged) {
    PageFile file;
    QString why;
    return file.load(damaged, storePageSize(), &why) ? file.cutShort() : file.noWholePage();
}

bool salvageStoreFile(const QString& damaged, const QString& target, const Model& model,
                      const QString& configuration, SalvageReport* report, Error* error) {
    SalvageReport local;
    SalvageReport& out = report ? *report : local;
    out = SalvageReport();
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileWrite,
                                    QStringLiteral("The file \"%1\" is there already.").arg(target)));
        return false;
    }
    // The file is only read, a page when it is needed; its journal stays as it is.
    PageFile file;
    QString why;
    if (!file.load(damaged, storePageSize(), &why)) {
        setError(error,
                 damagedError(QStringLiteral("The file \"%1\" could not be read: %2.").arg(damaged, why)));
        return false;
    }
    bool ok = false;
    Error failure;
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toEncoded().constData(), &raw,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        Db db(raw);
        Salvager s(raw, file, model, configuration, &out);
        if (rc != SQLITE_OK) {
            failure = salvageError(raw, rc, QStringLiteral("Making the salvaged file"));
        } else {
            sqlite3_extended_result_codes(raw, 1);
            // The sorts that make the indexes hold lists of up to the cache's size in memory, one for each
            // of their threads, and go to temporary files past them: whatever the size of the tables, five
            // lists and the cache stay near 200 MB. A smaller cache makes the large indexes' sorts merge
            // more often; a larger one the rows' copy no faster.
            ok = registerSqlFunctions(raw) &&
                 sqlite3_exec(raw,
                              "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA foreign_keys=OFF; "
                              "PRAGMA secure_delete=ON; "
                              "PRAGMA cache_size=-32768; PRAGMA temp_store=FILE; PRAGMA threads=4;",
                              nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!ok)
                failure = salvageError(raw, SQLITE_ERROR, QStringLiteral("Making the salvaged file"));
            if (ok)
                s.attachDamaged(damaged);
            ok = ok && s.run();
            if (!ok && !failure.isSet())
                failure = s.error();
            if (!sqlite3_get_autocommit(raw))
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (!ok) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        setError(error, failure);
        out.losses.clear();
        out.counters.clear();
        out.rowsCopied = 0;
        return false;
    }
    return true;
}

} // namespace store
