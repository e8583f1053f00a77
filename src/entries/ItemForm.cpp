/*
 * Runs the item edit form: it binds the form's fields, lays the form out for the item's type and
 * reacts to changed fields, commands and keys. formProc receives the form's messages, looks up the
 * item list and the edit behind the form, and hands both to the handler. That IEdit is the shared
 * state: bound fields write into it, and the handlers read it, fill dependent fields and redraw.
 * The two member grids change its rows and subCount through their own table procedures. The custom
 * field windows work on copies that go back only after OK.
 */
#include "entries/ItemForm.h"

#include "controls/FOPick.h"
#include "controls/FOTable.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "entries/EdListEditForm.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/ItemRules.h"
#include "prefs/Prefs.h"
#include "records/CustomDict.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The message group passed to FormWinWarnMsg together with one of the kWarn numbers; the grids
// pass their number to TFWarnMsg without a group.
constexpr int16_t kWarnGroup = 2000;
constexpr int16_t kLabels = 7100;
constexpr int16_t kTitles = 1550;
constexpr int16_t kTitleNew = 1;
constexpr int16_t kTitleExisting = 25;
constexpr int16_t kCustomTitles = 12600;
constexpr int16_t kTypePickError = 93;
constexpr int16_t kCustomFieldsForm = 14680;
constexpr int16_t kCustomLabelFirst = 14681;
constexpr int16_t kCustomFieldFirst = 14691;
constexpr int16_t kCustomDefineButton = 14701;
constexpr int16_t kNoCustomFieldsMsg = 2075;
constexpr int16_t kRenameInUseMsg = 2071;
constexpr int16_t kDefinitionsChangedMsg = 2072;
constexpr int16_t kDefineFieldsForm = 14710;
constexpr int16_t kDefineLabelFirst = 14721;
constexpr int16_t kDefineUseFirst = 14731;
constexpr size_t kCustomFields = 5;
constexpr int16_t kWarnCustomNoLabel = 608;
constexpr int16_t kWarnCustomOnForm = 616;

constexpr int16_t kWarnDepositAR = 60;
constexpr int16_t kWarnGroupInGroup = 71;
constexpr int16_t kWarnGroupAmount = 139;
constexpr int16_t kWarnDepositUndeposited = 166;
constexpr int16_t kWarnTaxItemTwice = 353;
constexpr int16_t kWarnTypeWithSubs = 379;

// Keys for AccntFindSpecial, which looks up the asset and cost accounts that SetItemDefaults gives
// an item turning into an inventory part.
constexpr int16_t kSpecialInventoryAsset = 15;
constexpr int16_t kSpecialCogs = 16;

// Account views: view n holds the accounts of type n - 1.
constexpr int16_t kViewOtherCurrentAsset = kAccntOtherCurrentAsset + 1;
constexpr int16_t kViewIncome = kAccntIncome + 1;
constexpr int16_t kViewCogs = kAccntCOGS + 1;
constexpr int16_t kViewExpense = kAccntExpense + 1;
// Item views of the member grids.
constexpr int16_t kViewGroupMembers = kItemViewTo10;
constexpr int16_t kViewTaxItems = kItemSalesTax + 1;

// Form formats of the price and cost fields.
constexpr uint32_t kFmt4 = 4;
constexpr uint32_t kFmt12 = 12;
constexpr uint32_t kFmt16 = 16;
constexpr uint32_t kFmt256 = 256;
constexpr uint32_t kFmt264 = 264;
constexpr uint32_t kFmt1024 = 1024;
constexpr uint32_t kFmt1056 = 1056;
constexpr uint32_t kFmt2048 = 2048;

// Keys of the keyboard order.
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyBackTab = 25;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyReturnCode = -2303;
constexpr int32_t kKeyPrevCode = 4101;
constexpr int32_t kKeyPrevCode2 = -2304;

// The tax group footer's objects: its label, then the group's rate.
constexpr int16_t kTaxFooterRate = 1;

// Two alternative sets of objects for inventory parts. SetItemForm shows one and hides the other:
// the first while opening figures are entered, the second for an item already stored as an
// inventory part. An object added to one set usually needs its counterpart in the other.
const int16_t kNewInvItemIDs[] = {931, 948, 934, 949, 936, 935};
const int16_t kEditInvItemIDs[] = {932, 946, 933, 947, 929, 930};

using editform::arg;
using editform::enable;
using editform::formOf;
using editform::show;

using editform::viewOf;

IEdit* editOf(ItemsEdList* list, const FormWinType* form) {
    return editform::editOf<IEdit>(list, form);
}

// Zero stands for a new item, whether the view is missing or its record number is not positive.
// Callers rely on this and compare with 0 instead of testing for negative numbers.
int16_t editedRecNum(ItemsEdList* list, const FormWinType* form) {
    const EdListView* v = viewOf(list, form);
    return v && v->editRecNum > 0 ? v->editRecNum : int16_t(0);
}

EdListConnection* connectionOf(const FormWinType* form) {
    const EdListEditRef* ref = EdListEditRefOf(form);
    return ref ? ref->connection.get() : nullptr;
}

// An entry of 0 clears the title, which SetItemForm uses to blank a label left over from the
// previously chosen type.
void label(FormWinType* form, int16_t id, int16_t entry) {
    FormWinSetObjTitle(form, id, entry > 0 ? GetIndNSString(kLabels, uint16_t(entry)) : QString());
}

// The box as wide as its title, so a click beside the words does not toggle it.
void fitToTitle(FormWinType* form, int16_t id) {
    FormObj* o = FormWinGetObj(form, id);
    double width = 0;
    double height = 0;
    if (o && o->preferredSize(&width, &height, false) && width > 0) {
        QRectF r = o->rect();
        r.setWidth(width);
        o->setRect(r);
    }
}

void defaultView(FormWinType* form, int16_t id, int16_t view) {
    if (FormObj* o = FormWinGetObj(form, id)) {
        o->changeView(view);
    }
}

// The three types that can be sold alone or also bought from someone else, and so the ones for
// which isPassedThru has a meaning in twoSided.
bool isSalesType(int16_t type) {
    return type == kItemService || type == kItemNonInventoryPart || type == kItemOtherCharge;
}

// The type is tested along with the flag, so a flag left set on a discount or a payment does not
// bring up the purchase side.
bool twoSided(const IEdit& edit) {
    return isSalesType(edit.type) && edit.isPassedThru;
}

// Returns a reference in every case, so callers need no null test. With no preferences loaded they
// read a default object, and a setter then changes that static object and not a stored preference.
Prefs& prefs() {
    static Prefs none;
    Prefs* p = PrefGetPref();
    return p ? *p : none;
}

// A null amount reads as a default BalType, so the callers can calculate with the result without
// testing the pointer.
BalType amountOf(const TFBalTypeRef& ref) {
    return ref ? ref->bal() : BalType();
}

// Fields count as not filled in when they are empty or hold zero. costLeft uses this to decide
// whether a price may be overwritten, and the total value case to avoid a division by zero.
bool zeroOrEmpty(const BalType& b) {
    return b.IsEmpty() || IsZero(b);
}

// Null when the object is absent or is not a table, so callers test the result before changing
// columns.
PeloraTable* gridOf(FormWinType* form, int16_t id) {
    auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, id));
    return table ? table->peloraTable() : nullptr;
}

void refreshAll(FormWinType* form) {
    FormWinRefresh(form);
    FormWinInval(form);
}

// ---- Opening ------------------------------------------------------------------------------------------

template <class M>
std::shared_ptr<FODataBinder> bindEdit(M IEdit::*member, const char* name, const FormDataRef& data) {
    // The binder is tied to the form's data, unlike bindRow's, which has to serve whichever row
    // buffer the table has open.
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name), 0, data);
}

// Binds a member of the row type without naming a data object, since a grid shows many ItemTable
// rows through the same column binder.
template <class M>
std::shared_ptr<FODataBinder> bindRow(M ItemTable::*member, const char* name) {
    return FODataBinder::dataBinderWithData(member, QString::fromLatin1(name));
}

