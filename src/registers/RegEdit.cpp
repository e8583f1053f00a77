// Editing and recording the register's selected line, and the register's answers to its form manager.

#include "registers/RegEdit.h"

#include "controls/FOEdit.h"
#include "controls/FOEditTypefill.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Memory.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/ListObj.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "registers/RegKeys.h"
#include "registers/RegSplit.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransGuessView.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"

#include <unordered_set>
#include <utility>

namespace {

constexpr uint16_t kToPrintWord = 49;
constexpr int16_t kWarnNoLines = 34;
constexpr int16_t kWarnSpecialAccount = 216;
constexpr int16_t kWarnSalesTaxPayment = 181;
constexpr int16_t kSpecialUndeposited = 5;
constexpr int16_t kSpecialNeedsVendorKind = 4;
constexpr int16_t kExitNoField = -10000;

// The registers alive now: a queued set-up finds out whether its register still exists.
std::unordered_set<const RegObj*>& liveRegisters() {
    static std::unordered_set<const RegObj*> live;
    return live;
}

QString toPrintWord() {
    return GetIndNSString(kRegStringGroup, kToPrintWord);
}

bool lineExists(const TEditType& e, int16_t i) {
    return e.newT && i >= 0 && i <= e.newT->lastTarg && size_t(i) < e.newT->targs.size();
}

Target* lineOf(TEditType& e, int16_t i) {
    return lineExists(e, i) ? &e.newT->targs[size_t(i)] : nullptr;
}

bool isPositive(BalType b) {
    return !b.IsEmpty() && IsGTZero(b) && !IsZero(b);
}

bool filled(BalType b) {
    return !b.IsEmpty() && !IsZero(b);
}

// The register account's line in the buffer (0 for the blank line's buffer).
int16_t lineIndexFor(const RegObj* reg, const TEditType& e) {
    // The buffer is recognised by its address, so a copy of the blank line's buffer falls through
    // to curLine. SetupNewTx sets curLine to 0 for the blank line, which makes both answers agree
    // there.
    return &e == reg->newTEdit.get() ? int16_t(0) : reg->curLine;
}

void invalSelectedRow(RegObj* reg) {
    if (reg->listObj && reg->listObj->selection >= 0)
        RegObjDrawTarg(reg, uint32_t(reg->listObj->selection));
}

void refreshField(RegObj* reg, int16_t f) {
    if (reg->formMgr && reg->objsReady && FormMgrValidObjID(reg->formMgr.get(), f))
        FormMgrRefreshObj(reg->formMgr.get(), f);
}

void invalObjs(RegObj* reg) {
    if (reg->formMgr && reg->objsReady)
        FormMgrInval(reg->formMgr.get());
    invalSelectedRow(reg);
}

// The window's own form manager (the one the register object sits in).
FormMgr* windowForm(RegObj* reg) {
    return reg->foReg ? FormMgrObjToForm(reg->foReg) : nullptr;
}

FormWord send(RegObj* reg, int16_t msg, FormWord a = 0, FormWord b = 0) {
    // Without an owner procedure the answer is 0, which callers read as no: the line is not
    // read-only, the fields are not narrowed and no number text is supplied.
    return reg->regProc ? reg->regProc(reg, msg, a, b) : 0;
}

// A key that types or removes text in a field.
bool editsText(uint16_t key) {
    constexpr uint16_t kBackspace = 8, kDelete = 127, kForwardDelete = 0xF728;
    // Tab (9) and Return (13) lie below 0x20 and so do not count as typing. Key codes from 0x200
    // up are refused too, apart from forward delete.
    return (key >= 0x20 && key < kDelete) || (key >= 0xA0 && key < 0x200) || key == kBackspace ||
           key == kDelete || key == kForwardDelete;
}

void enableChangeButtons(RegObj* reg) {
    if (FormMgr* form = windowForm(reg))
        for (int16_t id : {int16_t(11902), int16_t(11903)})
            if (FormMgrValidObjID(form, id))
                FormMgrEnableObj(form, id);
}

// The register window's Edit Transaction button.
constexpr int16_t kEditTxButton = 11904;

// Edit Transaction opens the line's own form: on a line of a kind that has no form yet it does nothing,
// so it is off. A sales-tax payment answers with its warning.
bool editTxOpens(RegObj* reg, TEditType* e) {
    if (!e)
        return false;
    // A view of 0 or 10 is replaced by the engine's guess before it is judged; without a
    // connection it is judged as it stands. View 16 answers yes although no form opens, because
    // RegObjEditCurTx shows the sales-tax warning for it.
    int16_t view = e->view;
    if (view == 0 || view == 10)
        if (store::TFCoreDataAccess* connection = RegObjEditConnection(reg))
            view = TEditGetGuessedView(connection, *e);
    return view == 16 || (view != 25 && EditTransFromMenuOpens(view));
}

template <class T>
FormWord word(T* p) {
    // Messages carry pointers as plain words. The receiver must cast back to the same type, and a
    // pointer to a local, such as the text in FakeSourceFields, is good only until the call
    // returns.
    return reinterpret_cast<FormWord>(p);
}

// The engine's question before leaving a changed transaction, in the form manager's terms: 1 save, 2 cancel,
// 0 go on without saving.
int16_t okToEditForForm(store::TFCoreDataAccess& connection, TEditType& edit, bool askToSave, bool closing) {
    return TEditOkToEdit(connection, edit, askToSave, closing, nullptr);
}

} // namespace

bool& RegTEditAutoSrcAmt(TEditType& edit) {
    // Returning a reference lets callers write the flag straight into the buffer. The three flags
    // use formFlags 0, 1 and 2, so the current line's buffer and the blank line's keep their own
    // settings.
    return reinterpret_cast<bool&>(edit.formFlags[0]);
}

bool& RegTEditDueDateByHand(TEditType& edit) {
    return reinterpret_cast<bool&>(edit.formFlags[1]);
}

bool& RegTEditFromDownload(TEditType& edit) {
    return reinterpret_cast<bool&>(edit.formFlags[2]);
}

RegEditNeighbours& RegNeighbours() {
    // Built once, on the first call, with readName as the one hook set here. The others stay unset
    // until assigned, which is why callers test a hook before using it; an unset
    // invoiceCheckLimit, for example, lets the recording go ahead.
    static RegEditNeighbours neighbours = [] {
        RegEditNeighbours n;
        n.readName = [](store::TFCoreDataAccess& connection,
                        int16_t name) -> std::optional<RegEditNeighbours::NameFacts> {
            const Name* record = TransName(connection, name);
            if (!record)
                return std::nullopt;
            return RegEditNeighbours::NameFacts{record->addr, record->terms};
        };
        return n;
    }();
    return neighbours;
}

bool& RegAlreadyCheckedForSave() {
    // One flag serves all registers. RegObjQueryClose sets it once the question is settled and
    // skips asking while it stays true; it can be cleared through the returned reference.
    static bool asked = false;
    return asked;
}

void RegObjTrackLive(const RegObj* reg, bool live) {
    // SetupNewTxMsg::processMsg looks a register up here by pointer before touching it. A register
    // must therefore be taken out before it is destroyed, and one that was not entered has its
    // queued set-ups ignored.
    if (live)
        liveRegisters().insert(reg);
    else
        liveRegisters().erase(reg);
}

// ---- The active edit buffer

TEditType* RegObjGetTEdit(RegObj* reg, int16_t* lineIndex) {
    // A negative curItem means that no row is selected. The result is then null and lineIndex is
    // left as it was, so callers give it a value first.
    if (!reg || reg->curItem < 0)
        return nullptr;
    if (reg->atEndTx) {
        if (lineIndex)
            *lineIndex = 0;
        return reg->newTEdit.get();
    }
    if (lineIndex)
        *lineIndex = reg->curLine;
    return reg->curTEdit.get();
}

bool RegObjIsSourceTarget(const RegObj* reg) {
    return reg && reg->curLine == 0;
}

int16_t RegObjGetCurFieldID(const RegObj* reg) {
    if (!reg || !reg->formMgr || !reg->objsReady)
        return 0;
    const int16_t id = FormMgrGetCurObjID(reg->formMgr.get());
    return id == kNoFormObj ? int16_t(0) : id;
}

