#include "reports/ui/ReportView.h"

#include "forms/GCursor.h"
#include "printing/DrawContext.h"
#include "reports/ReportScreen.h"
#include "reports/ReportUtil.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

// Alt is the all-columns modifier; window managers take Alt-drag, so Ctrl+Alt counts too.
bool AllColumns(Qt::KeyboardModifiers m) {
    return m & Qt::AltModifier;
}

} // namespace

ReportView::ReportView(QWidget* parent) : FormsBase(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_->hide();
    hbar_->hide();
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (report_)
            RepVScrollProc(report_, kPartValue, v);
        changed();
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (report_)
            RepHScrollProc(report_, kPartValue, v);
        changed();
    });
}

void ReportView::changed() {
    syncScrollBars();
    update();
}

void ReportView::syncScrollBars() {
    const bool v = report_ && report_->vscroll;
    const bool h = report_ && report_->hscroll;
    vbar_->setVisible(v);
    hbar_->setVisible(h);
    if (!report_)
        return;
    const QSignalBlocker blockV(vbar_);
    const QSignalBlocker blockH(hbar_);
    const BigRect& body = report_->BodyRect;
    if (v) {
        vbar_->setGeometry(int(body.right), int(body.top), kScrollBarWidth, int(body.height()));
        vbar_->setRange(0, std::max(0, report_->lastScrollRow));
        vbar_->setPageStep(std::max(1, report_->lastRow - report_->firstRow));
        vbar_->setValue(report_->firstRow);
    }
    if (h) {
        hbar_->setGeometry(int(body.left), int(body.bottom), int(body.width()), kScrollBarWidth);
        hbar_->setRange(0, std::max(0, report_->lastScrollCol));
        hbar_->setPageStep(std::max(1, report_->lastCol - report_->firstCol));
        hbar_->setValue(report_->firstCol);
    }
}

ReportView::~ReportView() {
    if (report_)
        report_->view = nullptr;
}

void ReportView::setReport(Report* report) {
    if (report_)
        report_->view = nullptr;
    report_ = report;
    pointer_ = report ? std::make_unique<ReportPointer>(report) : nullptr;
    if (report_) {
        report_->view = this;
        layOut();
    }
    syncScrollBars();
    update();
}

void ReportView::layOut() {
    if (!report_)
        return;
    report_->TotalRect = BigRect{0, 0, double(height()), double(width())};
    RefreshFlags f;
    f.relayout = true;
    RefreshReport(report_, f);
    syncScrollBars();
}

void ReportView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!report_ || !RepViewStable(report_))
        return;
    DrawFocusScope focus(painter, this);
    ScreenReportPaint(report_);
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void ReportView::showCursor(ReportPointer::Cursor cursor) {
    const auto& shared = GCursor::sharedGCursor().cursors();
    const auto it = shared.find(uint16_t(cursor));
    if (it != shared.end()) {
        setCursor(it->second);
        return;
    }
    switch (cursor) {
    case ReportPointer::kResize:
    case ReportPointer::kSizeAll:
        setCursor(Qt::SplitHCursor);
        break;
    case ReportPointer::kZoom:
        setCursor(Qt::PointingHandCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
    if (!report_ || !RepViewStable(report_))
        return;
    const QPointF p = event->position();
    showCursor(pointer_->move(p.x(), p.y(), AllColumns(event->modifiers())));
    if (pointer_->state() == ReportPointer::kSizing)
        changed();
}

void ReportView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (!report_ || !RepViewStable(report_) || event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    if (report_->hReport)
        SetViewerFocus(report_->hReport, 1);
    pointer_->move(p.x(), p.y(), AllColumns(event->modifiers()));
    pointer_->press(p.x(), p.y(), AllColumns(event->modifiers()));
    changed();
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
    if (!report_ || event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    if (pointer_->release(p.x(), p.y(), AllColumns(event->modifiers())) == ReportPointer::kFailed) {
        Report* failed = report_;
        setReport(nullptr);
        DestroyReport(failed);
        if (onReportDestroyed)
            onReportDestroyed(failed);
        return;
    }
    changed();
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!report_ || !RepViewStable(report_))
        return;
    const QPointF p = event->position();
    pointer_->move(p.x(), p.y(), false);
    pointer_->doubleClick(p.x(), p.y());
    changed();
}

void ReportView::wheelEvent(QWheelEvent* event) {
    if (!report_ || !RepViewStable(report_))
        return;
    pointer_->wheel(event->angleDelta().x(), event->angleDelta().y());
    changed();
    event->accept();
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    if (!report_ || !RepViewStable(report_))
        return;
    uint16_t key = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = kKeyEnter;
        break;
    case Qt::Key_Space:
        key = kKeySpace;
        break;
    case Qt::Key_Up:
        key = kKeyUp;
        break;
    case Qt::Key_Down:
        key = kKeyDown;
        break;
    case Qt::Key_Left:
        key = kKeyLeft;
        break;
    case Qt::Key_Right:
        key = kKeyRight;
        break;
    case Qt::Key_Home:
        key = kKeyHome;
        break;
    case Qt::Key_End:
        key = kKeyEnd;
        break;
    case Qt::Key_PageUp:
        key = kKeyPageUp;
        break;
    case Qt::Key_PageDown:
        key = kKeyPageDown;
        break;
    default:
        key = remapKey(*event);
        break;
    }
    if (key && HandleKey(report_, key, event->modifiers() & Qt::ShiftModifier)) {
        changed();
        return;
    }
    FormsBase::keyPressEvent(event);
}
