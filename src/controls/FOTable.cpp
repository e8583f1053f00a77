/*
 * Hosts a line-item grid on a form and carries messages both ways. Calls from the form enter at
 * objProc, which casts the message words to the types a message needs and calls a grid function.
 * The grid's own calls return through the lambda set in init to tableProc, which answers them,
 * asks the form through tellProc, or hands them to the body or footer procedure in
 * defaultHandling. The grid pointer is null until init has built the grid and stays allocated
 * after close(). RegisterTableFormObject has to run before a form with a table is built.
 */
#include "controls/FOTable.h"

#include "app/document/WinGlue.h"
#include "controls/FOList.h"
#include "controls/FOSimple.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int16_t kLightGrey = 2;
constexpr int16_t kWhite = 6;
constexpr int16_t kTextColour = 7;
constexpr int kWheelNotch = 120;
// How many rows the line at a row spans (asked of the body procedure before a delete).
constexpr int16_t kRowSpanMessage = 35;

// Packs a pointer into a message word; the word carries no type, so the receiver has to cast it
// back to the same one.
FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

// Falls back to the drawing user font when the plain font ID yields none, so the grid gets a font
// either way.
QFont plainFormFont() {
    return CQ_fontWithPeloraID(CQ_GetPeloraFontPlain()).value_or(DrawingUserFont());
}

// Sets a flag for the length of a block, then puts back the value it found rather than plain
// false, so nested scopes on one flag unwind in order and an early return cannot leave it set. It
// holds a reference, so the flag has to outlive the scope.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

} // namespace

// ---- Creation

std::shared_ptr<FOTable> FOTable::make(const FormObjInit& init, FOTableArgs args) {
    // Building takes two steps because objProc calls shared_from_this, which throws until a
    // shared_ptr owns the object. Calling init from the constructor would expose the object to
    // messages too early.
    auto table = std::make_shared<FOTable>(init);
    table->init(std::move(args), init.rect);
    return table;
}

std::shared_ptr<FOTable> FOTable::make(const FormObjInit& init, const FOTableParams& params) {
    FOTableArgs args;
    args.columnResID = params.columnResID;
    args.helpOffset = params.helpOffset;
    // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches
    // the exact stored type. A lambda put straight into the std::any matches neither branch and
    // leaves bodyProc empty; it has to be wrapped in an FOTableClientProc first.
    if (const auto* body = std::any_cast<FOTableBody>(&params.bodyProc)) {
        args.bodyProc = body->proc;
        // The parameters share their prototype and are const, while the grid takes sole ownership
        // of its own, hence the clone.
        if (body->rowPrototype)
            args.rowPrototype = body->rowPrototype->clone();
    } else if (const auto* proc = std::any_cast<FOTableClientProc>(&params.bodyProc)) {
        args.bodyProc = *proc;
    }
    // An FOTableBody does not match here: the footer takes a bare procedure, and with none
    // defaultHandling answers 0 for the footer part.
    if (const auto* proc = std::any_cast<FOTableClientProc>(&params.footerProc))
        args.footerProc = *proc;
    return make(init, std::move(args));
}

FOTable::FOTable(const FormObjInit& init) : FOControlCommon(init) {}

// Closes the grid of an object that is dropped without close(); the flag keeps the grid from being
// closed a second time.
FOTable::~FOTable() {
    if (table_ && !closed_)
        table_->close();
}

