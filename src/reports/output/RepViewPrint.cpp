/*
 * Prints a report through the PR_ print engine, splitting columns that don't fit the paper's width
 * over several horizontal pages. RepViewPrint sets up the shared RepPrintRec and runs one
 * ReportPrintJob pass, which starts the job, installs fonts, builds headers, row format and column
 * headings, sends the rows and ends the job. Each stage leaves results in the record that later
 * ones read: fonts come before measuring, the row format before the report line, and the line's
 * column range before the rows. Summary and transaction reports share this path and part only in
 * how a row's cells are filled. Number formats changed for the job are put back to the defaults at
 * the end.
 */
#include "reports/output/RepViewPrint.h"

#include "core/base/WindowGlue.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "prefs/Prefs.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ReportPrintCalls.h"
#include "printing/engine/ValueFormat.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportStrings.h"
#include "reports/output/ReportDraw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kTooWide = 3;
constexpr int16_t kPrintException = 18;
// From here to kNumberHideZero these are bits of ReportFormat::numberFlags, so they are tested
// with & and can be combined.
constexpr int16_t kNumberHideCents = 0x1;
constexpr int16_t kNumberThousands = 0x2;
constexpr int16_t kNumberTrailingMinus = 0x4;
constexpr int16_t kNumberParens = 0x8;
constexpr int16_t kNumberRed = 0x40;
constexpr int16_t kNumberHideZero = 0x80;
constexpr int32_t kColumnGap = 8;
// Numerator of the pixel conversion in dim(): at 72 pixels per inch the 8-pixel column gap becomes
// 8 x 32400 / 72 = 3600 print units, at 96 it becomes 2700.
constexpr int32_t kScreenToDim = 32400;
constexpr int32_t kTopBlank = 6000, kBottomBlank = 3000;
constexpr int32_t kUnmeasuredLabel = 216000;
constexpr int kMaxLabelChars = 99;
// Format keys in the print engine. Each heading set takes two, the key itself for its upper lines
// and key + 1 for its underlined last line (2 and 3, 4 and 5), so the report lines can't start
// below 6.
constexpr uint16_t kFmtTitles = 2, kFmtSuperTitles = 4, kFmtLines = 6;
constexpr qsizetype kHeaderBytes = 300;
// How the engine lays a column's value out (its numStyle).
constexpr int32_t kLayText = 1, kLayRight = 2, kLayCentre = 3, kLayMoney = 4, kLayQuantity = 5,
                  kLayQuantity1 = 7, kLayQuantity2 = 8, kLayPercent = 9;

// Fonts by role.
enum : int {
    // The order is the slot number in the report's own font table and in repFonts and repColors,
    // which installFonts fills slot by slot. A transaction line may also name its font by this
    // number, so entries can't be reordered freely.
    kFColTitles,
    kFRowLabels,
    kFData,
    kFTotals,
    kFCompany,
    kFTitle,
    kFSubTitle,
    kFDate,
    kFFooter,
    kFTransLine,
    kFTime,
    kFBasis
};

// The fallback is static because ReportPrintJob keeps a reference to the result for its whole
// life; a temporary would be gone after the constructor.
const ReportFormat& Format(const Report* r) {
    static const ReportFormat none;
    return r->format() ? *r->format() : none;
}

// Empty for a null id and for a report without a string table, so callers test the id itself when
// they must tell no text from an empty one.
QString Text(const Report* r, StringBucketStrID id) {
    const StringBucket* s = r->strings();
    return s && !StringBucket::StrIDIsNull(id) ? s->GetNSString(id) : QString();
}

// In such a report amounts are printed as ready-made text, right aligned, and the engine's own
// amount formatting is not used.
bool Hours(const Report* r) {
    return Format(r).flags[ReportFormat::kHoursAmounts];
}

// The engine's colours have 16 bits per channel, so an 8-bit 255 becomes 65535.
RGBColor ToRGB(const PrColor& c) {
    const QRgba64 v = PrColorValue(c).rgba64();
    return {v.red(), v.green(), v.blue()};
}

// What ended the rows of a job.
enum class RowsEnd { Done, PastPageEnd, Failed };

// One print job over one report. It keeps references to the record, the options and the report's
// format, so all of them must outlive it, and it writes its layout into the record. The caller
// runs pass() and, if that throws, calls releaseFonts() itself.
class ReportPrintJob {
public:
    ReportPrintJob(Report* r, RepPrintRec& rec, const RepPrintOptions& options)
        : r_(r), rec_(rec), options_(options), f_(Format(r)) {}

    // One pass: start, lay out, print, end. Answers the end call's answer (-1 when the job never started).
    int pass();
    bool printed() const { return printed_; }
    void releaseFonts();

private:
    // Screen pixels to print units. The result is not yet scaled for the printer; values meant for
    // a row about to be sent also go through scaled().
    int32_t dim(int32_t points) const { return _xn_over_d(points, kScreenToDim, rec_.hPixPerInch); }
    // Applies the engine's scale factor, which is 1/1 until pass() has read it. The row builders
    // use it; the format builders run earlier and work unscaled.
    int32_t scaled(int32_t v) const { return _xn_over_d(v, scaleN_, scaleD_); }
    // The printed width of a column: a row-title column as wide as its widest label in the printer's
    // fonts (the screen measured them in its own), any other column as on screen.
    int32_t colDim(int32_t col) const {
        return size_t(col) < titleWidths_.size() ? titleWidths_[size_t(col)]
                                                 : dim(r_->cols[size_t(col)].width);
    }
    void measureTitles(int32_t headers);
    int32_t fontHeight(int font) const { return PR_FontHeight(rec_.repFonts[size_t(font)]); }
    void lineHeight(COL_FORMAT_TYPE& c, int font, int32_t lines) const;
    void setFont(COL_FORMAT_TYPE& c, int font) const {
        c.font = rec_.repFonts[size_t(font)];
        c.color = rec_.repColors[size_t(font)];
    }

    REPORT_INFO jobRecord() const;
    void installFonts();
    void installNumberFormats() const;
    void pageWidth();
    void buildHeaderFooter();
    bool buildRowFormat();
    bool layoutDataColumns(int32_t x);
    int32_t buildColHdr(std::array<REPORT_LINE, 3>& lines, ROW_FORMAT_TYPE& format, uint16_t key, bool super);
    void registerHeadings(int32_t superLines, int32_t titleLines);
    void setReportForHorzPages(bool fit);
    void setLineForHorzPage(REPORT_LINE& line, bool fit) const;
    void setSuperLinesForHorzPage(bool fit);
    RowsEnd printRows(bool fit);
    bool printSummaryRow(int32_t entry, const RowEntry& e, ROW_FORMAT_TYPE& row);
    bool printTransRow(int32_t v, const RowEntry& e, int32_t entry, TransFill& fill, ROW_FORMAT_TYPE& row);
    int32_t rowHeaders(const RowEntry& e, ROW_FORMAT_TYPE& row, int32_t x, int32_t lines);
    void balanceColumns(const RowEntry& e, const TransLine* values, bool begRow, ROW_FORMAT_TYPE& row,
                        int32_t lines);
    void totalLabel(const RowEntry& e, const TransLine* values, bool begRow, ROW_FORMAT_TYPE& row);
    uint16_t amountValue(BalType v, int32_t cellKind, COL_FORMAT_TYPE& c, PrintTextBuffer& data) const;
    bool sendRow(ROW_FORMAT_TYPE& row);
    int32_t printedColumns() const { return int32_t(rec_.fmtColumn.size()); }
    bool dictHas(uint16_t id) const;

