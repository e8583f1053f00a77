// The liability adjustments window (form 30300) with its grid of payroll items, the accounts-affected
// dialog (30340), the expense-account prompt (30360), and the year-to-date set-up hub (30290).

#include "payroll/paychecks/LiabAdjust.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/FieldText.h"
#include "controls/LineItemTable.h"
#include "controls/SheetWindow.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"
#include "core/base/Undo.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "lists/engine/EdListTypes.h"
#include "payroll/editors/YTDSetupForms.h"
#include "payroll/paychecks/PayEmployees.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnTooManyRows = 27, kWarnNoAccount = 30, kWarnNoThruDate = 219;
constexpr int16_t kTitles = 10100;
constexpr int16_t kPriorPaymentsOK = 22, kNoEmployeesText = 11, kSetupHeading = 10;
constexpr int16_t kQuestions = 10220;
constexpr int16_t kOKButton = 51, kSetupButton = 52, kCancelButton = 53, kNextButton = 54,
                  kPreviousButton = 55;
constexpr int16_t kAccountsForm = 30340, kExpenseForm = 30360, kExpenseField = 30361;
constexpr int16_t kAccountsChoice0 = 30341, kAccountsChoice2 = 30343, kAccountsField = 30344;
constexpr int16_t kSetupForm = 30290, kNoEmployeesForm = 30450, kCaption = 53;
constexpr int16_t kEmployeesButton = 30292, kPriorButton = 30293, kCarriedButton = 30294, kDoneButton = 30295;
constexpr int16_t kHeadingObj = 30296, kEndDateObj = 30297;
constexpr int16_t kPriorPaymentsPositions = 30390;
constexpr int16_t kItemColumn = 0, kLiabilityItemsView = 14;
constexpr int32_t kSaveCommand = 110, kNewCommand = 116, kVoidCommand = 216, kMemorizeCommand = 253,
                  kTransferCommand = 910;
constexpr FormWord kCloseWindow = -3;
constexpr FormWord kNotSaved = 3;
// Restart values, and the button answer that saves (asking) and then restarts with kShowFound.
constexpr FormWord kKeepShown = -5, kShowFound = -2;
constexpr FormWord kSaveAndShowFound = -65540;

using AdjustSlot = sheetwindow::Slot<LiabAdjust>;

// slot() holds the state of the one adjustments window. DoLiabAdjust fills it before the form is
// built and the window's deletion empties it, so code that can run outside that span checks it
// first.
constexpr auto slot = sheetwindow::Held<AdjustSlot>;

// Gives the index of the window's title string: 5 for prior payments, 6 for carried-over
// liabilities, and 7 for whatever else is passed.
int16_t kindTitle(int32_t kind) {
    return kind == kLiabPriorPayments ? 5 : kind == kLiabCarriedOver ? 6 : 7;
}

PeloraTable* gridOf(FormWinType* form) {
    return FormTableGrid(form, kLiabAdjustGridObj);
}

// Call this after changing a.rows outside the grid's own procedure. The grid is started over on
// the current rows before the form is redrawn.
void showAdjustment(FormWinType* form, [[maybe_unused]] LiabAdjust& a) {
    if (PeloraTable* grid = gridOf(form))
        TableReinit(grid);
    FormWinRefresh(form);
}

// Shows the adjustment asked for, else the buffer's one, else a new one (the form's load step, after the
// restart has decided).
void refresh(FormWinType* form, LiabAdjust& a) {
    // The request is taken and cleared at once, so a later load does not repeat it. If 12 was
    // wanted and cannot be loaded, a new adjustment is started instead of falling back on the
    // buffer. With nothing wanted, no new one requested and 12 already shown, the rows are rebuilt
    // from the buffer.
    const uint32_t wanted = a.recToShow;
    a.recToShow = 0;
    if (wanted == 0 || !LiabAdjustLoad(a, wanted)) {
        if (a.newRequested || a.shown == 0 || wanted != 0)
            LiabAdjustStartNew(a);
        else
            LiabAdjustRowsFromBuffer(a);
    }
    FormWinSetRecNo(form, a.shown);
    a.newRequested = false;
    showAdjustment(form, a);
}

