// Templates and custom fields of the sales form.

#include "sales/salesforms/SalesTemplates.h"

#include "app/document/FormwrightServer.h"
#include "app/document/TFCompanyFileDoc.h"
#include "controls/FOPick.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "records/AccountRecords.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/InvoiceForm.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

constexpr int16_t kWarnNoDesigner = 613;
constexpr int16_t kGridObj = 641;
constexpr int16_t kTitleObj = 608;
// Must agree with the seven object ids that UpdateCustomFields refreshes and with the run of
// emptyInName entries from kSalesInfoCustom1 on.
constexpr int kHeaderCustomSlots = 7;
// Must agree with the five strings of rowFields in InvoiceUpdateCustomItemFields.
constexpr int kLineCustomSlots = 5;
const QString kSeparator = QStringLiteral("(-");

// Empty until SetTemplateSource fills it; while it is empty, the callers read the templates from
// the company document instead.
TemplateSource& source() {
    static TemplateSource s;
    return s;
}

// The company's templates from its designer link.
std::vector<TemplateEntry> documentTemplates(int formType) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    TFFormwrightServer* server = doc ? doc->formwrightServer() : nullptr;
    // Stays empty when no company document or designer link is open, so callers get an empty list
    // rather than an error.
    std::vector<TemplateEntry> out;
    if (!server)
        return out;
    for (const QVariantMap& m : server->getFormsOfType(QString::number(formType)))
        out.push_back({m.value(QStringLiteral("TemplateName")).toString(),
                       m.value(QStringLiteral("TemplateRecordNumber")).toInt()});
    return out;
}

} // namespace

void SetTemplateSource(TemplateSource s) {
    source() = std::move(s);
}

// Names that differ only in case compare as equal, and the stable sort then keeps them in the
// order they arrived.
bool TemplateDictionarySort(const TemplateEntry& first, const TemplateEntry& second) {
    return first.name.compare(second.name, Qt::CaseInsensitive) < 0;
}

// Sorts the templates into two groups by record number: the user's own first, then the built-in
// ones, with New Template last. Templates below kFirstStyledTemplate are dropped, except the one
// numbered legacyReadOnly. The separators carry value 0, which InvoiceTemplateChosen treats as no
// choice.
std::vector<TemplatePickItem> BuildTemplatePickList(std::vector<TemplateEntry> templates,
                                                    int32_t legacyReadOnly) {
    std::vector<TemplateEntry> users, builtIns;
    for (TemplateEntry& t : templates) {
        if (t.recNum >= kFirstUserTemplate)
            users.push_back(std::move(t));
        else if (t.recNum >= kFirstStyledTemplate || (t.recNum == legacyReadOnly && t.recNum > 0))
            builtIns.push_back(std::move(t));
    }
    std::stable_sort(users.begin(), users.end(), TemplateDictionarySort);
    std::stable_sort(builtIns.begin(), builtIns.end(), TemplateDictionarySort);
    std::vector<TemplatePickItem> pick;
    for (const TemplateEntry& t : users)
        pick.push_back({t.recNum, t.name});
    if (!users.empty())
        pick.push_back({0, kSeparator});
    for (const TemplateEntry& t : builtIns)
        pick.push_back({t.recNum, t.name});
    pick.push_back({0, kSeparator});
    pick.push_back({kNewTemplateValue, AppServices::localizedString(QStringLiteral("New Template..."))});
    return pick;
}

// Works without a window too: the items are then only built and returned.
std::vector<TemplatePickItem> RebuildTemplatePickList(FormWinType* win, int32_t templateRecNum,
                                                      int formType) {
    std::vector<TemplateEntry> templates = source() ? source()(formType) : documentTemplates(formType);
    const int32_t legacy = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(formType, true);
    std::vector<TemplatePickItem> items = BuildTemplatePickList(std::move(templates), legacy);
    auto* pick = win ? dynamic_cast<FOPick*>(FormWinGetObj(win, kTemplatePickObj)) : nullptr;
    if (pick) {
        std::shared_ptr<PickList> list = NewPickList();
        for (const TemplatePickItem& i : items)
            list->AddItem(i.value, i.text);
        pick->setPickList(std::move(list));
        // The value is set after the new list is in place, so that it refers to an entry of that
        // list.
        pick->sneakySetPickValue(templateRecNum);
    }
    return items;
}

