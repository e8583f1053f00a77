/*
 * Creates, runs and frees form windows, each a FormWinType that ties together a form manager, a
 * window and a client procedure. Creation registers the form in a table of live forms, builds its
 * objects and window, sends kFWInit and then runs the manager. Window messages come in through
 * FormWindProc and go mostly to the manager, whose own messages come back through FormWinMgrProc
 * to the controller and then the client; notices arrive through FormNotifyProc. A client or
 * controller may close the form during such a call, so raw pointers are checked against the live
 * table again before they are used further. Closing moves the form from the live table to the
 * retired one, and the event loop frees it later.
 */
#include "forms/FormWin.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "core/base/Undo.h"
#include "dict/gen/ResourcesLayouts.h"
#include "forms/FormBuild.h"
#include "forms/FormObj.h"
#include "forms/FormWindowHost.h"
#include "objects/StoreSaveBridge.h"
#include "printing/engine/DrawingObjects.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QRectF>
#include <QTimer>

#include <unordered_map>

namespace {

// Form windows not yet owned by a window, and those whose window owns them: freed at window message 5.
std::unordered_map<const FormWinType*, std::shared_ptr<FormWinType>>& liveForms() {
    // The raw pointer serves as a key and is only compared, so a form that has already gone can be
    // looked up without reading its memory.
    static std::unordered_map<const FormWinType*, std::shared_ptr<FormWinType>> forms;
    return forms;
}

// A reference that knows when its form window has gone, even if another takes its address.
std::weak_ptr<FormWinType> weakForm(const FormWinType* form) {
    auto found = liveForms().find(form);
    // A null or unknown form gives an empty reference, whose lock() answers null.
    return found == liveForms().end() ? std::weak_ptr<FormWinType>() : found->second;
}

// Form windows that have left, kept until the next turn.
std::unordered_map<const FormWinType*, std::shared_ptr<FormWinType>>& retiredForms() {
    static std::unordered_map<const FormWinType*, std::shared_ptr<FormWinType>> forms;
    return forms;
}

// Drops a retired form when it is itself destroyed. The single shot's closure holds it, so the
// form is let go whether the closure has run or was thrown away. It can't be copied, because the
// end of each copy would release the form early.
struct RetiredRelease {
    explicit RetiredRelease(const std::shared_ptr<FormWinType>& form) : form(form) {}
    ~RetiredRelease() {
        // The strong reference keeps the form alive while its table entry is erased. If it is the
        // last one, the form's destructor runs after the erase is complete and may use the table
        // again.
        const std::shared_ptr<FormWinType> gone = form.lock();
        if (!gone)
            return;
        auto found = retiredForms().find(gone.get());
        if (found != retiredForms().end() && found->second == gone)
            retiredForms().erase(found);
    }
    RetiredRelease(const RetiredRelease&) = delete;
    RetiredRelease& operator=(const RetiredRelease&) = delete;
    std::weak_ptr<FormWinType> form;
};

// A retired form is no longer live, though its memory stays until it is released. Code that keeps
// a form past the current event takes weakForm instead, since a later form can get the same
// address.
bool isLive(const FormWinType* form) {
    return form && liveForms().count(form) != 0;
}

// The form window as the resource build sees it: the window item makes the window through the glue.
class ResourceBuildWindow : public FormBuildWindow {
public:
    explicit ResourceBuildWindow(FormWinType& form) : form_(form) {}
    int16_t windowID() const override { return form_.windowID; }
    TFWindowRef window() const override { return form_.window; }
    // Answers only whether a window was made; the window itself is found through window(), because
    // CreateFormWindow stores it in the form.
    bool createFormWindow(const FormWindowRequest& request) override {
        return CreateFormWindow(form_.formMgr.get(), request.windowID, request.zoomable, request.notResizable,
                                request.modal, request.title, request.nibName,
                                request.controllerClass) != nullptr;
    }
    bool controllerOwnsForm() const override { return form_.controller != nullptr; }
    void setTitle(const QString& title) override { FormWinSetTitle(&form_, title); }
    void setPositionSetID(int16_t id) override { form_.posID = id; }
    // The form view takes Tab itself and moves the focus in the form manager's order.
    void setNextKeyView(QObject*, QObject*) override {}

private:
    FormWinType& form_;
};

// The builder in use until SetFormWinBuilder puts another in its place.
bool BuildFromResource(FormWinType& form, int16_t formID, int16_t posID, FormBuildArgs& args) {
    // The adapter holds a plain reference to the form and lives just for this call.
    ResourceBuildWindow window(form);
    return BuildFormFromResource(&window, form.formMgr.get(), formID, posID, nullptr, 0, 0, args);
}

// Hands out a reference so that SetFormWinBuilder can replace the procedure. An empty procedure
// makes createAndRun fail.
FormWinBuildProc& builder() {
    static FormWinBuildProc proc = &BuildFromResource;
    return proc;
}

// Packs a pointer into a message word. What it points to must last until the send returns, as with
// the local windowID that createAndRun lends to the client.
FormWord word(const void* pointer) {
    return reinterpret_cast<FormWord>(pointer);
}

template <class T>
T* pointerOf(WinWord w) {
    return reinterpret_cast<T*>(w);
}

// Checks for null but not against the live table, so the form must still exist. The window-level
// calls below rest on this: with a null form they do nothing or answer an empty value.
FormMgr* mgrOf(const FormWinType* form) {
    return form ? form->formMgr.get() : nullptr;
}

void installGlueHooks() {
    // The static's initializer runs once, so creating further forms doesn't set the hooks again.
    static const bool done = [] {
        GlueHooks& hooks = glueHooks();
        hooks.formHost = [](FormWinType* form) -> QObject* {
            // The controller is read only after the live check; a form that has left has no host
            // object.
            return isLive(form) && form->controller ? form->controller->formsHostObject() : nullptr;
        };
        hooks.formsCloseHostWindow = [](QObject* host) {
            // The hook gets a plain QObject, and a host that is not a FormsDelegate is passed
            // over.
            if (auto* delegate = dynamic_cast<FormsDelegate*>(host))
                delegate->formsCloseHostWindow();
        };
        return true;
    }();
    (void)done;
}

// A form window leaves: the client hears it at once; the manager and its objects are freed on the next
// turn, since the close often runs inside one of the objects (a button's click) and inside the manager.
void retire(FormWinType* form) {
    // A form already retired is not found here, so a second call does nothing.
    auto found = liveForms().find(form);
    if (found == liveForms().end())
        return;
    // Ownership moves to the local variable before the entry goes. The client then hears of the
    // deletion with the form no longer live, so a FormWinDestroy from inside that message returns
    // at once.
    std::shared_ptr<FormWinType> leaving = std::move(found->second);
    liveForms().erase(found);
    leaving->announceDeletion();
    // With no application object there is no next turn to wait for, and the form is freed as this
    // function returns.
    if (!QCoreApplication::instance())
        return;
    const FormWinType* key = leaving.get();
    // The table now holds the strong reference; the single shot below holds just a weak one, so
    // FormWinFreeRetired can free the form earlier.
    retiredForms().emplace(key, leaving);
    // Freed when the single shot goes, unless its host freed it first.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [release = std::make_shared<RetiredRelease>(leaving)] {});
}

// The calculator tape opened over one of this window's amount fields goes with the window's focus.
void closeCalcTapeOf(TFWindowRef window) {
    TFWindowRef tape = FindOurWindow(kWinTypeCalcTape, 0, false);
    // A tape whose parent is another window stays open.
    if (tape && window && tape->parent() == window)
        WinClose(tape);
}

// The form window's own handling of the save-and-close sequence of window message 11.
WinWord closeForm(FormMgr* fm, bool ask) {
    // Answers 0 when the save and close went through and 1 when it did not, for instance 1 if
    // FormMgrSaveNClose answers false.
    if (ask)
        return FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormAskSave, kFormClose, true, 5, 6, 0, 0) ? 0 : 1;
    // Without asking, edits are not saved and the answer is 0 whatever the manager reports.
    FormMgrSaveNClose(fm, kFormSaveMsgGroup, kFormDontSave, kFormClose, true, 0, 0, 0, 0);
    return 0;
}

