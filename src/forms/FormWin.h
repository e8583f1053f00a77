#pragma once

// A form window: a window built from a form resource, its form manager with the objects, and the client
// procedure of the area that owns the form. It joins three parties: the window glue, which delivers
// numbered window messages to FormWindProc; the form manager, whose messages go through FormWinMgrProc to
// the client (and to the hosting controller's hooks); and the notification bus, whose program notices the
// window passes to its form.
//
// A form window lives behind its window: the window owns it from CreateFormWindow on and frees it when
// the glue delivers window message 5. Until then it is owned by the creating call.

#include "app/document/WinGlue.h"
#include "core/base/Memory.h"
#include "forms/FormBuild.h"
#include "forms/FormData.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class FormObj;
class FormWinType;
namespace store {
class TFCoreDataAccess;
}
struct TFNotice;

// The client form procedure: (form window, message, object or nothing, object id, d1, d2, d3).
using FormWinProc = std::function<FormWord(FormWinType* form, int16_t message, FormObj* object, int16_t id,
                                           FormWord d1, FormWord d2, FormWord d3)>;

// The client messages sent by the form window itself (the form manager sends the rest).
enum FormWinMsg : int16_t {
    kFWInit = 0,           // d1 the creator's init value; nonzero cancels the creation
    kFWDeleted = 19,       // d1 the form's data record
    kFWNotice = 23,        // d1 the notice number, d2 the FormNotify
    kFWSaveDesktop = 37,   // d1, d2 the notice's data words, d3 the notice object (NoticeValue*)
    kFWRepositioned = 44,  // the objects moved to another position set
    kFWWindowID = 46,      // d1 the address of the 16-bit window id, preset to the form id
    kFWRunning = 51,       // window message 22
    kFWActivate = 52,      // d1 the active flag
    kFWJoinsDesktop = 54,  // nonzero: the form takes part in the saved desktop
    kFWBatchCommand = 55,  // window message 25
    kFWColorChosen = 59,   // window message 27
    kFWColorChanging = 60, // window message 26
};

// The form manager's message that asks whether the form is the main window, answered by the window.
inline constexpr int16_t kFMWhichAccount = 43;
// The object that holds a register in a register window.
inline constexpr int16_t kRegisterObjID = 11901;

// What a hosting controller answers. The three process hooks are optional: the defaults do nothing and
// handle nothing.
class FormsDelegate {
public:
    virtual ~FormsDelegate() = default;
    // The window glue disposes of the window the controller shows.
    virtual void formsCloseHostWindow() = 0;
    // The controller that shows this form; nullptr for a new one made by the glue.
    virtual WindowControllerInfo* formsWindowControllerForFormWin(FormWinType* form) = 0;
    // The object the glue knows the host by.
    virtual QObject* formsHostObject() = 0;

    virtual void formsWillProcessCommand(FormWinType*, int16_t, FormObj*, int16_t, FormWord, FormWord,
                                         FormWord) {}
    // True when the controller handled the message and stored its answer.
    virtual bool formsProcessCommand(FormWinType*, int16_t, FormObj*, int16_t, FormWord, FormWord, FormWord,
                                     FormWord* /*retValue*/) {
        return false;
    }
    virtual void formsDidProcessCommand(FormWinType*, int16_t, FormObj*, int16_t, FormWord, FormWord,
                                        FormWord) {}
};

class FormWinType : public CollectableVP {
public:
    FormWinType() = default;
    // Deletes the form manager (the objects close); the client hears message 19 first.
    ~FormWinType() override;
    // Tells the client the form window goes (message 19, once) and cuts the manager off from it.
    void announceDeletion();
    FormWinType(const FormWinType&) = delete;
    FormWinType& operator=(const FormWinType&) = delete;

    // One message to the client procedure; 0 when there is none.
    FormWord send(int16_t message, FormObj* object = nullptr, int16_t id = 0, FormWord d1 = 0,
                  FormWord d2 = 0, FormWord d3 = 0);

    FormWinProc clientProc;
    std::unique_ptr<FormMgr> formMgr;
    void* refCon = nullptr;
    int16_t posID = 0;
    int16_t windowID = 0;
    FormsDelegate* controller = nullptr;
    bool stale = false;
    QPointer<QObject> window;

private:
    bool announced_ = false;
};

// ---- Building ------------------------------------------------------------------------------------------

// Builds the objects of form formID (and its window, through CreateFormWindow) with position set posID
// and the build arguments; false when the build failed. The resource builder is installed at start-up;
// tests install builders that make their forms in code.
using FormWinBuildProc =
    std::function<bool(FormWinType& form, int16_t formID, int16_t posID, FormBuildArgs& args)>;
// Installs a builder and answers the previous one.
FormWinBuildProc SetFormWinBuilder(FormWinBuildProc builder);

