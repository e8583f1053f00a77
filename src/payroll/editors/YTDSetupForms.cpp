/*
 * Runs two linked windows: a summary that lists employees with marks for the periods in which
 * year-to-date adjustments were recorded, and an entry window that steps through one employee's
 * adjustments. A summary row opens the entry window through EmpYTDEdit, and moving forward past
 * the as-of date leads back to the summary. Both window procedures hold no data themselves: they
 * look up one static state object per window, which has to be installed before its form is
 * created. Recording goes from the grids' rows through a YTDAdjustment copy to
 * RecordYTDAdjustment, after which an open summary is counted again. Moves that replace the shown
 * adjustment settle unsaved changes first.
 */
#include "payroll/editors/YTDSetupForms.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "forms/FormWindowHost.h"
#include "payroll/items/TitleFont.h"
#include "payroll/paychecks/LiabAdjust.h"
#include "payroll/paychecks/PaidEmployee.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOList.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/RunLoop.h"
#include "core/base/Undo.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/YTDSetup.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransType.h"

#include <memory>

namespace {

constexpr int16_t kSummaryForm = 30600;
constexpr int16_t kAdjustmentPositions = 30230;
constexpr int16_t kSummaryList = 30601;
constexpr int16_t kAsOfLabel = 30609;
constexpr int16_t kOpenButton = 51;
constexpr int16_t kDoneButton = 54;
constexpr int16_t kNameTitle = 30201;
// Button ids are counted within their own window: 51 is Open in the summary and Close here, 54 is
// Done there and Forward here. An id therefore means something only together with the procedure
// that receives it.
constexpr int16_t kForward = 54;
constexpr int16_t kBackward = 55;
constexpr int16_t kCloseButton = 51;
constexpr int16_t kSummaryButton = 52;
constexpr int16_t kRecordButton = 56;
constexpr int16_t kFirstPeriodLabel = 30208; // annual, quarterly, monthly, recorded
constexpr int16_t kWarnings = 2500;
constexpr int16_t kWarnRowWithoutItem = 518;
constexpr int16_t kPayrollWarnings = 10200;
constexpr int16_t kWarnPeriodFixed = 151;
constexpr int16_t kConfirmations = 10210;
constexpr int16_t kLabels = 10100;
// The button handlers answer with these: -2 ends the window, 1 leaves it open, and 0 says the id
// was not one of theirs.
constexpr FormWord kCloseWindow = -2;
constexpr FormWord kKeepWindow = 1;
constexpr int kTitleChars = 25;

struct SummaryState {
    // The period buttons are bound to this field, while the summary keeps its own copy for
    // choosing columns. The two have to be brought together after a click and after a reload.
    int16_t period = kYTDMonthly;
    int32_t curRow = 0;
    YTDSummary summary;
    // Set while a recount is queued, so that a run of notices leads to a single reload.
    bool reloadPending = false;
};

struct AdjustmentState {
    int16_t employee = 0;
    DateType asOf;
    DateType date;
    // The period kind shown (3 for a recorded adjustment) and the one the periods step by.
    int16_t period = kYTDMonthly;
    int16_t periodKind = kYTDMonthly;
    bool forward = true;
    bool fromSummary = true;
    // Set when moving forward has passed the as-of date; a later successful recording then opens
    // the set-up window again.
    bool reopenSetup = false;
    bool showWageBase = false;
    // Decides whether leaving the adjustment asks about saving and whether there is anything to
    // record. The date, the class, stored or deleted rows and a confirmed accounts choice set it.
    bool changed = false;
    // The recorded transaction's number, or 0 while the adjustment is new. freshEdit and
    // findAdjustment both branch on it.
    uint32_t shown = 0;
    int32_t accountsAffected = kYTDChosenAccount;
    int16_t account = 0;
    int16_t clas = 0;
    int16_t employeeClass = 0;
    // The form's size as first laid out, taken at the first resize and used from then on as the
    // smallest size.
    QSizeF laidOut;
    std::vector<YTDAdjustmentRow> wages;
    std::vector<YTDAdjustmentRow> others;
    // The shown adjustment as the transaction engine's buffer: menu items and notices go through it first.
    std::shared_ptr<TEditType> tedit;
};

// The windows are held weakly, so a closed one reads as null here and does not stay alive because
// of this reference.
std::weak_ptr<FormWinType>& summaryRef() {
    static std::weak_ptr<FormWinType> ref;
    return ref;
}

std::weak_ptr<FormWinType>& adjustmentRef() {
    static std::weak_ptr<FormWinType> ref;
    return ref;
}

// The state is not cleared when its window closes; it stays until the next opening replaces it.
// Having a state therefore doesn't prove that a window is open.
std::unique_ptr<SummaryState>& summaryState() {
    static std::unique_ptr<SummaryState> state;
    return state;
}

std::unique_ptr<AdjustmentState>& adjustmentState() {
    static std::unique_ptr<AdjustmentState> state;
    return state;
}

// Form messages carry pointers packed into their integer words. The caller has to know from the
// message which type the word points to, as nothing here checks it.
template <class T>
T* arg(FormWord p) {
    return reinterpret_cast<T*>(p);
}

// Null when no company document is current, so callers test the result before they read or record.
// The document keeps ownership of the connection.
store::TFCoreDataAccess* companyConnection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

QString employeeName(int16_t employee) {
    EdListType* names = EdListTypeToList(kNamesListID);
    return names && employee > 0 ? EdListItemToNSString(names, employee) : QString();
}

// ---- The summary ----------------------------------------------------------------------------------------

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Columns 1 to 12 are months, 13 to 16 quarters, 17 the year and anything else the later ones.
// Column 14, for example, gives 14 - 12 = 2 and so Q2.
QString columnTitle(int column) {
    if (column >= 1 && column <= 12) {
        return AppServices::localizedString(QString::fromLatin1(kMonths[column - 1]));
    }
    if (column >= 13 && column <= 16) {
        return QStringLiteral("Q%1").arg(column - 12);
    }
    return AppServices::localizedString(column == 17 ? QStringLiteral("Year") : QStringLiteral("Later"));
}

// One row of the summary: the employee's name, then each shown period with its mark.
QString summaryRowText(const YTDSummary& s, const YTDSummaryRow& row) {
    QStringList parts{employeeName(row.employee)};
    std::vector<int> columns = YTDVisibleColumns(s.period, s.asOf);
    // Column 18 is added only when something was counted after the as-of date, so the row does not
    // carry an empty "Later" part otherwise.
    if (s.afterTotal > 0) {
        columns.push_back(18);
    }
    for (int column : columns) {
        // A column number of 0 stands for nothing to show and is passed over.
        if (column != 0) {
            const QString mark = YTDCellText(row.count(column));
            parts << columnTitle(column) + QLatin1Char(' ') + (mark.isEmpty() ? QStringLiteral("-") : mark);
        }
    }
    return parts.join(QStringLiteral("    "));
}

// Once any adjustment is counted the period kind can no longer be chosen: the choice is hidden and
// a single label names the kind in use. With a total of 0 it is the other way round.
void showPeriodChoice(FormWinType* form, const SummaryState& s) {
    const bool fixed = s.summary.total > 0;
    for (int16_t id : {int16_t(30602), int16_t(30603), int16_t(30604), int16_t(30605)}) {
        fixed ? FormWinHideObj(form, id) : FormWinShowObj(form, id);
    }
    const int16_t chosen = s.period == kYTDMonthly ? 30606 : s.period == kYTDQuarterly ? 30607 : 30608;
    for (int16_t id : {int16_t(30606), int16_t(30607), int16_t(30608)}) {
        fixed&& id == chosen ? FormWinShowObj(form, id) : FormWinHideObj(form, id);
    }
}

// The summary is built anew for the same date, which would also reset its period kind, so the
// chosen kind is taken from the state and put back before loading. The load comes after that
// because it works on the finished settings. A null form reloads the data without drawing.
void reloadSummary(FormWinType* form, SummaryState& s) {
    const int16_t period = s.period;
    const DateType asOf = s.summary.asOf;
    s.summary = YTDSummaryCreate(asOf);
    s.summary.period = period;
    if (store::TFCoreDataAccess* c = companyConnection()) {
        s.summary.load(*c);
    }
    if (form) {
        showPeriodChoice(form, s);
        FormWinRefresh(form);
    }
}

// Adjustments recorded, changed or deleted anywhere are counted again once the save is over.
void countAgainSoon(FormWinType* form, SummaryState& s, FormWord number) {
    static const FormWord kAdded = GetNotifyEnum(NOTIFY_TRANSADDED);
    static const FormWord kChanged = GetNotifyEnum(NOTIFY_TRANSCHANGED);
    static const FormWord kDeleted = GetNotifyEnum(NOTIFY_TRANSDELETED);
    // Other notices are ignored, and so are further ones while a recount is waiting. Three
    // transactions saved in a row cost one reload, not three.
    if ((number != kAdded && number != kChanged && number != kDeleted) || s.reloadPending) {
        return;
    }
    s.reloadPending = true;
    // The window may be closed before the queued work runs. It is held weakly and compared with
    // the current summary window, so a request left over from an earlier window does nothing.
    RunLoop::performInDefaultMode([weak = FormWinWeakRef(form)] {
        const auto f = weak.lock();
        SummaryState* state = summaryState().get();
        if (f && state && EmpYTDSummaryWindow() == f.get()) {
            state->reloadPending = false;
            reloadSummary(f.get(), *state);
        }
    });
}

void openRow(const SummaryState& s) {
    if (s.curRow < 0 || size_t(s.curRow) >= s.summary.rows.size()) {
        return;
    }
    // The period kind has to reach the preferences before EmpYTDEdit is called, because setUpFor
    // reads it from there and gets no period argument. Preferences are written only when the kind
    // differs.
    if (Prefs* prefs = PrefGetPref(); prefs && prefs->beginBalPeriod() != s.period) {
        prefs->setBeginBalPeriod(uint8_t(s.period));
        PrefsWriteAll(0);
    }
    EmpYTDEdit(s.summary.rows[size_t(s.curRow)].employee, s.summary.asOf, true);
}

FormWord summaryProc(FormWinType* form, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    SummaryState* s = summaryState().get();
    if (!s) {
        return 0;
    }
    switch (message) {
    case kFWInit:
        FormWinSetObjTitle(
            form, kAsOfLabel,
            AppServices::localizedString(QStringLiteral("As of %1")).arg(DateToNSString(s->summary.asOf)));
        reloadSummary(form, *s);
        return 0;
    case kFWRunning:
        FormWinSelectObj(form, kSummaryList, kFocusTypeMove);
        return 0;
    case kFMAskSave:
        return 1;
    case kFMObjChanged:
        // The binding has already put the new choice into s->period. It is copied to the summary,
        // whose period decides the visible columns, and the refresh then redraws the rows from it.
        if (id >= 30602 && id <= 30604) {
            if (s->summary.total > 0) {
                InfoMsg(kPayrollWarnings, kWarnPeriodFixed);
            }
            s->summary.period = s->period;
            FormWinRefresh(form);
        }
        return 0;
    case kFMDefaultAction:
        if (id == kSummaryList) {
            openRow(*s);
            return 1;
        }
        return 0;
    case kFMObjCommand:
        if (id == kOpenButton) {
            openRow(*s);
            return kKeepWindow;
        }
        return id == kDoneButton ? kCloseWindow : 0;
    // The list asks for its contents in two messages: 15 wants the number of rows, and 14 wants
    // the text of the zero-based row in d1, written to the string that d2 points to. A row out of
    // range leaves that string as it was.
    case kFMObjMsg14:
        if (id == kSummaryList) {
            const auto row = int32_t(d1);
            if (auto* text = arg<QString>(d2); text && row >= 0 && size_t(row) < s->summary.rows.size()) {
                *text = summaryRowText(s->summary, s->summary.rows[size_t(row)]);
            }
        }
        return 0;
    case kFMObjMsg15:
        return id == kSummaryList ? FormWord(s->summary.rows.size()) : 0;
    case kFWNotice:
        countAgainSoon(form, *s, d1);
        return 0;
    default:
        return 0;
    }
}

// ---- The adjustment's grids -----------------------------------------------------------------------------

std::vector<YTDAdjustmentRow>* rowsOf(PeloraTable* table, bool wages) {
    (void)table;
    // The rows live in the shared state, not in the table, so the flag alone picks the vector.
    // With no state the result is null and gridProc answers 0.
    AdjustmentState* a = adjustmentState().get();
    return a ? (wages ? &a->wages : &a->others) : nullptr;
}

// An empty balance equals only another empty one. The emptiness test comes first, so BalCompare
// runs only when both hold a value.
bool sameBal(const BalType& a, const BalType& b) {
    return a.IsEmpty() == b.IsEmpty() && (a.IsEmpty() || BalCompare(a, b) == 0);
}

// The autoWageBase flag is left out here, so a caller that cares about it has to compare it
// separately.
bool sameRow(const YTDAdjustmentRow& a, const YTDAdjustmentRow& b) {
    return a.payItem == b.payItem && sameBal(a.amount, b.amount) && sameBal(a.hours, b.hours) &&
           sameBal(a.wageBase, b.wageBase);
}

// After a change the other items' wage bases follow the rows.
void updateWageBases() {
    AdjustmentState* a = adjustmentState().get();
    store::TFCoreDataAccess* c = companyConnection();
    if (!a || !c) {
        return;
    }
    // The figuring runs on a copy of the employee and both sets of rows, and only the other items
    // are taken back. The wage rows are input and stay as they are.
    YTDAdjustment figured;
    figured.employee = a->employee;
    figured.wages = a->wages;
    figured.others = a->others;
    YTDUpdateWageBases(*c, figured);
    a->others = std::move(figured.others);
    if (FormWinType* form = EmpYTDAdjustmentWindow()) {
        auto* other = dynamic_cast<FOTable*>(FormWinGetObj(form, 30204));
        if (other && other->peloraTable()) {
            TableInval(other->peloraTable());
        }
    }
}

FormWord gridProc(PeloraTable* table, int16_t message, FormWord p1, FormWord p2, bool wages) {
    // Building is handled before the rows are looked up, since it needs no state and may come
    // without a table, in which case it just answers 1.
    if (message == TableMsg::kBuild) {
        if (!table) {
            return 1;
        }
        // Both grids begin with the pay item and the amount; the third column is hours for wages
        // and the wage base for other items. That third place is index 2 counted from zero, which
        // kWageBaseColumn relies on, so a column added before it would have to move that constant
        // too.
        std::vector<TableBinding> bindings{
            {69, FODataBinder::dataBinderWithData(&YTDAdjustmentRow::payItem, QStringLiteral("payItem"))},
            {11, FODataBinder::dataBinderWithData(&YTDAdjustmentRow::amount, QStringLiteral("amt"))}};
        if (wages) {
            bindings.push_back(
                {18, FODataBinder::dataBinderWithData(&YTDAdjustmentRow::hours, QStringLiteral("hours"))});
        } else {
            bindings.push_back({11, FODataBinder::dataBinderWithData(&YTDAdjustmentRow::wageBase,
                                                                     QStringLiteral("wageBase"))});
        }
        return TableSetOffsets(table, int32_t(p1), bindings);
    }
    std::vector<YTDAdjustmentRow>* rows = rowsOf(table, wages);
    if (!rows) {
        return 0;
    }
    auto has = [&](FormWord row) { return row >= 0 && size_t(row) < rows->size(); };
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows->size());
    case TableMsg::kReadRow:
        // A row beyond the end is answered with a blank one, so the grid does not keep values from
        // an earlier read.
        if (auto* r = TableRowOf<YTDAdjustmentRow>(p2)) {
            *r = has(p1) ? (*rows)[size_t(p1)] : YTDAdjustmentRow{};
        }
        return 0;
    case TableMsg::kStoreRow:
        if (const auto* r = TableRowOf<YTDAdjustmentRow>(p2); r && has(p1)) {
            // Signs are dropped on the way in, so -120.00 is kept as 120.00. Empty hours stay
            // empty and are not put through Abs.
            YTDAdjustmentRow stored = *r;
            stored.amount = r->amount.Abs();
            stored.hours = r->hours.IsEmpty() ? r->hours : r->hours.Abs();
            YTDAdjustmentRow& row = (*rows)[size_t(p1)];
            // An empty wage base is worked out again; one typed over the worked-out one is kept.
            stored.autoWageBase =
                stored.wageBase.IsEmpty() || (row.autoWageBase && sameBal(row.wageBase, stored.wageBase));
            // Storing a row without a real difference leaves the adjustment unchanged, so merely
            // passing through it raises no save question. With a worked-out wage base of 500,
            // storing 500 keeps it automatic, 480 makes it the user's own, and clearing it makes
            // it automatic again. The flag is compared here because sameRow ignores it.
            if (!sameRow(row, stored) || stored.autoWageBase != row.autoWageBase) {
                row = stored;
                adjustmentState()->changed = true;
                updateWageBases();
            }
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows: {
        // The position is clamped to the existing rows and at least one row is added: with 3 rows,
        // position 9 and count 0 insert one blank row at the end. Blank rows don't mark the
        // adjustment as changed; storing something in them does.
        const auto at = size_t(std::clamp<FormWord>(p1, 0, FormWord(rows->size())));
        rows->insert(rows->begin() + qsizetype(at), size_t(std::max<FormWord>(p2, 1)), YTDAdjustmentRow{});
        return 1;
    }
    case TableMsg::kDeleteRows:
        if (has(p1)) {
            rows->erase(rows->begin() + qsizetype(p1));
            adjustmentState()->changed = true;
            updateWageBases();
        }
        return 1;
    case TableMsg::kValidateRow: {
        const auto* r = TableRowOf<YTDAdjustmentRow>(p2);
        // Answering 1 after the warning keeps the user on the row; 0 lets the row be left.
        if (r && !YTDRowMayBeLeft(*r)) {
            WarnMsg(kWarnings, kWarnRowWithoutItem, nullptr);
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

FormBuildArgs adjustmentArgs() {
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&AdjustmentState::date, QStringLiteral("date"), 0));
    args.tag(17).binder(FODataBinder::dataBinderWithData(&AdjustmentState::clas, QStringLiteral("clas"), 0));
    // The two grids have the same tag and differ only by their order: wages first, then the other
    // items. The flag is captured by value because the procedure outlives the loop. No state is
    // captured, so the same grids go on working when the window passes to another employee.
    for (bool wages : {true, false}) {
        FOTableBody body;
        body.proc = [wages](PeloraTable* table, int16_t message, FormWord p1, FormWord p2) {
            return gridProc(table, message, p1, p2, wages);
        };
        body.rowPrototype = std::make_shared<TableRow<YTDAdjustmentRow>>();
        args.tag(9).word(int32_t(sizeof(YTDAdjustmentRow))).procedure(body).procedure(FOTableClientProc());
    }
    return args;
}

// ---- Accounts affected ----------------------------------------------------------------------------------

constexpr int16_t kAccountsForm = 30260;
constexpr int16_t kAccountsButton = 30205;
constexpr int16_t kAccountField = 30264;
constexpr int16_t kAccountLabel = 30265;
constexpr int16_t kWarnNoAccount = 30;
constexpr int16_t kQuestions = 10220;

struct AccountsChoice {
    int32_t accntsAffected = kYTDChosenAccount;
    int16_t payrollAccnt = 0;
};

// The account can be edited only for the chosen-account option, the one case in which recording
// needs it.
void enableAccount(FormWinType* form, const AccountsChoice& choice) {
    for (int16_t id : {kAccountField, kAccountLabel}) {
        choice.accntsAffected == kYTDChosenAccount ? FormWinEnableObj(form, id) : FormWinDisableObj(form, id);
    }
}

// The preferences of the choice made the default.
void storeDefault(const AccountsChoice& c) {
    Prefs* prefs = PrefGetPref();
    if (!prefs) {
        return;
    }
    // Three options are kept in two flags, and setUpFor reads them back: no accounts gives true
    // and false, the equity account false and true, the chosen account false and false. The stored
    // payroll account is replaced only in the last case, so picking another option does not lose
    // it.
    prefs->setBeginBalAffectNoAccnts(c.accntsAffected == kYTDNoAccounts);
    prefs->setBeginBalSrcIsEquity(c.accntsAffected == kYTDEquityAccount);
    if (c.accntsAffected == kYTDChosenAccount) {
        prefs->setPayrollAccnt(c.payrollAccnt);
    }
    PrefsWriteAll(0);
}

// The accounts-affected dialog over the window's choice; false when it was cancelled.
bool doAffectAccnts(AdjustmentState& a) {
    // The dialog edits a copy, so cancelling leaves the window's own choice untouched.
    AccountsChoice choice{a.accountsAffected, a.account};
    if (choice.payrollAccnt == 0) {
        if (const Prefs* prefs = PrefGetPref()) {
            choice.payrollAccnt = prefs->payrollAccnt();
        }
    }
    // Taken after the account was filled in from the preferences, so that filling does not count
    // as a change by the user.
    const AccountsChoice before = choice;
    FormBuildArgs args;
    // Three option buttons share one field, and the binding keeps them exclusive. Their ids are
    // 30261 to 30263, the range the procedure watches.
    for (int k = 0; k < 3; ++k) {
        args.tag(24).binder(FODataBinder::dataBinderWithData(&AccountsChoice::accntsAffected,
                                                             QStringLiteral("accntsAffected"), 0));
    }
    args.tag(5).binder(
        FODataBinder::dataBinderWithData(&AccountsChoice::payrollAccnt, QStringLiteral("payrollAccnt"), 0));
    FormWinProc proc = [&choice](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                                 FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            enableAccount(form, choice);
            return 0;
        case kFMObjChanged:
            if (id >= 30261 && id <= 30263) {
                enableAccount(form, choice);
            }
            return 0;
        // Answering 1 refuses the OK: the chosen-account option can't be accepted while the
        // account is still 0.
        case kFMValidateForm:
            if (choice.accntsAffected == kYTDChosenAccount && choice.payrollAccnt == 0) {
                FormWinWarnMsg(form, kAccountField, kPayrollWarnings, kWarnNoAccount);
                return 1;
            }
            return 0;
        case kFMAskSave:
            return 1;
        default:
            return 0;
        }
    };
    // The result is read as soon as FormWinCreate returns, so the dialog has to run to its end
    // inside that call. The procedure depends on this too, as it refers to the local choice.
    int32_t result = 0;
    FormWinCreate(nullptr, kAccountsForm, std::move(proc), FormDataRef::of(&choice), 0, nullptr, 0, 0,
                  &choice, true, &result, std::move(args));
    if (result != kOKButtonID) {
        return false;
    }
    // Noted only after OK, so a cancelled first question comes up again at the next recording.
    if (Prefs* prefs = PrefGetPref()) {
        prefs->setHaveShownAffectAccnts(true);
    }
    const bool changed =
        choice.accntsAffected != before.accntsAffected || choice.payrollAccnt != before.payrollAccnt;
    // Making the choice the default is offered only when it differs. The other branch still writes
    // the preferences, because the flag set just above has to be stored either way; storeDefault
    // does its own writing.
    if (changed && YesNoMsg(kQuestions, 14, 19, false)) {
        storeDefault(choice);
    } else {
        PrefsWriteAll(0);
    }
    a.accountsAffected = choice.accntsAffected;
    a.account = choice.payrollAccnt;
    return true;
}

// ---- The adjustment window ------------------------------------------------------------------------------

constexpr int16_t kShowWageBase = 30206;
constexpr int16_t kHideWageBase = 30207;
constexpr int16_t kOtherLabel = 30212;
constexpr int16_t kClassLabel = 30213;
constexpr int16_t kClassField = 30214;
constexpr int16_t kWageGrid = 30203;
constexpr int16_t kOtherGrid = 30204;
constexpr int16_t kWageBaseColumn = 2;
constexpr int16_t kSaveCommand = 110;
constexpr int16_t kNewCommand = 116;
constexpr int16_t kMemorizeCommand = 253;
constexpr int16_t kTransferCommand = 910;
constexpr FormWord kNotSaved = 3;

bool usesClasses() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->useClasses();
}