// Returns the new form as a FormWord, or 0 when the view has no item edit, the extra data is
// missing or the type list cannot be built. The view must already hold its editItem, because the
// binders point into that object.
FormWord openForm(ItemsEdList* list, int16_t view, const EdListExtra* extra, TFWindowRef parent, bool modal) {
    EdListView* v = list->View(view);
    IEdit* edit = v ? dynamic_cast<IEdit*>(v->editItem) : nullptr;
    if (!edit || !extra) {
        return 0;
    }
    // Done before any binder is made, since the price and cost bindings below use the edit's form
    // fields, priceField and costField. The as-read item goes through the same two steps so that
    // both are in the same state.
    edit->formBound = true;
    edit->GiveFormAmounts();
    if (auto* asRead = dynamic_cast<IEdit*>(v->editItemAsRead)) {
        asRead->formBound = true;
        asRead->GiveFormAmounts();
    }
    const int16_t recNum = v->editRecNum > 0 ? v->editRecNum : int16_t(0);
    // A sub-item of an inventory part also forces the inventory type into the list, so that type
    // can be chosen even when the inventory preference is off. The parent is looked up only if the
    // item itself is not already an inventory part.
    bool inventory = edit->type == kItemInventoryPart;
    if (!inventory && edit->isSubItem && edit->parent > 0) {
        const Item* p = list->Entry(edit->parent, extra->connection.get());
        inventory = p && p->type == kItemInventoryPart;
    }
    std::unique_ptr<PickList> types = ItemLoadTypePick(list, recNum, inventory);
    if (!types) {
        return 0;
    }
    // The arguments carry no object numbers, so their order is what matches them to the form's
    // objects: insert or move one only together with the form's definition. Several fields appear
    // twice, such as desc, taxable, qtyOnHand and postAccnt, because more than one object shows
    // the same value.
    const FormDataRef data = FormDataRef::of(edit);
    FormBuildArgs args;
    args.tag(32).binder(bindEdit<int16_t>(&IEdit::type, "type", data)).pickList(std::move(types));
    args.tag(77).binder(bindEdit<QString>(&IEdit::name, "name", data));
    args.tag(6).binder(bindEdit<bool>(&IEdit::isSubItem, "isSubItem", data));
    args.tag(16).binder(bindEdit<int16_t>(&IEdit::parent, "parent", data));
    args.tag(6).binder(bindEdit<bool>(&IEdit::isPassedThru, "isPassedThru", data));
    args.tag(79).binder(bindEdit<QString>(&IEdit::purchaseDesc, "purchaseDesc", data));
    // The binding name differs from the member: the object edits costField under the name
    // unitCost, as priceField is edited under salesPrice further down.
    args.tag(84).binder(bindEdit<BalType>(&IEdit::costField, "unitCost", data));
    args.tag(5).binder(bindEdit<int16_t>(&IEdit::cogsAccnt, "cogsAccnt", data));
    args.tag(34).binder(bindEdit<int16_t>(&IEdit::prefVendor, "prefVendor", data));
    args.tag(79).binder(bindEdit<QString>(&IEdit::desc, "desc", data));
    args.tag(79).binder(bindEdit<QString>(&IEdit::desc, "desc", data));
    args.tag(84).binder(bindEdit<BalType>(&IEdit::priceField, "salesPrice", data));
    args.tag(6).binder(bindEdit<bool>(&IEdit::taxable, "taxable", data));
    args.tag(5).binder(bindEdit<int16_t>(&IEdit::postAccnt, "postAccnt", data));
    args.tag(6).binder(bindEdit<bool>(&IEdit::taxable, "taxable", data));
    args.tag(5).binder(bindEdit<int16_t>(&IEdit::invAccnt, "invAccnt", data));
    args.tag(18).binder(bindEdit<BalType>(&IEdit::reorderPoint, "reorderPoint", data));
    args.tag(18).binder(bindEdit<BalType>(&IEdit::qtyOnHand, "qtyOnHand", data));
    args.tag(11).binder(bindEdit<BalType>(&IEdit::valOnHand, "valOnHand", data));
    args.tag(7).binder(bindEdit<DateType>(&IEdit::openingQtyDate, "openingQtyDate", data));
    args.tag(19).binder(bindEdit<BalType>(&IEdit::qtyOnHand, "qtyOnHand", data));
    args.tag(12).binder(bindEdit<BalType>(&IEdit::avgCost, "avgCost", data));
    args.tag(19).binder(bindEdit<BalType>(&IEdit::qtyOnOrder, "qtyOnOrder", data));
    args.tag(28).binder(bindEdit<int16_t>(&IEdit::paymentMethod, "paymentMethod", data));
    args.tag(24).binder(bindEdit<int16_t>(&IEdit::depositType, "depositType", data));
    args.tag(24).binder(bindEdit<int16_t>(&IEdit::depositType, "depositType", data));
    args.tag(52).binder(bindEdit<int16_t>(&IEdit::postAccnt, "postAccnt", data));
    args.tag(34).binder(bindEdit<int16_t>(&IEdit::taxAgency, "taxAgency", data));
    args.tag(6).binder(bindEdit<bool>(&IEdit::printSubs, "printSubs", data));
    // Wraps a table procedure so that it receives the list and the view number, and gives the
    // table a prototype of its row type. The edit itself is not captured; the procedures look it
    // up from the view on each message.
    const auto grid = [&](auto proc) {
        FOTableBody body;
        // A form still open while the company closes outlives its list: its tables then do nothing.
        body.proc = [list, view, proc](PeloraTable* table, int16_t message, FormWord p, FormWord q) {
            return list == gpItemList() ? proc(list, view, table, message, p, q) : FormWord(0);
        };
        body.rowPrototype = std::make_shared<TableRow<ItemTable>>();
        return body;
    };
    // The tax members come first and have a footer procedure for the group's rate. The group
    // members follow with an empty one, so that grid has no footer.
    args.tag(9)
        .word(int32_t(sizeof(ItemTable)))
        .procedure(grid(TaxItemTableProc))
        .procedure(
            FOTableClientProc([list, view](PeloraTable* table, int16_t message, FormWord p, FormWord q) {
                return list == gpItemList() ? TaxItemFtrProc(list, view, table, message, p, q) : FormWord(0);
            }));
    args.tag(9)
        .word(int32_t(sizeof(ItemTable)))
        .procedure(grid(GroupItemTableProc))
        .procedure(FOTableClientProc());
    args.tag(6).binder(bindEdit<bool>(&IEdit::mIsHidden, "mIsHidden", data));
    // The pointer travels back as an integer because form procedures answer with a FormWord. The
    // starting frame is picked from the edit's type here and again by SetItemForm once the form
    // exists.
    return reinterpret_cast<FormWord>(EdListEditFormCreate(*extra, kItemEditForm, ItemFormFrame(*edit), data,
                                                           parent, modal, std::move(args)));
}

// ---- Reactions ----------------------------------------------------------------------------------------

void setTitle(FormWinType* form, bool isNew) {
    FormWinSetTitle(form, GetIndNSString(kTitles, isNew ? kTitleNew : kTitleExisting));
}

// Rebuilds the list of types and decides whether the type may still be changed. It runs on a
// reset, when the same form may have moved on to another item.
void resetTypePick(FormWinType* form, ItemsEdList* list, const IEdit& edit, int16_t recNum) {
    if (auto* pick = dynamic_cast<FOPick*>(FormWinGetObj(form, kItemFormType))) {
        if (auto types = ItemLoadTypePick(list, recNum, edit.type == kItemInventoryPart)) {
            pick->setPickList(std::move(types));
        }
    }
    const Item* stored = recNum > 0 ? list->Entry(recNum, connectionOf(form)) : nullptr;
    // A stored service or discount is fixed, while a stored non-inventory part or other charge may
    // still change type, the same two types that ItemLoadTypePick gives the short list. A finance
    // charge is fixed whatever its type, and a new item has no stored entry and stays free.
    const bool fixed = edit.special == kItemSpecialFinanceCharge ||
                       (stored && stored->type != kItemNonInventoryPart && stored->type != kItemOtherCharge);
    enable(form, kItemFormType, !fixed);
    FormWinRefreshObj(form, kItemFormType);
}

// Runs after the new type is already in edit.type. It drops what belonged to the old type, then
// fills defaults, then lays out the form; the layout reads the fields set before it, so it has to
// come last.
void typeChosen(FormWinType* form, ItemsEdList* list, IEdit& edit) {
    const int16_t recNum = editedRecNum(list, form);
    edit.invAccnt = 0;
    edit.cogsAccnt = 0;
    edit.isSubItem = false;
    edit.parent = 0;
    edit.subCount = 0;
    edit.rows[0] = ItemTable();
    edit.isPassedThru = false;
    // isSubItem was just cleared, so the parent field has to be closed as well.
    FormWinDisableObj(form, kItemFormParent);
    // Set before SetItemForm, which reads it to show the opening quantity objects for a stored
    // item that is turning into an inventory part. A new item keeps it false, as its record number
    // is 0.
    edit.becomesInventoryPart = edit.type == kItemInventoryPart && recNum > 0;
    SetItemDefaults(list, connectionOf(form), edit, recNum);
    SetItemForm(form, list, recNum);
    refreshAll(form);
}

