// The make-deposits form procedure, its line grid, its special fields and its opening with the feature
// lock.

#include "sales/payments/DepositForm.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormResize.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "forms/TEditSteps.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "registers/RegWindows.h"
#include "sales/payments/Deposit.h"
#include "sales/payments/PayToDepForm.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransStep.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransBatchCommand.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"

#include <QPointer>
#include <QSizeF>
#include <QTimer>

#include <algorithm>

namespace {

// Runs the single open deposit window: EditDeposit takes the feature lock, builds a DepositWindow
// and creates the form, whose messages go through DepositProc to dispatch, while grid messages go
// through DepositTableProc. Both work on one transaction, the buffer edit->newT, where grid row r
// stands for line r + 1 and amounts change sign between row and line. The arithmetic, the checks
// and the save are left to the Deposit functions; the code here moves values, calls them in order
// and redraws. Work put off to a timer holds the state weakly and stops once kFWDeleted has
// cleared it.
constexpr int32_t kDepositLock = 134;
constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kCustomerKind = 0;
constexpr int32_t kCmdPrint = 9;
constexpr int32_t kCmdEmail = 852;
constexpr int32_t kCmdPrintToFile = 853;
constexpr int32_t kCmdMemorize = 118;
constexpr int32_t kCmdGoToRegister = 910;
constexpr int32_t kCmdModalOnlyA = 209;
constexpr int32_t kCmdModalOnlyB = 253;

// showFeeGroup shows one of these two lists and hides the other, so an object id belongs in just
// one of them. With fees on, the fee list is shown first and the cash-back list hidden after it,
// so an id in both would end up hidden.
const std::initializer_list<int16_t> kFeeGroup = {2318, 2319, 2310, 2311, 2312, 2313, 2314, 2315, 2316, 2317};
const std::initializer_list<int16_t> kCashBackGroup = {2320, 2321, 2326, 2327, 2322, 2323, 2324, 2325};

// What the open window keeps: the buffer, the window's own connection and the lock until the window
// holds it.
struct DepositWindow {
    // The form is bound to the raw pointer edit->newT.get(), which is why load, revert and
    // choosePayments bind the data again after calls that work on the whole buffer.
    std::shared_ptr<TEditType> edit;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    // Null until kFWInit arrives and again after kFWDeleted. Timers and the grid body test it
    // before they touch the window.
    FormWinType* form = nullptr;
    // Filled only while EditDeposit is still creating the window; empty means that nobody has to
    // return the lock by hand.
    QString lock;
    bool prefilled = false; // the caller filled the buffer: no automatic Payments to Deposit
    // True during DepositSave. Meanwhile notice leaves out its own handling of list and payment
    // changes, and a queued payment check gives up, so lines are not deleted or changed in the
    // middle of a save.
    bool saving = false;
    // Counts the calls of paymentsChanged. Three notices in a row give 1, 2 and 3, and of their
    // three timers only the one holding 3 still matches and does the work.
    uint64_t generation = 0;
    QSizeF laidOut;
};

// The one slot for the open deposit, empty when none is open. It hands out a reference to the
// shared pointer itself, so callers can fill it, move from it or reset it.
std::shared_ptr<DepositWindow>& openDeposit() {
    static std::shared_ptr<DepositWindow> window;
    return window;
}

// The ref con is the raw pointer that EditDeposit gave to FormWinCreate; the shared pointer
// captured in procOf keeps the object alive. After kFWDeleted it is null, so callers must test the
// result.
DepositWindow* windowOf(FormWinType* form) {
    return form ? static_cast<DepositWindow*>(FormWinGetRefCon(form)) : nullptr;
}

PeloraTable* gridOf(FormWinType* form) {
    return FormTableGrid(form, kDepositGridObj);
}

// Points into the grid's own row element, not into the deposit. What is typed there reaches the
// transaction only through storeRow or cellChanged.
DepositRow* openRow(PeloraTable* table) {
    return table && table->hElementData ? table->hElementData->ref().as<DepositRow>() : nullptr;
}

// lastTarg is the index of the last line, so 0 means that only the bank line exists and a negative
// value that there are no lines at all. Because that case gives null, callers may use targs[0]
// without a further test.
TransType* transOf(DepositWindow& w) {
    return w.edit && w.edit->newT && w.edit->newT->lastTarg >= 0 ? w.edit->newT.get() : nullptr;
}

constexpr TableColumns<DepositRow> bind{};

// In column order; see DepositColumn.
std::vector<TableBinding> columnBindings() {
    // The order has to match the kDepCol constants, since validateCell and cellChanged choose the
    // field by column number.
    return {bind(6, &DepositRow::name, "name"),        bind(5, &DepositRow::accnt, "accnt"),
            bind(79, &DepositRow::memo, "memo"),       bind(80, &DepositRow::document, "document"),
            bind(28, &DepositRow::payMeth, "payMeth"), bind(17, &DepositRow::clas, "clas"),
            bind(11, &DepositRow::amount, "debit")};
}

// Stands in for an empty amount as a real zero in dollars, so that rowOf and storeRow do not
// negate an empty value.
BalType zero() {
    BalType z;
    z.SetZeroDollar();
    return z;
}

// The row that shows line `index` of the deposit, or the blank row.
DepositRow rowOf(const Target& line) {
    DepositRow r;
    r.accnt = line.accnt;
    r.name = line.name;
    r.clas = line.clas;
    r.quantity = line.quantity;
    // The sign turns here and turns back in storeRow: a line of -25.50 shows as 25.50 and is
    // stored as -25.50 again. An empty amount comes back as zero.
    r.amount = line.amount.IsEmpty() ? zero() : -line.amount;
    r.memo = line.memo;
    r.document = line.document;
    r.payMeth = line.payMeth;
    return r;
}

// Only the fields that a DepositRow carries are written. The line's other fields, such as
// nextTarg, keep their values.
void storeRow(const DepositRow& r, Target& line) {
    line.accnt = r.accnt;
    line.name = r.name;
    line.clas = r.clas;
    line.quantity = r.quantity;
    line.amount = r.amount.IsEmpty() ? zero() : -r.amount;
    line.memo = r.memo;
    line.document = r.document;
    line.payMeth = r.payMeth;
}

// An amount or quantity of zero counts as empty, so a row read from a blank line, whose empty
// amount rowOf turned into zero, still answers true.
bool rowIsEmpty(const DepositRow& r) {
    return r.accnt == 0 && r.name == 0 && r.clas == 0 && r.payMeth == 0 && !IsNonZero(r.quantity) &&
           !IsNonZero(r.amount) && r.memo.isEmpty() && r.document.isEmpty();
}

// A grid row (0-based) names a line that is neither the source line nor the special line.
bool isRowLine(const TransType& t, FormWord row) {
    // Must hold before targs[row + 1] is used for a grid row. With two payments and a cash-back
    // line at index 3 the row count is 2: rows 0 and 1 pass, while row 2, which would reach the
    // special line, is refused along with the blank row.
    return row >= 0 && row < DepositRowCount(t);
}

void showFeeGroup(FormWinType* form, bool fees) {
    for (int16_t id : kFeeGroup)
        fees ? FormWinShowObj(form, id) : FormWinHideObj(form, id);
    for (int16_t id : kCashBackGroup)
        fees ? FormWinHideObj(form, id) : FormWinShowObj(form, id);
    // The fields of both groups are refreshed because the callers have just rebuilt or merged the
    // values behind them.
    for (int16_t id : {kDepositBankTotalObj, kDepositFeeObj, kDepositFeeAccntObj, kDepositFeeMemoObj,
                       kDepositCashBackObj, kDepositCashBackAccntObj, kDepositCashBackMemoObj})
        FormWinRefreshObj(form, id);
}

// Called on load, when the form runs and on a preferences notice, so the column follows the
// setting while the window is open. Without preferences it is hidden.
void setClassColumn(FormWinType* form) {
    PeloraTable* grid = gridOf(form);
    if (!grid)
        return;
    const Prefs* prefs = PrefGetPref();
    if (prefs && prefs->useClasses())
        TableShowColumn(grid, kDepColClass);
    else
        TableHideColumn(grid, kDepColClass);
}

void colourSwatch(FormWinType* form, DepositWindow& w) {
    const TransType* t = transOf(w);
    // A new deposit may still have account 0, and the lookup may find nothing; in both cases no
    // colour is passed on.
    const Accnt* a = t && t->targs[0].accnt > 0 ? TransAccnt(*w.connection, t->targs[0].accnt) : nullptr;
    FormWinSetObjColor(form, kDepositSwatchObj, std::nullopt, 0,
                       a ? std::optional<QColor>(a->GetColor()) : std::nullopt, 0);
}

// DepositRetotal works on the transaction alone, so the four fields that show its results have to
// be refreshed here.
void retotal(FormWinType* form, DepositWindow& w) {
    if (TransType* t = transOf(w))
        DepositRetotal(*t);
    for (int16_t id : {kDepositFeeObj, kDepositBankTotalObj, kDepositSubtotalObj, kDepositTotalObj})
        FormWinRefreshObj(form, id);
}

// For changes made to the lines outside the grid. A change typed into one cell calls retotal
// alone, which does not set the grid up anew around the row being edited.
void redrawLines(FormWinType* form, DepositWindow& w) {
    if (PeloraTable* grid = gridOf(form))
        TableReinit(grid);
    retotal(form, w);
}

// Payments to Deposit over the open deposit; warnWhenEmpty when the user asked for it.
void choosePayments(FormWinType* form, DepositWindow& w, bool warnWhenEmpty) {
    TransType* t = transOf(w);
    if (!t)
        return;
    // The open row goes into its line first, because the merge works on the transaction and the
    // grid is filled from it again afterwards; text typed but not yet stored would be lost. A
    // blank row has no line and is not copied.
    if (PeloraTable* grid = gridOf(form); grid && openRow(grid) && isRowLine(*t, grid->textRow))
        storeRow(*openRow(grid), t->targs[size_t(grid->textRow + 1)]);
    DepositDropVanishedPayments(*w.connection, *t);
    const bool changed = DepositGetTxList(*w.connection, *w.edit, warnWhenEmpty, [form](SelPayToDep& sel) {
        return PayToDepRunDialog(sel, FormWinGetWindow(form));
    });
    if (!changed)
        return;
    FormWinSetData(form, FormDataRef::of(w.edit->newT.get()));
    // AllCCPayMethods is also true without lines, so the row count is tested as well; otherwise an
    // empty deposit would show the fee group. An existing fee line keeps that group even when a
    // check has joined the card payments.
    const bool fees = DepositGetCCFeesTarg(*w.edit->newT) > 0 ||
                      (DepositRowCount(*w.edit->newT) > 0 && AllCCPayMethods(*w.edit->newT));
    showFeeGroup(form, fees);
    redrawLines(form, w);
}

// ---- Loading ---------------------------------------------------------------------------------------------

FormWord load(FormWinType* form, DepositWindow& w) {
    TEditType& edit = *w.edit;
    FormMgrSetConnection(FormWinGetMgr(form), w.connection.get());
    const uint32_t recNum = FormWinGetRecNo(form);
    // Read before DepositLoad works on the same buffer, so the test below sees the flag as the
    // caller left it and the default account does not replace one that the caller filled in.
    const bool prefilled = edit.prefilled;
    bool fees = false;
    if (!DepositLoad(*w.connection, edit, recNum, &fees))
        return 1;
    TransType& t = *edit.newT;
    if (recNum == 0 && !prefilled) {
        // The preferred account passes the same check as one chosen by hand. When it is refused,
        // the account already on the bank line stays.
        if (const Prefs* p = PrefGetPref(); p && p->defaultDepositAccnt() != 0 &&
                                            DepositCheckToAccnt(*w.connection, p->defaultDepositAccnt()) == 0)
            t.targs[0].accnt = p->defaultDepositAccnt();
        // The account and memo a new deposit starts with are no change of the user's.
        TEditResetOldT(edit);
    }
    FormWinSetData(form, FormDataRef::of(edit.newT.get()));
    colourSwatch(form, w);
    setClassColumn(form);
    showFeeGroup(form, fees);
    redrawLines(form, w);
    return 0;
}

bool isDirty(DepositWindow& w) {
    TEditType& edit = *w.edit;
    if (!edit.newT || !edit.oldT)
        return false;
    // The date is compared separately so that a changed date alone makes the deposit dirty. With
    // either copy missing there is nothing to compare, which counts as unchanged.
    return TEditHasChanged(edit) || !(edit.newT->date == edit.oldT->date);
}

FormWord revert(FormWinType* form, DepositWindow& w) {
    TEditRevert(*w.edit);
    bool fees = false;
    // The special fields are worked out again from the lines that came back, and the choice of
    // group with them. Without this a cash-back amount typed before the revert could still show
    // although its line is gone.
    if (TransType* t = transOf(w))
        DepositRebuildSpecial(*t, &fees);
    FormWinSetData(form, FormDataRef::of(w.edit->newT.get()));
    showFeeGroup(form, fees);
    redrawLines(form, w);
    return 1;
}

// Before the form loads again: which deposit it shows; unsaved store changes of the window go.
void restart(FormWinType* form, DepositWindow& w, FormWord code) {
    teditsteps::Restart(form, w.connection.get(), *w.edit, code);
}

// ---- Validation, saving and the buttons ------------------------------------------------------------------

FormWord validate(FormWinType* form, DepositWindow& w) {
    TransType* t = transOf(w);
    if (!t)
        return 1;
    // The order matters: vanished payments leave and the lines are stripped before the check, so
    // it judges the lines that would be saved. The redraw comes before it too, so rows and lines
    // agree when a warning appears.
    DepositDropVanishedPayments(*w.connection, *t);
    TEditStripTargs(*t);
    redrawLines(form, w);
    // The form takes 0 for valid, the reverse of the bool from DepositValidate.
    return DepositValidate(*w.connection, *w.edit) ? 0 : 1;
}

FormWord save(DepositWindow& w) {
    // The same answer as DepositSave gives for a deposit kept open, so a window without a
    // transaction is not taken for saved.
    if (!transOf(w))
        return 3;
    w.saving = true;
    const int16_t answer = DepositSave(*w.connection, *w.edit);
    w.saving = false;
    return answer;
}

bool printersInstalled() {
    // The print callback alone decides. The other two may be missing: print then uses output 0 and
    // goes ahead without a check.
    return bool(DepositPrinting().print);
}

FormWord next(FormWinType* form, DepositWindow& w) {
    return teditsteps::Next(*w.edit, FormWinGetRecNo(form) == 0, isDirty(w));
}

FormWord previous(FormWinType* form, DepositWindow& w) {
    return teditsteps::Previous(form, *w.edit, isDirty(w));
}

FormWord objectCommand(FormWinType* form, DepositWindow& w, int16_t id) {
    switch (id) {
    case kOKButtonID:
        return -3;
    case kDepositNextObj:
        return next(form, w);
    case kDepositPreviousObj:
        return previous(form, w);
    case kDepositPaymentsObj:
        // The user asked, so an empty list brings a warning; the automatic opening in willRun
        // passes false and stays silent.
        choosePayments(form, w, true);
        return 0;
    case kDepositPrintObj:
        // Without a printer for deposit slips nothing claims a print.
        if (!printersInstalled())
            WarnMsg(QStringLiteral("Printing is not available, so the deposit slip and summary cannot be "
                                   "printed."));
        else
            DoMenuCommand(kCmdPrint, FormWinGetWindow(form));
        return 0;
    default:
        return 0;
    }
}

// The deposit-to account takes neither receivables nor the undeposited funds themselves.
FormWord depositToCheck(FormWinType* form, DepositWindow& w, int16_t id, FormWord d1, FormWord d2) {
    if (id != kDepositToObj)
        return 0;
    // d2 carries the address of a FormFieldValue. When it holds something other than an int32_t,
    // get_if gives null and the message passes without a check.
    const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
    const int32_t* accnt = value ? std::get_if<int32_t>(value) : nullptr;
    if (!accnt)
        return 0;
    const int16_t warning = DepositCheckToAccnt(*w.connection, int16_t(*accnt));
    if (warning == 0)
        return 0;
    // The low half of d1 decides whether the user hears of it. When it is 0 the account is still
    // refused with 1, but nothing is undone and no message appears.
    if (d1 & 0xFFFF) {
        FormWinUndoObj(form, id);
        FormWinWarnMsg(form, id, kWarnGroup, warning);
    }
    return 1;
}

// Leaving a special field writes the special line.
FormWord fieldLeft(FormWinType* form, DepositWindow& w, int16_t id) {
    TransType* t = transOf(w);
    if (!t)
        return 0;
    const Prefs* prefs = PrefGetPref();
    // The two index functions answer 0 for none, but index 0 is the bank line. Turning 0 into null
    // keeps an account or memo typed without a special line from landing on the bank line.
    const auto lineAt = [t](int16_t at) -> Target* { return at > 0 ? &t->targs[size_t(at)] : nullptr; };
    switch (id) {
    case kDepositToObj:
        colourSwatch(form, w);
        break;
    case kDepositBankTotalObj:
        // The fee line may come, change or go here, so the fee fields and the whole grid are
        // redrawn. With payments of 200.00, a bank total of 194.00 means fees of 6.00. The
        // remembered account is 0 when there are no preferences.
        DepositSetFeesLine(*t, prefs ? prefs->PDSCCFeesAccnt() : 0);
        for (int16_t o : {kDepositBankTotalObj, kDepositFeeObj, kDepositFeeAccntObj, kDepositFeeMemoObj})
            FormWinRefreshObj(form, o);
        redrawLines(form, w);
        break;
    case kDepositFeeAccntObj:
        // The account lives both in the transaction's field and on the line. DepositRebuildSpecial
        // reads the lines, so without this copy the typed account would be lost at the next
        // rebuild.
        if (Target* fee = lineAt(DepositGetCCFeesTarg(*t)))
            fee->accnt = t->ccFeeAccnt;
        break;
    case kDepositFeeMemoObj:
        if (Target* fee = lineAt(DepositGetCCFeesTarg(*t)))
            fee->memo = t->ccFeeMemo;
        break;
    case kDepositCashBackObj:
        // Here the typed value is the amount taken out, while for card fees it is the total that
        // remains.
        DepositSetCashBackLine(*t, prefs ? prefs->PDSLCBAccnt() : 0);
        for (int16_t o : {kDepositCashBackObj, kDepositCashBackAccntObj, kDepositCashBackMemoObj})
            FormWinRefreshObj(form, o);
        redrawLines(form, w);
        break;
    case kDepositCashBackAccntObj:
        if (Target* cb = lineAt(DepositGetLCBTarg(*t)))
            cb->accnt = t->cashBackAccnt;
        break;
    case kDepositCashBackMemoObj:
        if (Target* cb = lineAt(DepositGetLCBTarg(*t)))
            cb->memo = t->cashBackMemo;
        break;
    default:
        break;
    }
    return 0;
}

// ---- Menu commands ---------------------------------------------------------------------------------------

FormWord print(FormWinType* form, DepositWindow& w, int32_t command) {
    DepositPrinters& printers = DepositPrinting();
    TransType* t = transOf(w);
    if (!printersInstalled() || !t)
        return 1;
    bool reopen = false;
    if (command == kCmdPrintToFile) {
        // Printing to a file skips the output question, the stripping and the validation. The last
        // argument tells the ways apart: 2 here, 1 for e-mail and 0 for a plain print.
        printers.print(form, *w.edit, 0, 2);
    } else {
        const int16_t output = printers.askWhichOutput ? printers.askWhichOutput(FormWinGetWindow(form)) : 0;
        // Leaves before any line is changed. The command still counts as handled, so it is not
        // offered elsewhere.
        if (output == 2)
            return 1;
        TEditStripTargs(*t);
        redrawLines(form, w);
        // Without a validate callback the print goes ahead. The callback may set reopen whatever
        // it answers, and Payments to Deposit then opens after the print attempt, not during it.
        if (!printers.validate || printers.validate(*t, output, &reopen))
            printers.print(form, *w.edit, output, command == kCmdEmail ? 1 : 0);
    }
    if (reopen)
        choosePayments(form, w, true);
    return 1;
}

// A deposit of waiting payments is not memorized: each payment is deposited once.
FormWord memorize(FormWinType* form, DepositWindow& w) {
    FormMgr* fm = FormWinGetMgr(form);
    // The current field is left first, so that what was typed is taken before the payments are
    // looked for. If the field refuses to be left, the command ends there.
    if (fm && FormMgrGetCurObj(fm) && !FormMgrExit(fm, true))
        return 1;
    TransType* t = transOf(w);
    if (t && DepositHasPayments(*w.connection, *t)) {
        FormWinWarnMsg(form, kDepositGridObj, kWarnGroup, kWarnDepMemorize);
        return 1;
    }
    return TEditDoMenuCommand(kCmdMemorize, FormWinGetWindow(form), *w.edit) ? 1 : 0;
}

FormWord menuCommand(FormWinType* form, DepositWindow& w, int32_t command) {
    switch (command) {
    case kCmdPrint:
    case kCmdEmail:
    case kCmdPrintToFile:
        return print(form, w, command);
    case kCmdMemorize:
        return memorize(form, w);
    case kCmdGoToRegister: {
        PeloraTable* grid = gridOf(form);
        TransType* t = transOf(w);
        // On the blank row the command is not claimed. A row whose line has no account claims it,
        // though no register opens.
        if (!grid || !t || !isRowLine(*t, grid->textRow))
            return 0;
        const Target& line = t->targs[size_t(grid->textRow + 1)];
        if (line.accnt != 0)
            RegGotoAccntTarg(line.accnt, int32_t(line.nextTarg), true, true, 0);
        return 1;
    }
    default:
        return TEditDoMenuCommand(command, FormWinGetWindow(form), *w.edit) ? 1 : 0;
    }
}

bool menuItemOn(DepositWindow& w, const FormMenuItem& item) {
    if (!item.item)
        return false;
    // The print commands depend on the printer alone and do not reach the general rule at the end.
    // The two modal commands are off without a modal window, and with one the general rule still
    // decides; an unset hook counts as no modal window.
    if (item.tag == kCmdPrint || item.tag == kCmdEmail || item.tag == kCmdPrintToFile)
        return printersInstalled();
    const TEditCommandHooks& hooks = tEditCommandHooks();
    const bool modal = hooks.modalWindowIsUp && hooks.modalWindowIsUp();
    if (!modal && (item.tag == kCmdModalOnlyA || item.tag == kCmdModalOnlyB))
        return false;
    return TEditNS::validateUserInterfaceItem(*w.edit, *item.item);
}

// ---- Notices ---------------------------------------------------------------------------------------------

// Payments changed or deleted elsewhere: their lines follow them, once per burst of notices.
void paymentsChanged(FormWinType* form, DepositWindow& w) {
    const uint64_t mine = ++w.generation;
    QObject* window = FormWinGetWindow(form);
    if (!window)
        return;
    std::weak_ptr<DepositWindow> weak = openDeposit();
    // Runs after the present notice has been handled. With the window as its context the timer
    // does not fire once the window is destroyed, and the weak pointer covers the case where the
    // state goes first.
    QTimer::singleShot(0, window, [weak, mine] {
        const std::shared_ptr<DepositWindow> w = weak.lock();
        TransType* t = w && w->form && mine == w->generation && !w->saving ? transOf(*w) : nullptr;
        if (!t)
            return;
        bool changed = DepositDropVanishedPayments(*w->connection, *t);
        for (int16_t i = t->lastTarg; i >= 1; --i) {
            Target& line = t->targs[size_t(i)];
            const uint32_t payment = DepositPaymentLineOf(line);
            if (payment == 0)
                continue;
            // DepUpdateTarg fills a copy, and only the amount is taken from it, so a memo or class
            // set on the deposit line survives. A payment raised from 100.00 to 120.00 turns
            // -100.00 into -120.00.
            Target fresh = line;
            if (!DepUpdateTarg(*w->connection, payment, fresh)) {
                t->DeleteTargs(i, 1);
                changed = true;
            } else if (BalCompare(fresh.amount, line.amount) != 0) {
                line.amount = fresh.amount;
                changed = true;
            }
        }
        if (changed)
            redrawLines(w->form, *w);
    });
}

FormWord notice(FormWinType* form, DepositWindow& w, FormWord number, const FormNotify* n) {
    // The numbers are looked up by name at the first notice and kept for later ones.
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kColourChanged = GetNotifyEnum(u"NOTIFY_ACOLORCHANGE");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kTransDeleted = GetNotifyEnum(u"NOTIFY_TRANSDELETED");
    static const FormWord kTransChanged = GetNotifyEnum(u"NOTIFY_TRANSCHANGED");
    static const FormWord kLinkChanged = GetNotifyEnum(u"NOTIFY_TRANSLINKCHANGED");
    if (number == kPrefsChanged) {
        setClassColumn(form);
        return 0;
    }
    if (number == kColourChanged) {
        colourSwatch(form, w);
        return 0;
    }
    if ((number == kListChanged || number == kListDeleted) && n && !w.saving) {
        // One number carries two: the list in the low half and the entry in the high half, so
        // 0x00070002 means entry 7 of list 2. During a save this block is passed over and the
        // notice goes to the general handler below.
        const int16_t list = int16_t(n->lData1 & 0xFFFF);
        const int16_t entry = int16_t((n->lData1 >> 16) & 0xFFFF);
        if (number == kListChanged) {
            if (TEditEdListChanged(list, entry, FormWinGetWindow(form), FormWinGetObj(form, kDepositGridObj),
                                   *w.edit))
                redrawLines(form, w);
        } else {
            TEditEdListDeleted(list, entry, FormWinGetWindow(form), FormWinGetObj(form, kDepositGridObj),
                               *w.edit, int16_t(number), nullptr);
        }
        return 0;
    }
    TEditNotice en;
    en.number = int16_t(number);
    if (n) {
        en.lData1 = int32_t(n->lData1);
        en.lData2 = int32_t(n->lData2);
    }
    // The general handler goes first, and a notice that it claims does not lead to a check of the
    // payments.
    if (TEditDefNotifyProc(FormWinGetWindow(form), *w.edit, en, nullptr))
        return 0;
    // The notice's data is not looked at to find which transaction changed; paymentsChanged checks
    // each payment line of the deposit again. That is why bursts are joined into one pass.
    if ((number == kTransDeleted || number == kTransChanged || number == kLinkChanged) && !w.saving)
        paymentsChanged(form, w);
    return 0;
}

// The buttons and the totals keep to the right edge; the form never shrinks below the size it was laid
// out for.
FormWord willResize(FormWinType* form, DepositWindow& w, FormWord d1) {
    auto* size = reinterpret_cast<QSizeF*>(d1);
    FormMgr* fm = FormWinGetMgr(form);
    if (!size || !fm)
        return 0;
    *size = FormKeepLaidOutSize(fm, w.laidOut, *size);
    // Measured after the requested size has been corrected in place through the pointer in d1.
    // Going from 800 to 860 wide moves the objects 60 to the right; a change in height alone moves
    // nothing.
    const double dw = size->width() - FormMgrGetSize(fm).width();
    if (dw == 0)
        return 0;
    for (int16_t id : {kDepositNextObj, kDepositPreviousObj, kOKButtonID, kCancelButtonID, kDepositPrintObj,
                       kDepositTotalObj, int16_t(2330), int16_t(2308), kDepositSubtotalObj, int16_t(2309)})
        FMOffsetObjRect(fm, id, dw, 0);
    FormMgrInval(fm);
    return 0;
}

// A new deposit asks for its payments once it shows; silently when none wait.
void willRun(FormWinType* form, DepositWindow& w) {
    // Record number 0 means a new deposit. A stored deposit, a buffer filled by the caller and a
    // window brought back with the desktop do not open the dialog by themselves.
    if (FormWinGetRecNo(form) != 0 || w.prefilled || InRestoreDesktop())
        return;
    QObject* window = FormWinGetWindow(form);
    std::weak_ptr<DepositWindow> weak = openDeposit();
    // Queued so that the dialog opens after the run message has returned, not inside it. A window
    // closed in between leaves no form, and nothing happens.
    QTimer::singleShot(0, window, [weak] {
        if (const std::shared_ptr<DepositWindow> w = weak.lock(); w && w->form)
            choosePayments(w->form, *w, false);
    });
}

// What the answer means depends on the message: kFMValidateForm gives 0 for valid, kFMMenuCommand
// 1 for handled and kFMIsDirty 1 for unsaved changes. d1 and d2 likewise hold a number or an
// address by message, so a cast from one case must not be carried over to another.
FormWord dispatch(FormWinType* form, DepositWindow& w, int16_t message, int16_t id, FormWord d1,
                  FormWord d2) {
    switch (message) {
    case kFWInit:
        w.form = form;
        FormMgrSetConnection(FormWinGetMgr(form), w.connection.get());
        FormWinShowObj(form, kDepositGridObj);
        return 0;
    case kFWRunning:
        setClassColumn(form);
        return 0;
    case kFMValidateForm:
        return validate(form, w);
    case kFMSave:
        return save(w);
    case kFMObjMsg7:
        return depositToCheck(form, w, id, d1, d2);
    case kFMObjCommand:
        return objectCommand(form, w, id);
    case kFMIsDirty:
        return isDirty(w) ? 1 : 0;
    case kFMObjChanged:
        // Cell changes reach cellChanged through DepositTableProc, so the grid is left out here.
        return id == kDepositGridObj ? 0 : fieldLeft(form, w, id);
    case kFMUndoneChanges:
        return revert(form, w);
    case kFMLoadData:
        return load(form, w);
    case kFMRestart:
        restart(form, w, d1);
        return 0;
    case kFMAskSave:
        return TEditFormAskSave(*w.edit, d2 != 0);
    case kFMMenuCommand:
        return menuCommand(form, w, int32_t(d1));
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && menuItemOn(w, *item) ? 1 : 0;
    }
    case kFMWillResize:
        return willResize(form, w, d1);
    case kFMWillRun:
        willRun(form, w);
        return 0;
    case kFWNotice:
        return notice(form, w, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFWSaveDesktop:
        // The saved desktop opens a new deposit again.
        if (TFWindowRef window = FormWinGetWindow(form)) {
            std::unique_ptr<BatchCommand> command = NewTransCreateBatchCommand(kDepositView);
            SaveWindowRestoreInfo(window, kNewTransBatchCommandKind, command.get());
        }
        return 0;
    case kFWBatchCommand: {
        // Static because only a raw pointer goes back to the caller. The command stays owned here
        // and lives until the next such message replaces it, so the receiver must not delete it or
        // keep it longer.
        static std::unique_ptr<BatchCommand> last;
        last = NewTransCreateBatchCommand(kDepositView);
        return FormWord(reinterpret_cast<intptr_t>(last.get()));
    }
    case kFWJoinsDesktop:
        return 1;
    case kFMDefaultAction:
    case kFMSelectFirst:
        return -1;
    default:
        return 0;
    }
}

// ---- The grid --------------------------------------------------------------------------------------------

// A refused cell: lines from a payment keep name, account, method and amount; typed lines take neither
// the deposit-to account nor the undeposited funds.
FormWord validateCell(DepositWindow& w, TransType& t, PeloraTable* table, FormWord p, FormWord q) {
    const DepositRow* open = openRow(table);
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    if (!open || !value || !table)
        return 0;
    // The check needs the row as it would be after the change, so the open row is copied and the
    // edited cell alone replaced. Moving a row of 40.00 from account 5 to 8 checks account 8 with
    // 40.00, while the open row itself stays unchanged.
    DepositRowValue v{open->name, open->accnt, open->payMeth, open->amount};
    const int16_t column = FormLo16(p);
    const int32_t* number = std::get_if<int32_t>(value);
    const BalType* amount = std::get_if<BalType>(value);
    switch (column) {
    case kDepColName:
        v.name = number ? int16_t(*number) : v.name;
        break;
    case kDepColAccnt:
        v.accnt = number ? int16_t(*number) : v.accnt;
        break;
    case kDepColMethod:
        v.payMeth = number ? int16_t(*number) : v.payMeth;
        break;
    case kDepColAmount:
        v.amount = amount ? *amount : v.amount;
        break;
    default:
        return 0;
    }
    const int16_t row = int16_t(isRowLine(t, table->textRow) ? table->textRow : DepositRowCount(t));
    const int16_t warning = DepositCheckRow(*w.connection, t, row, v);
    if (warning == 0)
        return 0;
    // A zero high half asks for a quiet check: the value is refused without a message.
    if (FormHi16(p) != 0)
        WarnMsg(kWarnGroup, warning);
    // Puts the row's own value back in the refused cell. The mask has one bit per column, so
    // column 3 gives 8.
    TableRedrawFields(table, 1 << column, table->textRow);
    return 1;
}

void cellChanged(FormWinType* form, DepositWindow& w, TransType& t, PeloraTable* table, FormWord row,
                 int column) {
    DepositRow* open = openRow(table);
    if (!open)
        return;
    // A hint and no refusal, since the name has already been taken when this message comes. It
    // appears for a customer with a positive balance; a name without a balance record is passed
    // over.
    if (column == kDepColName && open->name != 0) {
        const Name* name = ListName(open->name);
        if (name && name->type == kCustomerKind && name->endingBal && IsGTZero(name->endingBal->bal()))
            WarnMsg(kWarnGroup, kWarnDepCustomerBalance);
    }
    if (!isRowLine(t, row))
        return;
    // Method, class and amount go to the line at once, and the amount also renews the totals.
    // Other columns reach the line when the row is stored.
    Target& line = t.targs[size_t(row + 1)];
    if (column == kDepColMethod)
        line.payMeth = open->payMeth;
    else if (column == kDepColClass)
        line.clas = open->clas;
    else if (column == kDepColAmount) {
        line.amount = open->amount.IsEmpty() ? zero() : -open->amount;
        retotal(form, w);
    }
}

FormWord insertRows(FormWinType* form, TransType& t, PeloraTable* table, FormWord row, FormWord count) {
    if (row < 0 || count <= 0)
        return 1;
    // What is typed in the open row counts before the rows move.
    if (const DepositRow* open = openRow(table); open && isRowLine(t, table->textRow))
        storeRow(*open, t.targs[size_t(table->textRow + 1)]);
    // A row past the end is cut back so that new lines go in before the special line, which has to
    // stay last. With two rows and a fee line at 3, row 9 gives min(9, 2) + 1 = 3: the new line
    // takes 3 and the fee line moves to 4.
    const int16_t at = int16_t(std::min<FormWord>(row, DepositRowCount(t)) + 1);
    if (!t.InsertTargs(at, int16_t(count)))
        return 0;
    FormWinSetData(form, FormDataRef::of(&t));
    return 1;
}

FormWord deleteRows(FormWinType* form, DepositWindow& w, TransType& t, FormWord row, FormWord count) {
    if (!isRowLine(t, row) || count <= 0)
        return 1;
    const int16_t n = int16_t(std::min<FormWord>(count, DepositRowCount(t) - row));
    t.DeleteTargs(int16_t(row + 1), n);
    retotal(form, w);
    FormWinSetData(form, FormDataRef::of(&t));
    return 1;
}

// ---- Opening ---------------------------------------------------------------------------------------------

FOTableBody gridBody(const std::shared_ptr<DepositWindow>& w) {
    FOTableBody body;
    body.proc = [weak = std::weak_ptr<DepositWindow>(w)](PeloraTable* table, int16_t message, FormWord p,
                                                         FormWord q) -> FormWord {
        // Answered before the state is looked up, because the columns may be asked for while the
        // window is being created and w->form is still null. Other messages get 0 until the form
        // is there.
        if (message == TableMsg::kBuild)
            return TableSetOffsets(table, int32_t(p), columnBindings());
        const std::shared_ptr<DepositWindow> window = weak.lock();
        return window && window->form ? DepositTableProc(window->form, table, message, p, q) : 0;
    };
    body.rowPrototype = std::make_shared<TableRow<DepositRow>>();
    return body;
}

FormBuildArgs buildArgs(const std::shared_ptr<DepositWindow>& w) {
    using B = FODataBinder;
    // Several fields share a tag, such as 5 for the three accounts, so the tag alone does not tell
    // which field an entry serves. Keep the sequence of these calls when adding or moving one.
    FormBuildArgs args;
    args.tag(5).binder(B::sourceLineBinder(&TargetFields::accnt, QStringLiteral("accnt")));
    // The header date belongs to the transaction's master fields: located, so that the base is the
    // transaction.
    args.tag(7).binder(B::locatedBinder<TransType, DateType>([](TransType& t) { return &t.date; },
                                                             QStringLiteral("m.date")));
    args.tag(2).binder(B::sourceLineBinder(&TargetFields::memo, QStringLiteral("memo"), 4095));
    args.tag(9).word(int32_t(sizeof(DepositRow))).procedure(gridBody(w)).procedure(FOTableClientProc());
    args.tag(11).binder(B::dataBinderWithData(&TransType::netDeposit, QStringLiteral("depCCFeesBankTotal")));
    args.tag(12).binder(B::dataBinderWithData(&TransType::ccFeeAmt, QStringLiteral("depCCFeesDiff")));
    args.tag(5).binder(B::dataBinderWithData(&TransType::ccFeeAccnt, QStringLiteral("depCCFeesAccnt")));
    args.tag(2).binder(B::dataBinderWithData(&TransType::ccFeeMemo, QStringLiteral("depCCFeesMemo"), 99));
    args.tag(12).binder(B::dataBinderWithData(&TransType::depositSubtotal, QStringLiteral("depLCBSubtotal")));
    args.tag(11).binder(B::dataBinderWithData(&TransType::cashBackAmt, QStringLiteral("depLCBAmount")));
    args.tag(5).binder(B::dataBinderWithData(&TransType::cashBackAccnt, QStringLiteral("depLCBAccnt")));
    args.tag(2).binder(B::dataBinderWithData(&TransType::cashBackMemo, QStringLiteral("depLCBMemo"), 99));
    args.tag(12).binder(B::sourceLineBinder(&TargetFields::amount, QStringLiteral("amount")));
    return args;
}

FormWinProc procOf(const std::shared_ptr<DepositWindow>& w) {
    // The procedure holds the window's state for the form's life.
    return [w](FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
               FormWord d3) { return DepositProc(form, message, object, id, d1, d2, d3); };
}

} // namespace

