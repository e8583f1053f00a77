/*
 * Connects time tracking, jobs and estimates to the rest of the program: menu and toolbar
 * commands, notifications, and the estimate number and total kept on customer and job names.
 * TEJModuleStart installs the command, validation and sales hooks and, through TMNotifyInitialize,
 * the listener TEJNotifyProc. From then on saves, deletes and merges reach TEJNotifyProc, which
 * keeps the names' estimate info in step through TMNameUpdateEstimateInfo. Deletes and merges come
 * as two notices, and gRemembered carries what the first one found to the second. Commands open a
 * form, list or report, or show an alert when the feature they need is switched off.
 */
#include "timejobs/module/TEJModule.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/Undo.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListJobTypes.h"
#include "lists/kinds/EdListName.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/ReportManager.h"
#include "timejobs/billing/BillableLines.h"
#include "timejobs/billing/BillableMileage.h"
#include "timejobs/billing/BillableWindow.h"
#include "timejobs/estimates/EstimateForm.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "timejobs/estimates/EstimateRules.h"
#include "timejobs/estimates/EstimateStyle.h"
#include "timejobs/module/TEJCompany.h"
#include "timejobs/reports/TEJReports.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "timejobs/time/TimecardForm.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransType.h"

#include <optional>

namespace {

constexpr int16_t kEstimateView = 24;
constexpr int kEstimatePane = 11, kTimePane = 6;
constexpr int16_t kMenuTexts850 = 100, kMenuTexts295 = 233;

// The hook may not be installed; that counts as no modal window.
bool modalUp() {
    const auto& up = menuCommandServices().modalWindowIsUp;
    return up && up();
}

const Prefs* prefs() {
    return PrefGetPref();
}

// Without preferences the feature counts as off.
bool estimating() {
    const Prefs* p = prefs();
    return p && p->isEstimatingActive();
}

bool timeTracking() {
    const Prefs* p = prefs();
    return p && p->isTimeTrackingActive();
}

// A feature switched off: the alert, and in single-user mode the way to the settings.
void featureOffAlert(const QString& messageKey, int pane, bool offerSettings) {
    // With no company open, doc is null and the alert takes its single-user form.
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const bool multiUser = doc && doc->isMultiUser();
    AlertRequest request;
    request.kind = 1;
    request.style = AlertRequest::Style::Informational;
    request.message = AppServices::localizedString(messageKey);
    request.informativeText = AppServices::localizedString(
        multiUser && !offerSettings ? QStringLiteral("DontOpenCompanySettingsInMUInformativeText")
                                    : QStringLiteral("OpenCompanySettingsInformativeText"));
    request.hasInformativeText = true;
    // offerSettings wins over multi-user mode: the estimate alert offers the settings to
    // everybody, the timesheet alert only to a single user.
    const bool settings = offerSettings || !multiUser;
    request.buttons = settings ? QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}
                               : QStringList{QStringLiteral("OK")};
    // Escape has to name a button that exists: Cancel is the second, and when OK stands alone it
    // is the first.
    request.escapeButton = settings ? 2 : 1;
    // A lone OK also answers 1, so the button number by itself does not mean that the user asked
    // for the settings.
    if (TFAlertPresenter().present(request).button == 1 && settings) {
        ShowPreferencesInTab(pane, 0);
    }
}

// Remembered between the two notices of one delete or one merge.
struct Remembered {
    // Zero in a name or estimate field means nothing is remembered, and the second notice then
    // writes nothing.
    int16_t deletedName = 0;
    uint32_t deletedEstimate = 0;
    uint32_t mergedEstimate = 0;
    BalType mergedTotal = DollarType();
} gRemembered;

// The first line of a transaction carries its form view, its name and its total; null when there
// is no transaction or it has no lines.
const Target* sourceLine(const TransType* t) {
    return t && !t->targs.empty() ? &t->targs[0] : nullptr;
}

// Estimate number 0 is how a name says it has no estimate; TMNameHasEstimate tests just that.
void emptyEstimateInfo(int16_t name) {
    BalType empty;
    empty.SetEmptyDollar();
    TMNameUpdateEstimateInfo(name, empty, 0);
}

