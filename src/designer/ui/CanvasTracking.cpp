// The canvas's mouse: the press chooses an operation, moves feed it, the release ends it.

#include "designer/ui/CanvasTracking.h"

#include "core/base/UserDefaults.h"
#include "designer/CanvasArrange.h"
#include "designer/PrintedField.h"
#include "designer/Table.h"
#include "designer/ui/CanvasControls.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

namespace designer {

namespace {

// Read afresh on each call, so a change of the preference takes effect in the middle of a drag.
bool SmartGuidesOn() {
    return UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("kSmartGuidesOnKey"));
}

// True when a point lies on the graphic's body rather than on a resizing handle. selectAndTrack
// uses it to let guides and parts win over a body, while handles keep priority.
bool IsBodyKnob(int k) {
    return k == kNoKnob || k == kInteriorDragKnob || k == kTableBodyKnob;
}

} // namespace

// ---- Press, move, release

void SKTGraphicView::mousePressEvent(QMouseEvent* event) {
    // Other buttons start nothing here; the context menu has its own handler.
    if (event->button() != Qt::LeftButton)
        return;
    // An operation whose release never arrived is ended first, so that its undo step, hidden knobs
    // and ruler lines are settled before the new press overwrites m_tracking.
    if (m_tracking->kind != Tracking::Kind::None)
        finishTracking(canvasPoint(event->position()));
    if (m_controller && m_controller->isCropping()) {
        DesignerBeep();
        return;
    }
    const QString create = m_controller ? m_controller->classOfObjectToCreate() : QString();
    // Comes after finishTracking, because ending a Create may itself have opened a text editor.
    if (m_editingGraphic)
        endEditing();
    setFocus();
    const QPointF p = canvasPoint(event->position());
    if (!create.isEmpty()) {
        clearSelection();
        beginCreate(create, p);
        return;
    }
    selectAndTrack(p, event->modifiers());
}

// Qt delivers a plain press and release before the double click, so the graphic or its owner is
// usually selected by now. No operation is started here: the release that follows finds Kind::None
// and just resets the state.
void SKTGraphicView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tracking->kind != Tracking::Kind::None)
        finishTracking(canvasPoint(event->position()));
    if (m_editingGraphic)
        endEditing();
    SKTGraphic* g = graphicUnderPoint(canvasPoint(event->position()));
    if (!g || !g->isEditable())
        return;
    // A part is edited with the part selected and its owner not. Any other graphic is taken out of
    // the selection while it is being edited.
    if (g->isASub() && g->parentGraphic())
        deselectGraphic(g->parentGraphic());
    else
        deselectGraphic(g);
    if (g->isASub())
        selectGraphic(g);
    startEditingGraphic(g);
}

// Feeds the running operation. Without one, it only chooses the cursor, which relies on the
// widget's mouse tracking to get moves with no button down.
void SKTGraphicView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = canvasPoint(event->position());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (m_tracking->kind) {
    case Tracking::Kind::Move:
        continueMove(p, shift);
        return;
    case Tracking::Kind::Knob:
        continueKnob(p, shift, event->modifiers() & Qt::AltModifier);
        return;
    case Tracking::Kind::Rubberband:
        continueRubberband(p);
        return;
    case Tracking::Kind::Create:
        continueCreate(p, shift);
        return;
    case Tracking::Kind::Guide:
        continueGuide(p);
        return;
    // A guide being pulled gets its moves through rulerMouseMove until it exists. Swallow ignores
    // everything up to the release, so a press that only deselected cannot turn into a drag.
    case Tracking::Kind::PullGuide:
    case Tracking::Kind::Swallow:
        return;
    case Tracking::Kind::None:
        break;
    }
    // The cursor over knobs and guides.
    SKTGraphic* g = graphicUnderPoint(p);
    // An unselected part of a selected owner counts as the owner here, so the owner's knobs decide
    // the cursor over it.
    if (g && !graphicIsSelected(g) && g->parentGraphic() && graphicIsSelected(g->parentGraphic()))
        g = g->parentGraphic();
    const std::optional<size_t> guide = guideUnderPoint(p);
    const auto guideCursor = [&] {
        setCursor(m_document.guides()[*guide].vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    };
    if (g && graphicIsSelected(g)) {
        bool handled = false;
        const KnobCursor c = g->cursorAtPoint(
            p, [this](QPointF q) { return guideUnderPoint(q).has_value(); }, &handled);
        // The graphic's own knobs come before a guide. If neither claims the point, the cursor
        // stays as it was.
        if (handled)
            setCursor(ResizeCursor(c));
        else if (guide)
            guideCursor();
        return;
    }
    if (guide)
        guideCursor();
    else
        setCursor(m_scrollView ? m_scrollView->documentCursor() : QCursor(Qt::ArrowCursor));
}

