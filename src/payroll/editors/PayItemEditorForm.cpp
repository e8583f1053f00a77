/*
 * Runs the payroll item window around one PayItemEdit buffer, with a sub-form whose fields depend
 * on the buffer's kind, plus two small dialogs. The list engine drives it through
 * PayItemsEdList::EditProc, which passes messages on to the fill, validation, window and save
 * functions. Controls are tied to buffer members by build arguments matched to the form's objects
 * by order. Changes come in on two routes, window objects through EditProc and sub-form fields
 * through subFormProc, and both end in objectChanged. A new kind needs the sub-form rebuilt first
 * and the visibility of objects worked out from the buffer afterwards.
 */
#include "payroll/editors/PayItemEditorForm.h"

#include "controls/FOPick.h"
#include "controls/FOSubForm.h"
#include "core/base/CarbonResourceMgr.h"
#include "entries/EdListEditForm.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "forms/SubForm.h"
#include "lists/engine/EdListEdit.h"
#include "payroll/editors/PayItemEditor.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/W2TrackTypes.h"
#include "payroll/tax/TaxTable.h"
#include "records/ListTextLimits.h"

#include <algorithm>
#include <initializer_list>

namespace {

using F = PayItemEditFields;

constexpr int16_t kItemForm = 29600;
constexpr int16_t kKindForm = 30420;
constexpr int16_t kFutaForm = 30400;
constexpr int16_t kFutaTake = 30401;
constexpr int16_t kFutaLeave = 30402;
constexpr int16_t kStatePicks = 1650;
// Ten radio ids run on from here, 30430 to 30439; askKind walks them by offset, so they must stay
// consecutive.
constexpr int16_t kFirstKindRadio = 30430;
constexpr int16_t kWarnings = 10200;
constexpr int16_t kNameChars = listlimits::kPayItemName;

// Object ids the kinds share.
constexpr int16_t kAgencyLabel = 29686;
constexpr int16_t kAgency = 29687;
constexpr int16_t kLocalityLabel = 29688;
constexpr int16_t kTrackingLabel = 29689;
constexpr int16_t kQuantity = 29669;
constexpr int16_t kLocalTaxBox = 29670;
constexpr int16_t kFutaCredit = 29671;
// When PayItemFieldList gives this list, subFormArgs also binds the employee's own limit and
// liability account.
constexpr int16_t kTwoPartFields = 29629;

// Message parameters are integers that carry pointers. The cast is unchecked, so T must be the
// very type the sender stored; for a buffer that is the base class, with a dynamic_cast after it.
template <class T>
T* arg(intptr_t p) {
    return reinterpret_cast<T*>(p);
}

// The binder works on a member of PayItemEditFields and not of PayItemEdit. That is why the buffer
// is cast to F before it is wrapped in a FormDataRef.
template <class M>
std::shared_ptr<FODataBinder> bind(M F::*member, const char* name) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0);
}

using Objects = std::initializer_list<int16_t>;
// These groups are shown and hidden together. PayItemVisibleObjects combines them by kind and
// PayItemKindObjects joins them into one list, so an id added to a group here reaches both.
constexpr Objects kNameObjs = {29636, payobj::kName};
constexpr Objects kAmountObjs = {29643, payobj::kAmount};
constexpr Objects kLimitObjs = {29648, payobj::kLimit};
constexpr Objects kExpenseObjs = {29637, payobj::kExpense};
constexpr Objects kLiabilityObjs = {29634, payobj::kLiability};
constexpr Objects kEmployeeObjs = {29640, payobj::kNameEe, 29638, payobj::kLiabilityEe};
constexpr Objects kEmployeeRateObjs = {29649, payobj::kAmountEe, 29653, payobj::kLimitEe};
constexpr Objects kAgencyObjs = {kAgencyLabel, kAgency};
constexpr Objects kLocalityObjs = {kLocalityLabel, payobj::kLocality};
constexpr Objects kTrackingObjs = {kTrackingLabel, payobj::kW2Tracking};
constexpr Objects kStateObjs = {payobj::kStateLabel, payobj::kState};
constexpr Objects kPartObjs = {payobj::kCoPartChoice, payobj::kPairFirst, payobj::kEePartChoice};
constexpr Objects kGrossObjs = {
    payobj::kAdjustGross, 29656, 29657, 29658, 29659, 29660, 29661, 29662, 29663, 29664, 29665};

// Groups are appended in the order given and duplicates stay, which the std::find lookup in
// showForKind tolerates. A braced group such as {kQuantity} lives only until the call ends, so the
// ids are copied.
void addAll(std::vector<int16_t>& out, std::initializer_list<Objects> groups) {
    for (const Objects& g : groups) {
        out.insert(out.end(), g.begin(), g.end());
    }
}

