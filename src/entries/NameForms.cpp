/*
 * Answers the names list through three hooks that are set while statics are initialized: two modal
 * questions and one message procedure for an open name edit form. NameFormProc finds the form from
 * its window and takes the NEdit from the form's data; when either is missing it does nothing.
 * From there a field change, a key, a form's creation or a notice goes to its own helper. The
 * helpers work directly on the edit copy, mostly its Name record and payroll, and then redraw the
 * objects they touched. Nothing here stores a record.
 */
#include "entries/NameForms.h"

#include "controls/FOEdit.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/values/TaxId.h"
#include "entries/EdListEditForm.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "lists/kinds/NameParse.h"
#include "prefs/Prefs.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransType.h"

#include <QPointer>

#include <array>

namespace {

constexpr int16_t kPromptGroup = 4500;
constexpr int16_t kPromptAsked = 21;
constexpr int16_t kPromptChoose = 22;
constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kNameTexts = 1000;
constexpr int16_t kSameAsBilling = 175;
constexpr int16_t kConfirmCopyShipTo = 78;
constexpr int16_t kConfirmCopyShipToDetail = 79;
constexpr int16_t kJobNames = 11200;
// Used both by the binder of the name field and by the cut made when the form is validated, so the
// two ways a name reaches the entry share one limit.
constexpr int kJobNameBytes = 41;
// Kinds run from 0 to 4. The same bound limits the default kind, the number of radio binders and
// the answer given back.
constexpr int16_t kKinds = 5;
// Object ids of an address block are consecutive, so five lines from 1004 cover 1004 to 1008.
constexpr int16_t kLines = 5;
constexpr int16_t kOKButton = 51;
// The keys the address blocks move by, and what they become once they moved the focus.
constexpr uint16_t kDownArrow = 0xF701;
constexpr uint16_t kUpArrow = 0xF700;
// Notices to an open edit form.
constexpr FormWord kNoticePrefs = 1;
constexpr FormWord kNoticeListChanged = 11;
constexpr FormWord kNoticeTransAdded = 13;
constexpr FormWord kNoticeTransDeleted = 14;
constexpr FormWord kNoticeTransChanged = 15;
constexpr int16_t kEstimateView = 24;
// Job statuses that mean the job ended.
constexpr int16_t kJobClosed = 4;
constexpr int16_t kJobNotAwarded = 5;

struct KindChoice {
    int16_t nameType = 0;
};

struct JobNameEntry {
    QString name;
};

// Messages carry pointers as plain integers. The cast checks nothing: the caller must know from
// the message what the integer points to. Zero becomes a null pointer, which the callers test.
template <class T>
T* arg(intptr_t p) {
    return reinterpret_cast<T*>(p);
}

// The stored type must be exactly NEdit before the untyped pointer is cast; a form with other data
// gives null. A class derived from NEdit would not match either. Both entry points, NameFormProc
// and NameCustomFieldsNotifyProc, rely on this null to leave other forms alone.
NEdit* editOf(FormWinType* form) {
    const FormDataRef data = form ? FormWinGetData(form) : FormDataRef();
    return data.ptr && data.type && *data.type == typeid(NEdit) ? static_cast<NEdit*>(data.ptr) : nullptr;
}

bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Ids that the form does not have are skipped, so the field rules can ask for a redraw without
// knowing which layout is open.
void refresh(FormWinType* form, int16_t first, int16_t count = 1) {
    for (int16_t id = first; id < first + count; ++id) {
        if (FormWinValidObjID(form, id)) {
            FormWinRefreshObj(form, id);
        }
    }
}

bool employeesLastFirst() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->sortEmpByLastName();
}

// The connection the form edits through comes first, then the names list's own. The result is null
// when there is neither, and the pointer is borrowed, not owned.
EdListConnection* connectionOf(FormWinType* form) {
    const EdListEditRef* ref = EdListEditRefOf(form);
    if (ref && ref->connection) {
        return ref->connection.get();
    }
    NamesEdList* names = gpNameList();
    return names ? names->connection : nullptr;
}

// ---- Field changes ----

