/*
 * Finds the description of the current model version, loads and patches it, and opens or makes a
 * store file on that model. Loading runs in a fixed order: read the description, change attribute
 * types for old versions on request, then fill in defaults. The current model is kept for the
 * whole process, and a document takes it on first need unless one was set before. Opening a store
 * gives the document a store and a context over it; closing drops both.
 */
#include "store/CoreDataSimpleDocument.h"

#include "platform/PropertyList.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace store {

QString modelFolder() {
    return QStringLiteral(":/store");
}

QString currentModelURL(const QString& folder) {
    const QDir dir(folder);
    const QVariant info = ReadPropertyListFile(dir.filePath(QStringLiteral("VersionInfo.plist")));
    const QString name = info.toMap().value(kCurrentVersionNameKey).toString();
    // A slash would let the name point outside the folder, so such a name counts as none. A plain
    // name like TF2012 gives the folder's TF2012.tfmodel.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    return dir.filePath(name + QLatin1Char('.') + kModelFileExtension);
}

QString currentModelURL() {
    static const QString url = currentModelURL(modelFolder());
    return url;
}

void ModelAttributesDefaultsShim(Model& model) {
    model.applyDefaultsShim();
}

std::shared_ptr<const Model> CoreDataSimpleDocument::currentModel() {
    // Runs once per process, and a failed load is kept too: later calls get the same null without
    // another try.
    static const std::shared_ptr<const Model> model = [] {
        Error e;
        std::shared_ptr<const Model> m = modelForURL(currentModelURL(), false, &e);
        if (!m)
            qCritical().noquote() << "store: the data model cannot be loaded:" << e.description();
        return m;
    }();
    return model;
}

std::shared_ptr<Model> CoreDataSimpleDocument::modelForURL(const QString& url, bool old, Error* error) {
    std::shared_ptr<Model> m = Model::load(url, error);
    if (!m)
        return nullptr;
    // Only the last suffix is cut, so "TF2010 R7.tfmodel" gives "TF2010 R7", which has to equal a
    // version name exactly.
    const QString version = QFileInfo(url).completeBaseName();
    if (old && (version == kTF2010R1_MOMName || version == kTF2010R7_MOMName)) {
        // Those stores hold these amounts as amount text.
        const struct {
            const char* entity;
            const char* attribute;
        } texts[] = {{"accounts", "endingBal"},      {"names", "endingBal"},
                     {"auditTargets", "amount"},     {"auditTargets", "quantity"},
                     {"items", "avgCost"},           {"items", "qtyOnHand"},
                     {"items", "qtyOnOrder"},        {"items", "unitCost"},
                     {"items", "valOnHand"},         {"itemHistories", "avgCost"},
                     {"itemHistories", "qtyOnHand"}, {"itemHistories", "qtyOnOrder"},
                     {"itemHistories", "valOnHand"}, {"links", "amount"},
                     {"targs", "openBalance"},       {"targs", "openQty"},
                     {"memTxnTargs", "openBalance"}, {"memTxnTargs", "openQty"}};
        for (const auto& t : texts)
            changeModel(*m, QString::fromLatin1(t.entity), QString::fromLatin1(t.attribute),
                        int(AttrType::String));
        changeModel(*m, QStringLiteral("TFCCTransInfo"), QStringLiteral("chargeAmount"),
                    int(AttrType::Float));
    }
    // A wider set than the one above: TF2010 gets both groups of changes, TF2012 only this one.
    if (old && (version == kTF2010R1_MOMName || version == kTF2010R7_MOMName ||
                version == kTF2011R1_MOMName || version == kTF2011_MOMName || version == kTF2012_MOMName))
        changeModel(*m, QStringLiteral("activities"), QStringLiteral("noteID"), int(AttrType::Int32));
    // Comes after the type changes, so that an attribute just turned into a string is given the
    // default of strings.
    ModelAttributesDefaultsShim(*m);
    return m;
}

bool CoreDataSimpleDocument::changeModel(Model& model, const QString& entityName,
                                         const QString& attributeName, int typeCode) {
    const AttrType t = AttrType(typeCode);
    // The cast takes any number; a code without a type name is turned down here, before the model
    // is touched.
    if (attrTypeName(t) == u"?")
        return false;
    return model.changeAttributeType(entityName, attributeName, t);
}

StoreOptions CoreDataSimpleDocument::storeOptions() {
    StoreOptions o;
    o.cacheSize = 40000;
    o.synchronousOff = true; // set only for a file the document makes; close() makes it durable
    o.analyze = true;
    return o;
}

bool CoreDataSimpleDocument::configurePersistentStoreCoordinatorForURL(const QString& url, const QString&,
                                                                       const QString& configuration,
                                                                       const StoreOptions&, Error* error) {
    StoreOptions o = storeOptions();
    o.configuration = configuration;
    // An existing file may be the only copy of a company: it is written with full syncs.
    const QFileInfo info(url);
    // exists() follows links, so a link whose target is missing looks like no file; the second
    // test keeps full syncs for it. Only a path with nothing at all there goes without syncs.
    o.synchronousOff = !info.exists() && !info.isSymLink();
    std::shared_ptr<const Model> model = managedObjectModel();
    if (!model) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileRead, QStringLiteral("No data model.")));
        return false;
    }
    m_store = Store::open(url, model, o, error);
    if (!m_store)
        return false;
    m_context = std::make_unique<Context>(m_store);
    return true;
}

bool CoreDataSimpleDocument::close(Error* error) {
    // The context shares ownership of the store, so it goes first and nothing works on the store
    // while it closes.
    m_context.reset();
    if (!m_store)
        return true;
    const bool ok = m_store->close(error);
    // The store is let go even when closing failed. A second call finds none and returns true, so
    // the result of the first call is the one to act on.
    m_store.reset();
    return ok;
}

std::shared_ptr<const Model> CoreDataSimpleDocument::managedObjectModel() {
    if (!m_model)
        m_model = currentModel();
    return m_model;
}

} // namespace store
