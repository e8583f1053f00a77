/*
 * Builds a widget's view on first request, turns it between two faces with an animated flip, and
 * converts mouse input on its frame into moves and resizes on the canvas. A flip photographs both
 * faces, plays the pictures on two layers in a host laid over them, and swaps the real faces
 * underneath. Its steps are chained through animation callbacks and one delayed call, with
 * m_flipped, m_didFlip and m_flipping holding the state between them. The date-range widget uses
 * the same flip to reach its custom dates and refreshes when a range is settled. Saved frames are
 * y-up, so reading or setting one depends on the height of the canvas the view sits in.
 */
#include "home/ui/SnapshotWidget.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/values/DateText.h"
#include "home/Animation.h"
#include "home/SceneClock.h"
#include "home/SnapshotLayout.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/LayerHostView.h"
#include "home/ui/SnapshotCanvas.h"
#include "kit/CompanyWindowArea.h"

#include <QDateEdit>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace home::ui {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

constexpr int kHeaderHeight = 26;
constexpr double kFlipSeconds = 0.9;
constexpr double kSlowFlipSeconds = 4.5;
// Each half's name serves twice: as the key its animation is added under on the layer, and as the
// "animationId" value stored in the animation itself.
const QString kFirstHalf = QStringLiteral("firstHalfFlip");
const QString kSecondHalf = QStringLiteral("secondHalfFlip");
const QString kHideHostKey = QStringLiteral("hideHostingView");

} // namespace

// ---- Faces, header and controls

void TFCSCustomBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The right and bottom borders are 2 pixels wide and the left one 1. The front layout's
    // margins of 1, 0, 2, 2 in buildView leave just these strips uncovered, so the two must change
    // together.
    p.fillRect(rect(), fill());
    const QColor border = QColor(Qt::lightGray);
    p.fillRect(QRect(width() - 2, 0, 2, height()), border);
    p.fillRect(QRect(0, 0, 1, height()), border);
    p.fillRect(QRect(0, height() - 2, width(), 2), border);
}

TFCSCustomHeader::TFCSCustomHeader(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is down, and the hover signal in
    // mouseMoveEvent would not come from plain pointer movement.
    setMouseTracking(true);
    setFixedHeight(kHeaderHeight);
}

void TFCSCustomHeader::enterEvent(QEnterEvent* event) {
    Q_EMIT mouseEnteredHeader();
    QWidget::enterEvent(event);
}

void TFCSCustomHeader::mouseMoveEvent(QMouseEvent* event) {
    // Emitted again on each move, not just on entry: an entry during a flip is turned down by the
    // frame view's handler, and the next move after the flip gives the close box another chance to
    // show.
    Q_EMIT mouseEnteredHeader();
    event->ignore(); // the frame view behind moves the widget
}

void TFCSCustomHeader::leaveEvent(QEvent* event) {
    Q_EMIT mouseExitedHeader();
    QWidget::leaveEvent(event);
}

void TFCSCustomHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(246, 246, 246));
    g.setColorAt(1, QColor(224, 224, 224));
    p.fillRect(rect(), g);
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(Qt::lightGray));
}

HeaderImageView::HeaderImageView(QWidget* parent) : QLabel(parent) {}

TFCSInfoButton::TFCSInfoButton(QWidget* parent) : QPushButton(QStringLiteral("i"), parent) {
    setObjectName(QStringLiteral("infoButton"));
    setFixedSize(18, 18);
    setFlat(true);
    setToolTip(loc("Settings"));
}

TFCSLinkButton::TFCSLinkButton(const QString& title, QWidget* parent) : LinkButton(title, parent) {
    restyle();
}

void TFCSLinkButton::restyle() {
    // The underline is cleared here too, because a link disabled while the mouse is over it stops
    // tracking, and leaveEvent then no longer removes it.
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QPalette p = palette();
    // The disabled colour comes from the application's palette, since the button's own Disabled
    // group is overwritten below and would return whatever colour was set last.
    const QColor colour = isEnabled()
                              ? QColor(Qt::blue)
                              : QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            p.setColor(group, role, colour);
    setPalette(p);
}

