/*
 * Changes the table layouts of an SQLite file, reading a table's stored CREATE statement into
 * names and traits and writing a new layout either by ALTER TABLE or by copying the rows into a
 * fresh table. While gathering is on, changes that can wait are kept in memory per table, as the
 * layout to reach plus an expression for each column's values, so that several steps cost one copy
 * of the rows. Statements that go through exec() or selectIntegers() pass prepare(), which first
 * writes the held tables whose pending changes the statement would notice. The first error text is
 * kept and makes later steps return false. Held changes reach the file only through writeHeld(),
 * so writeGathered() has to run before the final commit, because neither COMMIT nor the destructor
 * writes them.
 */
#include "convert/conversion/SchemaTables.h"

#include "store/Store.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace convert {

namespace {

// Adds the quotes without doubling any inside the name, so the name must have passed
// isPlainIdentifier() or come from a parsed TableDescription.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A default the upgrade writes as it is: a number, NULL or a quoted text without quotes inside.
bool isDefaultLiteral(const QString& value) {
    // The matched text goes into SQL unchanged, so the pattern covers the whole value. -1.5 and
    // 'abc' pass; 'it''s' does not, nor does a lower-case null.
    static const QRegularExpression literal(QStringLiteral("^(?:-?[0-9]+(?:\\.[0-9]+)?|NULL|'[^']*')$"));
    return literal.match(value).hasMatch();
}

// SQL form of docNumOf(), so that a rebuild can fill a number column while it copies the rows.
// NULL gives 0, the same as a text without digits.
void docNumFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    // The text is asked for before its length: sqlite3_value_text() may convert the value, for
    // instance from an integer, and the byte count must be that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int(context, docNumOf(QByteArray(text ? text : "", text ? n : 0)));
}

} // namespace

// Names cannot be bound as parameters in SQL and are pasted into statements, so callers pass them
// through this test first. Letters are ASCII only and the first character is not a digit, which
// also rules out the empty name.
bool isPlainIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Accepts a run of known types and constraints in any order and any letter case, such as "INTEGER
// NOT NULL DEFAULT 0". At least one item is needed, so an empty text fails, and CHECK, REFERENCES
// or COLLATE fail because they are not in the list.
bool isAcceptedTraits(const QString& traits) {
    static const QRegularExpression accepted(
        QStringLiteral(
            "^\\s*(?:(?:INTEGER|TEXT|BOOL|BOOLEAN|BLOB|REAL|NUMERIC|VARCHAR|TIMESTAMP|FLOAT|"
            "PRIMARY\\s+KEY|NOT\\s+NULL|DEFAULT\\s+(?:-?[0-9]+(?:\\.[0-9]+)?|NULL|'[^']*'))\\s*)+$"),
        QRegularExpression::CaseInsensitiveOption);
    return accepted.match(traits).hasMatch();
}

// Splits a stored CREATE TABLE statement into its table name, its column order and the traits of
// each column. It is deliberately narrow: whatever it cannot take apart exactly is refused with a
// reason, and *out is written only on success.
bool parseTableSql(const QString& sql, TableDescription* out, QString* reason) {
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    // The first closing parenthesis must also end the statement. With VARCHAR(20) or a CHECK (...)
    // in the list, text remains after it and the table is refused, which is what makes the plain
    // split at commas below workable.
    const qsizetype close = sql.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0 || !sql.mid(close + 1).trimmed().isEmpty())
        return refuse(QStringLiteral("The table's statement has no plain column list."));
    const QRegularExpressionMatch m = head.match(sql.left(open));
    if (!m.hasMatch())
        return refuse(QStringLiteral("The table's statement is not a plain CREATE TABLE."));
    TableDescription d;
    d.firstPart = sql.left(open);
    d.table = m.captured(1);
    // A comma inside a quoted default also splits here: DEFAULT 'a,b' leaves the part DEFAULT 'a,
    // whose traits are then refused rather than misread.
    for (const QString& part : sql.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
        const QString column = part.trimmed();
        const qsizetype space = column.indexOf(QRegularExpression(QStringLiteral("\\s")));
        QString name = space < 0 ? column : column.left(space);
        // A name the upgrade itself wrote is quoted; its inside must still be a plain identifier.
        if (name.size() > 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        const QString traits = space < 0 ? QString() : column.mid(space + 1).trimmed();
        if (!isPlainIdentifier(name) || d.columnTraits.contains(name))
            return refuse(QStringLiteral("The table %1 has a column of an unexpected name.").arg(d.table));
        if (!isAcceptedTraits(traits))
            return refuse(QStringLiteral("The column %1.%2 has unexpected traits.").arg(d.table, name));
        d.columnNames << name;
        d.columnTraits.insert(name, traits);
    }
    *out = d;
    return true;
}

