/*
 * Runs the reconciliation window and its three dialogs. One ReconWindowState, reached through
 * openWindowState, owns the ReconData, which the form's binders write to directly.
 * ReconOpenFormWindow publishes that state before it creates the form, kFWInit attaches the form,
 * and kFWDeleted frees the state. In between, ReconFormProc turns messages into calls on the
 * reconciliation, which reports back through ReconFormHost to have lists and totals redrawn. The
 * dialogs keep no state here: they work on a record of their caller, passed as the form's refCon.
 */
#include "registers/ReconForm.h"

#include "controls/FOList.h"
#include "controls/FOTxlFormList.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/SystemMetrics.h"
#include "core/base/TextSubst.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "registers/ReconBatchCommand.h"
#include "registers/ReconReport.h"
#include "registers/RegWindows.h"
#include "transactions/engine/TransEdit.h"

#include <array>

namespace {

constexpr int16_t kCCPositions = kReconCCPositions;
constexpr uint32_t kDepositsOptions = 269152256;
constexpr uint32_t kPaymentsOptions = 806023168;
constexpr int32_t kListStyle = 6400;
// Formats of amount fields: 4 shown negated, 8 as a positive amount, 12 stored negative.
constexpr uint32_t kFormatNegate = 4;
constexpr uint32_t kFormatPositive = 8;
constexpr uint32_t kFormatStoredNegative = 12;
constexpr int16_t kGoToView = 10;
// These are ceilings on the minimum size a list object asks for, not floors: a minimum of 300 by
// 40 becomes 200 by 40.
constexpr double kListMinWidth = 200;
constexpr double kListMinHeight = 60;
// The restart code of a fresh start on the same account.
constexpr FormWord kRestartFresh = -5;

FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

// Fixes the slot of a side in both the fields and txls arrays, so a list object and its form field
// are found under the same index.
size_t sideIndex(ReconSide side) {
    return side == ReconSide::Credits ? 0 : 1;
}

int16_t listObjOf(ReconSide side) {
    return side == ReconSide::Credits ? kReconCreditListObj : kReconDebitListObj;
}

// An empty result means the id is not one of the two lists; ReconFormProc and redraw use that to
// tell list objects from ordinary ones.
std::optional<ReconSide> sideOf(int16_t id) {
    if (id == kReconCreditListObj)
        return ReconSide::Credits;
    if (id == kReconDebitListObj)
        return ReconSide::Debits;
    return std::nullopt;
}

// The rows of one side as the transaction-list object reads them: the reconciliation's own live list,
// whichever it holds at the time. The mark is the line's stored state; setting it stores the line.
class ReconRows final : public FOTxlTxList {
public:
    ReconRows(ReconData& data, ReconSide side) : data_(data), side_(side) {}
    int32_t count() const override {
        const TxList* list = data_.list(side_);
        return list ? int32_t(list->count) : 0;
    }
    int32_t recNum(int32_t index) const override {
        // The list is asked for on each call instead of being kept, because the reconciliation may
        // have replaced it since. A missing list or a row out of range gives record number 0.
        TxList* list = data_.list(side_);
        return list && index >= 0 && uint32_t(index) < list->count
                   ? int32_t(list->item(uint32_t(index)).recNum())
                   : 0;
    }
    uint16_t itemFlags(int32_t index) const override { return ReconRowMarked(data_, side_, index) ? 1 : 0; }
    void setItemFlags(int32_t index, uint16_t flags) override {
        // Bit 0 alone is the mark. Flags of 3 on an unmarked row mark it, and flags of 1 on a
        // marked row do nothing, so a line is not stored again without a change.
        const bool on = (flags & 1) != 0;
        if (on != ReconRowMarked(data_, side_, index))
            ReconMarkTrans(data_, side_, index, on);
    }
    bool readLine(int32_t index, FOTxlLine* line) const override {
        // The bounds are checked before the list is touched, and the caller's line is overwritten
        // only after the read succeeds, so a false result leaves it as it was.
        TxList* list = data_.list(side_);
        Target t;
        if (!line || !list || index < 0 || uint32_t(index) >= list->count ||
            !TxListTargRead(list, uint32_t(index), t))
            return false;
        *line = FOTxlLine();
        line->recNum = int32_t(list->item(uint32_t(index)).recNum());
        line->date = t.date;
        line->cleared = t.cleared;
        line->docNum = t.document;
        line->nameRec = t.name;
        // Without a positive name number or a names list, the full name keeps the default from the
        // reset above.
        if (EdListType* names = t.name > 0 ? EdListTypeToList(kNamesListID) : nullptr)
            line->nameFullName = EdListGetNSString(names, t.name);
        line->memo = t.memo;
        line->amount = t.amount;
        return true;
    }

private:
    ReconData& data_;
    ReconSide side_;
};

// Everything the window holds besides its form.
struct ReconWindowState {
    // Members are destroyed in reverse order of declaration: the list objects go first, then their
    // form fields, and last the record that the rows refer to. Keep data ahead of the two arrays.
    std::unique_ptr<ReconData> data;
    std::array<std::unique_ptr<FOTxlFormList>, 2> fields;
    std::array<std::unique_ptr<FOTxl>, 2> txls;
    FormWinType* form = nullptr;
    // The last account the window accepted. The account field writes straight into data->accnt, so
    // this is the one place where the earlier number survives until the change is approved.
    int16_t shownAccnt = 0;
    bool shownCC = false;
};

// A single slot, so there is at most one reconciliation window at a time. It is returned by
// reference so that opening and releasing can set and clear it.
ReconWindowState*& openWindowState() {
    static ReconWindowState* state = nullptr;
    return state;
}

// Gives null for a foreign form, and also for the window's own form until kFWInit has stored it in
// the state.
ReconWindowState* stateOf(const FormWinType* form) {
    ReconWindowState* state = openWindowState();
    return state && form && state->form == form ? state : nullptr;
}

FOTxl* txlOf(ReconWindowState& state, ReconSide side) {
    return state.txls[sideIndex(side)].get();
}

void refreshList(ReconWindowState& state, ReconSide side) {
    if (FOTxlFormList* field = state.fields[sideIndex(side)].get())
        field->refresh();
}

// The labels, formats and column titles of the account's kind; the objects move to the other position
// set when the kind changed.
void updateForm(ReconWindowState& state, bool initial) {
    FormWinType* form = state.form;
    ReconData& data = *state.data;
    // The form is created in the position set of its account's kind, so the initial pass has
    // nothing to move. Later passes move the objects only when the kind differs from the one last
    // shown; shownCC must therefore be updated after this test.
    if (!initial && data.isCCAccnt != state.shownCC)
        FormWinRepositionObjs(form, data.isCCAccnt ? kCCPositions : kReconFormID, false);
    state.shownCC = data.isCCAccnt;
    const uint32_t shown = data.isCCAccnt ? kFormatNegate : 0;
    for (int16_t id : {kReconOpenBalObj, kReconEndBalObj, kReconEndBalShownObj, kReconClearedObj})
        FormWinSetObjFormat(form, id, shown);
    // The label list holds the titles in runs of three: payments, deposits and service charge are
    // 11, 12 and 13 for a credit-balance account, and 1, 2 and 3 for the others.
    const int16_t first = data.isCCAccnt ? 11 : 1;
    const QString payments = GetIndNSString(kReconLabelList, first);
    const QString deposits = GetIndNSString(kReconLabelList, int16_t(first + 1));
    FormWinSetObjTitle(form, kReconPayLabel1, payments);
    FormWinSetObjTitle(form, kReconPayLabel2, payments);
    FormWinSetObjTitle(form, kReconDepLabel1, deposits);
    FormWinSetObjTitle(form, kReconDepLabel2, deposits);
    FormWinSetObjTitle(form, kReconSCLabel, GetIndNSString(kReconLabelList, int16_t(first + 2)));
    if (FormObj* charges = FormWinGetObj(form, kReconSCAccntObj))
        charges->setDefaultView(13);
    if (!data.isCCAccnt)
        if (FormObj* earned = FormWinGetObj(form, kReconIntAccntObj))
            earned->setDefaultView(11);
    for (auto& txl : state.txls)
        if (txl)
            FOTxlSetColTitle(txl.get(), kTxlColName, kReconLabelList, data.isCCAccnt ? 18 : 5);
    FormWinSetTitle(form, ReconTitle(data));
    refreshList(state, ReconSide::Debits);
    refreshList(state, ReconSide::Credits);
}

void refreshTotals(FormWinType* form) {
    // Of the two objects that show the ending balance, this redraws the one beside the totals and
    // leaves the entry field alone.
    for (int16_t id : {kReconOpenBalObj, kReconDebitCntObj, kReconDebitsObj, kReconCreditCntObj,
                       kReconCreditsObj, kReconClearedObj, kReconEndBalShownObj, kReconDifferenceObj})
        FormWinRefreshObj(form, id);
}

void refreshChargeAndInterest(FormWinType* form) {
    for (int16_t id : {kReconSChargeObj, kReconSCDateObj, kReconSCAccntObj, kReconInterestObj,
                       kReconIntDateObj, kReconIntAccntObj})
        FormWinRefreshObj(form, id);
}

void initForm(ReconWindowState& state) {
    FormWinType* form = state.form;
    ReconData& data = *state.data;
    data.formWin = form;
    // Payments are negative in the record: ReconOfferTrans gives the credit list lines whose
    // amount is not above zero. The format lets the form show their total without the sign.
    FormWinSetObjFormat(form, kReconCreditsObj, kFormatStoredNegative);
    FormWinSetObjFormat(form, kReconSChargeObj, kFormatStoredNegative);
    FormWinSetObjFormat(form, kReconInterestObj, kFormatPositive);
    // The deposits list first, then the payments list; without both the window has no lists.
    for (ReconSide side : {ReconSide::Debits, ReconSide::Credits}) {
        auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, listObjOf(side)));
        // The deposits pair may already be stored when the payments object turns out to be
        // missing, so both arrays are emptied and the rest of the code finds either two lists or
        // none. Callers of txlOf must therefore expect null.
        if (!list) {
            state.txls = {};
            state.fields = {};
            break;
        }
        auto field = std::make_unique<FOTxlFormList>(list);
        auto txl = FOTxlCreate(field.get(), side == ReconSide::Debits ? kDepositsOptions : kPaymentsOptions,
                               &data, {});
        txl->txList = std::make_unique<ReconRows>(data, side);
        // This is a plain pointer. The field and the list object refer to each other, and the
        // state's two arrays keep both alive.
        field->txl = txl.get();
        state.fields[sideIndex(side)] = std::move(field);
        state.txls[sideIndex(side)] = std::move(txl);
    }
    state.shownAccnt = data.accnt;
    updateForm(state, true);
}