void setUpFormWinCursorRgn(FormMgr* fm, CursorRgnRecord* record) {
    if (!record || !record->rect)
        return;
    const QPointF point(record->x, record->y);
    // Where the manager has no region for the point, its special region is used. The argument of
    // value_or is evaluated in either case, so the special region is asked for every time.
    QRectF rect = FormMgrGetCursorRgn(fm, &point).value_or(FormMgrGetSpecialCursorRgn(fm));
    // Moves the region from form view to global coordinates: with the view's origin at global
    // (200, 100), a region at (10, 5) ends up at (210, 105).
    rect.translate(TFFormWindowHost().formViewToGlobal(fm->state->window, QPointF(0, 0)));
    *record->rect = rect;
}

// Another connection saved the company: objects this connection holds are refreshed from the store.
void refreshFromRemoteSave(store::TFCoreDataAccess* connection, const TFNotice& notice) {
    // Only an edit connection is brought up to date; for others the cache below is left alone too.
    if (!connection || !connection->isEditConnection())
        return;
    const auto* save = notice.value(objects::kOriginalNotificationKey).pointerAs<const store::SaveNotice>();
    store::Context* context = connection->managedObjectContext();
    if (save && context) {
        const auto refresh = [context](const QList<store::SavedObject>& saved, bool merge) {
            for (const store::SavedObject& s : saved) {
                // Looks only among objects the context already holds. One that is not registered,
                // or is still a fault, is skipped, so a remote save loads nothing new here.
                store::ObjectPtr object = context->registeredObject(s.id);
                if (object && !object->isFault())
                    context->refreshObject(object, merge);
            }
        };
        refresh(save->updated, true);
        refresh(save->deleted, false);
    }
    // Runs even when the notice carried no save details, so the cache is dropped after each notice
    // that reaches an edit connection.
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(connection))
        helper->resetEdListCache();
}

bool isLocalNotice(const TFNotice& notice) {
    // A notice without an object counts as local.
    return notice.object.isNull() || notice.object.text() == kNotificationSourceLocal;
}

// Builds and runs; answers the running window or nothing (then the form window is gone).
FormWinType* createAndRun(FormsDelegate* controller, int16_t formID, int16_t posID, FormWinProc proc,
                          FormDataRef data, uint32_t recNo, TFWindowRef parent, FormWord initValue,
                          void* refCon, bool modal, int32_t* result, FormBuildArgs& args) {
    installGlueHooks();
    auto owned = std::make_shared<FormWinType>();
    FormWinType* form = owned.get();
    // The table is the form's one owner from here on. The form must be in it before the first
    // message, because CreateFormWindow and FormWinMgrProc ignore forms that are not live.
    liveForms().emplace(form, std::move(owned));
    form->controller = controller;
    form->clientProc = std::move(proc);
    form->refCon = refCon;

    // The client may write another number through the pointer. With formID 300 and a client that
    // writes 512, the window is numbered 512 while the form is still built from resource 300.
    int16_t windowID = formID;
    form->send(kFWWindowID, nullptr, 0, word(&windowID));
    form->windowID = windowID;

    form->formMgr = FormMgrCreate(nullptr, windowID, nullptr, parent, data, recNo, modal, &FormWinMgrProc);
    FormMgr* fm = form->formMgr.get();
    const double border = FormWinBorder();
    FormMgrSetBorder(fm, QSizeF(border, border));
    // The way back from the manager to the form. CreateFormWindow and FormWinMgrProc both depend
    // on it, so it is set before the builder runs.
    FormMgrSetRefCon(fm, form);

    // A builder that answers true but has made no window counts as a failure, since everything
    // after this needs form->window.
    bool ok = builder() && builder()(*form, formID, posID, args) && form->window;
    if (ok) {
        form->posID = posID;
        // Run.
        ok = form->send(kFWInit, nullptr, 0, initValue, 0) == 0;
        // A nonzero answer to kFWInit turns the form down; it is then destroyed below without
        // having run.
        if (ok) {
            // The limits are worked out and passed to the window host before the run starts.
            FormCalcMinMaxInfo(fm);
            TFFormWindowHost().formSizeLimitsChanged(form->window);
            QPointer<QObject> window = form->window;
            const int32_t answer = FormMgrRun(fm, 1, true, parent);
            // The run may have ended the form window (a modal form closes before it answers).
            if (modal || answer == -1) {
                // A modeless form writes *result only for -1. After a good start the caller's
                // value stays as it was.
                if (result)
                    *result = answer;
            }
            ok = answer != -1;
        }
    }
    // A modal form is finished by now, so the caller gets null even after success and reads the
    // outcome from *result. The live check leaves alone a form that the run already closed.
    if (!ok || modal) {
        if (isLive(form))
            FormWinDestroy(form);
        return nullptr;
    }
    // A modeless form can also be closed while it starts, and then its pointer must not reach the
    // caller.
    return isLive(form) ? form : nullptr;
}

} // namespace

