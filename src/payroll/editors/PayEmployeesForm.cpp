// The Pay Employees form procedure, its list, the notices it follows and its opening.

#include "payroll/editors/PayEmployeesForm.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "controls/SheetWindow.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/OneTimeMsg.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "payroll/editors/PayTaxSetupForm.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/paychecks/ReviewPaycheck.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "registers/RegWindows.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr int32_t kOpenRegisterCommand = 142;
constexpr int16_t kEquityAccount = 9;
constexpr int16_t kEquityMessage = 2074;
constexpr int16_t kTexts = 9960;
constexpr int16_t kMarkAllText = 1, kUnmarkAllText = 2, kStickyText = 5, kPlainText = 6;
constexpr int16_t kNoEmployeesForm = 30451;
constexpr int16_t kFirstPayrollForm = 30452;
constexpr int16_t kTaxTableForm = 30120;
constexpr int16_t kDoNotRemind = 30122;
constexpr int16_t kCaption = 53;
constexpr int16_t kLabels = 10100;
constexpr int16_t kNoEmployeesText = 11, kFirstPayrollText = 19;
constexpr int16_t kWarnings = 2000;
constexpr int16_t kWarnNoneMarked = 64, kWarnNoAccount = 65;
constexpr int16_t kPayrollWarnings = 10200;
constexpr int16_t kWarnNoBank = 12;
constexpr int16_t kQuestions = 10220;
constexpr int16_t kCheckIcon = 1017, kTimeCardIcon = 1020;
constexpr uint32_t kCheckColumnFormat = 1;
// Results handed back to the form engine. Done returns kCloseWindow when nothing is marked or the
// user says yes, and kCloseUnsaved when the user says no; askSave returns kStayOpen to refuse a
// close.
constexpr FormWord kCloseWindow = -3;
constexpr FormWord kCloseUnsaved = -2;
constexpr FormWord kStayOpen = 2;

using PayEmployeeWindowSlot = sheetwindow::Slot<PayEmployee>;

constexpr auto slot = sheetwindow::Held<PayEmployeeWindowSlot>;

// The record as the window opened, for undo changes: the choices, not the rows (undo lists them again).
using PayEmployeeUndo =
    sheetwindow::ChoicesUndo<PayEmployee, &PayEmployee::accnt, &PayEmployee::checkDate,
                             &PayEmployee::payPeriodEndDate, &PayEmployee::printChecks, &PayEmployee::review>;

// Null when the form has no grid under that object, so callers test the result before touching the
// list.
PeloraTable* listOf(FormWinType* form) {
    return FormTableGrid(form, kPayEmpListObj);
}

void redrawList(FormWinType* form) {
    if (PeloraTable* list = listOf(form))
        TableReinit(list);
}

// The button names what the next press will do, not the present state: payAllShowing true shows
// the mark-all text, false the unmark-all text. Call it after whatever may have changed that flag.
void showMarkAll(FormWinType* form, const PayEmployee& s) {
    FormWinSetObjTitle(form, kPayEmpMarkAllObj,
                       GetIndNSString(kTexts, s.payAllShowing ? kMarkAllText : kUnmarkAllText));
}

// The caption and the rate column follow the preferences.
void followPrefs(FormWinType* form) {
    // Without a preferences object the plain caption is used and the rate column is shown.
    const Prefs* p = PrefGetPref();
    FormWinSetObjTitle(form, kPayEmpCaptionObj,
                       GetIndNSString(kTexts, p && p->stickyQnty() ? kStickyText : kPlainText));
    if (PeloraTable* list = listOf(form)) {
        // Both branches are needed: the preference can be switched off again while the window is
        // open, and then the hidden column has to come back.
        p && p->payEmpHideRates() ? TableHideColumn(list, kPayEmpRateCol)
                                  : TableShowColumn(list, kPayEmpRateCol);
    }
}

