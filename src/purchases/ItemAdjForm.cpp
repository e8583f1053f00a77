// The adjustment form and the price window: the grid over the record's rows and the form procedure.

#include "purchases/ItemAdjForm.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/OneTimeMsg.h"
#include "core/values/AmountText.h"
#include "dict/BatchCommand.h"
#include "entries/ItemForm.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormResize.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "forms/TEditForms.h"
#include "forms/TEditSteps.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "prefs/Prefs.h"
#include "purchases/Inventory.h"
#include "purchases/ItemAdj.h"
#include "records/ByteOrder.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/actions/TransStep.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransBatchCommand.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QSizeF>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int16_t kDateObj = 12701;
constexpr int16_t kAccntObj = 12702;
constexpr int16_t kMemoObj = 12703;
constexpr int16_t kDocObj = 12704;
constexpr int16_t kClassLabel = 12705;
constexpr int16_t kClassObj = 12706;
constexpr int16_t kTotalObj = 12708;
constexpr int16_t kValueBoxObj = 12710;
constexpr int16_t kCustLabel = 12711;
constexpr int16_t kCustObj = 12712;
constexpr int16_t kNextObj = 54;
constexpr int16_t kPreviousObj = 55;
constexpr int32_t kCmdPaste = 14;
constexpr int32_t kCmdVoid = 216;
constexpr int32_t kCmdMemorize = 253;
// From here to kUnmarkAllObj the ids belong to the price window; the object ids above belong to
// the adjustment form. The two forms share the grid's id, kItemAdjGridID, which is why gridOf
// serves both.
constexpr int16_t kTypeObj = 12681;
constexpr int16_t kMarkupObj = 12684;
constexpr int16_t kComputeObj = 12688;
constexpr int16_t kExpandObj = 12690;
constexpr int16_t kMarkAllObj = 12691;
constexpr int16_t kUnmarkAllObj = 12692;
constexpr int16_t kAccountTypeMessage = 2078;
constexpr int16_t kMarkTitleIcon = 1017;
constexpr int16_t kExpenseAccountsView = 13;
// Format words the form engine takes as they are: the check column's and the type pop-up's.
constexpr uint32_t kMarkColumnFormat = 1;
constexpr uint32_t kTypePopUpFormat = 2;

// The grid's row record: one field per column.
struct AdjGridRow {
    uint8_t markup = 0;
    int16_t itemRef = 0;
    QString desc;
    // AdjustItemData has no field for this price: readRow takes it from the item list each time,
    // so the grid shows the list's current price.
    BalType oldPrice = DollarType();
    BalType newPrice = QuantityType();
    BalType oldQty = QuantityType();
    BalType newQty = QuantityType();
    BalType qtyDiff = QuantityType();
    BalType oldValue = DollarType();
    BalType newValue = DollarType();
    BalType valueDiff = QuantityType();
};

// What an open window keeps: its record, the buffer of an adjustment, the price window's own lists
// connection.
struct AdjWindow {
    // The form's binders refer to the fields of this record, so it has to stay at the same address
    // for as long as the form lives. It is a member of a window held by shared pointers and is not
    // moved.
    AdjustItem record;
    // Null in the price window. Code that serves both windows tests it, or prices, before touching
    // the transaction.
    std::shared_ptr<TEditType> edit;
    // Set in the price window only. It owns the store access that connection points to there.
    std::unique_ptr<EdListConnection> lists;
    // In an adjustment this shares the buffer's own connection. In the price window it owns
    // nothing and points into lists, so it must not be used once lists is gone.
    std::shared_ptr<store::TFCoreDataAccess> connection;
    FormWinType* form = nullptr;
    // Chosen before the form is created and left alone afterwards; dispatch, setFormSpecifics and
    // resizeWindow branch on it.
    bool prices = false;
    bool closed = false; // the form is gone; its objects may still call in
    QSizeF laidOut;      // the form's size as its resource lays it out
};

// The one open adjustment, or null. It answers a reference so that callers can assign it. The
// pointer owns nothing: the window is kept by the shared pointers in the form's procedure and the
// grid's body, and the pointer is cleared on kFWDeleted or when creation fails.
AdjWindow*& openAdjustment() {
    static AdjWindow* w = nullptr;
    return w;
}
// Kept apart from openAdjustment, so one window of each sort may be open at the same time.
AdjWindow*& openPrices() {
    static AdjWindow* w = nullptr;
    return w;
}

// The form's reference value is the AdjWindow given at creation. AdjustItemFormProc clears it on
// kFWDeleted, so a null answer also means that the window is finished.
AdjWindow* windowOf(FormWinType* form) {
    return form ? static_cast<AdjWindow*>(FormWinGetRefCon(form)) : nullptr;
}