    // Printed widths of the row-title columns only, by report column. colDim falls back to the
    // screen width for any index past its end.
    std::vector<int32_t> titleWidths_;
    Report* r_;
    RepPrintRec& rec_;
    const RepPrintOptions& options_;
    const ReportFormat& f_;
    // The line format as the engine hands it back. printRows copies it for every row, so what one
    // row changes in position, font or border doesn't reach the next.
    ROW_FORMAT_TYPE N_;
    // The gap between columns in print units: unscaled while the formats are built, replaced by
    // the scaled one in pass() before the rows are laid out.
    int32_t gap_ = 0;
    int32_t scaleN_ = 1, scaleD_ = 1;
    // The number of leading row-title columns repeated on each horizontal page, or 0 when they
    // don't repeat and are paged like other columns.
    int32_t pastRowHdr_ = 0;
    int32_t pageFirst_ = 0, pageLast_ = 0; // the data-column range of the horizontal page (format columns)
    bool printed_ = false;
    bool fontsInstalled_ = false;
    int32_t superLines_ = 0, titleLines_ = 0;
};

void ReportPrintJob::lineHeight(COL_FORMAT_TYPE& c, int font, int32_t lines) const {
    const int32_t h = fontHeight(font);
    lines = std::max<int32_t>(lines, 1);
    c.height = lines * h;
    c.boxHeight = lines >= 2 ? h + h / 2 : h;
}

REPORT_INFO ReportPrintJob::jobRecord() const {
    REPORT_INFO info;
    info.tag = kTagReport;
    // The format says on all pages while the job record says not after the first, hence the
    // negation here and for the footer.
    info.AfterFirstPageNoHdr = !f_.flags[ReportFormat::kHdrOnAllPages];
    info.AfterFirstPageNoFtr = !f_.flags[ReportFormat::kFtrOnAllPages];
    info.hideCents = f_.numberFlags & kNumberHideCents;
    info.hideThousands = f_.numberFlags & kNumberThousands;
    info.showZeroAmts = !(f_.numberFlags & kNumberHideZero);
    info.NegIsRed = f_.numberFlags & kNumberRed;
    info.Centered = true;
    info.reportTitle = 10;
    info.printJobTitle = f_.texts[ReportFormat::kDefaultTitleText];
    return info;
}

// Stores the report's fonts with the engine and keeps the returned ids, which everything that
// measures or formats text looks up by role. It must therefore run before buildHeaderFooter and
// buildRowFormat. A font without a valid colour prints black.
void ReportPrintJob::installFonts() {
    for (size_t i = 0; i < rec_.repFonts.size(); ++i) {
        PRLOGFONT font;
        LogfontToPRLogfont(&font, r_->fonts[i].logFont);
        rec_.repFonts[i] = PR_StoreFont(&font);
        rec_.repColors[i] =
            tfColorWithQColor(r_->fonts[i].color.isValid() ? r_->fonts[i].color : QColor(Qt::black));
    }
    fontsInstalled_ = true;
}

// May be called twice: pass() releases at its end and RepViewPrint once more after an exception.
// The flag makes the second call do nothing, so no id is released twice.
void ReportPrintJob::releaseFonts() {
    if (!fontsInstalled_)
        return;
    for (uint16_t id : rec_.repFonts)
        PR_ReleaseFont(id);
    fontsInstalled_ = false;
}

void ReportPrintJob::installNumberFormats() const {
    PR_INTNL_FMT_TYPE formats;
    PrintFillIntlInfo(&formats);
    // Parentheses win when both bits are set: flags of 0x8 + 0x4 give 0, 0x4 alone gives 3 and
    // neither gives 2.
    formats.negHow = (f_.numberFlags & kNumberParens) ? 0 : (f_.numberFlags & kNumberTrailingMinus) ? 3 : 2;
    PR_SetIntnlFmts(&formats);
}

void ReportPrintJob::pageWidth() {
    PR_PAGEMETRIC metrics;
    if (!PR_PageMetrics(&metrics))
        rec_.printPageW = 288000;
    else
        rec_.printPageW = metrics.wh1.x == -1 ? INT_MAX : metrics.wh1.x;
}

// ---- Header and footer ----------------------------------------------------------------------------------

struct HdrItem {
    QString text;
    int font = 0;
    bool on = false;
};

// Puts an item into the left (0), centre (1) or right (2) place of a header or footer. The text
// goes into that header's own buffer and the place keeps only its offset, so the offset means
// nothing in another header. An item that is off leaves the place as constructed.
void putItem(HEADER_FOOTER_INFO& h, const HdrItem& item, int side, const RepPrintRec& rec) {
    if (!item.on)
        return;
    const uint16_t at = h.data->add(item.text);
    const uint16_t font = rec.repFonts[size_t(item.font)];
    const RGBColor color = ToRGB(rec.repColors[size_t(item.font)]);
    if (side == 0)
        h.lStuff = at, h.lFont = font, h.lColor = color;
    else if (side == 1)
        h.cStuff = at, h.cFont = font, h.cColor = color;
    else
        h.rStuff = at, h.rFont = font, h.rColor = color;
}

// Main and side item by the alignment mode: 1 main left, side right; 2 the reverse; else main centred, side
// left.
void putPair(HEADER_FOOTER_INFO& h, int mode, const HdrItem& main, const HdrItem& side,
             const RepPrintRec& rec) {
    if (mode == 1) {
        putItem(h, main, 0, rec);
        putItem(h, side, 2, rec);
    } else if (mode == 2) {
        putItem(h, main, 2, rec);
        putItem(h, side, 0, rec);
    } else {
        putItem(h, main, 1, rec);
        putItem(h, side, 0, rec);
    }
}

// The name comes from the report's format, then from the default report format in the preferences,
// then from the company itself; the first that isn't empty wins. It is cut to 63 characters.
QString CompanyName(const ReportFormat& f) {
    QString name = f.texts[ReportFormat::kCompanyNameText];
    if (name.isEmpty() && PrefGetPref())
        name = PrefGetPref()->defaultRptFormat().texts[ReportFormat::kCompanyNameText];
    if (name.isEmpty() && PrefGetPref())
        name = PrefGetPref()->companyName();
    return CutToChars(name, 63);
}

// The format's own text, or its standard text when the user's is empty, cut to 79 characters. Both
// arguments are indexes into the format's texts.
QString Fallback(const ReportFormat& f, int text, int standard) {
    const QString& t = f.texts[size_t(text)];
    return CutToChars(t.isEmpty() ? f.texts[size_t(standard)] : t, 79);
}

