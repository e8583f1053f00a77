#include "objects/StoreSaveBridge.h"

#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/values/DateExt.h"
#include "objects/EdListProxyUpdate.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "store/StoreValues.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxListNotices.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace objects {

using store::Context;
using store::ObjectId;
using store::ObjectPtr;
using store::SavedObject;
using store::SaveNotice;

namespace {

constexpr int kBlob1099RecNum = 52;
constexpr int kTransactionCalendarKind = 101;
const QString kTemporaryTemplateName = QStringLiteral("Temporary");
const QString kRecNum = QStringLiteral("recNum");
const QString kSibling = QStringLiteral("sibling");
const QString kMasterMO = QStringLiteral("masterMO");
const QString kTOneMO = QStringLiteral("tOneMO");
const QString kTTwoMO = QStringLiteral("tTwoMO");
const QString kTargets = QStringLiteral("targets");
const QString kNextTarg = QStringLiteral("nextTarg");
const QString kCleared = QStringLiteral("cleared");
const QString kTFModDate = QStringLiteral("tfModDate");

// Objects kept in insertion order, each once.
template <class T>
class OrderedSet {
public:
    void reserve(qsizetype n) { m_seen.reserve(n); }
    bool add(const T& v) {
        if (m_seen.contains(v))
            return false;
        m_seen.insert(v);
        m_items.push_back(v);
        return true;
    }
    bool contains(const T& v) const { return m_seen.contains(v); }
    const std::vector<T>& items() const { return m_items; }

private:
    QSet<T> m_seen;
    std::vector<T> m_items;
};

ObjectId idValue(const QVariant& v) {
    return v.isValid() ? v.value<ObjectId>() : ObjectId();
}

// The state a save that changes nothing of the line but its state (and its modification date, which no
// record holds) gives it; -1 for any other save, or without the state's property.
int16_t stateOnlyChange(const store::Object& line, int clearedProp) {
    if (clearedProp < 0 || !line.isUpdated() || line.isDeleted())
        return -1;
    for (const QString& key : line.changedKeys())
        if (key != kCleared && key != kTFModDate)
            return -1;
    return int16_t(line.value(clearedProp).toInt() & 3);
}

// The changed line as the main context holds it after the save: for a change of its state alone, its
// record as it was in the new state.
Target savedLine(store::Object& line, const CommittedState::Line* was) {
    Target now;
    if (was && was->nowCleared >= 0 && !line.hasChanges()) {
        now = was->line;
        now.cleared = uint8_t(was->nowCleared);
    } else {
        Target_Entity2Object(line, now);
    }
    return now;
}

// Loads the objects of the ids that the context has only as faults or not at all, with one fetch per
// entity, and keeps every object of the ids alive in `held` (a context does not keep its objects).
void loadObjects(Context& context, const QList<ObjectId>& ids, std::vector<ObjectPtr>& held) {
    QHash<int, QVariantList> missing;
    for (const ObjectId& id : ids) {
        if (id.isNull() || id.isTemporary())
            continue;
        ObjectPtr o = context.registeredObject(id);
        if (o && !o->isFault())
            held.push_back(std::move(o));
        else
            missing[id.entity].push_back(QVariant::fromValue(id));
    }
    for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
        const store::EntityDesc* e = context.model().entityByNumber(it.key());
        if (!e)
            continue;
        const QVariantList& list = it.value();
        // In groups, so that the statement stays within its parameter limit.
        for (qsizetype at = 0; at < list.size(); at += 500) {
            store::FetchRequest r(e->name, store::Predicate::format(QStringLiteral("self IN %@"),
                                                                    {QVariant(list.mid(at, 500))}));
            // Only faults and unregistered objects are asked for, never a changed one: the store answers
            // alone, without testing every change of a large save against the group.
            r.includesPendingChanges = false;
            for (ObjectPtr& o : context.fetch(r))
                held.push_back(std::move(o));
        }
    }
}

// The headers, their lists of lines and every line of theirs, loaded with one fetch per group of
// headers rather than one look at the store per header and per line when the notices are made; lines
// loaded already are not read again.
void loadHeadersAndLines(Context& context, const std::vector<ObjectPtr>& inserted,
                         const std::vector<ObjectId>& updated, std::vector<ObjectPtr>& held) {
    if (inserted.size() + updated.size() < 2)
        return;
    const size_t first = held.size();
    loadObjects(context, QList<ObjectId>(updated.begin(), updated.end()), held);
    std::vector<ObjectPtr> headers = inserted;
    headers.insert(headers.end(), held.begin() + std::ptrdiff_t(first), held.end());
    context.prefetchToMany(headers, kTargets);
    QList<ObjectId> lines;
    for (const ObjectPtr& h : headers)
        lines += h->toManyIds(kTargets);
    loadObjects(context, lines, held);
}

// The lines of the header along its chain, where each is one the state holds as a record or a context
// holds loaded and unchanged (the main context first), and names the header: the saving context's ids
// and the main context's objects. False (nothing found) when a line is none of these.
bool linesAlongChain(Context& c, Context& main, const CommittedState& state, const ObjectId& header,
                     QList<ObjectId>& inSaving, QList<ObjectPtr>& inMain) {
    const auto h = state.headers.constFind(header);
    if (h == state.headers.constEnd())
        return false;
    const store::RecNumMappings& numbers = c.store().recNumMappings();
    const qsizetype savingAt = inSaving.size(), mainAt = inMain.size();
    auto fail = [&] {
        inSaving.resize(savingAt);
        inMain.resize(mainAt);
        return false;
    };
    QSet<int32_t> seen;
    for (int32_t r = h->firstTarg; r != 0 && !seen.contains(r);) {
        seen.insert(r);
        if (const auto id = state.recNums.constFind(r); id != state.recNums.constEnd()) {
            const auto l = state.lines.constFind(*id);
            if (l == state.lines.constEnd() || l->master != header)
                return fail();
            r = l->line.nextTarg;
            continue;
        }
        const ObjectId id = numbers.get(cTargsTableID, quint32(r));
        // The main context's copy first, as the notices read every line it holds.
        ObjectPtr o = id.isNull() ? nullptr : main.registeredObject(id);
        const bool mainHolds = o && !o->isFault();
        if (!mainHolds)
            o = id.isNull() ? nullptr : c.registeredObject(id);
        if (!o || o->isFault() || o->hasChanges() || o->value(kRecNum).toInt() != r ||
            idValue(o->value(kMasterMO)) != header)
            return fail();
        r = o->value(kNextTarg).toInt();
        if (mainHolds)
            inMain.push_back(std::move(o));
        else
            inSaving.push_back(id);
    }
    return true;
}

