/*
 * Connects the sales form's line grid and its footer to the lines of the form's transaction. The
 * two entry procedures hand the grid's messages to the shared saleslines templates, which take
 * from InvoiceLines what is particular to this grid. A line is copied into an InvoiceTableRow for
 * editing; typed values go back cell by cell through takeCell or as a whole row through storeRow.
 * A changed figure is worked out by the calculation functions first, then RecalcInvoice brings the
 * transaction up to date, and InvoiceRecalcShown refreshes the totals last.
 */
#include "sales/salesforms/InvoiceTables.h"

#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "forms/FODataBinder.h"
#include "prefs/Prefs.h"
#include "purchases/POStatus.h"
#include "records/ListRecords.h"
#include "records/RecNumLookup.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLineTable.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>
#include <vector>

namespace {

// The form engine's display formats the grid hands on.
constexpr FormWord kFmtBlank = -1;
// The formats from here on are added together, so their bits must stay distinct: a negated
// quantity is 2048 + 4 = 2052. kFmtBlank stands alone and is not combined with them.
constexpr FormWord kFmtNegated = 4;
constexpr FormWord kFmtAbsolute = 8;
constexpr FormWord kFmtQuantity = 2048;
constexpr FormWord kFmtRate = 1040;
constexpr FormWord kFmtInventoryRate = 1024;

// Field types of the columns (and of the footer's fields), in column order 0-25.
constexpr int32_t kColumnKinds[26] = {7,  16, 79, 79, 79, 79, 79, 79, 17, 79, 18, 79, 12,
                                      18, 11, 54, 54, 18, 19, 12, 12, 19, 12, 12, 19, 18};

using saleslines::LineOf;
using saleslines::ValidRow;
using TableGridView = saleslines::TableGridView<InvoiceGridView, InvoiceTableRow>;

// Fills the edit row from a line. The received quantity and the progress figures are not plain
// copies of a line field but are obtained through functions, so they are fresh each time the row
// is read.
void lineToRow(const TEditType& edit, int16_t line, InvoiceTableRow& r) {
    const Target& t = edit.newT->targs[size_t(line)];
    r.item = t.item;
    r.clas = t.clas;
    r.qnty = t.quantity;
    r.openQty = TargReceivedQty(t);
    r.unitPrice = t.unitPrice;
    r.debit = t.amount;
    r.memo = t.memo;
    r.cleared = t.received;
    r.isTaxable = t.isTaxable;
    r.serviceDate = t.serviceDate;
    r.other2 = t.other2;
    r.other3 = t.other3;
    r.custFieldData = t.custFieldData;
    r.progress = InvoiceReadProgress(edit, line);
}

// The way back from lineToRow, with two differences: openQty and progress are left out, because
// they are shown in the row but not stored through it. A new editable column needs its field in
// both functions, or what is typed in it is lost when the row is stored.
void rowToLine(const InvoiceTableRow& r, Target& t) {
    t.item = r.item;
    t.unitPrice = r.unitPrice;
    t.quantity = r.qnty;
    t.amount = r.debit;
    t.isTaxable = r.isTaxable;
    t.memo = r.memo;
    t.received = r.cleared;
    t.serviceDate = r.serviceDate;
    t.other2 = r.other2;
    t.other3 = r.other3;
    t.clas = r.clas;
    t.custFieldData = r.custFieldData;
}

constexpr TableColumns<InvoiceTableRow> bind{};

// Builds one binding per grid column. The position in the vector is the column number, so the
// pushes must follow the order of kColumnKinds and of the column numbers used in setupRow and
// takeCell; one push out of place shifts every column after it.
std::vector<TableBinding> columnBindings() {
    std::vector<TableBinding> b;
    b.push_back(bind(kColumnKinds[0], &InvoiceTableRow::serviceDate, "serviceDate"));
    b.push_back(bind(kColumnKinds[1], &InvoiceTableRow::item, "item"));
    b.push_back(bind(kColumnKinds[2], &InvoiceTableRow::memo, "memo"));
    // The five custom fields take columns 3 to 7, so custom field i has the kind at 3 + i and the
    // class column follows at 8.
    saleslines::BindCustomFields<InvoiceTableRow>(b, [](int i) { return kColumnKinds[3 + i]; });
    b.push_back(bind(kColumnKinds[8], &InvoiceTableRow::clas, "clas"));
    b.push_back(bind(kColumnKinds[9], &InvoiceTableRow::other2, "other2"));
    b.push_back(bind(kColumnKinds[10], &InvoiceTableRow::qnty, "qnty"));
    b.push_back(bind(kColumnKinds[11], &InvoiceTableRow::other3, "other3"));
    b.push_back(bind(kColumnKinds[12], &InvoiceTableRow::openQty, "openQty"));
    b.push_back(bind(kColumnKinds[13], &InvoiceTableRow::unitPrice, "unitPrice"));
    b.push_back(bind(kColumnKinds[14], &InvoiceTableRow::debit, "debit"));
    b.push_back(bind(kColumnKinds[15], &InvoiceTableRow::isTaxable, "isTaxable"));
    b.push_back(bind(kColumnKinds[16], &InvoiceTableRow::cleared, "cleared"));
    // The progress columns 17-25 bind the row's progress figures.
    const auto progress = [&b](int column, BalType InvoiceProgress::*member, const char* name) {
        // The progress figures sit one level down, inside the row's progress member, so a plain
        // member pointer into the row cannot reach them; the lambda locates the figure in
        // whichever row is being bound.
        b.push_back({kColumnKinds[column], FODataBinder::locatedBinder<InvoiceTableRow, BalType>(
                                               [member](InvoiceTableRow& r) { return &(r.progress.*member); },
                                               QString::fromLatin1(name))});
    };
    progress(17, &InvoiceProgress::curPercent, "curPercent");
    progress(18, &InvoiceProgress::estQuantity, "estQuantity");
    progress(19, &InvoiceProgress::estRate, "estRate");
    progress(20, &InvoiceProgress::estAmount, "estAmount");
    progress(21, &InvoiceProgress::prevBilledQuantity, "prevBilledQuantity");
    progress(22, &InvoiceProgress::prevRate, "prevRate");
    progress(23, &InvoiceProgress::prevBilledAmount, "prevBilledAmount");
    progress(24, &InvoiceProgress::prevPercent, "prevPercent");
    progress(25, &InvoiceProgress::totalPercent, "totalPercent");
    return b;
}

// The invoice's grid for the shared line-grid procedures.
struct InvoiceLines {
    using Row = InvoiceTableRow;
    using GridView = TableGridView;
    static constexpr int16_t kItemColumn = InvoiceColumn::kItem;
    static constexpr int16_t kTaxableColumn = InvoiceColumn::kTaxable;
    static constexpr int16_t kFooterTaxItem = InvoiceFooter::kTaxItem;
    static constexpr bool kTaxItemPending = false;