void ReportPrintJob::buildHeaderFooter() {
    using F = ReportFormat;
    // Start from empty headers, since putItem only adds text and sets the places that are on.
    for (HEADER_FOOTER_INFO* h :
         {&rec_.hHeader1, &rec_.hHeader2, &rec_.hHeader3, &rec_.hFooter1, &rec_.hFooter2})
        *h = HEADER_FOOTER_INFO(kHeaderBytes);
    const int mode = f_.hdrFtrAlign;
    const int64_t now = 0;
    const bool thousands = f_.numberFlags & kNumberThousands;
    const HdrItem company{CompanyName(f_), kFCompany, f_.flags[F::kShowCompanyName]};
    const HdrItem time{CreateTimeString(now), kFTime, f_.flags[F::kShowTime]};
    const HdrItem title{Fallback(f_, F::kTitleText, F::kDefaultTitleText), kFTitle, f_.flags[F::kShowTitle]};
    const HdrItem date{CreateDateString(now, f_.dateStyle), kFDate, f_.flags[F::kShowDate]};
    const HdrItem subtitle{Fallback(f_, F::kSubtitleText, F::kDefaultSubtitleText), kFSubTitle,
                           f_.flags[F::kShowSubtitle]};
    const int16_t basisCode = r_->hReport ? r_->hReport->basis : 0;
    // The basis line also appears when only the thousands flag is set, even with the basis itself
    // switched off, because the same string carries both facts.
    const HdrItem basis{CreateBasisString(basisCode, f_.flags[F::kShowBasis], thousands), kFBasis,
                        f_.flags[F::kShowBasis] || thousands};
    const HdrItem footer{f_.texts[F::kExtraLineText], kFFooter, f_.flags[F::kShowExtraLine]};
    const int16_t pageStyle = f_.pageNumStyle;
    // Page number style 5 prints no page number, whatever the show flag says.
    const HdrItem page{CreatePageNumString(pageStyle), kFFooter, f_.flags[F::kShowPageNum] && pageStyle != 5};

    putPair(rec_.hHeader1, mode, company, time, rec_);
    putPair(rec_.hHeader2, mode, title, date, rec_);
    putPair(rec_.hHeader3, mode, subtitle, basis, rec_);
    // Slots are counted only for headers that have something to show, so a missing one leaves no
    // gap: with the company name and time off, the title takes slot 0 and the subtitle slot 1.
    int32_t slot = 0;
    const std::pair<const HEADER_FOOTER_INFO*, bool> headers[3] = {{&rec_.hHeader1, company.on || time.on},
                                                                   {&rec_.hHeader2, title.on || date.on},
                                                                   {&rec_.hHeader3, subtitle.on || basis.on}};
    for (const auto& [h, on] : headers)
        if (on)
            PR_SetHdrFtr(true, slot++, h);

    // Modes 2 and the default share one footer line with the two items at opposite edges. Mode 3
    // centres both and so needs a second line for the page number.
    if (mode == 2) {
        putItem(rec_.hFooter1, page, 0, rec_);
        putItem(rec_.hFooter1, footer, 2, rec_);
    } else if (mode == 3) {
        putItem(rec_.hFooter1, footer, 1, rec_);
        putItem(rec_.hFooter2, page, 1, rec_);
    } else {
        putItem(rec_.hFooter1, footer, 0, rec_);
        putItem(rec_.hFooter1, page, 2, rec_);
    }
    const bool footer1 = footer.on || (mode != 3 && page.on);
    if (footer1)
        PR_SetHdrFtr(false, 1, &rec_.hFooter1);
    if (mode == 3 && page.on)
        PR_SetHdrFtr(false, footer1 ? 2 : 1, &rec_.hFooter2);
}

// ---- Row format and horizontal pages -------------------------------------------------------------------

void ReportPrintJob::measureTitles(int32_t headers) {
    titleWidths_.clear();
    for (int32_t i = 0; i < headers; ++i)
        titleWidths_.push_back(dim(r_->cols[size_t(i)].width));
    if (headers <= 0)
        return;
    int32_t widest = 0;
    for (const RowEntry& e : r_->rows) {
        if (StringBucket::StrIDIsNull(e.label))
            continue;
        const QByteArray utf8 = CutToChars(Text(r_, e.label), kMaxLabelChars).toUtf8();
        D_POINT extent{};
        const uint16_t font = rec_.repFonts[size_t(e.grandTotal ? kFTotals : kFRowLabels)];
        if (PR_TextExtent(utf8.constData(), int32_t(utf8.size()), font, &extent))
            widest = std::max(widest, extent.x + dim(e.indent * 6));
    }
    // A little room after the longest label, never past the page.
    widest = std::min(widest + dim(kColumnGap), rec_.printPageW);
    titleWidths_[0] = std::max(titleWidths_[0], widest);
}

// Gives every printed column its place, unscaled, and maps both ways between report columns and
// format columns: fmtIndex holds -1 for a column that isn't printed, fmtColumn lists the printed
// ones in order. False, with a message, when a column is wider than the page.
bool ReportPrintJob::buildRowFormat() {
    const int32_t headers = std::min(NumRowHdrs(r_), NumCols(r_));
    measureTitles(headers);
    // The format is first made for all report columns, since the shown ones aren't counted yet,
    // and cut down to the printed ones once layoutDataColumns has run.
    rec_.fmtIndex.assign(size_t(NumCols(r_)), -1);
    rec_.fmtColumn.clear();
    rec_.hRowFormat = ROW_FORMAT_TYPE(uint16_t(NumCols(r_)));
    int32_t x = 0;
    for (int32_t i = 0; i < headers; ++i) {
        const int32_t w = colDim(i);
        if (w > rec_.printPageW) {
            PrintFailMsg(kReportWarnings, kTooWide);
            return false;
        }
        COL_FORMAT_TYPE& c = rec_.hRowFormat.cols[size_t(i)];
        c.left = x, c.width = w, c.numStyle = 1, c.valueType = kValueText, c.border = 0;
        setFont(c, kFRowLabels);
        lineHeight(c, kFRowLabels, 1);
        rec_.fmtIndex[size_t(i)] = i;
        rec_.fmtColumn.push_back(i);
        x += w + gap_;
    }
    rec_.printRowHdr = x;
    // Row titles repeat on each horizontal page only if they fit on one; what they and their gaps
    // leave is the room for data. layoutDataColumns may still give up the repetition.
    rec_.repeatRowHdrs = rec_.printRowHdr <= rec_.printPageW;
    rec_.dataPageW = rec_.repeatRowHdrs ? rec_.printPageW - rec_.printRowHdr : rec_.printPageW;
    rec_.horzPages = 0;
    if (!layoutDataColumns(x))
        return false;
    rec_.hRowFormat.numCols = int16_t(rec_.fmtColumn.size());
    rec_.hRowFormat.cols.resize(rec_.fmtColumn.size());
    // layoutDataColumns counts the breaks between pages, so the number of pages is one more.
    ++rec_.horzPages;
    rec_.horzPage = 0;
    return true;
}

// Places the shown data columns and counts horizontal page breaks. With 100 units of room, a gap
// of 10 and columns of 40, two columns fill a page exactly (50 + 50) and the third starts the next
// with a running width of 50. The position x runs on across pages; only the running width
// restarts.
bool ReportPrintJob::layoutDataColumns(int32_t startX) {
    const int32_t headers = std::min(NumRowHdrs(r_), NumCols(r_));
    const int32_t subs = std::max(1, NumSubCols(r_));
    for (bool again = true; again;) {
        again = false;
        // Drops the data columns placed by an abandoned round and keeps the row titles, which
        // buildRowFormat has already entered.
        rec_.fmtColumn.resize(size_t(headers));
        int32_t x = startX, running = 0;
        bool first = true;
        for (int32_t col = headers; col < NumCols(r_); ++col) {
            const ColEntry& e = r_->cols[size_t(col)];
            if (!e.shown)
                continue;
            const int32_t w = dim(e.width);
            if (w > rec_.dataPageW) {
                // A column too wide beside the row titles may still fit on the full page.
                // Repeating is then given up and the layout starts over with the larger width.
                // This can happen only once, because the flag is now off and the next column that
                // is too wide fails the job.
                if (rec_.repeatRowHdrs) {
                    rec_.repeatRowHdrs = false;
                    rec_.dataPageW = rec_.printPageW;
                    rec_.horzPages = 1;
                    again = true;
                    break;
                }
                PrintFailMsg(kReportWarnings, kTooWide);
                return false;
            }
            running += gap_ + w;
            // True on the first sub-column of a super-column when each super-column must have its
            // own page. With one row-title column and three sub-columns those are the columns 1,
            // 4, 7 and so on. The first column placed never causes a break, or the first page
            // would be empty.
            const bool superStart = r_->oneSuperColPerPage && r_->twotitles && (col - headers) % subs == 0;
            if (running > rec_.dataPageW || (!first && superStart)) {
                ++rec_.horzPages;
                running = w + gap_;
            }
            first = false;
            const auto index = int32_t(rec_.fmtColumn.size());
            COL_FORMAT_TYPE& c = rec_.hRowFormat.cols[size_t(index)];
            c = COL_FORMAT_TYPE{};
            c.left = x, c.width = w, c.border = 0;
            const bool percent =
                e.kind == kEntryPercent || e.kind == kEntryPctChange || e.kind == kEntryPctOfTotal;
            c.numStyle = percent ? kLayPercent : kLayMoney;
            c.valueType = kValueAmount;
            // Hours are sent as text, so the amount layout chosen above must not stay in the
            // format.
            if (Hours(r_))
                c.valueType = kValueText, c.numStyle = kLayRight;
            setFont(c, kFData);
            lineHeight(c, kFData, 1);
            rec_.fmtIndex[size_t(col)] = index;
            rec_.fmtColumn.push_back(col);
            x += w + gap_;
        }
    }
    return true;
}