// The reverse of parseTableSql(): columnNames gives the order and columnTraits is looked up by
// name. Traits left in the map for a column no longer in columnNames therefore do no harm.
QString columnList(const TableDescription& d) {
    QStringList columns;
    for (const QString& name : d.columnNames)
        columns << quoted(name) + QLatin1Char(' ') + d.columnTraits.value(name);
    return columns.join(QLatin1Char(','));
}

// Takes the last run of ASCII digits in the text, wherever it stands: "INV-7/0042b" drops the b,
// then reads 0042 and gives 42. A text without digits gives 0.
int docNumOf(const QByteArray& text) {
    qsizetype end = text.size();
    while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9'))
        --end;
    if (end == 0)
        return 0;
    qsizetype start = end;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    quint64 value = 0;
    for (qsizetype i = start; i < end; ++i) {
        value = value * 10 + quint64(text[i] - '0');
        // The value is capped at the largest 32-bit unsigned number, which also keeps the 64-bit
        // sum from overflowing on long digit runs.
        if (value > 0xFFFFFFFFull) {
            value = 0xFFFFFFFFull;
            break;
        }
    }
    // The 32 bits are reread as signed, so large numbers turn negative: 3000000000 gives
    // -1294967296, and a capped value gives -1.
    return int(qint32(quint32(value)));
}

// ---- The connection

