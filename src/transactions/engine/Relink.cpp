/*
 * Takes a changed transaction through its links: decides whether they must be rebuilt, asks the
 * user, removes them and creates them again. ReadLinksForRelinking builds a list of old links in
 * which mOne is the transaction on the other side, and DeleteTransLinks, relinkOne and
 * FixupAppPayDiscount depend on that meaning. The methods talk through flags on the edit:
 * ConfirmRelink sets dropLinks and voided, NeedsRelinked sets needsRelink, and ReLinkTransaction
 * clears voidPending, dropLinks and voided when it ends. The old links have to be read before
 * DeleteTEditLinks removes them, since ReLinkTransaction works from the list and not from the
 * store.
 */
#include "transactions/engine/Relink.h"

#include "transactions/engine/PaymentLinks.h"
#include "transactions/engine/SalesHooks.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/engine/TransView.h"

#include <algorithm>

namespace {

// A transaction without lines gives 0, a value none of the view tests in these methods looks for.
int16_t sourceView(const TransType& t) {
    return t.lastTarg >= 0 ? t.targs[0].view : int16_t(0);
}

BalType amountOf(const Link& link) {
    return link.amount ? link.amount->bal() : BalType();
}

bool masterExists(TFConnection& connection, uint32_t master) {
    return MasterMOForRecNum(connection, master) != nullptr;
}

// A record number of 0 or a line that is gone counts as success, so removing a link does not fail
// over an end that no longer exists. The change is applied to a fresh copy from the store, not to
// a line the caller holds.
bool saveLine(TFConnection& connection, uint32_t recNum, const std::function<void(Target&)>& change) {
    Target line;
    if (recNum == 0 || !TargetForRecNum(connection, recNum, line, true)) {
        return true;
    }
    TargChange c(line);
    c.recNum = recNum;
    change(c.after);
    return c.Save(connection);
}

// A discount given through a payment, on the kind of transaction that can take it.
bool discountFits(int16_t type, int16_t view) {
    return (type == kLinkInvoiceDiscount && (view == 4 || view == 25)) ||
           (type == kLinkBillDiscount && view == 9);
}

} // namespace

bool IsDepositTrans(TFConnection& connection, const TransType& trans) {
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        const Target& l = trans.targs[size_t(i)];
        // All four conditions must hold on the same line. A line already marked isDeposited or
        // with a zero amount does not make the transaction a deposit.
        if (TransAccntSpecial(connection, l.accnt) == kSpecialUndepositedFunds && l.cleared == 2 &&
            !l.isDeposited && !IsZero(l.amount)) {
            return true;
        }
    }
    return false;
}