// Carries a changed cost into the fields that depend on it: value and average cost for a new
// inventory part, and a suggested sales price when there is none yet.
void costLeft(FormWinType* form, ItemsEdList* list, IEdit& edit) {
    const bool isNew = editedRecNum(list, form) == 0;
    const BalType cost = edit.costField;
    // With a cost of 2.50 and 10 on hand, the value becomes 25.00 and the average cost 2.50. An
    // existing item keeps its figures, since a new cost does not revalue what is already on hand.
    if (isNew && edit.type == kItemInventoryPart) {
        edit.valOnHand = Qnty2Bal(BalMultiplyQnty(cost, edit.qtyOnHand));
        edit.avgCost = Bal2Qnty(cost);
    }
    const bool pricedSide = edit.type == kItemInventoryPart || twoSided(edit);
    const TFBalType markup = prefs().defaultMarkup();
    const BalType m = markup.bal();
    // A price already entered is kept: the markup fills only an empty or zero one, and both markup
    // and cost must be non-zero. A cost of 10.00 with a 20% markup adds 2.00 and gives a price of
    // 12.00.
    if (pricedSide && zeroOrEmpty(edit.priceField) && !m.IsEmpty() && !IsZero(m) && !zeroOrEmpty(cost)) {
        // The markup is a percentage of the cost, added to it.
        const BalType added = BalMultiply(cost, m);
        edit.priceField = BalAdd(added, cost);
    }
    refreshAll(form);
}

// When the expense account names a reimbursement account, that account becomes the income account.
// It needs a two-sided item and the tracking preference, and an income account already chosen is
// left as it is.
void expenseLeft(FormWinType* form, IEdit& edit) {
    if (!twoSided(edit) || edit.type == kItemInventoryPart || !prefs().trackReimbAccnts() ||
        edit.postAccnt != 0) {
        return;
    }
    AccntsEdList* accounts = gpAccntList();
    const Accnt* expense = accounts ? accounts->Account(edit.cogsAccnt, connectionOf(form)) : nullptr;
    // A missing account list, an unknown account or one without a reimbursement account leaves the
    // income account empty for the user to fill.
    if (expense && expense->reimbAccnt > 0) {
        edit.postAccnt = expense->reimbAccnt;
        FormWinRefreshObj(form, kItemFormIncomeAccnt);
    }
}

// Called once the new value is in the edit, so each case reads edit and not the object. Cases that
// set bound fields other than the changed one refresh the form afterwards where those have to
// appear.
void objectChanged(FormWinType* form, ItemsEdList* list, IEdit& edit, int16_t object) {
    switch (object) {
    case kItemFormType:
        typeChosen(form, list, edit);
        break;
    case kItemFormName:
        // A tax item or tax group gets a standard description as soon as it is named, unless one
        // is already there.
        if ((edit.type == kItemSalesTax || edit.type == kItemSalesTaxGroup) && edit.desc.isEmpty()) {
            edit.desc = GetIndNSString(kLabels, 11);
            refreshAll(form);
        }
        break;
    case kItemFormSubBox:
        SetItemSub(form, edit);
        break;
    case kItemFormPurchaseDesc:
        // The purchase description is copied once, into an empty sales description. From then on
        // the two can differ, and later changes on the purchase side do not overwrite the sales
        // text.
        if (edit.desc.isEmpty()) {
            edit.desc = edit.purchaseDesc;
            FormWinRefreshObj(form, kItemFormDesc);
        }
        break;
    case kItemFormCost:
        costLeft(form, list, edit);
        break;
    case kItemFormExpenseAccnt:
        expenseLeft(form, edit);
        break;
    case kItemFormOpeningQty:
        // The same sums as in costLeft, driven from the quantity: value is cost times quantity,
        // and the average starts out equal to the cost.
        edit.valOnHand = Qnty2Bal(BalMultiplyQnty(edit.costField, edit.qtyOnHand));
        edit.avgCost = Bal2Qnty(edit.costField);
        refreshAll(form);
        break;
    case kItemFormTotalValue:
        // Works backwards from a typed total: 30.00 for 12 on hand gives an average of 2.50. With
        // no quantity there is nothing to divide by, so the average becomes zero.
        if (zeroOrEmpty(edit.qtyOnHand)) {
            edit.avgCost.SetZeroQty();
        } else {
            edit.avgCost = Bal2Qnty(BalDivide(edit.valOnHand, Qnty2Bal(edit.qtyOnHand)));
        }
        break;
    case kItemFormDepositTo:
    case kItemFormUndeposited:
    case kItemFormDepositAccnt:
        // Records the choice in the edit and also in the preferences, from where SetItemForm takes
        // the starting values for the next new payment item. Choosing undeposited funds leaves the
        // remembered deposit account alone.
        edit.depositTypeChoice = uint8_t(edit.depositType);
        prefs().setPmtItemDepositType(uint8_t(edit.depositType));
        if (object != kItemFormUndeposited) {
            prefs().setDefaultDepositAccnt(edit.postAccnt);
        }
        break;
    default:
        break;
    }
}

// The custom-fields window: the five values in display order under their labels; OK takes them back.
struct CustomValues {
    // Separate members instead of an array, because each binder is made from a pointer to a named
    // member.
    QString v0, v1, v2, v3, v4;
};

// The definition window's five labels and in-use boxes.
struct CustomDefs {
    // Five labels and five flags as separate members for the binders; labels() and inUse() give
    // them back by index.
    QString l0, l1, l2, l3, l4;
    bool u0 = false, u1 = false, u2 = false, u3 = false, u4 = false;
    // The array holds pointers into this object, so writing through it changes the bound members.
    // It is valid only as long as the object itself.
    std::array<QString*, 5> labels() { return {&l0, &l1, &l2, &l3, &l4}; }
    std::array<bool*, 5> inUse() { return {&u0, &u1, &u2, &u3, &u4}; }
};

using ItemSlots = std::array<int16_t, kEdListCustomFieldSlots>;

// The display slots of the items' custom fields: the fields shown, in display order (-1 when none).
ItemSlots itemSlots(const ItemsEdList* list) {
    ItemSlots slots;
    slots.fill(-1);
    // The display order is kept in view 0 of the list, whichever view the form was opened from.
    // writeCustomDefinitions stores its new slots in the same place.
    const EdListView* v = list->View(0);
    for (size_t slot = 0; slot < kCustomFields; ++slot) {
        const int16_t k = v ? v->customFields[slot] : int16_t(-1);
        // A number outside 0 to 4 becomes -1, so callers can use any non-negative slot directly as
        // an index into the five values and labels.
        slots[slot] = k >= 0 && k < int16_t(kCustomFields) ? k : int16_t(-1);
    }
    return slots;
}

// Null when no company store is open or its utility connection is of another kind. Callers test
// this before touching the dictionary.
store::TFCoreDataAccess* documentAccess() {
    EdListDocumentStore* store = EdListCurrentStore();
    auto* c = store ? dynamic_cast<EdListCompanyConnection*>(&store->utilityConnection()) : nullptr;
    return c ? &c->access() : nullptr;
}

// Writes the changed labels and the new display slots in one store transaction; the view's slots change
// only once it committed.
bool writeCustomDefinitions(ItemsEdList* list, const std::array<QString, kCustomFields>& labels,
                            const std::array<bool, kCustomFields>& changed, const ItemSlots& slots) {
    // Both the store and its data access are needed; without them nothing is started and the
    // caller reports the failure.
    EdListDocumentStore* store = EdListCurrentStore();
    store::TFCoreDataAccess* access = documentAccess();
    if (!store || !access) {
        return false;
    }
    store::BeginTransaction(*access);
    bool written = true;
    // Stops at the first label that cannot be written. An unchanged label counts as written, so
    // just the edited ones reach the dictionary.
    for (size_t n = 0; n < kCustomFields && written; ++n) {
        written = !changed[n] || CustomDictChangeLabel(*access, kItemsListID, labels[n], int(n));
    }
    written = written && ELWriteCustFields(store, list, 0, slots);
    // The transaction is ended on failure too, with written telling it how the work went. The
    // result is combined with written again because ending a failed transaction without an error
    // must not count as a commit.
    const bool committed = !store::EndTransaction(*access, written).isSet() && written;
    if (committed) {
        list->View(0)->customFields = slots;
    } else {
        // A label renamed in memory before the failure: the stored dictionary is read again.
        CustomDictInitMod(*access);
    }
    return committed;
}

