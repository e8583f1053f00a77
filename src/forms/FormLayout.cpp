// Sizing a form and its window, stretching its objects, painting, hit-testing, clicks, the wheel and
// gestures, and the region in which objects show a cursor of their own.

#include "core/base/Messages.h"
#include "core/base/WindowGlue.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "forms/GCursor.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/Invalidation.h"

#include <algorithm>

namespace {

// Messages carry addresses as plain words. The receiver has to cast back to the right type and use
// the pointer during the call, since several callers pass a local variable.
FormWord word(const void* pointer) {
    return reinterpret_cast<FormWord>(pointer);
}

// A snapshot in form order that holds a share of each object, so a procedure or handler that
// changes the form's list does not disturb a loop running over it.
std::vector<std::shared_ptr<FormObj>> objectsOf(const FormMgr* fm) {
    std::vector<std::shared_ptr<FormObj>> objects;
    for (const FormObjInfo& info : fm->state->formObjInfos)
        if (info.formObj())
            objects.push_back(info.formObj());
    return objects;
}

bool takesPartInLayout(const FormObj& object) {
    return !object.isHidden() && !object.ignoreLayout();
}

// Tests for the exact zero rectangle, which FormMgrPaint takes as "everything". An empty rectangle
// with an origin elsewhere does not count.
bool isZeroRect(const QRectF& rect) {
    return rect.x() == 0 && rect.y() == 0 && rect.width() == 0 && rect.height() == 0;
}

} // namespace

// A value of -1 keeps that dimension: (-1, 20) changes just the height of the border.
void FormMgrSetBorder(FormMgr* fm, QSizeF size) {
    QSizeF& border = fm->state->border;
    if (size.width() != -1)
        border.setWidth(size.width());
    if (size.height() != -1)
        border.setHeight(size.height());
}

void FormMgrGetMinMaxInfo(const FormMgr* fm, QSizeF* minSize, QSizeF* maxSize) {
    if (minSize)
        *minSize = fm->state->minSize;
    if (maxSize)
        *maxSize = fm->state->maxSize;
}

// Works out the smallest and largest size of the form, where a maximum of 0 means no limit. The
// limits are stored in the state, where FormMgrSetWindowSize reads them right after calling this.
void FormCalcMinMaxInfo(FormMgr* fm) {
    FORMsMgr& s = *fm->state;
    s.minSize = QSizeF(0, 0);
    s.maxSize = QSizeF(0, 0);
    QSizeF minimum(0, 0), maximum(0, 0);
    // The procedure may fill in both sizes through the pointers. With a nonzero answer they are
    // taken as they are, without the border being added.
    if (fm->send(kFMMinMax, nullptr, 0, word(&minimum), word(&maximum)) != 0) {
        s.minSize = minimum;
        s.maxSize = maximum;
        return;
    }
    double minW = 0, minH = 0, maxW = 0, maxH = 0;
    bool unlimitedW = false, unlimitedH = false;
    for (const auto& object : objectsOf(fm)) {
        if (!takesPartInLayout(*object) || object->ignoreInMinMaxCalculation())
            continue;
        QSizeF mn, mx;
        object->minMaxInfo(&mn, &mx);
        const QRectF& r = object->rect();
        // Limits are measured from the form's origin: an object at x 10 with a minimum width of 50
        // needs 60, and a border of 8 makes it 68.
        minW = std::max(minW, r.x() + mn.width());
        minH = std::max(minH, r.y() + mn.height());
        // One object without a maximum frees the whole axis, whatever limits the others have and
        // in whatever order they come.
        if (mx.width() == 0)
            unlimitedW = true;
        else if (!unlimitedW)
            maxW = std::max(maxW, r.x() + mx.width());
        if (mx.height() == 0)
            unlimitedH = true;
        else if (!unlimitedH)
            maxH = std::max(maxH, r.y() + mx.height());
    }
    s.minSize = QSizeF(minW + s.border.width(), minH + s.border.height());
    s.maxSize = QSizeF(unlimitedW ? 0 : maxW + s.border.width(), unlimitedH ? 0 : maxH + s.border.height());
}