// Go To and a double click: the transaction of the list's selected line, for editing.
void goTo(ReconWindowState& state, int16_t listID) {
    const std::optional<ReconSide> side = sideOf(listID);
    // An id that is neither list, a list that was not built and a list without a selection all end
    // up as -1, and nothing happens.
    FOTxl* txl = side ? txlOf(state, *side) : nullptr;
    const int32_t selection = txl && txl->listObj ? txl->listObj->selection() : -1;
    if (selection < 0)
        return;
    const int32_t recNum = FOTxlGetRecNum(txl, selection);
    if (recNum > 0)
        if (ReconHost* host = GetReconHost())
            host->editTransaction(uint32_t(recNum), kGoToView);
}

// The account field took a new account: a refused one is put back.
void accountChanged(ReconWindowState& state) {
    ReconData& data = *state.data;
    // The binder has already put the new number into the record. The old one is restored first, so
    // that ReconChangeAccnt starts from the account that is still loaded. Going from 4 to 9,
    // wanted is 9, accnt goes back to 4, and it is left to ReconChangeAccnt to move the record on.
    // If that refuses, the record still says 4.
    const int16_t wanted = data.accnt;
    data.accnt = state.shownAccnt;
    if (wanted != data.accnt && ReconChangeAccnt(data, wanted, true)) {
        state.shownAccnt = data.accnt;
        updateForm(state, false);
        refreshChargeAndInterest(state.form);
        refreshTotals(state.form);
    }
    // Redrawn in either case: after a refusal the field would otherwise go on showing the rejected
    // account.
    FormWinRefreshObj(state.form, kReconAccntObj);
}

