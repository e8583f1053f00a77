// The register's editing half as the form object and the register windows call it.

#include "controls/FOEdit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListTypes.h"
#include "registers/FOReg.h"
#include "registers/RegEdit.h"
#include "registers/RegKeys.h"
#include "registers/RegSplit.h"
#include "transactions/engine/TransType.h"

namespace {

// Finds the source line of the active edit buffer. The result points into targs, so fetch it again
// after anything that may resize that list. Null means no buffer, no transaction, no lines, or a
// source index past the end.
Target* sourceLine(RegObj* reg) {
    TEditType* edit = RegObjGetTEdit(reg);
    if (!edit || !edit->newT || edit->newT->targs.empty())
        return nullptr;
    // A negative srcTarg falls back to the first line: -1 gives 0, while 2 in a two-line
    // transaction fails the bounds check below and gives null.
    const size_t at = size_t(std::max<int16_t>(0, edit->newT->srcTarg));
    return at < edit->newT->targs.size() ? &edit->newT->targs[at] : nullptr;
}

// Fills a new transaction from a downloaded one but does not record it. Null tells the caller that
// no buffer or source line could be had; otherwise it gets the register's edit connection.
store::TFCoreDataAccess* enterDownload(RegObj* reg, const RegDownload& d) {
    RegObjInitNewTrans(reg);
    if (!RegObjGotoTarg(reg, uint32_t(-1), false, nullptr))
        return nullptr;
    // Line set-up can be waiting in the queue as a SetupNewTxMsg, so the queue is drained before
    // the buffer and its source line are fetched.
    TFAction::processAllPending();
    TEditType* edit = RegObjGetTEdit(reg);
    Target* first = sourceLine(reg);
    if (!edit || !first)
        return nullptr;
    TransType& t = *edit->newT;
    RegTEditFromDownload(*edit) = true;
    t.date = d.datePosted;
    first->date = d.datePosted;
    first->amount = d.amount;
    if (!d.checkNumber.isEmpty())
        first->document = d.checkNumber;
    if (!d.memo.isEmpty())
        first->memo = d.memo;
    // True when nothing has to be typed into the payee field: the download has no payee text, or
    // the text exactly matches a listed name. Without a names list, any non-empty text is typed.
    bool payeeIsName = d.payeeText.isEmpty();
    if (EdListType* names = EdListTypeToList(kNamesListID)) {
        const int16_t name = EdListStringToItem(names, 0, d.payeeText, kSearchExact);
        if (name > 0)
            first->name = name;
        payeeIsName = payeeIsName || name > 0;
    }
    // Runs once the name is set and before the account, so the download's account has the last
    // word on the second line.
    RegObjAutoFill(reg);
    // A record number of zero or less leaves the lines as they are. Otherwise a one-line
    // transaction first grows to two, so that index 1 exists.
    if (d.accountRecNum > 0) {
        if (t.NumTargs() < 2)
            t.SetTotTargets(2);
        if (t.targs.size() > 1)
            t.targs[1].accnt = d.accountRecNum;
    }
    // The fields above were written straight into the buffer, not through the form, so the change
    // is flagged by hand.
    edit->changed = true;
    // Rebuild the objects before the payee field is selected below, since typed text set earlier
    // would belong to the old ones.
    RegObjRefreshObjs(reg);
    // A payee the names list lacks stays in the payee field as typed, so that recording offers to add
    // it as for any typed new name.
    if (!payeeIsName && reg->formMgr &&
        FormMgrSelectObj(reg->formMgr.get(), kRegFieldPayee, 0, kFocusTypeMove))
        if (auto* payee = dynamic_cast<FOEdit*>(FormMgrGetObj(reg->formMgr.get(), kRegFieldPayee)))
            payee->setStringValue(d.payeeText);
    return RegObjEditConnection(reg);
}

} // namespace

// Builds the table of calls; the lambdas capture nothing and act on the register passed in,
// turning bool results into form words of 1 or 0 where needed.
RegEditingOps RegDefaultEditing() {
    RegEditingOps ops;
    ops.click = [](RegObj* reg, const FormEvent* event) {
        if (event)
            RegObjClick(reg, event->location, event->clickCount);
    };
    ops.exit = [](RegObj* reg, bool validate, int16_t) { return RegObjExit(reg, validate); };
    ops.key = [](RegObj* reg, uint16_t key, uint32_t modifiers) -> FormWord {
        return RegObjKey(reg, key, long(modifiers)) ? 1 : 0;
    };
    ops.select = [](RegObj* reg, int32_t item, int16_t mode) {
        return RegObjSelect(reg, int16_t(item), mode);
    };
    ops.setCursor = [](RegObj* reg, const QPointF& point) -> FormWord {
        return RegObjSetCursor(reg, point) ? 1 : 0;
    };
    ops.selectTarg = [](RegObj* reg, int32_t item) { RegObjSelectTarg(reg, item); };
    ops.undoTyping = [](RegObj* reg) { RegObjUndoTyping(reg); };
    ops.validateCurObj = [](RegObj* reg, FormWord a, FormWord b) {
        return RegObjValidateCurObj(reg, a != 0, b != 0);
    };
    // RegObjValidateTEdit answers true when the transaction is invalid.
    ops.validateTEdit = [](RegObj* reg) { return !RegObjValidateTEdit(reg); };
    ops.recordCurTx = [](RegObj* reg, bool ask) { return RegObjRecordCurTx(reg, ask); };
    ops.doCommand = [](RegObj* reg, int32_t command, bool fromKey) -> FormWord {
        return RegObjDoCommand(reg, command, fromKey) ? 1 : 0;
    };
    ops.queryClose = [](RegObj* reg) { return RegObjQueryClose(reg); };
    ops.editCurTx = [](RegObj* reg) { RegObjEditCurTx(reg); };
    ops.gotoTarg = [](RegObj* reg, int32_t target, const TEditType* memorized) {
        RegObjGotoTarg(reg, uint32_t(target), true, const_cast<TEditType*>(memorized));
    };
    ops.onBlankLine = [](RegObj* reg) { return reg->atEndTx; };
    // Counts as empty when there is no source line, as well as when the amount is blank or zero.
    ops.curTxAmountEmpty = [](RegObj* reg) {
        const Target* first = sourceLine(reg);
        return !first || first->amount.IsEmpty() || IsZero(first->amount);
    };
    ops.validateMenuItem = [](RegObj* reg, const FormMenuItem& item) {
        return RegObjValidateMenuItem(reg, item);
    };
    ops.savePending = [](RegObj* reg) { return SaveRegTx(reg, true); };
    ops.enterDownload = &enterDownload;
    // The split area, shown from the Splits button or command at its first line.
    ops.splitTableObj = [](RegObj* reg) -> FormObj* {
        return reg && reg->splitsOn && reg->split ? reg->split->splitTable.get() : nullptr;
    };
    ops.splitsShown = [](RegObj* reg) { return reg && reg->splitsOn; };
    ops.turnOnSplits = [](RegObj* reg, bool on) {
        if (on)
            RegObjGotoSplitTarg(reg, 1, true, -1);
        else
            RegObjTurnOnSplits(reg, false, false);
    };
    ops.okToSplit = [](RegObj* reg) { return RegObjOkToSplit(reg, true, true); };
    return ops;
}
