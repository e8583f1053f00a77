#include "transactions/engine/LinkTrans.h"

#include "transactions/engine/Links.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"

#include <cmath>

namespace {

BalType zeroMoney() {
    return BalType();
}

int16_t sourceView(const TransType& t) {
    return t.lastTarg >= 0 ? t.targs[0].view : int16_t(0);
}

uint32_t ownNumber(const TransType& t, int16_t i) {
    return uint32_t(TargOwnRecNum(t.targs[size_t(i)]));
}

uint32_t sourceNumber(const TransType& t) {
    return t.lastTarg >= 0 ? ownNumber(t, 0) : 0;
}

int16_t itemTypeOf(TFConnection& connection, const Target& line) {
    return TransItemType(connection, line.item);
}

// The links are read again only when the transaction already carried a link list. One without a
// record number has nothing to read and keeps its values.
void reread(TFConnection& connection, TransType& t) {
    if (t.readRecNum != 0) {
        ReadTrans(connection, t.readRecNum, t, t.links != nullptr);
    }
}

// Stores the gathered links after the open balances moved; ends the routine's store transaction.
bool finish(TFConnection& connection, bool ok, LinkList& links) {
    // A failed earlier step skips the links, but the store transaction is ended either way, so
    // each begin keeps its matching end.
    ok = ok && RecordLinks(connection, links);
    return TransEndStoreTransaction(connection, ok);
}

} // namespace

// Only adds to the list in memory; nothing is stored here. The link starts dirty with record
// number 0, since it has no record yet, and a zero date becomes a null date.
void FillLinkInfo(LinkList& links, int16_t type, const BalType& amount, DateType date, uint32_t mOne,
                  uint32_t mTwo, uint32_t tOne, uint32_t tTwo, bool secondary, bool direct) {
    auto link = Link::link();
    link->type = type;
    link->amount = RecordAmounts::make(amount);
    link->date = date.IsZero() ? QDateTime() : DateToStore(date);
    link->mOne = mOne;
    link->mTwo = mTwo;
    link->tOne = tOne;
    link->tTwo = tTwo;
    link->secondary = secondary;
    link->direct = direct;
    link->recNum = 0;
    link->isDirty = true;
    links.push_back(link);
}

// Tells whether a line can take part of an applied amount. The sign wanted depends on the source
// view: views 4 and 12 want negative lines, views 3, 6, 9, 14, 15 and 19 positive ones, view 25
// either, and other views set no condition on sign or item type.
bool ValidLineToLinkTo(TFConnection& connection, const TransType& trans, int16_t index) {
    if (index < 0 || index > trans.lastTarg) {
        return false;
    }
    const Target& line = trans.targs[size_t(index)];
    const int16_t type = itemTypeOf(connection, line);
    const bool acctg = IsAcctgItemType(type);
    const bool discount = type == kItemTypeDiscount;
    const bool sourceNonZero = trans.lastTarg >= 0 && !IsZero(trans.targs[0].amount);
    bool ok = true;
    switch (sourceView(trans)) {
    case 3:
    case 9:
    case 14:
    case 15:
    case 19:
        ok = acctg && IsGTZero(line.amount);
        break;
    case 4:
        ok = acctg && (line.amount.IsNegative() || (discount && sourceNonZero));
        break;
    case 6:
        ok = acctg && (IsGTZero(line.amount) || (discount && sourceNonZero));
        break;
    case 12:
        ok = acctg && line.amount.IsNegative();
        break;
    case 25:
        ok = acctg;
        break;
    default:
        break;
    }
    // Whatever the view, a line with no amount or one already paid takes nothing.
    return ok && !IsZero(line.amount) && !line.paid;
}