// Null without a form, or when the form has no grid object under the id; callers test for it
// because some of them run while the form is being set up.
PeloraTable* gridOf(FormWinType* win) {
    auto* object = win ? dynamic_cast<FOTable*>(FormWinGetObj(win, kItemAdjGridID)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}

constexpr TableColumns<AdjGridRow> bind{};

// The order has to match AdjustItemColumn. Columns are shown, hidden, formatted and reported as
// changed by those indexes, so a binding put in between would shift every later column onto the
// wrong field.
std::vector<TableBinding> columnBindings() {
    return {bind(54, &AdjGridRow::markup, "markup"),      bind(56, &AdjGridRow::itemRef, "itemRef"),
            bind(1, &AdjGridRow::desc, "desc"),           bind(12, &AdjGridRow::oldPrice, "oldPrice"),
            bind(18, &AdjGridRow::newPrice, "newPrice"),  bind(12, &AdjGridRow::oldQty, "oldQty"),
            bind(18, &AdjGridRow::newQty, "newQty"),      bind(18, &AdjGridRow::qtyDiff, "qtyDiff"),
            bind(12, &AdjGridRow::oldValue, "oldValue"),  bind(11, &AdjGridRow::newValue, "newValue"),
            bind(18, &AdjGridRow::valueDiff, "valueDiff")};
}

// Builds the grid's copy of a row from scratch. Figures come from the record, description and old
// price from the item list. If the list no longer knows the item, the description stays empty and
// the old price keeps its default.
void readRow(const AdjustItemData& r, AdjGridRow& out) {
    out = AdjGridRow();
    out.markup = r.markup ? 1 : 0;
    out.itemRef = r.itemRef;
    if (const Item* item = ListItem(r.itemRef)) {
        // Only the first line of the description fits a row, cut to 29 characters: "Bolt", a line
        // break and "M6 steel" gives "Bolt".
        out.desc = item->desc.section(QLatin1Char('\n'), 0, 0).left(29);
        out.oldPrice = item->salesPrice ? item->salesPrice->bal() : BalType(DollarType(0, 0, true));
    }
    out.newPrice = r.newPrice;
    out.oldQty = r.oldQty;
    out.newQty = r.newQty;
    out.qtyDiff = r.qtyDiff;
    out.oldValue = r.oldValue;
    out.newValue = r.newValue;
    out.valueDiff = r.valueDiff;
}

// The row the table holds open for editing. New input is here before the record has it, so the
// change and check messages read it from here. Null when no row element exists.
AdjGridRow* openRow(PeloraTable* table) {
    return table && table->hElementData ? table->hElementData->ref().as<AdjGridRow>() : nullptr;
}

// Takes the figure of the column that was just edited, to be passed to AdjustItemCellChanged. A
// column that takes no typed amount gives a default BalType.
BalType typedValue(const AdjGridRow& row, int column) {
    switch (column) {
    case kAdjColNewQty:
        return row.newQty;
    case kAdjColQtyDiff:
        return row.qtyDiff;
    case kAdjColNewValue:
        return row.newValue;
    case kAdjColValueDiff:
        return row.valueDiff;
    case kAdjColNewPrice:
        return row.newPrice;
    default:
        return BalType();
    }
}

void showColumn(PeloraTable* grid, int column, bool shown) {
    if (shown) {
        TableShowColumn(grid, column);
    } else {
        TableHideColumn(grid, column);
    }
}

// Which objects and columns the mode shows.
void setFormSpecifics(FormWinType* win, AdjWindow& w) {
    // Runs again after a change of mode, preferences, item type or loaded adjustment, so the
    // visibility of columns is set both ways here instead of only being switched on.
    PeloraTable* grid = gridOf(win);
    if (grid) {
        for (int c : {kAdjColNewQty, kAdjColQtyDiff}) {
            TableSetFieldFormat(grid, int16_t(c), kAmtQuantity);
        }
        for (int c : {kAdjColOldValue, kAdjColNewValue, kAdjColValueDiff}) {
            TableSetFieldFormat(grid, int16_t(c), kAmtMinTwoDecimals);
        }
        // A price may be a percentage (discount-like items), except an inventory part's.
        const bool inventory = w.record.type == 1 && !w.record.markShown;
        // Type 1 in the window as first opened takes plain amounts only. Type 0, or any type once
        // the window is expanded, also takes entries such as 10%.
        TableSetFieldFormat(grid, kAdjColNewPrice,
                            inventory ? kAmtMinTwoDecimals : (kAmtMinTwoDecimals | kAmtPercentAllowed));
    }
    if (w.prices) {
        // The markup may be typed as an amount or as a percentage; AdjustPricesCompute tells the
        // two apart by the flag the value carries.
        FormWinAddObjFormat(win, kMarkupObj, kAmtPercentAllowed);
        // Expanding goes one way: priceCommand sets markShown and nothing here clears it, so these
        // objects need showing but never hiding.
        if (w.record.markShown) {
            for (int16_t id : {int16_t(12685), int16_t(12686), int16_t(12687)}) {
                FormWinShowObj(win, id);
            }
            FormWinEnableObj(win, 12686);
        }
        if (grid) {
            showColumn(grid, kAdjColMark, w.record.markShown);
            // Hides columns 5 to 10, the quantities and values of an adjustment. The loop relies
            // on these columns being consecutive in AdjustItemColumn.
            for (int c = kAdjColOldQty; c <= kAdjColValueDiff; ++c) {
                showColumn(grid, c, false);
            }
        }
    } else {
        // The account's pick list opens on the expense accounts (an account view is its type plus one).
        if (FormObj* account = FormWinGetObj(win, kAccntObj)) {
            account->setDefaultView(kExpenseAccountsView);
        }
        FormWinAddObjFormat(win, kTotalObj, kAmtMinTwoDecimals);
        const Prefs* prefs = PrefGetPref();
        // Without preferences both flags are false, and the customer and class fields are hidden.
        const bool jobs = prefs && prefs->isCustJobTrackingActive();
        const bool classes = prefs && prefs->useClasses();
        for (int16_t id : {kCustLabel, kCustObj}) {
            jobs ? FormWinShowObj(win, id) : FormWinHideObj(win, id);
        }
        for (int16_t id : {kClassLabel, kClassObj}) {
            classes ? FormWinShowObj(win, id) : FormWinHideObj(win, id);
        }
        if (grid) {
            for (int c : {kAdjColMark, kAdjColOldPrice, kAdjColNewPrice}) {
                showColumn(grid, c, false);
            }
            // A stored adjustment shows differences only, a new one old and new figures. New: old
            // and new quantity, plus the quantity difference, or in value mode the old and new
            // value instead. Stored: the quantity difference, joined in value mode by the value
            // difference.
            const bool stored = w.record.transRecNum != 0;
            const bool value = w.record.editValue;
            showColumn(grid, kAdjColOldQty, !stored);
            showColumn(grid, kAdjColNewQty, !stored);
            showColumn(grid, kAdjColQtyDiff, stored || !value);
            showColumn(grid, kAdjColOldValue, !stored && value);
            showColumn(grid, kAdjColNewValue, !stored && value);
            showColumn(grid, kAdjColValueDiff, stored && value);
        }
    }
    if (grid) {
        TableInval(grid);
    }
}

// For changes made to the record from outside the grid. The table is set up afresh because the
// number of rows may have changed too, and the total is refreshed separately as it is an object of
// its own.
void redrawAll(FormWinType* win) {
    if (PeloraTable* grid = gridOf(win)) {
        TableReinit(grid);
    }
    FormWinRefreshObj(win, kTotalObj);
}

// The format of a cell whose editor gives none.
FormWord cellFormat(const AdjustItem& record, int column) {
    switch (column) {
    case kAdjColOldValue:
    case kAdjColNewValue:
    case kAdjColValueDiff:
        return kAmtMinTwoDecimals | kAmtPercentAllowed;
    case kAdjColNewQty:
    case kAdjColQtyDiff:
        return kAmtQuantity;
    case kAdjColNewPrice:
        return record.type == 1 ? kAmtMinTwoDecimals : (kAmtMinTwoDecimals | kAmtPercentAllowed);
    default:
        return 0;
    }
}

// The grid works on copies of the record's rows, and this procedure moves data between the two. p
// is the row index; q depends on the message: a pointer to a grid row for reading and storing, a
// column for a changed value or a cell's format.
FormWord tableProc(AdjWindow& w, PeloraTable* table, int16_t message, FormWord p, FormWord q) {
    std::vector<AdjustItemData>& rows = w.record.itemRows;
    // Rows can vanish when the item list changes, and p may be no row at all, so each message that
    // touches a row tests this first and is otherwise ignored.
    const bool valid = p >= 0 && size_t(p) < rows.size();
    switch (message) {
    case TableMsg::kRowCount:
        return FormWord(rows.size());
    case TableMsg::kReadRow:
        if (AdjGridRow* r = TableRowOf<AdjGridRow>(q); r && valid) {
            readRow(rows[size_t(p)], *r);
        }
        return 0;
    case TableMsg::kStoreRow:
        if (const AdjGridRow* r = TableRowOf<AdjGridRow>(q); r && valid) {
            AdjustItemData& row = rows[size_t(p)];
            // Only the mark and the new price are copied back. Quantities and values reach the
            // record through kValueChanged, because AdjustItemCellChanged has to work out the
            // figures that depend on them.
            row.markup = r->markup != 0;
            row.newPrice = r->newPrice;
        }
        return 0;
    case TableMsg::kValueChanged:
        if (AdjGridRow* r = openRow(table); r && valid) {
            // The order matters: the typed figure goes into the record first, which derives the
            // others, and only then is the open row read back. Reading first would overwrite what
            // the user typed.
            AdjustItemCellChanged(w.record, size_t(p), int(q), typedValue(*r, int(q)));
            readRow(rows[size_t(p)], *r);
            // The open row's editors show the figures that followed.
            TableFillFields(table);
            // The form is known only from kFWInit until kFWDeleted; outside that span there is no
            // total to refresh.
            if (w.form) {
                FormWinRefreshObj(w.form, kTotalObj);
            }
        }
        return 0;
    case TableMsg::kCellFormat:
        return cellFormat(w.record, int(q));
    case TableMsg::kClickOutsideCells:
    case TableMsg::kCheckToggled:
        if (AdjGridRow* r = openRow(table); r && valid) {
            // The mark goes into the record at once, so that a computation of prices sees it even
            // while the row is still open.
            rows[size_t(p)].markup = r->markup != 0;
            TableRedrawFields(table, 1, int32_t(p));
        }
        return 0;
    default:
        return 0;
    }
}

// ---- The adjustment form ------------------------------------------------------------------------------

TransType* transOf(AdjWindow& w) {
    // Null in the price window and while the buffer holds no transaction.
    return w.edit && w.edit->newT ? w.edit->newT.get() : nullptr;
}

// Loads the adjustment named by the form's record number, or starts a new one for 0. Buffer first,
// then record, then display. An answer of 1 tells the form that loading failed.
FormWord loadAdjustment(FormWinType* win, AdjWindow& w) {
    if (!w.edit || !w.connection) {
        return 1;
    }
    const uint32_t recNo = FormWinGetRecNo(win);
    if (recNo != 0) {
        if (!FillTEditBuffer(*w.connection, recNo, *w.edit, 1, false)) {
            return 1;
        }
    } else {
        // A new adjustment: its source line takes the adjustment account once one is chosen.
        SetQtyBaseTrans(*w.edit, kItemAdjView, TransServices().newTransDate(), 0, 0, QString(), 0);
        w.edit->oldView = kItemAdjView;
    }
    w.edit->view = kItemAdjView;
    // The form may show another adjustment after Next or Previous, so the number is taken over on
    // each load. It has to be set before setFormSpecifics, which chooses between the stored and
    // the new columns by it.
    w.record.transRecNum = recNo;
    ItemAdjLoad(*w.connection, w.record, *w.edit);
    if (recNo == 0) {
        // The remembered account and the next reference number are the new adjustment's start, not a
        // change the user made.
        w.edit->oldT = std::make_shared<TransType>(*w.edit->newT);
    }
    setFormSpecifics(win, w);
    redrawAll(win);
    return 0;
}

FormWord validateAdjustment(FormWinType* win, AdjWindow& w) {
    // The callback is called for the question about opposite signs: it puts the item's name into
    // the text and hands back the user's answer, where true goes on with the save.
    const int answer = ItemAdjValidate(w.record, *w.edit, [&](const QString& name) {
        const QString text = GetIndNSString(6450, 3) + name + QLatin1Char('?');
        return YesNoMsg(4900, 1, text, true, FormWinGetWindow(win));
    });
    if (answer == 27) {
        // The warning names the account field, since that is what has to be filled in. The one for
        // 34 names no object, as nothing to adjust concerns the whole grid.
        FormWinWarnMsg(win, kAccntObj, 2000, 27);
        return 1;
    }
    if (answer == 34) {
        FormWinWarnMsg(win, 0, 2000, 34);
        return 1;
    }
    // What is left is 0 or -1. After -1 the user has just declined at the question, so the save is
    // stopped without another message.
    return answer == 0 ? 0 : 1;
}

FormWord saveAdjustment(AdjWindow& w) {
    QString reason;
    uint32_t recNum = 0;
    // recNum starts at 0 so that an answer of 0 with nothing built can be told from a recorded
    // adjustment: only the latter makes the sound. Answer 3 means that nothing was kept, and the
    // reason is shown.
    const int answer = ItemAdjSave(*w.connection, w.record, *w.edit, &recNum, &reason);
    if (answer == 3) {
        WarnMsg(reason);
    } else if (recNum != 0) {
        TFAlerts::TFBeep(AlertSound::kRecord);
    }
    return answer;
}

using teditsteps::kRestartOwn;

bool adjustmentDirty(const AdjWindow& w) {
    return IsAdjustItemFormDirty(w.record, w.edit.get());
}

// Next: a clean new adjustment has nothing after it.
FormWord nextAdjustment(AdjWindow& w) {
    return teditsteps::Next(*w.edit, w.edit->recMode == 0, adjustmentDirty(w));
}

FormWord previousAdjustment(FormWinType* win, AdjWindow& w) {
    return teditsteps::Previous(win, *w.edit, adjustmentDirty(w));
}

// Before the form loads again: which adjustment it shows; unsaved store changes of the window go.
void restartAdjustment(FormWinType* win, AdjWindow& w, FormWord code) {
    teditsteps::Restart(win, w.connection.get(), *w.edit, code);
}

// Field changes of the adjustment form.
FormWord adjustmentChanged(FormWinType* win, AdjWindow& w, int16_t id) {
    // By the time this runs the binder has put the new value into the record. Here it is carried
    // over to the buffer, which the save and the dirty check also work with.
    TransType* t = transOf(w);
    // Without any line there is no targs[0] to write to.
    if (!t || t->lastTarg < 0) {
        return 0;
    }
    Target& source = t->targs[0];
    switch (id) {
    case kDateObj:
        t->date = w.record.date;
        // Quantities and costs are as of the adjustment date, so a new date makes all of them
        // stale. Figures the user typed are kept by UpdateTableQtys.
        UpdateTableQtys(*w.connection, w.record, *w.edit);
        redrawAll(win);
        break;
    case kAccntObj:
        source.accnt = w.record.accnt;
        // Only a new adjustment gets a number proposed; a stored one keeps its own.
        // MaybeGetNextDoc is given just the buffer, so the account has to be in the source line
        // before the call.
        if (w.edit->recMode == 0) {
            MaybeGetNextDoc(*w.connection, *w.edit);
            // 11 characters is also the limit of the binder for docNo.
            w.record.docNo = source.document.left(11);
            FormWinRefreshObj(win, kDocObj);
        }
        break;
    case kMemoObj:
        source.memo = w.record.memo;
        break;
    case kDocObj:
        source.document = w.record.docNo;
        break;
    case kClassObj:
        // The record's proj field is the one bound to the class object, and name the one bound to
        // the customer object.
        source.clas = w.record.proj;
        break;
    case kCustObj:
        source.name = w.record.name;
        break;
    case kValueBoxObj: {
        bool hasValueLine = false;
        for (int16_t j = 1; j <= t->lastTarg; ++j) {
            hasValueLine = hasValueLine || t->targs[size_t(j)].isValAdj;
        }
        // The box is already changed in the record here. Turning value mode off while value lines
        // exist asks first; on No the flag is set back and the box redrawn, and the columns can
        // stay as they are. Turning it on asks nothing.
        if (!w.record.editValue && hasValueLine && !YesNoMsg(4900, 47, 48, true, FormWinGetWindow(win))) {
            w.record.editValue = true;
            FormWinRefreshObj(win, kValueBoxObj);
            break;
        }
        setFormSpecifics(win, w);
        break;
    }
    default:
        break;
    }
    return 0;
}

// An account the user entered that is not of an income or expense kind is asked about once.
FormWord accountWillChange(FormWinType* win, AdjWindow& w, FormWord d1, FormWord d2) {
    // d2 points to the value about to be taken. A missing value, one that is not a 32-bit number,
    // account 0, or a zero low word in d1 passes without a question.
    const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
    const int32_t* accnt = value ? std::get_if<int32_t>(value) : nullptr;
    if (!accnt || *accnt == 0 || (d1 & 0xFFFF) == 0) {
        return 0;
    }
    // An account whose type cannot be found goes on to the question as well, since only a type
    // that is both known and accepted returns early.
    const std::optional<int16_t> type = TransAccntType(*w.connection, int16_t(*accnt));
    if (type && ItemAdjAccountTypeTaken(*type)) {
        return 0;
    }
    if (OneTimeMessage(kAccountTypeMessage, FormWinGetWindow(win)) != 0) {
        return 0;
    }
    // The field goes back to its former account and the answer 1 refuses the change. Both are
    // needed, or the field and the record would disagree.
    FormWinUndoObj(win, kAccntObj);
    return 1;
}

// What the engine asks of the form after a notice, once the notice's dispatch is over (the form may close).
void takeEngineAction(FormWinType* win, const QString& action) {
    QObject* window = FormWinGetWindow(win);
    if (action.isEmpty() || !window) {
        return;
    }
    // Runs when control is back in the event loop. The window serves as context object, so Qt
    // drops the call if the window is destroyed before that.
    QTimer::singleShot(0, window, [win, action] {
        const AdjWindow* w = openAdjustment();
        // The form may have closed, or another may have opened, since the call was queued. win is
        // therefore only compared with the open form here and used after it has matched.
        if (!w || w->form != win || w->closed) {
            return;
        }
        if (action == QLatin1String(kFormWinAbort)) {
            FormWinAbort(win);
        } else if (action == QLatin1String(kFormWinRestart)) {
            FormWinRestart(win, kRestartOwn);
        } else if (action == QLatin1String(kFormWinRefresh)) {
            FormWinRefresh(win);
        }
    });
}

// Handles preferences, the item list and transactions in turn, answering 0 in each case. The price
// window shares the first two parts; the transaction part needs a buffer and is skipped there.
FormWord adjustmentNotice(FormWinType* win, AdjWindow& w, FormWord number, const FormNotify* n) {
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const QStringList kTransNotices = {QStringLiteral("NOTIFY_TRANSADDED"),
                                              QStringLiteral("NOTIFY_TRANSDELETED"),
                                              QStringLiteral("NOTIFY_TRANSCHANGED")};
    // A save sends notices about its own changes. They are ignored while the flag is set, so the
    // rows are not rebuilt underneath it.
    if (w.record.saving) {
        return 0;
    }
    if (number == kPrefsChanged) {
        setFormSpecifics(win, w);
        return 0;
    }
    if ((number == kListChanged || number == kListDeleted) && n &&
        int16_t(n->lData1 & 0xFFFF) == kItemsListID) {
        // The rows follow the list: an added item gets its row, a renamed one its place, a deleted one goes.
        std::vector<AdjustItemData> kept = std::move(w.record.itemRows);
        const std::vector<int16_t> items = AdjustItemViewItems(w.record.type);
        // A vector that was moved from is valid but its content is unspecified, so it is emptied
        // explicitly before the rows are added again.
        w.record.itemRows.clear();
        for (int16_t item : items) {
            // Rows are matched by item, not by position, and follow the list's order. With rows 4,
            // 7, 9 and a list of 7, 12, 4, the rows for 7 and 4 keep their marks and figures, 12
            // starts fresh and 9 is dropped.
            const auto it = std::find_if(kept.begin(), kept.end(),
                                         [item](const AdjustItemData& r) { return r.itemRef == item; });
            if (it != kept.end()) {
                w.record.itemRows.push_back(*it);
                continue;
            }
            AdjustItemData fresh;
            fresh.itemRef = item;
            w.record.itemRows.push_back(fresh);
            if (!w.prices && w.edit && w.connection) {
                // A fresh row has nothing but its item; this fetches its as-of figures. Figures
                // typed in the kept rows survive it.
                UpdateTableQtys(*w.connection, w.record, *w.edit);
            }
        }
        redrawAll(win);
        return 0;
    }
    if (!w.prices && w.edit && w.connection) {
        const bool trans =
            std::any_of(kTransNotices.begin(), kTransNotices.end(),
                        [number](const QString& name) { return number == GetNotifyEnum(name); });
        if (!trans) {
            return 0;
        }
        // Another transaction may have changed the quantities on hand or the costs. A notice about
        // the shown adjustment itself is left to the engine's handling below.
        if (!(n && uint32_t(n->lData1) == w.record.transRecNum)) {
            UpdateTableQtys(*w.connection, w.record, *w.edit);
            redrawAll(win);
        }
        // The engine's own handling: the shown adjustment deleted or changed elsewhere closes or reloads.
        TEditNotice en;
        en.number = int16_t(number);
        if (n) {
            en.lData1 = int32_t(n->lData1);
            en.lData2 = int32_t(n->lData2);
        }
        QString action;
        TEditDefNotifyProc(nullptr, *w.edit, en, &action);
        takeEngineAction(win, action);
    }
    return 0;
}

// Menu commands reach the transaction commands; a void empties the rows with the lines.
FormWord adjustmentMenuCommand(FormWinType* win, AdjWindow& w, int32_t command) {
    const bool acted = TEditDoMenuCommand(command, FormWinGetWindow(win), *w.edit);
    if (command == kCmdVoid) {
        // The memo carries the void mark now: the save keeps it and the zero lines with it.
        if (const TransType* t = transOf(w); t && t->lastTarg >= 0) {
            w.record.memo = t->targs[0].memo.left(4095);
            FormWinRefreshObj(win, kMemoObj);
        }
        // Reads the rows again from the voided lines. The save builds the lines from the rows, so
        // rows left as they were would bring the old differences back.
        InitItemAdj(*w.connection, w.record, w.edit.get());
        redrawAll(win);
    }
    return acted ? 1 : 0;
}

// The transaction commands, but neither pasting a copied transaction nor memorizing.
bool adjustmentMenuItemOn(AdjWindow& w, const FormMenuItem& item) {
    if (w.prices || !item.item) {
        return false;
    }
    // The hooks may be unset, so each is tested before it is called. While a modal window is up,
    // the two exceptions below do not apply and the general check decides alone.
    const TEditCommandHooks& hooks = tEditCommandHooks();
    const bool modal = hooks.modalWindowIsUp && hooks.modalWindowIsUp();
    // Paste is refused only when the scrap holds a transaction; with anything else in it, such as
    // text, the general check decides.
    if (!modal && item.tag == kCmdPaste && hooks.scrapTransView && hooks.scrapTransView() != 0) {
        return false;
    }
    if (!modal && item.tag == kCmdMemorize) {
        return false;
    }
    return TEditNS::validateUserInterfaceItem(*w.edit, *item.item);
}

// ---- The price window ---------------------------------------------------------------------------------

FormWord priceCommand(FormWinType* win, AdjWindow& w, int16_t id) {
    // Commands that leave the switch by break have changed the record or the layout and end in a
    // redraw. OK answers -3, as it does for the adjustment form, and an unknown id 0, both without
    // one.
    switch (id) {
    case kComputeObj:
        // An amount still being typed is not in the record yet. Finishing the current field first
        // makes the computation use what the user sees.
        FormWinValidateCurObj(win, true, true);
        AdjustPricesCompute(w.record);
        break;
    case kExpandObj:
        // Set before setFormSpecifics, which reads it to show the mark column and the markup
        // objects. The button is disabled because the window is expanded only once.
        w.record.markShown = true;
        FormWinRepositionObjs(win, kAdjPriceExpandedID, false);
        FormWinDisableObj(win, kExpandObj);
        setFormSpecifics(win, w);
        break;
    case kMarkAllObj:
    case kUnmarkAllObj:
        SelectItems(w.record, id == kMarkAllObj);
        break;
    case kOKButtonID:
        return -3;
    default:
        return 0;
    }
    redrawAll(win);
    return 0;
}

// Before the item type changes: unsaved prices are asked about; Cancel keeps the type and the prices.
FormWord typeWillChange(FormWinType* win, AdjWindow& w, FormWord d1, FormWord d2) {
    // Only a choice of another type is asked about (leaving the pop-up unchanged checks it too).
    const auto* next = reinterpret_cast<const int32_t*>(d2);
    // With a pointer in d2 the types are compared: for type 1, a choice of 1 is no change and 3 is
    // one. Without it, bit 0x10000 of d1 decides. A zero low word in d1 also passes without a
    // question.
    const bool another = next ? *next != w.record.type : (d1 & 0x10000) != 0;
    if (!another || !AdjustPricesDirty(w.record) || (d1 & 0xFFFF) == 0) {
        return 0;
    }
    // 2 is Cancel and keeps the type, 1 saves first, and the remaining answer goes on without
    // saving, so the rebuilt rows lose the new prices.
    const int16_t answer = YesNoCancelMsg(4900, 41, 6, true, FormWinGetWindow(win));
    if (answer == 2) {
        // The pop-up shows the type that stays.
        FormWinUndoObj(win, kTypeObj);
        return 1;
    }
    if (answer == 1) {
        QString reason;
        // The save gets the whole record by reference, so the type is noted here and put back
        // afterwards.
        const int16_t type = w.record.type;
        // When the save fails the old type stays, and with it the rows holding the unsaved prices,
        // so the user can try again.
        if (AdjustPricesSave(*w.lists, w.record, &reason) != 0) {
            WarnMsg(reason);
            FormWinUndoObj(win, kTypeObj);
            return 1;
        }
        w.record.type = type;
    }
    return 0;
}

// A larger window gives the grid the room; the objects below it move down, the buttons with the corner.
FormWord resizeWindow(FormWinType* win, AdjWindow& w, QSizeF& asked) {
    FormMgr* fm = FormWinGetMgr(win);
    // Never smaller than laid out: the grid cannot shrink below its columns and would stop following.
    asked = FormKeepLaidOutSize(fm, w.laidOut, asked);
    // asked refers to the caller's own size, so the limit applied above also reaches the window.
    const QSizeF size = asked;
    const QSizeF current = FormMgrGetSize(fm);
    // From 500 by 300 to 620 by 340 gives dw 120 and dh 40: the objects below the grid move down
    // 40, the corner buttons 120 right and 40 down, and the grid grows by both.
    const double dw = size.width() - current.width();
    const double dh = size.height() - current.height();
    // An object belongs in at most one of the two lists used for its window; listed in both it
    // would be moved twice.
    static const std::vector<int16_t> kPriceDown = {kExpandObj, 12683, kMarkupObj,  12685,         12686,
                                                    12687,      12689, kMarkAllObj, kUnmarkAllObj, 12693};
    static const std::vector<int16_t> kAdjustmentDown = {kMemoObj, 12707,        kTotalObj,
                                                         12709,    kValueBoxObj, 12713};
    static const std::vector<int16_t> kPriceCorner = {kComputeObj, kOKButtonID, kCancelButtonID};
    static const std::vector<int16_t> kAdjustmentCorner = {kOKButtonID, kCancelButtonID, kNextObj,
                                                           kPreviousObj};
    const std::vector<int16_t>& down = w.prices ? kPriceDown : kAdjustmentDown;
    const std::vector<int16_t>& corner = w.prices ? kPriceCorner : kAdjustmentCorner;
    for (int16_t id : down) {
        FMOffsetObjRect(fm, id, 0, dh);
    }
    for (int16_t id : corner) {
        FMOffsetObjRect(fm, id, dw, dh);
    }
    FMResizeObjRect(fm, kItemAdjGridID, dw, dh);
    FormMgrInval(fm);
    // Set last: the next resize measures its differences from this size, so it must agree with
    // where the objects have just been put.
    FormMgrSetSize(fm, size);
    return 1;
}

// ---- Dispatch -----------------------------------------------------------------------------------------

// The price window's saved-desktop command: replayed, it opens the window for type 0.
constexpr int16_t kAdjPriceBatchKind = 13;

class AdjPriceBatchCommand : public BatchCommand {
public:
    AdjPriceBatchCommand() : BatchCommand(kAdjPriceBatchKind, kHostByteOrder) { setDataVersion(1); }
    void Execute() override { DoAdjustPrices(0); }
};

// Supplies an empty command when the saved desktop asks for one of this kind. Handler and command
// have to use the same kind number, or the saved entry would not find its way back to
// DoAdjustPrices.
class AdjPriceBatchHandler : public BatchHandler {
public:
    AdjPriceBatchHandler() : BatchHandler(kAdjPriceBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        return std::make_unique<AdjPriceBatchCommand>();
    }
};

std::unique_ptr<AdjPriceBatchHandler> pgsAdjPriceBatchHandler;
// kFWBatchCommand hands out a bare pointer, so the command is kept here. The pointer is good until
// the next such request from either window replaces it.
std::unique_ptr<BatchCommand> sLastCommand;

// Takes the messages of both windows, with w.prices choosing the branch. For loading, validating
// and saving, 0 means success; a message not handled here is answered 0 as well.
FormWord dispatch(FormWinType* win, AdjWindow& w, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    switch (message) {
    case kFWJoinsDesktop:
        return 1;
    case kFWSaveDesktop:
        // Restored, the price window opens for type 0 and the adjustment form on a new adjustment.
        if (w.prices) {
            AdjPriceBatchCommand command;
            SaveWindowRestoreInfo(FormWinGetWindow(win), kAdjPriceBatchKind, &command);
        } else {
            NewTransBatchCommand command(kItemAdjView);
            SaveWindowRestoreInfo(FormWinGetWindow(win), kNewTransBatchCommandKind, &command);
        }
        return 0;
    case kFWBatchCommand:
        if (w.prices) {
            sLastCommand = std::make_unique<AdjPriceBatchCommand>();
        } else {
            sLastCommand = std::make_unique<NewTransBatchCommand>(kItemAdjView);
        }
        return FormWord(reinterpret_cast<intptr_t>(sLastCommand.get()));
    case kFWInit:
        // Messages arrive while the form is still being created, before the creating function has
        // a result to store, so the pointer is taken from the message.
        w.form = win;
        FormMgrSetConnection(FormWinGetMgr(win), w.connection.get());
        // The price window fills its rows here. An adjustment waits for kFMLoadData, since its
        // rows depend on the transaction in the buffer.
        if (w.prices) {
            InitItemAdj(*w.connection, w.record, nullptr);
            setFormSpecifics(win, w);
        }
        return 0;
    case kFWRunning:
        if (PeloraTable* grid = gridOf(win)) {
            // The rows are the items: no lines are inserted or deleted by hand.
            grid->style = 0;
            TableSetColumnTitleIcon(grid, kAdjColMark, kMarkTitleIcon);
            TableSetFieldFormat(grid, kAdjColMark, kMarkColumnFormat);
            TableSetFieldFormat(grid, kAdjColOldPrice, kAmtMinTwoDecimals);
            // These columns are shown for information and take no typing. The exception is the
            // value difference, which stays open in the adjustment form because a stored value
            // adjustment is edited there.
            for (int c : {kAdjColItem, kAdjColDesc, kAdjColOldPrice, kAdjColOldQty, kAdjColOldValue,
                          kAdjColValueDiff}) {
                if (!(c == kAdjColValueDiff && !w.prices)) {
                    TableDisableColumn(grid, int16_t(c), true);
                }
            }
        }
        if (w.prices) {
            FormWinAddObjFormat(win, kTypeObj, kTypePopUpFormat);
        }
        setFormSpecifics(win, w);
        return 0;
    case kFMLoadData:
        return w.prices ? 0 : loadAdjustment(win, w);
    case kFMValidateForm:
        return w.prices ? 0 : validateAdjustment(win, w);
    case kFMSave:
        if (w.prices) {
            QString reason;
            const int answer = AdjustPricesSave(*w.lists, w.record, &reason);
            if (answer != 0) {
                WarnMsg(reason);
            }
            return answer;
        }
        return saveAdjustment(w);
    case kFMIsDirty:
        // The null buffer tells the check that there is no transaction to compare, only the rows
        // of the price window.
        return IsAdjustItemFormDirty(w.record, w.prices ? nullptr : w.edit.get()) ? 1 : 0;
    case kFMUndoneChanges:
        // Builds the rows again from the item list and the buffer, which drops what was typed into
        // them.
        InitItemAdj(*w.connection, w.record, w.prices ? nullptr : w.edit.get());
        redrawAll(win);
        return 1;
    case kFMObjMsg7:
        if (id == kAccntObj && !w.prices) {
            return accountWillChange(win, w, d1, d2);
        }
        if (id == kTypeObj && w.prices) {
            return typeWillChange(win, w, d1, d2);
        }
        return 0;
    case kFMObjChanged:
        if (w.prices) {
            if (id == kTypeObj) {
                // The binder has already stored the chosen type, so it is passed straight on to
                // rebuild the rows. This comes before setFormSpecifics, whose price format depends
                // on the type.
                AdjustPricesSetType(w.record, w.record.type);
                setFormSpecifics(win, w);
                redrawAll(win);
            }
            return 0;
        }
        return adjustmentChanged(win, w, id);
    case kFMObjCommand:
        if (w.prices) {
            return priceCommand(win, w, id);
        }
        if (id == kNextObj) {
            return nextAdjustment(w);
        }
        if (id == kPreviousObj) {
            return previousAdjustment(win, w);
        }
        return id == kOKButtonID ? -3 : 0;
    case kFMWillResize:
        if (auto* size = reinterpret_cast<QSizeF*>(d1)) {
            return resizeWindow(win, w, *size);
        }
        return 0;
    case kFMMenuCommand:
        return w.prices || !w.edit ? 0 : adjustmentMenuCommand(win, w, int32_t(d1));
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && adjustmentMenuItemOn(w, *item) ? 1 : 0;
    }
    case kFMRestart:
        if (!w.prices && w.edit) {
            restartAdjustment(win, w, d1);
        }
        return 0;
    case kFMAskSave:
        if (w.prices) {
            // When no question is wanted the answer is 1, the same as Yes, so the prices get
            // saved.
            return d2 == 0 ? 1 : YesNoCancelMsg(4900, 39, 6, true, FormWinGetWindow(win));
        }
        return TEditFormAskSave(*w.edit, d2 != 0);
    case kFWNotice:
        return adjustmentNotice(win, w, d1, reinterpret_cast<const FormNotify*>(d2));
    default:
        return 0;
    }
}

} // namespace

