// The pay-sales-tax form procedure, its grid and footer, and its opening with the feature lock.

#include "sales/other/PayTaxForm.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "controls/SheetWindow.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/LockedFormWindow.h"
#include "records/ByteOrder.h"
#include "sales/other/PayTax.h"
#include "store/TFCoreDataAccessHelper.h"

namespace {

using PayTaxWindow = LockedFormWindow<PayTax>;

// The single holder of the open window, through which the form procedure, PayTaxFindWindow and
// PayTaxCurrent reach the form and its state.
constexpr auto hPayTax = sheetwindow::Held<PayTaxWindow>;

// The copy the open window's changes are measured against.
PayTax& payTaxUndo() {
    // One copy is enough for the one held window: open overwrites it with the fresh state, and a
    // successful save brings it up to date.
    static PayTax undo;
    return undo;
}

PeloraTable* gridOf(FormWinType* form) {
    return FormTableGrid(form, kPayTaxGridObj);
}

constexpr TableColumns<PayTaxRow> bind{};

// In column order: pay mark, item, agency, amount due, amount paid.
std::vector<TableBinding> columnBindings() {
    // The place in this list is the column number that kPayTaxPaid and kPayTaxPay stand for, also
    // as bits in the redraw masks, so a column moved here needs those constants changed too.
    return {bind(TableColumnOp::kCheck, &PayTaxRow::paid, "paid"), bind(56, &PayTaxRow::item, "item"),
            bind(40, &PayTaxRow::taxVendor, "taxVendor"), bind(12, &PayTaxRow::amtDue, "amtDue"),
            bind(11, &PayTaxRow::amtPaid, "amtPaid")};
}

// Decides whether the form is dirty. The balance, dateAllowed and selectAllShowing are left out,
// so a balance changed elsewhere does not count as the user's change. The four-iterator std::equal
// also answers false for row lists of different lengths.
bool sameState(const PayTax& a, const PayTax& b) {
    const auto sameRow = [](const PayTaxRow& x, const PayTaxRow& y) {
        return x.paid == y.paid && x.item == y.item && x.taxVendor == y.taxVendor && x.amtDue == y.amtDue &&
               x.amtPaid == y.amtPaid;
    };
    return a.accnt == b.accnt && a.checkDate == b.checkDate && a.printChecks == b.printChecks &&
           a.taxDate == b.taxDate && a.amtDue == b.amtDue && a.amtPaid == b.amtPaid &&
           std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), b.rows.end(), sameRow);
}

// The select-all button's title, the ending balance and whether it shows.
void refreshCheckBal(FormWinType* form, PayTax& state) {
    PayTaxRecalcCheckBal(state);
    if (state.checkBalShown) {
        FormWinShowMultObj(form, {9908, kPayTaxCheckBalObj, 9909});
        FormWinRefreshObj(form, kPayTaxCheckBalObj);
    } else {
        FormWinHideMultObj(form, {9908, kPayTaxCheckBalObj, 9909});
    }
}

void refreshTotals(FormWinType* form, PayTax& state) {
    // The total is summed first because the footer and the balance both read it. Only footer field
    // 2, the amount paid, is refreshed, since choosing rows does not alter what is due.
    PayTaxRecalcTotals(state);
    if (PeloraTable* grid = gridOf(form)) {
        TableFtrDataChanged(grid, 2);
    }
    FormWinSetObjTitle(form, kPayTaxSelectAllObj, PayTaxSelectButtonTitle(state));
    refreshCheckBal(form, state);
}

// The rows gathered again: a new snapshot of what is owed through the tax date.
void regather(FormWinType* form, PayTax& state) {
    PayTaxInitList(state);
    state.selectAllShowing = true;
    if (PeloraTable* grid = gridOf(form)) {
        // The new rows may differ in number from the old, so the grid is set up again and both
        // footer totals are refreshed.
        TableReinit(grid);
        TableFtrDataChanged(grid, 1);
        TableFtrDataChanged(grid, 2);
    }
    refreshTotals(form, state);
}

FormWord open(FormWinType* form, PayTaxWindow& w) {
    w.form = form;
    PayTax& state = *w.state;
    FormMgrSetConnection(FormWinGetMgr(form), state.connection.get());
    FormWinSetObjTitle(form, kPayTaxSelectAllObj, PayTaxSelectButtonTitle(state));
    // The copy is taken before the user can change anything, so kFMIsDirty answers 0 for a window
    // just opened.
    payTaxUndo() = state;
    FormWinSetUndoInfo(form, std::make_shared<FormUndoCopy<PayTax>>(payTaxUndo()), uint16_t(sizeof(PayTax)));
    refreshCheckBal(form, state);
    if (PeloraTable* grid = sheetwindow::ShowGrid(form, kPayTaxGridObj, kPayTaxPaid)) {
        TableFtrDataChanged(grid, 1);
        TableFtrDataChanged(grid, 2);
    }
    return 0;
}