void FOTable::init(FOTableArgs args, const QRectF& rect) {
    // The procedures are stored before the grid is built, so a message sent during its
    // construction already finds them.
    bodyProc_ = std::move(args.bodyProc);
    footerProc_ = std::move(args.footerProc);
    hdrColor_ = args.hdrColor.value_or(FOColor{});
    setSpecialCursor(true);
    setIsAcceleratable(true);
    createViewer(nullptr, kControlFormView, 0, QString(), rect, 0);

    PeloraTableCreate c;
    c.resID = args.columnResID;
    c.window = window();
    c.tableRect = rect;
    // Capturing the bare pointer holds because this object owns the grid and therefore outlives
    // the closure stored in it.
    c.proc = [this](PeloraTable* t, int16_t message, int16_t part, FormWord p, FormWord q) {
        return tableProc(t, message, part, p, q);
    };
    c.rowPrototype = std::move(args.rowPrototype);
    c.formObj = this;
    c.helpOffset = args.helpOffset;
    c.identifier = uint16_t(objID());
    c.font = plainFormFont();
    // The view is declared before table_ in the class, so it is destroyed after the grid that
    // keeps this pointer. Swapping the two members would break that.
    c.view = &view_;
    // The closure copies the factory, so it does not depend on the registered one staying put. The
    // grid is handed over as a function because table_ is still null here and is filled only once
    // the constructor has returned.
    if (const FOListScrollBarFactory& bars = GetFOListScrollBarFactory())
        c.scrollBar = [this, bars](TFWindowRef, uint32_t flags) {
            return bars(
                *this, [this]() -> ListObj* { return table_.get(); }, flags);
        };
    c.form = FormMgrObjToForm(this);
    table_ = std::make_unique<PeloraTable>(std::move(c));
    // A zero width asked for the columns' width: the view takes the grid's own rectangle.
    if (table_->tableRect != rect)
        FOControlCommon::setRect(table_->tableRect);
    // The base setRect above moves the object alone; the override would size the grid as well.
    // Sizing here covers both cases, adjusted or not, with one call.
    TableSize(table_.get(), table_->tableRect);
    // A grid made hidden stays off the screen until it is shown.
    if (isHidden()) {
        TableHide(table_.get());
        if (FormViewer* v = formViewer())
            v->setHidden(true);
        if (table_->hVScroll)
            table_->hVScroll->setVisible(false);
    }
}

// ---- Accessors

int32_t FOTable::numberOfRows() const {
    return table_ ? table_->totalItems : 0;
}

// The value -1 means that no row is open, the same value the delete and insert commands in objProc
// test for; an object without a grid answers it too.
int16_t FOTable::currentRow() const {
    return table_ ? int16_t(table_->textRow) : int16_t(-1);
}

void FOTable::setColumnHidden(int16_t column, bool hidden) {
    if (!table_)
        return;
    if (hidden)
        TableHideColumn(table_.get(), column);
    else
        TableShowColumn(table_.get(), column);
}

uint32_t FOTable::tableStyle() const {
    return table_ ? table_->style : 0;
}

// Stores the bits and nothing more: a change that should show at once needs an invalidation by the
// caller.
void FOTable::setTableStyle(uint32_t style) {
    if (table_)
        table_->style = style;
}

void FOTable::setRect(const QRectF& rect) {
    FOControlCommon::setRect(rect);
    if (!table_)
        return;
    // Invalidated on both sides of the resize: the first call marks the area the grid is leaving,
    // the second the area it now covers. With just one of them, a shrinking or a growing grid
    // would leave part of the form undrawn.
    TableInval(table_.get());
    TableSize(table_.get(), rect);
    TableInval(table_.get());
}

// Collects movement until it reaches one notch of 120 units, which is 15 degrees. Three steps of 5
// degrees add 40 units each: the first two return true without scrolling, the third reaches 120
// and scrolls one row.
bool FOTable::scrollWheelWithEvent(const FormEvent* event) {
    if (!event || event->delta.y() == 0)
        return false;
    // The form view's delta is in degrees, eight units to one.
    const int units = int(event->delta.y() * 8);
    // A change of direction drops what was collected, so 80 units upward do not have to be worked
    // off before a downward move counts.
    if ((units > 0) != (wheelUnits_ > 0))
        wheelUnits_ = 0;
    wheelUnits_ += units;
    if (std::abs(wheelUnits_) < kWheelNotch)
        return true;
    const bool up = wheelUnits_ > 0;
    // The excess is dropped with the rest: a single event of 45 degrees makes 360 units and still
    // scrolls one row, not three.
    wheelUnits_ = 0;
    if (table_)
        ListDoScroll(*table_, up ? 1 : 2, 0);
    return true;
}

