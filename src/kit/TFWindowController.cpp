#include "kit/TFWindowController.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/ui/ViewExtensions.h"

#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/WindowGlue.h"
#include "dict/BatchCommand.h"
#include "kit/CompanyWindowArea.h"
#include "kit/WindowZoom.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDialog>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>

namespace {
constexpr char kWindowControllerProperty[] = "windowController";
constexpr int kMinimumContent = 50;
constexpr int kMaximumContent = 32000;

WinWord word(const void* pointer) {
    return reinterpret_cast<WinWord>(pointer);
}
} // namespace

WindowStyle WindowStyleForNib(const QString& nibName) {
    // The form windows' nibs; every other window is an ordinary resizable document window.
    static const QHash<QString, WindowStyle> styles = {
        {QStringLiteral("FORMS_Modal"), {true, true, false}},
        {QStringLiteral("FORMS_ModalNoResize"), {true, false, false}},
        {QStringLiteral("FORMS_OrdinaryDocument"), {false, true, true}},
        {QStringLiteral("FORMS_OrdinaryDocumentNoResize"), {false, false, false}},
        {QStringLiteral("FORMS_OrdinaryDocumentNoZoom"), {false, true, false}},
    };
    return styles.value(nibName, WindowStyle{});
}

void ApplyWindowStyle(QWidget* window, const WindowStyle& style) {
    if (!window)
        return;
    Qt::WindowFlags flags = style.modal ? Qt::Dialog : Qt::Window;
    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!style.modal)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style.zoomable && style.resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    if (!style.resizable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    window->setWindowFlags(flags);
    window->setProperty("tfResizable", style.resizable);
}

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

void TFWindowController::releaseWindow() {
    if (!window_)
        return;
    window_->removeEventFilter(this);
    window_->setProperty(kWindowControllerProperty, QVariant());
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
    CompanyWindowArea::show(window_.get(), true);
}

void TFWindowController::close() {
    if (closed_ || closing_)
        return;
    closing_ = true;
    // A form window closed here, not through its procedure, is torn down as that close would tear it
    // down: its form stops listening for notices and goes with its window.
    if (IsWindow(window_.get()) && !isUnstable(window_.get()))
        GlueDisposeWindow(window_.get());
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
    // A pending colour update dies with the window.
    ++colorGeneration_;
    colorPending_ = false;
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

bool TFWindowController::canBeMemorized() const {
    return IsWindow(window_.get()) && SendTFWindowsMessage(true, window_.get(), kWMBatchCommand, 0, 0) != 0;
}

QVariantMap TFWindowController::reopenWindowDictionary() const {
    if (!IsWindow(window_.get()))
        return {};
    // The window reads what its command names (a report's settings) through a connection of its own that
    // keeps the objects it fetches; none without an open store.
    const store::TFCoreDataAccessHelper::Ptr connection =
        store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    auto* command = reinterpret_cast<BatchCommand*>(SendTFWindowsMessage(
        true, window_.get(), kWMBatchCommand,
        reinterpret_cast<WinWord>(static_cast<store::TFCoreDataAccess*>(connection.get())), 0));
    if (!command)
        return {};
    const StoredBatchCommand stored = BatchStoreCommand(*command, kByteOrderLittle);
    return {{QStringLiteral("dataByteOrder"), 1},
            {QStringLiteral("firstDataPointer"), stored.data},
            {QStringLiteral("dataVersion"), int(command->dataVersion())},
            {QStringLiteral("commandId"), int(command->kind())}};
}

// ---- Size limits

namespace {

// The scroll area the form view is the content of; none for a form laid out in its window.
QAbstractScrollArea* scrollAreaAround(const QWidget* formsBase) {
    QWidget* viewport = formsBase ? formsBase->parentWidget() : nullptr;
    auto* scroll = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return scroll && scroll->viewport() == viewport ? scroll : nullptr;
}

// The scroll area of a page of the window that holds the form among other fields (a tab that scrolls).
QAbstractScrollArea* scrolledPageAround(const QWidget* formsBase, const QWidget* window) {
    QWidget* page = formsBase ? formsBase->parentWidget() : nullptr;
    for (; page && page != window && !page->isWindow(); page = page->parentWidget()) {
        QWidget* viewport = page->parentWidget();
        auto* scroll = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
        if (scroll && scroll->viewport() == viewport)
            return scroll;
    }
    return nullptr;
}

// The window's least size bounded by the room the company's window area has; a side cut short takes the
// other side's scroll bar.
QSize boundedByArea(QSize least, const QSize& room, const QAbstractScrollArea& scroll) {
    if (!room.isValid())
        return least;
    const int bar = scroll.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &scroll);
    if (least.height() > room.height()) {
        least.setHeight(room.height());
        least.rwidth() += bar;
    }
    if (least.width() > room.width()) {
        least.setWidth(room.width());
        least.setHeight(std::min(least.height() + bar, room.height()));
    }
    return least;
}

} // namespace

