/*
 * Keeps a graph of objects in memory over an SQLite store, tracks what changes and writes it back
 * in one transaction. ContextPrivate holds the state that the Object and Context methods share: a
 * registry with one object per id, the lists of pending objects and their indexes. An object can
 * be a fault, an id without values, until fireFault reads its row. Setters note the committed
 * value, then change the held one, then refile the object. Fetches run SQL and merge pending
 * objects into the answer. save validates, assigns keys, checks versions, writes, commits and
 * sends finishSave's notice.
 */
#include "store/Context.h"

#include "store/FetchedRow.h"

#include "store/PackedRow.h"
#include "store/StoreSql.h"

#include <QDebug>
#include <QMetaMethod>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <unordered_map>

namespace store {

namespace {

// "?,?,...,?": n parameters of an IN list.
QByteArray placeholders(size_t n) {
    // Without this test 2 * n - 1 would wrap round for zero. For n = 3 the array has 5 bytes,
    // commas at first, and positions 0, 2 and 4 become question marks.
    if (n == 0)
        return {};
    QByteArray out(qsizetype(2 * n - 1), ',');
    for (size_t i = 0; i < n; ++i)
        out[qsizetype(2 * i)] = '?';
    return out;
}

} // namespace

struct ContextPrivate {
    static ContextPrivate& of(Context& c) { return *c.d; }
    Context* q;
    // Weak pointers: the registry finds an object but does not keep it alive. An expired entry
    // stays until registered sweeps it, or until a new object for the same id takes its place.
    QHash<ObjectId, std::weak_ptr<Object>> registry;
    struct Retained {
        ObjectPtr o; // its m_usedAgain: handed out again since the hand last passed it
    };
    QHash<ObjectId, Retained> retained;
    std::deque<ObjectId> retainOrder; // the hand's round, front first; stale and repeated ids lapse
    qsizetype handCredit = 0;         // steps earned by the objects that came in since the last request
    qsizetype roundLeft = 0;          // steps until the hand has passed every retained object once
    qsizetype heldThisRound = 0, heldLastRound = 0;    // held or changed objects the hand passed
    // The flag on the object decides whether it is pending; the lists only make it findable.
    // Clearing a flag is therefore enough to withdraw an object, and compactAll drops the entry
    // later. The strong pointers keep changed objects alive until a save or a rollback.
    std::vector<ObjectPtr> inserted, updated, deleted; // may hold entries whose flag was cleared
    // Ids handed out before a save go on working after it: tempToPerm leads an old temporary id to
    // the permanent one, and permToTemp finds members that a relationship set still holds under
    // the old id.
    QHash<ObjectId, ObjectId> tempToPerm, permToTemp;
    // Registry size past which registered looks for expired entries; it is set again after each
    // sweep.
    qsizetype sweepAt = 4096;
    // By entity index: the column text that selectList builds once.
    QHash<int, QByteArray> selectLists;
    // True while Context::save runs, so that a save started from one of its signals or hooks is
    // refused.
    bool saving = false;

    // Fetches over pending changes look only at the pending objects of their entity and, when the
    // predicate demands key == constant, only at those filed under that key.
    struct KeyIndex {
        int prop = -1;
        bool text = false;
        bool ref = false; // a to-one, filed by the key of the object it names
        enum State { Keyed, Unknown };
        struct Filed {
            ObjectPtr o; // keeps the pointers below alive
            State state;
            qint64 n;
            QString s;
        };
        // A key's objects, in the order they were filed: few per key, and a short array is walked
        // far faster than a set of its own.
        using Bucket = std::vector<Object*>;
        // Where each object is filed now, with the key it was filed under. The object's value may
        // have changed since, so unfile takes the key from here and does not work it out again.
        QHash<Object*, Filed> filed;
        // To-ones are filed here as well, by the pk of the id they hold, which may be a temporary
        // one.
        QHash<qint64, Bucket> numbers;
        QHash<QString, Bucket> texts;
        QSet<Object*> unknown; // faults and values without an exact key: always checked
    };
    // An object that is updated and then deleted has two entries; the first lapses when m_updated
    // is cleared, and only the one for m_deleted stands.
    struct PendingEntry {
        ObjectPtr o;
        bool Object::*flag; // the entry stands while this flag of the object is set
    };
    struct EntityPending {
        std::vector<PendingEntry> entries; // in the order they became pending; lapsed ones linger
        size_t head = 0;                   // entries before it have lapsed
        std::vector<std::unique_ptr<KeyIndex>> indexes;
        bool listed = false; // in `pendingEntities`
    };
    std::vector<EntityPending> pendingByEntity; // by entity index
    std::vector<size_t> pendingEntities;        // those with entries or filed objects since the last sweep

    explicit ContextPrivate(Context* c) : q(c) {}

    const Model& model() const { return q->model(); }
    Store& store() const { return q->store(); }
    const EntityDesc& entityOf(const ObjectId& id) const { return *model().entityByNumber(id.entity); }

    // A temporary id that a save has replaced gives its permanent id. A temporary id not saved yet
    // comes back unchanged, as does a permanent one, so resolving twice does no harm.
    ObjectId resolve(const ObjectId& id) const {
        if (!id.isTemporary())
            return id;
        return tempToPerm.value(id, id);
    }

    // The living registered object for an id, or null. Unlike objectWithId this makes no fault,
    // which lets relationship upkeep skip objects that this context does not have in memory. With
    // retention on, a look-up also counts as a use and earns the object a second chance from the
    // hand.
    ObjectPtr lookup(const ObjectId& id) const {
        const ObjectId key = resolve(id);
        auto it = registry.find(key);
        if (it == registry.end())
            return nullptr;
        ObjectPtr o = it->lock();
        if (o)
            noteUsed(*o);
        return o;
    }

    // On the object itself, so that a look-up costs no search of the retained objects.
    void noteUsed(const Object& o) const {
        if (q->m_retains)
            o.m_usedAgain = true;
    }

    // Class factories by entity, looked up once per context.
    std::vector<ObjectFactory> factories;
    // Kept apart from the factory, because an empty factory is a possible answer too and must not
    // be looked up again for each object.
    std::vector<bool> factoryKnown;

    // Makes an object that has no id yet and is not registered; the caller sets m_id, and values
    // or the fault flag, before it registers the object. The entity's own class is tried first,
    // then the default class, then a bare Object; `plain` goes straight to the last.
    ObjectPtr makeObject(const EntityDesc& e, bool plain = false) {
        ObjectPtr o;
        if (!plain) {
            if (factoryKnown.size() <= size_t(e.index)) {
                factoryKnown.resize(size_t(e.index) + 1, false);
                factories.resize(size_t(e.index) + 1);
            }
            if (!factoryKnown[size_t(e.index)]) {
                ObjectFactory f = e.className.isEmpty() ? ObjectFactory() : objectClass(e.className);
                factories[size_t(e.index)] = f ? f : defaultObjectClass();
                factoryKnown[size_t(e.index)] = true;
            }
            if (const ObjectFactory& f = factories[size_t(e.index)])
                o = f();
        }
        if (!o)
            o = std::make_shared<Object>();
        o->m_ctx = q;
        o->m_entity = &e;
        o->m_model = q->store().modelPtr();
        return o;
    }

    // The id must be set before this call, as both the registry and the retained objects are keyed
    // by it. An entry left by an object that has died is replaced.
    void registerObject(const ObjectPtr& o) {
        registry.insert(o->m_id, o);
        registered(o);
    }

    // The upkeep after an object entered the registry.
    void registered(const ObjectPtr& o) {
        if (q->m_retains) {
            // A newcomer counts as used: it has a whole round of the hand to be used again.
            o->m_usedAgain = true;
            retained.insert(o->m_id, Retained{o});
            retainOrder.push_back(o->m_id);
            // Each newcomer pays for three steps of the hand, taken at the next request and not
            // here, so that an object just read is not judged before its caller has seen it.
            handCredit += kHandSteps;
        }
        // The sweep costs a walk of the whole registry, so the next one waits until the size has
        // doubled: with 5000 entries left after this one, it comes past 10000.
        if (registry.size() > sweepAt) {
            for (auto it = registry.begin(); it != registry.end();) {
                if (it->expired()) {
                    // Before the erase, because the key is read from the entry that goes.
                    forgetTemporaryId(it.key());
                    it = registry.erase(it);
                } else {
                    ++it;
                }
            }
            sweepAt = std::max<qsizetype>(4096, registry.size() * 2);
        }
    }

    // A saved object nobody holds any longer needs no way back from its temporary id: without this, a long
    // session of recording keeps two entries for every object it ever inserted.
    void forgetTemporaryId(const ObjectId& perm) {
        if (permToTemp.isEmpty())
            return;
        if (auto t = permToTemp.find(perm); t != permToTemp.end()) {
            tempToPerm.remove(t.value());
            permToTemp.erase(t);
        }
    }

    // The limit bounds what the context alone keeps alive: objects someone else holds, or with changes,
    // cannot go and do not count against it. Past it, the objects that came in since the last request
    // move the hand a few steps each (at the next request, when their caller has had its turn to use
    // what it read): the retained objects it passes that are neither held, changed nor used since its
    // last pass are let go, and a later lookup reads them again; a used one gets a second chance. So
    // work keeps pace with what comes in and nothing walks all the context holds at once: objects a
    // big fetch's caller held and then dropped go as later ones come, not in one long pause.
    static constexpr qsizetype kHandSteps = 3, kMostStepsAtOnce = 4096;
    // Objects held elsewhere are taken off the count. Early in a round heldThisRound is still
    // small, so the larger of the two rounds is used: with a limit of 100, 180 retained, 70 held
    // last round and 20 so far in this one, 180 - 70 = 110 is past the limit.
    bool pastLimit() const {
        const qsizetype limit = q->m_retainLimit;
        return q->m_retains && limit > 0 && retained.size() - std::max(heldThisRound, heldLastRound) > limit;
    }
    // Moves the hand by at most `steps` objects. Each object it meets goes to the back of the
    // order, unless it is let go. An unused, unheld object needs two passes to leave: the first
    // clears m_usedAgain, the second erases it if the limit is still passed.
    void stepHand(qsizetype steps) {
        if (!q->m_retains || q->m_retainLimit <= 0)
            return;
        // The hand goes on below the limit too, so that its count of held objects stays current.
        while (steps > 0 && !retainOrder.empty()) {
            // A copy, because the front entry is popped below and the id may be pushed again at
            // the back.
            const ObjectId id = retainOrder.front();
            const auto it = retained.find(id);
            if (it == retained.end()) {
                retainOrder.pop_front();
                continue; // stale: costs no step
            }
            --steps;
            // A new round: the count of held objects just finished becomes the last round's, and
            // the round's length is fixed from the number retained now. Objects that come in
            // during the round are counted from the next one.
            if (roundLeft <= 0) {
                heldLastRound = heldThisRound;
                heldThisRound = 0;
                roundLeft = retained.size();
            }
            --roundLeft;
            Retained& r = it.value();
            // `retained` itself holds one reference, so a count above one means that someone else
            // holds the object. A changed object stays too: letting it go would lose nothing in
            // the pending lists but would break the count of what can leave.
            if (r.o->hasChanges() || r.o.use_count() > 1) {
                ++heldThisRound;
            } else if (r.o->m_usedAgain) {
                r.o->m_usedAgain = false;
            } else if (pastLimit()) {
                // Erasing drops the last strong reference, and the registry's weak entry expires.
                // The reference `r` is dead from here, which is why the loop goes on at once.
                retained.erase(it);
                retainOrder.pop_front();
                continue;
            }
            retainOrder.pop_front();
            retainOrder.push_back(id);
        }
    }

    // At the start of a request: the hand moves by what the objects since the last one earned (a big
    // fetch's credit past a few thousand steps lapses: later objects move it on) and the round loses
    // its stale ids.
    void settleRetained() {
        // A fetch that brought in 5000 objects earned 15000 steps; 4096 are taken and the
        // remainder lapses with the reset below.
        stepHand(std::min(handCredit, kMostStepsAtOnce));
        handCredit = 0;
        // Ids pile up because unregister and finishSave take objects out of `retained` but not out
        // of the order. The clean-up walks the whole order, so it waits until that is more than
        // twice as long as needed plus 1024: with 1000 retained it runs past 3024 ids.
        if (retainOrder.size() <= size_t(retained.size()) * 2 + 1024)
            return;
        QSet<ObjectId> seen;
        std::deque<ObjectId> kept;
        // The first place of a repeated id is the one kept, so the hand meets the objects in the
        // same sequence as before.
        for (const ObjectId& id : retainOrder)
            if (retained.contains(id) && !seen.contains(id)) {
                seen.insert(id);
                kept.push_back(id);
            }
        retainOrder.swap(kept);
    }

    // Uses the object's present id, so it must run before m_id changes. The id stays in
    // retainOrder, where stepHand passes over it as stale.
    void unregister(Object* o) {
        registry.remove(o->m_id);
        retained.remove(o->m_id);
    }

