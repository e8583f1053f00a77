/*
 * Turns the operations on a form object into numbered messages to its objProc and keeps the
 * object's own state (hidden, enabled, rectangle, colours) in step with the answers. For a
 * request, an answer of 0 mostly means consent, and the state changes only after it; several
 * queries instead read nonzero as yes. In the other direction, tellProc carries notifications from
 * the object to the procedure it was created with. The last part is the factory: creators are
 * registered in a table by kind, and FormObjCreate decodes the untyped arguments, calls the
 * creator of that kind and then puts the new object into its first visible state.
 */
#include "forms/FormObj.h"

#include "core/base/CollectionExt.h"
#include "forms/FormWindowHost.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/Invalidation.h"

#include <array>

namespace {

// Sets a lockout for a scope; an exception from the procedure clears it on its way out.
class Lockout {
public:
    // The destructor clears the flag whatever it was before, so a scope must not be opened on a
    // flag that is already set. Both users test the flag and return first.
    explicit Lockout(bool& flag) : flag_(flag) { flag_ = true; }
    ~Lockout() { flag_ = false; }
    Lockout(const Lockout&) = delete;
    Lockout& operator=(const Lockout&) = delete;

private:
    bool& flag_;
};

// Many callers pass the address of a local through this, so the receiver may use the pointer only
// during the message and must not keep it.
FormWord word(const void* pointer) {
    return reinterpret_cast<FormWord>(pointer);
}

} // namespace

FormObj::FormObj(const FormObjInit& init)
    : proc_(init.proc), window_(init.window), style_(init.style), refCon_(init.refCon),
      color_(init.color.value_or(FOColor{})), objID_(init.id), enabled_(init.enabled), locked_(init.locked),
      rect_(init.rect), tableField_(init.tableField), dataBinder_(init.dataBinder) {}

// The default answer of 0 has a different effect for each message: hiding, enabling, exit and
// validation are allowed, and isEditable and wantsAccelFocus come out true, but isSelectable, key,
// refresh and preferredSize come out false. A kind that wants the opposite has to answer the
// message itself.
FormWord FormObj::objProc(int16_t, FormWord, FormWord, FormWord) {
    return 0;
}

FormWord FormObj::tellProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    return proc_ ? proc_(this, message, d1, d2, d3) : 0;
}

// Callers change the hidden or enabled flag before calling this, so cursorRgn already sees the new
// state. The region is a local, valid only while the procedure runs.
void FormObj::reportCursorRgn(int16_t notification) {
    if (!specialCursor_)
        return;
    const std::optional<QRectF> region = cursorRgn(nullptr);
    if (region)
        tellProc(notification, word(&*region));
}

// ---- Messages ----------------------------------------------------------------------------------------

void FormObj::attachCursor(uint16_t cursorID) {
    objProc(kObjAttachCursor, 0, cursorID, 0);
}

// Locked objects still get clicks, unlike in select and setFocus, which turn them away.
FormWord FormObj::click(const FormEvent* event) {
    if (hidden_ || !enabled_)
        return 0;
    return objProc(kObjClick, word(event), 0, 0);
}

void FormObj::objCopy() {
    objProc(kObjCopy, 0, 0, 0);
}

void FormObj::objCut() {
    objProc(kObjCut, 0, 0, 0);
}

// Answers the resulting state, not whether something changed: an object that is already disabled
// gives true without a message, and one that refuses with a nonzero answer stays enabled and gives
// false.
bool FormObj::disable() {
    if (enabled_ && objProc(kObjDisable, 0, 0, 0) == 0) {
        enabled_ = false;
        reportCursorRgn(kNotifyCursorRgnRemove);
    }
    return !enabled_;
}

bool FormObj::enable() {
    if (!enabled_ && objProc(kObjEnable, 0, 0, 0) == 0) {
        enabled_ = true;
        reportCursorRgn(kNotifyCursorRgnAdd);
    }
    return enabled_;
}

void FormObj::doAccelerator(uint16_t key) {
    objProc(kObjDoAccelerator, key, 0, 0);
}

// Only the low byte of the answer counts, so 0x102 comes back as 2.
uint8_t FormObj::doMenuCommand(int32_t command, bool fromUser) {
    return static_cast<uint8_t>(objProc(kObjMenuCommand, command, fromUser ? 1 : 0, 0) & 0xFF);
}

