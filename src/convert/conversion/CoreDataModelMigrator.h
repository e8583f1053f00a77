#pragma once

// The step that brings a store of an older model version to the current one: the source is copied, the
// copy repaired where the 2010 versions kept amounts as text, and migrated by the mapping inferred from
// the two models. A store whose model cannot be found or mapped ends the chain with a clear message.

#include "convert/conversion/FileConverter.h"

namespace convert {

class CoreDataModelMigrator : public TFFileConverter {
public:
    CoreDataModelMigrator(const QString& source, const QString& destination,
                          const QString& modelFolder = QString())
        : TFFileConverter(source, destination), m_modelFolder(modelFolder) {}
    static std::unique_ptr<TFFileConverter> converterWithDB(const QString& source,
                                                            const QString& destination);

    void convertContents() override;
    // The model version of the source ("TF2010 R7" counts as "TF2010"), or "Unknown Model Version".
    QString colloquialVersionName() const override;
    QString colloquialFileName() const override;

    // The steps, for tests.
    bool copySource();
    void migrateModel1();
    // Placeholder texts of the 2010 amounts become not-a-number; masters without a first address line get
    // the empty text. Only for the 2010 versions.
    bool sqlsurgery();

private:
    QString m_modelFolder;
    mutable QString m_versionName;
};

// Registers the migrator for stores of an older model.
void RegisterModelMigrator();

} // namespace convert
