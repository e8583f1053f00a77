#include "kit/CompanyWindowArea.h"

#include "app/document/AppObject.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/ui/ViewExtensions.h"
#include "kit/KeyWindowActivation.h"
#include "kit/TFWindowController.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cmath>

namespace {

// Set on a window whose frame the glue placed before it was shown: the sub-window opens there.
constexpr char kPlacedProperty[] = "tfPlacedFrame";
// How far each new sub-window opens from the one in front.
constexpr int kCascadeStep = 24;

QPointer<QMdiArea>& theArea() {
    static QPointer<QMdiArea> area;
    return area;
}

// Frames one company window. The controller owns the window; when the sub-window goes first (the main
// window closing), the window is given back as a hidden top-level window.
class HostedSubWindow : public QMdiSubWindow {
public:
    explicit HostedSubWindow(QWidget* window) : flags_(window->windowFlags()), window_(window) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setObjectName(window->objectName() + QStringLiteral("Frame"));
        window->setProperty(kHostedWindowProperty, true);
        setWidget(window);
        setWindowTitle(window->windowTitle());
        keepShortcutsInside(window);
        keepCloseKeyInside();
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, &QObject::deleteLater);
    }
    ~HostedSubWindow() override {
        if (!window_)
            return;
        window_->removeEventFilter(this);
        window_->setProperty(kHostedWindowProperty, QVariant());
        const bool visible = window_->isVisibleTo(this);
        setWidget(nullptr);
        window_->setParent(nullptr, flags_);
        if (visible)
            window_->hide();
    }

    // A window's own shortcuts act only while the keyboard is in it, not anywhere in the main window.
    static void keepShortcutsInside(QWidget* window) {
        for (QShortcut* shortcut : window->findChildren<QShortcut*>())
            if (shortcut->context() == Qt::WindowShortcut)
                shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets << window;
        for (QWidget* w : widgets)
            for (QAction* action : w->actions())
                if (action->shortcutContext() == Qt::WindowShortcut && !action->shortcut().isEmpty())
                    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }

    // The frame's Close takes Ctrl+F4 while the keyboard is in its window; the platform's other close
    // key (Ctrl+W) stays the menus'.
    void keepCloseKeyInside() {
        QMenu* menu = systemMenu();
        for (QAction* action : menu ? menu->actions() : QList<QAction*>())
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)) ||
                action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) {
                action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4)});
                action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            // The frame follows its window, whoever shows, hides or renames it.
            switch (event->type()) {
            case QEvent::ShowToParent:
                if (!isVisible())
                    show();
                break;
            case QEvent::HideToParent:
                if (isVisible())
                    hide();
                break;
            case QEvent::WindowTitleChange:
                setWindowTitle(window_->windowTitle());
                break;
            default:
                break;
            }
        }
        return QMdiSubWindow::eventFilter(watched, event);
    }

    // Escape that no control of the window took closes the window, as its close box does.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            event->accept();
            close();
            return;
        }
        QMdiSubWindow::keyPressEvent(event);
    }

private:
    Qt::WindowFlags flags_;
    QPointer<QWidget> window_;
};

// A company window the area takes: a plain document window of a controller, shown while a company is
// open.
bool belongsInArea(const QWidget* window) {
    if (!theArea() || !window || !window->isWindow() || window->isVisible())
        return false;
    if (window->windowType() != Qt::Window || window->windowModality() != Qt::NonModal)
        return false;
    return TFWindowController::controllerOf(window) && TFCompanyFileDoc::currentCompanyDoc();
}

// Where the next sub-window opens: one step down and right of the front one, back to the corner when
// the step would leave the area.
QPoint nextCascadePosition(const QMdiArea& area, const QSize& size) {
    QPoint at(0, 0);
    const QList<QMdiSubWindow*> stack = area.subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized()) {
            at = (*it)->pos() + QPoint(kCascadeStep, kCascadeStep);
            break;
        }
    const QSize room = area.viewport()->size();
    if (at.x() + std::min(size.width(), room.width()) > room.width() ||
        at.y() + std::min(size.height(), room.height()) > room.height())
        at = QPoint(0, 0);
    return at;
}

