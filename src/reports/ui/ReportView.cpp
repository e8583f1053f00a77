/*
 * Paints one borrowed report under its filter bar and drives it with Qt's scroll, pointer, drag
 * and key events. report_ and pointer_ are set and cleared together in setReport, so a handler
 * that has checked report_ may use pointer_. Handlers that alter the report finish with changed(),
 * which brings the scroll bars in line and queues a repaint; a new size goes through layOut(),
 * which refreshes the whole report. A column drag runs nested inside dragColumn(), while the drag
 * and drop handlers communicate with it through dragSource_, proposedColumn_, dropped_ and
 * dropPoint_. When the pointer code reports failure, reportFailed() clears the view, so the caller
 * has to return at once.
 */
#include "reports/ui/ReportView.h"

#include "controls/LegacyToolbar.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/GCursor.h"
#include "printing/engine/DrawContext.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportScreen.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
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

QString ReportView::columnMimeType() {
    return QStringLiteral("TF Column Number");
}

ReportView::ReportView(QWidget* parent) : FormsBase(parent) {
    // Without tracking Qt sends moves only while a button is down, and the cursor could not change
    // as the pointer hovers over the report.
    setMouseTracking(true);
    setAcceptDrops(true);
    // The default blocks until the drag ends, with Qt delivering the drag events to the handlers
    // below meanwhile. A replacement must likewise return only once the drop is over, because
    // dragColumn reads the result right after the call.
    runDrag = [](QDrag& drag) { return drag.exec(Qt::MoveAction); };
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before a paint, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_->hide();
    hbar_->hide();
    // This runs only for the user's own scrolling, since syncScrollBars blocks the signals when it
    // writes the bar's value.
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
    // Setting a range or value would otherwise emit valueChanged, which scrolls the report and
    // comes back here through changed().
    const QSignalBlocker blockV(vbar_);
    const QSignalBlocker blockH(hbar_);
    const BigRect& body = report_->BodyRect;
    if (v) {
        vbar_->setGeometry(int(body.right), int(body.top), kScrollBarWidth, int(body.height()));
        // The range never goes below zero: a lastScrollRow of -1 gives 0 to 0, a bar that cannot
        // move.
        vbar_->setRange(0, std::max(0, report_->lastScrollRow));
        // One page is the span of visible rows: with firstRow 10 and lastRow 40 the step is 30. It
        // stays at least 1, so a page click still moves when a single row is shown.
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
    // The report outlives the view, which does not own it, so its back pointer must not be left
    // pointing at a dead widget.
    if (report_)
        report_->view = nullptr;
}

void ReportView::setReport(Report* report) {
    if (report_)
        report_->view = nullptr;
    // The old report has been detached by now, and its pointer object is replaced on the next
    // line. Passing null leaves both members null, the state in which the handlers do nothing with
    // a report.
    report_ = report;
    pointer_ = report ? std::make_unique<ReportPointer>(report) : nullptr;
    if (pointer_)
        pointer_->startColumnDrag = [this](int32_t column) { return dragColumn(column); };
    if (report_) {
        report_->view = this;
        layOut();
    }
    syncScrollBars();
    update();
}

// The report's filter bar lies across the top of the view; the report starts below it.
Toolbar* ReportViewBand(const Report* r) {
    const ReportDefType* d = r ? r->hReport : nullptr;
    return d ? d->toolbar.get() : nullptr;
}

int32_t ReportViewBandHeight(const Report* r) {
    const Toolbar* band = ReportViewBand(r);
    return band ? ToolbarGetHeight(band) : 0;
}

void ReportView::layOut() {
    if (!report_)
        return;
    // BigRect runs top, left, bottom, right. A view 800 wide and 600 high with a bar of 30 gives
    // {30, 0, 600, 800}, so the report never lies under the bar.
    report_->TotalRect = BigRect{double(ReportViewBandHeight(report_)), 0, double(height()), double(width())};
    RefreshFlags f;
    f.relayout = true;
    RefreshReport(report_, f);
    syncScrollBars();
}

void ReportView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The fill comes before the stability test, so a report that cannot be painted yet leaves a
    // white view and not stale pixels.
    painter.fillRect(event->rect(), Qt::white);
    if (!report_ || !RepViewStable(report_))
        return;
    {
        // The scope closes before the column marks are drawn, so these go on top of the finished
        // report with the plain painter.
        DrawFocusScope focus(painter, this);
        if (Toolbar* band = ReportViewBand(report_))
            ToolbarPaint(band, 1);
        ScreenReportPaint(report_);
    }
    paintColumnMarks(painter);
}

