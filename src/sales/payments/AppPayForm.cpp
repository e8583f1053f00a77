// The receive-payments form procedure, its grid and footer, over the receive-payments model.

#include "sales/payments/AppPayForm.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormResize.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "forms/TEditForms.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "sales/payments/AppPayModel.h"
#include "sales/payments/PaymentDiscount.h"
#include "sales/payments/PaymentRecord.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransStep.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TxList.h"

#include <QSizeF>
#include <QTimer>

#include <memory>

namespace {

constexpr int16_t kPaymentView = 7;
constexpr int16_t kInvoiceView = 4;
constexpr int16_t kStatementChargeView = 25;
constexpr int16_t kTitles = 4500;
constexpr int16_t kNewTitle = 24;
constexpr int16_t kRecordedTitle = 25;
constexpr int16_t kTitleObj = 5616;
constexpr int16_t kAccntLabelObj = 5601;
constexpr int16_t kBalanceLabelObj = 5623;
constexpr int16_t kDateLabelObj = 5624;
constexpr int16_t kAddToCalendarObj = 695;
constexpr int16_t kBottomRowObj = 666;
constexpr int16_t kRevisitCardObj = 667;
constexpr int16_t kDepositGroupObj = -9376;
constexpr int16_t kNothingToPrint = 254;
constexpr uint8_t kUndepositedKind = 5;
constexpr uint8_t kReceivablesType = 1;
constexpr uint32_t kCheckColumnFormat = 1;
constexpr int32_t kOpenFromList = 132;
// The grid's message for a click on a cell that is not edited; the second value is 1 for a double click.
constexpr int16_t kTableClickOutsideCells = 42;
constexpr int16_t kWarnGroup = 2000;
constexpr int32_t kCmdDelete = 117;
constexpr int32_t kCmdVoid = 216;
constexpr int32_t kCmdRevert = 110;
constexpr int32_t kCmdNotepad = 119;
constexpr int32_t kCmdGoToRegister = 910;
constexpr int16_t kRestartOwn = -5;
constexpr int16_t kRestartToPrevious = -4;
constexpr int16_t kRestartToNext = -3;
constexpr int16_t kRestartNew = -2;

using AppPayFormCtx = AppPayForm;

AppPayFormCtx* ctxOf(FormWinType* win) {
    // The reference is a bare pointer cast without a check, so it may be used only on a form known
    // to be this one; isPaymentForm tests that for the public functions.
    return win ? static_cast<AppPayFormCtx*>(FormWinGetRefCon(win)) : nullptr;
}

PeloraTable* gridOf(FormWinType* win) {
    return FormTableGrid(win, kAppPayGridObj);
}

AppPayInvoiceRow* openRow(PeloraTable* table) {
    // The grid keeps its own copy of the row being edited. The result is nullptr while there is no
    // such copy, and a change made through it does not reach the model's invoices.
    return table && table->hElementData ? table->hElementData->ref().as<AppPayInvoiceRow>() : nullptr;
}

constexpr TableColumns<AppPayInvoiceRow> bind{};

// In column order; see AppPayColumn.
std::vector<TableBinding> columnBindings() {
    // The position in this list is the column number. The redraw masks and the loop in open() that
    // disables columns use the AppPayColumn values, so a new column has to go into both at the
    // same place.
    return {bind(TableColumnOp::kCheck, &AppPayInvoiceRow::paid, "paid"),
            bind(7, &AppPayInvoiceRow::date, "date"),
            bind(2, &AppPayInvoiceRow::transType, "transType"),
            bind(2, &AppPayInvoiceRow::doc, "doc"),
            bind(6, &AppPayInvoiceRow::name, "jobName"),
            bind(12, &AppPayInvoiceRow::invoiceTotal, "invoiceTotal"),
            bind(7, &AppPayInvoiceRow::discDate, "discDate"),
            bind(12, &AppPayInvoiceRow::amountDue, "amountDue"),
            bind(11, &AppPayInvoiceRow::payment, "payment"),
            bind(2, &AppPayInvoiceRow::discIndicator, "discIndicator")};
}

bool validRow(const AppPay& pay, FormWord row) {
    // The sign is tested before the conversion to size_t. With three invoices, rows 0 to 2 pass;
    // -1, the value used for no row, and 3 do not.
    return row >= 0 && size_t(row) < pay.invoices.size();
}

int16_t undepositedFunds(TFConnection& connection) {
    return int16_t(SpecialAccntExists(connection, kUndepositedKind));
}

void refreshFooter(PeloraTable* grid) {
    TableFtrDataChanged(grid, 1);
    TableFtrDataChanged(grid, 2);
}

void refreshTotals(FormWinType* win, const AppPay& pay) {
    for (int16_t id : {kAppPayAmountRecvdObj, kAppPayExistingCredObj, kAppPayToApplyObj, kAppPayUnappliedObj,
                       kAppPayTotalObj})
        FormWinRefreshObj(win, id);
    FormWinSetObjTitle(win, kAppPayAutoApplyObj, AppPayAutoApplyTitle(pay));
    if (PeloraTable* grid = gridOf(win))
        refreshFooter(grid);
}

void refreshGrid(FormWinType* win, const AppPay& pay) {
    if (PeloraTable* grid = gridOf(win)) {
        // A changed row count means the customer's list was replaced, so the grid is rebuilt. With
        // the same count the grid is only redrawn, which keeps the row being edited open.
        if (TableGetTotRows(grid) != int32_t(pay.invoices.size())) {
            TableReinit(grid);
        } else {
            // The open row shows its own copy: it takes the model's row too.
            if (AppPayInvoiceRow* open = openRow(grid); open && validRow(pay, grid->textRow)) {
                *open = pay.invoices[size_t(grid->textRow)];
                TableRedrawRow(grid, grid->textRow);
            }
            TableInval(grid);
        }
    }
    refreshTotals(win, pay);
}

// What the model asks to be redrawn.
void redraw(FormWinType* win, const AppPay& pay, int16_t object) {
    // Maps an object the model names to the smallest redraw that covers it. The grid brings the
    // totals along, because refreshGrid ends in refreshTotals; the footer and the auto-apply
    // button have no refresh of their own and go through the totals.
    if (object == kAppPayGridObj)
        refreshGrid(win, pay);
    else if (object == kAppPayGridFooter || object == kAppPayAutoApplyObj)
        refreshTotals(win, pay);
    else
        FormWinRefreshObj(win, object);
}

// The receivables account shows only while the company has several; a payment without one takes the first.
void initAccnt(FormWinType* win, AppPay& pay, TFConnection& connection) {
    // first stays 0 if the company has no receivables account, and the payment then keeps account
    // 0. An account already set on the payment is never replaced, so this can run again after the
    // account list changes.
    int32_t first = 0;
    const bool several = AccntTypeHasMult(connection, kReceivablesType, 0, &first, false);
    if (pay.accnt == 0)
        pay.accnt = int16_t(first);
    if (several)
        FormWinShowMultObj(win, {kAccntLabelObj, kAppPayAccntObj});
    else
        FormWinHideMultObj(win, {kAccntLabelObj, kAppPayAccntObj});
}

void enableDiscount(FormWinType* win, bool on) {
    if (on)
        FormWinEnableObj(win, kAppPayDiscountObj);
    else
        FormWinDisableObj(win, kAppPayDiscountObj);
}

void enableDepositAccnt(FormWinType* win, bool on) {
    if (on)
        FormWinEnableObj(win, kAppPayDepositAccntObj);
    else
        FormWinDisableObj(win, kAppPayDepositAccntObj);
}

bool loadRecorded(AppPay& pay, TEditType& edit, uint32_t recNum) {
    TFConnection& connection = *edit.connection;
    if (!FillTEditBuffer(connection, recNum, edit, 1, false) || !edit.newT || edit.newT->lastTarg < 0)
        return false;
    const TransType& t = *edit.newT;
    const Target& source = t.targs[0];
    const Prefs* prefs = PrefGetPref();
    pay.isNew = false;
    pay.accnt = source.isDiscount || t.lastTarg < 1 ? source.accnt : t.targs[1].accnt;
    pay.date = t.date;
    pay.name = pay.origName = source.name;
    if (source.isDiscount)
        pay.amountRecvd.SetZeroDollar();
    else
        pay.amountRecvd = source.amount;
    pay.memo = source.memo;
    pay.payMethod = source.payMeth;
    pay.payNumber = source.document;
    pay.depositType = !source.isDiscount && source.accnt != undepositedFunds(connection);
    pay.depositAccnt = pay.depositType ? source.accnt : (prefs ? prefs->defaultDepositAccnt() : 0);
    return true;
}

// Starts an empty payment. A kept date of 0 means there was none and gives today's date; a kept
// account of 0 is filled in later by initAccnt. Without preferences the payment goes to
// undeposited funds with deposit account 0.
bool loadNew(AppPay& pay, TEditType& edit, DateType keptDate, int16_t keptAccnt, int16_t customer) {
    if (!FillTEditBuffer(*edit.connection, 0, edit, 0, false))
        return false;
    const Prefs* prefs = PrefGetPref();
    pay.isNew = true;
    pay.date = keptDate.Get() != 0 ? keptDate : GetSystemDate();
    pay.accnt = keptAccnt;
    pay.name = pay.origName = customer;
    pay.depositType = prefs && prefs->recPmtsDepositType() != 0;
    pay.depositAccnt = prefs ? prefs->defaultDepositAccnt() : 0;
    return true;
}

// A recorded payment is read; otherwise a new one starts, keeping the date, the account and the customer
// asked for.
FormWord load(FormWinType* win, AppPayFormCtx& c) {
    TEditType& edit = *c.edit;
    if (!edit.connection)
        return 1;
    FormMgrSetConnection(FormWinGetMgr(win), edit.connection.get());
    AppPay& pay = c.pay;
    // These three are read before AppPayInit sets the model up again. refreshName is how a restart
    // hands over the customer: customerLeft, prepareRestart and AppPayRestartForName set it, and
    // it is used up here.
    const DateType keptDate = pay.date;
    const int16_t keptAccnt = pay.accnt;
    const int16_t customer = pay.refreshName;
    AppPayInit(pay);
    // An aliasing pointer with an empty owner: it points at the buffer but does not count as a
    // reference to it. The window owns the buffer, so this pointer must be dropped once the window
    // goes, which AppPayProc does.
    pay.edit = std::shared_ptr<TEditType>(std::shared_ptr<TEditType>(), &edit);
    // The callback captures the window and the model by address. AppPayProc clears it when the
    // window is deleted, before either address can go stale.
    pay.refresh = [win, &pay](int16_t object) { redraw(win, pay, object); };
    const uint32_t recNum = edit.restartRecNum;
    edit.view = kPaymentView;
    const bool loaded =
        recNum != 0 ? loadRecorded(pay, edit, recNum) : loadNew(pay, edit, keptDate, keptAccnt, customer);
    if (!loaded)
        return 1;
    // The account has to be settled before the list is read, since the open charges are loaded for
    // a customer and a receivables account. origAccnt then records the loaded account, so that
    // fieldLeft can tell whether the user changed it.
    initAccnt(win, pay, *edit.connection);
    pay.origAccnt = pay.accnt;
    if (pay.name != 0 && !AppPayInitList(pay, *edit.connection))
        return 1;
    AppPayCheckDiscounts(pay);
    pay.applyShowing = IsZero(pay.totPayments);
    // Cleared after the list and the discounts have been worked out, so nothing done while loading
    // counts as a change by the user.
    pay.isDirty = false;
    FormWinSetRecNo(win, recNum);
    FormWinSetObjTitle(win, kTitleObj, GetIndNSString(kTitles, pay.isNew ? kNewTitle : kRecordedTitle));
    enableDepositAccnt(win, pay.depositType);
    if (PeloraTable* grid = gridOf(win))
        TableReinit(grid);
    refreshTotals(win, pay);
    return 0;
}

// Runs fn on the next turn of the main loop unless the form went or a newer request came.
template <class F>
void later(AppPayFormCtx& c, F fn) {
    // Each request takes a new number, and a request runs only if its number is still the latest.
    // With requests 5 and 6 made in the same turn, 5 finds the generation at 6 and does nothing.
    const uint64_t mine = ++c.generation;
    QObject* window = FormWinGetWindow(c.win);
    if (!window)
        return;
    // The timer holds the form weakly, so a waiting request does not keep it alive. The context
    // can outlive its window through the form procedures, which is why win and edit are tested
    // again when the timer fires.
    std::weak_ptr<AppPayFormCtx> weak = c.weak_from_this();
    QTimer::singleShot(0, window, [weak, mine, fn] {
        const std::shared_ptr<AppPayFormCtx> ctx = weak.lock();
        if (ctx && ctx->win && ctx->edit && mine == ctx->generation)
            fn(*ctx);
    });
}

// Another customer always starts a new payment for that customer.
void customerLeft(FormWinType* win, AppPayFormCtx& c) {
    AppPay& pay = c.pay;
    if (pay.name == pay.origName)
        return;
    // The name is parked in refreshName because the restart sets the model up again. The restart
    // waits for the next turn, so the form is not reloaded while it is still handling the field
    // that was left. A restartRecNum of 0 makes load() take the new-payment path.
    pay.refreshName = pay.name;
    later(c, [](AppPayFormCtx& ctx) {
        ctx.edit->restartRecNum = 0;
        FormWinRestart(ctx.win, -2);
    });
}

void amountLeft(FormWinType* win, AppPay& pay) {
    BalType amount = pay.amountRecvd;
    // An empty or negative entry counts as nothing received, so the model never gets either from
    // here.
    if (amount.IsEmpty() || amount.IsNegative())
        amount.SetZeroDollar();
    AppPaySetAmountReceived(pay, amount);
    // Read from the model after the amount was set, not from the local value. An amount of zero
    // turns the automatic calculation on; a typed 50.00 turns it off, so the user's figure stands.
    pay.autoCalculateAmountEnabled = IsZero(pay.amountRecvd);
    refreshGrid(win, pay);
}

void depositChoiceLeft(FormWinType* win, AppPay& pay, int16_t id) {
    Prefs* prefs = PrefGetPref();
    if (!prefs)
        return;
    // The choice becomes the preference as soon as the field is left, whether or not the payment
    // is saved. Choosing undeposited funds stores only the type and leaves the preferred account
    // as it was.
    if (id == kAppPayDepositToObj || id == kAppPayDepositAccntObj)
        prefs->setDefaultDepositAccnt(pay.depositAccnt);
    prefs->setRecPmtsDepositType(uint8_t(pay.depositType ? 1 : 0));
    enableDepositAccnt(win, pay.depositType);
}

FormWord fieldLeft(FormWinType* win, AppPayFormCtx& c, int16_t id) {
    AppPay& pay = c.pay;
    TFConnection& connection = *c.edit->connection;
    // Set before the field is handled, so every field that reports a change marks the payment as
    // changed, including those without a case below, such as the memo.
    pay.isDirty = true;
    switch (id) {
    case kAppPayAccntObj:
        // Going back to the account that was loaded clears the flag again. If the list for the
        // chosen account cannot be read, the form is aborted instead of showing the charges of the
        // previous one.
        pay.forceNewList = pay.accnt != pay.origAccnt;
        if (!AppPayInitList(pay, connection))
            FormWinAbort(win);
        else
            refreshGrid(win, pay);
        break;
    case kAppPayCustomerObj:
        customerLeft(win, c);
        break;
    case kAppPayAmountRecvdObj:
        amountLeft(win, pay);
        break;
    case kAppPayDateObj:
        AppPayCheckDiscounts(pay);
        refreshGrid(win, pay);
        break;
    case kAppPayApplyCreditsObj:
        AppPaySetApplyCredits(pay, pay.applyCredits);
        refreshGrid(win, pay);
        break;
    case kAppPayDepositToObj:
    case kAppPayUndepositedObj:
    case kAppPayDepositAccntObj:
        depositChoiceLeft(win, pay, id);
        break;
    default:
        break;
    }
    return 0;
}

// The deposit account refuses receivables and the undeposited funds themselves.
FormWord depositAccntCheck(FormWinType* win, AppPayFormCtx& c, int16_t id, FormWord d1, FormWord d2) {
    if (id != kAppPayDepositAccntObj)
        return 0;
    // d2 carries the address of the proposed value, a variant. An account arrives as int32_t; any
    // other kind of value, or none, passes without a check.
    const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
    const int32_t* accnt = value ? std::get_if<int32_t>(value) : nullptr;
    if (!accnt)
        return 0;
    const int16_t warning = AppPayCheckDepositAccnt(*c.edit->connection, int16_t(*accnt));
    if (warning == 0)
        return 0;
    // The low half of d1 says whether the refusal may be shown. When it is 0 the answer is still
    // 1, but the field is not put back and no warning appears.
    if (d1 & 0xFFFF) {
        FormWinUndoObj(win, id);
        WarnMsg(kWarnGroup, warning);
    }
    return 1;
}

void discountClicked(FormWinType* win, AppPay& pay) {
    PeloraTable* grid = gridOf(win);
    std::optional<size_t> row;
    // The discount goes to the row last active in the grid. If there is none, the first row marked
    // paid is taken: with no active row and rows 2 and 4 paid, that is row 2. With neither, the
    // model gets an empty row and decides for itself.
    if (const int32_t last = grid ? TableGetLastActiveRow(grid) : -1; validRow(pay, last))
        row = size_t(last);
    for (size_t i = 0; !row && i < pay.invoices.size(); ++i)
        if (pay.invoices[i].paid)
            row = i;
    AppPayDiscountButton(pay, row, FormWinGetWindow(win));
    refreshGrid(win, pay);
}

void printCreditMemo(const AppPay& pay) {
    const BalType amount = AppPayCreditMemoAmount(pay);
    // Without an overpayment there is no credit memo, and the user is told that there is nothing
    // to print.
    if (!IsGTZero(amount)) {
        WarnMsg(kWarnGroup, kNothingToPrint);
        return;
    }
    // The credit memo is printed only; without a printer for it nothing claims it was printed.
    WarnMsg(QStringLiteral("Printing is not available, so the credit memo for %1 cannot be printed. The "
                           "overpayment stays with the payment.")
                .arg(Money2NSString(amount, 0)));
}

// Restart codes of next and previous: the upper half says which way, the lower asks for a restart.
constexpr FormWord restartCode(int16_t way) {
    // Both halves are cast to unsigned first, so the sign bits of the lower half cannot overwrite
    // the upper one. For next, -3 gives 0xFFFD above and 0xFFFC below, together 0xFFFDFFFC; for
    // previous the word is 0xFFFCFFFC. Read as int16_t, both are -4.
    return FormWord(int32_t(uint32_t(uint16_t(way)) << 16 | uint16_t(-4)));
}

// Next by date: saved first; a clean new payment has nothing after it. The overpayment question comes
// with the save.
FormWord nextPayment(AppPayFormCtx& c) {
    if (c.pay.isNew && !c.pay.isDirty) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    // The target is stored in the buffer before the code is returned: the code says only that the
    // form restarts, and prepareRestart and load() read the record number from the buffer.
    c.edit->restartRecNum = TEditNextByDate(*c.edit, false);
    return restartCode(kRestartToNext);
}

FormWord previousPayment(FormWinType* win, AppPayFormCtx& c) {
    const uint32_t target = TEditPrevByDate(*c.edit, false);
    // Getting the shown record back as the target means there is nowhere to go, so a clean payment
    // only beeps. A changed one still returns the restart code, so its changes are dealt with.
    if (target == FormWinGetRecNo(win) && !c.pay.isDirty) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    c.edit->restartRecNum = target;
    return restartCode(kRestartToPrevious);
}

// Before the form loads again: which payment it shows; unsaved store changes of the form go.
void prepareRestart(FormWinType* win, AppPayFormCtx& c, FormWord code) {
    TEditType& edit = *c.edit;
    // Only the low half of the code is compared, because restartCode packs the direction into the
    // upper half. The form's own restart keeps the customer by copying the name to refreshName,
    // and leaves the store and the buffer as they are.
    if (int16_t(code) == kRestartOwn) {
        if (edit.connection)
            FormMgrSetConnection(FormWinGetMgr(win), edit.connection.get());
        c.pay.refreshName = c.pay.name;
        return;
    }
    // Reset throws away unsaved store changes, so it runs only at nesting level 0; inside an open
    // transaction it would take that transaction's work with it. A connection of another class is
    // left alone.
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(edit.connection.get());
        helper && helper->transactionNestingLevel() == 0)
        helper->reset();
    if (edit.connection)
        FormMgrSetConnection(FormWinGetMgr(win), edit.connection.get());
    if (int16_t(code) == kRestartToNext || int16_t(code) == kRestartToPrevious) {
        // The target is held in a local while the buffer is cleared and then written back, so the
        // clearing cannot lose it. refreshName becomes 0 so that the customer of the payment being
        // left is not carried over.
        const uint32_t target = edit.restartRecNum;
        TEditClearBuffer(edit);
        edit.restartRecNum = target;
        FormWinSetRecNo(win, target);
        // A plain new payment, code -2, does not touch refreshName: it still holds the customer
        // that customerLeft or AppPayRestartForName asked for.
        c.pay.refreshName = 0;
    } else if (int16_t(code) == kRestartNew) {
        edit.restartRecNum = 0;
        FormWinSetRecNo(win, 0);
    }
}