// ---- The form window -----------------------------------------------------------------------------------

FormWinType::~FormWinType() {
    // Covers a form that is freed without passing through retire; after retire the flag makes this
    // do nothing.
    announceDeletion();
}

void FormWinType::announceDeletion() {
    // The flag is set before the message goes out, so the client hears kFWDeleted once even if its
    // handler leads back here.
    if (announced_)
        return;
    announced_ = true;
    if (formMgr) {
        // The objects report to no form window from now on.
        FormMgrSetRefCon(formMgr.get(), nullptr);
        // The manager still exists at this point, so the client gets the data pointer with the
        // message. A form that never had a manager sends no kFWDeleted.
        send(kFWDeleted, nullptr, 0, word(FormMgrGetData(formMgr.get()).ptr));
    }
}

FormWord FormWinType::send(int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                           FormWord d3) {
    // Without a client procedure the answer is 0, which accepts kFWInit and lets kFMClose destroy
    // the form.
    return clientProc ? clientProc(this, message, object, id, d1, d2, d3) : 0;
}

// Gives back the procedure that was in use, so that the caller can restore it later.
FormWinBuildProc SetFormWinBuilder(FormWinBuildProc proc) {
    FormWinBuildProc previous = std::move(builder());
    builder() = std::move(proc);
    return previous;
}

double FormWinBorder() {
    const int plain = FontMetricsPlain().height;
    // The division is done in whole numbers before the conversion: a font height of 16 gives 32 /
    // 3, so a border of 10.0.
    return double((2 * plain) / 3);
}

QString FormWinDefaultNib(bool zoomable, bool notResizable, bool modal) {
    // Modal is decided first, then notResizable. The zoomable flag counts only for a resizable
    // document window.
    if (modal)
        return QString::fromLatin1(notResizable ? kNibModalNoResize : kNibModal);
    if (notResizable)
        return QString::fromLatin1(kNibDocumentNoResize);
    return QString::fromLatin1(zoomable ? kNibDocument : kNibDocumentNoZoom);
}

TFWindowRef CreateFormWindow(FormMgr* fm, int16_t windowID, bool zoomable, bool notResizable, bool modal,
                             const QString& title, const QString& nibName, const QString& controllerClass) {
    // The form comes from the manager's refCon, so this works only after createAndRun has set it
    // and before announceDeletion clears it.
    auto* form = static_cast<FormWinType*>(FormMgrGetRefCon(fm));
    if (!isLive(form))
        return nullptr;
    GlueWindowRecord record;
    record.proc = &FormWindProc;
    record.title = title.isEmpty() ? QStringLiteral("untitled form") : title;
    record.windowType = kWinTypeForm;
    record.windowNum = windowID;
    record.nibName = nibName.isEmpty() ? FormWinDefaultNib(zoomable, notResizable, modal) : nibName;
    record.controllerClass = controllerClass;
    // An unregistered controller class does not stop the window: the name is logged and cleared,
    // and the window is made without it.
    if (!controllerClass.isEmpty() && !IsWindowControllerClassRegistered(controllerClass)) {
        DebugNSPrint(QStringLiteral("No window controller class \"%1\" for form %2: using %3\n")
                         .arg(controllerClass)
                         .arg(windowID)
                         .arg(QString::fromLatin1(kDefaultWindowControllerClass)));
        record.controllerClass.clear();
    }
    // The flag tells the glue whether the form has a parent window.
    record.createFlag = FormMgrGetParent(fm) ? 1 : 0;
    // A form with a controller may bring its own window controller; the record keeps its default
    // otherwise.
    if (form->controller)
        record.controller = form->controller->formsWindowControllerForFormWin(form);
    TFWindowRef window = GlueLowGetNSWindow(record);
    if (!window)
        return nullptr;
    // Links window, form and manager to each other before notices are switched on. FormWindProc
    // and FormNotifyProc both find the form through the window, so a message that comes before
    // this line finds no live form and gets default handling.
    SetFormWinType(window, form);
    form->window = window;
    FormMgrSetWindow(fm, window);
    AddNotifications(window);
    return window;
}

FormWinType* FormWinCreate(FormsDelegate* controller, int16_t formID, FormWinProc proc, FormDataRef data,
                           uint32_t recNo, TFWindowRef parent, int16_t, FormWord initValue, void* refCon,
                           bool modal, int32_t* result, FormBuildArgs args) {
    // The form's own number doubles as the position set. The unnamed int16_t parameter is not
    // used.
    return createAndRun(controller, formID, formID, std::move(proc), data, recNo, parent, initValue, refCon,
                        modal, result, args);
}

FormWinType* FormWinMultiPosCreate(FormsDelegate* controller, int16_t formID, int16_t posID, FormWinProc proc,
                                   FormDataRef data, uint32_t recNo, TFWindowRef parent, int16_t,
                                   FormWord initValue, void* refCon, bool modal, int32_t* result,
                                   FormBuildArgs args) {
    // The form resource and its position set are chosen apart, so one form can be laid out in
    // several ways.
    return createAndRun(controller, formID, posID, std::move(proc), data, recNo, parent, initValue, refCon,
                        modal, result, args);
}

std::weak_ptr<FormWinType> FormWinWeakRef(const FormWinType* form) {
    // For callers that keep a form beyond the current call. A retired form gives an empty
    // reference, even while it waits to be freed.
    return weakForm(form);
}