// Walks the relink list to find the transactions on the other side and, for each, goes through all
// links of trans that have the same type. Affected links are marked dirty, open balances are given
// back, and the dirty links are removed last. With a null relinkList nothing is removed and the
// result is true, even if trans has links.
bool DeleteTransLinks(TFConnection& connection, TransType& trans, const LinkList* relinkList,
                      bool fixupDiscounts) {
    LinkList all;
    ReadLinksTarg2Trans(connection, trans.readRecNum, all, kAllLinkTypes);
    if (!relinkList || all.empty()) {
        return true;
    }
    bool ok = true;
    const int16_t view = sourceView(trans);
    for (const std::shared_ptr<Link>& l : *relinkList) {
        // Deposit links are taken apart only from the deposit's side. An entry whose other
        // transaction no longer exists is passed over too.
        if ((l->type != kLinkDeposit || IsDepositTrans(connection, trans)) &&
            masterExists(connection, l->mOne)) {
            TransType otherRead;
            // An entry that points back at trans itself must work on the caller's object; a second
            // copy would hold separate balances for the same lines.
            TransType* o = &trans;
            if (l->mOne != trans.readRecNum) {
                ReadTrans(connection, l->mOne, otherRead, false);
                o = &otherRead;
            }
            const int16_t otherView = sourceView(*o);
            for (const std::shared_ptr<Link>& k : all) {
                BalType z;
                if (k->type == l->type) {
                    for (int16_t i = 0; i <= o->lastTarg; ++i) {
                        Target& line = o->targs[size_t(i)];
                        // This runs before the match on the record number, so a discount line gets
                        // its full amount back as open balance even when it is not the line the
                        // link joins. Lines after the matching one are not reached.
                        if (line.isDiscount &&
                            (k->type == kLinkInvoiceDiscount || k->type == kLinkBillDiscount)) {
                            ok = SetTargOpenBalance(connection, *o, i, line.amount) && ok;
                        }
                        const uint32_t own = uint32_t(TargOwnRecNum(line));
                        if (own != k->tOne && own != k->tTwo) {
                            continue;
                        }
                        if (!k->deleted) {
                            // A deposit link is not marked here. It becomes dirty further down,
                            // and only if the matching line has cleared at 2, so other deposit
                            // links stay in place.
                            if (k->type != kLinkDeposit) {
                                k->isDirty = true;
                            }
                            // Both ends lose the receipt mark, since after the removal neither the
                            // receipt line nor the order line is tied to the other through this
                            // link.
                            if (k->type == kLinkPOReceipt) {
                                for (uint32_t end : {k->tOne, k->tTwo}) {
                                    ok = saveLine(connection, end, [](Target& t) { t.isReceipt = false; }) &&
                                         ok;
                                }
                            }
                            const BalType a = amountOf(*k);
                            if (a.IsQty()) {
                                z.SetZeroQty();
                            }
                            // A link of 80 gives an adjustment of -80. A secondary link leaves z
                            // at zero, so it changes no open balance in the step below.
                            if (!k->secondary) {
                                z = BalSubtract(z, a);
                                if (a.IsQty()) {
                                    z.SetKindQty();
                                }
                            }
                            if (k->type == kLinkDeposit && line.cleared == 2) {
                                for (uint32_t end : {k->tOne, k->tTwo}) {
                                    ok = saveLine(connection, end,
                                                  [](Target& t) {
                                                      // The two ends are undone differently: a line of
                                                      // view 2 is left with an empty open balance and
                                                      // marked paid, while any other line goes back to
                                                      // being neither cleared nor deposited.
                                                      if (t.view == 2) {
                                                          t.openBalance.SetEmptyDollar();
                                                          t.paid = true;
                                                      } else {
                                                          t.cleared = 0;
                                                          t.isDeposited = false;
                                                      }
                                                  }) &&
                                         ok;
                                }
                                k->isDirty = true;
                            }
                        }
                        // One matching line per link is enough; going on could subtract the same
                        // amount again when both ends lie in this transaction.
                        break;
                    }
                }
                // A direct money link whose first side is the source line gets no adjustment here,
                // apart from an estimate amount link seen from view 24. Indirect links, links from
                // another first side and quantities do.
                if (!IsZero(z) && ((otherView == 24 && k->type == kLinkEstimateAmount) || !k->direct ||
                                   !k->tOneIsSource || z.IsQty())) {
                    const auto allowed = [&](int16_t v) {
                        return k->type != kLinkPOReceipt && (k->type != kLinkBillDiscount || v == 9) &&
                               (k->type != kLinkInvoiceDiscount || v == 4 || v == 25);
                    };
                    if (allowed(otherView)) {
                        ok = AdjustTransOpenBalance(connection, *o, z, 1, k->type) && ok;
                    }
                    // The test o != &trans keeps a transaction linked to itself from being
                    // adjusted twice for one link.
                    if (allowed(view) && !IsInternalLink(k->type) && o != &trans) {
                        ok = AdjustTransOpenBalance(connection, trans, z, 1, k->type) && ok;
                    }
                }
                Percent(1);
            }
            // Balances are updated while the link records still exist; the removal below then
            // takes exactly the links marked dirty above.
            ok = UpdateLinkOpenBalances(connection, all, 1) && ok;
            for (const std::shared_ptr<Link>& k : all) {
                if (k->isDirty) {
                    RemoveLink(connection, *k);
                    Percent(1);
                }
            }
        }
        // The discount is corrected on the payment that gave it, which is the transaction in
        // l->mOne, and only when trans is of a view that can take such a discount.
        if (fixupDiscounts && discountFits(l->type, view)) {
            ok = FixupAppPayDiscount(connection, *l) && ok;
        }
    }
    return ok;
}

// ---- Deciding and warning

bool NeedsRelinked(TFConnection& connection, TEditType& edit) {
    if (edit.voided) {
        edit.needsRelink = true;
        return true;
    }
    // Tested after voided, so a voided edit is relinked even with noRelink set.
    // FixupAppPayDiscount sets noRelink on the edit it records.
    if (edit.noRelink) {
        return false;
    }
    // A bill payment whose table changed pays other amounts even with the same lines.
    if (edit.needsRelink && (edit.view == 14 || edit.view == 15) && SalesHooks().billPaymentRows &&
        SalesHooks().billPaymentRows(edit)) {
        return true;
    }
    const TransType& n = *edit.newT;
    const TransType& o = *edit.oldT;
    // A different number of lines settles the matter without comparing them, as does recMode 0.
    if (n.lastTarg != o.lastTarg || edit.recMode == 0) {
        edit.needsRelink = true;
        return true;
    }
    // Between views 9 and 19 the view necessarily differs, so neither it nor the date counts as a
    // change then; the other fields still do.
    const bool conversion = (edit.oldView == 9 && edit.view == 19) || (edit.oldView == 19 && edit.view == 9);
    for (int16_t i = 0; i <= n.lastTarg; ++i) {
        // A line missing from newToOld is taken to be the old line at the same index.
        // ConfirmRelink and linesStillFit instead treat such a line as having no old counterpart.
        const int16_t mapped = size_t(i) < edit.newToOld.size() ? edit.newToOld[size_t(i)] : int16_t(i);
        if (mapped == kNoOldTarg || mapped < 0 || mapped > o.lastTarg) {
            edit.needsRelink = true;
            return true;
        }
        const Target& a = n.targs[size_t(i)];
        const Target& b = o.targs[size_t(mapped)];
        const bool differs =
            (!conversion && n.date != o.date) || a.name != b.name || a.accnt != b.accnt ||
            TargOwnRecNum(a) != TargOwnRecNum(b) || BalPickyCompare(a.amount, b.amount, true) != 0 ||
            TargWorkLong(a) != TargWorkLong(b) || (!conversion && edit.view != edit.oldView) ||
            a.isReceipt != b.isReceipt || (b.isReceipt && a.item != b.item) ||
            TransItemType(connection, a.item) != TransItemType(connection, b.item);
        if (differs) {
            edit.needsRelink = true;
            return true;
        }
    }
    return false;
}

