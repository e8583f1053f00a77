/*
 * Builds the arguments for the two pay item grids on the employee window's payroll tab and
 * registers them at start-up. Each grid's procedure marks its table as editing the bare payroll
 * record, hands the message to the hourly or the general item procedure, and then reports row
 * changes to the form. Registration also installs the employee settings and the preparation of the
 * employee's states.
 */
#include "payroll/editors/EmpPayItemsForm.h"

#include "controls/FOTable.h"
#include "entries/NameKinds.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "payroll/editors/CompanyPayroll.h"
#include "payroll/items/EmpSettings.h"
#include "payroll/items/PayItemGrids.h"

namespace {
// The grid's form data is the payroll record itself, not a name edit buffer.
constexpr int16_t kPayrollFormBare = 2;
} // namespace

FormBuildArgs TFPPayItemsFormArgs() {
    FormBuildArgs args;
    for (bool hourly : {true, false}) {
        FOTableBody body;
        body.proc = [hourly](PeloraTable* table, int16_t message, FormWord p1, FormWord p2) {
            if (table)
                table->payrollFormType = kPayrollFormBare;
            const FormWord answer = hourly ? TFHourlyItemTableProc(table, message, p1, p2)
                                           : TFPayItemTableProc(table, message, p1, p2);
            // The record changed under the grid: the form's client hears it as a change of the grid.
            const bool changes = message == TableMsg::kStoreRow || message == TableMsg::kDeleteRows ||
                                 message == TableMsg::kAddRows || message == TableMsg::kInsertRows;
            // Sent after the item procedure has run, so the client hears of the change once that
            // work is done. A grid without a form object reports id 0.
            if (changes && table && table->form)
                table->form->send(kFMObjChanged, table->formObj,
                                  table->formObj ? table->formObj->objID() : int16_t(0));
            return answer;
        };
        body.rowPrototype = std::make_shared<TableRow<TFEmpPayItem>>();
        args.tag(9).word(int32_t(sizeof(TFEmpPayItem))).procedure(body).procedure(FOTableClientProc());
    }
    return args;
}

void PayrollInstallPayItemsEditor() {
    entries::SetPayItemsFormArgs(TFPPayItemsFormArgs);
    PayrollInstallEmpSettings();
    PayrollInstallEmployeeStates();
}
