/*
 * Runs the find window: a list of filters, a panel that edits the picked one, and a list of the
 * transaction lines found. One FindData record holds the criteria, both lists and the searched
 * flag; the window's procedure keeps it alive, while openFinds and the panel's procedure refer to
 * it weakly. Edits end in CritHasChanged, which allows a new search; FindTargets then turns the
 * criteria into a query and hands it to the result list. For the saved desktop the criteria are
 * written as a memorized report buffer, and FindBatchCommand::Execute opens a window and restores
 * them.
 */
#include "search/FindForm.h"

#include "app/document/SavedDesktop.h"
#include "controls/FOList.h"
#include "controls/FOSubForm.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/values/DateRanges.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "forms/PickList.h"
#include "forms/SubForm.h"
#include "records/AccountRecords.h"
#include "records/ByteOrder.h"
#include "reports/center/RptMemFormat.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/txlist/LineTest.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QLoggingCategory>

#include <algorithm>
#include <any>
#include <array>
#include <cmath>

Q_LOGGING_CATEGORY(lcFind, "tf.search.find")

namespace search {

namespace {

constexpr int16_t kFindErrorLocation = 46;
constexpr int16_t kFilterColumns = 3529;
constexpr int16_t kCountEntry = 10;
constexpr int16_t kNumberTitleEntry = 9;
constexpr int16_t kNameTitleEntry = 2;
constexpr int16_t kStandardReport = 118;
constexpr int16_t kCustomRange = 13;
// Date, type, number, name, account, memo and amount columns, with column lines and bold source lines.
constexpr uint32_t kResultColumns = 1345052672;
constexpr int32_t kListStyle = 6400;
// The panel compares amountRule with this when it is made, so that the amount field starts
// disabled while any amount is accepted.
constexpr uint8_t kAnyAmount = 3;
constexpr int16_t kListsDeniedOnView18 = 2;
constexpr int16_t kFindSortOrder = 23;

// Packs a pointer into a message word without any ownership: the pointee must outlive the call,
// and the receiver must cast back to the very same type.
FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

struct FilterRow {
    // Entry in kFindStrings; it names the filter both in the list's first column and in the title
    // above the panel.
    int16_t titleEntry;
    int16_t subForm;
    int16_t critKey; // the criteria's display text of the filter
};

// Indexed by the value of FindFilter, so the rows must stay in the enum's order. Source and
// account share sub-form 3560 and differ only in the criterion that panelArgs binds to it.
constexpr std::array<FilterRow, kFindFilterCount> kFilterRows = {{
    {1, 3530, 300}, // date
    {3, 3550, 366}, // transaction type
    {6, 3580, 372}, // document number
    {2, 3540, 140}, // name
    {4, 3560, 120}, // source account
    {8, 3560, 100}, // account
    {7, 3590, 384}, // memo
    {5, 3570, 336}, // amount
}};

const FilterRow& rowOf(FindFilter filter) {
    // A value outside the table gives the nearest row instead of reading past the end: -1 gives
    // the date row, 8 the amount row.
    return kFilterRows[size_t(std::clamp<int>(int(filter), 0, kFindFilterCount - 1))];
}

// The entries are weak so that this list does not keep the records of closed windows alive;
// FindDataOf drops the expired ones as it searches.
std::vector<std::weak_ptr<FindData>>& openFinds() {
    static std::vector<std::weak_ptr<FindData>> finds;
    return finds;
}

// The pointer is the one FindTrans passes to FormWinCreate. It is borrowed: code that must keep
// the record beyond the current message takes FindDataOf instead.
FindData* findOf(FormWinType* form) {
    return form ? static_cast<FindData*>(FormWinGetRefCon(form)) : nullptr;
}

// ---- The panels

FormBuildArgs panelArgs(FindFilter filter) {
    using B = FODataBinder;
    using C = TCritEditType;
    // No entry names an object id, so the order of the tag calls is what ties each binder to its
    // object in the sub-form.
    FormBuildArgs args;
    switch (filter) {
    case FindFilter::Date:
        // The date fields lie inside dateRange, and a pointer to member cannot reach into a nested
        // member, so these binders locate their field with a function.
        args.tag(32)
            .binder(B::locatedBinder<C, int16_t>([](C& c) { return &c.dateRange.code; },
                                                 QStringLiteral("transDate.macro")))
            .pickList(PickList::LoadResource(kDateMacroPickList));
        args.tag(7).binder(B::locatedBinder<C, DateType>([](C& c) { return &c.dateRange.from; },
                                                         QStringLiteral("transDate.lowDate")));
        args.tag(7).binder(B::locatedBinder<C, DateType>([](C& c) { return &c.dateRange.to; },
                                                         QStringLiteral("transDate.highDate")));
        break;
    case FindFilter::Type:
        args.tag(32)
            .binder(B::dataBinderWithData(&C::viewChoice, QStringLiteral("transTypeBit")))
            .pickList(PickList::LoadResource(kViewGroupPickList));
        break;
    case FindFilter::Number:
        args.tag(89).binder(B::dataBinderWithData(&C::docFrom, QStringLiteral("lowDoc"), 20));
        args.tag(89).binder(B::dataBinderWithData(&C::docTo, QStringLiteral("highDoc"), 20));
        break;
    case FindFilter::Name:
        args.tag(76).binder(B::criterionBinder(&C::nameCrit, QStringLiteral("name")));
        break;
    case FindFilter::Source:
        args.tag(76).binder(B::criterionBinder(&C::srcAccntCrit, QStringLiteral("sourceAccnt")));
        break;
    case FindFilter::Account:
        args.tag(76).binder(B::criterionBinder(&C::accntCrit, QStringLiteral("accnt")));
        break;
    case FindFilter::Memo:
        args.tag(79).binder(B::dataBinderWithData(&C::memo, QStringLiteral("memo"), 4095));
        break;
    case FindFilter::Amount:
        // Four objects are bound to the same amountRule, so that one field holds the choice among
        // them; the amount itself is the fifth entry.
        for (int i = 0; i < 4; ++i)
            args.tag(24).binder(B::dataBinderWithData(&C::amountRule, QStringLiteral("amtSign")));
        args.tag(11).binder(B::dataBinderWithData(&C::amount, QStringLiteral("amount")));
        break;
    }
    return args;
}

// What a panel's own change does to the criteria before the filter list hears of it.
void panelChanged(FindFilter filter, FormMgr* fm, TCritEditType& crit, int16_t id) {
    switch (filter) {
    case FindFilter::Date:
        if (id == kFindDateRange) {
            // The picked range is worked out into its two dates first; refreshing the date fields
            // before that would show the old ones.
            ExpandDateCrit(&crit.dateRange);
            FODateRangeRefresh(fm, kFindDateFrom, kFindDateTo);
        } else if (id == kFindDateFrom || id == kFindDateTo) {
            // A date typed by hand no longer belongs to a named range, so the range becomes the
            // custom one. Changing only the first date is enough for this.
            crit.dateRange.code = kCustomRange;
            FormMgrRefreshObj(fm, kFindDateRange);
        }
        break;
    case FindFilter::Type:
        // viewMask is derived from viewChoice and must be set again with each change of it; a
        // choice of 3 gives the mask 4.
        crit.viewMask = FindTypeMask(crit.viewChoice);
        break;
    case FindFilter::Amount:
        if (id == kFindAnyAmount) {
            // The old amount is cleared, not just disabled, so that it does not stay in the
            // criteria once any amount is accepted.
            crit.amount = DollarType();
            FormMgrRefreshObj(fm, kFindAmount);
            FormMgrDisableObj(fm, kFindAmount);
        } else if (id > kFindAnyAmount && id < kFindAmount) {
            FormMgrEnableObj(fm, kFindAmount);
        }
        break;
    default:
        break;
    }
}

// The filter is fixed when the procedure is made, so showing another filter takes a new procedure,
// not just a refresh. The record is held weakly: the panel must not prolong its life beyond the
// window's.
FormMgrProc panelProc(FindFilter filter, std::weak_ptr<FindData> weak) {
    return [filter, weak](FormMgr* fm, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord,
                          FormWord) -> FormWord {
        const std::shared_ptr<FindData> find = weak.lock();
        // Once the record or its criteria are gone, the making of a sub-form is answered with 1,
        // the same answer as for a layout that could not be set; other messages get 0.
        if (!find || !find->crit)
            return message == kFMSubFormMade ? 1 : 0;
        switch (message) {
        case kFMSubFormMade: {
            auto* sub = reinterpret_cast<SubForm*>(d1);
            FormBuildArgs args = panelArgs(filter);
            if (!SubFormSetOffsetsV(sub, rowOf(filter).subForm, 0, args))
                return 1;
            if (filter == FindFilter::Date) {
                FormMgrSetObjFormat(sub->hFormMgr(), kFindDateFrom, 1);
                FormMgrSetObjFormat(sub->hFormMgr(), kFindDateTo, 1);
            }
            // The sub-form is made anew for each pick, so the disabled state that panelChanged set
            // earlier has to be derived again from the criteria.
            if (filter == FindFilter::Amount && find->crit->amountRule == kAnyAmount)
                FormMgrDisableObj(sub->hFormMgr(), kFindAmount);
            return 0;
        }
        case kFMObjChanged:
            // Dependent fields are brought up to date first, because the redraw asked for next
            // takes its texts from the criteria.
            panelChanged(filter, fm, *find->crit, id);
            CritHasChanged(find->form(), true);
            return 0;
        // A keystroke already allows a new search, but the filter list is not redrawn for it; that
        // waits for the change message.
        case kFMKey:
            CritHasChanged(find->form(), false);
            return 0;
        default:
            return 0;
        }
    };
}

// ---- The lists

// The list object's messages as the tab list's own.
FormWord tabListMessage(CTabList& list, int16_t message, FormWord d1, FormWord d2) {
    switch (message) {
    case kFMObjMsg17:
        return list.FormMsgHandler(ListNotify::kDrawItem, d1, d2);
    case kFMObjMsg15:
        return list.FormMsgHandler(ListNotify::kItemCount, d1, d2);
    case kFMObjMsg31:
        return list.FormMsgHandler(ListNotify::kTrackItem, d1, d2);
    case kFMObjMsg28:
        return list.FormMsgHandler(ListNotify::kMinMax, d1, d2);
    case kFMKey:
        // The key comes in the first word, while the tab list's key preview gets it in the second,
        // so it changes place here.
        return list.FormMsgHandler(ListNotify::kKeyPreview, 0, d1);
    case kFMResized:
        return list.FormMsgHandler(kFMResized, d1, d2);
    default:
        return 0;
    }
}

// Called back by the result list when its lines change, also between searches, so that the count
// and the buttons follow without a new find.
void resultNotice(FormWinType* form, int16_t notice) {
    FindData* find = findOf(form);
    if (!find || (notice != kTxListLineAdded && notice != kTxListLineRemoved && notice != kTxListRegenerated))
        return;
    FindSetMessage(form);
    FormWinShowObj(form, kFindCount);
    const int32_t count = FOTxlGetItemCount(find->results.get());
    // A line added to an empty list gives a count of 1 and switches the buttons on; at 2 or more
    // after single additions they are on already. A regenerated list can go from 0 to 50 at once,
    // so it switches them on at any count above 0.
    if (count == 0)
        FormWinDisableMultObj(form, {kFindGoTo, kFindReport});
    else if (count == 1 || notice == kTxListRegenerated)
        FormWinEnableMultObj(form, {kFindGoTo, kFindReport});
}

void openLists(FormWinType* form, FindData& find) {
    // Set here as well as in FindTrans, because this runs on the window's init message and the
    // result list's callback finds the window through the record.
    find.window = FormWinWeakRef(form);
    if (TransDocument* doc = CurrentTransDocument(); doc && doc->managedObjectContext())
        FormMgrSetConnection(FormWinGetMgr(form), &doc->connection());
    if (auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, kFindFilterList))) {
        find.filters->SetFormObj(list, kFilterColumns);
        // DrawColField reads this pointer back as a FindData, so nothing else may be stored there.
        find.filters->SetRefCon(&find);
        find.filters->SetRowCount(kFindFilterCount);
        find.filters->Size();
        FormWinSetObjColor(form, kFindFilterList, std::nullopt, 0, QColor(Qt::white), 0);
    }
    auto* results = dynamic_cast<FOList*>(FormWinGetObj(form, kFindResults));
    if (!results)
        return;
    find.field = std::make_unique<FOTxlFormList>(results);
    // The callback takes a plain pointer because the record owns the list that holds the callback;
    // a shared pointer would make the record keep itself alive.
    FindData* owner = &find;
    find.results = FOTxlCreate(find.field.get(), kResultColumns, &find,
                               [owner](FOTxl*, FOTxlTxList*, int16_t notice, int32_t, int32_t) {
                                   if (FormWinType* f = owner->form())
                                       resultNotice(f, notice);
                               });
    if (!find.results)
        MemFailAbort();
    // The field and the list refer to each other, so the link back can be made only once the list
    // exists.
    find.field->txl = find.results.get();
    FOTxlSetColTitle(find.results.get(), kTxlColNumber, kFindStrings, kNumberTitleEntry);
    FOTxlSetColTitle(find.results.get(), kTxlColName, kFindStrings, kNameTitleEntry);
    FOTxlSetColWidth(find.results.get(), kTxlColNumber, 70, false);
    FOTxlSetColWidth(find.results.get(), kTxlColAmount, 80, true);
    FormWinDisableMultObj(form, {kFindGoTo, kFindReport});
}

