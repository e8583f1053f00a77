// The pay-bills form procedure, its grid and footer, and its opening with the feature lock.

#include "purchases/PayBillForm.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "controls/SheetWindow.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/values/DateExt.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "forms/LockedFormWindow.h"
#include "lists/engine/EdListIndex.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillRecord.h"
#include "records/ByteOrder.h"
#include "registers/RegWindows.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "users/UsersMgr.h"

namespace {

constexpr int32_t kOpenAPRegisterCommand = 142;
constexpr int16_t kBillView = 9;
constexpr int32_t kNewUndoSnapshotCommand = 110;
// A click on a cell that takes no typing (parameter: the point; second: 1 for a double click).
constexpr int16_t kTableMsgCellClicked = 42;
// Set as the balance object's format while paying by card; showPayMethod puts the format back to 0
// for checks.
constexpr uint32_t kFormatNegated = 4;
// Compared with the low 16 bits of a list notice's lData1, as kAccntsList is.
constexpr int16_t kTermsListID = 6;
constexpr int16_t kAccntsList = 1;
// The grid's footer fields after its label: total amount, amount due, amount paid.
constexpr int16_t kFooterFields = 3;

using PayBillWindow = LockedFormWindow<PayBill>;

// Called as hPayBill(), it gives the holder of the one window. The table procedures receive only a
// table, so they reach the state and the form through it.
constexpr auto hPayBill = sheetwindow::Held<PayBillWindow>;

// The undo copy: every choice of the window but its rows, which undoing lists again.
using PayBillUndo = sheetwindow::ChoicesUndo<PayBill, &PayBill::sortBy, &PayBill::accnt, &PayBill::apAccnt,
                                             &PayBill::accntType, &PayBill::dueDate, &PayBill::checkDate,
                                             &PayBill::printChecks, &PayBill::showAllBills>;

// Takes the copy that undo returns to, from the state as it is at the call. Call it once the
// choices have settled: at opening after the accounts are set, at a restart after the rows are
// listed, and when the undo snapshot command arrives.
void PayBillSetupUndo(FormWinType* form, const PayBill& state) {
    FormWinSetUndoInfo(form, std::make_shared<PayBillUndo>(state), uint16_t(sizeof(PayBill)));
}

// May be null, so callers test the result before they touch the grid.
PeloraTable* gridOf(FormWinType* form) {
    return FormTableGrid(form, kPayBillGridObj);
}

constexpr TableColumns<PayBillRow> bind{};

} // namespace

// The entries stand in the order of the PayBillColumn values, from kPayBillPaidCol (0) to
// kPayBillPayCol (7). Code elsewhere addresses cells by those values, so a column added or moved
// here must be changed there too.
std::vector<TableBinding> PayBillColumnBindings() {
    return {bind(TableColumnOp::kCheck, &PayBillRow::paid, "paid"),
            bind(21, &PayBillRow::dueDate, "dueDate"),
            bind(40, &PayBillRow::vendor, "vendor"),
            bind(1, &PayBillRow::billNo, "billNo"),
            bind(12, &PayBillRow::billAmt, "billAmt"),
            bind(12, &PayBillRow::amtDue, "amtDue"),
            bind(21, &PayBillRow::discDate, "discDate"),
            bind(11, &PayBillRow::amtPaid, "amtPaid")};
}

// Works on a copy, so the state keeps the payable line's sign. A bill of -500 with -300 still due
// shows as 500 and 300; a credit of 80 shows as -80. The discount is left alone because the row
// already holds it as a positive amount.
PayBillRow PayBillShownRow(const PayBillRow& r) {
    PayBillRow s = r;
    s.billAmt = -r.billAmt;
    s.amtDue = -r.amtDue;
    s.amtPaid = -r.amtPaid;
    return s;
}

void PayBillRedrawPayCells(PeloraTable* table, int32_t row, const PayBillRow* current) {
    if (!table)
        return;
    // A row that is not being edited has no editors to update; marking its cells for drawing is
    // enough.
    if (row != table->textRow) {
        // One bit for each column: check mark 0, amount due 5 and amount paid 7 give 1 + 32 + 128
        // = 161.
        TableRedrawFields(table, 1 << kPayBillPaidCol | 1 << kPayBillAmtDueCol | 1 << kPayBillPayCol, row);
        return;
    }
    // The open row is filled before its columns are reported as changed, so that they are drawn
    // from the new amounts. With no current row the open one keeps what it holds.
    PayBillRow* open = sheetwindow::OpenRow<PayBillRow>(table);
    if (open && current)
        *open = PayBillShownRow(*current);
    for (int16_t column : {kPayBillPaidCol, kPayBillAmtDueCol, kPayBillPayCol})
        TableDataChanged(table, column);
}

