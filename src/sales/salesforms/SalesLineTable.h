#pragma once

// What the line grids of the sales forms (the invoice's and the estimate's) share: the grid's table
// procedure over the lines of the form's transaction (grid row r shows line r + 1), the open row, the
// redraw view the calculations call back, the cell validation and cell exit skeletons, the taxable check,
// and the footer's tax-item handling. A form gives a traits struct `K` with its row type, its columns and
// footer objects, and the calculations that differ:
//   using Row; using GridView;                              the row buffer, the redraw view (a TableGridView)
//   kItemColumn, kTaxableColumn, kFooterTaxItem             column and footer ids
//   kTaxItemPending                                         SetTransTaxItem's last argument
//   build(table, p), readRow(edit, table, line, row)        the grid's columns; a line into a row
//   setupRow(trans, table, row)                             which cells of the row can be edited
//   newItem(connection, edit, line, item, grid)             the row's item changed
//   validateItem(edit, line, item, warn)                    the item typed, before it is taken
//   validateFigure(edit, table, line, column, amount, warn) the other cells' values
//   takeCell(edit, table, grid, row, column, r, t)          a cell's value into the line (false: done)
//   exitField(connection, edit, table, grid, line, column, r) the line's calculation on leaving the cell
//   storeRow, insertRows, deleteRows, cellFormat, rowEmpty  the row messages
//   recalc(edit, grid), recalcShown(edit, table)            the transaction and the shown totals
//   otherCheck(edit, table, trans, column)                  a check column besides taxable
//   otherMessage(edit, table, trans, message, p, q)         the messages only this grid knows
//   buildFooter(edit, table, data, p)                       the footer's objects

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/TransType.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace saleslines {

inline TransType* TransOf(TEditType& edit) {
    return edit.newT && edit.newT->lastTarg >= 0 ? edit.newT.get() : nullptr;
}

inline bool ValidRow(const TransType& trans, FormWord row) {
    return row >= 0 && row < trans.lastTarg;
}

inline int16_t LineOf(FormWord row) {
    return int16_t(row + 1);
}

template <class Row>
Row* OpenRow(PeloraTable* table) {
    return table && table->hElementData ? table->hElementData->ref().as<Row>() : nullptr;
}

// The open row's line: the grid's current row + 1 (a row past the lines has none).
inline int16_t CurrentLine(const TransType& trans, PeloraTable* table) {
    return table && ValidRow(trans, table->textRow) ? LineOf(table->textRow) : int16_t(0);
}

// A drawn cell is named by its place; the form's style may have moved the columns from their own order.
inline int16_t ColumnAt(PeloraTable* table, FormWord index) {
    if (!table || index < 0 || index >= table->columns())
        return int16_t(index);
    return table->fields()[size_t(index)].fieldId;
}

// The footer shares the form's data, so that it follows the form to each transaction loaded.
inline FormDataRef FooterData(PeloraTable* table, TransType* trans) {
    return table && table->form ? FormMgrGetData(table->form)
           : trans              ? FormDataRef::of(trans)
                                : FormDataRef();
}

// Redraws rows as the calculations change their lines, and follows the line count.
template <class Base, class Row>
class TableGridView : public Base {
public:
    TableGridView(PeloraTable* table, TEditType& edit) : table_(table), edit_(edit) {}
    void redraw(int16_t line) override {
        if (table_ && line >= 1)
            TableRedrawRow(table_, int32_t(line - 1));
    }
    void linesChanged() override {
        if (!table_ || !edit_.newT)
            return;
        ListSetTotalItems(*table_, std::max<int32_t>(edit_.newT->lastTarg, 0));
        TableInval(table_);
    }
    std::array<QString, 5>* rowCustomFields(int16_t line) override {
        Row* r = OpenRow<Row>(table_);
        return r && table_->textRow == FormWord(line - 1) ? &r->custFieldData : nullptr;
    }

protected:
    PeloraTable* table_;
    TEditType& edit_;
};

template <class K>
FormWord Validate(TEditType& edit, PeloraTable* table, FormWord p, FormWord q) {
    TransType& trans = *edit.newT;
    const int16_t column = FormLo16(p);
    const bool warn = FormHi16(p) != 0;
    const auto* value = reinterpret_cast<const FormFieldValue*>(q);
    const int16_t line = CurrentLine(trans, table);
    if (!value || line == 0)
        return 0;
    if (column == K::kItemColumn) {
        const int32_t* item = std::get_if<int32_t>(value);
        if (!item || *item == trans.targs[size_t(line)].item)
            return 0;
        return K::validateItem(edit, line, int16_t(*item), warn) ? 1 : 0;
    }
    return K::validateFigure(edit, table, line, column, std::get_if<BalType>(value), warn);
}

// The user left a cell of the open row: the line takes what was typed and is calculated again.
template <class K>
void CellChanged(TEditType& edit, PeloraTable* table, FormWord row, int16_t column) {
    TransType& trans = *edit.newT;
    typename K::Row* r = OpenRow<typename K::Row>(table);
    if (!r || !ValidRow(trans, row))
        return;
    const int16_t line = LineOf(row);
    Target& t = trans.targs[size_t(line)];
    typename K::GridView grid(table, edit);
    store::TFCoreDataAccess* connection = edit.connection.get();
    if (column == K::kItemColumn) {
        if (r->item != t.item && !K::newItem(connection, edit, line, r->item, &grid)) {
            r->item = t.item;
            TableRedrawRow(table, int32_t(row));
            return;
        }
    } else if (!K::takeCell(edit, table, grid, row, column, *r, t)) {
        return;
    }
    K::exitField(connection, edit, table, grid, line, column, *r);
    K::setupRow(trans, table, row);
    K::recalcShown(edit, table);
    TableRedrawRow(table, int32_t(row));
}

// Puts the item into the open row's item cell and takes it as the cell's exit would (the line is filled
// from the item); false when no row of the form's lines is open or the item was refused.
template <class K>
bool TakeItem(TEditType& edit, PeloraTable* table, int16_t item) {
    typename K::Row* r = OpenRow<typename K::Row>(table);
    if (!r || !edit.newT || !ValidRow(*edit.newT, table->textRow))
        return false;
    r->item = item;
    CellChanged<K>(edit, table, table->textRow, K::kItemColumn);
    return edit.newT->targs[size_t(LineOf(table->textRow))].item == item;
}

template <class K>
FormWord TableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    using Row = typename K::Row;
    // Cells drawn name their place (the editors name their own column).
    if (message == TableMsg::kCellFormat)
        q = ColumnAt(table, q);
    if (message == TableMsg::kBuild)
        return K::build(table, p);
    TransType* trans = TransOf(edit);
    if (!trans)
        return 0;
    switch (message) {
    case TableMsg::kRowCount:
        return std::max<int16_t>(trans->lastTarg, 0);
    case TableMsg::kReadRow:
        if (Row* r = TableRowOf<Row>(q); r && ValidRow(*trans, p))
            K::readRow(edit, table, LineOf(p), *r);
        return 0;
    case TableMsg::kValidateChoice:
        return Validate<K>(edit, table, p, q);
    case TableMsg::kStoreRow:
        if (const Row* r = TableRowOf<Row>(q); r && ValidRow(*trans, p))
            K::storeRow(edit, table, LineOf(p), *r);
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return K::insertRows(edit, p, q);
    case TableMsg::kRowOpened:
        K::setupRow(*trans, table, p);
        return 0;
    case TableMsg::kValueChanged:
        CellChanged<K>(edit, table, p, int16_t(q));
        return 0;
    case TableMsg::kCheckToggled:
        if (table && p == K::kTaxableColumn) {
            if (Row* r = OpenRow<Row>(table); r && ValidRow(*trans, table->textRow)) {
                r->isTaxable = !r->isTaxable;
                trans->targs[size_t(LineOf(table->textRow))].isTaxable = r->isTaxable;
            }
            typename K::GridView grid(table, edit);
            K::recalc(edit, &grid);
            K::recalcShown(edit, table);
            TableRedrawRow(table, table->textRow);
        } else if (table) {
            K::otherCheck(edit, table, *trans, p);
        }
        return 1;
    case TableMsg::kCellFormat:
        return ValidRow(*trans, p) ? K::cellFormat(edit, *trans, LineOf(p), int16_t(q)) : 0;
    case TableMsg::kDeleteRows:
        return K::deleteRows(edit, table, p, q);
    case TableMsg::kRowEmpty:
        if (const Row* r = TableRowOf<Row>(q))
            return K::rowEmpty(*r) ? 1 : 0;
        return 0;
    default:
        return K::otherMessage(edit, table, *trans, message, p, q);
    }
}