// What a sub-window's frame adds to its window: the edges and the title bar.
QSize frameChrome(const QMdiArea& area) {
    const QStyle* style = area.style();
    const int edge = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &area);
    QStyleOptionTitleBar bar;
    bar.initFrom(&area);
    bar.titleBarFlags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &area);
    return {2 * edge, title + edge};
}

// The frame moved back inside the area as far as its size lets it: a window that fits is shown whole.
QRect keptInside(QRect frame, const QSize& room) {
    frame.moveLeft(std::max(0, std::min(frame.left(), room.width() - frame.width())));
    frame.moveTop(std::max(0, std::min(frame.top(), room.height() - frame.height())));
    return frame;
}

// Window > Tile: the windows in a grid of the area, each in its cell, as large as its window allows and
// moved back inside the area when its window cannot be made that small.
void tileInside(QMdiArea& area) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized())
            shown << sub;
    if (shown.isEmpty())
        return;
    const QSize room = area.viewport()->size();
    const QSize chrome = frameChrome(area);
    const int count = int(shown.size());
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* sub = shown[i];
        if (sub->isMaximized())
            sub->showNormal();
        // The last row's cells share its width.
        const int row = i / columns;
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int column = i % columns;
        const QRect cell(column * room.width() / inRow, row * room.height() / rows, room.width() / inRow,
                         room.height() / rows);
        QSize least = sub->minimumSize().expandedTo(sub->minimumSizeHint());
        if (const QWidget* window = sub->widget())
            least = least.expandedTo(window->minimumSize() + chrome);
        const QSize size = cell.size().expandedTo(least).boundedTo(room);
        sub->setGeometry(keptInside(QRect(cell.topLeft(), size), room));
    }
}

// A dialog of its own opens wide enough for its title beside a frame's icon and buttons: a small
// dialog sized to its few controls would show "Memo...eport".
class DialogTitleRoom : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
                const int needed = CompanyWindowArea::titleRoom(dialog);
                // A message box fixes its own size from its layout as it shows (after this) and at each
                // layout change: its buttons' row is given the width.
                if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                    // Each button as wide as its text asks, polished as it now shows ("Quick Add", "Don't
                    // Save"): the box is sized from them.
                    for (QAbstractButton* b : box->buttons()) {
                        b->ensurePolished();
                        b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width()));
                    }
                    // The row takes the title's room too; a minimum set on it replaces what its buttons
                    // ask, so it is never less than that.
                    auto* buttons = box->findChild<QDialogButtonBox*>();
                    const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
                    if (buttons)
                        buttons->setMinimumWidth(
                            std::max({buttons->minimumWidth(), buttons->minimumSizeHint().width(),
                                      needed - margins.left() - margins.right()}));
                } else if (dialog->width() < needed) {
                    dialog->resize(needed, dialog->height());
                }
            }
        return QObject::eventFilter(watched, event);
    }
};

void activationChanged(QMdiSubWindow* now) {
    // The glue windows hear that they gained or lost the keyboard, unless a top-level window has it.
    QWidget* key = GlueKeyWindow();
    if (key && key->isWindow() && key->isActiveWindow())
        return;
    GlueKeyWindowChanged(now ? now->widget() : nullptr);
}

} // namespace

void CompanyWindowArea::install(QMdiArea* area) {
    theArea() = area;
    if (area)
        QObject::connect(area, &QMdiArea::subWindowActivated, area, &activationChanged);
}

QMdiArea* CompanyWindowArea::area() {
    return theArea();
}

QSize CompanyWindowArea::windowRoom() {
    QMdiArea* area = theArea();
    // A hidden main window's area is not laid out: its size says nothing yet.
    if (!area || !area->isVisible() || !TFCompanyFileDoc::currentCompanyDoc())
        return {};
    return (area->viewport()->size() - frameChrome(*area)).expandedTo(QSize(0, 0));
}