TFWindowController::FormLimits TFWindowController::formLimits() const {
    QSizeF minSize(kMinimumContent, kMinimumContent);
    QSizeF maxSize(kMaximumContent, kMaximumContent);
    if (IsWindow(window_.get()))
        SendTFWindowsMessage(true, window_.get(), kWMSizeLimits, word(&minSize), word(&maxSize));
    QSize room(0, 0);
    if (formsBase_) {
        // Measured as laid out now: a hidden window's views keep their default sizes until laid out.
        LayOutWindowDownTo(window_.get(), formsBase_);
        QLayout* layout = window_->layout();
        if (layout && layout->count() == 1 && layout->itemAt(0)->widget() == formsBase_) {
            // The form fills the window: the room around it is the layout's margins, whatever the two
            // sizes are now (a form that keeps its size would otherwise grow the window at every pass).
            const QMargins m = layout->contentsMargins();
            room = QSize(m.left() + m.right(), m.top() + m.bottom());
        } else if (const QAbstractScrollArea* scroll = scrollAreaAround(formsBase_)) {
            // A form that scrolls may be larger than what shows of it: the room is around its scroll area.
            room = (window_->size() - scroll->size()).expandedTo(QSize(0, 0));
        } else if (layout && scrolledPageAround(formsBase_, window_.get())) {
            // The page scrolls to the form: the window needs only what its own layout needs.
            room = (layout->minimumSize() - minSize.toSize()).expandedTo(QSize(0, 0));
        } else {
            room = (window_->size() - formsBase_->size()).expandedTo(QSize(0, 0));
        }
    }
    return {minSize.toSize(), maxSize.toSize(), room};
}

std::pair<QSize, QSize> TFWindowController::sizeLimits() const {
    const FormLimits limits = formLimits();
    return {limits.least + limits.room, limits.most + limits.room};
}

QSize TFWindowController::limitedSize(const QSize& proposed) const {
    const auto [minSize, maxSize] = sizeLimits();
    return proposed.expandedTo(minSize).boundedTo(maxSize);
}

void TFWindowController::applySizeLimits() {
    const FormLimits limits = formLimits();
    QSize minSize = limits.least + limits.room;
    const QSize maxSize = limits.most + limits.room;
    if (window_->property("tfResizable").isValid() && !window_->property("tfResizable").toBool()) {
        window_->setFixedSize(window_->size().expandedTo(minSize).boundedTo(maxSize));
        return;
    }
    // A form that scrolls keeps its whole size in its view, and its window need be no larger than the
    // company's window area: the rest of the form is scrolled to.
    const QAbstractScrollArea* scroll = scrollAreaAround(formsBase_);
    if (!scroll)
        scroll = scrolledPageAround(formsBase_, window_.get());
    if (scroll) {
        formsBase_->setMinimumSize(limits.least);
        minSize = boundedByArea(minSize, CompanyWindowArea::windowRoom(), *scroll);
    }
    window_->setMinimumSize(minSize);
    window_->setMaximumSize(maxSize);
}

// ---- Colour and font panels

