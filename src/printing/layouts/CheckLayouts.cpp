/*
 * Builds the standard, wallet and one-stub voucher layouts on the shared check face and registers
 * them by sub-kind. Every layout prints the face through Check::PrintForm and then adds its own
 * stub, if it has one. The standard and wallet layouts accept detail records and print nothing for
 * them, while VouChk lists them under its upper stub. For VouChk, JobStart has to come before the
 * records, and inDetail and detailCount link the detail lines to the check before them.
 */
#include "printing/layouts/CheckLayouts.h"

#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <string>

namespace {

// Tags of the wallet stub's fields. printStub looks them up in flds, so a field table for a wallet
// layout has to use the same numbers.
enum : FLD_TAG {
    TAG_WAL_DATE = 13,
    TAG_WAL_PAYEE = 14,
    TAG_WAL_AMOUNT = 15,
    TAG_WAL_MEMO = 16,
    TAG_WAL_CATEGORY = 17,
    TAG_WAL_ACCOUNT = 18,
};

constexpr int16_t kFailGroup = 42;
constexpr int16_t kFailTooManyAddrLines = 1317;
constexpr uint16_t kPayLabelChars = 9;

bool isCheckRecord(int32_t tag) {
    return tag == kTagCheck || tag == kTagPayCheck;
}

bool isDetailRecord(int32_t tag) {
    return tag == kTagCheckDetail || tag == kTagPayCheckDetail;
}

// The same test for empty and zero that the check face applies to its amount.
bool amountShown(const PR_VAL& v) {
    return !v.empty && (v.dollars != 0 || v.fractions != 0);
}

// Lines of a two-line stub field, one data line apart.
bool printLines(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font, int32_t line) {
    // A missing field is a failure here, so a wallet field table needs the payee, memo and
    // category fields.
    if (!fld)
        return false;
    // The height is changed on a copy, so the form's own field keeps its full height for the next
    // check.
    Fld one = *fld;
    one.h = line;
    // The line count comes from the field's original height: 12000 with a line of 6000 gives 2,
    // while 5000 gives 0 and is raised to 1. The inner max keeps a line height of 0 from dividing
    // by zero.
    return PR_PrintMultiLine(block, offset, &one, font, std::max<int32_t>(1, fld->h / std::max(1, line)));
}

// The stub's payee: the text before a "{" (the name's qualifier), over two lines.
bool printStubPayee(const CHECK1_INFO& record, const Fld* fld, uint16_t font, int32_t line) {
    // A record without a payee leaves the field blank and succeeds.
    if (record.payee == kNoText)
        return true;
    std::string payee = copyBufVal(record.payee, record.data);
    // "Garage{2}" prints as "Garage". A name that starts with the brace becomes empty.
    if (const size_t brace = payee.find('{'); brace != std::string::npos)
        payee.resize(brace);
    // printLines takes a buffer and an offset, and the record's buffer still holds the full name,
    // so the shortened text gets a buffer of its own.
    auto block = std::make_shared<PrintTextBuffer>(qsizetype(payee.size() + 1));
    const uint16_t offset = block->add(std::string_view(payee));
    return printLines(block, offset, fld, font, line);
}

} // namespace

// ---- The standard check -------------------------------------------------------------------------------

UrStdChk::UrStdChk(CHECK_VINTAGE)
    : Check(StdUSFlds, kLVouCoAddr.x, kLVouCoAddr.y, kLVouCoAddr.w, kLVouCoAddr.h, USCompanyAddrFlds, 15000,
            15000, 198000, 90000, nullptr, nullptr) {}

// Detail records answer true at once, so a check that has them is not reported as failed. Any
// other tag that is not a check gives false, as does a check tag on a record of another type.
bool UrStdChk::PrintForm(COMMON_FORM_HDR* record) {
    if (!record)
        return false;
    if (isDetailRecord(record->tag))
        return true;
    auto* check = dynamic_cast<CHECK1_INFO*>(record);
    return isCheckRecord(record->tag) && check && Check::PrintForm(check, addr_tags);
}

