/*
 * Runs a device job page by page: LowOpen resets the session, LowStartFirstPage and LowPage(false)
 * start pages, and each LowPage first finishes the page still open. Starting a page settles the
 * manager's printCurrentPage, which the background and the stamp consult before they draw.
 * Finishing a page stamps it while that flag still holds the page's own value, so the order inside
 * LowPage matters. Most state is shared through the global print manager and its print view,
 * either of which may be absent. A counting pass takes the same path but needs no painter and only
 * adds up pages.
 */
#include "printing/engine/DevPrinter.h"

#include "core/base/AppServices.h"
#include "core/base/OneTimeMsg.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/Printer.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QUrl>

#include <cmath>

namespace {

constexpr int32_t kCancelCode = 128;
constexpr int kStampDpi = 300;
constexpr qint64 kMaxBackgroundBytes = 20 * 1024 * 1024;

struct Hooks {
    FormCustomizationReader customization;
    std::function<bool(int32_t)> alignPreference;
    QString stampFolder;
};

Hooks& hooks() {
    // Built on first use, so the setters below can be called at any point of start-up.
    static Hooks h;
    return h;
}

TFPrintMgr* mgr() {
    return gPrintMgr;
}

PrintViewEngine* view() {
    return gPrintMgr ? gPrintMgr->printView : nullptr;
}

std::optional<FormCustomization> customization(int32_t index) {
    return hooks().customization ? hooks().customization(index) : std::nullopt;
}

// The first page of a PDF as an image at the stamp resolution, with its size in points.
struct PdfPicture {
    QImage image;
    QSizeF points;
};

std::optional<PdfPicture> renderPdfFile(const QString& path) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty())
        return std::nullopt;
    // A 612 x 792 point page becomes 2550 x 3300 pixels at 300 dpi. The limit of 8000 pixels a
    // side is reached at 1920 points; beyond it the image loses resolution but not printed size,
    // since it is drawn into a rectangle in points.
    const QSize pixels = (points * (kStampDpi / 72.0)).toSize().boundedTo(QSize(8000, 8000));
    QImage image = document.render(0, pixels);
    if (image.isNull())
        return std::nullopt;
    return PdfPicture{std::move(image), points};
}

// Draws the picture at its size in points with its top-left at the page's origin moved by (dx, dy).
void drawAtPageOrigin(const PdfPicture& picture, double dx, double dy) {
    DrawContext* c = CurrentDrawContext();
    if (!c || !c->painter)
        return;
    QPainter& p = *c->painter;
    p.save();
    // CQ_SetBkMode may have left the painter in Source mode, in which the transparent parts of the
    // image would replace what lies beneath them.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1.0);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double x = (mgr() ? mgr()->pageXOffset : 0) + dx;
    const double y = (mgr() ? mgr()->pageYOffset : 0) + dy;
    p.drawImage(QRectF(QPointF(x, y), picture.points), picture.image);
    p.restore();
}

// Shows one-time message 2094 with the background's path once the event loop turns.
class MissingPDFFileToPrintMsg : public TFAction {
public:
    explicit MissingPDFFileToPrintMsg(QString path) : path_(std::move(path)) {}
    void processMsg() override {
        // The bytes need a name of their own: the pointer passed on is valid only while this array
        // lives.
        const QByteArray utf8 = path_.toUtf8();
        OneTimeMessage(2094, nullptr, utf8.constData());
    }

private:
    QString path_;
};

