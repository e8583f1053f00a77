/*
 * Prints the check face and, on the voucher check, two stubs below it. Records reach
 * LVouChk::PrintForm one at a time: a check record prints the face and both stub headers, and the
 * detail records after it add lines to both stubs. The base's inDetail flag and detailCount carry
 * the state between those calls. JobStart has to run before the first record, since it sets the
 * row heights of the detail fields. The first print call that fails ends its record with false,
 * and what was already printed stays.
 */
#include "printing/layouts/CheckForms.h"

#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

namespace {

// Null while there is no print manager or no printer; callers test for it before drawing.
Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

constexpr int32_t kLogoSide = 18000;
constexpr uint16_t kVoucherStyle = 5;

} // namespace

Fmt CheckAmountFormat() {
    Fmt f;
    f.kind = 1;
    f.decimals = 2;
    return f;
}

Check::Check(const Fld* main, int32_t ax, int32_t ay, int32_t aw, int32_t ah, const Fld* address, int32_t lx,
             int32_t ly, int32_t artX, int32_t artY, const Fld* detail, const Fld* area)
    : SemifForm(main, address, ax, ay, aw, ah, lx, ly, kLogoSide, kLogoSide, detail, area),
      checkArt(TAG_CHECK_ART, artX, artY, 0, 0, 0, kNoSample) {}

// Check records go to the base for a new form. Other tags, such as detail lines, succeed without
// starting one.
bool Check::NextForm(int32_t tag, Job* job) {
    if (tag == kTagCheck || tag == kTagPayCheck)
        return SemifForm::NextForm(tag, job);
    return true;
}

bool Check::PrintSample(char doc, Job* job, bool grid, bool pointerLine) {
    return Form::PrintSample(doc, job, grid, pointerLine) && PrintCustomBG();
}

// Prints the figures in a font of their own and the words in the data font. An empty or zero
// amount prints neither and still counts as success, so such a check keeps its other fields.
bool Check::printAmount(const CHECK1_INFO& record) {
    if (record.amt.empty || (record.amt.dollars == 0 && record.amt.fractions == 0))
        return true;
    Printer* p = printer();
    if (!p || !gPrintMgr->fontManager)
        return false;
    PRLOGFONT face;
    face.lfHeight = 10;
    face.setFaceName(QStringLiteral("Helvetica"));
    const uint16_t amountFont =
        gPrintMgr->fontManager->InstallFont(face, std::nullopt, p->GetDataColor(), true);
    // InstallFont's 0 is taken as failure, so neither figures nor words are printed without the
    // font.
    if (amountFont == 0)
        return false;
    const Fmt format = CheckAmountFormat();
    // The words are printed only after the figures succeeded, and that call is given the figures'
    // field as well as its own.
    return PR_PrintAmt(record.amt, flds->Find(TAG_AMOUNT), format, amountFont) &&
           PR_PrintSpellAmt(record.amt, flds->Find(TAG_AMOUNT), flds->Find(TAG_AMOUNT_WORDS), format,
                            dataFont);
}

// The fields go out in a fixed order, with the company block and artwork last. addrTags has to
// point to at least five tags, because the loop reads entries 0 to 4.
bool Check::PrintForm(CHECK1_INFO* record, const FLD_TAG* addrTags) {
    if (!record || !flds)
        return false;
    const PrintTextHandle& data = record->data;
    if (!PrintDate(record->date, flds->Find(TAG_DATE), 0xFFFF) || !printAmount(*record) ||
        !PR_PrintCheckPayee(data, record->payee, flds->Find(TAG_PAYEE), dataFont))
        return false;
    for (size_t i = 0; i < 5; ++i)
        if (!PR_PrintBufValClip(data, record->addr[i], flds->Find(addrTags[i]), dataFont))
            return false;
    if (!PR_PrintBufValClip(data, record->memo, flds->Find(TAG_MEMO), dataFont))
        return false;
    // A layout may lack a message field; the message is then skipped instead of failing the check.
    if (const Fld* message = flds->Find(TAG_MESSAGE);
        message && !PR_PrintBufValClip(data, record->msg, message, dataFont))
        return false;
    return PrintCustomBG();
}

