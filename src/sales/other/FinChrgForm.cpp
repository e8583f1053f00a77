// The finance-charge form procedure, its grid, its opening with the feature lock and its saved-desktop
// command.

#include "sales/other/FinChrgForm.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "controls/SheetWindow.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/OneTimeMsg.h"
#include "core/values/DateExt.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormResize.h"
#include "forms/FormWin.h"
#include "forms/LockedFormWindow.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "users/UsersMgr.h"

#include <QTimer>

#include <algorithm>

namespace {

// The feature lock number doubles as the menu command number: the window opens with it here, and a
// desktop replay without an account sends kFinChrgLock to DoMenuCommand. The two uses have to stay
// equal.
constexpr int32_t kAssessCommand = kFinChrgLock;
constexpr int16_t kConfirmations = 4700;
constexpr int16_t kNoItemTitle = 52, kNoItemText = 53;
constexpr int16_t kReceivableType = 1;
// Derived from the account type, so type 1 selects view 2. It limits the choice in the account
// field, while receivablesAccount tests the type itself.
constexpr int16_t kReceivablesView = kReceivableType + 1;
constexpr int16_t kCreditsMessage = 2053;
constexpr int kClosingDateCheck = 6;
constexpr int kFinanceChargePane = 18;
constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kNoAccountWarning = 278;
constexpr int16_t kNoCustomerChosen = 333;
constexpr uint32_t kCheckColumnFormat = 1;
constexpr uint32_t kChargeColumnFormat = 5128;
constexpr uint32_t kChargeCellFormat = 4096;

using FinChrgWindow = LockedFormWindow<FinChrg>;

// Called as a function, this yields the one slot for the open window. Opening, the form procedure
// and both lookups go through it, so a delayed callback can ask again for the window instead of
// keeping a pointer that may have gone stale.
constexpr auto hFinChrg = sheetwindow::Held<FinChrgWindow>;

PeloraTable* gridOf(FormWinType* form) {
    return FormTableGrid(form, kFinChrgGridObj);
}

// The member's type picks the data binder by template deduction, so a column's kind and its
// FinChrgGridRow member must be changed together. The text limit matters for the customer column
// alone; the others pass 0.
template <class M>
TableBinding bind(int32_t kind, M FinChrgGridRow::*member, const char* name, int16_t textLimit = 0) {
    return {kind, FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), textLimit)};
}

// In column order: assess mark, last finance charge, customer, overdue balance, charge.
std::vector<TableBinding> columnBindings() {
    return {bind(TableColumnOp::kCheck, &FinChrgGridRow::assess, "assess"),
            bind(21, &FinChrgGridRow::date, "date"), bind(1, &FinChrgGridRow::cust, "cust", 210),
            bind(12, &FinChrgGridRow::overdue, "overdue"), bind(11, &FinChrgGridRow::charge, "charge")};
}

// The charge comes from model.Shown and not from the row's computed or typed field, so an unticked
// row shows an empty charge. The index is not tested here: FinChrgTableProc checks it against the
// rows before calling.
FinChrgGridRow shownRow(const FinChrgModel& model, size_t row) {
    const FinChrgRow& r = model.Rows()[row];
    FinChrgGridRow g;
    g.assess = r.assess;
    g.date = r.lastCharge;
    g.cust = model.Text(row);
    g.overdue = r.overdue;
    g.charge = model.Shown(row);
    return g;
}

// The window's account: a preset receivables account, else the first one.
int16_t receivablesAccount(store::TFCoreDataAccess& connection, int16_t preset) {
    // A preset of 0, or one whose account is of another type, falls through to the search.
    if (preset > 0 && AccntGet(preset) == kReceivableType) {
        return preset;
    }
    int32_t first = 0;
    // Only the first account is wanted here, so the answer about several accounts is dropped.
    // `first` starts at 0, which is what the caller gets when the search writes nothing.
    AccntTypeHasMult(connection, kReceivableType, 0, &first, false);
    return int16_t(first);
}

