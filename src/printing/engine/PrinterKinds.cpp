/*
 * Supplies the behaviour of each printer kind: how stored setups are loaded and saved, how dialogs
 * are filled and read back, how far pages are inset and how drawing is shifted. A UI_INFO record
 * carries the dialog data: its type selects the dialog, InitInfo fills the record and StoreInfo
 * takes the values back. Settings of the job being printed also go to the current job of the
 * global print manager, while setup dialogs end in Validate instead. Load and Save move the
 * lasting fields to and from the disk record, and XYDim turns the resulting nudges into a drawing
 * offset. RegisterPrinterKinds hands the print manager a maker for each kind.
 */
#include "printing/engine/PrinterKinds.h"

#include "printing/engine/PrintMgr.h"

#include <cmath>
#include <cstring>

namespace {

// Yields null both when there is no print manager and when it has no job, so callers need a single
// test. The pointer is borrowed; the manager keeps ownership.
Job* currentJob() {
    return gPrintMgr ? gPrintMgr->theJob.get() : nullptr;
}

// Copies between name arrays of different sizes. The length is capped at one less than the smaller
// array and the target is zeroed first, so the result always ends in a zero: from 64 bytes to 32,
// at most 31 are copied.
template <size_t N, size_t M>
void copyName(char (&to)[N], const char (&from)[M]) {
    std::memset(to, 0, N);
    std::memcpy(to, from, strnlen(from, std::min(N, M) - 1));
}

// A pair in hundredths of an inch as DIM: right and up are positive.
D_POINT nudgeDim(int32_t h, int32_t v) {
    // The vertical part changes sign because a positive nudge means up while drawing offsets grow
    // downwards. With 36000 units to the inch, a pair of 5 and 5 gives 1800 and -1800.
    return {int32_t(std::trunc(double(h) * kDimPerInch / 100)),
            int32_t(std::trunc(-double(v) * kDimPerInch / 100))};
}

bool hasLogo(const Printer& p) {
    return p.arts[0] != nullptr;
}

bool templateJob() {
    return gPrintMgr && gPrintMgr->templateBasedJob;
}

// Page metrics inset from the page frame.
bool insetMetrics(Printer& p, PR_PAGEMETRIC* metrics, int32_t left, int32_t top, int32_t bottomAndTop) {
    PR_PAGEMETRIC base;
    // The call is qualified to reach the base version. The overrides of PageMetrics call this
    // helper, so a virtual call here would recurse without end.
    if (!p.Printer::PageMetrics(&base))
        return false;
    const int32_t w = base.wh1.x, h = base.wh1.y;
    base.lmtm = {left, top};
    // The left inset is taken off both sides, whereas bottomAndTop is already the sum of the two
    // vertical insets. A frame of 306000 by 396000 with left 12000, top 12000 and a sum of 36000
    // leaves 282000 by 360000.
    base.wh1 = {w - 2 * left, h - bottomAndTop};
    if (metrics)
        *metrics = base;
    return true;
}

// Judges by the base page frame, not by the isLandscape flag. A square page counts as landscape.
bool portraitPage(Printer& p) {
    PR_PAGEMETRIC base;
    p.Printer::PageMetrics(&base);
    return base.wh1.x < base.wh1.y;
}

} // namespace

// For types 1 and 3 the index must be 0 to 2; the single-pair types ignore it. On a bad index or
// another type the function returns without writing, so callers should give h and v a value
// beforehand. Either pointer may be null.
void GetNudges(int index, int* h, int* v, const UI_INFO& info) {
    D_POINT pair;
    switch (info.type) {
    case 1:
    case 3:
        if (index < 0 || index > 2)
            return;
        pair = info.nudges[index];
        break;
    case 4:
    case 6:
    case 10:
    case 11:
    case 12:
    case 13:
        pair = info.nudge;
        break;
    default:
        return;
    }
    if (h)
        *h = pair.x;
    if (v)
        *v = pair.y;
}

// ---- Check printers ------------------------------------------------------------------------------------