// Entry point for both forms' messages. It finds the window through the form and passes the
// message to dispatch; only kFWDeleted is handled here, because it ends the link between form and
// window.
FormWord AdjustItemFormProc(FormWinType* win, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                            FormWord) {
    AdjWindow* w = windowOf(win);
    if (message == kFWDeleted) {
        // The window's procedures own the record; nothing reaches it from here on.
        if (w) {
            (w->prices ? openPrices() : openAdjustment()) = nullptr;
            // The grid's body holds its own share of the window and may be called after the form
            // is gone. This flag makes it answer 0 from then on.
            w->closed = true;
            w->form = nullptr;
            FormWinSetRefCon(win, nullptr);
        }
        return 0;
    }
    // No window is attached before the reference value is set or after deletion; such messages are
    // answered 0.
    if (!w) {
        return 0;
    }
    return dispatch(win, *w, message, id, d1, d2);
}

namespace {

// Ties the grid to its window. The procedure holds a shared pointer, so the record outlives each
// call from the table, even one made after the form has been deleted.
FOTableBody gridBody(const std::shared_ptr<AdjWindow>& w) {
    FOTableBody body;
    body.proc = [w](PeloraTable* table, int16_t message, FormWord p, FormWord q) -> FormWord {
        // Handled ahead of the closed test because it needs nothing but the column bindings, not
        // the window.
        if (message == TableMsg::kBuild) {
            return TableSetOffsets(table, int32_t(p), columnBindings());
        }
        return w->closed ? 0 : tableProc(*w, table, message, p, q);
    };
    // The table's rows have to be of this type: openRow and the read and store messages treat them
    // as AdjGridRow.
    body.rowPrototype = std::make_shared<TableRow<AdjGridRow>>();
    return body;
}

// Binds a form object directly to a field of the record, so an edit changes the record without
// further code. For the texts, limit is the greatest length: 11 for the document number, 4095 for
// the memo.
template <class M>
std::shared_ptr<FODataBinder> bindRecord(M AdjustItem::*member, const char* name, AdjustItem& record,
                                         int16_t limit = 0) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), limit,
                                            FormDataRef::of(&record));
}