// Undoes openLists in an order that matters: both lists are parted from the form's objects before
// they are destroyed, and the field goes last because the result list was created upon it.
void closeLists(FindData& find) {
    if (find.filters)
        find.filters->SetFormObj(nullptr, 0);
    find.filters.reset();
    if (find.field)
        find.field->detach();
    if (find.results) {
        find.results->listObj = nullptr;
        FOTxlDestroy(find.results.get());
    }
    find.results.reset();
    find.field.reset();
}

// ---- Buttons and changes

void showFilters(FormWinType* form, FindData& find) {
    // The dialog works on a local copy, and the window's criteria are replaced in one step when it
    // returns.
    TCritEditType copy;
    TCritEditCopy(copy, *find.crit);
    RptCritNotReportDialog(&copy, FormWinGetWindow(form));
    TCritEditCopy(*find.crit, copy);
    CritHasChanged(form, true);
    // The panel's fields are bound to these same criteria and would go on showing the old values
    // without a refresh.
    if (auto* panel = dynamic_cast<FOSubForm*>(FormWinGetObj(form, kFindPanel)); panel && panel->subForm())
        FormMgrRefresh(panel->subForm()->hFormMgr());
}

void reset(FormWinType* form, FindData& find) {
    // This lets go of the criteria that the panel is still bound to, so the panel must be bound to
    // the new ones below before it next draws or takes input.
    find.crit = TCritEditNew();
    if (!find.crit)
        MemFailAbort();
    if (find.results)
        CloseFOTxlTxList(find.results.get(), true);
    find.searched = false;
    CritHasChanged(form, true);
    FormWinHideObj(form, kFindCount);
    FormWinDisableMultObj(form, {kFindGoTo, kFindReport});
    // The panel edits the new criteria.
    if (auto* panel = dynamic_cast<FOSubForm*>(FormWinGetObj(form, kFindPanel)); panel && panel->subForm()) {
        // With no filter picked the select is negative, and the clamp falls back to date, the
        // filter the window opens with.
        const auto filter = FindFilter(std::clamp<int32_t>(find.filterSelect, 0, kFindFilterCount - 1));
        std::shared_ptr<FindData> owned = FindDataOf(form);
        panel->subForm()->update(FormDataRef::of(find.crit.get()), panelProc(filter, owned));
    }
    FormWinInval(form);
}