    // Keeps the order of the objects that remain; the entries that go release their references.
    static void compact(std::vector<ObjectPtr>& v, bool Object::*flag) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](const ObjectPtr& o) { return !((*o).*flag); }),
                v.end());
    }
    // Brings the three lists and the per-entity entries into line with the objects' flags. Code
    // that reads the lists as they are, such as the steps of save, relies on this having run since
    // the last flag was cleared.
    void compactAll() {
        compact(inserted, &Object::m_inserted);
        compact(updated, &Object::m_updated);
        compact(deleted, &Object::m_deleted);
        // Only entities that had pending objects can hold anything to sweep.
        size_t kept = 0;
        // The list is shortened in place: `kept` is not ahead of the entry being read, so writing
        // there overwrites nothing that is still to come.
        for (const size_t ei : pendingEntities) {
            EntityPending& ep = pendingByEntity[ei];
            sweep(ep);
            const bool filed = std::any_of(ep.indexes.begin(), ep.indexes.end(),
                                           [](const auto& x) { return !x->filed.isEmpty(); });
            ep.listed = !ep.entries.empty() || filed;
            if (ep.listed)
                pendingEntities[kept++] = ei;
        }
        pendingEntities.resize(kept);
    }

    // Drops an entity's lapsed entries; objects no longer pending leave its indexes, so that nothing
    // here keeps them alive.
    void sweep(EntityPending& ep) {
        auto& v = ep.entries;
        v.erase(std::remove_if(v.begin(), v.end(), [](const PendingEntry& x) { return !((*x.o).*x.flag); }),
                v.end());
        // The lapsed entries at the front went with the others, so the range starts at the
        // beginning again.
        ep.head = 0;
        for (const auto& x : ep.indexes)
            for (auto it = x->filed.isEmpty() ? x->filed.end() : x->filed.begin(); it != x->filed.end();) {
                // All three flags count, not the one an entry came in by: an object moved from
                // updated to deleted stays filed. An object that left this context goes, whatever
                // its flags say.
                if (isPending(it.key()) && it.key()->m_ctx == q) {
                    ++it;
                    continue;
                }
                // Taken out of its bucket first, as that needs the filed key which the next line
                // erases.
                unfile(*x, it.key(), it.value());
                it = x->filed.erase(it);
            }
    }

    // An object has one pending state at a time. An inserted object is written whole and a deleted
    // one is removed, so neither needs an entry as updated, and a second change adds no second
    // entry.
    void markUpdated(Object* o) {
        if (o->m_inserted || o->m_deleted || o->m_updated)
            return;
        o->m_updated = true;
        addPending(updated, &Object::m_updated, o->shared_from_this());
    }

    // ---- pending objects by entity and key

    static bool isPending(const Object* o) { return o->m_inserted || o->m_updated || o->m_deleted; }

    // The table grows in addPending and does not shrink, so null means that no object of the
    // entity, or of one with a higher index, has been pending in this context.
    EntityPending* pendingOf(int entity) {
        return size_t(entity) < pendingByEntity.size() ? &pendingByEntity[size_t(entity)] : nullptr;
    }

    // The caller sets the flag before the call, since an entry whose flag is false counts as
    // lapsed. Indexes that exist already take the object in here; an index made later finds it
    // through the entries.
    void addPending(std::vector<ObjectPtr>& list, bool Object::*flag, const ObjectPtr& o) {
        list.push_back(o);
        const size_t ei = size_t(o->m_entity->index);
        if (pendingByEntity.size() <= ei)
            pendingByEntity.resize(ei + 1);
        EntityPending& ep = pendingByEntity[ei];
        if (!ep.listed) {
            ep.listed = true;
            pendingEntities.push_back(ei);
        }
        ep.entries.push_back({o, flag});
        for (const auto& x : ep.indexes)
            reindex(*x, o.get());
    }

    // The others hold nothing (an emptied index at most): the table keeps its size.
    void clearPending() {
        for (const size_t ei : pendingEntities)
            pendingByEntity[ei] = EntityPending();
        pendingEntities.clear();
    }

    // The standing entries of an entity, lapsed ones at the front skipped for good.
    std::pair<const PendingEntry*, const PendingEntry*> pendingEntries(int entity) {
        EntityPending* ep = pendingOf(entity);
        if (!ep)
            return {nullptr, nullptr};
        auto& v = ep->entries;
        while (ep->head < v.size() && !((*v[ep->head].o).*v[ep->head].flag))
            ++ep->head;
        // The front is cut off when it is long and makes up more than half: with 150 entries and a
        // head of 100, 200 > 150 moves the last 50 down. Cutting at each call would move the rest
        // again and again.
        if (ep->head > 64 && ep->head * 2 > v.size()) {
            v.erase(v.begin(), v.begin() + std::ptrdiff_t(ep->head));
            ep->head = 0;
        }
        return {v.data() + ep->head, v.data() + v.size()};
    }

    // The key an object is filed under. Integers and text have keys that are equal exactly when
    // the predicate's == finds them equal; a null value equals no constant and is not filed.
    static bool keyOf(const KeyIndex& x, const Object* o, KeyIndex::State* st, qint64* n, QString* s) {
        // Reading a key here must not load a fault, so an object without values is filed as
        // unknown and checked by the full predicate.
        if (o->m_fault || !o->hasValues() || size_t(x.prop) >= o->m_entity->properties.size()) {
            *st = KeyIndex::Unknown;
            return true;
        }
        const QVariant v = o->heldValue(x.prop);
        // False means that the object is not filed at all: a null value cannot equal the constant
        // of a key comparison.
        if (!v.isValid())
            return false;
        *st = KeyIndex::Keyed;
        // The pk is enough without the entity, because one index serves one to-one and its targets
        // belong to one entity.
        if (x.ref) {
            if (v.typeId() == qMetaTypeId<ObjectId>())
                *n = v.value<ObjectId>().pk;
            else
                *st = KeyIndex::Unknown;
        } else if (x.text) {
            if (v.typeId() == QMetaType::QString)
                *s = v.toString();
            else
                *st = KeyIndex::Unknown;
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            *st = KeyIndex::Unknown; // compares by value
        } else {
            *n = v.toLongLong();
        }
        return true;
    }

    // Takes the object from the bucket or set that its filed record names. An emptied bucket is
    // erased, so the hash does not fill up with keys that no pending object has any more.
    static void unfile(KeyIndex& x, Object* o, const KeyIndex::Filed& f) {
        if (f.state == KeyIndex::Unknown) {
            x.unknown.remove(o);
        } else if (x.text) {
            // The call to unfiled does its work inside the condition: the object leaves the bucket
            // in either case, and the answer only decides whether the bucket goes too.
            if (auto it = x.texts.find(f.s); it != x.texts.end() && unfiled(*it, o))
                x.texts.erase(it);
        } else if (auto it = x.numbers.find(f.n); it != x.numbers.end() && unfiled(*it, o)) {
            x.numbers.erase(it);
        }
    }
    // Takes the object out of its key's bucket; whether the bucket is empty then.
    static bool unfiled(KeyIndex::Bucket& b, Object* o) {
        if (auto at = std::find(b.begin(), b.end(), o); at != b.end())
            b.erase(at);
        return b.empty();
    }

    // Brings one object's place in one index up to date. An object filed under the same key is
    // left alone, and one whose value became null is taken out without being filed again. For an
    // unknown key n and s keep their starting values, so two unknown states compare equal.
    void reindex(KeyIndex& x, Object* o) {
        KeyIndex::State st = KeyIndex::Keyed;
        qint64 n = 0;
        QString s;
        const bool keyed = keyOf(x, o, &st, &n, &s);
        auto it = x.filed.find(o);
        if (it != x.filed.end()) {
            if (keyed && it->state == st && it->n == n && it->s == s)
                return;
            unfile(x, o, *it);
            x.filed.erase(it);
        }
        if (!keyed)
            return;
        x.filed.insert(o, {o->shared_from_this(), st, n, s});
        if (st == KeyIndex::Unknown)
            x.unknown.insert(o);
        else if (x.text)
            x.texts[s].push_back(o);
        else
            x.numbers[n].push_back(o);
    }

    // An attribute of an object changed: refiled when a pending object's key.
    void valueChanged(Object* o, int prop) {
        // Runs after the held value has changed. For a stored property noteChange has by then made
        // the object pending, which filed it under its old value; this moves it to the new one.
        // Without it a fetch by the new value would miss the object.
        EntityPending* ep = pendingOf(o->m_entity->index);
        if (!ep || ep->indexes.empty() || !isPending(o))
            return;
        for (const auto& x : ep->indexes)
            if (x->prop == prop)
                reindex(*x, o);
    }
    // For a change of the whole row, where any key may be different now.
    void refile(Object* o) {
        if (EntityPending* ep = pendingOf(o->m_entity->index); ep && isPending(o))
            for (const auto& x : ep->indexes)
                reindex(*x, o);
    }

    // The index for one property, made when a fetch or a relationship first asks for it and kept
    // until clearPending. The entity must have a slot in pendingByEntity, which callers ensure by
    // finding pending entries first. The indexes are held by pointer, so the reference stays good
    // when another one is added.
    KeyIndex& keyIndex(int entity, const PropertyDesc& p) {
        EntityPending& ep = pendingByEntity[size_t(entity)];
        for (const auto& x : ep.indexes)
            if (x->prop == p.index)
                return *x;
        auto x = std::make_unique<KeyIndex>();
        x->prop = p.index;
        x->text = p.type == AttrType::String && !p.isToOne();
        x->ref = p.isToOne();
        // A new index starts from the standing entries; from then on addPending, valueChanged and
        // refile keep it right.
        for (auto [e, end] = pendingEntries(entity); e != end; ++e)
            if ((*e->o).*e->flag)
                reindex(*x, e->o.get());
        ep.indexes.push_back(std::move(x));
        return *ep.indexes.back();
    }

    // A comparison every match must pass, of a plain integer or text attribute with a constant by
    // == (no options): the predicate itself or one side of an AND.
    static const BoundNode* keyComparison(const BoundNode& n) {
        // One side of an AND is a condition on the whole, so the first usable side will do: for
        // "number == 5 and amount > 0" the objects filed under 5 are taken and the whole predicate
        // is then tested on each. Under an OR an object could match by the other side, so null is
        // returned.
        if (n.kind == BoundNode::And) {
            for (const BoundNode& c : n.children)
                if (const BoundNode* k = keyComparison(c))
                    return k;
            return nullptr;
        }
        if (n.kind != BoundNode::Compare || n.op != CmpOp::Eq || n.options != 0 || !n.lhs.isPath ||
            n.rhs.isPath || n.rhs.bad || n.rhs.isList)
            return nullptr;
        // The path must end at an attribute of the object itself. A path through a to-one depends
        // on another object, and a change there would not refile this one.
        const BoundPath& lp = n.lhs.path;
        if (lp.kind != BoundPath::Attribute || !lp.toOnes.empty() || lp.self || lp.count || !lp.final ||
            !lp.final->isAttribute())
            return nullptr;
        // The constant must have the very type the index files by. For an integer attribute
        // compared with a double the result is null, and the fetch looks at each pending object.
        const int t = n.rhs.value.typeId();
        switch (lp.type) {
        case AttrType::Int16:
        case AttrType::Int32:
        case AttrType::Int64:
            return t == QMetaType::LongLong ? &n : nullptr;
        case AttrType::String:
            return t == QMetaType::QString ? &n : nullptr;
        default:
            return nullptr;
        }
    }

    // Records the committed value of a property before its first change.
    void noteChange(Object* o, int prop) {
        // A new object has no committed value to go back to, and it is in the inserted list
        // already.
        if (o->m_inserted)
            return;
        const PropertyDesc& p = o->m_entity->properties[size_t(prop)];
        // Only the first change records a value: for 5, then 6, then 7, m_old keeps the 5. The
        // held value is read here as the old one, so this must run before setHeld.
        if (p.isStored() && !o->isDirty(prop))
            o->m_old.push_back({prop, o->heldValue(prop)});
        markUpdated(o);
    }

    // The row is kept packed until the object changes (transient attributes read as their defaults).
    void fillFromRow(Object* o, sqlite3_stmt* s, int firstCol) {
        // firstCol is the column of the first stored property, 2 for a selectList row, and the
        // others follow in the order of storedProps. Values held beside the old row are dropped;
        // keepChangesOver is the way to keep them. m_old and the relationship lists are not
        // touched.
        const EntityDesc& e = *o->m_entity;
        o->m_values.clear();
        o->m_overlay.clear();
        if (PackedRow::fits(e)) {
            o->m_packed = PackedRow::read(e, s, firstCol);
        } else {
            o->m_packed.reset();
            o->m_values.assign(e.properties.size(), QVariant());
            int col = firstCol;
            for (int pi : e.storedProps) {
                const PropertyDesc& p = e.properties[size_t(pi)];
                o->m_values[size_t(pi)] =
                    p.isToOne() ? sql::readRef(s, col, model().entities()[size_t(p.destEntity)].number)
                                : sql::readColumn(s, col, p.type);
                ++col;
            }
            // In the unpacked form each property has a slot in m_values, so the transient ones,
            // which no column supplies, get their defaults here.
            for (const PropertyDesc& p : e.properties)
                if (p.isAttribute() && p.transient)
                    o->m_values[size_t(p.index)] = p.defaultValue;
        }
        o->m_fault = false;
        o->m_gone = false;
    }

    // The object takes a row packed already, as fillFromRow would read it.
    void fillFromPacked(Object* o, std::unique_ptr<PackedRow> row, qint64 opt) {
        o->m_values.clear();
        o->m_overlay.clear();
        o->m_packed = std::move(row);
        o->m_opt = opt;
        o->m_fault = false;
        o->m_gone = false;
    }

    // The key is column 0, the version column 1 and the stored properties begin at 2; readers of
    // these rows count on that layout. The reference leads into the hash, so use it before asking
    // for another entity's list.
    const QByteArray& selectList(const EntityDesc& e) {
        auto it = selectLists.find(e.index);
        if (it != selectLists.end())
            return it.value();
        QByteArray cols = "t0.Z_PK, t0.Z_OPT";
        for (int pi : e.storedProps)
            cols += ", t0." + e.properties[size_t(pi)].column;
        return selectLists.insert(e.index, cols).value();
    }

    // Loads the row of a fault and returns whether the object has values. An object that is loaded
    // costs no statement. If the statement itself fails the object stays a fault without being
    // marked gone, so a later call can try again.
    bool fireFault(Object* o, Error* error) {
        if (!o->m_fault)
            return !o->m_gone;
        const EntityDesc& e = *o->m_entity;
        Store::Stmt s =
            store().prepare("SELECT " + selectList(e) + " FROM " + e.table + " t0 WHERE t0.Z_PK = ?", error);
        if (!s)
            return false;
        sqlite3_bind_int64(s.get(), 1, o->m_id.pk);
        int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) {
            o->m_opt = sqlite3_column_int64(s.get(), 1);
            fillFromRow(o, s.get(), 2);
            // After the values and the version are in place, since the object's own code may read
            // them.
            o->awakeFromFetch();
            return true;
        }
        if (rc != SQLITE_DONE) {
            setError(error, store().sqliteError(rc, QStringLiteral("Loading an object")));
            return false;
        }
        // The row is gone: the object stays a fault that reports the loss.
        o->m_gone = true;
        // m_fault stays set as well, so each later call reads the store again and reports the loss
        // again; if the row is found after all, fillFromRow clears both marks.
        setError(error,
                 Error::make(kCocoaErrorDomain, codes::ObjectGone,
                             QStringLiteral("The %1 object no longer exists in the store.").arg(e.name)));
        return false;
    }

    // Object for a fetched row (registered one kept as it is, a fault filled).
    ObjectPtr objectForRow(const EntityDesc& e, sqlite3_stmt* s) {
        // Columns are those of selectList. An object that is loaded already keeps the values it
        // holds, even if the row differs, so that unsaved changes and values already shown are not
        // replaced by a fetch.
        const ObjectId id{e.number, sqlite3_column_int64(s, 0)};
        // A row's key is permanent: its slot in the registry is found once, for the lookup and the entry.
        std::weak_ptr<Object>& slot = registry[id];
        if (ObjectPtr o = slot.lock()) {
            noteUsed(*o);
            if (o->m_fault) {
                o->m_opt = sqlite3_column_int64(s, 1);
                fillFromRow(o.get(), s, 2);
                o->awakeFromFetch();
            }
            return o;
        }
        ObjectPtr o = makeObject(e);
        o->m_id = id;
        o->m_opt = sqlite3_column_int64(s, 1);
        fillFromRow(o.get(), s, 2);
        // The slot is filled before registered is called, because its sweep can erase from the
        // registry and then the reference is no longer good.
        slot = o;
        registered(o);
        o->awakeFromFetch();
        return o;
    }

    // ---- relationships

    Object::ToManyState& loadToMany(Object* o, const PropertyDesc& p) {
        // Gives the object's member list, read once and then kept up to date by the setters. The
        // stored members come first, then the pending objects of this context add or remove
        // themselves. The reference leads into the object's m_toMany and ends when another list is
        // added to it.
        Object::ToManyState* st = o->toManyState(p.index, true);
        if (st->loaded)
            return *st;
        st->ids.clear();
        const EntityDesc& dest = model().entities()[size_t(p.destEntity)];
        const PropertyDesc* inv = p.inverseIndex >= 0 ? &dest.properties[size_t(p.inverseIndex)] : nullptr;
        // An owner that has not been saved has no key that rows could name, so its members come
        // from the pending objects alone.
        if (!o->m_inserted && !o->m_id.isTemporary() && inv && store().holdsEntity(dest.index)) {
            QByteArray sqlText = p.manyToMany ? "SELECT " + p.joinOtherColumn + " FROM " + p.joinTable +
                                                    " WHERE " + p.joinSelfColumn + " = ? ORDER BY 1"
                                              : "SELECT Z_PK FROM " + dest.table + " WHERE " + inv->column +
                                                    " = ? ORDER BY Z_PK";
            Error err;
            Store::Stmt s = store().prepare(sqlText, &err);
            if (s) {
                sqlite3_bind_int64(s.get(), 1, o->m_id.pk);
                while (sqlite3_step(s.get()) == SQLITE_ROW)
                    st->ids.insert(ObjectId{dest.number, sqlite3_column_int64(s.get(), 0)});
            } else {
                qWarning() << "store: loading" << p.name << "failed:" << err.description();
            }
        }
        // Pending changes of this context win over the rows.
        if (inv) {
            // Say the rows give members 3 and 4, pending object 4 now names another owner and
            // pending object 7 names this one: 4 is removed, 7 added, and the list is 3 and 7.
            const ObjectId self = o->objectId();
            auto adjust = [&](const ObjectPtr& c) {
                if (c->m_entity->index != dest.index || c.get() == o)
                    return;
                const ObjectId cid = c->objectId();
                bool member;
                if (c->m_deleted) {
                    member = false;
                } else if (inv->isToOne()) {
                    const QVariant back = c->heldValue(inv->index);
                    member = back.isValid() && resolve(back.value<ObjectId>()) == self;
                } else {
                    // Many-to-many: a list that is not loaded on the other side holds no change,
                    // as changeToMany loads both sides before it alters either.
                    Object::ToManyState* cs = c->toManyState(inv->index, false);
                    if (!cs || !cs->loaded)
                        return;
                    member = setHas(cs->ids, self);
                }
                if (member)
                    setAdd(st->ids, cid);
                else
                    setRemove(st->ids, cid);
            };
            if (inv->isToOne())
                adjustNamingPending(o, dest, *inv, st->ids, adjust);
            else
                for (auto [b, e] = pendingEntries(dest.index); b != e; ++b)
                    if ((*b->o).*b->flag)
                        adjust(b->o);
        }
        // Set last, after the pending changes are in: from here on the list is trusted as it is
        // and the setters edit it directly.
        st->loaded = true;
        return *st;
    }

    // Under a to-one inverse only three kinds of pending object can change the members: those that
    // name the owner now, those whose key is not known, and stored members. The pending objects are
    // looked up by the key they name, so that a big transaction's deletes do not walk every pending
    // object for each relationship they load.
    template <class Adjust>
    void adjustNamingPending(Object* o, const EntityDesc& dest, const PropertyDesc& inv,
                             const QSet<ObjectId>& stored, const Adjust& adjust) {
        // Besides saving work this guards keyIndex, which needs the entity's slot in
        // pendingByEntity.
        if (auto [b, e] = pendingEntries(dest.index); b == e)
            return;
        KeyIndex& x = keyIndex(dest.index, inv);
        // Collected first and adjusted afterwards: `stored` is the very set that adjust changes,
        // and changing it during the loop over it would spoil the iteration. An object found by
        // two of the ways below is adjusted twice with the same result.
        std::vector<ObjectPtr> look;
        auto take = [&](Object* c) {
            // Between sweeps an index can still hold objects that are no longer pending; those say
            // nothing about the members.
            if (c->m_ctx == q && isPending(c))
                look.push_back(c->shared_from_this());
        };
        const ObjectId self = o->objectId();
        auto takeKey = [&](const ObjectId& id) {
            if (auto it = x.numbers.constFind(id.pk); it != x.numbers.cend())
                for (Object* c : *it)
                    take(c);
        };
        takeKey(self);
        // Members set before the owner was saved may name it by its temporary id, under which they
        // are then filed.
        if (auto t = permToTemp.constFind(self); t != permToTemp.cend())
            takeKey(t.value());
        for (Object* c : std::as_const(x.unknown))
            take(c);
        // A stored member that now names another owner is filed under that owner's key, so it is
        // found through its own id here. Members that are not pending are passed over by take.
        for (const ObjectId& id : stored)
            if (auto r = registry.constFind(id); r != registry.cend())
                if (ObjectPtr c = r->lock())
                    take(c.get());
        for (const ObjectPtr& c : look)
            adjust(c);
    }

    // The stored members of the to-many `p` of the owners (primary keys), one statement per group:
    // row(owner, member) for each, in the order one owner's read gives its members. False when a
    // statement fails.
    template <class Row>
    bool readToManyRows(const PropertyDesc& p, const std::vector<qint64>& owners, const Row& row,
                        Error* error) {
        // A relationship without an inverse, or to an entity that this store does not hold, counts
        // as read with no rows.
        const EntityDesc& dest = model().entities()[size_t(p.destEntity)];
        const PropertyDesc* inv = p.inverseIndex >= 0 ? &dest.properties[size_t(p.inverseIndex)] : nullptr;
        if (!inv || !store().holdsEntity(dest.index))
            return true;
        // Groups keep the number of parameters moderate, as SQLite limits it: 1200 owners take
        // three statements, of 500, 500 and 200 keys.
        constexpr size_t kGroup = 500;
        for (size_t at = 0; at < owners.size(); at += kGroup) {
            const size_t n = std::min(kGroup, owners.size() - at);
            const QByteArray marks = placeholders(n);
            const QByteArray sqlText =
                p.manyToMany
                    ? "SELECT " + p.joinSelfColumn + ", " + p.joinOtherColumn + " FROM " + p.joinTable +
                          " WHERE " + p.joinSelfColumn + " IN (" + marks + ") ORDER BY 2"
                    : "SELECT " + inv->column + ", Z_PK FROM " + dest.table + " WHERE " + inv->column +
                          " IN (" + marks + ") ORDER BY Z_PK";
            Store::Stmt s = store().prepare(sqlText, error);
            if (!s)
                return false;
            for (size_t i = 0; i < n; ++i)
                sqlite3_bind_int64(s.get(), int(i + 1), owners[at + i]);
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
                row(sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1));
            // The loop ends at the last row and at an error alike; only SQLITE_DONE means that the
            // rows are complete. Rows delivered before a failure are with the caller, which has to
            // drop them.
            if (rc != SQLITE_DONE) {
                setError(error, store().sqliteError(rc, QStringLiteral("Loading a relationship")));
                return false;
            }
        }
        return true;
    }

    // loadToMany for many owners of one entity whose inverse is a to-one: the rows of every group in
    // one statement, then each pending member of this context moved to the owner it names now.
    void prefetchToMany(const std::vector<Object*>& owners, const PropertyDesc& p) {
        // The owners must be distinct, saved, loaded and of one entity, and there must be at least
        // one; Context::prefetchToMany sees to that. The result for each is meant to equal what
        // loadToMany would give.
        const EntityDesc& dest = model().entities()[size_t(p.destEntity)];
        const PropertyDesc& inv = dest.properties[size_t(p.inverseIndex)];
        const int ownerNumber = owners.front()->m_entity->number;
        QHash<ObjectId, Object::ToManyState*> states;
        QHash<ObjectId, Object*> byId;
        std::vector<qint64> keys;
        states.reserve(qsizetype(owners.size()));
        keys.reserve(owners.size());
        for (Object* o : owners) {
            // `states` keeps pointers into the owners' m_toMany vectors, so nothing in this method
            // may add another list to an owner after this loop.
            Object::ToManyState* st = o->toManyState(p.index, true);
            st->ids.clear();
            states.insert(o->m_id, st);
            byId.insert(o->m_id, o);
            keys.push_back(o->m_id.pk);
        }
        // Each stored member's owner, for the pending members that left it.
        QHash<qint64, qint64> ownerOf;
        const bool read = readToManyRows(
            p, keys,
            [&](qint64 owner, qint64 member) {
                states.value(ObjectId{ownerNumber, owner})->ids.insert(ObjectId{dest.number, member});
                ownerOf.insert(member, owner);
            },
            nullptr);
        if (!read) {
            // Partial lists are emptied and left unloaded, so loadToMany reads them one by one
            // when they are asked for.
            for (Object::ToManyState* st : std::as_const(states))
                st->ids.clear();
            return;
        }
        for (auto [b, e] = pendingEntries(dest.index); b != e; ++b) {
            if (!((*b->o).*b->flag))
                continue;
            const ObjectPtr& c = b->o;
            if (c->m_entity->index != dest.index)
                continue;
            const ObjectId cid = c->objectId();
            // Stays null for a deleted object and for one without an owner; a null id is not among
            // the states, so such an object is removed and added nowhere.
            ObjectId now;
            if (!c->m_deleted)
                if (const QVariant back = c->heldValue(inv.index); back.isValid())
                    now = resolve(back.value<ObjectId>());
            if (!c->m_id.isTemporary())
                if (auto was = ownerOf.constFind(c->m_id.pk); was != ownerOf.constEnd()) {
                    // If the store has member 7 under owner 2 and the pending object now names
                    // owner 5, it leaves the list of 2 here and enters the list of 5 below,
                    // provided 5 is one of the owners asked for.
                    const ObjectId from{ownerNumber, *was};
                    if (from != now && byId.value(from) != c.get())
                        setRemove(states.value(from)->ids, cid);
                }
            if (auto to = states.constFind(now); to != states.constEnd() && byId.value(now) != c.get())
                setAdd((*to)->ids, cid);
        }
        for (Object::ToManyState* st : std::as_const(states))
            st->loaded = true;
    }

    // Relationship sets hold ids as they were added; a saved object may be in one by its old
    // temporary id.
    bool setHas(const QSet<ObjectId>& ids, const ObjectId& id) const {
        // Looks for the id as given, then for the temporary id it had before it was saved.
        if (ids.contains(id))
            return true;
        auto t = permToTemp.find(id);
        return t != permToTemp.end() && ids.contains(t.value());
    }
    // Goes through setHas so that one object does not enter twice, once by its temporary and once
    // by its permanent id.
    void setAdd(QSet<ObjectId>& ids, const ObjectId& id) const {
        if (!setHas(ids, id))
            ids.insert(id);
    }
    // If the set does not have the id itself, the member may be there under its old temporary id.
    void setRemove(QSet<ObjectId>& ids, const ObjectId& id) const {
        if (ids.remove(id))
            return;
        auto t = permToTemp.find(id);
        if (t != permToTemp.end())
            ids.remove(t.value());
    }

    // The to-one of 'o' now points at newId (none allowed); keeps inverses when asked.
    void setToOne(Object* o, const PropertyDesc& p, const ObjectId& newId, bool upkeep, bool notify) {
        // The object must be loaded and newId resolved. With `upkeep` the far side is brought into
        // line; the calls made for the far side pass false, which keeps the two sides from calling
        // each other without end.
        const QVariant cur = o->heldValue(p.index);
        const ObjectId oldId = cur.isValid() ? resolve(cur.value<ObjectId>()) : ObjectId();
        // The validity is compared as well as the ids, so a held null id and no value do not pass
        // for the same.
        if (oldId == newId && cur.isValid() == !newId.isNull())
            return;
        // The order matters: the old value is recorded while it is still held, the new one is set,
        // and then the pending indexes are refiled from it.
        noteChange(o, p.index);
        o->setHeld(p.index, newId.isNull() ? QVariant() : QVariant::fromValue(newId));
        valueChanged(o, p.index);
        if (notify)
            q->notifyValueChanged(*o, p.name);
        if (!upkeep || p.inverseIndex < 0)
            return;
        const EntityDesc& dest = model().entities()[size_t(p.destEntity)];
        const PropertyDesc& inv = dest.properties[size_t(p.inverseIndex)];
        const ObjectId self = o->objectId();
        // Lists that are not loaded need no edit: when they are read, loadToMany takes this
        // object's new owner from the pending objects. The old owner loses the member before the
        // new one gains it.
        if (inv.isToMany()) {
            if (!oldId.isNull())
                if (ObjectPtr t = lookup(oldId))
                    if (Object::ToManyState* s = t->toManyState(inv.index, false); s && s->loaded)
                        setRemove(s->ids, self);
            if (!newId.isNull())
                if (ObjectPtr t = lookup(newId))
                    if (Object::ToManyState* s = t->toManyState(inv.index, false); s && s->loaded)
                        setAdd(s->ids, self);
            return;
        }
        // One-to-one: both sides hold the key.
        if (!oldId.isNull())
            if (ObjectPtr t = q->objectWithId(oldId); t && fireFault(t.get(), nullptr)) {
                const QVariant back = t->heldValue(inv.index);
                // The old partner is cleared only if it still names this object; it may have been
                // given another partner meanwhile.
                if (back.isValid() && resolve(back.value<ObjectId>()) == self)
                    setToOne(t.get(), inv, ObjectId(), false, notify);
            }
        if (!newId.isNull())
            if (ObjectPtr t = q->objectWithId(newId); t && fireFault(t.get(), nullptr)) {
                const QVariant back = t->heldValue(inv.index);
                if (back.isValid()) {
                    // The new partner may belong to someone else. With A1-B1 and A2-B2, pointing
                    // A1 at B2 clears B1's side above, clears A2's side here, and then makes B2
                    // name A1.
                    ObjectId prev = resolve(back.value<ObjectId>());
                    if (prev != self)
                        if (ObjectPtr x = q->objectWithId(prev); x && fireFault(x.get(), nullptr))
                            setToOne(x.get(), p, ObjectId(), false, notify);
                }
                setToOne(t.get(), inv, self, false, notify);
            }
    }

    bool changeToMany(Object* o, const PropertyDesc& p, Object* target, bool add) {
        // A target of another entity, of another context or already deleted is refused before
        // anything changes.
        if (target->m_entity->index != p.destEntity || target->m_ctx != q || target->m_deleted)
            return false;
        const EntityDesc& dest = model().entities()[size_t(p.destEntity)];
        if (p.inverseIndex < 0)
            return false;
        const PropertyDesc& inv = dest.properties[size_t(p.inverseIndex)];
        // One-to-many is stored in the member's to-one, so the change is made there and the member
        // becomes updated, not the owner. Upkeep then edits the owner's list if that is loaded.
        if (!p.manyToMany) {
            if (!fireFault(target, nullptr))
                return false;
            if (add) {
                setToOne(target, inv, o->objectId(), true, true);
            } else {
                const QVariant cur = target->heldValue(inv.index);
                // Removing an object that belongs to another owner leaves it where it is; the
                // answer is still true.
                if (cur.isValid() && resolve(cur.value<ObjectId>()) == o->objectId())
                    setToOne(target, inv, ObjectId(), true, true);
            }
            return true;
        }
        // Both lists are loaded before either is changed, since a list read afterwards would start
        // from the rows and miss the change.
        Object::ToManyState& mine = loadToMany(o, p);
        Object::ToManyState& theirs = loadToMany(target, inv);
        if (add) {
            setAdd(mine.ids, target->objectId());
            setAdd(theirs.ids, o->objectId());
        } else {
            setRemove(mine.ids, target->objectId());
            setRemove(theirs.ids, o->objectId());
        }
        // Marks both lists for writeJoins, which rewrites the join rows of changed lists. Both
        // objects must be updated too, or the save would not visit them.
        mine.changed = theirs.changed = true;
        markUpdated(o);
        markUpdated(target);
        q->notifyValueChanged(*o, p.name);
        return true;
    }

    // ---- deletion

    void propagateDelete(Object* o) {
        // Runs once per deletion. processPendingChanges can come here repeatedly, before and after
        // validation, and rollback clears the mark together with the deletion.
        if (o->m_propagated)
            return;
        o->m_propagated = true;
        const EntityDesc& e = *o->m_entity;
        const ObjectId self = o->objectId();
        for (const PropertyDesc& p : e.properties) {
            if (p.isAttribute())
                continue;
            const EntityDesc& dest = model().entities()[size_t(p.destEntity)];
            const PropertyDesc* inv =
                p.inverseIndex >= 0 ? &dest.properties[size_t(p.inverseIndex)] : nullptr;
            if (p.isToOne()) {
                const QVariant v = o->heldValue(p.index);
                if (!v.isValid())
                    continue;
                const ObjectId t = resolve(v.value<ObjectId>());
                // The owner's loaded list loses this object. A list read later leaves it out by
                // itself, because loadToMany treats deleted objects as no members.
                if (inv && inv->isToMany()) {
                    if (ObjectPtr to = lookup(t))
                        if (Object::ToManyState* s = to->toManyState(inv->index, false); s && s->loaded)
                            setRemove(s->ids, self);
                } else if (inv) {
                    if (ObjectPtr to = q->objectWithId(t); to && fireFault(to.get(), nullptr)) {
                        const QVariant back = to->heldValue(inv->index);
                        // The partner is cleared if it names this object and stays. One that is
                        // being deleted as well needs no change, since its row goes.
                        if (back.isValid() && resolve(back.value<ObjectId>()) == self && !to->m_deleted)
                            setToOne(to.get(), *inv, ObjectId(), false, true);
                    }
                }
                if (p.deleteRule == DeleteRule::Cascade)
                    if (ObjectPtr to = q->objectWithId(t))
                        q->deleteObject(to);
                continue;
            }
            // Deny is not enforced here: validateObject refuses the save while such a list still
            // has members.
            if (!inv || p.deleteRule == DeleteRule::NoAction || p.deleteRule == DeleteRule::Deny)
                continue;
            const Object::ToManyState* held = o->toManyState(p.index, false);
            const bool wasLoaded = held && held->loaded;
            // A copy, because the list may be erased just below, and a cascade that removes an
            // unsaved member edits the owner's loaded list during the loop.
            const QSet<ObjectId> ids = loadToMany(o, p).ids;
            // A deleted object's list, read only to pass the delete on, is not kept: a large delete
            // would hold one list per object until the save (it reads again from the store if asked).
            if (!wasLoaded && !p.manyToMany)
                o->m_toMany.erase(
                    std::remove_if(o->m_toMany.begin(), o->m_toMany.end(),
                                   [&](const Object::ToManyState& t) { return t.prop == p.index; }),
                    o->m_toMany.end());
            for (const ObjectId& cid : ids) {
                ObjectPtr c = q->objectWithId(resolve(cid));
                if (!c || !fireFault(c.get(), nullptr))
                    continue;
                if (p.deleteRule == DeleteRule::Cascade) {
                    q->deleteObject(c);
                } else if (inv->isToOne()) {
                    // Nullify: the member's to-one is emptied without upkeep, as the owner's list
                    // goes with the owner.
                    if (!c->m_deleted)
                        setToOne(c.get(), *inv, ObjectId(), false, true);
                } else if (Object::ToManyState* s = c->toManyState(inv->index, false); s && s->loaded) {
                    setRemove(s->ids, self);
                    s->changed = true;
                }
            }
        }
    }

    // The object can outlive the context in someone's hands. Without a context it keeps the values
    // it has, refuses changes and cannot load a fault.
    void detach(Object* o) { o->m_ctx = nullptr; }

    // ---- fetching

    struct Prepared {
        const EntityDesc* entity = nullptr;
        std::shared_ptr<BoundPredicate> pred;
        std::vector<sql::BoundSort> sorts;
        // Joins, conditions, order and bound values as compiled; sqlFor adds the columns, the key
        // limit and the paging.
        sql::Query query;
        std::vector<ObjectPtr> dirty; // changed objects of the entity (keyed: those under the key)
        bool pending = false;         // the entity has changed objects
        bool keyed = false;           // 'dirty' holds only the candidates of a key comparison
        qint64 pendingBound = 0;      // at least the number of changed objects of the entity
        qint64 afterKey = 0;          // only stored objects with a key above it, when above 0
        // A changed object in the answer: not deleted, above the key, matching.
        bool matches(const ObjectPtr& o) const {
            // afterKey walks the stored objects in the order of their keys, so unsaved objects are
            // left out whenever it is given.
            if (o->m_deleted || (afterKey > 0 && (o->m_id.isTemporary() || o->m_id.pk <= afterKey)))
                return false;
            return pred->evaluate(*o);
        }
        // A row read back whose object this context has changed: its pending state answers.
        bool shadowed(const ObjectPtr& o, const QSet<ObjectId>& dirtyIds) const {
            // Keyed, `dirty` lacks the objects whose key was changed away from the constant, while
            // their rows still match: for "number == 5", an object changed from 5 to 6 comes back
            // as a row. So the object's own flags are asked, not the list.
            return keyed ? isPending(o.get()) : dirtyIds.contains(o->objectId());
        }
    };

    // `statement` false: only the pending objects that may match, without the statement's text.
    bool prepareFetch(const FetchRequest& r, Prepared* out, Error* error, bool statement = true) {
        // Checks the entity, binds the predicate and the sort paths to the model, compiles the
        // statement and collects the pending objects. Nothing is run yet, and false means that
        // `error` tells why.
        out->entity = model().entity(r.entity);
        if (!out->entity || !store().holdsEntity(out->entity->index)) {
            setError(error, Error::make(kCocoaErrorDomain, codes::BadRequest,
                                        QStringLiteral("The store has no entity named %1.").arg(r.entity)));
            return false;
        }
        out->pred = BoundPredicate::bind(r.predicate, model(), *out->entity, error);
        if (!out->pred)
            return false;
        // Enough to learn whether the store alone can answer; sort paths are not looked at here.
        if (!statement) {
            if (r.includesPendingChanges)
                collectPending(out);
            return true;
        }
        for (const SortDescriptor& s : r.sort) {
            sql::BoundSort b;
            if (!bindPath(model(), *out->entity, s.keyPath, &b.path, error))
                return false;
            b.ascending = s.ascending;
            b.comparison = s.comparison;
            out->sorts.push_back(b);
        }
        if (!sql::compile(model(), *out->entity, out->pred.get(), out->sorts, &out->query, error))
            return false;
        out->afterKey = r.afterKey;
        if (r.includesPendingChanges)
            collectPending(out);
        return true;
    }

    // The changed objects of the request's entity that may match: under a key comparison only those
    // filed under its constant (and those whose key is not known).
    void collectPending(Prepared* out) {
        // Needs the entity and the bound predicate in place. The objects are candidates only:
        // Prepared::matches still tests the whole predicate on each.
        const int ei = out->entity->index;
        auto [b, e] = pendingEntries(ei);
        if (const BoundNode* k = keyComparison(out->pred->root()); k && b != e) {
            // `pending` is set even if no candidate is found below, because rows of pending
            // objects may still have to be kept out of the answer.
            out->keyed = true;
            out->pending = true;
            // Lapsed entries are counted too. The number only has to be large enough, as
            // fetchObjects uses it to read more rows than asked for.
            out->pendingBound = qint64(e - b);
            KeyIndex& x = keyIndex(ei, *k->lhs.path.final);
            auto take = [&](Object* o) {
                // The index may hold objects that stopped being pending since the last sweep.
                if (o->m_ctx == q && isPending(o))
                    out->dirty.push_back(o->shared_from_this());
            };
            if (x.text) {
                if (auto it = x.texts.constFind(k->rhs.value.toString()); it != x.texts.cend())
                    for (Object* o : *it)
                        take(o);
            } else if (auto it = x.numbers.constFind(k->rhs.value.toLongLong()); it != x.numbers.cend()) {
                for (Object* o : *it)
                    take(o);
            }
            if (!x.unknown.isEmpty()) // an emptied set still walks all its slots
                for (Object* o : x.unknown)
                    take(o);
            return;
        }
        for (; b != e; ++b)
            if ((*b->o).*b->flag)
                out->dirty.push_back(b->o);
        // Here the list is complete, so its size answers both questions exactly.
        out->pending = !out->dirty.empty();
        out->pendingBound = qint64(out->dirty.size());
    }

    // A statement's text and its paging. The limit and offset are bound, so that fetches that differ
    // only in them share one prepared statement.
    struct Sql {
        QByteArray text;
        bool paged = false;
        qint64 limit = -1, offset = 0;
        qint64 afterKey = 0;
    };

    // The parameters come in a fixed order: those of the condition, then the key, then limit and
    // offset. runRows binds them by position in that order.
    Sql sqlFor(const Prepared& p, const QByteArray& what, qint64 limit, qint64 offset, bool ordered) {
        Sql out;
        QByteArray& s = out.text;
        s = "SELECT " + what + " FROM " + p.entity->table + " t0" + p.query.joins;
        if (!p.query.where.isEmpty())
            s += " WHERE " + p.query.where;
        if (p.afterKey > 0) {
            s += p.query.where.isEmpty() ? " WHERE t0.Z_PK > ?" : " AND t0.Z_PK > ?";
            out.afterKey = p.afterKey;
        }
        if (ordered)
            s += " ORDER BY " + p.query.orderBy;
        if (limit > 0 || offset > 0) {
            s += " LIMIT ? OFFSET ?";
            out.paged = true;
            // SQLite takes OFFSET only with a LIMIT, and a negative limit means none: a request
            // with offset 20 and no limit binds -1 and 20.
            out.limit = limit > 0 ? limit : -1;
            out.offset = std::max<qint64>(offset, 0);
        }
        return out;
    }

    // Calls `row` for each row while the statement stands on it; the statement must not be kept.
    // On a failure part of the rows may have been delivered, so callers drop their result when
    // this returns false.
    bool runRows(const Sql& sqlText, const sql::Query& q0, Error* error,
                 const std::function<void(sqlite3_stmt*)>& row) {
        Store::Stmt s = store().prepare(sqlText.text, error);
        if (!s)
            return false;
        for (qsizetype i = 0; i < q0.binds.size(); ++i)
            sql::bind(s.get(), int(i + 1), q0.binds[i]);
        // With two values in the condition, the key takes parameter 3 and limit and offset take 4
        // and 5; without a key they take 3 and 4.
        int at = int(q0.binds.size());
        if (sqlText.afterKey > 0)
            sqlite3_bind_int64(s.get(), ++at, sqlText.afterKey);
        if (sqlText.paged) {
            sqlite3_bind_int64(s.get(), at + 1, sqlText.limit);
            sqlite3_bind_int64(s.get(), at + 2, sqlText.offset);
        }
        for (;;) {
            int rc = sqlite3_step(s.get());
            if (rc == SQLITE_ROW) {
                row(s.get());
                continue;
            }
            if (rc == SQLITE_DONE)
                return true;
            setError(error, store().sqliteError(rc, QStringLiteral("Fetching")));
            return false;
        }
    }

    // Sorts in memory what the statement would have sorted, for answers that mix rows and pending
    // objects. The keys are read once per object, since following a path for each comparison could
    // load faults many times over.
    void sortObjects(std::vector<ObjectPtr>& objs, const std::vector<sql::BoundSort>& sorts) {
        struct Keyed {
            ObjectPtr o;
            std::vector<QVariant> keys;
            qint64 pk;
        };
        std::vector<Keyed> k;
        k.reserve(objs.size());
        for (auto& o : objs) {
            Keyed x{o, {}, o->objectId().pk};
            for (const auto& s : sorts) {
                QVariant v = pathValue(*o, s.path);
                // To-ones are compared as integers by their key, which is why the type below
                // becomes Int64 for them.
                if (s.path.kind == BoundPath::ObjectRef && v.isValid())
                    v = qlonglong(v.value<ObjectId>().pk);
                x.keys.push_back(v);
            }
            k.push_back(std::move(x));
        }
        std::stable_sort(k.begin(), k.end(), [&](const Keyed& a, const Keyed& b) {
            for (size_t i = 0; i < sorts.size(); ++i) {
                const auto& s = sorts[i];
                AttrType t = s.path.kind == BoundPath::Attribute ? s.path.type : AttrType::Int64;
                int c = valuerules::compare(t, a.keys[i], b.keys[i], s.comparison);
                if (c != 0)
                    return s.ascending ? c < 0 : c > 0;
            }
            // Equal sort keys, or no sort at all, leave the order to the primary key, ascending
            // whatever the directions of the sort.
            return a.pk < b.pk;
        });
        for (size_t i = 0; i < k.size(); ++i)
            objs[i] = std::move(k[i].o);
    }

    // Unsorted, objects come in the order of their keys, and a new object's temporary key is below
    // every stored one: when enough new objects match, the store cannot add to the answer.
    bool answerFromInserted(const FetchRequest& r, const Prepared& p, std::vector<ObjectPtr>* out) {
        // Called for a request without sort and offset and with a limit above 0. If three new
        // objects match a limit of 2, the two with the lowest temporary keys are the answer and no
        // statement runs; with fewer matches than the limit the store has to be asked.
        std::vector<ObjectPtr> res;
        for (const auto& dobj : p.dirty)
            if (dobj->m_inserted && dobj->m_id.isTemporary() && p.matches(dobj))
                res.push_back(dobj);
        if (res.size() < size_t(r.limit))
            return false;
        sortObjects(res, p.sorts);
        res.resize(size_t(r.limit));
        *out = std::move(res);
        return true;
    }

    bool fetchObjects(const FetchRequest& r, std::vector<ObjectPtr>* out, Error* error) {
        // Runs the statement, turns rows into objects and, if the entity has pending objects,
        // replaces their rows by their pending state before sorting and paging. `out` is written
        // only on success.
        Prepared p;
        if (!prepareFetch(r, &p, error))
            return false;
        const bool pending = p.pending;
        if (pending && r.limit > 0 && r.offset == 0 && p.sorts.empty() && answerFromInserted(r, p, out))
            return true;
        qint64 limit = r.limit, offset = r.offset;
        // Rows of pending objects are dropped after reading, so more are read to make up for them.
        // For offset 10, limit 5 and 3 pending objects 18 rows are read from the start; at most 3
        // are dropped, and the 15 needed to reach the end of the page remain.
        if (pending && limit > 0)
            limit = r.offset + r.limit + p.pendingBound;
        // The offset counts in the merged answer, so it is applied in memory further down.
        if (pending)
            offset = 0;
        QSet<ObjectId> dirtyIds;
        if (!p.keyed)
            for (const auto& dobj : p.dirty)
                dirtyIds.insert(dobj->objectId());
        std::vector<ObjectPtr> res;
        // Without a sort or paging the rows come in the order of their keys: put in order here rather than
        // by the statement, which would sort whole rows (a look-up by an index of another column).
        const bool byKeyHere = p.sorts.empty() && limit <= 0 && offset <= 0 && p.afterKey <= 0;
        if (!runRows(sqlFor(p, selectList(*p.entity), limit, offset, !byKeyHere), p.query, error,
                     [&](sqlite3_stmt* s) {
                         // The object is made or found even if the row is then left out, because
                         // the decision rests on the object's own state.
                         ObjectPtr o = objectForRow(*p.entity, s);
                         if (pending && p.shadowed(o, dirtyIds))
                             return;
                         res.push_back(std::move(o));
                     }))
            return false;
        // With pending objects sortObjects does this below, for the merged list.
        if (byKeyHere && !pending)
            std::sort(res.begin(), res.end(),
                      [](const ObjectPtr& a, const ObjectPtr& b) { return a->m_id.pk < b->m_id.pk; });
        if (pending) {
            // The pending objects join with the values they hold now: one that was changed to
            // match comes in, one that no longer matches stays out.
            for (const auto& dobj : p.dirty)
                if (p.matches(dobj))
                    res.push_back(dobj);
            sortObjects(res, p.sorts);
            // The offset is cut to the size of the answer, so a page past the end is empty.
            if (r.offset > 0)
                res.erase(res.begin(), res.begin() + std::min<qsizetype>(r.offset, qsizetype(res.size())));
            if (r.limit > 0 && res.size() > size_t(r.limit))
                res.resize(size_t(r.limit));
        }
        *out = std::move(res);
        return true;
    }
    void refillKeepingChanges(Object* o, sqlite3_stmt* s);
    template <class Fill>
    void keepChangesOver(Object* o, const Fill& fill);
    std::unique_ptr<PackedRow> rowAfterSave(const SaveNotice& n, const SavedObject& s, bool inserted) const;
    std::unique_ptr<PackedRow> rowAfterInsert(const SaveNotice& n, const Object& o) const;
    bool savedRef(const SaveNotice& n, QVariant& v) const;
    void refreshLoaded(const std::vector<ObjectPtr>& objects);

    // ---- save: the steps of Context::save, in their order, and their helpers
    struct RowWrite;
    struct SavePlan;
    enum class PendingKind { Inserted, Updated, Deleted };
    bool validatePending(Error* error);
    void validateObject(const ObjectPtr& o, PendingKind kind, QVariantList& errors);
    // `e` is the check's error, set only while a refusal is added to `errors`.
    void validateProperty(Object& o, const PropertyDesc& p, QVariantList& errors, Error& e);
    bool assignKeys(SavePlan& plan, Error* error);
    QVariant storedRef(const SavePlan& plan, const QVariant& v) const;
    bool detectConflicts(SavePlan& plan, Error* error);
    bool checkVersion(SavePlan& plan, RowWrite& w, QVariantList& conflicts, Error* error);
    // The stored versions of the rows of many changed objects, one statement per group of one entity:
    // by entity index and key (a gone row is missing).
    bool readVersions(QHash<QPair<int, qint64>, qint64>& versions, Error* error);
    // Filled by detectConflicts for a large save and emptied when it returns; versionsRead tells
    // checkVersion whether to look here or to read the single row.
    QHash<QPair<int, qint64>, qint64> versions;
    bool versionsRead = false;
    bool storedRow(Object* o, qint64* opt, QVariantMap* row);
    bool writeChanges(const SavePlan& plan, Error* error);
    bool writeInserts(const SavePlan& plan, Error* error);
    bool writeUpdates(const SavePlan& plan, Error* error);
    bool writeJoins(const SavePlan& plan, const Object& o, qint64 pk, Error* error);
    bool writeDeletes(const SavePlan& plan, Error* error);
    bool writeKeyCounters(const SavePlan& plan, Error* error);
    SaveNotice finishSave(const SavePlan& plan);
    QList<QPair<int, ObjectId>> savedTargets(const SavePlan& plan, const Object& o, bool changedOnly) const;
};