// Delete and void hold the lists' notices back until the store work is done; while any command runs
// line 0 carries the form's account and customer.
FormWord menuCommand(FormWinType* win, AppPayFormCtx& c, int32_t command) {
    AppPay& pay = c.pay;
    const bool lock = command == kCmdDelete || command == kCmdVoid;
    // These are copies of the owning pointers, so the lists locked here are the ones unlocked
    // below, even if the command makes the model replace or drop its own. Each lock needs its
    // unlock, so no return may be added in between.
    const std::shared_ptr<TxList> invoices = lock ? pay.ownedInvoiceList : nullptr;
    const std::shared_ptr<TxList> credits = lock ? pay.ownedCreditList : nullptr;
    TxListLock(invoices.get());
    TxListLock(credits.get());
    // The local pointer keeps this transaction alive while the command runs, even if the buffer is
    // given another one, so the values are restored in the object they were taken from.
    const std::shared_ptr<TransType> t = c.edit->newT;
    Target kept;
    const bool hasLine = t && t->lastTarg >= 0;
    if (hasLine) {
        kept = t->targs[0];
        t->targs[0].accnt = pay.accnt;
        t->targs[0].name = pay.name;
    }
    const bool acted = TEditDoMenuCommand(command, FormWinGetWindow(win), *c.edit);
    // After a delete there is nothing to restore. For other commands the line count is tested
    // again, because the command may have removed the lines.
    if (hasLine && command != kCmdDelete && t->lastTarg >= 0) {
        t->targs[0].accnt = kept.accnt;
        t->targs[0].name = kept.name;
    }
    TxListUnlock(invoices.get());
    TxListUnlock(credits.get());
    return acted ? 1 : 0;
}

