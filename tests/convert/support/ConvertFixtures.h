#pragma once

// Files the conversion tests classify and convert, all made here: SQLite files with a schema history,
// stores of the current model or of a changed one, model folders, and converters that write a chosen kind
// of file.

#include "convert/conversion/BackupArchive.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/FileClassification.h"
#include "convert/conversion/FileConverter.h"
#include "core/base/Progress.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace converttest {

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Bytes and modification time: what "left as it was" means.
struct FileState {
    QByteArray digest;
    QDateTime modified;
    friend bool operator==(const FileState&, const FileState&) = default;
};
inline FileState stateOf(const QString& path) {
    return {QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256),
            QFileInfo(path).lastModified()};
}

// One number sqlite answers over the file, opened read-only; -1 when it cannot.
inline qint64 sqliteNumber(const QString& path, const char* query) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, query, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

inline void sql(sqlite3* db, const char* text) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
}

// Runs `statements` on the file, making it when there is none.
inline void execute(const QString& path, const QString& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sql(db, statements.toUtf8().constData());
    sqlite3_close(db);
}

// Hands each row of one query to `row`.
inline void eachRow(sqlite3* db, const QString& query, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &s, nullptr), SQLITE_OK)
        << query.toStdString() << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW)
        row(s);
    sqlite3_finalize(s);
}

// What an SQLite file holds, table by table: its columns as sqlite describes them (name, type, not-null,
// default, key), its indexes, and every row by rowid with each value's storage class. The tables in
// `rowsLeftOut` are compared by their columns only.
inline std::map<QString, QStringList> fileContents(const QString& path, const QStringList& rowsLeftOut = {}) {
    std::map<QString, QStringList> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    };
    QStringList tables;
    eachRow(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            [&](sqlite3_stmt* s) { tables << text(s, 0); });
    eachRow(db, QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY name"),
            [&](sqlite3_stmt* s) {
                out[QStringLiteral("(indexes)")] << text(s, 0) + QLatin1Char(' ') + text(s, 1);
            });
    for (const QString& table : tables) {
        QStringList& got = out[table];
        eachRow(db,
                QStringLiteral(
                    "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || ifnull(dflt_value, '-') || "
                    "' ' || pk FROM pragma_table_info('%1')")
                    .arg(table),
                [&](sqlite3_stmt* s) { got << text(s, 0); });
        if (rowsLeftOut.contains(table))
            continue;
        eachRow(db, QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table),
                [&](sqlite3_stmt* s) {
                    QStringList values;
                    for (int i = 0; i < sqlite3_column_count(s); ++i)
                        values << QString::number(sqlite3_column_type(s, i)) + QLatin1Char(':') + text(s, i);
                    got << values.join(QLatin1Char('|'));
                });
    }
    sqlite3_close(db);
    return out;
}

// An SQLite company file with a schema history: (version, update date) rows; a version may be text or null.
inline void writeSchemaFile(const QString& path, const QList<std::pair<QVariant, QString>>& history,
                            bool withTable = true) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sql(db, "PRAGMA journal_mode=DELETE");
    sql(db, "CREATE TABLE accounts (recNum INTEGER, name TEXT)");
    if (withTable) {
        sql(db, "CREATE TABLE schemaHistory (version, updateDate TEXT)");
        for (const auto& [version, date] : history) {
            sqlite3_stmt* s = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO schemaHistory VALUES (?, ?)", -1, &s, nullptr),
                      SQLITE_OK);
            if (version.isNull())
                sqlite3_bind_null(s, 1);
            else if (version.typeId() == QMetaType::QString)
                sqlite3_bind_text(s, 1, version.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_int(s, 1, version.toInt());
            sqlite3_bind_text(s, 2, date.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_finalize(s);
        }
    }
    sqlite3_close(db);
}

inline QString currentModelText() {
    QFile file(store::currentModelURL());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// The current model with one attribute more on accounts: another version as far as stores go.
inline QString changedModelText(const QString& name) {
    QString text = currentModelText();
    text.replace(QStringLiteral("model TF2012"), QStringLiteral("model ") + name);
    const qsizetype at = text.indexOf(QStringLiteral("entity accounts"));
    const qsizetype eol = text.indexOf(QLatin1Char('\n'), at);
    text.insert(eol + 1, QStringLiteral("    extraTestField string\n"));
    return text;
}

inline std::shared_ptr<const store::Model> parseModel(const QString& text, const QString& name) {
    store::Error error;
    std::shared_ptr<store::Model> m = store::Model::parse(text, name, &error);
    EXPECT_TRUE(m) << error.description().toStdString();
    if (m)
        m->applyDefaultsShim();
    return m;
}

// A folder of model versions: name -> description text, and the current version's name.
inline void writeModelFolder(const QString& folder, const QList<std::pair<QString, QString>>& models,
                             const QString& current) {
    QDir().mkpath(folder);
    for (const auto& [name, text] : models)
        writeBytes(QDir(folder).filePath(name + QStringLiteral(".tfmodel")), text.toUtf8());
    writeBytes(QDir(folder).filePath(QStringLiteral("VersionInfo.plist")),
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>NSManagedObjectModel_CurrentVersionName</key><string>%1</string>"
                              "</dict></plist>\n")
                   .arg(current)
                   .toUtf8());
}

