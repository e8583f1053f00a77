/*
 * Runs the snapshot window from opening to closing. Showing it reuses the company's open window or
 * builds one, sets its frame and then turns the user's stored layout into widgets on the canvas.
 * Entries that cannot become widgets are carried along, so that saving writes them back. The
 * drawer is made on first need and follows the window's frame, and the window may be raised to
 * make room for it. Closing undoes that raise, then saves the layout and the frame under keys
 * taken from the user at construction.
 */
#include "home/ui/SnapshotWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "home/SnapshotLayout.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotDrawer.h"
#include "home/ui/SnapshotWidget.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "kit/CompanyWindowArea.h"
#include "kit/WindowZoom.h"
#include "records/SettingsRecords.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace home::ui {

namespace {

const QString kNibName = QStringLiteral("DSCS");
const QString kStoredCommandClass = QStringLiteral("CompanySnapshotDisplayWindowStoredCommand");
constexpr int kDrawerMs = 400;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

class CompanySnapshotDisplayWindowStoredCommand : public StoredCommand {
public:
    void execute() override { DSCSWindowController::showDSCS(); }
    // The archive holds nothing but the class name, since execute() takes the company that is
    // current when it runs.
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), kStoredCommandClass);
        return archive.toCborValue().toCbor();
    }
};

QString currentUserUUID() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}

} // namespace

// ---- Opening

DSCSWindowController* DSCSWindowController::openWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // A controller that has closed may still be in the document's list, so it is passed over and
    // showDSCS() makes a new one.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<DSCSWindowController*>(c); mine && !mine->isClosed())
            return mine;
    return nullptr;
}

DSCSWindowController* DSCSWindowController::showDSCS() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    if (DSCSWindowController* open = openWindow()) {
        open->showWindow();
        return open;
    }
    auto* made = new DSCSWindowController(doc);
    made->setReleasedWhenClosed(true);
    made->showWindow();
    // The frame comes before loadWidgets(), because the widgets are placed against the canvas's
    // height. The event filter goes on after it, so this first placing does not pass through the
    // filter.
    made->applyFrame();
    made->m_watchedFrame = CompanyWindowArea::frameOf(made->widget());
    made->m_watchedFrame->installEventFilter(made);
    if (QMdiArea* area = CompanyWindowArea::area())
        connect(area, &QMdiArea::subWindowActivated, made, [made](QMdiSubWindow* sub) {
            // The signal comes for each sub-window of the area, and with null when none is active,
            // so other windows are filtered out here. The drawer has to be restacked because
            // activating a window changes the stacking order.
            if (sub && sub == CompanyWindowArea::subWindowOf(made->widget())) {
                made->keepDrawerBelow();
                if (made->m_drawer)
                    made->m_drawer->validateIcons();
            }
        });
    made->loadWidgets();
    // The keyboard in the window once its widgets are in it.
    CompanyWindowArea::focusInside(made->widget());
    NoteOpenedController(made);
    return made;
}

void DSCSWindowController::install() {
    // A second call would add the save-desktop observer again, and the window would then be saved
    // twice for one notice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DSCSWindow"), [](int32_t) { showDSCS(); });
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   if (StoredArchiveClass(archive) != kStoredCommandClass)
                                       return nullptr;
                                   return std::make_unique<CompanySnapshotDisplayWindowStoredCommand>();
                               });
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        // A closed or hidden window leaves no entry, so restoring the desktop does not open it.
        if (DSCSWindowController* w = openWindow(); w && w->widget()->isVisible())
            SaveWindowRestoreInfoWithStoredCommand(w->widget(), CompanySnapshotDisplayWindowStoredCommand());
    });
}

std::unique_ptr<StoredCommand> DSCSWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<CompanySnapshotDisplayWindowStoredCommand>();
}

DSCSWindowController::DSCSWindowController(TFCompanyFileDoc* doc)
    : TFRegisteredWindowController(kNibName), m_doc(doc) {
    // Room set aside up front, not a limit on the number of widgets.
    m_widgets.reserve(20);
    // Both keys are fixed here for the window's life: what it saves on closing goes to the user
    // who opened it, even if the current user has changed by then.
    const QString uuid = currentUserUUID();
    m_layoutKey = SnapshotLayoutKey(uuid);
    m_frameKey = SnapshotFrameKey(uuid);
    build();
    m_iconsRespace.setSingleShot(true);
    // Each resize starts the timer afresh, so it fires 250 ms after the last one.
    m_iconsRespace.setInterval(250);
    connect(&m_iconsRespace, &QTimer::timeout, this, [this] {
        // Checked again on firing, as the drawer may have closed meanwhile. The test comes first
        // also because widgetCollection() would create a missing drawer.
        if (drawerVisible() && !m_animating)
            widgetCollection()->handleResize();
    });
    connect(this, &TFWindowController::windowWillClose, this, [this] { closing(); });
}

