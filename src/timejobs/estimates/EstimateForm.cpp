#include "timejobs/estimates/EstimateForm.h"

#include "app/document/FormwrightServer.h"
#include "app/document/TFCompanyFileDoc.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/StringExt.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "forms/TEditForms.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesLineTable.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesSave.h"
#include "sales/salesforms/SalesTax.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/styles/FormStyle.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/estimates/EstimateCalc.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "timejobs/estimates/EstimateStyle.h"
#include "timejobs/estimates/EstimateTables.h"
#include "transactions/actions/KeptEdit.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int16_t kEstimateView = 24;
constexpr int16_t kEstimateStyleKind = 5;
constexpr int16_t kEstimateFormType = 2;
constexpr int32_t kMemorizeCommand = 118;
constexpr int32_t kEstimateInfoTexts = 2400;
constexpr int16_t kWarnNoDesigner = 613;

namespace Obj {
constexpr int16_t kName = 403;
constexpr int16_t kDate = 408;
constexpr int16_t kNumber = 410;
constexpr int16_t kNameInfo = 412;
// Five consecutive ids, 415 to 419, one for each address line; the ship-to block is laid out the
// same way from 475 to 479.
constexpr int16_t kBillTo = 415;
constexpr int16_t kClassLabel = 423;
constexpr int16_t kClass = 424;
constexpr int16_t kTaxable = 425;
constexpr int16_t kCreateInvoice = 421;
// Seven custom fields take every second id from here: 427, 429 and so on to 439. The contact
// fields from 1581 follow the same pattern up to 1593.
constexpr int16_t kFirstCustom = 427;
constexpr int16_t kTerms = 443;
constexpr int16_t kDueDate = 445;
constexpr int16_t kRep = 447;
constexpr int16_t kShipTo = 475;
constexpr int16_t kFirstContact = 1581;
} // namespace Obj

constexpr int kCustomSlots = 7;
constexpr uint16_t kShipToSameAsBillTo = 175;

// Null once EstimateProc has handled the window's deletion, because it clears the reference value
// there; callers test the result.
TEditType* editOf(FormWinType* form) {
    return static_cast<TEditType*>(FormWinGetRefCon(form));
}

constexpr auto refresh = SalesFormRefresh;

// Both ends are included and step must be positive, or the loop does not advance. For example 427,
// 439 and 2 refresh the seven custom fields.
void refreshRange(FormWinType* form, int16_t first, int16_t last, int16_t step) {
    for (int16_t id = first; id <= last; id = int16_t(id + step))
        refresh(form, {id});
}

constexpr auto showObj = SalesFormShowObj;

// ---- The title font: one drawing-layer font shared by the open estimate forms' titles -------------------

struct TitleFont {
    // Zero means no font is held.
    uint16_t font = 0;
    int users = 0;
};

TitleFont& titleFont() {
    static TitleFont t;
    return t;
}

// Joins the users of the shared font, creating it for the first form or when the handle has
// stopped being valid. In the second case the count starts again with this form, since the earlier
// users held a font that no longer exists.
void takeTitleFont(FormWinType* form) {
    TitleFont& t = titleFont();
    if (t.users <= 0 || !CQ_MValidFont(t.font)) {
        MLogFont description;
        description.lfHeight = 18;
        description.lfWeight = 1;
        t.font = CQ_MCreateFontIndirect(description);
        t.users = 0;
    }
    // When no font could be created the label keeps its own and the form is not counted as a user.
    if (!t.font)
        return;
    ++t.users;
    if (auto* label = dynamic_cast<FOLabel*>(FormWinGetObj(form, kEstimateTitleObj))) {
        label->setHFont(t.font);
        label->adoptFontSettings();
    }
}

// Gives up one use of the font; the last user destroys it.
void releaseTitleFont() {
    TitleFont& t = titleFont();
    // The old count is tested: with two users 2 > 1 leaves the font alive and the count at 1,
    // while with one user the code goes on to destroy it.
    if (t.users-- > 1)
        return;
    if (t.font)
        CQ_MDestroyFont(t.font);
    // Resetting the whole record also brings the count back to 0, even if it was already 0 before
    // the decrement, so the next form creates a new font.
    t = TitleFont();
}

// ---- Binders -------------------------------------------------------------------------------------------

using BinderMaker = std::function<std::shared_ptr<FODataBinder>()>;
// One row of the binding table: the object's id, the tag given to the form builder, and a function
// that makes the binder when buildArgs asks for it.
struct Bound {
    int16_t id;
    int16_t tag;
    BinderMaker make;
};

