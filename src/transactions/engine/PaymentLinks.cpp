/*
 * Stores the links that apply discounts, bill-payment checks and imported payments or credits to
 * the transactions they pay. Transactions are read by header number through ReadLinkedTrans, and
 * the linking calls run inside LinkInOwnTransaction, so the discount pass, a bill row or an
 * imported link commits or fails apart from the others. LinkBillPayment lets LinkDiscountTrans
 * deal with the check's discount lines before it walks the rows, and GeneratePeloraLink picks the
 * kind of link from its type number. ConvertPayBillTableToDict stands apart and turns a row into
 * property values.
 */
#include "transactions/engine/PaymentLinks.h"

#include "core/base/Progress.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"

#include <algorithm>
#include <memory>

BalType LinkZeroMoney() {
    BalType zero;
    zero.SetZeroDollar();
    return zero;
}

BalType LinkMagnitude(const BalType& b) {
    BalType m = BalAbs(b);
    m.SetPercent(false);
    return m;
}

// Returns a reference to one of its own arguments, so both must outlive the use of the result.
// Only magnitudes count: -30 and 20 give 20.
const BalType& LinkSmaller(const BalType& a, const BalType& b) {
    return BalAbsCompare(a, b) <= 0 ? a : b;
}

uint32_t LineOwnNumber(const TransType& t, int16_t i) {
    return i >= 0 && i <= t.lastTarg ? uint32_t(TargOwnRecNum(t.targs[size_t(i)])) : 0;
}

bool ReadLinkedTrans(TFConnection& c, uint32_t master, TransType& t) {
    return master != 0 && ReadTrans(c, master, t, false) == 1 && t.lastTarg >= 0;
}

bool LinkInOwnTransaction(TFConnection& c, const std::function<bool()>& step) {
    store::BeginTransaction(c);
    const bool ok = step();
    return TransEndStoreTransaction(c, ok);
}

// Gathers the links of all discount lines in one list and stores them together, so one failure
// fails the whole set. With "&& ok" on the right, the remaining balance updates still run after a
// failure; only RecordLinks is held back.
bool LinkDiscountTrans(TFConnection& connection, TransType& transaction, bool showProgress) {
    bool any = false;
    const bool stored = LinkInOwnTransaction(connection, [&] {
        LinkList links;
        bool ok = true;
        for (int16_t i = 0; i <= transaction.lastTarg; ++i) {
            const Target& l = transaction.targs[size_t(i)];
            const uint32_t target = uint32_t(TargWorkLong(l));
            if (target == 0) {
                continue;
            }
            // A discount taken on a line that is gone is left unlinked.
            Target on;
            TransType w;
            if (!TargetForRecNum(connection, target, on, true) ||
                !ReadLinkedTrans(connection, uint32_t(on.master), w)) {
                continue;
            }
            any = true;
            // The link takes the later of the two dates: a discount of the 10th on a bill of the
            // 15th is linked on the 15th.
            const DateType date = w.date >= transaction.date ? w.date : transaction.date;
            const BalType total = DistributeAndLink(connection, w, l.amount, date, links, l.workShort, false,
                                                    transaction.readRecNum, LineOwnNumber(transaction, i));
            ok = AdjustTransOpenBalance(connection, w, total, 0, l.workShort) && ok;
            if (showProgress) {
                Percent(1);
            }
        }
        if (!any) {
            return true;
        }
        for (int16_t i = 0; i <= transaction.lastTarg; ++i) {
            if (transaction.targs[size_t(i)].isDiscount) {
                ok = SetTargOpenBalance(connection, transaction, i, LinkZeroMoney()) && ok;
            }
        }
        ok = UpdateLinkOpenBalances(connection, links, 0) && ok;
        return ok && RecordLinks(connection, links);
    });
    return stored;
}

// Result rows count from first: row 12 of a range starting at 10 is result.rows[2]. A failed row
// does not stop the ones after it.
BulkResult LinkBillPayment(TFConnection& connection, std::vector<PayBillRow>& rows, TransType& check,
                           size_t first, size_t end) {
    BulkResult result;
    // Clamping end and then first keeps the unsigned end - first from wrapping: with 5 rows, the
    // range 7 to 9 becomes 5 to 5 and is empty.
    end = std::min(end, rows.size());
    first = std::min(first, end);
    result.rows.assign(end - first, AppliedRow{LinkZeroMoney(), true});
    result.ok = LinkDiscountTrans(connection, check, false);
    TransType stored;
    const bool haveCheck = ReadLinkedTrans(connection, check.readRecNum, stored);
    for (size_t r = first; r < end; ++r) {
        PayBillRow& row = rows[r];
        // Only an amount below zero asks for a link: -50 is linked, while 0 and 50 are skipped and
        // stay reported as stored.
        if (!row.amtPaid.IsNegative() || IsZero(row.amtPaid)) {
            continue;
        }
        AppliedRow& out = result.rows[r - first];
        TransType bill;
        // This is 0 when the check could not be read, but haveCheck then keeps the number from
        // being used.
        const uint32_t line = LineOwnNumber(stored, 1);
        const bool linked = haveCheck && ReadLinkedTrans(connection, row.master, bill) &&
                            LinkInOwnTransaction(connection, [&] {
                                return LinkTrans2Trans(connection, line, row.sourceLine, stored, bill,
                                                       row.amtPaid, kLinkBillToCheck);
                            });
        if (linked) {
            out.linked = LinkMagnitude(row.amtPaid);
        } else {
            out.stored = false;
            result.ok = false;
            // All rows share this copy of the check. A rollback undoes the store but not changes a
            // failed step made in memory, so the copy is read again for the next row.
            if (haveCheck) {
                ReadLinkedTrans(connection, check.readRecNum, stored);
            }
        }
    }
    return result;
}