// The stored lines of the headers of changed lines that the state does not hold yet (the changed
// headers' lines it does), so that the notices make each transaction as it is now from records. A
// header whose lines are loaded is followed along its chain; the others' lines are looked up in the store.
template <class Record>
void recordOtherLines(Context& c, Context& main, CommittedState& state, const QList<ObjectId>& readHeaders,
                      const QList<ObjectId>& lineHeaders, const Record& record) {
    QSet<ObjectId> seen(readHeaders.begin(), readHeaders.end());
    QList<ObjectId> more, lines;
    QList<ObjectPtr> inMain;
    for (const ObjectId& h : lineHeaders)
        if (!h.isNull() && !h.isTemporary() && !seen.contains(h)) {
            seen.insert(h);
            if (!linesAlongChain(c, main, state, h, lines, inMain))
                more.push_back(h);
        }
    for (ObjectPtr& o : inMain)
        state.mainLines.insert(o->value(kRecNum).toInt(), std::move(o));
    const QHash<ObjectId, QList<ObjectId>> stored =
        more.isEmpty() ? QHash<ObjectId, QList<ObjectId>>() : c.storedToManyIds(more, kTargets);
    for (const ObjectId& h : more)
        for (const ObjectId& line : stored.value(h)) {
            if (state.lines.contains(line))
                continue;
            if (ObjectPtr o = main.registeredObject(line); o && !o->isFault())
                state.mainLines.insert(o->value(kRecNum).toInt(), std::move(o));
            else
                lines.push_back(line);
        }
    if (!lines.isEmpty())
        record(lines);
}

// The changed transactions whose header row the save left alone, with no new line, and whose header the
// state holds as it was (so as it is).
QSet<ObjectId> headersFromRecords(const SaveNotice& n, int masters,
                                  const std::vector<ObjectPtr>& insertedLines,
                                  const std::vector<ObjectId>& changed, const CommittedState& state) {
    QSet<ObjectId> touched;
    for (const QList<SavedObject>* set : {&n.updated, &n.deleted})
        for (const SavedObject& s : *set)
            if (s.id.entity == masters)
                touched.insert(s.id);
    for (const ObjectPtr& line : insertedLines)
        touched.insert(idValue(line->value(kMasterMO)));
    QSet<ObjectId> out;
    for (const ObjectId& id : changed)
        if (!touched.contains(id) && state.headers.contains(id))
            out.insert(id);
    return out;
}

QString sourceOf(Context& context) {
    return (context.userInfo().value(store::kRemoteCommitContextKey).toBool() ? kNotificationSourceRemote
                                                                              : kNotificationSourceLocal)
        .toString();
}

void postNow(QStringView name, const QString& source, NoticeValue dat1 = {}, NoticeValue dat2 = {},
             NoticeValue connection = {}) {
    NotifyAll(true, name, NoticeValue(source), std::move(dat1), std::move(dat2), std::move(connection));
}

// The date of a deleted time activity or trip as its deleting notice gives it: the packed day.
int packedDate(const QVariant& v) {
    const QDateTime date = v.toDateTime();
    return int(DateExt::dateTypeWithPossibleNullDate(v.isValid() ? &date : nullptr).Get());
}

// One deleting notice per deleted time activity or trip whose committed values the save kept.
void postDeleting(const std::vector<store::ObjectId>& deleted, const CommittedState& state, QStringView name,
                  const QString& dateKey, const QString& source, const NoticeValue& conn) {
    for (const store::ObjectId& id : deleted)
        if (const QVariantMap* v = state.valuesOf(id))
            postNow(name, source, packedDate(v->value(dateKey)), v->value(QStringLiteral("recNum")).toInt(),
                    conn);
}

// The notices of one save's time activities or trips: each added and modified one as saved, then the
// committed date and number of each deleted one.
template <class Record>
void postDatedRecords(const std::vector<ObjectPtr>& inserted, const std::vector<ObjectPtr>& updated,
                      const std::vector<store::ObjectId>& deleted, const CommittedState& state,
                      std::array<QStringView, 3> names, const QString& dateKey, const QString& source,
                      const NoticeValue& conn) {
    auto post = [&](const ObjectPtr& o, QStringView name) {
        auto r = std::make_shared<Record>();
        Entity2Object(*o, *r);
        postNow(name, source, NoticeValue::holding(r), o->value(QStringLiteral("recNum")).toInt(), conn);
    };
    for (const ObjectPtr& o : inserted)
        post(o, names[0]);
    for (const ObjectPtr& o : updated)
        post(o, names[1]);
    postDeleting(deleted, state, names[2], dateKey, source, conn);
}

// Queued notices carry no connection: the saving connection may be gone by the time they arrive.
void postQueued(QStringView name, const QString& source) {
    NotifyAll(false, name, NoticeValue(source));
}

// A framework notice through the centre, delivered before the call returns.
void postToCentre(QStringView name, const QString& source, NoticeInfo info) {
    NotificationCenter::defaultCenter().post(TFNotice{name.toString(), NoticeValue(source), std::move(info)});
}

NoticeInfo changeSetsInfo(const std::shared_ptr<const SaveNotice>& notice) {
    using Set = QList<SavedObject>;
    NoticeInfo info;
    info.insert(kInsertedObjectsKey.toString(),
                NoticeValue::holding(std::shared_ptr<const Set>(notice, &notice->inserted)));
    info.insert(kUpdatedObjectsKey.toString(),
                NoticeValue::holding(std::shared_ptr<const Set>(notice, &notice->updated)));
    info.insert(kDeletedObjectsKey.toString(),
                NoticeValue::holding(std::shared_ptr<const Set>(notice, &notice->deleted)));
    return info;
}

} // namespace

// The entity numbers of the tables the bridge tells apart, for one model.
struct StoreSaveBridge::Entities {
    const store::Model* model = nullptr;
    int masters = -1, targs = -1, links = -1, activities = -1, vehicleTrips = -1, budgets = -1, blobs = -1,
        customFields = -1, auditMasters = -1, formTemplates = -1;
    // The keys read of a changed object: every attribute and to-one.
    QHash<int, QStringList> keys;
    // Whether the notices or the proxy updates read a saved object of the entity after the save.
    QHash<int, bool> readAfter;

    explicit Entities(const store::Model& m) : model(&m) {
        auto number = [&](const QString& name) {
            const store::EntityDesc* e = m.entity(name);
            return e ? e->number : -1;
        };
        masters = number(cMastersTableID);
        targs = number(cTargsTableID);
        links = number(cLinksTableID);
        activities = number(cActivitiesTableID);
        vehicleTrips = number(cVehicleTripsTableID);
        budgets = number(cBudgetsTableID);
        blobs = number(cBlobsTableID);
        customFields = number(cCustomEdListFieldsTableID);
        auditMasters = number(cAuditMastersTableID);
        formTemplates = number(cFormTemplateTableID);
    }

    bool readsAfterSave(int e) {
        if (const auto it = readAfter.constFind(e); it != readAfter.constEnd())
            return *it;
        bool reads = e == masters || e == targs || e == links || e == activities || e == vehicleTrips ||
                     e == blobs || e == formTemplates;
        if (const store::EntityDesc* d = reads ? nullptr : model->entityByNumber(e))
            reads = isEdListEntity(*d);
        readAfter.insert(e, reads);
        return reads;
    }

    const QStringList& keysFor(const store::EntityDesc& e) {
        auto it = keys.find(e.number);
        if (it != keys.end())
            return *it;
        QStringList k;
        for (const store::PropertyDesc& p : e.properties)
            if (!p.isToMany())
                k << p.name;
        return *keys.insert(e.number, k);
    }
};

StoreSaveBridge::Entities& StoreSaveBridge::entities(const store::Model& model) {
    if (!m_entities || m_entities->model != &model)
        m_entities = std::make_unique<Entities>(model);
    return *m_entities;
}

