/*
 * Keeps observer callbacks in a registry and calls the matching ones around each change of a key.
 * The observed object owns the registry while observation handles refer to it weakly, so ending a
 * handle after the object has gone does nothing. Each will raises a per-key count that a did must
 * find open and lowers again, and both then go through one telling routine.
 */
#include "objects/Observable.h"

#include <utility>

namespace objects {

struct Observation::Registry {
    struct Entry {
        quint64 id;
        QString key;
        // Shared so that a telling round's copy keeps the callable alive even if its entry is
        // erased while it runs.
        std::shared_ptr<ObserverFn> fn;
    };
    std::vector<Entry> entries;
    // Starts at 1, so the 0 held by an empty or moved-from handle never matches an entry.
    quint64 nextId = 1;

    void remove(quint64 id) {
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    bool contains(quint64 id) const {
        for (const Entry& e : entries)
            if (e.id == id)
                return true;
        return false;
    }
};

Observation::Observation(Observation&& other) noexcept
    : m_registry(std::move(other.m_registry)), m_id(other.m_id) {
    other.m_id = 0;
}

Observation& Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        // Ends the observation held so far; merely overwriting the handle would leave its entry
        // registered with nothing able to remove it.
        reset();
        m_registry = std::move(other.m_registry);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void Observation::reset() {
    if (auto r = m_registry.lock())
        r->remove(m_id);
    m_registry.reset();
    m_id = 0;
}

bool Observation::isActive() const {
    auto r = m_registry.lock();
    return r && r->contains(m_id);
}

Observable::Observable() : m_registry(std::make_shared<Observation::Registry>()) {}

Observable::~Observable() = default;

Observation Observable::observe(const QString& key, ObserverFn fn) {
    const quint64 id = m_registry->nextId++;
    m_registry->entries.push_back({id, key, std::make_shared<ObserverFn>(std::move(fn))});
    return Observation(m_registry, id);
}

bool Observable::hasObservers(const QString& key) const {
    for (const auto& e : m_registry->entries)
        if (e.key.isEmpty() || e.key == key)
            return true;
    return false;
}

void Observable::willChangeValueForKey(const QString& key) {
    ++m_pending[key];
    tell(key, ChangePhase::Will);
}

bool Observable::didChangeValueForKey(const QString& key) {
    auto it = m_pending.find(key);
    if (it == m_pending.end())
        return false;
    // The count drops before observers are told, so they no longer see this change as pending.
    // With two nested wills it goes 2, 1, then the key is erased; both dids are told and a third
    // returns false.
    if (--it.value() == 0)
        m_pending.erase(it);
    tell(key, ChangePhase::Did);
    return true;
}

void Observable::willChangeValueForKey(const QString& key, const SetMutation& m) {
    // The outer mutation is set aside and put back after the telling, so a nested change doesn't
    // replace what the outer one's observers read.
    SetMutation saved = std::exchange(m_current, m);
    ++m_pending[key];
    auto registry = m_registry;
    tell(key, ChangePhase::Will);
    if (registry.use_count() > 1)
        m_current = std::move(saved);
}

bool Observable::didChangeValueForKey(const QString& key, const SetMutation& m) {
    if (!m_pending.contains(key))
        return false;
    SetMutation saved = std::exchange(m_current, m);
    auto registry = m_registry;
    didChangeValueForKey(key);
    if (registry.use_count() > 1)
        m_current = std::move(saved);
    return true;
}

void Observable::changeValueForKey(const QString& key, const std::function<void()>& change) {
    willChangeValueForKey(key);
    if (change)
        change();
    didChangeValueForKey(key);
}

void Observable::tell(const QString& key, ChangePhase phase) {
    // Observers may add or end observations, or destroy this object, while they are told: work
    // on a copy and skip those ended meanwhile.
    auto registry = m_registry;
    // An observation added during this round isn't in the copy and first hears of the next one.
    std::vector<std::pair<quint64, std::shared_ptr<ObserverFn>>> targets;
    for (const auto& e : registry->entries)
        if (e.key.isEmpty() || e.key == key)
            targets.emplace_back(e.id, e.fn);
    for (auto& [id, fn] : targets) {
        if (!registry->contains(id))
            continue;
        (*fn)(*this, key, phase);
        if (registry.use_count() == 1)
            return; // the object went while it was being told
    }
}

} // namespace objects