// Binds an object to a field of the transaction header. The lambda keeps the bare name pointer
// until the binder is made, so name has to be a string literal or live as long.
template <class M>
Bound header(int16_t id, int16_t tag, M Master::*member, const char* name) {
    return {id, tag, [member, name] {
                return FODataBinder::dataBinderWithData<TransType, M>(member, QString::fromLatin1(name));
            }};
}
// The counterpart of header for fields that belong to the source line instead of the transaction
// header.
template <class M>
Bound source(int16_t id, int16_t tag, M TargetFields::*member, const char* name) {
    return {id, tag,
            [member, name] { return FODataBinder::sourceLineBinder(member, QString::fromLatin1(name)); }};
}
Bound addressLine(int16_t id, std::array<QString, 5> Master::*block, const char* name, int line) {
    return {id, 2, [block, name, line] {
                return FODataBinder::locatedBinder<TransType, QString>(
                    [block, line](TransType& t) { return &(t.*block)[size_t(line)]; },
                    QStringLiteral("%1[%2]").arg(QString::fromLatin1(name)).arg(line));
            }};
}
// Binds a custom field by its slot on the form, not by its place in the data: slot 2 is object
// 431. The place is looked up each time the binder locates its value.
Bound customField(int slot) {
    return {int16_t(Obj::kFirstCustom + 2 * slot), 2, [slot] {
                return FODataBinder::locatedBinder<TransType, QString>(
                    [slot](TransType& t) -> QString* {
                        EdListType* list = EdListTypeToList(kNamesListID);
                        const int16_t d =
                            list ? list->GetCustomFieldTrueIndex(int16_t(slot), 1) : int16_t(-1);
                        // A missing names list, an unused slot (-1) or an index beyond the 15
                        // stored fields gives no location instead of a pointer outside the array.
                        return d >= 0 && d < 15 ? &t.custFieldData[size_t(d)] : nullptr;
                    },
                    QStringLiteral("offsets[%1]").arg(slot), 31);
            }};
}

// The bound objects in the form's order.
std::vector<Bound> binders() {
    std::vector<Bound> b;
    b.push_back(source(Obj::kName, 29, &TargetFields::name, "name"));
    b.push_back(source(Obj::kClass, 17, &TargetFields::clas, "clas"));
    for (int i = 0; i < 5; ++i)
        b.push_back(addressLine(int16_t(Obj::kBillTo + i), &Master::addr, "m.addr", i));
    b.push_back(header(Obj::kDate, 7, &Master::date, "m.date"));
    b.push_back(source(Obj::kNumber, 2, &TargetFields::document, "document"));
    for (int i = 0; i < 5; ++i)
        b.push_back(addressLine(int16_t(Obj::kShipTo + i), &Master::shipTo, "m.shipTo", i));
    b.push_back(header(Obj::kTerms, 22, &Master::terms, "m.terms"));
    b.push_back(source(Obj::kDueDate, 7, &TargetFields::dueDate, "dueDate"));
    b.push_back(header(Obj::kRep, 32, &Master::rep, "m.rep"));
    const std::array<std::pair<QString Master::*, const char*>, 7> contacts = {{
        {&Master::custPhone, "m.custPhone"},
        {&Master::custFax, "m.custFax"},
        {&Master::custAltPhone, "m.custAltPhone"},
        {&Master::custContact, "m.custContact"},
        {&Master::custAltContact, "m.custAltContact"},
        {&Master::custEmail, "m.custEmail"},
        {&Master::custCcEmail, "m.custCcEmail"},
    }};
    // Ids advance by two, so the seven entries occupy 1581 to 1593. customerChanged refreshes
    // exactly this range, and both must change together when a contact is added.
    for (size_t i = 0; i < contacts.size(); ++i)
        b.push_back(header(int16_t(Obj::kFirstContact + 2 * i), 2, contacts[i].first, contacts[i].second));
    for (int slot = 0; slot < kCustomSlots; ++slot)
        b.push_back(customField(slot));
    b.push_back(header(kTemplatePickObj, 32, &Master::template_, "m.template"));
    b.push_back({Obj::kTaxable, 6, [] {
                     return FODataBinder::dataBinderWithData<TransType, bool>(
                         &TransType::nameTaxable, QStringLiteral("nameIsTaxable"));
                 }});
    return b;
}

// Turns the binding table into creation arguments, with the line item grid added after the bound
// objects. The grid receives the address of the edit buffer, not a copy of its contents.
FormBuildArgs buildArgs(TEditType& edit, FormWinType* const* formSlot) {
    (void)formSlot;
    FormBuildArgs args;
    TEditType* buffer = &edit;
    for (const Bound& b : binders()) {
        args.tag(b.tag).binder(b.make());
        // The pick list belongs to the argument just tagged, so it has to be attached before the
        // next object is added.
        if (b.id == kTemplatePickObj)
            args.pickList(NewPickList());
    }
    saleslines::AddGrid<EstimateTableRow>(args, buffer, &EstimateTableProc, &EstTblFooterProc);
    return args;
}

// What the customer fill asks of the window.
class FormSalesView : public SalesFormView {
public:
    FormSalesView(FormWinType* form, TEditType& edit) : form_(form), edit_(edit) {}
    // The global qualifier is needed: inside the class the plain name finds this one-argument
    // member and hides the file's function.
    void refresh(int16_t object) override { ::refresh(form_, {object}); }
    // Calculates first without a grid view, which counts the markup column as shown and redraws
    // nothing, and then lets EstimateRecalcShown work with the form's grid.
    void recalc() override {
        RecalcEstimate(edit_, nullptr);
        EstimateRecalcShown(edit_, EstimateGridOf(form_));
    }

private:
    FormWinType* form_;
    TEditType& edit_;
};

// ---- Messages ------------------------------------------------------------------------------------------