void SKTGraphicView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        finishTracking(canvasPoint(event->position()));
}

// The shared end of each operation, also called when a new press interrupts one and when a ruler
// lets go of the mouse.
void SKTGraphicView::finishTracking(QPointF point) {
    const Tracking::Kind kind = m_tracking->kind;
    // The kind is cleared before the end methods run, so code they trigger sees no operation in
    // progress. The other fields must stay until the reset on the last line, since the end methods
    // still read them.
    m_tracking->kind = Tracking::Kind::None;
    switch (kind) {
    case Tracking::Kind::Move: {
        SKTGraphic* clicked = m_tracking->clicked;
        const bool shift = m_tracking->shiftAtPress;
        // A press and release without movement narrows the selection to what was pressed: with
        // three graphics selected, a plain click on one leaves that one. Shift at the press keeps
        // the selection as it is.
        if (!endMove() && !shift && clicked) {
            clearSelection();
            selectGraphic(clicked);
        }
        break;
    }
    case Tracking::Kind::Knob:
        endKnob();
        break;
    case Tracking::Kind::Rubberband:
        endRubberband();
        break;
    case Tracking::Kind::Create:
        endCreate();
        break;
    case Tracking::Kind::Guide:
        endGuide();
        break;
    default:
        break;
    }
    Q_UNUSED(point);
    *m_tracking = Tracking{};
}

// Settles the selection before asking the controller for a menu. Pressing something already
// selected, or a part of a selected owner, leaves the selection alone.
void SKTGraphicView::contextMenuEvent(QContextMenuEvent* event) {
    const QPointF p = canvasPoint(event->pos());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    SKTGraphic* g = graphicUnderPoint(p);
    QMenu* menu = nullptr;
    if (!g) {
        menu = m_controller ? m_controller->contextualMenuForCanvas() : nullptr;
    } else {
        if (!graphicIsSelected(g)) {
            SKTGraphic* owner = g->isASub() ? g->parentGraphic() : nullptr;
            if (!(owner && graphicIsSelected(owner))) {
                if (!shift)
                    clearSelection();
                // A part brings in its owner, as with a first left click.
                selectGraphic(owner ? owner : g);
            }
        }
        menu = m_controller ? m_controller->contextualMenuForGraphic() : nullptr;
    }
    if (menu)
        menu->popup(event->globalPos());
}

// ---- Choosing what a press does