void FormWinFreeRetired(const FormWinType* form) {
    // Frees a retired form now instead of on the next turn, so it must not be called from inside
    // that form's manager or objects. A form that is not retired is left as it is.
    auto found = retiredForms().find(form);
    if (found == retiredForms().end())
        return;
    // Taken out first: the objects' last messages may reach the table again.
    const std::shared_ptr<FormWinType> leaving = std::move(found->second);
    // The form goes when the local reference does, at the end of this function. The single shot
    // still pending then finds its weak reference empty and does nothing.
    retiredForms().erase(found);
}

void FormWinDestroy(FormWinType* form) {
    if (!isLive(form))
        return;
    // Read first, because once the window is disposed of the form has normally been retired.
    TFWindowRef parent = form->formMgr ? FormMgrGetParent(form->formMgr.get()) : nullptr;
    // Disposal normally brings kWMDestroyed to FormWindProc, which cuts the links and retires the
    // form.
    if (QObject* window = form->window) {
        GlueDisposeWindow(window);
    }
    // A window that never took the form window (or could not free it) leaves it here.
    if (isLive(form) && (!form->window || GetFormWinType(form->window) != form))
        retire(form);
    // Done last, when the form's own window has gone.
    if (parent)
        SelectReferencedWindow(parent);
}

// ---- The procedures ------------------------------------------------------------------------------------

WinWord FormWindProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                     TFDefWindowProc defProc) {
    FormWinType* form = GetFormWinType(window);
    // fm stays null unless the form is live, so the cases below can use form and fm without asking
    // again.
    FormMgr* fm = isLive(form) ? form->formMgr.get() : nullptr;
    // Handled before the test for fm, because a window without a live form must still lose its
    // links and its tape.
    if (message == kWMDestroyed) {
        closeCalcTapeOf(window);
        SetFormWinType(window, nullptr);
        WinSetRefCon(window, nullptr);
        if (isLive(form)) {
            // Both directions are cut before retire sends kFWDeleted, so the client can't get from
            // the form to the dying window or back.
            form->window = nullptr;
            retire(form);
        }
        return 0;
    }
    if (!fm)
        return defProc(window, message, wParam, lParam);
    switch (message) {
    case kWMActivate: {
        // Default handling and the focus change may run code that closes the form. The comparison
        // below reads no member of the form: kWMDestroyed sets the window's form to null, so a
        // closed form no longer matches.
        defProc(window, message, wParam, lParam);
        WindowKeynessChanged(fm);
        if (GetFormWinType(window) == form)
            form->send(kFWActivate, nullptr, 0, wParam != 0 ? 1 : 0);
        // Runs on activation and on deactivation alike, whatever became of the form.
        closeCalcTapeOf(window);
        return 0;
    }
    case kWMCommand:
        // lParam carries the command number and wParam whether the user gave it.
        return FormWinDoCommand(window, int32_t(lParam), wParam != 0) ? 1 : 0;
    case kWMPaint:
        // Nothing is painted while the manager is marked unstable; the message still counts as
        // handled.
        if (!fm->unstable && lParam)
            FormMgrPaint(fm, *pointerOf<const QRectF>(lParam));
        return 0;
    case kWMSize:
        // The manager takes the new size only with a wParam of 0; default handling follows in
        // either case.
        if (wParam == 0 && lParam)
            FormMgrSize(fm, *pointerOf<const QSizeF>(lParam));
        return defProc(window, message, wParam, lParam);
    case kWMValidateMenu: {
        // The glue hands over the item as menu validation sees it; the form takes its tag.
        auto* validated = pointerOf<TFValidatedItem>(lParam);
        return validated && FormMgrValidateUserInterfaceItem(fm, FormMenuItem{validated->tag(), validated})
                   ? 1
                   : 0;
    }
    case kWMKey:
    case kWMSpecialKey: // accelerator codes take the same way: the current object, then the form
        return FormMgrKeyDown(fm, uint16_t(wParam), uint32_t(lParam)) ? 1 : 0;
    case kWMSysCommand:
        // The low four bits are ignored in the comparison: a code of 0x1235 is compared as 0x1230.
        if ((wParam & 0xFFF0) == kSCClose)
            return closeForm(fm, true);
        return defProc(window, message, wParam, lParam);
    case kWMSaveAndClose:
        // A wParam of 0 closes without asking and without saving.
        return closeForm(fm, wParam != 0);
    case kWMSizeLimits: {
        QSizeF minSize, maxSize;
        FormMgrGetMinMaxInfo(fm, &minSize, &maxSize);
        if (auto* limit = pointerOf<QSizeF>(wParam)) {
            // Width and height are treated apart. A minimum of 0 sets no limit, so with a minimum
            // of 400 by 0 just the width of the incoming limit is replaced.
            if (minSize.width() != 0)
                limit->setWidth(minSize.width());
            if (minSize.height() != 0)
                limit->setHeight(minSize.height());
        }
        return defProc(window, message, wParam, lParam);
    }
    case kWMWhichAccount:
        // Goes through FormWinMgrProc and not straight to the client, so that the controller can
        // answer first.
        return FormWinMgrProc(fm, kFMWhichAccount, nullptr, kNoFormObj, 0, 0, 0);
    case kWMSetCursor:
        return lParam && FormMgrSetCursor(fm, *pointerOf<const QPointF>(lParam)) ? 1 : 0;
    case kWMCursorRegion:
        setUpFormWinCursorRgn(fm, pointerOf<CursorRgnRecord>(lParam));
        return 1;
    case kWMMouseDown:
        // A click the manager doesn't take falls through to the window's default handling.
        if (FormMgrClick(fm, pointerOf<const FormEvent>(wParam)))
            return 0;
        return defProc(window, message, wParam, lParam);
    case kWMHelpID:
        return FormMgrGetHelpID(fm);
    // This message and the batch and colour ones below go straight to the client procedure; the
    // controller's hooks in FormWinMgrProc don't see them.
    case kWMFormRun:
        form->send(kFWRunning);
        return 0;
    case kWMBatchCommand:
        return form->send(kFWBatchCommand, nullptr, 0, wParam, lParam);
    case kWMColorChanging:
        return form->send(kFWColorChanging, nullptr, 0, wParam, lParam);
    case kWMColorChosen:
        return form->send(kFWColorChosen, nullptr, 0, wParam, lParam);
    case kWMScrollWheel:
        return FormMgrScrollWheel(fm, pointerOf<const FormEvent>(wParam)) ? 1 : 0;
    default:
        return defProc(window, message, wParam, lParam);
    }
}