void TFWindowController::tfChangeColor(const QColor& color) {
    if (GetWindowProc(window_.get())) {
        QColor now = color;
        SendTFWindowsMessage(true, window_.get(), kWMColorChanging, word(&now), 0);
        // Only the latest of a run of changes is delivered as the chosen colour.
        const uint64_t generation = ++colorGeneration_;
        previousColor_ = color;
        colorPending_ = true;
        QPointer<TFWindowController> self(this);
        RunLoop::performInDefaultMode([self, generation] {
            if (!self || generation != self->colorGeneration_ || !self->colorPending_)
                return;
            self->colorPending_ = false;
            self->updateColor(self->previousColor_);
        });
    }
    if (colorHandler_) {
        currentColor_ = color;
        colorHandler_(color);
    }
}

void TFWindowController::updateColor(const QColor& color) {
    QColor chosen = color;
    SendTFWindowsMessage(true, window_.get(), kWMColorChosen, word(&chosen), 0);
}

void TFWindowController::changeFont(const QFont& font) {
    if (!fontHandler_)
        return;
    currentFont_ = font;
    fontHandler_(*currentFont_);
}

namespace {
// The panels every window shares; each reports to the window that showed it or became main last.
QPointer<QColorDialog>& sharedColorPanel() {
    static QPointer<QColorDialog> panel;
    return panel;
}
QPointer<QFontDialog>& sharedFontPanel() {
    static QPointer<QFontDialog> panel;
    return panel;
}
// The panels go with the application.
void deleteSharedPanels() {
    delete sharedColorPanel().data();
    delete sharedFontPanel().data();
}
void deleteSharedPanelsAtExit() {
    static const bool added = [] {
        qAddPostRoutine(deleteSharedPanels);
        return true;
    }();
    (void)added;
}
} // namespace

void TFWindowController::targetColorPanel() {
    QColorDialog* panel = sharedColorPanel();
    if (!panel)
        return;
    panel->disconnect(SIGNAL(currentColorChanged(QColor)));
    connect(panel, &QColorDialog::currentColorChanged, this, &TFWindowController::tfChangeColor);
    if (currentColor_.isValid() && panel->currentColor() != currentColor_) {
        const QSignalBlocker quiet(panel);
        panel->setCurrentColor(currentColor_);
    }
}

QColorDialog* TFWindowController::showColorPanel() {
    QPointer<QColorDialog>& panel = sharedColorPanel();
    if (!panel) {
        deleteSharedPanelsAtExit();
        panel = new QColorDialog();
        panel->setAttribute(Qt::WA_QuitOnClose, false);
        panel->setOption(QColorDialog::NoButtons, true);
        panel->setWindowModality(Qt::NonModal);
    }
    targetColorPanel();
    panel->show();
    return panel;
}

QFontDialog* TFWindowController::showFontPanel() {
    QPointer<QFontDialog>& panel = sharedFontPanel();
    if (!panel) {
        deleteSharedPanelsAtExit();
        panel = new QFontDialog();
        panel->setAttribute(Qt::WA_QuitOnClose, false);
        panel->setOption(QFontDialog::NoButtons, true);
        panel->setWindowModality(Qt::NonModal);
    }
    panel->disconnect(SIGNAL(currentFontChanged(QFont)));
    connect(panel, &QFontDialog::currentFontChanged, this, &TFWindowController::changeFont);
    panel->setCurrentFont(currentFont_.value_or(QFont(QStringLiteral("Times"), 10)));
    panel->show();
    return panel;
}

// ---- Menu titles

void TFWindowController::trackMenu(QMenu* menu) {
    if (!menu)
        return;
    connect(menu, &QMenu::aboutToShow, this, &TFWindowController::mainMenuOpen);
    connect(menu, &QMenu::aboutToHide, this, &TFWindowController::mainMenuClose);
}

void TFWindowController::trackMainMenuBar(const std::function<void()>& retitle) {
    auto* main = window_ ? qobject_cast<QMainWindow*>(window_->window()) : nullptr;
    if (!main || main == window_.get() || !main->menuBar())
        return;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            QMenu* menu = action->menu();
            if (!menu || trackedMenus_.contains(menu))
                continue;
            trackedMenus_.append(menu);
            trackMenu(menu);
            connect(menu, &QMenu::aboutToShow, this, retitle);
            walk(menu->actions());
        }
    };
    walk(main->menuBar()->actions());
}

