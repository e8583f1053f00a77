// The register's keys, clicks, line moves and commands.

#include "registers/RegKeys.h"

#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Undo.h"
#include "forms/FormMgr.h"
#include "forms/FormWindowHost.h"
#include "forms/ListObj.h"
#include "registers/RegEdit.h"
#include "registers/RegPrint.h"
#include "registers/RegSplit.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransHistory.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListSort.h"

namespace {

constexpr int16_t kWarnSplitSource = 123;
constexpr int16_t kWarnSalesTaxPayment = 181;
constexpr int16_t kWarnNoOtherRegister = 631;
constexpr int16_t kWarnNoSplitRow = 632;

// A register without a list counts as empty, which spares the callers a null check.
int32_t countOf(const RegObj* reg) {
    return reg->txList ? int32_t(reg->txList->count) : 0;
}

// Rows count from 0, with the end rows after the listed transactions. With 10 transactions and one
// end line the last row is 10; with none it is 9. An empty list without end lines gives -1.
int32_t lastRow(const RegObj* reg) {
    return reg->endTxLines + countOf(reg) - 1;
}

// Without a register procedure the answer is 0, which the callers take as "no" or "not handled".
FormWord send(RegObj* reg, int16_t msg, FormWord a = 0, FormWord b = 0) {
    return reg->regProc ? reg->regProc(reg, msg, a, b) : 0;
}

void showSelection(RegObj* reg) {
    if (reg->listObj)
        ListMakeSelectionVisible(*reg->listObj, 3);
}

// Tells whether arrow keys belong to the split table. The form is asked only while its objects are
// ready.
bool splitTableHasFocus(RegObj* reg) {
    return reg->splitsOn && reg->formMgr && reg->objsReady && FormMgrCurObjInTable(reg->formMgr.get());
}

bool fieldHasFocus(RegObj* reg) {
    return reg->formMgr && reg->objsReady && FormMgrGetCurObj(reg->formMgr.get()) != nullptr;
}

// The notice carries the window as its object, so observers can tell which register was restored.
void postRestore(RegObj* reg) {
    TFNotice notice;
    notice.name = NOTIFY_REG_RESTORE.toString();
    notice.object = NoticeValue::pointer(reg->window);
    NotificationCenter::defaultCenter().post(notice);
}

void setChangeButtons(RegObj* reg, bool enabled) {
    FormMgr* form = reg->foReg ? FormMgrObjToForm(reg->foReg) : nullptr;
    if (!form)
        return;
    for (int16_t id : {int16_t(11902), int16_t(11903)}) {
        // A form need not have both buttons, so each id is checked before use.
        if (!FormMgrValidObjID(form, id))
            continue;
        if (enabled)
            FormMgrEnableObj(form, id);
        else
            FormMgrDisableObj(form, id);
    }
}

bool isSplitNonSource(RegObj* reg, TEditType& e) {
    return reg->curLine != 0 && e.newT && reg->curLine <= e.newT->lastTarg &&
           e.newT->targs[size_t(reg->curLine)].isSplit;
}

// Picks the line to jump to in one of two ways: the selected row while the splits are open,
// otherwise the line opposite the current one. Each case without a usable target warns and leaves
// the register where it is.
void goToOtherRegister(RegObj* reg) {
    TEditType* e = RegObjGetTEdit(reg);
    if (!e || !e->newT)
        return;
    TransType& t = *e->newT;
    if (reg->splitsOn) {
        // Table rows count from 0 but stand for the lines from 1 on, so row r is line r + 1. With
        // lastTarg 3, rows 0 to 2 are accepted and row 3 gets the warning.
        const int32_t r = RegObjSplitCurRow(reg);
        if (r < 0 || r + 1 > t.lastTarg) {
            TFWarnMsg(kWarnNoSplitRow, reg->window);
            return;
        }
        const Target& line = t.targs[size_t(r + 1)];
        TransServices().regGotoAccntTarg(line.accnt, uint32_t(line.nextTarg));
        return;
    }
    // Clamped because the current line may lie past the last line of this transaction.
    const Target& own = t.targs[size_t(std::clamp<int16_t>(reg->curLine, 0, t.lastTarg))];
    if (e->view == 16 && reg->curLine == 0) {
        TFWarnMsg(kWarnSalesTaxPayment, reg->window);
        return;
    }
    if (own.isSplit && own.isSource) {
        TFWarnMsg(kWarnSplitSource, reg->window);
        return;
    }
    const int16_t O = RegObjOppositeLine(reg);
    // A nextTarg of 0 means there is no record to go to.
    if (O > t.lastTarg || t.targs[size_t(O)].nextTarg == 0) {
        TFWarnMsg(kWarnNoOtherRegister, reg->window);
        return;
    }
    // Lines in a transaction hold their own record number where the store keeps the chain.
    TransServices().regGotoAccntTarg(t.targs[size_t(O)].accnt, uint32_t(t.targs[size_t(O)].nextTarg));
}

} // namespace