FormWord open(FormWinType* form, PayEmployee& s) {
    // Stored before anything else, because code outside this function, such as the table
    // procedure, finds the form through the slot.
    slot()->form = form;
    FormMgrSetConnection(FormWinGetMgr(form), s.connection.get());
    // Lets code that knows just the record redraw the list. The closure holds the bare form
    // pointer, so it must not be called once the form is gone.
    s.redraw = [form] { redrawList(form); };
    if (PeloraTable* list = listOf(form)) {
        TableSetColumnTitleIcon(list, kPayEmpMarkCol, kCheckIcon);
        TableSetFieldFormat(list, kPayEmpMarkCol, kCheckColumnFormat);
        TableSetColumnTitleIcon(list, kPayEmpTimeCardCol, kTimeCardIcon);
        // The time card column gets its icon but starts hidden; its field is still bound in
        // PayEmployeeTableProc.
        TableHideColumn(list, kPayEmpTimeCardCol);
    }
    followPrefs(form);
    PayEmployeeInitList(s);
    showMarkAll(form, s);
    // Taken last, so that undo returns to the choices as they stand after the list was filled, not
    // to those the record came with.
    FormWinSetUndoInfo(form, std::make_shared<PayEmployeeUndo>(s), uint16_t(sizeof(PayEmployee)));
    return 0;
}

// Runs on kFMClose, so the choices are kept whether or not paychecks were made. The dates are not
// among them. The three values are set first and written together by one PrefsWriteAll.
void storePrefs(const PayEmployee& s) {
    Prefs* p = PrefGetPref();
    if (!p)
        return;
    p->setPayCheckToPrint(s.printChecks);
    p->setReviewPaychecks(s.review);
    p->setPayrollAccnt(s.accnt);
    PrefsWriteAll(0);
}

// d2 carries a pointer to the field's new value. A null pointer, a value of another kind, a number
// of zero or less, or an element that is not an account all end with a null account and no
// message. The message is advice: the chosen account stays.
void equityCheck(FormWinType* form, FormWord d2) {
    const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
    const int32_t* accnt = value ? std::get_if<int32_t>(value) : nullptr;
    const auto* a = accnt && *accnt > 0
                        ? dynamic_cast<const Accnt*>(gpAccntList()->GetElement(int16_t(*accnt)))
                        : nullptr;
    if (a && a->type == kEquityAccount)
        OneTimeMessage(kEquityMessage, FormWinGetWindow(form));
}

// The employees the list leaves out for a release date before the period's end, while they may still be
// owed pay: said once for each one newly left out, so that nobody drops from the run without a word.
void sayWhoIsReleased(FormWinType* form, PayEmployee& s) {
    // Compares the employees left out now with those named last time. With 4 already said and 4
    // and 9 now left out, 9 is news and the message names both. With 9 and 4 said and just 4 left
    // out now, nothing is shown.
    const std::vector<int16_t> left = PayEmployeeReleasedUnpaid(s);
    const bool news = std::any_of(left.begin(), left.end(), [&s](int16_t e) {
        return std::find(s.releasedSaid.begin(), s.releasedSaid.end(), e) == s.releasedSaid.end();
    });
    // Replaced even when nothing is said. An employee who returns to the list is thereby
    // forgotten, and is announced again if a later period end leaves them out once more.
    s.releasedSaid = left;
    if (!news)
        return;
    CPayrollEmployee payroll(s.connection.get());
    QStringList names;
    for (int16_t employee : left) {
        // CPayrollEmployee works as a cursor: the name and release date read below belong to
        // whichever employee was set last.
        payroll.SetCurEmp(employee);
        names << QCoreApplication::translate("PayEmployees", "%1 (released %2)")
                     .arg(payroll.GetNameStr(), DateToNSString(payroll.ReleaseDate()));
    }
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // and digit inside an employee's name cannot be taken for a place.
    InfoMsg(0,
            QCoreApplication::translate(
                "PayEmployees", "Not listed: %1. An employee is listed while the release date is on or "
                                "after the pay period end (%2). To pay the last period, set the pay "
                                "period end to the release date, or clear the release date on the "
                                "employee's Payroll Info tab.")
                .arg(names.join(QStringLiteral(", ")), DateToNSString(s.payPeriodEndDate)),
            FormWinGetWindow(form));
}