DSCSWindowController::~DSCSWindowController() {
    // The group may already have deleted itself after its last run; the guarded pointer is then
    // null.
    if (m_animation)
        m_animation->stop();
    m_widgets.clear();
    // Null if the drawer has already been destroyed, and deleting null does nothing.
    delete m_drawer.data();
}

void DSCSWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Company Snapshot"));
    // A starting size, which applyFrame() replaces once the window is shown.
    window->resize(800, 600);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_canvas = new DSCSMainView(this, window);
    // The stretch of 1 gives the canvas the height left over by the control strip.
    layout->addWidget(m_canvas, 1);
    m_strip = new BottomControlStripView(this, window);
    layout->addWidget(m_strip);
}

// ---- Frames

QRect DSCSWindowController::frame() const {
    return CompanyWindowArea::frame(widget());
}

void DSCSWindowController::setFrame(const QRect& frame) {
    CompanyWindowArea::setFrame(widget(), frame);
    // The canvas takes its size now, so that the widgets' y-up frames read against it.
    if (QWidget* f = CompanyWindowArea::frameOf(widget()); f && f->layout())
        f->layout()->activate();
    if (widget()->layout())
        widget()->layout()->activate();
}

// The lowest y the drawer may reach, in the same coordinates as frame(): the viewport's height for
// a sub-window, else the bottom of the screen's free area. QRect::bottom() is the last row inside,
// hence the 1: a free area of rows 0 to 1079 gives 1080. Without a screen, a very large number
// stands for no limit.
int DSCSWindowController::areaBottom() const {
    if (QMdiArea* area = CompanyWindowArea::area(); area && CompanyWindowArea::subWindowOf(widget()))
        return area->viewport()->height();
    const QScreen* screen = widget()->screen() ? widget()->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().bottom() + 1 : 100000;
}

// The default layout depends on the height of the primary screen's free area and the user's role.
// Without a screen the height counts as 800, and without a user the role is "None".
SnapshotDefaults DSCSWindowController::defaultsDict() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 800;
    const auto user = UsersMgr::sharedInstance().currentUser();
    return LoadSnapshotDefaults(ScreenClassForHeight(height),
                                user ? user->currentRoleName() : QStringLiteral("None"));
}

QRect DSCSWindowController::defaultFrame() const {
    QSize size = defaultsDict().size;
    // The layout's size is the canvas's: the control strip and the window's frame come on top of it, or
    // the widgets at its top would lie above the canvas.
    if (QLayout* layout = widget()->layout(); layout && m_canvas) {
        // The canvas must have its real size before it is measured against the frame.
        layout->activate();
        // With a frame of 810 x 660 around a canvas of 800 x 600 the decoration is 10 x 60, so a
        // layout of 1000 x 700 asks for a window of 1010 x 760. A negative difference is no usable
        // measure and is left out.
        const QSize decoration = frame().size() - m_canvas->size();
        if (decoration.width() >= 0 && decoration.height() >= 0)
            size += decoration;
    }
    QRect room;
    if (QMdiArea* area = CompanyWindowArea::area(); area && CompanyWindowArea::subWindowOf(widget()))
        room = QRect(QPoint(0, 0), area->viewport()->size());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        room = screen->availableGeometry();
    if (room.isEmpty())
        return QRect(QPoint(0, 0), size);
    // Cut to the room and then centred: 1010 x 760 in a viewport of 900 x 800 becomes 900 x 760 at
    // x 0, y 20.
    size = size.boundedTo(room.size());
    QRect r(QPoint(0, 0), size);
    r.moveCenter(room.center());
    return r;
}

void DSCSWindowController::applyFrame() {
    // The default frame is worked out only if the user defaults yield no frame for this user.
    const std::optional<QRect> kept =
        ReadSnapshotFrame(UserDefaults::standardUserDefaults().objectForKey(m_frameKey));
    setFrame(kept ? *kept : defaultFrame());
}

QRect DSCSWindowController::zoomedFrame() const {
    QRect r = StandardWindowFrame(widget());
    // The drawer hangs below the window, so its height comes off the window's; the height stays at
    // least 1.
    if (drawerVisible())
        r.setHeight(std::max(1, r.height() - DSCSDrawerWindow::kHeight));
    return r;
}

