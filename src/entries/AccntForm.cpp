/*
 * Runs the account edit form: it opens the window, binds its controls to the fields of the view's
 * edit buffer, and keeps visibility, enabling and labels in step with that buffer. The list side
 * reaches it through two callbacks in AccntServices(), which are registered during static
 * initialisation. Every later message arrives at formProc, which finds the form and its buffer and
 * calls the Set functions. These read the buffer rather than the controls, so the buffer must hold
 * a new value before they run.
 */
#include "entries/AccntForm.h"

#include "app/document/WinGlue.h"
#include "controls/FOPick.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "entries/EdListEditForm.h"
#include "forms/FODataBinder.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/AccntRules.h"
#include "lists/kinds/AccntServices.h"
#include "prefs/Prefs.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

namespace {

constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kTitleNew = 23;
constexpr int16_t kTitleExisting = 24;
constexpr int16_t kTaxUnassigned = 3;
constexpr int16_t kTaxNotOnForm = 7;
constexpr int16_t kTaxNotRelated = 11;
constexpr int16_t kLabelAssetBalance = 13;
constexpr int16_t kLabelCardOwed = 14;
constexpr int16_t kLabelOtherBalance = 16;
constexpr int16_t kNoticePrefsChanged = 1;
// The view of income accounts (type 10 + 1), which collect reimbursed expenses.
constexpr int16_t kIncomeView = kAccntIncome + 1;

using editform::arg;
using editform::enable;
using editform::formOf;
using editform::show;

// The buffer the form edits: the view's edit buffer.
AEdit* editOf(AccntsEdList* list, FormWinType* form) {
    return editform::editOf<AEdit>(list, form);
}

void setTitle(FormWinType* form, const AEdit& edit) {
    FormWinSetTitle(form, GetIndNSString(kAccntFormTitles, edit.isNewAccount ? kTitleNew : kTitleExisting));
}

void setAll(AccntsEdList* list, FormWinType* form, AEdit& edit) {
    SetAccnt(list, form);
    SetAccntSub(form, edit);
    SetReimb(form, edit);
    SetIncomeTax(form, edit);
}

// Returns 0 when the view has no account edit buffer, or when no extra is given and the list has
// no connection. Otherwise the bindings are built first, because EdListEditFormCreate takes them
// over as it makes the form.
FormWord openForm(AccntsEdList* list, int16_t view, const EdListExtra* extra, TFWindowRef parent,
                  bool modal) {
    const EdListView* v = list->View(view);
    AEdit* edit = v ? dynamic_cast<AEdit*>(v->editItem) : nullptr;
    if (!edit) {
        return 0;
    }
    // The full set-up of a typed name opens the window on the list's connection of the moment, which
    // outlives the modal run.
    EdListExtra typed;
    if (!extra) {
        if (!list->connection) {
            return 0;
        }
        typed.list = list;
        typed.view = view;
        // The empty deleter leaves ownership with the list; the shared pointer just gives the
        // connection the type EdListExtra wants.
        typed.connection = std::shared_ptr<EdListConnection>(list->connection, [](EdListConnection*) {});
        extra = &typed;
    }
    // The binders refer to members of this buffer, so the form edits it in place and the buffer
    // has to live as long as the form.
    const FormDataRef data = FormDataRef::of(edit);
    const auto bind = [&](auto member, const char* name) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data);
    };
    FormBuildArgs args;
    args.tag(32).binder(bind(&AEdit::type, "type")).pickList(AccntTypePickList(*edit));
    args.tag(53).binder(bind(&AEdit::number, "number"));
    args.tag(53).binder(bind(&AEdit::name, "name"));
    args.tag(6).binder(bind(&AEdit::isSubAccnt, "isSubAccnt"));
    args.tag(5).binder(bind(&AEdit::parent, "parent"));
    args.tag(2).binder(bind(&AEdit::desc, "desc"));
    args.tag(2).binder(bind(&AEdit::bankNum, "bankNum"));
    args.tag(32)
        .binder(bind(&AEdit::taxLineID, "taxLineID"))
        .pickList(AcctBuildTaxLinePickList(edit->taxLineID));
    args.tag(6).binder(bind(&AEdit::isReimb, "isReimb"));
    args.tag(5).binder(bind(&AEdit::reimbAccnt, "reimbAccnt"));
    args.tag(11).binder(bind(&AEdit::balance, "balance"));
    args.tag(7).binder(bind(&AEdit::balDate, "balDate"));
    args.tag(6).binder(bind(&AEdit::mIsHidden, "mIsHidden"));
    args.tag(6).binder(bind(&AEdit::isPayrollAccount, "isPayrollAccount"));
    // A frame the user left keeps its place; the window glue takes it from the defaults as the form opens.
    const bool frameKept = !UserDefaults::standardUserDefaults()
                                .objectForKey(WindowFrameDefaultsKey(kWinTypeForm, kAccntEditForm))
                                .isNull();
    FormWinType* form = EdListEditFormCreate(*extra, kAccntEditForm, GetAccntRectResID(*edit), data, parent,
                                             modal, std::move(args));
    // Otherwise its layout's rectangle would cascade it at the workspace's left edge. A modal one has run
    // (and is gone) by now: it opened centred over the window in front.
    if (form && !modal && !frameKept)
        FormWinCenterWindow(form);
    return reinterpret_cast<FormWord>(form);
}

