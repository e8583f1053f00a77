// The billable time and costs window: opening it over a sales form or a customer's register, its form
// procedure, the four grids and the transfer settings dialog. The lists and the arithmetic are in
// BillableCosts.cpp, the lines in BillableLines.cpp.

#include "timejobs/billing/BillableWindow.h"

#include "controls/FODrawn.h"
#include "controls/FOSimple.h"
#include "controls/FOTabSet.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "prefs/Prefs.h"
#include "prefs/ProgPrefs.h"
#include "printing/engine/DrawingObjects.h"
#include "records/SpecialAccounts.h"
#include "registers/RegWindows.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/InvoiceForm.h"
#include "sales/salesforms/SalesGrid.h"
#include "timejobs/billing/BillableLines.h"
#include "timejobs/time/TActList.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransType.h"

#include <functional>

namespace {

// The line grid of the sales form under this window, rebuilt after OK because lines were added
// behind its back.
constexpr int16_t kInvoiceLineGrid = 641;
// Objects shown when the window opens over a register, and below them those hidden there. The ids
// must match the form, since they are looked up by number alone.
constexpr int16_t kRegisterOnlyObjs[] = {783, 784, 785, 786};
constexpr int16_t kRegisterHiddenObjs[] = {770, 763, 764, 767, 768, 779, 780, 781, 773};
constexpr int16_t kBoldLabels[] = {751, 752};
constexpr int16_t kTmExpUsePicture = 2401; // the check mark

// Borrowed pointers to the window now running. They own nothing and hold good only while runWindow
// is on the stack, which clears both at its end.
struct OpenWindow {
    FormWinType* form = nullptr;
    TmExpEdit* state = nullptr;
};

OpenWindow& openWindow() {
    static OpenWindow w;
    return w;
}

// The grid of a tab and the tab of a grid.
int16_t gridOf(TmExpTab tab) {
    switch (tab) {
    case kTmExpExpenses:
        return kTmExpExpenseGrid;
    case kTmExpTime:
        return kTmExpTimeGrid;
    case kTmExpItems:
        return kTmExpItemGrid;
    case kTmExpMileage:
        return kTmExpMileageGrid;
    }
    return 0;
}

int16_t tabIdOf(TmExpTab tab) {
    switch (tab) {
    case kTmExpExpenses:
        return kTmExpExpensesTab;
    case kTmExpTime:
        return kTmExpTimeTab;
    case kTmExpItems:
        return kTmExpItemsTab;
    case kTmExpMileage:
        return kTmExpMileageTab;
    }
    return 0;
}

int16_t selectButtonOf(TmExpTab tab) {
    switch (tab) {
    case kTmExpExpenses:
        return kTmExpSelectExpenses;
    case kTmExpTime:
        return kTmExpSelectTime;
    case kTmExpItems:
        return kTmExpSelectItems;
    case kTmExpMileage:
        return kTmExpSelectMileage;
    }
    return 0;
}

// Null for a missing form, a missing object or one that is not a table, so callers test the result
// before using the grid. A form without one of the tabs then needs no special case.
PeloraTable* grid(FormWinType* form, int16_t id) {
    auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, id)) : nullptr;
    return t ? t->peloraTable() : nullptr;
}

FOTabSet* tabsOf(FormWinType* form) {
    return form ? dynamic_cast<FOTabSet*>(FormWinGetObj(form, kTmExpTabs)) : nullptr;
}

size_t rowCount(const TmExpEdit& s, TmExpTab tab) {
    switch (tab) {
    case kTmExpExpenses:
        return s.expenses.size();
    case kTmExpTime:
        return s.time.size();
    case kTmExpItems:
        return s.items.size();
    case kTmExpMileage:
        return s.mileage.size();
    }
    return 0;
}

// The check cells show a check mark (1) for a chosen row and for one a line of this form already bills
// (whose cells are then disabled).
uint8_t shownUse(int32_t use) {
    return use == kTmExpNotChosen ? 0 : 1;
}

uint8_t shownHide(uint8_t hide) {
    return hide ? 1 : 0;
}

// Brings the four kinds of row into one shape, so that one table procedure can serve all grids.
// The values are positional: use, date, employee, item, vendor, quantity, rate, amount, memo,
// hide. A field the kind lacks gets 0 or an empty value. The index must be in range; nothing here
// checks it.
TmExpGridRow gridRow(const TmExpEdit& s, TmExpTab tab, size_t i) {
    TmExpGridRow g;
    switch (tab) {
    case kTmExpExpenses: {
        const TeExpenseRow& r = s.expenses[i];
        // An expense has no quantity or rate, only an amount; its text is the memo as it stands,
        // where time and mileage rows show a text chosen by the transfer settings.
        g = {shownUse(r.use), r.date,       0,        0,      r.vendor,
             QuantityType(),  DollarType(), r.amount, r.memo, shownHide(r.deleteIt)};
        break;
    }
    case kTmExpTime: {
        const TeTimeRow& r = s.time[i];
        g = {shownUse(r.use), r.date, r.employee, r.item, 0,
             r.duration,      r.rate, r.amount,   r.text, shownHide(r.deleteIt)};
        break;
    }
    case kTmExpItems: {
        const TeItemRow& r = s.items[i];
        g = {shownUse(r.use), r.date, 0,        r.item, 0,
             r.quantity,      r.rate, r.amount, r.memo, shownHide(r.deleteIt)};
        break;
    }
    case kTmExpMileage: {
        const TeMileageRow& r = s.mileage[i];
        g = {shownUse(r.use), r.date, 0, r.item, 0, r.miles, r.rate, r.amount, r.text, shownHide(r.deleteIt)};
        break;
    }
    }
    return g;
}