// ---- Column headings --------------------------------------------------------------------------------------

int32_t ReportPrintJob::buildColHdr(std::array<REPORT_LINE, 3>& lines, ROW_FORMAT_TYPE& format, uint16_t key,
                                    bool super) {
    const int32_t headers = std::min(NumRowHdrs(r_), NumCols(r_));
    const int32_t subs = super ? std::max(1, NumSubCols(r_)) : 1;
    const int32_t count = std::min<int32_t>(3, super ? r_->totTwoTitleRows : r_->totSubTitleRows);
    if (count <= 0)
        return 0;
    struct Step {
        int32_t width = 0;
        std::array<StringBucketStrID, 3> titles{};
        bool rowHeader = false;
        bool underline = false;
    };
    std::vector<Step> steps;
    for (int32_t i = 0; i < headers; ++i)
        steps.push_back({colDim(i), r_->cols[size_t(i)].titles, true, false});
    // For super titles the step is a whole group, and the group's first column decides for it: if
    // that one is hidden, the group gets no heading.
    for (int32_t col = headers; col < NumCols(r_); col += subs) {
        if (!r_->cols[size_t(col)].shown)
            continue;
        Step s;
        // A group is as wide as its columns plus the gaps between them: three columns of 40 with a
        // gap of 10 give 140.
        for (int32_t j = 0; j < subs && col + j < NumCols(r_); ++j)
            s.width += colDim(col + j) + (j > 0 ? gap_ : 0);
        if (super) {
            // hTwoTitles holds three title ids per group in one flat list, so group 2 starts at 6.
            // A list that is too short gives null titles.
            const size_t group = size_t((col - headers) / subs) * 3;
            for (size_t t = 0; t < 3; ++t)
                s.titles[t] =
                    group + t < r_->hTwoTitles.size() ? r_->hTwoTitles[group + t] : StringBucket::kNullStrID;
        } else {
            s.titles = r_->cols[size_t(col)].titles;
        }
        s.underline = !r_->cols[size_t(col)].noTitleUnderline;
        steps.push_back(s);
    }
    format = ROW_FORMAT_TYPE(uint16_t(steps.size()));
    const int32_t h = fontHeight(kFColTitles);
    int32_t x = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        COL_FORMAT_TYPE& c = format.cols[i];
        c.left = x, c.width = steps[i].width, c.numStyle = kLayCentre, c.valueType = kValueText;
        setFont(c, kFColTitles);
        c.height = c.boxHeight = h + h / 4;
        x += steps[i].width + gap_;
    }
    for (int32_t l = 0; l < count; ++l) {
        lines[size_t(l)] = AllocReportLine(int32_t(steps.size()));
        REPORT_LINE& line = lines[size_t(l)];
        line.tag = kTagColumnHeading;
        // Only the last line uses key + 1, the format with the underline, so a heading of several
        // lines is underlined once, at its bottom.
        line.fmt = int16_t(l == count - 1 ? key + 1 : key);
        line.pastRowHdr = line.firstDataCol = line.lastDataCol = int16_t(pastRowHdr_);
        std::fill(line.colVals.begin(), line.colVals.end(), kNoText);
    }
    // Titles are set from the bottom line up and null ones are skipped, so short headings sit next
    // to the data. With three lines and the titles A, none, B, the last line gets B, the middle
    // one A and the top one a blank. The blank is a real space in data columns only; row-title
    // columns keep no text.
    for (size_t i = 0; i < steps.size(); ++i) {
        int32_t l = count - 1;
        for (int t = 2; t >= 0 && l >= 0; --t) {
            const QString text = Text(r_, steps[i].titles[size_t(t)]);
            if (StringBucket::StrIDIsNull(steps[i].titles[size_t(t)]))
                continue;
            lines[size_t(l)].colVals[i] = lines[size_t(l)].data->add(text);
            --l;
        }
        for (; l >= 0 && !steps[i].rowHeader; --l)
            lines[size_t(l)].colVals[i] = lines[size_t(l)].data->add(std::string_view(" "));
    }
    PR_SetFormat(key, format);
    ROW_FORMAT_TYPE underlined = format;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!steps[i].rowHeader && steps[i].underline)
            underlined.cols[i].border = kBorderUnderline;
    PR_SetFormat(uint16_t(key + 1), underlined);
    // Kept apart from the plain format because setSuperLinesForHorzPage starts from both for every
    // horizontal page.
    if (super)
        rec_.hColHdr2aFormat = underlined;
    return count;
}

// Registers the headings in page order: blank line, super titles, ordinary titles, blank line.
// setReportForHorzPages replaces lines by the same numbers (1 + l and superLines + 1 + l), so the
// numbering in both places has to stay the same.
void ReportPrintJob::registerHeadings(int32_t superLines, int32_t titleLines) {
    REPORT_BLANK_LINE blank;
    blank.tag = kTagBlankLine;
    blank.h = kTopBlank;
    PR_SetRptColHdr(0, &blank);
    for (int32_t l = 0; l < superLines; ++l)
        PR_SetRptColHdr(1 + l, &rec_.hColHdr2Line[size_t(l)]);
    for (int32_t l = 0; l < titleLines; ++l)
        PR_SetRptColHdr(superLines + 1 + l, &rec_.hColHdr1Line[size_t(l)]);
    blank.h = kBottomBlank;
    PR_SetRptColHdr(superLines + titleLines + 1, &blank);
}

// Moves the line's column range on to the next horizontal page: it starts where the last one ended
// and takes columns while they fit. With a range ending at 1, room for 100, a gap of 10 and widths
// of 40, it becomes 1 to 3 (end excluded), then 3 to 5. Each call advances, so it must run exactly
// once per page.
void ReportPrintJob::setLineForHorzPage(REPORT_LINE& line, bool fit) const {
    const int32_t columns = line.numCols;
    const int32_t first = line.lastDataCol;
    line.firstDataCol = int16_t(first);
    if (fit) {
        line.lastDataCol = int16_t(columns);
        return;
    }
    const int32_t headers = std::min(NumRowHdrs(r_), NumCols(r_));
    const int32_t subs = std::max(1, NumSubCols(r_));
    int32_t sum = 0, last = first;
    for (; last < columns; ++last) {
        // Positions in the line are format columns; the super-column test needs the report column
        // behind them, because hidden columns have no format column.
        const int32_t col = last < int32_t(rec_.fmtColumn.size()) ? rec_.fmtColumn[size_t(last)] : -1;
        const int32_t w = N_.cols.size() > size_t(last) ? N_.cols[size_t(last)].width : 0;
        if (sum + w + gap_ > rec_.dataPageW)
            break;
        // A super-column start ends the page unless it is the page's first column; without that
        // test the page would take nothing.
        if (last > first && col >= headers && r_->oneSuperColPerPage && r_->twotitles &&
            (col - headers) % subs == 0)
            break;
        sum += w + gap_;
    }
    // A page takes at least one column while there are any left, even if it doesn't fit, so the
    // range always moves forward.
    if (last <= first && first < columns)
        last = first + 1;
    line.lastDataCol = int16_t(std::min(last, columns));
}

