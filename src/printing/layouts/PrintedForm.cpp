/*
 * Starts and ends jobs for forms that carry the company's address block, and decides where on the
 * paper each form goes. JobStart picks the printer number, loads the address font and takes the
 * company lines from the job's header; PrintCoNameAndLogo later draws from them, and JobEnd drops
 * the font and text. Separately, the NextForm methods read the job's formCount, which is 1 for the
 * first form, to choose between a new page and a shift of the frame. Printer and job come from
 * gPrintMgr and may be null.
 */
#include "printing/layouts/PrintedForm.h"

#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

namespace {

Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

Job* currentJob() {
    return gPrintMgr ? gPrintMgr->theJob.get() : nullptr;
}

constexpr uint16_t kCreditMemoFormName = 1204;
constexpr uint16_t kSalesReceiptFormName = 1205;

} // namespace

FormWithAddr::FormWithAddr(const Fld* main, const Fld* address, int32_t ax, int32_t ay, int32_t aw,
                           int32_t ah, int32_t lx, int32_t ly, int32_t lw, int32_t lh, const Fld* detail,
                           const Fld* area)
    : Form(main, detail, area), addrRect{ax, ay, aw, ah}, logo(TAG_LOGO, lx, ly, lw, lh, 0, kNoSample) {
    addrFlds = OwnTable(address);
}

bool FormWithAddr::JobStart(Job* job) {
    // The number is set before LoadConfigFont below, which looks the address font up by p->num.
    Printer* p = printer();
    if (p && job) {
        if (job->formNameCode == kCreditMemoFormName)
            p->num = kPrinterNumCreditMemos;
        else if (job->formNameCode == kSalesReceiptFormName)
            p->num = kPrinterNumSalesReceipts;
    }
    if (!Form::JobStart(job))
        return false;
    FontManager* fonts = gPrintMgr ? gPrintMgr->fontManager.get() : nullptr;
    // 0xFFFF means no font yet. An installed font is kept until JobEnd puts 0xFFFF back; if
    // loading or installing fails, the field heights below stay as they were.
    if (addressFont == 0xFFFF && p && fonts) {
        PRLOGFONT d;
        if (fonts->LoadConfigFont(p->num, kUserFontAddress, &d) != 0) {
            const uint16_t id = fonts->InstallFont(d, std::nullopt, p->GetAddressColor(), false);
            if (id != 0) {
                addressFont = id;
                fonts->SetUserFont(kUserFontAddress, id);
            }
        }
    }
    // Only a named form's header holds the company's lines; another header's texts are not them.
    companyName.fill(kNoText);
    companyData.reset();
    const auto* named = job ? dynamic_cast<const NAMED_FORM_INFO*>(job->header.get()) : nullptr;
    if (named && named->data) {
        companyData = std::make_shared<PrintTextBuffer>(*named->data);
        companyName = named->companyName;
    }
    if (!addrFlds)
        return true;
    if (fonts && addressFont != 0xFFFF)
        addrFlds->PatchFldHeights(fonts->GetFontHeight(addressFont));
    addrFlds->PatchAddrStuff(TAG_CO_ADDR1, addrRect);
    const bool printsLogo = job && job->printLogo;
    // Without a logo the block widens to the left over the logo's place. With the address at x
    // 50000, width 100000, and the logo at x 9200, shift is 40800: the fields get x 9200 and width
    // 140800, and the right edge stays at 150000. Working from addrRect, not from the fields,
    // keeps a second job from shifting them again.
    const int32_t shift = !printsLogo && logo.w != 0 ? addrRect.x - logo.x : 0;
    for (Fld* f = addrFlds; f->tag != TAG_END; ++f) {
        f->x = addrRect.x - shift;
        f->w = addrRect.w + shift;
    }
    return true;
}

bool FormWithAddr::JobEnd(bool ok, Job* job) {
    Form::JobEnd(ok, job);
    addressFont = 0xFFFF;
    companyData.reset();
    return true;
}

