/*
 * Attaches a help panel to each window that has a page for it and moves the panel along with that
 * window. GuideMeMgr, one per open company, holds the on/off state and the controllers; switching
 * on visits the windows already open and then watches for newly active ones. Each
 * GuideMeWindowController owns one panel and takes it through tucked, shown, sliding back and
 * deleted by means of timers. A controller leaves the manager's list before its panel starts to
 * close, so a closing panel is not found again. The switch view and the menu command both change
 * the state through setGuideMeState.
 */
#include "home/ui/GuideMeWindows.h"

#include "app/document/AppObject.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "entries/ui/NameEditWindow.h"
#include "forms/FormWin.h"
#include "home/SceneLayers.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFWindowController.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListAccnt.h"
#include "registers/RegWindows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyleHints>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace home::ui {

namespace {

// Seconds to whole milliseconds; the added 0.5 rounds to the nearest, so a delay of 0.3 would give
// 300.
constexpr int kDelayMs = int(kGuideMeDelay * 1000 + 0.5);

// The header: the picture tiled from the view's origin, the caption over it.
class GuideMeHeader : public QWidget {
public:
    explicit GuideMeHeader(QWidget* parent)
        : QWidget(parent), m_image(ScenePicture(QStringLiteral("guideme_head_mezzo"))) {
        setFixedHeight(28);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        auto* title = new QLabel(tr("Guide Me"), this);
        title->setObjectName(QStringLiteral("guideMeTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setStyleSheet(QStringLiteral("color: white;"));
        layout->addWidget(title);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Without the picture a plain blue keeps the white caption readable.
        if (m_image.isNull())
            painter.fillRect(rect(), QColor(70, 110, 160));
        else
            painter.drawTiledPixmap(rect(), QPixmap::fromImage(m_image));
    }

private:
    QImage m_image;
};

// A null form, a customer register and an account that can't be found all answer false.
bool isBankRegister(const FormWinType* form) {
    const RegData* reg = form ? RegDataOf(form) : nullptr;
    if (!reg || reg->fsCustReg)
        return false;
    auto* accounts = dynamic_cast<AccntsEdList*>(gpAccntList());
    const Accnt* account = accounts ? accounts->Account(reg->account) : nullptr;
    return account && account->type == kAccntBank;
}

// The application's windows that may get a panel: the company area's front to back, then the top-level
// ones.
QList<QWidget*> windowsInOrder() {
    // Top-level windows already listed by the company area are not added twice, and the panels
    // themselves are left out so that no panel gets a panel.
    QList<QWidget*> windows = CompanyWindowArea::frontToBack();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !dynamic_cast<GuideMePanel*>(w) && !windows.contains(w))
            windows << w;
    return windows;
}

std::unique_ptr<GuideMeMgr>& currentManager() {
    static std::unique_ptr<GuideMeMgr> manager;
    return manager;
}

// The document is kept only as an address to compare with, not to be used as an object.
const void*& managerDocument() {
    static const void* document = nullptr;
    return document;
}

} // namespace

// Other schemes, such as file or mailto, are refused, and so is a web address without a host.
bool GuideMeLinkMayOpen(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// The order of the tests matters: name windows come first, then bank registers, then the other
// registers, and only what is left is identified by its window number. The default value means
// that no kind was found.
GuideMeWindow GuideMeWindowOf(QWidget* window) {
    GuideMeWindow found;
    if (!window)
        return found;
    if (auto* name = dynamic_cast<entries::NameEditWindow*>(window)) {
        using K = GuideMeWindow::Kind;
        // Indexed by the entry's nameType, so 1 gives VendorEdit. A window without an entry gives
        // -1 and stays without a kind.
        static constexpr K kinds[] = {K::CustomerEdit, K::VendorEdit, K::EmployeeEdit, K::OtherNameEdit};
        const int type = name->entry() ? name->entry()->nameType() : -1;
        if (type >= 0 && type < 4)
            found.kind = kinds[type];
        return found;
    }
    const FormWinType* form = FormWinFromWindow(window);
    if (isBankRegister(form)) {
        found.kind = GuideMeWindow::Kind::FormWindow;
        // All bank registers share this one number, whichever account they show.
        found.formWindowID = 100;
        return found;
    }
    // Any other register stops here, so that its form number is not looked up.
    if (form && RegDataOf(form))
        return found;
    const TFWindowController* controller = TFWindowController::controllerOf(window);
    // The controller's number wins; the form's own is used only when the window has no controller.
    // Zero means no number.
    const int16_t id = controller ? controller->formWinID() : (form ? form->windowID : 0);
    if (id != 0) {
        found.kind = GuideMeWindow::Kind::FormWindow;
        found.formWindowID = id;
    }
    return found;
}

// ---- The panel -----------------------------------------------------------------------------------------

GuideMePanel::GuideMePanel(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(QStringLiteral("GuideMePanel"));
    // Showing the panel must not take the focus from the window it belongs to.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    m_header = new GuideMeHeader(this);
    layout->addWidget(m_header);
    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("guideMePage"));
    // Links open outside, and only web addresses.
    m_page->setOpenLinks(false);
    m_page->setOpenExternalLinks(false);
    // With both link options off the browser still reports the click, and this handler alone
    // decides what opens.
    connect(m_page, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (GuideMeLinkMayOpen(url))
            QDesktopServices::openUrl(url);
    });
    layout->addWidget(m_page, 1);
    m_help = new QPushButton(tr("Help"), this);
    m_help->setObjectName(QStringLiteral("guideMeHelp"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    row->addStretch(1);
    row->addWidget(m_help);
    layout->addLayout(row);
}

void GuideMePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
}

// ---- The panel's controller ----------------------------------------------------------------------------

GuideMeWindowController::GuideMeWindowController(QWidget* parentWindow, const QString& content,
                                                 int32_t helpID, QObject* owner)
    : QObject(owner), m_parent(parentWindow), m_content(content), m_helpID(helpID) {
    // A panel for a window in the company area becomes a plain child beside it in the area's
    // viewport, so that the two can be stacked. For a top-level window it is a frameless tool
    // window.
    QWidget* panelParent = parentWindow;
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(parentWindow)) {
        panelParent = sub->mdiArea() ? sub->mdiArea()->viewport() : sub->parentWidget();
        flags = Qt::Widget;
    }
    m_panel = new GuideMePanel(panelParent, flags);
    connect(m_panel->helpButton(), &QPushButton::clicked, this, [this] { handleHelpButton(); });
    if (QWidget* frame = watchedFrame())
        frame->installEventFilter(this);
}