// A service-charge or interest account the other-account check refuses is put back.
void otherAccountChanged(ReconWindowState& state, int16_t id, int16_t& field, int16_t& shown) {
    // Both arguments are references, so the correction reaches the record and the remembered
    // value. If 5 was shown and 7 is refused, field returns to 5 before the warning appears; if 7
    // is accepted, it becomes the value a later refusal falls back to.
    if (const int16_t warning = ReconCheckOtherAccnt(field)) {
        field = shown;
        FormWinWarnMsg(state.form, id, kReconWarnGroup, warning);
        FormWinRefreshObj(state.form, id);
        return;
    }
    shown = field;
}

// The shown service-charge and interest accounts, kept to put a refused choice back.
struct ShownOthers {
    int16_t scAccnt = 0;
    int16_t intAccnt = 0;
};
// Lives outside the window state, so it outlasts a window. Opening a window and starting afresh
// both have to reload it, or a refused choice could bring back an account from an earlier
// reconciliation.
ShownOthers& shownOthers() {
    static ShownOthers shown;
    return shown;
}

FormWord listMessage(ReconWindowState& state, ReconSide side, int16_t message, FormObj* object, FormWord d1,
                     FormWord d2) {
    // Null when the form lacked one of its list objects; messages for that side are then answered
    // with 0.
    FOTxl* txl = txlOf(state, side);
    if (!txl)
        return 0;
    ReconData& data = *state.data;
    switch (message) {
    case kFMObjMsg17:
    case kFMObjMsg15:
    case kFMObjChanged:
        return FOTxlFormListMessage(txl, object, message, d1, d2);
    case kFMKey:
    case kFMObjMsg31:
        // Nothing is marked before an account is chosen.
        return data.accnt == 0 ? 0 : FOTxlFormListMessage(txl, object, message, d1, d2);
    case kFMObjMsg32:
        // The lists are the reconciliation's own: the list object counts their rows afresh.
        return 0;
    case kFMObjMsg28:
        // No largest size; a smaller window shrinks the lists down to a few rows rather than letting
        // the objects below them ride over them.
        if (auto* minimum = reinterpret_cast<QSizeF*>(d1))
            *minimum = QSizeF(std::min(minimum->width(), kListMinWidth),
                              std::min(minimum->height(), kListMinHeight));
        if (auto* maximum = reinterpret_cast<QSizeF*>(d2))
            *maximum = QSizeF(0, 0);
        return 0;
    case kFMGotFocus:
        // Go To works on the list recorded here. A list without rows does not take over, so moving
        // the focus into an empty list keeps the earlier one active.
        if (data.accnt != 0 && FOTxlGetItemCount(txl) > 0)
            data.activeList = listObjOf(side);
        return 0;
    case kFMDefaultAction:
        goTo(state, listObjOf(side));
        return 1;
    default:
        return 0;
    }
}

