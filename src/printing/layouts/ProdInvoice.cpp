/*
 * Lays out and prints the product-style invoice on top of the Invoice base class. The background
 * is built with the form, JobStart adapts it and the ship-to fields to the paper, and PrintForm
 * adds this layout's own fields to what the base printed for a record. Header records fill the
 * address and order details, line records fill one row of the item table, and other records need
 * nothing more.
 */
#include "printing/layouts/ProdInvoice.h"

#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

namespace {

enum : FLD_TAG {
    TAG_INV_DATE = 45,
    TAG_INV_SHIPTO = 55,
    TAG_INV_PONUM = 60,
    TAG_INV_TERMS = 61,
    TAG_INV_REP = 62,
    TAG_INV_SHIPDATE = 63,
    TAG_INV_VIA = 64,
    TAG_INV_FOB = 65,
    TAG_INV_PROJECT = 67,
    TAG_INV_DESC = 73,
    TAG_INV_QTY = 74,
    TAG_INV_RATE = 75,
    TAG_INV_CODE = 76,
    TAG_INV_AMOUNT = 77,
    TAG_INV_NUMBER = 79,
};

// Position of the ship-to box in the list ProdBackground builds, counted from 0: date and number
// take 0 to 3, the column boxes 4 to 15, the foot 16 to 18, bill-to 19 and 20, the ship-to heading
// 21. Adding, removing or reordering an entry before it makes JobStart shrink another item.
constexpr size_t kShipToBox = 22;
constexpr int32_t kShipToTop = 78000;
constexpr int32_t kShipToHeight = 36000;
constexpr int32_t kLetterheadShipToHeight = 28500;

Fmt format(int32_t kind, int32_t decimals) {
    Fmt f;
    f.kind = kind;
    f.decimals = decimals;
    f.showZero = true;
    return f;
}

void hdr(BGList& l, int16_t text, int16_t just, int32_t x, int32_t y, int32_t w, int32_t h) {
    l.push_back(std::make_unique<BGInvHdr>(text, just, x, y, w, h));
}

void box(BGList& l, int32_t x, int32_t y, int32_t w, int32_t h) {
    l.push_back(std::make_unique<BGInvBox>(x, y, w, h));
}

} // namespace

BGList ProdBackground() {
    BGList l;
    hdr(l, 1111, 1, 225200, 33000, 36000, 11500);
    hdr(l, 1112, 1, 261200, 33000, 33900, 11500);
    box(l, 225200, 44000, 36000, 11500);
    box(l, 261200, 44000, 33900, 11500);
    // The boxes stand edge to edge: each x is the one before plus its width (9200 + 43200 =
    // 52400), and both rows end at 295200, like the total box. A changed width means moving the
    // boxes after it, and changing the same x and w in the heading tables below.
    for (const auto& [x, w] :
         {std::pair(9200, 43200), std::pair(52400, 46800), std::pair(99200, 18000), std::pair(117200, 36000),
          std::pair(153200, 32400), std::pair(185600, 46800), std::pair(232400, 62800)})
        box(l, x, 140500, w, 12000);
    for (const auto& [x, w] : {std::pair(9200, 36000), std::pair(45200, 39600), std::pair(84800, 118800),
                               std::pair(203600, 46800), std::pair(250400, 44800)})
        box(l, x, 163500, w, 186000);
    box(l, 9200, 349000, 194400, 18000);
    box(l, 203600, 349000, 91600, 18000);
    l.push_back(std::make_unique<BGText>(203600, 349000, 91600, 18000, 1122, PR_BLUE, kUserFontFooter, 3));
    hdr(l, 1113, 3, 34400, 66000, 109500, 12000);
    box(l, 34400, 77500, 109500, 36000);
    hdr(l, 1123, 3, 185600, 66000, 109500, 12000);
    box(l, 185600, 77500, 109500, 36000);
    const struct {
        int16_t text;
        int32_t x, w;
    } details[] = {{1114, 9200, 43200},   {1115, 52400, 46800},  {1126, 99200, 18000}, {1127, 117200, 36000},
                   {1128, 153200, 32400}, {1129, 185600, 46800}, {1116, 232400, 62800}},
      columns[] = {{1117, 9200, 36000},
                   {1124, 45200, 39600},
                   {1118, 84800, 118800},
                   {1125, 203600, 46800},
                   {1120, 250400, 44800}};
    // Headings overlap the top of their boxes by 500: 129000 + 12000 = 141000 against a box top of
    // 140500.
    for (const auto& d : details)
        hdr(l, d.text, 1, d.x, 129000, d.w, 12000);
    for (const auto& c : columns)
        hdr(l, c.text, 1, c.x, 152000, c.w, 12000);
    return l;
}

