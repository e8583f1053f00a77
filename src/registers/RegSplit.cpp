// The register's split area: whether a transaction may be split, opening and closing the area under the
// selected row, the split table and its buttons, and keeping the table balanced.

#include "registers/RegSplit.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "forms/FormMgr.h"
#include "forms/ListObj.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/FOReg.h"
#include "registers/RegEdit.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

// Keeps the split area in step with the register's selected transaction. RegObjTurnOnSplits flips
// splitsOn and has the row's edit objects rebuilt; RegObjMakeSplitObjects then builds the table
// and buttons into a RegSplitState held by reg->split, and RegObjDropSplitObjects takes them
// apart. The table's behaviour comes from the RegSplitTableProcs record, which must be set before
// an area is built. The commands edit the active buffer's newT, where targs[0] is the source line,
// and then refresh the totals or the amount fields. A map from grid to register lets code that
// holds just the grid find its register.
bool TurningOnSpliits = false;

namespace {

constexpr int16_t kWarnPaymentSplit = 635;
constexpr int16_t kWarnItemSplit = 634;
constexpr int16_t kWarnBillPaymentSplit = 636;
constexpr int16_t kWarnTaxPaymentSplit = 181;
constexpr uint32_t kSplitButtonStyle = 12305;

// Built on the first call, so the record can be set or read at any point of start-up without
// depending on the order of static initialisation.
RegSplitTableProcs& procs() {
    static RegSplitTableProcs p;
    return p;
}

// The registers by their split tables, so that the table's procedure finds its register.
std::unordered_map<const PeloraTable*, RegObj*>& splitTables() {
    // Holds plain pointers and owns neither end: RegObjMakeSplitObjects adds the entry and
    // RegObjDropSplitObjects erases it, which has to happen before the register or the grid goes
    // away.
    static std::unordered_map<const PeloraTable*, RegObj*> tables;
    return tables;
}

// Raises a bool for the length of a scope and puts the earlier value back, on early returns too.
// Nested uses work: an inner Flag finds true and leaves true, and the outermost one restores
// false. It can't be copied, because a second destructor would restore the value a second time.
class Flag {
public:
    explicit Flag(bool& flag) : flag_(flag), old_(std::exchange(flag, true)) {}
    ~Flag() { flag_ = old_; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& flag_;
    bool old_;
};

// The objects were closed with the row's other edit objects: the state is let go of.
bool objectsGone(const RegObj* reg) {
    // The table's id stands for all four objects. A register without a split state answers false,
    // since it has nothing to let go of.
    return reg->split && (!reg->formMgr || !FormMgrValidObjID(reg->formMgr.get(), kRegSplitTableID));
}

// Gives null for a state whose objects the form has already closed, so callers don't reach a table
// that is off the form even though reg->split still holds it.
FOTable* tableObject(const RegObj* reg) {
    if (!reg || !reg->split || objectsGone(reg))
        return nullptr;
    return dynamic_cast<FOTable*>(reg->split->splitTable.get());
}

void place(RegSplitState& s) {
    if (s.splitTable)
        s.splitTable->setRect(s.rects.table);
    if (s.closeButton)
        s.closeButton->setRect(s.rects.close);
    if (s.clearButton)
        s.clearButton->setRect(s.rects.clear);
    if (s.recalcButton)
        s.recalcButton->setRect(s.rects.recalc);
}

TEditType* activeEdit(RegObj* reg, int16_t* line = nullptr) {
    return reg ? RegObjGetTEdit(reg, line) : nullptr;
}

// Payroll items are looked at first, as that needs no connection. Without a connection the link
// check is skipped and the answer is false.
bool paysOrIsPaid(TEditType& edit, RegObj* reg) {
    if (TEditHasPayrollItems(edit))
        return true;
    store::TFCoreDataAccess* connection = RegObjEditConnection(reg);
    return connection && TEditHasInBoundLinks(*connection, edit, false, false);
}

} // namespace

void SetRegSplitTableProcs(RegSplitTableProcs p) {
    procs() = std::move(p);
}

const RegSplitTableProcs& RegSplitProcs() {
    return procs();
}

TEditType* RegObjSplitEdit(RegObj* reg) {
    return activeEdit(reg);
}

void RegObjSplitSrcAmountChanged(RegObj* reg) {
    if (reg && reg->formMgr) {
        // The ids are tested one by one, so fields the present form doesn't have are passed over.
        for (int16_t f : {int16_t(4), int16_t(5), int16_t(6), int16_t(7), int16_t(15), int16_t(17),
                          int16_t(27), int16_t(28), int16_t(29)})
            if (FormMgrValidObjID(reg->formMgr.get(), f))
                FormMgrRefreshObj(reg->formMgr.get(), f);
    }
}

// ---- Splitting -------------------------------------------------------------------------------------------

int16_t RegObjOkToSplit(RegObj* reg, bool warn, bool line) {
    // RegObjGetTEdit fills in the index of the register line being edited; 0 is the source line.
    int16_t index = 0;
    TEditType* edit = activeEdit(reg, &index);
    if (!edit)
        return kRegSplitRefused;
    int16_t warning = 0;
    switch (edit->view) {
    case 7:
    case 10:
    case 13:
        warning = kWarnPaymentSplit;
        break;
    case 14:
    case 15:
        warning = kWarnBillPaymentSplit;
        break;
    case 16:
        warning = kWarnTaxPaymentSplit;
        break;
    default:
        // Items are tested before payments, so a transaction that has both gets the item warning.
        if (TEditContainsItems(*edit))
            warning = kWarnItemSplit;
        else if (paysOrIsPaid(*edit, reg))
            warning = kWarnPaymentSplit;
        break;
    }
    if (warning != 0) {
        if (warn)
            TFWarnMsg(warning, reg->window);
        return kRegSplitRefused;
    }
    if (!line)
        return kRegSplitAllowed;
    // The split test comes first, so a refused transaction answers 1 on whatever line it is. An
    // allowed one with line set gives 3 for index 0 and 2 for index 4, say.
    return index == 0 ? kRegSplitAllowed : kRegSplitOtherLine;
}

void RegObjTurnOnSplits(RegObj* reg, bool on, bool scroll) {
    if (!reg || reg->splitsOn == on)
        return;
    // What was typed into the current field belongs to the transaction before the objects are rebuilt.
    if (reg->objsReady && reg->formMgr && FormMgrGetCurObj(reg->formMgr.get()) &&
        !FormMgrValidateCurObj(reg->formMgr.get(), true, true))
        return;
    Flag turning(TurningOnSpliits);
    // Must be set before the rebuild, because RegObjMakeSplitObjects and RegObjPlaceSplitObjects
    // do nothing while it is false.
    reg->splitsOn = on;
    if (reg->listObj) {
        // With a frame of 2 lines the selected row is 10 rows high while open and 2 again once
        // closed.
        ListSetSelectedItemHeight(*reg->listObj, int16_t(reg->frame.lines + (on ? kRegSplitExtraRows : 0)));
        if (scroll)
            ListMakeSelectionVisible(*reg->listObj, 3);
    }
    // The row's objects are built again; the build makes the area's objects while it is open.
    if (!on)
        RegObjDropSplitObjects(reg);
    SetUpRegFormObjs(reg);
    RegObjInval(reg);
}

void RegObjGotoSplitTarg(RegObj* reg, uint32_t line, bool selectField, int16_t field) {
    // Does nothing when the area is already open. If opening was refused, the table is null and
    // the next test ends the call.
    RegObjTurnOnSplits(reg, true, true);
    PeloraTable* table = RegObjSplitTable(reg);
    if (!table || line < 1)
        return;
    table->tell(TableMsg::kWantsFocus, TablePart::kBody, 0, FormWord(line - 1));
    table->selectRow(int32_t(line - 1), selectField, field);
}

int32_t RegObjSplitCurRow(RegObj* reg) {
    PeloraTable* table = RegObjSplitTable(reg);
    return table ? table->textRow : -1;
}

// ---- The area's objects ----------------------------------------------------------------------------------

bool RegObjMakeSplitObjects(RegObj* reg, const QRectF& row, const QRectF& lastObj) {
    if (!reg || !reg->splitsOn || !reg->formMgr)
        return false;
    // A state left over from objects the form has closed would otherwise pass for a live area in
    // the next test, and no new table would be made.
    if (objectsGone(reg))
        RegObjDropSplitObjects(reg);
    if (reg->split)
        return true;
    TEditType* edit = activeEdit(reg);
    const RegSplitTableProcs& p = procs();
    // Checked before the colour and the objects are made, so nothing needs undoing on this path.
    if (!edit || !edit->newT || !p.bodyProc || !p.rowPrototype)
        return false;
    // A transaction without an amount yet takes the total of its split lines.
    if (IsZero(edit->newT->targs[0].amount))
        RegTEditAutoSrcAmt(*edit) = true;

    // Stays local until the table and buttons exist, so a failure below leaves reg->split empty.
    auto state = std::make_shared<RegSplitState>();
    state->rects = RegObjSplitRects(row, lastObj);
    FOColor color;
    color.use = 3;
    state->colorID = CQ_CreatePeloraColor(CQ_colorWithPeloraColor(reg->regColor), 0);
    color.bkID = state->colorID;
    color.fgID = 7;

    FormObjInit init;
    init.id = kRegSplitTableID;
    init.window = reg->window;
    init.rect = state->rects.table;
    init.refCon = reg->formMgr.get();
    init.proc = MyFormObjProc;
    init.color = color;
    FOTableArgs args;
    args.columnResID = kRegSplitColumnsResID;
    args.rowPrototype = p.rowPrototype();
    args.bodyProc = p.bodyProc(reg);
    args.hdrColor = color;
    args.helpOffset = reg->helpID;
    std::shared_ptr<FOTable> table = FOTable::make(init, std::move(args));
    if (!table || !table->peloraTable()) {
        // The state has no destructor that frees the colour, so it is given back by hand here.
        CQ_DestroyPeloraColor(state->colorID);
        return false;
    }
    AddFormObject(reg->formMgr.get(), table);
    state->splitTable = table;
    splitTables()[table->peloraTable()] = reg;

    FORMsMgr* objects = reg->formMgr->state.get();
    auto button = [&](int16_t id, const char* title, const QRectF& rect) {
        return objects->addObject(
            kFOButton, id, kSplitButtonStyle, rect, color, 0, nullptr,
            {FormArg(QString::fromUtf8(title)), FormArg(int32_t(0)), FormArg(int32_t(0))});
    };
    state->closeButton = button(kRegSplitCloseID, "Close", state->rects.close);
    state->clearButton = button(kRegSplitClearID, "Clear", state->rects.clear);
    state->recalcButton = button(kRegSplitRecalcID, "Recalc", state->rects.recalc);
    // Has to come before the three configuring calls below, since they find the table through
    // reg->split.
    reg->split = state;
    place(*state);
    table->show();

    // Null preferences mean a first set-up: both optional columns are set from the current
    // preferences, not just changed ones.
    RegObjSetupSplitTable(reg, nullptr, nullptr);
    RegObjSetSplitTableAmountFormat(reg);
    RegObjUpdateSplitTableTotals(reg);
    return true;
}

void RegObjPlaceSplitObjects(RegObj* reg, const QRectF& row, const QRectF& lastObj) {
    if (!reg || !reg->split || !reg->splitsOn)
        return;
    reg->split->rects = RegObjSplitRects(row, lastObj);
    place(*reg->split);
}

void RegObjDropSplitObjects(RegObj* reg) {
    if (!reg || !reg->split)
        return;
    // Moved out first, so that a lookup during the teardown finds no split table. The local
    // pointer keeps the objects alive while the raw pointers below are compared.
    std::shared_ptr<RegSplitState> state = std::move(reg->split);
    if (FOTable* t = dynamic_cast<FOTable*>(state->splitTable.get()))
        splitTables().erase(t->peloraTable());
    if (FormMgr* fm = reg->formMgr.get()) {
        // Only the area's own objects leave the form; the row's edit objects stay.
        const std::array<const FormObj*, 4> own = {state->splitTable.get(), state->closeButton.get(),
                                                   state->clearButton.get(), state->recalcButton.get()};
        std::vector<FormObjInfo>& infos = fm->state->formObjInfos;
        for (auto it = infos.begin(); it != infos.end();) {
            if (std::find(own.begin(), own.end(), it->formObj().get()) != own.end()) {
                // The entry lets go of its object before it is erased; erase returns the next
                // entry, so the loop advances only in the other branch.
                it->setFormObj(nullptr);
                it = infos.erase(it);
            } else {
                ++it;
            }
        }
        // The form must not go on naming a button that has just left it as its current one.
        for (int16_t id : {kRegSplitCloseID, kRegSplitClearID, kRegSplitRecalcID})
            if (fm->state->curBtnID == id)
                fm->state->curBtnID = kNoFormObj;
    }
    // Freed after the objects that use it have left the form. Zero means no colour was made.
    if (state->colorID > 0)
        CQ_DestroyPeloraColor(state->colorID);
}

PeloraTable* RegObjSplitTable(const RegObj* reg) {
    FOTable* t = tableObject(reg);
    return t ? t->peloraTable() : nullptr;
}

RegObj* RegObjFromSplitTable(const PeloraTable* table) {
    auto found = splitTables().find(table);
    return found == splitTables().end() ? nullptr : found->second;
}

// ---- Configuration and balancing
// ---------------------------------------------------------------------------

void RegObjSetupSplitTable(RegObj* reg, const Prefs* oldPrefs, const Prefs* newPrefs) {
    PeloraTable* table = reg && reg->splitsOn ? RegObjSplitTable(reg) : nullptr;
    if (!table)
        return;
    // Given just one of the two, the call acts as a first set-up from the current preferences.
    // With both, a change to useClasses alone touches column 5 and leaves column 3 as it is.
    const bool both = oldPrefs && newPrefs;
    const Prefs* now = both ? newPrefs : PrefGetPref();
    if (!now)
        return;
    auto setColumn = [table](int16_t column, bool shown) {
        if (shown)
            TableShowColumn(table, column);
        else
            TableHideColumn(table, column);
    };
    if (!both || oldPrefs->useClasses() != newPrefs->useClasses())
        setColumn(5, now->useClasses());
    if (!both || oldPrefs->custTracking() != newPrefs->custTracking())
        setColumn(3, now->custTracking());
}

void RegObjSetSplitTableAmountFormat(RegObj* reg) {
    PeloraTable* table = reg && reg->splitsOn ? RegObjSplitTable(reg) : nullptr;
    TEditType* edit = table ? activeEdit(reg) : nullptr;
    if (!edit || !edit->newT)
        return;
    // Depends on the source amount as well as the view, so the format has to be set again when
    // that amount's sign changes.
    const bool left =
        RegObjCanDisplayNegativeDebit(reg, edit->newT->targs[0].amount, edit->view, reg->debitFieldID);
    TableSetFieldFormat(table, 1, left ? 4 : 0);
}

void RegObjPurchTblSetBalanceTarg(RegObj* reg) {
    FOTable* object = tableObject(reg);
    TEditType* edit = object ? activeEdit(reg) : nullptr;
    if (!edit || !procs().setBalanceTarg)
        return;
    // The grid is reinitialised before the balancing line is set, so the line is worked out
    // against the refreshed grid.
    TableReinit(object->peloraTable());
    procs().setBalanceTarg(reg, *edit, 0, true, object->peloraTable());
}

void RegObjUpdateSplitTableTotals(RegObj* reg) {
    PeloraTable* table = reg && reg->splitsOn ? RegObjSplitTable(reg) : nullptr;
    TEditType* edit = table ? activeEdit(reg) : nullptr;
    if (!edit || !procs().updateTotals)
        return;
    // Totals come first and the balancing line after them. At the end transaction the last
    // argument asks for counts only.
    procs().updateTotals(reg, *edit, false, reg->atEndTx);
    RegObjPurchTblSetBalanceTarg(reg);
}

// ---- Commands
// ------------------------------------------------------------------------------------------------

void RegObjSplitRecalc(RegObj* reg) {
    TEditType* edit = activeEdit(reg);
    if (edit && edit->newT) {
        TransType& trans = *edit->newT;
        // Zeroed before SetBalance runs, so the old source amount has no part in the new one; the
        // result is then negated to offset the other lines.
        trans.targs[0].amount.SetZeroDollar();
        trans.targs[0].amount = BalNegate(SetBalance(trans));
        RegTEditAutoSrcAmt(*edit) = true;
    }
    RegObjSplitSrcAmountChanged(reg);
}

void RegObjSplitClear(RegObj* reg) {
    TEditType* edit = activeEdit(reg);
    if (!edit || !edit->newT)
        return;
    edit->newT->SetTotTargets(0);
    edit->newT->numAccntTargs = 0;
    edit->newT->numItemTargs = 0;
    RegObjUpdateSplitTableTotals(reg);
    RegObjGotoSplitTarg(reg, 1, true, -1);
}