// The window's size changes: the totals and buttons keep to the bottom and right, and the two lists
// share the height in proportion to theirs.
void resize(ReconWindowState& state, const QSizeF& size) {
    FormWinType* form = state.form;
    FormMgr* fm = FormWinGetMgr(form);
    const QSizeF current = FormMgrGetSize(fm);
    // Both differences are signed and measured against the size the form manager still holds, so a
    // shrinking window moves and resizes the objects by negative amounts.
    const int dh = int(size.height() - current.height());
    const int dw = int(size.width() - current.width());
    // The counts and totals below the lists keep their horizontal place and follow the bottom edge
    // only.
    if (dh != 0)
        for (int16_t id : std::initializer_list<int16_t>{kReconMarkedLabel, kReconDebitCntObj,
                                                         kReconDepLabel2, kReconDebitsObj, kReconCreditCntObj,
                                                         kReconPayLabel2, kReconCreditsObj})
            FMOffsetObjRect(fm, id, 0, dh);
    if (dw != 0 || dh != 0) {
        for (int16_t id :
             std::initializer_list<int16_t>{kReconNowBtn, kReconLeaveBtn, kReconGoToBtn, kReconMarkAllBtn,
                                            kReconUnmarkAllBtn, kReconLastRptBtn})
            FMOffsetObjRect(fm, id, dw, dh);
        FormObj* deposits = FormWinGetObj(form, kReconDebitListObj);
        FormObj* payments = FormWinGetObj(form, kReconCreditListObj);
        // The two growths have to add up to dh for the lists to stay clear of the totals. With dh
        // of 20 split into 12 and 8, the deposits list grows by 12, the payments label and list
        // move down by 12, and the payments list grows by 8, so its bottom edge moves by 20 like
        // the totals beneath it.
        const ReconListShares shares = ReconShareHeight(dh, deposits ? int(deposits->rect().height()) : 0,
                                                        payments ? int(payments->rect().height()) : 0);
        FMResizeObjRect(fm, kReconDebitListObj, dw, shares.deposits);
        FMOffsetObjRect(fm, kReconPayLabel1, 0, shares.deposits);
        FMOffsetObjRect(fm, kReconCreditListObj, 0, shares.deposits);
        FMResizeObjRect(fm, kReconCreditListObj, dw, shares.payments);
        // Runs after both rectangles have changed, since the list objects are fitted to the size
        // their form objects have now.
        for (ReconSide side : {ReconSide::Debits, ReconSide::Credits})
            if (FOTxl* txl = txlOf(state, side))
                SizeFOTxl(txl, txl->listObj);
        for (int16_t id : std::initializer_list<int16_t>{
                 kReconClearedLabel, kReconClearedObj, kReconEndBalLabel, kReconEndBalShownObj,
                 kReconDiffLabel, kReconDifferenceObj, kReconDiffNote})
            FMOffsetObjRect(fm, id, dw, dh);
    }
    FormMgrInval(fm);
    // The new size is stored last: it is what the next call measures its differences from, and
    // storing it before the subtraction above would make both differences zero.
    FormMgrSetSize(fm, size);
}

void release(FormWinType* form) {
    ReconWindowState* state = stateOf(form);
    if (!state)
        return;
    // The slot is cleared before anything is destroyed, so a call that comes in during the
    // teardown finds no window instead of a half-freed state. From here the unique_ptr owns the
    // state and frees it on return.
    openWindowState() = nullptr;
    std::unique_ptr<ReconWindowState> owned(state);
    if (owned->data) {
        owned->data->openBalList.reset();
        owned->data->formWin = nullptr;
    }
    for (auto& txl : owned->txls)
        if (txl) {
            // The rows hold a reference to the record and listObj points to an object of the form
            // being deleted. Both ties are cut before the list objects themselves go.
            txl->txList.reset();
            txl->listObj = nullptr;
        }
}