    // What a cell shows for the row's item type: -1 blank, else the format handed to the form engine.
    static FormWord cellFormat(const TEditType& edit, const TransType& trans, int16_t line, int16_t field) {
        const int16_t type = SalesItemType(trans.targs[size_t(line)].item);
        // Types beyond the closing line of a group have no rules here and show in the plain
        // format.
        if (type > kItemTypeEndOfGroup)
            return 0;
        const bool inverts = SalesViewInverts(edit.view);
        const auto in = [type](std::initializer_list<int16_t> types) {
            return std::find(types.begin(), types.end(), type) != types.end();
        };
        switch (field) {
        case InvoiceColumn::kItem:
            return type == kItemTypeEndOfGroup ? kFmtBlank : 0;
        case InvoiceColumn::kQuantity:
            if (in({6, 8, 9, 10, 11, 12}))
                return kFmtBlank;
            // The sign depends on the view. View 17 inverts and adds the absolute format, giving
            // 2048 + 8 = 2056; view 6 inverts and gives plain 2048; a view that does not invert
            // gives 2048 + 4 = 2052.
            if (in({0, 1, 3, 5, 7}))
                return kFmtQuantity + (edit.view == 17 ? kFmtAbsolute : 0) + (inverts ? 0 : kFmtNegated);
            return 0;
        case 12:
            return in({0, 1, 3, 5}) ? kFmtQuantity : 0;
        case InvoiceColumn::kRate:
            if (in({0, 3, 5, 8, 9, 10}))
                return kFmtRate;
            if (in({6, 7, 11, 12}))
                return kFmtBlank;
            // Inventory items are tested after the two lists and get their own rate format; a type
            // in none of these groups falls back to 0.
            return type == kItemTypeInventory ? kFmtInventoryRate : 0;
        case InvoiceColumn::kAmount:
            if (in({7, 11}))
                return kFmtBlank;
            // The same rule as for quantities: a view that does not invert shows the stored amount
            // with its sign turned.
            return inverts ? 0 : kFmtNegated;
        default:
            return 0;
        }
    }

