/*
 * Links payments, credits and discounts to the invoices and bills they settle, and keeps the open
 * balances in step. LinkAppPay and LinkBillPayment work from table rows: discounts go first
 * through LinkDiscountTrans, then the credits or the payment itself, with a result for each row.
 * CreateAllARLinks and CreateAllAPLinks instead walk names and accounts and pair open lines
 * through GeneratePeloraLink. Each such link is committed in a store transaction of its own, so a
 * later failure leaves earlier links in place; the discounts of one transaction share a single
 * store transaction.
 */
#include "transactions/BulkApply.h"

#include "core/AppServices.h"
#include "core/Progress.h"
#include "lists/EdList.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/LineTest.h"
#include "transactions/LinkTrans.h"
#include "transactions/Links.h"
#include "transactions/OpenBalances.h"
#include "transactions/TCrit.h"
#include "transactions/TransEdit.h"
#include "transactions/TransIO.h"
#include "transactions/TransLists.h"
#include "transactions/TransRead.h"
#include "transactions/TransRecordConvert.h"
#include "transactions/TransServices.h"
#include "transactions/TxList.h"

namespace {

BalType zeroMoney() {
    BalType zero;
    zero.SetZeroDollar();
    return zero;
}

// The absolute value as a plain amount: the percent mark is cleared so that the result can be used
// in sums and as a link amount.
BalType magnitude(const BalType& b) {
    BalType m = BalAbs(b);
    m.SetPercent(false);
    return m;
}

// Compares by absolute value but returns the argument itself with its sign, so callers wrap the
// result in magnitude(). Between -30 and 50 it returns -30. The result is a reference and must not
// outlive the arguments.
const BalType& smaller(const BalType& a, const BalType& b) {
    return BalAbsCompare(a, b) <= 0 ? a : b;
}

// Record number of line i, or 0 when the transaction has no such line.
uint32_t ownNumber(const TransType& t, int16_t i) {
    return i >= 0 && i <= t.lastTarg ? uint32_t(TargOwnRecNum(t.targs[size_t(i)])) : 0;
}

bool read(TFConnection& c, uint32_t master, TransType& t) {
    return master != 0 && ReadTrans(c, master, t, false) == 1 && t.lastTarg >= 0;
}

// One step in a store transaction of its own: true only when it committed (a failed step or commit
// leaves nothing pending on the connection).
template <class Step>
bool committed(TFConnection& c, Step&& step) {
    store::BeginTransaction(c);
    const bool ok = step();
    return TransEndStoreTransaction(c, ok);
}

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// Holds a list back from the upkeep for the life of the guard.
class ListHold {
public:
    // Keeps the pointer that TxListLock returns, and the destructor unlocks that one. Copying is
    // ruled out because a copy would unlock the list a second time.
    explicit ListHold(TxList* list) : list_(TxListLock(list)) {}
    ~ListHold() { TxListUnlock(list_); }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;

private:
    TxList* list_;
};

// Shows progress for the life of the object, so early returns also close it. With shown false
// nothing is displayed and step() reports true.
class Working {
public:
    Working(qint64 steps, int32_t flags, const QString& title, bool shown) : shown_(shown) {
        if (shown_) {
            DoWorking(steps, flags, title);
        }
    }
    ~Working() {
        if (shown_) {
            EndWorking();
        }
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
    // False when the user stopped the run.
    bool step() { return !shown_ || Percent(1); }

private:
    bool shown_;
};

} // namespace

// Each line whose work number names a target line is a discount to be taken there. The links are
// collected over the whole loop and recorded at the end, in one store transaction, so either all
// of the transaction's discounts are linked or none. True also when there was nothing to link.
bool LinkDiscountTrans(TFConnection& connection, TransType& transaction, bool showProgress) {
    bool any = false;
    const bool stored = committed(connection, [&] {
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
            if (!TargetForRecNum(connection, target, on, true) || !read(connection, uint32_t(on.master), w)) {
                continue;
            }
            any = true;
            // A link is dated with the later of the two transactions: a bill of March 10 and a
            // discount of March 15 give March 15.
            const DateType date = w.date >= transaction.date ? w.date : transaction.date;
            const BalType total = DistributeAndLink(connection, w, l.amount, date, links, l.workShort, false,
                                                    transaction.readRecNum, ownNumber(transaction, i));
            // The call stands before "&& ok" so that it still runs after an earlier failure; the
            // failure is kept and makes the whole step fail.
            ok = AdjustTransOpenBalance(connection, w, total, 0, l.workShort) && ok;
            if (showProgress) {
                Percent(1);
            }
        }
        if (!any) {
            return true;
        }
        // The discount lines are used up by the links, so their open balance goes to zero. This is
        // done only when at least one discount found its target.
        for (int16_t i = 0; i <= transaction.lastTarg; ++i) {
            if (transaction.targs[size_t(i)].isDiscount) {
                ok = SetTargOpenBalance(connection, transaction, i, zeroMoney()) && ok;
            }
        }
        ok = UpdateLinkOpenBalances(connection, links, 0) && ok;
        return ok && RecordLinks(connection, links);
    });
    return stored;
}