FormWord FormWinMgrProc(FormMgr* fm, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                        FormWord d3) {
    auto* form = fm ? static_cast<FormWinType*>(FormMgrGetRefCon(fm)) : nullptr;
    // Once announceDeletion has cleared the refCon, late messages from the manager's objects end
    // here with 0.
    if (!isLive(form))
        return 0;
    // Kept in a local because the form may have left by the time the controller is tested again.
    FormsDelegate* controller = form->controller;
    if (controller)
        controller->formsWillProcessCommand(form, message, object, id, d1, d2, d3);
    FormWord answer = 0;
    // The controller can take a message whole by answering true, with its result in answer. The
    // client then doesn't hear it, and a kFMClose taken this way destroys nothing here.
    if (!controller || !controller->formsProcessCommand(form, message, object, id, d1, d2, d3, &answer)) {
        // Answered from the window host; the client is not asked.
        if (message == kFMIsMainWindow) {
            answer = TFFormWindowHost().isMainWindow(form->window) ? 1 : 0;
        } else {
            answer = form->send(message, object, id, d1, d2, d3);
            // An answer of 0 agrees to the close and anything else keeps the form open. The
            // manager is still running this call, so FormWinDestroy may only retire the form, not
            // free it.
            if (message == kFMClose && answer == 0)
                FormWinDestroy(form);
        }
    }
    // A form window destroyed by its close has left its controller.
    if (controller && isLive(form))
        controller->formsDidProcessCommand(form, message, object, id, d1, d2, d3);
    return answer;
}

const QStringList& FormWinNoticeNames() {
    // FormNotifyProc acts itself on NOTIFY_CONTEXTSAVE_LOCAL and NOTIFY_SAVEDESKTOP and passes the
    // others on to the form and its objects.
    static const QStringList names = {
        QStringLiteral("NOTIFY_SAVEDESKTOP"),
        QStringLiteral("NOTIFY_EDLISTDELETE"),
        QStringLiteral("NOTIFY_EDLISTCHANGED"),
        QStringLiteral("NOTIFY_EDLISTMERGED"),
        // The name a merge posts under.
        QStringLiteral("NOTIFY_EDLISTMAYMERGE"),
        QStringLiteral("NOTIFY_PREFSCHANGED"),
        QStringLiteral("NOTIFY_LAYOUTCHANGED"),
        QStringLiteral("NOTIFY_LAYOUTDELETED"),
        QStringLiteral("NOTIFY_LAYOUTADDED"),
        QStringLiteral("NOTIFY_TRANSADDED"),
        QStringLiteral("NOTIFY_TRANSCHANGED"),
        QStringLiteral("NOTIFY_TRANSDELETED"),
        QStringLiteral("NOTIFY_TRANSLINKCHANGED"),
        QStringLiteral("NOTIFY_ITEMACCNTCHANGED"),
        QStringLiteral("NOTIFY_ACOLORCHANGE"),
        QStringLiteral("NOTIFY_ACCNTBALCHANGED"),
        QStringLiteral("NOTIFY_CONTEXTSAVE_LOCAL"),
        QStringLiteral("NOTIFY_LASTCASHSALEDOCNUMCHANGED"),
        QStringLiteral("NOTIFY_TEJ_TACT_ADDED"),
        QStringLiteral("NOTIFY_TEJ_TACT_MODIFIED"),
        QStringLiteral("NOTIFY_TEJ_TACT_DELETING"),
        QStringLiteral("NOTIFY_CUSTFIELDCHANGED"),
        QStringLiteral("NOTIFY_REIMBACCNTCHANGED"),
    };
    return names;
}

void AddNotifications(TFWindowRef window) {
    // A window has at most one forwarder. Calling this again changes nothing, so no notice is
    // delivered twice on that account.
    if (!IsWindow(window) || GetNotifyID(window))
        return;
    // The list must not be empty, because first() is taken from it to make the forwarder.
    const QStringList& names = FormWinNoticeNames();
    std::unique_ptr<NotificationForwarder> forwarder =
        NotificationForwarder::newWithParms(&FormNotifyProc, names.first(), window);
    for (const QString& name : names)
        forwarder->addNotification(name);
    // The window's notify slot takes over the forwarder; RemoveNotifications empties it again.
    SetNotifyID(window, std::move(forwarder));
}

void RemoveNotifications(TFWindowRef window) {
    if (NotificationForwarder* forwarder = GetNotifyID(window)) {
        // Closed before the slot lets go of it, while the pointer is still good.
        forwarder->close();
        SetNotifyID(window, nullptr);
    }
}

void FormWinSetNotices(FormMgr& fm, bool on) {
    TFWindowRef window = FormMgrGetWindow(&fm);
    // Either setting can be repeated: adding stops at an existing forwarder and removing stops
    // when there is none.
    if (on)
        AddNotifications(window);
    else
        RemoveNotifications(window);
}

