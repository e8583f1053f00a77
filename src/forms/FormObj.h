#pragma once

// The base of every form object (a field, label, button, check box, pick list, list, grid, register, tab
// set, picture, border): its state, the numbered object messages every form object understands with the
// base's answer to each, the operations that send them, and the factory that makes an object of a kind.
// The concrete kinds override objProc and answer the messages that concern them.

#include "core/base/AlertService.h"
#include "forms/FODataBinder.h"
#include "forms/FieldInfo.h"
#include "forms/FormTypes.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class FormObj;
struct FormNotify;

// The object-to-owner procedure: (object, notification, data 1, data 2, data 3).
using FormObjProc =
    std::function<FormWord(FormObj* object, int16_t message, FormWord d1, FormWord d2, FormWord d3)>;

// A mouse or trackpad event as the form view delivers it, its location in base-view coordinates.
struct FormEvent {
    enum class Kind : uint8_t { MouseDown, ScrollWheel, Rotate, Swipe, Magnify };
    Kind kind = Kind::MouseDown;
    QPointF location;
    int clickCount = 1;
    QPointF delta;     // wheel and swipe
    double amount = 0; // rotation or magnification
    uint32_t timestamp = 0;
    uint32_t modifiers = 0;
};

// The object messages.
enum FormObjMsg : int16_t {
    kObjAttachCursor = 0,
    kObjClick = 1,
    kObjCopy = 2,
    kObjCut = 3,
    kObjDisable = 4,
    kObjDoAccelerator = 5,
    kObjMenuCommand = 6,
    kObjDraw = 7,
    kObjDrawItem = 8,
    kObjDrawFromControl = 9,
    kObjIsEditable = 10,
    kObjEnable = 11,
    kObjExit = 12,
    kObjAccelerator = 13,
    kObjGridSize = 14,
    kObjHilight = 15,
    kObjGetMoreData = 16,
    kObjPreferredSize = 17,
    kObjTitle = 18,
    kObjHide = 19,
    kObjInval = 20,
    kObjKey = 21,
    kObjMenuDelete = 22,
    kObjMenuNew = 23,
    kObjNotify = 24,
    kObjObscure = 25,
    kObjPaste = 26,
    kObjSetPosition = 27,
    kObjRefresh = 28,
    kObjReveal = 29,
    kObjSelect = 30,
    kObjIsSelectable = 31,
    kObjSetBorder = 32,
    kObjSetCursor = 33,
    kObjSetFocus = 34,
    kObjSetFont = 35,
    kObjSetHilight = 36,
    kObjSetTitle = 37,
    kObjShow = 38,
    kObjUndo = 39,
    kObjValidate = 40,
    kObjWantsAccel = 41,
};

// Notifications an object sends to its procedure that the base class itself sends.
inline constexpr int16_t kNotifyCursorRgnMoved = 27;
inline constexpr int16_t kNotifyCursorRgnRemove = 10;
inline constexpr int16_t kNotifyCursorRgnRemoveHidden = 26;
inline constexpr int16_t kNotifyCursorRgnAdd = 13;
inline constexpr int16_t kNotifyCursorRgnAddShown = 29;

// Status flags of a new object.
inline constexpr uint32_t kFormStatusHidden = 1u << 0;
inline constexpr uint32_t kFormStatusDisabled = 1u << 1;
inline constexpr uint32_t kFormStatusLocked = 1u << 2;
inline constexpr uint32_t kFormStatusExpands = 1u << 30;

// Border styles of push buttons: the button Return presses, and the others.
inline constexpr int16_t kBorderReturnButton = 512;
inline constexpr int16_t kBorderPlainButton = 256;

// What the designated initialiser takes.
struct FormObjInit {
    uint32_t style = 0;
    int16_t id = 0;
    TFWindowRef window = nullptr;
    std::optional<FOColor> color; // none: a new default setting
    FormObjProc proc;
    void* refCon = nullptr; // the owner: the form manager, or a grid's cell holder
    bool enabled = true;
    bool locked = false;
    QRectF rect;
    QObject* tableField = nullptr; // the cell holder of a field inside a line-item grid
    std::shared_ptr<FODataBinder> dataBinder;
};

class FormObj : public std::enable_shared_from_this<FormObj> {
public:
    explicit FormObj(const FormObjInit& init);
    virtual ~FormObj() = default;
    FormObj(const FormObj&) = delete;
    FormObj& operator=(const FormObj&) = delete;