// Revert only once the payment is recorded, the notepad once a customer is chosen; neither while a
// modal window is up. The register of a row is not reached from here.
bool menuItemOn(AppPayFormCtx& c, const FormMenuItem& item) {
    if (!item.item)
        return false;
    // The common check runs for every item, also for the three tags whose own answer replaces its
    // result.
    const bool common = TEditNS::validateUserInterfaceItem(*c.edit, *item.item);
    const TEditCommandHooks& hooks = tEditCommandHooks();
    const bool modal = hooks.modalWindowIsUp && hooks.modalWindowIsUp();
    switch (item.tag) {
    case kCmdRevert:
        return !c.pay.isNew && !modal;
    case kCmdNotepad:
        return c.pay.name != 0 && !modal;
    case kCmdGoToRegister:
        return false;
    default:
        return common;
    }
}

FormWord objectCommand(FormWinType* win, AppPayFormCtx& c, int16_t id) {
    AppPay& pay = c.pay;
    switch (id) {
    case kOKButtonID:
        // The OK button returns a fixed negative code instead of acting here; saving comes back to
        // this procedure as separate messages.
        return -3;
    case kAppPayNextObj:
        return nextPayment(c);
    case kAppPayPreviousObj:
        return previousPayment(win, c);
    case kAppPayDiscountObj:
        discountClicked(win, pay);
        return 0;
    case kAppPayAutoApplyObj:
        AppPayAutoApplyButton(pay);
        refreshGrid(win, pay);
        return 0;
    case kAppPayPrintMemoObj:
        printCreditMemo(pay);
        return 0;
    case kAppPayDepositToObj:
    case kAppPayUndepositedObj:
        // A click switches the account field at once. The preference is stored later, when
        // depositChoiceLeft handles the change.
        enableDepositAccnt(win, id == kAppPayDepositToObj);
        return 0;
    default:
        return 0;
    }
}