// A preference notice: the rules that depend on the changed preferences run again.
void prefsChanged(AccntsEdList* list, FormWinType* form, AEdit& edit, const FormNotify* notify) {
    // lData1 holds the new preferences and lData2 the previous ones. If either is absent, nothing
    // can be compared and all rules run again.
    const auto* now = notify ? arg<const Prefs>(notify->lData1) : nullptr;
    const auto* before = notify ? arg<const Prefs>(notify->lData2) : nullptr;
    if (!now || !before) {
        setAll(list, form, edit);
        return;
    }
    if (now->useANumbers() != before->useANumbers() ||
        now->trackReimbAccnts() != before->trackReimbAccnts() || now->vatEnabled() != before->vatEnabled()) {
        SetAccnt(list, form);
    }
    if (now->incomeTaxForm() != before->incomeTaxForm()) {
        // A line id belongs to the tax form it was picked from, so a change of form sets the
        // account back to unassigned, and the pick list is rebuilt for the new form.
        edit.taxLineID = 0;
        if (auto* pick = dynamic_cast<FOPick*>(FormWinGetObj(form, kAccntFormTaxLine))) {
            pick->setPickList(AcctBuildTaxLinePickList(0));
        }
    }
    // SetAccnt runs SetIncomeTax as well, but above it is called for other preferences, so a
    // change of country or tax form alone needs this call.
    if (now->country() != before->country() || now->incomeTaxForm() != before->incomeTaxForm()) {
        SetIncomeTax(form, edit);
    }
}