// A grid's or its footer's procedure on the form's buffer.
using GridProc = FormWord (*)(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q);

// The grid object's build arguments: rows of type Row, the grid's and the footer's procedures on the buffer.
template <class Row>
void AddGrid(FormBuildArgs& args, TEditType* buffer, GridProc grid, GridProc footer) {
    FOTableBody body;
    body.proc = [buffer, grid](PeloraTable* table, int16_t message, FormWord p, FormWord q) {
        return grid(*buffer, table, message, p, q);
    };
    body.rowPrototype = std::make_shared<TableRow<Row>>();
    args.tag(9)
        .word(int32_t(sizeof(Row)))
        .procedure(body)
        .procedure(
            FOTableClientProc([buffer, footer](PeloraTable* table, int16_t message, FormWord p, FormWord q) {
                return footer(*buffer, table, message, p, q);
            }));
}

// The row's five custom-field columns, the i-th of field type `kind(i)`.
template <class Row, class Kind>
void BindCustomFields(std::vector<TableBinding>& b, Kind kind) {
    for (int i = 0; i < 5; ++i)
        b.push_back({kind(i), FODataBinder::locatedBinder<Row, QString>(
                                  [i](Row& r) { return &r.custFieldData[size_t(i)]; },
                                  QStringLiteral("custFieldData[%1]").arg(i))});
}