StdChk::StdChk(CHECK_VINTAGE vintage) : UrStdChk(vintage) {
    paper = std::make_unique<ContinuousForm>(126000, 21);
}

LStdChk::LStdChk(CHECK_VINTAGE vintage) : UrStdChk(vintage) {
    paper = std::make_unique<LaserForm>(126000, 21, 3, false);
}

// ---- The wallet checks --------------------------------------------------------------------------------

UrWalChk::UrWalChk() : UrWalChk(WalLocalFlds) {}

// Takes the main field table as a parameter so that a derived layout can bring its own, as
// WalChk21 does, and keep the rest of the wallet geometry.
UrWalChk::UrWalChk(const Fld* main)
    : Check(main, 135000, 6000, 60000, 30000, theCustomerAddrFlds, 108000, 6000, 225000, 72000, nullptr,
            nullptr) {}

bool UrWalChk::PrintForm(COMMON_FORM_HDR* record) {
    if (!record)
        return false;
    if (isDetailRecord(record->tag))
        return true;
    auto* check = dynamic_cast<CHECK1_INFO*>(record);
    return isCheckRecord(record->tag) && check && printWallet(*check);
}

// The stub is tried only after the whole face has succeeded.
bool UrWalChk::printWallet(CHECK1_INFO& record) {
    return Check::PrintForm(&record, addr_tags) && printStub(record);
}

// Needs the record's text buffer for payee, memo, account and category, and stops at the first
// field that fails.
bool UrWalChk::printStub(const CHECK1_INFO& record) {
    const PrintTextHandle& data = record.data;
    if (!PrintDate(record.date, flds->Find(TAG_WAL_DATE), 0xFFFF))
        return false;
    // An empty or zero amount is left off the stub, as it is on the face.
    if (amountShown(record.amt) &&
        !PR_PrintAmt(record.amt, flds->Find(TAG_WAL_AMOUNT), CheckAmountFormat(), dataFont))
        return false;
    // Payee, memo and category may run over several lines of lineHeight; the account goes through
    // the clipping call instead.
    return printStubPayee(record, flds->Find(TAG_WAL_PAYEE), dataFont, lineHeight) &&
           printLines(data, record.memo, flds->Find(TAG_WAL_MEMO), dataFont, lineHeight) &&
           PR_PrintBufValClip(data, record.acctname, flds->Find(TAG_WAL_ACCOUNT), dataFont) &&
           printLines(data, record.catclass, flds->Find(TAG_WAL_CATEGORY), dataFont, lineHeight);
}

WalChk::WalChk() {
    paper = std::make_unique<ContinuousForm>(102024, 17);
}

LWalChk::LWalChk() : LWalChk(WalLocalFlds) {}

LWalChk::LWalChk(const Fld* main) : UrWalChk(main) {
    paper = std::make_unique<LaserForm>(102000, 17, 3, false);
}

WalChk21::WalChk21() : LWalChk(WalLocalFldsChk21) {}

// Works like the base's PrintForm, but first refuses a check whose address needs a fourth or fifth
// line. The test comes before any printing, so a refused check leaves nothing on the paper.
bool WalChk21::PrintForm(COMMON_FORM_HDR* record) {
    if (!record)
        return false;
    if (isDetailRecord(record->tag))
        return true;
    auto* check = dynamic_cast<CHECK1_INFO*>(record);
    if (!isCheckRecord(record->tag) || !check)
        return false;
    // Looks at the text itself, so an address line that is present but empty does not cause a
    // refusal.
    const auto hasText = [&](uint16_t offset) { return !copyBufVal(offset, check->data).empty(); };
    if (hasText(check->addr[3]) || hasText(check->addr[4])) {
        // Refused, and counted back so that the check prints again on another layout.
        PrintFailMsg(kFailGroup, kFailTooManyAddrLines);
        // 1005 goes back to 1004; a number that is not above 0 stays as it is.
        if (check->seqno > 0)
            --check->seqno;
        // A formCount of 3 becomes 2, while 2 or less is kept. Without a manager or a job there is
        // nothing to count back.
        if (Job* job = gPrintMgr ? gPrintMgr->theJob.get() : nullptr; job && job->formCount > 2)
            --job->formCount;
        return false;
    }
    return printWallet(*check);
}

