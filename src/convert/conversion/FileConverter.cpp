/*
 * Carries one conversion step from an old file to a new store. run() calls convertContents and
 * turns a TFException into a cancel; createDestinationFile makes the store, and a TFEntityInfo per
 * entity maps old record numbers to new objects or keys and buffers the numbers each record points
 * to. The relationships are wired last: connectSmallishFile sets them on the objects and then
 * saves, while connectLargishFile saves first and writes the keys by SQL. The first error sets
 * m_cancelled, which the loops test to stop early.
 */
#include "convert/conversion/FileConverter.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "core/base/UserDefaults.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace convert {

namespace {

// The userInfo key under which the model gives a property's name in the old layout; TFEntityInfo
// leaves out properties without it.
const QString kTf2009Key = QStringLiteral("tf2009");
const QString kRecNum = QStringLiteral("recNum");

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// A text of the table with its placeholders filled; a key without an entry stands as it is.
QString loc(const char* key, const QStringList& args) {
    return StringExt::stringFromParamString(loc(key), args);
}

void logLine(const char* file, int line, const QString& text) {
    ConsoleLog(QStringLiteral("%1:%2: %3").arg(QString::fromLatin1(file)).arg(line).arg(text));
}

// Quotes inside the name are doubled, so a"b becomes "a""b" and stays one SQL identifier.
QByteArray quoted(const QByteArray& identifier) {
    QByteArray q = identifier;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

} // namespace

// ---- TFEntityInfo

TFEntityInfo::TFEntityInfo(const store::EntityDesc& entity, quint32 capacity)
    : m_entity(&entity), m_capacity(capacity ? capacity : 1000) {
    std::vector<const store::PropertyDesc*> attributes;
    for (const store::PropertyDesc& p : entity.properties)
        if (p.isAttribute())
            attributes.push_back(&p);
    // "recNum" first: the record's own number leads every row of the old layout.
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const store::PropertyDesc* a, const store::PropertyDesc* b) {
                         // True sorts above false, which brings recNum to the front; the stable
                         // sort leaves the others in model order.
                         return (a->name == kRecNum) > (b->name == kRecNum);
                     });
    // The record number of these two entities is no reason to keep a map; they still get one if
    // they have annotated relationships.
    const bool recNumCounts =
        entity.name != QLatin1String("itemHistories") && entity.name != QLatin1String("auditMasters");
    for (const store::PropertyDesc* p : attributes) {
        const QVariant old = p->userInfo.value(kTf2009Key);
        if (!old.isValid())
            continue;
        m_attributes.push_back(p);
        m_attributeNames << old.toString();
        if (old.toString() == kRecNum && recNumCounts)
            m_hasRecNum = true;
    }
    // The order built here is the order of the targets in each buffer row, and both wiring methods
    // index by it.
    for (const store::PropertyDesc& p : entity.properties) {
        const QVariant old = p.userInfo.value(kTf2009Key);
        if (p.isToOne() && old.isValid()) {
            m_relationships.push_back(&p);
            m_relationshipNames << old.toString();
        }
    }
    // A map is needed when other records may point here, or when this entity's own rows must be
    // found again for wiring. The buffer serves only entities with relationships.
    m_hasMap = m_hasRecNum || !m_relationships.empty();
    m_hasBuffer = !m_relationships.empty();
    if (m_hasMap)
        m_recNumMap.reserve(m_capacity);
    // Each record takes its own number plus one per relationship: a capacity of 1000 with 3
    // relationships reserves 4000. The cast comes first so that the product is not computed in 32
    // bits.
    if (m_hasBuffer)
        m_recNums.reserve(size_t(m_capacity) * (1 + m_relationships.size()));
}

QString TFEntityInfo::ZPKForMO(const store::Object& object) {
    return QString::number(object.objectId().pk);
}

// Appends one row of fixed width, which the wiring loops rely on. Missing targets become 0,
// meaning none, and surplus ones are ignored: with two relationships, record 7 with the single
// target 12 adds 7, 12, 0.
void TFEntityInfo::appendRecord(quint32 recNum, const std::vector<quint32>& targets) {
    if (!m_hasBuffer)
        return;
    m_recNums.push_back(recNum);
    for (size_t i = 0; i < m_relationships.size(); ++i)
        m_recNums.push_back(i < targets.size() ? targets[i] : 0);
}

// A record number noted twice keeps the later object. The key stays 0, which wireBySql takes as
// not saved.
void TFEntityInfo::noteObject(quint32 recNum, const store::ObjectPtr& object) {
    if (m_hasMap)
        m_recNumMap[recNum] = Target{object, 0};
}