// The nib names of form windows.
inline constexpr char kNibModal[] = "FORMS_Modal";
inline constexpr char kNibModalNoResize[] = "FORMS_ModalNoResize";
inline constexpr char kNibDocument[] = "FORMS_OrdinaryDocument";
inline constexpr char kNibDocumentNoResize[] = "FORMS_OrdinaryDocumentNoResize";
inline constexpr char kNibDocumentNoZoom[] = "FORMS_OrdinaryDocumentNoZoom";
// The nib of a window without one of its own.
QString FormWinDefaultNib(bool zoomable, bool notResizable, bool modal);

// Makes the window of the form that fm belongs to (its ref-con) through the window glue, subscribes it to
// the notices and links it to the form window; nullptr when no window could be had. An unknown controller
// class is logged and the default controller is used.
TFWindowRef CreateFormWindow(FormMgr* fm, int16_t windowID, bool zoomable, bool notResizable, bool modal,
                             const QString& title, const QString& nibName, const QString& controllerClass);

// ---- Creating and running ------------------------------------------------------------------------------

// Builds and runs a form window with the position set of the form's own id. Answers the running window;
// nothing for a modal window (after its run) and on failure.
FormWinType* FormWinCreate(FormsDelegate* controller, int16_t formID, FormWinProc proc, FormDataRef data,
                           uint32_t recNo, TFWindowRef parent, int16_t unused, FormWord initValue,
                           void* refCon, bool modal, int32_t* result, FormBuildArgs args = {});
FormWinType* FormWinMultiPosCreate(FormsDelegate* controller, int16_t formID, int16_t posID, FormWinProc proc,
                                   FormDataRef data, uint32_t recNo, TFWindowRef parent, int16_t unused,
                                   FormWord initValue, void* refCon, bool modal, int32_t* result,
                                   FormBuildArgs args = {});

// Asks the glue to dispose of the window and brings the parent to the front; the form window itself goes
// when the window's message 5 arrives. A form window that never got a window is deleted at once.
void FormWinDestroy(FormWinType* form);
// A reference that knows when the form window has gone; empty for one that is not live.
std::weak_ptr<FormWinType> FormWinWeakRef(const FormWinType* form);
// A form window that has left but whose manager and objects wait for the next turn is freed now: for a
// host that tears down what the form shows and must not be inside the form's own call when it does.
void FormWinFreeRetired(const FormWinType* form);

// ---- The procedures ------------------------------------------------------------------------------------

WinWord FormWindProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                     TFDefWindowProc defProc);
FormWord FormWinMgrProc(FormMgr* fm, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                        FormWord d3);
void AddNotifications(TFWindowRef window);
void RemoveNotifications(TFWindowRef window);
// The notices of a form's window off around a save and on again (the window host's hook).
void FormWinSetNotices(FormMgr& fm, bool on);
void FormNotifyProc(const TFNotice& notice, void* refCon);
// The notices a form window listens to.
const QStringList& FormWinNoticeNames();

// ---- Line-item grids ----------------------------------------------------------------------------------

// What the form window asks of a line-item grid object.
class FormWinTable {
public:
    virtual ~FormWinTable() = default;
    // Builds the grid's rows afresh from the form's data.
    virtual void reInitTable() = 0;
    // Undoes the edits of the row being edited.
    virtual void undoCurrentRowEdits() = 0;
};

// What the form window asks of the register of a register window (the object with id 11901).
class FormWinRegister {
public:
    virtual ~FormWinRegister() = default;
    // The register keeps its edits in a second edit buffer of its own.
    virtual bool editsThroughSecondBuffer() const = 0;
    // The register's own form manager and store connection; nullptr for none.
    virtual FormMgr* registerFormMgr() const = 0;
    virtual store::TFCoreDataAccess* registerConnection() const = 0;
    // Reads the register's lines afresh from the store.
    virtual void refreshRegisterObjects() = 0;
};

// The register of a register window; nullptr for other forms.
FormWinRegister* FormWinGetRegister(const FormWinType* form);
FormWinType* FormWinGetHandleFromReg(const FormWinRegister* reg);

// The grid of the object with the id; nullptr when the object is not a grid.
FormWinTable* peloraTable(const FormWinType* form, int16_t id);
// The form window that shows the grid; nullptr when none does.
FormWinType* FormWinGetHandleFromTable(const FormWinTable* table);
// On the next turn: the grid is built afresh, its row edits undone, and the object invalidated.
void PostTableReInit(FormWinType* form, int16_t id);

// ---- Window-level calls (each does nothing, or answers 0, without a form manager) -----------------------