namespace {

// The row's cells drawn again after the window's state changed it.
void redrawPayCells(PeloraTable* table, int32_t row) {
    // The row number may be -1 or lie beyond a list that has become shorter, so it is checked
    // against the state before the row's address is taken.
    const PayBill* state = PayBillCurrent();
    const bool listed = state && row >= 0 && size_t(row) < state->rows.size();
    PayBillRedrawPayCells(table, row, listed ? &state->rows[size_t(row)] : nullptr);
}

// The balance is worked out before checkBalShown is read, so the label and the amount appear or
// disappear together according to the current account and user.
void refreshCheckBal(FormWinType* form, PayBill& state) {
    PayBillRecalcCheckBal(state);
    if (state.checkBalShown) {
        FormWinShowMultObj(form, {kPayBillBalLabelObj, kPayBillCheckBalObj, kPayBillBalLabel2Obj});
        FormWinRefreshObj(form, kPayBillCheckBalObj);
    } else {
        FormWinHideMultObj(form, {kPayBillBalLabelObj, kPayBillCheckBalObj, kPayBillBalLabel2Obj});
    }
}

// Run after anything that changes what is chosen. The totals come first because the footer reads
// them from the state; the button title, the proposed payment date and the balance are then
// brought into line with the same choice.
void refreshTotals(FormWinType* form, PayBill& state) {
    PayBillRecalcTotals(state);
    if (PeloraTable* grid = gridOf(form)) {
        // Field 0 is the footer's label, which does not change, so the loop runs from 1 to 3.
        for (int16_t f = 1; f <= kFooterFields; ++f)
            TableFtrDataChanged(grid, f);
    }
    FormWinSetObjTitle(form, kPayBillSelectAllObj, PayBillSelectButtonTitle(state));
    // The payment date is redrawn only when it really moved; a date the user typed stays as it is.
    if (PayBillProposeCheckDate(state))
        FormWinRefreshObj(form, kPayBillCheckDateObj);
    refreshCheckBal(form, state);
}

// Every row drawn again (the rows were listed, sorted or changed by a notice).
void redrawRows(FormWinType* form, PayBill& state) {
    if (PeloraTable* grid = gridOf(form))
        TableReinit(grid);
    refreshTotals(form, state);
}

// For changes in which bills are listed, such as the due date or the payable account. It discards
// selections, amounts paid and discounts, so a change that only reorders or redraws the rows must
// not come through here.
void rebuild(FormWinType* form, PayBill& state) {
    PayBillInitList(state);
    redrawRows(form, state);
}

// The payable-account choice shows only when there is a choice.
void setMultiAP(FormWinType* form, PayBill& state) {
    // This can replace apAccnt as well as set multiAP, which is why the account object is
    // refreshed below even when its visibility has not changed.
    PayBillSetMultiAP(state);
    if (state.multiAP)
        FormWinShowMultObj(form, {kPayBillAPAccntObj, kPayBillAPLabelObj});
    else
        FormWinHideMultObj(form, {kPayBillAPAccntObj, kPayBillAPLabelObj});
    FormWinRefreshObj(form, kPayBillAPAccntObj);
}

// Check or card: the pay-from account's kind and default, the balance's label and sign, and whether the
// checks' numbering may be chosen.
void showPayMethod(FormWinType* form, PayBill& state) {
    const bool card = state.accntType == 1;
    // The account object has a view for each kind: accntType 0 selects view 1 and accntType 1
    // selects view 2.
    if (FormObj* accnt = FormWinGetObj(form, kPayBillAccntObj))
        accnt->changeView(int16_t(state.accntType + 1));
    FormWinRefreshObj(form, kPayBillAccntObj);
    FormWinSetObjTitle(form, kPayBillBalLabelObj, GetIndNSString(4500, card ? 20 : 19));
    // Choosing a card also ends printing in the state, so the two numbering choices are redrawn
    // before they are disabled.
    FormWinRefreshObj(form, kPayBillToPrintObj);
    FormWinRefreshObj(form, kPayBillAssignObj);
    if (card)
        FormWinDisableMultObj(form, {kPayBillToPrintObj, kPayBillAssignObj});
    else
        FormWinEnableMultObj(form, {kPayBillToPrintObj, kPayBillAssignObj});
    FormWinSetObjFormat(form, kPayBillCheckBalObj, card ? kFormatNegated : 0);
}

// Chooses the pay-from account for the kind and then shows it. Undo calls showPayMethod alone,
// since choosing again could replace the account it has just restored.
void setAccnt(FormWinType* form, PayBill& state) {
    PayBillSetAccnt(state);
    showPayMethod(form, state);
}

// With all bills listed the due date limits nothing, so it cannot be edited until the limit is
// chosen again.
void followShowAll(FormWinType* form, const PayBill& state) {
    if (state.showAllBills)
        FormWinDisableObj(form, kPayBillDueDateObj);
    else
        FormWinEnableObj(form, kPayBillDueDateObj);
}

// Prepares a new window. The accounts are settled and shown before the undo copy is taken, so
// undoing returns to these defaults and not to an account still unset. The totals come last, when
// the grid is there to show them.
FormWord open(FormWinType* form, PayBillWindow& w) {
    w.form = form;
    PayBill& state = *w.state;
    FormMgrSetConnection(FormWinGetMgr(form), state.connection.get());
    setMultiAP(form, state);
    setAccnt(form, state);
    followShowAll(form, state);
    FormWinSetObjTitle(form, kPayBillSelectAllObj, PayBillSelectButtonTitle(state));
    // Changes from the live list reach the window through this callback. It holds the form and a
    // reference to the state, so release must clear it before either goes away.
    state.rowsChanged = [form, &state] { redrawRows(form, state); };
    PayBillSetupUndo(form, state);
    if (PeloraTable* grid = sheetwindow::ShowGrid(form, kPayBillGridObj, kPayBillPaidCol)) {
        // Covers columns 1 to 6, the facts of the bill; the check mark (0) and the amount paid (7)
        // are left out because the user works in those.
        for (int16_t c = kPayBillDueCol; c <= kPayBillDiscDateCol; ++c)
            TableDisableColumn(grid, c, false);
    }
    refreshTotals(form, state);
    return 0;
}

// Reacts according to how far a change reaches: sorting keeps the listed rows and their choices,
// the pay-from account touches only the balance, while a new due date or payable account lists the
// rows again and loses the choices.
FormWord objectChanged(FormWinType* form, PayBill& state, int16_t id) {
    switch (id) {
    case kPayBillSortObj:
        PayBillResort(state);
        redrawRows(form, state);
        break;
    case kPayBillAccntObj:
        refreshCheckBal(form, state);
        break;
    case kPayBillDueDateObj:
        rebuild(form, state);
        break;
    case kPayBillCheckDateObj: {
        // The closing date is asked of each new date; a refusal is asked again at the save.
        const QDate date = DateToQDate(state.checkDate);
        state.dateAllowed = PasswordTransAvailable(6, 0, date, date);
        break;
    }
    case kPayBillAPAccntObj:
        rebuild(form, state);
        break;
    case kPayBillGridObj:
        refreshTotals(form, state);
        break;
    default:
        break;
    }
    return 0;
}

// A bill chosen whose date is after the payment date: said, with the keyboard in the payment date. Checks
// numbered in the sheet carry their own dates in the rows.
bool refusedEarlyPayment(FormWinType* form, const PayBill& state) {
    // With numbers assigned in the sheet the rows' billDate holds the check's date and no longer
    // the bill's, so the comparison would mean nothing and is left out. Otherwise a bill dated 5
    // March with a payment date of 1 March is refused, and one dated 1 March passes.
    const PayBillRow* early = state.userAssignsNumbers ? nullptr : PayBillPaidBeforeItsDate(state);
    if (!early)
        return false;
    const QString billDate = DateToNSString(early->billDate);
    // The three texts go into one arg call, which replaces the markers in a single pass; a percent
    // sign with a digit in a vendor's name is therefore not taken for a marker.
    WarnMsg(QStringLiteral("The payment date %1 is before the date of %2 (%3). Change the payment date to "
                           "%3 or later, or leave the bill unpaid.")
                .arg(DateToNSString(state.checkDate), PayBillRowBillText(state, *early), billDate));
    FormWinSelectObj(form, kPayBillCheckDateObj, kFocusTypeMove);
    return true;
}

// Numbering checks now asks the sheet; a date the payment cannot take is refused before it is asked. A
// sheet cancelled leaves the rows as they were, holding the bills' own dates.
bool assignCheckNumbers(FormWinType* form, PayBill& state, bool* any) {
    // The date is tested before the sheet opens because afterwards the rows may carry check dates
    // in place of bill dates.
    if (refusedEarlyPayment(form, state)) {
        // A bill is chosen: the window stays.
        if (any)
            *any = true;
        return false;
    }
    if (AssignCheckNumbers(state, any))
        return true;
    // Without this the save would take the rows' bill numbers and bill dates for check numbers and
    // check dates, and the early-payment test would be skipped.
    state.userAssignsNumbers = false;
    return false;
}

// Pay (51) and pay-and-stay (54): numbering checks now asks the sheet first.
FormWord payCommand(FormWinType* form, PayBill& state, int16_t id) {
    // Only checks that are not left for printing need the sheet; card payments and checks to be
    // printed go straight on.
    const bool assignNow = state.accntType == 0 && !state.printChecks;
    if (id == kOKButtonID) {
        bool any = false;
        // A numbering that stopped has two answers: 1 keeps the window when something is chosen,
        // and -2 is given when no row has an amount to pay.
        if (assignNow && !assignCheckNumbers(form, state, &any))
            return any ? 1 : -2;
        return -3;
    }
    // Pay-and-stay with nothing chosen only beeps. Something is therefore chosen by the time the
    // sheet is asked, so the caller needs no answer about that and passes nullptr.
    if (!PayBillIsDirty(state)) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    if (assignNow && !assignCheckNumbers(form, state, nullptr))
        return 1;
    // Saved, then the window starts again with the paid bills gone.
    return -0x20004;
}

FormWord objectCommand(FormWinType* form, PayBill& state, int16_t id) {
    switch (id) {
    case kOKButtonID:
    case kPayBillPayAndStayObj:
        return payCommand(form, state, id);
    case kPayBillSelectAllObj:
        // This changes rows in the state only. TableInval has the grid drawn again, but the row
        // being edited keeps its own copy and has to be given the new amounts separately.
        PayBillSelectAll(state);
        if (PeloraTable* grid = gridOf(form)) {
            TableInval(grid);
            redrawPayCells(grid, grid->textRow);
        }
        refreshTotals(form, state);
        return 0;
    case kPayBillByCheckObj:
    case kPayBillByCardObj:
        // The kind is already in accntType, which both buttons are bound to; what follows from it
        // is the account, the labels and the balance.
        setAccnt(form, state);
        refreshCheckBal(form, state);
        return 0;
    case kPayBillDiscountObj: {
        PeloraTable* grid = gridOf(form);
        // Without a grid the row is -1, which PayBillDiscount answers with its message about a
        // missing row.
        const int32_t row = grid ? grid->textRow : -1;
        PayBillDiscount(state, row);
        // Redrawn whether or not the dialog changed anything, then the row is selected again at
        // its check mark.
        if (grid && row >= 0) {
            TableInval(grid);
            redrawPayCells(grid, row);
            grid->selectRow(row, true, kPayBillPaidCol);
        }
        refreshTotals(form, state);
        return 0;
    }
    // The two buttons share showAllBills, so either one may have changed it and both are handled
    // alike.
    case kPayBillDueOnObj:
    case kPayBillShowAllObj:
        followShowAll(form, state);
        rebuild(form, state);
        return 0;
    default:
        return 0;
    }
}

// Keeps the window in step with changes made elsewhere. The notice numbers are looked up once, at
// the first call, and kept in statics.
FormWord notice(FormWinType* form, PayBill& state, FormWord number, const FormNotify* n) {
    static const FormWord kBalanceChanged = GetNotifyEnum(u"NOTIFY_ACCNTBALCHANGED");
    static const FormWord kLevelChanged = GetNotifyEnum(u"NOTIFY_PASSWORDLEVELCHANGE");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    // One balance read: cheaper than telling which account the notice names.
    if ((number == kBalanceChanged && !state.saving) || number == kLevelChanged) {
        refreshCheckBal(form, state);
        return 0;
    }
    if ((number != kListChanged && number != kListDeleted) || !n)
        return 0;
    // lData1 packs two numbers: the list in the low 16 bits and the item in the high 16. A value
    // of 0x00050006 means item 5 of list 6, the terms.
    const auto list = int16_t(n->lData1 & 0xFFFF);
    if (list == kTermsListID) {
        // Only discount dates change here, so the grid is redrawn without listing the bills again
        // and the user's choices survive.
        PayBillTermsChanged(state, int16_t((n->lData1 >> 16) & 0xFFFF));
        if (PeloraTable* grid = gridOf(form))
            TableInval(grid);
    } else if (list == kAccntsList) {
        // The rows are listed again only if the payable account itself was replaced; any other
        // edit of the accounts list would otherwise cost the user the selections made so far.
        const int16_t was = state.apAccnt;
        setMultiAP(form, state);
        if (state.apAccnt != was)
            rebuild(form, state);
    }
    return 0;
}

// Answers 0 when the form may be recorded and 1 when it may not. The account is tested here first
// so that the keyboard can be put in its field.
FormWord validate(FormWinType* form, PayBill& state) {
    if (state.accnt == 0) {
        WarnMsg(2000, 168);
        FormWinSelectObj(form, kPayBillAccntObj, kFocusTypeMove);
        return 1;
    }
    if (!PayBillValidate(state)) {
        // A discount without its account: the dialog was opened on the row.
        redrawRows(form, state);
        return 1;
    }
    // Asked here as well because card payments and checks to be printed never pass through
    // assignCheckNumbers.
    return refusedEarlyPayment(form, state) ? 1 : 0;
}

// Answers 1 for a command it carried out and 0 for one it leaves to others. The register needs a
// payable account, so without one the command is not taken.
FormWord menuCommand(FormWinType* form, PayBill& state, int32_t command) {
    if (command == kNewUndoSnapshotCommand) {
        PayBillSetupUndo(form, state);
        return 1;
    }
    if (command == kOpenAPRegisterCommand && state.apAccnt > 0) {
        RegAccnt(state.apAccnt);
        return 1;
    }
    return 0;
}

FormWord dispatch(FormWinType* form, PayBillWindow& w, int16_t message, int16_t id, FormWord d1,
                  FormWord d2) {
    PayBill& state = *w.state;
    switch (message) {
    case kFMValidateForm:
        return validate(form, state);
    // PayBillSave gives 0 when it recorded the payments or had nothing to record, and 3 when it
    // was refused or failed.
    case kFMSave:
        // A refused closing date or payment keeps the window with what was chosen.
        return PayBillSave(state);
    case kFMObjCommand:
        return objectCommand(form, state, id);
    case kFMIsDirty:
        return PayBillIsDirty(state) ? 1 : 0;
    case kFMObjChanged:
        return objectChanged(form, state, id);
    case kFMUndoneChanges:
        // The choices came back from the undo copy: the objects show them, the rows are listed again.
        state.proposedCheckDate = state.checkDate;
        setMultiAP(form, state);
        showPayMethod(form, state);
        followShowAll(form, state);
        FormWinRefresh(form);
        rebuild(form, state);
        return 1;
    case kFMRestart:
        // After pay-and-stay and every other restart: listed again from the store.
        sheetwindow::Reconnect(form, state.connection.get());
        // The numbers typed for the last payments must not carry over to the next ones.
        state.userAssignsNumbers = false;
        rebuild(form, state);
        PayBillSetupUndo(form, state);
        return 0;
    case kFWNotice:
        return notice(form, state, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMMenuCommand:
        return menuCommand(form, state, int32_t(d1));
    case kFMValidateMenuItem: {
        // Only the payable account's register opens from here, and not while a modal window is up.
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        // This window being the key window does not count as a modal one in the way; only another
        // form that is modal disables the command.
        FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
        const bool modalUp = key && key != form && FormWinIsModal(key);
        return item && item->tag == kOpenAPRegisterCommand && !modalUp ? 1 : 0;
    }
    case kFWSaveDesktop:
    case kFWBatchCommand:
        return *sheetwindow::DesktopAnswer(form, message,
                                           [] { return PayBillBatchHandler().NewBatchCommand(); });
    case kFMAskSave:
        // With d2 at 0 the answer is 1 and the user is not asked.
        return d2 == 0 ? 1 : YesNoCancelMsg(4900, 32, 33, true, FormWinGetWindow(form));
    case kFWJoinsDesktop:
        return 1;
    default:
        return 0;
    }
}

// The callback goes first: a notice arriving during the release would otherwise redraw a form that
// is being taken down.
void release(FormWinType* form) {
    if (PayBillWindow* w = hPayBill().get(); w && w->state)
        w->state->rowsChanged = nullptr;
    PayBillWindow::release(hPayBill(), form);
}

// The amount typed in the current row's amount-paid cell, in display sign; 0 takes it, 1 refuses it.
FormWord validateAmountPaid(PeloraTable* table, PayBill& state, FormWord p, FormWord q) {
    // Null means there is no amount to judge in this message, for instance when it concerns
    // another column, and the entry is let through.
    const BalType* amount = sheetwindow::ChoiceAmount(table, state.rows, kPayBillPayCol, p, q);
    if (!amount)
        return 0;
    // The high half of p tells whether a refusal may show its warning. An accepted amount is
    // already in the state's row when this returns.
    const bool ok = PayBillSetAmountPaid(state, size_t(table->textRow), *amount, FormHi16(p) != 0);
    // The refused row is unchanged in the state, so drawing from it puts the earlier amount back
    // in the cell.
    if (!ok)
        redrawPayCells(table, table->textRow);
    return ok ? 0 : 1;
}

} // namespace

FormWinType* PayBillFindWindow() {
    return sheetwindow::FormOf(hPayBill());
}

PayBill* PayBillCurrent() {
    return sheetwindow::StateOf(hPayBill());
}

FormWord PayBillFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                         FormWord) {
    // The window's life has three parts here: open fills a new form, dispatch answers its
    // messages, and release lets go of it. Each one finds the window through hPayBill.
    return sheetwindow::FormProc(
        hPayBill(), form, message, [form](PayBill&) { return open(form, *hPayBill()); },
        [&](PayBill&) { return dispatch(form, *hPayBill(), message, id, d1, d2); },
        [form](PayBill&) { release(form); });
}