intptr_t formProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    AccntsEdList* list = gpAccntList();
    if (!list) {
        return 0;
    }
    // Has to be handled before formOf(p1): for this message p1 is the extra, p2 the parent window
    // and p3 the modal flag, while the other messages pass the form in p1.
    if (message == kEdProcOpenEditForm) {
        return openForm(list, view, arg<const EdListExtra>(p1), arg<QObject>(p2), p3 != 0);
    }
    FormWinType* form = formOf(p1);
    AEdit* edit = form ? editOf(list, form) : nullptr;
    if (!edit) {
        return 0;
    }
    switch (message) {
    case kEdProcFormObjectChanged:
        // These three controls decide the state of others: the two boxes each govern one account
        // field, and the type governs most of the form.
        switch (int16_t(p2)) {
        case kAccntFormReimbBox:
            SetReimb(form, *edit);
            break;
        case kAccntFormSubBox:
            SetAccntSub(form, *edit);
            break;
        case kAccntFormType:
            SetAccnt(list, form);
            break;
        default:
            break;
        }
        return 0;
    case kEdProcFormCommand:
        // The command does nothing while onlineInfoShown is set. The settings callback is
        // optional, and without one the user gets a message instead.
        if (int16_t(p2) == kAccntFormOnline && !edit->onlineInfoShown) {
            if (const auto& settings = AccntServices().editOnlineSettings) {
                settings(*edit, FormWinGetWindow(form));
            } else {
                TFWarnMsg(AppServices::localizedString(QStringLiteral("Online banking is not available.")),
                          FormWinGetWindow(form));
            }
        }
        return 0;
    case kEdProcFormCreated:
        if (FormObj* reimb = FormWinGetObj(form, kAccntFormReimbAccnt)) {
            // Set once at creation and not repeated on reset, since this view does not depend on
            // the account being edited.
            reimb->changeView(kIncomeView);
        }
        setTitle(form, *edit);
        setAll(list, form, *edit);
        return 0;
    case kEdProcFormNotice:
        if (p2 == kNoticePrefsChanged) {
            prefsChanged(list, form, *edit, arg<const FormNotify>(p3));
        }
        return 0;
    // After a reset the buffer may describe a different account, or a new one may have become an
    // existing one, so the title is set again along with the rules.
    case kEdProcFormReset:
        setTitle(form, *edit);
        setAll(list, form, *edit);
        return 0;
    default:
        return 0;
    }
}

void formWarning(TFWindowRef window, int16_t index, int16_t object) {
    FormWinType* form = FormWinFromWindow(window);
    // A window without a form still gets the message, as a plain warning not tied to any control.
    if (!form) {
        TFWarnMsg(index, window);
        return;
    }
    // A refusal may have put the stored type back into the buffer.
    FormWinRefreshObj(form, kAccntFormType);
    FormWinWarnMsg(form, object, kWarnGroup, index);
}

// Initialising this constant registers the callbacks without an explicit call. It runs during
// static initialisation, so AccntServices() must be usable that early.
const bool installed = [] {
    AccntFormInstall();
    return true;
}();

} // namespace

void AccntFormInstall() {
    // A repeated call just stores the same two functions again.
    AccntServices().formProc = formProc;
    AccntServices().formWarning = formWarning;
}

std::unique_ptr<PickList> AccntTypePickList(const AEdit& edit) {
    auto pick = NewPickList();
    // The type number serves both as item id and as index into the name list. The loop ends before
    // kAccntNonPosting, so that type is offered only when the account already has it.
    for (int16_t type = 0; type < kAccntNonPosting; ++type) {
        pick->AddItem(type, GetIndNSString(kAccntTypeNames, uint16_t(type)));
    }
    if (edit.type == kAccntNonPosting) {
        pick->AddItem(kAccntNonPosting, GetIndNSString(kAccntTypeNames, uint16_t(kAccntNonPosting)));
    }
    return pick;
}

std::unique_ptr<PickList> AcctBuildTaxLinePickList(int16_t current) {
    auto pick = NewPickList();
    if (AccntTaxFormHasLines()) {
        pick->AddItem(0, GetIndNSString(kAccntTaxLineTexts, kTaxUnassigned));
        pick->AddItem(kAccntNoTaxLine, GetIndNSString(kAccntTaxLineTexts, kTaxNotRelated));
        for (const auto& [id, text] : AccntTaxFormLines()) {
            pick->AddItem(id, text);
        }
        // With a current line that is in the list, nothing more is needed. This includes 0 and
        // kAccntNoTaxLine, both added above.
        if (pick->IDToItem(current) >= 0) {
            return pick;
        }
    }
    // A stored line the tax form does not have gets an item of its own, so the control can still
    // show that something is assigned. Without any tax form lines this is the sole item, and for 0
    // or kAccntNoTaxLine the list stays empty.
    if (current != 0 && current != kAccntNoTaxLine) {
        pick->AddItem(current, GetIndNSString(kAccntTaxLineTexts, kTaxNotOnForm));
    }
    return pick;
}

