#pragma once

// The preferences window's pane switch: the window moves to the coming pane's size (its left and top
// edges kept) while the shown pane fades out and the coming one fades in, and the new pane takes over
// when the move ends. A zero duration switches and sizes at once.

#include <QObject>
#include <QPointer>
#include <QRect>

class QLabel;
class QParallelAnimationGroup;
class QStackedWidget;
class QWidget;

namespace setup {

class PrefsPaneSwitcher : public QObject {
    Q_OBJECT
public:
    // The length of a switch in milliseconds: 400 unless set (tests set 0).
    static int duration();
    static void setDuration(int ms);

    PrefsPaneSwitcher(QWidget* window, QStackedWidget* stack);
    ~PrefsPaneSwitcher() override;

    // Shows page `index`: at once while the window is hidden or the page already shows, else animated.
    // A switch still running is stopped first; its page never shows.
    void switchTo(int index);
    // Stops a running switch where it is (the shown page stays).
    void stop();
    bool running() const;
    // The index the last switch went to or goes to.
    int target() const { return m_target; }
    // The window's frame for a page: the page's size plus what the window adds around the panes.
    QRect windowFrameFor(QWidget* page) const;

private:
    void finish();

    // Both may go before this object when the window is destroyed.
    QPointer<QWidget> m_window;
    QPointer<QStackedWidget> m_stack;
    QPointer<QParallelAnimationGroup> m_group;
    QPointer<QLabel> m_incoming;
    int m_target = -1;
};

} // namespace setup