void SKTGraphicView::selectAndTrack(QPointF p, Qt::KeyboardModifiers modifiers) {
    // Decides in a fixed order: first part or owner, then guide, then Shift as a toggle, then
    // knob, and at last a move. The order matters because the early steps change g and the
    // selection that the later ones test.
    const bool shift = modifiers & Qt::ShiftModifier;
    SKTGraphic* g = trackableGraphicUnderPoint(p);
    bool selected = g && graphicIsSelected(g);
    if (g && !selected && g->isASub() && g->parentGraphic()) {
        SKTGraphic* owner = g->parentGraphic();
        // The first press on a part takes its owner. A second press, now on the body of a selected
        // owner, reaches the part itself. With Shift that second press only removes the owner from
        // the selection.
        if (!graphicIsSelected(owner)) {
            if (!shift)
                clearSelection();
            g = owner;
        } else if (IsBodyKnob(owner->knobUnderPoint(p))) {
            deselectGraphic(owner);
            if (shift) {
                m_tracking->kind = Tracking::Kind::Swallow;
                return;
            }
        } else {
            g = owner;
            selected = false;
        }
    }
    const std::optional<size_t> guide = guideUnderPoint(p);
    // On empty canvas a guide is preferred to a rubber band.
    if (!g) {
        if (guide)
            beginGuide(*guide, p);
        else
            beginRubberband(p, shift, modifiers & Qt::AltModifier);
        return;
    }
    const int k = g->knobUnderPoint(p);
    // Over a graphic the guide wins too, unless the graphic is selected and the press is on one of
    // its real handles. A handle lying on a guide can therefore still be dragged.
    if (guide && (!selected || IsBodyKnob(k))) {
        beginGuide(*guide, p);
        return;
    }
    // Shift on the body of a selected graphic removes it and swallows the drag. Shift on an
    // unselected one falls through to be added and moved.
    if (shift && (k == kNoKnob || k == kTableBodyKnob)) {
        if (selected) {
            deselectGraphic(g);
            m_tracking->kind = Tracking::Kind::Swallow;
            return;
        }
    } else if (selected && k != kNoKnob && k != kTableBodyKnob) {
        // An interior drag that starts in a part of a table is the table's business, so the table
        // becomes the graphic being manipulated and endKnob can finish its column drag.
        if (k == kInteriorDragKnob && dynamic_cast<Table*>(g->parentGraphic()))
            g = g->parentGraphic();
        beginKnob(k, g);
        return;
    }
    selectGraphic(g);
    beginMove(p, g, shift);
}

// ---- Moving

void SKTGraphicView::beginMove(QPointF point, SKTGraphic* clicked, bool shift) {
    Tracking& t = *m_tracking;
    t = Tracking{};
    t.kind = Tracking::Kind::Move;
    // Keeps the part that was pressed even though the loop below replaces it by its owner in the
    // selection. finishTracking needs it to select the part after a click without movement.
    t.clicked = clicked;
    t.shiftAtPress = shift;
    // Parts give way to their owners.
    for (size_t i = 0; i < m_selection.size(); ++i) {
        SKTGraphic* g = m_selection[i];
        t.reference = g;
        if (g->isASub() && g->parentGraphic()) {
            SKTGraphic* owner = g->parentGraphic();
            selectGraphic(owner);
            deselectGraphic(g);
            t.reference = owner;
            // The increment wraps this to 0. With a selection of a part and B, where O owns the
            // part, the list becomes B, O; the second walk finds no parts and leaves O as the
            // reference.
            i = size_t(-1); // the list changed: walk it again
        }
    }
    t.moving = m_selection;
    // Every selected graphic counts, lines without a height too.
    QRectF g;
    for (const SKTGraphic* s : m_selection) {
        const QRectF b = s->bounds();
        g = g.isNull() ? b
                       : QRectF(QPointF(std::min(g.left(), b.left()), std::min(g.top(), b.top())),
                                QPointF(std::max(g.right(), b.right()), std::max(g.bottom(), b.bottom())));
    }
    // Size and offset let the moving block be rebuilt from the pointer alone. If the block's top
    // left is (10, 10) and the press is at (30, 25), the offset is (20, 15), and the block always
    // starts at the point minus that.
    t.size = g.size();
    t.start = t.last = point;
    t.offset = point - g.topLeft();
    // The echo begins only after the loop above, because each change of the selection runs
    // updateRulers, which clears the echo lines.
    t.echo = m_scrollView && m_scrollView->rulersVisible();
    if (t.echo)
        beginEcho(g);
}

