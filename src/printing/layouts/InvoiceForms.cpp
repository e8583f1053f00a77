/*
 * Prints invoices, credit memos and sales receipts from a stream of records. A document record
 * starts a form in NextForm, and PrintForm then fills in the header fields. Line item records only
 * switch to detail mode in the base class, and the derived layout draws their columns. JobStart
 * changes the shared field and background tables for the job (label texts, and block positions on
 * letterhead paper), and JobEnd undoes those changes, so the two have to stay mirror images. The
 * background lists also carry meaning in their order, because the date block is found by position.
 */
#include "printing/layouts/InvoiceForms.h"

#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

namespace {

// The bill-to and ship-to tags are each the first of five consecutive tags, one per address line:
// 49 to 53 and 55 to 59. PrintInvoiceAddr counts up from them, so no other field may use a tag in
// between.
enum : FLD_TAG {
    TAG_INV_DATE = 45,
    TAG_INV_TOTAL = 46,
    TAG_INV_BILLTO = 49,
    TAG_INV_SHIPTO = 55,
    TAG_INV_PONUM = 60,
    TAG_INV_TERMS = 61,
    TAG_INV_MESSAGE = 66,
    TAG_INV_PROJECT = 67,
    TAG_INV_DESC = 73,
    TAG_INV_QTY = 74,
    TAG_INV_RATE = 75,
    TAG_INV_AMOUNT = 77,
    TAG_INV_NUMBER = 79,
};

constexpr int16_t kDefaultTitle = 1121;
// Equal to the height of the footer boxes in both backgrounds, so the message stays inside its
// box. Change them together.
constexpr int32_t kMessageHeight = 18000;
// Goes with the bill-to box, which both backgrounds draw from 77500 with a height of 36000.
constexpr D_RECT kBillToBand{0, 78000, 0, 36000};
constexpr int32_t kCreditMemoKind = 1204;
constexpr int32_t kSalesReceiptKind = 1205;

struct LabelSwap {
    int16_t label, creditMemo, salesReceipt;
};
// Each row holds a label text and its replacement for the two other kinds. A row that repeats its
// own number leaves that label alone: 1113 stays on a credit memo but becomes 1286 on a sales
// receipt. Within one kind the replacements must differ from each other, or swapLabels could not
// tell which label to put back.
constexpr LabelSwap kLabelSwaps[] = {
    {1112, 1242, 1241}, {1113, 1113, 1286}, {1114, 1114, 1240}, {1115, 1115, 1314}};

// The document total asks for the currency sign; the line amounts do not.
Fmt amountFormat(bool currency) {
    Fmt f;
    f.kind = 4;
    f.decimals = 2;
    f.showZero = true;
    f.showCurrency = currency;
    return f;
}

Fmt quantityFormat(int32_t decimals) {
    Fmt f;
    f.kind = 2;
    f.decimals = decimals;
    f.showZero = true;
    return f;
}

// Gives font 0 when there is no print manager or font manager.
uint16_t userFont(PR_USER_FONT_TYPE element) {
    return gPrintMgr && gPrintMgr->fontManager ? gPrintMgr->fontManager->GetCache(element) : 0;
}

Job* currentJob() {
    return gPrintMgr ? gPrintMgr->theJob.get() : nullptr;
}

void hdr(BGList& list, int16_t text, int16_t just, int32_t x, int32_t y, int32_t w, int32_t h) {
    list.push_back(std::make_unique<BGInvHdr>(text, just, x, y, w, h));
}

void box(BGList& list, int32_t x, int32_t y, int32_t w, int32_t h) {
    list.push_back(std::make_unique<BGInvBox>(x, y, w, h));
}

void totalLabel(BGList& list, int32_t x, int32_t y, int32_t w, int32_t h) {
    list.push_back(std::make_unique<BGText>(x, y, w, h, 1122, PR_BLUE, kUserFontFooter, 3));
}

} // namespace