// The window's restart: -5 keeps the stored adjustment shown, -2 shows the one found (else a new one),
// others read the one at the window's record number when it is of the window's kind.
void restart(FormWinType* form, LiabAdjust& a, FormWord k) {
    // This step only decides what to show, by setting recToShow and newRequested; refresh() acts
    // on them when the load message comes.
    sheetwindow::Reconnect(form, a.connection.get());
    const uint32_t recNum = FormWinGetRecNo(form);
    if (k == kKeepShown) {
        // A negative stored kind means the adjustment is no longer in the store, so a new one is
        // requested in its place.
        a.recToShow = a.shown != 0 && LiabAdjustStoredKind(a, a.shown) >= 0 ? a.shown : 0;
        a.newRequested = a.recToShow == 0;
    } else if (k == kShowFound) {
        if (a.recToShow == 0)
            a.newRequested = true;
    } else if (!a.newRequested && recNum != 0) {
        const int32_t kind = LiabAdjustStoredKind(a, recNum);
        if (kind == a.kind) {
            a.recToShow = recNum;
            a.changed = false;
            // A plain restart cuts the link with the set-up hub: OK and the set-up button then no
            // longer open it.
            if (k == 0)
                a.fromYTDSetup = a.returnToSetup = false;
        } else {
            // The record belongs to another kind or does not exist. The window goes back to the
            // number it was showing, and the user is told only when there really is an adjustment
            // of the other kind.
            FormWinSetRecNo(form, a.shown);
            if (kind >= 0)
                WarnLiabAdjTypeChange(a.kind, kind);
        }
    }
}

// Handed to the run loop's default mode instead of being called directly, because the callers are
// still inside a message of the adjustments window, which may be about to close.
void openSetup() {
    RunLoop::performInDefaultMode([] { DoSetupYTD(); });
}

struct ExpenseChoice {
    int16_t accnt = 0;
};

// Asks for the account in a modal dialog that edits a local copy. The caller's account is written
// only on OK, and validation refuses 0, so a true result comes with an account chosen. The
// procedure may refer to the local copy because the dialog has ended before this function returns.
bool askExpenseAccount(int16_t& account) {
    ExpenseChoice choice{account};
    FormBuildArgs args;
    args.tag(5).binder(FODataBinder::dataBinderWithData(&ExpenseChoice::accnt, QStringLiteral("accnt"), 0));
    FormWinProc proc = [&choice](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                                 FormWord) -> FormWord {
        if (message == kFMValidateForm && choice.accnt == 0) {
            FormWinWarnMsg(form, kExpenseField, kWarnings, kWarnNoAccount);
            return 1;
        }
        return message == kFMAskSave || message == kFMIsDirty ? 1 : 0;
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kExpenseForm, std::move(proc), FormDataRef::of(&choice), 0, nullptr, 0, 0, &choice,
                  true, &result, std::move(args));
    if (result != kOKButtonID)
        return false;
    account = choice.accnt;
    return true;
}

// Next and Previous save the changes first (the form engine asks), then restart on the one found; Next
// past the last one starts a new adjustment, Previous before the first beeps.
FormWord navigate(FormWinType* form, LiabAdjust& a, bool next) {
    // Past the last adjustment the search gives 0. Next carries that 0 on: the restart with -2
    // sees nothing found and requests a new adjustment. Previous stops here, before the form's
    // record number is touched.
    a.recToShow = GetLiabAdjustTx(a, next, false);
    if (!next && a.recToShow == 0) {
        TFAlerts::TFBeep();
        return 1;
    }
    FormWinSetRecNo(form, a.recToShow);
    return kSaveAndShowFound;
}

FormWord objectCommand(FormWinType* form, LiabAdjust& a, int16_t id) {
    switch (id) {
    case kOKButton:
        // When there are changes, the hub has to wait for the save, so returnToSetup leaves the
        // opening to save(). Without changes it is opened from here. Unrecorded adjustments are
        // not part of the year-to-date set-up and just close.
        if (a.fromYTDSetup && a.kind != kLiabUnrecorded) {
            a.returnToSetup = true;
            if (!a.changed)
                openSetup();
        }
        return kCloseWindow;
    case kSetupButton:
        if (a.fromYTDSetup && a.kind != kLiabUnrecorded)
            openSetup();
        return 0;
    case kNextButton:
        return navigate(form, a, true);
    case kPreviousButton:
        return navigate(form, a, false);
    case kLiabAdjustAccountsObj:
        // In change mode the dialog answers true only for an accepted change, so looking at the
        // accounts and pressing OK does not make the adjustment dirty.
        if (DoAffectAccnts(a, true))
            a.changed = true;
        return 1;
    default:
        return 0;
    }
}

