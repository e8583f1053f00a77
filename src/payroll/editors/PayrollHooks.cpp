/*
 * Connects payroll to the lists, time entry, purchase forms, transaction commands and reports by
 * filling their hook tables with payroll functions, so those areas can ask payroll questions
 * through a hook. TFPInitModule is the entry point and runs InstallPayItemHooks as one of its
 * steps. It also sets up one long-lived forwarder that sends bus notices through TFPayNotifyProc
 * to payrollNotifyProc, where the notice's name or its enum picks the handler. Questions about an
 * employee follow one pattern: choose the employee on a CPayrollEmployee, load the record, and
 * read it only if it was found.
 */
#include "payroll/editors/PayrollHooks.h"

#include "app/document/CompanyOpenClose.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "entries/WholeTransForms.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/ListKindHooks.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/PayEmployeesForm.h"
#include "payroll/editors/PayItemEditorForm.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/editors/PayTaxSetupForm.h"
#include "payroll/editors/PayrollReports.h"
#include "payroll/editors/YTDSetupForms.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemCrit.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/paychecks/LiabAdjust.h"
#include "payroll/paychecks/LiabilityCheckTable.h"
#include "payroll/paychecks/PayCheckConfirm.h"
#include "payroll/paychecks/PayLiabilities.h"
#include "payroll/paychecks/PayrollEmployee.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "payroll/paychecks/YTDSetup.h"
#include "payroll/w2/ProcessW2.h"
#include "purchases/PurchaseForm.h"
#include "reports/center/RptMemFormat.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeCondense.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/ListServices.h"

void InstallPayItemHooks() {
    NameHookTable& names = NameHooks();
    // The connection is left unnamed because the check needs just the vendor; the change hook
    // below does pass its connection on.
    names.vendorUsedInPayItem = [](EdListConnection*, int16_t vendor) {
        return VendorNameUsedInPayItem(vendor);
    };
    names.changeVendorInPayItem = [](EdListConnection* c, int16_t from, int16_t to) {
        return ChangeVendorNameInPayItem(c, from, to);
    };
    TimeActivityHooks().defaultWagePayrollItem = DefaultWagePayrollItem;
    // Time entry reads the payroll record through the payroll engine's employee, as paychecks do.
    SetTimeEmployeePayrollReader(
        [](store::TFCoreDataAccess& c, int16_t employee) -> std::optional<TimeEmployeePayroll> {
            // SetCurEmp has to come before the load, so that the record brought into memory is
            // this employee's. When no record is found the answer is nullopt, which the caller can
            // tell apart from a record whose flags are all false.
            CPayrollEmployee payroll(&c);
            payroll.SetCurEmp(employee);
            if (payroll.EnsureMemMatchesDisk() != kEmpDataFound)
                return std::nullopt;
            // The salary goes out as a yes or no, not as an amount: a salary of zero gives false.
            return TimeEmployeePayroll{payroll.EmpUsesTimeCards(), IsNonZero(payroll.Record().salary),
                                       payroll.LastCheckDate()};
        });
    PurchPayrollHooks().calculatePaycheckSummary = TFPCalculatePaycheckSummary;
    SetPayItemYTDAdjuster(TFPAdjustPayItemYTD);
}

namespace {

// The payroll module's notices: the employees follow their paychecks.
void payrollNotifyProc(const TFNotice& notice) {
    if (notice.name == NOTIFY_EDLISTMAYMERGE) {
        // Two accounts merged: the payroll items follow inside the merge's store transaction.
        const auto first = uint32_t(notice.dat1().integerValue());
        // dat1 packs two numbers: the list's id in the low 16 bits and an item in the high 16
        // bits. For example, 0x00050003 means item 5 of list 3. The other item of the merge is in
        // the low 16 bits of dat2.
        if ((first & 0xFFFF) == uint32_t(kAccntsListID)) {
            PayItemMergeAccount(notice.connection().pointerAs<EdListConnection>(), int16_t(first >> 16),
                                int16_t(notice.dat2().integerValue() & 0xFFFF));
        } else if ((first & 0xFFFF) == uint32_t(kPayItemsListID)) {
            // The open liability adjustment hears it as its lists-merged notice.
            LiabAdjustItemsMerged(int16_t(first >> 16), int16_t(notice.dat2().integerValue() & 0xFFFF));
        }
        // Merges of other lists end here too. Falling through would read the packed list and item
        // as a transaction number further down.
        return;
    }
    // This notice and the next are handled ahead of the connection check, so they still run when
    // the notice carries no connection.
    if (notice.name == NOTIFY_OPENSYSTEM) {
        TFPayAccntsReset();
        return;
    }
    if (notice.name == NOTIFY_SYSTEMINIT) {
        TFPayEdListInit();
        return;
    }
    const int message = GetNotifyEnum(notice);
    // The same field was read as an EdListConnection for a merge; from here on it is read as store
    // access. The notice name decides which type is right, so a new case must be placed on the
    // correct side of this line.
    auto* connection = notice.connection().pointerAs<store::TFCoreDataAccess>();
    if (!connection) {
        return;
    }
    const auto transaction = uint32_t(notice.dat1().integerValue());
    if (message == 13 || message == 15) {
        // For messages 13 and 15 dat2 points to a TEditType, while for 27 it points to a
        // TransType. EmpNotifyTransChanged has a parameter for each and gets null for the one that
        // does not apply. Other messages are ignored.
        EmpNotifyTransChanged(*connection, message, transaction, notice.dat2().pointerAs<const TEditType>(),
                              nullptr);
    } else if (message == 27) {
        EmpNotifyTransChanged(*connection, message, transaction, nullptr,
                              notice.dat2().pointerAs<const TransType>());
    }
}

} // namespace