// The raw use value, not the 0 or 1 of shownUse: a row chosen now and a row already in this form
// look alike in the grid, but only the latter is locked when it is opened.
int32_t useOf(const TmExpEdit& s, TmExpTab tab, size_t i) {
    switch (tab) {
    case kTmExpExpenses:
        return s.expenses[i].use;
    case kTmExpTime:
        return s.time[i].use;
    case kTmExpItems:
        return s.items[i].use;
    case kTmExpMileage:
        return s.mileage[i].use;
    }
    return 0;
}

// The hide box stands at the end of each grid, and the grids differ in width, so its column
// depends on the tab while the use column is the same for all.
int16_t hideColumnOf(TmExpTab tab) {
    switch (tab) {
    case kTmExpExpenses:
        return kTmExpExpenseHideColumn;
    case kTmExpTime:
        return kTmExpTimeHideColumn;
    case kTmExpItems:
        return kTmExpItemHideColumn;
    case kTmExpMileage:
        return kTmExpMileageHideColumn;
    }
    return 0;
}

// Pairs a cell kind with a binder on one member of the grid row. The binder gets no data object
// here, unlike those in buildArgs, since the same column serves many rows. A limit of 0 is passed
// for cells that name none.
template <class M>
TableBinding bindRow(int32_t kind, M TmExpGridRow::*member, const char* name, int16_t limit = 0) {
    return {kind, FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), limit)};
}

// The order of the bindings is the order of the grid's columns: nine for time, eight for items and
// for mileage, six for expenses. Moving one means changing the matching column constants too, as
// tableProc and retitleTextColumns find columns by those numbers.
std::vector<TableBinding> columnBindings(TmExpTab tab) {
    using G = TmExpGridRow;
    switch (tab) {
    case kTmExpTime:
        return {bindRow(54, &G::use, "use"),           bindRow(21, &G::date, "date"),
                bindRow(15, &G::employee, "employee"), bindRow(56, &G::item, "item"),
                bindRow(72, &G::quantity, "duration"), bindRow(12, &G::rate, "rate"),
                bindRow(12, &G::amount, "amount"),     bindRow(88, &G::memo, "memo", 4095),
                bindRow(54, &G::deleteIt, "deleteIt")};
    case kTmExpItems:
        return {bindRow(54, &G::use, "use"),           bindRow(21, &G::date, "date"),
                bindRow(56, &G::item, "item"),         bindRow(1, &G::memo, "memo", 99),
                bindRow(19, &G::quantity, "quantity"), bindRow(12, &G::rate, "rate"),
                bindRow(12, &G::amount, "amount"),     bindRow(54, &G::deleteIt, "deleteIt")};
    case kTmExpExpenses:
        return {bindRow(54, &G::use, "use"),       bindRow(21, &G::date, "date"),
                bindRow(49, &G::vendor, "vendor"), bindRow(1, &G::memo, "memo", 100),
                bindRow(11, &G::amount, "amount"), bindRow(54, &G::deleteIt, "deleteIt")};
    case kTmExpMileage:
        return {bindRow(54, &G::use, "use"),         bindRow(21, &G::date, "date"),
                bindRow(56, &G::item, "item"),       bindRow(72, &G::quantity, "miles"),
                bindRow(12, &G::rate, "rate"),       bindRow(12, &G::amount, "amount"),
                bindRow(88, &G::memo, "memo", 4095), bindRow(54, &G::deleteIt, "deleteIt")};
    }
    return {};
}

template <size_t N>
void setBold(FormWinType* form, const int16_t (&ids)[N]) {
    for (int16_t id : ids) {
        // An id that is not a label, or is absent from this variant of the form, is passed over.
        if (auto* label = dynamic_cast<FOLabel*>(FormWinGetObj(form, id))) {
            label->setHFont(CQ_GetPeloraFontBold());
            label->adoptFontSettings();
            FormWinRefreshObj(form, id);
        }
    }
}

QString moneyText(BalType amount) {
    return Money2NSString(amount, 0);
}

// The window over one state while it runs.
class TmExpWindow {
public:
    // The window keeps the state alive while its form and grids may still call it.
    TmExpWindow(std::shared_ptr<TmExpEdit> s, FormWinType* salesForm, TEditType* salesEdit)
        : held_(std::move(s)), s_(*held_), salesForm_(salesForm), salesEdit_(salesEdit) {}