int16_t RegObjOppositeLine(const RegObj* reg) {
    return reg && reg->curLine == 0 ? int16_t(1) : int16_t(0);
}

store::TFCoreDataAccess* RegObjEditConnection(RegObj* reg) {
    if (!reg)
        return nullptr;
    // Made on first use and kept by the register, so loading, validating and saving a line share
    // one connection. The register goes on owning what the pointer leads to.
    if (!reg->editConnection)
        reg->editConnection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    return reg->editConnection.get();
}

// ---- Selecting a line

void SetupNewTx(RegObj* reg, int32_t item) {
    if (!reg)
        return;
    const bool made = reg->editConnection != nullptr;
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (made && reg->editConnection)
        reg->editConnection->reset();
    reg->curItem = item;
    reg->setupPending = false;
    if (item == -1 || !connection) {
        invalSelectedRow(reg);
        return;
    }
    const int32_t count = reg->txList ? int32_t(reg->txList->count) : 0;
    // Rows below count are recorded transactions, and anything from count up is the blank line.
    // With 12 items, rows 0 to 11 fill curTEdit and row 12 uses newTEdit.
    if (item < count) {
        reg->editConnection->reset();
        const TxItem element = reg->txList->item(uint32_t(item));
        const uint32_t targ = element.recNum();
        const uint8_t state = element.lineType();
        reg->atEndTx = false;
        TEditType& e = *reg->curTEdit;
        const uint32_t master = TargNumToMasterNum(*connection, targ);
        // Selecting the same line again refills the buffer but keeps its three form flags, so a
        // due date set by hand stays marked. Another line starts with the flags off.
        if (targ != 0 && int32_t(targ) == reg->curTargNum) {
            if (!reg->readOnly)
                UndoFakeSourceFields(reg, e);
            if (!FillTEditBuffer(*connection, master, e, 1, false)) {
                invalSelectedRow(reg);
                return;
            }
        } else {
            if (!FillTEditBuffer(*connection, master, e, 1, false)) {
                invalSelectedRow(reg);
                return;
            }
            RegTEditAutoSrcAmt(e) = false;
            RegTEditDueDateByHand(e) = false;
            RegTEditFromDownload(e) = false;
        }
        // The buffer now holds what is stored. A flag left on from the line before would make
        // UndoFakeSourceFields wipe real data, for example by setting a stored name to 0.
        reg->nameFaked = reg->toPrintFaked = reg->numFaked = false;
        reg->curLine = FindTarg(*e.newT, targ);
        reg->curTargNum = int32_t(targ);
        reg->curMasterNum = int32_t(master);
        // A line state other than 0 or 4 locks the line without asking the owner. Otherwise the
        // owner decides, and it is asked after the buffer and curLine are filled, since it is
        // handed both.
        const bool ro = (state != 0 && state != 4) || send(reg, kRegMsgReadOnly, word(&e), reg->curLine) != 0;
        reg->readOnly = ro;
        reg->fieldDictID = ro ? kRegNoFieldDict : int32_t(send(reg, kRegMsgFieldDict));
    } else {
        if (send(reg, kRegMsgReadOnly, word(reg->newTEdit.get()), 0) != 0) {
            reg->curItem = -1;
            invalSelectedRow(reg);
            return;
        }
        reg->atEndTx = true;
        reg->curTargNum = 0;
        reg->curMasterNum = 0;
        reg->readOnly = false;
        reg->fieldDictID = int32_t(send(reg, kRegMsgFieldDict));
        reg->curLine = 0;
    }
    if (reg->readOnly) {
        if (reg->formMgr) {
            // A read-only row has no edit objects. The slots are emptied along with the objects,
            // because hasObj in a slot must not outlive the object it speaks of.
            FormMgrDeleteAllObjs(reg->formMgr.get());
            reg->fieldSlots = {};
            if (reg->splitsOn)
                RegObjTurnOnSplits(reg, false, false);
            reg->objsReady = false;
            FormMgrRestart(reg->formMgr.get(), -1, false, false);
        }
    } else {
        SetUpRegFormObjs(reg);
    }
    invalSelectedRow(reg);
}

void RegObjRefreshObjs(RegObj* reg) {
    if (reg)
        SetupNewTx(reg, reg->curItem);
}

SetupNewTxMsg::SetupNewTxMsg(RegObj* reg) : reg_(reg) {
    if (!reg)
        return;
    // The mark is set at once though the work comes later. Until then ResizeRegFormObjs leaves the
    // old objects alone, and they are obscured because they belong to the row selected before.
    reg->setupPending = true;
    if (reg->objsReady && reg->formMgr && !reg->objsObscured) {
        FormMgrObscure(reg->formMgr.get());
        reg->objsObscured = true;
    }
}

void SetupNewTxMsg::processMsg() {
    // The register may have been destroyed since the message was posted, so the live set is asked
    // before any field is read. SetupNewTx clears setupPending: of three messages posted in a row,
    // the first does the work, with the selection of that moment, and the other two return here.
    if (!reg_ || !liveRegisters().count(reg_) || !reg_->setupPending || !reg_->listObj)
        return;
    // The obscuring done by the constructor is taken back before the set-up, because
    // SetUpRegFormObjs gives objsObscured a new value of its own.
    if (reg_->objsObscured && reg_->formMgr) {
        FormMgrReveal(reg_->formMgr.get());
        reg_->objsObscured = false;
    }
    // The focused field has to be read now: SetupNewTx deletes the objects, and the focus goes
    // with them.
    const int16_t field = RegObjGetCurFieldID(reg_);
    SetupNewTx(reg_, reg_->listObj->selection);
    // The row's objects were made again: the keyboard stays in its field, as a keyboard user moved it.
    FormMgr* fm = reg_->formMgr.get();
    if (field != 0 && fm && reg_->objsReady && !FormMgrGetCurObj(fm) && FormMgrGetObj(fm, field))
        FormMgrSelectObj(fm, field, 0, kFocusTypeMove);
}

void RegObjPostSetup(RegObj* reg) {
    auto action = std::make_unique<SetupNewTxMsg>(reg);
    if (!action)
        MemFailAbort();
    TFAction::post(std::move(action));
}

// ---- New transactions and fill-ins

void RegObjInitNewTrans(RegObj* reg) {
    if (!reg || reg->endTxLines != 1 || !reg->newTEdit)
        return;
    for (RegObj::FieldSlot& slot : reg->fieldSlots)
        if (slot.asText) {
            slot.asText = false;
            if (reg->formMgr && slot.hasObj)
                FormMgrShowObj(reg->formMgr.get(), slot.fieldID);
        }
    TEditType& e = *reg->newTEdit;
    TEditClearBuffer(e);
    reg->nameFaked = reg->toPrintFaked = reg->numFaked = false;
    send(reg, kRegMsgNewTrans, word(&e));
    if (!e.newT) {
        e.newT = NewTransType();
        if (!e.newT)
            MemFailAbort();
    }
    if (e.newT->lastTarg < 0)
        e.newT->SetTotTargets(0);
    // IsCurTransModified needs an old state as well as a new one. If there is none yet, it starts
    // as a copy taken after the owner's defaults, so that these do not count as the user's
    // changes.
    if (!e.oldT)
        e.oldT = std::make_shared<TransType>(*e.newT);
    reg->endTxInForm = false;
    RegTEditAutoSrcAmt(e) = true;
    RegTEditDueDateByHand(e) = false;
    RegTEditFromDownload(e) = false;
}

void RestoreEndTx(RegObj* reg) {
    if (!reg)
        return;
    RegObjInitNewTrans(reg);
    RegObjSelect(reg, 0, 0);
    if (reg->atEndTx)
        invalObjs(reg);
}

