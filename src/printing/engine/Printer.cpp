#include "printing/engine/Printer.h"

#include "core/base/DebugLog.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

struct Tables {
    std::map<std::pair<int32_t, int32_t>, FormMaker> forms;
    std::map<PRINT_TO_WHERE, LowPrinterMaker> lowPrinters;
    ReportFileOpener reportFileOpener;
    std::function<void()> resetFrame;
};

Tables& tables() {
    static Tables t;
    return t;
}

RGBColor toRGB(const PrColor& c) {
    const QRgba64 v = PrColorValue(c).rgba64();
    return {v.red(), v.green(), v.blue()};
}

PrColor fromRGB(const RGBColor& c) {
    return tfColorWithRGB(c.red, c.green, c.blue);
}

template <size_t N>
void copyText(char (&to)[N], const QString& text) {
    QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), N - 1);
    while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memset(to, 0, N);
    std::memcpy(to, utf8.constData(), size_t(n));
}

bool printingToFile() {
    return gPrintMgr && gPrintMgr->printDestination == 2;
}

// Jobs that bring their own form: a report draws its lines itself, and a sales form or purchase order
// printed on a designed template (sub-document 4; a purchase order has no other) registers the template's
// form once the printer is open. No form is looked up for them in vain.
bool jobBringsItsForm(int32_t doc, int32_t subDoc, uint8_t kind) {
    if (doc == kTagReport || kind == kKindPurchaseOrder)
        return true;
    constexpr int32_t kTemplateSubDoc = 4;
    return subDoc == kTemplateSubDoc &&
           (doc == kTagInvoice || doc == kTagCreditMemo || doc == kTagSalesReceipt || doc == kTagEstimate ||
            doc == kTagPurchaseOrder);
}

} // namespace

void RegisterFormMaker(int32_t doc, int32_t subDoc, FormMaker maker) {
    tables().forms[{doc, subDoc}] = std::move(maker);
}

void RegisterLowPrinterMaker(PRINT_TO_WHERE where, LowPrinterMaker maker) {
    tables().lowPrinters[where] = std::move(maker);
}

bool HasLowPrinterMaker(PRINT_TO_WHERE where) {
    const auto it = tables().lowPrinters.find(where);
    return it != tables().lowPrinters.end() && it->second;
}

void ClearPrinterTablesForTesting() {
    tables() = Tables{};
}

void SetReportFileOpener(ReportFileOpener opener) {
    tables().reportFileOpener = std::move(opener);
}

ReportFileOpener InstalledReportFileOpener() {
    return tables().reportFileOpener;
}

void SetResetFrameHandler(std::function<void()> handler) {
    tables().resetFrame = std::move(handler);
}

// ---- Printer ---------------------------------------------------------------------------------------------

Printer::Printer() {
    if (gPrintMgr && gPrintMgr->nsPrintInfo)
        pageFormat = *gPrintMgr->nsPrintInfo;
}

Printer::~Printer() {
    arts = {};
    UnGenDoc();
}

bool Printer::JobStart(Job* job) {
    return form ? form->JobStart(job) : true;
}

bool Printer::JobEnd(bool ok, Job* job) {
    return form ? form->JobEnd(ok, job) : true;
}

bool Printer::Open(bool showDialog, PRINT_TO_WHERE where) {
    if (printingToFile()) {
        const ReportFileOpener& opener = tables().reportFileOpener;
        if (!opener || !opener(*this))
            return false;
    } else if (!OpenForSpool(where)) {
        return false;
    }
    if (!lowPrinter || !lowPrinter->LowOpen(showDialog, gPrintMgr && gPrintMgr->printDestination == 1)) {
        abort = true;
        return false;
    }
    pagePending = false;
    pageCount = 0;
    pastPageEnd = false;
    return true;
}

bool Printer::StartFirstPage() {
    return lowPrinter ? lowPrinter->LowStartFirstPage() : true;
}

bool Printer::Page(bool last) {
    if (abort)
        return false;
    if (!pagePending)
        return true;
    pagePending = false;
    if (lowPrinter && !lowPrinter->LowPage(last)) {
        abort = true;
        return false;
    }
    if (!last)
        ++pageCount;
    return true;
}