void FormObj::draw(TFWindowRef window, const QRectF& updateBounds) {
    if (hidden_)
        return;
    // The bounds are set only for the length of the message; a handler that needs the update area
    // must read it while drawing.
    updateBounds_ = updateBounds;
    objProc(kObjDraw, word(window), 0, 0);
    updateBounds_ = QRectF();
}

void FormObj::drawItem(FormWord item) {
    objProc(kObjDrawItem, item, 0, 0);
}

void FormObj::drawFromControl(TFWindowRef window, const QRectF& updateBounds) {
    if (hidden_)
        return;
    updateBounds_ = updateBounds;
    objProc(kObjDrawFromControl, word(window), 0, 0);
    updateBounds_ = QRectF();
}

// Here 0 means yes, so an object that does not handle the message counts as editable.
bool FormObj::isEditable() {
    return objProc(kObjIsEditable, 0, 0, 0) == 0;
}

// An exit that is requested again while the object is handling its own exit answers true at once,
// which stops the recursion. A table field that agrees to leave with exitFlag set also needs its
// owner's consent, and the owner is asked only after the field itself has accepted.
bool FormObj::exit(bool exitFlag, int16_t exitCode) {
    if (exitingLockout_)
        return true;
    Lockout lockout(exitingLockout_);
    bool ok = objProc(kObjExit, exitFlag ? 1 : 0, exitCode, 0) == 0;
    if (ok && exitFlag && isTableField())
        if (FormObj* owner = tableFieldOwner())
            ok = owner->validate(false, true);
    return ok;
}

int16_t FormObj::accelerator(uint16_t key) {
    return FormLo16(objProc(kObjAccelerator, key, 0, 0));
}

// The handler writes its result into the copy, so the size comes back unchanged when the message
// is not handled.
QSizeF FormObj::gridSize(const QSizeF& size) {
    QSizeF s = size;
    objProc(kObjGridSize, word(&s), 0, 0);
    return s;
}

int16_t FormObj::hilight() {
    return FormLo16(objProc(kObjHilight, 0, 0, 0));
}

bool FormObj::getMoreData(void* pointer) {
    return objProc(kObjGetMoreData, word(pointer), 0, 0) != 0;
}

// The pair carries the wanted width in and the result out: with forceWidth and a width of 120 the
// handler receives (120, 0), otherwise (0, 0). On a refusal the caller's variables are left
// untouched.
bool FormObj::preferredSize(double* width, double* height, bool forceWidth) {
    QSizeF pair(forceWidth && width ? *width : 0, 0);
    if (objProc(kObjPreferredSize, word(&pair), 0, 0) == 0)
        return false;
    if (width)
        *width = pair.width();
    if (height)
        *height = pair.height();
    return true;
}

QString FormObj::title() {
    QString text;
    objProc(kObjTitle, word(&text), 0, 0);
    return text;
}

// Hide and obscure differ only in the message sent and share the one flag, so an obscured object
// can come back through show as well as reveal. While the message runs the flag still has its old
// value.
bool FormObj::becomeHidden(int16_t message) {
    if (!hidden_ && objProc(message, 0, 0, 0) == 0) {
        hidden_ = true;
        reportCursorRgn(kNotifyCursorRgnRemoveHidden);
    }
    return hidden_;
}

bool FormObj::becomeVisible(int16_t message) {
    if (hidden_ && objProc(message, 0, 0, 0) == 0) {
        hidden_ = false;
        reportCursorRgn(kNotifyCursorRgnAddShown);
    }
    return !hidden_;
}

bool FormObj::hide() {
    return becomeHidden(kObjHide);
}

bool FormObj::obscure() {
    return becomeHidden(kObjObscure);
}

bool FormObj::show() {
    return becomeVisible(kObjShow);
}

bool FormObj::reveal() {
    return becomeVisible(kObjReveal);
}

// Only the low byte of the answer is tested, so an answer of 0x100 counts as false.
bool FormObj::FormObjInval() {
    return (objProc(kObjInval, 0, 0, 0) & 0xFF) != 0;
}

