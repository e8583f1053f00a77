/*
 * Runs a form nested in an object of another form by giving it a form manager of its own and
 * routing messages between the two. The manager's messages arrive in mgrProc, which takes focus,
 * key and main-window matters to the holder through tellParent and hands what is not settled there
 * to the client procedure. In the other direction, the free functions let the parent form drive
 * the nested manager, and they accept a null sub-form or a missing manager. A panel change
 * replaces the manager, so a FormMgr pointer kept from before reinit or closeFormMgr must not be
 * used again.
 */
#include "forms/SubForm.h"

#include "forms/FormWin.h"
#include "printing/engine/Invalidation.h"

namespace {

constexpr uint16_t kTabKey = 9;
constexpr uint16_t kBackTabKey = 25;
constexpr int16_t kFMAlwaysYes = 34;

} // namespace

SubForm::SubForm(FormObj* holder, SubFormParentProc parentProc, const QRectF& rect, TFWindowRef parent,
                 FormDataRef subData, FormMgrProc clientProc)
    : hParentObj_(holder), parentProc_(std::move(parentProc)), rect_(rect), parent_(parent) {
    // The answer is dropped here, and hFormMgr() alone does not tell the outcome: it is set even
    // when the client failed to build its panel.
    reinit(subData, std::move(clientProc));
}

SubForm::~SubForm() = default;

void SubForm::closeFormMgr() {
    hFormMgr_.reset();
}

bool SubForm::reinit(FormDataRef subData, FormMgrProc clientProc) {
    // The connection comes from the form in the parent window. Without a window, a form record or
    // a manager there, the new manager is made with a null connection.
    FormWinType* win = SubFormGetParentFormWin(this);
    store::TFCoreDataAccess* connection =
        win && win->formMgr ? FormMgrGetConnection(win->formMgr.get()) : nullptr;
    // The old manager goes while the old client procedure is still in place, so nothing it sends
    // during its destruction can reach the new client, which does not know the old objects.
    hFormMgr_.reset();
    clientProc_ = std::move(clientProc);
    // Capturing `this` holds because the sub-form owns the manager and cannot be copied.
    hFormMgr_ = FormMgrCreate(connection, 0, nullptr, nullptr, subData, 0, false,
                              [this](FormMgr* fm, int16_t message, FormObj* object, int16_t id, FormWord d1,
                                     FormWord d2,
                                     FormWord d3) { return mgrProc(fm, message, object, id, d1, d2, d3); });
    if (!hFormMgr_)
        return false;
    // The back pointers and the window are set before the client hears kFMSubFormMade, because it
    // builds its objects during that call.
    FormMgrSetRefCon(hFormMgr_.get(), this);
    hFormMgr_->holderObj = hParentObj_;
    FormMgrSetWindow(hFormMgr_.get(), parent_);
    // The client is called directly, not through mgrProc. With an empty client or a non-zero
    // answer the new manager stays in place, but is not refreshed.
    if (!clientProc_ ||
        clientProc_(hFormMgr_.get(), kFMSubFormMade, nullptr, 0, reinterpret_cast<FormWord>(this), 0, 0) != 0)
        return false;
    return FormMgrRefresh(hFormMgr_.get());
}

bool SubForm::update(FormDataRef subData, FormMgrProc clientProc) {
    // The area is read at this moment: after a setRect it is the new rectangle that gets
    // invalidated, not the one the old panel filled.
    if (hFormMgr_ && parent_)
        CQ_InvalidateRect(parent_, rect_);
    return reinit(subData, std::move(clientProc));
}

FormWord SubForm::tellParent(int16_t message, FormWord a, FormWord b) {
    return parentProc_ ? parentProc_(this, message, a, b) : 0;
}

FormWord SubForm::mgrProc(FormMgr* fm, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                          FormWord d3) {
    auto client = [&]() -> FormWord {
        return clientProc_ ? clientProc_(fm, message, object, id, d1, d2, d3) : 0;
    };
    switch (message) {
    // Direction 1 becomes Tab (9), -1 becomes back-tab (25) and other values become 0. The
    // holder's answer is not used.
    case kFMFocusPastEnd:
        // The focus leaves the sub-form rather than going round its own objects.
        tellParent(kSubFormFocusLeaves, d1 == 1 ? kTabKey : d1 == -1 ? kBackTabKey : 0, d2);
        return 1;
    case kFMFocusEnters:
        // The holder hears of the focus first, but the client's answer is the one returned.
        tellParent(kSubFormGotFocus);
        return client();
    case kFMFocusRequestNoFocus:
        return tellParent(kSubFormFocusRequest);
    case kFMKey:
        // The parent form may take the key (an accelerator, the default button).
        if (const FormWord taken = tellParent(kSubFormKey, id, d1))
            return taken;
        return client();
    case kFMIsMainWindow:
        return tellParent(kSubFormIsMainWindow);
    case kFMAlwaysYes:
        return 1;
    default:
        return client();
    }
}

FormWinType* SubFormGetParentFormWin(const SubForm* sub) {
    return sub && sub->parent() ? FormWinFromWindow(sub->parent()) : nullptr;
}

