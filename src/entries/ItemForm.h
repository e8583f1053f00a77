#pragma once

// The item edit window: its creation from the item form on the position set of the item's type, the type
// pop-up, the layout rules by type, the reactions to field changes, the checks of pop-up choices, the
// keyboard order, the member grids of groups and sales-tax groups and the custom-fields window. The items
// list reaches it through ItemFormProc; ItemFormInstall fills that in (done at start-up).

#include "controls/LineItemTable.h"
#include "lists/kinds/EdListItems.h"

#include <cstdint>
#include <memory>

class FormWinType;
class PickList;

// The objects of the item form the rules name.
enum : int16_t {
    kItemFormType = 901,
    kItemFormName = 902,
    kItemFormSubBox = 903,
    kItemFormParent = 904,
    kItemFormPurchaseDesc = 905,
    kItemFormCost = 908,
    kItemFormExpenseAccnt = 909,
    kItemFormVendor = 910,
    kItemFormDesc = 911,
    kItemFormPrice = 915,
    kItemFormTaxable = 916,
    kItemFormIncomeAccnt = 917,
    kItemFormAssetAccnt = 918,
    kItemFormReorder = 919,
    kItemFormTaxAgency = 921,
    kItemFormGroupGrid = 923,
    kItemFormPriceLabel = 925,
    kItemFormDescLabel = 928,
    kItemFormOpeningQty = 931,
    kItemFormTotalValue = 934,
    kItemFormAsOf = 936,
    kItemFormAccntLabel = 938,
    kItemFormTaxGroupTitle = 940,
    kItemFormTaxGrid = 941,
    kItemFormNameLabel = 942,
    kItemFormDiscountTaxable = 943,
    kItemFormTwoSided = 950,
    kItemFormSalesLabel = 951,
    kItemFormPurchaseLabel = 952,
    kItemFormDepositTo = 953,
    kItemFormUndeposited = 954,
    kItemFormDepositAccnt = 955,
    kItemFormCustomFields = 956,
    kItemFormInactive = 153,
    kItemFormNext = 54,
};

// Position sets by type.
enum : int16_t {
    kItemFrameDiscount = 982,
    kItemFrameTaxGroup = 983,
    kItemFramePayment = 984,
    kItemFrameSubtotal = 985,
    kItemFrameGroup = 986,
    kItemFrameInventory = 987,
    kItemFrameTaxItem = 988,
    kItemFrameOneSided = 989,
    kItemFrameTwoSided = 990,
};

// Makes the items list open its edit window through this form.
void ItemFormInstall();

// The position set of the buffer's type.
int16_t ItemFormFrame(const IEdit& edit);

// The type pop-up's choices (mode 0: only types below 6; mode 1: no tax types).
std::unique_ptr<PickList> ItemBuildTypePick(int16_t mode, bool inventoryForced, bool hideTaxTypes);
std::unique_ptr<PickList> ItemLoadTypePick(ItemsEdList* list, int16_t item, bool inventoryForced);

// The defaults of an Inventory Part that is new or becomes one; answers the entry's current type (1 for a
// new entry).
int16_t SetItemDefaults(ItemsEdList* list, EdListConnection* connection, IEdit& edit, int16_t item);
// Lays the form out for the buffer's type.
void SetItemForm(FormWinType* form, ItemsEdList* list, int16_t item);
void SetItemSub(FormWinType* form, const IEdit& edit);

// The object the keyboard goes to when `key` leaves `object` (0: the form's own order).
int16_t SetNextField(const IEdit& edit, int16_t object, int32_t key);

// The member grids' procedures over the view's edit buffer.
FormWord GroupItemTableProc(ItemsEdList* list, int16_t view, PeloraTable* table, int16_t message, FormWord p,
                            FormWord q);
// The Sales Tax Group grid's footer: the group's rate.
FormWord TaxItemFtrProc(ItemsEdList* list, int16_t view, PeloraTable* table, int16_t message, FormWord p,
                        FormWord q);
FormWord TaxItemTableProc(ItemsEdList* list, int16_t view, PeloraTable* table, int16_t message, FormWord p,
                          FormWord q);
