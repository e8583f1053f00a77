/*
 * Turns an estimate into an unsaved invoice and answers how much of an estimate has been invoiced.
 * Est2InvCreate is the main path: it checks the preference and the customer, lets progressChoice
 * settle what to bill, has SaveToInvoice build the buffer and hands that to the caller or to a new
 * invoice window. With progress invoicing on, each invoice line carries its estimate line's record
 * number and link type in its work fields, so the lookups can find the estimate line before any
 * link is stored. For stored lines they follow the links between the two transactions, which can
 * be read from either end. Lines hold sales as negative figures while the header amount is
 * positive, and much of the sign handling follows from that. A small reader object offers the
 * lookups to the sales forms for the open company.
 */
#include "timejobs/estimates/EstimateInvoice.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/StringExt.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "purchases/InvRecalc.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/RecNumLookup.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/SalesChecks.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QDebug>

#include <algorithm>
#include <vector>

namespace {

constexpr int16_t kInvoiceView = 4;
constexpr int16_t kEstimateFormType = 24;
constexpr int16_t kProgressPane = 14;
constexpr int16_t kNotProgressMessage = 2103;
// ReadLinksTarg2Trans takes the wanted link types as a bit mask, one bit per type value.
constexpr uint32_t kEstimateLinkBits = (1u << kLinkEstimateQuantity) | (1u << kLinkEstimateAmount);

// The setter, the getter and the invoice path share this one pointer. It is not owned, so whoever
// installs the sheets has to keep them alive while they are installed.
ProgressInvoiceSheets*& installedSheets() {
    static ProgressInvoiceSheets* sheets = nullptr;
    return sheets;
}

// Without loaded preferences progress invoicing counts as off.
bool progressOn() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->isProgressInvoiceActive();
}

// A default BalType is empty, which the code treats differently from zero, so sums start from this
// explicit zero.
BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

BalType hundred() {
    return BalCreate(kBalPositive, 100, 0);
}

bool emptyOrZero(BalType b) {
    return b.IsEmpty() || IsZero(b);
}

// The kinds whose rate is rewritten when a markup applies. Lines of other kinds, such as subtotals
// and group headers, keep the rate they have.
bool markedUpKind(int16_t kind) {
    return kind == kItemTypeService || kind == kItemTypeInventory || kind == kItemTypeNonInventory ||
           kind == kItemTypeOtherCharge || kind == kItemTypeDiscount || kind == kItemTypeSalesTax;
}

// Works from either side, as master may be an invoice or an estimate. A transaction not yet stored
// has number 0 and gets an empty list without a read.
LinkList estimateLinks(store::TFCoreDataAccess& connection, uint32_t master) {
    LinkList links;
    if (master != 0)
        ReadLinksTarg2Trans(connection, int64_t(master), links, kEstimateLinkBits);
    return links;
}

// A link read from one transaction names that transaction's line as tOne and the other's as tTwo.
std::shared_ptr<Link> linkOfLine(const LinkList& links, const Target& line) {
    // A line not yet stored has record number 0, which must not match any link, so it finds none.
    const uint32_t own = uint32_t(TargOwnRecNum(line));
    for (const std::shared_ptr<Link>& l : links)
        if (own != 0 && l->tOne == own && l->mTwo != 0)
            return l;
    return nullptr;
}

// A record without a master belongs to no transaction and counts as not found.
bool readLine(store::TFCoreDataAccess& connection, uint32_t recNum, Target& out) {
    return recNum != 0 && TargetForRecNum(connection, recNum, out, true) && out.master != 0;
}

// An error becomes an empty value, so one bad invoice amount is not carried as an error into the
// sum.
BalType amountOf(const BalType& b) {
    return b.IsError() ? BalType() : b;
}

