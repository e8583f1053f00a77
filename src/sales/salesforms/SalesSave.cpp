/*
 * Readies a sales form's edit buffer when it is opened and records it when it is saved. Loading
 * branches on recMode: zero takes defaults from the preferences, any other value takes figures
 * worked out from the stored lines, and both paths then put the tax lines in the cache. Saving
 * changes the buffer as it goes: it joins the tax lines, uses up the links to billed costs and
 * records last. InvoiceSave neither opens nor ends a store transaction;
 * SalesSaveInStoreTransaction wraps it, and takes a negative record number as the signal to roll
 * back and restore the buffer.
 */
#include "sales/salesforms/SalesSave.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "prefs/Prefs.h"
#include "purchases/POStatus.h"
#include "purchases/Reimburse.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/Merchant.h"
#include "sales/salesforms/SalesChecks.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesTax.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/KeptEdit.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

#include <vector>

namespace {

// The ship-to name of a purchase order holds 41 characters.
constexpr int kShipToNameLength = 41;

// The print and e-mail marks a blank form starts with, and the index of its title in string list
// 4500.
struct NewMarks {
    bool toPrint;
    bool toEmail;
    uint16_t title;
};

// Views without a case of their own take the invoice's marks and title.
NewMarks marksFor(const Prefs& prefs, int16_t view) {
    switch (view) {
    case 5:
        return {prefs.cashSaleToPrint(), prefs.cashSaleToEmail(), 4};
    case 6:
        return {prefs.creditMemoToPrint(), prefs.creditMemoToEmail(), 5};
    case 17:
        return {prefs.purchaseOrderToPrint(), prefs.purchaseOrderToEmail(), 6};
    default:
        return {prefs.invoiceToPrint(), prefs.invoiceToEmail(), 3};
    }
}

// Slot 0 takes the company's shipping name, slots 1 to 4 the address lines.
void companyShipTo(store::TFCoreDataAccess& connection, TransType& t) {
    t.shipTo[0] = SalesCutText(SalesLists().companySetting(&connection, QStringLiteral("shippingName")),
                               kShipToNameLength);
    // The company's address is stored with its lines joined by carriage returns (the company's settings
    // and the new-company set-up write it so); an address typed with line feeds splits at those.
    const QString address = SalesLists().companySetting(&connection, QStringLiteral("shippingAddr"));
    // An address with both characters, such as "A\r\nB", splits at the line feed into "A\r" and
    // "B"; the loop below then strips the leftover carriage return.
    QStringList lines =
        address.split(address.contains(QLatin1Char('\n')) ? QLatin1Char('\n') : QLatin1Char('\r'));
    for (QString& line : lines)
        line.remove(QLatin1Char('\r'));
    // All four slots are written, so a two-line address blanks slots 3 and 4. A fifth line and
    // later ones are dropped.
    for (int i = 1; i < 5; ++i) {
        t.shipTo[size_t(i)] = i - 1 < lines.size() ? lines[i - 1] : QString();
    }
}

// What stands before the prefilled test applies to every new transaction; what follows it is for a
// blank one only.
void newTransactionDefaults(store::TFCoreDataAccess& connection, TEditType& edit, SalesEditState& state) {
    TransType& t = *edit.newT;
    Target& source = t.targs[0];
    const Prefs& prefs = *PrefGetPref();
    MaybeGetNextDoc(connection, edit);
    state.appliedAmount.SetZeroDollar();
    if (edit.view == 5) {
        // Choice 1 posts to the preferred deposit account; any other choice posts to undeposited
        // funds.
        state.depositChoice = prefs.cashSaleDepositType();
        state.depositAccnt = prefs.defaultDepositAccnt();
        source.accnt = state.depositChoice == 1
                           ? state.depositAccnt
                           : int16_t(FindSpecialAccnt(connection, kSpecialUndepositedFunds, true));
    }
    // Marking the source line is enough for the whole order, because InvoiceSave copies its noPost
    // to every line. The old copy gets the same flag, so the two agree on it.
    if (edit.view == 17) {
        source.noPost = true;
        if (edit.oldT && edit.oldT->lastTarg >= 0) {
            edit.oldT->targs[0].noPost = true;
        }
    }
    // A prefilled transaction keeps the marks, title, dates and ship-to address it came with.
    if (state.prefilled) {
        return;
    }
    const NewMarks marks = marksFor(prefs, edit.view);
    source.toPrint = marks.toPrint;
    source.toEmail = marks.toEmail;
    t.invTitle = GetIndNSString(4500, marks.title);
    source.dueDate = t.date;
    UpdateDueDate(t);
    if (edit.view == 17) {
        companyShipTo(connection, t);
    }
}

// The lines' pointers at billed costs and their links to billed time and trips, put back when the save
// stores nothing.
struct CostLinks {
    int32_t cost = 0;
    std::vector<BilledLink> time;
    std::vector<BilledLink> trips;
};

// Entry i belongs to line i, the source line included. It must be called before the marking steps,
// which empty the links.
std::vector<CostLinks> costLinks(const TransType& t) {
    std::vector<CostLinks> links;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        links.push_back({TargWorkLong(line), line.billedTimeLinks, line.billedMileageLinks});
    }
    return links;
}