QString estimateTitle(const TEditType& edit) {
    const QString style = edit.formStyle ? edit.formStyle->m_GetTitle() : QString();
    if (!style.trimmed().isEmpty() || !edit.newT)
        return style.trimmed().isEmpty() ? GetIndNSString(150, 1) : style;
    return edit.newT->invTitle.trimmed().isEmpty() ? GetIndNSString(150, 1) : edit.newT->invTitle;
}

void setTitle(FormWinType* form, TEditType& edit) {
    if (FormWinValidObjID(form, kEstimateTitleObj))
        FormWinSetObjTitle(form, kEstimateTitleObj, estimateTitle(edit));
}

void setProjectTrack(FormWinType* form) {
    SalesFormShowClass(form, Obj::kClassLabel, Obj::kClass);
}

// The form's objects are placed again and the grid set up afresh for the style; a row being typed is
// left open (setting the grid up closes it without keeping it).
void setRectRes(FormWinType* form) {
    FormWinRepositionObjs(form, kEstimateFormID, true);
    if (PeloraTable* grid = EstimateGridOf(form); grid && grid->textRow == -1)
        TableReinit(grid);
}

void setSourceAccount(TEditType& edit) {
    if (edit.newT && edit.newT->lastTarg >= 0 && edit.connection)
        edit.newT->targs[0].accnt = int16_t(FindSpecialAccnt(*edit.connection, 14, true));
}

// The footer's tax parts show when the estimate has a tax item or the company charges sales tax.
void setUpTax(FormWinType* form, TEditType& edit) {
    PeloraTable* grid = EstimateGridOf(form);
    const Prefs* prefs = PrefGetPref();
    // A tax item already on the estimate keeps the tax parts visible even when the company has
    // switched sales tax off, so a tax that counts in the total is not hidden. Without one, the
    // preference decides, except for a finance charge.
    const bool applies = edit.newT && (edit.newT->taxItem != 0 ||
                                       (prefs && prefs->salesTaxEnabled() && !edit.newT->targs[0].isFinChrg));
    showObj(form, Obj::kTaxable, applies);
    if (!grid)
        return;
    for (int16_t f : {EstimateFooter::kTaxLabel, EstimateFooter::kTaxItem, EstimateFooter::kTaxRate,
                      EstimateFooter::kTaxTotal}) {
        if (applies)
            TableFtrShow(grid, f);
        else
            TableFtrHide(grid, f);
    }
    if (applies)
        TableShowColumn(grid, EstimateColumn::kTaxable);
    else
        TableHideColumn(grid, EstimateColumn::kTaxable);
}

// Makes recNum the estimate's template everywhere it is kept: in the transaction, in the sales
// state, in the pick list and in the style.
void pickTemplate(FormWinType* form, TEditType& edit, int32_t recNum) {
    TransType& t = *edit.newT;
    t.template_ = recNum;
    // The copy as read gets the same number, so that choosing the template on loading does not
    // look like a change by the user.
    if (edit.oldT && edit.oldT->lastTarg >= 0)
        edit.oldT->template_ = recNum;
    SalesState(edit).templateShown = recNum;
    InvoiceCacheTemplateRecNum(edit);
    RebuildTemplatePickList(form, recNum, kEstimateFormType);
    // Must follow the assignment to template_ above, because EstimateStyleDidChange ignores a
    // number that is not the estimate's current template.
    EstimateStyleDidChange(form, edit, recNum);
}

// Fills what a new estimate starts with. The caller must have a connection and a transaction with
// its source line, as neither is tested here.
void newEstimateDefaults(FormWinType* form, TEditType& edit) {
    store::TFCoreDataAccess& connection = *edit.connection;
    TransType& t = *edit.newT;
    Target& source = t.targs[0];
    MaybeGetNextDoc(connection, edit);
    source.noPost = true;
    source.isEstimate = true;
    // The two flags are set on the copy as read too; otherwise an untouched new estimate would
    // already differ from it.
    if (edit.oldT && edit.oldT->lastTarg >= 0) {
        edit.oldT->targs[0].noPost = true;
        edit.oldT->targs[0].isEstimate = true;
    }
    const Prefs* prefs = PrefGetPref();
    // A buffer filled in by the caller keeps its own e-mail text.
    if (!SalesState(edit).prefilled && prefs)
        source.toEmail = prefs->estimateToEmail();
    t.invTitle = estimateTitle(edit);
    source.dueDate = t.date;
    pickTemplate(form, edit, InvoiceDefaultTemplate(kEstimateView));
}