// The size runs from the origin to the far edges of the visible objects, not across their bounding
// box. Objects spanning x 20 to 300 with a border of 10 give a width of 310. A form with nothing
// to measure is as large as its border.
QSizeF CalcCurFormSize(const FormMgr* fm) {
    QRectF united;
    for (const auto& object : objectsOf(fm))
        if (takesPartInLayout(*object))
            united = united.isNull() ? object->rect() : united.united(object->rect());
    const QSizeF& border = fm->state->border;
    if (united.isNull())
        return border;
    return QSizeF(united.right() + border.width(), united.bottom() + border.height());
}

void FormMgrSetSize(FormMgr* fm, QSizeF size) {
    fm->state->size = size;
}

// A zero in either dimension means the size is not known yet, and the window is then sized on
// demand. The sizingWindow test stops the recursion, because FormMgrSetWindowSize comes back here
// through FormMgrSize. The answer can still be zero, for instance for a form without objects.
QSizeF FormMgrGetSize(FormMgr* fm) {
    const QSizeF& size = fm->state->size;
    if (size.width() != 0 && size.height() != 0)
        return size;
    if (!fm->state->formObjInfos.empty() && !fm->state->sizingWindow)
        FormMgrSetWindowSize(fm);
    return fm->state->size;
}

void FormMgrSize(FormMgr* fm, QSizeF newSize) {
    // The procedure can refuse the resize with a nonzero answer, or alter the size through the
    // pointer, since the difference is computed afterwards.
    if (fm->send(kFMWillResize, nullptr, 0, word(&newSize)) != 0)
        return;
    const QSizeF current = FormMgrGetSize(fm);
    const double dw = newSize.width() - current.width();
    const double dh = newSize.height() - current.height();
    if (dw == 0 && dh == 0)
        return;
    // Objects are moved by the difference from the stored size, so that size must describe the
    // present layout. It is overwritten after this step, and kFMResized follows when both are up
    // to date.
    AdjustFormObjs(fm, dw, dh);
    fm->state->size = newSize;
    fm->send(kFMResized, nullptr, 0, word(&fm->state->size));
}

// Spreads a size change over the objects. The first visible sizeable object takes it all; the
// others are shifted or grown according to where they lie around its old rectangle. Without such
// an object nothing moves.
void AdjustFormObjs(FormMgr* fm, double dw, double dh) {
    const auto objects = objectsOf(fm);
    std::shared_ptr<FormObj> stretch;
    for (const auto& object : objects)
        if (takesPartInLayout(*object) && object->isSizeable()) {
            stretch = object;
            break;
        }
    if (!stretch)
        return;
    const QRectF s = stretch->rect();
    const double right = s.x() + s.width();
    const double bottom = s.y() + s.height();
    for (const auto& object : objects) {
        if (object == stretch || object->ignoreLayout())
            continue;
        const QRectF o = object->rect();
        // Objects that end above the stretching object or to its left keep their place.
        if (o.y() + o.height() < s.y() || o.x() + o.width() <= s.x())
            continue;
        // With the stretching object at (10, 40), 200 by 100, and a change of 30 by 20: a frame at
        // (0, 30), 220 by 120, encloses it and grows by both; a button at (220, 50) moves right by
        // 30; one at (10, 150) moves down by 20.
        const bool encloses =
            o.x() < s.x() && o.y() < s.y() && o.x() + o.width() >= right && o.y() + o.height() >= bottom;
        // A hidden sizeable object grows by the same amounts although it cannot be the one chosen
        // above.
        if (encloses || (object->isHidden() && object->isSizeable()))
            object->setPosition(o.adjusted(0, 0, dw, dh));
        else if (o.x() >= right && o.y() < bottom)
            object->setPosition(o.translated(dw, 0));
        else
            object->setPosition(o.translated(0, dh));
    }
    stretch->setPosition(s.adjusted(0, 0, dw, dh));
}