bool FormObj::key(uint16_t key, uint32_t when) {
    return objProc(kObjKey, key, when, 0) != 0;
}

void FormObj::menuDelete() {
    objProc(kObjMenuDelete, 0, 0, 0);
}

void FormObj::menuNew() {
    objProc(kObjMenuNew, 0, 0, 0);
}

void FormObj::notify(int16_t notice, const FormNotify* data) {
    objProc(kObjNotify, notice, word(data), 0);
}

void FormObj::objPaste() {
    objProc(kObjPaste, 0, 0, 0);
}

// A hidden object stores the rectangle first and gets the message even when nothing changed, with
// no cursor report, since hiding it already reported the region as removed. A visible object gets
// the message before rect_ changes, so its handler can still compare the old place with the new
// one.
void FormObj::setPosition(const QRectF& rect) {
    if (ignoreLayout_)
        return;
    QRectF newRect = rect;
    if (hidden_) {
        setRect(newRect);
        objProc(kObjSetPosition, word(&newRect), 0, 0);
        return;
    }
    if (rect_ == newRect)
        return;
    // The old region has to be read before the message and setRect, because after them the object
    // is already in its new place.
    const std::optional<QRectF> oldRgn = specialCursor_ ? cursorRgn(nullptr) : std::nullopt;
    objProc(kObjSetPosition, word(&newRect), 0, 0);
    setRect(newRect);
    if (!specialCursor_)
        return;
    const std::optional<QRectF> newRgn = cursorRgn(nullptr);
    // Either side may be missing, for example when the region is empty at the old place; a 0 then
    // stands for it, and the procedure must expect that.
    if (oldRgn || newRgn)
        tellProc(kNotifyCursorRgnMoved, oldRgn ? word(&*oldRgn) : 0, newRgn ? word(&*newRgn) : 0);
}

bool FormObj::refresh() {
    return objProc(kObjRefresh, 0, 0, 0) != 0;
}

// The message carries the focus type first and the select type second, the reverse of the
// parameters; setFocus swaps its two arguments in the same way.
bool FormObj::select(int16_t selectType, int16_t focusType) {
    if (!enabled_ || hidden_ || locked_)
        return false;
    return objProc(kObjSelect, focusType, selectType, 0) == 0;
}

bool FormObj::isSelectable() {
    if (hidden_ || !enabled_ || locked_)
        return false;
    return objProc(kObjIsSelectable, 0, 0, 0) != 0;
}

// The field is set before the message, so the handler can already read the new border from the
// object.
void FormObj::setBorder(int16_t border) {
    border_ = border;
    objProc(kObjSetBorder, border, 0, 0);
}

bool FormObj::setCursor(const QPointF& point) {
    QPointF p = point;
    return (objProc(kObjSetCursor, word(&p), 0, 0) & 0xFF) != 0;
}

bool FormObj::setFocus(int16_t focusArg, int16_t focusType) {
    if (!enabled_ || hidden_ || locked_)
        return false;
    return objProc(kObjSetFocus, focusType, focusArg, 0) == 0;
}

void FormObj::setObjFont(int16_t fontID) {
    objProc(kObjSetFont, fontID, 0, 0);
}

void FormObj::setHilight(int16_t hilight) {
    objProc(kObjSetHilight, hilight, 0, 0);
}

void FormObj::setTitle(const QString& title) {
    objProc(kObjSetTitle, word(&title), 0, 0);
}

void FormObj::objUndo() {
    objProc(kObjUndo, 0, 0, 0);
}

// An unstable object passes without being asked, and so does a nested call made during its own
// validation. The lockout also covers the owner's check, so an owner that validates this field in
// turn gets true instead of recursing without end.
bool FormObj::validate(bool validateFlag, bool copyData) {
    if (unstable_ || validatingLockout_)
        return true;
    Lockout lockout(validatingLockout_);
    bool ok = objProc(kObjValidate, validateFlag ? 1 : 0, copyData ? 1 : 0, 0) == 0;
    if (ok && isTableField())
        if (FormObj* owner = tableFieldOwner())
            ok = owner->validate(validateFlag, copyData);
    return ok;
}

bool FormObj::wantsAccelFocus() {
    return objProc(kObjWantsAccel, 0, 0, 0) == 0;
}

