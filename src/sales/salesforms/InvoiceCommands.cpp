// The sales form's commands: moving between transactions, history, printing, pending, the refund check.

#include "sales/salesforms/InvoiceCommands.h"

#include "app/document/MenuCommands.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Undo.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "prefs/Prefs.h"
#include "purchases/PresetPurchase.h"
#include "registers/RegWindows.h"
#include "sales/salesforms/InvoiceForm.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/Merchant.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesTax.h"
#include "sales/salesforms/SalesTemplates.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransHistory.h"
#include "transactions/actions/TransStep.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

namespace {

namespace Obj = InvoiceObj;

constexpr int16_t kCashSaleView = 5;
constexpr int16_t kInvoiceView = 4;
constexpr int16_t kCreditMemoView = 6;
constexpr int16_t kPurchaseOrderView = 17;
constexpr int16_t kCheckView = 3;
constexpr uint16_t kSelectFooterKey = 1372;

constexpr int16_t kWarnNoHistoryInvoice = 214;
constexpr int16_t kWarnNoHistory = 167;
constexpr int16_t kWarnNoLine = 356;
constexpr int16_t kWarnNotPending = 611;
constexpr int16_t kMarkPendingTitle = 223;
constexpr int16_t kViewNames = 4300;
constexpr int16_t kPendingTexts = 400;

PeloraTable* gridOf(FormWinType* form) {
    auto* object = dynamic_cast<FOTable*>(FormWinGetObj(form, Obj::kGrid));
    return object ? object->peloraTable() : nullptr;
}

void refresh(FormWinType* form, std::initializer_list<int16_t> ids) {
    for (int16_t id : ids)
        if (FormWinValidObjID(form, id))
            FormWinRefreshObj(form, id);
}

// Record mode 0 marks a transaction that has not been recorded yet.
bool exists(const TEditType& edit) {
    return edit.recMode != 0;
}

// Does not move by itself: it leaves the target in restartRecNum and returns the restart code for
// the form to act on. An untouched new form has nothing after it and only beeps. Cash sales step
// by date, the other views through TEditNext.
FormWord next(TEditType& edit) {
    if (!exists(edit) && !InvoiceFormIsDirty(edit)) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    edit.restartRecNum = edit.view == kCashSaleView ? TEditNextByDate(edit, true) : TEditNext(edit, -1);
    return kRestartNext;
}

FormWord previous(FormWinType* form, TEditType& edit) {
    const uint32_t target = edit.view == kCashSaleView ? TEditPrevByDate(edit, true) : TEditPrev(edit, -1);
    // A new transaction has no record of its own and counts as 0, so an untouched new form with
    // nothing before it beeps.
    const uint32_t own = exists(edit) && edit.newT ? edit.newT->readRecNum : 0;
    // A form with changes goes on even when the target is its own record; only an unchanged one
    // stops with a beep.
    if ((target == own || target == FormWinGetRecNo(form)) && !InvoiceFormIsDirty(edit)) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    edit.restartRecNum = target;
    return kRestartPrevious;
}

void history(FormWinType* form, TEditType& edit) {
    // History is looked up by the transaction's first line in the store, so a transaction not yet
    // recorded gets the warning instead.
    if (exists(edit) && edit.newT && THistAvailable(edit.view)) {
        DoTransHistory(*edit.connection, uint32_t(edit.newT->firstTarg), FormWinGetWindow(form));
        return;
    }
    WarnMsg(2000, edit.view == kInvoiceView ? kWarnNoHistoryInvoice : kWarnNoHistory);
}

FormWord print(FormWinType* form, TEditType& edit, int32_t command) {
    SalesFormHooks& hooks = salesFormHooks();
    // The user sees the message first; a cancel sends and prints nothing.
    if (command == kCmdEmailForm && (!hooks.emailMessage || !hooks.emailMessage(form, edit.view)))
        return 0;
    if (StylePrintsForm(edit) && hooks.stylePrint) {
        // The style printer may decline by giving no answer, and the printing without a style
        // below then takes over.
        if (std::optional<FormWord> answer = hooks.stylePrint(form, edit, command))
            return *answer;
    }
    SalesEditState& state = SalesState(edit);
    // The credit limit flag is put back after printing, so that a warning raised along the way
    // does not change what the form remembers.
    const bool warned = state.creditLimitWarned;
    state.printing = true;
    bool done = false;
    if (FormMgrIsFormValid(FormWinGetMgr(form)) && hooks.printWithoutStyle) {
        // The last argument is 0 for printing on paper and 1 for the mail commands.
        done = hooks.printWithoutStyle(form, edit, command == kCmdPrintForm ? 0 : 1);
        refresh(form, {Obj::kToPrint});
    }
    state.creditLimitWarned = warned;
    state.printing = false;
    return done ? 1 : 0;
}

void markPending(TEditType& edit) {
    TransType& t = *edit.newT;
    bool pending = !t.targs[0].noPost;
    if (pending && !AllowMarkAsPending(*edit.connection, t)) {
        WarnMsg(2000, kWarnNotPending);
        return;
    }
    for (int16_t i = 0; i <= t.lastTarg; ++i)
        t.targs[size_t(i)].noPost = pending;
    TEditHasChanged(edit);
}

FormWord gotoRegister(FormWinType* form, TEditType& edit) {
    PeloraTable* grid = gridOf(form);
    const int32_t row = grid ? grid->textRow : -1;
    if (row < 0 || row + 1 > edit.newT->lastTarg) {
        WarnMsg(2000, kWarnNoLine);
        return 0;
    }
    const Target& line = edit.newT->targs[size_t(row + 1)];
    RegGotoAccntTarg(line.accnt, line.nextTarg, true, true, 0);
    return 0;
}

FormWord engineCommand(FormWinType* form, TEditType& edit, int32_t command) {
    // The scope has to be a named object: it must last until the command returns, since the
    // command works on the lines as the scope prepared them.
    StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
    return TEditDoMenuCommand(command, FormWinGetWindow(form), edit) ? 1 : 0;
}

} // namespace