// The buttons that act on rows work while there are rows.
void refreshGrid(FormWinType* form, FinChrg& state) {
    if (PeloraTable* grid = gridOf(form)) {
        TableReinit(grid);
        TableInval(grid);
    }
    const bool rows = !state.model->Rows().empty();
    const FinChrgReportServices& reports = FinChrgReportHooks();
    // An empty `available` hook counts as yes, while an empty `show` hook counts as no. With rows
    // present, `show` set and `available` empty, the button is on.
    const bool report = rows && reports.show && (!reports.available || reports.available());
    for (int16_t id : {kFinChrgMarkAllObj, kFinChrgUnmarkAllObj})
        rows ? FormWinEnableObj(form, id) : FormWinDisableObj(form, id);
    report ? FormWinEnableObj(form, kFinChrgReportObj) : FormWinDisableObj(form, kFinChrgReportObj);
}

// Builds the rows again for the record's account and date; a failed build leaves none.
void rebuild(FormWinType* form, FinChrg& state) {
    // Cleared before building, so a timer already queued finds no pending request and does
    // nothing. If the user changes the date between a notice and its timer, the rows are built
    // once and not twice.
    state.rebuildPending = false;
    FinChrgModel& model = *state.model;
    // The record is bound to the fields and the model holds what the rows were built for. Copying
    // the account and date across before Build makes the two equal again, which is what
    // objectChanged compares.
    model.SetAccount(state.acct);
    model.SetDate(state.date);
    if (!model.Build())
        model.Clear();
    refreshGrid(form, state);
}

// A rebuild asked for inside a list's notice runs once the notice is over.
void rebuildSoon(FormWinType* form, FinChrg& state) {
    // Several notices in a row share one timer: the first sets the flag and the later ones return
    // here.
    if (state.rebuildPending || !form || !form->window)
        return;
    state.rebuildPending = true;
    // The window is the timer's context object, so Qt drops the call if the window is destroyed
    // first. The callback captures nothing and looks up the state and form afresh, as both may
    // have changed by the time it runs.
    QTimer::singleShot(0, form->window, [] {
        FinChrg* current = FinChrgCurrent();
        FormWinType* open = FinChrgFindWindow();
        if (current && open && current->rebuildPending && !current->model->busy)
            rebuild(open, *current);
    });
}

// An answer of 0 lets the window open and 1 refuses it. The account has to be settled before the
// model is built, as the rows belong to one account.
FormWord open(FormWinType* form, FinChrgWindow& w) {
    w.form = form;
    FinChrg& state = *w.state;
    FormMgrSetConnection(FormWinGetMgr(form), state.connection.get());
    // A valid preset account, or a company with one receivables account, leaves nothing to choose.
    const bool preset = state.acct > 0 && AccntGet(state.acct) == kReceivableType;
    int32_t first = 0;
    const bool several = AccntTypeHasMult(*state.connection, kReceivableType, 0, &first, false);
    // Must come after `preset` is worked out. Otherwise the fallback account would itself pass as
    // a preset, and the account field would be hidden even in a company with several receivables
    // accounts. With no preset and two accounts, the first is chosen and the field stays visible.
    state.acct = receivablesAccount(*state.connection, state.acct);
    if (preset || !several)
        FormWinHideMultObj(form, {kFinChrgAccntLabelObj, kFinChrgAccntObj});
    if (FormObj* account = FormWinGetObj(form, kFinChrgAccntObj))
        account->setDefaultView(kReceivablesView);
    FormWinShowObj(form, kFinChrgGridObj);
    if (PeloraTable* grid = gridOf(form)) {
        TableSetFieldFormat(grid, kFinChrgAssessCol, kCheckColumnFormat);
        TableSetFieldFormat(grid, kFinChrgChargeCol, kChargeColumnFormat);
        // The loop relies on the date, customer and overdue columns having consecutive numbers.
        // The assess mark and the charge are left out because the user edits them.
        for (int16_t c = kFinChrgDateCol; c <= kFinChrgOverdueCol; ++c)
            TableDisableColumn(grid, c, false);
    }
    // Set before the first Build, so list changes are heard from the start. It captures the form
    // pointer and a reference to the state, so the closing code has to remove it before the state
    // goes away.
    state.model->rowsChanged = [form, &state](bool again) {
        if (again)
            rebuildSoon(form, state);
        else
            refreshGrid(form, state);
    };
    FinChrgModel& model = *state.model;
    // The model was constructed with the account as the caller gave it, which may be 0 or of the
    // wrong type. The settled account replaces it here.
    model.SetAccount(state.acct);
    model.SetDate(state.date);
    // A build the user cancelled or that could not be made closes the window before it shows.
    if (!model.Build())
        return 1;
    refreshGrid(form, state);
    FormWinRefreshObj(form, kFinChrgAccntObj);
    return 0;
}

