/*
 * Converts a store file in place from one model version to another, without loading its objects.
 * inferMapping() compares the two models alone and pairs each current entity and property with its
 * older counterpart, or refuses. migrateStore() then carries that mapping out in one SQLite
 * transaction: the old tables are renamed, the current schema is made beside them, rows are copied
 * across with SQL, and the renamed tables are dropped. A failure before the commit rolls
 * everything back, so the file keeps its older form. The mapping must come from the same two
 * models, because the copying steps look its names up without checking the result.
 */
#include "store/StoreMigration.h"

#include "store/Store.h"
#include "store/StoreSql.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace store {

namespace {

// With a null error the text is dropped, so callers signal failure through their return value as
// well.
void fail(Error* error, const QString& text) {
    if (error)
        *error = Error::make(kCocoaErrorDomain, 134140, text);
}

// The name to look for in the older model: a current item that was renamed carries its former name
// in its userInfo, and one without that entry kept its name.
QString counterpartName(const QVariantMap& userInfo, const QString& name) {
    const QString renamed = userInfo.value(kRenamingIdentifierKey).toString();
    return renamed.isEmpty() ? name : renamed;
}

// Walks the current properties only, so an older property that none of them names gets no entry
// and its data goes when the old table is dropped. Stops at the first change that cannot be
// carried over; `out` may then be partly filled.
bool mapEntity(const EntityDesc& old, const EntityDesc& now, const Model& older, const Model& current,
               StoreMapping::Entity* out, Error* error) {
    // Translates a current entity's name to its older one, so that relationship destinations can
    // be compared. If Client became Customer, a relationship to Customer still matches an older
    // one to Client.
    auto oldNameOf = [&](const QString& currentEntity) {
        const EntityDesc* e = current.entity(currentEntity);
        return e ? counterpartName(e->userInfo, e->name) : currentEntity;
    };
    for (const PropertyDesc& p : now.properties) {
        if (p.isAttribute() && p.transient)
            continue;
        const PropertyDesc* q = old.property(counterpartName(p.userInfo, p.name));
        // A property marked as replacing its older namesake is treated as new when the kinds
        // differ, instead of being refused below.
        if (q && q->kind != p.kind && p.userInfo.value(kReplacesOlderKey).toString() == QLatin1String("YES"))
            q = nullptr;
        // A transient older attribute has no stored values to copy, so it counts as absent. The
        // current attribute then needs a default or must be optional, since existing rows would
        // have nothing to put in it.
        if (!q || (q->isAttribute() && q->transient)) {
            if (p.isAttribute() && !p.optional && !p.defaultValue.isValid()) {
                fail(error, QStringLiteral("%1.%2 is required and has no default").arg(now.name, p.name));
                return false;
            }
            continue;
        }
        const QString what = QStringLiteral("%1.%2").arg(now.name, p.name);
        if (q->kind != p.kind) {
            fail(error, QStringLiteral("%1 became another kind of property").arg(what));
            return false;
        }
        if (p.isAttribute()) {
            // Text to decimal is the one change of type accepted; the flag makes copyEntity()
            // rewrite the copied values afterwards.
            const bool textToDecimal = q->type == AttrType::String && p.type == AttrType::Decimal;
            if (q->type != p.type && !textToDecimal) {
                fail(error, QStringLiteral("%1 changes its type").arg(what));
                return false;
            }
            out->properties.push_back({q->name, p.name, textToDecimal});
            continue;
        }
        // The destination must be the same entity under its older name, because the copied keys
        // would otherwise point into another entity's table.
        if (q->destination != oldNameOf(p.destination) || !older.entity(q->destination)) {
            fail(error, QStringLiteral("%1 names another entity").arg(what));
            return false;
        }
        // A to-one relationship is copied as a column like an attribute, a many-to-many through
        // its join table. A to-many that is many-to-many in neither model adds nothing here.
        if (p.isToOne())
            out->properties.push_back({q->name, p.name, false});
        else if (p.manyToMany && q->manyToMany)
            out->manyToManys.push_back({q->name, p.name, false});
        else if (p.manyToMany != q->manyToMany) {
            fail(error, QStringLiteral("%1 changes its cardinality").arg(what));
            return false;
        }
    }
    return true;
}

// Quotation marks inside the name are not doubled, so callers must pass plain identifiers. Names
// read from the file are matched against such a pattern in moveOldTablesAside() first.
QByteArray quoted(const QByteArray& name) {
    return '"' + name + '"';
}

// SQLite allocates the message, so it has to be freed with sqlite3_free(), which accepts null.
bool exec(sqlite3* db, const QByteArray& sql, Error* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        fail(error, QStringLiteral("Migrating the store: %1").arg(QString::fromUtf8(message ? message : "")));
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Finalises a statement when its holder leaves scope; sqlite3_close() at the end of migrateStore()
// refuses a connection that still has statements.
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;

// An empty holder means failure, with the error already set.
Stmt prepare(sqlite3* db, const QByteArray& sql, Error* error) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        fail(error, QStringLiteral("Migrating the store: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Stmt(raw);
}

// The tables of the file that are not the metadata's: moved aside under names of their own.
bool moveOldTablesAside(sqlite3* db, QStringList* aside, QHash<QString, QString>* asideOf, Error* error) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList tables, indexes;
    {
        // Names are collected first and the statement ends with this block, because SQLite refuses
        // to drop an index while a read is still open on the connection. Indexes with null SQL are
        // the ones SQLite makes for constraints; they cannot be dropped by name and go with their
        // table.
        Stmt s = prepare(
            db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index') AND sql IS NOT NULL",
            error);
        if (!s)
            return false;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const QString type =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
            if (!identifier.match(name).hasMatch()) {
                fail(error, QStringLiteral("The store holds a table or index of an unexpected name."));
                return false;
            }
            // The metadata table keeps its name and is rewritten at the end of the migration.
            // Z_PRIMARYKEY is moved like the other tables, since copyEntity() reads the older keys
            // from it.
            if (name.compare(QLatin1String("Z_METADATA"), Qt::CaseInsensitive) != 0)
                (type == QLatin1String("table") ? tables : indexes) << name;
        }
        if (rc != SQLITE_DONE) {
            fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    // An index keeps its name when its table is renamed, so a new index of the same name would
    // collide with it.
    for (const QString& index : indexes)
        if (!exec(db, "DROP INDEX " + quoted(index.toUtf8()), error))
            return false;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString name = QStringLiteral("ZMIGRATING_%1").arg(i);
        if (!exec(db, "ALTER TABLE " + quoted(tables[i].toUtf8()) + " RENAME TO " + quoted(name.toUtf8()),
                  error))
            return false;
        *aside << name;
        // Keyed in upper case because SQLite ignores case in table names and the hash does not. If
        // the second table found is zClient, the entry is ZCLIENT -> ZMIGRATING_1.
        asideOf->insert(tables[i].toUpper(), name);
    }
    return true;
}

// Text that is no decimal becomes not-a-number; decimals get the store's own form.
bool normaliseDecimals(sqlite3* db, const EntityDesc& e, const PropertyDesc& p, Error* error) {
    // Runs on the new table after the copy, one update per row by primary key. Nulls are left out
    // and stay null.
    Stmt read = prepare(db,
                        "SELECT Z_PK, " + quoted(p.column) + " FROM " + quoted(e.table) + " WHERE " +
                            quoted(p.column) + " IS NOT NULL",
                        error);
    Stmt write =
        prepare(db, "UPDATE " + quoted(e.table) + " SET " + quoted(p.column) + " = ? WHERE Z_PK = ?", error);
    if (!read || !write)
        return false;
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 1));
        const QByteArray value = Decimal::fromString(QString::fromUtf8(text ? text : "")).toString().toUtf8();
        sqlite3_bind_text(write.get(), 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write.get(), 2, sqlite3_column_int64(read.get(), 0));
        const int w = sqlite3_step(write.get());
        // Reset before the result is looked at, since a statement that has been stepped takes no
        // new bindings until then.
        sqlite3_reset(write.get());
        if (w != SQLITE_DONE) {
            fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    if (rc != SQLITE_DONE) {
        fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

// Attributes new in this version hold their defaults, as a row inserted now would.
bool fillNewAttributes(sqlite3* db, const EntityDesc& e, const StoreMapping::Entity& m, Error* error) {
    // An attribute is new when no mapping entry leads to it. The update has no WHERE clause
    // because every row in the table was just copied and lacks the value; without a default the
    // column stays as the insert left it.
    for (const PropertyDesc& p : e.properties) {
        if (!p.isAttribute() || p.transient || !p.defaultValue.isValid() ||
            std::any_of(m.properties.begin(), m.properties.end(),
                        [&](const StoreMapping::Property& c) { return c.to == p.name; }))
            continue;
        Stmt s = prepare(db, "UPDATE " + quoted(e.table) + " SET " + quoted(p.column) + " = ?", error);
        if (!s)
            return false;
        sql::bindAttribute(s.get(), 1, p.type, p.defaultValue);
        if (sqlite3_step(s.get()) != SQLITE_DONE) {
            fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    return true;
}

bool copyEntity(sqlite3* db, const Model& older, const Model& current, const StoreMapping::Entity& m,
                const QHash<QString, QString>& asideOf, Error* error) {
    const EntityDesc* now = current.entity(m.to);
    const EntityDesc* old = older.entity(m.from);
    const QString aside = asideOf.value(QString::fromUtf8(old->table).toUpper());
    if (aside.isEmpty())
        return true; // the older file never had the table: nothing to carry
    // The two lists must stay in step, column for column. Primary keys are kept, so copied
    // relationship columns and join rows still point at the right records. Z_ENT is written as the
    // current entity number, because the number may differ between models: a row with 7 in the
    // older file gets 9 if the entity is now number 9.
    QByteArray into = "Z_PK, Z_ENT, Z_OPT", from = "Z_PK, " + QByteArray::number(now->number) + ", Z_OPT";
    for (const StoreMapping::Property& p : m.properties) {
        into += ", " + quoted(now->property(p.to)->column);
        from += ", " + quoted(old->property(p.from)->column);
    }
    if (!exec(db,
              "INSERT INTO " + quoted(now->table) + " (" + into + ") SELECT " + from + " FROM " +
                  quoted(aside.toUtf8()),
              error))
        return false;
    for (const StoreMapping::Property& p : m.properties)
        if (p.textToDecimal && !normaliseDecimals(db, *now, *now->property(p.to), error))
            return false;
    if (!fillNewAttributes(db, *now, m, error))
        return false;
    // The next key goes on from where the older file's did.
    const QString keys = asideOf.value(QStringLiteral("Z_PRIMARYKEY"));
    if (keys.isEmpty())
        return true;
    // Takes the larger of the older counter and the highest copied key. With an older Z_MAX of 120
    // and a highest row of 117 the result is 120, so the keys of deleted rows are not handed out
    // again. Each coalesce is needed because SQLite's two-argument max() is null when either side
    // is. The older row is found by the entity's older name, the new one by its current number.
    Stmt s = prepare(db,
                     "UPDATE Z_PRIMARYKEY SET Z_MAX = max(coalesce((SELECT Z_MAX FROM " +
                         quoted(keys.toUtf8()) + " WHERE Z_NAME = ?), 0), coalesce((SELECT max(Z_PK) FROM " +
                         quoted(now->table) + "), 0)) WHERE Z_ENT = ?",
                     error);
    if (!s)
        return false;
    const QByteArray oldName = old->name.toUtf8();
    sqlite3_bind_text(s.get(), 1, oldName.constData(), int(oldName.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s.get(), 2, now->number);
    if (sqlite3_step(s.get()) != SQLITE_DONE) {
        fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

bool copyJoins(sqlite3* db, const Model& older, const Model& current, const StoreMapping::Entity& m,
               const QHash<QString, QString>& asideOf, QSet<QByteArray>* done, Error* error) {
    const EntityDesc* now = current.entity(m.to);
    const EntityDesc* old = older.entity(m.from);
    for (const StoreMapping::Property& r : m.manyToManys) {
        const PropertyDesc* p = now->property(r.to);
        const PropertyDesc* q = old->property(r.from);
        // Both ends of a many-to-many can name the same join table, and `done` is shared across
        // all entities, so its rows are copied once, from whichever end comes first.
        if (done->contains(p->joinTable))
            continue;
        done->insert(p->joinTable);
        const QString aside = asideOf.value(QString::fromUtf8(q->joinTable).toUpper());
        if (aside.isEmpty())
            continue;
        // Columns are paired by role, self with self and other with other, so each link keeps its
        // direction even where the column names changed.
        if (!exec(db,
                  "INSERT INTO " + quoted(p->joinTable) + " (" + quoted(p->joinSelfColumn) + ", " +
                      quoted(p->joinOtherColumn) + ") SELECT " + quoted(q->joinSelfColumn) + ", " +
                      quoted(q->joinOtherColumn) + " FROM " + quoted(aside.toUtf8()),
                  error))
            return false;
    }
    return true;
}

// Expects an open transaction and leaves commit or rollback to the caller.
bool migrateInTransaction(sqlite3* db, const QString& path, const Model& older, const Model& current,
                          const StoreMapping& mapping, const QString& configuration, Error* error) {
    QVariantMap metadata;
    if (!Store::readMetadataOn(db, path, &metadata, error))
        return false;
    QStringList aside;
    QHash<QString, QString> asideOf;
    // The old tables must be out of the way first, since the current schema may use the same
    // names.
    if (!moveOldTablesAside(db, &aside, &asideOf, error) ||
        !exec(db, Store::schemaSql(current, configuration), error))
        return false;
    QSet<QByteArray> joins;
    for (const StoreMapping::Entity& m : mapping.entities) {
        // An entity without an older counterpart keeps the empty table the schema gave it.
        if (m.from.isEmpty())
            continue;
        if (!copyEntity(db, older, current, m, asideOf, error) ||
            !copyJoins(db, older, current, m, asideOf, &joins, error))
            return false;
    }
    // Only after all copies, because entities and joins read from these tables. Tables that no
    // mapping entry used go here too.
    for (const QString& table : aside)
        if (!exec(db, "DROP TABLE " + quoted(table.toUtf8()), error))
            return false;
    // The other metadata entries are carried over, while the hashes and version name now describe
    // the current model. Writing the metadata also drops the clean-close mark, so the next open
    // checks the file.
    metadata.insert(kMetaVersionHashes, current.entityVersionHashes(configuration));
    metadata.insert(kMetaVersionIdentifiers, QVariantList{current.versionName()});
    metadata.remove(QStringLiteral("TreatAsR7"));
    return Store::writeMetadataOn(db, metadata, error);
}

} // namespace

// Touches no file, so it can tell in advance whether a migration is possible. New entities are
// listed with an empty `from`; older entities that no current one names are not listed at all. Any
// entity that cannot be mapped voids the whole result.
std::optional<StoreMapping> inferMapping(const Model& older, const Model& current, Error* error,
                                         const QString& configuration) {
    StoreMapping mapping;
    for (const QString& name : current.configuration(configuration)) {
        const EntityDesc* now = current.entity(name);
        if (!now)
            continue;
        StoreMapping::Entity m;
        m.to = now->name;
        const EntityDesc* old = older.entity(counterpartName(now->userInfo, now->name));
        if (old) {
            m.from = old->name;
            if (!mapEntity(*old, *now, older, current, &m, error))
                return std::nullopt;
        }
        mapping.entities.push_back(std::move(m));
    }
    return mapping;
}

bool migrateStore(const QString& path, const Model& older, const Model& current, const StoreMapping& mapping,
                  Error* error, const QString& configuration) {
    sqlite3* raw = nullptr;
    // Without the create flag a missing file is an error instead of a new empty store. SQLite
    // usually hands back a connection even when opening fails, so the holder takes it before the
    // result is checked.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        fail(error, QStringLiteral("The store %1 cannot be opened to migrate it.").arg(path));
        return false;
    }
    sqlite3_busy_timeout(raw, 5000);
    // The journal mode has to be set before BEGIN, as SQLite does not change it inside a
    // transaction. BEGIN IMMEDIATE takes the write lock at once, waiting up to the 5000 ms set
    // above, so no other writer can change the rows between the first read and the commit.
    if (sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK ||
        !exec(raw, "PRAGMA secure_delete=ON", error) || !exec(raw, "PRAGMA journal_mode=DELETE", error) ||
        !exec(raw, "BEGIN IMMEDIATE", error))
        return false;
    // A COMMIT that fails because the file is busy leaves the transaction open, hence the rollback
    // for that case too. It is run directly, without exec(), so that the first error is the one
    // reported.
    if (!migrateInTransaction(raw, path, older, current, mapping, configuration, error) ||
        !exec(raw, "COMMIT", error)) {
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // sqlite3_close() leaves the connection open when it fails, and the holder then closes it on
    // return. After success the holder must let go of the pointer, or it would close the
    // connection twice.
    if (sqlite3_close(raw) != SQLITE_OK) {
        fail(error, QStringLiteral("The migrated store %1 could not be closed.").arg(path));
        return false;
    }
    db.release();
    return true;
}

} // namespace store