// A current store written the way converters write one, with a transaction of two lines on one account:
// `second` is the amount of the second line (-10.00 balances it), `secondAccount` whether it names one.
struct Books {
    QString second = QStringLiteral("-10.00");
    bool secondAccount = true;
    int transNum = 1001;
};
inline bool writeStore(const QString& path, std::shared_ptr<const store::Model> model = nullptr,
                       const Books& books = {}) {
    convert::TFFileConverter maker(QString(), path);
    if (!maker.createDestinationFile(std::move(model)))
        return false;
    store::Context& c = *maker.document()->managedObjectContext();
    if (c.model().entity(u"masters")) {
        store::ObjectPtr account = c.insert(QStringLiteral("accounts"));
        account->setValue(u"recNum", 1);
        account->setValue(u"name", QStringLiteral("Cash"));
        store::ObjectPtr master = c.insert(QStringLiteral("masters"));
        master->setValue(u"recNum", 1);
        master->setValue(u"transNum", books.transNum);
        const QString amounts[] = {QStringLiteral("10.00"), books.second};
        for (int i = 0; i < 2; ++i) {
            store::ObjectPtr line = c.insert(QStringLiteral("targs"));
            line->setValue(u"recNum", i + 1);
            line->setValue(u"amount", QVariant::fromValue(store::Decimal::fromString(amounts[i])));
            line->setValue(u"masterMO", QVariant::fromValue(master));
            if (i == 0 || books.secondAccount)
                line->setValue(u"accntMO", QVariant::fromValue(account));
        }
    }
    maker.saveAndCloseDocument();
    return !maker.isCancelled();
}

// What a fake converter does.
struct FakeStep {
    int writes = convert::kCurrentStore; // the kind of file it leaves
    bool fails = false;                  // reports an error instead
    int cancelAtPoll = 0;                // the user cancels at this poll (0: never)
    int polls = 5;
    QString version = QStringLiteral("TF2009");
    QString fileName = QStringLiteral("Tallyfold 2009 file");
    Books books{};
    bool headerReadable = true;
    QString storedName = QStringLiteral("Acme.tf2012");
};

inline const QByteArray kFakeArchive = "FAKE-ARCHIVE\n";
inline const QByteArray kFakeLegacy = "FAKE-LEGACY\n";

// Makes the kind of file a step leaves.
inline void writeKind(int kind, const QString& path, const Books& books = {}) {
    switch (kind) {
    case convert::kBackupArchive:
        writeBytes(path, kFakeArchive);
        break;
    case convert::kLegacyRecordFile:
        writeBytes(path, kFakeLegacy);
        break;
    case convert::kOlderSchemaFile:
        QFile::remove(path);
        writeSchemaFile(path, {{85, QStringLiteral("2009-05-01T00:00:00+0000")}});
        break;
    case convert::kSchema199File:
        QFile::remove(path);
        writeSchemaFile(path, {{199, QStringLiteral("2009-05-01T00:00:00+0000")}});
        break;
    case convert::kCurrentStore:
        EXPECT_TRUE(writeStore(path, nullptr, books));
        break;
    default:
        writeBytes(path, "nothing");
    }
}

class FakeConverter : public convert::TFFileConverter {
public:
    FakeConverter(const QString& source, const QString& destination, FakeStep step, QStringList* log)
        : TFFileConverter(source, destination), m_step(std::move(step)), m_log(log) {}
    void convertContents() override {
        if (m_log)
            *m_log << QStringLiteral("convert %1").arg(QFileInfo(source()).fileName());
        for (int i = 1; i <= m_step.polls; ++i) {
            if (i == m_step.cancelAtPoll)
                TFWorking::sharedInstance().setUserAborted();
            setActivityMsg(QStringLiteral("Fake step"), false, quint64(i));
            if (isCancelled())
                return;
        }
        if (m_step.fails) {
            TF_CONVERT_ERROR(*this, QStringLiteral("The fake converter failed."));
            return;
        }
        writeKind(m_step.writes, destination(), m_step.books);
    }
    QString colloquialVersionName() const override { return m_step.version; }
    QString colloquialFileName() const override { return m_step.fileName; }
    bool fileNameFromHeader(QString* name) const override {
        *name = m_step.storedName;
        return m_step.headerReadable;
    }
    void close() override {
        if (m_log)
            *m_log << QStringLiteral("close");
    }

private:
    FakeStep m_step;
    QStringList* m_log;
};

// Fakes registered for a test's life, with the archive and legacy checks that know the fake files; the
// registrations and hooks before it come back at its end.
class FakeConverters {
public:
    FakeConverters() : m_saved(convert::ConverterRegistry::shared().registrations()) {
        m_archive = convert::backupArchiveHooks();
        m_legacy = convert::legacyFileVersionHook();
        convert::backupArchiveHooks().isArchive = [](const QString& path) {
            return readBytes(path).startsWith(kFakeArchive);
        };
        convert::legacyFileVersionHook() = [](const QString& path) {
            return readBytes(path).startsWith(kFakeLegacy) ? 43 : 0;
        };
        convert::ConverterRegistry::shared().setRegistrations({});
    }
    ~FakeConverters() {
        convert::ConverterRegistry::shared().setRegistrations(m_saved);
        convert::backupArchiveHooks() = m_archive;
        convert::legacyFileVersionHook() = m_legacy;
    }
    FakeConverters(const FakeConverters&) = delete;
    FakeConverters& operator=(const FakeConverters&) = delete;

    void add(int kind, FakeStep step) {
        convert::ConverterRegistry::shared().registerConverter(
            kind, [this, step](const QString& source, const QString& destination) {
                return std::make_unique<FakeConverter>(source, destination, step, &log);
            });
    }
    QStringList log;

private:
    std::map<int, convert::ConverterFactory> m_saved;
    convert::BackupArchiveHooks m_archive;
    std::function<int(const QString&)> m_legacy;
};

} // namespace converttest
