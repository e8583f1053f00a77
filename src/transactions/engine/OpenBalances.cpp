/*
 * Keeps the stored open figures of transaction lines in step with the links between them, and
 * answers what is open on a line now or at a date. The saving writers load a line afresh through
 * readChange, alter the change's after copy and save that. The open balance or quantity has to be
 * settled before SetTargBits derives the flags from it, because a zero figure means untouched or
 * used up depending on those flags. DatedOpenBalance rebuilds past balances from links, using a
 * live read-ahead object that covers the transaction when there is one.
 */
#include "transactions/engine/OpenBalances.h"

#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"

#include <algorithm>

namespace {

BalType oneQty() {
    return QntyCreate(kBalPositive, 1, 0, false);
}

// A link without an amount counts as an empty balance, so it adds nothing to a sum.
BalType linkAmount(const Link& link) {
    return link.amount ? link.amount->bal() : BalType();
}

QDateTime toDate(DateType date) {
    return date.IsZero() ? QDateTime() : DateToStore(date);
}

// The change of a stored line; false (nothing to change) when the line is not stored.
bool readChange(TFConnection& connection, uint32_t recNum, std::optional<TargChange>& change) {
    Target line;
    // Number 0 and an unreadable line leave change empty; the writers take that as nothing to do,
    // not as a failure.
    if (recNum == 0 || !TargetForRecNum(connection, recNum, line, true)) {
        return false;
    }
    change.emplace(line);
    change->recNum = recNum;
    return true;
}

// Items whose lines carry no quantity.
bool itemTypeNeedsQty(int16_t type) {
    // UpdateLinkOpenBalances asks this for estimate quantity links: a type not listed here gets an
    // empty open quantity instead of a reduced one.
    return type == kItemTypeService || type == kItemTypeInventory || type == 2 ||
           type == kItemTypeNonInventory || type == kItemTypeOtherCharge;
}

} // namespace

QString OpenBalUpdate::description() const {
    return QStringLiteral("targ:%1 linkType:%2 updateAmount:%3, amtIsQty:%4")
        .arg(targ)
        .arg(linkType)
        .arg(Bal2Double(updateAmount))
        .arg(updateAmount.IsQty() ? 1 : 0);
}

// ---- Readers

BalType OpenFTargetBalance(const Target& line) {
    // With an amount of 100 and a stored open balance of 0, an unpaid line answers 100 and a paid
    // one 0.
    if (IsZero(line.openBalance) && !line.paid) {
        return line.amount;
    }
    return line.openBalance;
}

BalType OpenTargetBalance(const TransType& trans, int16_t index) {
    if (index < 0 || index > trans.lastTarg) {
        return BalType();
    }
    return OpenFTargetBalance(trans.targs[size_t(index)]);
}

BalType OpenTransactionBalance(TFConnection& connection, const TransType& trans) {
    BalType sum;
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        const Target& line = trans.targs[size_t(i)];
        if (line.item <= 0 || IsAcctgItemType(TransItemType(connection, line.item))) {
            sum = BalAdd(sum, OpenTargetBalance(trans, i));
        }
    }
    // Lines open at 60 and 40 give -100.
    return BalSubtract(BalType(), sum);
}

// Looks past closing by hand: a closed line with nothing left in openQty answers its full
// quantity, so that link changes are reckoned from a real figure.
BalType UnadjustedOpenFTargetQuantity(const Target& line) {
    if (IsZero(line.openQty) && (line.manuallyClosed || !line.received)) {
        return line.quantity.IsEmpty() ? oneQty() : line.quantity;
    }
    return line.openQty;
}

BalType ActualOpenFTargetQuantity(const Target& line) {
    if (IsZero(line.openQty) && !line.received) {
        return line.quantity.IsEmpty() ? oneQty() : line.quantity;
    }
    // Closing by hand overrides what is left: 10 ordered with 4 open and then closed answers 0,
    // where UnadjustedOpenFTargetQuantity answers 4.
    if (line.manuallyClosed) {
        BalType zero;
        zero.SetZeroQty();
        return zero;
    }
    return line.openQty;
}

