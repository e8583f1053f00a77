#pragma once

// Choosing purchase orders and item receipts from lists: the Select Purchase Orders dialog a purchase
// form runs from its Select PO button (form 3650), and what its OK does with the marks. Both that dialog
// and the item-receipt dialog of Enter Bill for Received Items show a vendor and a live list of the
// vendor's lines through a transaction-list object.

#include "controls/FOTxl.h"
#include "controls/FOTxlFormList.h"
#include "forms/FormWin.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

inline constexpr int16_t kPoSelFormID = 3650;
inline constexpr int16_t kPoSelListObj = 21201;
inline constexpr int16_t kPoSelVendorObj = 21202;
inline constexpr int16_t kItemRcptSelFormID = 12660;
inline constexpr int16_t kItemRcptSelListObj = 21701;
inline constexpr int16_t kItemRcptSelVendorObj = 12661;

// The list object both dialogs put over their form's list: made when the form is created, kept after it
// closes until the run is over.
struct TxlSelList {
    std::unique_ptr<FOTxl> txl;
    std::unique_ptr<FOTxlFormList> field;
};

// The Select Purchase Orders dialog's record: the vendor, the list's selection (-1 none), the list object
// and the caller's chosen set.
struct PoSelEdit {
    int16_t vendor = 0;
    int32_t listSelection = -1;
    TxlSelList list;
    TFSet* chosen = nullptr;
};

// One row of the Select Purchase Orders list as the user left it.
struct PoSelRow {
    uint32_t targRecNum = 0;
    bool checked = false;
};

// What OK does with the rows: a changed vendor empties the chosen set first; a ticked row adds its order
// and an unticked one removes it. A ticked row whose order cannot be found raises `error`.
void PoSelApply(TFConnection& connection, const std::vector<PoSelRow>& rows, bool vendorChanged,
                TFSet& chosen, bool& error);

// The Select Purchase Orders dialog: the vendor (in and out) and the caller's set of chosen purchase-order
// transaction numbers (each at most once, in the order chosen). True on OK with a non-empty list (the set and
// vendor then changed); false on Cancel or an empty list (nothing changed). `error` is raised when a ticked
// order has vanished.
bool PoSelect(int16_t& vendor, TFSet& chosen, bool& error);
FormWord PoSelFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                       FormWord d2, FormWord d3);

// ---- Shared by both dialogs

// Puts the form on the open company's connection and makes the record's list object on the list field,
// in place of any it had; the vendor field offers vendors.
void TxlSelInit(FormWinType* form, TxlSelList& list, int16_t listObj, int16_t vendorObj, uint32_t options);
// The form is going: its list field is no longer drawn or counted.
void TxlSelDetach(TxlSelList& list);
// Rebuilds the record's list on the criteria; none without them.
void TxlSelRebuild(TxlSelList& list, FormObj* object, const TCritType* criteria);
// A dialog's messages for its list and vendor fields: the list's refresh (32) rebuilds through
// `refresh`, a double click does nothing, the list's other messages and the program's notices go to the
// list object, a vendor left refreshes the list; 0 for the rest.
struct TxlSelObjects {
    int16_t list = 0;
    int16_t vendor = 0;
};
FormWord TxlSelFormMessage(FormWinType* form, TxlSelList& list, TxlSelObjects ids, int16_t message,
                           FormObj* object, int16_t id, FormWord d1, FormWord d2,
                           const std::function<void(FormObj*)>& refresh);
// The rows of the list and their marks.
std::vector<PoSelRow> TxlSelRows(const TxlSelList& list);