bool Printer::PageFrame(D_RECT* rect) {
    if (abort)
        return false;
    long w = 0, h = 0;
    if (lowPrinter)
        lowPrinter->GetPageSize(&w, &h);
    if (rect)
        *rect = {0, 0, w ? int32_t(w) : -1, h ? int32_t(h) : -1};
    return true;
}

bool Printer::PageMetrics(PR_PAGEMETRIC* metrics) {
    D_RECT frame;
    if (!PageFrame(&frame))
        return false;
    if (metrics) {
        *metrics = {};
        metrics->wh1 = {frame.w, frame.h};
        if (lowPrinter) {
            metrics->dotsPerX = lowPrinter->xElementsPerInch;
            metrics->dotsPerY = lowPrinter->yElementsPerInch;
        }
    }
    return true;
}

void Printer::GetNudges(int mode, int* h, int* v) {
    if (mode != 0)
        return;
    if (h)
        *h = hNudge;
    if (v)
        *v = vNudge;
}

void Printer::SetNudges(int mode, int h, int v) {
    if (mode != 0)
        return;
    hNudge = h;
    vNudge = v;
}

bool Printer::IsRecordPrinter() {
    return lowPrinter && lowPrinter->IsRecordPrinter();
}

bool Printer::DRectToNative(uint16_t flags, const D_RECT& rect, FixedRect* out) {
    int x = 72, y = 72;
    if (lowPrinter)
        lowPrinter->GetElementsPerInch(&x, &y);
    // Whole-number division truncates as std::trunc of the quotient would: a quotient that is not whole
    // lies at least 1/kDimPerInch from one, far beyond a double's error at these sizes.
    auto conv = [](int64_t dim, int density) {
        // The usual density, 72 to the inch, with its divisor known.
        return density == 72 ? dim / (kDimPerInch / 72) : dim * density / kDimPerInch;
    };
    const int64_t edges[4] = {conv(rect.x, x), conv(rect.y, y), conv(int64_t(rect.x) + rect.w, x),
                              conv(int64_t(rect.y) + rect.h, y)};
    if (!printingToFile() &&
        std::any_of(std::begin(edges), std::end(edges), [](int64_t e) { return e > 65535; }))
        return false;
    FixedRect r{int32_t(edges[0]), int32_t(edges[1]), int32_t(edges[2]), int32_t(edges[3])};
    if (!(flags & kCellNoNudge)) {
        const D_POINT nudge = XYDim();
        const auto nx = int32_t(conv(nudge.x, x));
        const auto ny = int32_t(conv(nudge.y, y));
        r = {r.left + nx, r.top + ny, r.right + nx, r.bottom + ny};
    }
    if (out)
        *out = r;
    return true;
}

// Records the result of a drawing call: pending on success, abort on failure.
#define TF_DRAW_RESULT(call)                                                                                 \
    do {                                                                                                     \
        const bool ok_ = (call);                                                                             \
        if (ok_)                                                                                             \
            pagePending = true;                                                                              \
        else                                                                                                 \
            abort = true;                                                                                    \
        return ok_;                                                                                          \
    } while (false)

bool Printer::DrawImage(D_RECT rect, const QString& path) {
    if (abort)
        return false;
    FixedRect r;
    TF_DRAW_RESULT(lowPrinter && DRectToNative(0, rect, &r) && lowPrinter->LowDrawImage(r, path));
}

bool Printer::DrawLine(D_RECT rect, bool rising, int16_t style, const PrColor& color) {
    if (abort)
        return false;
    FixedRect r;
    TF_DRAW_RESULT(lowPrinter && DRectToNative(0, rect, &r) &&
                   lowPrinter->LowDrawLine(r, rising, uint16_t(style), color));
}

bool Printer::DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just,
                       uint16_t font, COL_BORDER border, const PrColor& color) {
    if (abort)
        return false;
    if (just == kJustIndented)
        rect.x += kDimLine;
    FixedRect r;
    TF_DRAW_RESULT(lowPrinter && DRectToNative(flags, rect, &r) &&
                   lowPrinter->LowRect(flags, r, text, length, just, font, border, color));
}