// Assess Charges: the date must be open for changes; without a finance-charge account the company's
// rule on accounts decides.
bool validate(FormWinType* form, const FinChrg& state) {
    const DateType date = state.date;
    if (!PasswordTransAvailable(kClosingDateCheck, 0, QDate(), DateExt::dateWithDateType(&date).date()))
        return false;
    const Prefs* prefs = PrefGetPref();
    // Only the two conditions together stop the recording: a missing finance-charge account passes
    // when the company does not require accounts.
    if (prefs->finChrgAccnt() == 0 && prefs->requireAccnts()) {
        WarnMsg(kWarnGroup, kNoAccountWarning, FormWinGetWindow(form));
        FormWinSelectObj(form, kCancelButtonID, kFocusTypeMove);
        return false;
    }
    return true;
}

FormWord save(FormWinType* form, FinChrg& state) {
    int16_t failed = 0;
    const int16_t answer = state.model->Record(&failed);
    if (answer == 0)
        return 0;
    // `failed` stays 0 when the commit itself failed, and the names list may give no record. Both
    // cases take the general message instead of naming a customer.
    const Name* name = failed > 0 ? ListName(failed) : nullptr;
    WarnMsg(
        name ? QStringLiteral("No finance charges were recorded: the invoice for %1 could not be recorded. "
                              "Your choices are still in the window.")
                   .arg(name->name)
             : QStringLiteral("No finance charges were recorded: the company file did not take them. Your "
                              "choices are still in the window."),
        FormWinGetWindow(form));
    // The failure code is handed on as the answer to the save message, so a failed recording is
    // not taken for a finished one.
    return answer;
}

// The collections report of the customer of the row last chosen.
FormWord report(FormWinType* form, const FinChrg& state) {
    const FinChrgReportServices& reports = FinChrgReportHooks();
    if (!reports.show)
        return 0;
    PeloraTable* grid = gridOf(form);
    // Without a grid the row is -1 and joins the case where no customer is chosen.
    const int32_t row = grid ? TableGetLastActiveRow(grid) : -1;
    const auto& rows = state.model->Rows();
    // The last active row is the table's own memory and is checked against the model's present
    // rows, which a rebuild may have made fewer.
    if (row < 0 || size_t(row) >= rows.size() || rows[size_t(row)].customer == 0) {
        WarnMsg(kWarnGroup, kNoCustomerChosen, FormWinGetWindow(form));
        return 0;
    }
    reports.show(FinChrgReportRequest(*state.model, size_t(row)));
    return 1;
}

FormWord command(FormWinType* form, FinChrg& state, int16_t id) {
    switch (id) {
    case kOKButtonID:
        return -3;
    case kFinChrgReportObj:
        return report(form, state);
    case kFinChrgMarkAllObj:
    case kFinChrgUnmarkAllObj:
        // One call serves both buttons: the id of Mark All gives true and that of Unmark All gives
        // false. The grid is refreshed afterwards because the change was made in the model, not in
        // the cells.
        state.model->MarkAll(id == kFinChrgMarkAllObj);
        refreshGrid(form, state);
        return 1;
    case kFinChrgPrefsObj:
        ShowPreferencesInTab(kFinanceChargePane, 0);
        return 1;
    default:
        return 0;
    }
}

FormWord objectChanged(FormWinType* form, FinChrg& state, int16_t id) {
    switch (id) {
    case kFinChrgAccntObj:
    case kFinChrgDateObj:
        // Compared with what the model was built for, so a change message that leaves both values
        // as they were causes no rebuild.
        if (state.acct != state.model->Account() || state.date != state.model->Date())
            rebuild(form, state);
        break;
    case kFinChrgPrintObj:
        // The print mark is held twice, in the record bound to the check box and in the model.
        // Each change has to be copied across.
        state.model->print = state.print;
        break;
    default:
        break;
    }
    return 0;
}