FormWinType* FormWinFromWindow(TFWindowRef window);
TFWindowRef FormWinGetWindow(const FormWinType* form);
FormMgr* FormWinGetMgr(const FormWinType* form);
void* FormWinGetRefCon(const FormWinType* form);
void FormWinSetRefCon(FormWinType* form, void* refCon);
FormDataRef FormWinGetData(const FormWinType* form);
void FormWinSetData(FormWinType* form, FormDataRef data);
uint32_t FormWinGetRecNo(const FormWinType* form);
void FormWinSetRecNo(FormWinType* form, uint32_t recNo);
QSizeF FormWinGetSize(FormWinType* form);
bool FormWinIsModal(const FormWinType* form);
void FormWinInval(FormWinType* form);
bool FormWinRefresh(FormWinType* form);
void FormWinUndoChanges(FormWinType* form);
bool FormWinValidateCurObj(FormWinType* form, bool report, bool copyData);
FormObj* FormWinGetObj(const FormWinType* form, int16_t id);
bool FormWinValidObjID(const FormWinType* form, int16_t id);
void FormWinInvalObj(FormWinType* form, int16_t id);
bool FormWinRefreshObj(FormWinType* form, int16_t id);
void FormWinShowObj(FormWinType* form, int16_t id);
void FormWinHideObj(FormWinType* form, int16_t id);
// Shows one of a pair of objects and hides the other: b when the flag is set, else a (the transaction
// forms keep a printed and a hand-written document number field in one place).
void SetDocField(FormWinType* form, int16_t a, int16_t b, bool flag);
void FormWinEnableObj(FormWinType* form, int16_t id);
void FormWinDisableObj(FormWinType* form, int16_t id);
// The same for each id of a list ended by 0.
void FormWinShowMultObj(FormWinType* form, std::initializer_list<int16_t> ids);
void FormWinHideMultObj(FormWinType* form, std::initializer_list<int16_t> ids);
void FormWinEnableMultObj(FormWinType* form, std::initializer_list<int16_t> ids);
void FormWinDisableMultObj(FormWinType* form, std::initializer_list<int16_t> ids);
QString FormWinGetObjTitle(const FormWinType* form, int16_t id);
void FormWinSetObjTitle(FormWinType* form, int16_t id, const QString& title);
void FormWinSelectObj(FormWinType* form, int16_t id, int16_t focusType);
void FormWinUndoObj(FormWinType* form, int16_t id);
void FormWinSetObjColor(FormWinType* form, int16_t id, const std::optional<QColor>& fg, int32_t fgMono,
                        const std::optional<QColor>& bk, int32_t bkMono);
void FormWinAddObjFormat(FormWinType* form, int16_t id, uint32_t bits);
void FormWinClearObjFormat(FormWinType* form, int16_t id, uint32_t bits);
void FormWinSetObjFormat(FormWinType* form, int16_t id, uint32_t bits);
void FormWinAttachObjCursor(FormWinType* form, int16_t id, uint16_t cursorID);
void FormWinSetUndoInfo(FormWinType* form, std::shared_ptr<const FormUndoInfo> info, uint16_t size);
// The manager's messages, when the form window exists.
bool FormWinConfirmMsg(FormWinType* form, int16_t id, int16_t index1, int16_t index2);
void FormWinWarnMsg(FormWinType* form, int16_t id, int16_t group, int16_t index);
void FormWinGroupWarnMsg(FormWinType* form, int16_t id, int16_t group, int16_t index);
// -1 without a form manager.
int16_t FormWinGetCurObj(const FormWinType* form);
bool FormWinSave(FormWinType* form, int16_t group, int16_t index1, int16_t index2);
bool FormWinSaveNRestart(FormWinType* form, bool ask, int16_t value, int16_t group, int16_t index1,
                         int16_t index2);
bool FormWinClose(FormWinType* form, FormSaveActionType saveAction, FormCloseActionType closeAction);
// Closes without saving.
bool FormWinAbort(FormWinType* form);
bool FormWinRestart(FormWinType* form, int16_t firstField);
void FormWinSetTitle(FormWinType* form, const QString& title);
void FormWinChangeWindowID(FormWinType* form, int16_t id);
// Puts the window's form at the top third of the room it is placed in (the workspace for a window it
// hosts, else the main screen's available area), centred across.
void FormWinCenterWindow(FormWinType* form);
// Moves every object to the position set; nothing for the current id without force.
void FormWinRepositionObjs(FormWinType* form, int16_t posID, bool force);
// Menu commands: the form manager first, then cut, copy, paste, undo changes, new and delete.
bool FormWinDoCommand(TFWindowRef window, int32_t command, bool fromUser);
void FormWinMenuNew(TFWindowRef window);
void FormWinMenuDelete(TFWindowRef window);
bool FormWinScrollWheel(FormWinType* form, const FormEvent* event);
bool FormWinRotate(FormWinType* form, const FormEvent* event);
bool FormWinSwipe(FormWinType* form, const FormEvent* event);
bool FormWinMagnify(FormWinType* form, const FormEvent* event);

// The border of a form: two thirds of the small system font's height.
double FormWinBorder();