// Records a saved estimate on its customer:job. If an edit moved the estimate from name 12 to name
// 15, name 12 is emptied and name 15 gets the number and total; if the name stayed the same, only
// the second write happens.
void transactionSaved(intptr_t recNum, intptr_t editWord) {
    const auto* edit = reinterpret_cast<const TEditType*>(editWord);
    const Target* now = edit ? sourceLine(edit->newT.get()) : nullptr;
    if (!now || now->view != kEstimateView) {
        return;
    }
    // Only an edit with recMode 1 has its old lines consulted, so in other modes no earlier name
    // is emptied.
    const Target* before = edit->recMode == 1 ? sourceLine(edit->oldT.get()) : nullptr;
    const int16_t earlier = before && before->name != 0 && before->name != now->name ? before->name : 0;
    // The form's store transaction may still be open around the recording: the names are written once
    // it has ended, so that the two writes do not meet.
    RunLoop::performInDefaultMode([earlier, name = now->name, total = now->amount, recNum] {
        if (earlier != 0) {
            emptyEstimateInfo(earlier);
        }
        TMNameUpdateEstimateInfo(name, total, uint32_t(recNum));
    });
}

// A sales form's save, inside its open store transaction: its time and trips are billed with it. The
// save checks that every link was marked and fails otherwise.
void invoiceMayChange(const TFNotice& notice, intptr_t editWord) {
    auto* edit = reinterpret_cast<TEditType*>(editWord);
    auto* connection = notice.connection().pointerAs<store::TFCoreDataAccess>();
    if (!edit || !edit->newT || !connection) {
        return;
    }
    // Trips are marked only after the time was marked successfully; a failure there skips them,
    // and the mileage hook itself may be absent.
    if (TeMarkTimeBilled(*connection, *edit->newT)) {
        if (const auto& trips = billableMileageHooks().markBilled) {
            trips(*connection, *edit->newT);
        }
    }
}

// The two words change meaning with the notice: a save brings a record number and a TEditType, the
// first delete notice a record number and a TransType. Each branch therefore does its own cast. A
// notice handled here must also be in the list of TMNotifyInitialize, or it does not arrive.
void TEJNotifyProc(const TFNotice& notice, void*) {
    intptr_t d1 = 0, d2 = 0;
    GetNotifyParms(notice, &d1, &d2);
    const QString& name = notice.name;
    if (name == NOTIFY_SYSTEMINIT) {
        TEJCacheCompanyInfo();
    } else if (name == NOTIFY_TRANSMAYADD || name == NOTIFY_TRANSMAYCHANGE) {
        transactionSaved(d1, d2);
    } else if (name == NOTIFY_TRANSMAYDELETE1) {
        // The name is read now, while the notice still hands over the transaction's lines; the
        // second notice is matched by record number alone.
        const Target* line = sourceLine(reinterpret_cast<const TransType*>(d2));
        gRemembered.deletedName = line && line->view == kEstimateView ? line->name : int16_t(0);
        gRemembered.deletedEstimate = gRemembered.deletedName != 0 ? uint32_t(d1) : 0;
    } else if (name == NOTIFY_TRANSMAYDELETE2) {
        // Acts only if this is the delete that was remembered. The memory is cleared either way,
        // so that it cannot touch a later delete.
        if (gRemembered.deletedEstimate != 0 && uint32_t(d1) == gRemembered.deletedEstimate) {
            emptyEstimateInfo(gRemembered.deletedName);
        }
        gRemembered.deletedName = 0;
        gRemembered.deletedEstimate = 0;
    } else if (name == NOTIFY_EDLISTABOUTMERGE) {
        // The first word packs two numbers: the list in the low 16 bits, the element being merged
        // away in the high 16. For example 0x00070003 is element 7 of list 3. The unsigned cast
        // keeps the shift from dragging in sign bits.
        const int16_t list = int16_t(d1 & 0xFFFF);
        const int16_t from = int16_t(uint32_t(d1) >> 16);
        gRemembered.mergedEstimate = 0;
        gRemembered.mergedTotal = DollarType();
        gRemembered.mergedTotal.SetEmptyDollar();
        // TMNameGetInfo leaves its outputs alone for a name that cannot have job info, so the zero
        // set above remains and the second notice carries nothing over.
        if (list == kNamesListID && TMNameHasEstimate(from)) {
            TMNameGetInfo(from, &gRemembered.mergedEstimate, &gRemembered.mergedTotal);
        }
    } else if (name == NOTIFY_EDLISTMAYMERGE) {
        // No list check is needed here: the number is nonzero only if the first notice was about
        // the names list. The second word is the name that receives the estimate.
        if (gRemembered.mergedEstimate != 0) {
            TMNameUpdateEstimateInfo(int16_t(d2), gRemembered.mergedTotal, gRemembered.mergedEstimate);
        }
        gRemembered.mergedEstimate = 0;
        gRemembered.mergedTotal.SetEmptyDollar();
    } else if (name == NOTIFY_INVMAYCHANGE) {
        invoiceMayChange(notice, d2);
    }
}

