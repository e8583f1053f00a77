#include "convert/conversion/CoreDataModelMigrator.h"

#include "convert/conversion/ConversionFiles.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/DocConversion.h"
#include "convert/conversion/FileClassification.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Store.h"
#include "store/StoreMigration.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace convert {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

bool is2010(const QString& version) {
    return version == store::kTF2010R1_MOMName || version == store::kTF2010R7_MOMName;
}

// The text amounts of the 2010 versions, by entity.
const struct {
    const char* entity;
    std::initializer_list<const char*> attributes;
} kTextAmounts[] = {
    {"auditTargets", {"amount", "quantity"}},
    {"items", {"avgCost", "qtyOnHand", "qtyOnOrder", "unitCost", "valOnHand"}},
    {"itemHistories", {"avgCost", "qtyOnHand", "qtyOnOrder", "valOnHand"}},
    {"links", {"amount"}},
    {"targs", {"openBalance", "openQty"}},
    {"memTxnTargs", {"openBalance", "openQty"}},
};

QByteArray quoted(const QByteArray& name) {
    return '"' + name + '"';
}

} // namespace

std::unique_ptr<TFFileConverter> CoreDataModelMigrator::converterWithDB(const QString& source,
                                                                        const QString& destination) {
    return std::make_unique<CoreDataModelMigrator>(source, destination, conversionHooks().modelFolder);
}

void RegisterModelMigrator() {
    ConverterRegistry::shared().registerConverter(kOlderModelStore, &CoreDataModelMigrator::converterWithDB);
}

QString CoreDataModelMigrator::colloquialVersionName() const {
    if (m_versionName.isEmpty()) {
        const QString model = coreDataModelURL(source(), m_modelFolder);
        m_versionName =
            model.isEmpty() ? QStringLiteral("Unknown Model Version") : QFileInfo(model).completeBaseName();
        if (m_versionName == store::kTF2010R7_MOMName)
            m_versionName = store::kTF2010R1_MOMName;
    }
    return m_versionName;
}

QString CoreDataModelMigrator::colloquialFileName() const {
    const QString version = colloquialVersionName();
    if (is2010(version))
        return loc("Tallyfold Mac 2010");
    if (version == store::kTF2011R1_MOMName || version == store::kTF2011_MOMName)
        return loc("Tallyfold Mac 2011");
    if (version == store::kTF2012_MOMName)
        return loc("Tallyfold Mac 2012");
    return version;
}

bool CoreDataModelMigrator::copySource() {
    // The placeholder the driver made is replaced by a copy; the source is only read.
    QFile::remove(destination());
    if (!QFile::copy(source(), destination()) || !syncPath(destination())) {
        TF_CONVERT_ERROR(*this, QStringLiteral("Could not create the upgraded file."));
        return false;
    }
    QFile::setPermissions(destination(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void CoreDataModelMigrator::convertContents() {
    Percent(0, QStringLiteral("Making a copy"));
    if (!copySource())
        return;
    Percent(0, QStringLiteral("Updating"));
    performUpdateSteps({{1, [this] { migrateModel1(); }}}, 1, 100);
}

bool CoreDataModelMigrator::sqlsurgery() {
    // The version found when the source was classified, with the model's own release name.
    const QString model = coreDataModelURL(destination(), m_modelFolder);
    if (!is2010(QFileInfo(model).completeBaseName()))
        return true;
    const std::shared_ptr<const store::Model> current = store::CoreDataSimpleDocument::currentModel();
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(destination()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(raw);
        TF_CONVERT_ERROR(*this, QStringLiteral("Could not open the upgraded file."));
        return false;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    store::zeroDeletedContent(raw);
    QList<QByteArray> statements;
    if (const store::EntityDesc* masters = current->entity(u"masters"))
        if (const store::PropertyDesc* addr = masters->property(u"addr0"))
            statements << "UPDATE " + quoted(masters->table) + " SET " + quoted(addr->column) +
                              " = '' WHERE " + quoted(addr->column) + " IS NULL";
    for (const auto& group : kTextAmounts) {
        const store::EntityDesc* e = current->entity(QString::fromLatin1(group.entity));
        if (!e)
            continue;
        for (const char* attribute : group.attributes)
            if (const store::PropertyDesc* p = e->property(QString::fromLatin1(attribute)))
                statements << "UPDATE " + quoted(e->table) + " SET " + quoted(p->column) + " = 'NaN' WHERE " +
                                  quoted(p->column) + " IN ('$', '#', '')";
    }
    bool ok = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const QByteArray& sql : statements)
        ok = ok && sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(raw));
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        TF_CONVERT_ERROR(*this, reason);
    }
    return ok;
}

void CoreDataModelMigrator::migrateModel1() {
    const QString url = coreDataModelURL(destination(), m_modelFolder);
    if (url.isEmpty()) {
        TFStandardAlert alert(TFStandardAlert::kStop, loc("Cannot migrate from your company file"),
                              loc("I cannot find a matching data model. Please contact support."));
        alert.SetOKButtonString(loc("Bummer"));
        alert.DoDialog();
        TF_CONVERT_ERROR(*this, QStringLiteral("ModelCannotBeMigrated"));
        return;
    }
    store::Error error;
    const std::shared_ptr<const store::Model> older =
        store::CoreDataSimpleDocument::modelForURL(url, false, &error);
    const QString currentUrl =
        store::currentModelURL(m_modelFolder.isEmpty() ? store::modelFolder() : m_modelFolder);
    const std::shared_ptr<const store::Model> current =
        m_modelFolder.isEmpty() ? store::CoreDataSimpleDocument::currentModel()
                                : store::CoreDataSimpleDocument::modelForURL(currentUrl, false, &error);
    if (!older || !current) {
        TF_CONVERT_ERROR(*this, QStringLiteral("ModelCannotBeMigrated"));
        return;
    }
    Percent(0, QStringLiteral("Migrating database - step 1"));
    if (!sqlsurgery())
        return;
    const std::optional<store::StoreMapping> mapping =
        store::inferMapping(*older, *current, &error, QStringLiteral("persistentEntities"));
    if (!mapping) {
        ConsoleLog(QStringLiteral("Failure message: Migration failed %1").arg(error.description()));
        TF_CONVERT_ERROR(*this, QStringLiteral("ModelCannotBeMigrated"));
        return;
    }
    Percent(0, QStringLiteral("Migrating database - step 2"));
    if (!store::migrateStore(destination(), *older, *current, *mapping, &error,
                             QStringLiteral("persistentEntities"))) {
        ConsoleLog(QStringLiteral("Failure message: Migration failed %1").arg(error.description()));
        TF_CONVERT_ERROR(*this, QStringLiteral("ModelCannotBeMigrated"));
    }
}

} // namespace convert