// ---- The voucher check on continuous paper ------------------------------------------------------------

VouChk::VouChk(char doc, CHECK_VINTAGE)
    : Check(doc == kTagPayCheck ? USPayFlds : USFlds, kLVouCoAddr.x, kLVouCoAddr.y, kLVouCoAddr.w,
            kLVouCoAddr.h, USCompanyAddrFlds, 15000, 15000, 198000, 90000, US_split_flds, &splitFldArea) {
    // JobStart sets the heights in this table and printDetail reads its entries by position.
    payDetailFlds = OwnTable(US_pay_split_flds);
    paper = std::make_unique<ContinuousForm>(252000, 42);
}

// Gives the rows of both detail tables the height that printDetail tests against the frame. All
// eight paycheck entries are set, although printDetail uses just the first four.
bool VouChk::JobStart(Job* job) {
    if (!FormWithAddr::JobStart(job))
        return false;
    detailFlds->PatchFldHeights(lineHeight);
    for (int i = 0; i < 8; ++i)
        payDetailFlds[i].h = lineHeight;
    return true;
}

// Sends check records to printCheck and detail records to printDetail; any other tag fails.
bool VouChk::PrintForm(COMMON_FORM_HDR* record) {
    if (!record)
        return false;
    if (isCheckRecord(record->tag)) {
        auto* check = dynamic_cast<CHECK1_INFO*>(record);
        return check && printCheck(*check, record->tag == kTagPayCheck);
    }
    if (isDetailRecord(record->tag))
        return printDetail(*record);
    return false;
}

bool VouChk::printCheck(CHECK1_INFO& record, bool payCheck) {
    // Ends the previous check's detail mode, so that the next detail line starts its count from
    // zero.
    ExitDetailIf();
    if (payCheck) {
        // Room for nine characters of four bytes, the longest in UTF-8, and the terminator: 37
        // bytes.
        char label[kPayLabelChars * 4 + 1] = {};
        LoadString(1299, label, sizeof label);
        std::string text = label;
        // At most nine characters, never cut inside one.
        size_t chars = 0, end = 0;
        // Each pass takes one lead byte and the continuation bytes (10xxxxxx) after it. For
        // "Überweisung" the first pass moves end to 2, and after nine characters end is 10, which
        // leaves "Überweisu".
        while (end < text.size() && chars < kPayLabelChars) {
            ++end;
            while (end < text.size() && (uint8_t(text[end]) & 0xC0) == 0x80)
                ++end;
            ++chars;
        }
        text.resize(end);
        if (!PR_PrintString(text.c_str(), flds->Find(TAG_STUB1_HEADING), dataFont))
            return false;
    }
    if (!Check::PrintForm(&record, addr_tags))
        return false;
    const PrintTextHandle& data = record.data;
    // The stub's check number is optional: without the field it is skipped.
    if (const Fld* number = flds->Find(TAG_STUB1_CHECKNO);
        number && !PR_PrintLong(record.seqno, number, dataFont))
        return false;
    return PrintDate(record.date, flds->Find(TAG_STUB1_DATE), 0xFFFF) &&
           PR_PrintAmt(record.amt, flds->Find(TAG_STUB1_AMOUNT), CheckAmountFormat(), dataFont) &&
           PR_PrintCheckPayee(data, record.payee, flds->Find(TAG_STUB1_PAYEE), dataFont) &&
           PR_PrintBufValClip(data, record.memo, flds->Find(TAG_STUB1_MEMO), dataFont) &&
           PR_PrintBufValClip(data, record.acctname, flds->Find(TAG_STUB1_ACCOUNT), dataFont);
}