// Returns nonzero to refuse the save. The accounts-affected dialog comes up here by itself until
// the preferences record that it has been shown, which an OK in it does; cancelling it refuses the
// save. Unrecorded adjustments are not asked.
FormWord validate(FormWinType* form, LiabAdjust& a) {
    const Prefs* prefs = PrefGetPref();
    const bool shown = prefs && prefs->haveShownAffectAccnts();
    if (shown || a.kind == kLiabUnrecorded) {
        // On this path a new prior payment needs a paid-through date. A partly filled date counts
        // as missing: a month with day 0 is refused just like an empty field. A stored adjustment
        // is not asked again.
        const DateType& thru = a.thruDate;
        if (a.kind == kLiabPriorPayments && a.shown == 0 &&
            (thru.GetDay() == 0 || thru.GetMonth() == 0 || thru.Get() == 0)) {
            FormWinWarnMsg(form, kLiabAdjustThruObj, kWarnings, kWarnNoThruDate);
            return 1;
        }
        return 0;
    }
    if (a.changed && !DoAffectAccnts(a, false))
        return 1;
    return 0;
}

// A refused save keeps the adjustment shown, whatever Next or Previous had found.
FormWord keepShownUnless(FormWinType* form, LiabAdjust& a, bool done, FormWord refused) {
    // Navigation sets the record number before the save is tried. Going from 12 to 15, the form
    // already says 15 when validation or the store refuses; here it is put back to 12 and the
    // request for 15 is dropped.
    if (done)
        return 0;
    a.recToShow = 0;
    FormWinSetRecNo(form, a.shown);
    return refused;
}

// The hub is reopened only after the store has taken the adjustment. A refused save returns first
// and leaves returnToSetup set for the next attempt.
FormWord save(LiabAdjust& a, FormWinType* form) {
    if (LiabAdjustSave(a, FormWinGetWindow(form)) != 0)
        return kNotSaved;
    if (a.returnToSetup)
        openSetup();
    return 0;
}

// Rows of the merged item take the one it was merged into.
void itemMerged(FormWinType* form, LiabAdjust& a, int16_t item, int16_t survivor) {
    bool any = false;
    for (LiabAdjustRow& r : a.rows)
        if (r.payItem == item) {
            r.payItem = survivor;
            any = true;
        }
    if (any)
        showAdjustment(form, a);
}

// Follows changes of the payroll item list into the rows on show. Other notices go to the
// transaction editor, when there is one, while those about payroll items are handled here and not
// passed on.
FormWord notice(FormWinType* form, LiabAdjust& a, FormWord number, const FormNotify* n) {
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListMerged = GetNotifyEnum(u"NOTIFY_EDLISTMERGED");
    if (!n)
        return 0;
    const bool listNotice = number == kListDeleted || number == kListChanged || number == kListMerged;
    // lData1 packs two numbers: the list's id in the low 16 bits and the item's id in the high 16.
    // For example, 0x000C0005 means item 12 of list 5. For a merge, lData2 carries the surviving
    // item.
    if (!listNotice || int16_t(n->lData1 & 0xFFFF) != kPayItemsListID) {
        if (a.tedit) {
            TEditNotice en;
            en.number = int16_t(number);
            en.lData1 = int32_t(n->lData1);
            en.lData2 = int32_t(n->lData2);
            TEditDefNotifyProc(FormWinGetWindow(form), *a.tedit, en, nullptr);
        }
        return 0;
    }
    const auto item = int16_t(uint32_t(n->lData1) >> 16);
    if (number == kListMerged) {
        itemMerged(form, a, item, int16_t(n->lData2));
    } else if (number == kListDeleted) {
        const auto before = a.rows.size();
        // Rows of a deleted item are dropped whole, with amount and memo, since they would name an
        // item that no longer exists. The grid is started over only if the row count shows that
        // something went.
        std::erase_if(a.rows, [item](const LiabAdjustRow& r) { return r.payItem == item; });
        if (a.rows.size() != before)
            showAdjustment(form, a);
    } else if (number == kListChanged) {
        // Rows hold the item's id and not its name, so a changed item needs no edit here, only a
        // redraw when some row uses it.
        if (std::any_of(a.rows.begin(), a.rows.end(),
                        [item](const LiabAdjustRow& r) { return r.payItem == item; }))
            showAdjustment(form, a);
    }
    return 0;
}