bool Printer::DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just,
                       uint16_t font, COL_BORDER border) {
    return DrawRect(flags, rect, text, length, just, font, border, NO_COLOR);
}

bool Printer::GenericRect(D_RECT rect, const char* text, int32_t length, uint16_t just, int16_t vjust,
                          uint16_t font, uint16_t borderStyle, int32_t hMargin, int32_t vMargin,
                          const PrColor& fill, const PrColor& line) {
    if (abort)
        return false;
    const D_POINT nudge = XYDim();
    rect.x += nudge.x;
    rect.y += nudge.y;
    if (form && form->IsCustomForm() && gPrintMgr) {
        if (gPrintMgr->printingTableData)
            borderStyle &= uint16_t(~(kSideTop | kSideBottom | 0x0080));
        // A form of the built-in layouts draws its boxes only on paper that takes printed lines.
        if (!gPrintMgr->templateBasedJob && form->PaperTakesNoLines())
            borderStyle = 0;
    }
    TF_DRAW_RESULT(lowPrinter && lowPrinter->GenericLowRect(rect, text, length, just, vjust, font,
                                                            borderStyle, hMargin, vMargin, 0, fill, line));
}

bool Printer::Box(uint16_t flags, D_RECT rect, const LOGPEN* pen, const LOGBRUSH* brush) {
    if (abort)
        return false;
    FixedRect r;
    TF_DRAW_RESULT(lowPrinter && DRectToNative(flags, rect, &r) && lowPrinter->LowBox(r, pen, brush));
}

bool Printer::Grid(const D_RECT* rect) {
    return lowPrinter ? lowPrinter->LowGrid(rect) : true;
}

bool Printer::CheckMark(D_RECT rect, uint16_t font, bool flag) {
    if (abort)
        return false;
    FixedRect r;
    TF_DRAW_RESULT(lowPrinter && DRectToNative(kCellNoNudge, rect, &r) &&
                   lowPrinter->LowCheckMark(r, int16_t(font), flag));
}

bool Printer::DefaultSetup() {
    Validate();
    return true;
}

bool Printer::Validate() {
    if (!pageFormat.layout.isValid())
        pageFormat = PageFormat{};
    return true;
}

// ---- Settings
// ----------------------------------------------------------------------------------------------

bool Printer::SetCommonInfo(const PR_INFO_TYPE_REV2& info) {
    if (info.pageFormat && info.pageFormat->layout.isValid())
        pageFormat = *info.pageFormat;
    isLandscape = info.isLandscape();
    fitToPage = info.fitToPage();
    dataFont = info.dataFont;
    addressFont = info.addressFont;
    titleFont = info.titleFont;
    labelFont = info.labelFont;
    footerFont = info.footerFont;
    doc = char(info.doc);
    subDoc = info.subDoc;
    subSubDoc = info.subSubDoc;
    dataColor = fromRGB(info.dataColor);
    addressColor = fromRGB(info.addressColor);
    titleColor = fromRGB(info.titleColor);
    labelColor = fromRGB(info.labelColor);
    footerColor = fromRGB(info.footerColor);
    num = info.num;
    return true;
}

bool Printer::SetPrinterInfo(const PR_INFO_TYPE_REV2& info) {
    return SetCommonInfo(info);
}

bool Printer::GetCommonInfo(PR_INFO_TYPE_REV2* info) {
    if (!info)
        return true;
    info->pageFormat = pageFormat;
    info->setBit(PR_INFO_TYPE_REV2::kIsLandscape, isLandscape);
    info->setBit(PR_INFO_TYPE_REV2::kFitToPage, fitToPage);
    info->dataFont = dataFont;
    info->addressFont = addressFont;
    info->titleFont = titleFont;
    info->labelFont = labelFont;
    info->footerFont = footerFont;
    info->doc = uint8_t(doc);
    info->subDoc = subDoc;
    info->subSubDoc = subSubDoc;
    info->dataColor = toRGB(dataColor);
    info->addressColor = toRGB(addressColor);
    info->titleColor = toRGB(titleColor);
    info->labelColor = toRGB(labelColor);
    info->footerColor = toRGB(footerColor);
    info->kind = Kind();
    info->num = num;
    return true;
}

