/*
 * Runs a scrolling list on a form and keeps its chosen row in step with a bound field. Form
 * messages enter through objProc, which turns them into operations on the ListObj; the ListObj
 * reports back through listProc. Both paths end in storeSelection, which writes the field and
 * tells the owner only when the value differs. A refresh runs the other way: it takes the row
 * count from the pick list or the owner, then selects the row that matches the field. During a
 * press an application event filter feeds the pointer to the list, and selection changes are held
 * back until the press ends.
 */
#include "controls/FOList.h"

#include "core/base/WindowGlue.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "forms/PickList.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The same style number goes to the inset calculation and to the border drawing, so the rows stay
// inside the line that is drawn.
constexpr int16_t kFramedBorder = 5;
constexpr double kCheckColumn = 10;
// The width of a regular scroller, for a list without a bar of its own.
constexpr double kRegularScrollerWidth = 15;

// A function-local static is built on first use, so registering a factory during static
// initialisation works whatever the order of the source files.
FOListScrollBarFactory& scrollBarFactory() {
    static FOListScrollBarFactory factory;
    return factory;
}

// A press tracked in any list object: whether one is under way and whether its selection changed meanwhile.
struct Tracking {
    // While this is set, listProc only marks a selection change instead of storing it.
    bool on = false;
    // Read once when the press ends, so dragging across five rows writes the field and notifies
    // the owner at most once.
    bool changed = false;
};
Tracking& tracking() {
    static Tracking t;
    return t;
}

// Carries a pointer through an integer message argument. The receiver must cast back to the same
// type, and since many callers pass locals, it must not keep the pointer after the call.
FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

QFont plainFormFont() {
    return CQ_fontWithPeloraID(CQ_GetPeloraFontPlain()).value_or(DrawingUserFont());
}

// Does nothing when no drawing context or painter is current.
void fill(const QRectF& rect, const QColor& color) {
    if (DrawContext* context = CurrentDrawContext(); context && context->painter)
        context->painter->fillRect(rect, color);
}

// Follows the pointer while a list tracks a press: the form view hands only the press to the form, so the
// moves and the release are taken from the application's events until the button goes up.
class TrackFilter : public QObject {
public:
    // Holds a plain reference, so the list has to remove the filter before it goes; close and the
    // destructor both do so.
    explicit TrackFilter(FOList& list) : list_(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        // The event's own position, in the form view's coordinates.
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // The origin is worked out anew for each event, so a window that moves during the press
        // does no harm. With the view's origin at global (200, 100), a pointer at (230, 150)
        // becomes (30, 50).
        const QPointF origin = TFFormWindowHost().formViewToGlobal(list_.window(), QPointF(0, 0));
        const QPointF point = mouse->globalPosition() - origin;
        if (type == QEvent::MouseMove)
            list_.trackMoved(point);
        else
            list_.trackReleased(point);
        // False lets the event travel on to its normal receiver; the filter only listens.
        return false;
    }

private:
    FOList& list_;
};

} // namespace

namespace {
std::function<bool()>& tableReader() {
    static std::function<bool()> reader;
    return reader;
}
} // namespace