StoreSaveBridge::StoreSaveBridge(ObjectsMgrDocument& document) : m_document(document) {}

StoreSaveBridge::~StoreSaveBridge() {
    removeObserverCoreDataContextNotifications();
}

void StoreSaveBridge::observeCoreDataContextNotifications() {
    if (m_observing)
        return;
    store::ContextSaveHub& hub = store::ContextSaveHub::instance();
    m_willSave = QObject::connect(&hub, &store::ContextSaveHub::willSave, [this](Context* c) {
        if (c)
            handleContextWillSave(*c);
    });
    m_didSave = QObject::connect(&hub, &store::ContextSaveHub::didSave,
                                 [this](const SaveNotice& n) { handleContextSave(n); });
    m_observing = true;
}

void StoreSaveBridge::removeObserverCoreDataContextNotifications() {
    if (!m_observing)
        return;
    QObject::disconnect(m_willSave);
    QObject::disconnect(m_didSave);
    m_observing = false;
}

// ---------------------------------------------------------------- before the save

void StoreSaveBridge::handleContextWillSave(Context& c) {
    if (!m_document.isCompanyContext(c))
        return;
    const Entities& ent = entities(c.model());
    const std::vector<ObjectPtr> inserted = c.insertedObjects();
    for (const ObjectPtr& o : inserted) {
        if (o->objectId().entity != ent.targs || !o->value(u"isSource").toBool())
            continue;
        if (ObjectPtr master = o->toOne(kMasterMO)) {
            const QDateTime created =
                QDateTime::fromSecsSinceEpoch(master->value(u"timeStamp").toLongLong(), QTimeZone::utc());
            o->setValue(u"creationDate", created);
            // The header is created with its first source line: both keep the same instant.
            const QDateTime had = master->value(u"creationDate").toDateTime();
            if (!had.isValid() || store::dates::isDistantPast(had))
                master->setValue(u"creationDate", created);
        }
    }
    if (!m_document.isMultiUser() && m_modOnWrite) {
        const QDateTime now = AppServices::now().toUTC();
        for (const ObjectPtr& o : inserted)
            if (o->hasProperty(u"tfModDate"))
                o->setValue(u"tfModDate", now);
        for (const ObjectPtr& o : c.updatedObjects())
            if (o->hasProperty(u"tfModDate"))
                o->setValue(u"tfModDate", now);
    }
    handleEntityChange(c);
}

// The main context's saves are merged nowhere, so only what their notices need keeps its committed
// values: the deleted time activities and trips (their date and number, once the rows are gone), and for
// the open transaction lists the changed lines as they were, the deleted lines with their headers and the
// deleted links.
void StoreSaveBridge::recordDeletedDatedRecords(Context& c) {
    Entities& ent = entities(c.model());
    c.userInfo().remove(kManagedObjectCommittedValues); // what a failed save left
    std::shared_ptr<CommittedState> state;
    auto ensure = [&]() -> CommittedState& {
        if (!state)
            state = std::make_shared<CommittedState>();
        return *state;
    };
    // The delete rules first, so that the lines and links a deleted header takes are seen too.
    if (!c.deletedObjects().empty())
        c.processPendingChanges();
    const store::EntityDesc* lineEntity = c.model().entityByNumber(ent.targs);
    const int masterProp = lineEntity ? lineEntity->propertyIndex(kMasterMO) : -1;
    auto keep = [&](const ObjectPtr& o) -> const QVariantMap* {
        if (!o || o->objectId().isTemporary())
            return nullptr;
        if (const QVariantMap* kept = ensure().valuesOf(o->objectId()))
            return kept;
        QVariantMap v = o->committedValues(ent.keysFor(o->entity()));
        if (v.isEmpty()) // the row is gone already
            return nullptr;
        return &*ensure().values.insert(o->objectId(), std::move(v));
    };
    for (const ObjectPtr& o : c.updatedObjects()) {
        if (o->objectId().entity != ent.targs || o->objectId().isTemporary())
            continue;
        CommittedState::Line& l = ensure().lines[o->objectId()];
        CommittedEntity2Object(*o, l.line);
        if (const QVariant m = o->committedValue(masterProp); m.isValid())
            l.master = c.resolveId(m.value<ObjectId>());
    }
    for (const ObjectPtr& o : c.deletedObjects()) {
        const int e = o->objectId().entity;
        if (e == ent.activities || e == ent.vehicleTrips || e == ent.links) {
            keep(o);
        } else if (e == ent.targs) {
            const QVariantMap* v = keep(o);
            const ObjectId header = v ? idValue(v->value(kMasterMO)) : ObjectId();
            ObjectPtr h = header.isNull() || header.isTemporary() ? nullptr : c.objectWithId(header);
            if (!h || state->headers.contains(header) || state->values.contains(header))
                continue;
            if (h->isDeleted())
                keep(h);
            else if (h->fireFault())
                CommittedEntity2Object(*h, state->headers[header]);
        }
    }
    if (state)
        c.userInfo().insert(kManagedObjectCommittedValues,
                            QVariant::fromValue(std::shared_ptr<const CommittedState>(std::move(state))));
}

