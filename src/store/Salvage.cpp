#include "store/Salvage.h"

#include "store/Model.h"
#include "store/Store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>

namespace store {

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Error salvageError(sqlite3* db, int rc, const QString& what) {
    const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return Error::make(kSQLiteErrorDomain, rc, QStringLiteral("%1: %2").arg(what, why));
}

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR;
}

QByteArray quoted(const QByteArray& name) {
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// One row of a table or an index of the salvaged or the damaged file.
struct SchemaObject {
    QByteArray name;
    QByteArray sql;
};

constexpr qint64 kBefore = std::numeric_limits<qint64>::min();
constexpr qint64 kLast = std::numeric_limits<qint64>::max();
// Below this many keys a stretch that fails in bulk is read row by row.
constexpr qint64 kRowByRow = 64;

class Salvager {
public:
    // `db` writes the new file with the damaged one attached as "old"; `old` reads the damaged file alone.
    Salvager(sqlite3* db, sqlite3* old, SalvageReport* report) : m_db(db), m_old(old), m_report(report) {}

    bool exec(const QByteArray& sql, const QString& what) {
        const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            m_error = salvageError(m_db, rc, what);
        return rc == SQLITE_OK;
    }
    Statement prepare(const QByteArray& sql, int* rc, sqlite3* on = nullptr) {
        sqlite3_stmt* s = nullptr;
        *rc = sqlite3_prepare_v2(on ? on : m_db, sql.constData(), int(sql.size()), &s, nullptr);
        return Statement(s);
    }
    const Error& error() const { return m_error; }

    // The columns of a table of one of the two files, in their order.
    QList<QByteArray> columns(const char* schema, const QByteArray& table) {
        int rc = SQLITE_OK;
        Statement s = prepare("PRAGMA " + QByteArray(schema) + ".table_info(" + quoted(table) + ")", &rc);
        QList<QByteArray> out;
        while (s && (rc = sqlite3_step(s.get())) == SQLITE_ROW)
            out << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
        return out;
    }

    // Copies the table's rows; false only when the new file could not take them.
    bool copyTable(const QByteArray& table, const QString& entity, const QList<QByteArray>& cols,
                   bool sameLayout, const QByteArray& keyColumn);

    Error m_error;

private:
    bool walk(const QByteArray& table, const QByteArray& list, int count, qint64 first, qint64 last,
              QList<std::pair<qint64, qint64>>* gaps, std::vector<qint64>* keys);
    bool copyKeys(const QByteArray& table, const QByteArray& list, int count, const std::vector<qint64>& keys,
                  size_t begin, size_t end, QList<std::pair<qint64, qint64>>* gaps);
    bool readsFrom(const QByteArray& table, qint64 from);
    std::optional<qint64> resumeAbove(const QByteArray& table, qint64 failed);
    SalvageLoss countLost(const QByteArray& table, const QString& entity,
                          const QList<std::pair<qint64, qint64>>& gaps, const QByteArray& keyColumn);

    sqlite3* m_db;
    sqlite3* m_old;
    SalvageReport* m_report;
    QByteArray m_columns; // of the table being walked
};

bool Salvager::copyTable(const QByteArray& table, const QString& entity, const QList<QByteArray>& cols,
                         bool sameLayout, const QByteArray& keyColumn) {
    QByteArray list;
    for (const QByteArray& c : cols)
        list += (list.isEmpty() ? "" : ", ") + quoted(c);
    // A sound table goes across whole, as SQLite copies a table into an empty one of the same layout.
    const QByteArray whole = sameLayout
                                 ? "INSERT INTO main." + quoted(table) + " SELECT * FROM old." + quoted(table)
                                 : "INSERT INTO main." + quoted(table) + " (" + list + ") SELECT " + list +
                                       " FROM old." + quoted(table);
    if (!exec("BEGIN", QStringLiteral("Salvaging")))
        return false;
    int rc = sqlite3_exec(m_db, whole.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        m_report->rowsCopied += sqlite3_changes64(m_db);
        // The indexes came across as they were: one that lost rows is made again.
        QStringList findings{QStringLiteral("ok")};
        rc = Store::indexCountFindings(m_db, table, &findings);
        if (rc != SQLITE_OK) {
            m_error = salvageError(m_db, rc, QStringLiteral("Indexing %1").arg(QString::fromUtf8(table)));
            return false;
        }
        if (findings != QStringList{QStringLiteral("ok")} &&
            !exec("REINDEX main." + quoted(table), QStringLiteral("Indexing the salvaged file")))
            return false;
        return exec("COMMIT", QStringLiteral("Salvaging"));
    }
    if (!isDamage(rc)) {
        m_error = salvageError(m_db, rc, QStringLiteral("Copying %1").arg(QString::fromUtf8(table)));
        return false;
    }
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A damaged page: the table is filled again round it. Its indexes stay and take the rows as they come:
    // the rows come in key order, and making ten indexes after costs more than that.
    // The keys alone are read first, round the damaged stretches; the rows of the keys read then go across
    // in bulk, and only a short stretch that still fails is read row by row.
    QList<std::pair<qint64, qint64>> gaps;
    std::vector<qint64> keys;
    if (!walk(table, QByteArray(), 0, kBefore, kLast, &gaps, &keys))
        return false;
    const QList<std::pair<qint64, qint64>> found = gaps; // in key order
    size_t begin = 0;
    qsizetype next = 0;
    for (size_t i = 1; i <= keys.size(); ++i) {
        // A run of keys ends where a damaged stretch lies between two of them.
        while (next < found.size() && found[next].second < keys[i - 1])
            ++next;
        if (i < keys.size() && !(next < found.size() && found[next].second < keys[i]))
            continue;
        if (!copyKeys(table, list, int(cols.size()), keys, begin, i, &gaps))
            return false;
        begin = i;
    }
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.isEmpty())
        m_report->losses.push_back(countLost(table, entity, gaps, keyColumn));
    return true;
}