    // Receives the form's messages and hands the longer ones to the private methods: opened at
    // init, fill at load, validate and then ok for the OK button, button for commands.
    FormWord proc(FormWinType* form, int16_t message, int16_t id, FormWord d1);
    // Receives the messages of all four grids; the tab says which list of the state is meant. The
    // meaning of p and q changes with the message.
    FormWord tableProc(TmExpTab tab, PeloraTable* table, int16_t message, FormWord p, FormWord q);
    // Called once the form exists but before it is set up, so that the caller learns the form's
    // pointer while the window is still running.
    std::function<void(FormWinType*)> onOpen;

private:
    void opened(FormWinType* form);
    FormWord fill();
    void refreshTotals();
    void refreshTab(TmExpTab tab);
    void redrawRow(TmExpTab tab, int32_t row);
    void markupChanged();
    FormWord validate();
    FormWord ok();
    void button(int16_t id);
    void setStatusLines();
    void retitleTextColumns();

    // Must stay declared before s_: members are initialised in declaration order, and s_ is bound
    // to the object held here.
    std::shared_ptr<TmExpEdit> held_;
    TmExpEdit& s_;
    // Null until opened() has run. The refresh methods use it without being handed a form.
    FormWinType* form_ = nullptr;
    FormWinType* salesForm_;
    // Null over a register, where there is no sales form transaction to recalculate.
    TEditType* salesEdit_;
};

// Adapts the fresh form to the form kind and the preferences. No rows are loaded yet, so the tabs
// start with zero totals and fill() replaces them later.
void TmExpWindow::opened(FormWinType* form) {
    form_ = form;
    if (onOpen) {
        onOpen(form);
    }
    FormMgrSetConnection(FormWinGetMgr(form), s_.connection.get());
    const Prefs* prefs = PrefGetPref();
    FOTabSet* tabs = tabsOf(form);
    // Missing preferences count as time tracking being off, the same test runWindow uses to pick
    // the form variant.
    if (tabs && !(prefs && prefs->isTimeTrackingActive())) {
        tabs->removeTab(kTmExpTimeTab);
    }
    // The window opens on its first tab with that tab's grid shown, not on a bar with no tab chosen.
    if (tabs && tabs->activeTab() < 0 && tabs->tabCount() > 0) {
        tabs->setActiveTab(tabs->offsetToID(0), true);
    }
    const bool reg = s_.formKind == kTmExpRegister;
    if (reg) {
        for (int16_t id : kRegisterHiddenObjs) {
            FormWinHideObj(form, id);
        }
        for (int16_t id : kRegisterOnlyObjs) {
            FormWinShowObj(form, id);
        }
        // The date field can be typed in only while the entry date choice is nonzero; proc repeats
        // this test when the choice changes.
        if (s_.registerEntryDateChoice) {
            FormWinEnableObj(form, kTmExpDate);
        } else {
            FormWinDisableObj(form, kTmExpDate);
        }
        int32_t first = 0;
        if (AccntTypeHasMult(*s_.connection, 1, 2, &first, false)) {
            FormWinShowMultObj(form, {765, 766});
        }
    } else if (!(prefs && prefs->salesTaxEnabled())) {
        FormWinHideObj(form, kTmExpTaxable);
    }
    FormWinAddObjFormat(form, kTmExpMarkup, kAmtPercentAllowed);
    // The "use" column's mark is the check mark picture, for rows chosen here or billed by this form.
    for (TmExpTab tab : {kTmExpExpenses, kTmExpTime, kTmExpItems, kTmExpMileage})
        if (PeloraTable* g = grid(form, gridOf(tab)))
            if (auto* mark = dynamic_cast<FOClr*>(TableGetObj(g, kTmExpUseColumn)))
                mark->setGraphics(0, kTmExpUsePicture, kTmExpUsePicture, true);
    setBold(form, kBoldLabels);
    const Name* job = s_.customerJob > 0 ? ListName(s_.customerJob) : nullptr;
    // Label 752 shows the customer:job's name, or nothing when the list has no such name.
    FormWinSetObjTitle(form, 752, job ? job->name : QString());
    for (TmExpTab tab : {kTmExpExpenses, kTmExpTime, kTmExpItems, kTmExpMileage}) {
        // The title is asked of the state, because the button's wording depends on what its next
        // press will do; button() asks again after each press.
        FormWinSetObjTitle(form, selectButtonOf(tab), TmExpSelectAllString(s_, tab));
        if (tabs) {
            tabs->setTitle(tabIdOf(tab), 2, moneyText(DollarType()));
        }
    }
}

// Loads the lists and then tells each grid its row count before reinitialising it, as the grid
// would otherwise be rebuilt on the old count. The screen is brought up to date even when loading
// failed; the nonzero answer reports that failure to the form.
FormWord TmExpWindow::fill() {
    const bool made = TmExpFillLists(s_);
    for (TmExpTab tab : {kTmExpExpenses, kTmExpTime, kTmExpItems, kTmExpMileage}) {
        if (PeloraTable* g = grid(form_, gridOf(tab))) {
            TableSetTotRows(g, int32_t(rowCount(s_, tab)));
            TableReinit(g);
        }
    }
    retitleTextColumns();
    setStatusLines();
    refreshTotals();
    return made ? 0 : 1;
}