// Works in three passes: discounts, then existing credits, then the payment for what the credits
// left. The rows of appPay are changed on the way: row.payment and credit.amount shrink by each
// amount linked, which is how the last pass knows what is still to be paid.
BulkResult LinkAppPay(TFConnection& connection, AppPay& appPay) {
    BulkResult result;
    // Rows start as stored with nothing linked; a row that needs no link keeps that result.
    result.rows.assign(appPay.invoices.size(), AppliedRow{zeroMoney(), true});
    if (!appPay.isDirty || !appPay.edit || !appPay.edit->newT) {
        return result;
    }
    // Both lists stay held until the function returns, by whichever path.
    ListHold holdInvoices(appPay.invoiceList);
    ListHold holdCredits(appPay.creditList);
    TransType& buffer = *appPay.edit->newT;
    // The progress total is one step for each invoice row and one for each buffer line that
    // carries a discount target.
    qint64 steps = qint64(appPay.invoices.size());
    for (int16_t i = 0; i <= buffer.lastTarg; ++i) {
        steps += TargWorkLong(buffer.targs[size_t(i)]) != 0 ? 1 : 0;
    }
    Working progress(steps, 0, localized("WS_APPLYINGPAYMENTS"), true);
    // A failure here is reported in the result but does not stop the credits or the payment.
    result.ok = LinkDiscountTrans(connection, buffer, true);
    TransType payment;
    // A payment made of credits only is never recorded: its credits are linked all the same.
    if (buffer.readRecNum != 0 && !read(connection, buffer.readRecNum, payment)) {
        result.ok = false;
        for (AppliedRow& r : result.rows) {
            r.stored = false;
        }
        return result;
    }

    // Credits, row by row, as far as the credits to use reach.
    std::vector<AppPayInvoiceRow>& rows = appPay.invoices;
    BalType toUse = appPay.applyCredits ? magnitude(appPay.existingCred) : zeroMoney();
    size_t i = 0;
    bool creditsOk = true;
    // Invoice index i is not reset between credits, so a partly covered invoice goes on with the
    // next credit. Rows asking 100 and 50, credits of 120 and 40 and 130 to use: the first credit
    // gives 100 to row one and 20 to row two, the second gives 10, and then nothing is left to
    // use. Row two keeps 20 for the payment.
    for (size_t j = 0; creditsOk && IsNonZero(toUse) && i < rows.size() && j < appPay.credits.size(); ++j) {
        AppPayCreditRow& credit = appPay.credits[j];
        while (creditsOk && IsNonZero(credit.amount) && IsNonZero(toUse) && i < rows.size()) {
            AppPayInvoiceRow& row = rows[i];
            // Credits belong to the chosen name, so rows of another name are passed over here; the
            // payment pass below still looks at them.
            if (row.name != appPay.name || IsZero(row.payment)) {
                ++i;
                progress.step();
                continue;
            }
            // Never more than the row asks, the credit holds or the user chose to use.
            const BalType amount = magnitude(smaller(smaller(row.payment, credit.amount), toUse));
            // Both transactions are read anew for every link, because the link before may have
            // changed either of them.
            TransType invoice, creditTrans;
            const bool stored =
                read(connection, row.invoiceMaster, invoice) &&
                read(connection, credit.creditMaster, creditTrans) && committed(connection, [&] {
                    return LinkTrans2Trans(connection, credit.creditLine, row.invoiceLine, creditTrans,
                                           invoice, amount, kLinkInvoiceToCreditMemo);
                });
            if (!stored) {
                // A credit that cannot be linked ends the use of credits; the payments still go on.
                result.rows[i].stored = false;
                result.ok = false;
                creditsOk = false;
                break;
            }
            // Reduced only after the commit, and all three by the same amount, so a failed link
            // leaves the row's full remainder to the payment.
            toUse = BalSubtract(toUse, amount);
            credit.amount = BalSubtract(magnitude(credit.amount), amount);
            row.payment = BalSubtract(magnitude(row.payment), amount);
            result.rows[i].linked = BalAdd(result.rows[i].linked, amount);
            if (IsZero(row.payment)) {
                ++i;
                progress.step();
            }
        }
    }

    // The payment itself, for what the rows still ask; a row whose payment link failed is not tried again.
    std::vector<bool> paymentFailed(rows.size(), false);
    for (int16_t k = 1; k <= payment.lastTarg; ++k) {
        const int16_t name = payment.targs[size_t(k)].name;
        for (size_t r = 0; r < rows.size(); ++r) {
            AppPayInvoiceRow& row = rows[r];
            // A row settled by an earlier line has payment zero by now, so a second line with the
            // same name does not pay it twice.
            if (IsZero(row.payment) || row.name != name || paymentFailed[r]) {
                continue;
            }
            const BalType amount = magnitude(row.payment);
            TransType invoice;
            const uint32_t line = ownNumber(payment, k);
            const bool stored = read(connection, row.invoiceMaster, invoice) && committed(connection, [&] {
                                    return LinkTrans2Trans(connection, line, row.invoiceLine, payment,
                                                           invoice, amount, kLinkInvoiceToPayment);
                                });
            if (stored) {
                row.payment = zeroMoney();
                result.rows[r].linked = BalAdd(result.rows[r].linked, amount);
            } else {
                paymentFailed[r] = true;
                result.rows[r].stored = false;
                result.ok = false;
                // The failed attempt may have left changes in the buffer that the store does not
                // have, so the payment is read again before the next row uses it.
                read(connection, buffer.readRecNum, payment);
            }
            progress.step();
        }
    }
    return result;
}

