/*
 * Opens the invoice, sales receipt, credit memo and purchase order windows and answers the
 * messages of their shared form procedure. The Edit functions settle the view and its style;
 * SalesFormShow then binds the form's objects to the TEditType buffer, which the window keeps as
 * its ref con. From there InvoiceProc finds the buffer for each message, lets dispatch work on it
 * and gives the form's style its turn afterwards. Loading fills the buffer first and sets up
 * columns, tax parts and commands from it. Field changes and program notices likewise change the
 * transaction, recalculate and then redraw. Title font and form sizes live in statics keyed by the
 * window's address, so kFWDeleted has to clear them.
 */
#include "sales/salesforms/InvoiceForm.h"

#include "app/document/FormwrightServer.h"
#include "app/document/TFCompanyFileDoc.h"
#include "controls/FOSimple.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/StringExt.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/FormWindowHost.h"
#include "forms/PickList.h"
#include "forms/TEditForms.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "records/RGBColor.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/Merchant.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLineTable.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesSave.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/salesforms/SalesTax.h"
#include "sales/salesforms/SalesTemplates.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

#include <QColor>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

namespace Obj = InvoiceObj;

// Index of a text in string list 1000. When the first ship-to line equals that text, fieldLeft
// copies the bill-to block over the ship-to block.
constexpr uint16_t kShipToSameAsBillTo = 175;
// The header's custom fields 682, 684 ... 694 and their labels 6831 ... 6837.
constexpr int kCustomSlots = 7;
// Fields step by 2 and labels by 1: slot 3 is field 682 + 2 * 3 = 688 with label 6831 + 3 = 6834.
constexpr int16_t kFirstCustomField = 682;
constexpr int16_t kFirstCustomLabel = 6831;
// Message of list 2000 for a receipt that deposits straight to an account while none is chosen.
constexpr int16_t kNoDepositAccount = 617;
// Message of list 2000 whose parameter is filled with the rep's name.
constexpr int16_t kRepReleased = 655;
// Compared with the list number packed into the list notices.
constexpr int16_t kAccountsList = 1;

// Object positions come from a resource of their own for three of the forms. The purchase order
// falls to the default and uses its form ID for both.
int16_t positionsFor(int16_t formID) {
    switch (formID) {
    case kInvoiceFormID:
        return 693;
    case kCashSaleFormID:
        return 694;
    case kCreditMemoFormID:
        return 695;
    default:
        return formID;
    }
}

// Null once kFWDeleted has cleared the ref con, so callers test the result before using it.
TEditType* editOf(FormWinType* form) {
    return static_cast<TEditType*>(FormWinGetRefCon(form));
}

// Null when the form has no grid object or the object is not a table. Callers either test for it
// or pass it on to functions that accept it, such as showColumn.
PeloraTable* gridOf(FormWinType* form) {
    auto* object = dynamic_cast<FOTable*>(FormWinGetObj(form, Obj::kGrid));
    return object ? object->peloraTable() : nullptr;
}

constexpr auto refresh = SalesFormRefresh;

constexpr auto showObj = SalesFormShowObj;

// Accepts a null grid, so the result of gridOf can be passed without a test.
void showColumn(PeloraTable* grid, int16_t column, bool shown) {
    if (!grid)
        return;
    if (shown)
        TableShowColumn(grid, column);
    else
        TableHideColumn(grid, column);
}

// What the header rules ask of the window.
class FormSalesView : public SalesFormView {
public:
    // Holds plain references to the window and the buffer. It is made on the stack for a single
    // call into the header rules and must not outlive either of them.
    FormSalesView(FormWinType* form, TEditType& edit) : form_(form), edit_(edit) {}
    // The leading :: is needed: inside the class the plain name finds this one-id method and not
    // the namespace's function that takes a list of ids.
    void refresh(int16_t object) override { ::refresh(form_, {object}); }
    void show(int16_t object, bool shown) override { showObj(form_, object, shown); }
    // The hosting window keeps its own title.
    void setWindowTitle(const QString&) override {}
    bool classColumnVisible() const override {
        // Column 8 is the class column. A form without a grid counts as not showing it.
        PeloraTable* grid = gridOf(form_);
        return grid && TableColumnIsVisible(grid, 8);
    }
    void recalc() override { InvoiceRecalcShown(edit_, gridOf(form_)); }

private:
    FormWinType* form_;
    TEditType& edit_;
};

// ---- The title font ------------------------------------------------------------------------------------

// One drawing-layer font (the user font at 24 points) shared by the titles of the open sales forms.
struct TitleFont {
    // 0 while no font exists.
    uint16_t font = 0;
    // Users are known by address. An entry left behind after its window is gone could match a new
    // window at the same address, which would then never get the font.
    std::set<const FormWinType*> users;
};

TitleFont& titleFont() {
    static TitleFont t;
    return t;
}

} // namespace

// Registers the form as a user of the shared font and gives the font to its title. A second call
// for the same form returns at once, and a form without a title label is never registered.
// releaseTitleFont is the counterpart.
void InvoiceCreateResources(FormWinType* form) {
    auto* label = dynamic_cast<FOLabel*>(FormWinGetObj(form, Obj::kTitle));
    TitleFont& t = titleFont();
    if (!label || t.users.count(form))
        return;
    // The first user creates the font. It is also made again when the handle is no longer valid
    // although users are still registered.
    if (t.users.empty() || !CQ_MValidFont(t.font)) {
        MLogFont description;
        description.lfHeight = 24;
        t.font = CQ_MCreateFontIndirect(description);
    }
    t.users.insert(form);
    label->setHFont(t.font);
    label->adoptFontSettings();
}

void InvoiceSetProjectTrack(FormWinType* form) {
    SalesFormShowClass(form, Obj::kClassLabel, Obj::kClass);
}

// Both columns need all three conditions: view 4, progress invoicing switched on and at least one
// line taken from an estimate. One such line is enough to show the columns for the whole grid.
void InvoiceShowProgressColumns(FormWinType* form) {
    const TEditType* edit = editOf(form);
    if (!edit || !edit->newT)
        return;
    bool fromEstimate = false;
    for (int16_t i = 1; i <= edit->newT->lastTarg && !fromEstimate; ++i)
        fromEstimate = edit->newT->targs[size_t(i)].itemFromEst;
    const Prefs* prefs = PrefGetPref();
    const bool shown = edit->view == 4 && prefs && prefs->isProgressInvoiceActive() && fromEstimate;
    showColumn(gridOf(form), InvoiceColumn::kPrevPercent, shown);
    showColumn(gridOf(form), InvoiceColumn::kCurPercent, shown);
}

void InvoiceFormInitAccnt(FormWinType* form) {
    TEditType* edit = editOf(form);
    // lastTarg counts from the source line at index 0, so a negative value means that there is not
    // even a source line to work on.
    if (!edit || !edit->newT || edit->newT->lastTarg < 0)
        return;
    FormSalesView view(form, *edit);
    InvoiceInitAccnt(edit->connection.get(), *edit, &view);
}

void InvoiceGrayExpenseBtn(FormWinType* form) {
    const TEditType* edit = editOf(form);
    // A missing buffer gives form ID 0, which matches neither form below, so the function returns
    // before edit could be used.
    const int16_t formID = edit ? SalesFormIDForView(edit->view) : 0;
    if ((formID != kInvoiceFormID && formID != kCashSaleFormID) || !FormWinValidObjID(form, Obj::kTimeCosts))
        return;
    // The button opens the time and costs to bill, which the jobs area answers once it is there.
    const Prefs* prefs = PrefGetPref();
    if (prefs && prefs->isCustJobTrackingActive() && InvoiceTimeCostsAvailable())
        FormWinEnableObj(form, Obj::kTimeCosts);
    else
        FormWinDisableObj(form, Obj::kTimeCosts);
}