// The first four entries must stay the two headings and then the two boxes of the date and number
// block, since MoveDateBlock addresses them by index. Neighbours overlap by 500 so that their
// borders coincide: the headings end at 33000 + 11500 = 44500 and the boxes begin at 44000.
BGList ProfBackground() {
    BGList l;
    hdr(l, 1111, 1, 225200, 33000, 36000, 11500);
    hdr(l, 1112, 1, 261200, 33000, 32400, 11500);
    box(l, 225200, 44000, 36000, 11500);
    box(l, 261200, 44000, 32400, 11500);
    box(l, 9200, 164500, 230400, 186000);
    box(l, 239600, 164500, 54400, 186000);
    box(l, 9200, 350000, 194400, 18000);
    box(l, 203600, 350000, 90400, 18000);
    totalLabel(l, 203600, 350000, 90400, 18000);
    hdr(l, 1113, 3, 34400, 66000, 108000, 12000);
    box(l, 34400, 77500, 108000, 36000);
    hdr(l, 1118, 1, 9200, 153000, 230400, 12000);
    hdr(l, 1120, 1, 239600, 153000, 54400, 12000);
    return l;
}

// Starts with the same four entries as the professional list, for the same reason. The column
// widths have to add up to the footer's: 36000 + 158400 + 46800 + 45200 = 286400, which is 194400
// + 92000. The detail columns therefore end at 295600, as the footer does.
BGList SvcBackground() {
    BGList l;
    hdr(l, 1111, 1, 227200, 33000, 36000, 11500);
    hdr(l, 1112, 1, 263200, 33000, 32400, 11500);
    box(l, 227200, 44000, 36000, 11500);
    box(l, 263200, 44000, 32400, 11500);
    box(l, 146000, 140500, 43200, 12000);
    box(l, 189200, 140500, 46800, 12000);
    box(l, 235500, 140500, 60100, 12000);
    box(l, 9200, 163500, 36000, 186000);
    box(l, 45200, 163500, 158400, 186000);
    box(l, 203600, 163500, 46800, 186000);
    box(l, 250400, 163500, 45200, 186000);
    box(l, 9200, 349000, 194400, 18000);
    box(l, 203600, 349000, 92000, 18000);
    totalLabel(l, 203600, 349000, 92000, 18000);
    hdr(l, 1113, 3, 34400, 66000, 108000, 12000);
    box(l, 34400, 77500, 108000, 36000);
    hdr(l, 1114, 1, 146000, 129000, 43200, 12000);
    hdr(l, 1115, 1, 189200, 129000, 46800, 12000);
    hdr(l, 1116, 1, 235500, 129000, 60100, 12000);
    hdr(l, 1117, 1, 9200, 152000, 36000, 12000);
    hdr(l, 1118, 1, 45200, 152000, 158400, 12000);
    hdr(l, 1119, 1, 203600, 152000, 46800, 12000);
    hdr(l, 1120, 1, 250400, 152000, 45200, 12000);
    return l;
}

// ---- The invoice base ----------------------------------------------------------------------------------

Invoice::Invoice(const Fld* main, const Fld* line, const Fld* area, std::unique_ptr<FormPaper> paperKind,
                 BGList background)
    : MultiForm(main, std::move(paperKind), std::move(background), line, area, kDefaultTitle, 174000, 12000) {
}

bool Invoice::isNewDocument(int32_t tag) {
    return tag == kTagInvoice || tag == kTagCreditMemo || tag == kTagSalesReceipt;
}

// Page-end records carry the same header data as a new document, so every page gets its number,
// date and address.
bool Invoice::isHeader(int32_t tag) {
    return isNewDocument(tag) || tag == kTagMiddlePageEnd || tag == kTagLastPageEnd;
}

