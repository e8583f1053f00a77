/*
 * Keeps the dividers of a three-pane splitter within limits: the handle turns mouse moves into a
 * wanted position, and the splitter constrains it before moving. Qt counts a handle for the first
 * widget too, so divider 0 is handle 1 and divider 1 is handle 2.
 */
#include "centers/transwindows/ui/TransWindowSplit.h"

#include <QMouseEvent>

namespace centers {

TransSplitter::TransSplitter(GeometryFn geometry, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), geometry_(std::move(geometry)) {
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle* TransSplitter::createHandle() {
    return new TransSplitterHandle(orientation(), this);
}

SplitGeometry TransSplitter::geometryNow() const {
    // The callback supplies the pane state; the fields set below come from the splitter itself and
    // override it.
    SplitGeometry g = geometry_ ? geometry_() : SplitGeometry{};
    g.splitWidth = width();
    g.dividerThickness = handleWidth();
    g.resizing = resizing_;
    return g;
}

bool TransSplitter::dividerIsFixed(int divider) const {
    // Divider 0 depends on pane 0 and divider 1 on pane 2; the middle pane is not tested.
    QWidget* beside = widget(divider == 0 ? 0 : 2);
    return !beside || beside->isHidden();
}

int TransSplitter::dividerPosition(int divider) const {
    QSplitterHandle* h = handle(divider + 1);
    return h ? h->x() : -1;
}

int TransSplitter::dragDivider(int divider, int position) {
    if (divider < 0 || divider > 1 || dividerIsFixed(divider))
        return -1;
    const double to = SplitConstrain(geometryNow(), divider, double(position));
    // QSplitter may adjust the position further, so the result is read back.
    moveSplitter(int(std::lround(to)), divider + 1);
    return dividerPosition(divider);
}

int TransSplitterHandle::divider() const {
    return splitter_->indexOf(const_cast<TransSplitterHandle*>(this)) - 1;
}

void TransSplitterHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || splitter_->dividerIsFixed(divider())) {
        event->ignore();
        return;
    }
    // Remembers where the handle was gripped, so it doesn't jump: pressed at 3 and moved to 203,
    // it asks for 200.
    offset_ = int(event->position().x());
    dragging_ = true;
    event->accept();
}

void TransSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const int at = splitter_->mapFromGlobal(event->globalPosition().toPoint()).x() - offset_;
    splitter_->dragDivider(divider(), at);
    event->accept();
}

void TransSplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    event->accept();
}

} // namespace centers