// ---- Further operations ------------------------------------------------------------------------------

void FormObj::inval() {
    if (!hidden_)
        CQ_InvalidateRect(window_, rect_);
}

bool FormObj::isActive() const {
    return window_ && TFFormWindowHost().isKeyWindow(window_);
}

// A maximum width of 0 counts as having no fixed size. With the limits from minMaxInfo below, an
// object of 80 by 20 has equal limits and is not sizeable, while one with ignoreInMinMax_ reports
// 0 by 0 and is.
bool FormObj::isSizeable() {
    QSizeF minSize, maxSize;
    minMaxInfo(&minSize, &maxSize);
    return maxSize.width() == 0 || minSize != maxSize;
}

void FormObj::minMaxInfo(QSizeF* minSize, QSizeF* maxSize) {
    const QSizeF size = ignoreInMinMax_ ? QSizeF(0, 0) : rect_.size();
    if (minSize)
        *minSize = size;
    if (maxSize)
        *maxSize = size;
}

// Points on the edge count as inside. With anyVisibleObject, disabled and locked objects are found
// too; a hidden object is never found.
bool FormObj::formObjAtPoint(const QPointF& point, bool anyVisibleObject) {
    if (!rect_.contains(point))
        return false;
    if (anyVisibleObject && !hidden_)
        return true;
    return enabled_ && !hidden_ && !locked_;
}

// Whatever the colour use was before, the object ends with use 3, holding its own pair of ids.
// Later calls then change those ids in place, and close releases them.
void FormObj::setColor(const std::optional<QColor>& fg, int32_t fgMono, const std::optional<QColor>& bk,
                       int32_t bkMono) {
    auto made = [](const std::optional<QColor>& c, int32_t mono, int16_t fallback) {
        return c ? CQ_CreatePeloraColor(*c, mono) : fallback;
    };
    int16_t fgID = 0;
    int16_t bkID = 0;
    switch (color_.use) {
    case 0:
        fgID = made(fg, fgMono, 7);
        bkID = made(bk, bkMono, 6);
        break;
    case 1:
        fgID = made(fg, fgMono, 7);
        bkID = made(bk, bkMono, 3);
        break;
    case 2: {
        // Missing colours come from the background object; a program colour is copied, not shared.
        const std::shared_ptr<FormObj> background = color_.hBkgndObj.lock();
        // The copy matters because close destroys the ids of this object, which would otherwise
        // take the colour away from the background object as well.
        auto inherited = [](int16_t id) { return id > kLastFixedColor ? CQ_DuplicatePeloraColor(id) : id; };
        fgID =
            fg ? CQ_CreatePeloraColor(*fg, fgMono) : (background ? inherited(background->color().fgID) : 0);
        bkID =
            bk ? CQ_CreatePeloraColor(*bk, bkMono) : (background ? inherited(background->color().bkID) : 0);
        break;
    }
    case 3: {
        // A colour that is not given keeps its id. A negative answer means the id could not be
        // changed in place, so a new colour is made and its id takes over.
        auto inPlace = [](int16_t id, const std::optional<QColor>& c, int32_t mono) -> int16_t {
            if (!c)
                return id;
            const int16_t changed = CQ_SetPeloraColor(id, *c, mono);
            return changed >= 0 ? changed : CQ_CreatePeloraColor(*c, mono);
        };
        fgID = inPlace(color_.fgID, fg, fgMono);
        bkID = inPlace(color_.bkID, bk, bkMono);
        break;
    }
    default:
        break;
    }
    color_.use = 3;
    color_.fgID = fgID;
    color_.bkID = bkID;
}

// Only use 3 means that the ids belong to this object. When both ids are the same the colour is
// destroyed once.
void FormObj::close() {
    if (color_.use != 3)
        return;
    // The shared colours (up to 11) are left alone by the drawing layer.
    if (color_.fgID >= 0)
        CQ_DestroyPeloraColor(color_.fgID);
    if (color_.bkID >= 0 && color_.bkID != color_.fgID)
        CQ_DestroyPeloraColor(color_.bkID);
}

void FormObj::setData(const FormDataRef& newData, const FormDataRef&) {
    if (dataBinder_)
        dataBinder_->setData(newData);
}