void TmExpWindow::setStatusLines() {
    FormWinSetObjTitle(form_, kTmExpTimeStatus, TmExpTimeXferStatus(s_));
    const auto& mileage = billableMileageHooks().statusString;
    // The mileage text comes through a hook. Until the mileage module has filled it, the time text
    // stands in.
    FormWinSetObjTitle(form_, kTmExpMileageStatus, mileage ? mileage(s_) : TmExpTimeXferStatus(s_));
}

void TmExpWindow::retitleTextColumns() {
    // One notes flag governs both the time and the mileage grid, so both columns get the same
    // title: text 1 for notes, text 2 for descriptions.
    const QString title = GetIndNSString(kTmExpNoteColumnTexts, s_.useNotes ? 1 : 2);
    if (PeloraTable* g = grid(form_, kTmExpTimeGrid)) {
        TableSetColumnTitle(g, kTmExpTimeTextColumn, title);
        TableInval(g);
    }
    if (PeloraTable* g = grid(form_, kTmExpMileageGrid)) {
        TableSetColumnTitle(g, kTmExpMileageTextColumn, title);
        TableInval(g);
    }
}

// Shows totals already worked out in the state; it calculates nothing. Code that changes a choice,
// an amount or the markup must therefore update the state first and call this afterwards.
void TmExpWindow::refreshTotals() {
    if (FOTabSet* tabs = tabsOf(form_)) {
        tabs->setTitle(kTmExpTimeTab, 2, moneyText(s_.timeTotal));
        tabs->setTitle(kTmExpItemsTab, 2, moneyText(s_.itemsTotal));
        tabs->setTitle(kTmExpExpensesTab, 2, moneyText(s_.expTotal));
        tabs->setTitle(kTmExpMileageTab, 2, moneyText(s_.mileageTotal));
    }
    FormWinRefreshObj(form_, kTmExpMarkup);
    FormWinRefreshObj(form_, kTmExpMarkupAmount);
    FormWinRefreshObj(form_, kTmExpTotal);
    // The expense subtotal lives in a small form of its own under the grid, which refreshing the
    // window's objects does not reach.
    if (PeloraTable* g = grid(form_, kTmExpExpenseGrid); g && g->hFooterForm) {
        FormMgrRefresh(g->hFooterForm.get());
    }
}

// For changes that may touch many rows, such as selecting all: the whole grid is read again, then
// the totals. A change to a single row goes through redrawRow.
void TmExpWindow::refreshTab(TmExpTab tab) {
    if (PeloraTable* g = grid(form_, gridOf(tab))) {
        TableFillFields(g);
        TableInval(g);
    }
    refreshTotals();
}

void TmExpWindow::redrawRow(TmExpTab tab, int32_t row) {
    PeloraTable* g = grid(form_, gridOf(tab));
    if (!g) {
        return;
    }
    // The open row is edited in a separate copy held by the table. When that row is the one
    // changed, the copy is renewed from the state first; otherwise the fields would be filled from
    // the old values and the toggle or new amount would not show.
    if (row == g->textRow && g->hElementData) {
        if (auto* open = g->hElementData->ref().as<TmExpGridRow>()) {
            *open = gridRow(s_, tab, size_t(row));
        }
    }
    TableFillFields(g);
    TableRedrawRow(g, row);
}

void TmExpWindow::markupChanged() {
    // False means the markup made an amount too large. The expenses tab, where the markup field
    // stands, is brought forward before the warning so that the field it points at is visible.
    if (!TeExpRecalcMarkupTotal(s_)) {
        if (FOTabSet* tabs = tabsOf(form_)) {
            tabs->setActiveTab(kTmExpExpensesTab, true);
        }
        FormWinWarnMsg(form_, kTmExpMarkup, kTmExpWarnings, kTmExpTooLarge);
    }
    refreshTotals();
}

// Answers 0 to let the save go on and 1 to stop it. The warning number from the check is also the
// index of its text, and the markup account field is the one pointed out.
FormWord TmExpWindow::validate() {
    const int16_t warning = TmExpValidate(*s_.connection, s_);
    if (warning == 0) {
        return 0;
    }
    if (FOTabSet* tabs = tabsOf(form_)) {
        tabs->setActiveTab(kTmExpExpensesTab, true);
    }
    FormWinWarnMsg(form_, kTmExpMarkupAccnt, kTmExpWarnings, warning);
    return 1;
}

FormWord TmExpWindow::ok() {
    // Any answer but 0 goes straight back to the form, so 3 keeps the window open and neither the
    // preferences are written nor the sales form redrawn.
    const int16_t answer = TmExpAddChosen(s_);
    if (answer != 0) {
        return answer;
    }
    // The choices of this run are the next window's starting ones.
    if (const Prefs* prefs = PrefGetPref()) {
        ProgPref2Disk(*prefs);
    }
    // Over a register the charges were recorded by TmExpAddChosen itself, so there are no lines on
    // a sales form to work out again.
    if (s_.formKind == kTmExpRegister || !salesEdit_) {
        return 0;
    }
    // The sums are worked out before the grid and the form are redrawn, so that the redraw shows
    // totals that include the new lines.
    RecalcInvoice(*salesEdit_, nullptr);
    if (salesForm_) {
        PostTableReInit(salesForm_, kInvoiceLineGrid);
        FormWinRefresh(salesForm_);
    }
    return 0;
}