// Moves by steps: the point is snapped, then locked to an axis, and the graphics are shifted by
// its difference from the last such point. The steps add up to t.last minus t.start.
void SKTGraphicView::continueMove(QPointF point, bool shift) {
    Tracking& t = *m_tracking;
    if (!t.started) {
        // Both axes must stay under 2 for the press to remain a click: (1.9, 1.9) does nothing,
        // (2, 0) starts the move.
        if (std::abs(point.x() - t.start.x()) < 2 && std::abs(point.y() - t.start.y()) < 2)
            return;
        // Paired with the stopBoundsManipulation calls in endMove, which runs them only if
        // t.started is set.
        for (SKTGraphic* g : m_selection)
            g->startBoundsManipulation();
        m_knobsHidden = true;
        t.started = true;
    }
    // A spacing of 0 is passed when snapping to the grid is off.
    MoveSnap snap{&m_document.guides(), snapsToGrid() ? gridSpacing() : 0, t.size, {}};
    if (SmartGuidesOn())
        snap.smartGuides = [this, &t](const QRectF& r) {
            return SmartGuidesFor(
                GraphicsAlignedWith(m_document.graphics(), t.reference, r,
                                    [this](const SKTGraphic& g) { return graphicIsSelected(&g); }),
                r);
        };
    SmartGuides shown;
    point = SnapMovePoint(point, t.offset, snap, &shown);
    setSmartPaths(std::move(shown));
    // Applied after snapping, so that snapping cannot pull the point off the axis that Shift
    // holds.
    point = t.lock.apply(point, t.last, shift);
    if (point == t.last)
        return;
    for (SKTGraphic* g : t.moving) {
        SKTGraphic* m = g->isASub() && g->parentGraphic() ? g->parentGraphic() : g;
        // Invalidated before and after the step, so that both the old place and the new one are
        // repainted.
        invalidate(m->drawingBounds());
        m->moveBy(point - t.last);
        invalidate(m->drawingBounds());
    }
    if (t.echo)
        continueEcho(QRectF(point - t.offset, t.size));
    t.moved = true;
    t.last = point;
}

// Returns true only if the graphics were really shifted. On false finishTracking treats the whole
// operation as a click.
bool SKTGraphicView::endMove() {
    Tracking& t = *m_tracking;
    setSmartPaths({});
    invalidate(drawingRectOfSelectedGraphics());
    if (t.echo)
        stopEcho();
    // A press below the threshold never began the bounds manipulation, so there is nothing to stop
    // or to record.
    if (!t.started)
        return false;
    m_document.resetInsertLocation();
    const QRectF view = canvasRect();
    {
        // Putting graphics back and stopping their manipulation share one group, so a move of
        // several graphics is a single undo step.
        UndoGroup step(m_document, QStringLiteral("Move"));
        for (SKTGraphic* g : t.moving) {
            SKTGraphic* m = g->isASub() && g->parentGraphic() ? g->parentGraphic() : g;
            QRectF b = m->bounds();
            // QRectF::intersects is false for a rectangle without width or height. A vertical line
            // of width 0 is tested as 1 wide, or it would be sent back after each drop.
            if (b.width() == 0)
                b.setWidth(1);
            else if (b.height() == 0)
                b.setHeight(1);
            // Touching the canvas anywhere is enough to stay. The test uses the canvas with its
            // margins, not just the page.
            if (!b.intersects(view)) {
                // Dropped wholly off the canvas: it goes back.
                invalidate(m->drawingBounds());
                // A table has its own way back to its original bounds. This must come before
                // stopBoundsManipulation ends the manipulation.
                if (m->className() == QLatin1String("Table"))
                    static_cast<Table*>(m)->setBoundsToOriginal();
                else
                    m->setBounds(m->originalBounds());
                invalidate(m->drawingBounds());
            }
        }
        for (SKTGraphic* g : t.moving)
            g->stopBoundsManipulation();
    }
    m_knobsHidden = false;
    invalidate(drawingRectOfSelectedGraphics());
    if (t.moved) {
        nameUndo(QStringLiteral("Move"));
        return true;
    }
    // Reached when the drag passed the threshold but snapping or the axis lock kept the point
    // where it was pressed.
    if (t.reference) {
        SKTGraphic* part = t.reference->getSubAtPoint(t.last);
        if (part && part != t.reference) {
            deselectGraphic(t.reference);
            selectGraphic(part);
        }
    }
    return false;
}

// ---- Resizing

