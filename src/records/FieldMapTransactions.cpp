// Converters of transactions: headers and lines (live and memorized), links, the audit trail and the
// online-banking downloads. Each kind is one table of its attributes (records/FieldTable.h) that drives
// both directions; the committed-values readers read through the same tables.

#include "records/CommittedRow.h"
#include "records/FieldTable.h"
#include "records/RecordConverters.h"
#include "records/TargetRows.h"

#include "core/base/CollectionExt.h"
#include "core/values/BalType.h"
#include "core/values/StoredAmount.h"

#include "store/Predicate.h"

#include "users/TFUserMO.h"

#include <QHash>

#include <cstdio>
#include <mutex>
#include <optional>
#include <type_traits>

using namespace RecordEntity;
namespace f = RecordEntity::form;

namespace {

// A new object's text attributes hold a null text: read, it is the empty text like a missing one.
QString readString(const ValueSource& s, QStringView key) {
    const QString text = ReadString(s, key);
    return text.isNull() ? EmptyText() : text;
}

void assignString(store::Object& mo, QStringView key, const QString& s) {
    // Read back, a missing text and an empty one are both the empty text: writing either over the
    // other leaves the object clean.
    if (s.isEmpty()) {
        const QVariant current = mo.value(key);
        if (!current.isValid() || current.isNull() || current.toString().isEmpty())
            return;
    }
    // Reached by a non-empty text, or by an empty one that has to clear a stored text: "" over
    // "abc" is written here, while "" over a null value has already returned above.
    AssignIfChanged(mo, StringValue(s), key);
}

// ---- Users of the last edit ----

// The "tfUser" object of the user in the context, found by the user's identifier (none when the store
// keeps no such user). The object id is remembered per context so that writing many lines asks once.
store::ObjectPtr userObjectFor(store::Context& ctx, const TFUserRef& user) {
    // No user, a user without an identifier, or a model without the users entity all give none.
    // The entity is checked before the fetch request below names it.
    if (!user || user->userUUID.isEmpty() || !ctx.model().entity(cUsersTableID))
        return nullptr;
    // The prefix keeps these entries apart from whatever else is kept in the context's userInfo.
    // Only a user that was found is remembered, so a user missing now is looked for again on the
    // next call and is found once the store has it.
    const QString cacheKey = QStringLiteral("recordUserObject.") + user->userUUID;
    const QVariant cached = ctx.userInfo().value(cacheKey);
    // A remembered id is checked before it is used: when its object is gone or deleted, control
    // falls through to the fetch, and a newly found object replaces the entry under the same key.
    if (cached.isValid()) {
        const store::ObjectId id = cached.value<store::ObjectId>();
        if (store::ObjectPtr o = ctx.existingObject(id))
            if (!o->isDeleted())
                return o;
    }
    store::FetchRequest r(cUsersTableID,
                          store::Predicate::format(QStringLiteral("userUUID == %@"), {user->userUUID}));
    // One row is enough, since the caller needs only an object that carries this identifier.
    r.limit = 1;
    const auto found = ctx.fetch(r);
    if (found.empty())
        return nullptr;
    ctx.userInfo().insert(cacheKey, QVariant::fromValue(found.front()->objectId()));
    return found.front();
}

// The user a stored "tfUser" object stands for: the logged-in user when it is that one, else a user
// made from the object's values.
TFUserRef userRefFor(const store::ObjectPtr& o) {
    if (!o)
        return nullptr;
    // The logged-in user is compared by identifier and returned as the very object the hook gives,
    // before the shared table below is looked at, so records edited in this session and records
    // read back hold the same pointer.
    const QString uuid = o->value(u"userUUID").toString();
    TFUserRef current = RecordHooks::currentEditUser();
    if (current && current->userUUID == uuid)
        return current;
    // Records compare their users by identity: every read of the same stored user gives the same object,
    // so reading a line twice never makes it look edited. Records share that object, so a read never
    // changes it: when the stored values differ, the read makes a new one, which later reads share.
    const QVariant storedID = o->value(u"userID");
    // A missing userID stays nullopt and is not turned into an empty text. The comparison below
    // can then tell the two apart: a known user with "" does not match a stored one without an ID,
    // and a new object is made.
    const std::optional<QString> userID =
        storedID.isValid() ? std::optional<QString>(storedID.toString()) : std::nullopt;
    const QDateTime lastLogIn = o->value(u"lastLogIn").toDateTime();
    // One table serves every context and thread, so the lookup, the comparison and the insertion
    // stay under a single lock. With the lock released between them, two readers of the same user
    // could each make an object, and lines of the same user would then compare as different.
    static std::mutex lock;
    static QHash<QString, std::weak_ptr<TFUserMO>> known;
    const std::lock_guard<std::mutex> guard(lock);
    // The table holds weak pointers, so it keeps no user alive. Once the last record lets go of a
    // user, lock() gives null and the next read makes a fresh object under the same identifier.
    TFUserRef user = known.value(uuid).lock();
    if (!user || user->userID != userID || user->lastLogIn != lastLogIn) {
        user = std::make_shared<TFUserMO>();
        user->userUUID = uuid;
        user->userID = userID;
        user->lastLogIn = lastLogIn;
        // The entry is replaced only after the new object is filled. Records that still hold the
        // former object keep it with its old values.
        known.insert(uuid, user);
    }
    return user;
}

// A null user, a user the store does not keep and an object without a context all write none, so
// an editor named earlier is cleared and not left standing.
void assignUser(store::Object& mo, const TFUserRef& user) {
    store::ObjectPtr target = mo.context() ? userObjectFor(*mo.context(), user) : nullptr;
    AssignIfChanged(mo, target ? QVariant::fromValue(target) : QVariant(), u"lastEditByMO");
}

// The ISO text of a date in UTC, as Qt::ISODate writes it; written here for the years of four digits,
// since a downloaded statement writes one per line.
QString isoTextInUtc(const QDateTime& d) {
    // The conversion comes before the date is taken apart, because it can move the day and even
    // the year: 2020-01-01 01:30 at two hours east of UTC becomes 2019-12-31T23:30:00Z.
    const QDateTime utc = d.toUTC();
    const QDate day = utc.date();
    // An invalid date has the year 0 and so goes to Qt as well, as do years before 1 or past 9999,
    // which do not fit the four-digit pattern below.
    if (day.year() < 1 || day.year() > 9999)
        return utc.toString(Qt::ISODate);
    const QTime time = utc.time();
    // Years of up to four digits give 20 characters, 21 bytes with the terminator, so the buffer
    // of 24 holds them. The range check above has to stay in front of this.
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(),
                                day.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, n);
}

// Dates kept in a text attribute by older models are ISO text in UTC.
QVariant dateForAttribute(const store::Object& mo, QStringView key, const QDateTime& d) {
    // The form of the date follows the type that the object's own model gives the attribute, so
    // one converter serves models with a text attribute and models with a date attribute. An
    // invalid date becomes none in the text form, not an empty text.
    const store::PropertyDesc* p = mo.entity().property(key);
    if (p && p->isAttribute() && p->type == store::AttrType::String)
        return d.isValid() ? QVariant(isoTextInUtc(d)) : QVariant();
    return DateObjectValue(d);
}

QDateTime dateFromAttribute(const ValueSource& s, QStringView key) {
    // The reading side decides by the type of the value and not by the model, so it also works for
    // sources that have no entity to ask. Text that does not parse as an ISO date gives an invalid
    // QDateTime, the same as a missing date.
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::QString) {
        QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? d.toUTC() : QDateTime();
    }
    return ReadDateObject(s, key);
}

// ---- Committed values ----

class DictSource : public ValueSource {
public:
    // The values are kept by reference, and the context and the map by plain pointer, so all three
    // must outlive the source. The converters below build it as a temporary inside the read call,
    // which keeps it within the caller's arguments. Context and map may be null; the lookups that
    // need them are then skipped.
    DictSource(const QVariantMap& values, store::Context* ctx, const CommittedValuesMap* map,
               QStringList mapKeys)
        : m_values(values), m_ctx(ctx), m_map(map), m_mapKeys(std::move(mapKeys)) {}
    QVariant value(QStringView key) const override {
        const QVariant v = m_values.value(key.toString());
        // A related object's id is not an attribute value, so it reads as missing here.
        // Relationships are answered by relRecNum() and user(), which look at the raw entry
        // themselves.
        if (v.typeId() == qMetaTypeId<store::ObjectId>())
            return {};
        return v;
    }
    int32_t relRecNum(QStringView key) const override {
        const store::ObjectId id = objectIdOf(m_values.value(key.toString()));
        if (id.isNull())
            return 0;
        // A target loaded here, or one whose number the record-number map knows, answers without its
        // row being read; a deleted one is in neither.
        if (m_ctx) {
            // The cheap answers are tried before one that may read a row. A loaded target that is
            // deleted matches neither of the two checks here and goes on to the lookups below,
            // where its number can still come from the committed-values map.
            const store::ObjectPtr t = m_ctx->registeredObject(id);
            if (t && !t->isFault() && !t->isDeleted())
                if (int64_t n = 0; t->intValue(t->entity().recNumProp, &n))
                    return int32_t(n);
            if (!t || t->isFault())
                if (const quint32 n = m_ctx->store().recNumMappings().recNumOf(m_ctx->resolveId(id)); n != 0)
                    return int32_t(n);
        }
        store::Error e;
        // This step may have to read the target's row, which is why it follows the two lookups
        // above. A failure or a deleted target is no error for the caller: the search simply goes
        // on to the map.
        if (store::ObjectPtr o = m_ctx ? m_ctx->existingObject(id, &e) : nullptr)
            if (!o->isDeleted())
                return int32_t(o->value(u"recNum").toLongLong());
        // Gone: the header or line deleted in the same save is found in the map.
        if (m_map && m_mapKeys.contains(key)) {
            // Only the keys that the caller listed are searched for in the map. For a header and
            // its line deleted in one save, the line's masterMO finds the header's entry by id and
            // takes recNum from its committed values, so the line still knows its owner.
            auto it = m_map->constFind(id);
            if (it != m_map->constEnd())
                return int32_t(it->value(QStringLiteral("recNum")).toLongLong());
        }
        // Zero is the record number of no object, so a target found nowhere reads the same as an
        // empty relationship.
        return 0;
    }
    QString entityName() const override { return {}; }