void FOTable::windowKeynessChanged() {
    TableWindowKeynessChanged(table_.get());
}

// Either pointer may be null. A grid that is left out of the calculation, or not built, reports a
// minimum of 0 by 0; the maximum is 0 by 0 in both cases.
void FOTable::minMaxInfo(QSizeF* minSize, QSizeF* maxSize) {
    const bool none = ignoreInMinMaxCalculation() || !table_;
    if (minSize)
        *minSize = none ? QSizeF(0, 0) : table_->minSize;
    if (maxSize)
        *maxSize = QSizeF(0, 0);
}

std::optional<QRectF> FOTable::cursorRgn(const QPointF* point) {
    return table_ ? TableGetCursorRgn(table_.get(), point) : std::nullopt;
}

void FOTable::setData(const FormDataRef& newData, const FormDataRef& oldData) {
    FOControlCommon::setData(newData, oldData);
    // A footer form that shows some other record keeps it. When it does follow, hFooterData and
    // the form's own data change together so the two stay equal.
    if (table_ && table_->hFooterForm && FormMgrGetData(table_->hFooterForm.get()) == oldData) {
        table_->hFooterData = newData;
        FormMgrSetData(table_->hFooterForm.get(), newData);
    }
}

// May be called again: the grid is closed the first time only, while the base class is called on
// every pass. The destructor relies on the same flag.
void FOTable::close() {
    if (table_ && !closed_)
        table_->close();
    closed_ = true;
    FOControlCommon::close();
}

bool FOTable::validateUserInterfaceItem(const FormMenuItem& item) {
    if (!table_)
        return false;
    if (table_->footerActive && table_->hFooterForm) {
        // The footer form asks its objects, which would otherwise send it back to the grid.
        FlagScope footer(table_->footerActive, false);
        // The answer is computed before the scope ends, so footerActive reads false for the whole
        // call. A footer object that passes the question back lands in the grid's own check below
        // instead of looping.
        return FormMgrValidateUserInterfaceItem(table_->hFooterForm.get(), item);
    }
    return TableValidateUserInterfaceItem(table_.get(), item);
}

// ---- Object messages

bool FOTable::openTable(int16_t focusType, int16_t selectType) {
    // Turns the select type into a direction: 0 stays 0, 1 stays 1 and any other value, such as 2,
    // becomes -1.
    const int16_t direction = selectType == 0 ? 0 : selectType == 1 ? 1 : -1;
    return PeloraTableOpen(table_.get(), focusType, direction);
}