void report(FindData& find) {
    // The report gets its own copy, so that its criteria and those being edited in the window stay
    // apart. The dates are passed separately beside it.
    TCritEditType copy;
    TCritEditCopy(copy, *find.crit);
    const DateCritType dates = find.crit->dateRange;
    CreateStdReport(kStandardReport, &dates, &copy, false, nullptr, false);
}

void filterPicked(FormWinType* form, FindData& find) {
    // The select can be out of range when no row is picked; the panel then stays as it is.
    if (find.filterSelect < 0 || find.filterSelect >= kFindFilterCount)
        return;
    const auto filter = FindFilter(find.filterSelect);
    // The pick hands the keys on to the filter's panel.
    if (auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, kFindFilterList)))
        list->setListActive(false);
    FormWinSetObjTitle(form, kFindPanelTitle,
                       GetIndNSString(kFindStrings, uint16_t(rowOf(filter).titleEntry)));
    // The criteria stay the same across picks; only the procedure changes, and its answer to
    // kFMSubFormMade lays out the sub-form of the new filter.
    if (auto* panel = dynamic_cast<FOSubForm*>(FormWinGetObj(form, kFindPanel)); panel && panel->subForm())
        panel->subForm()->update(FormDataRef::of(find.crit.get()), panelProc(filter, FindDataOf(form)));
}

