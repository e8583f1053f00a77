/*
 * Runs a report through the formatter while passing on to the base printer only the chosen pages
 * and the area inside the margins. JobStart refuses an unusable range or page, installs the job's
 * fonts and starts the formatter; drawing and Page calls follow until JobEnd closes it. PageCheck
 * compares pageCount with the range, and both the drawing calls and Page act on its answer, so the
 * count must move on skipped pages too. PageFrame turns the set margins into effective ones, which
 * PageMetrics then reports as the page offset.
 */
#include "printing/engine/ReportPrinter.h"

#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/ReportFormatter.h"

#include <cmath>

namespace {

constexpr int16_t kPrintStrings = 42;
constexpr int32_t kOneInch = 36000;
constexpr int32_t kLetterWidth = 306000, kLetterHeight = 396000;
constexpr char kReportDoc = 1;

bool toFile() {
    return gPrintMgr && gPrintMgr->printDestination == 2;
}

// The paper in DIM: the print settings' paper at their scale, else US Letter.
void paperSize(double* width, double* height) {
    *width = kLetterWidth;
    *height = kLetterHeight;
    if (!gPrintMgr || !gPrintMgr->nsPrintInfo)
        return;
    const PageFormat& f = *gPrintMgr->nsPrintInfo;
    const QSizeF points = f.layout.fullRectPoints().size();
    // A reduced scale makes the area to lay out larger than the sheet. A point is 500 DIM, so 612
    // points give 306000 DIM at 100 percent and 612000 at 50 percent.
    const double scale = f.scalePercent > 0 ? f.scalePercent / 100.0 : 1.0;
    if (points.width() > 0 && points.height() > 0) {
        *width = points.width() / scale * 500;
        *height = points.height() / scale * 500;
    }
}

// Loads the configured font of one element, installs it in the given colour and makes it that
// element's user font. A 0 from either of the first two steps becomes 0xFFFF, the job fields' mark
// for no font, and the user font is then left as it was.
uint16_t installJobFont(FontManager& fonts, uint16_t printerNum, PR_USER_FONT_TYPE element,
                        const PrColor& color) {
    PRLOGFONT d;
    if (fonts.LoadConfigFont(printerNum, element, &d) == 0)
        return 0xFFFF;
    const uint16_t id = fonts.InstallFont(d, std::nullopt, color, true);
    if (id == 0)
        return 0xFFFF;
    fonts.SetUserFont(element, id);
    return id;
}

} // namespace

ReportPrinter::ReportPrinter() {
    doc = kReportDoc;
}

ReportPrinter::~ReportPrinter() = default;

void ReportPrinter::FetchDefaultMargins(int32_t* a, int32_t* b) {
    if (a)
        *a = kDefaultReportMargin;
    if (b)
        *b = kDefaultReportMargin;
}

void ReportPrinter::OverrideMargins(long left, long top, long right, long bottom) {
    leftMargin = int32_t(left);
    topMargin = int32_t(top);
    rightMargin = int32_t(right);
    bottomMargin = int32_t(bottom);
}

// For pages 2 to 3 firstPage is 1 and lastPage is 2, so a pageCount of 0, 1, 2 and 3 answers 0, 1,
// 2 and 3. With a range of one page that page answers 2, and with an open end neither 2 nor 3
// occurs.
int ReportPrinter::PageCheck() const {
    const auto page = uint16_t(pageCount);
    if (page < firstPage)
        return 0;
    if (lastPage != 0xFFFF) {
        if (page > lastPage)
            return 3;
        if (page == lastPage)
            return 2;
    }
    return 1;
}

bool ReportPrinter::swallowed() const {
    const int check = PageCheck();
    return check == 0 || check == 3;
}

bool ReportPrinter::SetPageRange(int first, int last) {
    if (first <= 0)
        first = 1;
    if (last > 0 && last < first)
        return false;
    // The clamp keeps a large page number from wrapping in 16 bits, and keeps a real last page
    // from becoming 0xFFFF, which means no end. A refused range has returned by now, leaving the
    // earlier one in place.
    firstPage = uint16_t(std::min(first - 1, 0xFFFE));
    lastPage = last > 0 ? uint16_t(std::min(last - 1, 0xFFFE)) : 0xFFFF;
    return true;
}