bool FOListWantsTable() {
    // Without a reader the keyboard itself is queried, not the modifiers of the last event
    // handled.
    return tableReader() ? tableReader()()
                         : QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void SetFOListTableReader(std::function<bool()> reader) {
    tableReader() = std::move(reader);
}

FOListScrollBarFactory SetFOListScrollBarFactory(FOListScrollBarFactory factory) {
    // Hands back the previous factory so that a caller can put it back later.
    return std::exchange(scrollBarFactory(), std::move(factory));
}

const FOListScrollBarFactory& GetFOListScrollBarFactory() {
    return scrollBarFactory();
}

// ---- Creation

std::shared_ptr<FOList> FOList::make(const FormObjInit& init, std::shared_ptr<PickList> pick) {
    // The set-up runs after construction because shared_from_this and calls to overridden methods
    // work fully only once the object exists and is owned by a shared pointer.
    auto list = std::make_shared<FOList>(init);
    list->init(std::move(pick), init.rect);
    return list;
}

std::shared_ptr<FOList> FOList::make(const FormObjInit& init, const FOListParams& params) {
    std::shared_ptr<PickList> pick;
    // The pointer form of any_cast yields null for an empty or differently typed value instead of
    // throwing; the list then has no pick list and asks its owner for rows.
    if (const auto* p = std::any_cast<std::shared_ptr<PickList>>(&params.pick))
        pick = *p;
    return make(init, std::move(pick));
}

FOList::FOList(const FormObjInit& init) : FOControlCommon(init) {}

FOList::~FOList() {
    stopTrackingEvents();
}

// Builds the view first and the ListObj last, because the list's rectangle, style and callbacks
// depend on the frame and style set up before it.
void FOList::init(std::shared_ptr<PickList> pick, const QRectF& rect) {
    pick_ = std::move(pick);
    setIsAcceleratable(!isDisplayOnly());
    setSpecialCursor(true);
    createViewer(tableField(), kControlFormView, style(), QString(), rect, 0);
    frame_ = rect;
    // The object's rectangle is the whole area, so that the form's layouts and position sets move it as
    // one; the list lies inside it, below the title row and within the frame.
    FormObj::setRect(rect);

    const uint32_t s = style();
    // An object created hidden starts with an invisible list; a later show or reveal message makes
    // it visible through ListShow.
    uint32_t listStyle = FormObj::isHidden() ? 0 : kListVisible;
    if (!(s & ListStyle::kNoHilite))
        listStyle |= kListHiliteSelection | kListTrackMouse;
    if (s & ListStyle::kCheckMarks)
        listStyle |= kListOutlineSelection;
    if (s & ListStyle::kAlwaysHilite)
        listStyle |= kListAlwaysHilite;

    ListObjCreate c;
    c.window = window();
    c.listRect = listRectFor(rect);
    // The list starts empty. The real count and the selection arrive with the first refresh.
    c.totalItems = 0;
    c.formObj = this;
    c.style = listStyle;
    c.lineType = 0;
    // Capturing this is sound because the object owns the list and so outlives the callback.
    c.proc = [this](ListObj*, int16_t message, FormWord a, FormWord b, FormWord d) {
        return listProc(message, a, b, d);
    };
    c.font = plainFormFont();
    c.view = &view_;
    c.isCocoaList = FOListWantsTable();
    if (c.isCocoaList) {
        // Without a title row the table has no header; unframed, no border.
        if (s & ListStyle::kCheckMarks)
            c.table.columns << QStringLiteral("checkMark");
        c.table.columns << QStringLiteral("text");
        c.table.header = (s & ListStyle::kTitleRow) != 0;
        c.table.border = (s & ListStyle::kFramed) != 0;
    }
    // The factory is captured by copy, so replacing the registered one later does not affect this
    // list. The resolver reads list_ when called, since list_ is still null while the ListObj
    // constructor runs.
    if (const FOListScrollBarFactory& bars = scrollBarFactory())
        c.scrollBar = [this, bars](TFWindowRef, uint32_t flags) {
            return bars(
                *this, [this] { return list_.get(); }, flags);
        };
    list_ = std::make_unique<ListObj>(c);
    // With a pick list only the text is filled in and the check state stays as the caller set it;
    // otherwise the owner fills both through the pointers.
    list_->rowText = [this](int32_t row, QString* text, bool* checked) {
        if (pick_)
            *text = pick_->GetNthItemText(int16_t(row));
        else
            tellProc(ListNotify::kItemText, row, word(text), word(checked));
    };
}

// Space is reserved only when the title row and owner drawing are both requested; either bit alone
// gives 0.
int16_t FOList::titleRowHeight() const {
    if ((style() & (ListStyle::kTitleRow | ListStyle::kClientDraws)) !=
        (ListStyle::kTitleRow | ListStyle::kClientDraws))
        return 0;
    const FontMetricsRec& m = FontMetricsPlain();
    // With height 12, descent 3 and leading 1 the row is 12 + 6 + 1 = 19 high.
    return static_cast<int16_t>(m.height + 2 * m.descent + m.leading);
}

// The title height comes off the top before the border inset. drawList insets first and then sets
// the title's height, so both must use titleRowHeight for the title to meet the first row.
QRectF FOList::listRectFor(const QRectF& rect) const {
    QRectF r = rect;
    const int16_t title = titleRowHeight();
    r.setTop(r.top() + title);
    if (style() & ListStyle::kFramed)
        r = FOGetBorderlessRect(r, kFramedBorder);
    return r;
}

// Takes the whole area, title and frame included, and derives the list's part from it. Refreshing
// calls this with the current frame to recompute that part.
void FOList::position(const QRectF& rect) {
    frame_ = rect;
    if (FormViewer* v = formViewer(); v && v->hasFrame())
        v->setFrame(rect);
    FormObj::setRect(rect);
    if (list_)
        ListSize(*list_, listRectFor(rect));
}

QRectF FOList::bodyRect(bool withoutScrollBar) const {
    QRectF r = frame_;
    if (style() & ListStyle::kFramed)
        r = FOGetBorderlessRect(r, kFramedBorder);
    const QRectF inner = listRectFor(frame_);
    r.setTop(inner.top());
    r.setHeight(inner.height());
    if (!withoutScrollBar) {
        const double scroller =
            list_ && list_->hVScroll ? list_->hVScroll->scrollerWidth() : kRegularScrollerWidth;
        // The body shares one unit with the bar: a width of 200 and a bar of 15 leave 186.
        r.setWidth(r.width() - (scroller - 1));
    }
    return r;
}

// A purely horizontal movement is left unhandled. Only the sign of the vertical delta matters:
// positive scrolls with code 1, negative with code 2.
bool FOList::scrollWheelWithEvent(const FormEvent* event) {
    if (!event || !list_ || event->delta.y() == 0)
        return false;
    ListDoScroll(*list_, event->delta.y() > 0 ? 1 : 2, 0);
    return true;
}

void FOList::windowKeynessChanged() {
    if (list_)
        ListWindowKeynessChanged(*list_);
}

void FOList::minMaxInfo(QSizeF* minSize, QSizeF* maxSize) {
    const QSizeF size = ignoreInMinMaxCalculation() ? QSizeF(0, 0) : frame_.size();
    if (minSize)
        *minSize = size;
    if (maxSize)
        *maxSize = size;
    // The owner is asked after the defaults are filled in, so it can adjust them or leave them.
    // Either pointer may be null, and an object ignored in the calculation reports zero without
    // asking.
    if (!ignoreInMinMaxCalculation())
        tellProc(ListNotify::kMinMax, word(minSize), word(maxSize));
}

void FOList::close() {
    stopTrackingEvents();
    // The flag keeps ListDestroy from running twice. The ListObj itself stays allocated until this
    // object goes, so listObj() still answers it after closing.
    if (list_ && !closed_) {
        ListDestroy(*list_);
        // A table goes with its view.
        list_->tableView.reset();
    }
    closed_ = true;
    FOControlCommon::close();
}

// ---- The bound value

int32_t FOList::boundValue() const {
    const auto& binder = dataBinder();
    if (!binder)
        return -1;
    const std::optional<FormFieldValue> v = binder->value();
    if (!v)
        return -1;
    // A two-byte field is sign-extended: a stored 65535 reads as -1, no choice, and so compares
    // equal to the -1 that storeRow writes.
    if (const auto* i = std::get_if<int32_t>(&*v))
        return binder->dataSize() == 2 ? int32_t(int16_t(*i)) : *i;
    return -1;
}

// With a pick list whose row 2 has id 40, storing row 2 writes 40; a row outside the pick list
// writes -1.
void FOList::storeRow(int32_t row) {
    int32_t value = row;
    if (pick_ && row != -1)
        value = row >= 0 && row < pick_->GetItemCount() ? pick_->GetItemID(int16_t(row)) : -1;
    // Makes repeated stores harmless, which matters because a click, an exit and a validation may
    // each store the same selection.
    if (value == boundValue())
        return;
    // The field is written before the owner is told, so a handler that reads the field sees the
    // new value. Without a binder the owner still hears of any value other than -1.
    if (const auto& binder = dataBinder())
        binder->setValue(value);
    tellProc(ListNotify::kChanged, objID());
}

// The inverse of the conversion in storeRow.
int32_t FOList::rowOfValue(int32_t value) const {
    if (!pick_)
        return value;
    return pick_->IDToItem(value);
}

// ---- Focus

bool FOList::selectList(int16_t flag) {
    if (isDisplayOnly() || flag == 0)
        return false;
    // A nonzero answer from the owner refuses the focus, before any state has changed.
    if (tellProc(ListNotify::kFocusRequest, objID()) != 0)
        return false;
    tellProc(ListNotify::kGotFocus, objID());
    if (!active_) {
        active_ = true;
        if (list_)
            ListActivate(*list_, true);
    }
    return true;
}

void FOList::setListActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    if (list_)
        ListActivate(*list_, active);
}

