#include "exchange/ui/ExchangePanels.h"

#include "app/ui/SavePanel.h"
#include "core/base/AppServices.h"
#include "exchange/ImportCommand.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"

#include <QFileDialog>

namespace exchange {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// What form 5500 edits: the mode and one flag per list, in the order of the form's check boxes.
struct ExportChoice {
    int16_t mode = 1;
    bool accntList = false, custList = false, vendList = false, empList = false, payeeList = false,
         cTypeList = false, vTypeList = false, classList = false, invItemList = false, payItemList = false,
         termsList = false, payMethList = false, shipMethList = false, invMemoList = false, budgets = false,
         payrollPrefs = false, toDoList = false, vehicleList = false;
};

struct ListBox {
    bool ExportChoice::*member;
    const char* field;
    int16_t object;
    int byte;
};
// One row per check box: its flag, binder name, object and byte of WhatToExport.
const ListBox kBoxes[] = {
    {&ExportChoice::accntList, "accntList", 5503, 1},
    {&ExportChoice::custList, "custList", 5504, 2},
    {&ExportChoice::vendList, "vendList", 5505, 3},
    {&ExportChoice::empList, "empList", 5506, 4},
    {&ExportChoice::payeeList, "payeeList", 5507, 5},
    {&ExportChoice::cTypeList, "cTypeList", 5508, 6},
    {&ExportChoice::vTypeList, "vTypeList", 5509, 7},
    {&ExportChoice::classList, "classList", 5510, 8},
    {&ExportChoice::invItemList, "invItemList", 5511, 9},
    {&ExportChoice::payItemList, "payItemList", 5516, 10},
    {&ExportChoice::termsList, "termsList", 5512, 11},
    {&ExportChoice::payMethList, "payMethList", 5513, 12},
    {&ExportChoice::shipMethList, "shipMethList", 5514, 13},
    {&ExportChoice::invMemoList, "invMemoList", 5515, 14},
    {&ExportChoice::budgets, "budgets", 5517, 15},
    {&ExportChoice::payrollPrefs, "payrollPrefs", 5518, 16},
    {&ExportChoice::toDoList, "toDoList", 5521, 19},
    {&ExportChoice::vehicleList, "vehicleList", 5519, 20},
};

void enableLists(FormWinType* form, bool chosen) {
    for (const ListBox& b : kBoxes) {
        if (!FormWinValidObjID(form, b.object) || b.object == kExportPayItems)
            continue;
        if (chosen)
            FormWinEnableObj(form, b.object);
        else
            FormWinDisableObj(form, b.object);
    }
    if (FormWinValidObjID(form, kExportPayItems))
        FormWinHideObj(form, kExportPayItems);
}

} // namespace

bool ExportChooseLists(WhatToExport& what) {
    ExportChoice choice;
    const FormDataRef data = FormDataRef::of(&choice);
    FormBuildArgs args;
    for (int i = 0; i < 2; ++i)
        args.tag(24).binder(
            FODataBinder::dataBinderWithData(&ExportChoice::mode, QStringLiteral("mode"), 0, data));
    for (const ListBox& b : kBoxes)
        args.tag(6).binder(FODataBinder::dataBinderWithData(b.member, QString::fromLatin1(b.field), 0, data));
    FormWinProc proc = [&choice](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                                 FormWord) -> FormWord {
        switch (message) {
        case kFWRunning:
            enableLists(form, choice.mode == 1);
            return 0;
        case kFMObjChanged:
            if (id == kExportEverything || id == kExportChosen)
                enableLists(form, id == kExportChosen);
            return 0;
        case kFMIsDirty:
        case kFMAskSave:
            // OK always checks the choice and takes it.
            return 1;
        case kFMValidateForm: {
            bool any = false;
            for (const ListBox& b : kBoxes)
                any = any || choice.*b.member;
            if (choice.mode == 1 && !any) {
                FormWinWarnMsg(form, kExportFirstList, 2000, 149);
                return 1;
            }
            return 0;
        }
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kExportForm, std::move(proc), data, 0, nullptr, 0, 0, &choice, true, &result,
                  std::move(args));
    if (result != kOKButtonID)
        return false;
    what = WhatToExport();
    if (choice.mode == 0) {
        what.everything();
        return true;
    }
    for (const ListBox& b : kBoxes)
        what.bytes[size_t(b.byte)] = choice.*b.member ? 1 : 0;
    return true;
}

QString ExportChooseFile() {
    std::unique_ptr<TFSavePanelHelper> helper = TFSavePanelHelper::savePanel(
        loc("ExportPanelTitle"), loc("ExportPanelMessage"), QString(), 405, QStringLiteral("lxf"), true);
    helper->panel()->setProperty("panelId", QStringLiteral("tfEX"));
    return helper->doOnceAndReturnURL();
}

QString ImportChooseFile() {
    std::unique_ptr<TFSavePanelHelper> helper =
        TFSavePanelHelper::savePanel(loc("ImportPanelTitle"), QString(), QString(), 0, QString(), true);
    QFileDialog* panel = helper->panel();
    panel->setProperty("panelId", QStringLiteral("tfIM"));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setNameFilters({QStringLiteral("Interchange Files (*.lxf *.LXF *.Lxf)"), QStringLiteral("*")});
    return helper->doOnceAndReturnURL();
}

void InstallExchangePanels() {
    importCommandHooks().chooseFile = ImportChooseFile;
    exportHooks().chooseLists = ExportChooseLists;
    exportHooks().chooseFile = ExportChooseFile;
}

} // namespace exchange