void StoreSaveBridge::handleEntityChange(Context& c) {
    if (!m_document.isCompanyContext(c))
        return;
    if (&c == &m_document.mainContext()) {
        recordDeletedDatedRecords(c);
        return;
    }
    // A save that is not announced is only merged into the main context: nothing reads its committed
    // values, and reading them costs a look at the store per changed object.
    if (const store::TFCoreDataAccess* k = store::TFCoreDataAccessHelper::connectionForContext(&c);
        k && !k->shouldPublishConnectionSave())
        return;
    Entities& ent = entities(c.model());
    // The delete rules first, so that what a deletion takes with it is captured too.
    c.processPendingChanges();

    auto state = std::make_shared<CommittedState>();
    CommittedValuesMap& values = state->values;
    std::vector<ObjectPtr> held;
    const store::EntityDesc* lineEntity = c.model().entityByNumber(ent.targs);
    const int masterProp = lineEntity ? lineEntity->propertyIndex(kMasterMO) : -1;
    const int clearedProp = m_nowFromRecords && lineEntity ? lineEntity->propertyIndex(kCleared) : -1;

    // Deleted objects and links keep their committed values as a map; headers and lines that stay are
    // read into records straight from the objects (no map per object). Each object once.
    auto record = [&](const ObjectPtr& o) -> QVariantMap {
        if (!o || o->objectId().isTemporary())
            return {};
        const ObjectId id = o->objectId();
        if (auto it = values.constFind(id); it != values.constEnd())
            return *it;
        QVariantMap v = o->committedValues(ent.keysFor(o->entity()));
        if (!v.isEmpty()) // empty: the row is gone
            values.insert(id, v);
        return v;
    };
    // Whether the stored object is read as a record; false for a deleted, new or gone one.
    auto readsAsRecord = [&](const ObjectPtr& o) {
        return o && !o->isDeleted() && !o->isInserted() && !o->objectId().isTemporary() && o->fireFault();
    };
    // The header a line named before the save.
    auto recordLine = [&](const ObjectPtr& line) -> ObjectId {
        if (!line)
            return {};
        const ObjectId id = line->objectId();
        if (auto it = state->lines.constFind(id); it != state->lines.constEnd())
            return it->master;
        if (!readsAsRecord(line)) {
            const QVariantMap v = record(line);
            if (v.isEmpty())
                return {};
            state->recNums.insert(v.value(kRecNum).toInt(), id);
            return idValue(v.value(kMasterMO));
        }
        CommittedState::Line& l = state->lines[id];
        CommittedEntity2Object(*line, l.line);
        if (const QVariant m = line->committedValue(masterProp); m.isValid())
            l.master = c.resolveId(m.value<ObjectId>());
        l.nowCleared = stateOnlyChange(*line, clearedProp);
        state->recNums.insert(l.line.recNum, id);
        return l.master;
    };
    auto recordHeader = [&](const ObjectPtr& header) {
        if (!readsAsRecord(header)) {
            record(header);
            return;
        }
        if (!state->headers.contains(header->objectId()))
            CommittedEntity2Object(*header, state->headers[header->objectId()]);
    };
    // The related objects of one level are loaded together, then recorded.
    auto objectsOf = [&](const QList<ObjectId>& ids) {
        std::vector<ObjectPtr> out;
        loadObjects(c, ids, held);
        for (const ObjectId& id : ids)
            if (!id.isNull() && !id.isTemporary())
                if (ObjectPtr o = c.objectWithId(id))
                    out.push_back(o);
        return out;
    };

    const std::vector<ObjectPtr> updated = c.updatedObjects();
    std::vector<ObjectPtr> deleted = c.deletedObjects();
    // A changed line brings its header and, often, another line of it.
    state->lines.reserve(2 * qsizetype(updated.size() + deleted.size()));
    state->recNums.reserve(2 * qsizetype(updated.size() + deleted.size()));
    state->headers.reserve(qsizetype(updated.size() + deleted.size()));

    // Deleted objects whose rows are already gone from the store are passed by: one look per entity.
    {
        QHash<int, QVariantList> byEntity;
        for (const ObjectPtr& o : deleted)
            if (!o->objectId().isTemporary())
                byEntity[o->objectId().entity].push_back(QVariant::fromValue(o->objectId()));
        QSet<ObjectId> stored;
        for (auto it = byEntity.cbegin(); it != byEntity.cend(); ++it) {
            const int e = it.key();
            if (e != ent.masters && e != ent.targs && e != ent.links && e != ent.activities &&
                e != ent.vehicleTrips && e != ent.formTemplates)
                continue;
            const store::EntityDesc* desc = c.model().entityByNumber(e);
            for (qsizetype at = 0; at < it->size(); at += 500) {
                store::FetchRequest r(desc->name, store::Predicate::format(QStringLiteral("self IN %@"),
                                                                           {QVariant(it->mid(at, 500))}));
                r.includesPendingChanges = false;
                for (const ObjectId& id : c.fetchIds(r))
                    stored.insert(id);
            }
        }
        std::erase_if(deleted, [&](const ObjectPtr& o) { return !stored.contains(o->objectId()); });
    }

    // The changed and deleted headers' lines as stored, read together after the walk.
    QList<ObjectId> headers, headerLines, lineHeaders, linkLines;
    auto walk = [&](const std::vector<ObjectPtr>& objects, bool deletedWalk) {
        for (const ObjectPtr& o : objects) {
            if (o->objectId().isTemporary())
                continue;
            const int e = o->objectId().entity;
            if (e == ent.masters) {
                recordHeader(o);
                if (state->headers.contains(o->objectId()) || values.contains(o->objectId()))
                    headers.push_back(o->objectId());
            } else if (e == ent.targs) {
                lineHeaders.push_back(recordLine(o));
            } else if (e == ent.links) {
                const QVariantMap v = record(o);
                linkLines.push_back(idValue(v.value(kTOneMO)));
                linkLines.push_back(idValue(v.value(kTTwoMO)));
            } else if (deletedWalk &&
                       (e == ent.activities || e == ent.vehicleTrips || e == ent.formTemplates)) {
                record(o);
            }
        }
    };
    walk(updated, false);
    walk(deleted, true);

    const QHash<ObjectId, QList<ObjectId>> stored = c.storedToManyIds(headers, kTargets);
    for (const ObjectId& h : headers)
        headerLines += stored.value(h);
    for (const ObjectPtr& line : objectsOf(headerLines))
        recordLine(line);
    for (const ObjectPtr& line : objectsOf(linkLines))
        lineHeaders.push_back(recordLine(line));
    for (const ObjectPtr& header : objectsOf(lineHeaders))
        recordHeader(header);
    if (m_nowFromRecords)
        recordOtherLines(c, m_document.mainContext(), *state, headers, lineHeaders,
                         [&](const QList<ObjectId>& ids) {
                             for (const ObjectPtr& line : objectsOf(ids))
                                 recordLine(line);
                         });

    c.userInfo().insert(kManagedObjectCommittedValues,
                        QVariant::fromValue(std::shared_ptr<const CommittedState>(std::move(state))));
}

// ---------------------------------------------------------------- after the save

void StoreSaveBridge::removeTransactionProxiesForDeletedTargets(const SaveNotice& n, QStringView source) {
    if (!m_targetHooks.deleteProxy || !n.store)
        return;
    const int targs = entities(n.store->model()).targs;
    for (const SavedObject& s : n.deleted)
        if (s.id.entity == targs)
            m_targetHooks.deleteProxy(s.id, source, s.object);
}

void StoreSaveBridge::updateTransactionProxiesForTargets(const SaveNotice& n, QStringView source) {
    if (!n.store)
        return;
    const Entities& ent = entities(n.store->model());
    for (const SavedObject& s : n.inserted)
        if (s.id.entity == ent.targs && m_targetHooks.updateProxyForChangedTarget)
            m_targetHooks.updateProxyForChangedTarget(s.id, store::ChangeKind::Inserted, source);
    for (const SavedObject& s : n.updated) {
        if (s.id.entity == ent.targs && m_targetHooks.updateProxyForChangedTarget)
            m_targetHooks.updateProxyForChangedTarget(s.id, store::ChangeKind::Updated, source);
        else if (s.id.entity == ent.masters && m_targetHooks.updateProxyForChangedMaster)
            m_targetHooks.updateProxyForChangedMaster(s.id, source);
    }
}

void StoreSaveBridge::faultDeletedObjects(const SaveNotice& n) {
    Context& main = m_document.mainContext();
    for (const SavedObject& s : n.deleted)
        if (ObjectPtr o = main.registeredObject(s.id); o && !o->isFault())
            main.refreshObject(o, false);
}

void StoreSaveBridge::notifyIfFormTemplatesChanged(const SaveNotice& n, const CommittedValuesMap& committed) {
    if (!n.store)
        return;
    const int templates = entities(n.store->model()).formTemplates;
    Context& main = m_document.mainContext();
    auto changed = [&](const QList<SavedObject>& set, QStringView name) {
        for (const SavedObject& s : set) {
            if (s.id.entity != templates)
                continue;
            ObjectPtr o = main.existingObject(s.id);
            if (!o || o->value(u"templateName").toString() == kTemporaryTemplateName)
                continue;
            NotifyAll(true, name, NoticeValue(kNotificationSourceLocal), o->value(u"recNum").toInt(),
                      o->value(u"templateType").toInt());
        }
    };
    changed(n.inserted, NOTIFY_LAYOUTADDED);
    changed(n.updated, NOTIFY_LAYOUTCHANGED);
    for (const SavedObject& s : n.deleted) {
        if (s.id.entity != templates)
            continue;
        const auto it = committed.constFind(s.id);
        if (it == committed.constEnd())
            continue;
        NotifyAll(true, NOTIFY_LAYOUTDELETED, NoticeValue(kNotificationSourceLocal),
                  it->value(kRecNum).toInt(), it->value(QStringLiteral("templateType")).toInt());
    }
}