FormWord PayBillTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // Building needs only the column layout, so it is answered before the state is looked up; the
    // other messages get 0 when no window is open.
    if (message == TableMsg::kBuild)
        return TableSetOffsets(table, int32_t(p), PayBillColumnBindings());
    PayBill* state = PayBillCurrent();
    FormWinType* form = PayBillFindWindow();
    if (!state)
        return 0;
    const auto valid = [state](FormWord row) { return sheetwindow::RowIn(state->rows, row); };
    if (message == TableMsg::kReadRow) {
        if (PayBillRow* r = TableRowOf<PayBillRow>(q); r && valid(p)) {
            PayBillRow& row = state->rows[size_t(p)];
            // The check mark is derived at each read from the amount paid and the discount. A bill
            // of 100 settled by a discount of 100 pays no cash and still counts as paid. It is
            // written into the state's row too, where the save reads it.
            row.paid = IsNonZero(row.amtPaid) || IsNonZero(row.discAmount);
            *r = PayBillShownRow(row);
        }
        return 0;
    }
    // The rows are the unpaid bills: none is added or taken away by hand.
    if (const std::optional<FormWord> answer = sheetwindow::RowsAnswer(state->rows, message, p, q))
        return *answer;
    switch (message) {
    case TableMsg::kStoreRow:
        // The rows are kept current by the cell messages: storing back only keeps what the grid shows.
        return 0;
    case TableMsg::kValidateChoice:
        return validateAmountPaid(table, *state, p, q);
    case TableMsg::kValueChanged:
        // Here p is the row and q the column; only the amount-paid column changes the state.
        if (q == kPayBillPayCol && table && valid(p)) {
            if (PayBillRow* open = sheetwindow::OpenRow<PayBillRow>(table)) {
                // The typed amount is in display sign, as PayBillSetAmountPaid expects. No warning
                // is asked for here, and the open row is then filled from the state, so it shows
                // what was really kept if the amount was refused.
                PayBillSetAmountPaid(*state, size_t(p), open->amtPaid, false);
                *open = PayBillShownRow(state->rows[size_t(p)]);
            }
            redrawPayCells(table, int32_t(p));
            if (form)
                refreshTotals(form, *state);
        }
        return 0;
    case kTableMsgCellClicked:
        // A double click on a row opens its bill.
        if (const auto* at = reinterpret_cast<const QPointF*>(p); at && q == 1 && table) {
            // A point below the last row gives no listed row, which the check on the next line
            // catches.
            const int32_t row = ListPointToItem(*table, *at);
            if (valid(row)) {
                const PayBillRow& r = state->rows[size_t(row)];
                EditTrans(r.master, r.sourceLine, kBillView, nullptr, 0, 0, nullptr);
                return 1;
            }
        }
        return 0;
    case TableMsg::kCheckToggled:
        if (table && valid(table->textRow)) {
            // The toggle works on the state; both copies the grid holds, the row passed in q and
            // the open row, are then filled from it.
            PayBillToggleRow(*state, size_t(table->textRow));
            if (PayBillRow* r = TableRowOf<PayBillRow>(q))
                *r = PayBillShownRow(state->rows[size_t(table->textRow)]);
            redrawPayCells(table, table->textRow);
            if (form)
                refreshTotals(form, *state);
        }
        return 0;
    default:
        return 0;
    }
}