    // The user a committed "lastEditByMO" names; none without a context or when the user is gone.
    TFUserRef user() const {
        const store::ObjectId id = objectIdOf(m_values.value(QStringLiteral("lastEditByMO")));
        return id.isNull() || !m_ctx ? nullptr : userRefFor(m_ctx->existingObject(id));
    }

private:
    // A committed relationship may be held as an object id or as the object itself; both are
    // brought to an id. Anything else, a missing value included, gives the null id, which the
    // callers treat as no target.
    static store::ObjectId objectIdOf(const QVariant& v) {
        if (v.typeId() == qMetaTypeId<store::ObjectId>())
            return v.value<store::ObjectId>();
        if (v.canConvert<store::ObjectPtr>())
            if (const store::ObjectPtr o = v.value<store::ObjectPtr>())
                return o->objectId();
        return {};
    }

    const QVariantMap& m_values;
    store::Context* m_ctx;
    const CommittedValuesMap* m_map;
    QStringList m_mapKeys;
};

// The record number of the object a committed to-one of `mo` names (`id`, resolved), 0 without one.
int32_t committedRecNum(const store::Object& mo, const store::ObjectId& id) {
    // The steps follow DictSource::relRecNum with one difference: a deleted target that is still
    // loaded gives its number from its own committed values, so no map of the save is needed.
    store::Context* ctx = mo.context();
    if (id.isNull() || !ctx)
        return 0;
    const store::ObjectPtr t = ctx->registeredObject(id);
    if (t && !t->isFault()) {
        // A target deleted in the same save: its number as it was.
        if (t->isDeleted())
            return int32_t(t->committedValue(t->entity().recNumProp).toLongLong());
        // A loaded target is asked directly, and the store's number map is consulted only when the
        // target is not registered or is still a fault. If neither gives a number, the row is read
        // below.
        if (int64_t n = 0; t->intValue(t->entity().recNumProp, &n))
            return int32_t(n);
    } else if (const quint32 n = ctx->store().recNumMappings().recNumOf(id); n != 0) {
        return int32_t(n);
    }
    store::Error e;
    if (store::ObjectPtr o = ctx->existingObject(id, &e))
        if (!o->isDeleted())
            return int32_t(o->value(u"recNum").toLongLong());
    return 0;
}

// The user a committed "lastEditByMO" of `mo` names (`id`); none without a context or when the user
// is gone.
TFUserRef committedUser(const store::Object& mo, const store::ObjectId& id) {
    store::Context* ctx = mo.context();
    return id.isNull() || !ctx ? nullptr : userRefFor(ctx->existingObject(id));
}

// The committed values of an object read from the object itself, as DictSource reads them from its
// committedValues(), without the map: each key by its property (FieldTable::readKeyed), a fetched row
// that nobody changed by the typed reads (a row still packed holds no change: what it holds is what was
// committed). A related object is looked for in the object's own context.
class CommittedSource : public StoreObjectSource {
public:
    explicit CommittedSource(store::Object& mo) : StoreObjectSource(mo) {}
    QVariant value(QStringView key) const override {
        // An unknown key and a relationship key both read as missing, which matches DictSource
        // hiding object ids from attribute reads. The relationships go through committedTarget()
        // instead.
        const int prop = propertyOf(key);
        if (prop < 0 || !m_mo.entity().properties[size_t(prop)].isAttribute())
            return {};
        return m_mo.committedValue(prop);
    }
    int32_t relRecNum(QStringView key) const override { return committedRecNum(m_mo, committedTarget(key)); }
    QString entityName() const override { return {}; }

    TFUserRef user() const { return committedUser(m_mo, committedTarget(u"lastEditByMO")); }

private:
    // Both relRecNum() and user() start from this id. It is taken from the committed value, so a
    // relationship changed since the last save still answers with the old target. A key that is no
    // to-one, an empty relationship or an object without a context gives the null id.
    store::ObjectId committedTarget(QStringView key) const {
        const int prop = propertyOf(key);
        if (prop < 0 || !m_mo.entity().properties[size_t(prop)].isToOne())
            return {};
        const QVariant v = m_mo.committedValue(prop);
        if (!v.isValid() || !m_mo.context())
            return {};
        return m_mo.context()->resolveId(v.value<store::ObjectId>());
    }
};

// Whether the relationship's object has the record number. A target the context holds loaded, or one
// whose number the store's record-number map knows (saves keep it: a deleted record leaves it), answers
// without its row being read.
bool currentRelIs(store::Object& mo, int prop, int32_t recNum) {
    // False means "not known to be the same" and costs only the ordinary assignment that follows.
    // An unknown property, a missing context or a property that is no to-one therefore answers
    // false.
    store::Context* ctx = mo.context();
    if (prop < 0 || !ctx || !mo.entity().properties[size_t(prop)].isToOne())
        return false;
    store::ObjectId id;
    // The typed read gives the id where it can; otherwise the property's value is read and its id
    // resolved in the context.
    if (!mo.toOneId(prop, &id)) {
        const QVariant v = mo.value(prop);
        id = v.isValid() ? ctx->resolveId(v.value<store::ObjectId>()) : store::ObjectId();
    }
    const store::ObjectPtr current = id.isNull() ? nullptr : ctx->objectWithId(id);
    // A deleted target never counts as the same, even if its number matches. The relationship is
    // then assigned again and does not keep pointing at the deleted object.
    if (!current || current->isDeleted())
        return false;
    if (!current->isFault()) {
        if (int64_t n = 0; current->intValue(current->entity().recNumProp, &n))
            return n == recNum;
    } else if (const quint32 n = ctx->store().recNumMappings().recNumOf(current->objectId()); n != 0) {
        return n == quint32(recNum);
    }
    // The last resort reads the number through the object, which can load its row. It is reached
    // when the typed read or the number map has no answer.
    return current->value(u"recNum").toLongLong() == recNum;
}

// A relationship whose object already has the record number is left alone without a lookup, so that
// rewriting an unchanged line costs no fetch per list reference.
void assignRel(store::Object& mo, int prop, QStringView key, const QString& entity, int32_t recNum) {
    // Record number 0 means no target and skips the comparison, since there is no number to match;
    // AssignRelAt then handles it as it does any changed reference.
    if (recNum != 0 && currentRelIs(mo, prop, recNum))
        return;
    AssignRelAt(mo, prop, key, entity, recNum);
}

// ---- Forms of the transaction tables ----

// assignString through the object's typed reads and setters; false where assignString has to.
bool writeText(store::Object& mo, int prop, const QString& s, QStringView key) {
    // The property index must be valid, since it indexes the entity's properties directly. A
    // non-empty text is left to the typed setter, whose result is handed on; the rest of the
    // method deals only with the empty text, under the same rule as assignString.
    if (!s.isEmpty())
        return typed::WriteString(mo, prop, s, key);
    if (!mo.entity().properties[size_t(prop)].isAttribute())
        return false;
    QByteArrayView bytes;
    bool none = false;
    // The stored text is judged by its bytes, without building a QString. Only a stored text that
    // has characters is overwritten: "abc" becomes empty, while none and "" are left as they are
    // and the object stays clean.
    if (mo.textBytes(prop, &bytes, &none)) {
        if (!none && !bytes.isEmpty())
            AssignIfChangedAt(mo, prop, StringValue(s), key);
        return true;
    }
    // Where the text is not available as bytes, the general value gives the same decision. Either
    // way the method returns true, because leaving the value alone is a finished write as well.
    if (const QVariant current = mo.value(prop);
        !collectionext::isNil(current) && !current.toString().isEmpty())
        AssignIfChangedAt(mo, prop, StringValue(s), key);
    return true;
}

// Texts: read, a missing or null text is the empty text; written, the empty text never replaces a
// missing one.
template <class R, class A>
FieldRow<R> text(QString key, A member) {
    // One accessor serves both directions: it yields the member of a const record for writing and
    // of a mutable record for reading. The typed pair are shortcuts for the two general functions,
    // and a false from them sends the field back to the general ones.
    auto get = Access(member);
    // A text read from the object is never null, as readString makes it.
    return f::Custom<R>(
               std::move(key),
               [get](const R& r, store::Object& mo, const QString& k) { assignString(mo, k, get(r)); },
               [get](const ValueSource& s, R& r, const QString& k) { get(r) = readString(s, k); })
        .typed([get](const R& r, store::Object& mo, int prop,
                     const QString& k) { return writeText(mo, prop, get(r), k); },
               [get](const auto& mo, int prop, R& r) { return typed::ReadString(mo, prop, &get(r)); });
}

// Relationships to list entries and lines, left alone when they already name the record number.
template <class R, class A>
FieldRow<R> rel(QString key, A member, std::function<QString(const store::Object&)> entityOf) {
    // The record keeps a number and the store a relationship, so reading turns the target into its
    // record number and writing looks the target up by number in the entity that entityOf names.
    // The entity is asked for per object, since one table can serve two entities. There is no
    // typed read here; relRecNum of the source does that work.
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    return f::Custom<R>(
               std::move(key),
               [get, entityOf](const R& r, store::Object& mo, const QString& k) {
                   assignRel(mo, mo.entity().propertyIndex(k), k, entityOf(mo), int32_t(get(r)));
               },
               [get](const ValueSource& s, R& r, const QString& k) { get(r) = M(s.relRecNum(k)); })
        .typed(
            [get, entityOf](const R& r, store::Object& mo, int prop, const QString& k) {
                // In a model where this property is not a to-one, false hands the field to the
                // general write above.
                if (!mo.entity().properties[size_t(prop)].isToOne())
                    return false;
                // None stays none without a lookup.
                if (store::ObjectId id; get(r) == 0 && mo.toOneId(prop, &id) && id.isNull())
                    return true;
                assignRel(mo, prop, k, entityOf(mo), int32_t(get(r)));
                return true;
            },
            nullptr)
        .committed([get](const CommittedRow& c, int prop, R& r) {
            // The committed row gives only the target's id, and committedRecNum finds the number,
            // also for a target deleted in the same save. False, when the row cannot give the id,
            // leaves the field to the CommittedSource.
            store::ObjectId id;
            if (!c.toOneId(prop, &id))
                return false;
            get(r) = M(committedRecNum(c.object(), id));
            return true;
        });
}

