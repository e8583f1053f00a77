#pragma once

// The purchase forms' own state of an edit buffer: the marks the form sets as fields are left and as the
// transaction is loaded. It lives in the buffer's form reference, which only the purchase forms fill on a
// purchase buffer; filling the buffer anew drops it. What the purchase forms read of the names and items
// lists goes through PurchListReader, which tests replace.

#include "core/values/BalType.h"
#include "purchases/BillPmt.h"

#include <QSet>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TxList;
class Item;
class Name;
class TEditType;

// The live list of the chosen purchase orders' lines. A copied state lists nothing of its own, and a
// state assigned from a copy keeps its own list.
struct PurchSideList {
    std::unique_ptr<TxList> list;
    PurchSideList();
    PurchSideList(const PurchSideList&);
    PurchSideList& operator=(const PurchSideList&);
    ~PurchSideList();
};

struct PurchEditState {
    bool addressEdited = false;     // the address was typed by hand
    bool addressEmpty = false;      // the payee's address lines were empty
    bool creditLimitWarned = false; // warned when the payee was chosen: saving does not ask again
    bool prefilled = false;         // the caller filled the buffer in advance
    bool memorized = false;         // recalled from a memorized transaction
    bool toggled = false;           // charge/credit switched on this form
    bool openOnItemTab = false;
    bool paysBills = false; // views 14 and 15
    bool credit = false;    // a card refund or a bill credit
    // Item lines whose item was let through to an income account (asked once a line).
    QSet<int16_t> incomeItemLines;
    // A group's members and end line are being deleted with it: the end line does not bring its group.
    bool deletingGroupMembers = false;
    // The purchase orders being received and the vendor they were chosen for.
    std::vector<uint32_t> receivedOrders;
    int16_t receivedVendor = 0;
    PurchSideList orderLines;
    bool recording = false; // the buffer is being saved: the orders' changes are its own
    // The form's answer to a change of the chosen orders' lines made elsewhere (the tied lines moved).
    std::function<void()> receivedLinesChanged;
    // The bills a bill-payment check or card charge pays, as its table lists them.
    BillPmtTable billPmt;
    int16_t billPmtVendor = 0; // whose bills it lists

    // A copy is not counted as listed: it keeps the values only (a kept buffer put back keeps its own).
    PurchEditState() = default;
    PurchEditState(const PurchEditState&) = default;
    PurchEditState& operator=(const PurchEditState&) = default;
    ~PurchEditState();
};

// The table's rows of a buffer whose form listed them: what recording it links to the bills. None for any
// other buffer.
std::vector<PayBillRow>* PurchBillPmtRows(TEditType& edit);
// The form listed the buffer's bills (its table is what the payment pays from now on).
void PurchBillPmtListed(TEditType& edit);

// The buffer's purchase state, made on first use.
PurchEditState& PurchState(TEditType& edit);
const PurchEditState* PurchStateIfAny(const TEditType& edit);
// Whether the buffer holds a credit: a card refund, a bill credit or a deposit's negated lines.
bool PurchIsCredit(const TEditType& edit);

class PurchListReader {
public:
    virtual ~PurchListReader() = default;
    // The entry, or nullptr when there is none (item 32001 is the built-in end-of-group item).
    virtual const Item* item(int16_t recNum) const;
    virtual const Name* name(int16_t recNum) const;
    // The name's ending balance (zero when it cannot be read).
    virtual BalType endingBalance(int16_t recNum) const;
};
PurchListReader& PurchLists();
// Not owned; nullptr brings the defaults back.
void SetPurchLists(PurchListReader* reader);
// The top-level name of a job (the name itself when it has no parent or cannot be read).
int16_t PurchRootName(int16_t recNum);