namespace {

// Follows a chain of lines from `first` into a new buffer (its lines blank), filling one slot per record
// number; a chain that comes back on itself ends where it does. False when the line array cannot grow.
template <class Fill>
bool readChain(TransType& t, int32_t first, const Fill& fill) {
    t.lastTarg = -1;
    QSet<int32_t> seen;
    int16_t index = 0;
    for (int32_t r = first; r != 0 && !seen.contains(r) && index < INT16_MAX; ++index) {
        seen.insert(r);
        // The lines are blank and only the filled slot is written: the array needs a call only to grow.
        if (index >= t.maxTargs) {
            if (!t.SetTotTargets(index))
                return false;
        } else {
            t.lastTarg = index;
        }
        Target& slot = t.targs[size_t(index)];
        if (!fill(r, slot))
            slot = Target();
        const int32_t next = slot.nextTarg;
        TargOwnRecNum(slot) = r;
        r = next;
    }
    t.srcTarg = 0;
    const int last = std::max<int>(t.lastTarg, 0);
    if (t.lastTarg >= 0 && TEditViewIsPurchase(t.targs[0].view)) {
        t.numItemTargs = uint16_t(std::min<int>(t.numItemTargets, last));
        t.numAccntTargs = uint16_t(last - t.numItemTargs);
    } else {
        t.numItemTargs = 0;
        t.numAccntTargs = uint16_t(last);
    }
    return true;
}

} // namespace

namespace {

// Where each line read into the current buffer sits and the line it names next, so that a line the save
// did not touch is read once only.
using ReadAt = QHash<int32_t, std::pair<int16_t, int32_t>>;

// The header's stored fields into the buffer; the fields it keeps in memory only stay.
void assignStoredHeader(TransType& t, const Master& stored) {
    QString custFieldData15 = std::move(t.custFieldData15);
    const bool alreadyIniCal = t.alreadyIniCal;
    const bool alreadyIniCalChecked = t.alreadyIniCalChecked;
    static_cast<Master&>(t) = stored;
    t.custFieldData15 = std::move(custFieldData15);
    t.alreadyIniCal = alreadyIniCal;
    t.alreadyIniCalChecked = alreadyIniCalChecked;
}

void startLegacyTEdit(TEditType& e, store::TFCoreDataAccess* connection) {
    e.afterRecord = nullptr;
    e.formRef.reset();
    e.isCopy = connection && connection->isCopiedTransaction();
    e.recMode = 1;
}

// The current buffer's lines along the header's chain; `fill` reads a line by its record number.
template <class Fill>
bool readNowChain(TransType& now, ReadAt& readAt, const Fill& fill) {
    now.readRecNum = uint32_t(now.recNum);
    return readChain(now, now.firstTarg, [&](int32_t r, Target& slot) {
        if (!fill(r, slot))
            return false;
        readAt.insert(r, {int16_t(&slot - now.targs.data()), slot.nextTarg});
        return true;
    });
}

// The as-read buffer from the committed state; `stored` reads a line that neither the state nor the
// current buffer holds.
template <class Stored>
bool readWasTransaction(TEditType& e, const ObjectId& header, const CommittedState& committed,
                        Context* context, const ReadAt& readAt, const Stored& stored) {
    const auto record = committed.headers.constFind(header);
    const QVariantMap* values = committed.valuesOf(header);
    if (record == committed.headers.constEnd() && !values) {
        TEditResetOldT(e);
        return true;
    }
    TransType& was = *e.oldT;
    const TransType& now = *e.newT;
    if (record != committed.headers.constEnd()) {
        // The header's stored fields; what the buffer keeps in memory only stays.
        assignStoredHeader(was, *record);
    } else {
        EntityDict2Object(*values, was, context, &committed.values);
    }
    was.readRecNum = uint32_t(was.recNum);
    return readChain(was, was.firstTarg, [&](int32_t r, Target& slot) {
        const auto id = committed.recNums.constFind(r);
        if (id != committed.recNums.constEnd()) {
            if (const auto l = committed.lines.constFind(*id); l != committed.lines.constEnd()) {
                slot = l->line;
                return true;
            }
            if (const QVariantMap* v = committed.valuesOf(*id)) {
                EntityDict2Object(*v, slot, context, &committed.values);
                return true;
            }
        }
        // A line the save did not touch is as it was.
        if (const auto at = readAt.constFind(r); at != readAt.constEnd()) {
            slot = now.targs[size_t(at->first)];
            slot.nextTarg = at->second;
            return true;
        }
        return stored(r, slot);
    });
}

void finishLegacyTEdit(TEditType& e, store::TFCoreDataAccess* connection, ObjectPtr header) {
    const TransType& now = *e.newT;
    e.view = now.lastTarg >= 0 ? now.targs[0].view : int16_t(0);
    TEditGuessView(connection, e);
    e.oldView = e.view;
    e.relinkConfirmed = false;
    e.askOnNewSave = false;
    e.formShort2 = 0;
    e.masterMO = std::move(header);
}

} // namespace

bool StoreSaveBridge::createLegacyTEdit(TEditType& e, store::Object& m, const CommittedState& committed,
                                        store::TFCoreDataAccess* connection) {
    startLegacyTEdit(e, connection);
    // The header's lines by record number, read once.
    QHash<int32_t, ObjectPtr> lines;
    for (const ObjectPtr& line : m.toMany(kTargets))
        if (line && line->fireFault())
            lines.insert(line->value(kRecNum).toInt(), line);
    auto read = [&](int32_t r, Target& slot) {
        const ObjectPtr line = lines.value(r);
        if (!line)
            return false;
        Target_Entity2Object(*line, slot);
        return true;
    };
    Master_Entity2Object(m, *e.newT);
    ReadAt readAt;
    if (!readNowChain(*e.newT, readAt, read) ||
        !readWasTransaction(e, m.objectId(), committed, m.context(), readAt, read))
        return false;
    finishLegacyTEdit(e, connection, m.shared_from_this());
    return true;
}

void StoreSaveBridge::keepSavedLine(SavedLines& saved, const store::Object& line, Target now) {
    const int32_t recNum = line.value(kRecNum).toInt();
    if (saved.byRecNum.contains(recNum))
        saved.ambiguous.insert(recNum);
    saved.byRecNum.insert(recNum, qsizetype(saved.lines.size()));
    saved.ids.insert(line.objectId());
    saved.lines.push_back({std::move(now), idValue(line.value(kMasterMO))});
}

