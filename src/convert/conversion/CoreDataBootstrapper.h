#pragma once

// The step that pours an SQLite company file of schema 199 into a new store of the current model. The
// model names each attribute's and to-one's column ("tf2009"): every row of a table becomes an object of
// the entity of the same name, and the to-ones are wired by record number afterwards. Large files are
// saved in chunks; other files are poured straight into the store's rows in one transaction, with no object
// per row and the to-ones bound as each row is written: by one INSERT ... SELECT from the attached source
// for each table whose every column converts inside SQL, row by row for the rest. The source is only read.

#include "convert/conversion/FileConverter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

class SQLite;

namespace convert {

struct PourKeys;
struct SqlPourState;

class CoreDataBootstrapper : public TFFileConverter {
public:
    CoreDataBootstrapper(const QString& source, const QString& destination);
    ~CoreDataBootstrapper() override;
    static std::unique_ptr<TFFileConverter> converterWithDB(const QString& source,
                                                            const QString& destination);

    void convertContents() override;
    // A chain that begins here starts at the last of the 2009 files.
    QString colloquialVersionName() const override;
    QString colloquialFileName() const override;

    const QString& fromFileName() const { return source(); }
    const QString& toFileName() const { return destination(); }
    SQLite* database() const { return m_database.get(); }
    // Closes the connection held before and keeps this one.
    void setDatabase(std::unique_ptr<SQLite> database);

    // The machine's physical memory, as the large-file rule weighs it (tests put their own).
    static std::function<int64_t()>& physicalMemory();
    // Whether a source of the size is converted the large-file way on a machine of that memory; the user
    // default "forceUpgradeAsLargeFile" ("1" forces it, "2" forbids it) is given as `forced`.
    static bool isLargeFile(qint64 sourceBytes, int64_t memoryBytes, const QString& forced);
    // Set, a file that is not large is poured row by row only, never by SQL (tests compare the two).
    static bool& pourRowByRow();
    // The entities whose rows the last pour moved by SQL.
    const QStringList& entitiesPouredBySql() const { return m_pouredBySql; }

    // The steps, in order.
    void createDestinationFile();
    void migrateCoreData1();
    void migrateCoreData2();
    void migrateCoreData3();

    // The value for the attribute from the current row's next column; none when it has none.
    QVariant valueForAttributeDesc(const store::PropertyDesc& attribute, const store::Object& object);

private:
    bool openSource();
    // The table's rows selected in the layout's columns, or why not: no such table or no columns (the
    // entity stays empty), or a failure (the error set).
    enum class TableRead { Failed, Skipped, Rows };
    TableRead selectTable(const store::EntityDesc& entity, TFEntityInfo** info, qint64* count,
                          QString* activity, bool report = true);
    bool copyEntity(const store::EntityDesc& entity);
    // A file that is not large: every table poured straight into the store's rows inside one store
    // transaction, with no object per row; the relationships bound as the rows are written.
    bool pourAll();
    bool keyEntity(const store::EntityDesc& entity, PourKeys& keys);
    bool pourEntity(const store::EntityDesc& entity, PourKeys& keys);
    // The entity's rows by one INSERT ... SELECT from the attached source when SQL converts every column
    // as pourEntity does; `poured` false when the rows are left to pourEntity.
    bool pourEntityBySql(const store::EntityDesc& entity, PourKeys& keys, SqlPourState& state, bool* poured);
    bool pourExtras(PourKeys& keys);
    QVariant readValue(const store::PropertyDesc& attribute, const QString& entity, int recNum);
    // A preference record of an older file in the current layout, tagged little-endian; the passwords it
    // held become verifiers in the company settings.
    QVariant convertedPreferences(int recNum, const QVariant& stored);
    void insertBuiltInItem();
    void insertPasswordVerifiers();

    std::unique_ptr<SQLite> m_database;
    std::vector<std::pair<QString, std::future<QString>>> m_verifiers; // setting key, verifier being made
    QStringList m_pouredBySql;
};

// Registers the bootstrapper for SQLite files of schema 199.
void RegisterCoreDataBootstrapper();

} // namespace convert