// The marked employees without a social security number: paid all the same, but said before the run.
void warnMissingSSN(FormWinType* form, const PayEmployee& s) {
    QStringList names;
    EdListType* list = EdListTypeToList(kNamesListID);
    for (const PayEmployeeTable& row : s.rows) {
        // Unmarked rows are skipped, and a missing list or an element that is not a Name gives
        // null, so such a row adds nothing to the warning.
        const auto* n =
            row.isChecked && list ? dynamic_cast<const Name*>(list->GetElement(row.emp)) : nullptr;
        // Trimmed first, so a number made up of blanks counts as missing.
        if (n && n->taxID.trimmed().isEmpty())
            names << n->name;
    }
    if (names.isEmpty())
        return;
    WarnMsg(QCoreApplication::translate("PayEmployees",
                                        "No social security number: %1. The paychecks are made; enter the "
                                        "number in the employee's SS No. before the W-2s are filed.")
                .arg(names.join(QStringLiteral(", "))),
            FormWinGetWindow(form));
}

// Before the marked employees' paychecks, what their taxes still lack is asked; false when cancelled.
bool taxesReady(FormWinType* form, const PayEmployee& s) {
    std::vector<int16_t> marked;
    for (const PayEmployeeTable& r : s.rows)
        if (r.isChecked)
            marked.push_back(r.emp);
    // Without a connection there is nothing to ask against, and the run goes on as if the taxes
    // were ready.
    return !s.connection || PayTaxBeforePaychecks(*s.connection, marked, FormWinGetWindow(form));
}

// Marked employees whose pay period begins before their last paycheck's period ended are said before
// their paychecks are made: each paycheck pays its whole period, so the days in both are paid twice. False
// when the user keeps the paychecks from being made.
bool overlapsAccepted(FormWinType* form, PayEmployee& s) {
    // One question covers all the overlapping employees, so the answer is for the whole run. For
    // example, a period beginning June 10 after a paycheck that paid through June 15 would pay
    // June 10 to 15 twice.
    const std::vector<PayPeriodOverlap> overlaps = PayEmployeeOverlappingPeriods(s);
    if (overlaps.empty())
        return true;
    CPayrollEmployee payroll(s.connection.get());
    QStringList lines;
    for (const PayPeriodOverlap& o : overlaps) {
        payroll.SetCurEmp(o.employee);
        lines << QCoreApplication::translate("PayEmployees",
                                             "%1, %2 to %3, whose last paycheck paid through %4")
                     .arg(payroll.GetNameStr(), DateToNSString(o.begin), DateToNSString(o.end),
                          DateToNSString(o.paidThrough));
    }
    return YesNoMsg(QCoreApplication::translate("PayEmployees", "Pay days already paid?"),
                    QCoreApplication::translate(
                        "PayEmployees",
                        "The pay period begins before the last paycheck's period ended: %1. A paycheck "
                        "pays its whole period, a salary in full, so the days already paid are paid "
                        "again. To pay the next period, set the pay period end to its last day. Create "
                        "the paychecks anyway?")
                        .arg(lines.join(QStringLiteral("; "))),
                    QString(), false, FormWinGetWindow(form));
}

// The run of the marked rows, reviewed or not; the marks left show.
void createPaychecks(FormWinType* form, PayEmployee& s) {
    // Cancelling here leaves the marks and numChecked as they were. askSave relies on that: it
    // sees marked rows afterwards and keeps the window open.
    if (!taxesReady(form, s))
        return;
    if (s.review) {
        // While busy is set, notice ignores all that is sent to it. Otherwise the changes
        // announced during the review could rebuild s.rows while DoReviewPaychecks is still
        // working on them.
        s.busy = true;
        // The result becomes the new count of marked rows, which the button title below and the
        // decision to close in askSave both depend on.
        s.numChecked = DoReviewPaychecks(s.connection, s.accnt, s.checkDate, s.payPeriodEndDate,
                                         s.printChecks, s.rows, s.numChecked);
        s.busy = false;
    } else {
        PayEmployeeCreateChecks(s);
    }
    redrawList(form);
    // With no row left marked, the button must offer mark all again. If some marks remain, its
    // title is left as it is.
    if (s.numChecked < 1) {
        s.payAllShowing = true;
        showMarkAll(form, s);
    }
}

