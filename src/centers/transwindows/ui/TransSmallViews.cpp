/*
 * Keeps tabbing out of the text view through its focus policy, and has the scroll area work out
 * one flag again whenever the application's focus or the window's activation changes, repainting
 * when that flag flips.
 */
#include "centers/transwindows/ui/TransSmallViews.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace centers {

KeyViewLoopAbsentTextView::KeyViewLoopAbsentTextView(QWidget* parent) : QTextEdit(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setTabChangesFocus(true);
}

TFFocusRingScrollView::TFFocusRingScrollView(QWidget* parent) : QScrollArea(parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void TFFocusRingScrollView::focusMoved(QWidget* now) {
    // isAncestorOf leaves out the widget itself, so focus on the scroll area alone gives no ring;
    // a null now, when nothing has the focus, gives none either.
    const bool inside = now && isAncestorOf(now) && window()->isActiveWindow();
    if (inside == shouldDrawFocusRing_)
        return;
    shouldDrawFocusRing_ = inside;
    update();
}

bool TFFocusRingScrollView::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    // The window's activation is part of the flag, so it is worked out again here too.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::WindowActivate)
        focusMoved(QApplication::focusWidget());
    if (event->type() == QEvent::Paint && shouldDrawFocusRing_) {
        QPainter painter(this);
        QStyleOptionFocusRect ring;
        ring.initFrom(this);
        ring.rect = rect();
        ring.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &ring, &painter, this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    return handled;
}

} // namespace centers