// ================================================================= Object

Object::ToManyState* Object::toManyState(int prop, bool create) const {
    // A short list is searched in order. The pointer leads into a vector and ends when another
    // list is created for this object, so do not hold it across a call with `create`.
    for (auto& s : m_toMany)
        if (s.prop == prop)
            return &s;
    if (!create)
        return nullptr;
    m_toMany.push_back(ToManyState{prop, false, false, {}});
    return &m_toMany.back();
}

// Whether a committed value was recorded. It stays true when the property is set back to that
// value; differsFrom tells whether there is a difference.
bool Object::isDirty(int prop) const {
    for (const auto& o : m_old)
        if (o.prop == prop)
            return true;
    return false;
}

bool Object::fireFault(Error* error) {
    // Once the context is gone a loaded object goes on answering, while a fault has no store to
    // read from.
    if (!m_ctx) {
        if (m_fault) {
            setError(error, Error::make(kCocoaErrorDomain, codes::ObjectGone,
                                        QStringLiteral("The object is no longer in a context.")));
            return false;
        }
        return true;
    }
    return m_ctx->d->fireFault(this, error);
}

QVariant Object::value(int prop) const {
    if (prop < 0 || size_t(prop) >= m_entity->properties.size())
        return {};
    // Reading is allowed on a const object, but the first read may have to load the row.
    if (m_fault && !const_cast<Object*>(this)->fireFault())
        return {};
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    if (p.isToMany()) {
        QVariantList out;
        // The members are returned as ids, sorted, without making objects for them.
        for (const ObjectId& id : toManyIds(p.name))
            out.push_back(QVariant::fromValue(id));
        return out;
    }
    const QVariant v = heldValue(prop);
    // The held id can be a temporary one from before the target was saved; callers are given the
    // permanent id.
    if (p.isToOne() && v.isValid() && m_ctx)
        return QVariant::fromValue(m_ctx->d->resolve(v.value<ObjectId>()));
    return v;
}