// One set of callbacks for the whole program, empty until other code fills it. It is read at each
// use, so printers installed after the window opened still count.
DepositPrinters& DepositPrinting() {
    static DepositPrinters printers;
    return printers;
}

// Can be null although the slot is filled, because the form is recorded only when kFWInit arrives.
FormWinType* DepositOpenForm() {
    const std::shared_ptr<DepositWindow>& w = openDeposit();
    return w ? w->form : nullptr;
}

// The form is compared with the open deposit before its ref con is read, since windowOf would
// treat the ref con of another kind of form as a DepositWindow.
TEditType* DepositGetTEdit(FormWinType* form) {
    DepositWindow* w = form && form == DepositOpenForm() ? windowOf(form) : nullptr;
    return w ? w->edit.get() : nullptr;
}

FormWord DepositTableProc(FormWinType* form, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    DepositWindow* w = windowOf(form);
    TransType* t = w ? transOf(*w) : nullptr;
    if (!t)
        return 0;
    switch (message) {
    case TableMsg::kRowCount:
        return DepositRowCount(*t);
    // p is the grid row and q holds the row buffer to fill. A row without a line leaves the buffer
    // as it was.
    case TableMsg::kReadRow:
        if (DepositRow* r = TableRowOf<DepositRow>(q); r && isRowLine(*t, p))
            *r = rowOf(t->targs[size_t(p + 1)]);
        return 0;
    case TableMsg::kStoreRow:
        // Storing a row does not renew the totals; cellChanged does that when an amount is typed.
        // The range test matters here because the index right after the last row belongs to the
        // special line.
        if (const DepositRow* r = TableRowOf<DepositRow>(q); r && isRowLine(*t, p))
            storeRow(*r, t->targs[size_t(p + 1)]);
        return 0;
    case TableMsg::kValidateChoice:
        return validateCell(*w, *t, table, p, q);
    case TableMsg::kValueChanged:
        cellChanged(form, *w, *t, table, p, int(q));
        return 0;
    case TableMsg::kCellFormat:
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertRows(form, *t, table, p, q);
    case TableMsg::kDeleteRows:
        return deleteRows(form, *w, *t, p, q);
    case TableMsg::kRowEmpty:
        if (const DepositRow* r = TableRowOf<DepositRow>(q))
            return rowIsEmpty(*r) ? 1 : 0;
        return 0;
    default:
        return 0;
    }
}