BalType OpenFTargetQuantity(const Target& line) {
    BalType q = ActualOpenFTargetQuantity(line);
    if (q.IsNegative() && !IsZero(q)) {
        q.SetZeroQty();
    }
    return q;
}

// Gives the same result as UnadjustedOpenFTargetQuantity, not as ActualOpenFTargetQuantity: a
// closed line answers its leftover openQty, or its full quantity when that is zero.
BalType ActualOpenTargetQuantity(const TransType& trans, int16_t index) {
    if (index < 0 || index > trans.lastTarg) {
        return BalType();
    }
    const Target& line = trans.targs[size_t(index)];
    if (!IsZero(line.openQty) || (line.received && !line.manuallyClosed)) {
        return line.openQty;
    }
    return line.quantity.IsEmpty() ? oneQty() : line.quantity;
}

BalType OpenTargetQuantity(const TransType& trans, int16_t index) {
    BalType q = ActualOpenTargetQuantity(trans, index);
    if (q.IsNegative() && !IsZero(q)) {
        q.SetZeroQty();
    }
    return q;
}

// ---- Writers

void SetTargBits(Target& line, int16_t type, int16_t mode) {
    // Estimate links leave the flags of a view 4 line alone; UpdateLinkOpenBalances records them
    // in itemFromEst instead.
    if (line.view == 4 && (type == kLinkEstimateQuantity || type == kLinkEstimateAmount)) {
        return;
    }
    if (type == kLinkDeposit) {
        line.cleared = mode != 0 ? 0 : 2;
        return;
    }
    if (type == kLinkPOReceipt) {
        // Receiving 12 of 10 leaves -2 open, which counts as received just as 0 does.
        line.received = IsZero(line.openQty) || line.openQty.IsNegative() || line.manuallyClosed;
        return;
    }
    if (type == kLinkEstimateQuantity) {
        // Estimate quantities run negative, so the sign test is turned round: -3 is still open,
        // while 0 or 2 is used up.
        line.received = IsZero(line.openQty) || !line.openQty.IsNegative() || line.manuallyClosed;
        return;
    }
    if (IsZero(line.openBalance)) {
        line.openBalance.SetEmptyDollar();
        // Without paid, the emptied balance would read as the full amount again in
        // OpenFTargetBalance.
        line.paid = true;
    } else {
        line.paid = false;
    }
}

