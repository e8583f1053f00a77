/*
 * Moves values between the estimate grid's edited row and the transaction's lines, and binds the
 * columns of the grid and its footer to their data. The shared saleslines procedures call the
 * static hooks of EstimateLines, which leave checks and arithmetic to the estimate functions and
 * copy values with lineToRow and rowToLine. Whether the markup column is visible matters
 * throughout, because it decides which rate the row shows. Lines are recalculated first and the
 * footer is refreshed afterwards, since the refresh computes no amounts.
 */
#include "timejobs/estimates/EstimateTables.h"

#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/RecNumLookup.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesLineTable.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesTax.h"
#include "timejobs/estimates/EstimateCalc.h"
#include "timejobs/estimates/EstimateGrid.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>
#include <vector>

namespace {

// The grid asks how many rows a line takes (a group's whole block).
constexpr int16_t kRowsOfLine = 35;

using saleslines::LineOf;
using saleslines::ValidRow;

// Without a table the markup counts as visible, so shownRate then returns the line's plain unit
// price.
bool markupVisible(const PeloraTable* table) {
    return !table || TableColumnIsVisible(table, EstimateColumn::kMarkup);
}

// The redraw view, which also tells whether the markup column is shown.
class TableGridView : public saleslines::TableGridView<EstimateGridView, EstimateTableRow> {
public:
    using saleslines::TableGridView<EstimateGridView, EstimateTableRow>::TableGridView;
    bool markupShown() const override { return markupVisible(table_); }
};

// The rate as shown while the markup column is hidden: what the customer pays per unit.
BalType shownRate(const Target& t, bool markupShown) {
    const int16_t kind = SalesItemType(t.item);
    // Other kinds of line, such as groups, keep their unit price whatever the markup says.
    const bool priced = kind == kItemTypeService || kind == kItemTypeInventory ||
                        kind == kItemTypeNonInventory || kind == kItemTypeOtherCharge ||
                        kind == kItemTypeDiscount || kind == kItemTypeSalesTax;
    // Without a markup the unit price already is what the customer pays, so no rate needs to be
    // derived from the amount.
    const bool marked = !t.markup.IsEmpty() && !IsZero(t.markup);
    if (markupShown || !priced || !marked)
        return t.unitPrice;
    // With no quantity the whole amount is the rate. Amounts are held negated, so -120.00 shows as
    // 120.00.
    if (t.quantity.IsEmpty())
        return BalNegate(t.amount);
    // Guards the division below against a zero divisor.
    if (IsZero(t.quantity))
        return t.unitPrice;
    // Amount and quantity are both held negated, so the signs cancel: -120.00 over -4 gives 30.00
    // per unit, markup included.
    return Qnty2Bal(BalDivide(t.amount, t.quantity));
}

// The row gets two rates: unitPrice as the line holds it and apprUnitPrice as the grid shows it.
// Amounts and quantity keep the line's sign.
void lineToRow(const Target& t, EstimateTableRow& r, bool markupShown) {
    r.item = t.item;
    r.clas = t.clas;
    r.qnty = t.quantity;
    r.unitPrice = t.unitPrice;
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

// The rate comes from unitPrice and not from apprUnitPrice, so copying a row back does not by
// itself store a rate that was worked out for display. A caller that wants the typed rate has to
// copy it separately.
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
    // The custom fields use the same number, 79, as the memo and the two other text columns.
    saleslines::BindCustomFields<EstimateTableRow>(b, [](int) { return 79; });
    b.push_back(bind(17, &EstimateTableRow::clas, "clas"));
    b.push_back(bind(79, &EstimateTableRow::other2, "other2"));
    b.push_back(bind(18, &EstimateTableRow::qnty, "qnty"));
    b.push_back(bind(79, &EstimateTableRow::other3, "other3"));
    // The rate cell edits apprUnitPrice, so a typed rate arrives there while the row's unitPrice
    // still holds the line's earlier rate.
    b.push_back(bind(11, &EstimateTableRow::apprUnitPrice, "apprUnitPrice"));
    b.push_back(bind(11, &EstimateTableRow::nomTotal, "nomTotal"));
    b.push_back(bind(11, &EstimateTableRow::markup, "markup"));
    b.push_back(bind(11, &EstimateTableRow::debit, "debit"));
    b.push_back(bind(54, &EstimateTableRow::isTaxable, "isTaxable"));
    return b;
}

// The estimate's grid for the shared line-grid procedures.
struct EstimateLines {
    using Row = EstimateTableRow;
    using GridView = TableGridView;
    static constexpr int16_t kItemColumn = EstimateColumn::kItem;
    static constexpr int16_t kTaxableColumn = EstimateColumn::kTaxable;
    static constexpr int16_t kFooterTaxItem = EstimateFooter::kTaxItem;
    static constexpr bool kTaxItemPending = true;

