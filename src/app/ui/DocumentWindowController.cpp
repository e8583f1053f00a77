/*
 * Ties a top-level window to a company document, from joining its window list to leaving it.
 * Closing by the user, by performClose() or by close() ends in finishClose(), which does its work
 * once per showing.
 */
#include "app/ui/DocumentWindowController.h"

#include "app/document/TFCompanyFileDoc.h"

#include <QEvent>

DocumentWindowController::DocumentWindowController(TFCompanyFileDoc& document, const QString& name)
    : m_window(std::make_unique<QWidget>(nullptr, Qt::Window)) {
    m_window->setObjectName(name);
    // The unique_ptr owns the window, so Qt must not delete it on close as well.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_window->installEventFilter(this);
    document.addWindowController(this);
}

DocumentWindowController::~DocumentWindowController() {
    m_window->removeEventFilter(this);
}

void DocumentWindowController::showWindow() {
    m_closed = false;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DocumentWindowController::close() {
    finishClose();
    m_window->hide();
}

bool DocumentWindowController::performClose() {
    if (!m_closed)
        m_window->close();
    return m_closed;
}

bool DocumentWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.get() && event->type() == QEvent::Close)
        finishClose();
    return QObject::eventFilter(watched, event);
}

void DocumentWindowController::finishClose() {
    if (m_closed)
        return;
    // Set before the signal and the removal, so a listener that closes the window again returns at
    // once. Deletion is deferred because callers still use the members afterwards.
    m_closed = true;
    Q_EMIT windowWillClose();
    if (document())
        document()->removeWindowController(this);
    if (m_released)
        deleteLater();
}