// New finance-charge settings: a new minimum recomputes the rows, other terms rebuild them.
void prefsChanged(FormWinType* form, FinChrg& state) {
    const FinChrgTerms now = FinChrgTerms::fromPrefs();
    // This is a reference into the model, and recomputing replaces the terms behind it. All
    // comparisons have to be finished before the rows are rebuilt or recomputed.
    const FinChrgTerms& was = state.model->Terms();
    // The minimum is left out on purpose of this test because it does not decide which lines are
    // overdue or how they are aged. A change of rate rebuilds, a change of the minimum alone
    // recomputes, and a change of both rebuilds once. Other preferences leave the rows alone.
    const bool sameTerms = now.rate == was.rate && now.graceDays == was.graceDays &&
                           now.ageFromTransaction == was.ageFromTransaction &&
                           now.chargeOnCharges == was.chargeOnCharges;
    if (!sameTerms) {
        rebuild(form, state);
    } else if (!(now.minimum == was.minimum)) {
        state.model->RecalcAll();
        refreshGrid(form, state);
    }
    const bool print = PrefGetPref()->printFinChrg();
    // The preference overrides a mark set by hand in this window: if the user ticked it while the
    // preference is off, the next preference notice clears it. The model's copy is set directly,
    // without relying on a change message from the field.
    if (print != state.print) {
        state.print = print;
        state.model->print = print;
        FormWinRefreshObj(form, kFinChrgPrintObj);
    }
}

FormWord notice(FormWinType* form, FinChrg& state, FormWord number, const FormNotify* n) {
    // The notice numbers are looked up by name once, on the first call, and kept for later calls.
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListMerged = GetNotifyEnum(u"NOTIFY_EDLISTMERGED");
    // Recording invoices changes lists and balances itself. Dropping notices meanwhile keeps the
    // rows from being rebuilt while Record is working through them.
    if (state.model->busy)
        return 0;
    if (number == kPrefsChanged) {
        prefsChanged(form, state);
        return 0;
    }
    if ((number != kListChanged && number != kListMerged) || !n)
        return 0;
    // One value carries two 16-bit numbers: the list in the low half and the record in the high
    // half. For example, 0x00050002 means list 2, record 5. The cast to unsigned keeps the shift
    // from spreading a sign bit.
    const int16_t list = int16_t(n->lData1 & 0xFFFF);
    const int16_t recNum = int16_t(uint32_t(n->lData1) >> 16);
    if (number == kListMerged) {
        // After a merge the window's account may no longer be a receivables account. Passing 0 as
        // the preset then forces a search for the first one, and this has to happen before the
        // rebuild reads state.acct.
        if (list == kAccntsListID && AccntGet(state.acct) != kReceivableType) {
            state.acct = receivablesAccount(*state.connection, 0);
            FormWinRefreshObj(form, kFinChrgAccntObj);
        }
        if (list == kAccntsListID || list == kNamesListID)
            rebuildSoon(form, state);
        return 0;
    }
    if (list == kAccntsListID) {
        FormWinRefreshObj(form, kFinChrgAccntObj);
    } else if (list == kNamesListID) {
        // A change that keeps every row's customer in its place (a balance, an address) needs no rebuild.
        const auto* change = reinterpret_cast<const EdListChangeNotify*>(n->lData2);
        // RowsInNameOrder stands last because it also takes over the current order, so it should
        // run only when the other tests have passed. A notice without details counts as a major
        // change. A new address leaves the order alone and just redraws; a rename that moves a
        // customer past another one rebuilds.
        const bool minor = change && change->kind == 0 && change->oldParent == change->newParent &&
                           state.model->RowsInNameOrder();
        if (!minor)
            rebuildSoon(form, state);
        else if (PeloraTable* grid = gridOf(form))
            TableInval(grid);
    } else if (list == kItemsListID && recNum == FinChrgItem()) {
        rebuildSoon(form, state);
    }
    return 0;
}

