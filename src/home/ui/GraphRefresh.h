#pragma once
// When a snapshot graph recomputes: at once on a new day or a change of the company's basis, and two
// seconds after the last save of its company that touched transaction lines or links (a save touching
// neither changes nothing, not even a pending rebuild).

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>

namespace store {
class Context;
struct SaveNotice;
} // namespace store

namespace home::ui {

class GraphRefresh : public QObject {
    Q_OBJECT
public:
    // `context` answers the company's context at each save (none: no company).
    GraphRefresh(std::function<store::Context*()> context, std::function<void()> rebuild);
    ~GraphRefresh() override;

    void stop();
    bool pending() const { return m_pending.isActive(); }
    // A rebuild happened: nothing stays pending.
    void done() { m_pending.stop(); }
    static bool cashBasis();

private:
    void saved(const store::SaveNotice& notice);

    std::function<store::Context*()> m_context;
    std::function<void()> m_rebuild;
    QTimer m_pending;
    QList<QMetaObject::Connection> m_connections;
    quint64 m_prefsToken = 0;
    bool m_cashBasis = false;
};

} // namespace home::ui