// The objects follow the window's size: the panel to the right, the filter list and the found lines growing,
// the buttons below them moving down.
void resize(FormWinType* form, FindData& find, const QSizeF& size) {
    FormMgr* fm = FormWinGetMgr(form);
    // Never below the size it was laid out for: the objects would run into each other.
    const QSizeF wanted = find.laidOut.isEmpty() ? size : size.expandedTo(find.laidOut);
    const QSizeF current = FormMgrGetSize(fm);
    // Objects move by whole units only. With a layout of 600 by 400, a current size equal to it
    // and a request for 500 by 450.5, wanted is 600 by 450.5, so dx is 0 and dy is 50.
    const double dx = std::trunc(wanted.width() - current.width());
    const double dy = std::trunc(wanted.height() - current.height());
    // The filter list and the panel depend on the width alone: the list widens by exactly as much
    // as the panel moves right, which keeps the gap between them.
    if (dx != 0) {
        FMOffsetObjRect(fm, kFindPanelTitle, dx, 0);
        FMOffsetObjRect(fm, kFindPanel, dx, 0);
        FMResizeObjRect(fm, kFindFilterList, dx, 0);
        if (find.filters)
            find.filters->Size();
    }
    if (dx != 0 || dy != 0) {
        FMResizeObjRect(fm, kFindResults, dx, dy);
        if (find.results && find.field)
            SizeFOTxl(find.results.get(), find.field.get());
        FMOffsetObjRect(fm, kFindGoTo, 0, dy);
        FMOffsetObjRect(fm, kFindReport, 0, dy);
        for (int16_t id : {kFindCount, kFindClose, kFindButton})
            FMOffsetObjRect(fm, id, dx, dy);
        FormMgrInval(fm);
    }
    // The size kept is the one the objects were moved to, not the one asked for. The dropped
    // fraction thus counts again in the next resize, and the objects do not drift from the form.
    FormMgrSetSize(fm, QSizeF(current.width() + dx, current.height() + dy));
}