void SKTGraphicView::beginKnob(int knob, SKTGraphic* graphic) {
    // Unlike a move, a resize has no threshold: the manipulation starts at the press and endKnob
    // always closes it.
    Tracking& t = *m_tracking;
    t = Tracking{};
    t.kind = Tracking::Kind::Knob;
    t.knob = knob;
    t.graphic = graphic;
    // Bounds at the press, the fixed reference for resizing both sides with Alt.
    t.before = graphic->bounds();
    graphic->startBoundsManipulation();
    t.echo = m_scrollView && m_scrollView->rulersVisible();
    if (t.echo)
        beginEcho(graphic->bounds());
}

// The knob is stored again after each resize, because the graphic answers with the knob to go on
// with, which need not be the one passed in.
void SKTGraphicView::continueKnob(QPointF point, bool shift, bool option) {
    Tracking& t = *m_tracking;
    SKTGraphic* g = t.graphic;
    m_knobsHidden = true;
    invalidate(g->drawingBounds());
    bool snapX = false, snapY = false;
    point = SnapResizePoint(point, m_document.guides(), snapsToGrid() ? gridSpacing() : 0, &snapX, &snapY);
    if (SmartGuidesOn() && t.knob != kInteriorDragKnob) {
        // A trial resize: alignment is looked up for the bounds this point would give. The point
        // is then adjusted and the real resize follows below. snapX and snapY tell the smart snap
        // what guides and grid have already done on each axis.
        t.knob = g->resizeByMovingKnob(t.knob, point);
        const QRectF b = g->bounds();
        SmartGuides guides =
            SmartGuidesFor(GraphicsAlignedWith(m_document.graphics(), g, b,
                                               [this](const SKTGraphic& o) { return graphicIsSelected(&o); }),
                           b);
        point = ApplySmartResizeSnap(point, t.knob, b, guides, snapX, snapY);
        setSmartPaths(std::move(guides));
    }
    t.knob = shift ? g->constrainResizeWithKnob(t.knob, point) : g->resizeByMovingKnob(t.knob, point);
    if (option)
        resizeGraphic(g, t.before, t.knob, point, shift);
    invalidate(g->drawingBounds());
    if (t.echo)
        continueEcho(g->bounds());
}

// Repeats a resize on the opposite side by moving the opposite knob to the mirrored point.
// Mirroring uses the bounds from the press, since g's own bounds have already changed.
void SKTGraphicView::resizeGraphic(SKTGraphic* g, const QRectF& before, int k, QPointF p, bool constrained) {
    // The constraint may have put the edge elsewhere than the pointer, so the point is taken from
    // the resulting bounds. Side knobs stand in for a corner: upper middle for upper left, middle
    // left for lower left, and the middle right and lower middle for lower right.
    if (constrained && k >= kUpperLeftKnob && k <= kLowerRightKnob) {
        int corner = kLowerRightKnob;
        if (k == kUpperLeftKnob || k == kUpperMiddleKnob)
            corner = kUpperLeftKnob;
        else if (k == kUpperRightKnob)
            corner = kUpperRightKnob;
        else if (k == kMiddleLeftKnob || k == kLowerLeftKnob)
            corner = kLowerLeftKnob;
        p = SKTGraphic::KnobPoint(g->bounds(), corner);
        k = corner;
    }
    // Table and interior knobs have no opposite. The check also keeps the index into
    // kOppositeKnobs within the eight handles' range.
    if (k < kUpperLeftKnob || k > kLowerRightKnob)
        return;
    g->resizeByMovingKnob(kOppositeKnobs[k], MirroredKnobPoint(before, k, p));
}

void SKTGraphicView::endKnob() {
    Tracking& t = *m_tracking;
    m_knobsHidden = false;
    if (t.echo)
        stopEcho();
    {
        UndoGroup step(m_document, QStringLiteral("Resize"));
        // The column drag is finished before the manipulation stops, and inside the same group, so
        // both are undone together.
        if (auto* table = dynamic_cast<Table*>(t.graphic); table && table->isDraggingColumn())
            table->finishColumnDrag();
        t.graphic->stopBoundsManipulation();
    }
    setSmartPaths({});
    invalidate(t.graphic->drawingBounds());
    nameUndo(QStringLiteral("Resize"));
}

// ---- Rubber band