FormWord open(FormWinType* form, LiabAdjust& a) {
    // The slot learns its form first. From here on the window procedure ignores messages from any
    // other form.
    slot()->form = form;
    FormMgrSetConnection(FormWinGetMgr(form), a.connection.get());
    FormWinSetTitle(form, GetIndNSString(kTitles, uint16_t(kindTitle(a.kind))));
    if (a.kind == kLiabPriorPayments) {
        FormWinSetObjTitle(form, kOKButton, GetIndNSString(kTitles, kPriorPaymentsOK));
        // The paid-through date may be left empty while typing: saving asks for it.
        FormWinSetObjFormat(form, kLiabAdjustThruObj, FieldFlag::kWholeUnits);
    }
    if (a.kind == kLiabUnrecorded)
        FormWinHideObj(form, kSetupButton);
    // The item column offers the items that can owe a liability, not the wages.
    if (PeloraTable* grid = gridOf(form))
        TableSetDefaultColumnView(grid, kItemColumn, kLiabilityItemsView);
    // Kinds 0 and 2 open on the earliest one stored: the first restart reads it.
    if (a.kind != kLiabUnrecorded)
        FormWinSetRecNo(form, GetLiabAdjustTx(a, false, true));
    return 0;
}

FormWord askSave(FormWinType* form, FormWord d2) {
    // Zero in d2 means save without asking. Otherwise Yes gives 1 to save, No gives 0 to go on
    // without saving, and Cancel gives 2 to stay.
    if (d2 == 0)
        return 1;
    const int16_t answer = YesNoCancelMsg(kQuestions, 16, 17, true, FormWinGetWindow(form));
    return answer == 1 ? 1 : answer == 0 ? 0 : 2;
}

// New (116) asks to save the changes and starts a new adjustment of the kind; Void (216) voids the stored
// one shown.
FormWord menuCommand(FormWinType* form, LiabAdjust& a, FormWord command) {
    switch (int32_t(command)) {
    case kNewCommand:
        // Both fields are set before the call because the restart and load steps that read them
        // run as part of it. If the user cancels or the save is refused, the request is withdrawn,
        // so a later load does not replace the adjustment on show.
        a.recToShow = 0;
        a.newRequested = true;
        if (!FormWinSaveNRestart(form, true, kShowFound, kQuestions, 16, 17))
            a.newRequested = false;
        return 1;
    case kVoidCommand:
        // The void waits in the buffer for the save.
        if (LiabAdjustVoid(a))
            showAdjustment(form, a);
        return 1;
    default: {
        // The editor's command may have deleted the adjustment being shown, so the store is asked
        // again afterwards. With recToShow 0, the restart with -2 leads to a new adjustment.
        const bool acted = a.tedit && TEditDoMenuCommand(int32_t(command), FormWinGetWindow(form), *a.tedit);
        // A stored adjustment deleted from here leaves a new one in the window.
        if (a.shown != 0 && LiabAdjustStoredKind(a, a.shown) < 0) {
            a.recToShow = 0;
            FormWinRestart(form, kShowFound);
        }
        return acted ? 1 : 0;
    }
    }
}

// The transaction editor's answer, then the window's own: Save with changes, no New for carried-over
// liabilities, Void only a stored adjustment not voided yet, never Memorize or the transfer.
FormWord validateMenuItem(FormWinType* form, LiabAdjust& a, FormWord d1) {
    // Returns 1 to enable the item and 0 to disable it. A menu item that comes without an object
    // of its own is stood in for by a temporary one carrying the same tag.
    const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
    if (!item || !a.tedit)
        return 0;
    TFTagItem tagged(int(item->tag));
    const bool editor = TEditNS::validateUserInterfaceItem(*a.tedit, item->item ? *item->item : tagged);
    a.tedit->view = kLiabAdjustView;
    // While another form is modal in front, the rules of this window do not apply and the editor's
    // answer stands alone.
    FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
    if (key && key != form && FormWinIsModal(key))
        return editor ? 1 : 0;
    switch (item->tag) {
    case kSaveCommand:
        // Save does not depend on the editor's answer: it follows this window's own changes,
        // including a void that is still waiting in the buffer.
        return a.changed || LiabAdjustVoidPending(a) ? 1 : 0;
    case kNewCommand:
        return editor && a.kind != kLiabCarriedOver ? 1 : 0;
    case kVoidCommand:
        return editor && LiabAdjustCanVoid(a) ? 1 : 0;
    case kMemorizeCommand:
    case kTransferCommand:
        return 0;
    default:
        return editor ? 1 : 0;
    }
}

// The grid takes the room a larger window gives; the row of buttons under it follows the bottom right.
FormWord willResize(FormWinType* form, FormWord d1) {
    // The layout remembered between resizes lives in the slot, so without a slot there is nothing
    // to work from.
    if (!slot())
        return 0;
    return sheetwindow::GridTakesRoom(
        form, slot()->laidOut, d1, kLiabAdjustGridObj, {},
        {kNextButton, kPreviousButton, kOKButton, kSetupButton, kCancelButton, kLiabAdjustAccountsObj});
}