void FakeSourceFields(RegObj* reg, TEditType& e) {
    if (!reg)
        return;
    // The fill-ins are values the line itself lacks, written into the buffer so that the fields
    // show them. Each raises a flag that UndoFakeSourceFields reads. They have to come off before
    // a comparison, a save or a hand-over, and go back on if the line stays on screen.
    const int16_t L = lineIndexFor(reg, e);
    Target* t = lineOf(e, L);
    if (!t)
        return;
    if (L != 0 && t->name == 0 && t->siblingName != 0) {
        t->name = t->siblingName;
        reg->nameFaked = true;
    }
    const QString printWord = toPrintWord();
    if (t->toPrint && t->document.isEmpty() && !printWord.isEmpty()) {
        t->document = printWord;
        reg->toPrintFaked = true;
    }
    // The document is still empty here only if the print word was not put in. The owner works on a
    // copy carrying the transaction's date, so whatever it does to the line stays out of the
    // buffer.
    if (L != 0 && t->document.isEmpty()) {
        Target copy = *t;
        copy.date = e.newT->date;
        QString text;
        if (send(reg, kRegMsgNumberText, word(&copy), word(&text)) != 0 && !text.isEmpty()) {
            t->document = text;
            reg->numFaked = true;
        }
    }
}

void UndoFakeSourceFields(RegObj* reg, TEditType& e) {
    if (!reg)
        return;
    Target* t = lineOf(e, lineIndexFor(reg, e));
    if (!t)
        return;
    if (reg->nameFaked)
        t->name = 0;
    reg->nameFaked = false;
    const QString printWord = toPrintWord();
    if (!printWord.isEmpty() && t->document.compare(printWord, Qt::CaseInsensitive) == 0) {
        // Typing the word marks the line to print.
        t->toPrint = true;
        t->document = EmptyText();
    } else if (reg->toPrintFaked) {
        // The print word was shown but something else stands there now, so the user has replaced
        // it and the line is no longer to be printed. Typing 1042 over the word leaves document
        // 1042 and toPrint off.
        t->toPrint = false;
    }
    reg->toPrintFaked = false;
    // RegObjFieldChanged drops numFaked once the number field is edited, so a typed number
    // survives this and a supplied one is removed.
    if (reg->numFaked)
        t->document = EmptyText();
    reg->numFaked = false;
}

void VerifyAccount(RegObj* reg, TEditType& e) {
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    const int16_t O = &e == reg->newTEdit.get() ? int16_t(1) : RegObjOppositeLine(reg);
    Target* other = lineOf(e, O);
    if (connection && other && other->accnt != 0 &&
        TransAccntSpecial(*connection, other->accnt) == kSpecialUndeposited) {
        // With recMode 1 the old account comes back, or 0 if the old transaction had no such line;
        // otherwise the choice is cleared. Changing account 12 to a special one, say 30, returns
        // 12 with a warning, while a transaction that already had 30 keeps it.
        if (e.recMode == 1) {
            const int16_t was = e.oldT && O <= e.oldT->lastTarg ? e.oldT->targs[size_t(O)].accnt : int16_t(0);
            if (was != other->accnt) {
                other->accnt = was;
                TFWarnMsg(kWarnSpecialAccount, reg->window);
            }
        } else {
            other->accnt = 0;
            TFWarnMsg(kWarnSpecialAccount, reg->window);
        }
    }
    refreshField(reg, kRegFieldAccount);
}

void FixupRegTrans(store::TFCoreDataAccess& connection, RegObj* reg, TEditType& e) {
    if (!reg || !e.newT)
        return;
    TransType& t = *e.newT;
    if (t.lastTarg < 1)
        t.SetTotTargets(1);
    const int16_t L = lineIndexFor(reg, e);
    const int16_t O = L == 0 ? int16_t(1) : int16_t(0);
    // With two lines the opposite amount follows the register's: 25.00 here gives -25.00 there.
    // With more lines the amounts are left as entered, and an empty or zero amount changes nothing
    // on the other side.
    if (t.lastTarg == 1 && lineExists(e, L) && filled(t.targs[size_t(L)].amount))
        t.targs[size_t(O)].amount = BalNegate(t.targs[size_t(L)].amount);
    // From here on the buffer is without its fill-ins, and a caller that leaves the line on screen
    // has to call FakeSourceFields again. The account is settled before the view is guessed, so
    // the guess sees the final account.
    UndoFakeSourceFields(reg, e);
    VerifyAccount(reg, e);
    TEditGuessView(&connection, e);
}

// ---- Validating and saving

namespace {

// A refused line whose money has no account: the keyboard goes to the empty account field, with the rest
// of the line as the user typed it. Split lines keep their own fields. False when no such line is shown.
bool focusMissingAccount(RegObj* reg, const TEditType& e) {
    if (!e.newT || reg->splitsOn || !reg->formMgr || !FormMgrGetObj(reg->formMgr.get(), kRegFieldAccount))
        return false;
    const TransType& t = *e.newT;
    for (int16_t i = 0; i <= t.lastTarg && size_t(i) < t.targs.size(); ++i) {
        const Target& line = t.targs[size_t(i)];
        if (line.accnt == 0 && !IsZero(line.amount)) {
            FormMgrSelectObj(reg->formMgr.get(), kRegFieldAccount, 0, kFocusTypeMove);
            reg->refusedField = kRegFieldAccount;
            return true;
        }
    }
    return false;
}

} // namespace

// True means refused, which RegObjFMProc passes on as 1. A missing buffer or connection is not
// refused here; RegObjSaveTEdit then stops with 3.
bool RegObjValidateTEdit(RegObj* reg) {
    TEditType* e = RegObjGetTEdit(reg);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (!e || !connection)
        return false;
    FixupRegTrans(*connection, reg, *e);
    reg->refusedField = 0;
    // A payee just added brings no account: the user gives it before anything is recorded.
    if (std::exchange(reg->payeeJustAdded, false) && focusMissingAccount(reg, *e))
        return true;
    if (!ValidateTrans(*connection, *e, true)) {
        focusMissingAccount(reg, *e);
        return true;
    }
    TransType& t = *e->newT;
    const int16_t last = t.lastTarg;
    // The strip serves as a test: if fewer than two lines are left, there is nothing to record.
    // lastTarg is put back either way, so a transaction with lastTarg 3 has it again when the
    // warning appears.
    TEditStripTargs(t);
    const bool none = t.lastTarg < 1;
    t.lastTarg = last;
    if (none) {
        TFWarnMsg(kWarnNoLines, reg->window);
        return true;
    }
    return false;
}

// Answers 0 when the transaction is recorded and 3 when it is not. Once begun, the transaction on
// the connection is ended on both paths, with false to give it up and true to commit.
FormWord RegObjSaveTEdit(RegObj* reg) {
    TEditType* e = RegObjGetTEdit(reg);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (!e || !connection)
        return 3;
    FixupRegTrans(*connection, reg, *e);
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
    auto copy = NewTEditType();
    if (!copy)
        MemFailAbort();
    // The engine records a copy, so whatever it alters on the way leaves the user's entries as
    // they are for another try after a failure.
    TEditCopy(*copy, *e);
    reg->recording = true;
    const int32_t recorded = RecordTrans(*connection, *copy, false);
    FormWord answer = 0;
    if (recorded == -1) {
        // Not recorded: the line keeps its entries, as after a failed commit.
        store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, false);
        answer = 3;
    } else if (store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, true).isSet()) {
        // The refused changes leave the connection, or the next save would write them a second time.
        connection->rollback();
        answer = 3;
    } else {
        TransServices().playRecordSound();
    }
    reg->recording = false;
    // After a failure the line stays in the register, so the fill-ins that FixupRegTrans took off
    // are put back.
    if (answer != 0)
        FakeSourceFields(reg, *e);
    return answer;
}

bool SaveRegTx(RegObj* reg, bool ask) {
    // A register without edit objects has nothing to save and counts as saved. Otherwise the form
    // manager runs the save, and RegObjFMProc answers its validate and save messages with
    // RegObjValidateTEdit and RegObjSaveTEdit.
    if (!reg || !reg->formMgr || !reg->objsReady)
        return true;
    return FormMgrSaveNClose(reg->formMgr.get(), kFormSaveMsgGroup, kFormAskSave, kFormKeepOpen, ask, 0, 0, 0,
                             0);
}

QString RegMatchedTitle() {
    return QStringLiteral("Change Matched Transaction?");
}

QString RegMatchedText() {
    return QStringLiteral(
        "You have changed a transaction that matched a downloaded transaction. Do you want to record your "
        "changes?");
}