// Returns 1 on each path, whether or not paychecks were made, since the button press has been
// dealt with. The tests run from the field being edited to the marks, the account and the overlap
// question, and the first that fails ends the run with the marks untouched.
FormWord create(FormWinType* form, PayEmployee& s) {
    if (!FormWinValidateCurObj(form, true, true))
        return 1;
    if (s.numChecked <= 0) {
        WarnMsg(kWarnings, kWarnNoneMarked, FormWinGetWindow(form));
        return 1;
    }
    if (s.accnt == 0) {
        WarnMsg(kWarnings, kWarnNoAccount, FormWinGetWindow(form));
        return 1;
    }
    if (!overlapsAccepted(form, s))
        return 1;
    // Comes after the overlap question, so a user who declines there is not shown it. It cannot
    // stop the run; createPaychecks may still be cancelled over taxes.
    warnMissingSSN(form, s);
    createPaychecks(form, s);
    return 1;
}

// The question on leaving with marked rows: 1 yes (make their paychecks), 0 no, else cancel.
int16_t askMarked(FormWinType* form) {
    return YesNoCancelMsg(kQuestions, 1, 2, true, FormWinGetWindow(form));
}

// Done leaves the window: marked rows are asked about as closing it asks; yes makes their paychecks on
// the close, which then asks no more.
FormWord done(FormWinType* form, const PayEmployee& s) {
    if (s.numChecked <= 0)
        return kCloseWindow;
    const int16_t answer = askMarked(form);
    // This result leaves without making paychecks, whereas kCloseWindow goes on to askSave for the
    // marked rows.
    if (answer == 0)
        return kCloseUnsaved;
    // Cancel returns 1: the press is handled and the window stays with its marks.
    return answer == 1 ? kCloseWindow : 1;
}

// Returns 0 for an object it does not handle, leaving the press to the form engine.
FormWord objectCommand(FormWinType* form, PayEmployee& s, int16_t id) {
    switch (id) {
    case kPayEmpCreateObj:
        return create(form, s);
    case kPayEmpMarkAllObj:
        PayEmployeeMarkAll(s);
        showMarkAll(form, s);
        return 1;
    case kPayEmpDoneObj:
        return done(form, s);
    default:
        return 0;
    }
}

FormWord objectExit(FormWinType* form, PayEmployee& s, int16_t id) {
    if (id == kPayEmpPeriodEndObj) {
        // The check date field is redrawn just when a new date was proposed.
        if (PayEmployeeProposeCheckDate(s))
            FormWinRefreshObj(form, kPayEmpCheckDateObj);
        // The order matters: the range follows from the new period end, the rows are refreshed
        // from that range, and the released employees are named last, against the period end now
        // in force.
        SetPayPeriodRange(s);
        PayEmployeeRefreshList(s);
        sayWhoIsReleased(form, s);
    } else if (id == kPayEmpCheckDateObj && !s.closingDateOk) {
        const QDate date = DateToQDate(s.checkDate);
        s.closingDateOk = PasswordTransAvailable(6, 0, date, date);
    }
    return 0;
}