template <class R, class A>
FieldRow<R> rel(QString key, A member, const QString& entity) {
    return rel<R>(std::move(key), member, [entity](const store::Object&) { return entity; });
}

// The same relationship in the live or the memorized entities.
std::function<QString(const store::Object&)> liveOrMemorized(const QString& live, const QString& memorized,
                                                             const QString& memorizedOwner) {
    // The names are captured by value, because the function is kept in a static table long after
    // the arguments are gone. For firstTargMO, an object of cMemTxnMastersTableID looks in
    // cMemTxnTargsTableID and any other owner looks in cTargsTableID.
    return [live, memorized, memorizedOwner](const store::Object& mo) {
        return mo.entityName() == memorizedOwner ? memorized : live;
    };
}

// Two-bit states: only the low two bits are read.
template <class R, class A>
FieldRow<R> twoBits(QString key, A member) {
    // Starts from the plain integer form and replaces only its reads, so the writes stay those of
    // f::Int.
    FieldRow<R> row = f::Int<R>(std::move(key), member);
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    // The mask drops the higher bits: a stored 6 (binary 110) reads as 2, a stored 4 as 0. The
    // typed read below and directTwoBits apply the same mask; all three have to change together,
    // or the same row would read differently by the path taken.
    row.read = [get](const ValueSource& s, R& r, const QString& k) { get(r) = M(ReadInt(s, k) & 3); };
    // typed() sets the write and the read together, so the write that f::Int made is handed back
    // in unchanged.
    row.typed(row.typedWrite, [get](const auto& mo, int prop, R& r) {
        int64_t n = 0;
        if (!typed::ReadInt(mo, prop, &n))
            return false;
        get(r) = M(n & 3);
        return true;
    });
    return row;
}

// The user of the last edit: the related user object itself, live transactions only.
template <class R>
FieldRow<R> lastEditor() {
    // Each kind of source reaches the user in its own way: a live object through its relationship,
    // the two committed sources through the id they hold. A source of any other kind leaves the
    // member as it was; for typed rows, TargetRowReader::read fills it after the fields.
    return f::Custom<R>(
               QStringLiteral("lastEditByMO"),
               [](const R& r, store::Object& mo, const QString&) { assignUser(mo, r.lastEditByMO); },
               [](const ValueSource& s, R& r, const QString& k) {
                   if (store::Object* mo = s.object())
                       r.lastEditByMO = userRefFor(mo->toOne(k));
                   else if (auto* committed = dynamic_cast<const DictSource*>(&s))
                       r.lastEditByMO = committed->user();
                   else if (auto* own = dynamic_cast<const CommittedSource*>(&s))
                       r.lastEditByMO = own->user();
               })
        .committed([](const CommittedRow& c, int prop, R& r) {
            // When the row cannot give the id, false leaves the field to the general read, which
            // takes the user from the CommittedSource.
            store::ObjectId id;
            if (!c.toOneId(prop, &id))
                return false;
            r.lastEditByMO = committedUser(c.object(), id);
            return true;
        })
        .notMemorized();
}

// ---- Headers ----

const FieldTable<Master>& masterFields() {
    using R = Master;
    // The table is built on the first call and shared from then on; C++ makes the initialization
    // of a local static safe against a second thread entering at the same time. Live and memorized
    // headers use this one table, and the rows marked notMemorized() are what sets them apart.
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        t.add({
            f::Int<R>(QStringLiteral("recNum"), &R::recNum),
            f::Int<R>(QStringLiteral("transNum"), &R::transNum),
            f::Int<R>(QStringLiteral("timeStamp"), &R::timeStamp),
            f::Int<R>(QStringLiteral("modTime"), &R::modTime),
            f::Day<R>(QStringLiteral("date"), &R::date),
            f::Day<R>(QStringLiteral("shipDate"), &R::shipDate),
            f::Day<R>(QStringLiteral("payPeriodBegin"), &R::payPeriodBegin),
            f::Day<R>(QStringLiteral("payPeriodEnd"), &R::payPeriodEnd),
            text<R>(QStringLiteral("refDoc"), &R::refDoc),
            text<R>(QStringLiteral("sourceDoc"), &R::sourceDoc),
            text<R>(QStringLiteral("fob"), &R::fob),
            text<R>(QStringLiteral("invTitle"), &R::invTitle),
            text<R>(QStringLiteral("oneTimeMsg"), &R::oneTimeMsg),
            text<R>(QStringLiteral("other1"), &R::other1),
        });
        for (int i = 0; i < 5; ++i) {
            t.add(text<R>(NumberedKey("addr", i), Element(&R::addr, size_t(i))));
            t.add(text<R>(NumberedKey("shipTo", i), Element(&R::shipTo, size_t(i))));
        }
        // A header has fifteen custom fields, while a line and both audit records store five. The
        // loop bounds must stay within the record's arrays.
        for (int i = 0; i < 15; ++i)
            t.add(text<R>(NumberedKey("custFieldData", i), Element(&R::custFieldData, size_t(i))));
        t.add({
            rel<R>(QStringLiteral("termsMO"), &R::terms, cPaymentTermsTableID),
            rel<R>(QStringLiteral("repMO"), &R::rep, cNamesTableID),
            rel<R>(QStringLiteral("dunningMemoMO"), &R::dunningMemo, cMemosTableID),
            rel<R>(QStringLiteral("viaMO"), &R::via, cShipTypesTableID),
            rel<R>(QStringLiteral("firstTargMO"), &R::firstTarg,
                   liveOrMemorized(cTargsTableID, cMemTxnTargsTableID, cMemTxnMastersTableID)),
            rel<R>(QStringLiteral("templateMO"), &R::template_, cFormTemplateTableID),
            f::IntAlways<R>(QStringLiteral("progInvEstModTime"), &R::progInvEstModTime),
            f::Int<R>(QStringLiteral("numItemTargets"), &R::numItemTargets),
            f::AmountText<R>(QStringLiteral("sickAccrued"), &R::sickAccrued),
            f::AmountText<R>(QStringLiteral("vacAccrued"), &R::vacAccrued),
            f::Bool<R>(QStringLiteral("condensed"), &R::condensed),
            f::Bool<R>(QStringLiteral("isOldTaxTrans"), &R::isOldTaxTrans),
            f::Bool<R>(QStringLiteral("isRefund"), &R::isRefund),
            f::Bool<R>(QStringLiteral("nameIsTaxable"), &R::nameIsTaxable),
            f::Bool<R>(QStringLiteral("noIncDoc"), &R::noIncDoc),
            f::Bool<R>(QStringLiteral("toPrint"), &R::toPrint),
            f::Bool<R>(QStringLiteral("toEmail"), &R::toEmail),
            f::Bool<R>(QStringLiteral("isActive"), &R::isActive),
            text<R>(QStringLiteral("fiTID"), &R::fiTID),
        });
        // The online-banking matches and the customer's contact data are not memorized.
        const std::vector<FieldRow<R>> live = {
            text<R>(QStringLiteral("fiTID2"), &R::fiTID2),
            text<R>(QStringLiteral("fiBID"), &R::fiBID),
            text<R>(QStringLiteral("fiBID2"), &R::fiBID2),
            text<R>(QStringLiteral("fiAccountNumber"), &R::fiAccountNumber),
            text<R>(QStringLiteral("fiAccountNumber2"), &R::fiAccountNumber2),
            text<R>(QStringLiteral("fiAccountType"), &R::fiAccountType),
            text<R>(QStringLiteral("fiAccountType2"), &R::fiAccountType2),
            f::Bool<R>(QStringLiteral("doNotMatch"), &R::doNotMatch),
            f::Bool<R>(QStringLiteral("doNotMatch2"), &R::doNotMatch2),
            text<R>(QStringLiteral("custPhone"), &R::custPhone),
            text<R>(QStringLiteral("custFax"), &R::custFax),
            text<R>(QStringLiteral("custAltPhone"), &R::custAltPhone),
            text<R>(QStringLiteral("custContact"), &R::custContact),
            text<R>(QStringLiteral("custAltContact"), &R::custAltContact),
            text<R>(QStringLiteral("custEmail"), &R::custEmail),
            text<R>(QStringLiteral("custCcEmail"), &R::custCcEmail),
        };
        // The list is const and notMemorized() changes the row it is called on, so each row is
        // copied before it is marked and added.
        for (FieldRow<R> row : live)
            t.add(row.notMemorized());
        t.add(lastEditor<R>());
        return t;
    }();
    return t;
}

// ---- Lines ----

