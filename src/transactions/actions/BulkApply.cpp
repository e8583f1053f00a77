#include "transactions/actions/BulkApply.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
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
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

namespace {

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// Holds a list back from the upkeep for the life of the guard.
class ListHold {
public:
    explicit ListHold(TxList* list) : list_(TxListLock(list)) {}
    ~ListHold() { TxListUnlock(list_); }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;

private:
    TxList* list_;
};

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

BulkResult LinkAppPay(TFConnection& connection, AppPay& appPay) {
    BulkResult result;
    result.rows.assign(appPay.invoices.size(), AppliedRow{LinkZeroMoney(), true});
    if (!appPay.isDirty || !appPay.edit || !appPay.edit->newT) {
        return result;
    }
    ListHold holdInvoices(appPay.invoiceList);
    ListHold holdCredits(appPay.creditList);
    TransType& buffer = *appPay.edit->newT;
    qint64 steps = qint64(appPay.invoices.size());
    for (int16_t i = 0; i <= buffer.lastTarg; ++i) {
        steps += TargWorkLong(buffer.targs[size_t(i)]) != 0 ? 1 : 0;
    }
    Working progress(steps, 0, localized("WS_APPLYINGPAYMENTS"), true);
    result.ok = LinkDiscountTrans(connection, buffer, true);
    TransType payment;
    // A payment made of credits only is never recorded: its credits are linked all the same.
    if (buffer.readRecNum != 0 && !ReadLinkedTrans(connection, buffer.readRecNum, payment)) {
        result.ok = false;
        for (AppliedRow& r : result.rows) {
            r.stored = false;
        }
        return result;
    }

    // Credits, row by row, as far as the credits to use reach.
    std::vector<AppPayInvoiceRow>& rows = appPay.invoices;
    BalType toUse = appPay.applyCredits ? LinkMagnitude(appPay.existingCred) : LinkZeroMoney();
    size_t i = 0;
    bool creditsOk = true;
    for (size_t j = 0; creditsOk && IsNonZero(toUse) && i < rows.size() && j < appPay.credits.size(); ++j) {
        AppPayCreditRow& credit = appPay.credits[j];
        while (creditsOk && IsNonZero(credit.amount) && IsNonZero(toUse) && i < rows.size()) {
            AppPayInvoiceRow& row = rows[i];
            if (row.name != appPay.name || IsZero(row.payment)) {
                ++i;
                progress.step();
                continue;
            }
            // Never more than the row asks, the credit holds or the user chose to use.
            const BalType amount = LinkMagnitude(LinkSmaller(LinkSmaller(row.payment, credit.amount), toUse));
            TransType invoice, creditTrans;
            const bool stored =
                ReadLinkedTrans(connection, row.invoiceMaster, invoice) &&
                ReadLinkedTrans(connection, credit.creditMaster, creditTrans) &&
                LinkInOwnTransaction(connection, [&] {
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
            toUse = BalSubtract(toUse, amount);
            credit.amount = BalSubtract(LinkMagnitude(credit.amount), amount);
            row.payment = BalSubtract(LinkMagnitude(row.payment), amount);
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
            if (IsZero(row.payment) || row.name != name || paymentFailed[r]) {
                continue;
            }
            const BalType amount = LinkMagnitude(row.payment);
            TransType invoice;
            const uint32_t line = LineOwnNumber(payment, k);
            const bool stored = ReadLinkedTrans(connection, row.invoiceMaster, invoice) &&
                                LinkInOwnTransaction(connection, [&] {
                                    return LinkTrans2Trans(connection, line, row.invoiceLine, payment,
                                                           invoice, amount, kLinkInvoiceToPayment);
                                });
            if (stored) {
                row.payment = LinkZeroMoney();
                result.rows[r].linked = BalAdd(result.rows[r].linked, amount);
            } else {
                paymentFailed[r] = true;
                result.rows[r].stored = false;
                result.ok = false;
                ReadLinkedTrans(connection, buffer.readRecNum, payment);
            }
            progress.step();
        }
    }
    return result;
}

namespace {

// One walk of oldest-first links: for every name of the kind, each open charge of the account kind takes
// the open credits in date order until one of them runs out.
struct OpenLinkWalk {
    int16_t nameKind = 0;
    int16_t accntType = 0;
    uint32_t chargeViews = 0;
    uint32_t creditViews = 0;
    int16_t (*linkType)(int16_t creditView) = nullptr;
};

// The open amount less the part just linked, toward zero whatever its sign.
BalType lessLinked(const BalType& open, const BalType& linked) {
    return open.IsNegative() ? BalAdd(open, linked) : BalSubtract(open, linked);
}

// The open lines of a list, read once: each link made changes the lines, and the list's upkeep then takes
// them out of the list.
struct OpenLine {
    uint32_t master = 0;
    int16_t view = 0;
    BalType open;
};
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
        const BalType amount = LinkMagnitude(LinkSmaller(charge.open, credit.open));
        if (!GeneratePeloraLink(connection, charge.master, credit.master, amount, walk.linkType(credit.view),
                                nullptr)) {
            // This name's walk ends; the links made so far stay.
            return false;
        }
        charge.open = lessLinked(charge.open, amount);
        credit.open = lessLinked(credit.open, amount);
    }
    return true;
}

bool createOpenLinks(TFConnection& connection, const OpenLinkWalk& walk) {
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListType* accounts = EdListTypeToList(kAccntsListID);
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
                ok = linkOneName(connection, walk, int16_t(n), int16_t(a)) && ok;
            }
        }
        if (!progress.step()) {
            return false;
        }
    }
    return ok;
}

} // namespace

bool CreateAllARLinks(TFConnection& connection) {
    // Payments (7) close invoices (4); credit memos (6) are applied to them.
    const OpenLinkWalk walk{0, kAccntTypeAR, TView2CView(4), TView2CView(7) | TView2CView(6),
                            [](int16_t view) { return int16_t(view == 7 ? 4 : 3); }};
    return createOpenLinks(connection, walk);
}

bool CreateAllAPLinks(TFConnection& connection) {
    // Bill-payment checks (14) pay bills (9); bill credits (12) are applied to them.
    const OpenLinkWalk walk{1, kAccntTypeAP, TView2CView(9), TView2CView(14) | TView2CView(12),
                            [](int16_t view) { return int16_t(view == 14 ? 6 : 8); }};
    return createOpenLinks(connection, walk);
}