// Closing with marked rows: yes creates their paychecks first and closes once none is left marked.
FormWord askSave(FormWinType* form, PayEmployee& s, FormWord d2) {
    if (s.numChecked <= 0)
        return 0;
    // A d2 of zero is taken as yes without a question. This is how a yes already given to Done is
    // not asked for twice.
    const int16_t answer = d2 == 0 ? int16_t(1) : askMarked(form);
    if (answer == 0)
        return 0;
    if (answer != 1)
        return kStayOpen;
    // Tested again here because closing does not pass through create. The window stays open so
    // that an account can be chosen.
    if (s.accnt == 0) {
        FormWinWarnMsg(form, kPayEmpAccntObj, kPayrollWarnings, kWarnNoBank);
        return kStayOpen;
    }
    if (!overlapsAccepted(form, s))
        return kStayOpen;
    createPaychecks(form, s);
    // Looks at what the run left behind, not at the answer given. With three rows marked and a
    // review that leaves one, numChecked is 1 and the window stays; at zero it closes.
    return s.numChecked > 0 ? kStayOpen : 0;
}

// Whether the listed employees are those the rows hold, in order.
bool sameEmployees(PayEmployee& s) {
    CPayrollEmployee payroll(s.connection.get());
    std::vector<int16_t> listed;
    for (int16_t employee : PayrollEmployees()) {
        payroll.SetCurEmp(employee);
        const DateType released = payroll.ReleaseDate();
        // A month of zero means no release date. Otherwise the employee is listed unless released
        // before the period end: for a period ending June 30, a release on June 30 is listed and
        // one on June 29 is not. This must agree with the rule that fills the rows, or each change
        // to the names would refill the list.
        if (released.GetMonth() == 0 || !(released < s.payPeriodEndDate))
            listed.push_back(employee);
    }
    // Equal sizes are settled first, so the loop below can index both lists with k. The same
    // employees in another order count as different.
    if (listed.size() != s.rows.size())
        return false;
    for (size_t k = 0; k < listed.size(); ++k)
        if (listed[k] != s.rows[k].emp)
            return false;
    return true;
}

FormWord notice(FormWinType* form, PayEmployee& s, FormWord number, const FormNotify* n) {
    // The notice numbers are looked up by name on the first call and kept in statics for later
    // ones.
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kTransChanged = GetNotifyEnum(u"NOTIFY_TRANSCHANGED");
    static const FormWord kTransMayChange = GetNotifyEnum(u"NOTIFY_TRANSMAYCHANGE");
    static const FormWord kActAdded = GetNotifyEnum(NOTIFY_TEJ_TACT_ADDED);
    static const FormWord kActModified = GetNotifyEnum(NOTIFY_TEJ_TACT_MODIFIED);
    static const FormWord kActDeleting = GetNotifyEnum(NOTIFY_TEJ_TACT_DELETING);
    // Set by createPaychecks around a review; the rows are not to be touched until it returns.
    if (s.busy)
        return 0;
    // Handled before the test of n, so a preferences change works even when it brings no details.
    if (number == kPrefsChanged) {
        if (!s.timeList) {
            SetPayPeriodRange(s);
            PayEmployeeRefreshList(s);
        }
        followPrefs(form);
        return 0;
    }
    if (!n)
        return 0;
    // For list notices the low 16 bits of lData1 hold the list's number. Other notices use lData1
    // differently, so this flag has a meaning just in the two list branches.
    const bool namesList = int16_t(n->lData1 & 0xFFFF) == kNamesListID;
    if (number == kListChanged && namesList) {
        SetPayPeriodRange(s);
        // A plain refresh works row by row and suits an unchanged set of employees. If someone was
        // added, removed or moved, the rows no longer match and are filled anew. The range is set
        // first because both paths read the record.
        sameEmployees(s) ? PayEmployeeRefreshList(s) : PayEmployeeRefillList(s);
    } else if (number == kListDeleted && namesList) {
        PayEmployeeRefillList(s);
    } else if (number == kTransChanged || number == kTransMayChange) {
        // lData2 is either a pointer to the edit or zero. With an edit, its view number decides
        // whether the list is affected; without one, lData1 is taken as a transaction number and
        // matters just when it is some row's last paycheck.
        const auto* edit = reinterpret_cast<const TEditType*>(n->lData2);
        const bool paycheck =
            edit ? edit->view == 20
                 : std::any_of(s.rows.begin(), s.rows.end(),
                               [n](const PayEmployeeTable& r) { return r.lastCheck == int32_t(n->lData1); });
        if (paycheck)
            PayEmployeeRefreshList(s);
    } else if ((number == kActAdded || number == kActModified) && s.timeList) {
        // For an added or modified activity lData1 is a pointer to the activity and lData2 its
        // number.
        if (const auto* activity = reinterpret_cast<const FTimeActivityFType*>(n->lData1))
            s.timeList->NotifyFTActWritten(*activity, int32_t(n->lData2));
    } else if (number == kActDeleting && s.timeList) {
        DateType date;
        // For a deletion lData1 is the date itself packed into 32 bits, not a pointer. Reading it
        // as in the branch above would follow a bad address.
        date.Set(uint32_t(n->lData1));
        s.timeList->NotifyFTActDeleted(date, int32_t(n->lData2));
    }
    return 0;
}