bool Printer::GetPrinterInfo(PR_INFO_TYPE_REV2* info) {
    return GetCommonInfo(info);
}

bool Printer::InitPrinter(uint16_t printerNum, PR_DISK_INFO_TYPE* record) {
    if (!record)
        return false;
    SetPrinterInfo(record->printerInfo);
    num = printerNum;
    if (!Load(record))
        return false;
    if (Kind() == kKindCheck) {
        printCoName = record->PrintCoName != 0;
        printLogo = record->PrintLogo != 0;
        firstSpecial = int16_t(record->firstSpecial);
        LoadArts(record);
    }
    ReadPrintSetupFromDisk(record);
    return true;
}

uint16_t Printer::SaveToCFG(uint16_t printerNum) {
    PR_DISK_INFO_TYPE record;
    num = printerNum;
    record.vernum = kDiskInfoVersion;
    record.printerInfo.num = printerNum;
    if (Kind() == kKindCheck) {
        if (!SaveArts(&record))
            return 0xFFFF;
        record.PrintCoName = printCoName ? 1 : 0;
        record.PrintLogo = printLogo ? 1 : 0;
        record.firstSpecial = uint16_t(firstSpecial);
    }
    return Save(&record) ? printerNum : 0xFFFF;
}

bool Printer::SavePrintSetupToDisk(PR_DISK_INFO_TYPE* record) {
    if (!record)
        return false;
    if (gPrintMgr && gPrintMgr->nsPrintInfo)
        pageFormat = *gPrintMgr->nsPrintInfo;
    const uint16_t code = record->printerInfo.num;
    const QByteArray flat = FlattenPageFormat(pageFormat);
    if (!flat.isEmpty() && !WritePrintData(kPrintDataPageFormat, code, BLOB(kByteOrderLittle, flat)))
        return false;
    pageFormatSize = uint32_t(flat.size());
    record->devInfoCode = code;
    record->devInfoSize = int16_t(flat.size());
    return WritePrintData(kPrintDataPrinter, code, BLOB(kByteOrderLittle, SerializeDiskInfo(*record)));
}

bool Printer::ReadPrintSetupFromDisk(PR_DISK_INFO_TYPE* record) {
    if (!record || record->devInfoSize == 0)
        return false;
    if (gPrintMgr && gPrintMgr->nsPrintInfo) {
        pageFormat = *gPrintMgr->nsPrintInfo;
        return true;
    }
    const std::optional<BLOB> blob = ReadPrintData(kPrintDataPageFormat, num);
    if (!blob || blob->length() != record->devInfoSize)
        return false;
    const std::optional<PageFormat> format = UnflattenPageFormat(blob->data());
    if (!format)
        return false;
    pageFormat = *format;
    pageFormatSize = uint32_t(blob->length());
    return true;
}

bool Printer::LoadArts(PR_DISK_INFO_TYPE* record) {
    bool ok = true;
    for (int slot = 0; slot < 2; ++slot) {
        arts[size_t(slot)].reset();
        const QString name = record->arts[slot].text();
        if (name.isEmpty())
            continue;
        std::unique_ptr<Art> art = MakeArt();
        if (!art || !art->get(uint16_t(slot + 4 * record->printerInfo.num), name))
            ok = false;
        else if (!art->name().isEmpty())
            arts[size_t(slot)] = std::move(art);
    }
    return ok;
}

bool Printer::SaveArts(PR_DISK_INFO_TYPE* record) {
    for (int slot = 0; slot < 2; ++slot) {
        const auto code = uint16_t(slot + 4 * record->printerInfo.num);
        const std::unique_ptr<Art>& art = arts[size_t(slot)];
        if (!art) {
            UnPutArt(code);
            record->arts[slot].setText(QString());
        } else {
            if (!art->put(code))
                return false;
            record->arts[slot].setText(art->name());
        }
    }
    return true;
}

// ---- Opening and closing
// -------------------------------------------------------------------------------------

bool Printer::OpenForSpool(PRINT_TO_WHERE where) {
    abort = false;
    const auto it = tables().lowPrinters.find(where);
    if (it == tables().lowPrinters.end() || !it->second)
        return false;
    lowPrinter = it->second(*this);
    if (!lowPrinter)
        return false;
    lowPrinter->printer = this;
    if (where == kToTextFile)
        OverrideMargins(0, 0, 0, 0);
    GenDoc(where);
    return true;
}

