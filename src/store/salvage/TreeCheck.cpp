#include "store/salvage/TreeCheck.h"

#include "store/salvage/PageFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>

namespace store::pagefile {

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

int openToRead(const QString& path, Db* out) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    out->reset(db);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    return sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// The rows of a statement, each as texts; false with SQLite's code where it fails.
bool rowsOf(sqlite3* db, const QByteArray& sql, std::vector<std::vector<QByteArray>>* rows, int* rc) {
    rows->clear();
    sqlite3_stmt* s = nullptr;
    *rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    while (*rc == SQLITE_OK && (*rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<QByteArray>& row = rows->emplace_back();
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
        *rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    const bool done = *rc == SQLITE_DONE;
    if (done)
        *rc = SQLITE_OK;
    return done;
}

QByteArray quoted(const QByteArray& name) {
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

constexpr int kRowid = -1;

// One condition of a partial index: `column IS [NOT] value`, the value a whole number or NULL.
struct Term {
    int column = 0;
    bool negated = false;
    bool isNull = false;
    qint64 value = 0;
};

struct IndexPlan {
    QByteArray name;
    int table = -1;
    bool hashed = true;       // false: an index of an expression, its entries not matched here
    std::vector<int> columns; // the table's columns the entries hold, in order; kRowid for the rowid
    std::vector<Term> where;
};

// What SQLite's quick check holds a column's values to: NOT NULL, and in a table that is not STRICT a
// text column holds no number, a numeric column no text that reads as one.
struct ColumnRule {
    enum Affinity : quint8 { None, Text, Numeric };
    Affinity affinity = None;
    bool notNull = false;
    bool rowid = false; // the rowid's own column, stored as NULL
};

struct TablePlan {
    QByteArray name;
    int rowidColumn = -1; // the column that is the rowid, stored as NULL
    bool matched = true;  // its indexes are matched against its rows here
    std::vector<int> indexes;
    std::vector<ColumnRule> rules; // in the order of the record's values
    bool withoutRowid = false;     // its own tree is the index of its key
};

struct Tree {
    quint32 root = 0;
    bool rowids = true; // a table's tree, keyed by rowid
    int table = -1;     // the table whose rows it holds
    int index = -1;     // the index whose entries it holds
};

// A partial index's condition as the store writes them: terms of `name IS [NOT] integer|NULL` joined by AND.
bool readCondition(const QByteArray& text, const std::vector<QByteArray>& columns, std::vector<Term>* out) {
    const QList<QByteArray> words = text.simplified().toUpper().split(' ');
    for (qsizetype i = 0; i < words.size();) {
        if (i > 0 && words[i++] != "AND")
            return false;
        Term t;
        t.column = -1;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].toUpper() == words.value(i))
                t.column = int(c);
        if (t.column < 0 || words.value(i + 1) != "IS")
            return false;
        i += 2;
        if (words.value(i) == "NOT") {
            t.negated = true;
            ++i;
        }
        const QByteArray value = words.value(i++);
        bool whole = false;
        t.value = value.toLongLong(&whole);
        t.isNull = value == "NULL";
        if (!whole && !t.isNull)
            return false;
        out->push_back(t);
    }
    return !out->empty();
}

// What the walk reads and checks the trees by, gathered from the list of tables through SQLite.
struct Plan {
    std::vector<TablePlan> tables;
    std::vector<IndexPlan> indexes;
    std::vector<Tree> trees;
};

// SQLite's affinity of a declared type.
ColumnRule::Affinity affinityOf(const QByteArray& declared) {
    const QByteArray t = declared.toUpper();
    if (t.contains("INT"))
        return ColumnRule::Numeric;
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
        return ColumnRule::Text;
    if (t.contains("BLOB") || t.isEmpty())
        return ColumnRule::None;
    return ColumnRule::Numeric;
}

// The columns of a table and whether its rows can be matched here: no hidden or generated columns, a rowid,
// no STRICT types or CHECK constraints (SQLite's to judge).
bool planTable(sqlite3* db, const QByteArray& name, const QByteArray& sql, TablePlan* t,
               std::vector<QByteArray>* columns, int* rc) {
    std::vector<std::vector<QByteArray>> rows;
    if (!rowsOf(db, "PRAGMA table_xinfo(" + quoted(name) + ")", &rows, rc))
        return false;
    const QByteArray upper = sql.simplified().toUpper();
    const bool withoutRowid = upper.contains("WITHOUT ROWID");
    t->withoutRowid = withoutRowid;
    if (withoutRowid || upper.contains(" STRICT") || upper.contains("CHECK (") || upper.contains("CHECK("))
        t->matched = false;
    int keys = 0, alias = -1;
    std::vector<std::pair<int, ColumnRule>> order; // a table of no rowid keeps its key's columns first
    for (const auto& r : rows) {                   // cid, name, type, notnull, dflt_value, pk, hidden
        columns->push_back(r[1]);
        if (r[6] != "0")
            t->matched = false;
        const int pk = r[5].toInt();
        if (pk != 0) {
            ++keys;
            if (r[2].toUpper() == "INTEGER")
                alias = int(columns->size()) - 1;
        }
        order.push_back({withoutRowid && pk != 0 ? pk - 1 : 1 << 20, {affinityOf(r[2]), r[3] != "0", false}});
    }
    if (keys == 1 && !withoutRowid)
        t->rowidColumn = alias;
    if (t->rowidColumn >= 0)
        order[size_t(t->rowidColumn)].second.rowid = true;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, rule] : order)
        t->rules.push_back(rule);
    return true;
}