FormWinType* formOfWindow(intptr_t window) {
    return FormWinFromWindow(arg<QObject>(window));
}

// A blank choice numbered 0 comes first, so that no state can be chosen. It is there even when the
// resource does not load, and the result is never null.
std::shared_ptr<PickList> statePickList() {
    auto picks = std::make_shared<PickList>();
    picks->AddItem(0, QString());
    if (std::unique_ptr<PickList> states = PickList::IDLoadResource(kStatePicks)) {
        for (const PickListItem& item : states->items()) {
            picks->AddItem(item.itemID, item.itemText);
        }
    }
    return picks;
}

// The law number serves as the item id of the choice, with the name as its text.
std::shared_ptr<PickList> localityPickList() {
    auto picks = std::make_shared<PickList>();
    for (const auto& [law, name] : BuildLocalityPickList()) {
        picks->AddItem(law, name);
    }
    return picks;
}

std::shared_ptr<PickList> trackingPickList() {
    auto picks = std::make_shared<PickList>();
    for (const W2TrackType& t : GetW2TrackTypeListForClient()) {
        // Types that are not selectable are left out of the pop-up, though the full list still
        // holds them.
        if (t.selectable) {
            picks->AddItem(t.code, t.name);
        }
    }
    return picks;
}

// The sub-form's arguments, one group per bound object of its field list in form order.
FormBuildArgs subFormArgs(bool twoParts) {
    // The order of these groups is the contract with the form: a group inserted, dropped or moved
    // shifts the later ones onto the wrong objects.
    FormBuildArgs args;
    args.tag(6).binder(bind(&F::paidByCompany, "paidByCompany"));
    args.tag(54).binder(bind(&F::name, "name"));
    args.tag(11).binder(bind(&F::defaultAmount, "defaultAmount"));
    args.tag(11).binder(bind(&F::limit, "limit"));
    args.tag(5).binder(bind(&F::expenseAccount, "expenseAccount"));
    args.tag(5).binder(bind(&F::liabilityAccount, "liabilityAccount"));
    args.tag(6).binder(bind(&F::paidByEmployee, "paidByEmployee"));
    args.tag(54).binder(bind(&F::name_Ee, "name_Ee"));
    args.tag(11).binder(bind(&F::defaultAmount_Ee, "defaultAmount_Ee"));
    // Field lists other than 29629 have no place for these two. Binding them there would push the
    // tax authority and everything after it two objects along.
    if (twoParts) {
        args.tag(11).binder(bind(&F::limit_Ee, "limit_Ee"));
        args.tag(5).binder(bind(&F::liabilityAccount_Ee, "liabilityAccount_Ee"));
    }
    args.tag(34).binder(bind(&F::taxAuthority, "taxAuthority"));
    args.tag(32).binder(bind(&F::locality, "locality")).pickList(localityPickList());
    args.tag(32).binder(bind(&F::w2Tracking, "w2Tracking")).pickList(trackingPickList());
    args.tag(6).binder(bind(&F::basedOnQuantity, "basedOnQuantity"));
    args.tag(6).binder(bind(&F::isLocalTax, "isLocalTax"));
    args.tag(6).binder(bind(&F::FUTA_credit, "FUTA_credit"));
    args.tag(6).binder(bind(&F::adjustGross, "adjustGross"));
    // The pair type is taken from the first entry, so the ten members must have one common type.
    // Their order is again that of the form.
    for (const auto& [member, name] : {std::pair{&F::adjustFWH, "adjustFWH"},
                                       {&F::adjustSWH, "adjustSWH"},
                                       {&F::adjustLWH, "adjustLWH"},
                                       {&F::adjustFUTA, "adjustFUTA"},
                                       {&F::adjustMCARE_Co, "adjustMCARE_Co"},
                                       {&F::adjustMCARE_Ee, "adjustMCARE_Ee"},
                                       {&F::adjustSSEC_Co, "adjustSSEC_Co"},
                                       {&F::adjustSSEC_Ee, "adjustSSEC_Ee"},
                                       {&F::adjustSDI, "adjustSDI"},
                                       {&F::adjustSUI, "adjustSUI"}}) {
        args.tag(6).binder(bind(member, name));
    }
    return args;
}

// Returns null for a missing manager, missing data or data of another type. The pointer was stored
// as F*, so it goes back to F first and from there down to PayItemEdit; that step relies on
// windowArgs and layOut handing over the F part of a PayItemEdit.
PayItemEdit* bufferOf(FormMgr* fm) {
    const FormDataRef data = fm ? FormMgrGetData(fm) : FormDataRef();
    return data.ptr && data.type == &typeid(F) ? static_cast<PayItemEdit*>(static_cast<F*>(data.ptr))
                                               : nullptr;
}

void objectChanged(PayItemsEdList* list, FormWinType* form, PayItemEdit& e, PayItemEdit* asRead, int16_t id);