bool RegObjRecordCurTx(RegObj* reg, bool ask) {
    TEditType* e = RegObjGetTEdit(reg);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (!e || !connection)
        return false;
    if (reg->listObj)
        ListMakeSelectionVisible(*reg->listObj, 3);
    // The question is put for a recorded transaction that has a fiTID. The match is read from the
    // stored line, not from the buffer, because RegObjClearMatchedFlag may have changed the
    // buffer's own flag. Answering no ends the call before anything is saved.
    if (ask && !reg->atEndTx && e->newT && !e->newT->fiTID.isEmpty() && e->newT->lastTarg >= 0 &&
        e->newT->targs[0].thisTarg != 0) {
        Target stored;
        if (TargetForRecNum(*connection, uint32_t(e->newT->targs[0].thisTarg), stored, true) &&
            stored.cleared == 1 &&
            !YesNoMsg(RegMatchedTitle(), RegMatchedText(), QString(), true, reg->window))
            return false;
    }
    if (RegNeighbours().invoiceCheckLimit && !RegNeighbours().invoiceCheckLimit(*connection, *e))
        return false;
    // The next row is noted by record number before the save, because a save can move rows in the
    // list and an index could then lead elsewhere. 0 means that no recorded row follows, or that
    // the blank line is being saved.
    uint32_t nextTarg = 0;
    if (!reg->atEndTx && TxListItemIsValid(reg->txList.get(), reg->curItem + 1))
        nextTarg = reg->txList->item(uint32_t(reg->curItem + 1)).recNum();
    if (!SaveRegTx(reg, false))
        return false;
    if (reg->atEndTx) {
        RegObjInitNewTrans(reg);
        SetUpRegFormObjs(reg);
        RegObjGotoTarg(reg, uint32_t(-1), false, nullptr);
        // The list may already have moved its selection onto the new blank line.
        if (reg->listObj && reg->curItem != reg->listObj->selection) {
            reg->curItem = reg->listObj->selection;
            reg->atEndTx = true;
        }
        // The keyboard goes on in the new blank line, ready for the next transaction.
        if (reg->formMgr && reg->objsReady && !FormMgrGetCurObj(reg->formMgr.get()))
            RegObjSelect(reg, 0, 0);
    } else if (nextTarg == 0) {
        GotoRegLine(reg, int64_t(reg->curItem) + 1, false);
        return true;
    } else {
        // The saved row stops being the current one before RegObjGotoTarg looks for the next.
        reg->curItem = -1;
        RegObjGotoTarg(reg, nextTarg, false, nullptr);
    }
    return true;
}

bool RegObjEditCurTx(RegObj* reg) {
    if (!reg)
        return false;
    if (reg->listObj)
        ListMakeSelectionVisible(*reg->listObj, 3);
    int16_t line = 0;
    TEditType* e = RegObjGetTEdit(reg, &line);
    // The form gets a connection of its own. SetupNewTx resets the register's connection when
    // another row is selected, and that must not reach a form that is still open.
    auto connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!connection)
        return false;
    // The blank line's unsaved entries go to the form in their own buffer, after FixupRegTrans has
    // taken off the fill-ins. endTxInForm stays set until RegObjInitNewTrans starts the line
    // afresh.
    if (reg->atEndTx && e) {
        if (e->view == 25)
            return false;
        FixupRegTrans(*RegObjEditConnection(reg), reg, *e);
        TEditGuessView(connection.get(), *e);
        EditTrans(0, 0, e->view, e, 0, 0, connection);
        reg->endTxInForm = true;
        return true;
    }
    if (!e) {
        auto fresh = NewTEditType();
        if (!fresh)
            MemFailAbort();
        send(reg, kRegMsgNewTrans, word(fresh.get()));
        fresh->view = 0;
        TEditGuessView(connection.get(), *fresh);
        EditTrans(0, 0, 10, fresh.get(), 0, 0, connection);
        return true;
    }
    if (e->view == 16) {
        TFWarnMsg(kWarnSalesTaxPayment, reg->window);
        return false;
    }
    // The form must not take display values for stored ones, so they come off for the call and
    // return afterwards for the row that is still on screen.
    UndoFakeSourceFields(reg, *e);
    EditTrans(0, uint32_t(reg->curTargNum), 10, e, 2, 0, connection);
    FakeSourceFields(reg, *e);
    return true;
}

void RegObjRestoreCurTx(RegObj* reg) {
    if (!reg)
        return;
    reg->payeeJustAdded = false;
    if (reg->listObj)
        ListMakeSelectionVisible(*reg->listObj, 3);
    if (reg->atEndTx) {
        RestoreEndTx(reg);
        return;
    }
    TEditType* e = RegObjGetTEdit(reg);
    if (!e || !reg->objsReady)
        return;
    // The flags are dropped, not undone: the revert replaces the values they described, and
    // FakeSourceFields then works them out again from the restored line.
    reg->nameFaked = reg->toPrintFaked = reg->numFaked = false;
    TEditRevert(*e);
    FakeSourceFields(reg, *e);
    if (reg->splitsOn)
        RegObjUpdateSplitTableTotals(reg);
    invalObjs(reg);
}

bool IsCurTransModified(RegObj* reg) {
    TEditType* e = RegObjGetTEdit(reg);
    if (!e || !e->newT || !e->oldT)
        return false;
    // Compared on a copy without the fill-ins, so that the edit buffer keeps them.
    TEditType bare;
    TEditCopy(bare, *e);
    // UndoFakeSourceFields clears the register's flags even when it works on a copy. The real
    // buffer still has its fill-ins, so the flags must be put back, or a later undo would leave
    // them in the transaction.
    const bool name = reg->nameFaked, toPrint = reg->toPrintFaked, num = reg->numFaked;
    UndoFakeSourceFields(reg, bare);
    reg->nameFaked = name;
    reg->toPrintFaked = toPrint;
    reg->numFaked = num;
    return TEditHasChanged(bare);
}

int16_t RegObjQueryClose(RegObj* reg) {
    if (!reg)
        return 0;
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    // The first pass asks about the current line. If that is a recorded line and the blank line
    // has changes too, the register moves there and the second pass asks about those. Answer 1 or
    // a cancel ends the loop at once; 0 lets it go on.
    for (int pass = 0; pass < 2; ++pass) {
        TEditType* e = RegObjGetTEdit(reg);
        if (e && connection && IsCurTransModified(reg) && !RegAlreadyCheckedForSave()) {
            const int16_t answer = okToEditForForm(*connection, *e, true, true);
            if (answer == 1) {
                RegAlreadyCheckedForSave() = true;
                return 1;
            }
            if (answer != 0)
                return answer;
        }
        if (reg->atEndTx || !e) {
            RegAlreadyCheckedForSave() = true;
            return 0;
        }
        if (!reg->newTEdit || !TEditHasChanged(*reg->newTEdit))
            return 0;
        // The blank line holds a new transaction too: ask about it.
        RegObjGotoTarg(reg, uint32_t(-1), false, nullptr);
        // Called directly instead of through a posted message, so that atEndTx and the buffer are
        // already those of the blank line when the second pass starts.
        SetupNewTx(reg, reg->listObj ? reg->listObj->totalItems + 1 : 0);
    }
    return 0;
}

void RegObjAutoFill(RegObj* reg) {
    if (!reg || !reg->atEndTx || !reg->newTEdit)
        return;
    TEditType& e = *reg->newTEdit;
    Target* t = lineOf(e, 0);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (!t || t->name == 0 || !connection)
        return;
    const int16_t view = TEditGetGuessedView(connection, e);
    const int16_t kind = (view == 11 || view == 12) ? 1 : (view == 1 || view == 3 || view == 9) ? -1 : 0;
    if (AutoFill(*connection, e, kind, true, e.view, 7)) {
        // A successful fill ends with terms at 0, even when RegObjFieldChanged has just copied the
        // payee's. The fill can touch many fields, so the loop refreshes them all; refreshField
        // passes over IDs without an object.
        e.newT->terms = 0;
        for (int16_t f = 1; f < kRegFieldCount; ++f)
            refreshField(reg, f);
        invalSelectedRow(reg);
    }
}