// Names the keys to be offered to HandleRegBeforeKey ahead of the focused field. A true is only an
// offer, since that function may still decline the key. It also handles kAccelO and kAccelOne,
// which are not listed here.
bool RegTakesKeyFirst(uint16_t key) {
    switch (key) {
    case FormKey::kTab:
    case FormKey::kBackTab:
    case RegKey::kMonthBack:
    case RegKey::kMonthForward:
    case RegKey::kFirstLine:
    case RegKey::kLastLine:
    case RegKey::kHomeOnce:
    case RegKey::kHomeTwice:
    case RegKey::kEndOnce:
    case RegKey::kEndTwice:
    case RegKey::kUp:
    case RegKey::kDown:
    case RegKey::kPageUp:
    case RegKey::kPageDown:
        return true;
    default:
        return false;
    }
}

// With a field in focus the form gets the key; otherwise the register's own handling does.
bool RegObjKey(RegObj* reg, uint16_t key, long) {
    if (!reg)
        return false;
    if (!fieldHasFocus(reg))
        return HandleRegBeforeKey(reg, key);
    return FormMgrKeyDown(reg->formMgr.get(), key, 0);
}

// Answers true when the key is used up, even if nothing moved, and false when the caller should
// pass it on.
bool HandleRegBeforeKey(RegObj* reg, uint16_t key) {
    if (!reg || !reg->listObj)
        return false;
    const int32_t cur = reg->curItem;
    switch (key) {
    case FormKey::kTab:
    case FormKey::kBackTab:
        // Tab is declined in both cases; the register procedure hears of it only when no field has
        // the focus.
        if (!fieldHasFocus(reg))
            send(reg, kRegMsgLeaveRow, key, 0);
        return false;
    case RegKey::kMonthBack:
    case RegKey::kMonthForward: {
        TEditType* e = RegObjGetTEdit(reg);
        if (!e || !e->newT || !reg->txList)
            return true;
        const DateType date = e->newT->date;
        int64_t item = 0;
        if (key == RegKey::kMonthBack) {
            DateType first = date;
            // The day goes to 1 before the month steps back, so a date such as 31 March cannot run
            // into a day that February lacks.
            first.SetDay(1);
            first = PrevMonth(first);
            const int32_t at = FindDateInRegTxList(*reg->txList, first);
            item = at;
            // If the search finds nothing, or finds the row already selected, the key moves up one
            // row instead, so that pressing it again keeps making progress.
            if (at < 0 || (at == cur && cur != 0))
                item = std::max<int64_t>(int64_t(cur) - 1, -1);
        } else {
            // The last day of the month that holds the day after the line's date.
            DateType end = DateAdd(date, 1);
            // Starting from the day after the line's date lets repeated presses advance: 15
            // January leads to 31 January, and 31 January, by way of 1 February, to the end of
            // February.
            end.SetDay(DaysInMonth(end.GetMonth(), end.GetYear()));
            const int32_t at = FindDateInRegTxList(*reg->txList, end);
            item = at < 0 ? int64_t(lastRow(reg)) : int64_t(at);
        }
        // The key counts as used even when saving the current row fails and the selection stays.
        GotoRegLine(reg, item, true);
        return true;
    }
    case RegKey::kFirstLine:
    case RegKey::kHomeTwice:
        GotoRegLine(reg, 0, true);
        return true;
    case RegKey::kLastLine:
    case RegKey::kEndTwice:
        GotoRegLine(reg, lastRow(reg), true);
        return true;
    case RegKey::kHomeOnce:
    case RegKey::kEndOnce: {
        // These keys move within the row, so only the current field has to pass its check; the
        // transaction is not saved.
        if (!reg->formMgr || !reg->objsReady || !FormMgrValidateCurObj(reg->formMgr.get(), true, true))
            return false;
        const int16_t f = key == RegKey::kHomeOnce ? GetFirstRegField(reg) : GetLastRegField(reg);
        return f != 0 && FormMgrSelectObj(reg->formMgr.get(), f, 0, kFocusTypeMove);
    }
    case RegKey::kUp:
        // Inside the split table the arrows move between its own rows, so the key is passed on.
        if (splitTableHasFocus(reg))
            return false;
        if (cur == 0)
            return true;
        // The current row is scrolled into view before the move, so it is visible if the save
        // fails and the selection stays on it.
        showSelection(reg);
        GotoRegLine(reg, int64_t(cur) - 1, true);
        return true;
    case RegKey::kDown: {
        if (splitTableHasFocus(reg))
            return false;
        const int32_t count = countOf(reg);
        // On the entry row or the last row the key is used up without a move, so no save is tried.
        if (reg->atEndTx || cur >= lastRow(reg) || (reg->endTxLines == 0 && cur >= count - 1))
            return true;
        showSelection(reg);
        GotoRegLine(reg, int64_t(cur) + 1, true);
        return true;
    }
    case RegKey::kPageUp:
    case RegKey::kPageDown:
        ListKey(*reg->listObj, key);
        return true;
    case RegKey::kAccelO:
        return send(reg, kRegMsgLetterO) != 0;
    case RegKey::kAccelOne:
        return send(reg, kRegMsgDigitOne) != 0;
    default:
        return false;
    }
}