// Replaces an object noted earlier, so the entry no longer refers to it; from then on only
// wireBySql can use the entry, as wireInMemory needs the object.
void TFEntityInfo::noteKey(quint32 recNum, qint64 pk) {
    if (m_hasMap)
        m_recNumMap[recNum] = Target{nullptr, pk};
}

// Ends this entity's own wiring but leaves its map, since records of entities wired later may
// still point here. Clearing keeps the vector's memory, hence the request to shrink it.
void TFEntityInfo::dropRelationships() {
    m_relationships.clear();
    m_relationshipNames.clear();
    m_recNums.clear();
    m_recNums.shrink_to_fit();
    m_hasBuffer = false;
}

// Checks that each annotated property can be filled from an old record: a to-one relationship or
// an attribute of the types listed below. The first that does not fit is named as
// "entity.property"; problem may be null.
bool CheckTf2009Annotations(const store::Model& model, QString* problem) {
    for (const store::EntityDesc& e : model.entities())
        for (const store::PropertyDesc& p : e.properties) {
            if (!p.userInfo.contains(kTf2009Key))
                continue;
            bool fits = p.isToOne();
            if (p.isAttribute()) {
                switch (p.type) {
                case store::AttrType::Int16:
                case store::AttrType::Int32:
                case store::AttrType::Decimal:
                case store::AttrType::String:
                case store::AttrType::Bool:
                case store::AttrType::Date:
                case store::AttrType::Value:
                    // A transient attribute passes only in notePads.
                    fits = !p.transient || e.name == QLatin1String("notePads");
                    break;
                default:
                    fits = false;
                }
            }
            if (!fits) {
                if (problem)
                    *problem = QStringLiteral("%1.%2").arg(e.name, p.name);
                return false;
            }
        }
    return true;
}

// ---- ValidationDefaultOff

ValidationDefaultOff::ValidationDefaultOff() {
    // Whether a value was stored is kept beside the value, so the destructor can remove the key
    // instead of storing one that was not there. The setting is shared by the program: while this
    // object lives, other readers of the default see false too.
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    m_had = defaults.hasStoredValue(store::kShouldDoCoreDataValidationDefault);
    m_value = defaults.objectForKey(store::kShouldDoCoreDataValidationDefault);
    defaults.setObject(store::kShouldDoCoreDataValidationDefault, false);
}

ValidationDefaultOff::~ValidationDefaultOff() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (m_had)
        defaults.setObject(store::kShouldDoCoreDataValidationDefault, m_value);
    else
        defaults.removeObjectForKey(store::kShouldDoCoreDataValidationDefault);
}

// ---- TFFileConverter

TFFileConverter::TFFileConverter(QString source, QString destination)
    : m_source(std::move(source)), m_destination(std::move(destination)) {}

TFFileConverter::~TFFileConverter() {
    // Still set only when the step ended before saveAndCloseDocument succeeded. The error is
    // dropped because a destructor has no one to give it to.
    if (m_document) {
        store::Error ignored;
        m_document->close(&ignored);
    }
}

// This version knows no name: it empties the result, if one was passed, and answers false.
bool TFFileConverter::fileNameFromHeader(QString* name) const {
    if (name)
        name->clear();
    return false;
}

void TFFileConverter::run() {
    try {
        convertContents();
    } catch (const TFException& e) {
        // Exceptions of other types are not caught here and pass to the caller of run().
        TF_LOG_EXCEPTION(&e);
        cancel();
    }
}

void TFFileConverter::setErrorOut(const QString& reason, const char* srcFile, int srcLine) {
    // The first error wins: once the step is cancelled, later ones are neither logged nor kept, so
    // what follows from a failure cannot hide its cause.
    if (m_cancelled)
        return;
    logLine(srcFile, srcLine, reason);
    setErrorOut(
        TFError::errorWithReason(loc("Error converting the file."), AppServices::localizedString(reason)));
}

void TFFileConverter::setErrorOut(const TFError& error) {
    // Repeated here because this overload is also called directly. Setting m_cancelled along with
    // the error is what makes the loops stop.
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_hasError = true;
    m_error = error;
}

// A new text starts an activity and is shown at once; a null text continues the current one and is
// shown only when count has passed the mark. With an increment of 100, a new text leaves the mark
// at 200, so count 201 shows "(200)" and moves it to 300.
void TFFileConverter::setActivityMsg(const QString& text, bool noProgress, quint64 count) {
    const quint64 inc = m_progressIncrement;
    bool show = false;
    if (!text.isNull() && text != m_currentActivity) {
        m_currentActivity = text;
        m_progressCount = inc;
        show = true;
    } else {
        show = m_progressCount < count;
    }
    if (show) {
        const QString shown = count == 0
                                  ? m_currentActivity
                                  : QStringLiteral("%1 (%2)").arg(m_currentActivity).arg(m_progressCount);
        Percent(noProgress ? 0 : 1, shown);
        m_progressCount += inc;
    }
    // Asked on every call, shown or not, so a loop that reports each row also notices the user's
    // abort at each row.
    if (UserAborted())
        cancel();
}

