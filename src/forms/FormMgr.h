#pragma once

// The form manager: the set of form objects of one form, kept in tab order, with the focus, the default
// and cancel buttons, the validate, save and close sequence, restarts and undo changes. It stands between
// the objects (which report through MyFormObjProc), the window (whose events reach it through the form
// window) and the manager procedure, which gets the manager's numbered messages and answers them.
//
// Focus moves, keys and accelerators, and sizing, layout, painting and the mouse are operations of the same
// manager (FormFocus.cpp, FormLayout.cpp).

#include "core/base/Memory.h"
#include "core/base/NotificationBus.h"
#include "forms/FormData.h"
#include "forms/FormObj.h"
#include "forms/FormTypes.h"

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

class FormMgr;

// The manager procedure: (manager, message, object or nothing, object id, data 1, data 2, data 3).
using FormMgrProc = std::function<FormWord(FormMgr* form, int16_t message, FormObj* object, int16_t id,
                                           FormWord d1, FormWord d2, FormWord d3)>;

// The manager's messages to its procedure.
enum FormMgrMsg : int16_t {
    kFMValidateForm = 1,
    kFMSave = 2,
    kFMFocusPastEnd = 3,
    kFMClose = 4,
    kFMFocusEnters = 5,
    kFMGotFocus = 6,
    kFMObjMsg7 = 7,
    kFMLeavingByKey = 8,
    kFMObjCommand = 9,
    kFMIsDirty = 10,
    kFMObjChanged = 12,
    kFMUndoneChanges = 13,
    kFMObjMsg14 = 14,
    kFMObjMsg15 = 15,
    kFMObjMsg16 = 16,
    kFMObjMsg17 = 17,
    kFMObjMsg18 = 18,
    kFMSelectFirst = 20,
    kFMLoadData = 21,
    kFMRestart = 22,
    kFMNotice = 23,
    kFMFocusRequestNoFocus = 24,
    kFMKey = 25,
    kFMWillResize = 26,
    kFMMinMax = 27,
    kFMObjMsg28 = 28,
    kFMResized = 29,
    kFMIsMainWindow = 30,
    kFMObjMsg31 = 31,
    kFMObjMsg32 = 32,
    kFMMenuCommand = 33,
    kFMPainted = 35,
    kFMRefreshed = 36,
    kFMAccelerator = 38,
    kFMWillRun = 39,
    kFMInval = 40,
    kFMAskSave = 41,
    kFMDefaultAction = 42,
    kFMObjMsg45 = 45,
    kFMSkipValidation = 47,
    kFMHelpID = 48,
    kFMIsManeuveringKey = 49,
    kFMCursorRgnChanged = 50,
    kFMValidateMenuItem = 57,
    kFMObjMsg58 = 58,
};

// Save actions and close actions of the save and close sequence.
enum FormSaveActionType : int16_t { kFormSave = 0, kFormDontSave = 1, kFormAskSave = 2, kFormCancelSave = 3 };
enum FormCloseActionType : int16_t {
    kFormClose = 0,
    kFormKeepOpen = 1,
    kFormRestart = 2,
    kFormRestartNew = 3,
};

// The message groups of the save questions.
inline constexpr int16_t kFormSaveMsgGroup = 4900;
inline constexpr int16_t kFormConfirmMsgGroup = 4700;

// A program notice passed to a form (message 23 and the objects' notify).
struct FormNotify {
    FormWord lData1 = 0;
    FormWord lData2 = 0;
    NoticeValue object;
};

// A copy of the client data taken by the client, put back by undo changes.
class FormUndoInfo {
public:
    virtual ~FormUndoInfo() = default;
    // Copies the saved state over the client data; false when the data is not of the saved type.
    virtual bool restore(const FormDataRef& data) const = 0;
};

template <class T>
class FormUndoCopy : public FormUndoInfo {
public:
    explicit FormUndoCopy(const T& saved) : saved_(saved) {}
    bool restore(const FormDataRef& data) const override {
        T* target = data.as<T>();
        if (!target)
            return false;
        *target = saved_;
        return true;
    }

private:
    T saved_;
};

// One entry of the object list.
class FormObjInfo {
public:
    const std::shared_ptr<FormObj>& formObj() const { return formObj_; }
    // Sets a new object; the previous one is closed first.
    void setFormObj(std::shared_ptr<FormObj> object);
    bool isHidden = false; // stays hidden when a hidden form is shown again

private:
    std::shared_ptr<FormObj> formObj_;
};

// The rest of a manager's state.
class FORMsMgr {
public:
    explicit FORMsMgr(FormMgr* formMgr) : formMgr(formMgr) { formObjInfos.reserve(32); }