void TmExpWindow::button(int16_t id) {
    // Order matters: the state changes first, then the button's wording is taken from the new
    // state, then the grid and totals are read from it.
    const auto select = [this](TmExpTab tab) {
        TmExpSelectAllItems(s_, tab);
        FormWinSetObjTitle(form_, selectButtonOf(tab), TmExpSelectAllString(s_, tab));
        refreshTab(tab);
    };
    switch (id) {
    case kTmExpSelectExpenses:
        select(kTmExpExpenses);
        break;
    case kTmExpSelectTime:
        select(kTmExpTime);
        break;
    case kTmExpSelectItems:
        select(kTmExpItems);
        break;
    case kTmExpSelectMileage:
        select(kTmExpMileage);
        break;
    case kTmExpTimeSettings:
    case kTmExpMileageSettings:
        // The last argument is the list kind: 1 when asked from the time tab, 3 from the mileage
        // tab. It is handed on to TmExpApplyXferSettings.
        TmExpChangeXferSettings(s_, form_, id == kTmExpTimeSettings ? 1 : 3);
        retitleTextColumns();
        setStatusLines();
        refreshTab(kTmExpTime);
        break;
    default:
        break;
    }
}

FormWord TmExpWindow::proc(FormWinType* form, int16_t message, int16_t id, FormWord d1) {
    switch (message) {
    case kFWInit:
        opened(form);
        return 0;
    case kFMLoadData:
        return fill();
    case kFMObjChanged:
        // Objects 784 and 785 set the entry date choice. The bound field already holds the new
        // value here, so only the date field's state has to follow it.
        if (id == 784 || id == 785) {
            if (s_.registerEntryDateChoice) {
                FormWinEnableObj(form, kTmExpDate);
            } else {
                FormWinDisableObj(form, kTmExpDate);
            }
        } else if (id == kTmExpMarkup) {
            markupChanged();
        }
        return 0;
    case kFMObjCommand:
        button(id);
        return 0;
    case kFMValidateForm:
        return validate();
    case kFMSave:
        return ok();
    case kFMIsDirty:
        // Answers dirty whatever has been edited, since rows can be taken without typing into a
        // field.
        return 1;
    case kFMRestart:
        // With -5 the transaction is put back to the copy AddTimeExp made before the window
        // opened, which undoes lines already appended by this run. The assignment goes through the
        // pointer, so the sales form keeps the same transaction object.
        if (int16_t(d1) == -5) {
            FormMgrSetConnection(FormWinGetMgr(form), s_.connection.get());
            if (s_.original && s_.trans) {
                *s_.trans = *s_.original;
            }
        } else {
            // The connection is reset only at nesting level 0; within an open transaction it is
            // left alone. The cast yields null for a connection of another type, which also skips
            // the reset.
            if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(s_.connection.get());
                helper && helper->transactionNestingLevel() == 0) {
                helper->reset();
            }
            FormMgrSetConnection(FormWinGetMgr(form), s_.connection.get());
        }
        return 0;
    case kFMAskSave:
        return d1 != 0 ? 0 : 1;
    default:
        return 0;
    }
}

// For reading or opening a row, p is the row index; for a toggled check box p is the column; for a
// changed value q is the column. The last two take the row from the table's open row. Rows are
// bounds-checked before the state is touched, as the list may be shorter than the index given.
FormWord TmExpWindow::tableProc(TmExpTab tab, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    const size_t rows = rowCount(s_, tab);
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows);
    case TableMsg::kReadRow:
        if (auto* r = TableRowOf<TmExpGridRow>(q)) {
            *r = p >= 0 && size_t(p) < rows ? gridRow(s_, tab, size_t(p)) : TmExpGridRow();
        }
        return 0;
    case TableMsg::kRowOpened: {
        // A row that a line of this form already bills must not be taken or hidden again, so its
        // check boxes are locked, and for an expense the amount as well.
        const bool inForm = p >= 0 && size_t(p) < rows && useOf(s_, tab, size_t(p)) == kTmExpInThisForm;
        for (int16_t column : {kTmExpUseColumn, hideColumnOf(tab)}) {
            if (inForm) {
                TableDisableColumn(table, column, true);
            } else {
                // Enabling is explicit because the setting belongs to the column and not to the
                // row: after a locked row was opened, the next free row would otherwise stay
                // locked too.
                TableEnableColumn(table, column);
            }
        }
        if (tab == kTmExpExpenses) {
            if (inForm) {
                TableDisableColumn(table, kTmExpExpenseAmountColumn, true);
            } else {
                TableEnableColumn(table, kTmExpExpenseAmountColumn);
            }
        }
        return 0;
    }
    case TableMsg::kValueChanged: {
        const int32_t row = table->textRow;
        // Only an expense's amount is acted on here; a change in another column or grid leaves the
        // state as it is.
        if (tab != kTmExpExpenses || q != kTmExpExpenseAmountColumn || row < 0 || size_t(row) >= rows) {
            return 0;
        }
        // What was typed sits in the table's open copy, not yet in the state, and null there means
        // no row is open.
        const auto* open = table->hElementData ? table->hElementData->ref().as<TmExpGridRow>() : nullptr;
        bool inLimit = true;
        // Two separate answers: the result says whether the amount was taken, and inLimit whether
        // the totals still fit. A taken amount is redrawn even when the limit warning was shown.
        if (open && TmExpExpenseAmountTyped(s_, size_t(row), open->amount, &inLimit)) {
            if (!inLimit) {
                FormWinWarnMsg(form_, kTmExpMarkup, kTmExpWarnings, kTmExpTooLarge);
            }
            redrawRow(tab, row);
            refreshTotals();
        }
        return 0;
    }
    case TableMsg::kCheckToggled: {
        const int32_t row = table->textRow;
        // No open row gives a negative number and the click is ignored.
        if (row < 0 || size_t(row) >= rows) {
            return 0;
        }
        if (p == kTmExpUseColumn) {
            TmExpToggleUse(s_, tab, size_t(row));
        } else if (p == hideColumnOf(tab)) {
            TmExpToggleHide(s_, tab, size_t(row));
        }
        // The whole row is read again from the state, so a change that the toggle made to another
        // cell of the row appears as well.
        redrawRow(tab, row);
        refreshTotals();
        return 0;
    }
    default:
        return 0;
    }
}