    static void enable(PeloraTable* table, int16_t field, bool on) {
        if (on)
            TableEnableColumn(table, field);
        else
            TableDisableColumn(table, field, false);
    }

    // Which cells of the row can be edited, by its item type.
    static void setupRow(const TransType& trans, PeloraTable* table, FormWord row) {
        if (!table)
            return;
        // A row without a valid line leaves t null and is treated below as a non-inventory item,
        // which opens every cell set there.
        const Target* t = ValidRow(trans, row) ? &trans.targs[size_t(LineOf(row))] : nullptr;
        const Prefs* prefs = PrefGetPref();
        // With accounts required, a line that has only a memo, with neither item nor account, is
        // kept as plain text: quantity, rate, amount, tax mark and received quantity are closed so
        // that no figure can be entered without an account to carry it.
        if (t && prefs && prefs->requireAccnts() && t->accnt == 0 && t->item == 0 && !t->memo.isEmpty()) {
            for (int16_t f : {10, 13, 14, 15, 12})
                enable(table, f, false);
            return;
        }
        const int16_t type = t ? SalesItemType(t->item) : int16_t(kItemTypeNonInventory);
        // memo, rate, qty, amount, taxable, item, received, class, custom (-1 unchanged)
        struct Cells {
            int8_t memo, rate, qty, amount, taxable, item, received, clas, custom;
        };
        // Used for types the switch does not name: everything can be edited except the received
        // quantity.
        Cells c{1, 1, 1, 1, 1, 1, 0, 1, 1};
        switch (type) {
        case kItemTypeSubtotal:
            c = {1, 0, 0, 0, 0, 1, 0, 0, 1};
            break;
        case kItemTypeGroup:
            c = {0, 0, 1, 0, 0, 1, 0, 0, 0};
            break;
        case kItemTypeDiscount:
        case kItemTypePayment:
            c = {1, 1, 0, 1, 1, 1, 0, 1, 1};
            break;
        case kItemTypeSalesTax:
            // The item of a tax line is marked -1, which leaves the item column in whatever state
            // it already has.
            c = {1, 0, 0, 1, 1, -1, 0, 1, 1};
            break;
        case kItemTypeSalesTaxGroup:
            c = {1, 0, 0, 1, 1, -1, 0, 0, 1};
            break;
        case kItemTypeEndOfGroup:
            // The closing line of a group takes only a memo, the received column and custom texts;
            // its item cell is closed because the line belongs to the block above it.
            c = {1, 0, 0, 0, 0, 0, 1, 0, 1};
            break;
        case kItemTypeService:
        case kItemTypeInventory:
        case kItemTypeNonInventory:
        case kItemTypeOtherCharge:
            // A percentage price has no quantity to multiply, so a charge of 10% closes the
            // quantity cell while a charge of 10.00 leaves it open.
            c = {1, 1, int8_t(t && t->unitPrice.IsPercent() ? 0 : 1), 1, 1, 1, 1, 1, 1};
            break;
        default:
            break;
        }
        enable(table, InvoiceColumn::kMemo, c.memo);
        enable(table, InvoiceColumn::kRate, c.rate);
        enable(table, InvoiceColumn::kQuantity, c.qty);
        enable(table, InvoiceColumn::kAmount, c.amount);
        enable(table, InvoiceColumn::kTaxable, c.taxable);
        // The test is needed because enable takes a bool, and -1 would convert to true and open
        // the column.
        if (c.item >= 0)
            enable(table, InvoiceColumn::kItem, c.item);
        enable(table, 12, c.received);
        enable(table, 8, c.clas);
        for (int16_t f = 3; f <= 7; ++f)
            enable(table, f, c.custom);
    }