// The definition window (form 14710); true when definitions changed and were stored.
bool DefineCustomItemFieldsProc(FormWinType* owner, ItemsEdList* list) {
    // The state before the window opens is kept to find out afterwards what really changed, and to
    // put back a label when a rename is declined.
    const ItemSlots before = itemSlots(list);
    CustomDefs defs;
    std::array<QString, kCustomFields> oldLabels;
    std::array<bool, kCustomFields> oldInUse{};
    for (size_t n = 0; n < kCustomFields; ++n) {
        oldLabels[n] = CustomDictGetLabel(kItemsListID, int(n));
        // A field is in use when some display slot names it; with slots 0, 2, -1 the fields 0 and
        // 2 are ticked.
        oldInUse[n] = std::find(before.begin(), before.end(), int16_t(n)) != before.end();
        *defs.labels()[n] = oldLabels[n];
        *defs.inUse()[n] = oldInUse[n];
    }
    FormBuildArgs args;
    const std::array<QString CustomDefs::*, 5> labelMembers = {
        &CustomDefs::l0, &CustomDefs::l1, &CustomDefs::l2, &CustomDefs::l3, &CustomDefs::l4};
    const std::array<bool CustomDefs::*, 5> useMembers = {&CustomDefs::u0, &CustomDefs::u1, &CustomDefs::u2,
                                                          &CustomDefs::u3, &CustomDefs::u4};
    // One label and one box alternate for each field, and the binding order has to stay in step
    // with the form's objects.
    for (size_t n = 0; n < kCustomFields; ++n) {
        args.tag(2).binder(FODataBinder::dataBinderWithData(labelMembers[n], QStringLiteral("label"), 30));
        args.tag(6).binder(FODataBinder::dataBinderWithData(useMembers[n], QStringLiteral("inUse")));
    }
    int32_t result = 0;
    // The procedure captures the locals by reference. That holds because FormWinCreate runs the
    // window to its end before returning, and result and defs are read right after it.
    FormWinProc proc = [&](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                           FormWord) -> FormWord {
        switch (message) {
        case kFWRunning:
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
            return 0;
        case kFMObjChanged: {
            if (id >= kDefineUseFirst && id < kDefineUseFirst + int16_t(kCustomFields)) {
                // Object numbers turn into field indexes by subtraction: box 14733 is field 2.
                const size_t n = size_t(id - kDefineUseFirst);
                store::TFCoreDataAccess* access = documentAccess();
                // A field a form style prints stays in use.
                if (!*defs.inUse()[n] && access &&
                    CustomDictFieldOnForm(*access, kItemsListID, kItemEntryBase + int(n), -1, QString())) {
                    FormWinWarnMsg(form, id, kWarnGroup, kWarnCustomOnForm);
                    *defs.inUse()[n] = true;
                    FormWinRefreshObj(form, id);
                }
            } else if (id >= kDefineLabelFirst && id < kDefineLabelFirst + int16_t(kCustomFields)) {
                const size_t n = size_t(id - kDefineLabelFirst);
                QString& label = *defs.labels()[n];
                // Renaming asks for confirmation only if the field was in use and had a label when
                // the window opened. Any answer other than the first puts the old label back,
                // while a new or unused field can be named freely.
                if (oldInUse[n] && !oldLabels[n].isEmpty() && label != oldLabels[n] &&
                    OneTimeMessage(kRenameInUseMsg, FormWinGetWindow(form)) != kOneTimeFirst) {
                    label = oldLabels[n];
                    FormWinRefreshObj(form, id);
                }
            }
            return 0;
        }
        case kFMValidateForm:
            // A label of blanks counts as missing. Returning 1 refuses OK, with the warning placed
            // on the label that needs text.
            for (size_t n = 0; n < kCustomFields; ++n) {
                if (*defs.inUse()[n] && defs.labels()[n]->trimmed().isEmpty()) {
                    FormWinWarnMsg(form, int16_t(kDefineLabelFirst + n), kWarnGroup, kWarnCustomNoLabel);
                    return 1;
                }
            }
            return 0;
        case kFMIsDirty:
            // OK always checks the definitions: a field in use without a label is never stored.
        case kFMAskSave:
            return 1;
        default:
            return 0;
        }
    };
    FormWinCreate(nullptr, kDefineFieldsForm, std::move(proc), FormDataRef::of(&defs), 0,
                  FormWinGetWindow(owner), 0, 0, &defs, true, &result, std::move(args));
    // Anything but OK drops the copies, and the stored definitions stay as they were.
    if (result != kOKButtonID) {
        return false;
    }
    std::array<QString, kCustomFields> labels;
    std::array<bool, kCustomFields> changed{};
    ItemSlots slots;
    slots.fill(-1);
    size_t shown = 0;
    bool any = false;
    // Labels are compared and stored without surrounding blanks, so adding a trailing space is not
    // a change. The slots are packed in field order: with fields 1 and 3 in use they become 1, 3
    // and then -1 for the rest.
    for (size_t n = 0; n < kCustomFields; ++n) {
        labels[n] = defs.labels()[n]->trimmed();
        changed[n] = labels[n] != oldLabels[n];
        any = any || changed[n] || *defs.inUse()[n] != oldInUse[n];
        if (*defs.inUse()[n]) {
            slots[shown++] = int16_t(n);
        }
    }
    // OK without a real change writes nothing and shows no message.
    if (!any) {
        return false;
    }
    OneTimeMessage(kDefinitionsChangedMsg, FormWinGetWindow(owner));
    if (!writeCustomDefinitions(list, labels, changed, slots)) {
        TFWarnMsg(
            AppServices::localizedString(QStringLiteral("The custom field definitions could not be saved.")),
            FormWinGetWindow(owner));
        return false;
    }
    return true;
}

// Edits the item's custom values in a modal window. The values are held twice: data is indexed by
// field and values by display slot, and scatter and gather copy between them using the current
// slots.
void ShowCustomFieldsProc(FormWinType* owner, ItemsEdList* list, IEdit& edit) {
    ItemSlots slots = itemSlots(list);
    // The window opens even when no field is defined, since its define button is the way to create
    // one.
    if (std::all_of(slots.begin(), slots.end(), [](int16_t k) { return k < 0; })) {
        OneTimeMessage(kNoCustomFieldsMsg, FormWinGetWindow(owner));
    }
    // The values by field while the window runs: a redefinition shows them in their new slots.
    std::array<QString, kCustomFields> data = edit.custFieldData;
    CustomValues values;
    QString* fields[] = {&values.v0, &values.v1, &values.v2, &values.v3, &values.v4};
    // Fills the boxes from the field values. With slots 1 and 3, the first box shows data[1], the
    // second data[3], and the others are emptied.
    const auto scatter = [&] {
        for (size_t slot = 0; slot < kCustomFields; ++slot) {
            *fields[slot] = slots[slot] >= 0 ? data[size_t(slots[slot])] : QString();
        }
    };
    // Takes the boxes back into the field values. Fields without a slot are not touched, so a
    // value of a field no longer displayed is kept and not blanked.
    const auto gather = [&] {
        for (size_t slot = 0; slot < kCustomFields; ++slot) {
            if (slots[slot] >= 0) {
                data[size_t(slots[slot])] = *fields[slot];
            }
        }
    };
    scatter();
    // An unnamed item gets a title of its own, as there is no name to append.
    const QString title =
        edit.name.isEmpty() ? GetIndNSString(kCustomTitles, 2) : GetIndNSString(kCustomTitles, 1) + edit.name;
    FormBuildArgs args;
    for (auto member :
         {&CustomValues::v0, &CustomValues::v1, &CustomValues::v2, &CustomValues::v3, &CustomValues::v4}) {
        args.tag(2).binder(FODataBinder::dataBinderWithData(member, QStringLiteral("value"), 30));
    }
    // Shows a label and a field for each slot that is in use and hides the others. It runs at the
    // start and again after a redefinition, when the number of fields or their order may have
    // changed.
    const auto layOut = [&](FormWinType* form) {
        for (size_t slot = 0; slot < kCustomFields; ++slot) {
            const int16_t label = int16_t(kCustomLabelFirst + slot);
            const int16_t field = int16_t(kCustomFieldFirst + slot);
            show(form, label, slots[slot] >= 0);
            show(form, field, slots[slot] >= 0);
            if (slots[slot] >= 0) {
                FormWinSetObjTitle(form, label, CustomDictGetLabel(kItemsListID, slots[slot]));
            }
        }
    };
    int32_t result = 0;
    FormWinProc proc = [&](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                           FormWord) -> FormWord {
        switch (message) {
        case kFWInit:
            FormWinSetTitle(form, title);
            layOut(form);
            return 0;
        case kFWRunning:
            FormMgrSelectFirstObj(FormWinGetMgr(form), 0, kFocusTypeMove);
            return 0;
        case kFMObjCommand:
            // The current field is validated first, so text still being typed is included or
            // refused before the definitions change.
            if (id == kCustomDefineButton && FormWinValidateCurObj(form, true, true)) {
                // Must come before the definition window, because gather needs the old slots.
                // Afterwards the new slots are loaded and the values spread again, which moves
                // each typed value along with its field.
                gather();
                if (DefineCustomItemFieldsProc(form, list)) {
                    slots = itemSlots(list);
                    scatter();
                    layOut(form);
                    refreshAll(form);
                }
            }
            return 0;
        case kFMAskSave:
            return 1;
        default:
            return 0;
        }
    };
    FormWinCreate(nullptr, kCustomFieldsForm, std::move(proc), FormDataRef::of(&values), 0,
                  FormWinGetWindow(owner), 0, 0, &values, true, &result, std::move(args));
    // Cancel discards the typed values, but definitions stored through the define button remain,
    // as they were committed in their own transaction.
    if (result != kOKButtonID) {
        return;
    }
    gather();
    for (size_t k = 0; k < kCustomFields; ++k) {
        edit.custFieldData[k] = data[k];
    }
}