void planIndex(sqlite3* db, const std::vector<QByteArray>& row, const std::vector<QByteArray>& columns,
               IndexPlan* ix, bool* matched, int* rc) {
    std::vector<std::vector<QByteArray>> rows;
    if (!rowsOf(db, "PRAGMA index_xinfo(" + quoted(ix->name) + ")", &rows, rc)) {
        ix->hashed = false;
        return;
    }
    for (const auto& r : rows) { // seqno, cid, name, desc, coll, key
        if (r[5] == "0")
            continue; // the rowid every entry ends with
        const int cid = r[1].toInt();
        if (cid < kRowid)
            ix->hashed = false;
        ix->columns.push_back(cid);
    }
    const QByteArray sql = row[4];
    const qsizetype where = sql.toUpper().lastIndexOf(") WHERE ");
    if (where >= 0)
        ix->hashed = ix->hashed && readCondition(sql.mid(where + 8), columns, &ix->where);
    else if (sql.toUpper().contains(" WHERE "))
        ix->hashed = false;
    if (!ix->hashed)
        *matched = false;
}

bool makePlan(sqlite3* db, Plan* plan, int* rc) {
    std::vector<std::vector<QByteArray>> master;
    if (!rowsOf(db,
                "SELECT type, name, tbl_name, rootpage, coalesce(sql, '') FROM sqlite_master "
                "WHERE rootpage > 0 ORDER BY type = 'index'",
                &master, rc))
        return false;
    TablePlan schema;
    schema.name = "sqlite_master";
    std::vector<std::vector<QByteArray>> columnsOf(1);
    if (!planTable(db, schema.name, {}, &schema, &columnsOf[0], rc))
        return false;
    plan->tables.push_back(std::move(schema));
    plan->trees.push_back(Tree{1, true, 0, -1});
    for (const auto& row : master) {
        const quint32 root = row[3].toUInt();
        if (row[0] == "table") {
            TablePlan t;
            t.name = row[1];
            std::vector<QByteArray> columns;
            if (!planTable(db, t.name, row[4], &t, &columns, rc))
                return false;
            plan->trees.push_back(
                Tree{root, !row[4].toUpper().contains("WITHOUT ROWID"), int(plan->tables.size()), -1});
            plan->tables.push_back(std::move(t));
            columnsOf.push_back(std::move(columns));
            continue;
        }
        int owner = -1;
        for (size_t i = 0; i < plan->tables.size(); ++i)
            if (plan->tables[i].name.compare(row[2], Qt::CaseInsensitive) == 0)
                owner = int(i);
        IndexPlan ix;
        ix.name = row[1];
        ix.table = owner;
        if (owner < 0 || !plan->tables[size_t(owner)].matched) {
            ix.hashed = false;
            if (owner >= 0)
                plan->tables[size_t(owner)].matched = false;
        } else {
            planIndex(db, row, columnsOf[size_t(owner)], &ix, &plan->tables[size_t(owner)].matched, rc);
            if (*rc != SQLITE_OK)
                return false;
        }
        if (owner >= 0)
            plan->tables[size_t(owner)].indexes.push_back(int(plan->indexes.size()));
        plan->trees.push_back(Tree{root, false, owner, int(plan->indexes.size())});
        plan->indexes.push_back(std::move(ix));
    }
    // Each index SQLite makes of a table's definition (its keys and unique columns among them) must be in
    // the list of tables, with a tree of its own: where the damage rewrote a definition, it is not.
    for (size_t t = 1; t < plan->tables.size(); ++t) {
        std::vector<std::vector<QByteArray>> listed;
        if (!rowsOf(db, "PRAGMA index_list(" + quoted(plan->tables[t].name) + ")", &listed, rc))
            return false;
        if (listed.size() != plan->tables[t].indexes.size() + (plan->tables[t].withoutRowid ? 1 : 0)) {
            *rc = SQLITE_CORRUPT;
            return false;
        }
    }
    return true;
}