bool Object::intValue(int prop, int64_t* out) const {
    // A short way past QVariant for rows that are still packed. False does not mean that there is
    // no value, but that the caller has to use value(): the object is not packed, the property was
    // changed, or its type does not fit. No fault is loaded here.
    if (!m_packed || prop < 0 || size_t(prop) >= m_entity->properties.size() ||
        (!m_overlay.empty() && overlaid(prop)))
        return false;
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    if (!p.isAttribute() || !p.isStored())
        return false;
    switch (p.type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
    case AttrType::Bool:
        // A null reads as 0 with the result true, so this way cannot tell null from zero.
        if (!m_packed->intAt(p, out))
            *out = 0;
        if (p.type == AttrType::Bool)
            *out = *out != 0 ? 1 : 0;
        return true;
    default:
        return false;
    }
}

Q_ALWAYS_INLINE const PropertyDesc* Object::packedAttribute(int prop, AttrType type) const {
    // The conditions shared by the typed readers below. A property set beside the packed row is
    // refused, because the row still has its old value.
    if (!m_packed || prop < 0 || size_t(prop) >= m_entity->properties.size() ||
        (!m_overlay.empty() && overlaid(prop)))
        return nullptr;
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    return p.isAttribute() && p.isStored() && p.type == type ? &p : nullptr;
}

// False sends the caller to value(). The view owns no bytes of its own, so it should be used
// before the object is changed or refreshed.
bool Object::textBytes(int prop, QByteArrayView* out, bool* none) const {
    const PropertyDesc* p = packedAttribute(prop, AttrType::String);
    return p && m_packed->textAt(*p, out, none);
}

bool Object::decimalValue(int prop, Decimal* out, bool* none) const {
    const PropertyDesc* p = packedAttribute(prop, AttrType::Decimal);
    // False means that this way cannot answer; a null value is an answer and gives true with
    // `none` set. dateSeconds works alike.
    if (!p)
        return false;
    *none = !m_packed->decimalAt(*p, out);
    return true;
}

bool Object::dateSeconds(int prop, double* out, bool* none) const {
    const PropertyDesc* p = packedAttribute(prop, AttrType::Date);
    if (!p)
        return false;
    *none = !m_packed->realAt(*p, out);
    return true;
}

bool Object::toOneId(int prop, ObjectId* out) const {
    // Needs the context as well, because the stored key is passed through resolve like the ids
    // that value() returns.
    if (!m_packed || !m_ctx || prop < 0 || size_t(prop) >= m_entity->properties.size() ||
        (!m_overlay.empty() && overlaid(prop)))
        return false;
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    if (!p.isToOne())
        return false;
    int64_t pk = 0;
    // No key in the row: the answer is a null id, and the result is still true.
    if (!m_packed->intAt(p, &pk)) {
        *out = ObjectId();
        return true;
    }
    *out = m_ctx->d->resolve(ObjectId{m_model->entities()[size_t(p.destEntity)].number, pk});
    return true;
}

QVariant Object::value(QStringView key) const {
    // The range check is left to value(int), which returns an invalid value for an index outside
    // the entity.
    return value(m_entity->propertyIndex(key));
}

QVariant Object::valueForKeyPath(QStringView keyPath) const {
    BoundPath path;
    // A path that does not fit the entity gives an invalid value, with no error to tell it from a
    // null.
    if (!bindPath(*m_model, *m_entity, keyPath.toString(), &path, nullptr))
        return {};
    return pathValue(const_cast<Object&>(*this), path);
}

bool Object::checkWritable(int prop) const {
    // Refuses a detached or deleted object and an index out of range; a fault is loaded first,
    // because the setters need the old value. Callers may use the index without a further check
    // after this returned true.
    if (!m_ctx || m_deleted || prop < 0 || size_t(prop) >= m_entity->properties.size())
        return false;
    if (m_fault && !const_cast<Object*>(this)->fireFault())
        return false;
    return !m_gone;
}

static bool targetId(const QVariant& v, const PropertyDesc& p, const Context* ctx, ObjectId* out) {
    // Accepts no value, an object or an id as the target of a to-one; a missing target succeeds
    // with a null id, which clears the relationship. False means that the value is of another kind
    // or that the target does not belong here.
    if (!v.isValid()) {
        *out = ObjectId();
        return true;
    }
    if (v.typeId() == qMetaTypeId<ObjectPtr>()) {
        ObjectPtr t = v.value<ObjectPtr>();
        if (!t) {
            *out = ObjectId();
            return true;
        }
        // Objects of two contexts must not be linked, even if both stand for the same row; passing
        // the id is the way to do that.
        if (t->context() != ctx || t->isDeleted())
            return false;
        *out = t->objectId();
    } else if (v.typeId() == qMetaTypeId<ObjectId>()) {
        *out = ctx->resolveId(v.value<ObjectId>());
    } else {
        return false;
    }
    // destEntity is an index from 0 and an id's entity is a number from 1, so index 3 expects
    // number 4.
    return out->entity == p.destEntity + 1;
}

bool Object::setValue(int prop, const QVariant& v) {
    if (!checkWritable(prop))
        return false;
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    // To-many lists are changed with addToMany and removeFromMany.
    if (p.isToMany())
        return false;
    if (p.isToOne()) {
        ObjectId id;
        if (!targetId(v, p, m_ctx, &id))
            return false;
        m_ctx->d->setToOne(this, p, id, true, true);
        return true;
    }
    bool ok = false;
    // Brings the value to the form in which the attribute is held, so that the comparison below is
    // between like and like. A value that cannot be converted is refused and nothing changes.
    QVariant nv = valuerules::normalize(p.type, v, &ok);
    if (!ok)
        return false;
    const QVariant cur = heldValue(prop);
    // Setting an equal value succeeds without marking the object or sending a notice. The types
    // must agree too, and values of type Value are compared as blobs further down.
    if (cur.isValid() == nv.isValid() && (!nv.isValid() || valuerules::compare(p.type, cur, nv) == 0) &&
        p.type != AttrType::Value && cur.typeId() == nv.typeId()) {
        // Decimals that compare equal can still be written differently; if their texts differ, the
        // new form is taken as a change.
        if (p.type != AttrType::Decimal || cur.value<Decimal>().toString() == nv.value<Decimal>().toString())
            return true;
    }
    if (p.type == AttrType::Value && cur.isValid() && nv.isValid() && cur.value<Blob>() == nv.value<Blob>())
        return true;
    changeHeld(prop, p, std::move(nv));
    return true;
}

void Object::changeHeld(int prop, const PropertyDesc& p, QVariant&& nv) {
    // A transient attribute is not saved, so its change records no old value and does not make the
    // object updated. It is still refiled and reported.
    if (!p.transient)
        m_ctx->d->noteChange(this, prop);
    setHeld(prop, std::move(nv));
    m_ctx->d->valueChanged(this, prop);
    m_ctx->notifyValueChanged(*this, p.name);
}

bool Object::setToOneValue(int prop, const ObjectPtr& target) {
    if (!checkWritable(prop))
        return false;
    // Does for a target object what setValue does, without packing it into a QVariant. A property
    // that is not a to-one is handed on to setValue.
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    if (!p.isToOne())
        return setValue(prop, target ? QVariant::fromValue(target) : QVariant());
    // The target as targetId takes it.
    ObjectId id;
    if (target) {
        if (target->context() != m_ctx || target->isDeleted())
            return false;
        id = target->objectId();
        if (id.entity != p.destEntity + 1)
            return false;
    }
    m_ctx->d->setToOne(this, p, id, true, true);
    return true;
}

bool Object::setValue(QStringView key, const QVariant& v) {
    return setValue(m_entity->propertyIndex(key), v);
}

bool Object::setPrimitiveValue(QStringView key, const QVariant& v) {
    // Sets the held value alone: no notice is sent, no inverse is kept up, and the value is not
    // compared with the present one. Callers who change a to-one this way have to bring the other
    // side into line themselves.
    int prop = m_entity->propertyIndex(key);
    if (!checkWritable(prop))
        return false;
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    if (p.isToMany())
        return false;
    QVariant nv;
    if (p.isToOne()) {
        ObjectId id;
        if (!targetId(v, p, m_ctx, &id))
            return false;
        nv = id.isNull() ? QVariant() : QVariant::fromValue(id);
    } else {
        bool ok = false;
        nv = valuerules::normalize(p.type, v, &ok);
        if (!ok)
            return false;
    }
    // A primitive change is still a change: it is saved with the object.
    if (!p.transient)
        m_ctx->d->noteChange(this, prop);
    setHeld(prop, nv);
    m_ctx->d->valueChanged(this, prop);
    return true;
}

ObjectPtr Object::toOne(QStringView key) const {
    // Null for an unknown key, a property that is no to-one, a detached object or an empty
    // relationship.
    int prop = m_entity->propertyIndex(key);
    if (prop < 0 || !m_entity->properties[size_t(prop)].isToOne() || !m_ctx)
        return nullptr;
    QVariant v = value(prop);
    if (!v.isValid())
        return nullptr;
    // The object may be a fault: its row is read when a value is first asked for, so a non-null
    // result does not prove that the row exists.
    return m_ctx->objectWithId(v.value<ObjectId>());
}

bool Object::setToOne(QStringView key, const ObjectPtr& target) {
    return setValue(key, target ? QVariant::fromValue(target) : QVariant());
}

QList<ObjectId> Object::toManyIds(QStringView key) const {
    // An unknown key, a detached object and a fault that cannot be loaded all give an empty list,
    // the same as a relationship without members.
    int prop = m_entity->propertyIndex(key);
    if (prop < 0 || !m_entity->properties[size_t(prop)].isToMany() || !m_ctx)
        return {};
    if (m_fault && !const_cast<Object*>(this)->fireFault())
        return {};
    auto& st = m_ctx->d->loadToMany(const_cast<Object*>(this), m_entity->properties[size_t(prop)]);
    QList<ObjectId> out;
    out.reserve(st.ids.size());
    // The set may hold members by the temporary ids they were added with.
    for (const ObjectId& id : st.ids)
        out.push_back(m_ctx->d->resolve(id));
    // The set has no order of its own; sorting makes repeated calls agree.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<ObjectPtr> Object::toMany(QStringView key) const {
    std::vector<ObjectPtr> out;
    if (!m_ctx)
        return out;
    // Members not in memory come as faults, so walking a long list and reading each costs one
    // statement per object.
    for (const ObjectId& id : toManyIds(key))
        if (ObjectPtr o = m_ctx->objectWithId(id))
            out.push_back(o);
    return out;
}

bool Object::addToMany(QStringView key, const ObjectPtr& target) {
    int prop = m_entity->propertyIndex(key);
    // checkWritable comes before the property is looked up by index, since it is what catches an
    // unknown key.
    if (!target || !checkWritable(prop) || !m_entity->properties[size_t(prop)].isToMany())
        return false;
    return m_ctx->d->changeToMany(this, m_entity->properties[size_t(prop)], target.get(), true);
}

bool Object::removeFromMany(QStringView key, const ObjectPtr& target) {
    int prop = m_entity->propertyIndex(key);
    if (!target || !checkWritable(prop) || !m_entity->properties[size_t(prop)].isToMany())
        return false;
    return m_ctx->d->changeToMany(this, m_entity->properties[size_t(prop)], target.get(), false);
}