    // The object's message procedure. The base answers 0 to every message.
    virtual FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3);

    // ---- What kind of object this is (the kinds override)
    virtual bool isPushButton() const { return false; }
    virtual bool isRadioButton() const { return false; }
    // Backed by a platform control that draws itself.
    virtual bool isControlCommon() const { return false; }
    virtual bool isTableObject() const { return false; }
    // A border (the layout manager places borders apart from the other objects).
    virtual bool isBorder() const { return false; }
    // A border drawn behind the objects after it (a form's background).
    virtual bool inBkgnd() const { return false; }
    // A cell field of a line-item grid, and the grid object that owns it.
    virtual bool isTableField() const { return tableFieldMark_; }
    virtual FormObj* tableFieldOwner() const { return tableFieldOwner_; }
    // Set by a line-item grid on the cell editors of its columns: the column index and the grid's object.
    void setIsTableField(bool on, int16_t fieldNumber, FormObj* owner) {
        tableFieldMark_ = on;
        tableFieldNumber_ = fieldNumber;
        tableFieldOwner_ = owner;
    }
    int16_t tableFieldNumber() const { return tableFieldNumber_; }
    // Called by the factory after an edit field is made.
    virtual void postCreation() {}

    // ---- The operations that send the messages
    void attachCursor(uint16_t cursorID);
    FormWord click(const FormEvent* event);
    void objCopy();
    void objCut();
    bool disable();
    void doAccelerator(uint16_t key);
    uint8_t doMenuCommand(int32_t command, bool fromUser);
    void draw(TFWindowRef window, const QRectF& updateBounds);
    void drawItem(FormWord item);
    void drawFromControl(TFWindowRef window, const QRectF& updateBounds);
    bool isEditable();
    bool enable();
    bool exit(bool exitFlag, int16_t exitCode);
    int16_t accelerator(uint16_t key);
    QSizeF gridSize(const QSizeF& size);
    int16_t hilight();
    bool getMoreData(void* pointer);
    bool preferredSize(double* width, double* height, bool forceWidth);
    QString title();
    bool hide();
    bool FormObjInval();
    bool key(uint16_t key, uint32_t when);
    void menuDelete();
    void menuNew();
    void notify(int16_t notice, const FormNotify* data);
    bool obscure();
    void objPaste();
    void setPosition(const QRectF& rect);
    bool refresh();
    bool reveal();
    bool select(int16_t selectType, int16_t focusType);
    bool isSelectable();
    void setBorder(int16_t border);
    bool setCursor(const QPointF& point);
    bool setFocus(int16_t focusArg, int16_t focusType);
    void setObjFont(int16_t fontID);
    void setHilight(int16_t hilight);
    void setTitle(const QString& title);
    bool show();
    void objUndo();
    bool validate(bool validateFlag, bool copyData);
    bool wantsAccelFocus();

    // ---- Further operations of the base
    // Invalidates the rectangle in the window unless hidden.
    void inval();
    bool isActive() const;
    bool isSizeable();
    virtual void minMaxInfo(QSizeF* minSize, QSizeF* maxSize);
    virtual bool formObjAtPoint(const QPointF& point, bool anyVisibleObject);
    virtual bool isAcceleratable() const { return acceleratable_ && !hidden_ && enabled_; }
    // Foreground and background colours (each may be absent) with their one-colour fallbacks.
    void setColor(const std::optional<QColor>& fg, int32_t fgMono, const std::optional<QColor>& bk,
                  int32_t bkMono);
    // Releases the colour numbers the object owns.
    virtual void close();
    virtual void setData(const FormDataRef& newData, const FormDataRef& oldData);
    virtual uint32_t objDataFormat() const { return 0; }
    virtual void setObjDataFormat(uint32_t) {}
    virtual bool validateUserInterfaceItem(const FormMenuItem&) { return false; }
    // The list view of an object that shows list entries (type-ahead fields); others ignore it.
    virtual void setDefaultView(int16_t) {}
    virtual void changeView(int16_t) {}
    // The area (in base-view coordinates) in which the object's own cursor stays right; none in the base.
    virtual std::optional<QRectF> cursorRgn(const QPointF* point);
    virtual void windowKeynessChanged() {}
    virtual QRectF borders() const { return {}; }
    virtual bool magnifyWithEvent(const FormEvent*) { return false; }
    virtual bool swipeWithEvent(const FormEvent*) { return false; }
    virtual bool rotateWithEvent(const FormEvent*) { return false; }
    virtual bool scrollWheelWithEvent(const FormEvent*) { return false; }

    // ---- Fields
    const FormObjProc& proc() const { return proc_; }
    void setProc(FormObjProc proc) { proc_ = std::move(proc); }
    const QRectF& updateBounds() const { return updateBounds_; }
    TFWindowRef window() const { return window_; }
    void setWindow(TFWindowRef window) { window_ = window; }
    uint32_t style() const { return style_; }
    void setStyle(uint32_t style) { style_ = style; }
    void* refCon() const { return refCon_; }
    void setRefCon(void* refCon) { refCon_ = refCon; }
    const FOColor& color() const { return color_; }
    FOColor& color() { return color_; }
    int16_t objID() const { return objID_; }
    void setObjID(int16_t id) { objID_ = id; }
    int16_t border() const { return border_; }
    void setBorderField(int16_t border) { border_ = border; }
    bool isEnabled() const { return enabled_; }
    void setIsEnabled(bool on) { enabled_ = on; }
    bool isLocked() const { return locked_; }
    void setIsLocked(bool on) { locked_ = on; }
    bool isUnstable() const { return unstable_; }
    void setIsUnstable(bool on) { unstable_ = on; }
    bool specialCursor() const { return specialCursor_; }
    void setSpecialCursor(bool on) { specialCursor_ = on; }
    bool isContainer() const { return container_; }
    void setIsContainer(bool on) { container_ = on; }
    void setIsAcceleratable(bool on) { acceleratable_ = on; }
    bool isHidden() const { return hidden_; }
    void setIsHidden(bool on) { hidden_ = on; }
    bool beingValidatedLockout() const { return validatingLockout_; }
    bool beingExitedLockout() const { return exitingLockout_; }
    bool ignoreLayout() const { return ignoreLayout_; }
    void setIgnoreLayout(bool on) { ignoreLayout_ = on; }
    bool ignoreInMinMaxCalculation() const { return ignoreInMinMax_; }
    void setIgnoreInMinMaxCalculation(bool on) { ignoreInMinMax_ = on; }
    const QRectF& rect() const { return rect_; }
    // Invalidates the old area, stores the rectangle and invalidates the new area.
    virtual void setRect(const QRectF& rect);
    QObject* viewer() const { return viewer_; }
    // Sets the view that shows the object; the view carries the object (formObj) from then on.
    void setViewer(QObject* viewer);
    const QString& placeHolderString() const { return placeHolder_; }
    void setPlaceHolderString(const QString& text) { placeHolder_ = text; }
    QObject* tableField() const { return tableField_; }
    const std::shared_ptr<FODataBinder>& dataBinder() const { return dataBinder_; }
    void setDataBinder(std::shared_ptr<FODataBinder> binder) { dataBinder_ = std::move(binder); }

