#include "kit/TFWindowController.h"

#include "app/TFCompanyFileDoc.h"
#include "core/AppServices.h"
#include "core/NotificationBus.h"

#include <QCloseEvent>
#include <QEvent>

namespace {
constexpr char kWindowControllerProperty[] = "windowController";
} // namespace

TFWindowController::TFWindowController(const QString& nibName)
    : TFWindowController(std::make_unique<QWidget>(), nibName) {}

TFWindowController::TFWindowController(std::unique_ptr<QWidget> window, const QString& nibName)
    : window_(window ? std::move(window) : std::make_unique<QWidget>()), nibName_(nibName) {
    attachWindow();
}

TFWindowController::~TFWindowController() {
    if (window_) {
        window_->removeEventFilter(this);
        window_->setProperty(kWindowControllerProperty, QVariant());
    }
    if (document())
        document()->removeWindowController(this);
    window_.reset();
}

void TFWindowController::registerClass() {
    RegisterWindowControllerClass(QString::fromLatin1(kDefaultWindowControllerClass),
                                  [](const QString& nibName) -> std::unique_ptr<WindowControllerInfo> {
                                      return std::make_unique<TFWindowController>(nibName);
                                  });
}

TFWindowController* TFWindowController::controllerOf(const QObject* window) {
    if (!window)
        return nullptr;
    return qobject_cast<TFWindowController*>(window->property(kWindowControllerProperty).value<QObject*>());
}

void TFWindowController::attachWindow() {
    // A top-level window of its own; closing one never ends the program.
    window_->setParent(nullptr);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setAttribute(Qt::WA_QuitOnClose, false);
    if (!nibName_.isEmpty() && window_->objectName().isEmpty())
        window_->setObjectName(nibName_);
    window_->setProperty(kWindowControllerProperty, QVariant::fromValue<QObject*>(this));
    window_->installEventFilter(this);
}

void TFWindowController::showWindow() {
    closed_ = false;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TFWindowController::close() {
    if (closed_)
        return;
    closing_ = true;
    finishClose();
    window_->hide();
    closing_ = false;
}

bool TFWindowController::performClose() {
    if (closed_)
        return true;
    window_->close();
    return closed_ || !window_->isVisible();
}

void TFWindowController::finishClose() {
    if (closed_)
        return;
    closed_ = true;
    saveFrame();
    Q_EMIT windowWillClose();
    NotifyAll(true, QString::fromLatin1(kWindowWillCloseNotice), NoticeValue::pointer(window_.get()));
    if (document())
        document()->removeWindowController(this);
    if (releasedWhenClosed_)
        deleteLater();
}

void TFWindowController::setAccessibilityDescription(int16_t windowNum) {
    QString format = AppServices::localizedString(QStringLiteral("WinID:%d"));
    window_->setAccessibleDescription(format.replace(QStringLiteral("%d"), QString::number(windowNum)));
}

void TFWindowController::setFrameAutosaveName(const QString& name) {
    frameAutosaveName_ = name;
}

void TFWindowController::clearWindowDelegate() {
    delegateCleared_ = true;
}

void TFWindowController::saveFrame() const {
    if (frameAutosaveName_.isEmpty() || !window_->isVisible() || window_->isMinimized() ||
        window_->isMaximized())
        return;
    StoreWindowFrameUsingName(frameAutosaveName_, window_->geometry());
}

bool TFWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        saveFrame();
        break;
    case QEvent::Close: {
        if (closing_ || closed_ || delegateCleared_)
            break;
        // A glue window closes through its procedure, which may refuse; disposing of it closes this
        // controller.
        if (IsWindow(window_.get())) {
            event->ignore();
            WinClose(window_.get());
            return true;
        }
        if (!windowShouldClose()) {
            event->ignore();
            return true;
        }
        finishClose();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