// Links one check to the bills in rows first up to, but not including, end. The result has one
// entry for each row of that span, counted from first.
BulkResult LinkBillPayment(TFConnection& connection, std::vector<PayBillRow>& rows, TransType& check,
                           size_t first, size_t end) {
    BulkResult result;
    // The end is clamped before first, which keeps first <= end and the size below from wrapping.
    // With 10 rows, first 4 and end 12 the span is 4 to 9 and the result has 6 entries, row 4
    // being entry 0.
    end = std::min(end, rows.size());
    first = std::min(first, end);
    result.rows.assign(end - first, AppliedRow{zeroMoney(), true});
    result.ok = LinkDiscountTrans(connection, check, false);
    TransType stored;
    const bool haveCheck = read(connection, check.readRecNum, stored);
    for (size_t r = first; r < end; ++r) {
        PayBillRow& row = rows[r];
        // Only negative amounts are payments here. Rows with zero or a positive amount are skipped
        // and keep the result "stored, nothing linked".
        if (!row.amtPaid.IsNegative() || IsZero(row.amtPaid)) {
            continue;
        }
        AppliedRow& out = result.rows[r - first];
        TransType bill;
        const uint32_t line = ownNumber(stored, 1);
        // Without a readable check no store transaction is opened, and each row to be paid is
        // marked as not stored.
        const bool linked = haveCheck && read(connection, row.master, bill) && committed(connection, [&] {
                                return LinkTrans2Trans(connection, line, row.sourceLine, stored, bill,
                                                       row.amtPaid, kLinkBillToCheck);
                            });
        if (linked) {
            // The link gets the signed amount, the result its magnitude: -75 is reported as 75.
            out.linked = magnitude(row.amtPaid);
        } else {
            out.stored = false;
            result.ok = false;
            if (haveCheck) {
                read(connection, check.readRecNum, stored);
            }
        }
    }
    return result;
}