// Takes the margins off the base printer's frame. Where the frame is larger than the paper the
// margins grow in proportion, so they keep their share of the page: on 306000 DIM paper with a
// 612000 frame, a margin of 18000 becomes 36000 and a width of 540000 remains. A smaller frame
// does not shrink them, and a dimension of -1 is passed on unchanged.
bool ReportPrinter::PageFrame(D_RECT* rect) {
    D_RECT r;
    if (!Printer::PageFrame(&r))
        return false;
    double paperW = 0, paperH = 0;
    paperSize(&paperW, &paperH);
    effLeft = leftMargin;
    effRight = rightMargin;
    effTop = topMargin;
    effBottom = bottomMargin;
    if (r.w != -1) {
        if (paperW < r.w) {
            effLeft = int32_t(std::trunc(leftMargin * (r.w / paperW)));
            effRight = int32_t(std::trunc(rightMargin * (r.w / paperW)));
        }
        r.w = r.w - effLeft - effRight;
    }
    if (r.h != -1) {
        if (paperH < r.h) {
            effTop = int32_t(std::trunc(topMargin * (r.h / paperH)));
            effBottom = int32_t(std::trunc(bottomMargin * (r.h / paperH)));
        }
        r.h = r.h - effTop - effBottom;
    }
    if (rect)
        *rect = r;
    return true;
}

bool ReportPrinter::PageMetrics(PR_PAGEMETRIC* metrics) {
    if (!Printer::PageMetrics(metrics))
        return false;
    if (metrics)
        metrics->lmtm = {effLeft, effTop};
    return true;
}

bool ReportPrinter::JobStart(Job* job) {
    // SetPageRange refuses such a range itself, but both fields are public and can be set
    // directly.
    if (lastPage != 0xFFFF && lastPage < firstPage) {
        PrintFailMsg(kPrintStrings, 1191);
        return false;
    }
    D_RECT frame;
    // The size is tested after the margins came off, so large margins can refuse a job on ordinary
    // paper. A dimension of -1 is exempt, and when no frame can be had the job goes on untested.
    if (PageFrame(&frame)) {
        if (frame.h != -1 && frame.h < kOneInch) {
            PrintFailMsg(kPrintStrings, frame.h <= 0 ? 1200 : 1201);
            return false;
        }
        if (frame.w != -1 && frame.w < kOneInch) {
            PrintFailMsg(kPrintStrings, frame.w <= 0 ? 1200 : 1172);
            return false;
        }
    }
    // Reset for each job, because JobEnd reads -1 as nothing printed.
    pagesPrinted = -1;
    if (gPrintMgr && gPrintMgr->fontManager) {
        FontManager& fonts = *gPrintMgr->fontManager;
        jobDataFont = installJobFont(fonts, num, kUserFontData, dataColor);
        jobAddressFont = installJobFont(fonts, num, kUserFontAddress, addressColor);
    }
    return PR_ReportJob(true, false, job);
}

bool ReportPrinter::JobEnd(bool ok, Job* job) {
    bool result = false;
    // A counting pass draws nothing by design; it still ends its pages.
    const bool counting = gPrintMgr && gPrintMgr->countPagesOnly;
    // With nothing printed the formatter is still closed, but with its finish flag off, and the
    // job answers false. The message is held back after an abort or when another failure was
    // already shown.
    if (pagesPrinted == -1 && !counting) {
        if (!abort && !failMsgShown && toFile())
            PrintFailMsg(kPrintStrings, 1192);
        PR_ReportJob(false, false, job);
    } else {
        result = PR_ReportJob(false, ok, job);
    }
    // Cleared only after the formatter has closed, so the font ids stay available to it until
    // then.
    jobDataFont = jobAddressFont = 0xFFFF;
    return result;
}

// Ends the current page according to its place in the range. With only page 2 chosen, firstPage
// and lastPage are 1: the first call skips page 0 and counts on, the second counts page 1 as
// printed, and a third finds pageCount 2 past the end and aborts.
bool ReportPrinter::Page(bool last) {
    if (abort)
        return false;
    switch (PageCheck()) {
    case 0:
        pagePending = false;
        if (!last)
            ++pageCount;
        return true;
    // Setting abort stops the formatter, since later drawing calls fail. The closing call still
    // answers true, so reaching the end of the range is not a failure there; pastPageEnd records
    // why the abort was set.
    case 3:
        abort = true;
        pastPageEnd = true;
        return last;
    // The count moves past lastPage here without the base printer's Page, so whatever is drawn
    // next is swallowed.
    case 2:
        ++pagesPrinted;
        ++pageCount;
        return true;
    default:
        ++pagesPrinted;
        return Printer::Page(last);
    }
}