// Keeps the drawer attached to the window's outer frame. The event is passed on to the base class
// in every case, so the frame still handles it itself.
bool DSCSWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedFrame) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // During an animation the drawer's geometry belongs to the animation, and setting it
            // here would work against the slide.
            if (drawerVisible() && !m_animating) {
                m_drawer->setGeometry(updateDrawerFrame(0));
                // The icons are spaced again once the user stops resizing.
                if (event->type() == QEvent::Resize)
                    m_iconsRespace.start();
            }
            break;
        // The change waits for the next turn of the event loop, so that the current state change
        // is finished first. showNormal() causes another such event, but the window is no longer
        // maximized then, so this does not repeat.
        case QEvent::WindowStateChange:
            // Zooming leaves room below for an open drawer and keeps clear of the docked toolbar.
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isMaximized())
                QTimer::singleShot(0, this, [this, w] {
                    w->showNormal();
                    setFrame(zoomedFrame());
                });
            break;
        default:
            break;
        }
    }
    return TFRegisteredWindowController::eventFilter(watched, event);
}

// ---- Widgets

void DSCSWindowController::loadWidgets() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    QVariant stored = defaults.objectForKey(m_layoutKey);
    if (!stored.isValid()) {
        // The default layout becomes the user's at once, even if the window is never closed.
        stored = defaultsDict().widgets;
        defaults.setObject(m_layoutKey, stored);
    }
    // The plan separates entries to be made into widgets from those carried along, using the
    // user's access and the registered kinds. The carried set is replaced, not added to.
    SnapshotLayoutPlan plan = PlanSnapshotLayout(stored, UserHasAccessToWidget, SnapshotWidgetKindRegistered);
    m_carried = plan.carried;
    for (QVariantMap& info : plan.widgets) {
        // An entry without a readable type gets -1, which the factory refuses, so it takes the
        // path of a widget that could not be made.
        const int type = ReadWidgetType(info.value(kWidgetTypeKey)).value_or(-1);
        // The maker may add an "ID" to the info it is given. It works on a copy, so that an entry
        // carried over below stays exactly as it was stored.
        QVariantMap given = info;
        std::unique_ptr<CSWidget> made = MakeSnapshotWidget(type, &given);
        if (!made) {
            // A kind that could not be made this time keeps its entry.
            if (const QString id = ReadWidgetID(info); !id.isEmpty())
                m_carried.insert(id, info);
            continue;
        }
        // Set before addWidget(), which wakes the widget up.
        made->setRepresentedObject(m_doc);
        addWidget(std::move(made));
    }
}

// Writes the widgets in the order they were added; raising a view does not change that order. The
// carried entries go in with them, or the layout would lose them at the first save.
void DSCSWindowController::saveWidgets() {
    std::vector<QVariantMap> infos;
    infos.reserve(m_widgets.size());
    for (const auto& w : m_widgets)
        infos.push_back(w->saveInfo());
    UserDefaults::standardUserDefaults().setObject(m_layoutKey, SnapshotLayoutToSave(infos, m_carried));
}

// Takes ownership of the widget; the pointer returned is good until removeWidget() or closing.
// Loading and dropping both come through here.
CSWidget* DSCSWindowController::addWidget(std::unique_ptr<CSWidget> widget) {
    CSWidget* raw = widget.get();
    CSWidgetView* view = raw->widgetView();
    // Setting a parent hides a QWidget, so show() has to follow.
    view->setParent(m_canvas);
    view->show();
    view->raise();
    connect(view, &CSWidgetView::selectedChanged, this,
            [this](CSWidgetView* v, bool on) { selectionChanged(v, on); });
    // Removed on the next turn: the close box's click is still running.
    connect(
        raw, &CSWidget::closeRequested, this, [this](CSWidget* w) { removeWidget(w); }, Qt::QueuedConnection);
    // Called once the view is on the canvas and the signals are connected, so a signal sent while
    // waking is already heard.
    raw->awakeFromNib();
    m_widgets.push_back(std::move(widget));
    return raw;
}