// One value as the hash takes it: a whole number stored as a real counts as the integer (a column of real
// affinity keeps it so on a table's page).
quint64 mixValue(quint64 h, const Value& v) {
    const auto mix = [&h](quint64 word) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    Value::Class kind = v.kind;
    qint64 whole = v.integer;
    if (kind == Value::Real && v.real >= -9.2e18 && v.real <= 9.2e18 && double(qint64(v.real)) == v.real) {
        kind = Value::Integer;
        whole = qint64(v.real);
    }
    mix(quint64(kind) + 1);
    if (kind == Value::Integer) {
        mix(quint64(whole));
    } else if (kind == Value::Real) {
        quint64 bits = 0;
        std::memcpy(&bits, &v.real, sizeof bits);
        mix(bits);
    } else if (kind != Value::Null) {
        mix(quint64(v.size));
        int i = 0;
        for (; i + 8 <= v.size; i += 8) {
            quint64 word = 0;
            std::memcpy(&word, v.bytes + i, 8);
            mix(word);
        }
        if (i < v.size) {
            quint64 word = 0;
            std::memcpy(&word, v.bytes + i, size_t(v.size - i));
            mix(word);
        }
    }
    return h;
}

quint64 finish(quint64 h) {
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

bool holds(const std::vector<Term>& where, const RecordFields& values) {
    for (const Term& t : where) {
        const Value v = size_t(t.column) < values.size() ? values.value(size_t(t.column)) : Value();
        const bool is = t.isNull ? v.kind == Value::Null
                                 : (v.kind == Value::Integer && v.integer == t.value) ||
                                       (v.kind == Value::Real && v.real == double(t.value));
        if (is == t.negated)
            return false;
    }
    return true;
}

// Whether SQLite's numeric affinity would make a number of the text: a decimal number, spaces around it.
bool readsAsNumber(const char* text, int size) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    int i = 0, end = size;
    while (i < end && space(text[i]))
        ++i;
    while (end > i && space(text[end - 1]))
        --end;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    if (i < end && text[i] == '.')
        for (++i; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exponent = 0;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
            ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == end;
}

// The column whose value breaks its rule, or -1.
int brokenRule(const std::vector<ColumnRule>& rules, const RecordFields& values) {
    const size_t n = std::min(rules.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        const ColumnRule& r = rules[i];
        const quint64 type = values.type(i); // 0 NULL, 1-9 numbers, odd from 13 text
        if (r.rowid)
            continue;
        const bool text = type >= 13 && (type & 1);
        if ((r.notNull && type == 0) || (r.affinity == ColumnRule::Text && type >= 1 && type <= 9) ||
            (r.affinity == ColumnRule::Numeric && text &&
             readsAsNumber(values.bytes(i), int((type - 12) / 2))))
            return int(i);
    }
    return -1;
}

// A page of a tree still to read, with what its parent says of it: a table tree's keys lie above `lo` and
// at most `hi`, where they are bounded.
struct Job {
    quint32 page = 0;
    int tree = 0;
    int depth = 0;
    bool hasLo = false, hasHi = false;
    qint64 lo = 0, hi = 0;
};

// The pages still to read, shared by the threads: each works from a stack of its own and hands half of it
// over while another waits with none.
class Work {
public:
    explicit Work(int workers) : m_workers(workers) {}

    void add(const Job& job) { m_jobs.push_back(job); }

    // Jobs for a thread whose own ran out; false once no thread has any left, or the work was ended.
    bool take(std::vector<Job>* into) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_idle;
        while (m_jobs.empty() && !m_over) {
            if (m_idle == m_workers) {
                m_over = true;
                m_wake.notify_all();
                break;
            }
            m_waiting.store(true, std::memory_order_relaxed);
            m_wake.wait(lock);
        }
        --m_idle;
        if (m_over)
            return false;
        const size_t half = (m_jobs.size() + 1) / 2;
        into->insert(into->end(), m_jobs.end() - qsizetype(half), m_jobs.end());
        m_jobs.resize(m_jobs.size() - half);
        return true;
    }

    // Whether a thread waits for work.
    bool hungry() const { return m_waiting.load(std::memory_order_relaxed); }

    void share(std::vector<Job>* from) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const size_t half = from->size() / 2;
        m_jobs.insert(m_jobs.end(), from->begin(), from->begin() + qsizetype(half));
        from->erase(from->begin(), from->begin() + qsizetype(half));
        m_waiting.store(false, std::memory_order_relaxed);
        m_wake.notify_all();
    }

    void end() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_over = true;
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Job> m_jobs;
    std::atomic<bool> m_waiting{false};
    int m_workers;
    int m_idle = 0;
    bool m_over = false;
};

