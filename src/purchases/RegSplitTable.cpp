// The register's split table is the expense table on the register's edit buffer; the procedures are handed
// to the register's split area at start-up.

#include "purchases/RegSplitTable.h"

#include "controls/LineItemTable.h"
#include "purchases/PurchTables.h"
#include "records/ListRecords.h"
#include "registers/RegEdit.h"
#include "registers/RegSplit.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

PurchTblForm RegSplitPurchForm(RegObj* reg) {
    PurchTblForm form;
    form.window = reg ? reg->window : nullptr;
    form.srcAmountChanged = [reg] { RegObjSplitSrcAmountChanged(reg); };
    form.inRegister = true;
    return form;
}

namespace {

FormWord expenseProc(RegObj* reg, PeloraTable* table, int16_t message, FormWord row, FormWord data) {
    TEditType* edit = reg ? RegObjSplitEdit(reg) : nullptr;
    if (!edit || !edit->newT)
        return 0;
    PurchTblForm form = RegSplitPurchForm(reg);
    return TblExpenseProcSwitch(table, message, row, data, form, *edit->newT, *edit, true);
}

} // namespace

FormWord RegTblExpenseProc(PeloraTable* table, int16_t message, FormWord row, FormWord data) {
    return expenseProc(RegObjFromSplitTable(table), table, message, row, data);
}

namespace {

const bool provided = [] {
    RegSplitTableProcs procs;
    // The table asks for its columns while it is made, before the register knows it as its split table.
    procs.bodyProc = [](RegObj* reg) -> FOTableClientProc {
        return [reg](PeloraTable* table, int16_t message, FormWord p, FormWord q) {
            return expenseProc(reg, table, message, p, q);
        };
    };
    procs.rowPrototype = [] { return std::make_unique<TableRow<TEditTable>>(); };
    procs.updateTotals = [](RegObj* reg, TEditType& edit, bool force, bool countsOnly) {
        PurchTblForm form = RegSplitPurchForm(reg);
        PurchTblUpdateTotals(form, edit, force, countsOnly);
    };
    procs.setBalanceTarg = [](RegObj* reg, TEditType& edit, int16_t mode, bool amountTyped,
                              PeloraTable* table) {
        PurchTblForm form = RegSplitPurchForm(reg);
        PurchTblSetBalanceTarg(form, edit, mode, amountTyped, table);
    };
    SetRegSplitTableProcs(std::move(procs));

    // Due dates of bills entered in a register.
    RegEditNeighbours& neighbours = RegNeighbours();
    neighbours.calculateDueDate = [](int16_t terms, DateType date) {
        const Term* term = PurchTermsEntry(terms);
        if (!term)
            return DateAdd(date, TransServices().billDueDateDelay());
        DateType due = date;
        CalculateDueDate(*term, &due, date);
        return due;
    };
    neighbours.calcBillTxDates = [](TEditType& edit, DateType) {
        CalcBillTxDates(edit, kBillTransDateField);
    };
    return true;
}();

} // namespace