void SKTGraphicView::beginRubberband(QPointF point, bool shift, bool option) {
    // Without Shift the band starts from an empty selection; with it, the band changes the
    // existing one.
    if (!shift)
        clearSelection();
    Tracking& t = *m_tracking;
    t = Tracking{};
    t.kind = Tracking::Kind::Rubberband;
    t.origin = point;
    // Decides whether endRubberband adds or removes the touched graphics, and how drawnSelected
    // previews them until then.
    m_rubberbandIsDeselecting = option;
    m_rubberbandRect = QRectF();
    m_rubberbandGraphics.clear();
}

void SKTGraphicView::continueRubberband(QPointF point) {
    const QPointF origin = m_tracking->origin;
    // Reads the members at the time of the call, so it is run once before they change, for the old
    // band, and once after, for the new one.
    const auto redrawBand = [this] {
        invalidate(m_rubberbandRect.adjusted(-1, -1, 1, 1));
        for (SKTGraphic* g : m_rubberbandGraphics)
            invalidate(g->drawingBounds());
    };
    // Back at the starting point there is no band, and nothing counts as touched.
    if (point == origin) {
        if (!m_rubberbandRect.isNull()) {
            redrawBand();
            m_rubberbandRect = QRectF();
            m_rubberbandGraphics.clear();
        }
    } else if (const QRectF r = SKTRectFromPoints(origin, point); r != m_rubberbandRect) {
        redrawBand();
        m_rubberbandRect = r;
        const std::vector<SKTGraphic*> touched = GraphicsIntersectingRect(m_document.graphics(), r);
        // Rebuilt from scratch for each new rectangle, so graphics the band has left drop out
        // again.
        m_rubberbandGraphics = std::set<SKTGraphic*>(touched.begin(), touched.end());
        redrawBand();
    }
    measureFrom(origin, point);
}

void SKTGraphicView::endRubberband() {
    // The loop runs over a copy of the list, so a reaction to selectionDidChange may alter the
    // document's graphics without upsetting it.
    measureDone();
    // In page order, so that the selection's order does not depend on addresses.
    for (const GraphicPtr& g : std::vector<GraphicPtr>(m_document.graphics()))
        if (m_rubberbandGraphics.contains(g.get()))
            m_rubberbandIsDeselecting ? deselectGraphic(g.get()) : selectGraphic(g.get());
    if (!m_rubberbandRect.isNull())
        invalidate(m_rubberbandRect.adjusted(-1, -1, 1, 1));
    // A band that touched nothing, including a mere click on empty canvas, clears the selection
    // even with Shift.
    if (m_rubberbandGraphics.empty())
        clearSelection();
    m_rubberbandRect = QRectF();
    m_rubberbandGraphics.clear();
    update();
}

// Shows the band's extent beside the pointer. Absolute differences make the direction irrelevant:
// from (100, 100) to (40, 130) it reports 60 and 30.
void SKTGraphicView::measureFrom(QPointF a, QPointF b) {
    const int units =
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("kGridUnitsPrefKey")).toInt();
    const QString text = MeasureText(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()), units);
    // Made at the first move and reused until measureDone.
    if (!m_valueView) {
        m_valueView =
            new FWValueView(QRectF(b.x() + 12, b.y() + 16, MeasureLabelWidth(units), 48), true, this);
        m_valueView->setTextAlignment(Qt::AlignLeft);
    }
    m_valueView->setString(text, m_zoom);
    m_valueView->setFrameOrigin(QPointF(b.x() + 12, b.y() + 12));
    m_valueView->place(m_zoom);
    m_valueView->raise();
}

// Hidden at once but deleted later from the event loop. The cleared pointer makes the next band
// build a new label.
void SKTGraphicView::measureDone() {
    if (m_valueView) {
        m_valueView->hide();
        m_valueView->deleteLater();
    }
    m_valueView = nullptr;
}

// ---- Creating with a tool