CheckPrinter::CheckPrinter() {
    doc = char(kTagCheck);
    dialogResource = 1181;
}

// Mode 0 reads the third pair, while modes 1 and 2 read the pairs of the same number. SetNudges,
// InitInfo and StoreInfo follow this mapping too, so a change to it has to be made in all of them.
// An unknown mode leaves the outputs untouched.
void CheckPrinter::GetNudges(int mode, int* h, int* v) {
    int16_t hv = 0, vv = 0;
    switch (mode) {
    case 0:
        hv = hNudge3, vv = vNudge3;
        break;
    case 1:
        hv = hNudge1, vv = vNudge1;
        break;
    case 2:
        hv = hNudge2, vv = vNudge2;
        break;
    default:
        return;
    }
    if (h)
        *h = hv;
    if (v)
        *v = vv;
}

void CheckPrinter::SetNudges(int mode, int h, int v) {
    switch (mode) {
    case 0:
        hNudge3 = int16_t(h), vNudge3 = int16_t(v);
        break;
    case 1:
        hNudge1 = int16_t(h), vNudge1 = int16_t(v);
        break;
    case 2:
        hNudge2 = int16_t(h), vNudge2 = int16_t(v);
        break;
    default:
        break;
    }
}

// Picks the pair for the form at hand. While firstSpecial + 1 is below the form count, the third
// pair applies whatever ToNudge says: with 3 forms and firstSpecial 0, 1 < 3 holds. With
// firstSpecial 2, 3 < 3 fails and ToNudge decides. Without a job the count is taken as 1. A
// ToNudge above 2 gives no shift.
D_POINT CheckPrinter::XYDim() {
    const Job* job = currentJob();
    const int32_t first = job ? job->firstSpecial : firstSpecial;
    const int32_t forms = job ? job->formCount : 1;
    if (first + 1 < forms || ToNudge == 0)
        return nudgeDim(hNudge3, vNudge3);
    if (ToNudge == 1)
        return nudgeDim(hNudge1, vNudge1);
    if (ToNudge == 2)
        return nudgeDim(hNudge2, vNudge2);
    return {};
}

bool CheckPrinter::IsPrintCoName() {
    return printCoName && subDoc != 3 && subDoc != 6;
}

// Needs the user's choice, loaded artwork in the first slot and a style other than 3 or 6.
// CanPrintLogo makes the same test for a style the caller names, leaving out the user's choice, so
// a dialog can ask before anything is stored.
bool CheckPrinter::IsPrintLogo() {
    return printLogo && hasLogo(*this) && subDoc != 3 && subDoc != 6;
}

bool CheckPrinter::CanPrintCompanyAddr(uint16_t style) const {
    return style != 3 && style != 6;
}

bool CheckPrinter::CanPrintLogo(uint16_t style) const {
    return style != 3 && style != 6 && hasLogo(*this);
}

bool CheckPrinter::DefaultSetup() {
    if (!Printer::DefaultSetup())
        return false;
    subDoc = 4;
    subSubDoc = 1;
    hNudge1 = vNudge1 = hNudge2 = vNudge2 = hNudge3 = vNudge3 = 0;
    partial_mode = 1;
    firstSpecial = 0;
    return true;
}

// A null record counts as success and leaves the current fields as they are; Save, by contrast,
// fails on null.
bool CheckPrinter::Load(PR_DISK_INFO_TYPE* record) {
    if (!record)
        return true;
    partial_mode = record->partial_mode;
    ToNudge = record->ToNudge;
    hNudge1 = record->hNudge1, vNudge1 = record->vNudge1;
    hNudge2 = record->hNudge2, vNudge2 = record->vNudge2;
    hNudge3 = record->hNudge3, vNudge3 = record->vNudge3;
    // The cast back to a signed 16-bit value undoes the one in Save: -1 is written as 65535 and
    // reads as -1 again.
    firstSpecial = int16_t(record->firstSpecial);
    return true;
}