// The owner is told first, while the list still counts as active, and gets the key that caused the
// leaving.
void FOList::leaveList(int16_t key) {
    tellProc(ListNotify::kLeaveWithKey, objID(), key);
    active_ = false;
    if (list_)
        ListActivate(*list_, false);
}

// ---- Messages

FormWord FOList::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    // Owner handlers called below may release the form's reference; this one keeps the object
    // alive until the message is done.
    const std::shared_ptr<FormObj> keep = shared_from_this();
    switch (message) {
    case kObjAttachCursor:
        // A drawn list has no cursor region of its own, so there is none to move.
        setSpecialCursor(true);
        return 1;
    case kObjClick: {
        if (!list_)
            return 0;
        const auto* event = reinterpret_cast<const FormEvent*>(d1);
        // A display-only list skips the focus step but still handles the click. For other lists a
        // refused focus drops the click.
        if (!isDisplayOnly() && !selectList(2))
            return 0;
        ListContentClick(*list_, event ? event->location : QPointF(), event ? event->clickCount : 1, false);
        // If listProc has already stored the selection during the click, the second store finds an
        // equal value and does nothing.
        if (list_->tracking.on)
            startTrackingEvents(); // the release stores the selection
        else
            storeSelection();
        return 0;
    }
    case kObjDrawItem:
        if (list_)
            ListDrawItem(*list_, int32_t(d1), true, updateBounds(), false);
        return 0;
    case kObjDraw:
    case kObjDrawFromControl:
        drawList();
        return 0;
    case kObjExit:
        // Stored before leaving, so the field is current when the owner hears of the departure.
        storeSelection();
        leaveList(int16_t(d2));
        return 0;
    case kObjHilight:
        return list_ ? list_->selection : -1;
    case kObjPreferredSize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1))
            *size = QSizeF(100, 40);
        return 1;
    case kObjHide:
    case kObjObscure:
        if (list_)
            ListHide(*list_);
        return 0;
    case kObjInval:
        inval();
        if (list_)
            ListInval(*list_);
        return 0;
    case kObjKey:
        return handleKey(uint16_t(d1), uint32_t(d2));
    case kObjSetPosition:
        if (const auto* r = reinterpret_cast<const QRectF*>(d1))
            position(*r);
        return 0;
    case kObjRefresh:
        // The form manager takes a zero answer as a failed refresh; the list refreshed (itself or by its
        // owner) either way.
        refreshList();
        return 1;
    case kObjReveal:
    case kObjShow:
        if (list_)
            ListShow(*list_);
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        // The answer is inverted: 0 means the focus was taken, 1 that it was refused.
        return selectList(int16_t(d1)) ? 0 : 1;
    case kObjIsSelectable:
        return isDisplayOnly() ? 0 : 1;
    case kObjSetCursor:
        if (list_)
            ListObjSetCursor(*list_);
        return 1;
    case kObjSetHilight:
        if (list_)
            ListSelectItem(*list_, int32_t(d1));
        return 0;
    case kObjUndo:
        // Goes back to the row of the value in the field, dropping a selection not yet stored.
        if (list_)
            ListSelectItem(*list_, rowOfValue(boundValue()));
        return 0;
    case kObjValidate:
        // The selection is stored only when d2 is nonzero; validation itself raises no objection
        // either way.
        if (d2 != 0)
            storeSelection();
        return 0;
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

