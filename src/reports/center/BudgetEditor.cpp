/*
 * Runs the budget form, a single window with twelve monthly amounts for a key of year, account and
 * optionally a name or a class. The fields are bound to the window's record, and MakeBudgetProc
 * passes the form's messages to the helpers, which work on that record. When the key changes,
 * typed amounts are first stored under the key they were loaded for, and only then is the new
 * key's budget loaded. EditBudget takes a feature lock before the window is made, and the state is
 * freed when the form reports its deletion.
 */
#include "reports/center/BudgetEditor.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOEdit.h"
#include "controls/FieldText.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/StartUp.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "prefs/Prefs.h"
#include "reports/axes/Budgets.h"
#include "store/TFCoreDataAccessHelper.h"

#include <exception>

namespace {

constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kMonthNames = 1000;
constexpr int16_t kFirstMonthName = 14;
constexpr int16_t kOK = 51;
constexpr int16_t kNewAccountView = 11;
constexpr uint32_t kPercentAllowed = 16;
constexpr int16_t kLowestYear = kLowDateYear;
constexpr int16_t kHighestYear = kHighDateYear;
constexpr int16_t kStoreFailed = 3;

// The window's own state: the key the amounts on screen were loaded under, and its connection.
struct BudgetWindow {
    // The form's binders point into this record, so it must keep its address for as long as the
    // form lives.
    BudAmountsType40WithKeyEdit record;
    SaveBud saved;
    std::shared_ptr<store::TFCoreDataAccessHelper> connection;
    // Null until the form's init message arrives, which happens while the form is still being
    // created.
    FormWinType* form = nullptr;
    BudAmountsType40 undo;
    // The last amount or percentage accepted in the adjust dialog, offered again the next time.
    BalType incBy;
};

// The one slot for the window's state, null while no window is open. Holding it by pointer lets
// the state change owner without moving the bound record.
std::unique_ptr<BudgetWindow>& current() {
    static std::unique_ptr<BudgetWindow> window;
    return window;
}

// The month slot that last had the focus, 0 to 11, or -1 for none. It lives outside the window's
// state, so BudgetMonthFocus can answer without a window.
int16_t& monthFocus() {
    static int16_t focus = -1;
    return focus;
}

// Matches a form to the state; another form, or a message after the state was freed, gives null
// and is ignored by MakeBudgetProc.
BudgetWindow* windowOf(FormWinType* form) {
    BudgetWindow* w = current().get();
    return w && w->form == form ? w : nullptr;
}

// Zero marked as a percentage, which sends BudAdjustAmounts down its multiplying branch where a
// plain zero would be added.
BalType zeroPercent() {
    BalType b = BalCreate(kBalPositive, 0, 0);
    b.SetPercent(true);
    return b;
}

bool isAmountObj(int16_t id) {
    return id >= kBudgetFirstAmountObj && id <= kBudgetLastAmountObj;
}

void refreshAmounts(FormWinType* form) {
    for (int16_t id = kBudgetFirstAmountObj; id <= kBudgetLastAmountObj; ++id)
        FormWinRefreshObj(form, id);
}

// Takes a new undo copy of the amounts. It has to follow each load, or undo would bring back the
// amounts of the former key.
void setupUndo(FormWinType* form, BudgetWindow& w) {
    w.undo = w.record;
    FormWinSetUndoInfo(form, std::make_shared<FormUndoCopy<BudAmountsType40>>(w.undo),
                       uint16_t(sizeof(BudAmountsType40)));
}

// The budget is fetched for the key already in the record, so the key must be set before this
// call. The amounts then equal the stored ones, hence the cleared dirty mark.
void load(BudgetWindow& w) {
    GetFiscalBudget(&w.record);
    w.record.dirty = 0;
}

// Stores the amounts on screen under the key: false, with the store's reason shown, when it fails.
bool storeAmounts(FormWinType* form, BudgetWindow& w, const SaveBud& key) {
    // The record on screen may already carry the new key while its amounts still belong to the old
    // one. The key is therefore replaced in a copy, leaving the screen's record alone.
    BudAmountsType40 out = w.record;
    out.Set(&key);
    store::TFCoreDataAccess* access = w.connection.get();
    if (access && PutFiscalBudget(*access, &out)) {
        w.record.dirty = 0;
        return true;
    }
    // On failure the dirty mark stays set, so the amounts can be stored later. Without a
    // connection or a description from the store a general warning is shown.
    const QString why = access ? access->commitError().description() : QString();
    if (why.isEmpty())
        WarnMsg(kWarnGroup, 412, FormWinGetWindow(form));
    else
        WarnMsg(why, FormWinGetWindow(form));
    return false;
}

QString objectText(FormWinType* form, int16_t id) {
    auto* edit = dynamic_cast<FOEdit*>(FormWinGetObj(form, id));
    return edit ? edit->readText() : QString();
}

// A field can be blanked while the record still holds its number. Zeroing the number makes the
// checks in validate go by what is visible.
void checkFieldName(FormWinType* form, int16_t id, int16_t& field) {
    if (field != 0 && objectText(form, id).trimmed().isEmpty())
        field = 0;
}

// Returns 0 for a usable key and 1 after a warning. An account is required, and a budget may have
// a name or a class but not both.
FormWord validate(FormWinType* form, BudgetWindow& w) {
    BudAmountsType40WithKeyEdit& r = w.record;
    checkFieldName(form, kBudgetAccountObj, r.account);
    checkFieldName(form, kBudgetNameObj, r.nameRID);
    checkFieldName(form, kBudgetClassObj, r.classRID);
    if (r.account == 0) {
        FormWinWarnMsg(form, kBudgetAccountObj, kWarnGroup, kBudgetWarnNoAccount);
        return 1;
    }
    if (r.nameRID != 0 && r.classRID != 0) {
        const int16_t focused = FormWinGetCurObj(form);
        const bool keyFocused =
            focused == kBudgetAccountObj || focused == kBudgetNameObj || focused == kBudgetClassObj;
        // The field being edited is the one given up: with the focus on the name, the name is
        // emptied and the class stays. With the focus outside the key fields the class goes.
        const int16_t at = keyFocused ? focused : kBudgetClassObj;
        FormWinWarnMsg(form, at, kWarnGroup, kBudgetWarnNameAndClass);
        // The field warned about is emptied, so that key field is cleared.
        if (auto* edit = dynamic_cast<FOEdit*>(FormWinGetObj(form, at))) {
            edit->setFieldText(QString(), false);
            edit->moveDataFromControl(true);
        }
        if (at == kBudgetNameObj)
            r.nameRID = 0;
        else if (at == kBudgetClassObj)
            r.classRID = 0;
        return 1;
    }
    return 0;
}

bool formValid(FormWinType* form) {
    return FormMgrValidate(FormWinGetMgr(form), true, true);
}

// A key field or the year changed: the amounts typed go under the key they were typed for, then the new
// key's budget is shown.
void keyChanged(FormWinType* form, BudgetWindow& w, int16_t id) {
    // stepYear validates before it moves the year, so only the other key fields are checked here.
    if (id != kBudgetYearObj && !formValid(form))
        return;
    // By now the record holds the new key, so the old one comes from saved. Going from account 5
    // to 7 with typed amounts stores them under 5 and then loads 7.
    if (w.record.dirty && !storeAmounts(form, w, w.saved)) {
        // The key change does not happen: the amounts stay under the key they were typed for.
        w.record.Set(&w.saved);
        // The year text and the month titles are derived from the year, so they have to be made
        // again once the old key is back.
        BudSetYearStr(&w.record);
        for (int16_t obj : {kBudgetYearObj, kBudgetAccountObj, kBudgetNameObj, kBudgetClassObj})
            FormWinRefreshObj(form, obj);
        BudRedrawMonths(form, &w.record);
        return;
    }
    load(w);
    refreshAmounts(form);
    // Taken only after the load, so saved always names the key of the amounts shown; the next key
    // change stores under it.
    w.saved = w.record;
    setupUndo(form, w);
}

// Checks come before any change, so an invalid key or a year out of range leaves the record as it
// was. Both limits are valid years.
void stepYear(FormWinType* form, BudgetWindow& w, int step) {
    if (!formValid(form))
        return;
    const int year = w.record.year + step;
    if (year < kLowestYear || year > kHighestYear) {
        WarnMsg(kWarnGroup, kBudgetWarnYear, FormWinGetWindow(form));
        return;
    }
    w.record.year = int16_t(year);
    BudSetYearStr(&w.record);
    FormWinRefreshObj(form, kBudgetYearObj);
    BudRedrawMonths(form, &w.record);
    // The record already has the new year, but saved still has the old one, which is where
    // keyChanged puts the typed amounts.
    keyChanged(form, w, kBudgetYearObj);
}

void adjust(FormWinType* form, BudgetWindow& w) {
    // The dialog edits a copy: a cancelled one leaves the last value.
    struct IncBy {
        BalType incBy;
    };
    FormBuildArgs byField;
    byField.tag(11).binder(FODataBinder::dataBinderWithData(&IncBy::incBy, QStringLiteral("incBy")));
    IncBy data{w.incBy};
    int32_t result = 0;
    FormWinCreate(nullptr, kBudgetAdjustFormID, &BudgetIncFormProc, FormDataRef::of(&data), 0,
                  FormWinGetWindow(form), 0, 0, nullptr, true, &result, std::move(byField));
    // Anything but OK leaves both the remembered increment and the amounts unchanged.
    if (result != kOK)
        return;
    w.incBy = data.incBy;
    // The focused month survives the click on the Adjust button, because MakeBudgetProc does not
    // reset it for that object.
    const BudAdjustResult done = BudAdjustAmounts(w.record.monthAmounts, monthFocus(), w.incBy);
    if (done.overflow)
        WarnMsg(kWarnGroup, kBudgetWarnOverflow, FormWinGetWindow(form));
    // The new amounts exist only in the record so far; the mark gets them stored with the next
    // save or key change.
    w.record.dirty = 1;
    refreshAmounts(form);
}

FormWord command(FormWinType* form, BudgetWindow& w, int16_t id) {
    switch (id) {
    case kBudgetNextYearObj:
        stepYear(form, w, 1);
        break;
    case kBudgetPrevYearObj:
        stepYear(form, w, -1);
        break;
    case kBudgetSaveObj:
        if (formValid(form)) {
            // The focus is noted before storing, which may show a warning, and given back
            // afterwards.
            const int16_t focused = FormWinGetCurObj(form);
            storeAmounts(form, w, w.record);
            if (focused != 0)
                FormWinSelectObj(form, focused, kFocusTypeMove);
        }
        break;
    case kBudgetAdjustObj:
        adjust(form, w);
        break;
    default:
        break;
    }
    return 0;
}

// Decides whether a month amount may change: 0 lets it, 1 refuses it. An amount needs some part of
// the key, while clearing a field is allowed even without one.
FormWord amountWillChange(FormWinType* form, const BudgetWindow& w, int16_t id, FormWord d1, FormWord d2) {
    if (!isAmountObj(id))
        return 0;
    const BudAmountsType40WithKeyEdit& r = w.record;
    // d2 carries a pointer to the new value; a null pointer or a value of another type counts as
    // empty.
    const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
    const BalType* amount = value ? std::get_if<BalType>(value) : nullptr;
    const bool empty = !amount || amount->IsEmpty();
    if (r.account != 0 || r.nameRID != 0 || r.classRID != 0 || empty)
        return 0;
    // Only when the low 16 bits of d1 are set is the field put back and the warning shown;
    // otherwise the refusal is silent.
    if (d1 & 0xFFFF) {
        FormWinUndoObj(form, id);
        FormWinWarnMsg(form, id, kWarnGroup, kBudgetWarnNoAccount);
    }
    return 1;
}

void opened(FormWinType* form, BudgetWindow& w) {
    BudRedrawMonths(form, &w.record);
    w.incBy = zeroPercent();
    // A month left over from an earlier window must not steer the first adjustment in this one.
    monthFocus() = -1;
    FormMgrSetConnection(FormWinGetMgr(form), w.connection.get());
    if (FormObj* account = FormWinGetObj(form, kBudgetAccountObj))
        account->setDefaultView(kNewAccountView);
}

// The year text and month titles depend on the fiscal year's first month in the preferences, so
// both are rebuilt, and the undo copy is renewed after the load.
void prefsChanged(FormWinType* form, BudgetWindow& w) {
    BudSetYearStr(&w.record);
    load(w);
    FormWinRefreshObj(form, kBudgetYearObj);
    BudRedrawMonths(form, &w.record);
    refreshAmounts(form);
    setupUndo(form, w);
}

void makeWindow() {
    auto w = std::make_unique<BudgetWindow>();
    w->record.year = int16_t(GetSystemDate().GetYear());
    BudSetYearStr(&w->record);
    w->connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    BudgetWindow* made = w.get();
    // The state goes into current() before the form is created: the init message comes during
    // FormWinCreate, and MakeBudgetProc finds the state only there.
    current() = std::move(w);
    BudAmountsType40WithKeyEdit& r = made->record;
    const FormDataRef data = FormDataRef::of(&r);
    // The key fields are the base record's: bound as fields of the editor's record.
    using R = BudAmountsType40WithKeyEdit;
    const auto bind = [&data]<class M>(M R::*member, const char* name, int16_t limit = 0) {
        return FODataBinder::dataBinderWithData<R, M>(member, QString::fromLatin1(name), limit, data);
    };
    FormBuildArgs args;
    args.tag(1).binder(bind(&R::yearStr, "yearStr", 9));
    args.tag(5).binder(bind(static_cast<int16_t R::*>(&R::account), "account"));
    args.tag(29).binder(bind(static_cast<int16_t R::*>(&R::nameRID), "nameRID"));
    args.tag(17).binder(bind(static_cast<int16_t R::*>(&R::classRID), "classRID"));
    static const char* const kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    BalType BudAmountsType40::*const months[12] = {
        &BudAmountsType40::Jan, &BudAmountsType40::Feb, &BudAmountsType40::Mar, &BudAmountsType40::Apr,
        &BudAmountsType40::May, &BudAmountsType40::Jun, &BudAmountsType40::Jul, &BudAmountsType40::Aug,
        &BudAmountsType40::Sep, &BudAmountsType40::Oct, &BudAmountsType40::Nov, &BudAmountsType40::Dec};
    // Twelve binders with the same tag, bound in calendar order. Each lambda keeps its own member
    // pointer by value, since the loop variable is gone when the binder runs.
    for (int m = 0; m < 12; ++m)
        args.tag(11).binder(FODataBinder::locatedBinder<BudAmountsType40WithKeyEdit, BalType>(
            [member = months[m]](BudAmountsType40WithKeyEdit& rec) { return &(rec.*member); },
            QString::fromLatin1(kNames[m])));
    FormWinType* form = FormWinCreate(nullptr, kBudgetFormID, &MakeBudgetProc, data, 0, nullptr, 0, 0, made,
                                      false, nullptr, std::move(args));
    // The form may have been deleted while it was being created, which frees the state. The
    // pointer is compared before anything is read through made, and the exception lets EditBudget
    // give back the lock.
    if (!form || !form->window || current().get() != made) {
        current().reset();
        throw std::runtime_error("the budget window could not be made");
    }
    made->form = form;
    setupUndo(form, *made);
}

} // namespace