FormWord PayBillTableFtrProc(PeloraTable* table, int16_t message, FormWord p, FormWord) {
    // The fields are given in footer order, so total amount, amount due and amount paid are fields
    // 1, 2 and 3, the ones refreshTotals reports as changed.
    return sheetwindow::TotalsFooter<PayBill>(table, message, p, PayBillCurrent(),
                                              {{&PayBill::totalAmount, "totalAmount"},
                                               {&PayBill::amtDue, "amtDue"},
                                               {&PayBill::amtPaid, "amtPaid"}});
}

namespace {

// Each entry belongs to the bound object at the same place in the form, so adding, dropping or
// swapping one shifts every entry after it.
FormBuildArgs buildArgs(PayBill& state) {
    const auto binder = sheetwindow::StateBinder(FormDataRef::of(&state));
    const FOTableBody body = sheetwindow::GridBody<PayBillRow>(&PayBillTableProc);
    // In the order of the form's bound objects.
    FormBuildArgs args;
    args.tag(7).binder(binder(&PayBill::checkDate, "checkDate"));
    args.tag(5).binder(binder(&PayBill::apAccnt, "apAccnt"));
    // Given twice because two objects, by check and by card, share the one field; printChecks and
    // showAllBills are paired in the same way.
    args.tag(24).binder(binder(&PayBill::accntType, "accntType"));
    args.tag(24).binder(binder(&PayBill::accntType, "accntType"));
    args.tag(5).binder(binder(&PayBill::accnt, "accnt"));
    args.tag(24).binder(binder(&PayBill::printChecks, "printChecks"));
    args.tag(24).binder(binder(&PayBill::printChecks, "printChecks"));
    args.tag(24).binder(binder(&PayBill::showAllBills, "showAllBills"));
    args.tag(24).binder(binder(&PayBill::showAllBills, "showAllBills"));
    args.tag(7).binder(binder(&PayBill::dueDate, "dueDate"));
    args.tag(34).binder(binder(&PayBill::sortBy, "sortBy"));
    // The grid is bound to no single field. It takes the size of a row, the procedure for its body
    // and the one for its footer.
    args.tag(9)
        .word(int32_t(sizeof(PayBillRow)))
        .procedure(body)
        .procedure(FOTableClientProc(&PayBillTableFtrProc));
    args.tag(12).binder(binder(&PayBill::checkBal, "checkBal"));
    return args;
}

} // namespace

void DoPayBill(bool showAll) {
    // The state is made in the callback, from the connection handed to it, so showAll matters only
    // when a new state is created.
    PayBillWindow::open(
        hPayBill(), kPayBillCommand, kPayBillFormID, &PayBillFormProc,
        [showAll](std::shared_ptr<store::TFCoreDataAccess> c) { return PayBillNew(std::move(c), showAll); },
        buildArgs);
}

void PayBillInitMod() {
    sheetwindow::MakeHeld<PayBillBatchHandler>();
}