FormWord FOList::refreshList() {
    // A nonzero answer means the owner did the refresh itself, so position, count and selection
    // are left alone.
    if (tellProc(ListNotify::kRefresh, objID()) != 0)
        return 1;
    position(frame_);
    if (!list_)
        return 0;
    const int32_t count = pick_ ? int32_t(pick_->GetItemCount()) : int32_t(tellProc(ListNotify::kItemCount));
    ListSetTotalItems(*list_, count);
    // Set after the count, so the row is selected against the new number of items.
    ListInitialSelection(*list_, count > 0 ? rowOfValue(boundValue()) : -1);
    // An empty list clears the field to -1, and the owner gets a change notice if it held
    // something else.
    if (count <= 0)
        storeRow(-1);
    return 0;
}

FormWord FOList::handleKey(uint16_t key, uint32_t modifiers) {
    FormKeyRecord record{key, modifiers};
    // The owner receives a pointer to this pointer and may replace the key in the record; the key
    // is read back afterwards, the modifiers are not.
    FormKeyRecord* handle = &record;
    if (tellProc(ListNotify::kKeyPreview, objID(), word(&handle)) != 0)
        return 1;
    key = record.key;
    const bool returnIsTab = (key == FormKey::kReturn || key == FormKey::kBackReturn) && crIsTab();
    if (key == FormKey::kTab || key == FormKey::kBackTab || returnIsTab) {
        FormMgr* fm = FormMgrObjToForm(this);
        // Noted before leaving, because the owner may move the focus while handling the notice.
        // The same number afterwards means no other object took it.
        const int16_t current = fm ? FormMgrGetCurObjID(fm) : kNoFormObj;
        leaveList(int16_t(key));
        // The only selectable object keeps the focus.
        if (fm && FormMgrGetCurObjID(fm) == current && current != kNoFormObj)
            FormMgrSelectObj(fm, current, kSelectForward, kFocusTypeMove);
        return 1;
    }
    if (!list_)
        return 0;
    // Visible ASCII characters search for a row and count as used even when nothing matches.
    // Space, 32, falls outside and goes to ListKey.
    if (key >= 33 && key <= 126) {
        if (list_->totalItems > 0) {
            int32_t row = -1;
            if (pick_) {
                // The search gets the current selection and answers an item id, not a row, so the
                // result has to be converted.
                const int32_t id = pick_->SearchKey(key, int16_t(list_->selection));
                row = id == -1 ? -1 : pick_->IDToItem(id);
            } else {
                row = int32_t(tellProc(ListNotify::kSearchKey, key, modifiers));
            }
            if (row != -1)
                ListSelectItem(*list_, row);
        }
        return 1;
    }
    // The list has first call on the remaining keys; the owner is offered only those it did not
    // use.
    bool used = ListKey(*list_, key);
    if (!used)
        used = tellProc(ListNotify::kOtherKey, key) != 0;
    return used ? 1 : 0;
}