FormWord dispatch(FormWinType* form, LiabAdjust& a, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMValidateForm:
        return keepShownUnless(form, a, validate(form, a) == 0, 1);
    case kFMSave:
        return keepShownUnless(form, a, save(a, form) == 0, kNotSaved);
    case kFMObjCommand:
        return objectCommand(form, a, id);
    case kFMIsDirty:
        return a.changed || LiabAdjustVoidPending(a) ? 1 : 0;
    case kFMObjChanged:
        // Edits of the date fields and changes reported by the grid both arrive here, so one flag
        // covers the whole window.
        a.changed = true;
        return 0;
    case kFMUndoneChanges:
        // The stored adjustment read again, or the new one started afresh; no restart follows.
        a.recToShow = a.shown;
        refresh(form, a);
        return -1;
    case kFMRestart:
        restart(form, a, d1);
        return 0;
    case kFMLoadData:
        refresh(form, a);
        return 0;
    case kFWNotice:
        return notice(form, a, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMAskSave:
        return askSave(form, d2);
    case kFMHelpID:
        return a.kind == kLiabPriorPayments ? 30310 : a.kind == kLiabUnrecorded ? 30300 : 30315;
    case kFMWillResize:
        return willResize(form, d1);
    case kFMMenuCommand:
        return menuCommand(form, a, d1);
    case kFMValidateMenuItem:
        return validateMenuItem(form, a, d1);
    default:
        return 0;
    }
}

// Serves the grid straight from the rows of the current adjustment, found through the slot because
// the table brings no state of its own. The build message is answered before that lookup, as
// describing the columns needs no rows. The item must stay the first column: open() sets the item
// list view on column 0.
FormWord gridProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(
            table, int32_t(p),
            {{69, FODataBinder::dataBinderWithData(&LiabAdjustRow::payItem, QStringLiteral("payItem"))},
             {11, FODataBinder::dataBinderWithData(&LiabAdjustRow::amount, QStringLiteral("amount"))},
             {79, FODataBinder::dataBinderWithData(&LiabAdjustRow::memo, QStringLiteral("memo"))}});
    }
    LiabAdjust* a = LiabAdjustCurrent();
    if (!a)
        return 0;
    std::vector<LiabAdjustRow>& rows = a->rows;
    // Row numbers count from 0 and may lie outside the list. With three rows, 0 to 2 are valid;
    // reading row 3 gives a blank row, and storing to it or deleting it leaves the rows alone.
    const auto has = [&rows](FormWord row) { return row >= 0 && size_t(row) < rows.size(); };
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows.size());
    case TableMsg::kReadRow:
        if (auto* r = TableRowOf<LiabAdjustRow>(q)) {
            *r = has(p) ? rows[size_t(p)] : LiabAdjustRow{};
            if (!has(p))
                r->amount = DollarType();
        }
        return 0;
    case TableMsg::kStoreRow:
        if (const auto* r = TableRowOf<LiabAdjustRow>(q); r && has(p)) {
            LiabAdjustRow& row = rows[size_t(p)];
            row.memo = LiabAdjustMemo(r->memo);
            // A row whose item is cleared becomes empty; one that never had an item keeps its amount.
            if (r->payItem == 0 && row.payItem != 0) {
                // Taking the item out of a row with item 12, an amount of 50.00 and a memo empties
                // item and amount but keeps the memo as just stored.
                row = LiabAdjustRow{0, DollarType(), row.memo};
                return 0;
            }
            row.payItem = r->payItem;
            // Prior payments are kept as positive amounts, so -50.00 typed is stored as 50.00. An
            // empty amount is tested first and stays empty.
            row.amount = a->kind == kLiabPriorPayments && !r->amount.IsEmpty() ? r->amount.Abs() : r->amount;
        }
        return 0;
    case TableMsg::kValueChanged:
        a->changed = true;
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows: {
        // Only the add message carries a count, in q; an insert is one row. A count below 1 is
        // raised to 1.
        const auto count = size_t(std::max<FormWord>(message == TableMsg::kAddRows ? q : 1, 1));
        // The limit applies to the whole request: with one place left, asking for two rows adds
        // none and shows the warning. The answer 0 tells the grid that nothing was added.
        if (rows.size() + count > size_t(kLiabAdjustRowsAtMost)) {
            WarnMsg(kWarnings, kWarnTooManyRows, FormWinGetWindow(LiabAdjustWindow()));
            return 0;
        }
        // A position past the end appends: with three rows, position 9 becomes 3. A negative one
        // becomes 0.
        const auto at = size_t(std::clamp<FormWord>(p, 0, FormWord(rows.size())));
        rows.insert(rows.begin() + qsizetype(at), count, LiabAdjustRow{0, DollarType(), QString()});
        return 1;
    }
    case TableMsg::kDeleteRows:
        if (has(p)) {
            // Removes the single row at p and marks the change here, without waiting for a value
            // message.
            rows.erase(rows.begin() + qsizetype(p));
            a->changed = true;
        }
        return 1;
    default:
        return 0;
    }
}