QMdiSubWindow* CompanyWindowArea::subWindowOf(const QWidget* window) {
    if (!window || !window->property(kHostedWindowProperty).toBool())
        return nullptr;
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

QWidget* CompanyWindowArea::frameOf(QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window))
        return sub;
    return window;
}

bool CompanyWindowArea::adopt(QWidget* window) {
    if (subWindowOf(window))
        return true;
    if (!belongsInArea(window))
        return false;
    QMdiArea& area = *theArea();
    const bool placed = window->property(kPlacedProperty).toBool();
    const QPoint at = window->pos();
    const QSize size = window->size();
    auto* sub = new HostedSubWindow(window);
    area.addSubWindow(sub);
    // Sized to its form, at the frame the glue gave it or else the next cascade position.
    const QRect room(QPoint(0, 0), area.viewport()->size());
    // No larger than the area unless the window cannot be made smaller; the area scrolls to the rest.
    const QSize chrome = frameChrome(area);
    sub->resize((size + chrome).boundedTo(room.size()).expandedTo(window->minimumSize() + chrome));
    // The glue's cascade runs on the screen: its place is kept, moved back so that the window shows whole.
    sub->move(placed && room.contains(at) ? keptInside(QRect(at, sub->size()), room.size()).topLeft()
                                          : nextCascadePosition(area, sub->size()));
    if (QWidget* main = area.window(); main && !main->isVisible())
        main->show();
    return true;
}

void CompanyWindowArea::show(QWidget* window, bool activate) {
    if (!window)
        return;
    adopt(window);
    QMdiSubWindow* sub = subWindowOf(window);
    window->show();
    if (!sub) {
        window->raise();
        if (activate)
            window->activateWindow();
        return;
    }
    sub->show();
    sub->raise();
    if (activate) {
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        if (QWidget* main = sub->window()) {
            main->raise();
            main->activateWindow();
        }
    }
}

void CompanyWindowArea::focusInside(QWidget* window) {
    // The keyboard goes into the window shown: to the control it had, else to its first one.
    const QWidget* at = QApplication::focusWidget();
    if (!window || (at && (at == window || window->isAncestorOf(at))))
        return;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void CompanyWindowArea::raise(QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window))
        sub->raise();
    else if (window)
        window->raise();
}

bool CompanyWindowArea::isActive(const QWidget* window) {
    if (!window)
        return false;
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        const QMdiArea* area = sub->mdiArea();
        return area && area->activeSubWindow() == sub && QApplication::activeWindow() == area->window();
    }
    return QApplication::activeWindow() == window;
}

QWidget* CompanyWindowArea::activeWindow() {
    QWidget* active = QApplication::activeWindow();
    if (QMdiArea* area = theArea(); area && active == area->window())
        if (QMdiSubWindow* sub = area->activeSubWindow(); sub && sub->widget())
            return sub->widget();
    return active;
}

QList<QWidget*> CompanyWindowArea::frontToBack() {
    QList<QWidget*> windows;
    if (QMdiArea* area = theArea()) {
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.crbegin(); it != stack.crend(); ++it)
            if (QWidget* w = (*it)->widget())
                windows << w;
    }
    return windows;
}

QRect CompanyWindowArea::frame(QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window))
        return sub->geometry();
    return window ? window->geometry() : QRect();
}

void CompanyWindowArea::setFrame(QWidget* window, const QRect& frame) {
    if (!window)
        return;
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        sub->setGeometry(frame);
        return;
    }
    window->setGeometry(frame);
    window->setProperty(kPlacedProperty, true);
}

QRect CompanyWindowArea::placementRoom(const QWidget* window) {
    if (!theArea() || (!subWindowOf(window) && !belongsInArea(window)))
        return QRect();
    return QRect(QPoint(0, 0), theArea()->viewport()->size());
}

int CompanyWindowArea::titleRoom(const QWidget* window) {
    QStyleOptionTitleBar bar;
    bar.initFrom(window);
    bar.titleBarFlags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window);
    QFont font = window->font();
    font.setBold(true);
    // The icon and up to three buttons, each about as wide as the bar is high.
    // A window without a title of its own shows the program's name.
    const QString title =
        window->windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : window->windowTitle();
    return QFontMetrics(font).horizontalAdvance(title) + 4 * height + 2 * kCascadeStep;
}

