#pragma once
// Key-value observation for the proxies that windows bind to: an object announces the change of
// one of its keys before (will) and after (did) the change; observers register for one key, or
// for every key with an empty key. Main thread only.

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace objects {

class Observable;

enum class ChangePhase { Will, Did };

// What a change of a set-valued key does: the whole value replaced, or objects added or removed.
struct SetMutation {
    enum Kind { Setting, Union, Minus };
    Kind kind = Setting;
    std::vector<const Observable*> objects;
};

using ObserverFn = std::function<void(Observable& object, const QString& key, ChangePhase phase)>;

// Ends its observation when destroyed; harmless when the observed object went first.
class Observation {
public:
    Observation() = default;
    Observation(Observation&& other) noexcept;
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { reset(); }

    void reset();
    bool isActive() const;

private:
    friend class Observable;
    struct Registry;
    Observation(std::weak_ptr<Registry> registry, quint64 id) : m_registry(std::move(registry)), m_id(id) {}
    std::weak_ptr<Registry> m_registry;
    quint64 m_id = 0;
};

class Observable {
public:
    Observable();
    virtual ~Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // key empty: every key of the object.
    [[nodiscard]] Observation observe(const QString& key, ObserverFn fn);

    void willChangeValueForKey(const QString& key);
    // The mutation is readable through currentMutation() while observers are told.
    void willChangeValueForKey(const QString& key, const SetMutation& m);
    bool didChangeValueForKey(const QString& key, const SetMutation& m);
    const SetMutation& currentMutation() const { return m_current; }
    // False (and nothing is told) when no will-change of the key is open: a did without its
    // will would give observers an "after" with no "before".
    bool didChangeValueForKey(const QString& key);
    // Will, the change, did.
    void changeValueForKey(const QString& key, const std::function<void()>& change);

    // Open will-changes of the key (nested changes count).
    int pendingChanges(const QString& key) const { return m_pending.value(key); }
    bool hasObservers(const QString& key) const;

private:
    void tell(const QString& key, ChangePhase phase);

    std::shared_ptr<Observation::Registry> m_registry;
    QHash<QString, int> m_pending;
    SetMutation m_current;
};

} // namespace objects
