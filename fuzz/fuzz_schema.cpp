// The schema upgrade over hostile stored schemas. The first byte picks the run, the rest is a CREATE text:
//   0  the table-description parser and its identifier and trait checks, then the toolkit over a small
//      file whose one table's stored statement is the text;
//   1  the whole upgrade over a schema-84 company file whose `targs` statement is the text;
//   2  the bootstrapper over a schema-199 company file whose `accounts` statement is the text.
// The harness writes the stored statement with writable_schema; the program never does. Nothing may run
// that the toolkit did not ask for, a failed rebuild must leave the table's rows, and the source file of
// the upgrade and of the bootstrapper is never changed.

#include "FuzzSupport.h"
#include "support/SchemaFixture.h"

#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/conversion/SchemaTables.h"
#include "convert/conversion/SchemaUpdater.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace {

QString scratch(const char* name) {
    return QDir(QString::fromLocal8Bit(fuzz::ScratchFolder())).filePath(QString::fromLatin1(name));
}

QByteArray digest(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Replaces the stored statement of the table in the file with the text.
bool storeStatement(const QString& path, const char* table, const QByteArray& create) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        __builtin_trap();
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    const bool ok =
        sqlite3_prepare_v2(db, "UPDATE sqlite_master SET sql = ? WHERE name = ?", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(s, 1, create.constData(), int(create.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_bind_text(s, 2, table, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

// A file with a table "t" of one row whose stored statement is the text.
bool writeSmallFile(const QString& path, const QByteArray& create) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        __builtin_trap();
    sqlite3_exec(db, "CREATE TABLE t (a TEXT, b INTEGER); INSERT INTO t VALUES ('x', 1);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    return storeStatement(path, "t", create);
}

void toolkit(const QByteArray& create) {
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
    const QString path = scratch("schema.tf2009");
    if (!writeSmallFile(path, create))
        return;
    QString reason;
    if (auto c = convert::SchemaConnection::open(path, &reason)) {
        c->addColumn(QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("INTEGER"), QStringLiteral("0"),
                     QStringLiteral("a"));
        c->renameColumn(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("d"));
        c->dropColumns(QStringLiteral("t"), {QStringLiteral("c")});
        c->exec(QStringLiteral("SELECT docNum(a) FROM t"));
    }
}

// A company file of the version, written once and copied for every input.
QString companyFile(int version, const char* table, const QByteArray& create) {
    const QString base = scratch(version == 199 ? "base199.tf2009" : "base84.tf2009");
    if (!QFile::exists(base)) {
        schemafixture::Options o;
        o.version = version;
        if (!schemafixture::write(base, o))
            __builtin_trap();
    }
    const QString path = scratch("company.tf2009");
    QFile::remove(path);
    if (!QFile::copy(base, path) || !storeStatement(path, table, create))
        return QString();
    return path;
}

template <class Converter>
void convertUnchanged(const QString& source) {
    const QByteArray before = digest(source);
    const QString destination = scratch("converted");
    QFile::remove(destination);
    QFile(destination).open(QIODevice::WriteOnly);
    {
        Converter converter(source, destination);
        converter.run();
    }
    if (digest(source) != before)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte() % 3;
    const std::vector<uint8_t> rest = in.restCopy();
    const QByteArray create(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    if (mode == 0) {
        toolkit(create);
    } else if (mode == 1) {
        const QString source = companyFile(84, "targs", create);
        if (!source.isEmpty())
            convertUnchanged<convert::SchemaUpdater>(source);
    } else {
        const QString source = companyFile(199, "accounts", create);
        if (!source.isEmpty()) {
            convert::CoreDataBootstrapper::physicalMemory() = [] { return int64_t(8) << 30; };
            convertUnchanged<convert::CoreDataBootstrapper>(source);
        }
    }
    return 0;
}
