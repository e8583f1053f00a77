#pragma once

// Receiving purchase orders on a bill, check, card charge or item receipt: the chosen orders' open lines
// become item lines tied to their order lines; recording turns each tie into a receipt link that lowers
// the order line's open quantity. A tied line keeps, in its memory-only fields, the order line it
// receives (the link target with link kind 15), that order, its number, the order line's quantity and
// what other transactions received of it.

#include "core/values/BalType.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"

#include <QString>

#include <functional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
class TxList;
struct TxUpdate;
using TFConnection = store::TFCoreDataAccess;

// One open line of a chosen order, in the orders' order.
struct PoSideLine {
    uint32_t poLine = 0;
    uint32_t poMaster = 0;
    QString poDoc;
    Target line;
};

// The Select Purchase Orders dialog: the vendor (0 none, may be changed), the chosen orders (changed in
// place). False on Cancel; error set when a ticked order cannot be found.
using PurchPoSelectDialog = std::function<bool(int16_t& vendor, TFSet& orders, bool& error)>;
PurchPoSelectDialog& PurchPoSelectHook();

// The tie of a line.
uint32_t PurchPoTiedLine(const Target& line);
uint32_t PurchPoTiedOrder(const Target& line);
QString PurchPoTiedDoc(const Target& line);

// The open receivable lines of the orders, by order then line (one store read per order).
std::vector<PoSideLine> PurchPoOpenLines(TFConnection& connection, const TFSet& orders);
// Copies the order line's item, description, account, class and price into the line, with what the order
// asks (one when it has no quantity) and what the other transactions received; the line's quantity stays
// and its amount follows the new price.
void UpdateTargetFromPO(Target& line, const Target& poLine);
// Where the tied line of an order line goes: below the tied line of the nearest order line listed before
// it, else after the last item line that is not blank (before it when there is only one item line).
int16_t PurchPoInsertIndex(const TransType& trans, const std::vector<uint32_t>& listedBefore);
// Inserts at `at` the line tied to the order line (none for a received or closed one) with what is still
// open of it; answers its index or -1. The order's number labels the line; without an order the number
// of the previous insertion does.
int16_t PurchPoInsertTied(TransType& trans, int16_t at, const Target& poLine, uint32_t poLineRec,
                          uint32_t poMaster, const QString& poDoc);
// The order number the last insertion kept.
QString& PurchPoRememberedDoc();
// Inserts the tied item line for the side line where PurchPoInsertIndex says. Answers its index or -1.
int16_t InsertReceiptTarg(TransType& trans, const std::vector<PoSideLine>& side, size_t which);
// The index of the item line tied to the order line, or -1.
int16_t GetReceiptTargIndex(const TransType& trans, uint32_t poLine);
// Deletes the item lines tied to lines of the orders (by the tie, so two orders with one number keep each
// other's lines). Answers how many went.
int RemoveReceiptTargs(TransType& trans, const TFSet& orders);
// Cuts one line's tie.
void PurchPoResetReceiptTarg(TransType& trans, int16_t index);
// The vendor changed: every tied line goes.
void PurchPoResetReceipt(TransType& trans);
// Some item line received an order line.
bool PurchPoAgainstOrder(const TransType& trans);
// Whether every tied line receives all that is open of its order line.
bool PurchPoReceiveAllState(const TransType& trans);
// Receive All switched on (every tied line takes what is open) or off (quantity and amount 0); untied item
// lines get quantity 0 and amount 0 either way.
void PurchPoReceiveAll(TransType& trans, bool on);
// The Receive All button's title: 3300/6 while it would receive all, 3300/7 while it would clear.
QString PurchPoReceiveAllTitle(const TransType& trans);

// The live list of the orders' receivable lines on the buffer, replacing any; with no orders none is made.
// False only when the list cannot be made.
bool CreatePurchasePOTxList(TFConnection& connection, TEditType& edit, const TFSet& orders);
// The buffer's list of its orders' lines, or none.
TxList* PurchPoSideList(TEditType& edit);
// The list's procedure: an order line changed elsewhere updates its tied line (or cuts the tie when the
// line is done and nothing of it was recorded here), a removed one cuts it, an added one is inserted.
// The buffer's purchase state hears of every change. Always 0.
int32_t PurchaseOrderTxListProc(TFConnection& connection, TEditType& edit, TxList& list, int16_t message,
                                const TxUpdate* notice);

// Select PO on the buffer: the vendor must be a vendor (2000/385), the dialog runs on the orders already
// chosen (`orders`, updated), the orders no longer chosen lose their lines, the new ones' open lines not yet
// tied are inserted and Receive All is on; the buffer keeps the live list of the chosen orders' lines.
// False when nothing changed (Cancel, not a vendor).
bool PurchPoFillItemOrder(TFConnection& connection, TEditType& edit, TFSet& orders);
// A stored receiving transaction just read: each item line received against an order line (a receipt link)
// is tied to it again, with what the order asks and what other transactions received of it; the orders it
// receives are answered in the order their lines come. One store read per line and one per order.
TFSet PurchPoGetPoInfo(TFConnection& connection, TransType& trans);
// Show PO: the order line the item line at `row` (or, with none, the first tied line) receives, as the
// order's header record number; 0 (warning 2000/362) when the line is not tied to an order.
uint32_t PurchPoOrderToShow(const TransType& trans, int32_t row);
// An order renumbered elsewhere: the lines tied to it take its new number.
void PurchPoNotifyTransChanged(TFConnection& connection, TransType& trans, uint32_t order);

// Answers the engine's questions about receipts (entered against an order) once at start-up.
void InstallPurchPoServices();