const FieldTable<Target>& targetFields() {
    using R = Target;
    // The table lives for the whole run, so its key strings stay where they are.
    // TargetRowReader::columnOf recognises keys by the address of their characters and depends on
    // that.
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // A field added to this table also needs an entry in directFields(). Without one, the
        // TargetRowReader constructor finds no direct read for the key, leaves m_direct empty, and
        // every row goes through the field table. The results stay right, but the short path is
        // lost for all fields, not just the new one.
        t.add({
            f::Int<R>(QStringLiteral("recNum"), &R::recNum),
            rel<R>(QStringLiteral("masterMO"), &R::master,
                   liveOrMemorized(cMastersTableID, cMemTxnMastersTableID, cMemTxnTargsTableID)),
            rel<R>(QStringLiteral("accntMO"), &R::accnt, cAccountsTableID),
            rel<R>(QStringLiteral("siblingAccntMO"), &R::siblingAccnt, cAccountsTableID),
            rel<R>(QStringLiteral("nameMO"), &R::name, cNamesTableID),
            rel<R>(QStringLiteral("siblingNameMO"), &R::siblingName, cNamesTableID),
            rel<R>(QStringLiteral("itemMO"), &R::item, cItemsTableID),
            rel<R>(QStringLiteral("payMethMO"), &R::payMeth, cPayMethodsTableID),
            f::Int<R>(QStringLiteral("clas"), &R::clas),
            f::Int<R>(QStringLiteral("payItem"), &R::payItem),
            f::Int<R>(QStringLiteral("vatCode"), &R::vatCode),
            f::Int<R>(QStringLiteral("thisTarg"), &R::thisTarg),
            f::Int<R>(QStringLiteral("nextTarg"), &R::nextTarg),
            f::Int<R>(QStringLiteral("documentNum"), &R::documentNum),
            f::Int<R>(QStringLiteral("view"), &R::view),
            twoBits<R>(QStringLiteral("cleared"), &R::cleared),
            twoBits<R>(QStringLiteral("isReimb"), &R::isReimb),
            f::Day<R>(QStringLiteral("date"), &R::date),
            f::Day<R>(QStringLiteral("dueDate"), &R::dueDate),
            f::Day<R>(QStringLiteral("latestLinkDate"), &R::latestLinkDate),
            f::Day<R>(QStringLiteral("serviceDate"), &R::serviceDate),
            f::Day<R>(QStringLiteral("billedDate"), &R::billedDate),
            f::Day<R>(QStringLiteral("thruDate"), &R::thruDate),
            f::Decimal<R>(QStringLiteral("amount"), &R::amount, kBalDollar),
            f::Decimal<R>(QStringLiteral("openBalance"), &R::openBalance, kBalDollar),
            f::Decimal<R>(QStringLiteral("cogsAmount"), &R::cogsAmount, kBalDollar),
            f::Decimal<R>(QStringLiteral("quantity"), &R::quantity, kBalQty),
            f::Decimal<R>(QStringLiteral("openQty"), &R::openQty, kBalQty),
            f::AmountText<R>(QStringLiteral("unitPrice"), &R::unitPrice),
            f::AmountText<R>(QStringLiteral("vatAmount"), &R::vatAmount),
            f::AmountText<R>(QStringLiteral("markup"), &R::markup),
            f::AmountText<R>(QStringLiteral("nomTotal"), &R::nomTotal),
            f::AmountText<R>(QStringLiteral("yearToDate"), &R::yearToDate),
            f::AmountText<R>(QStringLiteral("wageBase"), &R::wageBase),
            text<R>(QStringLiteral("document"), &R::document),
            text<R>(QStringLiteral("memo"), &R::memo),
            text<R>(QStringLiteral("uom"), &R::uom),
            text<R>(QStringLiteral("other2"), &R::other2),
            text<R>(QStringLiteral("other3"), &R::other3),
        });
        // The direct reads name these five one by one, as custFieldData0 to custFieldData4, so a
        // change of this bound has to be made there too.
        for (int i = 0; i < 5; ++i)
            t.add(text<R>(NumberedKey("custFieldData", i), Element(&R::custFieldData, size_t(i))));
        struct Flag {
            const char* key;
            bool TargetFields::*field;
        };
        // Key and member are paired by hand here and once more in directFields(). The two lists
        // must pair them alike, or a flag would land in a different member depending on which path
        // read the line.
        static const Flag flags[] = {
            {"paid", &TargetFields::paid},
            {"isSource", &TargetFields::isSource},
            {"isSplit", &TargetFields::isSplit},
            {"isTransTax", &TargetFields::isTransTax},
            {"isDiscount", &TargetFields::isDiscount},
            {"isDeposited", &TargetFields::isDeposited},
            {"toPrint", &TargetFields::toPrint},
            {"toEmail", &TargetFields::toEmail},
            {"noPost", &TargetFields::noPost},
            {"isTaxable", &TargetFields::isTaxable},
            {"isPurchase", &TargetFields::isPurchase},
            {"transIsArOrAp", &TargetFields::transIsArOrAp},
            {"isVat", &TargetFields::isVat},
            {"isSale", &TargetFields::isSale},
            {"isPurchOrd", &TargetFields::isPurchOrd},
            {"isReceipt", &TargetFields::isReceipt},
            {"isValAdj", &TargetFields::isValAdj},
            {"received", &TargetFields::received},
            {"isItemRcpt", &TargetFields::isItemRcpt},
            {"isFinChrg", &TargetFields::isFinChrg},
            {"hasPayItem", &TargetFields::hasPayItem},
            {"isBeginBal", &TargetFields::isBeginBal},
            {"isVatPurchase", &TargetFields::isVatPurchase},
            {"isEstimate", &TargetFields::isEstimate},
            {"manualVat", &TargetFields::manualVat},
            {"isAppliedDiscount", &TargetFields::isAppliedDiscount},
            {"dontPrintTarg", &TargetFields::dontPrintTarg},
            {"manuallyClosed", &TargetFields::manuallyClosed},
            {"minorPayItem", &TargetFields::minorPayItem},
            {"unrecordedLiab", &TargetFields::unrecordedLiab},
            {"majorPayItem", &TargetFields::majorPayItem},
            {"liabCarryover", &TargetFields::liabCarryover},
            {"overridden", &TargetFields::overridden},
            {"usesBilledDate", &TargetFields::usesBilledDate},
            {"isActive", &TargetFields::isActive},
            {"isLCB", &TargetFields::isLCB},
            {"isCCFee", &TargetFields::isCCFee},
        };
        for (const Flag& flag : flags)
            t.add(f::Bool<R>(QLatin1String(flag.key), flag.field));
        // Estimates and reconciliation are not memorized.
        t.add(f::Bool<R>(QStringLiteral("itemFromEst"), &R::itemFromEst).notMemorized());
        t.add(f::Date<R>(QStringLiteral("reconcileDate"), &R::reconcileDate).notMemorized());
        t.add(lastEditor<R>());
        return t;
    }();
    return t;
}

// ---- Links ----

const FieldTable<Link>& linkFields() {
    using R = Link;
    // Links refer to lines in cTargsTableID only; there is no memorized variant, so the entity of
    // both ends is fixed and no memorized flag is passed when the table is used.
    static const FieldTable<R> t{
        f::BoolAlways<R>(QStringLiteral("billCredPrinted"), &R::billCredPrinted),
        f::Date<R>(QStringLiteral("date"), &R::date),
        f::BoolAlways<R>(QStringLiteral("direct"), &R::direct),
        f::IntAlways<R, int32_t>(QStringLiteral("mOne"), &R::mOne),
        f::IntAlways<R, int32_t>(QStringLiteral("mTwo"), &R::mTwo),
        f::IntAlways<R>(QStringLiteral("recNum"), &R::recNum),
        f::BoolAlways<R>(QStringLiteral("secondary"), &R::secondary),
        f::IntAlways<R, int32_t>(QStringLiteral("sibling"), &R::sibling),
        rel<R>(QStringLiteral("tOneMO"), &R::tOne, cTargsTableID),
        f::BoolAlways<R>(QStringLiteral("tOneIsSource"), &R::tOneIsSource),
        rel<R>(QStringLiteral("tTwoMO"), &R::tTwo, cTargsTableID),
        f::IntAlways<R>(QStringLiteral("type"), &R::type),
        // After the type: quantity links carry quantities, every other type money.
        f::Custom<R>(
            QStringLiteral("amount"),
            [](const R& r, store::Object& mo, const QString& k) {
                // Writing needs no look at the type, since the decimal is made from the amount
                // alone; only reading has to decide which kind of amount to build.
                AssignIfChanged(mo, DecimalValue(r.amount), k);
            },
            [](const ValueSource& s, R& r, const QString& k) {
                // r.type was filled by the row above during the same read. Read earlier, the
                // choice would rest on what the record held before. Type 15 or 18 gives kBalQty;
                // type 1, for example, gives kBalDollar.
                const BalKind kind = (r.type == 15 || r.type == 18) ? kBalQty : kBalDollar;
                r.amount = RecordAmounts::make(ReadDecimal(s, k, kind));
            }),
    };
    return t;
}

// ---- Audit trail: every reference is a number ----

const FieldTable<AuditMaster>& auditMasterFields() {
    using R = AuditMaster;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // The same index fills three groups of keys. For the custom fields it covers only elements
        // 0 to 4, so a read leaves elements 5 to 14 of the record as they were.
        for (int i = 0; i < 5; ++i) {
            t.add(f::Int<R>(NumberedKey("addr", i), Element(&R::addr, size_t(i))));
            t.add(f::Int<R>(NumberedKey("shipTo", i), Element(&R::shipTo, size_t(i))));
            // The record has fifteen, the store the first five.
            t.add(f::Int<R>(NumberedKey("custFieldData", i), Element(&R::custFieldData, size_t(i))));
        }
        t.add({
            f::Day<R>(QStringLiteral("date"), &R::date),
            f::Int<R>(QStringLiteral("deleteTime"), &R::deleteTime),
            f::Int<R>(QStringLiteral("dunningMemo"), &R::dunningMemo),
            f::Int<R>(QStringLiteral("firstTarg"), &R::firstTarg),
            f::Int<R>(QStringLiteral("fob"), &R::fob),
            f::Int<R>(QStringLiteral("invTitle"), &R::invTitle),
            f::Int<R>(QStringLiteral("key"), &R::key),
            f::Int<R>(QStringLiteral("modTime"), &R::modTime),
            f::Int<R>(QStringLiteral("numTargets"), &R::numTargets),
            f::Int<R>(QStringLiteral("recNum"), &R::recNum),
            f::Int<R>(QStringLiteral("refDoc"), &R::refDoc),
            f::Int<R>(QStringLiteral("rep"), &R::rep),
            f::Day<R>(QStringLiteral("shipDate"), &R::shipDate),
            f::Int<R>(QStringLiteral("sourceDoc"), &R::sourceDoc),
            f::Int<R>(QStringLiteral("terms"), &R::terms),
            f::Int<R>(QStringLiteral("transNum"), &R::transNum),
            f::Int<R>(QStringLiteral("via"), &R::via),
            f::Int<R>(QStringLiteral("userName"), &R::userName),
            f::Int<R>(QStringLiteral("deletedBy"), &R::deletedBy),
        });
        return t;
    }();
    return t;
}