void SKTGraphicView::beginCreate(const QString& className, QPointF point) {
    // If no graphic can be made, the tracking state is left at None and the following moves only
    // set the cursor.
    GraphicPtr g = MakeGraphic(className);
    if (!g)
        return;
    if (m_controller && m_controller->currentTypeOfTool() == 1) {
        g->setLeftSide(false);
        g->setRightSide(false);
        g->setTopSide(false);
        g->setBottomSide(false);
    }
    // Until endCreate the graphic belongs to the view alone, and drawGraphics paints it apart from
    // the document's list.
    m_creating = g;
    Tracking& t = *m_tracking;
    t = Tracking{};
    t.kind = Tracking::Kind::Create;
    t.knob = kLowerRightKnob;
    g->beginCreation(point, snapsToGrid(), gridSpacing());
    t.echo = m_scrollView && m_scrollView->rulersVisible();
    if (t.echo)
        beginEcho(g->bounds());
    invalidate(g->drawingBounds());
}

void SKTGraphicView::continueCreate(QPointF point, bool shift) {
    Tracking& t = *m_tracking;
    invalidate(m_creating->drawingBounds());
    // The graphic does its own snapping and Shift handling, and returns the knob for the next
    // move.
    t.knob = m_creating->continueCreation(t.knob, point, snapsToGrid(), gridSpacing(), shift);
    invalidate(m_creating->drawingBounds());
    if (t.echo)
        continueEcho(m_creating->bounds());
}

void SKTGraphicView::endCreate() {
    // Taken out of m_creating before it enters the document, so it is never drawn both as a
    // preview and as a page graphic.
    GraphicPtr g = std::move(m_creating);
    m_creating.reset();
    if (m_tracking->echo)
        stopEcho();
    if (g && g->endCreation()) {
        // The class name goes in after UndoString has been given the pattern with its placeholder.
        const QString name =
            UndoString(QStringLiteral("Create %@")).replace(QStringLiteral("%@"), g->className());
        {
            UndoGroup step(m_document, name);
            // Index 0 is the front, since drawGraphics paints the list from its end. It is
            // inserted before it is selected, because invalidateGraphic deselects whatever the
            // document does not hold.
            m_document.insertGraphic(g, 0);
        }
        selectGraphic(g.get());
        nameUndo(name);
        if (g->isEditable())
            startEditingGraphic(g.get());
    }
    // A graphic refused by endCreation is dropped on return, but its preview must still be wiped
    // from the canvas.
    if (g)
        invalidate(g->drawingBounds());
    // The tool type returns to 0 whether or not something was created.
    if (m_controller)
        m_controller->setCurrentTypeOfTool(0);
}

// ---- Guides

void SKTGraphicView::beginGuide(size_t guide, QPointF point) {
    // The guide is kept by index, as a pointer would not survive the vector growing or shrinking.
    Tracking& t = *m_tracking;
    t = Tracking{};
    t.kind = Tracking::Kind::Guide;
    t.guide = guide;
    t.start = point;
    const FWGuide& g = m_document.guides()[guide];
    m_rulerGuideLocation = g.vertical ? point.x() : point.y();
    if (m_scrollView)
        (g.vertical ? m_scrollView->horizontalRuler() : m_scrollView->verticalRuler())
            ->setGuideLine(m_rulerGuideLocation);
}

void SKTGraphicView::continueGuide(QPointF point) {
    Tracking& t = *m_tracking;
    FWGuide& g = m_document.guides()[t.guide];
    const double along = g.vertical ? point.x() : point.y();
    if (!t.started) {
        // Only movement across the guide counts. A vertical guide pressed at x 200 ignores 201 and
        // jumps to 202 once the pointer is there.
        if (std::abs(along - (g.vertical ? t.start.x() : t.start.y())) < 2)
            return;
        t.started = true;
    }
    const double old = g.location;
    g.location = along;
    const QRectF page = pageRect();
    // Only the strip between the old and new places is repainted, with 1 added on each side: from
    // 200 to 230 it starts at 199 and is 32 wide.
    const double lo = std::min(old, along) - 1, span = std::abs(old - along) + 2;
    invalidate(g.vertical ? QRectF(lo, page.y(), span, page.height())
                          : QRectF(page.x(), lo, page.width(), span));
    m_rulerGuideLocation = along;
    if (m_scrollView)
        (g.vertical ? m_scrollView->horizontalRuler() : m_scrollView->verticalRuler())->setGuideLine(along);
}