// The window grows: the grid takes the room, the buttons keep to the bottom right, the print mark to the
// bottom.
FormWord willResize(FormWinType* form, FormWord d1) {
    auto* size = reinterpret_cast<QSizeF*>(d1);
    FormMgr* fm = FormWinGetMgr(form);
    if (!size || !fm)
        return 0;
    // Static, so the laid-out size that FormKeepLaidOutSize works with survives from one resize
    // message to the next.
    static QSizeF laidOut;
    const QSizeF wanted = FormKeepLaidOutSize(fm, laidOut, *size);
    const QSizeF current = FormMgrGetSize(fm);
    // The parts move by the difference from the present size, so repeating a message with the same
    // size moves nothing. Going from 600 x 400 to 650 x 420 shifts the buttons by 50 and 20, moves
    // the print mark down 20 and enlarges the grid by 50 and 20.
    const double dx = wanted.width() - current.width();
    const double dy = wanted.height() - current.height();
    if (dx != 0 || dy != 0) {
        for (int16_t id : {kOKButtonID, kCancelButtonID, kFinChrgReportObj, kFinChrgMarkAllObj,
                           kFinChrgUnmarkAllObj, kFinChrgPrefsObj})
            FMOffsetObjRect(fm, id, dx, dy);
        FMOffsetObjRect(fm, kFinChrgPrintObj, 0, dy);
        FMResizeObjRect(fm, kFinChrgGridObj, dx, dy);
    }
    FormMgrInval(fm);
    // Stored only after the parts have moved, since the differences above were taken from the old
    // size. The next resize measures from this one.
    FormMgrSetSize(fm, wanted);
    return 1;
}

FormWord dispatch(FormWinType* form, FinChrg& state, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMValidateForm:
        // The sense is turned round here: validate answers true for a good form, while the message
        // expects 0 to go on.
        return validate(form, state) ? 0 : 1;
    case kFMSave:
        return save(form, state);
    case kFMObjCommand:
        return command(form, state, id);
    case kFMIsDirty:
        // A ticked row is what counts as unsaved work, whether its charge was computed or typed.
        return state.model->AnyAssessed() ? 1 : 0;
    case kFMObjChanged:
        return objectChanged(form, state, id);
    case kFMRestart:
        sheetwindow::Reconnect(form, state.connection.get());
        return 0;
    case kFWNotice:
        return notice(form, state, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFMWillResize:
        return willResize(form, d1);
    case kFWSaveDesktop:
    case kFWBatchCommand:
        // The answer is dereferenced without a test, so these two messages must be ones
        // DesktopAnswer handles. The command is made from the account at the time of asking, so a
        // later choice in the window is the one kept.
        return *sheetwindow::DesktopAnswer(
            form, message, [&state] { return std::make_unique<FinChrgBatchCommand>(state.acct); });
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    case kFWJoinsDesktop:
        return 1;
    case kFMValidateMenuItem:
        // No menu command acts on this window.
        return 0;
    default:
        return 0;
    }
}

// Without the finance-charge item there is nothing to assess with: the set-up is offered instead.
bool hasFinanceChargeItem(TFCompanyFileDoc& doc) {
    if (FinChrgItem() != 0)
        return true;
    if (doc.isMultiUser()) {
        WarnMsg(QStringLiteral("Finance Charges cannot be setup while running in Multiuser mode. Switch to "
                               "Single User mode to setup Finance Charges."));
    } else if (ConfirmMsg(kConfirmations, kNoItemTitle, kNoItemText)) {
        // Showing the preferences does not change the answer to true: the item is not looked up
        // again here, and the user has to ask for the window once more after setting it up.
        ShowPreferencesInTab(kFinanceChargePane, 0);
    }
    return false;
}