// Owns the command whose bare pointer the window's procedure returns. The next request replaces
// it, so a pointer from an earlier request is then no longer valid.
std::unique_ptr<FindBatchCommand>& lastCommand() {
    static std::unique_ptr<FindBatchCommand> command;
    return command;
}

FormWord buttonPressed(FormWinType* form, FindData& find, int16_t id) {
    switch (id) {
    case kFindButton:
        FindTargets(form);
        break;
    case kFindFilters:
        showFilters(form, find);
        break;
    case kFindReset:
        reset(form, find);
        break;
    case kFindReport:
        report(find);
        break;
    case kFindGoTo:
        EditSelectedTransaction(form);
        break;
    default:
        break;
    }
    return 0;
}

FormWord findFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                      FormWord d2) {
    FindData* find = findOf(form);
    if (!find)
        return 0;
    switch (message) {
    case kFWInit:
        // Taken before any resize, since it serves as the lower limit both in resize and in the
        // answer to kFMMinMax.
        find->laidOut = CalcCurFormSize(FormWinGetMgr(form));
        openLists(form, *find);
        return 0;
    case kFMMinMax:
        if (auto* smallest = reinterpret_cast<QSizeF*>(d1); smallest && !find->laidOut.isEmpty()) {
            *smallest = find->laidOut;
            if (auto* largest = reinterpret_cast<QSizeF*>(d2))
                *largest = QSizeF(0, 0);
            return 1;
        }
        return 0;
    case kFMClose:
    case kFWDeleted:
        // Runs for closing and for deletion alike; closeLists tests each pointer, so a second run
        // finds nothing left to do.
        closeLists(*find);
        return 0;
    case kFMObjCommand:
        return buttonPressed(form, *find, id);
    case kFMObjChanged:
        if (id == kFindFilterList)
            filterPicked(form, *find);
        else if (id == kFindResults)
            return FOTxlFormListMessage(find->results.get(), object, message, d1, d2);
        return 0;
    case kFMObjMsg16:
        return id == kFindFilterList ? -1 : 0;
    case kFMNotice:
    case kFMObjMsg32:
        return 0;
    case kFMWillResize:
        if (const auto* size = reinterpret_cast<const QSizeF*>(d1))
            resize(form, *find, *size);
        return 1;
    case kFWSaveDesktop:
        if (TFWindowRef window = FormWinGetWindow(form)) {
            // The command lives only for this block, so the call must take the bytes it needs
            // before it returns.
            FindBatchCommand command(FindDataOf(form));
            SaveWindowRestoreInfo(window, kFindBatchKind, &command);
        }
        return 0;
    case kFMDefaultAction:
        if (id == kFindResults) {
            EditSelectedTransaction(form);
            return -1;
        }
        return 0;
    // Reset throws the entries away, so an invalid one in the panel must not be able to hold it
    // up.
    case kFMSkipValidation:
        return id == kFindReset ? 1 : 0;
    case kFWJoinsDesktop:
        return 1;
    case kFWBatchCommand:
        lastCommand() = std::make_unique<FindBatchCommand>(FindDataOf(form));
        return word(lastCommand().get());
    default:
        if (id == kFindFilterList && find->filters)
            return tabListMessage(*find->filters, message, d1, d2);
        if (id == kFindResults && message == kFMObjMsg28) {
            // The found lines grow with the window from the size they were laid out at.
            if (auto* largest = reinterpret_cast<QSizeF*>(d2))
                *largest = QSizeF(0, 0);
            return 0;
        }
        if (id == kFindResults)
            return FOTxlFormListMessage(find->results.get(), object, message, d1, d2);
        return 0;
    }
}

// Account 0 means none and is not looked up; an account that is not found does not count as a
// payroll account either.
bool payrollAccount(int16_t account) {
    const Accnt* a = account != 0 ? ListAccnt(account) : nullptr;
    return a && a->isPayrollAccount;
}

// Whether the current user might be refused a line at all: an administrator sees every one.
bool userIsRestricted() {
    return UsersMgr::sharedInstance().checkCurrentUserForRole(kAdminRoleType) == false;
}

// The result list's filter. A list with a filter hands it every line it reads, untested: the filter stores
// each line that passes the criteria and that the user may see, as the list would store it.
TxListProc userFilter() {
    return [](TxList& list, int16_t message, TxUpdate* notice, int32_t recNum) -> int32_t {
        // Only the two messages that read a line are handled, and only when they bring one;
        // returning 0 for the rest adds nothing to the list.
        if ((message != kTxListMsgTargRead && message != kTxListMsgLinkRead) || !notice || !notice->newTarg)
            return 0;
        // The tests and the list work on a copy, so the line carried by the notice stays as it
        // was.
        Target line = *notice->newTarg;
        if (FindLineShownForCurrentUser(line) &&
            TargsInTxList(line, uint32_t(recNum), list, nullptr, nullptr, nullptr))
            list.AddToList(line, uint32_t(recNum), message);
        return 0;
    };
}

} // namespace