FormBuildArgs windowBinders(ReconData& data) {
    // Generic because the bound members differ in type. The binders refer to the record by
    // address, so it must stay where it is while the form lives; moving the unique_ptr that owns
    // it does not move the record.
    const auto bind = [&data](auto member, const char* name) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, FormDataRef::of(&data));
    };
    FormBuildArgs args;
    args.tag(5).binder(bind(&ReconData::accnt, "accnt"));
    args.tag(12).binder(bind(&ReconData::openBal, "openBal"));
    args.tag(11).binder(bind(&ReconData::endBal, "endBal"));
    args.tag(11).binder(bind(&ReconData::sCharge, "sCharge"));
    args.tag(7).binder(bind(&ReconData::scDate, "scDate"));
    args.tag(5).binder(bind(&ReconData::scAccnt, "scAccnt"));
    args.tag(11).binder(bind(&ReconData::interest, "interest"));
    args.tag(7).binder(bind(&ReconData::intDate, "intDate"));
    args.tag(5).binder(bind(&ReconData::intAccnt, "intAccnt"));
    args.tag(20).binder(bind(&ReconData::debitSel, "debitSel")).word(kListStyle);
    args.tag(20).binder(bind(&ReconData::creditSel, "creditSel")).word(kListStyle);
    args.tag(14).binder(bind(&ReconData::debitCnt, "debitCnt"));
    args.tag(12).binder(bind(&ReconData::debits, "debits"));
    args.tag(14).binder(bind(&ReconData::creditCnt, "creditCnt"));
    args.tag(12).binder(bind(&ReconData::credits, "credits"));
    // The ending balance is bound a second time, so the entry field and the copy among the totals
    // share one value.
    args.tag(12).binder(bind(&ReconData::endBal, "endBal"));
    args.tag(12).binder(bind(&ReconData::cleared, "cleared"));
    args.tag(12).binder(bind(&ReconData::difference, "difference"));
    return args;
}

FormWinType* modalOrWindow(int16_t formID, FormWinProc proc, FormDataRef data, void* refCon, bool modal,
                           int32_t* result, FormBuildArgs args) {
    int32_t answer = 0;
    // For a modal dialog the call returns after the dialog has ended, with the id of the closing
    // button in answer; the ask methods of ReconFormHost compare it with kOKButtonID.
    FormWinType* form = FormWinCreate(nullptr, formID, std::move(proc), data, 0, nullptr, 0, 0, refCon, modal,
                                      &answer, std::move(args));
    if (result)
        *result = answer;
    return form;
}

// The answers a dialog gives the form engine: there is always something to take, and it is taken.
std::optional<FormWord> dialogAnswer(int16_t message) {
    switch (message) {
    case kFMIsDirty:
    case kFMAskSave:
        return 1;
    case kFMSave:
    case kFMValidateForm:
        return 0;
    default:
        return std::nullopt;
    }
}

} // namespace

// ---- The host

bool ReconFormHost::bringWindowForward() {
    FormWinType* form = ReconFindWindow();
    if (!form)
        return false;
    if (form->window)
        ChooseWindow(form->window);
    return true;
}

bool ReconFormHost::openWindow(std::unique_ptr<ReconData> data) {
    // False also covers a window that is already open; the record passed in is then destroyed,
    // since ownership was handed over with the call.
    return ReconOpenFormWindow(std::move(data)) != nullptr;
}

void ReconFormHost::warn(int16_t number, int16_t object) {
    if (number == 0)
        return;
    // With a window and an object the warning is tied to that object. Otherwise it is a general
    // message, with the window as parent if there is one. Number 0 stands for no warning and was
    // dealt with above.
    if (FormWinType* form = ReconFindWindow(); form && object != 0)
        FormWinWarnMsg(form, object, kReconWarnGroup, number);
    else
        WarnMsg(kReconWarnGroup, number, form ? form->window.data() : nullptr);
}

void ReconFormHost::redraw(ReconData& data, int16_t object) {
    FormWinType* form = ReconFindWindow();
    ReconWindowState* state = stateOf(form);
    // The request is dropped unless it concerns the record this window shows, so work on another
    // ReconData cannot redraw the wrong window.
    if (!state || state->data.get() != &data)
        return;
    if (const std::optional<ReconSide> side = sideOf(object))
        refreshList(*state, *side);
    else
        FormWinRefreshObj(form, object);
}

void ReconFormHost::retitle(ReconData& data) {
    FormWinType* form = ReconFindWindow();
    if (ReconWindowState* state = stateOf(form); state && state->data.get() == &data)
        FormWinSetTitle(form, ReconTitle(data));
}

void ReconFormHost::listsReloaded(ReconData& data) {
    FormWinType* form = ReconFindWindow();
    ReconWindowState* state = stateOf(form);
    if (!state || state->data.get() != &data)
        return;
    refreshList(*state, ReconSide::Debits);
    refreshList(*state, ReconSide::Credits);
    refreshTotals(form);
}

bool ReconFormHost::askAdjustment(ReconData&, ReconAdjData& adj) {
    int32_t result = 0;
    // The dialog edits adj in place, and ReconFinish reads the date from it afterwards.
    // ReconFinish has its store transaction open during this call; an answer of false makes it
    // abandon that transaction.
    ReconOpenAdjustment(adj, true, &result);
    return result == kOKButtonID;
}