FormBuildArgs buildArgs(FinChrg& state) {
    // The binders point into the state object itself, so it has to live as long as the form's
    // fields do.
    const auto binder = sheetwindow::StateBinder(FormDataRef::of(&state));
    const FOTableBody body = sheetwindow::GridBody<FinChrgGridRow>(&FinChrgTableProc);
    FormBuildArgs args;
    args.tag(7).binder(binder(&FinChrg::date, "date"));
    args.tag(5).binder(binder(&FinChrg::acct, "acct"));
    // The row size given to the table must be that of FinChrgGridRow, because FinChrgTableProc
    // reads and writes the table's row buffers as that type.
    args.tag(9).word(int32_t(sizeof(FinChrgGridRow))).procedure(body).procedure(FOTableClientProc());
    args.tag(6).binder(binder(&FinChrg::print, "print"));
    return args;
}

// An unticked row gives the selection to the topmost assessed row (none when nothing is assessed). It
// moves once the check's own message is over, as moving it closes the row that message came from.
void selectTopAssessedSoon() {
    FormWinType* form = FinChrgFindWindow();
    if (!form || !form->window)
        return;
    // Window, state and grid are looked up again when the timer runs, as the window may have been
    // closed or its rows rebuilt since.
    QTimer::singleShot(0, form->window, [] {
        FinChrg* state = FinChrgCurrent();
        PeloraTable* grid = gridOf(FinChrgFindWindow());
        if (!state || !state->model || !grid)
            return;
        const std::vector<FinChrgRow>& rows = state->model->Rows();
        // Clearing first covers the case where no assessed row is found: the loop then selects
        // nothing. With rows 0 and 1 unticked and row 2 ticked, row 2 is selected.
        ListSelectItem(*grid, -1);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].assess && rows[i].customer > 0) {
                ListSelectItem(*grid, int32_t(i));
                break;
            }
    });
}

} // namespace

FormWinType* FinChrgFindWindow() {
    return sheetwindow::FormOf(hFinChrg());
}

FinChrg* FinChrgCurrent() {
    return sheetwindow::StateOf(hFinChrg());
}

FormWord FinChrgFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                         FormWord) {
    return sheetwindow::FormProc(
        hFinChrg(), form, message, [form](FinChrg&) { return open(form, *hFinChrg()); },
        [&](FinChrg& state) { return dispatch(form, state, message, id, d1, d2); },
        [form](FinChrg& state) {
            if (state.model) {
                // The callback goes first, so that nothing Clear does can reach a form that is
                // closing. Clear then drops the live lists, and the release comes last because the
                // state is still in use until then.
                state.model->rowsChanged = nullptr;
                state.model->Clear();
            }
            FinChrgWindow::release(hFinChrg(), form);
        });
}

FormWord FinChrgTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    // Answered before the state is looked up, because describing the columns needs no model.
    if (message == TableMsg::kBuild) {
        const int16_t built = TableSetOffsets(table, int32_t(p), columnBindings());
        TableAddFieldFormat(table, kFinChrgChargeCol, kChargeCellFormat);
        return built;
    }
    FinChrg* state = FinChrgCurrent();
    if (!state || !state->model)
        return 0;
    FinChrgModel& model = *state->model;
    // The table may name a row the model no longer has, so each message that carries a row number
    // passes this test before the rows are indexed.
    const auto valid = [&model](FormWord row) { return sheetwindow::RowIn(model.Rows(), row); };
    const auto openRow = [table] { return sheetwindow::OpenRow<FinChrgGridRow>(table); };
    // For a row outside the model the buffer is left as it was.
    if (message == TableMsg::kReadRow) {
        if (FinChrgGridRow* r = TableRowOf<FinChrgGridRow>(q); r && valid(p))
            *r = shownRow(model, size_t(p));
        return 0;
    }
    // The rows are the overdue customers: none is added or taken away by hand.
    if (const std::optional<FormWord> answer = sheetwindow::RowsAnswer(model.Rows(), message, p, q))
        return *answer;
    switch (message) {
    case TableMsg::kStoreRow:
        // The model is kept current by the cell messages.
        return 0;
    case TableMsg::kValueChanged:
        if (q == kFinChrgChargeCol && table && valid(p)) {
            // The open row is the table's edit buffer and holds what was typed. It is filled again
            // from the model afterwards, because the model may refuse the charge and leave the row
            // unticked.
            if (FinChrgGridRow* open = openRow()) {
                // A typed charge ticks the row; an emptied one unticks it.
                model.SetEnteredCharge(
                    size_t(p), open->charge.IsEmpty() ? std::nullopt : std::optional<BalType>(open->charge));
                *open = shownRow(model, size_t(p));
            }
            // One bit per column: columns 0 and 4, for example, would give 1 | 16 = 17. Both cells
            // are redrawn because a typed charge also changes the tick.
            TableRedrawFields(table, 1 << kFinChrgAssessCol | 1 << kFinChrgChargeCol, int32_t(p));
        }
        return 0;
    case TableMsg::kCheckToggled:
        if (table && valid(table->textRow)) {
            const size_t row = size_t(table->textRow);
            // Flips the model's own mark and not the cell's value, so the model decides whether
            // the tick is accepted.
            model.SetAssess(row, !model.Rows()[row].assess);
            // Both the row sent with the message and the open edit buffer are refreshed from the
            // model, so neither is left with the old mark or charge.
            if (FinChrgGridRow* r = TableRowOf<FinChrgGridRow>(q))
                *r = shownRow(model, row);
            if (FinChrgGridRow* open = openRow())
                *open = shownRow(model, row);
            TableDataChanged(table, kFinChrgAssessCol);
            TableDataChanged(table, kFinChrgChargeCol);
            // Read again after the change: a row that cannot be charged stays unticked even when
            // the user tried to tick it, and the selection moves on in that case too.
            if (!model.Rows()[row].assess)
                selectTopAssessedSoon();
        }
        return 0;
    default:
        return 0;
    }
}

