#pragma once

// A form nested in one object of another form: its objects have a form manager and a client procedure of
// their own, while focus, keys, accelerators, commands, drawing and validation still go through the parent
// form. A panel is swapped by giving the sub-form new data and a new client procedure.

#include "forms/FormBuild.h"
#include "forms/FormData.h"
#include "forms/FormMgr.h"

#include <QRectF>

#include <functional>
#include <memory>

class FormWinType;
class SubForm;

// What a sub-form tells its holder (first value, second value).
enum SubFormMsg : int16_t {
    kSubFormFocusLeaves = 0,  // the key that moves on (9, 25 or 0), the focus type
    kSubFormKey = 1,          // the object id, the key record (a FormKeyRecord**)
    kSubFormGotFocus = 2,     // 0, 0
    kSubFormFocusRequest = 3, // an object asked for the focus while none had it
    kSubFormIsMainWindow = 4, // whether the form's window is the main window
};

// The manager message that tells the client the sub-form is made: the client builds its panel and answers
// 0, or answers non-zero when it could not.
inline constexpr int16_t kFMSubFormMade = 53;

using SubFormParentProc = std::function<FormWord(SubForm* sub, int16_t message, FormWord a, FormWord b)>;

class SubForm {
public:
    // Makes the sub-form and its first panel; the sub-form is made even when the panel is not.
    SubForm(FormObj* holder, SubFormParentProc parentProc, const QRectF& rect, TFWindowRef parent,
            FormDataRef subData, FormMgrProc clientProc);
    ~SubForm();
    SubForm(const SubForm&) = delete;
    SubForm& operator=(const SubForm&) = delete;

    // Replaces the form manager and builds the new panel; answers whether it was built and refreshed.
    bool reinit(FormDataRef subData, FormMgrProc clientProc);
    // Invalidates the old panel's area, then `reinit`.
    bool update(FormDataRef subData, FormMgrProc clientProc);
    // Deletes the form manager and its objects.
    void closeFormMgr();

    FormObj* hParentObj() const { return hParentObj_; }
    const SubFormParentProc& parentProc() const { return parentProc_; }
    FormMgr* hFormMgr() const { return hFormMgr_.get(); }
    const QRectF& rect() const { return rect_; }
    void setRect(const QRectF& rect) { rect_ = rect; }
    TFWindowRef parent() const { return parent_; }
    const FormMgrProc& clientProc() const { return clientProc_; }

    // The procedure of the sub-form's form manager.
    FormWord mgrProc(FormMgr* fm, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                     FormWord d3);

private:
    FormWord tellParent(int16_t message, FormWord a = 0, FormWord b = 0);

    FormObj* hParentObj_ = nullptr; // the holder, which owns the sub-form
    SubFormParentProc parentProc_;
    std::unique_ptr<FormMgr> hFormMgr_;
    QRectF rect_;
    TFWindowRef parent_ = nullptr;
    FormMgrProc clientProc_;
};

// The form window record of the parent window; nullptr when it has none.
FormWinType* SubFormGetParentFormWin(const SubForm* sub);
// Builds the panel from the form `formID` (positions `rectID`, the form's own when 0) and moves it to the
// sub-form's origin; answers whether the build succeeded.
bool SubFormSetOffsetsV(SubForm* sub, int16_t formID, int16_t rectID, FormBuildArgs& args);
// The same with the building step given: it fills the sub-form's manager with objects placed relative to
// the panel and answers whether it succeeded.
bool SubFormBuildPanel(SubForm* sub, const std::function<bool(FormMgr* fm)>& build);
// Sends `message` to each object in order. Mode 0 stops at the first non-zero answer, 1 at the first zero
// answer, 2 asks all; answers the last answer, 0 without objects.
FormWord SubFormQueryObjs(SubForm* sub, int16_t message, FormWord d1, FormWord d2, int16_t mode);
// Puts the focus into the sub-form (back on its focused object unless `selectFirst`); answers whether one
// of its objects has the focus.
bool SubFormSelect(SubForm* sub, int16_t focusType, bool selectFirst);
// The key itself when an object of the sub-form takes it as its accelerator, else 0.
uint16_t SubFormCheckForAccel(SubForm* sub, uint16_t key);

// Pass-throughs to the sub-form's form manager; without one they do nothing and answer 0.
void SubFormWindowKeynessChanged(SubForm* sub);
bool SubFormKeyDown(SubForm* sub, uint16_t key, uint32_t when);
int SubFormMenuDelete(SubForm* sub);
int SubFormMenuNew(SubForm* sub);
bool SubFormDoMenuCommand(SubForm* sub, int32_t command, bool fromUser);
bool SubFormClick(SubForm* sub, const FormEvent* event);
bool SubFormDoAccelerator(SubForm* sub, uint16_t key);
bool SubFormExit(SubForm* sub, bool validate);
bool SubFormValidate(SubForm* sub, bool report, bool copyData);
void SubFormNotifyObjs(SubForm* sub, int16_t message, const FormNotify* data);
void SubFormOffsetRect(SubForm* sub, int16_t dx, int16_t dy);
void SubFormHide(SubForm* sub);
void SubFormShow(SubForm* sub);
void SubFormDraw(SubForm* sub, const QRectF& rect);