std::optional<QRectF> FormObj::cursorRgn(const QPointF*) {
    return std::nullopt;
}

// Invalidating on both sides of the change repaints the area left behind as well as the new one;
// for a hidden object both calls do nothing.
void FormObj::setRect(const QRectF& rect) {
    inval();
    rect_ = rect;
    inval();
}

// The object must already be held by a shared pointer: during its constructor the weak reference
// is still empty, and the view would not be linked back to it. Passing nullptr does not remove the
// link from the earlier view.
void FormObj::setViewer(QObject* viewer) {
    viewer_ = viewer;
    if (viewer)
        if (std::shared_ptr<FormObj> self = weak_from_this().lock())
            setFormObjOf(viewer, self);
}

// The plain pointer does not keep the object alive, so it must not be held beyond the life of the
// view's reference.
FormObj* FormObjOf(const QObject* view) {
    // Only the form engine attaches form objects, always through setFormObjOf.
    return static_cast<FormObj*>(formObj(view).get());
}

// The pointer is erased from exactly FormObj, the type FormObjOf casts back to. Storing a pointer
// to a derived class directly could give a wrong address where that class has several bases.
void setFormObjOf(QObject* view, const std::shared_ptr<FormObj>& object) {
    if (view)
        setFormObj(view, std::static_pointer_cast<void>(object));
}

// ---- The factory -------------------------------------------------------------------------------------

namespace {

// The table is built at its first use, so creators can be registered from static initialisers in
// any order.
std::array<FormObjCreator, kFormObjKindCount>& creators() {
    static std::array<FormObjCreator, kFormObjKindCount> table;
    return table;
}

// Reads arguments by position and never fails: a missing argument or one of another type gives 0
// or an empty value, so callers may leave out trailing arguments. It only refers to the vector,
// which must outlive it.
class Args {
public:
    explicit Args(const std::vector<FormArg>& args) : args_(args) {}
    int32_t num(size_t i) const {
        if (i < args_.size())
            if (const auto* n = std::get_if<int32_t>(&args_[i]))
                return *n;
        return 0;
    }
    // Larger numbers are cut to their low 16 bits: 70000 becomes 4464.
    int16_t i16(size_t i) const { return static_cast<int16_t>(num(i)); }
    bool flag(size_t i) const { return num(i) != 0; }
    QString text(size_t i) const {
        if (i < args_.size())
            if (const auto* s = std::get_if<QString>(&args_[i]))
                return *s;
        return QString();
    }
    // Numbers and strings are wrapped as int32_t and QString, and the receiver has to cast to
    // exactly those types.
    std::any any(size_t i) const {
        if (i >= args_.size())
            return {};
        const FormArg& a = args_[i];
        if (const auto* x = std::get_if<std::any>(&a))
            return *x;
        if (const auto* n = std::get_if<int32_t>(&a))
            return std::any(*n);
        if (const auto* s = std::get_if<QString>(&a))
            return std::any(*s);
        return {};
    }

private:
    const std::vector<FormArg>& args_;
};

bool isDateFieldType(int16_t type) {
    return type == 7 || type == 21 || type == 86 || type == 87 || type == 91 || type == 92;
}

// For example, a style of 0x10025 gives field type 0x25, that is 37, and so a typefill field.
// Argument 5 is read only for typefill fields; the control type and vertical expansion are set
// only for the others.
FOEditParams decodeEdit(const FormObjCreateArgs& c, const Args& a) {
    FOEditParams p;
    // The style of an edit field carries its field type in its low byte.
    p.fieldType = static_cast<int16_t>(c.style & 0xFF);
    // The low byte can go up to 255, so the bound keeps the lookup inside the known types; a type
    // beyond it has no info.
    const FieldInfo* info = p.fieldType < kFieldTypeCount ? GetFieldInfo(p.fieldType) : nullptr;
    p.typefill = p.fieldType == 37 || p.fieldType == 73 || (info && info->edListID != 0);
    p.maxChars = a.num(0);
    p.maxLines = a.num(1);
    p.just = a.i16(2);
    p.formatInfo = a.any(3);
    p.borderStyle = a.i16(4);
    p.editListType = a.i16(6);
    p.listView = a.i16(7);
    if (p.typefill) {
        p.dropButtonInBorder = a.flag(5);
    } else {
        p.controlType = isDateFieldType(p.fieldType) ? 3 : 4;
        p.verticallyExpanding = (c.statusFlags & kFormStatusExpands) != 0;
    }
    return p;
}

} // namespace