// Only a document record begins a form; line items and page ends pass through. In a batch whose
// last job was a custom form, the wrap to a new form is skipped as well.
bool Invoice::NextForm(int32_t tag, Job* job) {
    if (!isNewDocument(tag))
        return true;
    if (gPrintMgr && gPrintMgr->batchJob && gPrintMgr->lastJobInBatchIsCustom)
        return true;
    return WrapForm(job);
}

// Handles what the layouts have in common; derived classes call it first and add their own fields
// after it succeeds. Records with a tag it does not know are accepted without printing anything.
bool Invoice::PrintForm(COMMON_FORM_HDR* record) {
    if (!record)
        return false;
    // Detail mode must be on before the derived class draws the columns of the line.
    if (record->tag == kTagLineItem) {
        EnterDetailIf();
        return true;
    }
    if (!isHeader(record->tag))
        return true;
    ExitDetailIf();
    auto* header = dynamic_cast<INVOICE1_INFO*>(record);
    if (!header)
        return false;
    // The page count and the saved header belong to one document, so they are renewed here and not
    // at a page end.
    if (isNewDocument(record->tag)) {
        SetNumFormPages(0);
        SaveFormInfo(*record);
    }
    // Letterhead paper gets no title.
    if (!(paper && paper->letterhead) && !PrintInvoiceTitle(*header))
        return false;
    if (!PrintInvoiceNumber(*header) || !PrintDate(header->date, flds->Find(TAG_INV_DATE), 0xFFFF))
        return false;
    // The total appears only with the last page's end record, so earlier pages of a long document
    // leave its box empty.
    if (record->tag == kTagLastPageEnd &&
        !PR_PrintAmt(header->total, flds->Find(TAG_INV_TOTAL), amountFormat(true), dataFont))
        return false;
    // Whole lines that fit in the message box: a line height of 4500 gives 4, and 5000 gives 3.
    // The test avoids a division by zero.
    const int maxLines = lineHeight > 0 ? kMessageHeight / lineHeight : 0;
    if (const Fld* message = flds->Find(TAG_INV_MESSAGE);
        message &&
        !PR_PrintMultiLine(header->data, header->usr, message, userFont(kUserFontFooter), maxLines))
        return false;
    return PrintInvoiceAddr(*header, true) && MultiPagePrintCoNameAndLogo(7);
}

bool Invoice::PrintInvoiceTitle(const INVOICE1_INFO& header) {
    return PrintTitle(header.data, header.titleLocation);
}

// A document without a number text prints its sequence number instead.
bool Invoice::PrintInvoiceNumber(const INVOICE1_INFO& header) {
    const Fld* number = flds->Find(TAG_INV_NUMBER);
    if (header.InvNum == kNoText)
        return PR_PrintLong(header.seqno, number, dataFont);
    return PR_PrintBufVal(header.data, header.InvNum, number, dataFont);
}

// Address lines that the layout has no field for are skipped. PrintForm asks for the bill-to block
// only.
bool Invoice::PrintInvoiceAddr(const INVOICE1_INFO& header, bool billTo) {
    const AddrOffsets& lines = billTo ? header.billTo : header.shipTo;
    const FLD_TAG first = billTo ? TAG_INV_BILLTO : TAG_INV_SHIPTO;
    for (int i = 0; i < 5; ++i) {
        const Fld* f = flds->Find(first + i);
        if (f && !PR_PrintBufValClip(header.data, lines[size_t(i)], f, dataFont))
            return false;
    }
    return true;
}