GuideMeWindowController::~GuideMeWindowController() {
    if (QWidget* frame = watchedFrame())
        frame->removeEventFilter(this);
    delete m_panel.data();
}

// The widget whose moves and stacking matter: the frame around a hosted window, or else the window
// itself. The constructor, the destructor and eventFilter must agree on it.
QWidget* GuideMeWindowController::watchedFrame() const {
    if (!m_parent)
        return nullptr;
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(m_parent))
        return sub;
    return m_parent;
}

// Given in the same coordinates as the panel's own geometry: the viewport's for a hosted window,
// the screen's for a top-level one. An empty rectangle is returned when the window is gone.
QRect GuideMeWindowController::parentFrame() const {
    if (!m_parent)
        return QRect();
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(m_parent))
        return sub->geometry();
    return m_parent->frameGeometry();
}

void GuideMeWindowController::slideTo(const QRect& rect, bool animate) {
    if (!m_panel)
        return;
    if (!animate) {
        m_panel->setGeometry(rect);
        return;
    }
    // The animation is a child of the panel, so it ends with the panel if that is deleted halfway.
    // It starts from wherever the panel is at the moment.
    auto* slide = new QPropertyAnimation(m_panel, "geometry", m_panel);
    slide->setDuration(kDelayMs);
    slide->setStartValue(m_panel->geometry());
    slide->setEndValue(rect);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void GuideMeWindowController::showGuideMe() {
    if (!m_panel)
        return;
    m_panel->setGeometry(GuideMeTuckedRect(parentFrame(), kWidth));
    // Having this as its context, the timer does nothing once the controller has been deleted.
    QTimer::singleShot(kDelayMs, this, [this] { reallyShow(); });
}

void GuideMeWindowController::reallyShow() {
    // The window may have closed, or Guide Me been switched off, during the delay.
    if (!m_panel || !m_parent || m_closing)
        return;
    // Stacked before it is shown, so that the panel comes out from behind its window.
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(m_parent))
        m_panel->stackUnder(sub);
    m_panel->show();
    // Set before the slide: from now on eventFilter moves the panel along, and closing slides it
    // back.
    m_shown = true;
    setWindowLocation(true);
    const QString content = m_content;
    // The page is read on the next turn of the event loop, after the slide has been started.
    QTimer::singleShot(0, this, [this, content] { refreshContent(content, m_helpID); });
}

