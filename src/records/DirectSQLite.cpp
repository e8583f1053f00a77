/*
 * Runs SQL on one SQLite connection, with at most one prepared statement whose columns are read
 * through a running index. A query passes from setQuery through bind to step, which prepares it on
 * demand and sets the index back to 0 for each row; exec runs a whole text and drops the open
 * statement first. Preparing, stepping and exec share a retry loop that waits for a busy database
 * up to a process-wide limit. Transactions nest by a counter: only the outermost begin and end
 * send SQL, and a shared commit flag lets one level veto the whole.
 */
#include "records/DirectSQLite.h"

#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "records/RecordBase.h"
#include "store/Store.h"

#include <QDate>
#include <QThread>
#include <QTimeZone>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A function-local static holds the limit, so the setter, the getter and the retry loop see one
// value for the whole process, not one for each connection.
std::chrono::milliseconds& limit() {
    static std::chrono::milliseconds l{30000};
    return l;
}

void logLine(const QString& text) {
    DebugPrint(text);
}

} // namespace

void SQLite::setBusyLimit(std::chrono::milliseconds l) {
    limit() = l;
}

std::chrono::milliseconds SQLite::busyLimit() {
    return limit();
}

template <class F>
int SQLite::retryWhileBusy(F&& call) {
    using clock = std::chrono::steady_clock;
    // The steady clock keeps a change of the system time from altering the wait. The deadline is
    // fixed before the first call, so time spent inside the calls counts too.
    const auto deadline = clock::now() + limit();
    int rc = call();
    // With extended result codes the low byte holds the primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xFF gives 5, SQLITE_BUSY, so it is retried as well.
    while ((rc & 0xFF) == SQLITE_BUSY) {
        const auto now = clock::now();
        if (now >= deadline) {
            logLine(QStringLiteral("SQLITE_BUSY: gave up waiting"));
            return rc;
        }
        logLine(QStringLiteral("SQLITE_BUSY: sleeping fow a while..."));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // Sleeps a second or the time left, whichever is less: 1000 ms with 2500 left, 300 ms with
        // 300 left. The lower bound of 1 covers a remainder under a millisecond, which the cast
        // turns into 0.
        QThread::msleep(ulong(std::min<qint64>(1000, std::max<qint64>(1, left.count()))));
        rc = call();
    }
    return rc;
}

std::unique_ptr<SQLite> SQLite::SQLiteWithFile(const QString& path, bool readOnly, bool noCache,
                                               bool oneThread) {
    std::unique_ptr<SQLite> s(new SQLite());
    // SQLITE_OPEN_CREATE is absent from the flags, so a missing path fails here and leaves no
    // empty database behind.
    const int flags = (oneThread ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX) |
                      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. It carries the error text and has
        // to be closed here, because the object does not own it yet.
        if (db) {
            logLine(QStringLiteral("Can't open database:%1 error:%2\n")
                        .arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
            sqlite3_close(db);
        } else {
            logLine(QStringLiteral("Can't open database:%1\n").arg(path));
        }
        return nullptr;
    }
    // From here the destructor closes the handle, and the exec calls below find it set.
    s->m_db = db;
    const int erc = s->retryWhileBusy([&] { return sqlite3_extended_result_codes(db, 1); });
    if (erc != SQLITE_OK)
        logLine(
            QStringLiteral("Can't execute \"%1\": %2\n")
                .arg(QStringLiteral("sqlite3_extended_result_codes"), QString::fromUtf8(sqlite3_errmsg(db))));
    // A positive cache_size counts pages, so the memory it allows grows with the page size of the
    // database.
    if (!noCache)
        s->exec(QStringLiteral("PRAGMA cache_size=40000;"));
    // SQLite then does not wait for writes to reach the disk; setSynchronizationLevel(true) turns
    // waiting back on for work that needs it.
    s->exec(QStringLiteral("PRAGMA synchronous=OFF;"));
    s->exec(QStringLiteral("PRAGMA fullfsync=0;"));
    if (!readOnly)
        store::zeroDeletedContent(db);
    return s;
}

SQLite::~SQLite() {
    close();
}