    // Creates an object of the kind through the factory and appends it; nullptr (nothing added) when the
    // factory makes none. A push button with style 0x20 becomes the default button; one with style 0x100 or
    // id 52 the cancel button.
    std::shared_ptr<FormObj> addObject(int16_t kind, int16_t objID, uint32_t style, const QRectF& rect,
                                       const std::optional<FOColor>& color, uint32_t statusFlags,
                                       std::shared_ptr<FODataBinder> dataBinder,
                                       std::vector<FormArg> args = {});
    const std::vector<FormObjInfo>& objInfos() const { return formObjInfos; }

    FormMgr* formMgr;
    TFWindowRef window = nullptr;
    std::vector<FormObjInfo> formObjInfos;
    store::TFCoreDataAccess* connection = nullptr;
    QSizeF size{0, 0};
    QSizeF minSize{0, 0};
    QSizeF maxSize{0, 0};
    QSizeF border{0, 0};
    QRectF specialCursorRgn;
    void* refCon = nullptr;
    uint32_t whatRecord = 0;
    std::shared_ptr<const FormUndoInfo> hUndoInfo;
    uint16_t undoSize = 0;
    int16_t curBtnID = kNoFormObj;
    bool charAsAccel = false;
    bool isHidden = false;
    bool sizingWindow = false; // FormMgrSetWindowSize is running
};

class FormMgr : public CollectableVP {
public:
    FormMgr();
    // Closes every object, the last first. The client data and the parent window are not touched.
    ~FormMgr() override;
    FormMgr(const FormMgr&) = delete;
    FormMgr& operator=(const FormMgr&) = delete;

    // One message to the procedure; 0 when there is none.
    FormWord send(int16_t message, FormObj* object = nullptr, int16_t id = 0, FormWord d1 = 0,
                  FormWord d2 = 0, FormWord d3 = 0);

    std::unique_ptr<FORMsMgr> state;
    TFWindowRef parent = nullptr;
    FormDataRef data;
    FormMgrProc formProc;
    int16_t formID = 0;
    int16_t helpOffset = 0;
    int16_t restartDepth = 0;
    // The object of another form that holds this manager's objects (a sub-form); not owned.
    FormObj* holderObj = nullptr;
    int16_t defaultBtnID = kNoFormObj;
    int16_t cancelBtnID = kNoFormObj;
    bool modal = false;
    bool unstable = false;
    int32_t modalResult = 0;
    // The event being handled, given to the buttons that keys press; nullptr outside one.
    const FormEvent* currentEvent = nullptr;
};

// ---- Creation and state -------------------------------------------------------------------------------

std::unique_ptr<FormMgr> FormMgrCreate(store::TFCoreDataAccess* connection, int16_t formID,
                                       TFWindowRef window, TFWindowRef parent, FormDataRef data,
                                       uint32_t whatRecord, bool modal, FormMgrProc formProc);

FormDataRef FormMgrGetData(const FormMgr* fm);
// Stores new data and sends setData:oldData: to every object; the same pointer again does nothing.
void FormMgrSetData(FormMgr* fm, FormDataRef data);
bool FormMgrIsModal(const FormMgr* fm);
TFWindowRef FormMgrGetParent(const FormMgr* fm);
TFWindowRef FormMgrGetWindow(const FormMgr* fm);
void FormMgrSetWindow(FormMgr* fm, TFWindowRef window);
void* FormMgrGetRefCon(const FormMgr* fm);
void FormMgrSetRefCon(FormMgr* fm, void* refCon);
store::TFCoreDataAccess* FormMgrGetConnection(const FormMgr* fm);
void FormMgrSetConnection(FormMgr* fm, store::TFCoreDataAccess* connection);
void FormMgrSetRecNo(FormMgr* fm, uint32_t recNo);
uint32_t FormMgrGetRecNo(const FormMgr* fm);
QRectF FormMgrGetSpecialCursorRgn(const FormMgr* fm);
void FormMgrAllowCharAsAccel(FormMgr* fm, bool on);
void FormMgrSetUndoInfo(FormMgr* fm, std::shared_ptr<const FormUndoInfo> info, uint16_t size);
// The manager of an object (its reference value).
FormMgr* FormMgrObjToForm(const FormObj* object);
// The answer that sends the focus to the object: the id's complement.
int16_t FormMgrSetExitField(int16_t id);
int16_t FormMgrGetHelpID(FormMgr* fm);

// ---- Objects ------------------------------------------------------------------------------------------