bool multiUser() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc && doc->isMultiUser();
}

// The form's procedure, holding the window's record for the form's life.
FormWinProc procOf(const std::shared_ptr<AdjWindow>& w) {
    // w is captured only for ownership; the call itself finds the window through the form.
    // Together with the grid's body this keeps the window alive after the function that created it
    // has returned.
    return [w](FormWinType* win, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
               FormWord d3) { return AdjustItemFormProc(win, message, object, id, d1, d2, d3); };
}

} // namespace

// Opens the adjustment recNum, or a new one for 0, and answers its form. Only one can be open: a
// second call gets the form already there, whatever number it asks for. In multi-user mode it
// shows an alert and answers null.
FormWinType* EditItemAdj(std::shared_ptr<TEditType> edit, uint32_t recNum) {
    if (multiUser()) {
        AlertRequest alert;
        alert.message = AppServices::localizedString(QStringLiteral("noAccessInMUTitle"));
        alert.informativeText = AppServices::localizedString(QStringLiteral("noAccessInMUText"));
        alert.buttons = {QStringLiteral("OK")};
        TFAlertPresenter().present(alert);
        return nullptr;
    }
    if (!edit || !edit->connection || openAdjustment()) {
        return openAdjustment() ? openAdjustment()->form : nullptr;
    }
    auto w = std::make_shared<AdjWindow>();
    w->edit = std::move(edit);
    // Read through w because edit has just been moved from and is empty.
    w->connection = w->edit->connection;
    // Type 1 makes the rows the items of item view 2, the inventory parts.
    w->record.type = 1;
    w->record.transRecNum = recNum;
    // Registered before the form is created, since the form already sends messages during creation
    // and a request to open a second adjustment must find this one.
    openAdjustment() = w.get();
    AdjustItem& r = w->record;
    FormBuildArgs args;
    // Some tags occur twice, such as 2 for docNo and memo, so a tag alone does not identify an
    // argument; keep the calls in this order.
    args.tag(7).binder(bindRecord(&AdjustItem::date, "date", r));
    args.tag(2).binder(bindRecord(&AdjustItem::docNo, "docNo", r, 11));
    args.tag(5).binder(bindRecord(&AdjustItem::accnt, "accnt", r));
    args.tag(29).binder(bindRecord(&AdjustItem::name, "name", r));
    args.tag(17).binder(bindRecord(&AdjustItem::proj, "proj", r));
    args.tag(9).word(int32_t(sizeof(AdjGridRow))).procedure(gridBody(w)).procedure(FOTableClientProc());
    args.tag(2).binder(bindRecord(&AdjustItem::memo, "memo", r, 4095));
    args.tag(12).binder(bindRecord(&AdjustItem::total, "total", r));
    args.tag(6).binder(bindRecord(&AdjustItem::editValue, "editValue", r));
    FormWinType* form = FormWinCreate(nullptr, kItemAdjFormID, procOf(w), FormDataRef::of(&r), recNum,
                                      nullptr, 0, 0, w.get(), false, nullptr, std::move(args));
    // A failed creation may have cleared the pointer through kFWDeleted already. The comparison
    // clears it only if it still names this window, which the local shared pointer keeps alive
    // until the return.
    if (!form && openAdjustment() == w.get()) {
        openAdjustment() = nullptr;
    }
    return form;
}