void setNewTitle(FormWinType* form, const AdjustmentState& a) {
    QString name = employeeName(a.employee);
    // A name of more than 25 characters is cut to 21 plus three dots, so one of 26 ends up as 24.
    // One of exactly 25 stays whole.
    if (name.size() > kTitleChars) {
        name = name.left(21) + QStringLiteral("...");
    }
    FormWinSetObjTitle(form, kNameTitle, name);
    // The title's year comes from the as-of date; the adjustment's own date is used when that one
    // is not legal.
    const DateType yearOf = LegalDate(a.asOf, false) ? a.asOf : a.date;
    QString title = GetIndNSString(kLabels, 4);
    // The name is filled in last, so a percent sign with a digit inside it is not taken for a
    // placeholder. Without a label text the name alone is the title.
    title = title.isEmpty() ? name : title.arg(yearOf.GetFullYear()).arg(name);
    FormWinSetTitle(form, title);
    // The four labels have consecutive ids in the order of the period values, so the recorded
    // kind, 3, shows 30208 + 3 = 30211 and hides the others.
    for (int16_t k = 0; k < 4; ++k) {
        k == a.period ? FormWinShowObj(form, int16_t(kFirstPeriodLabel + k))
                      : FormWinHideObj(form, int16_t(kFirstPeriodLabel + k));
    }
}