// The footer fields both grids bind: the customer message, the tax item and the tax total.
inline TableBinding FooterDunningMemo() {
    return {26, FODataBinder::dataBinderWithData<TransType, int16_t>(&TransType::dunningMemo,
                                                                     QStringLiteral("m.dunningMemo"))};
}
inline void BindFooterTax(std::vector<TableBinding>& b) {
    b.push_back({16, FODataBinder::dataBinderWithData<TransType, int16_t>(&TransType::taxItem,
                                                                          QStringLiteral("taxItem"))});
    b.push_back({12, FODataBinder::dataBinderWithData<TransType, BalType>(&TransType::taxTotal,
                                                                          QStringLiteral("taxTotal"))});
}

template <class K>
FormWord FooterProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    TransType* trans = TransOf(edit);
    switch (message) {
    case TableMsg::kBuild:
        return K::buildFooter(edit, table, FooterData(table, trans), p);
    case TableMsg::kValidateChoice: {
        if (!trans || FormLo16(p) != K::kFooterTaxItem)
            return 0;
        const auto* value = reinterpret_cast<const FormFieldValue*>(q);
        const int32_t* item = value ? std::get_if<int32_t>(value) : nullptr;
        return item && ValidateTaxItem(*trans, int16_t(*item), FormHi16(p) != 0) ? 1 : 0;
    }
    case TableMsg::kActivated:
    case TableMsg::kEditorFocused:
        // No row is open while the footer has the focus: the columns draw as editable again.
        if (trans)
            K::setupRow(*trans, table, -1);
        return 0;
    case TableMsg::kValueChanged:
        if (trans && q == K::kFooterTaxItem) {
            if (SetTransTaxItem(edit.connection.get(), edit, trans->taxItem, K::kTaxItemPending)) {
                typename K::GridView grid(table, edit);
                K::recalc(edit, &grid);
                K::recalcShown(edit, table);
            }
            edit.nameInfo[kSalesInfoTaxItem].changed = true;
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace saleslines