bool CheckPrinter::Save(PR_DISK_INFO_TYPE* record) {
    if (!record)
        return false;
    // Cleared before GetPrinterInfo fills the record, so that the printer's data is never gathered
    // with the landscape flag still set.
    isLandscape = false;
    GetPrinterInfo(&record->printerInfo);
    record->partial_mode = partial_mode;
    record->ToNudge = ToNudge;
    record->hNudge1 = hNudge1, record->vNudge1 = vNudge1;
    record->hNudge2 = hNudge2, record->vNudge2 = vNudge2;
    record->hNudge3 = hNudge3, record->vNudge3 = vNudge3;
    record->firstSpecial = uint16_t(firstSpecial);
    return SavePrintSetupToDisk(record);
}

// A missing rectangle or low-level printer is not an error: there is nothing to draw and the job
// may go on.
bool CheckPrinter::Grid(const D_RECT* rect) {
    if (!rect || !lowPrinter)
        return true;
    const D_RECT copy = *rect;
    return lowPrinter->LowGrid(&copy);
}

void CheckPrinter::InitInfo(UI_INFO* info) {
    if (!info)
        return;
    Job* job = currentJob();
    switch (info->type) {
    case 1:
    case 3:
        info->subDoc = subDoc;
        info->subSubDoc = subSubDoc;
        // Type 1 describes the running job, so the job's value wins when there is one; type 3
        // shows the printer's own.
        info->firstSpecial = uint16_t(info->type == 1 && job ? job->firstSpecial : firstSpecial);
        info->nudgeMode = ToNudge;
        info->partialMode = partial_mode;
        // Slot 0 holds the third pair, so that the slot number equals the mode used by GetNudges
        // and the value of ToNudge.
        info->nudges[0] = {hNudge3, vNudge3};
        info->nudges[1] = {hNudge1, vNudge1};
        info->nudges[2] = {hNudge2, vNudge2};
        info->printCoName = printCoName;
        info->printLogo = printLogo;
        if (info->type == 1 && job)
            info->firstNumber = job->seqno;
        break;
    case 2:
        if (job) {
            info->firstNumber = job->seqno;
            // The last number is the first plus the form count less two, never below the first:
            // 101 with 5 forms gives 104, and with 1 or 2 forms it stays 101.
            info->lastNumber = job->seqno + std::max(0, job->formCount - 2);
        }
        info->dialogResource = dialogResource;
        break;
    default:
        break;
    }
}

void CheckPrinter::StoreInfo(UI_INFO* info) {
    if (!info)
        return;
    Job* job = currentJob();
    // Shared by the job and setup dialogs. It updates the printer only; nudges are narrowed to the
    // 16 bits that the fields and the disk record hold.
    auto storeCommon = [&] {
        subDoc = info->subDoc;
        subSubDoc = info->subSubDoc;
        ToNudge = info->nudgeMode;
        partial_mode = info->partialMode;
        hNudge3 = int16_t(info->nudges[0].x), vNudge3 = int16_t(info->nudges[0].y);
        hNudge1 = int16_t(info->nudges[1].x), vNudge1 = int16_t(info->nudges[1].y);
        hNudge2 = int16_t(info->nudges[2].x), vNudge2 = int16_t(info->nudges[2].y);
        printCoName = info->printCoName;
        printLogo = info->printLogo;
    };
    switch (info->type) {
    case 1:
        storeCommon();
        if (job) {
            // The job gets its own copies because XYDim reads firstSpecial from the job when one
            // exists. The printer's firstSpecial is left alone here.
            job->firstSpecial = info->firstSpecial;
            job->printCoName = info->printCoName;
            job->printLogo = info->printLogo;
            job->seqno = info->firstNumber;
        }
        break;
    case 2:
        if (job)
            copyName(job->resultName, info->resultName);
        break;
    case 3:
        storeCommon();
        isLandscape = false;
        Validate();
        break;
    default:
        break;
    }
}

// ---- One-nudge printers ----------------------------------------------------------------------------------

D_POINT OneNudgePrinter::XYDim() {
    if (templateJob())
        return {};
    return {hNudge * 360, -vNudge * 360};
}

