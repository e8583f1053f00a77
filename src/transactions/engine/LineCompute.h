#pragma once

// Computations on transaction lines that reports and forms share.

#include "records/TransactionRecords.h"
#include "store/Predicate.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Item;

// Whether an expense on the account or for the item can be passed on to the customer: only for a
// customer, always with an item, and with an account alone for accounts of the asset, cost-of-goods and
// expense kinds (types 2, 12 and 14).
bool TargIsReimb(int16_t accnt, int16_t name, int16_t item);
// Sets the sales-tax line's due date from the tax period: the end of the transaction's month, quarter or
// year; any other period leaves it alone.
void TEditTaxDueDate(Target& line, const TransType& trans);
// The same with the period given (0 annually, 1 quarterly, 2 monthly).
void TEditTaxDueDate(Target& line, const TransType& trans, uint8_t period);

// The list entries the job cost and revenue test reads of a line: each looked up once, for a walk over
// many lines during which the lists do not change.
class CostOrRevenueLookups {
public:
    explicit CostOrRevenueLookups(TFConnection& connection) : connection_(connection) {}
    TFConnection& connection() const { return connection_; }
    bool isCustomer(int16_t name);
    // The account's type (-1 when there is none) and its special mark.
    struct Account {
        int16_t type = -1;
        uint8_t special = 0;
    };
    Account account(int16_t accnt);
    int16_t itemType(int16_t item);

private:
    TFConnection& connection_;
    // By record number; an entry not looked up yet is absent.
    std::vector<std::optional<bool>> customers_;
    std::vector<std::optional<Account>> accounts_;
    std::vector<std::optional<int16_t>> itemTypes_;
};

// Whether the line counts as a job cost (1) or a job revenue (2), by its view, accounts, names and item;
// 0 when neither. `name` gets the customer or job it counts for (0 when neither). A null line or name is an
// internal error that ends the program.
int16_t TEditTargIsCostOrRevenue(TFConnection& connection, const Target* line, int16_t* name);
// The same with the entries looked up through `lookups`.
int16_t TEditTargIsCostOrRevenue(CostOrRevenueLookups& lookups, const Target* line, int16_t* name);
// Whether the line may count as a job's cost or revenue, by its flags alone: the source line of a
// transaction of the standard views never does (but of views 7 and 8), while the derived cost lines of an
// item line may, whatever the item line itself is. False only for a line TEditTargIsCostOrRevenue answers
// 0 for and that derives no cost lines.
bool TargMayCountForJob(const Target& line);
// The lines TargMayCountForJob keeps, as a store predicate over the lines entity (a stored line of no
// view or no source flag is kept).
store::Predicate JobLinesPredicate();

// ---- Sales-tax revenue figures

// The kinds of total of the sales-form line calculator.
enum IRTotals : int16_t {
    IR_AMOUNT = 0,
    IR_MARKUP = 1,
    IR_NOMTOTAL = 2,
    IR_TAXABLE = 3,
    IR_PAYMENTS = 4,
    IR_TAXLINES = 5,
    IR_DISCOUNTS = 6,
    IR_TAXABLEDISC = 7,
    IR_RUNDISC = 8,
    IR_RUNPCTDISC = 9,
};
inline constexpr size_t kIRTotalKinds = 10;

// What the tax figures ask of the sales-form line calculator, which the purchases area keeps and
// registers at start-up. One object serves one pass over the lines of one transaction.
class InvRecalc {
public:
    virtual ~InvRecalc() = default;
    // Feeds line i of the transaction (its amount may be rewritten); true when the amount changed.
    virtual bool AddTarg(TransType& trans, uint32_t i) = 0;
    virtual BalType DerivePreviousAmount(int16_t kind, bool zeroAfterDiscount) const = 0;
    // The total of the kind over the whole pass.
    virtual BalType formTotal(int16_t kind) const = 0;
    // The sum of the sale and discount lines.
    virtual BalType salesTotalAmount() const = 0;
    // The old-style tax amount a legacy transaction carried; false when the calculator holds none.
    virtual bool oldStyleTax(BalType& amount) const { return false; }
};
using InvRecalcMaker = std::function<std::unique_ptr<InvRecalc>(bool invert)>;
void SetInvRecalcMaker(InvRecalcMaker maker);
// A new calculator; none while no calculator is registered.
std::unique_ptr<InvRecalc> MakeInvRecalc(bool invert);

// What part of the sales that one sales-tax line taxes falls in the date range (bounds that are not legal
// dates are open): the taxable amount, with `second` the non-taxable rest. In cash basis only what was
// paid in the range counts. `oldStyle` is set when a legacy transaction's own tax amount was used.
BalType TaxTargNumToRevenue(TFConnection& connection, uint32_t taxTarg, BalType* second, bool cashBasis,
                            DateType from, DateType to, bool* oldStyle);
// Feeds lines 1..count - 1. With links and a nonzero source amount each line other than subtotals,
// groups and group ends is fed with what was paid on it in the range; otherwise the lines are fed when
// the transaction's date is in the range.
void AddTargsToInvCalc(InvRecalc& recalc, TransType& trans, const LinkList* links, DateType from, DateType to,
                       int16_t count);
// The type of a line's item from the items list, else from the engine's services (a non-inventory part
// without an item, 12 for the reserved end-of-group record).
int16_t LineItemType(int16_t item);
// Feeds one line, leaving out a discount line that is not taxable.
void AddThisTargToInvcalc(InvRecalc& recalc, TransType& trans, int16_t line);

// The inventory cost line of the form (2 asset side, 3 cost side) as an account and an amount; false
// when the line has none.
bool InvCostLine(const Target& line, int16_t form, int16_t& accnt, BalType& amount);
// The same with the line's item as the caller holds it (a connection keeps its own copies of items).
bool InvCostLine(const Item* item, const Target& line, int16_t form, int16_t& accnt, BalType& amount);
// The inventory cost line itself: a copy of the line with the form's account and amount, no tax, the form
// as its kind and recNum as its own number. False when the line has none of that form (forms 2 and 3 only).
bool InvCostTarg(const Item* item, const Target& line, int16_t form, uint32_t recNum, Target& out);
