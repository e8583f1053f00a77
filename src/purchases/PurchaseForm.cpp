// The purchase form procedure: loading a transaction into the form, the objects each view shows, the
// reactions to changed fields and buttons, and saving.

#include "purchases/PurchaseForm.h"

#include "app/document/ErrorPresentation.h"
#include "app/document/MenuCommands.h"
#include "controls/FOTabSet.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "forms/TEditForms.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/PrintMgr.h"
#include "purchases/BillPmtGrid.h"
#include "purchases/CheckSpelled.h"
#include "purchases/PostPrintCheck.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchItemTable.h"
#include "purchases/PurchPoReceive.h"
#include "purchases/PurchTables.h"
#include "purchases/PurchUtils.h"
#include "purchases/PurchaseRules.h"
#include "records/AccountRecords.h"
#include "records/RGBColor.h"
#include "records/SpecialAccounts.h"
#include "registers/RegEdit.h"
#include "registers/RegWindows.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransStep.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/txlist/TxList.h"
#include "users/MultiUser.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int16_t kTitles = 4500;
constexpr int16_t kWindowTitles = 1550;
constexpr int16_t kToPrintWord = 49;
constexpr int16_t kToPrintGroup = 5200;
constexpr int kToPrintChars = 11;
// The amount field and the expense table's amount column take opposite formats, because the source
// line and the other lines carry opposite signs. Whichever side is negative gets this one.
constexpr uint32_t kFormatNegated = 4;
constexpr int16_t kPrintButton = 413;
constexpr int16_t kToPrintBox = 305;
constexpr int16_t kToPrintText = 306;
constexpr int16_t kCurrencySymbol = 352;
constexpr int16_t kAddToCalendar = 695;
constexpr int16_t kFormatPrefsButton = 398;
constexpr uint32_t kDocumentFormat = 1;
constexpr int16_t kVendorsView = 2;
constexpr int kCheckFormatPane = 17;
constexpr uint8_t kSpecialPayables = 3;

// What one open purchase form keeps besides its buffer.
constexpr int16_t kReceiveAllButton = 341;
constexpr int16_t kSelectPOButton = 345;
constexpr int16_t kShowPOButton = 343;
constexpr int16_t kChargeButton = 319;
constexpr int16_t kCreditButton = 320;
constexpr int16_t kItemReceiptView = 19;
constexpr int16_t kPurchaseOrderView = 17;
constexpr FormWord kNoticeTransChanged = 15;
constexpr int16_t kPaycheckView = 20;
constexpr int16_t kLiabilityCheckView = 21;
constexpr int32_t kCmdPrint = 9;
constexpr int32_t kCmdEmail = 852;
constexpr int32_t kCmdPrintToFile = 853;
constexpr int32_t kCmdPaste = 14;
constexpr int32_t kCmdUnbuilt = 253;
constexpr int32_t kCmdGotoRegister = 910;
constexpr int32_t kCmdVoid = 216;
constexpr int32_t kCmdMemorize = 118;
constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kWarnMemorizedAgainstOrder = 321;
constexpr int16_t kClipboardPurchaseKind = 15;
constexpr int16_t kColourStrip = 302;
constexpr int16_t kPaycheckDetailButton = PurchObj::kPaycheckDetail;
constexpr int16_t kThroughDate = PurchObj::kThroughDate;
// The list view of the payroll-liability lines' item column: payroll items.
constexpr int16_t kPayrollItemsView = 14;
// A liability check draws its liability tab's title in this colour.
constexpr int16_t kLiabilityTabColour = 1;
// The help topic offset of a liability check's expense lines.
constexpr int16_t kLiabilityExpensesHelp = 1810;
const std::initializer_list<int16_t> kPaycheckIds = {357, 358, 359, 360, 384, 385, 361, 362, 363, 364,
                                                     365, 366, 367, 368, 369, 370, 371, 372, 373, 374};
const std::initializer_list<int16_t> kLiabilityCheckIds = {375, 379, 377, 386, 387};
constexpr int32_t kCmdPrintChecks = 158;
constexpr int16_t kBillPmtTable = 342;

// Created in openForm and kept alive by the window procedure's closure. The buffer is pointed to,
// not owned, so the caller's TEditType must outlive the form. win is null until the first message
// arrives and null again after kFWDeleted, which is why the table callbacks test it.
struct PurchFormCtx {
    TEditType* edit = nullptr;
    int16_t formID = 0;
    FormWinType* win = nullptr;
    PurchTblForm tables;
    QSizeF laidOut; // the size of the form as built: the window's smallest
    // Set at the first kFWRunning. From then on kFMMinMax reports no largest size.
    bool running = false;
};

// The cast is unchecked: the reference must be the context pointer that openForm passed when it
// created the window.
PurchFormCtx* ctxOf(FormWinType* win) {
    return win ? static_cast<PurchFormCtx*>(FormWinGetRefCon(win)) : nullptr;
}

} // namespace

// The result points into the form's context, so it must not be kept after the form has gone.
PurchTblForm* PurchFormTables(FormWinType* win) {
    PurchFormCtx* c = ctxOf(win);
    return c ? &c->tables : nullptr;
}