// Appends an existing object (nothing for nothing).
void AddFormObject(FormMgr* fm, std::shared_ptr<FormObj> object);
FormObjInfo* formObjInfo(const FormMgr* fm, int16_t id);
bool FormMgrValidObjID(const FormMgr* fm, int16_t id);
FormObj* FormMgrGetObj(const FormMgr* fm, int16_t id);
int ObjIDToIndex(const FormMgr* fm, int16_t id);
QString FormMgrGetObjTitle(const FormMgr* fm, int16_t id);
void FormMgrSetObjTitle(FormMgr* fm, int16_t id, const QString& title);
void FormMgrUndoObj(FormMgr* fm, int16_t id);
bool FormMgrRefreshObj(FormMgr* fm, int16_t id);
void FormMgrAttachObjCursor(FormMgr* fm, int16_t id, uint16_t cursorID);
void FormMgrSetObjColor(FormMgr* fm, int16_t id, const std::optional<QColor>& fg, int32_t fgMono,
                        const std::optional<QColor>& bk, int32_t bkMono);
void FormMgrSetObjFormat(FormMgr* fm, int16_t id, uint32_t bits);
void FormMgrAddObjFormat(FormMgr* fm, int16_t id, uint32_t bits);
void FormMgrClearObjFormat(FormMgr* fm, int16_t id, uint32_t bits);
bool FormMgrSelectObj(FormMgr* fm, int16_t id, int16_t selectType, int16_t focusType);
QRectF FormMgrGetObjRect(const FormMgr* fm, int16_t id);
void FormMgrShowObj(FormMgr* fm, int16_t id);
bool FormMgrHideObj(FormMgr* fm, int16_t id);
void FormMgrEnableObj(FormMgr* fm, int16_t id);
bool FormMgrDisableObj(FormMgr* fm, int16_t id);
void FormMgrNotifyObjs(FormMgr* fm, int16_t code, const FormNotify* data);
void FormMgrDeleteAllObjs(FormMgr* fm);
bool FormMgrRefresh(FormMgr* fm);
void ShowFM(FormMgr* fm, bool reveal);
void HideFM(FormMgr* fm, bool obscure);
void FormMgrShow(FormMgr* fm);
void FormMgrReveal(FormMgr* fm);
void FormMgrHide(FormMgr* fm);
void FormMgrObscure(FormMgr* fm);
void StabilizeFormObjs(FormMgr* fm);
void DestabilizeFormObjs(FormMgr* fm);
void WindowKeynessChanged(FormMgr* fm);
// Clears the highlight of the radio buttons of the run around the object, the object itself excepted.
void ClearRadioButtons(FormMgr* fm, int16_t id);

// ---- The focused object -------------------------------------------------------------------------------

FormObj* FormMgrGetCurObj(const FormMgr* fm);
int16_t FormMgrGetCurObjID(const FormMgr* fm);
FormObj* FormMgrGetCurObjNotInTable(const FormMgr* fm);
bool FormMgrCurObjInTable(const FormMgr* fm);
bool ResponderChainContains(const FormMgr* fm, const QObject* responder);

// ---- Validation, saving and closing -------------------------------------------------------------------

bool FormMgrValidateCurObj(FormMgr* fm, bool report, bool copyData);
bool FormMgrValidate(FormMgr* fm, bool report, bool whole);
bool ExitCurFormObj(FormMgr* fm, bool validate, int16_t exitCode);
bool FormMgrExit(FormMgr* fm, bool validate);
bool FormMgrIsFormValid(FormMgr* fm);
bool FormMgrIsFormDirty(FormMgr* fm);
FormSaveActionType FormMgrAskSaveAction(FormMgr* fm, int16_t group, int16_t index1, int16_t index2, bool ask,
                                        int16_t value);
bool FormMgrOkToSave(FormMgr* fm, int16_t group, FormSaveActionType saveAction, bool ask, int16_t index1,
                     int16_t index2, int16_t value, bool* restart);
// True when the form was saved or left unsaved as asked. After a close of a non-modal form that its
// procedure accepted (message 4 answered 0) the manager may be gone: the caller must not touch it.
bool FormMgrSaveNClose(FormMgr* fm, int16_t group, FormSaveActionType saveAction,
                       FormCloseActionType closeAction, bool ask, int16_t index1, int16_t index2,
                       int16_t value, int16_t resultCode);
bool FormMgrRestart(FormMgr* fm, int16_t firstField, bool askProc, bool keepFocusedObj);
void FormMgrUndoChanges(FormMgr* fm);
// Starts a built form; answers the modal result (0 for a non-modal form, -1 when it did not start).
int32_t FormMgrRun(FormMgr* fm, int32_t reserved, bool sizeFirst, TFWindowRef parent);

void FormMgrWarnMsg(FormMgr* fm, int16_t id, int16_t group, int16_t index);
void FormMgrGroupWarnMsg(FormMgr* fm, int16_t id, int16_t group, int16_t index);
bool FormMgrConfirmMsg(FormMgr* fm, int16_t id, int16_t index1, int16_t index2);

