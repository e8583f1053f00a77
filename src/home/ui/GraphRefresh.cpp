/*
 * Turns saves, day changes and preference changes into calls of the owner's rebuild function. Only
 * saves go through the single-shot timer; the other two call it directly. A direct rebuild leaves
 * the timer running unless the owner calls done().
 */
#include "home/ui/GraphRefresh.h"

#include "app/document/AppDelegate.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "prefs/Prefs.h"
#include "store/Context.h"

namespace home::ui {

namespace {
constexpr int kRebuildDelayMs = 2000;
}

bool GraphRefresh::cashBasis() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->cashBasis();
}

GraphRefresh::GraphRefresh(std::function<store::Context*()> context, std::function<void()> rebuild)
    : m_context(std::move(context)), m_rebuild(std::move(rebuild)), m_cashBasis(cashBasis()) {
    m_pending.setSingleShot(true);
    m_pending.setInterval(kRebuildDelayMs);
    connect(&m_pending, &QTimer::timeout, this, [this] { m_rebuild(); });
    m_connections << connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
                             &GraphRefresh::saved);
    if (TFAppDelegate* app = TFAppDelegate::getAppDelegate())
        m_connections << connect(app, &TFAppDelegate::upDaysChanged, this, [this] { m_rebuild(); });
    m_prefsToken =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) {
            const bool cash = cashBasis();
            // Preferences change for many reasons; only a changed basis is worth a rebuild.
            if (cash != m_cashBasis) {
                m_cashBasis = cash;
                m_rebuild();
            }
        });
}

GraphRefresh::~GraphRefresh() {
    stop();
}

// May be called repeatedly, as the list and token are emptied. The observer captures this, so it
// must be gone before the object is.
void GraphRefresh::stop() {
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_prefsToken)
        NotificationCenter::defaultCenter().removeObserver(m_prefsToken);
    m_prefsToken = 0;
    m_pending.stop();
}

void GraphRefresh::saved(const store::SaveNotice& notice) {
    store::Context* mine = m_context ? m_context() : nullptr;
    // Saves of another store, or with no company open, are ignored.
    if (!mine || notice.store != &mine->store())
        return;
    // A save touching neither leaves a pending rebuild as it is: its lines still have to show.
    for (const QList<store::SavedObject>* kind : {&notice.inserted, &notice.updated, &notice.deleted})
        for (const store::SavedObject& o : *kind)
            if (o.object && (o.object->entityName() == u"targs" || o.object->entityName() == u"links")) {
                m_pending.start();
                return;
            }
}

} // namespace home::ui