// Turns a row into a dictionary that names records by store object id instead of record number.
// The line's own fields go into the nested "txHeader" dictionary.
QVariantMap ConvertPayBillTableToDict(const PayBillRow& row, TFConnection& connection) {
    QVariantMap dict;
    // With no object the value is an empty variant, so the key is still present in the dictionary.
    const auto idOf = [&](const store::ObjectPtr& o) {
        return o ? QVariant::fromValue(o->objectId()) : QVariant();
    };
    // List record numbers start at 1; zero or a negative number means that nothing is chosen and
    // is not looked up.
    const auto listObject = [&](const QString& entity, int16_t recNum) {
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
    // At most 12 characters are kept, and characters outside Latin-1 do not survive the
    // conversion.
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

// Makes one link of the given type between two transactions, which may come in either order. Type
// 5 links the discounts of the passed transaction and ignores the two numbers; types other than 3,
// 4, 5, 6 and 8 do nothing and count as success.
bool GeneratePeloraLink(TFConnection& connection, uint32_t master1, uint32_t master2, BalType amount,
                        int16_t type, TransType* transaction) {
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
        // The view of master1 decides which side applies and which is applied to. For an invoice
        // (4) master2 is the applying side, for a payment (7) it is master1. With another view, or
        // when the buffer cannot be filled, both numbers stay 0 and the read below fails.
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
    if (!read(connection, appliedTo, a) || !read(connection, applying, b)) {
        return false;
    }
    const DateType date = a.date > b.date ? a.date : b.date;
    return committed(connection, [&] {
        switch (type) {
        case 3:
            return LinkInvoiceToCRMemo(connection, a, amount, date, b, ownNumber(b, 0));
        case 4:
            return LinkInvoiceToPayment(connection, a, amount, date, b, ownNumber(b, 1));
        case 6:
            return LinkBillToCheck(connection, a, amount, date, b, ownNumber(b, 1));
        default:
            return LinkBillToCredit(connection, a, amount, date, b, ownNumber(b, 0));
        }
    });
}

namespace {

// One walk of oldest-first links: for every name of the kind, each open charge of the account kind takes
// the open credits in date order until one of them runs out.
struct OpenLinkWalk {
    int16_t nameKind = 0;
    int16_t accntType = 0;
    uint32_t chargeViews = 0;
    uint32_t creditViews = 0;
    // Turns the view of a credit line into the link type that GeneratePeloraLink expects.
    int16_t (*linkType)(int16_t creditView) = nullptr;
};

// The open amount less the part just linked, toward zero whatever its sign.
BalType lessLinked(const BalType& open, const BalType& linked) {
    // The linked part must be a positive magnitude: 80 less 30 gives 50, and -80 less 30 gives
    // -50.
    return open.IsNegative() ? BalAdd(open, linked) : BalSubtract(open, linked);
}

// The open lines of a list, read once: each link made changes the lines, and the list's upkeep then takes
// them out of the list.
struct OpenLine {
    uint32_t master = 0;
    int16_t view = 0;
    BalType open;
};
// On false the output may hold part of the lines, so the caller must not go on with it.
bool readOpenLines(TFConnection& connection, const TCritType& crit, std::vector<OpenLine>& out) {
    std::unique_ptr<TxList> list = CreateTxList(connection, crit, {}, {}, {}, nullptr, 32, 0, nullptr, {});
    if (!list) {
        return false;
    }
    for (uint32_t i = 0; i < list->count; ++i) {
        Target line;
        if (!TxListTargRead(list.get(), i, line)) {
            return false;
        }
        out.push_back({uint32_t(line.master), line.view, list->item(i).amount()});
    }
    return true;
}

// Pairs the open charges and credits of one name on one account.
bool linkOneName(TFConnection& connection, const OpenLinkWalk& walk, int16_t name, int16_t accnt) {
    std::unique_ptr<TCritType> crit = GetTCrit();
    if (!crit) {
        return false;
    }
    crit->nameCrit.crit = name;
    crit->accntCrit.crit = accnt;
    crit->paidFilter = 2;
    crit->sortBy = 1;
    TCritType charges;
    // Charges and credits share name, account, filter and sort order and differ only in the view
    // mask.
    TCritCopy(charges, *crit);
    charges.viewMask = int32_t(walk.chargeViews);
    TCritType credits;
    TCritCopy(credits, *crit);
    credits.viewMask = int32_t(walk.creditViews);
    std::vector<OpenLine> chargeLines;
    std::vector<OpenLine> creditLines;
    if (!readOpenLines(connection, charges, chargeLines) ||
        !readOpenLines(connection, credits, creditLines)) {
        return false;
    }
    size_t i = 0;
    size_t j = 0;
    // Charges of 100 and 40 against credits of 60 and 90: 60 is linked and leaves 40 on the first
    // charge, the second credit closes that 40 and then the other 40, and its last 10 stay open.
    // Each link takes the smaller open amount, so one side reaches zero and its index moves on in
    // a later pass; that is what ends the loop.
    while (i < chargeLines.size() && j < creditLines.size()) {
        OpenLine& charge = chargeLines[i];
        OpenLine& credit = creditLines[j];
        if (IsZero(charge.open)) {
            ++i;
            continue;
        }
        if (IsZero(credit.open)) {
            ++j;
            continue;
        }
        const BalType amount = magnitude(smaller(charge.open, credit.open));
        if (!GeneratePeloraLink(connection, charge.master, credit.master, amount, walk.linkType(credit.view),
                                nullptr)) {
            // This name's walk ends; the links made so far stay.
            return false;
        }
        // The list is not read again, so these copies must follow each link by hand.
        charge.open = lessLinked(charge.open, amount);
        credit.open = lessLinked(credit.open, amount);
    }
    return true;
}

// Tries every account of the walk's type for every name of its kind. True only when all pairs
// succeeded and the user did not stop the run.
bool createOpenLinks(TFConnection& connection, const OpenLinkWalk& walk) {
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    // Record numbers run from 1 to size - 1. A missing list gives 0, so the loops have nothing to
    // do and the result is true.
    const int32_t lastName = names ? names->GetElementsSize() - 1 : 0;
    const int32_t lastAccnt = accounts ? accounts->GetElementsSize() - 1 : 0;
    Working progress(std::max<qint64>(lastName, 0), 9, localized("WS_CREATEARLINKS"), true);
    bool ok = true;
    for (int32_t n = 1; n <= lastName; ++n) {
        // The connection's copy of the name goes with the first store transaction: only its kind is kept.
        const Name* name = TransName(connection, int16_t(n));
        const bool ofKind = name && name->type == walk.nameKind;
        for (int32_t a = 1; ofKind && a <= lastAccnt; ++a) {
            if (TransAccntType(connection, int16_t(a)) == walk.accntType) {
                // linkOneName stands before "&& ok" so that one failing name does not keep the
                // others from being linked.
                ok = linkOneName(connection, walk, int16_t(n), int16_t(a)) && ok;
            }
        }
        // Stopping gives false, yet the links committed up to here remain.
        if (!progress.step()) {
            return false;
        }
    }
    return ok;
}

} // namespace

// Names of kind 0 on receivable accounts. A payment gets link type 4, a credit memo type 3.
bool CreateAllARLinks(TFConnection& connection) {
    // Payments (7) close invoices (4); credit memos (6) are applied to them.
    const OpenLinkWalk walk{0, kAccntTypeAR, TView2CView(4), TView2CView(7) | TView2CView(6),
                            [](int16_t view) { return int16_t(view == 7 ? 4 : 3); }};
    return createOpenLinks(connection, walk);
}

// The payable counterpart, with names of kind 1. A check gets link type 6, a bill credit type 8.
bool CreateAllAPLinks(TFConnection& connection) {
    // Bill-payment checks (14) pay bills (9); bill credits (12) are applied to them.
    const OpenLinkWalk walk{1, kAccntTypeAP, TView2CView(9), TView2CView(14) | TView2CView(12),
                            [](int16_t view) { return int16_t(view == 14 ? 6 : 8); }};
    return createOpenLinks(connection, walk);
}