// Derives the super titles' range and widths from the range of the ordinary titles, which must
// already be set for this page. With one row-title column, three sub-columns and a page of columns
// 3 to 5 (firstDataCol 3, lastDataCol 6), first is 1 and last is 3: the first group shows with
// only its last sub-column, the second with its first two.
void ReportPrintJob::setSuperLinesForHorzPage(bool fit) {
    const int32_t headers = pastRowHdr_;
    const int32_t subs = std::max(1, NumSubCols(r_));
    const REPORT_LINE& titles = rec_.hColHdr1Line[0];
    const int32_t first = headers + (titles.firstDataCol - headers) / subs;
    const int32_t last = headers + (titles.lastDataCol - headers - 1) / subs + 1;
    // Working copies, so that a group narrowed on this page has its full width again when the next
    // page is set up.
    ROW_FORMAT_TYPE upper = rec_.hColHdr2Format, lower = rec_.hColHdr2aFormat;
    if (!fit) {
        // A super-column cut by the page edge keeps only the sub-columns on the page.
        for (int32_t s = std::max(first, headers); s < last && size_t(s) < upper.cols.size(); ++s) {
            const int32_t from = std::max(titles.firstDataCol, int16_t(headers + (s - headers) * subs));
            const int32_t to = std::min(titles.lastDataCol, int16_t(headers + (s - headers + 1) * subs));
            // Starting one gap below zero makes n columns count n - 1 gaps.
            int32_t width = -gap_;
            for (int32_t c = from; c < to && size_t(c) < N_.cols.size(); ++c)
                width += N_.cols[size_t(c)].width + gap_;
            if (to <= from || size_t(from) >= N_.cols.size())
                continue;
            for (ROW_FORMAT_TYPE* f : {&upper, &lower}) {
                f->cols[size_t(s)].left = N_.cols[size_t(from)].left;
                f->cols[size_t(s)].width = width;
            }
        }
    }
    for (int32_t l = 0; l < superLines_; ++l) {
        rec_.hColHdr2Line[size_t(l)].firstDataCol = int16_t(first);
        rec_.hColHdr2Line[size_t(l)].lastDataCol = int16_t(last);
        PR_SetRptColHdr(1 + l, &rec_.hColHdr2Line[size_t(l)]);
    }
    PR_SetFormat(kFmtSuperTitles, upper);
    PR_SetFormat(kFmtSuperTitles + 1, lower);
}

// Switches the report line and all headings to the next horizontal page. The report line goes
// first: the titles copy its range, the super titles are worked out from the titles, and
// totalLabel reads the page's range from pageFirst_ and pageLast_.
void ReportPrintJob::setReportForHorzPages(bool fit) {
    setLineForHorzPage(rec_.hReportLine, fit);
    // The ordinary title lines have the report line's columns.
    for (int32_t l = 0; l < titleLines_; ++l) {
        REPORT_LINE& line = rec_.hColHdr1Line[size_t(l)];
        line.firstDataCol = rec_.hReportLine.firstDataCol;
        line.lastDataCol = rec_.hReportLine.lastDataCol;
        PR_SetRptColHdr(superLines_ + 1 + l, &line);
    }
    if (superLines_ > 0)
        setSuperLinesForHorzPage(fit);
    pageFirst_ = rec_.hReportLine.firstDataCol;
    pageLast_ = rec_.hReportLine.lastDataCol;
}

// ---- Rows
// --------------------------------------------------------------------------------------------------

uint16_t ReportPrintJob::amountValue(BalType v, int32_t cellKind, COL_FORMAT_TYPE& c,
                                     PrintTextBuffer& data) const {
    if (Hours(r_)) {
        c.valueType = kValueText, c.numStyle = kLayRight;
        return data.add(v.IsEmpty() ? QString() : MoneyToNSString(r_, v, 0x40000));
    }
    c.valueType = kValueAmount;
    switch (cellKind) {
    case 3:
        c.numStyle = kLayQuantity;
        break;
    case 6:
        c.numStyle = kLayQuantity2;
        break;
    case 12:
        c.numStyle = kLayQuantity1;
        break;
    default:
        c.numStyle = v.IsQty() ? kLayQuantity : kLayMoney;
        break;
    }
    return AddReportAmount(data, PeloraBalToPrintBal(v, false));
}

// Fills the row-title cells of a summary row and returns the scaled position where the data
// columns begin.
int32_t ReportPrintJob::rowHeaders(const RowEntry& e, ROW_FORMAT_TYPE& row, int32_t x, int32_t lines) {
    const int32_t headers = std::min(NumRowHdrs(r_), NumCols(r_));
    const QString label = CutToChars(Text(r_, e.label), kMaxLabelChars);
    for (int32_t i = 0; i < headers; ++i) {
        const ColEntry& ce = r_->cols[size_t(i)];
        const int32_t w = scaled(colDim(i));
        // A hidden title column gets no label but still takes its width, as in buildRowFormat,
        // which gives each title column a place.
        if (ce.shown) {
            COL_FORMAT_TYPE& c = row.cols[size_t(i)];
            const int32_t indent = scaled(dim(e.indent * 6));
            c.left = x + indent;
            // The indent is taken from the width as well, so the right edge stays put: a width of
            // 9000 with an indent of 5400 leaves 3600 for the label.
            c.width = w - indent;
            setFont(c, e.grandTotal ? kFTotals : kFRowLabels);
            lineHeight(c, e.grandTotal ? kFTotals : kFRowLabels, lines);
            rec_.hReportLine.colVals[size_t(i)] =
                StringBucket::StrIDIsNull(e.label) ? kNoText : rec_.hReportLine.data->add(label);
        }
        x += w + gap_;
    }
    return x;
}

// Fills and sends one row of a summary report. The caller has emptied the line's buffer and passes
// a fresh copy of the line format. All printed columns are filled, also those of other horizontal
// pages; the range in the report line limits what belongs to this page.
bool ReportPrintJob::printSummaryRow(int32_t entry, const RowEntry& e, ROW_FORMAT_TYPE& row) {
    REPORT_LINE& line = rec_.hReportLine;
    // The row's height in text lines, 39 / 13 = 3 for example, or 1 when the row has no font
    // height to divide by.
    const int32_t lines = e.fontHeight > 0 ? e.height / e.fontHeight : 1;
    int32_t x = rowHeaders(e, row, 0, lines);
    for (size_t fi = size_t(std::min(NumRowHdrs(r_), NumCols(r_))); fi < rec_.fmtColumn.size(); ++fi) {
        const int32_t col = rec_.fmtColumn[fi];
        const ColEntry& ce = r_->cols[size_t(col)];
        // Pulls the cell's right edge in by the row's class depth. A column 100 wide with 70 for
        // data and 2 classes has 30 / 3 = 10 pixels per step, so indentClass 1 makes the cell 10
        // pixels narrower.
        const int32_t s =
            ce.classes + 1 > 0 ? e.indentClass * (ce.width - ce.dataWidth) / (ce.classes + 1) : 0;
        const int32_t w = scaled(dim(ce.width));
        COL_FORMAT_TYPE& c = row.cols[fi];
        c.left = x;
        c.width = w - scaled(dim(s));
        BalType v = FindBalVal(r_, entry, col);
        if (e.grandTotal) {
            c.border = kBorderBoxDoubleUnderline;
            setFont(c, kFTotals);
        } else {
            setFont(c, kFData);
            // An underlined row draws no line under an empty cell, and with partialUnderline none
            // in columns marked noUnderline.
            c.border = e.underline && !v.IsEmpty() && (!e.partialUnderline || !ce.noUnderline)
                           ? int32_t(kBorderBoxUnderline)
                           : 0;
        }
        lineHeight(c, e.grandTotal ? kFTotals : kFData, lines);
        if (v.IsEmpty()) {
            line.colVals[fi] = kNoText;
        } else if (Hours(r_)) {
            c.valueType = kValueText, c.numStyle = kLayRight;
            line.colVals[fi] = line.data->add(MoneyToNSString(r_, v, 0x40000));
        } else {
            // Two independent sign changes: one for this cell by row and column, one for the whole
            // report. Both together cancel out. Plain percentages take neither, a percentage of
            // the total only the first.
            if (ce.kind != kEntryPercent && GetFlipSign(r_, col, entry))
                v = BalNegate(v);
            if (ce.kind != kEntryPercent && ce.kind != kEntryPctOfTotal && r_->pTree->negateAmounts)
                v = BalNegate(v);
            line.colVals[fi] = AddReportAmount(*line.data, PeloraBalToPrintBal(v, false));
        }
        x += w + gap_;
    }
    line.tag = kTagReportLine;
    line.fmt = kFmtLines;
    line.numCols = int16_t(row.cols.size());
    return sendRow(row);
}