bool StoreSaveBridge::createLegacyTEditFromRecords(TEditType& e, const ObjectId& header,
                                                   const SavedLines& saved, const CommittedState& committed,
                                                   store::TFCoreDataAccess* connection) {
    const auto record = committed.headers.constFind(header);
    if (record == committed.headers.constEnd())
        return false;
    startLegacyTEdit(e, connection);
    TransType& now = *e.newT;
    assignStoredHeader(now, *record);
    // Any line the records do not hold sends the transaction to the stored read.
    bool whole = true;
    ReadAt readAt;
    const bool filled = readNowChain(now, readAt, [&](int32_t r, Target& slot) {
        if (const auto it = saved.byRecNum.constFind(r); it != saved.byRecNum.constEnd()) {
            const SavedLines::Line& line = saved.lines[size_t(*it)];
            if (line.master == header && !saved.ambiguous.contains(r)) {
                slot = line.now;
                return true;
            }
        } else if (const auto id = committed.recNums.constFind(r);
                   id != committed.recNums.constEnd() && !saved.ids.contains(*id)) {
            if (const auto l = committed.lines.constFind(*id);
                l != committed.lines.constEnd() && l->master == header) {
                slot = l->line;
                return true;
            }
        }
        if (const ObjectPtr line = committed.mainLines.value(r); line && !line->isFault() &&
                                                                 !saved.ids.contains(line->objectId()) &&
                                                                 idValue(line->value(kMasterMO)) == header) {
            Target_Entity2Object(*line, slot);
            return true;
        }
        whole = false;
        return false;
    });
    if (!filled || !whole ||
        !readWasTransaction(e, header, committed, &m_document.mainContext(), readAt,
                            [&](int32_t, Target&) { return whole = false; }) ||
        !whole)
        return false;
    finishLegacyTEdit(e, connection, m_document.mainContext().objectWithId(header));
    return true;
}

void StoreSaveBridge::postTransactions(const SaveNotice& n, const CommittedState& state,
                                       const std::vector<ObjectPtr>& insHeaders,
                                       const std::vector<ObjectPtr>& insLines,
                                       const std::vector<ObjectId>& updHeaders, const SavedLines& saved,
                                       store::TFCoreDataAccess* k, const QString& source,
                                       std::vector<ObjectPtr>& held) {
    Context& main = m_document.mainContext();
    const NoticeValue conn = NoticeValue::pointer(k);
    auto post = [&](store::Object& header, QStringView name) {
        std::shared_ptr<TEditType> edit = NewTEditType();
        if (!edit || !createLegacyTEdit(*edit, header, state, k))
            return;
        postNow(name, source, header.value(kRecNum).toInt(), NoticeValue::holding(edit), conn);
    };
    // A changed transaction whose header the save left alone is made from the records; the others are
    // loaded and read as stored.
    const QSet<ObjectId> fromRecords =
        m_nowFromRecords && n.store
            ? headersFromRecords(n, entities(n.store->model()).masters, insLines, updHeaders, state)
            : QSet<ObjectId>();
    {
        std::vector<ObjectId> stored;
        for (const ObjectId& id : updHeaders)
            if (!fromRecords.contains(id))
                stored.push_back(id);
        loadHeadersAndLines(main, insHeaders, stored, held);
    }
    for (const ObjectPtr& h : insHeaders)
        post(*h, NOTIFY_TRANSADDED);
    for (const ObjectId& id : updHeaders) {
        if (fromRecords.contains(id)) {
            std::shared_ptr<TEditType> edit = NewTEditType();
            if (edit && createLegacyTEditFromRecords(*edit, id, saved, state, k)) {
                postNow(NOTIFY_TRANSCHANGED, source, edit->newT->recNum, NoticeValue::holding(edit), conn);
                continue;
            }
        }
        if (ObjectPtr h = main.objectWithId(id); h && h->fireFault())
            post(*h, NOTIFY_TRANSCHANGED);
    }
}

// The main context's own save: the activities and trips it deleted are told, so that the lists over
// them follow whichever connection removed them.
// The open transaction lists hear of the lines and links a save of the main context added, changed or
// removed, as they hear of every other connection's saves.
namespace {
void postMainLineNotices(const SaveNotice& n, Context& main, int targs, int links) {
    const auto kept =
        main.userInfo().value(kManagedObjectCommittedValues).value<std::shared_ptr<const CommittedState>>();
    const CommittedState none;
    const CommittedState& state = kept ? *kept : none;
    const QString local = kNotificationSourceLocal.toString();
    auto loaded = [&](const ObjectId& id) -> ObjectPtr {
        ObjectPtr o = main.objectWithId(id);
        return o && o->fireFault() ? o : nullptr;
    };
    QSet<int32_t> twins;
    for (const SavedObject& s : n.deleted)
        if (const QVariantMap* v = s.id.entity == links ? state.valuesOf(s.id) : nullptr;
            v && !twins.contains(v->value(kRecNum).toInt())) {
            Link link;
            EntityDict2Object(*v, link, &main, &state.values);
            LinkRemoved(link, local);
            twins.insert(v->value(kSibling).toInt());
        }
    for (const SavedObject& s : n.inserted)
        if (ObjectPtr o = s.id.entity == targs ? loaded(s.id) : nullptr) {
            Target line;
            Target_Entity2Object(*o, line);
            TargAdded(line, line.recNum, s.id, local);
        }
    for (const SavedObject& s : n.updated) {
        const auto was = s.id.entity == targs ? state.lines.constFind(s.id) : state.lines.constEnd();
        ObjectPtr o = was != state.lines.constEnd() ? loaded(s.id) : nullptr;
        if (!o)
            continue;
        Target now;
        Target_Entity2Object(*o, now);
        TargUpdated(was->line, now, was->line.recNum, s.id, nullptr, nullptr, local, nullptr);
    }
    for (const SavedObject& s : n.deleted) {
        const QVariantMap* v = s.id.entity == targs ? state.valuesOf(s.id) : nullptr;
        if (!v)
            continue;
        Master header;
        const ObjectId headerId = idValue(v->value(kMasterMO));
        if (const auto h = state.headers.constFind(headerId); h != state.headers.constEnd())
            header = *h;
        else if (const QVariantMap* h = state.valuesOf(headerId))
            EntityDict2Object(*h, header, &main, &state.values);
        Target line;
        EntityDict2Object(*v, line, &main, &state.values);
        TargRemoved(line, line.recNum, s.id, header, local);
    }
    twins.clear();
    for (const SavedObject& s : n.inserted)
        if (ObjectPtr o = s.id.entity == links ? loaded(s.id) : nullptr;
            o && !twins.contains(o->value(kRecNum).toInt())) {
            Link link;
            Link_Entity2Object(*o, link);
            LinkAdded(link, local);
            twins.insert(o->value(kSibling).toInt());
        }
}
} // namespace