protected:
    // Calls the procedure; 0 without one.
    FormWord tellProc(int16_t message, FormWord d1 = 0, FormWord d2 = 0, FormWord d3 = 0);

private:
    // Hides or shows by message (19/25, 38/29), then reports the cursor region.
    bool becomeHidden(int16_t message);
    bool becomeVisible(int16_t message);
    void reportCursorRgn(int16_t notification);

    FormObjProc proc_;
    QRectF updateBounds_;
    TFWindowRef window_ = nullptr;
    uint32_t style_ = 0;
    void* refCon_ = nullptr;
    FOColor color_;
    int16_t objID_ = 0;
    int16_t border_ = 0;
    bool enabled_ = true;
    bool locked_ = false;
    bool unstable_ = false;
    bool specialCursor_ = false;
    bool container_ = false;
    bool acceleratable_ = false;
    bool hidden_ = true; // a new object starts hidden
    bool validatingLockout_ = false;
    bool exitingLockout_ = false;
    bool ignoreLayout_ = false;
    bool ignoreInMinMax_ = false;
    QRectF rect_;
    QPointer<QObject> viewer_;
    QString placeHolder_;
    QObject* tableField_ = nullptr;
    std::shared_ptr<FODataBinder> dataBinder_;
    bool tableFieldMark_ = false;
    int16_t tableFieldNumber_ = -1;
    FormObj* tableFieldOwner_ = nullptr;
};

// The form object a view or cell carries (set by setViewer or setFormObjOf), nullptr when none.
FormObj* FormObjOf(const QObject* view);
void setFormObjOf(QObject* view, const std::shared_ptr<FormObj>& object);