// Fills the buffer and brings the window into step with it. The order matters: the data comes
// first, then account, defaults and template, then the tax lines and the recalculation, then the
// comparison copy, and the display last. It answers 0 whether or not a transaction could be
// loaded.
FormWord load(FormWinType* form, TEditType& edit) {
    store::TFCoreDataAccess& connection = *edit.connection;
    FormMgrSetConnection(FormWinGetMgr(form), &connection);
    // The caller's prefilled data is used once. The flag is cleared here, so loading again reads
    // the store or starts empty, while the sales state remembers the origin for the choice of
    // defaults below.
    if (edit.prefilled) {
        edit.prefilled = false;
        SalesState(edit).prefilled = true;
    } else {
        FillTEditBuffer(connection, edit.restartRecNum, edit, edit.restartRecNum ? 1 : 0, false);
        if (edit.restartRecNum != 0)
            TEditReadStoredCopy(connection, edit, edit.restartRecNum);
    }
    edit.view = kEstimateView;
    edit.voided = false;
    if (!edit.newT || edit.newT->lastTarg < 0)
        return 0;
    // The form's data reference is set after filling, so that it points at the transaction now in
    // the buffer and not at one the filling may have replaced.
    FormWinSetData(form, FormDataRef::of(edit.newT.get()));
    FormWinSetRecNo(form, edit.restartRecNum);
    setSourceAccount(edit);
    // recMode 0 is a new estimate and 1 a stored one; a stored estimate keeps its own template.
    if (edit.recMode == 0) {
        newEstimateDefaults(form, edit);
    } else {
        TEditInitTargAccntWarning(edit);
        pickTemplate(form, edit, edit.newT->template_);
    }
    PrepareTaxTargs(&edit, kTaxLinesInCache);
    const Prefs* prefs = PrefGetPref();
    // The company's default tax item goes only to a new estimate that has none and was not
    // prefilled; a stored estimate without tax stays without it.
    if (edit.recMode == 0 && !SalesState(edit).prefilled && prefs && prefs->salesTaxEnabled() &&
        edit.newT->taxItem == 0)
        SetTransTaxItem(&connection, edit, prefs->defaultTaxItem(), true);
    // Has to run before the totals are copied to oldT below, and after the tax item is set, or
    // both would hold totals without the tax.
    RecalcEstimate(edit, nullptr);
    // What the recalculation and the account choice set on a stored estimate is no change of the user's.
    if (edit.recMode == 1 && edit.oldT && edit.oldT->lastTarg >= 0) {
        // For example, if the stored total was -100.00 and the recalculation gives -100.01, both
        // copies now hold -100.01 and the estimate still counts as unchanged.
        const Target& now = edit.newT->targs[0];
        Target& read = edit.oldT->targs[0];
        read.accnt = now.accnt;
        read.amount = now.amount;
        read.quantity = now.quantity;
        read.markup = now.markup;
        read.nomTotal = now.nomTotal;
        edit.oldT->taxTotal = edit.newT->taxTotal;
    }
    if (edit.formStyle)
        edit.formStyle->m_Create(form);
    setProjectTrack(form);
    setUpTax(form, edit);
    setTitle(form, edit);
    if (PeloraTable* grid = EstimateGridOf(form)) {
        // The grid starts hidden: showing it shows its footer with it.
        TableShow(grid);
        FormWinShowObj(form, kEstimateGridObj);
        TableReinit(grid);
        EstimateRecalcShown(edit, grid);
    }
    return 0;
}

// Fills the header from the customer:job now in the source line, then refreshes the objects that
// depend on it and recalculates. It runs when the user leaves the name field, when the name is
// edited elsewhere and after memorizing. newT must be present.
void customerChanged(FormWinType* form, TEditType& edit) {
    TransType& t = *edit.newT;
    FormSalesView view(form, edit);
    {
        // The block limits the tax line scope to the filling; the refreshing and recalculation
        // come after it has ended.
        StPrepareTaxTargs apart(&edit, kTaxLinesInCache);
        InvoiceInitName(edit.connection.get(), edit, &view, edit.recMode == 0);
        UpdateCustomFields(form, edit);
    }
    refresh(form, {Obj::kNameInfo, Obj::kNumber, Obj::kDate, Obj::kClass, Obj::kTerms, Obj::kRep,
                   Obj::kDueDate, Obj::kTaxable});
    refreshRange(form, Obj::kBillTo, int16_t(Obj::kBillTo + 4), 1);
    refreshRange(form, Obj::kShipTo, int16_t(Obj::kShipTo + 4), 1);
    refreshRange(form, Obj::kFirstContact, int16_t(Obj::kFirstContact + 12), 2);
    refreshRange(form, Obj::kFirstCustom, int16_t(Obj::kFirstCustom + 12), 2);
    (void)t;
    setUpTax(form, edit);
    view.recalc();
    if (PeloraTable* grid = EstimateGridOf(form))
        TableInval(grid);
}

