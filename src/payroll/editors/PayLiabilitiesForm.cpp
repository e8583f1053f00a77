// The Pay Liabilities window: form 30550, its grid of liabilities (30555) with the totals in its footer,
// the notices it follows and its opening.

#include "payroll/paychecks/PayLiabilities.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "controls/SheetWindow.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "forms/PickList.h"
#include "lists/engine/EdListTypes.h"
#include "records/ByteOrder.h"
#include "registers/RegWindows.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

namespace {

constexpr int32_t kOpenRegisterCommand = 142;
constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnNoBank = 159, kWarnMarksLost = 170;
constexpr int16_t kQuestions = 10220;
constexpr int16_t kSaveQuestion = 33, kSaveExplanation = 32;
constexpr int16_t kTexts = 10170, kBalanceLabel = 4;
constexpr int16_t kBalanceLabelObj = 30564, kBalanceShownObj = 30565, kEnabledAtOpenObj = 30563;
constexpr int16_t kCheckIcon = 1017;
constexpr uint32_t kCheckColumnFormat = 1;
constexpr int16_t kLiabCheckView = 21;
constexpr FormWord kCloseWindow = -3;
// Together with 0 and 1 these are the answers that steer closing: the close button returns
// kCloseWindow, a save that kept nothing returns kNotSaved, and askSave returns kStayOpen when the
// question was neither yes nor no.
constexpr FormWord kStayOpen = 2;
constexpr FormWord kNotSaved = 3;
constexpr FormWord kRefused = -1;
constexpr int16_t kCloseButton = 51;
constexpr int16_t kReviewObj = 30566, kCreateOnlyObj = 30568;

using PayLiabWindowSlot = sheetwindow::Slot<PayLiab>;

// slot() is the one place the open window is held. The table, footer and notice code reach the
// form and its state through it, so there is a single Pay Liabilities window at a time.
constexpr auto slot = sheetwindow::Held<PayLiabWindowSlot>;

// The choices as the window opened, for undo changes (which list the rows again).
using PayLiabUndo =
    sheetwindow::ChoicesUndo<PayLiab, &PayLiab::sortBy, &PayLiab::bankAccnt, &PayLiab::thruDate,
                             &PayLiab::checkDate, &PayLiab::printChecks, &PayLiab::viewCheck>;

// May be null, so each caller tests the result before using it.
PeloraTable* gridOf(FormWinType* form) {
    return FormTableGrid(form, kPayLiabGridObj);
}

void refreshFooter(FormWinType* form) {
    if (PeloraTable* grid = gridOf(form); grid && grid->hFooterForm)
        FormMgrRefresh(grid->hFooterForm.get());
}

void refreshGrid(FormWinType* form) {
    if (PeloraTable* grid = gridOf(form))
        TableReinit(grid);
    // The totals are drawn by the footer's own form, so rebuilding the rows does not stand in for
    // refreshing it.
    refreshFooter(form);
}

void showButton(FormWinType* form, const PayLiab& s) {
    FormWinSetObjTitle(form, kPayLiabPayAllObj, PayLiabButtonTitle(s));
}

// The balance line is hidden until a balance is first worked out.
void recalcBalance(FormWinType* form, PayLiab& s) {
    // Only works out the figure and uncovers the line. It does not redraw a balance already shown;
    // showBalance adds that, while opening and kFMWillRun use this one alone.
    PayLiabRecalcCheckBal(s);
    const FormObj* balance = FormWinGetObj(form, kPayLiabBalanceObj);
    if (balance && balance->isHidden())
        for (int16_t id : {kBalanceLabelObj, kPayLiabBalanceObj, kBalanceShownObj})
            FormWinShowObj(form, id);
}

void showBalance(FormWinType* form, PayLiab& s) {
    recalcBalance(form, s);
    FormWinRefreshObj(form, kPayLiabBalanceObj);
    refreshFooter(form);
}

void setUndo(FormWinType* form, const PayLiab& s) {
    FormWinSetUndoInfo(form, std::make_shared<PayLiabUndo>(s), uint16_t(sizeof(PayLiab)));
}

void relist(FormWinType* form, PayLiab& s) {
    // The list is rebuilt first because the grid, the button title and the balance are all shown
    // from the state it leaves.
    PayLiabInitList(s);
    refreshGrid(form);
    showButton(form, s);
    showBalance(form, s);
}

FormWord open(FormWinType* form, PayLiab& s) {
    slot()->form = form;
    FormMgrSetConnection(FormWinGetMgr(form), s.connection.get());
    // The state keeps this callback with the bare form pointer in it, so it may be called only
    // while the form exists. It redraws rows and footer and leaves the button title and the
    // balance alone.
    s.redraw = [form] {
        if (PeloraTable* grid = gridOf(form))
            TableReinit(grid);
        refreshFooter(form);
    };
    FormWinEnableObj(form, kEnabledAtOpenObj);
    FormWinSetObjTitle(form, kBalanceLabelObj, GetIndNSString(kTexts, kBalanceLabel));
    if (PeloraTable* grid = gridOf(form)) {
        TableSetColumnTitleIcon(grid, kPayLiabPaidCol, kCheckIcon);
        TableSetFieldFormat(grid, kPayLiabPaidCol, kCheckColumnFormat);
    }
    PayLiabInitList(s);
    // Runs after the listing, since the date follows the lines, and before setUndo, since
    // checkDate is among the choices undo remembers. Taken earlier, undo would bring back a date
    // the user never saw.
    PayLiabCheckDateFollowsLines(s);
    showButton(form, s);
    recalcBalance(form, s);
    setUndo(form, s);
    return 0;
}

FormWord objectChanged(FormWinType* form, PayLiab& s, int16_t id) {
    switch (id) {
    case kPayLiabSortObj:
        // Sorting does not go through PayLiabInitList, unlike a new through date, so no warning
        // about marks is needed here.
        PayLiabSort(s);
        refreshGrid(form);
        break;
    case kPayLiabBankObj:
        showBalance(form, s);
        break;
    case kPayLiabThruObj:
        // The warning only informs: its answer is not read and the relisting follows in any case.
        // With no row marked the list is replaced silently.
        if (std::any_of(s.rows.begin(), s.rows.end(), [](const PayLiabItem& r) { return r.paid; }))
            WarnMsg(kWarnings, kWarnMarksLost, FormWinGetWindow(form));
        relist(form, s);
        break;
    case kPayLiabCheckDateObj: {
        // Each new date is asked of the closing date; a refusal is asked again at the save.
        const QDate date = DateToQDate(s.checkDate);
        // The same day is passed as both dates. The answer is only kept in the state; the change
        // itself is accepted whatever it is.
        s.closingDateOk = PasswordTransAvailable(6, 0, date, date);
        break;
    }
    default:
        break;
    }
    return 0;
}

FormWord save(FormWinType* form, PayLiab& s) {
    // Stays 0 unless PayLiabCreateChecks names a transaction to show, and then EditTrans is not
    // called. The window that was asked to save still gets 0, meaning the save went through.
    uint32_t shown = 0;
    const int16_t answer = PayLiabCreateChecks(s, FormWinGetWindow(form), &shown);
    // Nothing kept: the window stays with its selections.
    if (answer != 0)
        return kNotSaved;
    if (shown)
        EditTrans(shown, 0, kLiabCheckView, nullptr, 0, 0, nullptr);
    return 0;
}

FormWord askSave(FormWinType* form, FormWord d2) {
    // With d2 zero the user is not asked and the answer is 1, the same as a yes.
    if (d2 == 0)
        return 1;
    const int16_t answer =
        YesNoCancelMsg(kQuestions, kSaveQuestion, kSaveExplanation, true, FormWinGetWindow(form));
    // Yes (1) gives 1 and no (0) gives 0; whatever else comes back counts as cancel and gives
    // kStayOpen.
    return answer == 1 ? 1 : answer == 0 ? 0 : kStayOpen;
}

FormWord notice(FormWinType* form, PayLiab& s, FormWord number, const FormNotify* n) {
    // The numbers are looked up by name on the first notice and kept for later ones. They are not
    // compile-time constants, which is why an if chain is used here and not a switch.
    static const FormWord kBalanceChanged = GetNotifyEnum(u"NOTIFY_ACCNTBALCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kPasswordLevel = GetNotifyEnum(u"NOTIFY_PASSWORDLEVELCHANGED");
    // Handled before the test of n because this notice needs no data record; the ones below read
    // lData1 from it.
    if (number == kPasswordLevel) {
        showBalance(form, s);
        return 0;
    }
    if (!n)
        return 0;
    if (number == kBalanceChanged) {
        // The account is the low 16 bits of lData1: 0x00020007 means account 7. Notices arriving
        // while creatingChecks is set are passed over, so the balance is not worked out again in
        // the middle of making the checks.
        if (!s.creatingChecks && int16_t(n->lData1 & 0xFFFF) == s.bankAccnt)
            showBalance(form, s);
        return 0;
    }
    if (number != kListChanged && number != kListDeleted)
        return 0;
    const auto list = int16_t(n->lData1 & 0xFFFF);
    if (list == kAccntsListID) {
        // A new state is made only to read its liability account and is dropped at once. The
        // user's choices in s stay as they are, and the account must be set before the relisting.
        s.liabAccnt = PayLiabNew()->liabAccnt;
        relist(form, s);
    } else if (list == kNamesListID || list == kPayItemsListID) {
        relist(form, s);
    }
    return 0;
}

// The grid takes the room a larger window gives; the balance, the review choice and the buttons below it
// follow the bottom edge, those on the right also the right edge.
FormWord willResize(FormWinType* form, FormWord d1) {
    // laidOut belongs to the slot's window, so a resize with no window held has nothing to lay
    // out.
    if (!slot())
        return 0;
    return sheetwindow::GridTakesRoom(
        form, slot()->laidOut, d1, kPayLiabGridObj,
        {kBalanceLabelObj, kPayLiabBalanceObj, kBalanceShownObj, kPayLiabPayAllObj},
        {kEnabledAtOpenObj, kReviewObj, kCreateOnlyObj, kCloseButton, kCancelButtonID});
}

FormWord validateMenuItem(FormWinType* form, FormWord d1) {
    const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
    FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
    // A modal window in front blocks the command, but this form being the key window does not
    // count against itself.
    const bool modalUp = key && key != form && FormWinIsModal(key);
    return item && item->tag == kOpenRegisterCommand && !modalUp ? 1 : 0;
}

// Takes the messages of a window whose state exists; FormProc supplies the state. The meaning of
// d1 and d2 changes with the message: a number for kFMRestart, an address for kFMValidateMenuItem
// and, in d2, for kFWNotice.
FormWord dispatch(FormWinType* form, PayLiab& s, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMValidateForm:
        if (s.bankAccnt == 0) {
            FormWinWarnMsg(form, kPayLiabBankObj, kWarnings, kWarnNoBank);
            return 1;
        }
        return 0;
    case kFMSave:
        return save(form, s);
    case kFMObjCommand:
        if (id == kPayLiabPayAllObj) {
            // The title, balance and grid are refreshed after the payment step because each shows
            // what it changed.
            PayLiabPayAll(s, FormWinGetWindow(form));
            showButton(form, s);
            showBalance(form, s);
            refreshGrid(form);
            return 1;
        }
        return id == kCloseButton ? kCloseWindow : 0;
    case kFMIsDirty:
        // Only an amount to pay makes the window dirty. A changed bank account or date alone does
        // not.
        return std::any_of(s.rows.begin(), s.rows.end(),
                           [](const PayLiabItem& r) { return IsNonZero(r.amtPaid); })
                   ? 1
                   : 0;
    case kFMObjChanged:
        return objectChanged(form, s, id);
    case kFMUndoneChanges:
        // The undo object brings back the choices only, so the rows have to be listed again to
        // match them.
        relist(form, s);
        return 1;
    case kFMRestart:
        sheetwindow::Reconnect(form, s.connection.get());
        // Only a restart with -2 lists again and takes a new undo starting point, in that order;
        // other restarts merely reconnect.
        if (d1 == -2) {
            relist(form, s);
            setUndo(form, s);
        }
        return 0;
    case kFWNotice:
        return notice(form, s, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMMenuCommand:
        if (int32_t(d1) == kOpenRegisterCommand && s.liabAccnt > 0) {
            RegAccnt(s.liabAccnt);
            return 1;
        }
        return 0;
    case kFMPainted:
        if (s.listChanged) {
            // Cleared before the refresh, so that a repaint brought on by the refresh does not
            // start another one.
            s.listChanged = false;
            refreshGrid(form);
        }
        return 0;
    case kFWSaveDesktop:
    case kFWBatchCommand:
        // The result is dereferenced without a test, so only messages DesktopAnswer has an answer
        // for may be routed to this case.
        return *sheetwindow::DesktopAnswer(form, message,
                                           [] { return std::make_unique<PayLiabBatchCommand>(); });
    case kFMWillRun:
        recalcBalance(form, s);
        return 0;
    case kFMAskSave:
        return askSave(form, d2);
    case kFWJoinsDesktop:
        return 1;
    case kFMWillResize:
        return willResize(form, d1);
    case kFMValidateMenuItem:
        return validateMenuItem(form, d1);
    default:
        return 0;
    }
}

constexpr TableColumns<PayLiabItem> bind{};

FormWord footerProc(PeloraTable* table, int16_t message, FormWord p, FormWord) {
    if (message != TableMsg::kBuild)
        return 0;
    PayLiab* s = PayLiabCurrent();
    // With no window open the footer is built on an empty reference, and its two totals have no
    // state to read.
    const FormDataRef data = s ? FormDataRef::of(s) : FormDataRef();
    return TableInitFooter(
        table, data, int16_t(p),
        {{12, FODataBinder::dataBinderWithData(&PayLiab::totAmtDue, QStringLiteral("totAmtDue"), 0, data)},
         {12,
          FODataBinder::dataBinderWithData(&PayLiab::totAmtPaid, QStringLiteral("totAmtPaid"), 0, data)}});
}

// The form matches these arguments to its objects by position, so adding or moving a bound object
// means changing both. viewCheck appears twice because two objects share that one field.
FormBuildArgs buildArgs(PayLiab& s) {
    const auto binder = sheetwindow::StateBinder(FormDataRef::of(&s));
    const FOTableBody body = sheetwindow::GridBody<PayLiabItem>(&PayLiabTableProc);
    // In the order of the form's bound objects.
    FormBuildArgs args;
    args.tag(5).binder(binder(&PayLiab::bankAccnt, "bankAccnt"));
    args.tag(7).binder(binder(&PayLiab::checkDate, "checkDate"));
    args.tag(6).binder(binder(&PayLiab::printChecks, "printChecks"));
    args.tag(7).binder(binder(&PayLiab::thruDate, "thruDate"));
    args.tag(8).binder(binder(&PayLiab::sortBy, "sortBy"));
    args.tag(9).word(int32_t(sizeof(PayLiabItem))).procedure(body).procedure(FOTableClientProc(&footerProc));
    args.tag(12).binder(binder(&PayLiab::checkBal, "checkBal"));
    args.tag(24).binder(binder(&PayLiab::viewCheck, "viewCheck"));
    args.tag(24).binder(binder(&PayLiab::viewCheck, "viewCheck"));
    return args;
}

// Null both when no value was passed and when the value is of another type; the caller then lets
// the entry through.
const BalType* enteredValue(FormWord q) {
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    return value ? std::get_if<BalType>(value) : nullptr;
}

// A null table leaves the rows alone, for callers in the middle of a cell edit. The balance is
// redrawn here but not worked out again, unlike in showBalance.
void afterRowChange(PeloraTable* table, PayLiab& s) {
    if (table)
        TableReinit(table);
    if (FormWinType* form = PayLiabWindow()) {
        showButton(form, s);
        FormWinRefreshObj(form, kPayLiabBalanceObj);
        refreshFooter(form);
    }
}

} // namespace

FormWinType* PayLiabWindow() {
    return sheetwindow::FormOf(slot());
}

PayLiab* PayLiabCurrent() {
    return sheetwindow::StateOf(slot());
}

FormWord PayLiabFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                         FormWord) {
    return sheetwindow::FormProc(
        slot(), form, message, [form](PayLiab& s) { return open(form, s); },
        [&](PayLiab& s) { return dispatch(form, s, message, id, d1, d2); },
        [](PayLiab& s) { s.liabList.reset(); });
}