// A call for a template that the transaction does not use is ignored, so the caller must store the
// new number in template_ first. Without a window the style is still marked for reloading.
void InvoiceStyleDidChange(FormWinType* win, TEditType& edit, int32_t templateRecNum) {
    if (!edit.newT || edit.newT->template_ != templateRecNum)
        return;
    // The style reads the template again before it next prints.
    if (edit.formStyle)
        edit.formStyle->mLoaded = false;
    if (win) {
        // The form and its style lay themselves out again where they are: placing the objects from the
        // form's resource would also give them the resource's visibility, hiding the grid and what the
        // transaction's load showed.
        win->send(kFWRepositioned);
        if (auto* grid = dynamic_cast<FOTable*>(FormWinGetObj(win, kGridObj)))
            TableReinit(grid->peloraTable());
        InvoiceSetProjectTrack(win);
        InvoiceFormInitAccnt(win);
        if (edit.formStyle && edit.newT->lastTarg >= 0 && edit.newT->targs[0].name != 0)
            UpdateCustomFields(win, edit);
        if (FormWinValidObjID(win, kTitleObj))
            FormWinSetObjTitle(win, kTitleObj, InvoiceSetTitle(edit));
    }
}

// The keys name saved settings: changing one makes the user's remembered template for that form go
// unread. Views without a key get an empty string, which both callers test for.
QString InvoiceTemplateDefaultsKey(int16_t view) {
    switch (view) {
    case 4:
        return QStringLiteral("TFMostRecentlyUsedInvoiceTemplate");
    case 5:
        return QStringLiteral("TFMostRecentlyUsedCashSaleTemplate");
    case 6:
        return QStringLiteral("TFMostRecentlyUsedCreditMemoTemplate");
    case 17:
        return QStringLiteral("TFMostRecentlyUsedPurchaseOrderTemplate");
    case 24:
        return QStringLiteral("TFMostRecentlyUsedEstimateTemplate");
    default:
        return QString();
    }
}

// The remembered number is used only if a template with that number is among the current ones. If
// 120 was saved and the open company has no template 120, the standard template is returned.
int32_t InvoiceDefaultTemplate(int16_t view) {
    const int formType = InvoiceTemplateFormType(view);
    const int32_t standard = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(formType, false);
    const QString key = InvoiceTemplateDefaultsKey(view);
    if (key.isEmpty())
        return standard;
    // A setting that is missing or is not a number converts to 0 and so falls back to the standard
    // template.
    const int32_t saved = UserDefaults::standardUserDefaults().objectForKey(key).toInt();
    if (saved <= 0)
        return standard;
    const std::vector<TemplateEntry> all = source() ? source()(formType) : documentTemplates(formType);
    const bool exists =
        std::any_of(all.begin(), all.end(), [saved](const TemplateEntry& t) { return t.recNum == saved; });
    return exists ? saved : standard;
}

void InvoiceRememberSavedTemplate(int16_t view, int32_t templateRecNum) {
    const QString key = InvoiceTemplateDefaultsKey(view);
    if (!key.isEmpty())
        UserDefaults::standardUserDefaults().setObject(key, templateRecNum);
}

void InvoiceTemplateChosen(FormWinType* win, TEditType& edit, int32_t value) {
    if (!edit.newT)
        return;
    SalesEditState& state = SalesState(edit);
    // Neither New Template nor a separator is a template, so the transaction goes back to the most
    // recent one, or to the one last shown when there is none.
    if (value == kNewTemplateValue || value == 0) {
        const int32_t recent = InvoiceMostRecentTemplate(edit.view);
        // Set before InvoiceEditTemplate, which hands this number to the designer.
        edit.newT->template_ = recent > 0 ? recent : state.templateShown;
        if (value == kNewTemplateValue)
            InvoiceEditTemplate(edit);
        // The pick still shows the command or separator that was chosen, so it is set back to the
        // template in use.
        if (auto* pick = win ? dynamic_cast<FOPick*>(FormWinGetObj(win, kTemplatePickObj)) : nullptr)
            pick->sneakySetPickValue(edit.newT->template_);
        return;
    }
    // Must be stored before InvoiceStyleDidChange, which returns at once when the number differs
    // from the transaction's.
    edit.newT->template_ = value;
    state.templateShown = value;
    InvoiceCacheTemplateRecNum(edit);
    InvoiceStyleDidChange(win, edit, value);
}