void TFFileConverter::startActivity(const QString& name) {
    ConsoleLog(QStringLiteral("Conversion: start %1").arg(name));
    setActivityMsg(name);
}

void TFFileConverter::stopActivity(const QString& name) {
    ConsoleLog(QStringLiteral("Conversion: %1 %2")
                   .arg(name, m_cancelled ? QStringLiteral("stopped") : QStringLiteral("done")));
}

// Runs the steps whose number lies from first to last, both included, in ascending order; gaps are
// passed over. With steps 150, 160 and 170, a range of 155 to 170 runs 160 and 170. A step that
// fails stops those after it through m_cancelled.
void TFFileConverter::performUpdateSteps(const std::map<int, Step>& steps, int first, int last) {
    for (auto it = steps.lower_bound(first); it != steps.end() && it->first <= last; ++it) {
        if (m_cancelled)
            return;
        Percent(0, loc("ConvertStep", {QString::number(it->first)}));
        it->second();
    }
}

bool TFFileConverter::createDestinationFile(std::shared_ptr<const store::Model> model) {
    // The driver's placeholder is an empty file in its private folder: the store is made in its place.
    const QFileInfo info(m_destination);
    // Only an empty regular file is removed; one with content is left for the store layer to deal
    // with.
    if (info.exists() && info.isFile() && info.size() == 0 && !QFile::remove(m_destination)) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The temporary file could not be replaced."));
        return false;
    }
    auto document = std::make_unique<store::CoreDataSimpleDocument>();
    // The model has to be set before the store is configured. Without one, the document keeps its
    // own choice.
    if (model)
        document->setTFmanagedObjectModel(std::move(model));
    store::Error error;
    if (!document->configurePersistentStoreCoordinatorForURL(
            m_destination, QStringLiteral("SQLite"), QStringLiteral("persistentEntities"), {}, &error)) {
        TF_CONVERT_ERROR(*this, error.description());
        return false;
    }
    document->managedObjectContext()->setValidatesOnSave(false);
    // Handed over only after the store has opened, so a non-null m_document means a usable
    // destination.
    m_document = std::move(document);
    return true;
}

// Makes the info on first use; capacity counts only then. The reference stays good until
// m_perEntityInfo is cleared, because the entry is held by pointer. An entity the model lacks
// raises an exception.
TFEntityInfo& TFFileConverter::entityInfo(const QString& entity, quint32 capacity) {
    auto it = m_perEntityInfo.find(entity);
    if (it != m_perEntityInfo.end())
        return *it->second;
    // The infos keep pointers to descriptions inside this model, so it has to live as long as they
    // are used.
    const store::Model& model =
        m_document ? *m_document->managedObjectModel() : *store::CoreDataSimpleDocument::currentModel();
    const store::EntityDesc* desc = model.entity(entity);
    if (!desc)
        ThrowRuntimeError(QStringLiteral("No entity %1 in the model").arg(entity));
    return *m_perEntityInfo.emplace(entity, std::make_unique<TFEntityInfo>(*desc, capacity)).first->second;
}

bool TFFileConverter::saveContext(store::Context& context, store::Error* error) {
    return context.save(error);
}

bool TFFileConverter::saveOrReport(store::Context& context) {
    store::Error error;
    bool saved = false;
    {
        // The inner block restores the setting as soon as the save returns, before any error is
        // reported.
        ValidationDefaultOff off;
        saved = saveContext(context, &error);
    }
    if (!saved) {
        // A failed write is an error, not the user's cancel: the alert gives the store's reason.
        TF_CONVERT_ERROR(*this,
                         QStringLiteral("The new file could not be saved: %1").arg(error.description()));
    }
    return saved;
}

bool TFFileConverter::processChunk(store::Context& context) {
    // Copied before the save, while the objects still count as inserted; their keys are read after
    // it.
    const std::vector<store::ObjectPtr> inserted = context.insertedObjects();
    if (!saveOrReport(context))
        return false;
    for (const store::ObjectPtr& object : inserted) {
        auto it = m_perEntityInfo.find(object->entityName());
        // Objects of an entity without an info or a map are skipped: nothing will look up their
        // keys.
        if (it == m_perEntityInfo.end() || !it->second->hasRecNumMap())
            continue;
        it->second->noteKey(object->value(kRecNum).toUInt(), object->objectId().pk);
    }
    // Lets the chunk's objects go, so memory does not grow with the file. The noted records now
    // have keys only, which means the wiring must go through connectLargishFile.
    context.reset();
    return true;
}