// Whether the transaction dictionary of the report knows this column id; false without a tree or a
// dictionary.
bool ReportPrintJob::dictHas(uint16_t id) const {
    const TransDict* dict = r_->pTree ? r_->pTree->transDict : nullptr;
    return dict && std::any_of(dict->entries.begin(), dict->entries.end(),
                               [&](const TransDictEntry& e) { return e.colID == id; });
}

// A transaction line's cell into its format column.
void putLineCell(const TransCell& cell, COL_FORMAT_TYPE& c, uint16_t& value, PrintTextBuffer& data,
                 const std::function<uint16_t(BalType, int32_t, COL_FORMAT_TYPE&)>& amount) {
    // Each kind sets valueType together with the bytes it stores. Numbers and dates go in raw, so
    // the size of the stored variable has to match the type named beside it. Kind 11 stores
    // nothing and leaves the cell without a value.
    switch (cell.kind) {
    case 1: {
        c.valueType = kValueDate, c.numStyle = kLayText;
        const uint16_t packed = PeloraDateToPrintDate(cell.date);
        value = data.addBytes(&packed, sizeof packed);
        break;
    }
    case 2:
    case 3:
    case 6:
    case 12:
        value = amount(cell.bal, cell.kind, c);
        break;
    case 4:
        c.valueType = kValueLong, c.numStyle = kLayRight;
        value = AddReportLong(data, cell.number);
        break;
    case 5: {
        c.valueType = kValueShort, c.numStyle = kLayRight;
        const auto n = int16_t(cell.number);
        value = data.addBytes(&n, sizeof n);
        break;
    }
    case 7:
        c.valueType = kValueText, c.numStyle = kLayText;
        value = data.add(DateAndTimeToString(cell.time));
        break;
    case 8:
    case 9:
        c.valueType = kValueText, c.numStyle = kLayCentre;
        value = data.add(std::string_view(int16_t(cell.number) != 0 ? "X" : ""));
        break;
    case 10: {
        c.valueType = kValueUnsigned, c.numStyle = kLayRight;
        const auto n = uint32_t(cell.number);
        value = data.addBytes(&n, sizeof n);
        break;
    }
    case 11:
        break;
    default:
        c.valueType = kValueText, c.numStyle = kLayText;
        value = data.add(cell.text);
        break;
    }
}

// Fills and sends one row of a transaction report. A transaction line takes its cells from the
// rendered line; heading, data and total rows show a label and, where a column asks for it, an
// opening or closing balance. Rendering is done by RenderCall, which finds the request by pointer
// and leaves the line in it.
bool ReportPrintJob::printTransRow(int32_t v, const RowEntry& e, int32_t entry, TransFill& fill,
                                   ROW_FORMAT_TYPE& row) {
    REPORT_LINE& line = rec_.hReportLine;
    const int32_t lines = e.fontHeight > 0 ? e.height / e.fontHeight : 1;
    line.tag = kTagReportLine;
    line.fmt = kFmtLines;
    line.numCols = int16_t(row.cols.size());
    fill.nodeId = e.nodeId;
    fill.rowEntry = entry;
    fill.visibleRow = v;
    RenderRowRequest request;
    request.fill = &fill;
    if (e.kind == kEntryLines) {
        fill.nonLine = fill.totalRow = false;
        RenderCall(r_, kRenderLineCells, reinterpret_cast<intptr_t>(&request));
        const TransLine* cells = request.line;
        // No line is not a failure: nothing is sent for this row and printRows goes on with the
        // next.
        if (!cells)
            return true;
        int32_t x = 0;
        const auto amount = [&](BalType b, int32_t kind, COL_FORMAT_TYPE& c) {
            return amountValue(b, kind, c, *line.data);
        };
        for (size_t fi = 0; fi < rec_.fmtColumn.size(); ++fi) {
            const int32_t col = rec_.fmtColumn[fi];
            const ColEntry& ce = r_->cols[size_t(col)];
            const int32_t w = scaled(colDim(col));
            if (!dictHas(ce.dataId))
                continue;
            COL_FORMAT_TYPE& c = row.cols[fi];
            c.left = x, c.width = w;
            // A negative font on the line means the standard transaction font. Others are clamped
            // to 0 to 11, the twelve roles, before they index repFonts; the colour is the
            // transaction line's in either case.
            const int font = cells->font >= 0 ? int(cells->font) : int(kFTransLine);
            c.font = rec_.repFonts[size_t(std::clamp(font, 0, 11))];
            c.color = rec_.repColors[kFTransLine];
            lineHeight(c, kFTransLine, lines);
            if (const TransCell* cell = cells->cell(ce.dataId))
                putLineCell(*cell, c, line.colVals[fi], *line.data, amount);
            // Read only now, because putLineCell has just set the value type. A column without a
            // cell in this line keeps the type of the line format.
            const bool amountKind = c.valueType == kValueAmount;
            const int32_t nextV = v + 1;
            const bool nextIsLines =
                nextV < r_->numVRows && r_->rows[size_t(MapRow(r_->hVRows, nextV))].kind == kEntryLines;
            // Amounts are underlined on the last line before a row of another kind, typically the
            // total below them. The last row of the report has no follower and gets no such line;
            // a column with underlineText is underlined on every line.
            c.border = ce.underlineText || (amountKind && nextV < r_->numVRows && !nextIsLines &&
                                            e.underline && !ce.noUnderline)
                           ? int32_t(kBorderBoxUnderline)
                           : 0;
            x += w + gap_;
        }
        return sendRow(row);
    }
    // Balances are rendered only if some printed column shows them. Otherwise values stays null
    // and the row prints its label alone.
    bool anyBeg = false, anyEnd = false;
    for (int32_t col : rec_.fmtColumn) {
        anyBeg = anyBeg || r_->cols[size_t(col)].begBalance;
        anyEnd = anyEnd || r_->cols[size_t(col)].endBalance;
    }
    const bool begRow = e.kind == kEntryHeading || e.kind == kEntryData;
    const TransLine* values = nullptr;
    fill.nonLine = true;
    if (begRow && anyBeg) {
        fill.totalRow = false;
        request.cells = &r_->hReport->cells;
        RenderCall(r_, 4, reinterpret_cast<intptr_t>(&request));
        values = request.line;
    } else if (e.kind == kEntryTotal && anyEnd) {
        fill.totalRow = true;
        RenderCall(r_, 5, reinterpret_cast<intptr_t>(&request));
        values = request.line;
    }
    std::fill(line.colVals.begin(), line.colVals.end(), kNoText);
    balanceColumns(e, values, begRow, row, lines);
    // Must follow balanceColumns, which writes column 0 too; the label then takes over that cell's
    // position, font and value.
    totalLabel(e, values, begRow, row);
    // Gives all cells the row's real height, which replaces the single line totalLabel assumed.
    // Cells with font 0xFFFF are the empty ones balanceColumns left and have no font to measure.
    for (COL_FORMAT_TYPE& c : row.cols) {
        if (c.font == 0xFFFF)
            continue;
        const int32_t h = PR_FontHeight(c.font);
        c.height = std::max<int32_t>(lines, 1) * h;
        c.boxHeight = lines >= 2 ? h + h / 2 : h;
    }
    return sendRow(row);
}