// Step 5 of a progress invoice: what is left of every estimate line after the invoices made before.
void takeRemaining(store::TFCoreDataAccess& connection, TransType& estimate, const LinkList& links) {
    for (int16_t i = 1; i <= estimate.lastTarg; ++i) {
        Target& line = estimate.targs[size_t(i)];
        const uint32_t own = uint32_t(TargOwnRecNum(line));
        BalType billedQty;
        billedQty.SetZeroQty();
        BalType billedAmount = zeroMoney();
        // Several invoices may have billed the same estimate line, so every link is looked at and
        // the billed figures add up.
        for (const std::shared_ptr<Link>& l : links) {
            Target billed;
            if (own == 0 || l->tOne != own || !readLine(connection, l->tTwo, billed))
                continue;
            if (l->type == kLinkEstimateQuantity && !billed.quantity.IsEmpty())
                billedQty = BalAdd(billedQty, billed.quantity);
            if (l->type == kLinkEstimateAmount && !billed.amount.IsEmpty())
                billedAmount = BalAdd(billedAmount, billed.amount);
        }
        // Billed beyond the estimate leaves nothing, never a credit.
        if (!line.quantity.IsEmpty()) {
            // Quantities are negative here: -10 estimated less -4 billed leaves -6, while -12
            // billed gives +2, which the test below turns into zero.
            line.quantity = BalSubtract(line.quantity, billedQty);
            if (IsGTZero(line.quantity))
                line.quantity.SetZeroQty();
        }
        if (!line.amount.IsEmpty()) {
            line.amount = BalSubtract(line.amount, billedAmount);
            if (IsGTZero(line.amount))
                line.amount = zeroMoney();
        }
    }
}

// The header of the new invoice from the estimate: the customer's defaults, then what the estimate set.
void copyHeader(store::TFCoreDataAccess& connection, TEditType& edit, const TransType& estimate) {
    TransType& t = *edit.newT;
    Target& source = t.targs[0];
    // Copies the estimate's header line whole, then clears its figures and record numbers, so the
    // invoice starts as a new record without a balance.
    source = estimate.targs[0];
    source.openBalance = zeroMoney();
    source.amount = zeroMoney();
    source.quantity.SetZeroQty();
    source.master = 0;
    source.thisTarg = 0;
    source.nextTarg = 0;
    source.paid = false;
    // Has to run after the header line brought in the customer and before the copies below, which
    // lay the estimate's own values over the defaults.
    InvoiceInitName(&connection, edit, nullptr, false);
    // An empty text or a zero code on the estimate means nothing was set there, so the customer's
    // default stays.
    const auto text = [](QString& to, const QString& from) {
        if (!from.isEmpty())
            to = from;
    };
    const auto code = [](int16_t& to, int16_t from) {
        if (from != 0)
            to = from;
    };
    text(t.fob, estimate.fob);
    code(t.terms, estimate.terms);
    code(t.rep, estimate.rep);
    text(t.refDoc, estimate.refDoc);
    code(t.dunningMemo, estimate.dunningMemo);
    for (size_t i = 0; i < t.addr.size(); ++i)
        text(t.addr[i], estimate.addr[i]);
    text(t.other1, estimate.other1);
    for (size_t i = 0; i < t.custFieldData.size(); ++i)
        text(t.custFieldData[i], estimate.custFieldData[i]);
    // These flags are copied without a test, because false is a real answer and not a missing one.
    t.noIncDoc = estimate.noIncDoc;
    t.nameIsTaxable = estimate.nameIsTaxable;
    t.isOldTaxTrans = estimate.isOldTaxTrans;
    t.condensed = estimate.condensed;
    t.isRefund = estimate.isRefund;
    // Set once more because InvoiceInitName has worked on the buffer since the header line was
    // copied.
    source.toPrint = estimate.targs[0].toPrint;
    source.toEmail = estimate.targs[0].toEmail;
}