// Applies what follows from a header field the user has changed. The field's new value is already
// in the transaction, put there by its binder.
void fieldLeft(FormWinType* form, TEditType& edit, int16_t id) {
    TransType& t = *edit.newT;
    if (id == Obj::kName) {
        customerChanged(form, edit);
    } else if (id == Obj::kDate) {
        // A new date moves the due date only on a new estimate whose due date was not typed by
        // hand. New terms, in the next branch, recalculate it in any case.
        if (edit.recMode == 0 && !SalesState(edit).dueDateEdited)
            UpdateDueDate(t);
        refresh(form, {Obj::kDueDate});
    } else if (id == Obj::kTerms) {
        UpdateDueDate(t);
        refresh(form, {Obj::kDueDate});
    } else if (id == Obj::kDueDate) {
        SalesState(edit).dueDateEdited = true;
    } else if (id == Obj::kRep) {
        // A rep who has left is accepted after a warning.
        const Name* rep = t.rep != 0 ? SalesLists().name(t.rep) : nullptr;
        if (rep && rep->type == kNameEmployee && NameEmpReleased(nullptr, t.rep))
            WarnMsg(StringExt::stringFromParamString(GetIndNSString(2000, 655), {rep->name}));
        edit.nameInfo[kSalesInfoRep].changed = true;
    } else if (id >= Obj::kBillTo && id < Obj::kBillTo + 5) {
        edit.nameInfo[kSalesInfoBillTo].changed = true;
    } else if (id == Obj::kShipTo && t.shipTo[0] == GetIndNSString(1000, kShipToSameAsBillTo)) {
        t.shipTo = t.addr;
        refreshRange(form, Obj::kShipTo, int16_t(Obj::kShipTo + 4), 1);
    } else if (id > Obj::kShipTo && id < Obj::kShipTo + 5) {
        edit.nameInfo[kSalesInfoShipTo].changed = true;
    } else if (id == Obj::kClass) {
        PeloraTable* grid = EstimateGridOf(form);
        // With the class column hidden the lines have no class of their own to enter, so the
        // header's class is copied to them. Subtotals and end markers of groups are passed over.
        // With the column visible the lines keep what was entered.
        if (grid && !TableColumnIsVisible(grid, EstimateColumn::kClass))
            for (int16_t i = 1; i <= t.lastTarg; ++i) {
                const int16_t kind = SalesItemType(t.targs[size_t(i)].item);
                if (kind != kItemTypeSubtotal && kind != kItemTypeEndOfGroup)
                    t.targs[size_t(i)].clas = t.targs[0].clas;
            }
    }
}

// Answers 0 when the estimate may go on and 1 when validation refuses it. While printing, nothing
// is validated.
FormWord validateForm(TEditType& edit) {
    if (SalesState(edit).printing)
        return 0;
    StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
    return ValidateTrans(*edit.connection, edit, true) ? 0 : 1;
}

// Recorded lines: -1 when the estimate was refused or not stored.
int32_t estimateSave(TEditType& edit, bool* refused) {
    store::TFCoreDataAccess& connection = *edit.connection;
    // Validation and recording work on the tax lines among the other lines. A refusal puts them
    // back in the cache, the arrangement the open form edits with.
    PrepareTaxTargs(&edit, kTaxLinesInLines);
    if (!ValidateTrans(connection, edit, false)) {
        PrepareTaxTargs(&edit, kTaxLinesInCache);
        *refused = true;
        return -1;
    }
    TransType& t = *edit.newT;
    const bool active = t.targs[0].isActive;
    // Each line takes the active state of the source line and is marked as a non-posting estimate
    // line, including lines added since loading.
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        line.isActive = active;
        line.noPost = true;
        line.isEstimate = true;
    }
    t.targs[0].view = kEstimateView;
    const int32_t master = RecordTrans(connection, edit, false);
    // A template is remembered only after the estimate was really stored, so a failed save does
    // not affect the choice for later estimates.
    if (master >= 0)
        InvoiceRememberSavedTemplate(kEstimateView, t.template_);
    return master;
}

// A template of estimates changed, went or came: the form follows its own template, or the built-in one
// when its own was deleted; an added template becomes the estimate's.
void layoutNotice(FormWinType* form, TEditType& edit, FormWord number, const FormNotify* n) {
    static const FormWord kChanged = GetNotifyEnum(u"NOTIFY_LAYOUTCHANGED");
    static const FormWord kDeleted = GetNotifyEnum(u"NOTIFY_LAYOUTDELETED");
    TransType& t = *edit.newT;
    // Notices for templates of other form types are ignored; lData2 carries the type and lData1
    // the template's record number.
    if (!n || int(n->lData2) != kEstimateFormType)
        return;
    const auto recNum = int32_t(n->lData1);
    bool apply = false;
    if (number == kChanged) {
        apply = recNum == t.template_;
    } else if (number == kDeleted) {
        if (recNum == t.template_)
            t.template_ = InvoiceDefaultTemplate(kEstimateView);
    } else {
        t.template_ = recNum;
        apply = true;
    }
    SalesState(edit).templateShown = t.template_;
    RebuildTemplatePickList(form, t.template_, kEstimateFormType);
    if (apply)
        EstimateStyleDidChange(form, edit, t.template_);
}

// The estimate's customer:job changed elsewhere: a new estimate fills its header again; deleted, the
// estimate forgets it.
void nameNotice(FormWinType* form, TEditType& edit, bool deleted, const FormNotify* n) {
    // Notices that arrive while this estimate is being recorded are ignored, so its header is not
    // refilled in the middle of a save.
    if (!n || edit.recording)
        return;
    // One number carries both parts, the list in the low 16 bits and the entry in the high 16:
    // 0x00050002 means entry 5 of list 2.
    const auto list = int16_t(n->lData1 & 0xFFFF);
    const auto entry = int16_t((n->lData1 >> 16) & 0xFFFF);
    Target& source = edit.newT->targs[0];
    // An estimate without a customer:job has name 0, so entry 0 is ruled out separately; it would
    // otherwise match.
    if (list != kNamesListID || entry == 0 || entry != source.name)
        return;
    if (deleted) {
        source.name = 0;
        refresh(form, {Obj::kName, Obj::kNameInfo});
    } else if (edit.recMode == 0) {
        customerChanged(form, edit);
    }
}

