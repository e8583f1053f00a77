#pragma once
// A script for a modal window: a modal window runs its own event loop, so a test acts in it from a timer
// that waits until the window is up.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace testsupport {

// Runs the script on the window `find` makes of the top modal widget once it is up; gives up after 10 s
// without one (the script then never runs). The application owns the timer, so one still waiting when the
// test ends goes with it.
template <class W>
void whenModalRuns(std::function<W*(QWidget*)> find, std::function<void(W&)> script) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, find, script, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        W* window = modal ? find(modal) : nullptr;
        if (!window && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (window)
            script(*window);
    });
    timer->start();
}

} // namespace testsupport