// ---- Labels ----

QString BudYearLabel(int16_t year, int16_t fiscalBegin) {
    // Years are counted from 1900. Year 124 gives 2024 for a fiscal year from January and 2024-25
    // for a later start; 108 gives 2008-09 and 99 gives 1999-00, which is why a single digit is
    // padded.
    const int full = year + 1900;
    if (fiscalBegin <= 1)
        return QStringLiteral("    %1").arg(full);
    const int next = (year + 1) % 100;
    return next <= 9 ? QStringLiteral("%1-0%2").arg(full).arg(next)
                     : QStringLiteral("%1-%2").arg(full).arg(next);
}

void BudSetYearStr(BudAmountsType40WithKeyEdit* record) {
    if (record)
        record->yearStr = BudYearLabel(record->year, PrefGetPref()->fiscalBegin());
}

std::array<QString, 12> BudMonthTitles(int16_t year, int16_t fiscalBegin) {
    std::array<QString, 12> titles;
    int yy = year % 100;
    // A first month outside 1 to 12 is treated as January.
    const int f = fiscalBegin < 1 || fiscalBegin > 12 ? 1 : fiscalBegin;
    for (int j = 0; j < 12; ++j) {
        // With a fiscal start of 4 and year 124, j = 0 gives month 4 with 24, j = 8 gives month 12
        // with 24, and j = 9 wraps to month 1 with 25.
        const int m = ((f - 1 + j) % 12) + 1;
        const QString name = GetIndNSString(kMonthNames, uint16_t(kFirstMonthName + m)).left(3);
        titles[size_t(j)] =
            yy > 9 ? QStringLiteral("%1 %2").arg(name).arg(yy) : QStringLiteral("%1 0%2").arg(name).arg(yy);
        // The year moves on only after December's title is made, and 99 rolls over to 00.
        if (m == 12)
            yy = (yy + 1) % 100;
    }
    return titles;
}