Prod::Prod(std::unique_ptr<FormPaper> paperKind)
    : Invoice(ProdLocalFlds, ProdLineItemFlds, &ProdLineArea, std::move(paperKind), ProdBackground()) {}

bool Prod::JobStart(Job* job) {
    if (!Invoice::JobStart(job))
        return false;
    const bool letterhead = paper && paper->letterhead;
    MoveDateBlock(120000, 107000, 118000);
    // On letterhead the box gives up 6000 at the bottom, so 36000 becomes 30000 while the top
    // stays at 77500. savedRect takes the full rectangle before the change.
    if (letterhead && bgFlds.size() > kShipToBox && bgFlds[kShipToBox]) {
        savedRect = bgFlds[kShipToBox]->rect();
        D_RECT smaller = savedRect;
        smaller.h -= 6000;
        bgFlds[kShipToBox]->SetNewRect(smaller);
    }
    // Set for both kinds of paper, so a job on other paper after a letterhead one gets the full
    // height back.
    flds->PatchAddrStuff(TAG_INV_SHIPTO,
                         {0, kShipToTop, 0, letterhead ? kLetterheadShipToHeight : kShipToHeight});
    return true;
}

bool Prod::PrintForm(COMMON_FORM_HDR* record) {
    if (!Invoice::PrintForm(record))
        return false;
    if (isHeader(record->tag)) {
        // A record tagged as a header but of another type gives null here and fails the print.
        auto* h = dynamic_cast<INVOICE1_INFO*>(record);
        if (!h || !PrintInvoiceAddr(*h, false))
            return false;
        const auto clip = [&](uint16_t offset, FLD_TAG tag) {
            return PR_PrintBufValClip(h->data, offset, flds->Find(tag), dataFont);
        };
        if (!clip(h->POnum, TAG_INV_PONUM) || !clip(h->terms, TAG_INV_TERMS) || !clip(h->rep, TAG_INV_REP))
            return false;
        PrintDate(h->ship, flds->Find(TAG_INV_SHIPDATE), 0xFFFF);
        return clip(h->via, TAG_INV_VIA) && clip(h->FOB, TAG_INV_FOB) && clip(h->job, TAG_INV_PROJECT);
    }
    // Invoice::PrintForm has already dealt with the remaining kinds of record.
    if (record->tag != kTagLineItem)
        return true;
    auto* line = dynamic_cast<LINE_ITEM*>(record);
    return line && printDescription(*line, detailFlds->Find(TAG_INV_DESC), detailFlds->Find(TAG_INV_CODE)) &&
           PR_PrintAmt(line->lineTotal, detailFlds->Find(TAG_INV_AMOUNT), format(4, 2), dataFont) &&
           PR_PrintAmt(line->qty, detailFlds->Find(TAG_INV_QTY), format(2, 0), dataFont) &&
           PR_PrintAmt(line->unitPrice, detailFlds->Find(TAG_INV_RATE), format(2, 2), dataFont);
}

void RegisterProdInvoiceForm() {
    for (const int32_t doc : {int32_t(kTagInvoice), int32_t(kTagCreditMemo), int32_t(kTagSalesReceipt)}) {
        // The lambda runs when a form is wanted, not here, so the paper follows p.subSubDoc at
        // that moment. Each call makes a new form and hands it over in choice.owned.
        RegisterFormMaker(doc, 1, [](Printer& p, PRINT_TO_WHERE) {
            FormChoice choice;
            choice.owned = std::make_unique<Prod>(CreateFormPaper(p.subSubDoc));
            return choice;
        });
    }
}