bool ReconFormHost::askPayCard(ReconData&, ReconPayCCData& pay) {
    int32_t result = 0;
    ReconOpenPayCard(pay, true, &result);
    return result == kOKButtonID;
}

bool ReconFormHost::askReport(ReconData&, ReconRptPrompt& prompt) {
    int32_t result = 0;
    ReconOpenReportPrompt(prompt, true, &result);
    // The text button ends the dialog with its own id, which counts as consent to print just as OK
    // does, but sends the report to a text file.
    if (result == kReconRptText)
        prompt.toTextFile = true;
    return result == kOKButtonID || result == kReconRptText;
}

void ReconFormHost::editTransaction(uint32_t lineRecNum, int16_t view) {
    EditTrans(0, lineRecNum, view, nullptr, 2, 0, nullptr);
}

// ---- The window

FormWinType* ReconFindWindow() {
    ReconWindowState* state = openWindowState();
    return state ? state->form : nullptr;
}

ReconData* ReconDataOf(const FormWinType* form) {
    ReconWindowState* state = stateOf(form);
    return state ? state->data.get() : nullptr;
}

FOTxl* ReconListTxl(const FormWinType* form, ReconSide side) {
    ReconWindowState* state = stateOf(form);
    return state ? txlOf(*state, side) : nullptr;
}

FormWinType* ReconOpenFormWindow(std::unique_ptr<ReconData> data) {
    // A second window is refused here rather than replacing the first, whose state the slot still
    // owns.
    if (!data || openWindowState())
        return nullptr;
    auto owned = std::make_unique<ReconWindowState>();
    ReconData* record = data.get();
    owned->data = std::move(data);
    owned->shownCC = record->isCCAccnt;
    shownOthers() = {record->scAccnt, record->intAccnt};
    // The state goes into the slot before the form exists because ReconFormProc looks for it there
    // while the form is being created. From this point the slot is the owner, not a smart pointer.
    ReconWindowState* state = owned.release();
    openWindowState() = state;
    FormWinType* form =
        FormWinMultiPosCreate(nullptr, kReconFormID, record->isCCAccnt ? kCCPositions : kReconFormID,
                              &ReconFormProc, FormDataRef::of(record), uint32_t(record->accnt), nullptr, 0, 0,
                              state, false, nullptr, windowBinders(*record));
    // The slot is compared as well because a kFWDeleted during a failed creation may already have
    // released the state; deleting it again would free it twice.
    if (!form && openWindowState() == state) {
        // The window could not be made: nothing of it is left.
        openWindowState() = nullptr;
        delete state;
    }
    return form;
}