void TFCSLinkButton::setLinkEnabled(bool on) {
    // The colour and tracking follow from changeEvent, so they also stay right when the button is
    // disabled through its parent rather than through this call.
    setEnabled(on);
}

void TFCSLinkButton::changeEvent(QEvent* event) {
    // Only a change of the enabled state restyles. restyle sets the font and palette, which send
    // change events of their own, and reacting to those would call it again from within itself.
    if (event->type() == QEvent::EnabledChange) {
        m_tracking = isEnabled();
        restyle();
    }
    LinkButton::changeEvent(event);
}

void TFCSLinkButton::enterEvent(QEnterEvent* event) {
    if (m_tracking) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }
    LinkButton::enterEvent(event);
}

void TFCSLinkButton::leaveEvent(QEvent* event) {
    if (m_tracking) {
        QFont f = font();
        f.setUnderline(false);
        setFont(f);
    }
    LinkButton::leaveEvent(event);
}

// ---- The flip

FlipViewController::FlipViewController(QObject* parent) : QObject(parent) {}

// The delayed calls of a flip go with its layers: the clock drops a call whose target is gone.
FlipViewController::~FlipViewController() = default;

QWidget* FlipViewController::view() const {
    return m_viewRef.data();
}

bool FlipViewController::isFlipping() const {
    return m_flipping;
}

// Creates the faces, the host and its two layers as children of the view. The host takes ownership
// of the root layer and, through it, of both flip layers; m_layerA and m_layerB are plain pointers
// that hold only as long as the host does.
void FlipViewController::setUpFaces(QWidget* view) {
    m_viewRef = view;
    m_flipped = false;
    m_front = new TFCSCustomBoxFrontView(view);
    m_front->setObjectName(QStringLiteral("frontView"));
    m_back = new TFCSCustomBoxBackView(view);
    m_back->setObjectName(QStringLiteral("backView"));
    m_back->hide();
    m_back->stackUnder(m_front);
    m_host = new LayerHostView(view);
    m_host->setObjectName(QStringLiteral("flipHost"));
    // The host lies over the whole view, so it must let mouse events through to the widgets below
    // it.
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto root = std::make_unique<Layer>();
    // A perspective of 2500 points.
    root->setSublayerTransform(PerspectiveTransform(-1.0 / 2500.0));
    m_layerA = root->add(std::make_unique<Layer>());
    m_layerB = root->add(std::make_unique<Layer>());
    m_layerA->setName(QStringLiteral("layerA"));
    m_layerB->setName(QStringLiteral("layerB"));
    m_host->setRootLayer(std::move(root));
    m_host->hide();
    viewResized();
}

void FlipViewController::viewResized() {
    // The view can be gone, as m_viewRef clears itself when it is destroyed, or the faces may not
    // be built yet. The face pointers don't clear themselves, so the view has to be tested first.
    QWidget* v = view();
    if (!v || !m_front)
        return;
    const QRect r(QPoint(0, 0), v->size());
    m_front->setGeometry(r);
    m_back->setGeometry(r);
    m_host->setGeometry(r);
    m_host->rootLayer()->setFrame(QRectF(0, 0, r.width(), r.height()));
}

// Makes one half of the flip: a rotation and a scale run together for half of m_flipDuration,
// which is 0.45 s of the usual 0.9 s. m_flipDuration must therefore be set before this is called.
std::unique_ptr<Animation> FlipViewController::halfFlip(double from, double to, const QString& id) {
    const double half = m_flipDuration * 0.5;
    // The half is told by its end angle cut to a whole number: a quarter turn of about 1.57 gives
    // 1, or -1 the other way, and means the first half; the second half ends at 0. End angles
    // between -1 and 1 would all count as the second half.
    const bool firstHalf = int(to) != 0;
    std::vector<std::unique_ptr<Animation>> parts;
    auto rotation = Animation::basic(QStringLiteral("transform.rotation.y"), from, to);
    rotation->setDuration(half);
    parts.push_back(std::move(rotation));
    auto scale =
        Animation::basic(QStringLiteral("transform.scale"), firstHalf ? 1.0 : 0.7, firstHalf ? 0.7 : 1.0);
    scale->setDuration(half);
    parts.push_back(std::move(scale));
    auto group = Animation::group(std::move(parts));
    group->setDuration(half);
    group->setTiming(firstHalf ? Timing::EaseIn : Timing::EaseOut);
    // The end state is held after the half is over. Otherwise the layer could jump back to its
    // unturned, full-size state before the ended callback hides it.
    group->setFillMode(Animation::FillMode::Forwards);
    group->setRemovedOnCompletion(false);
    group->setValue(QStringLiteral("animationId"), id);
    return group;
}