// Joins one grid to the window object. The closure shares ownership of the window, so a grid
// message arriving while the form is being torn down still finds it alive.
FOTableBody gridBody(const std::shared_ptr<TmExpWindow>& w, TmExpTab tab) {
    FOTableBody body;
    body.proc = [w, tab](PeloraTable* table, int16_t message, FormWord p, FormWord q) -> FormWord {
        // Building needs only the tab's column list, so it is answered here without involving the
        // window object.
        if (message == TableMsg::kBuild) {
            return TableSetOffsets(table, int32_t(p), columnBindings(tab));
        }
        return w->tableProc(tab, table, message, p, q);
    };
    body.rowPrototype = std::make_shared<TableRow<TmExpGridRow>>();
    return body;
}

// A footer bound directly to the state's expSubTotal, so a refresh is enough to show a new value.
// The closure holds the state because the binder refers to it by address.
FOTableClientProc expenseFooter(std::shared_ptr<TmExpEdit> held) {
    return [held](PeloraTable* table, int16_t message, FormWord p, FormWord) -> FormWord {
        if (message != TableMsg::kBuild) {
            return 0;
        }
        const FormDataRef data = FormDataRef::of(held.get());
        std::vector<TableBinding> b{
            {12, FODataBinder::dataBinderWithData(&TmExpEdit::expSubTotal, QStringLiteral("expSubTotal"), 0,
                                                  data)}};
        return TableInitFooter(table, data, int16_t(p), b);
    };
}

// Supplies one argument group per form object, matched by position and not by id. An object added
// to, removed from or moved on the form needs the same change here, or the later fields are bound
// to the wrong data. The tabs come as time, items, expenses, mileage.
FormBuildArgs buildArgs(const std::shared_ptr<TmExpEdit>& held, const std::shared_ptr<TmExpWindow>& w) {
    TmExpEdit& s = *held;
    const FormDataRef data = FormDataRef::of(&s);
    // These binders carry the state's address, so edits land in the TmExpEdit directly; the window
    // object keeps that state alive.
    const auto bind = [&data](auto member, const char* name) {
        return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data);
    };
    FormBuildArgs args;
    // In form order: each tab with its objects, then the window's fields.
    args.tag(49).procedure(FOTabProcFn());
    args.tag(9)
        .word(int32_t(sizeof(TmExpGridRow)))
        .procedure(gridBody(w, kTmExpTime))
        .procedure(FOTableClientProc());
    args.tag(49).procedure(FOTabProcFn());
    args.tag(9)
        .word(int32_t(sizeof(TmExpGridRow)))
        .procedure(gridBody(w, kTmExpItems))
        .procedure(FOTableClientProc());
    args.tag(49).procedure(FOTabProcFn());
    args.tag(11).binder(bind(&TmExpEdit::markup, "markup"));
    args.tag(5).binder(bind(&TmExpEdit::markupAccnt, "markupAccnt"));
    args.tag(6).binder(bind(&TmExpEdit::taxable, "taxable"));
    args.tag(9)
        .word(int32_t(sizeof(TmExpGridRow)))
        .procedure(gridBody(w, kTmExpExpenses))
        .procedure(expenseFooter(held));
    args.tag(12).binder(bind(&TmExpEdit::markupAmount, "markupAmount"));
    args.tag(49).procedure(FOTabProcFn());
    args.tag(9)
        .word(int32_t(sizeof(TmExpGridRow)))
        .procedure(gridBody(w, kTmExpMileage))
        .procedure(FOTableClientProc());
    args.tag(6).binder(bind(&TmExpEdit::printOneItem, "printOneItem"));
    // Two objects share this one field, so each needs its own group although the binder is the
    // same.
    args.tag(24).binder(bind(&TmExpEdit::registerEntryDateChoice, "registerEntryDateChoice"));
    args.tag(24).binder(bind(&TmExpEdit::registerEntryDateChoice, "registerEntryDateChoice"));
    args.tag(7).binder(bind(&TmExpEdit::userSuppliedDate, "userSuppliedDate"));
    args.tag(5).binder(bind(&TmExpEdit::sourceAccnt, "sourceAccnt"));
    args.tag(12).binder(bind(&TmExpEdit::teTotal, "teTotal"));
    return args;
}