// A value about to reach a field of the sub-form: its number (a pop-up's choice, a check, an account) and,
// for a text field, its text.
FormWord subFieldCheck(FormWinType* form, PayItemEdit& e, const FormObj* object, int16_t id, FormWord d) {
    int32_t number = 0;
    QString text;
    // A pop-up's word points straight at the chosen number, while other objects send a pointer to
    // a variant, so the object's class must be known before the word is read.
    if (dynamic_cast<const FOPick*>(object)) {
        if (const auto* n = reinterpret_cast<const int32_t*>(d)) {
            // The number is kept as its unsigned low 16 bits, just as EditProc unpacks it for
            // window objects. A choice of -1 therefore reaches the check as 65535 on both routes.
            number = uint16_t(*n);
        }
    } else if (const auto* value = reinterpret_cast<const FormFieldValue*>(d)) {
        if (const auto* n = std::get_if<int32_t>(value)) {
            number = uint16_t(*n);
        } else if (const auto* flag = std::get_if<bool>(value)) {
            number = *flag ? 1 : 0;
        } else if (const auto* typed = std::get_if<QString>(value)) {
            text = *typed;
        }
    }
    return PayItemFieldRefused(form, e, id, number, text) ? 1 : 0;
}

// The sub-form's procedure: it lays the fields out for the buffer's kind and hands their checks and
// changes to the editor.
FormWord subFormProc(FormMgr* fm, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                     FormWord) {
    // With no usable buffer there is no kind to lay out: making the sub-form is refused with 1,
    // and other messages get 0.
    PayItemEdit* e = bufferOf(fm);
    if (!e) {
        return message == kFMSubFormMade ? 1 : 0;
    }
    if (message == kFMSubFormMade) {
        auto* sub = reinterpret_cast<SubForm*>(d1);
        // The arguments and the field list must come from the same buffer state, as the twoParts
        // flag has to agree with the list passed to SubFormSetOffsetsV.
        FormBuildArgs args = subFormArgs(PayItemFieldList(*e) == kTwoPartFields);
        return sub && SubFormSetOffsetsV(sub, PayItemFieldList(*e), PayItemSubFormLayout(*e), args) ? 0 : 1;
    }
    // This needs nothing but the buffer, so it is answered before the window is looked up.
    if (message == kFMSelectFirst) {
        return PayItemFirstField(*e);
    }
    // The way back to the list goes from the sub-form to its parent window, then to the edit
    // reference kept for that window, and from there to the list and view. Each step may yield
    // null.
    auto* sub = static_cast<SubForm*>(FormMgrGetRefCon(fm));
    FormWinType* form = sub ? SubFormGetParentFormWin(sub) : nullptr;
    const EdListEditRef* ref = form ? EdListEditRefOf(form) : nullptr;
    auto* list = ref ? dynamic_cast<PayItemsEdList*>(ref->list) : nullptr;
    EdListView* v = list ? list->View(ref->view) : nullptr;
    // The message counts only while the view still edits this same buffer. Without the test, a
    // change could run against a view that has moved on to another item.
    if (!v || v->editItem != e) {
        return 0;
    }
    switch (message) {
    case kFMObjMsg7:
        return subFieldCheck(form, *e, object, id, d2);
    case kFMObjChanged:
        objectChanged(list, form, *e, dynamic_cast<PayItemEdit*>(v->editItemAsRead), id);
        return 0;
    default:
        return 0;
    }
}

// The window's arguments, one group per bound object in form order.
FormBuildArgs windowArgs(std::shared_ptr<PickList> kinds, PayItemEdit* e) {
    // The groups stand for the kind, the state, the sub-form and the hidden flag. The sub-form
    // shares the window's buffer instead of having one of its own, so both read and write the same
    // values.
    FormBuildArgs args;
    args.tag(32).binder(bind(&F::payItemType, "payItemType")).pickList(std::move(kinds));
    args.tag(32).binder(bind(&F::state, "state")).pickList(statePickList());
    args.tag(58).subFormData(FormDataRef::of(static_cast<F*>(e))).procedure(FormMgrProc(subFormProc));
    args.tag(6).binder(bind(&F::mIsHidden, "mIsHidden"));
    return args;
}

// The sub-form built afresh for the buffer's kind (on the window's connection), and the window's objects
// moved to the kind's size.
void layOut(FormWinType* form, PayItemEdit& e) {
    if (SubForm* sub = PayItemSubForm(form)) {
        // The rebuild reads the kind from the buffer through subFormProc, so payItemType must
        // already hold the new kind.
        sub->update(FormDataRef::of(static_cast<F*>(&e)), FormMgrProc(subFormProc));
        // The connection is set after the update, on the manager the sub-form has then; there may
        // be none.
        if (sub->hFormMgr()) {
            FormMgrSetConnection(sub->hFormMgr(), FormMgrGetConnection(FormWinGetMgr(form)));
        }
    }
    // The window's objects are moved even when it has no sub-form.
    FormWinRepositionObjs(form, PayItemWindowLayout(e), false);
}