void BudRedrawMonths(FormWinType* form, BudAmountsType40* record) {
    if (!form || !record)
        return;
    const std::array<QString, 12> titles = BudMonthTitles(record->year, PrefGetPref()->fiscalBegin());
    for (int j = 0; j < 12; ++j)
        FormWinSetObjTitle(form, int16_t(kBudgetFirstTitleObj + j), titles[size_t(j)]);
}

// ---- Adjusting ----

BudAdjustResult BudAdjustAmounts(BalType* slots, int16_t focus, const BalType& incBy) {
    BudAdjustResult out;
    // Twelve means no starting month: if all slots are empty the loop below does not run and
    // nothing changes.
    int16_t s = 12;
    if (focus < 0 || focus > 11) {
        for (int16_t k = 0; k < 12; ++k)
            if (!slots[k].IsEmpty()) {
                s = k;
                break;
            }
    } else {
        s = focus;
        // An empty month right after a filled one starts from that filled one, so the focused
        // month itself receives a value.
        if (s > 0 && slots[s].IsEmpty() && !slots[s - 1].IsEmpty())
            s = int16_t(s - 1);
    }
    out.start = s;
    // The starting month keeps its amount and each later one is built from the month before it.
    // Starting with 100 and adding 5 gives 105, 110, 115 and so on. The loop stops at 10 because
    // it writes slot k + 1; a start at 11 changes nothing.
    for (int16_t k = s; k < 11; ++k) {
        BalType inc = incBy;
        if (incBy.IsPercent()) {
            inc = BalMultiply(slots[k], incBy);
            // The increment takes the sign of the percentage, not of the amount. For -100 and 10
            // percent the product is -10, which is turned to 10, so the next month is -90; with
            // -10 percent it is -110.
            if (inc.IsNegative() != incBy.IsNegative() && !IsZero(inc))
                inc = BalNegate(inc);
        }
        BalType sum = BalAdd(slots[k], inc);
        // An overflowing month becomes zero and the run continues from there: adding 5 then gives
        // 5 and 10 in the months after it. The caller shows the warning once, after the run.
        if (sum.IsError()) {
            sum = BalCreate(kBalPositive, 0, 0);
            out.overflow = true;
        }
        slots[k + 1] = sum;
    }
    return out;
}