void GuideMeWindowController::setWindowLocation(bool animate) {
    slideTo(GuideMeOpenRect(parentFrame(), kWidth), animate);
}

void GuideMeWindowController::refreshContent(const QString& path, int32_t helpID) {
    m_content = path;
    m_helpID = helpID;
    if (!m_panel)
        return;
    // An empty path or a file that can't be opened leaves the page blank.
    QString html;
    if (QFile file(path); !path.isEmpty() && file.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(file.readAll());
    m_panel->page()->setHtml(html);
}

// Closing takes two delays: after the first the panel starts to slide back, and after the second
// it is deleted. m_closing is set at once, which calls off a pending reallyShow and stops the
// panel from following its window.
void GuideMeWindowController::closeGuideMe() {
    m_closing = true;
    QTimer::singleShot(kDelayMs, this, [this] { reallyClose(); });
}

void GuideMeWindowController::reallyClose() {
    // A panel that was never shown has nothing to slide back, but still goes through the same
    // delay.
    if (m_panel && m_shown)
        slideTo(GuideMeTuckedRect(parentFrame(), kWidth), true);
    QTimer::singleShot(kDelayMs, this, [this] { removeFromParent(); });
}

void GuideMeWindowController::removeFromParent() {
    if (m_panel)
        m_panel->hide();
    delete m_panel.data();
    deleteLater();
}

// The way out without a slide, for a window that is itself going away. The controller is deleted
// later because this can run inside its own event filter.
void GuideMeWindowController::closeNow() {
    m_closing = true;
    if (m_panel)
        m_panel->hide();
    delete m_panel.data();
    deleteLater();
}

void GuideMeWindowController::handleHelpButton() {
    // A help number of 0 means there is no topic, and the button does nothing.
    if (m_helpID == 0)
        return;
    HelpSender sender;
    sender.tag = m_helpID;
    TFApplicationShowHelp(sender);
}

bool GuideMeWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedFrame()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            // The panel follows its window.
            if (m_shown && !m_closing)
                setWindowLocation(false);
            break;
        case QEvent::Hide:
            // A top-level window that goes takes its panel with it; a hosted one is watched by its
            // controller.
            if (watched == m_parent && !CompanyWindowArea::subWindowOf(m_parent) && parentClosed) {
                // Called through a copy, so the function stays alive whatever the call does to
                // parentClosed. The event is then passed on, so the window still gets its Hide.
                const std::function<void()> closed = parentClosed;
                closed();
                return false;
            }
            break;
        case QEvent::ZOrderChange:
            // When the window is raised or lowered, the panel is put directly beneath it again.
            if (m_panel && m_parent)
                if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(m_parent))
                    m_panel->stackUnder(sub);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- The manager ---------------------------------------------------------------------------------------

GuideMeMgr::GuideMeMgr() {
    m_controllers.reserve(20);
}

GuideMeMgr::~GuideMeMgr() {
    stopWatching();
}

// Creates, keeps or drops the manager to match the current company, so the result can be null and
// should be asked for anew rather than stored across companies.
GuideMeMgr* GuideMeMgr::current() {
    const void* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc) {
        // The panel controllers are children of the manager, so they and their panels go with it.
        currentManager().reset();
        managerDocument() = nullptr;
        return nullptr;
    }
    // Each company that opens starts with a manager of its own, Guide Me off.
    if (!currentManager() || managerDocument() != doc) {
        currentManager() = std::make_unique<GuideMeMgr>();
        managerDocument() = doc;
    }
    return currentManager().get();
}