// One set of hooks shared by the whole program, created on first use. A hook may be empty, so it
// is tested before it is called.
SalesFormHooks& salesFormHooks() {
    static SalesFormHooks hooks;
    return hooks;
}

bool InvoicePrintAvailable() {
    return bool(salesFormHooks().printWithoutStyle);
}

bool InvoiceTimeCostsAvailable() {
    return bool(salesFormHooks().hasUnbilledExpenses);
}

void SalesFormRefresh(FormWinType* form, std::initializer_list<int16_t> ids) {
    for (int16_t id : ids)
        if (FormWinValidObjID(form, id))
            FormWinRefreshObj(form, id);
}

void SalesFormShowObj(FormWinType* form, int16_t id, bool shown) {
    if (!FormWinValidObjID(form, id))
        return;
    if (shown)
        FormWinShowObj(form, id);
    else
        FormWinHideObj(form, id);
}

// The label and the field are shown or hidden together, and both are hidden when there are no
// preferences.
void SalesFormShowClass(FormWinType* form, int16_t labelID, int16_t classID) {
    const Prefs* prefs = PrefGetPref();
    const bool shown = prefs && prefs->useClasses();
    SalesFormShowObj(form, labelID, shown);
    SalesFormShowObj(form, classID, shown);
}

// No value means the message was not handled here and the caller should go on with it; 0 is a real
// answer.
std::optional<FormWord> SalesFormMessage(FormWinType* form, TEditType& edit, int16_t message, FormWord d1,
                                         FormWord d2) {
    switch (message) {
    case kFWInit:
        FormMgrSetConnection(FormWinGetMgr(form), edit.connection.get());
        return 0;
    case kFMIsDirty:
        return InvoiceFormIsDirty(edit) ? 1 : 0;
    case kFMRestart:
        // The value -2 clears a restart target left by an earlier next or previous.
        if (d1 == -2)
            edit.restartRecNum = 0;
        return 0;
    case kFMAskSave:
        return TEditFormAskSave(edit, d2 != 0);
    default:
        return std::nullopt;
    }
}