// The designer is reached through a hook that may not be installed; the user then gets a warning.
// Without a transaction the template number passed is 0.
void InvoiceEditTemplate(TEditType& edit) {
    const SalesFormHooks& hooks = salesFormHooks();
    if (!hooks.editTemplate) {
        WarnMsg(2000, kWarnNoDesigner);
        return;
    }
    hooks.editTemplate(edit.newT ? edit.newT->template_ : 0, InvoiceTemplateFormType(edit.view));
}

// Needs edit.newT, which is dereferenced without a test. Copies the name's custom field values
// into the transaction, but only into fields that are still empty, so text already entered is
// kept.
void UpdateCustomFields(FormWinType* win, TEditType& edit) {
    TransType& t = *edit.newT;
    const Name* name = ListName(t.targs[0].name);
    EdListType* list = EdListTypeToList(kNamesListID);
    if (name && list && (name->type == 0 || name->type == 1)) {
        // Name types 0 and 1 become kinds 1 and 2, the numbering that the custom field lookups
        // use.
        const int16_t kind = int16_t(name->type + 1);
        SalesEditState& state = SalesState(edit);
        for (int slot = 0; slot < kHeaderCustomSlots; ++slot) {
            bool empty = true;
            // The slot is a position on the form, while d is the field's index in the stored data.
            // Either array may be shorter than d, so both sizes are checked before use.
            const int16_t d = list->GetCustomFieldTrueIndex(int16_t(slot), kind);
            if (d < 0 || size_t(d) >= t.custFieldData.size() || size_t(d) >= name->customField.size() ||
                !TransServices().formShowsNameCustomField(edit, d, kind) ||
                !t.custFieldData[size_t(d)].isEmpty()) {
                // A skipped slot is marked true as well, even when it was skipped because the
                // transaction already had text there.
                state.emptyInName[size_t(kSalesInfoCustom1 + slot)] = empty;
                continue;
            }
            const QString& value = name->customField[size_t(d)];
            empty = value.isEmpty();
            t.custFieldData[size_t(d)] = empty ? QString(QStringLiteral("")) : value;
            state.emptyInName[size_t(kSalesInfoCustom1 + slot)] = empty;
        }
    }
    // The refresh also runs when no name was found, so the fields always show what the transaction
    // holds.
    if (win)
        for (int16_t id : {682, 684, 686, 688, 690, 692, 694})
            if (FormWinValidObjID(win, id))
                FormWinRefreshObj(win, id);
}

void InvoiceUpdateCustomItemFields(TransType& trans, std::array<QString, 5>* rowFields, TEditType& edit,
                                   const Item& item, int16_t rowIndex) {
    const int16_t line = int16_t(rowIndex + 1);
    if (!edit.formStyle || line > trans.lastTarg)
        return;
    for (int slot = 0; slot < kLineCustomSlots; ++slot) {
        // The items list's grid columns: the item custom field each one shows.
        const int16_t d = StyleCustomFieldsSource().itemSlot(slot);
        // The hook is tested before it is called, and while it is not installed no field is
        // copied.
        if (d < 0 || size_t(d) >= item.custFieldData.size() || !salesFormHooks().itemCustomFieldInUse ||
            !salesFormHooks().itemCustomFieldInUse(edit, d))
            continue;
        // The line stores the value under the item's field index d, while the grid row stores it
        // under the column slot, so the two indexes must not be swapped.
        trans.targs[size_t(line)].custFieldData[size_t(d)] = item.custFieldData[size_t(d)];
        if (rowFields)
            (*rowFields)[size_t(slot)] = item.custFieldData[size_t(d)];
    }
}

// A reimbursement account of 0 means that the lines use the ordinary account. With account 50, old
// 0 and new 70, reimbursable lines on 50 move to 70 and the answer is 50. Lines on another account
// are left alone.
int16_t InvoiceUpdateReimbAccnts(TEditType& edit, int16_t account, int16_t oldReimb, int16_t newReimb) {
    if (oldReimb == 0 && newReimb == 0)
        return oldReimb;
    const int16_t from = oldReimb != 0 ? oldReimb : account;
    const int16_t to = newReimb != 0 ? newReimb : account;
    // The copy as read is changed along with the working one, so the move itself does not make the
    // two differ.
    for (TransType* t : {edit.newT.get(), edit.oldT.get()}) {
        if (!t)
            continue;
        for (int16_t i = 0; i <= t->lastTarg; ++i) {
            Target& l = t->targs[size_t(i)];
            if (l.isReimb != 0 && l.accnt == from)
                l.accnt = to;
        }
    }
    return from;
}