// Lines are matched by position only. Both bounds are tested, so a line count that changed since
// the snapshot cannot read past its end.
void restoreCostLinks(TransType& t, const std::vector<CostLinks>& links) {
    for (int16_t i = 0; i <= t.lastTarg && size_t(i) < links.size(); ++i) {
        Target& line = t.targs[size_t(i)];
        TargWorkLong(line) = links[size_t(i)].cost;
        line.billedTimeLinks = links[size_t(i)].time;
        line.billedMileageLinks = links[size_t(i)].trips;
    }
}

// Looks at time and trips only; the cost pointer is not a sign of unfinished marking.
bool hasBilledLinks(const TransType& t) {
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        if (!line.billedTimeLinks.empty() || !line.billedMileageLinks.empty()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Counts characters, not UTF-16 units. With n = 2, a letter followed by a surrogate pair moves the
// position from 0 to 1 to 3, so three units are kept. A lone surrogate counts as one character,
// and n of zero or less gives an empty text.
QString SalesCutText(const QString& text, int n) {
    qsizetype at = 0;
    for (int kept = 0; kept < n && at < text.size(); ++kept) {
        at +=
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    }
    return text.left(at);
}

void InvoiceLoadBuffer(store::TFCoreDataAccess& connection, TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    TransType& t = *edit.newT;
    SalesEditState& state = SalesState(edit);
    const bool stored = edit.recMode != 0;
    if (stored) {
        TEditInitTargAccntWarning(edit);
        if (edit.view == 4 || edit.view == 5 || edit.view == 17) {
            StoreOrigQtys(t, SalesViewInverts(edit.view));
        }
        if (edit.view == 5) {
            // The deposit choice is read back from the account of the source line. With
            // undeposited funds the state still gets the preferred account, though choice 0 does
            // not post to it.
            const bool undeposited =
                TransServices().accountSpecial(t.targs[0].accnt) == kSpecialUndepositedFunds;
            state.depositChoice = undeposited ? 0 : 1;
            state.depositAccnt = undeposited ? PrefGetPref()->defaultDepositAccnt() : t.targs[0].accnt;
        }
        if (edit.view == 17) {
            CalcReceivedValues(edit);
            DeterminePOStatus(edit);
        }
    } else {
        newTransactionDefaults(connection, edit, state);
        // A memorized or generated transaction warns of the stock its lines would take below zero.
        if (state.prefilled && edit.view != 17 && PrefGetPref()->warnZeroQOH()) {
            for (int16_t i = 1; i <= t.lastTarg; ++i) {
                const BalType q = t.targs[size_t(i)].quantity;
                InvoiceCheckInventory(&connection, edit, i, q.IsEmpty() ? InvoiceUnitQty(edit.view) : q);
            }
        }
    }
    // A source amount of 100 with 30 still open gives 70 applied. An empty open balance counts as
    // zero, which makes the whole amount applied. A blank new transaction skips this and keeps the
    // zero set by its defaults.
    if (stored || state.prefilled) {
        BalType open = OpenTargetBalance(t, 0);
        if (open.IsEmpty()) {
            open.SetZeroDollar();
        }
        state.openBalance = open;
        state.appliedAmount = BalSubtract(t.targs[0].amount, open);
    }
    // Done ahead of the return below, since stored and prefilled transactions need their tax lines
    // in the cache too.
    PrepareTaxTargs(&edit, kTaxLinesInCache);
    const Prefs& prefs = *PrefGetPref();
    // Only a blank new transaction with sales tax on and no tax item yet goes on to receive a
    // starting one.
    if (!prefs.salesTaxEnabled() || stored || t.taxItem != 0 || state.prefilled) {
        return;
    }
    // View 5 starts out taxable with the default item, so its totals are recalculated at once. The
    // other views start with item 0 until a customer supplies one.
    if (edit.view == 5) {
        t.nameTaxable = true;
        SetTransTaxItem(&connection, edit, prefs.defaultTaxItem(), false);
        RecalcInvoice(edit);
    } else {
        SetTransTaxItem(&connection, edit, 0, false);
    }
}

int32_t InvoiceSave(store::TFCoreDataAccess& connection, TEditType& edit, bool* validationRefused) {
    if (validationRefused) {
        *validationRefused = false;
    }
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return -1;
    }
    // The tax lines are joined first so that the noPost loop and the validation cover them as
    // well.
    PrepareTaxTargs(&edit, kTaxLinesInLines);
    TransType& t = *edit.newT;
    const bool pending = t.targs[0].noPost;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        t.targs[size_t(i)].noPost = pending;
    }
    // Costs are marked billed only once the invoice that bills them is known to be recorded with them.
    if (!ValidateTrans(connection, edit, false)) {
        // This is the only exit that sets the flag; the caller uses it to choose between the
        // validation's messages and a general one.
        if (validationRefused) {
            *validationRefused = true;
        }
        return -1;
    }
    // Taken after validation and before the first marking step, so each later failure can put the
    // links back.
    const std::vector<CostLinks> links = costLinks(t);
    if (!MarkTargetsAsReimbursed(connection, t)) {
        restoreCostLinks(t, links);
        return -1;
    }
    // Listeners receive this buffer and this connection, so their marks belong to the caller's
    // store transaction and roll back with it. The test below counts on them having finished.
    NotifyAll(true, NOTIFY_INVMAYCHANGE, kNotificationSourceLocal, qint64(t.readRecNum),
              NoticeValue::pointer(&edit), NoticeValue::pointer(&connection));
    // The jobs area marks the time and trips the lines bill and empties their links; a link left means a
    // mark was not stored, and the invoice must not be recorded without it.
    if (hasBilledLinks(t)) {
        restoreCostLinks(t, links);
        return -1;
    }
    t.targs[0].view = edit.view;
    // An invoice made from the customer's estimate remembers which state of the estimate it billed.
    if (PrefGetPref()->isProgressInvoiceActive()) {
        if (const Name* customer = SalesLists().name(t.targs[0].name)) {
            if (const std::optional<int32_t> modTime =
                    SalesEstimates().estimateModTime(customer->estimateRecNum)) {
                t.progInvEstModTime = *modTime;
            }
        }
    }
    // The links are already used up here, so a failed recording needs the snapshot to bring them
    // back.
    const int32_t master = RecordTrans(connection, edit, false);
    if (master < 0) {
        restoreCostLinks(t, links);
    }
    return master;
}