// ---- The list's procedure

FormWord FOList::listProc(int16_t message, FormWord a, FormWord b, FormWord c) {
    switch (message) {
    case kListPressBegins:
        tracking().on = true;
        tracking().changed = false;
        return 0;
    case kListTrackItem:
        return tellProc(ListNotify::kTrackItem, a, b, c);
    case kListDoubleClick:
        return tellProc(ListNotify::kDoubleClick, a, b, c);
    case kListDrawItem:
        if (const auto* helper = reinterpret_cast<const ListObjDrawHelper*>(a))
            drawItem(*helper);
        return 0;
    case kListPressEnds:
        // A press that left the selection unchanged stores nothing.
        if (tracking().changed)
            storeSelection();
        tracking().on = false;
        tracking().changed = false;
        return 0;
    case kListEraseItem:
        if (const auto* r = reinterpret_cast<const QRectF*>(b)) {
            int16_t colour = 6;
            // A zero answer means no preference, so the default is restored even if the owner
            // wrote to the variable.
            if (tellProc(ListNotify::kEraseColour, 0, word(&colour)) == 0)
                colour = 6;
            fill(*r, CQ_colorWithPeloraColor(colour));
        }
        return 0;
    case kListSelectionChanged:
        if (tracking().on)
            tracking().changed = true;
        else
            storeSelection();
        return 0;
    default:
        return 0;
    }
}

void FOList::trackMoved(const QPointF& point) {
    if (list_)
        ListTrackMoved(*list_, point);
}

void FOList::trackReleased(const QPointF& point) {
    // Storing the selection can reach owner code that lets go of this object, which is still
    // needed for the lines below.
    const std::shared_ptr<FormObj> keep = shared_from_this();
    if (list_)
        ListTrackReleased(*list_, point);
    stopTrackingEvents();
}

