#pragma once
// Loading the company file's data model, and the minimal document the conversions use to make
// a new store file of the current model with fixed store options. A file it makes is written
// without syncs and made durable by close(), which must succeed before the file is handed on.

#include "store/Context.h"
#include "store/Model.h"
#include "store/Store.h"

#include <memory>

namespace store {

inline const QString kTF2010R1_MOMName = QStringLiteral("TF2010");
inline const QString kTF2010R7_MOMName = QStringLiteral("TF2010 R7");
inline const QString kTF2011R1_MOMName = QStringLiteral("TF2011 R1");
inline const QString kTF2011_MOMName = QStringLiteral("TF2011");
inline const QString kTF2012_MOMName = QStringLiteral("TF2012");

// The folder of the program's model versions: one description per version (extension "tfmodel") and the
// property list "VersionInfo.plist" naming the current one.
QString modelFolder();
// The description of the current version in a model folder (the program's by default); empty when the
// folder's "VersionInfo.plist" cannot be read or names no version.
QString currentModelURL(const QString& folder);
QString currentModelURL();
inline const QString kModelFileExtension = QStringLiteral("tfmodel");
inline const QString kCurrentVersionNameKey = QStringLiteral("NSManagedObjectModel_CurrentVersionName");

// Gives every date attribute without a default the distant past and every string one the empty string.
void ModelAttributesDefaultsShim(Model& model);

class CoreDataSimpleDocument {
public:
    // The current model, loaded and patched once.
    static std::shared_ptr<const Model> currentModel();
    // Loads a model version; with old set, the versions whose stores hold other types get them.
    static std::shared_ptr<Model> modelForURL(const QString& url, bool old, Error* error = nullptr);
    static bool changeModel(Model& model, const QString& entityName, const QString& attributeName,
                            int typeCode);
    // The options of every store such a document opens or creates, whatever the caller asked; syncs
    // are left out only for a file the document makes itself.
    static StoreOptions storeOptions();

    QString persistentStoreTypeForFileType(const QString&) const { return QStringLiteral("SQLite"); }
    // Opens the store at the path, or makes a new one when nothing is there.
    bool configurePersistentStoreCoordinatorForURL(const QString& url, const QString& type,
                                                   const QString& configuration, const StoreOptions& ignored,
                                                   Error* error);
    // Drops the context and closes the store durably (Store::close); false when the file may not be
    // whole on disk.
    bool close(Error* error);
    std::shared_ptr<const Model> managedObjectModel();
    std::shared_ptr<const Model> TFmanagedObjectModel() const { return m_model; }
    void setTFmanagedObjectModel(std::shared_ptr<const Model> m) { m_model = std::move(m); }
    Context* managedObjectContext() const { return m_context.get(); }
    std::shared_ptr<Store> store() const { return m_store; }

private:
    std::shared_ptr<const Model> m_model;
    std::shared_ptr<Store> m_store;
    std::unique_ptr<Context> m_context;
};

} // namespace store