// Line i of the invoice from the working line, at the percentage.
void copyLine(Target& to, const Target& work, const Target& read, BalType percentage, int16_t choice,
              bool progress) {
    // The figures come from the working copy with its marked-up rate; read, the line as it was
    // passed in, supplies just the record number noted below.
    to = work;
    // Tax lines keep the sales-tax account they post to; the others post where their item does.
    if (!work.isTransTax) {
        to.accnt = 0;
        // The item number is checked before the lookup. A line without a usable item is left with
        // account 0.
        if (to.item >= 1 && to.item <= 32000)
            if (const Item* item = SalesLists().item(to.item))
                to.accnt = item->postAccnt;
    }
    to.view = kInvoiceView;
    to.noPost = false;
    to.isEstimate = false;
    to.paid = false;
    // The new line belongs to no transaction yet, so it must not keep the estimate line's place in
    // the chain of records.
    to.master = 0;
    to.thisTarg = 0;
    to.nextTarg = 0;
    // Choice 2 keeps the figures of the item selection, and 100 percent needs no arithmetic.
    // Otherwise both figures are scaled: at 25 percent a quantity of -8 becomes -2 and an amount
    // of -200 becomes -50. An empty quantity stays empty.
    if (BalCompare(percentage, hundred()) != 0 && choice != 2) {
        if (!work.quantity.IsEmpty())
            to.quantity = BalDivide(BalMultiplyQnty(percentage, work.quantity), hundred());
        to.amount = BalMultiply(BalDivide(percentage, hundred()), work.amount);
    }
    to.openBalance = zeroMoney();
    // Ties the line to its estimate line while no link is stored; GetLinkedEstimateData and
    // GetLinkedPriorInvoiceData read this number back. Without progress invoicing it is cleared
    // and the invoice stands alone.
    TargWorkLong(to) = progress ? TargOwnRecNum(read) : 0;
    to.workShort = progress ? EstimateLinkTypeForItem(work.item) : int16_t(0);
    to.itemFromEst = progress;
}

// The invoice's totals with its tax lines held apart: answers the taxable subtotal's tax added.
BalType recalcInvoice(TEditType& edit) {
    TransType& t = *edit.newT;
    // A scope object: it has to be created before the loop and live until the return, so that the
    // tax lines stay apart while the lines are added up and the tax is worked out.
    const StPrepareTaxTargs apart(&edit, 1);
    InvRecalcType calc(false);
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        calc.AddTarg(t, uint32_t(i));
    const BalType tax = CalcTaxAmounts(t, calc.formTotals[IR_TAXABLE]);
    t.taxTotal = tax;
    t.targs[0].quantity = calc.receivableQty;
    return BalAdd(calc.formTotals[IR_AMOUNT], tax);
}

void showCopiedNote() {
    AlertRequest request;
    request.style = AlertRequest::Style::Informational;
    request.message = QStringLiteral("Everything on the estimate was copied to this invoice.");
    request.informativeText = QStringLiteral("You can edit this invoice to make any changes.");
    request.hasInformativeText = true;
    request.buttons = {QStringLiteral("OK")};
    TFAlertPresenter().present(request);
}

// With outEdit the caller receives the buffer and no window opens. Otherwise the buffer is marked
// as prefilled first, and success means that a window came up.
bool handOver(std::shared_ptr<TEditType> edit, std::shared_ptr<TEditType>* outEdit) {
    if (!edit)
        return false;
    if (outEdit) {
        *outEdit = std::move(edit);
        return true;
    }
    edit->prefilled = true;
    return TransServices().showTransactionWindow(kInvoiceView, edit, 0, 0) != nullptr;
}

