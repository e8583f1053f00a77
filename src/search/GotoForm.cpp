/*
 * Runs the one go-to window, which searches a register's transaction list by the chosen field and
 * moves the register to the line found. A function-local static keeps the search record and a weak
 * reference to the form; functions that start outside the form look both up there and do nothing
 * when the form is gone. GotoTrans makes the window or points the open one at another list and
 * line. Find commands, from the form or from GotoSearchPressed, go through search, which makes one
 * pass and, if the user agrees, a second wrapped one. The list is borrowed, so its pointer is
 * cleared when the form closes or the list is destroyed. GotoInstall must run before the registers
 * can reach these functions through their service hooks.
 */
#include "search/GotoForm.h"

#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "registers/RegWindows.h"
#include "transactions/txlist/TxList.h"

#include <memory>

namespace search {

namespace {

constexpr int16_t kGotoGroup = 2000;
constexpr int16_t kGotoTitleEntry = 1;
constexpr int16_t kNothingToFind = 473;
constexpr int16_t kNotFound = 474;
constexpr int16_t kWrapForwards = 475;
constexpr int16_t kWrapBackwards = 476;
constexpr int16_t kFieldPickList = 14501;
constexpr int16_t kListNamesGroup = 800;
constexpr int16_t kCloseWithoutSaving = 4900;
constexpr int32_t kProgressFlags = 9;

// The form is held weakly, so this state does not keep a closed window alive. The record stays
// here after the form has gone, until GotoTrans replaces it; test live() before using data.
struct GotoWindowState {
    std::shared_ptr<GotoData> data;
    std::weak_ptr<FormWinType> form;
    FormWinType* live() const { return form.expired() ? nullptr : form.lock().get(); }
};

GotoWindowState& state() {
    static GotoWindowState s;
    return s;
}

QString titleFor(int16_t account) {
    return GotoTitle(GetIndNSString(kListNamesGroup, 2), EdListItemToNSString(gpAccntList(), account));
}

// The field that the pop-up's value shows, the others hidden; the shown one selected.
void showInputFor(FormWinType* form, const GotoData& data) {
    // Text is the fallback: a field other than payee or amount, including an unknown value, uses
    // the text input.
    int16_t shown = kGotoText;
    if (GotoField(data.whichField) == GotoField::Payee)
        shown = kGotoPayee;
    else if (GotoField(data.whichField) == GotoField::Amount)
        shown = kGotoAmount;
    for (int16_t id : {kGotoPayee, kGotoText, kGotoAmount})
        if (id != shown)
            FormWinHideObj(form, id);
    FormWinShowObj(form, shown);
    FormMgrSelectObj(FormWinGetMgr(form), shown, 0, 2);
}

// One pass under the progress window titled for finding.
int64_t runPass(GotoData& data, bool wrap) {
    TxList* list = data.hTxList;
    const uint32_t n = list ? list->count : 0;
    const GotoPass pass = GotoPassFor(data.bSearchBackwards, wrap, data.curTarg, data.initialTarg, n);
    // The pass length sizes the progress window and is clamped because it can be negative; -4
    // becomes 0.
    DoWorking(std::max<int64_t>(pass.c, 0), kProgressFlags,
              AppServices::localizedString(QStringLiteral("WS_FIND")));
    const int64_t found = GotoDoFind(data, wrap, n, TxListGotoReader(list), [] { return Percent(1); });
    EndWorking();
    return found;
}

void search(FormWinType* form, GotoData& data, bool backwards) {
    // Leaves the field being edited before the search values are read below.
    FormMgrExit(FormWinGetMgr(form), true);
    data.bSearchBackwards = backwards;
    if (GotoField(data.whichField) != GotoField::Payee) {
        data.searchStr = data.searchOtherStr;
    } else {
        // With no payee picked (0 or less) the search string is empty, and canSearch then decides
        // whether there is anything to look for.
        data.searchPayeeStr =
            data.payeeName > 0 ? EdListItemToNSString(gpNameList(), data.payeeName) : QString();
        data.searchStr = data.searchPayeeStr;
    }
    const TFWindowRef window = FormWinGetWindow(form);
    if (!data.canSearch()) {
        WarnMsg(kGotoGroup, kNothingToFind, window);
        return;
    }
    int64_t result = runPass(data, false);
    // Only 0 offers the wrapped pass, and declining it ends without a further message. A result of
    // -1 skips the question and gives the not-found warning. For example, 0 followed by a wrapped
    // result of 12 sends the register to 12.
    if (result == 0) {
        if (!YesNoMsg(kGotoGroup, kGotoTitleEntry, backwards ? kWrapBackwards : kWrapForwards, true, window))
            return;
        result = runPass(data, true);
    }
    if (result == 0 || result == -1) {
        WarnMsg(kGotoGroup, kNotFound, window);
        return;
    }
    RegGotoAccntTarg(data.accnt, int32_t(result), false, false, 0);
    // The register came to the front: the go-to window goes in front of it again.
    if (FormWinType* still = state().live())
        ChooseWindow(FormWinGetWindow(still));
}

FormWord gotoFormProc(const std::shared_ptr<GotoData>& owned, FormWinType* form, int16_t message,
                      int16_t id) {
    GotoData& data = *owned;
    switch (message) {
    case kFWInit:
        return 0;
    case kFMClose:
    case kFWDeleted:
        // From here on find commands and field changes do nothing, and onListDestroyed no longer
        // matches this record.
        data.hTxList = nullptr;
        return 0;
    case kFMObjCommand:
        if ((id == kGotoFindNext || id == kGotoFindPrevious) && data.hTxList)
            search(form, data, id == kGotoFindPrevious);
        return 0;
    case kFMObjChanged:
        if (!data.hTxList)
            return 0;
        // A changed search value starts a new search from the current line.
        if (id == kGotoPayee || id == kGotoText || id == kGotoAmount)
            data.initialTarg = data.curTarg;
        else if (id == kGotoWhich)
            showInputFor(form, data);
        return 0;
    default:
        return 0;
    }
}

void onListDestroyed(const TFNotice& notice) {
    GotoWindowState& s = state();
    FormWinType* form = s.live();
    // The notice arrives for every list destroyed, so only the one being searched closes the
    // window.
    if (!form || !s.data || !s.data->hTxList || notice.dat1().pointerValue() != s.data->hTxList)
        return;
    // Cleared before closing, so that nothing run by the close can reach the destroyed list.
    s.data->hTxList = nullptr;
    FormMgrSaveNClose(FormWinGetMgr(form), kCloseWithoutSaving, kFormDontSave, kFormClose, false, 0, 0, 0, 0);
}

FormWinType* createForm(const std::shared_ptr<GotoData>& data) {
    std::shared_ptr<PickList> fields = PickList::LoadResource(kFieldPickList);
    if (!fields)
        return nullptr;
    // The binders edit the record's members in place, so the record must not move or die while the
    // form uses it.
    const FormDataRef ref = FormDataRef::of(data.get());
    FormBuildArgs args;
    args.tag(32)
        .binder(FODataBinder::dataBinderWithData(&GotoData::whichField, QStringLiteral("whichField"), 0, ref))
        .pickList(std::move(fields));
    args.tag(6).binder(
        FODataBinder::dataBinderWithData(&GotoData::payeeName, QStringLiteral("payeeName"), 0, ref));
    args.tag(79).binder(FODataBinder::dataBinderWithData(&GotoData::searchOtherStr,
                                                         QStringLiteral("searchOtherStr"), 4095, ref));
    args.tag(82).binder(
        FODataBinder::dataBinderWithData(&GotoData::searchAmount, QStringLiteral("searchAmount"), 0, ref));
    // The captured shared pointer keeps the record alive as long as the proc, even if the state
    // takes a new record. The raw pointers handed to the form rely on this.
    const FormWinProc proc = [data](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord,
                                    FormWord, FormWord) { return gotoFormProc(data, form, message, id); };
    return FormWinCreate(nullptr, kGotoFormID, proc, ref, 0, nullptr, 0, 0, data.get(), false, nullptr,
                         std::move(args));
}

} // namespace

FormWinType* GotoWindow() {
    return state().live();
}

GotoData* GotoWindowData() {
    return state().live() ? state().data.get() : nullptr;
}

void GotoTrans(int16_t account, TxList* list, int32_t position, int16_t windowNumber) {
    GotoWindowState& s = state();
    const uint32_t at = uint32_t(std::max(position, 0));
    FormWinType* form = s.live();
    if (form && s.data) {
        GotoData& d = *s.data;
        // With the same list, account and window number are kept and only the lines are reset.
        if (d.hTxList != list) {
            d.accnt = account;
            d.hTxList = list;
            d.regWinNum = windowNumber;
        }
        // Both lines are set together, so the next search starts afresh here. With position 7,
        // both become 7.
        d.curTarg = d.initialTarg = at;
        ChooseWindow(FormWinGetWindow(form));
    } else {
        auto d = std::make_shared<GotoData>();
        d->accnt = account;
        d->hTxList = list;
        d->curTarg = d->initialTarg = at;
        d->regWinNum = windowNumber;
        s.data = d;
        form = createForm(d);
        s.form = FormWinWeakRef(form);
        if (!form)
            return;
        showInputFor(form, *d);
    }
    FormWinSetObjTitle(form, kGotoTitle, titleFor(account));
}

void GotoSetActiveTrans(TxList* list, int32_t position) {
    GotoWindowState& s = state();
    // Calls for other lists are ignored. Only the current line moves: if a search began at 10 and
    // the user selects 25, curTarg is 25 and initialTarg remains 10.
    if (s.live() && s.data && s.data->hTxList == list)
        s.data->curTarg = uint32_t(std::max(position, 0));
}

void GotoSearchPressed(bool backwards) {
    GotoWindowState& s = state();
    if (FormWinType* form = s.live(); form && s.data && s.data->hTxList)
        search(form, *s.data, backwards);
}

void GotoInstall() {
    static bool installed = false;
    // A second call would add the observer again, so only the first has an effect.
    if (installed)
        return;
    installed = true;
    RegServices().gotoTrans = &GotoTrans;
    RegServices().gotoSetActiveTrans = &GotoSetActiveTrans;
    NotificationCenter::defaultCenter().addObserver(NOTIFY_TXLIST_DESTROY, &onListDestroyed);
}

} // namespace search