// The overpayment question comes first; a save the form asks for itself goes ahead.
FormWord askSave(AppPayFormCtx& c, FormWord ask) {
    // The answers differ: 2 when the user does not accept the credit an overpayment would create,
    // 1 to save without a further question, and otherwise whatever the common save question
    // returns. Asking about the credit first means that a refusal ends the matter.
    if (!AppPayWarnCreateCredit(c.pay))
        return 2;
    if (ask == 0)
        return 1;
    return TEditFormAskSave(*c.edit, true);
}

FormWord notice(FormWinType* win, AppPayFormCtx& c, FormWord number, const FormNotify* n) {
    // The numbers are looked up by name once, on the first notice, and kept for the whole run of
    // the program.
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    if (number == kPrefsChanged)
        return 0;
    if ((number == kListChanged || number == kListDeleted) && n) {
        const int16_t list = int16_t(n->lData1 & 0xFFFF);
        // A change to list 1 only settles the receivables account again. A change to list 2 reads
        // the open charges again, but only for an unchanged payment with a customer, since a
        // reload would discard what the user has already applied.
        if (list == 1)
            later(c, [](AppPayFormCtx& ctx) { initAccnt(ctx.win, ctx.pay, *ctx.edit->connection); });
        else if (list == 2 && !c.pay.isDirty && c.pay.name != 0)
            later(c, [](AppPayFormCtx& ctx) {
                if (AppPayInitList(ctx.pay, *ctx.edit->connection))
                    refreshGrid(ctx.win, ctx.pay);
            });
        return 0;
    }
    TEditFormDefNotice(win, *c.edit, number, n);
    return 0;
}