void StoreSaveBridge::postMainDatedRecords(const SaveNotice& n, Context& c, store::TFCoreDataAccess* k) {
    const auto taken =
        c.userInfo().take(kManagedObjectCommittedValues).value<std::shared_ptr<const CommittedState>>();
    const CommittedState none;
    const CommittedState& state = taken ? *taken : none;
    const Entities& ent = entities(c.model());
    std::vector<ObjectPtr> insActivities, updActivities, insTrips, updTrips;
    std::vector<ObjectId> delActivities, delTrips;
    auto saved = [&](const QList<SavedObject>& set, std::vector<ObjectPtr>& activities,
                     std::vector<ObjectPtr>& trips) {
        for (const SavedObject& s : set) {
            if (s.id.entity != ent.activities && s.id.entity != ent.vehicleTrips)
                continue;
            ObjectPtr o = c.objectWithId(s.id);
            if (!o || !o->fireFault())
                continue;
            (s.id.entity == ent.activities ? activities : trips).push_back(o);
        }
    };
    saved(n.inserted, insActivities, insTrips);
    saved(n.updated, updActivities, updTrips);
    for (const SavedObject& s : n.deleted) {
        if (s.id.entity == ent.activities)
            delActivities.push_back(s.id);
        else if (s.id.entity == ent.vehicleTrips)
            delTrips.push_back(s.id);
    }
    const QString local = kNotificationSourceLocal.toString();
    const NoticeValue conn = NoticeValue::pointer(k);
    postDatedRecords<FTimeActivityFType>(
        insActivities, updActivities, delActivities, state,
        {NOTIFY_TEJ_TACT_ADDED, NOTIFY_TEJ_TACT_MODIFIED, NOTIFY_TEJ_TACT_DELETING}, QStringLiteral("date"),
        local, conn);
    postDatedRecords<VehicleTrip>(
        insTrips, updTrips, delTrips, state,
        {NOTIFY_VEHICLE_TRIP_ADDED, NOTIFY_VEHICLE_TRIP_MODIFIED, NOTIFY_VEHICLE_TRIP_DELETING},
        QStringLiteral("endDate"), local, conn);
}