namespace {

// The form keeps its context as its reference: the transaction windows reach the buffer through it.
const bool tEditLookups = [] {
    // Runs during static initialization, as the initializer of tEditLookups, so the three form ids
    // are registered without any start-up call. The lookup yields null for a window without a
    // context.
    for (int16_t id : {kCheckFormID, kCreditCardFormID, kBillFormID})
        SetTEditFormLookup(id, [](FormWinType* win) {
            PurchFormCtx* c = ctxOf(win);
            return c ? c->edit : nullptr;
        });
    return true;
}();

void receivedItemsChanged(FormWinType* win, PurchFormCtx& c, bool showItems);

bool isCheckForm(const PurchFormCtx& c) {
    return c.formID == kCheckFormID;
}
bool isCardForm(const PurchFormCtx& c) {
    return c.formID == kCreditCardFormID;
}
bool isBillForm(const PurchFormCtx& c) {
    return c.formID == kBillFormID;
}

FOTabSet* tabsOf(FormWinType* win) {
    return dynamic_cast<FOTabSet*>(FormWinGetObj(win, PurchObj::kTabs));
}

FOTabSet* liabTabsOf(FormWinType* win) {
    return dynamic_cast<FOTabSet*>(FormWinGetObj(win, PurchObj::kLiabilityTabs));
}

// 2 while a liability check's payroll-liability tab is active, else 0.
int16_t liabTableMode(FormWinType* win) {
    // A missing tab set gives 0, the mode in which PurchTblSetLiabBalanceTarg leaves the liability
    // lines alone.
    FOTabSet* tabs = liabTabsOf(win);
    return tabs && tabs->activeTab() == PurchObj::kLiabilityItemTab ? 2 : 0;
}

// 1 while the item tab is active, else 0.
int16_t tableMode(FormWinType* win) {
    // The result is the mode PurchTblSetBalanceTarg expects, so the two values must stay in step
    // with it. Without a tab set the expense tab is assumed.
    FOTabSet* tabs = tabsOf(win);
    return tabs && tabs->activeTab() == PurchObj::kItemTab ? 1 : 0;
}

// A check to be printed shows "To Print" in place of its number.
void showDocField(FormWinType* win, const TEditType& edit) {
    const bool toPrint = edit.newT && edit.newT->lastTarg >= 0 && edit.newT->targs[0].toPrint;
    SetDocField(win, PurchObj::kDocument, kToPrintText, toPrint);
}

void refresh(FormWinType* win, std::initializer_list<int16_t> ids) {
    for (int16_t id : ids)
        FormWinRefreshObj(win, id);
}

// The open rows of both tables show their lines again.
void undoRows(FormWinType* win) {
    for (int16_t id : {PurchObj::kExpenseTable, PurchObj::kItemTable})
        if (PeloraTable* t = FormTableGrid(win, id))
            TableUndoCurRow(t);
}

template <class M>
std::shared_ptr<FODataBinder> headerBinder(M TransType::*member, const char* name) {
    return FODataBinder::dataBinderWithData<TransType, M>(member, QString::fromLatin1(name));
}

void refreshAddress(FormWinType* win) {
    // The five address lines are objects with consecutive ids. fieldChanged relies on the same run
    // to notice an edited address.
    for (int16_t id = PurchObj::kAddress; id < PurchObj::kAddress + 5; ++id)
        FormWinRefreshObj(win, id);
}

Target* sourceLine(TEditType& edit) {
    // Null when there is no transaction or it has no lines yet, so a caller has to test the result
    // before using it.
    return edit.newT && edit.newT->lastTarg >= 0 ? &edit.newT->targs[0] : nullptr;
}

// ---- Small form operations -----------------------------------------------------------------------------

void setPrintAs(FormWinType* win, TEditType& edit) {
    const Target* source = sourceLine(edit);
    const Name* payee = source ? PurchLists().name(source->name) : nullptr;
    const std::optional<QString> text = payee ? CheckPrintAsText(*payee) : std::nullopt;
    // Objects 324 and 325 are shown or hidden together. Hiding them when there is no text keeps
    // the print-as line of an earlier payee from staying on the check.
    if (!text) {
        FormWinHideMultObj(win, {325, 324});
        return;
    }
    FormWinSetObjTitle(win, PurchObj::kPrintAs, *text);
    FormWinShowMultObj(win, {324, 325});
}

void setAccntBal(FormWinType* win, TEditType& edit) {
    // Needs edit.newT, because the balance is written into its transBal as well as shown. A user
    // without access to the account leaves before that, so transBal then keeps its value.
    const Target* source = sourceLine(edit);
    // A user not allowed to see the account sees no balance of it.
    if (source && source->accnt != 0 &&
        !UsersMgr::sharedInstance().userHasAccess({AccessSubject::Kind::Account, source->accnt})) {
        FormWinHideMultObj(win, {331, 332, 333});
        return;
    }
    const Accnt* a = source && edit.connection ? TransAccnt(*edit.connection, source->accnt) : nullptr;
    BalType balance = a && a->endingBal ? a->endingBal->bal() : BalType();
    // An account without a balance is shown as zero dollars, not as a blank.
    if (balance.IsEmpty())
        balance.SetZeroDollar();
    edit.newT->transBal = balance;
    // A card's balance owed reads as a positive figure.
    const PurchFormCtx* c = ctxOf(win);
    // Only the shown figure is negated: a card balance of -250 reads 250, while transBal keeps
    // -250.
    FormWinSetObjTitle(win, 332, Money2NSString(c && isCardForm(*c) ? BalNegate(balance) : balance, 0));
    FormWinShowMultObj(win, {331, 332, 333});
}

// The account colour strip (302) in the source account's colour or the one given (a colour being tried
// out); the card form shows its account colour in its window alone.
void setAccntColor(FormWinType* win, TEditType& edit, const std::optional<QColor>& colour) {
    const PurchFormCtx* c = ctxOf(win);
    if (!c || isCardForm(*c))
        return;
    if (FormWinGetObj(win, kColourStrip)) {
        const Target* source = sourceLine(edit);
        // A colour passed in wins over the account's stored one, and black stands in when there is
        // no account or no connection.
        const QColor shown = colour ? *colour
                             : source && source->accnt != 0 && edit.connection
                                 ? tfColorWithRGBColor(AccntGetColor(*edit.connection, source->accnt))
                                 : QColor(Qt::black);
        FormWinSetObjColor(win, kColourStrip, std::nullopt, 0, shown, 0);
        FormWinInvalObj(win, kColourStrip);
    }
    // A colour being tried out redraws the whole window. The ordinary call redraws the strip
    // alone.
    if (colour)
        FormWinInval(win);
}

// The view number is the kind of transaction throughout this form: 1 card charge, 11 card refund,
// 3 check, 9 bill, 12 bill credit, 14 and 15 bill payments by check and by card, 19 item receipt,
// 20 paycheck, 21 liability check. A view outside the list leaves the window's title as it was.
void setWindowTitle(FormWinType* win, const TEditType& edit) {
    int16_t index = 0;
    switch (edit.view) {
    case 1:
    case 11:
        index = 14;
        break;
    case 3:
        index = 13;
        break;
    case 9:
    case 12:
        index = 15;
        break;
    case 14:
        index = 38;
        break;
    case 15:
        index = 39;
        break;
    case 19:
        index = 46;
        break;
    case kPaycheckView:
        index = 47;
        break;
    case kLiabilityCheckView:
        index = 48;
        break;
    default:
        return;
    }
    FormWinSetTitle(win, GetIndNSString(kWindowTitles, uint16_t(index)));
}

// The card form's amount column and buttons for a charge or a refund; the lines' signs follow a switch.
void cardToggleFields(FormWinType* win, TEditType& edit, int16_t oldView) {
    // Must come first, because it stores the credit flag the next line reads. Loading passes the
    // current view as the old one, which sets titles and formats without flipping. For a switch to
    // a refund, a source of -50 shown negated and a line of 50 shown plain become 50 plain and -50
    // negated, so the user sees 50 in both places before and after.
    const bool flipped = CCardToggleLines(edit, oldView);
    const bool refund = PurchState(edit).credit;
    FormWinSetObjTitle(win, PurchObj::kCardTitle,
                       refund ? QStringLiteral("Credit Card Refund/Credit")
                              : QStringLiteral("Credit Card Purchase/Charge"));
    FormWinSetObjFormat(win, PurchObj::kAmount, refund ? 0 : kFormatNegated);
    if (PeloraTable* t = FormTableGrid(win, PurchObj::kExpenseTable))
        TableSetFieldFormat(t, ExpenseColumn::kAmount, refund ? kFormatNegated : 0);
    if (flipped) {
        // An open row holds a copy of its line taken before the flip. Without reading it again the
        // row would go on showing, and could write back, the old sign.
        undoRows(win);
        FormWinRefreshObj(win, PurchObj::kAmount);
        if (PurchFormCtx* c = ctxOf(win))
            PurchTblUpdateTotals(c->tables, edit, false, false);
    }
    refresh(win, {PurchObj::kCharge, PurchObj::kCredit, PurchObj::kExpenseTable, PurchObj::kItemTable});
}

void billToggleFields(FormWinType* win, TEditType& edit, int16_t oldView) {
    // As on the card form, this sets the credit flag used below, and it flips signs only between a
    // credit and a view that is none. Moving between a bill and an item receipt flips nothing.
    const bool flipped = BillToggleLines(edit, oldView);
    const bool credit = PurchState(edit).credit;
    if (edit.view == 19 || edit.view == 12) {
        // The values are cleared as well as their objects hidden, so that a credit or receipt made
        // from a bill is not saved with the bill's terms and due date.
        BillClearBillFields(edit);
        FormWinHideMultObj(win, {346, 347, 322, 329, 356, 350, 351});
    }
    if (edit.view == 19) {
        FormWinShowObj(win, PurchObj::kReceiptNotice);
        FormWinSetObjTitle(win, PurchObj::kFormTitle, GetIndNSString(kTitles, 30));
        // A receipt cannot be switched to a credit directly. It has to become a bill first,
        // through the bill-received box.
        FormWinDisableMultObj(win, {PurchObj::kCharge, PurchObj::kCredit});
    } else {
        FormWinHideObj(win, PurchObj::kReceiptNotice);
        BillDropReceiptMemo(edit);
        // followTies may turn these two off again when lines are received against orders. At
        // loading it runs later, from initTables, so its answer stands.
        FormWinEnableMultObj(win, {PurchObj::kCharge, PurchObj::kCredit});
        FormWinSetObjTitle(win, PurchObj::kFormTitle, GetIndNSString(kTitles, edit.view == 12 ? 18 : 15));
    }
    if (edit.view == 9) {
        FormWinShowMultObj(win, {346, 347, 322, 329});
        // A stored receipt that is now shown as a bill has no bill dates yet, so it gets them like
        // a new bill. A bill that was stored as one keeps the dates it has.
        const bool storedReceipt = edit.recMode != 0 && edit.oldView == 19;
        if (edit.recMode == 0 || storedReceipt)
            PurchBillDates(edit, 2);
        // The amount follows the lines again, as it does on a new bill without an amount.
        if (storedReceipt)
            RegTEditAutoSrcAmt(edit) = true;
        UpdatePaidStamp(win, edit);
    }
    // The box turns a bill into an item receipt and back, so it is offered only with inventory in
    // use and not on a credit.
    if (PrefGetPref()->inventory() && edit.view != 12)
        FormWinShowObj(win, PurchObj::kBillReceived);
    else
        FormWinHideObj(win, PurchObj::kBillReceived);
    FormWinSetObjFormat(win, PurchObj::kAmount, credit ? 0 : kFormatNegated);
    if (PeloraTable* t = FormTableGrid(win, PurchObj::kExpenseTable))
        TableSetFieldFormat(t, ExpenseColumn::kAmount, credit ? kFormatNegated : 0);
    if (flipped) {
        undoRows(win);
        if (PurchFormCtx* c = ctxOf(win))
            PurchTblUpdateTotals(c->tables, edit, false, false);
    }
    refresh(win, {PurchObj::kAmount, PurchObj::kDueDate, PurchObj::kTerms, 351, PurchObj::kExpenseTable,
                  PurchObj::kItemTable});
}

void setOptionalColumns(FormWinType* win) {
    const Prefs& prefs = *PrefGetPref();
    PeloraTable* expenses = FormTableGrid(win, PurchObj::kExpenseTable);
    PeloraTable* items = FormTableGrid(win, PurchObj::kItemTable);
    // A form that lacks one of the two grids skips it. The billable column goes with customer
    // tracking, since it marks costs to pass on to a customer.
    const auto show = [](PeloraTable* t, int16_t column, bool on) {
        if (!t)
            return;
        if (on)
            TableShowColumn(t, column);
        else
            TableHideColumn(t, column);
    };
    show(expenses, ExpenseColumn::kClass, prefs.useClasses());
    show(items, ItemColumn::kClass, prefs.useClasses());
    show(expenses, ExpenseColumn::kCustomer, prefs.custTracking());
    show(expenses, ExpenseColumn::kBillable, prefs.custTracking());
    show(items, ItemColumn::kCustomer, prefs.custTracking());
    show(items, ItemColumn::kBillable, prefs.custTracking());
}

// Lines received against orders: Show PO and Receive All serve them, the purchase-order column shows
// their orders, and the transaction cannot become a credit.
void followTies(FormWinType* win, const TEditType& edit) {
    // Asks the lines themselves, so it can be called after any change to them and works in both
    // directions: new ties lock the charge and credit buttons, and the loss of the last tie frees
    // them.
    const bool tied = PurchPoAgainstOrder(*edit.newT);
    PeloraTable* items = FormTableGrid(win, PurchObj::kItemTable);
    if (tied) {
        FormWinDisableMultObj(win, {kChargeButton, kCreditButton});
        FormWinEnableMultObj(win, {kShowPOButton, kReceiveAllButton});
        if (items)
            TableShowColumn(items, ItemColumn::kDocument);
        return;
    }
    // On an item receipt billToggleFields has turned these buttons off, and losing the ties must
    // not turn them on.
    if (edit.view != kItemReceiptView)
        FormWinEnableMultObj(win, {kChargeButton, kCreditButton});
    FormWinDisableMultObj(win, {kShowPOButton, kReceiveAllButton});
    if (items)
        TableHideColumn(items, ItemColumn::kDocument);
}

void initTables(FormWinType* win, TEditType& edit, bool prefilled) {
    PurchFormCtx* c = ctxOf(win);
    TransType& t = *edit.newT;
    const bool items = PurchTblItemCount(t) > 0 && PrefGetPref()->inventory();
    // The item tab needs inventory in use. A new transaction opens on it when the caller asked for
    // it; a stored or prefilled one when it has item lines. So a stored bill with two item lines
    // opens there, and a blank new bill opens on the expense tab unless asked otherwise.
    const bool onItems =
        PrefGetPref()->inventory() && ((edit.recMode == 0 && PurchState(edit).openOnItemTab) ||
                                       ((prefilled || edit.recMode != 0) && items));
    if (FOTabSet* tabs = tabsOf(win))
        tabs->setActiveTab(onItems ? PurchObj::kItemTab : PurchObj::kExpenseTab, true);
    if (edit.recMode != 0 && PurchTblItemCount(t) > 0)
        TEditInitTargAccntWarning(edit);
    if (edit.recMode != 0 && edit.connection && !PurchState(edit).paysBills) {
        // A stored receiving transaction: its lines are tied again to the order lines they received.
        PurchEditState& state = PurchState(edit);
        // The orders must be found before the list is built from them. The vendor is kept beside
        // them so that dropOrdersOfOtherVendor can tell when the payee no longer matches.
        state.receivedOrders = PurchPoGetPoInfo(*edit.connection, t);
        state.receivedVendor = t.targs[0].name;
        CreatePurchasePOTxList(*edit.connection, edit, state.receivedOrders);
    }
    // Changes of the chosen orders made elsewhere reach the tied lines through the side list.
    PurchState(edit).receivedLinesChanged = [win] {
        // The context is looked up at the time of the call. The tab is left alone, because a
        // change made in another window should not move the user to the item lines. kFWDeleted
        // removes this callback, which holds the bare window pointer.
        if (PurchFormCtx* ctx = ctxOf(win))
            receivedItemsChanged(win, *ctx, false);
    };
    // Forced, because the tab titles may still show the totals of the transaction loaded before,
    // even when the new totals equal the ones kept in the buffer.
    PurchTblUpdateTotals(c->tables, edit, true, false);
    setOptionalColumns(win);
    followTies(win, edit);
    if (PeloraTable* table = FormTableGrid(win, PurchObj::kItemTable)) {
        const bool credit = PurchIsCredit(edit);
        // A credit's lines are stored with the opposite sign. Its quantity format is the ordinary
        // 2048 plus kFormatNegated, and its amount column is negated too, so both read as on a
        // bill.
        TableSetFieldFormat(table, ItemColumn::kQuantity, credit ? 2052 : 2048);
        TableSetFieldFormat(table, ItemColumn::kCost, 1056);
        TableSetFieldFormat(table, ItemColumn::kAmount, credit ? kFormatNegated : 0);
    }
}

// A paycheck's summary figures as payroll last reckoned them, and the date its pay period ends.
void showPaycheckSummary(FormWinType* win, const TEditType& edit) {
    const TransType& t = *edit.newT;
    // The totals in the order the transaction keeps them, each with the figure object it shows in.
    enum { kAdditions, kContributions, kCompanyTaxes, kDeductions, kEarnings, kEmployeeTaxes, kHours };
    const std::pair<int, int16_t> figures[] = {{kEarnings, 359},      {kAdditions, 361},
                                               {kDeductions, 363},    {kEmployeeTaxes, 365},
                                               {kContributions, 367}, {kCompanyTaxes, 369}};
    for (const auto& [total, id] : figures)
        FormWinSetObjTitle(win, id, Money2NSString(t.payTotals[size_t(total)], 0));
    const BalType& hours = t.payTotals[kHours];
    // Empty hours leave the field blank, while the money figures above are passed to the formatter
    // as they are.
    FormWinSetObjTitle(win, 371, hours.IsEmpty() ? QString() : Money2NSString(hours, 0));
    // The source line's amount is shown with its sign turned: -1200 reads as 1200.
    FormWinSetObjTitle(win, 373,
                       t.lastTarg >= 0 ? Money2NSString(BalNegate(t.targs[0].amount), 0) : QString());
    // A paycheck keeps its pay period's end in its header.
    const DateType through = !t.payPeriodEnd.IsZero() ? t.payPeriodEnd
                             : t.lastTarg >= 0      ? t.targs[0].thruDate
                                                    : DateType();
    // The header's date wins and the source line's through date stands in for it. If both are zero
    // the field is blanked.
    FormWinSetObjTitle(win, 385, through.IsZero() ? QString() : DateToNSString(through));
}

void paycheckSummary(FormWinType* win, TEditType& edit) {
    // Payroll first puts its figures into the buffer, then they are shown. Without that hook the
    // totals already in the transaction are shown.
    if (const auto& summary = PurchPayrollHooks().calculatePaycheckSummary)
        summary(edit);
    showPaycheckSummary(win, edit);
}

// The optional columns of a liability check's expense lines follow the preferences as the check's own.
void setLiabilityOptionalColumns(FormWinType* win, const TEditType& edit) {
    PeloraTable* expenses = FormTableGrid(win, PurchObj::kLiabilityExpenseTable);
    // Tests the view and both grids itself, so the preference notice can call it without knowing
    // which kind of check is on the form.
    if (edit.view != kLiabilityCheckView || !expenses || !FormTableGrid(win, PurchObj::kLiabilityTable))
        return;
    const Prefs& prefs = *PrefGetPref();
    const auto show = [expenses](int16_t column, bool on) {
        if (on)
            TableShowColumn(expenses, column);
        else
            TableHideColumn(expenses, column);
    };
    show(ExpenseColumn::kClass, prefs.useClasses());
    show(ExpenseColumn::kCustomer, prefs.custTracking());
    show(ExpenseColumn::kBillable, prefs.custTracking());
}

// The transaction just loaded: the objects of its view and its figures.
// A paycheck shows its pay figures and none of the check's tables; a liability check its liability
// tables, the recalculate button and its through date.
void initPayrollCheck(FormWinType* win, PurchFormCtx& c, bool prefilled) {
    TEditType& edit = *c.edit;
    PurchEditState& state = PurchState(edit);
    // The check's tab set with the objects of its pages: hiding the set alone leaves the page a check shown
    // before put on the screen, under the paycheck's summary.
    FormWinHideMultObj(win, {349, PurchObj::kExpenseTable, PurchObj::kItemTable, 345, 341, 343, 323});
    FormWinHideMultObj(win, {348, 342, 353}); // the bill payments
    // A paycheck leaves here: it has no lines to edit on the form, and it draws no check number
    // and sets no to-print mark.
    if (edit.view == kPaycheckView) {
        FormWinHideMultObj(win, kLiabilityCheckIds);
        FormWinShowMultObj(win, kPaycheckIds);
        paycheckSummary(win, edit);
        return;
    }
    FormWinHideMultObj(win, kPaycheckIds);
    if (PeloraTable* expenses = FormTableGrid(win, PurchObj::kLiabilityExpenseTable))
        expenses->helpOffset = kLiabilityExpensesHelp;
    // The liability objects are shown before a tab is made active, so that the tab set settles
    // which page's table is visible last.
    FormWinShowMultObj(win, {323, 386, 387, PurchObj::kLiabilityTabs});
    if (FOTabSet* tabs = liabTabsOf(win)) {
        tabs->setTextColor(PurchObj::kLiabilityExpenseTab, kLiabilityTabColour);
        tabs->setActiveTab(PurchObj::kLiabilityItemTab, true);
    }
    setLiabilityOptionalColumns(win, edit);
    // A blank new check draws the next number and takes the to-print preference. A prefilled one
    // keeps what it was given, unless it comes from a memorized transaction, whose number would be
    // a repeat.
    if (state.memorized || (edit.recMode == 0 && !prefilled)) {
        MaybeGetNextDoc(*edit.connection, edit);
        edit.newT->targs[0].toPrint = PrefGetPref()->checkToPrint();
    }
    // Remembered in the buffer for restart, which then makes the next blank transaction a
    // liability check instead of an ordinary check.
    if (edit.recMode == 0)
        edit.liabCheck = true;
    if (PeloraTable* lines = FormTableGrid(win, PurchObj::kLiabilityTable)) {
        TableChangeColumnView(lines, 0, kPayrollItemsView);
        // Without payroll the lines show as stored and take no edits.
        if (PurchPayrollHooks().liabilityTable)
            FormWinEnableObj(win, PurchObj::kLiabilityTable);
        else
            FormWinDisableObj(win, PurchObj::kLiabilityTable);
    }
    PurchTblUpdateTotals(c.tables, edit, true, false);
}

// The calendar is the user's own: a shared company offers no reminder. A transaction the calendar already
// reminds of keeps its mark, in the copy as read too, so that it does not count as a change.
void followCalendar(FormWinType* win, TEditType& edit) {
    // Forms without the calendar object leave here, so initPurchase can call this for all three
    // forms.
    if (!FormWinValidObjID(win, kAddToCalendar))
        return;
    TransEngineServices& services = TransServices();
    if (services.isMultiUser()) {
        FormWinDisableObj(win, kAddToCalendar);
        return;
    }
    FormWinEnableObj(win, kAddToCalendar);
    const int32_t transNum = edit.newT ? edit.newT->transNum : 0;
    // A transaction number of 0 means there is nothing yet that the calendar could know. Without
    // an event the mark stays as loaded.
    if (transNum == 0 || !services.calendarHasEvent(transNum))
        return;
    edit.newT->targs[0].addToiCal = true;
    if (edit.oldT && edit.oldT->lastTarg >= 0)
        edit.oldT->targs[0].addToiCal = true;
    FormWinRefreshObj(win, kAddToCalendar);
}

bool initPurchase(FormWinType* win, TEditType& edit, bool prefilled) {
    // Runs after each load and again after the user undoes all changes, so it has to set up the
    // objects from whatever state the last transaction left. It expects a source line in newT.
    PurchFormCtx* c = ctxOf(win);
    PurchEditState& state = PurchState(edit);
    state.toggled = false;
    state.prefilled = prefilled;
    // Set before anything else is built, because the tables, the amount field and the change test
    // all ask it.
    state.paysBills = edit.view == 14 || edit.view == 15;
    Target& source = edit.newT->targs[0];
    // The amount follows the lines on a new transaction whose amount is empty or zero. A new one
    // prefilled with 75, or any stored one, keeps its amount until the user asks otherwise.
    RegTEditAutoSrcAmt(edit) = edit.recMode == 0 && (source.amount.IsEmpty() || IsZero(source.amount));
    // Payroll checks come before the ordinary branch because they use the same form id but none of
    // the ordinary tables.
    if (isCheckForm(*c) && (edit.view == kPaycheckView || edit.view == kLiabilityCheckView)) {
        initPayrollCheck(win, *c, prefilled);
        setPrintAs(win, edit);
        CheckRedrawSpelled(win, edit);
        showDocField(win, edit);
    } else if (isCheckForm(*c)) {
        FormWinHideMultObj(win, kPaycheckIds);
        FormWinHideMultObj(win, kLiabilityCheckIds);
        FormWinShowMultObj(win, {349, 323});
        // A prefilled check arrives with a payee, so its address is copied from the names list
        // now. This must come before the print-as line and the amount in words are drawn.
        if (edit.recMode == 0 && prefilled && !state.memorized)
            PurchFillAddr(edit);
        if (state.memorized || (edit.recMode == 0 && !prefilled)) {
            // The number and the to-print mark are settled before showDocField below, which shows
            // either one or the other.
            MaybeGetNextDoc(*edit.connection, edit);
            source.toPrint = PrefGetPref()->checkToPrint();
        }
        initTables(win, edit, prefilled);
        BillPmtSetUpTable(win, edit);
        setPrintAs(win, edit);
        CheckRedrawSpelled(win, edit);
        showDocField(win, edit);
    } else if (isCardForm(*c)) {
        // Passing the current view as the old one sets the credit flag, title and formats without
        // flipping the lines just loaded.
        cardToggleFields(win, edit, edit.view);
        initTables(win, edit, prefilled);
        BillPmtSetUpTable(win, edit);
    } else {
        // The box is bound to this flag, so it has to agree with the view before it is shown.
        // Ticking it later sets the view from the flag.
        edit.newT->billReceived = edit.view != 19;
        if (edit.view == 9 && edit.recMode != 0 && edit.oldView == 19) {
            // A receipt becoming a bill takes today's working date. This precedes
            // billToggleFields, which reckons the due date from the date.
            edit.newT->date = TransServices().newTransDate();
            FormWinRefreshObj(win, PurchObj::kDate);
        }
        const BalType open = OpenTargetBalance(*edit.newT, 0);
        // A bill that has payments cannot go back to being an item receipt. With an amount of -500
        // and -300 still open the box is off; with the full -500 open, or on a new bill, it is on.
        const bool partlyPaid = edit.recMode != 0 && !open.IsEmpty() && BalCompare(open, source.amount) != 0;
        if (partlyPaid)
            FormWinDisableObj(win, PurchObj::kBillReceived);
        else
            FormWinEnableObj(win, PurchObj::kBillReceived);
        billToggleFields(win, edit, edit.view);
        // Objects 350 and 351 belong to a bill with terms. The terms field makes the same test in
        // fieldChanged.
        if (edit.view == 9 && edit.newT->terms != 0)
            FormWinShowMultObj(win, {350, 351});
        else
            FormWinHideMultObj(win, {350, 351});
        // After billToggleFields, so that the ties found here have the last word on the charge and
        // credit buttons.
        initTables(win, edit, prefilled);
    }
    setAccntBal(win, edit);
    setWindowTitle(win, edit);
    followCalendar(win, edit);
    return true;
}

// ---- Messages ------------------------------------------------------------------------------------------

void formStart(FormWinType* win, PurchFormCtx& c) {
    TEditType& edit = *c.edit;
    FormMgrSetConnection(FormWinGetMgr(win), edit.connection.get());
    // Measured before the window can be resized. It becomes the smallest size and the base from
    // which PurchaseResize works out positions.
    c.laidOut = CalcCurFormSize(FormWinGetMgr(win));
    FormWinSetObjFormat(win, PurchObj::kAmount, kFormatNegated);
    // Only a check prints from its form.
    if (!isCheckForm(c))
        FormWinDisableObj(win, kPrintButton);
    if (isCheckForm(c)) {
        FormWinSetObjTitle(win, kCurrencySymbol, TFGetSystemMets()->currency());
        showDocField(win, edit);
    } else {
        FormWinAddObjFormat(win, PurchObj::kDocument, kDocumentFormat);
    }
    if (isCardForm(c)) {
        if (FormObj* title = FormWinGetObj(win, PurchObj::kCardTitle))
            title->setObjFont(int16_t(CQ_GetPeloraFontBold()));
        for (int16_t id : {kChargeButton, kCreditButton})
            FormWinSetObjColor(win, id, QColor(Qt::black), 0, QColor(Qt::white), 0);
    }
    // A name set up from the payee field is a vendor unless the user says otherwise.
    if (FormObj* payee = FormWinGetObj(win, PurchObj::kPayee))
        payee->setDefaultView(kVendorsView);
    if (!PrefGetPref()->inventory()) {
        // Hiding the table and its buttons is not enough, since the tab could still be clicked.
        // With the tab removed, initTables also stays on the expense tab.
        FormWinHideMultObj(win, {345, 341, 343, PurchObj::kItemTable});
        if (FOTabSet* tabs = tabsOf(win))
            tabs->removeTab(PurchObj::kItemTab);
    }
}

// A company without an accounts-payable account gets its special one for its first bill.
void ensurePayablesAccount(TFConnection& connection, TEditType& edit) {
    if (GetNewSourceAccnt(connection, edit.view) != 0 || !edit.newT || !edit.newT->SetTotTargets(0))
        return;
    edit.newT->targs[0].accnt = int16_t(FindSpecialAccnt(connection, kSpecialPayables, true));
}

FormWord loadData(FormWinType* win, PurchFormCtx& c) {
    TEditType& edit = *c.edit;
    const bool prefilled = edit.prefilled;
    const bool onItems = PurchState(edit).openOnItemTab;
    // Before the buffer is filled, so that the blank bill prepared below already finds a payables
    // account.
    if (isBillForm(c) && !prefilled && edit.restartRecNum == 0 && edit.connection)
        ensurePayablesAccount(*edit.connection, edit);
    // A stored transaction handed over already changed (an item receipt becoming a bill) is shown as given.
    const bool preset = prefilled && edit.recMode != 0 && edit.newT && edit.newT->lastTarg >= 0;
    if (!edit.connection || (!preset && !FillTEditBuffer(*edit.connection, edit.restartRecNum, edit,
                                                         edit.restartRecNum ? 1 : 0, false)))
        return 1;
    // The request for the item tab was read before the fill and is put back here, so refilling the
    // buffer cannot lose it before initTables looks at it.
    PurchState(edit).openOnItemTab = onItems;
    TransType& t = *edit.newT;
    FormWinSetRecNo(win, edit.restartRecNum);
    if (edit.recMode != 0) {
        // The lines lie as source, expenses, items, so the two counts must add up to lastTarg.
        // With lastTarg 5, a stored item count of 2 leaves 3 expense lines, and a stored count of
        // 9 is cut to 5 and leaves none. The inner maximum keeps the range valid when there are no
        // lines.
        t.numItemTargs = uint16_t(std::clamp<int>(t.numItemTargs, 0, std::max<int>(t.lastTarg, 0)));
        t.numAccntTargs = uint16_t(std::max(0, int(t.lastTarg) - int(t.numItemTargs)));
    }
    // The form must be pointed at the transaction now in newT before initPurchase starts
    // refreshing objects from it.
    FormWinSetData(win, FormDataRef::of(edit.newT.get()));
    if (!initPurchase(win, edit, prefilled))
        return 1;
    // A new blank transaction's number and marks are its starting point, not a change.
    if (edit.recMode == 0 && !prefilled && edit.oldT)
        TEditResetOldT(edit);
    return 0;
}

// The form is about to load again (code: -2 a new transaction, -3 and -4 the record navigation found, -5
// what was just recorded). A new transaction after a check is a check, or a liability check while this
// buffer has made them; after a card's bill payment, a card charge.
void restart(FormWinType* win, TEditType& edit, FormWord code) {
    if (code == -5)
        return;
    if (edit.view == kLiabilityCheckView)
        if (PeloraTable* lines = FormTableGrid(win, PurchObj::kLiabilityTable))
            TableChangeColumnView(lines, 0, kPayrollItemsView);
    // Record number 0 makes loadData prepare a blank transaction.
    if (code == -2)
        edit.restartRecNum = 0;
    // Only stepping forward past the last record goes on from here. A plain new transaction and a
    // record that was found keep the view they have.
    if (code != -3 || edit.restartRecNum != 0)
        return;
    // A payment or paycheck cannot be started blank by stepping, so view 14 or 20 becomes 3, or 21
    // once liabCheck is set, and view 15 becomes 1. Bills, credits, receipts and refunds keep
    // their view.
    if (edit.view == 3 || edit.view == 14 || edit.view == kPaycheckView || edit.view == kLiabilityCheckView)
        edit.view = edit.liabCheck ? kLiabilityCheckView : int16_t(3);
    else if (edit.view == 15)
        edit.view = 1;
}

bool isDirty(TEditType& edit) {
    // Without both copies there is nothing to compare, so no change is reported. The bill-payment
    // mark is tested apart because marks in that table need not alter the transaction itself; a
    // successful save clears it.
    if (!edit.newT || !edit.oldT)
        return false;
    // A new amount or mark in the bill-payment table changes what the payment pays.
    const bool dirty = TEditHasChanged(edit) || edit.mustRecord ||
                       (PurchState(edit).paysBills && PurchState(edit).billPmt.changed);
    // A stored item receipt opened as a bill has not changed by that alone.
    if (dirty && edit.view == 9 && edit.oldView == 19 && edit.recMode != 0)
        edit.changed = false;
    return dirty;
}

void amountChanged(FormWinType* win, PurchFormCtx& c) {
    TEditType& edit = *c.edit;
    if (PurchState(edit).paysBills) {
        // A bill payment's payable line carries what was typed.
        PurchPmtSetBalance(edit);
        CheckRedrawSpelled(win, edit);
        return;
    }
    const Target* source = sourceLine(edit);
    // Emptying the field hands the amount back to the lines. A typed amount stays fixed, and the
    // balancing line takes the rest: with 100 typed and other lines of 60 it gets 40. A typed zero
    // counts as typed, since only emptiness is tested.
    RegTEditAutoSrcAmt(edit) = !source || source->amount.IsEmpty();
    if (edit.view == kLiabilityCheckView) {
        // A liability check has its own tab set and tables, so both the mode and the grid differ
        // from the ordinary branch.
        PurchTblSetLiabBalanceTarg(c.tables, edit, liabTableMode(win),
                                   FormTableGrid(win, PurchObj::kLiabilityTable));
        FormWinRefreshObj(win, PurchObj::kLiabilityTable);
    } else {
        PurchTblSetBalanceTarg(c.tables, edit, tableMode(win), true,
                               FormTableGrid(win, PurchObj::kExpenseTable));
        FormWinRefreshObj(win, PurchObj::kExpenseTable);
    }
    CheckRedrawSpelled(win, edit);
    // A bill whose amount has grown past what was stored loses its stamp here, and gets it back
    // when the old amount is typed again.
    UpdatePaidStamp(win, edit);
}

// The item lines changed by receiving: the item tab shows them (when asked) with the totals and Receive
// All's title.
void receivedItemsChanged(FormWinType* win, PurchFormCtx& c, bool showItems) {
    TEditType& edit = *c.edit;
    FOTabSet* tabs = tabsOf(win);
    if (tabs && showItems)
        tabs->setActiveTab(PurchObj::kItemTab, false);
    PurchTblUpdateTotals(c.tables, edit, true, false);
    // The number of item lines may have changed, so the grid is set up again; a mere refresh would
    // redraw the old rows.
    if (PeloraTable* table = FormTableGrid(win, PurchObj::kItemTable))
        TableReinit(table);
    FormWinSetObjTitle(win, kReceiveAllButton, PurchPoReceiveAllTitle(*edit.newT));
    followTies(win, edit);
    refresh(win, {PurchObj::kPayee, PurchObj::kAmount, PurchObj::kItemTable, kReceiveAllButton});
    CheckRedrawSpelled(win, edit);
}

// Select PO: the chosen orders' open lines become tied item lines.
bool selectOrders(FormWinType* win, PurchFormCtx& c) {
    TEditType& edit = *c.edit;
    PurchEditState& state = PurchState(edit);
    // False when the order search yields nothing or there is no connection, in which case nothing
    // on the form is touched. PurchaseExitName gets this answer through the fillItemOrder hook.
    if (!edit.connection || !PurchPoFillItemOrder(*edit.connection, edit, state.receivedOrders))
        return false;
    // Kept so that a later change of payee can be told from choosing the same vendor again.
    state.receivedVendor = edit.newT->targs[0].name;
    receivedItemsChanged(win, c, true);
    return true;
}

// Another vendor cannot receive the orders chosen for the first one.
void dropOrdersOfOtherVendor(FormWinType* win, PurchFormCtx& c) {
    TEditType& edit = *c.edit;
    PurchEditState& state = PurchState(edit);
    if (state.receivedOrders.empty() || edit.newT->targs[0].name == state.receivedVendor)
        return;
    // The tied lines, the chosen orders and the side list are dropped together. A leftover entry
    // in receivedOrders would still bar memorizing and would make notices about those orders touch
    // the lines.
    PurchPoResetReceipt(*edit.newT);
    state.receivedOrders.clear();
    state.orderLines.list.reset();
    receivedItemsChanged(win, c, true);
}

void payeeChanged(FormWinType* win, PurchFormCtx& c) {
    TEditType& edit = *c.edit;
    // Must run before PurchaseExitName, which may offer the new vendor's own orders. Otherwise the
    // old vendor's lines would be mixed with them.
    dropOrdersOfOtherVendor(win, c);
    if (PurchState(edit).paysBills && edit.newT->targs[0].name != PurchState(edit).billPmtVendor) {
        // Another vendor's bills.
        PurchState(edit).billPmtVendor = edit.newT->targs[0].name;
        BillPmtSetUpTable(win, edit);
    }
    // The payee rules know no window, so they report back through these hooks. The hooks refer to
    // the form's context and are used within this call.
    PurchExitHooks hooks;
    hooks.fillItemOrder = [win, &c] { return selectOrders(win, c); };
    hooks.addressChanged = [win, &edit] {
        setPrintAs(win, edit);
        refreshAddress(win);
    };
    hooks.filled = [win, &c, &edit] {
        // Filling from an earlier transaction may exchange the buffer's transaction, so the form
        // is given its data again before it redraws.
        FormWinSetData(win, FormDataRef::of(edit.newT.get()));
        refresh(win, {PurchObj::kAmount, PurchObj::kMemo, PurchObj::kExpenseTable, PurchObj::kItemTable});
        CheckRedrawSpelled(win, edit);
        const TransType& t = *edit.newT;
        // Switches tabs only when the filled lines are all items. A mixture stays on the tab the
        // user has open.
        if (PurchTblItemCount(t) > 0 && PurchTblExpenseCount(t) == 0)
            if (FOTabSet* tabs = tabsOf(win))
                tabs->setActiveTab(PurchObj::kItemTab, false);
        PurchTblUpdateTotals(c.tables, edit, false, false);
        PurchTblRefreshItemAccnts(edit);
    };
    hooks.datesChanged = [win, &edit] {
        refresh(win, {PurchObj::kTerms, PurchObj::kDueDate, 351});
        if (edit.view == 9)
            FormWinShowMultObj(win, {350, 351});
    };
    hooks.paidStamp = [win, &edit] { UpdatePaidStamp(win, edit); };
    PurchaseExitName(*edit.connection, edit, hooks);
    refreshAddress(win);
}

void fieldChanged(FormWinType* win, PurchFormCtx& c, int16_t id) {
    TEditType& edit = *c.edit;
    Target* source = sourceLine(edit);
    // Without a source line no field can have changed, and the cases below may use it untested.
    if (!source)
        return;
    switch (id) {
    case PurchObj::kAccount:
        setAccntColor(win, edit, std::nullopt);
        setAccntBal(win, edit);
        setWindowTitle(win, edit);
        if (isCheckForm(c)) {
            // The check number belongs to the source account, so the old one is dropped before the
            // next is drawn for the new account.
            source->document = QString();
            MaybeGetNextDoc(*edit.connection, edit);
            FormWinRefreshObj(win, PurchObj::kDocument);
        }
        break;
    case PurchObj::kDocument:
        // Typing the "To Print" wording into the number field ticks the box. Both sides are cut to
        // 11 characters, the limit of the document binder, since a longer resource text could not
        // match otherwise.
        source->toPrint = source->document.left(kToPrintChars) ==
                          GetIndNSString(kToPrintGroup, kToPrintWord).left(kToPrintChars);
        FormWinRefreshObj(win, kToPrintBox);
        break;
    case kToPrintBox:
        if (isCheckForm(c))
            showDocField(win, edit);
        break;
    case PurchObj::kDate:
        // A due date the user typed is kept when the bill's date changes.
        if (isBillForm(c) && edit.view == 9 && !RegTEditDueDateByHand(edit)) {
            PurchBillDates(edit, 2);
            refresh(win, {PurchObj::kDueDate, 351});
        }
        break;
    case PurchObj::kPayee:
        payeeChanged(win, c);
        break;
    case PurchObj::kAmount:
        amountChanged(win, c);
        break;
    case PurchObj::kDueDate:
        // Holds off the date field only. Choosing other terms still reckons the due date again.
        RegTEditDueDateByHand(edit) = true;
        break;
    case PurchObj::kTerms:
        if (edit.view == 9) {
            PurchBillDates(edit, 2);
            refresh(win, {PurchObj::kDueDate, 351});
        }
        if (edit.view == 9 && edit.newT->terms != 0)
            FormWinShowMultObj(win, {350, 351});
        else
            FormWinHideMultObj(win, {350, 351});
        break;
    case kThroughDate:
        // A liability check pays its lines through one date.
        for (int16_t i = 1; i <= edit.newT->lastTarg; ++i)
            edit.newT->targs[size_t(i)].thruDate = source->thruDate;
        break;
    default:
        // Marks the address as the user's own. PurchFillAddr clears the mark when it copies an
        // address from the names list.
        if (id >= PurchObj::kAddress && id < PurchObj::kAddress + 5)
            PurchState(edit).addressEdited = true;
        break;
    }
}

// Clear Splits: one expense line with the lines' whole amount, unless every line is blank.
// The transactions each form steps through: checks, bill-payment checks, paychecks and liability
// checks; card charges, refunds and card payments; bills, credits and item receipts.
int32_t stepViews(const PurchFormCtx& c) {
    // Passed to both searches, so next and previous walk the same set of transactions.
    return isCheckForm(c) ? 0xC1001 : isCardForm(c) ? 0x2280 : 0x20500;
}

// The answer that saves and restarts the form on the record found: the upper half says which way.
constexpr FormWord restartTo(int16_t way) {
    // The casts to 16 bits keep the sign bits of one half out of the other. restartTo(-3) packs
    // 0xFFFD above 0xFFFC, which is 0xFFFDFFFC in 32 bits.
    return FormWord(int32_t(uint32_t(uint16_t(way)) << 16 | uint16_t(-4)));
}

// Next and previous: a clean new form has nothing after it, and a clean form nothing before it but
// itself; both only sound.
FormWord setNextTrans(FormWinType* win, PurchFormCtx& c, bool next) {
    TEditType& edit = *c.edit;
    const bool dirty = isDirty(edit);
    if (next) {
        // A changed new form goes on instead of sounding, so that its entries are saved first.
        if (!dirty && edit.recMode == 0) {
            TFAlerts::TFBeep(AlertSound::kTiny);
            return 0;
        }
        // 0 when no later record exists. restart then sees -3 with number 0 and starts a blank
        // transaction.
        edit.restartRecNum = TEditNext(edit, stepViews(c));
        // Entering several item bills in a row stays on the item tab. initTables looks at this for
        // new transactions only.
        PurchState(edit).openOnItemTab = tableMode(win) == 1;
        return restartTo(-3);
    }
    const uint32_t found = TEditPrev(edit, stepViews(c));
    // A search that ends on the record already shown means there is no earlier one. With unsaved
    // changes the form is still saved and loaded again.
    if (!dirty && found == FormWinGetRecNo(win)) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    edit.restartRecNum = found;
    return restartTo(-4);
}

void clearSplits(FormWinType* win, PurchFormCtx& c) {
    TEditType& edit = *c.edit;
    TransType& t = *edit.newT;
    if (PurchState(edit).paysBills) {
        // Nothing paid on any bill, the discounts given back.
        BillPmtTable& bills = PurchState(edit).billPmt;
        BillPmtReset(bills);
        bills.changed = true;
        // The links between payment and bills are no longer true once the marks are reset, so they
        // have to be made again when the payment is saved.
        edit.needsRelink = true;
        t.targs[0].amount = BillPmtRecalcAmt(bills);
        PurchPmtSetBalance(edit);
        if (PeloraTable* table = FormTableGrid(win, kBillPmtTableObj))
            TableReinit(table);
        FormWinRefreshObj(win, PurchObj::kAmount);
        CheckRedrawSpelled(win, edit);
        return;
    }
    if (FOTabSet* tabs = tabsOf(win))
        tabs->setActiveTab(PurchObj::kExpenseTab, false);
    bool blank = true;
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        blank = blank && TargIsBlank(t, i);
    // Nothing to clear, and one blank line would only replace others.
    if (blank)
        return;
    // Taken from the running totals before the lines go. Expenses of 30 and 20 with an item line
    // of 50 become one expense line of 100, so the lines still match the source amount.
    const BalType total = BalAdd(edit.expenseTotal, edit.itemTotal);
    t.SetTotTargets(1);
    t.targs[1] = Target();
    t.targs[1].amount = total;
    // The counts must follow the lines at once: the totals and both tables work out which line is
    // which from them.
    t.numAccntTargs = 1;
    t.numItemTargs = 0;
    PurchTblUpdateTotals(c.tables, edit, true, false);
    if (PeloraTable* table = FormTableGrid(win, PurchObj::kExpenseTable))
        TableReinit(table);
    FormWinRefreshObj(win, PurchObj::kExpenseTable);
}

void recalc(FormWinType* win, TEditType& edit) {
    TransType& t = *edit.newT;
    if (PurchState(edit).paysBills) {
        t.targs[0].amount = BillPmtRecalcAmt(PurchState(edit).billPmt);
        PurchPmtSetBalance(edit);
    } else {
        t.targs[0].amount = BalNegate(SetBalance(t));
    }
    UpdatePaidStamp(win, edit);
    // Recalculating undoes the effect of a typed amount: from here on the source amount follows
    // the lines again.
    RegTEditAutoSrcAmt(edit) = true;
    FormWinRefreshObj(win, PurchObj::kAmount);
    CheckRedrawSpelled(win, edit);
}

FormWord menuCommand(FormWinType* win, PurchFormCtx& c, int32_t command);

// The paycheck detail: the figures come back from payroll, and the form shows them.
void paycheckDetail(FormWinType* win, TEditType& edit) {
    const PurchPayrollHookSet& payroll = PurchPayrollHooks();
    // Without payroll the button does nothing.
    if (!payroll.reviewPaycheck)
        return;
    // The review may change any pay figure, so the summary, the balance and the amount in words
    // are all shown afresh afterwards.
    payroll.reviewPaycheck(win, edit);
    paycheckSummary(win, edit);
    setAccntBal(win, edit);
    CheckRedrawSpelled(win, edit);
    FormWinInval(win);
}

// The check format's preferences; a shared company's preferences are not changed from a form.
void formatPrefs(FormWinType* win) {
    // A shared company gets an error message on this window in place of the preferences pane.
    if (TransServices().isMultiUser()) {
        TFError error;
        error.domain = ErrorDomain(UserValidationErrorDomain);
        error.code = kUserNotAllowedWhenSharedError;
        PresentError(error, FormWinGetWindow(win));
        return;
    }
    ShowPreferencesInTab(kCheckFormatPane, 0);
}

FormWord command(FormWinType* win, PurchFormCtx& c, int16_t id, FormWord d2) {
    TEditType& edit = *c.edit;
    // Kept before a button changes edit.view, because the toggles compare the old view with the
    // new one to decide whether signs flip.
    const int16_t oldView = edit.view;
    switch (id) {
    case kPrintButton:
        menuCommand(win, c, kCmdPrint);
        return 0;
    case PurchObj::kCharge:
        if (isCardForm(c)) {
            edit.view = 1;
            cardToggleFields(win, edit, oldView);
        } else {
            edit.view = 9;
            // Needed here because billToggleFields reckons dates only for new bills and former
            // receipts. A stored credit turned into a bill would otherwise have none.
            PurchBillDates(edit, 2);
            billToggleFields(win, edit, oldView);
        }
        // Inverted at each press, so going to the other kind and back leaves it as it was.
        PurchState(edit).toggled = !PurchState(edit).toggled;
        setWindowTitle(win, edit);
        return 0;
    case PurchObj::kCredit:
        if (isCardForm(c)) {
            edit.view = 11;
            cardToggleFields(win, edit, oldView);
        } else {
            edit.view = 12;
            edit.newT->targs[0].dueDate.SetZero();
            billToggleFields(win, edit, oldView);
        }
        PurchState(edit).toggled = !PurchState(edit).toggled;
        setWindowTitle(win, edit);
        return 0;
    case PurchObj::kBillReceived:
        // The box has already written its new state into billReceived, so the view follows it:
        // ticked is a bill, unticked an item receipt.
        edit.view = edit.newT->billReceived ? 9 : 19;
        billToggleFields(win, edit, oldView);
        setWindowTitle(win, edit);
        return 0;
    case PurchObj::kTabs: {
        FOTabSet* tabs = tabsOf(win);
        // d2 is the tab's position, not its id. The new tab is passed on directly, so the
        // balancing line is set for the tab being opened.
        const int16_t tab = tabs ? tabs->offsetToID(int16_t(d2)) : int16_t(0);
        PurchTblSetBalanceTarg(c.tables, edit, tab == PurchObj::kItemTab ? 1 : 0, false,
                               FormTableGrid(win, PurchObj::kExpenseTable));
        FormWinRefreshObj(win, PurchObj::kExpenseTable);
        return 0;
    }
    case PurchObj::kClearSplits:
        clearSplits(win, c);
        return 0;
    case PurchObj::kRecalc:
        recalc(win, edit);
        return 0;
    case kSelectPOButton:
        selectOrders(win, c);
        return 0;
    case kReceiveAllButton:
        // One button works both ways: it receives everything unless all is received already, and
        // then takes it back. Its title is renewed in receivedItemsChanged.
        PurchPoReceiveAll(*edit.newT, !PurchPoReceiveAllState(*edit.newT));
        receivedItemsChanged(win, c, true);
        return 0;
    case kShowPOButton: {
        const PeloraTable* items = FormTableGrid(win, PurchObj::kItemTable);
        // Without a grid, -1 stands for no row. An answer of 0 means there is no order to open.
        if (const uint32_t order = PurchPoOrderToShow(*edit.newT, items ? TableGetLastActiveRow(items) : -1))
            EditTrans(order, 0, kPurchaseOrderView, nullptr, 0, 0, nullptr);
        return 0;
    }
    case kPaycheckDetailButton:
        paycheckDetail(win, edit);
        return 0;
    case kFormatPrefsButton:
        formatPrefs(win);
        return 1;
    case 51:
        return -3;
    case 54:
    case 55:
        // 54 steps forward and 55 back.
        return setNextTrans(win, c, id == 54);
    default:
        return 0;
    }
}

// A value typed or chosen in a field, before the field takes it (d1's low half: typed; d2: the value).
FormWord validateValue(FormWinType* win, TEditType& edit, int16_t id, FormWord d2) {
    const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
    // d2 carries a pointer to the value, or nothing. With no value or no source line there is
    // nothing to object to.
    if (!value || !edit.newT || edit.newT->lastTarg < 0)
        return 0;
    const Target& source = edit.newT->targs[0];
    // The answer 1 rejects the value, and the refresh puts the stored one back in the field.
    // Warning 0 refuses silently.
    const auto refuse = [win, id](int16_t warning) {
        if (warning != 0)
            WarnMsg(2500, warning);
        FormWinRefreshObj(win, id);
        return FormWord(1);
    };
    switch (id) {
    case PurchObj::kAccount: {
        const int32_t* accnt = std::get_if<int32_t>(value);
        // An emptied account field shows the source account again.
        if (!accnt || *accnt == 0)
            return refuse(0);
        constexpr int16_t kSalesTaxPayable = 4;
        constexpr int16_t kOneTimeTaxPayable = 2052;
        // Choosing an account of this kind shows a one-time message, and the account is refused
        // only if the user takes the message's other button.
        return TransServices().accountSpecial(int16_t(*accnt)) == kSalesTaxPayable &&
                       OneTimeMessage(kOneTimeTaxPayable, FormWinGetWindow(win)) == kOneTimeOther
                   ? 1
                   : 0;
    }
    case PurchObj::kPayee: {
        // A paycheck stays with its employee.
        const int32_t* payee = std::get_if<int32_t>(value);
        // The employee on the copy as read is the one to keep, so a name changed in the buffer by
        // other means is put back too. Without that copy the current name serves.
        const int16_t asRead = edit.oldT && edit.oldT->lastTarg >= 0 ? edit.oldT->targs[0].name : source.name;
        if (source.view != 20 || !payee || *payee == asRead)
            return 0;
        // Restored before refusing, because the refresh shows what the buffer holds.
        edit.newT->targs[0].name = asRead;
        return refuse(516);
    }
    case PurchObj::kAmount: {
        // A paycheck's amount comes from its pay items.
        const BalType* amount = std::get_if<BalType>(value);
        // Signs are ignored, since the field shows the amount negated: 900 typed over a stored
        // -900 is no change and passes.
        if (source.view != 20 || !amount || BalAbsCompare(*amount, source.amount) == 0)
            return 0;
        return refuse(517);
    }
    default:
        return 0;
    }
}

// A list entry the form shows changed: the bill's dates follow its terms, the payee is shown again, and
// the source account's title and balance are read again; then the lines that use the entry.
void listChanged(FormWinType* win, PurchFormCtx& c, const FormNotify& n) {
    TEditType& edit = *c.edit;
    TransType& t = *edit.newT;
    // One number carries both: the list in the low 16 bits and the entry in the next 16. For
    // example 0x00070002 is entry 7 of list 2.
    const auto list = int16_t(n.lData1 & 0xFFFF);
    const auto entry = int16_t((n.lData1 >> 16) & 0xFFFF);
    // Entry 0 is excluded because a bill without terms holds 0 too and would match a notice that
    // names no entry.
    if (list == kTermsListID && entry != 0 && entry == t.terms) {
        PurchBillDates(edit, 2);
        for (int16_t id : {int16_t(322), int16_t(351)})
            FormWinRefreshObj(win, id);
    } else if (list == kNamesListID && entry != 0 && entry == t.targs[0].name) {
        FormWinRefreshObj(win, PurchObj::kPayee);
    } else if (list == kAccntsListID) {
        // Another user's number may have been taken with the account: a new check draws again.
        if (isCheckForm(c) && edit.recMode == 0 && TransServices().isMultiUser() &&
            t.sourceDoc == t.targs[0].document && edit.connection) {
            // Reached only while the shown number still equals sourceDoc, so a number the user
            // typed is not replaced.
            MaybeGetNextDoc(*edit.connection, edit);
            FormWinRefreshObj(win, PurchObj::kDocument);
        }
        if (entry == t.targs[0].accnt) {
            setWindowTitle(win, edit);
            if (isCheckForm(c) || isCardForm(c))
                setAccntBal(win, edit);
        }
    }
    // A bill payment shows its bills in place of the expense lines, so that table is the one to
    // update.
    const int16_t table = PurchState(edit).paysBills ? int16_t(342) : PurchObj::kExpenseTable;
    if (TEditEdListChanged(list, entry, FormWinGetWindow(win), FormWinGetObj(win, table), edit))
        FormWinRefreshObj(win, table);
}

// A list entry was deleted: a deleted payee leaves the form, then the lines let go of the entry.
void listDeleted(FormWinType* win, PurchFormCtx& c, const FormNotify& n) {
    TEditType& edit = *c.edit;
    const auto list = int16_t(n.lData1 & 0xFFFF);
    const auto entry = int16_t((n.lData1 >> 16) & 0xFFFF);
    Target& source = edit.newT->targs[0];
    if (list == kNamesListID && entry != 0 && entry == source.name) {
        // Cleared and redrawn before the lines are handled, so that the source line does not keep
        // pointing at a name that no longer exists.
        source.name = 0;
        FormWinRefreshObj(win, PurchObj::kPayee);
    }
    const auto* change = reinterpret_cast<const EdListChangeNotify*>(n.lData2);
    const int16_t table = PurchState(edit).paysBills ? kBillPmtTable : PurchObj::kExpenseTable;
    TEditEdListDeleted(list, entry, FormWinGetWindow(win), FormWinGetObj(win, table), edit,
                       change ? int16_t(change->oldView) : int16_t(0), nullptr);
    FormWinRefreshObj(win, table);
}

FormWord notice(FormWinType* win, PurchFormCtx& c, FormWord number, FormWord data) {
    // The numbers are looked up by name at the first notice and then kept, since they are compared
    // with each notice that comes in.
    static const FormWord kBalanceChanged = GetNotifyEnum(u"NOTIFY_ACCNTBALCHANGED");
    static const FormWord kLevelChanged = GetNotifyEnum(u"NOTIFY_PASSWORDLEVELCHANGE");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kColourChanged = GetNotifyEnum(u"NOTIFY_ACOLORCHANGE");
    const auto* n = reinterpret_cast<const FormNotify*>(data);
    TEditType& edit = *c.edit;
    if (number == kPrefsChanged) {
        // A bill payment shows neither of the tables whose columns follow the preferences.
        if (!PurchState(edit).paysBills) {
            setOptionalColumns(win);
            setLiabilityOptionalColumns(win, edit);
        }
        return 0;
    }
    if (number == kColourChanged) {
        // Every form hears of the colour being tried out, and only those whose source account it
        // is take it up. colourMessage sends the account and the colour in these two fields.
        if (n && edit.newT && edit.newT->lastTarg >= 0 && n->lData1 == edit.newT->targs[0].accnt)
            setAccntColor(win, edit, QColor::fromRgba(QRgb(uint32_t(n->lData2))));
        return 0;
    }
    if (number == kListDeleted) {
        if (n && edit.newT && edit.newT->lastTarg >= 0)
            listDeleted(win, c, *n);
        return 0;
    }
    if (number == kBalanceChanged || number == kLevelChanged) {
        // One balance read: cheaper than telling which account the notice names.
        if ((isCheckForm(c) || isCardForm(c)) && edit.newT && !PurchState(edit).recording)
            setAccntBal(win, edit);
        return 0;
    }
    if (number == kListChanged) {
        if (n && edit.newT && edit.newT->lastTarg >= 0 && !PurchState(edit).recording)
            listChanged(win, c, *n);
        return 0;
    }
    // A chosen order renumbered elsewhere relabels its tied lines.
    const std::vector<uint32_t>& orders = PurchState(*c.edit).receivedOrders;
    // Concerns only transactions among the chosen orders, and only while the side list exists. The
    // notice then still goes on to the common handler below.
    if (number == kNoticeTransChanged && n && c.edit->connection && PurchPoSideList(*c.edit) &&
        std::find(orders.begin(), orders.end(), uint32_t(n->lData1)) != orders.end()) {
        PurchPoNotifyTransChanged(*c.edit->connection, *c.edit->newT, uint32_t(n->lData1));
        if (PeloraTable* table = FormTableGrid(win, PurchObj::kItemTable))
            TableReinit(table);
        FormWinRefreshObj(win, PurchObj::kItemTable);
    }
    // The common handler takes a narrower record, so the number and both data words are copied
    // into it. The notices handled above have returned before this.
    TEditNotice en;
    en.number = int16_t(number);
    if (n) {
        en.lData1 = int32_t(n->lData1);
        en.lData2 = int32_t(n->lData2);
    }
    TEditDefNotifyProc(FormWinGetWindow(win), *c.edit, en, nullptr);
    return 0;
}

// The build arguments of the form's bound items, in their order.
// A liability check's payroll-liability lines: payroll's table when it is there; until then the stored
// lines show as they are.
FormWord liabilityTableProc(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                            FormWinType* win, TEditType& edit) {
    // When payroll supplies its table it takes over entirely, and the read-only answers below are
    // not used.
    if (const auto& payroll = PurchPayrollHooks().liabilityTable)
        return payroll(table, message, row, data, win, edit);
    if (!edit.newT)
        return 0;
    const TransType& t = *edit.newT;
    const int16_t first = int16_t(PurchTblExpenseCount(t) + 1);
    switch (message) {
    case TableMsg::kBuild:
        return TableSetOffsets(
            table, int32_t(row),
            {{69, FODataBinder::dataBinderWithData(&TEditTable::item, QStringLiteral("payItem"))},
             {11, FODataBinder::dataBinderWithData(&TEditTable::debit, QStringLiteral("debit"))},
             {79, FODataBinder::dataBinderWithData(&TEditTable::memo, QStringLiteral("memo"))},
             {17, FODataBinder::dataBinderWithData(&TEditTable::clas, QStringLiteral("clas"))}});
    case TableMsg::kRowCount:
        return PurchTblItemCount(t);
    case TableMsg::kReadRow:
        // Rows outside the stored lines stay blank, so the empty row below the last line reads
        // nothing.
        if (TEditTable* r = PurchTblRowOf(data); r && row >= 0 && row < PurchTblItemCount(t)) {
            const Target& line = t.targs[size_t(first + row)];
            PurchLineToRow(line, *r);
            // A liability line names a payroll item, kept in payItem. It is set after the common
            // copy, which could otherwise overwrite the row's item with the ordinary one.
            r->item = line.payItem;
        }
        return TableMsg::kRowHasBlankCells;
    default:
        return 0;
    }
}

FormBuildArgs buildArgs(PurchFormCtx& ctx) {
    using B = FODataBinder;
    // Arguments are matched to the form resource by position, so the calls must keep the order of
    // the resource's bound objects. Adding or moving one shifts all that follow.
    FormBuildArgs a;
    const auto addr = [&a](size_t i) {
        a.tag(2).binder(B::locatedBinder<TransType, QString>(
            [i](TransType& t) { return &t.addr[i]; }, QStringLiteral("addr%1").arg(i), kCheckAddrLineChars));
    };
    const auto source = [&a](int16_t tag, auto member, const char* name, int16_t limit = 0) {
        a.tag(tag).binder(B::sourceLineBinder(member, QString::fromLatin1(name), limit));
    };
    PurchFormCtx* c = &ctx;
    // Two tabs, each with a table of purchase lines.
    const auto tabbedTables = [&a](FOTableClientProc first, FOTableClientProc second) {
        // The procedures come in by value and are moved from here. That leaves the caller's
        // expenses procedure whole, and the check form uses it a second time for the liability
        // tabs.
        for (FOTableClientProc* proc : {&first, &second}) {
            FOTableBody body;
            body.proc = std::move(*proc);
            body.rowPrototype = std::make_shared<TableRow<TEditTable>>();
            a.tag(49).procedure(FOTabProcFn());
            // The table is told the size of its row record, which must be the type the row
            // prototype holds.
            a.tag(9).word(int32_t(sizeof(TEditTable))).procedure(body).procedure(FOTableClientProc());
        }
    };
    const FOTableClientProc expenses = [c](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
        // newT is read at each message, since loading can put another transaction into the buffer.
        // With none there is nothing to answer.
        return c->edit->newT ? TblExpenseProcSwitch(t, m, p, q, c->tables, *c->edit->newT, *c->edit, false)
                             : FormWord(0);
    };
    const auto tables = [&tabbedTables, &expenses, c] {
        tabbedTables(expenses, [c](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
            return PurchTblItemProcSwitch(t, m, p, q, c->tables, *c->edit);
        });
    };
    // The bills a bill-payment check or card charge pays, last of the check and card forms' objects.
    const auto billsPaid = [&a, c] {
        FOTableBody bills;
        bills.proc = [c](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
            return BillPmtTableProc(t, m, p, q, c->win, *c->edit);
        };
        bills.rowPrototype = std::make_shared<TableRow<PayBillRow>>();
        a.tag(9).word(int32_t(sizeof(PayBillRow))).procedure(bills).procedure(FOTableClientProc());
    };
    // A liability check's expense lines and payroll-liability lines, then the date it pays through.
    const auto liabilities = [&tabbedTables, &expenses, c, &source] {
        tabbedTables(expenses, [c](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
            return liabilityTableProc(t, m, p, q, c->win, *c->edit);
        });
        source(7, &TargetFields::thruDate, "thruDate");
    };
    const auto calendar = [&source] { source(6, &TargetFields::addToiCal, "addToiCal"); };
    switch (ctx.formID) {
    case kCheckFormID:
        source(31, &TargetFields::accnt, "accnt");
        source(80, &TargetFields::document, "document", 11);
        source(6, &TargetFields::toPrint, "toPrint");
        a.tag(7).binder(headerBinder<DateType>(&TransType::date, "date"));
        source(6, &TargetFields::name, "name");
        source(11, &TargetFields::amount, "amount");
        for (size_t i = 0; i < 5; ++i)
            addr(i);
        source(79, &TargetFields::memo, "memo", 4095);
        // On the check the ordinary tabs come first, then the paid bills, the liability tabs and
        // the calendar box, whichever view is open. initPurchase hides what the view does not use.
        tables();
        billsPaid();
        liabilities();
        calendar();
        break;
    case kCreditCardFormID:
        source(38, &TargetFields::accnt, "accnt");
        source(6, &TargetFields::name, "name");
        source(80, &TargetFields::document, "document", 11);
        a.tag(7).binder(headerBinder<DateType>(&TransType::date, "date"));
        source(11, &TargetFields::amount, "amount");
        source(79, &TargetFields::memo, "memo", 4095);
        tables();
        billsPaid();
        break;
    default:
        // The bill form begins with its box, where the other two begin with the account.
        a.tag(6).binder(headerBinder<bool>(&TransType::billReceived, "billReceived"));
        source(39, &TargetFields::accnt, "accnt");
        source(34, &TargetFields::name, "name");
        a.tag(7).binder(headerBinder<DateType>(&TransType::date, "date"));
        source(80, &TargetFields::document, "document", 11);
        source(11, &TargetFields::amount, "amount");
        a.tag(21).binder(headerBinder<DateType>(&TransType::discountDate, "discountDate"));
        a.tag(22).binder(headerBinder<int16_t>(&TransType::terms, "terms"));
        source(7, &TargetFields::dueDate, "dueDate");
        source(79, &TargetFields::memo, "memo", 4095);
        tables();
        calendar();
        break;
    }
    return a;
}

FormWinType* openForm(TEditType& edit, uint32_t recNum, FormsDelegate* controller, int16_t formID) {
    if (!controller) {
        // Without a controller the buffer is copied and the window service opens the form from the
        // copy. Null is returned even though a window may have been asked for, so a caller cannot
        // read it as a failure.
        auto copy = std::make_shared<TEditType>(edit);
        TransServices().showTransactionWindow(edit.view, copy, recNum, 0);
        return nullptr;
    }
    // loadData reads the record from here: 0 prepares a blank transaction.
    edit.restartRecNum = recNum;
    auto ctx = std::make_shared<PurchFormCtx>();
    ctx->edit = &edit;
    ctx->formID = formID;
    // The callbacks below are stored inside the context itself, so they hold the plain pointer.
    // Holding the shared one would make the context keep itself alive for ever.
    PurchFormCtx* c = ctx.get();
    c->tables.srcAmountChanged = [c] {
        if (c->win) {
            FormWinRefreshObj(c->win, PurchObj::kAmount);
            CheckRedrawSpelled(c->win, *c->edit);
            UpdatePaidStamp(c->win, *c->edit);
        }
    };
    c->tables.setTabTitle = [c](int16_t tab, const QString& title) {
        const bool liability = tab == PurchObj::kLiabilityItemTab || tab == PurchObj::kLiabilityExpenseTab;
        // Liability tabs live in their own tab set, so the tab's id decides which set gets the
        // title. With no window yet the title is skipped.
        if (FOTabSet* tabs = !c->win ? nullptr : liability ? liabTabsOf(c->win) : tabsOf(c->win))
            tabs->setTitle(tab, 2, title);
    };
    c->tables.payeeChanged = [c] {
        if (c->win) {
            FormWinRefreshObj(c->win, PurchObj::kPayee);
            refreshAddress(c->win);
        }
    };
    FormWinProc proc = [ctx](FormWinType* win, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3) -> FormWord {
        // Renewed at each message, before it is handled. This closure's shared pointer is what
        // keeps the context alive.
        ctx->win = win;
        ctx->tables.window = FormWinGetWindow(win);
        return PurchaseProc(win, message, object, id, d1, d2, d3);
    };
    const int16_t posID = formID == kCheckFormID ? kCheckFormID : formID;
    FormWinType* form =
        FormWinMultiPosCreate(controller, formID, posID, std::move(proc), FormDataRef::of(edit.newT.get()),
                              recNum, nullptr, 0, 0, c, false, nullptr, buildArgs(*c));
    return form;
}

} // namespace

