/*
 * Runs one print job at a time on the printer and job held by gPrintMgr, and reads or changes
 * printer setups between jobs. PR_StartPrintJob gets a printer, makes the job and opens both;
 * PR_PrintForm then sends each record to the printer's form, or to PR_ReportPrint for report
 * lines; PR_EndPrintJob fills the report and drops printer and job. The settings calls borrow the
 * same printer slot: they load a printer by number, use it and clear it before returning, and
 * refuse while a job is set. TestJob differs, as it needs a printer already in the slot and leaves
 * it there.
 */
#include "printing/engine/PrintJob.h"

#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ReportFormatter.h"

#include <cstring>

namespace {

constexpr int16_t kPrintStrings = 42;
constexpr uint16_t kNoPrinter = 0xFFFE;
constexpr uint16_t kFailed = 0xFFFF;

struct SampleHooks {
    SampleFormStyleMaker styles;
    std::function<bool(uint16_t)> special;
};

// A function-local static is built at first use, so a hook can be installed even during the static
// initialisation of another source file.
SampleHooks& sampleHooks() {
    static SampleHooks h;
    return h;
}

Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

Job* job() {
    return gPrintMgr ? gPrintMgr->theJob.get() : nullptr;
}

// Fills a fixed char array with as much UTF-8 as fits beside the NUL, never splitting a character.
// With N = 4, "abé" is the bytes 61 62 C3 A9: n starts at 3, byte 3 is a continuation byte, so n
// drops to 2 and only "ab" is copied.
template <size_t N>
void copyCut(char (&to)[N], const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), qsizetype(N) - 1);
    while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memset(to, 0, N);
    std::memcpy(to, utf8.constData(), size_t(n));
}

// The settings calls get a printer of their own; never while a job holds the manager's printer.
bool getSettingsPrinter(uint16_t num, int32_t kind) {
    // Refusing here leaves the slot untouched, since a running job's printer may be in it. After a
    // true result the caller must call clearPrinter itself.
    if (!gPrintMgr || PR_JobRunning())
        return false;
    if (gPrintMgr->getAnyPrinter(num, kind) && gPrintMgr->thePrinter)
        return true;
    gPrintMgr->clearPrinter();
    return false;
}

// Fits a freshly loaded printer to the document about to print. Form kinds take the header's
// sub-document only when it is non-zero, so zero keeps the one from the setup; checks and labels
// take the tag as their document code.
void adjustToDocument(Printer& p, uint8_t kind, const COMMON_DOC_HDR* header) {
    const int32_t tag = header ? header->tag : 0;
    switch (kind) {
    case kKindInvoice:
    case kKindStatement:
    case kKindEstimate:
    case kKindCreditMemo:
    case kKindReceipt:
        if (const auto* named = dynamic_cast<const NAMED_FORM_INFO*>(header); named && named->subDoc != 0)
            p.subDoc = named->subDoc;
        break;
    case kKindCheck:
    case kKindLabel:
        p.doc = char(tag);
        break;
    default:
        break;
    }
}

// Shared way out once a printer is in the slot: it closes the printer as failed, then jobReset
// destroys printer and job and puts the job settings back to their defaults. Pointers to either
// are dangling afterwards.
uint16_t failStart() {
    if (Printer* p = printer())
        p->Close(1);
    gPrintMgr->jobReset();
    return kFailed;
}

// An element without a colour of its own answers the data colour; setElementColor, by contrast,
// changes nothing for such an element.
PrColor elementColor(const Printer& p, int32_t element) {
    switch (element) {
    case kUserFontFooter:
        return p.GetFooterColor();
    case kUserFontLabel:
        return p.GetLabelColor();
    case kUserFontTitle:
        return p.GetTitleColor();
    case kUserFontAddress:
        return p.GetAddressColor();
    default:
        return p.GetDataColor();
    }
}

void setElementColor(Printer& p, int32_t element, const PrColor& color) {
    switch (element) {
    case kUserFontFooter:
        p.SetFooterColor(color);
        break;
    case kUserFontLabel:
        p.SetLabelColor(color);
        break;
    case kUserFontTitle:
        p.SetTitleColor(color);
        break;
    case kUserFontAddress:
        p.SetAddressColor(color);
        break;
    case kUserFontData:
        p.SetDataColor(color);
        break;
    default:
        break;
    }
}