// Copies the rows of the keys `keys[begin, end)` in one statement, which stops at the last of them and so
// reads no further; where that meets damage, each half alone, down to a row-by-row read of a short stretch.
// Each stretch is a transaction of its own: a statement that met damage is undone whole.
bool Salvager::copyKeys(const QByteArray& table, const QByteArray& list, int count,
                        const std::vector<qint64>& keys, size_t begin, size_t end,
                        QList<std::pair<qint64, qint64>>* gaps) {
    if (!exec("BEGIN", QStringLiteral("Salvaging")))
        return false;
    int rc = SQLITE_OK;
    Statement copy =
        prepare("INSERT INTO main." + quoted(table) + " (" + list + ") SELECT " + list + " FROM old." +
                    quoted(table) + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid LIMIT ?3",
                &rc);
    if (copy) {
        sqlite3_bind_int64(copy.get(), 1, keys[begin]);
        sqlite3_bind_int64(copy.get(), 2, keys[end - 1]);
        sqlite3_bind_int64(copy.get(), 3, qint64(end - begin));
        rc = sqlite3_step(copy.get());
    }
    if (rc == SQLITE_DONE) {
        m_report->rowsCopied += sqlite3_changes64(m_db);
        return exec("COMMIT", QStringLiteral("Salvaging"));
    }
    copy.reset();
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!isDamage(rc)) {
        m_error = salvageError(m_db, rc, QStringLiteral("Copying %1").arg(QString::fromUtf8(table)));
        return false;
    }
    if (end - begin <= size_t(kRowByRow))
        return exec("BEGIN", QStringLiteral("Salvaging")) &&
               walk(table, list, count, keys[begin], keys[end - 1], gaps, nullptr) &&
               exec("COMMIT", QStringLiteral("Salvaging"));
    const size_t mid = begin + (end - begin) / 2;
    return copyKeys(table, list, count, keys, begin, mid, gaps) &&
           copyKeys(table, list, count, keys, mid, end, gaps);
}

