// The Payments to Deposit form procedure and its grid.

#include "sales/payments/PayToDepForm.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"

namespace {

constexpr int16_t kTypeNames = 4300;
constexpr int16_t kCountStrings = 6725;
constexpr int16_t kCountFormat = 25;
constexpr uint32_t kCheckColumnFormat = 1;

// What one row of the grid shows.
struct PayToDepCell {
    // A copy of the tick in PayToDepRow. The selection's own flag is the one that counts, so code
    // that changes it must update the open cell as well.
    bool ticked = false;
    DateType date;
    QString type;
    QString doc;
    QString method;
    int16_t name = 0;
    BalType amount;
};

constexpr TableColumns<PayToDepCell> bind{};

// Listed in the order of PayToDepColumn, whose values serve as column numbers elsewhere in this
// code; a new column must be added at the same position in both.
std::vector<TableBinding> columnBindings() {
    return {bind(TableColumnOp::kCheck, &PayToDepCell::ticked, "ticked"),
            bind(7, &PayToDepCell::date, "date"),
            bind(2, &PayToDepCell::type, "type"),
            bind(2, &PayToDepCell::doc, "doc"),
            bind(2, &PayToDepCell::method, "payMethName"),
            bind(6, &PayToDepCell::name, "name"),
            bind(12, &PayToDepCell::amount, "amount")};
}

PayToDepCell cellOf(const PayToDepRow& row) {
    PayToDepCell c;
    c.ticked = row.ticked;
    c.date = row.date;
    // The row's view number is used directly as the entry number in the list of type names.
    c.type = GetIndNSString(kTypeNames, uint16_t(row.view));
    c.doc = row.doc;
    c.method = row.payMethName;
    c.name = row.name;
    c.amount = row.amount;
    return c;
}

PeloraTable* gridOf(FormWinType* form) {
    return FormTableGrid(form, kPayToDepGridObj);
}

// The count, the total and whether OK may be pressed.
void updateFooter(FormWinType* form, SelPayToDep& sel) {
    // Must come first: the texts and the OK button below read the count and total it brings up to
    // date.
    PayToDepRecount(sel);
    // The string takes the ticked count first and the row count second, so 2 of 5 ticked rows pass
    // 2 and then 5.
    FormWinSetObjTitle(form, kPayToDepCountObj,
                       GetIndNSString(kCountStrings, kCountFormat).arg(sel.ticked).arg(int(sel.rows.size())));
    FormWinSetObjTitle(form, kPayToDepTotalObj, Money2NSString(sel.total, 0));
    if (sel.ticked != 0)
        FormWinEnableObj(form, kOKButtonID);
    else
        FormWinDisableObj(form, kOKButtonID);
}

// The selection is changed even when the form has no grid; the grid part only brings the display
// into line.
void tickAll(FormWinType* form, SelPayToDep& sel, bool on) {
    for (PayToDepRow& row : sel.rows)
        row.ticked = on;
    if (PeloraTable* grid = gridOf(form)) {
        // The row open in the grid has its own copy of the tick, which would otherwise still show
        // the old state.
        if (auto* open = grid->hElementData ? grid->hElementData->ref().as<PayToDepCell>() : nullptr)
            open->ticked = on;
        TableInval(grid);
    }
    updateFooter(form, sel);
}

// Takes a pointer to the form pointer because the grid may send messages while no form is known
// yet.
FormWord tableProc(FormWinType* const* form, SelPayToDep& sel, PeloraTable* table, int16_t message,
                   FormWord p, FormWord q) {
    // The sign is tested before the conversion to size_t, where a negative row would turn into a
    // huge number.
    const auto valid = [&sel](FormWord row) { return row >= 0 && size_t(row) < sel.rows.size(); };
    switch (message) {
    case TableMsg::kBuild:
        return TableSetOffsets(table, int32_t(p), columnBindings());
    case TableMsg::kRowCount:
        return FormWord(sel.rows.size());
    case TableMsg::kReadRow:
        // A missing buffer or a row out of range leaves the cell untouched.
        if (PayToDepCell* r = TableRowOf<PayToDepCell>(q); r && valid(p))
            *r = cellOf(sel.rows[size_t(p)]);
        return 0;
    case TableMsg::kCheckToggled:
        if (table && valid(table->textRow)) {
            PayToDepRow& row = sel.rows[size_t(table->textRow)];
            // The tick is flipped in the selection and then copied to the cell, so the two cannot
            // drift apart.
            row.ticked = !row.ticked;
            if (PayToDepCell* r = TableRowOf<PayToDepCell>(q))
                r->ticked = row.ticked;
            // The mask has one bit per column. The tick column is 0, so 1 << 0 redraws that column
            // alone.
            TableRedrawFields(table, 1 << kPayToDepColTick, table->textRow);
            // Null until the form's first message and again after its deletion.
            if (*form)
                updateFooter(*form, sel);
        }
        return 0;
    default:
        // The rows are the waiting payments: nothing is typed, added or taken away.
        return 0;
    }
}

FormWord formProc(FormWinType* form, SelPayToDep& sel, int16_t message, int16_t id, FormWord d2) {
    switch (message) {
    case kFWRunning:
        if (PeloraTable* grid = gridOf(form)) {
            FormWinShowObj(form, kPayToDepGridObj);
            TableSetFieldFormat(grid, kPayToDepColTick, kCheckColumnFormat);
            // Columns 1 to 6 are display only, which leaves the tick as the single thing the user
            // can change.
            for (int16_t column = kPayToDepColDate; column <= kPayToDepColAmount; ++column)
                TableDisableColumn(grid, column, false);
            // Follows the format and column changes so that the grid is set up again with them in
            // place.
            TableReinit(grid);
        }
        updateFooter(form, sel);
        return 0;
    case kFMObjCommand:
        // Returning 1 marks the command as handled here; 0 lets the form carry on, which for OK
        // means closing.
        if (id == kPayToDepSelectAllObj || id == kPayToDepClearAllObj) {
            tickAll(form, sel, id == kPayToDepSelectAllObj);
            return 1;
        }
        // Many checks ask first; Cancel keeps the dialog.
        if (id == kOKButtonID && !PayToDepConfirmOK(sel))
            return 1;
        return 0;
    case kFMIsDirty:
        return 1;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

// Ticks go straight into sel as they are made, not on OK, so the caller must check the result
// before using the selection.
bool PayToDepRunDialog(SelPayToDep& sel, TFWindowRef parent) {
    // Both procedures share this holder: the form procedure fills it and the grid procedure reads
    // it. Each keeps a copy of the shared pointer, so it lives as long as either of them.
    auto form = std::make_shared<FormWinType*>(nullptr);
    FOTableBody body;
    body.proc = [form, &sel](PeloraTable* table, int16_t message, FormWord p, FormWord q) -> FormWord {
        return tableProc(form.get(), sel, table, message, p, q);
    };
    // Must be built on the same cell type whose size is passed below.
    body.rowPrototype = std::make_shared<TableRow<PayToDepCell>>();
    FormBuildArgs args;
    args.tag(9).word(int32_t(sizeof(PayToDepCell))).procedure(body).procedure(FOTableClientProc());
    int32_t answer = 0;
    // Empties the holder on deletion, so a late grid message finds null instead of a form that is
    // gone.
    FormWinProc proc = [form, &sel](FormWinType* win, int16_t message, FormObj*, int16_t id, FormWord,
                                    FormWord d2, FormWord) -> FormWord {
        *form = message == kFWDeleted ? nullptr : win;
        return message == kFWDeleted ? 0 : formProc(win, sel, message, id, d2);
    };
    FormWinCreate(nullptr, kPayToDepFormID, std::move(proc), FormDataRef::of(&sel), 0, parent, 0, 0, &sel,
                  true, &answer, std::move(args));
    return answer == kOKButtonID;
}