// Packs the seven style flags into bits 0 to 6 in array order, any non-zero flag counting as set.
// Weight and underline together give 1 + 4 = 5. The order must match setStyleBits.
uint8_t styleBits(const PRLOGFONT& f) {
    const uint8_t flags[7] = {f.lfWeight, f.lfItalic,    f.lfUnderline, f.lfOutline,
                              f.lfShadow, f.lfCondensed, f.lfExtended};
    uint8_t bits = 0;
    for (int k = 0; k < 7; ++k)
        if (flags[k])
            bits |= uint8_t(1u << k);
    return bits;
}

// The inverse of styleBits: 5 sets lfWeight and lfUnderline to 1 and clears the other five. Each
// flag is overwritten, so a style already in the font does not survive unless its bit is set.
void setStyleBits(PRLOGFONT& f, uint8_t bits) {
    uint8_t* flags[7] = {&f.lfWeight, &f.lfItalic,    &f.lfUnderline, &f.lfOutline,
                         &f.lfShadow, &f.lfCondensed, &f.lfExtended};
    for (int k = 0; k < 7; ++k)
        *flags[k] = (bits >> k) & 1;
}

// Gets the printer for an element's font and points it at the sub-document; the element's stored font.
bool elementFont(uint16_t num, uint16_t subDoc, int32_t kind, int32_t element, PRLOGFONT* font) {
    // On success the printer stays in the slot, because the callers still need its colours or save
    // it; they clear it when done.
    if (num == 0 || !getSettingsPrinter(num, kind))
        return false;
    Printer& p = *gPrintMgr->thePrinter;
    PR_INFO_TYPE_REV2 info;
    p.GetPrinterInfo(&info);
    // SetPrinterInfo takes the whole structure, so the current info is read first and only the
    // sub-document is replaced. Zero keeps the printer's own.
    if (subDoc != 0) {
        info.subDoc = subDoc;
        p.SetPrinterInfo(info);
    }
    if (gPrintMgr->fontManager)
        gPrintMgr->fontManager->LoadConfigFont(p.num, PR_USER_FONT_TYPE(element), font);
    return true;
}

// Registers a form for the sample when the printer has none of its own; false when a style could not.
bool registerSampleForm(Printer& p) {
    // A form that is not a custom form can print the sample as it is. With no form, or a custom
    // one, the document code decides below what has to be registered.
    if (p.GetForm() && !p.GetForm()->IsCustomForm())
        return true;
    const int32_t tag = p.doc;
    if (tag == kTagInvoice || tag == kTagStatement || tag == kTagCreditMemo || tag == kTagSalesReceipt) {
        std::unique_ptr<SampleFormStyle> style = sampleHooks().styles ? sampleHooks().styles(tag) : nullptr;
        if (!style || !style->RegisterFormForPrinter(0)) {
            PrintFailMsg(kPrintStrings, 1285);
            return false;
        }
        return true;
    }
    if ((p.subDoc == 4 || p.subDoc == 5) && sampleHooks().special)
        sampleHooks().special(p.subDoc);
    return true;
}

} // namespace

bool PR_JobRunning() {
    return gPrintMgr && gPrintMgr->theJob;
}

// Order matters: the printer comes first because the job is opened on it, and the job must exist
// before Open, which takes its destination. Each failure leaves the manager without printer and
// job, so the caller must not call PR_EndPrintJob for a start that failed.
uint16_t PR_StartPrintJob(uint16_t num, const COMMON_DOC_HDR* header, bool showDialog) {
    if (!gPrintMgr || PR_JobRunning())
        return kFailed;
    const TagKindAndTarget k = PR_KindAndTargetForTag(header ? header->tag : 0);
    if (!gPrintMgr->getAnyPrinter(num, k.kind) || !gPrintMgr->thePrinter) {
        // Only the printer is dropped here, so job settings made by the caller, such as the
        // destination, stay; the later failures go through failStart, which resets them.
        gPrintMgr->clearPrinter();
        return kNoPrinter;
    }
    Printer& p = *gPrintMgr->thePrinter;
    adjustToDocument(p, k.kind, header);
    gPrintMgr->setTheJob(std::make_unique<Job>(num, header, k.where));
    Job& j = *gPrintMgr->theJob;
    if (k.kind == kKindReport)
        if (const auto* report = dynamic_cast<const REPORT_INFO*>(header);
            report && !report->printJobTitle.isEmpty())
            copyCut(j.title, report->printJobTitle.left(79));
    // Applied after the job is made, so it overrides the target derived from the tag, and before
    // Open, which reads it.
    if (gPrintMgr->printDestination == 2)
        j.where = kToTextFile;
    if (!p.Open(showDialog, j.where))
        return failStart();
    if (j.JobStart())
        return 0;
    // The job is ended as failed before failStart closes the printer and destroys both.
    j.JobEnd(false);
    return failStart();
}