FormWord objectChanged(FormWinType* form, PayTax& state, int16_t id) {
    // The rows do not depend on the pay-from account, so changing it only rereads the balance. A
    // new tax date changes which lines count, so the rows are gathered again and the choices made
    // are lost.
    switch (id) {
    case kPayTaxAccntObj:
        refreshCheckBal(form, state);
        break;
    case kPayTaxCheckDateObj:
        // The closing-date check is asked once the date is left, and again at the save if it refused.
        state.dateAllowed = false;
        break;
    case kPayTaxTaxDateObj:
        regather(form, state);
        break;
    case kPayTaxGridObj:
        refreshTotals(form, state);
        break;
    default:
        break;
    }
    return 0;
}

FormWord notice(FormWinType* form, PayTax& state, FormWord number, const FormNotify* n) {
    static const FormWord kBalanceChanged = GetNotifyEnum(u"NOTIFY_ACCNTBALCHANGED");
    // One balance read: cheaper than telling which account the notice names.
    if (number == kBalanceChanged)
        refreshCheckBal(form, state);
    return 0;
}

// A refused closing date or payment keeps the window with what was chosen.
FormWord save(PayTaxWindow& w) {
    // A successful save becomes the new base for measuring changes, so the form is no longer
    // dirty. After a refusal the copy stays as it was and the choices still count as unsaved.
    const int16_t answer = PayTaxSave(*w.state);
    if (answer == 0)
        payTaxUndo() = *w.state;
    return answer;
}

FormWord dispatch(FormWinType* form, PayTaxWindow& w, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    PayTax& state = *w.state;
    switch (message) {
    case kFMValidateForm:
        if (!PayTaxValidate(state)) {
            FormWinSelectObj(form, kPayTaxAccntObj, kFocusTypeMove);
            return 1;
        }
        return 0;
    case kFMSave:
        return save(w);
    case kFMObjCommand:
        if (id == kPayTaxSelectAllObj) {
            // Selecting can change the whole list, so the grid is redrawn entirely. refreshTotals
            // comes after the flag has flipped, or the button would keep its old title.
            PayTaxSelectAll(state);
            if (PeloraTable* grid = gridOf(form))
                TableInval(grid);
            refreshTotals(form, state);
        }
        return id == kOKButtonID ? -3 : 0;
    case kFMIsDirty:
        return sameState(state, payTaxUndo()) ? 0 : 1;
    case kFMObjChanged:
        return objectChanged(form, state, id);
    case kFMUndoneChanges:
        // After an undo the rows are gathered afresh for the tax date the state now holds, so
        // nothing is chosen.
        regather(form, state);
        return 1;
    case kFMRestart:
        sheetwindow::Reconnect(form, state.connection.get());
        return 0;
    case kFWNotice:
        return notice(form, state, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFWSaveDesktop:
    case kFWBatchCommand:
        // The answer is dereferenced without a check, so another message may join these two cases
        // only if DesktopAnswer answers it.
        return *sheetwindow::DesktopAnswer(form, message,
                                           [] { return PaySalesTaxBatchHandler().NewBatchCommand(); });
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    case kFWJoinsDesktop:
        return 1;
    default:
        return 0;
    }
}

void release(FormWinType* form) {
    PayTaxWindow::release(hPayTax(), form);
}

} // namespace

FormWinType* PayTaxFindWindow() {
    return sheetwindow::FormOf(hPayTax());
}

PayTax* PayTaxCurrent() {
    return sheetwindow::StateOf(hPayTax());
}

FormWord PayTaxFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                        FormWord) {
    // The callbacks take the window from the holder, not the state they are passed, because open
    // has to store the form in it.
    return sheetwindow::FormProc(
        hPayTax(), form, message, [form](PayTax&) { return open(form, *hPayTax()); },
        [&](PayTax&) { return dispatch(form, *hPayTax(), message, id, d1, d2); },
        [form](PayTax&) { release(form); });
}