// Works out the height first, then breaks the page if needed, and draws last. An empty description
// still takes one line. With a description of 3 lines and a code of 1, the item takes 3 lines and
// both texts may use them.
bool Invoice::printDescription(const LINE_ITEM& line, const Fld* fld, const Fld* code) {
    int lines = std::max(1, PR_CalcMultiLine(line.data, line.desc, fld, dataFont));
    if (code)
        lines = std::max(lines, PR_CalcMultiLine(line.data, line.code, code, dataFont));
    // WrapDetail has to see this item's height, not the previous one's, when it decides about the
    // page break.
    linesPerDetail = lines;
    if (!WrapDetail(currentJob()))
        return false;
    const auto text = [&](uint16_t offset, const Fld* f) {
        // A single line is clipped to its field instead of being run through the multi-line
        // printing.
        if (lines < 2)
            return PR_PrintBufValClip(line.data, offset, f, dataFont);
        return PR_PrintMultiLine(line.data, offset, f, dataFont, lines);
    };
    return text(line.desc, fld) && (!code || text(line.code, code));
}

bool Invoice::JobStart(Job* job) {
    if (!MultiForm::JobStart(job))
        return false;
    if (detailFlds)
        detailFlds->PatchFldHeights(lineHeight);
    flds->PatchAddrStuff(TAG_INV_BILLTO, kBillToBand);
    // Remembered so that JobEnd reverses exactly this swap, whatever job it is given. Without a
    // job it is 0 and no label changes.
    swappedKind_ = job ? job->formNameCode : 0;
    swapLabels(swappedKind_, false);
    moved_ = false;
    return true;
}

// Replaces the label texts for a credit memo or sales receipt, or with `back` restores them; other
// kinds are left alone. For a sales receipt 1112 becomes 1241, and on the way back 1241 becomes
// 1112.
void Invoice::swapLabels(int32_t formKind, bool back) {
    if (formKind != kCreditMemoKind && formKind != kSalesReceiptKind)
        return;
    for (const std::unique_ptr<BGFld>& f : bgFlds) {
        // Elements with text 0 have no label to swap.
        if (!f || f->Text() == 0)
            continue;
        for (const LabelSwap& s : kLabelSwaps) {
            const int16_t replacement = formKind == kCreditMemoKind ? s.creditMemo : s.salesReceipt;
            if (!back && f->Text() == s.label) {
                f->SetText(replacement);
                break;
            }
            if (back && f->Text() == replacement) {
                f->SetText(s.label);
                break;
            }
        }
    }
}

// Does nothing unless the paper is letterhead and both fields exist, so moved_ also tells JobEnd
// that its lookups will succeed.
void Invoice::MoveDateBlock(int32_t fieldTop, int32_t labelTop, int32_t boxTop) {
    if (!paper || !paper->letterhead || bgFlds.size() < 4)
        return;
    Fld* number = flds->Find(TAG_INV_NUMBER);
    Fld* date = flds->Find(TAG_INV_DATE);
    if (!number || !date)
        return;
    savedNumberTop = std::exchange(number->y, fieldTop);
    savedDateTop = std::exchange(date->y, fieldTop);
    // Entries 0 and 1 are the headings, 2 and 3 the boxes; the tops that moveY returns are kept
    // for putting them back.
    for (size_t i = 0; i < 4; ++i)
        savedBGTops[i] = bgFlds[i]->moveY(i < 2 ? labelTop : boxTop);
    moved_ = true;
}

bool Invoice::JobEnd(bool ok, Job* job) {
    // The layout is put back also after a job that fails at its end.
    const bool ended = MultiForm::JobEnd(ok, job);
    if (moved_) {
        flds->Find(TAG_INV_NUMBER)->y = savedNumberTop;
        flds->Find(TAG_INV_DATE)->y = savedDateTop;
        for (size_t i = 0; i < 4; ++i)
            bgFlds[i]->moveY(savedBGTops[i]);
        // Prof and Svc never fill savedRect, so for them this step is passed over.
        if (savedRect.w != 0 && savedRect.h != 0 && bgFlds.size() > 22 && bgFlds[22])
            bgFlds[22]->SetNewRect(savedRect);
        moved_ = false;
    }
    swapLabels(swappedKind_, true);
    swappedKind_ = 0;
    return ended;
}

// ---- The professional layout ---------------------------------------------------------------------------