// The state's starting values for the form kind (the preferences of invoices or of the register).
void startFromPrefs(TmExpEdit& s) {
    const Prefs* prefs = PrefGetPref();
    // Without preferences the state keeps the defaults it was constructed with.
    if (!prefs) {
        return;
    }
    // The register has its own settings for notes and combining, and takes no default markup or
    // markup account from the preferences.
    if (s.formKind == kTmExpRegister) {
        s.useNotes = prefs->custRegNotesOrDescription();
        s.combineActivities = prefs->custRegActivityCombine() != 0;
    } else {
        s.useNotes = prefs->invoiceNotesOrDescription();
        s.combineActivities = prefs->invoiceActivityCombine() != 0;
        s.markup = prefs->defaultMarkup().bal();
        s.markupAccnt = prefs->defaultMarkupAccnt();
    }
    s.registerEntryDateChoice = prefs->defaultRegEntryDateChoice();
}

// Runs the window modally over the form window for the state; answers the window's result.
void runWindow(const std::shared_ptr<TmExpEdit>& held, FormWinType* over, TEditType* salesEdit) {
    TmExpEdit& s = *held;
    auto w = std::make_shared<TmExpWindow>(held, over, salesEdit);
    FormBuildArgs args = buildArgs(held, w);
    const FormWinProc proc = [w](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1,
                                 FormWord, FormWord) -> FormWord { return w->proc(form, message, id, d1); };
    const Prefs* prefs = PrefGetPref();
    const bool time = prefs && prefs->isTimeTrackingActive();
    // The state is published before the window is created, and the form from within opened(). The
    // create call returns only when the modal window is done, so its result would come too late
    // for TmExpOpenForm.
    openWindow().state = &s;
    w->onOpen = [](FormWinType* form) { openWindow().form = form; };
    int32_t result = 0;
    FormWinType* made = FormWinMultiPosCreate(nullptr, kTmExpForm, time ? kTmExpForm : kTmExpFormNoTime, proc,
                                              FormDataRef::of(&s), 0, FormWinGetWindow(over), 0, 0, &s, true,
                                              &result, std::move(args));
    (void)made;
    // Both pointers are about to go stale, so the slot is emptied before the state can be
    // released.
    openWindow() = {};
}

} // namespace

// Null when no billable window is running; so is the state below.
FormWinType* TmExpOpenForm() {
    return openWindow().form;
}

TmExpEdit* TmExpOpenState() {
    return openWindow().state;
}

// Opens the billable window over a register or a sales form. 0 means the given window is not one
// it can serve; 1 means the request was dealt with, including the cases where a warning was shown
// or no connection could be had.
int16_t AddTimeExp(TFWindowRef window) {
    FormWinType* form = window ? FormWinFromWindow(window) : nullptr;
    FormMgr* fm = form ? FormWinGetMgr(form) : nullptr;
    if (!fm) {
        return 0;
    }
    auto s = std::make_shared<TmExpEdit>();
    TEditType* salesEdit = nullptr;
    if (RegData* reg = RegDataOf(form); reg && reg->fsCustReg) {
        s->formKind = kTmExpRegister;
        // A register has no transaction being edited, so a scratch one is made whose target 0
        // carries the customer's name. From there on both kinds are read the same way, through
        // targs[0].name. The targets must be set up before target 0 is written.
        s->registerTrans = std::make_unique<TransType>();
        s->registerTrans->SetTotTargets(0);
        s->registerTrans->targs[0].name = RegGetNameFromWin(window);
        s->trans = s->registerTrans.get();
        s->formConnection = reg->connection;
        s->sourceAccnt = reg->account;
    } else if (fm->formID == kInvoiceFormID || fm->formID == kCashSaleFormID) {
        salesEdit = static_cast<TEditType*>(FormWinGetRefCon(form));
        // Only views 4 and 5 are served: 5 becomes a sales receipt, 4 an invoice. Another view on
        // these forms, or one without a new transaction, is refused with 0.
        if (!salesEdit || !salesEdit->newT || (salesEdit->view != 4 && salesEdit->view != 5)) {
            return 0;
        }
        s->formKind = salesEdit->view == 5 ? kTmExpSalesReceipt : kTmExpInvoice;
        s->trans = salesEdit->newT.get();
        s->formConnection = FormMgrGetConnection(fm);
    } else {
        return 0;
    }
    // A transaction without target 0, or with name 0 in it, has no customer to list for. The first
    // test must come first, since it guards the access to targs[0].
    if (s->trans->lastTarg < 0 || s->trans->targs[0].name == 0) {
        WarnMsg(kTmExpWarnings, kTmExpNoCustomer, window);
        return 1;
    }
    s->customerJob = s->trans->targs[0].name;
    s->selectAll = {true, true, true, true};
    s->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    // Taken before the window can append anything; the restart message copies it back.
    s->original = std::make_unique<TransType>(*s->trans);
    s->userSuppliedDate = GetSystemDate();
    startFromPrefs(*s);
    // The window and its checks use the connection without testing it, so none may be opened
    // without one.
    if (!s->connection) {
        return 1;
    }
    runWindow(s, form, salesEdit);
    return 1;
}