void shipToChanged(FormWinType* form, NEdit& edit) {
    Name& r = edit.record;
    // Only the exact text of the "same as billing" entry in the first ship-to line starts the
    // copy. Any other text is an ordinary address line and stays as typed.
    if (r.shipTo[0] != GetIndNSString(kNameTexts, kSameAsBilling)) {
        return;
    }
    bool otherLines = false;
    for (size_t k = 1; k < r.shipTo.size(); ++k) {
        otherLines = otherLines || !blank(r.shipTo[k]);
    }
    if (otherLines && !ConfirmMsg(kFormConfirmMsgGroup, kConfirmCopyShipTo, kConfirmCopyShipToDetail,
                                  FormWinGetWindow(form))) {
        return;
    }
    r.shipTo = r.addr;
    refresh(form, kNameFormShipTo, kLines);
}

// Rewrites a taxpayer number in its standard form; the field is drawn again when it changed.
void reformat(FormWinType* form, int16_t id, IDType& number, QString& text) {
    const QString before = text;
    number.m_Format();
    if (text != before) {
        FormWinRefreshObj(form, id);
    }
}

// New initials for an employee, other than those of the other stored employees (its own stored ones
// may be kept).
void employeeInitials(FormWinType* form, NEdit& edit) {
    QSet<QString> taken = NameTakenEmployeeInitials(connectionOf(form));
    NamesEdList* names = gpNameList();
    // A record number above 0 means that the entry is already stored. Its initials are given back
    // only if it is stored as an employee; for a name of another kind, equal initials in the set
    // belong to someone else.
    if (const Name* stored = names && edit.editedRecNum > 0 ? names->GetElement(edit.editedRecNum) : nullptr;
        stored && stored->type == kNameEmployee) {
        taken.remove(stored->initials.toUpper());
    }
    const Name& r = edit.record;
    edit.record.initials = NameUniqueInitialsFor(NameCandidateInitials(r.first, r.mi, r.last), taken);
}

// Fills fields from the person's name once there is a last name. Address, contact and list name
// are filled only while blank, so typed text survives. An employee differs: the list name, the
// initials and the title are rebuilt at each change, and the contact is not touched.
void nameChanged(FormWinType* form, NEdit& edit) {
    Name& r = edit.record;
    if (blank(r.last)) {
        return;
    }
    const QString natural = NameMerge(r.first, r.mi, r.last, false);
    if (blank(r.addr[0])) {
        r.addr[0] = natural;
        refresh(form, kNameFormAddr, kLines);
    } else if (blank(r.addr[1]) && !blank(r.companyName)) {
        r.addr[1] = natural;
        refresh(form, kNameFormAddr, kLines);
    }
    if (edit.type == kNameEmployee) {
        // The address keeps the natural order whatever the preference; only the employee's list
        // name follows the last-name-first setting.
        r.name = NameMerge(r.first, r.mi, r.last, employeesLastFirst());
        employeeInitials(form, edit);
        refresh(form, kNameFormInitials);
        FormWinSetObjTitle(form, kNameFormTitle, r.name);
        return;
    }
    if (blank(r.contact1)) {
        r.contact1 = natural;
        refresh(form, kNameFormContact);
    }
    if (blank(r.name)) {
        r.name = natural;
        refresh(form, kNameFormName);
    }
}

// Works like nameChanged, filling blanks only, so whichever of the two is entered first supplies
// the list name and the first address line. Clearing the company name later takes nothing back.
void companyChanged(FormWinType* form, NEdit& edit) {
    Name& r = edit.record;
    if (blank(r.companyName)) {
        return;
    }
    if (blank(r.addr[0])) {
        r.addr[0] = r.companyName;
        refresh(form, kNameFormAddr, kLines);
    }
    if (blank(r.name)) {
        r.name = r.companyName;
        refresh(form, kNameFormName);
    }
    if (edit.type == kNameVendor && blank(r.nameOnCheck)) {
        r.nameOnCheck = r.companyName;
        refresh(form, kNameFormNameOnCheck);
    }
}