void CheckRedrawSpelled(FormWinType* win, TEditType& edit) {
    // Views without an amount in words return untouched, so callers need not ask which form they
    // are on.
    if (!CheckViewIsSpelled(edit.view))
        return;
    FormWinSetObjTitle(win, PurchObj::kSpelled, CheckSpelledText(edit));
}

void UpdatePaidStamp(FormWinType* win, TEditType& edit) {
    if (PaidStampShows(edit)) {
        FormWinShowObj(win, PurchObj::kPaidStamp);
        // The stamp lies over other objects, so showing it redraws the whole window.
        FormWinInval(win);
    } else {
        FormWinHideObj(win, PurchObj::kPaidStamp);
    }
}

namespace {

// Only checks print from their forms: written checks, bill payments, paychecks and liability checks.
bool printsFromForm(int16_t view) {
    return view == 3 || view == 14 || view == kPaycheckView || view == kLiabilityCheckView;
}

// The register of the line the focused table is on: a bill payment's payable line, else the table's row
// (the first when none is open). A paycheck has no register to go to.
FormWord gotoRegister(FormWinType* win, TEditType& edit) {
    if (edit.view == kPaycheckView)
        return 0;
    TransType& t = *edit.newT;
    int32_t line = 1;
    if (edit.view == kLiabilityCheckView && liabTableMode(win) != 0) {
        // The liability lines follow the expense lines; each pays into its payroll item's liability account.
        const PeloraTable* liabilities = FormTableGrid(win, PurchObj::kLiabilityTable);
        // With 2 expense lines and row 1 open the line is 1 + 1 + 2 = 4. With no open row the
        // first liability line is taken.
        line = std::max<int32_t>(liabilities ? liabilities->textRow : 0, 0) + 1 + int32_t(t.numAccntTargs);
        const auto& find = PurchPayrollHooks().findLiabilityAccount;
        // The account is looked up only for a line that exists and when payroll offers the search.
        // Otherwise 0 leads nowhere.
        const int16_t account = line <= t.lastTarg && find ? find(t.targs[size_t(line)].payItem) : int16_t(0);
        if (account != 0)
            RegGotoAccntTarg(account, TargOwnRecNum(t.targs[size_t(line)]), true, true, 0);
        return 1;
    }
    if (edit.view == kLiabilityCheckView) {
        const PeloraTable* expenses = FormTableGrid(win, PurchObj::kLiabilityExpenseTable);
        line = std::max<int32_t>(expenses ? expenses->textRow : 0, 0) + 1;
        // Compared with the expense count and not with lastTarg, because the empty row below the
        // expenses would otherwise land on the first liability line.
        if (line <= PurchTblExpenseCount(t) && t.targs[size_t(line)].accnt != 0)
            RegGotoAccntTarg(t.targs[size_t(line)].accnt, TargOwnRecNum(t.targs[size_t(line)]), true, true,
                             0);
        return 1;
    }
    if (!PurchState(edit).paysBills) {
        const PeloraTable* table =
            FormTableGrid(win, tableMode(win) == 0 ? PurchObj::kExpenseTable : PurchObj::kItemTable);
        line = std::max<int32_t>(table ? table->textRow : 0, 0) + 1;
        if (tableMode(win) != 0)
            line += int32_t(t.numAccntTargs);
    }
    // The open row may be the blank one after the last line. The command then counts as handled,
    // with no register opened.
    if (line > t.lastTarg)
        return 1;
    const Target& target = t.targs[size_t(line)];
    if (target.accnt != 0)
        RegGotoAccntTarg(target.accnt, TargOwnRecNum(target), true, true, 0);
    return 1;
}

FormWord menuCommand(FormWinType* win, PurchFormCtx& c, int32_t command) {
    TEditType& edit = *c.edit;
    FormMgr* fm = FormWinGetMgr(win);
    switch (command) {
    case kCmdPrint:
    case kCmdEmail:
        if (!printsFromForm(edit.view))
            return 0;
        // Validating first takes in the field still being edited, so the printed check matches
        // what is on the screen. If that fails nothing is printed.
        if (fm && FormMgrValidate(fm, true, true))
            PurchasePrintCheck(win, edit, command == kCmdPrint ? 0 : 1);
        return 1;
    case kCmdPrintToFile:
        if (!printsFromForm(edit.view))
            return 0;
        if (fm && FormMgrValidate(fm, true, true)) {
            InitTFPrintMgr();
            // The destination is shared by all printing, so it is put back afterwards. Otherwise
            // the next document would go to a file as well.
            const int32_t destination = gPrintMgr->printDestination;
            gPrintMgr->printDestination = 2;
            CheckPrintThisCheck(win, edit, FormMgrIsFormDirty(fm));
            gPrintMgr->printDestination = destination;
        }
        return 1;
    case kCmdPrintChecks:
        MenuCommandHandlers::shared().run(QStringLiteral("PrintChecks"), kCmdPrintChecks);
        return 1;
    case kCmdGotoRegister:
        return gotoRegister(win, edit);
    case kCmdMemorize:
        // Takes in the field being edited, so that the memorized copy has its value. A refused
        // field stops the command.
        if (!FormWinValidateCurObj(win, true, true))
            return 0;
        // What receives an order cannot be memorized: a repeat would receive it again.
        if (!PurchState(edit).receivedOrders.empty()) {
            WarnMsg(kWarnGroup, kWarnMemorizedAgainstOrder);
            return 1;
        }
        return TEditDoMenuCommand(command, FormWinGetWindow(win), edit) ? 1 : 0;
    default: {
        const bool done = TEditDoMenuCommand(command, FormWinGetWindow(win), edit);
        // Voiding changes the amounts in the buffer behind the form's back, so the figures are
        // shown again, as long as the window still has its manager.
        if (command == kCmdVoid && FormWinGetMgr(win)) {
            CheckRedrawSpelled(win, edit);
            PurchTblUpdateTotals(c.tables, edit, true, false);
            if (edit.view == kPaycheckView) {
                paycheckSummary(win, edit);
                FormWinInval(win);
            }
        }
        return done ? 1 : 0;
    }
    }
}

// The transaction form's rule, with the clipboard's paste of a purchase kind, the unbuilt commands and the
// register of a paycheck kept off.
bool menuItemOn(TEditType& edit, const FormMenuItem& item) {
    if (!item.item)
        return false;
    const bool on = TEditNS::validateUserInterfaceItem(edit, *item.item);
    // While a modal window is up, the common rule alone decides.
    const TEditCommandHooks& hooks = tEditCommandHooks();
    if (hooks.modalWindowIsUp && hooks.modalWindowIsUp())
        return on;
    switch (item.tag) {
    case kCmdPaste:
        // Pasting is refused only when the clipboard is known to hold a purchase kind. Without the
        // hook the common rule stands.
        return on && !(hooks.scrapTransView && hooks.scrapTransView() == kClipboardPurchaseKind);
    case kCmdUnbuilt:
    case kCmdEmail:
        return false;
    case kCmdGotoRegister:
        return on && edit.view != kPaycheckView;
    default:
        return on;
    }
}

// The help topic of the form's view; with inventory the item-aware topic.
int16_t helpID(int16_t view) {
    // Preferences may not be loaded when help is asked for, and then the topics without items are
    // used.
    const bool items = PrefGetPref() && PrefGetPref()->inventory();
    switch (view) {
    case 1:
    case 11:
    case 15:
        return items ? 495 : 400;
    case 3:
    case 14:
        return items ? 395 : 300;
    case 9:
    case 12:
        return items ? 595 : 500;
    case kItemReceiptView:
        return 590;
    case kPaycheckView:
        return 391;
    case kLiabilityCheckView:
        return 390;
    default:
        return 0;
    }
}

// Return and the previous-field key walk the payee's address lines; a move hands the form manager the
// arrow key instead, so that nothing else takes the key.
FormWord addressKey(FormWinType* win, FormWord d1) {
    constexpr int32_t kAddress = 312;
    constexpr int32_t kBeforeAddress = 310;
    constexpr int32_t kAfterAddress = 317;
    auto* const* handle = reinterpret_cast<FormKeyRecord* const*>(d1);
    // d1 leads to the record through two pointers, and either may be null.
    if (!handle || !*handle)
        return 0;
    FormKeyRecord& key = **handle;
    if (key.key != uint16_t(kKeyReturn) && key.key != uint16_t(kKeyPreviousField))
        return TEditHandleKey(FormWinGetWindow(win), int16_t(key.key)) ? 1 : 0;
    const auto next = int16_t(SetNextAddrField(FormWinGetCurObj(win), int16_t(key.key), kAddress,
                                               kBeforeAddress, kAfterAddress, 0, 0, 0, true));
    // No next field, or one this form does not have, leaves the key unchanged for the form
    // manager.
    if (next == 0 || !FormWinValidObjID(win, next))
        return 0;
    FormWinSelectObj(win, next, kFocusTypeMove);
    // Written into the caller's own record, which is how the form manager gets the arrow in place
    // of the key pressed.
    key.key = key.key == uint16_t(kKeyReturn) ? FormKey::kDownArrow : FormKey::kUpArrow;
    return 1;
}

int16_t sourceAccount(const TEditType& edit) {
    return edit.newT && edit.newT->lastTarg >= 0 ? edit.newT->targs[0].accnt : int16_t(0);
}

QColor accountColour(TEditType& edit) {
    const int16_t account = sourceAccount(edit);
    return edit.connection && account != 0 ? tfColorWithRGBColor(AccntGetColor(*edit.connection, account))
                                           : QColor(Qt::black);
}

// The shared colour panel follows the form that comes to the front, showing its source account's colour;
// a colour chosen there becomes the account's, and one being tried out is shown to the account's other
// windows.
FormWord colourMessage(FormWinType* win, TEditType& edit, int16_t message, FormWord d1) {
    const RegWindowServices& panel = RegServices();
    const auto* colour = reinterpret_cast<const QColor*>(d1);
    switch (message) {
    case kFWActivate:
        // d1 is 0 when the window goes to the back, and that does not move the panel. The hooks
        // are tested because either may be unset.
        if (d1 && panel.colourPanelVisible && panel.colourPanelVisible() && panel.showColourPanel)
            panel.showColourPanel(FormWinGetWindow(win), accountColour(edit));
        return 0;
    case kFWColorChosen:
        if (colour && edit.connection && sourceAccount(edit) != 0)
            AccntChangeColor(*edit.connection, sourceAccount(edit), RGBColorOf(*colour));
        return 0;
    case kFWColorChanging:
        // Sent only when the colour differs from the stored one. Nothing is saved here;
        // kFWColorChosen does that.
        if (colour && sourceAccount(edit) != 0 && colour->rgb() != accountColour(edit).rgb())
            NotifyAll(true, NOTIFY_ACOLORCHANGE, NoticeValue(), int32_t(sourceAccount(edit)),
                      qint64(colour->rgba()));
        return 0;
    default:
        return 0;
    }
}

} // namespace