// Opens a connection of its own, so it can be asked without a window or state. No connection
// answers false, the same as having nothing unbilled.
bool TmExpHasUnbilled(int16_t customerJob) {
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    return c && TeHasUnbilledRecords(*c, customerJob);
}

// ---- The transfer settings dialog

namespace {

// A working copy for the dialog. The flags are 16-bit numbers because the form's objects are bound
// to them; they become booleans again only when applied.
struct TmExpXferSettings {
    int16_t formKind = kTmExpInvoice;
    int16_t useNotes = 0;
    int16_t combineActivities = 0;
    int16_t listKind = 1;
};

void setXferSettingsAppearance(FormWinType* dialog, const TmExpXferSettings& x) {
    // Combined activities cannot carry their separate notes, so the objects for the choice between
    // notes and descriptions are disabled while combining is on.
    for (int16_t id : {959, 954, 956, 957}) {
        if (x.combineActivities) {
            FormWinDisableObj(dialog, id);
        } else {
            FormWinEnableObj(dialog, id);
        }
    }
    FormWinRefresh(dialog);
}

} // namespace

void TmExpChangeXferSettings(TmExpEdit& s, FormWinType* window, int16_t listKind) {
    // The dialog edits this local copy, and its procedure refers to it by reference. That holds
    // because the dialog is modal: the create call returns before the copy goes out of scope.
    TmExpXferSettings x;
    x.formKind = s.formKind;
    x.useNotes = s.useNotes ? 1 : 0;
    x.combineActivities = s.combineActivities ? 1 : 0;
    x.listKind = listKind;
    const FormDataRef data = FormDataRef::of(&x);
    FormBuildArgs args;
    // Two objects for combining come first, then two for notes, as on the form; each pair is bound
    // to one field.
    for (int i = 0; i < 2; ++i) {
        args.tag(24).binder(FODataBinder::dataBinderWithData(&TmExpXferSettings::combineActivities,
                                                             QStringLiteral("combineActivities"), 0, data));
    }
    for (int i = 0; i < 2; ++i) {
        args.tag(24).binder(FODataBinder::dataBinderWithData(&TmExpXferSettings::useNotes,
                                                             QStringLiteral("useNotes"), 0, data));
    }
    const FormWinProc proc = [&x](FormWinType* dialog, int16_t message, FormObj*, int16_t id, FormWord d1,
                                  FormWord, FormWord) -> FormWord {
        switch (message) {
        case kFWRunning: {
            static constexpr int16_t kBoldXferLabels[] = {958, 959};
            setBold(dialog, kBoldXferLabels);
            const bool reg = x.formKind == kTmExpRegister;
            FormWinSetObjTitle(dialog, 951, GetIndNSString(kTmExpXferTexts, reg ? 2 : 1));
            FormWinSetObjTitle(dialog, 954, GetIndNSString(kTmExpXferTexts, reg ? 4 : 3));
            setXferSettingsAppearance(dialog, x);
            return 0;
        }
        case kFMObjChanged:
            // Choosing object 953 drops the notes setting, and the two objects bound to it are
            // redrawn. Setting notes and then choosing 953 therefore leaves useNotes at 0, even if
            // the choice is then switched back.
            if (id == 953) {
                x.useNotes = 0;
                FormWinRefreshObj(dialog, 956);
                FormWinRefreshObj(dialog, 957);
            }
            if (id == 952 || id == 953) {
                setXferSettingsAppearance(dialog, x);
            }
            return 0;
        case kFMIsDirty:
            return 1;
        case kFMAskSave:
            return d1 != 0 ? 0 : 1;
        default:
            return 0;
        }
    };
    int32_t result = 0;
    FormWinCreate(nullptr, kTmExpXferForm, proc, data, 0, window ? FormWinGetWindow(window) : nullptr, 0, 0,
                  &x, true, &result, std::move(args));
    // Leaving by anything but OK discards the copy, so the state and its rows stay as they were.
    if (result != kOKButtonID) {
        return;
    }
    TmExpApplyXferSettings(s, listKind, x.useNotes != 0, x.combineActivities != 0);
}

// Lets the sales forms ask for unbilled time and costs through a hook, without depending on this
// window's code.
void BillableWindowInitMod() {
    salesFormHooks().hasUnbilledExpenses = TmExpHasUnbilled;
}