void RegObjSetMatchedFlag(RegObj* reg) {
    int16_t line = 0;
    TEditType* e = RegObjGetTEdit(reg, &line);
    // This marks the line in the buffer. RegObjRecordCurTx reads the flag from the stored line, so
    // it does not see the mark before the transaction is recorded.
    if (Target* t = e ? lineOf(*e, line) : nullptr)
        t->cleared = 1;
}

void RegObjClearMatchedFlag(RegObj* reg) {
    int16_t line = 0;
    TEditType* e = RegObjGetTEdit(reg, &line);
    if (Target* t = e ? lineOf(*e, line) : nullptr)
        t->cleared = 0;
}

void RegObjUndoTyping(RegObj* reg) {
    if (reg && reg->formMgr)
        FormMgrUndoTyping(reg->formMgr.get());
}

void RegObjUndoChanges(RegObj* reg) {
    if (reg && reg->formMgr)
        FormMgrUndoChanges(reg->formMgr.get());
}

bool RegObjValidateCurObj(RegObj* reg, bool report, bool copyData) {
    return !reg || !reg->formMgr || FormMgrValidateCurObj(reg->formMgr.get(), report, copyData);
}

bool RegObjExit(RegObj* reg, bool validate) {
    return !reg || !reg->formMgr || FormMgrExit(reg->formMgr.get(), validate);
}

// ---- The edit objects

namespace {

// The binder of a field: a header field, a field of the register's line, or one of the opposite line.
std::shared_ptr<FODataBinder> binderFor(RegObj* reg, const RegFieldDesc& desc) {
    const QString name = desc.attributeName();
    const int16_t limit = desc.maxChars;
    if (desc.binding == RegBinding::Header) {
        // The date is the one header field bound here. It is declared in Master, so its member
        // pointer is cast to TransType, the type of the data handed to the binder.
        if (desc.attr == RegAttr::Date)
            return FODataBinder::dataBinderWithData(static_cast<DateType TransType::*>(&Master::date), name);
        return nullptr;
    }
    // A function, not a number: it can be worked out anew, so one binder follows the register
    // between lines. It captures reg, so the binder must not be used after the register is gone.
    std::function<int16_t()> index;
    if (desc.binding == RegBinding::OwnLine)
        index = [reg] { return reg->atEndTx ? int16_t(0) : reg->curLine; };
    else if (desc.binding == RegBinding::OppositeLine)
        index = [reg] { return reg->atEndTx ? int16_t(1) : RegObjOppositeLine(reg); };
    else
        return nullptr;
    switch (desc.attr) {
    case RegAttr::Date:
        return FODataBinder::lineBinder(&TargetFields::date, name, 0, index);
    case RegAttr::Document:
        return FODataBinder::lineBinder(&TargetFields::document, name, limit, index);
    case RegAttr::Name:
        return FODataBinder::lineBinder(&TargetFields::name, name, 0, index);
    case RegAttr::Amount:
        return FODataBinder::lineBinder(&TargetFields::amount, name, 0, index);
    case RegAttr::Cleared:
        return FODataBinder::lineBinder(&TargetFields::cleared, name, 0, index);
    case RegAttr::Accnt:
        return FODataBinder::lineBinder(&TargetFields::accnt, name, 0, index);
    case RegAttr::Memo:
        return FODataBinder::lineBinder(&TargetFields::memo, name, limit, index);
    case RegAttr::DueDate:
        return FODataBinder::lineBinder(&TargetFields::dueDate, name, 0, index);
    case RegAttr::Quantity:
        return FODataBinder::lineBinder(&TargetFields::quantity, name, 0, index);
    case RegAttr::UnitPrice:
        return FODataBinder::lineBinder(&TargetFields::unitPrice, name, 0, index);
    case RegAttr::Item:
        return FODataBinder::lineBinder(&TargetFields::item, name, 0, index);
    case RegAttr::Clas:
        return FODataBinder::lineBinder(&TargetFields::clas, name, 0, index);
    case RegAttr::BilledDate:
        return FODataBinder::lineBinder(&TargetFields::billedDate, name, 0, index);
    case RegAttr::None:
        break;
    }
    return nullptr;
}

// Entry i's cell on the selected row: moved to the row, up by its line number, inset by 2.
QRectF objectRect(const RegObj* reg, int i, const QRectF& row) {
    const RegFrameEntry& entry = reg->frame.entries[size_t(i)];
    return entry.rect.translated(row.topLeft()).translated(0, -entry.def.line).adjusted(2, 2, -2, -2);
}

} // namespace

void SetUpRegFormObjs(RegObj* reg) {
    if (!reg || !reg->formMgr)
        return;
    FormMgr* fm = reg->formMgr.get();
    // The split area's objects go with the row's; they are made again below while the area is open.
    RegObjDropSplitObjects(reg);
    FormMgrDeleteAllObjs(fm);
    reg->fieldSlots = {};
    // objsReady stays false until the new objects are complete, and also after an early return, so
    // refreshes and saves do not reach for deleted objects.
    reg->objsReady = false;
    reg->hasDueDate = false;
    reg->debitFieldID = reg->creditFieldID = 0;
    TEditType* e = RegObjGetTEdit(reg);
    if (!e || reg->fieldDictID == kRegNoFieldDict)
        return;
    FormMgrSetData(fm, FormDataRef::of(e->newT.get()));
    // The fill-ins are put in before the objects are made, so the fields show them from the start.
    // The flags are cleared first, so they speak of this buffer and not of an earlier one.
    reg->nameFaked = reg->toPrintFaked = reg->numFaked = false;
    FakeSourceFields(reg, *e);
    // The fields of the row as the dictionary places them; the owner may narrow them down.
    std::array<int16_t, kRegMaxEntries> allowed{};
    // The owner writes the permitted field IDs into the array and answers non-zero. An answer of 0
    // leaves the array unused and allows the dictionary's fields.
    const bool narrowed = send(reg, kRegMsgAllowedFields, word(allowed.data()), word(e)) != 0;
    const RegFieldDictDef* dict = RegFieldDictForID(reg->fieldDictID);
    const Target* own = lineOf(*e, lineIndexFor(reg, *e));
    const QRectF row =
        reg->listObj && reg->curItem >= 0 ? ListItemToRect(*reg->listObj, reg->curItem, 1, false) : QRectF();
    // An empty rectangle means there is no row to put objects on. They are still made, but hidden,
    // and ResizeRegFormObjs shows them once the row is in sight.
    reg->objsObscured = row.isEmpty();
    QRectF lastObj;
    for (int i = 0; i < reg->frame.count && i < kRegMaxEntries; ++i) {
        RegObj::FieldSlot& slot = reg->fieldSlots[size_t(i)];
        const RegFieldSlot def = dict ? dict->slots[size_t(i)] : RegFieldSlot{};
        slot.fieldID = def.fieldID;
        const int16_t f = def.fieldID;
        if (f == 0 || !def.editable || f == kRegFieldAmountLikeRightA)
            continue;
        if (narrowed && std::find(allowed.begin(), allowed.end(), f) == allowed.end())
            continue;
        if (f == kRegFieldDueDate && (e->view == 7 || e->view == 14 || e->view == 15 || (own && own->paid)))
            continue;
        const RegFieldDesc& desc = RegObjFieldDesc(f);
        if (desc.fieldType == 0)
            continue;
        if ((desc.fieldType == 5 || desc.fieldType == 30) && (e->newT->lastTarg > 1 || reg->splitsOn))
            continue;
        // The debit and credit fields are remembered because RegObjFieldLeft jumps to the debit
        // field and RegObjFieldChanged refreshes one when the other is edited.
        if (desc.fieldType == 65 || desc.fieldType == 66)
            reg->debitFieldID = f;
        if (desc.fieldType == 67 || desc.fieldType == 68)
            reg->creditFieldID = f;
        if (f == kRegFieldDueDate)
            reg->hasDueDate = true;
        const QRectF rect = objectRect(reg, i, row);
        lastObj = rect;
        std::shared_ptr<FODataBinder> binder = binderFor(reg, desc);
        if (!binder)
            continue;
        binder->setData(FormDataRef::of(e->newT.get()));
        const bool cleared = desc.fieldType == 33;
        const int16_t type = f == kRegFieldAmountLikeLeftA ? int16_t(11) : desc.fieldType;
        std::vector<FormArg> args;
        if (!cleared)
            args = {FormArg(int32_t(desc.maxChars)), FormArg(int32_t(1)), FormArg(int32_t(desc.just))};
        std::shared_ptr<FormObj> object = fm->state->addObject(
            cleared ? kFOClr : kFOEdit, f, cleared ? 0u : uint32_t(type & 0xFF), rect, std::nullopt,
            reg->objsObscured ? kFormStatusHidden : 0u, binder, std::move(args));
        slot.hasObj = object != nullptr;
    }
    if (reg->splitsOn)
        RegObjMakeSplitObjects(reg, row, lastObj);
    SynchUI(reg);
    // Set before the restart, because helpers such as RegObjGetCurFieldID and refreshField do
    // nothing while the flag is off.
    reg->objsReady = true;
    RegObjRestartRegForm(reg, false);
}