// Works in two passes: the amounts of changed links are first summed per line and link type, then
// each sum is applied to its line in one read and save. A line touched by two link types is read
// again for the second, so it builds on the first save.
bool UpdateLinkOpenBalances(TFConnection& connection, const LinkList& links, int16_t mode) {
    std::vector<OpenBalUpdate> updates;
    updates.reserve(8);
    const auto add = [&updates](uint32_t targ, const Link& link) {
        bool merged = false;
        for (OpenBalUpdate& u : updates) {
            if (u.targ == targ && u.linkType == link.type) {
                u.updateAmount = BalAdd(u.updateAmount, linkAmount(link));
                if (!link.date.isNull() && (u.latestLinkDate.isNull() || link.date > u.latestLinkDate)) {
                    u.latestLinkDate = link.date;
                }
                merged = true;
            }
        }
        if (!merged) {
            updates.push_back({targ, link.type, link.date, linkAmount(link)});
        }
    };
    for (const std::shared_ptr<Link>& link : links) {
        if (link && link->isDirty && link->type != kLinkDeposit) {
            // Both ends receive the same amount; the sign rule further down fits it to each line.
            add(link->tOne, *link);
            add(link->tTwo, *link);
        }
    }
    bool ok = true;
    for (const OpenBalUpdate& u : updates) {
        std::optional<TargChange> change;
        if (!readChange(connection, u.targ, change)) {
            continue;
        }
        Target& l = change->after;
        const int16_t t = u.linkType;
        const BalType& a = u.updateAmount;
        bool save = false;
        const DateType date(u.latestLinkDate);
        // The date only moves forward, in either mode; removing a link does not turn it back.
        if (!date.IsZero() && (l.latestLinkDate.IsZero() || date > l.latestLinkDate)) {
            l.latestLinkDate = date;
            save = true;
        }
        BalType fullQty = l.quantity;
        if (fullQty.IsEmpty()) {
            // An empty quantity stands for one unit, negative on the estimate side.
            fullQty = QntyCreate(t == kLinkEstimateQuantity ? kBalNegative : kBalPositive, 1, 0, false);
        }
        // Taken before SetTargBits rewrites the flag, so that a removal can tell a line that was
        // received and no longer is.
        const bool wasReceived = l.received;
        // A source line gets at most a new link date here; its balance belongs to
        // AdjustTransOpenBalance.
        if (!l.isSource) {
            if (l.view == 4 && (t == kLinkEstimateQuantity || t == kLinkEstimateAmount)) {
                l.itemFromEst = mode != 1;
                save = true;
            } else if (t != kLinkDeposit) {
                if ((a.IsDollar() && IsZero(l.amount)) || a.IsError()) {
                    save = true;
                } else {
                    const BalType signedA = mode == 0 ? a : BalNegate(a);
                    if (a.IsDollar()) {
                        // The sign test uses the unnegated amount, so a removal retraces the
                        // addition. A link of 30 takes a line of 100 to 70 and a line of -100 to
                        // -70; removing it gives 100 and -100 again.
                        const bool same = l.amount.IsNegative() == a.IsNegative();
                        l.openBalance = same ? BalSubtract(OpenFTargetBalance(l), signedA)
                                             : BalAdd(OpenFTargetBalance(l), signedA);
                    } else if (t == kLinkEstimateQuantity &&
                               (!itemTypeNeedsQty(TransItemType(connection, l.item)) ||
                                l.unitPrice.IsPercent())) {
                        l.openQty.SetEmptyQty();
                    } else {
                        // Starts from the unadjusted quantity: 10 less a link of 4 leaves 6, and
                        // removing that link gives 10.
                        l.openQty = BalSubtract(UnadjustedOpenFTargetQuantity(l), signedA);
                        l.openQty.SetKindQty();
                        // Removing a link must not open more than the line holds. Estimate
                        // quantities are exempt because they are negative: -3 compares above -5,
                        // and the cap would undo every reduction.
                        if (t != kLinkEstimateQuantity && BalCompare(l.openQty, fullQty) > 0) {
                            l.openQty = fullQty;
                        }
                    }
                    save = true;
                }
            }
            SetTargBits(l, t, mode);
            // For view 17 the source line keeps a total that moves by whole lines. With 15 on the
            // source, receiving 4 of a line of 10 leaves 15; receiving the other 6 makes it 5.
            if (a.IsQty() && l.view == 17) {
                const store::ObjectPtr header = MasterMOForRecNum(connection, uint32_t(l.master));
                const store::ObjectPtr sourceMO = header ? header->toOne(u"firstTargMO") : nullptr;
                std::optional<TargChange> source;
                if (sourceMO &&
                    readChange(connection, uint32_t(sourceMO->value(u"recNum").toLongLong()), source)) {
                    Target& s = source->after;
                    bool touched = false;
                    if (l.received) {
                        s.openQty = BalSubtract(UnadjustedOpenFTargetQuantity(s), fullQty);
                        touched = true;
                    } else if (mode == 1 && wasReceived) {
                        s.openQty = BalAdd(s.openQty, fullQty);
                        touched = true;
                    }
                    if (touched) {
                        s.openQty.SetKindQty();
                        SetTargBits(s, t, mode);
                        ok = source->Save(connection) && ok;
                    }
                }
            }
        }
        if (save) {
            // Save stands before ok so that it still runs after an earlier line has failed.
            ok = change->Save(connection) && ok;
        }
    }
    return ok;
}