// Works in two passes over the detail lines: the first adds up the rounded shares to learn how
// many cents they miss, the second hands out those cents and makes the links. Callers move
// balances by the returned total, which can differ from the amount asked for.
BalType DistributeAndLink(TFConnection& connection, TransType& trans, BalType amount, DateType date,
                          LinkList& links, int16_t type, bool secondary, uint32_t otherMaster,
                          uint32_t otherLine) {
    const BalType s = OpenTargetBalance(trans, 0);
    if (IsZero(s)) {
        return zeroMoney();
    }
    // No more than the open balance of the source line can be applied: 120.00 against an open
    // 100.00 links 100.00.
    if (BalAbsCompare(amount, s) > 0) {
        amount = s;
    }
    const BalType magnitude = BalAbs(amount);
    // The ratio keeps the sign of the source balance, so a line whose sign is opposite to the
    // source gets a negative share whichever side is positive. Dividing is possible only because a
    // zero balance has already returned.
    const double r = Bal2Double(magnitude) / Bal2Double(s);
    const auto shareOf = [r](const BalType& open) {
        return Double2Bal(Bal2Double(open) * r, kBalDollar, false);
    };
    const auto eligible = [&](int16_t i) {
        return ValidLineToLinkTo(connection, trans, i) && !IsZero(OpenTargetBalance(trans, i));
    };
    // Shares are normally negative, so adding them to the positive magnitude leaves the rounding
    // difference. With a source of 100.00, lines of -33.33, -33.33 and -33.34 and an amount of
    // 10.00, each share is -3.33 and the residue is 0.01.
    BalType residue = magnitude;
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        if (eligible(i)) {
            residue = BalAdd(residue, shareOf(OpenTargetBalance(trans, i)));
        }
    }
    int n = int16_t(residue.GetDollars() * 100 + residue.GetCents());
    // The cent has the sign opposite to the residue. In the example above one cent is left over,
    // the unit is -0.01, the first line gets -3.34 and the total is -10.00.
    const BalType unit = BalCreate(residue.IsNegative() ? kBalPositive : kBalNegative, 0, 1);
    BalType total = zeroMoney();
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        if (!eligible(i)) {
            continue;
        }
        const BalType open = OpenTargetBalance(trans, i);
        BalType share = shareOf(open);
        // A line takes at most one extra cent, and one whose open balance is smaller than its
        // share leaves the cent to a later line.
        if (n != 0 && BalAbsCompare(open, share) >= 0) {
            share = BalAdd(share, unit);
            --n;
        }
        total = BalAdd(total, share);
        // Within a credit-line link, discount lines get a type of their own; the other types pass
        // through unchanged.
        const int16_t linkType =
            type == kLinkCreditLine && itemTypeOf(connection, trans.targs[size_t(i)]) == kItemTypeDiscount
                ? int16_t(kLinkCreditLineToDiscount)
                : type;
        FillLinkInfo(links, linkType, share, date, otherMaster, trans.readRecNum, otherLine,
                     ownNumber(trans, i), secondary, false);
    }
    return total;
}

// Only the invoice is spread over its lines. Every link names the same payment line at its other
// end, so both transactions move by the one total t1.
bool LinkInvoiceToPayment(TFConnection& connection, TransType& invoice, BalType amount, DateType date,
                          TransType& payment, uint32_t paymentLine) {
    store::BeginTransaction(connection);
    LinkList links;
    const int16_t type =
        sourceView(invoice) == 3 ? int16_t(kLinkPaymentToCheck) : int16_t(kLinkInvoiceToPayment);
    const BalType t1 = DistributeAndLink(connection, invoice, amount, date, links, type, false,
                                         payment.readRecNum, paymentLine);
    bool ok = UpdateLinkOpenBalances(connection, links, 0);
    // The call stands before "&& ok" so that it runs even after an earlier failure; the failure is
    // still carried to finish, which then stores no links.
    ok = AdjustTransOpenBalance(connection, invoice, t1, 0, kLinkInvoiceToPayment) && ok;
    ok = AdjustTransOpenBalance(connection, payment, t1, 0, kLinkInvoiceToPayment) && ok;
    return finish(connection, ok, links);
}