// A connection's own file, read a page at a time without its page cache.
struct PageSource {
    sqlite3_file* file = nullptr;
    int pageSize = 0;
    bool read(quint32 number, uchar* into) const {
        return file->pMethods->xRead(file, into, pageSize, sqlite3_int64(number - 1) * pageSize) == SQLITE_OK;
    }
};

sqlite3_file* fileOf(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

// The file's layout from its header, as SQLite reads it.
struct Layout {
    int pageSize = 0;
    int usable = 0;
    quint32 pages = 0;
    quint32 lockPage = 0; // the page holding the locks' bytes, which SQLite never uses
    quint32 freeTrunk = 0;
    quint32 freeCount = 0;
    quint32 changes = 0; // the file's change counter, which every commit moves
};

// The file's change counter as it is now; false where the header cannot be read.
bool changeCounter(sqlite3_file* file, quint32* out) {
    uchar h[28];
    if (file->pMethods->xRead(file, h, 28, 0) != SQLITE_OK)
        return false;
    *out = get32(h + 24);
    return true;
}

QByteArray readLayout(sqlite3_file* file, Layout* out) {
    uchar h[100];
    sqlite3_int64 size = 0;
    if (file->pMethods->xRead(file, h, 100, 0) != SQLITE_OK ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return "the header cannot be read";
    const int said = (h[16] << 8) | h[17];
    out->pageSize = said == 1 ? 65536 : said;
    if (out->pageSize < 512 || (out->pageSize & (out->pageSize - 1)) != 0)
        return "the header's page size cannot be";
    out->usable = out->pageSize - h[20];
    if (out->usable < 480)
        return "the header's reserved space cannot be";
    if (get32(h + 52) != 0)
        return "auto-vacuum";
    if (get32(h + 56) != 1)
        return "a text encoding other than UTF-8";
    const quint32 counted = get32(h + 28);
    out->pages = counted > 0 && get32(h + 24) == get32(h + 92) ? counted : quint32(size / out->pageSize);
    if (size < sqlite3_int64(out->pages) * out->pageSize)
        return "the file ends before its page " + QByteArray::number(out->pages);
    out->lockPage = quint32(0x40000000 / out->pageSize + 1);
    out->freeTrunk = get32(h + 32);
    out->freeCount = get32(h + 36);
    out->changes = get32(h + 24);
    return {};
}

// The sums of one thread's entries, by index: read from the table's rows and from the index's own tree.
struct Sums {
    std::vector<quint64> fromRows, rows, fromEntries, entries;
    explicit Sums(size_t n) : fromRows(n), rows(n), fromEntries(n), entries(n) {}
};

class TreeWalk {
public:
    TreeWalk(const Plan& plan, const Layout& layout, const std::function<bool()>& stop, int workers)
        : m_plan(plan), m_layout(layout), m_stop(stop), m_work(workers),
          m_used(std::make_unique<std::atomic<bool>[]>(size_t(layout.pages) + 1)),
          m_leafDepth(std::make_unique<std::atomic<int>[]>(plan.trees.size())),
          m_shortRows(std::make_unique<std::atomic<bool>[]>(plan.tables.size())) {
        for (size_t i = 0; i < plan.trees.size(); ++i)
            m_leafDepth[i] = -1;
    }

    // The freelist, before the trees: its pages are no tree's.
    void readFreelist(const PageSource& source);
    void walk(const std::vector<PageSource>& sources);
    TreeCheckAnswer answer();

private:
    struct Local {
        explicit Local(const Plan& plan, int pageSize)
            : sums(plan.indexes.size()), page(size_t(pageSize)), overflow(size_t(pageSize)) {}
        Sums sums;
        std::vector<uchar> page, overflow;
        QByteArray payload;
        RecordFields values;
        int sinceAsked = 0;
    };

    void run(const PageSource& source);
    bool visit(const PageSource& source, const Job& job, Local& local, std::vector<Job>* more);
    bool cellOf(const PageSource& source, const TreePage& page, int i, const Job& job, Local& local,
                qint64* prior, std::vector<Job>* more);
    bool gather(const PageSource& source, const CellPayload& cell, Local& local, const uchar** bytes);
    void sumRow(const Tree& tree, qint64 rowid, Local& local);
    bool sumEntry(const Tree& tree, Local& local);
    bool claim(quint32 number) {
        return number >= 2 && number <= m_layout.pages && number != m_layout.lockPage &&
               !m_used[number].exchange(true);
    }
    bool failAt(quint32 page, const char* what) { return fail("page " + QByteArray::number(page) + what); }
    bool fail(const QByteArray& finding) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failed.exchange(true))
            m_finding = finding;
        m_work.end();
        return false;
    }

    const Plan& m_plan;
    const Layout& m_layout;
    const std::function<bool()>& m_stop;
    Work m_work;
    std::unique_ptr<std::atomic<bool>[]> m_used;
    std::unique_ptr<std::atomic<int>[]> m_leafDepth;
    std::unique_ptr<std::atomic<bool>[]> m_shortRows;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    QByteArray m_finding;
    std::vector<Sums> m_sums;
};