// Moves the stored source line only; the open balance in trans keeps its old value.
bool AdjustTransOpenBalance(TFConnection& connection, const TransType& trans, const BalType& amount,
                            int16_t mode, int16_t type) {
    if (trans.lastTarg < 0) {
        return true;
    }
    std::optional<TargChange> change;
    if (!readChange(connection, uint32_t(TargOwnRecNum(trans.targs[0])), change)) {
        return true;
    }
    Target& line = change->after;
    // These cases move no money, but SetTargBits below still runs for them.
    const bool leave = type == kLinkDeposit ||
                       ((type == kLinkEstimateQuantity || type == kLinkEstimateAmount) && line.view == 4) ||
                       !amount.IsDollar();
    if (!leave) {
        const BalType b = OpenFTargetBalance(line);
        // For these link types the amount already carries its sign and is simply added.
        if (type == kLinkInvoiceToPayment || type == kLinkInvoiceDiscount || type == kLinkEstimateAmount) {
            // For the other types the amount is signed by its effect on the size of the balance:
            // -30 takes 100 to 70 and -100 to -70. When nothing is open, the sign of the line's
            // amount decides.
            line.openBalance = BalAdd(b, amount);
        } else if ((IsZero(b) && IsGTZero(line.amount)) || (!IsZero(b) && IsGTZero(b))) {
            line.openBalance = BalAdd(b, amount);
        } else {
            line.openBalance = BalSubtract(b, amount);
        }
    }
    SetTargBits(line, type, mode);
    return change->Save(connection);
}

// Sets the line in trans first and then the stored one, so trans is updated even when the line is
// not stored or the save fails.
bool SetTargOpenBalance(TFConnection& connection, TransType& trans, int16_t index, const BalType& balance) {
    if (index < 0 || index > trans.lastTarg) {
        return true;
    }
    Target& line = trans.targs[size_t(index)];
    line.openBalance = balance;
    line.paid = IsZero(balance);
    std::optional<TargChange> change;
    if (!readChange(connection, uint32_t(TargOwnRecNum(line)), change)) {
        return true;
    }
    Target& stored = change->after;
    // Skips the write when the stored balance and flag already agree.
    if (BalPickyCompare(stored.openBalance, balance, false) == 0 && stored.paid == line.paid) {
        return true;
    }
    stored.openBalance = balance;
    stored.paid = line.paid;
    return change->Save(connection);
}

bool MarkTargetsDeposited(TFConnection& connection, const LinkList& links) {
    bool ok = true;
    for (const std::shared_ptr<Link>& link : links) {
        for (uint32_t recNum : {link->tOne, link->tTwo}) {
            std::optional<TargChange> change;
            if (!readChange(connection, recNum, change)) {
                continue;
            }
            Target& l = change->after;
            l.cleared = 2;
            // Lines of view 2 are used up by the deposit and so become paid; the others are only
            // flagged as deposited.
            if (l.view == 2) {
                l.openBalance.SetEmptyDollar();
                l.paid = true;
            } else {
                l.isDeposited = true;
            }
            ok = change->Save(connection) && ok;
        }
    }
    return ok;
}

bool MarkTargetsReceiving(TFConnection& connection, const LinkList& links) {
    bool ok = true;
    for (const std::shared_ptr<Link>& link : links) {
        std::optional<TargChange> change;
        // Only the first end of a link is marked, and not when it is a line of view 17.
        if (!readChange(connection, link->tOne, change) || change->after.view == 17) {
            continue;
        }
        change->after.isReceipt = true;
        ok = change->Save(connection) && ok;
    }
    return ok;
}