bool OneNudgePrinter::Load(PR_DISK_INFO_TYPE* record) {
    if (record) {
        hNudge = record->hNudge;
        vNudge = record->vNudge;
    }
    return true;
}

bool OneNudgePrinter::Save(PR_DISK_INFO_TYPE* record) {
    if (!record)
        return false;
    GetPrinterInfo(&record->printerInfo);
    // The record keeps 16 bits for each nudge, enough for about 327 inches either way.
    record->hNudge = int16_t(hNudge);
    record->vNudge = int16_t(vNudge);
    return SavePrintSetupToDisk(record);
}

bool OneNudgePrinter::CanPrintLogo(uint16_t style) const {
    return style != 4 && style != 5 && hasLogo(*this);
}

// ---- Invoice family --------------------------------------------------------------------------------------

InvoicePrinter::InvoicePrinter() : InvoicePrinter(char(kTagInvoice), 1298) {}

// The derived kinds pass their own document code and dialog number through this constructor and
// inherit the rest of the behaviour.
InvoicePrinter::InvoicePrinter(char document, int16_t dialog) {
    doc = document;
    dialogResource = dialog;
    // The forms print the company's name and address on blank paper unless a job's settings say not; the
    // stored setup of these printers does not keep the choice.
    printCoName = true;
}

// The bottom inset is 24000 in every case, because the sum passed on is 24000 plus the top. Values
// 4 and 5 of subSubDoc start the page 68400 units down, which is 1.9 inches at 36000 to the inch;
// the others start at 12000 on portrait and 18000 on landscape.
bool InvoicePrinter::PageMetrics(PR_PAGEMETRIC* metrics) {
    const bool portrait = portraitPage(*this);
    const int32_t left = portrait ? 12000 : 24000;
    const int32_t top = (subSubDoc == 4 || subSubDoc == 5) ? 68400 : (portrait ? 12000 : 18000);
    return insetMetrics(*this, metrics, left, top, 24000 + top);
}

bool InvoicePrinter::DefaultSetup() {
    if (!Printer::DefaultSetup())
        return false;
    subSubDoc = 3;
    return true;
}

void InvoicePrinter::CustomizeDM() {
    // Styles 0 and 4 keep whatever orientation the printer has; the rest have it set.
    if (subDoc != 0 && subDoc != 4)
        CustomOrientation(true);
}

void InvoicePrinter::InitInfo(UI_INFO* info) {
    if (!info)
        return;
    Job* job = currentJob();
    switch (info->type) {
    case 4:
    case 6:
        info->subDoc = subDoc;
        info->subSubDoc = subSubDoc;
        info->nudge = {hNudge, vNudge};
        info->printCoName = printCoName;
        info->printLogo = printLogo;
        // The title is for the job dialog alone; the setup dialog, type 6, has no job to name.
        if (info->type == 4 && job)
            copyName(info->title, job->title);
        break;
    case 7:
        if (job)
            copyName(info->resultName, job->resultName);
        info->dialogResource = dialogResource;
        info->kind = Kind();
        break;
    default:
        break;
    }
}

void InvoicePrinter::StoreInfo(UI_INFO* info) {
    if (!info)
        return;
    Job* job = currentJob();
    switch (info->type) {
    case 4:
    case 6:
        subDoc = info->subDoc;
        subSubDoc = info->subSubDoc;
        hNudge = info->nudge.x;
        vNudge = info->nudge.y;
        printCoName = info->printCoName;
        printLogo = info->printLogo;
        // The choices are copied to the job as well, so that they apply to the print under way and
        // not just to this printer object.
        if (info->type == 4 && job) {
            job->printCoName = info->printCoName;
            job->printLogo = info->printLogo;
        }
        if (info->type == 6)
            Validate();
        break;
    case 7:
        if (job)
            copyName(job->resultName, info->resultName);
        break;
    default:
        break;
    }
}

// ---- Template forms ---------------------------------------------------------------------------------

CustomFormPrinter::CustomFormPrinter() {
    doc = char(kTagCustomForm);
    dialogResource = 1298;
}