// The transfer choice and percentage of a progress invoice; false when the user cancelled.
bool progressChoice(store::TFCoreDataAccess& connection, TransType& estimate, int16_t& choice,
                    BalType& percentage) {
    bool over = false;
    // One call answers two questions: whether the invoices equal the estimate, asked about here,
    // and whether they exceed it, kept in over for the check further down.
    if (IsEstimateFullyInvoiced(connection, estimate, &over) && !YesNoMsg(2000, 947, 948, false))
        return false;
    // These values stand when no sheets are installed: choice 0 at 100 percent, which bills the
    // whole estimate or what remains of it.
    choice = 0;
    percentage = hundred();
    ProgressInvoiceSheets* sheets = installedSheets();
    if (sheets) {
        // Tells the sheet whether an earlier invoice exists for this estimate.
        const bool before = GetLinkedInvoiceIfAny(connection, uint32_t(estimate.readRecNum)) != 0;
        if (!sheets->transferOptions(estimate, choice, percentage, before))
            return false;
    } else {
        static bool logged = false;
        if (!logged)
            qInfo() << "No progress-invoicing sheets: the whole estimate, or what remains, is invoiced";
        logged = true;
    }
    // Choice 0 bills just the remainder, so the question about exceeding the estimate is left to
    // the other choices.
    if (choice != 0 && over && !YesNoMsg(2000, 943, 944, false))
        return false;
    // Picking items needs the sheet, so without one, or when it is cancelled, no invoice is made.
    if (choice == 2 &&
        !(sheets && sheets->itemSelection(estimate, kEstimateFormType, estimate.targs[0].name)))
        return false;
    // Reduces the caller's estimate in place, so SaveToInvoice later sees just the remainder. An
    // estimate without links has no earlier invoice and stays whole.
    if (choice == 0) {
        const LinkList links = estimateLinks(connection, uint32_t(estimate.readRecNum));
        if (!links.empty())
            takeRemaining(connection, estimate, links);
    }
    return true;
}

} // namespace

void SetProgressInvoiceSheets(ProgressInvoiceSheets* sheets) {
    installedSheets() = sheets;
}

ProgressInvoiceSheets* ProgressInvoiceSheetsInstalled() {
    return installedSheets();
}

// Decides which billed figure is tracked against the estimate line. The kinds listed below link by
// amount if IsAcctgItemType accepts them too; all others link by quantity.
int16_t EstimateLinkTypeForItem(int16_t item) {
    const int16_t kind = SalesItemType(item);
    const bool needsQty =
        !(kind == kItemTypeSubtotal || kind == kItemTypeDiscount || kind == kItemTypePayment ||
          kind == kItemTypeSalesTax || kind == kItemTypeSalesTaxGroup || kind == kItemTypeEndOfGroup);
    return needsQty || !IsAcctgItemType(kind) ? int16_t(kLinkEstimateQuantity) : int16_t(kLinkEstimateAmount);
}