bool FormWithAddr::PrintCompanyName() {
    Job* job = currentJob();
    if (!job || !job->printCoName || !companyData || !addrFlds)
        return true;
    for (int i = 0; i < 5; ++i) {
        // Line i prints in address field i, so an absent line leaves its place blank and later
        // lines do not move up.
        if (companyName[size_t(i)] == kNoText)
            continue;
        if (!PR_PrintBufVal(companyData, companyName[size_t(i)], &addrFlds[i], addressFont))
            return false;
    }
    return true;
}

bool FormWithAddr::PrintCoNameAndLogo() {
    if (!PrintCompanyName())
        return false;
    Job* job = currentJob();
    Printer* p = printer();
    if (job && job->printLogo && p) {
        D_RECT r;
        logo.HowToRect(&r);
        return p->DoArt(0, r);
    }
    return true;
}

// ---- Paper ------------------------------------------------------------------------------------------

bool ContinuousForm::NextForm(Job* job) {
    Printer* p = printer();
    if (!p || !job)
        return false;
    bool ok = true;
    if (job->formCount == 1) {
        if (!p->Landscape(false))
            return false;
        p->StartFirstPage();
    } else {
        ok = PR_FormPage(false);
        ++job->pageCount;
    }
    ++job->formCount;
    return ok;
}

int32_t LaserForm::LongAxisIndent() {
    long first = 0, second = 0;
    if (Printer* p = printer())
        p->GetPageSize(&first, &second);
    return int32_t(first - second);
}

int32_t LaserForm::ShortAxisIndent(int32_t firstSpecial) {
    long first = 0, second = 0;
    if (Printer* p = printer())
        p->GetPageSize(&first, &second);
    // With a 396000 by 306000 page and three forms of 126000, the strip is 18000; one form on the
    // partial sheet then gives 306000 - 126000 - 18000 = 162000. The products are taken in 64 bits
    // so that they cannot overflow.
    const int64_t strip = tearOff ? int64_t(first) - int64_t(formsPerPage) * formHeight : 0;
    return int32_t(int64_t(second) - int64_t(firstSpecial) * formHeight - strip);
}

// In modes up to 3, forms 1 to s share the partly used sheet, form s + 1 opens the first full one,
// and a new sheet follows after every formsPerPage forms. With s 2 and three forms a sheet, forms
// 3 and 6 start sheets while 4 and 5 move down.
bool LaserForm::NextForm(Job* job) {
    Printer* p = printer();
    if (!p || !job)
        return false;
    const int32_t n = job->formCount;
    const int32_t s = job->firstSpecial;
    const int mode = p->GetPartialMode();
    bool ok = true;
    if (n == 1 && (s == 0 || mode == 0 || mode == 1)) {
        if (!p->Landscape(false))
            return false;
        p->StartFirstPage();
    } else if (n == 1 && (mode == 2 || mode == 3)) {
        if (!p->Landscape(true))
            return false;
        const int32_t dx = p->turnedLandscape ? 0 : LongAxisIndent();
        int32_t dy = 0;
        if (mode == 3 || p->turnedLandscape) {
            tearOff = gPrintMgr->tearOffStripPresent;
            dy = ShortAxisIndent(s);
            if (mode == 3)
                dy /= 2;
        }
        PR_MoveFrameRel(dx, dy);
        p->StartFirstPage();
    } else if (n == 1) {
        // A partial sheet the printer cannot take sideways: nothing moves.
    } else if (n - s == 1) {
        if (mode <= 3) {
            ok = PR_FormPage(false);
            ++job->pageCount;
            // The partial sheet went in sideways in these two modes, so the full sheets need the
            // orientation turned back.
            if (ok && (mode == 2 || mode == 3) && !p->Landscape(false))
                return false;
        }
    } else {
        // A remainder of 1 marks the top of a sheet. With one form a sheet the remainder is always
        // 0, hence the second test.
        const int32_t r = (n - s) % int32_t(formsPerPage);
        if (r == 1 || formsPerPage == 1) {
            ok = PR_FormPage(false);
            ++job->pageCount;
        } else {
            ok = PR_MoveFrameRel(0, formHeight);
        }
    }
    if (!ok)
        return false;
    ++job->formCount;
    return true;
}
