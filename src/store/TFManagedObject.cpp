/*
 * Keeps the store's map from record number to object id in step with fetches and saves, and
 * answers lookups from that map alone. The two validators read the object and its context, and
 * report a refusal through an error that carries the offending object. The remaining functions
 * walk the parent and child links: one builds a path from committed values, the others spread the
 * hidden flag down a subtree and, when showing, up to the ancestors.
 */
#include "store/TFManagedObject.h"

#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

namespace store {

namespace {
// Every entity of the company file is a TFManagedObject unless its class says otherwise.
const bool kRegistered = [] {
    setDefaultObjectClass([] { return std::make_shared<TFManagedObject>(); });
    return true;
}();

// Gives 0 for an unset number, which the callers take as "no record number". The entity must have
// a recNumProp, so callers test that first.
quint32 storedRecNum(const Object& o) {
    const QVariant v = o.value(o.entity().recNumProp);
    return v.isValid() ? quint32(v.toLongLong()) : 0;
}

// Makes a name match only itself in a "like" pattern.
QString escapeLike(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // The backslash is escaped too, or one in a name would act on the character after it:
        // "A*b" becomes "A\*b".
        if (c == u'*' || c == u'?' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}
} // namespace

// With a null object the error still has its domain and code, only without the object entry.
Error entityError(int code, const ObjectPtr& object) {
    QVariantMap info;
    if (object)
        info.insert(kValidationObjectKey, QVariant::fromValue(object));
    return Error(kMultiUserErrorDomain, code, info);
}

void TFManagedObject::awakeFromFetch() {
    if (!context() || entity().recNumProp < 0)
        return;
    const quint32 n = storedRecNum(*this);
    if (n != 0)
        context()->store().recNumMappings().set(entityName(), n, objectId());
}

void TFManagedObject::didSave() {
    if (!context() || entity().recNumProp < 0)
        return;
    const quint32 n = storedRecNum(*this);
    RecNumMappings& map = context()->store().recNumMappings();
    // Records written in the session enter the map as fetched ones do, so that lookups of what was
    // just written need no store round trip.
    if (n == 0)
        return;
    // A deleted record must leave the map, or its number would still lead to an id whose row is
    // gone.
    if (isDeleted())
        map.remove(entityName(), n);
    else
        map.set(entityName(), n, objectId());
}

ObjectId TFManagedObject::objectIDForRecNum(Store& store, quint32 recNum, const QString& entityName) {
    if (recNum == 0)
        return {};
    return store.recNumMappings().get(entityName, recNum);
}

ObjectId TFManagedObject::anyObjectIDForEntityName(Store& store, const QString& entityName) {
    return store.recNumMappings().any(entityName);
}

bool TFManagedObject::hasRecNumMapForEntityName(Store& store, const QString& entityName) {
    return store.recNumMappings().hasEntity(entityName);
}

bool TFManagedObject::validateNameForManagedObject(Object& o, Error* error) {
    Context* ctx = o.context();
    if (!ctx)
        return true;
    const bool hasParent = o.hasProperty(u"parentMO");
    if (hasParent && o.isInserted() && o.hasProperty(u"children")) {
        const auto kids = o.toMany(u"children");
        // An entry made as the new parent of an existing entry is not tested.
        if (kids.size() == 1 && kids.front()->isUpdated())
            return true;
    }
    const QString name = escapeLike(o.value(u"name").toString());
    FetchRequest r(o.entityName());
    ObjectPtr self = o.shared_from_this();
    if (hasParent) {
        // An entry without a parent passes a null value, so it is compared with the other
        // top-level entries. The same name under two different parents is allowed, while "Rent"
        // and "rent" under one parent clash.
        ObjectPtr parent = o.toOne(u"parentMO");
        r.predicate = Predicate::format(
            QStringLiteral("parentMO == %@ && name like[c] %@ && self != %@"),
            {parent ? QVariant::fromValue(parent) : QVariant(), name, QVariant::fromValue(self)});
    } else {
        r.predicate = Predicate::format(QStringLiteral("name like[c] %@ && self != %@"),
                                        {name, QVariant::fromValue(self)});
    }
    // Only saved rows are counted, and one match is enough to refuse the name.
    r.includesPendingChanges = false;
    r.limit = 1;
    const qint64 n = ctx->count(r);
    if (n == 0)
        return true;
    setError(error, entityError(entityerrors::DuplicateName, self));
    return false;
}

bool TFManagedObject::validateParentForManagedObject(Object& o, Error* error) {
    Context* ctx = o.context();
    ObjectPtr parent = o.toOne(u"parentMO");
    // A parent inserted in this context has no row to look for yet, so it is accepted before the
    // store is asked.
    bool sound = !parent || parent->isInserted() ||
                 (ctx && !objectIDIsDeletedInPersistentStore(*ctx, parent->objectId()));
    if (sound) {
        // Without a parent only level 0 is valid: an entry with subLevel 2 and no parent fails
        // with BadParent.
        if (parent || o.value(u"subLevel").toLongLong() == 0)
            return true;
    }
    setError(error, entityError(entityerrors::BadParent, o.shared_from_this()));
    return false;
}

QString committedPathName(Object& object) {
    const bool accounts = object.entityName() == u"accounts";
    auto part = [&](const QVariantMap& c) {
        const QString name = c.value(QStringLiteral("name")).toString();
        const QString number = c.value(QStringLiteral("number")).toString();
        // All three places are filled in one call, so a "%1" inside a name stays as typed.
        if (accounts && !number.isEmpty())
            return QStringLiteral("%1 %2 %3").arg(number, QStringLiteral("\u2014"), name);
        return name;
    };
    const QStringList keys{QStringLiteral("name"), QStringLiteral("parentMO"), QStringLiteral("number")};
    QVariantMap c = object.committedValues(keys);
    QString path = part(c);
    Context* ctx = object.context();
    int guard = 0;
    // The committed parent is an object id, resolved through the context at each step. The guard
    // stops after 63 ancestors, so a looped parent chain ends too.
    while (ctx && c.value(QStringLiteral("parentMO")).isValid() && ++guard < 64) {
        ObjectPtr p = ctx->objectWithId(c.value(QStringLiteral("parentMO")).value<ObjectId>());
        // A parent that cannot be loaded ends the walk, and the path keeps the names gathered so
        // far.
        if (!p || !p->fireFault())
            break;
        c = p->committedValues(keys);
        path = part(c) + u':' + path;
    }
    return path;
}

void updateChildrenHiddenState(Object& object, bool hidden) {
    // An entry already holding the wanted value ends the descent, its children unvisited. An unset
    // value does not count as false and is written.
    if (object.value(u"hidden").toBool() == hidden && object.value(u"hidden").isValid())
        return;
    object.setValue(u"hidden", hidden);
    if (object.hasProperty(u"children"))
        for (const ObjectPtr& c : object.toMany(u"children"))
            updateChildrenHiddenState(*c, hidden);
}

// The entry's own flag is left as it is; only its descendants and ancestors are written.
void updateFamilyHiddenState(Object& object, bool hidden) {
    if (!object.hasProperty(u"hidden") || !object.hasProperty(u"parentMO"))
        return;
    if (object.hasProperty(u"children"))
        for (const ObjectPtr& c : object.toMany(u"children"))
            updateChildrenHiddenState(*c, hidden);
    if (!hidden) {
        ObjectPtr p = object.toOne(u"parentMO");
        int guard = 0;
        while (p && ++guard < 64) {
            p->setValue(u"hidden", false);
            p = p->toOne(u"parentMO");
        }
    }
}

bool isPersistentEdListItem(const Object& object) {
    return object.entity().isPersistentEdList();
}

} // namespace store