void ResizeRegFormObjs(RegObj* reg) {
    // Existing objects are moved instead of made again, so the focused field is not lost. With a
    // set-up pending the work would be wasted, as SetupNewTx makes the objects anew.
    if (!reg || !reg->formMgr || reg->setupPending || !reg->objsReady || reg->fieldDictID == kRegNoFieldDict)
        return;
    TEditType* e = RegObjGetTEdit(reg);
    if (!e || !e->newT)
        return;
    FormMgr* fm = reg->formMgr.get();
    FormMgrSetData(fm, FormDataRef::of(e->newT.get()));
    const QRectF row =
        reg->listObj && reg->curItem >= 0 ? ListItemToRect(*reg->listObj, reg->curItem, 1, false) : QRectF();
    // The two rectangles differ in the last argument: the whole row places the objects, and the
    // visible part decides whether they are hidden. A half-scrolled row therefore keeps its
    // objects at full size.
    const QRectF visible =
        reg->listObj && reg->curItem >= 0 ? ListItemToRect(*reg->listObj, reg->curItem, 1, true) : QRectF();
    // Out of sight the objects are hidden; back in sight they are shown again.
    const bool obscured = visible.isEmpty();
    if (obscured != reg->objsObscured) {
        // A field drawn as text was hidden by SynchUI for another reason, so scrolling back must
        // not show it.
        for (const RegObj::FieldSlot& slot : reg->fieldSlots)
            if (slot.hasObj && !slot.asText) {
                if (obscured)
                    FormMgrHideObj(fm, slot.fieldID);
                else
                    FormMgrShowObj(fm, slot.fieldID);
            }
        reg->objsObscured = obscured;
    }
    QRectF lastObj;
    for (int i = 0; i < reg->frame.count && i < kRegMaxEntries; ++i) {
        const RegObj::FieldSlot& slot = reg->fieldSlots[size_t(i)];
        if (slot.fieldID == 0)
            continue;
        const QRectF rect = objectRect(reg, i, row);
        if (!slot.hasObj)
            continue;
        lastObj = rect;
        if (FormObj* object = FormMgrGetObj(fm, slot.fieldID))
            object->setRect(rect);
    }
    RegObjPlaceSplitObjects(reg, row, lastObj);
}

void RegObjRestartRegForm(RegObj* reg, bool full) {
    if (!reg || !reg->formMgr)
        return;
    if (full)
        send(reg, kRegMsgFullRestart);
    send(reg, kRegMsgRestarted);
    FormMgrRestart(reg->formMgr.get(), -1, true, false);
    SynchUI(reg);
}

void SynchUI(RegObj* reg) {
    if (!reg)
        return;
    TEditType* e = RegObjGetTEdit(reg);
    if (e && reg->hasDueDate) {
        const int16_t view = e->newT && e->newT->lastTarg >= 0 ? e->newT->targs[0].view : e->view;
        RegObj::FieldSlot* slot = nullptr;
        for (RegObj::FieldSlot& s : reg->fieldSlots)
            if (s.fieldID == kRegFieldDueDate) {
                slot = &s;
                break;
            }
        if (slot) {
            if (view == 0 || view == 8 || view == 9 || view == 25) {
                slot->asText = false;
                if (reg->formMgr && slot->hasObj)
                    FormMgrShowObj(reg->formMgr.get(), kRegFieldDueDate);
            } else {
                // Hiding the field is not enough: a date left in the line could be recorded
                // unseen, so it is cleared. asText then keeps ResizeRegFormObjs from showing the
                // object until the view allows a due date again or RegObjInitNewTrans resets it.
                if (Target* t = lineOf(*e, lineIndexFor(reg, *e)))
                    t->dueDate = DateType();
                if (reg->formMgr && slot->hasObj)
                    FormMgrHideObj(reg->formMgr.get(), kRegFieldDueDate);
                slot->asText = true;
            }
        }
    }
    if (FormMgr* form = windowForm(reg)) {
        // Without a buffer the buttons go off. enableChangeButtons may have switched them on at
        // the first key, and this brings them back in line with the buffer.
        const bool changed = e && TEditHasChanged(*e);
        for (int16_t id : {int16_t(11902), int16_t(11903)}) {
            if (!FormMgrValidObjID(form, id))
                continue;
            if (changed)
                FormMgrEnableObj(form, id);
            else
                FormMgrDisableObj(form, id);
        }
        if (FormMgrValidObjID(form, kEditTxButton)) {
            if (editTxOpens(reg, e))
                FormMgrEnableObj(form, kEditTxButton);
            else
                FormMgrDisableObj(form, kEditTxButton);
        }
    }
}

// ---- Fields gaining and losing the focus, and changing

namespace {

// The line pays money out of the register's account (a withdrawal, a charge).
bool paysOut(const Target& line) {
    // Negative is found by ruling out empty, zero and positive: -40.00 pays out, while 0.00 and an
    // empty amount do not.
    return !line.amount.IsEmpty() && !IsZero(line.amount) && !isPositive(line.amount);
}

bool paysFromBankOrCard(store::TFCoreDataAccess& connection, int16_t accnt) {
    const std::optional<int16_t> type = TransAccntType(connection, accnt);
    return type && (*type == kAccntBank || *type == kAccntCreditCard);
}

} // namespace

void RegObjFieldSelected(RegObj* reg, int16_t f) {
    int16_t L = 0;
    TEditType* e = RegObjGetTEdit(reg, &L);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (!e || !connection || !e->newT)
        return;
    Target* t = lineOf(*e, L);
    // A due date is suggested for the blank line alone, and just when it has none (month 0), so a
    // date already there is not overwritten.
    if (f == kRegFieldDueDate && reg->atEndTx && t && t->dueDate.GetMonth() == 0) {
        const bool bill = TEditGetGuessedView(connection, *e) == 9 ||
                          TransAccntSpecial(*connection, reg->accnt) == kSpecialNeedsVendorKind;
        if (bill) {
            std::optional<RegEditNeighbours::NameFacts> facts;
            if (t->name != 0 && RegNeighbours().readName)
                facts = RegNeighbours().readName(*connection, t->name);
            // The payee's terms come first. Without a payee, without terms or without the hook,
            // the date is the transaction date moved on by billDueDateDelay.
            if (facts && facts->terms != 0 && RegNeighbours().calculateDueDate)
                t->dueDate = RegNeighbours().calculateDueDate(facts->terms, e->newT->date);
            else
                t->dueDate = DateAdd(e->newT->date, TransServices().billDueDateDelay());
            refreshField(reg, f);
        }
    }
    if (f == kRegFieldPayee && t && reg->formMgr)
        if (auto* payee = dynamic_cast<FOEdit*>(FormMgrGetObj(reg->formMgr.get(), kRegFieldPayee)))
            // A name new to the list on a payment (a downloaded withdrawal comes with its amount) is asked
            // for as a vendor first; otherwise the names list asks with a customer first.
            payee->setDefaultView(paysOut(*t) ? int16_t(kNameVendor + 1) : int16_t(0));
    if (f == kRegFieldAccount && t && reg->formMgr)
        if (auto* account = dynamic_cast<FOEdit*>(FormMgrGetObj(reg->formMgr.get(), kRegFieldAccount)))
            // What a bank or card account pays out goes to an expense: a new account is of that type.
            account->setDefaultView(paysOut(*t) && paysFromBankOrCard(*connection, reg->accnt)
                                        ? int16_t(kAccntExpense + 1)
                                        : int16_t(0));
    // The blank line gets a suggested number if it has none and is not to be printed. A positive
    // amount rules this out unless the row has a due date. RegObjFieldChanged may take the
    // suggestion away again when an amount is edited.
    if (f == kRegFieldNumber && reg->atEndTx && t && t->document.isEmpty() && !t->toPrint && t->view != 25 &&
        (reg->hasDueDate || !isPositive(t->amount))) {
        t->document = GetNextDoc(*connection, reg->accnt, true);
        refreshField(reg, f);
    }
}