namespace {
// Invoice and credit memo, or bill and bill credit: both sides carry their part.
bool linkTwoSided(TFConnection& connection, TransType& invoice, BalType amount, DateType date,
                  TransType& credit, uint32_t creditLine, int16_t type) {
    store::BeginTransaction(connection);
    LinkList links;
    const BalType t1 = DistributeAndLink(connection, invoice, amount, date, links, type, false,
                                         credit.readRecNum, creditLine);
    BalType t2 = zeroMoney();
    // The credit is spread over its own lines only when its source line is the one applied. It is
    // given t1, not the original amount, so it follows what the first side took; the sign of t1
    // does not matter, since only its magnitude is used. For a detail line t2 stays zero.
    if (!links.empty() && creditLine == sourceNumber(credit)) {
        t2 = DistributeAndLink(connection, credit, t1, date, links, type, true, invoice.readRecNum,
                               sourceNumber(invoice));
    }
    // Having nothing to link is a success, not a failure: the store transaction is closed and no
    // balance moves.
    if (links.empty()) {
        return TransEndStoreTransaction(connection, true);
    }
    bool ok = UpdateLinkOpenBalances(connection, links, 0);
    ok = AdjustTransOpenBalance(connection, invoice, t1, 0, type) && ok;
    ok = AdjustTransOpenBalance(connection, credit, t2, 0, type) && ok;
    return finish(connection, ok, links);
}
} // namespace

bool LinkInvoiceToCRMemo(TFConnection& connection, TransType& invoice, BalType amount, DateType date,
                         TransType& creditMemo, uint32_t creditLine) {
    // A view 3 source on either side, not just on the invoice, selects the check type.
    const int16_t type = sourceView(invoice) == 3 || sourceView(creditMemo) == 3
                             ? int16_t(kLinkCreditMemoToCheck)
                             : int16_t(kLinkInvoiceToCreditMemo);
    return linkTwoSided(connection, invoice, amount, date, creditMemo, creditLine, type);
}

bool LinkBillToCheck(TFConnection& connection, TransType& bill, BalType amount, DateType date,
                     TransType& check, uint32_t checkLine) {
    store::BeginTransaction(connection);
    LinkList links;
    const int16_t view = sourceView(check);
    // Here the applying side decides the type: view 3 or 14 makes it a check, any other view
    // another payment.
    const int16_t type =
        view == 3 || view == 14 ? int16_t(kLinkBillToCheck) : int16_t(kLinkBillToOtherPayment);
    const BalType t1 =
        DistributeAndLink(connection, bill, amount, date, links, type, false, check.readRecNum, checkLine);
    bool ok = UpdateLinkOpenBalances(connection, links, 0);
    ok = AdjustTransOpenBalance(connection, bill, t1, 0, type) && ok;
    ok = AdjustTransOpenBalance(connection, check, t1, 0, type) && ok;
    return finish(connection, ok, links);
}

bool LinkBillToCredit(TFConnection& connection, TransType& bill, BalType amount, DateType date,
                      TransType& credit, uint32_t creditLine) {
    // A credit is linked on both sides only when its source account is of the payable type. Any
    // other account, or one whose type is not found, goes through LinkBillToCheck, where only the
    // bill is spread.
    const int16_t sourceAccnt = credit.lastTarg >= 0 ? credit.targs[0].accnt : int16_t(0);
    if (TransAccntType(connection, sourceAccnt) != std::optional<int16_t>(kAccntTypeAP)) {
        return LinkBillToCheck(connection, bill, amount, date, credit, creditLine);
    }
    return linkTwoSided(connection, bill, amount, date, credit, creditLine, kLinkBillToCredit);
}

bool LinkTransToDiscount(TFConnection& connection, TransType& trans, BalType amount, DateType date,
                         TransType& payment, uint32_t paymentLine, int16_t type) {
    store::BeginTransaction(connection);
    LinkList links;
    const BalType t1 = DistributeAndLink(connection, trans, amount, date, links, type, false,
                                         payment.readRecNum, paymentLine);
    bool ok = true;
    // The discount lines of the payment are closed outright instead of being reduced by t1, and
    // the payment's own transaction balance is not adjusted, unlike in the other routines.
    for (int16_t i = 0; i <= payment.lastTarg; ++i) {
        if (payment.targs[size_t(i)].isDiscount) {
            ok = SetTargOpenBalance(connection, payment, i, zeroMoney()) && ok;
        }
    }
    ok = UpdateLinkOpenBalances(connection, links, 0) && ok;
    ok = AdjustTransOpenBalance(connection, trans, t1, 0, type) && ok;
    return finish(connection, ok, links);
}

