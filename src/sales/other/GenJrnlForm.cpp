// The general journal form procedure and its line grid, over the journal rules.

#include "sales/other/GenJrnlForm.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormResize.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "registers/RegWindows.h"
#include "sales/other/GenJrnl.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QSizeF>

#include <memory>

namespace {

constexpr int16_t kJournalView = 8;
constexpr int32_t kCmdGoToRegister = 910;
constexpr int32_t kCmdMemorize = 118;
// The billable column's bit in the grid's mask of blank cells: column 5 gives 32.
constexpr uint32_t kBillableBlank = 1u << kGenJrnlBillable;

// What one open journal form keeps besides the buffer it edits.
struct GenJrnlFormCtx {
    // Not owned. It becomes null when the form is deleted, and both procedures test it before they
    // touch the buffer.
    TEditType* edit = nullptr;
    // Null when the form's delegate is not a journal host; the entry then counts as no duplicate.
    GenJrnlHost* host = nullptr;
    QSizeF laidOut;
};

GenJrnlFormCtx* ctxOf(FormWinType* win) {
    // The cast is unchecked, so the reference of a journal form must be a GenJrnlFormCtx or null.
    return win ? static_cast<GenJrnlFormCtx*>(FormWinGetRefCon(win)) : nullptr;
}

// The form keeps its context as its reference: the transaction windows reach the buffer through it.
const bool tEditLookup = [] {
    // Runs during static initialization, through the initializer of tEditLookup, so the lookup is
    // registered without any call from outside.
    SetTEditFormLookup(kGenJrnlFormID, [](FormWinType* win) {
        GenJrnlFormCtx* c = ctxOf(win);
        return c ? c->edit : nullptr;
    });
    return true;
}();

PeloraTable* gridOf(FormWinType* win) {
    auto* object = win ? dynamic_cast<FOTable*>(FormWinGetObj(win, kGenJrnlGridID)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}

TransType* transOf(TEditType& edit) {
    // Answers null for an entry without lines too, so callers may use the first line without a
    // further test.
    return edit.newT && edit.newT->lastTarg >= 0 ? edit.newT.get() : nullptr;
}

GenJrnlRow* rowOf(FormWord word) {
    return TableRowOf<GenJrnlRow>(word);
}

GenJrnlRow* openRow(PeloraTable* table) {
    // The row being edited is the grid's own copy; the entry's line does not have its changes
    // until the row is stored.
    return table && table->hElementData ? table->hElementData->ref().as<GenJrnlRow>() : nullptr;
}

bool validLine(const TransType& trans, FormWord row) {
    // The blank row below the last line fails this test, so it is never used as an index into the
    // lines.
    return row >= 0 && row <= trans.lastTarg;
}

constexpr TableColumns<GenJrnlRow> bind{};

// In column order: account, debit, credit, memo, name, billable, class.
std::vector<TableBinding> columnBindings() {
    // The row's quantity has no column, yet GenJrnlGetRow fills it and GenJrnlStoreRow writes it
    // back, so a line keeps its quantity when the grid edits it.
    return {bind(5, &GenJrnlRow::accnt, "accnt"),    bind(11, &GenJrnlRow::debit, "debit"),
            bind(11, &GenJrnlRow::credit, "credit"), bind(79, &GenJrnlRow::memo, "memo"),
            bind(6, &GenJrnlRow::name, "name"),      bind(54, &GenJrnlRow::billable, "billable"),
            bind(17, &GenJrnlRow::clas, "clas")};
}

// The billable cell shows only on a line that can be billed to its customer.
void showBillable(PeloraTable* table, bool applies) {
    if (!table)
        return;
    if (applies)
        TableShowField(table, kGenJrnlBillable);
    else
        TableHideField(table, kGenJrnlBillable);
}

bool lineBillable(const Target& line) {
    // Built from the stored line because the item counts in the test, and rows read by
    // GenJrnlGetRow do not carry it.
    GenJrnlRow row;
    row.accnt = line.accnt;
    row.name = line.name;
    row.item = line.item;
    return GenJrnlBillableApplies(row);
}

void cellChanged(TransType& trans, PeloraTable* table, FormWord row, int column) {
    GenJrnlRow* r = openRow(table);
    if (!r)
        return;
    // Changes the open row only. Typing a debit of 50 over a credit clears the credit there and
    // answers the credit column, which must then be redrawn.
    const int other = GenJrnlCellChanged(*r, column);
    if (other >= 0)
        TableRedrawFields(table, 1 << other, int32_t(row));
    // GenJrnlCellChanged answers -1 for the billable cell, so its redraw is done here. The mark
    // also goes into the line at once, while the other cells wait until the grid stores the row.
    if (column == kGenJrnlBillable) {
        TableRedrawFields(table, 1 << kGenJrnlBillable, int32_t(row));
        if (validLine(trans, row))
            trans.targs[size_t(row)].isReimb = r->billable;
    }
    // Done after a change in any column, since a new account or name can decide whether the line
    // can be billed.
    showBillable(table, GenJrnlBillableApplies(*r));
}

FormWord insertRows(TEditType& edit, PeloraTable* table, FormWord row, FormWord count) {
    TransType& trans = *edit.newT;
    if (row < 0 || count <= 0)
        return 1;
    // The grid adds a row before it stores the open one: what is typed there counts in the balance.
    if (const GenJrnlRow* open = openRow(table); open && validLine(trans, table->textRow))
        GenJrnlStoreRow(trans, int16_t(table->textRow), *open);
    // A row beyond the end is pulled back to it. With the open row stored first, a debit of 100
    // just typed on an otherwise blank entry gives the new line -100; without that step it would
    // get 0.
    const int16_t at = int16_t(std::min<FormWord>(row, trans.NumTargs()));
    return GenJrnlInsertRows(trans, at, int16_t(count)) ? 1 : 0;
}

FormWord deleteRows(TEditType& edit, FormWord row, FormWord count) {
    TransType& trans = *edit.newT;
    // A request on the blank row is answered as done, since there is no line to delete.
    if (!validLine(trans, row) || count <= 0)
        return 1;
    // The entry keeps one line at least: the last one left is emptied instead.
    if (trans.lastTarg == 0) {
        GenJrnlStoreRow(trans, 0, GenJrnlRow{});
        return 1;
    }
    // Cuts the count to the lines that exist: from row 3 with 4 as the last line, a request for 5
    // deletes 2.
    const int16_t n = int16_t(std::min<FormWord>(count, trans.lastTarg - row + 1));
    return GenJrnlDeleteRows(trans, int16_t(row), n) ? 1 : 0;
}

// ---- Form messages -------------------------------------------------------------------------------------

FormWord load(FormWinType* win, GenJrnlFormCtx& c) {
    TEditType& edit = *c.edit;
    // Answers 1 when there is no entry to show and 0 once the form is bound to one.
    if (!edit.connection)
        return 1;
    FormMgrSetConnection(FormWinGetMgr(win), edit.connection.get());
    // Read before the flag is cleared, as it is needed again below. A prefilled buffer skips
    // GenJrnlLoad, which would fill it anew, and its contents still count as a change. The flag
    // serves one load only, so the next one goes the normal way.
    const bool prefilled = edit.prefilled;
    const bool duplicating = c.host && c.host->isDuplicatingEntry();
    if (prefilled) {
        edit.prefilled = false;
        edit.view = kJournalView;
    } else if (!GenJrnlLoad(*edit.connection, edit, edit.restartRecNum, duplicating)) {
        return 1;
    }
    if (!transOf(edit))
        return 1;
    // The form is bound to the transaction by plain pointer, so this must follow any step that may
    // replace it.
    FormWinSetData(win, FormDataRef::of(edit.newT.get()));
    FormWinSetRecNo(win, edit.restartRecNum);
    // A new entry's number is its starting point, not a change.
    if (edit.recMode == 0 && !prefilled && edit.oldT)
        TEditResetOldT(edit);
    // The columns are settled before the grid is set up again over the new lines.
    GenJrnlSetClassCol(win);
    if (PeloraTable* grid = gridOf(win))
        TableReinit(grid);
    return 0;
}

// The engine's test of a new entry looks at its lines; a date typed in the window is a change too.
bool isDirty(TEditType& edit) {
    // Without both copies there is nothing to compare, so the form counts as unchanged.
    if (!edit.newT || !edit.oldT)
        return false;
    const bool changed = TEditHasChanged(edit);
    return changed || !(edit.newT->date == edit.oldT->date);
}

FormWord revert(FormWinType* win, TEditType& edit) {
    TEditRevert(edit);
    // A new entry asks for its number again after the revert; a stored one keeps its own.
    if (edit.recMode == 0 && edit.connection)
        MaybeGetNextDoc(*edit.connection, edit);
    // Bound again because the buffer's transaction may be another object after the revert; the
    // grid then reads its rows afresh.
    FormWinSetData(win, FormDataRef::of(edit.newT.get()));
    if (PeloraTable* grid = gridOf(win))
        TableReinit(grid);
    return 1;
}

FormWord menuCommand(FormWinType* win, TEditType& edit, int32_t command) {
    if (command == kCmdGoToRegister) {
        PeloraTable* grid = gridOf(win);
        TransType* trans = transOf(edit);
        // With the blank row selected the command is answered as not handled.
        if (!grid || !trans || !validLine(*trans, grid->textRow))
            return 0;
        const Target& line = trans->targs[size_t(grid->textRow)];
        // A line without an account opens no register, but the command still counts as handled.
        if (line.accnt != 0)
            RegGotoAccntTarg(line.accnt, int32_t(line.nextTarg), true, false, 0);
        return 1;
    }
    if (command == kCmdMemorize) {
        FormMgr* fm = FormWinGetMgr(win);
        // Leaves the current field first, so that what is typed there is taken in before the entry
        // is memorized. If the field refuses to be left, the command stops here and counts as
        // handled.
        if (fm && FormMgrGetCurObj(fm) && !FormMgrExit(fm, true))
            return 1;
    }
    return TEditDoMenuCommand(command, FormWinGetWindow(win), edit) ? 1 : 0;
}

FormWord notice(FormWinType* win, TEditType& edit, FormWord number, const FormNotify* n) {
    // Looked up once and kept, since notices can come often.
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    if (number == kPrefsChanged) {
        GenJrnlSetClassCol(win);
        return 0;
    }
    // While the entry is being recorded, list changes skip this branch and go to the default
    // handling below.
    if (number == kListChanged && n && !edit.recording) {
        // One value carries both numbers, the list in the low 16 bits and the entry in the high
        // 16: 0x00050002 is entry 5 of list 2.
        const int16_t list = int16_t(n->lData1 & 0xFFFF);
        const int16_t entry = int16_t((n->lData1 >> 16) & 0xFFFF);
        if (TEditEdListChanged(list, entry, FormWinGetWindow(win), FormWinGetObj(win, kGenJrnlGridID), edit))
            if (PeloraTable* grid = gridOf(win))
                TableInval(grid);
        return 0;
    }
    TEditFormDefNotice(win, edit, number, n);
    return 0;
}

// The form never shrinks below the size it was laid out for: the grid would go first.
FormWord willResize(FormWinType* win, GenJrnlFormCtx& c, FormWord d1) {
    // The message passes a pointer to the proposed size, and the answer is written back into it.
    auto* size = reinterpret_cast<QSizeF*>(d1);
    FormMgr* fm = FormWinGetMgr(win);
    if (!size || !fm)
        return 0;
    *size = FormKeepLaidOutSize(fm, c.laidOut, *size);
    return 0;
}

FormWord dispatch(FormWinType* win, GenJrnlFormCtx& c, int16_t message, int16_t id, FormWord d1,
                  FormWord d2) {
    TEditType& edit = *c.edit;
    switch (message) {
    case kFWInit:
        FormMgrSetConnection(FormWinGetMgr(win), edit.connection.get());
        return 0;
    case kFWRunning:
        FormMgrSelectFirstObj(FormWinGetMgr(win), 0, kFocusTypeMove);
        return 0;
    case kFMValidateForm:
        // 0 lets the form go on and 1 stops it. The test for a transaction must come first,
        // because GenJrnlValidate uses it unchecked.
        return edit.connection && transOf(edit) && GenJrnlValidate(*edit.connection, edit) ? 0 : 1;
    case kFMSave:
        // Without a connection or an entry the answer is the 3 that GenJrnlSave gives for a
        // failure, which keeps the window open.
        return edit.connection && transOf(edit) ? GenJrnlSave(*edit.connection, edit) : 3;
    case kFMObjCommand:
        // Packs two signed 16-bit values into one answer, -2 in the high half and -4 in the low
        // half. The casts to unsigned keep the sign of the low half from spilling into the high
        // one.
        if (id == 54)
            return FormWord(int32_t(uint32_t(uint16_t(-2)) << 16 | uint16_t(-4)));
        return id == kOKButtonID ? -3 : 0;
    case kFMIsDirty:
        return isDirty(edit) ? 1 : 0;
    case kFMUndoneChanges:
        return revert(win, edit);
    case kFMLoadData:
        return load(win, c);
    case kFMRestart:
        if (d1 == -2) {
            // With the record number at 0, the next load takes the path of a new entry, and the
            // source account of the last one is not carried over.
            edit.restartRecNum = 0;
            if (transOf(edit))
                edit.newT->targs[0].accnt = 0;
        }
        return 0;
    case kFMAskSave:
        return TEditFormAskSave(edit, d2 != 0);
    case kFMMenuCommand:
        return menuCommand(win, edit, int32_t(d1));
    case kFMWillResize:
        return willResize(win, c, d1);
    case kFWNotice:
        return notice(win, edit, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMDefaultAction:
        return -1;
    case kFMSelectFirst:
        return -1;
    default:
        return 0;
    }
}

} // namespace

void GenJrnlSetClassCol(FormWinType* win) {
    // Used on each load and again when the preferences change, so an open form follows the class
    // setting; a form without its grid is left alone.
    if (PeloraTable* grid = gridOf(win)) {
        if (GenJrnlShowsClassColumn())
            TableShowColumn(grid, kGenJrnlClass);
        else
            TableHideColumn(grid, kGenJrnlClass);
    }
}

FormWord GenJrnlTableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // Answered before the test for an entry, because the column layout does not depend on one.
    if (message == TableMsg::kBuild)
        return TableSetOffsets(table, int32_t(p), columnBindings());
    TransType* trans = transOf(edit);
    if (!trans)
        return 0;
    switch (message) {
    case TableMsg::kRowCount:
        // Counts the entry's own lines, without the extra blank row that GenJrnlRowCount adds.
        return trans->NumTargs();
    case TableMsg::kReadRow:
        // For a row outside the entry the grid's own row is left untouched.
        if (GenJrnlRow* r = rowOf(q); r && validLine(*trans, p))
            *r = GenJrnlGetRow(*trans, int16_t(p));
        return TableMsg::kRowHasBlankCells;
    case TableMsg::kStoreRow:
        if (const GenJrnlRow* r = rowOf(q); r && validLine(*trans, p))
            GenJrnlStoreRow(*trans, int16_t(p), *r);
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertRows(edit, table, p, q);
    case TableMsg::kRowOpened:
        // Asks the stored line, not the grid's row, so that the item counts too.
        if (validLine(*trans, p))
            showBillable(table, lineBillable(trans->targs[size_t(p)]));
        return 0;
    case TableMsg::kValueChanged:
        cellChanged(*trans, table, p, int(q));
        return 0;
    case TableMsg::kDeleteRows:
        return deleteRows(edit, p, q);
    case TableMsg::kRowEmpty:
        if (const GenJrnlRow* r = rowOf(q))
            return GenJrnlRowIsEmpty(*r) ? 1 : 0;
        return 0;
    case TableMsg::kBlankCells:
        // Changes only the billable bit and keeps the others: a mask of 1 becomes 33 on a line
        // that cannot be billed, and 33 becomes 1 on one that can.
        if (auto* mask = reinterpret_cast<uint32_t*>(p); mask)
            if (const GenJrnlRow* r = rowOf(q))
                *mask = GenJrnlBillableApplies(*r) ? *mask & ~kBillableBlank : *mask | kBillableBlank;
        return 0;
    default:
        return 0;
    }
}

FormWord GenJrnlProc(FormWinType* win, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                     FormWord) {
    // Answered before the context is looked up, so closing never touches the buffer.
    if (message == kFMClose)
        return 0;
    GenJrnlFormCtx* c = ctxOf(win);
    if (message == kFWDeleted) {
        // The buffer belongs to the window, which may go first: nothing reaches it from here on.
        if (c)
            c->edit = nullptr;
        // Clears the form's reference as well, so ctxOf finds nothing afterwards. The grid's
        // procedure shares the context and sees the null buffer there.
        FormWinSetRefCon(win, nullptr);
        return 0;
    }
    // Messages that arrive after the deletion end here with 0.
    if (!c || !c->edit)
        return 0;
    return dispatch(win, *c, message, id, d1, d2);
}

FormWinType* EditGenJrnl(TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
    if (!delegate) {
        // Without a delegate the window is left to the transaction services, which get their own
        // TEditType object; the caller's buffer is not tied to a form.
        TransServices().showTransactionWindow(kJournalView, std::make_shared<TEditType>(edit), recNum, 0);
        return nullptr;
    }
    if (!edit.connection)
        return nullptr;
    edit.view = kJournalView;
    // Tells load what to fetch: 0 starts a new entry, any other number reads that record.
    edit.restartRecNum = recNum;
    auto ctx = std::make_shared<GenJrnlFormCtx>();
    // Kept by plain pointer, so the caller's buffer must stay alive until the form gets
    // kFWDeleted.
    ctx->edit = &edit;
    ctx->host = dynamic_cast<GenJrnlHost*>(delegate);
    GenJrnlFormCtx* c = ctx.get();
    // The procedure holds the context for the form's life.
    FormWinProc proc = [ctx](FormWinType* win, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2,
                             FormWord d3) { return GenJrnlProc(win, message, object, id, d1, d2, d3); };
    FOTableBody body;
    body.proc = [ctx](PeloraTable* table, int16_t message, FormWord p, FormWord q) -> FormWord {
        // The layout is answered even when the buffer is already gone; every other message then
        // gets 0.
        if (message == TableMsg::kBuild)
            return TableSetOffsets(table, int32_t(p), columnBindings());
        return ctx->edit ? GenJrnlTableProc(*ctx->edit, table, message, p, q) : 0;
    };
    body.rowPrototype = std::make_shared<TableRow<GenJrnlRow>>();
    FormBuildArgs args;
    // The row size given here must be that of the prototype's row type, so both name GenJrnlRow.
    args.tag(9).word(int32_t(sizeof(GenJrnlRow))).procedure(body).procedure(FOTableClientProc());
    // The plain pointer passed as the reference is what ctxOf reads back; it stays valid because
    // the two procedures share ownership of the context.
    return FormWinCreate(delegate, kGenJrnlFormID, std::move(proc),
                         edit.newT ? FormDataRef::of(edit.newT.get()) : FormDataRef(), recNum, nullptr, 0, 0,
                         c, false, nullptr, std::move(args));
}