void TreeWalk::readFreelist(const PageSource& source) {
    std::vector<uchar> page(size_t(m_layout.pageSize));
    const quint32 perTrunk = quint32(m_layout.usable / 4 - 2);
    quint64 listed = 0;
    for (quint32 trunk = m_layout.freeTrunk; trunk != 0 && !m_failed.load();) {
        if (!claim(trunk) || !source.read(trunk, page.data())) {
            fail("the freelist's trunk page " + QByteArray::number(trunk) + " cannot be one");
            return;
        }
        const quint32 count = get32(page.data() + 4);
        if (count > perTrunk) {
            fail("the freelist's trunk page " + QByteArray::number(trunk) + " lists too many pages");
            return;
        }
        for (quint32 i = 0; i < count; ++i)
            if (const quint32 leaf = get32(page.data() + 8 + 4 * i); !claim(leaf)) {
                fail("the freelist's page " + QByteArray::number(leaf) +
                     " is outside the file or used twice");
                return;
            }
        listed += 1 + count;
        trunk = get32(page.data());
    }
    if (!m_failed.load() && listed != m_layout.freeCount)
        fail("the freelist holds " + QByteArray::number(listed) + " pages where the header says " +
             QByteArray::number(m_layout.freeCount));
}

void TreeWalk::walk(const std::vector<PageSource>& sources) {
    m_used[1] = true;
    for (size_t i = 0; i < m_plan.trees.size(); ++i) {
        const quint32 root = m_plan.trees[i].root;
        if (root != 1 && !claim(root)) {
            fail("the root page " + QByteArray::number(root) + " is outside the file or used twice");
            return;
        }
        m_work.add(Job{root, int(i), 0, false, false, 0, 0});
    }
    {
        std::vector<std::jthread> threads;
        for (size_t i = 1; i < sources.size(); ++i)
            threads.emplace_back([this, &sources, i] { run(sources[i]); });
        run(sources[0]);
    }
}