void TFFileConverter::saveAndCloseDocument() {
    setActivityMsg(loc("ConvertRelationshipsSaving"));
    // Without a document there is nothing to save, and the call returns without an error.
    if (!m_document || !m_document->managedObjectContext())
        return;
    store::Context& context = *m_document->managedObjectContext();
    if (!saveOrReport(context))
        return;
    context.processPendingChanges();
    // A file that may not be whole on disk is no result.
    store::Error error;
    // On failure the document stays set, and the destructor tries the close once more.
    if (!m_document->close(&error)) {
        TF_CONVERT_ERROR(*this, error.description());
        return;
    }
    m_document.reset();
}

// One entry per relationship, in the same order; null stands for a destination entity that has no
// info, and the wiring skips it.
std::vector<TFEntityInfo*> TFFileConverter::relationshipDestinations(const TFEntityInfo& info) const {
    std::vector<TFEntityInfo*> destinations;
    for (const store::PropertyDesc* r : info.tf2009relationships()) {
        auto it = m_perEntityInfo.find(r->destination);
        destinations.push_back(it == m_perEntityInfo.end() ? nullptr : it->second.get());
    }
    return destinations;
}

void TFFileConverter::wireInMemory(TFEntityInfo& info) {
    const auto& relationships = info.tf2009relationships();
    const size_t stride = 1 + relationships.size();
    const std::vector<quint32>& recNums = info.relationshipRecNums();
    const std::vector<TFEntityInfo*> destinations = relationshipDestinations(info);
    for (size_t k = 0; k * stride < recNums.size(); ++k) {
        // With two relationships the stride is 3, so row k = 2 starts at index 6: the record's own
        // number there, its targets at 7 and 8.
        const size_t row = k * stride;
        auto own = info.recNumMap().find(recNums[row]);
        if (own != info.recNumMap().end() && own->second.object) {
            for (size_t r = 0; r < relationships.size(); ++r) {
                const quint32 target = recNums[row + 1 + r];
                if (target == 0 || !destinations[r])
                    continue;
                auto found = destinations[r]->recNumMap().find(target);
                // A number that no converted record has leaves the relationship unset; it is not
                // an error.
                if (found != destinations[r]->recNumMap().end() && found->second.object)
                    own->second.object->setPrimitiveValue(relationships[r]->name,
                                                          QVariant::fromValue(found->second.object));
            }
        }
        // The null text keeps the activity's name, so only the count moves on.
        setActivityMsg(QString(), true, k + 1);
        if (m_cancelled)
            return;
    }
}

void TFFileConverter::connectSmallishFile() {
    for (auto& [name, info] : m_perEntityInfo) {
        if (m_cancelled)
            return;
        setActivityMsg(loc("ConvertConnecting", {QString::number(info->recNumMap().size()), name}));
        if (info->hasRelationshipRecNums())
            wireInMemory(*info);
        // Its buffer is finished with, but the map stays until the loop ends, for the entities
        // still to come.
        info->dropRelationships();
    }
    if (m_cancelled)
        return;
    // Nothing is looked up any more, so the maps give up their objects before the save. A cancel
    // returns above and leaves the store unsaved.
    m_perEntityInfo.clear();
    saveAndCloseDocument();
}

