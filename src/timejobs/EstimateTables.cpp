/*
 * Answers the messages of an estimate's line grid and of its footer, keeping the grid's row
 * buffers and the transaction's lines in step. Lines live in the transaction; a row is filled from
 * its line when the grid reads it, and edits go back cell by cell or when the row is stored. A
 * change to the figures is worked out by the estimate calculations, which report back through a
 * small view object, and then the footer is refreshed. Grid rows count from 0 and lines from 1, so
 * each handler checks a row against the line count before turning it into a line number.
 */
#include "timejobs/EstimateTables.h"

#include "controls/LineItemTable.h"
#include "core/CarbonResourceMgr.h"
#include "core/StringExt.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/RecNumLookup.h"
#include "sales/SalesEditState.h"
#include "sales/SalesLists.h"
#include "sales/SalesTax.h"
#include "timejobs/EstimateCalc.h"
#include "timejobs/EstimateGrid.h"
#include "transactions/TransServices.h"
#include "transactions/TransType.h"

#include <algorithm>
#include <vector>

namespace {

// The grid asks how many rows a line takes (a group's whole block).
constexpr int16_t kRowsOfLine = 35;

TransType* transOf(TEditType& edit) {
    // Gives null both when the edit holds no transaction and when lastTarg is negative, so callers
    // need only one test. A lastTarg of 0 still passes: an estimate with no lines is usable.
    return edit.newT && edit.newT->lastTarg >= 0 ? edit.newT.get() : nullptr;
}

EstimateTableRow* rowOf(FormWord word) {
    return TableRowOf<EstimateTableRow>(word);
}

// The buffer belongs to the table's open row, which textRow names. Null means there is no table or
// no buffer, and callers must test for it.
EstimateTableRow* openRow(PeloraTable* table) {
    return table && table->hElementData ? table->hElementData->ref().as<EstimateTableRow>() : nullptr;
}

bool validRow(const TransType& trans, FormWord row) {
    return row >= 0 && row < trans.lastTarg;
}

// Does no range check, so pass the row through validRow first. The result indexes targs, where row
// 0 is targs[1].
int16_t lineOf(FormWord row) {
    return int16_t(row + 1);
}

// Without a table the column counts as shown, so the rate stays the stored unit price.
bool markupVisible(const PeloraTable* table) {
    return !table || TableColumnIsVisible(table, EstimateColumn::kMarkup);
}

// Redraws rows as the calculations change their lines, and follows the line count.
class TableGridView : public EstimateGridView {
public:
    // Holds the table and edit without owning them. The handlers here make one on the stack for a
    // single message, and the table may be null.
    TableGridView(PeloraTable* table, TEditType& edit) : table_(table), edit_(edit) {}
    bool markupShown() const override { return markupVisible(table_); }
    void redraw(int16_t line) override {
        if (table_ && line >= 1)
            TableRedrawRow(table_, int32_t(line - 1));
    }
    void linesChanged() override {
        if (!table_ || !edit_.newT)
            return;
        // The count is set before the redraw so that the grid paints with the new number of rows.
        // A negative lastTarg becomes 0.
        ListSetTotalItems(*table_, std::max<int32_t>(edit_.newT->lastTarg, 0));
        TableInval(table_);
    }
    std::array<QString, 5>* rowCustomFields(int16_t line) override {
        EstimateTableRow* r = openRow(table_);
        // Hands out the buffer's fields only when the line asked about is the open row; for
        // another line the buffer holds the wrong data, so the answer is null.
        return r && table_->textRow == FormWord(line - 1) ? &r->custFieldData : nullptr;
    }

private:
    PeloraTable* table_;
    TEditType& edit_;
};

// The rate as shown while the markup column is hidden: what the customer pays per unit.
BalType shownRate(const Target& t, bool markupShown) {
    const int16_t kind = SalesItemType(t.item);
    const bool priced = kind == kItemTypeService || kind == kItemTypeInventory ||
                        kind == kItemTypeNonInventory || kind == kItemTypeOtherCharge ||
                        kind == kItemTypeDiscount || kind == kItemTypeSalesTax;
    const bool marked = !t.markup.IsEmpty() && !IsZero(t.markup);
    if (markupShown || !priced || !marked)
        return t.unitPrice;
    // An empty quantity leaves nothing to divide by, so the whole amount, negated, is the rate. A
    // quantity of zero is a different case and falls back to the unit price, which avoids a
    // division by zero.
    if (t.quantity.IsEmpty())
        return BalNegate(t.amount);
    if (IsZero(t.quantity))
        return t.unitPrice;
    // Signs aside, a line of 4 with a stored unit price of 25.00 and a marked-up amount of 110.00
    // shows 27.50.
    return Qnty2Bal(BalDivide(t.amount, t.quantity));
}

void lineToRow(const Target& t, EstimateTableRow& r, bool markupShown) {
    r.item = t.item;
    r.clas = t.clas;
    r.qnty = t.quantity;
    r.unitPrice = t.unitPrice;
    // The row carries two rates: unitPrice is the line's own, while apprUnitPrice is the one bound
    // to a column and may include the markup.
    r.apprUnitPrice = shownRate(t, markupShown);
    r.debit = t.amount;
    r.markup = t.markup;
    r.nomTotal = t.nomTotal;
    r.isTaxable = t.isTaxable;
    r.memo = t.memo;
    r.other2 = t.other2;
    r.other3 = t.other3;
    r.custFieldData = t.custFieldData;
}

// Copies back unitPrice and not apprUnitPrice, so a rate derived for display doesn't overwrite the
// stored one. Callers that accept a typed rate assign it themselves.
void rowToLine(const EstimateTableRow& r, Target& t) {
    t.item = r.item;
    t.clas = r.clas;
    t.unitPrice = r.unitPrice;
    t.quantity = r.qnty;
    t.amount = r.debit;
    t.isTaxable = r.isTaxable;
    t.markup = r.markup;
    t.nomTotal = r.nomTotal;
    t.memo = r.memo;
    t.other2 = r.other2;
    t.other3 = r.other3;
    t.custFieldData = r.custFieldData;
}

constexpr TableColumns<EstimateTableRow> bind{};

std::vector<TableBinding> columnBindings() {
    std::vector<TableBinding> b;
    b.push_back(bind(16, &EstimateTableRow::item, "item"));
    b.push_back(bind(79, &EstimateTableRow::memo, "memo"));
    for (int i = 0; i < 5; ++i)
        b.push_back({79, FODataBinder::locatedBinder<EstimateTableRow, QString>(
                             [i](EstimateTableRow& r) { return &r.custFieldData[size_t(i)]; },
                             QStringLiteral("custFieldData[%1]").arg(i))});
    b.push_back(bind(17, &EstimateTableRow::clas, "clas"));
    b.push_back(bind(79, &EstimateTableRow::other2, "other2"));
    b.push_back(bind(18, &EstimateTableRow::qnty, "qnty"));
    b.push_back(bind(79, &EstimateTableRow::other3, "other3"));
    b.push_back(bind(11, &EstimateTableRow::apprUnitPrice, "apprUnitPrice"));
    b.push_back(bind(11, &EstimateTableRow::nomTotal, "nomTotal"));
    b.push_back(bind(11, &EstimateTableRow::markup, "markup"));
    b.push_back(bind(11, &EstimateTableRow::debit, "debit"));
    b.push_back(bind(54, &EstimateTableRow::isTaxable, "isTaxable"));
    return b;
}

void setupRow(const TransType& trans, PeloraTable* table, FormWord row) {
    if (!table)
        return;
    const auto on = EstimateSetupRow(trans, validRow(trans, row) ? lineOf(row) : int16_t(0));
    for (int16_t c = 0; c < EstimateColumn::kCount; ++c) {
        // The cost column stays disabled whatever EstimateSetupRow answers.
        if (on[size_t(c)] && c != EstimateColumn::kCost)
            TableEnableColumn(table, c);
        else
            TableDisableColumn(table, c, false);
    }
}

// Line number of the open row, or 0 when there is none; 0 can serve as "no line" because lines
// start at 1.
int16_t currentLine(const TransType& trans, PeloraTable* table) {
    return table && validRow(trans, table->textRow) ? lineOf(table->textRow) : int16_t(0);
}

// Packs two things in p: the column in the low half and, in the high half, whether to warn. q is a
// pointer to the value typed. The answer is 1 only when the column's own validator returns true; a
// missing value, one of another type or a column not listed gives 0.
FormWord validate(TEditType& edit, PeloraTable* table, FormWord p, FormWord q) {
    TransType& trans = *edit.newT;
    const int16_t column = FormLo16(p);
    const bool warn = FormHi16(p) != 0;
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    const int16_t line = currentLine(trans, table);
    if (!value || line == 0)
        return 0;
    const BalType* amount = std::get_if<BalType>(value);
    switch (column) {
    case EstimateColumn::kRate:
        return amount && EstimateValidateRate(edit, line, *amount, warn) ? 1 : 0;
    case EstimateColumn::kQuantity:
        return amount && EstimateValidateQuantity(edit, line, *amount, warn, markupVisible(table)) ? 1 : 0;
    case EstimateColumn::kItem: {
        const int32_t* item = std::get_if<int32_t>(value);
        // Choosing the item the line already has gives 0 without running the item validator.
        if (!item || *item == trans.targs[size_t(line)].item)
            return 0;
        return EstimateValidateItem(edit, line, int16_t(*item), warn, true) ? 1 : 0;
    }
    default:
        return 0;
    }
}

// The user left a cell of the open row: the line takes what was typed and is calculated again.
void cellChanged(TEditType& edit, PeloraTable* table, FormWord row, int16_t column) {
    TransType& trans = *edit.newT;
    EstimateTableRow* r = openRow(table);
    if (!r || !validRow(trans, row))
        return;
    const int16_t line = lineOf(row);
    Target& t = trans.targs[size_t(line)];
    TableGridView grid(table, edit);
    store::TFCoreDataAccess* connection = edit.connection.get();
    switch (column) {
    case EstimateColumn::kItem:
        // An unchanged item skips EstimateNewItem but still goes on to the recalculation below.
        // When the new item is refused, the buffer gets the line's item back and nothing is
        // recalculated.
        if (r->item != t.item && !EstimateNewItem(connection, edit, line, r->item, &grid)) {
            r->item = t.item;
            TableRedrawRow(table, int32_t(row));
            return;
        }
        break;
    case EstimateColumn::kQuantity:
        // The typed quantity, like the typed total below, is handed to the calculations instead of
        // being assigned, since other figures of the line may depend on it.
        EstimateQuantityChanged(edit, line, r->qnty, &grid);
        break;
    case EstimateColumn::kRate:
        t.unitPrice = r->apprUnitPrice;
        break;
    case EstimateColumn::kMarkup:
        t.markup = r->markup;
        break;
    case EstimateColumn::kTotal:
        EstimateTotalTyped(edit, line, r->debit, &grid);
        break;
    default:
        // The remaining columns have no calculation of their own here, so the whole buffer is
        // copied to the line.
        rowToLine(*r, t);
        break;
    }
    EstimateExitTableField(connection, edit, line, column, &grid);
    // The calculations can change the line count as well as the figures, so the row is checked
    // again and its line looked up anew. Copying it back lets the buffer show the calculated
    // values; otherwise a later store would write stale ones over them.
    if (validRow(trans, row))
        lineToRow(trans.targs[size_t(line)], *r, markupVisible(table));
    setupRow(trans, table, row);
    EstimateRecalcShown(edit, table);
    TableRedrawRow(table, int32_t(row));
}

void storeRow(TEditType& edit, PeloraTable* table, int16_t line, const EstimateTableRow& r) {
    Target& t = edit.newT->targs[size_t(line)];
    // Must be compared before rowToLine runs, as after the copy the quantity and markup would
    // always look unchanged.
    const bool figures =
        !(r.qnty == t.quantity) || !(r.apprUnitPrice == t.unitPrice) || !(r.markup == t.markup);
    const bool group = SalesItemType(t.item) == kItemTypeGroup;
    TableGridView grid(table, edit);
    // A group line takes only its quantity and memo from the row; its other fields are left as
    // they are.
    if (group) {
        if (!(r.qnty == t.quantity))
            EstimateQuantityChanged(edit, line, r.qnty, nullptr);
        t.memo = r.memo;
    } else {
        const BalType rate = r.apprUnitPrice;
        rowToLine(r, t);
        // rowToLine has just put the row's unitPrice in the line. The shown rate replaces it only
        // when a figure changed, so storing a row with only a new memo leaves the price alone.
        t.unitPrice = figures ? rate : t.unitPrice;
        if (figures)
            EstimateUpdateCalcFields(edit, line, &grid);
    }
    if (figures) {
        // Totals are worked out after the line's own figures, and the footer is told last, once
        // they are final.
        RecalcEstimate(edit, &grid);
        EstimateRecalcShown(edit, table);
    }
}

FormWord deleteRows(TEditType& edit, PeloraTable* table, FormWord row, FormWord count) {
    TransType& trans = *edit.newT;
    // A row with no line behind it has nothing to remove, so the answer is the same 1 as for a
    // successful delete.
    if (!validRow(trans, row))
        return 1;
    TableGridView grid(table, edit);
    const bool deleted = EstimateDeleteLines(edit, lineOf(row), int16_t(count), &grid);
    EstimateRecalcShown(edit, table);
    return deleted ? 1 : 0;
}

FormWord insertRows(TEditType& edit, FormWord row, FormWord count) {
    TransType& trans = *edit.newT;
    if (row < 0 || count <= 0)
        return 1;
    const int16_t at = int16_t(std::min<FormWord>(row, trans.lastTarg) + 1);
    if (!trans.InsertTargs(at, int16_t(count)))
        return 0;
    const int16_t group = EstimateAlreadyInGroup(trans, at);
    // Lines inserted inside a group follow that group's printSubs setting: when it is off, they
    // are marked not to print.
    if (const Item* g = group != 0 ? SalesLists().item(group) : nullptr)
        for (int16_t i = at; i < at + count; ++i)
            trans.targs[size_t(i)].dontPrintTarg = !g->printSubs;
    return 1;
}

// Turns a column's position in the table into its field id. A position out of range, or a null
// table, gives the number back unchanged.
int16_t columnAt(PeloraTable* table, FormWord index) {
    if (!table || index < 0 || index >= table->columns())
        return int16_t(index);
    return table->fields()[size_t(index)].fieldId;
}

} // namespace

