// The liability adjustments window (form 30300) with its grid of payroll items, the accounts-affected
// dialog (30340), the expense-account prompt (30360), and the year-to-date set-up hub (30290).

#include "payroll/LiabAdjust.h"

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "app/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/AlertSounds.h"
#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "core/NotificationBus.h"
#include "core/RunLoop.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "lists/EdListTypes.h"
#include "payroll/PayEmployees.h"
#include "payroll/YTDSetupForms.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "transactions/ListServices.h"

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnTooManyRows = 27, kWarnNoAccount = 30;
constexpr int16_t kTitles = 10100;
constexpr int16_t kPriorPaymentsOK = 22, kNoEmployeesText = 11, kSetupHeading = 10;
constexpr int16_t kQuestions = 10220;
constexpr int16_t kOKButton = 51, kSetupButton = 52, kCancelButton = 53, kNextButton = 54,
                  kPreviousButton = 55;
constexpr int16_t kAccountsForm = 30340, kExpenseForm = 30360, kExpenseField = 30361;
constexpr int16_t kAccountsChoice0 = 30341, kAccountsChoice2 = 30343, kAccountsField = 30344;
constexpr int16_t kSetupForm = 30290, kNoEmployeesForm = 30450, kCaption = 53;
constexpr int16_t kEmployeesButton = 30292, kPriorButton = 30293, kCarriedButton = 30294, kDoneButton = 30295;
constexpr int16_t kHeadingObj = 30296, kEndDateObj = 30297;
constexpr int16_t kPriorPaymentsPositions = 30390;
constexpr int32_t kSaveCommand = 110, kNewCommand = 116, kVoidCommand = 216;
// What objectCommand answers for the OK button.
constexpr FormWord kCloseWindow = -3;
constexpr FormWord kNotSaved = 3;

// The one adjustments window and its data. The form pointer stays null from the moment
// DoLiabAdjust fills the slot until the form's init message arrives.
struct AdjustSlot {
    std::unique_ptr<LiabAdjust> state;
    FormWinType* form = nullptr;
    // The size the form was laid out for; it never gets smaller.
    QSizeF laidOut;
};

// An empty slot means that no adjustments window exists. DoLiabAdjust fills it; the form's
// deletion or a failed creation empties it.
std::unique_ptr<AdjustSlot>& slot() {
    static std::unique_ptr<AdjustSlot> s;
    return s;
}

int16_t kindTitle(int32_t kind) {
    return kind == kLiabPriorPayments ? 5 : kind == kLiabCarriedOver ? 6 : 7;
}

// Null when there is no form or the object is not a table, so callers test the result.
PeloraTable* gridOf(FormWinType* form) {
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kLiabAdjustGridObj)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}

// Needed after anything replaces the rows: the grid keeps no copy as its source and asks gridProc
// again for the row count and contents.
void showAdjustment(FormWinType* form, [[maybe_unused]] LiabAdjust& a) {
    if (PeloraTable* grid = gridOf(form))
        TableReinit(grid);
    FormWinRefresh(form);
}

// A new adjustment of the window's kind on its date.
void startNew(FormWinType* form, LiabAdjust& a) {
    // A shown number of 0 marks an adjustment that is not stored yet; undoing changes relies on
    // this to choose between reloading and blanking. Kind and dates stay as they are.
    a.shown = 0;
    a.rows.clear();
    a.changed = false;
    showAdjustment(form, a);
}

// Callers are still handling a message of the adjustments window, so the hub is handed to the run
// loop instead of being opened directly.
void openSetup() {
    RunLoop::performInDefaultMode([] { DoSetupYTD(); });
}

struct ExpenseChoice {
    int16_t accnt = 0;
};

// The account passed in is the starting choice and is overwritten only on OK. Validation refuses
// an account of 0, warning at the field.
bool askExpenseAccount(int16_t& account) {
    ExpenseChoice choice{account};
    FormBuildArgs args;
    args.tag(5).binder(FODataBinder::dataBinderWithData(&ExpenseChoice::accnt, QStringLiteral("accnt"), 0));
    FormWinProc proc = [&choice](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                                 FormWord) -> FormWord {
        if (message == kFMValidateForm && choice.accnt == 0) {
            FormWinWarnMsg(form, kExpenseField, kWarnings, kWarnNoAccount);
            return 1;
        }
        return message == kFMAskSave || message == kFMIsDirty ? 1 : 0;
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kExpenseForm, std::move(proc), FormDataRef::of(&choice), 0, nullptr, 0, 0, &choice,
                  true, &result, std::move(args));
    if (result != kOKButtonID)
        return false;
    account = choice.accnt;
    return true;
}