void showForKind(FormWinType* form, const PayItemEdit& e) {
    if (!form) {
        return;
    }
    const std::vector<int16_t> visible = PayItemVisibleObjects(e);
    // The walk covers the whole list of kind-dependent objects, so those of the previous kind are
    // hidden too. An id that PayItemVisibleObjects returns but PayItemKindObjects lacks would not
    // be touched here.
    for (int16_t id : PayItemKindObjects()) {
        PayItemShowObj(form, id, std::find(visible.begin(), visible.end(), id) != visible.end());
    }
}

// The window is up (or restarted): pop-ups enabled for a new item, the state and local matching, the
// fields laid out for the kind.
void setWindowUp(PayItemsEdList* list, int16_t view, FormWinType* form, PayItemEdit& e, PayItemEdit* asRead) {
    // The as-read copy gets the same window, so the two buffers do not differ in it.
    e.window = FormWinGetWindow(form);
    if (asRead) {
        asRead->window = e.window;
    }
    // For an item added on the fly, the view number less one is the kind: view 4 means kind 3, and
    // the pop-up is locked. Views 12, 14, 15 and 16 give the codes 11, 13, 14 and 15, which stand
    // for a choice among kinds, so there, as in view 0, the pop-up stays open.
    const bool kindFixed =
        e.isAddOnTheFly && view != 0 && view != 12 && view != 14 && view != 15 && view != 16;
    for (int16_t id : {payobj::kKind, payobj::kState}) {
        // Both directions are set explicitly because the window can be restarted with another
        // item. A stored item can change neither its kind nor its state here.
        if (e.isNewItem && !(id == payobj::kKind && kindFixed)) {
            FormWinEnableObj(form, id);
        } else {
            FormWinDisableObj(form, id);
        }
    }
    const PaySetupPrepared& prepared = PayItemPreparedSetup();
    // The range test relies on the state tax, SDI and SUI constants lying together with no other
    // kind between them.
    if (e.payItemType >= kPayKindStateTax && e.payItemType <= kPayKindSUI) {
        // A letter typed finds a state without checking it at each key.
        FormWinSetObjFormat(form, payobj::kState, kPickNoTypedValidation);
    }
    // Mode 3 brings its own state. This must follow the loop above, which would otherwise enable
    // the pop-up again for a new item.
    if (e.payItemType >= kPayKindStateTax && e.payItemType <= kPayKindSUI && prepared.mode == 3) {
        e.state = prepared.state;
        FormWinDisableObj(form, payobj::kState);
    }
    // The order matters: the fields have to exist before InitializePayItemSubForm works on them,
    // and visibility is set last so that it applies to the finished layout.
    layOut(form, e);
    InitializePayItemSubForm(form, e, asRead, list->connection);
    showForKind(form, e);
    FormWinRefresh(form);
}

FormWord openWindow(PayItemsEdList* list, const EdListExtra* extra, TFWindowRef parent, bool modal) {
    EdListView* v = extra ? list->View(extra->view) : nullptr;
    auto* e = v ? dynamic_cast<PayItemEdit*>(v->editItem) : nullptr;
    // The window does not open without a buffer in the view or without a tax table; 0 tells the
    // engine so.
    if (!e || !CTaxTable::GetTaxTable(nullptr)) {
        return 0;
    }
    // Missing special items are made before the window shows. The result is not looked at, so a
    // failure there does not keep the window from opening.
    if (!PayStartupItemsExist()) {
        SetStartupPayItem();
    }
    // An item added on the fly takes its code from the view: view 12 gives 11, and view 0 would
    // give -1 and is raised to 0. Otherwise the code is the buffer's own kind.
    const int16_t code =
        e->isAddOnTheFly ? int16_t(std::max<int16_t>(int16_t(extra->view - 1), 0)) : e->payItemType;
    std::shared_ptr<PickList> kinds = PickList::IDLoadResource(PayItemKindPickList(code));
    if (!kinds) {
        return 0;
    }
    FormWinType* form =
        EdListEditFormCreate(*extra, kItemForm, PayItemWindowLayout(*e), FormDataRef::of(static_cast<F*>(e)),
                             parent, modal, windowArgs(std::move(kinds), e));
    // Its layout's rectangle would put it in the workspace's top-left corner.
    if (form)
        FormWinCenterWindow(form);
    // A form that could not be created becomes 0, the same answer as the early exits.
    return reinterpret_cast<FormWord>(form);
}