bool ReportPrinter::DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just,
                             uint16_t font, COL_BORDER border, const PrColor& color) {
    // A skipped page reports success so that the formatter keeps laying out lines and the page
    // breaks fall where they would in a full print. Once abort is set past the range, the same
    // path answers false.
    if (swallowed()) {
        pagePending = true;
        return !abort;
    }
    // The first drawing in the range moves the count off -1; the Page call that ends the page then
    // makes it 1.
    if (pagesPrinted == -1)
        pagesPrinted = 0;
    return Printer::DrawRect(flags, rect, text, length, just, font, border, color);
}

bool ReportPrinter::DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just,
                             uint16_t font, COL_BORDER border) {
    // Goes through the coloured overload, so the range test is made there.
    return DrawRect(flags, rect, text, length, just, font, border, NO_COLOR);
}

bool ReportPrinter::Box(uint16_t flags, D_RECT rect, const LOGPEN* pen, const LOGBRUSH* brush) {
    if (abort)
        return false;
    if (swallowed()) {
        pagePending = true;
        return true;
    }
    return Printer::Box(flags, rect, pen, brush);
}

bool ReportPrinter::CheckMark(D_RECT rect, uint16_t font, bool flag) {
    if (swallowed()) {
        pagePending = true;
        return true;
    }
    return Printer::CheckMark(rect, font, flag);
}

void ReportPrinter::InitInfo(UI_INFO* info) {
    if (!info)
        return;
    // An unset type is written back as 8, so the caller can see which group of fields was filled.
    if (info->type == 0)
        info->type = 8;
    info->subDoc = subDoc;
    info->subSubDoc = subSubDoc;
    info->kind = Kind();
    if (info->type == 8) {
        info->printDestination = gPrintMgr ? gPrintMgr->printDestination : 0;
        // Page numbers are shown from 1 and kept from 0; a last number of 0 stands for the open
        // end, which SetPageRange turns back into 0xFFFF.
        info->firstNumber = firstPage + 1;
        info->lastNumber = lastPage == 0xFFFF ? 0 : lastPage + 1;
        info->fitToPage = fitToPage;
        info->landscape = !pageFormat.isPortrait();
    } else if (info->type == 9) {
        // The order here is left, right, top, bottom, unlike the arguments of OverrideMargins;
        // StoreInfo must read them back the same way.
        info->margins[0] = leftMargin;
        info->margins[1] = rightMargin;
        info->margins[2] = topMargin;
        info->margins[3] = bottomMargin;
    }
}

void ReportPrinter::StoreInfo(UI_INFO* info) {
    if (!info)
        return;
    const int32_t type = info->type == 0 ? 8 : info->type;
    subDoc = info->subDoc;
    subSubDoc = info->subSubDoc;
    if (type == 8) {
        if (gPrintMgr)
            gPrintMgr->printDestination = info->printDestination;
        SetPageRange(info->firstNumber, info->lastNumber);
        fitToPage = info->fitToPage;
        isLandscape = info->landscape;
        // InitInfo reads the orientation from the page format and not from isLandscape, so both
        // have to be set together.
        pageFormat.layout.setOrientation(info->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    } else if (type == 9) {
        leftMargin = info->margins[0];
        rightMargin = info->margins[1];
        topMargin = info->margins[2];
        bottomMargin = info->margins[3];
        Validate();
    }
}

bool ReportPrinter::DefaultSetup() {
    if (!Printer::DefaultSetup())
        return false;
    leftMargin = rightMargin = effLeft = effRight = kDefaultReportMargin;
    return true;
}

bool ReportPrinter::Load(PR_DISK_INFO_TYPE* record) {
    if (!record)
        return false;
    // Negative margins are replaced in the caller's record itself; zero is kept as a valid margin.
    // The effective margins follow at the next PageFrame.
    for (int32_t* m : {&record->lm, &record->rm, &record->tm, &record->bm})
        if (*m < 0)
            *m = kDefaultReportMargin;
    leftMargin = record->lm;
    rightMargin = record->rm;
    topMargin = record->tm;
    bottomMargin = record->bm;
    return true;
}

// The printer's own settings are fetched first, and if that fails nothing is written to disk.
bool ReportPrinter::Save(PR_DISK_INFO_TYPE* record) {
    if (!record || !GetPrinterInfo(&record->printerInfo))
        return false;
    record->lm = leftMargin;
    record->rm = rightMargin;
    record->tm = topMargin;
    record->bm = bottomMargin;
    return SavePrintSetupToDisk(record);
}

void RegisterReportPrinter() {
    RegisterPrinterKindMaker(kKindReport, [] { return std::make_unique<ReportPrinter>(); });
}