// Ends a flip at whatever point it has reached. m_flipped changes only when the second half ends,
// so a flip cut short brings back the face it started from, while one that has already turned
// keeps its new face.
void FlipViewController::stopFlip() {
    SceneClock::shared().cancelPreviousRequests(m_layerA);
    m_flipping = false;
    if (m_layerA)
        m_layerA->removeAllAnimations();
    if (m_layerB)
        m_layerB->removeAllAnimations();
    if (m_host)
        m_host->hide();
    if (m_front && m_back) {
        m_front->setVisible(!m_flipped);
        m_back->setVisible(m_flipped);
    }
}

void FlipViewController::flip() {
    QWidget* v = view();
    if (!v || !m_front)
        return;
    // A flip that has not ended is stopped first, so that its timer does not run on.
    stopFlip();
    // Sent before the pictures are taken and the host is shown; the frame view hides its close box
    // and resize handle on this signal.
    Q_EMIT willFlip();
    m_didFlip = false;
    viewResized();
    m_flipDuration =
        QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) ? kSlowFlipSeconds : kFlipSeconds;
    constexpr double quarter = std::numbers::pi / 2;
    // From the front, the front turns from 0 to a quarter turn and the back comes in from minus a
    // quarter to 0. From the back, all signs are reversed, so the widget turns back the way it
    // came.
    QWidget* turningAway = m_flipped ? static_cast<QWidget*>(m_back) : m_front;
    QWidget* turningIn = m_flipped ? static_cast<QWidget*>(m_front) : m_back;
    m_firstHalfStart = 0;
    m_firstHalfStop = m_flipped ? -quarter : quarter;
    m_secondHalfStart = m_flipped ? quarter : -quarter;
    m_secondHalfStop = 0;
    // The pictures are taken before the faces are hidden, with the incoming face first brought to
    // the size of the outgoing one so that both fill the same layer frame.
    turningIn->setGeometry(turningAway->geometry());
    const QImage imageA = turningAway->grab().toImage();
    const QImage imageB = turningIn->grab().toImage();
    {
        LayerTransaction t;
        t.setDisableActions(true);
        const QRectF frame(0, 0, v->width(), v->height());
        m_layerA->setFrame(frame);
        m_layerA->setContents(imageA);
        m_layerB->setFrame(frame);
        m_layerB->setContents(imageB);
        m_layerA->setHidden(false);
        m_layerB->setHidden(true);
    }
    m_host->show();
    m_host->raise();
    m_front->hide();
    m_back->hide();
    m_flipping = true;
    auto first = halfFlip(m_firstHalfStart, m_firstHalfStop, kFirstHalf);
    QPointer<FlipViewController> self(this);
    // The hiding call is timed from the moment the animation really starts, not from when it is
    // added. It is filed under layer A, the target stopFlip cancels, so an old flip's call can't
    // hide the host of a new one.
    first->started = [self](Animation&) {
        if (!self)
            return;
        SceneClock::shared().performAfterDelay(self->m_layerA, kHideHostKey, self->m_flipDuration, [self] {
            if (self)
                self->hideHostingView();
        });
    };
    // A half that was stopped early reports finished as false and must not start the next step.
    // The guarded pointer covers a controller destroyed while the animation still runs.
    first->stopped = [self](Animation&, bool finished) {
        if (self && finished)
            self->firstHalfEnded();
    };
    m_layerA->addAnimation(std::move(first), kFirstHalf);
    m_host->update();
}