FormWord PurchaseProc(FormWinType* win, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                      FormWord) {
    PurchFormCtx* c = ctxOf(win);
    // A window without a context or buffer gets the neutral answer to every message.
    if (!c || !c->edit)
        return 0;
    TEditType& edit = *c->edit;
    switch (message) {
    case kFWInit:
        formStart(win, *c);
        return 0;
    case kFWRunning:
        if (!c->running) {
            // Set before the limits are worked out again, because kFMMinMax reads it to lift the
            // largest size.
            c->running = true;
            FormCalcMinMaxInfo(FormWinGetMgr(win));
            TFFormWindowHost().formSizeLimitsChanged(FormWinGetWindow(win));
        }
        setAccntColor(win, edit, std::nullopt);
        FormMgrSelectFirstObj(FormWinGetMgr(win), 0, kFocusTypeMove);
        return 0;
    case kFMValidateForm:
        // 0 lets the save go on. Without a connection the form counts as not valid.
        return edit.connection && PurchaseValidate(*edit.connection, edit) ? 0 : 1;
    case kFMSave: {
        // The orders this save receives change under the side list: those notices are the save's own.
        PurchState(edit).recording = true;
        const int16_t answer = edit.connection ? PurchaseSaveAnswer(*edit.connection, edit) : int16_t(3);
        PurchState(edit).recording = false;
        // What the bill-payment table says is stored now.
        if (answer == 0)
            PurchState(edit).billPmt.changed = false;
        return answer;
    }
    case kFMObjCommand:
        return command(win, *c, id, d2);
    case kFMObjMsg7:
        return validateValue(win, edit, id, d2);
    case kFMIsDirty:
        return isDirty(edit) ? 1 : 0;
    case kFMObjChanged:
        fieldChanged(win, *c, id);
        return 0;
    case kFMUndoneChanges:
        // The buffer goes back to the copy as read, with no new read from the store. The colour
        // and the objects must then be set up again, as the undone changes may include a switch of
        // view.
        TEditRevert(edit);
        setAccntColor(win, edit, std::nullopt);
        initPurchase(win, edit, false);
        return 0;
    case kFMSelectFirst:
        return -1;
    case kFMRestart:
        restart(win, edit, d1);
        return 0;
    case kFMLoadData:
        return loadData(win, *c);
    case kFMNotice:
        return notice(win, *c, d1, d2);
    case kFMMenuCommand:
        return menuCommand(win, *c, int32_t(d1));
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && menuItemOn(edit, *item) ? 1 : 0;
    }
    case kFMHelpID:
        return helpID(edit.view);
    case kFMMinMax:
        // A new window opens at the form's size; once it runs, the tables grow with it: no largest size.
        if (auto* smallest = reinterpret_cast<QSizeF*>(d1)) {
            *smallest = c->laidOut.isEmpty() ? CalcCurFormSize(FormWinGetMgr(win)) : c->laidOut;
            if (auto* largest = reinterpret_cast<QSizeF*>(d2))
                *largest = c->running ? QSizeF(0, 0) : *smallest;
            return 1;
        }
        return 0;
    case kFMWillResize:
        if (const auto* size = reinterpret_cast<const QSizeF*>(d1))
            PurchaseResize(win, c->formID, *size, c->laidOut);
        return 1;
    case kFMKey:
        return addressKey(win, d1);
    case kFWActivate:
    case kFWColorChosen:
    case kFWColorChanging:
        return colourMessage(win, edit, message, d1);
    case kFMAskSave:
        return TEditFormAskSave(edit, d2 != 0);
    case kFMDefaultAction:
        return id == 51 ? 0 : -1;
    case kFWDeleted:
        // The context can outlive the window through the closure, so the table callbacks must find
        // no window to draw in.
        c->win = nullptr;
        // Nothing is left to show the chosen orders' changes.
        PurchState(edit).receivedLinesChanged = nullptr;
        PurchState(edit).orderLines.list.reset();
        return 0;
    default:
        return 0;
    }
}