void Printer::GenDoc(PRINT_TO_WHERE where) {
    if (doc == kTagStatement && subDoc != 2 && subDoc != 3)
        subDoc = 2;
    const auto& forms = tables().forms;
    auto it = forms.find({int32_t(doc), int32_t(subDoc)});
    if (it == forms.end())
        it = forms.find({int32_t(doc), kAnySubDoc});
    if (it == forms.end() || !it->second) {
        if (jobBringsItsForm(int32_t(doc), int32_t(subDoc), Kind()))
            return;
        DebugPrint(
            QStringLiteral("Printer: no form for document %1, sub-document %2").arg(int(doc)).arg(subDoc));
        return;
    }
    FormChoice choice = it->second(*this, where);
    ownedForm_ = std::move(choice.owned);
    form = ownedForm_ ? ownedForm_.get() : choice.shared;
}

void Printer::UnGenDoc() {
    ownedForm_.reset();
    form = nullptr;
}

void Printer::ReGenDoc(uint16_t newSubDoc) {
    UnGenDoc();
    subDoc = newSubDoc;
    GenDoc(kToDevice);
}

PR_CLOSE_TYPE Printer::Close(PR_CLOSE_TYPE type) {
    if (abort)
        type = pastPageEnd ? (pagePending ? 0 : 2) : 1;
    else if (type == 0 && !pagePending)
        type = 2;
    PR_CLOSE_TYPE result = 0;
    if (lowPrinter) {
        result = lowPrinter->LowClose(type, true) ? type : 0;
        lowPrinter.reset();
    }
    if (form)
        UnGenDoc();
    abort = false;
    pastPageEnd = false;
    return result;
}

bool Printer::CloseSpool() {
    lowPrinter.reset();
    UnGenDoc();
    return true;
}

bool Printer::Landscape(bool flag) {
    if (abort)
        return false;
    if (isLandscape == flag)
        return true;
    isLandscape = flag;
    const bool ok = lowPrinter ? lowPrinter->LowLandscape(flag) : true;
    if (tables().resetFrame)
        tables().resetFrame();
    return ok;
}

void Printer::CustomOrientation(bool portrait) {
    const auto orientation = portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    if (gPrintMgr && gPrintMgr->nsPrintInfo)
        gPrintMgr->nsPrintInfo->layout.setOrientation(orientation);
    pageFormat.layout.setOrientation(orientation);
    Validate();
}

bool Printer::TestPrint(Job* job, bool* sampleOk, bool first, bool second) {
    if (!form)
        return false;
    const bool ok = form->PrintSample(doc, job, first, second);
    if (sampleOk)
        *sampleOk = ok;
    return true;
}

bool Printer::DoArt(int slot, D_RECT rect) {
    if (slot < 0 || slot > 1 || !lowPrinter || !lowPrinter->CanDoArt() || !arts[size_t(slot)])
        return true;
    FixedRect r;
    if (!DRectToNative(0, rect, &r))
        return false;
    return lowPrinter->DoArt(arts[size_t(slot)].get(), r);
}

void Printer::GetPageSize(long* width, long* height) {
    if (lowPrinter) {
        lowPrinter->GetPageSize(width, height);
        return;
    }
    if (width)
        *width = 0;
    if (height)
        *height = 0;
}

int16_t Printer::PixelsToPoints(int32_t n) {
    int x = 72, y = 72;
    if (lowPrinter)
        lowPrinter->GetElementsPerInch(&x, &y);
    return int16_t(int64_t(n) * 72 / y);
}

bool Printer::RawCRLF() {
    return lowPrinter ? lowPrinter->LowRawCRLF() : true;
}

// ---- Job -------------------------------------------------------------------------------------------------