// Swaps the layers while the outgoing face stands edge-on at a quarter turn, where the exchange
// doesn't show, and then starts the incoming half.
void FlipViewController::firstHalfEnded() {
    {
        LayerTransaction t;
        t.setDisableActions(true);
        m_layerA->setHidden(true);
        m_layerB->setHidden(false);
    }
    auto second = halfFlip(m_secondHalfStart, m_secondHalfStop, kSecondHalf);
    QPointer<FlipViewController> self(this);
    second->stopped = [self](Animation&, bool finished) {
        if (self && finished)
            self->secondHalfEnded();
    };
    m_layerB->addAnimation(std::move(second), kSecondHalf);
    m_host->update();
}

void FlipViewController::secondHalfEnded() {
    m_layerB->setHidden(true);
    // The state and the real faces are changed before the signal goes out, so listeners already
    // see the new side. isFlipping() usually still answers true at that point, because
    // hideHostingView clears it.
    m_flipped = !m_flipped;
    m_front->setVisible(!m_flipped);
    m_back->setVisible(m_flipped);
    m_didFlip = true;
    Q_EMIT didFlipSignal();
}

// Takes the host away once the second half has really ended. The delay equals both halves
// together, so it may fire slightly before the last callback; it then tries again every 0.1 s
// until m_didFlip is set.
void FlipViewController::hideHostingView() {
    if (m_didFlip) {
        m_host->hide();
        m_flipping = false;
        return;
    }
    QPointer<FlipViewController> self(this);
    SceneClock::shared().performAfterDelay(m_layerA, kHideHostKey, 0.1, [self] {
        if (self)
            self->hideHostingView();
    });
}

void FlipViewController::removeObservers() {
    stopFlip();
}

// ---- The widget

CSWidget::CSWidget(int type, QVariantMap* info, const QString& title) : m_type(type), m_title(title) {
    // With no info given, a local map stands in, so the new ID is always written to a valid map
    // and the rest of the constructor needs no second path.
    QVariantMap empty;
    QVariantMap& given = info ? *info : empty;
    QString id = ReadWidgetID(given);
    if (id.isEmpty()) {
        id = NewWidgetID();
        given.insert(kWidgetIDKey, id);
    }
    m_saveInfo = given;
    m_uuid = id;
    if (m_title.isEmpty())
        m_title = WidgetTypeAsString(type);
}

CSWidget::~CSWidget() {
    delete m_view.data();
}

QString CSWidget::typeAsString() const {
    return WidgetTypeAsString(m_type);
}

// The view is held by a guarded pointer, so if something else has destroyed it, the next call
// builds a new one with new faces.
CSWidgetView* CSWidget::widgetView() {
    if (!m_view)
        buildView();
    return m_view.data();
}

void CSWidget::buildView() {
    auto* v = new CSWidgetView(this);
    // Set before the faces are built, so that a buildFront or buildBack which calls widgetView()
    // gets this view instead of starting a second build.
    m_view = v;
    v->resize(layoutSize());
    setUpFaces(v);
    auto* frontLayout = new QVBoxLayout(frontView());
    frontLayout->setContentsMargins(1, 0, 2, 2);
    frontLayout->setSpacing(0);
    m_header = new TFCSCustomHeader(frontView());
    m_header->setObjectName(QStringLiteral("header"));
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(22, 2, 4, 2);
    auto* picture = new HeaderImageView(m_header);
    picture->setText(m_title);
    picture->setObjectName(QStringLiteral("headerTitle"));
    QFont bold = picture->font();
    bold.setBold(true);
    picture->setFont(bold);
    headerLayout->addWidget(picture, 1);
    buildHeaderControls(m_header);
    m_info = new TFCSInfoButton(m_header);
    headerLayout->addWidget(m_info);
    connect(m_info, &QPushButton::clicked, this, [this] { flip(); });
    frontLayout->addWidget(m_header);
    m_frontContent = new QWidget(frontView());
    m_frontContent->setObjectName(QStringLiteral("frontContent"));
    frontLayout->addWidget(m_frontContent, 1);
    buildFront(m_frontContent);
    auto* backLayout = new QVBoxLayout(backView());
    backLayout->setContentsMargins(8, 8, 8, 8);
    m_backContent = new QWidget(backView());
    m_backContent->setObjectName(QStringLiteral("backContent"));
    backLayout->addWidget(m_backContent, 1);
    buildBack(m_backContent);
    // Comes last because it takes the current size as the minimum, and connects to the header,
    // which must exist by then.
    v->awakeFromNib();
}