// The time-and-jobs report of a report window; null for any other window.
ReportDefType* reportOfWindow(TFWindowRef window) {
    if (!window || GetWindowType(window) != kWinTypeReport)
        return nullptr;
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    const int16_t id = report ? report->reportDefType : 0;
    return id >= kTEJTimeByName && id <= kTEJItemDetail && id != 123 ? report : nullptr;
}

// History, journal and transaction history in a window of the module's reports: the lines of the job
// and item details are transactions and get the engine's commands; the other reports' lines are
// activities and summaries, so the commands do nothing there.
bool reportWindowCommand(int32_t command, TFWindowRef window) {
    // Other commands are refused before the window is looked at. For these three, the result tells
    // whether the window is one of the module's reports, even when the command had no effect
    // there.
    if (command != 121 && command != 257 && command != 298)
        return false;
    ReportDefType* report = reportOfWindow(window);
    if (report && report->reportDefType >= kTEJJobTypeGlance)
        ReportObeyCommand(report, command);
    return report != nullptr;
}

// The report a report command opens.
int16_t reportOfCommand(int32_t command) {
    if (command >= 808 && command <= 810)
        return int16_t(kTEJTimeByName + (command - 808));
    if (command == 811)
        return kTEJTimeDetail;
    return int16_t(kTEJJobProfit + (command - 813));
}

// A report whose kind the program cannot make yet is left to the other handlers.
bool openReport(int16_t reportID) {
    if (!RptListGetCopy(reportID))
        return false;
    CreateStdReport(reportID, nullptr, nullptr, false, nullptr, false);
    return true;
}

} // namespace

// True means the command was dealt with, which includes having shown the alert for a switched-off
// feature; false leaves it to others.
bool TEJDoCommand(int32_t command, TFWindowRef window) {
    switch (command) {
    case kTEJTimeCosts:
        return AddTimeExp(window) != 0;
    case kTEJNewEstimate: {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        // A company that already holds estimates can still open the form after estimating was
        // switched off.
        if (estimating() || (doc && doc->hasEstimates())) {
            if (const auto& edit = menuCommandServices().editTransFromMenu) {
                edit(kEstimateView, command);
            }
        } else {
            featureOffAlert(QStringLiteral("EstimateInactiveMessageText"), kEstimatePane, true);
        }
        return true;
    }
    case kTEJSingleActivity:
        TimeActivityEdit(nullptr, GetSystemDate(), 0, true);
        return true;
    case 808:
    case 809:
    case 810:
    case 811:
    case 813:
    case 814:
    case 815:
    case 816:
    case 817:
    case 818:
        return openReport(reportOfCommand(command));
    case 922:
        JobTypeShowList();
        return true;
    case kTEJWeeklyTimesheet:
        if (timeTracking()) {
            TimecardEdit(nullptr, 0, GetSystemDate());
        } else {
            featureOffAlert(QStringLiteral("TimesheetsInactiveMessageText"), kTimePane, false);
        }
        return true;
    default:
        return reportWindowCommand(command, window);
    }
}

// Tells whether a menu item is enabled. While a modal window is up nothing is, and a tag unknown
// here is disabled too.
bool TEJValidateUserInterfaceItem(TFValidatedItem& item) {
    if (modalUp()) {
        return false;
    }
    switch (item.tag()) {
    case 850:
    case 295:
        if (item.canTakeTitle()) {
            item.setTitle(MenuItemNSStringWithIndex(0, 0, item.tag() == 850 ? kMenuTexts850 : kMenuTexts295));
        }
        return true;
    case 90:
    case 91:
    case 801:
    case 802:
    case 803:
    case 922:
    case 812:
    case 813:
    case 814:
    case 817:
        return true;
    case 804:
    case 815:
    case 816:
    case 818:
        return estimating();
    case 805:
    case 808:
    case 809:
    case 810:
    case 811:
        return timeTracking();
    case 806:
        return timeTracking() && TimecardAvailable();
    default:
        return false;
    }
}

// Toolbar identifiers are negative here; 0 means no command, either because the identifier is
// unknown or because its feature is off.
int32_t TEJToolbarIdToCommandNumber(int32_t toolbarID) {
    if (toolbarID == -1 && estimating()) {
        return kTEJNewEstimate;
    }
    if (toolbarID == -2 && timeTracking()) {
        return kTEJWeeklyTimesheet;
    }
    return 0;
}