QVariantMap Object::committedValues(const QStringList& keys) const {
    // The values as last read or saved, by property name; with no keys given, each property except
    // the transient ones. A new object has none and gives an empty map.
    QVariantMap out;
    if (m_inserted || m_id.isTemporary())
        return out;
    if (m_fault && !const_cast<Object*>(this)->fireFault())
        return out;
    auto one = [&](const PropertyDesc& p) {
        if (p.isAttribute() && p.transient)
            return;
        if (p.isToMany()) {
            // As stored: read from the store, not from this context.
            QVariantList ids;
            if (m_ctx && p.inverseIndex >= 0) {
                const EntityDesc& dest = m_model->entities()[size_t(p.destEntity)];
                const PropertyDesc& inv = dest.properties[size_t(p.inverseIndex)];
                QByteArray sqlText = p.manyToMany ? "SELECT " + p.joinOtherColumn + " FROM " + p.joinTable +
                                                        " WHERE " + p.joinSelfColumn + " = ? ORDER BY 1"
                                                  : "SELECT Z_PK FROM " + dest.table + " WHERE " +
                                                        inv.column + " = ? ORDER BY Z_PK";
                Store::Stmt s = m_ctx->store().prepare(sqlText, nullptr);
                if (s) {
                    sqlite3_bind_int64(s.get(), 1, m_id.pk);
                    while (sqlite3_step(s.get()) == SQLITE_ROW)
                        ids.push_back(
                            QVariant::fromValue(ObjectId{dest.number, sqlite3_column_int64(s.get(), 0)}));
                }
            }
            out.insert(p.name, ids);
            return;
        }
        // The held value is the committed one unless an old value was recorded, which then
        // replaces it.
        QVariant v = heldValue(p.index);
        for (const auto& o : m_old)
            if (o.prop == p.index)
                v = o.value;
        out.insert(p.name, v);
    };
    if (keys.isEmpty()) {
        for (const PropertyDesc& p : m_entity->properties)
            one(p);
    } else {
        for (const QString& k : keys)
            if (const PropertyDesc* p = m_entity->property(k))
                one(*p);
    }
    return out;
}

void Context::prefetchToMany(const std::vector<ObjectPtr>& objects, QStringView key) {
    const EntityDesc* e = nullptr;
    const PropertyDesc* p = nullptr;
    std::vector<Object*> owners;
    for (const ObjectPtr& o : objects) {
        // Only loaded, saved objects of this context can be read in a group; the others are passed
        // over and load their lists singly when asked.
        if (!o || o->m_ctx != this || o->m_fault || o->m_inserted || o->m_id.isTemporary())
            continue;
        // The first usable object decides the entity and the property. Only one-to-many is
        // handled; for another kind of property the call does nothing.
        if (!e) {
            e = o->m_entity;
            p = e->property(key);
            if (!p || !p->isToMany() || p->manyToMany || p->inverseIndex < 0)
                return;
        }
        if (o->m_entity != e)
            continue;
        // A loaded list may carry changes of this context and is not read again.
        if (Object::ToManyState* st = o->toManyState(p->index, false); st && st->loaded)
            continue;
        owners.push_back(o.get());
    }
    // Each object once: a repeated one would have its pending members counted twice.
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    if (!owners.empty())
        d->prefetchToMany(owners, *p);
}

QHash<ObjectId, QList<ObjectId>> Context::storedToManyIds(const QList<ObjectId>& objects, QStringView key,
                                                          Error* error) {
    // Reads the store alone: pending changes of this context do not show, and no objects are made.
    // The first id decides the entity, and ids of other entities are left out.
    QHash<ObjectId, QList<ObjectId>> out;
    const EntityDesc* e = objects.isEmpty() ? nullptr : model().entityByNumber(objects.front().entity);
    const PropertyDesc* p = e ? e->property(key) : nullptr;
    if (!p || !p->isToMany())
        return out;
    std::vector<qint64> keys;
    keys.reserve(size_t(objects.size()));
    for (const ObjectId& id : objects)
        if (id.entity == e->number && !id.isTemporary() && !id.isNull() && !out.contains(id)) {
            // Entered before the read, so an owner without members has an empty list in the answer
            // and a repeated id is read once. If a statement fails, `error` is set and the lists
            // hold what was read until then.
            out.insert(id, {});
            keys.push_back(id.pk);
        }
    const int destNumber = model().entities()[size_t(p->destEntity)].number;
    d->readToManyRows(
        *p, keys,
        [&](qint64 owner, qint64 member) {
            out[ObjectId{e->number, owner}].push_back(ObjectId{destNumber, member});
        },
        error);
    return out;
}

QVariant Object::committedValue(int prop) const {
    // One property of what committedValues gives, for stored attributes and to-ones; a to-many or
    // transient property gives an invalid value.
    if (m_inserted || m_id.isTemporary() || prop < 0 || size_t(prop) >= m_entity->properties.size())
        return {};
    if (m_fault && !const_cast<Object*>(this)->fireFault())
        return {};
    const PropertyDesc& p = m_entity->properties[size_t(prop)];
    if (p.isToMany() || (p.isAttribute() && p.transient))
        return {};
    QVariant v = heldValue(prop);
    for (const auto& o : m_old)
        if (o.prop == prop)
            v = o.value;
    return v;
}

QStringList Object::changedKeys() const {
    QStringList out;
    // For a new object, each stored property that has a value counts as changed.
    if (m_inserted) {
        for (const PropertyDesc& p : m_entity->properties)
            if (p.isStored() && heldValue(p.index).isValid())
                out << p.name;
        return out;
    }
    // A property that was changed and set back is left out: 5, then 6, then 5 again has an old
    // value recorded but no difference.
    for (const auto& o : m_old)
        if (differsFrom(o))
            out << m_entity->properties[size_t(o.prop)].name;
    // Lists are known only by their mark. There is no old list to compare with, so a member added
    // and removed again still counts.
    for (const auto& s : m_toMany)
        if (s.changed)
            out << m_entity->properties[size_t(s.prop)].name;
    return out;
}

bool Object::differsFrom(const OldValue& o) const {
    // Two missing values are the same, and one missing value is a difference. To-ones compare by
    // id and values of type Value as blobs; the others use the QVariant comparison.
    const QVariant cur = heldValue(o.prop);
    const PropertyDesc& p = m_entity->properties[size_t(o.prop)];
    const bool same = cur.isValid() == o.value.isValid() &&
                      (!cur.isValid() ||
                       (p.isToOne() ? cur.value<ObjectId>() == o.value.value<ObjectId>()
                                    : (p.type == AttrType::Value ? cur.value<Blob>() == o.value.value<Blob>()
                                                                 : cur == o.value)));
    return !same;
}

void Object::changedStoredProps(std::vector<int>& out) const {
    // As changedKeys, but by index and for columns only; changed lists are left to writeJoins. The
    // vector is the caller's, so that it can be used again.
    out.clear();
    if (m_inserted) {
        for (const PropertyDesc& p : m_entity->properties)
            if (p.isStored() && heldValue(p.index).isValid())
                out.push_back(p.index);
        return;
    }
    for (const auto& o : m_old)
        if (m_entity->properties[size_t(o.prop)].isStored() && differsFrom(o))
            out.push_back(o.prop);
}

QVariantMap Object::changedValues() const {
    QVariantMap out;
    for (const QString& k : changedKeys())
        out.insert(k, value(k));
    return out;
}

// ================================================================= Context

Context::Context(std::shared_ptr<Store> store, QObject* parent)
    : QObject(parent), m_store(std::move(store)), d(std::make_unique<ContextPrivate>(this)) {}

Context::~Context() {
    // Objects may be held by others after the context is gone. Detaching them clears their pointer
    // to it, so that a later call finds no context instead of a dead one.
    for (auto it = d->registry.begin(); it != d->registry.end(); ++it)
        if (ObjectPtr o = it->lock())
            d->detach(o.get());
    // The pending lists are walked as well, so that an object in them is detached whether or not
    // the registry still lists it.
    for (auto* v : {&d->inserted, &d->updated, &d->deleted})
        for (auto& o : *v)
            d->detach(o.get());
}

void Context::connectNotify(const QMetaMethod& signal) {
    // Counts the receivers of objectValueChanged, which notifyValueChanged uses to skip the work
    // when there are none.
    if (signal == QMetaMethod::fromSignal(&Context::objectValueChanged))
        ++m_valueObservers;
}

void Context::disconnectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&Context::objectValueChanged) && m_valueObservers > 0)
        --m_valueObservers;
}

void Context::notifyValueChanged(const Object& o, const QString& key) {
    // Most contexts have no observer of single values; skip building the notice for them.
    if (m_valueObservers > 0)
        Q_EMIT objectValueChanged(o.objectId(), key);
}

ObjectId Context::resolveId(const ObjectId& id) const {
    return d->resolve(id);
}

QString Context::uriForObject(const Object& object) const {
    return m_store->uriForId(object.objectId());
}

ObjectPtr Context::insert(const QString& entity, bool plain) {
    // Returns null, with a warning in the log, for an entity that the model does not know or this
    // store does not hold.
    const EntityDesc* e = model().entity(entity);
    if (!e || !m_store->holdsEntity(e->index)) {
        qWarning() << "store: no entity" << entity;
        return nullptr;
    }
    ObjectPtr o = d->makeObject(*e, plain);
    // The temporary id stands until finishSave replaces it.
    o->m_id = ObjectId{e->number, m_store->nextTemporaryKey()};
    o->m_values = e->insertValues;
    // Set before the object's own code can run: with the flag up, noteChange records no old values
    // and values set in awakeFromInsert are simply part of the new object.
    o->m_inserted = true;
    d->registerObject(o);
    d->addPending(d->inserted, &Object::m_inserted, o);
    // Last, when the object is registered and pending, so that it can set values and link itself
    // to others.
    o->awakeFromInsert();
    return o;
}

void Context::deleteObject(const ObjectPtr& o) {
    if (!o || o->m_ctx != this || o->m_deleted)
        return;
    // The values are needed to pass the delete on. If the row is gone there is nothing to delete,
    // and the call has no effect.
    if (o->m_fault && !o->fireFault())
        return;
    // There is no row to delete, so nothing waits for the save: relationships are cleared at once
    // and the object leaves the context. Its entries in the pending lists lapse because both flags
    // end up false.
    if (o->m_inserted) {
        // An object never saved just leaves, after its relationships are cleared.
        o->m_inserted = false;
        // Set for the time of the propagation, so that code reached from there treats the object
        // as one that goes and a cascade back to it stops.
        o->m_deleted = true;
        d->propagateDelete(o.get());
        o->m_deleted = false;
        d->unregister(o.get());
        d->detach(o.get());
        return;
    }
    // Clearing this lapses the entry as updated: a row that is deleted is not updated first. The
    // effects on related objects wait for processPendingChanges.
    o->m_updated = false;
    o->m_deleted = true;
    d->addPending(d->deleted, &Object::m_deleted, o);
}

ObjectPtr Context::objectWithId(const ObjectId& id0) {
    // Gives an object without asking the store: a known one if it lives, else a new fault. The row
    // may not exist; existingObject is the call that finds out.
    const ObjectId id = d->resolve(id0);
    if (id.isNull())
        return nullptr;
    if (ObjectPtr o = d->lookup(id))
        return o;
    const EntityDesc* e = model().entityByNumber(id.entity);
    // A temporary id that is not registered has no row to load later, so no fault is made for it.
    if (!e || id.isTemporary())
        return nullptr;
    ObjectPtr o = d->makeObject(*e);
    o->m_id = id;
    o->m_fault = true;
    d->registerObject(o);
    return o;
}

ObjectPtr Context::existingObject(const ObjectId& id, Error* error) {
    ObjectPtr o = objectWithId(id);
    if (!o) {
        setError(error, Error::make(kCocoaErrorDomain, codes::ObjectGone, QStringLiteral("No such object.")));
        return nullptr;
    }
    // Loading the fault proves that the row is there. An object already in memory is not checked
    // again.
    if (!o->fireFault(error))
        return nullptr;
    return o;
}

ObjectPtr Context::registeredObject(const ObjectId& id) const {
    return d->lookup(id);
}

std::vector<ObjectPtr> Context::registeredObjects() const {
    // Strong references to what lives now. Callers loop over this copy while they detach or change
    // objects, which may alter the registry.
    std::vector<ObjectPtr> out;
    out.reserve(size_t(d->registry.size()));
    for (auto it = d->registry.begin(); it != d->registry.end(); ++it)
        if (ObjectPtr o = it->lock())
            out.push_back(o);
    return out;
}

void Context::setRetainsRegisteredObjects(bool on) {
    m_retains = on;
    // Cleared in both cases: turning retention off releases the objects, and turning it on again
    // starts a fresh round.
    d->retained.clear();
    d->retainOrder.clear();
    d->handCredit = d->roundLeft = d->heldThisRound = d->heldLastRound = 0;
    if (on)
        for (const ObjectPtr& o : registeredObjects()) {
            // Objects that are here already start as unused, unlike newcomers, so the hand can let
            // them go at its first pass.
            o->m_usedAgain = false;
            d->retained.insert(o->m_id, ContextPrivate::Retained{o});
            d->retainOrder.push_back(o->m_id);
        }
}

qsizetype Context::retainedObjectCount() const {
    return d->retained.size();
}

bool Context::hasChanges() const {
    // The lists may hold lapsed entries, so the flags are tested and not the sizes.
    for (const auto& o : d->inserted)
        if (o->m_inserted)
            return true;
    for (const auto& o : d->updated)
        if (o->m_updated)
            return true;
    for (const auto& o : d->deleted)
        if (o->m_deleted)
            return true;
    return false;
}

std::vector<ObjectPtr> Context::insertedObjects() const {
    // Lapsed entries are dropped first, so the copy returned holds objects that are pending now.
    d->compactAll();
    return d->inserted;
}
std::vector<ObjectPtr> Context::updatedObjects() const {
    d->compactAll();
    return d->updated;
}
std::vector<ObjectPtr> Context::deletedObjects() const {
    d->compactAll();
    return d->deleted;
}

void Context::processPendingChanges() {
    // By index and with the size read each time: a cascade appends to this list during the loop,
    // and the added objects are handled in the same pass.
    for (size_t i = 0; i < d->deleted.size(); ++i) {
        // A copy of the pointer, because the vector can move its contents when it grows.
        ObjectPtr o = d->deleted[i];
        if (o->m_deleted)
            d->propagateDelete(o.get());
    }
}

std::vector<ObjectPtr> Context::pendingObjects(const FetchRequest& r, Error* error) {
    std::vector<ObjectPtr> out;
    ContextPrivate::Prepared p;
    // The pending objects that match the request; its sort, limit and offset have no part in this,
    // and no rows are fetched.
    p.entity = model().entity(r.entity);
    if (!p.entity) {
        setError(error, Error::make(kCocoaErrorDomain, codes::BadRequest,
                                    QStringLiteral("The store has no entity named %1.").arg(r.entity)));
        return out;
    }
    p.pred = BoundPredicate::bind(r.predicate, model(), *p.entity, error);
    if (!p.pred)
        return out;
    d->collectPending(&p);
    // Collected objects are candidates, so the whole predicate is tested here.
    for (const ObjectPtr& o : p.dirty)
        if (!o->m_deleted && p.pred->evaluate(*o))
            out.push_back(o);
    return out;
}

std::vector<ObjectPtr> Context::fetch(const FetchRequest& r, Error* error) {
    // Before the fetch, so that objects read by the request before this one have had their chance
    // to be used.
    d->settleRetained();
    std::vector<ObjectPtr> out;
    if (!d->fetchObjects(r, &out, error))
        out.clear();
    return out;
}

QList<ObjectId> Context::fetchIds(const FetchRequest& r, Error* error) {
    QList<ObjectId> ids;
    ContextPrivate::Prepared p;
    if (!d->prepareFetch(r, &p, error))
        return ids;
    // Without pending objects the keys come straight from the store and no objects are made.
    // Otherwise the full fetch runs, which merges and pages the pending ones.
    if (!p.pending) {
        d->runRows(d->sqlFor(p, "t0.Z_PK", r.limit, r.offset, true), p.query, error, [&](sqlite3_stmt* s) {
            ids.push_back(ObjectId{p.entity->number, sqlite3_column_int64(s, 0)});
        });
        return ids;
    }
    for (const ObjectPtr& o : fetch(r, error))
        ids.push_back(o->objectId());
    return ids;
}

qint64 Context::count(const FetchRequest& r, Error* error) {
    ContextPrivate::Prepared p;
    if (!d->prepareFetch(r, &p, error))
        return -1;
    qint64 n = 0;
    if (!p.pending) {
        FetchRequest all = r;
        // Limit and offset are not part of the statement, because COUNT(*) gives a single row;
        // they are applied to the number at the end.
        if (!d->runRows(d->sqlFor(p, "COUNT(*)", 0, 0, false), p.query, error,
                        [&](sqlite3_stmt* s) { n = sqlite3_column_int64(s, 0); }))
            return -1;
    } else {
        // Counts the matching rows whose objects are not pending, then the pending objects that
        // match now. Say rows 1, 2 and 3 match, 2 was changed so that it no longer does, and one
        // new object does: 2 + 1 = 3.
        QSet<qint64> dirtyPks;
        if (!p.keyed)
            for (const auto& o : p.dirty)
                dirtyPks.insert(o->objectId().pk);
        if (!d->runRows(d->sqlFor(p, "t0.Z_PK", 0, 0, false), p.query, error, [&](sqlite3_stmt* s) {
                const qint64 pk = sqlite3_column_int64(s, 0);
                if (p.keyed) {
                    // A row whose object is not in memory cannot be pending, since the pending
                    // lists keep their objects alive and registered.
                    const ObjectPtr o = d->lookup(ObjectId{p.entity->number, pk});
                    if (!o || !ContextPrivate::isPending(o.get()))
                        ++n;
                } else if (!dirtyPks.contains(pk)) {
                    ++n;
                }
            }))
            return -1;
        for (const auto& o : p.dirty)
            if (p.matches(o))
                ++n;
    }
    // Ten matches with offset 8 and limit 5 give 2; an offset past the end gives 0.
    if (r.offset > 0)
        n = std::max<qint64>(0, n - r.offset);
    if (r.limit > 0)
        n = std::min<qint64>(n, r.limit);
    return n;
}

namespace {
// The values of key paths for every matching row, straight from the store.
bool fetchStoredColumns(ContextPrivate& d, const FetchRequest& r, const std::vector<BoundPath>& paths,
                        const std::function<void(sqlite3_stmt*)>& row, Error* error) {
    // The caller has checked that the entity exists, as the pointer is used without a test.
    // Pending changes are not seen here, so hasPendingChanges is asked first.
    const EntityDesc* e = d.model().entity(r.entity);
    auto pred = BoundPredicate::bind(r.predicate, d.model(), *e, error);
    if (!pred)
        return false;
    std::vector<sql::BoundSort> sorts;
    for (const SortDescriptor& s : r.sort) {
        sql::BoundSort b;
        if (!bindPath(d.model(), *e, s.keyPath, &b.path, error))
            return false;
        b.ascending = s.ascending;
        b.comparison = s.comparison;
        sorts.push_back(b);
    }
    sql::Query q;
    QList<QByteArray> cols;
    // The compiler is given the paths as well and returns one column text for each, in `cols`.
    if (!sql::compile(d.model(), *e, pred.get(), sorts, &q, error, &paths, &cols))
        return false;
    // Only the parts that sqlFor reads are filled in.
    ContextPrivate::Prepared p;
    p.entity = e;
    p.query = q;
    p.afterKey = r.afterKey;
    QByteArray what = cols.isEmpty() ? QByteArray("t0.Z_PK") : cols.join(", ");
    return d.runRows(d.sqlFor(p, what, r.limit, r.offset, true), q, error, row);
}

bool hasPendingChanges(ContextPrivate& d, const FetchRequest& r, Error* error) {
    // The fetch that follows makes its own statement: a sort or statement it cannot make fails there.
    ContextPrivate::Prepared p;
    // A failure answers true, which keeps the caller off the direct way to the store. It must then
    // look at `error` before it takes this for pending objects.
    if (!d.prepareFetch(r, &p, error, false))
        return true;
    return p.pending;
}
} // namespace