// Window and sub-form changes meet here. The buffer is brought in line by the editor's functions
// first, and the screen follows from the buffer. asRead may be null.
void objectChanged(PayItemsEdList* list, FormWinType* form, PayItemEdit& e, PayItemEdit* asRead, int16_t id) {
    EdListConnection* c = list->connection;
    switch (id) {
    case payobj::kKind: {
        // The editor's record of the last kind shows whether the change took hold. If prevKind is
        // the same after the call, nothing is redrawn and the focus stays where it is.
        const int16_t before = e.prevKind;
        // The rebuild is passed in as a callback, so that PayItemKindChanged decides at which
        // point of its own work the sub-form is laid out anew.
        PayItemKindChanged(form, e, asRead, c, [form, &e] { layOut(form, e); });
        if (e.prevKind == before) {
            return;
        }
        showForKind(form, e);
        FormWinRefresh(form);
        // Selected after the objects are shown, since the first field depends on the new kind and
        // may have been hidden until now.
        PayItemSelectObj(form, PayItemFirstField(e));
        return;
    }
    case payobj::kState:
        PayItemStateChanged(form, e, c);
        break;
    case payobj::kCoPartChoice:
    case payobj::kEePartChoice:
        EnableStateOrLocalFields(form, e);
        PrefillPayItemAccount(c, e, nullptr);
        break;
    default:
        PayItemFieldChanged(form, e, id, c);
        break;
    }
    // Visibility depends on more than the kind. For SDI, flags in the buffer decide between a rate
    // field and a text, so it is worked out again after these changes too.
    showForKind(form, e);
    FormWinRefresh(form);
}

// ---- The kind dialog ------------------------------------------------------------------------------------

bool kindOffered(int16_t code, int16_t kind) {
    switch (code) {
    case 11:
        return kind >= 2 && kind <= 5;
    case 13:
        return kind >= 4;
    case 14:
        return kind >= 2;
    default:
        return true;
    }
}

// Runs the dialog to its end and returns what the radios left in data.kind, or -1 when it was
// closed by something other than OK.
int16_t askKind(int16_t code) {
    struct Data {
        int16_t kind = -1;
    } data;
    FormBuildArgs args;
    // The ten radios are bound to one member, which makes them a single choice.
    for (int k = 0; k < 10; ++k) {
        args.tag(24).binder(FODataBinder::dataBinderWithData(&Data::kind, QStringLiteral("kind"), 0));
    }
    // The procedure holds a reference to the local data, which works because the dialog is
    // finished when FormWinCreate returns.
    FormWinProc proc = [code, &data](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord,
                                     FormWord, FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            for (int16_t id = kFirstKindRadio; id < kFirstKindRadio + 10; ++id) {
                // There is no radio for kind 6, so the offsets skip it: id 30435 is offset 5 and
                // kind 5, id 30436 is offset 6 but kind 7, and id 30439 is kind 10.
                const int16_t kind = id - kFirstKindRadio < 6 ? int16_t(id - kFirstKindRadio)
                                                              : int16_t(id - kFirstKindRadio + 1);
                if (!kindOffered(code, kind)) {
                    FormWinHideObj(form, id);
                }
            }
            return 0;
        case kFWRunning:
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
            return 0;
        case kFMValidateForm:
            // The member starts at -1, so OK without a choice fails this test, and the 1 returned
            // after the warning refuses the form.
            if (data.kind < 1 || data.kind > 10) {
                FormWinWarnMsg(form, kFirstKindRadio, kWarnings, paywarn::kKindNeeded);
                return 1;
            }
            return 0;
        case kFMAskSave:
            return 1;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kKindForm, std::move(proc), FormDataRef::of(&data), 0, nullptr, 0, 0, &data, true,
                  &result, std::move(args));
    return result == kOKButtonID ? data.kind : int16_t(-1);
}

// The answer itself goes into e.takeFUTACredit; the returned number is merely the dialog's result.
// If neither of the two buttons is pressed, the flag keeps its earlier value.
int askFutaCredit(PayItemEdit& e) {
    // Nothing in this dialog is bound; the struct is there to give FormWinCreate a data reference.
    struct Data {
        int16_t unused = 0;
    } data;
    FormWinProc proc = [&e](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                            FormWord) -> FormWord {
        if (message == kFMObjCommand && (id == kFutaTake || id == kFutaLeave)) {
            e.takeFUTACredit = id == kFutaTake;
            return -2;
        }
        if (message == kFWRunning) {
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
        }
        return message == kFMAskSave ? 1 : 0;
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kFutaForm, std::move(proc), FormDataRef::of(&data), 0, nullptr, 0, 0, &data, true,
                  &result);
    return result;
}

