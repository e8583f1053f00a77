/*
 * Lets the user change a payroll record's hourly rows and other pay items in two grids of one
 * modal form. The record travels through a name edit buffer and is copied back after OK; the
 * installer hands this editor to the entries code as a callback.
 */
#include "payroll/EmpPayItemsForm.h"

#include "controls/FOTable.h"
#include "entries/NameKinds.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "lists/NEdit.h"
#include "payroll/PayItemGrids.h"

namespace {
constexpr int16_t kPayItemsForm = 32520;
} // namespace

bool TFPEditPayItems(TFPEmpType& payroll, TFWindowRef parent) {
    // The grids edit the payroll part of a name edit buffer.
    NEdit edit;
    edit.payroll = payroll;
    FormBuildArgs args;
    // The hourly grid's arguments are added first, the other grid's second. Both use the same row
    // type and differ in their table procedure.
    for (bool hourly : {true, false}) {
        FOTableBody body;
        body.proc = hourly ? FOTableClientProc(TFHourlyItemTableProc) : FOTableClientProc(TFPayItemTableProc);
        body.rowPrototype = std::make_shared<TableRow<TFEmpPayItem>>();
        args.tag(9).word(int32_t(sizeof(TFEmpPayItem))).procedure(body).procedure(FOTableClientProc());
    }
    FormWinProc proc = [](FormWinType*, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                          FormWord) -> FormWord {
        switch (message) {
        case kFMIsDirty:
        case kFMAskSave:
            return 1;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kPayItemsForm, std::move(proc), FormDataRef::of(&edit), 0, parent, 0, 0, nullptr,
                  true, &result, std::move(args));
    // Any result but OK leaves the caller's record as it was.
    if (result != kOKButtonID)
        return false;
    payroll = edit.payroll;
    return true;
}

void PayrollInstallPayItemsEditor() {
    entries::SetPayItemsEditor(
        [](TFPEmpType& payroll, QObject* window) { return TFPEditPayItems(payroll, window); });
}