const FieldTable<AuditTarget>& auditTargetFields() {
    using R = AuditTarget;
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // The member master is a pair of values stored under two attributes, master_key and
        // master_record. A plain member pointer cannot reach inside it, so lambdas do; they return
        // a reference, which lets the same accessor read into the record and write out of it.
        t.add({
            f::Int<R>(QStringLiteral("recNum"), &R::recNum),
            f::Int<R>(
                QStringLiteral("master_key"), [](auto& r) -> auto& { return r.master.key; }),
            f::Int<R>(
                QStringLiteral("master_record"), [](auto& r) -> auto& { return r.master.value; }),
            f::Int<R>(QStringLiteral("accnt"), &R::accnt),
            f::Int<R>(QStringLiteral("clas"), &R::clas),
            f::Int<R>(QStringLiteral("name"), &R::name),
            f::Int<R>(QStringLiteral("item"), &R::item),
            f::Int<R>(QStringLiteral("payMeth"), &R::payMeth),
            f::Int<R>(QStringLiteral("siblingAccnt"), &R::siblingAccnt),
            f::Int<R>(QStringLiteral("siblingName"), &R::siblingName),
            f::Int<R>(QStringLiteral("vatCode"), &R::vatCode),
            f::Int<R>(QStringLiteral("document"), &R::document),
            f::Int<R>(QStringLiteral("memo"), &R::memo),
        });
        for (int i = 0; i < 5; ++i)
            t.add(f::Int<R>(NumberedKey("custFieldData", i), Element(&R::custFieldData, size_t(i))));
        // The forms differ from those of a live line: openBalance, openQty and cogsAmount are
        // decimals there and amount texts here, while amount and quantity are decimals in both. A
        // row copied from targetFields() would therefore not fit these attributes.
        t.add({
            f::Int<R>(QStringLiteral("view"), &R::view),
            // The flag words are always offered.
            f::IntAlways<R, int32_t>(QStringLiteral("bits"), &R::bits),
            f::IntAlways<R>(QStringLiteral("bits2"), &R::bits2),
            f::Decimal<R>(QStringLiteral("amount"), &R::amount, kBalDollar),
            f::Decimal<R>(QStringLiteral("quantity"), &R::quantity, kBalQty),
            f::AmountText<R>(QStringLiteral("unitPrice"), &R::unitPrice),
            f::AmountText<R>(QStringLiteral("openBalance"), &R::openBalance),
            f::AmountText<R>(QStringLiteral("openQty"), &R::openQty),
            f::AmountText<R>(QStringLiteral("vatAmount"), &R::vatAmount),
            f::AmountText<R>(QStringLiteral("cogsAmount"), &R::cogsAmount),
            f::Day<R>(QStringLiteral("dueDate"), &R::dueDate),
            f::Day<R>(QStringLiteral("billedDate"), &R::billedDate),
            // The editor's user is kept by the audit trail when it records the line.
            f::Int<R>(QStringLiteral("userName"), &R::userName).readOnly(),
        });
        return t;
    }();
    return t;
}

// ---- Online banking ----

// A to-one kept in the record as the target's object id (entities without record numbers). A target
// that no longer exists is written as none.
template <class R>
FieldRow<R> objectRef(QString key, store::ObjectId R::*member) {
    // No record number is involved: the id itself is the reference, and it has to be turned back
    // into an object on writing.
    return f::Custom<R>(
        std::move(key),
        [member](const R& r, store::Object& mo, const QString& k) {
            const store::ObjectId& id = r.*member;
            store::ObjectPtr target;
            if (!id.isNull() && mo.context()) {
                // The object is looked up again at the time of writing, because the record may
                // have kept the id since before the target was deleted. A null id or an object
                // without a context skips the lookup and writes none.
                target = mo.context()->existingObject(id);
                if (target && target->isDeleted())
                    target = nullptr;
            }
            AssignIfChanged(mo, target ? QVariant::fromValue(target) : QVariant(), k);
        },
        [member](const ValueSource& s, R& r, const QString& k) {
            // The id starts out null and is assigned whatever happens, so an empty relationship
            // clears a reference left in a reused record. A live object is asked for its
            // relationship; a source of values may hold either the id or the object itself.
            store::ObjectId id;
            if (store::Object* o = s.object()) {
                if (store::ObjectPtr t = o->toOne(k))
                    id = t->objectId();
            } else if (const QVariant v = s.value(k); v.typeId() == qMetaTypeId<store::ObjectId>()) {
                id = v.value<store::ObjectId>();
            } else if (v.canConvert<store::ObjectPtr>()) {
                if (const store::ObjectPtr t = v.value<store::ObjectPtr>())
                    id = t->objectId();
            }
            r.*member = id;
        });
}

const FieldTable<OLBTransaction>& olbTransactionFields() {
    using R = OLBTransaction;
    // datePosted goes through dateForAttribute and dateFromAttribute, because the attribute may be
    // text or a date depending on the model. The ledger date of a statement uses the plain date
    // form.
    static const FieldTable<R> t{
        f::Bool<R>(QStringLiteral("accepted"), &R::accepted),
        f::AmountText<R>(QStringLiteral("amount"), &R::amount),
        f::Int<R>(QStringLiteral("badMatchRecNum"), &R::badMatchRecNum),
        f::AmountText<R>(QStringLiteral("balance"), &R::balance),
        text<R>(QStringLiteral("checkNum"), &R::checkNum),
        f::Custom<R>(
            QStringLiteral("datePosted"),
            [](const R& r, store::Object& mo, const QString& k) {
                AssignIfChanged(mo, dateForAttribute(mo, k, r.datePosted), k);
            },
            [](const ValueSource& s, R& r, const QString& k) { r.datePosted = dateFromAttribute(s, k); }),
        text<R>(QStringLiteral("fiAccountNumber"), &R::fiAccountNumber),
        text<R>(QStringLiteral("fiAccountType"), &R::fiAccountType),
        text<R>(QStringLiteral("fiBID"), &R::fiBID),
        text<R>(QStringLiteral("fiTID"), &R::fiTID),
        f::Int<R>(QStringLiteral("matchStatus"), &R::matchStatus),
        text<R>(QStringLiteral("memo"), &R::memo),
        text<R>(QStringLiteral("originalPayee"), &R::originalPayee),
        text<R>(QStringLiteral("payee"), &R::payee),
        text<R>(QStringLiteral("transNum"), &R::transNum),
        text<R>(QStringLiteral("type"), &R::type),
        objectRef<R>(QStringLiteral("payeeAlias"), &R::payeeAlias),
        objectRef<R>(QStringLiteral("account"), &R::account),
    };
    return t;
}

const FieldTable<OLBStatement>& olbStatementFields() {
    using R = OLBStatement;
    static const FieldTable<R> t{
        text<R>(QStringLiteral("accountType"), &R::accountType),
        text<R>(QStringLiteral("fiAccountNumber"), &R::fiAccountNumber),
        text<R>(QStringLiteral("fiBID"), &R::fiBID),
        text<R>(QStringLiteral("fiFID"), &R::fiFID),
        text<R>(QStringLiteral("fiName"), &R::fiName),
        f::AmountText<R>(QStringLiteral("ledgerBalance"), &R::ledgerBalance),
        f::Date<R>(QStringLiteral("ledgerDate"), &R::ledgerDate),
    };
    return t;
}

} // namespace

// ---- Headers and lines, live and memorized ----

void Object2Entity(const Master& r, store::Object& mo) {
    // The entity name decides whether the rows marked notMemorized() take part, so attributes kept
    // only for live headers are neither written to a memorized header nor read from one.
    masterFields().write(r, mo, mo.entityName() == cMemTxnMastersTableID);
}

void Entity2Object(store::Object& mo, Master& r) {
    masterFields().read(ObjectSource(mo), r, mo.entityName() == cMemTxnMastersTableID);
}

void EntityDict2Object(const QVariantMap& values, Master& r, store::Context* ctx,
                       const CommittedValuesMap* map) {
    // The header's first line is the one relationship allowed to fall back on the map, as it can
    // be deleted together with the header. The source refers to the caller's values, and as a
    // temporary it lives until the read is done.
    masterFields().read(DictSource(values, ctx, map, {QStringLiteral("firstTargMO")}), r);
}

void Object2Entity(const Target& r, store::Object& mo) {
    targetFields().write(r, mo, mo.entityName() == cMemTxnTargsTableID);
}

void Entity2Object(store::Object& mo, Target& r) {
    targetFields().read(ObjectSource(mo), r, mo.entityName() == cMemTxnTargsTableID);
}

void EntityDict2Object(const QVariantMap& values, Target& r, store::Context* ctx,
                       const CommittedValuesMap* map) {
    // For a line the fallback is its header: when both go in one save, the header can no longer be
    // loaded and its number comes from the map.
    targetFields().read(DictSource(values, ctx, map, {QStringLiteral("masterMO")}), r);
}

void CommittedEntity2Object(store::Object& mo, Master& r) {
    // The object is passed for the fields that can be read straight from its committed row, the
    // source for those that cannot. No map is needed, because committedRecNum takes a deleted
    // target's number from the target itself.
    masterFields().readCommitted(mo, CommittedSource(mo), r);
}

void CommittedEntity2Object(store::Object& mo, Target& r) {
    targetFields().readCommitted(mo, CommittedSource(mo), r);
}

// ---- Links ----

void Object2Entity(const Link& r, store::Object& mo) {
    linkFields().write(r, mo);
}

