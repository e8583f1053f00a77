#pragma once

// Links between transaction lines: what closes an invoice, pays a bill, deposits a payment, receives a
// purchase-order line or offsets a charge with a credit line. The link record is Link (records); here
// are the link types and their predicates, link lists, the before/after record of a link change for the
// transaction lists, the two link orders, and the link records' store I/O.
//
// Every link is stored twice, as a primary record (tOneIsSource, tOne the applying line) and its mirror
// (ends swapped), each naming the other as its sibling, so that a link is found from either transaction
// by mOne. Internal links are read from their primary record only.

#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransType.h"

#include <array>
#include <cstdint>
#include <memory>

enum LinkType : int16_t {
    kLinkCreditMemoToCheck = 2,
    kLinkInvoiceToCreditMemo = 3,
    kLinkInvoiceToPayment = 4,
    kLinkInvoiceDiscount = 5,
    kLinkBillToCheck = 6,
    kLinkBillToOtherPayment = 7,
    kLinkBillToCredit = 8,
    kLinkDeposit = 9,
    kLinkPaymentToCheck = 10,
    kLinkPaymentItemCredit = 11,
    kLinkCreditLine = 12,
    kLinkBillCreditLine = 13,
    kLinkCreditLineToDiscount = 14,
    kLinkPOReceipt = 15,
    kLinkBillDiscount = 16,
    kLinkDiscountCreditLine = 17,
    kLinkEstimateQuantity = 18,
    kLinkEstimateAmount = 19,
};

// The valid link types, in order.
inline constexpr std::array<int16_t, 18> kValidLinkTypes = {2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                            11, 12, 13, 14, 15, 16, 17, 18, 19};

bool IsValidLinkType(int16_t type);
bool IsInternalLink(int16_t type);
bool IsCreditLineLink(int16_t type);
// The link's amount is a quantity (purchase-order receipts and estimate quantities).
bool LinkTypeIsQuantity(int16_t type);
bool LinkTypeAffectsDistOpenBal(int16_t type);
bool LinkTypeAffectsSrcOpenBal(int16_t type);
bool LinkTypeAffectsTargOpenBal(const Target& line, int16_t type);
bool LinkTypeAffectsCalcOpenBalSrcOpenBal(int16_t view, int16_t type);
// The list holds a link that is neither internal nor a deposit link.
bool TransactionIsLinked(const LinkList& links);

// ---- Link lists
std::shared_ptr<LinkList> NewLinkList();
// A new list holding the same link objects.
std::shared_ptr<LinkList> LinkListWithLinkList(const LinkList& links);

// How a line is to be judged against list criteria before and after a link change: a link just added
// (left out when judging the line as it was), one just removed (counted when judging it as it was), and
// the same two for the line after the change.
struct LinkUpdate {
    std::array<std::shared_ptr<Link>, 4> links = {Link::link(), Link::link(), Link::link(), Link::link()};
    Link& added() { return *links[0]; }
    Link& removed() { return *links[1]; }
};

// Orders: by date then mOne, by type then mOne. Strict weak orderings for std::sort.
bool LinkDateCompare(const std::shared_ptr<Link>& a, const std::shared_ptr<Link>& b);
bool LinkTypeCompare(const std::shared_ptr<Link>& a, const std::shared_ptr<Link>& b);

// ---- Store I/O ("links"), inside the caller's store transaction
// A new link from the record; nullptr when there is none or it is deleted.
std::shared_ptr<Link> LinkRead(store::TFCoreDataAccess& connection, uint32_t recNum);
// Writes the link under the number (inserting the record when missing); false when the commit fails.
bool LinkWrite(store::TFCoreDataAccess& connection, uint32_t recNum, const Link& link);
// The same for a new link under a number just taken from the pool: refused (nothing written) when a stored
// link already has the number.
bool LinkWriteNew(store::TFCoreDataAccess& connection, uint32_t recNum, const Link& link);
bool LinkDelete(store::TFCoreDataAccess& connection, uint32_t recNum);
// Deletes the link's record and its mirror (each when numbered) and marks the link deleted.
void RemoveLink(store::TFCoreDataAccess& connection, Link& link);
// Brings every primary record of the payment and bill-payment links into the context once.
void CreateLinkCache(store::TFCoreDataAccess& connection);
// The number of link records of the open company (both halves of every pair); -1 when it cannot be read.
int64_t GetTotalLinks();

// Makes Link::amountWithTargetSign read line amounts from the open company.
void InstallLinkAmountLookup();
