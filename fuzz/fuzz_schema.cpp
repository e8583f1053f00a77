// Feeds arbitrary CREATE texts to the schema upgrade's table-description parser and its identifier and
// trait checks, and runs the toolkit over a small file whose stored table statement comes from the input
// (the harness writes it with writable_schema; the program never does). Nothing may run that the toolkit
// did not ask for, and a failed rebuild must leave the table's rows.

#include "FuzzSupport.h"

#include "convert/SchemaTables.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace {

// A file with a table "t" of one row whose stored statement is replaced by the input's text.
bool writeFile(const QString& path, const QByteArray& create) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        __builtin_trap();
    sqlite3_exec(db, "CREATE TABLE t (a TEXT, b INTEGER); INSERT INTO t VALUES ('x', 1);", nullptr, nullptr,
                 nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, "UPDATE sqlite_master SET sql = ? WHERE name = 't'", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(s, 1, create.constData(), int(create.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QByteArray create(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(create);
    convert::TableDescription d;
    if (convert::parseTableSql(text, &d, nullptr)) {
        // Whatever was accepted is plain: names and traits pass their checks again.
        if (!convert::isPlainIdentifier(d.table))
            __builtin_trap();
        for (const QString& name : d.columnNames)
            if (!convert::isPlainIdentifier(name) || !convert::isAcceptedTraits(d.columnTraits.value(name)))
                __builtin_trap();
    }
    const QString path =
        QDir(QString::fromLocal8Bit(fuzz::ScratchFolder())).filePath(QStringLiteral("schema.tf2009"));
    if (!writeFile(path, create))
        return 0;
    QString reason;
    if (auto c = convert::SchemaConnection::open(path, &reason)) {
        c->addColumn(QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("INTEGER"), QStringLiteral("0"),
                     QStringLiteral("a"));
        c->renameColumn(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("d"));
        c->dropColumns(QStringLiteral("t"), {QStringLiteral("c")});
        c->exec(QStringLiteral("SELECT docNum(a) FROM t"));
    }
    return 0;
}
