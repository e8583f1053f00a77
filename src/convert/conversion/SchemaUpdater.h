#pragma once

// The step that brings an SQLite company file of an older schema up to schema 199: the source is copied,
// the copy stepped up one version at a time by the upgrade steps through the table toolkit, and marked
// with a history row of version 199. The source is only read.

#include "convert/conversion/FileConverter.h"
#include "convert/conversion/SchemaTables.h"

#include <functional>
#include <map>

namespace convert {

class SchemaUpdater : public TFFileConverter {
public:
    SchemaUpdater(const QString& source, const QString& destination);
    static std::unique_ptr<TFFileConverter> converterWithDB(const QString& source,
                                                            const QString& destination);

    void convertContents() override;
    // "TF2006" up to schema 60, "TF2007" up to 72, "TF2009" above.
    QString colloquialVersionName() const override;
    QString colloquialFileName() const override;

    int fromSchemaNumber() const { return m_fromSchemaNumber; }
    static constexpr int toSchemaNumber() { return 199; }
    SchemaConnection* database() const { return m_database.get(); }

    // The copy of the source at the destination, made writable by the first of the owner, group and others
    // masks that works; false (cancelled) when it cannot be made.
    bool createDestinationFile();
    // The history row of schema 199, dated now in UTC.
    bool updateSchemaVersion();
    // Destination permissions can be checked by tests; the default asks the file system.
    static std::function<bool(const QString& path)>& writableCheck();

    // Runs the steps numbered first to last on the destination as it is (no copy, no history row): the
    // steps one by one, for tests. False with the connection's error.
    bool runStepsInPlace(int first, int last, QString* error);
    // Record numbers above 50,000,000 in the transaction tables renumbered above the highest valid one,
    // with every reference to them.
    bool repairTxnNumbers();

protected:
    // The version steps by number ("UpdateSchemaTo<n>"), each run on the copy's connection.
    virtual std::map<int, Step> updateSteps();

private:
    int m_fromSchemaNumber = 0;
    std::unique_ptr<SchemaConnection> m_database;
};

} // namespace convert