// Opens the price window for an item type, or brings the open one to the front with its type
// unchanged. In multi-user mode, or when no list connection can be had, it returns without a
// message.
void DoAdjustPrices(int16_t type) {
    if (multiUser()) {
        return;
    }
    if (AdjWindow* open = openPrices(); open && open->form) {
        if (TFWindowRef window = FormWinGetWindow(open->form)) {
            ChooseWindow(window);
        }
        return;
    }
    EdListDocumentStore* current = EdListCurrentStore();
    // The window gets an edit connection of its own, on which AdjustPricesSave writes the prices
    // in one store transaction.
    std::unique_ptr<EdListConnection> lists = current ? current->newEditConnection() : nullptr;
    store::TFCoreDataAccess* access = lists ? EdListStoreAccess(lists.get()) : nullptr;
    if (!access) {
        return;
    }
    auto w = std::make_shared<AdjWindow>();
    w->prices = true;
    w->lists = std::move(lists);
    // An aliasing pointer with an empty owner: it yields access but counts and deletes nothing, as
    // the store access belongs to the lists connection.
    w->connection = std::shared_ptr<store::TFCoreDataAccess>(std::shared_ptr<void>(), access);
    w->record.type = type;
    AdjustPricesSetType(w->record, type);
    openPrices() = w.get();
    AdjustItem& r = w->record;
    const Prefs* prefs = PrefGetPref();
    // Inventory parts are offered when the preference is on, and also when the window opens for
    // type 1, so that the pop-up can show the type it starts with.
    std::shared_ptr<PickList> types = ItemBuildTypePick(0, type == 1 || (prefs && prefs->inventory()), true);
    if (!types) {
        // w is destroyed on return, so the pointer registered above has to go first or it would be
        // left dangling.
        openPrices() = nullptr;
        return;
    }
    FormBuildArgs args;
    args.tag(32).binder(bindRecord(&AdjustItem::type, "type", r)).pickList(std::move(types));
    args.tag(9).word(int32_t(sizeof(AdjGridRow))).procedure(gridBody(w)).procedure(FOTableClientProc());
    args.tag(18).binder(bindRecord(&AdjustItem::markupAmt, "markupAmt", r));
    // Two objects share this one field, 0 for the price and 1 for the cost, so the repeated
    // argument is needed.
    args.tag(24).binder(bindRecord(&AdjustItem::source, "source", r));
    args.tag(24).binder(bindRecord(&AdjustItem::source, "source", r));
    FormWinType* form =
        FormWinMultiPosCreate(nullptr, kAdjPriceFormID, kAdjPriceFormID, procOf(w), FormDataRef::of(&r), 0,
                              nullptr, 0, 0, w.get(), false, nullptr, std::move(args));
    if (!form && openPrices() == w.get()) {
        openPrices() = nullptr;
    }
}