FormWord ReconFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                       FormWord d2, FormWord) {
    ReconWindowState* state = openWindowState();
    // Until kFWInit has stored a form, messages from the form under construction are let through;
    // after that, those from any other form get 0.
    if (!state || (state->form && state->form != form))
        return 0;
    if (message == kFWWindowID)
        return 0;
    if (message == kFWInit) {
        state->form = form;
        FormMgrSetConnection(FormWinGetMgr(form), state->data->connection.get());
        initForm(*state);
        return 0;
    }
    // Past this point the state has its form, which the handlers below rely on without testing it.
    if (!state->form)
        return 0;
    ReconData& data = *state->data;
    // Messages for the two lists end here, so the kFMObjChanged case below does not see them.
    // Commands are let through to the button switch.
    if (const std::optional<ReconSide> side = sideOf(id); side && message != kFMObjCommand)
        return listMessage(*state, *side, message, object, d1, d2);
    switch (message) {
    case kFMValidateForm: {
        int16_t on = 0;
        // ReconValidate returns a warning number and puts the object it concerns into on, so the
        // message appears at the field that has to be corrected.
        if (const int16_t warning = ReconValidate(data, &on)) {
            FormWinWarnMsg(form, on, kReconWarnGroup, warning);
            return 1;
        }
        return 0;
    }
    case kFMSave:
        // ReconFinish gives 0 only after its commit has succeeded. A missing account, a cancelled
        // adjustment or a failed commit gives 3, and the save is reported as failed.
        return ReconFinish(data) == 0 ? 0 : 3;
    case kFMClose:
        // The report being printed reads the record: the window stays until the job ends.
        return ReconIsPrinting() ? 1 : 0;
    case kFMObjCommand:
        switch (id) {
        case kReconNowBtn:
            // The button does none of the finishing itself; ReconFinish is called from the kFMSave
            // case.
            return -3;
        case kReconLeaveBtn:
            ReconLeave(data);
            return 0;
        case kReconGoToBtn:
            goTo(*state, data.activeList);
            return 0;
        case kReconMarkAllBtn:
        case kReconUnmarkAllBtn:
            // The two buttons share this path, and the comparison is true for Mark All only. The
            // change affects rows on both sides, so both lists and the totals are redrawn.
            ReconToggleAll(data, id == kReconMarkAllBtn);
            refreshList(*state, ReconSide::Debits);
            refreshList(*state, ReconSide::Credits);
            refreshTotals(form);
            return 0;
        case kReconLastRptBtn:
            ReconPrintLastRpt(data);
            return 0;
        default:
            return 0;
        }
    case kFMIsDirty:
        return 1;
    case kFMObjChanged:
        switch (id) {
        case kReconAccntObj:
            accountChanged(*state);
            return 0;
        case kReconEndBalObj:
            // The binder has already stored the typed balance; it is passed on so that the
            // reconciliation can bring the values that depend on it up to date.
            ReconSetEndBal(data, data.endBal);
            return 0;
        case kReconSChargeObj:
            ReconUpdateSCharge(data);
            return 0;
        case kReconInterestObj:
            ReconUpdateInterest(data);
            return 0;
        case kReconSCAccntObj:
            otherAccountChanged(*state, id, data.scAccnt, shownOthers().scAccnt);
            return 0;
        case kReconIntAccntObj:
            otherAccountChanged(*state, id, data.intAccnt, shownOthers().intAccnt);
            return 0;
        default:
            return 0;
        }
    case kFWDeleted:
        release(form);
        return 0;
    case kFMWillResize:
        if (const auto* size = reinterpret_cast<const QSizeF*>(d1)) {
            resize(*state, *size);
            return 1;
        }
        return 0;
    case kFMRestart:
        // The form manager gets the connection again before either branch, so objects redrawn
        // afterwards read through the record's current one.
        FormMgrSetConnection(FormWinGetMgr(form), data.connection.get());
        if (FormWord(d1) == kRestartFresh) {
            ReconFreshStart(data);
            // A fresh start may have changed both accounts, so the fallback for a refused choice
            // is taken again from the record.
            shownOthers() = {data.scAccnt, data.intAccnt};
            initForm(*state);
            refreshChargeAndInterest(form);
            refreshTotals(form);
        } else if (data.connection) {
            // What the connection holds unsaved goes; the marks were stored as they were made.
            data.connection->rollback();
        }
        return 0;
    case kFMNotice: {
        const auto* notify = reinterpret_cast<const FormNotify*>(d2);
        const int16_t number = int16_t(d1);
        if (number == kReconNoticeListChanged || number == kReconNoticeListDeleted) {
            // The notice carries its list word and change record in a FormNotify. Without one, the
            // reconciliation is told 0 and null instead.
            const int32_t listWord = notify ? int32_t(notify->lData1) : 0;
            const auto* change =
                notify ? reinterpret_cast<const EdListChangeNotify*>(notify->lData2) : nullptr;
            ReconAccntNotice(data, number, listWord, change);
            // Handling a deletion may have changed the record's account. The remembered one
            // follows, or the next refused choice would put the deleted account back.
            if (number == kReconNoticeListDeleted)
                state->shownAccnt = data.accnt;
        }
        // Other notices reach both list objects too. They come after ReconAccntNotice, so the
        // lists respond to the record as it stands after the change.
        for (auto& txl : state->txls)
            if (txl)
                FOTxlMsgHandler(txl.get(), nullptr, 23, d1, d2);
        return 0;
    }
    case kFMMenuCommand:
        if (d1 == kReconOpenRegisterCommand && data.accnt != 0) {
            RegAccnt(data.accnt);
            return 1;
        }
        return 0;
    case kFWSaveDesktop:
        if (form->window)
            ReconSaveWindowRestoreInfo(form->window, data);
        return 0;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    case kFMWhichAccount:
        return data.accnt;
    case kFWJoinsDesktop:
        return 1;
    case kFWBatchCommand:
        // The pointer travels as a plain word and stays owned by the batch command code, which
        // keeps the command until the next one is requested.
        return word(ReconNewBatchCommand(data));
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
        // Only a different form that is modal counts: with this window in front, or no key window
        // at all, modalUp is false.
        const bool modalUp = key && key != form && FormWinIsModal(key);
        return item && ReconForm::validateUserInterfaceItem(data, item->tag, modalUp) ? 1 : 0;
    }
    default:
        return 0;
    }
}

// ---- The dialogs

FormWinType* ReconOpenAdjustment(ReconAdjData& adj, bool modal, int32_t* result) {
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&ReconAdjData::adjDate, QStringLiteral("adjDate"), 0,
                                                        FormDataRef::of(&adj)));
    // The record serves both as the data behind the binder and as the refCon the form procedure
    // reads, so it has to outlive the dialog.
    return modalOrWindow(kReconAdjFormID, &ReconAdjFormProc, FormDataRef::of(&adj), &adj, modal, result,
                         std::move(args));
}