// Template notices, and changes of preferences or custom fields, are dealt with here completely.
// List notices are also passed on to the common transaction handling, since they may concern more
// than the customer:job.
FormWord notice(FormWinType* form, TEditType& edit, FormWord number, const FormNotify* n) {
    static const FormWord kPrefsChanged = GetNotifyEnum(u"NOTIFY_PREFSCHANGED");
    static const FormWord kCustomFieldsChanged = GetNotifyEnum(u"NOTIFY_CUSTFIELDCHANGED");
    static const FormWord kLayoutChanged = GetNotifyEnum(u"NOTIFY_LAYOUTCHANGED");
    static const FormWord kLayoutDeleted = GetNotifyEnum(u"NOTIFY_LAYOUTDELETED");
    static const FormWord kLayoutAdded = GetNotifyEnum(u"NOTIFY_LAYOUTADDED");
    static const FormWord kListChanged = GetNotifyEnum(u"NOTIFY_EDLISTCHANGED");
    static const FormWord kListDeleted = GetNotifyEnum(u"NOTIFY_EDLISTDELETE");
    if (!edit.newT || edit.newT->lastTarg < 0)
        return 0;
    if (number == kLayoutChanged || number == kLayoutDeleted || number == kLayoutAdded) {
        layoutNotice(form, edit, number, n);
        return 0;
    }
    if (number == kListChanged || number == kListDeleted)
        nameNotice(form, edit, number == kListDeleted, n);
    if (number == kPrefsChanged || number == kCustomFieldsChanged) {
        setProjectTrack(form);
        setSourceAccount(edit);
        setUpTax(form, edit);
        if (PeloraTable* grid = EstimateGridOf(form))
            TableInval(grid);
        RebuildTemplatePickList(form, edit.newT->template_, kEstimateFormType);
        return 0;
    }
    TEditFormDefNotice(form, edit, number, n);
    return 0;
}

// The form's Create Invoice: a changed estimate is first recorded (or its changes dropped, the invoice
// then made from the estimate as stored); 254 when an invoice was made.
FormWord createInvoice(FormWinType* form, TEditType& edit, FormWord d3) {
    if (!edit.connection)
        return 0;
    store::TFCoreDataAccess& connection = *edit.connection;
    // An unchanged estimate skips the question. Otherwise answer 2 stops, 0 restarts the form
    // without the changes, and any other answer records the estimate first; a failed save makes no
    // invoice.
    if (InvoiceFormIsDirty(edit)) {
        int16_t answer = 0;
        {
            StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
            answer = TEditOkToEdit(connection, edit, true, d3 != 0, FormWinGetWindow(form));
        }
        if (answer == 2)
            return 0;
        if (answer == 0) {
            FormWinRestart(form, -1);
        } else if (EstimateSaveAnswer(edit) != 0) {
            return 0;
        }
    }
    // Read only now, because recording gives a new estimate its record number and a restart may
    // replace the transaction. Zero means that nothing is stored to make an invoice from.
    const uint32_t recNum = edit.newT ? edit.newT->readRecNum : 0;
    if (recNum == 0)
        return 0;
    // The invoice is made from a separate buffer read from the store, so the window's own
    // transaction is not handed to the conversion.
    TEditType stored;
    stored.view = kEstimateView;
    if (!FillTEditBuffer(connection, recNum, stored, 1, false) || !stored.newT)
        return 0;
    return Est2InvCreate(connection, *stored.newT) ? 254 : 0;
}

// "New Template": the estimate stays on the template it showed, and the designer opens a new estimate
// template.
void newTemplateAsked(FormWinType* form, TEditType& edit) {
    const int32_t recent = InvoiceMostRecentTemplate(kEstimateView);
    edit.newT->template_ = recent > 0 ? recent : SalesState(edit).templateShown;
    // The list shows the template again (its bound value already is).
    if (auto* pick = dynamic_cast<FOPick*>(FormWinGetObj(form, kTemplatePickObj)))
        pick->showStored();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (TFFormwrightServer* designer = doc ? doc->formwrightServer() : nullptr)
        designer->newDocumentWithFormType(QString::number(kEstimateFormType));
    else
        WarnMsg(2000, kWarnNoDesigner);
}

// A memorized estimate keeps no customer:job: it is memorized without one, and the form then takes its
// customer:job back.
FormWord memorizeWithoutName(FormWinType* form, TEditType& edit) {
    // The field being edited is checked and kept first. If it is refused, nothing has been cleared
    // yet and the estimate stays as it was.
    if (!FormWinValidateCurObj(form, true, true))
        return 0;
    TransType& t = *edit.newT;
    const int16_t name = t.targs[0].name;
    t.targs[0].name = 0;
    for (QString& line : t.addr)
        line.clear();
    edit.nameInfo[kSalesInfoBillTo].changed = false;
    SalesState(edit).emptyInName[kSalesInfoBillTo] = true;
    InfoMsg(kEstimateInfoTexts, 1, FormWinGetWindow(form));
    // The name is put back whatever the command answers, so a cancelled memorizing does not leave
    // the estimate without its customer:job.
    bool done = false;
    {
        StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
        done = TEditDoMenuCommand(kMemorizeCommand, FormWinGetWindow(form), edit);
    }
    t.targs[0].name = name;
    customerChanged(form, edit);
    return done ? 1 : 0;
}