void TMNotifyInitialize() {
    // Static, so the forwarder outlives this call and keeps listening; a second call finds it and
    // does not register twice, which would handle each notice twice.
    static std::unique_ptr<NotificationForwarder> forwarder;
    if (forwarder) {
        return;
    }
    forwarder = std::make_unique<NotificationForwarder>(TEJNotifyProc, nullptr);
    for (QStringView name :
         {NOTIFY_SYSTEMINIT, NOTIFY_TRANSMAYADD, NOTIFY_TRANSMAYCHANGE, NOTIFY_TRANSMAYDELETE1,
          NOTIFY_TRANSMAYDELETE2, NOTIFY_EDLISTABOUTMERGE, NOTIFY_EDLISTMAYMERGE, NOTIFY_INVMAYCHANGE}) {
        forwarder->addNotification(name);
    }
}

// ---- Estimate info of a customer:job ----

void TMNameUpdateEstimateInfo(int16_t name, BalType total, uint32_t estimateRecNum) {
    EdListType* list = EdListTypeToList(kNamesListID);
    EdListDocumentStore* store = EdListCurrentStore();
    const Name* stored = name > 0 ? ListName(name) : nullptr;
    if (!list || !stored || !store) {
        return;
    }
    // The stored name is const, so a full copy is changed and written back, keeping its other
    // fields.
    Name changed = *stored;
    changed.estimateTotal = RecordAmounts::make(total);
    changed.estimateRecNum = estimateRecNum;
    // A write of its own: the notices come after the transaction was committed.
    EdListConnection& c = store->utilityConnection();
    // The type is passed raised by one, the same shift jobMatches uses when it compares a name's
    // type with a criterion, where 0 means no type. The write's result is handed to
    // endTransaction, so a failed write is not reported as a success.
    c.beginTransaction();
    const bool written = EdListWriteElement(&c, list, int16_t(changed.type + 1), name, changed) > 0;
    c.endTransaction(written);
}

bool TMNameHasEstimate(int16_t name) {
    const Name* n = name > 0 ? ListName(name) : nullptr;
    return n && n->estimateRecNum != 0;
}

// Job info belongs to the lowest level: a job, or a customer without jobs. A customer with two
// jobs is refused, while each of those jobs may qualify.
bool TMNameCanHaveJobInfo(int16_t name) {
    EdListType* list = EdListTypeToList(kNamesListID);
    return list && name > 0 &&
           (NameIsJob(nullptr, list, 0, false, name) || !NameHasJobs(nullptr, list, name));
}

// Either output may be null. For an unknown name, or one that cannot have job info, the outputs
// stay untouched, so callers must set them beforehand.
void TMNameGetInfo(int16_t name, uint32_t* estimateRecNum, BalType* total) {
    const Name* n = name > 0 ? ListName(name) : nullptr;
    if (!n || !TMNameCanHaveJobInfo(name)) {
        return;
    }
    if (estimateRecNum) {
        *estimateRecNum = n->estimateRecNum;
    }
    if (total) {
        *total = n->estimateTotal ? n->estimateTotal->bal() : BalType();
    }
}

// Starts from 0 because TMNameGetInfo may write nothing; 0 then means no estimate, which
// openJobEstimate answers with a warning.
uint32_t TMNameGetEstimateRecNum(int16_t name) {
    uint32_t recNum = 0;
    TMNameGetInfo(name, &recNum, nullptr);
    return recNum;
}

// Later calls return at once, so the registrations below happen a single time.
void TEJModuleStart() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    TEJInitPrefs();
    TMNotifyInitialize();
    TimecardInitMod();
    TimeActivityInitMod();
    BillableWindowInitMod();
    BillableMileageInitMod();
    StyleProcRegister(EstimateStyleProc, 5);
    RegisterTEJReports();
    RegisterTEJAxises();
    RegisterTEJCallBacks();
    SalesHooks().validateEstimate = ValidateEstimate;
    // The hook's type asks for a window; this one reports none, so a caller cannot get the
    // estimate's window from it.
    SalesHooks().editEstimate = [](TEditType& edit, uint32_t masterRecNum) -> TFWindowRef {
        EditEstimate(edit, masterRecNum, nullptr);
        return nullptr;
    };
    InstallEstimateReaders();
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.tejDoCommand = TEJDoCommand;
    handlers.rozoValidate = [](TFMenuItem& item) -> int8_t {
        return TEJValidateUserInterfaceItem(item) ? 1 : 0;
    };
}