FormWinType* ReconOpenReportPrompt(ReconRptPrompt& prompt, bool modal, int32_t* result) {
    FormBuildArgs args;
    // The three choices, none, summary and detail, share one reportType, so choosing one replaces
    // the others.
    for (int i = 0; i < 3; ++i)
        args.tag(24).binder(FODataBinder::dataBinderWithData(
            &ReconRptPrompt::reportType, QStringLiteral("reportType"), 0, FormDataRef::of(&prompt)));
    args.tag(7).binder(FODataBinder::dataBinderWithData(
        &ReconRptPrompt::closeDate, QStringLiteral("closeDate"), 0, FormDataRef::of(&prompt)));
    return modalOrWindow(kReconRptFormID, &ReconRptPromptFormProc, FormDataRef::of(&prompt), &prompt, modal,
                         result, std::move(args));
}

FormWinType* ReconOpenPayCard(ReconPayCCData& pay, bool modal, int32_t* result) {
    FormBuildArgs args;
    // Both buttons write the same paymentType, which offerPayment then reads: 1 opens the payment
    // as a bill, anything else as a check.
    for (int i = 0; i < 2; ++i)
        args.tag(24).binder(FODataBinder::dataBinderWithData(
            &ReconPayCCData::paymentType, QStringLiteral("paymentType"), 0, FormDataRef::of(&pay)));
    return modalOrWindow(kReconPayFormID, &ReconPayCCBillFormProc, FormDataRef::of(&pay), &pay, modal, result,
                         std::move(args));
}

FormWord ReconAdjFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                          FormWord) {
    if (message == kFWInit) {
        const auto* adj = static_cast<const ReconAdjData*>(FormWinGetRefCon(form));
        if (!adj)
            return 0;
        const QByteArray symbol = QByteArray::fromStdString(TFGetSystemMets()->currencyUtf8()).left(5);
        // The byte arrays own the text that ParamString reads through constData, so they must stay
        // alive until that call is over.
        const QByteArray amount = Money2NSString(adj->amount, 0).toUtf8();
        const QByteArray what = GetIndNSString(kReconLabelList, 4).toUtf8();
        FormWinSetObjTitle(
            form, kReconAdjMessage,
            ParamString(GetIndNSString(4500, 9), symbol.constData(), amount.constData(), what.constData()));
        return 0;
    }
    return dialogAnswer(message).value_or(0);
}

namespace {

void followReportChoice(FormWinType* form, bool none) {
    // With no report there is nothing to write to a file, so the text button is disabled and the
    // main button reads OK instead of Print.
    if (none)
        FormWinDisableObj(form, kReconRptText);
    else
        FormWinEnableObj(form, kReconRptText);
    FormWinSetObjTitle(form, kOKButtonID, none ? QStringLiteral("OK") : QStringLiteral("Print"));
}

} // namespace

FormWord ReconRptPromptFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                                FormWord) {
    auto* prompt = static_cast<ReconRptPrompt*>(FormWinGetRefCon(form));
    if (!prompt)
        return 0;
    switch (message) {
    case kFWInit:
        if (prompt->showDiff) {
            FormWinHideObj(form, kReconRptSame);
            FormWinShowObj(form, kReconRptDiff);
        }
        // A reportType of 1 is the choice of no report. The buttons are set from the preset value
        // here; later clicks pass the choice directly.
        followReportChoice(form, prompt->reportType == 1);
        return 0;
    case kFMObjCommand:
        switch (id) {
        case kOKButtonID:
            // Clears a setting left from earlier use of the prompt, so that OK means paper and not
            // a file.
            prompt->toTextFile = false;
            return 0;
        case kReconRptNone:
            followReportChoice(form, true);
            return 0;
        case kReconRptSummary:
        case kReconRptDetail:
            followReportChoice(form, false);
            return 0;
        case kReconRptText:
            prompt->toTextFile = true;
            return -3;
        default:
            return 0;
        }
    default:
        return dialogAnswer(message).value_or(0);
    }
}

FormWord ReconPayCCBillFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                                FormWord) {
    auto* pay = static_cast<ReconPayCCData*>(FormWinGetRefCon(form));
    if (!pay)
        return 0;
    switch (message) {
    case kFWInit: {
        // The dialog reads through the payment's own connection, not the reconciliation's;
        // offerPayment later passes that same connection on with the payment.
        FormMgrSetConnection(FormWinGetMgr(form), pay->connection.get());
        const QByteArray symbol = QByteArray::fromStdString(TFGetSystemMets()->currencyUtf8());
        const QByteArray amount = Money2NSString(pay->amount, 0).toUtf8();
        // The form's own title is the template and is overwritten with the filled-in text. It can
        // be filled once per form, which is why the restart case below leaves it alone.
        FormWinSetObjTitle(
            form, kReconPayMessage,
            ParamString(FormWinGetObjTitle(form, kReconPayMessage), symbol.constData(), amount.constData()));
        return 0;
    }
    case kFMRestart:
        FormMgrSetConnection(FormWinGetMgr(form), pay->connection.get());
        return 0;
    default:
        return dialogAnswer(message).value_or(0);
    }
}