// Adds to the list passed in, creating it on the first link, and hands back null rather than an
// empty list, so callers need to test only the pointer. Without a context the list stays as it
// was.
void ReadLinksForRelinking(TFConnection& connection, uint32_t master, std::shared_ptr<LinkList>& list) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return;
    }
    store::FetchRequest request(
        QStringLiteral("links"),
        store::Predicate::andOf({store::Predicate::format(QStringLiteral("mOne == %d"), {qint64(master)}),
                                 store::Predicate::format(QStringLiteral("secondary == NO")),
                                 store::Predicate::format(QStringLiteral("type != %d"), {0}),
                                 InternalLinkFilter()}));
    request.sort = {{QStringLiteral("mOne"), true, {}}};
    for (const store::ObjectPtr& object : context->fetch(request)) {
        auto r = Link::link();
        Link_Entity2Object(*object, *r);
        r->recNum = int32_t(object->value(u"recNum").toLongLong());
        bool matched = false;
        // Several links of one type to the same transaction become one entry if the entry is not
        // direct: 40 and 60 give a single entry of 100. Deposit links are always kept apart,
        // because each stands for its own line.
        if (list && r->type != kLinkDeposit) {
            for (const std::shared_ptr<Link>& e : *list) {
                if (e->mOne == r->mTwo && e->type == r->type && !e->direct) {
                    matched = true;
                    // For an internal link only the half numbered below its sibling is added. Of
                    // records 10 and 11, number 11 counts as matched but leaves the amount alone.
                    if (!IsInternalLink(r->type) || uint32_t(r->recNum) < r->sibling) {
                        e->amount = RecordAmounts::make(BalAdd(amountOf(*e), amountOf(*r)));
                    }
                }
            }
        }
        if (!matched) {
            if (!list) {
                list = NewLinkList();
            }
            // From here on mOne names the other transaction, and the comparison e->mOne == r->mTwo
            // above relies on it. The entry is a private copy, so the stored link is not changed.
            r->mOne = r->mTwo;
            r->billCredPrinted = false;
            list->push_back(r);
        }
    }
    if (list && list->empty()) {
        list.reset();
    }
}

void DepositedPaymentWarnMsg(int16_t view, TFWindowRef window) {
    // The view picks the word put into the message: view 5 gives k = 3 and so string 4, and a view
    // not listed gives string 1.
    const uint16_t k = view == 4 || view == 6 ? 2 : view == 5 ? 3 : view == 7 ? 1 : 0;
    const QString word = GetIndNSString(7175, uint16_t(k + 1));
    TFWarnMsg(GetIndNSString(2000, 218).replace(QStringLiteral("%1"), word), window);
}

namespace {

// The source line moved to another name, account or kind in a way its links cannot follow: a changed name
// under any typed link, a changed account under any link but a receipt's, or else a changed kind.
bool sourceLineMoved(const TEditType& edit, const LinkList& list) {
    const TransType& n = *edit.newT;
    const TransType& o = *edit.oldT;
    if (n.lastTarg < 0 || o.lastTarg < 0) {
        return false;
    }
    const Target& now = n.targs[0];
    const Target& was = o.targs[0];
    const auto holds = [&](auto&& test) {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::shared_ptr<Link>& l) { return test(l->type); });
    };
    // The two tests differ in which links they excuse: a changed name matters for any link with a
    // type, while a changed account is accepted when all links are receipts.
    const bool nameMoved = now.name != was.name && holds([](int16_t type) { return type != 0; });
    const bool accountMoved =
        now.accnt != was.accnt && holds([](int16_t type) { return type != kLinkPOReceipt; });
    if (nameMoved || accountMoved) {
        return true;
    }
    return edit.view != was.view;
}

} // namespace

