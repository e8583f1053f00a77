#pragma once

// The links of a payment to what it pays: its discount lines, a bill-payment check to the bills of the
// pay-bills rows, and one link between two transactions by header number (the import's links). Every link
// is stored in a store transaction of its own that commits whole; a row's amount goes down only once its
// link committed.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "transactions/engine/TransType.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

// What one row got.
struct AppliedRow {
    BalType linked;     // the amount linked to the row and stored
    bool stored = true; // false: a link the row asked for could not be stored
};
struct BulkResult {
    bool ok = true;               // every link asked for was stored
    std::vector<AppliedRow> rows; // one per row, in row order
};

// Links the discount lines of a payment or bill payment (lines whose workLong names the line the
// discount is taken on, workShort the link type). True when nothing was to be linked or every link was
// stored; a discount line naming a line that is gone is left unlinked.
bool LinkDiscountTrans(TFConnection& connection, TransType& transaction, bool showProgress);

// ---- Pay bills
struct PayBillRow {
    uint32_t sourceLine = 0; // the bill's source line
    BalType balance;
    uint32_t master = 0; // the bill
    int16_t accnt = 0;
    DateType billDate;
    DateType dueDate;
    int16_t vendor = 0;
    QString billNo; // at most 12 characters
    BalType billAmt;
    BalType amtDue;
    BalType discAmount;
    int16_t discAccnt = 0;
    DateType discDate;
    BalType amtPaid; // below zero: paid by the check; goes to zero once stored
    bool paid = false;
    int16_t terms = 0;
    int16_t view = 0;
    bool isDirty = false;
    int32_t key = 0;
    int16_t type = 0;
    int32_t flags = 0;
};
// Applies the bill-payment check to the bills of rows first..end-1; one result row per row of that range.
BulkResult LinkBillPayment(TFConnection& connection, std::vector<PayBillRow>& rows, TransType& check,
                           size_t first, size_t end);
// A pay-bills row as a property dictionary.
QVariantMap ConvertPayBillTableToDict(const PayBillRow& row, TFConnection& connection);

// ---- Import
// One link between two transactions given by header number.
bool GeneratePeloraLink(TFConnection& connection, uint32_t master1, uint32_t master2, BalType amount,
                        int16_t type, TransType* transaction);

// ---- The steps the bulk applying shares
// Zero money (not a percent).
BalType LinkZeroMoney();
// The amount without its sign, as money.
BalType LinkMagnitude(const BalType& amount);
// The one of the two with the smaller magnitude (a on a tie).
const BalType& LinkSmaller(const BalType& a, const BalType& b);
// The own record number of the transaction's line i; 0 for a line it does not have.
uint32_t LineOwnNumber(const TransType& transaction, int16_t i);
// Reads the transaction of a header number; false for none, a failed read or one without lines.
bool ReadLinkedTrans(TFConnection& connection, uint32_t master, TransType& transaction);
// One step in a store transaction of its own: true only when it committed (a failed step or commit
// leaves nothing pending on the connection).
bool LinkInOwnTransaction(TFConnection& connection, const std::function<bool()>& step);