void SKTGraphicView::endGuide() {
    std::vector<FWGuide>& guides = m_document.guides();
    const size_t i = m_tracking->guide;
    if (i < guides.size()) {
        const FWGuide g = guides[i];
        // Dragging a guide off the page is how it is deleted. One that stays marks the document as
        // edited only if it was moved.
        if (!GuideStaysOnPage(g, pageRect().size())) {
            guides.erase(guides.begin() + long(i));
            m_document.markEdited();
        } else if (m_tracking->started) {
            m_document.markEdited();
        }
    }
    if (m_scrollView) {
        m_scrollView->horizontalRuler()->setGuideLine(std::nullopt);
        m_scrollView->verticalRuler()->setGuideLine(std::nullopt);
    }
    m_rulerGuideLocation.reset();
    update();
}

void SKTGraphicView::rulerMousePress(FWRuler* ruler, QPointF) {
    // A ruler press must not overwrite an operation already running on the canvas.
    if (m_tracking->kind != Tracking::Kind::None)
        return;
    *m_tracking = Tracking{};
    m_tracking->kind = Tracking::Kind::PullGuide;
    m_tracking->fromHorizontalRuler = ruler->orientation() == Qt::Horizontal;
}

// The ruler holds the mouse during the pull, so positions arrive in global coordinates. The guide
// is created when the pointer first gets past the canvas's left and top edges, and further moves
// drag it like any other.
void SKTGraphicView::rulerMouseMove(QPointF global) {
    const QPointF p = canvasPoint(mapFromGlobal(global));
    if (m_tracking->kind == Tracking::Kind::Guide) {
        continueGuide(p);
        return;
    }
    if (m_tracking->kind != Tracking::Kind::PullGuide || !(p.x() > 0 && p.y() > 0))
        return;
    const bool horizontal = m_tracking->fromHorizontalRuler;
    // The horizontal ruler yields a horizontal guide at the pointer's y, the vertical ruler a
    // vertical one at its x.
    m_document.guides().push_back(FWGuide{!horizontal, horizontal ? p.y() : p.x()});
    m_document.markEdited();
    beginGuide(m_document.guides().size() - 1, p);
    update();
}

// Releasing before the guide exists just resets the state. Other kinds are left alone, so a ruler
// cannot end a canvas operation.
void SKTGraphicView::rulerMouseRelease(QPointF global) {
    if (m_tracking->kind == Tracking::Kind::Guide || m_tracking->kind == Tracking::Kind::PullGuide)
        finishTracking(canvasPoint(mapFromGlobal(global)));
}

// Repaints the areas of the old paths as well as the new ones; an empty argument thus erases what
// is shown.
void SKTGraphicView::setSmartPaths(SmartGuides guides) {
    for (const QRectF& r : m_smartPaths.areas())
        invalidate(r);
    m_smartPaths = std::move(guides);
    for (const QRectF& r : m_smartPaths.areas())
        invalidate(r);
}

// ---- Ruler echo

void SKTGraphicView::beginEcho(const QRectF& r) {
    m_horizontalRulerLineRect = m_verticalRulerLineRect = r;
    continueEcho(r);
}

void SKTGraphicView::continueEcho(const QRectF& r) {
    if (!m_scrollView)
        return;
    m_horizontalRulerLineRect = m_verticalRulerLineRect = r;
    // Marks both edges and the centre: a graphic from 100 to 200 gives lines at 100, 150 and 200.
    m_scrollView->horizontalRuler()->setEchoLines({r.left(), r.center().x(), r.right()});
    m_scrollView->verticalRuler()->setEchoLines({r.top(), r.center().y(), r.bottom()});
}

void SKTGraphicView::stopEcho() {
    // The rectangles are reset even when there is no scroll view to clear.
    m_horizontalRulerLineRect = m_verticalRulerLineRect = QRectF();
    if (!m_scrollView)
        return;
    m_scrollView->horizontalRuler()->setEchoLines({});
    m_scrollView->verticalRuler()->setEchoLines({});
}

} // namespace designer