FormWord save(AppPayFormCtx& c) {
    if (!c.edit->connection)
        return 3;
    // An answer of 0 means saved, and only then does the recording sound play. Any other answer is
    // passed on, so the form learns that the payment was not stored; 3 is the answer when there is
    // no connection.
    const int16_t answer = AppPaySave(c.pay, *c.edit->connection);
    if (answer == 0)
        TFAlerts::TFBeep(AlertSound::kRecord);
    return answer;
}

FormWord open(FormWinType* win, AppPayFormCtx& c) {
    // The context gets its window here, with the first message. Until then win is null, which is
    // why the public functions test it.
    c.win = win;
    FormMgrSetConnection(FormWinGetMgr(win), c.edit->connection.get());
    FormWinShowObj(win, kAppPayGridObj);
    if (PeloraTable* grid = gridOf(win)) {
        if (grid->hFooterForm)
            FormMgrShow(grid->hFooterForm.get());
        TableSetFieldFormat(grid, kAppPayColPaid, kCheckColumnFormat);
        // Only the check mark and the payment stay open for typing. The date to amount-due columns
        // are disabled as one range, so a column placed between them in AppPayColumn is disabled
        // too.
        for (int16_t column = kAppPayColDate; column <= kAppPayColDue; ++column)
            TableDisableColumn(grid, column, true);
        TableDisableColumn(grid, kAppPayColDisc, true);
    }
    return 0;
}

