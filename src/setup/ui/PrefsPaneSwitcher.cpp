/*
 * Switches the pages of a stacked widget while the window changes size. switchTo ends a switch in
 * progress, works out the window's new frame and either applies it at once or starts one group of
 * three animations: the window's geometry, the shown page's fade and the fade of a picture of the
 * coming page. The stack keeps its old current page until the group's finished signal runs finish,
 * so m_target and the stack's index differ during a switch.
 */
#include "setup/ui/PrefsPaneSwitcher.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QWidget>

namespace setup {

namespace {
int& durationMs() {
    static int ms = 400;
    return ms;
}
} // namespace

int PrefsPaneSwitcher::duration() {
    return durationMs();
}

void PrefsPaneSwitcher::setDuration(int ms) {
    durationMs() = std::max(0, ms);
}

PrefsPaneSwitcher::PrefsPaneSwitcher(QWidget* window, QStackedWidget* stack)
    : QObject(window), m_window(window), m_stack(stack), m_target(stack->currentIndex()) {}

PrefsPaneSwitcher::~PrefsPaneSwitcher() {
    stop();
}

bool PrefsPaneSwitcher::running() const {
    return m_group && m_group->state() == QAbstractAnimation::Running;
}

// With a 600x400 window around a 580x340 stack the surroundings take 20x60, so a page that asks
// for 500x300 gives a 520x360 frame, or more if the window's own minimum is larger.
QRect PrefsPaneSwitcher::windowFrameFor(QWidget* page) const {
    const QRect frame = m_window->geometry();
    const QSize around = frame.size() - m_stack->size();
    const QSize size = (page->sizeHint().expandedTo(page->minimumSizeHint()) + around)
                           .expandedTo(m_window->minimumSizeHint());
    // Left and top edges stay where they are.
    return QRect(frame.topLeft(), size);
}

void PrefsPaneSwitcher::stop() {
    if (!m_group)
        return;
    // Stopping before the end emits no finished signal, so finish does not run and the stack keeps
    // its page.
    m_group->stop();
    delete m_group;
    if (QWidget* shown = m_stack ? m_stack->currentWidget() : nullptr)
        shown->setGraphicsEffect(nullptr);
    delete m_incoming;
}

void PrefsPaneSwitcher::switchTo(int index) {
    stop();
    if (!m_stack || !m_window)
        return;
    QWidget* page = m_stack->widget(index);
    if (!page)
        return;
    m_target = index;
    const QRect to = windowFrameFor(page);
    if (index == m_stack->currentIndex() || !m_window->isVisible() || duration() == 0) {
        m_stack->setCurrentIndex(index);
        if (m_window->isVisible())
            m_window->setGeometry(to);
        return;
    }
    m_group = new QParallelAnimationGroup(this);
    auto* move = new QPropertyAnimation(m_window, "geometry", m_group);
    move->setDuration(duration());
    move->setStartValue(m_window->geometry());
    move->setEndValue(to);
    auto* fadeOld = new QGraphicsOpacityEffect(m_stack->currentWidget());
    m_stack->currentWidget()->setGraphicsEffect(fadeOld);
    auto* fadeOut = new QPropertyAnimation(fadeOld, "opacity", m_group);
    fadeOut->setDuration(duration());
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    // The coming pane fades in over the shown one as a picture of itself at its new size.
    page->resize(to.size() - (m_window->size() - m_stack->size()));
    // The page is not the current one, so its children are placed here at the new size before grab
    // takes the picture.
    if (page->layout())
        page->layout()->activate();
    m_incoming = new QLabel(m_stack);
    m_incoming->setObjectName(QStringLiteral("incomingPane"));
    m_incoming->setPixmap(page->grab());
    m_incoming->setGeometry(QRect(QPoint(0, 0), page->size()));
    auto* fade = new QGraphicsOpacityEffect(m_incoming);
    fade->setOpacity(0.0);
    m_incoming->setGraphicsEffect(fade);
    m_incoming->show();
    m_incoming->raise();
    auto* fadeIn = new QPropertyAnimation(fade, "opacity", m_group);
    fadeIn->setDuration(duration());
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    m_group->addAnimation(move);
    m_group->addAnimation(fadeOut);
    m_group->addAnimation(fadeIn);
    connect(m_group, &QParallelAnimationGroup::finished, this, &PrefsPaneSwitcher::finish);
    m_group->start();
}

void PrefsPaneSwitcher::finish() {
    if (!m_stack)
        return;
    if (QWidget* shown = m_stack->currentWidget())
        shown->setGraphicsEffect(nullptr);
    m_stack->setCurrentIndex(m_target);
    // Deletion waits for the event loop, because finish runs inside a signal that the group itself
    // is sending.
    if (m_incoming)
        m_incoming->deleteLater();
    if (m_group)
        m_group->deleteLater();
}

} // namespace setup