// Builds the whole buffer in memory and stores nothing. The estimate passed in is not changed, and
// nullptr comes back when it has no header line or a buffer cannot be set up.
std::shared_ptr<TEditType> SaveToInvoice(store::TFCoreDataAccess& connection, const TransType& estimate,
                                         BalType percentage, int16_t choice) {
    if (estimate.lastTarg < 0)
        return nullptr;
    // The working copy carries the marked-up rate: the estimate keeps cost and markup apart.
    TransType work(estimate);
    for (int16_t i = 1; i <= work.lastTarg; ++i) {
        Target& line = work.targs[size_t(i)];
        if (!markedUpKind(SalesItemType(line.item)) || emptyOrZero(line.markup))
            continue;
        // The rate is worked back from the amount, which includes the markup: 4 at 10 with 50
        // percent gives -60 over -4, so a rate of 15. Without a quantity the rate is the amount
        // with its sign turned, and at quantity zero it stays as it was, to avoid dividing by
        // zero.
        if (line.quantity.IsEmpty())
            line.unitPrice = BalNegate(line.amount);
        else if (!IsZero(line.quantity))
            line.unitPrice = Qnty2Bal(BalDivide(line.amount, line.quantity));
    }
    std::shared_ptr<TEditType> edit = NewTEditType();
    if (!edit)
        return nullptr;
    edit->view = kInvoiceView;
    // The deleter does nothing, so the buffer borrows the connection without owning it; the
    // connection has to outlive the buffer.
    edit->connection = std::shared_ptr<store::TFCoreDataAccess>(&connection, [](store::TFCoreDataAccess*) {});
    // A new invoice buffer; its receivables account is chosen below, or by the form when the company has
    // none yet.
    edit->recMode = 0;
    edit->newT = std::make_shared<TransType>();
    if (!edit->newT->SetTotTargets(0))
        return nullptr;
    // The old state is copied while the transaction is still blank, so everything filled in
    // afterwards differs from it.
    edit->oldT = std::make_shared<TransType>(*edit->newT);
    TransType& t = *edit->newT;
    t.transNum = 0;
    t.firstTarg = 0;
    t.date = TransServices().newTransDate();
    t.shipDate = t.date;
    t.invTitle = GetIndNSString(4500, 3);
    copyHeader(connection, *edit, work);
    if (work.lastTarg >= 1) {
        // The lines must exist before copyLine writes into them by index.
        if (!t.SetTotTargets(work.lastTarg))
            return nullptr;
        const bool progress = progressOn();
        for (int16_t i = 1; i <= work.lastTarg; ++i)
            copyLine(t.targs[size_t(i)], work.targs[size_t(i)], estimate.targs[size_t(i)], percentage, choice,
                     progress);
    }
    // Lines that would take stock below nothing on hand are told, once each.
    if (const Prefs* prefs = PrefGetPref(); prefs && prefs->warnZeroQOH())
        for (int16_t i = 1; i <= t.lastTarg; ++i) {
            // An empty quantity is checked as one unit. The result is not used, so a shortage does
            // not stop the invoice.
            const BalType& q = t.targs[size_t(i)].quantity;
            InvoiceCheckInventory(&connection, *edit, i, q.IsEmpty() ? InvoiceUnitQty(kInvoiceView) : q);
        }
    // The tax settings have to be in place before recalcInvoice below, which works out the tax
    // from this transaction.
    t.nameTaxable = estimate.nameTaxable;
    t.taxItem = estimate.taxItem;
    Target& source = t.targs[0];
    source.noPost = false;
    source.isEstimate = false;
    source.view = kInvoiceView;
    // The line totals are negative and the header holds what the customer owes: -100 in lines and
    // -8 in tax give a header amount of 108, which is also the open balance.
    source.amount = BalNegate(recalcInvoice(*edit));
    t.transBal = source.amount;
    int32_t receivable = 0;
    if (AccntTypeHasMult(connection, kAccntTypeAR, 2, &receivable, false) || receivable != 0)
        source.accnt = int16_t(receivable);
    return edit;
}

// Each step can end the process with false before a window opens. With progress invoicing on, the
// estimate passed in may come back reduced to what remained.
bool Est2InvCreate(store::TFCoreDataAccess& connection, TransType& estimate,
                   std::shared_ptr<TEditType>* outEdit) {
    if (estimate.lastTarg < 0)
        return false;
    const bool progress = progressOn();
    // The answer kOneTimeOther opens the preferences at the progress invoicing pane and makes no
    // invoice; any other answer goes on with a plain copy.
    if (!progress &&
        OneTimeMessage(kNotProgressMessage, nullptr, nullptr, "Cancel", "Continue", true) == kOneTimeOther) {
        ShowPreferencesInTab(kProgressPane, 0);
        return false;
    }
    if (estimate.targs[0].name == 0) {
        WarnMsg(1501, 9);
        return false;
    }
    int16_t choice = 0;
    BalType percentage = hundred();
    // With progress invoicing off this is skipped, so the full estimate is copied without looking
    // at earlier invoices.
    if (progress && !progressChoice(connection, estimate, choice, percentage))
        return false;
    std::shared_ptr<TEditType> invoice = SaveToInvoice(connection, estimate, percentage, choice);
    if (!invoice)
        return false;
    const bool made = handOver(std::move(invoice), outEdit);
    // The note says that everything was copied, which holds just for the plain copy, and it waits
    // until the invoice was handed over.
    if (made && !progress)
        showCopiedNote();
    return made;
}

bool GetCustomerInvoiceFromEstimateIfAny(store::TFCoreDataAccess& connection, int16_t customer,
                                         std::shared_ptr<TEditType>* outEdit) {
    ProgressInvoiceSheets* sheets = installedSheets();
    if (!sheets || customer == 0)
        return false;
    // The sheet answers 0 when no estimate was picked, and then nothing is read.
    const uint32_t picked = sheets->availableEstimate(customer);
    if (picked == 0)
        return false;
    TransType estimate;
    if (ReadTrans(connection, picked, estimate, false) != 1)
        return false;
    return Est2InvCreate(connection, estimate, outEdit);
}