// The procedure every object of a form reports to.
FormWord MyFormObjProc(FormObj* object, int16_t message, FormWord d1, FormWord d2, FormWord d3);

// ---- Focus, keys and accelerators (FormFocus.cpp) -----------------------------------------------------

bool IsFormManeuveringKey(uint16_t key);
bool FormSelectNextObj(FormMgr* fm, uint16_t key, int16_t focusType);
bool FormSelectPrevObj(FormMgr* fm, uint16_t key, int16_t focusType);
// The same moves in the form's own order from the given object, as when it has the focus: for an object
// that has just given the focus up (a grid left by the keyboard).
bool FormSelectNextObjFrom(FormMgr* fm, FormObj* from, uint16_t key, int16_t focusType);
bool FormSelectPrevObjFrom(FormMgr* fm, FormObj* from, uint16_t key, int16_t focusType);
void FormMgrSelectFirstObj(FormMgr* fm, int16_t first, int16_t focusType);
void SelectObjOrNext(FormMgr* fm, int16_t id);
bool FormMgrHidingCurObj(FormMgr* fm);
void FormMgrReselectCurObj(FormMgr* fm, int16_t focusType);
void ObjGotTheFocus(FormMgr* fm, FormObj* object);
void FormMgrSetDefButton(FormMgr* fm, int16_t id);
bool FormMgrKeyDown(FormMgr* fm, uint16_t key, uint32_t when);
bool HandleFormKey(FormMgr* fm, uint16_t key, FormObj* object, int16_t id);
// A key an object left to the form (notification 15).
void FormMgrLeaveByKey(FormMgr* fm, FormObj* object, uint16_t key);
bool FormMgrDoAccelerator(FormMgr* fm, uint16_t key);
// The index of the first object that claims the key, -1 when none.
int FormMgrFindAccelObj(const FormMgr* fm, uint16_t key);
// From the index on, over the run of radio buttons: the index of the first highlighted one, -1 when none.
int GetHilightedRadioButton(const FormMgr* fm, int index);
bool FormMgrDoCommand(FormMgr* fm, int32_t command, bool fromUser);
bool FormMgrValidateUserInterfaceItem(FormMgr* fm, const FormMenuItem& item);
void FormMgrPaste(FormMgr* fm);
void FormMgrCopy(FormMgr* fm);
void FormMgrCut(FormMgr* fm);
void FormMgrUndoTyping(FormMgr* fm);
void FormMgrMenuNew(FormMgr* fm);
void FormMgrMenuDelete(FormMgr* fm);

// ---- Sizing, layout, painting and the mouse (FormLayout.cpp) ------------------------------------------

// A component of -1 keeps that component.
void FormMgrSetBorder(FormMgr* fm, QSizeF size);
void FormMgrGetMinMaxInfo(const FormMgr* fm, QSizeF* minSize, QSizeF* maxSize);
void FormCalcMinMaxInfo(FormMgr* fm);
QSizeF CalcCurFormSize(const FormMgr* fm);
QSizeF FormMgrGetSize(FormMgr* fm);
// Takes the size a client that laid its objects out itself (its answer to message 26) gave the form.
void FormMgrSetSize(FormMgr* fm, QSizeF size);
void FormMgrSize(FormMgr* fm, QSizeF newSize);
void AdjustFormObjs(FormMgr* fm, double dw, double dh);
void FormMgrSetWindowSize(FormMgr* fm);
void FMOffsetAllObjs(FormMgr* fm, double dx, double dy);
void FMOffsetObjRect(FormMgr* fm, int16_t id, double dx, double dy);
void FMResizeObjRect(FormMgr* fm, int16_t id, double dw, double dh);
void FormMgrPaint(FormMgr* fm, const QRectF& rect);
void FormMgrInvalObj(FormMgr* fm, int16_t id);
void FormMgrInval(FormMgr* fm);
FormObj* Point2FormObj(const FormMgr* fm, const QPointF& point, bool anyVisibleObject);
bool FormMgrClick(FormMgr* fm, const FormEvent* event);
bool FormMgrScrollWheel(FormMgr* fm, const FormEvent* event);
bool FormMgrRotate(FormMgr* fm, const FormEvent* event);
bool FormMgrSwipe(FormMgr* fm, const FormEvent* event);
bool FormMgrMagnify(FormMgr* fm, const FormEvent* event);
bool FormMgrSetCursor(FormMgr* fm, const QPointF& point);
std::optional<QRectF> FormMgrGetCursorRgn(FormMgr* fm, const QPointF* point);
void AddToSpecialCursorRgn(FormMgr* fm, FormObj* object, const QRectF* rect);
void RemoveFromSpecialCursorRgn(FormMgr* fm, FormObj* object, const QRectF* rect);