// The column and the two buttons change together: whichever button is visible offers the opposite
// of the present state.
void showWageBaseColumn(FormWinType* form, const AdjustmentState& a) {
    if (PeloraTable* grid = FormTableGrid(form, kOtherGrid)) {
        a.showWageBase ? TableShowColumn(grid, kWageBaseColumn) : TableHideColumn(grid, kWageBaseColumn);
    }
    FormWinShowObj(form, a.showWageBase ? kHideWageBase : kShowWageBase);
    FormWinHideObj(form, a.showWageBase ? kShowWageBase : kHideWageBase);
}

void showClassField(FormWinType* form) {
    usesClasses() ? FormWinShowMultObj(form, {kClassLabel, kClassField})
                  : FormWinHideMultObj(form, {kClassLabel, kClassField});
}

// The rows may have been replaced as a whole, with another number of them, so both grids are set
// up again and not just repainted.
void redraw(FormWinType* form, const AdjustmentState& a) {
    setNewTitle(form, a);
    PostTableReInit(form, kWageGrid);
    PostTableReInit(form, kOtherGrid);
    FormWinRefresh(form);
}

// The members are filled by position, so this order has to match the declaration of YTDAdjustment.
// The rows are copied, and work on the result does not touch the window until it is moved back.
YTDAdjustment adjustmentOf(const AdjustmentState& a) {
    return YTDAdjustment{a.shown,   a.employee, a.date,  a.accountsAffected,
                         a.account, a.clas,     a.wages, a.others};
}