FormWord DepositProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                     FormWord) {
    // Closing releases nothing yet: the state is still needed for later messages and goes with
    // kFWDeleted.
    if (message == kFMClose)
        return 0;
    DepositWindow* w = windowOf(form);
    if (message == kFWDeleted) {
        // The window goes, and its lock with it; nothing reaches the state from here on.
        std::shared_ptr<DepositWindow> owned = std::move(openDeposit());
        // The slot was emptied into a local first, so a new deposit can be opened at once while
        // this object lasts to the end of the block. Setting form to null stops timers and grid
        // messages that can still reach the state.
        if (w) {
            w->form = nullptr;
            TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
            // The lock is still here only if the window goes while EditDeposit is creating it.
            // Clearing the string afterwards tells EditDeposit that the lock has been returned.
            if (doc && !w->lock.isEmpty())
                doc->returnFeatureLock(w->lock);
            w->lock.clear();
        }
        FormWinSetRefCon(form, nullptr);
        return 0;
    }
    if (!w || !w->edit || !w->connection)
        return 0;
    return dispatch(form, *w, message, id, d1, d2);
}

// Another deposit asked for while the form is open (Edit Transaction elsewhere): the open one is offered for
// saving first, then the form shows the one asked for. The same deposit, or a plain new one, only comes
// forward.
namespace {
void showInOpenDeposit(FormWinType* open, const std::shared_ptr<TEditType>& edit, uint32_t recNum) {
    const std::shared_ptr<DepositWindow> w = openDeposit();
    const bool given = edit && edit->prefilled && edit->newT;
    // A buffer filled by the caller is shown even for record 0 or for the record already open;
    // without one, those two cases end here.
    if (!w || !w->edit || (!given && (recNum == 0 || FormWinGetRecNo(open) == recNum)))
        return;
    if (!EmptyTEditWindow(FormWinGetWindow(open)))
        return;
    if (given) {
        // Copied into the existing buffer because the open form and its procedure work on w->edit.
        // The flag and the connection are set after the copy, so the window keeps its own
        // connection whatever the caller's buffer held.
        TEditCopy(*w->edit, *edit);
        w->edit->prefilled = true;
        w->edit->connection = w->connection;
    }
    w->prefilled = given && recNum == 0;
    // Has to come before the restart, because load reads the record number from the form.
    FormWinSetRecNo(open, recNum);
    FormWinRestart(open, 0);
}
} // namespace