FormWord InvoiceObjCommand(FormWinType* form, TEditType& edit, int16_t id) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return 0;
    switch (id) {
    case Obj::kNext:
        return next(edit);
    case Obj::kPrevious:
        return previous(form, edit);
    case Obj::kHistory:
        history(form, edit);
        return 0;
    case Obj::kTimeCosts:
        PostCommand(kCmdTimeCosts, FormWinGetWindow(form));
        return 0;
    case Obj::kPrint:
        // Sends the command that InvoiceMenuCommand answers with print(), so the button and the
        // menu print the same way.
        DoMenuCommand(kCmdPrintForm, nullptr);
        return 0;
    case Obj::kCardInfo:
        return Merchant().revisitCardTrans(edit.newT->targs[0].name, int32_t(edit.newT->readRecNum),
                                           SalesState(edit).openBalance, "CashSale");
    case Obj::kCreateRefund:
        InvoiceCreateRefund(edit.connection, edit);
        return 0;
    case Obj::kClosePO:
        if (salesFormHooks().closePO)
            salesFormHooks().closePO(form, edit);
        return 0;
    case Obj::kEditTemplate:
        InvoiceEditTemplate(edit);
        return 0;
    case Obj::kTaxable:
        // The customer became taxable or not: the tax and the totals follow.
        RecalcInvoice(edit, nullptr);
        SetTaxTargsPrintStatus(*edit.newT);
        // The grid is redrawn last, after the tax lines have their new amounts and print status.
        InvoiceRecalcShown(edit, gridOf(form));
        refresh(form, {Obj::kBalance});
        return 0;
    default:
        return 0;
    }
}

FormWord InvoiceKey(FormWinType* form, TEditType&, FormWord keyHandle) {
    // The message carries a pointer to a pointer packed in a number, so both levels are tested
    // before the key is read.
    const auto* const* handle = reinterpret_cast<const FormKeyRecord* const*>(keyHandle);
    if (!handle || !*handle || (*handle)->key != kSelectFooterKey)
        return 0;
    // The entry in the current field must be accepted before the selection moves to the footer; if
    // it is refused, the key is reported as not handled.
    if (!FormWinValidateCurObj(form, true, true))
        return 0;
    if (PeloraTable* grid = gridOf(form))
        TableSelectFtrField(grid, 1);
    return 1;
}

FormWord InvoiceMenuCommand(FormWinType* form, TEditType& edit, int32_t command) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return 0;
    switch (command) {
    case kCmdPrintForm:
    case kCmdEmailForm:
    case kCmdEmailForm2:
        return print(form, edit, command);
    case 116:
        // Runs without the tax line scope that engineCommand sets up.
        return TEditDoMenuCommand(command, FormWinGetWindow(form), edit) ? 1 : 0;
    case 118:
        // The field being typed in is checked first, so the command does not run on an entry that
        // was refused.
        return FormWinValidateCurObj(form, true, true) ? engineCommand(form, edit, command) : 0;
    case 159:
    case 272:
    case 290:
    case 912: {
        // Each command stands for one kind of form: 159 prints invoices (view 4), 272 purchase
        // orders (17), 290 credit memos (6) and 912 cash sales (5).
        const int16_t view = command == 159 ? 4 : command == 272 ? 17 : command == 290 ? 6 : 5;
        if (salesFormHooks().printInvoiceLikeForms)
            salesFormHooks().printInvoiceLikeForms(view);
        // Batch printing may have covered the open transaction too, so its print and mail marks
        // are redrawn.
        refresh(form, {Obj::kToPrint, Obj::kToEmail});
        return 1;
    }
    case 216: {
        const bool acted = TEditDoMenuCommand(command, FormWinGetWindow(form), edit);
        // The totals are worked out again only when the command changed something.
        if (acted)
            RecalcInvoice(edit, nullptr);
        return acted ? 1 : 0;
    }
    case kCmdMarkPending:
        markPending(edit);
        return 0;
    case kCmdGotoRegister:
        return gotoRegister(form, edit);
    default:
        return engineCommand(form, edit, command);
    }
}