void TreeWalk::run(const PageSource& source) {
    Local local(m_plan, m_layout.pageSize);
    std::vector<Job> mine;
    while (!m_failed.load(std::memory_order_relaxed)) {
        if (mine.empty() && !m_work.take(&mine))
            break;
        const Job job = mine.back();
        mine.pop_back();
        if (++local.sinceAsked >= 32) {
            local.sinceAsked = 0;
            if (m_stop()) {
                m_stopped = true;
                fail("stopped");
                break;
            }
        }
        if (!visit(source, job, local, &mine))
            break;
        if (mine.size() > 1 && m_work.hungry())
            m_work.share(&mine);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_sums.push_back(std::move(local.sums));
}

bool TreeWalk::visit(const PageSource& source, const Job& job, Local& local, std::vector<Job>* more) {
    const Tree& tree = m_plan.trees[size_t(job.tree)];
    if (job.depth > 40)
        return failAt(job.page, " lies deeper than a tree goes");
    if (!source.read(job.page, local.page.data()))
        return failAt(job.page, " cannot be read");
    TreePage page;
    if (!PageFile::wholeTreePage(local.page.data(), job.page, m_layout.usable, m_layout.pages, &page))
        return failAt(job.page, " is no whole tree page");
    const bool leaf = page.type == TableLeaf || page.type == IndexLeaf;
    if ((page.type == TableLeaf || page.type == TableInterior) != tree.rowids)
        return failAt(job.page, " is of the wrong kind for its tree");
    if (leaf) {
        int depth = -1;
        if (!m_leafDepth[size_t(job.tree)].compare_exchange_strong(depth, job.depth) && depth != job.depth)
            return failAt(job.page, ": the tree's leaves lie at different depths");
    }
    qint64 prior = 0;
    for (int i = 0; i < page.cells; ++i)
        if (!cellOf(source, page, i, job, local, &prior, more))
            return false;
    if (!leaf) {
        if (!claim(page.rightChild))
            return failAt(job.page, " points to a page outside the file or used twice");
        Job right{page.rightChild, job.tree, job.depth + 1, job.hasLo, job.hasHi, job.lo, job.hi};
        if (tree.rowids && page.cells > 0) {
            right.hasLo = true;
            right.lo = prior;
        }
        more->push_back(right);
    }
    return true;
}

bool TreeWalk::cellOf(const PageSource& source, const TreePage& page, int i, const Job& job, Local& local,
                      qint64* prior, std::vector<Job>* more) {
    const Tree& tree = m_plan.trees[size_t(job.tree)];
    CellPayload c;
    if (!PageFile::cellAt(page.base, page.cellOffset(i), page.type, m_layout.usable, &c))
        return failAt(page.number, " has a cell that does not fit");
    if (tree.rowids) {
        const bool above = i > 0 ? c.rowid > *prior : !job.hasLo || c.rowid > job.lo;
        if (!above || (job.hasHi && c.rowid > job.hi))
            return fail("page " + QByteArray::number(page.number) + ": rowid " + QByteArray::number(c.rowid) +
                        " out of order");
    }
    if (page.type == TableInterior || page.type == IndexInterior) {
        if (!claim(c.child))
            return failAt(page.number, " points to a page outside the file or used twice");
        Job child{c.child, job.tree, job.depth + 1, false, false, 0, 0};
        if (tree.rowids) {
            child.hasLo = i > 0 || job.hasLo;
            child.lo = i > 0 ? *prior : job.lo;
            child.hasHi = true;
            child.hi = c.rowid;
        }
        more->push_back(child);
    }
    *prior = c.rowid;
    if (page.type == TableInterior)
        return true;
    const uchar* bytes = nullptr;
    if (!gather(source, c, local, &bytes))
        return false;
    if (!local.values.read(bytes, c.size))
        return failAt(page.number, " holds a record that is not whole");
    if (tree.table >= 0 && (page.type == TableLeaf || tree.index < 0) &&
        brokenRule(m_plan.tables[size_t(tree.table)].rules, local.values) >= 0)
        return failAt(page.number, " holds a value its column cannot hold");
    if (page.type == TableLeaf) {
        sumRow(tree, c.rowid, local);
        return true;
    }
    return sumEntry(tree, local) || failAt(page.number, " holds an index entry that names no row");
}

bool TreeWalk::gather(const PageSource& source, const CellPayload& cell, Local& local, const uchar** bytes) {
    if (cell.overflow == 0) {
        *bytes = cell.local;
        return quint64(cell.localSize) == cell.size || fail("a cell's payload does not fit its page");
    }
    const quint64 room = quint64(m_layout.usable - 4);
    const quint64 pages = (cell.size - quint64(cell.localSize) + room - 1) / room;
    if (pages > m_layout.pages)
        return fail("a row's size is larger than the file");
    // The buffer grows with the pages the chain really has, so that a size the damage wrote takes no memory.
    QByteArray& buffer = local.payload;
    if (buffer.size() < cell.localSize)
        buffer.resize(cell.localSize);
    std::memcpy(buffer.data(), cell.local, size_t(cell.localSize));
    quint64 done = quint64(cell.localSize);
    quint32 next = cell.overflow;
    for (quint64 i = 0; i < pages; ++i) {
        if (!claim(next) || !source.read(next, local.overflow.data()))
            return fail("the overflow page " + QByteArray::number(next) +
                        " is outside the file or used twice");
        const quint64 n = std::min(room, cell.size - done);
        if (quint64(buffer.size()) < done + n)
            buffer.resize(qsizetype(std::min(cell.size, std::max(done + n, 2 * quint64(buffer.size())))));
        std::memcpy(buffer.data() + done, local.overflow.data() + 4, size_t(n));
        done += n;
        next = get32(local.overflow.data());
    }
    if (next != 0)
        return fail("an overflow chain is longer than its row");
    *bytes = reinterpret_cast<const uchar*>(buffer.constData());
    return true;
}

void TreeWalk::sumRow(const Tree& tree, qint64 rowid, Local& local) {
    const TablePlan& table = m_plan.tables[size_t(tree.table)];
    if (!table.matched || table.indexes.empty())
        return;
    const Value key{Value::Integer, rowid, 0, nullptr, 0};
    for (const int i : table.indexes) {
        const IndexPlan& ix = m_plan.indexes[size_t(i)];
        if (!ix.where.empty() && !holds(ix.where, local.values))
            continue;
        quint64 h = mixValue(0xCBF29CE484222325ull, key);
        for (const int column : ix.columns) {
            if (column == kRowid || column == table.rowidColumn) {
                h = mixValue(h, key);
            } else if (size_t(column) < local.values.size()) {
                h = mixValue(h, local.values.value(size_t(column)));
            } else {
                // A row written before its column was added: its value is the column's default.
                m_shortRows[size_t(tree.table)] = true;
                return;
            }
        }
        local.sums.fromRows[size_t(i)] += finish(h);
        ++local.sums.rows[size_t(i)];
    }
}

bool TreeWalk::sumEntry(const Tree& tree, Local& local) {
    if (tree.index < 0)
        return true;
    const IndexPlan& ix = m_plan.indexes[size_t(tree.index)];
    if (!ix.hashed)
        return true;
    const RecordFields& v = local.values;
    const size_t keys = ix.columns.size();
    if (v.size() != keys + 1)
        return false;
    const Value rowid = v.value(keys);
    if (rowid.kind != Value::Integer)
        return false;
    quint64 h = mixValue(0xCBF29CE484222325ull, rowid);
    for (size_t i = 0; i < keys; ++i)
        h = mixValue(h, v.value(i));
    local.sums.fromEntries[size_t(tree.index)] += finish(h);
    ++local.sums.entries[size_t(tree.index)];
    return true;
}

TreeCheckAnswer TreeWalk::answer() {
    TreeCheckAnswer a;
    if (m_stopped.load()) {
        a.verdict = TreeCheckAnswer::Stopped;
        return a;
    }
    if (m_failed.load()) {
        a.verdict = TreeCheckAnswer::Damaged;
        a.finding = m_finding;
        return a;
    }
    for (quint32 p = 2; p <= m_layout.pages; ++p)
        if (!m_used[p] && p != m_layout.lockPage) {
            a.verdict = TreeCheckAnswer::Damaged;
            a.finding = "page " + QByteArray::number(p) + " is never used";
            return a;
        }
    Sums total(m_plan.indexes.size());
    for (const Sums& s : m_sums)
        for (size_t i = 0; i < m_plan.indexes.size(); ++i) {
            total.fromRows[i] += s.fromRows[i];
            total.rows[i] += s.rows[i];
            total.fromEntries[i] += s.fromEntries[i];
            total.entries[i] += s.entries[i];
        }
    for (size_t t = 0; t < m_plan.tables.size(); ++t) {
        const TablePlan& table = m_plan.tables[t];
        // A table with no index but its own tree is whole where its tree is.
        if ((!table.matched || m_shortRows[t]) && !table.indexes.empty()) {
            a.leftOver << table.name;
            continue;
        }
        for (const int i : table.indexes)
            if (total.fromRows[size_t(i)] != total.fromEntries[size_t(i)] ||
                total.rows[size_t(i)] != total.entries[size_t(i)]) {
                a.verdict = TreeCheckAnswer::Damaged;
                a.finding = table.name + ": index " + m_plan.indexes[size_t(i)].name +
                            " does not hold the rows of its table";
                return a;
            }
    }
    a.verdict = TreeCheckAnswer::Sound;
    return a;
}

} // namespace