namespace {
// The request's columns: its properties to fetch, or every stored property.
bool boundColumns(const Context& c, const FetchRequest& r, QStringList* keys, std::vector<BoundPath>* paths,
                  Error* error) {
    const EntityDesc* e = c.model().entity(r.entity);
    if (!e || !c.store().holdsEntity(e->index)) {
        setError(error, Error::make(kCocoaErrorDomain, codes::BadRequest,
                                    QStringLiteral("The store has no entity named %1.").arg(r.entity)));
        return false;
    }
    *keys = r.propertiesToFetch;
    if (keys->isEmpty())
        for (const PropertyDesc& p : e->properties)
            if (p.isStored())
                *keys << p.name;
    for (const QString& k : *keys) {
        BoundPath bp;
        if (!bindPath(c.model(), *e, k, &bp, error))
            return false;
        paths->push_back(bp);
    }
    return true;
}
} // namespace

bool fetchRows(Context& c, const FetchRequest& r, const std::function<void(const FetchedRow&)>& each,
               Error* error) {
    // Two ways to the same rows: directly from the store if nothing of the entity is pending,
    // otherwise through objects, whose held values then answer. One FetchedRow serves for each
    // call of `each`, so the callback has to take what it needs before it returns.
    QStringList keys;
    std::vector<BoundPath> paths;
    if (!boundColumns(c, r, &keys, &paths, error))
        return false;
    ContextPrivate& d = ContextPrivate::of(c);
    FetchedRow row(c.model(), paths);
    Error perr;
    if (!hasPendingChanges(d, r, &perr)) {
        // Nothing pending here: the rows answer without making objects.
        return fetchStoredColumns(
            d, r, paths,
            [&](sqlite3_stmt* s) {
                row.setStatement(s);
                each(row);
            },
            error);
    }
    // The question itself failed; this is tested first because the answer was true without meaning
    // pending objects.
    if (perr.isSet()) {
        setError(error, perr);
        return false;
    }
    // fetch returns an empty list on failure, so an error of its own is needed to tell that from
    // no matches, even if the caller passed none.
    Error ferr;
    const std::vector<ObjectPtr> objs = c.fetch(r, &ferr);
    if (ferr.isSet()) {
        setError(error, ferr);
        return false;
    }
    std::vector<QVariant> values(paths.size());
    // Given once by address; the loop below overwrites the same vector for each object.
    row.setValues(&values);
    for (const ObjectPtr& o : objs) {
        for (size_t i = 0; i < paths.size(); ++i)
            values[i] = pathValue(*o, paths[i]);
        each(row);
    }
    return true;
}

QList<QVariantMap> Context::fetchDictionaries(const FetchRequest& r, Error* error) {
    QList<QVariantMap> out;
    QStringList keys;
    std::vector<BoundPath> paths;
    if (!boundColumns(*this, r, &keys, &paths, error))
        return out;
    FetchRequest named = r;
    // The names are settled here, so that fetchRows uses the same columns in the same order as
    // `order`.
    named.propertiesToFetch = keys;
    // The keys in the map's order, so that each goes in at the end without a search (a key named twice
    // keeps its last value, as inserting in the request's order would).
    std::vector<int> order(size_t(keys.size()));
    std::iota(order.begin(), order.end(), 0);
    // For the keys "b" and "a" the order is 1, 0. The sort is stable, so of two equal names the
    // later one in the request is inserted last.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    const bool ok = fetchRows(
        *this, named,
        [&](const FetchedRow& row) {
            QVariantMap m;
            for (int i : order)
                m.insert(m.cend(), keys[i], row.value(i));
            out.push_back(m);
        },
        error);
    // Rows gathered before a failure are thrown away, so the result is complete or empty.
    if (!ok)
        out.clear();
    return out;
}

QVariant Context::sum(const FetchRequest& r, const QString& keyPath, Error* error) {
    const EntityDesc* e = model().entity(r.entity);
    BoundPath bp;
    if (!e || !bindPath(model(), *e, keyPath, &bp, error) || bp.kind != BoundPath::Attribute) {
        // bindPath may have set a reason already; the general message is used only when there is
        // none.
        if (error && !error->isSet())
            *error = Error::make(kCocoaErrorDomain, codes::BadRequest,
                                 QStringLiteral("Cannot sum %1.").arg(keyPath));
        return {};
    }
    const bool dec = bp.type == AttrType::Decimal;
    // Decimals are added as decimals, which avoids the rounding of binary fractions; other types
    // are added as doubles. With no values the result is zero, while a failure gives an invalid
    // value.
    Decimal dtotal = Decimal::fromInt(0);
    double total = 0;
    auto add = [&](const QVariant& v) {
        // Missing values are skipped, and so are decimals that are not numbers: a single one would
        // otherwise spoil the total.
        if (!v.isValid())
            return;
        if (dec) {
            if (!v.value<Decimal>().isNaN())
                dtotal = dtotal.plus(v.value<Decimal>());
        } else {
            total += v.toDouble();
        }
    };
    Error perr;
    if (!hasPendingChanges(*d, r, &perr)) {
        if (!fetchStoredColumns(
                *d, r, {bp}, [&](sqlite3_stmt* s) { add(sql::readPath(s, 0, model(), bp)); }, error))
            return {};
    } else {
        // As in fetchRows: a failed check looks like pending objects until the error is read.
        if (perr.isSet()) {
            setError(error, perr);
            return {};
        }
        Error ferr;
        std::vector<ObjectPtr> objs = fetch(r, &ferr);
        if (ferr.isSet()) {
            setError(error, ferr);
            return {};
        }
        for (const ObjectPtr& o : objs)
            add(pathValue(*o, bp));
    }
    return dec ? QVariant::fromValue(dtotal) : QVariant(total);
}

void Context::rollback() {
    // New objects have no state to go back to, so they leave the context; whoever still holds one
    // has a detached object.
    for (auto& o : d->inserted)
        if (o->m_inserted) {
            o->m_inserted = false;
            d->unregister(o.get());
            d->detach(o.get());
        }
    for (auto* v : {&d->updated, &d->deleted})
        for (auto& o : *v) {
            // The recorded values are put back, which leaves each object as it was last read or
            // saved.
            for (const auto& old : o->m_old)
                o->setHeld(old.prop, old.value);
            o->m_old.clear();
            // m_propagated goes with the deletion, or a later delete of the same object would not
            // be passed on.
            o->m_updated = o->m_deleted = o->m_propagated = false;
        }
    d->inserted.clear();
    d->updated.clear();
    d->deleted.clear();
    // After the flags and lists, so that the per-entity entries and indexes release their objects
    // as well.
    d->clearPending();
    // Relationship lists are read again when next asked for.
    for (const ObjectPtr& o : registeredObjects())
        o->m_toMany.clear();
}

void Context::reset() {
    // Each object is detached, also those held by callers: afterwards the context knows no object
    // and the old ones cannot change or load through it.
    for (const ObjectPtr& o : registeredObjects())
        d->detach(o.get());
    for (auto* v : {&d->inserted, &d->updated, &d->deleted})
        for (auto& o : *v)
            d->detach(o.get());
    d->registry.clear();
    d->retained.clear();
    d->retainOrder.clear();
    d->handCredit = d->roundLeft = d->heldThisRound = d->heldLastRound = 0;
    d->inserted.clear();
    d->updated.clear();
    d->deleted.clear();
    d->clearPending();
    // Temporary ids from before the reset no longer lead anywhere, so an id kept by a caller has
    // to be a permanent one.
    d->tempToPerm.clear();
    d->permToTemp.clear();
}

void Context::refreshObject(const ObjectPtr& o, bool mergeChanges) {
    // New objects have no row to read, and a fault reads the current row anyway when it is used.
    if (!o || o->m_ctx != this || o->m_inserted || o->m_fault)
        return;
    // Without merging, the object gives up its changes and becomes a fault; the row is read at the
    // next use. With merging, the row is read now and the changes are laid over it.
    if (!mergeChanges) {
        o->m_updated = o->m_deleted = o->m_propagated = false;
        o->m_old.clear();
        o->dropValues();
        o->m_toMany.clear();
        o->m_fault = true;
        o->m_gone = false;
        // The flags are down, so this takes the object out of the pending lists.
        d->compactAll();
        return;
    }
    const EntityDesc& e = *o->m_entity;
    Store::Stmt s = m_store->prepare(
        "SELECT " + d->selectList(e) + " FROM " + e.table + " t0 WHERE t0.Z_PK = ?", nullptr);
    if (!s)
        return;
    sqlite3_bind_int64(s.get(), 1, o->m_id.pk);
    // A row that is gone or cannot be read leaves the object as it was.
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return;
    d->refillKeepingChanges(o.get(), s.get());
}

// A loaded object takes its stored row (columns as selectList) and keeps its changes on top.
void ContextPrivate::refillKeepingChanges(Object* o, sqlite3_stmt* s) {
    keepChangesOver(o, [&] {
        // Version and values come from the same row, so the next save compares against what was
        // really read.
        o->m_opt = sqlite3_column_int64(s, 1);
        fillFromRow(o, s, 2);
    });
}

// `fill` gives the object its stored row; what the object changed and its transient values stay.
template <class Fill>
void ContextPrivate::keepChangesOver(Object* o, const Fill& fill) {
    const EntityDesc& e = *o->m_entity;
    // The object's own changes and its transient values (those not at their defaults) go on top of the
    // row, beside it while it stays packed.
    std::vector<Object::OldValue> kept;
    // The changed values go in first and the transient ones after them; `changes` marks the border
    // between the two. They are saved as values, because `fill` replaces what the object holds.
    for (const Object::OldValue& ov : o->m_old)
        kept.push_back({ov.prop, o->heldValue(ov.prop)});
    for (const PropertyDesc& p : e.properties)
        if (p.isAttribute() && p.transient) {
            QVariant v = o->heldValue(p.index);
            if (v.isValid() != p.defaultValue.isValid() || v.typeId() != p.defaultValue.typeId() ||
                v != p.defaultValue)
                kept.push_back({p.index, std::move(v)});
        }
    const size_t changes = o->m_old.size();
    fill();
    // The old values are taken anew from the fresh row. If 5 was read and changed to 7 while the
    // store now has 6, the object still shows 7 and its committed value becomes 6.
    o->m_old.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i < changes)
            o->m_old.push_back({kept[i].prop, o->heldValue(kept[i].prop)});
        o->setHeld(kept[i].prop, kept[i].value);
    }
    // The whole row may have changed, so the object is filed anew in the indexes of pending
    // objects.
    refile(o);
    // Lists without changes are dropped and read again when asked for; those with changes stay, as
    // they are not in the store yet.
    o->m_toMany.erase(std::remove_if(o->m_toMany.begin(), o->m_toMany.end(),
                                     [](const Object::ToManyState& t) { return !t.changed; }),
                      o->m_toMany.end());
}

// The row a save left, taken from the object the saving context saved while that object is still as it
// saved it: for an update, its row as read and every value it set since written by this save; for an
// insert, every value it holds. None when it cannot be told so (then the row is read): another store, a
// conflict, a changed or unpacked updated object, a write to the file since the save, a trigger that
// writes objects' rows. Contexts of one store share its connection, and so its thread: the saved object
// is not changing meanwhile.
std::unique_ptr<PackedRow> ContextPrivate::rowAfterSave(const SaveNotice& n, const SavedObject& s,
                                                        bool inserted) const {
    const Object* o = s.object.get();
    if (!q->m_takesSavedRows || s.version <= 0 || !o || !n.context || n.store != &store() ||
        o->m_ctx != n.context || o->m_fault || o->hasChanges() || o->m_opt != s.version || o->m_id != s.id ||
        n.changesAfter < 0 || store().changeCount() != n.changesAfter || store().triggersWriteObjects())
        return nullptr;
    // An unpacked object can supply a row only after an insert, when its values went into each
    // column.
    if (!o->m_packed)
        return inserted ? rowAfterInsert(n, *o) : nullptr;
    const EntityDesc& e = *o->m_entity;
    // Reserved: the written values' addresses stay as they are put in.
    QVarLengthArray<QVariant, 8> values;
    values.reserve(s.changedKeys.size());
    QVarLengthArray<PackedRow::Written, 8> written;
    written.reserve(s.changedKeys.size());
    for (const QString& key : s.changedKeys) {
        const PropertyDesc* p = e.property(key);
        if (!p || !p->isStored())
            continue;
        QVariant v = o->heldValue(p->index);
        // The values have to stand in the form the statement bound: a key for a to-one, not an id.
        if (p->isToOne() && !savedRef(n, v))
            return nullptr;
        values.push_back(std::move(v));
        written.push_back({p->index, &values.back()});
    }
    // The values set beside the row as read are exactly the ones written: the rest of the row is as read.
    size_t setStored = 0;
    // Each stored value set beside the row must be among the written ones. Together with the equal
    // counts below this shows that the two sets are the same; any difference means that the row is
    // read from the store instead.
    for (const Object::OldValue& set : o->m_overlay) {
        if (!e.properties[size_t(set.prop)].isStored())
            continue;
        ++setStored;
        if (std::none_of(written.begin(), written.end(),
                         [&](const PackedRow::Written& w) { return w.prop == set.prop; }))
            return nullptr;
    }
    if (setStored != size_t(written.size()))
        return nullptr;
    return PackedRow::afterWrite(e, *o->m_packed, {written.data(), size_t(written.size())});
}

// An inserted object's values went into every column of its row.
std::unique_ptr<PackedRow> ContextPrivate::rowAfterInsert(const SaveNotice& n, const Object& o) const {
    const EntityDesc& e = *o.m_entity;
    // There must be one held value for each property of the entity, since they are taken by index.
    if (o.m_values.size() != e.properties.size())
        return nullptr;
    std::vector<QVariant> values;
    values.reserve(e.storedProps.size());
    std::vector<PackedRow::Written> written;
    written.reserve(e.storedProps.size());
    for (int pi : e.storedProps) {
        QVariant v = o.m_values[size_t(pi)];
        if (e.properties[size_t(pi)].isToOne() && !savedRef(n, v))
            return nullptr;
        values.push_back(std::move(v));
        written.push_back({pi, &values.back()});
    }
    return PackedRow::afterInsert(e, written);
}

// A to-one's value as the save bound it: the target's key (a target saved with it has its permanent id
// by now), or none. False for a target still without a key.
bool ContextPrivate::savedRef(const SaveNotice& n, QVariant& v) const {
    // A to-one without a target is stored as no value, and that succeeds.
    if (!v.isValid())
        return true;
    const ObjectId target = n.context->resolveId(v.value<ObjectId>());
    if (target.isTemporary())
        return false;
    v = qlonglong(target.pk);
    return true;
}

// refreshObject(o, true) for each, the rows of one entity read by one statement per group of keys.
void ContextPrivate::refreshLoaded(const std::vector<ObjectPtr>& objects) {
    constexpr size_t kGroup = 200;
    constexpr size_t kOneByOne = 8;
    std::vector<Object*> group;
    // `at` moves on in the inner loop, which takes at least one step: the group is empty and the
    // object has the entity just read from it. Objects that do not qualify are passed over there,
    // so a group may be empty.
    for (size_t at = 0; at < objects.size();) {
        const EntityDesc& e = *objects[at]->m_entity;
        group.clear();
        for (; at < objects.size() && group.size() < kGroup && objects[at]->m_entity == &e; ++at) {
            Object* o = objects[at].get();
            if (o->m_ctx == q && !o->m_inserted && !o->m_fault)
                group.push_back(o);
        }
        // A few rows are read one by one: an IN list makes SQLite build a table of its values at each run.
        if (group.size() < kOneByOne) {
            for (Object* o : group)
                q->refreshObject(o->shared_from_this(), true);
            continue;
        }
        const QByteArray marks = placeholders(group.size());
        Store::Stmt s = store().prepare(
            "SELECT " + selectList(e) + " FROM " + e.table + " t0 WHERE t0.Z_PK IN (" + marks + ")", nullptr);
        if (!s)
            continue;
        // The rows come back in no particular order, so each finds its object by its key.
        QHash<qint64, Object*> byKey;
        byKey.reserve(qsizetype(group.size()));
        for (size_t i = 0; i < group.size(); ++i) {
            sqlite3_bind_int64(s.get(), int(i + 1), group[i]->m_id.pk);
            byKey.insert(group[i]->m_id.pk, group[i]);
        }
        // An object whose row is not returned keeps its present values.
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            if (Object* o = byKey.value(sqlite3_column_int64(s.get(), 0)))
                refillKeepingChanges(o, s.get());
    }
}

void Context::restoreValues(const ObjectPtr& o, const QVariantMap& values) {
    if (!o || o->m_ctx != this || o->m_deleted)
        return;
    // Goes through setValue, so that inverses, pending marks and notices are handled as for other
    // changes. Values that are refused are passed over.
    for (auto it = values.begin(); it != values.end(); ++it)
        o->setValue(it.key(), it.value());
    if (o->m_inserted || !o->m_updated)
        return;
    const QStringList still = o->changedKeys();
    // Properties that are back at their committed value lose their record. If 5 was changed to 6
    // and is restored to 5, nothing differs, and the object can stop being an updated one.
    std::erase_if(o->m_old, [&](const Object::OldValue& old) {
        return !still.contains(o->m_entity->properties[size_t(old.prop)].name);
    });
    // Both are tested because a changed to-many list is named in `still` but has no record in
    // m_old.
    if (o->m_old.empty() && still.isEmpty()) {
        o->m_updated = false;
        d->compactAll();
    }
}

void Context::mergeChangesFromSave(const SaveNotice& n) {
    // The saving context brought its own objects up to date in finishSave.
    if (n.context == this)
        return;
    // An object saved elsewhere with a to-one may belong to a list that is loaded here. The list
    // is dropped and read again at the next use, unless it has changes of this context, which
    // would be lost.
    auto unloadInverse = [&](const QList<QPair<int, ObjectId>>& targets, const EntityDesc& e) {
        for (const auto& [prop, target] : targets) {
            const PropertyDesc& p = e.properties[size_t(prop)];
            if (p.inverseIndex < 0)
                continue;
            if (ObjectPtr t = d->lookup(target)) {
                auto& v = t->m_toMany;
                v.erase(std::remove_if(v.begin(), v.end(),
                                       [&](const Object::ToManyState& s) {
                                           return s.prop == p.inverseIndex && !s.changed;
                                       }),
                        v.end());
            }
        }
    };
    auto entityOf = [&](const ObjectId& id) -> const EntityDesc* {
        return model().entityByNumber(id.entity);
    };
    for (const SavedObject& s : n.inserted)
        if (const EntityDesc* e = entityOf(s.id))
            unloadInverse(s.touchedTargets, *e);
    ChangeNotice changes;
    std::vector<ObjectPtr> reload;
    for (const SavedObject& s : n.updated) {
        const EntityDesc* e = entityOf(s.id);
        if (!e)
            continue;
        unloadInverse(s.touchedTargets, *e);
        ObjectPtr o = d->lookup(s.id);
        // Objects that are not loaded here need nothing, as they read the new row when they are
        // used.
        if (!o || o->m_fault)
            continue;
        changes.refreshed.push_back(s.id);
        // The row is taken from the saved object if rowAfterSave can vouch for it. This context's
        // own changes stay on top in either way.
        if (o->m_ctx == this && !o->m_inserted)
            if (std::unique_ptr<PackedRow> row = d->rowAfterSave(n, s, false)) {
                d->keepChangesOver(o.get(), [&] { d->fillFromPacked(o.get(), std::move(row), s.version); });
                continue;
            }
        reload.push_back(std::move(o));
    }
    // Together after the loop, so that rows of one entity share a statement.
    d->refreshLoaded(reload);
    reload.clear();
    for (const SavedObject& s : n.deleted) {
        const EntityDesc* e = entityOf(s.id);
        if (!e)
            continue;
        unloadInverse(s.touchedTargets, *e);
        if (ObjectPtr o = d->lookup(s.id)) {
            // The row is gone, so changes made to it here are given up; the cleared flags let
            // compactAll drop the entries below.
            o->m_inserted = o->m_updated = o->m_deleted = false;
            d->unregister(o.get());
            d->detach(o.get());
            changes.deleted.push_back(s.id);
        }
    }
    d->compactAll();
    // Sent when all objects are up to date, so that receivers read the new state, and left out if
    // no object loaded here was concerned.
    if (!changes.refreshed.isEmpty() || !changes.deleted.isEmpty()) {
        Q_EMIT objectsDidChange(changes);
        Q_EMIT ContextSaveHub::instance().objectsDidChange(this, changes);
    }
}