namespace {

// Destroys the font when the last registered form leaves. With two forms open, closing the first
// leaves one user and keeps the font; closing the second destroys it.
void releaseTitleFont(const FormWinType* form) {
    TitleFont& t = titleFont();
    // erase answers 0 for a form that never registered. Without this test, deleting such a form
    // would reach the destroy call while no font exists.
    if (t.users.erase(form) == 0 || !t.users.empty())
        return;
    CQ_MDestroyFont(t.font);
    t.font = 0;
}

// ---- Size ----------------------------------------------------------------------------------------------

// What each open form keeps of its size: the size it was laid out for (the grid grows with the window and
// never shrinks below it: a pane narrower than the form scrolls instead of squeezing the grid away), and
// the smallest and largest sizes of a form that grew after the window took its size.
struct FormSizes {
    // Empty until the first resize message, when willResize measures the form.
    std::optional<QSizeF> laidOut;
    // Smallest size first, largest second. Empty for a form that did not grow, and minMax then
    // leaves the question unanswered.
    std::optional<std::pair<QSizeF, QSizeF>> grownLimits;
};
std::map<const FormWinType*, FormSizes>& formSizes() {
    static std::map<const FormWinType*, FormSizes> sizes;
    return sizes;
}

// d1 and d2 carry the addresses of the caller's QSizeF values, which are overwritten in place. The
// answer is 1 when limits were filled in, otherwise 0 with both values untouched. The largest size
// is optional, the smallest is not.
FormWord minMax(FormWinType* form, FormWord d1, FormWord d2) {
    const auto sizes = formSizes().find(form);
    auto* smallest = reinterpret_cast<QSizeF*>(d1);
    if (sizes == formSizes().end() || !sizes->second.grownLimits || !smallest)
        return 0;
    *smallest = sizes->second.grownLimits->first;
    if (auto* largest = reinterpret_cast<QSizeF*>(d2))
        *largest = sizes->second.grownLimits->second;
    return 1;
}

// The tax column and the style widen the grid and move the header to its edge after the window took the
// form's size: the form's size and its smallest size grow as much, or the sheet would cut them and the
// next resize would move them past its right side by as much again.
void takeGrownSize(FormWinType* form) {
    // InvoiceProc calls this after the style has handled kFWRunning, so the measurement below
    // includes what the style moved or widened.
    FormMgr* fm = FormWinGetMgr(form);
    if (!fm)
        return;
    const QSizeF size = FormMgrGetSize(fm);
    // Takes growth only and clamps each side at 0. A form sized 600 x 400 whose objects now need
    // 650 x 380 gives (50, -20), which becomes (50, 0).
    const QSizeF grown = (CalcCurFormSize(fm) - size).expandedTo(QSizeF(0, 0));
    if (grown.isNull())
        return;
    QSizeF least, most;
    FormMgrGetMinMaxInfo(fm, &least, &most);
    // A side of zero or less stays 0. Adding the growth would turn a missing figure into a real
    // one: 0 plus 50 would give a limit of 50.
    auto grow = [&grown](QSizeF s) {
        return QSizeF(s.width() > 0 ? s.width() + grown.width() : 0,
                      s.height() > 0 ? s.height() + grown.height() : 0);
    };
    // Stored before the limits are calculated again and the host is told, so a kFMMinMax arriving
    // during either step is answered with the new figures.
    formSizes()[form].grownLimits = std::pair(grow(least), grow(most));
    FormMgrSetSize(fm, size + grown);
    FormCalcMinMaxInfo(fm);
    TFFormWindowHost().formSizeLimitsChanged(FormWinGetWindow(form));
}

// Raises the proposed size in place to at least the laid-out size, side by side. A form laid out
// at 640 x 480 and offered 500 x 600 gets 640 x 600. The answer is 0 in either case, since the
// change is made through the pointer.
FormWord willResize(FormWinType* form, FormWord d1) {
    auto* size = reinterpret_cast<QSizeF*>(d1);
    FormMgr* fm = FormWinGetMgr(form);
    if (!size || !fm)
        return 0;
    std::optional<QSizeF>& laidOut = formSizes()[form].laidOut;
    // Measured once and then kept. Measuring at each resize would take the size the grid has grown
    // to as the new minimum, and the form could not get smaller again.
    if (!laidOut)
        laidOut = CalcCurFormSize(fm);
    *size = size->expandedTo(*laidOut);
    return 0;
}

// ---- Binders -------------------------------------------------------------------------------------------

using BinderMaker = std::function<std::shared_ptr<FODataBinder>()>;
// An object's tag and the way to make its binder. A maker is kept instead of a binder because the
// tables of these entries are static and shared by all windows, while every form built needs
// binders of its own.
struct Bound {
    int16_t tag;
    BinderMaker make;
};

// Binds a header field. TransType derives from Master, so a pointer to a Master member can be
// applied to the transaction itself.
template <class M>
Bound header(int16_t tag, M Master::*member, const char* name) {
    return {tag, [member, name] {
                return FODataBinder::dataBinderWithData<TransType, M>(member, QString::fromLatin1(name));
            }};
}
// Same as header, for members that TransType declares itself.
template <class M>
Bound trans(int16_t tag, M TransType::*member, const char* name) {
    return {tag, [member, name] {
                return FODataBinder::dataBinderWithData<TransType, M>(member, QString::fromLatin1(name));
            }};
}
// Binds a field of the transaction's source line, for values such as the customer, account and
// document number that are kept there and not in the header.
template <class M>
Bound source(int16_t tag, M TargetFields::*member, const char* name) {
    return {tag,
            [member, name] { return FODataBinder::sourceLineBinder(member, QString::fromLatin1(name)); }};
}
Bound addressLine(std::array<QString, 5> Master::*block, const char* name, int line) {
    return {2, [block, name, line] {
                return FODataBinder::locatedBinder<TransType, QString>(
                    [block, line](TransType& t) { return &(t.*block)[size_t(line)]; },
                    QStringLiteral("%1[%2]").arg(QString::fromLatin1(name)).arg(line));
            }};
}

// Header custom field `slot` (0..6): the field the names list shows there for the kind (1 customers,
// 2 vendors); none while the slot shows no field.
int16_t customFieldOfSlot(int slot, int16_t kind) {
    EdListType* list = EdListTypeToList(kNamesListID);
    const int16_t d = list ? list->GetCustomFieldTrueIndex(int16_t(slot), kind) : int16_t(-1);
    // Whatever falls outside 0 to 14 becomes -1, so callers can use any non-negative result as an
    // index into custFieldData.
    return d >= 0 && d < 15 ? d : int16_t(-1);
}
// The slot is resolved to a field at each access and not when the binder is made, so a change of
// the custom fields in the names list is followed without building the form again. A slot without
// a field yields null.
Bound customField(int slot, int16_t kind) {
    return {2, [slot, kind] {
                return FODataBinder::locatedBinder<TransType, QString>(
                    [slot, kind](TransType& t) -> QString* {
                        const int16_t d = customFieldOfSlot(slot, kind);
                        return d >= 0 ? &t.custFieldData[size_t(d)] : nullptr;
                    },
                    QStringLiteral("m.custFieldData[slot %1]").arg(slot), 31);
            }};
}

// Returns one of two tables built on first use and never changed afterwards. They differ in the
// tag of the name field and in the kind of name, customer or vendor, whose custom fields are
// looked up.
const std::map<int16_t, Bound>& binders(bool purchaseOrder) {
    static const std::map<int16_t, Bound> sales = [] {
        std::map<int16_t, Bound> m;
        m.emplace(Obj::kName, source(29, &TargetFields::name, "name"));
        m.emplace(Obj::kAccnt, source(5, &TargetFields::accnt, "accnt"));
        m.emplace(Obj::kClass, source(17, &TargetFields::clas, "clas"));
        m.emplace(Obj::kDate, header(7, &Master::date, "m.date"));
        m.emplace(Obj::kNumber, source(2, &TargetFields::document, "document"));
        for (int i = 0; i < 5; ++i) {
            m.emplace(int16_t(Obj::kBillTo + i), addressLine(&Master::addr, "m.addr", i));
            m.emplace(int16_t(Obj::kShipTo + i), addressLine(&Master::shipTo, "m.shipTo", i));
        }
        m.emplace(Obj::kPONumber, header(2, &Master::refDoc, "m.refDoc"));
        m.emplace(Obj::kTerms, header(22, &Master::terms, "m.terms"));
        m.emplace(Obj::kDueDate, source(7, &TargetFields::dueDate, "dueDate"));
        m.emplace(Obj::kRep, header(32, &Master::rep, "m.rep"));
        m.emplace(Obj::kShipDate, header(7, &Master::shipDate, "m.shipDate"));
        m.emplace(Obj::kVia, header(23, &Master::via, "m.via"));
        m.emplace(Obj::kFOB, header(2, &Master::fob, "m.fob"));
        m.emplace(Obj::kPayMethod, source(28, &TargetFields::payMeth, "payMeth"));
        // The balance due (the open balance as the form figures it).
        m.emplace(Obj::kBalance, trans(12, &TransType::transBal, "balanceDue"));
        m.emplace(Obj::kTaxable, trans(6, &TransType::nameTaxable, "nameIsTaxable"));
        // The two deposit controls share one flag of the transaction. A value of 1 means a chosen
        // account; the rest of the code treats other values as undeposited funds.
        m.emplace(Obj::kUndeposited, trans(24, &TransType::depositToAccntFlag, "depositType"));
        m.emplace(Obj::kDepositTo, trans(24, &TransType::depositToAccntFlag, "depositType"));
        m.emplace(Obj::kDepositAccnt, trans(5, &TransType::depositToAccnt, "depositAccnt"));
        m.emplace(Obj::kToPrint, source(6, &TargetFields::toPrint, "toPrint"));
        m.emplace(Obj::kToEmail, source(6, &TargetFields::toEmail, "toEmail"));
        m.emplace(Obj::kChargeOnSave, source(6, &TargetFields::processCCOnSave, "processCCOnSave"));
        m.emplace(kTemplatePickObj, header(32, &Master::template_, "m.template"));
        for (int slot = 0; slot < kCustomSlots; ++slot)
            m.emplace(int16_t(kFirstCustomField + 2 * slot), customField(slot, 1));
        return m;
    }();
    static const std::map<int16_t, Bound> purchases = [] {
        std::map<int16_t, Bound> m = sales;
        // emplace leaves an existing key as it is, so each replaced entry has to be erased first.
        // Without the erase the purchase order would keep the customer's version.
        m.erase(Obj::kName);
        m.emplace(Obj::kName, source(34, &TargetFields::name, "name"));
        for (int slot = 0; slot < kCustomSlots; ++slot) {
            m.erase(int16_t(kFirstCustomField + 2 * slot));
            m.emplace(int16_t(kFirstCustomField + 2 * slot), customField(slot, 2));
        }
        return m;
    }();
    return purchaseOrder ? purchases : sales;
}

// The bound objects of each form, in the form's order.
const std::vector<int16_t>& boundObjects(int16_t formID) {
    // Every id in these lists except the grid's must be a key of binders(), because buildArgs
    // looks it up with at(), which throws for an unknown id.
    static const std::vector<int16_t> invoice = {603, 607, 605, 610, 612, 615, 616, 617, 618, 619, 622, 623,
                                                 624, 625, 626, 628, 630, 678, 632, 634, 635, 637, 641, 645,
                                                 659, 653, 665, 697, 682, 684, 686, 688, 690, 692, 694};
    static const std::vector<int16_t> receipt = {
        603, 607, 610, 612, 615, 616, 617, 618, 619, 622, 623, 624, 625, 626, 663, 628, 678, 632, 634,
        635, 637, 641, 645, 659, 661, 660, 662, 653, 665, 666, 697, 682, 684, 686, 688, 690, 692, 694};
    static const std::vector<int16_t> credit = {603, 607, 605, 610, 612, 615, 616, 617, 618,
                                                619, 628, 632, 641, 645, 659, 653, 665, 697,
                                                682, 684, 686, 688, 690, 692, 694};
    static const std::vector<int16_t> order = {603, 607, 610, 612, 615, 616, 617, 618, 619, 622,
                                               623, 624, 625, 626, 630, 678, 641, 645, 653, 665,
                                               697, 682, 684, 686, 688, 690, 692, 694};
    switch (formID) {
    case kCashSaleFormID:
        return receipt;
    case kCreditMemoFormID:
        return credit;
    case kPurchaseOrderFormID:
        return order;
    default:
        return invoice;
    }
}

// Walks the form's object list and adds one tag and one binder for each object, in that order. The
// grid instead gets its row type and table procedures together with the buffer's address, so the
// buffer must stay in place while the form is open.
FormBuildArgs buildArgs(TEditType& edit, int16_t formID) {
    FormBuildArgs args;
    const std::map<int16_t, Bound>& all = binders(formID == kPurchaseOrderFormID);
    TEditType* buffer = &edit;
    for (int16_t id : boundObjects(formID)) {
        if (id == Obj::kGrid) {
            saleslines::AddGrid<InvoiceTableRow>(args, buffer, &InvoiceTableProc, &InvTblFooterProc);
            continue;
        }
        const Bound& b = all.at(id);
        args.tag(b.tag).binder(b.make());
        // The pick list starts empty. setUpCommands fills it after loading, when the view and the
        // transaction's template are known.
        if (id == kTemplatePickObj)
            args.pickList(NewPickList());
    }
    return args;
}

// ---- Messages ------------------------------------------------------------------------------------------

// The columns and parts each view shows.
void setUpColumns(FormWinType* form, TEditType& edit) {
    // Runs at loading and again after each change of preferences, so every step sets a state
    // outright and does not build on the one before.
    PeloraTable* grid = gridOf(form);
    if (!grid)
        return;
    // The open row's editors read and show as the rows do: quantities and amounts of sales with their
    // sign reversed (they are stored negative), purchase-order quantities as their absolute value.
    // Formats go to the columns wherever the form's style placed them.
    const auto format = [grid](int16_t column, uint32_t flags) {
        TableSetFieldFormat(grid, GetFieldIndex(grid, column), flags);
    };
    // Invoices and receipts share one set of formats: a quantity stored as -3 reads 3 in the open
    // row. For credit memos the quantity lacks the 4 contained in 2052 = 2048 + 4, and the amount
    // gets no format here.
    switch (edit.view) {
    case 4:
    case 5:
        format(InvoiceColumn::kQuantity, 2052);
        format(InvoiceColumn::kRate, 1040);
        format(InvoiceColumn::kAmount, 4);
        break;
    case 6:
        format(InvoiceColumn::kQuantity, 2048);
        format(InvoiceColumn::kRate, 1040);
        break;
    case 17:
        format(InvoiceColumn::kQuantity, 2056);
        format(InvoiceColumn::kRate, 1040);
        format(12, 2048);
        break;
    default:
        break;
    }
    // The grid is made hidden; its footer's objects show with it.
    FormWinShowObj(form, Obj::kGrid);
    if (grid->hFooterForm)
        FormMgrShow(grid->hFooterForm.get());
    TableFtrHide(grid, InvoiceFooter::kOneTimeMessage);
    const Prefs* prefs = PrefGetPref();
    // Hides the optional columns first; the steps below show again what this view and these
    // preferences call for. Putting the loop after them would hide columns 12 and 16 of a stored
    // purchase order again.
    for (int16_t c : {0, 3, 4, 5, 6, 7, 9, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
        showColumn(grid, c, false);
    showColumn(grid, 8, prefs && prefs->useClasses());
    InvoiceShowProgressColumns(form);
    // recMode is 0 for a transaction not yet recorded, so a new purchase order has neither these
    // two columns nor the button that closes it.
    const bool storedOrder = edit.view == 17 && edit.recMode != 0;
    showColumn(grid, 12, storedOrder);
    showColumn(grid, 16, storedOrder);
    showObj(form, Obj::kClosePO, storedOrder);
    InvoiceSetProjectTrack(form);
    InvoiceGrayExpenseBtn(form);
    // The item column offers what the form can sell or order, the footer the sales-tax items.
    TableSetDefaultColumnView(grid, InvoiceColumn::kItem, edit.view == 17 ? kItemViewTo7 : kItemViewTo10);
    TableFtrChangeFieldView(grid, InvoiceFooter::kTaxItem, kItemViewSalesTax);
    // Credit memos and purchase orders show their negative total as a positive figure.
    if (SalesViewInverts(edit.view))
        FormWinAddObjFormat(form, Obj::kBalance, 4);
    if (edit.view == 17)
        TableSetFtrFieldTitle(grid, 0, QStringLiteral("Vendor Message"));
}

// The taxable box, the footer's tax parts and the tax column follow the sales-tax setting.
void setUpTax(FormWinType* form, TEditType& edit) {
    // A purchase order shows no tax parts, whatever the tax setting says.
    const bool shown = edit.view != 17 && TaxPartsShown(edit);
    PeloraTable* grid = gridOf(form);
    showObj(form, Obj::kTaxable, shown);
    showColumn(grid, InvoiceColumn::kTaxable, shown);
    for (int16_t id : {InvoiceFooter::kTaxLabel, InvoiceFooter::kTaxItem, InvoiceFooter::kTaxRate,
                       InvoiceFooter::kTaxTotal}) {
        if (!grid)
            break;
        if (shown)
            TableFtrShow(grid, id);
        else
            TableFtrHide(grid, id);
    }
    // The caption is set even while the tax parts are hidden, so it is already right when they are
    // shown.
    if (grid && edit.newT)
        TableSetFtrFieldTitle(grid, InvoiceFooter::kTaxRate, TaxPercentCaption(*edit.newT));
}

// Copies the deposit choice between the edit state and the transaction of a receipt; other views
// return at once. The controls are bound to the transaction, so loading copies towards it, while
// leaving a field, validating and saving copy back before they read the state.
void syncDeposit(TEditType& edit, bool toTransaction) {
    if (edit.view != 5 || !edit.newT)
        return;
    SalesEditState& state = SalesState(edit);
    TransType& t = *edit.newT;
    if (toTransaction) {
        t.depositToAccntFlag = uint8_t(state.depositChoice);
        t.depositToAccnt = state.depositAccnt;
    } else {
        state.depositChoice = int16_t(t.depositToAccntFlag);
        state.depositAccnt = t.depositToAccnt;
    }
}

// The buttons whose work another area does are enabled once it is there; the template list follows the
// transaction's template (a new one starts with the last one used, else the form type's standard one).
void setUpCommands(FormWinType* form, TEditType& edit) {
    // Needs a loaded transaction: newT is used below without a test, and load has checked it
    // before calling.
    const SalesFormHooks& hooks = salesFormHooks();
    const std::pair<int16_t, bool> buttons[] = {{Obj::kPrint, InvoicePrintAvailable()},
                                                {Obj::kCreateRefund, true},
                                                {Obj::kClosePO, bool(hooks.closePO)}};
    for (auto [button, on] : buttons) {
        if (!FormWinValidObjID(form, button))
            continue;
        if (on)
            FormWinEnableObj(form, button);
        else
            FormWinDisableObj(form, button);
    }
    const int formType = InvoiceTemplateFormType(edit.view);
    TransType& t = *edit.newT;
    if (edit.recMode == 0 && t.template_ == 0) {
        t.template_ = InvoiceDefaultTemplate(edit.view);
        // The old copy gets the same default, so that comparing the two copies does not find a
        // change the user never made.
        if (edit.oldT)
            edit.oldT->template_ = t.template_;
    }
    // The custom fields the form prints and the names list shows, titled as the list names them.
    EdListType* names = EdListTypeToList(kNamesListID);
    const int16_t kind = edit.view == 17 ? 2 : 1;
    for (int slot = 0; slot < kCustomSlots; ++slot) {
        const int16_t d = customFieldOfSlot(slot, kind);
        // A slot is shown when the names list gives it a field and the form prints that field. The
        // test on d comes first because the service is asked about a real field index.
        const bool shown = d >= 0 && TransServices().formShowsNameCustomField(edit, d, kind);
        const auto label = int16_t(kFirstCustomLabel + slot);
        showObj(form, int16_t(kFirstCustomField + 2 * slot), shown);
        showObj(form, label, shown);
        // The title is looked up by slot, while the check above goes by the field index d. The two
        // numbers can differ.
        if (shown && names && FormWinValidObjID(form, label))
            FormWinSetObjTitle(form, label, names->GetCustomFieldTitle(int16_t(slot), kind));
    }
    // Notes which template the pick list is built for, in step with the transaction.
    SalesState(edit).templateShown = t.template_;
    InvoiceCacheTemplateRecNum(edit);
    if (FormWinValidObjID(form, kTemplatePickObj))
        RebuildTemplatePickList(form, t.template_, formType);
}

// The order matters: the buffer is filled, the form is pointed at the new transaction, accounts
// and totals are worked out, and only then are columns, tax parts and commands set up from the
// result. The answer is 0 even when nothing could be loaded.
FormWord load(FormWinType* form, TEditType& edit) {
    store::TFCoreDataAccess& connection = *edit.connection;
    FormMgrSetConnection(FormWinGetMgr(form), &connection);
    // Kept aside because filling the buffer may set another view; for a new transaction it is put
    // back below.
    const int16_t view = edit.view;
    // The caller has already filled the buffer, so reading it here would overwrite that content.
    // The mark moves to the edit state and is cleared in the buffer, so the next load reads
    // normally.
    if (edit.prefilled) {
        edit.prefilled = false;
        SalesState(edit).prefilled = true;
    } else {
        // Record number 0 asks for a new transaction with mode 0, any other number for the stored
        // record with mode 1.
        FillTEditBuffer(connection, edit.restartRecNum, edit, edit.restartRecNum ? 1 : 0, false);
    }
    // A new transaction is of the window's view; a stored one keeps its own.
    if (edit.restartRecNum == 0)
        edit.view = view;
    // Everything below uses targs[0], so a buffer without a source line stops here.
    if (!edit.newT || edit.newT->lastTarg < 0)
        return 0;
    // The objects show the new transaction from here on (the one they showed is gone).
    FormWinSetData(form, FormDataRef::of(edit.newT.get()));
    FormWinSetRecNo(form, edit.restartRecNum);
    InvoiceLoadBuffer(connection, edit);
    syncDeposit(edit, true);
    // A transaction the calendar already reminds of keeps its mark (one user only: the calendar is local).
    const int32_t transNum = edit.newT->transNum;
    if (transNum != 0 && !TransServices().isMultiUser() && TransServices().calendarHasEvent(transNum)) {
        edit.newT->targs[0].addToiCal = true;
        // Marked in the old copy too, so the mark taken from the calendar does not look like an
        // edit.
        if (edit.oldT && edit.oldT->lastTarg >= 0)
            edit.oldT->targs[0].addToiCal = true;
    }
    FormSalesView salesView(form, edit);
    // Receipts deposit to an account and purchase orders have no receivables account, so both skip
    // this choice.
    if (edit.view != 5 && edit.view != 17)
        InvoiceInitAccnt(&connection, edit, &salesView);
    RecalcInvoice(edit, nullptr);
    // The balance shown is bound to transBal, which therefore takes the figure RecalcInvoice has
    // just left in the state; copied earlier it would be out of date. The old copy gets it too, so
    // opening a form does not count as a change.
    edit.newT->transBal = SalesState(edit).openBalance;
    if (edit.oldT)
        edit.oldT->transBal = edit.newT->transBal;
    if (FormWinValidObjID(form, Obj::kTitle))
        FormWinSetObjTitle(form, Obj::kTitle, InvoiceSetTitle(edit));
    // Can run for every view, since showing an object does nothing on a form that lacks it.
    showObj(form, Obj::kDepositAccnt, true);
    if (edit.view == 5) {
        if (SalesState(edit).depositChoice == 1)
            FormWinEnableObj(form, Obj::kDepositAccnt);
        else
            FormWinDisableObj(form, Obj::kDepositAccnt);
    }
    setUpColumns(form, edit);
    setUpTax(form, edit);
    setUpCommands(form, edit);
    // Comes last so that the table is rebuilt with its final columns and formats.
    if (PeloraTable* grid = gridOf(form))
        TableReinit(grid);
    return 0;
}

// The card service's own payment method serves only the sales receipts made from its downloads.
bool refuseServiceMethod(FormWinType* form, TEditType& edit) {
    // Answers true when the save must be refused. Other views, a receipt without a payment method
    // and any method not named like the service's all pass.
    EdListType* methods = EdListTypeToList(kPayMethodsListID);
    const int16_t method = edit.newT->targs[0].payMeth;
    if (edit.view != 5 || method <= 0 || !methods)
        return false;
    const QString name = EdListOwnName(methods, method);
    const QString service = QString::fromUtf16(kNMSPaymentMethodName);
    if (name != service)
        return false;
    // A receipt holding a request of the service may use the method. Here the amount check alone
    // decides, and a failure refuses the save without the alert below.
    if (Merchant().holdsRequest(edit))
        return !Merchant().amountCheck(edit);
    AlertRequest r;
    r.kind = 0;
    r.message =
        AppServices::localizedString(QStringLiteral("You can\u2019t use the %@ payment method directly."))
            .replace(QStringLiteral("%@"), service);
    r.informativeText = AppServices::localizedString(
                            QStringLiteral("This payment method is only used to process %@ transactions."))
                            .replace(QStringLiteral("%@"), service);
    r.hasInformativeText = true;
    r.buttons = {AppServices::localizedString(QStringLiteral("OK"))};
    r.sheetParent = FormWinGetWindow(form);
    TFAlertPresenter().present(r);
    return true;
}

// The answer is 0 to go on and 1 to refuse. While the form is being printed it answers 0 without
// running the checks.
FormWord validateForm(FormWinType* form, TEditType& edit) {
    SalesEditState& state = SalesState(edit);
    if (state.printing)
        return 0;
    // Brings the state up to date with the controls; the test below would otherwise judge an older
    // deposit choice.
    syncDeposit(edit, false);
    if (edit.view == 5 && state.depositChoice == 1 && state.depositAccnt == 0) {
        WarnMsg(2000, kNoDepositAccount);
        return 1;
    }
    bool valid = false;
    {
        // The braces limit this arrangement of the tax lines to the validation itself. The checks
        // after them work on the buffer without it.
        StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
        // The credit limit is looked at only when the transaction is otherwise valid, so the user
        // is not asked about the limit of a form that is refused anyway.
        valid = ValidateTrans(*edit.connection, edit, true) && InvoiceCheckLimit(edit.connection.get(), edit);
    }
    if (valid && refuseServiceMethod(form, edit))
        valid = false;
    const TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // Reached for a changed, valid form only, and not while the company file reports MASActive.
    if (valid && edit.changed && !(doc && doc->MASActive()))
        Merchant().crossSell();
    return valid ? 0 : 1;
}

// Follows a change of customer through the form: header defaults first, then the lines and totals,
// then the tax parts and custom fields, which depend on what the header rules have set.
void customerLeft(FormWinType* form, TEditType& edit) {
    TransType& t = *edit.newT;
    // The warning is given anew for the customer just chosen, even if one was already shown for
    // the previous customer.
    SalesState(edit).creditLimitWarned = false;
    FormSalesView view(form, edit);
    InvoiceInitName(edit.connection.get(), edit, &view, true);
    // Payment lines carry their own copy of the customer, which has to match the source line's.
    // Index 0 is that source line, so the loop starts at 1.
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        if (SalesItemType(t.targs[size_t(i)].item) == kItemTypePayment)
            t.targs[size_t(i)].name = t.targs[0].name;
    InvoiceRecalcShown(edit, gridOf(form));
    setUpTax(form, edit);
    UpdateCustomFields(form, edit);
    FormWinRefresh(form);
    if (PeloraTable* grid = gridOf(form))
        TableInval(grid);
}

// A sales receipt's card controls: a stored one shows its card transaction, a new one may charge on save.
void showCardControls(FormWinType* form, TEditType& edit) {
    if (edit.view != 5 || !FormWinValidObjID(form, Obj::kChargeOnSave))
        return;
    if (edit.recMode != 0) {
        showObj(form, Obj::kCardInfo, Merchant().displayCCTransInfoButton(edit));
        showObj(form, Obj::kChargeOnSave, false);
        // Clears any request to charge on save, as the box that sets it is hidden for a stored
        // receipt.
        edit.newT->targs[0].processCCOnSave = false;
    } else {
        showObj(form, Obj::kCardInfo, false);
        showObj(form, Obj::kChargeOnSave, Merchant().displayChargeCCOnSave(edit));
    }
}

// A rep who is a former employee is only warned of; only employees can be released.
void warnReleasedRep(int16_t rep) {
    const Name* name = rep != 0 ? SalesLists().name(rep) : nullptr;
    if (!name || name->type != kNameEmployee || !NameEmpReleased(nullptr, rep))
        return;
    WarnMsg(StringExt::stringFromParamString(GetIndNSString(2000, kRepReleased), {name->name}));
}

// Applies what follows from a changed header field. The nameInfo flags note which parts the user
// has altered by hand: address, terms, rep or custom field. Grid and template changes do not come
// here, as dispatch sorts them out before.
void fieldLeft(FormWinType* form, TEditType& edit, int16_t id) {
    TransType& t = *edit.newT;
    SalesEditState& state = SalesState(edit);
    FormSalesView view(form, edit);
    switch (id) {
    case Obj::kName:
        customerLeft(form, edit);
        break;
    case Obj::kAccnt:
        InvoiceInitAccnt(edit.connection.get(), edit, &view);
        // A new transaction draws its number again after the account changes; a recorded one keeps
        // its number.
        if (edit.recMode == 0) {
            MaybeGetNextDoc(*edit.connection, edit);
            refresh(form, {Obj::kNumber});
        }
        break;
    case Obj::kClass:
        InvoiceExitClassField(t, &view, true);
        break;
    case Obj::kDate:
        // The ship date follows the transaction date until the user edits it. Moving the date from
        // the 3rd to the 10th then moves an untouched ship date to the 10th as well.
        if (!state.shipDateEdited) {
            t.shipDate = t.date;
            refresh(form, {Obj::kShipDate});
        }
        UpdateDueDate(t, &view);
        refresh(form, {Obj::kDueDate});
        break;
    case Obj::kNumber:
        // Payment lines repeat the document number of the source line and have to follow it.
        for (int16_t i = 1; i <= t.lastTarg; ++i)
            if (SalesItemType(t.targs[size_t(i)].item) == kItemTypePayment)
                t.targs[size_t(i)].document = t.targs[0].document;
        break;
    case Obj::kShipTo:
        // Only the first line is compared, and it must match exactly. All five lines are then
        // replaced, which is why all five objects are redrawn.
        if (t.shipTo[0] == GetIndNSString(1000, kShipToSameAsBillTo)) {
            t.shipTo = t.addr;
            refresh(form, {622, 623, 624, 625, 626});
        }
        edit.nameInfo[kSalesInfoShipTo].changed = true;
        break;
    case Obj::kTerms:
        edit.nameInfo[kSalesInfoTerms].changed = true;
        UpdateDueDate(t, &view);
        refresh(form, {Obj::kDueDate});
        showCardControls(form, edit);
        break;
    case Obj::kRep:
        warnReleasedRep(t.rep);
        edit.nameInfo[kSalesInfoRep].changed = true;
        break;
    case Obj::kShipDate:
        state.shipDateEdited = true;
        break;
    case Obj::kDueDate:
        state.dueDateEdited = true;
        break;
    case Obj::kDepositTo:
    case Obj::kUndeposited:
    case Obj::kDepositAccnt:
        // Must come first: the preferences and the source account below are taken from the state,
        // while the control has changed the transaction.
        syncDeposit(edit, false);
        // The next sales receipt starts with the choice made here.
        if (Prefs* prefs = PrefGetPref()) {
            prefs->setCashSaleDepositType(uint8_t(state.depositChoice));
            // Choosing undeposited funds leaves the remembered account alone, so it is still there
            // when the user goes back to depositing directly.
            if (id != Obj::kUndeposited)
                prefs->setDefaultDepositAccnt(state.depositAccnt);
        }
        // The receipt's source account is the chosen account or, for any choice other than 1, the
        // undeposited funds account.
        t.targs[0].accnt = state.depositChoice == 1
                               ? state.depositAccnt
                               : int16_t(FindSpecialAccnt(*edit.connection, kSpecialUndepositedFunds, true));
        if (state.depositChoice == 1)
            FormWinEnableObj(form, Obj::kDepositAccnt);
        else
            FormWinDisableObj(form, Obj::kDepositAccnt);
        break;
    default:
        // Id 622 has its own case above, so the ship-to range starts at 623. Custom fields are the
        // even ids from 682 to 694: id 688 gives (688 - 682) / 2 = 3 and marks kSalesInfoCustom1 +
        // 3. The odd ids between them are left out.
        if (id >= 615 && id <= 619)
            edit.nameInfo[kSalesInfoBillTo].changed = true;
        else if (id >= 623 && id <= 626)
            edit.nameInfo[kSalesInfoShipTo].changed = true;
        else if (id >= kFirstCustomField && id < kFirstCustomField + 2 * kCustomSlots && id % 2 == 0)
            edit.nameInfo[size_t(kSalesInfoCustom1 + (id - kFirstCustomField) / 2)].changed = true;
        break;
    }
}

// Answers 1 to refuse the account and 0 to let it pass. Other objects, a missing value and a value
// that is not a 32-bit number all pass.
FormWord depositAccountCheck(FormWinType* form, int16_t id, FormWord d1, FormWord d2) {
    if (id != Obj::kDepositAccnt)
        return 0;
    const auto* value = reinterpret_cast<const FormFieldValue*>(d2);
    const int32_t* accnt = value ? std::get_if<int32_t>(value) : nullptr;
    if (!accnt || !InvoiceRefuseDepositAccnt(int16_t(*accnt), (d1 & 0xFFFF) != 0))
        return 0;
    // With a nonzero low word in d1 the field also returns to its former value. Otherwise the
    // entry is refused but left as it stands.
    if (d1 & 0xFFFF)
        FormWinUndoObj(form, id);
    return 1;
}

// Undoes the user's changes in the buffer, then recalculates and shows it from the start. The
// answer is 1.
FormWord revert(FormWinType* form, TEditType& edit) {
    {
        StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
        TEditRevert(edit);
        // The number that comes back with the old copy may have been used meanwhile, so a new
        // transaction draws the next one.
        if (edit.recMode == 0)
            MaybeGetNextDoc(*edit.connection, edit);
    }
    RecalcInvoice(edit, nullptr);
    InvoiceRecalcShown(edit, gridOf(form));
    // The form is given the address of newT again, so that its binders do not work on one from
    // before the revert.
    FormWinSetData(form, FormDataRef::of(edit.newT.get()));
    if (PeloraTable* grid = gridOf(form))
        TableReinit(grid);
    return 1;
}

// Preferences changed (or the custom fields): d1 the old, d2 the new preferences; either missing, all follow.
void prefsChanged(FormWinType* form, TEditType& edit, const FormNotify* n) {
    const auto* before = n ? reinterpret_cast<const Prefs*>(n->lData1) : nullptr;
    const auto* after = n ? reinterpret_cast<const Prefs*>(n->lData2) : nullptr;
    // Tested first in each condition below, which keeps a missing pointer from being used.
    const bool all = !before || !after;
    setUpColumns(form, edit);
    if (all || before->salesTaxEnabled() != after->salesTaxEnabled()) {
        setUpTax(form, edit);
        if (PeloraTable* grid = gridOf(form))
            TableInval(grid);
        const Prefs* now = PrefGetPref();
        // With tax switched on and a customer chosen, the customer's tax is looked up afresh. The
        // tax parts are then set up a second time because their caption depends on the result.
        if (now && now->salesTaxEnabled() && edit.newT->targs[0].name != 0) {
            FormSalesView view(form, edit);
            InvoiceTaxFromCustomer(edit.connection.get(), edit, &view, false);
            setUpTax(form, edit);
        }
    }
    if (all || before->useClasses() != after->useClasses())
        InvoiceSetProjectTrack(form);
    if (all || before->isCustJobTrackingActive() != after->isCustJobTrackingActive())
        InvoiceGrayExpenseBtn(form);
    FormWinInval(form);
}

// A template of some form type was changed, deleted or added (d1 the template, d2 its form type).
void layoutChanged(FormWinType* form, TEditType& edit, FormWord number, const FormNotify* n) {
    static const FormWord kChanged = GetNotifyEnum(u"NOTIFY_LAYOUTCHANGED");
    static const FormWord kDeleted = GetNotifyEnum(u"NOTIFY_LAYOUTDELETED");
    const int formType = InvoiceTemplateFormType(edit.view);
    TransType& t = *edit.newT;
    // A notice about another form type leaves the template and the style alone; only the pick list
    // is rebuilt.
    const bool ours = n && int(n->lData2) == formType;
    const auto changed = n ? int32_t(n->lData1) : 0;
    bool apply = false;
    if (ours && number == kDeleted) {
        // The form leaves a deleted template for the form type's standard one.
        if (changed == t.template_)
            t.template_ = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(formType, false);
    } else if (ours) {
        t.template_ = changed;
        apply = number == kChanged || changed == t.template_;
    }
    SalesState(edit).templateShown = t.template_;
    if (FormWinValidObjID(form, kTemplatePickObj))
        RebuildTemplatePickList(form, t.template_, formType);
    if (apply)
        InvoiceStyleDidChange(form, edit, t.template_);
}

// A list entry changed: the customer of a new transaction fills the header again, the receivables account
// is chosen again, and the lines that use the entry are recalculated.
void listChanged(FormWinType* form, TEditType& edit, const FormNotify& n) {
    TransType& t = *edit.newT;
    // One number carries both values, the list in the low 16 bits and the entry in the high 16:
    // 0x00070001 means entry 7 of list 1.
    const int16_t list = int16_t(n.lData1 & 0xFFFF);
    const int16_t entry = int16_t((n.lData1 >> 16) & 0xFFFF);
    FormSalesView view(form, edit);
    // Limited to new transactions: a recorded one keeps the header it was saved with, even when
    // the customer's entry changes.
    if (list == kNamesListID && entry == t.targs[0].name && edit.recMode == 0) {
        StPrepareTaxTargs scope(&edit, kTaxLinesInCache);
        InvoiceInitName(edit.connection.get(), edit, &view, true);
        FormWinRefresh(form);
    }
    if (list == kAccountsList && edit.view != 5) {
        // Another user's number may have been taken with the account: a new transaction draws again.
        if (edit.recMode == 0 && TransServices().isMultiUser() && t.sourceDoc == t.targs[0].document) {
            MaybeGetNextDoc(*edit.connection, edit);
            refresh(form, {Obj::kNumber});
        }
        if (edit.view != 13 && edit.view != 17) {
            StPrepareTaxTargs scope(&edit, kTaxLinesInCache);
            InvoiceInitAccnt(edit.connection.get(), edit, &view);
        }
    }
    // The call answers whether the transaction uses the entry. Only then are the totals and the
    // grid brought up to date.
    if (TEditEdListChanged(list, entry, FormWinGetWindow(form), FormWinGetObj(form, Obj::kGrid), edit)) {
        RecalcInvoice(edit, nullptr);
        InvoiceRecalcShown(edit, gridOf(form));
        if (PeloraTable* grid = gridOf(form))
            TableInval(grid);
    }
}

void listDeleted(FormWinType* form, TEditType& edit, const FormNotify& n) {
    const int16_t list = int16_t(n.lData1 & 0xFFFF);
    const int16_t entry = int16_t((n.lData1 >> 16) & 0xFFFF);
    // The customer shown was deleted elsewhere: the form forgets it.
    if (list == kNamesListID && entry == edit.newT->targs[0].name) {
        edit.newT->targs[0].name = 0;
        refresh(form, {Obj::kName, 640});
    }
    if (list == kAccountsList && edit.view != 13 && edit.view != 17) {
        FormSalesView view(form, edit);
        InvoiceInitAccnt(edit.connection.get(), edit, &view);
    }
    // lData2 may be null; the old view is then passed as 0.
    const auto* kind = reinterpret_cast<const EdListChangeNotify*>(n.lData2);
    TEditEdListDeleted(list, entry, FormWinGetWindow(form), FormWinGetObj(form, Obj::kGrid), edit,
                       kind ? int16_t(kind->oldView) : int16_t(0), nullptr);
    if (PeloraTable* grid = gridOf(form))
        TableInval(grid);
}

// Program notices: preferences, templates, list entries, and the engine's own for the rest.
FormWord notice(FormWinType* form, TEditType& edit, FormWord number, const FormNotify* n) {
    // The numbers belonging to these names are looked up at the first notice and kept for all
    // forms after that.
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kCustomFieldsChanged = GetNotifyEnum(u"NOTIFY_CUSTFIELDCHANGED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    static const FormWord kReimbChanged = GetNotifyEnum(u"NOTIFY_REIMBACCNTCHANGED");
    static const FormWord kLastCashSaleNumber = GetNotifyEnum(u"NOTIFY_LASTCASHSALEDOCNUMCHANGED");
    static const std::set<FormWord> kLayouts = {GetNotifyEnum(u"NOTIFY_LAYOUTCHANGED"),
                                                GetNotifyEnum(u"NOTIFY_LAYOUTDELETED"),
                                                GetNotifyEnum(u"NOTIFY_LAYOUTADDED")};
    // The branches below use targs[0] freely and rely on this test.
    if (!edit.newT || edit.newT->lastTarg < 0)
        return 0;
    if (number == kPrefsChanged || number == kCustomFieldsChanged) {
        prefsChanged(form, edit, n);
    } else if (kLayouts.count(number)) {
        layoutChanged(form, edit, number, n);
    } else if (number == kReimbChanged) {
        // An expense account's reimbursement account changed: its reimbursed lines follow.
        if (n && edit.view != 17) {
            // lData2 packs two accounts, the high 16 bits passed first and the low 16 second:
            // 0x000C0005 gives 12 and 5.
            const auto both = uint32_t(n->lData2);
            InvoiceUpdateReimbAccnts(edit, int16_t(n->lData1), int16_t(both >> 16), int16_t(both & 0xFFFF));
            RecalcInvoice(edit, nullptr);
            if (PeloraTable* grid = gridOf(form))
                TableInval(grid);
        }
    } else if (number == kLastCashSaleNumber) {
        if (edit.view == 5 && edit.recMode == 0) {
            MaybeGetNextDoc(*edit.connection, edit);
            refresh(form, {Obj::kNumber});
        }
    } else if (number == kListDeleted) {
        if (n)
            listDeleted(form, edit, *n);
    } else if (number == kListChanged) {
        // List changes are ignored while the transaction is being recorded, so the header and
        // totals do not change in the middle of the save.
        if (n && !edit.recording)
            listChanged(form, edit, *n);
    } else {
        TEditFormDefNotice(form, edit, number, n);
    }
    return 0;
}

void refreshed(FormWinType* form, TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return;
    InvoiceFormInitAccnt(form);
    if (FormWinValidObjID(form, Obj::kTitle))
        FormWinSetObjTitle(form, Obj::kTitle, InvoiceSetTitle(edit));
    showCardControls(form, edit);
}

// Sends a message to its handler. SalesFormMessage goes first, and a message it answers does not
// reach the switch.
FormWord dispatch(FormWinType* form, TEditType& edit, int16_t message, int16_t id, FormWord d1, FormWord d2) {
    if (const std::optional<FormWord> answer = SalesFormMessage(form, edit, message, d1, d2))
        return *answer;
    switch (message) {
    case kFWRunning:
        InvoiceCreateResources(form);
        FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
        return 0;
    case kFMLoadData:
        return load(form, edit);
    case kFMValidateForm:
        return validateForm(form, edit);
    case kFMSave: {
        // Saving reads the deposit choice from the state, so the controls' latest values are
        // brought there first.
        syncDeposit(edit, false);
        // Template and view are read before the save, because the buffer may hold something else
        // once the transaction is recorded.
        const int32_t templateRecNum = edit.newT ? edit.newT->template_ : 0;
        const int16_t view = edit.view;
        int32_t recorded = 0;
        const int16_t answer = InvoiceSaveAnswer(*edit.connection, edit, &recorded);
        // The next new transaction of the view starts on the template saved last.
        if (recorded > 0)
            InvoiceRememberSavedTemplate(view, templateRecNum);
        return answer;
    }
    case kFMObjMsg7:
        return depositAccountCheck(form, id, d1, d2);
    case kFMObjChanged:
        // A template choice changes the form's look and not the transaction's header rules, so it
        // takes a path of its own. Changes in the grid are left out here.
        if (id == kTemplatePickObj && edit.newT)
            InvoiceTemplateChosen(form, edit, edit.newT->template_);
        else if (edit.newT && edit.newT->lastTarg >= 0 && id != Obj::kGrid)
            fieldLeft(form, edit, id);
        return 0;
    case kFMObjCommand:
        return InvoiceObjCommand(form, edit, id);
    case kFMKey:
        return InvoiceKey(form, edit, d1);
    case kFMValidateMenuItem: {
        // d1 carries the item's address; a null one is answered as not available.
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && InvoiceValidateMenuItem(form, edit, *item) ? 1 : 0;
    }
    case kFMUndoneChanges:
        return revert(form, edit);
    case kFMMenuCommand:
        return InvoiceMenuCommand(form, edit, int32_t(d1));
    case kFMRefreshed:
        refreshed(form, edit);
        return 0;
    case kFMWillResize:
        return willResize(form, d1);
    case kFMMinMax:
        return minMax(form, d1, d2);
    case kFWNotice:
        return notice(form, edit, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFWRepositioned:
        setUpTax(form, edit);
        return 0;
    case kFWColorChosen:
        // A colour chosen in the colour panel becomes the source account's.
        if (const auto* colour = reinterpret_cast<const QColor*>(d1);
            colour && edit.newT && edit.newT->lastTarg >= 0)
            AccntChangeColor(*edit.connection, edit.newT->targs[0].accnt, RGBColorOf(*colour));
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Returns 0 for a view that has no form here. SalesFormShow then refuses to open, and
// InvoiceGrayExpenseBtn leaves the button alone.
int16_t SalesFormIDForView(int16_t view) {
    switch (view) {
    case 4:
        return kInvoiceFormID;
    case 5:
        return kCashSaleFormID;
    case 6:
        return kCreditMemoFormID;
    case 17:
        return kPurchaseOrderFormID;
    default:
        return 0;
    }
}

FormWord InvoiceProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                     FormWord) {
    if (message == kFMClose)
        return 0;
    TEditType* edit = editOf(form);
    // Clean-up for a window that is going away. The ref con is cleared last, so any later message
    // finds no buffer and is answered with 0.
    if (message == kFWDeleted) {
        // The style belongs to the form.
        if (edit)
            edit->formStyle.reset();
        releaseTitleFont(form);
        formSizes().erase(form);
        FormWinSetRefCon(form, nullptr);
        return 0;
    }
    if (!edit)
        return 0;
    // This copy keeps the style alive while dispatch runs, since choosing another template or view
    // there may replace the buffer's style.
    const std::shared_ptr<FormStyle> style = edit->formStyle;
    // Must come before dispatch, so the style can note the size the form still has.
    if (style && message == kFMWillResize)
        style->noteSizeBeforeResize(form);
    const FormWord answer = dispatch(form, *edit, message, id, d1, d2);
    // The style applies itself once the form shows its transaction, and again after the form changed.
    if (style && edit->formStyle == style) {
        // Reached only when dispatch left the same style in the buffer; a replaced one is not
        // called again. The style sees the message after the form has handled it and does not
        // alter the answer.
        if (message == kFMResized)
            style->resized(form);
        else
            style->m_StyleInvoiceProc(form, message, nullptr, id, d1, d2);
    }
    if (message == kFWRunning)
        takeGrownSize(form);
    return answer;
}

// Opens the window for the buffer's view, or returns null when the view has no form or the buffer
// has no connection. The address of edit becomes the window's ref con, so the caller must keep the
// buffer alive until the window is deleted.
FormWinType* SalesFormShow(TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
    const int16_t formID = SalesFormIDForView(edit.view);
    if (formID == 0 || !edit.connection)
        return nullptr;
    // Set before the window is created, because load takes the record to read from here.
    edit.restartRecNum = recNum;
    return FormWinMultiPosCreate(delegate, formID, positionsFor(formID), InvoiceProc,
                                 edit.newT ? FormDataRef::of(edit.newT.get()) : FormDataRef(), recNum,
                                 nullptr, 0, 0, &edit, false, nullptr, buildArgs(edit, formID));
}

namespace {

// The view's style opens the form; without the styles the form opens plain.
FormWinType* openView(TEditType& edit, int16_t view, uint32_t masterRecNum, FormsDelegate* delegate) {
    edit.view = view;
    const int16_t kind = StyleKindForView(view);
    // A style of the same kind is kept with what it already holds; any other is replaced.
    if (!edit.formStyle || edit.formStyle->mStyleType != kind) {
        // StyleDelete needs the kind as well, so the deleter captures it; the default deleter
        // would not pass it on. When no style can be made, the pointer stays empty and the plain
        // form opens.
        FormStyle* made = StyleNew(kind);
        edit.formStyle =
            made ? std::shared_ptr<FormStyle>(made, [kind](FormStyle* s) { StyleDelete(s, kind); }) : nullptr;
    }
    return edit.formStyle ? edit.formStyle->m_Show(edit, masterRecNum, delegate)
                          : SalesFormShow(edit, masterRecNum, delegate);
}

} // namespace

// Without a delegate the transaction window service opens its own window on a copy of the buffer.
// Null then does not mean failure, and later changes in that window do not reach the caller's
// edit. With a delegate the caller's buffer is used, and view 0 becomes 4 while any other view is
// kept.
FormWinType* EditInvoice(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate) {
    if (!delegate) {
        TransServices().showTransactionWindow(4, std::make_shared<TEditType>(edit), masterRecNum, 0);
        return nullptr;
    }
    return openView(edit, edit.view == 0 ? int16_t(4) : edit.view, masterRecNum, delegate);
}

// Works like EditInvoice, except that the view becomes 5 whatever the buffer held.
FormWinType* EditCashSale(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate) {
    if (!delegate) {
        TransServices().showTransactionWindow(5, std::make_shared<TEditType>(edit), masterRecNum, 0);
        return nullptr;
    }
    return openView(edit, 5, masterRecNum, delegate);
}

// Opens only inside a delegate; without one nothing happens and the result is null.
FormWinType* EditCreditMemo(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate) {
    return delegate ? openView(edit, 6, masterRecNum, delegate) : nullptr;
}

// Needs a delegate in the same way as EditCreditMemo.
FormWinType* EditPurchaseOrder(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate) {
    return delegate ? openView(edit, 17, masterRecNum, delegate) : nullptr;
}