void objectChanged(FormWinType* form, NEdit& edit, int16_t id) {
    Name& r = edit.record;
    switch (id) {
    case kNameFormShipTo:
        shipToChanged(form, edit);
        break;
    case kNameFormSSN: {
        SSNType ssn(&r.taxID);
        reformat(form, id, ssn, r.taxID);
        break;
    }
    case kNameFormTaxID: {
        FederalIDOrSSNType number(&r.taxID);
        reformat(form, id, static_cast<SSNType&>(number), r.taxID);
        break;
    }
    // For an employee the list name and initials depend on all three parts, so each part counts.
    // Other kinds wait for the last name; otherwise a half-entered name would fill the blanks and
    // then block the full one.
    case kNameFormFirst:
    case kNameFormMiddle:
        if (edit.type == kNameEmployee) {
            nameChanged(form, edit);
        }
        break;
    case kNameFormLast:
        nameChanged(form, edit);
        break;
    case kNameFormJobStatus:
        // An end date already entered is kept; today's date is put in only when there is none.
        // Moving the job to another status later does not clear it.
        if ((r.jobStatus == kJobClosed || r.jobStatus == kJobNotAwarded) && r.jobEnd.IsZero()) {
            r.jobEnd = GetSystemDate();
            FormWinRefresh(form);
        }
        break;
    case kNameFormCompany:
        companyChanged(form, edit);
        break;
    case kNameFormTimeCard:
        edit.payroll.timeCardState = edit.payroll.timeCardEmployee ? 1 : 0;
        break;
    default:
        break;
    }
}

// ---- Moving through the address blocks ----

// The object the key moves to from `current`; 0 when the focus stays.
int16_t nextAddressField(const NEdit& edit, int16_t current, int16_t key) {
    const bool employee = edit.type == kNameEmployee;
    const bool customer = edit.type == kNameCustomer;
    const int32_t next =
        SetNextAddrField(current, key, kNameFormAddr, employee ? kNameFormInitials : kNameFormLast,
                         employee ? kNameFormAfterAddrEmp : kNameFormContact, customer ? kNameFormShipTo : 0,
                         kNameFormBeforeShipTo, kOKButton, false);
    return int16_t(next);
}

// The result tells the caller whether focus was moved: false for 0 and for an object this form
// lacks, and in both cases the selection is left as it was.
bool moveTo(FormWinType* form, int16_t next) {
    if (next == 0 || !FormWinValidObjID(form, next)) {
        return false;
    }
    FormWinSelectObj(form, next, kFocusTypeMove);
    return true;
}

// ---- Notices ----

void prefsChanged(FormWinType* form, NEdit& edit, int16_t view, const FormNotify* notify) {
    const auto* now = notify ? arg<const Prefs>(notify->lData1) : nullptr;
    const auto* before = notify ? arg<const Prefs>(notify->lData2) : nullptr;
    if (view == kNameVendor + 1 && now && before && now->tf1099Enabled() != before->tf1099Enabled()) {
        FormWinInval(form);
    }
    if (view != kNameEmployee + 1) {
        return;
    }
    Name& r = edit.record;
    // The stored name has to be merged again because its order depends on a preference that may
    // just have changed.
    r.name = NameMerge(r.first, r.mi, r.last, employeesLastFirst());
    FormWinSetObjTitle(form, kNameFormTitle, r.name);
    // The flag works once: it is cleared after the copy, so a later preferences notice does not
    // overwrite pay items edited since.
    if (Prefs* prefs = PrefGetPref(); prefs && prefs->applyTemplate()) {
        const TFPEmpType& from = prefs->empTemplate();
        edit.payroll.numCustomPayItems = from.numCustomPayItems;
        std::copy(std::begin(from.customPayItems), std::end(from.customPayItems),
                  std::begin(edit.payroll.customPayItems));
        prefs->setApplyTemplate(false);
        FormWinInval(form);
    }
}