// The order matters: the row being left is saved, the list moves the selection, and only then do
// the fields of the clicked row see the click. True means that the click is used up.
bool RegObjClick(RegObj* reg, const QPointF& point, int clickCount) {
    if (!reg || !reg->listObj)
        return false;
    const int32_t item = ListPointToItem(*reg->listObj, point);
    if (item < 0)
        return false;
    if (item != reg->curItem && reg->objsReady && reg->formMgr) {
        // The entry row only has its current field checked; any other row is saved as a
        // transaction.
        const bool ok =
            reg->atEndTx ? FormMgrValidateCurObj(reg->formMgr.get(), true, true) : SaveRegTx(reg, true);
        // A refused save keeps the old row selected and swallows the click.
        if (!ok)
            return true;
    }
    ListContentClick(*reg->listObj, point, clickCount, false);
    // Tested again, because the selection change just above may have altered the state of the
    // fields.
    if (reg->objsReady && reg->formMgr) {
        FormEvent event;
        event.location = point;
        event.clickCount = clickCount;
        if (FormMgrClick(reg->formMgr.get(), &event))
            return true;
    } else if (send(reg, kRegMsgClickNoObjs) == 0) {
        send(reg, kRegMsgFieldFocused);
    }
    if (clickCount >= 2) {
        // The split table lies below the row's own text lines. With a row height of 16 and two
        // lines, a point 32 or more below the top of the row is in the table, and its double click
        // is not reported.
        const QRectF row = ListItemToRect(*reg->listObj, item, 1, false);
        const bool inSplit =
            reg->splitsOn && point.y() >= row.top() + reg->listObj->rowHeight * reg->frame.lines;
        if (!inSplit)
            send(reg, kRegMsgDoubleClick);
    }
    return true;
}

// A field id from 1 up restarts the form at that field; a lower one means the first field of the
// row. The answer tells whether some field has the focus at the end, which can be the old one when
// its check failed.
bool RegObjSelect(RegObj* reg, int16_t fieldID, int16_t) {
    if (!reg || !reg->formMgr)
        return false;
    FormMgr* fm = reg->formMgr.get();
    if (fieldID >= 1) {
        FormMgrRestart(fm, fieldID, true, false);
    } else if (FormMgrGetCurObj(fm) == nullptr || !reg->objsReady || FormMgrValidateCurObj(fm, true, true)) {
        const int16_t first = GetFirstRegField(reg);
        if (first != 0 && FormMgrSelectObj(fm, first, 0, kFocusTypeMove))
            return true;
    }
    return FormMgrGetCurObj(fm) != nullptr;
}

// Goes through the slots in cell order and skips those without an edit object or shown as plain
// text. 0 means that there is no field to enter, so callers must test for it before selecting.
int16_t GetFirstRegField(RegObj* reg) {
    if (!reg || reg->fieldDictID == kRegNoFieldDict || !RegFieldDictForID(reg->fieldDictID))
        return 0;
    for (const RegObj::FieldSlot& slot : reg->fieldSlots)
        if (slot.hasObj && !slot.asText && slot.fieldID != 0)
            return slot.fieldID;
    return 0;
}