// Accepts a null notice because the company shell hook set in TFPInitModule calls it with one. The
// unnamed second parameter is the forwarder's context, which is null as well.
void TFPayNotifyProc(const TFNotice* notice, void*) {
    if (notice)
        payrollNotifyProc(*notice);
}

void TFPInitModule() {
    // Static, so the forwarder outlives this call, and the test below keeps a second call from
    // subscribing twice. The hook assignments and registrations after it have no such guard and
    // run on each call.
    static std::unique_ptr<NotificationForwarder> forwarder;
    if (!forwarder) {
        forwarder = std::make_unique<NotificationForwarder>(
            [](const TFNotice& notice, void* context) { TFPayNotifyProc(&notice, context); }, nullptr);
        for (QStringView name :
             {NOTIFY_EDLISTMAYMERGE, NOTIFY_TRANSMAYDELETE1, NOTIFY_TRANSMAYADD, NOTIFY_TRANSMAYCHANGE,
              NOTIFY_SYSTEMCLOSED, NOTIFY_SYSTEMINIT, NOTIFY_OPENSYSTEM}) {
            forwarder->addNotification(name);
        }
    }
    PayItemListRegisterKind();
    PayrollRegisterNameHooks();
    ListKindHooks().classUsedInEmployee = [](EdListConnection* c, int16_t clas) {
        // Without store access the answer is false, the same as for a class that no employee uses.
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        return access && TFPClassUsedInEmployee(*access, clas);
    };
    // Condense keeps the time of an employee paid from timecards that no paycheck has paid yet.
    TimeCondenseHooks().lastTimecardPaycheck = [](store::TFCoreDataAccess& c,
                                                  int16_t employee) -> std::optional<DateType> {
        CPayrollEmployee payroll(&c);
        payroll.SetCurEmp(employee);
        // Two cases give nullopt: no payroll record, and an employee who is not paid from
        // timecards. The short circuit matters, since EmpUsesTimeCards is asked only once the
        // record is known to be loaded.
        if (payroll.EnsureMemMatchesDisk() != kEmpDataFound || !payroll.EmpUsesTimeCards())
            return std::nullopt;
        return payroll.LastCheckDate();
    };
    // A merge of payroll items moves a liability check's lines to the kept item's liability account.
    tEditCommandHooks().payrollLiabilityAccount = FindLiabilityAccount;
    PurchPayrollHooks().findLiabilityAccount = FindLiabilityAccount;
    TFPReportDef::RegisterStdReports();
    TFPReportDef::RegisterStdAxes();
    InstallPayItemHooks();
    PayItemFormsInstall();
    // Employees > Set Up YTD Amounts... opens the set-up window, which opens the summary.
    LiabAdjustInitMod();
    PayEmpInitMod();
    PayLiabInitMod();
    PayTaxSetupInitMod();
    // An open that finishes asks the payroll module with no notice, which does nothing.
    companyShellHooks().payrollNotice = [] { TFPayNotifyProc(nullptr, nullptr); };
    ProcessW2InitMod();
    PurchPayrollHooks().reviewPaycheck = TFPReviewPaycheck;
    PurchPayrollHooks().liabilityTable = LiabilityCheckTableProc;
    SetPayCheckConfirmations(ConfirmPayCheckVoid, ConfirmPayCheckDelete);
    RptMemSetPayItemCritConverter(PayItemConvertCrit);
    // A recorded year-to-date adjustment opened from a register or a report cannot be edited.
    SetOtherFormOpener(kYTDAdjustmentView, [](int16_t, std::shared_ptr<TEditType>, uint32_t) -> TFWindowRef {
        // The record passed to the opener plays no part: whichever adjustment was opened, the same
        // set-up window is started. The null result means the caller gets no window reference to
        // work with.
        EditBeginBals();
        return nullptr;
    });
}