// The meaning of d1 to d3 depends on the message: pointers, IDs or flags. A wrong pairing of
// message and pointer type is not detected, so a new case has to agree with its senders. Without a
// grid everything goes to the base class.
FormWord FOTable::objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) {
    // Holds the object for the length of the call, since a handler can lead to the form letting go
    // of it while this function still uses its members.
    const std::shared_ptr<FormObj> keep = shared_from_this();
    PeloraTable* t = table_.get();
    if (!t)
        return FOControlCommon::objProc(message, d1, d2, d3);
    switch (message) {
    case kObjClick:
        TableClick(t, reinterpret_cast<const FormEvent*>(d1));
        return 0;
    case kObjDisable:
        if (FormViewer* v = formViewer())
            v->setEnabled(false);
        TableInval(t);
        return 0;
    case kObjDoAccelerator:
        return TableDoAccelerator(t, uint16_t(d1)) ? 1 : 0;
    case kObjMenuCommand:
        // An active footer takes the command in place of the grid; there is no second try with the
        // grid when the footer answers false.
        if (t->footerActive && t->hFooterForm)
            return FormMgrDoCommand(t->hFooterForm.get(), int32_t(d1), d2 != 0) ? 1 : 0;
        return TableDoCommand(t, int32_t(d1), d2 != 0) ? 1 : 0;
    case kObjDraw:
    case kObjDrawFromControl:
        drawTable();
        return 0;
    case kObjEnable:
        if (FormViewer* v = formViewer())
            v->setEnabled(true);
        TableInval(t);
        return 0;
    case kObjExit: {
        // Set for the length of the close, so the kObjValidate case below answers 0 at once. The
        // result is inverted: 0 means the grid closed, 1 that it refused. Selecting and validating
        // answer the same way round.
        FlagScope closing(closing_, true);
        return PeloraTableClose(t, d1 != 0, 0, kFocusTypeMove) ? 0 : 1;
    }
    case kObjAccelerator:
        if (FormObj::isHidden())
            return 0;
        return FormWord(int16_t(TableCheckForAccelerator(t, uint16_t(d1))));
    case kObjPreferredSize:
        // Mixes two measures: the full width of the grid with its smallest height.
        if (auto* size = reinterpret_cast<QSizeF*>(d1))
            *size = QSizeF(t->maxWidth, t->minSize.height());
        return 1;
    case kObjHide:
    case kObjObscure:
        TableHide(t);
        // The grid's own view and its bar leave the screen with it.
        if (FormViewer* v = formViewer())
            v->setHidden(true);
        if (t->hVScroll)
            t->hVScroll->setVisible(false);
        return 0;
    case kObjInval:
        if (!FormObj::isHidden())
            TableInval(t);
        return 0;
    case kObjKey:
        return TableKeyDown(t, uint16_t(d1), uint32_t(d2)) ? 1 : 0;
    case kObjMenuDelete: {
        if (t->textRow == -1)
            return 0;
        // A line may cover several rows, so the body procedure is asked first. An answer of 0, as
        // from a procedure that ignores the message, still counts as one row; with row 4 open and
        // an answer of 3, three rows from row 4 on are deleted.
        FormWord span = 1;
        if (bodyProc_)
            span = bodyProc_(t, kRowSpanMessage, t->textRow, 0);
        TableDeleteRows(t, t->textRow, int32_t(std::max<FormWord>(span, 1)));
        return 0;
    }
    case kObjMenuNew:
        if (t->textRow != -1)
            TableInsertRows(t, t->textRow, 1);
        return 0;
    case kObjNotify:
        TableNotifyObjs(t, int16_t(d1), reinterpret_cast<const FormNotify*>(d2));
        return 0;
    case kObjSetPosition:
        if (const auto* r = reinterpret_cast<const QRectF*>(d1))
            setRect(*r);
        return 0;
    case kObjRefresh:
        // The form manager reads a zero answer as a failed refresh. The grid has reread its rows either
        // way; the footer's objects answer for themselves (an edit field answers 0 to every refresh).
        TableReinit(t);
        return 1;
    case kObjReveal:
    case kObjShow:
        // The table first: it shows its footer and edit fields only while its view is still hidden.
        TableShow(t);
        if (FormViewer* v = formViewer())
            v->setHidden(false);
        if (t->hVScroll)
            t->hVScroll->setVisible(true);
        TableReinit(t);
        // The bar is a child of the form view already, where it moves with the object.
        if (t->hVScroll)
            t->autoEmbedScrollbar = 0;
        return 0;
    case kObjSelect:
    case kObjSetFocus:
        return openTable(int16_t(d1), int16_t(d2)) ? 0 : 1;
    case kObjIsSelectable:
        return 1;
    case kObjSetCursor:
        if (const auto* point = reinterpret_cast<const QPointF*>(d1))
            return TableSetCursor(t, *point) ? 1 : 0;
        return 0;
    case kObjSetFont:
        // An ID without a font leaves the old font in place and causes no redraw.
        if (std::optional<QFont> font = CQ_fontWithPeloraID(int16_t(d1))) {
            t->font = *font;
            TableInval(t);
        }
        return 0;
    case kObjUndo:
        TableUndoCurRow(t);
        return 0;
    case kObjValidate:
        // Closing validates and stores the open row itself.
        if (closing_)
            return 0;
        return TableValidate(t, d1 != 0, d2 != 0) ? 0 : 1;
    default:
        return FOControlCommon::objProc(message, d1, d2, d3);
    }
}