// ---- The procedures ----

FormWord MakeBudgetProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                        FormWord) {
    BudgetWindow* w = windowOf(form);
    // FormWinCreate has not returned yet when init arrives, so the form is attached to the waiting
    // state here; without that, windowOf would find nothing for it.
    if (!w && message == kFWInit && current())
        w = current().get(), w->form = form;
    if (!w)
        return 0;
    switch (message) {
    case kFWInit:
        opened(form, *w);
        return 0;
    case kFMValidateForm:
        return validate(form, *w);
    case kFMSave:
        return storeAmounts(form, *w, w->record) ? 0 : kStoreFailed;
    case kFMGotFocus:
        // A month field sets the focus month, and moving on to the Adjust button keeps it so that
        // the adjustment can start there. Any other object clears it.
        if (isAmountObj(int16_t(d1)))
            monthFocus() = int16_t(d1 - kBudgetFirstAmountObj);
        else if (d1 != kBudgetAdjustObj)
            monthFocus() = -1;
        return 0;
    case kFMObjMsg7:
        return amountWillChange(form, *w, id, d1, d2);
    case kFMObjCommand:
        return command(form, *w, id);
    case kFMIsDirty:
        return w->record.dirty;
    case kFMObjChanged:
        // A change in the key swaps the whole budget; a change in another field only marks the
        // amounts as not stored.
        if (id == kBudgetYearObj || id == kBudgetAccountObj || id == kBudgetNameObj || id == kBudgetClassObj)
            keyChanged(form, *w, id);
        else
            w->record.dirty = 1;
        return 0;
    case kFMSelectFirst:
        return kBudgetAccountObj;
    case kFMLoadData:
        load(*w);
        return 0;
    case kFMRestart:
        // The form manager is given the connection again after the reset, as it was in opened.
        if (w->connection)
            w->connection->reset();
        FormMgrSetConnection(FormWinGetMgr(form), w->connection.get());
        return 0;
    case kFWNotice:
        if (d1 == GetNotifyEnum(u"NOTIFY_PREFSCHANGED"))
            prefsChanged(form, *w);
        return 0;
    case kFWSaveDesktop:
        SaveWindowRestoreInfo(FormWinGetWindow(form), kBudgetBatchKind, nullptr);
        return 0;
    case kFMAskSave:
        return d2 != 0 ? 3 : 1;
    case kFWJoinsDesktop:
        return 1;
    case kFWBatchCommand: {
        // Only a bare pointer fits in the result, so the command is kept alive here after the
        // return. The next request replaces it, and earlier pointers end with that.
        static std::unique_ptr<BudgetBatchCommand> last;
        last = std::make_unique<BudgetBatchCommand>();
        // Converted to the base class first, so that the address in the result is that of the
        // BatchCommand part.
        return FormWord(reinterpret_cast<intptr_t>(static_cast<BatchCommand*>(last.get())));
    }
    case kFWDeleted:
        // This frees the state w points to, so nothing may touch w afterwards.
        current().reset();
        monthFocus() = -1;
        return 0;
    default:
        return 0;
    }
}