// Whether the rows from the key `from` on can be read from (the read of the first one does not fail).
bool Salvager::readsFrom(const QByteArray& table, qint64 from) {
    int rc = SQLITE_OK;
    Statement s = prepare("SELECT rowid FROM " + quoted(table) + " WHERE rowid >= ? ORDER BY rowid LIMIT 1",
                          &rc, m_old);
    if (!s)
        return false;
    sqlite3_bind_int64(s.get(), 1, from);
    rc = sqlite3_step(s.get());
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// The lowest key above `failed` from which the read works again, probing ahead by growing steps and then
// narrowing down; none when nothing above it can be read.
std::optional<qint64> Salvager::resumeAbove(const QByteArray& table, qint64 failed) {
    // Unsigned steps: from the lowest key a signed one would not reach the keys in use.
    const auto plus = [](qint64 key, quint64 step) {
        const quint64 room = quint64(kLast) - quint64(key);
        return step >= room ? kLast : qint64(quint64(key) + step);
    };
    const qint64 start = failed;
    for (quint64 step = 1;; step = step >> 63 ? ~quint64(0) : step * 2) {
        const qint64 probe = plus(start, step);
        if (!readsFrom(table, probe)) {
            if (probe == kLast)
                return std::nullopt;
            failed = probe;
            continue;
        }
        qint64 lo = failed, hi = probe;
        while (quint64(hi) - quint64(lo) > 1) {
            const qint64 mid = plus(lo, (quint64(hi) - quint64(lo)) / 2);
            (readsFrom(table, mid) ? hi : lo) = mid;
        }
        return hi;
    }
}

// Copies the rows with keys from `first` to `last` in key order, or with `keys` only reads their keys into
// it; each stretch of keys that could not be read goes to `gaps` (first and last key, both lost).
bool Salvager::walk(const QByteArray& table, const QByteArray& list, int count, qint64 first, qint64 last,
                    QList<std::pair<qint64, qint64>>* gaps, std::vector<qint64>* keys) {
    m_columns = list;
    int rc = SQLITE_OK;
    const QByteArray readSql = "SELECT rowid" + (list.isEmpty() ? QByteArray() : ", " + list) + " FROM " +
                               quoted(table) + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
    Statement read = prepare(readSql, &rc, m_old);
    QByteArray marks;
    for (int i = 0; i < count; ++i)
        marks += i ? ", ?" : "?";
    Statement write =
        read && !list.isEmpty()
            ? prepare("INSERT INTO main." + quoted(table) + " (" + list + ") VALUES (" + marks + ")", &rc)
            : Statement();
    if (!read || (!write && !list.isEmpty())) {
        m_error = salvageError(m_db, rc, QStringLiteral("Salvaging %1").arg(QString::fromUtf8(table)));
        return false;
    }
    qint64 from = first;
    for (bool again = false;; again = true) {
        // Made again after damage: a statement that met it may not read on.
        if (again)
            read = prepare(readSql, &rc, m_old);
        if (!read) {
            m_error = salvageError(m_old, rc, QStringLiteral("Salvaging %1").arg(QString::fromUtf8(table)));
            return false;
        }
        sqlite3_bind_int64(read.get(), 1, from);
        sqlite3_bind_int64(read.get(), 2, last);
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(read.get(), 0);
            if (!write) {
                keys->push_back(key);
                if (key >= last)
                    return true;
                from = key + 1;
                continue;
            }
            for (int i = 0; i < count; ++i)
                sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i + 1));
            const int wrc = sqlite3_step(write.get());
            sqlite3_reset(write.get());
            if (wrc != SQLITE_DONE) {
                m_error = salvageError(
                    m_db, wrc,
                    QStringLiteral("Salvaging %1 (row %2)").arg(QString::fromUtf8(table)).arg(key));
                return false;
            }
            ++m_report->rowsCopied;
            if (key >= last)
                return true;
            from = key + 1;
        }
        if (rc == SQLITE_DONE)
            return true;
        sqlite3_reset(read.get());
        if (!isDamage(rc)) {
            m_error = salvageError(m_db, rc, QStringLiteral("Salvaging %1").arg(QString::fromUtf8(table)));
            return false;
        }
        const std::optional<qint64> resume = resumeAbove(table, from);
        if (!resume || *resume > last) {
            gaps->push_back({from, last});
            return true;
        }
        gaps->push_back({from, *resume - 1});
        from = *resume;
    }
}