Job::Job(uint16_t printerNum, const COMMON_DOC_HDR* hdr, PRINT_TO_WHERE target) : num(printerNum) {
    if (hdr)
        header = hdr->copy();
    Printer* printer = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
    const int32_t tag = hdr ? hdr->tag : 0;
    auto fromPrinter = [&](int32_t headerSeqno) {
        if (printer) {
            printCoName = printer->IsPrintCoName();
            printLogo = printer->IsPrintLogo();
            firstSpecial = uint16_t(printer->firstSpecial);
        }
        seqno = headerSeqno;
    };
    switch (tag) {
    case kTagReport:
    case kTagPrintOnlyReport:
        if (const auto* r = dynamic_cast<const REPORT_INFO*>(hdr)) {
            hideCents = r->hideCents;
            hideThousands = r->hideThousands;
            showZeroAmts = r->showZeroAmts;
            NegIsRed = r->NegIsRed;
            Centered = r->Centered;
            firstPageNoHdr = r->firstPageNoHdr;
            firstPageNoFtr = r->firstPageNoFtr;
            firstPageNoColHdr = r->firstPageNoColHdr;
            AfterFirstPageNoHdr = r->AfterFirstPageNoHdr;
            AfterFirstPageNoFtr = r->AfterFirstPageNoFtr;
            AfterFirstPageNoColHdr = r->AfterFirstPageNoColHdr;
            reportTitle = r->reportTitle;
        }
        seqno = 0;
        break;
    case kTagCheck:
    case kTagPayCheck: {
        const auto* n = dynamic_cast<const NAMED_FORM_INFO*>(hdr);
        fromPrinter(n ? n->seqno : 0);
        break;
    }
    case kTagInvoice:
    case kTagStatement:
    case kTagInvoiceOther1:
    case kTagPurchaseOrder:
    case kTagEstimate:
    case kTagCreditMemo:
    case kTagSalesReceipt: {
        const bool invoiceLike = tag == kTagInvoice || tag == kTagInvoiceOther1 || tag == kTagCreditMemo ||
                                 tag == kTagSalesReceipt;
        formNameCode = invoiceLike ? 1182 : 1183;
        const auto* n = dynamic_cast<const NAMED_FORM_INFO*>(hdr);
        if (n && n->jobDlgFormName != kNoText) {
            const QString name = hdr->textAt(n->jobDlgFormName);
            copyText(title, name.left(79));
            if (name.contains(QLatin1String("Invoice")))
                formNameCode = 1182;
            else if (name.contains(QLatin1String("Credit Memo")))
                formNameCode = 1204;
            else if (name.contains(QLatin1String("Sales Receipt")))
                formNameCode = 1205;
        }
        fromPrinter(n ? n->seqno : 0);
        break;
    }
    case kTagAnyPrinter:
    case kTagNamedFile:
        break;
    case kTagCustomForm: {
        const auto* c = dynamic_cast<const CUSTOM_JOB_INFO*>(hdr);
        const QString name = c && c->jobDlgFormName != kNoText ? hdr->textAt(c->jobDlgFormName) : QString();
        copyText(title, name.isEmpty() ? QStringLiteral("Form") : name.left(79));
        if (c && printer)
            printer->subDoc = c->subDoc;
        break;
    }
    default:
        seqno = 0;
        break;
    }
    where = target;
    pageCount = 1;
    formCount = 1;
    noGroupSeparator = false;
}

bool Job::JobStart() {
    if (gPrintMgr && gPrintMgr->fontManager)
        gPrintMgr->fontManager->JobStart();
    pageBegun = false;
    Printer* printer = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
    return printer ? printer->JobStart(this) : false;
}

bool Job::JobEnd(bool ok) {
    Printer* printer = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
    const bool result = printer ? printer->JobEnd(ok, this) : false;
    if (gPrintMgr && gPrintMgr->fontManager)
        gPrintMgr->fontManager->JobEnd();
    return result;
}

FakeJob::FakeJob() : Job(0, nullptr, kToDevice) {
    if (Printer* printer = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr) {
        printCoName = printer->IsPrintCoName();
        printLogo = printer->IsPrintLogo();
    }
    auto named = std::make_unique<NAMED_FORM_INFO>();
    named->data = std::make_shared<PrintTextBuffer>(200);
    const QString lines[5] = {LoadString(1094), LoadString(1095), LoadString(1096), QString(), QString()};
    for (int i = 0; i < 5; ++i)
        named->companyName[size_t(i)] = named->data->add(lines[i]);
    header = std::move(named);
}