// Handles buttons and boxes that act at once. For the deposit choices it only opens or closes the
// account field; objectChanged records the choice itself.
void command(FormWinType* form, ItemsEdList* list, IEdit& edit, int16_t object) {
    switch (object) {
    case kItemFormTwoSided:
        // The two-sided box changes the frame and the labels, so the form is laid out again from
        // the edit's new state.
        SetItemDefaults(list, connectionOf(form), edit, editedRecNum(list, form));
        SetItemForm(form, list, editedRecNum(list, form));
        break;
    case kItemFormDepositTo:
        FormWinEnableObj(form, kItemFormDepositAccnt);
        break;
    case kItemFormUndeposited:
        FormWinDisableObj(form, kItemFormDepositAccnt);
        break;
    case kItemFormCustomFields: {
        EdListConnection* c = connectionOf(form);
        // In multi-user mode the custom fields window is not opened at all, and a note says why.
        if (c && c->isMultiUser()) {
            TFStandardNoteAlert alert(AppServices::localizedString(QStringLiteral("noAccessInMUTitle")),
                                      AppServices::localizedString(QStringLiteral("noAccessInMUText")));
            alert.SetOKButtonString(AppServices::localizedString(QStringLiteral("OK")));
            alert.SetSheetParent(FormWinGetWindow(form));
            alert.DoDialog();
            break;
        }
        ShowCustomFieldsProc(form, list, edit);
        break;
    }
    default:
        break;
    }
}

// A pop-up choice about to be taken; true refuses it.
bool refuseChoice(FormWinType* form, ItemsEdList* list, IEdit& edit, int16_t object, intptr_t value) {
    // Called before the choice is stored, so edit.type still holds the old type and value the new
    // one.
    const int16_t recNum = editedRecNum(list, form);
    EdListConnection* c = connectionOf(form);
    if (object == kItemFormType) {
        const int16_t type = int16_t(value);
        const Item* stored = recNum > 0 ? list->Entry(recNum, c) : nullptr;
        // An item that has sub-items keeps its type. The pop-up and the form's layout are restored
        // to the old type along with the warning.
        if (stored && type != edit.type && EdListGetChildCount(c, list, recNum, false) > 0) {
            FormWinRefreshObj(form, kItemFormType);
            FormWinWarnMsg(form, kItemFormName, kWarnGroup, kWarnTypeWithSubs);
            SetItemForm(form, list, recNum);
            return true;
        }
        // Turning a stored item into an inventory part needs the user's consent; declining it
        // refuses the choice. Other type changes, and any type for a new item, pass without a
        // question.
        if (stored && stored->type != kItemInventoryPart && type == kItemInventoryPart &&
            !FormWinConfirmMsg(form, kItemFormType, 11, 13)) {
            return true;
        }
        return false;
    }
    if (object == kItemFormDepositAccnt) {
        // Payments may not be deposited to a receivables account. The undeposited funds account is
        // refused as well, since it has its own button; an empty choice of 0 is let through.
        const int16_t accnt = int16_t(value);
        AccntsEdList* accounts = gpAccntList();
        const Accnt* a = accounts ? accounts->Account(accnt, c) : nullptr;
        if (a && a->type == kAccntAR) {
            FormWinWarnMsg(form, kItemFormDepositAccnt, kWarnGroup, kWarnDepositAR);
            return true;
        }
        if (accnt != 0 && accnt == AccntFindSpecial(c, kItemSpecialUndepFunds)) {
            FormWinWarnMsg(form, kItemFormDepositAccnt, kWarnGroup, kWarnDepositUndeposited);
            return true;
        }
    }
    return false;
}

// The meaning of p1 to p3 depends on the message. Opening has no form yet and a field exit passes
// it in p3, so both are handled before p1 is read as the form. Without a list or an edit the
// answer is 0.
intptr_t formProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    ItemsEdList* list = gpItemList();
    if (!list) {
        return 0;
    }
    if (message == kEdProcOpenEditForm) {
        return openForm(list, view, arg<const EdListExtra>(p1), arg<QObject>(p2), p3 != 0);
    }
    if (message == kEdProcFieldExit) {
        FormWinType* form = formOf(p3);
        IEdit* edit = form ? editOf(list, form) : nullptr;
        // Takes away the format that a new item's type field received when the form was created.
        if (edit && int16_t(p1) == kItemFormType) {
            FormWinClearObjFormat(form, kItemFormType, 2);
        }
        // The form manager takes a redirection as the complement of the object's number.
        const int16_t next = edit ? SetNextField(*edit, int16_t(p1), int32_t(p2)) : int16_t(0);
        // Object 915 is returned as -916, its complement. Zero has to stay zero, because it means
        // the usual order applies and its complement would be -1.
        return next != 0 ? intptr_t(~next) : 0;
    }
    FormWinType* form = formOf(p1);
    IEdit* edit = form ? editOf(list, form) : nullptr;
    if (!edit) {
        return 0;
    }
    const int16_t recNum = editedRecNum(list, form);
    switch (message) {
    case kEdProcFormObjectChanged:
        objectChanged(form, list, *edit, int16_t(p2));
        return 0;
    case kEdProcFormCommand:
        command(form, list, *edit, int16_t(p2));
        return 0;
    case kEdProcFormCreated:
        // The layout comes before the defaults here, and the refresh at the end shows what the
        // defaults have set.
        setTitle(form, recNum == 0);
        SetItemForm(form, list, recNum);
        SetItemSub(form, *edit);
        SetItemDefaults(list, connectionOf(form), *edit, recNum);
        if (recNum == 0) {
            FormWinAddObjFormat(form, kItemFormType, 2);
        }
        refreshAll(form);
        return 0;
    case kEdProcFormReset: {
        setTitle(form, recNum == 0);
        const EdListView* v = viewOf(list, form);
        // A form going on to another new item gets a freshly filled edit. It is left alone while a
        // save is running or when the edit has already been filled, as filling again would replace
        // its contents.
        if (recNum == 0 && v && !v->saving && !v->editItemFilled) {
            list->FillEdit(connectionOf(form), 0, 0, *edit);
            // Filling the edit makes it necessary to repeat the steps openForm took before
            // binding.
            edit->formBound = true;
            edit->GiveFormAmounts();
        }
        // The stored type may differ after a save, so the list of types is rebuilt before the
        // layout.
        resetTypePick(form, list, *edit, recNum);
        SetItemForm(form, list, recNum);
        refreshAll(form);
        return 0;
    }
    case kEdProcFormNotice: {
        // A changed item: the one edited restarts the form, a tax item updates the groups' rates.
        const auto* notify = arg<const FormNotify>(p3);
        if (p2 == 11 && notify && notify->lData1 == kItemsListID) {
            const int16_t changed = int16_t(notify->lData2);
            if (changed == recNum && recNum > 0) {
                FormWinRestart(form, 0);
            } else if (ItemGet(changed) == kItemSalesTax) {
                UpdateTaxGroupsWithItem(list, connectionOf(form), changed);
            }
        }
        return 0;
    }
    case kEdProcFieldCheck:
        // The object in the low half, the value about to be taken in the high half.
        return refuseChoice(form, list, *edit, int16_t(p2 & 0xFFFF), int16_t((p2 >> 16) & 0xFFFF)) ? 1 : 0;
    default:
        return 0;
    }
}

// ---- Member grids -------------------------------------------------------------------------------------

IEdit* gridEdit(ItemsEdList* list, int16_t view) {
    // The edit is looked up from the view for every message, so the grids do not hold on to a
    // pointer that could be replaced. Null makes the table procedures answer without doing
    // anything.
    const EdListView* v = list ? list->View(view) : nullptr;
    return v ? dynamic_cast<IEdit*>(v->editItem) : nullptr;
}

// The table passes its row buffer as a plain word; this turns it back into a row and can give
// null.
ItemTable* rowOf(FormWord buffer) {
    return TableRowOf<ItemTable>(intptr_t(buffer));
}

ItemTable* openRow(PeloraTable* table) {
    // The row the table currently has open for editing, or null when there is none. It is the
    // table's buffer, so changes have to be copied to edit.rows to be kept.
    return table && table->hElementData ? table->hElementData->ref().as<ItemTable>() : nullptr;
}

// Clamped to the size of the member array, so the loops and the row limit hold even with a count
// out of range.
int16_t rowCount(const IEdit& edit) {
    return int16_t(std::clamp<int>(edit.subCount, 0, kItemMaxMembers));
}

// kValidateChoice's words: the column and the warn flag in p, the chosen value behind q.
struct ChoiceArgs {
    // Column numbers follow the order of the bindings given in kBuild. The value pointer may be
    // null and is tested before use.
    int16_t column;
    bool warn;
    const FormFieldValue* value;
};
ChoiceArgs choiceOf(FormWord p, FormWord q) {
    // A p of 0x00010002 means column 2 with warnings on.
    return {int16_t(p & 0xFFFF), ((p >> 16) & 0xFFFF) != 0, reinterpret_cast<const FormFieldValue*>(q)};
}