// ---- The filter list

void FindTabList::DrawColField(const ListObjDrawHelper& helper, int16_t col, const QRectF& rect) {
    const auto* find = static_cast<const FindData*>(GetRefCon());
    // A row outside the filters, or a list without its record, draws nothing.
    if (!find || helper.element < 0 || helper.element >= kFindFilterCount)
        return;
    DrawStr(helper, rect, FindFilterText(*find, FindFilter(helper.element), col), GetColJust(col));
}

QString FindFilterText(const FindData& find, FindFilter filter, int16_t column) {
    const FilterRow& row = rowOf(filter);
    // Column 0 is the filter's name; any other column shows the criteria's text for it, empty when
    // there are no criteria.
    if (column == 0)
        return GetIndNSString(kFindStrings, uint16_t(row.titleEntry));
    return find.crit ? TCritEditToNSString(*find.crit, row.critKey) : QString();
}

// Turns a one-based choice into its bit: 1 gives 1, 3 gives 4. Choices outside 1 to 32, such as 0,
// give 0, which stands for no type.
int32_t FindTypeMask(int32_t choice) {
    if (choice < 1 || choice > 32)
        return 0;
    // The shift is done unsigned because choice 32 sets the top bit, which a signed shift should
    // not reach; the result is then a negative int32_t.
    return int32_t(uint32_t(1) << uint32_t(choice - 1));
}

// ---- Opening

std::shared_ptr<FindData> FindDataOf(const FormWinType* form) {
    if (!form)
        return nullptr;
    auto& finds = openFinds();
    // Expired entries are removed before the search, so the list does not grow as windows come and
    // go.
    finds.erase(std::remove_if(finds.begin(), finds.end(), [](const auto& w) { return w.expired(); }),
                finds.end());
    for (const std::weak_ptr<FindData>& weak : finds)
        if (std::shared_ptr<FindData> find = weak.lock(); find && find->form() == form)
            return find;
    return nullptr;
}

std::shared_ptr<FindData> FindTrans(FormsDelegate* controller) {
    auto find = std::make_shared<FindData>();
    find->crit = TCritEditNew();
    find->filters = std::make_unique<FindTabList>(find.get());
    if (!find->crit) {
        TF_ERROR(kFindErrorLocation, 0, 1);
        return nullptr;
    }
    // The selections of the two lists live in the record itself, so their binders get it
    // explicitly; the panel between them gets the criteria as its data.
    const FormDataRef ref = FormDataRef::of(find.get());
    FormBuildArgs args;
    args.tag(20)
        .binder(
            FODataBinder::dataBinderWithData(&FindData::filterSelect, QStringLiteral("filterSelect"), 0, ref))
        .word(kListStyle);
    // The panel holds a reference to the criteria object, not to the record, which is why reset
    // has to update it after replacing that object.
    args.tag(58).subFormData(FormDataRef::of(find->crit.get())).procedure(panelProc(FindFilter::Date, find));
    args.tag(20)
        .binder(FODataBinder::dataBinderWithData(&FindData::findSelect, QStringLiteral("findSelect"), 0, ref))
        .word(kListStyle);
    // The window's procedure keeps the record alive as long as the form.
    const FormWinProc proc = [find](FormWinType* form, int16_t message, FormObj* object, int16_t id,
                                    FormWord d1, FormWord d2,
                                    FormWord) { return findFormProc(form, message, object, id, d1, d2); };
    // Entered before the window is created, so that FindDataOf can already find the record while
    // the window handles its first messages.
    openFinds().push_back(find);
    // The window must know its record before its first message.
    FormWinType* form = FormWinCreate(controller, kFindFormID, proc, ref, 0, nullptr, 0, 0, find.get(), false,
                                      nullptr, std::move(args));
    // The entry in openFinds needs no removal here: it expires when the last shared pointer to the
    // record goes.
    if (!form) {
        find->filters.reset();
        TF_ERROR(kFindErrorLocation, 0, 1);
        return nullptr;
    }
    find->window = FormWinWeakRef(form);
    return find;
}

// ---- Finding

void CritHasChanged(FormWinType* form, bool redraw) {
    FindData* find = findOf(form);
    if (!find)
        return;
    // The lines shown may no longer match the criteria. The flag is also saved with the desktop,
    // so a restored window searches only if its criteria were unchanged since the last find.
    find->searched = false;
    if (redraw)
        FormWinInvalObj(form, kFindFilterList);
    FormWinEnableObj(form, kFindButton);
}