    static void setupRow(const TransType& trans, PeloraTable* table, FormWord row) {
        if (!table)
            return;
        const auto on = EstimateSetupRow(trans, ValidRow(trans, row) ? LineOf(row) : int16_t(0));
        for (int16_t c = 0; c < EstimateColumn::kCount; ++c) {
            // The cost column stays disabled whatever EstimateSetupRow answers for it.
            if (on[size_t(c)] && c != EstimateColumn::kCost)
                TableEnableColumn(table, c);
            else
                TableDisableColumn(table, c, false);
        }
    }

    static FormWord validateFigure(TEditType& edit, PeloraTable* table, int16_t line, int16_t column,
                                   const BalType* amount, bool warn) {
        // Only the rate and the quantity are checked here. A missing amount gives 0, just as a
        // refused figure does.
        switch (column) {
        case EstimateColumn::kRate:
            return amount && EstimateValidateRate(edit, line, *amount, warn) ? 1 : 0;
        case EstimateColumn::kQuantity:
            return amount && EstimateValidateQuantity(edit, line, *amount, warn, markupVisible(table)) ? 1
                                                                                                       : 0;
        default:
            return 0;
        }
    }

    // A cell other than the item's into the line.
    static bool takeCell(TEditType& edit, PeloraTable*, TableGridView& grid, FormWord row, int16_t column,
                         EstimateTableRow& r, Target& t) {
        const int16_t line = LineOf(row);
        switch (column) {
        case EstimateColumn::kQuantity:
            // The typed quantity is passed on rather than written to the line here, so the called
            // function gets the new value beside the line's own. The typed total below works the
            // same way.
            EstimateQuantityChanged(edit, line, r.qnty, &grid);
            break;
        case EstimateColumn::kRate:
            // Here the shown rate does become the line's rate, because the user has typed it.
            t.unitPrice = r.apprUnitPrice;
            break;
        case EstimateColumn::kMarkup:
            t.markup = r.markup;
            break;
        case EstimateColumn::kTotal:
            EstimateTotalTyped(edit, line, r.debit, &grid);
            break;
        default:
            // The other cells copy the whole row, figures included, so the row must be up to date
            // with the line before it gets here.
            rowToLine(r, t);
            break;
        }
        return true;
    }

    static void storeRow(TEditType& edit, PeloraTable* table, int16_t line, const EstimateTableRow& r) {
        Target& t = edit.newT->targs[size_t(line)];
        // Has to be worked out before rowToLine runs, which overwrites the very values compared
        // here.
        const bool figures =
            !(r.qnty == t.quantity) || !(r.apprUnitPrice == t.unitPrice) || !(r.markup == t.markup);
        const bool group = SalesItemType(t.item) == kItemTypeGroup;
        TableGridView grid(table, edit);
        // A group takes only its quantity and memo from the row; its other fields are left as they
        // are.
        if (group) {
            if (!(r.qnty == t.quantity))
                EstimateQuantityChanged(edit, line, r.qnty, nullptr);
            t.memo = r.memo;
        } else {
            const BalType rate = r.apprUnitPrice;
            rowToLine(r, t);
            t.unitPrice = figures ? rate : t.unitPrice;
            if (figures)
                EstimateUpdateCalcFields(edit, line, &grid);
        }
        // The estimate's totals follow once the line itself is settled, and the footer is redrawn
        // last so that it shows the new totals.
        if (figures) {
            RecalcEstimate(edit, &grid);
            EstimateRecalcShown(edit, table);
        }
    }

    static FormWord deleteRows(TEditType& edit, PeloraTable* table, FormWord row, FormWord count) {
        TransType& trans = *edit.newT;
        // A row beyond the lines has nothing to delete, which counts as success.
        if (!ValidRow(trans, row))
            return 1;
        TableGridView grid(table, edit);
        const bool deleted = EstimateDeleteLines(edit, LineOf(row), int16_t(count), &grid);
        // The footer is refreshed even when the deletion was refused.
        EstimateRecalcShown(edit, table);
        return deleted ? 1 : 0;
    }

    static FormWord insertRows(TEditType& edit, FormWord row, FormWord count) {
        TransType& trans = *edit.newT;
        if (row < 0 || count <= 0)
            return 1;
        const int16_t at = int16_t(std::min<FormWord>(row, trans.lastTarg) + 1);
        if (!trans.InsertTargs(at, int16_t(count)))
            return 0;
        // Lines inserted inside a group follow that group's print setting: they are kept off the
        // printout unless the group prints its members.
        const int16_t group = EstimateAlreadyInGroup(trans, at);
        if (const Item* g = group != 0 ? SalesLists().item(group) : nullptr)
            for (int16_t i = at; i < at + count; ++i)
                trans.targs[size_t(i)].dontPrintTarg = !g->printSubs;
        return 1;
    }

