#pragma once
// A script for a modal window: a modal window runs its own event loop, so a test acts in it from a timer
// that waits until the window is up.

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace testsupport {

inline const QString kWaitingModalScript = QStringLiteral("waitingModalScript");

// Runs the script on the window `find` makes of the top modal widget once it is up; gives up after a
// minute without one (the script then never runs): a busy machine is slow to show it. The application owns
// the timer; one still waiting when its test ends is dropped then (DropWaitingModalScripts).
template <class W>
void whenModalRuns(std::function<W*(QWidget*)> find, std::function<void(W&)> script) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setObjectName(kWaitingModalScript);
    timer->setInterval(20);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, [timer, find, script, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        W* window = modal ? find(modal) : nullptr;
        if (!window && waited->elapsed() < 60000)
            return;
        timer->stop();
        timer->deleteLater();
        if (window)
            script(*window);
    });
    timer->start();
}

// Scripts still waiting for a modal window that never came: the next test's window is not theirs.
inline void DropWaitingModalScripts() {
    for (QTimer* timer : QCoreApplication::instance()->findChildren<QTimer*>(kWaitingModalScript,
                                                                             Qt::FindDirectChildrenOnly)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace testsupport