// The date fields are bound directly to the adjustment, so it has to live as long as the form
// does. The slot owns it and is emptied only when the window is deleted or could not be made.
FormBuildArgs buildArgs(LiabAdjust& a) {
    const FormDataRef data = FormDataRef::of(&a);
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&LiabAdjust::date, QStringLiteral("date"), 0, data));
    args.tag(7).binder(
        FODataBinder::dataBinderWithData(&LiabAdjust::thruDate, QStringLiteral("thruDate"), 0, data));
    FOTableBody body;
    body.proc = &gridProc;
    body.rowPrototype = std::make_shared<TableRow<LiabAdjustRow>>();
    args.tag(9).word(int32_t(sizeof(LiabAdjustRow))).procedure(body).procedure(FOTableClientProc());
    return args;
}

// ---- Accounts affected ----

struct AffectChoice {
    // The dialog works on this copy, so cancelling leaves the adjustment's own choice and account
    // as they were.
    int32_t accntsAffected = kLiabAffectEquity;
    int16_t payrollAccnt = 0;
};

void enableAccount(FormWinType* form, const AffectChoice& c) {
    c.accntsAffected == kLiabAffectAccount ? FormWinEnableObj(form, kAccountsField)
                                           : FormWinDisableObj(form, kAccountsField);
}

// The choice kept for the adjustments to come; equity as the source is a choice of prior payments only.
void storeDefault(int32_t choice, int32_t kind) {
    Prefs* prefs = PrefGetPref();
    if (!prefs)
        return;
    // Choosing no accounts sets the first preference and clears the equity one; choosing an
    // account clears both. Equity chosen for prior payments clears the first and sets the second.
    // For another kind, equity leaves the second preference as it was.
    prefs->setBeginBalAffectNoAccnts(choice == kLiabAffectNone);
    if (choice != kLiabAffectEquity)
        prefs->setBeginBalSrcIsEquity(false);
    else if (kind == kLiabPriorPayments)
        prefs->setBeginBalSrcIsEquity(true);
}

// ---- The set-up hub ----

struct SetupState {
    DateType endDate;
    // The year the heading shows now. Moving the end date from March to June of the same year
    // leaves the title alone; moving it into another year rewrites it.
    int16_t headingYear = 0;
};

// The hub's state outlives DoSetupYTD because its window is not modal. It is filled before the
// form is created and released when the form is deleted; after that setupProc answers 0 to
// everything.
std::unique_ptr<SetupState>& setupState() {
    static std::unique_ptr<SetupState> s;
    return s;
}
FormWinType*& setupForm() {
    static FormWinType* f = nullptr;
    return f;
}

void setHeading(FormWinType* form, SetupState& s) {
    s.headingYear = s.endDate.GetYear();
    FormWinSetObjTitle(form, kHeadingObj, SetupYTDHeading(s.endDate));
}