// Enables the register command when an account is chosen and no other modal form is in front. This
// form being the key window does not count against it, and no key form at all is fine too.
FormWord validateMenuItem(FormWinType* form, const PayEmployee& s, FormWord d1) {
    const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
    FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
    const bool modalUp = key && key != form && FormWinIsModal(key);
    return item && item->tag == kOpenRegisterCommand && s.accnt > 0 && !modalUp ? 1 : 0;
}

// Routes the form's messages to the functions above. 0 means not handled or nothing to report for
// most of them, but some answers have their own meaning, such as the object number returned for
// kFMSelectFirst.
FormWord dispatch(FormWinType* form, PayEmployee& s, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMClose:
        storePrefs(s);
        return 0;
    case kFMObjMsg7:
        if (id == kPayEmpAccntObj)
            equityCheck(form, d2);
        return 0;
    case kFMObjCommand:
        return objectCommand(form, s, id);
    case kFMIsDirty:
        // Marked rows alone make the window dirty. Changed dates or options do not, as they are
        // stored on close or dropped.
        return s.numChecked > 0 ? 1 : 0;
    case kFMObjChanged:
        return objectExit(form, s, id);
    case kFMUndoneChanges:
        // The undo record holds the choices without the rows, so the list is built again from the
        // restored choices and the button title and the whole form are redrawn after it.
        PayEmployeeInitList(s);
        showMarkAll(form, s);
        FormWinRefresh(form);
        return 1;
    case kFMSelectFirst:
        return kPayEmpCheckDateObj;
    case kFMRestart:
        sheetwindow::Reconnect(form, s.connection.get());
        return 0;
    case kFWNotice:
        return notice(form, s, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMWillResize:
        sheetwindow::GridTakesRoom(form, d1, kPayEmpListObj, {kPayEmpMarkAllObj},
                                   {kPayEmpCreateObj, kPayEmpDoneObj, kCancelButtonID});
        return 1;
    case kFMMenuCommand:
        // Repeats the account test from validateMenuItem, so the command does nothing without an
        // account even if it arrives by another way.
        if (int32_t(d1) == kOpenRegisterCommand && s.accnt > 0) {
            RegCreate(s.accnt, false, -1);
            return 1;
        }
        return 0;
    case kFWSaveDesktop:
    case kFWBatchCommand:
        // The answer is dereferenced without a test, so a message added to these cases must be one
        // DesktopAnswer replies to.
        return *sheetwindow::DesktopAnswer(form, message,
                                           [] { return std::make_unique<PayEmpBatchCommand>(); });
    case kFMAskSave:
        return askSave(form, s, d2);
    case kFWJoinsDesktop:
        return 1;
    case kFMValidateMenuItem:
        return validateMenuItem(form, s, d1);
    default:
        return 0;
    }
}

constexpr TableColumns<PayEmployeeTable> bind{};