FormWord PayTaxTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // The column layout needs no state, so it is answered before the state is looked up; the
    // messages after it get 0 while there is none.
    if (message == TableMsg::kBuild)
        return TableSetOffsets(table, int32_t(p), columnBindings());
    PayTax* state = PayTaxCurrent();
    if (!state)
        return 0;
    const auto valid = [state](FormWord row) { return sheetwindow::RowIn(state->rows, row); };
    // The rows are what is owed: none is added or taken away by hand.
    if (const std::optional<FormWord> answer = sheetwindow::RowsAnswer(state->rows, message, p, q))
        return *answer;
    switch (message) {
    case TableMsg::kStoreRow:
        // The array is kept current by the cell messages: storing back only keeps what the grid shows.
        return 0;
    // The high half of p tells whether a refusal may warn. The cell is redrawn either way, as the
    // kept amount can differ from the typed one: -5 against 80 due leaves the old amount, and an
    // empty cell becomes zero.
    case TableMsg::kValidateChoice: {
        // 0 takes the value, 1 refuses it.
        const BalType* amount = sheetwindow::ChoiceAmount(table, state->rows, kPayTaxPay, p, q);
        if (!amount)
            return 0;
        const bool ok = PayTaxSetAmountPaid(*state, size_t(table->textRow), *amount, FormHi16(p) != 0);
        TableRedrawFields(table, 1 << kPayTaxPay, table->textRow);
        return ok ? 0 : 1;
    }
    case TableMsg::kValueChanged:
        if (q == kPayTaxPay && table && valid(p)) {
            // The open row is a copy. Its amount goes into the state and the state's row comes
            // back whole, so 30 typed on an unmarked row returns with the mark set, and a refused
            // amount returns as the old one.
            if (PayTaxRow* open = sheetwindow::OpenRow<PayTaxRow>(table)) {
                PayTaxSetAmountPaid(*state, size_t(p), open->amtPaid, false);
                *open = state->rows[size_t(p)];
            }
            TableRedrawFields(table, 1 << kPayTaxPaid | 1 << kPayTaxPay, int32_t(p));
        }
        return 0;
    case TableMsg::kCheckToggled:
        if (table && valid(table->textRow)) {
            // The state's row is toggled first and the grid's copies, the row behind q and the
            // open row, are then overwritten from it.
            PayTaxToggleRow(*state, size_t(table->textRow));
            if (PayTaxRow* r = TableRowOf<PayTaxRow>(q))
                *r = state->rows[size_t(table->textRow)];
            // The open row's editors show the new mark and amount: leaving the row writes them back.
            if (PayTaxRow* open = sheetwindow::OpenRow<PayTaxRow>(table))
                *open = state->rows[size_t(table->textRow)];
            TableDataChanged(table, kPayTaxPaid);
            TableDataChanged(table, kPayTaxPay);
        }
        return 0;
    default:
        return 0;
    }
}

FormWord PayTaxTableFtrProc(PeloraTable* table, int16_t message, FormWord p, FormWord) {
    // The order of these fields gives the numbers passed to TableFtrDataChanged: 1 for the amount
    // due, 2 for the amount paid.
    return sheetwindow::TotalsFooter<PayTax>(table, message, p, PayTaxCurrent(),
                                             {{&PayTax::amtDue, "amtDue"}, {&PayTax::amtPaid, "amtPaid"}});
}

namespace {

// The binders refer to the state's own fields, so the state must live as long as the form. Tag 7
// is used twice, for the check date and then the tax date, so their order must be kept.
FormBuildArgs buildArgs(PayTax& state) {
    const auto binder = sheetwindow::StateBinder(FormDataRef::of(&state));
    const FOTableBody body = sheetwindow::GridBody<PayTaxRow>(&PayTaxTableProc);
    FormBuildArgs args;
    args.tag(5).binder(binder(&PayTax::accnt, "accnt"));
    args.tag(7).binder(binder(&PayTax::checkDate, "checkDate"));
    args.tag(6).binder(binder(&PayTax::printChecks, "printChecks"));
    args.tag(7).binder(binder(&PayTax::taxDate, "taxDate"));
    args.tag(9)
        .word(int32_t(sizeof(PayTaxRow)))
        .procedure(body)
        .procedure(FOTableClientProc(&PayTaxTableFtrProc));
    args.tag(12).binder(binder(&PayTax::checkBal, "checkBal"));
    return args;
}

} // namespace

void DoPayTax() {
    // The state is made by the callback from the connection it is handed, and buildArgs then ties
    // the controls to that state.
    PayTaxWindow::open(
        hPayTax(), kPayTaxCommand, kPayTaxFormID, &PayTaxFormProc,
        [](std::shared_ptr<store::TFCoreDataAccess> c) { return PayTaxNew(std::move(c)); }, buildArgs);
}

void SalesTaxInitMod() {
    // This held handler is separate from the temporary one dispatch makes when it needs a batch
    // command.
    sheetwindow::MakeHeld<PaySalesTaxBatchHandler>();
}