// Puts the opening or closing balances into their columns. A column takes part if it is marked for
// this kind of row and the rendered line has a date or amount for it; all others are reset to
// empty cells that keep only position and width.
void ReportPrintJob::balanceColumns(const RowEntry& e, const TransLine* values, bool begRow,
                                    ROW_FORMAT_TYPE& row, int32_t lines) {
    REPORT_LINE& line = rec_.hReportLine;
    int32_t x = 0;
    for (size_t fi = 0; fi < rec_.fmtColumn.size(); ++fi) {
        const int32_t col = rec_.fmtColumn[fi];
        const ColEntry& ce = r_->cols[size_t(col)];
        const int32_t w = scaled(colDim(col));
        COL_FORMAT_TYPE& c = row.cols[fi];
        c.left = x, c.width = w;
        const bool balance =
            values && ((begRow && ce.begBalance) || (e.kind == kEntryTotal && ce.endBalance));
        const TransCell* cell = balance ? values->cell(ce.dataId) : nullptr;
        if (cell &&
            (cell->kind == 1 || cell->kind == 2 || cell->kind == 3 || cell->kind == 6 || cell->kind == 12)) {
            if (cell->kind == 1) {
                c.valueType = kValueDate, c.numStyle = kLayText;
                const uint16_t packed = PeloraDateToPrintDate(cell->date);
                line.colVals[fi] = line.data->addBytes(&packed, sizeof packed);
            } else {
                line.colVals[fi] = amountValue(cell->bal, cell->kind, c, *line.data);
            }
            // The font follows the row: totals use the data font and opening rows the transaction
            // font, but an underlined row takes the data font and a grand total its own, with the
            // double underline.
            int font = e.kind == kEntryTotal ? kFData : kFTransLine;
            c.border = 0;
            if (e.grandTotal)
                c.border = kBorderBoxDoubleUnderline, font = kFTotals;
            else if (e.underline)
                c.border = kBorderBoxUnderline, font = kFData;
            setFont(c, font);
            lineHeight(c, font, lines);
        } else {
            c = COL_FORMAT_TYPE{};
            c.left = x, c.width = w;
            c.valueType = kValueText, c.numStyle = 1, c.font = 0xFFFF, c.color = PR_BLACK;
        }
        x += w + gap_;
    }
}

// The label of a balance row spans the empty columns of the page before its first balance column.
void ReportPrintJob::totalLabel(const RowEntry& e, const TransLine* values, bool begRow,
                                ROW_FORMAT_TYPE& row) {
    REPORT_LINE& line = rec_.hReportLine;
    const int32_t indent = scaled(dim(e.indent * 6));
    COL_FORMAT_TYPE& c = row.cols[0];
    c.left = indent, c.valueType = kValueText, c.numStyle = 1, c.border = 0;
    const int font = e.grandTotal ? kFTotals : (e.kind == kEntryTotal ? kFData : kFRowLabels);
    setFont(c, font);
    lineHeight(c, font, 1);
    // Adds up this page's columns until the first one that shows a balance. Two free columns of
    // 5000 with a gap of 100 give 10100, less the indent. Without balances the label may use the
    // whole page range.
    int32_t span = 0;
    bool any = false;
    const int32_t from = std::max<int32_t>(0, pageFirst_);
    for (int32_t fi = from; fi < pageLast_ && size_t(fi) < rec_.fmtColumn.size(); ++fi) {
        const ColEntry& ce = r_->cols[size_t(rec_.fmtColumn[size_t(fi)])];
        if (values && ((begRow && ce.begBalance) || (e.kind == kEntryTotal && ce.endBalance)))
            break;
        span += (any ? gap_ : 0) + scaled(colDim(rec_.fmtColumn[size_t(fi)]));
        any = true;
    }
    const QString label = CutToChars(Text(r_, e.label), kMaxLabelChars);
    if (any) {
        c.width = span - indent;
    } else {
        // No free column before the balance: the cell is made as wide as the label itself, or a
        // fixed width if the text can't be measured.
        D_POINT extent;
        const QByteArray utf8 = label.toUtf8();
        c.width = PR_TextExtent(utf8.constData(), int32_t(utf8.size()), c.font, &extent) ? extent.x
                                                                                         : kUnmeasuredLabel;
    }
    line.colVals[0] = StringBucket::StrIDIsNull(e.label) ? kNoText : line.data->add(label);
}

// Registers the row's own format under the lines key and prints the report line with it. Rows
// differ in fonts, borders and widths, so the format is set again for each. False when either step
// fails, which ends the job as failed.
bool ReportPrintJob::sendRow(ROW_FORMAT_TYPE& row) {
    if (!PR_SetFormat(kFmtLines, row))
        return false;
    return PR_PrintForm(&rec_.hReportLine, kStampNone) == 1;
}

// Sends all rows once per horizontal page, so a report three pages wide runs through its rows
// three times. With fit to page there is a single run. pass() has already set the first page's
// range.
RowsEnd ReportPrintJob::printRows(bool fit) {
    const int32_t pages = fit ? 1 : rec_.horzPages;
    const bool trans = IsTransReport(r_);
    for (rec_.horzPage = 0; rec_.horzPage < pages;) {
        // Fresh for each horizontal page, since the rows start again from the top.
        TransFill fill;
        int32_t lastLine = 0;
        for (int32_t v = 0; v < r_->numVRows; ++v) {
            Printer* p = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
            // Checked before each row, so a job limited to a page range stops soon after its last
            // page. A printer that is gone ends the rows in the same way.
            if (!p || p->IsPastPageEnd())
                return RowsEnd::PastPageEnd;
            const int32_t entry = MapRow(r_->hVRows, v);
            const RowEntry& e = r_->rows[size_t(entry)];
            ROW_FORMAT_TYPE row = N_;
            // The values in colVals are offsets into this buffer, so both are cleared together; an
            // old offset would point into the new row's text.
            rec_.hReportLine.data->setBytes(QByteArray());
            std::fill(rec_.hReportLine.colVals.begin(), rec_.hReportLine.colVals.end(), kNoText);
            bool ok = true;
            if (trans) {
                // Only transaction lines move the index; headings and totals keep that of the last
                // line before them. In a sorted report the line comes from mSortedVRows, and a row
                // past its end uses the last entry.
                if (e.kind == kEntryLines)
                    lastLine = r_->mSortedVRows.empty() ? MapTrans(r_->hVRows, v)
                                                        : r_->mSortedVRows[size_t(std::min<int32_t>(
                                                              v, int32_t(r_->mSortedVRows.size()) - 1))];
                fill.lineIndex = lastLine;
                ok = printTransRow(v, e, entry, fill, row);
            } else {
                ok = printSummaryRow(entry, e, row);
            }
            if (!ok)
                return RowsEnd::Failed;
        }
        // The range and headings move on only if another page follows, and before PR_Page is asked
        // for it. After the last page the range is left alone.
        ++rec_.horzPage;
        if (rec_.horzPage < pages) {
            setReportForHorzPages(fit);
            if (!PR_Page())
                return gPrintMgr && gPrintMgr->thePrinter && gPrintMgr->thePrinter->IsPastPageEnd()
                           ? RowsEnd::PastPageEnd
                           : RowsEnd::Failed;
        }
    }
    return RowsEnd::Done;
}