// Returns 1 to go on without asking, 2 to stay on the transaction, or else the answer of the
// message box. It also prepares the later steps by setting dropLinks and voided on the edit.
int16_t ConfirmRelink(TFConnection& connection, TEditType& edit, bool ask, bool* shown) {
    std::shared_ptr<LinkList> list;
    ReadLinksForRelinking(connection, edit.newT->readRecNum, list);
    const TransType& n = *edit.newT;
    const TransType& o = *edit.oldT;
    // Deposited lines are compared before anything else and by own record number, so a line that
    // only moved is not taken as changed. One that is gone, or has another name, account or
    // amount, ends in the warning. View 2 is exempt.
    if (edit.view != 2) {
        for (int16_t i = 0; i <= o.lastTarg; ++i) {
            const Target& old = o.targs[size_t(i)];
            if (!old.isDeposited) {
                continue;
            }
            const Target* now = nullptr;
            for (int16_t j = 0; j <= n.lastTarg; ++j) {
                if (TargOwnRecNum(n.targs[size_t(j)]) == TargOwnRecNum(old)) {
                    now = &n.targs[size_t(j)];
                }
            }
            if (!now || now->name != old.name || now->accnt != old.accnt ||
                BalPickyCompare(now->amount, old.amount, true) != 0) {
                DepositedPaymentWarnMsg(edit.view, nullptr);
                if (shown) {
                    *shown = true;
                }
                // The change may not be made: the user stays on it.
                return 2;
            }
        }
    }
    // NeedsRelinked stands last because it can set edit.needsRelink; an edit without links returns
    // before that happens.
    if (!list || !TransactionIsLinked(*list) || !NeedsRelinked(connection, edit)) {
        return 1;
    }
    int16_t text = 0;
    const int16_t oldView = sourceView(o);
    bool checkLines = false;
    // Here the old links are given up rather than rebuilt. View 7 gets here only by voiding, views
    // 14, 15 and 19 not at all, and the others when the source line moved. Setting voided makes
    // the next NeedsRelinked call answer true at once, so the removal and cleanup still run.
    if ((oldView == 7 && (edit.voidPending || edit.voided)) ||
        (oldView != 7 && oldView != 14 && oldView != 15 && oldView != 19 && sourceLineMoved(edit, *list))) {
        edit.dropLinks = true;
        edit.voided = true;
        text = 29;
    } else {
        edit.dropLinks = false;
        switch (oldView) {
        case 4: {
            const bool estimates =
                std::all_of(list->begin(), list->end(), [](const std::shared_ptr<Link>& l) {
                    // all_of would also be true for an empty list, but ReadLinksForRelinking never
                    // returns one.
                    return l->type == kLinkEstimateQuantity || l->type == kLinkEstimateAmount;
                });
            text = estimates ? 134 : 14;
            break;
        }
        case 5:
            text = 2;
            break;
        case 6:
            text = 15;
            break;
        case 7:
            text = 18;
            break;
        case 12:
            text = 17;
            break;
        case 13:
            text = ask ? 2 : 0;
            break;
        case 14:
            text = 19;
            break;
        case 15:
            text = 20;
            break;
        case 24:
            text = 135;
            break;
        case 25:
            text = 73;
            break;
        default:
            text = oldView == 17 && ask ? 57 : 0;
            checkLines = true;
            break;
        }
        // For views without a text of their own the lines decide. One receivable or payable line
        // with another name or account is enough to drop all links, and the text then becomes 29
        // in place of 57 or 13.
        if (checkLines) {
            for (int16_t i = 0; i <= n.lastTarg; ++i) {
                const int16_t mapped =
                    size_t(i) < edit.newToOld.size() ? edit.newToOld[size_t(i)] : kNoOldTarg;
                if (mapped == kNoOldTarg || mapped < 0 || mapped > o.lastTarg) {
                    continue;
                }
                const Target& was = o.targs[size_t(mapped)];
                const std::optional<int16_t> type = TransAccntType(connection, was.accnt);
                const Target& now = n.targs[size_t(i)];
                if ((type == std::optional<int16_t>(kAccntTypeAR) ||
                     type == std::optional<int16_t>(kAccntTypeAP)) &&
                    (now.name != was.name || now.accnt != was.accnt)) {
                    edit.dropLinks = true;
                    edit.voided = true;
                    text = 29;
                    break;
                }
            }
            if (text == 0) {
                text = 13;
            }
        }
    }
    if (shown) {
        *shown = true;
    }
    if (text == 0) {
        return 1;
    }
    return SaveDontSaveCancelMsg(4900, 1, text, true);
}

// A false result has three sources: a deposited line, no links at all, or the user's refusal. Only
// shown tells the second from the others, as it is left untouched there.
bool ConfirmLinkDelete(TFConnection& connection, const TransType& trans, bool* shown, TFWindowRef window) {
    std::shared_ptr<LinkList> list;
    ReadLinksForRelinking(connection, trans.readRecNum, list);
    const int16_t view = sourceView(trans);
    // A single deposited line blocks the deletion with a warning and no choice, so this comes
    // before any question.
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        if (trans.targs[size_t(i)].isDeposited) {
            DepositedPaymentWarnMsg(view, window);
            if (shown) {
                *shown = true;
            }
            return false;
        }
    }
    int16_t text = 0;
    if (IsDepositTrans(connection, trans)) {
        text = 31;
    } else if (!list || !TransactionIsLinked(*list)) {
        return false;
    } else {
        switch (view) {
        case 4: {
            const bool estimates =
                std::all_of(list->begin(), list->end(), [](const std::shared_ptr<Link>& l) {
                    return l->type == kLinkEstimateQuantity || l->type == kLinkEstimateAmount;
                });
            text = estimates ? 96 : 24;
            break;
        }
        case 5:
            text = 32;
            break;
        case 6:
            text = 25;
            break;
        case 7:
            text = 28;
            break;
        case 12:
            text = 27;
            break;
        case 13:
            text = 2;
            break;
        case 14:
            text = 29;
            break;
        case 15:
            text = 30;
            break;
        case 24:
            text = 97;
            break;
        case 25:
            text = 83;
            break;
        default:
            text = 33;
            break;
        }
    }
    if (shown) {
        *shown = true;
    }
    return ConfirmMsg(4700, 12, text, window);
}