bool Check::PrintCustomBG() {
    if (!PrintCoNameAndLogo())
        return false;
    Printer* p = printer();
    if (!p)
        return false;
    D_RECT r;
    checkArt.HowToRect(&r);
    return p->DoArt(1, r);
}

// ---- The voucher check ------------------------------------------------------------------------------

LVouChk::LVouChk(char doc, CHECK_VINTAGE)
    : Check(doc == kTagPayCheck ? USPayFlds : USFlds, kLVouCoAddr.x, kLVouCoAddr.y, kLVouCoAddr.w,
            kLVouCoAddr.h, USCompanyAddrFlds, 15000, 15000, 198000, 90000, US_split_flds, &splitFldArea) {
    // JobStart writes row heights into this table, and printDetail addresses it by position.
    payDetailFlds = OwnTable(US_pay_split_flds);
    paper = std::make_unique<ContinuousForm>(252000, 42);
    lineHeight = kFldLine;
}

bool LVouChk::JobStart(Job* job) {
    if (!FormWithAddr::JobStart(job))
        return false;
    // Both detail tables take the same row height that printDetail passes to PR_FrameOverflow;
    // different values would let rows and the overflow test disagree.
    detailFlds->PatchFldHeights(lineHeight);
    // Two stubs of four columns: entries 0-3 and 4-7, matching stub * 4 in printDetail.
    for (int i = 0; i < 8; ++i)
        payDetailFlds[i].h = lineHeight;
    return true;
}

// The tag picks the branch and the cast confirms the record's type, so a tag that doesn't fit its
// record gives false instead of a wrong read.
bool LVouChk::PrintForm(COMMON_FORM_HDR* record) {
    if (!record)
        return false;
    switch (record->tag) {
    case kTagCheck:
    case kTagPayCheck:
        if (auto* check = dynamic_cast<CHECK1_INFO*>(record))
            return printCheck(*check, record->tag == kTagPayCheck);
        return false;
    case kTagCheckDetail:
    case kTagPayCheckDetail:
        return printDetail(*record);
    default:
        return false;
    }
}

bool LVouChk::printCheck(CHECK1_INFO& record, bool payCheck) {
    // Detail mode left over from the previous check ends before the new face is drawn.
    ExitDetailIf();
    if (payCheck) {
        // The buffer is zeroed and one byte longer than the limit passed, so the heading stays
        // terminated.
        char heading[11] = {};
        LoadString(1299, heading, 10);
        if (!PR_PrintString(heading, flds->Find(TAG_STUB1_HEADING), dataFont) ||
            !PR_PrintString(heading, flds->Find(TAG_STUB2_HEADING), dataFont))
            return false;
    }
    if (!Check::PrintForm(&record, addr_tags))
        return false;
    const PrintTextHandle& data = record.data;
    const Fmt format = CheckAmountFormat();
    // Number fields are optional: a stub without one is passed over.
    for (const FLD_TAG number : {TAG_STUB1_CHECKNO, TAG_STUB2_CHECKNO})
        if (const Fld* f = flds->Find(number); f && !PR_PrintLong(record.seqno, f, dataFont))
            return false;
    const struct {
        FLD_TAG date, amount, payee, memo, account;
    } stubs[] = {{TAG_STUB1_DATE, TAG_STUB1_AMOUNT, TAG_STUB1_PAYEE, TAG_STUB1_MEMO, TAG_STUB1_ACCOUNT},
                 {TAG_STUB2_DATE, TAG_STUB2_AMOUNT, TAG_STUB2_PAYEE, TAG_STUB2_MEMO, TAG_STUB2_ACCOUNT}};
    // Each value is printed on both stubs before the next value starts, so a failure can leave
    // both stubs partly filled.
    for (const auto& s : stubs)
        if (!PrintDate(record.date, flds->Find(s.date), 0xFFFF))
            return false;
    // Unlike the face, the stubs hand a zero amount to PR_PrintAmt without a test here.
    for (const auto& s : stubs)
        if (!PR_PrintAmt(record.amt, flds->Find(s.amount), format, dataFont))
            return false;
    for (const auto& s : stubs)
        if (!PR_PrintCheckPayee(data, record.payee, flds->Find(s.payee), dataFont))
            return false;
    for (const auto& s : stubs)
        if (!PR_PrintBufValClip(data, record.memo, flds->Find(s.memo), dataFont))
            return false;
    for (const auto& s : stubs)
        if (!PR_PrintBufValClip(data, record.acctname, flds->Find(s.account), dataFont))
            return false;
    return true;
}

