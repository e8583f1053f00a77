/*
 * Prints a sales transaction from its edit buffer as a stream of records: one header, then one
 * record for each printable line. The installed hook opens a print view whose work starts the job,
 * sends the records and ends the job. Entry 0 of the transaction's lines is the source, holding
 * the total, document number and print flags; the detail lines run from 1 to lastTarg. Records
 * keep their text in a pool and refer to it through what AddAt returns, so a pool must last until
 * its record is sent.
 */
#include "sales/salesforms/InvoicePrint.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/values/AmountText.h"
#include "forms/FormWin.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EmpList.h"
#include "prefs/Prefs.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/ValueFormat.h"
#include "printing/layouts/EmailForms.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr qsizetype kHeaderPool = 1000;
constexpr qsizetype kLinePool = 500;
constexpr int16_t kFormTitles = 4500;

enum : int16_t {
    kViewInvoice = 4,
    kViewSalesReceipt = 5,
    kViewCreditMemo = 6,
    kViewBill = 9,
    kViewPurchaseOrder = 17,
    kViewEstimate = 24,
};

// A record number of zero or less, or a list that can't be found, gives empty text, so an unset
// field prints blank.
QString listName(int16_t listId, int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(listId) : nullptr;
    return list ? EdListOwnName(list, recNum) : QString();
}

// Position of the view's title in the form title strings. For a view without one the result is 0,
// which MakeInvoiceRecord takes as no built-in title.
uint16_t titleIndex(int16_t view) {
    switch (view) {
    case kViewInvoice:
        return 3;
    case kViewSalesReceipt:
        return 4;
    case kViewCreditMemo:
        return 5;
    case kViewPurchaseOrder:
        return 6;
    case kViewEstimate:
        return 7;
    default:
        return 0;
    }
}

// Pending is tested before paid, so an invoice with both noPost and paid set is stamped pending. A
// purchase order goes by formShort instead: 2 is closed, 1 is received in full.
StatusStampKind stampOf(const TEditType& edit) {
    const Target& source = edit.newT->targs[0];
    switch (edit.view) {
    case kViewInvoice:
        return source.noPost ? kStampPending : source.paid ? kStampPaid : kStampNone;
    case kViewSalesReceipt:
    case kViewCreditMemo:
        return source.noPost ? kStampPending : kStampNone;
    case kViewBill:
        return source.memo.isEmpty() ? kStampItemReceiptOnly : kStampNone;
    case kViewPurchaseOrder:
        return edit.formShort == 2 ? kStampClosed : edit.formShort == 1 ? kStampReceivedInFull : kStampNone;
    default:
        return kStampNone;
    }
}

PR_VAL emptyQuantity() {
    PR_VAL v;
    v.empty = true;
    return v;
}

// The header's line count and the printing loop both use this test, which keeps the announced
// number equal to the records sent.
bool printable(const Target& line) {
    return !line.dontPrintTarg;
}

// The built-in layout the form's preference chooses (1 product, 2 service, 3 professional, 4 custom).
uint16_t layoutOf(const TEditType& edit) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs)
        return MapTFInvTypeToWPR(0);
    switch (edit.view) {
    case kViewInvoice:
        return MapTFInvTypeToWPR(prefs->invType());
    case kViewSalesReceipt:
        return MapTFInvTypeToWPR(prefs->csType());
    case kViewCreditMemo:
        return MapTFInvTypeToWPR(prefs->cmType());
    default:
        // Views without a preference of their own, such as purchase orders, take the same layout
        // as when no preferences are loaded.
        return MapTFInvTypeToWPR(0);
    }
}

constexpr uint16_t kProductLayout = 1;
constexpr uint16_t kProfessionalLayout = 3;

// A sales-tax line's rate; a group's, which has none of its own, is the sum of its members' below it.
BalType taxRate(const TransType& t, int16_t m) {
    const Target& line = t.targs[size_t(m)];
    if (!line.unitPrice.IsEmpty())
        return line.unitPrice;
    BalType sum = QntyCreate(kBalPositive, 0, 0, true);
    bool any = false;
    // Members are the hidden tax lines directly below the group line; the first line that is not a
    // tax line, or that prints itself, ends the group. Hidden members of 5 and 2.5 give 7.5.
    for (int16_t k = int16_t(m + 1); k <= t.lastTarg; ++k) {
        const Target& member = t.targs[size_t(k)];
        if (!member.isTransTax || !member.dontPrintTarg)
            break;
        if (!member.unitPrice.IsEmpty()) {
            sum = BalAdd(sum, member.unitPrice);
            any = true;
        }
    }
    // With no rate found among the members, the line's own empty value is returned, so that the
    // rate stays empty instead of showing as zero.
    return any ? sum : line.unitPrice;
}