// Payroll data written elsewhere for the employee being edited: the accruals and the last check follow.
void listChanged(NEdit& edit, int16_t view, const FormNotify* notify) {
    if (view != kNameEmployee + 1 || !notify || edit.editedRecNum <= 0 ||
        notify->lData1 != ((FormWord(edit.editedRecNum) << 16) | kNamesListID)) {
        return;
    }
    // Read into a separate record, from which just four fields are taken. Reading straight into
    // the edit copy would wipe the payroll changes the user has not saved yet.
    TFPEmpType stored;
    if (NameReadPayroll(nullptr, edit.editedRecNum, stored) != kEmpDataFound) {
        return;
    }
    edit.payroll.sickAccrued = stored.sickAccrued;
    edit.payroll.vacationAccrued = stored.vacationAccrued;
    edit.payroll.lastCheckMaster = stored.lastCheckMaster;
    edit.payroll.lastCheckDate = stored.lastCheckDate;
}

// Gives the source target of a transaction, or null when there is no transaction or no target. An
// index outside the list falls back to the first: with 3 targets, -1 and 3 both give target 0. The
// pointer is valid only as long as the transaction is.
const Target* estimateSource(const TransType* t) {
    if (!t || t->targs.empty()) {
        return nullptr;
    }
    const size_t source = t->srcTarg >= 0 && size_t(t->srcTarg) < t->targs.size() ? size_t(t->srcTarg) : 0;
    return &t->targs[source];
}

// Keeps the estimate shown on the open form in step with transactions. An entry not stored yet has
// no record number that a transaction could name, so it is skipped.
void transactionNotice(NEdit& edit, FormWord notice, const FormNotify* notify) {
    if (!notify || edit.editedRecNum <= 0) {
        return;
    }
    Name& r = edit.record;
    if (notice == kNoticeTransDeleted) {
        // Zero stands for "no estimate" in the record, so a notice carrying 0 must not count as a
        // match.
        if (notify->lData1 != 0 && uint32_t(notify->lData1) == r.estimateRecNum) {
            r.estimateRecNum = 0;
            r.estimateTotal = RecordAmounts::emptyDollar();
        }
        return;
    }
    const auto* changed = notify->object.pointerAs<const TEditType>();
    if (!changed) {
        return;
    }
    const Target* now = changed->view == kEstimateView ? estimateSource(changed->newT.get()) : nullptr;
    // An added or changed estimate for this name takes the place of whichever estimate the record
    // held before, number and total together.
    if (now && now->name == edit.editedRecNum) {
        r.estimateRecNum = uint32_t(notify->lData1);
        r.estimateTotal = RecordAmounts::make(now->amount);
        return;
    }
    const Target* was = notice == kNoticeTransChanged ? estimateSource(changed->oldT.get()) : nullptr;
    if (was && was->name == edit.editedRecNum) {
        r.estimateRecNum = 0;
        r.estimateTotal = RecordAmounts::emptyDollar();
    }
}

// The label objects of a kind's custom fields: from the first id to the second.
std::pair<int16_t, int16_t> customLabels(int16_t kind) {
    switch (kind) {
    case kNameCustomer:
        return {1200, 1202};
    case kNameVendor:
        return {1220, 1222};
    case kNameEmployee:
        return {1230, 1232};
    default:
        return {0, -1};
    }
}

void watchCustomFields(FormWinType* form, NEdit& edit) {
    // The form may be gone by the time a notice comes: it is found again by its window.
    QPointer<QObject> window = FormWinGetWindow(form);
    edit.customFieldsObserver = NotificationForwarder::newWithParms(
        [window](const TFNotice& notice, void*) {
            if (FormWinType* f = window ? FormWinFromWindow(window.data()) : nullptr) {
                NameCustomFieldsNotifyProc(notice, f);
            }
        },
        NOTIFY_CFN_CHANGED);
}

// The value is not used; its initializer is there to run NameFormsInstall before the program's own
// start-up code needs the hooks.
const bool installed = [] {
    NameFormsInstall();
    return true;
}();

} // namespace

void NameFormsInstall() {
    NameHooks().askKind = NameAskForNameForm;
    NameHooks().askJobName = TEJGetJobName;
    NameHooks().formProc = NameFormProc;
}