void CompanyWindowArea::keepInside(QWidget* window) {
    QMdiSubWindow* sub = subWindowOf(window);
    if (QMdiArea* area = sub ? sub->mdiArea() : nullptr)
        sub->move(keptInside(sub->geometry(), area->viewport()->size()).topLeft());
}

bool CompanyWindowArea::isMinimized(const QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window))
        return sub->isMinimized();
    return window && window->isMinimized();
}

void CompanyWindowArea::minimize(QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window))
        sub->showMinimized();
    else if (window)
        window->showMinimized();
}

void CompanyWindowArea::restore(QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        sub->showNormal();
        window->show();
    } else if (window) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
}

void CompanyWindowArea::maximize(QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window))
        sub->showMaximized();
    else if (window)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void CompanyWindowArea::fillWindowMenu(QMenu* menu) {
    if (!menu)
        return;
    for (QAction* old : menu->actions())
        if (old->property("tfWindowItem").toBool())
            delete old;
    QMdiArea* area = theArea();
    QList<QMdiSubWindow*> open;
    if (area)
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
            if (sub->isVisible() && sub->widget())
                open << sub;
    for (QAction* item : menu->actions())
        if (item->objectName() == QLatin1String("cascadeWindows") ||
            item->objectName() == QLatin1String("tileWindows"))
            item->setEnabled(!open.isEmpty());
    if (open.isEmpty())
        return;
    QAction* separator = menu->addSeparator();
    separator->setProperty("tfWindowItem", true);
    for (qsizetype i = 0; i < open.size(); ++i) {
        QMdiSubWindow* sub = open[i];
        // A window's own "&" ("Profit & Loss") is text, not a mnemonic.
        QString title = sub->widget()->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = menu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : title);
        item->setProperty("tfWindowItem", true);
        item->setObjectName(QStringLiteral("windowItem%1").arg(i + 1));
        item->setCheckable(true);
        item->setChecked(area->activeSubWindow() == sub);
        QObject::connect(item, &QAction::triggered, area, [window = QPointer<QWidget>(sub->widget())] {
            CompanyWindowArea::show(window, true);
        });
    }
}

void InstallCompanyWindowArea(QMainWindow& mainWindow) {
    auto* area = new QMdiArea;
    area->setObjectName(QStringLiteral("companyWindows"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setActivationOrder(QMdiArea::StackingOrder);
    mainWindow.setCentralWidget(area);
    CompanyWindowArea::install(area);
    static QPointer<DialogTitleRoom> titles;
    if (!titles)
        QApplication::instance()->installEventFilter(titles = new DialogTitleRoom(QApplication::instance()));

    QMenuBar* bar = mainWindow.menuBar();
    auto* menu = new QMenu(QStringLiteral("&Window"), bar);
    menu->setObjectName(QStringLiteral("windowMenu"));
    QMenu* help = bar->findChild<QMenu*>(QStringLiteral("helpMenu"), Qt::FindDirectChildrenOnly);
    if (help)
        bar->insertMenu(help->menuAction(), menu);
    else
        bar->addMenu(menu);
    QAction* cascade = menu->addAction(QStringLiteral("Cascade"));
    cascade->setObjectName(QStringLiteral("cascadeWindows"));
    QObject::connect(cascade, &QAction::triggered, area, &QMdiArea::cascadeSubWindows);
    QAction* tile = menu->addAction(QStringLiteral("Tile"));
    tile->setObjectName(QStringLiteral("tileWindows"));
    QObject::connect(tile, &QAction::triggered, area, [area] { tileInside(*area); });
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { CompanyWindowArea::fillWindowMenu(menu); });
    CompanyWindowArea::fillWindowMenu(menu);

    // A window that takes named actions itself implements ActionTarget.
    CommandRouter::shared().keyWindowTarget = [] {
        return dynamic_cast<ActionTarget*>(CompanyWindowArea::activeWindow());
    };
}