// The comparison folds 0xFFFD to 0xFFFF into one code, so callers get 0 or 0xFFFF and cannot tell
// a missing printer from a failed start.
uint16_t QuickJob(int32_t, uint16_t num, const COMMON_DOC_HDR* header) {
    const uint16_t result = PR_StartPrintJob(num, header, true);
    return result > 0xFFFC ? kFailed : result;
}

int16_t PR_PrintForm(COMMON_FORM_HDR* record, StatusStampKind stamp) {
    Job* j = job();
    if (!j || !record)
        return 0;
    // Report records bypass the printer's form and the stamp and numbering steps below.
    const int32_t tag = record->tag;
    if (tag == kTagReportLine || tag == kTagHeaderFooter || tag == kTagBlankLine)
        return PR_ReportPrint(j, record) ? 1 : 0;
    switch (tag) {
    case kTagCheck:
    case kTagInvoice:
    case kTagStatement:
    case kTagInvoiceOther1:
    case kTagPayCheck:
    case kTagCreditMemo:
    case kTagSalesReceipt:
        // formCount runs one ahead of the forms already printed, hence the - 1: with a first
        // number of 100 and formCount 3, this record gets 102. Records without a number field
        // return null and are left alone.
        if (int32_t* seqno = record->seqnoField())
            *seqno = j->seqno + j->formCount - 1;
        break;
    default:
        break;
    }
    if (j->formCount == 1)
        PR_ResetFrame();
    // The stamp kind stays in the manager until another stamp or jobReset replaces it; kStampNone
    // does not clear an earlier one.
    if (stamp != kStampNone)
        gPrintMgr->statusStampKind = stamp;
    Printer* p = printer();
    if (!p || !p->GetForm())
        return 0;
    Form& form = *p->GetForm();
    // PrintForm runs only when NextForm succeeded.
    return form.NextForm(tag, j) && form.PrintForm(record) ? 1 : 0;
}

int16_t PR_EndPrintJob(bool ok, JOB_REPORT* report) {
    // The report is cleared before the early returns, so a caller reads zeros and an empty name
    // when there was no job to end.
    if (report) {
        report->forms = 0;
        report->pages = 0;
        report->name[0] = '\0';
        report->flag = 0;
    }
    Job* j = job();
    if (!j)
        return 0;
    Printer* p = printer();
    if (!p) {
        gPrintMgr->jobReset();
        return 0;
    }
    // Taken before JobEnd and Close, while the printer still shows how printing stopped. An abort
    // past the page end is not counted as a failure below.
    const bool stoppedAtPageEnd = p->IsAbort() && p->IsPastPageEnd();
    // JobEnd stands first so that it also runs when ok is false.
    const bool good = j->JobEnd(ok) && ok;
    const PR_CLOSE_TYPE closed = p->Close(good ? 0 : 1);
    // Has to come before jobReset, which destroys the job these values are read from. Zeroing the
    // name and copying at most its size less one keeps it NUL-terminated.
    if (report) {
        report->forms = int16_t(j->formCount - 1);
        report->pages = int16_t(j->pageCount);
        std::memset(report->name, 0, sizeof report->name);
        std::memcpy(report->name, j->resultName, strnlen(j->resultName, sizeof report->name - 1));
    }
    gPrintMgr->jobReset();
    if (!good && !stoppedAtPageEnd)
        return 0;
    return closed == 2 ? 2 : 1;
}

int16_t PR_PageMetrics(PR_PAGEMETRIC* out) {
    Printer* p = printer();
    return p && p->PageMetrics(out) ? 1 : 0;
}

uint16_t PR_SetPrinter(uint16_t num, int32_t kind, const PR_INFO_TYPE_REV2* in, PR_INFO_TYPE_REV2* out,
                       uint16_t flags) {
    if (num == 0xFFFF || !getSettingsPrinter(num, kind))
        return kFailed;
    Printer& p = *gPrintMgr->thePrinter;
    // Apply, read and save run in this order, so one call can do all three: flags 0xD apply `in`,
    // return the resulting settings in `out` and save them. Without the save bit the change is
    // lost when the printer is cleared.
    if ((flags & kSetPrinterApply) && in)
        p.SetPrinterInfo(*in);
    if ((flags & kSetPrinterRead) && out)
        p.GetPrinterInfo(out);
    uint16_t result = num;
    if (flags & kSetPrinterSave)
        result = p.SaveToCFG(num);
    gPrintMgr->clearPrinter();
    return result;
}

