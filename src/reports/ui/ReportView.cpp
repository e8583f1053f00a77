#include "reports/ui/ReportView.h"

#include "forms/GCursor.h"
#include "printing/DrawContext.h"
#include "reports/ReportScreen.h"
#include "reports/ReportUtil.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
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
    update();
}

void ReportView::layOut() {
    if (!report_)
        return;
    report_->TotalRect = BigRect{0, 0, double(height()), double(width())};
    RefreshFlags f;
    f.relayout = true;
    RefreshReport(report_, f);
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
        update();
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
    update();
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
    update();
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!report_ || !RepViewStable(report_))
        return;
    const QPointF p = event->position();
    pointer_->move(p.x(), p.y(), false);
    pointer_->doubleClick(p.x(), p.y());
    update();
}

void ReportView::wheelEvent(QWheelEvent* event) {
    if (!report_ || !RepViewStable(report_))
        return;
    pointer_->wheel(event->angleDelta().x(), event->angleDelta().y());
    update();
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
        update();
        return;
    }
    FormsBase::keyPressEvent(event);
}