// The answer steers the focus: 0 keeps the usual order, kExitNoField names no next field, and
// otherwise it is what FormMgrSetExitField returns for the field to go to. A direction above 0 is
// forward, below 0 backward.
FormWord RegObjFieldLeft(RegObj* reg, int16_t f, int direction) {
    int16_t L = 0;
    TEditType* e = RegObjGetTEdit(reg, &L);
    if (!e)
        return 0;
    refreshField(reg, f);
    // Another field left after the payee was added: the user has gone on with the line.
    if (f != kRegFieldPayee)
        reg->payeeJustAdded = false;
    Target* t = lineOf(*e, L);
    const bool forward = direction > 0;
    const bool twoLines = reg->frame.lines == 2;
    const BalType amount = t ? t->amount : BalType();
    switch (f) {
    case kRegFieldDate:
        if (direction < 0)
            return FormMgrSetExitField(twoLines ? kRegFieldMemo : kRegFieldAmountLeftA);
        if (forward && !reg->fsAccountReg)
            return FormMgrSetExitField(reg->fsCustReg ? kRegFieldItem : kRegFieldPayee);
        return 0;
    case kRegFieldPayee:
        if (forward && !reg->hasDueDate && twoLines && isPositive(amount) && reg->debitFieldID)
            return FormMgrSetExitField(reg->debitFieldID);
        return 0;
    case kRegFieldAmountLeftA:
    case kRegFieldAmountLeftB:
    case kRegFieldAmountSigned:
        if (t && !t->isSource && e->oldT && L <= e->oldT->lastTarg) {
            const Target& read = e->oldT->targs[size_t(L)];
            // The line was read as part of a split, so its amount is not changed here alone. The
            // old amount is put back before the question: 100.00 changed to 120.00 shows 100.00
            // again. No keeps the focus in the field; yes runs command 910.
            if (read.isSplit && BalCompare(read.amount, t->amount) != 0) {
                t->amount = read.amount;
                refreshField(reg, f);
                if (!YesNoMsg(kFormConfirmMsgGroup, 12, 88, true, reg->window))
                    return FormMgrSetExitField(f);
                RegObjDoCommand(reg, 910, true);
                return 0;
            }
        }
        return 0;
    case kRegFieldAmountRightB:
    case kRegFieldAmountRightA:
        // With a negative amount, a two-line row goes on to the account, while a one-line row has
        // no further field to visit.
        if (forward && t && !t->amount.IsEmpty() && !IsZero(t->amount) && !IsGTZero(t->amount))
            return twoLines ? FormMgrSetExitField(kRegFieldAccount) : kExitNoField;
        return 0;
    case kRegFieldAccount:
        if (forward && !twoLines && isPositive(amount) && reg->debitFieldID)
            return FormMgrSetExitField(reg->debitFieldID);
        return 0;
    case kRegFieldMemo:
        if (forward && !reg->fsAccountReg) {
            store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
            // After the memo a customer register goes to the own-account field if AccntTypeHasMult
            // answers yes. Failing that, the class field is next when classes are in use, and
            // otherwise the row ends.
            if (reg->fsCustReg && connection && AccntTypeHasMult(*connection, 1, 2, nullptr, false))
                return FormMgrSetExitField(kRegFieldOwnAccount);
            if (PrefGetPref() && PrefGetPref()->useClasses())
                return FormMgrSetExitField(kRegFieldClass);
            return kExitNoField;
        }
        return 0;
    case kRegFieldDueDate:
        if (forward && isPositive(amount) && reg->debitFieldID)
            return FormMgrSetExitField(reg->debitFieldID);
        return 0;
    case kRegFieldClass:
        return forward && !reg->fsAccountReg ? kExitNoField : 0;
    case kRegFieldOwnAccount:
        if (forward && reg->fsCustReg && !(PrefGetPref() && PrefGetPref()->useClasses()))
            return kExitNoField;
        return 0;
    default:
        return 0;
    }
}

namespace {

// Line 1's rate from its amount and quantity (an empty quantity counts as 1).
void rateFromAmount(Target& line1) {
    // An amount of 120.00 with quantity 4 gives a rate of 30.00, and with an empty quantity
    // 120.00. A zero quantity is caught on its own because nothing can be divided by it.
    if (line1.quantity.IsEmpty()) {
        line1.unitPrice = line1.amount;
        return;
    }
    if (IsZero(line1.quantity)) {
        line1.unitPrice = BalNegate(line1.amount);
        return;
    }
    line1.unitPrice = BalDivide(line1.amount, line1.quantity);
}

void setAmtRateQtyEmpty(Target& line1) {
    line1.amount = DollarType();
    line1.unitPrice = DollarType();
    // An empty quantity has to be made with SetEmptyQty. It is not the same as zero: recalcAmt
    // counts empty as 1 but zero as zero.
    BalType empty;
    empty.SetEmptyQty();
    line1.quantity = empty;
}

// Line 1's amount is its quantity (1 when empty) times its rate (nothing for a percentage); the source
// line takes the product negated.
void recalcAmt(TEditType& e) {
    Target* src = lineOf(e, 0);
    Target* l1 = lineOf(e, 1);
    if (!src || !l1)
        return;
    const BalType rate = l1->unitPrice.IsPercent() || l1->unitPrice.IsEmpty() ? BalType() : l1->unitPrice;
    const BalType product = l1->quantity.IsEmpty() ? rate : BalMultiply(l1->quantity, rate);
    l1->amount = product;
    src->amount = IsZero(product) ? product : BalNegate(product);
}

void checkInventory(RegObj* reg, TEditType& e) {
    Target* l1 = lineOf(e, 1);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (!l1 || !connection || l1->quantity.IsEmpty())
        return;
    const BalType qty = l1->quantity;
    // A quantity of -2 is checked, one of 5 or 0 is not. The preference must be on and the hook
    // set as well. The check does not hold up the edit.
    if (!IsZero(qty) && !IsGTZero(qty) && PrefGetPref() && PrefGetPref()->warnZeroQOH() &&
        RegNeighbours().invoiceCheckInventory)
        RegNeighbours().invoiceCheckInventory(*connection, e, 1, qty);
}

} // namespace