void CSWidget::buildFront(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    auto* label = new QLabel(typeAsString(), content);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
}

void CSWidget::buildBack(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->addStretch(1);
    auto* done = new QPushButton(loc("Done"), content);
    done->setObjectName(QStringLiteral("backDoneButton"));
    connect(done, &QPushButton::clicked, this, [this] { flip(); });
    layout->addWidget(done, 0, Qt::AlignRight);
}

void CSWidget::buildHeaderControls(QWidget*) {}

void CSWidget::awakeFromNib() {
    if (const std::optional<QRectF> frame = ReadWidgetFrame(m_saveInfo.value(kWidgetFrameKey)))
        widgetView()->setFrameUp(*frame);
}

// Reading the frame goes through widgetView(), so saving a widget that was never shown builds its
// view first.
QVariantMap CSWidget::saveInfo() {
    m_saveInfo.insert(kWidgetFrameKey, WidgetFrameString(widgetView()->frameUp()));
    m_saveInfo.insert(kWidgetTypeKey, m_type);
    m_saveInfo.insert(kWidgetIDKey, m_uuid);
    return m_saveInfo;
}

void CSWidget::close() {
    Q_EMIT closeRequested(this);
}

store::Context* CSWidget::managedObjectContext() const {
    // A document set on the widget goes before the current company's document; with neither, the
    // result is null and callers have to be ready for that.
    TFCompanyFileDoc* doc = m_doc ? m_doc : TFCompanyFileDoc::currentCompanyDoc();
    return doc ? doc->managedObjectContext() : nullptr;
}

// ---- The date-range widget

CSDateRangeBasedWidget::CSDateRangeBasedWidget(int type, QVariantMap* info, const QString& title)
    : CSWidget(type, info, title) {
    // The constructor's parameter hides the method info() and may be null, so the stored copy is
    // read through this.
    m_customDateSaveInfo = this->info().value(kCustomDateSaveInfoKey).toMap();
    m_savedSelectedIndex = this->info().value(kSavedSelectedIndexKey);
}

CSDateRangeBasedWidget::~CSDateRangeBasedWidget() = default;

DateRangeList CSDateRangeBasedWidget::dateRanges() const {
    return StandardDateRanges();
}

TFCSDateRange* CSDateRangeBasedWidget::selectedRange() const {
    const int i = selectedIndex();
    // Menu row i stands for m_ranges[i], so the menu must not be sorted or changed apart from the
    // list. The range belongs to the list; callers must not keep the pointer once the menu is
    // rebuilt.
    return i >= 0 && i < int(m_ranges.size()) ? m_ranges[i].get() : nullptr;
}

int CSDateRangeBasedWidget::selectedIndex() const {
    return m_menu ? m_menu->currentIndex() : -1;
}

void CSDateRangeBasedWidget::buildHeaderControls(QWidget* header) {
    m_ranges = dateRanges();
    m_menu = new QComboBox(header);
    m_menu->setObjectName(QStringLiteral("dateRangeMenu"));
    for (const auto& r : m_ranges)
        m_menu->addItem(r->name());
    m_loading = true;
    m_menu->setCurrentIndex(ReadSavedSelectedIndex(m_savedSelectedIndex, int(m_ranges.size())));
    m_loading = false;
    header->layout()->addWidget(m_menu);
    // Connected only after the saved row is restored, so that building the menu neither refreshes
    // the widget nor flips it to its custom dates.
    connect(m_menu, &QComboBox::currentIndexChanged, this, [this](int i) { selectionChanged(i); });
}

