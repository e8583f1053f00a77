#pragma once

// What the developers' test windows keep apart from their widgets: a store context of its own on the open
// company's store that takes up every save made in that store by any other context.

#include <QObject>

#include <functional>
#include <memory>

namespace store {
class Context;
class Store;
struct SaveNotice;
} // namespace store

class FollowingStoreContext : public QObject {
    Q_OBJECT
public:
    // On the store of the current company document; without one, no context.
    FollowingStoreContext();
    explicit FollowingStoreContext(std::shared_ptr<store::Store> store);
    ~FollowingStoreContext() override;

    // The context, made on first use; nullptr without a store.
    store::Context* managedObjectContext();
    // Every save seen (before it is merged), for a log line.
    void setSaveObserver(std::function<void(const store::SaveNotice&)> observer) {
        m_observer = std::move(observer);
    }

private:
    void handleContextSaveNote(const store::SaveNotice& notice);

    std::shared_ptr<store::Store> m_store;
    std::unique_ptr<store::Context> m_context;
    std::function<void(const store::SaveNotice&)> m_observer;
};