bool IsTargetFromEstimate(store::TFCoreDataAccess& connection, const Target& line) {
    return GetLinkedEstimateNoFromTarget(connection, line) != 0;
}

uint32_t GetLinkedEstimateNoFromTarget(store::TFCoreDataAccess& connection, const Target& line) {
    // The line's master is the transaction it belongs to. Its links are read from that side, so
    // mTwo names the estimate.
    const std::shared_ptr<Link> l = linkOfLine(estimateLinks(connection, uint32_t(line.master)), line);
    return l ? l->mTwo : 0;
}

uint32_t GetLinkedEstimateNoFromInvoice(store::TFCoreDataAccess& connection, const TransType& invoice) {
    const LinkList links = estimateLinks(connection, invoice.readRecNum);
    // The first linked line decides, so an invoice with lines from two estimates answers with the
    // estimate of the earlier line.
    for (int16_t i = 1; i <= invoice.lastTarg; ++i)
        if (const std::shared_ptr<Link> l = linkOfLine(links, invoice.targs[size_t(i)]))
            return l->mTwo;
    return 0;
}

bool IsProgressInvoice(store::TFCoreDataAccess& connection, const TransType& invoice) {
    if (invoice.lastTarg < 1)
        return false;
    // The flag on the lines recognises an invoice that is not stored yet; the links are read if no
    // line has it.
    for (int16_t i = 1; i <= invoice.lastTarg; ++i)
        if (invoice.targs[size_t(i)].itemFromEst)
            return true;
    return GetLinkedEstimateNoFromInvoice(connection, invoice) != 0;
}

uint32_t GetLinkedInvoiceIfAny(store::TFCoreDataAccess& connection, uint32_t estimateNo) {
    const LinkList links = estimateLinks(connection, estimateNo);
    // Answers the invoice of the first link, even if the estimate has been invoiced several times.
    return links.empty() ? 0 : links.front()->mTwo;
}

BalType GetLinkedInvoicedAmount(store::TFCoreDataAccess& connection, const TransType& estimate) {
    BalType sum = zeroMoney();
    std::vector<uint32_t> seen;
    for (const std::shared_ptr<Link>& l : estimateLinks(connection, estimate.readRecNum)) {
        // Each line has its own link, so one invoice turns up repeatedly. Without this test an
        // invoice of 300 with three linked lines would count as 900.
        if (l->mTwo == 0 || std::find(seen.begin(), seen.end(), l->mTwo) != seen.end())
            continue;
        seen.push_back(l->mTwo);
        TransType invoice;
        // Adds the invoice's full header amount, so tax and lines that did not come from the
        // estimate are included. An invoice that cannot be read is left out.
        if (ReadTrans(connection, l->mTwo, invoice, false) == 1 && invoice.lastTarg >= 0 &&
            !invoice.targs[0].amount.IsEmpty())
            sum = BalAdd(sum, amountOf(invoice.targs[0].amount));
    }
    return sum;
}

BalType GetEstimateInvoicedAmount(store::TFCoreDataAccess& connection, const Target& line) {
    TransType estimate;
    if (line.master == 0 || ReadTrans(connection, uint32_t(line.master), estimate, false) != 1)
        return zeroMoney();
    return GetLinkedInvoicedAmount(connection, estimate);
}

BalType GetEstimateInvoicedPercent(store::TFCoreDataAccess& connection, const Target& line) {
    TransType estimate;
    if (line.master == 0 || ReadTrans(connection, uint32_t(line.master), estimate, false) != 1 ||
        estimate.lastTarg < 0)
        return zeroMoney();
    const BalType total = estimate.targs[0].amount;
    // A total of zero answers 0 percent, since the division below needs a divisor.
    if (emptyOrZero(total))
        return Bal2Percent(zeroMoney());
    const BalType invoiced = GetLinkedInvoicedAmount(connection, estimate);
    // Multiplies before dividing: 250 invoiced of 1000 is 250 x 100 / 1000 = 25 percent.
    return Bal2Percent(Qnty2Bal(BalDivide(BalMultiply(invoiced, hundred()), total)));
}