bool InvoiceValidateMenuItem(FormWinType*, TEditType& edit, const FormMenuItem& item) {
    // The general answer for the item. The cases below mostly narrow it, and while a modal window
    // is up it stands as it is.
    bool on = item.item && TEditNS::validateUserInterfaceItem(edit, *item.item);
    const TEditCommandHooks& hooks = tEditCommandHooks();
    if (hooks.modalWindowIsUp && hooks.modalWindowIsUp())
        return on;
    const bool order = edit.view == kPurchaseOrderView;
    switch (item.tag) {
    case 14:
        // Depends only on the view of the copied transaction, not on the general answer.
        return hooks.scrapTransView && hooks.scrapTransView() == 15;
    case 142:
    case 216:
    case kCmdGotoRegister:
        return !order && on;
    case 253:
        return false;
    case kCmdEmailForm:
        return InvoicePrintAvailable() && salesFormHooks().emailMessage && on;
    case kCmdPrintForm:
    case kCmdEmailForm2:
        return InvoicePrintAvailable() && on;
    case kCmdTimeCosts:
        return InvoiceTimeCostsAvailable() && on;
    case kCmdMarkPending: {
        // Only invoices, cash sales and credit memos can be pending; for other views the general
        // answer stands.
        if (edit.view != kInvoiceView && edit.view != kCashSaleView && edit.view != kCreditMemoView)
            return on;
        if (item.item && item.item->canTakeTitle() && edit.newT && edit.newT->lastTarg >= 0) {
            StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
            const bool pending = edit.newT->targs[0].noPost;
            // The title names the action that a click would take, built from the view's name and a
            // text chosen by the present state: 163 when pending, 162 when not.
            item.item->setTitle(MenuItemNSString(kMarkPendingTitle,
                                                 GetIndNSString(kViewNames, uint16_t(edit.view)),
                                                 GetIndNSString(kPendingTexts, pending ? 163 : 162)));
        }
        // The item stays on for these views whatever the general answer was.
        return true;
    }
    default:
        return on;
    }
}

// Prepares a refund check in a buffer of its own and hands it to the check form; the credit memo
// is only read. False means that no form was opened.
bool InvoiceCreateRefund(std::shared_ptr<store::TFCoreDataAccess> connection, TEditType& creditMemo) {
    if (!connection || !creditMemo.newT || creditMemo.newT->lastTarg < 0)
        return false;
    // Freed when this function returns, so the form that opens must not hold on to this buffer.
    std::unique_ptr<TEditType> check = NewTEditType();
    if (!check)
        MemFailAbort();
    check->view = kCheckView;
    check->oldView = kCheckView;
    check->connection = connection;
    if (!FillTEditBuffer(*connection, 0, *check, 0, false) || !check->newT)
        return false;
    TransType& t = *check->newT;
    t.isRefund = true;
    // A refund needs an account to pay from; with none to offer it is given up before any line is
    // written.
    const int16_t bank = GetNewSourceAccnt(*connection, kCheckView);
    if (bank == 0)
        return false;
    const TransType& memo = *creditMemo.newT;
    const BalType amount = OpenTargetBalance(memo, 0);
    if (!t.SetTotTargets(1))
        return false;
    t.targs[0].accnt = bank;
    t.targs[0].name = memo.targs[0].name;
    t.targs[0].amount = amount;
    // Posts to the memo's own account and customer, so that the check can settle the credit it
    // came from.
    t.targs[1].accnt = memo.targs[0].accnt;
    t.targs[1].amount = -amount;
    t.targs[1].name = memo.targs[0].name;
    t.targs[1].clas = memo.targs[0].clas;
    t.numAccntTargs = 1;
    return EditPresetPurchase(connection, *check) != nullptr;
}

bool InvoiceHasUnBilledExpenses(const TEditType& edit) {
    const SalesFormHooks& hooks = salesFormHooks();
    // Answers false when no hook is installed.
    return edit.newT && edit.newT->lastTarg >= 0 && hooks.hasUnbilledExpenses &&
           hooks.hasUnbilledExpenses(edit.newT->targs[0].name);
}

// Style printing applies to user templates, and to built-in ones while the view's style preference is 3.
bool StylePrintsForm(const TEditType& edit) {
    if (!edit.newT)
        return false;
    if (edit.newT->template_ >= kFirstStyledTemplate)
        return true;
    const Prefs* p = PrefGetPref();
    // Stays 3 when there are no preferences or the view has no style setting of its own, so such
    // forms are printed with a style.
    int16_t style = 3;
    if (p) {
        if (edit.view == kInvoiceView)
            style = p->invType();
        else if (edit.view == kCreditMemoView)
            style = p->cmType();
        else if (edit.view == kCashSaleView)
            style = p->csType();
    }
    return style == 3;
}