// The engine's buffer of the shown adjustment: the recorded one read from the store, else an empty one of
// view 22, on the company's connection.
void freshEdit(AdjustmentState& a) {
    store::TFCoreDataAccess* c = companyConnection();
    auto edit = std::shared_ptr<TEditType>(NewTEditType());
    if (!c || !edit) {
        a.tedit.reset();
        return;
    }
    // Three cases lead to an empty buffer: nothing is recorded yet, the read failed, or it brought
    // no transaction. The menu code can then rely on the view being set.
    if (a.shown == 0 || !FillTEditBuffer(*c, a.shown, *edit, 1, false) || !edit->newT) {
        edit->view = edit->oldView = kYTDAdjustmentView;
        edit->recMode = 0;
        edit->newT = NewTransType();
        if (edit->newT) {
            // The old transaction is a separate copy, so edits to the new one do not alter what it
            // is compared with.
            edit->oldT = std::make_shared<TransType>(*edit->newT);
        }
    }
    // The document owns its connection; the buffer only uses it.
    edit->connection = std::shared_ptr<store::TFCoreDataAccess>(std::shared_ptr<void>(), c);
    a.tedit = std::move(edit);
}

// A new adjustment of the period ending on the date: the employee's standing items.
void startNew(FormWinType* form, AdjustmentState& a, DateType date) {
    // The number has to be cleared before freshEdit, which would otherwise read the previously
    // shown transaction into the buffer.
    a.shown = 0;
    freshEdit(a);
    a.period = a.periodKind;
    a.date = date;
    a.changed = false;
    // Taken after the number and date are set, because the item and wage base calls work from this
    // copy.
    YTDAdjustment rows = adjustmentOf(a);
    if (store::TFCoreDataAccess* c = companyConnection()) {
        YTDInitialRows(*c, rows);
        YTDUpdateWageBases(*c, rows);
    }
    a.wages = std::move(rows.wages);
    a.others = std::move(rows.others);
    a.clas = usesClasses() ? a.employeeClass : int16_t(0);
    // A null form fills the state without drawing, for a caller that redraws once at the end.
    if (form) {
        redraw(form, a);
    }
}