bool IsEstimateFullyInvoiced(store::TFCoreDataAccess& connection, const TransType& estimate, bool* over) {
    const BalType total = estimate.lastTarg >= 0 ? estimate.targs[0].amount : zeroMoney();
    const BalType invoiced = GetLinkedInvoicedAmount(connection, estimate);
    // Fully invoiced means exactly equal. With 1200 invoiced on an estimate of 1000, over becomes
    // true and the answer is false, so a caller that cares about excess must pass over.
    if (over)
        *over = BalCompare(total, invoiced) < 0;
    return BalCompare(total, invoiced) == 0;
}

// The rate with the markup worked in. It answers zero at quantity zero, whereas SaveToInvoice
// keeps the line's rate in that case.
BalType GetRateAdjustForMarkup(const Target& line) {
    if (emptyOrZero(line.markup))
        return line.unitPrice;
    if (line.quantity.IsEmpty())
        return BalNegate(line.amount);
    if (IsZero(line.quantity))
        return zeroMoney();
    return Qnty2Bal(BalDivide(line.amount, line.quantity));
}

// Finds the estimate's figures for a line in one of three ways: the line is itself an estimate
// line, it carries the number noted by copyLine, or a stored link leads there. When nothing is
// found the outputs keep their values, so callers should set them beforehand.
void GetLinkedEstimateData(store::TFCoreDataAccess& connection, const Target& line, BalType* quantity,
                           BalType* rate, BalType* amount) {
    const auto put = [&](const Target& e, BalType r) {
        *quantity = e.quantity;
        *rate = r;
        *amount = e.amount;
    };
    if (line.view == 24) {
        put(line, GetRateAdjustForMarkup(line));
        return;
    }
    // A line with a noted number relies on it alone; if that record cannot be read, the links are
    // not tried.
    if (line.itemFromEst && TargWorkLong(line) != 0) {
        Target e;
        if (readLine(connection, uint32_t(TargWorkLong(line)), e))
            put(e, GetRateAdjustForMarkup(e));
        return;
    }
    const std::shared_ptr<Link> l = linkOfLine(estimateLinks(connection, uint32_t(line.master)), line);
    Target e;
    if (!l || !readLine(connection, l->tTwo, e))
        return;
    BalType r = e.unitPrice;
    if (!emptyOrZero(e.markup)) {
        // At quantity zero neither branch applies and the estimate's own rate stands.
        if (e.quantity.IsEmpty())
            r = BalNegate(e.amount);
        else if (!IsZero(e.quantity))
            r = Qnty2Bal(BalDivide(e.amount, e.quantity));
    }
    put(e, r);
}