void Entity2Object(store::Object& mo, Link& r) {
    linkFields().read(ObjectSource(mo), r);
}

void EntityDict2Object(const QVariantMap& values, Link& r, store::Context* ctx,
                       const CommittedValuesMap* map) {
    // Both lines may have gone in the same save: each is found through the map.
    linkFields().read(DictSource(values, ctx, map, {QStringLiteral("tOneMO"), QStringLiteral("tTwoMO")}), r);
}

// ---- Audit trail and online banking ----

TF_TABLE_CONVERTERS(AuditMaster, auditMasterFields)
TF_TABLE_CONVERTERS(AuditTarget, auditTargetFields)
TF_TABLE_CONVERTERS(OLBTransaction, olbTransactionFields)
TF_TABLE_CONVERTERS(OLBStatement, olbStatementFields)

void RecordEntity::RegisterTransactionConverters() {
    // Both entities of a header are registered with the same converters and keys; the converters
    // tell them apart by the object's entity name. The same holds for lines.
    RegisterKind<Master>(cMastersTableID, masterFields().keys());
    RegisterKind<Master>(cMemTxnMastersTableID, masterFields().keys());
    RegisterKind<Target>(cTargsTableID, targetFields().keys());
    RegisterKind<Target>(cMemTxnTargsTableID, targetFields().keys());
    // Links are class objects: written and read through their own converters, never dispatched.
    RegisterKeys(cLinksTableID, linkFields().keys());
    RegisterKind<AuditMaster>(cAuditMastersTableID, auditMasterFields().keys());
    RegisterKind<AuditTarget>(cAuditTargetsTableID, auditTargetFields().keys());
    RegisterKind<OLBTransaction>(cOlbTransactionsTableID, olbTransactionFields().keys());
    RegisterKind<OLBStatement>(cOlbStatementsTableID, olbStatementFields().keys());
}

// ---- Lines from typed rows ----

