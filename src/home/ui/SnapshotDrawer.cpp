/*
 * Shows the widget kinds as a row of icons and turns a mouse drag on one into calls to the canvas.
 * The drawer window holds two scroll buttons and a clip view; the row inside the clip view can be
 * wider than it, and scrolling slides that row sideways. An icon tracks press, move and release
 * itself and reports positions in canvas coordinates, so it needs setCanvas before a drag has any
 * effect. The kind's number picks the caption, the picture and the access check, and is what the
 * canvas gets at the drop.
 */
#include "home/ui/SnapshotDrawer.h"

#include "core/base/AppServices.h"
#include "home/SceneLayers.h"
#include "home/SnapshotLayout.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace home::ui {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Follows the canvas's rule and jumps when gliding is off or the widget is not visible. Only the
// position is animated, so handleResize can set the row's size at once and let it glide
// separately.
void glideTo(QWidget* w, const QPoint& to) {
    if (!DSCSMainView::glides() || !w->isVisible()) {
        w->move(to);
        return;
    }
    auto* a = new QPropertyAnimation(w, "pos", w);
    a->setDuration(250);
    a->setEndValue(to);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// The kind's number is the index, so the captions must stay in the order of the kinds, and a kind
// without an entry would have a null pointer here. A number out of range gives an empty string.
QString WidgetKindCaption(int type) {
    static const char* const captions[kWidgetTypeCount] = {"Account Balances",
                                                           "Customers Who Owe Money",
                                                           "Vendors to Pay",
                                                           "Income and Expense Trend",
                                                           "Expense Breakdown",
                                                           "Income Breakdown",
                                                           "Reminders",
                                                           "Top Customers by Sales",
                                                           "Top Vendors",
                                                           "Best-Selling Items",
                                                           "Expense Comparison",
                                                           "Income Comparison",
                                                           "To Do",
                                                           "Notes"};
    return type >= 0 && type < kWidgetTypeCount ? loc(captions[type]) : QString();
}

// ---- An icon

WidgetIconView::WidgetIconView(int type, QWidget* parent) : QWidget(parent), m_type(type) {
    setObjectName(QStringLiteral("widgetIcon%1").arg(type));
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 2);
    layout->setSpacing(2);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(QPixmap::fromImage(ScenePicture(QStringLiteral("widget_icon_%1").arg(type))));
    // The labels let the mouse through, so a press on the picture or the caption reaches the icon
    // itself.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_picture);
    auto* caption = new QLabel(WidgetKindCaption(type), this);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption->setWordWrap(true);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    caption->setFont(small);
    caption->setStyleSheet(QStringLiteral("color: white"));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(caption, 1);
}

// Disabling the picture label greys it while the caption keeps its look. The block itself comes
// from m_ignore, which the press and move handlers test.
void WidgetIconView::setIgnoreMouseEvent(bool on) {
    m_ignore = on;
    m_picture->setEnabled(!on);
    setToolTip(on ? loc("Not available with your user settings") : QString());
}

void WidgetIconView::mousePressEvent(QMouseEvent* event) {
    // Old state is cleared before the button test, so a refused press cannot carry on an earlier
    // drag.
    m_pressed = false;
    m_dragging = false;
    if (m_ignore || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressWindowPos = mapTo(window(), event->position().toPoint());
}

void WidgetIconView::mouseMoveEvent(QMouseEvent* event) {
    if (m_ignore || !m_pressed || !m_canvas)
        return;
    if (!m_dragging) {
        // Both points are in window coordinates, as the threshold compares them. Until it is
        // passed, the press has no effect on the canvas.
        if (!layout::PastDragThreshold(m_pressWindowPos, mapTo(window(), event->position().toPoint())))
            return;
        m_dragging = true;
        // The picture is made once, at the start of the drag. Using the same one afterwards keeps
        // its cache key, which lets the canvas's showDragImage skip setting it again at each step.
        const QPixmap picture = grab();
        m_dragImage = QPixmap(picture.size());
        m_dragImage.setDevicePixelRatio(picture.devicePixelRatio());
        m_dragImage.fill(Qt::transparent);
        QPainter p(&m_dragImage);
        p.setOpacity(0.5);
        p.drawPixmap(0, 0, picture);
    }
    // Going through global coordinates works whether the drawer is embedded or a window of its
    // own.
    m_canvas->iconDragged(m_dragImage, m_canvas->mapFromGlobal(event->globalPosition().toPoint()));
}

void WidgetIconView::mouseReleaseEvent(QMouseEvent* event) {
    // The flags are reset whatever follows. Only a press that became a drag reaches iconDropped,
    // which also takes the drag image away.
    const bool dropped = m_dragging;
    m_pressed = m_dragging = false;
    if (!dropped || !m_canvas)
        return;
    m_canvas->iconDropped(m_type, m_canvas->mapFromGlobal(event->globalPosition().toPoint()));
}

// ---- The row and its clip view

WidgetCollectionView::WidgetCollectionView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WidgetCollectionView"));
}

// isHidden tells whether the icon itself was hidden, not whether it can be seen now, so a closed
// drawer does not empty the list. The icon class has no Q_OBJECT, hence the dynamic_cast.
std::vector<WidgetIconView*> WidgetCollectionView::filteredViews() const {
    std::vector<WidgetIconView*> out;
    for (QObject* child : children())
        if (auto* icon = dynamic_cast<WidgetIconView*>(child); icon && !icon->isHidden())
            out.push_back(icon);
    return out;
}