FormBuildArgs buildArgs(PayEmployee& s) {
    // The binders point into s itself, so the record has to outlive the form built from these
    // arguments.
    const auto binder = sheetwindow::StateBinder(FormDataRef::of(&s));
    const FOTableBody body = sheetwindow::GridBody<PayEmployeeTable>(&PayEmployeeTableProc);
    // In the order of the form's bound objects.
    FormBuildArgs args;
    args.tag(31).binder(binder(&PayEmployee::accnt, "accnt"));
    args.tag(7).binder(binder(&PayEmployee::checkDate, "checkDate"));
    args.tag(7).binder(binder(&PayEmployee::payPeriodEndDate, "payPeriodEndDate"));
    args.tag(6).binder(binder(&PayEmployee::printChecks, "printChecks"));
    args.tag(24).binder(binder(&PayEmployee::review, "review"));
    // The same field is bound a second time because two objects of the form share it. The
    // arguments are matched by position, so removing either line would shift the table's arguments
    // onto the wrong object.
    args.tag(24).binder(binder(&PayEmployee::review, "review"));
    args.tag(9).word(int32_t(sizeof(PayEmployeeTable))).procedure(body).procedure(FOTableClientProc());
    return args;
}

// The form shown before the window, modal; the button that closed it.
int32_t runNotice(int16_t formID) {
    // formID is captured by value because the procedure is moved into the form and called from
    // there.
    FormWinProc proc = [formID](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                                FormWord) -> FormWord {
        // The one form procedure serves three notices. The tax table form keeps the caption it
        // has; the other two get theirs from the label texts.
        if (message == kFWInit && formID != kTaxTableForm)
            FormWinSetObjTitle(
                form, kCaption,
                GetIndNSString(kLabels, formID == kFirstPayrollForm ? kFirstPayrollText : kNoEmployeesText));
        if (message == kFMObjCommand)
            return id == kDoNotRemind ? -2 : 0;
        return message == kFMAskSave ? 1 : 0;
    };
    int32_t result = 0;
    // Stands in as the form's data, as the notice has no record of its own. Both locals can live
    // on the stack because the call returns after the modal form has closed.
    int dummy = 0;
    FormBuildArgs args;
    FormWinCreate(nullptr, formID, std::move(proc), FormDataRef::of(&dummy), 0, nullptr, 0, 0, nullptr, true,
                  &result, std::move(args));
    return result;
}

// The yearly reminder to install the new tax table.
void taxTableReminder() {
    Prefs* p = PrefGetPref();
    if (!p)
        return;
    const DateType today = GetSystemDate();
    // Before the year's reminder date the flag is merely switched back on; from that date it
    // decides whether the notice shows. With a date of January 20, a run opened January 5 arms it,
    // runs from January 20 show it, and declining silences it until a run opened before the next
    // year's date.
    if (today < PayTaxTableReminderDate(p->legalName(), p->companyName(), today.GetYear())) {
        // Written just when the flag changes, to spare a preferences write at each opening.
        if (!p->warnAboutTaxTable()) {
            p->setWarnAboutTaxTable(true);
            PrefsWriteAll(0);
        }
        return;
    }
    if (!p->warnAboutTaxTable())
        return;
    if (runNotice(kTaxTableForm) == kDoNotRemind) {
        p->setWarnAboutTaxTable(false);
        PrefsWriteAll(0);
    }
}

// Whether the run may open: employees exist and, for a first payroll, the user goes on.
bool mayOpen() {
    const std::vector<int16_t> employees = PayrollEmployees();
    if (employees.empty()) {
        runNotice(kNoEmployeesForm);
        return false;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    CPayrollEmployee payroll(doc ? &doc->connection() : nullptr);
    // Stops at the first employee with a paycheck in any year; one is enough for this not to be a
    // first payroll.
    const bool paidBefore = std::any_of(employees.begin(), employees.end(), [&payroll](int16_t e) {
        payroll.SetCurEmp(e);
        return payroll.HasPayChecksAnyYear();
    });
    if (paidBefore) {
        // The reminder has no say in the matter: the window opens whatever button closed it.
        taxTableReminder();
        return true;
    }
    // Any button but OK keeps the window from opening.
    return runNotice(kFirstPayrollForm) == kOKButtonID;
}

} // namespace

FormWinType* PayEmployeeWindow() {
    return sheetwindow::FormOf(slot());
}