// A typed name's new item: the name reaches the buffer after the kind is prepared.
class TypedNamePreFill : public CEdListPreFill {
public:
    explicit TypedNamePreFill(QString name) : name_(std::move(name)) {}
    bool ClientPreFill(EdListViewEditBase* edit) override {
        auto* e = dynamic_cast<PayItemEdit*>(edit);
        if (!e) {
            return false;
        }
        // In mode 0 the typed name goes to the buffer and to the prepared setup alike, so that the
        // two agree. In other modes the name found in the buffer stands.
        if (PayItemPreparedSetup().mode == 0) {
            e->name = name_;
            PayItemPreparedSetup().name = name_;
        }
        // This flag later makes openWindow take the kind code from the view, lets setWindowUp lock
        // the kind and counts the typed name as a change.
        e->isAddOnTheFly = true;
        return true;
    }

private:
    QString name_;
};

} // namespace

// ---- The kinds' objects ---------------------------------------------------------------------------------

const std::vector<int16_t>& PayItemKindObjects() {
    // Built once, at the first call, and kept for the life of the program, so callers may hold on
    // to the reference.
    static const std::vector<int16_t> all = [] {
        std::vector<int16_t> out;
        addAll(out, {kNameObjs,
                     kAmountObjs,
                     kLimitObjs,
                     kExpenseObjs,
                     kLiabilityObjs,
                     kEmployeeObjs,
                     kEmployeeRateObjs,
                     kAgencyObjs,
                     kLocalityObjs,
                     kTrackingObjs,
                     kStateObjs,
                     kPartObjs,
                     kGrossObjs,
                     {kQuantity, kLocalTaxBox, kFutaCredit, payobj::kEeRateText, payobj::kCoRateText}});
        return out;
    }();
    return all;
}

std::vector<int16_t> PayItemVisibleObjects(const PayItemEdit& e) {
    std::vector<int16_t> out;
    // The company part's code goes first and the employee part's is the fallback: 0 and 3 give 3.
    const int16_t code = e.special != 0 ? e.special : e.special_Ee;
    switch (e.payItemType) {
    case kPayKindSalary:
    case kPayKindHourly:
        addAll(out, {kNameObjs, kExpenseObjs, kTrackingObjs});
        // In the startup table of special items, codes 8 to 11 get the rate text while code 7 does
        // not.
        if (code >= 8) {
            out.push_back(payobj::kEeRateText);
        }
        break;
    case kPayKindCommission:
        addAll(out, {kNameObjs, kAmountObjs, kLimitObjs, kExpenseObjs, kTrackingObjs});
        break;
    case kPayKindAddition:
        addAll(out,
               {kNameObjs, kAmountObjs, kLimitObjs, kExpenseObjs, kTrackingObjs, kGrossObjs, {kQuantity}});
        break;
    case kPayKindDeduction:
        addAll(out, {kNameObjs,
                     kAmountObjs,
                     kLimitObjs,
                     kLiabilityObjs,
                     kAgencyObjs,
                     kTrackingObjs,
                     kGrossObjs,
                     {kQuantity, kLocalTaxBox}});
        break;
    case kPayKindCoContrib:
        addAll(out, {kNameObjs,
                     kAmountObjs,
                     kLimitObjs,
                     kExpenseObjs,
                     kLiabilityObjs,
                     kAgencyObjs,
                     kTrackingObjs,
                     {kQuantity}});
        break;
    case kPayKindFederal:
        // Code 5 shows no expense account, in line with its startup record, which wants a
        // liability account only. Code 6 adds the FUTA credit box, and the other codes show the
        // employee's fields as well.
        if (code == 5) {
            addAll(out, {kNameObjs, kLiabilityObjs, kAgencyObjs});
        } else if (code == 6) {
            addAll(out, {kNameObjs, kExpenseObjs, kLiabilityObjs, kAgencyObjs, {kFutaCredit}});
        } else {
            addAll(out, {kNameObjs, kExpenseObjs, kLiabilityObjs, kEmployeeObjs, kAgencyObjs});
        }
        break;
    case kPayKindStateTax:
        addAll(out, {kStateObjs, kNameObjs, kLiabilityObjs, kAgencyObjs, kTrackingObjs});
        break;
    case kPayKindSDI:
    case kPayKindSUI: {
        addAll(out, {kStateObjs, kPartObjs, kNameObjs, kLimitObjs, kExpenseObjs, kLiabilityObjs,
                     kEmployeeObjs, kAgencyObjs});
        // For SDI, a rate from the table or a part without tax is shown as text in place of the
        // amount field. SUI keeps both fields whatever the flags say.
        const bool coText = e.payItemType == kPayKindSDI && (e.companyRateFromTable || e.noCompanyTax);
        const bool eeText = e.payItemType == kPayKindSDI && (e.employeeRateFromTable || e.noEmployeeTax);
        out.push_back(coText ? payobj::kCoRateText : payobj::kAmount);
        // Objects 29643 and 29649 are listed singly, because their groups would bring the amount
        // fields back beside the text.
        out.push_back(29643);
        out.push_back(eeText ? payobj::kEeRateText : payobj::kAmountEe);
        addAll(out, {{29649, 29653, payobj::kLimitEe}});
        break;
    }
    case kPayKindLocal:
        addAll(out, {kLocalityObjs, kNameObjs, kLiabilityObjs, kAgencyObjs, kTrackingObjs});
        break;
    // A kind outside the list, such as -1, shows nothing, so showForKind hides every object in its
    // list.
    default:
        break;
    }
    return out;
}