// The pointer is compared by address before anything is read through it. A second queued close
// request for a widget already gone therefore finds no match and ends here.
void DSCSWindowController::removeWidget(CSWidget* widget) {
    const auto it = std::find_if(m_widgets.begin(), m_widgets.end(),
                                 [widget](const std::unique_ptr<CSWidget>& w) { return w.get() == widget; });
    if (it == m_widgets.end())
        return;
    widget->removeObservers();
    CSWidgetView* view = widget->widgetView();
    // Hiding the view could still change its selection, which must no longer reach this window.
    disconnect(view, nullptr, this, nullptr);
    view->hide();
    // Taken off the canvas, which would otherwise still own the view as its child. Erasing comes
    // last because it destroys the widget.
    view->setParent(nullptr);
    m_widgets.erase(it);
    m_canvas->update();
}

void DSCSWindowController::selectionChanged(QWidget* view, bool) {
    // The widget pressed or released lies on top of the others.
    view->raise();
}

// The point is in the canvas's coordinates, as the view is the canvas's child when it is moved. A
// widget 200 wide dropped at (500, 300) gets its top left corner at (400, 300). A type without a
// maker leaves the canvas as it is.
void DSCSWindowController::dropWidget(int type, const QPoint& dropPoint) {
    std::unique_ptr<CSWidget> made = MakeSnapshotWidget(type, nullptr);
    if (!made)
        return;
    made->setRepresentedObject(m_doc);
    const QSize size = made->widgetView()->size();
    CSWidget* raw = addWidget(std::move(made));
    // The drop point is the middle of the widget's top edge.
    raw->widgetView()->move(dropPoint.x() - size.width() / 2, dropPoint.y());
}

void DSCSWindowController::restoreDefaults() {
    AlertRequest alert;
    alert.kind = 2;
    alert.style = AlertRequest::Style::Warning;
    alert.message = loc("Restore Defaults?");
    alert.informativeText = loc("Are you sure you want to restore the default Snapshot?");
    alert.hasInformativeText = true;
    alert.buttons = {loc("OK"), loc("Cancel")};
    alert.escapeButton = 2;
    // Buttons count from 1, so everything but OK leaves the layout alone.
    if (TFAlertPresenter().present(alert).button != 1)
        return;
    // removeWidget() erases from m_widgets, so the loop runs over a separate list of pointers.
    std::vector<CSWidget*> all;
    for (const auto& w : m_widgets)
        all.push_back(w.get());
    for (CSWidget* w : all)
        removeWidget(w);
    // The carried entries go too, or the next save would put them back into the default layout.
    m_carried.clear();
    // With the key gone, loadWidgets() finds nothing stored, takes the defaults and stores them.
    // The frame is set before that, so the widgets are placed on a canvas of the default size.
    UserDefaults::standardUserDefaults().removeObjectForKey(m_layoutKey);
    setFrame(defaultFrame());
    loadWidgets();
}

void DSCSWindowController::handleAutoAlign() {
    m_canvas->layoutSubviews();
}

// ---- The drawer

DSCSDrawerWindow* DSCSWindowController::widgetDrawer() {
    if (!m_drawer) {
        QMdiArea* area = CompanyWindowArea::area();
        const bool embedded = area && CompanyWindowArea::subWindowOf(widget());
        m_drawer = new DSCSDrawerWindow(embedded ? area->viewport() : widget(), embedded);
        m_drawer->setCanvas(m_canvas);
        m_drawer->validateIcons();
    }
    return m_drawer;
}

WidgetCollectionView* DSCSWindowController::widgetCollection() {
    return widgetDrawer()->widgetCollection();
}

bool DSCSWindowController::drawerVisible() const {
    return m_drawer && m_drawer->isVisible();
}

QRect DSCSWindowController::updateDrawerFrame(int mode) const {
    // While the window is about to move, the drawer is placed against the frame the window will
    // have, not the one it has now.
    const QRect reference = m_windowTarget ? *m_windowTarget : frame();
    const int height = m_drawer ? m_drawer->height() : DSCSDrawerWindow::kHeight;
    return layout::DrawerFrame(reference, height, mode == 0);
}

void DSCSWindowController::keepDrawerBelow() {
    if (!m_drawer)
        return;
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(widget()))
        m_drawer->stackUnder(sub);
}