void StoreSaveBridge::handleContextSave(const SaveNotice& n) {
    Context* c = n.context;
    if (!c || !m_document.isCompanyContext(*c))
        return;
    Context& main = m_document.mainContext();
    store::TFCoreDataAccess* k = store::TFCoreDataAccessHelper::connectionForContext(c);
    if (k && !k->shouldPublishConnectionSave()) {
        store::updateManagedObjectContextFromContextDidSaveNotification(main, n);
        return;
    }
    if (n.isEmpty())
        return;
    const QString local = kNotificationSourceLocal.toString();
    if (c == &main) {
        if (m_updateEdListProxies)
            m_updateEdListProxies(n, local);
        removeTransactionProxiesForDeletedTargets(n, local);
        updateTransactionProxiesForTargets(n, local);
        const Entities& ent = entities(main.model());
        postMainLineNotices(n, main, ent.targs, ent.links);
        postMainDatedRecords(n, *c, k);
        return;
    }

    const QString source = sourceOf(*c);
    const NoticeValue conn = NoticeValue::pointer(k);
    Entities& ent = entities(c->model());
    const auto shared = std::make_shared<const SaveNotice>(n);

    postToCentre(NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE, source, changeSetsInfo(shared));
    removeTransactionProxiesForDeletedTargets(n, source);
    for (const SavedObject& s : n.updated)
        if (s.id.entity == ent.customFields) {
            postNow(NOTIFY_CUSTFIELDWILLCHANGE, source);
            break;
        }

    store::updateManagedObjectContextFromContextDidSaveNotification(main, n);

    // From here on the objects are the main context's.
    // Only what is read after the save is loaded: rows of other tables (a stored report's lines, say)
    // are not.
    std::vector<ObjectPtr> held;
    {
        QList<ObjectId> ids;
        ids.reserve(n.inserted.size() + n.updated.size());
        for (const QList<SavedObject>* set : {&n.inserted, &n.updated})
            for (const SavedObject& s : *set)
                if (ent.readsAfterSave(s.id.entity))
                    ids.push_back(s.id);
        // What the save left as it wrote it comes from the save; the rest is read.
        main.loadFromSave(n, ids, held);
        loadObjects(main, ids, held);
    }
    auto mainObject = [&](const ObjectId& id) -> ObjectPtr {
        if (!ent.readsAfterSave(id.entity))
            return nullptr;
        ObjectPtr o = main.objectWithId(id);
        return o && o->fireFault() ? o : nullptr;
    };

    std::vector<ObjectPtr> insHeaders, insLines, insLinks, insActivities, insTrips;
    std::vector<ObjectPtr> updLines, updLinks, updActivities, updTrips;
    OrderedSet<ObjectId> updHeaders;
    std::vector<ObjectId> delHeaders, delLines, delLinks, delActivities, delTrips;
    bool budget = false, form1099 = false, customField = false, audit = false;

    for (const SavedObject& s : n.inserted) {
        const int e = s.id.entity;
        if (e == ent.budgets) {
            budget = true;
        } else if (e == ent.customFields) {
            customField = true;
        } else if (e == ent.auditMasters) {
            audit = true;
        } else if (ObjectPtr o = mainObject(s.id)) {
            if (e == ent.masters)
                insHeaders.push_back(o);
            else if (e == ent.targs)
                insLines.push_back(o);
            else if (e == ent.links)
                insLinks.push_back(o);
            else if (e == ent.activities)
                insActivities.push_back(o);
            else if (e == ent.vehicleTrips)
                insTrips.push_back(o);
            else if (e == ent.blobs && o->value(kRecNum).toInt() == kBlob1099RecNum)
                form1099 = true;
        }
    }
    QSet<ObjectId> insertedHeaderIds;
    for (const ObjectPtr& h : insHeaders)
        insertedHeaderIds.insert(h->objectId());
    auto addUpdatedHeader = [&](const ObjectId& id) {
        if (!id.isNull() && !insertedHeaderIds.contains(id))
            updHeaders.add(id);
    };
    for (const SavedObject& s : n.updated) {
        const int e = s.id.entity;
        if (e == ent.budgets) {
            budget = true;
        } else if (e == ent.customFields) {
            customField = true;
        } else if (ObjectPtr o = mainObject(s.id)) {
            if (e == ent.masters) {
                addUpdatedHeader(s.id);
            } else if (e == ent.targs) {
                updLines.push_back(o);
                addUpdatedHeader(idValue(o->value(kMasterMO)));
            } else if (e == ent.links) {
                updLinks.push_back(o);
            } else if (e == ent.activities) {
                updActivities.push_back(o);
            } else if (e == ent.vehicleTrips) {
                updTrips.push_back(o);
            } else if (e == ent.blobs && o->value(kRecNum).toInt() == kBlob1099RecNum) {
                form1099 = true;
            }
        }
    }
    for (const SavedObject& s : n.deleted) {
        const int e = s.id.entity;
        if (e == ent.masters)
            delHeaders.push_back(s.id);
        else if (e == ent.targs)
            delLines.push_back(s.id);
        else if (e == ent.links)
            delLinks.push_back(s.id);
        else if (e == ent.activities)
            delActivities.push_back(s.id);
        else if (e == ent.vehicleTrips)
            delTrips.push_back(s.id);
        else if (e == ent.budgets)
            budget = true;
        else if (e == ent.blobs)
            form1099 = true;
        else if (e == ent.customFields)
            customField = true;
    }

    {
        NoticeInfo ui;
        ui.insert(kOriginalNotificationKey.toString(), NoticeValue::holding(shared));
        postToCentre(NOTIFY_CONTEXTSAVE_LOCAL, source, std::move(ui));
    }

    // The committed state belongs to this save only.
    std::shared_ptr<const CommittedState> state =
        c->userInfo().take(kManagedObjectCommittedValues).value<std::shared_ptr<const CommittedState>>();
    if (!state)
        state = std::make_shared<const CommittedState>();
    const CommittedValuesMap& committed = state->values;
    auto committedOf = [&](const ObjectId& id) { return state->valuesOf(id); };

    for (const ObjectId& id : delHeaders) {
        const QVariantMap* v = committedOf(id);
        if (!v)
            continue;
        const qint64 transNum = v->value(QStringLiteral("transNum")).toLongLong();
        if (!m_document.isMultiUser() && m_document.hasCalendarEntry(kTransactionCalendarKind, transNum))
            m_document.deleteCalendarEntry(kTransactionCalendarKind, transNum);
        postNow(NOTIFY_TRANSDELETED, source, v->value(kRecNum).toInt(), {}, conn);
    }

    postNow(NOTIFY_TRANSLINKCHANGESTART, source, {}, {}, conn);

    {
        QSet<int32_t> handledTwins;
        for (const ObjectId& id : delLinks) {
            const QVariantMap* v = committedOf(id);
            if (!v || handledTwins.contains(v->value(kRecNum).toInt()))
                continue;
            Link link;
            EntityDict2Object(*v, link, &main, &committed);
            LinkRemoved(link, source);
            handledTwins.insert(v->value(kSibling).toInt());
        }
    }
    for (const ObjectPtr& o : insLines) {
        Target line;
        Target_Entity2Object(*o, line);
        TargAdded(line, line.recNum, o->objectId(), source);
    }
    SavedLines saved;
    saved.lines.reserve(m_nowFromRecords ? updLines.size() : 0);
    for (const ObjectPtr& o : updLines) {
        const auto l = state->lines.constFind(o->objectId());
        Target now = savedLine(*o, l != state->lines.constEnd() ? &*l : nullptr);
        // A map leaves the fields it does not hold as they are now.
        Target fromMap;
        const Target* was = l != state->lines.constEnd() ? &l->line : &fromMap;
        if (was == &fromMap) {
            fromMap = now;
            if (const QVariantMap* v = committedOf(o->objectId()))
                EntityDict2Object(*v, fromMap, &main, &committed);
        }
        TargUpdated(*was, now, was->recNum, o->objectId(), nullptr, nullptr, source, nullptr);
        if (m_nowFromRecords)
            keepSavedLine(saved, *o, std::move(now));
    }
    for (const ObjectId& id : delLines) {
        const QVariantMap* v = committedOf(id);
        if (!v)
            continue;
        Master header;
        const ObjectId headerId = idValue(v->value(kMasterMO));
        if (const auto h = state->headers.constFind(headerId); h != state->headers.constEnd())
            header = *h;
        else if (const QVariantMap* h = committedOf(headerId))
            EntityDict2Object(*h, header, &main, &committed);
        else if (ObjectPtr o = headerId.isNull() ? nullptr : mainObject(headerId))
            Master_Entity2Object(*o, header);
        Target line;
        EntityDict2Object(*v, line, &main, &committed);
        TargRemoved(line, line.recNum, id, header, source);
    }
    {
        QSet<int32_t> handledTwins;
        for (const ObjectPtr& o : insLinks) {
            if (handledTwins.contains(o->value(kRecNum).toInt()))
                continue;
            Link link;
            Link_Entity2Object(*o, link);
            LinkAdded(link, source);
            handledTwins.insert(o->value(kSibling).toInt());
        }
    }

    // The headers that the links touched.
    OrderedSet<ObjectId> linkedHeaders;
    linkedHeaders.reserve(2 * qsizetype(insLinks.size() + updLinks.size() + delLinks.size()));
    auto currentHeaderOf = [&](const ObjectPtr& link, const QString& key) {
        if (ObjectPtr line = link->toOne(key))
            if (const ObjectId h = idValue(line->value(kMasterMO)); !h.isNull())
                linkedHeaders.add(h);
    };
    auto committedHeaderOf = [&](const QVariantMap& link, const QString& key) {
        const ObjectId lineId = idValue(link.value(key));
        if (lineId.isNull())
            return;
        ObjectId h;
        if (const auto line = state->lines.constFind(lineId); line != state->lines.constEnd())
            h = line->master;
        else if (const QVariantMap* line = committedOf(lineId))
            h = idValue(line->value(kMasterMO));
        else if (ObjectPtr line = mainObject(lineId))
            h = idValue(line->value(kMasterMO));
        if (!h.isNull())
            linkedHeaders.add(h);
    };
    for (const ObjectPtr& o : insLinks) {
        currentHeaderOf(o, kTOneMO);
        currentHeaderOf(o, kTTwoMO);
    }
    for (const ObjectPtr& o : updLinks) {
        currentHeaderOf(o, kTOneMO);
        currentHeaderOf(o, kTTwoMO);
        if (const QVariantMap* v = committedOf(o->objectId())) {
            committedHeaderOf(*v, kTOneMO);
            committedHeaderOf(*v, kTTwoMO);
        }
    }
    for (const ObjectId& id : delLinks)
        if (const QVariantMap* v = committedOf(id)) {
            committedHeaderOf(*v, kTOneMO);
            committedHeaderOf(*v, kTTwoMO);
        }
    for (const ObjectId& h : linkedHeaders.items()) {
        NoticeValue recNum;
        if (ObjectPtr o = main.existingObject(h))
            recNum = o->value(kRecNum).toInt();
        else if (const auto r = state->headers.constFind(h); r != state->headers.constEnd())
            recNum = r->recNum;
        else if (const QVariantMap* v = committedOf(h))
            recNum = v->value(kRecNum).toInt();
        postNow(NOTIFY_TRANSLINKCHANGED, source, recNum, {}, conn);
    }

    postNow(NOTIFY_TRANSLINKCHANGESTOP, source, {}, {}, conn);

    postTransactions(n, *state, insHeaders, insLines, updHeaders.items(), saved, k, source, held);

    // Time activities and trips: the saved record as added or modified, and the committed date and
    // number of a deleted one.
    postDatedRecords<FTimeActivityFType>(
        insActivities, updActivities, delActivities, *state,
        {NOTIFY_TEJ_TACT_ADDED, NOTIFY_TEJ_TACT_MODIFIED, NOTIFY_TEJ_TACT_DELETING}, QStringLiteral("date"),
        source, conn);
    postDatedRecords<VehicleTrip>(
        insTrips, updTrips, delTrips, *state,
        {NOTIFY_VEHICLE_TRIP_ADDED, NOTIFY_VEHICLE_TRIP_MODIFIED, NOTIFY_VEHICLE_TRIP_DELETING},
        QStringLiteral("endDate"), source, conn);

    if (budget)
        postNow(NOTIFY_BUDGETCHANGED, source, {}, {}, conn);
    if (form1099)
        postQueued(NOTIFY_1099CATEGORYCHANGED, source);
    if (customField) {
        postQueued(NOTIFY_CUSTFIELDCHANGED, source);
        postQueued(NOTIFY_CFN_CHANGED, source);
    }
    if (audit)
        postQueued(NOTIFY_AUDIT_RECORD_ADDED, source);

    if (m_updateEdListProxies)
        m_updateEdListProxies(n, source);
    updateTransactionProxiesForTargets(n, source);
    if (source == kNotificationSourceLocal)
        notifyIfFormTemplatesChanged(n, committed);

    postToCentre(NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE, source, changeSetsInfo(shared));
}

} // namespace objects