void ReportView::paintColumnMarks(QPainter& painter) {
    const ColumnTitleTracker& tracker = pointer_->titleTracker();
    if (tracker.marked()) {
        // The pressed title, darkened in the highlight colour.
        const BigRect& t = tracker.titleRect();
        painter.save();
        // Multiplying darkens the title but keeps its text legible, where a normal fill would
        // cover it. The save and restore keep this mode away from the marks drawn next.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(QRectF(t.left, t.top, t.width() + 1, t.height()),
                         palette().color(QPalette::Highlight));
        painter.restore();
    }
    // dragSource_ is -1 outside a drag. Past this test the report has at least one column, which
    // the use of cols[0] below relies on.
    if (dragSource_ < 0 || dragSource_ >= NumCols(report_))
        return;
    BigRect column;
    const ColEntry& source = report_->cols[size_t(dragSource_)];
    column = {report_->BodyRect.top, double(source.rightEdge - source.width), report_->BodyRect.bottom,
              double(source.rightEdge)};
    painter.fillRect(QRectF(column.left, column.top, column.width(), column.height()), QColor(211, 211, 211));
    if (proposedColumn_ == kNoDropColumn)
        return;
    // A small red arrow just right of the column under the pointer, before the first column over none.
    double x = 0;
    if (proposedColumn_ >= 0 && proposedColumn_ < NumCols(report_)) {
        x = report_->cols[size_t(proposedColumn_)].rightEdge + 4;
    } else {
        const ColEntry& first = report_->cols[0];
        // The arrow reaches 4 pixels to each side of x, so 4 is the smallest x that keeps it
        // inside the view. A first column with right edge 100 and width 100 gives -4, raised to 4;
        // with right edge 120 it gives 16.
        x = std::max(4, first.rightEdge - first.width - 4);
    }
    const double y0 = report_->BodyRect.top + report_->htColLabels;
    painter.save();
    painter.setPen(QPen(Qt::red, 1));
    // The tops of five adjacent vertical lines, highest in the middle, form the tip of an upward
    // arrow; the points and short lines after the loop widen its head.
    const double starts[] = {2, 1, 0, 1, 2};
    for (int i = 0; i < 5; ++i)
        painter.drawLine(QPointF(x - 2 + i, y0 + starts[i]), QPointF(x - 2 + i, y0 + 15));
    painter.drawPoint(QPointF(x - 3, y0 + 3));
    painter.drawPoint(QPointF(x + 3, y0 + 3));
    painter.drawLine(QPointF(x - 4, y0 + 4), QPointF(x - 3, y0 + 4));
    painter.drawLine(QPointF(x + 3, y0 + 4), QPointF(x + 4, y0 + 4));
    painter.restore();
}

bool ReportView::dragColumn(int32_t column) {
    if (!report_ || column < 0 || column >= NumCols(report_))
        return false;
    const ColEntry& c = report_->cols[size_t(column)];
    const QRect area(c.rightEdge - c.width, int(report_->BodyRect.top), c.width,
                     int(report_->BodyRect.height()));
    // The column's picture, faded, starting exactly over the column.
    QPixmap picture = grab(area);
    // The picture is grabbed before dragSource_ is set; later the column would already be painted
    // over in grey.
    QPixmap faded(picture.size());
    faded.fill(Qt::transparent);
    {
        QPainter p(&faded);
        p.setOpacity(0.75);
        p.drawPixmap(0, 0, picture);
    }
    // Events are handled while the drag runs, so the report may be replaced meanwhile. This copy
    // lets the end of the function notice that and leave the new report alone.
    Report* report = report_;
    auto* data = new QMimeData;
    data->setData(columnMimeType(), QByteArray::number(column));
    QDrag drag(this);
    drag.setMimeData(data);
    drag.setPixmap(faded);
    // The hot spot is the pointer's offset within the column, which keeps the picture in place
    // under the pointer as the drag begins.
    drag.setHotSpot(mapFromGlobal(QCursor::pos()) - area.topLeft());
    setCursor(Qt::ClosedHandCursor);
    dragSource_ = column;
    proposedColumn_ = kNoDropColumn;
    // Cleared for each drag, so that a drop recorded by an earlier one cannot count for this one.
    dropped_ = false;
    // Painted at once, not queued, so the grey column is on screen before the drag takes over.
    repaint();
    const Qt::DropAction action = runDrag(drag);
    dragSource_ = -1;
    proposedColumn_ = kNoDropColumn;
    unsetCursor();
    update();
    // Only a drop on this view moves the column; any other end changes nothing.
    if (action != Qt::MoveAction || !dropped_ || report_ != report)
        return false;
    // The move happens only now, with the drag state reset and the nested event handling over, so
    // the columns stay as they are while drag events still refer to them by index.
    ReportColumnDragEnded(report_, column, dropPoint_.x(), dropPoint_.y());
    return true;
}

bool ReportView::acceptsDrag(const QDropEvent* event) const {
    // Only this view's own drag, while it runs: its column, under its type.
    return report_ && dragSource_ >= 0 && event->mimeData() &&
           event->mimeData()->data(columnMimeType()) == QByteArray::number(dragSource_);
}