// Accepts only the custom-form kind. Loading falls back to a default setup when none is stored, so
// a successful call leaves a setup saved under the number SaveToCFG answers.
uint16_t PR_SetUpCustomPrinter(uint16_t num, int32_t kind, const CF_SETUP_INFO*) {
    if (kind != kKindCustomForm || num == 0xFFFF || !getSettingsPrinter(num, kind))
        return kFailed;
    const uint16_t result = gPrintMgr->thePrinter->SaveToCFG(num);
    gPrintMgr->clearPrinter();
    return result;
}

QImage PR_GetPrinterLogo(uint16_t num, int32_t kind) {
    if (num == 0 || !getSettingsPrinter(num, kind))
        return {};
    // The reference points into the printer, so the image must be taken before clearPrinter
    // destroys it.
    const std::unique_ptr<Art>& art = gPrintMgr->thePrinter->arts[0];
    QImage image = art ? art->image() : QImage();
    gPrintMgr->clearPrinter();
    return image;
}

void PR_SetPrinterLogo(uint16_t num, int32_t kind, const QImage& image) {
    if (num == 0 || !getSettingsPrinter(num, kind))
        return;
    Printer& p = *gPrintMgr->thePrinter;
    // A null image removes the logo; otherwise the art is made on first use. Either way the setup
    // is saved.
    if (image.isNull()) {
        p.arts[0].reset();
    } else {
        if (!p.arts[0])
            p.arts[0] = MakeArt();
        if (p.arts[0])
            p.arts[0]->setImage(image);
    }
    p.SaveToCFG();
    gPrintMgr->clearPrinter();
}

FontStyleColor PR_GetPrinterFontStyleColor(uint16_t num, uint16_t subDoc, int32_t kind, int32_t element) {
    FontStyleColor result;
    PRLOGFONT font;
    // On failure the caller gets a default-constructed FontStyleColor.
    if (!elementFont(num, subDoc, kind, element, &font))
        return result;
    result.name = font.faceName();
    result.size = int16_t(font.lfHeight);
    result.style = styleBits(font);
    result.color = elementColor(*gPrintMgr->thePrinter, element);
    gPrintMgr->clearPrinter();
    return result;
}

void PR_SetPrinterFontStyleColor(uint16_t num, uint16_t subDoc, int32_t kind, int32_t element,
                                 const FontStyleColor& value) {
    PRLOGFONT font;
    if (!elementFont(num, subDoc, kind, element, &font))
        return;
    Printer& p = *gPrintMgr->thePrinter;
    // The stored font loaded by elementFont is the base, so attributes other than style, face and
    // size keep their values.
    setStyleBits(font, value.style);
    font.setFaceName(value.name);
    font.lfHeight = value.size;
    if (gPrintMgr->fontManager)
        gPrintMgr->fontManager->StoreConfigFont(p.num, PR_USER_FONT_TYPE(element), &font);
    // A colour that tests false leaves the element's present colour in place.
    if (value.color)
        setElementColor(p, element, value.color);
    p.SaveToCFG();
    gPrintMgr->clearPrinter();
}

void SetSampleFormStyleMaker(SampleFormStyleMaker maker) {
    sampleHooks().styles = std::move(maker);
}

void SetSampleSpecialFormRegistrar(std::function<bool(uint16_t)> registrar) {
    sampleHooks().special = std::move(registrar);
}

int16_t TestJob(QObject*, int32_t, int32_t count, bool sample1, bool sample2, int32_t* pointerScale,
                int32_t* pointerHeight) {
    Printer* p = printer();
    if (!p || PR_JobRunning())
        return 0;
    // Having a job set makes PR_JobRunning true, so no settings call can take the printer while
    // the sample prints.
    gPrintMgr->setTheJob(std::make_unique<FakeJob>());
    Job& j = *gPrintMgr->theJob;
    j.firstSpecial = uint16_t(count);
    int16_t result = 0;
    if (p->Open(true, j.where) && j.JobStart()) {
        j.pageCount = 1;
        j.formCount = 1;
        if (registerSampleForm(*p)) {
            // The form is fetched only after registration, which may have given the printer a
            // different one. Both outputs stay untouched when there is no form.
            Form* form = p->GetForm();
            if (form && pointerScale)
                *pointerScale = form->PointerLineScaleFactor();
            if (form && pointerHeight)
                *pointerHeight = form->LinedUpPointerHeight();
            bool sampleOk = false;
            if (p->TestPrint(&j, &sampleOk, sample1, sample2))
                result = j.JobEnd(sampleOk) ? 1 : 0;
        }
    }
    p->Close(0);
    // Only the job is removed, not the whole state as jobReset would do, so the caller's printer
    // and settings remain.
    gPrintMgr->setTheJob(nullptr);
    return result;
}