void SetAccnt(AccntsEdList* list, FormWinType* form) {
    AEdit* edit = editOf(list, form);
    if (!form || !edit) {
        return;
    }
    const int16_t type = edit->type;
    // Uses the same layout choice as openForm, so after a change of type the controls stand where
    // a newly opened form would have them.
    FormWinRepositionObjs(form, GetAccntRectResID(*edit), false);
    show(form, kAccntFormOnline,
         type == kAccntBank || type == kAccntCreditCard || type == kAccntOtherCurrentLiab);
    if (FormObj* parent = FormWinGetObj(form, kAccntFormParent)) {
        // Views are numbered one above the account type, so the parent field lists accounts of the
        // same type: an income account, type 10, uses view 11.
        parent->changeView(int16_t(type + 1));
    }
    // A non-posting account keeps its type, and its subaccount box is disabled too.
    enable(form, kAccntFormType, type != kAccntNonPosting);
    enable(form, kAccntFormSubBox, type != kAccntNonPosting);
    SetIncomeTax(form, *edit);
    int16_t label = kLabelOtherBalance;
    // Despite its name, kLabelAssetBalance also serves two liability types; credit cards have
    // their own label, and the remaining types share the third.
    if (type == kAccntBank || type == kAccntOtherCurrentAsset || type == kAccntOtherAsset ||
        type == kAccntOtherCurrentLiab || type == kAccntLongTermLiab) {
        label = kLabelAssetBalance;
    } else if (type == kAccntCreditCard) {
        label = kLabelCardOwed;
    }
    FormWinSetObjTitle(form, kAccntFormOpeningLabel, GetIndNSString(kAccntOpeningLabels, uint16_t(label)));
    FormWinRefreshObj(form, kAccntFormInactive);
    FormWinRefreshObj(form, kAccntFormPayroll);
    const auto user = UsersMgr::sharedInstance().currentUser();
    // With no current user the payroll box is disabled, just as for a user who is not an
    // administrator.
    enable(form, kAccntFormPayroll, user && user->isAdmin);
    // The opening balance, its date, labels, note and frame appear or disappear together, so no
    // part of the group is left standing alone.
    const bool opening = AccntShowsOpeningBal(*edit);
    for (int16_t id : {kAccntFormOpeningBal, kAccntFormOpeningDate, kAccntFormAsOfLabel,
                       kAccntFormOpeningNote, kAccntFormOpeningFrame}) {
        show(form, id, opening);
    }
    show(form, kAccntFormOpeningLabel, opening);
    FormWinInval(form);
}

void SetAccntSub(FormWinType* form, const AEdit& edit) {
    // A parent already stored keeps the field enabled even with the box off, so it can still be
    // changed or cleared.
    enable(form, kAccntFormParent, edit.isSubAccnt || edit.parent != 0);
}

void SetReimb(FormWinType* form, const AEdit& edit) {
    // Same rule as for the parent: a stored reimbursement account keeps its field reachable after
    // the box is turned off.
    enable(form, kAccntFormReimbAccnt, edit.isReimb || edit.reimbAccnt != 0);
}

void SetIncomeTax(FormWinType* form, const AEdit& edit) {
    // Enabling and visibility are decided separately: the income tax setting shows or hides the
    // line and its label, while the account type and the tax form's lines decide whether they can
    // be used.
    const bool usable = edit.type != kAccntNonPosting && AccntTaxFormHasLines();
    enable(form, kAccntFormTaxLine, usable);
    enable(form, kAccntFormTaxLabel, usable);
    const bool on = AccntIncomeTaxOn();
    show(form, kAccntFormTaxLine, on);
    show(form, kAccntFormTaxLabel, on);
}