// ---- Removing and re-creating

bool DeleteTEditLinks(TFConnection& connection, TEditType& edit, const LinkList* relinkList) {
    const bool ok = DeleteTransLinks(connection, *edit.oldT, relinkList, edit.voidPending || edit.dropLinks);
    TransType& n = *edit.newT;
    for (int16_t i = 0; i <= n.lastTarg; ++i) {
        Target& l = n.targs[size_t(i)];
        l.openBalance.SetEmptyDollar();
        l.paid = false;
        l.openQty.SetEmptyQty();
        // Receipts no longer count once their links are gone, but a line closed by hand remains
        // received.
        l.received = l.manuallyClosed;
        l.isReceipt = false;
        if (TargWorkLong(l) == 0) {
            l.itemFromEst = false;
        }
    }
    // The old lines are reset as if nothing had been applied to them: a line of 100 with 40 still
    // open is open for 100 again.
    TransType& o = *edit.oldT;
    for (int16_t i = 0; i <= o.lastTarg; ++i) {
        Target& l = o.targs[size_t(i)];
        l.openBalance = l.amount;
        l.openQty = l.quantity;
        l.paid = false;
        l.received = l.manuallyClosed;
        l.isReceipt = false;
    }
    return ok;
}

namespace {

// The quantity an invoice line takes from its estimate's line: none for an item without quantities or a
// percentage, one (negative) when the line names none.
BalType estimateQuantity(TFConnection& connection, const Target& line) {
    BalType q;
    const int16_t itemType = TransItemType(connection, line.item);
    const bool needsQty = itemType == kItemTypeService || itemType == kItemTypeInventory ||
                          itemType == kItemTypeNonInventory || itemType == kItemTypeOtherCharge;
    // The order of the tests matters: an item without quantities or with a percentage price gives
    // zero even when the line does carry a quantity.
    if (!needsQty || line.unitPrice.IsPercent()) {
        q.SetZeroQty();
    } else if (line.quantity.IsEmpty()) {
        q = QntyCreate(kBalNegative, 1, 0, false);
    } else {
        q = line.quantity;
    }
    return q;
}

// Links the forms named on lines (deposits, receipts against purchase orders, invoices from estimates).
bool linkNamedLines(TFConnection& connection, TransType& t) {
    LinkList links;
    int16_t lastType = 0;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        if (TargWorkLong(line) == 0) {
            continue;
        }
        const int16_t y = line.workShort;
        // Noted before the target is looked up, so even a line whose target is gone can decide how
        // the collected links are stored.
        lastType = y;
        Target target;
        if (!TargetForRecNum(connection, uint32_t(TargWorkLong(line)), target, true)) {
            continue;
        }
        const uint32_t targetNum = uint32_t(TargWorkLong(line));
        const uint32_t own = uint32_t(TargOwnRecNum(line));
        // The types that pass are 5, 9, 15, 16, 18 and 19. Any other ends the method before a
        // collected link is stored, with the error reported and true returned.
        const bool refused = y < 5 || y > 19 || y == 6 || y == 7 || y == 8 || y == 10 || y == 11 || y == 12 ||
                             y == 13 || y == 14 || y == 17;
        if (refused) {
            TF_ERROR(49, y, 1);
            return true;
        }
        // Discount lines also use workLong and workShort, but LinkDiscountTrans is the method that
        // links them.
        if (y == kLinkInvoiceDiscount || y == kLinkBillDiscount) {
            continue;
        }
        const QDateTime date = t.date.IsZero() ? QDateTime() : DateToStore(t.date);
        const auto add = [&](int16_t type, const BalType& amount, uint32_t tOne, uint32_t mOne, uint32_t tTwo,
                             uint32_t mTwo) {
            auto l = Link::link();
            l->type = type;
            l->amount = RecordAmounts::make(amount);
            l->date = date;
            l->tOne = tOne;
            l->mOne = mOne;
            l->tTwo = tTwo;
            l->mTwo = mTwo;
            l->direct = true;
            l->isDirty = true;
            links.push_back(l);
        };
        if (y == kLinkDeposit) {
            add(y, line.amount, targetNum, uint32_t(target.master), own, t.readRecNum);
        } else if (y == kLinkPOReceipt) {
            // A receipt line without a quantity counts as one piece, and a quantity of zero makes
            // no link. The receipt is the first side here and the order the second, the reverse of
            // deposits and estimates.
            const BalType q = line.quantity.IsEmpty() ? QntyCreate(kBalPositive, 1, 0, false) : line.quantity;
            if (IsZero(q)) {
                continue;
            }
            add(y, q, own, t.readRecNum, targetNum, uint32_t(target.master));
        } else if (y == kLinkEstimateQuantity) {
            // The estimate line is the first side, the invoice line the second.
            add(y, estimateQuantity(connection, line), targetNum, uint32_t(target.master), own, t.readRecNum);
            // For an accounting item one estimate line gives two links, one for the quantity and
            // one for the money.
            if (IsAcctgItemType(TransItemType(connection, line.item))) {
                add(kLinkEstimateAmount, line.amount, targetNum, uint32_t(target.master), own, t.readRecNum);
            }
        } else if (y == kLinkEstimateAmount) {
            add(y, line.amount, targetNum, uint32_t(target.master), own, t.readRecNum);
        }
    }
    if (links.empty()) {
        return true;
    }
    bool ok = true;
    if (lastType == kLinkEstimateQuantity || lastType == kLinkEstimateAmount) {
        ok = UpdateLinkOpenBalances(connection, links, 0);
        ok = ok && RecordLinks(connection, links);
        // Only amount links move the estimate's balance. The estimate is read anew for each of
        // them, so two lines billed from the same estimate do not work from an outdated copy.
        for (const std::shared_ptr<Link>& l : links) {
            if (ok && l->type == kLinkEstimateAmount) {
                TransType estimate;
                ReadTrans(connection, l->mOne, estimate, false);
                ok = AdjustTransOpenBalance(connection, estimate, amountOf(*l), 0, kLinkEstimateAmount) && ok;
            }
        }
    } else if (lastType == kLinkPOReceipt) {
        ok = MarkTargetsReceiving(connection, links);
        ok = UpdateLinkOpenBalances(connection, links, 0) && ok;
        ok = ok && RecordLinks(connection, links);
    } else if (lastType == kLinkDeposit) {
        ok = MarkTargetsDeposited(connection, links);
        ok = ok && RecordLinks(connection, links);
    }
    // The calls above worked on the store and the link list, so the caller's transaction is read
    // again to match what was stored.
    ReadTrans(connection, t.readRecNum, t, false);
    return ok;
}