void FindSetMessage(FormWinType* form) {
    FindData* find = findOf(form);
    if (!find)
        return;
    const int32_t count = FOTxlGetItemCount(find->results.get());
    FormWinSetObjTitle(form, kFindCount, GetIndNSString(kFindStrings, kCountEntry).arg(count));
}

bool FindLineShownForCurrentUser(const Target& line) {
    const UsersMgr& users = UsersMgr::sharedInstance();
    // For a line of view 3 that touches a payroll account on either side, the administrator or
    // payroll role alone decides; the general check of the view below is not asked.
    if (line.view == 3 && (payrollAccount(line.accnt) || payrollAccount(line.siblingAccnt)))
        return users.checkCurrentUserForRoles({kAdminRoleType, kPayrollRoleType}) > 0;
    const std::optional<UsersError> denial = users.userHasAccessToView(line.view);
    // A denial with this one code does not hide the line; any other denial does.
    return !denial || denial->code == kListsDeniedOnView18;
}

// The two settings are written into the caller's own criteria, not into a copy, so they remain
// there after the search. Null means the query could not be made.
std::unique_ptr<TCritType> FindCriteria(TCritEditType& edit) {
    edit.postingFilter = 0;
    edit.keepNoAccntLines = true;
    std::unique_ptr<TCritType> crit = EditToCrit(edit);
    if (!crit)
        return nullptr;
    // Worked out from the finished query, so it can only come after EditToCrit.
    crit->dupSourceName = TCritDupSourceNameRequired(*crit);
    crit->sortBy = kFindSortOrder;
    return crit;
}

void FindTargets(FormWinType* form) {
    FindData* find = findOf(form);
    if (!find || !find->crit || !find->results)
        return;
    // The field being edited is left first, so that what was typed last is in the criteria before
    // they are read.
    FormMgrExit(FormWinGetMgr(form), true);
    std::unique_ptr<TCritType> crit = FindCriteria(*find->crit);
    if (!crit)
        MemFailAbort();
    // Only a user who may be refused lines needs the filter; without one the list follows the store's
    // changes line by line.
    find->results->filterProc = userIsRestricted() ? std::any(userFilter()) : std::any();
    FormObj* results = FormWinGetObj(form, kFindResults);
    // The line picked in the old results is not shown picked among the new ones: the list gives up its
    // highlight until it is used again.
    if (auto* list = dynamic_cast<FOList*>(results))
        list->setListActive(false);
    // std::any holds only copyable values, so the query moves from its unique pointer into a
    // shared one before it is stored.
    const std::any criteria = std::shared_ptr<TCritType>(std::move(crit));
    // The word carries the address of the local std::any, so the handler must take its copy of the
    // shared pointer during this call.
    FOTxlMsgHandler(find->results.get(), results, 32, word(&criteria), 0);
    find->field->refresh();
    find->searched = true;
    FindSetMessage(form);
    FormWinShowObj(form, kFindCount);
    // The buttons are set from the final count here, so they are right even if the list sent no
    // notice during the search.
    if (FOTxlGetItemCount(find->results.get()) > 0)
        FormWinEnableMultObj(form, {kFindGoTo, kFindReport});
    else
        FormWinDisableMultObj(form, {kFindGoTo, kFindReport});
    FormWinInvalObj(form, kFindResults);
    // Once there is a list, the same search need not be repeated; the button stays off until
    // CritHasChanged switches it on again.
    if (FOTxlGetTxList(find->results.get()))
        FormWinDisableObj(form, kFindButton);
}

void EditSelectedTransaction(FormWinType* form) {
    FindData* find = findOf(form);
    // The select is negative while no line is picked, and the Go To button and the default action
    // then do nothing.
    if (!find || find->findSelect < 0 || !find->results)
        return;
    const int32_t recNum = FOTxlGetRecNum(find->results.get(), find->findSelect);
    if (recNum > 0)
        EditTrans(0, uint32_t(recNum), 10, nullptr, 2, 0, nullptr);
}

// ---- The saved desktop

std::vector<uint8_t> FindBufferFromCrit(const TCritEditType& crit, bool searched, int32_t order) {
    // A temporary report serves as the carrier, so the criteria are stored in the format of
    // memorized reports and need none of their own.
    ReportDefType report;
    if (!RptMgrAllocReportEssentials(&report))
        return {};
    report.critEdit = TCritEditNew();
    if (!report.critEdit)
        return {};
    TCritEditCopy(*report.critEdit, crit);
    report.dateCrit = crit.dateRange;
    // The report's collapsed flag is borrowed to carry the searched flag; FindCritFromBuffer reads
    // it back the same way, so both must change together.
    report.isCollapsed = searched;
    std::unique_ptr<MemRptType> mem = RptMemNew(&report, order);
    RptMgrFreeReportEssentials(&report);
    // An empty result stands for every failure, an oversized buffer included, so callers test for
    // emptiness only.
    if (!mem || !mem->complete || mem->data.size() > kFindMaxBuffer)
        return {};
    // The data is a member of another object and would be copied on return without the explicit
    // move.
    return std::move(mem->data);
}