    // Checks a typed figure before it is taken and answers 1 as soon as a check returns true,
    // otherwise 0. A null amount answers 0 without any check, and so do columns other than rate,
    // quantity and amount.
    static FormWord validateFigure(TEditType& edit, PeloraTable*, int16_t line, int16_t field,
                                   const BalType* amount, bool warn) {
        switch (field) {
        case InvoiceColumn::kRate:
            if (!amount)
                return 0;
            // A rate passes two checks: the price itself first, and the amount that results only
            // when the first returned false.
            if (InvoiceValidatePrice(edit, line, *amount, warn))
                return 1;
            return InvoiceValidateAmount(edit, line, field, *amount, warn) ? 1 : 0;
        case InvoiceColumn::kQuantity:
            if (!amount)
                return 0;
            // The quantity of a group concerns its whole block, so it has a check of its own
            // instead of the single line's.
            if (SalesItemType(edit.newT->targs[size_t(line)].item) == kItemTypeGroup)
                return InvoiceValidateGroupQty(edit, line, *amount, warn) ? 1 : 0;
            return InvoiceValidateAmount(edit, line, field, *amount, warn) ? 1 : 0;
        case InvoiceColumn::kAmount:
            return amount && InvoiceValidateAmount(edit, line, field, *amount, warn) ? 1 : 0;
        default:
            return 0;
        }
    }

    // A cell other than the item's into the line; false when the cell's change was taken whole (a group's
    // quantity recalculates its block).
    static bool takeCell(TEditType& edit, PeloraTable* table, TableGridView& grid, FormWord row,
                         int16_t field, InvoiceTableRow& r, Target& t) {
        const int16_t line = LineOf(row);
        switch (field) {
        case InvoiceColumn::kQuantity:
            if (SalesItemType(t.item) == kItemTypeGroup) {
                // The block is recalculated from the new quantity first, then the transaction,
                // then the footer, and the row is redrawn last so that it shows the finished
                // figures. Returning false tells the caller that nothing is left to do for this
                // cell.
                InvoiceUpdateGroupCalcFields(edit.connection.get(), edit, line, r.qnty, &grid);
                RecalcInvoice(edit, &grid);
                InvoiceRecalcShown(edit, table);
                TableRedrawRow(table, int32_t(row));
                return false;
            }
            t.quantity = r.qnty;
            break;
        case InvoiceColumn::kRate:
            t.unitPrice = r.unitPrice;
            break;
        case InvoiceColumn::kAmount:
            t.amount = r.debit;
            break;
        case 17:
        case 25:
            // The two percentages can be edited and drive each other's figures: column 17 is the
            // current percentage, column 25 the total one. Each goes through its own update
            // function, which receives the line number and the row's progress.
            if (field == 17)
                InvoiceUpdatePercentFields(edit, line, r.progress, false);
            else
                InvoiceUpdateTotalPercentFields(edit, line, r.progress, true);
            break;
        default:
            // Text, class, date and mark cells have no calculation attached, so the whole row is
            // copied at once.
            rowToLine(r, t);
            break;
        }
        return true;
    }