// Codes from 11 up are not kinds but come from the view an item is added in, less one: view 14
// gives code 13 and list 1652.
int16_t PayItemKindPickList(int16_t code) {
    switch (code) {
    case 0:
    case 6:
        return 1653;
    case 11:
        return 1651;
    case 13:
        return 1652;
    case 14:
        return 1659;
    case 15:
        return 1656;
    default:
        return 1654;
    }
}

void PayItemFormsInstall() {
    // askKind returns its answer, while askFutaCredit writes it into the buffer it is given.
    SetPayItemKindAsker(askKind);
    SetPayFutaCreditAsker(askFutaCredit);
}

// ---- The list's edit messages ---------------------------------------------------------------------------

int16_t PayItemsEdList::SetUpItem(const QString& text, QObject* window, int16_t view, int32_t) {
    EdListView* v = View(view);
    if (!v) {
        return -1;
    }
    TypedNamePreFill preFill(EdListCutTypedName(text, kNameChars));
    // A positive number here after the edit is the sign that something was saved. Without the
    // reset, a cancelled window would return the record of an earlier save.
    v->lastSavedRecNum = 0;
    EdListDoEdit(this, view, 0, 0, &preFill, window, true);
    return v->lastSavedRecNum > 0 ? v->lastSavedRecNum : int16_t(-1);
}