QString SQLite::lastError() const {
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

// Clearing the pointer allows repeated calls and tells prepare that a new statement is needed.
void SQLite::finalize() {
    if (m_statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

// The UTF-8 form is made once, so retries and later prepares use the same bytes. Bindings go too,
// since their indexes belong to the old query's parameters.
void SQLite::setQuery(const QString& sql) {
    finalize();
    m_bindings.clear();
    m_query = sql;
    m_queryText = sql.toUtf8();
}

// The value is only stored here; an index beyond the query's parameters shows up when step
// prepares. Binding an index twice keeps both entries, and the later one wins because prepare
// applies them in order.
bool SQLite::bind(int index, const QVariant& value) {
    if (index < 1)
        return false;
    m_bindings.append({index, value});
    if (m_statement) {
        sqlite3_reset(m_statement);
        finalize(); // bound afresh at the next prepare
    }
    return true;
}

// An existing statement is kept, which lets step call this for each row.
bool SQLite::prepare() {
    if (m_statement || m_query.isEmpty() || !m_db)
        return m_statement != nullptr;
    const int rc = retryWhileBusy(
        [&] { return sqlite3_prepare_v2(m_db, m_queryText.constData(), -1, &m_statement, nullptr); });
    if (rc != SQLITE_OK) {
        logLine(lastError());
        finalize();
        return false;
    }
    for (const auto& [index, v] : m_bindings) {
        int brc = SQLITE_OK;
        // In Qt 6 a variant holding a null QString is not itself null, so it takes the text branch
        // and binds empty text, not NULL.
        if (!v.isValid() || v.isNull()) {
            brc = sqlite3_bind_null(m_statement, index);
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as the local array is gone before the
            // statement is stepped.
            brc = sqlite3_bind_text(m_statement, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            brc = sqlite3_bind_blob(m_statement, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            // Tested before the integer conversion, which floating values would also pass: 2.5
            // would be bound as a whole number.
            brc = sqlite3_bind_double(m_statement, index, v.toDouble());
        } else if (v.canConvert<qlonglong>()) {
            brc = sqlite3_bind_int64(m_statement, index, v.toLongLong());
        } else {
            brc = SQLITE_MISMATCH;
        }
        if (brc != SQLITE_OK) {
            logLine(lastError());
            finalize();
            return false;
        }
    }
    return true;
}

bool SQLite::step() {
    m_columnNumber = 0;
    if (!prepare())
        return false;
    const int rc = retryWhileBusy([&] { return sqlite3_step(m_statement); });
    if (rc == SQLITE_ROW || rc == SQLITE_OK)
        return true;
    if (rc == SQLITE_DONE) {
        finalize(); // the next step runs the query again from its start
        return false;
    }
    logLine(lastError());
    return false;
}

// Calling this inside a step loop ends that loop's query: its statement is dropped, and the next
// step would prepare the SQL given here.
int SQLite::exec(const QString& sql) {
    setQuery(sql);
    if (!m_db)
        return SQLITE_MISUSE;
    const int rc = retryWhileBusy(
        [&] { return sqlite3_exec(m_db, m_queryText.constData(), nullptr, nullptr, nullptr); });
    if (rc != SQLITE_OK)
        logLine(lastError());
    setQuery(sql);
    return rc;
}

// The empty query finalizes the statement before its connection goes. A second close, such as the
// destructor's, finds nothing left to do.
void SQLite::close() {
    setQuery(QString());
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QString SQLite::columnNSString() {
    const int i = m_columnNumber++;
    if (!m_statement)
        return EmptyText();
    // The text is fetched before its size, so that the count is that of the UTF-8 form.
    const unsigned char* t = sqlite3_column_text(m_statement, i);
    const int n = sqlite3_column_bytes(m_statement, i);
    if (!t || n == 0)
        return EmptyText();
    return QString::fromUtf8(reinterpret_cast<const char*>(t), n);
}

std::optional<QDate> SQLite::plainDate(const unsigned char* t, int n) {
    const auto digits = [t](int from, int count) {
        int v = 0;
        for (int k = from; k < from + count; ++k) {
            if (t[k] < '0' || t[k] > '9')
                return -1;
            v = v * 10 + (t[k] - '0');
        }
        return v;
    };
    if (!t || n < 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // A group with a non-digit is -1 and fails here: "2024-0x-15" has month -1. A day in 1901
    // fails too and is left to the general reading in dateOfText.
    if (y > 1901 && m > 0 && d > 0 && QDate::isValid(y, m, d))
        return QDate(y, m, d);
    return std::nullopt;
}

bool SQLite::noDate(const unsigned char* t, int n) {
    if (!t || n <= 0)
        return true;
    // The length test comes first so that memcmp does not read past a short text.
    const auto is = [t, n](const char* text, int length) {
        return n >= length && std::memcmp(t, text, size_t(length)) == 0;
    };
    // A day is read from the first ten bytes, whatever follows them.
    return is("NULL", 4) || is("1900-00-00", 10) || is("1900-01-01", 10) || is("1901-01-01", 10);
}

QDateTime SQLite::columnNSDate() {
    const int i = m_columnNumber++;
    if (!m_statement)
        return DistantPast();
    const unsigned char* t = sqlite3_column_text(m_statement, i);
    return dateOfText(t, sqlite3_column_bytes(m_statement, i));
}

QDateTime SQLite::dateOfText(const unsigned char* t, int n) {
    if (noDate(t, n))
        return DistantPast();
    if (const std::optional<QDate> plain = plainDate(t, n))
        return QDateTime(*plain, QTime(0, 0), QTimeZone::utc());
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(t), std::min(n, 10));
    QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        QString fixed = text;
        // A month or day of 00 becomes 01: "2023-05-00" reads as 2023-05-01 and "2023-00-00" as
        // 2023-01-01.
        fixed.replace(QLatin1String("-00"), QLatin1String("-01"));
        d = QDate::fromString(fixed, QStringLiteral("yyyy-MM-dd"));
    }
    if (!d.isValid())
        return DistantPast();
    return QDateTime(d, QTime(0, 0), QTimeZone::utc());
}

QVariant SQLite::columnDouble() {
    const int i = m_columnNumber++;
    if (!m_statement)
        return std::numeric_limits<double>::quiet_NaN();
    // The text is examined first because sqlite3_column_double gives 0.0 for NULL, which could not
    // be told from a stored zero.
    const unsigned char* t = sqlite3_column_text(m_statement, i);
    if (!t || !*t || std::strncmp(reinterpret_cast<const char*>(t), "NULL", 4) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return sqlite3_column_double(m_statement, i);
}

QVariant SQLite::columnNSInteger() {
    const int i = m_columnNumber++;
    return m_statement ? QVariant(qlonglong(sqlite3_column_int(m_statement, i))) : QVariant(qlonglong(0));
}

int SQLite::columnInt() {
    const int i = m_columnNumber++;
    return m_statement ? sqlite3_column_int(m_statement, i) : 0;
}

bool SQLite::columnBool() {
    return columnInt() != 0;
}

BLOB SQLite::columnBLOB() {
    const int i = m_columnNumber++;
    if (!m_statement)
        return BLOB::blobWithEncodedBytes(nullptr, 0);
    const void* b = sqlite3_column_blob(m_statement, i);
    const int n = sqlite3_column_bytes(m_statement, i);
    return BLOB::blobWithEncodedBytes(static_cast<const char*>(b), n);
}

bool SQLite::addFunction(const QString& name, int numArguments, ScalarFunction function) {
    return m_db && sqlite3_create_function(m_db, name.toUtf8().constData(), numArguments, SQLITE_UTF8,
                                           nullptr, function, nullptr, nullptr) == SQLITE_OK;
}

bool SQLite::addCollation(const QString& name, Comparer comparer) {
    // No user pointer is registered, so the comparer receives null as its first argument.
    return m_db && sqlite3_create_collation(m_db, name.toUtf8().constData(), SQLITE_UTF8, nullptr,
                                            comparer) == SQLITE_OK;
}

bool SQLite::beginTransaction() {
    bool begun = true;
    // EXCLUSIVE goes before TRANSACTION: after it SQLite takes the word for the transaction's name and
    // begins a deferred transaction, which locks nothing until its first write.
    if (m_nested == 0 && exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")) != SQLITE_OK) {
        // Without a transaction the statements until the end would each commit on their own; the
        // caller is told, and the end does not report them as one committed transaction.
        m_commit = false;
        begun = false;
    }
    ++m_nested;
    return begun;
}

// With two levels open, an inner end(false) clears the flag, leaves the counter at 1 and returns
// false; the outer end(true) then reaches 0, skips the COMMIT and rolls back.
bool SQLite::endTransaction(bool commit, bool endAll) {
    if (!commit)
        m_commit = false;
    // The counter stops at 0, since a negative count would make the next beginTransaction skip its
    // BEGIN.
    if (m_nested > 0)
        --m_nested;
    if (endAll)
        m_nested = 0;
    if (m_nested > 0)
        return m_commit;
    if (m_commit && exec(QStringLiteral("COMMIT TRANSACTION")) == SQLITE_OK)
        return true;
    // Set back for the next transaction, so that one veto does not carry over.
    m_commit = true;
    // A commit refused by a deferred constraint or a lock keeps the transaction open; a failed begin
    // left none to roll back. A failed rollback is logged by exec.
    if (m_db && sqlite3_get_autocommit(m_db) == 0)
        exec(QStringLiteral("ROLLBACK TRANSACTION"));
    return false;
}

// SQLite refuses to change this level inside a transaction, so call it while none is open.
bool SQLite::setSynchronizationLevel(bool normal) {
    return exec(normal ? QStringLiteral("PRAGMA synchronous = NORMAL")
                       : QStringLiteral("PRAGMA synchronous = OFF")) == SQLITE_OK;
}