// A recorded adjustment: its rows and the accounts it affects; the window no longer counts as opened from
// the summary.
bool loadShown(FormWinType* form, AdjustmentState& a, uint32_t master) {
    store::TFCoreDataAccess* c = companyConnection();
    // Loaded into a separate object first, so a failed load leaves the shown adjustment as it was
    // and the caller can fall back to a new one.
    YTDAdjustment loaded;
    if (!c || !YTDLoadAdjustment(*c, master, loaded)) {
        return false;
    }
    a.shown = master;
    freshEdit(a);
    a.period = kYTDRecorded;
    a.date = loaded.date;
    a.clas = loaded.clas;
    a.accountsAffected = loaded.accountsAffected;
    // An adjustment that affects no account or the equity account keeps the window's present
    // account, so it is still offered if the option is switched back.
    if (loaded.accountsAffected == kYTDChosenAccount) {
        a.account = loaded.account;
    }
    a.wages = std::move(loaded.wages);
    a.others = std::move(loaded.others);
    a.fromSummary = false;
    a.changed = false;
    if (form) {
        redraw(form, a);
    }
    return true;
}

// The recorded adjustment nearest in the direction: from a recorded one the next other one, from a new
// one any on its date too.
uint32_t findAdjustment(const AdjustmentState& a, bool forward) {
    store::TFCoreDataAccess* c = companyConnection();
    return c ? GetBeginBalTx(*c, a.employee, a.date, forward, a.shown != 0) : 0;
}

// Back to the set-up window, which opens the summary again.
void reopenSummary(DateType) {
    // Queued, not called directly, because the callers are still handling a message of the window
    // that is about to close.
    RunLoop::performInDefaultMode([] { DoSetupYTD(); });
}

// The order matters. The field being typed in is validated first, as its value may be what sets
// the changed flag. The accounts question comes next, so it can appear even when there is nothing
// to record, and cancelling it stops the recording. True means the window may move on, including
// the case where nothing had changed.
bool recordAdjustment(FormWinType* form, AdjustmentState& a) {
    if (!FormWinValidateCurObj(form, true, true)) {
        return false;
    }
    // The first adjustment ever asks which accounts the adjustments affect.
    if (const Prefs* prefs = PrefGetPref(); prefs && !prefs->haveShownAffectAccnts() && !doAffectAccnts(a)) {
        return false;
    }
    if (!a.changed) {
        return true;
    }
    store::TFCoreDataAccess* c = companyConnection();
    if (!c) {
        return false;
    }
    const int32_t recorded =
        RecordYTDAdjustment(*c, adjustmentOf(a), [] { return ConfirmMsg(kConfirmations, 6, 7); });
    // Zero or less means nothing was recorded. The changed flag stays set, so the entries are kept
    // and leaving asks about them again.
    if (recorded <= 0) {
        return false;
    }
    TFAlerts::TFBeep(AlertSound::kRecord);
    // The new number goes in before freshEdit, which then reads the recorded transaction into the
    // buffer in place of the empty one.
    a.shown = uint32_t(recorded);
    freshEdit(a);
    a.period = kYTDRecorded;
    a.changed = false;
    if (FormWinType* summary = EmpYTDSummaryWindow(); summary && summaryState()) {
        reloadSummary(summary, *summaryState());
    }
    if (a.reopenSetup) {
        reopenSummary(a.asOf);
    }
    return true;
}