FormWord BudgetIncFormProc(FormWinType* form, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                           FormWord) {
    // The increment field is told at init to accept percentages as well as amounts, which
    // BudAdjustAmounts tells apart.
    if (message == kFWInit && FormWinValidObjID(form, kBudgetIncByObj))
        FormWinAddObjFormat(form, kBudgetIncByObj, kPercentAllowed);
    return 0;
}

// ---- Opening ----

void EditBudget() {
    if (TFWindowRef open = FindOurWindow(kWinTypeForm, kBudgetFormID, true)) {
        ChooseWindow(open);
        return;
    }
    // Second check, on the editor's own state, so that no second window replaces the record a
    // living form is bound to.
    if (BudgetWindow* w = current().get(); w && w->form && w->form->window) {
        ChooseWindow(w->form->window);
        return;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store())
        return;
    const QString lock = doc->requestFeatureLock(kEditBudgetCommand);
    if (lock.isEmpty())
        return;
    try {
        makeWindow();
        // The lock passes to the window only once there is one. If making the window or handing
        // over the lock throws, the lock is returned and the exception goes on to the caller.
        doc->storeFeatureLock(lock, current()->form->window);
    } catch (...) {
        doc->returnFeatureLock(lock);
        throw;
    }
}

FormWinType* BudgetEditorWindow() {
    return current() ? current()->form : nullptr;
}

// The live record the form is bound to, not a copy: the pointer ends with the window, and changes
// made through it do not set the dirty mark by themselves.
BudAmountsType40WithKeyEdit* BudgetEditorRecord() {
    return current() ? &current()->record : nullptr;
}

int16_t BudgetMonthFocus() {
    return monthFocus();
}

void BudgetInitMod() {
    // Built on the first call and kept until the program ends.
    static const BudgetBatchHandler handler;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("EditBudget"), [](int32_t) {
        // A window that cannot be made leaves the program going.
        try {
            EditBudget();
        } catch (const std::exception& e) {
            DebugNSPrint(
                QStringLiteral("The budget window could not be opened: %1\n").arg(QLatin1String(e.what())));
        }
    });
}

namespace {
// Runs while static objects are set up, and only hands the registry a start function; the menu
// command is connected when that function is called.
const bool registeredModule = ModuleRegistry::shared().provide("BudgetInitMod", [] { BudgetInitMod(); });
}