bool CustomFormPrinter::PageMetrics(PR_PAGEMETRIC* metrics) {
    const bool portrait = portraitPage(*this);
    return insetMetrics(*this, metrics, portrait ? 18000 : 24000, 18000, portrait ? 48000 : 42000);
}

bool CustomFormPrinter::DefaultSetup() {
    if (!Printer::DefaultSetup())
        return false;
    subSubDoc = 3;
    return true;
}

void CustomFormPrinter::CustomizeDM() {
    // The argument is the opposite of isLandscape, so the orientation already chosen is the one
    // applied. Labels pass true regardless.
    CustomOrientation(!isLandscape);
}

void CustomFormPrinter::InitInfo(UI_INFO* info) {
    if (!info)
        return;
    Job* job = currentJob();
    switch (info->type) {
    case 12:
        info->nudge = {hNudge, vNudge};
        // The cast gives null for a job whose header is of another type. Headings and lines then
        // keep the values from the last custom form job, or zero at first, and those are what the
        // dialog gets.
        if (const auto* h = job ? dynamic_cast<const CUSTOM_JOB_INFO*>(job->header.get()) : nullptr) {
            headings = h->headings;
            lines = h->lines;
        }
        info->headings = headings;
        info->lines = lines;
        if (job)
            copyName(info->title, job->title);
        break;
    case 13:
        info->nudge = {hNudge, vNudge};
        if (setup) {
            info->cfSubDoc = setup->subDoc;
            // The cut comes after the conversion to UTF-8 because the targets are byte arrays:
            // text with accented letters may keep fewer than 63 characters.
            const QByteArray title = setup->dialogTitle.toUtf8().left(63);
            const QByteArray name = setup->name.toUtf8().left(63);
            std::memset(info->dialogTitle, 0, sizeof info->dialogTitle);
            std::memset(info->name, 0, sizeof info->name);
            std::memcpy(info->dialogTitle, title.constData(), size_t(title.size()));
            std::memcpy(info->name, name.constData(), size_t(name.size()));
            info->alignable = setup->alignable;
            info->userFonts = setup->userFonts;
            info->userColors = setup->userColors;
        }
        break;
    default:
        break;
    }
}

void CustomFormPrinter::StoreInfo(UI_INFO* info) {
    if (!info)
        return;
    switch (info->type) {
    case 12:
    case 13:
        subDoc = info->subDoc;
        subSubDoc = info->subSubDoc;
        hNudge = info->nudge.x;
        vNudge = info->nudge.y;
        if (info->type == 13)
            Validate();
        break;
    case 7:
        if (Job* job = currentJob())
            copyName(job->resultName, info->resultName);
        break;
    default:
        break;
    }
}

// Shows no dialog. The record is thrown away; the call matters for its side effect, since a type
// 12 InitInfo refreshes headings and lines from the job's header.
bool CustomFormPrinter::DoJobDlg() {
    UI_INFO info;
    info.type = 12;
    InitInfo(&info);
    return true;
}

// ---- Labels --------------------------------------------------------------------------------------------

LabelPrinter::LabelPrinter() {
    doc = char(kTagLabels);
    dialogResource = 1184;
}

bool LabelPrinter::DefaultSetup() {
    if (!Printer::DefaultSetup())
        return false;
    subDoc = 3;
    subSubDoc = 3;
    hNudge = vNudge = 0;
    return true;
}

void LabelPrinter::CustomizeDM() {
    CustomOrientation(true);
}

// Answers to the job dialog, type 10, only, whereas StoreInfo also accepts the setup dialog, type
// 11. Without a job the label position fields keep the caller's values.
void LabelPrinter::InitInfo(UI_INFO* info) {
    if (!info || info->type != 10)
        return;
    info->subDoc = subDoc;
    info->subSubDoc = subSubDoc;
    info->nudge = {hNudge, vNudge};
    if (Job* job = currentJob()) {
        info->labelStartRow = job->labelStartRow;
        info->labelStartCol = job->labelStartCol;
        info->labelsAcrossFirst = job->labelsAcrossFirst;
    }
}