    // The grid stores the row it leaves: what was typed and not yet taken (a cell left by a click elsewhere)
    // is taken as its cell's exit would have.
    static void storeRow(TEditType& edit, PeloraTable* table, int16_t line, const InvoiceTableRow& r) {
        TransType& trans = *edit.newT;
        Target& t = trans.targs[size_t(line)];
        // The comparisons must come before rowToLine, which makes row and line equal. Quantity and
        // price outrank the amount: if the line holds 2 at 10.00 and the row now holds 3, the
        // figures changed and the amount is worked out anew; an amount counts as typed only when
        // quantity and price both still agree.
        const bool figures = !(r.qnty == t.quantity) || !(r.unitPrice == t.unitPrice);
        const bool amount = !figures && !(r.debit == t.amount);
        store::TFCoreDataAccess* connection = edit.connection.get();
        // For a group only the quantity is handed on, and the row is not copied into the line.
        if (figures && SalesItemType(t.item) == kItemTypeGroup) {
            InvoiceUpdateGroupCalcFields(connection, edit, line, r.qnty, nullptr);
        } else {
            rowToLine(r, t);
            if (figures)
                InvoiceUpdateCalcFields(connection, edit, line, InvoiceColumn::kQuantity, nullptr);
            else if (amount)
                InvoiceUpdateAmountField(edit, line, nullptr);
        }
        // A change of texts or marks alone leaves the totals untouched and skips the
        // recalculation.
        if (figures || amount) {
            RecalcInvoice(edit, nullptr);
            InvoiceRecalcShown(edit, table);
        }
    }

    static FormWord insertRows(TEditType& edit, FormWord row, FormWord count) {
        TransType& trans = *edit.newT;
        if (row < 0 || count <= 0)
            return 1;
        const int16_t after = int16_t(std::min<FormWord>(row, trans.lastTarg));
        return InvoiceInsertTargets(trans, after, int16_t(count)) ? 1 : 0;
    }

    // Set while a group's closing line deletes its whole block through the grid.
    static inline bool deletingBlock = false;

    // Answers 1 when the lines were removed here or the row has no line, and 0 when this call
    // removed nothing itself: the user declined, the deletion failed, or the grid has already
    // removed the whole block.
    static FormWord deleteRows(TEditType& edit, PeloraTable* table, FormWord row, FormWord count) {
        TransType& trans = *edit.newT;
        if (!ValidRow(trans, row))
            return 1;
        const int16_t line = LineOf(row);
        const Target& t = trans.targs[size_t(line)];
        const int16_t type = SalesItemType(t.item);
        if ((type == kItemTypeEndOfGroup || t.item == kBuiltInGroupItemRecNum) && table && !deletingBlock) {
            int16_t head = int16_t(line - 1);
            while (head >= 1 && SalesItemType(trans.targs[size_t(head)].item) != kItemTypeGroup)
                --head;
            if (head < 1)
                return 0;
            // Deleting through the grid can bring control back into this function for the same
            // block. The flag then lets those lines be deleted plainly, without searching for the
            // head again or asking the question below. It must be cleared right afterwards, as it
            // is shared by every grid of this kind.
            deletingBlock = true;
            TableDeleteRows(table, int32_t(head - 1), InvoiceNumItemLines(trans, head));
            deletingBlock = false;
            return 0;
        }
        if (type == kItemTypeGroup && !deletingBlock && !TFConfirmMsg(12, 38))
            return 0;
        const int16_t n = int16_t(std::min<FormWord>(count, trans.lastTarg - line + 1));
        for (int16_t i = line; i < line + n; ++i)
            TargWorkLong(trans.targs[size_t(i)]) = 0;
        if (!trans.DeleteTargs(line, n))
            return 0;
        RecalcInvoice(edit, nullptr);
        InvoiceRecalcShown(edit, table);
        return 1;
    }