// Null when no adjustment is open, and also while its form has not yet received kFWInit.
FormWinType* ItemAdjOpenForm() {
    return openAdjustment() ? openAdjustment()->form : nullptr;
}

FormWinType* AdjustPricesOpenForm() {
    return openPrices() ? openPrices()->form : nullptr;
}

// The record stays the property of the window; the pointer must not be kept beyond the life of the
// form.
AdjustItem* AdjustItemOf(FormWinType* form) {
    AdjWindow* w = windowOf(form);
    return w ? &w->record : nullptr;
}

// Hooks this module into the program: the inventory menu check, the saved-desktop handler and the
// opener for adjustments. The handler is made only once, even if this is called again.
bool ItemUpdInitMod() {
    InstallInventoryMenuValidator();
    if (!pgsAdjPriceBatchHandler) {
        pgsAdjPriceBatchHandler = std::make_unique<AdjPriceBatchHandler>();
    }
    // Opening a transaction of view 18 leads to EditItemAdj, with master as the record number. The
    // answer is null when no form could be opened.
    SetOtherFormOpener(kItemAdjView,
                       [](int16_t, std::shared_ptr<TEditType> edit, uint32_t master) -> TFWindowRef {
                           FormWinType* form = EditItemAdj(std::move(edit), master);
                           return form ? FormWinGetWindow(form) : nullptr;
                       });
    return true;
}