void AssessFinanceCharges(int16_t accnt) {
    std::unique_ptr<FinChrgWindow>& slot = hFinChrg();
    // Noted before the call, which fills the slot. Asking again for a window that is already open
    // therefore skips the desktop step and the credits message below.
    const bool wasOpen = slot && slot->form;
    FinChrgWindow::open(
        slot, kAssessCommand, kFinChrgForm, &FinChrgFormProc,
        [accnt](std::shared_ptr<store::TFCoreDataAccess> c) {
            auto state = std::make_unique<FinChrg>();
            state->connection = std::move(c);
            state->acct = accnt;
            state->date = GetSystemDate();
            state->print = PrefGetPref()->printFinChrg();
            // The model keeps a reference to the connection and not a share in it, so the
            // connection is stored in the state first and has to outlive the model.
            state->model = std::make_unique<FinChrgModel>(*state->connection, accnt, state->date);
            state->model->print = state->print;
            return state;
        },
        buildArgs, hasFinanceChargeItem);
    FormWinType* form = FinChrgFindWindow();
    // No form after the call means the opening was refused or given up, for instance because the
    // finance-charge item is missing or the first Build failed.
    if (wasOpen || !form || !form->window)
        return;
    // The desktop keeps the window with its account (kind 20), not as the bare menu command.
    MenuItemWindowSaver::shared().windowWillClose(form->window);
    const FinChrgModel& model = *FinChrgCurrent()->model;
    const auto& rows = model.Rows();
    // The message appears only when a customer shown in the rows has unapplied payments or
    // credits; those of customers without a row do not count.
    if (!rows.empty() && std::any_of(rows.begin(), rows.end(),
                                     [&model](const FinChrgRow& r) { return model.Credits(r.customer) > 0; }))
        OneTimeMessage(kCreditsMessage, form->window);
}

void FinChrgBatchCommand::Execute() {
    // A saved desktop whose account can no longer be given yields 0 and falls back to the plain
    // menu command, which goes through the main window if that service is set.
    if (const int16_t accnt = ReplayAccnt())
        AssessFinanceCharges(accnt);
    else
        DoMenuCommand(kFinChrgLock,
                      menuCommandServices().mainWindow ? menuCommandServices().mainWindow() : TFWindowRef());
}

void InstallFinanceChargesWindow() {
    sheetwindow::MakeHeld<FinChrgBatchHandler>();
    // Registered by name, so the menu code needs no direct link to this window. The account
    // arrives as 32 bits and is narrowed to the 16-bit record number used here.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("AssessFinanceCharges"),
                                             [](int32_t accnt) { AssessFinanceCharges(int16_t(accnt)); });
}