void FOList::startTrackingEvents() {
    // One filter serves the whole press; a second start while it is installed is ignored.
    if (trackFilter_ || !QCoreApplication::instance())
        return;
    trackFilter_ = std::make_unique<TrackFilter>(*this);
    QCoreApplication::instance()->installEventFilter(trackFilter_.get());
}

void FOList::stopTrackingEvents() {
    if (!trackFilter_)
        return;
    // The application object may already be gone when a list is destroyed at shutdown.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(trackFilter_.get());
    // The filter may be the caller: it goes once its event is done.
    trackFilter_.release()->deleteLater();
}

// ---- Drawing

void FOList::drawList() {
    if (isUnstable() || FormObj::isHidden() || !list_)
        return;
    DrawContext* context = CurrentDrawContext();
    // The object's own view paints in its own coordinates; the list draws in the form view's.
    const bool ownView = context && context->painter && context->view && context->view == viewer();
    if (ownView) {
        context->painter->save();
        // A frame at (40, 60) shifts form point (40, 60) to (0, 0), the corner of the object's own
        // view. The save and restore keep the shift from leaking into later drawing.
        context->painter->translate(-frame_.topLeft());
    }
    if (style() & ListStyle::kTitleRow) {
        ListObjDrawHelper title;
        title.window = window();
        QRectF line = frame_;
        if (style() & ListStyle::kFramed)
            line = FOGetBorderlessRect(line, kFramedBorder);
        line.setHeight(titleRowHeight());
        title.lineRect = line;
        title.formObj = this;
        title.draw = true;
        // An element and line of -1 tell the owner's drawing code that this is the title, as rows
        // count from 0.
        title.element = -1;
        title.line = -1;
        title.needsErasing = true;
        title.section = 0;
        tellProc(ListNotify::kDrawItem, word(&title));
    }
    ListDraw(*list_, ownView ? QRectF() : updateBounds(), false);
    // Drawn after the rows so that their erasing cannot cover the border.
    if (style() & ListStyle::kFramed)
        FODrawObjBorderColor(kFramedBorder, frame_);
    if (ownView)
        context->painter->restore();
}

void FOList::drawItem(const ListObjDrawHelper& helper) {
    // An owner that draws gets the helper untouched, even with draw off, and must look at its
    // flags itself.
    if (style() & ListStyle::kClientDraws) {
        tellProc(ListNotify::kDrawItem, word(&helper));
        return;
    }
    if (!helper.draw)
        return;
    if (helper.needsErasing)
        fill(helper.lineRect, CQ_colorWithPeloraColor(6));
    QString text;
    bool checked = false;
    int32_t indent = 0;
    bool dimmed = false;
    // Rows from a pick list have no check, indent or dimming; those come only from an owner.
    if (pick_) {
        text = pick_->GetNthItemText(int16_t(helper.element));
    } else {
        tellProc(ListNotify::kItemText, helper.element, word(&text), word(&checked));
        indent = int32_t(tellProc(ListNotify::kIndentLevel, helper.element));
        dimmed = tellProc(ListNotify::kDimItem, helper.element) != 0;
    }
    QRectF box = helper.lineRect;
    if (style() & ListStyle::kCheckMarks) {
        if (checked)
            if (DrawContext* context = CurrentDrawContext(); context && context->painter)
                DrawCheckInRect(*context->painter, QRectF(box.left(), box.top(), kCheckColumn, box.height()),
                                CheckMarkForStyle(1));
        // The column is kept free on unchecked rows too, so texts line up: a box starting at 20
        // has its text at 31.
        box.setLeft(box.left() + kCheckColumn + 1);
    }
    // Comes after the check mark, so a checked row without text still shows its mark.
    if (text.isEmpty())
        return;
    // Each level indents by two average character widths: level 2 with a width of 6 moves the text
    // by 24.
    box.setLeft(box.left() + 2.0 * indent * FontMetricsPlain().avgWidth);
    CQ_TextInBox(box, 0, text, list_ ? list_->font : plainFormFont(), std::nullopt,
                 CQ_colorWithPeloraColor(dimmed ? 10 : 7));
}

void RegisterListFormObject() {
    SetFormObjCreator(kFOList,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          const auto* params = std::get_if<FOListParams>(&p);
                          // Parameters of another kind give a null object instead of a list with
                          // defaults.
                          return params ? FOList::make(init, *params) : nullptr;
                      });
}