// The token is the only way to take the observer out again; tokens are not reused within a
// manager.
int GuideMeMgr::observeState(std::function<void(bool)> observer) {
    const int token = m_nextToken++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void GuideMeMgr::stopObservingState(int token) {
    std::erase_if(m_observers, [token](const auto& o) { return o.first == token; });
}

// The state is stored before the observers hear of it, so one that asks gets the new value.
// Calling it twice with true is harmless: startWatching drops its old connections first, and
// maybeAddGuideMe finds the panels already there.
void GuideMeMgr::setGuideMeState(bool on) {
    m_state = on;
    // Copied because an observer may add or remove observers while being told.
    const auto observers = m_observers;
    for (const auto& o : observers)
        o.second(on);
    if (on) {
        for (QWidget* w : windowsInOrder())
            maybeAddGuideMe(w);
        startWatching();
        return;
    }
    // Stopped first, so that a focus change during the removal can't add a panel again.
    stopWatching();
    // removeGuideMeForWindow erases from m_controllers, so the loop runs over a copy.
    const std::vector<GuideMeWindowController*> all = m_controllers;
    for (GuideMeWindowController* c : all)
        removeGuideMeForWindow(c->parentWindow());
    m_controllers.clear();
}

void GuideMeMgr::showGuideMeAfterDelay() {
    setGuideMeState(true);
}

void GuideMeMgr::startWatching() {
    stopWatching();
    // Focus changes cover the top-level windows, and the area's signal covers the switch between
    // hosted ones. Both may report the same window, which maybeAddGuideMe tolerates.
    m_watching.push_back(connect(qApp, &QApplication::focusChanged, this, [this] { windowBecameKey(); }));
    if (QMdiArea* area = CompanyWindowArea::area())
        m_watching.push_back(
            connect(area, &QMdiArea::subWindowActivated, this, [this] { windowBecameKey(); }));
}

void GuideMeMgr::stopWatching() {
    for (const QMetaObject::Connection& c : m_watching)
        disconnect(c);
    m_watching.clear();
}

void GuideMeMgr::windowBecameKey() {
    if (!m_state)
        return;
    QWidget* key = CompanyWindowArea::activeWindow();
    if (!key)
        key = QApplication::activeWindow();
    // A click into a panel makes no panel for the panel.
    if (key && !dynamic_cast<GuideMePanel*>(key))
        maybeAddGuideMe(key);
}

namespace {
// Shared by all managers, so a lookup that was set outlives a change of company.
GuideMeMgr::ContentLookup& contentLookup() {
    static GuideMeMgr::ContentLookup lookup;
    return lookup;
}
} // namespace

void GuideMeMgr::setContentLookup(ContentLookup lookup) {
    contentLookup() = std::move(lookup);
}

std::optional<std::pair<QString, int32_t>> GuideMeMgr::contentFor(QWidget* window) {
    // A lookup that was set decides alone: when it finds nothing, the built-in pages are not
    // tried. Setting an empty one brings them back.
    if (contentLookup())
        return contentLookup()(window);
    const std::optional<GuideMePage> page = GuideMePageFor(GuideMeWindowOf(window));
    if (!page)
        return std::nullopt;
    return std::make_pair(GuideMePagePath(page->page), page->helpID);
}

// Finds the window that should carry the panel. For a sheet on a sheet on a form, two rounds lead
// to the form; the loop gives up climbing after eight. If the climb ends at no window, the one
// passed in is used.
QWidget* GuideMeMgr::handleSheet(QWidget* window) {
    QWidget* w = window;
    for (int depth = 0; w && depth < 8; ++depth) {
        const bool sheet = w->isWindow() && w->windowModality() == Qt::WindowModal && w->parentWidget();
        if (!sheet)
            break;
        // The window the sheet hangs on: a window of the company area, or a top-level one.
        QWidget* owner = w->parentWidget();
        while (owner && !owner->isWindow() && !CompanyWindowArea::subWindowOf(owner))
            owner = owner->parentWidget();
        w = owner;
    }
    return w ? w : window;
}

GuideMeWindowController* GuideMeMgr::getGuideMeWindowCntrl(QWidget* window) const {
    for (GuideMeWindowController* c : m_controllers)
        if (c->parentWindow() == window)
            return c;
    return nullptr;
}

// Brings one window's panel up to date: adds it, changes its page or removes it. It may be called
// again and again for the same window, since a window has at most one controller in the list.
void GuideMeMgr::maybeAddGuideMe(QWidget* window) {
    if (!window)
        return;
    const std::optional<std::pair<QString, int32_t>> content = contentFor(window);
    if (!content) {
        // Looked up by the window itself, not by the owner: a sheet without a page leaves the
        // panel of the window it hangs on as it is.
        if (getGuideMeWindowCntrl(window))
            removeGuideMeForWindow(window);
        return;
    }
    // The page was chosen for the sheet, but the panel belongs to its owner, so opening a sheet
    // changes the page in the owner's panel.
    QWidget* parent = handleSheet(window);
    if (GuideMeWindowController* existing = getGuideMeWindowCntrl(parent)) {
        // The same page is not loaded again, which keeps the reader's place in it.
        if (existing->guideMeContent() != content->first)
            existing->refreshContent(content->first, content->second);
        return;
    }
    auto* controller = new GuideMeWindowController(parent, content->first, content->second, this);
    // Weak, because the handlers below may run after the window has been deleted.
    const QPointer<QWidget> watched(parent);
    // The panel closes at once with its window.
    connect(parent, &QObject::destroyed, controller, [this, controller] {
        std::erase(m_controllers, controller);
        controller->closeNow();
    });
    // Closing can be reported by the window's controller, by parentClosed or by destroyed. The
    // first one to arrive takes the controller off the list, and the window lookups that follow
    // find nothing.
    if (auto* windowController = TFWindowController::controllerOf(parent))
        connect(windowController, &TFWindowController::windowWillClose, controller,
                [this, watched] { handleParentWindowClose(watched.data()); });
    controller->parentClosed = [this, watched] { handleParentWindowClose(watched.data()); };
    m_controllers.push_back(controller);
    controller->showGuideMe();
}

void GuideMeMgr::removeGuideMeForWindow(QWidget* window) {
    GuideMeWindowController* c = getGuideMeWindowCntrl(window);
    if (!c)
        return;
    // Erased before the slide starts, so the window can get a new panel while the old one is still
    // leaving.
    std::erase(m_controllers, c);
    // Drops the destroyed connection made in maybeAddGuideMe, which would otherwise cut the slide
    // short.
    if (window)
        disconnect(window, nullptr, c, nullptr);
    c->closeGuideMe();
}

void GuideMeMgr::handleParentWindowClose(QWidget* window) {
    GuideMeWindowController* c = getGuideMeWindowCntrl(window);
    if (!c)
        return;
    std::erase(m_controllers, c);
    // No slide here: the window that the panel would slide behind is on its way out.
    c->closeNow();
}

// ---- The switch ----------------------------------------------------------------------------------------

GuideMeSwitchView::GuideMeSwitchView(QWidget* parent) : LayerHostView(parent) {
    auto root = GuideMeRootLayer::withFrame(QRectF(0, 0, 64, 24));
    // A plain pointer taken before the move; the view owns the layer from the next line on.
    m_switch = root.get();
    setRootLayer(std::move(root));
    setFixedSize(64, 24);
    // Bound to the manager of the company open at this moment. Without a company the switch stays
    // as built and ignores presses.
    m_manager = GuideMeMgr::current();
    if (m_manager) {
        m_switch->setGuideMeState(m_manager->guideMeState());
        m_token = m_manager->observeState([this](bool on) {
            m_switch->setGuideMeState(on);
            update();
        });
    }
}

GuideMeSwitchView::~GuideMeSwitchView() {
    // The observer captures this view, so it must not outlast it.
    if (m_manager)
        m_manager->stopObservingState(m_token);
}

void GuideMeSwitchView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click counts 2: it does nothing.
    const bool second = m_lastPress.isValid() &&
                        m_lastPress.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Restarted only after the elapsed time was read, and by ignored presses too: calls at 0, 300
    // and 600 ms with an interval of 400 ms switch once.
    m_lastPress.start();
    if (!second && m_manager)
        m_manager->setGuideMeState(!m_manager->guideMeState());
}

// QWidget's own handler would call mousePressEvent; this empty one keeps the second press away
// from it.
void GuideMeSwitchView::mouseDoubleClickEvent(QMouseEvent*) {}

// ---- Start-up ------------------------------------------------------------------------------------------

void InstallGuideMe() {
    // Run once at start-up: the observer tokens are not kept, so the observers stay. The handlers
    // ask for the current manager at each call instead of capturing one, because every company
    // gets its own.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NOTIFY_OPENSYSTEM, [](const TFNotice&) { GuideMeMgr::current(); });
    center.addObserver(NOTIFY_CLOSESYSTEM, [](const TFNotice&) {
        currentManager().reset();
        // Cleared with the manager, so that a later document at the same address is not taken for
        // the old one.
        managerDocument() = nullptr;
    });
    menuValidationHooks().guideMeState = [] {
        const GuideMeMgr* manager = GuideMeMgr::current();
        return manager && manager->guideMeState() ? 1 : 0;
    };
    MenuCommandHandlers::shared().setHandler(QStringLiteral("handleGuideMe:"), [](int32_t) {
        if (GuideMeMgr* manager = GuideMeMgr::current())
            manager->setGuideMeState(!manager->guideMeState());
    });
}

} // namespace home::ui