QVariantMap ConvertPayBillTableToDict(const PayBillRow& row, TFConnection& connection) {
    QVariantMap dict;
    const auto idOf = [&](const store::ObjectPtr& o) {
        return o ? QVariant::fromValue(o->objectId()) : QVariant();
    };
    const auto listObject = [&](const QString& entity, int16_t recNum) {
        // A list number below 1 skips the lookup and ends up as an invalid QVariant.
        return recNum > 0 ? store::TFCoreDataAccessHelper::moForTableID(entity, recNum, &connection)
                          : store::ObjectPtr();
    };
    const auto decimal = [](const BalType& b) { return QVariant::fromValue(BalToDecimal(b)); };
    QVariantMap header;
    header.insert(QStringLiteral("txHeaderTargetMOID"),
                  idOf(TargetMOForRecNum(connection, row.sourceLine, true)));
    header.insert(QStringLiteral("balance"), decimal(row.balance));
    header.insert(QStringLiteral("key"), row.key);
    header.insert(QStringLiteral("type"), row.type);
    header.insert(QStringLiteral("flags"), row.flags);
    dict.insert(QStringLiteral("txHeader"), header);
    dict.insert(QStringLiteral("masterMOID"), idOf(MasterMOForRecNum(connection, row.master)));
    dict.insert(QStringLiteral("accntMOID"), idOf(listObject(QStringLiteral("accounts"), row.accnt)));
    dict.insert(QStringLiteral("billDate"), DateToStore(row.billDate));
    dict.insert(QStringLiteral("dueDate"), DateToStore(row.dueDate));
    dict.insert(QStringLiteral("vendorMOID"), idOf(listObject(QStringLiteral("names"), row.vendor)));
    // Characters outside Latin-1 do not survive this conversion.
    dict.insert(QStringLiteral("billNo"), QString::fromLatin1(row.billNo.left(12).toLatin1()));
    dict.insert(QStringLiteral("billAmt"), decimal(row.billAmt));
    dict.insert(QStringLiteral("amtDue"), decimal(row.amtDue));
    dict.insert(QStringLiteral("discAmount"), decimal(row.discAmount));
    dict.insert(QStringLiteral("discAccntMOID"), idOf(listObject(QStringLiteral("accounts"), row.discAccnt)));
    dict.insert(QStringLiteral("discDate"), DateToStore(row.discDate));
    dict.insert(QStringLiteral("amtPaid"), decimal(row.amtPaid));
    dict.insert(QStringLiteral("paid"), row.paid ? 1 : 0);
    dict.insert(QStringLiteral("termsMOID"), idOf(listObject(QStringLiteral("paymentTerms"), row.terms)));
    dict.insert(QStringLiteral("view"), row.view);
    dict.insert(QStringLiteral("isDirty"), row.isDirty ? 1 : 0);
    return dict;
}

bool GeneratePeloraLink(TFConnection& connection, uint32_t master1, uint32_t master2, BalType amount,
                        int16_t type, TransType* transaction) {
    // Type 5 ignores both header numbers and the amount and works on the given transaction alone;
    // without one there is nothing to do.
    if (type == 5) {
        return !transaction || LinkDiscountTrans(connection, *transaction, false);
    }
    if (type != 3 && type != 4 && type != 6 && type != 8) {
        return true;
    }
    std::unique_ptr<TEditType> edit = NewTEditType();
    uint32_t applying = 0;
    uint32_t appliedTo = 0;
    if (edit && FillTEditBuffer(connection, master1, *edit, 1, false)) {
        // The view of master1 alone decides which side applies, so the two numbers may come in
        // either order. A view in neither group, or a failed fill, leaves both numbers 0, which
        // ReadLinkedTrans refuses, and the result is false.
        switch (edit->view) {
        case 3:
        case 6:
        case 7:
        case 12:
        case 14:
            applying = master1;
            appliedTo = master2;
            break;
        case 2:
        case 4:
        case 9:
        case 25:
            applying = master2;
            appliedTo = master1;
            break;
        default:
            break;
        }
    }
    TransType a, b;
    if (!ReadLinkedTrans(connection, appliedTo, a) || !ReadLinkedTrans(connection, applying, b)) {
        return false;
    }
    const DateType date = a.date > b.date ? a.date : b.date;
    return LinkInOwnTransaction(connection, [&] {
        switch (type) {
        case 3:
            return LinkInvoiceToCRMemo(connection, a, amount, date, b, LineOwnNumber(b, 0));
        case 4:
            return LinkInvoiceToPayment(connection, a, amount, date, b, LineOwnNumber(b, 1));
        case 6:
            return LinkBillToCheck(connection, a, amount, date, b, LineOwnNumber(b, 1));
        default:
            return LinkBillToCredit(connection, a, amount, date, b, LineOwnNumber(b, 0));
        }
    });
}