bool LinkTrans2Trans(TFConnection& connection, uint32_t line1, uint32_t line2, TransType& t1, TransType& t2,
                     BalType amount, int16_t type) {
    const int16_t v1 = sourceView(t1);
    const int16_t v2 = sourceView(t2);
    // Matches the two views in either order, so the caller's choice of t1 and t2 does not affect
    // the type. For example, views 3 and 6 turn an invoice-to-payment request into
    // kLinkCreditMemoToCheck.
    const auto pair = [v1, v2](int16_t a, int16_t b) { return (v1 == a && v2 == b) || (v1 == b && v2 == a); };
    if (type == kLinkInvoiceToCreditMemo || type == kLinkInvoiceToPayment) {
        if (pair(3, 6)) {
            type = kLinkCreditMemoToCheck;
        } else if (pair(3, 7)) {
            type = kLinkPaymentToCheck;
        } else if (pair(4, 7) || pair(25, 7)) {
            type = kLinkInvoiceToPayment;
        } else if (pair(6, 4) || pair(6, 25)) {
            type = kLinkInvoiceToCreditMemo;
        }
    }
    if ((type == kLinkInvoiceToCreditMemo || type == kLinkInvoiceToPayment || type == kLinkBillToCheck) &&
        pair(9, 15)) {
        type = kLinkBillToOtherPayment;
    }
    // The link carries the later of the two transaction dates.
    const DateType date = t1.date > t2.date ? t1.date : t2.date;
    int16_t index2 = -1;
    // Callers name the line by its record number, while the code below needs its position. A
    // number not found returns before any store transaction is opened.
    for (int16_t i = 0; i <= t2.lastTarg; ++i) {
        if (ownNumber(t2, i) == line2) {
            index2 = i;
            break;
        }
    }
    if (index2 < 0) {
        return false;
    }
    bool result = false;
    // Position 0 is the source line, which means the whole of t2: t2 is passed as the transaction
    // to spread over and t1 as the applying one. Types without a case here answer false.
    if (index2 == 0) {
        switch (type) {
        case kLinkCreditMemoToCheck:
        case kLinkInvoiceToCreditMemo:
            result = LinkInvoiceToCRMemo(connection, t2, amount, date, t1, line1);
            break;
        case kLinkInvoiceToPayment:
            result = LinkInvoiceToPayment(connection, t2, amount, date, t1, line1);
            break;
        case kLinkInvoiceDiscount:
        case kLinkBillDiscount:
            result = LinkTransToDiscount(connection, t2, amount, date, t1, line1, type);
            break;
        case kLinkBillToCheck:
        case kLinkBillToOtherPayment:
            result = LinkBillToCheck(connection, t2, amount, date, t1, line1);
            break;
        case kLinkBillToCredit:
            result = LinkBillToCredit(connection, t2, amount, date, t1, line1);
            break;
        default:
            result = false;
            break;
        }
        // The routine worked through the store, so both copies are read again whether it succeeded
        // or not; otherwise the caller would go on with outdated balances.
        reread(connection, t1);
        reread(connection, t2);
        return result;
    }
    store::BeginTransaction(connection);
    LinkList links;
    BalType linkAmount;
    const Target& target = t2.targs[size_t(index2)];
    // A deposit takes the full line amount and ignores the amount passed in; receipt and estimate
    // links take the passed amount as it is, with no limit from an open balance.
    if (type == kLinkDeposit) {
        linkAmount = target.amount;
    } else if (type == kLinkPOReceipt || type == kLinkEstimateQuantity || type == kLinkEstimateAmount) {
        linkAmount = amount;
    } else {
        const BalType b = OpenTargetBalance(t2, index2);
        if (IsZero(b)) {
            return TransEndStoreTransaction(connection, true);
        }
        // The smaller magnitude wins and the sign is set opposite to the open balance. An open
        // -80.00 with an amount of 100.00 gives 80.00; an open 80.00 with 30.00 gives -30.00.
        const BalType m = BalAbsCompare(b, amount) < 0 ? b : amount;
        linkAmount = BalAbs(m);
        if (!b.IsNegative()) {
            linkAmount = BalNegate(linkAmount);
        }
    }
    FillLinkInfo(links, type, linkAmount, date, t1.readRecNum, t2.readRecNum, line1, line2, false, true);
    bool ok = true;
    // When the whole credit t1 is applied, its own lines get secondary links as well, next to the
    // direct link to the line of t2.
    if ((type == kLinkCreditMemoToCheck || type == kLinkInvoiceToCreditMemo || type == kLinkBillToCredit) &&
        line1 == sourceNumber(t1)) {
        DistributeAndLink(connection, t1, linkAmount, date, links, type, true, t2.readRecNum,
                          sourceNumber(t2));
    }
    if (type == kLinkDeposit) {
        ok = MarkTargetsDeposited(connection, links);
    } else if (type == kLinkPOReceipt) {
        ok = MarkTargetsReceiving(connection, links);
    }
    // Deposits only mark their lines and leave open balances alone. Receipts update line balances
    // but not the transaction balances adjusted below.
    if (type != kLinkDeposit) {
        ok = UpdateLinkOpenBalances(connection, links, 0) && ok;
    }
    if (type != kLinkDeposit && type != kLinkPOReceipt) {
        ok = AdjustTransOpenBalance(connection, t1, linkAmount, 0, type) && ok;
        // Of the direct links, only this type also moves the transaction balance of t2.
        if (type == kLinkEstimateAmount) {
            ok = AdjustTransOpenBalance(connection, t2, linkAmount, 0, type) && ok;
        }
    }
    // The links' result counts like every other write: nothing of the operation stays without them.
    result = finish(connection, ok, links);
    reread(connection, t1);
    reread(connection, t2);
    return result;
}