// A sales-tax line prints as the tax it charges: its own text, else the tax item's name, and its rate
// (beside the name on the professional layout, which has no rate column).
void makeTaxLine(TFConnection& connection, const TEditType& edit, int16_t m, LINE_ITEM& line) {
    const TransType& t = *edit.newT;
    const Target& l = t.targs[size_t(m)];
    const Item* item = l.item ? TransItem(connection, l.item) : nullptr;
    QString name = !l.memo.isEmpty() ? l.memo : item ? item->name : QString();
    line.unitPrice = PeloraBalToPrintBal(taxRate(t, m), false);
    if (layoutOf(edit) == kProfessionalLayout && !line.unitPrice.empty) {
        Fmt rate;
        rate.kind = 2;
        rate.decimals = 2;
        rate.showZero = true;
        name += QStringLiteral(" (%1)").arg(QString::fromStdString(Bal_To_St(line.unitPrice, rate)));
    }
    // The description is the only text in a tax line's pool, so no running offset is needed.
    // MakeInvoiceLine must have created the pool before calling here.
    line.desc = AddAt(name, *line.data, nullptr);
    line.code = kNoText;
}

// The group line above an end-of-group line, or -1.
int16_t groupAbove(TFConnection& connection, const TransType& t, int16_t m) {
    // Searches upward, so the nearest group line wins.
    for (int16_t k = int16_t(m - 1); k >= 0; --k)
        if (TransItemType(connection, t.targs[size_t(k)].item) == kItemTypeGroup)
            return k;
    return -1;
}

} // namespace

// Returns null, with the stamp left untouched, when the buffer has no transaction or no source
// line. The stamp pointer may be null if the caller doesn't want it.
std::unique_ptr<INVOICE1_INFO> MakeInvoiceRecord(TFConnection& connection, const TEditType& edit,
                                                 StatusStampKind* stamp) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return nullptr;
    const TransType& t = *edit.newT;
    const Target& source = t.targs[0];
    auto r = std::make_unique<INVOICE1_INFO>();
    r->tag = kTagInvoice;
    r->data = std::make_shared<PrintTextBuffer>(kHeaderPool);
    PrintTextBuffer& pool = *r->data;
    // Handed to each AddAt below, so that the header's strings share one pool.
    uint16_t offset = 0;
    r->date = PrintDateFromWord(PeloraDateToPrintDate(t.date));
    // Credit memos and purchase orders show their negative total as a positive figure, as their windows do.
    r->total =
        PeloraBalToPrintBal(SalesViewInverts(edit.view) ? BalNegate(source.amount) : source.amount, true);
    r->InvNum = AddAt(source.document, pool, &offset);
    for (size_t i = 0; i < 5; ++i) {
        r->billTo[i] = AddAt(t.addr[i], pool, &offset);
        r->shipTo[i] = AddAt(t.shipTo[i], pool, &offset);
    }
    const uint16_t title = titleIndex(edit.view);
    // A title stored on the transaction wins over the view's built-in one.
    r->titleLocation = AddAt(!t.invTitle.isEmpty() ? t.invTitle
                             : title               ? GetIndNSString(kFormTitles, title)
                                                   : QString(),
                             pool, &offset);
    r->POnum = AddAt(t.refDoc, pool, &offset);
    // A sales receipt prints its payment method in the place where other forms print their terms.
    r->terms = AddAt(edit.view == kViewSalesReceipt ? listName(kPayMethodsListID, source.payMeth)
                                                    : listName(kTermsListID, t.terms),
                     pool, &offset);
    r->rep = AddAt(t.rep ? listName(kEmployeesListID, EmpFindPos(t.rep)) : QString(), pool, &offset);
    r->ship = PrintDateFromWord(PeloraDateToPrintDate(t.shipDate));
    r->FOB = AddAt(t.fob, pool, &offset);
    r->via = AddAt(listName(kShipListID, t.via), pool, &offset);
    r->usr = AddAt(listName(kMemosListID, t.dunningMemo), pool, &offset);
    const Name* name = source.name ? TransName(connection, source.name) : nullptr;
    // Only a name with a parent prints as a job; a top-level name leaves the field without text.
    r->job = name && name->parent != 0 ? AddAt(name->name, pool, &offset) : kNoText;
    int16_t lines = 0;
    for (int16_t m = 1; m <= t.lastTarg; ++m)
        lines += printable(t.targs[size_t(m)]) ? 1 : 0;
    r->numLineItems = lines;
    if (stamp)
        *stamp = stampOf(edit);
    return r;
}