int16_t GetLastRegField(RegObj* reg) {
    if (!reg || reg->fieldDictID == kRegNoFieldDict || !RegFieldDictForID(reg->fieldDictID))
        return 0;
    // The same test as in GetFirstRegField, run from the last cell backwards.
    for (auto it = reg->fieldSlots.rbegin(); it != reg->fieldSlots.rend(); ++it)
        if (it->hasObj && !it->asText && it->fieldID != 0)
            return it->fieldID;
    return 0;
}

// The common way to change rows; keys and RegObjGotoTarg come through here, so the save before
// leaving a row is decided in one place. False means that the old row could not be left.
bool GotoRegLine(RegObj* reg, int64_t item, bool save) {
    if (!reg || !reg->listObj)
        return false;
    // Going to the current row saves nothing and only scrolls. While firstSelect is set the full
    // path is taken all the same, so that the first selection really reaches the list.
    if (item == reg->curItem && !reg->firstSelect) {
        showSelection(reg);
        return true;
    }
    if (save && reg->objsReady && reg->formMgr) {
        const bool ok =
            reg->atEndTx ? FormMgrValidateCurObj(reg->formMgr.get(), true, true) : SaveRegTx(reg, true);
        if (!ok) {
            reg->firstSelect = false;
            return false;
        }
    }
    // An item out of range means the last row, which callers use on purpose by passing -1. With 10
    // transactions and one end line, both -1 and 10 lead to row 10.
    if (item < 0 || item >= countOf(reg))
        item = lastRow(reg);
    ListSelectItem(*reg->listObj, int32_t(item));
    showSelection(reg);
    reg->firstSelect = false;
    return true;
}

bool RegObjGotoTarg(RegObj* reg, uint32_t targNum, bool save, TEditType* templ) {
    if (!reg || !reg->txList)
        return false;
    RegAlreadyCheckedForSave() = false;
    // Stays -1 for a template and for a target number of 0 or -1, which GotoRegLine turns into the
    // last row.
    int64_t item = -1;
    if (templ && reg->newTEdit) {
        // The template is filled before it is copied, so the register's buffer receives the
        // completed data. Without a connection it is copied as it stands.
        if (store::TFCoreDataAccess* connection = RegObjEditConnection(reg))
            FillTEditBuffer(*connection, 0, *templ, 0, true);
        TEditCopy(*reg->newTEdit, *templ);
    } else if (targNum != 0 && targNum != uint32_t(-1)) {
        item = FindTargIDInTxList(reg->txList.get(), int64_t(targNum));
    }
    return GotoRegLine(reg, item, save);
}

// Selects directly, without the save and the range handling of GotoRegLine, so the caller must see
// to both.
void RegObjSelectTarg(RegObj* reg, int32_t item) {
    if (!reg || !reg->listObj)
        return;
    ListSelectItem(*reg->listObj, item);
    showSelection(reg);
}