// The rows of the damaged stretches that an index of the table still names.
SalvageLoss Salvager::countLost(const QByteArray& table, const QString& entity,
                                const QList<std::pair<qint64, qint64>>& gaps, const QByteArray& keyColumn) {
    SalvageLoss loss;
    loss.entity = entity;
    loss.rows = -1;
    int rc = SQLITE_OK;
    Statement indexes = prepare("SELECT name, (SELECT group_concat(name) FROM pragma_index_info(m.name, "
                                "'old')) FROM old.sqlite_master m "
                                "WHERE type = 'index' AND tbl_name = ? ORDER BY name",
                                &rc);
    if (!indexes)
        return loss;
    sqlite3_bind_text(indexes.get(), 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    QList<std::pair<QByteArray, QByteArray>> found; // index, its first column
    while (sqlite3_step(indexes.get()) == SQLITE_ROW)
        found.push_back({QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(indexes.get(), 0))),
                         QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(indexes.get(), 1)))
                             .split(',')
                             .value(0)});
    // The index of the number first, so that the numbers come with the count.
    std::stable_partition(found.begin(), found.end(),
                          [&](const auto& i) { return !keyColumn.isEmpty() && i.second == keyColumn; });
    for (const auto& [index, column] : found) {
        const bool numbered = !keyColumn.isEmpty() && column == keyColumn;
        Statement s =
            prepare("SELECT rowid" + (numbered ? ", " + quoted(column) : QByteArray()) + " FROM old." +
                        quoted(table) + " INDEXED BY " + quoted(index) +
                        " WHERE rowid >= ?1 AND rowid <= ?2 AND rowid NOT IN (SELECT rowid FROM main." +
                        quoted(table) + ")",
                    &rc);
        if (!s)
            continue;
        qint64 rows = 0;
        QList<qint64> numbers;
        for (const auto& [from, to] : gaps) {
            sqlite3_reset(s.get());
            sqlite3_bind_int64(s.get(), 1, from);
            sqlite3_bind_int64(s.get(), 2, to);
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                ++rows;
                if (numbered)
                    numbers << sqlite3_column_int64(s.get(), 1);
            }
            if (rc != SQLITE_DONE)
                break;
        }
        if (rc != SQLITE_DONE)
            continue;
        std::sort(numbers.begin(), numbers.end());
        loss.rows = rows;
        loss.transactionNumbers = numbers;
        return loss;
    }
    return loss;
}

// What the user calls the rows of an entity.
QString kindOf(const QString& entity, qint64 rows) {
    static const QHash<QString, std::pair<QString, QString>> words{
        {QStringLiteral("masters"), {QStringLiteral("transaction"), QStringLiteral("transactions")}},
        {QStringLiteral("targs"), {QStringLiteral("transaction line"), QStringLiteral("transaction lines")}},
        {QStringLiteral("links"), {QStringLiteral("payment link"), QStringLiteral("payment links")}},
        {QStringLiteral("names"), {QStringLiteral("name"), QStringLiteral("names")}},
        {QStringLiteral("items"), {QStringLiteral("item"), QStringLiteral("items")}},
        {QStringLiteral("accounts"), {QStringLiteral("account"), QStringLiteral("accounts")}},
        {QStringLiteral("memTrans"),
         {QStringLiteral("memorized transaction"), QStringLiteral("memorized transactions")}},
        {QStringLiteral("activities"), {QStringLiteral("time activity"), QStringLiteral("time activities")}},
        {QStringLiteral("vehicleTrips"), {QStringLiteral("vehicle trip"), QStringLiteral("vehicle trips")}},
        {QStringLiteral("formTemplate"), {QStringLiteral("form template"), QStringLiteral("form templates")}},
        {QStringLiteral("reconReports"),
         {QStringLiteral("reconciliation report"), QStringLiteral("reconciliation reports")}},
    };
    const auto it = words.find(entity);
    if (it != words.end())
        return rows == 1 ? it->first : it->second;
    return QStringLiteral("%1 %2").arg(rows == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                                       QStringLiteral("of \u201C%1\u201D").arg(entity));
}

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

} // namespace