namespace {

// The row of one line, answering field keys by their column.
class RowSource : public ValueSource {
public:
    // Keeps references to the reader and to one row, so it is made anew for each row and must not
    // outlive it. Asking it for a field also changes the reader, which remembers key positions and
    // missing numbers.
    RowSource(const TargetRowReader& reader, const store::FetchedRow& row,
              const store::RecNumMappings* numbers)
        : m_reader(reader), m_row(row), m_numbers(numbers) {}
    QVariant value(QStringView key) const override {
        // A key without a column, because the model does not store it, reads as an invalid value,
        // the same as a missing attribute.
        const int c = m_reader.columnOf(key);
        return c < 0 ? QVariant() : m_row.value(c);
    }
    int32_t relRecNum(QStringView key) const override {
        const int c = m_reader.columnOf(key);
        if (c < 0)
            return 0;
        // A column that holds no reference already carries the number itself. That is the case for
        // masterMO, whose column is masterMO.recNum.
        if (m_reader.kindOf(c) != TargetRowReader::Kind::Ref)
            return int32_t(m_row.integer(c));
        const store::ObjectId id = m_row.objectId(c);
        // A temporary id belongs to an object that was never saved, so no stored row could supply
        // its number. It reads as 0 and is not noted as missing, which would only make
        // learnMissing fetch for nothing.
        if (id.isNull() || id.isTemporary())
            return 0;
        const quint32 number = m_reader.recNumOf(id, m_numbers);
        // The field reads as 0 for now and the id is noted. After learnMissing() has fetched the
        // numbers, the row has to be read again to get the real one.
        if (number == 0)
            m_reader.noteMissing(c, id);
        return int32_t(number);
    }
    QString entityName() const override { return cTargsTableID; }
    bool intValue(QStringView key, int64_t* out) const override {
        const int c = m_reader.columnOf(key);
        if (c < 0)
            return false;
        // False says that this column cannot answer as an integer, and the field then goes through
        // value(). Bool columns are accepted too, because flags are read through the same call.
        const TargetRowReader::Kind k = m_reader.kindOf(c);
        if (k != TargetRowReader::Kind::Int && k != TargetRowReader::Kind::Bool)
            return false;
        // None reads as 0, a set flag as 1.
        *out = m_row.integer(c);
        return true;
    }
    bool dateSeconds(QStringView key, double* out, bool* none) const override {
        const int c = m_reader.columnOf(key);
        if (c < 0 || m_reader.kindOf(c) != TargetRowReader::Kind::Date)
            return false;
        *none = m_row.isNull(c);
        if (!*none)
            *out = m_row.real(c);
        return true;
    }
    bool decimalValue(QStringView key, store::Decimal* out, bool* none) const override {
        const int c = m_reader.columnOf(key);
        if (c < 0 || m_reader.kindOf(c) != TargetRowReader::Kind::Decimal)
            return false;
        *none = m_row.isNull(c);
        if (!*none)
            *out = m_row.decimal(c);
        return true;
    }

private:
    const TargetRowReader& m_reader;
    const store::FetchedRow& m_row;
    const store::RecNumMappings* m_numbers;
};

// ---- Direct reads: each field's column into its member, converted as the field table's form reads it
// from a RowSource (the comparison test holds the two equal) ----

using Kind = TargetRowReader::Kind;
using Numbers = const store::RecNumMappings*;

// The member's plain type, used for the casts below, so that a direct read narrows a value to the
// width of the member it fills.
template <auto M>
using MemberType = std::remove_cvref_t<decltype(std::declval<Target&>().*M)>;

template <auto M>
void directInt(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    r.*M = MemberType<M>(row.integer(c));
}

// Must keep the mask of twoBits(): a column value of 5 reads as 1 on either path.
template <auto M>
void directTwoBits(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    r.*M = MemberType<M>(row.integer(c) & 3);
}

template <auto M>
void directBool(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    r.*M = row.integer(c) != 0;
}

// A row without a date gives NullDate(), and not the day that 0 seconds would stand for.
template <auto M>
void directDay(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    const std::optional<double> seconds = row.realIfAny(c);
    r.*M = seconds ? DayFromStoreSeconds(*seconds) : NullDate();
}

// K has to be the kind that the same key has in targetFields(): kBalQty passes 1 to the
// conversion, kBalDollar passes 0. A wrong K would build the other kind of amount from the same
// column.
template <auto M, BalKind K>
void directDecimal(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    // None is not-a-number, as the field table reads it.
    r.*M = NSDecimalNumber2Bal(FromStoreDecimal(row.decimal(c)), K == kBalQty ? 1 : 0);
}

template <auto M>
void directAmountText(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    // Amounts kept as text are parsed straight from the column's bytes. When the row cannot give
    // bytes, the value is turned into a text first, and none becomes a null text for the parser.
    if (QByteArrayView bytes; row.textBytes(c, &bytes)) {
        cdBytesToBalType(bytes, &(r.*M));
        return;
    }
    const QVariant v = row.value(c);
    cdStringToBalType(collectionext::isNil(v) ? QString() : v.toString(), &(r.*M));
}

QString directString(const store::FetchedRow& row, int c) {
    // A text column straight from its bytes (none and empty alike read as the empty text).
    if (QByteArrayView bytes; row.textBytes(c, &bytes))
        return bytes.isEmpty() ? EmptyText() : QString::fromUtf8(bytes);
    // Without bytes, only a value that really is a text is taken. None and values of another type
    // read as the empty text, and a number is not turned into its digits.
    const QVariant v = row.value(c);
    if (collectionext::isNil(v) || v.typeId() != QMetaType::QString)
        return EmptyText();
    QString text = v.toString();
    return text.isNull() ? EmptyText() : text;
}

template <auto M>
void directText(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    r.*M = directString(row, c);
}

template <size_t I>
void directCustomField(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    r.custFieldData[I] = directString(row, c);
}

// Follows RowSource::relRecNum step by step, down to noting a missing number. Without that note,
// learnMissing() would not know of the references that the direct path left at 0.
template <auto M>
void directRel(const TargetRowReader& reader, const store::FetchedRow& row, int c, Target& r,
               Numbers numbers) {
    if (reader.kindOf(c) != Kind::Ref) {
        r.*M = MemberType<M>(int32_t(row.integer(c)));
        return;
    }
    const store::ObjectId id = row.objectId(c);
    quint32 number = 0;
    if (!id.isNull() && !id.isTemporary()) {
        number = reader.recNumOf(id, numbers);
        if (number == 0)
            reader.noteMissing(c, id);
    }
    r.*M = MemberType<M>(int32_t(number));
}

// Unlike directDay, this keeps the full moment with its time of day, as the member is a QDateTime.
// None gives an invalid one.
void directReconcileDate(const TargetRowReader&, const store::FetchedRow& row, int c, Target& r, Numbers) {
    const std::optional<double> seconds = row.realIfAny(c);
    r.reconcileDate = seconds ? store::dates::fromStoreSeconds(*seconds) : QDateTime();
}

// The column kinds a direct read takes: those for which the RowSource's typed read answers (the others
// go through the column's value, as the direct read does).
enum class Needs : uint8_t { IntOrBool, Date, Decimal, Any };

// Pairs the function with the column kinds for which it gives the same result as the field table.
// The function is reached through a plain pointer, so a row costs one call per field and no search
// by key.
struct DirectField {
    TargetRowReader::DirectRead read;
    Needs needs;
};

// Every stored field of a line by its key; the user of the last edit is read after the fields.
const QHash<QString, DirectField>& directFields() {
    using R = Target;
    using TF = TargetFields;
    // Each entry has to mirror the form its key has in targetFields(): integers, two-bit states
    // and flags need IntOrBool, days and the reconcile date need Date, decimals need Decimal, and
    // texts and relationships take any column. The editor has no entry on purpose, since read()
    // fills it separately.
    static const QHash<QString, DirectField> fields = [] {
        QHash<QString, DirectField> f{
            {QStringLiteral("recNum"), {directInt<&R::recNum>, Needs::IntOrBool}},
            {QStringLiteral("masterMO"), {directRel<&TF::master>, Needs::Any}},
            {QStringLiteral("accntMO"), {directRel<&TF::accnt>, Needs::Any}},
            {QStringLiteral("siblingAccntMO"), {directRel<&TF::siblingAccnt>, Needs::Any}},
            {QStringLiteral("nameMO"), {directRel<&TF::name>, Needs::Any}},
            {QStringLiteral("siblingNameMO"), {directRel<&TF::siblingName>, Needs::Any}},
            {QStringLiteral("itemMO"), {directRel<&TF::item>, Needs::Any}},
            {QStringLiteral("payMethMO"), {directRel<&TF::payMeth>, Needs::Any}},
            {QStringLiteral("clas"), {directInt<&TF::clas>, Needs::IntOrBool}},
            {QStringLiteral("payItem"), {directInt<&TF::payItem>, Needs::IntOrBool}},
            {QStringLiteral("vatCode"), {directInt<&TF::vatCode>, Needs::IntOrBool}},
            {QStringLiteral("thisTarg"), {directInt<&TF::thisTarg>, Needs::IntOrBool}},
            {QStringLiteral("nextTarg"), {directInt<&TF::nextTarg>, Needs::IntOrBool}},
            {QStringLiteral("documentNum"), {directInt<&TF::documentNum>, Needs::IntOrBool}},
            {QStringLiteral("view"), {directInt<&TF::view>, Needs::IntOrBool}},
            {QStringLiteral("cleared"), {directTwoBits<&TF::cleared>, Needs::IntOrBool}},
            {QStringLiteral("isReimb"), {directTwoBits<&TF::isReimb>, Needs::IntOrBool}},
            {QStringLiteral("date"), {directDay<&TF::date>, Needs::Date}},
            {QStringLiteral("dueDate"), {directDay<&TF::dueDate>, Needs::Date}},
            {QStringLiteral("latestLinkDate"), {directDay<&TF::latestLinkDate>, Needs::Date}},
            {QStringLiteral("serviceDate"), {directDay<&TF::serviceDate>, Needs::Date}},
            {QStringLiteral("billedDate"), {directDay<&TF::billedDate>, Needs::Date}},
            {QStringLiteral("thruDate"), {directDay<&TF::thruDate>, Needs::Date}},
            {QStringLiteral("amount"), {directDecimal<&TF::amount, kBalDollar>, Needs::Decimal}},
            {QStringLiteral("openBalance"), {directDecimal<&TF::openBalance, kBalDollar>, Needs::Decimal}},
            {QStringLiteral("cogsAmount"), {directDecimal<&TF::cogsAmount, kBalDollar>, Needs::Decimal}},
            {QStringLiteral("quantity"), {directDecimal<&TF::quantity, kBalQty>, Needs::Decimal}},
            {QStringLiteral("openQty"), {directDecimal<&TF::openQty, kBalQty>, Needs::Decimal}},
            {QStringLiteral("unitPrice"), {directAmountText<&TF::unitPrice>, Needs::Any}},
            {QStringLiteral("vatAmount"), {directAmountText<&TF::vatAmount>, Needs::Any}},
            {QStringLiteral("markup"), {directAmountText<&TF::markup>, Needs::Any}},
            {QStringLiteral("nomTotal"), {directAmountText<&TF::nomTotal>, Needs::Any}},
            {QStringLiteral("yearToDate"), {directAmountText<&TF::yearToDate>, Needs::Any}},
            {QStringLiteral("wageBase"), {directAmountText<&TF::wageBase>, Needs::Any}},
            {QStringLiteral("document"), {directText<&TF::document>, Needs::Any}},
            {QStringLiteral("memo"), {directText<&TF::memo>, Needs::Any}},
            {QStringLiteral("uom"), {directText<&TF::uom>, Needs::Any}},
            {QStringLiteral("other2"), {directText<&TF::other2>, Needs::Any}},
            {QStringLiteral("other3"), {directText<&TF::other3>, Needs::Any}},
            {QStringLiteral("custFieldData0"), {directCustomField<0>, Needs::Any}},
            {QStringLiteral("custFieldData1"), {directCustomField<1>, Needs::Any}},
            {QStringLiteral("custFieldData2"), {directCustomField<2>, Needs::Any}},
            {QStringLiteral("custFieldData3"), {directCustomField<3>, Needs::Any}},
            {QStringLiteral("custFieldData4"), {directCustomField<4>, Needs::Any}},
            {QStringLiteral("paid"), {directBool<&TF::paid>, Needs::IntOrBool}},
            {QStringLiteral("isSource"), {directBool<&TF::isSource>, Needs::IntOrBool}},
            {QStringLiteral("isSplit"), {directBool<&TF::isSplit>, Needs::IntOrBool}},
            {QStringLiteral("isTransTax"), {directBool<&TF::isTransTax>, Needs::IntOrBool}},
            {QStringLiteral("isDiscount"), {directBool<&TF::isDiscount>, Needs::IntOrBool}},
            {QStringLiteral("isDeposited"), {directBool<&TF::isDeposited>, Needs::IntOrBool}},
            {QStringLiteral("toPrint"), {directBool<&TF::toPrint>, Needs::IntOrBool}},
            {QStringLiteral("toEmail"), {directBool<&TF::toEmail>, Needs::IntOrBool}},
            {QStringLiteral("noPost"), {directBool<&TF::noPost>, Needs::IntOrBool}},
            {QStringLiteral("isTaxable"), {directBool<&TF::isTaxable>, Needs::IntOrBool}},
            {QStringLiteral("isPurchase"), {directBool<&TF::isPurchase>, Needs::IntOrBool}},
            {QStringLiteral("transIsArOrAp"), {directBool<&TF::transIsArOrAp>, Needs::IntOrBool}},
            {QStringLiteral("isVat"), {directBool<&TF::isVat>, Needs::IntOrBool}},
            {QStringLiteral("isSale"), {directBool<&TF::isSale>, Needs::IntOrBool}},
            {QStringLiteral("isPurchOrd"), {directBool<&TF::isPurchOrd>, Needs::IntOrBool}},
            {QStringLiteral("isReceipt"), {directBool<&TF::isReceipt>, Needs::IntOrBool}},
            {QStringLiteral("isValAdj"), {directBool<&TF::isValAdj>, Needs::IntOrBool}},
            {QStringLiteral("received"), {directBool<&TF::received>, Needs::IntOrBool}},
            {QStringLiteral("isItemRcpt"), {directBool<&TF::isItemRcpt>, Needs::IntOrBool}},
            {QStringLiteral("isFinChrg"), {directBool<&TF::isFinChrg>, Needs::IntOrBool}},
            {QStringLiteral("hasPayItem"), {directBool<&TF::hasPayItem>, Needs::IntOrBool}},
            {QStringLiteral("isBeginBal"), {directBool<&TF::isBeginBal>, Needs::IntOrBool}},
            {QStringLiteral("isVatPurchase"), {directBool<&TF::isVatPurchase>, Needs::IntOrBool}},
            {QStringLiteral("isEstimate"), {directBool<&TF::isEstimate>, Needs::IntOrBool}},
            {QStringLiteral("manualVat"), {directBool<&TF::manualVat>, Needs::IntOrBool}},
            {QStringLiteral("isAppliedDiscount"), {directBool<&TF::isAppliedDiscount>, Needs::IntOrBool}},
            {QStringLiteral("dontPrintTarg"), {directBool<&TF::dontPrintTarg>, Needs::IntOrBool}},
            {QStringLiteral("manuallyClosed"), {directBool<&TF::manuallyClosed>, Needs::IntOrBool}},
            {QStringLiteral("minorPayItem"), {directBool<&TF::minorPayItem>, Needs::IntOrBool}},
            {QStringLiteral("unrecordedLiab"), {directBool<&TF::unrecordedLiab>, Needs::IntOrBool}},
            {QStringLiteral("majorPayItem"), {directBool<&TF::majorPayItem>, Needs::IntOrBool}},
            {QStringLiteral("liabCarryover"), {directBool<&TF::liabCarryover>, Needs::IntOrBool}},
            {QStringLiteral("overridden"), {directBool<&TF::overridden>, Needs::IntOrBool}},
            {QStringLiteral("usesBilledDate"), {directBool<&TF::usesBilledDate>, Needs::IntOrBool}},
            {QStringLiteral("isActive"), {directBool<&TF::isActive>, Needs::IntOrBool}},
            {QStringLiteral("isLCB"), {directBool<&TF::isLCB>, Needs::IntOrBool}},
            {QStringLiteral("isCCFee"), {directBool<&TF::isCCFee>, Needs::IntOrBool}},
            {QStringLiteral("itemFromEst"), {directBool<&TF::itemFromEst>, Needs::IntOrBool}},
            {QStringLiteral("reconcileDate"), {directReconcileDate, Needs::Date}},
        };
        return f;
    }();
    return fields;
}

// Any suits the functions that look at the column themselves and have a general way to read it.
// The others call a typed getter directly: a date attribute that a model keeps as text has the
// kind Other, is refused here, and so sends the whole reader to the field table.
bool takesKind(Needs needs, Kind kind) {
    switch (needs) {
    case Needs::IntOrBool:
        return kind == Kind::Int || kind == Kind::Bool;
    case Needs::Date:
        return kind == Kind::Date;
    case Needs::Decimal:
        return kind == Kind::Decimal;
    case Needs::Any:
        return true;
    }
    return false;
}

} // namespace

// With nothing left out, m_fields stays null and the shared table is used without a copy.
TargetRowReader::TargetRowReader(const store::Model& model) : TargetRowReader(model, QSet<QString>()) {}