// ---- Credit lines

bool IsCreditLine(TFConnection& connection, const TransType& trans, int16_t index, int16_t otherIndex) {
    // Credits have the sign opposite to the ordinary lines of their view: positive for views 4, 12
    // and 25, negative for 6, 9 and 19. Payment items count without the accounting item test.
    const int16_t view = sourceView(trans);
    if (index < 0 || index > trans.lastTarg || view > 25) {
        return false;
    }
    const Target& line = trans.targs[size_t(index)];
    const int16_t type = itemTypeOf(connection, line);
    // A discount counts as a credit only when the other line has a zero amount. An otherIndex
    // outside the lines leaves this false, so discounts are then refused.
    const bool otherZero =
        otherIndex >= 0 && otherIndex <= trans.lastTarg && IsZero(trans.targs[size_t(otherIndex)].amount);
    const auto credit = [&](bool rightSign) {
        if (!rightSign || IsZero(line.amount)) {
            return false;
        }
        if (type == kItemTypePayment) {
            return true;
        }
        return IsAcctgItemType(type) && (type != kItemTypeDiscount || otherZero);
    };
    if (view == 4 || view == 12 || view == 25) {
        return credit(IsGTZero(line.amount));
    }
    if (view == 6 || view == 9 || view == 19) {
        return credit(line.amount.IsNegative());
    }
    return false;
}

// Judges a line on its own, by its own view. With no second line to compare, discounts are left
// out entirely; view 19 and payment items get no special treatment here.
bool IsCreditFTarg(TFConnection& connection, const Target& line) {
    const int16_t type = itemTypeOf(connection, line);
    const bool acctg = IsAcctgItemType(type) && type != kItemTypeDiscount && !IsZero(line.amount);
    if (line.view == 4 || line.view == 12 || line.view == 25) {
        return acctg && IsGTZero(line.amount);
    }
    if (line.view == 6 || line.view == 9) {
        return acctg && line.amount.IsNegative();
    }
    return false;
}

bool IsLinkableCreditLine(TFConnection& connection, const TransType& trans, int16_t index) {
    if (index == -1) {
        return true;
    }
    if (index < 0 || index > trans.lastTarg) {
        return false;
    }
    const Target& line = trans.targs[size_t(index)];
    return IsCreditLine(connection, trans, index, 0) && !line.paid && !line.isSource;
}