void FormNotifyProc(const TFNotice& notice, void* refCon) {
    auto* window = static_cast<QObject*>(refCon);
    // The forwarder carries the window and not the form, so a form that has gone shows up here as
    // missing.
    FormWinType* form = GetFormWinType(window);
    if (!isLive(form) || !form->formMgr)
        return;
    FormMgr* fm = form->formMgr.get();
    const QString& name = notice.name;
    if (name == u"NOTIFY_CONTEXTSAVE_LOCAL") {
        // Each save notice decides afresh whether the form is stale, that is, holds edits made
        // before another source saved.
        form->stale = false;
        // A register's own form keeps the edits of a register window; the window's otherwise.
        FormWinRegister* reg = FormWinGetRegister(form);
        FormMgr* editing = reg && reg->registerFormMgr() ? reg->registerFormMgr() : fm;
        // Local saves, and registers that edit through a second buffer, never make the form stale.
        // Otherwise a current field that fails validation or a dirty form does.
        if (!isLocalNotice(notice) && !(reg && reg->editsThroughSecondBuffer()))
            form->stale = !FormMgrValidateCurObj(editing, false, true) || FormMgrIsFormDirty(editing);
        // A stale form keeps its edits and is not refreshed. If a remote save meets a dirty form,
        // later remote notices are dropped at the test below, local ones still pass, and the next
        // save notice that finds the form clean or is local ends this state.
        if (form->stale)
            return;
        // A register's own connection goes before that of the form manager.
        store::TFCoreDataAccess* connection =
            reg && reg->registerConnection() ? reg->registerConnection() : FormMgrGetConnection(fm);
        refreshFromRemoteSave(connection, notice);
        return;
    }
    intptr_t d1 = 0, d2 = 0;
    GetNotifyParms(notice, &d1, &d2);
    if (name == u"NOTIFY_SAVEDESKTOP") {
        // The client is first asked whether it takes part. Answering may close the form, so it
        // must still be live before the second message.
        if (form->send(kFWJoinsDesktop, nullptr, kNoFormObj) != 0 && isLive(form))
            form->send(kFWSaveDesktop, nullptr, 0, d1, d2, word(&notice.object));
        return;
    }
    // Only notices from elsewhere are held back from a stale form.
    if (!isLocalNotice(notice) && form->stale)
        return;
    // Lives on the stack for both deliveries below, so receivers may use the pointer only during
    // the call.
    FormNotify data;
    data.lData1 = d1;
    data.lData2 = d2;
    data.object = notice.object;
    // Sent through FormWinMgrProc so that the controller can see or take the notice before the
    // client.
    FormWinMgrProc(fm, kFMNotice, nullptr, kNoFormObj, GetNotifyEnum(notice), word(&data), 0);
    // The client may have closed the form.
    if (GetFormWinType(window) == form && isLive(form) && form->formMgr)
        FormMgrNotifyObjs(form->formMgr.get(), int16_t(GetNotifyEnum(notice)), &data);
}

// ---- Line-item grids ----------------------------------------------------------------------------------

namespace {

class TableReInit : public TFAction {
public:
    // Keeps the object's number and not a pointer to the table, which is looked up again when the
    // action runs.
    TableReInit(FormWinType* form, int16_t id) : formWin(weakForm(form)), objID(id) {}
    void processMsg() override {
        // The form may have closed since the action was posted.
        const std::shared_ptr<FormWinType> form = formWin.lock();
        // Both tests are needed: a retired form can still be locked until it is freed, but it is
        // no longer live.
        if (!form || !isLive(form.get()))
            return;
        // If the number belongs to no table, the object is just redrawn.
        if (FormWinTable* table = peloraTable(form.get(), objID)) {
            table->reInitTable();
            table->undoCurrentRowEdits();
        }
        FormWinInvalObj(form.get(), objID);
    }

    std::weak_ptr<FormWinType> formWin;
    int16_t objID;
};

} // namespace

FormWinRegister* FormWinGetRegister(const FormWinType* form) {
    // Null when the form has no object with this number or when that object is not a register.
    return dynamic_cast<FormWinRegister*>(FormWinGetObj(form, kRegisterObjID));
}

FormWinType* FormWinGetHandleFromReg(const FormWinRegister* reg) {
    // The register interface need not derive from FormObj, so the cast goes through the object's
    // full type. From there the way back is manager, then refCon, then the live check.
    const auto* object = dynamic_cast<const FormObj*>(reg);
    FormMgr* fm = object ? FormMgrObjToForm(object) : nullptr;
    auto* form = fm ? static_cast<FormWinType*>(FormMgrGetRefCon(fm)) : nullptr;
    return isLive(form) ? form : nullptr;
}

FormWinTable* peloraTable(const FormWinType* form, int16_t id) {
    return dynamic_cast<FormWinTable*>(FormWinGetObj(form, id));
}

FormWinType* FormWinGetHandleFromTable(const FormWinTable* table) {
    // Takes the same way back as FormWinGetHandleFromReg, starting from a table.
    const auto* object = dynamic_cast<const FormObj*>(table);
    FormMgr* fm = object ? FormMgrObjToForm(object) : nullptr;
    auto* form = fm ? static_cast<FormWinType*>(FormMgrGetRefCon(fm)) : nullptr;
    return isLive(form) ? form : nullptr;
}

void PostTableReInit(FormWinType* form, int16_t id) {
    // The work is posted, not done here, so a table can ask for its own rebuild from inside one of
    // its handlers.
    if (isLive(form))
        TFAction::post(std::make_unique<TableReInit>(form, id));
}

// ---- Window-level calls --------------------------------------------------------------------------------

FormWinType* FormWinFromWindow(TFWindowRef window) {
    FormWinType* form = GetFormWinType(window);
    return isLive(form) ? form : nullptr;
}

TFWindowRef FormWinGetWindow(const FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    // Asks the manager for the window and doesn't read form->window, so it answers null once the
    // manager has gone.
    return fm ? FormMgrGetWindow(fm) : nullptr;
}

FormMgr* FormWinGetMgr(const FormWinType* form) {
    return mgrOf(form);
}

void* FormWinGetRefCon(const FormWinType* form) {
    return form ? form->refCon : nullptr;
}

void FormWinSetRefCon(FormWinType* form, void* refCon) {
    if (form)
        form->refCon = refCon;
}

FormDataRef FormWinGetData(const FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    return fm ? FormMgrGetData(fm) : FormDataRef();
}

void FormWinSetData(FormWinType* form, FormDataRef data) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrSetData(fm, data);
}

uint32_t FormWinGetRecNo(const FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    return fm ? FormMgrGetRecNo(fm) : 0;
}

void FormWinSetRecNo(FormWinType* form, uint32_t recNo) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrSetRecNo(fm, recNo);
}

QSizeF FormWinGetSize(FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    // Without a manager the size is a default QSizeF, for which isValid() is false.
    return fm ? FormMgrGetSize(fm) : QSizeF();
}

bool FormWinIsModal(const FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrIsModal(fm);
}

void FormWinInval(FormWinType* form) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrInval(fm);
}

bool FormWinRefresh(FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrRefresh(fm);
}

void FormWinUndoChanges(FormWinType* form) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrUndoChanges(fm);
}

bool FormWinValidateCurObj(FormWinType* form, bool report, bool copyData) {
    FormMgr* fm = mgrOf(form);
    // False also stands for a missing form, so it can't be told apart from a field that failed
    // validation.
    return fm && FormMgrValidateCurObj(fm, report, copyData);
}