// Going forward past the last stored adjustment opens a blank one; going back past the first beeps
// and leaves the window as it is.
FormWord navigate(FormWinType* form, LiabAdjust& a, bool next) {
    const uint32_t found = GetLiabAdjustTx(a, next, false);
    if (found) {
        LiabAdjustLoad(a, found);
        showAdjustment(form, a);
    } else if (next) {
        startNew(form, a);
    } else {
        TFAlerts::TFBeep();
    }
    return 1;
}

FormWord objectCommand(FormWinType* form, LiabAdjust& a, int16_t id) {
    switch (id) {
    case kOKButton:
        // Coming from the hub, OK must lead back to it. With changes, save() reopens the hub once
        // the save has succeeded; without changes no save does that, so it is opened here.
        if (a.fromYTDSetup && a.kind != kLiabUnrecorded) {
            a.returnToSetup = true;
            if (!a.changed)
                openSetup();
        }
        return kCloseWindow;
    case kSetupButton:
        if (a.fromYTDSetup && a.kind != kLiabUnrecorded)
            openSetup();
        return 0;
    case kNextButton:
        return navigate(form, a, true);
    case kPreviousButton:
        return navigate(form, a, false);
    // Passing true makes the dialog answer whether the choice differs, so an OK that alters
    // nothing does not mark the adjustment as changed.
    case kLiabAdjustAccountsObj:
        if (DoAffectAccnts(a, true))
            a.changed = true;
        return 1;
    default:
        return 0;
    }
}

// Asks for the affected accounts before the first save of a changed prior-payment or carried-over
// adjustment. Cancelling that dialog answers 1, which refuses the form; an OK sets the preference,
// so later saves skip the question. Without preferences the question counts as not yet shown.
FormWord validate(LiabAdjust& a) {
    const Prefs* prefs = PrefGetPref();
    const bool shown = prefs && prefs->haveShownAffectAccnts();
    if (!shown && a.kind != kLiabUnrecorded && a.changed && !DoAffectAccnts(a, false))
        return 1;
    return 0;
}

FormWord save(LiabAdjust& a, FormWinType* form) {
    // A failed save returns before the hub is opened, so the adjustment window keeps its unsaved
    // rows.
    if (LiabAdjustSave(a, FormWinGetWindow(form)) != 0)
        return kNotSaved;
    if (a.returnToSetup)
        openSetup();
    return 0;
}

// Keeps the rows in step with the pay item list. The first data word packs two numbers: the list
// in its low 16 bits and the item in its high 16 bits, so a high half of 5 means pay item 5.
FormWord notice(FormWinType* form, LiabAdjust& a, FormWord number, const FormNotify* n) {
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    if (!n || int16_t(n->lData1 & 0xFFFF) != kPayItemsListID)
        return 0;
    const auto item = int16_t(uint32_t(n->lData1) >> 16);
    if (number == kListDeleted) {
        // Comparing the sizes avoids rebuilding the grid when no row used the deleted item.
        const auto before = a.rows.size();
        std::erase_if(a.rows, [item](const LiabAdjustRow& r) { return r.payItem == item; });
        if (a.rows.size() != before)
            showAdjustment(form, a);
    } else if (number == kListChanged) {
        // The rows hold the item's number, which is unchanged here; the grid is rebuilt only to
        // draw the item afresh.
        if (std::any_of(a.rows.begin(), a.rows.end(),
                        [item](const LiabAdjustRow& r) { return r.payItem == item; }))
            showAdjustment(form, a);
    }
    return 0;
}