// Opens or closes the drawer, raising the window first if there is too little room below it. An
// animated call during a running animation is ignored. A call without animation stops it and, as
// the drawer is visible throughout the slide, closes the drawer at once.
void DSCSWindowController::toggleDrawer(bool animate) {
    if (m_animating) {
        if (animate)
            return;
        // Stopping an animation before its end does not emit finished(), so the flag is cleared by
        // hand. m_raisedUp is left as it is, and the closing below still puts the window back.
        m_animation->stop();
        m_animating = false;
    }
    DSCSDrawerWindow* drawer = widgetDrawer();
    const int height = drawer->height();
    m_windowTarget.reset();
    if (!drawerVisible()) {
        if (layout::DrawerNeedsRaise(frame(), height, areaBottom())) {
            // Kept so that closing the drawer can return the window to exactly this frame.
            m_unraisedFrame = frame();
            m_windowTarget = layout::RaisedFrame(frame(), height);
            m_raisedUp = true;
        }
        if (animate) {
            showDrawer();
            return;
        }
        // The target is emptied before setFrame() runs, so the move and resize events it causes
        // place the drawer against the window's real frame.
        if (m_windowTarget)
            setFrame(*std::exchange(m_windowTarget, std::nullopt));
        drawer->setGeometry(updateDrawerFrame(0));
        drawer->show();
        keepDrawerBelow();
        widgetCollection()->handleResize();
        return;
    }
    // Nothing moves the window on closing unless opening the drawer had raised it.
    if (m_raisedUp)
        m_windowTarget = m_unraisedFrame;
    if (animate) {
        hideDrawer();
        return;
    }
    if (m_windowTarget)
        setFrame(*std::exchange(m_windowTarget, std::nullopt));
    m_raisedUp = false;
    drawer->setGeometry(updateDrawerFrame(1));
    drawer->hide();
}

void DSCSWindowController::showDrawer() {
    DSCSDrawerWindow* drawer = widgetDrawer();
    // The slide has no start value and begins wherever the drawer is, so it is put in its tucked
    // position first.
    drawer->setGeometry(updateDrawerFrame(1));
    drawer->validateIcons();
    drawer->show();
    keepDrawerBelow();
    runDrawerAnimation(updateDrawerFrame(0), m_windowTarget, true);
}

void DSCSWindowController::hideDrawer() {
    runDrawerAnimation(updateDrawerFrame(1), m_windowTarget, false);
}

// Slides the drawer and, if windowTo is set, moves the window along with it in the same time.
// Callers pass m_windowTarget itself, so its value is copied into the animation here, before the
// end handler resets it.
void DSCSWindowController::runDrawerAnimation(const QRect& drawerTo, const std::optional<QRect>& windowTo,
                                              bool opening) {
    auto* group = new QParallelAnimationGroup(this);
    auto* slide = new QPropertyAnimation(m_drawer.data(), "geometry", group);
    slide->setDuration(kDrawerMs);
    slide->setEndValue(drawerTo);
    group->addAnimation(slide);
    if (windowTo) {
        auto* move = new QPropertyAnimation(CompanyWindowArea::frameOf(widget()), "geometry", group);
        move->setDuration(kDrawerMs);
        move->setEndValue(*windowTo);
        group->addAnimation(move);
    }
    m_animation = group;
    // Makes the event filter leave the drawer alone until the slide has ended.
    m_animating = true;
    connect(group, &QAbstractAnimation::finished, this, [this, opening] {
        m_animating = false;
        // From here on updateDrawerFrame() goes by the window's real frame again.
        m_windowTarget.reset();
        if (opening) {
            // The icons are spaced once the drawer has its final geometry, not at each step.
            widgetCollection()->handleResize();
            return;
        }
        // The raise counts as undone only now that the window is back, and the drawer stays
        // visible until it is tucked away.
        m_raisedUp = false;
        if (m_drawer)
            m_drawer->hide();
    });
    // The group deletes itself when it stops, which also empties m_animation.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- Closing

void DSCSWindowController::closing() {
    // Runs once: a second pass would find no widgets left and save an empty layout over the
    // user's.
    if (m_closed)
        return;
    m_closed = true;
    // Closed without animation, which also undoes a raise: the frame kept is the one before it.
    if (drawerVisible() || m_animating)
        toggleDrawer(false);
    if (m_drawer && m_drawer->isVisible())
        m_drawer->hide();
    // Must come before the widgets are cleared, as each one supplies its own entry.
    saveWidgets();
    for (const auto& w : m_widgets) {
        w->removeObservers();
        w->widgetView()->hide();
        // Detached from the canvas before the widgets are destroyed, as in removeWidget().
        w->widgetView()->setParent(nullptr);
    }
    m_widgets.clear();
    // Read after the drawer is closed, so a raised position is not stored as the user's own.
    UserDefaults::standardUserDefaults().setObject(m_frameKey, WinInfoSave::StringFromRect(frame()));
}

} // namespace home::ui
