/*
 * Keeps the rows of a vendor's open bills in step with the payment transaction that pays them.
 * Listing clears the rows, queries the open payable lines and then folds in the links of a stored
 * payment. A toggle or a typed amount changes one row and then goes through one shared step, which
 * sums the rows again into the source line (targs[0]) and puts the opposite amount on the payable
 * line (targs[1]). Resetting changes the rows only and leaves the transaction as it was.
 */
#include "purchases/BillPmt.h"

#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <algorithm>

namespace {

constexpr int kBillNoLength = 11;
constexpr uint8_t kSpecialPayables = 3;

BalType zero() {
    return DollarType(0, 0, true);
}

BalType orZero(const BalType& b) {
    return b.IsEmpty() ? zero() : b;
}

// One row from a bill's payable line.
PayBillRow rowOf(const Target& line, const Master& master) {
    PayBillRow r;
    r.sourceLine = uint32_t(master.firstTarg);
    r.master = uint32_t(line.master);
    r.accnt = line.accnt;
    r.billDate = master.date;
    r.dueDate = line.dueDate;
    r.vendor = line.name;
    // The bill's own document number wins over the payable line's; either is cut to 11 characters.
    r.billNo =
        master.sourceDoc.isEmpty() ? line.document.left(kBillNoLength) : master.sourceDoc.left(kBillNoLength);
    r.billAmt = orZero(line.amount);
    r.amtDue = orZero(OpenFTargetBalance(line));
    r.discAmount = zero();
    r.amtPaid = zero();
    r.terms = master.terms;
    r.view = line.view;
    if (const Term* term = master.terms > 0 ? PurchTermsEntry(master.terms) : nullptr) {
        CalculateDiscountDate(*term, &r.discDate, r.billDate, r.dueDate);
    }
    return r;
}

PayBillRow* rowFor(BillPmtTable& table, uint32_t master) {
    for (PayBillRow& r : table.rows) {
        if (r.master == master) {
            return &r;
        }
    }
    return nullptr;
}

// The bills the stored payment pays: their rows show the payment and the amount due before it, and the
// discounts it took on them.
void addPaidBills(TFConnection& connection, TEditType& edit, BillPmtTable& table) {
    // The stored links belong to the old vendor, so once the vendor on the source line differs
    // from the stored one no row is added or adjusted. A payment without a record number has no
    // links to read.
    const TransType* was = edit.oldT.get();
    const uint32_t payment = edit.newT->readRecNum;
    if (edit.recMode == 0 || !was || was->lastTarg < 0 || payment == 0 ||
        was->targs[0].name != edit.newT->targs[0].name) {
        return;
    }
    LinkList links;
    ReadLinksTarg2Trans(connection, payment, links, kAllLinkTypes);
    for (const std::shared_ptr<Link>& l : links) {
        // A link may name the payment on either side, so the bill is whichever number is not the
        // payment's.
        const uint32_t other = l->mOne == payment ? l->mTwo : l->mOne;
        if (other == 0 || other == payment) {
            continue;
        }
        // The absolute amount is subtracted from negative rows, which makes them more negative. A
        // bill of -100 with 40 already paid by this payment is listed with -60 due; it ends with
        // amtPaid -40 and amtDue -100.
        const BalType amount = BalAbs(l->amount ? l->amount->bal() : BalType());
        PayBillRow* r = rowFor(table, other);
        if (!r) {
            TransType bill;
            if (ReadTrans(connection, other, bill, false) != 1 || bill.lastTarg < 0) {
                continue;
            }
            // A bill this payment settled need not be among the unpaid ones, so its row is built
            // from the stored bill. The pointer is taken after push_back because growing the
            // vector can move the rows.
            table.rows.push_back(rowOf(bill.targs[0], bill));
            r = &table.rows.back();
        }
        // A discount does not go into the amount due. With a bill of -100 paid by 90 and a
        // discount of 10, the row ends with amtDue -90 and discAmount -10, which BillPmtReset adds
        // together again.
        if (l->type == kLinkBillDiscount) {
            r->discAmount = r->discAmount - amount;
            continue;
        }
        r->amtPaid = r->amtPaid - amount;
        r->amtDue = r->amtDue - amount;
        r->paid = true;
    }
}

// Call it after each change to a row. An accnt of 0 keeps the account already on the payable line,
// and looks up the payables account only when that line has none.
void applyPayment(TEditType& edit, BillPmtTable& table, int16_t accnt, int16_t vendor) {
    TransType& t = *edit.newT;
    if (t.lastTarg < 1) {
        t.SetTotTargets(1);
    }
    const BalType paid = BillPmtRecalcAmt(table);
    t.targs[0].amount = paid;
    Target& ap = t.targs[1];
    if (accnt != 0) {
        ap.accnt = accnt;
    } else if (ap.accnt == 0 && edit.connection) {
        ap.accnt = int16_t(FindSpecialAccnt(*edit.connection, kSpecialPayables, false));
    }
    ap.name = vendor;
    ap.amount = -paid;
    edit.needsRelink = true;
    table.changed = true;
}

} // namespace