void TFWindowController::mainMenuOpen() {
    menuTracking_ = true;
    menuItems_.clear();
    menuTitles_.clear();
}

void TFWindowController::mainMenuClose() {
    // Latest first, so that an item retitled twice gets the title it had before the menu opened.
    for (qsizetype i = menuItems_.size() - 1; i >= 0; --i)
        if (menuItems_[i])
            menuItems_[i]->setText(menuTitles_[i]);
    menuItems_.clear();
    menuTitles_.clear();
    menuTracking_ = false;
}

void TFWindowController::updateMenuItem(QAction* item, const QString& title) {
    if (!menuTracking_ || !item || item->isSeparator())
        return;
    menuItems_.append(item);
    menuTitles_.append(item->text());
    item->setText(title);
}

// ---- Error recovery

bool TFWindowController::isRecoverableError(const TFError& error) {
    return error.domain == ErrorDomains::veravorAvidaMultiUser() ||
           (error.domain == ErrorDomains::cocoa() && error.code == kMergeConflictErrorCode);
}

bool TFWindowController::presentError(const TFError& error) {
    if (!isRecoverableError(error))
        return false;
    AlertRequest request;
    request.kind = 2;
    request.style = AlertRequest::Style::Warning;
    request.message = error.localizedDescription();
    request.informativeText = error.localizedRecoverySuggestion();
    request.hasInformativeText = !request.informativeText.isEmpty();
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 1;
    request.sheetParent = TFAlertPresenter().canBeSheeted(window_.get()) ? window_.get() : nullptr;
    const AlertResponse response = TFAlertPresenter().present(request);
    if (response.button == 1)
        attemptRecoveryFromError(error, 0);
    return true;
}

bool TFWindowController::attemptRecoveryFromError(const TFError& error, int) {
    if (!error.isMultiUserDeleteError())
        resetConnectionForError(error);
    if (RunLoop::modalDepth() > 0) {
        dismissOrRestartFromError(error);
        return true;
    }
    QPointer<TFWindowController> self(this);
    QTimer::singleShot(0, this, [self, error] {
        if (self)
            self->dismissOrRestartFromError(error);
    });
    return true;
}

void TFWindowController::saveFrame() const {
    const QWidget* frame = CompanyWindowArea::frameOf(window_.get());
    if (frameAutosaveName_.isEmpty() || !window_->isVisible() || frame->isMinimized() || frame->isMaximized())
        return;
    StoreWindowFrameUsingName(frameAutosaveName_, CompanyWindowArea::frame(window_.get()));
}

bool TFWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        saveFrame();
        break;
    case QEvent::WindowActivate:
        // A window that has chosen a colour takes over the visible colour panel.
        if (currentColor_.isValid() && sharedColorPanel() && sharedColorPanel()->isVisible())
            targetColorPanel();
        break;
    case QEvent::Show:
        // Form windows ask their procedure for the limits of the form.
        if (formsBase_)
            applySizeLimits();
        // A form window that can be zoomed zooms clear of the company toolbar (the registered windows
        // keep their own zoom).
        if (!zoomer_ && !qobject_cast<TFRegisteredWindowController*>(this) &&
            (window_->windowFlags() & Qt::WindowMaximizeButtonHint))
            zoomer_ = new WindowZoomer(window_.get());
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

// ---- TFRegisteredWindowController

TFRegisteredWindowController::TFRegisteredWindowController(const QString& nibName)
    : TFWindowController(nibName) {
    joinDocument();
}

TFRegisteredWindowController::TFRegisteredWindowController(std::unique_ptr<QWidget> window,
                                                           const QString& nibName)
    : TFWindowController(std::move(window), nibName) {
    joinDocument();
}

void TFRegisteredWindowController::joinDocument() {
    if (document())
        return;
    if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc()) {
        doc->addWindowController(this);
        unregisterOnClose_ = true;
    }
}