void FOTable::drawTable() {
    // The state is checked at drawing time because a draw message can arrive while the object is
    // hidden or unstable.
    if (isUnstable() || FormObj::isHidden() || !table_)
        return;
    drawInFormCoordinates([this](const QRectF& update) { TableDraw(table_.get(), update); });
}

// ---- The grid's messages

FormWord FOTable::defaultHandling(PeloraTable* t, int16_t message, int16_t part, FormWord p, FormWord q) {
    // The header part belongs to neither procedure and gets 0, as does a part whose procedure is
    // empty.
    FormWord answer = 0;
    if (part == TablePart::kBody && bodyProc_)
        answer = bodyProc_(t, message, p, q);
    else if (part == TablePart::kFooter && footerProc_)
        answer = footerProc_(t, message, p, q);
    // Sent after the client procedure has run and whatever it answered, so listeners on the form
    // see the change once the procedure has dealt with it.
    if (message == TableMsg::kValueChanged || message == TableMsg::kCheckToggled) {
        FormMgr* fm = nullptr;
        // The window's form manager is preferred; the object's own form is the fallback when the
        // window has none.
        if (FormWinType* form = GetFormWinType(window()))
            fm = FormWinGetMgr(form);
        if (!fm)
            fm = FormMgrObjToForm(this);
        if (fm)
            fm->send(kFMObjChanged, this, objID());
    }
    return answer;
}

// Writes a colour ID through p, which may be null, and answers a message word. Outside the header
// the form is asked with code 17 for the background, 18 for the second background and 19 for the
// text.
FormWord FOTable::colour(int16_t message, int16_t part, FormWord p, FormWord q) {
    auto* out = reinterpret_cast<int16_t*>(p);
    const bool background = message != TableMsg::kTextColor;
    const int16_t ask = message == TableMsg::kBackColor         ? 17
                        : message == TableMsg::kSecondBackColor ? 18
                                                                : 19;
    if (part != TablePart::kHeader) {
        // For a body background q carries the cell's field object. A field that cannot be edited
        // turns light grey without the form being asked; a null q goes on to the form.
        if (background && part == TablePart::kBody)
            if (auto* field = reinterpret_cast<FormObj*>(q); field && !field->isEditable()) {
                if (out)
                    *out = kLightGrey;
                return 1;
            }
        return tellProc(ask, objID(), p, 0);
    }
    const auto set = [out](int16_t c) {
        if (out)
            *out = c;
    };
    if (!background) {
        set(hdrColor_.use == 3 ? hdrColor_.fgID : kTextColour);
        return 1;
    }
    // The header setting picks the source: 0 white, 1 light grey, 2 the form's answer, 3 the
    // setting's own background. Any other value answers 1 and leaves the caller's colour as it
    // was. With setting 0 the first background answers 0 although white is written; the second
    // answers 1.
    switch (hdrColor_.use) {
    case 0:
        set(kWhite);
        return message == TableMsg::kBackColor ? 0 : 1;
    case 1:
        set(kLightGrey);
        return 1;
    case 2:
        return tellProc(ask, objID(), p, 0);
    case 3:
        set(hdrColor_.bkID);
        return 1;
    default:
        return 1;
    }
}