    static FormWord build(PeloraTable* table, FormWord p) {
        const int16_t failed = TableSetOffsets(table, int32_t(p), columnBindings());
        // Titles and formats are set only once the columns are bound; a non-zero result goes back
        // to the caller as the failure.
        if (failed == 0) {
            TableSetColumnTitleIcon(table, EstimateColumn::kTaxable, 1036);
            TableSetFieldFormat(table, EstimateColumn::kQuantity, 2052);
            TableSetFieldFormat(table, EstimateColumn::kRate, 1040);
            TableSetFieldFormat(table, EstimateColumn::kMarkup, 1040);
            // Cost and total are held negated, and format 4 shows them with the sign turned, as it
            // does for the footer's tax total.
            TableSetFieldFormat(table, EstimateColumn::kCost, 4);
            TableSetFieldFormat(table, EstimateColumn::kTotal, 4);
        }
        return failed;
    }
    static void readRow(TEditType& edit, PeloraTable* table, int16_t line, Row& r) {
        lineToRow(edit.newT->targs[size_t(line)], r, markupVisible(table));
    }
    static bool newItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t item,
                        GridView* grid) {
        return EstimateNewItem(connection, edit, line, item, grid);
    }
    static bool validateItem(TEditType& edit, int16_t line, int16_t item, bool warn) {
        return EstimateValidateItem(edit, line, item, warn, true);
    }
    // The line as calculated goes back into the row.
    static void exitField(store::TFCoreDataAccess* connection, TEditType& edit, PeloraTable* table,
                          GridView& grid, int16_t line, int16_t column, Row& r) {
        EstimateExitTableField(connection, edit, line, column, &grid);
        // ValidRow counts grid rows from 0 while line counts from 1, hence the subtraction. The
        // test comes after the exit call so that the row is refilled only from a line that exists
        // at that point.
        if (ValidRow(*edit.newT, line - 1))
            lineToRow(edit.newT->targs[size_t(line)], r, markupVisible(table));
    }
    static FormWord cellFormat(TEditType& edit, const TransType&, int16_t line, int16_t column) {
        return EstimateCellFormat(edit, line, column);
    }
    // The row is turned into a temporary line so that grid rows and stored lines share one test
    // for blankness. The shown rate plays no part, as rowToLine leaves it out.
    static bool rowEmpty(const Row& r) {
        Target t;
        rowToLine(r, t);
        return EstimateLineBlank(t);
    }
    static void recalc(TEditType& edit, GridView* grid) { RecalcEstimate(edit, grid); }
    static void recalcShown(TEditType& edit, PeloraTable* table) { EstimateRecalcShown(edit, table); }
    static void otherCheck(TEditType&, PeloraTable*, TransType&, FormWord) {}
    static FormWord otherMessage(TEditType&, PeloraTable*, TransType& trans, int16_t message, FormWord p,
                                 FormWord q) {
        switch (message) {
        case kRowsOfLine:
            // A row without a line counts as a block of one row.
            return ValidRow(trans, p) ? EstimateNumItemLines(trans, LineOf(p)) : 1;
        case TableMsg::kKey:
            // Return moves down a row and the backward Return up, unless Return is to act as Tab.
            if (auto* const* key = reinterpret_cast<FormKeyRecord* const*>(q); key && *key)
                (*key)->key = uint16_t(EstimateMapKey((*key)->key));
            return 0;
        default:
            return 0;
        }
    }
    static FormWord buildFooter(TEditType&, PeloraTable* table, FormDataRef data, FormWord p) {
        std::vector<TableBinding> b;
        b.push_back(saleslines::FooterDunningMemo());
        saleslines::BindFooterTax(b);
        // The three totals are bound straight to fields of the source line, so no separate footer
        // copy is kept here.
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
};

} // namespace

void DrawTaxPercentString(TEditType& edit, PeloraTable* table) {
    if (!table || !edit.newT)
        return;
    TableSetFtrFieldTitle(table, EstimateFooter::kTaxRate, TaxPercentCaption(*edit.newT));
}

// Marks the four footer amounts as changed and rewrites the tax caption, but calculates nothing.
// Callers that changed figures must run RecalcEstimate first, as storeRow does, or the old totals
// are drawn again.
void EstimateRecalcShown(TEditType& edit, PeloraTable* table) {
    if (!saleslines::TransOf(edit) || !table)
        return;
    for (int16_t f : {EstimateFooter::kTaxTotal, EstimateFooter::kCostTotal, EstimateFooter::kMarkupTotal,
                      EstimateFooter::kTotal})
        TableFtrDataChanged(table, f);
    DrawTaxPercentString(edit, table);
}

bool EstimateTableTakeItem(TEditType& edit, PeloraTable* table, int16_t item) {
    return saleslines::TakeItem<EstimateLines>(edit, table, item);
}

// This and the two neighbouring functions only plug EstimateLines into the shared templates;
// behaviour particular to estimates belongs in its hooks.
FormWord EstimateTableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    return saleslines::TableProc<EstimateLines>(edit, table, message, p, q);
}

FormWord EstTblFooterProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    return saleslines::FooterProc<EstimateLines>(edit, table, message, p, q);
}