FormWord setupProc(FormWinType* form, int16_t message, int16_t id) {
    SetupState* s = setupState().get();
    if (!s)
        return 0;
    switch (message) {
    case kFWInit:
        setupForm() = form;
        setHeading(form, *s);
        return 0;
    case kFWDeleted:
        setupForm() = nullptr;
        setupState().reset();
        return 0;
    case kFMObjChanged:
        if (id == kEndDateObj && s->endDate.GetYear() != s->headingYear)
            setHeading(form, *s);
        return 0;
    case kFMObjCommand:
        switch (id) {
        case kEmployeesButton:
            DoEmpYTD(s->endDate);
            return 1;
        case kPriorButton:
            DoLiabAdjust(kLiabPriorPayments, s->endDate);
            return 1;
        case kCarriedButton:
            // Carried-over liabilities are dated the last day of the year before the end date. An
            // end date in March 2024 gives 31 December 2023.
            DoLiabAdjust(kLiabCarriedOver, DateType(31, 12, s->endDate.GetYear() - 1));
            return 1;
        case kDoneButton:
            // The end date reaches the preferences only through Done. The other buttons pass the
            // date as currently typed without storing it.
            if (Prefs* prefs = PrefGetPref()) {
                prefs->setYtdEndDate(s->endDate);
                PrefsWriteAll(0);
            }
            return -2;
        default:
            return 0;
        }
    case kFMAskSave:
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Lets the user choose which accounts the adjustment affects. With changeMode true the answer says
// whether a change was accepted. With it false, as before a save, the answer says whether OK was
// pressed, so a user who agrees with the choice as it stands can go on.
bool DoAffectAccnts(LiabAdjust& a, bool changeMode) {
    AffectChoice choice{a.affectMode, a.affectAccnt};
    // An adjustment without an account of its own starts from the one in the preferences. It is
    // only a proposal: the adjustment receives it if the user ends up changing the choice to an
    // account.
    if (choice.payrollAccnt == 0)
        if (const Prefs* prefs = PrefGetPref())
            choice.payrollAccnt = prefs->payrollAccnt();
    const bool askDefault = a.kind == kLiabPriorPayments || a.kind == kLiabCarriedOver;
    bool changed = false, asDefault = false;
    FormBuildArgs args;
    // Three buttons share one field, so each gets its own binder to the same accntsAffected value.
    for (int k = 0; k < 3; ++k)
        args.tag(24).binder(FODataBinder::dataBinderWithData(&AffectChoice::accntsAffected,
                                                             QStringLiteral("accntsAffected"), 0));
    args.tag(5).binder(
        FODataBinder::dataBinderWithData(&AffectChoice::payrollAccnt, QStringLiteral("payrollAccnt"), 0));
    FormWinProc proc = [&](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                           FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            // The middle one of the three choices, 30342, is offered for prior payments only.
            if (a.kind != kLiabPriorPayments)
                FormWinHideObj(form, kAccountsChoice0 + 1);
            enableAccount(form, choice);
            return 0;
        case kFMObjChanged:
            changed = true;
            if (id >= kAccountsChoice0 && id <= kAccountsChoice2)
                enableAccount(form, choice);
            return 0;
        case kFMValidateForm: {
            if (choice.accntsAffected == kLiabAffectAccount && choice.payrollAccnt == 0) {
                FormWinWarnMsg(form, kAccountsField, kWarnings, kWarnNoAccount);
                return 1;
            }
            // The question about keeping the choice as the default is put only when something was
            // changed, and only for the two set-up kinds.
            if (!changed || !askDefault)
                return 0;
            // Kept as the default, used once, or the dialog stays.
            const int16_t answer = YesNoCancelMsg(kQuestions, 14, 19, true, FormWinGetWindow(form));
            asDefault = answer == 1;
            return answer == 2 ? 1 : 0;
        }
        case kFMAskSave:
        case kFMIsDirty:
            return 1;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kAccountsForm, std::move(proc), FormDataRef::of(&choice), 0, nullptr, 0, 0,
                  &choice, true, &result, std::move(args));
    const bool ok = result == kOKButtonID;
    Prefs* prefs = PrefGetPref();
    // Recorded on OK even if nothing was changed, which stops validate() from bringing the dialog
    // up before later saves. Cancelling leaves it unrecorded, so the next save with changes asks
    // again.
    if (ok && askDefault && prefs)
        prefs->setHaveShownAffectAccnts(true);
    const bool accepted = ok && changed;
    if (accepted) {
        a.affectMode = choice.accntsAffected;
        // The account is taken over only when it is the choice. With another choice, the
        // adjustment keeps the account it had.
        if (choice.accntsAffected == kLiabAffectAccount)
            a.affectAccnt = choice.payrollAccnt;
        if (asDefault)
            storeDefault(choice.accntsAffected, a.kind);
    }
    // One write at the end covers both the shown flag and the new defaults set above.
    if (ok && prefs)
        PrefsWriteAll(0);
    return changeMode ? accepted : ok;
}

// Does the same replacement as the list's merge notice. If both reach the window, the second finds
// no rows of the old item left and changes nothing.
void LiabAdjustItemsMerged(int16_t from, int16_t into) {
    if (FormWinType* form = LiabAdjustWindow())
        itemMerged(form, *slot()->state, from, into);
}

FormWinType* LiabAdjustWindow() {
    return sheetwindow::FormOf(slot());
}

LiabAdjust* LiabAdjustCurrent() {
    return sheetwindow::StateOf(slot());
}

void DoLiabAdjust(int32_t kind, DateType date) {
    // One adjustments window exists at a time. If it is open it is brought forward, the user is
    // warned with its kind and the kind asked for, and the date passed in is not used.
    if (FormWinType* open = LiabAdjustWindow()) {
        if (open->window)
            ChooseWindow(open->window);
        WarnLiabAdjTypeChange(slot()->state->kind, kind);
        return;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store())
        return;
    auto w = std::make_unique<AdjustSlot>();
    w->state = LiabAdjustNew(kind, date);
    // Gives the adjustment code a way to ask for an expense account without depending on this
    // dialog itself.
    w->state->askExpenseAccount = askExpenseAccount;
    LiabAdjust& a = *w->state;
    // The slot must be filled before the form is created, since the window and grid procedures
    // find the adjustment through it while the form is being built. The reference taken above
    // stays valid, because moving the slot's pointer does not move the state.
    slot() = std::move(w);
    FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                          FormWord) -> FormWord {
        // The slot's form is still null during creation, so early messages are let through. Once
        // open() has set it, messages from a different form are ignored.
        AdjustSlot* s = slot().get();
        if (!s || !s->state || (s->form && s->form != form))
            return 0;
        if (message == kFWInit)
            return open(form, *s->state);
        if (message == kFWDeleted) {
            slot().reset();
            return 0;
        }
        return dispatch(form, *s->state, message, id, d1, d2);
    };
    // Prior payments have their own positions, with the paid-through date.
    const int16_t positions = a.kind == kLiabPriorPayments ? kPriorPaymentsPositions : kLiabAdjustForm;
    FormWinType* form =
        FormWinMultiPosCreate(nullptr, kLiabAdjustForm, positions, std::move(proc), FormDataRef::of(&a), 0,
                              nullptr, 0, 0, &a, false, nullptr, buildArgs(a));
    // Without a window no deletion message can be counted on to empty the slot, so it is emptied
    // here. If it is empty already, this does nothing.
    if (!form || !form->window)
        slot().reset();
}

QString SetupYTDHeading(DateType endDate) {
    // The period starts on the first day of the year, so the text's placeholders receive 1, 1 and
    // the full year, such as 2024. The order of day and month makes no difference, as both are 1.
    return GetIndNSString(kTitles, kSetupHeading).arg(1).arg(1).arg(endDate.GetFullYear());
}

FormWinType* SetupYTDWindow() {
    return setupForm();
}

void DoSetupYTD() {
    if (FormWinType* open = setupForm()) {
        if (open->window)
            ChooseWindow(open->window);
        return;
    }
    // Without employees there is nothing to set up: a modal notice is shown and the hub is not
    // opened.
    if (PayrollEmployees().empty()) {
        FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                              FormWord) -> FormWord {
            if (message == kFWInit)
                FormWinSetObjTitle(form, kCaption, GetIndNSString(kTitles, kNoEmployeesText));
            return message == kFMAskSave ? 1 : 0;
        };
        int32_t result = 0;
        int dummy = 0;
        FormWinCreate(nullptr, kNoEmployeesForm, std::move(proc), FormDataRef::of(&dummy), 0, nullptr, 0, 0,
                      nullptr, true, &result, FormBuildArgs());
        return;
    }
    auto s = std::make_unique<SetupState>();
    const Prefs* prefs = PrefGetPref();
    // Starts from the end date stored by an earlier Done, or from today's date when none is
    // stored.
    s->endDate = prefs && prefs->ytdEndDate().Get() != 0 ? prefs->ytdEndDate() : GetSystemDate();
    setupState() = std::move(s);
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&SetupState::endDate, QStringLiteral("endDate"), 0));
    FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                          FormWord) { return setupProc(form, message, id); };
    FormWinCreate(nullptr, kSetupForm, std::move(proc), FormDataRef::of(setupState().get()), 0, nullptr, 0, 0,
                  setupState().get(), false, nullptr, std::move(args));
}

void LiabAdjustInitMod() {
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    // Both menu commands do nothing while a modal form has the keyboard, so neither window can
    // open behind a dialog that is waiting for an answer.
    const auto notModal = [] {
        FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
        return !(key && FormWinIsModal(key));
    };
    handlers.setHandler(QStringLiteral("adjustLiabilities:"), [notModal](int32_t) {
        if (notModal())
            DoLiabAdjust(kLiabUnrecorded, GetSystemDate());
    });
    handlers.setHandler(QStringLiteral("setUpYTDAmounts:"), [notModal](int32_t) {
        if (notModal())
            DoSetupYTD();
    });
    // A stored adjustment opened from a register or a report cannot be edited.
    SetOtherFormOpener(kLiabAdjustView, [](int16_t, std::shared_ptr<TEditType>, uint32_t) -> TFWindowRef {
        EditLiabAdjust();
        return nullptr;
    });
}