void CSDateRangeBasedWidget::buildBack(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    const QDate low(kLowDateFullYear, 1, 1);
    const QDate high(kHighDateFullYear, 12, 31);
    auto field = [&](const char* label, const char* name) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(loc(label), content));
        auto* edit = new QDateEdit(content);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(DateEditDisplayFormat());
        edit->setCalendarPopup(true);
        edit->setDateRange(low, high);
        row->addWidget(edit, 1);
        layout->addLayout(row);
        return edit;
    };
    m_start = field("From", "customStart");
    m_end = field("To", "customEnd");
    // The end never lies before the start.
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_end->setMinimumDate(d); });
    layout->addStretch(1);
    m_done = new QPushButton(loc("Done"), content);
    m_done->setObjectName(QStringLiteral("doneButton"));
    connect(m_done, &QPushButton::clicked, this, [this] { handleDone(); });
    layout->addWidget(m_done, 0, Qt::AlignRight);
}

void CSDateRangeBasedWidget::select(int index) {
    if (m_menu)
        m_menu->setCurrentIndex(index);
}

// A named range refreshes at once. The custom entry doesn't: it turns to the back face, and the
// refresh waits for handleDone.
void CSDateRangeBasedWidget::selectionChanged(int) {
    if (m_loading)
        return;
    TFCSDateRange* r = selectedRange();
    if (r && r->dateCritType() != kDTCritCustom)
        update(true);
    handleCustomDateSelect();
}

void CSDateRangeBasedWidget::handleCustomDateSelect() {
    TFCSDateRange* r = selectedRange();
    if (!r || r->dateCritType() != kDTCritCustom || flipped())
        return;
    m_start->setDate(r->startDate());
    // The lower bound is moved before the end date is set, as a bound left by a later custom range
    // would keep an earlier end out. It is set outright because dateChanged is not sent when the
    // start date stays the same.
    m_end->setMinimumDate(r->startDate());
    m_end->setDate(r->endDate());
    flip();
}

void CSDateRangeBasedWidget::handleDone() {
    if (TFCSDateRange* r = selectedRange(); r && r->dateCritType() == kDTCritCustom) {
        r->setStartDate(m_start->date());
        r->setEndDate(m_end->date());
        r->expandCustomDateRange();
        // The name is made from the dates as they stand after expandCustomDateRange. Changing the
        // row's text leaves the current index alone, so selectionChanged doesn't run.
        r->setName(CustomRangeName(r->startDate(), r->endDate()));
        m_menu->setItemText(m_menu->currentIndex(), r->name());
    }
    // Refreshes before flipping, since flip() photographs the front face; in the other order the
    // old content would turn into view.
    update(true);
    if (flipped())
        flip();
}

QVariantMap CSDateRangeBasedWidget::saveInfo() {
    // The base call comes first: it builds the view, and with it the menu, if there is none yet.
    // Otherwise selectedIndex() would save -1.
    QVariantMap info = CSWidget::saveInfo();
    if (TFCSDateRange* r = selectedRange(); r && r->dateCritType() == kDTCritCustom) {
        m_customDateSaveInfo = CustomDateSaveInfo(r->startDate(), r->endDate());
        info.insert(kCustomDateSaveInfoKey, m_customDateSaveInfo);
    }
    info.insert(kSavedSelectedIndexKey, selectedIndex());
    setSaveInfo(info);
    return info;
}

void CSDateRangeBasedWidget::removeObservers() {
    // The menu is cut off first, so a late selection can't start a new flip after the base class
    // has stopped the running one.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    CSWidget::removeObservers();
}

// ---- The frame view, its close box and resize handle

CSWidgetCloser::CSWidgetCloser(CSWidget* widget, QWidget* parent) : QPushButton(QStringLiteral("×"), parent) {
    setObjectName(QStringLiteral("closeBox"));
    setFixedSize(18, 18);
    setFlat(true);
    setToolTip(loc("Remove"));
    connect(this, &QPushButton::clicked, widget, [widget] { widget->close(); });
    connect(widget, &FlipViewController::willFlip, this, [this] { hideSelf(); });
}

CSWidgetResizer::CSWidgetResizer(CSWidgetView* target) : QLabel(target), m_target(target) {
    setObjectName(QStringLiteral("resizeHandle"));
    setFixedSize(14, 14);
    setCursor(Qt::SizeFDiagCursor);
    setText(QStringLiteral("◢"));
    setAlignment(Qt::AlignRight | Qt::AlignBottom);
}