void ReportView::dragEnterEvent(QDragEnterEvent* event) {
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ReportView::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    const int32_t column = CalcSourceColAndRectFromPoint(report_, p.x(), p.y(), nullptr, nullptr, nullptr);
    // Drag moves arrive in quick succession, so a repaint is asked for only when the pointer
    // reaches another column.
    if (column != proposedColumn_) {
        proposedColumn_ = column;
        update();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ReportView::dragLeaveEvent(QDragLeaveEvent* event) {
    // This takes the arrow away, while the source column stays grey because the drag is still
    // running and may come back.
    proposedColumn_ = kNoDropColumn;
    update();
    event->accept();
}

void ReportView::dropEvent(QDropEvent* event) {
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    // The drop is only recorded here; dragColumn acts on it after runDrag returns.
    dropPoint_ = event->position();
    dropped_ = true;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void ReportView::showCursor(ReportPointer::Cursor cursor) {
    // A cursor from the shared table wins; the Qt shapes below stand in for those the table lacks.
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
    // Read before move(), which can end the tracking. The move that ends it still needs a repaint,
    // to remove the darkened title.
    const bool tracking = pointer_->state() == ReportPointer::kTrackingTitle;
    showCursor(pointer_->move(p.x(), p.y(), AllColumns(event->modifiers())));
    if (pointer_->state() == ReportPointer::kFailed) {
        reportFailed();
        return;
    }
    if (tracking || pointer_->state() == ReportPointer::kSizing)
        changed();
}

void ReportView::reportFailed() {
    Report* failed = report_;
    // The view lets go first, because setReport writes to the old report's back pointer and that
    // memory must still be alive. The callback then receives a pointer to a destroyed report, good
    // for comparing but not for reading.
    setReport(nullptr);
    DestroyReport(failed);
    if (onReportDestroyed)
        onReportDestroyed(failed);
}

// A press on the filter bar's own area is the bar's; the bar then has the viewer focus.
bool ReportView::offerToBand(const FormEvent& event) {
    Toolbar* band = ReportViewBand(report_);
    ReportDefType* def = report_ ? report_->hReport : nullptr;
    if (!band || !def)
        return false;
    // A result of 0 means the bar did not take the click, and the caller goes on to treat it as
    // the report's.
    if (ToolbarClick(band, def->window, 16, &event) == 0)
        return false;
    SetViewerFocus(def, 2);
    return true;
}

bool ReportView::offerToBand(const QMouseEvent& event, int clicks) {
    FormEvent e;
    e.kind = FormEvent::Kind::MouseDown;
    e.location = event.position();
    e.clickCount = clicks;
    return offerToBand(e);
}

void ReportView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // The bar is offered the press before the stability test, so it can be used even while the
    // report cannot.
    if (event->button() == Qt::LeftButton && offerToBand(*event, 1))
        return;
    if (!report_ || !RepViewStable(report_) || event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    if (report_->hReport)
        SetViewerFocus(report_->hReport, 1);
    // The pointer is first brought to the place of the press, as no move event need have come from
    // there.
    pointer_->move(p.x(), p.y(), AllColumns(event->modifiers()));
    pointer_->press(p.x(), p.y(), AllColumns(event->modifiers()));
    changed();
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
    if (!report_ || event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    if (pointer_->release(p.x(), p.y(), AllColumns(event->modifiers())) == ReportPointer::kFailed) {
        reportFailed();
        return;
    }
    changed();
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends a press and a release before the double click, so the bar has already been offered
    // the first press with a count of 1.
    if (offerToBand(*event, 2))
        return;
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

bool ReportView::focusNextPrevChild(bool next) {
    // Calling QWidget directly passes over any handling in FormsBase, so Tab follows Qt's ordinary
    // focus order.
    return QWidget::focusNextPrevChild(next);
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    // Escape is the window's: it closes the report.
    if (event->key() == Qt::Key_Escape) {
        // An ignored key event travels on to the parent widget.
        event->ignore();
        return;
    }
    if (!report_ || !RepViewStable(report_))
        return;
    // A Return the view itself does not hold came from the filter bar's field, which refused what was
    // typed (its message may still hold the keyboard, or have just given it up): it is the field's, never
    // a zoom into the report, and the keyboard stays in the field.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        QApplication::focusWidget() != this) {
        event->accept();
        return;
    }
    // Zero means no report key; HandleKey is then skipped and the event falls through to
    // FormsBase.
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
    // Keys the report does not take go to its filter bar.
    std::function<bool(uint16_t)> toBand;
    // Without a bar or its form manager toBand stays empty, and HandleKey receives a function that
    // holds no target.
    if (Toolbar* band = ReportViewBand(report_))
        if (FormMgr* fm = ToolbarGetMgr(band))
            toBand = [fm](uint16_t k) { return FormMgrKeyDown(fm, k, 0); };
    if (key && HandleKey(report_, key, event->modifiers() & Qt::ShiftModifier, toBand)) {
        changed();
        return;
    }
    FormsBase::keyPressEvent(event);
}