// Unsaved changes before the window moves on: yes records them, no drops them, cancel stays.
bool settle(FormWinType* form, AdjustmentState& a) {
    // The field being typed in counts.
    if (!FormWinValidateCurObj(form, true, true)) {
        return false;
    }
    if (!a.changed) {
        return true;
    }
    const int16_t answer = YesNoCancelMsg(kQuestions, 14, 15, true, FormWinGetWindow(form));
    // A yes whose recording fails also keeps the window where it is. A no leaves the changed flag
    // alone; loading or starting the next adjustment clears it.
    return answer == 1 ? recordAdjustment(form, a) : answer == 0;
}

// Recorded adjustments come before new ones: a new period is started only if none is found in that
// direction or the found one can't be loaded. Callers settle or record first, because the rows
// shown here are replaced without a question.
FormWord navigate(FormWinType* form, AdjustmentState& a, bool forward) {
    a.forward = forward;
    if (const uint32_t found = findAdjustment(a, forward); found && loadShown(form, a, found)) {
        return kKeepWindow;
    }
    if (forward) {
        // At or past the as-of date there is no further period to enter, so the way forward ends
        // in the set-up window and this one closes.
        if (a.date >= a.asOf) {
            a.reopenSetup = true;
            reopenSummary(a.asOf);
            return kCloseWindow;
        }
        startNew(form, a, YTDPeriodDate(a.periodKind, true, a.date, a.asOf));
        return kKeepWindow;
    }
    const DateType back = YTDPeriodDate(a.periodKind, false, a.date, a.asOf);
    // The step back must land after 1 January of the as-of year. With an as-of date in June 2004,
    // a step to 31 December 2003 beeps and leaves the present adjustment in place.
    if (back <= DateType(1, 1, a.asOf.GetYear())) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return kKeepWindow;
    }
    startNew(form, a, back);
    return kKeepWindow;
}

void toggleWageBase(FormWinType* form, AdjustmentState& a, bool show) {
    // Only showing the column asks for confirmation; hiding it doesn't. The choice reaches the
    // preferences when the window closes.
    if (show && !ConfirmMsg(kConfirmations, 4, 5, FormWinGetWindow(form))) {
        return;
    }
    a.showWageBase = show;
    showWageBaseColumn(form, a);
}

FormWord objectCommand(FormWinType* form, AdjustmentState& a, int16_t id) {
    switch (id) {
    case kForward:
    case kBackward:
        return settle(form, a) ? navigate(form, a, id == kForward) : kKeepWindow;
    case kSummaryButton:
        // Loading a recorded adjustment clears fromSummary, and from then on this button does
        // nothing.
        if (a.fromSummary && settle(form, a)) {
            reopenSummary(a.asOf);
            return kCloseWindow;
        }
        return kKeepWindow;
    case kAccountsButton:
        // The accounts are recorded with the adjustment, so an accepted dialog counts as a change
        // even if the same option was confirmed.
        if (doAffectAccnts(a)) {
            a.changed = true;
        }
        return kKeepWindow;
    case kShowWageBase:
    case kHideWageBase:
        toggleWageBase(form, a, id == kShowWageBase);
        return kKeepWindow;
    case kRecordButton:
        // Recording succeeds at once when nothing has changed, so the button then simply moves
        // forward. After a real recording the number is set, and the search looks for the next
        // other adjustment.
        if (recordAdjustment(form, a)) {
            a.forward = true;
            return navigate(form, a, true);
        }
        return kKeepWindow;
    case kCloseButton:
        return settle(form, a) ? kCloseWindow : kKeepWindow;
    default:
        return 0;
    }
}

// Payroll items changed, deleted or merged elsewhere, the employee changed or deleted, classes turned on
// or off.
FormWord notice(FormWinType* form, AdjustmentState& a, FormWord number, const FormNotify* n) {
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kListMerged = GetNotifyEnum(u"NOTIFY_EDLISTMERGED");
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    if (number == kPrefsChanged) {
        // Classes may have been switched on or off, so the label and field are shown or hidden
        // again at once.
        showClassField(form);
        return 0;
    }
    // What the window does not follow itself goes to the transaction forms' default handling.
    const auto byDefault = [&] {
        if (a.tedit && n) {
            TEditNotice en;
            en.number = int16_t(number);
            en.lData1 = int32_t(n->lData1);
            en.lData2 = int32_t(n->lData2);
            TEditDefNotifyProc(FormWinGetWindow(form), *a.tedit, en, nullptr);
        }
        return FormWord(0);
    };
    if (!n || (number != kListChanged && number != kListDeleted && number != kListMerged)) {
        return byDefault();
    }
    // One word carries both numbers, the list in the low 16 bits and the record in the high 16.
    // 0x00050002, for example, is record 5 of list 2.
    const auto list = int16_t(n->lData1 & 0xFFFF);
    const auto recNum = int16_t(uint32_t(n->lData1) >> 16);
    if (list == kNamesListID && recNum == a.employee) {
        // A change may be a new name, so the title is set again. A merge takes the same way as a
        // deletion, because this record number no longer stands for the employee.
        if (number == kListChanged) {
            setNewTitle(form, a);
            return 0;
        }
        // The employee is gone: so is the window.
        RunLoop::performInDefaultMode([weak = FormWinWeakRef(form)] {
            if (const auto f = weak.lock()) {
                FormWinClose(f.get(), kFormDontSave, kFormClose);
            }
        });
        return 0;
    }
    if (list != kPayItemsListID) {
        return byDefault();
    }
    bool touched = false;
    for (auto* rows : {&a.wages, &a.others}) {
        // A deleted item takes its rows out of both grids. A merged one keeps them but points them
        // at the surviving item in lData2. A changed one only needs redrawing.
        if (number == kListDeleted) {
            touched |=
                std::erase_if(*rows, [recNum](const YTDAdjustmentRow& r) { return r.payItem == recNum; }) > 0;
            continue;
        }
        for (YTDAdjustmentRow& r : *rows) {
            if (r.payItem == recNum) {
                touched = true;
                if (number == kListMerged) {
                    r.payItem = int16_t(n->lData2);
                }
            }
        }
    }
    // The grids are set up again only if a row used the item, so changes to unrelated payroll
    // items do not disturb the entry.
    if (touched) {
        PostTableReInit(form, kWageGrid);
        PostTableReInit(form, kOtherGrid);
    }
    return 0;
}