// The form goes into the slot first, since LiabAdjustWindow and the message filter in DoLiabAdjust
// depend on it. When nothing is stored for the kind, the new adjustment made by DoLiabAdjust stays
// in the window.
FormWord open(FormWinType* form, LiabAdjust& a) {
    slot()->form = form;
    FormMgrSetConnection(FormWinGetMgr(form), a.connection.get());
    FormWinSetTitle(form, GetIndNSString(kTitles, uint16_t(kindTitle(a.kind))));
    if (a.kind == kLiabPriorPayments)
        FormWinSetObjTitle(form, kOKButton, GetIndNSString(kTitles, kPriorPaymentsOK));
    if (a.kind == kLiabUnrecorded)
        FormWinHideObj(form, kSetupButton);
    // Kinds 0 and 2 open on the earliest one stored.
    if (a.kind != kLiabUnrecorded)
        if (const uint32_t earliest = GetLiabAdjustTx(a, false, true))
            LiabAdjustLoad(a, earliest);
    return 0;
}

// A second data word of 0 gets 1 without a question. Otherwise the answers 1 and 0 pass through
// and any other becomes 2.
FormWord askSave(FormWinType* form, FormWord d2) {
    if (d2 == 0)
        return 1;
    const int16_t answer = YesNoCancelMsg(kQuestions, 16, 17, true, FormWinGetWindow(form));
    return answer == 1 ? 1 : answer == 0 ? 0 : 2;
}

// New (116) asks to save the changes and starts a new adjustment of the kind; Void (216) voids the stored
// one shown.
FormWord menuCommand(FormWinType* form, LiabAdjust& a, FormWord command) {
    switch (int32_t(command)) {
    case kNewCommand:
        // The -2 ties in with dispatch, which starts a new adjustment on a restart message
        // carrying that value.
        FormWinSaveNRestart(form, true, -2, kQuestions, 16, 17);
        return 1;
    case kVoidCommand:
        if (LiabAdjustVoid(a))
            showAdjustment(form, a);
        return 1;
    default:
        return 0;
    }
}

// While another window is key and modal, every item is refused. With no key window, or with this
// form as the key window, the item's own rule decides.
FormWord validateMenuItem(FormWinType* form, const LiabAdjust& a, FormWord d1) {
    const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
    FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
    if (!item || (key && key != form && FormWinIsModal(key)))
        return 0;
    switch (item->tag) {
    case kSaveCommand:
        return a.changed ? 1 : 0;
    case kNewCommand:
        return a.kind != kLiabCarriedOver ? 1 : 0;
    case kVoidCommand:
        return LiabAdjustCanVoid(a) ? 1 : 0;
    default:
        // Memorize (253), the transfer (910) and the others are not offered.
        return 0;
    }
}

// The grid takes the room a larger window gives; the row of buttons under it follows the bottom right.
FormWord willResize(FormWinType* form, FormWord d1) {
    FormMgr* fm = FormWinGetMgr(form);
    const auto* size = reinterpret_cast<const QSizeF*>(d1);
    if (!fm || !size || !slot())
        return 0;
    // The first resize records the size at that moment, and it serves as the minimum from then on.
    if (slot()->laidOut.isEmpty())
        slot()->laidOut = CalcCurFormSize(fm);
    // Width and height are bounded separately: with a laid-out size of 600 by 400, a request for
    // 500 by 450 becomes 600 by 450. From 600 by 400 that moves the buttons down by 50 and makes
    // the grid 50 taller.
    const QSizeF wanted = size->expandedTo(slot()->laidOut);
    const QSizeF current = FormMgrGetSize(fm);
    // Whole steps keep objects and form together: the same dx and dy go to the objects and to the
    // new form size, so a fraction cut here is missing from both.
    const double dx = std::trunc(wanted.width() - current.width());
    const double dy = std::trunc(wanted.height() - current.height());
    for (int16_t id :
         {kNextButton, kPreviousButton, kOKButton, kSetupButton, kCancelButton, kLiabAdjustAccountsObj})
        FMOffsetObjRect(fm, id, dx, dy);
    FMResizeObjRect(fm, kLiabAdjustGridObj, dx, dy);
    FormMgrInval(fm);
    FormMgrSetSize(fm, QSizeF(current.width() + dx, current.height() + dy));
    return 1;
}