PurchPayrollHookSet& PurchPayrollHooks() {
    // One set for the whole program, made at the first call. Its hooks are empty until payroll
    // fills them, so each use tests its hook first.
    static PurchPayrollHookSet hooks;
    return hooks;
}

FormWinType* EditCheck(TEditType& edit, uint32_t recNum, FormsDelegate* controller) {
    // A paycheck cannot be started blank here, so the form opens as an ordinary check. A liability
    // check keeps its view.
    if (recNum == 0 && edit.view == 20)
        edit.view = 3;
    if (edit.view == 0)
        edit.view = 3;
    return openForm(edit, recNum, controller, kCheckFormID);
}

FormWinType* EditBill(TEditType& edit, uint32_t recNum, bool onItemTab, FormsDelegate* controller) {
    if (edit.view == 0)
        edit.view = 9;
    // The request is only ever raised here. Without it the buffer's own setting stands.
    if (onItemTab)
        PurchState(edit).openOnItemTab = true;
    return openForm(edit, recNum, controller, kBillFormID);
}

FormWinType* EditCCard(TEditType& edit, uint32_t recNum, FormsDelegate* controller) {
    // An unset view means a plain charge; a refund or a card bill payment comes with its view
    // already set.
    if (edit.view == 0)
        edit.view = 1;
    return openForm(edit, recNum, controller, kCreditCardFormID);
}