// Fills one line record. PrintInvoice reuses the same record for all lines, so the fields are set
// afresh on each call, with a new pool for the text.
void MakeInvoiceLine(TFConnection& connection, const TEditType& edit, int16_t m, LINE_ITEM& line) {
    const TransType& t = *edit.newT;
    const Target& l = t.targs[size_t(m)];
    line.tag = kTagLineItem;
    line.verNum = 0;
    line.data = std::make_shared<PrintTextBuffer>(kLinePool);
    PrintTextBuffer& pool = *line.data;
    uint16_t offset = 0;
    // The figures as the window shows them: a credit memo's are stored the other way round from a sale's.
    const auto shown = [&edit](const BalType& b) { return SalesViewInverts(edit.view) ? b : BalNegate(b); };
    // A sale's line amount stored as -30 prints as 30, while a credit memo's stored 30 prints
    // unchanged.
    line.qty = PeloraBalToPrintBal(shown(l.quantity), false);
    line.lineTotal = PeloraBalToPrintBal(shown(l.amount), false);
    // Set after the total, because assigning lineTotal replaces the whole value, this mark
    // included.
    line.lineTotal.taxable = InvoiceShowTaxIndicator(edit, m, 0);
    line.unitPrice = PeloraBalToPrintBal(l.unitPrice, false);
    line.tax = emptyQuantity();
    // A tax line keeps the quantity and total set above; its rate, description and code come from
    // makeTaxLine.
    if (l.isTransTax) {
        makeTaxLine(connection, edit, m, line);
        return;
    }
    const int16_t type = TransItemType(connection, l.item);
    const Item* item = l.item ? TransItem(connection, l.item) : nullptr;
    const QString itemName = item ? item->name : QString();
    QString code;
    switch (type) {
    case kItemTypeService:
    case kItemTypeInventory:
    case kItemTypeNonInventory:
    case kItemTypeOtherCharge:
    case kItemTypeDiscount:
    case kItemTypePayment:
        code = itemName;
        break;
    case kItemTypeGroup:
        line.qty = emptyQuantity();
        code = itemName;
        break;
    case kItemTypeEndOfGroup: {
        const int16_t g = groupAbove(connection, t, m);
        const Target* group = g >= 0 ? &t.targs[size_t(g)] : nullptr;
        // A hidden group line means the group is collapsed, so its end line has to stand for the
        // whole group.
        if (group && group->dontPrintTarg) {
            // The group printed as one line: its quantity, and the price each from the group's total.
            line.qty = PeloraBalToPrintBal(shown(group->quantity), false);
            BalType divisor = group->quantity;
            if (divisor.IsEmpty()) {
                // One, negative as stored quantities are unless the transaction keeps them positive.
                divisor = NSString2Qnty(QStringLiteral("1"), false);
                if (!t.plusQtys)
                    divisor = BalNegate(divisor);
            }
            // On a sale with a group quantity of -2 and a total of -50, the price each is 25. With
            // an empty quantity the divisor is -1 and the price is 50.
            line.unitPrice = PeloraBalToPrintBal(BalDivide(l.amount, divisor), false);
            const Item* groupItem = TransItem(connection, group->item);
            code = groupItem ? groupItem->name : QString();
        } else {
            // The group's lines were printed above, so the end line carries its total but no
            // quantity or code.
            line.qty = emptyQuantity();
        }
        break;
    }
    default:
        break;
    }
    line.code = code.isEmpty() ? kNoText : AddAt(code, pool, &offset);
    // A line without a description of its own names its item where the layout has no item column (a
    // subtotal too; the end of a group printed as its lines names nothing).
    const QString named = !code.isEmpty() || type == kItemTypeEndOfGroup ? code : itemName;
    // The product layout uses the line's own text even when it is blank; other layouts fall back
    // to the name.
    const bool ownText = !l.memo.trimmed().isEmpty() || layoutOf(edit) == kProductLayout;
    line.desc = AddAt(ownText ? l.memo : named, pool, &offset);
}