// Brings window and form to a common size: limits first, then the window frame, then the objects.
// Needs the window to exist in the state.
void FormMgrSetWindowSize(FormMgr* fm) {
    FORMsMgr& s = *fm->state;
    if (s.sizingWindow)
        return;
    // Clears the flag on leaving the function, so later calls are not locked out.
    struct Guard {
        explicit Guard(bool& b) : b_(b) { b_ = true; }
        ~Guard() { b_ = false; }
        bool& b_;
    } guard(s.sizingWindow);
    FormWindowHost& host = TFFormWindowHost();
    TFWindowRef window = s.window;
    FormCalcMinMaxInfo(fm);
    const QSizeF shown = host.baseViewSize(window);
    // A window made without a frame of its own (none saved, none restored) starts at the size its form
    // was laid out for, not at the platform's default; a frame it was given is kept.
    const QSizeF own = CalcCurFormSize(fm);
    const bool unsized = needsPositioning(window) && isWindowSizeUnspecified(window) &&
                         own.width() > s.border.width() && own.height() > s.border.height();
    const QSizeF base = unsized ? own : shown;
    // A limit of 0 is no limit: 250 with a minimum of 300 and a maximum of 0 becomes 300. The
    // minimum is tested first and wins if the two contradict each other.
    auto clamp = [](double value, double minimum, double maximum) {
        if (minimum > 0 && value < minimum)
            return minimum;
        if (maximum > 0 && value > maximum)
            return maximum;
        return value;
    };
    QSizeF size(clamp(base.width(), s.minSize.width(), s.maxSize.width()),
                clamp(base.height(), s.minSize.height(), s.maxSize.height()));
    s.size = size;
    if (size != shown || needsPositioning(window)) {
        // The frame grows by the difference from what is shown, not from the starting size chosen
        // above. The size is then read back, as the window may not end up exactly as asked.
        host.growFrame(window, size.width() - shown.width(), size.height() - shown.height());
        size = host.baseViewSize(window);
        s.size = size;
    }
    const QSizeF objects = CalcCurFormSize(fm);
    if (objects != size) {
        // The stored size is set to what the objects occupy now, because FormMgrSize derives its
        // shift from it. With the window's size left here, the difference would come out wrong.
        s.size = objects;
        QSizeF delta = size - objects;
        for (const auto& object : objectsOf(fm))
            if (takesPartInLayout(*object) && object->isSizeable()) {
                // The object that will stretch may adjust the change. Objects of 400 by 300 in a
                // window of 430 by 320 give 30 by 20; if gridSize answers 24 by 20, the form is
                // laid out at 424 by 320.
                delta = object->gridSize(delta);
                break;
            }
        FormMgrSize(fm, objects + delta);
    }
    // Cleared last, since the tests above depend on it.
    setNeedsPositioning(window, false);
}

// Moves hidden objects and those that ignore the layout as well.
void FMOffsetAllObjs(FormMgr* fm, double dx, double dy) {
    for (const auto& object : objectsOf(fm))
        object->setPosition(object->rect().translated(dx, dy));
}

void FMOffsetObjRect(FormMgr* fm, int16_t id, double dx, double dy) {
    if (FormObj* object = FormMgrGetObj(fm, id))
        object->setPosition(object->rect().translated(dx, dy));
}