// ---- The pass
// -------------------------------------------------------------------------------------------------

int ReportPrintJob::pass() {
    printed_ = false;
    const REPORT_INFO info = jobRecord();
    const uint16_t start = PR_StartPrintJob(kPrinterNumReports, &info, true);
    // With the first two answers there is no job to close. 0xFFFE also stops here, but only after
    // an end call that marks nothing as printed.
    if (start == 0xFFFD || start == 0xFFFF)
        return -1;
    if (start == 0xFFFE) {
        PR_EndPrintJob(false, nullptr);
        return -1;
    }
    // An option that isn't given leaves the printer's own setting as it is.
    if (options_.fitToPage && gPrintMgr && gPrintMgr->thePrinter)
        gPrintMgr->thePrinter->fitToPage = *options_.fitToPage;
    installFonts();
    installNumberFormats();
    pageWidth();
    gap_ = dim(kColumnGap);
    bool ok = PrefGetPref() != nullptr;
    if (ok) {
        buildHeaderFooter();
        ok = buildRowFormat();
    }
    if (ok) {
        // With 0 the row titles count as ordinary columns, so the first horizontal page starts
        // with them and later pages don't show them.
        pastRowHdr_ = rec_.repeatRowHdrs ? std::min(NumRowHdrs(r_), NumCols(r_)) : 0;
        rec_.hReportLine = AllocReportLine(printedColumns());
        rec_.hReportLine.tag = kTagReportLine;
        rec_.hReportLine.fmt = kFmtLines;
        rec_.hReportLine.pastRowHdr = rec_.hReportLine.firstDataCol = rec_.hReportLine.lastDataCol =
            int16_t(pastRowHdr_);
        ok = PR_SetFormat(kFmtLines, rec_.hRowFormat);
    }
    if (ok) {
        superLines_ =
            r_->twotitles ? buildColHdr(rec_.hColHdr2Line, rec_.hColHdr2Format, kFmtSuperTitles, true) : 0;
        titleLines_ = buildColHdr(rec_.hColHdr1Line, rec_.hColHdr1Format, kFmtTitles, false);
        registerHeadings(superLines_, titleLines_);
        std::vector<COLUMN_RANGE> ranges;
        // Only the answer matters here: 0 fails the job. The page ranges used for printing are
        // worked out in setLineForHorzPage.
        ok = PR_GetColRanges(kFmtLines, pastRowHdr_, &ranges) != 0;
    }
    RowsEnd end = RowsEnd::Failed;
    if (ok) {
        const bool fit = gPrintMgr->printDestination != 1 && PR_IsFitToPageOn();
        // From here on work is done with the engine's copy of the format and its scale. A zero
        // denominator is replaced by 1/1, so scaled() leaves lengths unchanged.
        PR_GetFormat(kFmtLines, &N_);
        PR_GetScaleFactor(&scaleN_, &scaleD_);
        if (scaleD_ == 0)
            scaleN_ = scaleD_ = 1;
        // The gap becomes the scaled one only now; buildRowFormat and buildColHdr had to see it
        // unscaled, like the widths they put beside it.
        gap_ = scaled(dim(kColumnGap));
        setReportForHorzPages(fit);
        end = printRows(fit);
    }
    // Stopping past the last wanted page counts as printed; only a failed row, page or layout step
    // doesn't.
    printed_ = end != RowsEnd::Failed;
    releaseFonts();
    JOB_REPORT report;
    return PR_EndPrintJob(printed_, &report);
}

} // namespace

// All lines and formats start with room for every report column. The pass replaces them with ones
// sized to the columns and headings it really prints.
RepPrintRec::RepPrintRec(int32_t numCols)
    : hHeader1(kHeaderBytes), hHeader2(kHeaderBytes), hHeader3(kHeaderBytes), hFooter1(kHeaderBytes),
      hFooter2(kHeaderBytes), hRowFormat(uint16_t(numCols)), hReportLine(AllocReportLine(numCols)),
      hColHdr1Format(uint16_t(numCols)), hColHdr2Format(uint16_t(numCols)),
      hColHdr2aFormat(uint16_t(numCols)) {
    for (auto* lines : {&hColHdr1Line, &hColHdr2Line})
        for (REPORT_LINE& l : *lines)
            l = AllocReportLine(numCols);
}

// A line with a text buffer of 100 bytes per column plus 8190, as long as that stays within 65535:
// 573 columns give 65490 and get it, 574 would need 65590 and the line keeps what its constructor
// set up.
REPORT_LINE AllocReportLine(int32_t numCols) {
    REPORT_LINE line(uint16_t(std::max(0, numCols)));
    const qsizetype bytes = qsizetype(numCols) * 100 + 8190;
    if (bytes <= 65535)
        line.data = std::make_shared<PrintTextBuffer>(bytes);
    return line;
}

// x * n / d without overflow. Small operands and a zero divisor go to the engine's own routine;
// larger ones are computed in double and truncated toward zero, as 288000 * 32400 no longer fits
// in 32 bits. Widening before abs keeps the smallest 32-bit value from overflowing.
int32_t _xn_over_d(int32_t x, int32_t n, int32_t d) {
    if (d == 0 || (std::abs(int64_t(x)) <= 32767 && std::abs(int64_t(n)) < 32768))
        return PR_xn_over_d(x, n, d);
    return int32_t(std::trunc(double(x) * double(n) / double(d)));
}

// Prints the report and answers whether it came out: rows must have been printed and the end call
// must have answered above 0. False at once without a report or a print manager, which the pass
// relies on.
bool RepViewPrint(Report* report, const RepPrintOptions& options) {
    if (!report || !gPrintMgr)
        return false;
    RepPrintRec rec(NumCols(report));
    int16_t h = 72, v = 72;
    CQ_GetPixRatio(&h, &v);
    // dim() divides by this, so a missing resolution is replaced by 72.
    rec.hPixPerInch = h > 0 ? h : 72;
    rec.vPixPerInch = v > 0 ? v : 72;
    gPrintMgr->reportWidth = int32_t(report->wtTotal);
    if (gPrintMgr->printView)
        gPrintMgr->printView->shrinkReportToFit = options.shrinkToFit;
    ReportPrintJob job(report, rec, options);
    bool printed = false;
    try {
        // An answer of 2 (nothing was pending when the printer closed) is how every job whose last page has
        // ended closes; running the pass again on it would never end, so it counts as ended.
        const int answer = job.pass();
        printed = job.printed() && answer > 0;
    } catch (...) {
        // An exception leaves the pass before its own cleanup, so the fonts are released and a job
        // still running is ended here.
        PrintFailMsg(kReportWarnings, kPrintException);
        job.releaseFonts();
        if (PR_JobRunning())
            PR_EndPrintJob(false, nullptr);
        printed = false;
    }
    // installNumberFormats changed the engine's formats for this report; the defaults come back
    // after success, failure and exception alike.
    PR_INTNL_FMT_TYPE defaults;
    PrintFillIntlInfo(&defaults);
    PR_SetIntnlFmts(&defaults);
    return printed;
}