TargetRowReader::TargetRowReader(const store::Model& model, const QSet<QString>& leaveOut) {
    // A left-out field gets no column and is not part of the read, so its member keeps whatever
    // the record held before; a caller must not take it for the stored value. The subset belongs
    // to this reader alone, and the shared table is not changed.
    if (!leaveOut.isEmpty())
        m_fields = std::make_shared<const FieldTable<Target>>(
            targetFields().subset([&](const QString& key) { return !leaveOut.contains(key); }));
    const store::EntityDesc* e = model.entity(cTargsTableID);
    // The three lists grow together, so one index gives a column's name, its kind and its
    // destination. The index is also the position used to read the row, so the rows must be
    // fetched with the columns in just this order.
    auto add = [this](const QString& column, Kind kind, const QString& destination = {}) {
        m_columns << column;
        m_kinds.push_back(kind);
        m_destinations.push_back(destination);
        return int(m_columns.size() - 1);
    };
    // These two come first whatever the model holds, at the positions 0 and 1. They are not
    // entered in m_columnOf, so no field reads from them; the first stored field gets position 2.
    add(QStringLiteral("objectID"), Kind::Other);
    add(QStringLiteral("masterMO"), Kind::Other);
    for (const QString& key : (m_fields ? *m_fields : targetFields()).keys()) {
        const store::PropertyDesc* p = e ? e->property(key) : nullptr;
        // A field that this model does not have or does not store gets no column. columnOf() then
        // answers -1 for it and the field table reads it as missing.
        if (!p || !p->isStored()) {
            continue;
        }
        if (key == u"lastEditByMO") {
            // The column is remembered on its own and not in m_columnOf, as the user is an object
            // to be looked up and not a value for the field table. read() handles it once the
            // fields are done.
            m_userColumn = add(key, Kind::User);
        } else if (p->isToOne() && key == u"masterMO") {
            // Headers are not held in the map; their numbers come with the line.
            m_columnOf.insert(key, add(key + QStringLiteral(".recNum"), Kind::RecNum));
            continue;
        } else if (p->isToOne()) {
            // The destination entity is kept with the column because a missing number is later
            // fetched from that entity.
            m_columnOf.insert(key, add(key, Kind::Ref, p->destination));
            continue;
        }
        if (!p->isAttribute()) {
            continue;
        }
        // Types without a typed read of their own, texts among them, keep the kind Other and are
        // read through their bytes or their general value.
        Kind kind = Kind::Other;
        switch (p->type) {
        case store::AttrType::Int16:
        case store::AttrType::Int32:
        case store::AttrType::Int64:
            kind = Kind::Int;
            break;
        case store::AttrType::Bool:
            kind = Kind::Bool;
            break;
        case store::AttrType::Decimal:
            kind = Kind::Decimal;
            break;
        case store::AttrType::Date:
            kind = Kind::Date;
            break;
        default:
            break;
        }
        m_columnOf.insert(key, add(key, kind));
    }
    // The switch is looked at while the reader is built, so changing it affects only readers made
    // afterwards.
    if (!directReads())
        return;
    // Direct only when every field the table reads has a direct read of its column's kind; a field
    // without a column (another model) reads as the table reads it.
    std::vector<std::pair<int, DirectRead>> direct;
    // The reads are gathered in a local list and moved over only at the end. One unsuitable field
    // returns early with m_direct still empty, so a reader goes fully one way or the other and
    // never leaves a field unread.
    for (const QString& key : (m_fields ? *m_fields : targetFields()).keys()) {
        if (key == u"lastEditByMO")
            continue;
        const auto field = directFields().constFind(key);
        const int c = m_columnOf.value(key, -1);
        if (field == directFields().cend() || c < 0 || !takesKind(field->needs, m_kinds[size_t(c)]))
            return;
        direct.emplace_back(c, field->read);
    }
    m_direct = std::move(direct);
}

// These are the keys of the full table, also when a particular reader was built with some of them
// left out.
const QStringList& TargetRowReader::fieldKeys() {
    static const QStringList keys = targetFields().keys();
    return keys;
}

bool& TargetRowReader::directReads() {
    // Returned by reference so that the setting can be changed from outside, for instance to read
    // the same rows both ways and compare them.
    static bool on = true;
    return on;
}

int TargetRowReader::columnOf(QStringView key) const {
    // The field table hands over its own key strings, in the same order for every row: the next
    // expected one answers with a comparison of addresses, any other through the names.
    const auto at = quintptr(key.data());
    // On the first row each key goes through the name lookup below and is appended to m_sequence.
    // From the second row on, read() has set m_next back to 0 and the keys arrive in the learned
    // order, so each is answered here. These caches change inside const methods and without a
    // lock, so one reader serves one thread at a time.
    if (m_next < m_sequence.size() && m_sequence[m_next].first == at) {
        return m_sequence[m_next++].second;
    }
    // A key asked for out of turn is found by its address, and its text is compared as well,
    // because an address alone does not prove that the string is the same.
    if (auto hit = m_byAddress.constFind(at); hit != m_byAddress.cend() && hit->second == key) {
        const int c = hit->first;
        // The expected position moves to just behind the key found, so the quick check works again
        // for what follows. With A, B and C learned at 0, 1 and 2, asking for B out of turn sets
        // m_next to 2, and C is then answered at once.
        m_next = m_sequenceOf.value(at, m_sequence.size());
        if (m_next < m_sequence.size())
            ++m_next;
        return c;
    }
    const QString named = key.toString();
    const int c = m_columnOf.value(named, -1);
    // A key without a column is remembered too, with -1, so a field that the model lacks costs the
    // search by name only once.
    m_byAddress.insert(at, {c, named});
    if (!m_sequenceOf.contains(at)) {
        m_sequenceOf.insert(at, m_sequence.size());
        m_sequence.emplace_back(at, c);
        m_next = m_sequence.size();
    }
    return c;
}

void TargetRowReader::read(const store::FetchedRow& row, Target& r, store::Context* ctx) const {
    // Without a context there is no number map. References whose number this reader has not
    // learned then read as 0 and are noted as missing, and the editor reads as none.
    const store::RecNumMappings* numbers = ctx ? &ctx->store().recNumMappings() : nullptr;
    if (!m_direct.empty()) {
        for (const auto& [column, readColumn] : m_direct)
            readColumn(*this, row, column, r, numbers);
    } else {
        // Each row starts the key sequence from the beginning. Otherwise the first key of the next
        // row would be compared with a position behind the last one and take the longer way.
        m_next = 0;
        (m_fields ? *m_fields : targetFields()).read(RowSource(*this, row, numbers), r);
    }
    // Skipped when the model has no such column or the field was left out; the record then keeps
    // the user it had. An empty reference, in contrast, clears it.
    if (m_userColumn >= 0) {
        const store::ObjectId id = row.objectId(m_userColumn);
        r.lastEditByMO = id.isNull() || !ctx ? nullptr : userRefFor(ctx->existingObject(id));
    }
}

quint32 TargetRowReader::recNumOf(const store::ObjectId& id, const store::RecNumMappings* numbers) const {
    // Keys below 65536 index a plain array per entity, which holds at most 65536 numbers of 4
    // bytes, or 256 KB. Larger keys go to a hash, so that one high key does not force a huge
    // array.
    constexpr qint64 kSmallKeys = 1 << 16;
    std::vector<quint32>* byKey = nullptr;
    if (id.pk > 0 && id.pk < kSmallKeys) {
        // Lines refer to only a few entities, so a walk through a short list finds the right
        // array. The pointer is taken after a new array is appended, as appending can move the
        // ones already there.
        for (auto& [entity, known] : m_knownByKey)
            if (entity == id.entity)
                byKey = &known;
        if (!byKey)
            byKey = &m_knownByKey.emplace_back(id.entity, std::vector<quint32>()).second;
        // Zero marks a place that was never filled. That works because 0 is no record number.
        if (size_t(id.pk) < byKey->size() && (*byKey)[size_t(id.pk)] != 0)
            return (*byKey)[size_t(id.pk)];
    } else if (auto known = m_known.constFind(id); known != m_known.cend()) {
        return *known;
    }
    const quint32 number = numbers ? numbers->recNumOf(id) : 0;
    // Only a known number is remembered. A miss is asked again each time, so numbers that
    // learnMissing() puts into the store's map are seen by the next read of the row.
    if (number != 0 && byKey) {
        // The array grows just far enough for this key: for key 40 and an array of 10 it becomes
        // 41 long, with the new places 0, and then place 40 gets the number.
        if (byKey->size() <= size_t(id.pk))
            byKey->resize(size_t(id.pk) + 1, 0);
        (*byKey)[size_t(id.pk)] = number;
    } else if (number != 0) {
        m_known.insert(id, number);
    }
    return number;
}

void TargetRowReader::noteMissing(int column, const store::ObjectId& id) const {
    // The column is kept next to the id because it leads to the destination entity. An id named by
    // several lines is noted once for each of them, as a miss is not remembered.
    m_missing.emplace_back(column, id);
}

// False says that no number was missing, so the rows read so far stand. True says that a fetch was
// made, not that every id was found: a target whose row is gone stays unknown and is noted again
// when its line is read again, so a caller must not repeat this until it gives false.
bool TargetRowReader::learnMissing(store::Context& ctx) const {
    if (m_missing.empty())
        return false;
    // The ids are grouped by entity so that each entity takes one fetch: lines that miss three
    // names and two items cause two fetches, not five.
    QHash<QString, QVariantList> wanted;
    for (const auto& [column, id] : m_missing)
        wanted[m_destinations[size_t(column)]].push_back(QVariant::fromValue(id));
    // Emptied before the fetches, so that only what is read afterwards is noted for the next call.
    m_missing.clear();
    store::RecNumMappings& numbers = ctx.store().recNumMappings();
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        store::FetchRequest request(
            it.key(), store::Predicate::format(QStringLiteral("self IN %@"), {QVariant(it.value())}));
        // The order fixes the positions used in the callback: 0 is the object id and 1 the record
        // number.
        request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("recNum")};
        store::fetchRows(ctx, request, [&](const store::FetchedRow& row) {
            // A row without a number is passed over, since 0 in the map means unknown. The numbers
            // go into the store's own map and not into this reader, so other readers of the same
            // store find them too.
            if (const int64_t n = row.integer(1); n > 0)
                numbers.set(it.key(), quint32(n), row.objectId(0));
        });
    }
    return true;
}