void DrawTaxPercentString(TEditType& edit, PeloraTable* table) {
    if (!table || !edit.newT)
        return;
    // The percentage is part of the field's title, not its data, so a data-changed notice alone
    // wouldn't refresh it.
    TableSetFtrFieldTitle(table, EstimateFooter::kTaxRate, TaxPercentCaption(*edit.newT));
}

// Only tells the footer to show its values again; it calculates nothing, so run RecalcEstimate
// first when figures have changed.
void EstimateRecalcShown(TEditType& edit, PeloraTable* table) {
    if (!transOf(edit) || !table)
        return;
    for (int16_t f : {EstimateFooter::kTaxTotal, EstimateFooter::kCostTotal, EstimateFooter::kMarkupTotal,
                      EstimateFooter::kTotal})
        TableFtrDataChanged(table, f);
    DrawTaxPercentString(edit, table);
}

// Puts an item in the open row by the same path as a typed one, so pricing and recalculation run
// too. Returns false when no valid row is open or when the line did not end up with that item.
bool EstimateTableTakeItem(TEditType& edit, PeloraTable* table, int16_t item) {
    EstimateTableRow* r = openRow(table);
    if (!r || !edit.newT || !validRow(*edit.newT, table->textRow))
        return false;
    r->item = item;
    cellChanged(edit, table, table->textRow, EstimateColumn::kItem);
    return edit.newT->targs[size_t(lineOf(table->textRow))].item == item;
}