int16_t NameAskForNameForm(TFWindowRef window, int16_t view, int16_t defaultKind, bool flag) {
    KindChoice choice;
    // A default outside 0 to 4 becomes a customer: both -1 and 7 do. When customers are not
    // offered, the next step turns that into a vendor, so the form starts with a radio button it
    // has.
    choice.nameType = defaultKind >= 0 && defaultKind < kKinds ? defaultKind : kNameCustomer;
    const bool noCustomers = view == kNameNotCustomerView;
    // The layout without customers starts on the first kind it offers.
    if (noCustomers && choice.nameType == kNameCustomer) {
        choice.nameType = kNameVendor;
    }
    const FormDataRef data = FormDataRef::of(&choice);
    FormBuildArgs args;
    // One binder for each radio button, all bound to the same nameType, so picking a button
    // changes the one shared value.
    for (int16_t k = 0; k < kKinds; ++k) {
        args.tag(24).binder(
            FODataBinder::dataBinderWithData(&KindChoice::nameType, QStringLiteral("nameType"), 0, data));
    }
    const QString prompt = GetIndNSString(kPromptGroup, flag ? kPromptAsked : kPromptChoose);
    // choice is captured by reference and bound by address. That holds only because the form is
    // modal and the call returns after it closes; a modeless form would outlive the local.
    FormWinProc proc = [&choice, prompt](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord,
                                         FormWord, FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            FormWinSetObjTitle(form, kNameKindPrompt, prompt);
            return 0;
        case kFMWillRun:
            FormWinCenterWindow(form);
            return 0;
        case kFWRunning:
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
            return 0;
        case kFMSelectFirst:
            // Focus starts on the chosen kind's button: kind 2 gives 10201 + 2 = 10203.
            return kNameKindFirstRadio + choice.nameType;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinMultiPosCreate(nullptr, kNameKindForm, noCustomers ? kNameKindNoCustomers : kNameKindForm,
                          std::move(proc), data, 0, window, 0, 0, &choice, true, &result, std::move(args));
    // The kind counts only when the form was closed with OK. Any other ending gives -1, even
    // though the bound value may have changed meanwhile.
    return result == kOKButton && choice.nameType >= 0 && choice.nameType < kKinds ? choice.nameType
                                                                                   : int16_t(-1);
}

std::optional<QString> TEJGetJobName(TFWindowRef window) {
    // The field opens with a ready text from the string list, so pressing OK at once returns that
    // text as the job's name.
    JobNameEntry entry{GetIndNSString(kJobNames, 1)};
    const FormDataRef data = FormDataRef::of(&entry);
    FormBuildArgs args;
    args.tag(2).binder(
        FODataBinder::dataBinderWithData(&JobNameEntry::name, QStringLiteral("name"), kJobNameBytes, data));
    // entry is a local captured by reference, which again depends on the form being modal.
    FormWinProc proc = [&entry](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1,
                                FormWord d2, FormWord) -> FormWord {
        switch (message) {
        case kFMObjMsg7: {
            // The name being typed, checked as the field is left or the form is saved.
            // Only the name field's candidate is a field value (a pop-up hands its number).
            if (id != kJobNameField || !(d1 & 1))
                return 0;
            const auto* candidate = arg<const FormFieldValue>(d2);
            const QString* text = candidate ? std::get_if<QString>(candidate) : nullptr;
            if (!text || blank(*text)) {
                FormWinWarnMsg(form, kJobNameField, kWarnGroup, kNameWarnJobNameEmpty);
                return 1;
            }
            return 0;
        }
        case kFMValidateForm:
            // The text as it stands in the field: OK may come before the field was left.
            if (const auto* field = dynamic_cast<const FOEdit*>(FormWinGetObj(form, kJobNameField))) {
                entry.name = FormCutText(field->readText(), kJobNameBytes);
            }
            // Checked after the field's text was taken over. Testing the bound value alone could
            // accept an old name while the field on screen is empty.
            if (blank(entry.name)) {
                FormWinWarnMsg(form, kJobNameField, kWarnGroup, kNameWarnJobNameEmpty);
                return 1;
            }
            return 0;
        case kFMIsDirty:
        case kFMAskSave:
            // OK always checks and takes the name: it is what the question asks for.
            return 1;
        case kFMWillRun:
            FormWinCenterWindow(form);
            return 0;
        case kFWRunning:
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
            return 0;
        case kFMSelectFirst:
            return kJobNameField;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kJobNameForm, std::move(proc), data, 0, window, 0, 0, &entry, true, &result,
                  std::move(args));
    // The blank test is repeated here so that the caller gets either a name with visible text or
    // nothing. Surrounding spaces are removed only now; while the form is open they stay as typed.
    if (result != kOKButton || blank(entry.name)) {
        return std::nullopt;
    }
    return entry.name.trimmed();
}

// p1 is the window in each message handled here, but p2 and p3 change meaning: p3 is a key value
// on a field exit, a pointer to the key on a form key, and a pointer to the notice data on a
// notice. Reading it the wrong way would follow a number as an address.
intptr_t NameFormProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    // The names views have no legacy form of their own: nothing opens for message 1.
    if (message == kEdProcOpenEditForm) {
        return 0;
    }
    FormWinType* form = FormWinFromWindow(arg<QObject>(p1));
    NEdit* edit = editOf(form);
    if (!edit) {
        return 0;
    }
    switch (message) {
    case kEdProcFormObjectChanged:
        objectChanged(form, *edit, int16_t(p2));
        return 0;
    case kEdProcFieldExit: {
        // p2 the field left, p3 the key it was left with; answers the field the focus went to.
        const int16_t next = nextAddressField(*edit, int16_t(p2), int16_t(p3));
        return moveTo(form, next) ? next : 0;
    }
    case kEdProcFormKey: {
        // p2 the field, p3 the key (changed in place once it moved the focus); 1 when it moved.
        auto* key = arg<uint16_t>(p3);
        // Only Return and the previous-field key move through the address blocks; other keys are
        // left unchanged for the caller, with the answer 0.
        if (!key || (*key != kKeyReturn && *key != kKeyPreviousField)) {
            return 0;
        }
        // The key is rewritten only after the move succeeded. When focus stays, the caller still
        // finds the original key.
        if (!moveTo(form, nextAddressField(*edit, int16_t(p2), int16_t(*key)))) {
            return 0;
        }
        *key = *key == kKeyReturn ? kDownArrow : kUpArrow;
        return 1;
    }
    case kEdProcFormCreated:
        // Subscribing alone would leave the labels unset until the first change, so the label
        // routine is called once by hand with an empty notice, which it does not read.
        watchCustomFields(form, *edit);
        NameCustomFieldsNotifyProc(TFNotice(), form);
        return 0;
    case kEdProcFormNotice: {
        const auto* notify = arg<const FormNotify>(p3);
        switch (p2) {
        case kNoticePrefs:
            prefsChanged(form, *edit, view, notify);
            break;
        case kNoticeListChanged:
            listChanged(*edit, view, notify);
            break;
        case kNoticeTransAdded:
        case kNoticeTransChanged:
        case kNoticeTransDeleted:
            transactionNotice(*edit, p2, notify);
            break;
        default:
            break;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Runs when the form is created and after each change notice. Titles come from the names list, so
// without the list or an NEdit form nothing is touched.
void NameCustomFieldsNotifyProc(const TFNotice&, FormWinType* form) {
    NEdit* edit = editOf(form);
    NamesEdList* names = gpNameList();
    if (!edit || !names) {
        return;
    }
    const auto [first, last] = customLabels(edit->type);
    // The list counts kinds from 1 and NEdit from 0. For a vendor, label 1221 asks for field 1221
    // - 1220 = 1 of kind kNameVendor + 1.
    const int16_t kind = int16_t(edit->type + 1);
    for (int16_t id = first; id <= last; ++id) {
        if (!FormWinValidObjID(form, id)) {
            continue;
        }
        const int16_t n = int16_t(id - first);
        if (names->GetCustomFieldHidden(n, kind)) {
            FormWinHideObj(form, id);
        } else {
            // The title is set before the label is shown, so a field that was hidden does not
            // reappear with its old title.
            FormWinSetObjTitle(form, id, names->GetCustomFieldTitle(n, kind));
            FormWinShowObj(form, id);
        }
    }
    FormWinInval(form);
}