FormWord FOTable::tableProc(PeloraTable* t, int16_t message, int16_t part, FormWord p, FormWord q) {
    const int16_t id = objID();
    switch (message) {
    case TableMsg::kEditorMsg4:
        return tellProc(4, id, q, 0);
    // The form is told first and its answer dropped; the result comes from the client procedure.
    case TableMsg::kActivated:
        tellProc(25, id, 0, 0);
        return defaultHandling(t, message, part, p, q);
    case TableMsg::kFocusLeft: {
        QObject* view = viewer();
        if (!view)
            return 0;
        FormWindowHost& host = TFFormWindowHost();
        // Here p is the key that left the grid: Tab looks forward and any other key backward.
        QObject* next = p == FormKey::kTab ? host.nextValidKeyView(view) : host.previousValidKeyView(view);
        // Once a next view is found its answer is final; the form's own order below is tried only
        // when there is none.
        if (next)
            return host.makeFirstResponder(window(), next) ? 1 : 0;
        // Without a key view of the platform's own the form's order goes on from the grid, so that the
        // keyboard leaves the lines for what follows them.
        FormMgr* fm = p == FormKey::kTab || p == FormKey::kBackTab ? FormMgrObjToForm(this) : nullptr;
        if (!fm)
            return 0;
        const bool moved = p == FormKey::kTab
                               ? FormSelectNextObjFrom(fm, this, FormKey::kTab, kFocusTypeMove)
                               : FormSelectPrevObjFrom(fm, this, FormKey::kBackTab, kFocusTypeMove);
        return moved ? 1 : 0;
    }
    case TableMsg::kEditorFocused:
        // A cell editor took the focus: its control becomes the window's first responder, which the
        // editor does not do itself.
        // An editor drawn in the grid (a mark) has no control: the grid's own view takes the keys.
        if (part == TablePart::kBody)
            if (FormObj* editor = TableGetObj(t, int16_t(p))) {
                // Falls back to the grid's view for an editor without a control.
                QObject* responder = editor->viewer() ? editor->viewer() : viewer();
                FormWindowHost& host = TFFormWindowHost();
                const QList<QObject*> chain = host.responderChain(window());
                // The head of the chain is the current first responder, so an editor that already
                // has the focus is not focused again.
                if (responder && (chain.isEmpty() || chain.front() != responder))
                    host.makeFirstResponder(window(), responder);
            }
        return defaultHandling(t, message, part, p, q);
    case TableMsg::kWantsFocus:
        return tellProc(0, id, 0, 0);
    case TableMsg::kKey:
        // The form sees the key before the body procedure, and a nonzero answer from it ends the
        // handling.
        if (const FormWord answer = tellProc(2, id, q, 0))
            return answer;
        return defaultHandling(t, message, part, p, q);
    case TableMsg::kIsMainWindow:
        return tellProc(1, id, 0, 0);
    case TableMsg::kBackColor:
    case TableMsg::kTextColor:
    case TableMsg::kSecondBackColor:
        return colour(message, part, p, q);
    case TableMsg::kNewColor:
        if (auto* out = reinterpret_cast<FOColor*>(p))
            *out = part == TablePart::kHeader ? hdrColor_ : color();
        return 0;
    case 31:
        return word(window());
    case TableMsg::kCursorAreaChanged:
        tellProc(8, p, q, 0);
        return 0;
    case TableMsg::kOtherKey:
        return tellProc(30, p, q, 0);
    default:
        return defaultHandling(t, message, part, p, q);
    }
}

// ---- The factory

void RegisterTableFormObject() {
    // The creator expects FOTableParams: std::get throws if the parameters hold another type.
    SetFormObjCreator(kFOTable,
                      [](const FormObjInit& init, const FormObjParams& p) -> std::shared_ptr<FormObj> {
                          return FOTable::make(init, std::get<FOTableParams>(p));
                      });
}

// A missing form, an unknown ID and an object of another kind all give null, as dynamic_cast
// passes null through. The object keeps ownership, so the pointer must not be deleted or kept
// beyond it.
PeloraTable* FormTableGrid(FormWinType* form, int16_t id) {
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, id)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}