// Sends the records into a print job that the caller has already started. Returns false at the
// first record the engine refuses, and the remaining lines are not sent.
bool PrintInvoice(TEditType& edit) {
    if (!edit.connection)
        return false;
    TFConnection& connection = *edit.connection;
    // The sales-tax lines print among the lines, as the form saves them.
    const StPrepareTaxTargs taxLines(&edit, kTaxLinesInLines);
    StatusStampKind stamp = kStampNone;
    std::unique_ptr<INVOICE1_INFO> header = MakeInvoiceRecord(connection, edit, &stamp);
    if (!header)
        return false;
    bool ok = PR_PrintForm(header.get(), stamp) == 1;
    // The header's text is released once it has been sent; nothing below may read it.
    header->data.reset();
    LINE_ITEM line;
    const TransType& t = *edit.newT;
    for (int16_t m = 1; m <= t.lastTarg && ok; ++m) {
        if (!printable(t.targs[size_t(m)]))
            continue;
        MakeInvoiceLine(connection, edit, m, line);
        ok = PR_PrintForm(&line, kStampNone) == 1;
    }
    return ok;
}

bool PrintOneInvoiceLikeForm(TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0)
        return false;
    Target& source = edit.newT->targs[0];
    // Remembered before the job starts, so that a failed job can put both flags back and the
    // document stays marked for printing or e-mailing.
    const bool toPrint = source.toPrint;
    const bool toEmail = source.toEmail;
    NAMED_FORM_INFO info;
    info.tag = kTagInvoice;
    info.seqno = 1001;
    // Other views, purchase orders among them, keep the invoice tag; the form name number below
    // tells purchase orders apart.
    if (edit.view == kViewSalesReceipt)
        info.tag = kTagSalesReceipt;
    else if (edit.view == kViewCreditMemo)
        info.tag = kTagCreditMemo;
    info.subDoc = layoutOf(edit);
    const uint16_t formName = edit.view == kViewInvoice         ? 35
                              : edit.view == kViewCreditMemo    ? 36
                              : edit.view == kViewPurchaseOrder ? 45
                                                                : 37;
    PrintSetupJobInfo(&info, formName);
    if (gPrintMgr && gPrintMgr->printDestination == 1)
        SetupEmailFieldNames(edit, false, 0);
    // Results from 0xFFFD upward mean that no job started, so there is none to end.
    if (PR_StartPrintJob(kPrinterNumInvoices, &info, true) >= 0xFFFD)
        return false;
    const bool ok = PrintInvoice(edit);
    // The end call stands first in the condition so that a started job is ended even when printing
    // failed.
    if (PR_EndPrintJob(ok, nullptr) != 1 || !ok) {
        source.toPrint = toPrint;
        source.toEmail = toEmail;
    }
    info.data.reset();
    return ok;
}

// Puts the printing function into the sales form's hooks; it must run before a form prints through
// that hook.
void InstallInvoicePrinting() {
    salesFormHooks().printWithoutStyle = [](FormWinType* form, TEditType& edit, int destination) {
        // A form on its built-in layout prints as the form without a style.
        constexpr int32_t kFormWithoutStyleMode = 2;
        std::unique_ptr<PrintEngineView> view = PrintEngineView::create(
            kFormWithoutStyleMode, destination == 1 ? kPrintDestEmailPdf : kPrintDestPrinter);
        if (!view)
            return false;
        PrintJobNames names;
        names.formKind = edit.newT ? GetIndNSString(kFormTitles, titleIndex(edit.view)) : QString();
        names.docNumber = edit.newT && edit.newT->lastTarg >= 0 ? edit.newT->targs[0].document : QString();
        view->setNames(names);
        if (edit.newT)
            view->setFormTemplate(edit.newT->template_);
        // The work holds the buffer by reference, which is sound because the view runs and is
        // destroyed within this call.
        view->setWork([&edit] { PrintOneInvoiceLikeForm(edit); });
        const PrintDisposition done = view->run(form ? FormWinGetWindow(form) : nullptr);
        // Only a spooled job or a saved PDF counts as printed; with another outcome the form is
        // told false.
        return done == PrintDisposition::Spooled || done == PrintDisposition::SavedPdf;
    };
}