FormWord EstimateTableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // For this message q arrives as a position, while the column constants used with
    // EstimateCellFormat are field ids, so it is translated first.
    if (message == TableMsg::kCellFormat)
        q = columnAt(table, q);
    // Handled before the transaction is looked up, so the grid can be built while there is none.
    // Formats are set only when the bindings succeeded, and the failure code goes back to the
    // caller.
    if (message == TableMsg::kBuild) {
        const int16_t failed = TableSetOffsets(table, int32_t(p), columnBindings());
        if (failed == 0) {
            TableSetColumnTitleIcon(table, EstimateColumn::kTaxable, 1036);
            TableSetFieldFormat(table, EstimateColumn::kQuantity, 2052);
            TableSetFieldFormat(table, EstimateColumn::kRate, 1040);
            TableSetFieldFormat(table, EstimateColumn::kMarkup, 1040);
            TableSetFieldFormat(table, EstimateColumn::kCost, 4);
            TableSetFieldFormat(table, EstimateColumn::kTotal, 4);
        }
        return failed;
    }
    TransType* trans = transOf(edit);
    if (!trans)
        return 0;
    switch (message) {
    case TableMsg::kRowCount:
        return std::max<int16_t>(trans->lastTarg, 0);
    case TableMsg::kReadRow:
        if (EstimateTableRow* r = rowOf(q); r && validRow(*trans, p))
            lineToRow(trans->targs[size_t(lineOf(p))], *r, markupVisible(table));
        return 0;
    case TableMsg::kValidateChoice:
        return validate(edit, table, p, q);
    case TableMsg::kStoreRow:
        if (const EstimateTableRow* r = rowOf(q); r && validRow(*trans, p))
            storeRow(edit, table, lineOf(p), *r);
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertRows(edit, p, q);
    case TableMsg::kRowOpened:
        setupRow(*trans, table, p);
        return 0;
    case TableMsg::kValueChanged:
        cellChanged(edit, table, p, int16_t(q));
        return 0;
    case TableMsg::kCheckToggled:
        if (table && p == EstimateColumn::kTaxable) {
            // The buffer and the line are flipped together; if only one changed, a later store or
            // read of the row would undo the click.
            if (EstimateTableRow* r = openRow(table); r && validRow(*trans, table->textRow)) {
                r->isTaxable = !r->isTaxable;
                trans->targs[size_t(lineOf(table->textRow))].isTaxable = r->isTaxable;
            }
            TableGridView grid(table, edit);
            RecalcEstimate(edit, &grid);
            EstimateRecalcShown(edit, table);
            TableRedrawRow(table, table->textRow);
        }
        return 1;
    case TableMsg::kCellFormat:
        return validRow(*trans, p) ? EstimateCellFormat(edit, lineOf(p), int16_t(q)) : 0;
    case TableMsg::kDeleteRows:
        return deleteRows(edit, table, p, q);
    case kRowsOfLine:
        // A row without a line still takes up one row.
        return validRow(*trans, p) ? EstimateNumItemLines(*trans, lineOf(p)) : 1;
    case TableMsg::kKey:
        // Return moves down a row and the backward Return up, unless Return is to act as Tab.
        if (auto* const* key = reinterpret_cast<FormKeyRecord* const*>(q); key && *key)
            (*key)->key = uint16_t(EstimateMapKey((*key)->key));
        return 0;
    case TableMsg::kRowEmpty:
        if (const EstimateTableRow* r = rowOf(q)) {
            // The row is tested through a temporary line, so asking whether it is blank changes
            // nothing in the transaction.
            Target t;
            rowToLine(*r, t);
            return EstimateLineBlank(t) ? 1 : 0;
        }
        return 0;
    default:
        return 0;
    }
}

