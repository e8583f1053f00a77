/*
 * Turns a list window into a center: the list beside a detail view and a transaction pane, or the
 * list alone, switchable while the window is open. buildCenter rearranges the widgets, then
 * placeFrames, which does nothing before that, restores the stored frame and dividers once. After
 * that, moves, resizes and divider drags end in storeFrame, which writes to the key of the current
 * shape. Code that sizes the window itself sets m_forceResize, so that half-finished sizes are not
 * stored. Zooming, mail, maps and selecting an entry from outside are handled here too.
 */
#include "centers/names/ui/CenterWindow.h"

#include "centers/sources/CenterFilters.h"
#include "core/base/AppServices.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "lists/engine/EdListTypes.h"
#include "objects/TFName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"

#include <QCborMap>
#include <QCborValue>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace centers {

// ---- The saved command ----------------------------------------------------------------------------------

namespace {
// Written and read under the same key, so archives already stored depend on this text.
const QString kListOnlyKey = QStringLiteral("listOnlyMode");
} // namespace

CenterDisplayStoredCommand::CenterDisplayStoredCommand(QString className, bool listOnly,
                                                       std::function<void(bool)> show)
    : m_className(std::move(className)), m_listOnly(listOnly), m_show(std::move(show)) {}

void CenterDisplayStoredCommand::execute() {
    if (m_show)
        m_show(m_listOnly);
}

// The class name travels with the flag, so that decodeListOnly can tell this command's archive
// from another's.
QByteArray CenterDisplayStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    archive.insert(QStringLiteral("$class"), m_className);
    archive.insert(kListOnlyKey, m_listOnly);
    return archive.toCborValue().toCbor();
}

std::optional<bool> CenterDisplayStoredCommand::decodeListOnly(const QByteArray& archive,
                                                               const QString& className) {
    if (StoredArchiveClass(archive) != className)
        return std::nullopt;
    const QCborValue flag = QCborValue::fromCbor(archive).toMap().value(kListOnlyKey);
    // An archive of the right class whose flag is absent or not a boolean gives false, the full
    // center; nullopt is kept for another class.
    return flag.isBool() && flag.toBool();
}

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// The banner: white bold title on the dark strip, its text shadowed (-1, 1.1) in black at half. The shadow
// is painted with the text: a graphics effect would paint the whole strip through a picture of it, at every
// repaint of the panes below.
class Banner : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // QLabel's own painting is not called, as it would draw the text once more. The shadow goes
    // first so that the white text lies over it.
    void paintEvent(QPaintEvent*) override {
        // The style sheet's strip is drawn under this, as for any styled widget.
        QPainter p(this);
        const QRectF room = contentsRect();
        const int flags = int(alignment()) | Qt::TextSingleLine;
        p.setPen(QColor(0, 0, 0, 128));
        p.drawText(room.translated(-1.0, 1.1), flags, text());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(room, flags, text());
    }
};

QLabel* makeBanner(QWidget* parent, const QString& title) {
    auto* banner = new Banner(title, parent);
    banner->setObjectName(QStringLiteral("bannerTitleTextField"));
    QFont font = banner->font();
    font.setBold(true);
    banner->setFont(font);
    banner->setStyleSheet(QStringLiteral("QLabel { color: white; background: #3d4b5a; padding: 6px 12px; }"));
    return banner;
}

// Moves a layout's items into another, keeping their order and stretch.
void moveItems(QBoxLayout* from, QBoxLayout* to) {
    // Read before anything is taken out, because an item's stretch leaves the old layout with it.
    QList<int> stretch;
    for (int i = 0; i < from->count(); ++i)
        stretch << from->stretch(i);
    int i = 0;
    // Taking the first item moves the others up, so index 0 is right each time while i counts the
    // original places.
    while (QLayoutItem* item = from->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            to->addWidget(w, stretch.value(i));
            // addWidget makes an item of its own, so the old one is deleted; that does not delete
            // the widget.
            delete item;
        } else if (QLayout* l = item->layout()) {
            // A layout that still has a parent is refused by addLayout. The item here is the
            // layout itself, so it moves over and is not deleted.
            l->setParent(nullptr);
            to->addLayout(l, stretch.value(i));
        } else {
            to->addItem(item);
        }
        ++i;
    }
}