QString SalvageReport::lostText() const {
    QStringList parts;
    for (const SalvageLoss& l : losses) {
        if (l.rows == 0)
            continue;
        QString part = l.rows < 0 ? QStringLiteral("some %1").arg(kindOf(l.entity, 2))
                                  : QStringLiteral("%1 %2").arg(l.rows).arg(kindOf(l.entity, l.rows));
        if (!l.transactionNumbers.isEmpty()) {
            QStringList numbers;
            for (qint64 n : l.transactionNumbers)
                numbers << QString::number(n);
            part += QStringLiteral(" (%1 %2)")
                        .arg(numbers.size() == 1 ? QStringLiteral("number") : QStringLiteral("numbers"),
                             numbers.join(QStringLiteral(", ")));
        }
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

QString SalvageReport::lostSentence() const {
    const QString lost = lostText();
    return lost.isEmpty() ? QStringLiteral("Every record could be read from it.")
                          : QStringLiteral("What the damaged pages held is lost: %1.").arg(lost);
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

namespace {
// A copy of the damaged file to read from, without the query planner's statistics: a table the statistics
// call small is otherwise read whole and sorted, so that its damaged page stops every read of it, where a
// read by key goes round the page. When the statistics cannot be dropped the copy reads as it is.
bool readingCopy(const QString& damaged, const QString& copy) {
    QFile::remove(copy);
    if (!QFile::copy(damaged, copy))
        return false;
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(copy).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    sqlite3_exec(raw,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; DROP TABLE IF EXISTS sqlite_stat1; "
                 "DROP TABLE IF EXISTS sqlite_stat4;",
                 nullptr, nullptr, nullptr);
    return true;
}
} // namespace

bool salvageStoreFile(const QString& damagedFile, const QString& target, const Model& model,
                      const QString& configuration, SalvageReport* report, Error* error) {
    SalvageReport local;
    SalvageReport& out = report ? *report : local;
    out = SalvageReport();
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileWrite,
                                    QStringLiteral("The file \"%1\" is there already.").arg(target)));
        return false;
    }
    const QString copy = target + QStringLiteral("-read");
    struct RemoveCopy {
        const QString& path;
        ~RemoveCopy() { QFile::remove(path); }
    } removeCopy{copy};
    if (!readingCopy(damagedFile, copy)) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileWrite,
                                    QStringLiteral("The file \"%1\" could not be read.").arg(damagedFile)));
        return false;
    }
    const QString& damaged = copy;
    bool ok = false;
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(
            QFile::encodeName(target).constData(), &raw,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        std::unique_ptr<sqlite3, DbCloser> db(raw);
        const QByteArray uri =
            QUrl::fromLocalFile(QFileInfo(damaged).absoluteFilePath()).toEncoded() + "?mode=ro";
        sqlite3* rawOld = nullptr;
        const int oldRc = sqlite3_open_v2(
            uri.constData(), &rawOld, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        std::unique_ptr<sqlite3, DbCloser> oldDb(rawOld);
        if (oldRc == SQLITE_OK) {
            sqlite3_extended_result_codes(rawOld, 1);
            registerSqlFunctions(rawOld);
        }
        Salvager s(raw, rawOld, &out);
        if (rc == SQLITE_OK && oldRc != SQLITE_OK)
            rc = oldRc;
        if (rc != SQLITE_OK)
            s.m_error = salvageError(raw, rc, QStringLiteral("Making the salvaged file"));
        ok = rc == SQLITE_OK;
        if (ok) {
            sqlite3_extended_result_codes(raw, 1);
            ok = registerSqlFunctions(raw) &&
                 s.exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA foreign_keys=OFF; "
                        "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;",
                        QStringLiteral("Making the salvaged file"));
        }
        // The damaged file is read, never written: its journal, if any, stays as it is.
        int attachRc = SQLITE_OK;
        Statement attach = ok ? s.prepare("ATTACH DATABASE ? AS old", &attachRc) : Statement();
        if (ok && attach) {
            sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
            attachRc = sqlite3_step(attach.get());
            attach.reset();
            ok = attachRc == SQLITE_DONE;
            if (!ok)
                s.m_error = salvageError(raw, attachRc, QStringLiteral("Reading the damaged file"));
        } else if (ok) {
            ok = false;
            s.m_error = salvageError(raw, attachRc, QStringLiteral("Reading the damaged file"));
        }
        // The store's layout: a sound table's indexes come across with its rows, a damaged table's take its
        // rows as they are copied.
        QByteArray tablesSql =
            "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);";
        QByteArray keyRows;
        for (const QByteArray& statement : Store::schemaSql(model, configuration).split(';')) {
            const QByteArray one = statement.trimmed();
            if (one.startsWith("INSERT INTO Z_PRIMARYKEY"))
                keyRows += "INSERT OR IGNORE" + one.mid(6) + ';';
            else if (!one.isEmpty())
                tablesSql += one + ';';
        }
        ok = ok && s.exec("BEGIN;" + tablesSql + "COMMIT;", QStringLiteral("Making the salvaged file"));
        // The tables of the old file: its schema must be readable for anything to be salvaged.
        QSet<QByteArray> oldTables;
        if (ok) {
            int lrc = SQLITE_OK;
            Statement list = s.prepare("SELECT name FROM old.sqlite_master WHERE type = 'table'", &lrc);
            while (list && (lrc = sqlite3_step(list.get())) == SQLITE_ROW)
                oldTables.insert(
                    QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0))));
            if (lrc != SQLITE_DONE) {
                ok = false;
                s.m_error = salvageError(raw, lrc, QStringLiteral("Reading the damaged file's tables"));
            }
        }
        QHash<QByteArray, QString> entityOfTable;
        QHash<QByteArray, int> numberOfTable;
        for (const QString& name : model.configuration(configuration))
            if (const EntityDesc* e = model.entity(name)) {
                entityOfTable.insert(e->table, e->name);
                numberOfTable.insert(e->table, e->number);
            }
        QList<QByteArray> newTables;
        if (ok) {
            int lrc = SQLITE_OK;
            Statement list =
                s.prepare("SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY rowid", &lrc);
            while (list && sqlite3_step(list.get()) == SQLITE_ROW)
                newTables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
        }
        for (const QByteArray& table : std::as_const(newTables)) {
            if (!ok)
                break;
            if (!oldTables.contains(table))
                continue;
            const QList<QByteArray> mine = s.columns("main", table), theirs = s.columns("old", table);
            QList<QByteArray> common;
            for (const QByteArray& c : mine)
                if (theirs.contains(c))
                    common << c;
            const QString entity = entityOfTable.value(table, QString::fromUtf8(table));
            const QByteArray key = table == "ZMASTERS" ? QByteArrayLiteral("ZTRANSNUM") : QByteArray();
            ok = common.isEmpty() || s.copyTable(table, entity, common, mine == theirs, key);
        }
        // Every entity keeps a counter, never below a key in use or a key a lost row is known to have had.
        if (ok && !keyRows.isEmpty())
            ok = s.exec("BEGIN;" + keyRows, QStringLiteral("Salvaging the key counters"));
        for (auto it = numberOfTable.cbegin(); ok && it != numberOfTable.cend(); ++it) {
            if (!newTables.contains(it.key()))
                continue;
            ok = s.exec(
                "UPDATE Z_PRIMARYKEY SET Z_MAX = max(ifnull(Z_MAX, 0), (SELECT ifnull(max(Z_PK), 0) FROM " +
                    quoted(it.key()) + ")) WHERE Z_ENT = " + QByteArray::number(it.value()),
                QStringLiteral("Salvaging the key counters"));
        }
        ok = ok && s.exec("COMMIT", QStringLiteral("Salvaging the key counters"));
        if (ok) {
            int mrc = SQLITE_OK;
            Statement meta = s.prepare("SELECT count(*) FROM main.Z_METADATA WHERE Z_VERSION = 1", &mrc);
            ok = meta && sqlite3_step(meta.get()) == SQLITE_ROW && sqlite3_column_int(meta.get(), 0) == 1;
            if (!ok)
                s.m_error =
                    Error::make(kCocoaErrorDomain, codes::FileDamaged,
                                QStringLiteral("The company file's own description could not be read."));
        }
        ok = ok && s.exec("DETACH DATABASE old; PRAGMA journal_mode=DELETE;",
                          QStringLiteral("Finishing the salvaged file"));
        if (!ok) {
            if (!sqlite3_get_autocommit(raw))
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            setError(error, s.error());
        }
    }
    if (!ok) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        return false;
    }
    syncFile(target);
    return true;
}

} // namespace store