// Internal links spreading each credit line over the charge lines of its own transaction.
bool linkCreditLines(TFConnection& connection, TransType& t) {
    const int16_t view = sourceView(t);
    if (t.lastTarg < 1 || !(view == 4 || view == 6 || view == 9 || view == 12 || view == 19 || view == 25)) {
        return true;
    }
    bool any = false;
    for (int16_t i = 1; i <= t.lastTarg && !any; ++i) {
        any = IsLinkableCreditLine(connection, t, i);
    }
    if (!any) {
        return true;
    }
    // The spreading below reads the charges alone from the source line; what is stored there stays.
    const BalType b0 = t.targs[0].openBalance;
    Target storedSource;
    const bool haveSource =
        TargetForRecNum(connection, uint32_t(TargOwnRecNum(t.targs[0])), storedSource, true);
    BalType charges;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        const Target& l = t.targs[size_t(i)];
        // Credit lines are left out of the sum. Charges of -60 and -40 give -100, so the source
        // line is opened for 100 while the credits are spread.
        if (IsAcctgItemType(TransItemType(connection, l.item)) && !IsCreditLine(connection, t, i, 0)) {
            charges = BalAdd(charges, l.amount);
        }
    }
    t.targs[0].openBalance = BalNegate(charges);
    bool ok = true;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        if (!IsLinkableCreditLine(connection, t, i)) {
            continue;
        }
        const Target& c = t.targs[size_t(i)];
        const int16_t itemType = TransItemType(connection, c.item);
        int16_t type = kLinkBillCreditLine;
        // Views 4, 6 and 25 tell discount, payment and other credit lines apart by item type; the
        // remaining views use one type for all their credit lines.
        if (view == 4 || view == 6 || view == 25) {
            type = itemType == kItemTypeDiscount  ? int16_t(kLinkDiscountCreditLine)
                   : itemType == kItemTypePayment ? int16_t(kLinkPaymentItemCredit)
                                                  : int16_t(kLinkCreditLine);
        }
        LinkList links;
        const BalType amount = c.amount;
        const uint32_t own = uint32_t(TargOwnRecNum(c));
        const BalType total =
            DistributeAndLink(connection, t, amount, t.date, links, type, false, t.readRecNum, own);
        ok = UpdateLinkOpenBalances(connection, links, 0) && ok;
        ok = AdjustTransOpenBalance(connection, t, total, 0, type) && ok;
        ok = ok && RecordLinks(connection, links);
        // Reading the transaction again would replace the running balance with the stored one, so
        // it is carried across. Without this the next credit line would not start from what this
        // one left.
        const BalType keep = t.targs[0].openBalance;
        ReadTrans(connection, t.readRecNum, t, false);
        t.targs[0].openBalance = keep;
    }
    t.targs[0].openBalance = b0;
    if (haveSource) {
        TargChange source(storedSource);
        source.recNum = uint32_t(TargOwnRecNum(t.targs[0]));
        Target now;
        // The line is read once more so that fields changed by the linking survive; only
        // openBalance and paid return to their values from before the spreading.
        if (TargetForRecNum(connection, source.recNum, now, true)) {
            source.after = now;
            source.after.openBalance = storedSource.openBalance;
            source.after.paid = storedSource.paid;
            ok = source.Save(connection) && ok;
        }
    }
    return ok;
}

} // namespace