Prof::Prof(std::unique_ptr<FormPaper> paperKind)
    : Invoice(ProfLocalFlds, ProfLineItemFlds, &ProfLineArea, std::move(paperKind), ProfBackground()) {}

bool Prof::JobStart(Job* job) {
    if (!Invoice::JobStart(job))
        return false;
    // The boxes end at 142000 + 11500 = 153500, just meeting the column headings that start at
    // 153000.
    MoveDateBlock(144000, 131000, 142000);
    return true;
}

bool Prof::PrintForm(COMMON_FORM_HDR* record) {
    if (!Invoice::PrintForm(record))
        return false;
    if (record->tag != kTagLineItem)
        return true;
    auto* line = dynamic_cast<LINE_ITEM*>(record);
    // The description goes first because it may break the page; an amount printed before it would
    // stay behind on the old page.
    return line && printDescription(*line, detailFlds->Find(TAG_INV_DESC)) &&
           PR_PrintAmt(line->lineTotal, detailFlds->Find(TAG_INV_AMOUNT), amountFormat(false), dataFont);
}

// ---- The service layout --------------------------------------------------------------------------------

Svc::Svc(std::unique_ptr<FormPaper> paperKind)
    : Invoice(SvcLocalFlds, SvcLineItemFlds, &SvcLineArea, std::move(paperKind), SvcBackground()) {}

bool Svc::JobStart(Job* job) {
    if (!Invoice::JobStart(job))
        return false;
    // Higher than in the professional layout, because the row of P.O. number, terms and project
    // headings starts at 129000: the boxes end at 124500.
    MoveDateBlock(114000, 102000, 113000);
    return true;
}

bool Svc::PrintForm(COMMON_FORM_HDR* record) {
    if (!Invoice::PrintForm(record))
        return false;
    // These three boxes are filled on every page, as page-end records count as headers too.
    if (isHeader(record->tag)) {
        auto* header = dynamic_cast<INVOICE1_INFO*>(record);
        return header &&
               PR_PrintBufValClip(header->data, header->POnum, flds->Find(TAG_INV_PONUM), dataFont) &&
               PR_PrintBufValClip(header->data, header->terms, flds->Find(TAG_INV_TERMS), dataFont) &&
               PR_PrintBufValClip(header->data, header->job, flds->Find(TAG_INV_PROJECT), dataFont);
    }
    if (record->tag != kTagLineItem)
        return true;
    auto* line = dynamic_cast<LINE_ITEM*>(record);
    if (!line)
        return false;
    // The description first decides whether the line goes to the next page.
    return printDescription(*line, detailFlds->Find(TAG_INV_DESC)) &&
           PR_PrintAmt(line->lineTotal, detailFlds->Find(TAG_INV_AMOUNT), amountFormat(false), dataFont) &&
           PR_PrintAmt(line->qty, detailFlds->Find(TAG_INV_QTY), quantityFormat(0), dataFont) &&
           PR_PrintAmt(line->unitPrice, detailFlds->Find(TAG_INV_RATE), quantityFormat(2), dataFont);
}

// ---- The form table ------------------------------------------------------------------------------------

void RegisterInvoiceForms() {
    // Both styles are registered for each of the three document kinds, which share the layouts;
    // the differing labels are swapped at job start.
    for (const int32_t doc : {int32_t(kTagInvoice), int32_t(kTagCreditMemo), int32_t(kTagSalesReceipt)}) {
        RegisterFormMaker(doc, 2, [](Printer& p, PRINT_TO_WHERE) {
            FormChoice choice;
            choice.owned = std::make_unique<Svc>(CreateFormPaper(p.subSubDoc));
            return choice;
        });
        RegisterFormMaker(doc, 3, [](Printer& p, PRINT_TO_WHERE) {
            FormChoice choice;
            choice.owned = std::make_unique<Prof>(CreateFormPaper(p.subSubDoc));
            return choice;
        });
    }
}