// The row answers of the two member tables: the count, reading and storing a row (a filled row past the
// count extends it) and the empty row. Nothing for the other messages; `stored` tells a row was stored.
std::optional<FormWord> memberRowAnswer(IEdit& edit, int16_t message, FormWord p, FormWord q, bool& stored) {
    // The count is taken before the message is handled, so storing compares the row with the count
    // as it was.
    const int16_t n = rowCount(edit);
    switch (message) {
    case TableMsg::kRowCount:
        return n;
    case TableMsg::kReadRow:
        // Rows outside the array are ignored, and so is a null buffer; the answer is 0 either way.
        if (ItemTable* r = rowOf(q); r && p >= 0 && p < kItemMaxMembers) {
            *r = edit.rows[size_t(p)];
        }
        return 0;
    case TableMsg::kStoreRow:
        if (const ItemTable* r = rowOf(q); r && p >= 0 && p < kItemMaxMembers) {
            edit.rows[size_t(p)] = *r;
            // With 3 members, a filled row 3 raises the count to 4. An empty row stored there
            // leaves it at 3, so the blank line at the end of the grid is not counted.
            if (p >= n && r->item != 0) {
                edit.subCount = int16_t(p + 1);
            }
            stored = true;
        }
        return 0;
    case TableMsg::kRowEmpty:
        if (const ItemTable* r = rowOf(q)) {
            // A row is empty when it names no item, whatever its other columns hold.
            return r->item == 0 ? 1 : 0;
        }
        return 0;
    default:
        return std::nullopt;
    }
}

// Opens a gap of empty rows. It answers 1 when done or when there is nothing to insert, and 0 when
// the rows would not fit, in which case nothing is changed.
FormWord insertRows(IEdit& edit, FormWord row, FormWord count, bool warn) {
    const int n = rowCount(edit);
    if (row < 0 || count <= 0) {
        return 1;
    }
    if (n + count > kItemMaxMembers) {
        if (warn) {
            TFWarnMsg(kItemWarnTooManyMembers);
        }
        return 0;
    }
    // A row beyond the last member means appending, so no gap is left between the members and the
    // new rows.
    const int at = int(std::min<FormWord>(row, n));
    // Moves from the end down, so that no row is overwritten before it has been copied. With 4
    // members and 2 rows inserted at 1, rows 3, 2 and 1 go to 5, 4 and 3, and rows 1 and 2 are
    // then emptied.
    for (int r = n - 1 + int(count); r >= at + int(count); --r) {
        edit.rows[size_t(r)] = edit.rows[size_t(r - count)];
    }
    for (int r = at; r < at + int(count); ++r) {
        edit.rows[size_t(r)] = ItemTable();
    }
    edit.subCount = int16_t(n + count);
    return 1;
}

// Closes the gap after removing rows. A row outside the members is answered with 1 and changes
// nothing.
FormWord deleteRows(IEdit& edit, FormWord row, FormWord count) {
    const int n = rowCount(edit);
    if (row < 0 || row >= n) {
        return 1;
    }
    // Cut to the members that exist: deleting 4 rows from row 3 of 5 removes 2 and leaves a count
    // of 3.
    const int k = int(std::min<FormWord>(count, n - row));
    // Here the copying runs upwards, as the rows move towards the start. It covers the whole array
    // and the loop after it empties the freed end, so no deleted member remains as a second copy.
    for (int r = int(row); r + k < kItemMaxMembers; ++r) {
        edit.rows[size_t(r)] = edit.rows[size_t(r + k)];
    }
    for (int r = kItemMaxMembers - k; r < kItemMaxMembers; ++r) {
        edit.rows[size_t(r)] = ItemTable();
    }
    edit.subCount = int16_t(n - k);
    return 1;
}

// An unknown item or one without a price gives a default amount, which the quantity check then
// receives in place of a price.
BalType memberPrice(ItemsEdList* list, int16_t item) {
    const Item* member = list->Entry(item);
    return member ? amountOf(member->salesPrice) : BalType();
}

// The quantity column of a member row is editable for sellable types unless their price or cost is a
// percentage, never for subtotals, discounts, payments and tax items.
void setupGroupRow(PeloraTable* table, ItemsEdList* list, int16_t item) {
    const Item* member = list->Entry(item);
    // An item that cannot be found, as in a row still without one, leaves the column open.
    bool qty = true;
    if (member) {
        const int16_t t = member->type;
        if (t == kItemSubtotal || t == kItemDiscount || t == kItemPayment || t == kItemSalesTax) {
            qty = false;
        } else if (isSalesType(t) || t == kItemInventoryPart) {
            // A percentage has no fixed amount to multiply, so a sellable item priced or costed
            // that way gets no quantity.
            qty = !amountOf(member->salesPrice).IsPercent() && !amountOf(member->unitCost).IsPercent();
        }
    }
    if (qty) {
        TableEnableColumn(table, 2);
    } else {
        TableDisableColumn(table, 2, true);
    }
}

} // namespace

// ---- Public -------------------------------------------------------------------------------------------

void ItemFormInstall() {
    // Makes formProc the procedure behind the item form. Calling it again assigns the same
    // function and does no harm.
    ItemFormProc() = formProc;
}

namespace {
// Exists for its initialiser, which installs the procedure while static objects are set up; the
// value itself only gives the lambda something to initialise.
const bool installed = [] {
    ItemFormInstall();
    return true;
}();
} // namespace

// Maps the type to the frame that SetItemForm uses to place and show the objects. The types
// without a case of their own share two frames, told apart by isPassedThru.
int16_t ItemFormFrame(const IEdit& edit) {
    switch (edit.type) {
    case kItemInventoryPart:
        return kItemFrameInventory;
    case kItemSubtotal:
        return kItemFrameSubtotal;
    case kItemGroup:
        return kItemFrameGroup;
    case kItemDiscount:
        return kItemFrameDiscount;
    case kItemPayment:
        return kItemFramePayment;
    case kItemSalesTax:
        return kItemFrameTaxItem;
    case kItemSalesTaxGroup:
        return kItemFrameTaxGroup;
    default:
        return edit.isPassedThru ? kItemFrameTwoSided : kItemFrameOneSided;
    }
}

// Builds the list of types to offer. Mode 0 stops before subtotal, mode 1 leaves out the tax
// types, and mode 2 offers both, with the tax types depending on hideTaxTypes and the sales tax
// preference. Null means the list could not be created, and the error has then been reported.
std::unique_ptr<PickList> ItemBuildTypePick(int16_t mode, bool inventoryForced, bool hideTaxTypes) {
    auto pick = NewPickList();
    if (!pick) {
        TF_ERROR(kTypePickError, 0, 1);
        return nullptr;
    }
    const bool salesTax = prefs().salesTaxEnabled();
    for (int16_t type = 0; type < kItemTypeCount; ++type) {
        if (type == kItemAssembly || type == kItemFixedAsset) {
            continue;
        }
        // Offered when the preference is on, or when an item that is or belongs to an inventory
        // part needs its own type in the list.
        if (type == kItemInventoryPart && !inventoryForced && !prefs().inventory()) {
            continue;
        }
        if (mode == 0 && type >= kItemSubtotal) {
            continue;
        }
        if ((type == kItemSalesTax || type == kItemSalesTaxGroup) &&
            (mode == 1 || (hideTaxTypes && !salesTax))) {
            continue;
        }
        // The type number is the entry's value, so the choice goes straight into edit.type without
        // translation.
        pick->AddItem(type, ItemTypeName(type));
    }
    return pick;
}

std::unique_ptr<PickList> ItemLoadTypePick(ItemsEdList* list, int16_t item, bool inventoryForced) {
    // A new item takes the type from the list's element 0, and counts as a service when there is
    // no entry.
    const Item* entry = list && item > 0 ? list->Entry(item) : (list ? list->GetElement(0) : nullptr);
    const int16_t t = entry ? entry->type : int16_t(kItemService);
    const bool existing = item > 0;
    // A stored non-inventory part or other charge may change type, but only among those before
    // subtotal. Other stored items get the long list with the tax types in it, even with sales tax
    // off, so that a stored tax item still finds its type.
    const bool limited = existing && (t == kItemNonInventoryPart || t == kItemOtherCharge);
    const bool hideTax = !existing || limited;
    return ItemBuildTypePick(limited ? 0 : 2, t == kItemInventoryPart || inventoryForced, hideTax);
}