namespace {

bool isEstimateLink(int16_t type) {
    return type == kLinkEstimateQuantity || type == kLinkEstimateAmount;
}

bool lineExists(TFConnection& connection, uint32_t recNum) {
    Target line;
    return recNum != 0 && TargetForRecNum(connection, recNum, line, true);
}

// Whether the edit left the lines an old link joined fit to carry it again: the lines it joined keep
// something to apply, their account, name and (for item links) item; receivables and payables keep the
// sign of their amounts. A customer or vendor changed under a payment never keeps its link.
bool linesStillFit(TFConnection& connection, const TEditType& edit, const TransType& t, const Link& l) {
    const TransType& o = *edit.oldT;
    const bool itemLink = l.type == kLinkPOReceipt || isEstimateLink(l.type);
    for (int16_t k = 0; k <= t.lastTarg; ++k) {
        const int16_t mapped = size_t(k) < edit.newToOld.size() ? edit.newToOld[size_t(k)] : kNoOldTarg;
        if (mapped == kNoOldTarg || mapped < 0 || mapped > o.lastTarg) {
            continue;
        }
        const Target& now = t.targs[size_t(k)];
        const Target& was = o.targs[size_t(mapped)];
        const uint32_t wasNum = uint32_t(TargOwnRecNum(was));
        if (l.direct && wasNum != 0 && (l.tOne == wasNum || l.tTwo == wasNum)) {
            // What counts as left to apply depends on the link: the whole quantity for receipts
            // and estimate quantities, the whole amount for deposits, the open balance otherwise.
            BalType available = OpenTargetBalance(t, k);
            if (l.type == kLinkPOReceipt || l.type == kLinkEstimateQuantity) {
                available = now.quantity;
            } else if (l.type == kLinkDeposit) {
                available = now.amount;
            }
            // An estimate link may carry zero, so having nothing available does not rule it out.
            if ((IsZero(available) && !isEstimateLink(l.type)) || now.accnt != was.accnt ||
                now.name != was.name || (itemLink && now.item != was.item)) {
                return false;
            }
        }
        const std::optional<int16_t> type = TransAccntType(connection, was.accnt);
        const bool receivable = type == std::optional<int16_t>(kAccntTypeAR) && l.type != kLinkPOReceipt &&
                                l.type != kLinkEstimateQuantity;
        const bool payable = type == std::optional<int16_t>(kAccntTypeAP);
        // This covers every receivable or payable line that has an old counterpart, not just the
        // joined ones. A line that went from 120 to -120 has turned from a charge into a credit or
        // the reverse, and no old link is kept across that.
        if ((receivable || payable) && now.amount.IsNegative() != was.amount.IsNegative()) {
            return false;
        }
    }
    return true;
}

// The line of P an old link applies from: none when it is gone, or no longer of the kind the link needs.
int16_t applyingLine(TFConnection& connection, const TransType& t, const TransType& p, const Link& l) {
    int16_t index = -1;
    for (int16_t i = 0; i <= p.lastTarg; ++i) {
        if (uint32_t(TargOwnRecNum(p.targs[size_t(i)])) == l.tOne) {
            index = i;
        }
    }
    if (index < 0) {
        return -1;
    }
    if (l.type == kLinkPOReceipt && sourceView(t) != 17 && !p.targs[size_t(index)].isReceipt) {
        return -1;
    }
    if (l.direct && (!lineExists(connection, l.tOne) || !lineExists(connection, l.tTwo))) {
        return -1;
    }
    // A link held by the tax line of an estimate's invoice applies from the first line marked
    // itemFromEst instead; with no such line it is not created again.
    if (p.targs[size_t(index)].isTransTax && isEstimateLink(l.type)) {
        for (int16_t i = 0; i <= p.lastTarg; ++i) {
            if (p.targs[size_t(i)].itemFromEst) {
                return i;
            }
        }
        return -1;
    }
    return index;
}

// Re-creates one old link between T and the transaction it joined, when it still fits.
bool relinkOne(TFConnection& connection, const TEditType& edit, TransType& t, Link l) {
    TransType other;
    ReadTrans(connection, l.mOne, other, false);
    // Working on a copy leaves T untouched on all the early returns below.
    TransType copy = t;
    TransType* p = &copy;
    TransType* q = &other;
    // After this P is the applying side and holds line l.tOne, whichever of the two transactions
    // was edited, so the rest needs no separate case.
    if (!l.tOneIsSource) {
        std::swap(p, q);
        std::swap(l.tOne, l.tTwo);
    }
    if (q->lastTarg < 0 || p->lastTarg < 0) {
        return true;
    }
    // An indirect link names no fixed line on the other side, so it goes to the source line.
    const uint32_t target = l.direct ? l.tTwo : uint32_t(TargOwnRecNum(q->targs[0]));
    const int16_t index = applyingLine(connection, t, *p, l);
    if (index < 0) {
        return true;
    }
    const Target& line = p->targs[size_t(index)];
    BalType available = OpenTargetBalance(*p, index);
    if (l.type == kLinkPOReceipt) {
        available = OpenTargetQuantity(*p, index);
    } else if (l.type == kLinkEstimateQuantity) {
        available = estimateQuantity(connection, line);
    } else if (l.type == kLinkDeposit && !line.isDeposited && IsDepositTrans(connection, t)) {
        available = amountOf(l);
    }
    BalType amount = amountOf(l);
    // The old amount is a ceiling: a link of 80 with 50 available becomes 50, and one of 50 with
    // 80 available stays 50. Estimate links instead follow the line as it now stands, up or down.
    if (BalAbsCompare(amount, available) > 0 || isEstimateLink(l.type)) {
        amount = available;
    }
    // A discount larger than what is left open is not linked in part; the payment that gave it is
    // corrected instead.
    if (discountFits(l.type, sourceView(t)) && BalAbsCompare(amount, OpenTargetBalance(*q, 0)) > 0) {
        return FixupAppPayDiscount(connection, l);
    }
    if ((IsZero(amount) && !isEstimateLink(l.type)) || !linesStillFit(connection, edit, t, l)) {
        return true;
    }
    const bool ok = LinkTrans2Trans(connection, l.tOne, target, *p, *q, amount, l.type);
    // T's side was the copy, whichever end it held.
    t = copy;
    ReadTrans(connection, t.readRecNum, t, false);
    return ok;
}

} // namespace