// The form lays itself out: the right-hand column and the buttons above the grid follow the right edge,
// the deposit choice the bottom, the bottom row's buttons the corner, and the grid takes the rest. It
// never shrinks below the size it was laid out for: the objects below the grid would pass it.
FormWord willResize(FormWinType* win, AppPayFormCtx& c, FormWord d1) {
    auto* size = reinterpret_cast<QSizeF*>(d1);
    FormMgr* fm = FormWinGetMgr(win);
    if (!size || !fm)
        return 0;
    // Movement is the difference between the allowed size and the current one. Going from 900 x
    // 600 to 1000 x 650 gives dx 100 and dy 50: the date moves 100 right, the deposit choice 50
    // down, the OK button both, and the grid grows by both.
    const QSizeF wanted = FormKeepLaidOutSize(fm, c.laidOut, *size);
    const QSizeF current = FormMgrGetSize(fm);
    const double dx = wanted.width() - current.width();
    const double dy = wanted.height() - current.height();
    if (dx != 0)
        for (int16_t id : {kAppPayAutoApplyObj, kAppPayDiscountObj, kAppPayPrintMemoObj, kAddToCalendarObj,
                           kBalanceLabelObj, kAppPayDateObj, kDateLabelObj, kAppPayTotalObj})
            FMOffsetObjRect(fm, id, dx, 0);
    if (dx != 0 || dy != 0) {
        // The window's save buttons stand in the bottom row here, next and previous among them.
        for (int16_t id : {kOKButtonID, kCancelButtonID, kAppPayNextObj, kAppPayPreviousObj, kBottomRowObj,
                           kRevisitCardObj})
            FMOffsetObjRect(fm, id, dx, dy);
        for (int16_t id :
             {kDepositGroupObj, kAppPayUndepositedObj, kAppPayDepositToObj, kAppPayDepositAccntObj})
            FMOffsetObjRect(fm, id, 0, dy);
        FMResizeObjRect(fm, kAppPayGridObj, dx, dy);
    }
    FormMgrInval(fm);
    // The new size is stored last, because the next resize measures its difference from it. The 1
    // tells the form that the layout has been done here.
    FormMgrSetSize(fm, wanted);
    return 1;
}

FormWord dispatch(FormWinType* win, AppPayFormCtx& c, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    AppPay& pay = c.pay;
    switch (message) {
    case kFWInit:
        return open(win, c);
    case kFMValidateForm:
        // An unchanged payment passes without a check, so an untouched form can be left even when
        // it would not be valid for saving.
        if (!pay.isDirty)
            return 0;
        return AppPayValidate(pay) ? 0 : 1;
    case kFMSave:
        return save(c);
    case kFMFocusEnters:
        // When focus enters, the first row decides for the discount button, and an empty list
        // leaves it enabled. Opening a row later decides again for that row.
        enableDiscount(win, pay.invoices.empty() || pay.invoices.front().view != kStatementChargeView);
        return 0;
    case kFMObjMsg7:
        return depositAccntCheck(win, c, id, d1, d2);
    case kFMObjCommand:
        return objectCommand(win, c, id);
    case kFMIsDirty:
        return pay.isDirty ? 1 : 0;
    case kFMObjChanged:
        // The grid's changes are left out here because AppPayTableProc applies them cell by cell.
        return id == kAppPayGridObj ? 0 : fieldLeft(win, c, id);
    case kFMUndoneChanges:
        if (pay.isDirty) {
            // Undoing loads the form again. A new payment loses its customer, while a recorded one
            // is read from the store. If loading fails the form is aborted, and the answer is 1 in
            // both cases.
            pay.refreshName = pay.isNew ? 0 : pay.origName;
            return load(win, c) == 0 ? 1 : (FormWinAbort(win), 1);
        }
        return 1;
    case kFMLoadData:
        return load(win, c);
    case kFMRestart:
        prepareRestart(win, c, d1);
        return 0;
    case kFMAskSave:
        return askSave(c, d2);
    case kFMMenuCommand:
        return menuCommand(win, c, int32_t(d1));
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && menuItemOn(c, *item) ? 1 : 0;
    }
    case kFMWillResize:
        return willResize(win, c, d1);
    case kFWNotice:
        return notice(win, c, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMDefaultAction:
    case kFMSelectFirst:
        return -1;
    default:
        return 0;
    }
}

// The grid's own messages for a payment typed into a row.
FormWord validatePayment(AppPay& pay, PeloraTable* table, FormWord p, FormWord q) {
    // p packs two values: the column in the low half, and in the high half whether to show the
    // refusal. Other columns pass, as does a value that is not an amount.
    if (FormLo16(p) != kAppPayColPayment || !table || !validRow(pay, table->textRow))
        return 0;
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    const BalType* amount = value ? std::get_if<BalType>(value) : nullptr;
    if (!amount)
        return 0;
    const int16_t warning = AppPayCheckRowPayment(pay, size_t(table->textRow), *amount);
    if (warning == 0)
        return 0;
    if (FormHi16(p) != 0) {
        WarnMsg(kWarnGroup, warning);
        // The mask has one bit per column, so only the payment cell is drawn again. The 1 returned
        // refuses the typed amount.
        TableRedrawFields(table, 1 << kAppPayColPayment, table->textRow);
    }
    return 1;
}

void paymentChanged(AppPay& pay, PeloraTable* table, FormWord row) {
    AppPayInvoiceRow* open = openRow(table);
    if (!open || !validRow(pay, row))
        return;
    // The typed amount is in the grid's copy of the row. The model takes it from there and may
    // adjust the paid mark and the discount along with it, so the row is copied back before its
    // three cells are redrawn.
    AppPaySetRowPayment(pay, size_t(row), open->payment);
    *open = pay.invoices[size_t(row)];
    TableRedrawFields(table, 1 << kAppPayColPaid | 1 << kAppPayColPayment | 1 << kAppPayColDisc,
                      int32_t(row));
}

