/*
 * Changes the tables of a SQLite file by parsing each table's stored CREATE TABLE text into column
 * names and traits, editing that description and copying the rows into a table built from it. The
 * parser accepts only a simple form of statement and refuses the rest, so a rebuild does not lose
 * a clause it failed to understand. The connection permits schema changes only while execSchema
 * runs, and keeps an error that makes later calls return false at once. Packed columns need calls
 * in order: addBitColumn for each field from the lowest bit up, then endBitfield.
 */
#include "convert/SchemaTables.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

namespace convert {

namespace {

// Does not double quotes inside the name, so it must be given names that isPlainIdentifier
// accepts.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A default the upgrade writes as it is: a number, NULL or a quoted text without quotes inside.
bool isDefaultLiteral(const QString& value) {
    static const QRegularExpression literal(QStringLiteral("^(?:-?[0-9]+(?:\\.[0-9]+)?|NULL|'[^']*')$"));
    return literal.match(value).hasMatch();
}

// SQL face of docNumOf, which lets a rebuild compute document numbers while it copies the rows.
// NULL gives 0, as does text without digits.
void docNumFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    // The text must be fetched before its length: the first call may convert the value to UTF-8,
    // and the second then reports the size of that converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int(context, docNumOf(QByteArray(text ? text : "", text ? n : 0)));
}

} // namespace

// Names are pasted into SQL text, since SQLite cannot bind an identifier as a parameter. An empty
// name, a leading digit, a space or a quote is refused.
bool isPlainIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Accepts a run of one or more listed words, so "INTEGER NOT NULL DEFAULT 0" passes, while
// "VARCHAR(20)", "INTEGER UNIQUE" and an empty text do not.
bool isAcceptedTraits(const QString& traits) {
    static const QRegularExpression accepted(
        QStringLiteral(
            "^\\s*(?:(?:INTEGER|TEXT|BOOL|BOOLEAN|BLOB|REAL|NUMERIC|VARCHAR|TIMESTAMP|FLOAT|"
            "PRIMARY\\s+KEY|NOT\\s+NULL|DEFAULT\\s+(?:-?[0-9]+(?:\\.[0-9]+)?|NULL|'[^']*'))\\s*)+$"),
        QRegularExpression::CaseInsensitiveOption);
    return accepted.match(traits).hasMatch();
}

// Writes to out only on success; on a refusal the caller's description is left as it was and
// reason, if given, says why.
bool parseTableSql(const QString& sql, TableDescription* out, QString* reason) {
    // The optional quotes matter because SQLite puts the new name in quotes when it rewrites the
    // statement of a renamed table.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    // The first closing parenthesis must also end the statement. In "CREATE TABLE t (a
    // VARCHAR(20), b TEXT)" it is the one after 20, text follows it, and the table is refused
    // instead of being cut short.
    const qsizetype close = sql.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0 || !sql.mid(close + 1).trimmed().isEmpty())
        return refuse(QStringLiteral("The table's statement has no plain column list."));
    const QRegularExpressionMatch m = head.match(sql.left(open));
    if (!m.hasMatch())
        return refuse(QStringLiteral("The table's statement is not a plain CREATE TABLE."));
    TableDescription d;
    d.firstPart = sql.left(open);
    d.table = m.captured(1);
    // Splitting at each comma suits only lists without commas inside a column. A default such as
    // 'a,b' is torn in two, and its first half then fails the traits test.
    for (const QString& part : sql.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
        const QString column = part.trimmed();
        // The name ends at the first white space: "id INTEGER PRIMARY KEY" gives the name id and
        // the traits "INTEGER PRIMARY KEY". A column with no type has empty traits and is refused
        // below.
        const qsizetype space = column.indexOf(QRegularExpression(QStringLiteral("\\s")));
        QString name = space < 0 ? column : column.left(space);
        // A name the upgrade itself wrote is quoted; its inside must still be a plain identifier.
        if (name.size() > 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        const QString traits = space < 0 ? QString() : column.mid(space + 1).trimmed();
        // A repeated name is refused because the traits are kept by name, and a second entry would
        // replace the first.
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

// Takes the order from columnNames and uses the traits only as a lookup, so a trait whose name was
// removed from the list does no harm.
QString columnList(const TableDescription& d) {
    QStringList columns;
    for (const QString& name : d.columnNames)
        columns << quoted(name) + QLatin1Char(' ') + d.columnTraits.value(name);
    return columns.join(QLatin1Char(','));
}

// Returns the last run of digits as a number, or 0 if there is none: "INV-0042b" gives 42 and
// "12-7" gives 7.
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
        // Clamping inside the loop keeps a very long run of digits from overflowing the 64-bit
        // value.
        if (value > 0xFFFFFFFFull) {
            value = 0xFFFFFFFFull;
            break;
        }
    }
    // The low 32 bits are reinterpreted as signed, so numbers from 2147483648 up come out
    // negative: 3000000000 becomes -1294967296, and a clamped value becomes -1.
    return int(qint32(quint32(value)));
}