// The list divider's handle at the foot of the list pane: three short ridges. A drag asks where the
// divider stood at the press and moves it by the pointer's horizontal travel since.
class DividerGrabber : public QWidget {
public:
    // The grabber knows no splitter: it asks for the position and reports the wished one, and the
    // receiver applies the limits.
    DividerGrabber(QWidget* parent, std::function<int()> position, std::function<void(int)> moveTo)
        : QWidget(parent), m_position(std::move(position)), m_moveTo(std::move(moveTo)) {
        setObjectName(QStringLiteral("grabber"));
        setFixedSize(15, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        // Ridges at x 4, 7 and 10, each from y 6 to 15 in the height of 22.
        for (int x = 4; x <= 10; x += 3)
            p.drawLine(x, 6, x, height() - 7);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Global coordinates, because the grabber moves along with the divider; a position within
        // the widget would shift under the drag. With the divider at 280, a press at 900 and the
        // pointer now at 930, the wish is 310.
        m_pressX = event->globalPosition().x();
        m_start = m_position();
        m_dragging = true;
    }
    // A press of another button never sets m_dragging, so dragging with it moves nothing.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_dragging)
            m_moveTo(m_start + int(event->globalPosition().x() - m_pressX));
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = false; }

private:
    std::function<int()> m_position;
    std::function<void(int)> m_moveTo;
    qreal m_pressX = 0;
    int m_start = 0;
    bool m_dragging = false;
};

} // namespace