// Links come back in a fixed order: those named on the lines, the credits within the transaction,
// the rows of the bill table, then the old links. Each step reads the balances the earlier ones
// left, so changing the order can change how much an old link still gets.
bool ReLinkTransaction(TFConnection& connection, TEditType& edit, const LinkList* relinkList) {
    bool ok = true;
    if (NeedsRelinked(connection, edit)) {
        TransType& t = *edit.newT;
        ok = linkNamedLines(connection, t) && ok;
        ok = linkCreditLines(connection, t) && ok;
        // A bill payment edited with its table pays what the table says: its links to the bills come
        // from the table's rows, not from the links it had.
        std::vector<PayBillRow>* paid = (edit.view == 14 || edit.view == 15) && SalesHooks().billPaymentRows
                                            ? SalesHooks().billPaymentRows(edit)
                                            : nullptr;
        // A voided edit or one whose links were dropped skips both the table and the old links,
        // although the two steps above have run for it.
        if (paid && !edit.voidPending && !edit.dropLinks) {
            ok = LinkBillPayment(connection, *paid, t, 0, paid->size()).ok && ok;
        }
        if (relinkList && !edit.voidPending && !edit.dropLinks) {
            for (const std::shared_ptr<Link>& stored : *relinkList) {
                // Discounts it took stay linked as they were.
                const bool fromTable = paid && stored->type == kLinkBillToCheck;
                // Internal links were already built anew by linkCreditLines, and bill links by the
                // table's rows; creating them again from the list would apply the same money
                // twice.
                if (!IsInternalLink(stored->type) && !fromTable) {
                    ok = relinkOne(connection, edit, t, *stored) && ok;
                }
            }
        }
    }
    // Cleared even when nothing had to be relinked, so that a later save of the same edit does not
    // inherit this decision.
    edit.voidPending = false;
    edit.dropLinks = false;
    edit.voided = false;
    return ok;
}

// Takes the discount in link back out of the payment link.mOne by reducing its discount lines and
// deleting the line the link joined. A payment that is gone or has no lines counts as done, and
// the result is false only if removing or recording fails.
bool FixupAppPayDiscount(TFConnection& connection, const Link& link) {
    auto edit = NewTEditType();
    if (!edit || !FillTEditBuffer(connection, link.mOne, *edit, 1, false)) {
        return true;
    }
    TransType& t = *edit->newT;
    if (t.lastTarg < 0) {
        return true;
    }
    bool deleted = false;
    bool discountIsSource = false;
    int k = -1;
    for (int16_t i = 0; i <= t.lastTarg;) {
        Target& line = t.targs[size_t(i)];
        // k stays -1 until the first discount line, is 0 there, and then counts each line looked
        // at after it, including lines deleted here.
        if (k >= 0) {
            ++k;
        }
        if (line.isDiscount) {
            // Adding the magnitude works against a negative discount: a line of -30 with a link of
            // 10 or -10 becomes -20.
            line.amount = BalAdd(line.amount, BalAbs(amountOf(link)));
            line.openBalance.SetEmptyDollar();
            line.paid = true;
            discountIsSource = i == 0;
            if (k < 0) {
                k = 0;
            }
        } else if (uint32_t(TargOwnRecNum(line)) == link.tOne || uint32_t(TargOwnRecNum(line)) == link.tTwo) {
            // The index does not advance after a deletion, because the next line has moved into
            // this place.
            t.DeleteTargs(i, 1);
            deleted = true;
            continue;
        }
        ++i;
    }
    if (discountIsSource && k <= 1) {
        return RemoveTrans(connection, t.readRecNum);
    }
    if (k >= 0 && k <= 1 && t.lastTarg >= 2) {
        t.DeleteTargs(2, 1);
        deleted = true;
    }
    // If no line was deleted, the changes to the discount lines are not recorded and vanish with
    // this edit. The noRelink mark keeps NeedsRelinked from asking for another relink because of
    // the missing line.
    if (deleted) {
        edit->noRelink = true;
        if (ValidateTrans(connection, *edit, false)) {
            return RecordTrans(connection, *edit, false) >= 0;
        }
    }
    return true;
}