PayEmployee* PayEmployeeCurrent() {
    return sheetwindow::StateOf(slot());
}

FormWord PayEmployeeFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1,
                             FormWord d2, FormWord) {
    // The first callback sets up the form, the second handles its messages. Both receive the
    // record from the slot, so the functions above take it by reference without testing for null.
    return sheetwindow::FormProc(
        slot(), form, message, [form](PayEmployee& s) { return open(form, s); },
        [&](PayEmployee& s) { return dispatch(form, s, message, id, d1, d2); }, [](PayEmployee&) {});
}

FormWord PayEmployeeTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // Answered before the record is looked up, since describing the columns needs no record.
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(table, int32_t(p),
                               {bind(TableColumnOp::kCheck, &PayEmployeeTable::isChecked, "isChecked"),
                                bind(15, &PayEmployeeTable::emp, "emp"),
                                bind(1, &PayEmployeeTable::payPeriod, "payPeriod"),
                                bind(12, &PayEmployeeTable::rate, "rate"),
                                bind(TableColumnOp::kCheck, &PayEmployeeTable::isTimeCard, "isTimeCard"),
                                bind(71, &PayEmployeeTable::lastHours, "lastHours"),
                                bind(21, &PayEmployeeTable::lastDate, "lastDate")});
    }
    PayEmployee* s = PayEmployeeCurrent();
    // The code below uses s without a test and so relies on StateRowsAnswer having replied
    // whenever there is no record.
    if (const std::optional<FormWord> answer = sheetwindow::StateRowsAnswer(s, message, p, q))
        return *answer;
    // The table's row numbers are checked against the record's rows before they are used as an
    // index.
    const auto valid = [s](FormWord row) { return sheetwindow::RowIn(s->rows, row); };
    switch (message) {
    case TableMsg::kStoreRow:
        if (const PayEmployeeTable* r = TableRowOf<PayEmployeeTable>(q); r && valid(p)) {
            PayEmployeeSetMark(*s, size_t(p), r->isChecked);
            PayEmployeeTypeHours(*s, size_t(p), r->lastHours);
        }
        return 0;
    case TableMsg::kClickOutsideCells:
    case TableMsg::kCheckToggled:
        if (table && valid(table->textRow)) {
            const PayEmployeeTable* r = TableRowOf<PayEmployeeTable>(q);
            // A row handed over with the message already carries its new mark. Without one the
            // stored mark is flipped, so an unmarked row becomes marked.
            const bool marked = r ? r->isChecked : !s->rows[size_t(table->textRow)].isChecked;
            PayEmployeeSetMark(*s, size_t(table->textRow), marked);
            if (FormWinType* form = PayEmployeeWindow())
                showMarkAll(form, *s);
        }
        return 0;
    default:
        return 0;
    }
}

void DoPayEmployee() {
    // There is one window at a time: an open one comes to the front, and its marks and dates are
    // left alone.
    if (sheetwindow::BringForward(slot()))
        return;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // mayOpen comes last because it can put notices before the user, which would be pointless
    // without an open company file.
    if (!doc || !doc->store() || !mayOpen())
        return;
    auto w = std::make_unique<PayEmployeeWindowSlot>();
    w->state = PayEmployeeNew();
    // Set before the form is created, because open reads it for the button's title.
    w->state->payAllShowing = true;
    // Ownership of the new record passes to the slot here; w must not be used afterwards.
    sheetwindow::CreateForm(slot(), std::move(w), kPayEmployeeFormID, &PayEmployeeFormProc, &buildArgs);
    // Said after creation so that the message has a window to belong to. Both pointers are tested,
    // as the form may not have come up.
    if (FormWinType* form = PayEmployeeWindow(); form && PayEmployeeCurrent())
        sayWhoIsReleased(form, *PayEmployeeCurrent());
}

void PayEmpInitMod() {
    sheetwindow::InstallWindowCommand<PayEmpBatchHandler, &DoPayEmployee>(QStringLiteral("payEmployees:"));
}