int WidgetCollectionView::iconsPerPage() const {
    const std::vector<WidgetIconView*> icons = filteredViews();
    // The clip view's width counts here, because the row itself can be several pages wide.
    const qreal visible = parentWidget() ? parentWidget()->width() : width();
    return layout::IconsPerPage(visible, icons.empty() ? WidgetIconView::kWidth : icons.front()->width());
}

int WidgetCollectionView::totalPages() const {
    return layout::TotalPages(int(filteredViews().size()), iconsPerPage());
}

void WidgetCollectionView::handleResize() {
    std::vector<WidgetIconView*> icons = filteredViews();
    if (icons.empty() || !parentWidget())
        return;
    const int visible = parentWidget()->width();
    const std::vector<qreal> xs = layout::IconPositions(int(icons.size()), visible, icons.front()->width());
    if (xs.empty())
        return;
    // Sorting by the present x keeps the icons in the order they are seen, whatever their order
    // among the children.
    std::stable_sort(icons.begin(), icons.end(),
                     [](const WidgetIconView* a, const WidgetIconView* b) { return a->x() < b->x(); });
    // The row becomes a whole number of pages wide: 3 pages in a clip view of 500 make it 1500.
    resize(std::max(visible, totalPages() * visible), height());
    for (std::size_t i = 0; i < icons.size(); ++i)
        glideTo(icons[i], QPoint(int(std::lround(xs[i])), icons[i]->y()));
    m_page = 0;
    glideTo(this, QPoint(0, 0));
}

WidgetClipView::WidgetClipView(QWidget* parent) : QWidget(parent), m_row(new WidgetCollectionView(this)) {
    setObjectName(QStringLiteral("WidgetClipView"));
}

void WidgetClipView::scrollToRight() {
    const layout::RowScroll now{qreal(m_row->x()), m_row->page()};
    const layout::RowScroll next = layout::ScrollRight(now, m_row->totalPages(), width());
    // An unchanged page means there is nowhere further to go, so the row stays put.
    if (next.page == now.page)
        return;
    m_row->setPage(next.page);
    glideTo(m_row, QPoint(int(next.x), m_row->y()));
}

void WidgetClipView::scrollToLeft() {
    const layout::RowScroll now{qreal(m_row->x()), m_row->page()};
    const layout::RowScroll next = layout::ScrollLeft(now, width());
    m_row->setPage(next.page);
    // The test is on x, not on the page as in scrollToRight, so the row still slides when only its
    // position differs.
    if (next.x != now.x)
        glideTo(m_row, QPoint(int(next.x), m_row->y()));
}

// ---- The drawer window

DSCSDrawerWindow::DSCSDrawerWindow(QWidget* parent, bool embedded)
    : QWidget(parent, embedded ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint),
      m_fill(ScenePicture(QStringLiteral("drawer_mid"))) {
    setObjectName(QStringLiteral("DSCSDrawerWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt holds the resize event back while a widget is not shown, so resizeEvent first runs when
    // the buttons and the clip view exist.
    resize(600, kHeight);
    m_left = new QToolButton(this);
    m_left->setObjectName(QStringLiteral("scrollLeft"));
    m_left->setArrowType(Qt::LeftArrow);
    m_left->setAutoRaise(true);
    m_right = new QToolButton(this);
    m_right->setObjectName(QStringLiteral("scrollRight"));
    m_right->setArrowType(Qt::RightArrow);
    m_right->setAutoRaise(true);
    m_clip = new WidgetClipView(this);
    for (int type = 0; type < kWidgetTypeCount; ++type) {
        auto* icon = new WidgetIconView(type, m_clip->theCollectionView());
        // The rising x values give handleResize its first order.
        icon->move(type * WidgetIconView::kWidth, 6);
    }
    m_clip->theCollectionView()->resize(kWidgetTypeCount * WidgetIconView::kWidth, kHeight - 12);
    connect(m_left, &QToolButton::clicked, this, [this] { m_clip->scrollToLeft(); });
    connect(m_right, &QToolButton::clicked, this, [this] { m_clip->scrollToRight(); });
    // Without an explicit hide, an embedded drawer would appear together with its parent.
    hide();
}

// Takes hidden icons too, unlike filteredViews, so the canvas and the access state reach them as
// well.
std::vector<WidgetIconView*> DSCSDrawerWindow::icons() const {
    std::vector<WidgetIconView*> out;
    for (QObject* child : widgetCollection()->children())
        if (auto* icon = dynamic_cast<WidgetIconView*>(child))
            out.push_back(icon);
    return out;
}

void DSCSDrawerWindow::setCanvas(DSCSMainView* canvas) {
    for (WidgetIconView* icon : icons())
        icon->setCanvas(canvas);
}

// Sets the state both ways, so another run after a change of rights can also free an icon.
void DSCSDrawerWindow::validateIcons() {
    for (WidgetIconView* icon : icons())
        icon->setIgnoreMouseEvent(!UserHasAccessToWidget(icon->type()));
}

void DSCSDrawerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int button = 22;
    m_left->setGeometry(4, 0, button, height() - 4);
    m_right->setGeometry(width() - button - 4, 0, button, height() - 4);
    // At a width of 600 the clip view starts at 28 and is 600 - 56 = 544 wide, clear of both
    // buttons. The width never falls below 1, even in a very narrow drawer.
    m_clip->setGeometry(button + 6, 2, std::max(1, width() - 2 * (button + 6)), height() - 8);
    // The row is only ever widened here, since it may hold more pages than fit in the clip view.
    widgetCollection()->resize(std::max(widgetCollection()->width(), m_clip->width()), m_clip->height());
}

void DSCSDrawerWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (!m_fill.isNull())
        p.fillRect(event->rect(), QBrush(m_fill));
    else
        p.fillRect(event->rect(), QColor(80, 80, 86));
}

} // namespace home::ui