void Context::loadFromSave(const SaveNotice& n, QList<ObjectId>& ids, std::vector<ObjectPtr>& held) {
    // Saved rows can stand in for a read only if the save went to this very store and nothing was
    // written since. In all other cases `ids` stays as it is and the caller fetches.
    if (!m_takesSavedRows || n.context == this || n.store != m_store.get() || n.changesAfter < 0 ||
        m_store->changeCount() != n.changesAfter)
        return;
    // Most often every object is loaded here already (the merge took it up): nothing to look up then.
    if (std::all_of(ids.begin(), ids.end(), [&](const ObjectId& id) {
            // Asks the registry directly and not through lookup, so that a mere check does not
            // count as a use for the hand.
            const auto known = d->registry.constFind(id);
            const ObjectPtr o = known == d->registry.constEnd() ? nullptr : known->lock();
            return o && !o->m_fault;
        }))
        return;
    // The pointers lead into the notice's lists, so this map must not outlive `n`.
    QHash<ObjectId, std::pair<const SavedObject*, bool>> saved; // and whether inserted
    saved.reserve(n.inserted.size() + n.updated.size());
    for (const SavedObject& s : n.inserted)
        saved.insert(s.id, {&s, true});
    for (const SavedObject& s : n.updated)
        saved.insert(s.id, {&s, false});
    QList<ObjectId> rest;
    bool settled = false;
    for (const ObjectId& id : ids) {
        const auto it = saved.constFind(id);
        const auto known = d->registry.constFind(id);
        ObjectPtr o = known == d->registry.constEnd() ? nullptr : known->lock();
        std::unique_ptr<PackedRow> row;
        // Only objects that are missing here or are faults take a row; a loaded one may have
        // changes, and its id goes to `rest`.
        if (it != saved.constEnd() && (!o || o->m_fault) && it->first->object &&
            it->first->object->m_entity == model().entityByNumber(id.entity))
            row = d->rowAfterSave(n, *it->first, it->second);
        if (!row) {
            rest.push_back(id);
            continue;
        }
        // As a fetch: the retained objects are settled first, and the object comes in as a fetched row
        // does.
        if (!settled) {
            d->settleRetained();
            settled = true;
        }
        if (o) {
            d->noteUsed(*o);
            d->fillFromPacked(o.get(), std::move(row), it->first->version);
        } else {
            o = d->makeObject(*it->first->object->m_entity);
            o->m_id = id;
            d->fillFromPacked(o.get(), std::move(row), it->first->version);
            d->registry[id] = o;
            d->registered(o);
        }
        o->awakeFromFetch();
        // The caller's vector holds the objects from here on; without retention the registry alone
        // would not keep a new one alive.
        held.push_back(std::move(o));
    }
    // What remains in `ids` could not be taken from the save and still has to be fetched.
    ids = std::move(rest);
}

// ----------------------------------------------------------------- save

namespace {

// New keys of a save's inserted objects by their temporary key.
class NewKeys {
public:
    // Temporary keys of one save usually lie close together, and then a plain array serves. For 10
    // objects the array is used if the highest and lowest key differ by less than 10 * 4 + 64 =
    // 104; otherwise a hash is.
    void build(const std::vector<ObjectPtr>& inserted) {
        if (inserted.empty())
            return;
        qint64 lo = inserted.front()->objectId().pk, hi = lo;
        for (const auto& o : inserted) {
            lo = std::min(lo, o->objectId().pk);
            hi = std::max(hi, o->objectId().pk);
        }
        if (hi - lo < qint64(inserted.size()) * 4 + 64) {
            m_base = lo;
            m_dense.assign(size_t(hi - lo + 1), Slot{});
        } else {
            m_sparse.reserve(qsizetype(inserted.size()));
        }
    }
    // Takes only ids that were passed to build: the position in the array is not checked here.
    void set(const ObjectId& temp, qint64 pk) {
        if (!m_dense.empty())
            m_dense[size_t(temp.pk - m_base)] = Slot{temp.entity, pk};
        else
            m_sparse.insert(temp, pk);
    }
    // 0 when the id is not one of the save's inserts.
    qint64 get(const ObjectId& temp) const {
        if (!m_dense.empty()) {
            if (temp.pk < m_base || temp.pk - m_base >= qint64(m_dense.size()))
                return 0;
            const Slot& s = m_dense[size_t(temp.pk - m_base)];
            // A slot that was not set has pk 0, and keys in the range that belong to another
            // entity fail the comparison; both answer 0, which assignKeys does not give out.
            return s.entity == temp.entity ? s.pk : 0;
        }
        return m_sparse.value(temp, 0);
    }

private:
    struct Slot {
        int entity = 0;
        qint64 pk = 0;
    };
    qint64 m_base = 0;
    std::vector<Slot> m_dense;
    QHash<ObjectId, qint64> m_sparse;
};

bool step(sqlite3_stmt* s, Store& st, Error* error, const char* what) {
    // Runs a statement that is expected to return no data; a row is accepted as success too.
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    setError(error, st.sqliteError(rc, QString::fromLatin1(what)));
    return false;
}

void addError(QVariantList& errors, const Error& e) {
    // A check may refuse a value without saying why. A general validation error then stands in, so
    // that a refusal is not lost.
    errors.push_back(QVariant::fromValue(e.isSet() ? e : Error(kCocoaErrorDomain, codes::Validation)));
}

} // namespace

// One row that a save updates or deletes.
struct ContextPrivate::RowWrite {
    ObjectPtr o;
    qint64 pk = 0;
    // One above the version found in the store, or above the one held here if the row is gone.
    qint64 newOpt = 0;
    std::vector<int> props; // updates: the columns written
    bool skip = false;      // store trump: not written, refreshed instead
    bool merge = false;     // property trump: unchanged columns come from the store row
};

// What one save writes, worked out inside its store transaction; the bookkeeping after the commit
// reads it again. Nothing of it outlives the save, so a failed save leaves no trace in the context.
struct ContextPrivate::SavePlan {
    // Filled by assignKeys before anything is written, so that a row can name another new object
    // whose own row comes later.
    NewKeys newPk;
    QHash<int, qint64> maxByEntity; // entity number -> the highest key given out
    std::vector<RowWrite> updates, deletes;
    QList<ObjectPtr> refreshAfter; // store trump: their changes are dropped after the commit
};

// ---- validation: the built-in checks and the objects' own, for every pending object

namespace {

// Whether a check handed back the value exactly as it is held (same type, same bits), for the kinds
// that are checked often; any other kind counts as changed and is set again.
bool keptByCheck(const QVariant* held, const QVariant& checked) {
    // Answers true only if setting the value back would change nothing. A false answer costs an
    // extra write of the same value, while a wrong true would lose a correction made by the check.
    if (!held)
        return false;
    const QMetaType type = checked.metaType();
    if (held->metaType() != type)
        return false;
    const void* a = held->constData();
    const void* b = checked.constData();
    switch (type.id()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Bool:
        return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
    case QMetaType::Int:
        return *static_cast<const int*>(a) == *static_cast<const int*>(b);
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(a) == *static_cast<const qlonglong*>(b);
    case QMetaType::Double:
        // Compared byte by byte: 0.0 and -0.0 count as different, and a NaN equals itself, which
        // == would say otherwise.
        return std::memcmp(a, b, sizeof(double)) == 0;
    case QMetaType::QString: {
        const QString& x = *static_cast<const QString*>(a);
        const QString& y = *static_cast<const QString*>(b);
        // A null string and an empty one are equal to == but may be stored differently, so they
        // are told apart first.
        return x.isNull() == y.isNull() && x == y;
    }
    default:
        break;
    }
    if (type == QMetaType::fromType<Decimal>())
        return Decimal::sameForm(*static_cast<const Decimal*>(a), *static_cast<const Decimal*>(b));
    if (type == QMetaType::fromType<ObjectId>())
        return *static_cast<const ObjectId*>(a) == *static_cast<const ObjectId*>(b);
    return false;
}

} // namespace

void ContextPrivate::validateProperty(Object& o, const PropertyDesc& p, QVariantList& errors, Error& e) {
    if (!p.isStored())
        return;
    // A copy: the object's own check gets it by reference and may replace it with a corrected
    // value.
    QVariant v = o.heldValue(p.index);
    // A missing mandatory value is reported and the object's own check still runs, so one property
    // can give two errors.
    if (!p.optional && !v.isValid())
        errors.push_back(QVariant::fromValue(Error(
            kCocoaErrorDomain, codes::MissingMandatory,
            {{kValidationObjectKey, QVariant::fromValue(o.shared_from_this())},
             {kValidationKeyKey, p.name},
             {kDescriptionKey, QStringLiteral("%1 needs a value for %2.").arg(o.entityName(), p.name)}})));
    const bool valid = o.validateValue(p.index, v, &e);
    if (!valid)
        addError(errors, e);
    if (e.isSet())
        e = Error(); // each check starts without one
    if (!valid)
        return;
    // Setting back what is held already changes nothing; most checks hand the value back as it was.
    if (q->m_keepsCheckedValues && keptByCheck(o.heldForWrite(p.index), v))
        return;
    // Set without noteChange. The old value is on record already for a changed property, and a new
    // object needs none.
    o.setHeld(p.index, v);
    valueChanged(&o, p.index);
}

void ContextPrivate::validateObject(const ObjectPtr& o, PendingKind kind, QVariantList& errors) {
    const EntityDesc& e = *o->m_entity;
    Error err, valueErr;
    bool ok = true;
    // Properties first, then the object as a whole: the check of the whole sees the values as
    // corrected by the single checks. An update checks only its changed columns, an insert each
    // stored property.
    switch (kind) {
    case PendingKind::Inserted:
        for (const PropertyDesc& p : e.properties)
            validateProperty(*o, p, errors, valueErr);
        ok = o->validateForInsert(&err);
        break;
    case PendingKind::Updated: {
        std::vector<int> changed; // taken first: a check may change other properties
        o->changedStoredProps(changed);
        for (int pi : changed)
            validateProperty(*o, e.properties[size_t(pi)], errors, valueErr);
        ok = o->validateForUpdate(&err);
        break;
    }
    case PendingKind::Deleted:
        // processPendingChanges has run by now, so members that are deleted in the same save are
        // out of the list and do not stand in the way.
        for (const PropertyDesc& p : e.properties)
            if (p.isToMany() && p.deleteRule == DeleteRule::Deny && !o->toManyIds(p.name).isEmpty())
                errors.push_back(QVariant::fromValue(
                    Error(kCocoaErrorDomain, codes::DeleteDenied,
                          {{kValidationObjectKey, QVariant::fromValue(o)},
                           {kValidationKeyKey, p.name},
                           {kDescriptionKey, QStringLiteral("%1 still has %2 and cannot be deleted.")
                                                 .arg(o->entityName(), p.name)}})));
        ok = o->validateForDelete(&err);
        break;
    }
    // The object's check of the whole adds one error of its own beside those of the properties.
    if (!ok)
        addError(errors, err);
}

bool ContextPrivate::validatePending(Error* error) {
    QVariantList errors;
    // Over copies, each taken when its kind's turn comes: a check may change the context, and an
    // object that an insert's check changes is checked with the updates.
    const std::pair<std::vector<ObjectPtr>*, PendingKind> kinds[] = {{&inserted, PendingKind::Inserted},
                                                                     {&updated, PendingKind::Updated},
                                                                     {&deleted, PendingKind::Deleted}};
    for (const auto& [list, kind] : kinds)
        for (const ObjectPtr& o : std::vector<ObjectPtr>(*list))
            validateObject(o, kind, errors);
    // One refusal is reported as it is; several are wrapped in one error that carries the list.
    if (errors.size() == 1) {
        setError(error, errors.first().value<Error>());
        return false;
    }
    if (errors.size() > 1) {
        setError(error, Error(kCocoaErrorDomain, codes::ValidationMultiple,
                              {{kDetailedErrorsKey, errors},
                               {kDescriptionKey, QStringLiteral("Several values are not valid.")}}));
        return false;
    }
    return true;
}

// ---- keys for new objects, read inside the save's transaction

bool ContextPrivate::assignKeys(SavePlan& plan, Error* error) {
    // Runs after BEGIN IMMEDIATE, so no other connection can give out the same keys between this
    // read and the commit.
    Store& st = store();
    plan.newPk.build(inserted);
    for (const auto& o : inserted) {
        const EntityDesc& e = *o->m_entity;
        auto it = plan.maxByEntity.find(e.number);
        // Read once per entity, as the higher of the key counter and the table's highest key. With
        // a counter of 12 and a highest key of 10, the new objects get 13 and 14.
        if (it == plan.maxByEntity.end()) {
            Store::Stmt s =
                st.prepare("SELECT max(coalesce((SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_ENT = ?), 0), "
                           "coalesce((SELECT max(Z_PK) FROM " +
                               e.table + "), 0))",
                           error);
            if (!s)
                return false;
            sqlite3_bind_int(s.get(), 1, e.number);
            if (sqlite3_step(s.get()) != SQLITE_ROW) {
                setError(error, st.sqliteError(sqlite3_errcode(st.handle()), QStringLiteral("Reading keys")));
                return false;
            }
            it = plan.maxByEntity.insert(e.number, sqlite3_column_int64(s.get(), 0));
        }
        // The stored maximum is raised in place, so after the loop it is the last key given out,
        // which writeKeyCounters saves.
        plan.newPk.set(o->m_id, ++it.value());
    }
    return true;
}

// The stored form of a to-one value: the target's key, its new key when it is one of this save's
// inserts, nothing when it has none.
QVariant ContextPrivate::storedRef(const SavePlan& plan, const QVariant& v) const {
    if (!v.isValid())
        return {};
    // Objects of this save still have temporary ids here, because ids are changed only after the
    // commit; the plan supplies their new keys.
    ObjectId id = resolve(v.value<ObjectId>());
    if (id.isTemporary()) {
        const qint64 pk = plan.newPk.get(id);
        return pk == 0 ? QVariant() : QVariant(pk);
    }
    return qlonglong(id.pk);
}

// ---- conflicts: rows changed or removed since this context read them

bool ContextPrivate::storedRow(Object* o, qint64* opt, QVariantMap* row) {
    const EntityDesc& e = *o->m_entity;
    Store::Stmt s =
        store().prepare("SELECT " + selectList(e) + " FROM " + e.table + " t0 WHERE t0.Z_PK = ?", nullptr);
    // False when the row is missing or cannot be read; opt and row are then left as the caller set
    // them.
    if (!s)
        return false;
    sqlite3_bind_int64(s.get(), 1, o->m_id.pk);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return false;
    *opt = sqlite3_column_int64(s.get(), 1);
    int col = 2;
    for (int pi : e.storedProps) {
        const PropertyDesc& p = e.properties[size_t(pi)];
        row->insert(p.name, p.isToOne()
                                ? sql::readRef(s.get(), col, model().entities()[size_t(p.destEntity)].number)
                                : sql::readColumn(s.get(), col, p.type));
        ++col;
    }
    return true;
}

// Reads the row's version; on a conflict records it and settles the write by the merge policy.
bool ContextPrivate::checkVersion(SavePlan& plan, RowWrite& w, QVariantList& conflicts, Error* error) {
    const ObjectPtr& o = w.o;
    // -1 stands for a row that no longer exists; versions in the store are taken to be 0 or
    // higher.
    qint64 opt = -1;
    if (versionsRead) {
        opt = versions.value({o->m_entity->index, o->m_id.pk}, -1);
    } else {
        Store::Stmt s = store().prepare("SELECT Z_OPT FROM " + o->m_entity->table + " WHERE Z_PK = ?", error);
        if (!s)
            return false;
        sqlite3_bind_int64(s.get(), 1, o->m_id.pk);
        int rc = sqlite3_step(s.get());
        opt = rc == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            setError(error, store().sqliteError(rc, QStringLiteral("Checking versions")));
            return false;
        }
    }
    // If this context read version 3 and the store is at 5, the row is written with 6, so that
    // other contexts notice this write in turn.
    w.newOpt = (opt < 0 ? o->m_opt : opt) + 1;
    // Nobody wrote the row since it was read; no conflict.
    if (opt == o->m_opt)
        return true;
    QVariantMap row;
    qint64 cur = 0;
    if (opt >= 0)
        storedRow(o.get(), &cur, &row);
    // Recorded under every policy, but only the Error policy makes detectConflicts refuse the
    // save. That one collects all conflicts before it fails, so the caller learns of each.
    conflicts.push_back(QVariantMap{{QStringLiteral("object"), QVariant::fromValue(o)},
                                    {QStringLiteral("snapshot"), o->committedValues()},
                                    {QStringLiteral("cachedRow"), row},
                                    {QStringLiteral("newVersion"), opt},
                                    {QStringLiteral("oldVersion"), o->m_opt}});
    switch (q->m_mergePolicy) {
    case MergePolicy::Error:
        break;
    case MergePolicy::Overwrite:
        // Each stored column is written, not just the changed ones, so the row ends up as this
        // context holds it. A row that is gone is not made again.
        if (opt >= 0)
            w.props = o->m_entity->storedProps;
        else
            w.skip = true;
        break;
    case MergePolicy::RollbackStoreTrump:
        // The store's row wins. The object is listed so that finishSave turns it into a fault
        // after the commit.
        w.skip = true;
        plan.refreshAfter.push_back(o);
        break;
    case MergePolicy::PropertyObjectTrump:
        // The changed columns are written over the newer row; finishSave then gives the object the
        // store's values for the others.
        w.merge = opt >= 0;
        w.skip = opt < 0;
        break;
    }
    return true;
}

bool ContextPrivate::readVersions(QHash<QPair<int, qint64>, qint64>& out, Error* error) {
    QHash<int, std::vector<qint64>> keys;
    // Updated and deleted objects are read together, sorted into one list of keys per entity.
    for (const auto* v : {&updated, &deleted})
        for (const auto& o : *v)
            keys[o->m_entity->index].push_back(o->m_id.pk);
    constexpr size_t kGroup = 500;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const EntityDesc& e = model().entities()[size_t(it.key())];
        const std::vector<qint64>& pks = *it;
        for (size_t at = 0; at < pks.size(); at += kGroup) {
            const size_t n = std::min(kGroup, pks.size() - at);
            const QByteArray marks = placeholders(n);
            Store::Stmt s = store().prepare(
                "SELECT Z_PK, Z_OPT FROM " + e.table + " WHERE Z_PK IN (" + marks + ")", error);
            if (!s)
                return false;
            for (size_t i = 0; i < n; ++i)
                sqlite3_bind_int64(s.get(), int(i + 1), pks[at + i]);
            int rc;
            // Keys without a row do not get an entry, which checkVersion reads as -1.
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
                out.insert({it.key(), sqlite3_column_int64(s.get(), 0)}, sqlite3_column_int64(s.get(), 1));
            if (rc != SQLITE_DONE) {
                setError(error, store().sqliteError(rc, QStringLiteral("Checking versions")));
                return false;
            }
        }
    }
    return true;
}