// A double click on a row's fixed cells opens its invoice; the payment stays open.
FormWord openInvoice(const AppPay& pay, PeloraTable& table, const QPointF* at) {
    // A missing point gives row -1, which validRow rejects, as it does a click below the last row.
    // The answer is then 0, meaning that the click was not used.
    const int32_t row = at ? ListPointToItem(table, *at) : -1;
    if (!validRow(pay, row))
        return 0;
    const AppPayInvoiceRow& r = pay.invoices[size_t(row)];
    EditTrans(r.invoiceMaster, r.invoiceLine, kInvoiceView, nullptr, 0, kOpenFromList, nullptr);
    return 1;
}

bool isPaymentForm(FormWinType* form) {
    FormMgr* fm = form ? FormWinGetMgr(form) : nullptr;
    // The form number is compared before the reference is read, because another form's reference
    // points to something else and the cast in ctxOf would misread it.
    return fm && fm->formID == kAppPayFormID;
}

} // namespace

AppPay* AppPayOf(FormWinType* form) {
    AppPayFormCtx* c = isPaymentForm(form) ? ctxOf(form) : nullptr;
    return c && c->edit ? &c->pay : nullptr;
}

std::weak_ptr<AppPayForm> AppPayFormOf(FormWinType* form) {
    AppPayFormCtx* c = isPaymentForm(form) ? ctxOf(form) : nullptr;
    // The caller gets a weak pointer and has to lock it before each use. It is empty for another
    // form, and for one whose window has been deleted.
    return c && c->edit ? c->weak_from_this() : std::weak_ptr<AppPayForm>();
}

TEditType* AppPayGetTEdit(FormWinType* form) {
    AppPayFormCtx* c = isPaymentForm(form) ? ctxOf(form) : nullptr;
    return c ? c->edit : nullptr;
}

namespace {
// The form keeps its model as its reference: the transaction windows reach the buffer through it.
const bool tEditLookup = [] {
    SetTEditFormLookup(kAppPayFormID, AppPayGetTEdit);
    return true;
}();
} // namespace

// Restarts at once, unlike customerLeft, and also when the customer is the one already shown. The
// name goes into refreshName before the restart, since load() reads it from there.
void AppPayRestartForName(AppPayForm& form, int16_t customer) {
    if (!form.win || !form.edit)
        return;
    form.pay.refreshName = customer;
    form.edit->restartRecNum = 0;
    FormWinRestart(form.win, -2);
}

void AppPaySelectRow(AppPayForm& form, int row) {
    PeloraTable* grid = gridOf(form.win);
    // A row outside the list is ignored. The selection lands in the payment column, ready for
    // typing.
    if (grid && validRow(form.pay, row))
        grid->selectRow(row, true, kAppPayColPayment);
}

void AppPaySetPayMethodEnabled(AppPayForm& form, bool on) {
    if (!form.win)
        return;
    if (on)
        FormWinEnableObj(form.win, kAppPayPayMethodObj);
    else
        FormWinDisableObj(form.win, kAppPayPayMethodObj);
}

// Gives one entry per row in grid order, so an index in the result is also a row number for
// AppPaySelectRow. Two rows of the same transaction give its number twice.
std::vector<uint32_t> AppPayOpenInvoices(const AppPayForm& form) {
    std::vector<uint32_t> out;
    out.reserve(form.pay.invoices.size());
    for (const AppPayInvoiceRow& row : form.pay.invoices)
        out.push_back(row.invoiceMaster);
    return out;
}

FormWord AppPayTableProc(AppPayForm& form, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    AppPay& pay = form.pay;
    // Building needs only the column layout, so it is answered before anything looks at the
    // model's rows.
    if (message == TableMsg::kBuild)
        return TableSetOffsets(table, int32_t(p), columnBindings());
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(pay.invoices.size());
    case TableMsg::kReadRow:
        // A row past the end leaves the grid's buffer as it is.
        if (AppPayInvoiceRow* r = TableRowOf<AppPayInvoiceRow>(q); r && validRow(pay, p))
            *r = pay.invoices[size_t(p)];
        return 0;
    case TableMsg::kStoreRow:
        // The rows are kept current by the cell messages.
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
    case TableMsg::kDeleteRows:
        // The rows are the customer's open charges: none is added or taken away by hand.
        return 0;
    case TableMsg::kValidateChoice:
        return validatePayment(pay, table, p, q);
    case TableMsg::kValueChanged:
        if (q == kAppPayColPayment && table)
            paymentChanged(pay, table, p);
        return 0;
    case TableMsg::kRowOpened:
        // A statement charge takes no discount from the button.
        if (validRow(pay, p) && form.win)
            enableDiscount(form.win, pay.invoices[size_t(p)].view != kStatementChargeView);
        return 1;
    case kTableClickOutsideCells:
        // q is 0 for a single click, which does nothing here.
        return q != 0 && table ? openInvoice(pay, *table, reinterpret_cast<const QPointF*>(p)) : 0;
    case TableMsg::kCheckToggled:
        if (table && validRow(pay, table->textRow)) {
            // The model marks or clears the row and sets its amounts. The result is copied back
            // into the grid's row, as in paymentChanged, or the open row would keep showing the
            // old values.
            HandleInvoiceSelect(pay, size_t(table->textRow));
            if (AppPayInvoiceRow* r = TableRowOf<AppPayInvoiceRow>(q))
                *r = pay.invoices[size_t(table->textRow)];
            TableRedrawFields(table, 1 << kAppPayColPaid | 1 << kAppPayColPayment | 1 << kAppPayColDisc,
                              table->textRow);
        }
        return 0;
    default:
        return 0;
    }
}

