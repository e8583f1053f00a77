#pragma once

// Receiving purchase orders on a bill, check, card charge or item receipt: the chosen orders' open lines
// become item lines tied to their order lines; recording turns each tie into a receipt link that lowers
// the order line's open quantity. A tied line keeps, in its memory-only fields, the order line it
// receives (the link target with link kind 15), that order, its number, the order line's quantity and
// what other transactions received of it.

#include "core/BalType.h"
#include "transactions/TCrit.h"
#include "transactions/TransType.h"

#include <QString>

#include <functional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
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
// Copies the order line's item, description, account, class, price and open quantity into the line; the
// amount is quantity times price. An order line without quantity counts as one.
void UpdateTargetFromPO(Target& line, const Target& poLine);
// Inserts the tied item line for the side line below the tied lines of the side lines listed before it,
// else at the first item position. Answers its index.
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

// Select PO on the buffer: the vendor must be a vendor (2000/385), the dialog runs on the orders already
// chosen (`orders`, updated), the orders no longer chosen lose their lines, the new ones' open lines not yet
// tied are inserted and Receive All is on. False when nothing changed (Cancel, not a vendor).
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