bool ContextPrivate::detectConflicts(SavePlan& plan, Error* error) {
    QVariantList conflicts;
    // A large save reads its rows' versions in groups; a small one row by row.
    versions.clear();
    versionsRead = false;
    // Above 16 rows one statement per group of keys replaces one statement per row.
    if (updated.size() + deleted.size() > 16) {
        if (!readVersions(versions, error))
            return false;
        versionsRead = true;
    }
    // Empties the versions on each way out of this method, so that a later save cannot compare
    // against old numbers.
    struct Done {
        ContextPrivate* d;
        ~Done() {
            d->versions.clear();
            d->versionsRead = false;
        }
    } done{this};
    plan.updates.reserve(updated.size());
    for (const auto& o : updated) {
        RowWrite w;
        w.o = o;
        w.pk = o->m_id.pk;
        // Settled before checkVersion, which may replace the list under the Overwrite policy.
        o->changedStoredProps(w.props);
        if (!checkVersion(plan, w, conflicts, error))
            return false;
        plan.updates.push_back(std::move(w));
    }
    plan.deletes.reserve(deleted.size());
    for (const auto& o : deleted) {
        RowWrite w;
        w.o = o;
        w.pk = o->m_id.pk;
        if (!checkVersion(plan, w, conflicts, error))
            return false;
        plan.deletes.push_back(std::move(w));
    }
    // Under the other policies checkVersion has settled each write already.
    if (!conflicts.isEmpty() && q->m_mergePolicy == MergePolicy::Error) {
        setError(error, Error(kCocoaErrorDomain, codes::MergeConflict,
                              {{kConflictListKey, conflicts},
                               {kDescriptionKey, QStringLiteral("Another save changed the same records.")}}));
        return false;
    }
    return true;
}

// ---- writing the rows

// One statement for each entity, made at its first object: objects of two entities may alternate. Each
// binds every column of its row, the texts from the row's bytes.
bool ContextPrivate::writeInserts(const SavePlan& plan, Error* error) {
    // Each row gets its key, its entity number and a 1, followed by the stored properties in the
    // order of storedProps.
    Store& st = store();
    sql::RowBytes texts;
    std::unordered_map<int, Store::Stmt> statements;
    for (const auto& o : inserted) {
        const EntityDesc& e = *o->m_entity;
        // Statements are kept by entity number for the length of this method, so alternating
        // entities do not cause them to be prepared again.
        auto made = statements.find(e.number);
        if (made == statements.end()) {
            Store::Stmt prepared = st.prepare(st.insertText(e), error);
            if (!prepared)
                return false;
            prepared.forgetBindsAtRelease();
            made = statements.emplace(e.number, std::move(prepared)).first;
        }
        sqlite3_stmt* s = made->second.get();
        texts.startRow();
        sqlite3_bind_int64(s, 1, plan.newPk.get(o->m_id));
        sqlite3_bind_int(s, 2, e.number);
        sqlite3_bind_int(s, 3, 1);
        int i = 4;
        for (int pi : e.storedProps) {
            const PropertyDesc& p = e.properties[size_t(pi)];
            const QVariant v = o->heldValue(pi);
            if (p.isToOne())
                sql::bind(s, i++, storedRef(plan, v));
            else
                sql::bindAttribute(s, i++, p.type, v, &texts);
        }
        if (!step(s, st, error, "Inserting"))
            return false;
        // A statement that was stepped has to be reset before SQLite accepts new values for it.
        sqlite3_reset(s);
    }
    return true;
}

bool ContextPrivate::writeUpdates(const SavePlan& plan, Error* error) {
    Store& st = store();
    // Rows that write the same columns of one entity (a bulk change, a mark of many lines) share one
    // statement: its text is made once. A row binds every column it writes, the texts from its bytes.
    sql::RowBytes texts;
    Store::Stmt s;
    const EntityDesc* stmtEntity = nullptr;
    const std::vector<int>* stmtProps = nullptr;
    for (const RowWrite& w : plan.updates) {
        if (w.skip)
            continue;
        const EntityDesc& e = *w.o->m_entity;
        // stmtProps points at the list of an earlier write in the plan, which does not change
        // here. The statement is made anew when the entity or the set of columns differs from the
        // row before.
        if (!s || stmtEntity != &e || *stmtProps != w.props) {
            s = Store::Stmt();
            s = st.prepare(st.updateText(e, w.props), error);
            if (!s)
                return false;
            s.forgetBindsAtRelease();
            stmtEntity = &e;
            stmtProps = &w.props;
        } else {
            sqlite3_reset(s.get());
        }
        texts.startRow();
        // The version is parameter 1, the columns follow from 2 and the key comes last. If only a
        // many-to-many list changed there are no columns, and the key is parameter 2.
        sqlite3_bind_int64(s.get(), 1, w.newOpt);
        int i = 2;
        for (int pi : w.props) {
            const PropertyDesc& p = e.properties[size_t(pi)];
            const QVariant v = w.o->heldValue(pi);
            if (p.isToOne())
                sql::bind(s.get(), i++, storedRef(plan, v));
            else
                sql::bindAttribute(s.get(), i++, p.type, v, &texts);
        }
        sqlite3_bind_int64(s.get(), i, w.pk);
        if (!step(s.get(), st, error, "Updating"))
            return false;
    }
    return true;
}

// The many-to-many rows of the object's changed lists.
bool ContextPrivate::writeJoins(const SavePlan& plan, const Object& o, qint64 pk, Error* error) {
    Store& st = store();
    for (const auto& ts : o.m_toMany) {
        // A changed list is written whole: the object's join rows are deleted and its present
        // members inserted. Lists without a change cost nothing.
        const PropertyDesc& p = o.m_entity->properties[size_t(ts.prop)];
        if (!p.manyToMany || !ts.changed)
            continue;
        Store::Stmt del =
            st.prepare("DELETE FROM " + p.joinTable + " WHERE " + p.joinSelfColumn + " = ?", error);
        if (!del)
            return false;
        sqlite3_bind_int64(del.get(), 1, pk);
        if (!step(del.get(), st, error, "Writing a relationship"))
            return false;
        for (const ObjectId& t : ts.ids) {
            QVariant tv = storedRef(plan, QVariant::fromValue(t));
            // A member without a key, such as a new object that was dropped before the save, has
            // no row to point at.
            if (!tv.isValid())
                continue;
            Store::Stmt ins = st.prepare("INSERT OR IGNORE INTO " + p.joinTable + " (" + p.joinSelfColumn +
                                             ", " + p.joinOtherColumn + ") VALUES (?, ?)",
                                         error);
            // The other side of the relationship may have written the same pair in this save; OR
            // IGNORE lets a uniqueness rule of the table pass over the repeat.
            if (!ins)
                return false;
            sqlite3_bind_int64(ins.get(), 1, pk);
            sql::bind(ins.get(), 2, tv);
            if (!step(ins.get(), st, error, "Writing a relationship"))
                return false;
        }
    }
    return true;
}

bool ContextPrivate::writeDeletes(const SavePlan& plan, Error* error) {
    Store& st = store();
    // Skipped rows are those that the store won or that are gone already.
    for (const RowWrite& w : plan.deletes) {
        if (w.skip)
            continue;
        const EntityDesc& e = *w.o->m_entity;
        Store::Stmt s = st.prepare("DELETE FROM " + e.table + " WHERE Z_PK = ?", error);
        if (!s)
            return false;
        sqlite3_bind_int64(s.get(), 1, w.pk);
        if (!step(s.get(), st, error, "Deleting"))
            return false;
        // The join rows that name the deleted object go with it, as no list of its own will be
        // written again.
        for (const PropertyDesc& p : e.properties) {
            if (!p.manyToMany)
                continue;
            Store::Stmt j =
                st.prepare("DELETE FROM " + p.joinTable + " WHERE " + p.joinSelfColumn + " = ?", error);
            if (!j)
                return false;
            sqlite3_bind_int64(j.get(), 1, w.pk);
            if (!step(j.get(), st, error, "Deleting"))
                return false;
        }
    }
    return true;
}

bool ContextPrivate::writeKeyCounters(const SavePlan& plan, Error* error) {
    Store& st = store();
    // Only entities that got new objects are in the map, so a save of updates alone writes no
    // counters.
    for (auto it = plan.maxByEntity.begin(); it != plan.maxByEntity.end(); ++it) {
        Store::Stmt s = st.prepare("UPDATE Z_PRIMARYKEY SET Z_MAX = ? WHERE Z_ENT = ?", error);
        if (!s)
            return false;
        sqlite3_bind_int64(s.get(), 1, it.value());
        sqlite3_bind_int(s.get(), 2, it.key());
        if (!step(s.get(), st, error, "Writing keys"))
            return false;
        // No row was updated: the entity has no counter yet, so one is inserted.
        if (sqlite3_changes(st.handle()) == 0) {
            const EntityDesc* e = model().entityByNumber(it.key());
            Store::Stmt ins = st.prepare(
                "INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?, ?, 0, ?)", error);
            if (!ins)
                return false;
            sqlite3_bind_int(ins.get(), 1, it.key());
            sql::bind(ins.get(), 2, e ? e->name : QString());
            sqlite3_bind_int64(ins.get(), 3, it.value());
            if (!step(ins.get(), st, error, "Writing keys"))
                return false;
        }
    }
    return true;
}

bool ContextPrivate::writeChanges(const SavePlan& plan, Error* error) {
    // Objects' rows come before their join rows, and deletes after them, so that pairs of a
    // deleted object written from the other side are removed in the end. The counters come last.
    // The first failure ends the work, and save rolls the transaction back.
    if (!writeInserts(plan, error) || !writeUpdates(plan, error))
        return false;
    for (const auto& o : inserted)
        if (!writeJoins(plan, *o, plan.newPk.get(o->m_id), error))
            return false;
    for (const RowWrite& w : plan.updates)
        if (!w.skip && !writeJoins(plan, *w.o, w.pk, error))
            return false;
    return writeDeletes(plan, error) && writeKeyCounters(plan, error);
}

// ---- after the commit: the objects brought up to date, the notice for the observers

// (to-one property, target) of the object's to-ones, permanent ids; changedOnly: the old and new
// targets of the to-ones that changed.
QList<QPair<int, ObjectId>> ContextPrivate::savedTargets(const SavePlan& plan, const Object& o,
                                                         bool changedOnly) const {
    // Names the owners whose member lists a save may have altered, for mergeChangesFromSave in
    // other contexts. For an update both the old and the new target are given, since one list lost
    // a member and the other gained one.
    QList<QPair<int, ObjectId>> out;
    auto addId = [&](int pi, const QVariant& v) {
        if (!v.isValid())
            return;
        ObjectId id = resolve(v.value<ObjectId>());
        // Other contexts do not know this context's temporary ids, so the new key is put in.
        if (id.isTemporary() && plan.newPk.get(id) != 0)
            id = ObjectId{id.entity, plan.newPk.get(id)};
        out.push_back({pi, id});
    };
    for (int pi : o.m_entity->storedProps) {
        if (!o.m_entity->properties[size_t(pi)].isToOne())
            continue;
        if (!changedOnly) {
            addId(pi, o.heldValue(pi));
            continue;
        }
        for (const auto& ov : o.m_old)
            if (ov.prop == pi) {
                addId(pi, ov.value);
                addId(pi, o.heldValue(pi));
            }
    }
    return out;
}

SaveNotice ContextPrivate::finishSave(const SavePlan& plan) {
    // Runs only after the commit and cannot refuse. What the notice needs, such as changed keys
    // and old targets, is read from each object before its records are cleared.
    const bool storeTrump = q->m_mergePolicy == MergePolicy::RollbackStoreTrump;
    SaveNotice notice;
    notice.context = q;
    notice.store = q->m_store.get();
    std::vector<ObjectPtr> saved;
    saved.reserve(inserted.size() + plan.updates.size() + plan.deletes.size());
    tempToPerm.reserve(tempToPerm.size() + qsizetype(inserted.size()));
    notice.inserted.reserve(qsizetype(inserted.size()));
    for (const auto& o : inserted) {
        const ObjectId temp = o->m_id;
        const ObjectId perm{temp.entity, plan.newPk.get(temp)};
        // The entries go under the old id first; then the id changes and the object is registered
        // again under the new one. A holder of the temporary id still finds it through tempToPerm.
        registry.remove(temp);
        retained.remove(temp);
        tempToPerm.insert(temp, perm);
        permToTemp.insert(perm, temp);
        o->m_id = perm;
        registerObject(o);
        o->m_inserted = false;
        // A new row begins at version 1, and the notice carries the same number.
        o->m_opt = 1;
        notice.inserted.push_back({o, perm, {}, savedTargets(plan, *o, false), 1});
        o->m_old.clear();
        for (auto& ts : o->m_toMany)
            ts.changed = false;
        saved.push_back(o);
    }
    for (const RowWrite& w : plan.updates) {
        Object* o = w.o.get();
        // Both lines must stay ahead of the clearing below, because they compare with the old
        // values.
        QStringList keys = o->changedKeys();
        auto touched = savedTargets(plan, *o, true);
        // Store trump: nothing was written for this object, so it is not in the notice;
        // refreshAfter deals with it.
        if (w.skip && storeTrump)
            continue;
        if (w.merge) {
            // Unchanged properties take the store's values.
            qint64 opt = 0;
            QVariantMap row;
            // The row is read back after the write and taken for the properties that were not
            // changed here. Their record in m_old is what tells them apart, so it is cleared
            // afterwards.
            if (storedRow(o, &opt, &row))
                for (int pi : o->m_entity->storedProps)
                    if (!o->isDirty(pi))
                        o->values()[size_t(pi)] = row.value(o->m_entity->properties[size_t(pi)].name);
        }
        // Whether the object now equals its row: nothing skipped or merged, and the version went
        // up by exactly one, say from 4 to 5. Otherwise the notice carries 0, and rowAfterSave
        // declines to take the row from the object.
        const bool asHeld = !w.skip && !w.merge && w.newOpt == o->m_opt + 1;
        o->m_opt = w.newOpt;
        o->m_updated = false;
        o->m_old.clear();
        for (auto& ts : o->m_toMany)
            ts.changed = false;
        notice.updated.push_back({w.o, o->m_id, keys, touched, asHeld ? w.newOpt : 0});
        saved.push_back(w.o);
    }
    for (const ObjectPtr& o : plan.refreshAfter) {
        // These objects lose their changes, a deletion included, and read the store's row at the
        // next use.
        o->m_updated = o->m_deleted = o->m_propagated = false;
        o->m_old.clear();
        o->dropValues();
        o->m_toMany.clear();
        o->m_fault = true;
    }
    for (const RowWrite& w : plan.deletes) {
        if (w.skip && storeTrump)
            continue;
        notice.deleted.push_back({w.o, w.o->m_id, {}, savedTargets(plan, *w.o, false)});
        saved.push_back(w.o);
    }
    inserted.clear();
    updated.clear();
    std::vector<ObjectPtr> goneObjects;
    // Objects whose deletion was given up above have the flag down and stay in the context.
    for (const auto& o : deleted)
        if (o->m_deleted)
            goneObjects.push_back(o);
    deleted.clear();
    clearPending();
    // Called with the pending lists empty and the deleted objects still attached, so each can use
    // its context one last time.
    for (const ObjectPtr& o : saved)
        o->didSave();
    for (const ObjectPtr& o : goneObjects) {
        // From here on the deleted objects belong to no context. The flag is lowered for the
        // removal and raised again below for the readers of the notice.
        o->m_deleted = false;
        unregister(o.get());
        detach(o.get());
    }
    // Objects in the deleted set keep reporting isDeleted to the notice's readers.
    for (const SavedObject& s : notice.deleted)
        s.object->m_deleted = true;
    return notice;
}

// ---- the save

bool Context::save(Error* error) {
    // Hooks and observers run during a save, and one of them may call save again; the inner call
    // fails and the outer one goes on.
    if (d->saving) {
        setError(error, Error::make(kCocoaErrorDomain, codes::Validation,
                                    QStringLiteral("A save is already running.")));
        return false;
    }
    d->compactAll();
    d->settleRetained();
    // Nothing to write is a success, without signals and without a transaction.
    if (!hasChanges())
        return true;
    if (m_store->isReadOnly()) {
        setError(error,
                 Error::make(kCocoaErrorDomain, codes::FileWrite, QStringLiteral("The store is read-only.")));
        return false;
    }
    if (m_store->writesBlocked()) {
        setError(error, m_store->writesBlockedError());
        return false;
    }
    // Lowers the mark on each return from here on, failures included.
    struct Guard {
        bool& b;
        ~Guard() { b = false; }
    } guard{d->saving};
    d->saving = true;

    Q_EMIT willSave(this);
    Q_EMIT ContextSaveHub::instance().willSave(this);
    // By index with the size read each time, because a willSave hook may insert or change objects
    // and so lengthen these lists.
    for (auto* v : {&d->inserted, &d->updated})
        for (size_t i = 0; i < v->size(); ++i)
            (*v)[i]->willSave();
    // Cascades and cleared relationships are settled before validation, so that the checks see the
    // objects as they will be written.
    processPendingChanges();
    d->compactAll();
    if (m_validates) {
        // A refusal leaves the changes pending, so the caller can correct them and save again. No
        // transaction has been opened yet.
        if (!d->validatePending(error))
            return false;
        // A check may have deleted objects or dropped inserts: settle the pending set again, so
        // that what is written is what the context holds.
        processPendingChanges();
        d->compactAll();
    }

    Store& st = *m_store;
    // IMMEDIATE takes the write lock now. Keys and versions read below can then not be made out of
    // date by another connection before the commit. If this fails there is no transaction to roll
    // back, which is why the guard comes after it.
    if (!st.exec("BEGIN IMMEDIATE", error))
        return false;
    bool ok = false;
    // Undoes the transaction on each early return, a failed COMMIT included, until `ok` is set.
    struct Rollback {
        Store& st;
        bool& ok;
        ~Rollback() {
            if (!ok)
                st.exec("ROLLBACK", nullptr);
        }
    } rollbackGuard{st, ok};
    ContextPrivate::SavePlan plan;
    // The order matters: rows need the new keys, and the conflict check decides which rows are
    // written at all. Up to COMMIT the context's objects keep their ids, versions and pending
    // flags, so a failure leaves them ready for another try.
    if (!d->assignKeys(plan, error) || !d->detectConflicts(plan, error) || !d->writeChanges(plan, error) ||
        !st.writeMetadataForSave(error) || !st.exec("COMMIT", error))
        return false;
    ok = true;
    st.savedMetadata();
    // Taken before an observer can write. A receiver that finds the store's count unchanged knows
    // that the rows are still as this save left them.
    const qint64 changes = st.changeCount();

    qsizetype saved = 0;
    {
        // In a block of its own, so that the notice and its references to the saved objects are
        // gone before the retained objects are settled. Receivers have to take what they need
        // during the signal.
        SaveNotice notice = d->finishSave(plan);
        notice.changesAfter = changes;
        saved = notice.inserted.size() + notice.updated.size() + notice.deleted.size();
        Q_EMIT didSave(notice);
        Q_EMIT ContextSaveHub::instance().didSave(notice);
    }
    // What the save wrote may go now that the notice and the pending lists no longer hold it: it moves
    // the hand at the next request as objects coming in do.
    d->compactAll();
    // A save of 100 objects earns the hand 300 steps at the next fetch or save.
    d->handCredit += ContextPrivate::kHandSteps * saved;
    return true;
}

ContextSaveHub& ContextSaveHub::instance() {
    // Made at first use and shared by the contexts of the process, so one connection hears of the
    // saves of each.
    static ContextSaveHub hub;
    return hub;
}

} // namespace store