// Reached only with a live adjustment, as the window's procedure has already dealt with init,
// deletion and an empty slot. Messages without a case get 0.
FormWord dispatch(FormWinType* form, LiabAdjust& a, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMValidateForm:
        return validate(a);
    case kFMSave:
        return save(a, form);
    case kFMObjCommand:
        return objectCommand(form, a, id);
    case kFMIsDirty:
        return a.changed ? 1 : 0;
    case kFMObjChanged:
        a.changed = true;
        return 0;
    // A stored adjustment is read again by its number; one that was never stored goes back to
    // blank.
    case kFMUndoneChanges:
        if (a.shown)
            LiabAdjustLoad(a, a.shown);
        else
            startNew(form, a);
        showAdjustment(form, a);
        return 1;
    // The same connection is detached and attached again. Only a restart asked for by the New
    // command, with -2, also clears the rows.
    case kFMRestart:
        FormMgrSetConnection(FormWinGetMgr(form), nullptr);
        FormMgrSetConnection(FormWinGetMgr(form), a.connection.get());
        if (d1 == -2)
            startNew(form, a);
        return 0;
    case kFWNotice:
        return notice(form, a, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMAskSave:
        return askSave(form, d2);
    case kFMHelpID:
        return a.kind == kLiabPriorPayments ? 30310 : a.kind == kLiabUnrecorded ? 30300 : 30315;
    case kFMWillResize:
        return willResize(form, d1);
    case kFMMenuCommand:
        return menuCommand(form, a, d1);
    case kFMValidateMenuItem:
        return validateMenuItem(form, a, d1);
    default:
        return 0;
    }
}

FormWord gridProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // Handled before the current adjustment is looked up, because the column set-up needs the
    // table alone.
    if (message == TableMsg::kBuild) {
        return TableSetOffsets(
            table, int32_t(p),
            {{69, FODataBinder::dataBinderWithData(&LiabAdjustRow::payItem, QStringLiteral("payItem"))},
             {11, FODataBinder::dataBinderWithData(&LiabAdjustRow::amount, QStringLiteral("amount"))},
             {79, FODataBinder::dataBinderWithData(&LiabAdjustRow::memo, QStringLiteral("memo"))}});
    }
    LiabAdjust* a = LiabAdjustCurrent();
    if (!a)
        return 0;
    std::vector<LiabAdjustRow>& rows = a->rows;
    // Guards every access by row number, since the grid may ask for a row outside the list,
    // negative ones included.
    const auto has = [&rows](FormWord row) { return row >= 0 && size_t(row) < rows.size(); };
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows.size());
    case TableMsg::kReadRow:
        // A row outside the list reads as a blank one with an empty amount, so the grid has
        // something defined to draw.
        if (auto* r = TableRowOf<LiabAdjustRow>(q)) {
            *r = has(p) ? rows[size_t(p)] : LiabAdjustRow{};
            if (!has(p))
                r->amount = DollarType();
        }
        return 0;
    case TableMsg::kStoreRow:
        if (const auto* r = TableRowOf<LiabAdjustRow>(q); r && has(p)) {
            LiabAdjustRow& row = rows[size_t(p)];
            row.payItem = r->payItem;
            // Prior payments are kept as positive amounts: -25.00 typed there is stored as 25.00.
            // An empty amount is left empty instead of passing through Abs.
            row.amount = a->kind == kLiabPriorPayments && !r->amount.IsEmpty() ? r->amount.Abs() : r->amount;
            row.memo = LiabAdjustMemo(r->memo);
        }
        return 0;
    case TableMsg::kValueChanged:
        a->changed = true;
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows: {
        // Adding takes its count from q, with at least 1; inserting is a single row.
        const auto count = size_t(std::max<FormWord>(message == TableMsg::kAddRows ? q : 1, 1));
        // All or nothing: if the rows together would exceed the maximum, none is added. Reaching
        // the maximum exactly is allowed.
        if (rows.size() + count > size_t(kLiabAdjustRowsAtMost)) {
            WarnMsg(kWarnings, kWarnTooManyRows, FormWinGetWindow(LiabAdjustWindow()));
            return 0;
        }
        // A negative position inserts at the start and one past the end appends: with 3 rows,
        // position 10 becomes 3. New blank rows do not mark the adjustment as changed; a value
        // typed into them does.
        const auto at = size_t(std::clamp<FormWord>(p, 0, FormWord(rows.size())));
        rows.insert(rows.begin() + qsizetype(at), count, LiabAdjustRow{0, DollarType(), QString()});
        return 1;
    }
    case TableMsg::kDeleteRows:
        // A row outside the list changes nothing but is still answered with 1.
        if (has(p)) {
            rows.erase(rows.begin() + qsizetype(p));
            a->changed = true;
        }
        return 1;
    default:
        return 0;
    }
}