// Both grids take the room a larger window gives, sharing the height; the buttons follow the right edge.
FormWord willResize(FormWinType* form, AdjustmentState& a, FormWord d1) {
    FormMgr* fm = FormWinGetMgr(form);
    const auto* size = reinterpret_cast<const QSizeF*>(d1);
    if (!fm || !size) {
        return 0;
    }
    if (a.laidOut.isEmpty()) {
        a.laidOut = CalcCurFormSize(fm);
    }
    // Neither side goes below the first layout: a narrower request is raised to that width while
    // the height may still grow.
    const QSizeF wanted = size->expandedTo(a.laidOut);
    const QSizeF current = FormMgrGetSize(fm);
    const double dx = std::trunc(wanted.width() - current.width());
    const double dy = std::trunc(wanted.height() - current.height());
    // The upper grid gets the whole part of half the extra height and the lower one the rest, so
    // nothing is lost on odd numbers. With 51 extra, the upper grows by 25, the lower moves down
    // by 25 and grows by 26.
    const double upper = std::trunc(dy / 2);
    for (int16_t id : {kForward, kBackward, kCloseButton, kSummaryButton, kRecordButton, kAccountsButton,
                       kShowWageBase, kHideWageBase}) {
        FMOffsetObjRect(fm, id, dx, 0);
    }
    FMResizeObjRect(fm, kWageGrid, dx, upper);
    FMOffsetObjRect(fm, kOtherLabel, 0, upper);
    FMOffsetObjRect(fm, kOtherGrid, 0, upper);
    FMResizeObjRect(fm, kOtherGrid, dx, dy - upper);
    FormMgrInval(fm);
    // Set from the truncated differences, not from the wanted size, so the form's size agrees with
    // how far its objects were moved.
    FormMgrSetSize(fm, QSizeF(current.width() + dx, current.height() + dy));
    return 1;
}

// Save (110) while changed, New (116) while the window is the summary's; Memorize and the transfer never;
// nothing while another window is modal.
// What a view-22 transaction form answers, then the window's own: Save while changed, New while opened from
// the summary, never Memorize or the transfer; while another window is modal the form's answer stands.
FormWord validateMenuItem(FormWinType* form, const AdjustmentState& a, FormWord d1) {
    const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
    if (!item) {
        return 0;
    }
    // Used when the message brings a tag but no menu item, since the validation works on an item
    // object.
    TFTagItem tagged(int(item->tag));
    const bool editor =
        a.tedit && TEditNS::validateUserInterfaceItem(*a.tedit, item->item ? *item->item : tagged);
    FormWinType* key = FormWinFromWindow(TFFormWindowHost().keyWindow());
    if (key && key != form && FormWinIsModal(key)) {
        return editor ? 1 : 0;
    }
    switch (item->tag) {
    case kSaveCommand:
        // Either ground is enough: the window's own changes or the transaction form's answer.
        return a.changed || editor ? 1 : 0;
    case kNewCommand:
        return a.fromSummary || editor ? 1 : 0;
    case kMemorizeCommand:
    case kTransferCommand:
        return 0;
    default:
        return editor ? 1 : 0;
    }
}

// Declared ahead because menuCommand starts the window again after a deletion, while the
// definition needs setUpFor's neighbours further down.
void startOnFirst(FormWinType* form, AdjustmentState& a);

FormWord menuCommand(FormWinType* form, AdjustmentState& a, FormWord command) {
    switch (int32_t(command)) {
    case kSaveCommand:
        // The command counts as handled even when recording was refused or cancelled; the refresh
        // shows whatever state is left.
        recordAdjustment(form, a);
        FormWinRefresh(form);
        return 1;
    case kNewCommand:
        if (settle(form, a)) {
            // A new adjustment of a date the user types.
            startNew(form, a, DateType());
        }
        return 1;
    default: {
        const bool acted = a.tedit && TEditDoMenuCommand(int32_t(command), FormWinGetWindow(form), *a.tedit);
        // A recorded adjustment deleted from here: the window starts again on the year's first.
        YTDAdjustment still;
        // The engine's command does not say what it did, so a deletion is recognised by trying to
        // load the shown adjustment again. If that fails the window starts over and an open
        // summary is recounted, because both still showed the deleted one.
        store::TFCoreDataAccess* c = companyConnection();
        if (acted && a.shown != 0 && c && !YTDLoadAdjustment(*c, a.shown, still)) {
            startOnFirst(form, a);
            if (FormWinType* summary = EmpYTDSummaryWindow(); summary && summaryState()) {
                reloadSummary(summary, *summaryState());
            }
        }
        return acted ? 1 : 0;
    }
    }
}

FormWord askSave(FormWinType* form, FormWord ask) {
    // With 0 in the message's second word no question is put and the answer is to save.
    if (ask == 0) {
        return 1;
    }
    const int16_t answer = YesNoCancelMsg(kQuestions, 14, 15, true, FormWinGetWindow(form));
    // The form expects 1 to save, 0 to drop the changes and 2 to stay. Any answer other than yes
    // or no counts as cancel.
    return answer == 1 ? 1 : answer == 0 ? 0 : 2;
}

// The window's state for an employee's adjustments as of the date, from the preferences.
void setUpFor(AdjustmentState& a, int16_t employee, DateType asOf, bool fromSummary) {
    a.employee = employee;
    a.asOf = asOf;
    a.fromSummary = fromSummary;
    a.reopenSetup = false;
    a.forward = true;
    const Prefs* prefs = PrefGetPref();
    // A stored value above the monthly kind is taken as monthly, because the recorded kind
    // describes a loaded adjustment and can't be stepped by.
    a.periodKind =
        prefs ? int16_t(std::min<int>(prefs->beginBalPeriod(), kYTDMonthly)) : int16_t(kYTDMonthly);
    a.period = a.periodKind;
    a.showWageBase = prefs && prefs->showWageBase();
    // The no-accounts flag is tested first and wins if both flags are set; with neither, or
    // without preferences, the chosen account applies.
    a.accountsAffected = prefs && prefs->beginBalAffectNoAccnts() ? kYTDNoAccounts
                         : prefs && prefs->beginBalSrcIsEquity()  ? kYTDEquityAccount
                                                                  : kYTDChosenAccount;
    a.account = prefs ? prefs->payrollAccnt() : int16_t(0);
    // Cleared first because the state may have served another employee, whose class would
    // otherwise remain if this one can't be set.
    a.employeeClass = 0;
    if (store::TFCoreDataAccess* c = companyConnection()) {
        CPaidEmployee paid(c);
        if (paid.SetCurEmp(employee)) {
            a.employeeClass = paid.Clas();
        }
    }
}