bool BillPmtPaysBills(const TEditType& edit) {
    return edit.view == 14 || edit.view == 15;
}

bool BillPmtInitList(TEditType& edit, BillPmtTable& table) {
    table.rows.clear();
    table.changed = false;
    if (!BillPmtPaysBills(edit) || !edit.connection || !edit.newT) {
        return false;
    }
    TFConnection& connection = *edit.connection;
    const TransType& t = *edit.newT;
    const int16_t accnt = t.lastTarg >= 1 ? t.targs[1].accnt : int16_t(0);
    const int16_t vendor = t.lastTarg >= 0 ? t.targs[0].name : int16_t(0);
    // A missing vendor or account is not a failure: the table stays empty and the caller still
    // gets true.
    if (accnt == 0 || vendor == 0) {
        return true;
    }
    TCritType crit;
    crit.accntCrit.crit = accnt;
    crit.nameCrit.crit = vendor;
    crit.paidFilter = 2;
    crit.dueFrom = LowDate();
    const Prefs* prefs = PrefGetPref();
    // With a payment dated the 10th and 5 days ahead, bills due up to the 15th are listed.
    crit.dueTo = DateAdd(t.date, prefs ? prefs->remindBillDays() : 0);
    crit.dueDateFallback = true;
    crit.plainLinesOnly = true;
    crit.sortBy = 1;
    crit.sortNeeded = true;
    BillPmtTable* out = &table;
    // The rows are filled by this callback while the list is created. They must be there before
    // addPaidBills runs, which searches them by master number to avoid listing a bill twice.
    TxListProc notify = [out, &connection](TxList&, int16_t message, TxUpdate* notice, int32_t) -> int32_t {
        if (message != kTxListMsgTargRead || !notice || !notice->newTarg) {
            return 0;
        }
        const Target& line = *notice->newTarg;
        Master master;
        // Bills only: a credit's payable line is positive.
        if (IsGTZero(line.amount) || !MasterForRecNum(connection, uint32_t(line.master), master, true)) {
            return 0;
        }
        out->rows.push_back(rowOf(line, master));
        return 0;
    };
    CreateTxList(connection, crit, std::move(notify), nullptr, {}, &table, 0, kTxListNoStorage, nullptr, {});
    addPaidBills(connection, edit, table);
    return true;
}

// Two rows paid at -60 and -40 give -100, which applyPayment stores on the source line and negates
// to 100 on the payable line.
BalType BillPmtRecalcAmt(BillPmtTable& table) {
    BalType sum = zero();
    for (PayBillRow& r : table.rows) {
        sum = sum + r.amtPaid;
        r.paid = IsNonZero(r.amtPaid);
    }
    return sum;
}

void PurchPmtSetBalance(TEditType& edit) {
    TransType& t = *edit.newT;
    if (t.lastTarg >= 1) {
        t.targs[1].amount = -t.targs[0].amount;
    }
}

void BillPmtReset(BillPmtTable& table) {
    for (PayBillRow& r : table.rows) {
        r.amtPaid = zero();
        r.paid = false;
        // The discount goes back into the amount due before it is cleared; the other order would
        // lose it.
        r.amtDue = r.amtDue + r.discAmount;
        r.discAmount = zero();
        r.discAccnt = 0;
    }
}

void BillPmtToggle(TEditType& edit, BillPmtTable& table, size_t row) {
    if (row >= table.rows.size()) {
        return;
    }
    PayBillRow& r = table.rows[row];
    // The old mark decides the amount, so it is read before it is flipped. applyPayment then
    // derives the mark from the amount again, so a row with nothing due ends up unmarked even
    // after a click.
    r.amtPaid = r.paid ? zero() : r.amtDue;
    r.paid = !r.paid;
    applyPayment(edit, table, 0, r.vendor);
}

bool BillPmtSetAmountPaid(TEditType& edit, BillPmtTable& table, size_t row, BalType shown, bool warn) {
    if (row >= table.rows.size()) {
        return false;
    }
    PayBillRow& r = table.rows[row];
    // Typed amounts have the opposite sign of stored ones: 40 is stored as -40, so a positive
    // stored value means a negative one was typed. Typing 120 against -100 due fails the size
    // check. A refusal returns before the row or the transaction is touched.
    const BalType stored = shown.IsEmpty() ? zero() : -shown;
    int16_t refusal = 0;
    if (IsGTZero(stored)) {
        refusal = 455;
    } else if (BalAbsCompare(stored, r.amtDue) > 0) {
        refusal = 7;
    }
    if (refusal != 0) {
        if (warn) {
            WarnMsg(2000, refusal);
        }
        return false;
    }
    r.amtPaid = stored;
    if (IsZero(stored)) {
        r.paid = false;
    }
    applyPayment(edit, table, r.accnt, edit.newT->targs[0].name);
    return true;
}