// The date binders refer to the adjustment itself, so it has to outlive the form; the slot keeps
// it until the deletion message.
FormBuildArgs buildArgs(LiabAdjust& a) {
    const FormDataRef data = FormDataRef::of(&a);
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&LiabAdjust::date, QStringLiteral("date"), 0, data));
    args.tag(7).binder(
        FODataBinder::dataBinderWithData(&LiabAdjust::thruDate, QStringLiteral("thruDate"), 0, data));
    FOTableBody body;
    body.proc = &gridProc;
    body.rowPrototype = std::make_shared<TableRow<LiabAdjustRow>>();
    args.tag(9).word(int32_t(sizeof(LiabAdjustRow))).procedure(body).procedure(FOTableClientProc());
    return args;
}

// ---- Accounts affected ----

struct AffectChoice {
    int32_t accntsAffected = kLiabAffectEquity;
    int16_t payrollAccnt = 0;
};

// The account field is open to input only while the choice is to affect an account.
void enableAccount(FormWinType* form, const AffectChoice& c) {
    c.accntsAffected == kLiabAffectAccount ? FormWinEnableObj(form, kAccountsField)
                                           : FormWinDisableObj(form, kAccountsField);
}

// Two flags carry three choices: none sets the first, equity the second, and an account leaves
// both false. The account number itself is not stored, and writing the preferences is left to the
// caller.
void storeDefault(int32_t choice) {
    Prefs* prefs = PrefGetPref();
    if (!prefs)
        return;
    prefs->setBeginBalAffectNoAccnts(choice == kLiabAffectNone);
    prefs->setBeginBalSrcIsEquity(choice == kLiabAffectEquity);
}

// ---- The set-up hub ----

struct SetupState {
    DateType endDate;
    // The year the heading was last built for; comparing with it spares a new title when the date
    // moves within a year.
    int16_t headingYear = 0;
};

// Holds the data the hub's date field is bound to, so it has to live as long as the hub. An empty
// pointer makes setupProc ignore messages.
std::unique_ptr<SetupState>& setupState() {
    static std::unique_ptr<SetupState> s;
    return s;
}
FormWinType*& setupForm() {
    static FormWinType* f = nullptr;
    return f;
}

void setHeading(FormWinType* form, SetupState& s) {
    s.headingYear = s.endDate.GetYear();
    FormWinSetObjTitle(form, kHeadingObj, SetupYTDHeading(s.endDate));
}