// Fills the fields of an item that becomes an inventory part and returns the stored type, or the
// inventory type for a new item.
int16_t SetItemDefaults(ItemsEdList* list, EdListConnection* c, IEdit& edit, int16_t item) {
    const Item* entry = list && item > 0 ? list->Entry(item, c) : nullptr;
    const int16_t current = entry ? entry->type : int16_t(kItemInventoryPart);
    // Other types need no defaults here, and an item already stored as an inventory part keeps its
    // accounts and quantities. This makes it harmless to call after any command or type change.
    if (edit.type != kItemInventoryPart || (entry && entry->type == kItemInventoryPart)) {
        return current;
    }
    edit.openingQtyDate = GetSystemDate();
    edit.invAccnt = AccntFindSpecial(c, kSpecialInventoryAsset);
    edit.cogsAccnt = AccntFindSpecial(c, kSpecialCogs);
    edit.reorderPoint = QuantityType();
    edit.qtyOnHand.SetZeroQty();
    edit.mIsHidden = false;
    return current;
}

void SetItemSub(FormWinType* form, const IEdit& edit) {
    enable(form, kItemFormParent, edit.isSubItem);
}

// Lays the whole form out again from edit.type and the flags. It can run many times on one form,
// so it first sets common formats and then lets the type change them; formats of the previous type
// would otherwise remain.
void SetItemForm(FormWinType* form, ItemsEdList* list, int16_t item) {
    IEdit* editPtr = editOf(list, form);
    if (!form || !editPtr) {
        return;
    }
    IEdit& edit = *editPtr;
    const int16_t type = edit.type;
    const bool isNew = item <= 0;
    SetItemSub(form, edit);
    FormWinAddObjFormat(form, kItemFormPrice, kFmt16);
    FormWinClearObjFormat(form, kItemFormPrice, kFmt256 | kFmt4);
    FormWinAddObjFormat(form, kItemFormCost, kFmt1056);
    FormWinClearObjFormat(form, kItemFormCost, kFmt16 | kFmt4 | kFmt256);
    FormWinAddObjFormat(form, kItemFormReorder, kFmt2048);
    FormWinAddObjFormat(form, kItemFormOpeningQty, kFmt2048);
    FormWinAddObjFormat(form, 933, kFmt1024);
    FormWinAddObjFormat(form, kItemFormTotalValue, kFmt1024);
    // Hidden here and again after the repositioning, which works from the frame and knows nothing
    // of the sales tax preference.
    if (!prefs().salesTaxEnabled()) {
        FormWinHideObj(form, kItemFormTaxable);
        FormWinHideObj(form, kItemFormDiscountTaxable);
    }
    FormWinRefreshObj(form, kItemFormInactive);
    // A parent has the same type as its sub-item, so the view of that type is chosen, numbered one
    // above it. Inventory parts replace it with their own view below.
    defaultView(form, kItemFormParent, int16_t(type + 1));

    struct Labels {
        int16_t price, desc, accnt, name, twoSided, purchase, sales;
    };
    // Entries in the label strings, beginning with those of a plain item. A 0 clears the sales
    // label, while for the two-sided box and the purchase label it means their titles are left
    // alone.
    Labels l{20, 7, 6, 9, 0, 0, 0};
    const bool two = twoSided(edit);
    switch (type) {
    case kItemService:
    case kItemNonInventoryPart:
    case kItemOtherCharge:
        defaultView(form, kItemFormIncomeAccnt, kViewIncome);
        defaultView(form, kItemFormExpenseAccnt, kViewExpense);
        // Set before the two-sided labels replace the structure, because that assignment reads
        // l.twoSided to carry it over.
        l.twoSided = type == kItemService ? 17 : type == kItemNonInventoryPart ? 18 : 19;
        if (two) {
            l = {2, 4, 5, 9, l.twoSided, 21, 22};
            FormWinClearObjFormat(form, kItemFormPrice, kFmt16);
        } else if (type == kItemService) {
            l.price = 3;
        } else if (type == kItemOtherCharge) {
            // A finance charge takes the same price label as a service and an extra price format;
            // other charges use a label of their own.
            l.price = edit.special == kItemSpecialFinanceCharge ? 3 : 1;
            if (edit.special == kItemSpecialFinanceCharge) {
                FormWinAddObjFormat(form, kItemFormPrice, kFmt256);
            }
        }
        break;
    case kItemInventoryPart:
        defaultView(form, kItemFormIncomeAccnt, kViewIncome);
        defaultView(form, kItemFormAssetAccnt, kViewOtherCurrentAsset);
        defaultView(form, kItemFormExpenseAccnt, kViewCogs);
        defaultView(form, kItemFormParent, kItemViewInventory);
        l = {2, 4, 5, 9, 0, 23, 22};
        FormWinClearObjFormat(form, kItemFormPrice, kFmt16);
        break;
    case kItemGroup:
        l.name = 14;
        if (PeloraTable* grid = gridOf(form, kItemFormGroupGrid)) {
            TableSetDefaultColumnView(grid, 0, kViewGroupMembers);
            TableAddFieldFormat(grid, 2, kFmt2048);
        }
        break;
    case kItemDiscount:
        // A discount posts to the same field as income does, but picks from the expense accounts.
        defaultView(form, kItemFormIncomeAccnt, kViewExpense);
        l.price = 1;
        FormWinAddObjFormat(form, kItemFormPrice, kFmt12);
        break;
    case kItemSalesTax:
        l = {3, 7, 6, 10, 0, 0, 0};
        FormWinAddObjFormat(form, kItemFormPrice, kFmt264);
        break;
    case kItemSalesTaxGroup:
        l.name = 14;
        label(form, kItemFormTaxGroupTitle, 8);
        if (PeloraTable* grid = gridOf(form, kItemFormTaxGrid)) {
            TableSetDefaultColumnView(grid, 0, kViewTaxItems);
        }
        break;
    default:
        break;
    }
    // The frame's visibility last: format and view changes may show an object's viewer again.
    FormWinRepositionObjs(form, ItemFormFrame(edit), true);
    if (!prefs().salesTaxEnabled()) {
        FormWinHideObj(form, kItemFormTaxable);
        FormWinHideObj(form, kItemFormDiscountTaxable);
    }
    label(form, kItemFormPriceLabel, l.price);
    label(form, kItemFormDescLabel, l.desc);
    label(form, kItemFormAccntLabel, l.accnt);
    label(form, kItemFormNameLabel, l.name);
    // Set after the frame is placed, because fitToTitle changes the box's size to suit the new
    // title.
    if (l.twoSided) {
        label(form, kItemFormTwoSided, l.twoSided);
        fitToTitle(form, kItemFormTwoSided);
    }
    if (l.purchase) {
        label(form, kItemFormPurchaseLabel, l.purchase);
    }
    label(form, kItemFormSalesLabel, l.sales);

    if (type == kItemInventoryPart) {
        // A stored item that has just been turned into an inventory part has no quantities yet, so
        // it shows the opening fields like a new one.
        const bool opening = isNew || edit.becomesInventoryPart;
        for (int16_t id : kNewInvItemIDs) {
            show(form, id, opening);
        }
        for (int16_t id : kEditInvItemIDs) {
            show(form, id, !opening);
        }
        if (edit.becomesInventoryPart) {
            FormWinHideObj(form, kItemFormNext);
        }
    }
    if (type == kItemPayment) {
        // A new payment item starts from the remembered deposit settings. Recording a non-zero
        // choice stops later layouts from putting the preference back over what the user has
        // picked.
        if (isNew && edit.depositTypeChoice == 0) {
            edit.depositType = prefs().pmtItemDepositType();
            edit.depositTypeChoice = uint8_t(edit.depositType);
            edit.postAccnt = prefs().defaultDepositAccnt();
        }
        // The account is the user's own only for deposit type 1. Otherwise the field shows the
        // default account and is closed.
        if (edit.depositType != 1) {
            edit.postAccnt = prefs().defaultDepositAccnt();
        }
        enable(form, kItemFormDepositAccnt, edit.depositType == 1);
    }
    FormWinInval(form);
}

// Gives the object to go to when the normal order would lead into objects the current frame does
// not show, or 0 to keep that order. It reads the edit and changes nothing.
int16_t SetNextField(const IEdit& edit, int16_t object, int32_t key) {
    int16_t back = 0;
    int16_t forward = 0;
    // Where these objects lead depends on the type. From 912 in a group, Tab goes to 924 and
    // back-tab to 902; in a one-sided service they go to 915 and 950.
    if (object >= 911 && object <= 913) {
        switch (edit.type) {
        case kItemSubtotal:
            back = 902, forward = 51;
            break;
        case kItemGroup:
            back = 902, forward = 924;
            break;
        case kItemDiscount:
            back = 904, forward = 915;
            break;
        case kItemPayment:
            back = 902, forward = 920;
            break;
        case kItemInventoryPart:
            back = 910, forward = 915;
            break;
        case kItemSalesTax:
        case kItemSalesTaxGroup:
            return 0;
        default:
            back = edit.isPassedThru ? 910 : 950, forward = 915;
            break;
        }
    } else if (object >= 905 && object <= 907) {
        // This range is redirected just for inventory parts and two-sided items, both of which go
        // on to 908 with Tab.
        if (edit.type == kItemInventoryPart) {
            back = 904, forward = 908;
        } else if (edit.type <= kItemOtherCharge && edit.isPassedThru) {
            back = 950, forward = 908;
        } else {
            return 0;
        }
    } else {
        return 0;
    }
    if (key == kKeyTab) {
        return forward;
    }
    if (key == kKeyBackTab) {
        return back;
    }
    // Return and the previous-object keys move by one object number, so 911 leads to 912 or 910.
    // They get this far only for the objects and types accepted above.
    if (key == kKeyReturn || key == kKeyReturnCode) {
        return int16_t(object + 1);
    }
    if (key == kKeyPrevCode || key == kKeyPrevCode2) {
        return int16_t(object - 1);
    }
    return 0;
}