bool LVouChk::printDetail(COMMON_FORM_HDR& record) {
    // The first detail line after a check starts the count again. The test has to come before
    // EnterDetailIf, which begins detail mode.
    if (!inDetail)
        detailCount = 0;
    EnterDetailIf();
    const bool checkLine = record.tag == kTagCheckDetail;
    // Counts 0 to 15 print, so a check lists sixteen lines and the seventeenth is dropped.
    // Paycheck lines have no such limit and stop only at the frame's end. A dropped line answers
    // true, so it does not count as a print failure.
    if ((checkLine && detailCount > 15) || PR_FrameOverflow(lineHeight))
        return true;
    const Fmt format = CheckAmountFormat();
    const PrintTextHandle& data = record.data;
    bool ok = true;
    if (auto* line = dynamic_cast<CHECK_DETAIL*>(&record); checkLine && line) {
        // Each text column is printed twice, once through col_tags and once through lcol_tags.
        for (size_t i = 0; i < 2 && ok; ++i)
            ok = PR_PrintBufValClip(data, line->cols[i], detailFlds->Find(col_tags[i]), dataFont) &&
                 PR_PrintBufValClip(data, line->cols[i], detailFlds->Find(lcol_tags[i]), dataFont);
        ok = ok && PR_PrintAmt(line->amt, detailFlds->Find(TAG_STUB1_DETAIL_AMOUNT), format, dataFont) &&
             PR_PrintAmt(line->amt, detailFlds->Find(TAG_STUB2_DETAIL_AMOUNT), format, dataFont);
    } else if (auto* pay = dynamic_cast<PAY_CHECK_DETAIL*>(&record); !checkLine && pay) {
        for (int stub = 0; stub < 2 && ok; ++stub) {
            // For the second stub f starts at entry 4, so its first amount, f[2], is entry 6 of
            // the table.
            Fld* f = payDetailFlds + stub * 4;
            ok = PR_PrintBufValClip(data, pay->cols[0], &f[0], dataFont) &&
                 PR_PrintBufValClip(data, pay->cols[1], &f[1], dataFont) &&
                 PR_PrintAmt(pay->amt0, &f[2], format, dataFont) &&
                 PR_PrintAmt(pay->amt1, &f[3], format, dataFont);
        }
    } else {
        return false;
    }
    if (!ok)
        return false;
    // Only lines that were printed in full are counted.
    ++detailCount;
    return true;
}

void RegisterCheckForms() {
    // The maker keeps its own copy of doc, because LVouChk chooses between the check and paycheck
    // field tables by it when the form is made.
    for (const int32_t doc : {int32_t(kTagCheck), int32_t(kTagPayCheck)})
        RegisterFormMaker(doc, kVoucherStyle, [doc](Printer&, PRINT_TO_WHERE) {
            FormChoice choice;
            choice.owned = std::make_unique<LVouChk>(char(doc), 0);
            return choice;
        });
}
