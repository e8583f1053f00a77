#pragma once

// The purchase-order list: the company's purchase orders (their source lines), all or only the open
// ones as the user chose for the company, narrowed by a search; New, Edit and Delete through the
// transaction engine, and the titles the generic commands take while a menu is open. A user who may
// not see purchase orders gets an empty list with its outputs off.

#include "centers/sources/TransCenterSources.h"
#include "core/base/AlertService.h"
#include "lists/engine/EdListPopup.h"
#include "store/Context.h"
#include "transactions/txlist/TxList.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace centers {

inline constexpr int16_t kPurchaseOrderView = 17;
inline constexpr char kPurchaseOrderListViewSelectionKey[] = "PurchaseOrderListViewSelection";

struct PurchaseOrderRow {
    int32_t lineRecNum = 0;
    int32_t masterRecNum = 0;
    bool received = false;
    QDateTime date;
    QString document;
    QString vendor;
    QString amount;
};

// All purchase orders, then the open ones ("received == NO").
std::vector<Filter> PurchaseOrderViewFilters();
// The view chosen for the company (0 when none is kept).
unsigned PurchaseOrderViewSelection(const QString& companyUUID);
void SetPurchaseOrderViewSelection(const QString& companyUUID, unsigned index);

// Whether the current user may see purchase orders.
bool PurchaseOrdersViewable();
// What a command of the window answers.
struct PurchaseOrderValidation {
    bool enabled = false;
    std::optional<QString> title; // shown while a menu is open
    bool passedOn = false;        // not the window's: the next target answers
};
// The window's own command tags: 114 edit, 116 new, 117 delete, 131 re-sort, 852 e-mail, 853 save as text;
// print is kPrintCommand.
inline constexpr int kPurchaseOrderPrintCommand = -10;
PurchaseOrderValidation ValidatePurchaseOrderCommand(int tag, size_t selected, bool viewable);

// The list's record as its pop-up list's reference: the window, the rows shown (the lines of its own
// transaction list that the window's search keeps; none once destroyed), the selected row (-1 for
// none), the pop-up, the list itself (every vendor's orders) and whether received or closed orders are
// listed too.
struct PoInfo {
    TFWindowRef window = nullptr;
    const std::vector<PurchaseOrderRow>* rows = nullptr;
    int32_t selected = -1;
    PopUpList* popup = nullptr;
    std::unique_ptr<TxList> txList = nullptr;
    bool includeReceived = false;
    // The owner hears of a line added, removed or changed in the list; with rebuild set the list asks
    // to be made again.
    std::function<void(bool rebuild)> changed = nullptr;
};
inline constexpr int16_t kPurchaseOrderListPopUpResID = 15360;
// The pop-up procedure of the list: open the selection (a new purchase order without one), the row
// count, each row's vendor, date and number, a typed key (the key, its time in ticks: the row it
// selects or -1), destroy, and the title.
intptr_t PoListPopupProc(PopUpList* popup, int16_t message, intptr_t a, intptr_t b);
// The record's list and rows go (the pop-up's destroy).
void PoListDestroy(PoInfo& info);
// Makes the record's list again over the current company, with the record's include-received flag;
// true when a list exists. Internal errors 199 (no criteria) and 200 (no list, not cancelled).
bool PoListCreateTxList(PoInfo& info);
// Whether the pop-up's record lists open orders only.
bool PoListShowOnlyOpenPOs(PopUpList* popup);
// The record's lines as rows, in the list's order (by vendor, then date), those whose vendor, number,
// memo or amount contains the search text, ignoring case.
std::vector<PurchaseOrderRow> PoListRows(PoInfo& info, const QString& search);
// Makes the record the pop-up list's reference and its procedure the list's.
void AttachPurchaseOrderPopUp(PopUpList& popup, PoInfo& info);
// That, and the columns with which the pop-up list prints and saves the rows of the record.
void PreparePurchaseOrderPopUp(PopUpList& popup, PoInfo& info);

// The transaction engine's commands on a purchase order.
void NewPurchaseOrder();
void EditPurchaseOrder(int32_t lineRecNum);
// Reads the purchase order and hands it to the transaction engine's delete (which asks and checks the
// user's right); true when it was removed.
bool PoListDeleteTrans(int32_t masterRecNum, TFWindowRef window);

} // namespace centers