// Works on the size of the amount and puts the sign back at the end. A line that was never linked
// keeps its full amount.
BalType DatedOpenBalance(TFConnection& connection, uint32_t recNum, const Target& line, DateType date) {
    BalType result = BalAbs(line.amount);
    if (line.isDiscount) {
        if (line.date <= date) {
            result.SetEmptyDollar();
        } else {
            result = line.amount;
        }
    } else if (line.isSource) {
        // Owns the links when they have to be read here, so it must outlive the loop that uses the
        // plain pointer.
        std::shared_ptr<LinkList> read;
        const LinkList* links = nullptr;
        if (!DatedOpenBalanceLinks::find(connection, uint32_t(line.master), &links)) {
            ReadLinksTrans2Trans(connection, uint32_t(line.master), read, 0, kAllLinkTypes);
            links = read.get();
        }
        if (links) {
            for (const std::shared_ptr<Link>& l : *links) {
                if (DateType(l->date) <= date && LinkTypeAffectsCalcOpenBalSrcOpenBal(line.view, l->type)) {
                    result = BalAdd(result, linkAmount(*l));
                }
            }
        }
    } else if (!line.latestLinkDate.IsZero()) {
        // The stored balance already includes later links, so the balance is rebuilt from the full
        // amount. For 100 with a link of -30 before the date and another after it, the answer is
        // 70.
        if (line.latestLinkDate > date) {
            DBReadLinksTarg2Targ cursor(connection, line.master, recNum, kAllLinkTypes);
            cursor.predicates << store::Predicate::fmt(QStringLiteral("date < %@"), toDate(date));
            while (cursor.Step() == 0) {
                const int16_t t = cursor.link->type;
                // These links carry quantities, which cannot be added to money.
                if (t == kLinkPOReceipt || t == kLinkEstimateQuantity) {
                    continue;
                }
                // Deposit links count only for view 2, the one view whose balance
                // MarkTargetsDeposited empties.
                if (line.view != 2 && (t == kLinkDeposit || (line.view == 4 && (t == kLinkEstimateQuantity ||
                                                                                t == kLinkEstimateAmount)))) {
                    continue;
                }
                result = BalAdd(result, linkAmount(*cursor.link));
            }
        } else {
            result = OpenFTargetBalance(line);
        }
    }
    if (IsZero(result)) {
        result.SetEmptyDollar();
        return result;
    }
    result = BalAbs(result);
    if (line.amount.IsNegative()) {
        result = BalNegate(result);
    }
    return result;
}

// Must name each stored field that OpenFTargetBalance reads; extend both together.
LineFields OpenFTargetBalanceFields() {
    return {"openBalance", "paid", "amount"};
}

LineFields DatedOpenBalanceFields() {
    LineFields f = OpenFTargetBalanceFields();
    return f.add({"isDiscount", "date", "isSource", "masterMO", "view", "latestLinkDate"});
}

namespace {
// Head of a chain of live read-ahead objects, linked through previous_.
DatedOpenBalanceLinks* gReadAhead = nullptr;

const void* storeOf(TFConnection& connection) {
    store::Context* context = connection.managedObjectContext();
    return context ? &context->store() : nullptr;
}
} // namespace

DatedOpenBalanceLinks::DatedOpenBalanceLinks(TFConnection& connection, const std::vector<uint32_t>& masters)
    : store_(storeOf(connection)), previous_(gReadAhead), masters_(masters) {
    // find uses a binary search, which needs this order; {7, 3, 7} becomes {3, 7}.
    std::sort(masters_.begin(), masters_.end());
    masters_.erase(std::unique(masters_.begin(), masters_.end()), masters_.end());
    links_ = ReadLinksTrans2TransOfMany(connection, masters_);
    gReadAhead = this;
}

DatedOpenBalanceLinks::~DatedOpenBalanceLinks() {
    // Restores the head saved at construction, so nested objects must be destroyed in reverse
    // order of creation.
    gReadAhead = previous_;
}

// True with null links means the transaction is known to have none; false means it is not covered,
// and the caller must read for itself. The list stays owned by the read-ahead object.
bool DatedOpenBalanceLinks::find(TFConnection& connection, uint32_t master, const LinkList** links) {
    for (const DatedOpenBalanceLinks* r = gReadAhead; r; r = r->previous_) {
        if (!r->store_ || r->store_ != storeOf(connection) ||
            !std::binary_search(r->masters_.begin(), r->masters_.end(), master)) {
            continue;
        }
        const auto it = r->links_.find(master);
        *links = it == r->links_.end() ? nullptr : it->second.get();
        return true;
    }
    return false;
}