// Reads "x y width height", optionally followed by the two dividers. The arguments must hold
// usable values beforehand: a part that is missing or unreadable leaves its value alone, and with
// nothing stored all stay untouched and the answer is false. A short text still answers true: "10
// 20 800" sets three values and keeps the height.
bool GetFrameFromDefaults(const QString& key, QRect& frame, int* listDivider, int* detailDivider) {
    const QVariant v = defaults().objectForKey(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return false;
    const QStringList parts = v.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An index past the end yields an empty text, which fails to parse. The range test also drops
    // NaN and infinity, which could not be converted to int.
    const auto read = [&parts](int i, int& out) {
        bool ok = false;
        const double d = parts.value(i).toDouble(&ok);
        if (ok && d > -1e6 && d < 1e6)
            out = int(d);
    };
    int x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    read(0, x), read(1, y), read(2, w), read(3, h);
    // A stored width or height of zero or less becomes 1, so the frame is never empty.
    frame = QRect(x, y, std::max(w, 1), std::max(h, 1));
    if (listDivider)
        read(4, *listDivider);
    if (detailDivider)
        read(5, *detailDivider);
    return true;
}

void SaveFrameToDefaults(const QString& key, const QRect& frame, const int* listDivider,
                         const int* detailDivider) {
    QStringList parts;
    for (int n : {frame.x(), frame.y(), frame.width(), frame.height()})
        parts << QString::asprintf("%f", double(n));
    if (listDivider && detailDivider)
        parts << QString::asprintf("%f", double(*listDivider))
              << QString::asprintf("%f", double(*detailDivider));
    defaults().setObject(key, parts.join(QLatin1Char(' ')));
}

CenterWindowController::CenterWindowController(int16_t listId, objects::ProxyClass cls,
                                               const QString& nibName, CenterFrameKeys keys, bool listOnly)
    : ListWindowController(listId, cls, nibName), m_keys(std::move(keys)), m_listOnly(listOnly) {}

CenterWindowController::~CenterWindowController() {
    if (widget())
        widget()->removeEventFilter(this);
}

// Takes the widgets the list window already has, moves them into a pane on the left, and sets the
// banner over the whole. The views passed in get their parents here.
void CenterWindowController::buildCenter(QWidget* detailView, QWidget* transactionPane) {
    QWidget* window = widget();
    auto* old = qobject_cast<QBoxLayout*>(window->layout());
    m_listPane = new QWidget(window);
    m_listPane->setObjectName(QStringLiteral("listPane"));
    auto* listLayout = new QVBoxLayout(m_listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    // A widget holds one layout at a time, so the old one is emptied and deleted before the window
    // gets its new one.
    if (old) {
        moveItems(old, listLayout);
        delete old;
    }

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_banner = makeBanner(window, window->windowTitle());
    layout->addWidget(m_banner);

    m_listSplitter = new QSplitter(Qt::Horizontal, window);
    m_listSplitter->setObjectName(QStringLiteral("customerSplitView"));
    // A drag stops at a pane's minimum rather than folding the pane away.
    m_listSplitter->setChildrenCollapsible(false);
    m_listSplitter->addWidget(m_listPane);

    m_detailSplitter = new QSplitter(Qt::Vertical, m_listSplitter);
    m_detailSplitter->setObjectName(QStringLiteral("xactionSplitView"));
    m_detailSplitter->setChildrenCollapsible(false);
    // The right pane is the vertical splitter itself, so hiding it takes the details and the
    // transactions together.
    m_rightPane = m_detailSplitter;
    auto* scroll = new QScrollArea(m_detailSplitter);
    // rightPaneWidth finds the scroll area by this name.
    scroll->setObjectName(QStringLiteral("detailScrollView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The detail view takes the pane's size, never less than 550 by 250 (it scrolls below that).
    detailView->setMinimumSize(550, 250);
    scroll->setWidget(detailView);
    scroll->setMinimumHeight(kDetailMinimum);
    transactionPane->setMinimumHeight(kTransactionPaneMinimum);
    m_detailSplitter->addWidget(scroll);
    m_detailSplitter->addWidget(transactionPane);
    m_transactionPane = transactionPane;
    // Extra height goes to the transactions; extra width to the right pane.
    m_detailSplitter->setStretchFactor(0, 0);
    m_detailSplitter->setStretchFactor(1, 1);
    m_rightPane->setMinimumWidth(kRightPaneMinimum);
    m_listSplitter->addWidget(m_rightPane);
    m_listSplitter->setStretchFactor(0, 0);
    m_listSplitter->setStretchFactor(1, 1);
    layout->addWidget(m_listSplitter, 1);

    connect(m_listSplitter, &QSplitter::splitterMoved, this, [this] { storeFrame(); });
    connect(m_detailSplitter, &QSplitter::splitterMoved, this, [this] { storeFrame(); });
    window->installEventFilter(this);
    // Without a bottom bar there is no grabber, and the splitter's own handle remains.
    if (QHBoxLayout* bar = bottomBar()) {
        m_grabber = new DividerGrabber(
            bar->parentWidget(), [this] { return m_listSplitter->sizes().value(0); },
            [this](int position) { dragListDivider(position); });
        bar->addWidget(m_grabber, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The view menu above the list is at most 250 wide; the search field keeps room to type.
    if (viewFilter())
        viewFilter()->setMaximumWidth(kMenuContainerMaxWidth);
    if (searchField())
        searchField()->setMinimumWidth(120);
}

QRect CenterWindowController::frame() const {
    return CompanyWindowArea::frame(widget());
}

void CenterWindowController::setFrame(const QRect& frame) {
    CompanyWindowArea::setFrame(widget(), frame);
}

// Works once, and not before buildCenter has made the splitter.
void CenterWindowController::placeFrames() {
    if (m_shown || !m_listSplitter)
        return;
    m_shown = true;
    CompanyWindowArea::adopt(widget());
    // Within the company window the moves and the maximizing happen to the sub-window, not to the
    // widget inside it, so both are watched.
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(widget()))
        sub->installEventFilter(this);
    restoreFrames();
}

QSize CenterWindowController::minimumFrameSize() const {
    // A sub-window's least size holds its title bar and edges around the window's minimums.
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(widget())) {
        // Layouts cache their size hints; without this the hint could still stand for the minimums
        // before the last change.
        if (QLayout* layout = sub->layout())
            layout->invalidate();
        return sub->minimumSizeHint();
    }
    return widget()->minimumSize();
}

// Room for each visible column at its least width plus one, and the scroll bar, but at least 250.
// Three columns of 30 with a scroll bar of 16 need 109 and give 250; ten need 326. The result
// changes when columns are hidden or shown.
int CenterWindowController::listMinimumWidth() const {
    int sum = 0;
    if (QTreeView* tree = outline()) {
        const QHeaderView* header = tree->header();
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                sum += header->minimumSectionSize() + 1;
        sum += tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return std::max(250, sum);
}

// The width at which nothing on the right is cut, used for the first frame. It is the largest of
// the fixed minimum, the details with their scroll bar and frame, and the transaction pane's hint,
// so it can exceed the minimum that updateMinimums enforces.
int CenterWindowController::rightPaneWidth() const {
    int width = kRightPaneMinimum;
    auto* scroll =
        m_rightPane ? m_rightPane->findChild<QScrollArea*>(QStringLiteral("detailScrollView")) : nullptr;
    if (scroll && scroll->widget())
        width =
            std::max(width, scroll->widget()->minimumWidth() +
                                scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth());
    if (m_transactionPane)
        width = std::max(width, m_transactionPane->sizeHint().width());
    return width;
}

int CenterWindowController::minimumWindowWidth() const {
    if (m_listOnly)
        return m_keys.listMinimumWidth;
    const int handle = m_listSplitter ? m_listSplitter->handleWidth() : 0;
    return listMinimumWidth() + kRightPaneMinimum + handle + 50;
}

void CenterWindowController::updateMinimums() {
    // Alone in the window, the list is bounded by the window's minimum and needs none of its own.
    if (m_listPane)
        m_listPane->setMinimumWidth(m_listOnly ? 0 : listMinimumWidth());
    widget()->setMinimumSize(minimumWindowWidth(), kMinimumHeight);
}

// Loads the frames of both shapes, storing a first one where none is kept, then sizes the window
// as a center and, if need be, turns it into the list shape.
void CenterWindowController::restoreFrames() {
    const QRect current = frame();
    QRect list = current;
    if (!GetFrameFromDefaults(m_keys.listFrame, list)) {
        list.setWidth(m_keys.listFirstWidth);
        SaveFrameToDefaults(m_keys.listFrame, list);
    }
    QRect center = current;
    int listDivider = std::max(listMinimumWidth(), 280);
    int detailDivider = 160;
    if (!GetFrameFromDefaults(m_keys.centerFrame, center, &listDivider, &detailDivider)) {
        // The first frame shows the right pane whole: its details unscrolled and its menus' texts.
        if (!m_listOnly && m_listSplitter) {
            // What the frame has beyond the widget's width. With a divider of 280, a handle of 5,
            // a right pane of 600 and 10 of chrome, the wish is 895; a room of 800 cuts it to 810.
            // A current width above that is kept.
            const int chrome = frame().width() - widget()->width();
            int wide = listDivider + m_listSplitter->handleWidth() + rightPaneWidth() + chrome;
            if (const QSize room = CompanyWindowArea::windowRoom(); room.isValid())
                wide = std::min(wide, room.width() + chrome);
            center.setWidth(std::max(center.width(), wide));
        }
        SaveFrameToDefaults(m_keys.centerFrame, center, &listDivider, &detailDivider);
    }
    // The list shape takes its corner from its own frame here; its width follows in listMode.
    if (m_listOnly)
        center.moveTopLeft(list.topLeft());
    // Ahead of updateMinimums, because listMinimumWidth counts the columns that show.
    hideSecondaryListColumns(true);
    // The frame and the dividers are set one after the other, and the resize events between them
    // would store a mix of old and new.
    m_forceResize = true;
    if (!m_listOnly) {
        updateMinimums();
        // A first frame taken from the list window's size, or one stored narrower, would cut the right
        // pane off.
        center.setSize(center.size().expandedTo(minimumFrameSize()));
    }
    setFrame(center);
    CompanyWindowArea::keepInside(widget());
    // The list gets its divider and the right pane the rest: a width of 900 with a divider of 280
    // gives 620, unless the minimum is larger. The splitter fits the pair to its real width.
    m_listSplitter->setSizes({listDivider, std::max(kRightPaneMinimum, center.width() - listDivider)});
    m_detailSplitter->setSizes(
        {detailDivider, std::max(kTransactionPaneMinimum, center.height() - detailDivider)});
    m_forceResize = false;
    if (m_listOnly) {
        listMode();
    } else {
        updateMinimums();
        linkKeyViews();
    }
}

void CenterWindowController::setListOnlyMode(bool listOnly) {
    if (listOnly == m_listOnly)
        return;
    // Before the window is placed the flag alone changes; restoreFrames then opens it in that
    // shape.
    m_listOnly = listOnly;
    if (m_shown)
        applyMode();
}

void CenterWindowController::applyMode() {
    if (m_listOnly)
        listMode();
    else
        centerMode();
}

// Keeps the window's corner and height and takes the width from the stored center frame: a list of
// 300 by 700 at (40, 60) with 950 stored becomes 950 by 700 at the same corner. With nothing
// stored the current width serves.
void CenterWindowController::centerMode() {
    hideSecondaryListColumns(true);
    const QRect current = frame();
    QRect stored = current;
    int listDivider = std::max(listMinimumWidth(), 280);
    int detailDivider = 160;
    GetFrameFromDefaults(m_keys.centerFrame, stored, &listDivider, &detailDivider);
    const QRect next(current.topLeft(), QSize(stored.width(), current.height()));
    SaveFrameToDefaults(m_keys.centerFrame, next, &listDivider, &detailDivider);
    m_forceResize = true;
    // Shown before the sizes are dealt out, since a splitter gives a hidden pane no room.
    m_rightPane->show();
    updateMinimums();
    setFrame(next);
    m_listSplitter->setSizes({listDivider, std::max(kRightPaneMinimum, next.width() - listDivider)});
    m_detailSplitter->setSizes(
        {detailDivider, std::max(kTransactionPaneMinimum, next.height() - detailDivider)});
    m_forceResize = false;
    placeSearchField();
    linkKeyViews();
}

// The counterpart of centerMode, again with the corner and height kept. It writes the list's key
// alone, so the center's width and dividers wait there for the way back.
void CenterWindowController::listMode() {
    hideSecondaryListColumns(false);
    const QRect current = frame();
    QRect stored = current;
    GetFrameFromDefaults(m_keys.listFrame, stored);
    const QRect next(current.topLeft(), QSize(stored.width(), current.height()));
    SaveFrameToDefaults(m_keys.listFrame, next);
    m_forceResize = true;
    // The right pane goes: the list divider cannot be dragged in this shape.
    m_rightPane->hide();
    // The minimum comes down first; the center's larger one would stop the window from shrinking
    // to the list's width.
    updateMinimums();
    setFrame(next);
    m_forceResize = false;
    placeSearchField();
    linkKeyViews();
}

// Tab leads from the list to the search field in the list shape, and to the transaction table in
// the center, where the search stands before the list.
void CenterWindowController::linkKeyViews() {
    QTreeView* list = outline();
    QWidget* table = m_transactionPane
                         ? m_transactionPane->findChild<QTableView*>(QStringLiteral("xactionTableView"))
                         : nullptr;
    QWidget* next = m_listOnly ? static_cast<QWidget*>(searchField()) : table;
    if (list && next)
        QWidget::setTabOrder(list, next);
    if (m_grabber)
        m_grabber->setCursor(m_listOnly ? Qt::ArrowCursor : Qt::SplitHCursor);
}

void CenterWindowController::dragListDivider(int position) {
    if (m_listOnly || !m_listSplitter)
        return;
    const int room = m_listSplitter->width() - m_listSplitter->handleWidth();
    const int least = listMinimumWidth();
    // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
    // allow. In a room of 900 with a right minimum of 400, a wish of 650 would become 500; in a
    // room too small for both, the list keeps its least width.
    const int width = std::clamp(position, least, std::max(least, room - kRightPaneMinimum));
    m_listSplitter->setSizes({width, room - width});
    // Setting sizes from code does not emit splitterMoved, so the new divider is stored here.
    storeFrame();
}

QRect CenterWindowController::standardFrame() const {
    QWidget* window = widget();
    if (QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(window)) {
        // A sub-window's frame is in the area's viewport.
        QWidget* viewport = sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
        if (!viewport)
            return frame();
        const QRect room(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        // The toolbar is handled in global coordinates and the result moved back into the
        // viewport's: with the viewport at (100, 80), a clear area starting at (100, 120) becomes
        // (0, 40).
        return NorvaneToolbarController::handleToolbarForWindow(sub, room).translated(-room.topLeft());
    }
    const QScreen* screen = window->screen();
    if (!screen)
        return frame();
    const QRect clear = NorvaneToolbarController::handleToolbarForWindow(window, screen->availableGeometry());
    // The screen's room holds the title bar and edges too; the frame kept is inside them.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // With a title bar of 30 and edges of 1, the room shrinks by 30 at the top and by 1 on the
    // other sides.
    return clear.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                          inner.right() - outer.right(), inner.bottom() - outer.bottom());
}

// Switches between the standard frame and the one before it. Taking the old frame back also clears
// it, and a window moved since the last zoom no longer matches the standard frame, so its new
// place is remembered instead.
void CenterWindowController::zoom() {
    const QRect standard = standardFrame();
    if (frame() == standard && m_unzoomedFrame.isValid()) {
        setFrame(std::exchange(m_unzoomedFrame, QRect()));
        return;
    }
    m_unzoomedFrame = frame();
    setFrame(standard);
}

void CenterWindowController::placeSearchField() {
    QLineEdit* search = searchField();
    if (!search || !m_listPane || !m_listPane->layout())
        return;
    // The center keeps the search at the left of the list's bar, the list shape at its right.
    QLayout* pane = m_listPane->layout();
    // Looks through the bars directly in the list pane's layout, where buildCenter put them. An
    // entry that is no box layout, or does not hold the search field, is passed over.
    for (int i = 0; i < pane->count(); ++i) {
        auto* bar = qobject_cast<QBoxLayout*>(pane->itemAt(i)->layout());
        const int at = bar ? bar->indexOf(search) : -1;
        if (at < 0)
            continue;
        bar->removeWidget(search);
        if (m_listOnly)
            bar->addWidget(search, 1);
        else
            bar->insertWidget(0, search, 1);
        return;
    }
}

// Silent until placeFrames has run and while the code itself sizes the window. The list shape
// stores no dividers, since its right pane is hidden.
void CenterWindowController::storeFrame() {
    if (m_forceResize || !m_listSplitter || !m_shown)
        return;
    const QRect now = frame();
    if (m_listOnly) {
        SaveFrameToDefaults(m_keys.listFrame, now);
        return;
    }
    const QList<int> sizes = m_listSplitter->sizes();
    const QList<int> detail = m_detailSplitter->sizes();
    const int listDivider = sizes.value(0);
    const int detailDivider = detail.value(0);
    SaveFrameToDefaults(m_keys.centerFrame, now, &listDivider, &detailDivider);
}

bool CenterWindowController::eventFilter(QObject* watched, QEvent* event) {
    const bool mine = watched == widget() || watched == CompanyWindowArea::subWindowOf(widget());
    if (mine && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        storeFrame();
    // Maximizing zooms instead: the window takes its standard frame as a plain frame, so that it stays
    // clear of the toolbar and a second zoom brings the old frame back.
    if (mine && event->type() == QEvent::WindowStateChange && static_cast<QWidget*>(watched)->isMaximized() &&
        !m_zoomQueued) {
        // One zoom is queued however many state changes arrive before it runs.
        m_zoomQueued = true;
        // Run after the current event, so that the window finishes changing its state first. The
        // pointer turns null if the window is destroyed meanwhile, and a window no longer
        // maximized is left alone.
        QMetaObject::invokeMethod(
            this,
            [this, maximized = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                m_zoomQueued = false;
                if (!maximized || !maximized->isMaximized())
                    return;
                // Back to the plain frame first, so that zoom compares and remembers that one and
                // not the maximized size.
                maximized->showNormal();
                zoom();
            },
            Qt::QueuedConnection);
    }
    return ListWindowController::eventFilter(watched, event);
}

void CenterWindowController::sendEmail(const QString& address) {
    const QUrl url = MailtoUrl(address);
    if (url.isValid())
        QDesktopServices::openUrl(url);
    else
        showError(loc("The mail could not be opened."));
}

// Uses the first selected entry, and does nothing when there is none or when it is not a name.
void CenterWindowController::mapOrDirections(bool directions) {
    const auto& selected = logic().selectedItems();
    if (selected.empty())
        return;
    const objects::TFName name(selected.front());
    const auto* n = dynamic_cast<const Name*>(selected.front()->getEdListItemPtr());
    if (!name || !n)
        return;
    MapRequest r;
    r.directions = directions;
    // Without preferences the company's name and address stay as MapRequest sets them up.
    if (const Prefs* prefs = PrefGetPref()) {
        r.companyName = prefs->companyName();
        for (int i = 0; i < 5; ++i)
            r.companyLines[size_t(i)] = prefs->addrLine(i);
    }
    name.getAddress(true, &r.entryLines);
    r.entryName = selected.front()->name();
    r.telephone1 = n->tel1;
    r.telephone2 = n->tel2;
    const QUrl url = mapUrl(r);
    if (url.isValid())
        QDesktopServices::openUrl(url);
    else
        showError(loc("The map could not be opened."));
}

// An ID that finds no entry leaves the selection as it is.
void CenterWindowController::updateWithNewSelection(qint16 itemID) {
    const ListWindowContext& c = logic().context();
    const EdListItemPtr entry = c.lookup ? c.lookup(itemID) : nullptr;
    if (!entry)
        return;
    // The parents are opened first, so that the entry's row is not hidden in a closed branch. An
    // entry without a node is selected all the same.
    if (ObjectFilterProxy* node = logic().nodeFor(entry.get()))
        logic().expandAncestorProxiesForChild(node);
    logic().setSelectedItems({entry});
    logic().updateSelection();
}

QWidget* CenterWindowController::makeDetailView(const QString& header, const QString& editTitle) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("centerDetailView"));
    auto* layout = new QVBoxLayout(view);
    auto* top = new QHBoxLayout;
    m_detailHeader = new QLabel(header, view);
    m_detailHeader->setObjectName(QStringLiteral("detailPaneHeader"));
    QFont bold = m_detailHeader->font();
    bold.setBold(true);
    m_detailHeader->setFont(bold);
    m_editButton = new QPushButton(editTitle, view);
    m_editButton->setObjectName(QStringLiteral("detailPaneEditButtons"));
    top->addWidget(m_detailHeader);
    top->addStretch(1);
    top->addWidget(m_editButton);
    layout->addLayout(top);
    m_detailText = new QLabel(view);
    m_detailText->setObjectName(QStringLiteral("detailText"));
    m_detailText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detailText->setTextFormat(Qt::RichText);
    // Links must be reachable by mouse for linkActivated to fire; the text can be selected for
    // copying as well.
    m_detailText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    layout->addWidget(m_detailText, 1);
    auto* maps = new QHBoxLayout;
    auto* map = new QPushButton(loc("Map"), view);
    map->setObjectName(QStringLiteral("mapButton"));
    auto* directions = new QPushButton(loc("Directions"), view);
    directions->setObjectName(QStringLiteral("directionsButton"));
    maps->addWidget(map);
    maps->addWidget(directions);
    maps->addStretch(1);
    layout->addLayout(maps);
    connect(m_detailText, &QLabel::linkActivated, this, [this](const QString& link) {
        // The prefix is six characters long and the rest is the address. Links with another prefix
        // do nothing.
        if (link.startsWith(QLatin1String("email:")))
            sendEmail(link.mid(6));
    });
    // Editing goes through the list's own command, so it acts on the list's selection.
    connect(m_editButton, &QPushButton::clicked, this, [this] { logic().handleMenuCommand(ListCmd::Edit); });
    connect(map, &QPushButton::clicked, this, [this] { mapOrDirections(false); });
    connect(directions, &QPushButton::clicked, this, [this] { mapOrDirections(true); });
    return view;
}

} // namespace centers