void LabelPrinter::StoreInfo(UI_INFO* info) {
    if (!info || (info->type != 10 && info->type != 11))
        return;
    subDoc = info->subDoc;
    subSubDoc = info->subSubDoc;
    hNudge = info->nudge.x;
    vNudge = info->nudge.y;
    // Setup stops here, so the starting row and column of a current job are not overwritten by a
    // setup dialog.
    if (info->type == 11) {
        Validate();
        return;
    }
    if (Job* job = currentJob()) {
        job->labelStartRow = info->labelStartRow;
        job->labelStartCol = info->labelStartCol;
        job->labelsAcrossFirst = info->labelsAcrossFirst;
    }
}

// ---- Reports and graphs without dialogs --------------------------------------------------------------

bool PrintOnlyPrinter::DoJobDlg() {
    if (Job* job = currentJob())
        job->firstSpecial = 0;
    firstPage = 0;
    lastPage = 0xFFFF;
    return true;
}

// An attached form takes over the start of the job; the report printer's own start runs only when
// there is none.
bool PrintOnlyPrinter::JobStart(Job* job) {
    return form ? form->JobStart(job) : ReportPrinter::JobStart(job);
}

bool PrintOnlyPrinter::JobEnd(bool, Job*) {
    pagePending = true;
    return true;
}

// Leaves pagePending unset, unlike the parent's version, which marks a page as pending.
bool BandedGraphPrinter::JobEnd(bool, Job*) {
    return true;
}

bool BandedGraphPrinter::StartFirstPage() {
    return lowPrinter ? lowPrinter->LowOpenPart2() : true;
}

// ---- Check-style queries and registration ----------------------------------------------------------

bool PR_ChkCanPrintCompanyAddr(uint16_t style, int32_t) {
    // The cast yields null for a printer of another kind as well as for no printer, so the answer
    // is then false. The second parameter is ignored.
    auto* check = gPrintMgr ? dynamic_cast<CheckPrinter*>(gPrintMgr->thePrinter.get()) : nullptr;
    return check && check->CanPrintCompanyAddr(style);
}

bool PR_ChkCanPrintLogo(uint16_t style, int32_t) {
    auto* check = gPrintMgr ? dynamic_cast<CheckPrinter*>(gPrintMgr->thePrinter.get()) : nullptr;
    return check && check->CanPrintLogo(style);
}

// The makers build a fresh object on each call and give ownership to the caller. Two kind numbers
// share PrintOnlyPrinter.
void RegisterPrinterKinds() {
    RegisterReportPrinter();
    RegisterPrinterKindMaker(kKindCheck, [] { return std::make_unique<CheckPrinter>(); });
    RegisterPrinterKindMaker(kKindInvoice, [] { return std::make_unique<InvoicePrinter>(); });
    RegisterPrinterKindMaker(kKindEstimate, [] { return std::make_unique<EstimatePrinter>(); });
    RegisterPrinterKindMaker(kKindPurchaseOrder, [] { return std::make_unique<POPrinter>(); });
    RegisterPrinterKindMaker(kKindStatement, [] { return std::make_unique<StatementPrinter>(); });
    RegisterPrinterKindMaker(kKindCreditMemo, [] { return std::make_unique<CreditMemoPrinter>(); });
    RegisterPrinterKindMaker(kKindReceipt, [] { return std::make_unique<ReceiptPrinter>(); });
    RegisterPrinterKindMaker(kKindCustomForm, [] { return std::make_unique<CustomFormPrinter>(); });
    RegisterPrinterKindMaker(kKindLabel, [] { return std::make_unique<LabelPrinter>(); });
    RegisterPrinterKindMaker(kKindPrintOnly, [] { return std::make_unique<PrintOnlyPrinter>(); });
    RegisterPrinterKindMaker(kKindPrintOnlyGraph, [] { return std::make_unique<PrintOnlyPrinter>(); });
    RegisterPrinterKindMaker(kKindBandedGraph, [] { return std::make_unique<BandedGraphPrinter>(); });
}