void RegObjFieldChanged(RegObj* reg, int16_t f) {
    int16_t L = 0;
    TEditType* e = RegObjGetTEdit(reg, &L);
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    if (!e || !e->newT || !connection)
        return;
    if (f == reg->debitFieldID && reg->creditFieldID)
        refreshField(reg, reg->creditFieldID);
    else if (f == reg->creditFieldID && reg->debitFieldID)
        refreshField(reg, reg->debitFieldID);
    TransType& t = *e->newT;
    Target* own = lineOf(*e, L);
    auto amountsChanged = [&] {
        Target* src = lineOf(*e, 0);
        if (reg->splitsOn) {
            // The source amount counts as automatic while it is empty; an amount entered by the
            // user turns the flag off.
            RegTEditAutoSrcAmt(*e) = src && src->amount.IsEmpty();
            if (reg->atEndTx && t.lastTarg == 1 && src && filled(src->amount))
                RegObjSetSplitTableAmountFormat(reg);
            RegObjUpdateSplitTableTotals(reg);
        }
        if (!reg->fsAccountReg && src) {
            if (t.lastTarg < 1)
                t.SetTotTargets(1);
            Target& l1 = t.targs[1];
            if (src->amount.IsEmpty()) {
                setAmtRateQtyEmpty(l1);
            } else {
                l1.amount = BalNegate(src->amount);
                rateFromAmount(l1);
            }
            refreshField(reg, kRegFieldQuantity);
            refreshField(reg, kRegFieldRate);
        }
    };
    switch (f) {
    case kRegFieldDate:
        // On view 9 the due date follows the transaction date until the user edits the due date,
        // which sets the by-hand flag in its own case below.
        if (e->view == 9 && !RegTEditDueDateByHand(*e) && RegNeighbours().calcBillTxDates) {
            RegNeighbours().calcBillTxDates(*e, t.date);
            refreshField(reg, kRegFieldDueDate);
        }
        break;
    case kRegFieldNumber:
    case kRegFieldNumberPlain:
        // The user has edited the number, so it is no fill-in any more. Left on, the flag would
        // make UndoFakeSourceFields erase it before the save.
        reg->numFaked = false;
        break;
    case kRegFieldPayee:
    case kRegFieldNamePlain:
        reg->nameFaked = false;
        // RegObjValidateTEdit uses this to send the keyboard to an empty account field before
        // recording. It is true just when the name on the line is the record added from this
        // field.
        if (auto* payee =
                reg->formMgr ? dynamic_cast<FOEditTypefill*>(FormMgrGetObj(reg->formMgr.get(), f)) : nullptr)
            reg->payeeJustAdded = own && own->name != 0 && payee->addedRecNum() == own->name;
        // Address and terms are taken over before RegObjAutoFill runs, so what a fill writes comes
        // after them.
        if (own && own->name != 0 && RegNeighbours().readName)
            if (auto facts = RegNeighbours().readName(*connection, own->name)) {
                t.addr = facts->addr;
                t.terms = facts->terms;
            }
        RegObjAutoFill(reg);
        break;
    case kRegFieldAmountLeftA:
    case kRegFieldAmountLeftB:
    case kRegFieldAmountSigned:
        // A number that still equals the next one is treated as the suggestion from
        // RegObjFieldSelected, and an amount in these fields takes it away. A different number
        // stays.
        if (own && !own->document.isEmpty() && own->document == GetNextDoc(*connection, reg->accnt, false)) {
            own->document = EmptyText();
            refreshField(reg, kRegFieldNumber);
        }
        amountsChanged();
        break;
    case kRegFieldAmountRightB:
    case kRegFieldAmountRightA:
    case kRegFieldAmountLikeLeftA:
    case kRegFieldAmountLikeRightA:
        amountsChanged();
        break;
    case kRegFieldAccount:
        VerifyAccount(reg, *e);
        break;
    case kRegFieldDueDate:
        if (e->view == 9)
            RegTEditDueDateByHand(*e) = true;
        break;
    case kRegFieldQuantity:
        if (Target* l1 = lineOf(*e, 1)) {
            // Emptying the quantity empties the amount and the rate with it, and the rate case
            // does the same in reverse. Otherwise recalcAmt works out the amounts of both lines.
            if (l1->quantity.IsEmpty()) {
                setAmtRateQtyEmpty(*l1);
                refreshField(reg, kRegFieldRate);
            } else {
                if (l1->unitPrice.IsEmpty())
                    l1->unitPrice = BalType();
                recalcAmt(*e);
            }
            checkInventory(reg, *e);
        }
        break;
    case kRegFieldRate:
        if (Target* l1 = lineOf(*e, 1)) {
            if (l1->unitPrice.IsEmpty()) {
                setAmtRateQtyEmpty(*l1);
                refreshField(reg, kRegFieldQuantity);
            } else {
                recalcAmt(*e);
            }
        }
        break;
    case kRegFieldClass:
        if (Target* l1 = lineOf(*e, 1))
            l1->clas = t.targs[0].clas;
        break;
    case kRegFieldBilledDate:
        // The due date follows the billed date: with terms it is worked out from them, without
        // terms it is the billed date itself. Without a name or a billed date it is left alone.
        if (own && own->name != 0 && own->billedDate.Get() != 0) {
            std::optional<RegEditNeighbours::NameFacts> facts;
            if (RegNeighbours().readName)
                facts = RegNeighbours().readName(*connection, own->name);
            own->dueDate = facts && facts->terms != 0 && RegNeighbours().calculateDueDate
                               ? RegNeighbours().calculateDueDate(facts->terms, own->billedDate)
                               : own->billedDate;
        }
        break;
    default:
        break;
    }
    // Comes last, when the buffer has its new values, since these decide whether the due date
    // field shows and which buttons are on.
    SynchUI(reg);
}

FormWord RegObjFMProc(FormMgr* fm, int16_t msg, FormObj*, int16_t objID, FormWord a, FormWord b, FormWord) {
    RegObj* reg = fm ? static_cast<RegObj*>(FormMgrGetRefCon(fm)) : nullptr;
    if (!reg)
        return 0;
    switch (msg) {
    case kFMValidateForm:
        return RegObjValidateTEdit(reg) ? 1 : 0;
    case kFMSave:
        return RegObjSaveTEdit(reg);
    case kFMFocusPastEnd:
        send(reg, kRegMsgLeaveRow, a == 1 ? 9 : a == -1 ? 25 : 0, b);
        return 1;
    case kFMFocusEnters:
        send(reg, kRegMsgFieldFocused);
        return 0;
    case kFMGotFocus:
        RegObjFieldSelected(reg, objID);
        return 0;
    case kFMLeavingByKey:
        return RegObjFieldLeft(reg, objID, int(b));
    case kFMObjCommand:
        if (objID == 11918)
            RegObjDoCommand(reg, 328, true);
        else if (objID == 11920)
            RegObjDoCommand(reg, 337, true);
        else if (objID == 11919) {
            // The window closes the area.
            if (FormMgr* form = windowForm(reg))
                FormMgrDoCommand(form, 327, true);
        }
        return 0;
    case kFMIsDirty: {
        TEditType* e = RegObjGetTEdit(reg);
        if (!e)
            return 0;
        // The blank line counts as changed even when nothing has been typed, so the comparison
        // below is for recorded lines.
        if (reg->atEndTx)
            return 1;
        store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
        // The comparison needs the buffer without fill-ins and with balanced amounts, and
        // FixupRegTrans provides both. The line stays on screen, so FakeSourceFields follows
        // before the answer is given.
        if (connection)
            FixupRegTrans(*connection, reg, *e);
        const bool changed = TEditHasChanged(*e);
        FakeSourceFields(reg, *e);
        return changed ? 1 : 0;
    }
    case kFMObjChanged:
        RegObjFieldChanged(reg, objID);
        return 0;
    case kFMSelectFirst:
        return GetFirstRegField(reg);
    case kFMFocusRequestNoFocus:
        return send(reg, kRegMsgClickNoObjs);
    case kFMKey: {
        // The owner has the first say, then HandleRegBeforeKey; an answer of 1 means that the key
        // has been dealt with. For a key that passes both, the selected row is first scrolled into
        // view.
        if (send(reg, kRegMsgKey, objID, a) != 0)
            return 1;
        const auto* const* handle = reinterpret_cast<const FormKeyRecord* const*>(a);
        if (handle && *handle && HandleRegBeforeKey(reg, (*handle)->key))
            return 1;
        if (reg->listObj)
            ListMakeSelectionVisible(*reg->listObj, 3);
        // Typing is a change: Record and Restore switch on with the first key, not when the field is left.
        if (handle && *handle && editsText((*handle)->key) && !reg->readOnly)
            enableChangeButtons(reg);
        return 0;
    }
    case kFMIsMainWindow:
        return send(reg, kRegMsgRestarted);
    case 34:
        return 1;
    case kFMInval:
        invalSelectedRow(reg);
        return 1;
    case kFMAskSave: {
        TEditType* e = RegObjGetTEdit(reg);
        store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
        if (!e || !connection)
            return 0;
        FixupRegTrans(*connection, reg, *e);
        // Whether to ask is packed above the low 16 bits of a: 0x10000 asks, 0xFFFF does not. A
        // non-zero b says that the window is closing.
        const int16_t answer = okToEditForForm(*connection, *e, a > 0xFFFF, b != 0);
        FakeSourceFields(reg, *e);
        return answer;
    }
    case kFMIsManeuveringKey:
        return RegTakesKeyFirst(uint16_t(a)) ? 1 : 0;
    case kFMCursorRgnChanged:
        return send(reg, kRegMsgFormMgrPassed, a, b);
    default:
        return 0;
    }
}
