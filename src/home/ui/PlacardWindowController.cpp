/*
 * Builds a placard over a home page icon and drives it through showing, fading and hiding.
 * doShowPlacardWithAsset() places the panel while it is still transparent, doShowAnimation() fades
 * it in, and doHidePlacard() starts the fade-out, whose end resets the icon and runs a command
 * that was waiting. m_didShow is true from the end of the fade-in to the end of the fade-out and
 * decides which of these calls take effect. The scene ignores the mouse during both transitions.
 * initAnimations() has to run before the placard can fade.
 */
#include "home/ui/PlacardWindowController.h"

#include "app/document/MenuCommands.h"
#include "core/base/AppServices.h"
#include "home/PlacardPlacement.h"
#include "home/SceneClock.h"
#include "home/SceneLayers.h"
#include "home/ui/SuperNavView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace home::ui {

namespace {

constexpr int kFadeInMs = 200;
constexpr int kFadeOutMs = 500;
// In seconds, unlike the two fade times above.
constexpr double kPointerRestAfterFade = 1.0;
// The margin around the panel leaves room for the shadow, which reaches at most 4 beyond the inner
// rectangle.
constexpr qreal kInset = 5;
// A command tag for SuperNavMsg, used by openChartOfAccounts().
constexpr int32_t kChartOfAccounts = 122;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// The texts are stored untranslated and go through loc() where they are used. The plural text
// needs its %1 for the count.
struct SetTexts {
    const char* set;
    const char* title;
    const char* one;
    const char* many;
};
const SetTexts kTexts[] = {
    {"invoices", "Open Invoices", "1 open invoice", "%1 open invoices"},
    {"payBills", "Bills to Pay", "1 bill to pay", "%1 bills to pay"},
    {"salesTax", "Sales Tax Due", "1 sales tax line due", "%1 sales tax lines due"},
    {"deposits", "Deposits Waiting", "1 payment to deposit", "%1 payments to deposit"},
    {"estimates", "Active Estimates", "1 active estimate", "%1 active estimates"},
};

// Returns a pointer into the static table, or null for a set that is not listed. Callers then show
// an empty title and count.
const SetTexts* textsOf(const QString& set) {
    for (const SetTexts& t : kTexts)
        if (set == QLatin1String(t.set))
            return &t;
    return nullptr;
}

void noFocus(QWidget* w) {
    w->setFocusPolicy(Qt::NoFocus);
}

} // namespace

// ---- The panel -----------------------------------------------------------------------------------------

PlacardView::PlacardView(QWidget* parent)
    : QWidget(parent), m_stripes(ScenePicture(QStringLiteral("StripePattern"))) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    noFocus(this);
}

void PlacardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    QPainterPath outline;
    outline.addRoundedRect(inner, 5, 5);
    // The shadow follows the rounded outline.
    for (int i = 4; i >= 1; --i) {
        // Four faint rectangles are laid over each other, the largest first, so the shadow is
        // darkest next to the panel. The offsets push it downwards: at i = 4 it reaches 3 out at
        // the sides, 2 at the top and 4 at the bottom.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawRoundedRect(inner.adjusted(-i + 1, -i + 2, i - 1, i), 5 + i, 5 + i);
    }
    if (m_stripes.isNull())
        painter.fillPath(outline, QColor(236, 240, 246));
    else
        painter.fillPath(outline, QBrush(m_stripes));
    painter.setPen(QPen(QColor(150, 160, 175), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void PlacardView::leaveEvent(QEvent*) {
    if (pointerLeft)
        pointerLeft();
}

// ---- The controller ------------------------------------------------------------------------------------

PlacardImage::PlacardImage(QWidget* parent) : LayerHostView(parent) {
    setObjectName(QStringLiteral("placardImage"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// The picture takes the widget's size at this moment, so the geometry has to be set before the
// call. m_image only observes the layer, which the view owns as its root after the move.
void PlacardImage::awakeFromNib() {
    auto picture = ImageLayer::withImageNamed(QStringLiteral("Dictionary"), QRectF(QPointF(0, 0), size()));
    m_image = picture.get();
    setRootLayer(std::move(picture));
}

// Both pointers are null on the check-register placard, which has no report link.
void PlacardWindowController::hideReport() {
    if (m_link)
        m_link->hide();
    if (m_image)
        m_image->hide();
}

PlacardWindowController::PlacardWindowController(const SuperNavPlacardDesc& description, SuperNavView& view)
    : m_description(description), m_view(&view) {
    build();
}

PlacardWindowController::~PlacardWindowController() {
    cancelPendingRequests();
    // fadeOutEnded() files its delayed request under the linked layer, so it must be cancelled
    // with that same layer and name.
    if (AssetLayer* linked = linkedAsset())
        SceneClock::shared().cancelPreviousRequests(linked, QStringLiteral("setIgnoreMouse:"));
    delete m_window;
}

// The panel is built hidden and fully transparent. The title's geometry is set before the figures
// or accounts are built, because both place themselves below it.
void PlacardWindowController::build() {
    m_window = new PlacardView(m_view);
    m_window->setObjectName(m_description.name);
    m_window->resize(m_description.size.toSize());
    m_window->hide();
    m_window->pointerLeft = [this] { doHidePlacard(); };
    m_opacity = new QGraphicsOpacityEffect(m_window);
    m_opacity->setOpacity(0);
    m_window->setGraphicsEffect(m_opacity);

    const QRectF b = m_description.iconButtonFrame;
    const qreal h = m_description.size.height();
    m_button = new QToolButton(m_window);
    m_button->setObjectName(QStringLiteral("iconImageButton"));
    m_button->setAutoRaise(true);
    m_button->setCheckable(false);
    // The description measures y from the bottom, the widget from the top. In a panel 200 high, a
    // button at y 130 and 60 high gets its top at 200 - 130 - 60 = 10.
    m_button->setGeometry(QRectF(b.x(), h - b.y() - b.height(), b.width(), b.height()).toRect());
    m_button->setIconSize(b.size().toSize());
    // The button is the picture: it never shows itself pressed.
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    noFocus(m_button);
    QObject::connect(m_button, &QToolButton::clicked, this, [this] { handleButton(); });

    m_title = new QLabel(m_window);
    m_title->setObjectName(QStringLiteral("placardTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    m_title->setFont(bold);
    // The text column starts 10 right of the button and leaves 14 free at the panel's right edge:
    // for a panel 260 wide and a button at x 10, 64 wide, it starts at 84 and is 162 wide.
    const int left = int(b.x() + b.width() + 10);
    const int width = int(m_description.size.width()) - left - 14;
    m_title->setGeometry(left, 16, width, 22);
    if (m_description.checkRegister)
        buildAccounts();
    else
        buildFigures();
}

void PlacardWindowController::buildFigures() {
    const SetTexts* texts = textsOf(m_description.badgeSet);
    m_title->setText(texts ? loc(texts->title) : QString());
    const QRect title = m_title->geometry();
    m_count = new QLabel(m_window);
    m_count->setObjectName(QStringLiteral("placardCount"));
    m_count->setWordWrap(true);
    m_count->setGeometry(title.x(), title.bottom() + 12, title.width(), 48);
    constexpr int kPicture = 22;
    m_image = new PlacardImage(m_window);
    m_image->setGeometry(title.x(), title.bottom() + 70, kPicture, kPicture);
    // Called after setGeometry(), whose size the picture layer copies.
    m_image->awakeFromNib();
    m_link = new QLabel(m_window);
    m_link->setObjectName(QStringLiteral("showReport"));
    // The translated text is escaped so that characters such as & or < in it are not read as
    // markup.
    m_link->setText(QStringLiteral("<a href=\"report\">%1</a>").arg(loc("Show report").toHtmlEscaped()));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_link->setGeometry(title.x() + kPicture + 4, title.bottom() + 70, title.width() - kPicture - 4,
                        kPicture);
    noFocus(m_link);
    // The callback is looked up at the click, so it can be assigned or replaced after the placard
    // is built.
    QObject::connect(m_link, &QLabel::linkActivated, this, [this](const QString&) {
        if (showReport)
            showReport();
    });
    // Gives the label a valid text until the first real figures arrive.
    setFigures(0, 0);
}

void PlacardWindowController::buildAccounts() {
    m_title->setText(loc("Check Register"));
    const QRect title = m_title->geometry();
    m_accountNames = new QStringListModel(this);
    m_accounts = new QListView(m_window);
    m_accounts->setObjectName(QStringLiteral("bankAccounts"));
    m_accounts->setModel(m_accountNames);
    m_accounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_accounts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_accounts->setGeometry(title.x(), title.bottom() + 6, title.width(), 120);
    noFocus(m_accounts);
    // Passes on the row number only, so whoever handles openAccount must keep its accounts in the
    // order given to setAccounts().
    QObject::connect(m_accounts, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (openAccount && index.isValid())
            openAccount(index.row());
    });
    m_chart = new QPushButton(loc("Chart of Accounts"), m_window);
    m_chart->setObjectName(QStringLiteral("chartOfAccounts"));
    m_chart->setGeometry(title.x(), title.bottom() + 134, title.width(), 26);
    noFocus(m_chart);
    QObject::connect(m_chart, &QPushButton::clicked, this, [this] { openChartOfAccounts(); });
}

// Does nothing on the check-register placard, which has no count label. For the invoices set, a
// count of 3 and a total of 1234.5 give, untranslated, "3 open invoices" and below it "Total
// 1,234.50". A count of zero takes the plural text.
void PlacardWindowController::setFigures(int count, double total) {
    if (!m_count)
        return;
    const SetTexts* texts = textsOf(m_description.badgeSet);
    const QString counted = !texts ? QString() : count == 1 ? loc(texts->one) : loc(texts->many).arg(count);
    const QString amount = QLocale(QLocale::English, QLocale::UnitedStates).toString(total, 'f', 2);
    m_count->setText(QStringLiteral("%1\n%2 %3").arg(counted, loc("Total"), amount));
}

void PlacardWindowController::setAccounts(const QStringList& names, int selected) {
    if (!m_accounts)
        return;
    // Replacing the list resets the model and with it the selection. A row outside the new list
    // therefore leaves nothing selected.
    m_accountNames->setStringList(names);
    if (selected >= 0 && selected < names.size())
        m_accounts->setCurrentIndex(m_accountNames->index(selected));
}

// Gives -1 when there is no list or no selected row, so callers must check before using it as an
// index.
int PlacardWindowController::selectedAccount() const {
    if (!m_accounts || !m_accounts->selectionModel())
        return -1;
    const QModelIndexList rows = m_accounts->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString PlacardWindowController::iconImageName() const {
    const AssetLayer* i = icon();
    return i ? i->imageName : QString();
}

// Creates both fades on the one opacity effect. Until this has run, doShowAnimation() and
// doHidePlacard() return without doing anything. The fade-out gets no start value here because
// doHidePlacard() sets it from the current opacity.
void PlacardWindowController::initAnimations() {
    m_fadeIn = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fadeIn->setDuration(kFadeInMs);
    m_fadeIn->setStartValue(0.0);
    m_fadeIn->setEndValue(1.0);
    QObject::connect(m_fadeIn, &QPropertyAnimation::finished, this, [this] { fadeInEnded(); });
    m_fadeOut = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fadeOut->setDuration(kFadeOutMs);
    m_fadeOut->setEndValue(0.0);
    QObject::connect(m_fadeOut, &QPropertyAnimation::finished, this, [this] { fadeOutEnded(); });
    const QImage picture = ScenePicture(iconImageName());
    // The large copy of the icon fills the button.
    if (!picture.isNull())
        m_button->setIcon(QIcon(QPixmap::fromImage(
            picture.scaled(m_button->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation))));
}

// Does nothing while the placard is up, including during its fade-out, since m_didShow is cleared
// only when that ends.
void PlacardWindowController::doShowPlacardWithAsset(AssetLayer& a) {
    if (m_didShow || !m_view)
        return;
    m_linked = LayerRef(&a);
    if (a.theEventLayer() && a.theEventLayer()->ignoringMouseMoved())
        return;
    // The scene stays deaf to the pointer until fadeInEnded(), so no other icon reacts while this
    // placard is opening.
    m_view->scene().setIgnoreMouse(true);
    // Keeps the icon's tag for handleButton(), which turns it into the command to run.
    setTFTag(a.TFTag);
    if (aboutToShow)
        aboutToShow();
    // The button's centre over the icon's centre, the placard kept inside the navigator view.
    const QRectF inScene = PlacardRectInView(a.frame(), m_description.iconButtonFrame, m_description.size,
                                             m_view->sceneView()->height());
    QPointF topLeft = m_view->sceneView()->pos() + inScene.topLeft();
    // In a view 800 wide, a placard 260 wide wanted at x 700 moves to 540. The inner max keeps the
    // upper limit from going below zero, which std::clamp does not allow; a placard wider than the
    // view then starts at 0.
    topLeft.setX(std::clamp(topLeft.x(), 0.0, std::max(0.0, m_view->width() - inScene.width())));
    topLeft.setY(std::clamp(topLeft.y(), 0.0, std::max(0.0, m_view->height() - inScene.height())));
    m_origin = topLeft;
    m_window->setGeometry(QRectF(topLeft, m_description.size).toRect());
    // Shown at zero opacity: the panel is in place but cannot be seen until doShowAnimation()
    // starts the fade.
    m_opacity->setOpacity(0);
    m_window->show();
    m_window->raise();
    a.zoomUp();
}

void PlacardWindowController::doShowAnimation() {
    if (!m_fadeIn || !m_window->isVisible())
        return;
    // Both fades write the same opacity, so the other one must not be running. Stopping an
    // animation early does not emit finished, so fadeOutEnded() is not called from here.
    m_fadeOut->stop();
    m_fadeIn->start();
}

void PlacardWindowController::fadeInEnded() {
    m_didShow = true;
    if (m_view)
        m_view->scene().setIgnoreMouse(false);
}

// Ignored until the fade-in has ended and again once a fade-out is running, so repeated leave
// events do not restart the fade.
void PlacardWindowController::doHidePlacard() {
    if (!m_didShow || !m_fadeOut || m_fadeOut->state() == QAbstractAnimation::Running)
        return;
    if (m_view)
        m_view->scene().setIgnoreMouse(true);
    if (AssetLayer* linked = linkedAsset(); linked && linked->theEventLayer())
        linked->theEventLayer()->setEntered(false);
    // Starts from the opacity the panel has now, so there is no jump.
    m_fadeOut->setStartValue(m_opacity->opacity());
    m_fadeOut->start();
}

// The common end of each way of hiding: reached when the fade-out finishes, and called directly by
// hideNow().
void PlacardWindowController::fadeOutEnded() {
    m_didShow = false;
    m_window->hide();
    AssetLayer* linked = linkedAsset();
    if (linked)
        linked->zoomBack();
    // The pointer does nothing for a second, so that the icon under it does not open the placard again.
    const QPointer<SuperNavView> view = m_view;
    // The callback captures a guarded copy of the view pointer and not the controller, so it uses
    // no member when it runs a second later. Without a linked icon there is no layer to file the
    // request under, and the mouse is released at once.
    if (linked)
        SceneClock::shared().performAfterDelay(linked, QStringLiteral("setIgnoreMouse:"),
                                               kPointerRestAfterFade, [view] {
                                                   if (view)
                                                       view->scene().setIgnoreMouse(false);
                                               });
    else if (view)
        view->scene().setIgnoreMouse(false);
    // The tag is taken out before the command runs, so a command that leads back here cannot run
    // twice. This step comes last because the command may change what is on screen.
    if (const std::optional<int32_t> tag = std::exchange(m_afterHiding, std::nullopt)) {
        SuperNavMsg msg(*tag);
        HandleSuperNavMsg(msg);
    }
}

// Hides without a fade. The waiting command is dropped even if the panel is not visible.
void PlacardWindowController::hideNow() {
    // A command waiting for the fade-out goes with the placard.
    m_afterHiding.reset();
    if (!m_window->isVisible())
        return;
    if (m_fadeIn)
        m_fadeIn->stop();
    // The linked icon is checked as well because a fade-in cut short leaves m_didShow false
    // although the icon is already zoomed up and the scene ignores the mouse. fadeOutEnded()
    // undoes both.
    const bool wasShowing = m_didShow || (m_fadeOut && m_fadeOut->state() == QAbstractAnimation::Running);
    // stop() emits no finished signal, which is why fadeOutEnded() is called by hand below.
    if (m_fadeOut)
        m_fadeOut->stop();
    m_opacity->setOpacity(0);
    if (wasShowing || linkedAsset()) {
        m_didShow = true;
        fadeOutEnded();
    }
}

void PlacardWindowController::runAfterHiding(int32_t tag) {
    if (AssetLayer* linked = linkedAsset(); linked && linked->theEventLayer())
        linked->theEventLayer()->setEntered(false);
    if (m_didShow) {
        // Set before the fade-out starts, for fadeOutEnded() to pick up. If a fade-out is already
        // running, doHidePlacard() returns and the end of that fade runs the tag; a second call
        // before then replaces the first.
        m_afterHiding = tag;
        doHidePlacard();
        return;
    }
    // Not fully shown, so there is no fade to wait for: the panel goes first, then the command
    // runs directly.
    hideNow();
    SuperNavMsg msg(tag);
    HandleSuperNavMsg(msg);
}

// Uses the tag stored when the placard was last placed, so the button runs the command of the icon
// it was opened for.
void PlacardWindowController::handleButton() {
    runAfterHiding(SuperNavTagFromText(TFTag()));
}

void PlacardWindowController::openChartOfAccounts() {
    runAfterHiding(kChartOfAccounts);
}

} // namespace home::ui