bool SubFormBuildPanel(SubForm* sub, const std::function<bool(FormMgr* fm)>& build) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    if (!fm)
        return false;
    // The manager is shown again after a failed build too, so each hide keeps its matching show.
    HideFM(fm, false);
    // Objects are moved once, after a successful build, by the whole part of the origin: 12.7 and
    // 40.2 move them by 12 and 40.
    const bool built = build(fm);
    // The resource places the objects relative to the panel.
    if (built)
        FMOffsetAllObjs(fm, double(int16_t(sub->rect().x())), double(int16_t(sub->rect().y())));
    ShowFM(fm, false);
    return built;
}

bool SubFormSetOffsetsV(SubForm* sub, int16_t formID, int16_t rectID, FormBuildArgs& args) {
    return SubFormBuildPanel(sub, [&](FormMgr* fm) {
        // A rectID of 0 falls back to formID: form 500 with rectID 0 takes its positions from 500.
        // Fractions of the panel size are cut off.
        return BuildFormFromResource(nullptr, fm, formID, rectID ? rectID : formID, nullptr,
                                     int16_t(sub->rect().width()), int16_t(sub->rect().height()), args);
    });
}

FormWord SubFormQueryObjs(SubForm* sub, int16_t message, FormWord d1, FormWord d2, int16_t mode) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    if (!fm || !fm->state)
        return 0;
    FormWord answer = 0;
    // A copy: an object's answer may change the list.
    const std::vector<FormObjInfo> infos = fm->state->objInfos();
    for (const FormObjInfo& info : infos) {
        if (!info.formObj())
            continue;
        answer = info.formObj()->objProc(message, d1, d2, 0);
        // With answers 0, 5, 7, mode 0 stops at 5, mode 1 stops at the first 0, and mode 2 runs
        // through and answers 7.
        if ((mode == 0 && answer != 0) || (mode == 1 && answer == 0))
            break;
    }
    return answer;
}

bool SubFormSelect(SubForm* sub, int16_t focusType, bool selectFirst) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    if (!fm)
        return false;
    const bool hadFocus = FormMgrGetCurObj(fm) != nullptr;
    // Without a focused object there is nothing to go back to, so the first object is selected
    // even when `selectFirst` is false.
    if (!selectFirst && hadFocus) {
        FormMgrReselectCurObj(fm, focusType);
    } else if (hadFocus) {
        FormMgrSelectFirstObj(fm, 0, focusType);
    } else {
        // Running past the last object must not report the focus leaving.
        ++fm->restartDepth;
        FormMgrSelectFirstObj(fm, 0, focusType);
        --fm->restartDepth;
    }
    return FormMgrGetCurObj(fm) != nullptr;
}

uint16_t SubFormCheckForAccel(SubForm* sub, uint16_t key) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    // Index 0 is a match as well; only a negative index means that no object has the key.
    return fm && FormMgrFindAccelObj(fm, key) >= 0 ? key : 0;
}

void SubFormWindowKeynessChanged(SubForm* sub) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        WindowKeynessChanged(fm);
}

bool SubFormKeyDown(SubForm* sub, uint16_t key, uint32_t when) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    return fm && FormMgrKeyDown(fm, key, when);
}

int SubFormMenuDelete(SubForm* sub) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        FormMgrMenuDelete(fm);
    // The answer is 1 even when there was no manager to pass the command to.
    return 1;
}

int SubFormMenuNew(SubForm* sub) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        FormMgrMenuNew(fm);
    return 1;
}

bool SubFormDoMenuCommand(SubForm* sub, int32_t command, bool fromUser) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    return fm && FormMgrDoCommand(fm, command, fromUser);
}

bool SubFormClick(SubForm* sub, const FormEvent* event) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    return fm && FormMgrClick(fm, event);
}

bool SubFormDoAccelerator(SubForm* sub, uint16_t key) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    return fm && FormMgrDoAccelerator(fm, key);
}

bool SubFormExit(SubForm* sub, bool validate) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    // A sub-form without a manager answers true, so an empty panel does not keep the parent form
    // from being left. SubFormValidate follows the same rule.
    return !fm || FormMgrExit(fm, validate);
}

bool SubFormValidate(SubForm* sub, bool report, bool copyData) {
    FormMgr* fm = sub ? sub->hFormMgr() : nullptr;
    return !fm || FormMgrValidateCurObj(fm, report, copyData);
}

void SubFormNotifyObjs(SubForm* sub, int16_t message, const FormNotify* data) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        FormMgrNotifyObjs(fm, message, data);
}

// Only the objects move. The stored rectangle, which update and SubFormBuildPanel use, changes
// through setRect alone.
void SubFormOffsetRect(SubForm* sub, int16_t dx, int16_t dy) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        FMOffsetAllObjs(fm, dx, dy);
}

void SubFormHide(SubForm* sub) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        FormMgrHide(fm);
}

void SubFormShow(SubForm* sub) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        FormMgrShow(fm);
}

void SubFormDraw(SubForm* sub, const QRectF& rect) {
    if (FormMgr* fm = sub ? sub->hFormMgr() : nullptr)
        FormMgrPaint(fm, rect);
}
