#pragma once

// One SQLite connection for the work that needs the database under the store: recognising files,
// reading schema versions, upgrading, moving data between stores and repairing tables. One statement
// at a time, stepped row by row with its columns read in order; nested exclusive transactions.
//
// Values from outside text are bound to the statement's parameters ("?"), never spliced into the SQL.
// A busy database is waited for a bounded time; after that the call fails instead of hanging.

#include "records/BLOB.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

class SQLite {
public:
    using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
    using Comparer = int (*)(void*, int, const void*, int, const void*);

    // Opens an existing file (never creates one); none when it cannot be opened. A connection that one
    // thread alone uses can go without the library's lock around every call.
    static std::unique_ptr<SQLite> SQLiteWithFile(const QString& path, bool readOnly, bool noCache,
                                                  bool oneThread = false);
    ~SQLite();
    SQLite(const SQLite&) = delete;
    SQLite& operator=(const SQLite&) = delete;

    // How long a busy database is waited for before a call gives up (30 seconds unless set).
    static void setBusyLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds busyLimit();

    // Drops the prepared statement and sets the SQL of the next one.
    void setQuery(const QString& sql);
    const QString& query() const { return m_query; }
    // Binds a value to parameter index (1-based) of the current query; false when it cannot be bound.
    // Bindings are kept until the next setQuery.
    bool bind(int index, const QVariant& value);
    // True while a row is available; false at the end (the next step runs the query again) or on an error.
    bool step();
    // Runs a whole SQL text and answers SQLite's result code (0 for success).
    int exec(const QString& sql);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString lastError() const;

    // Column readers: the next column of the current row.
    QString columnNSString();
    QDateTime columnNSDate();
    QVariant columnDouble();    // not-a-number for NULL, empty or "NULL..." text
    QVariant columnNSInteger(); // 0 for NULL
    int columnInt();
    bool columnBool();
    BLOB columnBLOB(); // the column's bytes as encoded text of a binary value
    int columnNumber() const { return m_columnNumber; }
    // For a reader that takes a row's columns straight from the statement: the statement (none before
    // the first step), and the next column passed over once it has been taken.
    sqlite3_stmt* statement() const { return m_statement; }
    void skipColumn() { ++m_columnNumber; }
    // The date of a column's text in the common form, four, two and two digits making a valid date
    // after 1901; none for anything else, which columnNSDate reads the general way.
    static std::optional<QDate> plainDate(const unsigned char* text, int bytes);
    // Whether a column's text stands for no date: empty, "NULL..." or one of the three days that meant none.
    static bool noDate(const unsigned char* text, int bytes);
    // The date a column's text stands for, as columnNSDate reads it.
    static QDateTime dateOfText(const unsigned char* text, int bytes);

    bool addFunction(const QString& name, int numArguments, ScalarFunction function);
    bool addCollation(const QString& name, Comparer comparer);

    // Opens one level; the outermost opens an exclusive transaction. False when that could not be
    // opened: the level still counts (end it as usual), but the transaction is marked to roll back.
    bool beginTransaction();
    // Closes one level (or every level); the outermost close commits unless any level asked not to.
    // True when the work stands to be committed (an inner level) or was committed (the outermost);
    // false once the transaction rolls back or its COMMIT failed. A failed COMMIT that leaves the
    // transaction open is rolled back, so the connection is never left inside it.
    bool endTransaction(bool commit, bool endAll);
    int nestedBeginTransactionCounter() const { return m_nested; }
    bool commitTransaction() const { return m_commit; }
    // "PRAGMA synchronous = NORMAL" when true, "OFF" when false; false when the pragma failed.
    bool setSynchronizationLevel(bool normal);

private:
    SQLite() = default;
    bool prepare();
    void finalize();
    // Runs the call until it is not busy or the busy limit is reached; answers its last result.
    template <class F>
    int retryWhileBusy(F&& call);

    sqlite3* m_db = nullptr;
    QString m_query;
    QByteArray m_queryText;
    sqlite3_stmt* m_statement = nullptr;
    QList<QPair<int, QVariant>> m_bindings;
    int m_nested = 0;
    bool m_commit = true;
    int m_columnNumber = 0;
};