TreeCheckAnswer checkTrees(const QString& path, int threads, const std::function<bool()>& stop) {
    TreeCheckAnswer unread;
    Db db;
    int rc = openToRead(path, &db);
    // The list of tables and the header are read in one read transaction; the pages after it, with no lock
    // held, so that no writer waits for the whole check (and readers for that writer). A commit meanwhile
    // moves the change counter, and the pages read are then no one state of the file.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    Plan plan;
    if (rc != SQLITE_OK || !makePlan(db.get(), &plan, &rc)) {
        unread.finding = rc == SQLITE_CORRUPT
                             ? QByteArray("a table's indexes are not those its definition makes")
                             : QByteArray(sqlite3_errmsg(db.get()));
        return unread;
    }
    std::vector<PageSource> sources;
    sqlite3_file* own = fileOf(db.get());
    Layout layout;
    if (!own || !(unread.finding = readLayout(own, &layout)).isEmpty()) {
        if (unread.finding.isEmpty())
            unread.finding = "no file to read";
        return unread;
    }
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    sources.push_back(PageSource{own, layout.pageSize});
    // A thread for each 64 pages or so up to `threads`, each with a connection of its own to read with.
    std::vector<Db> readers;
    const int wanted = std::clamp(int(layout.pages / 64), 1, std::max(1, threads));
    for (int i = 1; i < wanted; ++i) {
        Db another;
        if (openToRead(path, &another) != SQLITE_OK)
            break;
        sqlite3_file* file = fileOf(another.get());
        if (!file)
            break;
        sources.push_back(PageSource{file, layout.pageSize});
        readers.push_back(std::move(another));
    }
    TreeWalk walk(plan, layout, stop, int(sources.size()));
    walk.readFreelist(sources[0]);
    walk.walk(sources);
    TreeCheckAnswer a = walk.answer();
    quint32 changes = 0;
    if (a.verdict != TreeCheckAnswer::Stopped &&
        (!changeCounter(own, &changes) || changes != layout.changes)) {
        unread.finding = "the file was written while its pages were read";
        return unread;
    }
    return a;
}

} // namespace store::pagefile