// An id the form does not have counts as hidden, so callers can ask about objects that a form may
// lack.
bool shown(FormWinType* form, int16_t id) {
    const FormObj* object = FormWinValidObjID(form, id) ? FormWinGetObj(form, id) : nullptr;
    return object && !object->isHidden();
}

// Tab and back-tab step over an address block as a whole, entering it at its second line (the first holds
// the name); inside the bill-to lines Return and Shift-Return move from line to line. The bill-to block
// follows the class when classes show, else the customer:job; the rest follows the form's order. 1 when
// the key moved the focus.
FormWord addressKey(FormWinType* form, FormWord keyHandle) {
    auto* const* handle = reinterpret_cast<FormKeyRecord* const*>(keyHandle);
    // The key record comes through two pointers, and both are tested before it is read.
    if (!handle || !*handle)
        return 0;
    const uint16_t key = (*handle)->key;
    if (key != FormKey::kTab && key != FormKey::kBackTab && key != FormKey::kReturn &&
        key != FormKey::kBackReturn)
        return 0;
    const int16_t current = FormWinGetCurObj(form);
    const int16_t beforeBillTo = shown(form, Obj::kClass) ? Obj::kClass : Obj::kName;
    const int16_t shipTo = shown(form, Obj::kShipTo) ? Obj::kShipTo : int16_t(0);
    const auto next = int16_t(SetNextAddrField(current, int16_t(key), Obj::kBillTo, beforeBillTo, Obj::kDate,
                                               shipTo, Obj::kNumber, Obj::kTerms, true));
    // Without a usable target the answer is 0 and dispatch offers the key to the general key
    // handling.
    if (next == 0 || !shown(form, next) || !FormWinGetObj(form, next)->isEnabled())
        return 0;
    // The line left is checked and kept first, as leaving it by the key would.
    if (FormWinValidateCurObj(form, true, true))
        FormWinSelectObj(form, next, kFocusTypeMove);
    return 1;
}

// Routes one window message. The handling common to sales forms is asked first, and its answer, if
// it gives one, ends the matter; the cases below see only what it left.
FormWord dispatch(FormWinType* form, TEditType& edit, int16_t message, int16_t id, FormWord d1, FormWord d2,
                  FormWord d3) {
    if (const std::optional<FormWord> answer = SalesFormMessage(form, edit, message, d1, d2))
        return *answer;
    switch (message) {
    case kFWRunning:
        takeTitleFont(form);
        FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
        return 0;
    case kFMLoadData:
        return load(form, edit);
    case kFMValidateForm:
        return validateForm(edit);
    case kFMSave:
        return EstimateSaveAnswer(edit);
    case kFMObjChanged:
        // The value for a new template has to be caught before the ordinary template choice, which
        // would take it for a record number. Changes in the grid do not go to fieldLeft.
        if (id == kTemplatePickObj && edit.newT && edit.newT->template_ == kNewTemplateValue)
            newTemplateAsked(form, edit);
        else if (id == kTemplatePickObj && edit.newT)
            InvoiceTemplateChosen(form, edit, edit.newT->template_);
        else if (edit.newT && edit.newT->lastTarg >= 0 && id != kEstimateGridObj)
            fieldLeft(form, edit, id);
        return 0;
    case kFMObjCommand:
        if (id == Obj::kCreateInvoice)
            return createInvoice(form, edit, d3);
        // Changing the customer's tax status alters the tax, so the totals are recalculated before
        // the tax lines' print status is set and the grid is brought up to date.
        if (id == Obj::kTaxable) {
            RecalcEstimate(edit, nullptr);
            SetTaxTargsPrintStatus(*edit.newT);
            EstimateRecalcShown(edit, EstimateGridOf(form));
            return 0;
        }
        return InvoiceObjCommand(form, edit, id);
    case kFMKey:
        if (addressKey(form, d1) != 0)
            return 1;
        return InvoiceKey(form, edit, d1);
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        return item && item->tag != 253 && InvoiceValidateMenuItem(form, edit, *item) ? 1 : 0;
    }
    case kFMUndoneChanges: {
        // The tax lines are among the other lines while the buffer is reverted. A new estimate
        // then asks again for its document number, which the reverting may have taken back.
        StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
        TEditRevert(edit);
        if (edit.recMode == 0 && edit.connection)
            MaybeGetNextDoc(*edit.connection, edit);
        return 1;
    }
    case kFMMenuCommand:
        // An estimate without a customer:job has nothing to remove and takes the ordinary route.
        if (d1 == kMemorizeCommand && edit.newT && edit.newT->lastTarg >= 0 && edit.newT->targs[0].name != 0)
            return memorizeWithoutName(form, edit);
        return InvoiceMenuCommand(form, edit, int32_t(d1));
    case kFWNotice:
        return notice(form, edit, d1, reinterpret_cast<const FormNotify*>(d2));
    case kFWRepositioned:
        setUpTax(form, edit);
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Null for a missing form, a missing grid object or an object of another kind; callers test the
// result before using the grid.
PeloraTable* EstimateGridOf(FormWinType* form) {
    auto* object = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kEstimateGridObj)) : nullptr;
    return object ? object->peloraTable() : nullptr;
}