FormWord EstTblFooterProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    TransType* trans = transOf(edit);
    switch (message) {
    case TableMsg::kBuild: {
        // The footer binds to the form's data when the table has a form, else straight to the
        // transaction, else to an empty reference.
        const FormDataRef data = table && table->form ? FormMgrGetData(table->form)
                                 : trans              ? FormDataRef::of(trans)
                                                      : FormDataRef();
        std::vector<TableBinding> b;
        b.push_back({26, FODataBinder::dataBinderWithData<TransType, int16_t>(
                             &TransType::dunningMemo, QStringLiteral("m.dunningMemo"))});
        b.push_back({16, FODataBinder::dataBinderWithData<TransType, int16_t>(&TransType::taxItem,
                                                                              QStringLiteral("taxItem"))});
        b.push_back({12, FODataBinder::dataBinderWithData<TransType, BalType>(&TransType::taxTotal,
                                                                              QStringLiteral("taxTotal"))});
        b.push_back(
            {12, FODataBinder::sourceLineBinder(&TargetFields::nomTotal, QStringLiteral("nomTotal"))});
        b.push_back({12, FODataBinder::sourceLineBinder(&TargetFields::markup, QStringLiteral("markup"))});
        b.push_back({12, FODataBinder::sourceLineBinder(&TargetFields::amount, QStringLiteral("amount"))});
        const int16_t failed = TableInitFooter(table, data, int16_t(p), b);
        // The tax total is a credit like the lines: shown negated.
        if (failed == 0)
            TableSetFtrFieldFormat(table, EstimateFooter::kTaxTotal, 4);
        return failed;
    }
    case TableMsg::kValidateChoice: {
        if (!trans || FormLo16(p) != EstimateFooter::kTaxItem)
            return 0;
        const auto* value = reinterpret_cast<const FormFieldValue*>(q);
        const int32_t* item = value ? std::get_if<int32_t>(value) : nullptr;
        return item && ValidateTaxItem(*trans, int16_t(*item), FormHi16(p) != 0) ? 1 : 0;
    }
    case TableMsg::kActivated:
    case TableMsg::kEditorFocused:
        if (trans)
            setupRow(*trans, table, -1);
        return 0;
    case TableMsg::kValueChanged:
        if (trans && q == EstimateFooter::kTaxItem) {
            // The footer field is bound to taxItem, so the transaction already holds the new
            // choice here. Lines and totals are recalculated only if applying it succeeds.
            if (SetTransTaxItem(edit.connection.get(), edit, trans->taxItem, true)) {
                TableGridView grid(table, edit);
                RecalcEstimate(edit, &grid);
                EstimateRecalcShown(edit, table);
            }
            edit.nameInfo[kSalesInfoTaxItem].changed = true;
        }
        return 0;
    default:
        return 0;
    }
}