void CSWidgetResizer::mousePressEvent(QMouseEvent* event) {
    m_target->setResizing(true);
    // Window coordinates are used because the handle itself moves as the frame grows, which would
    // make positions relative to it drift. The event isn't passed on, so the frame view doesn't
    // take the press as the start of a move.
    m_target->pressAt(mapTo(window(), event->position().toPoint()));
}

void CSWidgetResizer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = mapTo(window(), event->position().toPoint());
    if (QRect(QPoint(0, 0), window()->size()).contains(p))
        m_target->handleDragResize(p);
}

void CSWidgetResizer::mouseReleaseEvent(QMouseEvent*) {
    m_target->setResizing(false);
    m_target->setSelected(false);
}

CSWidgetView::CSWidgetView(CSWidget* widget) : m_widget(widget) {
    setObjectName(QStringLiteral("CSWidgetView"));
    m_closer = new CSWidgetCloser(widget, this);
    m_resizer = new CSWidgetResizer(this);
}

DSCSMainView* CSWidgetView::canvas() const {
    return qobject_cast<DSCSMainView*>(parentWidget());
}

void CSWidgetView::awakeFromNib() {
    m_minSize = size();
    m_closer->move(2, 4);
    m_closer->hide();
    // The close box and handle are made in the constructor, before the faces, and would lie
    // beneath them if not raised.
    m_closer->raise();
    m_resizer->raise();
    // The handle is no part of the turning faces.
    connect(m_widget, &FlipViewController::willFlip, m_resizer, [this] { m_resizer->hide(); });
    connect(m_widget, &FlipViewController::didFlipSignal, m_resizer, [this] { m_resizer->show(); });
    if (TFCSCustomHeader* h = m_widget->header()) {
        connect(h, &TFCSCustomHeader::mouseEnteredHeader, m_closer, [this] {
            if (!m_widget->isFlipping() && !m_widget->flipped())
                m_closer->showSelf();
        });
        // The close box lies over the header, so moving onto it counts as leaving the header.
        // Without this test it would vanish just as the user reaches for it.
        connect(h, &TFCSCustomHeader::mouseExitedHeader, m_closer, [this] {
            if (!m_closer->underMouse())
                m_closer->hideSelf();
        });
    }
}

// Measures the bottom edge from the canvas's bottom: at y 100 with height 220 in a canvas 600
// high, the result is y 280. Without a canvas, the assumed height of 2 * 100 + 220 = 420 gives y
// 100 back, so the value passes through unchanged.
QRectF CSWidgetView::frameUp() const {
    const QRect g = geometry();
    const DSCSMainView* c = canvas();
    const int canvasHeight = c ? c->height() : g.y() * 2 + g.height();
    return QRectF(g.x(), canvasHeight - (g.y() + g.height()), g.width(), g.height());
}

void CSWidgetView::setFrameUp(const QRectF& frame) {
    const DSCSMainView* c = canvas();
    const qreal canvasHeight = c ? c->height() : frame.y() * 2 + frame.height();
    setFrame(QRectF(frame.x(), canvasHeight - (frame.y() + frame.height()), frame.width(), frame.height())
                 .toRect());
}

void CSWidgetView::setFrame(const QRect& frame) {
    // Raises a frame that is too small while keeping its top-left corner: with the base layout of
    // 280 by 220, a request for 200 by 150 at (40, 60) becomes 280 by 220 at (40, 60).
    QRect r = frame;
    r.setWidth(std::max(r.width(), int(std::ceil(m_minSize.width()))));
    r.setHeight(std::max(r.height(), int(std::ceil(m_minSize.height()))));
    setGeometry(r);
}

void CSWidgetView::resizeEvent(QResizeEvent* event) {
    m_widget->viewResized();
    m_resizer->move(width() - m_resizer->width() - 2, height() - m_resizer->height() - 2);
    m_resizer->raise();
    m_closer->raise();
    QWidget::resizeEvent(event);
}

void CSWidgetView::setSelected(bool on) {
    if (m_selected == on)
        return;
    m_selected = on;
    Q_EMIT selectedChanged(this, on);
}

std::vector<CSWidgetView*> CSWidgetView::siblings() const {
    std::vector<CSWidgetView*> out;
    if (const DSCSMainView* c = canvas())
        for (CSWidgetView* v : c->widgetSubviews())
            if (v != this)
                out.push_back(v);
    return out;
}