// True means the command was dealt with here, including when it could do nothing or the user
// declined. Commands that leave the switch go on to the form, and the answer is then false.
bool RegObjDoCommand(RegObj* reg, int32_t command, bool flag) {
    if (!reg)
        return false;
    int16_t line = 0;
    TEditType* e = RegObjGetTEdit(reg, &line);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    // Most commands on a transaction need both the edit buffer and a connection; when either is
    // missing they end quietly.
    auto needsEdit = [&] { return !e || !connection; };
    switch (command) {
    case 14: {
        const uint32_t targ = uint32_t(send(reg, kRegMsgPasteTarget));
        // A 0 means that the procedure pasted no transaction, so the command falls through to the
        // form.
        if (targ != 0) {
            RegObjGotoTarg(reg, targ, true, nullptr);
            return true;
        }
        break;
    }
    case kRegCmdPrint:
    case kRegCmdEmail:
    case kRegCmdPrintToFile:
        return RegPrintCommand(reg, command, reg->window);
    case 110:
        if (needsEdit())
            return true;
        {
            // Noted before the restore and the form restart, which may change it, so that the
            // split table can be entered again afterwards.
            const bool split = reg->splitsOn;
            RegObjRestoreCurTx(reg);
            RegObjRestartRegForm(reg, false);
            if (split)
                RegObjGotoSplitTarg(reg, 1, true, 0);
            postRestore(reg);
        }
        return true;
    case 114:
        RegObjEditCurTx(reg);
        return true;
    case 116: {
        // A view of 0 means not yet set and is replaced by a guess from the transaction's
        // contents.
        const int16_t view = e ? (e->view != 0 ? e->view : TEditGetGuessedView(connection, *e)) : int16_t(0);
        EditTrans(0, 0, view, nullptr, 0, 0, nullptr);
        return true;
    }
    case 117:
        if (needsEdit())
            return true;
        if (isSplitNonSource(reg, *e) && !TFConfirmMsg(36, 37, reg->window))
            return true;
        // The entry row is reset and its fields are set up again, while any other row goes to
        // DeleteTrans.
        if (reg->atEndTx) {
            RestoreEndTx(reg);
            SetUpRegFormObjs(reg);
            setChangeButtons(reg, false);
            postRestore(reg);
        } else {
            DeleteTrans(*connection, *e, false, reg->window);
        }
        return true;
    case 118:
        if (!needsEdit())
            TEditMemorizeTrans(*e);
        return true;
    case 121:
        if (!needsEdit() && !reg->atEndTx)
            DoTransHistory(*connection, uint32_t(reg->curTargNum), reg->window);
        return true;
    case 216:
        // The entry row cannot be voided; the command is used up without a message.
        if (needsEdit() || reg->atEndTx)
            return true;
        if (isSplitNonSource(reg, *e) && !TFConfirmMsg(40, 41, reg->window))
            return true;
        TEditVoidTrans(reg->window, *e);
        if (reg->splitsOn)
            RegObjUpdateSplitTableTotals(reg);
        // The line's fields show the voided amounts and memo at once.
        if (reg->formMgr && reg->objsReady) {
            FormMgrRefresh(reg->formMgr.get());
            FormMgrInval(reg->formMgr.get());
        }
        setChangeButtons(reg, true);
        return true;
    case 253:
        if (!needsEdit())
            TEditCopyScrap(*connection, *e, line);
        return true;
    case 257:
        if (!needsEdit() && !reg->atEndTx)
            TEditDoTransJournal(*connection, uint32_t(reg->curTargNum));
        return true;
    case 298:
        if (!needsEdit() && !reg->atEndTx && e->newT)
            TEditDoTransHistoryReport(e->newT->transNum);
        return true;
    case 328:
        RegObjSplitRecalc(reg);
        return true;
    case 337:
        RegObjSplitClear(reg);
        return true;
    case 910:
        if (!needsEdit())
            goToOtherRegister(reg);
        return true;
    default:
        break;
    }
    // The form's own result is not passed back, so the caller sees false here either way.
    if (reg->formMgr && reg->objsReady)
        FormMgrDoCommand(reg->formMgr.get(), command, flag);
    return false;
}

bool RegObjValidateMenuItem(RegObj* reg, const FormMenuItem& item, QString*) {
    if (!reg)
        return false;
    TEditType* e = RegObjGetTEdit(reg);
    // The form has a say only while a field has the focus.
    bool base = reg->formMgr && reg->objsReady && FormMgrGetCurObj(reg->formMgr.get()) &&
                FormMgrValidateUserInterfaceItem(reg->formMgr.get(), item);
    if (e) {
        // Stands in when the menu item brings no object of its own, so the edit buffer can still
        // be asked by tag.
        TFTagItem tagged(item.tag);
        base = base || TEditNS::validateUserInterfaceItem(*e, item.item ? *item.item : tagged);
    }
    const bool owned = !(e && e->view == 25 && !reg->fsAccountReg);
    // While an alert is up, the register's own rules below are skipped and only the general answer
    // counts.
    if (TFModalUI::isAlertShowing())
        return base;
    switch (item.tag) {
    case kRegCmdPrint:
    case kRegCmdEmail:
    case kRegCmdPrintToFile:
        return RegPrintCommandEnabled(item.tag);
    case 110:
    case 117:
    case 207:
        return true;
    case 14:
        // With a copied transaction in the scrap the register procedure decides; for other
        // contents the general answer stands.
        return TEditScrap().kind == kScrapTransaction ? send(reg, kRegMsgPasteEnabled) != 0 : base;
    case 114:
        return owned ? true : base;
    case 118:
        return reg->atEndTx ? false : base;
    case 216:
        return e && !reg->atEndTx && !reg->readOnly && TEditCanVoid(*e);
    case 253:
        if (!e || reg->atEndTx)
            return false;
        // The procedure can only forbid copying: a 0 disables the item, and any other answer
        // leaves the general result.
        return send(reg, kRegMsgCopyEnabled, reinterpret_cast<FormWord>(e)) != 0 ? base : false;
    default:
        return base;
    }
}

// False without a form, so the caller can tell that no cursor was set here.
bool RegObjSetCursor(RegObj* reg, const QPointF& point) {
    return reg && reg->formMgr && FormMgrSetCursor(reg->formMgr.get(), point);
}