FormObj* FormWinGetObj(const FormWinType* form, int16_t id) {
    FormMgr* fm = mgrOf(form);
    return fm ? FormMgrGetObj(fm, id) : nullptr;
}

bool FormWinValidObjID(const FormWinType* form, int16_t id) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrValidObjID(fm, id);
}

void FormWinInvalObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrInvalObj(fm, id);
}

bool FormWinRefreshObj(FormWinType* form, int16_t id) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrRefreshObj(fm, id);
}

void FormWinShowObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrShowObj(fm, id);
}

void FormWinHideObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrHideObj(fm, id);
}

void SetDocField(FormWinType* form, int16_t a, int16_t b, bool flag) {
    // Hides one object before it shows the other, so the two are not shown together in between.
    // With a = 10, b = 11 and flag true, 10 is hidden and 11 shown.
    FormWinHideObj(form, flag ? a : b);
    FormWinShowObj(form, flag ? b : a);
}

void FormWinEnableObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrEnableObj(fm, id);
}

void FormWinDisableObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrDisableObj(fm, id);
}

namespace {
template <class Fn>
void forEachID(FormWinType* form, std::initializer_list<int16_t> ids, Fn fn) {
    for (int16_t id : ids) {
        // A 0 ends the list: {5, 7, 0, 9} reaches 5 and 7 but not 9. An object numbered 0
        // therefore can't be reached through the calls below.
        if (id == 0)
            break;
        fn(form, id);
    }
}
} // namespace

void FormWinShowMultObj(FormWinType* form, std::initializer_list<int16_t> ids) {
    forEachID(form, ids, FormWinShowObj);
}
void FormWinHideMultObj(FormWinType* form, std::initializer_list<int16_t> ids) {
    forEachID(form, ids, FormWinHideObj);
}
void FormWinEnableMultObj(FormWinType* form, std::initializer_list<int16_t> ids) {
    forEachID(form, ids, FormWinEnableObj);
}
void FormWinDisableMultObj(FormWinType* form, std::initializer_list<int16_t> ids) {
    forEachID(form, ids, FormWinDisableObj);
}

QString FormWinGetObjTitle(const FormWinType* form, int16_t id) {
    FormMgr* fm = mgrOf(form);
    return fm ? FormMgrGetObjTitle(fm, id) : QString();
}

void FormWinSetObjTitle(FormWinType* form, int16_t id, const QString& title) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrSetObjTitle(fm, id, title);
}

void FormWinSelectObj(FormWinType* form, int16_t id, int16_t focusType) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrSelectObj(fm, id, 1, focusType);
}

void FormWinUndoObj(FormWinType* form, int16_t id) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrUndoObj(fm, id);
}

void FormWinSetObjColor(FormWinType* form, int16_t id, const std::optional<QColor>& fg, int32_t fgMono,
                        const std::optional<QColor>& bk, int32_t bkMono) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrSetObjColor(fm, id, fg, fgMono, bk, bkMono);
}

void FormWinAddObjFormat(FormWinType* form, int16_t id, uint32_t bits) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrAddObjFormat(fm, id, bits);
}

void FormWinClearObjFormat(FormWinType* form, int16_t id, uint32_t bits) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrClearObjFormat(fm, id, bits);
}

void FormWinSetObjFormat(FormWinType* form, int16_t id, uint32_t bits) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrSetObjFormat(fm, id, bits);
}

void FormWinAttachObjCursor(FormWinType* form, int16_t id, uint16_t cursorID) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrAttachObjCursor(fm, id, cursorID);
}

void FormWinSetUndoInfo(FormWinType* form, std::shared_ptr<const FormUndoInfo> info, uint16_t size) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrSetUndoInfo(fm, std::move(info), size);
}

bool FormWinConfirmMsg(FormWinType* form, int16_t id, int16_t index1, int16_t index2) {
    FormMgr* fm = mgrOf(form);
    // With no manager the answer is false, the same as a refusal.
    return fm && FormMgrConfirmMsg(fm, id, index1, index2);
}

void FormWinWarnMsg(FormWinType* form, int16_t id, int16_t group, int16_t index) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrWarnMsg(fm, id, group, index);
}

void FormWinGroupWarnMsg(FormWinType* form, int16_t id, int16_t group, int16_t index) {
    if (FormMgr* fm = mgrOf(form))
        FormMgrGroupWarnMsg(fm, id, group, index);
}

int16_t FormWinGetCurObj(const FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    // kNoFormObj is also the answer when there is no form.
    return fm ? FormMgrGetCurObjID(fm) : kNoFormObj;
}

bool FormWinSave(FormWinType* form, int16_t group, int16_t index1, int16_t index2) {
    FormMgr* fm = mgrOf(form);
    // Asks before saving and leaves the form open. The two indices select the message within the
    // group.
    return fm && FormMgrSaveNClose(fm, group, kFormAskSave, kFormKeepOpen, true, index1, index2, 0, 0);
}

bool FormWinSaveNRestart(FormWinType* form, bool ask, int16_t value, int16_t group, int16_t index1,
                         int16_t index2) {
    FormMgr* fm = mgrOf(form);
    // Differs from FormWinSave in that the caller decides whether to ask, and the form starts over
    // with the given value.
    return fm && FormMgrSaveNClose(fm, group, kFormAskSave, kFormRestart, ask, index1, index2, value, 0);
}

bool FormWinClose(FormWinType* form, FormSaveActionType saveAction, FormCloseActionType closeAction) {
    FormMgr* fm = mgrOf(form);
    // With kFormClose the form may be retired before this returns, so callers should not go on
    // using the pointer afterwards.
    return fm && FormMgrSaveNClose(fm, kFormSaveMsgGroup, saveAction, closeAction, true, 0, 0, 0, 0);
}

bool FormWinAbort(FormWinType* form) {
    // Closes and gives up the edits without saving them.
    return FormWinClose(form, kFormDontSave, kFormClose);
}

bool FormWinRestart(FormWinType* form, int16_t firstField) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrRestart(fm, firstField, true, false);
}

void FormWinSetTitle(FormWinType* form, const QString& title) {
    TFWindowRef window = FormWinGetWindow(form);
    // Without a windowing layer the title is left unset.
    if (window && glueWindowing())
        glueWindowing()->setTitle(window, title);
}