FormWord PayLiabTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // Answered before the state is fetched, since laying out the columns needs only the row type.
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(
            table, int32_t(p),
            {bind(TableColumnOp::kCheck, &PayLiabItem::paid, "paid"),
             bind(70, &PayLiabItem::payItem, "payItem"), bind(40, &PayLiabItem::vendor, "vendor"),
             bind(12, &PayLiabItem::amtDue, "amtDue"), bind(11, &PayLiabItem::amtPaid, "amtPaid")});
    }
    PayLiab* s = PayLiabCurrent();
    // Everything below uses s without testing it, so this call must have answered whenever there
    // is no state.
    if (const std::optional<FormWord> answer = sheetwindow::StateRowsAnswer(s, message, p, q))
        return *answer;
    const auto valid = [s](FormWord row) { return sheetwindow::RowIn(s->rows, row); };
    switch (message) {
    case TableMsg::kStoreRow:
        if (const PayLiabItem* r = TableRowOf<PayLiabItem>(q); r && valid(p)) {
            // Only the amount is taken from the stored row, and it goes through PayLiabSetAmount
            // so that the row's mark is settled in the same place as for typed amounts.
            PayLiabSetAmount(*s, size_t(p), r->amtPaid);
            afterRowChange(nullptr, *s);
        }
        return 0;
    case TableMsg::kValidateChoice: {
        // p packs two values: the column in its low half and, in its high half, whether to warn.
        // With a high half of 0 a bad amount is still refused, but without a message.
        if (FormLo16(p) != kPayLiabAmtCol || !table || !valid(table->textRow))
            return 0;
        const BalType* v = enteredValue(q);
        const int16_t refusal = v ? PayLiabAmountRefusal(*v, s->rows[size_t(table->textRow)].amtDue) : 0;
        if (refusal && FormHi16(p) != 0)
            WarnMsg(kWarnings, refusal, FormWinGetWindow(PayLiabWindow()));
        return refusal ? 1 : 0;
    }
    case TableMsg::kValueChanged:
        if (int16_t(q) == kPayLiabAmtCol && valid(p) && table && table->hElementData) {
            if (const PayLiabItem* r = table->hElementData->ref().as<PayLiabItem>()) {
                PayLiabSetAmount(*s, size_t(p), r->amtPaid);
                // The grid edits its own copy of the row. Setting the amount may change the mark
                // in s->rows, so it is copied back, or the check column would show the old one.
                table->hElementData->ref().as<PayLiabItem>()->paid = s->rows[size_t(p)].paid;
                afterRowChange(nullptr, *s);
                // One row is enough and keeps the open cell; afterRowChange was given no table for
                // the same reason.
                TableRedrawRow(table, int32_t(p));
            }
        }
        return 0;
    case TableMsg::kClickOutsideCells:
    case TableMsg::kCheckToggled: {
        if (!table || !valid(table->textRow))
            return kRefused;
        // Both messages act on the grid's current row, not on p. The row is tested again
        // afterwards because the list may have become shorter.
        const int32_t result = PayLiabClick(*s, size_t(table->textRow), FormWinGetWindow(PayLiabWindow()));
        // The rows are listed again when the agencies' question added a vendor.
        if (PayLiabItem* open = table->hElementData ? table->hElementData->ref().as<PayLiabItem>() : nullptr;
            open && valid(table->textRow))
            *open = s->rows[size_t(table->textRow)];
        // Here the whole grid is rebuilt, as the click may have listed the rows anew.
        afterRowChange(table, *s);
        return result < 0 ? kRefused : 0;
    }
    case TableMsg::kKey: {
        // The key record's address, from a cell's editor or from the grid itself with no cell open
        // (column -1); Tab, Return and the arrows always pass.
        const auto* const* key = reinterpret_cast<const FormKeyRecord* const*>(q);
        if (!table || !valid(table->textRow) || !key || !*key || IsFieldExitKey((*key)->key))
            return 0;
        return PayLiabRowRefusesKey(*s, size_t(table->textRow), FormWinGetWindow(PayLiabWindow())) ? 1 : 0;
    }
    default:
        return 0;
    }
}

void DoPayLiabilities() {
    // A window already open is only brought to the front and keeps its selections.
    if (sheetwindow::BringForward(slot()))
        return;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store())
        return;
    auto w = std::make_unique<PayLiabWindowSlot>();
    // The state must be in place before CreateForm, because buildArgs binds the form's objects to
    // its fields.
    w->state = PayLiabNew();
    sheetwindow::CreateForm(slot(), std::move(w), kPayLiabFormID, &PayLiabFormProc, &buildArgs);
}

void PayLiabInitMod() {
    sheetwindow::InstallWindowCommand<PayLiabBatchHandler, &DoPayLiabilities>(
        QStringLiteral("payLiabilities:"));
}