// ---- The connection

std::unique_ptr<SchemaConnection> SchemaConnection::open(const QString& path, QString* reason) {
    // Owned from the start, so each refusal below closes the handle through the destructor; SQLite
    // can hand one out even when opening fails. The object lives on the heap because the
    // authorizer keeps its address.
    std::unique_ptr<SchemaConnection> c(new SchemaConnection());
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return nullptr;
    };
    // Without the create flag a missing file is an error and no empty database appears in its
    // place.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c->m_db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return refuse(QStringLiteral("The copy cannot be opened."));
    sqlite3_extended_result_codes(c->m_db, 1);
    sqlite3_busy_timeout(c->m_db, 5000);
    // The defensive setting blocks SQL that could corrupt the file, such as direct writes to the
    // schema table. With the schema untrusted, expressions stored in the file cannot call docNum,
    // while statements run here can.
    if (sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(c->m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK)
        return refuse(QStringLiteral("The copy cannot be opened safely."));
    // Counted before any change is made: a trigger would fire during the row updates, and a view
    // could depend on a table that is renamed and dropped.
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
    sqlite3_set_authorizer(c->m_db, &SchemaConnection::authorize, c.get());
    if (sqlite3_create_function(c->m_db, "docNum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                &docNumFunction, nullptr, nullptr) != SQLITE_OK)
        return refuse(QStringLiteral("The copy cannot be prepared."));
    return c;
}

SchemaConnection::~SchemaConnection() {
    if (m_db) {
        // Autocommit is off while a transaction is open, so unfinished work is undone before
        // closing.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

// SQLite calls this while it compiles a statement, so a denied action makes the prepare in exec
// fail and nothing of that statement runs.
int SchemaConnection::authorize(void* self, int action, const char*, const char*, const char*, const char*) {
    const auto* c = static_cast<const SchemaConnection*>(self);
    switch (action) {
    // Refused even inside execSchema; only the table and index actions below depend on the flag.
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

// Keeps the first error, which is the cause, and ignores those that follow from it. Call it before
// another statement runs, as SQLite's message describes the most recent call.
bool SchemaConnection::fail(const QString& what) {
    if (m_error.isEmpty())
        m_error = what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

// Does nothing once an error is recorded, which lets callers chain steps with && and look at the
// outcome once.
bool SchemaConnection::exec(const QString& sql) {
    if (failed())
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &s, &tail);
    // One statement per call: anything after it is refused, never run.
    if (rc == SQLITE_OK && tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(s);
        m_error = QStringLiteral("More than one statement: %1").arg(sql);
        return false;
    }
    // Steps to completion and drops any rows, so it suits statements run for their effect;
    // selectIntegers is there for reading.
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE || rc == SQLITE_OK ? true : fail(sql);
}

// The flag has to cover the whole of exec because the authorizer reads it during the prepare, and
// it is cleared on failure too.
bool SchemaConnection::execSchema(const QString& sql) {
    m_schemaWrites = true;
    const bool ok = exec(sql);
    m_schemaWrites = false;
    return ok;
}

bool SchemaConnection::begin() {
    // Takes the write lock at once, so a wait for another connection, up to 5000 milliseconds,
    // happens before any change and not midway.
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SchemaConnection::commit() {
    return exec(QStringLiteral("COMMIT"));
}

void SchemaConnection::rollback() {
    // Goes to SQLite directly because exec returns early after an error, which is just when a
    // rollback is needed. With no open transaction it does nothing, so callers may use it even if
    // begin failed.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Reads the stored statement and parses it. A failure is recorded as the connection's error, so
// the calls after it stop as well.
bool SchemaConnection::tableDescription(const QString& table, TableDescription* out) {
    if (failed())
        return false;
    if (!isPlainIdentifier(table)) {
        m_error = QStringLiteral("Unexpected table name %1").arg(table);
        return false;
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
    // The lookup used the schema's name column, while this name was parsed from the statement's
    // text. They must agree apart from case, since rebuild works with the parsed one.
    if (out->table.compare(table, Qt::CaseInsensitive) != 0) {
        m_error = QStringLiteral("The table %1 is stored under another name.").arg(table);
        return false;
    }
    return true;
}

// Renames the table aside, creates it anew, copies the rows and drops the old one, all in one
// transaction, so a failure at any step brings the old table back. The lists pair by position:
// into (id, num) with from (id, no) moves no into num. A column of the new table left out of into
// takes its default, or NULL.
bool SchemaConnection::rebuild(const TableDescription& to, const QStringList& into, const QStringList& from) {
    if (failed())
        return false;
    // The source side may hold an expression the toolkit itself wrote (docNum of a column).
    auto names = [](const QStringList& list) {
        // An expression such as docNum("refNum") is not a plain identifier and goes in unquoted;
        // in quotes it would be read as a column name.
        QStringList q;
        for (const QString& n : list)
            q << (isPlainIdentifier(n) ? quoted(n) : n);
        return q.join(QLatin1Char(','));
    };
    const bool ok =
        begin() &&
        execSchema(QStringLiteral("ALTER TABLE %1 RENAME TO tempTableCopy").arg(quoted(to.table))) &&
        execSchema(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(to.table), columnList(to))) &&
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM tempTableCopy")
                 .arg(quoted(to.table), names(into), names(from))) &&
        execSchema(QStringLiteral("DROP TABLE tempTableCopy")) && commit();
    if (!ok)
        rollback();
    return ok;
}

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
    // SQLite's ADD COLUMN can only append, so this short way serves when no position is asked for
    // or the named neighbour does not exist. Otherwise the table is rebuilt.
    if (before.isEmpty() || !d.columnNames.contains(before)) {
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
    // Taken before the new name is inserted, so the copy names only columns the old table has.
    // Adding b before c to (a, c) creates (a, b, c) and copies a and c.
    const QStringList old = d.columnNames;
    d.columnNames.insert(d.columnNames.indexOf(before), name);
    d.columnTraits.insert(name, traits);
    if (!rebuild(d, old, old))
        return false;
    if (defaultValue.isEmpty())
        return true;
    return exec(QStringLiteral("UPDATE %1 SET %2=%3").arg(quoted(table), quoted(name), defaultValue));
}

// Checks all the columns before the transaction begins, then adds them and fills their defaults
// with a single UPDATE, so the rows are rewritten once and not once per column.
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
    if (!tableDescription(table, &d) || !begin())
        return false;
    bool ok = true;
    for (const NewColumn& c : columns)
        ok = ok && execSchema(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(quoted(table), quoted(c.name), c.traits));
    ok = ok && (defaults.isEmpty() ||
                exec(QStringLiteral("UPDATE %1 SET %2").arg(quoted(table), defaults.join(QLatin1Char(',')))));
    // A failed commit falls through to the rollback as well, because it can leave the transaction
    // open.
    if (ok && commit())
        return true;
    rollback();
    return false;
}

bool SchemaConnection::dropColumns(const QString& table, const QStringList& names) {
    TableDescription d;
    if (!tableDescription(table, &d))
        return false;
    // A name the table does not have is ignored, and the table is still rebuilt.
    for (const QString& n : names)
        d.columnNames.removeAll(n);
    return rebuild(d, d.columnNames, d.columnNames);
}

bool SchemaConnection::renameColumn(const QString& table, const QString& from, const QString& to) {
    TableDescription d;
    if (!isPlainIdentifier(to) || !tableDescription(table, &d) || !d.columnNames.contains(from)) {
        // A failed tableDescription has already recorded a more exact reason, which is kept.
        if (m_error.isEmpty())
            m_error = QStringLiteral("No column %1 in %2").arg(from, table);
        return false;
    }
    const QStringList old = d.columnNames;
    // The new name takes the old one's place in the list, so pairing it with the untouched copy
    // moves each value to the right column.
    d.columnNames[d.columnNames.indexOf(from)] = to;
    d.columnTraits.insert(to, d.columnTraits.take(from));
    return rebuild(d, d.columnNames, old);
}

// Unpacks the next bits of a packed column into a column of their own. With the shift at 0, widths
// 1 and 3 read (packed>>0)&1 and (packed>>1)&7, so a packed 13 gives 1 and 6.
bool SchemaConnection::addBitColumn(const QString& table, const QString& name, int bits,
                                    const QString& packed) {
    if (!isPlainIdentifier(packed)) {
        m_error = QStringLiteral("Unexpected column %1").arg(packed);
        return false;
    }
    const int mask = bits <= 1 ? 1 : int((1u << bits) - 1);
    const bool ok = addColumn(table, name, QStringLiteral("INTEGER"), QString(), QString()) &&
                    exec(QStringLiteral("UPDATE %1 SET %2=(%3>>%4)&%5")
                             .arg(quoted(table), quoted(name), quoted(packed))
                             .arg(m_bitShifter)
                             .arg(mask));
    // Moves on even when the step failed; the recorded error stops the remaining work anyway.
    m_bitShifter += bits;
    return ok;
}

// Sets the key's value to 1, and looks for the key first to choose between UPDATE and INSERT, so a
// second call does not add another row.
bool SchemaConnection::dropBreadCrumb(const QString& key) {
    if (failed())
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
    // Having no row is a normal answer that leads to the INSERT; any other result is a read error.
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

bool SchemaConnection::endBitfield(const QString& table, const QString& packed) {
    // The next packed column must start again at its lowest bit.
    m_bitShifter = 0;
    return dropColumns(table, {packed});
}

// Appends the first column of each row to out without clearing it. NULL is read as 0, and rows
// read before a failure stay in the list.
bool SchemaConnection::selectIntegers(const QString& sql, QList<qint64>* out) {
    if (failed())
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return fail(sql);
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        *out << sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? true : fail(sql);
}

// Puts a one-letter tag before each value, so with A the value 42 becomes A42. It does not look
// for an existing tag: a second run gives AA42.
bool SchemaConnection::prepend(const QString& prefix, const QString& column, const QString& table) {
    static const QRegularExpression tag(QStringLiteral("^[A-Z]$"));
    if (!tag.match(prefix).hasMatch() || !isPlainIdentifier(column) || !isPlainIdentifier(table)) {
        m_error = QStringLiteral("Unexpected tag %1 for %2.%3").arg(prefix, table, column);
        return false;
    }
    return exec(QStringLiteral("UPDATE %1 SET %2 = '%3' || %2 WHERE %2 IS NOT NULL")
                    .arg(quoted(table), quoted(column), prefix));
}

// Gives a column new traits by a rebuild and can fill documentNum from that column's old text in
// the same pass.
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
            // The new column stands before the source column in the table but last in both copy
            // lists, which is fine because only the pairing counts. For (id, refNum) the table
            // becomes (id, documentNum, refNum).
            into << documentNum;
            from << documentNum;
        }
        // Filled in the same copy of the rows rather than by an UPDATE of them all afterwards.
        from[into.indexOf(documentNum)] = QStringLiteral("docNum(%1)").arg(quoted(column));
    }
    return rebuild(d, into, from);
}

// Each entry is a name, one space and its traits. The optional drop shares the transaction with
// the create, so if creating fails the old table is still there.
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
        isPlainIdentifier(table) && begin() &&
        (!dropFirst || execSchema(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(table)))) &&
        execSchema(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), checked.join(QLatin1Char(',')))) &&
        commit();
    if (!ok)
        rollback();
    return ok;
}

} // namespace convert