// Only a local regular file of a sane size is read as a background.
std::optional<QString> backgroundFile(const QString& urlString) {
    const QUrl url(urlString, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

bool readableBackground(const QString& path) {
    const QFileInfo info(path);
    // isFile() follows a link to its target, so links need their own test to be refused.
    return info.isFile() && !info.isSymLink() && info.size() <= kMaxBackgroundBytes;
}

} // namespace

bool IsStampedKind(int32_t kind) {
    switch (kind) {
    case kKindCheck:
    case kKindInvoice:
    case kKindStatement:
    case kKindPurchaseOrder:
    case kKindEstimate:
    case kKindCreditMemo:
    case kKindReceipt:
        return true;
    default:
        return false;
    }
}

void SetFormCustomizationReader(FormCustomizationReader reader) {
    hooks().customization = std::move(reader);
}

void SetPrintAlignPreference(std::function<bool(int32_t)> preference) {
    hooks().alignPreference = std::move(preference);
}

void SetStatusStampFolder(const QString& folder) {
    hooks().stampFolder = folder;
}

QString StatusStampPath(int32_t kind, bool large) {
    const QString name = StatusStampName(kind);
    if (name.isEmpty())
        return {};
    // With kind name X and large set, the result is the folder followed by /X_Large.pdf. A kind
    // without a name has already given an empty path, which PrintStatusStamp takes as no stamp.
    const QString folder =
        hooks().stampFolder.isEmpty() ? QStringLiteral(":/bundle/StatusStampPDFs") : hooks().stampFolder;
    return QStringLiteral("%1/%2%3.pdf")
        .arg(folder, name, large ? QStringLiteral("_Large") : QStringLiteral("_Small"));
}

// ---- DevPrinter --------------------------------------------------------------------------------------

DevPrinter::DevPrinter(Printer& owner) {
    printer = &owner;
    // This is a copy, so later changes to the manager's settings arrive only through
    // copyPrintInfo.
    if (mgr() && mgr()->nsPrintInfo)
        pageFormat = *mgr()->nsPrintInfo;
    else
        pageFormat = owner.pageFormat;
}

DevPrinter::~DevPrinter() = default;

void DevPrinter::copyPrintInfo() {
    if (mgr() && mgr()->nsPrintInfo)
        pageFormat = *mgr()->nsPrintInfo;
}

bool DevPrinter::stampedKind() const {
    return printer && IsStampedKind(printer->Kind());
}

void DevPrinter::GetPrnSize() {
    // The size is worked out once, while the width is still 0. A width already set by
    // SetPrintScaleToFitCurrentPage is therefore kept.
    if (pageWidth == 0) {
        const bool hasInfo = mgr() && mgr()->nsPrintInfo;
        copyPrintInfo();
        const QSizeF paper = pageFormat.layout.fullRectPoints().size();
        float scale = 1.0f;
        // A smaller scale makes the logical page larger: paper 612 points wide at 50 percent gives
        // a page width of 1224. The scale counts only when it comes from the manager's settings.
        if (hasInfo && pageFormat.scalePercent > 0)
            scale = float(pageFormat.scalePercent) / 100.0f;
        pageWidth = int32_t(std::trunc(float(paper.width()) / scale));
        pageHeight = int32_t(std::trunc(float(paper.height()) / scale));
    }
    SetElementsPerInch(72, 72);
}

bool DevPrinter::SetPrintScaleToFitCurrentPage(long requiredWidth) {
    copyPrintInfo();
    const QRect page = pageFormat.layout.paintRectPoints();
    const bool had = page.isValid();
    float w = had ? float(page.width()) : 0.0f;
    float h = had ? float(page.height()) : 0.0f;
    float scale = 1.0f;
    // Takes 72 points off each dimension, then enlarges the logical page until the report fits
    // with 2 percent to spare. For a 612 x 792 rectangle and a required width of 720, w is 540 and
    // the scale 540 / 734.4, about 0.735, which gives a page of 734 x 979. A report that already
    // fits keeps scale 1.
    if (view() && view()->shrinkReportToFit) {
        w -= 72.0f;
        h -= 72.0f;
        if (float(requiredWidth) > w)
            scale = w / (float(requiredWidth) * 1.02f);
    }
    pageWidth = int32_t(std::trunc(w / scale));
    pageHeight = int32_t(std::trunc(h / scale));
    return had;
}

bool DevPrinter::LowValidate() {
    GetPrnSize();
    return true;
}

bool DevPrinter::LowOpen(bool, bool) {
    if (printer)
        printer->CustomizeDM();
    // Must come before GetPrnSize below, which leaves a width that is already set alone.
    if (printer && printer->Kind() == kKindReport && mgr() && mgr()->printMode == 5) {
        SetPrintScaleToFitCurrentPage(mgr()->reportWidth);
        if (mgr()->thePrinter)
            mgr()->thePrinter->fitToPage = false;
    }
    pageOpen = false;
    // Stays 2 until a page starts; LowClose treats a session closed in this state as cancelled.
    sessionState = 2;
    sessionError = 0;
    GetPrnSize();
    if (mgr() && mgr()->countPagesOnly) {
        // LowPage adds one for each page it starts, so a counting pass has to begin at 0.
        mgr()->totalPageRange = 0;
        return true;
    }
    if (printer && printer->Kind() == kKindReport && view()) {
        // The view numbers pages from 0 and the range from 1: view page 2 asks for the range 3 to
        // 3.
        const int n = view()->mPageNumber;
        if (view()->mAllPagesInOneRun)
            printer->SetPageRange(0, 0);
        else
            printer->SetPageRange(n + 1, n + 1);
    }
    return true;
}

bool DevPrinter::oneRun() const {
    // False during a counting pass, so counting never moves the device to another page.
    return view() && view()->mAllPagesInOneRun && !(mgr() && mgr()->countPagesOnly);
}

bool DevPrinter::sessionFailed() const {
    // The error sticks: once set, no further page starts until LowOpen clears it.
    if (sessionError != 0)
        return true;
    if (view() && view()->deviceFailed())
        return true;
    // Counting draws nothing, so it goes on without a draw context; the painter test below is for
    // real output.
    if (mgr() && mgr()->countPagesOnly)
        return false;
    const DrawContext* c = CurrentDrawContext();
    return !c || !c->painter || !c->painter->isActive();
}

bool DevPrinter::pageIsOutput() const {
    TFPrintMgr* m = mgr();
    if (!m)
        return true;
    // Drawn in one run, every page the job makes goes to the device.
    if (oneRun())
        return true;
    // For the kinds that compare numbers, the job passes over all its pages and just one matches.
    // With view page 2, a kind handled by the default case is let through when pageCounter is 2,
    // its third page.
    const int32_t viewPage = view() ? view()->mPageNumber : 0;
    switch (printer ? printer->Kind() : 0) {
    case kKindInvoice:
    case kKindPurchaseOrder:
    case kKindEstimate:
    case kKindCreditMemo:
    case kKindReceipt:
        return pageCounter == m->printNthFormPage;
    // A report was already narrowed to the wanted page by the range set in LowOpen.
    case kKindReport:
        return true;
    case kKindStatement:
        // Statements follow the view's page when printDestination is set, and the form page number
        // otherwise.
        return pageCounter == (m->printDestination != 0 ? viewPage : m->printNthFormPage);
    default:
        return pageCounter == viewPage;
    }
}

void DevPrinter::alignmentAid() {
    PrintViewEngine* v = view();
    if (!v || !v->mAlignLoaded || !hooks().alignPreference)
        return;
    const int32_t mode = v->mMode;
    if (mode != 3 && mode != 10 && mode != 14 && mode != 15 && mode != 17)
        return;
    // mgr() needs no null test here, because view() returns a view only when there is a manager.
    if (!hooks().alignPreference(mode) || !mgr()->printCurrentPage)
        return;
    Printer* current = mgr()->thePrinter.get();
    if (current && current->GetForm())
        current->GetForm()->DrawAlignmentGrid();
}

bool DevPrinter::LowStartFirstPage() {
    return LowPage(false);
}

bool DevPrinter::LowPage(bool last) {
    bool ok = true;
    // True only between two pages. The first page finds none open, so it does not advance the
    // device.
    const bool nextPage = pageOpen && !last;
    if (pageOpen) {
        if (stampedKind()) {
            const QSizeF paper = pageFormat.layout.fullRectPoints().size();
            ok = !paper.isEmpty();
            // printCurrentPage still belongs to the page being finished. Stamping after it is
            // recomputed below would test the next page's value.
            PrintStatusStamp(QRectF(QPointF(0, 0), paper));
        }
        pageOpen = false;
    }
    if (!last) {
        if (sessionFailed()) {
            ok = false;
        } else if (nextPage && oneRun() && !view()->nextDevicePage()) {
            ok = false;
        } else {
            pageOpen = true;
            sessionState = 1;
        }
    }
    GetPrnSize();
    // Fonts are reset to the user font at every page boundary, even when the page change failed,
    // since the failure is returned only afterwards.
    if (mgr() && mgr()->fontManager) {
        mgr()->fontManager->DeactivateFonts();
        mgr()->fontManager->ActivateFont(mgr()->fontManager->GetCache(kUserFontData));
    }
    if (!ok)
        return false;
    TFPrintMgr* m = mgr();
    if (!m)
        return true;
    if (m->countPagesOnly) {
        m->printCurrentPage = false;
        // The closing call starts no page and is not counted: a first page, two LowPage(false) and
        // one LowPage(true) make 3.
        if (!last)
            ++m->totalPageRange;
        return true;
    }
    if (last)
        return true;
    // Uses pageCounter before it is raised below, so the first page is compared as 0. The
    // background comes after this line because it draws only when the flag is on.
    m->printCurrentPage = pageIsOutput();
    if (pageOpen && stampedKind() && !m->templateBasedJob)
        PrintPDFBackground();
    alignmentAid();
    ++pageCounter;
    if (pageCounter > m->totalPageRange)
        pageCounter = 0;
    return true;
}

void DevPrinter::PrintStatusStamp(const QRectF& area) {
    TFPrintMgr* m = mgr();
    if (!m || !m->printCurrentPage || m->countPagesOnly || !printer || printer->GetFormTypeIndex() == 0)
        return;
    const int32_t kind = m->statusStampKind;
    if (kind == 0)
        return;
    bool large = false;
    // Template jobs carry the stamp size in the manager: 0 means no stamp, 2 the large one, any
    // other value the small one. Other jobs take both choices from the form's customization
    // record, and no record means no stamp.
    if (m->templateBasedJob) {
        if (m->statusStampSize == 0)
            return;
        large = m->statusStampSize == 2;
    } else {
        const std::optional<FormCustomization> record = customization(printer->GetFormTypeIndex());
        if (!record || !record->printStatusStamp)
            return;
        large = record->useLargeStatusStamp != 0;
    }
    const QString path = StatusStampPath(kind, large);
    if (path.isEmpty())
        return;
    const std::optional<PdfPicture> stamp = renderPdfFile(path);
    if (!stamp)
        return;
    // Centres the stamp: one of 200 x 100 points on a 612 x 792 page starts at (206, 346).
    drawAtPageOrigin(*stamp, (area.width() - stamp->points.width()) / 2,
                     (area.height() - stamp->points.height()) / 2);
}

void DevPrinter::PrintPDFBackground() {
    TFPrintMgr* m = mgr();
    if (!m || !m->printCurrentPage || !printer || printer->GetFormTypeIndex() == 0)
        return;
    const std::optional<FormCustomization> record = customization(printer->GetFormTypeIndex());
    if (!record || !record->printPDF || record->pdfURLString.isEmpty())
        return;
    const QUrl url(record->pdfURLString, QUrl::StrictMode);
    // An address without a scheme is dropped silently, whereas a valid one that is not a local
    // file goes on to the message below.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    const std::optional<QString> path = backgroundFile(record->pdfURLString);
    std::optional<PdfPicture> picture;
    if (path && readableBackground(*path))
        picture = renderPdfFile(*path);
    if (picture) {
        drawAtPageOrigin(*picture, 0, 0);
        return;
    }
    PrintViewEngine* v = view();
    // The flag lives on the view, so a missing file is reported once however many pages of the job
    // want it. Without a view, each miss posts a message.
    if (v && v->backgroundMissingQueued)
        return;
    if (v)
        v->backgroundMissingQueued = true;
    TFAction::post(std::make_unique<MissingPDFFileToPrintMsg>(path ? *path : url.toString()));
}

bool DevPrinter::LowLandscape(bool landscape) {
    copyPrintInfo();
    const auto orientation = pageFormat.layout.orientation();
    if (landscape && orientation == QPageLayout::Landscape)
        return true;
    const auto wanted = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Both copies are turned. Changing only pageFormat would be undone by the next copyPrintInfo,
    // which overwrites it with the manager's settings.
    if (mgr() && mgr()->nsPrintInfo)
        mgr()->nsPrintInfo->layout.setOrientation(wanted);
    pageFormat.layout.setOrientation(wanted);
    return pageFormat.layout.isValid();
}

bool DevPrinter::LowClose(PR_CLOSE_TYPE type, bool) {
    // Closing before any page has started counts as a cancel, just like close type 1, and the view
    // then discards its output.
    if (type == 1 || sessionState == 2) {
        sessionError = kCancelCode;
        if (view())
            view()->discardOutput();
    }
    return true;
}

void RegisterDevPrinter() {
    for (PRINT_TO_WHERE where : {kToDevice, kToDevice2})
        RegisterLowPrinterMaker(where, [](Printer& owner) { return std::make_unique<DevPrinter>(owner); });
}