void FormWinChangeWindowID(FormWinType* form, int16_t id) {
    if (!form)
        return;
    // The number is stored even when there is no window yet; an existing window is renumbered with
    // it.
    form->windowID = id;
    if (form->window)
        SetWindowNum(form->window, id);
}

void FormWinCenterWindow(FormWinType* form) {
    FormMgr* fm = mgrOf(form);
    GlueWindowing* windowing = glueWindowing();
    if (!fm || !windowing || !form->window)
        return;
    const QSizeF size = FormMgrGetSize(fm);
    const QRect screen = windowing->placementFrame(form->window);
    const QRect frame = windowing->frame(form->window);
    // The frame keeps the room it has around the form view.
    const QSizeF view = TFFormWindowHost().baseViewSize(form->window);
    // A frame of 520 by 430 around a view of 500 by 400 keeps 20 and 30 extra. If the view's size
    // isn't valid, nothing is added.
    const double extraW = view.isValid() ? frame.width() - view.width() : 0;
    const double extraH = view.isValid() ? frame.height() - view.height() : 0;
    // The place is worked out from the form's size without the extra room. On a screen of 1000 by
    // 900 at (0, 0), a form of 400 by 300 gets left 300 and top 200, a third of the free height
    // above it.
    const int left = screen.x() + int((screen.width() - size.width()) * 0.5);
    const int top = screen.y() + int((screen.height() - size.height()) / 3);
    windowing->setFrame(form->window,
                        QRect(left, top, int(size.width() + extraW), int(size.height() + extraH)));
}

void FormWinRepositionObjs(FormWinType* form, int16_t posID, bool force) {
    FormMgr* fm = mgrOf(form);
    // The position set already in use is not applied again unless forced.
    if (!fm || (posID == form->posID && !force))
        return;
    // Noted before the resource is looked up, so a missing set leaves the objects in place and is
    // not tried again without force.
    form->posID = posID;
    CarbonResourceMgr::Resource positions(CarbonResourceMgr::fourCC("FRCT"), posID);
    if (!positions.Exists())
        return;
    const uint8_t* at = positions.GetCurrent();
    const uint8_t* end = positions.GetBase() + positions.GetSize();
    // Reads a signed 16-bit number, high byte first, and moves on by two: 0x01 0x2C gives 300 and
    // 0xFF 0xFE gives -2. It checks no bounds itself; the loop makes sure of 10 bytes first.
    const auto read16 = [&at]() {
        const auto v = int16_t(uint16_t(at[0]) << 8 | at[1]);
        at += 2;
        return v;
    };
    QRectF prev;
    bool afterButton = false;
    // Records match objects by order alone, five numbers to each. The loop walks a copy of the
    // list, so changes to the manager's list while objects are moved don't disturb it.
    for (const FormObjInfo& info : std::vector<FormObjInfo>(fm->state->objInfos())) {
        // A short resource leaves the remaining objects as they are: 25 bytes place two objects
        // and the last 5 bytes are not used.
        if (end - at < 10)
            break;
        FormViewRes res;
        res.isVisible = read16();
        res.pos.left = read16();
        res.pos.top = read16();
        res.pos.width = read16();
        res.pos.height = read16();
        FormObj* object = info.formObj().get();
        // An object's place can depend on the one before it, so the records must be taken in
        // order.
        const std::optional<QRectF> rect = FormRect2ClientRect(res, prev, afterButton);
        // The record has been read by now, so the next object still gets its own. prev keeps the
        // last object that was placed.
        if (!object || !rect)
            continue;
        prev = *rect;
        // Describes the object just placed and takes effect when the next one is worked out.
        afterButton = object->isPushButton() && (object->style() & 0x20) != 0;
        object->setPosition(*rect);
        if (res.isVisible)
            object->show();
        else
            object->hide();
    }
    // Sent once all objects have moved. The client may close the form here, hence the live check
    // that follows.
    form->send(kFWRepositioned);
    if (isLive(form) && form->formMgr) {
        FormMgrSetWindowSize(form->formMgr.get());
        FormMgrInval(form->formMgr.get());
        TFFormWindowHost().formSizeLimitsChanged(form->window);
    }
}

bool FormWinDoCommand(TFWindowRef window, int32_t command, bool fromUser) {
    FormWinType* form = FormWinFromWindow(window);
    FormMgr* fm = mgrOf(form);
    if (!window || !fm)
        return false;
    // The manager gets the first chance; the numbers below apply only to commands it doesn't take.
    if (FormMgrDoCommand(fm, command, fromUser))
        return true;
    // A listed command counts as handled even if the manager finds nothing to do for it.
    switch (command) {
    case 12:
        FormMgrCut(fm);
        return true;
    case 13:
        FormMgrCopy(fm);
        return true;
    case 14:
        FormMgrPaste(fm);
        return true;
    case 110:
        FormMgrUndoChanges(fm);
        return true;
    case 233:
        FormWinMenuNew(window);
        return true;
    case 234:
        FormWinMenuDelete(window);
        return true;
    default:
        return false;
    }
}

void FormWinMenuNew(TFWindowRef window) {
    // Starts from the window, so it does nothing when the window has no live form.
    if (FormMgr* fm = mgrOf(FormWinFromWindow(window)))
        FormMgrMenuNew(fm);
}

void FormWinMenuDelete(TFWindowRef window) {
    if (FormMgr* fm = mgrOf(FormWinFromWindow(window)))
        FormMgrMenuDelete(fm);
}

bool FormWinScrollWheel(FormWinType* form, const FormEvent* event) {
    FormMgr* fm = mgrOf(form);
    // Like the three gesture calls below, answers whether the manager used the event, and false
    // for a null form.
    return fm && FormMgrScrollWheel(fm, event);
}
bool FormWinRotate(FormWinType* form, const FormEvent* event) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrRotate(fm, event);
}
bool FormWinSwipe(FormWinType* form, const FormEvent* event) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrSwipe(fm, event);
}
bool FormWinMagnify(FormWinType* form, const FormEvent* event) {
    FormMgr* fm = mgrOf(form);
    return fm && FormMgrMagnify(fm, event);
}