int EstimateTitleFontUsers() {
    return titleFont().users;
}

bool EstimateTitleFontExists() {
    return titleFont().font != 0 && CQ_MValidFont(titleFont().font);
}

// Applies the template's style again, provided it is still the estimate's template. Without a form
// the style is only marked as not loaded; with one it is created at once and the title and the
// objects depending on it are refreshed.
void EstimateStyleDidChange(FormWinType* form, TEditType& edit, int32_t templateRecNum) {
    if (!edit.newT || edit.newT->template_ != templateRecNum)
        return;
    if (edit.formStyle)
        edit.formStyle->mLoaded = false;
    if (!form)
        return;
    if (edit.formStyle)
        edit.formStyle->m_Create(form);
    setProjectTrack(form);
    setSourceAccount(edit);
    refreshRange(form, Obj::kShipTo, int16_t(Obj::kShipTo + 5), 1);
    setTitle(form, edit);
}

// Records the estimate and answers 0 when it was stored, 3 when it was refused, failed or had
// nothing to record with. createInvoice goes on only after 0.
int16_t EstimateSaveAnswer(TEditType& edit) {
    if (!edit.newT || !edit.connection)
        return 3;
    store::TFCoreDataAccess& connection = *edit.connection;
    if (TEditWarnStoredTransGone(connection, edit))
        return 3;
    // The state of the buffer is kept before estimateSave changes its lines; the second function
    // given to the save puts it back.
    KeptEdit kept(edit);
    const int32_t master = SalesSaveInStoreTransaction(
        connection, edit, QStringLiteral("estimate"),
        [&edit](bool* refused) { return estimateSave(edit, refused); }, [&kept] { kept.restore(); });
    if (master < 0)
        return 3;
    if (edit.changed)
        TransServices().playRecordSound();
    return 0;
}

// The window's entry point. Closing needs no work; the cleaning up happens on deletion, the last
// message that still finds the buffer.
FormWord EstimateProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                      FormWord d3) {
    if (message == kFMClose)
        return 0;
    TEditType* edit = editOf(form);
    if (message == kFWDeleted) {
        if (edit) {
            // The style's link to the form is cut before this reference to it is dropped, as
            // another holder of the shared style would otherwise keep a pointer to a deleted
            // window.
            if (auto* style = dynamic_cast<EstimateStyle*>(edit->formStyle.get()))
                style->setForm(nullptr);
            edit->formStyle.reset();
        }
        releaseTitleFont();
        // Any later message finds no buffer and is answered with 0.
        FormWinSetRefCon(form, nullptr);
        return 0;
    }
    if (!edit)
        return 0;
    return dispatch(form, *edit, message, id, d1, d2, d3);
}

// Opens an estimate; masterRecNum 0 starts a new one. The window keeps the address of edit as its
// reference value, so the buffer must live until the window is deleted.
FormWinType* EditEstimate(TEditType& edit, uint32_t masterRecNum, FormsDelegate* delegate) {
    // Without a delegate a copy of the buffer goes to the transaction services, which are asked to
    // show the window. The null result here is therefore not a sign of failure.
    if (!delegate) {
        TransServices().showTransactionWindow(kEstimateView, std::make_shared<TEditType>(edit), masterRecNum,
                                              0);
        return nullptr;
    }
    if (!edit.connection)
        return nullptr;
    edit.view = kEstimateView;
    // A style of the right kind is kept. Otherwise a new one is made with a deleter of its own,
    // because it has to be released through StyleDelete with the same kind.
    if (!edit.formStyle || edit.formStyle->mStyleType != kEstimateStyleKind) {
        FormStyle* made = StyleNew(kEstimateStyleKind);
        edit.formStyle =
            made ? std::shared_ptr<FormStyle>(made, [](FormStyle* s) { StyleDelete(s, kEstimateStyleKind); })
                 : nullptr;
    }
    // Set before the window is created, because load takes from it which record to read.
    edit.restartRecNum = masterRecNum;
    FormWinType* form =
        FormWinMultiPosCreate(delegate, kEstimateFormID, kEstimateFormID, EstimateProc,
                              edit.newT ? FormDataRef::of(edit.newT.get()) : FormDataRef(), masterRecNum,
                              nullptr, 0, 0, &edit, false, nullptr, buildArgs(edit, nullptr));
    if (auto* style = dynamic_cast<EstimateStyle*>(edit.formStyle.get()); style && form)
        style->setForm(form);
    return form;
}

// Brings an open form into line after its style has changed. A style without a form, or one the
// form's buffer has meanwhile replaced, is ignored.
void EstimateTEJNotifyProc(EstimateStyle* style) {
    FormWinType* form = style ? style->form() : nullptr;
    TEditType* edit = form ? editOf(form) : nullptr;
    if (!edit || edit->formStyle.get() != style)
        return;
    setRectRes(form);
    setProjectTrack(form);
    if (!edit->newT)
        return;
    // The title the preferences give a stored estimate is no change of the user's.
    const bool asRead = edit->recMode == 1 && edit->oldT && edit->oldT->invTitle == edit->newT->invTitle;
    edit->newT->invTitle = style->m_GetTitle();
    if (asRead)
        edit->oldT->invTitle = edit->newT->invTitle;
}