// Returns null when nothing could be opened: no company file, no lock, no connection or no window.
// After the lock has been granted, each way out either hands it to the window or returns it.
TFWindowRef EditDeposit(std::shared_ptr<TEditType> edit, uint32_t recNum) {
    if (FormWinType* open = DepositOpenForm()) {
        if (TFWindowRef window = FormWinGetWindow(open)) {
            showInOpenDeposit(open, edit, recNum);
            ChooseWindow(window);
            return window;
        }
        return nullptr;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store())
        return nullptr;
    const QString lock = doc->requestFeatureLock(kDepositLock);
    if (lock.isEmpty())
        return nullptr;
    try {
        auto w = std::make_shared<DepositWindow>();
        w->lock = lock;
        w->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
        w->edit = edit ? std::move(edit) : NewTEditType();
        if (!w->connection || !w->edit) {
            doc->returnFeatureLock(lock);
            return nullptr;
        }
        w->edit->connection = w->connection;
        w->edit->view = kDepositView;
        // A filled buffer with a record number is still a stored deposit, so the flag counts only
        // together with record 0.
        w->prefilled = w->edit->prefilled && recNum == 0;
        // Only a starting value, set when the buffer already has its bank line. For a new deposit
        // load replaces it if the preferences name an account that may be used.
        if (!w->prefilled && w->edit->newT && w->edit->newT->lastTarg >= 0)
            w->edit->newT->targs[0].accnt = GetNewSourceAccnt(*w->connection, kDepositView);
        // The slot is filled before the form is created, because willRun and paymentsChanged take
        // their weak pointers from it and would otherwise find no state.
        openDeposit() = w;
        FormWinType* form = FormWinCreate(nullptr, kDepositFormID, procOf(w), FormDataRef(), recNum, nullptr,
                                          0, 0, w.get(), false, nullptr, buildArgs(w));
        TFWindowRef window = form ? FormWinGetWindow(form) : nullptr;
        if (!window) {
            // Emptied only if it still holds this state, since kFWDeleted may have cleared it
            // during the creation.
            if (openDeposit() == w)
                openDeposit().reset();
            // A form that went on the way returned the lock itself.
            if (!w->lock.isEmpty())
                doc->returnFeatureLock(lock);
            return nullptr;
        }
        // The window holds the lock from here on and returns it when it closes.
        w->lock.clear();
        doc->storeFeatureLock(lock, window);
        return window;
    } catch (...) {
        openDeposit().reset();
        doc->returnFeatureLock(lock);
        throw;
    }
}

void InstallDepositForm() {
    // Makes EditDeposit the opener for the deposit view, so callers that know only a view number
    // can reach it.
    SetOtherFormOpener(kDepositView, [](int16_t, std::shared_ptr<TEditType> edit, uint32_t recNum) {
        return EditDeposit(std::move(edit), recNum);
    });
    SalesHooks().depositHasPayments = [](const TransType& trans) {
        // Each question opens a connection of its own, so it can be asked without a deposit
        // window. When none can be had the answer is false.
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        return connection && DepositHasPayments(*connection, trans);
    };
}