// First finds the estimate and the estimate line behind this line, then adds up what other
// invoices billed on it. The outputs are left alone when no estimate is found, and prior means any
// other invoice, whatever its date.
void GetLinkedPriorInvoiceData(store::TFCoreDataAccess& connection, const Target& line, BalType* quantity,
                               BalType* rate, BalType* amount) {
    uint32_t estimateLine = 0;
    uint32_t estimateNo = 0;
    if (line.itemFromEst && TargWorkLong(line) != 0) {
        Target e;
        estimateLine = uint32_t(TargWorkLong(line));
        estimateNo = readLine(connection, estimateLine, e) ? uint32_t(e.master) : 0;
        // If the noted estimate line cannot be read, the line's own link can still name the
        // estimate.
        if (estimateNo == 0)
            estimateNo = GetLinkedEstimateNoFromTarget(connection, line);
    } else if (const std::shared_ptr<Link> l =
                   linkOfLine(estimateLinks(connection, uint32_t(line.master)), line)) {
        estimateLine = l->tTwo;
        estimateNo = l->mTwo;
    }
    if (estimateNo == 0 || estimateLine == 0)
        return;
    const LinkList links = estimateLinks(connection, estimateNo);
    if (links.empty())
        return;
    const uint32_t own = uint32_t(TargOwnRecNum(line));
    BalType q;
    q.SetZeroQty();
    BalType r = zeroMoney();
    BalType a = zeroMoney();
    int counted = 0;
    for (const std::shared_ptr<Link>& l : links) {
        Target billed;
        // The line's own record is skipped so that a stored invoice does not count itself as
        // billed before. An unstored line has number 0 and nothing to skip.
        if (l->tOne != estimateLine || (own != 0 && l->tTwo == own) || !readLine(connection, l->tTwo, billed))
            continue;
        if (l->type == kLinkEstimateQuantity) {
            if (!billed.quantity.IsEmpty() && !billed.quantity.IsError())
                q = BalAdd(q, billed.quantity);
            if (!billed.unitPrice.IsEmpty() && !billed.unitPrice.IsError())
                r = BalAdd(r, billed.unitPrice);
            // The rate answered is the plain average over these lines, not weighted by quantity:
            // rates of 10 and 14 give 24 / 2 = 12. A line without a rate still counts in the
            // divisor.
            ++counted;
        } else if (!billed.amount.IsEmpty() && !billed.amount.IsError()) {
            a = BalAdd(a, billed.amount);
        }
    }
    *quantity = q;
    *rate =
        counted ? Qnty2Bal(BalDivide(r, QntyCreate(kBalPositive, uint32_t(counted), 0, false))) : zeroMoney();
    *amount = a;
}

namespace {

// Looked up on each call and not kept, because the open company can change. The connection belongs
// to the document, and nullptr means that no company is open.
store::TFCoreDataAccess* openConnection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

// The sales forms' view of estimates, on the open company.
class CompanyEstimateReader : public SalesEstimateReader {
public:
    bool linkedEstimateData(const Target& line, EstimateFigures& out) const override {
        store::TFCoreDataAccess* c = openConnection();
        if (!c)
            return false;
        // Cleared first because the lookup writes nothing when there is no estimate line. True
        // means that a company was open; an amount still empty shows that no figure was found.
        out.amount = BalType();
        GetLinkedEstimateData(*c, line, &out.quantity, &out.rate, &out.amount);
        return true;
    }
    bool linkedPriorInvoiceData(const Target& line, EstimateFigures& out) const override {
        store::TFCoreDataAccess* c = openConnection();
        if (!c)
            return false;
        GetLinkedPriorInvoiceData(*c, line, &out.quantity, &out.rate, &out.amount);
        return true;
    }
    std::optional<int32_t> estimateModTime(uint32_t estimateRecNum) const override {
        store::TFCoreDataAccess* c = openConnection();
        TransType estimate;
        // No open company, record number 0 and a failed read all answer with no time, which is
        // distinct from a time of 0.
        if (!c || estimateRecNum == 0 || ReadTrans(*c, estimateRecNum, estimate, false) != 1)
            return std::nullopt;
        return estimate.modTime;
    }
    bool isProgressInvoice(const TransType& invoice) const override {
        store::TFCoreDataAccess* c = openConnection();
        return c && IsProgressInvoice(*c, invoice);
    }
    bool estimateChangedSince(int16_t customer, int32_t modTime) const override {
        const Name* name = SalesLists().name(customer);
        // The estimate is the one noted on the customer's name record; an unknown customer has no
        // time to compare.
        const std::optional<int32_t> now = name ? estimateModTime(name->estimateRecNum) : std::nullopt;
        // Any difference counts as a change, an earlier time included. An estimate that cannot be
        // read counts as unchanged.
        return now && *now != modTime;
    }
};

} // namespace

void InstallEstimateReaders() {
    // The sales forms keep a pointer to the reader, so it is static and lasts as long as the
    // program. It holds no state of its own.
    static CompanyEstimateReader reader;
    SetSalesEstimates(&reader);
}
