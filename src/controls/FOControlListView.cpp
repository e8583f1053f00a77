/*
 * Answers a drawn list's view calls through its owning control: visibility and redraw go to the
 * owner's viewer, keyness and first responder to the form window host.
 */
#include "controls/FOControlListView.h"

#include "controls/FOControlCommon.h"
#include "forms/FormWindowHost.h"

bool FOControlListView::isHidden() const {
    FormViewer* v = owner_.formViewer();
    // The qualified call reads the base's answer and bypasses any override.
    return v ? v->isHidden() : owner_.FormObj::isHidden();
}

void FOControlListView::setHidden(bool hidden) {
    if (FormViewer* v = owner_.formViewer())
        v->setHidden(hidden);
}

void FOControlListView::setNeedsDisplay(const QRectF&) {
    // The rectangle is ignored: the whole control is redrawn.
    if (FormViewer* v = owner_.formViewer())
        v->setNeedsDisplay();
}

bool FOControlListView::isWindowKey() const {
    return TFFormWindowHost().isKeyWindow(owner_.window());
}

void FOControlListView::makeFirstResponder() {
    if (QObject* view = owner_.viewer())
        TFFormWindowHost().makeFirstResponder(owner_.window(), view);
}

QObject* FOControlListView::object() const {
    return owner_.viewer();
}