    static FormWord build(PeloraTable* table, FormWord p) {
        return TableSetOffsets(table, int32_t(p), columnBindings());
    }
    static void readRow(TEditType& edit, PeloraTable*, int16_t line, Row& r) { lineToRow(edit, line, r); }
    static bool newItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line, int16_t item,
                        GridView* grid) {
        return InvoiceNewItem(connection, edit, line, item, grid);
    }
    static bool validateItem(TEditType& edit, int16_t line, int16_t item, bool warn) {
        return InvoiceValidateItem(edit, line, item, warn, true);
    }
    static void exitField(store::TFCoreDataAccess* connection, TEditType& edit, PeloraTable*, GridView& grid,
                          int16_t line, int16_t column, Row&) {
        InvoiceExitTableField(connection, edit, line, column, &grid);
    }
    // A row counts as empty even when it holds a class, a date, custom texts or a tax mark; only
    // item, price, quantity, amount and memo decide.
    static bool rowEmpty(const Row& r) {
        return r.item == 0 && IsZero(r.unitPrice) && IsZero(r.qnty) && IsZero(r.debit) && r.memo.isEmpty();
    }
    static void recalc(TEditType& edit, GridView* grid) { RecalcInvoice(edit, grid); }
    static void recalcShown(TEditType& edit, PeloraTable* table) { InvoiceRecalcShown(edit, table); }
    // The purchase order's received check closes the line.
    static void otherCheck(TEditType& edit, PeloraTable* table, TransType& trans, FormWord column) {
        if (column == InvoiceColumn::kClosed && ValidRow(trans, table->textRow)) {
            const bool closed = TogglePOTargetClosed(edit, LineOf(table->textRow));
            // The open row keeps its own copy of the mark. Without this update, storing the row
            // later would write the old value back over the line through rowToLine.
            if (Row* r = saleslines::OpenRow<Row>(table))
                r->cleared = closed;
            TableRedrawRow(table, table->textRow);
        }
    }
    static FormWord otherMessage(TEditType&, PeloraTable*, TransType&, int16_t, FormWord, FormWord) {
        return 0;
    }
    static FormWord buildFooter(TEditType& edit, PeloraTable* table, FormDataRef data, FormWord p) {
        std::vector<TableBinding> b;
        b.push_back(saleslines::FooterDunningMemo());
        b.push_back({79, FODataBinder::dataBinderWithData<TransType, QString>(
                             &TransType::oneTimeMsg, QStringLiteral("m.oneTimeMsg"), 99)});
        saleslines::BindFooterTax(b);
        // The total is read from the amount of the transaction's source line, not summed in the
        // footer.
        b.push_back({12, FODataBinder::sourceLineBinder(&TargetFields::amount, QStringLiteral("amount"))});
        const int16_t failed = TableInitFooter(table, data, int16_t(p), b);
        if (failed == 0) {
            // Exactly one of the two figures has its sign turned: the total in views that invert,
            // the tax total in the others. This and the hiding below are done only when the footer
            // was set up without failure.
            TableSetFtrFieldFormat(
                table, SalesViewInverts(edit.view) ? InvoiceFooter::kTotal : InvoiceFooter::kTaxTotal,
                kFmtNegated);
            TableFtrHide(table, InvoiceFooter::kOneTimeMessage);
        }
        return failed;
    }
};

} // namespace

bool InvoiceTableTakeItem(TEditType& edit, PeloraTable* table, int16_t item) {
    return saleslines::TakeItem<InvoiceLines>(edit, table, item);
}

// Sets the balance and refreshes what is shown from values already calculated; the callers here
// run RecalcInvoice beforehand.
void InvoiceRecalcShown(TEditType& edit, PeloraTable* table) {
    if (!saleslines::TransOf(edit))
        return;
    TransType& trans = *edit.newT;
    // Done before the table is tested, so the transaction gets its balance even when there is no
    // grid to redraw.
    trans.transBal = SalesState(edit).openBalance;
    if (!table)
        return;
    TableFtrDataChanged(table, InvoiceFooter::kTaxTotal);
    TableFtrDataChanged(table, InvoiceFooter::kTotal);
    TableSetFtrFieldTitle(table, InvoiceFooter::kTaxRate, TaxPercentCaption(trans));
    // Object 645 is refreshed only when the form has it, so a form without it is left alone.
    if (FormMgr* fm = table->form; fm && FormMgrValidObjID(fm, 645))
        FormMgrRefreshObj(fm, 645);
}

FormWord InvoiceTableProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    return saleslines::TableProc<InvoiceLines>(edit, table, message, p, q);
}

FormWord InvTblFooterProc(TEditType& edit, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    return saleslines::FooterProc<InvoiceLines>(edit, table, message, p, q);
}