bool VouChk::printDetail(COMMON_FORM_HDR& record) {
    // Has to be read before EnterDetailIf begins detail mode, otherwise the first line could not
    // be told from the later ones.
    if (!inDetail)
        detailCount = 0;
    EnterDetailIf();
    const bool checkLine = record.tag == kTagCheckDetail;
    // With a limit of 16, counts 0 to 15 print and further check lines are dropped. Paycheck lines
    // are bounded by the frame alone. Dropped lines answer true, so the check does not fail for
    // its length.
    if ((checkLine && detailCount >= kMaxVoucherLines) || PR_FrameOverflow(lineHeight))
        return true;
    const Fmt format = CheckAmountFormat();
    const PrintTextHandle& data = record.data;
    // Stays false when the record's type doesn't fit its tag, so such a record fails without
    // printing.
    bool ok = false;
    if (auto* line = dynamic_cast<CHECK_DETAIL*>(&record); checkLine && line) {
        ok = PR_PrintBufValClip(data, line->cols[0], detailFlds->Find(col_tags[0]), dataFont) &&
             PR_PrintBufValClip(data, line->cols[1], detailFlds->Find(col_tags[1]), dataFont) &&
             PR_PrintAmt(line->amt, detailFlds->Find(TAG_STUB1_DETAIL_AMOUNT), format, dataFont);
    } else if (auto* pay = dynamic_cast<PAY_CHECK_DETAIL*>(&record); !checkLine && pay) {
        // Entries 0 to 3 are the upper stub's two texts and two amounts; the lower stub's entries
        // 4 to 7 are not touched.
        Fld* f = payDetailFlds;
        ok = PR_PrintBufValClip(data, pay->cols[0], &f[0], dataFont) &&
             PR_PrintBufValClip(data, pay->cols[1], &f[1], dataFont) &&
             PR_PrintAmt(pay->amt0, &f[2], format, dataFont) &&
             PR_PrintAmt(pay->amt1, &f[3], format, dataFont);
    }
    if (!ok)
        return false;
    // Reached only by a printed line, so dropped and failed lines use up none of the limit.
    ++detailCount;
    return true;
}

// ---- The form table -----------------------------------------------------------------------------------

void RegisterCheckLayouts() {
    // Adds the laser voucher check under sub-kind 5, a number the registrations below leave free.
    RegisterCheckForms();
    for (const int32_t doc : {int32_t(kTagCheck), int32_t(kTagPayCheck)}) {
        const auto reg = [doc](int32_t subDoc, std::function<std::unique_ptr<Form>(Printer&)> make) {
            // make is captured by value because the maker is called long after reg has returned.
            // The form it builds passes to the FormChoice, which owns it.
            RegisterFormMaker(doc, subDoc, [make](Printer& p, PRINT_TO_WHERE) {
                FormChoice choice;
                choice.owned = make(p);
                return choice;
            });
        };
        reg(kAnySubDoc, [](Printer&) { return std::make_unique<StdChk>(0); });
        // doc goes along because VouChk picks its field table by it; the standard and wallet
        // layouts use one table for checks and paychecks.
        reg(2, [doc](Printer&) { return std::make_unique<VouChk>(char(doc), 0); });
        reg(3, [](Printer&) { return std::make_unique<WalChk>(); });
        reg(4, [](Printer&) { return std::make_unique<LStdChk>(0); });
        // subSubDoc is read when the form is made, not at registration, so the printer's setting
        // at that moment decides. The return type is spelled out because the two branches return
        // different pointer types.
        reg(6, [](Printer& p) -> std::unique_ptr<Form> {
            if (p.subSubDoc == 1)
                return std::make_unique<WalChk21>();
            return std::make_unique<LWalChk>();
        });
    }
}
