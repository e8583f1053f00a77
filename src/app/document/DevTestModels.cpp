/*
 * Keeps a lazily made store context in step with its store by listening to the hub that announces
 * saves, passing over its own saves and those made in other stores.
 */
#include "app/document/DevTestModels.h"

#include "app/document/TFCompanyFileDoc.h"
#include "store/Context.h"

FollowingStoreContext::FollowingStoreContext()
    : FollowingStoreContext(
          TFCompanyFileDoc::currentCompanyDoc() ? TFCompanyFileDoc::currentCompanyDoc()->store() : nullptr) {}

FollowingStoreContext::FollowingStoreContext(std::shared_ptr<store::Store> store)
    : m_store(std::move(store)) {
    connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
            &FollowingStoreContext::handleContextSaveNote);
}

FollowingStoreContext::~FollowingStoreContext() = default;

store::Context* FollowingStoreContext::managedObjectContext() {
    if (!m_context && m_store)
        m_context = std::make_unique<store::Context>(m_store);
    return m_context.get();
}

void FollowingStoreContext::handleContextSaveNote(const store::SaveNotice& notice) {
    // Only saves into this store by another context concern it.
    if (!m_store || notice.store != m_store.get() || notice.context == m_context.get())
        return;
    if (m_observer)
        m_observer(notice);
    // A context not yet made has nothing to merge; the observer above is told of the save all the
    // same.
    if (m_context)
        m_context->mergeChangesFromSave(notice);
}
