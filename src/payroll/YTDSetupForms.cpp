/*
 * Runs two windows for entering year-to-date payroll amounts: a summary with a row per employee,
 * and an adjustment window for one employee at a time. Opening a summary row saves the chosen
 * period to the preferences and starts the adjustment window, which reads it back from there. Each
 * window's state sits in a file-wide pointer that the form's bindings and message handler both
 * use, so it must be filled before the form is created. Recording an adjustment reloads an open
 * summary and then moves forward a period, or closes the window and returns to set-up once the
 * as-of date is reached.
 */
#include "payroll/YTDSetupForms.h"

#include "payroll/LiabAdjust.h"

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "app/WinGlue.h"
#include "controls/FOList.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/AlertSounds.h"
#include "core/AppServices.h"
#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "core/RunLoop.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "payroll/PayItem.h"
#include "payroll/PayItemList.h"
#include "payroll/PayItemSpecial.h"
#include "payroll/YTDSetup.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"

#include <QLocale>

#include <memory>

namespace {

constexpr int16_t kSummaryForm = 30600;
constexpr int16_t kAdjustmentPositions = 30230;
constexpr int16_t kSummaryList = 30601;
constexpr int16_t kAsOfLabel = 30609;
constexpr int16_t kOpenButton = 51;
constexpr int16_t kDoneButton = 54;
constexpr int16_t kNameTitle = 30201;
// Item numbers have meaning only within their own form: 54 is Done in the summary but forward
// here, and 51 is Open there but Close here. Each handler must test the constants of its own
// window.
constexpr int16_t kForward = 54;
constexpr int16_t kBackward = 55;
constexpr int16_t kCloseButton = 51;
constexpr int16_t kSummaryButton = 52;
constexpr int16_t kRecordButton = 56;
// The adjustment's period is added to this number to find its label, so the four labels must stay
// consecutive and in the order of the period values.
constexpr int16_t kFirstPeriodLabel = 30208; // annual, quarterly, monthly, recorded
constexpr int16_t kWarnings = 2500;
constexpr int16_t kWarnRowWithoutItem = 518;
constexpr int16_t kPayrollWarnings = 10200;
constexpr int16_t kWarnPeriodFixed = 151;
constexpr int16_t kConfirmations = 10210;
constexpr int16_t kLabels = 10100;
// Answers of the command handlers: this one closes the window, kKeepWindow leaves it open with the
// command handled, and 0 is returned for an item the handler does not know.
constexpr FormWord kCloseWindow = -2;
constexpr FormWord kKeepWindow = 1;
constexpr int kTitleChars = 25;

struct SummaryState {
    int16_t period = kYTDMonthly;
    int32_t curRow = 0;
    YTDSummary summary;
};

// Everything the adjustment window edits. The date is the period being entered and moves as the
// user navigates, while asOf stays fixed as the end of the range. The two vectors are the rows
// behind the two grids.
struct AdjustmentState {
    int16_t employee = 0;
    DateType asOf;
    DateType date;
    int16_t period = kYTDMonthly;
    bool fromSummary = true;
    bool reopenSetup = false;
    int32_t accountsAffected = kYTDChosenAccount;
    int16_t account = 0;
    std::vector<YTDAdjustmentRow> wages;
    std::vector<YTDAdjustmentRow> others;
};

// Holds no ownership, so the reference turns null by itself once the form is destroyed.
std::weak_ptr<FormWinType>& summaryRef() {
    static std::weak_ptr<FormWinType> ref;
    return ref;
}

std::weak_ptr<FormWinType>& adjustmentRef() {
    static std::weak_ptr<FormWinType> ref;
    return ref;
}

// Outlives its window: nothing here clears it on closing, and it is replaced when the next summary
// opens. Code outside the handler must therefore check that the window exists before relying on
// the state.
std::unique_ptr<SummaryState>& summaryState() {
    static std::unique_ptr<SummaryState> state;
    return state;
}

std::unique_ptr<AdjustmentState>& adjustmentState() {
    static std::unique_ptr<AdjustmentState> state;
    return state;
}

// Reads a message parameter as a pointer. The caller must know from the message what type was
// passed, since nothing is checked here.
template <class T>
T* arg(FormWord p) {
    return reinterpret_cast<T*>(p);
}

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

// Columns 1 to 12 are months, 13 to 16 quarters, 17 the year, and anything else is titled "Later".
// Column 14, for example, gives Q2 (14 - 12).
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
    // The name comes first even when it is empty, so the periods keep their place in the joined
    // text.
    QStringList parts{employeeName(row.employee)};
    std::vector<int> columns = YTDVisibleColumns(s.period, s.asOf);
    // The "Later" column is not among the period's own columns; it is added for all rows as soon
    // as the summary counts anything in it.
    if (s.afterTotal > 0) {
        columns.push_back(18);
    }
    for (int column : columns) {
        // A zero in the column list stands for no column and is skipped. An empty mark is shown as
        // a dash, so column 14 without one reads "Q2 -".
        if (column != 0) {
            const QString mark = YTDCellText(row.count(column));
            parts << columnTitle(column) + QLatin1Char(' ') + (mark.isEmpty() ? QStringLiteral("-") : mark);
        }
    }
    return parts.join(QStringLiteral("    "));
}