FormWord AppPayProc(FormWinType* win, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                    FormWord) {
    // Answered before the context is read, so closing does not depend on it.
    if (message == kFMClose)
        return 0;
    AppPayFormCtx* c = ctxOf(win);
    if (message == kFWDeleted) {
        // The buffer belongs to the window, which may go first: nothing reaches it from here on.
        if (c) {
            // The callback goes first, so that resetting the model cannot ask for a redraw in a
            // window that is going away. Clearing edit is what makes later messages, waiting
            // timers and the public lookups find nothing.
            c->pay.refresh = nullptr;
            AppPayReset(c->pay);
            c->pay.edit.reset();
            c->edit = nullptr;
            c->win = nullptr;
        }
        FormWinSetRefCon(win, nullptr);
        return 0;
    }
    if (!c || !c->edit)
        return 0;
    return dispatch(win, *c, message, id, d1, d2);
}

FormWinType* DoApplyPayments(TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
    // Without a delegate the window is left to the transaction service, which gets a copy of the
    // buffer, and nullptr is returned although nothing failed. With a delegate the caller's own
    // buffer is used by address, so it has to live until the window is deleted.
    if (!delegate) {
        TransServices().showTransactionWindow(kPaymentView, std::make_shared<TEditType>(edit), recNum, 0);
        return nullptr;
    }
    if (!edit.connection)
        return nullptr;
    edit.view = kPaymentView;
    edit.restartRecNum = recNum;
    auto ctx = std::make_shared<AppPayFormCtx>();
    ctx->edit = &edit;
    AppPayInit(ctx->pay);
    AppPayFormCtx* c = ctx.get();
    // The procedure holds the context for the form's life.
    FormWinProc proc = [ctx](FormWinType* win, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2,
                             FormWord d3) { return AppPayProc(win, message, object, id, d1, d2, d3); };
    // The data reference and the bindings point into the model inside the context. They stay valid
    // because the procedures below hold the context by shared pointer.
    const FormDataRef data = FormDataRef::of(&c->pay);
    const auto binder = [&data](auto member, const char* name) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data);
    };
    FOTableBody body;
    body.proc = [ctx](PeloraTable* table, int16_t message, FormWord p, FormWord q) -> FormWord {
        // The layout is answered even without a buffer; every other grid message gets 0 once the
        // window has been deleted and edit is null.
        if (message == TableMsg::kBuild)
            return TableSetOffsets(table, int32_t(p), columnBindings());
        return ctx->edit ? AppPayTableProc(*ctx, table, message, p, q) : 0;
    };
    body.rowPrototype = std::make_shared<TableRow<AppPayInvoiceRow>>();
    const auto footer = [ctx](PeloraTable* table, int16_t message, FormWord p, FormWord) -> FormWord {
        if (message != TableMsg::kBuild)
            return 0;
        const FormDataRef totals = FormDataRef::of(&ctx->pay);
        std::vector<TableBinding> b;
        // The footer binds straight to the model's two totals and keeps no copy, so refreshFooter
        // only has to announce that cells 1 and 2 changed.
        b.push_back({12, FODataBinder::dataBinderWithData(&AppPay::totBalance, QStringLiteral("totBalance"),
                                                          0, totals)});
        b.push_back({12, FODataBinder::dataBinderWithData(&AppPay::totPayments, QStringLiteral("totPayments"),
                                                          0, totals)});
        return TableInitFooter(table, totals, int16_t(p), b);
    };
    // The arguments carry a kind and a binding but no object number, and kinds such as 12 repeat,
    // so their order alone tells them apart. Moving or leaving out a line would bind later objects
    // to the wrong fields.
    FormBuildArgs args;
    args.tag(29).binder(binder(&AppPay::name, "name"));
    args.tag(5).binder(binder(&AppPay::accnt, "accnt"));
    args.tag(11).binder(binder(&AppPay::amountRecvd, "amountRecvd"));
    args.tag(7).binder(binder(&AppPay::date, "date"));
    args.tag(12).binder(binder(&AppPay::totBalance, "totBalance"));
    args.tag(28).binder(binder(&AppPay::payMethod, "payMethod"));
    args.tag(2).binder(binder(&AppPay::payNumber, "payNumber"));
    args.tag(2).binder(binder(&AppPay::memo, "memo"));
    args.tag(12).binder(binder(&AppPay::existingCred, "existingCred"));
    args.tag(6).binder(binder(&AppPay::applyCredits, "applyCredits"));
    args.tag(12).binder(binder(&AppPay::toApply, "toApply"));
    args.tag(12).binder(binder(&AppPay::unapplied, "unapplied"));
    args.tag(9).word(int32_t(sizeof(AppPayInvoiceRow))).procedure(body).procedure(FOTableClientProc(footer));
    // Bound twice on purpose: the two deposit buttons share one field, so choosing one clears the
    // other.
    args.tag(24).binder(binder(&AppPay::depositType, "depositType"));
    args.tag(24).binder(binder(&AppPay::depositType, "depositType"));
    args.tag(5).binder(binder(&AppPay::depositAccnt, "depositAccnt"));
    // c is handed over as the form's reference, which ctxOf reads back. It owns nothing; the
    // shared pointer captured in proc and in the two grid procedures keeps the context alive after
    // this function returns.
    return FormWinCreate(delegate, kAppPayFormID, std::move(proc), data, recNum, nullptr, 0, 0, c, false,
                         nullptr, std::move(args));
}