bool TFFileConverter::wireBySql(sqlite3* db, TFEntityInfo& info) {
    const auto& relationships = info.tf2009relationships();
    const size_t stride = 1 + relationships.size();
    const std::vector<quint32>& recNums = info.relationshipRecNums();
    const std::vector<TFEntityInfo*> destinations = relationshipDestinations(info);
    // One statement per set of columns written, each prepared once; names come from the model only.
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    // Keyed by which relationships have a target: of three columns A, B and C, all rows with only
    // A and C share the statement that sets those two. Three relationships need at most seven
    // statements.
    std::map<std::vector<bool>, std::unique_ptr<sqlite3_stmt, Finalize>> statements;
    std::vector<bool> present(relationships.size());
    std::vector<qint64> keys(relationships.size());
    for (size_t k = 0; k * stride < recNums.size(); ++k) {
        const size_t row = k * stride;
        auto own = info.recNumMap().find(recNums[row]);
        bool any = false;
        for (size_t r = 0; r < relationships.size(); ++r) {
            present[r] = false;
            const quint32 target = recNums[row + 1 + r];
            if (target == 0 || !destinations[r])
                continue;
            auto found = destinations[r]->recNumMap().find(target);
            // A key of 0 belongs to a record that was noted but not saved in a chunk; it cannot be
            // pointed to.
            if (found == destinations[r]->recNumMap().end() || found->second.pk <= 0)
                continue;
            present[r] = any = true;
            keys[r] = found->second.pk;
        }
        // A row without a usable target, or whose own record has no key, is passed over but still
        // counts as progress.
        if (any && own != info.recNumMap().end() && own->second.pk > 0) {
            auto& stmt = statements[present];
            if (!stmt) {
                QByteArray sql = "UPDATE " + quoted(info.entity().table) + " SET ";
                bool first = true;
                for (size_t r = 0; r < relationships.size(); ++r)
                    if (present[r]) {
                        sql += (first ? "" : ",") + quoted(relationships[r]->column) + "=?";
                        first = false;
                    }
                sql += " WHERE Z_PK=?";
                sqlite3_stmt* raw = nullptr;
                if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
                    sqlite3_finalize(raw);
                    TF_CONVERT_ERROR(*this, QString::fromUtf8(sqlite3_errmsg(db)));
                    return false;
                }
                stmt.reset(raw);
            }
            // Values are bound in the order in which the columns were written into the statement.
            // After the loop, index stands at the last placeholder, the Z_PK.
            int index = 1, rc = SQLITE_OK;
            for (size_t r = 0; r < relationships.size() && rc == SQLITE_OK; ++r)
                if (present[r])
                    rc = sqlite3_bind_int64(stmt.get(), index++, keys[r]);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_int64(stmt.get(), index, own->second.pk);
            if (rc == SQLITE_OK)
                rc = sqlite3_step(stmt.get());
            // Makes the statement ready for the next row; rc already holds the outcome, so the
            // reset's own result is not needed.
            sqlite3_reset(stmt.get());
            ++m_wiringStatements;
            // A failed bind ends here too, since it leaves rc at something other than SQLITE_DONE.
            if (rc != SQLITE_DONE) {
                TF_CONVERT_ERROR(*this, QString::fromUtf8(sqlite3_errmsg(db)));
                return false;
            }
        }
        setActivityMsg(QString(), true, k + 1);
        if (m_cancelled)
            return false;
    }
    return true;
}

void TFFileConverter::connectLargishFile(const QString& storePath) {
    // Has to come first: the save settles the keys, and closing the document releases the file for
    // the exclusive transactions below.
    saveAndCloseDocument();
    // A destination that did not save is discarded by the driver: nothing to wire.
    if (m_cancelled)
        return;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(storePath).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Owns the handle before rc is tested, so a failed open is closed as well.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // With synchronous off, SQLite does not wait for the disk, which speeds up the many updates
    // but lets a power failure damage the file. secure_delete overwrites deleted content with
    // zeros.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(raw, "PRAGMA synchronous=OFF; PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is null when SQLite had no memory for it; the path then serves as the
        // message.
        TF_CONVERT_ERROR(*this, raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : storePath);
        return;
    }
    sqlite3_busy_timeout(raw, 5000);
    for (auto& [name, info] : m_perEntityInfo) {
        setActivityMsg(loc("ConvertConnecting", {QString::number(info->recNumMap().size()), name}));
        if (m_cancelled)
            return;
        if (!info->hasRelationshipRecNums())
            continue;
        // One transaction per entity spares a commit for every row, and undoes that entity's
        // updates together if one fails.
        if (sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            TF_CONVERT_ERROR(*this, QString::fromUtf8(sqlite3_errmsg(raw)));
            return;
        }
        const bool wired = wireBySql(raw, *info);
        // The statements were finalized when wireBySql returned, so none is open at the commit or
        // rollback.
        if (!wired || sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (!wired)
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            else
                TF_CONVERT_ERROR(*this, QString::fromUtf8(sqlite3_errmsg(raw)));
            // A failed commit can leave the transaction open, which autocommit 0 shows. After the
            // rollback above it is normally 1 again, and this one is skipped.
            if (sqlite3_get_autocommit(raw) == 0)
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        info->dropRelationships();
    }
    m_perEntityInfo.clear();
    // Unlike sqlite3_close_v2, this call reports a connection that is still busy. On success the
    // pointer is released so that it is not closed twice; on failure its deleter still closes it.
    if (sqlite3_close(db.get()) != SQLITE_OK)
        TF_CONVERT_ERROR(*this, QStringLiteral("The converted file could not be closed."));
    else
        db.release();
}

} // namespace convert