// With a total above zero the period can no longer be chosen: the controls 30602 to 30605 are
// hidden and a single label names the period in their place. A quarterly summary with a total of 3
// shows 30607 and hides 30606 and 30608; with a total of 0 the controls are shown and all three
// labels are hidden.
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

void reloadSummary(FormWinType* form, SummaryState& s) {
    // Both values are copied out first because the next assignment replaces the whole summary. The
    // period is then put back, as a new summary would otherwise carry its own default instead of
    // the user's choice.
    const int16_t period = s.period;
    const DateType asOf = s.summary.asOf;
    s.summary = YTDSummaryCreate(asOf);
    s.summary.period = period;
    // Without an open company the summary stays as newly created, and the window is still
    // refreshed.
    if (store::TFCoreDataAccess* c = companyConnection()) {
        s.summary.load(*c);
    }
    if (form) {
        showPeriodChoice(form, s);
        FormWinRefresh(form);
    }
}

void openRow(const SummaryState& s) {
    // Covers an empty list too, where curRow is still 0 but there is no row 0. The negative test
    // has to come before the cast to size_t, which would turn -1 into a huge number.
    if (s.curRow < 0 || size_t(s.curRow) >= s.summary.rows.size()) {
        return;
    }
    // EmpYTDEdit takes no period and reads it from the preferences, so the choice must be stored
    // before that call. Nothing is written when it is unchanged.
    if (Prefs* prefs = PrefGetPref(); prefs && prefs->beginBalPeriod() != s.period) {
        prefs->setBeginBalPeriod(uint8_t(s.period));
        PrefsWriteAll(0);
    }
    EmpYTDEdit(s.summary.rows[size_t(s.curRow)].employee, s.summary.asOf, true);
}

// Message handler of the summary. It works on the shared state rather than on captured data and
// answers 0 to everything while there is none.
FormWord summaryProc(FormWinType* form, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    SummaryState* s = summaryState().get();
    if (!s) {
        return 0;
    }
    switch (message) {
    case kFWInit:
        FormWinSetObjTitle(form, kAsOfLabel,
                           AppServices::localizedString(QStringLiteral("As of %1"))
                               .arg(QLocale().toString(DateToQDate(s->summary.asOf), QLocale::ShortFormat)));
        reloadSummary(form, *s);
        return 0;
    case kFWRunning:
        FormWinSelectObj(form, kSummaryList, kFocusTypeMove);
        return 0;
    case kFMAskSave:
        return 1;
    case kFMObjChanged:
        if (id >= 30602 && id <= 30604) {
            if (s->summary.total > 0) {
                InfoMsg(kPayrollWarnings, kWarnPeriodFixed);
            }
            // The rows are drawn from summary.period, so the bound value is copied over before the
            // refresh; otherwise the old columns would be drawn again.
            s->summary.period = s->period;
            FormWinRefresh(form);
        }
        return 0;
    case kFMDefaultAction:
        // A default action on the list does the same as the Open button; 1 reports it as handled.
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
    // The list asks for the text of row d1 and passes the string to fill in d2. A row outside the
    // summary leaves that string untouched. The row count is answered by kFMObjMsg15 below.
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
    default:
        return 0;
    }
}