// Reads into a temporary report first, so that on failure both the window's criteria and the
// searched flag keep their values.
bool FindCritFromBuffer(TCritEditType& crit, const std::vector<uint8_t>& buffer, int32_t order,
                        bool* searched) {
    if (buffer.empty() || buffer.size() > kFindMaxBuffer)
        return false;
    ReportDefType report;
    if (!RptMgrAllocReportEssentials(&report))
        return false;
    report.critEdit = TCritEditNew();
    MemRptReadInfo info;
    const bool built = report.critEdit && BuildReportFromMemorizedBuf(&report, buffer, order, &info);
    RptMgrFreeReportEssentials(&report);
    if (!built)
        return false;
    TCritEditCopy(crit, *report.critEdit);
    // The dates come from the report's own field, where FindBufferFromCrit put them; this must
    // follow the copy above, which would otherwise overwrite them.
    crit.dateRange = report.dateCrit;
    // A stored type choice outside the list chooses no type.
    if (crit.viewChoice != 0)
        crit.viewMask = FindTypeMask(crit.viewChoice);
    if (searched)
        *searched = report.isCollapsed;
    return true;
}

// Has two sources for its bytes: a window's record, encoded when first asked for, or bytes set or
// read from outside. built_ tells whether the bytes are already there.
FindBatchCommand::FindBatchCommand(std::shared_ptr<FindData> find)
    : BatchCommand(kFindBatchKind, kHostByteOrder), find_(std::move(find)) {
    setDataVersion(1);
}

void FindBatchCommand::setBuffer(std::vector<uint8_t> bytes, int32_t order) {
    buffer_ = std::move(bytes);
    bufferOrder_ = order;
    built_ = true;
}

void* FindBatchCommand::GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) {
    // Encoding waits for the first request because the wanted byte order is known only then; bytes
    // that were set or read are not replaced.
    if (!built_ && find_ && find_->crit) {
        buffer_ = FindBufferFromCrit(*find_->crit, find_->searched, wantedOrder);
        bufferOrder_ = wantedOrder;
        built_ = true;
    }
    // Tested before the length is narrowed to 16 bits, since a larger size would be cut to a wrong
    // but plausible length.
    if (buffer_.size() > kFindMaxBuffer) {
        *length = 0;
        return nullptr;
    }
    *length = uint16_t(buffer_.size());
    return buffer_.empty() ? nullptr : buffer_.data();
}

void* FindBatchCommand::GetReadBuffer(uint16_t* room) {
    // One byte past the largest kept buffer tells a stored one that is too large.
    buffer_.assign(size_t(kFindMaxBuffer) + 1, 0);
    *room = uint16_t(buffer_.size());
    return buffer_.data();
}

bool FindBatchCommand::ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) {
    // The order in force until now is noted before setByteOrder replaces it. The bytes are not
    // turned round here; the noted order goes with them to FindCritFromBuffer.
    bufferOrder_ = byteOrder();
    setByteOrder(order);
    built_ = true;
    if (lengthRead > kFindMaxBuffer) {
        qCWarning(lcFind) << "A saved find window's criteria of more than" << kFindMaxBuffer
                          << "bytes were not read";
        // Only the criteria are dropped: Execute still opens the window and, finding no bytes,
        // leaves it with its fresh criteria.
        buffer_.clear();
        return true;
    }
    buffer_.resize(lengthRead);
    return true;
}

void FindBatchCommand::Execute() {
    // Without an opener, or when it gives no window, the command does nothing.
    const std::shared_ptr<FindData> find = FindWindowOpener() ? FindWindowOpener()() : nullptr;
    FormWinType* form = find ? find->form() : nullptr;
    if (!form || buffer_.empty())
        return;
    bool searched = false;
    if (!FindCritFromBuffer(*find->crit, buffer_, bufferOrder_, &searched)) {
        qCWarning(lcFind) << "A saved find window's criteria could not be read";
        return;
    }
    // The criteria were changed behind the bound fields, so the form is refreshed before a search
    // can run.
    FormWinRefresh(form);
    FormWinInval(form);
    if (searched)
        FindTargets(form);
}

// Returned by reference so that it can be assigned; it is empty until then, and callers must test
// it before calling.
std::function<std::shared_ptr<FindData>()>& FindWindowOpener() {
    static std::function<std::shared_ptr<FindData>()> opener;
    return opener;
}

bool FindInitMod() {
    // Kept for the rest of the program; a repeated call creates no second handler and just reports
    // whether the first is registered.
    static std::unique_ptr<FindBatchHandler> handler;
    if (!handler)
        handler = std::make_unique<FindBatchHandler>();
    return handler->registered();
}

} // namespace search