// The first recorded adjustment of the year, else the first period to enter.
void startOnFirst(FormWinType* form, AdjustmentState& a) {
    a.shown = 0;
    // The search starts from the last day of the previous year with no adjustment shown. For an
    // as-of date of 30 June 2004 that is 31 December 2003, so adjustments from January on lie
    // ahead. The date is only a starting point and is replaced in both cases below.
    a.date = DateType(31, 12, a.asOf.GetYear() - 1);
    if (const uint32_t found = findAdjustment(a, true); !found || !loadShown(nullptr, a, found)) {
        startNew(nullptr, a, YTDFirstAdjustmentDate(a.periodKind, a.asOf));
    }
    // Both calls above get a null form, so the window is drawn once here with the final state.
    redraw(form, a);
}

void opened(FormWinType* form, AdjustmentState& a) {
    payroll::UseEmployeeTitleFont(form, kNameTitle);
    showWageBaseColumn(form, a);
    showClassField(form);
    startOnFirst(form, a);
}

void closed(AdjustmentState& a) {
    // Gives back what opened took with UseEmployeeTitleFont; the two calls belong together, one
    // for each window.
    payroll::ReleaseEmployeeTitleFont();
    // The buffer holds objects of the company's connection, which may close after the window.
    a.tedit.reset();
    if (Prefs* prefs = PrefGetPref(); prefs && prefs->showWageBase() != a.showWageBase) {
        prefs->setShowWageBase(a.showWageBase);
        PrefsWriteAll(0);
    }
}

FormWord adjustmentProc(FormWinType* form, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    AdjustmentState* a = adjustmentState().get();
    if (!a) {
        return 0;
    }
    switch (message) {
    case kFWInit:
        opened(form, *a);
        return 0;
    case kFWDeleted:
        closed(*a);
        return 0;
    case kFMIsDirty:
        return a->changed ? 1 : 0;
    // Only the date and the class are noted here. The grids set the flag themselves in gridProc,
    // after comparing the old row with the new one.
    case kFMObjChanged:
        if (id == 30202 || id == kClassField) {
            a->changed = true;
        }
        return 0;
    case kFMAskSave:
        return askSave(form, d2);
    case kFMSave:
        // The form takes 0 as saved; the other value tells it that the adjustment is still
        // unrecorded.
        return recordAdjustment(form, *a) ? 0 : kNotSaved;
    case kFMObjCommand:
        return objectCommand(form, *a, id);
    case kFWNotice:
        return notice(form, *a, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMWillResize:
        return willResize(form, *a, d1);
    case kFMValidateMenuItem:
        return validateMenuItem(form, *a, d1);
    case kFMMenuCommand:
        return menuCommand(form, *a, d1);
    default:
        return 0;
    }
}

} // namespace

FormWinType* EmpYTDSummaryWindow() {
    // The pointer is borrowed and null once the window is gone, so ask again after anything that
    // may close it.
    return summaryRef().lock().get();
}

QString EmpYTDSummaryRowText(int row) {
    // The state is used only while the window exists, because it outlives a closed window and
    // would give stale rows.
    const SummaryState* s = EmpYTDSummaryWindow() ? summaryState().get() : nullptr;
    if (!s || row < 0 || size_t(row) >= s->summary.rows.size()) {
        return QString();
    }
    return summaryRowText(s->summary, s->summary.rows[size_t(row)]);
}

FormWinType* EmpYTDAdjustmentWindow() {
    return adjustmentRef().lock().get();
}

FormWinType* DoEmpYTD(DateType asOf) {
    // An open summary is brought forward as it is, and the date passed in is then ignored.
    if (FormWinType* open = EmpYTDSummaryWindow()) {
        SelectReferencedWindow(FormWinGetWindow(open));
        return open;
    }
    if (!PayStartupItemsExist()) {
        SetStartupPayItem();
    }
    auto state = std::make_unique<SummaryState>();
    state->summary = YTDSummaryCreate(asOf);
    state->period = state->summary.period;
    // Installed before the form is created, because the bindings take its address and the window
    // procedure answers 0 without it.
    summaryState() = std::move(state);
    FormBuildArgs args;
    for (int k = 0; k < 3; ++k) {
        args.tag(24).binder(
            FODataBinder::dataBinderWithData(&SummaryState::period, QStringLiteral("period"), 0));
    }
    args.tag(20)
        .binder(FODataBinder::dataBinderWithData(&SummaryState::curRow, QStringLiteral("curRow"), 0))
        .word(int32_t(ListStyle::kFramed));
    FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                          FormWord) { return summaryProc(form, message, id, d1, d2); };
    FormWinType* form =
        FormWinCreate(nullptr, kSummaryForm, std::move(proc), FormDataRef::of(summaryState().get()), 0,
                      nullptr, 0, 0, summaryState().get(), false, nullptr, std::move(args));
    summaryRef() = FormWinWeakRef(form);
    return form;
}

FormWinType* EmpYTDEdit(int16_t employee, DateType asOf, bool fromSummary) {
    // Null comes back for an invalid employee and also when the user declines to leave another
    // employee's unsaved changes, so callers have to allow for it.
    if (employee <= 0) {
        return nullptr;
    }
    FormWinType* open = EmpYTDAdjustmentWindow();
    if (open && adjustmentState()) {
        SelectReferencedWindow(FormWinGetWindow(open));
        AdjustmentState& a = *adjustmentState();
        // The same employee's window stays exactly as it is, with its entries; the new date and
        // origin are not applied.
        if (a.employee == employee) {
            return open;
        }
        // Another employee's adjustments take the window over once its changes are settled.
        if (!settle(open, a)) {
            return nullptr;
        }
        // Only after settling, since recording uses the employee and accounts that this
        // overwrites. The column and buttons are then set again because the wage base choice is
        // reread from the preferences.
        setUpFor(a, employee, asOf, fromSummary);
        showWageBaseColumn(open, a);
        startOnFirst(open, a);
        return open;
    }
    // Reached only without a window to reuse. The old state is destroyed when the new one takes
    // its place, and a form still bound to it would be left with a dangling address.
    auto state = std::make_unique<AdjustmentState>();
    setUpFor(*state, employee, asOf, fromSummary);
    adjustmentState() = std::move(state);
    FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                          FormWord) { return adjustmentProc(form, message, id, d1, d2); };
    FormWinType* form =
        FormWinMultiPosCreate(nullptr, kYTDAdjustmentForm, kAdjustmentPositions, std::move(proc),
                              FormDataRef::of(adjustmentState().get()), 0, nullptr, 0, 0,
                              adjustmentState().get(), false, nullptr, adjustmentArgs());
    adjustmentRef() = FormWinWeakRef(form);
    return form;
}
