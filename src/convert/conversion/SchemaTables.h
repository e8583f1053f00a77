#pragma once

// The table toolkit of the SQLite schema upgrades, on a connection of its own to the copy being upgraded.
// SQLite adds a column only at the end and cannot drop or rename one, so those changes rebuild the table:
// each rebuild is one transaction that leaves the table and its rows as they were when any statement
// fails. Names read from the file are checked before they reach a statement, and always quoted; the
// connection refuses attachments, triggers, views and schema changes other than the toolkit's own.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace convert {

// One table's schema as the upgrade works with it.
struct TableDescription {
    QString firstPart; // the CREATE statement before its column list ("CREATE TABLE name ")
    QString table;
    QStringList columnNames;
    QHash<QString, QString> columnTraits; // name -> type and constraints, as written
};

// An identifier the upgrade accepts: a letter or underscore, then letters, digits and underscores.
bool isPlainIdentifier(const QString& name);
// Column traits the upgrade accepts: INTEGER, TEXT, BOOL, BLOB, REAL, NUMERIC, VARCHAR, TIMESTAMP, FLOAT,
// PRIMARY KEY, NOT NULL and DEFAULT with a literal (a number, NULL or a quoted text without quotes inside).
bool isAcceptedTraits(const QString& traits);
// Splits a stored CREATE TABLE statement; false with the reason when it is none the upgrade accepts.
bool parseTableSql(const QString& sql, TableDescription* out, QString* reason);
// The column list of a description, "name traits" joined by ",".
QString columnList(const TableDescription& d);

// The last run of decimal digits of a text as a number (saturating at 2^32 - 1, read back as a signed
// 32-bit integer); 0 for a text without digits.
int docNumOf(const QByteArray& text);

class SchemaConnection {
public:
    // Opens the copy read-write; none (with the reason) when it cannot be opened or holds a trigger or view.
    static std::unique_ptr<SchemaConnection> open(const QString& path, QString* reason);
    ~SchemaConnection();
    SchemaConnection(const SchemaConnection&) = delete;
    SchemaConnection& operator=(const SchemaConnection&) = delete;

    // One statement, its result checked; the first failure is kept and every later call fails.
    bool exec(const QString& sql);
    // One statement of the toolkit that changes the schema (allowed only through here).
    bool execSchema(const QString& sql);
    bool begin();
    bool commit();
    void rollback();
    const QString& error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

    bool tableDescription(const QString& table, TableDescription* out);
    // Rebuilds the table as `to`, copying the columns of `from` into the same-indexed ones of `into`.
    bool rebuild(const TableDescription& to, const QStringList& into, const QStringList& from);
    // The column added before `before` (rebuilt), or at the end when none is given; then every row set to
    // the literal default when one is given.
    bool addColumn(const QString& table, const QString& name, const QString& traits,
                   const QString& defaultValue, const QString& before);
    // Columns added at the end in one transaction, as addColumn adds each, with every row's defaults set
    // by one UPDATE rather than one per column.
    struct NewColumn {
        QString name;
        QString traits;
        QString defaultValue;
    };
    bool addColumns(const QString& table, const QList<NewColumn>& columns);
    bool dropColumns(const QString& table, const QStringList& names);
    bool renameColumn(const QString& table, const QString& from, const QString& to);
    // A field of `bits` bits split out of a packed column, from the running bit position.
    void startBitfield() { m_bitShifter = 0; }
    void skipBits(int n) { m_bitShifter += n; }
    bool addBitColumn(const QString& table, const QString& name, int bits, const QString& packed);
    // Drops the packed column once its fields are split out.
    bool endBitfield(const QString& table, const QString& packed);
    // Sets a breadcrumb of companySettings to 1 (one row per key).
    bool dropBreadCrumb(const QString& key);
    // One statement's integer first column, row by row.
    bool selectIntegers(const QString& sql, QList<qint64>* out);
    // A one-character tag put in front of every value of the column.
    bool prepend(const QString& prefix, const QString& column, const QString& table);
    // Replaces a column's traits by a rebuild; with documentNum set, an INTEGER column of that name goes
    // just before it, holding docNum of the column in every row.
    bool resetTraits(const QString& table, const QString& column, const QString& traits, bool addDocumentNum);
    // Sets columns to literals in the rows whose `column` equals `equals` (a literal), as one UPDATE that
    // picks the rows by their record numbers.
    bool setWhere(const QString& table, const QList<std::pair<QString, QString>>& values,
                  const QString& column, const QString& equals);
    // Creates a table of the given columns ("name traits" each) in one transaction, dropping one of the
    // name first when asked.
    bool createTable(const QString& table, const QStringList& columns, bool dropFirst);

    // While gathering, the toolkit's changes to a table are held back and written together (one rebuild, or
    // the added columns alone) when a statement reads or writes what they changed, or at writeGathered():
    // a chain of steps then copies a table once where each step alone would copy or update every row
    // again. What the file holds in the end is what the changes made one by one would leave.
    void gatherChanges(bool on) { m_gathering = on; }
    // Writes every change held back; false with the connection's error.
    bool writeGathered();

    sqlite3* handle() const { return m_db; }

private:
    SchemaConnection() = default;
    static int authorize(void* self, int action, const char* a, const char* b, const char* db,
                         const char* trigger);
    bool fail(const QString& what);

    // Where a column of a held table takes its values from when the table is written: an expression over
    // the columns of the table as stored, and the traits its value was last given (the affinity).
    struct Source {
        QString expr;
        QSet<QString> reads;   // the stored columns the expression reads
        QString stored;        // the stored column it is unchanged, or empty
        QString traits;        // the traits the value went in with
        bool assigned = false; // a value set for every row, not the new column's empty one
    };
    struct Held {
        TableDescription stored;
        TableDescription layout;
        QHash<QString, Source> sources;
        bool rebuild = false; // false: only columns added at the end
    };
    Held* held(const QString& table);
    Held& hold(const TableDescription& stored);
    bool writeHeld(const QString& table);
    bool holdRebuild(const TableDescription& to, const QStringList& into, const QStringList& from);
    bool canHoldColumn(const TableDescription& current, const QString& name, const QString& traits) const;
    bool holdColumn(const TableDescription& current, const QString& name, const QString& traits,
                    const QString& defaultValue);
    bool isUnchanged(const Held& h, const QString& column) const;
    // Prepares one statement; held tables it reads or writes in a way the stored table cannot answer are
    // written first.
    int prepare(const QByteArray& sql, sqlite3_stmt** out, const char** tail);
    bool rebuildNow(const TableDescription& to, const QString& into, const QString& from);
    bool beginWork(bool* nested);
    bool endWork(bool nested, bool ok);

    sqlite3* m_db = nullptr;
    QString m_error;
    bool m_schemaWrites = false;
    int m_bitShifter = 0;
    bool m_gathering = false;
    std::map<QString, Held> m_held; // by table name in lower case
    std::vector<QString> m_heldOrder;
    // What a statement being prepared touches: (action, first and second argument).
    bool m_collecting = false;
    std::vector<std::tuple<int, QString, QString>> m_touched;
};

} // namespace convert