std::unique_ptr<SchemaConnection> SchemaConnection::open(const QString& path, QString* reason) {
    std::unique_ptr<SchemaConnection> c(new SchemaConnection());
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return nullptr;
    };
    // Without the create flag a missing file is an error instead of a new empty database. On this
    // and the later refusals c goes out of scope, and its destructor closes the handle.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c->m_db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return refuse(QStringLiteral("The copy cannot be opened."));
    sqlite3_extended_result_codes(c->m_db, 1);
    sqlite3_busy_timeout(c->m_db, 5000);
    // These settings must be in force before the schema is used: direct writes to the schema table
    // are blocked, and expressions stored in the schema cannot call functions registered by the
    // application, docNum included.
    if (sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK ||
        !store::zeroDeletedContent(c->m_db))
        return refuse(QStringLiteral("The copy cannot be opened safely."));
    // A trigger would run its own statements during the updates and copies made here, and
    // parseTableSql() describes only tables, so a file with either kind of object is turned away
    // before anything is changed.
    int triggersOrViews = 0;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c->m_db, "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')",
                           -1, &s, nullptr) != SQLITE_OK ||
        sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_finalize(s);
        return refuse(QStringLiteral("The file's schema cannot be read."));
    }
    triggersOrViews = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (triggersOrViews != 0)
        return refuse(
            QStringLiteral("The company file holds triggers or views, which company files of Tallyfold "
                           "never have; it is not converted."));
    // The authorizer gets the bare object pointer. It stays valid when the unique_ptr is handed to
    // the caller, because only the pointer's owner moves, not the object.
    sqlite3_set_authorizer(c->m_db, &SchemaConnection::authorize, c.get());
    if (sqlite3_create_function(c->m_db, "docNum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                &docNumFunction, nullptr, nullptr) != SQLITE_OK)
        return refuse(QStringLiteral("The copy cannot be prepared."));
    return c;
}

// A transaction still open here was not finished by its step, so it is rolled back. Held changes
// that were never written are dropped with the object.
SchemaConnection::~SchemaConnection() {
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

// SQLite calls this while it compiles a statement, once for each thing the statement would touch.
// That serves two ends: prepare() collects the calls to learn which tables and columns are
// involved, and statements that change the schema are denied unless execSchema() has opened the
// way.
int SchemaConnection::authorize(void* self, int action, const char* a, const char* b, const char*,
                                const char*) {
    auto* c = static_cast<SchemaConnection*>(self);
    if (c->m_collecting)
        c->m_touched.emplace_back(action, QString::fromUtf8(a ? a : ""), QString::fromUtf8(b ? b : ""));
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
        return SQLITE_DENY;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_ALTER_TABLE:
        return c->m_schemaWrites ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// Keeps the first error, since later ones are mostly its consequences. sqlite3_errmsg() reports on
// the connection's latest call, so no other call that resets it may come between the failure and
// this one.
bool SchemaConnection::fail(const QString& what) {
    if (m_error.isEmpty())
        m_error = what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

// Runs one statement to its end and discards its rows. It does nothing once an error is recorded,
// so chains of calls can be joined with && and clean-up after an error has to call sqlite3_exec()
// directly.
bool SchemaConnection::exec(const QString& sql) {
    if (failed())
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    int rc = prepare(text, &s, &tail);
    // prepare() may have failed while writing held tables; that error is already recorded and
    // describes the cause better than this statement would.
    if (failed()) {
        sqlite3_finalize(s);
        return false;
    }
    // One statement per call: anything after it is refused, never run.
    if (rc == SQLITE_OK && tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(s);
        m_error = QStringLiteral("More than one statement: %1").arg(sql);
        return false;
    }
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE || rc == SQLITE_OK ? true : fail(sql);
}

// The permission spans both compiling and running, as SQLite may compile a statement again while
// it runs. The earlier value is put back rather than false, so a nested call does not end an outer
// permission.
bool SchemaConnection::execSchema(const QString& sql) {
    const bool was = m_schemaWrites;
    m_schemaWrites = true;
    const bool ok = exec(sql);
    m_schemaWrites = was;
    return ok;
}

// IMMEDIATE takes the write lock at once, so a locked file shows up here, after the busy timeout,
// and not halfway through the changes.
bool SchemaConnection::begin() {
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SchemaConnection::commit() {
    return exec(QStringLiteral("COMMIT"));
}

// Bypasses exec(), which refuses to run after an error, the very case a rollback is for. Without
// an open transaction it does nothing.
void SchemaConnection::rollback() {
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Gives the layout a step should build on. For a held table that is the pending layout, not the
// stored one, so that successive steps add up even though the file has not changed yet.
bool SchemaConnection::tableDescription(const QString& table, TableDescription* out) {
    if (failed())
        return false;
    if (!isPlainIdentifier(table)) {
        m_error = QStringLiteral("Unexpected table name %1").arg(table);
        return false;
    }
    if (const Held* h = held(table)) {
        *out = h->layout;
        return true;
    }
    sqlite3_stmt* s = nullptr;
    const QByteArray name = table.toUtf8();
    QString sql;
    if (sqlite3_prepare_v2(m_db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &s,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    QString reason;
    if (sql.isEmpty() || !parseTableSql(sql, out, &reason)) {
        m_error = sql.isEmpty() ? QStringLiteral("The table %1 is missing.").arg(table) : reason;
        return false;
    }
    if (out->table.compare(table, Qt::CaseInsensitive) != 0) {
        m_error = QStringLiteral("The table %1 is stored under another name.").arg(table);
        return false;
    }
    return true;
}

// Gives the table the layout "to", filling each column of "into" from the entry of "from" at the
// same position. Columns of "to" missing from "into" get the default of their traits, or NULL.
bool SchemaConnection::rebuild(const TableDescription& to, const QStringList& into, const QStringList& from) {
    if (failed())
        return false;
    if (m_gathering && holdRebuild(to, into, from))
        return true;
    // The failure test is repeated because holdRebuild() may have recorded an error. If it merely
    // declined, earlier held changes go to the file first, since the "from" names refer to the
    // layout that includes them.
    if (failed() || !writeHeld(to.table))
        return false;
    // The source side may hold an expression the toolkit itself wrote (docNum of a column).
    auto names = [](const QStringList& list) {
        QStringList q;
        for (const QString& n : list)
            q << (isPlainIdentifier(n) ? quoted(n) : n);
        return q.join(QLatin1Char(','));
    };
    return rebuildNow(to, names(into), names(from));
}

// SQLite's ALTER TABLE cannot insert a column in the middle or change its traits, so the old table
// is renamed, the new one created under its name, the rows copied and the old one dropped. All
// four steps share one transaction or savepoint, so a failure leaves the table as it was.
bool SchemaConnection::rebuildNow(const TableDescription& to, const QString& into, const QString& from) {
    bool nested = false;
    if (!beginWork(&nested))
        return false;
    const bool ok =
        execSchema(QStringLiteral("ALTER TABLE %1 RENAME TO tempTableCopy").arg(quoted(to.table))) &&
        execSchema(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(to.table), columnList(to))) &&
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM tempTableCopy")
                 .arg(quoted(to.table), into, from)) &&
        execSchema(QStringLiteral("DROP TABLE tempTableCopy"));
    return endWork(nested, ok);
}

// A transaction of its own, or a savepoint inside one a step holds open.
bool SchemaConnection::beginWork(bool* nested) {
    *nested = !sqlite3_get_autocommit(m_db);
    return *nested ? exec(QStringLiteral("SAVEPOINT toolkit")) : begin();
}

bool SchemaConnection::endWork(bool nested, bool ok) {
    if (ok && (nested ? exec(QStringLiteral("RELEASE toolkit")) : commit()))
        return true;
    // ROLLBACK TO undoes the work but leaves the savepoint itself open, hence the RELEASE after
    // it. The surrounding transaction stays open for the step that began it.
    if (nested)
        sqlite3_exec(m_db, "ROLLBACK TO toolkit; RELEASE toolkit", nullptr, nullptr, nullptr);
    else
        rollback();
    return false;
}

// Adds one column, at the end or in front of "before"; a "before" the table does not have means
// the end. An empty defaultValue leaves existing rows with the default of the traits, or NULL.
bool SchemaConnection::addColumn(const QString& table, const QString& name, const QString& traits,
                                 const QString& defaultValue, const QString& before) {
    if (!isPlainIdentifier(name) || (!traits.isEmpty() && !isAcceptedTraits(traits)) ||
        (!defaultValue.isEmpty() && !isDefaultLiteral(defaultValue)) ||
        (!before.isEmpty() && !isPlainIdentifier(before))) {
        m_error = QStringLiteral("Unexpected column %1 %2").arg(name, traits);
        return false;
    }
    TableDescription d;
    if (!tableDescription(table, &d))
        return false;
    const bool atEnd = before.isEmpty() || !d.columnNames.contains(before);
    if (m_gathering && atEnd && holdColumn(d, name, traits, defaultValue))
        return true;
    if (atEnd) {
        if (!writeHeld(table))
            return false;
        // begin() cannot nest, so this path needs a connection without an open transaction. The
        // column and its values are committed together.
        if (!begin() ||
            !execSchema(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(table), quoted(name), traits)) ||
            (!defaultValue.isEmpty() &&
             !exec(QStringLiteral("UPDATE %1 SET %2=%3").arg(quoted(table), quoted(name), defaultValue))) ||
            !commit()) {
            rollback();
            return false;
        }
        return true;
    }
    const QStringList old = d.columnNames;
    d.columnNames.insert(d.columnNames.indexOf(before), name);
    d.columnTraits.insert(name, traits);
    // The new column is in neither list, so the copy fills the old columns only and the new one
    // starts with its empty value until the default is set below.
    if (!rebuild(d, old, old))
        return false;
    if (defaultValue.isEmpty())
        return true;
    // Held: every row's value of the new column is the default.
    if (Held* h = held(table); h && h->layout.columnNames.contains(name)) {
        h->sources.insert(name, Source{defaultValue, {}, {}, traits, true});
        return true;
    }
    return exec(QStringLiteral("UPDATE %1 SET %2=%3").arg(quoted(table), quoted(name), defaultValue));
}

// Adds several columns at the end in one transaction, with one UPDATE for all their defaults
// instead of one pass over the rows for each.
bool SchemaConnection::addColumns(const QString& table, const QList<NewColumn>& columns) {
    QStringList defaults;
    for (const NewColumn& c : columns) {
        if (!isPlainIdentifier(c.name) || (!c.traits.isEmpty() && !isAcceptedTraits(c.traits)) ||
            (!c.defaultValue.isEmpty() && !isDefaultLiteral(c.defaultValue))) {
            m_error = QStringLiteral("Unexpected column %1 %2").arg(c.name, c.traits);
            return false;
        }
        if (!c.defaultValue.isEmpty())
            defaults << quoted(c.name) + QLatin1Char('=') + c.defaultValue;
    }
    TableDescription d;
    if (!tableDescription(table, &d))
        return false;
    if (m_gathering) {
        bool all = true;
        // Whether all columns can be held is settled before the first one is. The probe grows with
        // each name, so a name given twice in the list is noticed too.
        TableDescription probe = d;
        for (const NewColumn& c : columns) {
            all = all && canHoldColumn(probe, c.name, c.traits);
            probe.columnNames << c.name;
        }
        if (all) {
            for (const NewColumn& c : columns) {
                holdColumn(d, c.name, c.traits, c.defaultValue);
                // The layout is fetched again after each column so that the next check sees the
                // one just added.
                d = held(table)->layout;
            }
            return true;
        }
    }
    if (!writeHeld(table) || !begin())
        return false;
    bool ok = true;
    for (const NewColumn& c : columns)
        ok = ok && execSchema(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(quoted(table), quoted(c.name), c.traits));
    ok = ok && (defaults.isEmpty() ||
                exec(QStringLiteral("UPDATE %1 SET %2").arg(quoted(table), defaults.join(QLatin1Char(',')))));
    if (ok && commit())
        return true;
    rollback();
    return false;
}

// Names the table does not have are ignored. The values of the remaining columns are carried over
// by the rebuild.
bool SchemaConnection::dropColumns(const QString& table, const QStringList& names) {
    TableDescription d;
    if (!tableDescription(table, &d))
        return false;
    for (const QString& n : names)
        d.columnNames.removeAll(n);
    return rebuild(d, d.columnNames, d.columnNames);
}

bool SchemaConnection::renameColumn(const QString& table, const QString& from, const QString& to) {
    TableDescription d;
    if (!isPlainIdentifier(to) || !tableDescription(table, &d) || !d.columnNames.contains(from)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("No column %1 in %2").arg(from, table);
        return false;
    }
    // The name changes in place, so the column keeps its position, and the two lists differ just
    // there: the new name is filled from the old one.
    const QStringList old = d.columnNames;
    d.columnNames[d.columnNames.indexOf(from)] = to;
    d.columnTraits.insert(to, d.columnTraits.take(from));
    return rebuild(d, d.columnNames, old);
}

// Unpacks the next field of a packed integer into a column of its own. m_bitShifter counts the
// bits already taken, so fields must be added from the lowest bit upward. With packed = 22 and
// widths 1 then 3, the first gives (22>>0)&1 = 0 and the second (22>>1)&7 = 3.
bool SchemaConnection::addBitColumn(const QString& table, const QString& name, int bits,
                                    const QString& packed) {
    if (!isPlainIdentifier(packed)) {
        m_error = QStringLiteral("Unexpected column %1").arg(packed);
        return false;
    }
    const int mask = bits <= 1 ? 1 : int((1u << bits) - 1);
    // If the new column is only held, the UPDATE does not compile against the stored table;
    // prepare() then writes the table and tries again.
    const bool ok = addColumn(table, name, QStringLiteral("INTEGER"), QString(), QString()) &&
                    exec(QStringLiteral("UPDATE %1 SET %2=(%3>>%4)&%5")
                             .arg(quoted(table), quoted(name), quoted(packed))
                             .arg(m_bitShifter)
                             .arg(mask));
    m_bitShifter += bits;
    return ok;
}

// Sets the value of a key to 1, updating the row if there is one and inserting it otherwise, so
// repeated calls do not add rows. The statements are compiled directly, not through prepare(), so
// held changes of the table are written first.
bool SchemaConnection::dropBreadCrumb(const QString& key) {
    if (failed() || !writeHeld(QStringLiteral("companySettings")))
        return false;
    const QByteArray k = key.toUtf8();
    sqlite3_stmt* s = nullptr;
    bool exists = false;
    if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM companySettings WHERE key = ?", -1, &s, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("Reading companySettings"));
    sqlite3_bind_text(s, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    exists = rc == SQLITE_ROW;
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fail(QStringLiteral("Reading companySettings"));
    if (sqlite3_prepare_v2(m_db,
                           exists ? "UPDATE companySettings SET value = 1 WHERE key = ?"
                                  : "INSERT INTO companySettings (key, value) VALUES (?, 1)",
                           -1, &s, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("Writing companySettings"));
    sqlite3_bind_text(s, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    const int w = sqlite3_step(s);
    sqlite3_finalize(s);
    return w == SQLITE_DONE ? true : fail(QStringLiteral("Writing companySettings"));
}

// Closes a series of addBitColumn() calls: the packed column can go now that its fields are copied
// out, and the shift returns to 0 for the next packed column.
bool SchemaConnection::endBitfield(const QString& table, const QString& packed) {
    m_bitShifter = 0;
    return dropColumns(table, {packed});
}

// Appends the first column of each row to *out without clearing it. NULL reads as 0, and rows read
// before an error stay in the list.
bool SchemaConnection::selectIntegers(const QString& sql, QList<qint64>* out) {
    if (failed())
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (prepare(text, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return fail(sql);
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        *out << sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? true : fail(sql);
}

// Puts one capital letter before each value, so 'A' turns 12 into A12; NULL stays NULL. A second
// run would add the letter again, so a step must do this once.
bool SchemaConnection::prepend(const QString& prefix, const QString& column, const QString& table) {
    static const QRegularExpression tag(QStringLiteral("^[A-Z]$"));
    if (!tag.match(prefix).hasMatch() || !isPlainIdentifier(column) || !isPlainIdentifier(table)) {
        m_error = QStringLiteral("Unexpected tag %1 for %2.%3").arg(prefix, table, column);
        return false;
    }
    return exec(QStringLiteral("UPDATE %1 SET %2 = '%3' || %2 WHERE %2 IS NOT NULL")
                    .arg(quoted(table), quoted(column), prefix));
}

// Changes a column's declared traits by a rebuild, in which SQLite converts the values to the new
// type's affinity as they are inserted. With addDocumentNum, documentNum is also filled from the
// column's digits, and is created just before the column if the table lacks it.
bool SchemaConnection::resetTraits(const QString& table, const QString& column, const QString& traits,
                                   bool addDocumentNum) {
    TableDescription d;
    if (!isAcceptedTraits(traits) || !tableDescription(table, &d) || !d.columnNames.contains(column)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("No column %1 in %2").arg(column, table);
        return false;
    }
    QStringList into = d.columnNames;
    QStringList from = d.columnNames;
    d.columnTraits.insert(column, traits);
    if (addDocumentNum) {
        const QString documentNum = QStringLiteral("documentNum");
        if (!d.columnNames.contains(documentNum)) {
            d.columnNames.insert(d.columnNames.indexOf(column), documentNum);
            d.columnTraits.insert(documentNum, QStringLiteral("INTEGER"));
            // The copy lists pair up by position and need not follow the layout's order, so the
            // new column can stand last here. Its entry in "from" is replaced below, for a new or
            // an existing documentNum alike.
            into << documentNum;
            from << documentNum;
        }
        // Filled in the same copy of the rows rather than by an UPDATE of them all afterwards.
        from[into.indexOf(documentNum)] = QStringLiteral("docNum(%1)").arg(quoted(column));
    }
    return rebuild(d, into, from);
}

// Sets fixed values in the rows where column equals a literal. With NULL as that literal no row is
// picked, since = does not hold for NULL in SQL.
bool SchemaConnection::setWhere(const QString& table, const QList<std::pair<QString, QString>>& values,
                                const QString& column, const QString& equals) {
    const QString recNum = QStringLiteral("recNum");
    bool plain = isPlainIdentifier(table) && isPlainIdentifier(column) && isDefaultLiteral(equals);
    QStringList sets;
    for (const auto& [name, value] : values) {
        plain = plain && isPlainIdentifier(name) && isDefaultLiteral(value);
        sets << quoted(name) + QStringLiteral(" = ") + value;
    }
    if (!plain) {
        m_error = QStringLiteral("Unexpected update of %1").arg(table);
        return false;
    }
    // Held with a rebuild to come: the values are chosen as that rebuild copies the rows. The record
    // number is the table's key, so picking rows by it picks the rows the condition picks.
    if (Held* h = held(table);
        h && h->rebuild && isUnchanged(*h, column) && isUnchanged(*h, recNum) &&
        h->stored.columnTraits.value(recNum).contains(QLatin1String("PRIMARY"), Qt::CaseInsensitive)) {
        bool fits = true;
        for (const auto& [name, value] : values)
            fits = fits && h->layout.columnNames.contains(name) &&
                   h->sources.value(name).traits == h->layout.columnTraits.value(name);
        // Each value becomes a choice made during the copy. Setting x to 3 where kind is 2 turns
        // the source "x" into CASE WHEN "kind" = 2 THEN 3 ELSE "x" END, and a further call wraps
        // this again, so the later one wins as it would with two updates.
        if (fits) {
            const QString when = quoted(column) + QStringLiteral(" = ") + equals;
            QHash<QString, Source> next = h->sources;
            for (const auto& [name, value] : values) {
                Source& s = next[name];
                s.expr = QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(when, value, s.expr);
                s.reads.insert(column);
                // The value is no longer a plain copy of a stored column. Clearing this makes
                // isUnchanged() false, so later statements that read the column have the table
                // written first.
                s.stored.clear();
            }
            h->sources = std::move(next);
            return true;
        }
    }
    return exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (SELECT %3 FROM %1 WHERE %4 = %5)")
            .arg(quoted(table), sets.join(QStringLiteral(", ")), quoted(recNum), quoted(column), equals));
}

// Each entry is a name, a space and accepted traits; a name alone is refused. Without dropFirst an
// existing table of that name makes the step fail.
bool SchemaConnection::createTable(const QString& table, const QStringList& columns, bool dropFirst) {
    QStringList checked;
    for (const QString& column : columns) {
        const qsizetype space = column.indexOf(QLatin1Char(' '));
        if (space < 0 || !isPlainIdentifier(column.left(space)) || !isAcceptedTraits(column.mid(space + 1))) {
            m_error = QStringLiteral("Unexpected column %1").arg(column);
            return false;
        }
        checked << quoted(column.left(space)) + column.mid(space);
    }
    const bool ok =
        isPlainIdentifier(table) && writeHeld(table) && begin() &&
        (!dropFirst || execSchema(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(table)))) &&
        execSchema(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), checked.join(QLatin1Char(',')))) &&
        commit();
    if (!ok)
        rollback();
    return ok;
}

// ---- Changes held while gathering

namespace {

// Traits that refuse some values: a value the rows never held under them is not given them unchecked.
bool constrains(const QString& traits) {
    return traits.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive) ||
           traits.contains(QLatin1String("PRIMARY"), Qt::CaseInsensitive);
}

// The value an empty new column reads: the default of its traits, else NULL.
QString emptyValue(const QString& traits) {
    static const QRegularExpression def(QStringLiteral("DEFAULT\\s+(-?[0-9]+(?:\\.[0-9]+)?|NULL|'[^']*')"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = def.match(traits);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("NULL");
}

} // namespace

// Keys are lower case because SQLite ignores case in table names. The returned pointer is good
// only until writeHeld() removes the entry.
SchemaConnection::Held* SchemaConnection::held(const QString& table) {
    const auto it = m_held.find(table.toLower());
    return it == m_held.end() ? nullptr : &it->second;
}

// Starts holding a table with no change yet: both layouts are the stored one and each column is
// its own source. The table must not be held already, or its name would stand in m_heldOrder
// twice.
SchemaConnection::Held& SchemaConnection::hold(const TableDescription& stored) {
    Held h;
    h.stored = stored;
    h.layout = stored;
    for (const QString& c : stored.columnNames)
        h.sources.insert(c, Source{quoted(c), {c}, c, stored.columnTraits.value(c), false});
    m_heldOrder.push_back(stored.table.toLower());
    return m_held.emplace(stored.table.toLower(), std::move(h)).first->second;
}

// True when reading the column from the stored table gives what the pending layout would give:
// same name, same traits and still present. A column renamed from another, or added, has a
// different or empty stored name and fails.
bool SchemaConnection::isUnchanged(const Held& h, const QString& column) const {
    const auto it = h.sources.constFind(column);
    return it != h.sources.cend() && it->stored == column && h.layout.columnNames.contains(column) &&
           h.layout.columnTraits.value(column) == h.stored.columnTraits.value(column);
}

// A name already taken, in any letter case, is not held, so that SQLite itself meets the duplicate
// and reports it. Constrained traits are likewise left to the real ALTER TABLE.
bool SchemaConnection::canHoldColumn(const TableDescription& current, const QString& name,
                                     const QString& traits) const {
    for (const QString& c : current.columnNames)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return !constrains(traits);
}

bool SchemaConnection::holdColumn(const TableDescription& current, const QString& name, const QString& traits,
                                  const QString& defaultValue) {
    if (!canHoldColumn(current, name, traits))
        return false;
    Held* h = held(current.table);
    Held& into = h ? *h : hold(current);
    into.layout.columnNames << name;
    into.layout.columnTraits.insert(name, traits);
    // The last field tells writeHeld() whether an UPDATE is needed: ADD COLUMN already gives
    // existing rows the default of the traits, so only an explicit value counts as assigned.
    into.sources.insert(name, defaultValue.isEmpty() ? Source{emptyValue(traits), {}, {}, traits, false}
                                                     : Source{defaultValue, {}, {}, traits, true});
    return true;
}

// The rebuild as a change of the held layout and of where each column's values come from; false when
// holding it could give other values than rebuilding now (a value given two affinities, a constraint).
bool SchemaConnection::holdRebuild(const TableDescription& to, const QStringList& into,
                                   const QStringList& from) {
    static const QRegularExpression docNum(QStringLiteral("^docNum\\(\"([A-Za-z_][A-Za-z0-9_]*)\"\\)$"));
    Held* h = held(to.table);
    TableDescription current;
    if (!h && !tableDescription(to.table, &current))
        return false;
    const Held& was = h ? *h : Held{current, current, {}, false};
    // Finds where a column of the current layout gets its values, looking through earlier held
    // steps. After a held rename of a to b, asking for b yields the expression "a", which still
    // exists in the stored table.
    const auto sourceOf = [&](const QString& column) -> std::optional<Source> {
        if (!was.layout.columnNames.contains(column))
            return std::nullopt;
        if (h)
            return h->sources.value(column);
        return Source{quoted(column), {column}, column, current.columnTraits.value(column), false};
    };
    if (into.size() != from.size())
        return false;
    QHash<QString, Source> next;
    for (qsizetype i = 0; i < into.size(); ++i) {
        if (!to.columnNames.contains(into[i]) || next.contains(into[i]))
            return false;
        std::optional<Source> s = sourceOf(from[i]);
        if (!s) {
            const QRegularExpressionMatch m = docNum.match(from[i]);
            const std::optional<Source> of = m.hasMatch() ? sourceOf(m.captured(1)) : std::nullopt;
            if (!of)
                return false;
            // docNum is wrapped around the source's own expression and takes over its reads, so
            // the result refers to stored columns only, even after renames.
            s = Source{QStringLiteral("docNum(%1)").arg(of->expr), of->reads, {}, {}, true};
        }
        next.insert(into[i], *s);
    }
    for (const QString& c : to.columnNames) {
        const QString traits = to.columnTraits.value(c);
        if (!next.contains(c))
            next.insert(c, Source{emptyValue(traits), {}, {}, {}, false});
        Source& s = next[c];
        const QString storedTraits = s.stored.isEmpty() ? QString() : was.stored.columnTraits.value(s.stored);
        // A constrained column may be held only if it copies a stored column with identical
        // traits, whose values already meet the constraint.
        if (constrains(traits) && storedTraits != traits)
            return false;
        // A stored value takes new traits once; anything else keeps those it went in with.
        if (s.traits.isEmpty() || (!s.stored.isEmpty() && s.traits == storedTraits))
            s.traits = traits;
        else if (s.traits != traits)
            return false;
    }
    // Nothing is held or altered before this point, so a false return above leaves the earlier
    // pending state intact for the caller to write.
    Held& kept = h ? *h : hold(current);
    kept.layout = to;
    kept.sources = std::move(next);
    kept.rebuild = true;
    return true;
}

// Applies a table's pending changes to the file; a table that is not held counts as success.
bool SchemaConnection::writeHeld(const QString& table) {
    if (failed())
        return false;
    const auto it = m_held.find(table.toLower());
    if (it == m_held.end())
        return true;
    // The entry is taken out before any statement runs. Those statements pass through prepare(),
    // which would otherwise find the table still held and call this method again without end.
    const Held h = std::move(it->second);
    m_held.erase(it);
    m_heldOrder.erase(std::find(m_heldOrder.begin(), m_heldOrder.end(), table.toLower()));
    // The expressions name columns of the stored table, so one copy carries out the held steps
    // together, however many there were.
    if (h.rebuild) {
        QStringList into, from;
        for (const QString& c : h.layout.columnNames) {
            into << quoted(c);
            from << h.sources.value(c).expr;
        }
        return rebuildNow(h.layout, into.join(QLatin1Char(',')), from.join(QLatin1Char(',')));
    }
    // Only columns added at the end: added as each step would add them, their defaults set by one update.
    bool nested = false;
    if (!beginWork(&nested))
        return false;
    bool ok = true;
    QStringList defaults;
    // Without a rebuild the held layout is the stored one with columns appended, so the new ones
    // begin at the stored column count.
    for (qsizetype i = h.stored.columnNames.size(); ok && i < h.layout.columnNames.size(); ++i) {
        const QString& c = h.layout.columnNames[i];
        ok = execSchema(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(quoted(h.layout.table), quoted(c), h.layout.columnTraits.value(c)));
        if (h.sources.value(c).assigned)
            defaults << quoted(c) + QLatin1Char('=') + h.sources.value(c).expr;
    }
    ok =
        ok && (defaults.isEmpty() || exec(QStringLiteral("UPDATE %1 SET %2")
                                              .arg(quoted(h.layout.table), defaults.join(QLatin1Char(',')))));
    return endWork(nested, ok);
}

// Writes the held tables in the order they were first held. writeHeld() removes each one from the
// list, so the front is a different table on the next round.
bool SchemaConnection::writeGathered() {
    while (!m_heldOrder.empty())
        if (!writeHeld(m_heldOrder.front()))
            return false;
    return !failed();
}

// Compiles a statement so that it behaves as if held changes were already in the file. It
// compiles, looks at what the authorizer saw, writes the tables that matter and compiles again,
// until no held table stands in the way.
int SchemaConnection::prepare(const QByteArray& text, sqlite3_stmt** out, const char** tail) {
    // Each round writes at least one held table, so this ends.
    for (;;) {
        m_touched.clear();
        m_collecting = !m_held.empty();
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), out, tail);
        m_collecting = false;
        if (m_held.empty())
            return rc;
        // What the statement would see or change differently in the stored table is written first.
        std::vector<QString> due;
        const auto all = [&] { due = m_heldOrder; };
        // While anything is held, a failed compile does not count as final: some table is written
        // and the statement tried again. A true error comes back once nothing is held.
        if (rc != SQLITE_OK) {
            // A column only the held layout has: the tables the statement names first, then every one.
            const QString sql = QString::fromUtf8(text);
            for (const QString& t : m_heldOrder)
                if (sql.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(t),
                                                    QRegularExpression::CaseInsensitiveOption)))
                    due.push_back(t);
            if (due.empty())
                all();
        }
        for (const auto& [action, a, b] : m_touched) {
            if (action == SQLITE_READ || action == SQLITE_UPDATE) {
                // The toolkit's own schema statements read the schema for themselves.
                if (!m_schemaWrites &&
                    (a.compare(QLatin1String("sqlite_master"), Qt::CaseInsensitive) == 0 ||
                     a.compare(QLatin1String("sqlite_schema"), Qt::CaseInsensitive) == 0)) {
                    all();
                    continue;
                }
                const Held* h = held(a);
                if (!h)
                    continue;
                // No column: the table itself is named (its rows are the same held or not).
                bool fine = (action == SQLITE_READ && b.isEmpty()) || isUnchanged(*h, b);
                // A stored column that another column's values are still to be made from is not changed
                // before they are.
                if (fine && action == SQLITE_UPDATE)
                    for (auto s = h->sources.cbegin(); fine && s != h->sources.cend(); ++s)
                        fine = s.key() == b || !s->reads.contains(b);
                if (!fine)
                    due.push_back(a.toLower());
            } else if (action == SQLITE_ANALYZE) {
                all();
            } else if (action != SQLITE_SELECT && action != SQLITE_FUNCTION && action != SQLITE_TRANSACTION &&
                       action != SQLITE_SAVEPOINT && action != SQLITE_RECURSIVE) {
                // Covers inserts, deletes and schema changes. Both names are checked because the
                // table's place varies by action: it is the first for an insert but the second for
                // CREATE INDEX and ALTER TABLE.
                if (held(a))
                    due.push_back(a.toLower());
                if (held(b))
                    due.push_back(b.toLower());
            }
        }
        if (due.empty())
            return rc;
        // The statement was compiled against the old layout and is discarded. The list of tables
        // had to be complete by now, because writeHeld() comes back into prepare(), which clears
        // m_touched.
        sqlite3_finalize(*out);
        *out = nullptr;
        const bool schemaWrites = m_schemaWrites;
        // The caller's permission to change the schema is suspended, so that the held writes ask
        // for it themselves through execSchema() and their other statements run without it.
        m_schemaWrites = false;
        bool written = true;
        for (const QString& t : due)
            written = written && writeHeld(t);
        m_schemaWrites = schemaWrites;
        if (!written)
            return SQLITE_ERROR;
    }
}

} // namespace convert