void FMResizeObjRect(FormMgr* fm, int16_t id, double dw, double dh) {
    FormObj* object = FormMgrGetObj(fm, id);
    if (!object)
        return;
    // A container may be resized even when it is not sizeable, and its limits stay 0, meaning
    // none.
    const bool container = object->isContainer();
    if (!container && !object->isSizeable())
        return;
    QSizeF mn(0, 0), mx(0, 0);
    if (!container)
        object->minMaxInfo(&mn, &mx);
    QRectF r = object->rect();
    auto within = [](double value, double minimum, double maximum) {
        return (maximum == 0 || value <= maximum) && (minimum == 0 || value >= minimum);
    };
    // Width and height are decided separately, and a change beyond a limit is dropped, not cut
    // back: width 100 with a maximum of 120 stays 100 when 30 is added.
    if (within(r.width() + dw, mn.width(), mx.width()))
        r.setWidth(r.width() + dw);
    if (within(r.height() + dh, mn.height(), mx.height()))
        r.setHeight(r.height() + dh);
    object->setPosition(r);
}

void FormMgrPaint(FormMgr* fm, const QRectF& rect) {
    const auto objects = objectsOf(fm);
    const bool everything = isZeroRect(rect);
    // Containers are drawn in a first pass so that the objects inside them come out on top.
    // Objects for which isControlCommon() holds are not drawn here.
    for (const bool containers : {true, false})
        for (const auto& object : objects) {
            if (object->isContainer() != containers || object->isControlCommon() || object->isHidden())
                continue;
            // The zero rectangle needs its own test because it intersects nothing.
            if (everything || rect.intersects(object->rect()))
                object->draw(fm->state->window, rect);
        }
    fm->send(kFMPainted);
}

// Objects that overlap the invalidated one are invalidated too, but not those that overlap just
// them. If the object itself reports false, the others are left alone.
void FormMgrInvalObj(FormMgr* fm, int16_t id) {
    FormObj* object = FormMgrGetObj(fm, id);
    if (!object || !object->FormObjInval())
        return;
    const QRectF area = object->rect();
    for (const auto& other : objectsOf(fm))
        if (other.get() != object && other->rect().intersects(area))
            other->FormObjInval();
}

// A nonzero answer from the procedure replaces the invalidation of the whole window.
void FormMgrInval(FormMgr* fm) {
    if (fm->send(kFMInval, nullptr, kNoFormObj) == 0)
        CQ_Invalidate(fm->state->window);
}

// Other objects win over containers, so a click inside a group reaches the object and not the
// group. Containers are searched from the last to the first, which finds a later, inner one before
// the one around it. The result is a bare pointer: a caller that runs handlers has to hold the
// object itself.
FormObj* Point2FormObj(const FormMgr* fm, const QPointF& point, bool anyVisibleObject) {
    FormWindowHost& host = TFFormWindowHost();
    const auto objects = objectsOf(fm);
    auto candidate = [&](const std::shared_ptr<FormObj>& object) {
        QObject* view = object->viewer();
        return !(view && host.isViewHidden(view)) && object->formObjAtPoint(point, anyVisibleObject);
    };
    for (const auto& object : objects)
        if (!object->isContainer() && candidate(object))
            return object.get();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->isContainer() && candidate(*it))
            return it->get();
    return nullptr;
}

bool FormMgrClick(FormMgr* fm, const FormEvent* event) {
    if (!event)
        return false;
    FormWord answer = 0;
    do {
        FormObj* object = Point2FormObj(fm, event->location, true);
        if (!object)
            return false;
        // Keep the object while it handles the click, which may rebuild the form.
        const std::shared_ptr<FormObj> held = object->shared_from_this();
        // The event is published for the duration of the click, as HandleFormKey hands it to the
        // buttons it presses. Restoring the previous one allows nested clicks and leaves no
        // pointer to a finished event.
        const FormEvent* previous = fm->currentEvent;
        fm->currentEvent = event;
        answer = held->click(event);
        fm->currentEvent = previous;
    } while (answer == 2);
    return answer == 1;
}

bool FormMgrScrollWheel(FormMgr* fm, const FormEvent* event) {
    if (!event)
        return false;
    // The wheel goes by the position of the pointer, not by the focus. An object that declines
    // lets the next one under the pointer try.
    for (const auto& object : objectsOf(fm))
        if (object->isSelectable() && !object->isHidden() && object->isEnabled() &&
            object->rect().contains(event->location) && object->scrollWheelWithEvent(event))
            return true;
    return false;
}