// Hands back the creator it replaces so that the caller can restore it or call on to it. An empty
// result can mean either that there was none or that the kind is out of range. Registering an
// empty creator makes FormObjCreate answer nullptr for that kind.
FormObjCreator SetFormObjCreator(int16_t kind, FormObjCreator creator) {
    if (kind < 0 || kind >= kFormObjKindCount)
        return {};
    FormObjCreator previous = std::move(creators()[kind]);
    creators()[kind] = std::move(creator);
    return previous;
}

// The argument order differs from the order of the parameter fields. For a border, the arguments
// 2, "Name", 1 give the text "Name", the number 2 and a true flag.
std::optional<FormObjParams> FormObjDecodeParams(const FormObjCreateArgs& c) {
    const Args a(c.args);
    switch (c.kind) {
    case kFOLabel:
        return FOLabelParams{a.text(0), a.i16(1)};
    case kFOTable:
        return FOTableParams{a.i16(0), a.i16(1), a.any(2), a.any(3), a.num(4), a.i16(5)};
    case kFOButton:
        return FOButtonParams{a.text(0), a.i16(1), a.i16(2)};
    case kFOList:
        return FOListParams{a.any(0)};
    case kFOCheckBox:
        return FOCheckBoxParams{a.text(0)};
    case kFOEdit:
        return decodeEdit(c, a);
    case kFOBorder:
        return FOBorderParams{a.text(1), a.i16(0), a.flag(2)};
    case kFOBitmap:
        return FOBitmapParams{a.i16(3), a.i16(0), a.i16(2), a.i16(4) != 0};
    case kFORadioBtn:
        return FORadioBtnParams{a.text(1), a.i16(0)};
    case kFOPick:
        return FOPickParams{a.any(1), a.i16(2)};
    case kFOTabSet:
        // An odd first number refuses the tab set, so no object is made; a missing one reads as 0
        // and passes.
        if (a.num(0) & 1)
            return std::nullopt;
        return FOTabSetParams{a.i16(1)};
    case kFOReg:
        return FORegParams{a.any(0), a.i16(1), a.any(2), a.num(3), a.flag(4), a.flag(5)};
    case kFOClr:
        return FOClrParams{};
    case kFOSubForm:
        return FOSubFormParams{a.any(0), a.any(1)};
    case kFOIcon:
        return FOIconParams{a.i16(0)};
    default:
        return std::nullopt;
    }
}

std::shared_ptr<FormObj> FormObjCreate(const FormObjCreateArgs& c) {
    const std::optional<FormObjParams> params = FormObjDecodeParams(c);
    if (!params)
        return nullptr;
    // The kind needs no range check here, since decoding has already turned away kinds it does not
    // know. This is a reference into the table, so the creator of this kind must not be replaced
    // while it runs.
    const FormObjCreator& creator = creators()[c.kind];
    if (!creator)
        return nullptr;
    FormObjInit init;
    init.style = c.style;
    init.id = c.id;
    init.window = c.parent;
    init.color = c.color;
    init.proc = c.proc;
    init.refCon = c.refCon;
    init.enabled = (c.statusFlags & kFormStatusDisabled) == 0;
    init.locked = (c.statusFlags & kFormStatusLocked) != 0;
    init.rect = c.rect;
    init.tableField = c.tableField;
    init.dataBinder = c.dataBinder;
    std::shared_ptr<FormObj> object = creator(init, *params);
    if (!object)
        return nullptr;
    // This runs once the creator has returned, when the object is held by a shared pointer and
    // weak_from_this works, which setViewer depends on.
    if (c.kind == kFOEdit)
        object->postCreation();
    // Going through hide and show lets the object act on the message or refuse it. Neither sends
    // anything when the object is already in the wanted state.
    if (c.statusFlags & kFormStatusHidden)
        object->hide();
    else
        object->show();
    return object;
}