namespace {

using KeptBuffer = KeptEditWithState<SalesEditState, SalesState>;

} // namespace

int32_t SalesSaveInStoreTransaction(store::TFCoreDataAccess& connection, TEditType& edit, const QString& noun,
                                    const std::function<int32_t(bool* refused)>& save,
                                    const std::function<void()>& restore) {
    store::BeginTransaction(connection);
    bool refused = false;
    const int32_t master = save(&refused);
    // The store is rolled back and the buffer restored before any message appears, so the user
    // reads it over a form that holds the typed entries again.
    if (master < 0) {
        // Nothing of a refused or failed save stays; the form keeps what the user typed.
        TransEndStoreTransaction(connection, false);
        connection.rollback();
        restore();
        if (refused) {
            // InvoiceSave validated silently; this second pass on the restored buffer is there to
            // show the messages. Its result does not matter, as the save has already failed.
            StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
            ValidateTrans(connection, edit, true);
        } else {
            WarnMsg(QStringLiteral("The %1 was not recorded. Your entries are still in the form.").arg(noun));
        }
        return -1;
    }
    if (!TransCommitStoreTransactionQuietly(connection)) {
        // The reason is fetched before the rollback. Trimming removes the trailing blank when the
        // description is empty.
        const QString why = connection.commitError().description();
        connection.rollback();
        restore();
        WarnMsg(QStringLiteral("The %1 could not be saved. %2").arg(noun, why).trimmed());
        return -1;
    }
    return master;
}

int16_t InvoiceSaveAnswer(store::TFCoreDataAccess& connection, TEditType& edit, int32_t* recorded) {
    if (!edit.newT) {
        return 3;
    }
    if (TEditWarnStoredTransGone(connection, edit))
        return 3;
    // The copy has to be taken before InvoiceSave starts changing the lines; it is put back only
    // through the restore callback.
    KeptBuffer kept(edit);
    const int32_t master = SalesSaveInStoreTransaction(
        connection, edit, QStringLiteral("transaction"),
        [&](bool* refused) { return InvoiceSave(connection, edit, refused); }, [&kept] { kept.restore(); });
    if (master < 0)
        return 3;
    if (recorded) {
        *recorded = master;
    }
    int16_t answer = 0;
    const Target& source = edit.newT->targs[0];
    // The card is handled only after the commit, when the record number is final, and what the
    // handler returns becomes the answer.
    if (edit.view == 5 && Merchant().masEnabled(source.payMeth) && Merchant().chargesOnSave(edit)) {
        answer = int16_t(Merchant().handleCreditCard(source.name, master, answer));
    }
    if (edit.changed) {
        TransServices().playRecordSound();
    }
    return answer;
}