namespace {

template <class Offer>
bool offerGesture(FormMgr* fm, Offer offer) {
    // The focused object is asked first, without the tests applied to the others. The position of
    // the gesture plays no part, and the first object that accepts ends the search.
    if (FormObj* current = FormMgrGetCurObj(fm); current && offer(*current))
        return true;
    for (const auto& object : objectsOf(fm))
        if (object->isSelectable() && !object->isHidden() && object->isEnabled() && offer(*object))
            return true;
    return false;
}

} // namespace

bool FormMgrRotate(FormMgr* fm, const FormEvent* event) {
    return offerGesture(fm, [event](FormObj& o) { return o.rotateWithEvent(event); });
}
bool FormMgrSwipe(FormMgr* fm, const FormEvent* event) {
    return offerGesture(fm, [event](FormObj& o) { return o.swipeWithEvent(event); });
}
bool FormMgrMagnify(FormMgr* fm, const FormEvent* event) {
    return offerGesture(fm, [event](FormObj& o) { return o.magnifyWithEvent(event); });
}

bool FormMgrSetCursor(FormMgr* fm, const QPointF& point) {
    FormObj* object = Point2FormObj(fm, point, true);
    // Inside the special region an object sets its own cursor if it is enabled and, when locked,
    // has a special cursor. Otherwise the arrow is set, so the answer is true either way.
    if (object && fm->state->specialCursorRgn.contains(point) && object->isEnabled() &&
        (!object->isLocked() || object->specialCursor()) && object->setCursor(point))
        return true;
    GCursor::sharedGCursor().setCursor(fm->state->window, kArrowCursor);
    return true;
}

// With a point, answers the region of the object under it; without one, the special region of the
// whole form, or none when that is empty.
std::optional<QRectF> FormMgrGetCursorRgn(FormMgr* fm, const QPointF* point) {
    if (point) {
        FormObj* object = Point2FormObj(fm, *point, true);
        return object ? object->cursorRgn(point) : std::nullopt;
    }
    const QRectF& region = fm->state->specialCursorRgn;
    if (region.isEmpty())
        return std::nullopt;
    const RectRgn copy =
        CQ_CreateRectRgn(float(region.x()), float(region.y()), float(region.width()), float(region.height()));
    return QRectF(copy.x, copy.y, copy.width, copy.height);
}

// The form keeps one bounding rectangle, not a list: adding (0, 0, 10, 10) and (90, 0, 10, 10)
// gives (0, 0, 100, 10), gap included. That is why FormMgrSetCursor looks up the object under the
// point as well.
void AddToSpecialCursorRgn(FormMgr* fm, FormObj* object, const QRectF* rect) {
    if (!rect || !object || !object->specialCursor())
        return;
    QRectF& region = fm->state->specialCursorRgn;
    region = region.isEmpty() ? *rect : region.united(*rect);
    // The added rectangle travels in the second word and a removed one in the first, which is how
    // the procedure tells them apart. The region is already updated when the message arrives.
    fm->send(kFMCursorRgnChanged, nullptr, kNoFormObj, 0, word(rect));
    GCursor::sharedGCursor().newRegion(fm->state->window);
}

void RemoveFromSpecialCursorRgn(FormMgr* fm, FormObj* object, const QRectF* rect) {
    // The object must still report a special cursor at this moment, so its rectangle has to be
    // removed before that changes; otherwise the region keeps it.
    if (!rect || !object || !object->specialCursor())
        return;
    QRectF& region = fm->state->specialCursorRgn;
    region = CQ_DiffRect(region, *rect);
    fm->send(kFMCursorRgnChanged, nullptr, kNoFormObj, word(rect), 0);
    GCursor::sharedGCursor().newRegion(fm->state->window);
}