FormWord GroupItemTableProc(ItemsEdList* list, int16_t view, PeloraTable* table, int16_t message, FormWord p,
                            FormWord q) {
    IEdit* edit = gridEdit(list, view);
    if (!edit) {
        return 0;
    }
    bool stored = false;
    // The shared row messages are answered first. A group has no total to keep, so the stored flag
    // is not used here as it is for taxes.
    if (const std::optional<FormWord> answer = memberRowAnswer(*edit, message, p, q, stored)) {
        return *answer;
    }
    switch (message) {
    case TableMsg::kValidateChoice: {
        const auto [column, warn, value] = choiceOf(p, q);
        const ItemTable* r = openRow(table);
        // A group may not contain another group. Returning 1 refuses the choice even when warn is
        // off; the flag controls just the message.
        if (column == 0 && value) {
            const auto* v = std::get_if<int32_t>(value);
            const Item* member = v ? list->Entry(int16_t(*v)) : nullptr;
            if (member && member->type == kItemGroup) {
                if (warn) {
                    TFWarnMsg(kWarnGroupInGroup);
                }
                return 1;
            }
        }
        // The quantity is checked against the price of the item in the open row, so the item has
        // to be chosen before its quantity can be judged.
        if (column == 2 && value && r) {
            const auto* v = std::get_if<BalType>(value);
            if (v && !ItemGroupQtyAllowed(*v, memberPrice(list, r->item))) {
                if (warn) {
                    TFWarnMsg(kWarnGroupAmount);
                }
                return 1;
            }
        }
        return 0;
    }
    case TableMsg::kValueChanged:
        // Another item in the row brings its own description and clears the quantity, which
        // belonged to the previous item. The quantity column is opened or closed to match the new
        // item.
        if (ItemTable* r = openRow(table); r && int16_t(q) == 0) {
            const Item* member = list->Entry(r->item);
            r->desc = member ? member->desc : QString();
            r->groupQty = QuantityType();
            setupGroupRow(table, list, r->item);
        }
        // The grid reads the row back after a change: the buffer holds it from now on.
        if (const ItemTable* r = openRow(table); r && p >= 0 && p < kItemMaxMembers) {
            edit->rows[size_t(p)] = *r;
            TableRedrawRow(table, int32_t(p));
        }
        return 0;
    case TableMsg::kRowOpened:
        // The stored row is used to set the column, since each row can hold an item of a different
        // kind.
        if (p >= 0 && p < kItemMaxMembers) {
            setupGroupRow(table, list, edit->rows[size_t(p)].item);
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertRows(*edit, p, q, true);
    case TableMsg::kDeleteRows:
        return deleteRows(*edit, p, q);
    case TableMsg::kBuild: {
        // The order sets the column numbers used elsewhere: 0 is the item, 1 the description and 2
        // the quantity. Keep them in step with the column tests and setupGroupRow.
        const int16_t failed = TableSetOffsets(table, int32_t(p),
                                               {{16, bindRow(&ItemTable::item, "item")},
                                                {79, bindRow(&ItemTable::desc, "desc")},
                                                {18, bindRow(&ItemTable::groupQty, "groupQty")}});
        if (failed == 0) {
            TableSetDefaultColumnView(table, 0, kViewGroupMembers);
        }
        return failed;
    }
    default:
        return 0;
    }
}

FormWord TaxItemTableProc(ItemsEdList* list, int16_t view, PeloraTable* table, int16_t message, FormWord p,
                          FormWord q) {
    IEdit* edit = gridEdit(list, view);
    if (!edit) {
        return 0;
    }
    // Adds up the members' rates: 5% and 2.25% give 7.25%. The sum goes to priceField, which the
    // footer shows, and to salesPrice as the item's amount. Rows without an item are passed over,
    // so the loop can cover the whole array.
    const auto groupRate = [&] {
        BalType rate = QntyCreate(kBalPositive, 0, 0, true);
        for (const ItemTable& row : edit->rows) {
            if (row.item != 0) {
                rate = BalAdd(rate, row.rate);
            }
        }
        edit->priceField = rate;
        edit->salesPrice = RecordAmounts::make(rate);
        TableFtrDataChanged(table, kTaxFooterRate);
    };
    bool stored = false;
    if (const std::optional<FormWord> answer = memberRowAnswer(*edit, message, p, q, stored)) {
        // A stored row may have changed its item or rate, so the total is worked out again before
        // the answer is returned.
        if (stored) {
            groupRate();
        }
        return *answer;
    }
    switch (message) {
    case TableMsg::kValidateChoice: {
        const auto [column, warn, value] = choiceOf(p, q);
        const auto* v = value ? std::get_if<int32_t>(value) : nullptr;
        if (column != 0 || !v || *v == 0) {
            return 0;
        }
        // The open row is left out of the comparison, so choosing its present item again is not
        // taken for a duplicate. Without a table, -1 matches no row and all of them are compared.
        const int16_t open = table ? int16_t(table->textRow) : int16_t(-1);
        for (int r = 0; r < kItemMaxMembers; ++r) {
            if (r != open && edit->rows[size_t(r)].item == *v) {
                if (warn) {
                    TFWarnMsg(kWarnTaxItemTwice);
                }
                return 1;
            }
        }
        return 0;
    }
    case TableMsg::kValueChanged:
        if (ItemTable* r = openRow(table); r && int16_t(q) == 0) {
            // Rate, agency and description are copied from the tax item into the row. An item that
            // is not found leaves them empty, so no values of the previous one remain.
            const Item* member = list->Entry(r->item);
            r->rate = member ? amountOf(member->salesPrice) : ItemTable::EmptyMoney();
            r->vendor = member ? member->taxAgency : int16_t(0);
            r->desc = member ? member->desc : QString();
        }
        // The grid reads the row back after a change: the buffer holds it from now on.
        if (const ItemTable* r = openRow(table); r && p >= 0 && p < kItemMaxMembers) {
            // The row has to be in edit.rows before the sum is taken, as groupRate reads the rows
            // there and not the open buffer.
            edit->rows[size_t(p)] = *r;
            groupRate();
            TableRedrawRow(table, int32_t(p));
        }
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        return insertRows(*edit, p, q, true);
    case TableMsg::kDeleteRows: {
        const FormWord done = deleteRows(*edit, p, q);
        // Removing members lowers the total, so it is recomputed. Inserting needs no such step,
        // because new rows are empty and add nothing.
        groupRate();
        return done;
    }
    case TableMsg::kBuild: {
        // Columns are numbered in this order, from 0 for the item to 3 for the description; the
        // duplicate check and the change handler both depend on the item being 0.
        const int16_t failed = TableSetOffsets(table, int32_t(p),
                                               {{16, bindRow(&ItemTable::item, "item")},
                                                {12, bindRow(&ItemTable::rate, "rate")},
                                                {15, bindRow(&ItemTable::vendor, "vendor")},
                                                {79, bindRow(&ItemTable::desc, "desc")}});
        if (failed == 0) {
            TableSetDefaultColumnView(table, 0, kViewTaxItems);
        }
        return failed;
    }
    default:
        return 0;
    }
}

FormWord TaxItemFtrProc(ItemsEdList* list, int16_t view, PeloraTable* table, int16_t message, FormWord p,
                        FormWord) {
    // The footer handles its construction only; later changes reach it through TableFtrDataChanged
    // in the grid's groupRate.
    if (message != TableMsg::kBuild) {
        return 0;
    }
    IEdit* edit = gridEdit(list, view);
    if (!edit) {
        // Non-zero reports failure here, as with the result of TableInitFooter, so a footer
        // without an edit is not built.
        return 1;
    }
    const FormDataRef data = FormDataRef::of(edit);
    // Bound to the same priceField that groupRate writes, which is why the footer needs no
    // calculation of its own.
    const int16_t failed = TableInitFooter(table, data, int16_t(p),
                                           {{12, bindEdit<BalType>(&IEdit::priceField, "salesPrice", data)}});
    // The rate is the members' sum: shown, never typed.
    if (failed == 0) {
        TableFtrDisable(table, kTaxFooterRate);
    }
    return failed;
}