std::vector<CSWidgetView*> CSWidgetView::neighbors() const {
    std::vector<CSWidgetView*> sibs = siblings();
    std::vector<QRectF> frames;
    for (CSWidgetView* v : sibs)
        frames.push_back(v->frameUp());
    std::vector<CSWidgetView*> out;
    // The result holds positions in the list of frames, which was filled in the order of sibs, so
    // the same index finds the view.
    for (int i : layout::Neighbors(frameUp(), frames))
        out.push_back(sibs[i]);
    return out;
}

bool CSWidgetView::inMainWindow() const {
    const DSCSMainView* c = canvas();
    QWidget* snapshot = c ? c->snapshotWindow() : nullptr;
    return snapshot && CompanyWindowArea::isActive(snapshot);
}

void CSWidgetView::pressAt(const QPoint& windowPos) {
    m_pressWindowPos = windowPos;
    m_startFrame = frameUp();
    // The anchor is the top-left corner in y-up coordinates. It stays fixed for the whole resize,
    // so each step is worked out from it and not from the previous step.
    m_anchor = QPointF(m_startFrame.x(), layout::Top(m_startFrame));
    setSelected(true);
}

void CSWidgetView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !inMainWindow()) {
        event->ignore();
        return;
    }
    m_pressInView = event->position().toPoint();
    m_moving = false;
    pressAt(mapTo(window(), m_pressInView));
}

void CSWidgetView::mouseMoveEvent(QMouseEvent* event) {
    DSCSMainView* c = canvas();
    if (!c || !m_selected || !(event->buttons() & Qt::LeftButton) || m_resizing)
        return;
    const QPoint windowPos = mapTo(window(), event->position().toPoint());
    // The threshold counts only until the move begins; after that, the view keeps following even
    // when the pointer returns close to where it was pressed.
    if (!m_moving) {
        if (!layout::PastDragThreshold(m_pressWindowPos, windowPos))
            return;
        m_moving = true;
        c->beginMove(this, m_pressInView);
    }
    c->moveUpdated(this, mapTo(c, event->position().toPoint()));
}

void CSWidgetView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_moving) {
        m_moving = false;
        if (DSCSMainView* c = canvas())
            c->concludeMove(this, mapTo(c, event->position().toPoint()));
    }
    setSelected(false);
}

void CSWidgetView::setGhosted(bool on) {
    if (on == ghosted())
        return;
    if (on) {
        // Full transparency is used instead of hide(), because a hidden widget would lose the
        // mouse in the middle of the drag. The pointer must be cleared along with the effect, as
        // ghosted() goes by it.
        m_ghost = new QGraphicsOpacityEffect(this);
        m_ghost->setOpacity(0);
        setGraphicsEffect(m_ghost);
    } else {
        setGraphicsEffect(nullptr); // deletes the effect
        m_ghost = nullptr;
    }
}

void CSWidgetView::handleDragResize(const QPoint& windowPos) {
    DSCSMainView* c = canvas();
    if (!c || !layout::PastDragThreshold(m_pressWindowPos, windowPos))
        return;
    const QPoint inCanvas = c->mapFrom(window(), windowPos);
    // The corner is the pointer moved 8 points right and 8 down, y-up in the canvas.
    const QPointF corner(inCanvas.x() + 8, c->height() - inCanvas.y() - 8);
    const QRectF inner = layout::SubFrame(QSizeF(c->size()));
    if (!inner.contains(corner))
        return;
    std::vector<QRectF> near;
    for (CSWidgetView* n : neighbors())
        near.push_back(n->frameUp());
    // The corner is first snapped using the inner area and the neighbours' frames, then the frame
    // is made from the anchor and the minimum size, and last held within the inner area.
    // setFrameUp applies the minimum size once more.
    const QPointF snapped = layout::QuantizePoint(corner, inner, near);
    const QRectF r = layout::ResizeRect(m_anchor, snapped, m_minSize);
    setFrameUp(layout::ConstrainFrame(r, m_minSize, m_anchor, inner));
}

} // namespace home::ui