// ---- The factory ---------------------------------------------------------------------------------------

// One extra creation argument of a kind: a number, a text, or anything the kind's creator knows (a
// procedure, a pick list, format information).
using FormArg = std::variant<std::monostate, int32_t, QString, std::any>;

// The object kinds and the parameters each decodes from its extra arguments.
enum FormObjKind : int16_t {
    kFOLabel = 0,
    kFOTable = 1,
    kFOButton = 2,
    kFOList = 3,
    kFOCheckBox = 4,
    kFOEdit = 5,
    kFOBorder = 6,
    kFOBitmap = 7,
    kFORadioBtn = 8,
    kFOPick = 9,
    kFOTabSet = 10,
    kFOReg = 11,
    kFOClr = 12,
    kFOSubForm = 13,
    kFOIcon = 14,
};
inline constexpr int16_t kFormObjKindCount = 15;

struct FOLabelParams {
    QString title;
    int16_t borderStyle = 0;
};
struct FOTableParams {
    int16_t columnResID = 0;
    int16_t elementSize = 0;
    std::any bodyProc;
    std::any footerProc;
    int32_t headerColor = 0;
    int16_t helpOffset = 0;
};
struct FOButtonParams {
    QString title;
    int16_t upIcon = 0;
    int16_t downIcon = 0;
};
struct FOListParams {
    std::any pick;
};
struct FOCheckBoxParams {
    QString title;
};
struct FOEditParams {
    int16_t fieldType = 0;
    bool typefill = false; // type-ahead over a list
    int32_t maxChars = 0;
    int32_t maxLines = 0;
    int16_t just = 0;
    std::any formatInfo;
    int16_t borderStyle = 0;
    int16_t editListType = 0;
    int16_t listView = 0;
    bool dropButtonInBorder = false; // type-ahead fields
    int16_t controlType = 4;         // plain fields: 3 for the date types
    bool verticallyExpanding = false;
};
struct FOBorderParams {
    QString title;
    int16_t borderStyle = 0;
    bool background = false;
};
struct FOBitmapParams {
    int16_t borderStyle = 0;
    int16_t resID = 0;
    int16_t res256ID = 0;
    bool pictureStyle = false;
};
struct FORadioBtnParams {
    QString title;
    int16_t value = 0;
};
struct FOPickParams {
    std::any formatInfo;
    int16_t borderStyle = 0;
};
struct FOTabSetParams {
    int16_t titleJust = 0;
};
struct FORegParams {
    std::any regProc;
    int16_t account = 0;
    std::any criteria;
    int32_t frameID = 0;
    bool accountRegister = false;
    bool customerRegister = false;
};
struct FOClrParams {};
struct FOSubFormParams {
    std::any subFormData;
    std::any subFormProc;
};
struct FOIconParams {
    int16_t resID = 0;
};

using FormObjParams =
    std::variant<FOLabelParams, FOTableParams, FOButtonParams, FOListParams, FOCheckBoxParams, FOEditParams,
                 FOBorderParams, FOBitmapParams, FORadioBtnParams, FOPickParams, FOTabSetParams, FORegParams,
                 FOClrParams, FOSubFormParams, FOIconParams>;

using FormObjCreator =
    std::function<std::shared_ptr<FormObj>(const FormObjInit& init, const FormObjParams& params)>;

// The creator of a kind (filled by the form-object classes); an empty function removes it. Answers the
// previous one.
FormObjCreator SetFormObjCreator(int16_t kind, FormObjCreator creator);

struct FormObjCreateArgs {
    int16_t kind = 0;
    QObject* tableField = nullptr;
    uint32_t style = 0;
    int16_t id = 0;
    TFWindowRef parent = nullptr;
    QRectF rect;
    std::optional<FOColor> color;
    uint32_t statusFlags = 0;
    void* refCon = nullptr;
    FormObjProc proc;
    std::shared_ptr<FODataBinder> dataBinder;
    std::vector<FormArg> args;
};

// Decodes the kind's extra arguments (a missing or mistyped one reads as 0 or empty), creates the object,
// sends postCreation to an edit field and then hide or show by status bit 0. nullptr for a kind above 14, a
// kind without a creator, and a tab set with bit 0 of extra 0 set.
std::shared_ptr<FormObj> FormObjCreate(const FormObjCreateArgs& args);
// The parameters the factory hands to the kind's creator; nullopt when the kind makes no object.
std::optional<FormObjParams> FormObjDecodeParams(const FormObjCreateArgs& args);