// ---- The adjustment's grids -----------------------------------------------------------------------------

std::vector<YTDAdjustmentRow>* rowsOf(PeloraTable* table, bool wages) {
    (void)table;
    AdjustmentState* a = adjustmentState().get();
    return a ? (wages ? &a->wages : &a->others) : nullptr;
}

// Serves both grids of the adjustment window; the wages flag picks the vector and the last column,
// hours for wages and wage base for the others. Rows are read and stored as whole YTDAdjustmentRow
// copies, so the vectors are changed only through these messages while the user edits.
FormWord gridProc(PeloraTable* table, int16_t message, FormWord p1, FormWord p2, bool wages) {
    // Answered before the rows are looked up, because laying out the columns needs the table but
    // no adjustment state.
    if (message == TableMsg::kBuild) {
        if (!table) {
            return 1;
        }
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
    // Row numbers are signed, so the lower bound is tested before the cast.
    auto has = [&](FormWord row) { return row >= 0 && size_t(row) < rows->size(); };
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows->size());
    case TableMsg::kReadRow:
        // A row beyond the end is delivered blank, so the buffer does not keep the contents of an
        // earlier row.
        if (auto* r = TableRowOf<YTDAdjustmentRow>(p2)) {
            *r = has(p1) ? (*rows)[size_t(p1)] : YTDAdjustmentRow{};
        }
        return 0;
    // Amounts are kept without a sign: an entry of -50 is stored as 50. Hours and wage base are
    // stored as entered. A row number past the end is ignored, as rows are created by the insert
    // messages alone.
    case TableMsg::kStoreRow:
        if (const auto* r = TableRowOf<YTDAdjustmentRow>(p2); r && has(p1)) {
            (*rows)[size_t(p1)] = *r;
            (*rows)[size_t(p1)].amount = r->amount.Abs();
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows: {
        // The position is forced into the vector and at least one row is added. With 3 rows, a
        // request for position 7 and count 0 inserts one blank row at 3, the end.
        const auto at = size_t(std::clamp<FormWord>(p1, 0, FormWord(rows->size())));
        rows->insert(rows->begin() + qsizetype(at), size_t(std::max<FormWord>(p2, 1)), YTDAdjustmentRow{});
        return 1;
    }
    case TableMsg::kDeleteRows:
        if (has(p1)) {
            rows->erase(rows->begin() + qsizetype(p1));
        }
        return 1;
    // A nonzero answer refuses to let the row go, after the warning has told the user why.
    case TableMsg::kValidateRow: {
        const auto* r = TableRowOf<YTDAdjustmentRow>(p2);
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

// Arguments are added in a fixed sequence: the date, the wages grid, then the other items' grid.
// Changing it would bind fields and rows to different objects of the form.
FormBuildArgs adjustmentArgs() {
    FormBuildArgs args;
    args.tag(7).binder(FODataBinder::dataBinderWithData(&AdjustmentState::date, QStringLiteral("date"), 0));
    for (bool wages : {true, false}) {
        FOTableBody body;
        // The flag is captured by value because the procedure is called long after the loop
        // variable is gone.
        body.proc = [wages](PeloraTable* table, int16_t message, FormWord p1, FormWord p2) {
            return gridProc(table, message, p1, p2, wages);
        };
        // The prototype and the size given in the next line must describe the same row type that
        // gridProc reads and writes.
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

// A working copy for the dialog, so that cancelling leaves the adjustment's own choice untouched.
struct AccountsChoice {
    int32_t accntsAffected = kYTDChosenAccount;
    int16_t payrollAccnt = 0;
};

// The account field and its label are usable only while the chosen-account option is selected.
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
    prefs->setBeginBalAffectNoAccnts(c.accntsAffected == kYTDNoAccounts);
    prefs->setBeginBalSrcIsEquity(c.accntsAffected == kYTDEquityAccount);
    // The stored account is left alone for the other two options, so it is still there as the
    // default if the user later goes back to a chosen account.
    if (c.accntsAffected == kYTDChosenAccount) {
        prefs->setPayrollAccnt(c.payrollAccnt);
    }
    PrefsWriteAll(0);
}

// The accounts-affected dialog over the window's choice; false when it was cancelled.
bool doAffectAccnts(AdjustmentState& a) {
    AccountsChoice choice{a.accountsAffected, a.account};
    // An account of 0 is filled from the preferences before the snapshot below is taken, so this
    // filling in does not count as a change by the user.
    if (choice.payrollAccnt == 0) {
        if (const Prefs* prefs = PrefGetPref()) {
            choice.payrollAccnt = prefs->payrollAccnt();
        }
    }
    const AccountsChoice before = choice;
    FormBuildArgs args;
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
        // The chosen-account option needs an account; the other two may pass with 0. Answering 1
        // after the warning keeps the dialog open.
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
    // The dialog's result is read directly after the call, and both the bindings and the handler
    // refer to the local choice, so the call must not return before the dialog has ended.
    int32_t result = 0;
    FormWinCreate(nullptr, kAccountsForm, std::move(proc), FormDataRef::of(&choice), 0, nullptr, 0, 0,
                  &choice, true, &result, std::move(args));
    if (result != kOKButtonID) {
        return false;
    }
    // Marked on OK only. A cancelled dialog leaves the mark unset, so the next recording asks
    // again.
    if (Prefs* prefs = PrefGetPref()) {
        prefs->setHaveShownAffectAccnts(true);
    }
    const bool changed =
        choice.accntsAffected != before.accntsAffected || choice.payrollAccnt != before.payrollAccnt;
    // The question about making this the default appears only after a real change. If it is
    // declined or not asked, the preferences are still written, because the mark set above has to
    // be kept.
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

void setNewTitle(FormWinType* form, const AdjustmentState& a) {
    QString name = employeeName(a.employee);
    // Names over 25 characters are cut to 21 plus three dots, 24 in all; a name of exactly 25
    // stays whole. The shortened name is used in the window title as well.
    if (name.size() > kTitleChars) {
        name = name.left(21) + QStringLiteral("...");
    }
    FormWinSetObjTitle(form, kNameTitle, name);
    // The year in the title follows the as-of date, and falls back on the adjustment's date when
    // that is not a legal date.
    const DateType yearOf = LegalDate(a.asOf, false) ? a.asOf : a.date;
    QString title = GetIndNSString(kLabels, 4);
    title = title.isEmpty() ? name : title.arg(yearOf.GetFullYear()).arg(name);
    FormWinSetTitle(form, title);
    // Exactly one of the four period labels stays visible: a period of 2 shows 30210 and hides the
    // rest.
    for (int16_t k = 0; k < 4; ++k) {
        k == a.period ? FormWinShowObj(form, int16_t(kFirstPeriodLabel + k))
                      : FormWinHideObj(form, int16_t(kFirstPeriodLabel + k));
    }
}

// The employee's wage items to start a new adjustment with: the salary item.
void startRows(AdjustmentState& a) {
    a.wages.clear();
    a.others.clear();
    if (const int16_t salary = FindSpecialPayItem(7)) {
        a.wages.push_back({salary, {}, {}, {}});
    }
    if (const int16_t withholding = FindSpecialPayItem(5)) {
        a.others.push_back({withholding, {}, {}, {}});
    }
}

// Moves the window to another period in place. Both tables must be initialised again because their
// vectors were just replaced and may have a different number of rows.
void restartOn(FormWinType* form, AdjustmentState& a, DateType date) {
    a.date = date;
    startRows(a);
    setNewTitle(form, a);
    PostTableReInit(form, 30203);
    PostTableReInit(form, 30204);
    FormWinRefresh(form);
}

// Back to the set-up window, which opens the summary again.
void reopenSummary(DateType) {
    // The callers are still inside the adjustment window's handler and go on to answer
    // kCloseWindow, so the set-up is passed to the run loop instead of being called within that
    // handler.
    RunLoop::performInDefaultMode([] { DoSetupYTD(); });
}

bool recordAdjustment(FormWinType* form, AdjustmentState& a) {
    // The field being edited is validated first; the adjustment below is copied from the state,
    // and a refused value stops the recording.
    if (!FormWinValidateCurObj(form, true, true)) {
        return false;
    }
    // The first adjustment ever asks which accounts the adjustments affect.
    if (const Prefs* prefs = PrefGetPref(); prefs && !prefs->haveShownAffectAccnts() && !doAffectAccnts(a)) {
        return false;
    }
    store::TFCoreDataAccess* c = companyConnection();
    if (!c) {
        return false;
    }
    YTDAdjustment adjustment{a.employee, a.date, a.accountsAffected, a.account, 0, a.wages, a.others};
    const int32_t recorded =
        RecordYTDAdjustment(*c, adjustment, [] { return ConfirmMsg(kConfirmations, 6, 7); });
    // Zero or less means nothing was recorded; the caller then keeps the window open with the
    // entries as they are.
    if (recorded <= 0) {
        return false;
    }
    TFAlerts::TFBeep(AlertSound::kRecord);
    // The summary may have been closed meanwhile while its state lives on, so the window is
    // checked as well.
    if (FormWinType* summary = EmpYTDSummaryWindow(); summary && summaryState()) {
        reloadSummary(summary, *summaryState());
    }
    return true;
}

// Steps one period forward or back, also after a successful recording. Forward from a date at or
// past the as-of date ends the series: the window closes and set-up is opened again, whether or
// not the window came from the summary.
FormWord navigate(FormWinType* form, AdjustmentState& a, bool forward) {
    if (forward) {
        if (a.date >= a.asOf) {
            a.reopenSetup = true;
            reopenSummary(a.asOf);
            return kCloseWindow;
        }
        restartOn(form, a, YTDPeriodDate(a.period, true, a.date, a.asOf));
        return kKeepWindow;
    }
    const DateType back = YTDPeriodDate(a.period, false, a.date, a.asOf);
    // Going back stops at the start of the year: a step that would land on January 1 or earlier
    // only beeps and keeps the current period and its rows.
    if (back <= DateType(1, 1, a.asOf.GetYear())) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return kKeepWindow;
    }
    restartOn(form, a, back);
    return kKeepWindow;
}

FormWord adjustmentProc(FormWinType* form, int16_t message, int16_t id) {
    AdjustmentState* a = adjustmentState().get();
    if (!a) {
        return 0;
    }
    switch (message) {
    case kFWInit:
        setNewTitle(form, *a);
        return 0;
    case kFMAskSave:
        return 1;
    case kFMObjCommand:
        switch (id) {
        case kForward:
            return navigate(form, *a, true);
        case kBackward:
            return navigate(form, *a, false);
        case kSummaryButton:
            // Set-up is opened again only if the window was started from the summary; otherwise
            // the button just closes it.
            if (a->fromSummary) {
                reopenSummary(a->asOf);
            }
            return kCloseWindow;
        case kAccountsButton:
            // The result is ignored because a cancelled dialog has changed nothing and the window
            // stays open either way.
            doAffectAccnts(*a);
            return kKeepWindow;
        case kRecordButton:
            if (recordAdjustment(form, *a)) {
                return navigate(form, *a, true);
            }
            return kKeepWindow;
        case kCloseButton:
            return kCloseWindow;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

} // namespace

// Null when no summary is open. The pointer does not keep the window alive, so fetch it again when
// needed instead of storing it.
FormWinType* EmpYTDSummaryWindow() {
    return summaryRef().lock().get();
}

QString EmpYTDSummaryRowText(int row) {
    // The state is taken only while the window exists, because an old state remains after closing.
    const SummaryState* s = EmpYTDSummaryWindow() ? summaryState().get() : nullptr;
    if (!s || row < 0 || size_t(row) >= s->summary.rows.size()) {
        return QString();
    }
    return summaryRowText(s->summary, s->summary.rows[size_t(row)]);
}

FormWinType* EmpYTDAdjustmentWindow() {
    return adjustmentRef().lock().get();
}

// Opens the summary, or brings the open one to the front. In that case the date passed in is not
// used and the window keeps its own.
FormWinType* DoEmpYTD(DateType asOf) {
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
    // Ownership moves to the shared pointer first, since the form is given the address of the
    // state held there and the handler looks it up in the same place.
    summaryState() = std::move(state);
    FormBuildArgs args;
    // Three controls are bound to the same period field, so they act as one choice.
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

// Opens the adjustment window for one employee. If it is already open for the same employee it is
// brought forward unchanged; for another employee it is closed first. Null is returned for an
// employee number of 0 or less, or when that closing is refused.
FormWinType* EmpYTDEdit(int16_t employee, DateType asOf, bool fromSummary) {
    if (employee <= 0) {
        return nullptr;
    }
    if (FormWinType* open = EmpYTDAdjustmentWindow()) {
        if (adjustmentState() && adjustmentState()->employee == employee) {
            SelectReferencedWindow(FormWinGetWindow(open));
            return open;
        }
        if (!FormWinClose(open, kFormAskSave, kFormClose)) {
            return nullptr;
        }
    }
    // The new state is built apart and replaces the old one only at the end, after the earlier
    // window, which was bound to the old state, has closed.
    auto state = std::make_unique<AdjustmentState>();
    state->employee = employee;
    state->asOf = asOf;
    state->fromSummary = fromSummary;
    const Prefs* prefs = PrefGetPref();
    // A stored period above kYTDMonthly is brought down to it, and monthly is also used without
    // preferences.
    state->period =
        prefs ? int16_t(std::min<int>(prefs->beginBalPeriod(), kYTDMonthly)) : int16_t(kYTDMonthly);
    // The no-accounts preference is tested first and wins if the equity one is set as well.
    // Without preferences the choice is a chosen account with number 0, which the accounts dialog
    // does not accept as it stands.
    state->accountsAffected = prefs && prefs->beginBalAffectNoAccnts() ? kYTDNoAccounts
                              : prefs && prefs->beginBalSrcIsEquity()  ? kYTDEquityAccount
                                                                       : kYTDChosenAccount;
    state->account = prefs ? prefs->payrollAccnt() : int16_t(0);
    // Depends on the period settled above, so the period must be set first.
    state->date = YTDFirstAdjustmentDate(state->period, asOf);
    startRows(*state);
    adjustmentState() = std::move(state);
    FormWinProc proc = [](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                          FormWord) { return adjustmentProc(form, message, id); };
    FormWinType* form =
        FormWinMultiPosCreate(nullptr, kYTDAdjustmentForm, kAdjustmentPositions, std::move(proc),
                              FormDataRef::of(adjustmentState().get()), 0, nullptr, 0, 0,
                              adjustmentState().get(), false, nullptr, adjustmentArgs());
    adjustmentRef() = FormWinWeakRef(form);
    return form;
}

// Repeated calls do nothing after the first. The date is read when the command is chosen, not at
// installation, so a program left running overnight uses the current day.
void YTDSetupFormsInstall() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("setUpYTDAmounts:"),
                                             [](int32_t) { DoEmpYTD(GetSystemDate()); });
}