FormWord setupProc(FormWinType* form, int16_t message, int16_t id) {
    SetupState* s = setupState().get();
    if (!s)
        return 0;
    switch (message) {
    case kFWInit:
        setupForm() = form;
        setHeading(form, *s);
        return 0;
    case kFWDeleted:
        setupForm() = nullptr;
        // Frees what `s` points to, so nothing may use `s` after this.
        setupState().reset();
        return 0;
    case kFMObjChanged:
        if (id == kEndDateObj && s->endDate.GetYear() != s->headingYear)
            setHeading(form, *s);
        return 0;
    case kFMObjCommand:
        switch (id) {
        case kEmployeesButton:
            DoEmpYTD(s->endDate);
            return 1;
        case kPriorButton:
            DoLiabAdjust(kLiabPriorPayments, s->endDate);
            return 1;
        case kCarriedButton:
            // Amounts carried over belong to the end of the year before: an end date in 2024 opens
            // the adjustment on 31 December 2023.
            DoLiabAdjust(kLiabCarriedOver, DateType(31, 12, s->endDate.GetYear() - 1));
            return 1;
        case kDoneButton:
            // The end date reaches the preferences through Done alone; leaving the hub another way
            // keeps the earlier one.
            if (Prefs* prefs = PrefGetPref()) {
                prefs->setYtdEndDate(s->endDate);
                PrefsWriteAll(0);
            }
            return -2;
        default:
            return 0;
        }
    case kFMAskSave:
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Lets the user choose what an adjustment affects, working on a copy that is taken over only on
// OK. With changeMode it answers whether the choice differs from the start, otherwise whether OK
// was pressed; objectCommand needs the first and validate the second.
bool DoAffectAccnts(LiabAdjust& a, bool changeMode) {
    AffectChoice choice{a.affectMode, a.affectAccnt};
    if (choice.payrollAccnt == 0)
        if (const Prefs* prefs = PrefGetPref())
            choice.payrollAccnt = prefs->payrollAccnt();
    const AffectChoice before = choice;
    const bool askDefault = a.kind == kLiabPriorPayments || a.kind == kLiabCarriedOver;
    FormBuildArgs args;
    // Three choice objects share one field, so each needs its own binder to it.
    for (int k = 0; k < 3; ++k)
        args.tag(24).binder(FODataBinder::dataBinderWithData(&AffectChoice::accntsAffected,
                                                             QStringLiteral("accntsAffected"), 0));
    args.tag(5).binder(
        FODataBinder::dataBinderWithData(&AffectChoice::payrollAccnt, QStringLiteral("payrollAccnt"), 0));
    FormWinProc proc = [&choice, &a](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord,
                                     FormWord, FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            // The middle choice is offered for prior payments only.
            if (a.kind != kLiabPriorPayments)
                FormWinHideObj(form, kAccountsChoice0 + 1);
            enableAccount(form, choice);
            return 0;
        case kFMObjChanged:
            if (id >= kAccountsChoice0 && id <= kAccountsChoice2)
                enableAccount(form, choice);
            return 0;
        case kFMValidateForm:
            if (choice.accntsAffected == kLiabAffectAccount && choice.payrollAccnt == 0) {
                FormWinWarnMsg(form, kAccountsField, kWarnings, kWarnNoAccount);
                return 1;
            }
            return 0;
        case kFMAskSave:
        case kFMIsDirty:
            return 1;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kAccountsForm, std::move(proc), FormDataRef::of(&choice), 0, nullptr, 0, 0,
                  &choice, true, &result, std::move(args));
    const bool ok = result == kOKButtonID;
    Prefs* prefs = PrefGetPref();
    // Set on OK even when nothing was altered, because it records that the question was put;
    // validate then stops asking.
    if (ok && askDefault && prefs)
        prefs->setHaveShownAffectAccnts(true);
    const bool changed =
        ok && (choice.accntsAffected != before.accntsAffected || choice.payrollAccnt != before.payrollAccnt);
    if (changed) {
        a.affectMode = choice.accntsAffected;
        // With another choice the adjustment's earlier account stays in place.
        if (choice.accntsAffected == kLiabAffectAccount)
            a.affectAccnt = choice.payrollAccnt;
        if (askDefault && YesNoMsg(kQuestions, 14, 19, true))
            storeDefault(choice.accntsAffected);
    }
    // Comes last so that the shown flag and a new default are written together.
    if (ok && prefs)
        PrefsWriteAll(0);
    return changeMode ? changed : ok;
}

// Also null while the form is being created, before its init message.
FormWinType* LiabAdjustWindow() {
    return slot() ? slot()->form : nullptr;
}

// Gives the adjustment as soon as the slot is filled, so the grid can find its rows before the
// form pointer is known.
LiabAdjust* LiabAdjustCurrent() {
    return slot() ? slot()->state.get() : nullptr;
}

// Keeps to one window: a second call brings the open one forward, hands both kinds to the
// type-change warning and ignores the new date. Without an open company file and its store it does
// nothing.
void DoLiabAdjust(int32_t kind, DateType date) {
    if (FormWinType* open = LiabAdjustWindow()) {
        if (open->window)
            ChooseWindow(open->window);
        WarnLiabAdjTypeChange(slot()->state->kind, kind);
        return;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store())
        return;
    auto w = std::make_unique<AdjustSlot>();
    w->state = LiabAdjustNew(kind, date);
    w->state->askExpenseAccount = askExpenseAccount;
    LiabAdjust& a = *w->state;
    // The slot must be filled before the form is created, since the form's procedure and the grid
    // look up their data there. The reference `a` stays valid because the move changes the owner,
    // not the adjustment's address.
    slot() = std::move(w);
    FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                          FormWord) -> FormWord {
        AdjustSlot* s = slot().get();
        // Until init has set the slot's form, messages from the form being created pass;
        // afterwards those of a different form get 0.
        if (!s || !s->state || (s->form && s->form != form))
            return 0;
        if (message == kFWInit)
            return open(form, *s->state);
        if (message == kFWDeleted) {
            // This destroys what `s` points to, so the procedure returns at once.
            slot().reset();
            return 0;
        }
        return dispatch(form, *s->state, message, id, d1, d2);
    };
    // Prior payments have their own positions, with the paid-through date.
    const int16_t positions = a.kind == kLiabPriorPayments ? kPriorPaymentsPositions : kLiabAdjustForm;
    FormWinType* form =
        FormWinMultiPosCreate(nullptr, kLiabAdjustForm, positions, std::move(proc), FormDataRef::of(&a), 0,
                              nullptr, 0, 0, &a, false, nullptr, buildArgs(a));
    // Drops the adjustment when no window came up, so the next call starts afresh.
    if (!form || !form->window)
        slot().reset();
}

QString SetupYTDHeading(DateType endDate) {
    return GetIndNSString(kTitles, kSetupHeading).arg(1).arg(1).arg(endDate.GetFullYear());
}

FormWinType* SetupYTDWindow() {
    return setupForm();
}

// Brings an open hub forward, shows a notice if there are no employees, or opens the hub. The
// notice is modal and ends the call, so without employees no hub state is created.
void DoSetupYTD() {
    if (FormWinType* open = setupForm()) {
        if (open->window)
            ChooseWindow(open->window);
        return;
    }
    if (PayrollEmployees().empty()) {
        FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                              FormWord) -> FormWord {
            if (message == kFWInit)
                FormWinSetObjTitle(form, kCaption, GetIndNSString(kTitles, kNoEmployeesText));
            return message == kFMAskSave ? 1 : 0;
        };
        int32_t result = 0;
        int dummy = 0;
        FormWinCreate(nullptr, kNoEmployeesForm, std::move(proc), FormDataRef::of(&dummy), 0, nullptr, 0, 0,
                      nullptr, true, &result, FormBuildArgs());
        return;
    }
    auto s = std::make_unique<SetupState>();
    const Prefs* prefs = PrefGetPref();
    // A stored end date of 0 means none was saved, and the system date is used.
    s->endDate = prefs && prefs->ytdEndDate().Get() != 0 ? prefs->ytdEndDate() : GetSystemDate();
    // Must come before the form is created: setupProc reads this state on the init message, and
    // the form's data reference points to it.
    setupState() = std::move(s);
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&SetupState::endDate, QStringLiteral("endDate"), 0));
    FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                          FormWord) { return setupProc(form, message, id); };
    FormWinCreate(nullptr, kSetupForm, std::move(proc), FormDataRef::of(setupState().get()), 0, nullptr, 0, 0,
                  setupState().get(), false, nullptr, std::move(args));
}

// Both menu commands test for a modal key window when they are chosen, not when they are
// registered, and do nothing while one is in front.
void LiabAdjustInitMod() {
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    const auto notModal = [] {
        FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
        return !(key && FormWinIsModal(key));
    };
    handlers.setHandler(QStringLiteral("adjustLiabilities:"), [notModal](int32_t) {
        if (notModal())
            DoLiabAdjust(kLiabUnrecorded, GetSystemDate());
    });
    handlers.setHandler(QStringLiteral("setUpYTDAmounts:"), [notModal](int32_t) {
        if (notModal())
            DoSetupYTD();
    });
    // A stored adjustment opened from a register or a report cannot be edited.
    SetOtherFormOpener(kLiabAdjustView, [](int16_t, std::shared_ptr<TEditType>, uint32_t) -> TFWindowRef {
        // Which stored adjustment was asked for makes no difference here, and the caller gets no
        // window back.
        EditLiabAdjust();
        return nullptr;
    });
}