// The meaning of p1 to p3 changes with the message, and so does that of the result: 1 means valid
// for kEdProcValidateEdit but failure for kEdProcPreFillEdit. handled starts out true, and cases
// that leave work to the engine set it back.
intptr_t PayItemsEdList::EditProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3,
                                  bool* handled) {
    *handled = true;
    EdListView* v = View(view);
    auto* current = v ? dynamic_cast<PayItemEdit*>(v->editItem) : nullptr;
    auto* asRead = v ? dynamic_cast<PayItemEdit*>(v->editItemAsRead) : nullptr;
    switch (message) {
    case kEdProcPreFillEdit: {
        auto* e = dynamic_cast<PayItemEdit*>(arg<EdListViewEditBase>(p3));
        const auto* preFill = arg<const CEdListPreFill>(p1);
        // The window loading a new item it prepared already keeps it (its typed name above all); after a
        // save the next new item is prepared afresh.
        if (e && p2 == 0 && e->isNewItem && e->payItemType >= 0 &&
            !(preFill && preFill->GetPreFillRec() > 0)) {
            return 0;
        }
        if (!e ||
            !FillPayItem(this, view, preFill && preFill->GetPreFillRec() > 0, int16_t(p2), *e, connection)) {
            return 1;
        }
        // p2 is the record being read and 0 for a new item, so only a stored item looks for its
        // other part. Quiet buffers do without it.
        if (p2 != 0 && !e->isQuiet) {
            GetSecondPayItem(*e, connection);
        }
        return 0;
    }
    case kEdProcOpenEditForm:
        return openWindow(this, arg<const EdListExtra>(p1), arg<QObject>(p2), p3 != 0);
    case kEdProcValidateEdit: {
        auto* e = dynamic_cast<PayItemEdit*>(arg<EdListViewEditBase>(p2));
        return e && v &&
                       ValidatePayItem(this, *e, asRead, v->editRecNum, arg<QObject>(p1),
                                       arg<EdListConnection>(p3))
                   ? 1
                   : 0;
    }
    case kEdProcEditToRecord: {
        auto* e = dynamic_cast<PayItemEdit*>(arg<EdListViewEditBase>(p1));
        auto* record = dynamic_cast<PayItemType*>(arg<EdListItemHdrType>(p2));
        if (!e || !record) {
            return kEdProcRefused;
        }
        EditToDiskPayItem(*e, *record, false);
        return 0;
    }
    case kEdProcSetNewItemName: {
        auto* e = dynamic_cast<PayItemEdit*>(arg<EdListViewEditBase>(p1));
        if (!e) {
            return 1;
        }
        // A quiet buffer is filled from the startup table alone, with p3 as the special code; no
        // prepared setup or typed name comes into it.
        if (e->isQuiet) {
            FillFromStartupRecord(*e, int16_t(p3));
            return 0;
        }
        // The kind is set before FillPayItem, which gets it through the buffer. View 4, for
        // example, gives kind 3.
        if (view > 0) {
            e->payItemType = int16_t(view - 1);
        }
        if (!FillPayItem(this, view, false, 0, *e, connection)) {
            return 1;
        }
        // The name is stored after the fill, so that the fill cannot replace it.
        if (const auto* text = arg<const QString>(p2); text && PayItemPreparedSetup().mode == 0) {
            e->name = EdListCutTypedName(*text, kNameChars);
            PayItemPreparedSetup().name = e->name;
        }
        e->isAddOnTheFly = true;
        return 0;
    }
    case kEdProcFormCreated:
    case kEdProcFormReset:
        if (FormWinType* form = formOfWindow(p1); form && current) {
            // Creation and reset take the same path, since a restarted window must be laid out
            // again for the item it now holds.
            setWindowUp(this, view, form, *current, asRead);
        }
        return 0;
    case kEdProcFormObjectChanged:
        if (FormWinType* form = formOfWindow(p1); form && current) {
            objectChanged(this, form, *current, asRead, int16_t(p2));
        }
        return 0;
    case kEdProcFieldCheck: {
        FormWinType* form = formOfWindow(p1);
        // p2 packs two numbers, the object in the low 16 bits and the value in the next 16: 160759
        // is value 2 for object 29687.
        const auto object = int16_t(p2 & 0xFFFF);
        const auto value = int32_t(uint16_t((p2 >> 16) & 0xFFFF));
        const auto* text = arg<const QString>(p3);
        if (!form || !current) {
            return 0;
        }
        // The state has a check of its own; the other objects share the general one. A result of 1
        // refuses the value.
        if (object == payobj::kState) {
            return PayItemStateRefused(form, *current, int16_t(value)) ? 1 : 0;
        }
        return PayItemFieldRefused(form, *current, object, value, text ? *text : QString()) ? 1 : 0;
    }
    case kEdProcFieldExit:
        if (p1 == payobj::kKind) {
            if (FormWinType* form = formOfWindow(p3)) {
                FormWinClearObjFormat(form, payobj::kKind, 2);
            }
        }
        *handled = false;
        // With handled set to false, the engine still does its own work for leaving the field.
        return 0;
    case kEdProcFormMsg20:
        // A stored item answers with the sub-form because setWindowUp has disabled its kind
        // pop-up.
        return current && current->isNewItem ? payobj::kKind : payobj::kSubForm;
    case kEdProcSaved: {
        auto* e = dynamic_cast<PayItemEdit*>(arg<EdListViewEditBase>(p1));
        const auto* loaded = dynamic_cast<const PayItemEdit*>(arg<const EdListViewEditBase>(p2));
        if (!e) {
            return 0;
        }
        // p3 carries a number in its low 16 bits and a flag in the bit above: 65541 is number 5
        // with the flag set.
        return PayItemAfterSave(this, view, *e, loaded, int16_t(p3 & 0xFFFF), (p3 & 65536) != 0, connection)
                   ? 0
                   : kEdProcRefused;
    }
    case kEdProcReleaseEditData:
        TFPayEdListInit();
        return 0;
    case kEdProcIsEditDirty:
        // The answer is written through p2, and 1 says that it was. Without both buffers there is
        // nothing to compare, and the caller's value is left alone.
        if (auto* dirty = arg<bool>(p2); dirty && current && asRead) {
            // A name typed in another window is the user's entry: the item it sets up is a change.
            const bool typedName = current->isNewItem && current->isAddOnTheFly && !current->name.isEmpty();
            *dirty = typedName || PayItemIsDirty(*current, *asRead);
            return 1;
        }
        return 0;
    case kEdProcPrepareInlineadd:
        PayItemPrepareSetup(int32_t(p1));
        return 0;
    case kEdProcBeforeSave: {
        auto* e = dynamic_cast<PayItemEdit*>(arg<EdListViewEditBase>(p2));
        if (!e || !v) {
            return 0;
        }
        // The engine writes the part the buffer names first under that part's record number.
        if (!e->isNewItem) {
            // A two-part item has a record for each part. If the chosen part has none yet, its
            // number is 0 and the view's record number stays as it is.
            const int16_t first = e->writeEmployeePart ? e->recNum_Ee : e->recNum_Co;
            if (first > 0) {
                v->editRecNum = first;
            }
        }
        // The flag is cleared before the rewrite, so that a second save of the same buffer does
        // not repeat it. A failed rewrite returns 1.
        if (e->payItemType == kPayKindSUI && !e->isQuiet && e->takeFUTACredit) {
            e->takeFUTACredit = false;
            return RewriteFUTA(arg<EdListConnection>(p3), true) ? 0 : 1;
        }
        return 0;
    }
    default:
        *handled = false;
        return 0;
    }
}
